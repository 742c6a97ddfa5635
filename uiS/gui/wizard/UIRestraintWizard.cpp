/*
 * Runs the restraint wizard: CBCWizPS adds and removes slot pages as the analysis kind, the
 * geometry and the restraint type become known. A heat-transfer chain is value then More, and
 * CBC_ScalarDataPP makes the restraint. A structural chain is type, symbol, then More, and
 * CATT_SymbolPP makes it. Both call CreateRestraint, which reads whichever of the two pages
 * exists. To pick geometry the sheet parks its state in a RestraintPickRequest and closes;
 * OnInitDialog restores that state from the pick result.
 */
#include "gui/wizard/UIRestraintWizard.h"

#include <cmath>
#include <memory>

#include "amg/CaeCoordSys.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadPickRequests.h"
#include "cadInterface/CadResources.h"
#include "gui/dialogs/units/UISymbolPP.h"
#include "gui/utils/UIThermalValues.h"
#include "gui/wizard/UILoadWizard.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/ddx.h"
#include "res/ResourceIds.h"

// The symbol settings last used are kept module-wide between runs, until
// UIResetConditionWizardMemory clears them.
RememberedSymbol CBC_ScalarDataPP::remembered;
RememberedSymbol CATT_SymbolPP::remembered;

namespace {

// The value page's help context is passed as it stands instead of being derived from
// kTemplateHelpBase.
constexpr DWORD kHelpRestraintValue = 0x80000018;
constexpr int kStepRestraints = 4;
constexpr int kNoRecordField = -1;
// The parked record: [1] the condition code, [2] type page, [5] value page, [6] symbol page,
// [7] More page present; the others are not used by this wizard.
constexpr int kRecordCode = 1;
// Indexed by slot (kType, kValue, kSymbol, kMore): the type page goes to field 2, the value page
// to 5, the symbol page to 6 and More to 7.
constexpr std::array<int, CCondWizSheet::kSlots> kRecordIndex = {
    2, 5, 6, 7, kNoRecordField, kNoRecordField, kNoRecordField, kNoRecordField};

// Shared by ParkForDeferredPick and OnInitDialog, so a sheet that is parked and then reopened can
// be placed as before.
POINT savedRestraintPosition = {0, 0};

AcBrFace* AsFace(AcBrEntity* entity) { return reinterpret_cast<AcBrFace*>(entity); }

}  // namespace

void UIResetConditionWizardMemory() {
  // The load wizard's remembered symbols are reset together with this wizard's two.
  CLD_VectorDataPP::remembered = RememberedSymbol();
  CLD_ScalarDataPP::remembered = RememberedSymbol();
  CLD_TempDataPP::remembered = RememberedSymbol();
  CLD_ConvDataPP::remembered = RememberedSymbol();
  CBC_ScalarDataPP::remembered = RememberedSymbol();
  CATT_SymbolPP::remembered = RememberedSymbol();
}

// ---- restraint types ----

CBC_TypePP::CBC_TypePP() : CCondWizPage(IDD_RW_TYPE, PSWIZB_BACK | PSWIZB_NEXT, kTemplateHelpBase + IDD_RW_TYPE) {}

BOOL CBC_TypePP::OnInitDialog() {
  // choice is set before the base initialisation, so the first exchange has a valid radio index.
  choice = kPinned;
  CCondWizPage::OnInitDialog();
  AttachPicture(IDC_RW_PICTURE_1, IDB_CW_RESTRAINT_PINNED);
  AttachPicture(IDC_RW_PICTURE_2, IDB_CW_RESTRAINT_SLIDING);
  AttachPicture(IDC_RW_PICTURE_3, IDB_CW_RESTRAINT_BOLTED);
  AttachPicture(IDC_RW_TYPE_PICTURE_4, IDB_CW_RESTRAINT_WELDED);
  AttachPicture(IDC_RW_TYPE_PICTURE_5, IDB_CW_RESTRAINT_FIXED);
  return TRUE;
}

BOOL CBC_TypePP::OnSetActive() {
  auto* owner = dynamic_cast<CBCWizPS*>(sheet());
  CadInterface* cad = CadInterface::GetCurrent();
  // Without a restraint sheet, the face rules apply.
  const int geometry = owner ? owner->GeometryKind() : kRestraintFace;
  // Cylindrical is true only for a picked face that the CAD reports as cylindrical.
  const bool cylindrical =
      geometry == kRestraintFace && owner && owner->picked && cad && cad->IsCylindricalFace(AsFace(owner->picked));
  static constexpr int kIds[] = {IDC_RW_PINNED, IDC_RW_SLIDING, IDC_RW_BOLTED, IDC_RW_WELDED, IDC_RW_FIXED};
  for (int c = kPinned; c <= kFixedRestraint; ++c)
    if (CWnd* button = GetDlgItem(kIds[c])) button->EnableWindow(RestraintChoiceEnabled(geometry, c, cylindrical));
  // Every activation resets the selection to Welded. The earlier choice is forgotten, and
  // UpdateData(FALSE) after the base call shows the reset.
  choice = kWelded;
  const BOOL shown = CCondWizPage::OnSetActive();
  UpdateData(FALSE);
  return shown;
}

void CBC_TypePP::DoDataExchange(CDataExchange* dx) {
  CCondWizPage::DoDataExchange(dx);
  DDX_Radio(dx, IDC_RW_PINNED, choice);
}

LRESULT CBC_TypePP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  auto* owner = dynamic_cast<CBCWizPS*>(sheet());
  if (!owner) return -1;
  owner->conditionCode = RestraintCode(owner->analysisKind, owner->GeometryKind(), choice);
  owner->subType = choice;
  // Any value page is dropped and a symbol page and a More page are added, so the chain becomes
  // type, then symbol, then More.
  owner->RemoveSlotsFrom(CBCWizPS::kValue);
  owner->AddSlot(CBCWizPS::kSymbol);
  owner->AddSlot(CBCWizPS::kMore);
  return CCondWizPage::OnWizardNext();
}

// ---- heat-transfer value ----

CBC_ScalarDataPP::CBC_ScalarDataPP() : CCondValuePage(IDD_RW_VALUE, kHelpRestraintValue, remembered) {}

BOOL CBC_ScalarDataPP::OnInitDialog() {
  SetDlgItemText(IDC_RW_VALUE_UNIT, HostUnitShortName(ValueUnitType()));
  // A temperature starts at the reference temperature in host units; other units keep the current
  // value.
  if (ValueUnitType() == CaeUtTemperature) value = UIReferenceTemperatureInHostUnits();
  colorIndex = 0;
  coordKind = kCoordFace;
  CCondValuePage::OnInitDialog();
  InitSymbolControls();
  return TRUE;
}

void CBC_ScalarDataPP::DoDataExchange(CDataExchange* dx) {
  CCondValuePage::DoDataExchange(dx);
  DDX_Text(dx, IDC_RW_VALUE, value);
  if (dx->m_bSaveAndValidate && !UIAcceptConditionValue(ValueUnitType(), value)) dx->Fail();
  ExchangeSymbol(dx);
}

LRESULT CBC_ScalarDataPP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  // The heat-transfer restraint is a fixed temperature: absolute, above absolute zero.
  if (ValueUnitType() == CaeUtTemperature && !UIAcceptTemperature(value)) return -1;
  auto* owner = dynamic_cast<CBCWizPS*>(sheet());
  if (!owner || !owner->CreateRestraint()) return -1;
  // The symbol is remembered only after the restraint is made, so a failed attempt leaves the
  // memory as it was.
  RememberSymbol();
  return CCondValuePage::OnWizardNext();
}

// ---- symbol ----

CATT_SymbolPP::CATT_SymbolPP()
    : CCondWizPage(IDD_RW_SYMBOL, PSWIZB_BACK | PSWIZB_NEXT, kTemplateHelpBase + IDD_RW_SYMBOL) {}

BOOL CATT_SymbolPP::OnInitDialog() {
  // -1 means no colour has been chosen yet. Any other value is restored below, over the default
  // for the condition.
  const int kept = colour;
  auto* colours = static_cast<CComboBox*>(GetDlgItem(IDC_CW_COLOR));
  const CSymbolColorList list;
  if (colours)
    for (int i = 0; i < list.GetCount(); ++i) colours->AddString(list.GetText(i).c_str());
  // Only fixed-size symbols are offered here.
  sizeMode = 0;
  lengthLabel = HostUnitShortName(CaeUtLength);
  // A size of 0 means none has been set; it becomes 1.0 unless a remembered size replaces it
  // below.
  if (fixedSize == 0) fixedSize = 1.0;
  auto* owner = dynamic_cast<CBCWizPS*>(sheet());
  colour = DefaultColorIndex(owner ? owner->conditionCode : 0);
  // Restraint symbols are never scaled.
  scaleLabel.Empty();
  scaleFactor = 0;
  for (int id : {IDC_CW_SCALED, IDC_RW_SYMBOL_SCALE, IDC_RW_SYMBOL_SCALE_UNIT})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(FALSE);
  if (kept != -1) colour = kept;
  // A remembered fixed size wins over the default, but only when it was stored in fixed mode.
  if (remembered.mode == 0) fixedSize = remembered.FixedSize();
  CCondWizPage::OnInitDialog();
  return TRUE;
}

void CATT_SymbolPP::DoDataExchange(CDataExchange* dx) {
  CCondWizPage::DoDataExchange(dx);
  DDX_CBIndex(dx, IDC_CW_COLOR, colour);
  DDX_Radio(dx, IDC_CW_FIXED, sizeMode);
  DDX_Text(dx, IDC_RW_SYMBOL_FIXED_SIZE, fixedSize);
  DDX_Text(dx, IDC_RW_SYMBOL_SCALE, scaleFactor);
  DDX_Text(dx, IDC_RW_SYMBOL_LENGTH_UNIT, lengthLabel);
  DDX_Text(dx, IDC_RW_SYMBOL_SCALE_UNIT, scaleLabel);
  // NaN fails too, because every comparison with it is false.
  if (dx->m_bSaveAndValidate && !(fixedSize > 0 && std::isfinite(fixedSize))) Refuse(dx, IDS_SYMBOL_SIZE_POSITIVE);
}

LRESULT CATT_SymbolPP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  auto* owner = dynamic_cast<CBCWizPS*>(sheet());
  if (!owner || !owner->CreateRestraint()) return -1;
  // The size is stored only after creation succeeds; it sets the next symbol page's starting size.
  remembered.mode = sizeMode;
  remembered.size = fixedSize;
  remembered.stored = true;
  return CCondWizPage::OnWizardNext();
}

// ---- the sheet ----

CBCWizPS::CBCWizPS(const char* caption, CWnd* parent, UINT selectPage)
    : CCondWizSheet(true, caption, parent, selectPage) {}

// All slot pages are removed, from slot 0 on, when the sheet is destroyed.
CBCWizPS::~CBCWizPS() { RemoveSlotsFrom(0); }

std::unique_ptr<CPropertyPage> CBCWizPS::MakeSlotPage(int slot) {
  switch (slot) {
    case kType: return std::make_unique<CBC_TypePP>();
    case kValue: {
      auto value = std::make_unique<CBC_ScalarDataPP>();
      // The value page takes the condition code and its unit type when it is made, so it must be
      // made after conditionCode is set.
      value->SetCondition(conditionCode, ConditionUnitType(conditionCode));
      return value;
    }
    case kSymbol: return std::make_unique<CATT_SymbolPP>();
    case kMore: return std::make_unique<CCondMorePP>(true);
    default: return nullptr;
  }
}

LRESULT CBCWizPS::OnGeometryNext() {
  const int kind = GeometryKind();
  // A new geometry kind rebuilds every slot.
  RemoveSlotsFrom(0);
  // Heat transfer skips the type page: the value page makes the restraint, and More follows.
  if (analysisKind == kCondWizHeat) {
    conditionCode = RestraintCode(analysisKind, kind, kWelded);
    AddSlot(kValue);
    AddSlot(kMore);
  } else {
    conditionCode = RestraintCode(analysisKind, kind, kWelded);
    AddSlot(kType);
  }
  // A failed pick request returns -1, which keeps the geometry page.
  return PickGeometry(kind + 2) ? 0 : -1;  // face 2, edge 3, vertex 4
}

void CBCWizPS::ParkForDeferredPick() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return;
  RestraintPickRequest request;
  request.name = CaeString(namePage.acceptedName);
  request.pickKind = GeometryKind();
  // Each slot page's data goes into its own record field; the condition code is written to field 1
  // afterwards.
  SaveSlots(request.pageData, kRecordIndex);
  request.pageData[kRecordCode] = conditionCode;
  cad->RequestRestraintPick(&request);
  // Ends the sheet so the pick can run, saving its position in savedRestraintPosition.
  EndForDeferredPick(savedRestraintPosition, cmdIndex(CadCommand::RestraintsStep));
}

BOOL CBCWizPS::OnInitDialog() {
  CadInterface* cad = CadInterface::GetCurrent();
  RestraintPickRequest request;
  bool cancelled = false;
  const bool restored = cad && cad->GetRestraintPickResult(&request, &cancelled);
  // The name, the pick kind and the condition code are restored before the base initialisation, so
  // the pages start with them.
  if (restored) {
    namePage.acceptedName = request.name.Text();
    namePage.comboText = namePage.acceptedName;
    geomPage.kind = request.pickKind;
    conditionCode = request.pageData[kRecordCode];
  }
  CCondWizSheet::OnInitDialog();
  if (restored) {
    // Slot data is restored after the base initialisation, once the pages exist. A cancelled pick
    // keeps the earlier picked entity.
    RestoreSlots(request.pageData, kRecordIndex);
    if (!cancelled) picked = request.pickedEntity;
  }
  PlaceAfterRestore(restored, cancelled != 0, savedRestraintPosition);
  return TRUE;
}

bool CBCWizPS::CreateRestraint() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return false;
  cad->SelectOrCreateRestraintCase(namePage.acceptedName);
  double values[3] = {0, 0, 0};
  RestraintFrame frame{{0, 0, 0}, kCoordFace};
  int relativeToUcs = 0;
  double size = 0;
  int colourIndex = 0;
  // The value page, when present, wins over the symbol page. With neither page, no restraint is
  // made and the page stays.
  if (auto* value = dynamic_cast<CBC_ScalarDataPP*>(SlotPage(kValue))) {
    // The typed value is in host units and is stored in native units.
    values[0] = CaeUnit::HostToNative(ConditionUnitType(conditionCode), value->value);
    const double host[3] = {value->value, 0, 0};
    if (!NativeSymbolSize(value->sizeMode, value->symbolSize, host, size)) return false;
    colourIndex = value->colorIndex;
  } else if (auto* symbol = dynamic_cast<CATT_SymbolPP*>(SlotPage(kSymbol))) {
    // A structural restraint takes its frame and free flags from the chosen type, relative to the
    // UCS.
    frame = RestraintFrameOf(subType);
    relativeToUcs = 1;
    const double none[3] = {0, 0, 0};
    if (!NativeSymbolSize(0, symbol->fixedSize, none, size)) return false;
    colourIndex = symbol->colour;
  } else {
    return false;
  }
  // Without a picked geometry nothing is made; the set stays current and the wizard goes on.
  if (!picked) {
    cad->FlushGraphics();
    return true;
  }
  // Pinned exists only for structural restraints; a heat-transfer sheet never reaches kPinned
  // here.
  const bool pinned = analysisKind != kCondWizHeat && subType == kPinned;
  // The CAD may not know a face's kind: the user is told that the pin holds only on cylinders,
  // and the restraint is made all the same.
  if (pinned && cad->IsNonCylindricalFace(AsFace(picked)))
    CadMessageBoxId(IDS_PINNED_NEEDS_CYLINDER, MB_OK | MB_TASKMODAL);
  const CaeString name = ConditionName(conditionCode);
  const std::unique_ptr<CaeCoordSys> system(CadMakeCoordSys(CoordKindName(frame.coordKind), relativeToUcs));
  const int colour = ColorCodeAt(colourIndex);
  // The wizard restrains translations (or the temperature) only: the rotations are left free, so
  // that the solids it works on are not taken for rotation restraints when submitted.
  int freeFlags[kCondFreeFlags] = {0, 0, 0, 1, 1, 1};
  // Example: a frame with free flags {1, 0, 0} gives {1, 0, 0, 1, 1, 1}, so the rotations always
  // stay free.
  for (int i = 0; i < 3; ++i) freeFlags[i] = frame.freeFlags[i];
  // Pinned restraints go through CreateLbc2; every other type goes through CreateLbc.
  if (pinned)
    cad->CreateLbc2(name, colour, size, conditionCode, freeFlags, values, system.get(), picked);
  else
    cad->CreateLbc(name, colour, size, conditionCode, freeFlags, values, system.get(), picked);
  cad->FlushGraphics();
  return true;
}

bool UIRunRestraintSheet(int analysisKind) {
  // The resource setter lasts for the whole modal run, so the caption and the page templates are
  // loaded through it.
  ResourceSetter resources(1);
  CBCWizPS sheet(resLoadString(IDS_RESTRAINT_WIZARD_CAPTION).Text(), nullptr, 0);
  sheet.analysisKind = analysisKind;
  sheet.success = false;
  const INT_PTR result = sheet.DoModal();
  // Finish alone is not enough: the sheet must also have set success, or the guide step is not
  // marked done.
  if (result != ID_WIZFINISH || !sheet.success) return false;
  UISetWizardTabState(kStepRestraints, 1);
  return true;
}
