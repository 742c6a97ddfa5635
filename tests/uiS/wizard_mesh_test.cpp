// The guide's analyze wizard in the toolkit with the real engine, a real material library file and
// a CAD that records what it is asked to make: the slider's decimals and the mesh controls, the
// material rows stored or refused, the output requests and extraction methods, the start time's
// grace, and the faults of a failed hand-over, a re-picked solid, an empty library, a declined
// update and a refused start.
#include <gtest/gtest.h>

#include <limits>

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS_Shape.hxx>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AnlWriter.h"
#include "gui/dialogs/analysis/UISubmitAnalysis.h"
#include "gui/dialogs/analysis/UISubmitExecPP.h"
#include "gui/dialogs/units/UIMaterialPP.h"
#include "gui/wizard/UIAnalysisPages.h"
#include "gui/wizard/UIAnalysisWizard.h"
#include "gui/wizard/UIMeshPages.h"
#include "gui/wizard/UIMeshWizard.h"
#include "gui/wizard/UIWizBasePP.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/user_actions.h"
#include "res/ResourceIds.h"
#include "test_env.h"
#include "topo_ref_stub.h"
#include "uis_fixture.h"

namespace {

using kestrum::test::TopoRefStub;
using Step = uistest::RecordingDriver::Step;

// Each body is a box whose largest side the test chooses, a fifth of it thick: the engine
// estimates a tenth of it (half the thickness),
// in the range a hundredth to a half of it.
class BoxSource : public AmgShapeSource {
 public:
  // The shape is side × side/2 × side/5, with side taken from the map and 1.0 for a body not in
  // it. Worked case: side 50 gives a 50×25×10 box, an estimate of about 5, and ends of 0.50 and
  // 25.00.
  bool BodyShape(CaeTopoRef* body, TopoDS_Shape& shape) override {
    const double side = sides.count(body) ? sides[body] : 1.0;
    shape = BRepPrimAPI_MakeBox(side, side / 2, side / 5).Shape();
    return true;
  }
  // Reports no location for any reference.
  bool Locate(CaeTopoRef*, int&, int&) override { return false; }
  // Keyed by reference address, so body and otherBody can be given different sides.
  std::map<CaeTopoRef*, double> sides;
};

// A working mesh that counts its deletions.
class CountedMesh : public AmgMesh {
 public:
  // Only a reference to the counter is held, so the counter must outlive every mesh made this way.
  CountedMesh(CaeTopoRef* ref, int& deleted) : AmgMesh(ref), deleted_(deleted) {}
  ~CountedMesh() override { ++deleted_; }

 private:
  int& deleted_;
};

// What GenerateMesh received on one call. deferred is the mesh's flag at that moment, or -1 when
// the mesh pointer was null.
struct Handed {
  AmgMesh* mesh = nullptr;
  std::string material;
  int deferred = 0;
};

// The CAD side of the mesh wizard. It points at the copied library file and opens real libraries
// on it. It hands out picks from a queue, counts mesh deletions, and records every hand-over.
class WizardCad : public uistest::RecordingCad {
 public:
  CaeString& MaterialLibraryLocation(CaeString& path) override {
    // Writes the fixture's library path into the caller's string and returns that same string.
    path = CaeString(library.string());
    return path;
  }
  // Holds the last location the wizard stored. It stays empty when nothing was stored.
  void SetMaterialLibraryLocation(const char* path) override { storedLocation = path; }
  MaterialLibrary* OpenMaterialLibrary(const CaeString& path) override { return new MaterialLibrary(path); }
  // Casts to MaterialLibrary, so only objects returned by OpenMaterialLibrary may be passed here.
  void DeleteObject(void* object) override { delete static_cast<MaterialLibrary*>(object); }
  // Each call takes the front reference from picks. An empty queue means no pick, and the call
  // returns false without touching refs.
  bool PickMesh(CaeList<CaeTopoRef>& refs) override {
    if (picks.empty()) return false;
    refs.Append(picks.front());
    picks.erase(picks.begin());
    return true;
  }
  AmgMesh* CreateMeshEntity(CaeTopoRef* ref) override { return new CountedMesh(ref, deletedMeshes); }
  // The exception is thrown before anything is recorded. Otherwise the call is recorded and then
  // either deleted and nulled through the reference parameter, so the caller sees null, or kept in
  // owned.
  void GenerateMesh(AmgMesh*& mesh, const char* material, int, int, double, double) override {
    if (engineGivesUp) throw CaeExcept(CaeString("the mesher gave up"));
    handed.push_back({mesh, material, mesh ? mesh->GetDeferred() : -1});
    if (failHandOver) {
      delete mesh;  // the CAD removes a mesh it could not take
      mesh = nullptr;
      return;
    }
    // Meshes kept here are freed only when the CAD object is destroyed. deletedMeshes within a
    // test therefore counts only deletions by the wizard or a refused hand-over.
    owned.emplace_back(mesh);
  }

  // A CAD that works on what was selected before the command: the selection while there is one.
  CaeString* GetPreselection() override { return preselected ? &selection : nullptr; }

  std::filesystem::path library;
  std::string storedLocation;
  bool preselected = false;
  CaeString selection{"the solid selected before the command"};
  std::vector<CaeTopoRef*> picks;
  std::vector<Handed> handed;
  std::vector<std::unique_ptr<AmgMesh>> owned;
  // A nonzero argument is recorded as "record" and zero as "prepare". Together with "undo" this
  // gives the order the exception test checks.
  void PrepareUndo(int recording) override { undoCalls.push_back(recording ? "record" : "prepare"); }
  void UndoLastStep() override { undoCalls.push_back("undo"); }

  int deletedMeshes = 0;
  bool failHandOver = false;
  bool engineGivesUp = false;
  std::vector<std::string> undoCalls;
};

// Injected through UISetSubmitClock, so the execution page and the start check both read this
// fixed time.
std::time_t fixedNow = 0;
std::time_t FixedClock() { return fixedNow; }

// A local time at a whole minute, for the start-time rows.
std::time_t WholeMinute() {
  // All fields start at zero, so the seconds are 0 and the result falls exactly on a minute.
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 5;
  local.tm_mday = 15;
  local.tm_hour = 10;
  local.tm_min = 30;
  // -1 lets mktime decide whether daylight saving applies at that local time.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// Each test gets a fresh temporary copy of the material library, so writes never touch the source
// file. A current stress model named "Plate" is set up, and a BoxSource supplies shapes for picked
// bodies.
class MeshWizardTest : public uistest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The ResourceSetter is held in an optional so TearDown can destroy it at a chosen point,
    // after the application control.
    resources_.emplace(1);
    appControl_ = std::make_unique<CadAppControl>();
    // copy_file without options fails if the target exists. The fixture's temporary folder is new
    // for each test.
    std::filesystem::copy_file(kestrum::test::sourcePath("data/zq_fea.mat"), folder_.path() / "lib.mat");
    cad.library = folder_.path() / "lib.mat";
    control_.SetCurrent();
    model_ = control_.NewAnlModel(CaeString("Plate"), static_cast<AnlType>(0));
    control_.SetCurrentAnlModel(model_);
    // SetCurrent returns the source it replaced, which TearDown puts back.
    previousSource_ = AmgShapeSource::SetCurrent(&source);
    UICurrentMaterialName.Empty();
  }
  void TearDown() override {
    // The clock injection and command state are undone first. Then the objects are released in the
    // reverse order SetUp made them.
    UISetSubmitClock(nullptr);
    cmdResetState();
    AmgShapeSource::SetCurrent(previousSource_);
    appControl_.reset();
    resources_.reset();
    FrameTest::TearDown();
  }
  // Appends the steps to the driver's queue in the order given. The driver consumes them as the
  // wizard shows its pages.
  void run(std::vector<Step> steps) {
    for (auto& step : steps) driver.add(std::move(step));
  }
  // dynamic_cast to a reference throws std::bad_cast when the window is not a property sheet.
  static CPropertySheet& Sheet(CWnd& window) { return dynamic_cast<CPropertySheet&>(window); }
  static CWnd& Page(CWnd& window) { return *Sheet(window).GetActivePage(); }
  static void Type(CWnd& window, int id, const std::string& text) {
    // userSetText returns an empty string on success and a reason otherwise. Because the helper
    // returns void, the ASSERT only leaves the helper.
    ASSERT_EQ(mfc::userSetText(Page(window).m_hWnd, id, text.c_str()), "");
  }
  static std::string Text(CWnd& window, int id) {
    CString text;
    Page(window).GetDlgItem(id)->GetWindowText(text);
    return static_cast<const char*>(text);
  }
  static void Next(CWnd& window) { Sheet(window).PressButton(PSBTN_NEXT); }
  static void Back(CWnd& window) { Sheet(window).PressButton(PSBTN_BACK); }
  static void Cancel(CWnd& window) { Sheet(window).PressButton(PSBTN_CANCEL); }
  // The active page's template id identifies which page is showing.
  static UINT Active(CWnd& window) { return static_cast<CWizBasePP*>(Sheet(window).GetActivePage())->TemplateId(); }
  static CAMGWizPS& Wizard(CWnd& window) { return dynamic_cast<CAMGWizPS&>(window); }
  // Intro (existing or new material) and then Next.
  static Step Intro(bool existing) {
    return [existing](CWnd& w) {
      Page(w).CheckRadioButton(IDC_AMG_EXISTING_MATERIAL, IDC_AMG_NEW_MATERIAL,
                               existing ? IDC_AMG_EXISTING_MATERIAL : IDC_AMG_NEW_MATERIAL);
      Next(w);
    };
  }
  // The text of the most recent message box the driver saw, or an empty string when there has been
  // none.
  std::string LastBox() const { return driver.boxes().empty() ? std::string() : driver.boxes().back().text; }
  // The rows (native temperatures) the library file holds for `name`; empty without it.
  std::vector<double> RowsInFile(const char* name) const {
    // A new library object is opened on the file, so the rows are the ones actually written to
    // disk.
    MaterialLibrary library{CaeString(cad.library.string())};
    std::vector<double> rows;
    if (const CaeMaterial* material = library.Find(CaeString(name))) {
      CaeArray<double> temperatures;
      material->GetTemps(temperatures);
      for (int i = 0; i < temperatures.Count(); ++i) rows.push_back(*temperatures.ItemAt(i));
    }
    return rows;
  }
  // The new-material page's fields: name, temperature (native) and Young's modulus (native).
  static Step NewMaterial(const std::string& name, double kelvin, double modulus, double conductivity = 50,
                          double specificHeat = 460) {
    // Each value is converted from native to host units before typing, so the page converts it
    // back to the intended native value. Poisson's ratio has no unit and is typed as is.
    return [=](CWnd& w) {
      Type(w, IDC_AMG_NAME, name);
      Type(w, IDC_AMG_TEMPERATURE, std::to_string(CaeUnit::NativeToHost(CaeUtTemperature, kelvin)));
      Type(w, IDC_AMG_MODULUS, std::to_string(CaeUnit::NativeToHost(CaeUtStress, modulus)));
      Type(w, IDC_AMG_POISSON, "0.3");
      Type(w, IDC_AMG_DENSITY, std::to_string(CaeUnit::NativeToHost(CaeUtDensity, 7800)));
      Type(w, IDC_AMG_ULTIMATE, std::to_string(CaeUnit::NativeToHost(CaeUtStress, 4e8)));
      Type(w, IDC_AMG_YIELD, std::to_string(CaeUnit::NativeToHost(CaeUtStress, 2.5e8)));
      Type(w, IDC_AMG_CONDUCTIVITY, std::to_string(CaeUnit::NativeToHost(CaeUtConductivity, conductivity)));
      Type(w, IDC_AMG_SPECIFIC_HEAT, std::to_string(CaeUnit::NativeToHost(CaeUtSpecificHeat, specificHeat)));
      Next(w);
    };
  }

  WizardCad cad;
  BoxSource source;
  // Two distinct references, so BoxSource can give each its own size.
  TopoRefStub body{CaeTopoRef::kBody};
  TopoRefStub otherBody{CaeTopoRef::kBody};
  AnlControl control_{"plate"};
  AnlModel* model_ = nullptr;
  kestrum::test::TempDir folder_;

 private:
  std::optional<ResourceSetter> resources_;
  std::unique_ptr<CadAppControl> appControl_;
  AmgShapeSource* previousSource_ = nullptr;
};

// ---- tables ----

TEST(MeshWizardTables, OutputRequestsFollowTheAnalysisType) {
  const struct {
    int type;
    std::uint32_t bits;
  } rows[] = {
      {0, kUIOutReactionForces | kUIOutDisplacements | kUIOutStress},
      {1, kUIOutDisplacements | kUIOutStress},
      {2, kUIOutDisplacements | kUIOutStress},
      {3, kUIOutAppliedLoads | kUIOutReactionForces | kUIOutTemperature | kUIOutFlux},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    // Types 1 and 2 ask for the same outputs. Type 3 is the only one with temperature and flux.
    EXPECT_EQ(UIWizardOutputRequests(row.type).Value(), row.bits);
  }
}

TEST(MeshWizardTables, ExtractionMethodsMapRadioIndexToTheWritersCode) {
  const int codes[] = {AnlWriter::kModesLowest, AnlWriter::kModesAllInRange, AnlWriter::kModesAbove,
                       AnlWriter::kModesLowestInRange};
  // The four radio indices map in order to the writer's codes. An index outside 0–3, such as -1 or
  // 4, falls back to kModesLowest.
  for (int index = 0; index < 4; ++index) EXPECT_EQ(UIWizardModeMethod(index), codes[index]) << index;
  EXPECT_EQ(UIWizardModeMethod(-1), AnlWriter::kModesLowest);
  EXPECT_EQ(UIWizardModeMethod(4), AnlWriter::kModesLowest);
}

TEST(MeshWizardTables, ADeferredStartUpToTwoMinutesPastIsAccepted) {
  const std::time_t now = WholeMinute();
  const struct {
    int minutes;  // start relative to now
    bool accepted;
  } rows[] = {{-3, false}, {-2, true}, {-1, true}, {0, true}, {1, true}, {3, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.minutes);
    // Each row moves the start by whole minutes from a time at 0 seconds.
    const std::time_t at = now + row.minutes * 60;
    std::tm start{};
    localtime_r(&at, &start);
    // Worked case: the -2 row starts two whole minutes and 15 seconds before now, yet is accepted,
    // because the seconds are dropped. The -3 row is refused.
    start.tm_sec = 45;  // seconds are not part of a start
    EXPECT_EQ(UIStartTimeAccepted(start, now), row.accepted);
  }
}

TEST_F(MeshWizardTest, MaterialChecksNameEachFailingValueThermalOnesInEveryStudy) {
  // A set of values every study accepts. Each row changes exactly one of them.
  double good[CaeMaterial::kPropCount] = {};
  good[CaeMaterial::kConductivity] = 50;
  good[CaeMaterial::kSpecificHeat] = 460;
  good[CaeMaterial::kModulus] = 2e11;
  good[CaeMaterial::kPoisson] = 0.3;
  good[CaeMaterial::kDensity] = 7800;
  good[CaeMaterial::kUltimate] = 4e8;
  good[CaeMaterial::kYield] = 2.5e8;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    int prop;
    double value;
    const char* line;  // empty: accepted
    // The temperature is native, and each row keeps this value unless it gives its own.
    double temperature = 298.15;
  } rows[] = {
      {CaeMaterial::kModulus, 0, "Young's Modulus (above 0, at most "},
      {CaeMaterial::kModulus, inf, "Young's Modulus (above 0, at most "},
      {CaeMaterial::kModulus, 1e308, "Young's Modulus (above 0, at most "},
      {CaeMaterial::kModulus, 1.2e12, ""},
      {CaeMaterial::kPoisson, nan, "Poisson's Ratio (above 0 and below 0.499"},
      {CaeMaterial::kDensity, 1e308, "Mass Density (above 0, at most "},
      {CaeMaterial::kDensity, 22600, ""},
      {CaeMaterial::kYield, -inf, "Maximum Yield Stress (above 0, at most "},
      {CaeMaterial::kConductivity, 1e308, "Thermal Conductivity (above 0, at most "},
      {CaeMaterial::kSpecificHeat, nan, "Specific Heat (above 0, at most "},
      {CaeMaterial::kExpansion, 1e308, "Thermal Coefficient of Expansion"},
      {CaeMaterial::kExpansion, -1.2e-5, ""},
      {CaeMaterial::kModulus, 2e11, "Definition Temperature", 0},
      {CaeMaterial::kModulus, 2e11, "Definition Temperature", 1e308},
      {CaeMaterial::kModulus, 2e11, "Definition Temperature", nan},
      {CaeMaterial::kModulus, 2e11, "", 1500},
      {CaeMaterial::kPoisson, 0.5, "Poisson's Ratio (above 0 and below 0.499"},
      {CaeMaterial::kPoisson, 0.4999999, "Poisson's Ratio (above 0 and below 0.499: nearly incompressible"},
      {CaeMaterial::kPoisson, 0.498, ""},
      {CaeMaterial::kDensity, -1, "Mass Density (above 0, at most "},
      {CaeMaterial::kUltimate, 0, "Allowable Stress (above 0, at most "},
      {CaeMaterial::kYield, 0, "Maximum Yield Stress (above 0, at most "},
      // The library is shared: a stress study's material is refused what a heat study's is.
      {CaeMaterial::kConductivity, 0, "Thermal Conductivity (above 0, at most "},
      {CaeMaterial::kConductivity, -0.05, "Thermal Conductivity (above 0, at most "},
      {CaeMaterial::kSpecificHeat, 0, "Specific Heat (above 0, at most "},
      {CaeMaterial::kSpecificHeat, -440, "Specific Heat (above 0, at most "},
      {CaeMaterial::kConductivity, 0.16, ""},
      {CaeMaterial::kSpecificHeat, 900, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "prop " << row.prop << " value " << row.value << " temperature "
                                    << row.temperature);
    double values[CaeMaterial::kPropCount];
    // The accepted values are copied afresh for each row, so only the row's property can fail.
    std::copy(std::begin(good), std::end(good), values);
    values[row.prop] = row.value;
    const std::string refusal = static_cast<const char*>(UIMeshMaterialRefusal(values, row.temperature));
    // An empty expected line means the row must be accepted, giving an empty refusal.
    if (*row.line == '\0') {
      EXPECT_EQ(refusal, "");
    } else {
      // A refusal begins with the fixed heading and then names each failing property with its
      // range.
      EXPECT_EQ(refusal.rfind("Enter a new value for the following Material Properties:", 0), 0u) << refusal;
      EXPECT_NE(refusal.find(row.line), std::string::npos) << refusal;
    }
  }
}

// ---- the element-size page ----

TEST_F(MeshWizardTest, TheSliderShowsItsEndsWithDecimalsFromTheMinimumAndSetsTheMeshControls) {
  const struct {
    // The minimum end is a hundredth of the side and the maximum a half. Worked case: side 500
    // gives 5.00 and 250.00.
    double side;  // the estimate's minimum is a hundredth of it
    const char* minimum;
    const char* maximum;
  } rows[] = {{5, "0.050", "2.500"},
              {50, "0.50", "25.00"},
              {500, "5.00", "250.00"},
              {5000, "50.0", "2500.0"},
              {50000, "500", "25000"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.side);
    source.sides[&body] = row.side;
    cad.picks = {&body};
    std::string shownMinimum, shownMaximum;
    int position = -1;
    AmgMesh* working = nullptr;
    // The two plain Next steps pass the material list and the geometry page. The geometry page
    // takes one reference from cad.picks.
    run({Intro(true), [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); },
         [&](CWnd& w) {
           ASSERT_EQ(Active(w), static_cast<UINT>(IDD_AMG_ELEM_SIZE));
           shownMinimum = Text(w, IDC_AMG_SIZE_MIN);
           shownMaximum = Text(w, IDC_AMG_SIZE_MAX);
           position = static_cast<CSliderCtrl*>(Page(w).GetDlgItem(IDC_AMG_SIZE_SLIDER))->GetPos();
           working = Wizard(w).WorkingMesh();
           ASSERT_NE(working, nullptr);
           // The working mesh gets autoconstraints on, curvature scaling off, element order 2, and
           // a default size of a tenth of the side within 2%.
           EXPECT_EQ(working->GetAutoconstraints(), CaeOn);
           EXPECT_EQ(working->GetCurvatureScaling(), CaeOff);
           EXPECT_EQ(working->GetElementOrder(), 2);
           EXPECT_NEAR(working->GetDefaultSize(), row.side / 10, row.side / 10 * 0.02);
           // Cancel makes UIRunMeshWizard return false, and no mesh is handed over.
           Cancel(w);
         }});
    EXPECT_FALSE(UIRunMeshWizard());
    EXPECT_EQ(shownMinimum, row.minimum);
    EXPECT_EQ(shownMaximum, row.maximum);
    // A tenth of the side sits at ln(10)/ln(50) of the way along the 200 positions.
    EXPECT_NEAR(position, 199 * std::log(10.0) / std::log(50.0), 1.0);
  }
  // Five rows, each cancelling with one working mesh.
  EXPECT_EQ(cad.deletedMeshes, 5) << "each cancelled working mesh is freed";
  EXPECT_TRUE(cad.handed.empty());
}

TEST_F(MeshWizardTest, ASizeAboveTheMaximumIsUsedAsTypedAndASizeOfZeroIsRefused) {
  source.sides[&body] = 50;
  cad.picks = {&body};
  int position = -1;
  const struct {
    const char* typed;
    const char* said;
  } refused[] = {{"0", "greater than 0"},
                 {"nan", "greater than 0"},
                 {"inf", "between 1e-09 m and 1e+06 m"},
                 {"1e308", "between 1e-09 m and 1e+06 m"},
                 {"1e-300", "between 1e-09 m and 1e+06 m"}};
  run({Intro(true), [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); },
       [&](CWnd& w) {
         position = static_cast<CSliderCtrl*>(Page(w).GetDlgItem(IDC_AMG_SIZE_SLIDER))->GetPos();
         for (const auto& r : refused) {
           SCOPED_TRACE(r.typed);
           Type(w, IDC_AMG_ELEM_SIZE, r.typed);
           Next(w);
           EXPECT_EQ(Active(w), static_cast<UINT>(IDD_AMG_ELEM_SIZE));
           EXPECT_NE(LastBox().find(r.said), std::string::npos) << LastBox();
           EXPECT_TRUE(cad.handed.empty());
         }
         // For a side of 50 the slider ends at 25. A typed 100 is still accepted, converted to
         // native and handed over as is.
         Type(w, IDC_AMG_ELEM_SIZE, "100");
         Next(w);
       },
       [&](CWnd& w) {
         EXPECT_EQ(Active(w), static_cast<UINT>(IDD_AMG_ANAL_IDENT));
         Cancel(w);
       }});
  UIRunMeshWizard();
  ASSERT_EQ(cad.handed.size(), 1u);
  // Leaving the element-size page hands the mesh over with its deferred flag set to 1.
  EXPECT_EQ(cad.handed[0].deferred, 1);
  EXPECT_EQ(cad.handed[0].material, "S275") << "the library's first material";
  EXPECT_DOUBLE_EQ(cad.handed[0].mesh->GetDefaultSize(), CaeUnit::HostToNative(CaeUtLength, 100));
  // The slider was not at its left end before the sizes were typed.
  EXPECT_GT(position, 0);
}

// A hand-over the CAD refuses removes the mesh: the page stays, and the next Next asks for a
// new pick instead of handing over nothing.
TEST_F(MeshWizardTest, AFailedHandOverKeepsThePageAndNeverPassesAMissingMesh) {
  cad.failHandOver = true;
  cad.picks = {&body};
  run({Intro(true), [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); },
       [](CWnd& w) {
         // The CAD deletes the mesh and nulls the pointer, so the page stays with no working mesh.
         Next(w);
         EXPECT_EQ(Active(w), static_cast<UINT>(IDD_AMG_ELEM_SIZE));
         EXPECT_EQ(Wizard(w).WorkingMesh(), nullptr);
         // With no working mesh, the next Next goes back to the geometry page for a new pick.
         Next(w);
         EXPECT_EQ(Active(w), static_cast<UINT>(IDD_AMG_GEOM_PICK));
         Cancel(w);
       }});
  EXPECT_FALSE(UIRunMeshWizard());
  ASSERT_EQ(cad.handed.size(), 1u);
  for (const Handed& handed : cad.handed) EXPECT_NE(handed.mesh, nullptr);
  // The single deletion is the one the CAD made during the refused hand-over.
  EXPECT_EQ(cad.deletedMeshes, 1);
}

// Back to the geometry page and another solid: the estimate, slider and controls are the new
// solid's.
TEST_F(MeshWizardTest, ARePickedSolidGetsItsOwnEstimateSliderAndControls) {
  // The two sides give minimum ends of 0.050 and 5.00, and estimates of about 0.5 and 50.
  source.sides[&body] = 5;
  source.sides[&otherBody] = 500;
  cad.picks = {&body, &otherBody};
  std::string first, second;
  AmgMesh* secondMesh = nullptr;
  run({Intro(true), [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); },
       [&](CWnd& w) {
         first = Text(w, IDC_AMG_SIZE_MIN);
         Back(w);
         EXPECT_EQ(Wizard(w).WorkingMesh(), nullptr) << "Back deletes the picked mesh";
         Next(w);
         second = Text(w, IDC_AMG_SIZE_MIN);
         secondMesh = Wizard(w).WorkingMesh();
         ASSERT_NE(secondMesh, nullptr);
         EXPECT_EQ(secondMesh->GetAutoconstraints(), CaeOn);
         EXPECT_EQ(secondMesh->GetCurvatureScaling(), CaeOff);
         EXPECT_NEAR(secondMesh->GetDefaultSize(), 50, 1);
         EXPECT_NEAR(std::stod(Text(w, IDC_AMG_ELEM_SIZE)), 50, 1) << "the new estimate on the slider";
         Cancel(w);
       }});
  UIRunMeshWizard();
  EXPECT_EQ(first, "0.050");
  EXPECT_EQ(second, "5.00");
  // One mesh is freed by Back and the other by Cancel.
  EXPECT_EQ(cad.deletedMeshes, 2);
}

// Under a CAD preselection the material page takes the solid at once and moves straight to the
// element size: the geometry page never shows, Back returns to the material page and frees that
// mesh, and a preselection that yields no solid keeps the material page. Without a selection the
// geometry page asks for the pick as usual.
TEST_F(MeshWizardTest, APreselectedSolidIsTakenAtOnceWithoutTheGeometryPage) {
  const struct {
    const char* what;
    bool preselected;
    bool existing;  // which material page
    bool solid;     // the preselection yields a solid
    UINT after;     // the page after the material page's Next
  } rows[] = {
      {"existing material", true, true, true, IDD_AMG_ELEM_SIZE},
      {"new material", true, false, true, IDD_AMG_ELEM_SIZE},
      {"nothing selected", false, true, true, IDD_AMG_GEOM_PICK},
      {"no solid in the selection", true, true, false, IDD_AMG_MAT_LIST},
  };
  int deletedBefore = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    cad.preselected = row.preselected;
    cad.picks.clear();
    // The references are queued only when the preselection should yield a solid. An empty queue
    // makes the pick fail.
    if (row.solid) cad.picks = {&body, &otherBody};
    const size_t picksBefore = cad.picks.size();
    UINT after = 0, back = 0;
    bool meshHeld = false, meshAfterBack = true;
    std::vector<UINT> pages;
    run({Intro(row.existing), [&](CWnd& w) {
           if (row.existing)
             Next(w);
           else
             NewMaterial(std::string("Pre") + (row.preselected ? "1" : "0"), 293.15, 2e11)(w);
           after = Active(w);
           meshHeld = Wizard(w).WorkingMesh() != nullptr;
           // Every page currently in the sheet is listed, to see whether the geometry page was
           // ever added.
           for (int i = 0; i < Sheet(w).GetPageCount(); ++i)
             pages.push_back(static_cast<CWizBasePP*>(Sheet(w).GetPage(i))->TemplateId());
           if (after == static_cast<UINT>(IDD_AMG_ELEM_SIZE)) {
             Back(w);
             back = Active(w);
             meshAfterBack = Wizard(w).WorkingMesh() != nullptr;
           }
           Cancel(w);
         }});
    EXPECT_FALSE(UIRunMeshWizard());
    EXPECT_EQ(after, row.after);
    const bool geometryPageInSheet =
        std::find(pages.begin(), pages.end(), static_cast<UINT>(IDD_AMG_GEOM_PICK)) != pages.end();
    EXPECT_EQ(geometryPageInSheet, !row.preselected);
    if (row.preselected) {
      // The consumed count is the number of picks made. It is one when the preselection yields a
      // solid, and none otherwise.
      EXPECT_EQ(picksBefore - cad.picks.size(), row.solid ? 1u : 0u) << "one pick of the selection";
      EXPECT_EQ(meshHeld, row.solid);
    }
    if (row.after == static_cast<UINT>(IDD_AMG_ELEM_SIZE)) {
      EXPECT_EQ(back, static_cast<UINT>(row.existing ? IDD_AMG_MAT_LIST : IDD_AMG_MAT_PROPS));
      EXPECT_FALSE(meshAfterBack) << "Back frees the solid taken at once";
      EXPECT_EQ(cad.deletedMeshes, deletedBefore + 1);
    }
    EXPECT_TRUE(cad.handed.empty());
    // The CAD persists across rows, so deletions are compared against the count left by the
    // previous row.
    deletedBefore = cad.deletedMeshes;
  }
}

// ---- the material pages ----

TEST_F(MeshWizardTest, AnEmptyLibraryShowsTheRootOnlyAndNextRefuses) {
  { std::ofstream(cad.library, std::ios::trunc) << "# no material\n"; }
  HTREEITEM root = nullptr;
  bool hasChild = true;
  run({Intro(true), [&](CWnd& w) {
         auto* tree = static_cast<CTreeCtrl*>(Page(w).GetDlgItem(IDC_AMG_LIST_TREE));
         root = tree->GetRootItem();
         // The tree still has its root but no child under it.
         hasChild = root && tree->GetChildItem(root) != nullptr;
         Next(w);
         EXPECT_EQ(Active(w), static_cast<UINT>(IDD_AMG_MAT_LIST));
         Cancel(w);
       }});
  UIRunMeshWizard();
  EXPECT_NE(root, nullptr);
  EXPECT_FALSE(hasChild);
  EXPECT_NE(LastBox().find("holds no material"), std::string::npos) << LastBox();
  EXPECT_TRUE(cad.storedLocation.empty()) << "a refused page stores nothing";
}

TEST_F(MeshWizardTest, TheExistingMaterialPageShowsTheChosenRowInHostUnits) {
  const CaeUnitSystem* before = CaeUnitSystem::GetHostSystem();
  // Millimetres and Celsius become the host units. The previous system is kept and put back after
  // the run.
  CaeUnitSystem* previous = CaeUnitSystem::SetHostSystem(
      new CaeUnitSystem(CaeMillimeter, CaeRadian, CaeCelsius, CaeNewton, CaeKilogram, CaeSecond, CaeJoule, CaeHertz));
  (void)before;
  // The current material name makes the page select S275 in the tree when it opens.
  UICurrentMaterialName = "S275";
  std::string modulus, unit, rowText;
  run({Intro(true), [&](CWnd& w) {
         modulus = Text(w, IDC_AMG_LIST_MODULUS);
         unit = Text(w, IDC_AMG_LIST_MODULUS_UNIT);
         auto* tree = static_cast<CTreeCtrl*>(Page(w).GetDlgItem(IDC_AMG_LIST_TREE));
         HTREEITEM material = tree->GetSelectedItem();
         HTREEITEM row = material ? tree->GetChildItem(material) : nullptr;
         // The second row under the material is chosen, which the page reports as row index 1.
         row = row ? tree->GetNextSiblingItem(row) : nullptr;
         ASSERT_NE(row, nullptr);
         rowText = static_cast<const char*>(tree->GetItemText(row));
         tree->SelectItem(row);
         EXPECT_EQ(static_cast<CMAT_ListPP&>(Page(w)).SelectedRow(), 1);
         Next(w);
         EXPECT_EQ(Active(w), static_cast<UINT>(IDD_AMG_GEOM_PICK));
         Cancel(w);
       }});
  UIRunMeshWizard();
  // Putting the previous system back returns the one made above, which is deleted here.
  delete CaeUnitSystem::SetHostSystem(previous);
  // 2.1e5 N/mm^2 equals 2.1e11 Pa, since one N/mm^2 is 1e6 Pa.
  EXPECT_EQ(modulus, "2.10000e+05");
  EXPECT_EQ(unit, "N/mm^2");
  EXPECT_EQ(rowText.substr(0, 6), "100.00") << rowText;
  EXPECT_EQ(UICurrentMaterialName, "S275");
  // Accepting the page stores the library location that was in use.
  EXPECT_EQ(cad.storedLocation, cad.library.string());
}

// Browsing to a file that cannot be read (missing, or a folder) reports it and keeps the library
// in use: the same path, the same materials, and Next still takes the chosen material.
TEST_F(MeshWizardTest, BrowsingToAnUnreadableFileReportsItAndKeepsTheLibrary) {
  const std::string missing = (folder_.path() / "missing.mat").string();
  // A folder named like a library (a name without the extension would be given it).
  const std::string folder = (folder_.path() / "shelf.mat").string();
  std::filesystem::create_directory(folder);
  UICurrentMaterialName = "S275";
  struct Seen {
    std::string path;
    unsigned items = 0;
  };
  std::vector<Seen> seen;
  // Records the shown path and the tree's item count. It runs once before the browses and once
  // after each.
  auto look = [&](CWnd& w) {
    auto* tree = static_cast<CTreeCtrl*>(Page(w).GetDlgItem(IDC_AMG_LIST_TREE));
    seen.push_back({Text(w, IDC_AMG_LIBRARY_PATH), tree ? tree->GetCount() : 0u});
  };
  UINT after = 0;
  // The two file-dialog answers are queued in order: the first browse gets the missing file, the
  // second gets the folder.
  for (const std::string& path : {missing, folder}) driver.answerFile(path);
  run({Intro(true), [&](CWnd& w) {
         look(w);
         for (int i = 0; i < 2; ++i) {
           Page(w).SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AMG_BROWSE, BN_CLICKED), 0);
           look(w);
         }
         Next(w);
         after = Active(w);
         Cancel(w);
       }});
  UIRunMeshWizard();
  ASSERT_EQ(seen.size(), 3u);
  // The library in use has more than one tree item, so an unchanged count is meaningful.
  EXPECT_GT(seen[0].items, 1u);
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].path, seen[0].path) << i;
    EXPECT_EQ(seen[i].items, seen[0].items) << i;
  }
  for (const std::string& path : {missing, folder})
    EXPECT_TRUE(uistest::anyBoxHolds(driver.boxes(),
                                     "The material library " + path + " cannot be read; the library in use is kept."))
        << path;
  EXPECT_EQ(after, static_cast<UINT>(IDD_AMG_GEOM_PICK));
  EXPECT_EQ(UICurrentMaterialName, "S275");
  EXPECT_EQ(cad.storedLocation, cad.library.string()) << "the configured library is still the one stored";
}

TEST_F(MeshWizardTest, ANewMaterialIsStoredAddedOrReplacedAndADeclinedUpdateStoresNothing) {
  const struct {
    const char* name;
    double kelvin;
    int answer;  // to the update question; 0 when none is expected
    UINT pageAfter;
    size_t rowsAfter;      // rows of the name in the file
    bool holdsNewModulus;  // the row at the temperature
  } rows[] = {
      {"Wizsteel", 300, 0, IDD_AMG_GEOM_PICK, 1, true},        {"S275", 350, 0, IDD_AMG_GEOM_PICK, 8, true},
      {"S275", 293.15, IDYES, IDD_AMG_GEOM_PICK, 7, true},     {"S275", 293.15, IDNO, IDD_AMG_MAT_PROPS, 7, false},
      {"S275", 293.15, IDCANCEL, IDD_AMG_MAT_PROPS, 7, false},
  };
  const double modulus = 1.5e11;
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " at " << row.kelvin << " answer " << row.answer);
    // The source library is copied over the file before each row, so every row starts from the
    // same seven S275 rows.
    std::filesystem::copy_file(kestrum::test::sourcePath("data/zq_fea.mat"), cad.library,
                               std::filesystem::copy_options::overwrite_existing);
    const size_t boxesBefore = driver.boxes().size();
    // Only the rows that expect the update question queue an answer for its message box.
    if (row.answer) driver.answer(row.answer);
    UINT after = 0;
    run({Intro(false), NewMaterial(row.name, row.kelvin, modulus), [&](CWnd& w) {
           after = Active(w);
           Cancel(w);
         }});
    UIRunMeshWizard();
    EXPECT_EQ(after, row.pageAfter);
    // Exactly one new box appears when the question is asked, and none otherwise.
    EXPECT_EQ(driver.boxes().size() - boxesBefore, row.answer ? 1u : 0u);
    EXPECT_EQ(RowsInFile(row.name).size(), row.rowsAfter);
    MaterialLibrary library{CaeString(cad.library.string())};
    double values[CaeMaterial::kPropCount] = {};
    // The property at the row's temperature shows whether the new modulus was written.
    ASSERT_TRUE(library.Find(CaeString(row.name))->GetProp(row.kelvin, values));
    EXPECT_EQ(values[CaeMaterial::kModulus] == modulus, row.holdsNewModulus) << values[CaeMaterial::kModulus];
    if (row.pageAfter == IDD_AMG_GEOM_PICK) {
      EXPECT_EQ(UICurrentMaterialName, row.name);
      // An accepted material also becomes the current one, together with its temperature.
      EXPECT_DOUBLE_EQ(UICurrentMaterialTemperature(), row.kelvin);
    }
  }
}

TEST_F(MeshWizardTest, ANameTheFileCannotHoldOrAnEmptyNameKeepsThePageAndStoresNothing) {
  const struct {
    const char* name;
    const char* message;
  } rows[] = {{"", "Material Name is required"}, {"Two\nLines", "could not be stored"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string before = kestrum::test::readFile(cad.library);
    UINT after = 0;
    run({Intro(false), NewMaterial(row.name, 300, 2e11), [&](CWnd& w) {
           after = Active(w);
           Cancel(w);
         }});
    UIRunMeshWizard();
    EXPECT_EQ(after, static_cast<UINT>(IDD_AMG_MAT_PROPS));
    EXPECT_NE(LastBox().find(row.message), std::string::npos) << LastBox();
    EXPECT_EQ(kestrum::test::readFile(cad.library), before);
  }
}

// The library is shared by every study: a material without a conductivity or specific heat above 0
// is refused in a stress study as in a heat study, and the library file is left as it was.
TEST_F(MeshWizardTest, EveryStudyRefusesAMaterialWithoutThermalValues) {
  constexpr int kStressKind = 0;  // the guide's kind of a stress study
  const struct {
    const char* name;
    int kind;
    double conductivity, specificHeat;
  } rows[] = {{"heat, none typed", kGuideKindHeat, 0, 0},
              {"stress, none typed", kStressKind, 0, 0},
              {"stress, negative", kStressKind, -0.05, -440}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The guide's kind is set before the run. The same two refusals are expected for the heat
    // study and the stress study.
    UISetWizardKind(row.kind);
    const std::string before = kestrum::test::readFile(cad.library);
    UINT after = 0;
    run({Intro(false), NewMaterial("Wizsteel", 300, 2e11, row.conductivity, row.specificHeat), [&](CWnd& w) {
           after = Active(w);
           Cancel(w);
         }});
    UIRunMeshWizard();
    EXPECT_EQ(after, static_cast<UINT>(IDD_AMG_MAT_PROPS));
    EXPECT_NE(LastBox().find("Thermal Conductivity (above 0, at most "), std::string::npos) << LastBox();
    EXPECT_NE(LastBox().find("Specific Heat (above 0, at most "), std::string::npos) << LastBox();
    // Refused materials leave no rows under their name and no other change to the file.
    EXPECT_TRUE(RowsInFile("Wizsteel").empty());
    EXPECT_EQ(kestrum::test::readFile(cad.library), before);
  }
}

// ---- the analysis pages ----

// Finish checks the start before anything is meshed, and a refused start shows the sheet again.
TEST_F(MeshWizardTest, AStartMoreThanTwoMinutesPastIsRefusedBeforeMeshingAndTheSheetReturns) {
  fixedNow = WholeMinute();
  // The injected clock puts now at a whole minute whose minute field is 30.
  UISetSubmitClock(FixedClock);
  cad.picks = {&body};
  std::vector<std::string> boxesAfterFinish;
  bool visible = false;
  UINT after = 0;
  size_t handedBefore = 0;
  run({Intro(true), [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); },
       [](CWnd& w) {
         ASSERT_EQ(Active(w), static_cast<UINT>(IDD_AMG_ANAL_IDENT));
         Next(w);
       },
       [&](CWnd& w) {
         ASSERT_EQ(Active(w), static_cast<UINT>(IDD_AMG_ANAL_EXEC));
         EXPECT_EQ(Text(w, IDC_AMG_EXEC_MINUTE), "30") << "the injected clock's minute";
         ASSERT_EQ(mfc::userCheck(Page(w).m_hWnd, IDC_AMG_EXEC_DEFERRED, true), "");
         // Minute 27 is three minutes before now, past the two-minute grace.
         Type(w, IDC_AMG_EXEC_MINUTE, "27");
         // The hand-over count is taken on the execution page, so only meshing done by Finish
         // would change it.
         handedBefore = cad.handed.size();
         const size_t before = driver.boxes().size();
         Sheet(w).PressButton(PSBTN_FINISH);
         for (size_t i = before; i < driver.boxes().size(); ++i) boxesAfterFinish.push_back(driver.boxes()[i].text);
         visible = w.IsWindowVisible() != FALSE;
         after = Active(w);
         Cancel(w);
       }});
  EXPECT_FALSE(UIRunMeshWizard());
  ASSERT_EQ(boxesAfterFinish.size(), 1u);
  EXPECT_NE(boxesAfterFinish[0].find("Delayed execution date and time set for past history"), std::string::npos)
      << boxesAfterFinish[0];
  EXPECT_EQ(cad.handed.size(), handedBefore) << "nothing meshed for a refused start";
  EXPECT_TRUE(visible);
  EXPECT_EQ(after, static_cast<UINT>(IDD_AMG_ANAL_EXEC));
  // A refused start leaves the Analyze step (6) unmarked.
  EXPECT_EQ(UIGetWizardTabState(6), 0);
}

// A deferred start whose fields leave their ranges (an hour of 24 included) is refused by the
// range check on Finish: the page stays, nothing is meshed or submitted.
TEST_F(MeshWizardTest, AStartFieldOutOfItsRangeKeepsTheExecutionPage) {
  fixedNow = WholeMinute();
  UISetSubmitClock(FixedClock);
  cad.picks = {&body};
  struct Row {
    int id;
    const char* bad;
  };
  const Row rows[] = {{IDC_AMG_EXEC_HOUR, "24"},  {IDC_AMG_EXEC_HOUR, "-1"}, {IDC_AMG_EXEC_MINUTE, "60"},
                      {IDC_AMG_EXEC_MONTH, "13"}, {IDC_AMG_EXEC_DAY, "0"},   {IDC_AMG_EXEC_YEAR, "3000"}};
  std::vector<UINT> after;
  std::vector<size_t> boxes;
  size_t handedBefore = 0;
  run({Intro(true), [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); },
       [](CWnd& w) { Next(w); },
       [&](CWnd& w) {
         ASSERT_EQ(Active(w), static_cast<UINT>(IDD_AMG_ANAL_EXEC));
         // Only a deferred start has its date and time fields checked.
         ASSERT_EQ(mfc::userCheck(Page(w).m_hWnd, IDC_AMG_EXEC_DEFERRED, true), "");
         handedBefore = cad.handed.size();
         // Each row types one bad value, presses Finish, and records the new boxes and the page.
         // It then types back the old text so the next row has only its own fault.
         for (const Row& r : rows) {
           const std::string good = Text(w, r.id);
           Type(w, r.id, r.bad);
           const size_t before = driver.boxes().size();
           Sheet(w).PressButton(PSBTN_FINISH);
           boxes.push_back(driver.boxes().size() - before);
           after.push_back(Active(w));
           Type(w, r.id, good.c_str());
         }
         Cancel(w);
       }});
  EXPECT_FALSE(UIRunMeshWizard());
  ASSERT_EQ(after.size(), std::size(rows));
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(rows[i].bad);
    EXPECT_EQ(after[i], static_cast<UINT>(IDD_AMG_ANAL_EXEC));
    EXPECT_EQ(boxes[i], 1u) << "the range message";
  }
  EXPECT_EQ(cad.handed.size(), handedBefore) << "nothing meshed";
  EXPECT_EQ(UIGetWizardTabState(6), 0);
}

// The extraction page of a vibration study: bounds a method uses must be 0 or more with the lower
// below the upper, and the count within 1 to 1,000,000; a refusal keeps the page.
TEST_F(MeshWizardTest, TheExtractionPageRefusesBoundsAndCountsItsMethodCannotUse) {
  // A vibration model makes the wizard include the extraction page.
  control_.SetCurrentAnlModel(control_.NewAnlModel(CaeString("Modes"), static_cast<AnlType>(1)));
  const struct {
    int radio;
    const char* modes;
    const char* lower;
    const char* upper;
    bool accepted;
  } rows[] = {
      {IDC_AMG_FREQ_LOWEST, "3", "0", "0", true},
      {IDC_AMG_FREQ_LOWEST, "0", "0", "0", false},
      {IDC_AMG_FREQ_LOWEST, "1000001", "0", "0", false},
      {IDC_AMG_FREQ_ALL_IN_RANGE, "3", "10", "5", false},
      {IDC_AMG_FREQ_ALL_IN_RANGE, "3", "5", "5", false},
      {IDC_AMG_FREQ_ALL_IN_RANGE, "3", "5", "10", true},
      {IDC_AMG_FREQ_ABOVE, "3", "-1", "0", false},
      {IDC_AMG_FREQ_ABOVE, "3", "20", "0", true},
      {IDC_AMG_FREQ_LOWEST_IN_RANGE, "3", "-5", "10", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.radio << " " << row.modes << " " << row.lower << ".." << row.upper);
    cad.picks = {&body};
    std::string proposed;
    UINT after = 0;
    UIModeSettings settings;
    run({Intro(true), [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); },
         [](CWnd& w) { Next(w); },
         [&](CWnd& w) {
           ASSERT_EQ(Active(w), static_cast<UINT>(IDD_AMG_ANAL_FREQ));
           proposed = Text(w, IDC_AMG_FREQ_COUNT);
           ASSERT_EQ(mfc::userCheck(Page(w).m_hWnd, row.radio, true), "");
           // Only enabled fields are typed. A field the chosen method disables keeps its text.
           if (Page(w).GetDlgItem(IDC_AMG_FREQ_COUNT)->IsWindowEnabled()) Type(w, IDC_AMG_FREQ_COUNT, row.modes);
           if (Page(w).GetDlgItem(IDC_AMG_FREQ_LOWER)->IsWindowEnabled()) Type(w, IDC_AMG_FREQ_LOWER, row.lower);
           if (Page(w).GetDlgItem(IDC_AMG_FREQ_UPPER)->IsWindowEnabled()) Type(w, IDC_AMG_FREQ_UPPER, row.upper);
           Next(w);
           after = Active(w);
           // The settings are read only when the wizard still has an extraction page.
           if (CANL_FreqPP* page = Wizard(w).FreqPage()) settings = page->Settings(true);
           Cancel(w);
         }});
    UIRunMeshWizard();
    EXPECT_EQ(proposed, "3");
    EXPECT_EQ(after, static_cast<UINT>(row.accepted ? IDD_AMG_ANAL_EXEC : IDD_AMG_ANAL_FREQ));
    if (row.accepted) {
      // This relies on the four radio ids running on from IDC_AMG_FREQ_LOWEST in the same order as
      // the method table.
      EXPECT_EQ(settings.method, UIWizardModeMethod(row.radio - IDC_AMG_FREQ_LOWEST));
    }
  }
}

// The identification page's title names the simulation by the model's type, and the extraction
// page's the frequencies or load factors by the guide's kind; the title bar shows each while its
// page is active and the wizard's own caption again on the execution page.
TEST_F(MeshWizardTest, TheAnalysisPagesTitleTheWizardByTheSimulationType) {
  const struct {
    int type;
    const char* ident;
    const char* extraction;  // empty: no extraction page
  } rows[] = {
      {0, "Stress Simulation Parameters", ""},
      {1, "Vibration Simulation Parameters", "Frequency Extraction Parameters"},
      {2, "Buckling Simulation Parameters", "Load Factor Extraction Parameters"},
      {3, "Heat Transfer Simulation Parameters", ""},
  };
  // The guide's kind is module-wide, so it is read here and restored after the loop.
  const int kindBefore = UIGetWizardKind();
  auto title = [](CWnd& w) {
    CString text;
    w.GetWindowText(text);
    return std::string(static_cast<const char*>(text));
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    control_.SetCurrentAnlModel(
        control_.NewAnlModel(CaeString(("Study" + std::to_string(row.type)).c_str()), static_cast<AnlType>(row.type)));
    UISetWizardKind(row.type);
    cad.picks = {&body};
    std::string before, ident, extraction, execution;
    run({Intro(true), [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); },
         [&](CWnd& w) {
           before = title(w);
           Next(w);
           ASSERT_EQ(Active(w), static_cast<UINT>(IDD_AMG_ANAL_IDENT));
           ident = title(w);
           Next(w);
           // Only the types with an extraction page pass through it. The others go from
           // identification straight to execution.
           if (Active(w) == static_cast<UINT>(IDD_AMG_ANAL_FREQ)) {
             extraction = title(w);
             Next(w);
           }
           EXPECT_EQ(Active(w), static_cast<UINT>(IDD_AMG_ANAL_EXEC));
           execution = title(w);
           Cancel(w);
         }});
    UIRunMeshWizard();
    // The caption is loaded from resources, so the check does not depend on its wording.
    const std::string caption = resLoadString(IDS_AMG_WIZARD_CAPTION).c_str();
    EXPECT_EQ(before, caption);
    EXPECT_EQ(ident, row.ident);
    EXPECT_EQ(extraction, row.extraction);
    EXPECT_EQ(execution, caption);
  }
  UISetWizardKind(kindBefore);
}

// Cancel on any page before a hand-over: the library file is as before, nothing reaches the
// drawing, every working mesh is freed and the step's mark stays.
TEST_F(MeshWizardTest, CancelOnAnyPageChangesNothingAndFreesTheWorkingMesh) {
  const struct {
    int nexts;  // pages passed before Cancel
    UINT page;
  } rows[] = {{0, IDD_AMG_MAT_INTRO}, {1, IDD_AMG_MAT_LIST}, {2, IDD_AMG_GEOM_PICK}, {3, IDD_AMG_ELEM_SIZE}};
  // The Analyze step is marked first, so Cancel can be seen to leave the mark alone.
  UISetWizardTabState(6, 1);
  const std::string before = kestrum::test::readFile(cad.library);
  int picked = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.nexts);
    cad.picks = {&body};
    // The deletion count accumulates across rows, because the CAD persists.
    if (row.nexts >= 3) ++picked;
    UINT cancelledOn = 0;
    std::vector<Step> steps;
    for (int i = 0; i < row.nexts; ++i) steps.push_back([](CWnd& w) { Next(w); });
    steps.push_back([&](CWnd& w) {
      cancelledOn = Active(w);
      Cancel(w);
    });
    run(std::move(steps));
    EXPECT_FALSE(UIRunMeshWizard());
    EXPECT_EQ(cancelledOn, row.page);
    EXPECT_EQ(kestrum::test::readFile(cad.library), before);
    EXPECT_TRUE(cad.handed.empty());
    EXPECT_EQ(cad.deletedMeshes, picked);
    EXPECT_EQ(UIGetWizardTabState(6), 1);
  }
}

// An engine exception in the mesh step (here the hand-over of the picked solid) leaves nothing of
// it: the working mesh the drawing never took is deleted, the step is undone, its reason printed,
// and the step is not marked.
TEST_F(MeshWizardTest, AnEngineExceptionInTheMeshStepUndoesTheStep) {
  cad.picks = {&body};
  cad.engineGivesUp = true;
  // The fourth step leaves the element-size page, which calls GenerateMesh, and that throws.
  run({Intro(true), [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); }});
  EXPECT_EQ(UIRunMeshStep(), 0);
  EXPECT_EQ(cad.deletedMeshes, 1);
  // The undo is prepared, the step is undone after the exception, and recording is then resumed.
  EXPECT_EQ(cad.undoCalls, (std::vector<std::string>{"prepare", "undo", "record"}));
  EXPECT_TRUE(cad.hasPrinted("the mesher gave up"));
  EXPECT_EQ(UIGetWizardTabState(6), 0);
}

// The Analyze step of a meshed model opens on the analysis pages alone; without a mesh it leads
// through the material and mesh pages first.
TEST_F(MeshWizardTest, TheAnalyzeStepOpensOnTheAnalysisPagesOfAMeshedModel) {
  for (const bool meshed : {false, true}) {
    SCOPED_TRACE(meshed);
    // Adding a sub-model makes the model count as meshed.
    if (meshed) model_->NewSubModel();
    UINT first = 0;
    int pages = 0;
    run({[&](CWnd& w) {
      first = Active(w);
      pages = Sheet(w).GetPageCount();
      Cancel(w);
    }});
    EXPECT_EQ(UIRunAnalyzeStep(), 0);
    EXPECT_EQ(first, static_cast<UINT>(meshed ? IDD_AMG_ANAL_IDENT : IDD_AMG_MAT_INTRO));
    // The sheet holds a single page when it first shows, whichever page that is.
    EXPECT_EQ(pages, 1) << "no page before the first";
  }
}

// The drawing took the mesh but the model still has no sub-model (the hand-over made none): Finish
// says so and keeps the page instead of meshing nothing.
TEST_F(MeshWizardTest, FinishWithoutAMeshToGenerateSaysSoAndNeverMeshesNothing) {
  cad.picks = {&body};
  std::string box;
  bool visible = false;
  UINT after = 0;
  run({Intro(true), [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); }, [](CWnd& w) { Next(w); },
       [](CWnd& w) { Next(w); },
       [&](CWnd& w) {
         ASSERT_EQ(Active(w), static_cast<UINT>(IDD_AMG_ANAL_EXEC));
         // The mesh was handed over on leaving the element-size page, but the model has no
         // sub-model. Finish therefore reports that there is no mesh and keeps the sheet on this
         // page.
         Sheet(w).PressButton(PSBTN_FINISH);
         box = LastBox();
         visible = w.IsWindowVisible() != FALSE;
         after = Active(w);
         Cancel(w);
       }});
  EXPECT_FALSE(UIRunMeshWizard());
  EXPECT_NE(box.find("The part has no mesh"), std::string::npos) << box;
  EXPECT_TRUE(visible);
  EXPECT_EQ(after, static_cast<UINT>(IDD_AMG_ANAL_EXEC));
  ASSERT_EQ(cad.handed.size(), 1u) << "only the deferred hand-over";
  EXPECT_EQ(cad.handed[0].deferred, 1);
}

}  // namespace
