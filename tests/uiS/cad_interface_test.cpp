/*
 * Tests the base CadInterface: the single current instance and its document-control value, the
 * default display flags, the answers a CAD with no overrides gives, and QueryModelState's answers
 * about the analysis and optimisation models of the current AnlControl. Two test doubles supply
 * the CAD side. FakeTopo gives a tree of topology references that may carry a mesh attribute.
 * ParameterCad overrides the global-parameter, preselection and graphics hooks, and turns
 * parameter keys back into positions in its own vector. CadInterfaceTest extends FrameTest: it
 * makes its AnlControl current before each test and offers helpers that create a model and make it
 * current in one step. The tests then check the control, the recorded calls and the message boxes
 * the frame's driver collected.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeTopoRef.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AttCodes.h"
#include "fea/AttLbcCase.h"
#include "fea/OptModel.h"
#include "topo_ref_stub.h"
#include "uis_fixture.h"

namespace {

using uistest::FrameTest;
using uistest::RecordingCad;

// A topology reference with children and, when meshed, one active mesh attribute.
class FakeTopo : public kestrum::test::TopoRefStub {
 public:
  explicit FakeTopo(int kind) : TopoRefStub(kind) {}
  // Children are held as raw pointers to objects the test keeps alive; the order of adding is the
  // order FirstChild and NextChild walk.
  void AddChild(FakeTopo* child) { children_.push_back(child); }
  void SetMesh(AmgMesh* mesh) { mesh_ = mesh; }

  // The flag is always reset to 0, and an empty child list ends the walk at once with null.
  CaeTopoRef* FirstChild(int& flag) override {
    flag = 0;
    return children_.empty() ? nullptr : children_[0];
  }
  // Looks the given child up by pointer and returns the one after it. The loop stops one short of
  // the end, so the last child and a child not in the list both give null. The middle argument is
  // ignored.
  CaeTopoRef* NextChild(CaeTopoRef* child, int, int& nextFlag) override {
    nextFlag = 0;
    for (std::size_t i = 0; i + 1 < children_.size(); ++i)
      if (children_[i] == child) return children_[i + 1];
    return nullptr;
  }
  // Answers only for a set mesh whose type info casts to the requested type. With activeOnly
  // nonzero, an inactive mesh gives null, and the mesh-state test relies on this once the mesh is
  // marked erased.
  CaeAttrib* FirstAttribute(CaeTypeId type, int activeOnly) override {
    if (!mesh_ || !mesh_->GetInfo().CanCast(type)) return nullptr;
    return activeOnly && !mesh_->IsActive() ? nullptr : mesh_;
  }

 private:
  std::vector<FakeTopo*> children_;
  AmgMesh* mesh_ = nullptr;
};

// A CAD whose part has global parameters, some of them design variables' parameters.
class ParameterCad : public RecordingCad {
 public:
  // One global parameter of the part; a nonzero `dependent` marks it as depending on others, which
  // UpdateDesignVariables reports in its own box.
  struct Parameter {
    std::string name;
    double value = 0.0;
    int dependent = 0;
  };
  // The order here fixes each parameter's key, so tests that bind variables must fill this before
  // setting `boundTo`.
  std::vector<Parameter> parameters;
  // Returned by SuppressesOptimization; when set, the optimisation questions answer false.
  bool suppress = false;
  // Starts as Selection, so ModelReadyForCommand also needs a selection; tests set it to None to
  // lift that need.
  PreselectionUse preselection = PreselectionUse::Selection;
  // Counts FlushGraphics calls, letting a test see whether the results-window change caused a
  // redraw.
  int flushes = 0;

  bool SuppressesOptimization() override { return suppress; }
  PreselectionUse UsesPreselection() override { return preselection; }
  int FlushGraphics() override { return ++flushes; }
  // Reports the count and a newly allocated array of names, or a null array when there are no
  // parameters.
  void GetGlobalParams(int* count, CaeString** names) override {
    *count = static_cast<int>(parameters.size());
    *names = parameters.empty() ? nullptr : new CaeString[parameters.size()];
    for (std::size_t i = 0; i < parameters.size(); ++i) (*names)[i] = parameters[i].name.c_str();
  }
  // The parameter key of a variable is its position + 1 in `parameters`, matched by `boundTo`.
  std::map<const OptVariable*, int> boundTo;
  // Encodes the index as a pointer-sized integer. With `boundTo` {renamed, 1}, the key is 2, which
  // At turns back into parameters[1]. Because of the + 1, a bound variable never yields a null
  // key; an unbound one does.
  AmiParamKey* VariableParameterKey(OptVariable* variable) override {
    auto found = boundTo.find(variable);
    return found == boundTo.end() ? nullptr
                                  : reinterpret_cast<AmiParamKey*>(static_cast<std::intptr_t>(found->second + 1));
  }
  CaeString& GetParamName(CaeString& name, AmiParamKey* key) override {
    name = At(key).name.c_str();
    return name;
  }
  int GetParamDependencies(AmiParamKey* key) override { return At(key).dependent; }
  double GetParamValue(AmiParamKey* key) override { return At(key).value; }

 private:
  // Undoes the + 1 of VariableParameterKey; vector::at throws std::out_of_range for a key outside
  // the parameters.
  Parameter& At(AmiParamKey* key) { return parameters.at(reinterpret_cast<std::intptr_t>(key) - 1); }
};

class CadInterfaceTest : public FrameTest {
 protected:
  // The control is made current only after the frame is set up, so every interface call in a test
  // body finds this control.
  void SetUp() override {
    FrameTest::SetUp();
    control.SetCurrent();
  }
  // Creates the model and makes it current in one step; the analysis type defaults to stress.
  AnlModel* NewCurrentModel(const char* name, AnlType type = AnlStress) {
    AnlModel* model = control.NewAnlModel(name, type);
    control.SetCurrentAnlModel(model);
    return model;
  }
  // The int is cast to CaeOptType; the tests pass 0 for the model they call "Shape" and 1 for the
  // one they call "Concept", matching which shape and concept questions turn true.
  OptModel* NewCurrentOptModel(const char* name, int type) {
    OptModel* model = control.NewOptModel(name);
    model->Type(static_cast<CaeOptType>(type));
    control.SetCurrentOptModel(model);
    return model;
  }

  // The control is named "part"; it is a member, so it lives for the whole test.
  AnlControl control{"part"};
};

// No fixture here: GetCurrent must be null before any instance exists and again after the only one
// is destroyed. In between, the document-control value keeps whatever it was last given.
TEST(CadInterfaceLifetime, CurrentFollowsTheLivingInstanceAndIsNullAfterUnload) {
  EXPECT_EQ(CadInterface::GetCurrent(), nullptr);
  auto first = std::make_unique<CadInterface>();
  EXPECT_EQ(CadInterface::GetCurrent(), first.get());
  EXPECT_EQ(first->GetDocControl(), 0);
  first->SetDocControl(2);
  EXPECT_EQ(first->GetDocControl(), 2);
  first->SetDocControl(0);
  EXPECT_EQ(first->GetDocControl(), 0);
  first.reset();
  EXPECT_EQ(CadInterface::GetCurrent(), nullptr);
}

// GetSymbolVisibility overwrites every field and returns 1. Presetting `mesh` to 7 shows the value
// is replaced rather than kept. By default every flag is on except results.
TEST(CadInterfaceLifetime, DisplayFlagsStartAtTheirDefaultsAndRoundTrip) {
  CadInterface cad;
  SymbolVisibility flags;
  flags.mesh = 7;
  EXPECT_EQ(cad.GetSymbolVisibility(flags), 1);
  const int expected[] = {1, 1, 1, 1, 0, 1};
  const int actual[] = {flags.mesh,          flags.loads,   flags.restraints,
                        flags.localCoordSys, flags.results, flags.optConstraints};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(actual[i], expected[i]) << "flag " << i;
  // The second argument is 0 here, and the read-back below shows the flags are stored.
  flags = SymbolVisibility{0, 1, 0, 1, 1, 0};
  cad.SetSymbolVisibility(flags, 0);
  SymbolVisibility back;
  cad.GetSymbolVisibility(back);
  EXPECT_EQ(back.mesh, 0);
  EXPECT_EQ(back.restraints, 0);
  EXPECT_EQ(back.results, 1);
  EXPECT_EQ(back.optConstraints, 0);
}

// Each entry yields true when the neutral answer holds, so one loop checks them all and prints the
// name of any that fails.
TEST(CadInterfaceLifetime, BaseAnswersTellWhatANeutralCadSupports) {
  CadInterface cad;
  const std::pair<const char*, std::function<int()>> answers[] = {
      {"CanStartCommand", [&] { return cad.CanStartCommand(1); }},
      {"MaxNameLength", [&] { return cad.MaxNameLength() == 9999; }},
      {"AcceptsFreeNames", [&] { return cad.AcceptsFreeNames(); }},
      {"UsesPreselection", [&] { return cad.UsesPreselection() == PreselectionUse::Selection; }},
      {"UsesPickRequests", [&] { return !cad.UsesPickRequests(); }},
      {"KeepsCurrentModelForWizard", [&] { return cad.KeepsCurrentModelForWizard(); }},
      {"ParameterMode", [&] { return cad.ParameterMode() == 1; }},
      {"GetToolbarVisibility", [&] { return cad.GetToolbarVisibility(nullptr) == 0; }},
      {"GetProductTitle",
       [&] {
         CaeString title;
         return cad.GetProductTitle(title) == 1 && title == "TLX/Ondrel";
       }},
      {"GetCommandResult",
       [&] {
         // The entity is preset to a non-null value to show that GetCommandResult clears it while
         // returning 0.
         AcBrEntity* entity = reinterpret_cast<AcBrEntity*>(&cad);
         bool cancelled = true;
         return cad.GetCommandResult(&entity, &cancelled) == 0 && entity == nullptr;
       }},
      {"GetParameterPickResult",
       [&] {
         // The output starts at 5 to show that the base writes 0 into it instead of leaving it
         // alone.
         int out = 5;
         return cad.GetParameterPickResult(&out, 0) == 0 && out == 0;
       }},
  };
  for (const auto& [name, holds] : answers) EXPECT_TRUE(holds()) << name;
}

// A CAD without its own geometry cannot mesh or pick. Each of these operations throws CaeExcept
// and first shows one "General Error in" box.
TEST_F(FrameTest, OperationsOnlyARealCadCanDoAreConsistencyFailures) {
  CadAppControl app;
  CadInterface cad;
  CaeList<CaeTopoRef> refs;
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"CreateMeshEntity", [&] { cad.CreateMeshEntity(nullptr); }},
      {"MeshOfTopology", [&] { cad.MeshOfTopology(nullptr); }},
      {"CollectMeshesOfTopology", [&] { cad.CollectMeshesOfTopology(refs, nullptr); }},
      {"PickMesh", [&] { cad.PickMesh(refs); }},
  };
  for (const auto& [name, operation] : operations) {
    // Counting before each call lets the check demand exactly one new box per operation, not one
    // in total.
    const std::size_t before = driver.boxes().size();
    EXPECT_THROW(operation(), CaeExcept) << name;
    ASSERT_EQ(driver.boxes().size(), before + 1) << name;
    // rfind with position 0 is a prefix test: it returns 0 only when the text starts with the
    // phrase.
    EXPECT_EQ(driver.boxes().back().text.rfind("General Error in ", 0), 0u) << name;
  }
}

// For question values it does not handle, QueryModelState answers true. Even then it brackets the
// work in one start and end pair.
TEST_F(CadInterfaceTest, QueryModelStateAnswersOneForUnknownQuestionsInsideItsOwnTransaction) {
  ParameterCad cad;
  for (int question : {0, 12, 37, -1}) {
    // Cleared for each question so the expected pair belongs to that one call.
    cad.calls.clear();
    EXPECT_TRUE(cad.QueryModelState(static_cast<ModelQuestion>(question))) << question;
    EXPECT_EQ(cad.calls, (std::vector<std::string>{"start", "end"})) << question;
  }
}

// Columns: the answer with no optimisation model, with only a shape model current, and after a
// concept model is added and made current.
TEST_F(CadInterfaceTest, OptimisationQuestionsFollowSuppressionAndTheModelsOfEachKind) {
  ParameterCad cad;
  const struct {
    ModelQuestion question;
    bool withoutModels;
    bool withShape;
    bool withBoth;
  } cases[] = {
      {ModelQuestion::ShapeOptimizationOffered, true, true, true},
      {ModelQuestion::OptimizationOffered, true, true, true},
      {ModelQuestion::ShapeObjectiveModel, false, true, true},
      {ModelQuestion::ShapeConstraintsModel, false, true, true},
      {ModelQuestion::ShapeSolveModel, false, true, true},
      {ModelQuestion::ConceptObjectiveModel, false, false, true},
      {ModelQuestion::ConceptSolveModel, false, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cad.QueryModelState(c.question), c.withoutModels) << static_cast<int>(c.question);
  OptModel* shape = NewCurrentOptModel("Shape", 0);
  for (const auto& c : cases) EXPECT_EQ(cad.QueryModelState(c.question), c.withShape) << static_cast<int>(c.question);
  // The concept model becomes current, yet the shape questions stay true, so each question finds
  // the model of its own kind rather than only the current one.
  NewCurrentOptModel("Concept", 1);
  for (const auto& c : cases) EXPECT_EQ(cad.QueryModelState(c.question), c.withBoth) << static_cast<int>(c.question);
  // With suppression on, every question from 20 through 36 answers false, even with both kinds of
  // model present.
  control.SetCurrentOptModel(shape);
  cad.suppress = true;
  for (int question = 20; question <= 36; ++question)
    EXPECT_FALSE(cad.QueryModelState(static_cast<ModelQuestion>(question))) << question;
  // Answers false because no analysis model is current; only optimisation models exist.
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::ModelReadyForCommand)) << "no model";
}

// The answer is true while some global parameter has no design variable of the same name. Here
// Length, Width and Height with variables Length and Height leave Width free, so the answer is
// true; adding Width makes it false.
TEST_F(CadInterfaceTest, FreeGlobalParametersCountThoseNotYetDesignVariables) {
  ParameterCad cad;
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::FreeGlobalParameters)) << "no parameters";
  cad.parameters = {{"Length"}, {"Width"}, {"Height"}};
  control.NewOptVariable("Length");
  control.NewOptVariable("Height");
  EXPECT_TRUE(cad.QueryModelState(ModelQuestion::FreeGlobalParameters));
  control.NewOptVariable("Width");
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::FreeGlobalParameters));
}

// ShapeResults needs a result case and a newest job that has finished. The wider
// ShapeResultsOrSensitivity already holds with a case and only a pending job.
TEST_F(CadInterfaceTest, ShapeResultsDependOnCasesAndTheNewestJob) {
  ParameterCad cad;
  // The job lives on the stack; it is taken off the model before the test ends.
  AnlJob pending;
  pending.SetStatus(AnlStatusPending);
  OptModel* model = NewCurrentOptModel("Shape", 0);
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::ShapeResults)) << "no case";
  model->NewOptResultCase("job1", "Results");
  model->AddJob(&pending);
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::ShapeResults)) << "a pending job without results";
  EXPECT_TRUE(cad.QueryModelState(ModelQuestion::ShapeResultsOrSensitivity));
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::ShapeResultCycles)) << "30 never looks at jobs";

  // Changing the status of the same job object is enough; it is not added again.
  pending.SetStatus(AnlStatusDone);
  EXPECT_TRUE(cad.QueryModelState(ModelQuestion::ShapeResults));
  // Removes the local job so the model keeps no pointer to it after the test returns.
  model->RemoveJob(&pending);
}

// A case with exit code 1 counts for ShapeResults only once it has sensitivity. ShapeResultCycles
// needs a nonzero cycle count: 0 gives false and 3 gives true.
TEST_F(CadInterfaceTest, FinishedCasesAnswerByCyclesAndSensitivity) {
  ParameterCad cad;
  OptModel* model = NewCurrentOptModel("Shape", 0);
  OptResultCase* resultCase = model->NewOptResultCase("job1", "Results");
  resultCase->SetExitCode(1);
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::ShapeResults));
  resultCase->SetHasSensitivity(1);
  EXPECT_TRUE(cad.QueryModelState(ModelQuestion::ShapeResults));
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::ShapeResultCycles)) << "30 counts cycles only";
  resultCase->NumCycles(3);
  EXPECT_TRUE(cad.QueryModelState(ModelQuestion::ShapeResultCycles));
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::ConceptResults)) << "no concept model";
}

// ModelReady and ModelReadyForCommand agree at each step. Both need a current analysis model, and
// a CAD using preselection also needs a selection, which the fixture never makes.
TEST_F(CadInterfaceTest, ModelQuestionsNeedACurrentModel) {
  ParameterCad cad;
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::ModelReadyForCommand));
  EXPECT_FALSE(cad.ModelReady());
  NewCurrentModel("M");
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::ModelReadyForCommand)) << "preselection CAD without a selection";
  EXPECT_FALSE(cad.ModelReady());
  cad.preselection = PreselectionUse::None;
  EXPECT_TRUE(cad.QueryModelState(ModelQuestion::ModelReadyForCommand));
  EXPECT_TRUE(cad.ModelReady());
  // Stays false even with a ready model.
  EXPECT_FALSE(cad.QueryModelState(ModelQuestion::DoctorHasSubject)) << "the design doctor has no subject";
}

// Load and restraint cases are run through one table of member pointers. SelectOrCreate returns
// false when it had to create the case, true when it found one, and always leaves that case
// current.
TEST_F(CadInterfaceTest, SelectOrCreateFindsByExactNameAndMakesCurrent) {
  CadInterface cad;
  using Select = bool (CadInterface::*)(const char*);
  using Current = AttLbcCase* (AnlControl::*)();
  const struct {
    const char* kind;
    Select select;
    Current current;
  } kinds[] = {{"load", &CadInterface::SelectOrCreateLoadCase, &AnlControl::CurrentLoadCase},
               {"restraint", &CadInterface::SelectOrCreateRestraintCase, &AnlControl::CurrentRestraintCase}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    EXPECT_FALSE((cad.*k.select)("One"));
    AttLbcCase* one = (control.*k.current)();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->Name(), "One");
    EXPECT_FALSE((cad.*k.select)("Two"));
    AttLbcCase* two = (control.*k.current)();
    EXPECT_NE(two, one);
    EXPECT_TRUE((cad.*k.select)("One"));
    EXPECT_EQ((control.*k.current)(), one);
    EXPECT_TRUE((cad.*k.select)("One")) << "already current";
    // Names compare exactly, so "one" does not find "One"; a third case is created and the call
    // returns false.
    EXPECT_FALSE((cad.*k.select)("one")) << "names compare byte for byte";
  }

  // The type is used only when the model is created. Asking again for "Model" as stress finds the
  // vibration model and keeps its type.
  EXPECT_FALSE(cad.SelectOrCreateModel("Model", AnlVibration));
  AnlModel* model = control.CurrentAnlModel();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->Type(), AnlVibration);
  EXPECT_TRUE(cad.SelectOrCreateModel("Model", AnlStress));
  EXPECT_EQ(control.CurrentAnlModel(), model);
  EXPECT_EQ(cad.GetModelType("Model"), AnlVibration);
  // A name with no model gives AnlStress.
  EXPECT_EQ(cad.GetModelType("Other"), AnlStress);
}

// ModelExists skips models marked erased. On a miss it leaves the output type alone, which the -1
// sentinel detects.
TEST_F(CadInterfaceTest, ModelExistsPassesOverErasedModels) {
  CadInterface cad;
  AnlModel* erased = control.NewAnlModel("Gone", AnlBuckling);
  control.DeleteAnlModel(erased);
  control.NewAnlModel("Live", AnlHeatTransfer);
  constexpr AnlType kUntouched = static_cast<AnlType>(-1);
  AnlType type = kUntouched;
  EXPECT_FALSE(cad.ModelExists("Gone", &type));
  EXPECT_EQ(type, kUntouched);
  EXPECT_TRUE(cad.ModelExists("Live", &type));
  EXPECT_EQ(type, AnlHeatTransfer);
}

// CurrentModelHasCases needs a current model that has at least one result set; a model alone is
// not enough.
TEST_F(CadInterfaceTest, CasesAndSubModelsOfTheCurrentModel) {
  CadInterface cad;
  EXPECT_FALSE(cad.CurrentModelHasCases());
  AnlModel* model = NewCurrentModel("M");
  EXPECT_FALSE(cad.CurrentModelHasCases());
  model->NewResultSet("R");
  EXPECT_TRUE(cad.CurrentModelHasCases());

  AnlSubModel* first = model->NewSubModel();
  model->NewSubModel();
  // With two sub-models, indices 0 and 3 fail and 1 removes the first, so indices count from 1 up
  // to the count. Removing marks the sub-model erased rather than freeing it, which is why `first`
  // can still be read.
  EXPECT_FALSE(cad.RemoveSubModel(model, 0));
  EXPECT_FALSE(cad.RemoveSubModel(model, 3));
  EXPECT_FALSE(cad.RemoveSubModel(nullptr, 1));
  EXPECT_TRUE(cad.RemoveSubModel(model, 1));
  EXPECT_TRUE(first->IsMarkedAsErased());
}

// A topology with its own active mesh is Meshed. A parent with a meshed descendant is ChildMeshed.
// State never flows down, so the edge under the meshed face stays Unmeshed.
TEST(CadInterfaceTopology, MeshStateOfABodyComesFromItsChildren) {
  CadInterface cad;
  AmgMesh mesh;
  FakeTopo body(CaeTopoRef::kBody), face(CaeTopoRef::kFace), other(CaeTopoRef::kFace), edge(CaeTopoRef::kEdge);
  // The unmeshed face is added first, so the walk must pass it to reach the meshed one.
  body.AddChild(&other);
  body.AddChild(&face);
  face.AddChild(&edge);
  using enum TopologyMeshState;
  EXPECT_EQ(cad.IsTopologyMeshed(&body), Unmeshed);
  face.SetMesh(&mesh);
  EXPECT_EQ(cad.IsTopologyMeshed(&body), ChildMeshed);
  EXPECT_EQ(cad.IsTopologyMeshed(&face), Meshed);
  EXPECT_EQ(cad.IsTopologyMeshed(&edge), Unmeshed);
  // Erasing makes the mesh inactive; FakeTopo then hides it and the body falls back to Unmeshed.
  mesh.MarkAsErased();
  EXPECT_EQ(cad.IsTopologyMeshed(&body), Unmeshed) << "an erased mesh is not active";
  EXPECT_EQ(cad.IsTopologyMeshed(nullptr), Unmeshed);
}

// ShowResultsWindow copies its argument into the results flag and calls FlushGraphics only when
// the flag changes. The repeated 1 leaves the count at 1, and the switch to 0 raises it to 2.
TEST_F(FrameTest, ResultsFlagFollowsTheResultsWindowAndFlushesOnlyOnChange) {
  ParameterCad cad;
  cad.ShowResultsWindow(1);
  SymbolVisibility flags;
  cad.GetSymbolVisibility(flags);
  EXPECT_EQ(flags.results, 1);
  EXPECT_EQ(cad.flushes, 1);
  cad.ShowResultsWindow(1);
  EXPECT_EQ(cad.flushes, 1);
  cad.ShowResultsWindow(0);
  cad.GetSymbolVisibility(flags);
  EXPECT_EQ(flags.results, 0);
  EXPECT_EQ(cad.flushes, 2);
}

// The length unit starts as metres and follows SetLengthUnit. Condition descriptors are looked up
// through the application control, and type 0 finds none.
TEST_F(FrameTest, UnitsTitlesAndDescriptorsComeFromTheController) {
  CadAppControl app;
  CadInterface cad;
  CaeString text;
  EXPECT_EQ(cad.GetLengthUnitName(text, ""), "m");
  int millimetre = CaeMillimeter;
  cad.SetLengthUnit(&millimetre);
  EXPECT_EQ(cad.GetLengthUnit(), CaeMillimeter);
  EXPECT_EQ(cad.GetLengthUnitName(text, ""), "mm");
  EXPECT_EQ(cad.GetProductTitle2(text), "Kestrum Inside for Mechanical Desktop V6.2");
  const int edgeForce = ToAttType(AttCode::EdgeDistributedForce);
  EXPECT_EQ(cad.FindLbcDescript(edgeForce), app.FindLbcDescript(edgeForce));
  EXPECT_EQ(cad.FindLbcDescript(0), nullptr);

  // The interface owns what it is given (no drawing is current to take it).
  auto* host =
      new CadUnitSystem(CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz);
  // Installing a host system makes it the global host system; a later null is ignored and leaves
  // the earlier one in place.
  cad.SetHostUnitSystem(host);
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), host);
  cad.SetHostUnitSystem(nullptr);
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), host) << "null is ignored";
}

// The base PrintMessage does no formatting: "%s" stays literal. It shows one task-modal box and
// returns 0.
TEST_F(FrameTest, BasePrintMessageShowsAnOwnerlessBox) {
  CadInterface cad;
  EXPECT_EQ(cad.PrintMessage("Hello %s"), 0);
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes()[0].text, "Hello %s");
  EXPECT_NE(driver.boxes()[0].type & MB_TASKMODAL, 0u);
}

// UpdateDesignVariables matches each variable to its parameter through VariableParameterKey. It
// copies the parameter's value and name, clears the current mark, and marks erased a variable with
// no parameter. It shows one box listing names whose value falls outside the bounds and one
// listing dependent parameters. It returns false when anything changed.
TEST_F(CadInterfaceTest, DesignVariablesFollowTheirParameters) {
  ParameterCad cad;
  cad.parameters = {{"Length", 5.0, 0}, {"Width", 2.0, 1}};
  OptVariable* length = control.NewOptVariable("Length");
  length->SetBounds(0.0, 10.0);
  OptVariable* renamed = control.NewOptVariable("OldName");
  renamed->SetBounds(0.0, 1.0);  // the parameter's 2.0 lies above the bound
  renamed->MarkAsCurrent();      // and its parameter now depends on others
  OptVariable* orphan = control.NewOptVariable("Gone");
  // Length is bound to parameter 0 and the renamed variable to parameter 1 ("Width"). The orphan
  // has no entry, so its key is null.
  cad.boundTo = {{length, 0}, {renamed, 1}};

  EXPECT_FALSE(cad.UpdateDesignVariables());
  EXPECT_EQ(length->InitialValue(), 5.0);
  EXPECT_EQ(renamed->Name(), "Width");
  EXPECT_EQ(renamed->InitialValue(), 2.0);
  EXPECT_FALSE(renamed->IsMarkedAsCurrent());
  EXPECT_TRUE(orphan->IsMarkedAsErased());
  // Both boxes name the variable by its new name, Width, so renaming happens before the reports
  // are built.
  ASSERT_EQ(driver.boxes().size(), 2u);
  EXPECT_EQ(driver.boxes()[0].text,
            "The last command invalidated the upper or lower bound on the following design variable(s).\n"
            "    Width\nEdit before submitting an optimization job.");
  EXPECT_EQ(driver.boxes()[1].text, "Dependent parameters are not allowed:\n  Width");

  // A second pass finds every variable matching its parameter, returns true, and shows no new box.
  EXPECT_TRUE(cad.UpdateDesignVariables()) << "nothing changed since";
  EXPECT_EQ(driver.boxes().size(), 2u);
}

}  // namespace
