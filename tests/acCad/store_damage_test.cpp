// A drawing file whose store records are damaged but well framed (the checksum recomputed): OPEN
// names each object it skips, keeps the rest, and what is left works, saves and opens again.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "CadInterface/AcCadEntry.h"
#include "amg/CaeConfig.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "db/dbSubModel.h"
#include "frame_support.h"
#include "mcad/amiapp.h"
#include "mfc/driver.h"
#include "store_drawing_build.h"
#include "store_drawing_dump.h"
#include "store_filing.h"
#include "store_host.h"
#include "store_sets_dump.h"
#include "store_standins.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using store_filing::damageDrawing;

AcApDocument* current() { return acDocManagerPtr()->curDocument(); }

class StoreDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useMaterialLibraryCopyIn(dir.path());
    startStoreHost();
  }
  void TearDown() override { stopStoreHost(); }

  // Runs a line at the command prompt, as a script would.
  static void type(const std::string& line) {
    cadhost::queueText(line + "\n");
    ASSERT_TRUE(cadhost::runNextCommand());
  }

  RecordingDriver driver;
  mfc::ScopedUserDriver scopedDriver{&driver};
  kestrum::test::TempDir dir;
};

TEST_F(StoreDamageTest, OpenNamesWhatItSkipsKeepsTheRestAndTheRestSavesAndReopens) {
  AcApDocument* original = current();
  const StoreDrawing d = buildStoreDrawing(original, dir.path());
  const std::string path = (dir / "a.dwg").string();
  ASSERT_EQ(acDocManagerPtr()->saveDocument(original, path, true), Acad::eOk) << cadhost::printedText();
  std::string modalHandle = d.modal.handle().text(), lostHandle, unitsHandle;
  std::string keptSub;
  {
    DbTransaction transaction(original->database());
    auto* model = CaepAnlModelObj::cast(dbOpenMember(original->database(), d.stress, AcDb::kForRead));
    lostHandle = model->SubModelIds()[1].handle().text();
    keptSub = model->SubModelIds()[0].handle().text();
    unitsHandle = dbControlOf(original->database())->LengthUnitRecordId().handle().text();
  }
  const std::string setsBefore = dumpSetsAndCases(original->database(), true);
  // The drawing that stays open has units of its own: the damaged file must not touch them.
  const std::string originalDump = dumpStoredDrawing(original, true);

  // The drawing stays open under a.dwg: the damaged file is a copy.
  const std::string damagedPath = (dir / "damaged.dwg").string();
  fs::copy_file(path, damagedPath);
  int damaged = 0;
  damageDrawing(damagedPath, [&](const std::string& name, int place, std::string& fields) {
    if (name == "CaepAnlModelObj" && place == 1) {  // the second model loses its tail
      fields.resize(fields.size() - 5);
      ++damaged;
    }
    if (name == "CaepAnlSubModelObj" && place == 1) {
      // A coordinate-system kind no system has: the Int16 (tag, two bytes) before the 16 doubles,
      // which the material-rows flag (an Int16: the material holds no rows) follows.
      const std::size_t kind = fields.size() - 3 - 16 * 9 - 2;
      ASSERT_EQ(fields[kind], 4);
      fields[kind] = 3;
      ++damaged;
    }
    if (name == "CaepUnitsObj") {
      fields.resize(fields.size() / 2);
      ++damaged;
    }
  });
  ASSERT_EQ(damaged, 3);

  cadhost::clearPrintedText();
  type("OPEN " + damagedPath);
  AcApDocument* opened = current();
  ASSERT_NE(opened, original);
  const std::string printed = cadhost::printedText();
  for (const std::string& skipped :
       {"CaepAnlModelObj (handle " + modalHandle + ")", "CaepAnlSubModelObj (handle " + lostHandle + ")",
        "CaepUnitsObj (handle " + unitsHandle + ")"})
    EXPECT_NE(printed.find("Skipped an object of class " + skipped), std::string::npos) << skipped << "\n" << printed;
  EXPECT_NE(printed.find("coordinate-system kind 3"), std::string::npos) << printed;
  // Each failed read is a filing failure of its own (with its consistency-check box), no more.
  EXPECT_EQ(driver.boxes.size(), 3u);
  // The first command end runs the post-load pass over what was kept: it drops the id of the lost
  // sub-model and says so, with no error.
  cadhost::clearPrintedText();
  type("LIST");
  EXPECT_EQ(cadhost::printedText().find("General Error"), std::string::npos) << cadhost::printedText();
  EXPECT_NE(cadhost::printedText().find(": 1 member id(s) name no object; they are dropped."), std::string::npos)
      << cadhost::printedText();
  EXPECT_EQ(driver.boxes.size(), 3u);

  // The rest is kept: the first model with its other members, the sets, cases and entries.
  AcDbDatabase* db = opened->database();
  const std::string kept = dumpStoredDrawing(opened, true);
  EXPECT_NE(kept.find("models 1\nmodel \"Bracket\""), std::string::npos) << kept;
  EXPECT_EQ(kept.find("Housing modes\""), std::string::npos) << kept;
  EXPECT_NE(kept.find("sub \"SubModel1\" id 2 material \"S275\""), std::string::npos) << kept;
  EXPECT_EQ(kept.find("sub \"SubModel2\""), std::string::npos) << kept;
  for (const char* member : {"job \"run1\"", "constrained job", "results \"Stresses\""})
    EXPECT_NE(kept.find(member), std::string::npos) << member << "\n" << kept;
  EXPECT_EQ(dumpSetsAndCases(db, true), setsBefore);
  // The failed units record applied nothing: no length unit, the host units of a new drawing.
  AcApDocument* fresh = acDocManagerPtr()->newDocument();
  const std::string freshUnits = dumpStoredDrawing(fresh, true).substr(0, kept.find('\n'));
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(fresh));
  ASSERT_EQ(acDocManagerPtr()->activateDocument(opened), Acad::eOk);
  EXPECT_EQ(kept.substr(0, kept.find('\n')), "length 33 host 0 5 8 12 17 21 24 28");
  EXPECT_EQ(kept.substr(0, kept.find('\n')), freshUnits);
  EXPECT_EQ(dumpStoredDrawing(original, true), originalDump);

  // The model that lost a sub-model enumerates what it has left.
  {
    DbTransaction transaction(db);
    CaepAnlControl* control = dbControlOf(db);
    EXPECT_EQ(control->NumAnlModels(), 1);
    auto* model = dynamic_cast<CaepAnlModelObj*>(control->FirstAnlModel());
    ASSERT_NE(model, nullptr);
    // The post-load pass dropped the lost one's id.
    EXPECT_EQ(model->NumSubModels(), 1);
    EXPECT_EQ(model->NumLiveSubModels(), 1);
    EXPECT_EQ(dynamic_cast<AcDbObject*>(model->LiveSubModel(0))->objectId().handle().text(), keptSub);
    EXPECT_EQ(model->CountLiveJobs(0), 2);
    EXPECT_EQ(model->CountLiveResultSets(0), 1);
    EXPECT_NO_THROW(model->MarkGraphicsModified());
    EXPECT_NO_THROW(model->Reconcile());
  }

  // What is left saves and opens again whole.
  cadhost::clearPrintedText();
  type("SAVEAS " + (dir / "b.dwg").string());
  EXPECT_NE(cadhost::printedText().find("Drawing saved as"), std::string::npos) << cadhost::printedText();
  type("CLOSE");
  cadhost::clearPrintedText();
  type("OPEN " + (dir / "b.dwg").string());
  type("LIST");
  EXPECT_EQ(cadhost::printedText().find("Skipped"), std::string::npos) << cadhost::printedText();
  EXPECT_EQ(cadhost::printedText().find("General Error"), std::string::npos) << cadhost::printedText();
  // References to the records skipped on reading name nothing, so the save drops them; the rest is
  // as it was kept.
  std::string expected;
  std::istringstream lines(kept);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("(does not open)") != std::string::npos) continue;
    const std::string lostReference = "sub-model " + lostHandle;
    if (const std::size_t at = line.find(lostReference);
        at != std::string::npos && at + lostReference.size() == line.size())
      line.replace(at, lostReference.size(), "sub-model null");
    expected += line + "\n";
  }
  ASSERT_NE(std::string(current()->fileName()).find("b.dwg"), std::string::npos) << current()->fileName();
  EXPECT_EQ(dumpStoredDrawing(current(), true), expected);
}

// A mesh record the open skips leaves its sub-model naming no mesh, which a save cannot file so
// that the next open takes it: the first command end removes the sub-model, with its reader's
// refusal, undo does not bring it back, and the drawing saved then opens and saves to the same bytes.
// So also when another record is skipped with it: the units record, which holds the current objects;
// and when the mesh record is kept as a proxy (filed under a class nobody defines): the sub-model
// could not use it either.
struct SkippedMeshCase {
  const char* name;
  const char* alsoSkipped;  // a class whose only record is cut short too; null: none
  bool meshProxied;         // the mesh record is kept as a proxy rather than skipped
};

class SkippedMeshTest : public StoreDamageTest, public ::testing::WithParamInterface<SkippedMeshCase> {};

INSTANTIATE_TEST_SUITE_P(Damages, SkippedMeshTest,
                         ::testing::Values(SkippedMeshCase{"MeshAlone", nullptr, false},
                                           SkippedMeshCase{"MeshAndUnitsRecord", "CaepUnitsObj", false},
                                           SkippedMeshCase{"MeshKeptAsProxy", nullptr, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SkippedMeshTest, ASubModelWhoseMeshIsSkippedGoesAtOnceAndSavesStably) {
  const char* alsoSkipped = GetParam().alsoSkipped;
  AcApDocument* original = current();
  const StoreDrawing d = buildStoreDrawing(original, dir.path());
  AcDbHandle lostHandle;
  std::string lostMesh, keptSub;
  {
    DbTransaction transaction(original->database());
    auto* model = CaepAnlModelObj::cast(dbOpenMember(original->database(), d.stress, AcDb::kForRead));
    ASSERT_EQ(model->SubModelIds().size(), 2u);
    lostHandle = model->SubModelIds()[1].handle();
    keptSub = model->SubModelIds()[0].handle().text();
    auto* sub = CaepAnlSubModelObj::cast(dbOpenMember(original->database(), model->SubModelIds()[1], AcDb::kForRead));
    ASSERT_NE(sub, nullptr);
    lostMesh = sub->MeshId().handle().text();
  }
  ASSERT_EQ(acDocManagerPtr()->saveDocument(original, (dir / "a.dwg").string(), true), Acad::eOk)
      << cadhost::printedText();
  // The drawing stays open under a.dwg: the damaged file is a copy.
  const std::string damagedPath = (dir / "damaged.dwg").string();
  fs::copy_file(dir / "a.dwg", damagedPath);
  const bool proxied = GetParam().meshProxied;
  damageDrawing(damagedPath, [&](std::string& name, int place, std::string& fields) {
    if (name == "StoreMeshStandIn" && place == 1) {
      if (proxied)
        name = "StoreClassNobodyDefines";
      else
        fields.resize(fields.size() / 2);
    }
    if (alsoSkipped && name == alsoSkipped) fields.resize(fields.size() / 2);
  });

  cadhost::clearPrintedText();
  type("OPEN " + damagedPath);
  AcApDocument* opened = current();
  ASSERT_NE(opened, original);
  const std::string read = proxied ? "1 object(s) of class StoreClassNobodyDefines kept as proxies"
                                   : "Skipped an object of class StoreMeshStandIn (handle " + lostMesh + ")";
  ASSERT_NE(cadhost::printedText().find(read), std::string::npos) << cadhost::printedText();
  cadhost::clearPrintedText();
  type("LIST");
  const std::string printed = cadhost::printedText();
  EXPECT_NE(printed.find("CaepAnlSubModelObj " + lostHandle.text() + ": the sub-model has no mesh."), std::string::npos)
      << printed;
  EXPECT_NE(printed.find(": 1 member id(s) name no object; they are dropped."), std::string::npos) << printed;
  EXPECT_EQ(printed.find("General Error"), std::string::npos) << printed;

  AcDbDatabase* db = opened->database();
  AcDbObjectId stress, lostId;
  ASSERT_EQ(db->getAcDbObjectId(stress, false, d.stress.handle()), Acad::eOk);
  ASSERT_EQ(db->getAcDbObjectId(lostId, false, lostHandle), Acad::eOk);
  auto listed = [&] {
    DbTransaction transaction(db);
    auto* model = CaepAnlModelObj::cast(dbOpenMember(db, stress, AcDb::kForRead));
    std::string handles;
    for (AcDbObjectId id : model->SubModelIds()) handles += id.handle().text() + (id.isValid() ? " " : "(gone) ");
    return handles;
  };
  EXPECT_FALSE(lostId.isValid());
  EXPECT_EQ(listed(), keptSub + " ");

  const fs::path once = dir / "once.dwg", undone = dir / "undone.dwg", twice = dir / "twice.dwg";
  ASSERT_EQ(acDocManagerPtr()->saveDocument(opened, once.string(), false), Acad::eOk) << cadhost::printedText();
  // Undo of the first command leaves the model as the pass left it.
  type("U");
  EXPECT_EQ(listed(), keptSub + " ");
  EXPECT_FALSE(lostId.isValid());
  ASSERT_EQ(acDocManagerPtr()->saveDocument(opened, undone.string(), false), Acad::eOk) << cadhost::printedText();
  EXPECT_TRUE(kestrum::test::readFile(undone) == kestrum::test::readFile(once));
  type("CLOSE");

  cadhost::clearPrintedText();
  type("OPEN " + once.string());
  type("LIST");
  for (const char* refused : {"Skipped", "has no mesh", "name no object", "General Error"})
    EXPECT_EQ(cadhost::printedText().find(refused), std::string::npos) << refused << "\n" << cadhost::printedText();
  ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), twice.string(), false), Acad::eOk) << cadhost::printedText();
  EXPECT_TRUE(kestrum::test::readFile(twice) == kestrum::test::readFile(once));
}

// A member record the open skips (a set's condition, an analysis case's entry): the first command
// end drops its id from its owner with a message, undo of that command does not give the id back,
// and the drawing saved then opens and saves to the same bytes.
struct SkippedMemberCase {
  const char* name;
  const char* skipped;  // the class of the member record cut short (its first record)
  const char* dropped;  // the owner's message
};

class SkippedMemberTest : public StoreDamageTest, public ::testing::WithParamInterface<SkippedMemberCase> {};

INSTANTIATE_TEST_SUITE_P(Damages, SkippedMemberTest,
                         ::testing::Values(SkippedMemberCase{"SetCondition", "StoreLbcStandIn",
                                                             ": 1 member id(s) name no object; they are dropped."},
                                           SkippedMemberCase{"CaseEntry", "CaepAnlLbcCase",
                                                             ": 1 entry id(s) name no object; they are dropped."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SkippedMemberTest, AMemberWhoseRecordIsSkippedStaysDroppedAfterUndo) {
  const SkippedMemberCase& c = GetParam();
  AcApDocument* original = current();
  buildStoreDrawing(original, dir.path());
  ASSERT_EQ(acDocManagerPtr()->saveDocument(original, (dir / "a.dwg").string(), true), Acad::eOk)
      << cadhost::printedText();
  const std::string damagedPath = (dir / "damaged.dwg").string();
  fs::copy_file(dir / "a.dwg", damagedPath);
  damageDrawing(damagedPath, [&](const std::string& name, int place, std::string& fields) {
    if (name == c.skipped && place == 0) fields.resize(fields.size() / 2);
  });

  cadhost::clearPrintedText();
  type("OPEN " + damagedPath);
  AcApDocument* opened = current();
  ASSERT_NE(opened, original);
  type("LIST");
  EXPECT_NE(cadhost::printedText().find(std::string("Skipped an object of class ") + c.skipped), std::string::npos)
      << cadhost::printedText();
  EXPECT_NE(cadhost::printedText().find(c.dropped), std::string::npos) << cadhost::printedText();

  const fs::path once = dir / "once.dwg", undone = dir / "undone.dwg", twice = dir / "twice.dwg";
  ASSERT_EQ(acDocManagerPtr()->saveDocument(opened, once.string(), false), Acad::eOk) << cadhost::printedText();
  type("U");
  ASSERT_EQ(acDocManagerPtr()->saveDocument(opened, undone.string(), false), Acad::eOk) << cadhost::printedText();
  EXPECT_TRUE(kestrum::test::readFile(undone) == kestrum::test::readFile(once));
  type("CLOSE");

  cadhost::clearPrintedText();
  type("OPEN " + undone.string());
  type("LIST");
  for (const char* refused : {"Skipped", "name no object", "General Error"})
    EXPECT_EQ(cadhost::printedText().find(refused), std::string::npos) << refused << "\n" << cadhost::printedText();
  ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), twice.string(), false), Acad::eOk) << cadhost::printedText();
  EXPECT_TRUE(kestrum::test::readFile(twice) == kestrum::test::readFile(undone));
}

}  // namespace
