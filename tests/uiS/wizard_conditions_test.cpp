// The load and restraint wizards of the guide, run in the toolkit with the real engine and a CAD
// that records what it is asked to make: the codes by kind, geometry and choice, the restraint
// flags and frames, enabling, conversions from host units, symbol sizes and colours, bad input,
// and the deferred pick that parks the wizard and resumes it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadPickRequests.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/AttLbcDescript.h"
#include "gui/dialogs/common/UISelectPromptDlg.h"
#include "gui/wizard/UILoadWizard.h"
#include "gui/wizard/UIRestraintWizard.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/user_actions.h"
#include "mfc/winapi.h"
#include "res/ResourceIds.h"
#include "uis_fixture.h"

namespace {

// The address of this int serves only as a distinct non-null entity. The fake CAD hands it out as
// the picked geometry, and the tests compare pointers without reading through them.
int pickedFace = 0;
AcBrEntity* const kPicked = reinterpret_cast<AcBrEntity*>(&pickedFace);
// Newtons in one kip, a thousand pounds-force. The host system below measures force in kips, so a
// typed 2 must reach the CAD as 2 * kKip newtons.
constexpr double kKip = 4448.2216152605;

// One creation call as the fake CAD saw it. Calls that pass fewer than six flags or three values
// record zeros in the rest, so tests can compare whole arrays.
struct Made {
  std::string call;
  std::string name;
  int colour = 0;
  double size = 0;
  int code = 0;
  int free[6] = {0, 0, 0, 0, 0, 0};
  double values[3] = {0, 0, 0};
  AcBrEntity* entity = nullptr;
};

// Records creations and pick requests without touching a drawing. Its public fields let a test
// choose the answers (pick result, face shape, parked-pick outcome) and read back what was asked.
class ConditionCad : public uistest::RecordingCad {
 public:
  // Records the kind asked and returns pickAnswer; nullptr stands for a cancelled pick. The tests
  // below see 2 for a face, 3 for an edge and 4 for a vertex.
  AcBrEntity* PickEntity(int kind) override {
    pickKinds.push_back(kind);
    return pickAnswer;
  }
  // The default colour code for each condition type. A 0 is not in the wizard's colour list, so
  // such types fall back to Red (code 1), as the body temperature test shows.
  int GetLbcDimension(int code) override {
    if (code == AttCode::FaceTotalForce) return 3;  // Green
    if (code == AttCode::FaceRestraint || code == AttCode::PinnedRestraint || code == AttCode::FaceFixedTemperature)
      return 4;  // Light Blue
    return 0;    // not a colour of the list
  }
  // The two answers are independent. Setting both to true gives a face that is offered Pinned yet
  // reported as not cylindrical.
  bool IsCylindricalFace(AcBrFace*) override { return cylindrical; }
  bool IsNonCylindricalFace(AcBrFace*) override { return nonCylindrical; }
  // Each creation call is recorded under its own name, so a test can tell which one the wizard
  // used; the pinned restraints go through CreateLbc2.
  int CreateLbc(CaeString name, int colour, double size, int code, int* free, double* values, CaeCoordSys*,
                AcBrEntity* entity) override {
    return Record("CreateLbc", name, colour, size, code, free, values, entity);
  }
  int CreateLbc2(CaeString name, int colour, double size, int code, int* free, double* values, CaeCoordSys*,
                 AcBrEntity* entity) override {
    return Record("CreateLbc2", name, colour, size, code, free, values, entity);
  }
  // The model temperature goes to values[0] and the reference to values[1], under the
  // body-temperature code and with no entity. The last int argument is not recorded.
  AttModelTemp* CreatePrescribedTemperature(CaeString name, int colour, double size, double model, double reference,
                                            int) override {
    int none[6] = {};
    double values[3] = {model, reference, 0};
    Record("CreatePrescribedTemperature", name, colour, size, ToAttType(AttCode::BodyTemperature), none, values,
           nullptr);
    return nullptr;
  }
  // The film coefficient goes to values[0] and the ambient temperature to values[1]. The
  // temperature table and the int argument are ignored.
  int CreateConvection(CaeString name, int colour, double size, int code, int, double film, double ambient,
                       CaeList<AttTableTempValue>&, AcBrEntity* entity) override {
    int none[6] = {};
    double values[3] = {film, ambient, 0};
    return Record("CreateConvection", name, colour, size, code, none, values, entity);
  }
  int CreateHeatGeneration(CaeString name, int colour, double size, int code, int, double value,
                           CaeList<AttTableTempValue>&, AcBrEntity* entity) override {
    int none[6] = {};
    double values[3] = {value, 0, 0};
    return Record("CreateHeatGeneration", name, colour, size, code, none, values, entity);
  }
  // Parks a copy of the request and reports success. No pick happens now; the wizard run ends, and
  // GetLoadPickResult hands the request back later.
  int RequestLoadPick(LoadPickRequest* request) override {
    parkedLoad = *request;
    return 1;
  }
  int RequestRestraintPick(RestraintPickRequest* request) override {
    parkedRestraint = *request;
    return 1;
  }
  // Returns false while nothing is parked. Otherwise it returns the parked request with the
  // cancelled flag taken from parkCancelled, fills pickedEntity only when not cancelled, and
  // empties the park so each result is collected once.
  bool GetLoadPickResult(LoadPickRequest* request, bool* cancelled) override {
    if (!parkedLoad) return false;
    *request = *parkedLoad;
    *cancelled = parkCancelled;
    if (!parkCancelled) request->pickedEntity = kPicked;
    parkedLoad.reset();
    return true;
  }
  // Works like GetLoadPickResult, for the parked restraint request.
  bool GetRestraintPickResult(RestraintPickRequest* request, bool* cancelled) override {
    if (!parkedRestraint) return false;
    *request = *parkedRestraint;
    *cancelled = parkCancelled;
    if (!parkCancelled) request->pickedEntity = kPicked;
    parkedRestraint.reset();
    return true;
  }

  std::vector<Made> made;
  std::vector<int> pickKinds;
  AcBrEntity* pickAnswer = kPicked;
  bool cylindrical = true;
  bool nonCylindrical = false;
  // A parked pick comes back cancelled unless a test clears this flag, as the restraint parking
  // test does.
  bool parkCancelled = true;
  std::optional<LoadPickRequest> parkedLoad;
  std::optional<RestraintPickRequest> parkedRestraint;

 private:
  // Copies exactly six flags and three values through the pointers, so every caller must pass
  // arrays at least that long. Every creation reports 1.
  int Record(const char* call, const CaeString& name, int colour, double size, int code, const int* free,
             const double* values, AcBrEntity* entity) {
    Made m;
    m.call = call;
    m.name = name.Text();
    m.colour = colour;
    m.size = size;
    m.code = code;
    for (int i = 0; i < 6; ++i) m.free[i] = free[i];
    for (int i = 0; i < 3; ++i) m.values[i] = values[i];
    m.entity = entity;
    made.push_back(m);
    return 1;
  }
};

using Step = uistest::RecordingDriver::Step;

// Each test gets a current control with model Plate, a host unit system in millimetres, celsius
// and kips, and cleared wizard memory. TearDown restores the previous host system, then clears
// pending picks, the saved command index and any pick prompt left open.
class ConditionWizardTest : public uistest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Held for the whole test and released in TearDown, only after the app control is gone.
    resources_.emplace(1);
    appControl_ = std::make_unique<CadAppControl>();
    control_.SetCurrent();
    control_.SetCurrentAnlModel(control_.NewAnlModel(CaeString("Plate"), static_cast<AnlType>(0)));
    // Host units: millimetre, celsius and kip, so every conversion shows.
    previousHost_ = CaeUnitSystem::SetHostSystem(
        new CaeUnitSystem(CaeMillimeter, CaeRadian, CaeCelsius, CaeKip, CaeKilogram, CaeSecond, CaeJoule, CaeHertz));
    // The wizards remember pages and sizes across runs. Clearing that memory here keeps an earlier
    // test's choices out of this one.
    UIResetConditionWizardMemory();
  }
  void TearDown() override {
    // SetHostSystem returns the system it replaces, so putting the previous one back returns this
    // test's system for deletion.
    delete CaeUnitSystem::SetHostSystem(previousHost_);
    UIResetConditionWizardMemory();
    // The parking tests leave a pending pick and a saved command index; both are cleared so the
    // next test starts without them.
    cmdClearPickPending();
    cmdSaveIndex(0);
    // The pick prompt a parked wizard left open.
    for (HWND window : mfc::topLevelWindows())
      if (dynamic_cast<CSelectPromptDlg*>(CWnd::FromHandlePermanent(window))) ::DestroyWindow(window);
    appControl_.reset();
    resources_.reset();
    FrameTest::TearDown();
  }
  // Queues the steps. They run one by one, in order, on the sheet that the next UIRun call shows;
  // each step acts on whatever page is active at that moment.
  void run(std::vector<Step> steps) {
    for (auto& step : steps) driver.add(std::move(step));
  }

  static CPropertySheet& Sheet(CWnd& window) { return dynamic_cast<CPropertySheet&>(window); }
  // Every helper below works on the sheet's active page, so a step must run only after the page it
  // expects is shown.
  static CWnd& Page(CWnd& window) { return *Sheet(window).GetActivePage(); }
  static void Type(CWnd& window, int id, const char* text) { Page(window).GetDlgItem(id)->SetWindowText(text); }
  static void Radio(CWnd& window, int first, int last, int id) { Page(window).CheckRadioButton(first, last, id); }
  static void Next(CWnd& window) { Sheet(window).PressButton(PSBTN_NEXT); }
  static std::string Text(CWnd& window, int id) {
    CString text;
    Page(window).GetDlgItemText(id, text);
    return text.str();
  }
  static bool Enabled(CWnd& window, int id) { return Page(window).GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  // Every wizard page is taken to be a CWizBasePP. Its template id tells the tests which page is
  // showing.
  static UINT ActiveTemplate(CWnd& window) {
    return static_cast<CWizBasePP*>(Sheet(window).GetActivePage())->TemplateId();
  }
  static Step Do(std::function<void(CWnd&)> step) { return step; }

  // Steps from the name page to the type page: set name, geometry kind (radio id), pick.
  static std::vector<Step> ToLoadType(const char* set, int geometryRadio) {
    // Two steps: type the set name and press Next, then choose the geometry radio and press Next,
    // which asks the CAD for the pick.
    return {[set](CWnd& w) {
              Type(w, IDC_LW_NAME, set);
              Next(w);
            },
            [geometryRadio](CWnd& w) {
              Radio(w, IDC_LW_GEOM_BODY, IDC_LW_GEOM_VERTEX, geometryRadio);
              Next(w);
            }};
  }
  // The steps of `b` follow those of `a`, so tests can share a common start.
  static std::vector<Step> Join(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // The text of the newest box, or an empty string when no box was shown.
  std::string LastBox() const { return driver.boxes().empty() ? std::string() : driver.boxes().back().text; }

  ConditionCad cad;
  AnlControl control_{"part"};

 private:
  std::optional<ResourceSetter> resources_;
  std::unique_ptr<CadAppControl> appControl_;
  CaeUnitSystem* previousHost_ = nullptr;
};

// ---- tables ----

TEST(ConditionTables, LoadCodesFollowKindGeometryAndChoice) {
  enum Family { Body, Face, Heat };
  struct Row {
    Family family;
    int geometry;
    int choice;
    int code;
  };
  // A code of -1 marks a choice the geometry cannot take. The Enabled functions must answer false
  // exactly for those rows.
  const Row rows[] = {
      {Body, kLoadBody, kSpin, ToAttType(AttCode::Spin)},
      {Body, kLoadBody, kGravity, ToAttType(AttCode::Gravity)},
      {Body, kLoadBody, kAcceleration, ToAttType(AttCode::Acceleration)},
      {Body, kLoadBody, kBodyTemperature, ToAttType(AttCode::BodyTemperature)},
      {Face, kLoadFace, kPressure, ToAttType(AttCode::Pressure)},
      {Face, kLoadFace, kTotalForce, ToAttType(AttCode::FaceTotalForce)},
      {Face, kLoadFace, kDistributedForce, ToAttType(AttCode::FaceDistributedForce)},
      {Face, kLoadFace, kMoment, ToAttType(AttCode::Moment)},
      {Face, kLoadFace, kDisplacement, ToAttType(AttCode::FaceEnforcedDisplacement)},
      {Face, kLoadEdge, kPressure, -1},
      {Face, kLoadEdge, kTotalForce, ToAttType(AttCode::EdgeTotalForce)},
      {Face, kLoadEdge, kDistributedForce, ToAttType(AttCode::EdgeDistributedForce)},
      {Face, kLoadEdge, kMoment, -1},  // a moment needs a face: no displacement made instead
      {Face, kLoadEdge, kDisplacement, ToAttType(AttCode::EdgeEnforcedDisplacement)},
      {Face, kLoadVertex, kPressure, -1},
      {Face, kLoadVertex, kTotalForce, ToAttType(AttCode::VertexForce)},
      {Face, kLoadVertex, kDistributedForce, -1},
      {Face, kLoadVertex, kMoment, -1},
      {Face, kLoadVertex, kDisplacement, ToAttType(AttCode::VertexEnforcedDisplacement)},
      {Heat, kLoadFace, kHeatFlux, ToAttType(AttCode::FaceHeatFlux)},
      {Heat, kLoadFace, kConvection, ToAttType(AttCode::FaceConvection)},
      {Heat, kLoadFace, kHeatFlow, -1},
      {Heat, kLoadEdge, kHeatFlow, ToAttType(AttCode::EdgeHeatFlow)},
      {Heat, kLoadVertex, kHeatFlow, ToAttType(AttCode::VertexHeatFlow)},
      {Heat, kLoadVertex, kHeatFlux, -1},
      {Heat, kLoadBody, kVolumetricHeatFlow, ToAttType(AttCode::VolumetricHeatFlow)},
      {Heat, kLoadBody, kConvection, -1},
  };
  // The family picks which function is asked. Body rows have no enabling check, since BodyLoadCode
  // takes no geometry.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "family " << r.family << " geometry " << r.geometry << " choice " << r.choice);
    if (r.family == Body) {
      EXPECT_EQ(BodyLoadCode(r.choice), r.code);
    }
    if (r.family == Face) {
      EXPECT_EQ(FaceLoadCode(r.geometry, r.choice), r.code);
      EXPECT_EQ(FaceLoadChoiceEnabled(r.geometry, r.choice), r.code >= 0);
    }
    if (r.family == Heat) {
      EXPECT_EQ(HeatLoadCode(r.geometry, r.choice), r.code);
      EXPECT_EQ(HeatLoadChoiceEnabled(r.geometry, r.choice), r.code >= 0);
    }
  }
  // The heat type page opens on heat flux for a face, volumetric heat flow for a body, and heat
  // flow for an edge.
  EXPECT_EQ(HeatLoadInitialChoice(kLoadFace), kHeatFlux);
  EXPECT_EQ(HeatLoadInitialChoice(kLoadBody), kVolumetricHeatFlow);
  EXPECT_EQ(HeatLoadInitialChoice(kLoadEdge), kHeatFlow);
}

TEST(ConditionTables, EachCodeHasItsValuePageAndUnit) {
  struct Row {
    int code;
    LoadValuePage page;
    int unitType;
  };
  const Row rows[] = {
      {ToAttType(AttCode::BodyTemperature), LoadValuePage::Temperature, CaeUtTemperature},
      {ToAttType(AttCode::FaceConvection), LoadValuePage::Convection, CaeUtFilmCoefficient},
      {ToAttType(AttCode::Pressure), LoadValuePage::Scalar, CaeUtStress},
      {ToAttType(AttCode::FaceHeatFlux), LoadValuePage::Scalar, CaeUtHeatFlux},
      {ToAttType(AttCode::VolumetricHeatFlow), LoadValuePage::Scalar, CaeUtHeatGeneration},
      {ToAttType(AttCode::FaceTotalForce), LoadValuePage::Vector, CaeUtForce},
      {ToAttType(AttCode::Moment), LoadValuePage::Vector, CaeUtMoment},
      {ToAttType(AttCode::Spin), LoadValuePage::Vector, CaeUtAngularVelocity},
      {27, LoadValuePage::Vector, CaeUtNone},  // no condition type has 27
  };
  // Each code maps to the value page and unit type it opens with. The last row pins down what an
  // unknown code gets: the vector page, with no unit.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(LoadValuePageOf(r.code), r.page);
    EXPECT_EQ(ConditionUnitType(r.code), r.unitType);
  }
}

TEST(ConditionTables, RestraintCodesFlagsAndEnabling) {
  struct Row {
    int kind;
    int geometry;
    int subType;
    int code;
  };
  // Kind 3 gives the fixed-temperature code for each geometry, whatever the sub type. For the
  // other kinds, face sub types give either the pinned or the face restraint, and edges and
  // vertices get their own codes.
  const Row rows[] = {
      {0, kRestraintFace, kPinned, ToAttType(AttCode::PinnedRestraint)},
      {0, kRestraintFace, kSliding, ToAttType(AttCode::FaceRestraint)},
      {2, kRestraintFace, kBolted, ToAttType(AttCode::FaceRestraint)},
      {1, kRestraintFace, kWelded, ToAttType(AttCode::FaceRestraint)},
      {0, kRestraintFace, kFixedRestraint, ToAttType(AttCode::FaceRestraint)},
      {0, kRestraintEdge, kWelded, ToAttType(AttCode::EdgeRestraint)},
      {0, kRestraintVertex, kFixedRestraint, ToAttType(AttCode::VertexRestraint)},
      {3, kRestraintFace, kWelded, ToAttType(AttCode::FaceFixedTemperature)},
      {3, kRestraintEdge, kWelded, ToAttType(AttCode::EdgeFixedTemperature)},
      {3, kRestraintVertex, kWelded, ToAttType(AttCode::VertexFixedTemperature)},
  };
  // The geometry is streamed on failure, because it is what differs between rows that share a kind
  // and sub type.
  for (const Row& r : rows) EXPECT_EQ(RestraintCode(r.kind, r.geometry, r.subType), r.code) << r.geometry;

  struct Frame {
    int subType;
    int free[3];
    int coordKind;
  };
  // Pinned and sliding leave the first two translations free, in face coordinates. Bolted, welded
  // and fixed hold all three translations, in Cartesian coordinates.
  const Frame frames[] = {{kPinned, {1, 1, 0}, kCoordFace},
                          {kSliding, {1, 1, 0}, kCoordFace},
                          {kBolted, {0, 0, 0}, kCoordCartesian},
                          {kWelded, {0, 0, 0}, kCoordCartesian},
                          {kFixedRestraint, {0, 0, 0}, kCoordCartesian}};
  for (const Frame& f : frames) {
    const RestraintFrame frame = RestraintFrameOf(f.subType);
    EXPECT_EQ(std::vector<int>(frame.freeFlags, frame.freeFlags + 3), std::vector<int>(f.free, f.free + 3));
    EXPECT_EQ(frame.coordKind, f.coordKind);
  }

  // (geometry, cylindrical) -> enabled Pinned, Sliding, Bolted, Welded, Fixed
  struct Enabling {
    int geometry;
    bool cylindrical;
    bool enabled[5];
  };
  const Enabling enabling[] = {{kRestraintFace, true, {true, true, true, true, true}},
                               {kRestraintFace, false, {false, true, false, true, true}},
                               {kRestraintEdge, true, {false, false, false, true, true}},
                               {kRestraintVertex, true, {false, false, false, true, true}}};
  // enabled[c] is indexed by the sub type itself. This relies on kPinned being 0 and the five sub
  // types running consecutively up to kFixedRestraint.
  for (const Enabling& e : enabling)
    for (int c = kPinned; c <= kFixedRestraint; ++c)
      EXPECT_EQ(RestraintChoiceEnabled(e.geometry, c, e.cylindrical), e.enabled[c]) << e.geometry << " " << c;
}

TEST_F(ConditionWizardTest, SymbolSizesAreNativeAndOnlyPositiveSizesPass) {
  const double value[3] = {3, 0, 4};  // length 5 in host units
  struct Row {
    int mode;
    double size;
    bool accepted;
    double native;
  };
  const Row rows[] = {
      {0, 5, true, 0.005},   // Fixed: 5 mm
      {1, 2, true, 0.0025},  // Scaled: 5 per 2 -> 2.5 mm
      {0, 0, false, 0},     {1, 0, false, 0}, {0, -1, false, 0}, {0, std::nan(""), false, 0},
  };
  // `native` starts at -7, a value no accepted row expects, so a refused size shows whether it
  // touched the output. NaN sits among the refused rows with 0 and -1.
  for (const Row& r : rows) {
    double native = -7;
    EXPECT_EQ(NativeSymbolSize(r.mode, r.size, value, native), r.accepted) << r.mode << " " << r.size;
    if (r.accepted)
      EXPECT_NEAR(native, r.native, 1e-12);
    else
      EXPECT_EQ(native, -7) << "a refused size leaves the result alone";
  }
  // Default colours: the type's code when it is in the list, else Red.
  EXPECT_EQ(DefaultColorIndex(23), 2);
  // List index and colour code differ: index 2 holds code 3, and index 0 holds Red, code 1.
  EXPECT_EQ(ColorCodeAt(DefaultColorIndex(23)), 3);
  EXPECT_EQ(DefaultColorIndex(7), 3);
  EXPECT_EQ(DefaultColorIndex(11), 0) << "a default outside the list selects Red";
  EXPECT_EQ(ColorCodeAt(DefaultColorIndex(11)), 1);
}

// ---- the load wizard ----

TEST_F(ConditionWizardTest, AFaceTotalForceIsMadeInNativeUnitsAndFinishMarksTheStep) {
  // Traced: set Pull, face geometry (pick kind 2), total force, X = 2 in kips and size 5 in mm,
  // then Finish on the More page. The CAD receives 2 × 4448.22 = 8896.44 N, a size of 0.005 m,
  // colour 3 and the picked entity. Pull becomes the current load case.
  run(Join(ToLoadType("Pull", IDC_LW_GEOM_FACE), {[](CWnd& w) {
                                                    Radio(w, IDC_LW_FACE_PRESSURE, IDC_LW_FACE_DISPLACEMENT,
                                                          IDC_LW_FACE_TOTAL);
                                                    Next(w);
                                                  },
                                                  [](CWnd& w) {
                                                    Type(w, IDC_LW_VECTOR_X, "2");
                                                    Type(w, IDC_CW_SIZE, "5");
                                                    Next(w);
                                                  },
                                                  [](CWnd& w) {
                                                    EXPECT_EQ(ActiveTemplate(w), static_cast<UINT>(IDD_LW_MORE));
                                                    Sheet(w).PressButton(PSBTN_FINISH);
                                                  }}));
  // Finish makes the run return true, clears the wizard pointer, and marks guide step 3, the load
  // wizard's step, as done.
  EXPECT_TRUE(UIRunLoadSheet(0));
  EXPECT_EQ(CLDWizPS::Current(), nullptr) << "the wizard pointer goes with its sheet";
  EXPECT_EQ(UIGetWizardTabState(3), 1);
  EXPECT_EQ(cad.pickKinds, std::vector<int>{2});
  ASSERT_EQ(cad.made.size(), 1u);
  const Made& m = cad.made[0];
  EXPECT_EQ(m.call, "CreateLbc");
  EXPECT_EQ(m.name, "Face_Total_Force");
  EXPECT_EQ(m.code, ToAttType(AttCode::FaceTotalForce));
  EXPECT_EQ(m.colour, 3);
  EXPECT_NEAR(m.values[0], 2 * kKip, 1e-6);
  EXPECT_EQ(m.values[1], 0);
  EXPECT_NEAR(m.size, 0.005, 1e-12);
  EXPECT_EQ(m.entity, kPicked);
  AttLbcCase* set = control_.CurrentLoadCase();
  ASSERT_NE(set, nullptr);
  EXPECT_STREQ(set->GetName().Text(), "Pull");
}

// Each row is a bad vector or size that keeps the vector page and makes nothing. The row with both
// 0 gets the size message, so the size is checked before the non-zero rule. A non-number gets the
// toolkit's own message, whose text is not checked; only that a box appeared.
TEST_F(ConditionWizardTest, BadValuesKeepTheValuePageAndMakeNothing) {
  struct Row {
    const char* x;
    const char* size;
    std::string message;
  };
  const Row rows[] = {
      {"0", "1", "Please enter at least one non-zero load value."},
      {"0", "0", "The symbol size must be greater than 0."},
      {"1", "0", "The symbol size must be greater than 0."},
      {"1", "-2", "The symbol size must be greater than 0."},
      {"abc", "1", ""},  // the toolkit's own number message
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.x) + " size " + r.size);
    // Memory is cleared so each row starts from the same pages and defaults.
    UIResetConditionWizardMemory();
    const size_t boxes = driver.boxes().size();
    run(Join(ToLoadType("Bad", IDC_LW_GEOM_FACE),
             {[](CWnd& w) {
                Radio(w, IDC_LW_FACE_PRESSURE, IDC_LW_FACE_DISPLACEMENT, IDC_LW_FACE_TOTAL);
                Next(w);
              },
              [r](CWnd& w) {
                Type(w, IDC_LW_VECTOR_X, r.x);
                Type(w, IDC_CW_SIZE, r.size);
                Next(w);
              },
              [](CWnd& w) {
                EXPECT_EQ(ActiveTemplate(w), static_cast<UINT>(IDD_LW_VECTOR)) << "the page stays";
                Sheet(w).PressButton(PSBTN_CANCEL);
              }}));
    EXPECT_FALSE(UIRunLoadSheet(0));
    EXPECT_TRUE(cad.made.empty());
    ASSERT_GT(driver.boxes().size(), boxes);
    if (!r.message.empty()) {
      EXPECT_EQ(LastBox(), r.message);
    }
  }
  // Cancelled runs never mark the load step.
  EXPECT_EQ(UIGetWizardTabState(3), 0);
}

TEST_F(ConditionWizardTest, TheTypePageOffersWhatTheGeometryTakes) {
  struct Row {
    int geometryRadio;
    bool pressure, distributed, moment;
    int selected;  // the radio selected when shown
  };
  // Edges lose pressure and moment and open on distributed force. Vertices lose distributed force
  // too and open on total force. Total force is offered everywhere.
  const Row rows[] = {{IDC_LW_GEOM_FACE, true, true, true, IDC_LW_FACE_PRESSURE},
                      {IDC_LW_GEOM_EDGE, false, true, false, IDC_LW_FACE_DISTRIBUTED},
                      {IDC_LW_GEOM_VERTEX, false, false, false, IDC_LW_FACE_TOTAL}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.geometryRadio);
    run(Join(ToLoadType("Kinds", r.geometryRadio), {[r](CWnd& w) {
               EXPECT_EQ(Enabled(w, IDC_LW_FACE_PRESSURE), r.pressure);
               EXPECT_EQ(Enabled(w, IDC_LW_FACE_DISTRIBUTED), r.distributed);
               EXPECT_EQ(Enabled(w, IDC_LW_FACE_MOMENT), r.moment);
               EXPECT_TRUE(Enabled(w, IDC_LW_FACE_TOTAL));
               EXPECT_EQ(Page(w).GetCheckedRadioButton(IDC_LW_FACE_PRESSURE, IDC_LW_FACE_DISPLACEMENT), r.selected);
               Sheet(w).PressButton(PSBTN_CANCEL);
             }}));
    // The result is not checked; each row only looks at the type page and cancels.
    UIRunLoadSheet(0);
  }
  EXPECT_TRUE(cad.made.empty());
}

// Conditions are made on the value page's Next. Each run here cancels on the page after it, yet
// its condition stays made.
TEST_F(ConditionWizardTest, TemperatureAndConvectionPassTheirOwnSymbolSize) {
  // A body temperature: the part temperature goes first, as the model temperature.
  run(Join(ToLoadType("Warm", IDC_LW_GEOM_BODY), {[](CWnd& w) {
                                                    Radio(w, IDC_LW_BODY_SPIN, IDC_LW_BODY_TEMPERATURE,
                                                          IDC_LW_BODY_TEMPERATURE);
                                                    Next(w);
                                                  },
                                                  [](CWnd& w) {
                                                    Type(w, IDC_LW_TEMP_REFERENCE, "20");
                                                    Type(w, IDC_LW_TEMP_PART, "100");
                                                    Type(w, IDC_CW_SIZE, "4");
                                                    Next(w);
                                                  },
                                                  [](CWnd& w) { Sheet(w).PressButton(PSBTN_CANCEL); }}));
  UIRunLoadSheet(0);
  // The part temperature of 100 degC and the reference of 20 degC reach the CAD in kelvin, as
  // 373.15 and 293.15. The size of 4 mm reaches it as 0.004 m.
  ASSERT_EQ(cad.made.size(), 1u);
  EXPECT_EQ(cad.made[0].call, "CreatePrescribedTemperature");
  EXPECT_EQ(cad.made[0].name, "Temperature");
  EXPECT_NEAR(cad.made[0].values[0], 373.15, 1e-9) << "part temperature";
  EXPECT_NEAR(cad.made[0].values[1], 293.15, 1e-9) << "reference temperature";
  EXPECT_NEAR(cad.made[0].size, 0.004, 1e-12);
  EXPECT_EQ(cad.made[0].colour, 1) << "Red for a type whose default is not a list colour";

  // Convection on a face of a heat-transfer model, zeros allowed.
  run(Join(ToLoadType("Cool", IDC_LW_GEOM_FACE), {[](CWnd& w) {
                                                    // A face in a heat-transfer model is offered neither
                                                    // heat flow nor volumetric heat flow.
                                                    EXPECT_FALSE(Enabled(w, IDC_LW_HEAT_FLOW));
                                                    EXPECT_FALSE(Enabled(w, IDC_LW_HEAT_VOLUMETRIC));
                                                    Radio(w, IDC_LW_HEAT_FLOW, IDC_LW_HEAT_VOLUMETRIC,
                                                          IDC_LW_HEAT_CONVECTION);
                                                    Next(w);
                                                  },
                                                  [](CWnd& w) {
                                                    // The film coefficient's unit is a derived one,
                                                    // written from the host's base units.
                                                    EXPECT_EQ(Text(w, IDC_LW_CONV_FILM_UNIT), "J/sec/mm^2/degC");
                                                    EXPECT_EQ(Text(w, IDC_LW_CONV_TEMP_UNIT), "degC");
                                                    Type(w, IDC_LW_CONV_AMBIENT, "0");
                                                    Type(w, IDC_LW_CONV_FILM, "0.5");
                                                    Type(w, IDC_CW_SIZE, "3");
                                                    Next(w);
                                                  },
                                                  [](CWnd& w) { Sheet(w).PressButton(PSBTN_CANCEL); }}));
  // The argument 3 opens the heat-transfer load pages that this convection needs.
  UIRunLoadSheet(3);
  ASSERT_EQ(cad.made.size(), 2u);
  const Made& c = cad.made[1];
  EXPECT_EQ(c.call, "CreateConvection");
  EXPECT_EQ(c.code, ToAttType(AttCode::FaceConvection));
  // 0.5 per mm² is 0.5 × 10^6 per m². A degree Celsius and a kelvin are the same size, so only the
  // area converts. The ambient 0 degC becomes 273.15 K.
  EXPECT_NEAR(c.values[0], 0.5e6, 1e-3) << "W/(mm2 K) to W/(m2 K)";
  EXPECT_NEAR(c.values[1], 273.15, 1e-9);
  EXPECT_NEAR(c.size, 0.003, 1e-12);
}

// A value page's Next without a picked geometry makes nothing, says nothing and goes on to the
// More page; the set it names is still made current. Both wizards alike.
TEST_F(ConditionWizardTest, WithoutGeometryNothingIsMadeAndTheWizardGoesOn) {
  UINT loadAfter = 0;
  run(Join(ToLoadType("Lost", IDC_LW_GEOM_FACE), {[](CWnd& w) {
                                                    Radio(w, IDC_LW_FACE_PRESSURE, IDC_LW_FACE_DISPLACEMENT,
                                                          IDC_LW_FACE_PRESSURE);
                                                    Next(w);
                                                  },
                                                  [](CWnd& w) {
                                                    // Clearing the sheet's picked entity after the pick
                                                    // leaves the value page's Next with no geometry.
                                                    dynamic_cast<CLDWizPS&>(w).picked = nullptr;
                                                    Type(w, IDC_LW_SCALAR_VALUE, "3");
                                                    Next(w);
                                                  },
                                                  [&loadAfter](CWnd& w) {
                                                    loadAfter = ActiveTemplate(w);
                                                    Sheet(w).PressButton(PSBTN_CANCEL);
                                                  }}));
  EXPECT_FALSE(UIRunLoadSheet(0));
  EXPECT_EQ(loadAfter, static_cast<UINT>(IDD_LW_MORE));
  ASSERT_NE(control_.CurrentLoadCase(), nullptr);
  EXPECT_STREQ(control_.CurrentLoadCase()->GetName().Text(), "Lost");

  UINT restraintAfter = 0;
  // Restraint steps: the name, Next on the geometry page (face), Fixed on the type page, then the
  // symbol page with its picked entity cleared.
  run({[](CWnd& w) {
         Type(w, IDC_RW_NAME, "Loose");
         Next(w);
       },
       [](CWnd& w) { Next(w); },
       [](CWnd& w) {
         Radio(w, IDC_RW_PINNED, IDC_RW_FIXED, IDC_RW_FIXED);
         Next(w);
       },
       [](CWnd& w) {
         dynamic_cast<CBCWizPS&>(w).picked = nullptr;
         Next(w);
       },
       [&restraintAfter](CWnd& w) {
         restraintAfter = ActiveTemplate(w);
         Sheet(w).PressButton(PSBTN_CANCEL);
       }});
  EXPECT_FALSE(UIRunRestraintSheet(0));
  EXPECT_EQ(restraintAfter, static_cast<UINT>(IDD_RW_MORE));
  ASSERT_NE(control_.CurrentRestraintCase(), nullptr);
  EXPECT_STREQ(control_.CurrentRestraintCase()->GetName().Text(), "Loose");

  EXPECT_TRUE(cad.made.empty());
  // No box either: a missing geometry is passed over without a word.
  EXPECT_TRUE(driver.boxes().empty()) << LastBox();
  EXPECT_EQ(UIGetWizardTabState(3), 0);
  EXPECT_EQ(UIGetWizardTabState(4), 0);
}

// With pickAnswer null, PickEntity reports the edge pick (kind 3) as cancelled, and the sheet
// returns to the geometry page.
TEST_F(ConditionWizardTest, ACancelledPickKeepsTheGeometryPage) {
  cad.pickAnswer = nullptr;
  run(Join(ToLoadType("None", IDC_LW_GEOM_EDGE), {[](CWnd& w) {
             EXPECT_EQ(ActiveTemplate(w), static_cast<UINT>(IDD_LW_GEOMETRY));
             EXPECT_TRUE(w.IsWindowVisible()) << "the sheet is shown again after the pick";
             Sheet(w).PressButton(PSBTN_CANCEL);
           }}));
  UIRunLoadSheet(0);
  EXPECT_EQ(cad.pickKinds, std::vector<int>{3});
  EXPECT_TRUE(cad.made.empty());
}

// Change View on the geometry page parks the pick rather than making it. The request keeps the
// name and the vertex kind, the load step's command index is saved, a pick is pending, and
// PickEntity is never called; the run returns false.
TEST_F(ConditionWizardTest, ChangeViewParksTheLoadWizardAndItResumesWhereItWas) {
  run({[](CWnd& w) {
         Type(w, IDC_LW_NAME, "Later");
         Next(w);
       },
       [](CWnd& w) {
         Radio(w, IDC_LW_GEOM_BODY, IDC_LW_GEOM_VERTEX, IDC_LW_GEOM_VERTEX);
         Page(w).SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CW_CHANGE_VIEW, BN_CLICKED), 0);
       }});
  EXPECT_FALSE(UIRunLoadSheet(0));
  ASSERT_TRUE(cad.parkedLoad.has_value());
  EXPECT_STREQ(cad.parkedLoad->name.Text(), "Later");
  EXPECT_EQ(cad.parkedLoad->pickKind, kLoadVertex);
  EXPECT_EQ(cmdSavedIndex(), cmdIndex(CadCommand::LoadStep));
  EXPECT_EQ(cmdIsPickPending(), 1);
  EXPECT_TRUE(cad.pickKinds.empty());

  // The prompt's OK completes the request as cancelled: the wizard reopens on its geometry page.
  cmdClearPickPending();
  // The parked request comes back cancelled, because parkCancelled is still true. The sheet
  // therefore reopens on the geometry page with vertex still checked, and this time its Next picks
  // directly with kind 4.
  run({[](CWnd& w) {
         EXPECT_EQ(ActiveTemplate(w), static_cast<UINT>(IDD_LW_GEOMETRY));
         EXPECT_EQ(Page(w).GetCheckedRadioButton(IDC_LW_GEOM_BODY, IDC_LW_GEOM_VERTEX), IDC_LW_GEOM_VERTEX);
         Next(w);
       },
       [](CWnd& w) {
         Radio(w, IDC_LW_FACE_PRESSURE, IDC_LW_FACE_DISPLACEMENT, IDC_LW_FACE_TOTAL);
         Next(w);
       },
       [](CWnd& w) {
         Type(w, IDC_LW_VECTOR_Z, "-1");
         Next(w);
       },
       [](CWnd& w) { Sheet(w).PressButton(PSBTN_FINISH); }});
  EXPECT_TRUE(UIRunLoadSheet(0));
  EXPECT_EQ(cad.pickKinds, std::vector<int>{4});
  ASSERT_EQ(cad.made.size(), 1u);
  EXPECT_EQ(cad.made[0].code, ToAttType(AttCode::VertexForce));
  EXPECT_STREQ(control_.CurrentLoadCase()->GetName().Text(), "Later");
}

// Reopened on a set that already holds a condition of the model's kind, a wizard still starts on
// its name page; its Next goes straight to the More page, so the user may finish at once.
// A set holding nothing, or only a condition of the other kind, goes on to the geometry page.
TEST_F(ConditionWizardTest, ANamedSetHoldingConditionsGoesFromTheNamePageToTheMorePage) {
  // Three load sets (pressure, heat flux, none) and two restraint sets (face restraint, none).
  // Their conditions are only added to the sets and are never made through the CAD.
  AttLbcDescriptTable descriptors;
  AttBaseLbc pressure(descriptors.Find(ToAttType(AttCode::Pressure)), 1);
  AttBaseLbc heatFlux(descriptors.Find(ToAttType(AttCode::FaceHeatFlux)), 1);
  AttBaseLbc fixed(descriptors.Find(ToAttType(AttCode::FaceRestraint)), 1);
  control_.NewLoadCase("Pushed")->AddLbc(&pressure);
  control_.NewLoadCase("Warmed")->AddLbc(&heatFlux);
  control_.NewLoadCase("Empty");
  control_.NewRestraintCase("Held")->AddLbc(&fixed);
  control_.NewRestraintCase("Loose");
  struct Row {
    bool restraint;
    const char* set;
    UINT page;  // after the name page's Next
  };
  // Pressure matches the model's kind and goes on to More. Heat flux is the other kind and, like
  // an empty set, goes on to the geometry page.
  const Row rows[] = {{false, "Pushed", IDD_LW_MORE},
                      {false, "Warmed", IDD_LW_GEOMETRY},
                      {false, "Empty", IDD_LW_GEOMETRY},
                      {true, "Held", IDD_RW_MORE},
                      {true, "Loose", IDD_RW_GEOMETRY}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.set);
    UINT first = 0, after = 0;
    // Records the page shown first and the page shown after the name page's Next, then cancels.
    run({[&](CWnd& w) {
           first = ActiveTemplate(w);
           Type(w, r.restraint ? IDC_RW_NAME : IDC_LW_NAME, r.set);
           Next(w);
         },
         [&](CWnd& w) {
           after = ActiveTemplate(w);
           Sheet(w).PressButton(PSBTN_CANCEL);
         }});
    if (r.restraint)
      UIRunRestraintSheet(0);
    else
      UIRunLoadSheet(0);
    EXPECT_EQ(first, static_cast<UINT>(r.restraint ? IDD_RW_NAME : IDD_LW_NAME));
    EXPECT_EQ(after, r.page);
  }
  EXPECT_TRUE(cad.made.empty());
}

// A set name longer than the drawing files, typed on the name page, is refused whole with its
// reason and the page stays (the combo used to cut it to the limit silently).
TEST_F(ConditionWizardTest, ASetNameTooLongIsRefusedWholeOnTheNamePage) {
  const struct {
    bool restraint;
    const char* box;
  } rows[] = {{false, "The name of the load set is too long."}, {true, "The name of the restraint set is too long."}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.box);
    // One character more than CadNameLimit().
    const std::string name(static_cast<std::size_t>(CadNameLimit()) + 1, 'S');
    const int id = r.restraint ? IDC_RW_NAME : IDC_LW_NAME;
    UINT after = 0;
    std::string kept;
    const size_t boxes = driver.boxes().size();
    run({[&](CWnd& w) {
           EXPECT_EQ(mfc::userSetText(Page(w), id, name), "");
           Next(w);
         },
         [&](CWnd& w) {
           after = ActiveTemplate(w);
           kept = Text(w, id);
           Sheet(w).PressButton(PSBTN_CANCEL);
         }});
    if (r.restraint)
      UIRunRestraintSheet(0);
    else
      UIRunLoadSheet(0);
    // The name page stays and still holds the whole name; nothing was cut.
    EXPECT_EQ(after, static_cast<UINT>(r.restraint ? IDD_RW_NAME : IDD_LW_NAME));
    EXPECT_EQ(kept, name);
    ASSERT_EQ(driver.boxes().size(), boxes + 1);
    // Only the start of the box is compared, so text after the reason is allowed.
    EXPECT_EQ(LastBox().rfind(r.box, 0), 0u) << LastBox();
  }
  EXPECT_TRUE(cad.made.empty());
}

// ---- the restraint wizard ----

TEST_F(ConditionWizardTest, RestraintsByTypeOnACylindricalFaceWhateverTheGuideStep) {
  UISetWizardStep(2);  // the symbol page makes its restraint whatever step the guide remembers
  // Each row holds the radio chosen, the creation call, the expected code, and six flags: three
  // translations from the sub type's frame, then three rotations.
  struct Row {
    int radio;
    std::string call;
    int code;
    std::vector<int> free;
  };
  // The wizard works on solids, which have no rotations to hold: it leaves them free, so that the
  // submission does not warn about rotation restraints nobody made.
  const std::vector<Row> rows = {{IDC_RW_PINNED, "CreateLbc2", 25, {1, 1, 0, 1, 1, 1}},
                                 {IDC_RW_SLIDING, "CreateLbc", 7, {1, 1, 0, 1, 1, 1}},
                                 {IDC_RW_BOLTED, "CreateLbc", 7, {0, 0, 0, 1, 1, 1}},
                                 {IDC_RW_FIXED, "CreateLbc", 7, {0, 0, 0, 1, 1, 1}}};
  std::vector<Step> steps = {[](CWnd& w) {
    Type(w, IDC_RW_NAME, "Held");
    Next(w);
  }};
  // One pass per row: Next on the geometry page (face), a type page that opens on Welded each
  // time, the chosen radio, and a fixed size of 2 mm with Scaled disabled. Yes on the More page
  // then starts another restraint in the same set.
  for (const Row& r : rows) {
    steps.push_back([](CWnd& w) { Next(w); });  // geometry page: Face
    steps.push_back([r](CWnd& w) {
      EXPECT_EQ(Page(w).GetCheckedRadioButton(IDC_RW_PINNED, IDC_RW_FIXED), IDC_RW_WELDED);
      Radio(w, IDC_RW_PINNED, IDC_RW_FIXED, r.radio);
      Next(w);
    });
    steps.push_back([](CWnd& w) {
      EXPECT_FALSE(Enabled(w, IDC_CW_SCALED));
      Type(w, IDC_RW_SYMBOL_FIXED_SIZE, "2");
      Next(w);
    });
    steps.push_back([](CWnd& w) { Page(w).SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RW_MORE_YES, BN_CLICKED), 0); });
  }
  // The final Cancel keeps all four restraints, each made on its symbol page's Next.
  steps.push_back([](CWnd& w) { Sheet(w).PressButton(PSBTN_CANCEL); });
  run(steps);
  EXPECT_FALSE(UIRunRestraintSheet(0));
  ASSERT_EQ(cad.made.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].code);
    EXPECT_EQ(cad.made[i].call, rows[i].call);
    EXPECT_EQ(cad.made[i].code, rows[i].code);
    EXPECT_EQ(std::vector<int>(cad.made[i].free, cad.made[i].free + 6), rows[i].free);
    // 2 mm reaches the CAD as 0.002 m. Colour 4 is ConditionCad's answer for face restraints and
    // pinned restraints.
    EXPECT_NEAR(cad.made[i].size, 0.002, 1e-12);
    EXPECT_EQ(cad.made[i].colour, 4) << "Light Blue, the restraint's default";
  }
  EXPECT_EQ(cad.made[0].name, "Pinned_Restraint");
  EXPECT_EQ(cad.made[1].name, "Face_Restraint");
  EXPECT_EQ(UIGetWizardTabState(4), 0) << "Cancel does not mark the step";
}

// A face the CAD offers Pinned on but also reports as not cylindrical: the user is told, and the
// pinned restraint is made all the same.
TEST_F(ConditionWizardTest, PinnedOnAFaceThatIsNotCylindricalWarnsAndIsMade) {
  cad.nonCylindrical = true;  // a CAD that answers both questions with true
  UINT after = 0;
  // Steps: the name, Next on the geometry page (face), Pinned, Next on the symbol page, then
  // Finish on the More page.
  run({[](CWnd& w) {
         Type(w, IDC_RW_NAME, "Pin");
         Next(w);
       },
       [](CWnd& w) { Next(w); },
       [](CWnd& w) {
         Radio(w, IDC_RW_PINNED, IDC_RW_FIXED, IDC_RW_PINNED);
         Next(w);
       },
       [](CWnd& w) { Next(w); },
       [&after](CWnd& w) {
         after = ActiveTemplate(w);
         Sheet(w).PressButton(PSBTN_FINISH);
       }});
  EXPECT_TRUE(UIRunRestraintSheet(0));
  EXPECT_EQ(after, static_cast<UINT>(IDD_RW_MORE));
  ASSERT_EQ(cad.made.size(), 1u);
  EXPECT_EQ(cad.made[0].call, "CreateLbc2");
  EXPECT_EQ(cad.made[0].code, ToAttType(AttCode::PinnedRestraint));
  EXPECT_EQ(cad.made[0].entity, kPicked);
  EXPECT_EQ(LastBox(), "Pinned or Bolted restraints will only be applied to selected cylindrical faces.");
}

// Edge geometry offers only Welded and Fixed. The symbol page starts at 1; sizes 0 and -3 keep the
// page with the size message, and 7 goes on. Finish then marks step 4, makes one edge restraint,
// and leaves 7 remembered.
TEST_F(ConditionWizardTest, TheSymbolPageRefusesSizesNotAboveZeroAndRemembersTheLastSize) {
  const char* sizes[] = {"0", "-3"};
  std::vector<Step> steps = {[](CWnd& w) {
                               Type(w, IDC_RW_NAME, "Sym");
                               Next(w);
                             },
                             [](CWnd& w) {
                               Radio(w, IDC_RW_GEOM_FACE, IDC_RW_GEOM_VERTEX, IDC_RW_GEOM_EDGE);
                               Next(w);
                             },
                             [](CWnd& w) {
                               for (int id : {IDC_RW_PINNED, IDC_RW_SLIDING, IDC_RW_BOLTED})
                                 EXPECT_FALSE(Enabled(w, id));
                               EXPECT_TRUE(Enabled(w, IDC_RW_WELDED));
                               EXPECT_TRUE(Enabled(w, IDC_RW_FIXED));
                               Next(w);
                             },
                             [](CWnd& w) {
                               CString text;
                               Page(w).GetDlgItemText(IDC_RW_SYMBOL_FIXED_SIZE, text);
                               EXPECT_EQ(std::stod(std::string(text)), 1.0) << "the first symbol page starts at 1";
                             }};
  for (const char* size : sizes)
    steps.push_back([size](CWnd& w) {
      Type(w, IDC_RW_SYMBOL_FIXED_SIZE, size);
      Next(w);
      EXPECT_EQ(ActiveTemplate(w), static_cast<UINT>(IDD_RW_SYMBOL)) << size;
    });
  steps.push_back([](CWnd& w) {
    Type(w, IDC_RW_SYMBOL_FIXED_SIZE, "7");
    Next(w);
  });
  steps.push_back([](CWnd& w) { Sheet(w).PressButton(PSBTN_FINISH); });
  run(steps);
  EXPECT_TRUE(UIRunRestraintSheet(0));
  EXPECT_EQ(UIGetWizardTabState(4), 1);
  ASSERT_EQ(cad.made.size(), 1u);
  EXPECT_EQ(cad.made[0].code, ToAttType(AttCode::EdgeRestraint));
  EXPECT_EQ(LastBox(), "The symbol size must be greater than 0.");
  // The remembered size is static, shared by every symbol page rather than held by one sheet.
  EXPECT_EQ(CATT_SymbolPP::remembered.size, 7);
  // Only one pick was asked: the refused Nexts on the symbol page do not ask the CAD again.
  EXPECT_EQ(cad.pickKinds, std::vector<int>{3});
}

TEST_F(ConditionWizardTest, AHeatRestraintIsAFixedTemperatureThatAcceptsZero) {
  run({[](CWnd& w) {
         Type(w, IDC_RW_NAME, "Cold");
         Next(w);
       },
       [](CWnd& w) { Next(w); },
       [](CWnd& w) {
         EXPECT_EQ(ActiveTemplate(w), static_cast<UINT>(IDD_RW_VALUE));
         Type(w, IDC_RW_VALUE, "0");
         Next(w);
       },
       [](CWnd& w) { Sheet(w).PressButton(PSBTN_FINISH); }});
  // With 3, the restraint wizard goes from the geometry page to the value page of a fixed
  // temperature. The 0 degC typed is accepted and reaches the CAD as 273.15 K.
  EXPECT_TRUE(UIRunRestraintSheet(3));
  ASSERT_EQ(cad.made.size(), 1u);
  EXPECT_EQ(cad.made[0].code, ToAttType(AttCode::FaceFixedTemperature));
  EXPECT_EQ(cad.made[0].name, "Face_Fixed_Temperature");
  EXPECT_NEAR(cad.made[0].values[0], 273.15, 1e-9);
  EXPECT_EQ(std::vector<int>(cad.made[0].free, cad.made[0].free + 6), (std::vector<int>{0, 0, 0, 1, 1, 1}))
      << "a temperature holds no rotation";
}

// The thermal pages start where a designer would, in the host's units (degC, mm here): a body
// temperature's reference, a convection's ambient temperature and a fixed temperature at the
// reference temperature, 20 degC; a film coefficient at still air's 10 W/(m^2 K). Next with them
// makes the conditions.
TEST_F(ConditionWizardTest, TheThermalPagesStartFromTheReferenceTemperatureAndStillAir) {
  // Each of the three runs accepts the page's defaults (only the part temperature is typed) and
  // cancels after its condition is made.
  run(Join(ToLoadType("Warm", IDC_LW_GEOM_BODY), {[](CWnd& w) {
                                                    Radio(w, IDC_LW_BODY_SPIN, IDC_LW_BODY_TEMPERATURE,
                                                          IDC_LW_BODY_TEMPERATURE);
                                                    Next(w);
                                                  },
                                                  [](CWnd& w) {
                                                    EXPECT_EQ(Text(w, IDC_LW_TEMP_REFERENCE), "20");
                                                    Type(w, IDC_LW_TEMP_PART, "100");
                                                    Next(w);
                                                  },
                                                  [](CWnd& w) { Sheet(w).PressButton(PSBTN_CANCEL); }}));
  UIRunLoadSheet(0);
  run(Join(ToLoadType("Cool", IDC_LW_GEOM_FACE), {[](CWnd& w) {
                                                    Radio(w, IDC_LW_HEAT_FLOW, IDC_LW_HEAT_VOLUMETRIC,
                                                          IDC_LW_HEAT_CONVECTION);
                                                    Next(w);
                                                  },
                                                  [](CWnd& w) {
                                                    EXPECT_EQ(Text(w, IDC_LW_CONV_AMBIENT), "20");
                                                    // 1e-05 J/sec/mm^2/degC equals 10 W/(m^2 K), since
                                                    // 10 / 10^6 gives the value per mm².
                                                    EXPECT_EQ(Text(w, IDC_LW_CONV_FILM), "1e-05");
                                                    Next(w);
                                                  },
                                                  [](CWnd& w) { Sheet(w).PressButton(PSBTN_CANCEL); }}));
  UIRunLoadSheet(3);
  run({[](CWnd& w) {
         Type(w, IDC_RW_NAME, "Held");
         Next(w);
       },
       [](CWnd& w) { Next(w); },
       [](CWnd& w) {
         EXPECT_EQ(Text(w, IDC_RW_VALUE), "20");
         Next(w);
       },
       [](CWnd& w) { Sheet(w).PressButton(PSBTN_CANCEL); }});
  UIRunRestraintSheet(3);
  // Three conditions in all: body temperature, convection and fixed temperature. Each default of
  // 20 degC reaches the CAD as 293.15 K.
  ASSERT_EQ(cad.made.size(), 3u) << LastBox();
  EXPECT_EQ(cad.made[0].call, "CreatePrescribedTemperature");
  EXPECT_NEAR(cad.made[0].values[1], 293.15, 1e-9) << "reference temperature";
  EXPECT_EQ(cad.made[1].call, "CreateConvection");
  EXPECT_NEAR(cad.made[1].values[0], 10, 1e-9) << "film coefficient, W/(m^2 K)";
  EXPECT_NEAR(cad.made[1].values[1], 293.15, 1e-9) << "ambient temperature";
  EXPECT_EQ(cad.made[2].code, ToAttType(AttCode::FaceFixedTemperature));
  EXPECT_NEAR(cad.made[2].values[0], 293.15, 1e-9);
}

// Temperatures are absolute, typed in the host's unit (degC here): a fixed temperature at or
// below absolute zero, a convection's ambient temperature below it, a film coefficient of 0 or
// below and a body temperature's reference or part temperature below absolute zero are refused on
// Next with the rule they break; the page stays and nothing is made.
TEST_F(ConditionWizardTest, ImpossibleTemperaturesAndFilmCoefficientsAreRefusedOnNext) {
  const std::string belowZero = "a temperature must lie above absolute zero (0 K).";
  const std::string film = "a film coefficient must lie above 0.";
  // A final step that checks the page has stayed and cancels the sheet.
  const auto staysAndCancels = [](UINT page) {
    return [page](CWnd& w) {
      EXPECT_EQ(ActiveTemplate(w), page) << "the page stays";
      Sheet(w).PressButton(PSBTN_CANCEL);
    };
  };
  run({[](CWnd& w) {
         Type(w, IDC_RW_NAME, "Cold");
         Next(w);
       },
       [](CWnd& w) { Next(w); },
       [](CWnd& w) {
         // -273.15 degC is exactly 0 K; it is refused because it does not lie above absolute zero.
         Type(w, IDC_RW_VALUE, "-273.15");
         Next(w);
       },
       staysAndCancels(IDD_RW_VALUE)});
  EXPECT_FALSE(UIRunRestraintSheet(3));
  EXPECT_TRUE(cad.made.empty());
  EXPECT_EQ(LastBox(), "The value -273.15 degC cannot be used: " + belowZero);

  // Convection rows: an ambient temperature below 0 K, then film coefficients below 0 and at 0.
  // Each box names the value in the host's unit.
  const struct {
    const char* ambient;
    const char* film;
    std::string box;
  } rows[] = {{"-300", "0.5", "The value -300 degC cannot be used: " + belowZero},
              {"20", "-0.5", "The value -0.5 J/sec/mm^2/degC cannot be used: " + film},
              {"20", "0", "The value 0 J/sec/mm^2/degC cannot be used: " + film}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.box);
    const std::string ambient = row.ambient, filmValue = row.film;
    run(Join(ToLoadType("Cool", IDC_LW_GEOM_FACE), {[](CWnd& w) {
                                                      Radio(w, IDC_LW_HEAT_FLOW, IDC_LW_HEAT_VOLUMETRIC,
                                                            IDC_LW_HEAT_CONVECTION);
                                                      Next(w);
                                                    },
                                                    [ambient, filmValue](CWnd& w) {
                                                      Type(w, IDC_LW_CONV_AMBIENT, ambient.c_str());
                                                      Type(w, IDC_LW_CONV_FILM, filmValue.c_str());
                                                      Next(w);
                                                    },
                                                    staysAndCancels(IDD_LW_CONVECTION)}));
    EXPECT_FALSE(UIRunLoadSheet(3));
    EXPECT_TRUE(cad.made.empty());
    EXPECT_EQ(LastBox(), row.box);
  }

  // A body temperature's reference and part temperatures are absolute too.
  const struct {
    const char* reference;
    const char* part;
  } body[] = {{"-300", "100"}, {"20", "-274"}};
  for (const auto& row : body) {
    SCOPED_TRACE(std::string(row.reference) + " " + row.part);
    const std::string reference = row.reference, part = row.part;
    run(Join(ToLoadType("Warm", IDC_LW_GEOM_BODY), {[](CWnd& w) {
                                                      Radio(w, IDC_LW_BODY_SPIN, IDC_LW_BODY_TEMPERATURE,
                                                            IDC_LW_BODY_TEMPERATURE);
                                                      Next(w);
                                                    },
                                                    [reference, part](CWnd& w) {
                                                      Type(w, IDC_LW_TEMP_REFERENCE, reference.c_str());
                                                      Type(w, IDC_LW_TEMP_PART, part.c_str());
                                                      Next(w);
                                                    },
                                                    staysAndCancels(IDD_LW_TEMPERATURE)}));
    EXPECT_FALSE(UIRunLoadSheet(0));
    EXPECT_TRUE(cad.made.empty());
    // The message names whichever value broke the rule: the reference in the first row, the part
    // temperature in the second.
    const std::string named = std::string(row.reference) == "-300" ? row.reference : row.part;
    EXPECT_EQ(LastBox(), "The value " + named + " degC cannot be used: " + belowZero);
  }
}

// Change View with vertex geometry parks a restraint request with the vertex kind and saves the
// restraints step's command index.
TEST_F(ConditionWizardTest, ChangeViewParksTheRestraintWizardForTheRestraintStep) {
  run({[](CWnd& w) {
         Type(w, IDC_RW_NAME, "Wait");
         Next(w);
       },
       [](CWnd& w) {
         Radio(w, IDC_RW_GEOM_FACE, IDC_RW_GEOM_VERTEX, IDC_RW_GEOM_VERTEX);
         Page(w).SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CW_CHANGE_VIEW, BN_CLICKED), 0);
       }});
  EXPECT_FALSE(UIRunRestraintSheet(0));
  ASSERT_TRUE(cad.parkedRestraint.has_value());
  EXPECT_EQ(cad.parkedRestraint->pickKind, kRestraintVertex);
  EXPECT_EQ(cmdSavedIndex(), cmdIndex(CadCommand::RestraintsStep));

  // A pick made through the prompt: the wizard resumes on the page after the geometry page.
  cad.parkedRestraint->pageData[2] = 1;  // the type page was there
  // The pick now comes back made rather than cancelled, carrying kPicked.
  cad.parkCancelled = false;
  cmdClearPickPending();
  // The resumed sheet shows the type page with the picked entity already set.
  run({[](CWnd& w) {
    EXPECT_EQ(ActiveTemplate(w), static_cast<UINT>(IDD_RW_TYPE));
    EXPECT_EQ(dynamic_cast<CBCWizPS&>(w).picked, kPicked);
    Sheet(w).PressButton(PSBTN_CANCEL);
  }});
  UIRunRestraintSheet(0);
  // No direct pick was asked; the entity came from the parked request.
  EXPECT_TRUE(cad.pickKinds.empty());
}

}  // namespace
