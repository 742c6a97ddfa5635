// A drawing opened again and only looked at has no changes to save: restoring it when it is read
// (the post-load pass at its first command) is none. The shipped plate solved, its results shown
// once and the drawing saved; then opened and quit, with and without looking at its results in
// the Explorer and the results window, and with an edit after looking.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

constexpr char kQuestion[] = "Save changes to plate.dwg?";

TEST(UnchangedDrawingScript, OnlyAnEditAfterOpeningAsksToSaveAtQuit) {
  TempDir dir;
  const ProgramRun solved = kestrum::test::runHostScript(
      dir, kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_EXPLORER") +
               "CAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE \"Analysis Job PlateJob1: Completed\"\n@menu Close\n"
               "SAVEAS plate.dwg\nQUIT\n");
  ASSERT_EQ(solved.exitCode, 0) << solved.output;
  const std::string look =
      "CAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE PlateStress*\n@menu Close\n"
      "WINDOWS png \"Results Processor\" shown.png\n";
  struct Row {
    const char* what;
    std::string lines;  // after OPEN, up to QUIT
    bool asks;
  };
  const Row rows[] = {
      {"opened", "", false},
      {"results looked at", look, false},
      {"an edit after looking", look + "LAYER new Walls\n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(dir / "shown.png");
    const ProgramRun run = kestrum::test::runHostScript(
        dir, kestrum::test::arxLoadLines() + "OPEN plate.dwg\n" + row.lines + "QUIT\n" + (row.asks ? "N\n" : ""));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find(kQuestion) != std::string::npos, row.asks) << run.output;
    EXPECT_EQ(std::filesystem::exists(dir / "shown.png"), !row.lines.empty()) << "the results were shown";
  }
}

}  // namespace
