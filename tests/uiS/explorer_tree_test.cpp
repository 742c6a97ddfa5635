// The Explorer tree: the fill from the drawing's objects, items back to objects, the actions each
// item offers, the context menu, the guarded request and the actions that work on the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "explorer_fixture.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlMateRel.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/FerResult.h"
#include "fea/OptModel.h"
#include "gui/explorer/ExpTreeSupport.h"
#include "mfc/menu.h"
#include "mfc/render.h"
#include "mfc/user_actions.h"
#include "res/ResourceIds.h"
#include "results_view_fixture.h"

namespace {

using uistest::ExplorerTest;
using uistest::HostMode;
using uistest::kTreeId;

// ---- the fill ----

TEST_F(ExplorerTest, TheFillListsEveryLiveObjectWithItsKindAndMark) {
  // The erased objects are the load set "Gone", the condition "Erased", the second refinement and
  // the model "Other"; the expected text shows none of them.
  AttLbcCase* loads = control.NewLoadCase("Loads");
  control.NewLoadCase("Gone")->MarkAsErased();
  control.SetCurrentLoadCase(loads);
  AddCondition(loads, "Force1");
  AddCondition(loads, "Erased")->MarkAsErased();
  control.NewRestraintCase("Fixed");
  AnlModel* bracket = control.NewAnlModel("Bracket", AnlStress);
  control.SetCurrentAnlModel(bracket);
  AddMesh(bracket, "Part1", "S275");
  AddMesh(bracket, "Part2", "Unobtainium");
  // Part3's mesh is deferred and Part2's material name is not in the library; both get kinds other
  // than Part1's.
  AmgMesh* deferred = AddMesh(bracket, "Part3", "S275");
  deferred->SetDeferred(1);
  // Erasing the second refinement leaves "Mesh Refinement 1" and "Mesh Refinement 3": a refinement
  // keeps the number of its place, erased ones counted.
  for (int i = 0; i < 3; ++i) bracket->AddConstraint(Refinement());
  bracket->GetConstraint(1)->MarkAsErased();
  Job(bracket, "Run1", AnlStatusPending);
  Job(bracket, "Run2", AnlStatusFailed);
  Job(bracket, "Run3", AnlStatusNew);
  control.NewAnlModel("Other", AnlVibration)->MarkAsErased();

  // The host opens only after every object exists, so the fill sees them all.
  OpenHost();
  // A "*" follows the current load set and the current model; the statuses Pending, Failed and New
  // read "Pending", "Failed" and "Not Run".
  EXPECT_EQ(TreeText(),
            "bracket 29\n"
            "  Loads* 3\n"
            "    Force1 11\n"
            "  Fixed 4\n"
            "  Bracket* 1\n"
            "    Part1 2\n"
            "    Part2 36\n"
            "    Part3 37\n"
            "    Mesh Refinements 30\n"
            "      Mesh Refinement 1 31\n"
            "      Mesh Refinement 3 31\n"
            "    Analysis Job Run1: Pending 8\n"
            "    Analysis Job Run2: Failed 8\n"
            "    Analysis Job Run3: Not Run 8\n");
}

TEST_F(ExplorerTest, ResultSetsShowTheirValueLinesAndTheDisplayedSetIsMarked) {
  AnlModel* model = control.NewAnlModel("Plate", AnlVibration);
  // A modal set whose subsets are named "Mode" in frequency units; its two subsets become the
  // value lines "Mode 1" and "Mode 2".
  FerResultSet* modes = model->NewResultSet("Modes");
  modes->Modal(1);
  modes->SetSubSetName(CaeString("Mode"));
  modes->SetSubSetUnits(CaeUtFrequency);
  modes->AddSubSet(new FerResultSubSet(12.5));
  modes->AddSubSet(new FerResultSubSet(250.0));
  AnlModel* other = control.NewAnlModel("Other", AnlStress);
  other->NewResultSet("Modes");
  // Only the set in Plate is made current, yet the set of the same name in Other is marked too.
  control.SetCurrentResultSet(modes);
  // A job with AnlStatusDone reads "Completed" and gets a kind number other than the other jobs'.
  Job(model, "Done", AnlStatusDone);

  OpenHost();
  const std::string text = TreeText();
  EXPECT_NE(text.find("  Plate 1\n    Modes* 7\n      Mode 1: 1.250e+01"), std::string::npos) << text;
  EXPECT_NE(text.find("      Mode 2: 2.500e+02"), std::string::npos) << text;
  EXPECT_NE(text.find("  Other 1\n    Modes* 7\n"), std::string::npos) << "a namesake of the displayed set is marked";
  EXPECT_NE(text.find("Analysis Job Done: Completed 9"), std::string::npos) << text;
}

// A value line reads as "%.3e" writes the value: sign, rounding of exact ties and of the last
// digit into the exponent, and exponents of one to three digits.
TEST_F(ExplorerTest, ValueLinesReadAsTheScientificFormatWritesTheirValues) {
  const double values[] = {0.0, -0.0, 1.0625, 1.0635, -2.5e-3, 9.9995e-5, 9.9996e-5, 123456789.0, 1e300, 4.9e-310};
  AnlModel* model = control.NewAnlModel("Plate", AnlVibration);
  FerResultSet* modes = model->NewResultSet("Modes");
  modes->SetSubSetUnits(CaeUtFrequency);
  // The subsets are added in array order, which the search below relies on.
  for (double value : values) modes->AddSubSet(new FerResultSubSet(value));

  OpenHost();
  const std::string text = TreeText();
  // No set is current here, so the header has no "*"; each later find starts from the last match,
  // so the value lines must come in the order the subsets were added.
  std::size_t at = text.find("    Modes 7\n");
  ASSERT_NE(at, std::string::npos) << text;
  for (double value : values) {
    char digits[32];
    // The expected text comes from the same "%.3e" format, e.g. 9.9996e-5 carries its rounding
    // into the exponent as "1.000e-04"; the blank after the digits stands before the unit.
    std::snprintf(digits, sizeof digits, "%.3e", value);
    at = text.find(std::string(": ") + digits + " ", at);  // the lines in the sets' order
    ASSERT_NE(at, std::string::npos) << digits << " is not the next value line:\n" << text;
  }
}

TEST_F(ExplorerTest, OptimisationObjectsAndTheModelOfAnOptimisationResultSet) {
  AnlModel* base = control.NewAnlModel("Base", AnlStress);
  AnlModel* second = control.NewAnlModel("Cycle", AnlStress);
  AddMesh(second, "Part1", "S275");
  OptModel* shape = control.NewOptModel("Shape");
  shape->SetAnlModel(base);
  // Kept by the fixture until the test ends; the model's constraint list does not own it.
  auto* constraint = Keep(new OptConstraint("Limit", 1, nullptr, OptResponseType{}, nullptr));
  shape->AddConstraint(constraint);
  OptResultCase* done = shape->NewOptResultCase("job", "Result1");
  done->SetExitCode(1);
  done->SetHasHistory(1);
  // Cycle is listed only under Result1, with its sub-model below it, and not as a top-level model.
  done->SetSecondAnlModel(second);
  // This result set keeps exit code 0 and so is not listed.
  shape->NewOptResultCase("job2", "Unfinished");
  OptModel* topo = control.NewOptModel("Topo");
  topo->Type(static_cast<CaeOptType>(1));
  OptResultCase* conceptDone = topo->NewOptResultCase("job3", "Result2");
  conceptDone->SetExitCode(2);
  conceptDone->SetHasHistory(1);

  OpenHost();
  EXPECT_EQ(TreeText(),
            "bracket 29\n"
            "  Base 1\n"
            "  Shape 13\n"
            "    Design Constraints 17\n"
            "      Limit 19\n"
            "    Result1 23\n"
            "      Design History 26\n"
            "      Cycle 34\n"
            "        Part1 35\n"
            "  Topo 14\n"
            "    Result2 24\n")
      << "an exit code 0 hides a result set; a Concept set has no history; the second model is only below its set";
}

// A sub-model is listed while it and its mesh live, whatever its material, under a simulation
// model and under the model of an optimisation result set alike; the one after an unlisted one
// is judged on its own.
TEST_F(ExplorerTest, ASubModelIsListedOnlyWhileItAndItsMeshLive) {
  AnlModel* bracket = control.NewAnlModel("Bracket", AnlStress);
  AnlModel* cycle = control.NewAnlModel("Cycle", AnlStress);
  // Both models get the same six sub-models in the same order, so the same three show under the
  // simulation model and under the optimisation result set's model.
  for (AnlModel* model : {bracket, cycle}) {
    AddMesh(model, "Live", "S275");
    AddMesh(model, "MeshGone", "S275")->MarkAsErased();
    AddMesh(model, "SubModelGone", "S275");
    // Index 2 is the third sub-model, "SubModelGone", since each AddMesh call adds one sub-model.
    model->GetSubModel(2)->MarkAsErased();
    // A sub-model with no mesh is not listed.
    model->NewSubModel()->SetName("NoMesh");
    // Under Bracket this one's kind differs from the live ones; under Result1 each listed
    // sub-model has the same kind.
    AddMesh(model, "Missing", "Unobtainium");
    // Listed after unlisted sub-models, it still comes out with the kind of a live one.
    AddMesh(model, "Again", "S275");
  }
  OptModel* shape = control.NewOptModel("Shape");
  shape->SetAnlModel(bracket);
  OptResultCase* done = shape->NewOptResultCase("job", "Result1");
  done->SetExitCode(1);
  done->SetSecondAnlModel(cycle);

  OpenHost();
  EXPECT_EQ(TreeText(),
            "bracket 29\n"
            "  Bracket 1\n"
            "    Live 2\n"
            "    Missing 36\n"
            "    Again 2\n"
            "  Shape 13\n"
            "    Result1 23\n"
            "      Cycle 34\n"
            "        Live 35\n"
            "        Missing 35\n"
            "        Again 35\n");
}

// Value lines of sets listed one after the other each show their own value and unit, whether the
// line before had the same value, the same unit or neither.
TEST_F(ExplorerTest, ValueLinesOfSuccessiveSetsShowTheirOwnValueAndUnit) {
  struct Row {
    const char* set;
    CaeUnitType units;
    double value;
  };
  // Neighbouring rows share the value, the unit, both or neither, so a label holding its
  // predecessor's value or unit would show.
  const Row rows[] = {{"A", CaeUtFrequency, 12.5}, {"B", CaeUtFrequency, 12.5},  {"C", CaeUtTime, 12.5},
                      {"D", CaeUtTime, 12.5},      {"E", CaeUtFrequency, 250.0}, {"F", CaeUtFrequency, -0.0},
                      {"G", CaeUtFrequency, 0.0},  {"H", CaeUtTime, 0.0}};
  CaeUnitStrTable names;  // current while the test runs
  names.AddUnit(CaeUnitSystem::GetHostUnit(CaeUtFrequency), "Hertz", "Hz");
  names.AddUnit(CaeUnitSystem::GetHostUnit(CaeUtTime), "Second", "s");
  AnlModel* model = control.NewAnlModel("Plate", AnlVibration);
  for (const Row& row : rows) {
    FerResultSet* set = model->NewResultSet(row.set);
    set->SetSubSetUnits(row.units);
    set->AddSubSet(new FerResultSubSet(row.value));
  }

  OpenHost();
  const std::string text = TreeText();
  std::map<std::string, std::string> line;  // set name -> its value line
  for (const Row& row : rows) {
    // Each set header sits at depth 2 with kind 7, and its one value line at depth 3 follows it
    // directly.
    const std::string head = std::string("    ") + row.set + " 7\n      ";
    const std::size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << row.set << "\n" << text;
    const std::size_t start = at + head.size();
    // The line is cut before " 10\n", the kind a value line ends with, leaving the label and its
    // trailing blank.
    line[row.set] = text.substr(start, text.find(" 10\n", start) - start);
  }
  // With no subset name set, each subset reads "Load Case 1", then the value and unit; -0.0 keeps
  // its sign as "-0.000e+00".
  const std::map<std::string, std::string> expected = {
      {"A", "Load Case 1: 1.250e+01 Hz "}, {"B", "Load Case 1: 1.250e+01 Hz "}, {"C", "Load Case 1: 1.250e+01 s "},
      {"D", "Load Case 1: 1.250e+01 s "},  {"E", "Load Case 1: 2.500e+02 Hz "}, {"F", "Load Case 1: -0.000e+00 Hz "},
      {"G", "Load Case 1: 0.000e+00 Hz "}, {"H", "Load Case 1: 0.000e+00 s "}};
  EXPECT_EQ(line, expected);
}

// A value line names its subset and number: the two modes of a symmetric part, whose frequencies
// agree to the digits shown, are told apart, and a static load case reads as one, not as its
// value 1 ("1.000e+00"). Modes of buckling have a load factor and no unit.
TEST_F(ExplorerTest, ValueLinesNameTheirModeOrLoadCase) {
  struct Row {
    const char* set;
    bool modal;
    const char* subsets;
    CaeUnitType units;
    std::vector<double> values;
    std::vector<std::string> lines;
  };
  // 120.51 and 120.52 both print as 1.205e+02, so only "Mode 1" and "Mode 2" tell them apart;
  // CaeUtNone leaves an empty unit between two blanks.
  const Row rows[] = {
      {"Modes",
       true,
       "Mode",
       CaeUtFrequency,
       {120.51, 120.52, 310.0},
       {"Mode 1: 1.205e+02 Hz ", "Mode 2: 1.205e+02 Hz ", "Mode 3: 3.100e+02 Hz "}},
      {"Buckled", true, "Buckling Mode", CaeUtNone, {2.5}, {"Buckling Mode 1: 2.500e+00  "}},
      {"Static", false, "Load Case", CaeUtNone, {1.0}, {"Load Case 1"}},
      {"Unnamed", false, "", CaeUtNone, {1.0, 1.0}, {"Load Case 1", "Load Case 2"}},
  };
  CaeUnitStrTable names;  // current while the test runs
  names.AddUnit(CaeUnitSystem::GetHostUnit(CaeUtFrequency), "Hertz", "Hz");
  AnlModel* model = control.NewAnlModel("Plate", AnlVibration);
  for (const Row& row : rows) {
    FerResultSet* set = model->NewResultSet(row.set);
    // A non-modal set's lines read "Load Case n" with no value, both under the subset name "Load
    // Case" and under an empty one.
    set->Modal(row.modal ? 1 : 0);
    set->SetSubSetName(CaeString(row.subsets));
    set->SetSubSetUnits(row.units);
    for (double value : row.values) set->AddSubSet(new FerResultSubSet(value));
  }

  OpenHost();
  const std::string text = TreeText();
  for (const Row& row : rows) {
    std::string expected = std::string("    ") + row.set + " 7\n";
    for (const std::string& line : row.lines) expected += "      " + line + " 10\n";
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// A job whose status check shows another result set, as a job that ends while the tree is built
// may.
class ShowingJob : public AnlJob {
 public:
  ShowingJob(AnlControl& control, FerResultSet* shows) : control_(control), shows_(shows) {}
  // Making `shows_` current here changes what the sets listed later are compared with.
  void Check() override { control_.SetCurrentResultSet(shows_); }

 private:
  AnlControl& control_;
  FerResultSet* shows_;
};

// The sets listed after a job's status check are marked by what is displayed after it.
TEST_F(ExplorerTest, SetsListedAfterAJobsCheckAreMarkedByWhatIsDisplayedThen) {
  AnlModel* first = control.NewAnlModel("First", AnlStress);
  FerResultSet* before = first->NewResultSet("Before");
  AnlModel* second = control.NewAnlModel("Second", AnlStress);
  second->NewResultSet("Before");
  FerResultSet* after = second->NewResultSet("After");
  control.SetCurrentResultSet(before);
  auto* job = Keep(new ShowingJob(control, after));
  job->SetName("Run");
  // The job is listed under First after its set, so its check runs after First's "Before" is
  // listed and before Second's sets are.
  first->AddJob(job);

  OpenHost();
  // First's Before is marked because it was current when listed; by the time Second is listed
  // After is current, so Second's Before, a namesake of the set current earlier, is not marked.
  EXPECT_EQ(TreeText(),
            "bracket 29\n"
            "  First 1\n"
            "    Before* 7\n"
            "    Analysis Job Run: Not Run 8\n"
            "  Second 1\n"
            "    Before 7\n"
            "    After* 7\n");
}

TEST_F(ExplorerTest, TheTreeAsTextShowsEachItemsIcon) {
  control.NewAnlModel("Bracket", AnlStress);
  OpenHost();
  const std::string text = mfc::renderWindow(host->m_hWnd);
  EXPECT_NE(text.find("bracket [icon 108]"), std::string::npos) << text;
  EXPECT_NE(text.find("Bracket [icon 275]"), std::string::npos) << text;
}

TEST_F(ExplorerTest, NoControlLeavesTheTreeEmpty) {
  // With no current control the fill has nothing to list, not even the drawing's root item.
  AnlControl::UnsetCurrent();
  OpenHost();
  EXPECT_EQ(tree().GetCount(), 0u);
}

// ---- items back to objects ----

TEST_F(ExplorerTest, LookupsPassOverErasedSiblingsAndTellNamesakesApart) {
  AnlModel* upper = control.NewAnlModel("Part", AnlStress);
  AnlModel* lower = control.NewAnlModel("part", AnlStress);
  AnlJob* first = Job(upper, "A", AnlStatusNew);
  // The erased job sits between A and C, so C's item is found only if erased jobs are passed over
  // when counting.
  Job(upper, "B", AnlStatusNew)->MarkAsErased();
  AnlJob* third = Job(upper, "C", AnlStatusNew);
  AttLbcCase* old = control.NewLoadCase("Loads");
  AddCondition(old, "OldForce");
  // The deleted set keeps the name the fresh one takes, so a lookup by name must pass over it.
  control.DeleteLoadCase(old);
  AttLbcCase* fresh = control.NewLoadCase("Loads");
  AttBaseLbc* force = AddCondition(fresh, "Force");
  OpenHost();

  EXPECT_EQ(tree().ModelOfItem(Item("Part")), upper);
  EXPECT_EQ(tree().ModelOfItem(Item("part")), lower) << "names compare exactly";
  EXPECT_EQ(tree().JobOfItem(Item("Part/Analysis Job A: Not Run")), first);
  EXPECT_EQ(tree().JobOfItem(Item("Part/Analysis Job C: Not Run")), third) << "the erased job is not counted";
  EXPECT_EQ(tree().LbcCaseOfItem(Item("Loads")), fresh) << "the erased namesake is passed over";
  EXPECT_EQ(tree().LbcOfItem(Item("Loads/Force")), force);
  EXPECT_EQ(tree().ModelOfItem(Item("Loads")), nullptr) << "an item of another kind has no model";
}

TEST_F(ExplorerTest, DeleteOnALoadOfASetRecreatedUnderADeletedName) {
  AttLbcCase* old = control.NewLoadCase("Loads");
  AddCondition(old, "Force");
  // The old set and its Force stay as erased namesakes; the delete must reach the fresh set's
  // condition, after which the item is gone.
  control.DeleteLoadCase(old);
  AttLbcCase* fresh = control.NewLoadCase("Loads");
  AttBaseLbc* force = AddCondition(fresh, "Force");
  OpenHost();
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "Loads/Force"), "");
  ASSERT_EQ(mfc::userKey(host->m_hWnd, kTreeId, VK_DELETE), "");
  EXPECT_TRUE(force->IsMarkedAsErased()) << "the live set's condition is the one deleted";
  EXPECT_EQ(Item("Loads/Force"), nullptr);
}

// ---- selection across a rebuild ----

struct SelectionCase {
  const char* selected;
  const char* afterAddingAModelFirst;  // what is selected after the rebuild
};

TEST_F(ExplorerTest, ARebuildSelectsTheSameItemByItsPosition) {
  control.NewLoadCase("L1");
  AttLbcCase* second = control.NewLoadCase("L2");
  AddCondition(second, "F1");
  AddCondition(second, "F2");
  control.NewRestraintCase("R1");
  OpenHost();
  const SelectionCase cases[] = {
      {"L2/F2", "L2/F2"},
      {"bracket", "bracket"},
      {"R1", "R1"},
  };
  for (const SelectionCase& c : cases) {
    ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, c.selected), "") << c.selected;
    // Refresh rebuilds the tree, so the old handle is gone; the new selection is found by the
    // item's place among its siblings, not by its handle.
    tree().Refresh();
    EXPECT_EQ(tree().GetSelectedItem(), Item(c.afterAddingAModelFirst)) << c.selected;
  }
  // Fewer siblings after the rebuild: the walk stops at the last one.
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "L2/F2"), "");
  // With F2 gone L2 has one child, so F2's position runs past the end and the last sibling, F1, is
  // selected.
  second->DeleteLbc(second->GetLbc(2));
  tree().Refresh();
  EXPECT_EQ(tree().GetSelectedItem(), Item("L2/F1"));
}

// ---- availability ----

struct FlagsCase {
  const char* item;
  int docked;
  unsigned expected;
};

TEST_F(ExplorerTest, AvailabilityBitsByKindParentMarkAndHost) {
  AttLbcCase* loads = control.NewLoadCase("Loads");
  control.SetCurrentLoadCase(loads);
  AddCondition(loads, "Force");
  control.NewRestraintCase("Fixed");
  AnlModel* model = control.NewAnlModel("Bracket", AnlStress);
  control.SetCurrentAnlModel(model);
  control.NewAnlModel("Spare", AnlStress);
  AddMesh(model, "Part1", "S275");
  AddMesh(model, "Part2", "Nothing");
  AddMesh(model, "Part3", "S275")->SetDeferred(1);
  FerResultSet* set = model->NewResultSet("Static");
  control.SetCurrentResultSet(set);
  Job(model, "Bad", AnlStatusFailed);
  Job(model, "Good", AnlStatusDone);
  model->AddConstraint(Refinement());
  cad.modelReady = true;
  OpenHost();

  // A current item offers Close and a non-current one Open; both may be deleted.
  const unsigned openOrCloseCurrent = kFlagClose | kFlagDelete;
  const unsigned openOrClose = kFlagOpen | kFlagDelete;
  // Docking adds Load and HeatTransfer to a load set, Restraint and HeatTransfer to a restraint
  // set and Mesh to the current model; Part2, whose material is unknown, adds Update, deferred
  // Part3 offers Generate instead of View, and of the two jobs only Good offers Open.
  const FlagsCase cases[] = {
      {"bracket", 0,
       kFlagNewLoadSet | kFlagNewRestraintSet | kFlagNewSimulationModel | kFlagNewOptimizationModel | kFlagProperties},
      {"Loads*", 0, openOrCloseCurrent},
      {"Loads*", 1, openOrCloseCurrent | kFlagLoad | kFlagHeatTransfer},
      {"Fixed", 1, openOrClose | kFlagRestraint | kFlagHeatTransfer},
      {"Loads*/Force", 0, kFlagDelete | kFlagProperties},
      {"Bracket*", 0, kFlagSolve | kFlagProperties | openOrCloseCurrent},
      {"Bracket*", 1, kFlagSolve | kFlagProperties | openOrCloseCurrent | kFlagMesh},
      {"Spare", 0, kFlagSolve | kFlagProperties | openOrClose},
      {"Part1", 0, kFlagView | kFlagProperties | kFlagDelete},
      {"Part2", 0, kFlagView | kFlagUpdate | kFlagProperties | kFlagDelete},
      {"Part3", 0, kFlagGenerate | kFlagProperties | kFlagDelete},
      {"Static*", 0, kFlagOpen | kFlagClose | kFlagDelete | kFlagWriteVrml | kFlagWriteNeutralFile | kFlagDesignDoctor},
      {"Analysis Job Bad: Failed", 0, kFlagDelete | kFlagDesignDoctor},
      {"Analysis Job Good: Completed", 0, kFlagOpen | kFlagDelete | kFlagDesignDoctor},
      {"Mesh Refinements", 0, kFlagDelete},
      {"Mesh Refinement 1", 0, kFlagDelete | kFlagProperties},
  };
  for (const FlagsCase& c : cases) {
    // The flags depend on Docked at the moment they are read, so one tree serves both rows of an
    // item.
    tree().Docked = c.docked;
    ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, c.item), "") << c.item;
    EXPECT_EQ(tree().GetCommandFlags(), c.expected) << c.item << " docked " << c.docked;
  }
}

TEST_F(ExplorerTest, AvailabilityInResultSetMode) {
  AttLbcCase* loads = control.NewLoadCase("Loads");
  AttLbcCase* fixed = control.NewRestraintCase("Fixed");
  AnlModel* model = control.NewAnlModel("Bracket", AnlStress);
  control.SetCurrentAnlModel(model);
  control.SetCurrentLoadCase(loads);
  control.SetCurrentRestraintCase(fixed);
  OpenHost(HostMode::ResultSets);
  struct ModeCase {
    const char* item;
    unsigned expected;
  };
  // In result-set mode only the model and the result-set branch offer anything; the drawing's own
  // sets offer nothing, and only a load set inside a result set offers Properties (its scale
  // factor).
  const ModeCase cases[] = {
      {"Bracket*", kFlagNewResultSet},
      {"BracketStress", kFlagDelete},
      {"BracketStress/Loads*", kFlagDelete | kFlagProperties},
      {"BracketStress/Fixed*", kFlagDelete},
      {"bracket", 0u},
      {"bracket/Loads*", 0u},
  };
  for (const ModeCase& c : cases) {
    ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, c.item), "") << c.item;
    EXPECT_EQ(tree().GetCommandFlags(), c.expected) << c.item;
  }
  // The type changes without a rebuild; selecting again gives the flags for the model as it is
  // now.
  model->SetType(AnlHeatTransfer);
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "Bracket*"), "");
  EXPECT_EQ(tree().GetCommandFlags(), 0u) << "a heat-transfer model takes one result set";
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "BracketStress/Loads*"), "");
  EXPECT_EQ(tree().GetCommandFlags(), unsigned{kFlagDelete}) << "no scale factor in heat transfer";
}

// ---- the context menu ----

std::string MenuText(unsigned flags) {
  // Loads the Explorer menu's first popup, removes the entries `flags` does not allow, then
  // tidies, in that order: separators and submenus the pruning leaves empty are what the tidy
  // removes.
  ResourceSetter resources(1);
  CMenu menu;
  EXPECT_TRUE(menu.LoadMenu(IDR_EXPLORER_MENU));
  CMenu* popup = menu.GetSubMenu(0);
  ExpPruneMenu(*popup, flags);
  ExpTidyMenu(*popup);
  return mfc::renderMenu(*popup);
}

TEST_F(ExplorerTest, PruningTheMenuLeavesNoEmptySubmenuOrStrayedSeparator) {
  struct MenuCase {
    unsigned flags;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  };
  // A flag shows its entry and, for an entry in a submenu, the submenu's title (New, Write);
  // titles of submenus left empty go.
  const MenuCase cases[] = {
      {kFlagOpen | kFlagDelete, {"Open", "Delete"}, {"New", "Write", "Close", "Solve..."}},
      {kFlagNewLoadSet | kFlagProperties, {"New", "Load Set", "Properties..."}, {"Simulation Model", "Write", "Open"}},
      {kFlagWriteNeutralFile, {"Write", "Neutral File"}, {"To VRML", "New"}},
  };
  for (const MenuCase& c : cases) {
    const std::string text = MenuText(c.flags);
    for (const std::string& entry : c.shown) EXPECT_NE(text.find(entry), std::string::npos) << entry << "\n" << text;
    for (const std::string& entry : c.hidden) EXPECT_EQ(text.find(entry), std::string::npos) << entry << "\n" << text;
  }
  // The same menu is loaded again so order and ids can be checked directly.
  ResourceSetter resources(1);
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_EXPLORER_MENU));
  CMenu* popup = menu.GetSubMenu(0);
  ExpPruneMenu(*popup, kFlagOpen | kFlagProperties);
  ExpTidyMenu(*popup);
  // Open and Properties sit in different groups, so one separator stays between them; with flags 0
  // everything goes, separators included.
  ASSERT_EQ(popup->GetMenuItemCount(), 3) << mfc::renderMenu(*popup);
  EXPECT_EQ(popup->GetMenuItemID(0), UINT{IDM_EXP_OPEN});
  EXPECT_EQ(popup->GetMenuItemID(1), 0u) << "one separator between the groups";
  EXPECT_EQ(popup->GetMenuItemID(2), UINT{IDM_EXP_PROPERTIES});
  ExpPruneMenu(*popup, 0);
  ExpTidyMenu(*popup);
  EXPECT_EQ(popup->GetMenuItemCount(), 0);
}

TEST_F(ExplorerTest, RightClickOffersThePrunedMenuAndRunsTheChosenEntry) {
  control.NewLoadCase("Loads");
  OpenHost();
  // The queued label is missing from the pruned menu, so nothing is chosen and no set becomes
  // current.
  driver.popups = {"Close"};  // not offered: the menu has Open, not Close
  ASSERT_EQ(mfc::userRightClickTreeItem(host->m_hWnd, kTreeId, "Loads"), "");
  ASSERT_EQ(driver.shownMenus.size(), 1u);
  EXPECT_EQ(driver.shownMenus[0].find("Close"), std::string::npos) << driver.shownMenus[0];
  EXPECT_EQ(control.CurrentLoadCase(), nullptr);

  driver.popups = {"Open"};
  ASSERT_EQ(mfc::userRightClickTreeItem(host->m_hWnd, kTreeId, "Loads"), "");
  // The chosen command's work is checked only after pending messages have run.
  mfc::pumpMessages();
  ASSERT_NE(control.CurrentLoadCase(), nullptr);
  EXPECT_NE(Item("Loads*"), nullptr) << "the tree was rebuilt with the mark";
}

// ---- the guarded request ----

TEST_F(ExplorerTest, AFailedDockedActionIsRecoveredUnlockedAndTheTreeRebuilt) {
  AnlModel* model = control.NewAnlModel("Bracket", AnlStress);
  FerResultSet* set = model->NewResultSet("R1");
  OpenHost();
  tree().Docked = 1;
  set->SetName("R2");  // the item now names no set: the open reports a consistency check
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "Bracket/R1"), "");
  // The depth before the request; the failed open must abort back to exactly this.
  const int depth = cad.depth;
  tree().DoAction(kActOpen, 1);
  EXPECT_EQ(cad.depth, depth) << "aborted down to the depth the request found";
  EXPECT_FALSE(cad.locked) << "the unlock after the recovery does not lock again";
  EXPECT_EQ(cad.lockCalls, 1);
  EXPECT_NE(Item("Bracket*/R2"), nullptr) << "the tree shows the drawing again\n" << TreeText();
  EXPECT_EQ(Item("Bracket*/R1"), nullptr);
  bool printed = false;
  // The error report reaches the CAD's printed lines; any line containing "General Error" counts.
  for (const std::string& line : cad.printed) printed = printed || line.find("General Error") != std::string::npos;
  EXPECT_TRUE(printed);
}

TEST_F(ExplorerTest, ABusyHostDropsADockedRequestSilently) {
  control.NewLoadCase("Loads");
  OpenHost();
  tree().Docked = 1;
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "Loads"), "");
  // With a pick pending, the docked request is dropped before it locks the document or opens the
  // set.
  cmdSetPickPending();
  tree().DoAction(kActOpen, 1);
  EXPECT_EQ(control.CurrentLoadCase(), nullptr);
  EXPECT_EQ(cad.lockCalls, 0);
  // Once the pick clears, the same request runs, locking once and unlocking afterwards.
  cmdClearPickPending();
  tree().DoAction(kActOpen, 1);
  EXPECT_NE(control.CurrentLoadCase(), nullptr);
  EXPECT_EQ(cad.lockCalls, 1);
  EXPECT_FALSE(cad.locked);
}

// ---- actions on the store ----

TEST_F(ExplorerTest, NewSimulationModelRefusesANameTakenIgnoringCase) {
  AnlModel* vibration = control.NewAnlModel("Bracket", AnlVibration);
  OpenHost();
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "bracket"), "");
  // The three steps answer modal windows in order: the name typed in another case, OK (the
  // refusal's message box then closes with IDOK, as no answer is queued), then Cancel on the next
  // one.
  driver.steps.push_back(
      [](CWnd& dialog) { EXPECT_EQ(mfc::userSetText(dialog.m_hWnd, IDC_TEXT_RETRIEVAL_EDIT, "BRACKET"), ""); });
  driver.steps.push_back([](CWnd& dialog) { mfc::userClick(dialog.m_hWnd, IDOK); });
  driver.steps.push_back([](CWnd& dialog) { mfc::userClick(dialog.m_hWnd, IDCANCEL); });
  tree().DoAction(kActNewSimulationModel, 1);
  EXPECT_EQ(vibration->Type(), AnlVibration) << "the existing model keeps its type";
  EXPECT_EQ(control.NumAnlModels(), 1);
  EXPECT_FALSE(driver.boxes().empty()) << "the name is refused with a message";
}

TEST_F(ExplorerTest, NewLoadSetCreatesTheTypedSetAndMarksIt) {
  OpenHost();
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "bracket"), "");
  driver.steps.push_back(
      [](CWnd& dialog) { EXPECT_EQ(mfc::userSetText(dialog.m_hWnd, IDC_TEXT_RETRIEVAL_EDIT, "Wind"), ""); });
  driver.steps.push_back([](CWnd& dialog) { mfc::userClick(dialog.m_hWnd, IDOK); });
  // The new set is created, made current, and the tree rebuilt so its item carries the mark.
  tree().DoAction(kActNewLoadSet, 1);
  ASSERT_NE(control.CurrentLoadCase(), nullptr);
  EXPECT_STREQ(control.CurrentLoadCase()->Name().Text(), "Wind");
  EXPECT_NE(Item("Wind*"), nullptr);
}

TEST_F(ExplorerTest, DeleteKeyRemovesASetWithoutAskingAndLabelEditIsRefusedOutsideResultCases) {
  AttLbcCase* loads = control.NewLoadCase("Loads");
  control.NewAnlModel("Bracket", AnlStress);
  OpenHost();
  // The refusal text names the control id and the label.
  ASSERT_EQ(mfc::userEditTreeLabel(host->m_hWnd, kTreeId, "Bracket", std::string("Renamed")),
            "tree control 1198 does not let the label of 'Bracket' be edited");
  EXPECT_NE(Item("Bracket"), nullptr) << "a model's label is not edited";
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "Loads"), "");
  // A set no result case uses goes on the Delete key with no question asked.
  ASSERT_EQ(mfc::userKey(host->m_hWnd, kTreeId, VK_DELETE), "");
  EXPECT_TRUE(loads->IsMarkedAsErased());
  EXPECT_EQ(Item("Loads"), nullptr);
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(ExplorerTest, DeletingASetUsedByAnOptimisationResultSetAsksFirst) {
  AttLbcCase* loads = control.NewLoadCase("Loads");
  OptModel* shape = control.NewOptModel("Shape");
  // The optimisation model gets a result case that uses the load set, which is what makes the
  // delete ask.
  auto* resultCase = Keep(new AnlResltCase("Case1"));
  resultCase->AddLoadCase(loads, 1.0);
  shape->AddAnlResultCase(resultCase);
  OpenHost();
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "bracket/Loads"), "");
  // IDNO keeps both the set and its place in Case1; the question names the result case.
  driver.answer(IDNO);
  tree().DoAction(kActDelete, 1);
  EXPECT_FALSE(loads->IsMarkedAsErased());
  EXPECT_EQ(resultCase->NumLoadCase(), 1);
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_NE(driver.boxes()[0].text.find("Case1"), std::string::npos);
  // IDYES erases the set and takes it out of Case1 as well.
  driver.answer(IDYES);
  tree().DoAction(kActDelete, 1);
  EXPECT_TRUE(loads->IsMarkedAsErased());
  EXPECT_EQ(resultCase->NumLoadCase(), 0);
}

// Deleting one condition leaves its set, which still holds the other, in every optimisation
// result set that uses it; nothing is asked.
TEST_F(ExplorerTest, DeletingOneConditionOfASetUsedByAnOptimisationResultSetKeepsTheSetThere) {
  AttLbcCase* loads = control.NewLoadCase("Loads");
  AttBaseLbc* force = AddCondition(loads, "Force");
  AttBaseLbc* pull = AddCondition(loads, "Pull");
  AttLbcCase* fixed = control.NewRestraintCase("Fixed");
  AttBaseLbc* left = AddCondition(fixed, "Left");
  AttBaseLbc* right = AddCondition(fixed, "Right");
  OptModel* shape = control.NewOptModel("Shape");
  auto* resultCase = Keep(new AnlResltCase("Case1"));
  resultCase->AddLoadCase(loads, 1.0);
  resultCase->AddBoundaryCase(fixed, 1.0);
  shape->AddAnlResultCase(resultCase);
  OpenHost();
  struct Row {
    const char* item;
    AttBaseLbc* deleted;
    AttBaseLbc* kept;
  };
  // Each row deletes one of two conditions; the sets stay non-empty, so both stay in Case1 and no
  // question is asked.
  for (const Row& row : {Row{"Loads/Force", force, pull}, Row{"Fixed/Left", left, right}}) {
    SCOPED_TRACE(row.item);
    ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, row.item), "");
    tree().DoAction(kActDelete, 1);
    EXPECT_TRUE(row.deleted->IsMarkedAsErased());
    EXPECT_FALSE(row.kept->IsMarkedAsErased());
    EXPECT_EQ(resultCase->NumLoadCase(), 1);
    EXPECT_EQ(resultCase->NumBoundaryCase(), 1);
  }
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(ExplorerTest, DoubleClickOpensASetAndShowsAMeshsProperties) {
  control.NewLoadCase("Loads");
  AnlModel* model = control.NewAnlModel("Bracket", AnlStress);
  control.SetCurrentAnlModel(model);
  AddMesh(model, "Part1", "S275");
  OpenHost();
  ASSERT_EQ(mfc::userDoubleClickTreeItem(host->m_hWnd, kTreeId, "Loads"), "");
  EXPECT_NE(control.CurrentLoadCase(), nullptr);
  // The mesh's Properties open "Modify Mesh" on it; Cancel closes it.
  std::string caption;
  CString name;
  // The step runs inside the modal sheet: it reads the caption and the active page's name field,
  // then cancels through WM_COMMAND as a click on Cancel would.
  driver.steps.push_back([&](CWnd& window) {
    CString text;
    window.GetWindowText(text);
    caption = static_cast<const char*>(text);
    dynamic_cast<CPropertySheet&>(window).GetActivePage()->GetDlgItem(IDC_MESH_NAME)->GetWindowText(name);
    window.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  ASSERT_EQ(mfc::userDoubleClickTreeItem(host->m_hWnd, kTreeId, "Part1"), "");
  EXPECT_EQ(caption, "Modify Mesh");
  EXPECT_EQ(std::string(name), "Part1");
}

TEST_F(ExplorerTest, DeletingAResultSetAndAJobErasesThem) {
  AnlModel* model = control.NewAnlModel("Bracket", AnlStress);
  FerResultSet* set = model->NewResultSet("Static");
  AnlJob* job = Job(model, "Run", AnlStatusFailed);
  OpenHost();
  // Each item is gone after its delete, and its object is marked erased.
  for (const char* item : {"Bracket/Static", "Bracket/Analysis Job Run: Failed"}) {
    ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, item), "") << item;
    tree().DoAction(kActDelete, 1);
    EXPECT_EQ(Item(item), nullptr) << item;
  }
  EXPECT_TRUE(set->IsMarkedAsErased());
  EXPECT_TRUE(job->IsMarkedAsErased());
}

// Labels of any length come out whole: a short one from the room on the stack, a long one (a
// long job name) formatted again into room of its size.
TEST(ExplorerLabels, FormatGivesTheWholeTextWhateverItsLength) {
  struct Case {
    std::string name;
    double value;
  };
  // Lengths 0, 5, 254, 255 and 600 cover an empty name, a short one and names from 254 characters
  // up; the expected value text comes from the same "%.3e", so only the joining is compared.
  for (const Case& c : {Case{"", 0.0}, Case{"Job 1", 1234.5}, Case{std::string(254, 'j'), -2.5e-7},
                        Case{std::string(255, 'k'), 1.0}, Case{std::string(600, 'x'), 3.0e12}}) {
    SCOPED_TRACE(c.name.size());
    char value[32];
    std::snprintf(value, sizeof value, "%.3e", c.value);
    EXPECT_EQ(std::string(ExpFormat("%s: %.3e", c.name.c_str(), c.value).Text()), c.name + ": " + value);
  }
}

}  // namespace

namespace {

// ---- mesh actions ----

// A CAD whose mesh update succeeds (or raises) and which records what the Explorer asks of it.
class MeshActionCad : public uistest::ExplorerCad {
 public:
  // The call is logged before it may throw, so a raising update still shows as attempted.
  bool UpdateMesh(AmgMesh*& mesh) override {
    calls.push_back("update mesh");
    if (raise) throw CaeExcept(CaeString("The part could not be meshed."), 0xc0000fa2);
    // Successful updates collect the mesh pointers passed, so a test can check which mesh was
    // updated.
    updated.push_back(mesh);
    return true;
  }
  // Reports a sub-model found for any mesh.
  bool FindSubModelOfMesh(AmgMesh*&, AnlSubModel*&) override { return true; }
  // Logs and returns 1, so a test can tell whether the meshes were regenerated.
  int RegenAll() override {
    calls.push_back("regen all");
    return 1;
  }
  void UndoLastStep() override { calls.push_back("undo last step"); }
  void ShowResultsWindow(int show) override { calls.push_back(show ? "show results window" : "hide results window"); }
  bool raise = false;
  std::vector<AmgMesh*> updated;
};

class ExplorerMeshActionTest : public uistest::ExplorerTest {
 protected:
  // Exact string match against everything logged since the row cleared the log.
  bool Called(const std::string& call) const {
    return std::find(actionCad.calls.begin(), actionCad.calls.end(), call) != actionCad.calls.end();
  }
  MeshActionCad actionCad;  // made after the fixture's CAD: the current interface while the test runs
};

// Update on a mesh that needs it: refused with the reason while its material is not in the library
// or its model holds results; otherwise the CAD updates it and its model becomes current; an engine
// exception takes the failed step back.
TEST_F(ExplorerMeshActionTest, UpdateRefusesWithItsReasonOrUpdatesTheMeshAndMakesItsModelCurrent) {
  AnlModel* plain = control.NewAnlModel("Plain", AnlStress);
  AnlModel* solved = control.NewAnlModel("Solved", AnlStress);
  AddMesh(plain, "Unlisted", "Nothing");
  AmgMesh* changed = AddMesh(plain, "Changed", "S275");
  // The mesh is marked changed, so Update is offered on it.
  changed->UponTopoRefModify();
  AddMesh(solved, "Answered", "S275")->UponTopoRefModify();
  // A result set on Solved is what gets its mesh's update refused.
  solved->NewResultSet("Static");
  actionCad.modelReady = true;
  OpenHost();
  struct Row {
    const char* item;
    bool raise;
    const char* box;  // a fragment of the refusal, or null
    bool updated;
  };
  // Rows run in order on one tree: the raising update on Changed comes before the one that
  // succeeds.
  const Row rows[] = {
      {"Unlisted", false, "Nothing", false},
      {"Answered", false, "Results are associated with this mesh.", false},
      {"Changed", true, nullptr, false},
      {"Changed", false, nullptr, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.item) + (row.raise ? ", raising" : ""));
    // Logs are cleared per row so Called sees only this row's calls.
    actionCad.calls.clear();
    actionCad.updated.clear();
    actionCad.raise = row.raise;
    const size_t boxes = driver.boxes().size();
    ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, row.item), "");
    // Update must be offered first, so each refusal comes from the action itself and not from the
    // flags.
    ASSERT_TRUE(tree().GetCommandFlags() & kFlagUpdate);
    // An exception raised by the CAD does not escape the action, which asks the CAD to undo the
    // step and does not regenerate.
    tree().DoAction(kActUpdate, 1);
    if (row.box) {
      ASSERT_EQ(driver.boxes().size(), boxes + 1);
      EXPECT_NE(driver.boxes().back().text.find(row.box), std::string::npos) << driver.boxes().back().text;
      EXPECT_FALSE(Called("update mesh"));
      continue;
    }
    EXPECT_TRUE(Called("update mesh"));
    EXPECT_EQ(Called("undo last step"), row.raise) << "a failed update is taken back";
    EXPECT_EQ(Called("regen all"), row.updated);
    if (row.updated) {
      EXPECT_EQ(actionCad.updated, std::vector<AmgMesh*>{changed});
      EXPECT_EQ(control.CurrentAnlModel(), plain);
    }
  }
}

// Solve opens the item's model and runs the submission of its kind: the simulation sheet of the
// model's type, or the shape or Concept parameters of an optimisation model, each on that model.
TEST_F(ExplorerMeshActionTest, SolveOpensTheModelAndItsSubmissionSheet) {
  AnlModel* beam = control.NewAnlModel("Beam", AnlVibration);
  AnlModel* spare = control.NewAnlModel("Spare", AnlStress);
  control.SetCurrentAnlModel(spare);
  OptModel* shape = control.NewOptModel("Shape");
  shape->SetAnlModel(beam);
  OptModel* topo = control.NewOptModel("Topo");
  topo->Type(CaeOptConcept);
  topo->SetAnlModel(beam);
  actionCad.modelReady = true;
  OpenHost();
  struct Row {
    const char* item;
    const char* caption;
    OptModel* current;  // the optimisation model made current, or null for a simulation model
  };
  const Row rows[] = {
      {"Beam", "Vibration Simulation Parameters", nullptr},
      {"Shape", "Shape Optimization Parameters", shape},
      {"Topo", "Concept Optimization Parameters", topo},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.item);
    std::string caption;
    // Each row's sheet reads its caption and is cancelled; steps are cleared after the row so none
    // is left for the next.
    driver.steps.push_back([&caption](CWnd& window) {
      CString text;
      window.GetWindowText(text);
      caption = static_cast<const char*>(text);
      window.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, row.item), "");
    ASSERT_TRUE(tree().GetCommandFlags() & kFlagSolve);
    // Solve opens the item's model before the sheet shows, so the current model is already set
    // when the sheet is cancelled.
    tree().DoAction(kActSolve, 1);
    EXPECT_EQ(caption, row.caption);
    // Both optimisation models are based on Beam, so Beam is the simulation model made current in
    // every row.
    EXPECT_EQ(control.CurrentAnlModel(), beam) << "the model solved is the one opened";
    if (row.current) {
      EXPECT_EQ(control.CurrentOptModel(), row.current);
    }
    driver.steps.clear();
  }
}

// View on a mesh of a model that is not current opens that model and shows it bare in the results
// window; the other model's meshes are not what is shown.
TEST_F(ExplorerMeshActionTest, ViewOpensTheMeshsModelAndShowsItInTheResultsWindow) {
  AnlModel* bracket = control.NewAnlModel("Bracket", AnlStress);
  AnlModel* spare = control.NewAnlModel("Spare", AnlStress);
  AddMesh(bracket, "Part1", "S275");
  AddMesh(spare, "Part2", "S275");
  control.SetCurrentAnlModel(spare);
  actionCad.modelReady = true;
  // Lives for the whole test, so the View action has a results window to show.
  const uistest::ResultsDisplay results;  // the results window the View action shows
  OpenHost();
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "Part1"), "");
  ASSERT_TRUE(tree().GetCommandFlags() & kFlagView);
  // View opens Part1's model Bracket in place of the current Spare and asks the CAD to show the
  // results window.
  tree().DoAction(kActView, 1);
  EXPECT_EQ(control.CurrentAnlModel(), bracket) << "the viewed mesh's model is opened";
  EXPECT_TRUE(Called("show results window"));
}

// Generate on a deferred mesh that cannot be made (it lies on no part) keeps its item and
// sub-model, still to be made, after the mesher's report, and regenerates nothing.
TEST_F(ExplorerMeshActionTest, GenerateOnADeferredMeshThatCannotBeMadeKeepsItsItem) {
  AnlModel* model = control.NewAnlModel("Bracket", AnlStress);
  AddMesh(model, "Part1", "S275")->SetDeferred(1);
  actionCad.modelReady = true;
  OpenHost();
  ASSERT_EQ(mfc::userSelect(host->m_hWnd, kTreeId, "Part1"), "");
  ASSERT_TRUE(tree().GetCommandFlags() & kFlagGenerate);
  const size_t boxes = driver.boxes().size();
  // Generate fails with the mesher's message; the item and its deferred mesh stay, and no
  // regeneration follows.
  tree().DoAction(kActGenerate, 1);
  EXPECT_GT(driver.boxes().size(), boxes) << "the mesher's report of a part it cannot mesh";
  EXPECT_NE(Item("Part1"), nullptr);
  // Live sub-models are counted by skipping null and erased ones; exactly one, still deferred and
  // not generated, must remain.
  int live = 0;
  for (int i = 0; i < model->NumSubModels(); ++i)
    if (AnlSubModel* sub = model->GetSubModel(i); sub && !sub->IsMarkedAsErased()) {
      ++live;
      EXPECT_TRUE(sub->Mesh() && sub->Mesh()->Deferred() && !sub->Mesh()->Generated()) << "still to be made";
    }
  EXPECT_EQ(live, 1);
  EXPECT_FALSE(Called("regen all"));
}

}  // namespace
