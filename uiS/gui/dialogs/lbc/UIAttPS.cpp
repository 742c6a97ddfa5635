/*
 * Builds and runs the attribute property sheet: one value page chosen by the sheet kind, plus the
 * Symbol page, together with the Geometry page that the sheet steers. ResolveAttType turns a sheet
 * kind, a category and a geometry kind into a condition type through kResolutions. kAllowed and
 * IsKindAllowed give the geometry each category may take, and SetPickFilter passes that to the
 * Geometry page. ValueCategory maps a type back, so a modified attribute's type decides its
 * category. On OK or Add, OnCommand requires geometry, pulls the data of every created page and
 * runs the value checks for the sheet kind before passing on a plain OK.
 */
#include "gui/dialogs/lbc/UIAttPS.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "amg/CaeMsgCall.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcDescript.h"
#include "fea/FerResult.h"
#include "gui/utils/UIThermalValues.h"
#include "res/ResourceIds.h"

namespace {

using Kind = COptSelGeomPP::Kind;

// A condition code as the engine's plain type number.
#define A(code) ToAttType(AttCode::code)

// The highest category on any sheet; the range checks use it for every sheet kind.
constexpr int kLastCategory = CAttPS::kTemperature;
// Every geometry button is shown; SetPickFilter only enables a subset of them.
constexpr int kShownGeometryButtons =
    (1 << Kind::kSolid) | (1 << Kind::kFace) | (1 << Kind::kEdge) | (1 << Kind::kVertex);

// One row of the category-to-type table: the type on a solid, face, edge and vertex, and the
// geometry kind the entry forces (0 when it forces none).
struct Resolution {
  // Indexed by geometry kind minus kSolid; 0 marks a kind the category cannot take.
  std::array<int, 4> byKind;
  // A nonzero value makes ResolveAttType return byKind[0] and overwrite the caller's kind.
  int forces;
};

// A category the sheet does not offer: type 0 and no forced kind.
constexpr Resolution None{{0, 0, 0, 0}, 0};
constexpr Resolution OnFace(int type) { return {{type, type, type, type}, Kind::kFace}; }
constexpr Resolution OnSolid(int type) { return {{type, type, type, type}, Kind::kSolid}; }

// Categories 0-5 by sheet kind; 6-8 are the same body loads on every sheet.
constexpr std::array<std::array<Resolution, 6>, 3> kResolutions = {{
    {{{{0, A(FaceDistributedForce), A(EdgeDistributedForce), A(VertexForce)}, 0},
      {{0, A(FaceTotalForce), A(EdgeTotalForce), A(VertexForce)}, 0},
      {{0, A(FaceEnforcedDisplacement), A(EdgeEnforcedDisplacement), A(VertexEnforcedDisplacement)}, 0},
      OnFace(A(Pressure)),
      OnFace(A(Moment)),
      OnSolid(A(Acceleration))}},
    {{{{0, A(FaceRestraint), A(EdgeRestraint), A(VertexRestraint)}, 0},
      OnFace(A(PinnedRestraint)),
      None,
      None,
      None,
      None}},
    {{OnFace(A(FaceConvection)),
      OnSolid(A(VolumetricHeatFlow)),
      {{0, A(FaceFixedTemperature), A(EdgeFixedTemperature), A(VertexFixedTemperature)}, 0},
      OnFace(A(FaceHeatFlux)),
      {{0, 0, A(EdgeHeatFlow), A(VertexHeatFlow)}, 0},
      None}},
}};

// Gravity, spin and body temperature, indexed by category minus kGravity and the same on every
// sheet.
constexpr std::array<int, 3> kBodyLoads = {A(Gravity), A(Spin), A(BodyTemperature)};

// Allowed geometry per category and sheet kind, as button bits (1 << kind).
constexpr int S = 1 << Kind::kSolid, F = 1 << Kind::kFace, E = 1 << Kind::kEdge, V = 1 << Kind::kVertex;
// Rows are categories 0-4 and columns are sheet kinds, the reverse of kResolutions. IsKindAllowed
// gives categories from kAcceleration on only solids, so they need no row. Example: category 4 on
// the heat sheet allows edges and vertices, matching its edge and vertex heat flow.
constexpr std::array<std::array<int, 3>, 5> kAllowed = {{
    {F | E, F | E | V, F},
    {F | E | V, F, S},
    {F | E | V, F | E | V, F | E | V},
    {F, F, F},
    {F, F, E | V},
}};

// Empty when no unit table is current.
CString ShortUnitName(int unitType) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  if (!table) return CString();
  return CString(table->HostShortText(unitType).Text());
}

CString LoadText(UINT id) { return CString(resLoadString(id).Text()); }

}  // namespace

// Null when there is no analysis control, no current result set or no temperature result in it.
FerResult* UIAttTemperatureResult() {
  AnlControl* control = CadCurrentAnlControl();
  FerResultSet* results = control ? control->CurrentResultSet() : nullptr;
  return results ? results->FindResult(FerQtyTemperature) : nullptr;
}

// Null for any name whose type is not a temperature, or when the current set has no result of that
// type.
FerResult* UIAttNamedTemperatureResult(const CString& name) {
  AnlControl* control = CadCurrentAnlControl();
  FerResultSet* results = control ? control->CurrentResultSet() : nullptr;
  if (!results) return nullptr;
  const int type = FerResult::NameToType(CaeString(name));
  FerResult* result = results->FindResult(type);
  if (!result || type != FerQtyTemperature) return nullptr;
  // A set of a reopened drawing has its values in the data file until first asked.
  if (result->NumNodalSubsets() == 0 && !results->Mesh() && results->LoadData()) result = results->FindResult(type);
  return result;
}

CAttPS::CAttPS(int sheetKind, UINT captionId, CWnd* parent, UINT selectPage)
    : CGenericPS(captionId, parent, selectPage) {
  m_nPositionKey = IDD_ATT_GEOMETRY;  // every attribute sheet opens where the last one was left
  // At most one value page is added, before the Symbol page, because SheetKind tells the sheet
  // kind from page 0.
  if (sheetKind == kLoadSheet) AddPage(&m_loadPage);
  if (sheetKind == kRestraintSheet) AddPage(&m_restPage);
  if (sheetKind == kHeatSheet) AddPage(&m_heatPage);
  AddPage(&m_symbolPage);
  m_bSquareTabs = TRUE;
}

CAttPS::~CAttPS() {
  if (!m_bModify) delete m_pAttribute;  // the scratch attribute of a new condition
}

// Category numbers are per sheet and mirror the rows of kResolutions: 0 is a distributed force on
// a load sheet, a custom restraint on a restraint sheet and a convection on a heat sheet. Unknown
// types give -1.
int CAttPS::ValueCategory(int type) {
  switch (type) {
    case A(FaceDistributedForce):
    case A(EdgeDistributedForce):
    case A(VertexRestraint):
    case A(EdgeRestraint):
    case A(FaceRestraint):
    case A(FaceConvection): return 0;
    case A(VertexForce):
    case A(VolumetricHeatFlow):
    case A(FaceTotalForce):
    case A(EdgeTotalForce):
    case A(PinnedRestraint): return 1;
    case A(VertexEnforcedDisplacement):
    case A(EdgeEnforcedDisplacement):
    case A(FaceEnforcedDisplacement):
    case A(VertexFixedTemperature):
    case A(FaceFixedTemperature):
    case A(EdgeFixedTemperature): return 2;
    case A(Pressure):
    case A(FaceHeatFlux): return 3;
    case A(VertexHeatFlow):
    case A(EdgeHeatFlow):
    case A(Moment): return 4;
    case A(Acceleration): return kAcceleration;
    case A(Gravity): return kGravity;
    case A(Spin): return kSpin;
    case A(BodyTemperature): return kTemperature;
    default: return -1;
  }
}

// geometryKind is both read and written: a body category or a forced row overwrites it.
// Out-of-range input gives 0. Example: on the load sheet, category 0 with an edge gives
// EdgeDistributedForce, while with a solid it gives 0, because byKind[0] is 0.
int CAttPS::ResolveAttType(int sheetKind, int category, int& geometryKind) {
  if (category < 0 || category > kLastCategory || sheetKind < kLoadSheet || sheetKind > kHeatSheet) return 0;
  if (category > kAcceleration) {
    geometryKind = Kind::kSolid;
    return kBodyLoads[static_cast<size_t>(category - kGravity)];
  }
  const Resolution& row = kResolutions[static_cast<size_t>(sheetKind)][static_cast<size_t>(category)];
  if (row.forces) {
    geometryKind = row.forces;
    return row.byKind[0];
  }
  if (geometryKind < Kind::kSolid || geometryKind > Kind::kVertex) return 0;
  return row.byKind[static_cast<size_t>(geometryKind - Kind::kSolid)];
}

// Unknown types, 0 among them, give an empty name.
CString CAttPS::DefaultName(int type) {
  UINT id = 0;
  switch (type) {
    case A(VertexForce):
    case A(FaceTotalForce):
    case A(EdgeTotalForce): id = IDS_ATT_TOTAL_FORCE; break;
    case A(FaceDistributedForce):
    case A(EdgeDistributedForce): id = IDS_ATT_DISTRIBUTED_FORCE; break;
    case A(Pressure): id = IDS_LBC_PRESSURE; break;
    case A(VertexRestraint):
    case A(EdgeRestraint):
    case A(FaceRestraint): id = IDS_ATT_CUSTOM_RESTRAINT; break;
    case A(VertexEnforcedDisplacement):
    case A(EdgeEnforcedDisplacement):
    case A(FaceEnforcedDisplacement): id = IDS_ATT_ENFORCED_DISPLACEMENT; break;
    case A(Spin): id = IDS_LBC_SPIN; break;
    case A(Gravity): id = IDS_LBC_GRAVITY; break;
    case A(Acceleration): id = IDS_LBC_ACCELERATION; break;
    case A(BodyTemperature): id = IDS_LBC_TEMPERATURE; break;
    case A(VertexHeatFlow):
    case A(EdgeHeatFlow): id = IDS_ATT_HEAT_FLOW; break;
    case A(FaceHeatFlux): id = IDS_ATT_HEAT_FLUX; break;
    case A(FaceConvection): id = IDS_ATT_CONVECTION; break;
    case A(VolumetricHeatFlow): id = IDS_LBC_VOLUMETRIC_HEAT_FLOW; break;
    case A(VertexFixedTemperature):
    case A(FaceFixedTemperature):
    case A(EdgeFixedTemperature): id = IDS_ATT_FIXED_TEMPERATURE; break;
    case A(PinnedRestraint): id = IDS_LBC_PINNED_RESTRAINT; break;
    case A(Moment): id = IDS_LBC_MOMENT; break;
    default: return CString();
  }
  return LoadText(id);
}

// Categories from kAcceleration on allow only solids, on any sheet.
BOOL CAttPS::IsKindAllowed(int sheetKind, int category, int geometryKind) {
  if (category < 0 || category > kLastCategory || sheetKind < kLoadSheet || sheetKind > kHeatSheet) return FALSE;
  if (geometryKind < Kind::kSolid || geometryKind > Kind::kVertex) return FALSE;
  const int allowed =
      category >= kAcceleration ? S : kAllowed[static_cast<size_t>(category)][static_cast<size_t>(sheetKind)];
  return (allowed & (1 << geometryKind)) != 0;
}

CString CAttPS::UnitText(int type) {
  // Convection shows the film-coefficient unit rather than looking up a descriptor.
  if (type == AttCode::FaceConvection) return ShortUnitName(CaeUtFilmCoefficient);
  CadInterface* cad = CadInterface::GetCurrent();
  const AttLbcDescript* descriptor = cad ? cad->FindLbcDescript(type) : nullptr;
  return descriptor ? ShortUnitName(descriptor->Dimension()) : CString();
}

// Falls back to CaeUtNone when no CAD interface or descriptor is found.
int CAttPS::ValueUnitType(int type) {
  CadInterface* cad = CadInterface::GetCurrent();
  const AttLbcDescript* descriptor = cad ? cad->FindLbcDescript(type) : nullptr;
  return descriptor ? descriptor->Dimension() : static_cast<int>(CaeUtNone);
}

// Swaps a start value only while the edit still shows it. The whole text must parse as a number
// and lie within 1e-9 × max(1, |before|) of before. Example: with before 293.15, a shown "293.15"
// is replaced by after in %.15g form, while "293.2" differs by 0.05 and stays.
void CAttPS::ReplaceStartValue(CWnd& page, int id, double before, double after) {
  CString text;
  page.GetDlgItemText(id, text);
  char* end = nullptr;
  const double shown = std::strtod(text, &end);
  if (end == static_cast<const char*>(text) || *end != '\0') return;
  if (std::abs(shown - before) > 1e-9 * std::max(1.0, std::abs(before))) return;
  CString value;
  value.Format("%.15g", after);
  page.SetDlgItemText(id, value);
}

// In modify mode the attribute's type overrides what the page chose.
int CAttPS::CategoryOr(int chosen) const {
  return m_bModify && m_pAttribute ? ValueCategory(m_pAttribute->Type()) : chosen;
}

// Resolves against a copy of the Geometry page's kind, so a kind forced in ResolveAttType does not
// change the page.
int CAttPS::ChosenType(int category) const {
  if (m_bModify && m_pAttribute) return m_pAttribute->Type();
  int kind = m_geomPage.m_nKind;
  return ResolveAttType(category, kind);
}

// A sheet with no pages, or with an unrecognised first page, counts as a heat sheet.
int CAttPS::SheetKind() const {
  const CPropertyPage* first = GetPageCount() > 0 ? GetPage(0) : nullptr;
  if (first == &m_loadPage) return kLoadSheet;
  if (first == &m_restPage) return kRestraintSheet;
  return kHeatSheet;
}

// Runs every kind from solid to vertex through IsKindAllowed for this sheet, then fills the
// Geometry page's masks, prompt and selection text.
void CAttPS::SetPickFilter(int category, int coordType) {
  int enabled = 0;
  for (int kind = Kind::kSolid; kind <= Kind::kVertex; ++kind)
    if (IsKindAllowed(SheetKind(), category, kind)) enabled |= 1 << kind;
  if (coordType == kFaceCoordType) enabled &= ~(E | V);  // a face system needs a face
  m_geomPage.m_nEnableMask = enabled;
  m_geomPage.m_nShowMask = kShownGeometryButtons;
  m_geomPage.m_strPrompt = LoadText(IDS_GEOM_PROMPT);
  static constexpr UINT kApplies[] = {IDS_GEOM_APPLIES_SOLID, IDS_GEOM_APPLIES_FACE, IDS_GEOM_APPLIES_EDGE,
                                      IDS_GEOM_APPLIES_VERTEX};
  const int kind = m_geomPage.m_nKind;
  const bool known = kind >= Kind::kSolid && kind <= Kind::kVertex;
  // Names the picked kind only while geometry is held and the kind is one of the four buttons;
  // otherwise the text asks for geometry.
  m_geomPage.m_strSelection =
      LoadText(HasGeometry() && known ? kApplies[kind - Kind::kSolid] : static_cast<UINT>(IDS_GEOM_REQUIRED));
  const int tab = GetPageIndex(&m_geomPage);
  // The tab's image shows whether geometry is chosen.
  if (tab >= 0) SetTabImage(tab, HasGeometry() ? kGeometryChosenImage : kNoGeometryImage, TRUE);
}

// Returns FALSE in every case. In modify mode, or while geometry is held, it changes nothing;
// otherwise it clears the picked entity and sets the kind to the first allowed of solid, face,
// edge and vertex, or to kAllSolids when none is allowed.
BOOL CAttPS::TakeCurrentSelection(BOOL solid, BOOL face, BOOL edge, BOOL vertex) {
  if (m_bModify || HasGeometry()) return FALSE;
  // The interfaces here hold no preselected entity the builders could take, so nothing is
  // selected: the kind falls to the first allowed one.
  const BOOL allowed[] = {solid, face, edge, vertex};
  m_geomPage.m_pGeometry = nullptr;
  m_geomPage.m_nKind = Kind::kAllSolids;
  for (int kind = Kind::kSolid; kind <= Kind::kVertex; ++kind)
    if (allowed[kind - Kind::kSolid]) {
      m_geomPage.m_nKind = kind;
      break;
    }
  return FALSE;
}

// Each combo index equals its category, because new loads read the category back through
// GetCurSel. Every category resolves with a fresh copy of namingKind, so a kind forced by one
// category does not carry over to the next. A category with no type for that kind gets an empty
// entry. In modify mode the list holds one entry, named from the type resolved for selected.
void CAttPS::FillTypeList(CWnd& page, int comboId, int firstCategory, int lastCategory, int namingKind, int selected) {
  auto* types = static_cast<CComboBox*>(page.GetDlgItem(comboId));
  types->ResetContent();
  if (m_bModify) {
    int kind = m_geomPage.m_nKind;
    types->AddString(DefaultName(ResolveAttType(selected, kind)));
    types->SetCurSel(0);
    return;
  }
  for (int category = firstCategory; category <= lastCategory; ++category) {
    int kind = namingKind;
    types->AddString(DefaultName(ResolveAttType(SheetKind(), category, kind)));
  }
  types->SetCurSel(selected);
}

// Copies the type's text into the name with spaces turned into underscores, e.g. "Total Force"
// becomes "Total_Force". A modified attribute keeps its own name.
void CAttPS::CopyNameText(CPropertyPage& page, int sourceId, int targetId) {
  if (m_bModify) return;
  CWnd* source = page.GetDlgItem(sourceId);
  CWnd* target = page.GetDlgItem(targetId);
  if (!source || !target) return;
  CString text;
  if (auto* combo = dynamic_cast<CComboBox*>(source); combo && combo->GetCurSel() >= 0)
    combo->GetLBText(combo->GetCurSel(), text);
  else
    source->GetWindowText(text);
  std::string name = static_cast<const char*>(text);
  for (char& c : name)
    if (c == ' ') c = '_';
  target->SetWindowText(name.c_str());
}

// Add stays disabled while modifying, whatever ok says.
void CAttPS::EnableButtons(BOOL ok) {
  if (CWnd* add = GetDlgItem(ID_APPLY_NOW)) add->EnableWindow(ok && !m_bModify);
  if (CWnd* okButton = GetDlgItem(IDOK)) okButton->EnableWindow(ok);
}

BOOL CAttPS::OnInitDialog() {
  const BOOL result = CGenericPS::OnInitDialog();
  if (CWnd* add = GetDlgItem(ID_APPLY_NOW)) {
    // The Apply Now button serves as Add.
    add->SetWindowText(LoadText(IDS_ATT_ADD_BUTTON));
    add->EnableWindow(!m_bModify);
  }
  return result;
}

// A page that fails validation is brought to the front and ends the loop, so later pages are not
// taken.
bool CAttPS::TakePageData() {
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = GetPage(i);
    if (!page->GetSafeHwnd()) continue;  // never shown: its members are what the editor set
    if (!page->UpdateData(TRUE)) {
      SetActivePage(page);
      return false;
    }
  }
  return true;
}

// A body temperature needs valid absolute temperatures, or a usable temperature result when read
// from results; any other load needs at least one used component that is nonzero.
bool CAttPS::LoadValuesAcceptable() {
  const int category = CategoryOr(m_loadPage.m_nType);
  if (category == kTemperature) {
    // Both temperatures are absolute, as the heat pages' are.
    if (!UIAcceptTemperature(m_loadPage.m_dRefTemp)) return false;
    if (m_loadPage.m_nTempSource == 0) return UIAcceptTemperature(m_loadPage.m_dValue[2]);
    // A results-based temperature needs the temperature result it names, with values at the
    // current model's nodes: refused before anything changes.
    FerResult* result = UIAttNamedTemperatureResult(m_loadPage.m_strResultName);
    if (result && result->EnvNodeCount() > 0) return true;
    // The message tells a result that exists but counts no nodes apart from a result that is not
    // found.
    CadMessageBoxId(result ? IDS_ATT_TEMPERATURE_RESULT_ELSEWHERE : IDS_ATT_NO_TEMPERATURE_RESULT,
                    MB_TASKMODAL | MB_OK);
    return false;
  }
  for (int i = 0; i < 3; ++i)
    if (m_loadPage.m_dValue[i] != 0.0 && m_restPage.m_bFixed[i]) return true;
  CadMessageBoxId(IDS_ATT_NONZERO_LOAD, MB_TASKMODAL | MB_OK);
  return false;
}

bool CAttPS::HeatValuesAcceptable() {
  const int category = CategoryOr(m_heatPage.m_nType);
  // Categories from kHeatFlux on carry a value that must be nonzero.
  if (category >= kHeatFlux && m_heatPage.m_dValue == 0.0) {
    CadMessageBoxId(IDS_ATT_NONZERO_VALUE, MB_TASKMODAL | MB_OK);
    return false;
  }
  const bool tabled = category == kConvection || category == kVolumetricHeatFlow;
  // The graph follows the category: the film-coefficient graph for a convection, the
  // heat-generation graph for the other categories.
  const auto& graph = category == kConvection ? m_heatPage.m_pFilmGraph : m_heatPage.m_pHeatGenGraph;
  // A temperature-dependent convection or volumetric heat flow needs its graph to exist.
  if (tabled && m_heatPage.m_bTempDependent && !graph) {
    CadMessageBoxId(IDS_ATT_TABLE_REQUIRED, MB_TASKMODAL | MB_OK);
    return false;
  }
  // The solver takes a temperature below absolute zero or a negative film coefficient and answers
  // temperatures beyond every boundary's: refused here, as the study tool refuses them.
  const bool temperature = category == kConvection || category == kFixedTemperature;
  if (temperature && !UIAcceptTemperature(m_heatPage.m_dValue)) return false;
  const bool film = category == kConvection && !m_heatPage.m_bTempDependent;
  return !film || UIAcceptFilmCoefficient(m_heatPage.m_dConstantValue);
}

bool CAttPS::ValuesAcceptable() {
  switch (SheetKind()) {
    case kLoadSheet: return LoadValuesAcceptable();
    case kRestraintSheet:
      // A restraint must fix at least one component.
      for (BOOL fixed : m_restPage.m_bFixed)
        if (fixed) return true;
      CadMessageBoxId(IDS_ATT_RESTRAIN_ONE, MB_TASKMODAL | MB_OK);
      return false;
    default: return HeatValuesAcceptable();
  }
}

BOOL CAttPS::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int command = LOWORD(wParam);
  // Other commands go straight to the base sheet.
  if (command != IDOK && command != ID_APPLY_NOW) return CPropertySheet::OnCommand(wParam, lParam);
  if (!HasGeometry()) {
    CadMessageBoxId(IDS_GEOM_REQUIRED, MB_TASKMODAL | MB_OK);
    SetActivePage(&m_geomPage);
    // Returning TRUE consumes the command, so the sheet stays open.
    return TRUE;
  }
  if (!TakePageData() || !ValuesAcceptable()) return TRUE;
  // Add applies like OK and asks the editor for another attribute.
  // Every shown page took its data above, so the pages' apply cannot refuse now.
  m_bAddAnother = command == ID_APPLY_NOW;
  // The command is passed on as a plain OK click, so the base sheet closes as it does on OK;
  // m_bAddAnother tells the editor which button was pressed.
  return CPropertySheet::OnCommand(MAKEWPARAM(IDOK, BN_CLICKED), lParam);
}

#undef A

namespace {

// Listed in the order of the coordinate-type indices, with Face last at kFaceCoordType, which
// ShowCoordTypes relies on when it deletes Face.
constexpr UINT kCoordTypeTexts[CAttPS::kCoordTypes] = {IDS_COORDSYS_CARTESIAN, IDS_COORDSYS_CYLINDRICAL,
                                                       IDS_COORDSYS_SPHERICAL, IDS_COORDSYS_FACE};
// Component labels by coordinate type (0 Cartesian, 1 Cylindrical, 2 Spherical, 3 Face).
constexpr UINT kAxisLabels[CAttPS::kCoordTypes][3] = {{IDS_AXIS_X, IDS_AXIS_Y, IDS_AXIS_Z},
                                                      {IDS_AXIS_CYL_R, IDS_AXIS_CYL_THETA, IDS_AXIS_CYL_Z},
                                                      {IDS_AXIS_SPH_R, IDS_AXIS_SPH_THETA, IDS_AXIS_SPH_PHI},
                                                      {0, 0, IDS_AXIS_NORMAL}};

}  // namespace

// Id 0 gives an empty text, which the face row of kAxisLabels uses for its unused axes.
CString CAttPS::Text(UINT id) { return id ? LoadText(id) : CString(); }

void CAttPS::ShowControl(CWnd& page, int id, bool shown) {
  if (CWnd* control = page.GetDlgItem(id)) control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void CAttPS::EnableControl(CWnd& page, int id, bool enabled) {
  if (CWnd* control = page.GetDlgItem(id)) control->EnableWindow(enabled);
}

// Global comes before Local, so Local sits at index 1 (kLocalFrame). A negative coordType leaves
// coordTypeText unchanged.
void CAttPS::FillFrameLists(CWnd& page, int frame, int coordType, CString& coordTypeText) {
  auto* frames = static_cast<CComboBox*>(page.GetDlgItem(IDC_ATT_FRAME));
  frames->ResetContent();
  frames->AddString(LoadText(IDS_FRAME_GLOBAL));
  frames->AddString(LoadText(IDS_FRAME_LOCAL));
  frames->SetCurSel(frame);
  auto* coordTypes = static_cast<CComboBox*>(page.GetDlgItem(IDC_ATT_COORD_TYPE));
  coordTypes->ResetContent();
  for (UINT text : kCoordTypeTexts) coordTypes->AddString(LoadText(text));
  coordTypes->SetCurSel(coordType);
  if (coordType >= 0) coordTypes->GetLBText(coordType, coordTypeText);
}

// An unknown coordinate type falls back to the Cartesian labels; an axis outside 0-2 gives 0,
// which Text turns into an empty string.
UINT CAttPS::AxisLabel(int coordType, int axis) {
  const int row = coordType >= 0 && coordType < kCoordTypes ? coordType : 0;
  return axis >= 0 && axis < 3 ? kAxisLabels[row][axis] : 0;
}
