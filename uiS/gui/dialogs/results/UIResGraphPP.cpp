/*
 * Runs the Graphs page of the optimisation results sheet. OnInitDialog lists the graphs of
 * m_pResultCase, which must be set before the page is created. A case with cycles gets five fixed
 * histories and graphs; otherwise the list holds objective and per-constraint sensitivities and
 * local trends. Each list change refills the scaling combo for that graph, and MakeGraph turns the
 * list position and the scaling text into an engine call.
 */
#include "gui/dialogs/results/UIResGraphPP.h"

#include "amg/CaeGraph.h"
#include "amg/CaeMsgCall.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlModel.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptResultGraphs.h"
#include "gui/dialogs/results/UIResPageSupport.h"
#include "gui/utils/UIFerSAPI.h"
#include "mfc/ddx.h"
#include "res/ResourceIds.h"

namespace {

constexpr DWORD kGraphsHelp = kTemplateHelpBase + IDD_RES_GRAPHS;
// Engine scale methods.
constexpr int kNoScaling = 0, kToRange = 1, kFeasibility = 1, kToOptimum = 2;

std::string Text(UINT id) { return resLoadString(id).Str(); }

}  // namespace

BEGIN_MESSAGE_MAP(CResGraphPP, CUIPage)
ON_LBN_SELCHANGE(IDC_GRAPH_LIST, OnGraphChange)
ON_BN_CLICKED(IDC_RES_ADVANCED, OnAdvanced)
END_MESSAGE_MAP()

CResGraphPP::CResGraphPP() : CUIPage(IDD_RES_GRAPHS, kGraphsHelp) { m_psp.dwFlags |= PSP_HASHELP; }

void CResGraphPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBIndex(dx, IDC_GRAPH_SCALING, m_nScaling);
  DDX_LBIndex(dx, IDC_GRAPH_LIST, m_nGraph);
  DDX_Radio(dx, IDC_GRAPH_DISPLAY, m_nOutput);
}

BOOL CResGraphPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CAE_CHECK(m_pResultCase != nullptr);
  // Zero cycles selects the sensitivity layout of the list, and FillScaling and MakeGraph decode
  // positions by the same flag.
  m_bNoCycles = m_pResultCase->NumCycles() == 0 ? 1 : 0;
  auto* list = static_cast<CListBox*>(GetDlgItem(IDC_GRAPH_LIST));
  list->ResetContent();
  if (!m_bNoCycles) {
    for (UINT id : {IDS_GRAPH_OBJ_HISTORY, IDS_GRAPH_VAR_HISTORY, IDS_GRAPH_CON_HISTORY, IDS_GRAPH_OBJ_SENSITIVITY,
                    IDS_GRAPH_OBJ_LOCAL_TREND})
      list->AddString(Text(id).c_str());
  } else {
    // Adds one entry per constraint, in constraint order; a missing constraint gets only a space
    // and the suffix.
    auto perConstraint = [&](UINT suffix) {
      for (int i = 0; i < m_pResultCase->NumResultConstraint(); ++i) {
        const OptResultData* constraint = m_pResultCase->ResultConstraint(i);
        const std::string name = constraint ? constraint->Name().Str() : std::string();
        list->AddString((name + " " + Text(suffix)).c_str());
      }
    };
    // With n constraints the order is: objective sensitivity at 0, constraint sensitivities at 1
    // to n, objective local trend at n+1, and constraint local trends at n+2 to 2n+1.
    list->AddString(Text(IDS_GRAPH_OBJ_SENSITIVITY).c_str());
    perConstraint(IDS_GRAPH_SENSITIVITY);
    list->AddString(Text(IDS_GRAPH_OBJ_LOCAL_TREND).c_str());
    perConstraint(IDS_GRAPH_LOCAL_TREND);
  }
  // Selected before FillScaling, which reads the list's selection.
  list->SetCurSel(0);
  FillScaling();
  m_bInitialized = 1;
  return TRUE;
}

// The scalings of the selected graph, chosen by its list position (a constraint named like a
// fixed entry gets the constraint's scalings).
void CResGraphPP::FillScaling() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_GRAPH_SCALING));
  const int selected = static_cast<CListBox*>(GetDlgItem(IDC_GRAPH_LIST))->GetCurSel();
  const int constraints = m_pResultCase ? m_pResultCase->NumResultConstraint() : 0;
  // With 2 constraints and no cycles, positions 0 and 3 are objective graphs; with cycles,
  // positions 0, 3 and 4 are.
  const bool objective =
      m_bNoCycles ? selected == 0 || selected == constraints + 1 : selected == 0 || selected == 3 || selected == 4;
  const bool variables = !m_bNoCycles && selected == 1;
  combo->ResetContent();
  combo->AddString(Text(IDS_GRAPH_NO_SCALING).c_str());
  // Objective graphs offer no scaling or scaling to the optimum, and variables also offer scaling
  // to their range; both start unscaled. Constraint graphs offer feasibility and start on it.
  if (objective || variables) {
    combo->AddString(Text(IDS_GRAPH_SCALED_OPTIMUM).c_str());
    if (variables) combo->AddString(Text(IDS_GRAPH_SCALED_RANGE).c_str());
    combo->SetCurSel(0);
  } else {
    combo->AddString(Text(IDS_GRAPH_FEASIBILITY).c_str());
    combo->SetCurSel(1);
  }
}

void CResGraphPP::OnGraphChange() { FillScaling(); }

BOOL CResGraphPP::OnSetActive() {
  if (m_pResultCase)
    if (AnlModel* second = m_pResultCase->SecondAnlModel()) {
      // Runs each time the page is shown; a case without a second model opens nothing.
      CadOpenModel(second->Name().Str().c_str(), second->Type());
      UIShowPlainModel(0);
    }
  return CPropertyPage::OnSetActive();
}

void CResGraphPP::ReadBack() {
  if (m_hWnd) UpdateData(TRUE);
}

CaeGraph* CResGraphPP::MakeGraph() {
  if (!m_pResultCase || !m_hWnd) return nullptr;
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_GRAPH_SCALING));
  CString scaling;
  if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), scaling);
  const std::string scaleText = static_cast<const char*>(scaling);
  // The method is found from the combo's text because the entries differ per graph, so index 1 can
  // mean the optimum or feasibility.
  const int method = scaleText == Text(IDS_GRAPH_SCALED_OPTIMUM) ? kToOptimum
                     : scaleText == Text(IDS_GRAPH_SCALED_RANGE) || scaleText == Text(IDS_GRAPH_FEASIBILITY)
                         ? kToRange
                         : kNoScaling;
  static_assert(kToRange == kFeasibility, "both scale to a range");
  // No selection gives -1, which matches no case below and yields null.
  const int k = static_cast<CListBox*>(GetDlgItem(IDC_GRAPH_LIST))->GetCurSel();
  const OptResultCase& c = *m_pResultCase;
  // Graphs are chosen by list position: a constraint's name never stands for another graph.
  if (!m_bNoCycles) {
    switch (k) {
      case 0: return c.ObjectiveHistory(method, 1.0);
      case 1: return c.VariableHistory(nullptr, method, 1.0);
      case 2: return c.ConstraintHistory(nullptr, method);
      case 3: return c.ObjectiveSensitivityGraph(nullptr, method, 1.0);
      case 4: return c.ObjectiveLocalTrendGraph(nullptr, method, 1.0);
      default: return nullptr;
    }
  }
  const int n = c.NumResultConstraint();
  if (k == 0) return c.ObjectiveSensitivityGraph(nullptr, method, 1.0);
  if (k >= 1 && k <= n) return c.ConstraintSensitivityGraph(k - 1, nullptr, method);
  if (k == n + 1) return c.ObjectiveLocalTrendGraph(nullptr, method, 1.0);
  // With 2 constraints, for example, position 5 gives the local trend of constraint 5 - 2 - 2 = 1.
  if (k >= n + 2 && k <= 2 * n + 1) return c.ConstraintLocalTrendGraph(k - n - 2, nullptr, method);
  return nullptr;
}

// The full sheet again after each graph or report it made, until the user closes it.
void CResGraphPP::OnAdvanced() {
  if (!m_pResultCase) return;
  while (UIOptResultSheet(m_pResultCase->Owner(), m_pResultCase)) {}
}
