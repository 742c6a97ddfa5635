/*
 * Builds and runs the load wizard. Each type page turns the user's choice and the picked geometry
 * into a load code. ChooseCondition then replaces the later pages with the matching value page and
 * the More page. Each value page's Next checks its values and calls CreateLoad, which converts
 * host values to native units and asks the CAD interface to make the load on the picked entity. A
 * file-scope pointer, set only for the length of UIRunLoadSheet's modal run, lets the type pages
 * reach the sheet. A deferred pick parks the name, geometry kind and slot data in a request and
 * ends the sheet; the next OnInitDialog reads the result back.
 */
#include "gui/wizard/UILoadWizard.h"

#include <memory>

#include "amg/CaeCoordSys.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadPickRequests.h"
#include "cadInterface/CadResources.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcDescript.h"
#include "fea/AttTypes.h"
#include "gui/utils/UIThermalValues.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/ddx.h"
#include "res/ResourceIds.h"

// One remembered symbol per value-page class, shared by every run; CreateLoadFrom calls
// RememberSymbol only after a load was made.
RememberedSymbol CLD_VectorDataPP::remembered;
RememberedSymbol CLD_ScalarDataPP::remembered;
RememberedSymbol CLD_TempDataPP::remembered;
RememberedSymbol CLD_ConvDataPP::remembered;

namespace {

// Marks, in kRecordIndex, a slot that has no presence flag in the parked record; kRecordIndex is
// indexed by the Slot enum, so its order must follow that enum.
constexpr int kNoRecordField = -1;
// Where each slot's presence flag sits in the parked record (temperature and convection pages
// have none: the type page's Next makes them again).
constexpr std::array<int, CCondWizSheet::kSlots> kRecordIndex = {0, 1, 2, 4, 5, kNoRecordField, kNoRecordField, 7};

// Set and cleared only by CurrentLoadWizard; the type pages reach the sheet through this pointer,
// not through their own sheet() link.
CLDWizPS* currentLoadWizard = nullptr;
// Written when the sheet parks for a deferred pick and read again by PlaceAfterRestore on the next
// run, so it outlives a single sheet.
POINT savedLoadPosition = {0, 0};

// A value a condition takes (finite, within the bound of every condition value), or the box that
// says why; the page keeps the value and stays.
void RequireConditionValue(CDataExchange* dx, int unitType, double value) {
  // Checks only while saving. MFC's Fail throws, UpdateData then returns FALSE, and every
  // OnWizardNext here turns that into -1.
  if (dx->m_bSaveAndValidate && !UIAcceptConditionValue(unitType, value)) dx->Fail();
}

// A control missing from the template is skipped rather than dereferenced.
void ShowControl(CWnd& page, int id, bool show) {
  if (CWnd* control = page.GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void EnableControl(CWnd& page, int id, bool enable) {
  if (CWnd* control = page.GetDlgItem(id)) control->EnableWindow(enable ? TRUE : FALSE);
}

// Returns -1 so an OnWizardNext can return it directly and keep the page after the box.
int NonZeroRefused() {
  CadMessageBoxId(IDS_ATT_NONZERO_LOAD, MB_OK | MB_TASKMODAL);
  return -1;
}

// Makes the load of a value page whose values were taken; its symbol is remembered once made.
// The page's OnWizardNext answer: 0 advances, -1 keeps the page.
LRESULT CreateLoadFrom(CCondValuePage& page) {
  // A page not owned by a CLDWizPS, or a CreateLoad that returns false (no CAD interface, or a
  // symbol size refused), keeps the page; the symbol is remembered only on success.
  auto* owner = dynamic_cast<CLDWizPS*>(page.sheet());
  if (!owner || !owner->CreateLoad()) return -1;
  page.RememberSymbol();
  return 0;
}

// The wizard pointer lives exactly as long as the sheet's modal run.
class CurrentLoadWizard {
 public:
  // The destructor clears the pointer on any exit from the launcher's scope, exceptions included;
  // copies are deleted so no copy can clear it early.
  explicit CurrentLoadWizard(CLDWizPS* sheet) { currentLoadWizard = sheet; }
  ~CurrentLoadWizard() { currentLoadWizard = nullptr; }
  CurrentLoadWizard(const CurrentLoadWizard&) = delete;
  CurrentLoadWizard& operator=(const CurrentLoadWizard&) = delete;
};

// Parallel arrays of control ids and bitmaps; only the first count entries are used, and the fifth
// slot is a zero pad.
struct TypePictures {
  int ids[5];
  UINT bitmaps[5];
  int count;
};

constexpr TypePictures kBodyPictures = {
    {IDC_LW_BODY_SPIN_PICTURE, IDC_LW_BODY_GRAVITY_PICTURE, IDC_LW_BODY_ACCELERATION_PICTURE,
     IDC_LW_BODY_TEMPERATURE_PICTURE, 0},
    {IDB_CW_BODY_SPIN, IDB_CW_BODY_GRAVITY, IDB_CW_BODY_ACCELERATION, IDB_CW_BODY_TEMPERATURE, 0},
    4};

}  // namespace

// ---- type pages ----

CLD_TypePP::CLD_TypePP(Family family)
    : CCondWizPage(family == kBody   ? IDD_LW_BODY_TYPE
                   : family == kFace ? IDD_LW_FACE_TYPE
                                     : IDD_LW_HEAT_TYPE,
                   PSWIZB_BACK | PSWIZB_NEXT,
                   kTemplateHelpBase + (family == kBody   ? IDD_LW_BODY_TYPE
                                        : family == kFace ? IDD_LW_FACE_TYPE
                                                          : IDD_LW_HEAT_TYPE)),
      choice(family == kFace ? static_cast<int>(kPressure) : static_cast<int>(kSpin)),
      family_(family) {}

// Uses the running wizard rather than sheet(), so without a launcher run this is null and the
// callers fall back or keep the page.
CLDWizPS* CLD_TypePP::Sheet() const { return CLDWizPS::Current(); }

// DDX_Radio numbers the group from this first button, so choice is a zero-based index that must
// follow the dialog's radio order.
int CLD_TypePP::FirstRadio() const {
  if (family_ == kBody) return IDC_LW_BODY_SPIN;
  return family_ == kFace ? IDC_LW_FACE_PRESSURE : IDC_LW_HEAT_FLOW;
}

BOOL CLD_TypePP::OnInitDialog() {
  CLDWizPS* owner = Sheet();
  // The heat choice depends on the picked geometry, so it is set before the base initialisation
  // and only while a sheet runs; otherwise the constructor's kSpin stays.
  if (family_ == kHeat && owner) choice = HeatLoadInitialChoice(owner->GeometryKind());
  CCondWizPage::OnInitDialog();
  if (family_ == kBody) {
    // Body pictures are placed in a loop over the four filled entries of kBodyPictures.
    for (int i = 0; i < kBodyPictures.count; ++i) PlaceBitmap(kBodyPictures.ids[i], kBodyPictures.bitmaps[i]);
  } else if (family_ == kFace) {
    AttachPicture(IDC_LW_FACE_PRESSURE_PICTURE, IDB_CW_FACE_DISTRIBUTED);
    AttachPicture(IDC_LW_FACE_TOTAL_PICTURE, IDB_CW_FACE_TOTAL);
    AttachPicture(IDC_LW_FACE_DISTRIBUTED_PICTURE, IDB_CW_FACE_PRESSURE);
    AttachPicture(IDC_LW_FACE_MOMENT_PICTURE, IDB_CW_FACE_TOTAL);
    AttachPicture(IDC_LW_FACE_DISPLACEMENT_PICTURE, IDB_CW_FACE_DISPLACEMENT);
  } else {
    AttachPicture(IDC_LW_HEAT_FLOW_PICTURE, IDB_CW_HEAT_FLOW);
    AttachPicture(IDC_LW_HEAT_FLUX_PICTURE, IDB_CW_HEAT_FLUX);
    AttachPicture(IDC_LW_HEAT_CONVECTION_PICTURE, IDB_CW_HEAT_CONVECTION);
    AttachPicture(IDC_LW_HEAT_VOLUMETRIC_PICTURE, IDB_CW_HEAT_VOLUMETRIC);
  }
  return TRUE;
}

BOOL CLD_TypePP::OnSetActive() {
  CLDWizPS* owner = Sheet();
  // With no running sheet the page behaves as if a face were picked.
  const int geometry = owner ? owner->GeometryKind() : kLoadFace;
  if (family_ == kFace) {
    // Reads the radios first so a choice made on an earlier visit is the one checked against the
    // geometry.
    UpdateData(TRUE);
    static constexpr int kIds[] = {IDC_LW_FACE_PRESSURE, IDC_LW_FACE_TOTAL, IDC_LW_FACE_DISTRIBUTED, IDC_LW_FACE_MOMENT,
                                   IDC_LW_FACE_DISPLACEMENT};
    // kIds is indexed by the choice value, so the face enum must run from zero in the array's
    // order.
    for (int c = kPressure; c <= kDisplacement; ++c) EnableControl(*this, kIds[c], FaceLoadChoiceEnabled(geometry, c));
    // A choice the geometry does not offer moves on to the next one that it does.
    if (choice == kPressure && !FaceLoadChoiceEnabled(geometry, kPressure)) choice = kDistributedForce;
    // The checks run in sequence, so a fallback can itself fall back: pressure not offered goes to
    // distributed force, and if that is also not offered, to total force.
    if (choice == kDistributedForce && !FaceLoadChoiceEnabled(geometry, kDistributedForce)) choice = kTotalForce;
    if (choice == kMoment && !FaceLoadChoiceEnabled(geometry, kMoment)) choice = kTotalForce;
  } else if (family_ == kHeat) {
    static constexpr int kIds[] = {IDC_LW_HEAT_FLOW, IDC_LW_HEAT_FLUX, IDC_LW_HEAT_CONVECTION, IDC_LW_HEAT_VOLUMETRIC};
    for (int c = kHeatFlow; c <= kVolumetricHeatFlow; ++c)
      EnableControl(*this, kIds[c], HeatLoadChoiceEnabled(geometry, c));
  }
  // Base activation runs first; then UpdateData(FALSE) pushes any fallback choice back into the
  // radios.
  const BOOL shown = CCondWizPage::OnSetActive();
  UpdateData(FALSE);
  return shown;
}

void CLD_TypePP::DoDataExchange(CDataExchange* dx) {
  CCondWizPage::DoDataExchange(dx);
  DDX_Radio(dx, FirstRadio(), choice);
}

// Body codes are the default; face and heat codes also depend on geometry. ChooseCondition runs
// before the base Next, so the page that follows is the freshly built value page.
LRESULT CLD_TypePP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  CLDWizPS* owner = Sheet();
  if (!owner) return -1;
  const int geometry = owner->GeometryKind();
  int code = BodyLoadCode(choice);
  if (family_ == kFace) code = FaceLoadCode(geometry, choice);
  if (family_ == kHeat) code = HeatLoadCode(geometry, choice);
  if (code < 0) return -1;  // not offered on this geometry
  owner->ChooseCondition(code);
  return CCondWizPage::OnWizardNext();
}

// ---- value pages ----

CLD_VectorDataPP::CLD_VectorDataPP() : CCondValuePage(IDD_LW_VECTOR, kTemplateHelpBase + IDD_LW_VECTOR, remembered) {}

// Keeps the earlier Type and Frame texts when they are still listed, else selects the first entry.
// For example, a remembered face system on a type without faceAllowed falls back to index 0, and
// typeText becomes that entry's text. With no descriptor or no CAD interface the Type list stays
// empty and typeText is left unchanged.
void CLD_VectorDataPP::FillCoordSysCombos() {
  auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_LW_COORD_TYPE));
  auto* frames = static_cast<CComboBox*>(GetDlgItem(IDC_LW_FRAME));
  if (!types || !frames) return;
  types->ResetContent();
  // The descriptor decides: a type with one has the three solid systems, and the face system when
  // it is placed on faces; a type without one has none (its load is then Cartesian).
  CadInterface* cad = CadInterface::GetCurrent();
  if (const AttLbcDescript* descriptor = cad ? cad->FindLbcDescript(code_) : nullptr) {
    for (int kind = kCoordCartesian; kind <= kCoordFace; ++kind)
      if (kind != kCoordFace || descriptor->faceAllowed) types->AddString(CoordKindName(kind));
  }
  if (types->GetCount() > 0) {
    int at = typeText.IsEmpty() ? -1 : types->FindStringExact(-1, typeText);
    if (at < 0) at = 0;
    types->SetCurSel(at);
    types->GetLBText(at, typeText);
  }
  frames->ResetContent();
  const CString global = resLoadString(IDS_FRAME_GLOBAL).Text();
  frames->AddString(global);
  frames->AddString(resLoadString(IDS_FRAME_LOCAL).Text());
  int at = frameText.IsEmpty() ? -1 : frames->FindStringExact(-1, frameText);
  if (at < 0) at = 0;
  frames->SetCurSel(at);
  frames->GetLBText(at, frameText);
}

// An unmatched type text leaves coordKind Cartesian; kLabels rows are indexed by coordKind, so the
// kinds must run from zero in the rows' order.
void CLD_VectorDataPP::UpdateAxisLabels(bool withColon) {
  coordKind = kCoordCartesian;
  for (int kind = kCoordCartesian; kind <= kCoordFace; ++kind)
    if (typeText == CoordKindName(kind)) coordKind = kind;
  static constexpr UINT kLabels[4][3] = {{IDS_AXIS_X, IDS_AXIS_Y, IDS_AXIS_Z},
                                         {IDS_AXIS_CYL_R, IDS_AXIS_CYL_THETA, IDS_AXIS_CYL_Z},
                                         {IDS_AXIS_SPH_R, IDS_AXIS_SPH_THETA, IDS_AXIS_SPH_PHI},
                                         {0, 0, IDS_AXIS_NORMAL}};
  static constexpr int kLabelIds[] = {IDC_LW_VECTOR_X_LABEL, IDC_LW_VECTOR_Y_LABEL, IDC_LW_VECTOR_Z_LABEL};
  const CString colon = withColon ? CString(resLoadString(IDS_AXIS_LABEL_END).Text()) : CString();
  for (int axis = 0; axis < 3; ++axis) {
    const UINT text = kLabels[coordKind][axis];
    // Without the colon, a zero entry clears its label; with it, the label is left alone because
    // OnSetActive hides those controls.
    if (text == 0 && withColon) continue;  // the face system's in-plane labels are hidden
    SetDlgItemText(kLabelIds[axis], text ? CString(resLoadString(text).Text()) + colon : CString());
  }
}

// Combos and labels are filled before the base initialisation, and the symbol controls after it.
BOOL CLD_VectorDataPP::OnInitDialog() {
  SetDlgItemText(IDC_LW_VECTOR_UNIT, HostUnitShortName(ValueUnitType()));
  colorIndex = 0;
  FillCoordSysCombos();
  UpdateAxisLabels(false);
  CCondValuePage::OnInitDialog();
  InitSymbolControls();
  return TRUE;
}

BOOL CLD_VectorDataPP::OnSetActive() {
  const bool moment = code_ == static_cast<int>(AttCode::Moment);
  if (moment) {
    // A moment is always global and Cartesian.
    coordKind = kCoordCartesian;
    frameText = resLoadString(IDS_FRAME_GLOBAL).Text();
    typeText = CoordKindName(kCoordCartesian);
    FillCoordSysCombos();
  }
  EnableControl(*this, IDC_LW_FRAME, !moment);
  EnableControl(*this, IDC_LW_COORD_TYPE, !moment);
  UpdateAxisLabels(true);
  const bool face = coordKind == kCoordFace;
  // Only the normal component counts on a face system, so the hidden X and Y are zeroed before the
  // values are shown.
  if (face) x = y = 0;
  for (int id : {IDC_LW_VECTOR_X_LABEL, IDC_LW_VECTOR_X, IDC_LW_VECTOR_Y_LABEL, IDC_LW_VECTOR_Y})
    ShowControl(*this, id, !face);
  const BOOL shown = CCondValuePage::OnSetActive();
  UpdateData(FALSE);
  return shown;
}

void CLD_VectorDataPP::DoDataExchange(CDataExchange* dx) {
  CCondValuePage::DoDataExchange(dx);
  DDX_Text(dx, IDC_LW_VECTOR_X, x);
  // Each component is checked right after its own exchange, so a failure stops at the first bad
  // field, which MFC's Fail leaves focused.
  RequireConditionValue(dx, ValueUnitType(), x);
  DDX_Text(dx, IDC_LW_VECTOR_Y, y);
  RequireConditionValue(dx, ValueUnitType(), y);
  DDX_Text(dx, IDC_LW_VECTOR_Z, z);
  RequireConditionValue(dx, ValueUnitType(), z);
  ExchangeSymbol(dx);
}

BOOL CLD_VectorDataPP::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // Selection changes in the two combos are consumed here and never reach the base. A type change
  // relabels the axes without colons; the colons return on the next activation.
  if (HIWORD(wParam) == CBN_SELCHANGE && (id == IDC_LW_COORD_TYPE || id == IDC_LW_FRAME)) {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
    const int at = combo ? combo->GetCurSel() : -1;
    if (at >= 0) combo->GetLBText(at, id == IDC_LW_FRAME ? frameText : typeText);
    if (id == IDC_LW_COORD_TYPE) UpdateAxisLabels(false);
    return TRUE;
  }
  return CCondValuePage::OnCommand(wParam, lParam);
}

LRESULT CLD_VectorDataPP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  if (x == 0 && y == 0 && z == 0) return NonZeroRefused();
  // Any frame text other than the Global string, including an empty one, counts as local.
  local = frameText != CString(resLoadString(IDS_FRAME_GLOBAL).Text()) ? 1 : 0;
  return CreateLoadFrom(*this);
}

CLD_ScalarDataPP::CLD_ScalarDataPP() : CCondValuePage(IDD_LW_SCALAR, kTemplateHelpBase + IDD_LW_SCALAR, remembered) {}

BOOL CLD_ScalarDataPP::OnInitDialog() {
  SetDlgItemText(IDC_LW_SCALAR_UNIT, HostUnitShortName(ValueUnitType()));
  colorIndex = 0;
  // A scalar load is always placed on the face system, whatever the geometry.
  coordKind = kCoordFace;
  CCondValuePage::OnInitDialog();
  InitSymbolControls();
  return TRUE;
}

void CLD_ScalarDataPP::DoDataExchange(CDataExchange* dx) {
  CCondValuePage::DoDataExchange(dx);
  DDX_Text(dx, IDC_LW_SCALAR_VALUE, value);
  RequireConditionValue(dx, ValueUnitType(), value);
  ExchangeSymbol(dx);
}

LRESULT CLD_ScalarDataPP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  // A zero value is refused with a message and the page stays.
  if (value == 0) return NonZeroRefused();
  return CreateLoadFrom(*this);
}

CLD_TempDataPP::CLD_TempDataPP()
    : CCondValuePage(IDD_LW_TEMPERATURE, kTemplateHelpBase + IDD_LW_TEMPERATURE, remembered) {}

BOOL CLD_TempDataPP::OnInitDialog() {
  SetDlgItemText(IDC_LW_TEMP_UNIT, HostUnitShortName(CaeUtTemperature));
  reference = UIReferenceTemperatureInHostUnits();
  part = reference;  // a part at its reference temperature: no thermal load until the designer gives one
  colorIndex = 0;
  CCondValuePage::OnInitDialog();
  InitSymbolControls();
  return TRUE;
}

void CLD_TempDataPP::DoDataExchange(CDataExchange* dx) {
  CCondValuePage::DoDataExchange(dx);
  DDX_Text(dx, IDC_LW_TEMP_REFERENCE, reference);
  RequireConditionValue(dx, CaeUtTemperature, reference);
  DDX_Text(dx, IDC_LW_TEMP_PART, part);
  RequireConditionValue(dx, CaeUtTemperature, part);
  ExchangeSymbol(dx);
}

LRESULT CLD_TempDataPP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  // These checks run after the DDX bound checks; either refusal keeps the page.
  if (!UIAcceptTemperature(reference) || !UIAcceptTemperature(part)) return -1;
  return CreateLoadFrom(*this);
}

CLD_ConvDataPP::CLD_ConvDataPP()
    : CCondValuePage(IDD_LW_CONVECTION, kTemplateHelpBase + IDD_LW_CONVECTION, remembered) {}

BOOL CLD_ConvDataPP::OnInitDialog() {
  SetDlgItemText(IDC_LW_CONV_TEMP_UNIT, HostUnitShortName(CaeUtTemperature));
  SetDlgItemText(IDC_LW_CONV_FILM_UNIT, HostUnitShortName(CaeUtFilmCoefficient));
  ambient = UIReferenceTemperatureInHostUnits();
  film = UIStillAirFilmCoefficientInHostUnits();
  colorIndex = 0;
  CCondValuePage::OnInitDialog();
  InitSymbolControls();
  return TRUE;
}

void CLD_ConvDataPP::DoDataExchange(CDataExchange* dx) {
  CCondValuePage::DoDataExchange(dx);
  DDX_Text(dx, IDC_LW_CONV_AMBIENT, ambient);
  RequireConditionValue(dx, CaeUtTemperature, ambient);
  DDX_Text(dx, IDC_LW_CONV_FILM, film);
  RequireConditionValue(dx, CaeUtFilmCoefficient, film);
  ExchangeSymbol(dx);
}

LRESULT CLD_ConvDataPP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  if (!UIAcceptTemperature(ambient) || !UIAcceptFilmCoefficient(film)) return -1;
  return CreateLoadFrom(*this);
}

// ---- the sheet ----

CLDWizPS::CLDWizPS(const char* caption, CWnd* parent, UINT selectPage)
    : CCondWizSheet(false, caption, parent, selectPage) {}

// Removes every run-time slot, type pages included.
CLDWizPS::~CLDWizPS() { RemoveSlotsFrom(0); }

CLDWizPS* CLDWizPS::Current() { return currentLoadWizard; }

// Type and More pages return directly. Value pages first take the current conditionCode and its
// unit type, so conditionCode must be set before a value slot is made. An unknown slot yields
// null.
std::unique_ptr<CPropertyPage> CLDWizPS::MakeSlotPage(int slot) {
  std::unique_ptr<CCondValuePage> value;
  switch (slot) {
    case kBodyType: return std::make_unique<CLD_TypePP>(CLD_TypePP::kBody);
    case kFaceType: return std::make_unique<CLD_TypePP>(CLD_TypePP::kFace);
    case kHeatType: return std::make_unique<CLD_TypePP>(CLD_TypePP::kHeat);
    case kVector: value = std::make_unique<CLD_VectorDataPP>(); break;
    case kScalar: value = std::make_unique<CLD_ScalarDataPP>(); break;
    case kTemperature: value = std::make_unique<CLD_TempDataPP>(); break;
    case kConvection: value = std::make_unique<CLD_ConvDataPP>(); break;
    case kMore: return std::make_unique<CCondMorePP>(false);
    default: return nullptr;
  }
  value->SetCondition(conditionCode, ConditionUnitType(conditionCode));
  return value;
}

// MakeSlotPage reads conditionCode, so it is stored first. Removing from kVector drops any value
// and More pages of an earlier choice but keeps the type page. kValueSlot is indexed by
// LoadValuePageOf's result, in the order vector, scalar, temperature, convection.
void CLDWizPS::ChooseCondition(int code) {
  conditionCode = code;
  RemoveSlotsFrom(kVector);
  static constexpr int kValueSlot[] = {kVector, kScalar, kTemperature, kConvection};
  AddSlot(kValueSlot[static_cast<int>(LoadValuePageOf(code))]);
  AddSlot(kMore);
}

// All slots are rebuilt with one type page, chosen by analysis kind and then by geometry. A body
// on a host with a preselection skips the pick; otherwise a failed pick keeps the page.
LRESULT CLDWizPS::OnGeometryNext() {
  const int kind = GeometryKind();
  RemoveSlotsFrom(0);
  if (analysisKind == kCondWizHeat)
    AddSlot(kHeatType);
  else
    AddSlot(kind == kLoadBody ? kBodyType : kFaceType);
  CadInterface* cad = CadInterface::GetCurrent();
  if (kind == kLoadBody && cad && cad->GetPreselection()) return 0;  // hosts that preselect: no pick
  return PickGeometry(kind + 1) ? 0 : -1;
}

// With no CAD interface nothing is parked and the sheet keeps running; otherwise the name, pick
// kind and slot data go in the request before the sheet ends and stores its position.
void CLDWizPS::ParkForDeferredPick() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return;
  LoadPickRequest request;
  request.name = CaeString(namePage.acceptedName);
  request.pickKind = GeometryKind();
  SaveSlots(request.pageData, kRecordIndex);
  cad->RequestLoadPick(&request);
  EndForDeferredPick(savedLoadPosition, cmdIndex(CadCommand::LoadStep));
}

// Name and geometry kind are restored before the base initialisation so those pages start with
// them; slot data is restored after it, and the picked entity only when the pick was not
// cancelled.
BOOL CLDWizPS::OnInitDialog() {
  CadInterface* cad = CadInterface::GetCurrent();
  LoadPickRequest request;
  bool cancelled = false;
  const bool restored = cad && cad->GetLoadPickResult(&request, &cancelled);
  if (restored) {
    namePage.acceptedName = request.name.Text();
    namePage.comboText = namePage.acceptedName;
    geomPage.kind = request.pickKind;
  }
  CCondWizSheet::OnInitDialog();
  if (restored) {
    RestoreSlots(request.pageData, kRecordIndex);
    if (!cancelled) picked = request.pickedEntity;
  }
  PlaceAfterRestore(restored, cancelled != 0, savedLoadPosition);
  return TRUE;
}

// The one value page present decides how values are read; ChooseCondition leaves only one.
bool CLDWizPS::CreateLoad() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return false;
  cad->SelectOrCreateLoadCase(namePage.acceptedName);
  // The condition as the engine's code; the CAD interface and the condition tables take its number.
  const AttCode code = static_cast<AttCode>(conditionCode);
  const int unitType = ConditionUnitType(conditionCode);
  auto native = [unitType](double value) { return CaeUnit::HostToNative(unitType, value); };
  double values[3] = {0, 0, 0};
  double symbolVector[3] = {0, 0, 0};
  int coordKind = kCoordCartesian;
  int local = 0;
  double first = 0;   // BodyTemperature: reference temperature; FaceConvection: ambient temperature
  double second = 0;  // BodyTemperature: part temperature; FaceConvection: film coefficient
  CCondValuePage* page = nullptr;
  if (auto* vector = dynamic_cast<CLD_VectorDataPP*>(SlotPage(kVector))) {
    page = vector;
    coordKind = vector->coordKind;
    local = vector->local;
    const double host[3] = {vector->x, vector->y, vector->z};
    const AttLbcDescriptTable table;
    const AttLbcDescript* descriptor = table.Find(ToAttType(code));
    // When the descriptor holds one value, only the first component is kept. For example, host {3,
    // 4, 5} gives a symbol vector of {3, 0, 0} and native values of those.
    const bool single = descriptor && descriptor->valueKind == AttValueScalar;
    for (int i = 0; i < 3; ++i) {
      symbolVector[i] = single && i > 0 ? 0 : host[i];
      values[i] = native(symbolVector[i]);
    }
  } else if (auto* scalar = dynamic_cast<CLD_ScalarDataPP*>(SlotPage(kScalar))) {
    page = scalar;
    coordKind = scalar->coordKind;
    // Pressure goes in the third component and volumetric heat flow in first; other scalars go in
    // the first component.
    if (code == AttCode::Pressure) {
      values[2] = native(scalar->value);
      symbolVector[2] = scalar->value;
    } else if (code == AttCode::VolumetricHeatFlow) {
      first = native(scalar->value);
      symbolVector[2] = scalar->value;
    } else {
      values[0] = native(scalar->value);
      symbolVector[0] = scalar->value;
    }
  } else if (auto* temperature = dynamic_cast<CLD_TempDataPP*>(SlotPage(kTemperature))) {
    page = temperature;
    first = native(temperature->reference);
    second = native(temperature->part);
    symbolVector[2] = temperature->part;  // what a Scaled size is measured against
  } else if (auto* convection = dynamic_cast<CLD_ConvDataPP*>(SlotPage(kConvection))) {
    page = convection;
    first = CaeUnit::HostToNative(CaeUtTemperature, convection->ambient);
    second = CaeUnit::HostToNative(CaeUtFilmCoefficient, convection->film);
    symbolVector[2] = convection->film;
  }
  // Defaults to one host length in native units; NativeSymbolSize may replace it, and its refusal
  // shows a box and returns false so the page stays.
  double size = CaeUnit::HostToNative(CaeUtLength, 1.0);
  if (page && !NativeSymbolSize(page->sizeMode, page->symbolSize, symbolVector, size)) {
    CadMessageBoxId(IDS_SYMBOL_SIZE_POSITIVE, MB_OK | MB_TASKMODAL);
    return false;
  }
  // Without a picked geometry nothing is made, but the set stays current and the wizard goes on:
  // the user may add the load later, by "&Yes" on the More page or in the Explorer.
  if (picked) {
    const int colour = ColorCodeAt(page ? page->colorIndex : 0);
    const CaeString name = ConditionName(conditionCode);
    CaeList<AttTableTempValue> noTable;
    int freeFlags[kCondFreeFlags] = {};  // loads leave nothing free
    if (code == AttCode::BodyTemperature) {
      // The part temperature (second) is passed before the reference temperature (first).
      cad->CreatePrescribedTemperature(name, colour, size, second, first, 0);
    } else if (code == AttCode::FaceConvection) {
      // The convection page holds the ambient temperature first and the film coefficient second.
      cad->CreateConvection({.name = name,
                             .colour = colour,
                             .symbolScale = size,
                             .conditionType = conditionCode,
                             .constant = 1,
                             .filmCoefficient = second,
                             .ambientTemperature = first},
                            noTable, picked);
    } else if (code == AttCode::VolumetricHeatFlow) {
      cad->CreateHeatGeneration(name, colour, size, conditionCode, 1, first, noTable, picked);
    } else {
      // The coordinate system is owned here and freed when this block ends.
      const std::unique_ptr<CaeCoordSys> system(CadMakeCoordSys(CoordKindName(coordKind), local));
      cad->CreateLbc(name, colour, size, conditionCode, freeFlags, values, system.get(), picked);
    }
  }
  // Graphics and the Explorer are refreshed even when nothing was made, and the call still returns
  // true.
  cad->FlushGraphics();
  cad->RebuildExplorer();
  return true;
}

// Returns true only when DoModal ends with Finish and success was set during the run; only then is
// the Loads guide step marked with 1. The resource setter and the current-wizard guard hold for
// the whole run.
bool UIRunLoadSheet(int analysisKind) {
  ResourceSetter resources(1);
  CLDWizPS sheet(resLoadString(IDS_LOAD_WIZARD_CAPTION).Text(), nullptr, 0);
  CurrentLoadWizard current(&sheet);
  sheet.analysisKind = analysisKind;
  sheet.success = false;
  const INT_PTR result = sheet.DoModal();
  if (result != ID_WIZFINISH || !sheet.success) return false;
  UISetWizardTabState(GuideStep::Loads, 1);
  return true;
}
