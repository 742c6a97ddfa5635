// The document services over the analysis control: names, counts, opening and closing with the
// guide's step marks, deleting by name and the mesh report.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeVector.h"
#include "cadInterface/CadDocControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/UIDefaultNames.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"
#include "fea/OptModel.h"
#include "fev/FerWndOGLDisp.h"
#include "gui/wizard/UIWizard.h"
#include "uis_fixture.h"

namespace {

using uistest::FrameTest;
using uistest::RecordingCad;

// Four-iterator std::equal returns false when the lengths differ. Otherwise it compares each pair
// of characters after lowercasing.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(y); });
}

// The drawing's selection, recording what the services ask of the results window and the drawing.
class StoreCad : public uistest::DrawingCad {
 public:
  // Each override only records its call, so tests can count results-window and redraw requests by
  // their strings.
  void ShowResultsWindow(int show) override { calls.push_back(show ? "show results" : "hide results"); }
  // Returns 0 after recording; the open-model test counts these calls to see a view is made each
  // time.
  int CreateResultsView() override {
    calls.push_back("create results view");
    return 0;
  }
  void RefreshAfterCommand() override { calls.push_back("refresh"); }
  // The deleting tests expect "flush" as the last recorded call.
  int FlushGraphics() override {
    calls.push_back("flush");
    return 0;
  }
};
using uistest::RawListControl;

// SetUp installs the control, a results state wired to its interface, and a current display, in
// that order. TearDown removes the display and the state before the frame is torn down, so no
// global is left pointing at members about to be destroyed.
class DocModelTest : public FrameTest {
 protected:
  // Opening a result set shows it, so the results state and a view are there as in the add-in.
  void SetUp() override {
    FrameTest::SetUp();
    control.SetCurrent();
    FerState::SetState(&state);
    state.SetInterface(&ferInterface);
    FerDisplay::SetCurrent(&display);
  }
  void TearDown() override {
    FerDisplay::UnSetCurrent(&display);
    FerState::SetState(nullptr);
    FrameTest::TearDown();
  }

  AnlModel* Model(const char* name, AnlType type = AnlStress) { return control.NewAnlModel(name, type); }
  // Reads the eight wizard step marks 0 to 7 into a vector so whole states compare at once.
  std::vector<int> Steps() const {
    std::vector<int> steps;
    for (int step = 0; step < 8; ++step) steps.push_back(UIGetWizardTabState(step));
    return steps;
  }
  // Counts live models whose name matches ignoring case; used to show that opening an existing
  // name does not add a model.
  int LiveModelsNamed(const std::string& name) {
    int count = 0;
    for (AnlModel* model = control.FirstAnlModel(); model; model = control.NextAnlModel())
      if (!model->IsMarkedAsErased() && SameIgnoringCase(model->Name().Text(), name)) ++count;
    return count;
  }

  // The control's name "bracket" is the base for the unique names tested below.
  AnlControl control{"bracket"};
  StoreCad cad;
  // Supplies the condition descriptors that the load and restraint tests build their conditions
  // from.
  AttLbcDescriptTable descriptors;
  CaeFerInterface ferInterface;
  FerState state;
  FerWndOGLDisp display;
};

// ---- names and counts ----

TEST_F(FrameTest, WithoutAControlTheQueriesAnswerNothing) {
  // With no control current, every name query gives an empty string, the sub-model count is -1,
  // and the other counts and flags are 0. The type falls back to AnlStress, and deleting finds
  // nothing. Nothing is asked of the CAD.
  StoreCad cad;
  // Guards the premise: the frame alone makes no control current.
  ASSERT_EQ(AnlControl::GetCurrent(), nullptr);
  for (const CString& name :
       {CadCurrentControlName(), CadCurrentModelName(), CadCurrentLoadCaseName(), CadCurrentRestraintCaseName(),
        CadFirstModelName(), CadFirstLoadCaseName(), CadFirstRestraintCaseName()})
    EXPECT_STREQ(name, "");
  EXPECT_EQ(CadCurrentSubModelCount(), -1);
  EXPECT_EQ(CadSubModelMaterial(1), nullptr);
  EXPECT_EQ(CadCurrentLoadCaseCount(), 0);
  EXPECT_EQ(CadCurrentRestraintCaseCount(), 0);
  EXPECT_EQ(CadCurrentModelType(), AnlStress);
  EXPECT_EQ(CadLoadCaseHasLoads(), 0);
  EXPECT_EQ(CadRestraintCaseHasRestraints(), 0);
  EXPECT_EQ(CadDeleteModel("Any"), 0);
  EXPECT_STREQ(CadUniqueModelName(), "Model_Model");
  EXPECT_TRUE(cad.calls.empty());
}

// Names skip objects marked erased. No load set was made current, so the current load name is
// empty while the first live load name is Wind_LS.
TEST_F(DocModelTest, CurrentAndFirstNamesPassOverErasedObjects) {
  AnlModel* erased = Model("Old", AnlVibration);
  control.DeleteAnlModel(erased);
  AnlModel* beam = Model("Beam", AnlHeatTransfer);
  Model("Plate");
  control.SetCurrentAnlModel(beam);
  AttLbcCase* gone = control.NewLoadCase("Gone_LS");
  control.NewLoadCase("Wind_LS");
  control.DeleteLoadCase(gone);
  control.DeleteRestraintCase(control.NewRestraintCase("Gone_RS"));
  control.SetCurrentRestraintCase(control.NewRestraintCase("Fixed_RS"));

  EXPECT_STREQ(CadCurrentControlName(), "bracket");
  EXPECT_STREQ(CadCurrentModelName(), "Beam");
  EXPECT_STREQ(CadCurrentLoadCaseName(), "");
  EXPECT_STREQ(CadCurrentRestraintCaseName(), "Fixed_RS");
  EXPECT_EQ(CadCurrentModelType(), AnlHeatTransfer);
  EXPECT_STREQ(CadFirstModelName(), "Beam");
  EXPECT_STREQ(CadFirstLoadCaseName(), "Wind_LS");
  EXPECT_STREQ(CadFirstRestraintCaseName(), "Fixed_RS");
}

// RawListControl's walk yields the erased set first, as the assertion below checks, so the
// first-name queries must step past it.
TEST_F(FrameTest, FirstSetNamesSkipErasedSetsAtTheHeadOfADrawingsList) {
  StoreCad cad;
  RawListControl control("bracket");
  control.SetCurrent();
  control.DeleteLoadCase(control.NewLoadCase("Gone_LS"));
  control.NewLoadCase("Wind_LS");
  control.DeleteRestraintCase(control.NewRestraintCase("Gone_RS"));
  ASSERT_TRUE(control.FirstLoadCase()->IsMarkedAsErased()) << "the fixture's walk meets the erased set";

  EXPECT_STREQ(CadFirstLoadCaseName(), "Wind_LS");
  EXPECT_STREQ(CadFirstRestraintCaseName(), "") << "only an erased restraint set";
  // Opening the first name selects the live set rather than making a new one.
  EXPECT_TRUE(CadOpenLoadCase(CadFirstLoadCaseName()));
  // Still one load set: the open reused Wind_LS instead of creating another.
  EXPECT_EQ(control.NumLoadCases(), 1);
}

// The sub-model count is -1 until a model is current. Materials are looked up from index 1: index
// 1 gives steel, index 2 is a sub-model without one, and 0, 3 and -1 are out of range. All give
// null except index 1.
TEST_F(DocModelTest, SubModelMaterialsAndCountsOfTheCurrentObjects) {
  AnlModel* model = Model("Beam");
  CaeMaterial steel;
  steel.Name(CaeString("S275"));
  AnlSubModel* first = model->NewSubModel();
  first->AssignMaterial(&steel);
  model->NewSubModel();
  EXPECT_EQ(CadCurrentSubModelCount(), -1) << "no current model";
  control.SetCurrentAnlModel(model);
  EXPECT_EQ(CadCurrentSubModelCount(), 2);
  const struct {
    int index;
    CaeMaterial* material;
  } cases[] = {{0, nullptr}, {1, &steel}, {2, nullptr}, {3, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) EXPECT_EQ(CadSubModelMaterial(c.index), c.material) << c.index;
  first->AssignMaterial(nullptr);  // the sub-model would delete it

  AttLbcCase* loads = control.NewLoadCase("Wind_LS");
  control.SetCurrentLoadCase(loads);
  AttBaseLbc force(descriptors.Find(ToAttType(AttCode::VertexForce)), 1);
  AttBaseLbc pressure(descriptors.Find(ToAttType(AttCode::Pressure)), 1);
  loads->AddLbc(&force);
  loads->AddLbc(&pressure);
  // The deleted pressure is only marked erased, and the count of 1 shows erased conditions are not
  // counted.
  loads->DeleteLbc(&pressure);
  EXPECT_EQ(CadCurrentLoadCaseCount(), 1);
  // No restraint set is current, so its count is 0.
  EXPECT_EQ(CadCurrentRestraintCaseCount(), 0);
}

// Names are the control's name plus a kind suffix. A digit from 1 is added when a live object of
// that kind has the name ignoring case. "BRACKET_MODEL" therefore pushes the model name to
// bracket_Model1, while the erased model blocks nothing.
TEST_F(DocModelTest, UniqueNamesAvoidLiveObjectsOfTheKindIgnoringCase) {
  control.DeleteAnlModel(Model("bracket_Model"));
  EXPECT_STREQ(CadUniqueModelName(), "bracket_Model") << "an erased model does not hold its name";
  Model("BRACKET_MODEL");
  EXPECT_STREQ(CadUniqueModelName(), "bracket_Model1");
  control.NewLoadCase("Bracket_ls");
  EXPECT_STREQ(CadUniqueLoadCaseName(), "bracket_LS1");
  EXPECT_STREQ(CadUniqueRestraintCaseName(), "bracket_RS");
  control.NewOptModel("bracket_optmodel");
  EXPECT_STREQ(CadUniqueOptModelName(), "bracket_OptModel1");

  // A drawing without a name: models become Model_..., sets follow the current model.
  AnlControl unnamed;
  unnamed.SetCurrent();
  EXPECT_STREQ(CadUniqueModelName(), "Model_Model");
  EXPECT_STREQ(CadUniqueLoadCaseName(), "Model_LS");
  unnamed.SetCurrentAnlModel(unnamed.NewAnlModel("Beam", AnlStress));
  EXPECT_STREQ(CadUniqueLoadCaseName(), "Beam_LS");
  EXPECT_STREQ(CadUniqueRestraintCaseName(), "Beam_RS");
  // UIDefaultLoadSetName appends "_LS" to the base it is given.
  EXPECT_STREQ(UIDefaultLoadSetName(CaeString("given")).Text(), "given_LS") << "a base is kept";
}

// ---- opening and closing ----

TEST_F(DocModelTest, OpeningAModelMarksProblemAndAnalyzeSteps) {
  AnlModel* meshed = Model("Meshed");
  meshed->NewSubModel();
  AnlModel* solved = Model("Solved");
  solved->NewSubModel();
  solved->NewJob();
  // For each name: whether a live model already bore it, ignoring case, and the expected analyze
  // mark.
  const struct {
    const char* name;
    bool existed;
    int analyze;
  } cases[] = {
      {"Fresh", false, 0},
      {"meshed", true, 0},  // sub-models alone: the second mark, for jobs and results, clears it
      {"SOLVED", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, so each mark below comes from this open alone.
    UIClearWizardState();
    // CadOpenModel returns whether the model existed; it matches ignoring case and always sets the
    // problem mark, step 1.
    EXPECT_EQ(CadOpenModel(c.name, kKeepAnalysisType), c.existed);
    EXPECT_TRUE(SameIgnoringCase(CadCurrentModelName().operator const char*(), c.name));
    EXPECT_EQ(UIGetWizardTabState(1), 1);
    EXPECT_EQ(UIGetWizardTabState(6), c.analyze);
  }
  // "Fresh" was created once and not again by later opens.
  EXPECT_EQ(LiveModelsNamed("Fresh"), 1);
}

// Reopening the current model, under either case, keeps its result set and never hides results.
// Each reopen still asks for a results view, two in all, since no results window exists. Opening a
// different model hides results, clears the set, and creates the model with the requested type.
TEST_F(DocModelTest, OnlyAnotherModelHidesTheResultsAndClearsTheResultSet) {
  AnlModel* model = Model("Beam");
  control.SetCurrentAnlModel(model);
  control.SetCurrentResultSet(model->NewResultSet("Static"));

  // The drawing selects ignoring case: "BEAM" is the current model too.
  for (const char* name : {"Beam", "BEAM"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(CadOpenModel(name, kKeepAnalysisType));
    EXPECT_NE(control.CurrentResultSet(), nullptr);
    EXPECT_EQ(std::count(cad.calls.begin(), cad.calls.end(), "hide results"), 0);
  }
  EXPECT_EQ(std::count(cad.calls.begin(), cad.calls.end(), "create results view"), 2)
      << "there is no results window yet";

  // False because Plate did not exist and is created as a buckling model.
  EXPECT_FALSE(CadOpenModel("Plate", AnlBuckling));
  EXPECT_EQ(control.CurrentResultSet(), nullptr);
  EXPECT_EQ(std::count(cad.calls.begin(), cad.calls.end(), "hide results"), 1);
  EXPECT_EQ(CadCurrentModelType(), AnlBuckling);
}

TEST_F(FrameTest, ANewModelOfANameDifferingInCaseHidesTheResults) {
  RecordingCad cad;  // the neutral interface compares names byte for byte and makes a new model
  AnlControl control("bracket");
  control.SetCurrent();
  AnlModel* beam = control.NewAnlModel("Beam", AnlStress);
  control.SetCurrentAnlModel(beam);
  control.SetCurrentResultSet(beam->NewResultSet("Static"));
  // The byte-for-byte match misses "Beam", so a new model is created and the old model's result
  // set is no longer current.
  EXPECT_FALSE(CadOpenModel("beam", AnlStress));
  EXPECT_NE(control.CurrentAnlModel(), beam);
  EXPECT_EQ(control.CurrentResultSet(), nullptr) << "the result set belongs to the other model";
}

// All eight marks start at 1. After the three closes only steps 0, 2 and 5 remain, and the only
// call made to the CAD is one "hide results".
TEST_F(DocModelTest, ClosingClearsTheCurrentObjectsAndTheirSteps) {
  for (int step = 0; step < 8; ++step) UISetWizardTabState(step, 1);
  CadOpenModel("Beam", AnlStress);
  CadOpenLoadCase("Wind_LS");
  CadOpenRestraintCase("Fixed_RS");
  cad.calls.clear();

  CadCloseLoadCase();
  EXPECT_EQ(control.CurrentLoadCase(), nullptr);
  CadCloseRestraintCase();
  EXPECT_EQ(control.CurrentRestraintCase(), nullptr);
  CadCloseModel();
  EXPECT_EQ(control.CurrentAnlModel(), nullptr);
  EXPECT_EQ(Steps(), (std::vector<int>{1, 0, 1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(cad.calls, std::vector<std::string>{"hide results"});
}

// Whether a condition counts depends on both the model type and the kind of set. A heat flux on a
// stress model counts in a restraint set (1) but not a load set (0). On a heat-transfer model the
// same flux counts only in the load set. An erased condition never counts.
TEST_F(DocModelTest, SetsMarkTheirStepsByTheConditionsThatCountForTheModel) {
  using C = AttCode;
  struct Case {
    const char* name;
    AnlType type;
    AttCode condition;
    bool erased;
    int loads;       // the condition in a load set
    int restraints;  // the condition in a restraint set
  };
  const Case cases[] = {
      {"force on stress", AnlStress, C::FaceDistributedForce, false, 1, 1},
      {"erased force", AnlStress, C::FaceDistributedForce, true, 0, 0},
      {"heat flux on stress", AnlStress, C::FaceHeatFlux, false, 0, 1},
      {"heat flux on heat transfer", AnlHeatTransfer, C::FaceHeatFlux, false, 1, 0},
      {"generation on heat transfer", AnlHeatTransfer, C::VolumetricHeatFlow, false, 1, 0},
      {"force on heat transfer", AnlHeatTransfer, C::VertexForce, false, 0, 0},
      {"force on vibration", AnlVibration, C::Pressure, false, 0, 1},
      {"fixed temperature on stress", AnlStress, C::FaceFixedTemperature, false, 1, 0},
      {"fixed temperature on heat transfer", AnlHeatTransfer, C::EdgeFixedTemperature, false, 0, 1},
      {"restraint on buckling", AnlBuckling, C::FaceRestraint, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One condition object is added by pointer to both sets, so deleting it in one loop pass
    // affects each set in turn.
    AttBaseLbc condition(descriptors.Find(ToAttType(c.condition)), 1);
    // A fresh control per case keeps models and sets from earlier cases out of the counts.
    AnlControl fresh;
    fresh.SetCurrent();
    fresh.SetCurrentAnlModel(fresh.NewAnlModel("Beam", c.type));
    AttLbcCase* loads = fresh.NewLoadCase("L");
    AttLbcCase* restraints = fresh.NewRestraintCase("R");
    for (AttLbcCase* set : {loads, restraints}) {
      set->AddLbc(&condition);
      if (c.erased) set->DeleteLbc(&condition);
    }
    UIClearWizardState();
    EXPECT_TRUE(CadOpenLoadCase("L"));
    EXPECT_EQ(CadLoadCaseHasLoads(), c.loads);
    EXPECT_EQ(UIGetWizardTabState(3), c.loads);
    // Opening "r" finds the set named "R", since opening matches ignoring case.
    EXPECT_TRUE(CadOpenRestraintCase("r"));
    EXPECT_EQ(CadRestraintCaseHasRestraints(), c.restraints);
    EXPECT_EQ(UIGetWizardTabState(4), c.restraints);
  }
  // The fresh controls were made current, so the fixture's control is restored for TearDown.
  control.SetCurrent();
}

TEST_F(DocModelTest, ResultSetsAndTheResultTabs) {
  AnlModel* model = Model("Beam");
  control.SetCurrentAnlModel(model);
  FerResultSet* results = model->NewResultSet("Static");
  // Opening a result set makes it current and sets step 7.
  CadOpenResultSet(results);
  EXPECT_EQ(control.CurrentResultSet(), results);
  EXPECT_EQ(UIGetWizardTabState(7), 1);
  CadRefreshResultTabs();
  // With a current result set, the refresh leaves exactly steps 6 and 7 marked.
  EXPECT_EQ(Steps(), (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1}));
  CadCloseResultSet();
  EXPECT_EQ(control.CurrentResultSet(), nullptr);
  EXPECT_EQ(UIGetWizardTabState(7), 0);

  // Without a current result set step 6 follows the first job that is not erased.
  struct Case {
    const char* name;
    std::vector<bool> jobsErased;
    int before;  // step 6 before the refresh
    int after;
  };
  const Case cases[] = {
      {"no jobs leave the step", {}, 1, 1},
      {"only erased jobs", {true, true}, 1, 0},
      {"a live job after an erased one", {true, false}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnlModel* other = control.NewAnlModel(c.name, AnlStress);
    control.SetCurrentAnlModel(other);
    for (bool erased : c.jobsErased) {
      AnlJob* job = other->NewJob();
      if (erased) job->MarkAsErased();
    }
    UISetWizardTabState(7, 1);
    UISetWizardTabState(6, c.before);
    CadRefreshResultTabs();
    EXPECT_EQ(UIGetWizardTabState(6), c.after);
    EXPECT_EQ(UIGetWizardTabState(7), 0);
  }
  // With no current model the refresh changes nothing: step 6 stays 1.
  control.ClearCurrentAnlModel();
  UISetWizardTabState(6, 1);
  CadRefreshResultTabs();
  EXPECT_EQ(UIGetWizardTabState(6), 1) << "nothing happens without a current model";
}

// Each CadDocData keeps its own step marks: Deactivate stores them and Activate restores them. The
// second drawing starts without the first's marks, and the first gets steps 1 and 7 back.
TEST_F(DocModelTest, StepMarksAreKeptWithEachDrawing) {
  CadDocData first;
  CadDocData second;
  first.Activate();
  CadOpenModel("Beam", AnlStress);
  CadOpenResultSet(control.CurrentAnlModel()->NewResultSet("Static"));
  first.Deactivate();
  UIClearWizardState();
  second.Activate();
  EXPECT_EQ(UIGetWizardTabState(1), 0);
  second.Deactivate();
  first.Activate();
  EXPECT_EQ(UIGetWizardTabState(1), 1);
  EXPECT_EQ(UIGetWizardTabState(7), 1);
  EXPECT_EQ(first.GuideState().steps[1], 1);
  first.Deactivate();
  // Activating drawings changes which control is current, so the fixture's control is made current
  // again.
  control.SetCurrent();
}

// A drawing whose control cannot let go of its current optimisation model (its walk met a member
// that does not open) still closes: the failure is printed, and the program goes on.
class ControlFailingAtExit : public AnlControl {
 public:
  using AnlControl::AnlControl;
  // Raises the general error when the drawing closes, so the test can see how the failure is
  // handled.
  void ClearCurrentOptModel() override { CAE_GENERAL_ERROR(); }
};

// The drawing data goes out of scope at the closing brace. Its close must report the error through
// the CAD's printed messages rather than ending the test.
TEST_F(DocModelTest, ADrawingWhoseControlFailsAtExitClosesAndSaysWhy) {
  {
    CadDocData data;
    data.SetAnlControl(new ControlFailingAtExit("damaged"));
  }
  bool said = false;
  // Any printed line containing the phrase is enough; the exact wording is not fixed.
  for (const std::string& text : cad.printed) said = said || text.find("General Error") != std::string::npos;
  EXPECT_TRUE(said);
  // The next drawing's control takes its place as before.
  CadDocData next;
  next.SetAnlControl(new AnlControl("next"));
  next.Activate();
  EXPECT_STREQ(CadCurrentControlName(), "next");
  next.Deactivate();
  control.SetCurrent();
}

// ---- deleting by name ----

// The three kinds of object deleted by name, over one set of cases.
struct DeleteKind {
  const char* kind;
  // Returns 1 when something was deleted, else 0.
  int (*remove)(const char*);
  bool (*open)(const char*);
  CString (*current)();
  int (*live)(AnlControl&);
};

// Adapts CadOpenModel's two-argument form to the table's one-argument open, keeping the analysis
// type.
bool OpenModelKeepingType(const char* name) { return CadOpenModel(name, kKeepAnalysisType); }

// Capture-less lambdas convert to the plain function pointers the table holds.
const DeleteKind kDeleteKinds[] = {
    {"model", &CadDeleteModel, &OpenModelKeepingType, &CadCurrentModelName,
     [](AnlControl& c) { return c.NumAnlModels(); }},
    {"load set", &CadDeleteLoadCase, &CadOpenLoadCase, &CadCurrentLoadCaseName,
     [](AnlControl& c) { return c.NumLoadCases(); }},
    {"restraint set", &CadDeleteRestraintCase, &CadOpenRestraintCase, &CadCurrentRestraintCaseName,
     [](AnlControl& c) { return c.NumRestraintCases(); }},
};

// Deleting by name matches ignoring case ("beta" removes Beta) and leaves nothing current instead
// of recreating the object. The calls open with "start", end with "flush" and contain exactly one
// "end".
TEST_F(DocModelTest, DeletingTheCurrentObjectByNameLeavesNoneCurrent) {
  for (const DeleteKind& k : kDeleteKinds) {
    SCOPED_TRACE(k.kind);
    k.open("Alpha");
    k.open("Beta");
    ASSERT_STREQ(k.current(), "Beta");
    ASSERT_EQ(k.live(control), 2);
    cad.calls.clear();
    EXPECT_EQ(k.remove("beta"), 1);
    EXPECT_STREQ(k.current(), "") << "the deleted object is not made again";
    EXPECT_EQ(k.live(control), 1);
    EXPECT_EQ(cad.calls.front(), "start");
    EXPECT_EQ(cad.calls.back(), "flush");
    EXPECT_EQ(std::count(cad.calls.begin(), cad.calls.end(), "end"), 1);
    EXPECT_EQ(k.remove("Alpha"), 1);
    EXPECT_EQ(k.live(control), 0);
  }
}

// Deleting a non-current object keeps the current one. A name no live object bears returns 0 and
// costs only a start and end pair. An empty name stands for the current object.
TEST_F(DocModelTest, DeletingAnotherObjectByNameKeepsTheCurrentOne) {
  for (const DeleteKind& k : kDeleteKinds) {
    SCOPED_TRACE(k.kind);
    k.open("Alpha");
    k.open("Beta");
    EXPECT_EQ(k.remove("ALPHA"), 1);
    EXPECT_STREQ(k.current(), "Beta");
    EXPECT_EQ(k.live(control), 1);

    // A name no live object bears changes nothing and makes nothing.
    cad.calls.clear();
    EXPECT_EQ(k.remove("Alpha"), 0);
    EXPECT_EQ(k.remove("Gamma"), 0);
    EXPECT_STREQ(k.current(), "Beta");
    EXPECT_EQ(k.live(control), 1);
    EXPECT_EQ(cad.calls, (std::vector<std::string>{"start", "end", "start", "end"})) << "looked up, no more";

    // An empty name deletes the current object and selects nothing.
    EXPECT_EQ(k.remove(""), 1);
    EXPECT_STREQ(k.current(), "");
    EXPECT_EQ(k.live(control), 0);
    // Once nothing is current, the empty name deletes nothing.
    EXPECT_EQ(k.remove(""), 0) << "nothing current";
  }
}

// Deleting a model clears step 1 and asks the CAD to refresh; deleting a set does not.
TEST_F(DocModelTest, DeletingAModelRefreshesAndClosesItsSteps) {
  CadOpenModel("Beam", AnlStress);
  CadOpenModel("Plate", AnlStress);
  cad.calls.clear();
  CadDeleteModel("Plate");
  EXPECT_EQ(UIGetWizardTabState(1), 0);
  EXPECT_NE(std::find(cad.calls.begin(), cad.calls.end(), "refresh"), cad.calls.end());
  cad.calls.clear();
  CadDeleteLoadCase("");
  EXPECT_EQ(std::find(cad.calls.begin(), cad.calls.end(), "refresh"), cad.calls.end()) << "only models refresh";
}

// ---- mesh generation ----

// The message boxes the services showed, with the engine's own reports filtered out.
std::vector<mfc::MessageBoxRequest> ServiceBoxes(const uistest::RecordingDriver& driver) {
  // Keeps only boxes whose text starts with one of the services' phrases or is exactly "Invalid
  // Geometry", so other engine messages do not affect the counts.
  std::vector<mfc::MessageBoxRequest> boxes;
  for (const auto& box : driver.boxes())
    if (box.text.rfind("Meshing failed", 0) == 0 || box.text.rfind("Error: Meshing", 0) == 0 ||
        box.text.rfind("Error: The mesh could not be made.", 0) == 0 || box.text == "Invalid Geometry")
      boxes.push_back(box);
  return boxes;
}

// A 2 by 1 by 1 box with size 0.5 meshes, returns 1 and prints one line with the node and element
// counts. A deferred mesh also returns 1, but is not built and prints nothing. A null mesh returns
// 0.
TEST_F(FrameTest, GeneratingAMeshReportsItsSize) {
  RecordingCad cad;
  AnlModel model(CaeString("Box"), AnlStress);
  AmgMesh mesh;
  mesh.SetShape(BRepPrimAPI_MakeBox(2.0, 1.0, 1.0).Shape());
  mesh.SetDefaultSize(0.5);
  mesh.SetElementOrder(1);
  EXPECT_EQ(CadGenerateMesh(&mesh, model), 1);
  ASSERT_GT(mesh.NumNodes(), 0);
  ASSERT_EQ(cad.printed.size(), 1u);
  EXPECT_EQ(cad.printed[0], "Generated " + std::to_string(mesh.NumNodes()) + " nodes and " +
                                std::to_string(mesh.NumElements()) + " elements.");
  EXPECT_TRUE(ServiceBoxes(driver).empty());

  AmgMesh deferred;
  deferred.SetShape(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape());
  deferred.SetDeferred(1);
  EXPECT_EQ(CadGenerateMesh(&deferred, model), 1);
  EXPECT_EQ(deferred.Generated(), 0) << "a deferred mesh is made when next needed";
  EXPECT_EQ(cad.printed.size(), 1u);
  EXPECT_EQ(CadGenerateMesh(nullptr, model), 0);
}

// A face alone fails to mesh, and CadGenerateMesh returns 0. With no error location, the box gives
// the mesher's reason in words after a fixed lead-in. The same text is printed once and recorded
// as failed work.
TEST_F(FrameTest, AMeshThatFailsIsReportedInWords) {
  RecordingCad cad;
  AnlModel model(CaeString("Face"), AnlStress);
  AmgMesh mesh;
  // A lone face has no volume to fill.
  mesh.SetShape(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 1, 0, 1).Shape());
  mesh.SetDefaultSize(0.5);
  EXPECT_EQ(CadGenerateMesh(&mesh, model), 0);
  ASSERT_EQ(mesh.Successful(), 0);
  // The mesher names no place for this failure: its reason is reported, not its code.
  ASSERT_EQ(mesh.ErrorLocation().Length(), 0.0);
  const auto boxes = ServiceBoxes(driver);
  ASSERT_EQ(boxes.size(), 1u);
  // The engine's reason is said once: the engine's own warning is held back.
  std::string reason = mesh.ErrorText().Str();
  ASSERT_FALSE(reason.empty());
  // Rebuilds the expected sentence: the first letter is capitalised, and a full stop is added only
  // when missing.
  reason.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(reason.front())));
  if (reason.back() != '.') reason += '.';
  EXPECT_EQ(boxes[0].text, "Error: The mesh could not be made. " + reason);
  EXPECT_EQ(boxes[0].type & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(cad.printed, std::vector<std::string>{boxes[0].text});
  EXPECT_EQ(cad.failedWork, std::vector<std::string>{boxes[0].text}) << "a script whose mesh failed ends failed";
}

// A failure with a place names it; one without says the engine's reason in words, or the code
// where the engine gave no reason.
TEST_F(FrameTest, MeshFailuresAreReportedByCode) {
  RecordingCad cad;
  ResourceSetter resources(1);  // meshing runs inside a command
  // `text` is the exact box text, `printed` says whether it is also printed with the exclamation
  // icon, and `reason` is the engine's words, empty when it gave none.
  struct Case {
    int code;
    CaeVector location;
    const char* text;  // null: no message at all
    bool printed;
    const char* reason = "";
  };
  // Coordinates are shown with two decimals: 1.234 becomes 1.23 and 0.005 becomes 0.01 in the
  // expected text.
  const CaeVector at(1.234, -5.0, 0.005);
  // Codes 1 and 16 name the location. Codes 4 and 2 give the reason when there is one, else the
  // code. Codes 8 and 6 give the code even with a location. Code 5 shows "Invalid Geometry"
  // without printing, and code 9 shows nothing.
  const Case cases[] = {
      {1, at, "Meshing failed at (1.23, -5.00, 0.01).  Try a smaller element size.", true},
      {16, CaeVector(0, 0, -0.5), "Meshing failed at (0.00, 0.00, -0.50).  Try a smaller element size.", true},
      {4, CaeVector(), "Error: Meshing failed with error code 4.", true},
      {4, CaeVector(), "Error: The mesh could not be made. An element size of 0.05 gives too many elements.", true,
       "an element size of 0.05 gives too many elements"},
      {2, CaeVector(), "Error: The mesh could not be made. The surface 3 cannot be meshed.", true,
       "the surface 3 cannot be meshed."},
      {8, CaeVector(), "Error: Meshing failed with error code 8.", true},
      {6, at, "Error: Meshing failed with error code 6.", true},
      {5, at, "Invalid Geometry", false},
      {9, at, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::size_t boxesBefore = driver.boxes().size();
    cad.printed.clear();
    cad.failedWork.clear();
    // CadReportMeshFailure returns 0 in every case, whatever it reports.
    EXPECT_EQ(CadReportMeshFailure(c.code, c.location, CaeString(c.reason)), 0);
    // For a code with no message there is no box, nothing printed and no failed work.
    if (!c.text) {
      EXPECT_EQ(driver.boxes().size(), boxesBefore);
      EXPECT_TRUE(cad.printed.empty());
      EXPECT_TRUE(cad.failedWork.empty()) << "a failure dealt with already is not failed twice";
      continue;
    }
    // Every failure reported is failed work: a script whose mesh failed ends failed.
    EXPECT_EQ(cad.failedWork, std::vector<std::string>{c.text});
    ASSERT_EQ(driver.boxes().size(), boxesBefore + 1);
    const auto& box = driver.boxes().back();
    EXPECT_EQ(box.text, c.text);
    EXPECT_NE(box.type & MB_TASKMODAL, 0u);
    // Only messages that are also printed carry the exclamation icon; every box is task-modal.
    EXPECT_EQ((box.type & MB_ICONEXCLAMATION) != 0, c.printed) << "warnings carry the exclamation icon";
    EXPECT_EQ(cad.printed, c.printed ? std::vector<std::string>{c.text} : std::vector<std::string>{});
  }
}

}  // namespace
