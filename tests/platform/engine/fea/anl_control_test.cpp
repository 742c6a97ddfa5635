// The analysis control: the current control, its lists and walks, current objects of each kind,
// and moving external files.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "amg/CaeEngine.h"
#include "amg/CaeExcept.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttLbcCase.h"
#include "fea/FerResult.h"
#include "fea/OptModel.h"
#include "fea_fixture.h"
#include "test_env.h"

namespace {

using AnlControlTest = FeaTest;

// GetCurrent is a single pointer that SetCurrent replaces. Destroying the current control resets
// it to null, not back to first.
TEST_F(AnlControlTest, CurrentControlIsUnsetByItsDestructor) {
  EXPECT_EQ(AnlControl::GetCurrent(), nullptr);
  auto first = std::make_unique<AnlControl>(CaeString("first"));
  first->SetCurrent();
  EXPECT_EQ(AnlControl::GetCurrent(), first.get());
  {
    AnlControl second;
    second.SetCurrent();
    EXPECT_EQ(AnlControl::GetCurrent(), &second);
  }
  EXPECT_EQ(AnlControl::GetCurrent(), nullptr) << "a destroyed control must not stay current";
  first->SetCurrent();
  // other and transient are never current, so destroying transient leaves first current.
  AnlControl other;  // destroying a control that is not current leaves the current one alone
  { AnlControl transient; }
  EXPECT_EQ(AnlControl::GetCurrent(), first.get());
  // UnsetCurrent clears the pointer without destroying first.
  AnlControl::UnsetCurrent();
  EXPECT_EQ(AnlControl::GetCurrent(), nullptr);
}

TEST_F(AnlControlTest, EngineResetUnsetsTheCurrentControl) {
  AnlControl control;
  control.SetCurrent();
  // ResetState also clears the current control while the control still exists.
  CaeEngine::ResetState();
  EXPECT_EQ(AnlControl::GetCurrent(), nullptr);
}

TEST_F(AnlControlTest, NameLocationOwnerAndMarks) {
  AnlControl control(CaeString("bracket"));
  EXPECT_EQ(control.Name(), "bracket");
  control.Location(CaeString("C:\\parts\\bracket"));
  EXPECT_EQ(control.Location(), "C:\\parts\\bracket");
  int database = 0;
  // SetOwner takes any object's address here, an int's, and Owner hands back the same address.
  control.SetOwner(&database);
  EXPECT_EQ(control.Owner(), &database);
  // The loaded and saved marks both start false; each MarkAs call sets its own mark.
  EXPECT_FALSE(control.IsLoaded());
  EXPECT_FALSE(control.IsSaved());
  control.MarkAsLoaded();
  control.MarkAsSaved();
  EXPECT_TRUE(control.IsLoaded());
  EXPECT_TRUE(control.IsSaved());
}

TEST_F(AnlControlTest, NewObjectsCarryTheirNamesAndAreListed) {
  AnlControl control;
  // Each New call creates and names an object, adds it to that kind's list in the control, and is
  // read here through the CaeName base.
  const CaeName* made[] = {
      control.NewAnlModel(CaeString("Stress 1"), AnlStress),
      control.NewLoadCase(CaeString("Loads 1")),
      control.NewRestraintCase(CaeString("Restraints 1")),
      control.NewOptModel(CaeString("Study 1")),
      control.NewOptVariable(CaeString("width")),
  };
  const char* names[] = {"Stress 1", "Loads 1", "Restraints 1", "Study 1", "width"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(made[i]->Name(), names[i]);
  EXPECT_EQ(control.FirstAnlModel()->Name(), "Stress 1");
  EXPECT_EQ(control.FirstLoadCase()->GetName(), "Loads 1");
  EXPECT_EQ(control.FirstRestraintCase()->Name(), "Restraints 1");
  EXPECT_EQ(control.FirstOptModel()->Name(), "Study 1");
  EXPECT_EQ(control.FirstOptVariable()->Name(), "width");
  // One optimisation model, one variable and one analysis model: 1 + 1 + 1.
  EXPECT_EQ(control.NumOptModels() + control.NumOptVariables() + control.NumAnlModels(), 3);
}

// Walks of each kind pass over erased objects, counts leave them out, and the object stays
// listed so an un-erase brings it back.
TEST_F(AnlControlTest, ListsSkipErasedObjectsButKeepThem) {
  AnlControl control;
  AnlModel* a = control.NewAnlModel(CaeString("a"), AnlStress);
  AnlModel* b = control.NewAnlModel(CaeString("b"), AnlVibration);
  AnlModel* c = control.NewAnlModel(CaeString("c"), AnlHeatTransfer);
  EXPECT_EQ(b->Type(), AnlVibration);
  EXPECT_EQ(control.NumAnlModels(), 3);

  // DeleteAnlModel only marks the model as erased; it stays in the list.
  control.DeleteAnlModel(b);
  EXPECT_TRUE(b->IsMarkedAsErased());
  EXPECT_EQ(control.NumAnlModels(), 2);
  // FirstAnlModel and NextAnlModel share a cursor kept in the control, and the walk skips b.
  EXPECT_EQ(control.FirstAnlModel(), a);
  EXPECT_EQ(control.NextAnlModel(), c);
  EXPECT_EQ(control.NextAnlModel(), nullptr);
  EXPECT_EQ(control.NextAnlModel(), nullptr) << "a finished walk stays finished";

  // Un-erasing puts b back in the count and in the walk, at its old place between a and c.
  b->MarkAsNotErased();
  EXPECT_EQ(control.NumAnlModels(), 3);
  EXPECT_EQ(control.FirstAnlModel(), a);
  EXPECT_EQ(control.NextAnlModel(), b);

  a->MarkAsErased();
  b->MarkAsErased();
  c->MarkAsErased();
  // When every model is erased, the walk is empty from the start.
  EXPECT_EQ(control.FirstAnlModel(), nullptr);
  EXPECT_EQ(control.NumAnlModels(), 0);
}

TEST_F(AnlControlTest, LoadAndRestraintSetsAreSeparateLists) {
  AnlControl control;
  AttLbcCase* loads = control.NewLoadCase(CaeString("Loads"));
  AttLbcCase* restraints = control.NewRestraintCase(CaeString("Restraints"));
  // Load and restraint sets share the AttLbcCase type, and GetCategory tells them apart; each kind
  // has its own list.
  EXPECT_EQ(loads->GetCategory(), AttLbcCase::kLoadSet);
  EXPECT_EQ(restraints->GetCategory(), AttLbcCase::kRestraintSet);
  EXPECT_EQ(control.NumLoadCases(), 1);
  EXPECT_EQ(control.NumRestraintCases(), 1);
  EXPECT_EQ(control.FirstLoadCase(), loads);
  EXPECT_EQ(control.FirstRestraintCase(), restraints);
  // Deleting the restraint set empties only the restraint list.
  control.DeleteRestraintCase(restraints);
  EXPECT_EQ(control.FirstRestraintCase(), nullptr);
  EXPECT_EQ(control.FirstLoadCase(), loads);
}

TEST_F(AnlControlTest, SettingACurrentObjectMakesThePreviousOneUncurrent) {
  AnlControl control;
  AnlModel* a = control.NewAnlModel(CaeString("a"), AnlStress);
  AnlModel* b = control.NewAnlModel(CaeString("b"), AnlStress);
  // Making an object current sets both the control's pointer and the object's own mark. Setting
  // another one clears the old mark.
  control.SetCurrentAnlModel(a);
  EXPECT_TRUE(a->IsMarkedAsCurrent());
  control.SetCurrentAnlModel(b);
  EXPECT_FALSE(a->IsMarkedAsCurrent());
  EXPECT_TRUE(b->IsMarkedAsCurrent());
  EXPECT_EQ(control.CurrentAnlModel(), b);
  // ClearCurrentAnlModel clears both the pointer and the mark.
  control.ClearCurrentAnlModel();
  EXPECT_FALSE(b->IsMarkedAsCurrent());
  EXPECT_EQ(control.CurrentAnlModel(), nullptr);
}

TEST_F(AnlControlTest, DeletingTheCurrentObjectClearsIt) {
  AnlControl control;
  AttLbcCase* loads = control.NewLoadCase(CaeString("Loads"));
  OptModel* opt = control.NewOptModel(CaeString("Opt"));
  control.SetCurrentLoadCase(loads);
  control.SetCurrentOptModel(opt);
  // Deleting the current object also clears the current pointer and its mark.
  control.DeleteLoadCase(loads);
  control.DeleteOptModel(opt);
  EXPECT_EQ(control.CurrentLoadCase(), nullptr);
  EXPECT_EQ(control.CurrentOptModel(), nullptr);
  EXPECT_FALSE(loads->IsMarkedAsCurrent());
  EXPECT_FALSE(opt->IsMarkedAsCurrent());
  // Un-erasing does not make it current again.
  loads->MarkAsNotErased();
  EXPECT_EQ(control.CurrentLoadCase(), nullptr);
}

TEST_F(AnlControlTest, CurrentObjectThatWasErasedElsewhereReadsAsNone) {
  AnlControl control;
  // The result set is not made by the control. CurrentResultSet checks the erased mark on every
  // read, so an erased set reads as nullptr and an un-erased one reads back.
  FerResultSet results(CaeString("StressResultSet"));
  control.SetCurrentResultSet(&results);
  EXPECT_EQ(control.CurrentResultSet(), &results);
  results.MarkAsErased();
  EXPECT_EQ(control.CurrentResultSet(), nullptr);
  results.MarkAsNotErased();
  EXPECT_EQ(control.CurrentResultSet(), &results);
}

TEST_F(AnlControlTest, CurrentSetByConditionKind) {
  AnlControl control;
  AttLbcCase* loads = control.NewLoadCase(CaeString("Loads"));
  AttLbcCase* restraints = control.NewRestraintCase(CaeString("Restraints"));
  // The argument selects by condition kind. With nothing current, kind 3 gives nullptr. Once both
  // are current, kind 1 gives the restraint set, and kinds 0 and 3 give the load set.
  EXPECT_EQ(control.GetCurrentLbcCase(3), nullptr);
  control.SetCurrentLoadCase(loads);
  control.SetCurrentRestraintCase(restraints);
  EXPECT_EQ(control.GetCurrentLbcCase(1), restraints);
  EXPECT_EQ(control.GetCurrentLbcCase(3), loads) << "model temperatures live in the load set";
  EXPECT_EQ(control.GetCurrentLbcCase(0), loads);
}

TEST_F(AnlControlTest, OnExitClearsEveryCurrentObject) {
  AnlControl control;
  AnlModel* model = control.NewAnlModel(CaeString("m"), AnlStress);
  AttLbcCase* loads = control.NewLoadCase(CaeString("Loads"));
  control.SetCurrentAnlModel(model);
  control.SetCurrentLoadCase(loads);
  // OnExit clears every current object, pointer and mark alike.
  control.OnExit();
  EXPECT_EQ(control.CurrentAnlModel(), nullptr);
  EXPECT_EQ(control.CurrentLoadCase(), nullptr);
  EXPECT_FALSE(model->IsMarkedAsCurrent());
}

TEST_F(AnlControlTest, DeletingAnAnalysisModelUnlinksOptimisationModels) {
  AnlControl control;
  AnlModel* model = control.NewAnlModel(CaeString("m"), AnlStress);
  OptModel* linked = control.NewOptModel(CaeString("linked"));
  OptModel* other = control.NewOptModel(CaeString("other"));
  AnlModel* keep = control.NewAnlModel(CaeString("keep"), AnlStress);
  // Deleting model sets the link of every optimisation model that pointed at it to null, while
  // other stays linked to keep.
  linked->SetAnlModel(model);
  other->SetAnlModel(keep);
  control.DeleteAnlModel(model);
  EXPECT_EQ(linked->AnlModel(), nullptr);
  EXPECT_EQ(other->AnlModel(), keep);
}

TEST_F(AnlControlTest, DesignVariablesOrderAndSnapshot) {
  AnlControl control;
  OptVariable* a = control.NewOptVariable(CaeString("a"));
  OptVariable* b = control.NewOptVariable(CaeString("b"));
  OptVariable* c = control.NewOptVariable(CaeString("c"));
  // A new design variable starts with the length unit type.
  EXPECT_EQ(a->UnitType(), CaeUtLength);

  // Moving returns 1 and the moved variable takes the target's place. From a, b, c, moving a to b
  // gives b, a, c; then moving c to b gives c, b, a.
  EXPECT_EQ(control.MoveOptVariable(a, b), 1);  // from before b: just after it (b, a, c)
  EXPECT_EQ(control.MoveOptVariable(c, b), 1);  // from after b: just before it (c, b, a)
  OptVariable stranger(CaeString("x"));
  // A target that is not in the list gives 0 and leaves the order alone.
  EXPECT_EQ(control.MoveOptVariable(b, &stranger), 0);
  control.DeleteOptVariable(b);

  // The caller owns the set, which holds only non-erased variables in list order. With b deleted,
  // that is c then a.
  std::unique_ptr<OptVariableSet> set(control.GetDesignVariables());
  ASSERT_EQ(set->Count(), 2);
  EXPECT_EQ(set->FirstVariable(), c);
  EXPECT_EQ(set->NextVariable(), a);
  EXPECT_EQ(set->NextVariable(), nullptr);
  EXPECT_EQ(control.NumOptVariables(), 2);
}

// A drawing's control keeps its objects elsewhere and refills the engine list before the
// engine's walk; the engine's Next operations then continue over the refilled list.
class DrawingControl : public AnlControl {
 public:
  // Models kept outside the engine's list.
  std::vector<AnlModel*> stored;
  // Refills the protected anlModels_ from stored at every walk start, then lets the base walk skip
  // erased ones. NextAnlModel is not overridden, so it continues over the refilled list.
  AnlModel* FirstAnlModel() override {
    anlModels_.RemoveAll();
    for (AnlModel* m : stored) anlModels_.Append(m);
    return AnlControl::FirstAnlModel();
  }
};

TEST_F(AnlControlTest, OverrideRefillsTheEngineListBeforeTheWalk) {
  DrawingControl control;
  AnlModel a(CaeString("a"), AnlStress), b(CaeString("b"), AnlStress), c(CaeString("c"), AnlStress);
  control.stored = {&a, &b, &c};
  b.MarkAsErased();
  std::vector<AnlModel*> seen;
  for (AnlModel* m = control.FirstAnlModel(); m; m = control.NextAnlModel()) seen.push_back(m);
  // The erased b is skipped even though it was just appended.
  EXPECT_EQ(seen, (std::vector<AnlModel*>{&a, &c}));
  control.stored = {&c};
  // RemoveAll dropped the earlier fill, so the new walk sees only c.
  EXPECT_EQ(control.FirstAnlModel(), &c);
  EXPECT_EQ(control.NextAnlModel(), nullptr);
}

TEST_F(AnlControlTest, NullObjectsAreConsistencyChecks) {
  AnlControl control;
  // Each null argument throws CaeExcept, and nothing is added.
  EXPECT_THROW(control.AddAnlModel(nullptr), CaeExcept);
  EXPECT_THROW(control.DeleteLoadCase(nullptr), CaeExcept);
  EXPECT_THROW(control.DeleteOptVariable(nullptr), CaeExcept);
  EXPECT_EQ(control.NumAnlModels(), 0);
}

// The temporary ofstream writes the text and closes at the end of the statement, so the file is
// complete before the next line.
void WriteFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST_F(AnlControlTest, MovingExternalFilesToTheSameLocationChangesNothing) {
  kestrum::test::TempDir dir;
  std::filesystem::create_directories(dir / "part");
  WriteFile(dir / "part" / "job.frd", "results");
  AnlControl control;
  const std::string forward = (dir / "part").string();
  std::string backward = forward;
  for (char& ch : backward)
    if (ch == '/') ch = '\\';
  // The same folder written with '/' and with '\\' counts as one location: the answer is 1 and the
  // file stays where it is.
  EXPECT_EQ(control.MoveExternalFiles(CaeString(forward), CaeString(backward)), 1);
  EXPECT_EQ(kestrum::test::readFile(dir / "part" / "job.frd"), "results");
}

TEST_F(AnlControlTest, MovingExternalFilesToANewLocation) {
  kestrum::test::TempDir dir;
  std::filesystem::create_directories(dir / "old" / "job1");
  WriteFile(dir / "old" / "job1" / "job1.frd", "one");
  WriteFile(dir / "old" / "set.dat", "two");
  AnlControl control;
  // A successful move answers 1. The job subfolder and the top-level files go to the new folder,
  // and the old folder is removed.
  EXPECT_EQ(control.MoveExternalFiles(CaeString((dir / "old").string()), CaeString((dir / "new").string())), 1);
  EXPECT_EQ(kestrum::test::readFile(dir / "new" / "job1" / "job1.frd"), "one");
  EXPECT_EQ(kestrum::test::readFile(dir / "new" / "set.dat"), "two");
  EXPECT_FALSE(std::filesystem::exists(dir / "old"));
  // Results data files are named by the drawing left under the old name too: it keeps them.
  std::filesystem::create_directories(dir / "old");
  // A .kres file is copied to the new folder and also stays in the old one.
  WriteFile(dir / "old" / "set_1A.kres", "results");
  EXPECT_EQ(control.MoveExternalFiles(CaeString((dir / "old").string()), CaeString((dir / "other").string())), 1);
  EXPECT_EQ(kestrum::test::readFile(dir / "old" / "set_1A.kres"), "results");
  EXPECT_EQ(kestrum::test::readFile(dir / "other" / "set_1A.kres"), "results");
  // One the save under the new name wrote already (a newer form of the same results) is the new
  // drawing's own: kept, with no warning.
  std::filesystem::create_directories(dir / "newer");
  WriteFile(dir / "newer" / "set_1A.kres", "results, rewritten");
  // A .kres file already in the target keeps its own content, and no warning is logged; the old
  // folder's copy stays.
  EXPECT_EQ(control.MoveExternalFiles(CaeString((dir / "old").string()), CaeString((dir / "newer").string())), 1);
  EXPECT_EQ(kestrum::test::readFile(dir / "newer" / "set_1A.kres"), "results, rewritten");
  EXPECT_EQ(kestrum::test::readFile(dir / "old" / "set_1A.kres"), "results");
  EXPECT_FALSE(Logged(1, "Could not move")) << "the save's own file is no file in the way";
  // Nothing to move is not an error.
  EXPECT_EQ(control.MoveExternalFiles(CaeString((dir / "none").string()), CaeString((dir / "new").string())), 1);
}

// A drawing written to another file keeps its own files: copies go beside the other file, job
// folders included; what is in the way there stays and is reported, and the rest is copied.
TEST_F(AnlControlTest, CopyingExternalFilesLeavesTheOriginalsAndReplacesNothing) {
  kestrum::test::TempDir dir;
  std::filesystem::create_directories(dir / "old" / "job1");
  std::filesystem::create_directories(dir / "new");
  WriteFile(dir / "old" / "job1" / "job1.frd", "one");
  WriteFile(dir / "old" / "set.dat", "two");
  WriteFile(dir / "old" / "b.dat", "source");
  WriteFile(dir / "new" / "b.dat", "already there");
  WriteFile(dir / "old" / "c.dat", "the same");
  WriteFile(dir / "new" / "c.dat", "the same");
  AnlControl control;
  // One file in the way (b.dat with other bytes) makes the answer 0, but every other file is still
  // copied and the originals remain. The identical c.dat is not reported.
  EXPECT_EQ(control.CopyExternalFiles(CaeString((dir / "old").string()), CaeString((dir / "new").string())), 0);
  for (const char* folder : {"old", "new"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(kestrum::test::readFile(dir / folder / "job1" / "job1.frd"), "one");
    EXPECT_EQ(kestrum::test::readFile(dir / folder / "set.dat"), "two");
    EXPECT_EQ(kestrum::test::readFile(dir / folder / "c.dat"), "the same");
  }
  EXPECT_EQ(kestrum::test::readFile(dir / "new" / "b.dat"), "already there") << "nothing is overwritten";
  EXPECT_EQ(kestrum::test::readFile(dir / "old" / "b.dat"), "source");
  EXPECT_TRUE(Logged(1, "b.dat"));
  EXPECT_FALSE(Logged(1, "c.dat"));
  EXPECT_FALSE(Logged(1, "set.dat"));
  // With nothing in the way every file is there: 1.
  EXPECT_EQ(control.CopyExternalFiles(CaeString((dir / "old").string()), CaeString((dir / "third").string())), 1);
  EXPECT_EQ(kestrum::test::readFile(dir / "third" / "job1" / "job1.frd"), "one");
}

TEST_F(AnlControlTest, AFileInTheWayStaysAndIsReported) {
  kestrum::test::TempDir dir;
  std::filesystem::create_directories(dir / "old");
  std::filesystem::create_directories(dir / "new");
  WriteFile(dir / "old" / "a.dat", "moved");
  WriteFile(dir / "old" / "b.dat", "source");
  WriteFile(dir / "new" / "b.dat", "already there");
  WriteFile(dir / "old" / "c.dat", "the same");
  WriteFile(dir / "new" / "c.dat", "the same");
  WriteFile(dir / "old" / "d.dat", "the same!");
  WriteFile(dir / "new" / "d.dat", "the same?");
  AnlControl control;
  // A move with a file in the way answers 0. The other files still move, and the blocked b.dat
  // stays in both folders and is logged.
  EXPECT_EQ(control.MoveExternalFiles(CaeString((dir / "old").string()), CaeString((dir / "new").string())), 0);
  EXPECT_EQ(kestrum::test::readFile(dir / "new" / "a.dat"), "moved");
  EXPECT_EQ(kestrum::test::readFile(dir / "new" / "b.dat"), "already there") << "nothing is overwritten";
  EXPECT_EQ(kestrum::test::readFile(dir / "old" / "b.dat"), "source") << "nothing is lost";
  EXPECT_TRUE(Logged(1, "b.dat"));
  // A copy saving already wrote is not in the way: both stay, without a word.
  EXPECT_EQ(kestrum::test::readFile(dir / "old" / "c.dat"), "the same");
  EXPECT_EQ(kestrum::test::readFile(dir / "new" / "c.dat"), "the same");
  EXPECT_FALSE(Logged(1, "c.dat"));
  // Same size, other bytes: in the way.
  EXPECT_EQ(kestrum::test::readFile(dir / "old" / "d.dat"), "the same!");
  // d.dat has the same size but other bytes, so it counts as in the way: the comparison looks at
  // content, not just size.
  EXPECT_TRUE(Logged(1, "d.dat"));
}

// Ahead of a save under a new name, the new folder gets copies of every file, job folders too,
// and the old folder keeps them all; a file that cannot be copied answers 0, and what the copy
// made, removed last first, leaves the new folder as it was. A results data file already there
// is the save's own (it filed the set's data there first): never in the way, never replaced.
TEST_F(AnlControlTest, CopyingAheadOfASaveIsWholeOrTakenBack) {
  struct Case {
    const char* name;
    // The write fault matches paths by their ending, and the in-the-way file is written into the
    // new folder before the copy.
    const char* fault;     // the end of the paths whose writes fail, or ""
    const char* inTheWay;  // a file of the new folder with other bytes, or ""
    int answer;
  };
  // A clean copy answers 1. A failed write of the history or of a job's file answers 0, and so
  // does a differing history already in the new folder.
  const Case cases[] = {
      {"EveryFileCopied", "", "", 1},
      {"NoRoomForTheHistory", ".hst", "", 0},
      {"NoRoomForAJobsFile", ".frd", "", 0},
      {"AnotherHistoryInTheWay", "", "run.hst", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kestrum::test::TempDir dir;
    std::filesystem::create_directories(dir / "old" / "job1");
    WriteFile(dir / "old" / "job1" / "job1.frd", "one");
    WriteFile(dir / "old" / "run.hst", "cycles");
    WriteFile(dir / "old" / "set_1A.kres", "old results");
    std::filesystem::create_directories(dir / "new");
    WriteFile(dir / "new" / "set_1A.kres", "results filed now");
    if (*c.inTheWay) WriteFile(dir / "new" / c.inTheWay, "another drawing's");
    // The file listings are taken before the copy so both folders can be compared afterwards.
    const auto oldBefore = kestrum::test::filesIn(dir / "old");
    const auto newBefore = kestrum::test::filesIn(dir / "new");
    // Counting messages beforehand lets the test require exactly one new warning, or none.
    const std::size_t logged = Messages().size();
    // CopyExternalFilesAhead appends each path it creates to made.
    std::vector<std::filesystem::path> made;
    AnlControl control;
    int answer = -1;
    {
      // The fault is active only inside this scope, during the copy.
      const kestrum::test::ScopedWriteFault fault(c.fault);
      answer =
          control.CopyExternalFilesAhead(CaeString((dir / "old").string()), CaeString((dir / "new").string()), made);
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(kestrum::test::filesIn(dir / "old"), oldBefore) << "the drawing under the old name keeps its files";
    // The results file already in the new folder is never replaced, whatever the case.
    EXPECT_EQ(kestrum::test::readFile(dir / "new" / "set_1A.kres"), "results filed now");
    if (c.answer == 1) {
      EXPECT_EQ(kestrum::test::readFile(dir / "new" / "job1" / "job1.frd"), "one");
      EXPECT_EQ(kestrum::test::readFile(dir / "new" / "run.hst"), "cycles");
      EXPECT_EQ(Messages().size(), logged);
    } else {
      ASSERT_EQ(Messages().size(), logged + 1) << "one warning, naming the file";
      EXPECT_EQ(Messages().back().level, 1);
      // The warning names the failing suffix or the file in the way.
      EXPECT_NE(Messages().back().text.find(*c.fault ? c.fault : c.inTheWay), std::string::npos)
          << Messages().back().text;
    }
    std::error_code error;
    // Removing made in reverse deletes files before the folders created ahead of them (job1.frd
    // before job1). The error_code overload keeps a failed removal from throwing.
    for (auto it = made.rbegin(); it != made.rend(); ++it) std::filesystem::remove(*it, error);
    // The new folder must match its earlier listing in every case, the clean copy included, so
    // made must list everything the copy created.
    EXPECT_EQ(kestrum::test::filesIn(dir / "new"), newBefore);
    EXPECT_FALSE(std::filesystem::exists(dir / "new" / "job1"));
  }
}

}  // namespace
