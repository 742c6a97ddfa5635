// The add-in's fuzz seeds opened with the add-in loaded, changed and saved as a person would.
// Undo of the first command after the open: what the post-load pass resolved stays savable.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

fs::path seedPath(const std::string& seed) { return kestrum::test::sourcePath("fuzz/corpus/addin/" + seed + ".dwg"); }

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

  RecordingDriver driver;
  mfc::ScopedUserDriver scopedDriver{&driver};
  kestrum::test::TempDir dir;
};

// The design constraint resolves its face in the post-load pass, after the undo record of its
// fields was taken: undo gives back the key as it was read, and the drawing saves as before.
TEST_F(StoreSweepHost, UndoOfTheFirstCommandLeavesAShapeOptimizationSavingAsBefore) {
  const fs::path input = dir / "input.dwg", once = dir / "once.dwg", undone = dir / "undone.dwg";
  fs::copy_file(seedPath("shape_cantilever"), input);
  cadhost::clearPrintedText();
  AcApDocument* document = open(input);
  ASSERT_NE(document, nullptr);
  runCommand("REGENALL");
  ASSERT_EQ(acDocManagerPtr()->saveDocument(document, once.string(), false), Acad::eOk) << cadhost::printedText();
  runCommand("U");
  ASSERT_EQ(acDocManagerPtr()->saveDocument(document, undone.string(), false), Acad::eOk) << cadhost::printedText();
  EXPECT_TRUE(acDocManagerPtr()->closeDocument(document));
  const auto constraintOf = [](const fs::path& path) {
    for (const store_filing::FiledRecord& record : store_filing::readFiledDrawing(path).records)
      if (record.className == "CaepOptConstraint") return record.fields;
    return std::string();
  };
  EXPECT_FALSE(constraintOf(once).empty());
  EXPECT_TRUE(constraintOf(undone) == constraintOf(once));
  EXPECT_EQ(cadhost::printedText().find("General Error"), std::string::npos) << cadhost::printedText();
}

}  // namespace
