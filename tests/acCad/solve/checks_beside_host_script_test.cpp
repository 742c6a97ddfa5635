// The results' checks of a solve run beside the host, not in its way: while a job's checks run the
// host answers, a WAIT lasts the seconds it was given, the other jobs keep saying what they do, and
// the job reads Pending until its checks passed. The checks are made long by the solve module's
// SOLVECHECKHOLD, which holds every job's checks until a file appears: the test acts while they are
// held and lets them go when it has seen what it needs. Cancel, Delete, closing the drawing and
// the host's end stop held checks; a drawing opened again checks its job's results anew.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "own_configuration.h"
#include "running_host.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using kestrum::test::countOf;
using kestrum::test::has;
using kestrum::test::OwnSolver;
using kestrum::test::RunningHost;
using kestrum::test::TempDir;
using kestrum::test::within;

constexpr const char* kExplorer = "CAEP_EXPLORER\n@show\n@menu Close\n";

// A solve started at once.
std::string Submission() {
  return "CAEP_ANALYZE\n@select IDC_SHEET_TABS Execution\n@check IDC_EXEC_IMMEDIATE on\n"
         "@select IDC_SHEET_TABS Options\n@click IDOK\n";
}

// The shipped plate up to its solve, the solve module loaded and every check held until `go`
// exists, then an immediate solve.
std::string HeldSolve(const fs::path& go) {
  return kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_ANALYZE") + "ARXLOAD " +
         kestrum::test::buildPath("tests/modules/solve_module.so").string() + "\nSOLVECHECKHOLD\n" + go.string() +
         "\n" + Submission();
}

// How many checks the hold has held so far (each adds its job's line to go.checking).
int ChecksHeld(const fs::path& go) {
  return countOf(kestrum::test::readFile(fs::path(go.string() + ".checking")), "\n");
}

// The text from the `n`th (1-based) echo of `command` to the next prompt (its "@" lines and what
// they printed included).
std::string AfterCommand(const std::string& output, const std::string& command, int n = 1) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = output.find("Command: " + command + "\n", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "";
  }
  const std::size_t end = output.find("\nCommand: ", at + 1);
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// While the first job's checks are held and a second job's solver runs: the Explorer lists the first
// pending and checking, not completed; a WAIT of 12 s lasts its 12 s and returns while the checks
// are still held (when they ran on the host's thread they held it for as long as they ran: here,
// until the test lets them go, which it does only after the WAIT); during it both jobs say what
// they do once per 10 s of their runs. Let go, the checks pass and both jobs complete.
TEST(ChecksBesideHostScript, AWaitLastsItsSecondsAndOtherJobsSayWhatTheyDoWhileChecksRun) {
  TempDir dir;
  const fs::path go = dir / "go", second = dir / "second";
  // The second job's solver waits for the test's word before it solves.
  OwnSolver solver(dir.path(), "case \"$2\" in *Job2*) while [ ! -f '" + second.string() +
                                   "' ]; do sleep 0.1; done ;; esac\nexec ccx \"$@\"\n");
  RunningHost host(dir, HeldSolve(go) + Submission());
  ASSERT_GE(host.waitsUntil([&] { return ChecksHeld(go) == 1; }), 0) << host.output();
  ASSERT_TRUE(host.type(kExplorer));
  ASSERT_TRUE(host.waitsAfter("CAEP_EXPLORER", 1)) << host.output();
  const std::string listed = AfterCommand(host.output(), "CAEP_EXPLORER");
  EXPECT_TRUE(has(listed, "Analysis Job PlateJob1: Pending - checking the results, ")) << listed;
  EXPECT_TRUE(has(listed, "Analysis Job PlateJob2: Pending")) << listed;
  EXPECT_FALSE(has(listed, "Completed")) << listed;

  const auto typed = std::chrono::steady_clock::now();
  ASSERT_TRUE(host.type("WAIT 12\n"));
  ASSERT_TRUE(host.waitsAfter("WAIT 12", 1)) << host.output();
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count();
  EXPECT_GE(waited, 12.0) << "WAIT 12 lasted " << waited << " s";
  const std::string during = AfterCommand(host.output(), "WAIT 12");
  EXPECT_GE(countOf(during, "PlateJob1: checking the results, "), 1) << during;
  EXPECT_GE(countOf(during, "PlateJob2: "), 1) << "the other job's progress\n" << during;
  EXPECT_EQ(ChecksHeld(go), 1) << "its checks were still held";

  std::ofstream(go) << "go\n";
  std::ofstream(second) << "go\n";
  ASSERT_TRUE(host.type(std::string("WAIT\n") + kExplorer + "QUIT\nN\n"));
  const int status = host.ended();
  const std::string output = host.output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  const std::string done = AfterCommand(output, "CAEP_EXPLORER", 2);
  EXPECT_TRUE(has(done, "Analysis Job PlateJob1: Completed")) << output;
  EXPECT_TRUE(has(done, "Analysis Job PlateJob2: Completed")) << output;
}

// Cancel on the job's menu, or Delete answered Yes, while its checks are held: the checks stop (the
// hold is never let go, yet the host goes on), the job reads Cancelled, and Delete undone brings it
// back Cancelled though the solve left complete results: no checks run again, and nothing is
// reported as failed.
TEST(ChecksBesideHostScript, CancelOrDeleteWhileChecksRunStopsThemAndTheJobReadsCancelled) {
  const std::string pendingJob = "@rclick IDC_EXPLORER_TREE \"Analysis Job PlateJob1: Pending\"\n";
  struct Row {
    const char* name;
    std::string lines;
    int listings;  // the Explorer's listings the lines make; the last one is looked at
  };
  const Row rows[] = {
      {"Cancel", "CAEP_EXPLORER\n" + pendingJob + "@menu Cancel\n@show\n@menu Close\n", 1},
      {"Delete, then U",
       "CAEP_EXPLORER\n" + pendingJob + "@menu Delete\n@click IDYES\n@show\n@menu Close\nU\n" + kExplorer, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    const fs::path go = dir / "go";
    OwnSolver solver(dir.path(), "exec ccx \"$@\"\n");
    RunningHost host(dir, HeldSolve(go));
    ASSERT_GE(host.waitsUntil([&] { return ChecksHeld(go) == 1; }), 0) << host.output();
    ASSERT_TRUE(host.type(r.lines + "WAIT\n" + kExplorer + "QUIT\nN\n"));
    const int status = host.ended();
    const std::string output = host.output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a cancel is no failed line\n" << output;
    EXPECT_FALSE(has(output, "failed")) << output;
    EXPECT_FALSE(has(output, "WAIT gave up")) << output;
    if (r.listings == 2) {
      const std::string deleting = AfterCommand(output, "CAEP_EXPLORER", 1);
      const std::string tree = deleting.substr(std::min(deleting.size(), deleting.find("tree 1198")));
      EXPECT_FALSE(has(tree, "Analysis Job PlateJob1")) << "deleted\n" << output;
    }
    const std::string last = AfterCommand(output, "CAEP_EXPLORER", r.listings + 1);
    EXPECT_TRUE(has(last, "Analysis Job PlateJob1: Cancelled")) << output;
    EXPECT_FALSE(has(last, "[icon 105]")) << "no result set\n" << last;
    EXPECT_EQ(ChecksHeld(go), 1) << "no checks ran again";
  }
}

// The drawing closed, the host's end, and ARXUNLOAD, while a job's checks are held. Closed (after a
// save), the checks stop with the job and the add-in unloads; the drawing opened again checks the
// job's results anew and it completes. The host ends at QUIT without waiting for held checks. The
// unload is refused while the drawing holds the job, whose checks go on to pass.
TEST(ChecksBesideHostScript, ClosingTheDrawingQuittingOrUnloadingWhileChecksRun) {
  struct Row {
    const char* name;
    std::string lines;      // typed while the checks are held
    std::string thenLines;  // typed once the hold is let go; empty: the host has ended
    int exitCode;
    int checks;        // the checks held in all
    const char* said;  // in the output
  };
  const std::string reload = "ARXLOAD " + kestrum::test::buildPath("lib/kestrum.arx").string() + "\n";
  const Row rows[] = {
      {"the drawing closed", "SAVEAS plate.dwg\nCLOSE\nARXUNLOAD kestrum.arx\n",
       reload + "OPEN plate.dwg\nWAIT\n" + kExplorer + "QUIT\nN\n", 0, 2, "kestrum.arx unloaded"},
      {"the host quits", "QUIT\nN\n", "", 0, 1, "Command: QUIT"},
      {"the add-in unloaded", "ARXUNLOAD kestrum.arx\n", std::string("WAIT\n") + kExplorer + "QUIT\nN\n", 1, 1,
       "kestrum.arx refused to unload"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    const fs::path go = dir / "go";
    OwnSolver solver(dir.path(), "exec ccx \"$@\"\n");
    RunningHost host(dir, HeldSolve(go));
    ASSERT_GE(host.waitsUntil([&] { return ChecksHeld(go) == 1; }), 0) << host.output();
    ASSERT_TRUE(host.type(r.lines));
    if (!r.thenLines.empty()) {
      const std::string typed = r.lines.substr(0, r.lines.size() - 1);
      ASSERT_TRUE(host.waitsAfter(typed.substr(typed.rfind('\n') + 1), 1)) << host.output();
      std::ofstream(go) << "go\n";
      ASSERT_TRUE(host.type(r.thenLines));
    }
    const int status = host.ended(std::chrono::seconds(300));
    const std::string output = host.output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == r.exitCode) << "status " << status << "\n" << output;
    EXPECT_TRUE(has(output, r.said)) << output;
    EXPECT_EQ(ChecksHeld(go), r.checks);
    if (!r.thenLines.empty()) {
      EXPECT_TRUE(has(AfterCommand(output, "CAEP_EXPLORER"), "Analysis Job PlateJob1: Completed")) << output;
    }
  }
}

}  // namespace
