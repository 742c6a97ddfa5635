/*
 * Adds and modifies loads, restraints and heat conditions through one property sheet held in a
 * module static. UIAttShowSheet builds that sheet or reuses an existing one. FillStructural or
 * FillHeat copy the attribute into the pages, DoModal runs the sheet, and the collect, apply and
 * create steps turn page values into native units for the CAD interface's builders. When OK leaves
 * a geometry pick pending, the sheet is parked: it is kept alive and the drawing's control is
 * recorded, and the next AddLoop pass or edit reuses it. Otherwise SheetRun destroys it when the
 * editor returns. AddLoop repeats an edit while it returns nonzero.
 */
#include "gui/dialogs/lbc/UIAttCommands.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "amg/CaeCoordSys.h"
#include "amg/CaeList.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/AttLbcDescript.h"
#include "fea/FerResult.h"
#include "gui/dialogs/lbc/UIAttPS.h"
#include "gui/utils/UIPickers.h"
#include "gui/utils/UIThermalValues.h"
#include "res/ResourceIds.h"

namespace {

using Kind = COptSelGeomPP::Kind;
// Compared with the current model's type, taken as an int, in UIAttNew and UIAttNewLoad to treat a
// model as heat transfer.
constexpr int kHeatAnalysis = 3;
constexpr int kLoadCaseKind = 3;  // the load case of the body temperature in the current control

// A function-local static, so the sheet outlives the editor call that built it; only resetting
// this pointer destroys it, as SheetRun, AddLoop, UIAttResetModuleState and the body-load redirect
// do.
std::unique_ptr<CAttPS>& Sheet() {
  static std::unique_ptr<CAttPS> sheet;
  return sheet;
}

// The drawing (its analysis control) a sheet was parked in; compared, never used.
const AnlControl*& ParkedIn() {
  static const AnlControl* control = nullptr;
  return control;
}

// The start types offered before any creation has been remembered; UIAttResetModuleState restores
// them.
constexpr UIAttRememberedTypes kInitialTypes{ToAttType(AttCode::Pressure), ToAttType(AttCode::FaceRestraint),
                                             ToAttType(AttCode::FaceConvection)};

// Destroys the module's sheet when the editor leaves, by any path, unless it was parked for a
// geometry pick; so an exception can never leave a sheet whose attribute may be erased.
class SheetRun {
 public:
  SheetRun() = default;
  ~SheetRun() {
    if (!parked_) Sheet().reset();
  }
  SheetRun(const SheetRun&) = delete;
  SheetRun& operator=(const SheetRun&) = delete;
  // Records the current drawing's control, so that AddLoop can drop this sheet if a later command
  // runs in another drawing.
  void Park() {
    parked_ = true;
    ParkedIn() = CadCurrentAnlControl();
  }

 private:
  bool parked_ = false;
};

// Temperature rows handed to a builder, which copies them.
class TableRows : public CaeList<AttTableTempValue> {
 public:
  // The list owns the rows GraphRows allocates; DeleteItem is overridden so that each row the list
  // lets go of is deleted.
  ~TableRows() override { RemoveAll(); }

 protected:
  void DeleteItem(AttTableTempValue* item) override { delete item; }
};

// The set a kind needs (the current one, the only one made current, or the one the user chose),
// or a message and null.
AttLbcCase* RequireLoadSet() {
  AttLbcCase* set = UIPickLoadCase();
  if (!set) CadMessageBoxId(IDS_LOAD_SET_REQUIRED, MB_TASKMODAL | MB_OK);
  return set;
}
AttLbcCase* RequireRestraintSet() {
  AttLbcCase* set = UIPickRestraintCase();
  if (!set) CadMessageBoxId(IDS_RESTRAINT_SET_REQUIRED, MB_TASKMODAL | MB_OK);
  return set;
}

// The unit type of a condition's values is its descriptor's dimension; a type with no descriptor
// falls back to length.
int UnitTypeOf(int type) {
  const AttLbcDescript* descriptor = CadInterface::Current().FindLbcDescript(type);
  return descriptor ? descriptor->Dimension() : CaeUtLength;
}

// Native units are what the attributes store and host units are what the pages show: the fill
// steps use ToHost and the collect steps use ToNative.
double ToHost(int unitType, double native) { return CaeUnit(unitType).NativeToHost(native); }
double ToNative(int unitType, double host) { return CaeUnit(unitType).HostToNative(host); }

// (frame, coordinate type) of a condition's system: 0 Global / 1 Local; 0 Cartesian,
// 1 Cylindrical, 2 Spherical, 3 Face.
std::pair<int, int> FrameAndCoordType(const CaeCoordSys* system) {
  // A missing system counts as global Cartesian.
  if (!system) return {0, 0};
  // A face system is reported with frame 0 and the face type, without the identity comparison
  // below.
  if (dynamic_cast<const CaeCoordSysFace*>(system)) return {0, CAttPS::kFaceCoordType};
  std::unique_ptr<CaeCoordSys> identity;
  int coordType = 0;
  if (dynamic_cast<const CaeCoordSysCylindric*>(system)) {
    coordType = 1;
    identity = std::make_unique<CaeCoordSysCylindric>();
  } else if (dynamic_cast<const CaeCoordSysSpheric*>(system)) {
    coordType = 2;
    identity = std::make_unique<CaeCoordSysSpheric>();
  } else {
    identity = std::make_unique<CaeCoordSysCartesian>();
  }
  // A system equal to a default-built system of its own kind is Global. For example, a cylindrical
  // system equal to a fresh CaeCoordSysCylindric gives {0, 1}, and any other cylindrical system
  // gives {1, 1}.
  return {system->IsEqual(*identity) ? 0 : 1, coordType};
}

// The structural sheet a type is typed on: restraints on the restraint sheet, everything else on
// the load sheet (an enforced displacement joins the restraint set, but is typed as a load).
int StructuralSheetOf(int type) {
  const AttCode code = static_cast<AttCode>(type);
  // For example, FaceRestraint goes to the restraint sheet, while an enforced displacement, though
  // IsRestraint holds for it, goes to the load sheet.
  return IsRestraint(code) && !IsEnforcedDisplacement(code) ? CAttPS::kRestraintSheet : CAttPS::kLoadSheet;
}

int BodyLoadQuestion(int type) {
  switch (type) {
    case ToAttType(AttCode::Spin): return IDS_ATT_SPIN_DEFINED;
    case ToAttType(AttCode::Gravity): return IDS_ATT_GRAVITY_DEFINED;
    case ToAttType(AttCode::Acceleration): return IDS_ATT_ACCELERATION_DEFINED;
    case ToAttType(AttCode::BodyTemperature): return IDS_ATT_BODY_TEMPERATURE_DEFINED;
    // Reached only after ExistingBodyLoad has found a load of the type; any type outside these
    // four raises a general error.
    default: CAE_GENERAL_ERROR();
  }
}

void FillStructural(CAttPS& sheet, AttBaseLbc& attribute) {
  const int type = attribute.Type();
  const auto [frame, coordType] = FrameAndCoordType(attribute.CoordSys());
  CSymbolPP& symbol = sheet.m_symbolPage;
  // On the restraint sheet, a component is shown as fixed where its free flag is 0. Restraint
  // symbols are never scaled, and no values are read.
  if (sheet.SheetKind() == CAttPS::kRestraintSheet) {
    int free[6] = {};
    attribute.FreeComponents(free);
    for (int i = 0; i < 6; ++i) sheet.m_restPage.m_bFixed[i] = free[i] == 0;
    symbol.m_bScaledAllowed = FALSE;
    sheet.m_restPage.m_nFrame = frame;
    sheet.m_restPage.m_nCoordType = coordType;
    sheet.m_restPage.m_nType = CAttPS::ValueCategory(type);
    return;
  }
  CAttLoadPP& load = sheet.m_loadPage;
  load.m_nType = CAttPS::ValueCategory(type);
  load.m_nFrame = frame;
  load.m_nCoordType = coordType;
  // The one unit type used for every value conversion of this load below.
  const int unit = UnitTypeOf(type);
  // A new load's temperatures (shown when the designer chooses Temperature) start at the model's
  // reference temperature.
  load.m_dRefTemp = UIReferenceTemperatureInHostUnits();
  if (type == ToAttType(AttCode::BodyTemperature)) {
    const auto* temperature = dynamic_cast<const AttModelTemp*>(&attribute);
    // Without an AttModelTemp, the model temperature shows the reference temperature instead.
    load.m_dValue[2] = temperature ? ToHost(unit, temperature->ModelTemp()) : load.m_dRefTemp;
    if (temperature) load.m_dRefTemp = ToHost(unit, temperature->RefTemp());
    load.m_nTempSource = attribute.IsResultsBased();
    symbol.m_bScaledAllowed = FALSE;
    return;
  }
  // The load's value is read at the local origin; its three components are converted for display.
  const CaeVector value = attribute.EvaluateVecAtPointLocal(CaeVector(0, 0, 0));
  for (int i = 0; i < 3; ++i) load.m_dValue[i] = ToHost(unit, value[i]);
  symbol.m_bScaledAllowed = TRUE;
  symbol.LoadDefaults();
  // The symbol's reference vector keeps the unconverted native value, as CollectStructural also
  // sets it from native values.
  symbol.m_refVector = value;
}

// The rows of a temperature table, in ascending temperature, as a graph of native values.
template <class Condition>
std::unique_ptr<CaeGraph> TableGraph(Condition& condition, AttTableTempValue* (Condition::*first)(),
                                     AttTableTempValue* (Condition::*next)()) {
  // Rows are gathered first and then sorted as (temperature, value) pairs, so the graph is
  // ascending in temperature whatever the list order, with ties ordered by value.
  std::vector<std::pair<double, double>> rows;
  for (AttTableTempValue* row = (condition.*first)(); row; row = (condition.*next)())
    rows.emplace_back(row->Temp(), row->Value());
  std::sort(rows.begin(), rows.end());
  auto graph = std::make_unique<CaeGraph>();
  for (const auto& [temperature, value] : rows) graph->AddPoint(temperature, value, 0, -1);
  return graph;
}

void FillHeat(CAttPS& sheet, AttBaseLbc& attribute, int modify) {
  CAttHeatPP& heat = sheet.m_heatPage;
  const int type = attribute.Type();
  heat.m_nType = CAttPS::ValueCategory(type);
  // A new condition takes only the category's start values; nothing is read from the scratch
  // attribute.
  if (!modify) {
    heat.m_dValue = CAttHeatPP::StartValue(heat.m_nType);
    heat.m_dConstantValue = CAttHeatPP::StartConstantValue(heat.m_nType);
    return;
  }
  // Both the class and the type code must match; a convection object with another type code falls
  // through to the last branch.
  if (auto* convection = dynamic_cast<AttLbcConv*>(&attribute); convection && type == AttCode::FaceConvection) {
    heat.m_dConstantValue = ToHost(CaeUtFilmCoefficient, convection->FilmCoef());
    heat.m_dValue = ToHost(CaeUtTemperature, convection->AmbientTemp());
    // Constant() is inverted into the radio index: a constant condition (1) gives 0, and the table
    // graph is built only for a temperature-dependent one.
    heat.m_bTempDependent = 1 - convection->Constant();
    if (heat.m_bTempDependent)
      heat.m_pFilmGraph = TableGraph(*convection, &AttLbcConv::FirstFilmValue, &AttLbcConv::NextFilmValue);
  } else if (auto* generation = dynamic_cast<AttLbcHgen*>(&attribute);
             generation && type == AttCode::VolumetricHeatFlow) {
    heat.m_dConstantValue = ToHost(UnitTypeOf(type), generation->HeatGeneration());
    heat.m_bTempDependent = 1 - generation->Constant();
    if (heat.m_bTempDependent)
      heat.m_pHeatGenGraph = TableGraph(*generation, &AttLbcHgen::FirstHGenValue, &AttLbcHgen::NextHGenValue);
  } else {
    // Any other heat condition shows only the first component of its value at the local origin.
    heat.m_dValue = ToHost(UnitTypeOf(type), attribute.EvaluateVecAtPointLocal(CaeVector(0, 0, 0))[0]);
  }
}

// Polyline 0 of the graph as table rows, each put in front: the rows arrive in reverse order.
void GraphRows(const CaeGraph* graph, TableRows& rows) {
  // Only polyline 0 is read. Because each point is prepended, points read as 20, 40, 60 leave the
  // list holding 60, 40, 20.
  const CaePolyLine* line = graph ? graph->GetPolyLine(0) : nullptr;
  if (!line) return;
  for (int i = 0; i < line->NumPoints(); ++i) {
    double temperature = 0.0;
    double value = 0.0;
    line->GetPoint(temperature, value, i);
    rows.Prepend(new AttTableTempValue(temperature, value));
  }
}

// What the pages hold, in native units, ready for a builder.
struct Collected {
  // `type` is the resolved condition type; `free` holds 1 for a free component; `values` and
  // `refTemp` are native; `colour` and `size` come from the symbol page.
  int type = 0;
  CaeString name;
  int frame = 0;
  CString coordType;
  int free[6] = {};
  double values[3] = {};
  double refTemp = 0.0;
  int colour = 0;
  double size = 0.0;
};

Collected CollectStructural(CAttPS& sheet, AttBaseLbc& attribute, int modify) {
  Collected c;
  const bool restraint = sheet.SheetKind() == CAttPS::kRestraintSheet;
  // A modified condition keeps its attribute's type. A new one resolves the type from the chosen
  // category and the picked geometry kind, and that type is remembered as the next start type for
  // its sheet.
  if (modify) {
    c.type = attribute.Type();
  } else {
    int kind = sheet.m_geomPage.m_nKind;
    c.type = sheet.ResolveAttType(restraint ? sheet.m_restPage.m_nType : sheet.m_loadPage.m_nType, kind);
    (restraint ? UIAttRemembered().restraint : UIAttRemembered().load) = c.type;
  }
  c.name = CaeString(restraint ? sheet.m_restPage.m_strName : sheet.m_loadPage.m_strName);
  c.frame = restraint ? sheet.m_restPage.m_nFrame : sheet.m_loadPage.m_nFrame;
  c.coordType = restraint ? sheet.m_restPage.m_strCoordType : sheet.m_loadPage.m_strCoordType;
  const int unit = UnitTypeOf(c.type);
  // Value i is kept only where component i is fixed, with free flag 0. For example, fixed flags
  // {1, 1, 0} keep x and y and store 0 for z.
  for (int i = 0; i < 6; ++i) c.free[i] = sheet.m_restPage.m_bFixed[i] ? 0 : 1;
  for (int i = 0; i < 3; ++i) c.values[i] = c.free[i] ? 0.0 : ToNative(unit, sheet.m_loadPage.m_dValue[i]);
  c.refTemp = ToNative(unit, sheet.m_loadPage.m_dRefTemp);
  CSymbolPP& symbol = sheet.m_symbolPage;
  // The reference vector is set from the native values before StoreDefaults, and colour and size
  // are read only after the page has stored its defaults.
  symbol.m_refVector = CaeVector(c.values[0], c.values[1], c.values[2]);
  symbol.StoreDefaults();
  c.colour = symbol.GetColor();
  c.size = symbol.GetSymbolSize();
  return c;
}

// The body temperature just replaced: nodal values cleared, or taken from the current results.
void ApplyTemperatureSource(CAttPS& sheet) {
  AnlControl* control = CadCurrentAnlControl();
  AttLbcCase* loads = control ? control->GetCurrentLbcCase(kLoadCaseKind) : nullptr;
  CAE_CHECK(loads != nullptr);
  AttBaseLbc* temperature = loads->GetModelLbc(ToAttType(AttCode::BodyTemperature));
  if (!temperature) return;
  // The nodal values are cleared whatever the source; with source 0 nothing more happens.
  temperature->ClearFlbcs();
  if (sheet.m_loadPage.m_nTempSource == 0) return;
  // The sheet checked the result before anything changed; one gone since is a consistency error.
  FerResult* result = UIAttNamedTemperatureResult(sheet.m_loadPage.m_strResultName);
  CAE_CHECK(result != nullptr);
  // CreateEnv must return more than 0, or the check fails.
  CAE_CHECK(result->CreateEnv() > 0);
}

void ApplyStructural(CAttPS& sheet, AttBaseLbc& attribute, const Collected& c) {
  if (c.type == AttCode::BodyTemperature) {
    // The interface takes the model temperature before the reference, as the creation does.
    CadInterface::Current().EditPrescribedTemperature(dynamic_cast<AttModelTemp*>(&attribute), c.name, c.colour, c.size,
                                                      c.values[2], c.refTemp);
    ApplyTemperatureSource(sheet);
    return;
  }
  int free[6];
  double values[3];
  std::copy(std::begin(c.free), std::end(c.free), free);
  std::copy(std::begin(c.values), std::end(c.values), values);
  // The builders copy the system; it stays ours.
  const std::unique_ptr<CaeCoordSys> system(CadMakeCoordSys(c.coordType, c.frame));
  CadInterface::Current().EditLbc(&attribute, c.name, c.colour, c.size, c.type, free, values, system.get());
}

void CreateStructural(CAttPS& sheet, const Collected& c) {
  if (c.type == AttCode::BodyTemperature) {
    CadInterface::Current().CreatePrescribedTemperature(c.name, c.colour, c.size, c.values[2], c.refTemp, 0);
    // Unlike ApplyStructural, creation touches the nodal values only when the source is
    // results-based.
    if (sheet.m_loadPage.m_nTempSource) ApplyTemperatureSource(sheet);
    return;
  }
  int free[6];
  double values[3];
  std::copy(std::begin(c.free), std::end(c.free), free);
  std::copy(std::begin(c.values), std::end(c.values), values);
  const std::unique_ptr<CaeCoordSys> system(CadMakeCoordSys(c.coordType, c.frame));
  CadInterface::Current().CreateLbc(c.name, c.colour, c.size, c.type, free, values, system.get(),
                                    sheet.m_geomPage.m_pGeometry);
}

// The existing body load of the current load set for a body-load category, or null.
AttBaseLbc* ExistingBodyLoad(int category, int type) {
  // Categories below kAcceleration are not body loads and never match an existing one. Note that
  // this lookup uses CurrentLoadCase, not GetCurrentLbcCase.
  if (category < CAttPS::kAcceleration) return nullptr;
  AnlControl* control = CadCurrentAnlControl();
  AttLbcCase* loads = control ? control->CurrentLoadCase() : nullptr;
  return loads ? loads->GetModelLbc(type) : nullptr;
}

// Each pass either resumes the existing sheet, with its own attribute and modify flag, or asks for
// the needed sets and starts a scratch attribute from the start descriptor. The descriptor is
// looked up once, so every new pass starts from startType. The loop ends when the edit returns 0.
template <class Editor>
void AddLoop(int startType, Editor edit, bool (*requireSets)()) {
  // A sheet parked in another drawing holds that drawing's objects: it goes as by Cancel.
  if (Sheet() && ParkedIn() != CadCurrentAnlControl()) Sheet().reset();
  const AttLbcDescript* descriptor = CadInterface::Current().FindLbcDescript(startType);
  for (;;) {
    int result = 0;
    if (CAttPS* parked = Sheet().get()) {
      result = edit(parked->m_pAttribute, parked->m_bModify);
    } else {
      // A missing set has already been reported by the Require function, so the command simply
      // ends.
      if (!requireSets()) return;
      // The sheet owns the scratch attribute from its construction on.
      auto scratch = std::make_unique<AttBaseLbc>(descriptor, 1);
      result = edit(scratch.release(), 0);
    }
    if (!result) return;
  }
}

bool LoadSetReady() { return RequireLoadSet() != nullptr; }
bool RestraintSetReady() { return RequireRestraintSet() != nullptr; }
// Both sets are needed for heat; because of short-circuiting, the restraint set is asked for only
// once a load set exists.
bool HeatSetsReady() { return RequireLoadSet() && RequireRestraintSet(); }

}  // namespace

// Non-null while a sheet is open or parked.
CAttPS* UIAttPendingSheet() { return Sheet().get(); }

UIAttRememberedTypes& UIAttRemembered() {
  static UIAttRememberedTypes types = kInitialTypes;
  return types;
}

// Drops a parked sheet together with its drawing record and restores the remembered start types
// and coordinate type.
void UIAttResetModuleState() {
  Sheet().reset();
  ParkedIn() = nullptr;
  UIAttRemembered() = kInitialTypes;
  UIAttRememberedCoordType() = 0;
}

// A kind other than the three sheet kinds does nothing.
void UIAttNew(int kind) {
  // A heat-transfer model takes no structural load or restraint: its loads (convection, flux, heat
  // flow, heat generation) and its restraints (fixed temperatures) are all on the heat sheet.
  const AnlModel* model = CadCurrentAnlModel();
  if ((kind == CAttPS::kLoadSheet || kind == CAttPS::kRestraintSheet) && model &&
      static_cast<int>(model->Type()) == kHeatAnalysis)
    kind = CAttPS::kHeatSheet;
  if (kind == CAttPS::kLoadSheet) UIAttNewLoad();
  if (kind == CAttPS::kRestraintSheet) UIAttNewRestraint();
  if (kind == CAttPS::kHeatSheet) UIAttNewHeat();
}

void UIAttNewLoad() {
  AnlModel* model = CadCurrentAnlModel();
  int start = UIAttRemembered().load;
  // A shell mesh takes priority over the heat-analysis check, and either one overrides the
  // remembered load type.
  if (model && model->HasShellMesh())
    start = ToAttType(AttCode::EdgeDistributedForce);
  else if (model && static_cast<int>(model->Type()) == kHeatAnalysis)
    start = ToAttType(AttCode::BodyTemperature);
  AddLoop(start, UIAttEditStructural, LoadSetReady);
}

void UIAttNewRestraint() {
  AnlModel* model = CadCurrentAnlModel();
  const int start = model && model->HasShellMesh() ? ToAttType(AttCode::EdgeRestraint) : UIAttRemembered().restraint;
  AddLoop(start, UIAttEditStructural, RestraintSetReady);
}

void UIAttNewHeat() { AddLoop(UIAttRemembered().heat, UIAttEditHeat, HeatSetsReady); }

// The six listed heat types open the heat sheet; every other type goes through
// UIAttEditStructural.
int UIAttModify(AttBaseLbc* attribute) {
  if (!attribute) return 0;
  switch (attribute->Type()) {
    case ToAttType(AttCode::VertexHeatFlow):
    case ToAttType(AttCode::FaceHeatFlux):
    case ToAttType(AttCode::EdgeHeatFlow):
    case ToAttType(AttCode::VertexFixedTemperature):
    case ToAttType(AttCode::FaceFixedTemperature):
    case ToAttType(AttCode::EdgeFixedTemperature): return UIAttEditHeat(attribute, 1);
    default: return UIAttEditStructural(attribute, 1);
  }
}

int UIAttModifyModelTemp(AttModelTemp* temperature) { return UIAttEditStructural(temperature, 1); }
int UIAttModifyConvection(AttLbcConv* convection) { return UIAttEditHeat(convection, 1); }
int UIAttModifyHeatGeneration(AttLbcHgen* generation) { return UIAttEditHeat(generation, 1); }

// A parked sheet wins over the arguments: its attribute and modify flag replace them, and 0 is
// returned only when there is neither a sheet nor an attribute. The caption, icon and resume
// command default to the heat sheet.
int UIAttShowSheet(int sheetKind, int modify, AttBaseLbc* attribute) {
  std::unique_ptr<CAttPS>& sheet = Sheet();
  if (!attribute && !sheet) return 0;
  if (sheet) {
    attribute = sheet->m_pAttribute;
    modify = sheet->m_bModify;
  }
  UINT caption = IDS_ADD_HEAT_ENVIRONMENT;
  UINT icon = IDI_ATT_HEAT;
  int resume = cmdIndex(CadCommand::ThermTab);
  if (sheetKind == CAttPS::kLoadSheet) {
    caption = IDS_ADD_STRUCTURAL_LOAD;
    icon = IDI_ATT_LOAD;
    resume = cmdIndex(CadCommand::LoadTab);
  } else if (sheetKind == CAttPS::kRestraintSheet) {
    caption = IDS_ADD_STRUCTURAL_RESTRAINT;
    icon = IDI_ATT_RESTRAINT;
    resume = cmdIndex(CadCommand::RestTab);
  }
  CadInterface& cad = CadInterface::Current();
  if (!sheet) {
    // A modify sheet gets IDS_MODIFY_ATTRIBUTE as its caption whatever its kind, and it has no
    // geometry page.
    sheet = std::make_unique<CAttPS>(sheetKind, modify ? static_cast<UINT>(IDS_MODIFY_ATTRIBUTE) : caption);
    sheet->m_bModify = modify;
    if (!modify) sheet->AddPage(&sheet->m_geomPage);
    sheet->m_pAttribute = attribute;
    if (!modify) {
      sheet->m_geomPage.m_nResumeCommand = resume;
      // The resume command lets the geometry page restart the right tab command after a pick.
      sheet->m_geomPage.m_bShowChangeView = !cad.UsesPickRequests();
    }
  }
  // The image list is rebuilt on every call because parking deletes it.
  sheet->CreateTabImageList(16);
  for (UINT id : {icon, static_cast<UINT>(IDI_ATT_SYMBOL_TAB), static_cast<UINT>(IDI_ATT_GEOMETRY_TAB),
                  static_cast<UINT>(IDI_ATT_GEOMETRY_NONE), static_cast<UINT>(IDI_ATT_GEOMETRY_CHOSEN)})
    sheet->AddTabIcon(id);
  sheet->m_bShowTabIcons = TRUE;

  // An unnamed condition takes its type's default name with spaces turned into underscores; for
  // example, "Heat Flow" becomes "Heat_Flow".
  CString name = attribute->Name().Text();
  if (name.IsEmpty()) {
    std::string fallback = static_cast<const char*>(CAttPS::DefaultName(attribute->Type()));
    std::replace(fallback.begin(), fallback.end(), ' ', '_');
    name = fallback.c_str();
  }
  // Only empty names are filled, so a name typed before the sheet was parked survives.
  for (CString* pageName : {&sheet->m_loadPage.m_strName, &sheet->m_restPage.m_strName, &sheet->m_heatPage.m_strName})
    if (pageName->IsEmpty()) *pageName = name;

  if (!modify) {
    COptSelGeomPP& geometry = sheet->m_geomPage;
    // A pending request carries the pick's outcome. A cancelled or empty pick opens the sheet on
    // the geometry page so that the user can pick again.
    if (cad.IsRequestPending()) {
      AcBrEntity* picked = nullptr;
      bool cancelled = false;
      cad.GetCommandResult(&picked, &cancelled);
      if (picked && !cancelled)
        geometry.m_pGeometry = picked;
      else
        sheet->m_psh.nStartPage = static_cast<UINT>(sheet->GetPageIndex(&geometry));
    }
    // An entity of no topology kind is dropped, and the page falls back to faces.
    if (geometry.m_pGeometry) {
      const TopologyKind kind = cad.GetTopologyKind(geometry.m_pGeometry);
      geometry.m_nKind = static_cast<int>(kind);
      if (kind == TopologyKind::None) {
        geometry.m_pGeometry = nullptr;
        geometry.m_nKind = Kind::kFace;
      }
    }
  }
  return 1;
}

// A modified condition's colour and scale are read from the attribute. A new one loads the
// defaults and takes its colour from GetLbcDimension of its type.
void acAttUpdateSymbolPage() {
  CAttPS* sheet = Sheet().get();
  if (!sheet || !sheet->m_pAttribute) return;
  CadInterface& cad = CadInterface::Current();
  AttBaseLbc* attribute = sheet->m_pAttribute;
  CSymbolPP& symbol = sheet->m_symbolPage;
  int colour = 0;
  if (sheet->m_bModify) {
    double size = 0.0;
    cad.GetLbcColorAndScale(attribute, &colour, &size);
    symbol.SetSymbolSize(size);
  } else {
    symbol.LoadDefaults();
    colour = cad.GetLbcDimension(attribute->Type());
  }
  symbol.SetColor(colour);
  // Only a new sheet with picked geometry keeps its kind. Otherwise the kind is the descriptor's
  // first allowed kind in the order solid, face, edge, vertex, or kAllSolids without a descriptor.
  if (sheet->HasGeometry() && !sheet->m_bModify) return;
  const AttLbcDescript* descriptor = attribute->Descriptor();
  int kind = Kind::kAllSolids;
  if (descriptor) {
    if (descriptor->objectAllowed)
      kind = Kind::kSolid;
    else if (descriptor->faceAllowed)
      kind = Kind::kFace;
    else if (descriptor->edgeAllowed)
      kind = Kind::kEdge;
    else if (descriptor->vertexAllowed)
      kind = Kind::kVertex;
  }
  sheet->m_geomPage.m_nKind = kind;
}

int UIAttEditStructural(AttBaseLbc* attribute, int modify) {
  if (!attribute) return 0;
  const int sheetKind = StructuralSheetOf(attribute->Type());
  const bool existed = Sheet() != nullptr;
  if (!UIAttShowSheet(sheetKind, modify, attribute)) return 0;
  // Declared after UIAttShowSheet succeeds, so every return below destroys the sheet unless it was
  // parked.
  SheetRun run;
  CAttPS& sheet = *Sheet();
  AttBaseLbc& target = *sheet.m_pAttribute;
  // The sheet's flag replaces the argument because a resumed sheet keeps the flag it was built
  // with.
  modify = sheet.m_bModify;
  // A resumed sheet is not refilled, so its pages keep the values edited before parking.
  if (!existed) {
    FillStructural(sheet, target);
    acAttUpdateSymbolPage();
  }
  if (sheet.DoModal() != IDOK) return 0;

  // Collected before the pick check, so the remembered type and symbol defaults are stored even
  // when the sheet is parked.
  Collected c = CollectStructural(sheet, target, modify);
  if (cmdIsPickPending()) {
    sheet.DeleteTabImageList();
    run.Park();
    return modify ? 1 : 0;
  }
  if (modify) {
    ApplyStructural(sheet, target, c);
    CadInterface::Current().FlushGraphics();
    return 1;
  }
  const int category = CAttPS::ValueCategory(c.type);
  // A new body load where one already exists is refused unless the user agrees to edit the
  // existing one. The sheet is reset before the recursive call so that UIAttShowSheet builds a
  // fresh modify sheet; the scratch attribute goes with it, and the 0 returned ends AddLoop.
  if (AttBaseLbc* existing = ExistingBodyLoad(category, c.type)) {
    if (CadMessageBoxId(BodyLoadQuestion(c.type), MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
    Sheet().reset();
    UIAttEditStructural(existing, 1);
    return 0;
  }
  CreateStructural(sheet, c);
  CadInterface::Current().FlushGraphics();
  // Add Another makes AddLoop run another pass.
  return sheet.m_bAddAnother;
}

int UIAttEditHeat(AttBaseLbc* attribute, int modify) {
  if (!attribute) return 0;
  const bool existed = Sheet() != nullptr;
  if (!UIAttShowSheet(CAttPS::kHeatSheet, modify, attribute)) return 0;
  SheetRun run;
  CAttPS& sheet = *Sheet();
  AttBaseLbc& target = *sheet.m_pAttribute;
  modify = sheet.m_bModify;
  if (!existed) {
    FillHeat(sheet, target, modify);
    acAttUpdateSymbolPage();
  }
  if (sheet.DoModal() != IDOK) return 0;
  if (cmdIsPickPending()) {
    sheet.DeleteTabImageList();
    run.Park();
    return modify ? 1 : 0;
  }

  CAttHeatPP& heat = sheet.m_heatPage;
  int type = target.Type();
  if (!modify) {
    int kind = sheet.m_geomPage.m_nKind;
    // A new heat condition's type is resolved from the heat category and the geometry kind; a
    // modified one keeps its own.
    type = sheet.ResolveAttType(heat.m_nType, kind);
  }
  const CaeString name(heat.m_strName);
  const bool convection = type == AttCode::FaceConvection;
  const bool generation = type == AttCode::VolumetricHeatFlow;
  const int unit = convection ? static_cast<int>(CaeUtFilmCoefficient) : UnitTypeOf(type);
  TableRows rows;
  // A temperature-dependent convection or heat generation needs its graph, which FillHeat or
  // OnTable made; its points become the table rows.
  if ((convection || generation) && heat.m_bTempDependent) {
    const CaeGraph* graph = convection ? heat.m_pFilmGraph.get() : heat.m_pHeatGenGraph.get();
    CAE_CHECK(graph != nullptr);
    GraphRows(graph, rows);
  }
  // Only component 0 is fixed, so the builders get just the first value.
  int free[6] = {0, 1, 1, 1, 1, 1};
  double values[3] = {ToNative(unit, heat.m_dValue), 0.0, 0.0};
  CSymbolPP& symbol = sheet.m_symbolPage;
  // Only non-tabled conditions set the symbol's reference vector, from the native value.
  if (!convection && !generation) symbol.m_refVector = CaeVector(values[0], 0, 0);
  symbol.StoreDefaults();
  const int colour = symbol.GetColor();
  const double size = symbol.GetSymbolSize();
  const int constant = 1 - heat.m_bTempDependent;
  const ConvectionValues convectionValues{.name = name,
                                          .colour = colour,
                                          .symbolScale = size,
                                          .conditionType = type,
                                          .constant = constant,
                                          .filmCoefficient = ToNative(CaeUtFilmCoefficient, heat.m_dConstantValue),
                                          .ambientTemperature = ToNative(CaeUtTemperature, heat.m_dValue)};
  const double heatGeneration = ToNative(unit, heat.m_dConstantValue);
  CadInterface& cad = CadInterface::Current();
  // Heat conditions are always built in a system made with frame 0 and an empty coordinate type.
  const std::unique_ptr<CaeCoordSys> global(CadMakeCoordSys("", 0));
  if (modify) {
    if (convection)
      cad.EditConvection(dynamic_cast<AttLbcConv*>(&target), convectionValues, rows);
    else if (generation)
      cad.EditHeatGeneration(dynamic_cast<AttLbcHgen*>(&target), name, colour, size, type, constant, heatGeneration,
                             rows);
    else
      cad.EditLbc(&target, name, colour, size, type, free, values, global.get());
  } else {
    AcBrEntity* geometry = sheet.m_geomPage.m_pGeometry;
    if (convection)
      cad.CreateConvection(convectionValues, rows, geometry);
    else if (generation)
      cad.CreateHeatGeneration(name, colour, size, type, constant, heatGeneration, rows, geometry);
    else
      cad.CreateLbc(name, colour, size, type, free, values, global.get(), geometry);
    // The heat start type is remembered only on creation.
    UIAttRemembered().heat = type;
  }
  cad.FlushGraphics();
  // A modification ends the loop with 1 returned; a creation continues it only with Add Another.
  return modify ? 1 : sheet.m_bAddAnother;
}
