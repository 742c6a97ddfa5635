// The sheet a design constraint (shape) or a concept control (Concept) is edited in, and its pages:
// "Constraint"/"Control" (name, sense and limit), "Response" (response type, component, mode
// number and the result sets that feed the response), the shared "Symbol" page and, for a new
// item, the "Geometry" page. The sheet's members are the one truth between the pages: a page
// hands its values to the sheet when it is left and takes them back when it is shown. The sheet
// only edits values; its command (UIOptConstraintSheet) fills it and writes the drawing objects.
//
// Also used by the optimisation wizard's constraint step.
#pragma once
#include <memory>
#include <vector>

#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptSelGeomPP.h"
#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/dialogs/units/UISymbolPP.h"
#include "gui/utils/UIPage.h"
#include "mfc/afx.h"
#include "mfc/controls.h"
#include "mfc/propsheet.h"
#include "res/ResourceIds.h"

class COptConPS;

class COptConPP : public CUIPage {
 public:
  enum Sense : int { kLessThan = 0, kGreaterThan = 1 };
  // |limit| below it is refused: the engine cannot scale by it.
  static constexpr double kSmallestLimit = 1.0e-10;

  explicit COptConPP(UINT templateId);

  // The wizard splits the page in two: its name page has no limit, its limit page no name.
  bool HasLimit() const { return m_nTemplateId == IDD_OPT_CONSTRAINT || m_nTemplateId == IDD_OPT_WIZ_CON_LIMIT; }
  bool HasName() const { return m_nTemplateId != IDD_OPT_WIZ_CON_LIMIT; }
  bool HasSense() const { return m_nTemplateId != IDD_OPT_WIZ_CON_NAME; }
  // The response title, name and unit (constraint template only).
  void UpdateResponseText();
  // "- applies to a face" and so on, or for a control without geometry "- Geometry selection required.".
  void UpdateGeometryText();

  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnApply() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void DoDataExchange(CDataExchange* dx) override;

  COptConPS* m_pSheet = nullptr;
  UINT m_nTemplateId;
  int m_nSenseId = IDC_OPT_CON_LESS;  // the first radio of the sense group
  CString m_strName;
  int m_nSense = kLessThan;
  double m_dLimit = 1.0;  // host units

 protected:
  void OnChangeName();
  DECLARE_MESSAGE_MAP()

 private:
  // 194 and back to this page when the name cannot be filed; an empty name only with `leaving`.
  bool NameAccepted(bool leaving);
  // 849 and back to this page when the limit's text is a number of magnitude below 1e-10.
  bool LimitAccepted();
  // False after a box when the limit is 0 or below and the sheet's response is never negative.
  bool LimitFitsResponse() const;
  void ShowThisPage();
};

class COptRespPP : public CUIPage {
 public:
  static constexpr int kMinMode = 1;
  static constexpr int kMaxMode = 100000;

  explicit COptRespPP(UINT templateId = IDD_OPT_RESPONSE);
  // The wizard's response page has no result-set list: its constraint is in every result set.
  bool HasResultSets() const { return m_nTemplateId == IDD_OPT_RESPONSE; }

  // Lists the non-erased analysis result sets of the constraint's model, ticked where the
  // constraint is evaluated; one disabled line "no valid result sets defined" when there is none.
  void FillResultSets();
  // The response at the list position was chosen: enables what it needs and validates the sets.
  void OnSelectResponse();
  // The component combo for the response type.
  void FillComponents(int type, int coordSysKind);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void DoDataExchange(CDataExchange* dx) override;

  COptConPS* m_pSheet = nullptr;
  UINT m_nTemplateId;
  std::vector<int> m_marks;  // one per line of the result-set list, 1 ticked
  CCheckListBox m_list;
  BOOL m_bFilled = FALSE;
  int m_nModeNumber = 1;
  int m_nComponent = -1;
  int m_nResponse = -1;

 protected:
  void OnDefine();
  void OnResponseChanged() { OnSelectResponse(); }
  // After a response was chosen (response type); the wizard's page changes its picture.
  virtual void OnResponseShown(int) {}
  DECLARE_MESSAGE_MAP()

 private:
  OptModel* Model() const;
};

class COptConPS : public CGenericPS {
 public:
  enum GeometryKind : int { kAllSolids = 0, kSolid = 1, kFace = 2, kEdge = 3, kVertex = 4 };
  static constexpr int kDefaultColor = 1;
  static constexpr double kDefaultHostSize = 0.25;  // host length units

  COptConPS(UINT constraintTemplate, UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
  COptConPS(UINT constraintTemplate, const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  ~COptConPS() override;
  COptConPS(const COptConPS&) = delete;
  COptConPS& operator=(const COptConPS&) = delete;

  // Stress, strain and displacement act on picked geometry; the others on all solids.
  static bool IsLocal(int responseType) { return responseType > OptLoadFactor; }
  bool IsConcept() const;
  // Adds the geometry page last; the sheet owns it.
  COptSelGeomPP& AddGeometryPage(UINT templateId);
  // With a geometry page the sheet's geometry kind takes the page's.
  void UpdateFromPage();
  // Enables what the response allows on the symbol and geometry pages and words the geometry texts.
  void UpdateGeometryPage();
  // Forgets the windows of a sheet kept for another run: nothing is read from them later.
  void Park();

  BOOL OnInitDialog() override;

  int m_nGeometryKind = kAllSolids;
  int m_nModeNumber = 1;
  int m_nComponents = 0;
  BOOL m_bModify = FALSE;
  int m_nDefaultColor = kDefaultColor;
  BOOL m_bAdd = FALSE;
  double m_dDefaultSize;  // native length
  int m_nResponseType = OptStress;
  COptConPP m_conPage;
  COptRespPP m_respPage;
  CSymbolPP m_symbolPage;
  std::unique_ptr<COptSelGeomPP> m_pGeometryPage;
  // Owned (deleted with the sheet) while m_bModify is FALSE.
  OptConstraint* m_pConstraint = nullptr;

 protected:
  // For a sheet that adds pages of its own (the wizard): no member page is added.
  COptConPS(CWnd* parent, UINT captionId, UINT symbolTemplate);

 private:
  void AddMemberPages();
};
