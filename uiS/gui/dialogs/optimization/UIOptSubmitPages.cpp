/*
 * Implements the three parameter pages. Each page is filled by FromParameters, exchanges its
 * member fields with the controls through DoDataExchange, checks its input in OnKillActive, and
 * writes back with ToParameters into the same record. The General page refuses a result-set name
 * that the CAD rejects, that an optimisation model of the drawing already uses, or that, added to
 * the simulation model's name, exceeds the CAD's name length. The Concept Options page converts
 * the first change between a percentage of the part volume and a volume when the person switches
 * mode. It refuses a first change outside the part volume or beyond what the objective's target
 * leaves.
 */
#include "gui/dialogs/optimization/UIOptSubmitPages.h"

#include "amg/CaeString.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "mfc/controls.h"
#include "mfc/ddx.h"

namespace {

// The record keeps fractions; the pages show percentages.
constexpr double kPercent = 100.0;
// These are the bounds for the DDV checks. Percentages run from kSmallestPercent to kLargest. The
// active tolerance is negative, from -kLargest to -kSmallestPercent. The absolute objective change
// starts at kSmallestAbsolute.
constexpr double kLargest = 100000.0;
constexpr double kSmallestPercent = 0.0001;
constexpr double kSmallestAbsolute = 1e-6;
constexpr int kRelativeMode = 2;  // OptParameters::conceptChangeMode

// The command sheet's General page has a topic outside the template numbering.
constexpr DWORD kGeneralPageHelp = 0x80000011;

// The wizard template gets its help topic by template number, like the other pages. Every other
// template gets the fixed topic.
DWORD GeneralPageHelp(UINT templateId) {
  return templateId == IDD_SUBMIT_OPT_GENERAL_WIZARD ? kTemplateHelpBase + templateId : kGeneralPageHelp;
}

// The fraction a shown percentage stands for; an untouched one keeps the stored fraction exactly
// (x 100 / 100 need not give the same double).
double Fraction(double shown, double stored) { return shown == stored * kPercent ? stored : shown / kPercent; }

// The first change's value is shown with these many digits.
constexpr int kPercentDigits = 1;
constexpr int kVolumeDigits = 4;

// This is null when there is no analysis control. The name check then counts no simulation model's
// name, and the removal check has no objective to compare with.
OptModel* CurrentOptModel() {
  AnlControl* control = AnlControl::GetCurrent();
  return control ? control->CurrentOptModel() : nullptr;
}

// This is the part volume from the CAD's mass properties, or 0 without a CAD. A volume of 0
// disables both the unit conversion and the first-change range checks.
double PartVolume() {
  CadInterface* cad = CadInterface::GetCurrent();
  return cad ? cad->GetPartMassProps() : 0.0;
}

// The unit text of a volume objective labels an absolute first change.
CString VolumeUnitText() {
  OptFunction volume(CaeString(), OptVolume);
  return volume.UnitText().Text();
}

// Walks every optimisation model of the current control and returns true as soon as one holds a
// result case of that name.
bool ResultSetNameUsed(const CaeString& name) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return false;
  for (OptModel* model = control->FirstOptModel(); model; model = control->NextOptModel())
    if (model->FindOptResultCase(name)) return true;
  return false;
}

// A refusal leaves the page in front and gives the sheet back the focus.
void Refused(CPropertyPage& page, const char* text) {
  CadMessageBoxText(text, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  if (CWnd* sheet = page.GetParent()) sheet->SetActiveWindow();
}

}  // namespace

BEGIN_MESSAGE_MAP(CSubmitOptOverviewPP, CUIPage)
ON_EN_CHANGE(IDC_OPT_RESULT_NAME, OnNameChange)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSubmitOptOverviewPP::CSubmitOptOverviewPP(UINT templateId)
    : CUIPage(templateId, GeneralPageHelp(templateId)), m_nTemplateId(templateId) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CSubmitOptOverviewPP::FromParameters(const OptParameters& parameters) {
  m_nMaxCycles = parameters.shapeMaxCycles;
  // A page in name-only mode keeps that mode. Otherwise a nonzero sensitivityOnly selects the
  // first radio.
  if (m_nKind != kNameOnly) m_nKind = parameters.sensitivityOnly ? kSensitivityOnly : kOptimize;
}

void CSubmitOptOverviewPP::ToParameters(OptParameters& parameters) const {
  // Name-only pages leave the record's cycles and sensitivity flag untouched.
  if (m_nKind == kNameOnly) return;
  parameters.shapeMaxCycles = m_nMaxCycles;
  parameters.sensitivityOnly = m_nKind == kSensitivityOnly ? 1 : 0;
}

void CSubmitOptOverviewPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_OPT_RESULT_NAME, m_strResultName);
  // In name-only mode the type and cycle controls are hidden, so they are neither exchanged nor
  // range-checked.
  if (m_nKind == kNameOnly) return;
  DDX_Radio(dx, IDC_OPT_SENSITIVITY, m_nKind);
  DDX_Text(dx, IDC_OPT_CYCLES, m_nMaxCycles);
  DDV_MinMaxInt(dx, m_nMaxCycles, kMinCycles, kMaxCycles);
}

BOOL CSubmitOptOverviewPP::OnInitDialog() {
  const BOOL result = CPropertyPage::OnInitDialog();
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_OPT_CYCLES_SPIN)))
    spin->SetRange32(kMinCycles, kMaxCycles);
  // These controls stay hidden for the page's lifetime. FromParameters never leaves kNameOnly once
  // it is set.
  if (m_nKind == kNameOnly)
    for (int id : {IDC_OPT_TYPE_GROUP, IDC_OPT_SENSITIVITY, IDC_OPT_OPTIMIZE, IDC_OPT_CYCLES_GROUP,
                   IDC_OPT_CYCLES_LABEL, IDC_OPT_CYCLES, IDC_OPT_CYCLES_SPIN})
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  if (IsWizardTemplate())
    m_picture.Attach(ResourceSetter::ResourceModule(), this, IDC_EXEC_PICTURE, IDB_SUBMIT_OPT_WIZARD);
  return result;
}

void CSubmitOptOverviewPP::OnPaint() {
  CPaintDC dc(this);
  // The CPaintDC validates the update region, then the attached picture draws itself.
  m_picture.Paint();
}

// The wizard's first page: Back leaves the wizard as Cancel does.
LRESULT CSubmitOptOverviewPP::OnWizardBack() {
  CPropertySheet* owner = sheet();
  // Only when this page is the sheet's first page does Back end the sheet. Returning -1 keeps the
  // sheet from moving to another page.
  if (!owner || owner->GetPageIndex(this) != 0) return CPropertyPage::OnWizardBack();
  owner->EndDialog(-1);
  return -1;
}

UINT CSubmitOptOverviewPP::NameRefusal(const std::string& name, long& allowed) const {
  // allowed stays 0 for the earlier refusals; only the too-long text uses it.
  allowed = 0;
  if (!CadIsValidName(name.c_str())) return IDS_INVALID_NAME;
  if (ResultSetNameUsed(CaeString(name))) return IDS_OPT_RESULT_NAME_USED;
  // The run's result sets are named after the simulation model: the two names share the limit.
  OptModel* model = m_pOptModel ? m_pOptModel : CurrentOptModel();
  const ::AnlModel* simulation = model ? model->AnlModel() : nullptr;
  CadInterface* cad = CadInterface::GetCurrent();
  // For example, a name limit of 31 and a simulation model named "Model1" (6 characters) allow 25,
  // so a 26-character name is refused.
  allowed = static_cast<long>(cad ? cad->MaxNameLength() : 0) -
            static_cast<long>(simulation ? simulation->Name().Length() : 0);
  if (static_cast<long>(name.size()) > allowed) return IDS_OPT_RESULT_NAME_TOO_LONG;
  return 0;
}

void CSubmitOptOverviewPP::Refuse(UINT id, long allowed) {
  CString text;
  // Only the too-long text has a placeholder, which is filled with the length allowed.
  if (id == IDS_OPT_RESULT_NAME_TOO_LONG)
    text.Format(resLoadString(id).Text(), static_cast<int>(allowed));
  else
    text = resLoadString(id).Text();
  Refused(*this, text);
}

void CSubmitOptOverviewPP::OnNameChange() {
  CString text;
  GetDlgItemText(IDC_OPT_RESULT_NAME, text);
  // Each keystroke only checks validity. The used-name and length checks wait until the page is
  // left, so a half-typed name is not refused for them.
  if (!CadIsValidName(text)) Refuse(IDS_INVALID_NAME, 0);
}

BOOL CSubmitOptOverviewPP::OnKillActive() {
  CString text;
  GetDlgItemText(IDC_OPT_RESULT_NAME, text);
  long allowed = 0;
  // A refusal returns FALSE before the base class runs its data exchange, so the page stays in
  // front.
  if (const UINT refusal = NameRefusal(static_cast<const char*>(text), allowed)) {
    Refuse(refusal, allowed);
    return FALSE;
  }
  return CPropertyPage::OnKillActive();
}

CSubmitConvergePP::CSubmitConvergePP() : CUIPage(IDD_SUBMIT_CONVERGE, kTemplateHelpBase + IDD_SUBMIT_CONVERGE) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CSubmitConvergePP::FromParameters(const OptParameters& p) {
  // Every field except the absolute objective change is a fraction shown times 100, so 0.005 shows
  // as 0.5.
  m_dActive = p.constraintActiveTolerance * kPercent;
  m_dViolated = p.constraintViolatedTolerance * kPercent;
  m_dRelObjective = p.relativeObjectiveChange * kPercent;
  m_dAbsObjective = p.absoluteObjectiveChange;
  m_dRelVariables = p.relativeVariableChange * kPercent;
  m_dMaxViolation = p.maxConstraintViolation * kPercent;
}

void CSubmitConvergePP::ToParameters(OptParameters& p) const {
  // Fraction compares with the record's own value, so p must still hold what FromParameters read.
  // An untouched 0.5 then gives back 0.005 exactly.
  p.constraintActiveTolerance = Fraction(m_dActive, p.constraintActiveTolerance);
  p.constraintViolatedTolerance = Fraction(m_dViolated, p.constraintViolatedTolerance);
  p.relativeObjectiveChange = Fraction(m_dRelObjective, p.relativeObjectiveChange);
  p.absoluteObjectiveChange = m_dAbsObjective;
  p.relativeVariableChange = Fraction(m_dRelVariables, p.relativeVariableChange);
  p.maxConstraintViolation = Fraction(m_dMaxViolation, p.maxConstraintViolation);
}

void CSubmitConvergePP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_CONV_ACTIVE, m_dActive);
  DDV_MinMaxDouble(dx, m_dActive, -kLargest, -kSmallestPercent);
  DDX_Text(dx, IDC_CONV_VIOLATED, m_dViolated);
  DDV_MinMaxDouble(dx, m_dViolated, kSmallestPercent, kLargest);
  DDX_Text(dx, IDC_CONV_REL_OBJECTIVE, m_dRelObjective);
  DDV_MinMaxDouble(dx, m_dRelObjective, kSmallestPercent, kLargest);
  DDX_Text(dx, IDC_CONV_ABS_OBJECTIVE, m_dAbsObjective);
  DDV_MinMaxDouble(dx, m_dAbsObjective, kSmallestAbsolute, kLargest);
  DDX_Text(dx, IDC_CONV_REL_VARIABLES, m_dRelVariables);
  DDV_MinMaxDouble(dx, m_dRelVariables, kSmallestPercent, kLargest);
  DDX_Text(dx, IDC_CONV_MAX_VIOLATION, m_dMaxViolation);
  DDV_MinMaxDouble(dx, m_dMaxViolation, kSmallestPercent, kLargest);
}

BEGIN_MESSAGE_MAP(CSubmitConvergeTopoPP, CUIPage)
ON_BN_CLICKED(IDC_TOPO_RELATIVE, OnRelative)
ON_BN_CLICKED(IDC_TOPO_ABSOLUTE, OnAbsolute)
ON_BN_CLICKED(IDC_TOPO_DEFAULT, OnDefault)
END_MESSAGE_MAP()

CSubmitConvergeTopoPP::CSubmitConvergeTopoPP()
    : CUIPage(IDD_SUBMIT_CONVERGE_TOPO, kTemplateHelpBase + IDD_SUBMIT_CONVERGE_TOPO) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CSubmitConvergeTopoPP::FromParameters(const OptParameters& p) {
  m_nSpeed = p.conceptConvergenceSpeed;
  // The radio index is 2 minus the stored mode. A stored 2 (relative) gives 0, 1 (absolute) gives
  // 1, and 0 (default) gives 2.
  m_nChange = kRelativeMode - p.conceptChangeMode;
  // Only a relative first change is a fraction, so 0.05 shows as 5. An absolute value shows as
  // stored.
  m_dFirstChange = p.conceptChangeMode == kRelativeMode ? p.conceptFirstChange * kPercent : p.conceptFirstChange;
}

void CSubmitConvergeTopoPP::ToParameters(OptParameters& p) const {
  p.conceptConvergenceSpeed = m_nSpeed;
  // The old mode is read before it is overwritten. Only a value that was relative before can be an
  // untouched percentage. One entered after switching from absolute or default is simply divided
  // by 100.
  const bool wasRelative = p.conceptChangeMode == kRelativeMode;
  p.conceptChangeMode = kRelativeMode - m_nChange;
  if (p.conceptChangeMode != kRelativeMode)
    p.conceptFirstChange = m_dFirstChange;
  else
    p.conceptFirstChange = wasRelative ? Fraction(m_dFirstChange, p.conceptFirstChange) : m_dFirstChange / kPercent;
}

void CSubmitConvergeTopoPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // The radio is exchanged only while m_nChange holds a radio index, never kSwitching.
  if (m_nChange != kSwitching) DDX_Radio(dx, IDC_TOPO_RELATIVE, m_nChange);
  DDX_Text(dx, IDC_TOPO_VALUE, m_dFirstChange);
  DDX_Slider(dx, IDC_TOPO_SPEED, m_nSpeed);
}

BOOL CSubmitConvergeTopoPP::OnInitDialog() {
  const BOOL result = CPropertyPage::OnInitDialog();
  // The speed slider runs from 1 to kSlowest. OnSetActive then places it at m_nSpeed each time the
  // page is shown.
  if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_TOPO_SPEED))) slider->SetRange(1, kSlowest);
  ShowMode(m_nChange);
  return result;
}

BOOL CSubmitConvergeTopoPP::OnSetActive() {
  if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_TOPO_SPEED))) slider->SetPos(m_nSpeed);
  return CPropertyPage::OnSetActive();
}

void CSubmitConvergeTopoPP::ShowMode(int mode) {
  for (int id : {IDC_TOPO_VALUE, IDC_TOPO_UNIT})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(mode != kDefault);
  if (mode == kDefault) return;
  CString text;
  GetDlgItemText(IDC_TOPO_VALUE, text);
  double value = 0.0;
  const bool isNumber = CadReadNumber(text, value);
  const double volume = PartVolume();
  // Only the person's own switch converts; filling the page shows the stored value as it is.
  const bool converting = m_nChange == kSwitching && volume != 0.0 && isNumber && m_nShownMode != mode;
  CString unit = "%";
  if (mode == kAbsolute) {
    unit = VolumeUnitText();
    // Percent to volume: 5 % of a part of 200 gives 10, shown with kVolumeDigits.
    if (converting) CadSetDlgItemValue(text, this, IDC_TOPO_VALUE, volume * value / kPercent, kVolumeDigits);
  } else if (converting) {
    // Volume to percent: 10 of a part of 200 gives 5, shown with kPercentDigits.
    CadSetDlgItemValue(text, this, IDC_TOPO_VALUE, value / volume * kPercent, kPercentDigits);
  }
  SetDlgItemText(IDC_TOPO_UNIT, unit);
  // Remembering the shown mode stops a repeated call for the same mode from converting twice.
  m_nShownMode = mode;
}

void CSubmitConvergeTopoPP::Switch(int id, int mode) {
  auto* radio = static_cast<CButton*>(GetDlgItem(id));
  // Nothing happens unless this radio is now checked and differs from the current mode.
  if (!radio || radio->GetCheck() != BST_CHECKED || m_nChange == mode) return;
  // kSwitching marks the call as the person's own switch, which ShowMode requires before it
  // converts. The new mode is stored afterwards.
  m_nChange = kSwitching;
  ShowMode(mode);
  m_nChange = mode;
}

void CSubmitConvergeTopoPP::OnRelative() { Switch(IDC_TOPO_RELATIVE, kRelative); }

void CSubmitConvergeTopoPP::OnAbsolute() { Switch(IDC_TOPO_ABSOLUTE, kAbsolute); }

void CSubmitConvergeTopoPP::OnDefault() {
  ShowMode(kDefault);
  m_nChange = kDefault;
}

BOOL CSubmitConvergeTopoPP::OnKillActive() {
  // UpdateData runs DoDataExchange, so an unreadable number keeps the page before the range
  // checks.
  if (!UpdateData(TRUE)) return FALSE;
  const double volume = PartVolume();
  // Only relative or absolute changes with a positive part volume are checked. Default and a zero
  // volume pass.
  if ((m_nChange == kRelative || m_nChange == kAbsolute) && volume > 0.0) {
    // For example, 5 % of a part of 200 removes 10. The removal must lie strictly between 0 and
    // the part volume.
    const double removed = m_nChange == kAbsolute ? m_dFirstChange : m_dFirstChange / kPercent * volume;
    if (!(removed > 0.0 && removed < volume)) {
      Refused(*this, resLoadString(IDS_OPT_REMOVE_RANGE).Text());
      return FALSE;
    }
    // The objective's target: a volume, or a fraction of the part's.
    OptModel* model = m_pOptModel ? m_pOptModel : CurrentOptModel();
    if (const OptObjective* objective = model ? model->Objective() : nullptr) {
      // A nonzero GenericIVal makes GenericFVal a volume; otherwise it is a fraction of the part.
      // A fraction of 0.6 on 200 gives a target of 120, so the removal must stay under 80.
      const double target = objective->GenericIVal() ? objective->GenericFVal() : volume * objective->GenericFVal();
      if (!(removed < volume - target)) {
        Refused(*this, resLoadString(IDS_OPT_REMOVE_TOO_MUCH).Text());
        return FALSE;
      }
    }
  }
  return CPropertyPage::OnKillActive();
}
