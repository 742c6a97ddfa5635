/*
 * Turns load and restraint choices into condition codes and builds the shared pages and sheet of
 * the load and restraint wizards. The free table functions decide which choice is enabled for a
 * geometry, which code and value page it gets, and its symbol colour, size and names. CCondWizPage
 * gives every page its button mask, pictures, owned bitmaps and palette handling. CCondValuePage
 * edits the symbol colour and size and writes them back to a RememberedSymbol shared across pages.
 * CCondWizSheet always holds the name page at index 0 and the geometry page at index 1. It appends
 * optional slot pages after them and can end itself to let the CAD pick geometry and then be
 * restored.
 */
#include "gui/wizard/UIConditionWizard.h"

#include <cmath>
#include <string>

#include "amg/CaeExcept.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AttCodes.h"
#include "fea/AttLbcCase.h"
#include "fea/AttLbcDescript.h"
#include "gui/dialogs/common/UISelectPromptDlg.h"
#include "gui/dialogs/units/UISymbolPP.h"
#include "gui/wizard/UIPageEventAdapter.h"
#include "gui/wizard/UIWizPS.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/ddx.h"
#include "res/ResourceIds.h"

namespace {

// constexpr so that an AttCode can serve as a case label in the switches below.
constexpr int code(AttCode c) { return static_cast<int>(c); }

bool OnFace(int geometry) { return geometry == kLoadFace; }
bool OnEdgeOrVertex(int geometry) { return geometry == kLoadEdge || geometry == kLoadVertex; }

}  // namespace

// ---- the tables ----

int BodyLoadCode(int choice) {
  // Any choice that is not a body load gives -1.
  switch (choice) {
    case kSpin: return code(AttCode::Spin);
    case kGravity: return code(AttCode::Gravity);
    case kAcceleration: return code(AttCode::Acceleration);
    case kBodyTemperature: return code(AttCode::BodyTemperature);
    default: return -1;
  }
}

// A body or unknown geometry enables nothing. Pressure and moment need a face, distributed force a
// face or an edge, and total force and displacement any of the three.
bool FaceLoadChoiceEnabled(int geometry, int choice) {
  if (!OnFace(geometry) && !OnEdgeOrVertex(geometry)) return false;
  switch (choice) {
    case kPressure:
    case kMoment: return OnFace(geometry);
    case kDistributedForce: return geometry != kLoadVertex;
    case kTotalForce:
    case kDisplacement: return true;
    default: return false;
  }
}

// The enabled check runs first so that no disabled pair reads the rows, which are indexed by
// choice. For example, a face with choice index 1 reads kFace[1] and gives 23.
int FaceLoadCode(int geometry, int choice) {
  if (!FaceLoadChoiceEnabled(geometry, choice)) return -1;
  static constexpr int kFace[] = {4, 23, 2, 29, 10};
  static constexpr int kEdge[] = {-1, 24, 3, -1, 9};
  static constexpr int kVertex[] = {-1, 1, -1, -1, 8};
  const int* row = geometry == kLoadFace ? kFace : geometry == kLoadEdge ? kEdge : kVertex;
  return row[choice];
}

// Heat flow goes on an edge or vertex, flux and convection on a face, and volumetric heat flow on
// a body.
bool HeatLoadChoiceEnabled(int geometry, int choice) {
  switch (choice) {
    case kHeatFlow: return OnEdgeOrVertex(geometry);
    case kHeatFlux:
    case kConvection: return OnFace(geometry);
    case kVolumetricHeatFlow: return geometry == kLoadBody;
    default: return false;
  }
}

// After the check, the default branch can only be volumetric heat flow. A vertex falls to
// VertexHeatFlow in the first case.
int HeatLoadCode(int geometry, int choice) {
  if (!HeatLoadChoiceEnabled(geometry, choice)) return -1;
  switch (choice) {
    case kHeatFlow: return geometry == kLoadEdge ? code(AttCode::EdgeHeatFlow) : code(AttCode::VertexHeatFlow);
    case kHeatFlux: return code(AttCode::FaceHeatFlux);
    case kConvection: return code(AttCode::FaceConvection);
    default: return code(AttCode::VolumetricHeatFlow);
  }
}

// An unknown geometry gets heat flow, the same as an edge or vertex.
int HeatLoadInitialChoice(int geometry) {
  if (OnFace(geometry)) return kHeatFlux;
  return geometry == kLoadBody ? kVolumetricHeatFlow : kHeatFlow;
}

// Forces, moments, displacements and any other unlisted code take the vector page.
LoadValuePage LoadValuePageOf(int conditionCode) {
  switch (conditionCode) {
    case code(AttCode::BodyTemperature): return LoadValuePage::Temperature;
    case code(AttCode::FaceConvection): return LoadValuePage::Convection;
    case code(AttCode::Pressure):
    case code(AttCode::VertexHeatFlow):
    case code(AttCode::FaceHeatFlux):
    case code(AttCode::EdgeHeatFlow):
    case code(AttCode::VolumetricHeatFlow): return LoadValuePage::Scalar;
    default: return LoadValuePage::Vector;
  }
}

// In a heat analysis the geometry indexes the temperature table directly, and geometry outside 0
// to 2 gives -1. In other analyses subType matters only on a face, where pinned picks its own
// code.
int RestraintCode(int analysisKind, int geometry, int subType) {
  if (analysisKind == kCondWizHeat) {
    static constexpr int kTemperature[] = {21, 22, 20};
    return geometry >= 0 && geometry <= 2 ? kTemperature[geometry] : -1;
  }
  switch (geometry) {
    case kRestraintFace: return subType == kPinned ? code(AttCode::PinnedRestraint) : code(AttCode::FaceRestraint);
    case kRestraintEdge: return code(AttCode::EdgeRestraint);
    case kRestraintVertex: return code(AttCode::VertexRestraint);
    default: return -1;
  }
}

// Pinned and bolted need a cylindrical face, sliding needs any face, and welded and fixed are
// allowed on any geometry.
bool RestraintChoiceEnabled(int geometry, int subType, bool cylindricalFace) {
  switch (subType) {
    case kPinned:
    case kBolted: return geometry == kRestraintFace && cylindricalFace;
    case kSliding: return geometry == kRestraintFace;
    case kWelded:
    case kFixedRestraint: return true;
    default: return false;
  }
}

// Pinned and sliding work in the face frame with the triple {1, 1, 0}. Every other subtype is
// Cartesian with zeros.
RestraintFrame RestraintFrameOf(int subType) {
  if (subType == kPinned || subType == kSliding) return {{1, 1, 0}, kCoordFace};
  return {{0, 0, 0}, kCoordCartesian};
}

// A descriptor table is built on each call. An unknown code answers CaeUtNone.
int ConditionUnitType(int conditionCode) {
  const AttLbcDescriptTable table;
  const AttLbcDescript* descriptor = table.Find(static_cast<AttType>(conditionCode));
  return descriptor ? descriptor->Dimension() : CaeUtNone;
}

// Without a CAD, -1 is looked up. A dimension missing from the colour list falls back to entry 0.
int DefaultColorIndex(int conditionCode) {
  CadInterface* cad = CadInterface::GetCurrent();
  const int index = CSymbolColorList().IndexOfCode(cad ? cad->GetLbcDimension(conditionCode) : -1);
  return index >= 0 ? index : 0;
}

int ColorCodeAt(int index) { return CSymbolColorList().CodeAtIndex(index); }

// The negated test also rejects NaN. In mode 1 the size is the value's magnitude over hostSize, so
// a value of (3, 4, 0) with hostSize 2 gives 2.5. Any other mode keeps hostSize. The result is
// converted from host to native length.
bool NativeSymbolSize(int mode, double hostSize, const double hostValue[3], double& nativeSize) {
  if (!(hostSize > 0) || !std::isfinite(hostSize)) return false;
  double size = hostSize;
  if (mode == 1)
    size =
        std::sqrt(hostValue[0] * hostValue[0] + hostValue[1] * hostValue[1] + hostValue[2] * hostValue[2]) / hostSize;
  nativeSize = CaeUnit::HostToNative(CaeUtLength, size);
  return true;
}

// Spaces become underscores, so "a b" becomes "a_b".
CaeString ConditionName(int conditionCode) {
  CaeString text;
  CadLbcTypeName(text, conditionCode);
  std::string name = text.Text();
  for (char& c : name)
    if (c == ' ') c = '_';
  return CaeString(name.c_str());
}

// The result is empty when there is no current unit string table.
CString HostUnitShortName(int unitType) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  if (!table) return CString();
  return CString(table->HostShortText(unitType).Text());
}

// Kinds 0 to 3 map to resource strings, and anything else gives an empty string.
CString CoordKindName(int kind) {
  static constexpr UINT kNames[] = {IDS_COORDSYS_CARTESIAN, IDS_COORDSYS_CYLINDRICAL, IDS_COORDSYS_SPHERICAL,
                                    IDS_COORDSYS_FACE};
  return kind >= 0 && kind <= 3 ? CString(resLoadString(kNames[kind]).Text()) : CString();
}

// ---- pages ----

BEGIN_MESSAGE_MAP(CCondWizPage, CWizBasePP)
ON_WM_PAINT()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

CCondWizPage::CCondWizPage(UINT templateId, DWORD buttons, DWORD helpContext)
    : CWizBasePP(templateId, helpContext), buttons_(buttons) {
  // This flag gives every page of these wizards a Help button.
  m_psp.dwFlags |= PSP_HASHELP;
}

// The static controls hold these bitmaps without owning them, so they are freed here.
CCondWizPage::~CCondWizPage() {
  for (HBITMAP bitmap : bitmaps_) DeleteObject(bitmap);
}

// The sheet's buttons are reset on each activation, because the pages differ (the more page shows
// Finish).
BOOL CCondWizPage::OnSetActive() {
  if (CPropertySheet* owner = sheet()) owner->SetWizardButtons(buttons_);
  return CWizBasePP::OnSetActive();
}

// The page owns each picture, and OnPaint draws it.
void CCondWizPage::AttachPicture(int placeholderId, UINT bitmapId) {
  pictures_.push_back(std::make_unique<CPagePicture>());
  pictures_.back()->Attach(ResourceSetter::ResourceModule(), this, placeholderId, bitmapId);
}

// When the control or the bitmap is missing, a loaded bitmap is deleted at once. Otherwise it is
// kept in bitmaps_ until the destructor runs.
void CCondWizPage::PlaceBitmap(int staticId, UINT bitmapId) {
  auto* picture = static_cast<CStatic*>(GetDlgItem(staticId));
  HBITMAP bitmap = LoadBitmap(ResourceSetter::ResourceModule(), bitmapId);
  if (!picture || !bitmap) {
    if (bitmap) DeleteObject(bitmap);
    return;
  }
  bitmaps_.push_back(bitmap);
  picture->SetBitmap(bitmap);
}

// CPaintDC validates the paint region, and then each attached picture draws itself.
void CCondWizPage::OnPaint() {
  CPaintDC paint(this);
  for (const auto& picture : pictures_) picture->Paint();
}

BOOL CCondWizPage::OnQueryNewPalette() { return CPageEventAdapter::OnQueryNewPalette(this); }

// A change this page caused is ignored, so that realising its palette does not start another
// change.
void CCondWizPage::OnPaletteChanged(CWnd* changedBy) {
  if (changedBy != this) CPageEventAdapter::OnPaletteChanged(this);
}

// Fail makes the current UpdateData(TRUE) return FALSE, which keeps the page where it is.
void CCondWizPage::Refuse(CDataExchange* dx, UINT stringId) {
  CadMessageBoxId(stringId, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  dx->Fail();
}

// Before anything is stored, size is treated as input to UIModelSymbolSize instead of as a final
// size.
double RememberedSymbol::FixedSize() const { return stored ? size : UIModelSymbolSize(size); }

// Fixed mode shows FixedSize, while scaled mode shows the remembered raw size.
CCondValuePage::CCondValuePage(UINT templateId, DWORD helpContext, RememberedSymbol& remembered)
    : CCondWizPage(templateId, PSWIZB_BACK | PSWIZB_NEXT, helpContext), remembered_(remembered) {
  sizeMode = remembered.mode;
  symbolSize = sizeMode == 0 ? remembered.FixedSize() : remembered.size;
}

// This must be called before InitSymbolControls: code_ picks the default colour and valueUnitType_
// the scaled unit label.
void CCondValuePage::SetCondition(int conditionCode, int valueUnitType) {
  code_ = conditionCode;
  valueUnitType_ = valueUnitType;
}

// Writes to the shared record so that later value pages start from this size and mode.
void CCondValuePage::RememberSymbol() const {
  remembered_.size = symbolSize;
  remembered_.mode = sizeMode;
  remembered_.stored = true;
}

// The colour selection always restarts at the code's default, not at any earlier pick.
void CCondValuePage::InitSymbolControls() {
  auto* colours = static_cast<CComboBox*>(GetDlgItem(IDC_CW_COLOR));
  const CSymbolColorList list;
  if (colours) {
    colours->ResetContent();
    for (int i = 0; i < list.GetCount(); ++i) colours->AddString(list.GetText(i).c_str());
    colorIndex = DefaultColorIndex(code_);
    colours->SetCurSel(colorIndex);
  }
  if (CWnd* scaled = GetDlgItem(IDC_CW_SCALED)) scaled->EnableWindow(TRUE);
  UpdateSizeUnits();
}

// In fixed mode the label is the length unit. In scaled mode it is the value unit, then "/", then
// the length unit.
void CCondValuePage::UpdateSizeUnits() {
  CString text = HostUnitShortName(CaeUtLength);
  if (sizeMode == 1) text = HostUnitShortName(valueUnitType_) + "/" + text;
  SetDlgItemText(IDC_CW_SIZE_UNIT, text);
}

// Zero, negative and non-finite sizes are refused only when saving.
void CCondValuePage::ExchangeSymbol(CDataExchange* dx) {
  DDX_CBIndex(dx, IDC_CW_COLOR, colorIndex);
  DDX_Radio(dx, IDC_CW_FIXED, sizeMode);
  DDX_Text(dx, IDC_CW_SIZE, symbolSize);
  if (dx->m_bSaveAndValidate && !(symbolSize > 0 && std::isfinite(symbolSize))) Refuse(dx, IDS_SYMBOL_SIZE_POSITIVE);
}

// The radios update the mode and unit label immediately without a data exchange, and the message
// still reaches the base class.
BOOL CCondValuePage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && (id == IDC_CW_FIXED || id == IDC_CW_SCALED)) {
    sizeMode = id == IDC_CW_SCALED ? 1 : 0;
    UpdateSizeUnits();
  }
  return CCondWizPage::OnCommand(wParam, lParam);
}

// ---- sheets ----

CCondWizSheet::CCondWizSheet(bool restraint, const char* caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage), namePage(restraint), geomPage(restraint) {
  // The name page is index 0 and the geometry page index 1, which PlaceAfterRestore and the Yes
  // button of the more page rely on.
  SetWizardMode();
  AddPage(&namePage);
  AddPage(&geomPage);
}

// Slot pages leave the sheet before their owners free them, so the sheet never keeps a freed page.
CCondWizSheet::~CCondWizSheet() { RemoveSlotsFrom(0); }

// A slot that already has a page is left alone. If MakeSlotPage gives null, nothing is added.
void CCondWizSheet::AddSlot(int slot) {
  auto& owned = slots_[static_cast<size_t>(slot)];
  if (owned) return;
  owned = MakeSlotPage(slot);
  if (owned) AddPage(owned.get());
}

// A page is removed from the sheet only if it is still there, then it is freed. Slots before first
// keep their pages.
void CCondWizSheet::RemoveSlotsFrom(int first) {
  for (int slot = first; slot < kSlots; ++slot) {
    auto& owned = slots_[static_cast<size_t>(slot)];
    if (!owned) continue;
    if (GetPageIndex(owned.get()) >= 0) RemovePage(owned.get());
    owned.reset();
  }
}

// The CAD parent is activated and enabled and the sheet is hidden while the pick runs. A CaeExcept
// is printed on a new line and leaves picked null. The sheet is shown again on both paths.
bool CCondWizSheet::PickGeometry(int pickKind) {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return false;
  try {
    if (CWnd* parent = CWnd::FromHandle(cad->GetParentWindow())) {
      parent->SetActiveWindow();
      parent->EnableWindow(TRUE);
    }
    ShowWindow(SW_HIDE);
    picked = cad->PickEntity(pickKind);
  } catch (const CaeExcept& error) {
    picked = nullptr;
    cad->PrintMessage((std::string("\n") + error.what()).c_str());
  }
  ShowWindow(SW_SHOW);
  return picked != nullptr;
}

// A slot with a negative record index is not saved. For example, recordIndex[0] == 2 sets flags[2]
// to 1 only when slot 0 has a page.
void CCondWizSheet::SaveSlots(int* flags, const std::array<int, kSlots>& recordIndex) const {
  for (int slot = 0; slot < kSlots; ++slot)
    if (recordIndex[static_cast<size_t>(slot)] >= 0)
      flags[recordIndex[static_cast<size_t>(slot)]] = HasSlot(slot) ? 1 : 0;
}

// Only adds pages for set flags and never removes existing slots.
void CCondWizSheet::RestoreSlots(const int* flags, const std::array<int, kSlots>& recordIndex) {
  for (int slot = 0; slot < kSlots; ++slot) {
    const int at = recordIndex[static_cast<size_t>(slot)];
    if (at >= 0 && flags[at]) AddSlot(slot);
  }
}

// Saves the top-left corner, ends the modal run with -2 and records the entry to resume. If the
// prompt does not show, the unique_ptr deletes it and no pick is marked pending. Otherwise the
// pending pick keeps GuideHiddenDuringStep from showing the guide again.
void CCondWizSheet::EndForDeferredPick(POINT& savedPosition, int resumeEntry) {
  RECT rect{};
  GetWindowRect(&rect);
  savedPosition = {rect.left, rect.top};
  EndDialog(-2);
  cmdSaveIndex(resumeEntry);
  CadInterface* cad = CadInterface::GetCurrent();
  CWnd* main = cad ? CWnd::FromHandle(cad->GetMainWindow()) : nullptr;
  auto prompt = std::make_unique<CSelectPromptDlg>(main);
  if (!prompt->Show()) return;
  prompt.release();  // it deletes itself with its window
  cmdSetPickPending();
}

// A restored sheet returns to the geometry page (index 1) if the pick was cancelled, or to index 2
// otherwise, at its saved position with size and z-order unchanged. A fresh sheet activates the
// CAD main window and centres itself. The guide is hidden in both cases.
void CCondWizSheet::PlaceAfterRestore(bool restored, bool cancelled, const POINT& savedPosition) {
  CAnlWizPS* guide = UIGetGuideSheet();
  if (restored) {
    SetActivePage(cancelled ? 1 : 2);
    SetWindowPos(nullptr, savedPosition.x, savedPosition.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  } else {
    CadInterface* cad = CadInterface::GetCurrent();
    if (HWND main = cad ? cad->GetMainWindow() : nullptr) ::SetActiveWindow(main);
    // Without a guide the sheet centres on the CAD window.
    CenterWindow(guide && guide->m_hWnd ? guide : nullptr);
  }
  if (guide && guide->m_hWnd) guide->ShowWindow(SW_HIDE);
}

// ---- the pages both wizards share ----

namespace {

// These walk the control's load or restraint cases through its own First/Next cursor.
AttLbcCase* FirstSet(AnlControl& control, bool restraint) {
  return restraint ? control.FirstRestraintCase() : control.FirstLoadCase();
}
AttLbcCase* NextSet(AnlControl& control, bool restraint) {
  return restraint ? control.NextRestraintCase() : control.NextLoadCase();
}

// The control is disabled as well as hidden, so it cannot be reached with the keyboard.
void HideControl(CWnd& page, int id) {
  if (CWnd* control = page.GetDlgItem(id)) {
    control->EnableWindow(FALSE);
    control->ShowWindow(SW_HIDE);
  }
}

}  // namespace

// The help context is kTemplateHelpBase plus the page's template id.
CCondNamePP::CCondNamePP(bool restraint)
    : CCondWizPage(restraint ? IDD_RW_NAME : IDD_LW_NAME, PSWIZB_BACK | PSWIZB_NEXT,
                   kTemplateHelpBase + (restraint ? IDD_RW_NAME : IDD_LW_NAME)),
      restraint_(restraint) {}

CCondWizSheet* CCondNamePP::Sheet() const { return dynamic_cast<CCondWizSheet*>(sheet()); }
int CCondNamePP::ComboId() const { return restraint_ ? IDC_RW_NAME : IDC_LW_NAME; }

BOOL CCondNamePP::OnInitDialog() {
  CCondWizPage::OnInitDialog();
  if (CPropertySheet* owner = sheet()) owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  AttachPicture(restraint_ ? IDC_RW_NAME_PICTURE : IDC_LW_NAME_PICTURE, restraint_ ? IDB_RW_NAME : IDB_LW_NAME);
  return TRUE;
}

// The combo is refilled on every activation. With no sets the proposal is a unique new name;
// otherwise it is the current set's name, or the first set's if that is empty.
BOOL CCondNamePP::OnSetActive() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(ComboId()));
  if (combo) {
    combo->ResetContent();
    if (AnlControl* control = CadCurrentAnlControl())
      for (AttLbcCase* set = FirstSet(*control, restraint_); set; set = NextSet(*control, restraint_))
        combo->AddString(set->GetName().Text());
  }
  CString proposal = restraint_ ? CadUniqueRestraintCaseName() : CadUniqueLoadCaseName();
  if (combo && combo->GetCount() > 0) {
    proposal = restraint_ ? CadCurrentRestraintCaseName() : CadCurrentLoadCaseName();
    if (proposal.IsEmpty()) proposal = restraint_ ? CadFirstRestraintCaseName() : CadFirstLoadCaseName();
  }
  comboText = proposal;
  SetDlgItemText(ComboId(), comboText);
  return CCondWizPage::OnSetActive();
}

// CadAcceptTypedName reports an empty or overlong name with the matching string, and Fail then
// keeps the page.
void CCondNamePP::DoDataExchange(CDataExchange* dx) {
  CCondWizPage::DoDataExchange(dx);
  DDX_CBString(dx, ComboId(), comboText);
  if (dx->m_bSaveAndValidate &&
      !CadAcceptTypedName(this, ComboId(), comboText,
                          restraint_ ? IDS_RESTRAINT_SET_NAME_REQUIRED : IDS_LOAD_SET_NAME_REQUIRED,
                          restraint_ ? IDS_RESTRAINT_SET_NAME_TOO_LONG : IDS_LOAD_SET_NAME_TOO_LONG))
    dx->Fail();
}

// Selects or creates the named set and refreshes the graphics and explorer. A new set, an empty
// one or a missing sheet goes on to the geometry page. An existing set that already holds
// conditions gets the more slot, and the returned template id jumps straight to it.
LRESULT CCondNamePP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  acceptedName = comboText;
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return -1;
  const int existed =
      restraint_ ? cad->SelectOrCreateRestraintCase(acceptedName) : cad->SelectOrCreateLoadCase(acceptedName);
  cad->FlushGraphics();
  cad->RebuildExplorer();
  const int holds = restraint_ ? CadRestraintCaseHasRestraints() : CadLoadCaseHasLoads();
  CCondWizSheet* owner = Sheet();
  if (!existed || !holds || !owner) return CCondWizPage::OnWizardNext();
  owner->AddSlot(owner->MoreSlot());
  return static_cast<LRESULT>(restraint_ ? IDD_RW_MORE : IDD_LW_MORE);
}

// Back on the first page ends the whole sheet with -1 instead of moving.
LRESULT CCondNamePP::OnWizardBack() {
  if (CPropertySheet* owner = sheet()) owner->EndDialog(-1);
  return -1;
}

// The geometry starts on the face choice.
CCondGeomPP::CCondGeomPP(bool restraint)
    : CCondWizPage(restraint ? IDD_RW_GEOMETRY : IDD_LW_GEOMETRY, PSWIZB_BACK | PSWIZB_NEXT,
                   kTemplateHelpBase + (restraint ? IDD_RW_GEOMETRY : IDD_LW_GEOMETRY)),
      kind(restraint ? static_cast<int>(kRestraintFace) : static_cast<int>(kLoadFace)),
      restraint_(restraint) {}

CCondWizSheet* CCondGeomPP::Sheet() const { return dynamic_cast<CCondWizSheet*>(sheet()); }

BOOL CCondGeomPP::OnInitDialog() {
  CCondWizPage::OnInitDialog();
  if (restraint_) {
    PlaceBitmap(IDC_RW_PICTURE_1, IDB_CW_GEOM_FACE);
    PlaceBitmap(IDC_RW_PICTURE_2, IDB_CW_GEOM_EDGE);
    PlaceBitmap(IDC_RW_PICTURE_3, IDB_CW_GEOM_VERTEX);
    return TRUE;
  }
  // Points on a face or an edge are not offered.
  for (int id :
       {IDC_LW_GEOM_FACE_POINT, IDC_LW_GEOM_EDGE_POINT, IDC_LW_GEOM_FACE_POINT_PICTURE, IDC_LW_GEOM_EDGE_POINT_PICTURE})
    HideControl(*this, id);
  PlaceBitmap(IDC_LW_GEOM_BODY_PICTURE, IDB_CW_GEOM_BODY);
  PlaceBitmap(IDC_LW_GEOM_FACE_PICTURE, IDB_CW_GEOM_FACE);
  PlaceBitmap(IDC_LW_GEOM_EDGE_PICTURE, IDB_CW_GEOM_EDGE);
  PlaceBitmap(IDC_LW_GEOM_VERTEX_PICTURE, IDB_CW_GEOM_VERTEX);
  PlaceBitmap(IDC_LW_GEOM_FACE_POINT_PICTURE, IDB_CW_GEOM_FACE_POINT);
  PlaceBitmap(IDC_LW_GEOM_EDGE_POINT_PICTURE, IDB_CW_GEOM_EDGE_POINT);
  return TRUE;
}

// kind is the zero-based index within the radio group that starts at the first button named here.
void CCondGeomPP::DoDataExchange(CDataExchange* dx) {
  CCondWizPage::DoDataExchange(dx);
  DDX_Radio(dx, restraint_ ? IDC_RW_GEOM_FACE : IDC_LW_GEOM_BODY, kind);
}

// The sheet's OnGeometryNext chooses the next page once the choice is saved.
LRESULT CCondGeomPP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  CCondWizSheet* owner = Sheet();
  return owner ? owner->OnGeometryNext() : -1;
}

// Validating first stores the chosen geometry before the sheet is parked. TRUE stops the click
// from reaching the base class.
BOOL CCondGeomPP::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CW_CHANGE_VIEW) {
    if (!UpdateData(TRUE)) return TRUE;
    if (CCondWizSheet* owner = Sheet()) owner->ParkForDeferredPick();
    return TRUE;
  }
  return CCondWizPage::OnCommand(wParam, lParam);
}

CCondMorePP::CCondMorePP(bool restraint)
    : CCondWizPage(restraint ? IDD_RW_MORE : IDD_LW_MORE, PSWIZB_BACK | PSWIZB_FINISH,
                   kTemplateHelpBase + (restraint ? IDD_RW_MORE : IDD_LW_MORE)),
      restraint_(restraint) {}

BOOL CCondMorePP::OnInitDialog() {
  CCondWizPage::OnInitDialog();
  AttachPicture(restraint_ ? IDC_RW_MORE_PICTURE : IDC_LW_MORE_PICTURE, restraint_ ? IDB_RW_MORE : IDB_LW_MORE);
  return TRUE;
}

// Marks the guide step and the sheet's success before the base finishes the wizard.
BOOL CCondMorePP::OnWizardFinish() {
  UISetWizardTabState(restraint_ ? GuideStep::Restraints : GuideStep::Loads, 1);
  if (auto* owner = dynamic_cast<CCondWizSheet*>(sheet())) owner->success = true;
  return CCondWizPage::OnWizardFinish();
}

// Yes returns to the geometry page (index 1) to add another condition to the same set.
BOOL CCondMorePP::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int yes = restraint_ ? IDC_RW_MORE_YES : IDC_LW_MORE_YES;
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == yes) {
    if (CPropertySheet* owner = sheet()) owner->SetActivePage(1);
    return TRUE;
  }
  return CCondWizPage::OnCommand(wParam, lParam);
}
