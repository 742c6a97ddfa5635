// The optimisation wizard's constraint step: a small wizard that defines one design constraint
// (shape) or concept control (Concept) per pass, on the constraint sheet's own pages: the name,
// the response, the geometry, the symbol, the limit and "another?". Finish files the item through
// the CAD interface; "&Yes" on the last page files it and starts the next one. "&Change View" on
// the geometry page parks the sheet behind the select prompt; the prompt's OK runs the step again,
// which finds the sheet with the user's entries and reopens the optimisation wizard when it ends.
#pragma once

#include "gui/dialogs/optimization/UIOptConPS.h"
#include "gui/dialogs/optimization/UIOptVarPP.h"
#include "gui/wizard/UIPagePicture.h"

// The name page: the item's name, refused (194) when it cannot be filed; Back ends the wizard.
class CConNamePP : public COptConPP {
 public:
  CConNamePP();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  // Concept has a topic of its own for the name page.
  DWORD HelpContext() const override;
  const CPagePicture& Picture() const { return m_picture; }

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  CPagePicture m_picture;
};

// The response page without result sets (the constraint is evaluated in all of them); a response
// that acts on all solids skips the geometry and symbol pages.
class CConObjRespPP : public COptRespPP {
 public:
  CConObjRespPP();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  const CPagePicture& Picture() const { return m_picture; }
  // The picture of a response type.
  static UINT PictureOf(int responseType);

 protected:
  void OnResponseShown(int type) override;
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  CPagePicture m_picture;
};

// The limit page: the summary of the response and geometry, the sense and the limit (host units).
class CConLimitPP : public COptConPP {
 public:
  CConLimitPP();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  const CPagePicture& Picture() const { return m_picture; }

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  CPagePicture m_picture;
};

class COptWizConPS : public COptConPS {
 public:
  COptWizConPS(int kind, UINT captionId, CWnd* parent = nullptr);
  ~COptWizConPS() override;
  COptWizConPS(const COptWizConPS&) = delete;
  COptWizConPS& operator=(const COptWizConPS&) = delete;

  // The pages of the kind, in wizard order (Concept: name, geometry, symbol, more).
  void AddPages(int kind);
  // Makes a parked sheet's pages build their windows afresh on the next run.
  void ParkPages();

  int m_nKind;
  CConNamePP m_namePage;
  CConObjRespPP m_objRespPage;
  CConLimitPP m_limitPage;
  COptMorePP m_morePage;
};

// The drawing (analysis control) changed or closes: a sheet kept for a parked pick goes, as Cancel,
// with its prompt.
void UIOptWizardConstraintDrawingChanged(int closing);
// Frees the kept sheet (module reset and unload).
void UIOptResetWizardConstraintState();
// The kept sheet, null when none (tests look at it).
COptWizConPS* UIOptWizardConstraintSheet();
