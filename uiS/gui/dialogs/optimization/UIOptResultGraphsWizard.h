// The graph pages of the shape results wizard: a design-cycle history of the objective, of chosen
// design variables or constraints, or a response sensitivity bar chart or local trend graph of
// the objective, one constraint or several constraints. The pages collect the data, the scaling
// and the output (a graph window or a text file); the engine builds the graph from the wizard's
// result set. The wizard that holds them keeps a CResOptGraphPages, fills its context and adds
// the five pages in their order.
#pragma once
#include <vector>

#include "gui/utils/UIPage.h"
#include "gui/wizard/UIPagePicture.h"
#include "mfc/afx.h"
#include "mfc/propsheet.h"

class OptResultCase;
class CResOptGraphPages;

// What the pages read from the wizard that holds them.
struct CResOptGraphContext {
  OptResultCase* resultCase = nullptr;  // the wizard's result set
  int begin = 0;                        // the begin page's choice: 0 history, 1 sensitivity, 2 local trend
  int kind = 0;                         // the wizard kind: 0 shape, 1 Concept
  UINT beginPage = 0;                   // Back from the data pages goes there (0: the neighbour)
  UINT morePage = 0;                    // the graph page's Next goes there (0: the neighbour)
};

// What every graph page shares: its picture at the placeholder, help, the wizard buttons.
class CResOptGraphPageBase : public CUIPage {
 public:
  CResOptGraphPageBase(UINT templateId, CResOptGraphPages& pages);
  // The bitmap the page shows now (0 before its window exists).
  UINT PictureId() const { return m_nPicture; }
  const CPagePicture& Picture() const { return m_picture; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void ShowPicture(UINT bitmap);
  void EnableControl(int id, bool on);
  // Message 912 (nothing to graph); the page stays.
  LRESULT Refuse();
  void OnPaint();
  bool LocalTrend() const;
  // Whether the wizard's set is another than the one the page's lists were filled from; the
  // caller fills them from it now.
  bool TakeNewSet();
  DECLARE_MESSAGE_MAP()

  CResOptGraphPages& m_pages;
  UINT m_nTemplateId;

 private:
  const OptResultCase* m_pFilledFrom = nullptr;
  UINT m_nPicture = 0;
  CPagePicture m_picture;
};

class CResOptHistDataPP : public CResOptGraphPageBase {
 public:
  explicit CResOptHistDataPP(CResOptGraphPages& pages);
  // 0 objective, 1 design variables, 2 design constraints, 3 the maximum constraint.
  int m_nData = 2;
  std::vector<int> m_ticked;  // the ticked lines when the page was last left by Next
  CCheckListBox m_list;

  void SelectData(int choice);
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

 protected:
  void OnObjective() { SelectData(0); }
  void OnVariables() { SelectData(1); }
  void OnConstraints() { SelectData(2); }
  void OnMaxConstraint() { SelectData(3); }
  DECLARE_MESSAGE_MAP()
};

class CResOptSensData1PP : public CResOptGraphPageBase {
 public:
  explicit CResOptSensData1PP(CResOptGraphPages& pages);
  // 0 the objective, 1 one constraint, 2 several constraints.
  int m_nChoice = 0;
  int m_nConstraint = 0;
  std::vector<int> m_ticked;  // the ticked constraints when the page was last left by Next
  CCheckListBox m_list;

  void SelectChoice(int choice);
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

 protected:
  DWORD HelpContext() const override;
  void OnObjective() { SelectChoice(0); }
  void OnOneConstraint() { SelectChoice(1); }
  void OnSeveralConstraints() { SelectChoice(2); }
  DECLARE_MESSAGE_MAP()

 private:
  void FillNames();
};

class CResOptSensData2PP : public CResOptGraphPageBase {
 public:
  explicit CResOptSensData2PP(CResOptGraphPages& pages);
  int m_nVariable = 0;
  std::vector<int> m_ticked;  // the ticked variables when the page was last left by Next
  CCheckListBox m_list;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

 protected:
  DWORD HelpContext() const override;
  DECLARE_MESSAGE_MAP()

 private:
  void FillNames();
};

class CResOptHistScalePP : public CResOptGraphPageBase {
 public:
  explicit CResOptHistScalePP(CResOptGraphPages& pages);
  double m_dNormalization = 1.0;
  int m_nScaling = 0;  // the engine's scaling method

  void SelectScale(int method);
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

 protected:
  void OnNoScaling() { SelectScale(0); }
  void OnSecond() { SelectScale(1); }
  void OnOptimum() { SelectScale(2); }
  void OnValue() { SelectScale(3); }
  DECLARE_MESSAGE_MAP()
};

class CResOptGraphPP : public CResOptGraphPageBase {
 public:
  explicit CResOptGraphPP(CResOptGraphPages& pages);
  int m_nOutput = 0;  // 0 a graph window, 1 a text file
  CString m_fileName;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Builds the graph and shows or writes it; -1 keeps the page.
  LRESULT BuildGraph();
  LRESULT OnWizardNext() override { return BuildGraph(); }
  LRESULT OnWizardBack() override;
  void OnGraphChoice();
  void OnFileChoice();
  void OnBrowse();

 protected:
  DECLARE_MESSAGE_MAP()
};

// The five pages over one context, in the wizard's order.
class CResOptGraphPages {
 public:
  CResOptGraphPages();
  CResOptGraphPages(const CResOptGraphPages&) = delete;
  CResOptGraphPages& operator=(const CResOptGraphPages&) = delete;
  void AddTo(CPropertySheet& sheet);

  CResOptGraphContext context;
  CResOptHistDataPP history;
  CResOptSensData1PP data;
  CResOptSensData2PP variables;
  CResOptHistScalePP scaling;
  CResOptGraphPP graph;
};
