// Results: result sets as data, the results state and display as current objects, the settings
// protocol, default display and animation.
#include "amg/CaeEngine.h"
#include "amg/CaeExcept.h"
#include "amg/CaeUnit.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"
#include "fea_fixture.h"
#include "test_env.h"

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ResultsTest = FeaTest;

// Checks the current-object protocol. SetState and SetCurrent answer the object that was current
// before, which is null at the start here. Destroying the current object clears its slot.
// Destroying or unsetting an object that is not current leaves the slot alone.
TEST_F(ResultsTest, CurrentStateAndDisplayAreUnsetByTheirDestructors) {
  {
    FerState state;
    FerDisplay display;
    EXPECT_EQ(FerState::SetState(&state), nullptr);
    EXPECT_EQ(FerDisplay::SetCurrent(&display), nullptr);
    EXPECT_EQ(FerState::GetState(), &state);
    EXPECT_EQ(FerDisplay::GetCurrent(), &display);
  }
  // Both destructors ran when the scope closed, so both slots must be null again rather than
  // pointing at destroyed objects.
  EXPECT_EQ(FerState::GetState(), nullptr);
  EXPECT_EQ(FerDisplay::GetCurrent(), nullptr);

  FerDisplay kept;
  FerDisplay::SetCurrent(&kept);
  { FerDisplay other; }
  EXPECT_EQ(FerDisplay::GetCurrent(), &kept);
  // Given an argument, UnSetCurrent clears the slot only when that argument is the current
  // display. Null matches nothing.
  FerDisplay::UnSetCurrent(nullptr);
  EXPECT_EQ(FerDisplay::GetCurrent(), &kept) << "only the current display unsets itself";
  FerDisplay::UnSetCurrent(&kept);
  EXPECT_EQ(FerDisplay::GetCurrent(), nullptr);
  FerDisplay::SetCurrent(&kept);
  // SetCurrent(nullptr) empties the slot and answers `kept`.
  EXPECT_EQ(FerDisplay::SetCurrent(nullptr), &kept) << "setting answers the display that was current";
  FerDisplay::SetCurrent(&kept);
  // With no argument, UnSetCurrent clears whatever display is current.
  FerDisplay::UnSetCurrent();
  EXPECT_EQ(FerDisplay::GetCurrent(), nullptr);
}

// ResetState must clear both current pointers even though the state and display objects are still
// alive.
TEST_F(ResultsTest, EngineResetUnsetsResultsObjects) {
  FerState state;
  FerDisplay display;
  FerState::SetState(&state);
  FerDisplay::SetCurrent(&display);
  CaeEngine::ResetState();
  EXPECT_EQ(FerState::GetState(), nullptr);
  EXPECT_EQ(FerDisplay::GetCurrent(), nullptr);
}

// A settings round trip. GetFerSettings fills the display pointer and the settings. SetFerSettings
// stores them on that display without redrawing. Only UpdateImage redraws.
TEST_F(ResultsTest, SettingsProtocolDoesNotRedrawUntilAsked) {
  FerDisplay display;
  FerDisplay::SetCurrent(&display);
  FerState state;
  CaeFerInterface ferInterface;
  state.SetInterface(&ferInterface);

  FerDisplay* shown = nullptr;
  FerDispSettings settings;
  // `shown` starts null. It must come back as the current display before the test uses it.
  state.GetInterface()->GetFerSettings(shown, settings);
  ASSERT_EQ(shown, &display);
  FerColorSetting color = settings.GetColorSettings();
  // The range is 1 to 5 in steps of 0.5. Only the maximum is read back below.
  color.SetRange(1.0, 5.0, 0.5);
  color.SetColorStyle(2);
  settings.SetColorSettings(color);
  settings.SetResultSubSet(3);
  state.GetInterface()->SetFerSettings(shown, settings);
  // Storing settings leaves the redraw count at 0.
  EXPECT_EQ(display.RedrawCount(), 0);

  double min = 0, max = 0, inc = 0;
  display.Settings().GetColorSettings().GetRange(min, max, inc);
  EXPECT_EQ(max, 5.0);
  EXPECT_EQ(display.Settings().GetColorSettings().GetColorStyle(), 2);
  EXPECT_EQ(display.Settings().GetResultSubSet(), 3);
  // UpdateImage is the step that redraws: the count goes from 0 to 1.
  state.UpdateImage();
  EXPECT_EQ(display.RedrawCount(), 1);
}

// Styles 0 to 3 are kept as given. Any other value, negative ones included, reads back as style 0.
TEST_F(ResultsTest, ColourStylesBeyondTheFourReadAsTheFirst) {
  FerColorSetting color;
  for (int style : {0, 1, 2, 3}) {
    color.SetColorStyle(style);
    EXPECT_EQ(color.GetColorStyle(), style);
  }
  for (int style : {4, 17, -1}) {
    color.SetColorStyle(style);
    EXPECT_EQ(color.GetColorStyle(), 0) << style;
  }
}

// GetResultSet answers whatever `set` points at, which stays null until a test assigns it.
class OneSetInterface : public CaeFerInterface {
 public:
  FerResultSet* set = nullptr;
  FerResultSet* GetResultSet() override { return set; }
};

// DefaultDisplay returns 0 when there is no set, or when the set has no results. Otherwise it
// chooses a result for the colour settings and returns 1.
TEST_F(ResultsTest, DefaultDisplayPrefersDisplacementForModalSets) {
  FerDisplay display;
  FerDisplay::SetCurrent(&display);
  OneSetInterface ferInterface;
  FerState state;
  state.SetInterface(&ferInterface);
  EXPECT_EQ(state.DefaultDisplay(1), 0) << "no result set";

  FerResultSet set(CaeString("VibrationResultSet"));
  ferInterface.set = &set;
  EXPECT_EQ(state.DefaultDisplay(1), 0) << "no result";
  set.AddResult(new FerResult(FerQtyStress));
  set.AddResult(new FerResult(FerQtyDisplacement));
  // Called with 0 on a set that is not modal, it takes the first result, stress, and does not
  // redraw.
  EXPECT_EQ(state.DefaultDisplay(0), 1);
  EXPECT_EQ(display.Settings().GetColorSettings().GetResult(), FerQtyStress);
  EXPECT_EQ(display.RedrawCount(), 0);
  set.Modal(1);
  // Called with 1 after Modal(1), it takes displacement even though stress comes first. It also
  // records the set's name and redraws once.
  EXPECT_EQ(state.DefaultDisplay(1), 1);
  EXPECT_EQ(display.Settings().GetColorSettings().GetResult(), FerQtyDisplacement);
  EXPECT_EQ(display.Settings().GetResultSet(), "VibrationResultSet");
  EXPECT_EQ(display.RedrawCount(), 1);
}

// Three frames, numbered 0 to 2. From frame 0, a step of -1 wraps to 2, then two steps of +1 go 2,
// 0, 1. Any step also stops a running animation.
TEST_F(ResultsTest, AnimationStepsWrapAroundTheFrames) {
  FerDisplay display;
  FerDisplay::SetCurrent(&display);
  FerDispSettings settings;
  FerAnimationSetting animation;
  animation.SetNumberFrames(3);
  settings.SetAnimationSettings(animation);
  display.SetSettings(settings);
  FerState state;
  // The state is given no interface here. The three frames set above live in the current display's
  // settings.
  state.AnimateInit();
  state.AnimateGo(1);
  EXPECT_EQ(state.IsAnimating(), 1);
  state.AnimateStep(-1);
  EXPECT_EQ(state.IsAnimating(), 0) << "stepping stops the animation";
  EXPECT_EQ(state.AnimationFrame(), 2);
  state.AnimateStep(1);
  state.AnimateStep(1);
  EXPECT_EQ(state.AnimationFrame(), 1);
  // AnimateDone clears the initialized flag that AnimateInit set.
  state.AnimateDone();
  EXPECT_EQ(state.IsAnimationInitialized(), 0);
  EXPECT_EQ(animation.GetNumberRepetitions(), -1) << "endless by default";
}

// Create names an empty set and returns 1. Subsets are indexed from 0, and an index past the last
// one gives null. FirstResult and NextResult walk the results in the order they were added.
// NextResult gives null past the end.
TEST_F(ResultsTest, ResultSetHoldsSubsetsAndResults) {
  FerResultSet set;
  EXPECT_EQ(set.Create(CaeString("BucklingResultSet")), 1);
  EXPECT_EQ(set.HasSubSets(), 0);
  set.AddSubSet(new FerResultSubSet(1.5));
  set.AddSubSet(new FerResultSubSet(3.25));
  set.SetSubSetUnits(CaeUtNone);
  EXPECT_EQ(set.NumSubSets(), 2);
  EXPECT_EQ(set.GetSubSet(1)->GetValue(), 3.25);
  EXPECT_EQ(set.GetSubSet(2), nullptr);
  auto* temperature = new FerFileResult(FerQtyTemperature);
  temperature->SetDataFileFromDB(CaeString("part/t.dat"));
  set.AddResult(temperature);
  set.AddResult(new FerResult(FerQtyDisplacement));
  EXPECT_EQ(set.FindResult(FerQtyTemperature), temperature);
  EXPECT_EQ(set.FindResult(FerQtyMaterial), nullptr);
  EXPECT_EQ(set.FirstResult(), temperature);
  EXPECT_EQ(set.NextResult()->QuantityType(), FerQtyDisplacement);
  EXPECT_EQ(set.NextResult(), nullptr);
  // After the throw the set keeps its first name, as the next line checks.
  EXPECT_THROW(set.Create(CaeString("again")), CaeExcept) << "only an empty set is named by Create";
  EXPECT_EQ(set.Name(), "BucklingResultSet");
}

// A set kept elsewhere (a drawing's) counts the changes it is told of.
class CountingSet : public FerResultSet {
 public:
  void AboutToChange() override { ++changes; }
  int changes = 0;
};

// Restore takes the subsets and results themselves (no copies) in place of the set's own, with
// the mesh of the old ones gone, as one change; what it took tells the set of later changes, as
// what AddSubSet and AddResult took does. A null result is refused and changes nothing.
TEST_F(ResultsTest, RestoreTakesSubsetsAndResultsWholeAndTheyTellTheSetOfChanges) {
  CountingSet set;
  set.AddSubSet(new FerResultSubSet(1.0));
  set.AddResult(new FerResult(FerQtyStress));
  // The mesh and data folder are set so the test can see which of them Restore drops and which it
  // keeps.
  set.SetMesh(std::make_shared<FerMesh>());
  set.SetDataFolder(std::string("/drawings/bracket/"));
  std::vector<FerResultSubSet> subSets{FerResultSubSet(2.5), FerResultSubSet(40.0)};
  std::vector<std::unique_ptr<FerResult>> results;
  results.push_back(std::make_unique<FerFileResult>(FerQtyDisplacement, CaeString("Displacement")));
  results.push_back(std::make_unique<FerResult>(0, CaeString("Custom")));
  // These raw pointers are taken before the move. That lets the test check that Restore holds
  // these very objects rather than copies.
  FerResult* const displacement = results[0].get();
  FerResult* const custom = results[1].get();
  const int before = set.changes;
  set.Restore(std::move(subSets), std::move(results));
  // The whole replacement counts as exactly one change, however many subsets and results it
  // brings.
  EXPECT_EQ(set.changes, before + 1);
  ASSERT_EQ(set.NumSubSets(), 2);
  EXPECT_EQ(set.GetSubSet(0)->GetValue(), 2.5);
  EXPECT_EQ(set.GetSubSet(1)->GetValue(), 40.0);
  EXPECT_EQ(set.FirstResult(), displacement);
  EXPECT_EQ(set.NextResult(), custom);
  EXPECT_EQ(set.NextResult(), nullptr);
  EXPECT_EQ(custom->Name(), "Custom") << "a name is taken as it is";
  EXPECT_EQ(custom->QuantityType(), 0);
  EXPECT_EQ(set.FindResult(FerQtyStress), nullptr);
  EXPECT_EQ(set.Mesh(), nullptr);
  EXPECT_EQ(set.DataFolder(), "/drawings/bracket/") << "where the data are filed is no part of it";

  // A subset added after Restore must report changes too. The table below covers restored and
  // added members alike.
  set.AddSubSet(new FerResultSubSet(7.0));
  struct Change {
    const char* name;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"subset value", [&] { set.GetSubSet(1)->SetValue(41.0); }},
      {"result field", [&] { custom->SetMaxEnt(3); }},
      {"file result's file", [&] { dynamic_cast<FerFileResult*>(displacement)->SetDataFileFromDB(CaeString("d")); }},
      {"added subset's value", [&] { set.GetSubSet(2)->SetValue(8.0); }},
  };
  // Each edit must raise the count. EXPECT_GT rather than an exact step of one allows a single
  // edit to report more than once.
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const int counted = set.changes;
    change.make();
    EXPECT_GT(set.changes, counted);
  }

  std::vector<std::unique_ptr<FerResult>> withNull;
  withNull.push_back(std::make_unique<FerResult>(FerQtyTemperature));
  withNull.push_back(nullptr);
  const int counted = set.changes;
  // A null among the results makes Restore throw without touching the set. The count stays the
  // same. There are still three subsets (two restored, one added) and two results.
  EXPECT_THROW(set.Restore({FerResultSubSet(1.0)}, std::move(withNull)), CaeExcept);
  EXPECT_EQ(set.changes, counted);
  EXPECT_EQ(set.NumSubSets(), 3);
  EXPECT_EQ(set.NumResults(), 2);
}

// A result's extremes skip values that are not finite, per component and for the square length
// of the first three; new values of a subset bring their own extremes, other subsets keep theirs.
TEST_F(ResultsTest, ExtremesAreOfTheFiniteValuesAndFollowNewValues) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  FerResult displacement(FerQtyDisplacement);
  // x, y, z, magnitude per node; the third row's length would be the largest but its z is not finite.
  displacement.SetNodalData(0, {1, 2, 3, 4}, {1, -2, 2, nan, -4, 0, 0, nan, 9, 9, inf, nan, 0, 3, -0.5, inf});
  // Subset 1 holds one node of length 7, so its largest square is 49.
  displacement.SetNodalData(1, {1}, {7, 0, 0, 7});
  // Only subsets 0 and 1 exist, so index 2 and index -1 both give null.
  ASSERT_EQ(displacement.NodeExtremes(2), nullptr);
  ASSERT_EQ(displacement.NodeExtremes(-1), nullptr);
  const FerResult::NodalExtremes* first = displacement.NodeExtremes(0);
  ASSERT_NE(first, nullptr);
  struct Case {
    int component;
    double low, high;
    std::size_t lowRow, highRow;
  };
  // Traced from the rows above. x is 1, -4, 9, 0: low -4 at row 1, high 9 at row 2. y is -2, 0, 9,
  // 3: low at row 0, high at row 2. z is 2, 0, inf, -0.5: the infinity is skipped, so low -0.5 at
  // row 3 and high 2 at row 0.
  for (const Case& c : {Case{0, -4, 9, 1, 2}, Case{1, -2, 9, 0, 2}, Case{2, -0.5, 2, 3, 0}}) {
    const auto k = static_cast<std::size_t>(c.component);
    EXPECT_TRUE(first->low[k] == c.low && first->high[k] == c.high) << "component " << c.component;
    EXPECT_TRUE(first->lowRow[k] == c.lowRow && first->highRow[k] == c.highRow) << "component " << c.component;
  }
  // The magnitudes are NaN, NaN, NaN and infinity. With no finite value, the low stays above the
  // high and both rows read 4, the row count.
  EXPECT_GT(first->low[3], first->high[3]) << "no finite magnitude";
  EXPECT_TRUE(first->lowRow[3] == 4 && first->highRow[3] == 4) << "no row holds a finite magnitude";
  // The squares are 1+4+4=9 for row 0, 16 for row 1 and 0+9+0.25=9.25 for row 3. Row 2 is skipped
  // because its z is infinite, so the largest is 16.
  EXPECT_EQ(first->largestSquare, 16.0);
  // New values for subset 0 replace its extremes. The rows (0.5,0,0) and (0,-1,0) have squares
  // 0.25 and 1.
  displacement.SetNodalData(0, {1, 2}, {0.5, 0, 0, 0.5, 0, -1, 0, 1});
  const FerResult::NodalExtremes* renewed = displacement.NodeExtremes(0);
  EXPECT_TRUE(renewed->low[1] == -1 && renewed->high[0] == 0.5 && renewed->low[3] == 0.5 && renewed->high[3] == 1);
  EXPECT_EQ(renewed->largestSquare, 1.0);
  // z is 0 in both rows, so row 0 is kept for both the low and the high.
  EXPECT_TRUE(renewed->lowRow[2] == 0 && renewed->highRow[2] == 0) << "the first of equal values";
  EXPECT_EQ(displacement.NodeExtremes(1)->largestSquare, 49.0);
}

// Whether a result's rows are a mesh's nodes in its order is answered for each mesh asked about,
// whichever was asked before, and again for new values.
TEST_F(ResultsTest, RowsAreAMeshsNodesOnlyInItsOrder) {
  // Builds a mesh holding the given node ids in order, with three zeroed coordinates per node.
  auto meshOf = [](std::vector<long> ids) {
    auto mesh = std::make_shared<FerMesh>();
    mesh->nodeIds = std::move(ids);
    mesh->coordinates.assign(mesh->nodeIds.size() * 3, 0.0);
    return std::shared_ptr<const FerMesh>(std::move(mesh));
  };
  const std::shared_ptr<const FerMesh> ordered = meshOf({4, 7, 9}), other = meshOf({7, 4, 9}),
                                       longer = meshOf({4, 7, 9, 10});
  FerResult temperature(FerQtyTemperature);
  temperature.SetNodalData(0, {4, 7, 9}, {1, 2, 3});
  struct Case {
    const char* name;
    const std::shared_ptr<const FerMesh>& mesh;
    int subset;
    bool same;
  };
  // The same ids in another order fail. So do the same ids followed by one more node. Asking about
  // the ordered mesh again after the other one still answers true. Subset 1 holds no data, so it
  // answers false.
  for (const Case& c : {Case{"its order", ordered, 0, true}, Case{"another order", other, 0, false},
                        Case{"its order again", ordered, 0, true}, Case{"more nodes", longer, 0, false},
                        Case{"no such subset", ordered, 1, false}})
    EXPECT_EQ(temperature.RowsAreMeshNodes(c.subset, c.mesh), c.same) << c.name;
  EXPECT_FALSE(temperature.RowsAreMeshNodes(0, nullptr));
  // New values for subset 0 in the other order flip both answers.
  temperature.SetNodalData(0, {7, 4, 9}, {2, 1, 3});
  EXPECT_FALSE(temperature.RowsAreMeshNodes(0, ordered)) << "new values in another order";
  EXPECT_TRUE(temperature.RowsAreMeshNodes(0, other));
}

// Each listed quantity type has a non-empty name that NameToType maps back to the same type. An
// unknown name maps to 0.
TEST_F(ResultsTest, ResultNamesAndQuantityTypes) {
  for (int type : {FerQtyStress, FerQtyStrain, FerQtyDisplacement, FerQtyTemperature, FerQtyHeatFlux, FerQtyAppliedLoad,
                   FerQtyMaterial}) {
    FerResult result(type);
    EXPECT_FALSE(result.Name().IsEmpty());
    EXPECT_EQ(FerResult::NameToType(result.Name()), type) << result.Name().Text();
  }
  EXPECT_EQ(FerResult::NameToType(CaeString("Nonsense")), 0);
  EXPECT_EQ(FerResult(FerQtyTemperature).UnitType(), CaeUtTemperature);
  FerResult displacement(FerQtyDisplacement);
  // Displacement components are indexed from 0. Index 3 is the magnitude, and index 4 is past the
  // list.
  EXPECT_EQ(displacement.CompName(3), "Magnitude");
  EXPECT_TRUE(displacement.CompName(4).IsEmpty());
  EXPECT_TRUE(FerResult(FerQtyTemperature).CompName(1).IsEmpty()) << "the list ends at the first empty name";
}

// GetComponentNames fills the array and returns the count, leaving the slots past the count empty.
// With 1 instead of 0 it gives cylindrical names, so displacement starts with R instead of X.
TEST_F(ResultsTest, ComponentNamesEndAtTheFirstEmptyOne) {
  FerResult displacement(FerQtyDisplacement);
  CaeString names[FerResult::kMaxComponents];
  EXPECT_EQ(displacement.GetComponentNames(names, 0), 4);
  EXPECT_EQ(names[0], "X");
  EXPECT_TRUE(names[4].IsEmpty());
  EXPECT_TRUE(names[10].IsEmpty());
  EXPECT_EQ(displacement.GetComponentNames(names, 1), 4);
  EXPECT_EQ(names[0], "R");
  // Stress gives ten names: the equivalent and principal names, then six components ending with
  // ZR.
  EXPECT_EQ(FerResult(FerQtyStress).GetComponentNames(names, 1), 10)
      << "equivalent, principal, then the six components";
  EXPECT_EQ(names[0], "Von Mises") << "the equivalent and principal names stay";
  EXPECT_EQ(names[9], "ZR") << "the shear components in cylindrical names";
  // Type 0 has no components. The count is 0, and slot 0 is emptied even though the previous call
  // left a stress name in it.
  EXPECT_EQ(FerResult(0).GetComponentNames(names, 0), 0);
  EXPECT_TRUE(names[0].IsEmpty());
}

// Each quantity's display capabilities as 0 or 1 flags. Type 0 supports none of them.
TEST_F(ResultsTest, DisplayKindsByQuantity) {
  struct Row {
    int type;
    int average, colors, deformation, symbol;
  };
  const Row rows[] = {
      {FerQtyStress, 1, 1, 0, 0},
      {FerQtyDisplacement, 0, 1, 1, 1},
      {FerQtyTemperature, 0, 1, 0, 0},
      {FerQtyHeatFlux, 1, 1, 0, 1},
      {0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    FerResult result(r.type);
    EXPECT_EQ(result.CanAverage(), r.average) << r.type;
    EXPECT_EQ(result.CanShowAsColors(), r.colors) << r.type;
    EXPECT_EQ(result.CanShowAsDeformation(), r.deformation) << r.type;
    EXPECT_EQ(result.CanShowAsSymbol(), r.symbol) << r.type;
  }
}

// Reading with no results file and exporting with no displayed set each return 0. Together they
// add exactly two messages.
TEST_F(ResultsTest, ReadingWithoutAFileAndExportingWithoutADisplayedSetAreReported) {
  CaeFerInterface ferInterface;
  std::unique_ptr<FerReader> reader(ferInterface.Reader(CaeString("job.frd"), 0));
  ASSERT_NE(reader, nullptr);
  // The case-name pair is recorded even though nothing is ever read.
  reader->AddResltCaseNames(CaeString("Run1"), CaeString("ResultSet1"));
  EXPECT_EQ(reader->NumResltCaseNames(), 1);
  EXPECT_EQ(reader->Read(CaeUnitSystem()), 0);
  FerState state;
  EXPECT_EQ(state.ExportNF(CaeString("a.nf"), 0), 0);
  EXPECT_EQ(Messages().size(), 2u);
}

}  // namespace

namespace {

// ExportNF writes the set the interface answers. The file holds a header line, the subsets, the
// mesh's nodes and elements, and each result with its components and values, ending with END. Each
// expected line is searched for anywhere in the text.
TEST_F(ResultsTest, TheNeutralFileHoldsTheDisplayedSetAndIsWrittenWholeOrNotAtAll) {
  FerResultSet set(CaeString("Modes"));
  set.Modal(1);
  set.SetAnalType(1);
  set.SetSubSetName(CaeString("Mode"));
  set.AddSubSet(new FerResultSubSet(834.25));
  auto mesh = std::make_shared<FerMesh>();
  mesh->nodeIds = {1, 2};
  mesh->coordinates = {0, 0, 0, 0.5, 0, 0};
  mesh->elementIds = {3};
  mesh->elementTypes = {FerMesh::kBeam2};
  mesh->elementStarts = {0, 2};
  mesh->elementNodes = {1, 2};
  set.SetMesh(mesh);
  auto* u = new FerResult(FerQtyDisplacement);
  // Four values per node (x, y, z, magnitude). Node 2 moves 0.25 in y, so its magnitude is 0.25.
  u->SetNodalData(0, {1, 2}, {0, 0, 0, 0, 0.25, 0, 0, 0.25});
  set.AddResult(u);
  OneSetInterface ferInterface;
  ferInterface.set = &set;
  FerState state;
  state.SetInterface(&ferInterface);
  kestrum::test::TempDir dir;
  const std::string file = (dir / "modes.nf").string();
  ASSERT_EQ(state.ExportNF(CaeString(file), 0), 1);
  const std::string text = kestrum::test::readFile(file);
  for (const char* line :
       {"KESTRUM-RESULTS-NF 1\n", "SET \"Modes\" TYPE 1\n", "SUBSETS 1 \"Mode\"\n", "SUBSET 1 834.25\n", "NODES 2\n",
        "2 0.5 0 0\n", "ELEMENTS 1\n", "3 11 2 1 2\n", "RESULT \"Displacement\" 3 4\n", "COMPONENT \"Magnitude\"\n",
        "VALUES 1 2\n", "2 0.25 0 0 0.25\n", "END\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // An unwritable place: a message, no file.
  const std::string unwritable = (dir / "no" / "modes.nf").string();
  // The export does not create the missing parent folder, so the second check finds no folder at
  // all.
  EXPECT_EQ(state.ExportNF(CaeString(unwritable), 0), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
  EXPECT_TRUE(Logged(1, "could not be written"));
}

}  // namespace
