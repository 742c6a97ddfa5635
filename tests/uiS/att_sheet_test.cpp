// The attribute sheet against a CAD interface that records what it is asked: the tables that
// turn a category and a geometry into a condition code, values typed in host units reaching the
// builders in native ones, every refusal leaving the drawing untouched, the Face coordinates
// freeing the components they hide, and the sheet never outliving a failed build.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amg/CaeConfig.h"
#include "amg/CaeCoordSys.h"
#include "amg/CaeExcept.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadResources.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlMateRel.h"
#include "fea/AnlModel.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/CaeElem.h"
#include "fea/CaeFunc.h"
#include "fea/FerResult.h"
#include "gui/dialogs/common/UISelectPromptDlg.h"
#include "gui/dialogs/lbc/UIAttCommands.h"
#include "gui/dialogs/lbc/UIAttPS.h"
#include "gui/dialogs/model/UIMateRelPP.h"
#include "gui/dialogs/model/UISelectModelDlg.h"
#include "gui/graph2d/UIGraphEditDlg.h"
#include "mfc/user_actions.h"
#include "mfc/winapi.h"
#include "res/ResourceIds.h"
#include "test_env.h"
#include "uis_fixture.h"

namespace {
using uistest::kNewtonsPerPoundForce;
// Only the address of this int matters: it gives a distinct non-null pointer that stands for the
// picked face, and BuilderCad only compares it.
int gFaceToken = 0;
AcBrEntity* const kPickedFace = reinterpret_cast<AcBrEntity*>(&gFaceToken);
// Same for the picked solid.
int gSolidToken = 0;
AcBrEntity* const kPickedSolid = reinterpret_cast<AcBrEntity*>(&gSolidToken);

// One builder call as the CAD interface saw it.
struct Built {
  // The builder method that was called.
  std::string call;
  // The condition code passed to the builder, the colour for CreateMateRelation, and 0 for
  // prescribed temperatures.
  int type = 0;
  std::string name;
  // The six flags copied from CreateLbc or EditLbc; left zero for the other calls.
  int free[6] = {};
  // Three values copied from the call. Convection stores film then ambient, heat generation stores
  // its value, and prescribed temperatures store model then reference.
  double values[3] = {};
  // The picked entity passed to a create call; nullptr for edits, temperatures and mating
  // relations.
  AcBrEntity* entity = nullptr;
};

// A CAD interface that records picks and builder calls instead of drawing anything, so tests can
// read back exactly what the sheet asked for.
class BuilderCad : public uistest::RecordingCad {
 public:
  // Kind 2 returns the face token and kind 1 the solid token; any other kind picks nothing.
  AcBrEntity* PickEntity(int kind) override {
    picks.push_back(kind);
    return kind == 2 ? kPickedFace : kind == 1 ? kPickedSolid : nullptr;
  }
  // Maps the two tokens back to their topology; any other pointer is None.
  TopologyKind GetTopologyKind(AcBrEntity* entity) override {
    return entity == kPickedFace    ? TopologyKind::Face
           : entity == kPickedSolid ? TopologyKind::Body
                                    : TopologyKind::None;
  }
  int CreateLbc(CaeString name, int, double, int type, int* free, double* values, CaeCoordSys* system,
                AcBrEntity* entity) override {
    (void)system;  // the caller keeps its system
    // Throwing before anything is recorded keeps built unchanged on a failed build.
    if (failBuild) throw CaeExcept(CaeString("build failed"), 0xc0000fa2);
    Built b{"CreateLbc", type, name.Text(), {}, {}, entity};
    for (int i = 0; i < 6; ++i) b.free[i] = free[i];
    for (int i = 0; i < 3; ++i) b.values[i] = values[i];
    built.push_back(b);
    return 1;
  }
  // Each convection call also appends one table holding its rows as (temperature, value), in the
  // order the list yields them.
  int CreateConvection(CaeString name, int, double, int type, int, double film, double ambient,
                       CaeList<AttTableTempValue>& table, AcBrEntity* entity) override {
    built.push_back(Built{"CreateConvection", type, name.Text(), {}, {film, ambient, 0.0}, entity});
    tables.emplace_back();
    for (AttTableTempValue* row : table) tables.back().emplace_back(row->Temp(), row->Value());
    return 1;
  }
  int CreateHeatGeneration(CaeString name, int, double, int type, int, double value, CaeList<AttTableTempValue>& table,
                           AcBrEntity* entity) override {
    built.push_back(Built{"CreateHeatGeneration", type, name.Text(), {}, {value, 0.0, 0.0}, entity});
    tables.emplace_back();
    for (AttTableTempValue* row : table) tables.back().emplace_back(row->Temp(), row->Value());
    return 1;
  }
  // Each edit records its values like a create and also records the condition it replaces in
  // edited.
  void EditLbc(AttBaseLbc* old, CaeString name, int, double, int type, int* free, double* values,
               CaeCoordSys*) override {
    Built b{"EditLbc", type, name.Text(), {}, {}, nullptr};
    for (int i = 0; i < 6; ++i) b.free[i] = free[i];
    for (int i = 0; i < 3; ++i) b.values[i] = values[i];
    built.push_back(b);
    edited.push_back(old);
  }
  // Makes a real AttModelTemp, owned by temperatures, and adds it to the current load case. That
  // load case must exist, and later code can then find the temperature there.
  AttModelTemp* CreatePrescribedTemperature(CaeString name, int, double, double model, double reference, int) override {
    built.push_back(Built{"CreatePrescribedTemperature", 0, name.Text(), {}, {model, reference, 0.0}, nullptr});
    temperatures.push_back(std::make_unique<AttModelTemp>(FindLbcDescript(ToAttType(AttCode::BodyTemperature)), nullptr,
                                                          model, reference));
    AnlControl::GetCurrent()->CurrentLoadCase()->AddLbc(temperatures.back().get());
    return temperatures.back().get();
  }
  void EditPrescribedTemperature(AttModelTemp* old, CaeString name, int, double, double model,
                                 double reference) override {
    built.push_back(Built{"EditPrescribedTemperature", 0, name.Text(), {}, {model, reference, 0.0}, nullptr});
    edited.push_back(old);
  }
  // The colour is stored in the type field.
  void CreateMateRelation(CaeString name, int colour, double) override {
    built.push_back(Built{"CreateMateRelation", colour, name.Text(), {}, {}, nullptr});
  }
  std::vector<int> picks;
  std::vector<Built> built;
  std::vector<AttBaseLbc*> edited;
  // each convection's or heat generation's (temperature, value)
  std::vector<std::vector<std::pair<double, double>>> tables;
  std::vector<std::unique_ptr<AttModelTemp>> temperatures;
  bool failBuild = false;
};

using Step = uistest::RecordingDriver::Step;

// Fixture with a current analysis control holding the model "Plate", the load case "Loads" and the
// restraint case "Fixed". The remembered sheet state is reset before and after each test so no
// choice leaks between tests.
class AttSheetTest : public uistest::FrameTest {
 protected:
  // The string table is set before the application control and the recording CAD are made, and
  // TearDown releases them in reverse order.
  void SetUp() override {
    FrameTest::SetUp();
    resources_.emplace(1);
    appControl_ = std::make_unique<CadAppControl>();
    cad_ = std::make_unique<BuilderCad>();
    control_.SetCurrent();
    control_.SetCurrentAnlModel(control_.NewAnlModel(CaeString("Plate"), static_cast<AnlType>(0)));
    control_.SetCurrentLoadCase(control_.NewLoadCase(CaeString("Loads")));
    control_.SetCurrentRestraintCase(control_.NewRestraintCase(CaeString("Fixed")));
    UIAttResetModuleState();
  }
  void TearDown() override {
    UIAttResetModuleState();
    cad_.reset();
    appControl_.reset();
    resources_.reset();
    FrameTest::TearDown();
  }
  BuilderCad& cad() { return *cad_; }
  // Queues the steps on the driver, which hands each one, in order, to the next window it shows.
  void run(std::vector<Step> steps) {
    for (auto& step : steps) driver.add(std::move(step));
  }

  // dynamic_cast to a reference throws if the window is not a property sheet, so a step that lands
  // on the wrong window fails loudly.
  static CPropertySheet& Sheet(CWnd& window) { return dynamic_cast<CPropertySheet&>(window); }
  static CWnd& Page(CWnd& window) { return *Sheet(window).GetActivePage(); }
  static void Type(CWnd& window, int id, const char* text) { Page(window).GetDlgItem(id)->SetWindowText(text); }
  static void Check(CWnd& window, int id) { static_cast<CButton*>(Page(window).GetDlgItem(id))->SetCheck(1); }
  static void Uncheck(CWnd& window, int id) { static_cast<CButton*>(Page(window).GetDlgItem(id))->SetCheck(0); }
  // Setting the selection does not notify the page, so CBN_SELCHANGE is sent by hand to make the
  // page react as it would to a user's choice.
  static void Choose(CWnd& window, int id, int index) {
    CWnd& page = Page(window);
    static_cast<CComboBox*>(page.GetDlgItem(id))->SetCurSel(index);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
  }
  // ClickOnPage sends the click to the active page's control, while Press sends it to the sheet,
  // whose buttons are OK, Cancel and Add.
  static void ClickOnPage(CWnd& window, int id) { Page(window).SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  static void Press(CWnd& window, int id) { window.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Picks the face on the Geometry tab (the last tab), which brings the first page back.
  static void PickFace(CWnd& window) {
    CPropertySheet& sheet = Sheet(window);
    sheet.SetActivePage(sheet.GetPageCount() - 1);
    ClickOnPage(window, IDC_GEOM_FACE);
  }
  static void PickSolid(CWnd& window) {
    CPropertySheet& sheet = Sheet(window);
    sheet.SetActivePage(sheet.GetPageCount() - 1);
    ClickOnPage(window, IDC_GEOM_SOLID);
  }
  // The heat page's value by temperature.
  static void TemperatureDependent(CWnd& window) {
    // Both boxes are set because checking one does not clear the other here.
    Check(window, IDC_HEAT_TEMP_DEPENDENT);
    Uncheck(window, IDC_HEAT_CONSTANT);
  }
  // Types the graph editor's current row, then moves one row down.
  static void TypeRow(CWnd& editor, const char* temperature, const char* value) {
    // The user actions return an empty string when they succeed, hence each is expected to equal
    // "".
    HWND page = dynamic_cast<CGraphEditDlg&>(editor).m_tablePage.m_hWnd;
    EXPECT_EQ(mfc::userSetText(page, IDC_GTABLE_EDIT0, temperature), "");
    EXPECT_EQ(mfc::userSetText(page, IDC_GTABLE_EDIT0 + 1, value), "");
    EXPECT_EQ(mfc::userKey(page, IDC_GTABLE_LIST, VK_DOWN), "");
  }

 private:
  // Optional so that it can be made in SetUp after the frame fixture and released in TearDown
  // before it.
  std::optional<ResourceSetter> resources_;
  std::unique_ptr<CadAppControl> appControl_;
  std::unique_ptr<BuilderCad> cad_;
  AnlControl control_{"plate"};
};

// ---- tables ----

struct ResolveRow {
  // The sheet index is 0 for loads, 1 for restraints and 2 for heat. Geometry kinds are 1 solid, 2
  // face, 3 edge and 4 vertex, and kindOut is the kind the call leaves behind.
  const char* name;
  int sheet;
  int category;
  int kindIn;
  int type;
  int kindOut;
};

// ResolveAttType takes the geometry kind by reference and may change it to the one the condition
// needs. For example pressure picked on a vertex (4) comes back as a face (2), and acceleration on
// a face as a solid (1). A combination with no condition gives 0 and keeps the kind as passed.
TEST_F(AttSheetTest, CategoryAndGeometryResolveToConditionCodes) {
  constexpr int kNoCode = 0;  // the answer when no condition fits
  const ResolveRow rows[] = {
      {"distributed force on a face", 0, 0, 2, ToAttType(AttCode::FaceDistributedForce), 2},
      {"distributed force on a vertex is a vertex force", 0, 0, 4, ToAttType(AttCode::VertexForce), 4},
      {"distributed force on a solid has no code", 0, 0, 1, kNoCode, 1},
      {"total force on an edge", 0, 1, 3, ToAttType(AttCode::EdgeTotalForce), 3},
      {"total force on a vertex", 0, 1, 4, ToAttType(AttCode::VertexForce), 4},
      {"enforced displacement on a face", 0, 2, 2, ToAttType(AttCode::FaceEnforcedDisplacement), 2},
      {"pressure forces the face", 0, 3, 4, ToAttType(AttCode::Pressure), 2},
      {"moment forces the face", 0, 4, 1, ToAttType(AttCode::Moment), 2},
      {"acceleration forces the solid", 0, 5, 2, ToAttType(AttCode::Acceleration), 1},
      {"gravity on any sheet forces the solid", 2, 6, 3, ToAttType(AttCode::Gravity), 1},
      {"spin", 1, 7, 2, ToAttType(AttCode::Spin), 1},
      {"temperature", 0, 8, 2, ToAttType(AttCode::BodyTemperature), 1},
      {"custom restraint on an edge", 1, 0, 3, ToAttType(AttCode::EdgeRestraint), 3},
      {"pinned restraint forces the face", 1, 1, 3, ToAttType(AttCode::PinnedRestraint), 2},
      {"restraint category 2 has no code", 1, 2, 2, kNoCode, 2},
      {"acceleration on a restraint sheet", 1, 5, 2, kNoCode, 2},
      {"convection forces the face", 2, 0, 3, ToAttType(AttCode::FaceConvection), 2},
      {"volumetric heat flow forces the solid", 2, 1, 2, ToAttType(AttCode::VolumetricHeatFlow), 1},
      {"fixed temperature on a vertex", 2, 2, 4, ToAttType(AttCode::VertexFixedTemperature), 4},
      {"heat flux forces the face", 2, 3, 1, ToAttType(AttCode::FaceHeatFlux), 2},
      {"heat flow on a face has no code", 2, 4, 2, kNoCode, 2},
      {"heat flow on an edge", 2, 4, 3, ToAttType(AttCode::EdgeHeatFlow), 3},
      {"no geometry where the table chooses", 0, 1, 0, kNoCode, 0},
      {"category above 8", 0, 9, 2, kNoCode, 2},
  };
  for (const ResolveRow& row : rows) {
    int kind = row.kindIn;
    // The kind is reset from the row each time, since the call may overwrite it.
    EXPECT_EQ(CAttPS::ResolveAttType(row.sheet, row.category, kind), row.type) << row.name;
    EXPECT_EQ(kind, row.kindOut) << row.name;
  }
}

// The reverse lookup: a condition code gives back the category index and the sheet's default name.
// A code with no condition gives -1 and an empty name.
TEST_F(AttSheetTest, EveryCodeComesBackToItsCategoryAndName) {
  struct Row {
    int type;
    int category;
    const char* name;
  };
  const Row rows[] = {
      {ToAttType(AttCode::VertexForce), 1, "Total Force"},
      {ToAttType(AttCode::FaceDistributedForce), 0, "Distributed Force"},
      {ToAttType(AttCode::Pressure), 3, "Pressure"},
      {ToAttType(AttCode::FaceRestraint), 0, "Custom Restraint"},
      {ToAttType(AttCode::EdgeEnforcedDisplacement), 2, "Enforced Displacement"},
      {ToAttType(AttCode::Spin), 7, "Spin"},
      {ToAttType(AttCode::BodyTemperature), 8, "Temperature"},
      {ToAttType(AttCode::VertexHeatFlow), 4, "Heat Flow"},
      {ToAttType(AttCode::FaceHeatFlux), 3, "Heat Flux"},
      {ToAttType(AttCode::FaceConvection), 0, "Convection"},
      {ToAttType(AttCode::VolumetricHeatFlow), 1, "Volumetric Heat Flow"},
      {ToAttType(AttCode::EdgeFixedTemperature), 2, "Fixed Temperature"},
      {ToAttType(AttCode::PinnedRestraint), 1, "Pinned Restraint"},
      {ToAttType(AttCode::Moment), 4, "Moment"},
      {27, -1, ""},  // no condition type has 27
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CAttPS::ValueCategory(row.type), row.category) << row.type;
    EXPECT_EQ(std::string(static_cast<const char*>(CAttPS::DefaultName(row.type))), row.name) << row.type;
  }
}

// The mask is built as 1 << kind for each allowed kind from 1 to 4. For example loads with
// category 0 allow face and edge, 4 | 8 = 12, and heat with category 9 allows nothing.
TEST_F(AttSheetTest, AllowedGeometryFollowsSheetAndCategory) {
  // Bits 2 solid, 4 face, 8 edge, 16 vertex.
  struct Row {
    int sheet;
    int category;
    int mask;
  };
  const Row rows[] = {{0, 0, 4 | 8}, {0, 1, 4 | 8 | 16}, {0, 3, 4}, {0, 6, 2},      {1, 0, 4 | 8 | 16},
                      {1, 1, 4},     {2, 0, 4},          {2, 1, 2}, {2, 4, 8 | 16}, {2, 9, 0}};
  for (const Row& row : rows) {
    int mask = 0;
    for (int kind = 1; kind <= 4; ++kind)
      if (CAttPS::IsKindAllowed(row.sheet, row.category, kind)) mask |= 1 << kind;
    EXPECT_EQ(mask, row.mask) << row.sheet << "/" << row.category;
  }
}

// ---- loads ----

TEST_F(AttSheetTest, TotalForceTypedInPoundsReachesTheBuilderInNewtons) {
  // The host system is set to English units for the typing and restored before any assertion, so a
  // failing assertion cannot leave it installed for later tests.
  CaeUnitSystem english(CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz);
  CaeUnitSystem* previous = CaeUnitSystem::SetHostSystem(&english);
  // Preselects the load type the new sheet opens with.
  UIAttRemembered().load = ToAttType(AttCode::FaceTotalForce);
  run({[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "-224.809"); }, [](CWnd& w) { PickFace(w); },
       [](CWnd& w) { Press(w, IDOK); }});
  // UIAttNew opens the loads sheet and runs the queued steps against it, returning once the sheet
  // has closed.
  UIAttNew(0);
  CaeUnitSystem::SetHostSystem(previous);
  ASSERT_EQ(cad().built.size(), 1u);
  const Built& b = cad().built[0];
  EXPECT_EQ(b.type, ToAttType(AttCode::FaceTotalForce));
  // The builder receives "Total_Force", not the "Total Force" that DefaultName gives.
  EXPECT_EQ(b.name, "Total_Force");
  EXPECT_EQ(b.entity, kPickedFace);
  // Typed pounds-force become newtons: the value from the field times the conversion factor, about
  // -1000 N, as the modify test shows in reverse.
  EXPECT_NEAR(b.values[2], -224.809 * kNewtonsPerPoundForce, 1e-3);
  EXPECT_EQ(b.values[0], 0.0);
  const int free[6] = {0, 0, 0, 1, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b.free[i], free[i]) << i;
  EXPECT_EQ(UIAttPendingSheet(), nullptr);
}

TEST_F(AttSheetTest, PressureHandsOnlyItsNormalValue) {
  // The hidden first two values of a scalar load are typed but never applied.
  run({[](CWnd& w) { Type(w, IDC_LOAD_VALUE1, "7"); }, [](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "5"); },
       [](CWnd& w) { PickFace(w); }, [](CWnd& w) { Press(w, IDOK); }});
  UIAttNew(0);
  ASSERT_EQ(cad().built.size(), 1u);
  EXPECT_EQ(cad().built[0].type, ToAttType(AttCode::Pressure));
  EXPECT_EQ(cad().built[0].values[0], 0.0);
  // The first flag is 1 while the typed first value is dropped.
  EXPECT_EQ(cad().built[0].free[0], 1);
  EXPECT_NEAR(cad().built[0].values[2], 5.0, 1e-12);
}

// Add builds the current condition and opens a fresh sheet, so the three steps after it act on a
// new sheet. OK then builds the second condition and ends the loop.
TEST_F(AttSheetTest, AddOpensAFreshSheetAndOkEndsTheLoop) {
  run({[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "1"); }, [](CWnd& w) { PickFace(w); },
       [](CWnd& w) { Press(w, ID_APPLY_NOW); }, [](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "2"); },
       [](CWnd& w) { PickFace(w); }, [](CWnd& w) { Press(w, IDOK); }});
  UIAttNew(0);
  ASSERT_EQ(cad().built.size(), 2u);
  EXPECT_NEAR(cad().built[0].values[2], 1.0, 1e-12);
  EXPECT_NEAR(cad().built[1].values[2], 2.0, 1e-12);
}

// Every refusal leaves the sheet open; the test then cancels it: nothing is built.
struct Refusal {
  const char* name;
  int kind;
  std::vector<Step> steps;
  // nullptr means no box is checked, as for plain cancels.
  const char* message;  // the box shown, empty for the platform's own
};

// A Cancel step follows each case's own steps and closes the sheet that the refusal left open. For
// the cancel rows it is the only way the sheet closes.
TEST_F(AttSheetTest, RefusalsAndCancelBuildNothing) {
  const std::vector<Refusal> cases = {
      {"no geometry",
       0,
       {[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "5"); }, [](CWnd& w) { Press(w, IDOK); }},
       "Geometry selection required."},
      {"all values zero",
       0,
       {[](CWnd& w) { PickFace(w); }, [](CWnd& w) { Press(w, IDOK); }},
       "Please enter at least one non-zero load value."},
      {"not a number",
       0,
       {[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "abc"); }, [](CWnd& w) { PickFace(w); },
        [](CWnd& w) { Press(w, IDOK); }},
       ""},
      {"nothing restrained",
       1,
       {[](CWnd& w) { Uncheck(w, IDC_REST_FIXED_T1); }, [](CWnd& w) { Uncheck(w, IDC_REST_FIXED_T2); },
        [](CWnd& w) { Uncheck(w, IDC_REST_FIXED_T3); }, [](CWnd& w) { PickFace(w); }, [](CWnd& w) { Press(w, IDOK); }},
       "Please restrain at least one component."},
      {"heat flux of zero",
       2,
       {[](CWnd& w) { Choose(w, IDC_HEAT_TYPE, CAttPS::kHeatFlux); }, [](CWnd& w) { PickFace(w); },
        [](CWnd& w) { Press(w, IDOK); }},
       "Please enter a non-zero value."},
      {"cancel", 0, {[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "5"); }, [](CWnd& w) { PickFace(w); }}, nullptr},
      {"restraint cancelled", 1, {[](CWnd& w) { PickFace(w); }}, nullptr},
      {"restraint symbol size of 0",
       1,
       {[](CWnd& w) { PickFace(w); }, [](CWnd& w) { Sheet(w).SetActivePage(1); },
        [](CWnd& w) { Type(w, IDC_SYMBOL_SIZE, "0"); }, [](CWnd& w) { Press(w, IDOK); }},
       ""},
      {"heat value not a number",
       2,
       {[](CWnd& w) { Type(w, IDC_HEAT_VALUE, "warm"); }, [](CWnd& w) { PickFace(w); },
        [](CWnd& w) { Press(w, IDOK); }},
       ""},
      {"heat cancelled",
       2,
       {[](CWnd& w) { Type(w, IDC_HEAT_CONSTANT_VALUE, "25"); }, [](CWnd& w) { PickFace(w); }},
       nullptr},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    cad().built.clear();
    const size_t boxesBefore = driver.boxes().size();
    run(c.steps);
    run({[](CWnd& w) { Press(w, IDCANCEL); }});
    UIAttNew(c.kind);
    EXPECT_TRUE(cad().built.empty());
    EXPECT_EQ(UIAttPendingSheet(), nullptr);
    // Rows without a message end here because no box is expected.
    if (!c.message) continue;
    ASSERT_GT(driver.boxes().size(), boxesBefore);
    // An empty message means a box must appear but its text, which comes from the platform, is not
    // compared.
    if (*c.message) {
      EXPECT_EQ(driver.boxes().back().text, c.message);
    }
  }
}

// Without a current set the add loops take the only live one, ask which one when there are
// several, and refuse with their message when there is none or the question is cancelled.
TEST_F(AttSheetTest, AMissingCurrentSetIsPickedOrAskedForBeforeAnySheet) {
  // Member pointers let one loop drive both loads and restraints through the same current, clear
  // and make calls.
  struct Kind {
    const char* name;
    int sheet;
    AttLbcCase* (AnlControl::*current)();
    void (AnlControl::*clear)();
    AttLbcCase* (AnlControl::*make)(const CaeString&);
    const char* message;
  };
  const Kind kinds[] = {
      {"loads", 0, &AnlControl::CurrentLoadCase, &AnlControl::ClearCurrentLoadCase, &AnlControl::NewLoadCase,
       "An open load set is required before issuing this command"},
      {"restraints", 1, &AnlControl::CurrentRestraintCase, &AnlControl::ClearCurrentRestraintCase,
       &AnlControl::NewRestraintCase, "An open restraint set is required before issuing this command"},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    AnlControl& control = *AnlControl::GetCurrent();
    // The set SetUp made current, and the only one that exists when the loop starts.
    AttLbcCase* only = (control.*kind.current)();
    ASSERT_NE(only, nullptr);
    std::vector<std::string> shown;
    // Logs which window appeared, the selection dialog or the sheet, and cancels it so UIAttNew
    // returns.
    auto record = [&shown](CWnd& w) {
      shown.push_back(dynamic_cast<CSelectModelDlg*>(&w) ? "Select Model" : "sheet");
      Press(w, IDCANCEL);
    };
    // The only live set, not current: made current, and the sheet opens.
    (control.*kind.clear)();
    size_t boxes = driver.boxes().size();
    run({record});
    UIAttNew(kind.sheet);
    EXPECT_EQ(shown, std::vector<std::string>{"sheet"});
    EXPECT_EQ((control.*kind.current)(), only);
    EXPECT_EQ(driver.boxes().size(), boxes);
    // Two sets, none current: the user is asked; Cancel refuses.
    AttLbcCase* other = (control.*kind.make)(CaeString("Other"));
    (control.*kind.clear)();
    shown.clear();
    run({record});
    UIAttNew(kind.sheet);
    EXPECT_EQ(shown, std::vector<std::string>{"Select Model"});
    // Cancelling the question leaves no current set and shows the refusal message.
    EXPECT_EQ((control.*kind.current)(), nullptr);
    ASSERT_EQ(driver.boxes().size(), boxes + 1);
    EXPECT_EQ(driver.boxes().back().text, kind.message);
    // No live set at all: refused at once.
    only->MarkAsErased();
    other->MarkAsErased();
    shown.clear();
    UIAttNew(kind.sheet);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(driver.boxes().size(), boxes + 2);
    EXPECT_EQ(driver.boxes().back().text, kind.message);
  }
  // None of these paths may reach the builder.
  EXPECT_TRUE(cad().built.empty());
}

// ---- restraints ----

TEST_F(AttSheetTest, FaceCoordinatesFreeTheComponentsTheyHide) {
  // A new restraint starts with its translations fixed; Face coordinates keep only the normal.
  run({[](CWnd& w) { Check(w, IDC_REST_FIXED_T1); },
       [](CWnd& w) { Choose(w, IDC_ATT_COORD_TYPE, CAttPS::kFaceCoordType); }, [](CWnd& w) { PickFace(w); },
       [](CWnd& w) { Press(w, IDOK); }});
  UIAttNew(1);
  ASSERT_EQ(cad().built.size(), 1u);
  EXPECT_EQ(cad().built[0].type, ToAttType(AttCode::FaceRestraint));
  // Only the third translation, the face normal, stays fixed; the other two translations and all
  // rotations are freed.
  const int free[6] = {1, 1, 0, 1, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cad().built[0].free[i], free[i]) << i;
}

TEST_F(AttSheetTest, NewRestraintOnASolidLeavesRotationsFree) {
  // A new restraint left as it opens fixes the three translations and leaves the three rotations
  // free.
  run({[](CWnd& w) { PickFace(w); }, [](CWnd& w) { Press(w, IDOK); }});
  UIAttNew(1);
  ASSERT_EQ(cad().built.size(), 1u);
  const int free[6] = {0, 0, 0, 1, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cad().built[0].free[i], free[i]) << i;
}

// ---- a sheet parked for "Change View" ----

// Closes the select prompt "Change View" left on screen (it deletes itself with its window).
void ClosePrompts() {
  // FromHandlePermanent yields only windows that have a permanent CWnd object, and the cast keeps
  // just the select prompts.
  for (HWND window : mfc::topLevelWindows())
    if (auto* prompt = dynamic_cast<CSelectPromptDlg*>(CWnd::FromHandlePermanent(window))) prompt->DestroyWindow();
}

// Change View parks the sheet: UIAttNew returns with the sheet pending and nothing built. The next
// command on the same drawing resumes that very sheet with its typed value, so a single OK builds
// 8.
TEST_F(AttSheetTest, ChangeViewKeepsTheSheetForItsDrawingOnly) {
  // Parked: the command that resumes finds the same sheet with what was typed.
  run({[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "8"); }, [](CWnd& w) { PickFace(w); },
       [](CWnd& w) {
         CPropertySheet& sheet = Sheet(w);
         sheet.SetActivePage(sheet.GetPageCount() - 1);
         ClickOnPage(w, IDC_GEOM_CHANGE_VIEW);
       }});
  UIAttNew(0);
  ASSERT_NE(UIAttPendingSheet(), nullptr);
  EXPECT_TRUE(cad().built.empty());
  ClosePrompts();
  // Clears the pick left waiting by Change View so that the next command runs.
  cmdClearPickPending();
  run({[](CWnd& w) { Press(w, IDOK); }});
  UIAttNew(0);
  ASSERT_EQ(cad().built.size(), 1u);
  EXPECT_NEAR(cad().built[0].values[2], 8.0, 1e-12);
  EXPECT_EQ(UIAttPendingSheet(), nullptr);

  // Parked, then another drawing: the sheet is dropped and a fresh one opens there.
  run({[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "9"); }, [](CWnd& w) { PickFace(w); },
       [](CWnd& w) {
         CPropertySheet& sheet = Sheet(w);
         sheet.SetActivePage(sheet.GetPageCount() - 1);
         ClickOnPage(w, IDC_GEOM_CHANGE_VIEW);
       }});
  UIAttNew(0);
  ASSERT_NE(UIAttPendingSheet(), nullptr);
  ClosePrompts();
  cmdClearPickPending();
  // Making another control current stands for switching drawings. The parked sheet must then be
  // dropped and a fresh one must open without the typed 9.
  AnlControl other{"other"};
  other.SetCurrent();
  other.SetCurrentAnlModel(other.NewAnlModel(CaeString("Other"), static_cast<AnlType>(0)));
  other.SetCurrentLoadCase(other.NewLoadCase(CaeString("Loads")));
  std::string shown;
  run({[&](CWnd& w) {
         CString text;
         Page(w).GetDlgItem(IDC_LOAD_VALUE3)->GetWindowText(text);
         shown = static_cast<const char*>(text);
       },
       [](CWnd& w) { Press(w, IDCANCEL); }});
  UIAttNew(0);
  EXPECT_NE(shown, "9");
  EXPECT_EQ(UIAttPendingSheet(), nullptr);
  // Still only the build of 8 from the first half.
  EXPECT_EQ(cad().built.size(), 1u);
}

// ---- a failed build ----

TEST_F(AttSheetTest, AFailedBuildLeavesNoSheetBehind) {
  // The builder throws on the next build. The exception leaves UIAttNew, and no sheet may stay
  // pending.
  cad().failBuild = true;
  run({[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "5"); }, [](CWnd& w) { PickFace(w); }, [](CWnd& w) { Press(w, IDOK); }});
  EXPECT_THROW(UIAttNew(0), CaeExcept);
  EXPECT_EQ(UIAttPendingSheet(), nullptr);
  // The next command starts afresh and builds.
  cad().failBuild = false;
  run({[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "6"); }, [](CWnd& w) { PickFace(w); }, [](CWnd& w) { Press(w, IDOK); }});
  UIAttNew(0);
  ASSERT_EQ(cad().built.size(), 1u);
  EXPECT_NEAR(cad().built[0].values[2], 6.0, 1e-12);
}

// ---- heat ----

TEST_F(AttSheetTest, ConvectionReachesTheBuilderWithFilmAndAmbient) {
  // Convection is the heat sheet's default. IDC_HEAT_VALUE holds the ambient temperature and
  // IDC_HEAT_CONSTANT_VALUE the film coefficient, which reach the builder as values[1] and
  // values[0] respectively.
  run({[](CWnd& w) { Type(w, IDC_HEAT_VALUE, "293.15"); }, [](CWnd& w) { Type(w, IDC_HEAT_CONSTANT_VALUE, "25"); },
       [](CWnd& w) { PickFace(w); }, [](CWnd& w) { Press(w, IDOK); }});
  UIAttNew(2);
  ASSERT_EQ(cad().built.size(), 1u);
  EXPECT_EQ(cad().built[0].call, "CreateConvection");
  EXPECT_EQ(cad().built[0].type, ToAttType(AttCode::FaceConvection));
  EXPECT_NEAR(cad().built[0].values[0], 25.0, 1e-9);
  EXPECT_NEAR(cad().built[0].values[1], 293.15, 1e-9);
}

TEST_F(AttSheetTest, TemperatureDependentConvectionWithoutTableIsRefused) {
  // Temperature dependent is chosen but no table is edited, so OK is refused with a box and the
  // queued Cancel closes the sheet.
  run({[](CWnd& w) { Type(w, IDC_HEAT_CONSTANT_VALUE, "25"); }, [](CWnd& w) { Check(w, IDC_HEAT_TEMP_DEPENDENT); },
       [](CWnd& w) { static_cast<CButton*>(Page(w).GetDlgItem(IDC_HEAT_CONSTANT))->SetCheck(0); },
       [](CWnd& w) { PickFace(w); }, [](CWnd& w) { Press(w, IDOK); }, [](CWnd& w) { Press(w, IDCANCEL); }});
  UIAttNew(2);
  EXPECT_TRUE(cad().built.empty());
  ASSERT_FALSE(driver.boxes().empty());
  EXPECT_EQ(driver.boxes().back().text, "A temperature dependent value needs a table.");
}

// Temperatures are absolute: a fixed or ambient temperature at or below absolute zero, in the
// host's temperature unit, and a film coefficient of 0 or below are refused on OK with the rule
// they break (the study tool's words) and nothing is built; -10 degC lies above absolute zero.
TEST_F(AttSheetTest, ImpossibleTemperaturesAndFilmCoefficientsAreRefusedWithTheRuleTheyBreak) {
  // A host system that types temperatures in degrees Celsius. For example -10 degC is native
  // 263.15 K, above absolute zero and accepted, while -300 degC lies below -273.15 degC and is
  // refused.
  CaeUnitSystem celsius(CaeMeter, CaeRadian, CaeCelsius, CaeNewton, CaeKilogram, CaeSecond, CaeJoule, CaeHertz);
  const char* const belowZero = "a temperature must lie above absolute zero (0 K)";
  const char* const film = "a film coefficient must lie above 0";
  const struct {
    const char* name;
    bool celsius;
    int category;
    const char* value;
    const char* film;  // convection only
    const char* rule;  // null: accepted
  } rows[] = {
      {"fixed at -10 K", false, CAttPS::kFixedTemperature, "-10", nullptr, belowZero},
      {"fixed at 0 K", false, CAttPS::kFixedTemperature, "0", nullptr, belowZero},
      {"fixed at -300 degC", true, CAttPS::kFixedTemperature, "-300", nullptr, belowZero},
      {"ambient at -10 K", false, CAttPS::kConvection, "-10", "25", belowZero},
      {"film of -5", false, CAttPS::kConvection, "293.15", "-5", film},
      {"film of 0", false, CAttPS::kConvection, "293.15", "0", film},
      {"fixed at -10 degC", true, CAttPS::kFixedTemperature, "-10", nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The previous host system is restored right after the command, before the row is judged.
    CaeUnitSystem* previous = CaeUnitSystem::SetHostSystem(row.celsius ? &celsius : nullptr);
    cad().built.clear();
    const size_t boxes = driver.boxes().size();
    const int category = row.category;
    const std::string value = row.value;
    // An empty film string means the film field is left as it opened.
    const std::string filmValue = row.film ? row.film : "";
    // Each step captures its own copy of the row's values.
    run({[category](CWnd& w) { Choose(w, IDC_HEAT_TYPE, category); },
         [value](CWnd& w) { Type(w, IDC_HEAT_VALUE, value.c_str()); },
         [filmValue](CWnd& w) {
           if (!filmValue.empty()) Type(w, IDC_HEAT_CONSTANT_VALUE, filmValue.c_str());
         },
         [](CWnd& w) { PickFace(w); }, [](CWnd& w) { Press(w, IDOK); }});
    // A refused row leaves the sheet open, so only then is a Cancel queued; an accepted row closes
    // on OK.
    if (row.rule) run({[](CWnd& w) { Press(w, IDCANCEL); }});
    UIAttNew(2);
    CaeUnitSystem::SetHostSystem(previous);
    EXPECT_EQ(UIAttPendingSheet(), nullptr);
    if (!row.rule) {
      ASSERT_EQ(cad().built.size(), 1u);
      EXPECT_EQ(cad().built[0].type, ToAttType(AttCode::FaceFixedTemperature));
      EXPECT_NEAR(cad().built[0].values[0], 263.15, 1e-9);
      EXPECT_EQ(driver.boxes().size(), boxes);
      continue;
    }
    EXPECT_TRUE(cad().built.empty());
    ASSERT_EQ(driver.boxes().size(), boxes + 1);
    const std::string box = driver.boxes().back().text;
    // The box quotes the offending text: the film value for the film rule, the temperature
    // otherwise. Matching on the row's rule pointer picks which one.
    const char* named = row.rule == film ? row.film : row.value;
    // rfind at position 0 returning 0 checks that the box starts with that text.
    EXPECT_EQ(box.rfind(std::string("The value ") + named + " ", 0), 0u) << box;
    EXPECT_NE(box.find(std::string("cannot be used: ") + row.rule + "."), std::string::npos) << box;
  }
}

// "Ta&ble..." edits the film coefficient against temperature in the graph editor: Cancel makes no
// table; with another CalculiX as the "Solver Program" (one without the built program's film and
// flux routines) a table whose film coefficient changes with temperature is refused as it is
// typed, saying why, and leaves no table; so is a row below absolute zero or with a film
// coefficient of 0; OK on rows of one value makes the film graph, whose points reach the builder
// as its table.
TEST_F(AttSheetTest, TheTableButtonEditsTheFilmGraphThatReachesTheBuilder) {
  // Configures a solver program other than the built one, which refuses film tables that vary with
  // temperature.
  CaeConfig::SetValue(CaeString("Solver Program"), CaeString("/usr/bin/ccx"), 0);
  std::string caption;
  // Makes a step that runs on the sheet after the editor has closed and checks that no film graph
  // was kept.
  const auto noGraph = [](const char* why) {
    return [why](CWnd& w) { EXPECT_EQ(dynamic_cast<CAttPS&>(w).m_heatPage.m_pFilmGraph, nullptr) << why; };
  };
  std::size_t boxesBefore = 0;
  // Sheet steps and editor steps alternate: each IDC_HEAT_TABLE click opens the graph editor,
  // which takes the next step, and the step after that runs on the sheet again.
  run({[](CWnd& w) { Type(w, IDC_HEAT_VALUE, "293.15"); }, TemperatureDependent,
       [](CWnd& w) { ClickOnPage(w, IDC_HEAT_TABLE); },
       [&](CWnd& editor) {
         CString text;
         editor.GetWindowText(text);
         caption = text.str();
         Press(editor, IDCANCEL);
       },
       noGraph("Cancel made no graph"), [](CWnd& w) { ClickOnPage(w, IDC_HEAT_TABLE); },
       [&](CWnd& editor) {
         TypeRow(editor, "300", "20");
         TypeRow(editor, "400", "30");
         boxesBefore = driver.boxes().size();
         Press(editor, IDOK);
       },
       noGraph("a varying table is refused"),
       [&](CWnd&) {
         ASSERT_EQ(driver.boxes().size(), boxesBefore + 1);
         EXPECT_NE(driver.boxes().back().text.find("The configured Solver Program takes no film coefficient or heat "
                                                   "generation that changes with temperature: only the solver "
                                                   "program built with Kestrum Inside reads such a table"),
                   std::string::npos)
             << driver.boxes().back().text;
       },
       // Rows keep the rules of values typed alone: no temperature at or below absolute zero and
       // no film coefficient at or below 0.
       [](CWnd& w) { ClickOnPage(w, IDC_HEAT_TABLE); },
       [&](CWnd& editor) {
         TypeRow(editor, "-5", "20");
         boxesBefore = driver.boxes().size();
         Press(editor, IDOK);
       },
       noGraph("a row below absolute zero is refused"),
       [&](CWnd&) {
         ASSERT_EQ(driver.boxes().size(), boxesBefore + 1);
         EXPECT_NE(driver.boxes().back().text.find("a temperature must lie above absolute zero (0 K)"),
                   std::string::npos)
             << driver.boxes().back().text;
       },
       [](CWnd& w) { ClickOnPage(w, IDC_HEAT_TABLE); },
       [&](CWnd& editor) {
         // Constant but zero, so the film rule refuses it rather than the solver rule.
         TypeRow(editor, "300", "0");
         TypeRow(editor, "400", "0");
         boxesBefore = driver.boxes().size();
         Press(editor, IDOK);
       },
       noGraph("a film coefficient of 0 is refused"),
       [&](CWnd&) {
         ASSERT_EQ(driver.boxes().size(), boxesBefore + 1);
         EXPECT_NE(driver.boxes().back().text.find("a film coefficient must lie above 0"), std::string::npos)
             << driver.boxes().back().text;
       },
       [](CWnd& w) { ClickOnPage(w, IDC_HEAT_TABLE); },
       [&](CWnd& editor) {
         // A constant, positive film across temperatures is accepted even by this solver, and it
         // becomes the graph handed to the builder.
         TypeRow(editor, "300", "20");
         TypeRow(editor, "400", "20");
         Press(editor, IDOK);
       },
       [](CWnd& w) { PickFace(w); }, [](CWnd& w) { Press(w, IDOK); }});
  UIAttNew(2);
  EXPECT_NE(caption.find("Film Coefficient  vs.  Temperature"), std::string::npos) << caption;
  ASSERT_EQ(cad().built.size(), 1u);
  EXPECT_EQ(cad().built[0].call, "CreateConvection");
  ASSERT_EQ(cad().tables.size(), 1u);
  ASSERT_EQ(cad().tables[0].size(), 2u);
  std::sort(cad().tables[0].begin(), cad().tables[0].end());  // rows arrive last first; readers sort them
  // Both sides are compared after converting the typed host values to native ones.
  EXPECT_NEAR(cad().tables[0][0].first, CaeUnit::HostToNative(CaeUtTemperature, 300), 1e-9);
  EXPECT_NEAR(cad().tables[0][0].second, CaeUnit::HostToNative(CaeUtFilmCoefficient, 20), 1e-9);
  EXPECT_NEAR(cad().tables[0][1].first, CaeUnit::HostToNative(CaeUtTemperature, 400), 1e-9);
  EXPECT_NEAR(cad().tables[0][1].second, CaeUnit::HostToNative(CaeUtFilmCoefficient, 20), 1e-9);
}

// With the solver program built with the engine (no "Solver Program" configured, so it runs), a
// film coefficient or a heat generation that changes with temperature is taken as typed: no
// message, and its rows reach the builder as the condition's table.
TEST_F(AttSheetTest, TheBuiltSolverProgramTakesATableThatChangesWithTemperature) {
  // Needs the solver program built with the engine, which takes tables that vary with temperature.
  if (AnlJob::BuiltSolverProgram().empty()) GTEST_SKIP() << kestrum::test::kNoBuiltSolverProgram;
  struct Row {
    const char* name;
    int type;  // the index in the heat page's type list
    const char* call;
    int valueUnit;
  };
  // Convection is type index 0 and is picked on a face; heat generation is picked on a solid.
  const Row rows[] = {{"convection", 0, "CreateConvection", CaeUtFilmCoefficient},
                      {"heat generation", CAttPS::kVolumetricHeatFlow, "CreateHeatGeneration", CaeUtHeatGeneration}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cad().built.clear();
    cad().tables.clear();
    const std::size_t boxesBefore = driver.boxes().size();
    run({[&](CWnd& w) { Choose(w, IDC_HEAT_TYPE, row.type); }, [](CWnd& w) { Type(w, IDC_HEAT_VALUE, "293.15"); },
         TemperatureDependent, [](CWnd& w) { ClickOnPage(w, IDC_HEAT_TABLE); },
         [](CWnd& editor) {
           TypeRow(editor, "300", "20");
           TypeRow(editor, "400", "30");
           Press(editor, IDOK);
         },
         [&](CWnd& w) {
           CAttHeatPP& page = dynamic_cast<CAttPS&>(w).m_heatPage;
           EXPECT_NE(row.type == 0 ? page.m_pFilmGraph.get() : page.m_pHeatGenGraph.get(), nullptr);
         },
         [&](CWnd& w) { row.type == 0 ? PickFace(w) : PickSolid(w); }, [](CWnd& w) { Press(w, IDOK); }});
    UIAttNew(2);
    EXPECT_EQ(driver.boxes().size(), boxesBefore) << driver.boxes().back().text;
    ASSERT_EQ(cad().built.size(), 1u);
    EXPECT_EQ(cad().built[0].call, row.call);
    ASSERT_EQ(cad().tables.size(), 1u);
    ASSERT_EQ(cad().tables[0].size(), 2u);
    std::sort(cad().tables[0].begin(), cad().tables[0].end());
    EXPECT_NEAR(cad().tables[0][0].second, CaeUnit::HostToNative(row.valueUnit, 20), 1e-9);
    EXPECT_NEAR(cad().tables[0][1].second, CaeUnit::HostToNative(row.valueUnit, 30), 1e-9);
  }
}

// ---- body temperature from results ----

// The current model gets three nodes; the current result set a temperature at the nodes `ids`.
class ResultTemperatureTest : public AttSheetTest {
 protected:
  // Gives the current model a submodel with a mesh of three nodes, with ids 1 to 3 at x = 1, 2 and
  // 3. It also preselects body temperature as the load.
  void SetUp() override {
    AttSheetTest::SetUp();
    AnlModel* model = AnlControl::GetCurrent()->CurrentAnlModel();
    AnlSubModel* sub = model->NewSubModel();
    AmgMesh* mesh = model->NewMesh(nullptr);
    sub->SetMesh(mesh);
    CaeList<CaeNode> nodes;
    for (int i = 1; i <= 3; ++i) nodes.Append(new CaeNode(CaeVector(i, 0, 0), i));
    mesh->AddNodes(nodes);
    UIAttRemembered().load = ToAttType(AttCode::BodyTemperature);
  }
  void TearDown() override {
    // The result set is a member of this fixture, so it is cleared as current before the base
    // TearDown.
    AnlControl::GetCurrent()->ClearCurrentResultSet();
    AttSheetTest::TearDown();
  }
  // Every component of the result is first set to 0. A temperature result then gets 300 + 10 × id
  // at each node, so node 2 holds 320, and the set becomes current.
  void Results(int quantity, std::vector<long> ids) {
    auto* result = new FerResult(quantity);
    std::vector<double> values;
    for (long id : ids) values.push_back(300.0 + 10.0 * id);
    result->SetNodalData(0, ids, std::vector<double>(values.size() * result->NumComponents(), 0.0));
    if (quantity == FerQtyTemperature) result->SetNodalData(0, ids, values);
    set.AddResult(result);
    AnlControl::GetCurrent()->SetCurrentResultSet(&set);
  }
  // The temperatures from the results, against a reference typed as a designer would (the field
  // starts at 0, which lies at absolute zero in kelvin and is refused).
  static void FromResults(CWnd& w) {
    Uncheck(w, IDC_LOAD_CONSTANT_TEMP);
    Check(w, IDC_LOAD_RESULTS_TEMP);
    Type(w, IDC_LOAD_REF_TEMP, "293.15");
  }
  FerResultSet set{CaeString("Heat")};
};

// Each of the three nodes gets one nodal value taken from the results: 310, 320 and 330.
TEST_F(ResultTemperatureTest, OkGivesTheNewTemperatureTheResultsValuesNodeByNode) {
  Results(FerQtyTemperature, {1, 2, 3});
  run({[](CWnd& w) { PickSolid(w); }, [](CWnd& w) { FromResults(w); }, [](CWnd& w) { Press(w, IDOK); }});
  UIAttNew(0);
  ASSERT_EQ(cad().temperatures.size(), 1u);
  AttModelTemp& made = *cad().temperatures[0];
  EXPECT_EQ(made.IsResultsBased(), 1);
  ASSERT_EQ(made.NumFlbcs(), 3);
  for (AttFlbc* f = made.FirstFlbc(); f; f = made.NextFlbc())
    EXPECT_DOUBLE_EQ(f->Value()[0], 300.0 + 10.0 * f->GetNode()->Id());
}

TEST_F(ResultTemperatureTest, WithoutAUsableResultTheSheetRefusesAndBuildsNothing) {
  struct Row {
    const char* name;
    // The displacement row has nodal data but no temperature, while the last row's ids 7 and 8 are
    // not nodes of the mesh.
    int quantity;  // 0: no result set at all
    std::vector<long> ids;
    const char* message;
  };
  const Row rows[] = {
      {"no results", 0, {}, "The current results hold no temperature result."},
      {"no temperature among them", FerQtyDisplacement, {1, 2, 3}, "The current results hold no temperature result."},
      {"values at other nodes",
       FerQtyTemperature,
       {7, 8},
       "The temperature result has no values at the nodes of the current model."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.quantity) Results(row.quantity, row.ids);
    const size_t boxesBefore = driver.boxes().size();
    run({[](CWnd& w) { PickSolid(w); }, [](CWnd& w) { FromResults(w); }, [](CWnd& w) { Press(w, IDOK); },
         [](CWnd& w) { Press(w, IDCANCEL); }});
    UIAttNew(0);
    EXPECT_TRUE(cad().built.empty());
    ASSERT_GT(driver.boxes().size(), boxesBefore);
    EXPECT_EQ(driver.boxes().back().text, row.message);
    // Cleared after each row so that the next row starts from its own results only.
    AnlControl::GetCurrent()->ClearCurrentResultSet();
  }
}

// ---- modifying ----

// A condition of the current load set with the value (x, y, z) in native units.
std::unique_ptr<AttBaseLbc> LoadIn(AttLbcCase& set, AttCode code, CaeVector value, bool modelLevel) {
  // The set keeps only a raw pointer to the condition, so the returned owner must outlive every
  // use of that set. modelLevel chooses AttModelLbc, used here for gravity, over AttBaseLbc.
  CadInterface* cad = CadInterface::GetCurrent();
  const AttLbcDescript* descriptor = cad->FindLbcDescript(ToAttType(code));
  auto function = std::make_unique<CaeFuncLinear>();
  function->SetDefiningValuesVec(1, &value, nullptr, nullptr, nullptr);
  AttLbcComponents components;
  std::unique_ptr<AttBaseLbc> made;
  if (modelLevel)
    made = std::make_unique<AttModelLbc>(descriptor, function.release(), nullptr, &components);
  else
    made = std::make_unique<AttBaseLbc>(descriptor, function.release(), nullptr, &components);
  made->SetName(CaeString("Pull"));
  set.AddLbc(made.get());
  return made;
}

// A condition stored as -1000 N appears in the English host units as about -224.809 lbf. The
// modify sheet disables Add and lists just the one type. OK sends EditLbc with the original
// condition and the value back in native units, and UIAttModify returns 1.
TEST_F(AttSheetTest, ModifyShowsTheValueInHostUnitsAndKeepsTheType) {
  CaeUnitSystem english(CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz);
  CaeUnitSystem* previous = CaeUnitSystem::SetHostSystem(&english);
  auto load =
      LoadIn(*AnlControl::GetCurrent()->CurrentLoadCase(), AttCode::FaceTotalForce, CaeVector(0, 0, -1000), false);
  std::string shown;
  bool addEnabled = true;
  int types = 0;
  run({[&](CWnd& w) {
         CString text;
         Page(w).GetDlgItem(IDC_LOAD_VALUE3)->GetWindowText(text);
         shown = static_cast<const char*>(text);
         addEnabled = w.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
         types = static_cast<CComboBox*>(Page(w).GetDlgItem(IDC_LOAD_TYPE))->GetCount();
       },
       [](CWnd& w) { Press(w, IDOK); }});
  EXPECT_EQ(UIAttModify(load.get()), 1);
  CaeUnitSystem::SetHostSystem(previous);
  EXPECT_NEAR(std::stod(shown), -224.809, 1e-3) << shown;
  EXPECT_FALSE(addEnabled);
  EXPECT_EQ(types, 1);
  ASSERT_EQ(cad().built.size(), 1u);
  EXPECT_EQ(cad().built[0].call, "EditLbc");
  EXPECT_EQ(cad().built[0].type, ToAttType(AttCode::FaceTotalForce));
  EXPECT_NEAR(cad().built[0].values[2], -1000.0, 1e-6);
  EXPECT_EQ(cad().edited[0], load.get());
}

// The sheet shows the model and the stress-free reference temperature of a body temperature; OK
// hands each back in its own place, also after the reference temperature was typed anew.
TEST_F(AttSheetTest, ModifyingABodyTemperatureKeepsModelAndReferenceApart) {
  // A body temperature stored natively with model 100 and reference 20, put into the current load
  // case.
  cad().temperatures.push_back(
      std::make_unique<AttModelTemp>(cad().FindLbcDescript(ToAttType(AttCode::BodyTemperature)), nullptr, 100.0, 20.0));
  AttModelTemp& temperature = *cad().temperatures.back();
  temperature.SetName(CaeString("Heat"));
  AnlControl::GetCurrent()->CurrentLoadCase()->AddLbc(&temperature);
  const double hostModel = CaeUnit::NativeToHost(CaeUtTemperature, 100.0);
  // The host form of a new native reference of 35, typed in the second row.
  const double typedReference = CaeUnit::NativeToHost(CaeUtTemperature, 35.0);
  struct Row {
    const char* name;
    const char* typed;  // the reference typed anew, or null
    double reference;   // native
  };
  const std::string typed = std::to_string(typedReference);
  const Row rows[] = {{"unchanged", nullptr, 20.0}, {"reference typed", typed.c_str(), 35.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cad().built.clear();
    std::string shownModel;
    run({[&](CWnd& w) {
           CString text;
           Page(w).GetDlgItem(IDC_LOAD_VALUE3)->GetWindowText(text);
           shownModel = static_cast<const char*>(text);
           if (row.typed) Type(w, IDC_LOAD_REF_TEMP, row.typed);
         },
         [](CWnd& w) { Press(w, IDOK); }});
    EXPECT_EQ(UIAttModify(&temperature), 1);
    EXPECT_NEAR(std::stod(shownModel), hostModel, 1e-6) << shownModel;
    ASSERT_EQ(cad().built.size(), 1u);
    EXPECT_EQ(cad().built[0].call, "EditPrescribedTemperature");
    // The model temperature must come back as 100 in both rows, untouched by the reference field.
    EXPECT_NEAR(cad().built[0].values[0], 100.0, 1e-6) << "model temperature";
    EXPECT_NEAR(cad().built[0].values[1], row.reference, 1e-6) << "reference temperature";
  }
}

// A body temperature's model and reference temperatures are absolute: either typed at or below
// absolute zero is refused on OK with the rule, and the condition keeps its values.
TEST_F(AttSheetTest, ABodyTemperatureBelowAbsoluteZeroIsRefused) {
  // A negative reference or a model temperature of 0 is refused. The sheet stays open, the queued
  // Cancel closes it, and no edit reaches the builder.
  cad().temperatures.push_back(
      std::make_unique<AttModelTemp>(cad().FindLbcDescript(ToAttType(AttCode::BodyTemperature)), nullptr, 100.0, 20.0));
  AttModelTemp& temperature = *cad().temperatures.back();
  temperature.SetName(CaeString("Heat"));
  AnlControl::GetCurrent()->CurrentLoadCase()->AddLbc(&temperature);
  const struct {
    UINT control;
    const char* typed;
  } rows[] = {{IDC_LOAD_REF_TEMP, "-5"}, {IDC_LOAD_VALUE3, "0"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    cad().built.clear();
    const size_t boxes = driver.boxes().size();
    run({[&](CWnd& w) { Type(w, row.control, row.typed); }, [](CWnd& w) { Press(w, IDOK); },
         [](CWnd& w) { Press(w, IDCANCEL); }});
    UIAttModify(&temperature);
    EXPECT_TRUE(cad().built.empty());
    ASSERT_EQ(driver.boxes().size(), boxes + 1);
    const std::string box = driver.boxes().back().text;
    EXPECT_EQ(box.rfind(std::string("The value ") + row.typed + " ", 0), 0u) << box;
    EXPECT_NE(box.find("a temperature must lie above absolute zero (0 K)"), std::string::npos) << box;
  }
}

TEST_F(AttSheetTest, ASecondGravityAsksAndNoCreatesNothing) {
  // A model-level gravity already sits in the current load case when a new one is requested.
  auto gravity = LoadIn(*AnlControl::GetCurrent()->CurrentLoadCase(), AttCode::Gravity, CaeVector(0, 0, -9.81), true);
  UIAttRemembered().load = ToAttType(AttCode::Gravity);
  // No: nothing made or changed.
  driver.answer(IDNO);
  run({[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "-5"); }, [](CWnd& w) { PickSolid(w); },
       [](CWnd& w) { Press(w, IDOK); }});
  UIAttNew(0);
  ASSERT_FALSE(driver.boxes().empty());
  // After No the new sheet's values are thrown away and nothing reaches the builder.
  EXPECT_EQ(driver.boxes().back().text, "Gravity already defined, do you want to modify it ?");
  EXPECT_TRUE(cad().built.empty());
  // Yes: the existing Gravity opens in a Modify Attribute sheet with its own value.
  driver.answer(IDYES);
  std::string shown;
  // After Yes, the modify sheet is the window after the new sheet and shows the existing -9.81,
  // not the -5 typed. Cancel then leaves it unchanged.
  run({[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "-5"); }, [](CWnd& w) { PickSolid(w); }, [](CWnd& w) { Press(w, IDOK); },
       [&](CWnd& w) {
         CString text;
         Page(w).GetDlgItem(IDC_LOAD_VALUE3)->GetWindowText(text);
         shown = static_cast<const char*>(text);
       },
       [](CWnd& w) { Press(w, IDCANCEL); }});
  UIAttNew(0);
  EXPECT_NEAR(std::stod(shown), -9.81, 1e-9) << shown;
  EXPECT_TRUE(cad().built.empty());
}

// Add applies like OK: a value the data exchange refuses keeps the sheet open on its page.
TEST_F(AttSheetTest, ARejectedSymbolSizeStopsAddOnItsPage) {
  // Add validates like OK: a symbol size of 0 is refused, and the sheet stays on page 1 where the
  // value was typed.
  int activeAfter = -1;
  run({[](CWnd& w) { Type(w, IDC_LOAD_VALUE3, "5"); }, [](CWnd& w) { PickFace(w); },
       [](CWnd& w) { Sheet(w).SetActivePage(1); }, [](CWnd& w) { Type(w, IDC_SYMBOL_SIZE, "0"); },
       [](CWnd& w) { Press(w, ID_APPLY_NOW); }, [&](CWnd& w) { activeAfter = Sheet(w).GetActiveIndex(); },
       [](CWnd& w) { Press(w, IDCANCEL); }});
  UIAttNew(0);
  EXPECT_TRUE(cad().built.empty());
  EXPECT_EQ(activeAfter, 1);
}

// ---- mating relations ----

TEST_F(AttSheetTest, MatingProposesTheFirstFreeNumber) {
  // The pairs are owned by the vector while the model holds raw pointers. The proposal is the
  // lowest number not taken: with 2 and 3 taken it is 1, and after renaming the first pair to 1 it
  // is 2. Deleting the pair named 3 leaves only 1 taken, so 2 is still proposed.
  AnlModel* model = AnlControl::GetCurrent()->CurrentAnlModel();
  std::vector<std::unique_ptr<AnlMateRelPair>> pairs;
  for (const char* name : {"Mating Relation 2", "Mating Relation 3"}) {
    pairs.push_back(std::make_unique<AnlMateRelPair>());
    pairs.back()->SetName(CaeString(name));
    model->AddMateRelPair(pairs.back().get());
  }
  EXPECT_EQ(std::string(static_cast<const char*>(UIProposedMateRelName())), "Mating Relation 1");
  pairs[0]->SetName(CaeString("Mating Relation 1"));
  EXPECT_EQ(std::string(static_cast<const char*>(UIProposedMateRelName())), "Mating Relation 2");
  model->DeleteMateRelPair(pairs[1].get());  // an erased relation frees its name
  EXPECT_EQ(std::string(static_cast<const char*>(UIProposedMateRelName())), "Mating Relation 2");
}

// UICmdMateRel returns 0 when cancelled or refused and 1 when a relation is built. An empty name
// is refused with a box before the queued Cancel, and a plain OK takes the proposed name and
// colour.
TEST_F(AttSheetTest, MatingSheetCancelEmptyNameAndOk) {
  run({[](CWnd& w) { Press(w, IDCANCEL); }});
  EXPECT_EQ(UICmdMateRel(), 0);
  EXPECT_TRUE(cad().built.empty());
  run({[](CWnd& w) { Type(w, IDC_MATE_NAME, ""); }, [](CWnd& w) { Press(w, IDOK); },
       [](CWnd& w) { Press(w, IDCANCEL); }});
  EXPECT_EQ(UICmdMateRel(), 0);
  EXPECT_TRUE(cad().built.empty());
  ASSERT_FALSE(driver.boxes().empty());
  EXPECT_EQ(driver.boxes().back().text, "Please enter a name.");
  run({[](CWnd& w) { Press(w, IDOK); }});
  EXPECT_EQ(UICmdMateRel(), 1);
  ASSERT_EQ(cad().built.size(), 1u);
  EXPECT_EQ(cad().built[0].name, "Mating Relation 1");
  EXPECT_EQ(cad().built[0].type, 1);  // the first use proposes colour 1
}

TEST_F(AttSheetTest, MatingSymbolSizeOfZeroIsRefused) {
  // A symbol size of 0 on page 1 is refused with a box, and the queued Cancel then ends the
  // command.
  run({[](CWnd& w) { Sheet(w).SetActivePage(1); }, [](CWnd& w) { Type(w, IDC_SYMBOL_SIZE, "0"); },
       [](CWnd& w) { Press(w, IDOK); }, [](CWnd& w) { Press(w, IDCANCEL); }});
  EXPECT_EQ(UICmdMateRel(), 0);
  EXPECT_TRUE(cad().built.empty());
  EXPECT_FALSE(driver.boxes().empty());
}

// Without a current model the command refuses before any sheet opens, so no step is queued.
TEST_F(AttSheetTest, MatingWithoutAModelSaysSo) {
  AnlControl::GetCurrent()->ClearCurrentAnlModel();
  EXPECT_EQ(UICmdMateRel(), 0);
  ASSERT_FALSE(driver.boxes().empty());
  EXPECT_EQ(driver.boxes().back().text, "An open model is required prior to issuing this command");
  EXPECT_TRUE(cad().built.empty());
}

}  // namespace
