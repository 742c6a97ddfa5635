// Every add-in record of the add-in's fuzz seeds, damaged in each way a file can damage one: cut
// short, filed under another add-in class, emptied, or filed under a class nobody defines (kept as
// a proxy). Each damaged drawing opens with the add-in loaded, paints, runs a command, saves, opens
// again and saves again: nothing checks its own consistency after the read, each save succeeds, the
// two saves hold the same bytes, and every object the first save lost was named when it went.
// Then undo of that first command: what the post-load pass repaired stays repaired.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "mfc/driver.h"
#include "mfc/winapi.h"
#include "store_filing.h"
#include "store_host.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using store_filing::FiledDrawing;
using store_filing::FiledRecord;
using store_filing::readFiledDrawing;

constexpr char kClassNobodyDefines[] = "CaepClassNobodyDefines";

bool isAddinClass(const std::string& name) { return name.rfind("Caep", 0) == 0; }

fs::path seedPath(const std::string& seed) { return kestrum::test::sourcePath("fuzz/corpus/addin/" + seed + ".dwg"); }

// A damage done to one record; `classes` are the add-in classes of its drawing, sorted.
struct DamageForm {
  const char* name;
  void (*damage)(FiledRecord& record, const std::vector<std::string>& classes);
};

const DamageForm kForms[] = {
    {"Cut", [](FiledRecord& r, const auto&) { r.fields.resize(r.fields.size() / 2); }},
    // The next add-in class of the drawing by name: its reader meets another class's fields.
    {"WrongClass",
     [](FiledRecord& r, const auto& classes) {
       const auto at = std::find(classes.begin(), classes.end(), r.className);
       r.className = at + 1 == classes.end() ? classes.front() : *(at + 1);
     }},
    {"Empty", [](FiledRecord& r, const auto&) { r.fields.clear(); }},
    {"UnknownClass", [](FiledRecord& r, const auto&) { r.className = kClassNobodyDefines; }},
};

const char* const kSeeds[] = {"concept_beam", "shape_cantilever"};

struct SweepCase {
  const char* seed;
  DamageForm form;
};

std::vector<SweepCase> sweepCases() {
  std::vector<SweepCase> cases;
  for (const char* seed : kSeeds)
    for (const DamageForm& form : kForms) cases.push_back({seed, form});
  return cases;
}

// What a drawing file holds: the class of each object, by handle.
std::vector<std::pair<std::string, std::string>> objectsOf(const FiledDrawing& drawing) {
  std::vector<std::pair<std::string, std::string>> objects;
  for (const FiledRecord& record : drawing.records) objects.emplace_back(record.handle, record.className);
  std::sort(objects.begin(), objects.end());
  return objects;
}

// The host with the add-in loaded; beside a drawing named input.dwg, what the seeds keep there.
class StoreSweepHost : public ::testing::Test {
 protected:
  void SetUp() override {
    useMaterialLibraryCopyIn(dir.path());
    startStoreHost();
    const fs::path beside = dir / "input";
    fs::create_directories(beside);
    fs::copy_file(kestrum::test::sourcePath("fuzz/corpus/resdata/beam_stress.kres"), beside / "BeamStress_1A.kres");
    fs::copy_file(kestrum::test::sourcePath("fuzz/corpus/opthistory/concept_beam.txt"),
                  beside / "Drawing1_OptModelJob1_history.txt");
    fs::copy_file(kestrum::test::sourcePath("fuzz/corpus/opthistory/shape_cantilever.hst"),
                  beside / "Drawing1_OptModelJob1.hst");
  }
  void TearDown() override { stopStoreHost(); }

  // Runs a line at the command prompt, then lets the windows paint, as the host's command line
  // does before it reads the next line.
  static void runCommand(const std::string& line) {
    cadhost::queueText(line + "\n");
    EXPECT_TRUE(cadhost::runNextCommand()) << line;
    cadhost::clearInput();
    mfc::pumpMessages();
  }

  // Opens `path` and lets its windows paint; null (a test failure) when it does not open.
  static AcApDocument* open(const fs::path& path) {
    AcApDocument* document = acDocManagerPtr()->openDocument(path.string());
    EXPECT_NE(document, nullptr) << cadhost::printedText();
    mfc::pumpMessages();
    return document;
  }

  // Opens `path`, runs a command (its end runs the post-load pass), saves the drawing as `copy` and
  // closes it. Answers what was printed from the open on; `afterRead` gets what was printed once the
  // file was read.
  std::string openRunSave(const fs::path& path, const fs::path& copy, std::string* afterRead = nullptr) {
    cadhost::clearPrintedText();
    AcApDocument* document = acDocManagerPtr()->openDocument(path.string());
    EXPECT_NE(document, nullptr) << cadhost::printedText();
    if (!document) return cadhost::printedText();
    const std::string read = cadhost::printedText();
    const std::size_t boxesRead = driver.boxes.size();
    mfc::pumpMessages();
    runCommand("REGENALL");
    EXPECT_EQ(acDocManagerPtr()->saveDocument(document, copy.string(), false), Acad::eOk) << cadhost::printedText();
    EXPECT_TRUE(acDocManagerPtr()->closeDocument(document));
    const std::string after = cadhost::printedText().substr(read.size());
    if (afterRead) *afterRead = after;
    // The read may refuse a record with a consistency check of its filing; nothing after it may.
    EXPECT_EQ(driver.boxes.size(), boxesRead) << "a box after the read: " << driver.boxes.back() << "\n"
                                              << cadhost::printedText();
    EXPECT_EQ(after.find("General Error"), std::string::npos) << cadhost::printedText();
    EXPECT_EQ(after.find("TLX Exception"), std::string::npos) << cadhost::printedText();
    return read + after;
  }

  RecordingDriver driver;
  mfc::ScopedUserDriver scopedDriver{&driver};
  kestrum::test::TempDir dir;
};

class StoreSweepTest : public StoreSweepHost, public ::testing::WithParamInterface<SweepCase> {
 protected:
  // Damages record `index` of `seed` as `form` does, then opens, saves, opens and saves again.
  void sweepRecord(const fs::path& seed, std::size_t index, const DamageForm& form,
                   const std::vector<std::string>& classes) {
    const fs::path input = dir / "input.dwg", once = dir / "once.dwg", twice = dir / "twice.dwg";
    fs::copy_file(seed, input, fs::copy_options::overwrite_existing);
    FiledDrawing damaged = readFiledDrawing(input);
    form.damage(damaged.records[index], classes);
    store_filing::writeFiledDrawing(input, damaged);
    // Each round saves anew: no drawing, nor the data folder beside it, of an earlier round.
    for (const fs::path& saved : {once, twice}) {
      fs::remove(saved);
      fs::remove_all(fs::path(saved).replace_extension());
    }

    const std::string printed = openRunSave(input, once);
    ASSERT_TRUE(fs::exists(once)) << printed;
    // Every object the save lost was named: skipped by the read, or dropped by the post-load pass.
    const auto kept = objectsOf(readFiledDrawing(once));
    for (const auto& [handle, className] : objectsOf(damaged)) {
      const bool lost = std::none_of(kept.begin(), kept.end(), [&](const auto& k) { return k.first == handle; });
      if (lost) {
        EXPECT_TRUE(printed.find("(handle " + handle + ")") != std::string::npos ||
                    printed.find(className + " " + handle) != std::string::npos)
            << className << " " << handle << " was dropped without a word:\n"
            << printed;
      }
    }

    std::string reopened;
    openRunSave(once, twice, &reopened);
    for (const char* refused : {"Skipped", "name no object", "dropped", "cleared"})
      EXPECT_EQ(reopened.find(refused), std::string::npos) << refused << "\n" << reopened;
    EXPECT_TRUE(kestrum::test::readFile(twice) == kestrum::test::readFile(once)) << "the two saves differ";
  }
};

INSTANTIATE_TEST_SUITE_P(Seeds, StoreSweepTest, ::testing::ValuesIn(sweepCases()),
                         [](const auto& info) { return std::string(info.param.seed) + "_" + info.param.form.name; });

TEST_P(StoreSweepTest, EachDamagedRecordOpensSavesStablyAndNamesWhatItDrops) {
  const fs::path seed = seedPath(GetParam().seed);
  const FiledDrawing drawing = readFiledDrawing(seed);
  std::set<std::string> named;
  for (const FiledRecord& record : drawing.records)
    if (isAddinClass(record.className)) named.insert(record.className);
  const std::vector<std::string> classes(named.begin(), named.end());
  ASSERT_GT(classes.size(), 10u);
  for (std::size_t i = 0; i < drawing.records.size(); ++i) {
    const FiledRecord& record = drawing.records[i];
    if (!isAddinClass(record.className)) continue;
    SCOPED_TRACE(record.className + " " + record.handle + ", record " + std::to_string(i + 1));
    sweepRecord(seed, i, GetParam().form, classes);
  }
}

// Undo of the first command takes back what that command did, never a repair of what was read: the
// drawing saves after it, each record as it saved before it. A design constraint resolves its face
// in the post-load pass, after the undo record of its fields was taken; a member kept as a proxy
// has the ids naming it dropped by the pass. (Meshes are left out: undo gives a mesh back in the
// form it had before the pass restored it, a matter of the meshes' own.)
struct UndoCase {
  const char* name;
  const char* seed;
  const char* proxiedClass;  // the class whose first record is filed under a class nobody defines
};

class StoreSweepUndoTest : public StoreSweepHost, public ::testing::WithParamInterface<UndoCase> {};

INSTANTIATE_TEST_SUITE_P(Seeds, StoreSweepUndoTest,
                         ::testing::Values(UndoCase{"ShapeOptimization", "shape_cantilever", nullptr},
                                           UndoCase{"ProxiedAnalysisCase", "shape_cantilever", "CaepAnlResultCase"},
                                           UndoCase{"ProxiedLoadSet", "shape_cantilever", "CaepLoadCaseObj"},
                                           UndoCase{"ProxiedJob", "concept_beam", "CaepAnlDrvJobObj"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StoreSweepUndoTest, UndoOfTheFirstCommandLeavesTheDrawingSavingAsBefore) {
  const UndoCase& c = GetParam();
  const fs::path input = dir / "input.dwg", once = dir / "once.dwg", undone = dir / "undone.dwg";
  fs::copy_file(seedPath(c.seed), input);
  if (c.proxiedClass) {
    bool renamed = false;
    store_filing::damageDrawing(input, [&](std::string& name, int place, std::string&) {
      if (name != c.proxiedClass || place != 0) return;
      name = kClassNobodyDefines;
      renamed = true;
    });
    ASSERT_TRUE(renamed);
  }
  cadhost::clearPrintedText();
  AcApDocument* document = open(input);
  ASSERT_NE(document, nullptr);
  runCommand("REGENALL");
  ASSERT_EQ(acDocManagerPtr()->saveDocument(document, once.string(), false), Acad::eOk) << cadhost::printedText();
  runCommand("U");
  ASSERT_EQ(acDocManagerPtr()->saveDocument(document, undone.string(), false), Acad::eOk) << cadhost::printedText();
  EXPECT_TRUE(acDocManagerPtr()->closeDocument(document));
  const FiledDrawing before = readFiledDrawing(once), after = readFiledDrawing(undone);
  ASSERT_EQ(after.records.size(), before.records.size());
  for (std::size_t i = 0; i < before.records.size(); ++i) {
    const FiledRecord &saved = before.records[i], &resaved = after.records[i];
    if (saved.className == "CaepMeshEnt") continue;
    EXPECT_TRUE(resaved.className == saved.className && resaved.head == saved.head && resaved.fields == saved.fields)
        << saved.className << " " << saved.handle << " is saved otherwise after the undo";
  }
  EXPECT_EQ(cadhost::printedText().find("General Error"), std::string::npos) << cadhost::printedText();
}

}  // namespace
