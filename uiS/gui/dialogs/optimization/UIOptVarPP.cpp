/*
 * Edits one optimisation design variable. It sets the variable's name (typed, or picked from the
 * CAD's global parameters that no design variable uses yet), its measure (length or angle), and
 * lower and upper bounds around the initial value. When the bounds' stored unit differs from the
 * measure's current unit, a Convert button rewrites them. Leaving the page offers the same
 * conversion before checking lower <= initial <= upper. The spin arrows move a bound by a step
 * derived from the initial value. Outside a wizard, the sheet's Apply button becomes an Add that
 * commits like OK. COptMorePP finishes a wizard with a yes answer.
 */
#include "gui/dialogs/optimization/UIOptVarPP.h"

#include <cmath>
#include <memory>

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/OptModel.h"

namespace {

constexpr int kShownDigits = 2;
// A parameter taken from the CAD gets bounds 10 % below and above its value, so 20 gives 18 and
// 22.
constexpr double kLowerFactor = 0.9;
constexpr double kUpperFactor = 1.1;
// The units of a conversion system beside length and angle: their unit names stay fixed.
constexpr int kFixedUnits[] = {8, 12, 17, 21, 24, 28};
constexpr int kDefaultLengthUnit = 0;
constexpr int kDefaultAngleUnit = 5;

CString CurrentUnitText(int unitType) {
  CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  // Without a unit table the text is empty.
  return table ? table->HostShortText(unitType).Text() : "";
}

// A conversion system whose unit of `unitType` is the one named `unitText`.
CaeUnitSystem SystemNaming(int unitType, const CString& unitText) {
  CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  // Without a table the unit is CaeUnitNone. Only the slot of unitType (0 length, 1 angle) takes
  // the named unit; the other slots keep the defaults.
  const int named = table ? table->StringToId(CaeString(static_cast<const char*>(unitText))) : CaeUnitNone;
  return CaeUnitSystem(unitType == 0 ? named : kDefaultLengthUnit, unitType == 1 ? named : kDefaultAngleUnit,
                       kFixedUnits[0], kFixedUnits[1], kFixedUnits[2], kFixedUnits[3], kFixedUnits[4], kFixedUnits[5]);
}

}  // namespace

// The CAD's array and the variable set are both owned and deleted here. *all receives the count of
// every global, while the result keeps only those no design variable names. For example, globals
// A, B and C with a variable B give {A, C} and *all 3.
std::vector<CaeString> UIOptFreeGlobalParameters(int* all) {
  CadInterface* cad = CadInterface::GetCurrent();
  int count = 0;
  CaeString* names = nullptr;
  if (cad) cad->GetGlobalParams(&count, &names);
  std::unique_ptr<CaeString[]> owned(names);
  if (all) *all = count;
  AnlControl* control = AnlControl::GetCurrent();
  std::unique_ptr<OptVariableSet> variables(control ? control->GetDesignVariables(nullptr) : nullptr);
  std::vector<CaeString> free;
  for (int i = 0; i < count; ++i) {
    bool used = false;
    for (OptVariable* v = variables ? variables->FirstVariable() : nullptr; v && !used; v = variables->NextVariable())
      used = v->Name() == names[i];
    if (!used) free.push_back(names[i]);
  }
  return free;
}

// value is passed on by reference and may be changed. The step is 10 raised to (1 - decimals), one
// power lower for values under 1. A count of 2 gives 0.1, or 0.01 for a value under 1.
double UIOptVariableSpinStep(double& value) {
  const bool small = value < 1.0;
  const int decimals = CadRoundToDigits(value, kShownDigits);
  return std::pow(10.0, 1 - decimals - (small ? 1 : 0));
}

// Each value must be a bound. lower must be strictly below upper, while initial may equal either.
bool UIOptBoundsInOrder(double lower, double initial, double upper) {
  return OptBounds::IsBound(lower) && OptBounds::IsBound(initial) && OptBounds::IsBound(upper) && lower < upper &&
         lower <= initial && initial <= upper;
}

BEGIN_MESSAGE_MAP(COptVarPP, CUIPage)
ON_CBN_SELCHANGE(IDC_OPT_VAR_PARAMS, OnSelectParameter)
ON_CBN_SELCHANGE(IDC_OPT_VAR_MEASURE, OnSelectMeasure)
ON_BN_CLICKED(IDC_OPT_VAR_CONVERT, OnConvert)
END_MESSAGE_MAP()

COptVarPP::COptVarPP(UINT templateId) : CUIPage(templateId, kTemplateHelpBase + templateId), m_nTemplateId(templateId) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void COptVarPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_OPT_VAR_LOWER, m_dLower);
  DDX_Text(dx, IDC_OPT_VAR_UPPER, m_dUpper);
  DDX_CBString(dx, IDC_OPT_VAR_PARAMS, m_strGlobal);
  DDX_Text(dx, IDC_OPT_VAR_NAME, m_strName);
  DDX_CBIndex(dx, IDC_OPT_VAR_MEASURE, m_nMeasure);
}

BOOL COptVarPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CPropertySheet* owner = sheet();
  // Outside a wizard with a non-negative state, the sheet's Apply button is relabelled Add. A
  // positive state becomes kApplyEnable so that OnSetActive enables the button.
  if (!m_bWizard && m_nApplyState >= 0 && owner) {
    if (CWnd* add = owner->GetDlgItem(ID_APPLY_NOW)) add->SetWindowText(resLoadString(IDS_ATT_ADD_BUTTON).Text());
    if (m_nApplyState > 0) m_nApplyState = kApplyEnable;
  }
  if (auto* measure = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_VAR_MEASURE))) {
    measure->AddString(resLoadString(IDS_OPT_MEASURE_LENGTH).Text());
    measure->AddString(resLoadString(IDS_OPT_MEASURE_ANGLE).Text());
    measure->SetCurSel(m_nMeasure);
  }
  if (CWnd* convert = GetDlgItem(IDC_OPT_VAR_CONVERT)) {
    // The units differ when the stored unit text is not the measure's current unit. The button's
    // label is a format that receives that current unit.
    const CString current = CurrentUnitText(GetMode());
    m_bUnitsDiffer = m_strUnitText != current;
    CString label;
    convert->GetWindowText(label);
    CString text;
    text.Format(label, static_cast<const char*>(current));
    convert->SetWindowText(text);
    // The button is hidden in a wizard or unless m_bShowConvert is set, and enabled only while the
    // units differ.
    convert->ShowWindow(!m_bWizard && m_bShowConvert ? SW_SHOW : SW_HIDE);
    convert->EnableWindow(m_bUnitsDiffer);
  }
  // A new variable shows either the typed-name edit or the globals list. An existing variable
  // shows its name fixed.
  const bool typed = !m_bNamesFromGlobals;
  if (CWnd* edit = GetDlgItem(IDC_OPT_VAR_NAME)) edit->ShowWindow(typed && m_bNewVariable ? SW_SHOW : SW_HIDE);
  if (CWnd* combo = GetDlgItem(IDC_OPT_VAR_PARAMS))
    combo->ShowWindow(m_bNamesFromGlobals && m_bNewVariable ? SW_SHOW : SW_HIDE);
  if (CWnd* fixed = GetDlgItem(IDC_OPT_VAR_FIXED_NAME)) fixed->ShowWindow(m_bNewVariable ? SW_HIDE : SW_SHOW);

  if (m_bNamesFromGlobals) {
    CadInterface* cad = CadInterface::GetCurrent();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_VAR_PARAMS));
    for (const CaeString& name : UIOptFreeGlobalParameters())
      if (combo) combo->AddString(name.Text());
    m_strGlobal = m_strName;
    if (m_bNewVariable && combo && combo->GetCount() > 0) {
      // The variable's name selects its entry in the list; an unknown or empty name falls back to
      // the first entry. The value and bounds then come from that parameter.
      int chosen = combo->FindString(-1, m_strName);
      if (chosen < 0 || m_strName.IsEmpty()) chosen = 0;
      combo->SetCurSel(chosen);
      combo->GetLBText(chosen, m_strName);
      m_strGlobal = m_strName;
      m_dInitial = cad->GetParamValueByName(CaeString(static_cast<const char*>(m_strName)));
      m_dLower = kLowerFactor * m_dInitial;
      m_dUpper = kUpperFactor * m_dInitial;
    }
    SetDlgItemText(IDC_OPT_VAR_NAME, m_strName);
  }
  ShowValues();
  ShowUnit(m_strUnitText);
  return TRUE;
}

void COptVarPP::ShowValues() {
  CString text;
  text.Format(" %s", static_cast<const char*>(m_strName));
  SetDlgItemText(IDC_OPT_VAR_FIXED_NAME, text);
  // The spin step is recomputed from the initial value each time the values are shown.
  m_dSpinStep = UIOptVariableSpinStep(m_dInitial);
  CadFormatValue(text, m_dInitial, kShownDigits);
  SetDlgItemText(IDC_OPT_VAR_INITIAL, " " + text);
  CadSetDlgItemValue(text, this, IDC_OPT_VAR_LOWER, m_dLower, kShownDigits);
  CadSetDlgItemValue(text, this, IDC_OPT_VAR_UPPER, m_dUpper, kShownDigits);
}

void COptVarPP::ShowUnit(const CString& unit) {
  for (int id : {IDC_OPT_VAR_UPPER_UNIT, IDC_OPT_VAR_LOWER_UNIT, IDC_OPT_VAR_INITIAL_UNIT}) SetDlgItemText(id, unit);
}

void COptVarPP::SetFromParameter(const CString& name) {
  CadInterface* cad = CadInterface::GetCurrent();
  m_strName = name;
  m_dInitial = cad ? cad->GetParamValueByName(CaeString(static_cast<const char*>(name))) : 0.0;
  m_dLower = kLowerFactor * m_dInitial;
  m_dUpper = kUpperFactor * m_dInitial;
  ShowValues();
}

void COptVarPP::OnSelectParameter() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_VAR_PARAMS));
  if (!combo || combo->GetCurSel() < 0) return;
  CString chosen;
  combo->GetLBText(combo->GetCurSel(), chosen);
  SetDlgItemText(IDC_OPT_VAR_NAME, chosen);
  SetFromParameter(chosen);
}

void COptVarPP::OnSelectMeasure() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_VAR_MEASURE));
  const int chosen = combo ? combo->GetCurSel() : m_nMeasure;
  const bool stored = chosen == m_nMeasure;
  // The stored unit shows only for the stored measure; another measure shows its own current unit.
  // Convert is enabled only for the stored measure.
  ShowUnit(stored ? m_strUnitText : CurrentUnitText(chosen == kAngle ? 1 : 0));
  if (CWnd* convert = GetDlgItem(IDC_OPT_VAR_CONVERT)) convert->EnableWindow(stored && !m_bWizard && m_bUnitsDiffer);
}

void COptVarPP::ConvertBounds() {
  if (!UpdateData(TRUE)) return;
  const int type = GetMode();
  // Bounds convert from the stored unit to the measure's current one. After that the stored text
  // is the current unit, so the units no longer differ.
  const CaeUnitSystem from = SystemNaming(type, m_strUnitText);
  m_strUnitText = CurrentUnitText(type);
  const CaeUnitSystem to = SystemNaming(type, m_strUnitText);
  const CaeUnit unit(type);
  m_dLower = unit.Convert(m_dLower, &from, &to);
  m_dUpper = unit.Convert(m_dUpper, &from, &to);
  CString text;
  CadSetDlgItemValue(text, this, IDC_OPT_VAR_LOWER, m_dLower, kShownDigits);
  CadSetDlgItemValue(text, this, IDC_OPT_VAR_UPPER, m_dUpper, kShownDigits);
  ShowUnit(m_strUnitText);
  m_bUnitsDiffer = FALSE;
  if (CWnd* convert = GetDlgItem(IDC_OPT_VAR_CONVERT)) convert->EnableWindow(FALSE);
}

bool COptVarPP::AcceptValues() {
  if (!UpdateData(TRUE)) return false;
  if (m_bUnitsDiffer) {
    CString question;
    question.Format(resLoadString(IDS_OPT_CONVERT_BOUNDS).Text(), static_cast<const char*>(CurrentUnitText(GetMode())));
    // Declining the conversion keeps the page active with the bounds unchanged.
    if (CadMessageBoxText(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    ConvertBounds();
  }
  // Any refusal returns false, and OnKillActive turns that into FALSE, which keeps the page.
  if (!UIOptBoundsInOrder(m_dLower, m_dInitial, m_dUpper)) {
    CadMessageBoxId(IDS_INVALID_INPUT, MB_OK | MB_TASKMODAL);
    return false;
  }
  // A new variable chosen from the globals takes the list's text as its name.
  if (m_bNewVariable && m_bNamesFromGlobals) m_strName = m_strGlobal;
  return true;
}

BOOL COptVarPP::OnKillActive() { return AcceptValues() ? TRUE : FALSE; }

BOOL COptVarPP::OnSetActive() {
  CPropertySheet* owner = sheet();
  // kApplyEnable is acted on once: the Add button is enabled and the state cleared.
  if (m_nApplyState == kApplyEnable && owner) {
    if (CWnd* add = owner->GetDlgItem(ID_APPLY_NOW)) add->EnableWindow(TRUE);
    m_nApplyState = 0;
  }
  // A negative state becomes 0 here, the same as after the Add button has been enabled.
  if (m_nApplyState < 0) m_nApplyState = 0;
  if (m_bWizard && owner) owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

LRESULT COptVarPP::OnWizardBack() {
  // Back from this page ends the whole wizard with -1.
  if (CPropertySheet* owner = sheet()) owner->EndDialog(-1);
  return -1;
}

void COptVarPP::Spin(int editId, int delta) {
  CString text;
  GetDlgItemText(editId, text);
  double value = 0.0;
  // Text that is no number stays as it is.
  if (!CadReadNumber(text, value)) return;
  // A positive delta lowers the value. For example, step 0.1 and 2.5 give 2.4.
  value += delta > 0 ? -m_dSpinStep : m_dSpinStep;
  CadSetDlgItemValue(text, this, editId, value, kShownDigits);
}

BOOL COptVarPP::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && static_cast<int>(header->code) == UDN_DELTAPOS) {
    const int id = static_cast<int>(header->idFrom);
    if (id == IDC_OPT_VAR_LOWER_SPIN || id == IDC_OPT_VAR_UPPER_SPIN) {
      Spin(id == IDC_OPT_VAR_LOWER_SPIN ? IDC_OPT_VAR_LOWER : IDC_OPT_VAR_UPPER,
           reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
      if (result) *result = 1;  // the edit shows the step, not the control's position
      return TRUE;
    }
  }
  // "&Add" (Apply Now, not OK) commits like OK and asks for another variable.
  if (header && static_cast<int>(header->code) == PSN_APPLY && !reinterpret_cast<const PSHNOTIFY*>(lParam)->lParam) {
    m_nApplyState = kApplyPressed;
    if (CPropertySheet* owner = sheet()) owner->EndDialog(IDOK);
    return TRUE;
  }
  return CUIPage::OnNotify(wParam, lParam, result);
}

BEGIN_MESSAGE_MAP(COptMorePP, CUIPage)
ON_BN_CLICKED(IDC_OPT_MORE_YES, OnYes)
END_MESSAGE_MAP()

COptMorePP::COptMorePP(UINT templateId)
    : CUIPage(templateId, kTemplateHelpBase + templateId), m_nTemplateId(templateId) {
  m_psp.dwFlags |= PSP_HASHELP;
}

BOOL COptMorePP::OnSetActive() {
  // As the last wizard page it offers Back and Finish.
  if (CPropertySheet* owner = sheet()) owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return CPropertyPage::OnSetActive();
}

void COptMorePP::OnYes() {
  // Yes records the answer and finishes the wizard at once.
  m_bYes = TRUE;
  if (CPropertySheet* owner = sheet()) owner->EndDialog(ID_WIZFINISH);
}
