/*
 * Drives the pages of the optimisation graph sheet, where the user picks what to plot from the
 * result set's design variables and constraints and how to scale it. Each page recomputes its
 * Graph and Report buttons on every change, and the same test decides whether the page may be
 * left. Graph or Report... reads the controls, sets its flag, saves the page state and ends the
 * sheet with IDOK. Ticks are kept as 0/1 marks when a page is left or ended, and are put back on
 * the freshly filled lists the next time the page's window is created.
 */
#include "gui/dialogs/optimization/UIOptResultPages.h"

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptResultGraphs.h"
#include "res/ResourceIds.h"

namespace {

// Positions in the history page's data radio group, as DDX_Radio stores them in m_nGraphData;
// position 3, the maximum constraint, lists nothing.
constexpr int kObjectiveData = 0;
constexpr int kVariablesData = 1;
constexpr int kConstraintsData = 2;

// Ticks from the marks (entries beyond the list are dropped); the marks are then emptied.
void TickFromMarks(CCheckListBox& list, std::vector<int>& marks) {
  // Stops at the shorter of list and marks, so lines beyond the marks keep the tick they were
  // added with.
  for (int i = 0; i < list.GetCount() && i < static_cast<int>(marks.size()); ++i) list.SetCheck(i, marks[i]);
  // Cleared so the marks apply only to the first fill after they were saved; SaveState writes them
  // again.
  marks.clear();
}

std::vector<int> MarksOf(const CCheckListBox& list) {
  std::vector<int> marks;
  // One entry per line by position, e.g. three lines with only the second ticked give {0,1,0}.
  for (int i = 0; i < list.GetCount(); ++i) marks.push_back(list.GetCheck(i) ? 1 : 0);
  return marks;
}

void Enable(CWnd& page, int id, bool on) {
  // A control missing from the page is skipped.
  if (CWnd* control = page.GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

}  // namespace

int UIOptFillResultNames(CCheckListBox& list, OptResultCase* resultCase, bool variables) {
  // The list is emptied first, so refilling never doubles names; a null set leaves it empty and
  // returns 0, e.g. 4 constraints give 4 ticked lines and return 4.
  list.ResetContent();
  const int count = !resultCase ? 0 : variables ? resultCase->NumResultVariable() : resultCase->NumResultConstraint();
  for (int i = 0; i < count; ++i) {
    const OptResultData* record = variables ? resultCase->ResultVariable(i) : resultCase->ResultConstraint(i);
    list.SetCheck(list.AddString(record->Name().Text()), 1);
  }
  return count;
}

bool UIOptAnyTicked(const CCheckListBox& list) {
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetCheck(i)) return true;
  return false;
}

std::vector<int> UIOptTickedPositions(const CCheckListBox& list) {
  std::vector<int> positions;
  // Positions come out ascending, matching the result set's order when the list was filled by
  // UIOptFillResultNames.
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetCheck(i)) positions.push_back(i);
  return positions;
}

void UIOptEnableNormalization(CWnd& page) {
  // A missing "value" radio counts as unchecked and disables the edit.
  const auto* value = static_cast<CButton*>(page.GetDlgItem(IDC_OPT_SCALE_VALUE));
  Enable(page, IDC_OPT_SCALE_NORMALIZATION, value && value->GetCheck());
}

void UIOptShowScalingChoices(CWnd& page, const UIOptScalingChoices& choices) {
  // Index i matches the scaling numbers 0 to 3 in UIOptGraphChoice, so offered[i] enables radio i.
  const int ids[] = {IDC_OPT_SCALE_NONE, IDC_OPT_SCALE_SECOND, IDC_OPT_SCALE_OPTIMUM, IDC_OPT_SCALE_VALUE};
  for (int i = 0; i < 4; ++i) Enable(page, ids[i], choices.offered[i]);
  page.SetDlgItemText(IDC_OPT_SCALE_SECOND,
                      resLoadString(choices.feasibility ? IDS_OPT_SCALE_FEASIBILITY : IDS_OPT_SCALE_BOUNDS).Text());
}

// ---- both pages ----------------------------------------------------------------------------

OptResultCase* COptGraphPageBase::ResultCase() const {
  // A set given to the page wins; otherwise the model's current one, or null with no model.
  if (m_pResultCase) return m_pResultCase;
  return m_pModel ? m_pModel->CurrentOptResultCase() : nullptr;
}

void COptGraphPageBase::ExchangeScaling(CDataExchange* dx) {
  DDX_Radio(dx, IDC_OPT_SCALE_NONE, m_nScaling);
  DDX_Text(dx, IDC_OPT_SCALE_NORMALIZATION, m_dNormalization);
}

void COptGraphPageBase::EnableControl(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

void COptGraphPageBase::EnableNormalization() { UIOptEnableNormalization(*this); }

BOOL COptGraphPageBase::OnSetActive() {
  m_bVisited = 1;
  // The sheet's "page last shown" receives 0, 1 or 2 from PageKind.
  if (m_pShownPage) *m_pShownPage = PageKind();
  return CPropertyPage::OnSetActive();
}

BOOL COptGraphPageBase::LeaveIfComplete() {
  // UpdateGraphButtons doubles as the completeness test: while it leaves Graph and Report
  // disabled, the page refuses to be left after the message.
  if (!UpdateGraphButtons()) {
    CadMessageBoxId(IDS_OPT_INSUFFICIENT_GRAPH_INPUT, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    return FALSE;
  }
  if (!UpdateData(TRUE)) return FALSE;
  // State is saved only after the controls were read without error.
  SaveState();
  return TRUE;
}

void COptGraphPageBase::OnGraph() {
  // Invalid input keeps the sheet open with the flag unchanged.
  if (!UpdateData(TRUE)) return;
  m_bGraph = 1;
  SaveState();
  sheet()->EndDialog(IDOK);
}

void COptGraphPageBase::OnReport() {
  if (!UpdateData(TRUE)) return;
  CFileDialog dialog(FALSE, resLoadString(IDS_GRAPH_TEXT_EXT).Text(), m_reportName.Text(), OFN_HIDEREADONLY,
                     resLoadString(IDS_GRAPH_TEXT_FILTER).Text(), this);
  // Cancelling the file dialog leaves the sheet open and the file name and flag unchanged.
  if (dialog.DoModal() != IDOK) return;
  m_reportName = CaeString(static_cast<const char*>(dialog.GetPathName()));
  m_bReport = 1;
  SaveState();
  sheet()->EndDialog(IDOK);
}

// ---- History ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptHistPP, CPropertyPage)
ON_BN_CLICKED(IDC_OPT_GRAPH_OBJECTIVE, OnObjective)
ON_BN_CLICKED(IDC_OPT_GRAPH_VARIABLES, OnVariables)
ON_BN_CLICKED(IDC_OPT_GRAPH_CONSTRAINTS, OnConstraints)
ON_BN_CLICKED(IDC_OPT_GRAPH_MAX_CONSTRAINT, OnMaxConstraint)
ON_CLBN_CHKCHANGE(IDC_OPT_GRAPH_LIST, OnListChange)
ON_LBN_SELCHANGE(IDC_OPT_GRAPH_LIST, OnListChange)
ON_BN_CLICKED(IDC_OPT_SCALE_NONE, OnScaling)
ON_BN_CLICKED(IDC_OPT_SCALE_SECOND, OnScaling)
ON_BN_CLICKED(IDC_OPT_SCALE_OPTIMUM, OnScaling)
ON_BN_CLICKED(IDC_OPT_SCALE_VALUE, OnScaling)
ON_BN_CLICKED(IDC_OPT_GRAPH_BUTTON, OnGraph)
ON_BN_CLICKED(IDC_OPT_REPORT_BUTTON, OnReport)
END_MESSAGE_MAP()

COptHistPP::COptHistPP() : COptGraphPageBase(IDD_OPT_HISTORY) {
  // History starts on the second scaling (bounds or feasibility) unless m_nScaling is set before
  // the window exists.
  m_nScaling = UIOptGraphChoice::kSecondScaling;
  m_psp.dwFlags |= PSP_HASHELP;
}

void COptHistPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Radio(dx, IDC_OPT_GRAPH_OBJECTIVE, m_nGraphData);
  ExchangeScaling(dx);
}

BOOL COptHistPP::OnInitDialog() {
  // Models of any type but CaeOptShape only graph the objective; the choice is forced before
  // CPropertyPage::OnInitDialog so its first data exchange checks that radio.
  const bool conceptModel = m_pModel && m_pModel->Type() != CaeOptShape;
  if (conceptModel) m_nGraphData = kObjectiveData;
  CPropertyPage::OnInitDialog();
  m_list.SubclassDlgItem(IDC_OPT_GRAPH_LIST, this);
  if (conceptModel) {
    for (int id : {IDC_OPT_GRAPH_VARIABLES, IDC_OPT_GRAPH_CONSTRAINTS, IDC_OPT_GRAPH_MAX_CONSTRAINT})
      EnableControl(id, false);
    // On such models the third scaling radio reads as the initial value.
    SetDlgItemText(IDC_OPT_SCALE_OPTIMUM, resLoadString(IDS_OPT_SCALE_INITIAL).Text());
  }
  // Filling ticks every name; the saved marks then override those ticks by position, so the
  // buttons are refreshed again.
  FillGraphList(m_nGraphData);
  TickFromMarks(m_list, m_marks);
  UpdateGraphButtons();
  return TRUE;
}

void COptHistPP::FillGraphList(int data) {
  const bool listed = data == kVariablesData || data == kConstraintsData;
  // Objective and maximum constraint pass a null set, which empties and disables the list; 1 lists
  // variables, 2 constraints.
  const int count = UIOptFillResultNames(m_list, listed ? ResultCase() : nullptr, data == kVariablesData);
  m_list.EnableWindow(count > 0 ? TRUE : FALSE);
  UpdateGraphButtons();
  UpdateScaling();
}

int COptHistPP::UpdateGraphButtons() {
  const auto* objective = static_cast<CButton*>(GetDlgItem(IDC_OPT_GRAPH_OBJECTIVE));
  const auto* maximum = static_cast<CButton*>(GetDlgItem(IDC_OPT_GRAPH_MAX_CONSTRAINT));
  // Objective and maximum constraint need nothing ticked; variables or constraints need a ticked
  // line, so an empty list keeps the buttons disabled.
  const bool chosen =
      (objective && objective->GetCheck()) || (maximum && maximum->GetCheck()) || UIOptAnyTicked(m_list);
  EnableControl(IDC_OPT_GRAPH_BUTTON, chosen);
  EnableControl(IDC_OPT_REPORT_BUTTON, chosen);
  return chosen ? 1 : 0;
}

void COptHistPP::UpdateScaling() {
  // Reads the radios first so m_nGraphData follows the click; the choice function may move
  // m_nScaling to an offered method, written back to the radios.
  UpdateData(TRUE);
  const UIOptScalingChoices choices = UIOptHistoryScaling(m_nGraphData, m_nScaling);
  m_nScaling = choices.scaling;
  UIOptShowScalingChoices(*this, choices);
  UpdateData(FALSE);
  EnableNormalization();
}

void COptHistPP::SaveState() {
  m_marks = MarksOf(m_list);
  UpdateData(TRUE);
  // A typed normalisation survives only with "Normalized to:" chosen, e.g. 2.5 with no scaling is
  // saved as 1.0.
  if (m_nScaling != UIOptGraphChoice::kValueScaling) m_dNormalization = 1.0;
}

// ---- Sensitivity and Local Trend ------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptSensPP, CPropertyPage)
ON_BN_CLICKED(IDC_OPT_SENS_OBJECTIVE, OnObjective)
ON_BN_CLICKED(IDC_OPT_SENS_SINGLE, OnSingle)
ON_BN_CLICKED(IDC_OPT_SENS_SEVERAL, OnSeveral)
ON_CLBN_CHKCHANGE(IDC_OPT_SENS_VARIABLES, OnChoiceChange)
ON_CLBN_CHKCHANGE(IDC_OPT_SENS_CONSTRAINTS, OnChoiceChange)
ON_CBN_SELCHANGE(IDC_OPT_SENS_VARIABLE, OnChoiceChange)
ON_CBN_SELCHANGE(IDC_OPT_SENS_CONSTRAINT, OnChoiceChange)
ON_BN_CLICKED(IDC_OPT_SCALE_NONE, OnScaling)
ON_BN_CLICKED(IDC_OPT_SCALE_SECOND, OnScaling)
ON_BN_CLICKED(IDC_OPT_SCALE_OPTIMUM, OnScaling)
ON_BN_CLICKED(IDC_OPT_SCALE_VALUE, OnScaling)
ON_BN_CLICKED(IDC_OPT_GRAPH_BUTTON, OnGraph)
ON_BN_CLICKED(IDC_OPT_REPORT_BUTTON, OnReport)
END_MESSAGE_MAP()

COptSensPP::COptSensPP(UINT templateId) : COptGraphPageBase(templateId), m_nTemplate(templateId) {
  m_psp.dwFlags |= PSP_HASHELP;
}

COptSensPP::COptSensPP() : COptSensPP(IDD_OPT_LOCAL_TREND) {}

void COptSensPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Radio(dx, IDC_OPT_SENS_OBJECTIVE, m_nGraphOf);
  DDX_CBIndex(dx, IDC_OPT_SENS_CONSTRAINT, m_nConstraint);
  DDX_CBIndex(dx, IDC_OPT_SENS_VARIABLE, m_nVariable);
  ExchangeScaling(dx);
}

BOOL COptSensPP::OnInitDialog() {
  // Lists and combos are filled before CPropertyPage::OnInitDialog, so its data exchange selects
  // indices in filled combos.
  m_variables.SubclassDlgItem(IDC_OPT_SENS_VARIABLES, this);
  m_constraints.SubclassDlgItem(IDC_OPT_SENS_CONSTRAINTS, this);
  auto* variable = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_SENS_VARIABLE));
  auto* constraint = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_SENS_CONSTRAINT));
  // Names go in unticked, unlike UIOptFillResultNames, so ticks come only from saved marks; with
  // no set every list stays empty.
  if (OptResultCase* resultCase = ResultCase()) {
    for (int i = 0; i < resultCase->NumResultVariable(); ++i) {
      m_variables.AddString(resultCase->ResultVariable(i)->Name().Text());
      variable->AddString(resultCase->ResultVariable(i)->Name().Text());
    }
    for (int i = 0; i < resultCase->NumResultConstraint(); ++i) {
      m_constraints.AddString(resultCase->ResultConstraint(i)->Name().Text());
      constraint->AddString(resultCase->ResultConstraint(i)->Name().Text());
    }
  }
  TickFromMarks(m_variables, m_variableMarks);
  TickFromMarks(m_constraints, m_constraintMarks);
  // Saved indices past the end fall back to 0, e.g. 5 with 3 names selects the first; an empty
  // combo ends with no selection, so the cases needing it stay incomplete.
  if (m_nVariable >= variable->GetCount()) m_nVariable = 0;
  if (m_nConstraint >= constraint->GetCount()) m_nConstraint = 0;
  CPropertyPage::OnInitDialog();
  SetGraphOf(m_nGraphOf);
  return TRUE;
}

void COptSensPP::SetGraphOf(int graphOf) {
  // Objective and one constraint plot against ticked variables; several constraints plot ticked
  // constraints against the one variable in the combo.
  m_variables.ShowWindow(graphOf != UIOptGraphChoice::kSeveralConstraints ? SW_SHOW : SW_HIDE);
  GetDlgItem(IDC_OPT_SENS_VARIABLE)->ShowWindow(graphOf == UIOptGraphChoice::kSeveralConstraints ? SW_SHOW : SW_HIDE);
  m_constraints.EnableWindow(graphOf == UIOptGraphChoice::kSeveralConstraints ? TRUE : FALSE);
  EnableControl(IDC_OPT_SENS_CONSTRAINT, graphOf == 1);
  UpdateGraphButtons();
  UpdateScaling(graphOf);
}

int COptSensPP::UpdateGraphButtons() {
  // Reads the radios, not m_nGraphOf, since click handlers run before any data exchange.
  const int g = IsDlgButtonChecked(IDC_OPT_SENS_SEVERAL) ? 2 : IsDlgButtonChecked(IDC_OPT_SENS_SINGLE) ? 1 : 0;
  const auto* variable = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_SENS_VARIABLE));
  const auto* constraint = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_SENS_CONSTRAINT));
  // E.g. one constraint selected but no variable ticked is incomplete.
  const bool complete = (g == 0 && UIOptAnyTicked(m_variables)) ||
                        (g == 1 && constraint->GetCurSel() >= 0 && UIOptAnyTicked(m_variables)) ||
                        (g == 2 && UIOptAnyTicked(m_constraints) && variable->GetCurSel() >= 0);
  EnableControl(IDC_OPT_GRAPH_BUTTON, complete);
  EnableControl(IDC_OPT_REPORT_BUTTON, complete);
  return complete ? 1 : 0;
}

void COptSensPP::UpdateScaling(int graphOf) {
  UpdateData(TRUE);
  const UIOptScalingChoices choices = UIOptResponseScaling(graphOf, m_nScaling);
  m_nScaling = choices.scaling;
  UIOptShowScalingChoices(*this, choices);
  UpdateData(FALSE);
  EnableNormalization();
}

void COptSensPP::SaveState() {
  m_variableMarks = MarksOf(m_variables);
  m_constraintMarks = MarksOf(m_constraints);
  // Unlike history, the normalisation is kept whatever scaling is chosen.
  UpdateData(TRUE);
}
