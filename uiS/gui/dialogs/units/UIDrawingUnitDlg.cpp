/*
 * The drawing length unit dialog. The combo lists long names of the length units from meter to
 * foot; OK maps the chosen name back to a unit id, sets the CAD's length unit and, in first-time
 * mode, also builds a host unit system from that unit's predefined row. Change mode becomes
 * first-time mode when the drawing has no unit yet or no analysis objects; with analysis objects
 * the combo is disabled. unitWasUnset_ and unitPicked_ decide whether OK warns that the
 * preselected first entry was taken without a choice.
 */
#include "gui/dialogs/units/UIDrawingUnitDlg.h"

#include <memory>

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"

namespace {

// The range check and the row index both rely on the ids running from meter 0 to foot 4.
constexpr int kFirstLengthUnit = CaeMeter;
constexpr int kLastLengthUnit = CaeFoot;

// One row per drawing length unit, indexed by the unit id.
constexpr std::array<std::array<int, 8>, 5> kPredefinedSystems = {{
    {CaeMeter, CaeDegree, CaeKelvin, CaeNewton, CaeKilogram, CaeSecond, CaeJoule, CaeHertz},
    {CaeCentimeter, CaeDegree, CaeCelsius, CaeDyne, CaeGram, CaeSecond, CaeCalorie, CaeHertz},
    {CaeMillimeter, CaeDegree, CaeKelvin, CaeNewton, CaeKilogram, CaeSecond, CaeJoule, CaeHertz},
    {CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz},
    {CaeFoot, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz},
}};

CaeString LongName(int unit) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  // Without a unit table the name is empty.
  return table ? table->IdToLongString(unit) : CaeString();
}

// Analysis objects of the current drawing that were made in the chosen unit.
int CountAnalysisObjects() {
  AnlControl* control = CadCurrentAnlControl();
  // No analysis control counts as none, so change mode then becomes first time.
  if (!control) return 0;
  return control->NumOptModels() + control->NumOptVariables() + control->NumAnlModels() + control->NumLoadCases() +
         control->NumRestraintCases();
}

}  // namespace

bool CadPredefinedHostUnits(int lengthUnit, std::array<int, 8>& units) {
  if (lengthUnit < kFirstLengthUnit || lengthUnit > kLastLengthUnit) return false;
  // For example, CaeInch selects row 3: inch, degree, Fahrenheit, pound-force, pound-mass, second,
  // Btu, hertz.
  units = kPredefinedSystems[static_cast<size_t>(lengthUnit)];
  return true;
}

void CadWarnLengthUnitNotChosen(const CString& unitName) {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return;
  CString text;
  // The unit name fills both placeholders the message text takes.
  text.Format(resLoadString(IDS_LENGTH_UNIT_NOT_CHOSEN).Text(), static_cast<const char*>(unitName),
              static_cast<const char*>(unitName));
  cad->PrintMessage(text);
}

BEGIN_MESSAGE_MAP(CDrawingUnitDlg, CDialog)
ON_CBN_SELCHANGE(IDC_DRAWING_UNIT, OnUnitSelChange)
ON_BN_CLICKED(IDC_FRAME_HELP, OnHelp)
END_MESSAGE_MAP()

CDrawingUnitDlg::CDrawingUnitDlg(Mode mode, CWnd* parent) : CDialog(kTemplateId, parent), mode_(mode) {}

BOOL CDrawingUnitDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DRAWING_UNIT));
  if (!combo) return TRUE;
  // Filled in id order, so index i holds unit kFirstLengthUnit + i.
  for (int unit = kFirstLengthUnit; unit <= kLastLengthUnit; ++unit) combo->AddString(LongName(unit).c_str());
  // The first entry is preselected; this is the unit the not-chosen warning refers to.
  combo->SetCurSel(0);
  CadInterface* cad = CadInterface::GetCurrent();
  const int current = cad ? cad->GetLengthUnit() : CaeUnitNone;
  unitWasUnset_ = current == CaeUnitNone;
  // First-time mode keeps the first entry and leaves the combo enabled.
  if (mode_ == kFirstTime) return TRUE;

  if (current == CaeUnitNone) {
    mode_ = kFirstTime;
    return TRUE;
  }
  // A name not found in the list keeps the first entry.
  const int index = combo->FindStringExact(-1, LongName(current).c_str());
  if (index != CB_ERR) combo->SetCurSel(index);
  if (CountAnalysisObjects() != 0)
    combo->EnableWindow(FALSE);
  else
    mode_ = kFirstTime;
  return TRUE;
}

void CDrawingUnitDlg::OnOK() {
  CadInterface* cad = CadInterface::GetCurrent();
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_DRAWING_UNIT));
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  // Without an interface, combo or table, OK does nothing and the dialog stays open.
  if (!cad || !combo || !table) return;
  const int index = combo->GetCurSel();
  if (index == CB_ERR) return;
  CString text;
  combo->GetLBText(index, text);
  int unit = table->StringToId(static_cast<const char*>(text));
  std::array<int, 8> host{};
  if (!CadPredefinedHostUnits(unit, host)) return;  // not a length unit: the dialog stays open

  // The unit is set in both modes; only first-time mode goes on to replace the host unit system.
  cad->SetLengthUnit(&unit);
  if (mode_ == kFirstTime) {
    auto system =
        std::make_unique<CadUnitSystem>(host[0], host[1], host[2], host[3], host[4], host[5], host[6], host[7]);
    cad->SetHostUnitSystem(system.release());  // the interface owns it from here on
    // The warning goes out only when the drawing had no unit and the selection was never changed.
    if (unitWasUnset_ && !unitPicked_) CadWarnLengthUnitNotChosen(text);
  }
  CDialog::OnOK();
}

// Any selection change counts as a choice, even one back to the first entry.
void CDrawingUnitDlg::OnUnitSelChange() { unitPicked_ = true; }

void CDrawingUnitDlg::OnHelp() { UIShowHelp(kHelpContext, HELP_CONTEXT); }

int CadAskDrawingUnitIfUnset() {
  CadInterface* cad = CadInterface::GetCurrent();
  // Answers 0 without showing anything when there is no interface or a unit is already set.
  if (!cad || cad->GetLengthUnit() != CaeUnitNone) return 0;
  ResourceSetter resources(1);  // also asked outside a command, which would switch them
  CDrawingUnitDlg dialog(CDrawingUnitDlg::kFirstTime);
  return static_cast<int>(dialog.DoModal());
}

int CadAskDrawingUnit() {
  ResourceSetter resources(1);
  CDrawingUnitDlg dialog(CDrawingUnitDlg::kChange);
  return static_cast<int>(dialog.DoModal());
}
