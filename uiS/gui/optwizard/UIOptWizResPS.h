// The optimisation wizard's results step: the finished run's result set in a small wizard. The
// first page says how the run ended (exit message, design cycles, the objective and design
// variables at the last cycle, or for Concept the final volume and its share of the initial one);
// then the user chooses a graph or an update of the part to a design cycle (shape), or writes
// the conceptual design as VRML (Concept). A result set without any data is removed from the
// drawing when the wizard finishes on it; Cancel leaves it.
#pragma once

#include "gui/dialogs/optimization/UIOptResultGraphsWizard.h"
#include "gui/dialogs/optimization/UIOptVarPP.h"
#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/optwizard/results/UIResOptVRMLPP.h"
#include "gui/utils/UIPage.h"
#include "gui/wizard/UIPagePicture.h"
#include "mfc/afx.h"
#include "mfc/propsheet.h"

class COptWizResPS;
class OptResultCase;

class CResOptExitCodePP : public CUIPage {
 public:
  CResOptExitCodePP(UINT templateId, COptWizResPS& sheet);
  ~CResOptExitCodePP() override;
  CResOptExitCodePP(const CResOptExitCodePP&) = delete;
  CResOptExitCodePP& operator=(const CResOptExitCodePP&) = delete;
  // The live result sets with a non-zero exit code of the drawing's current optimisation model.
  void FillResultCaseCombo();
  // Shows the sheet's result set; one without any data is marked for removal on Finish.
  void ShowReport();
  // The help context of the exit code of the sheet's result set; 0 when it has none.
  static DWORD_PTR ExitHelpContext(int kind, int exitCode);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

  UINT m_nTemplateId;
  CString m_strName;

 protected:
  void OnSelectResultSet();
  void OnInfo();
  DECLARE_MESSAGE_MAP()

 private:
  bool IsConcept() const { return m_nTemplateId == IDD_OPT_WIZ_RES_EXIT_TOPO; }
  COptWizResPS& m_sheet;
  HICON m_hInfo = nullptr;  // the info button's icon, ours to destroy
};

class CResOptBeginPP : public CUIPage {
 public:
  enum Choice : int { kHistory = 0, kSensitivity = 1, kLocalTrend = 2, kUpdate = 3 };
  explicit CResOptBeginPP(COptWizResPS& sheet);
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_nChoice = kHistory;

 private:
  COptWizResPS& m_sheet;
};

class CResOptUpdatePP : public CUIPage {
 public:
  explicit CResOptUpdatePP(COptWizResPS& sheet);
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  void DoDataExchange(CDataExchange* dx) override;
  const CPagePicture& Picture() const { return m_picture; }

  int m_nUpdateMesh = 1;
  int m_nCycle = -1;

 protected:
  void OnSelectCycle();
  void OnUpdateMeshClicked();
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowMeshPicture();
  COptWizResPS& m_sheet;
  CPagePicture m_picture;
};

// "More results?": "&Yes" goes back to the begin page; Back to the update page or to the graph
// page the choice came through.
class CResOptMorePP : public COptMorePP {
 public:
  explicit CResOptMorePP(COptWizResPS& sheet);
  LRESULT OnWizardBack() override;

 protected:
  void OnYesAgain();
  DECLARE_MESSAGE_MAP()

 private:
  COptWizResPS& m_sheet;
};

class COptWizResPS : public CGenericPS {
 public:
  COptWizResPS(int kind, UINT captionId, CWnd* parent = nullptr);
  ~COptWizResPS() override;
  COptWizResPS(const COptWizResPS&) = delete;
  COptWizResPS& operator=(const COptWizResPS&) = delete;
  void AddPages(int kind);

  // The page a begin choice leads to: 0 none (the graph pages are not in the sheet).
  UINT GraphPageFor(int choice) const;
  // Hands the graph pages the set shown and the begin page's choice before they are entered.
  void ShareWithGraphs();

  int m_nKind;
  OptResultCase* m_pResultCase = nullptr;
  // A set shown without any data: it leaves the drawing when the wizard finishes, not before.
  OptResultCase* m_pEmptySet = nullptr;
  CResOptExitCodePP m_exitPage;
  CResOptBeginPP m_beginPage;
  CResOptGraphPages m_graphs;
  CResOptUpdatePP m_updatePage;
  CResOptVRMLPP m_vrmlPage;
  CResOptMorePP m_morePage;
  // The first pages of the history and of the sensitivity and local-trend graphs (shape only).
  UINT m_nHistoryPage = 0;
  UINT m_nResponsePage = 0;
};

// Removes a result set without data: its shapes, its second simulation model and the set.
void UIOptRemoveEmptyResultSet(OptResultCase* resultCase);
