// Stopping a running analysis as a designer does, in the host program: Cancel on the job's
// Explorer menu, Delete of a running job (asked first), and the host ending on a signal or at the
// end of its script. The solver is a script that notes its process id and waits: the test types
// the lines that stop it once the id is noted (typed at once, they could stop the solver before it
// noted it), and looks from outside, while the host still runs, that the process is gone (reaped:
// no zombie either).
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "own_configuration.h"
#include "running_host.h"
#include "test_env.h"

namespace {

using kestrum::test::OwnSolver;
using kestrum::test::ProgramRun;
using kestrum::test::RunningHost;
using kestrum::test::TempDir;
using kestrum::test::within;

// The shipped plate up to its "CAEP_ANALYZE", then an immediate solve and `tail`.
std::string SolvedNowThen(const std::string& tail) {
  return kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_ANALYZE") +
         "CAEP_ANALYZE\n@select IDC_SHEET_TABS Execution\n@check IDC_EXEC_IMMEDIATE on\n"
         "@select IDC_SHEET_TABS Options\n@click IDOK\n" +
         tail;
}

// The solver: notes its id in `pidFile` and waits while its host runs, however long the test's
// steps take; when its host has gone without stopping it, it notes that in `finished`.
std::string SleepingSolver(const std::filesystem::path& pidFile, const std::filesystem::path& finished) {
  return "echo $$ > '" + pidFile.string() + "'\nhost=$PPID\nwhile kill -0 $host 2>/dev/null; do sleep 0.1; done\n" +
         "echo not stopped > '" + finished.string() + "'\n";
}

// Whether no process has the id: ended and reaped (a zombie still answers kill(pid, 0)).
bool Gone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// The solver's process id once it has started; 0 when it has not within two minutes.
long SolverPid(const std::filesystem::path& pidFile) {
  long pid = 0;
  within(std::chrono::seconds(120), [&] { return static_cast<bool>(std::ifstream(pidFile) >> pid); });
  return pid;
}

// What the `n`th (1-based) "@show" line printed: the window shown, up to the next line read.
std::string NthShown(const std::string& output, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = output.find("\n@show\n", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "";
  }
  const std::size_t end = std::min(output.find("\n@", at + 1), output.find("\nCommand:", at + 1));
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

constexpr const char* kPendingJob = "\"Analysis Job PlateJob1: Pending\"";

// Cancel on the pending job's menu stops its solver at once: the process is gone (reaped) by the
// time the tree shows the job Cancelled, no result set is made, and WAIT finds nothing to wait
// for. The host lives on meanwhile (it waits for its next line): the solver was stopped by the
// Cancel, not by the host's end. The designer asked for it: no failure is reported, and the script
// passes.
TEST(SolveCancelScript, CancelOnTheJobsMenuStopsItsSolverAndTheJobReadsCancelled) {
  TempDir dir;
  OwnSolver solver(dir.path(), SleepingSolver(dir / "solver.pid", dir / "finished"));
  RunningHost host(dir, SolvedNowThen(""));
  const long pid = SolverPid(dir / "solver.pid");
  ASSERT_GT(pid, 0) << host.output();
  host.type(std::string("CAEP_EXPLORER\n@rclick IDC_EXPLORER_TREE ") + kPendingJob +
            "\n@menu Cancel\n@show\n@menu Close\nWAIT\n");
  ASSERT_TRUE(host.waitsAfter("WAIT", 1)) << host.output();
  EXPECT_TRUE(Gone(pid)) << "the solver still runs";
  host.type("QUIT\nN\n");
  const int status = host.ended();
  const std::string output = host.output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a cancel is no failed line\n" << output;
  EXPECT_EQ(output.find("failed"), std::string::npos) << output;
  const std::string tree = NthShown(output, 1);
  EXPECT_NE(tree.find("Analysis Job PlateJob1: Cancelled"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("[icon 105]"), std::string::npos) << "no result set\n" << tree;
  EXPECT_EQ(output.find("WAIT gave up"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(dir / "finished"));
}

// A delayed job cancelled before its time never starts: the jobs' clock (moved by the test module
// instead of waiting) passes the time, the host waits, and no solver has run; the job stays
// Cancelled.
TEST(SolveCancelScript, ADelayedJobCancelledBeforeItsTimeNeverStarts) {
  TempDir dir;
  OwnSolver solver(dir.path(), SleepingSolver(dir / "solver.pid", dir / "finished"));
  const std::time_t at = kestrum::test::minuteAnHourAhead();
  std::tm local{};
  localtime_r(&at, &local);
  const std::string clockTo = "SOLVECLOCK\n";
  const std::string script =
      kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_ANALYZE") + "ARXLOAD " +
      kestrum::test::buildPath("tests/modules/solve_module.so").string() + "\n" + clockTo + std::to_string(at - 1) +
      "\nCAEP_ANALYZE\n@select IDC_SHEET_TABS Execution\n@check IDC_EXEC_DELAYED on\n@set IDC_EXEC_YEAR " +
      std::to_string(local.tm_year + 1900) + "\n@set IDC_EXEC_MONTH " + std::to_string(local.tm_mon + 1) +
      "\n@set IDC_EXEC_DAY " + std::to_string(local.tm_mday) + "\n@set IDC_EXEC_HOUR " + std::to_string(local.tm_hour) +
      "\n@set IDC_EXEC_MINUTE " + std::to_string(local.tm_min) +
      "\n@select IDC_SHEET_TABS Options\n@click IDOK\nCAEP_EXPLORER\n@rclick IDC_EXPLORER_TREE " + kPendingJob +
      "\n@menu Cancel\n@show\n@menu Close\n" + clockTo + std::to_string(at + 1) +
      "\nWAIT 2\nWAIT\nCAEP_EXPLORER\n@show\n@menu Close\nQUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "solver.pid")) << "the solver never started\n" << run.output;
  EXPECT_NE(NthShown(run.output, 1).find("Analysis Job PlateJob1: Cancelled"), std::string::npos) << run.output;
  EXPECT_NE(NthShown(run.output, 2).find("Analysis Job PlateJob1: Cancelled"), std::string::npos) << run.output;
}

// Delete of a running job asks first. No changes nothing: the job stays pending and its solver
// runs. Yes stops the solver before the item goes. Undoing the Explorer's work brings the job back
// Cancelled: no solver of it runs any more, so it can never complete.
TEST(SolveCancelScript, DeletingARunningJobAsksAndYesStopsItsSolver) {
  TempDir dir;
  OwnSolver solver(dir.path(), SleepingSolver(dir / "solver.pid", dir / "finished"));
  const std::string deleteJob = std::string("@rclick IDC_EXPLORER_TREE ") + kPendingJob + "\n@menu Delete\n";
  RunningHost host(dir, SolvedNowThen(""));
  const long pid = SolverPid(dir / "solver.pid");
  ASSERT_GT(pid, 0) << host.output();
  // Each answer's lines are typed once the host has run the last ones and waits for more.
  host.type("CAEP_EXPLORER\n" + deleteJob + "@click IDNO\n@show\n@menu Close\nWAIT 3\n");
  ASSERT_TRUE(host.waitsAfter("WAIT 3", 1)) << host.output();
  EXPECT_FALSE(Gone(pid)) << "No keeps the solver running";
  host.type("CAEP_EXPLORER\n" + deleteJob + "@click IDYES\n@show\n@menu Close\nWAIT 3\n");
  ASSERT_TRUE(host.waitsAfter("WAIT 3", 2)) << host.output();
  EXPECT_TRUE(Gone(pid)) << "Yes stops the solver";
  host.type("U\nCAEP_EXPLORER\n@show\n@menu Close\nWAIT 3\nQUIT\nN\n");
  const int status = host.ended();
  const std::string output = host.output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(kestrum::test::countOf(output, "The analysis job PlateJob1 is still running."), 2) << output;
  EXPECT_NE(NthShown(output, 1).find("Analysis Job PlateJob1: Pending"), std::string::npos) << output;
  EXPECT_EQ(NthShown(output, 2).find("Analysis Job PlateJob1"), std::string::npos) << "deleted\n" << output;
  const std::string undone = NthShown(output, 3);
  EXPECT_NE(undone.find("Analysis Job PlateJob1: Cancelled"), std::string::npos) << output;
  EXPECT_EQ(undone.find("[icon 105]"), std::string::npos) << "no result set\n" << undone;
  EXPECT_FALSE(std::filesystem::exists(dir / "finished"));
}

// The host stops its solver whenever it ends: on a signal sent to end it while its script WAITs
// (it then ends by that signal; SIGQUIT, as SIGUSR1, SIGUSR2, SIGALRM and others, had ended it
// at once, its solver left running), when its output is closed (met as the end of its input, not
// a death by SIGPIPE: `cadhost --script s.scr | sed '/Drawing saved/q'`) and at the end of its
// script. A job stopped by a signal reads interrupted when its saved drawing is opened again; one
// stopped by a closed output reads stopped with its drawing, which the end of the run closed.
TEST(SolveCancelScript, TheHostStopsItsSolverWhenItEnds) {
  constexpr int kEndOfScript = 0, kClosedOutput = -1;
  struct Case {
    const char* what;
    int signal;  // or how the run ends otherwise
  };
  // Every other signal that ends the host goes the same way (tests/host/ stops a stand-in for the
  // solver on each); SIGQUIT stands for them here, with a job.
  const Case cases[] = {{"SIGINT", SIGINT},
                        {"SIGTERM", SIGTERM},
                        {"SIGHUP", SIGHUP},
                        {"SIGQUIT", SIGQUIT},
                        {"closed output", kClosedOutput},
                        {"end of script", kEndOfScript}};
  for (const Case& c : cases) {
    TempDir dir;
    OwnSolver solver(dir.path(), SleepingSolver(dir / "solver.pid", dir / "finished"));
    RunningHost host(dir, SolvedNowThen("SAVEAS plate.dwg\n"),
                     c.signal == kClosedOutput ? RunningHost::Output::kPipe : RunningHost::Output::kFile);
    const long pid = SolverPid(dir / "solver.pid");
    ASSERT_GT(pid, 0) << c.what << "\n" << host.output();
    if (c.signal != kEndOfScript) {
      host.type("WAIT\nQUIT\nN\n");
      ASSERT_TRUE(host.shows("Command: WAIT")) << c.what << "\n" << host.output();
      if (c.signal == kClosedOutput)
        host.closeOutput();  // the WAIT's next progress line finds it closed
      else
        host.signal(c.signal);
    }
    const int status = host.ended();
    ASSERT_NE(status, -1) << c.what << ": the host did not end\n" << host.output();
    if (c.signal > 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.what << ": status " << status;
    } else if (c.signal == kClosedOutput) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ": status " << status;
      EXPECT_NE(host.output().find(": (the standard output was closed (Broken pipe): the run ends after this line)"),
                std::string::npos)
          << host.output();
    } else {
      EXPECT_TRUE(WIFEXITED(status)) << c.what << ": status " << status;
    }
    EXPECT_TRUE(Gone(pid)) << c.what << ": the solver outlived its host";
    if (c.signal == kEndOfScript) continue;
    const ProgramRun reopened = kestrum::test::runHostScript(
        dir, kestrum::test::arxLoadLines() + "OPEN plate.dwg\nCAEP_EXPLORER\n@show\n@menu Close\nQUIT\nN\n");
    const std::string failure = c.signal == kClosedOutput ? "the analysis was stopped when its drawing was closed."
                                                          : "the analysis was interrupted";
    EXPECT_NE(reopened.output.find("The analysis PlateJob1 failed: " + failure), std::string::npos) << c.what << "\n"
                                                                                                    << reopened.output;
    EXPECT_NE(NthShown(reopened.output, 1).find("Analysis Job PlateJob1: Failed"), std::string::npos)
        << c.what << "\n"
        << reopened.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "finished")) << c.what;
  }
}

}  // namespace
