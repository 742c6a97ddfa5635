// The undo table: commands that do what the Explorer and the model command will do to the store,
// run through the host's command line and the add-in's dispatcher. After each, UNDO 1 and REDO
// give back the drawing from before and after; a command that fails after changing objects
// leaves nothing of its changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CadInterface/AcCadEntry.h"
#include "amg/CaeConfig.h"
#include "amg/CaeExcept.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "db/dbCase.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbJob.h"
#include "db/dbLbcSet.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "db/dbSubModel.h"
#include "fea/AttTypes.h"
#include "fea/FerResult.h"
#include "frame_support.h"
#include "mcad/amiapp.h"
#include "mfc/driver.h"
#include "store_drawing_build.h"
#include "store_drawing_dump.h"
#include "store_host.h"
#include "store_standins.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

// The work of the command under test; the handler runs it inside the dispatcher's transaction.
std::function<void()> commandWork;
// When set, the handler throws after the work has run, so the dispatcher sees a command fail after
// objects have changed; SetUp clears it, and the failure test clears it right after its run so
// later commands end well.
bool failAfterWork = false;

// Runs the row's work, then throws when asked; the message is the text the failure test looks for
// in the printed output. Returning 0 is the ordinary end of the command.
int testHandler() {
  commandWork();
  if (failAfterWork) throw CaeExcept(CaeString("The command gave up."));
  return 0;
}

// Both helpers follow the document manager's current document, so after each newDocument they
// refer to the new drawing.
AcApDocument* current() { return acDocManagerPtr()->curDocument(); }
AcDbDatabase* db() { return current()->database(); }

// Opens for write and casts; a wrong type gives null, and the rows dereference the result
// directly, so each row relies on the id holding the type it names.
template <class T>
T* open(AcDbObjectId id) {
  return dynamic_cast<T*>(dbOpenMember(db(), id, AcDb::kForWrite));
}

// Compares the count of distinct ids with the count of all ids, e.g. {a, b, a} gives 2 against 3,
// so false; an empty list gives true.
bool noDuplicates(const std::vector<AcDbObjectId>& ids) {
  return std::set<AcDbObjectId>(ids.begin(), ids.end()).size() == ids.size();
}
// Copies the array into a vector so both list types share one check.
bool noDuplicates(const AcDbObjectIdArray& ids) {
  return noDuplicates(std::vector<AcDbObjectId>(ids.begin(), ids.end()));
}

// Every list of ids the store keeps in the drawing lists each id once.
void expectNoDuplicates(const StoreDrawing& d) {
  // Walks every stored kind index from 0 to kDbStoredKinds - 1 in the control's lists.
  CaepAnlControl* control = dbControlOf(db());
  for (int kind = 0; kind < kDbStoredKinds; ++kind)
    EXPECT_TRUE(noDuplicates(control->Ids(static_cast<DbStoredKind>(kind)))) << "control list " << kind;
  // The model, set and result case opens below all happen inside this one transaction.
  DbTransaction transaction(db());
  for (AcDbObjectId id : control->Ids(DbStoredKind::AnlModel)) {
    AcDbObject* object = dbOpenMember(db(), id, AcDb::kForRead, true);
    // When the cast gives null, for instance for an id that no longer holds a model, the checks
    // are skipped.
    if (auto* model = CaepAnlModelObj::cast(object)) {
      EXPECT_TRUE(noDuplicates(model->SubModelIds()));
      EXPECT_TRUE(noDuplicates(model->JobIds()));
      EXPECT_TRUE(noDuplicates(model->ResultSetIds()));
    }
  }
  // dynamic_cast of a null pointer gives null, so a set that cannot be opened is skipped rather
  // than failing.
  for (AcDbObjectId id : {d.loads, d.restraints})
    if (auto* set = dynamic_cast<CaepLbcSetObj*>(dbOpenMember(db(), id, AcDb::kForRead, true))) {
      EXPECT_TRUE(noDuplicates(set->ConditionIds()));
    }
  if (auto* resultCase = CaepAnlResultCase::cast(dbOpenMember(db(), d.resultCase, AcDb::kForRead, true))) {
    EXPECT_TRUE(noDuplicates(resultCase->LoadEntryIds()));
    EXPECT_TRUE(noDuplicates(resultCase->RestraintEntryIds()));
  }
}

// SetUp order matters: the host must be running before the handler of kCmdModel is replaced, so
// that typing CAEP_MODEL runs testHandler; TearDown restores the run-time entries before the host
// stops.
class StoreUndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useMaterialLibraryCopyIn(dir.path());
    startStoreHost();
    // The command under test answers to a registered name of the add-in.
    cmdReplaceHandler(kCmdModel, testHandler);
    failAfterWork = false;
  }
  void TearDown() override {
    cmdInitRunTimeEntries();
    stopStoreHost();
  }

  // Types a line at the command prompt and runs it.
  static void type(const std::string& line) {
    // The newline ends the command line. An ASSERT failure here ends only this helper, not the
    // calling test.
    cadhost::queueText(line + "\n");
    ASSERT_TRUE(cadhost::runNextCommand());
  }
  static std::string dump() { return dumpStoredDrawing(current(), true); }

  // driver is declared before scopedDriver, so it is built first and outlives the scope that
  // installs it.
  RecordingDriver driver;
  mfc::ScopedUserDriver scopedDriver{&driver};
  // The temporary folder is a member, so it exists before SetUp copies the material library into
  // it and before rows takes its path.
  kestrum::test::TempDir dir;
};

// The name feeds SCOPED_TRACE and the "Select" prefix check in both table tests.
struct Row {
  const char* name;
  std::function<void(const StoreDrawing&)> work;
};

// model opens the stress model for write; subModel opens the i-th sub-model of that model, so
// index 1 in DeleteSubModel needs at least two sub-models.
std::vector<Row> rows(const fs::path& folder) {
  auto model = [](const StoreDrawing& d) { return open<CaepAnlModelObj>(d.stress); };
  auto subModel = [](const StoreDrawing& d, int i) {
    return open<CaepAnlSubModelObj>(open<CaepAnlModelObj>(d.stress)->SubModelIds()[i]);
  };
  return {
      {"CreateModel", [](const StoreDrawing&) { EXPECT_FALSE(CadOpenModel("Frame", AnlBuckling)); }},
      {"SelectModel", [](const StoreDrawing&) { EXPECT_TRUE(CadOpenModel("bracket", kKeepAnalysisType)); }},
      {"CreateLoadSet", [](const StoreDrawing&) { EXPECT_FALSE(CadOpenLoadCase("Snow")); }},
      {"CreateRestraintSet", [](const StoreDrawing&) { EXPECT_FALSE(CadOpenRestraintCase("Pinned")); }},
      {"SelectLoadSet", [](const StoreDrawing&) { EXPECT_TRUE(CadOpenLoadCase("LOADS")); }},
      {"DeleteModel", [](const StoreDrawing&) { EXPECT_EQ(CadDeleteModel("Bracket"), 1); }},
      {"DeleteLoadSet", [](const StoreDrawing&) { EXPECT_EQ(CadDeleteLoadCase("Loads"), 1); }},
      {"DeleteRestraintSet", [](const StoreDrawing&) { EXPECT_EQ(CadDeleteRestraintCase("fixed"), 1); }},
      {"AddSubModel", [model](const StoreDrawing& d) { storeAddSubModel(db(), model(d), "S275"); }},
      {"AddJob", [model, folder](const StoreDrawing& d) { storeAddJob(model(d), folder, "run2"); }},
      {"AddResultSet", [model](const StoreDrawing& d) { storeAddResultSet(model(d), "More stresses"); }},
      {"ChangeJob",
       [model](const StoreDrawing& d) {
         // Changes status, value and result case names of job 0 in one command, so one undo must
         // give all three back.
         AnlJob* job = model(d)->GetJob(0);
         job->SetStatus(AnlStatusFailed);
         job->SetJobValue(7);
         job->AddResltCaseNames(CaeString("Wind"), CaeString("Clamped"));
       }},
      {"DeleteSubModel", [model](const StoreDrawing& d) { model(d)->DeleteSubModel(model(d)->GetSubModel(1)); }},
      {"AddCondition",
       [](const StoreDrawing& d) { storeAddCondition(db(), d.loads, storeFirstTypeOfKind(AttKindLoad)); }},
      {"AddLoadEntry",
       [](const StoreDrawing& d) {
         open<CaepAnlResultCase>(d.resultCase)->AddLoadCase(open<CaepLbcSetObj>(d.loads), 4.0);
       }},
      {"AddRestraintEntry",
       [](const StoreDrawing& d) {
         open<CaepAnlResultCase>(d.resultCase)->AddBoundaryCase(open<CaepLbcSetObj>(d.restraints), 2.0);
       }},
      {"RemoveLoadEntry",
       [](const StoreDrawing& d) {
         auto* resultCase = open<CaepAnlResultCase>(d.resultCase);
         // FirstLbcCase(0) feeds the load entry removal here and FirstLbcCase(1) the restraint
         // entry removal below; each removal must report 1.
         EXPECT_EQ(resultCase->RemoveLoadCase(resultCase->FirstLbcCase(0)), 1);
       }},
      {"RemoveRestraintEntry",
       [](const StoreDrawing& d) {
         auto* resultCase = open<CaepAnlResultCase>(d.resultCase);
         EXPECT_EQ(resultCase->RemoveBoundaryCase(resultCase->FirstLbcCase(1)), 1);
       }},
      {"EraseMesh",
       [subModel](const StoreDrawing& d) {
         // The erase must return eOk for the command to have changed anything.
         EXPECT_EQ(open<StoreMeshStandIn>(subModel(d, 0)->MeshId())->erase(), Acad::eOk);
       }},
      // Listing opens for read: a rename or a change of a set's result or subset write-enables
      // what it changes.
      {"RenameListedModel",
       [](const StoreDrawing& d) {
         CaepAnlModelObj::cast(dbOpenMember(db(), d.stress, AcDb::kForRead))->Name(CaeString("Renamed"));
       }},
      {"RenameListedResultSet",
       [model](const StoreDrawing& d) {
         // An ASSERT failure here returns from this lambda only; the test then finds the drawing
         // unchanged.
         FerResultSet* set = model(d)->FindResultSet(CaeString("Stresses"));
         ASSERT_NE(set, nullptr);
         set->Name(CaeString("Renamed stresses"));
       }},
      {"ChangeResultAndSubSetOfAListedSet",
       [model](const StoreDrawing& d) {
         FerResultSet* set = model(d)->FindResultSet(CaeString("Stresses"));
         ASSERT_NE(set, nullptr);
         FerResult* result = set->FindResult(FerQtyDisplacement);
         ASSERT_NE(result, nullptr);
         result->SetName(CaeString("Moved"));
         result->SetEntityCount(121);
         // Needs at least one subset in the set.
         set->GetSubSet(0)->SetValue(13.5);
       }},
  };
}

TEST_F(StoreUndoTest, UndoAndRedoGiveTheDrawingFromBeforeAndAfterEachCommand) {
  // Each row gets a fresh document built with the same content, so every row starts from the same
  // drawing.
  for (const Row& row : rows(dir.path())) {
    SCOPED_TRACE(row.name);
    acDocManagerPtr()->newDocument();
    const StoreDrawing d = buildStoreDrawing(current(), dir.path());
    type("LIST");  // the drawing's first command end: the post-load pass has run before the table
    const std::string before = dump();
    // The undo group names before the command, so the next check can require exactly one new group
    // from CAEP_MODEL.
    const std::vector<std::string> history = db()->undoGroupNames();
    commandWork = [&] { row.work(d); };
    cadhost::clearPrintedText();
    type("CAEP_MODEL");
    EXPECT_EQ(cadhost::printedText().find("General Error"), std::string::npos) << cadhost::printedText();
    const std::string after = dump();
    const std::vector<std::string> withCommand = db()->undoGroupNames();
    ASSERT_EQ(withCommand.size(), history.size() + 1);
    // rfind with position 0 is a prefix test: "SelectModel" gives 0 and is skipped, "DeleteModel"
    // gives npos and must change the drawing.
    if (std::string(row.name).rfind("Select", 0) != 0) {
      EXPECT_NE(after, before);
    }
    // Two rounds show that undo and redo can be repeated: each REDO returns to after, so the
    // second round starts from the same state as the first.
    for (int round = 0; round < 2; ++round) {
      type("UNDO 1");
      EXPECT_EQ(dump(), before);
      expectNoDuplicates(d);
      type("REDO");
      EXPECT_EQ(dump(), after);
      expectNoDuplicates(d);
      // Cascades replayed by UNDO and REDO record nothing of their own.
      EXPECT_EQ(db()->undoGroupNames(), withCommand);
    }
    // The whole run, undo and redo included, must print no text containing "TLX".
    EXPECT_EQ(cadhost::printedText().find("TLX"), std::string::npos) << cadhost::printedText();
  }
}

TEST_F(StoreUndoTest, ACommandThatFailsAfterChangingObjectsLeavesNothingOfItsChanges) {
  // Uses the same table and a fresh document per row, so each row's work is tried both failing and
  // then succeeding.
  for (const Row& row : rows(dir.path())) {
    SCOPED_TRACE(row.name);
    acDocManagerPtr()->newDocument();
    const StoreDrawing d = buildStoreDrawing(current(), dir.path());
    type("LIST");
    const std::string before = dump();
    commandWork = [&] { row.work(d); };
    failAfterWork = true;
    cadhost::clearPrintedText();
    type("CAEP_MODEL");
    // Cleared at once so that the second CAEP_MODEL below, with the same commandWork, ends well.
    failAfterWork = false;
    EXPECT_NE(cadhost::printedText().find("The command gave up."), std::string::npos) << cadhost::printedText();
    EXPECT_EQ(dump(), before);
    expectNoDuplicates(d);
    // The drawing goes on: the same work as a command that ends well changes it.
    if (std::string(row.name).rfind("Select", 0) != 0) {
      // Runs the same work again; this time no exception follows, so the drawing must change.
      type("CAEP_MODEL");
      EXPECT_NE(dump(), before);
    }
  }
}

// Undo gives a result set back its filed fields; the mesh and values in memory (read from a results
// file or a data file, never part of the record) stay with it.
TEST_F(StoreUndoTest, UndoOfAChangeToAResultSetKeepsItsMeshAndValues) {
  // The checks run as command work too, since this fixture reaches the store only through
  // CAEP_MODEL.
  acDocManagerPtr()->newDocument();
  const StoreDrawing d = buildStoreDrawing(current(), dir.path());
  type("LIST");
  auto stresses = [&] { return open<CaepAnlModelObj>(d.stress)->FindResultSet(CaeString("Stresses")); };
  commandWork = [&] {
    FerResultSet* set = stresses();
    // A two-node mesh: six coordinates, three per node.
    auto mesh = std::make_shared<FerMesh>();
    mesh->nodeIds = {1, 2};
    mesh->coordinates = {0, 0, 0, 1, 0, 0};
    set->SetMesh(mesh);
    std::vector<double> values = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
    set->FindResult(FerQtyDisplacement)->SetNodalData(0, {1, 2}, values);
  };
  type("CAEP_MODEL");
  // The second command changes only a filed field, the subset name, so UNDO 1 reverts just this
  // change.
  commandWork = [&] { stresses()->SetSubSetName(CaeString("Shape")); };
  type("CAEP_MODEL");
  type("UNDO 1");
  commandWork = [&] {
    FerResultSet* set = stresses();
    ASSERT_NE(set, nullptr);
    // The test expects "Mode", the name from before the rename.
    EXPECT_EQ(set->SubSetName().Str(), "Mode") << "the filed fields are those from before";
    ASSERT_NE(set->Mesh(), nullptr);
    EXPECT_EQ(set->Mesh()->NumNodes(), 2);
    double value = 0.0;
    EXPECT_TRUE(set->FindResult(FerQtyDisplacement)->NodeValue(0, 2, 3, value));
    // 0.8 is the last of the eight values given to SetNodalData in the first command, so the data
    // survived the undo.
    EXPECT_EQ(value, 0.8);
  };
  type("CAEP_MODEL");
}

}  // namespace
