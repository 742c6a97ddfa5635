// Solver jobs: the child process, its polling, and every way a run can end. A small shell script
// stands in for the solver so that each ending can be made on purpose.
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "amg/CaeConfig.h"
#include "amg/CaeInterupt.h"
#include "fea/AnlJob.h"
#include "fea/AnlSolveRecord.h"
#include "fea_fixture.h"
#include "kestrum/text.h"
#include "solve/FrdModes.h"
#include "solve/SolveChecks.h"
#include "solve/SolverEnvironment.h"
#include "test_env.h"

namespace {

class JobTest : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
    job.Create(CaeString((dir / "run" / "case").string()));
    std::filesystem::create_directories(dir / "run");
    // A deck that asks for nothing, which a solver that writes an empty results file answers:
    // without a deck a solve's results cannot be checked, and the job fails.
    std::ofstream(dir / "run" / "case.inp") << "*NODE, NSET=NALL\n1,0,0,0\n";
  }
  void TearDown() override {
    CaeConfig::SetValue(CaeString("Solver Program"), CaeString("ccx"), 0);
    FeaTest::TearDown();
  }

  // Installs a solver script; it is run as "<script> -i case" in the job's folder.
  void Solver(const std::string& body) {
    const std::filesystem::path script = dir / "solver.sh";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    ::chmod(script.c_str(), 0755);
    CaeConfig::SetValue(CaeString("Solver Program"), CaeString(script.string()), 0);
  }

  std::string Log() { return kestrum::test::readFile(dir / "run" / "case.log"); }

  // Runs the deck in the job's folder with the installed solver: it passes when `logged` is
  // empty, else fails its results check with `logged` in the log and the check's reason code
  // `failure`.
  void SolvesOrFailsItsCheck(const std::string& name, const std::string& logged, AnlJobError failure) {
    AnlDrvJob one;
    one.Create(job.BaseName());
    ASSERT_EQ(one.Run(), 1) << name;
    const bool passes = logged.empty();
    EXPECT_EQ(one.Wait(), passes ? 1 : 0) << name << ": " << Log();
    EXPECT_EQ(one.Error(), passes ? AnlJobError::None : failure) << name;
    if (!passes) {
      EXPECT_NE(Log().find(logged), std::string::npos) << name << ": " << Log();
    }
  }

  kestrum::test::TempDir dir;
  AnlDrvJob job;
};

constexpr const char* kGoodRun = "echo solving $2; printf '    1C\\n 9999\\n' > $2.frd";

// Whether `done` turns true within `limit`, asked every 10 ms.
bool Within(std::chrono::seconds limit, const std::function<bool()>& done) {
  for (const auto end = std::chrono::steady_clock::now() + limit; !done();) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Whether process `pid` still runs (a zombie waiting for its parent does not).
bool Runs(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string skipPid, name, state;
  return stat >> skipPid >> name >> state && state != "Z";
}

// A solver that never ends by itself: a call that waited for it would never return (the case's
// timeout fails it), so a call that returns did not wait, however loaded the machine.
constexpr const char* kEndlessRun = "sleep 3600; ";

TEST_F(JobTest, ASolverThatEndsWellLeavesResults) {
  Solver(std::string("echo threads=$OMP_NUM_THREADS; ") + kGoodRun);
  ASSERT_EQ(job.Run(), 1);
  EXPECT_EQ(job.Wait(), 1);
  EXPECT_EQ(job.HaveResults(), 1);
  EXPECT_EQ(job.Failed(), 0);
  EXPECT_EQ(job.Error(), AnlJobError::None);
  EXPECT_NE(Log().find("solving case"), std::string::npos) << "run in the job's folder on its base name";
  EXPECT_NE(Log().find("threads=1"), std::string::npos) << "threads from the configuration";
}

TEST_F(JobTest, TheEquationSolverRunsOnOneThreadWhateverTheSetting) {
  // An inherited setting must not reach the solver either.
  ::setenv("CCX_NPROC_EQUATION_SOLVER", "8", 1);
  ::setenv("OPENBLAS_NUM_THREADS", "8", 1);
  ::setenv("OMP_THREAD_LIMIT", "8", 1);
  ::setenv("OPENBLAS_THREAD_TIMEOUT", "30", 1);
  Solver(std::string("echo omp=$OMP_NUM_THREADS equations=$CCX_NPROC_EQUATION_SOLVER results=$CCX_NPROC_RESULTS "
                     "stiffness=$CCX_NPROC_STIFFNESS limit=$OMP_THREAD_LIMIT timeout=$OPENBLAS_THREAD_TIMEOUT "
                     "blas=$OPENBLAS_NUM_THREADS.; ") +
         kGoodRun);
  const std::string cores = std::to_string(AnlJob::UsableCores());
  struct Row {
    std::string setting;  // "Solver Threads"; empty: not set
    std::string others;
    int fewestBlas, mostBlas;  // at most four threads for the factorisation's BLAS
    bool warned;               // a setting that is no count is told of, and the unset choice made
  };
  // Unset, the BLAS gets the cores free at the start, which other work on the machine changes.
  const int coresBlas = std::min(4, std::stoi(cores));
  const Row rows[] = {{"", cores, 1, coresBlas, false},
                      {"3", "3", 3, 3, false},
                      {"1", "1", 1, 1, false},
                      {"8", "8", 4, 4, false},
                      {"many", cores, 1, coresBlas, true},
                      {"-5", cores, 1, coresBlas, true},
                      {"0", cores, 1, coresBlas, true},
                      {"1e308", cores, 1, coresBlas, true},
                      {"4097", cores, 1, coresBlas, true},
                      {std::string(10000, '9'), cores, 1, coresBlas, true}};
  for (const Row& r : rows) {
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString(r.setting), 0);
    const std::size_t messagesBefore = Messages().size();
    AnlDrvJob one;
    one.Create(job.BaseName());
    ASSERT_EQ(one.Run(), 1);
    EXPECT_EQ(one.Wait(), 1);
    const std::string log = Log();
    const std::string expected =
        "omp=" + r.others + " equations=1 results=" + r.others + " stiffness=" + r.others + " limit=1 timeout=4 blas=";
    const std::size_t at = log.find(expected);
    ASSERT_NE(at, std::string::npos) << "setting '" << r.setting.substr(0, 40) << "': " << log;
    const std::string blas = log.substr(at + expected.size(), log.find('.', at) - at - expected.size());
    EXPECT_TRUE(blas.size() == 1 && blas[0] >= '0' + r.fewestBlas && blas[0] <= '0' + r.mostBlas)
        << "setting '" << r.setting << "': BLAS threads '" << blas << "', expected " << r.fewestBlas << " to "
        << r.mostBlas;
    std::string told;
    for (std::size_t m = messagesBefore; m < Messages().size(); ++m)
      if (Messages()[m].level == 1) told += Messages()[m].text;
    const std::string named = "Solver Threads = " + r.setting.substr(0, 40);
    EXPECT_EQ(told.find(named) != std::string::npos && told.find("the cores found free") != std::string::npos, r.warned)
        << "setting '" << r.setting.substr(0, 40) << "': " << told;
  }
  ::unsetenv("CCX_NPROC_EQUATION_SOLVER");
  ::unsetenv("OPENBLAS_NUM_THREADS");
  ::unsetenv("OMP_THREAD_LIMIT");
  ::unsetenv("OPENBLAS_THREAD_TIMEOUT");
}

// A text of /proc/stat: the machine's line and one per core, each core with `user` ticks of work
// and `idle` and `iowait` ticks without (its other counters fixed).
struct CoreTicks {
  int core;
  unsigned long long user, idle, iowait;
};
std::string Stat(const std::vector<CoreTicks>& cores) {
  std::string text = "cpu  1000 0 500 80000 20 0 3 0 0 0\n";
  for (const CoreTicks& c : cores)
    text += "cpu" + std::to_string(c.core) + " " + std::to_string(c.user) + " 7 50 " + std::to_string(c.idle) + " " +
            std::to_string(c.iowait) + " 0 2 0 0 0\n";
  return text + "intr 123 4 5\nctxt 999\nprocs_running 3\n";
}

// The reading before a tenth of a second (10 ticks a core), and the one after it in which each
// core did `busy` ticks of work and waited `waiting` ticks for a disk (none when not given).
std::string Before(const std::vector<int>& cores) {
  std::vector<CoreTicks> ticks;
  for (const int core : cores) ticks.push_back({core, 5000, 9000, 100});
  return Stat(ticks);
}
std::string After(const std::vector<int>& cores, const std::vector<unsigned long long>& busy,
                  const std::vector<unsigned long long>& waiting = {}) {
  std::vector<CoreTicks> ticks;
  for (std::size_t i = 0; i < cores.size(); ++i) {
    const unsigned long long waited = i < waiting.size() ? waiting[i] : 0;
    ticks.push_back({cores[i], 5000 + busy[i], 9000 + 10 - busy[i] - waited, 100 + waited});
  }
  return Stat(ticks);
}

// Two readings of /proc/stat, the cores the process may run on and the BLAS threads they give.
struct BlasRow {
  const char* name;
  std::string before, after;
  std::vector<int> cores;
  int threads;
};

TEST(BlasThreads, AreTheFreeCoresOfThoseTheProcessMayRunOn) {
  const std::vector<int> four = {0, 1, 2, 3}, eight = {0, 1, 2, 3, 4, 5, 6, 7}, upper = {4, 5, 6, 7};
  const std::vector<unsigned long long> eightHalfBusy = {10, 10, 10, 10, 0, 0, 0, 0};
  const BlasRow rows[] = {
      {"quiet", Before(four), After(four, {0, 0, 0, 0}), four, 4},
      {"quiet, eight cores: at most four", Before(eight), After(eight, {0, 0, 0, 0, 0, 0, 0, 0}), eight, 4},
      {"quiet, two of the cores", Before(four), After(four, {0, 0, 0, 0}), {1, 2}, 2},
      {"all busy: at least one", Before(four), After(four, {10, 10, 10, 10}), four, 1},
      {"half busy", Before(four), After(four, {10, 0, 10, 0}), four, 2},
      {"each 60% idle: 2.4, rounded down", Before(four), After(four, {4, 4, 4, 4}), four, 2},
      {"waiting for a disk is idle", Before(four), After(four, {10, 10, 0, 0}, {0, 0, 10, 10}), four, 2},
      {"busy cores outside the set", Before(eight), After(eight, eightHalfBusy), upper, 4},
      {"busy cores inside the set", Before(eight), After(eight, eightHalfBusy), four, 1},
      {"six idle cores of a mask 2-7, the two outside it busy",
       Before(eight),
       After(eight, {10, 10, 0, 0, 0, 0, 0, 0}),
       {2, 3, 4, 5, 6, 7},
       4},
      {"two of eight cores free: two, no more", Before(eight), After(eight, {10, 10, 10, 10, 10, 10, 0, 0}), eight, 2},
      {"every core of eight busy: one", Before(eight), After(eight, {10, 10, 10, 10, 10, 10, 10, 10}), eight, 1},
  };
  for (const BlasRow& r : rows) EXPECT_EQ(AnlJob::BlasThreads(r.before, r.after, r.cores), r.threads) << r.name;
}

// Readings that cannot tell give the count without them (four, or the cores when fewer), never the
// one the rest of the readings would give: every core here is busy, which alone would give one.
TEST(BlasThreads, ReadingsThatCannotTellGiveTheCountWithoutThem) {
  const std::vector<int> four = {0, 1, 2, 3};
  const std::string before = Before(four), busy = After(four, {10, 10, 10, 10});
  const std::string busyLine2 = "cpu2 5010 7 50 9000 100 0 2 0 0 0\n";
  ASSERT_NE(busy.find(busyLine2), std::string::npos);
  const auto withLine2 = [&](const std::string& line) {
    std::string text = busy;
    return text.replace(text.find(busyLine2), busyLine2.size(), line);
  };
  const BlasRow rows[] = {
      {"no file: empty texts", "", "", four, 4},
      {"no file, two cores", "", "", {0, 1}, 2},
      {"no time passed", before, before, four, 4},
      {"a core missing", before, withLine2(""), four, 4},
      {"only the machine's line", "cpu  1 2 3 4 5 6 7 8\n", "cpu  9 9 9 9 9 9 9 9\n", four, 4},
      {"a short line", before, withLine2("cpu2 5010 7 50 9000\n"), four, 4},
      {"a counter that is not a number", before, withLine2("cpu2 5010 7 fifty 9000 100 0 2 0 0 0\n"), four, 4},
      {"a negative counter", before, withLine2("cpu2 5010 7 -50 9000 100 0 2 0 0 0\n"), four, 4},
      {"garbage", before, "\x01\xff garbage cpu0 cpu1\ncpu\n\n", four, 4},
      {"idle counter gone backwards", before, withLine2("cpu2 5020 7 50 8990 100 0 2 0 0 0\n"), four, 4},
      {"work counter gone backwards", before, withLine2("cpu2 4990 7 50 9030 100 0 2 0 0 0\n"), four, 4},
  };
  for (const BlasRow& r : rows) EXPECT_EQ(AnlJob::BlasThreads(r.before, r.after, r.cores), r.threads) << r.name;
}

// The solver program run by hand watches the free cores only once its own threads have settled:
// OpenBLAS starts its threads as the program loads, and their spinning would be read as other
// work on every core. Threads of this process that spin for a while have ended when the settings
// are chosen; threads that never settle hold the choice up for a second at most.
TEST(SolverThreadSettings, WatchTheCoresOnceThisProcesssOwnThreadsHaveSettled) {
  struct Row {
    const char* name;
    std::chrono::milliseconds spin;
    bool endedFirst;  // whether the spinners have ended when the settings are chosen
  };
  const Row rows[] = {{"threads that spin as OpenBLAS's do as it loads", std::chrono::milliseconds(300), true},
                      {"threads that spin for longer than the wait", std::chrono::milliseconds(2500), false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::atomic<int> spinning{0}, ended{0};
    const auto until = std::chrono::steady_clock::now() + r.spin;
    std::vector<std::thread> spinners;
    for (int i = 0; i < 2; ++i)
      spinners.emplace_back([&] {
        ++spinning;
        while (std::chrono::steady_clock::now() < until) {}
        ++ended;
      });
    while (spinning.load() < 2) std::this_thread::yield();
    SolverSetting settings[SOLVER_SETTING_COUNT];
    SolverThreadSettings(0, SOLVER_WATCH_ONCE_SETTLED, settings);
    const int endedWhenChosen = ended.load();
    for (std::thread& spinner : spinners) spinner.join();
    EXPECT_EQ(endedWhenChosen == 2, r.endedFirst) << endedWhenChosen << " of 2 spinners had ended";
    int blas = 0;
    for (const SolverSetting& setting : settings)
      if (std::string(setting.name) == "OPENBLAS_NUM_THREADS") blas = setting.value;
    EXPECT_GE(blas, 1);
  }
}

// With "Solver Threads" unset the solver gets the cores the host may run on, not the machine's:
// the host narrowed to one core (as taskset or a container does) gives a one-thread solver.
TEST_F(JobTest, UnsetSolverThreadsFollowTheCoresTheHostMayRunOn) {
  cpu_set_t all, one;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  Solver(std::string("echo omp=$OMP_NUM_THREADS blas=$OPENBLAS_NUM_THREADS; ") + kGoodRun);
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString(""), 0);
  const int ran = job.Run();
  const int waited = ran == 1 ? job.Wait() : 0;
  ::sched_setaffinity(0, sizeof all, &all);
  ASSERT_EQ(ran, 1);
  EXPECT_EQ(waited, 1);
  EXPECT_NE(Log().find("omp=1 blas=1"), std::string::npos) << Log();
}

// With "Solver Threads" unset, cores kept busy by other work get no BLAS threads of their own:
// the host narrowed to two cores, each running a spinner, gives two threads to the solver's other
// phases but one to its BLAS.
TEST_F(JobTest, UnsetSolverThreadsGiveTheBlasOneThreadWhenEveryCoreIsBusy) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "needs two cores";
  std::vector<int> cores;
  for (int core = 0; cores.size() < 2; ++core)
    if (CPU_ISSET(core, &all)) cores.push_back(core);
  cpu_set_t two;
  CPU_ZERO(&two);
  for (const int core : cores) CPU_SET(core, &two);
  ASSERT_EQ(::sched_setaffinity(0, sizeof two, &two), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> spinning{0};
  std::vector<std::thread> spinners;
  for (const int core : cores)
    spinners.emplace_back([&stop, &spinning, core] {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(core, &one);
      ::sched_setaffinity(0, sizeof one, &one);
      ++spinning;
      while (!stop.load(std::memory_order_relaxed)) {}
    });
  while (spinning.load() < 2) std::this_thread::yield();
  Solver(std::string("echo omp=$OMP_NUM_THREADS blas=$OPENBLAS_NUM_THREADS; ") + kGoodRun);
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString(""), 0);
  const int ran = job.Run();
  stop = true;
  for (std::thread& spinner : spinners) spinner.join();
  const int waited = ran == 1 ? job.Wait() : 0;
  ::sched_setaffinity(0, sizeof all, &all);
  ASSERT_EQ(ran, 1);
  EXPECT_EQ(waited, 1);
  EXPECT_NE(Log().find("omp=2 blas=1"), std::string::npos) << Log();
}

TEST_F(JobTest, TheStatusQueriesOnlyAnswerAndPollNoticesTheEnd) {
  const std::filesystem::path solverPid = dir / "solver.pid";
  Solver("echo $$ > '" + solverPid.string() + "'; " + kGoodRun);
  ASSERT_EQ(job.Run(), 1);
  // The solver has ended, unreaped: only Poll may notice it.
  long pid = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] { return std::ifstream(solverPid) >> pid && !Runs(pid); }))
      << "the solver never ended";
  EXPECT_EQ(job.IsPending(), 1);
  EXPECT_EQ(job.HaveResults(), 0);
  EXPECT_EQ(job.Failed(), 0);
  job.Poll();
  // The poll saw the solver end: its results are checked beside the polls, the job still pending.
  EXPECT_TRUE(job.Checking());
  EXPECT_EQ(job.IsPending(), 1);
  for (job.Poll(); job.IsPending(); job.Poll()) job.Nap(AnlJob::kWaitNap);
  EXPECT_EQ(job.HaveResults(), 1);

  AnlDrvJob due;
  due.Create(job.BaseName());
  std::filesystem::remove(dir / "run" / "case.log");
  const std::time_t soon = std::time(nullptr) + 60;
  StandingJobClock clock(soon - 1);
  due.SetDelayedStart(*std::localtime(&soon));
  due.SetName(CaeString("Later"));
  ASSERT_EQ(due.Run(), 1);
  char when[32];
  ASSERT_GT(std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", std::localtime(&soon)), 0u);
  EXPECT_TRUE(Logged(0, "The analysis Later starts at " + std::string(when) + ".")) << "said when submitted";
  EXPECT_EQ(due.ProgressText(), "starts " + std::string(when));
  due.Poll();
  EXPECT_FALSE(std::filesystem::exists(dir / "run" / "case.log")) << "a poll a second early starts nothing";
  clock.MoveTo(soon);
  EXPECT_EQ(due.IsPending(), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "run" / "case.log")) << "a query never starts the solver";
  due.Poll();
  EXPECT_TRUE(std::filesystem::exists(dir / "run" / "case.log")) << "a poll starts it once its time has come";
  EXPECT_EQ(due.Wait(), 1);
}

// A running job follows its solver's log: its progress names the phase and the time by the jobs'
// clock, and a waiter's line is due once per 10 s of the run, never twice for one mark, however
// long the waiter left between asking. The solver waits for the test's word before it ends.
TEST_F(JobTest, ARunningJobSaysWhatItIsDoingOncePerTenSeconds) {
  const std::filesystem::path go = dir / "go";
  Solver(
      "echo ' Factoring the system of equations using the symmetric CHOLMOD solver'\n"
      "echo ' CHOLMOD: the factorisation needs 26.1 MB; 4000.0 MB are free to the program'\n"
      "while [ ! -f '" +
      go.string() + "' ]; do sleep 0.01; done\n" + kGoodRun);
  const std::time_t start = std::time(nullptr);
  StandingJobClock clock(start);
  job.SetName(CaeString("Bracket"));
  EXPECT_EQ(job.ProgressText(), "") << "not running";
  ASSERT_EQ(job.Run(), 1);
  ASSERT_TRUE(Within(std::chrono::seconds(120),
                     [&] {
                       job.Poll();
                       return job.ProgressText() == "factorising (26 MB), 0 s";
                     }))
      << job.ProgressText() << "\n"
      << Log();
  struct Step {
    int second;
    const char* line;
  };
  const Step steps[] = {{0, ""},
                        {9, ""},
                        {10, "Bracket: factorising (26 MB), 10 s"},
                        {10, ""},
                        {19, ""},
                        {35, "Bracket: factorising (26 MB), 35 s"},
                        {39, ""},
                        {40, "Bracket: factorising (26 MB), 40 s"}};
  for (const Step& step : steps) {
    clock.MoveTo(start + step.second);
    EXPECT_EQ(job.TakeProgressLine(), step.line) << "at " << step.second << " s";
  }
  std::ofstream(go) << "go\n";
  EXPECT_EQ(job.Wait(), 1);
  EXPECT_EQ(job.ProgressText(), "") << "done";
  clock.MoveTo(start + 60);
  EXPECT_EQ(job.TakeProgressLine(), "") << "done";
}

// Two stacked unit cubes of steel standing on four restrained corners, pushed sideways at the top.
// Node 1 (0,0,0) and node 3 (1,1,0) are opposite corners of the base.
constexpr const char* kCubes = R"(*NODE, NSET=NALL
1,0,0,0
2,1,0,0
3,1,1,0
4,0,1,0
5,0,0,1
6,1,0,1
7,1,1,1
8,0,1,1
9,0,0,2
10,1,0,2
11,1,1,2
12,0,1,2
*ELEMENT, TYPE=C3D8, ELSET=EALL
1,1,2,3,4,5,6,7,8
2,5,6,7,8,9,10,11,12
*MATERIAL, NAME=M
*ELASTIC
2e11,0.3
*DENSITY
7800
*SOLID SECTION, ELSET=EALL, MATERIAL=M
*STEP
*STATIC
*BOUNDARY
1,1,3,0
2,1,3,0
3,1,3,0
4,1,3,0
*CLOAD
11,1,1000
12,2,500
10,3,-2000
)";

TEST_F(JobTest, AStaticSolveWhoseSupportsDoNotBalanceItsLoadsFails) {
  // Each script runs the solver, then damages its results file as a faulty solve would.
  const std::string forces = "/ -4  FORC/,/^ -3/";
  struct Row {
    const char* name;
    std::string extra;   // deck lines of the step
    std::string edit;    // sed program on the results file; empty: left alone
    const char* logged;  // empty: the solve passes
    const char* model;   // deck lines before the step
    AnlJobError failure = AnlJobError::None;
  };
  const Row rows[] = {
      {"an untouched solve", "", "", "", ""},
      {"gravity is not checked", "*DLOAD\nEALL,GRAV,9.81,0,0,-1\n", forces + "s/^( -1 {9}1.{24}).{12}/\\1 9.99999E+05/",
       "", ""},
      {"temperatures are not checked", "*TEMPERATURE\n1,400\n", forces + "s/^( -1 {9}1.{24}).{12}/\\1 9.99999E+05/", "",
       "*INITIAL CONDITIONS, TYPE=TEMPERATURE\n1,300\n"},
      {"a support force changed", "", forces + "s/^( -1 {9}1.{24}).{12}/\\1 9.99999E+05/", "do not balance the loads",
       "", AnlJobError::Unbalanced},
      {"two support forces swapped", "",
       forces + "{s/^ -1 {9}1/ -1         X/;s/^ -1 {9}3/ -1         1/;s/^ -1 {9}X/ -1         3/}",
       "do not balance the moment", "", AnlJobError::Unbalanced},
      // A line gone from a block is a damaged file, whatever the line held.
      {"a support force missing", "", forces + "{/^ -1 {9}2/d}",
       "the nodal force (FORC) block of result case 101 gives values at 11 nodes where its header announces 12", "",
       AnlJobError::Incomplete},
      {"a displacement that is not a number under gravity", "*DLOAD\nEALL,GRAV,9.81,0,0,-1\n",
       "/ -4  DISP/,/^ -3/s/^( -1 {8}12).{12}/\\1         nan/", "not a finite number (node 12", "",
       AnlJobError::NotFinite},
      {"a displacement that is not a number", "", "/ -4  DISP/,/^ -3/s/^( -1 {8}12).{12}/\\1         nan/",
       "not a finite number (node 12", "", AnlJobError::NotFinite},
  };
  for (const Row& r : rows) {
    std::string deck = kCubes;
    deck.insert(deck.find("*STEP"), r.model);
    std::ofstream(dir / "run" / "case.inp") << deck << "*NODE FILE\nU,RF\n" << std::string(r.extra) << "*END STEP\n";
    std::string script = "ccx -i $2 || exit $?";
    if (!r.edit.empty()) script += "; sed -E '" + r.edit + "' $2.frd > $2.tmp && mv $2.tmp $2.frd";
    Solver(script);
    SolvesOrFailsItsCheck(r.name, r.logged, r.failure);
  }
}

// The built solver program solves iteratively when the direct solver's factor would not fit in its
// memory, and says so in its log (tools/solver/cholmod_hooks.c). The job keeps those words as its
// note and tells the designer; when that answer then fails its balance check, the reason says why
// the solve was iterative and how to get the direct one. Without the words the reason is as ever.
TEST_F(JobTest, AnIterativeSolveForWantOfMemoryIsNotedAndNamedInAFailedCheck) {
  const std::string said =
      "echo ' CHOLMOD: the factor needs about 2.5 GB; this machine has 1.2 GB free: the system is solved with the "
      "iterative solver instead'; ";
  const std::string note = "the factor needs about 2.5 GB; this machine has 1.2 GB free";
  const std::string unbalanced =
      "; sed -E '/ -4  FORC/,/^ -3/s/^( -1 {9}1.{24}).{12}/\\1 9.99999E+05/' $2.frd > $2.tmp "
      "&& mv $2.tmp $2.frd";
  struct Row {
    const char* name;
    std::string script;
    bool passes;
    bool noted;
  };
  const Row rows[] = {
      {"a direct solve", "ccx -i $2", true, false},
      {"an iterative solve", said + "ccx -i $2", true, true},
      {"an unbalanced direct solve", "ccx -i $2" + unbalanced, false, false},
      {"an unbalanced iterative solve", said + "ccx -i $2" + unbalanced, false, true},
  };
  std::ofstream(dir / "run" / "case.inp") << kCubes << "*NODE FILE\nU,RF\n*END STEP\n";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Solver(r.script);
    const std::size_t messagesBefore = Messages().size();
    AnlDrvJob one;
    one.SetName(CaeString("Tower"));
    one.Create(job.BaseName());
    ASSERT_EQ(one.Run(), 1);
    EXPECT_EQ(one.Wait(), r.passes ? 1 : 0) << Log();
    EXPECT_EQ(one.SolverNote(), r.noted ? note : std::string());
    const std::string reason = one.FailureReason().Str();
    bool told = false;
    for (std::size_t m = messagesBefore; m < Messages().size(); ++m)
      told = told || (Messages()[m].text.find("Tower was solved with the iterative solver") != std::string::npos &&
                      Messages()[m].text.find(note) != std::string::npos);
    EXPECT_EQ(told, r.passes && r.noted) << "the designer is told of an iterative solve that passed";
    if (r.passes) continue;
    EXPECT_EQ(one.Error(), AnlJobError::Unbalanced);
    EXPECT_NE(reason.find("do not balance the loads"), std::string::npos) << reason;
    EXPECT_EQ(reason.find(note) != std::string::npos, r.noted) << reason;
    EXPECT_EQ(reason.find("mesh the model coarser, or solve it on a machine with more memory") != std::string::npos,
              r.noted)
        << reason;
  }
}

// The cubes as two parts: the lower cube in set EALL, the upper one in set UPPER.
std::string TwoParts() {
  std::string deck = kCubes;
  const std::string upper = "2,5,6,7,8,9,10,11,12\n";
  deck.replace(deck.find(upper), upper.size(), "*ELEMENT, TYPE=C3D8, ELSET=UPPER\n" + upper);
  const std::string section = "*SOLID SECTION, ELSET=EALL, MATERIAL=M\n";
  deck.insert(deck.find(section) + section.size(), "*SOLID SECTION, ELSET=UPPER, MATERIAL=M\n");
  return deck;
}

// Balanced forces do not prove the displacements: a results file whose displacements are all
// doubled, its forces untouched, must fail on the work of the loads (1/2 F.u) against the strain
// energy the solver prints, element by element or as each set's total. Steps where the supports
// or the body do work are not checked for energy (a support moved by a given value is checked
// where it is held instead). Printed output that lacks the energies its deck asks for fails as
// not whole, and so does a solve that leaves none.
TEST_F(JobTest, AStaticSolveWhoseDisplacementsDoNotMatchItsEnergyFails) {
  const std::string doubled =
      "awk '/^ -4  DISP/{d=1} d&&/^ -3/{d=0} d&&/^ -1/{printf \"%s\", substr($0,1,13); "
      "for(i=0;i<3;i++) printf \"%12.5E\", 2*substr($0,14+12*i,12); print \"\"; next} {print}' $2.frd > $2.tmp && "
      "mv $2.tmp $2.frd";
  const std::string energies = "*EL PRINT, ELSET=EALL\nELSE\n";
  const std::string totals = "*EL PRINT, ELSET=EALL, TOTALS=ONLY\nELSE\n";
  const std::string bothTotals = totals + "*EL PRINT, ELSET=UPPER, TOTALS=ONLY\nELSE\n";
  struct Row {
    const char* name;
    std::string extra;       // deck lines of the step
    std::string edit;        // shell command after the solver; empty: none
    const char* logged;      // empty: the solve passes
    const char* model = "";  // deck lines before the step
    bool twoParts = false;   // the deck of TwoParts
    AnlJobError failure = AnlJobError::Energy;
  };
  const Row rows[] = {
      {"an untouched solve", energies, "", ""},
      {"displacements doubled", energies, doubled, "is not the strain energy the solver reports"},
      {"displacements doubled, no energies printed: not checked", "", doubled, ""},
      {"displacements doubled under gravity: not checked", energies + "*DLOAD\nEALL,GRAV,9.81,0,0,-1\n", doubled, ""},
      // The supports do work, so the energy is not weighed; the moved support is not where it is held.
      {"displacements doubled with a support moved", energies + "*BOUNDARY\n9,3,3,1e-6\n", doubled,
       "node 9 moves 2e-06 m along z where the deck holds it at 1e-06 m", "", false, AnlJobError::HeldMoved},
      {"the printed energies gone", energies, ": > $2.dat",
       "the printed output holds no element energies of set EALL for result case 1, which the deck asks for", "", false,
       AnlJobError::Incomplete},
      {"no printed output", energies, doubled + "; rm $2.dat", "the solver's printed output is missing", "", false,
       AnlJobError::Incomplete},
      {"the energies of some elements printed: not checked", "*EL PRINT, ELSET=ONE\nELSE\n", doubled, "",
       "*ELSET, ELSET=ONE\n1\n"},
      {"the total printed, untouched", totals, "", ""},
      {"the total printed, displacements doubled", totals, doubled, "is not the strain energy the solver reports"},
      {"the totals of two parts, untouched", bothTotals, "", "", "", true},
      {"the totals of two parts, displacements doubled", bothTotals, doubled,
       "is not the strain energy the solver reports", "", true},
      {"the total of one part of two printed: not checked", totals, doubled, "", "", true},
      {"the total of a set regrouped by *ELSET: not checked", totals, doubled, "", "*ELSET, ELSET=EALL\n1\n"},
      {"the printed totals gone", totals, ": > $2.dat", "the printed output holds no total energy of set EALL", "",
       false, AnlJobError::Incomplete},
      {"a part's total missing", bothTotals, "sed -i '/set UPPER/,+2d' $2.dat",
       "the printed output holds no total energy of set UPPER", "", true, AnlJobError::Incomplete},
      {"a total that cannot be read", totals, "sed -i 's/^ *[0-9].*E.*/ x/' $2.dat",
       "the total energy of set EALL cannot be read", "", false, AnlJobError::Incomplete},
  };
  for (const Row& r : rows) {
    std::string deck = r.twoParts ? TwoParts() : std::string(kCubes);
    deck.insert(deck.find("*STEP"), r.model);
    std::ofstream(dir / "run" / "case.inp") << deck << "*NODE FILE\nU,RF\n" << r.extra << "*END STEP\n";
    Solver("ccx -i $2 || exit $?" + (r.edit.empty() ? std::string() : "; " + r.edit));
    SolvesOrFailsItsCheck(r.name, r.logged, r.failure);
  }
}

// Printed output cut after the solver wrote it, with the strain energy's total at its top: the
// balance and the energy pass on what is left, but the stresses printed below are cut short, so
// the results would be refused when opened. The solve fails now, saying where the output ends.
TEST_F(JobTest, PrintedOutputCutShortFailsTheSolve) {
  const std::string prints = "*EL PRINT, ELSET=EALL, TOTALS=ONLY\nELSE\n*EL PRINT, ELSET=EALL\nS\n";
  const std::string cut = "head -X $(( $(wc -Y < $2.dat) * 8 / 10 )) $2.dat > $2.tmp && mv $2.tmp $2.dat";
  auto cutBy = [&](const char* head, const char* count) {
    std::string command = cut;
    command.replace(command.find("-X"), 2, head);
    command.replace(command.find("-Y"), 2, count);
    return command;
  };
  struct Row {
    const char* name;
    std::string edit;
    const char* logged;  // empty: the solve passes
  };
  const Row rows[] = {
      {"an untouched solve", "", ""},
      {"80 % of its bytes kept", cutBy("-c", "-c"), "the solver's printed output cannot be read to its end"},
      {"80 % of its lines kept", cutBy("-n", "-l"),
       "the stresses of set EALL for result case 1 give element 2 3 integration point(s) where element 1 of its type "
       "C3D8 has 8"},
      {"the total alone kept", "head -n 4 $2.dat > $2.tmp && mv $2.tmp $2.dat",
       "the printed output holds no stresses of set EALL for result case 1"},
  };
  std::ofstream(dir / "run" / "case.inp") << kCubes << "*NODE FILE\nU,RF\n" << prints << "*END STEP\n";
  for (const Row& r : rows) {
    Solver("ccx -i $2 || exit $?" + (r.edit.empty() ? std::string() : "; " + r.edit));
    SolvesOrFailsItsCheck(r.name, r.logged, AnlJobError::Incomplete);
  }
}

// A solve that ends well records what it checked: the identities of its results file, printed
// output and deck, and the totals its checks found. Files changed afterwards no longer match the
// record, and the words say which file and how, what the check found and what the files give now.
// A solve started again forgets the record until it ends well.
TEST_F(JobTest, ASolveRecordsWhatItCheckedAndFilesChangedAfterwardsNoLongerMatchIt) {
  std::ofstream(dir / "run" / "case.inp") << kCubes << "*NODE FILE\nU,RF\n"
                                          << "*EL PRINT, ELSET=EALL, TOTALS=ONLY\nELSE\n*END STEP\n";
  Solver("ccx -i $2");
  ASSERT_EQ(job.Run(), 1);
  ASSERT_EQ(job.Wait(), 1) << Log();
  ASSERT_NE(job.SolveRecord(), nullptr);
  const AnlSolveRecord record = *job.SolveRecord();
  ASSERT_EQ(record.files.size(), 3u);
  for (const AnlSolvedFile& file : record.files) {
    const std::string bytes = kestrum::test::readFile(dir / "run" / file.name);
    EXPECT_EQ(file.identity, IdentityOfBytes(bytes)) << file.name;
  }
  EXPECT_EQ(record.files[0].name, "case.frd");
  EXPECT_EQ(record.files[1].name, "case.dat");
  EXPECT_EQ(record.files[2].name, "case.inp");
  ASSERT_EQ(record.cases.size(), 1u);
  const AnlCaseTotals& totals = record.cases[0];
  EXPECT_TRUE(totals.balanceChecked);
  EXPECT_TRUE(totals.energyChecked);
  // The deck's loads: 1000 N along x, 500 N along y, -2000 N along z; the supports take them all.
  EXPECT_EQ(totals.loads, (std::array<double, 3>{1000, 500, -2000}));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(totals.reactions[k], -totals.loads[k], 1e-3 * 2000) << k;
  EXPECT_GT(totals.strain, 0);
  EXPECT_NEAR(totals.work, totals.strain, 1e-3 * totals.strain);
  EXPECT_TRUE(Succeeded(AnlCheckSolveRecord(record, dir / "run", "Cubes")));

  const std::string doubled =
      "awk '/^ -4  DISP/{d=1} d&&/^ -3/{d=0} d&&/^ -1/{printf \"%s\", substr($0,1,13); "
      "for(i=0;i<3;i++) printf \"%12.5E\", 2*substr($0,14+12*i,12); print \"\"; next} {print}' case.frd > x && "
      "mv x case.frd";
  struct Row {
    const char* name;
    std::string edit;  // run in the job's folder
    std::vector<std::string> said;
  };
  const Row rows[] = {
      {"displacements doubled",
       doubled,
       {"they are not the files the solve of Cubes left and checked: case.frd has changed (its size is the same, "
        "its bytes are not).",
        "The solve's check found in result case 1 loads of 1000, 500, -2000 N against support reactions of",
        "The files now fail that check: Result case 1: the work of the loads on the computed displacements",
        "Solve the model again to see its results."}},
      {"the printed output cut",
       "head -n 2 case.dat > x && mv x case.dat",
       {"case.dat has changed: " + std::to_string(record.files[1].identity.size) + " bytes then"}},
      {"the deck gone", "rm case.inp", {"case.inp is missing"}},
  };
  // The job as a drawing restores it: done, with its record, weighed against its files at its first
  // status refresh.
  const auto restored = [&] {
    auto done = std::make_unique<AnlDrvJob>();
    done->Create(job.BaseName());
    done->SetName(CaeString("Cubes"));
    done->SetStatus(AnlStatusDone);
    done->SetSolveRecord(record);
    return done;
  };
  const std::map<std::string, std::string> solved = kestrum::test::filesIn(dir / "run");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(std::system(("cd '" + (dir / "run").string() + "' && " + r.edit).c_str()), 0);
    const kestrum::Status same = AnlCheckSolveRecord(record, dir / "run", "Cubes");
    ASSERT_FALSE(same);
    for (const std::string& words : r.said)
      EXPECT_NE(ProblemText(same).find(words), std::string::npos) << ProblemText(same);
    // Restored, the job reads what its files give: failed, for the same reason. Before, it read
    // done (with results) until its results were opened.
    const std::unique_ptr<AnlDrvJob> reopened = restored();
    reopened->Check();
    EXPECT_EQ(reopened->HaveResults(), 0);
    EXPECT_EQ(reopened->Failed(), 1);
    EXPECT_EQ(reopened->Error(), AnlJobError::FilesChanged);
    EXPECT_EQ(reopened->SolveRecord(), nullptr);
    for (const std::string& words : r.said)
      EXPECT_NE(std::string(reopened->FailureReason().Str()).find(words), std::string::npos)
          << reopened->FailureReason().Str();
    for (const auto& [name, bytes] : solved) std::ofstream(dir / "run" / name, std::ios::binary) << bytes;
    EXPECT_TRUE(Succeeded(AnlCheckSolveRecord(record, dir / "run", "Cubes"))) << "restored";
  }
  // Files as the solve left them: the restored job stays done. Weighed once, it is not weighed again
  // at every refresh (an Explorer lists its jobs every few seconds); the reader of its results weighs
  // the files again (CheckSolvedFiles), and the job fails then.
  const std::unique_ptr<AnlDrvJob> intact = restored();
  intact->Check();
  EXPECT_EQ(intact->HaveResults(), 1) << intact->FailureReason().Str();
  ASSERT_EQ(std::system(("cd '" + (dir / "run").string() + "' && rm case.inp").c_str()), 0);
  intact->Check();
  EXPECT_EQ(intact->HaveResults(), 1);
  EXPECT_FALSE(intact->CheckSolvedFiles());
  EXPECT_EQ(intact->Error(), AnlJobError::FilesChanged);
  EXPECT_EQ(intact->HaveResults(), 0);
  for (const auto& [name, bytes] : solved) std::ofstream(dir / "run" / name, std::ios::binary) << bytes;

  Solver("exit 3");
  ASSERT_EQ(job.Run(), 1);
  EXPECT_EQ(job.Wait(), 0);
  EXPECT_EQ(job.SolveRecord(), nullptr);
}

// A buckling load that stretches the column has no positive buckling factor: the solver ends well
// with negative factors only, and the job fails saying so rather than reading modes that no load
// of this sense reaches. The cubes stand on their base, their top pushed down or pulled up.
TEST_F(JobTest, ABucklingLoadThatStretchesThePartFailsSayingNoPositiveFactorExists) {
  struct Row {
    const char* name;
    const char* load;    // along z at each top corner
    std::string edit;    // shell command after the solver; empty: none
    AnlJobError error;   // AnlJobError::None: the solve passes
    const char* logged;  // in the log when it fails
  };
  const Row rows[] = {
      {"pushed", "-1000", "", AnlJobError::None, ""},
      {"pulled", "1000", "", AnlJobError::NoResults,
       "no positive buckling factor exists under this load: the solver found only negative ones (mode 1: "},
      {"pulled, the factors damaged", "1000", "sed -i 's/^ *1  -0.*/      1  -0.24x/' $2.dat", AnlJobError::NoResults,
       "a buckling factor cannot be read"},
  };
  const std::string base = std::string(kCubes).substr(0, std::string(kCubes).find("*STEP"));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string loads;
    for (const char* node : {"9", "10", "11", "12"}) loads += std::string(node) + ",3," + r.load + "\n";
    std::ofstream(dir / "run" / "case.inp") << base
                                            << "*STEP\n*BUCKLE\n2\n*BOUNDARY\n1,1,3,0\n2,1,3,0\n3,1,3,0\n4,1,3,0\n"
                                               "*CLOAD\n"
                                            << loads << "*NODE FILE\nU\n*END STEP\n";
    Solver("ccx -i $2 || exit $?" + (r.edit.empty() ? std::string() : "; " + r.edit));
    AnlDrvJob one;
    one.Create(job.BaseName());
    ASSERT_EQ(one.Run(), 1);
    EXPECT_EQ(one.Wait(), r.error == AnlJobError::None ? 1 : 0) << Log();
    EXPECT_EQ(one.Error(), r.error) << Log();
    if (*r.logged) {
      EXPECT_NE(Log().find(r.logged), std::string::npos) << Log();
      EXPECT_NE(std::string(one.FailureReason().Str()).find(r.logged), std::string::npos) << one.FailureReason().Str();
    }
  }
}

// The solver cuts a job's name at its first blank for its printed values and its status files but
// not for its results: a job named with blanks still reads its printed energies (a doubled
// displacement field is refused), leaves its outputs under its own name and nothing else behind.
TEST_F(JobTest, AJobNamedWithBlanksReadsItsPrintedOutputsUnderItsName) {
  const std::string doubled =
      "awk '/^ -4  DISP/{d=1} d&&/^ -3/{d=0} d&&/^ -1/{printf \"%s\", substr($0,1,13); "
      "for(i=0;i<3;i++) printf \"%12.5E\", 2*substr($0,14+12*i,12); print \"\"; next} {print}' \"$2.frd\" > x.tmp && "
      "mv x.tmp \"$2.frd\"";
  struct Row {
    const char* name;
    std::string edit;    // shell command after the solver; empty: none
    const char* logged;  // empty: the solve passes
  };
  const Row rows[] = {
      {"the case", "", ""},
      {"the case", doubled, "is not the strain energy the solver reports"},
      {"two  blanks\tand a tab", doubled, "is not the strain energy the solver reports"},
      {"case", doubled, "is not the strain energy the solver reports"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + (r.edit.empty() ? "" : ", doubled"));
    const std::filesystem::path folder = dir / "named";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (std::string(r.name) + ".inp"))
        << kCubes << "*NODE FILE\nU,RF\n*EL PRINT, ELSET=EALL\nELSE\n*END STEP\n";
    Solver("ccx -i \"$2\" || exit $?" + (r.edit.empty() ? std::string() : "; " + r.edit));
    AnlDrvJob named;
    named.Create(CaeString((folder / r.name).string()));
    ASSERT_EQ(named.Run(), 1);
    const std::string log = (folder / (std::string(r.name) + ".log")).string();
    EXPECT_EQ(named.Wait(), *r.logged ? 0 : 1) << kestrum::test::readFile(log);
    if (*r.logged) {
      EXPECT_NE(kestrum::test::readFile(log).find(r.logged), std::string::npos) << kestrum::test::readFile(log);
    }
    for (const char* extension : {".frd", ".dat", ".sta", ".cvg"})
      EXPECT_TRUE(std::filesystem::exists(folder / (std::string(r.name) + extension))) << extension;
    named.CleanUp();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) ADD_FAILURE() << entry.path() << " stayed";
  }
}

TEST_F(JobTest, EveryBadEndingLeavesTheJobFailedWithItsReason) {
  struct Row {
    const char* script;
    AnlJobError error;
    const char* logged;
  };
  const Row rows[] = {
      {"echo '*ERROR in calinput: unknown keyword'; exit 201", AnlJobError::Solver, "exit code 201"},
      {"echo '*ERROR reading the deck'; printf ' 9999\\n' > $2.frd", AnlJobError::Solver, "reported an error"},
      {"echo done", AnlJobError::NoResults, "no complete results file"},
      {"printf '    1C\\n -1' > $2.frd", AnlJobError::NoResults, "no complete results file"},
      {"kill -9 $$", AnlJobError::Solver, "signal 9"},
  };
  for (const Row& r : rows) {
    Solver(r.script);
    AnlDrvJob one;
    one.Create(job.BaseName());
    ASSERT_EQ(one.Run(), 1) << r.script;
    EXPECT_EQ(one.Wait(), 0) << r.script;
    EXPECT_EQ(one.Failed(), 1) << r.script;
    EXPECT_EQ(one.HaveResults(), 0) << r.script;
    EXPECT_EQ(one.Error(), r.error) << r.script;
    EXPECT_NE(Log().find(r.logged), std::string::npos) << r.script << ": " << Log();
  }
}

// A solver that stops for want of memory says what it needed and what was free on its error line,
// and the job's reason shows that line whole, with its remedy at the end, whichever path stopped:
// lines captured from the solver program (tools/solver) stopping a frequency step whose factor does
// not fit, an iterative solve weighed too large under an address-space limit, and one whose PETSc
// allocation failed.
TEST_F(JobTest, ASolverStoppedForWantOfMemoryIsShownWhole) {
  const char* const lines[] = {
      " *ERROR in the CHOLMOD solver: the factor needs about 169 MB; this machine has 160 MB free: this step needs "
      "the factor. Mesh the model coarser or solve on a machine with more memory",
      " *ERROR in the iterative solver: the iterative solve needs about 203 MB; this machine has 163 MB free under "
      "the solver's address-space limit (ulimit -v) of 460 MB. Mesh the model coarser or solve on a machine with "
      "more memory",
      " *ERROR in the iterative solver: PETSc's MatSeqAIJSetPreallocation ran out of memory: the iterative solve "
      "needs more than the 1 MB it was weighed at; this machine had 10 MB free under the solver's address-space "
      "limit (ulimit -v) of 308 MB. Mesh the model coarser or solve on a machine with more memory",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Solver("echo ' Static analysis was selected'; echo \"" + std::string(line) + "\"; echo; exit 201");
    AnlDrvJob one;
    one.Create(job.BaseName());
    ASSERT_EQ(one.Run(), 1);
    EXPECT_EQ(one.Wait(), 0);
    EXPECT_EQ(one.Error(), AnlJobError::Solver);
    const std::string reason = one.FailureReason().Str();
    EXPECT_NE(reason.find("the solver reported an error (exit code 201): " + std::string(line + 1)), std::string::npos)
        << reason;
  }
}

TEST_F(JobTest, AMissingSolverProgramFailsTheJob) {
  CaeConfig::SetValue(CaeString("Solver Program"), CaeString((dir / "no-such-solver").string()), 0);
  job.Run();
  EXPECT_EQ(job.Wait(), 0);
  EXPECT_EQ(job.Error(), AnlJobError::NotStarted);
  EXPECT_TRUE(Logged(1, "could not be run"));
}

// Run and the polls return while the solver runs (it never ends by itself); the interrupt, seen by a
// poll, stops it.
TEST_F(JobTest, PollingNeverWaitsAndTheInterruptStopsTheSolver) {
  Solver(std::string(kEndlessRun) + kGoodRun);
  CaeInterupt interrupt;
  CaeInterupt::SetCurrent(&interrupt);
  interrupt.Initialize();
  ASSERT_EQ(job.Run(), 1);
  EXPECT_EQ(job.IsPending(), 1);
  EXPECT_EQ(job.HaveResults(), 0);
  interrupt.Cancel();
  job.Poll();
  EXPECT_EQ(job.IsPending(), 0);
  EXPECT_EQ(job.Failed(), 1);
  EXPECT_EQ(job.Error(), AnlJobError::Cancelled);
  EXPECT_FALSE(std::filesystem::exists(dir / "run" / "case.frd"));
  CaeInterupt::SetCurrent(nullptr);
}

// A nap ends when the solver does, and then when its results' checks do, however long it was
// allowed to be; without a running solver or checks it is a plain sleep of the given length. Each
// nap here is allowed longer than the case's timeout, so a nap that was not woken fails the case.
TEST_F(JobTest, ANapEndsWithTheSolver) {
  Solver(std::string("sleep 1; ") + kGoodRun);
  job.Nap(1);
  EXPECT_EQ(job.IsPending(), 0) << "a job not yet run has nothing to wait for";
  ASSERT_EQ(job.Run(), 1);
  job.Nap(10 * 60 * 1000);  // woken by the solver's end
  job.Poll();
  EXPECT_TRUE(job.Checking());
  job.Nap(10 * 60 * 1000);  // woken by the checks' end
  job.Poll();
  EXPECT_EQ(job.HaveResults(), 1) << Log();
}

// The solver program may be a wrapper whose own children do the work: they stop too.
TEST_F(JobTest, DestroyingARunningJobStopsItsSolver) {
  const std::filesystem::path child = dir / "child.pid";
  // The child never ends by itself: the job's end returns only by stopping it.
  Solver("sleep 3600 & echo $! > '" + child.string() + "'; wait; " + kGoodRun);
  long childPid = 0;
  {
    AnlDrvJob running;
    running.Create(job.BaseName());
    ASSERT_EQ(running.Run(), 1);
    ASSERT_TRUE(Within(std::chrono::seconds(120), [&] { return static_cast<bool>(std::ifstream(child) >> childPid); }))
        << "the wrapper never started its child";
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "run" / "case.frd"));
  // Killed with the job's end, it goes as soon as the system has delivered the signal.
  EXPECT_TRUE(Within(std::chrono::seconds(120), [&] { return !Runs(childPid); }))
      << "the wrapper's child outlived the job";
}

// A job restored after its drawing was closed mid-run (its solver stopped with it) fails with the
// reason instead of waiting for results that will never come; a restored job whose solver was not
// stopped by us still waits, and cleaning up takes the mark away.
TEST_F(JobTest, ARestoredJobWhoseSolverWasStoppedWithItsDrawingFails) {
  Solver(std::string("sleep 30; ") + kGoodRun);
  {
    AnlDrvJob running;
    running.Create(job.BaseName());
    ASSERT_EQ(running.Run(), 1);
  }
  AnlDrvJob restored;
  restored.Create(job.BaseName());
  restored.SetStatus(AnlStatusPending);
  restored.Check();
  EXPECT_EQ(restored.Failed(), 1);
  EXPECT_EQ(restored.Error(), AnlJobError::Stopped);
  EXPECT_EQ(std::string(restored.FailureReason().Str()), "the analysis was stopped when its drawing was closed.");
  restored.CleanUp();

  AnlDrvJob waiting;
  waiting.Create(job.BaseName());
  waiting.SetStatus(AnlStatusPending);
  waiting.Check();
  EXPECT_EQ(waiting.IsPending(), 1) << "no mark left: the results may still come";
}

// Cancel stops a running solver and reaps it before it returns (its id answers to no process, not
// even a zombie's), and the job fails as cancelled. The mark it leaves keeps that for the same job
// restored pending (an undo) or failed (a drawing saved after the cancel); a new run takes the mark
// away. A delayed job cancelled before its time never starts; a job that is not pending is left.
TEST_F(JobTest, CancelStopsTheSolverAtOnceAndTheJobStaysCancelled) {
  const std::filesystem::path solverPid = dir / "solver.pid";
  Solver("echo $$ > '" + solverPid.string() + "'; " + kEndlessRun + kGoodRun);
  ASSERT_EQ(job.Run(), 1);
  long pid = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] { return static_cast<bool>(std::ifstream(solverPid) >> pid); }))
      << "the solver never started";
  job.Cancel();  // returns only by stopping the solver, which never ends by itself
  EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "stopped and reaped";
  EXPECT_TRUE(job.Cancelled());
  EXPECT_EQ(job.Failed(), 1);
  EXPECT_EQ(job.Error(), AnlJobError::Cancelled);
  EXPECT_EQ(std::string(job.FailureReason().Str()), "the analysis was cancelled.");

  for (const AnlStatus filed : {AnlStatusPending, AnlStatusFailed}) {
    AnlDrvJob restored;
    restored.Create(job.BaseName());
    restored.SetStatus(filed);
    restored.Check();
    EXPECT_TRUE(restored.Cancelled()) << "restored with status " << filed;
  }

  Solver(kGoodRun);
  AnlDrvJob again;
  again.Create(job.BaseName());
  ASSERT_EQ(again.Run(), 1);
  EXPECT_EQ(again.Wait(), 1) << Log();
  again.Cancel();
  EXPECT_EQ(again.HaveResults(), 1) << "a job that ended is not cancelled";
  AnlDrvJob restoredDone;
  restoredDone.Create(job.BaseName());
  restoredDone.SetStatus(AnlStatusFailed);
  restoredDone.Check();
  EXPECT_FALSE(restoredDone.Cancelled()) << "the new run took the cancel's mark away";

  const std::filesystem::path started = dir / "started";
  Solver("touch '" + started.string() + "'; " + kGoodRun);
  AnlDrvJob later;
  later.Create(job.BaseName());
  const std::time_t inAnHour = std::time(nullptr) + 3600;
  StandingJobClock clock(inAnHour - 1);
  later.SetDelayedStart(*std::localtime(&inAnHour));
  ASSERT_EQ(later.Run(), 1);
  later.Cancel();
  EXPECT_TRUE(later.Cancelled());
  clock.MoveTo(inAnHour);
  later.Poll();
  later.Check();
  EXPECT_TRUE(later.Cancelled());
  EXPECT_FALSE(std::filesystem::exists(started)) << "a cancelled delayed job never starts";
}

// A job restored after its host was killed mid-run: while the process that ran it lives (the
// solver outlived its host) it waits; once that process has ended without results it fails as
// interrupted, instead of waiting for ever.
TEST_F(JobTest, ARestoredJobWhoseRunnerEndedWithoutResultsFailsAsInterrupted) {
  const std::filesystem::path solverPid = dir / "solver.pid";
  Solver("echo $$ > '" + solverPid.string() + "'; " + kEndlessRun);
  AnlDrvJob running;  // the host's job, never polled again: the host is gone
  running.Create(job.BaseName());
  ASSERT_EQ(running.Run(), 1);
  long pid = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] { return static_cast<bool>(std::ifstream(solverPid) >> pid); }))
      << "the solver never started";

  AnlDrvJob restored;
  restored.Create(job.BaseName());
  restored.SetStatus(AnlStatusPending);
  restored.Check();
  EXPECT_EQ(restored.IsPending(), 1) << "its solver still runs";

  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] { return !Runs(pid); })) << "the killed solver still runs";
  restored.Check();
  EXPECT_EQ(restored.Failed(), 1);
  EXPECT_EQ(std::string(restored.FailureReason().Str()),
            "the analysis was interrupted: the process that ran it ended without results.");
  EXPECT_NE(Log().find("interrupted"), std::string::npos) << Log();
}

// A job named with blanks is solved under another name: restored after its solver ended without
// the host (a crash), it finds that solve's results and takes them under its own name.
TEST_F(JobTest, ARestoredJobNamedWithBlanksTakesTheResultsItsSolverLeft) {
  std::ofstream(dir / "run" / "solving_the_case.frd") << "    1C\n 9999\n";
  std::ofstream(dir / "run" / "solving_the_case.dat") << "printed\n";
  std::ofstream(dir / "run" / "the case.inp") << "*NODE, NSET=NALL\n1,0,0,0\n";
  AnlDrvJob restored;
  restored.Create(CaeString((dir / "run" / "the case").string()));
  restored.SetStatus(AnlStatusPending);
  restored.Check();
  EXPECT_EQ(restored.Wait(), 1) << "its results checked";
  EXPECT_EQ(kestrum::test::readFile(dir / "run" / "the case.dat"), "printed\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "run" / "solving_the_case.frd"));
}

// The static cubes with their displacements, support forces and element energies asked for.
std::string StaticCubes() { return std::string(kCubes) + "*NODE FILE\nU,RF\n*EL PRINT, ELSET=EALL\nELSE\n*END STEP\n"; }

// The cubes on their four base corners, another step than the static one in `step`.
std::string CubesWithStep(const std::string& step) {
  const std::string model = std::string(kCubes).substr(0, std::string(kCubes).find("*STEP"));
  return model + "*STEP\n" + step + "*BOUNDARY\n1,1,3,0\n2,1,3,0\n3,1,3,0\n4,1,3,0\n";
}

// A column of ten stacked unit cubes of steel on the four corners of its base, with `step` (its
// heading lines) and its supports: enough free nodes for ten modes.
std::string ColumnWithStep(const std::string& step) {
  constexpr int kCubesHigh = 10;
  std::string deck = "*NODE, NSET=NALL\n";
  const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int level = 0, id = 1; level <= kCubesHigh; ++level)
    for (const auto& corner : corners)
      deck += std::to_string(id++) + "," + std::to_string(corner[0]) + "," + std::to_string(corner[1]) + "," +
              std::to_string(level) + "\n";
  deck += "*ELEMENT, TYPE=C3D8, ELSET=EALL\n";
  for (int cube = 0; cube < kCubesHigh; ++cube) {
    deck += std::to_string(cube + 1);
    for (int corner = 1; corner <= 8; ++corner) deck += "," + std::to_string(4 * cube + corner);
    deck += "\n";
  }
  return deck + "*MATERIAL, NAME=M\n*ELASTIC\n2e11,0.3\n*DENSITY\n7800\n*SOLID SECTION, ELSET=EALL, MATERIAL=M\n" +
         "*STEP\n" + step + "*BOUNDARY\n1,1,3,0\n2,1,3,0\n3,1,3,0\n4,1,3,0\n";
}

// Every end of a solver goes through the same checks, whether its job saw the solver end or was
// restored after the solver ended while no host of it ran (the host killed, the drawing opened
// later): the solver's error lines, a positive buckling factor, the modes wanted, the results'
// own checks. Each row's solver runs twice: under a job that waits for it, and under one never
// polled again, whose solver the restored job then ends.
TEST_F(JobTest, EveryEndOfASolverHasTheSameChecksWhetherSeenOrRestored) {
  const std::string doubled =
      "awk '/^ -4  DISP/{d=1} d&&/^ -3/{d=0} d&&/^ -1/{printf \"%s\", substr($0,1,13); "
      "for(i=0;i<3;i++) printf \"%12.5E\", 2*substr($0,14+12*i,12); print \"\"; next} {print}' $2.frd > x.tmp && "
      "mv x.tmp $2.frd";
  const std::string pulled = "*CLOAD\n9,3,1000\n10,3,1000\n11,3,1000\n12,3,1000\n*NODE FILE\nU\n*END STEP\n";
  const std::string modes = "*NODE FILE\nU\n*END STEP\n";
  struct Row {
    const char* name;
    std::string deck;
    std::string after;  // shell lines after the solver
    std::optional<AnlJob::ModeRange> range;
    AnlJobError error;   // AnlJobError::None: done
    const char* reason;  // in the reason of a failure
    int modesKept;       // the results' sets once done; 0: not counted
    const char* ending;  // the step the checks' progress names last; null: they do not run
  };
  const Row rows[] = {
      {"a static solve", StaticCubes(), "", std::nullopt, AnlJobError::None, "", 0, "recording the files"},
      {"an error line, exit code 0", StaticCubes(), "echo ' *ERROR in e_c3d: nonpositive jacobian'", std::nullopt,
       AnlJobError::Solver, "the solver reported an error", 0, nullptr},
      {"displacements doubled", StaticCubes(), doubled, std::nullopt, AnlJobError::Energy,
       "is not the strain energy the solver reports", 0, "the work of the loads"},
      {"a buckling load that stretches the part", CubesWithStep("*BUCKLE\n2\n") + pulled, "", std::nullopt,
       AnlJobError::NoResults, "no positive buckling factor exists under this load", 0, "the buckling factors"},
      {"no mode in the range", ColumnWithStep("*FREQUENCY\n10,1e9,2e9\n") + modes, "",
       AnlJob::ModeRange{0, 10, "between 1e+09 and 2e+09 Hz"}, AnlJobError::NoResults,
       "the solver found no mode between 1e+09 and 2e+09 Hz among the 10 lowest modes it computed", 0,
       "the modes in the range"},
      {"the lowest three modes of those in the range", ColumnWithStep("*FREQUENCY\n10,0,1e12\n") + modes, "",
       AnlJob::ModeRange{3, 10, "between 0 and 1e+12 Hz"}, AnlJobError::None, "", 3, "recording the files"},
  };
  const std::filesystem::path ended = dir / "ended";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::ofstream(dir / "run" / "case.inp") << r.deck;
    Solver("ccx -i $2\n" + r.after + "\ntouch '" + ended.string() + "'");
    auto expectEnding = [&](AnlJob& ended, const char* how) {
      SCOPED_TRACE(how);
      EXPECT_EQ(ended.GetStatus(), r.error == AnlJobError::None ? AnlStatusDone : AnlStatusFailed) << Log();
      EXPECT_EQ(ended.Error(), r.error) << Log();
      EXPECT_NE(std::string(ended.FailureReason().Str()).find(r.reason), std::string::npos)
          << ended.FailureReason().Str();
      if (r.error == AnlJobError::None) {
        EXPECT_NE(ended.SolveRecord(), nullptr) << "what passed is recorded";
      }
      if (r.modesKept > 0) {
        const kestrum::Result<std::string> results = kestrum::ReadWholeFile(dir / "run" / "case.frd");
        ASSERT_TRUE(results) << results.problem().Describe();
        EXPECT_EQ(fea_detail::KeepFirstResultSets(*results, 0).found, r.modesKept);
      }
    };

    AnlDrvJob seen;
    seen.Create(job.BaseName());
    seen.SetModeRange(r.range);
    ASSERT_EQ(seen.Run(), 1);
    seen.Wait();
    expectEnding(seen, "seen");
    // What the checks' progress says as they go: each step named as it starts, ending with the one
    // that failed or with the record of what passed.
    if (r.ending) {
      std::vector<std::string> steps;
      const fea_detail::SolveOutcome again = fea_detail::CheckSolve(
          dir / "run" / "case", r.range, [&steps](const char* doing) { steps.emplace_back(doing); });
      EXPECT_EQ(again.error, r.error) << again.reason;
      ASSERT_FALSE(steps.empty());
      EXPECT_EQ(steps.back(), r.ending);
      EXPECT_EQ(std::set<std::string>(steps.begin(), steps.end()).size(), steps.size()) << "each step once";
    }

    std::filesystem::remove(ended);
    AnlDrvJob unpolled;  // the killed host's job: its solver ends with no one to see it
    unpolled.Create(job.BaseName());
    unpolled.SetModeRange(r.range);
    ASSERT_EQ(unpolled.Run(), 1);
    ASSERT_TRUE(Within(std::chrono::seconds(120), [&] { return std::filesystem::exists(ended); })) << Log();
    AnlDrvJob restored;
    restored.Create(job.BaseName());
    restored.SetStatus(AnlStatusPending);
    restored.Check();
    restored.Wait();
    expectEnding(restored, "restored");
  }
}

// The test's stand-in for long checks (AnlJob::CheckHookScope): every job's checks wait, before
// they begin, until the test releases them or their job stops them.
class HeldChecks {
 public:
  HeldChecks() : scope_(Reset()) {}
  // Released, then the hook removed once no check is inside it.
  ~HeldChecks() { Release(); }
  HeldChecks(const HeldChecks&) = delete;
  HeldChecks& operator=(const HeldChecks&) = delete;
  void Release() { released_ = true; }
  // The checks held so far, those held now, and those of them a stop let go.
  int Held() const { return held_; }
  int Holding() const { return inside_; }
  int Stopped() const { return stopped_; }

 private:
  static AnlJob::CheckHook Reset() {
    released_ = false;
    held_ = 0;
    inside_ = 0;
    stopped_ = 0;
    return &Hold;
  }
  static void Hold(const std::string&, const std::atomic<bool>& stop) {
    ++held_;
    ++inside_;
    while (!stop && !released_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (stop) ++stopped_;
    --inside_;
  }
  static inline std::atomic<bool> released_{false};
  static inline std::atomic<int> held_{0};
  static inline std::atomic<int> inside_{0};
  static inline std::atomic<int> stopped_{0};
  AnlJob::CheckHookScope scope_;
};

// The results' checks run on a worker of the job's own: polls return while they run (here, while
// the test holds them: a poll that waited for them would never return), the job is pending
// meanwhile and says so (its progress names them, its line comes once per 10 s of the run as
// before), and it is done only once they passed.
TEST_F(JobTest, TheChecksRunBesideThePollsAndTheJobIsDoneOnlyOnceTheyPassed) {
  HeldChecks held;
  std::ofstream(dir / "run" / "case.inp") << StaticCubes();
  Solver("ccx -i $2");
  const std::time_t start = std::time(nullptr);
  StandingJobClock clock(start);
  job.SetName(CaeString("Bracket"));
  ASSERT_EQ(job.Run(), 1);
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] {
    job.Poll();
    return held.Held() == 1;
  })) << Log();
  for (int i = 0; i < 10; ++i) job.Poll();
  job.Check();
  EXPECT_EQ(held.Holding(), 1) << "the polls returned while the checks were held";
  EXPECT_TRUE(job.Checking());
  EXPECT_EQ(job.IsPending(), 1);
  EXPECT_EQ(job.HaveResults(), 0) << "not done before its checks passed";
  EXPECT_EQ(job.SolveRecord(), nullptr);
  EXPECT_EQ(job.ProgressText(), "checking the results, 0 s");
  clock.MoveTo(start + 12);
  EXPECT_EQ(job.TakeProgressLine(), "Bracket: checking the results, 12 s");
  EXPECT_EQ(job.TakeProgressLine(), "");
  EXPECT_EQ(job.Run(), 0) << "a job whose checks run is not started again";
  held.Release();
  EXPECT_EQ(job.Wait(), 1) << job.FailureReason().Str();
  EXPECT_FALSE(job.Checking());
  EXPECT_NE(job.SolveRecord(), nullptr);
  EXPECT_EQ(job.ProgressText(), "");
}

// A job whose results are being checked is cancelled, or destroyed with its drawing, at once: its
// checks stop (the hook is told). The cancel stands for the job restored pending (an undo) though
// its results are complete; a job destroyed mid-check leaves no mark, so that restored it checks
// its results again and ends as they say.
TEST_F(JobTest, ChecksStopAtOnceWithACancelOrTheirJob) {
  HeldChecks held;
  std::ofstream(dir / "run" / "case.inp") << StaticCubes();
  Solver("ccx -i $2");
  ASSERT_EQ(job.Run(), 1);
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] {
    job.Poll();
    return held.Held() == 1;
  })) << Log();
  // Cancel joins the checks' worker, which the hold lets go only when told to stop: it returns,
  // and the stop is counted, only if the cancel told it.
  job.Cancel();
  EXPECT_EQ(held.Stopped(), 1);
  EXPECT_EQ(held.Holding(), 0);
  EXPECT_TRUE(job.Cancelled());
  EXPECT_FALSE(job.Checking());
  EXPECT_EQ(job.SolveRecord(), nullptr);
  AnlDrvJob undone;
  undone.Create(job.BaseName());
  undone.SetStatus(AnlStatusPending);
  undone.Check();
  EXPECT_TRUE(undone.Cancelled()) << undone.FailureReason().Str();

  {
    AnlDrvJob closing;
    closing.Create(job.BaseName());
    ASSERT_EQ(closing.Run(), 1);
    ASSERT_TRUE(Within(std::chrono::seconds(120), [&] {
      closing.Poll();
      return held.Held() == 2;
    })) << Log();
  }
  EXPECT_EQ(held.Stopped(), 2);
  EXPECT_EQ(held.Holding(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "run" / "case.stopped")) << "the solve itself ended well";
  held.Release();
  AnlDrvJob reopened;
  reopened.Create(job.BaseName());
  reopened.SetStatus(AnlStatusPending);
  reopened.Check();
  EXPECT_EQ(reopened.Wait(), 1) << reopened.FailureReason().Str();
  EXPECT_NE(reopened.SolveRecord(), nullptr);
}

// Whether the thread `tid` of this process sleeps (waits on a lock or a condition), as the
// kernel tells.
bool ThreadSleeps(long tid) {
  const std::string stat = kestrum::test::readFile("/proc/self/task/" + std::to_string(tid) + "/stat");
  const std::size_t name = stat.rfind(')');
  return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S';
}

// The hook of the test below: it counts its calls and those inside it, and holds each until let go.
struct CountedHold {
  static void Hold(const std::string&, const std::atomic<bool>& stop) {
    ++calls;
    ++inside;
    while (!stop && !release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    --inside;
  }
  static inline std::atomic<bool> release{false};
  static inline std::atomic<int> inside{0}, calls{0};
};

// A hook's owner may unload the hook's code once its scope has ended (a test module at ARXUNLOAD):
// the end waits until no check is inside the hook, and no check calls it afterwards. The scope ends
// on a thread of its own while a check is held in the hook; that thread either finishes or sleeps
// in the end, and only then is the hold let go. Before, removing the hook returned at once with the
// check still inside it (the test module counted its own checks, and missed one that had taken
// the hook but not yet entered it).
TEST_F(JobTest, AHookScopeEndsOnlyOnceNoCheckIsInsideItsHook) {
  using Hook = CountedHold;
  std::ofstream(dir / "run" / "case.inp") << StaticCubes();
  Solver("ccx -i $2");
  auto scope = std::make_unique<AnlJob::CheckHookScope>(&Hook::Hold);
  ASSERT_EQ(job.Run(), 1);
  ASSERT_TRUE(Within(std::chrono::seconds(120), [&] {
    job.Poll();
    return Hook::inside == 1;
  })) << Log();
  std::atomic<long> ender{0};
  std::atomic<bool> ended{false};
  std::atomic<int> insideAtTheEnd{-1};
  std::thread owner([&] {
    ender = static_cast<long>(::syscall(SYS_gettid));
    scope.reset();
    insideAtTheEnd = Hook::inside.load();
    ended = true;
  });
  while (!ended && !(ender != 0 && ThreadSleeps(ender))) std::this_thread::yield();
  Hook::release = true;
  owner.join();
  EXPECT_EQ(insideAtTheEnd, 0) << "the scope ended while a check was inside its hook";
  EXPECT_EQ(job.Wait(), 1) << job.FailureReason().Str();

  AnlDrvJob after;
  after.Create(CaeString((dir / "run" / "after").string()));
  std::filesystem::copy_file(dir / "run" / "case.inp", dir / "run" / "after.inp");
  ASSERT_EQ(after.Run(), 1);
  EXPECT_EQ(after.Wait(), 1) << after.FailureReason().Str();
  EXPECT_EQ(Hook::calls, 1) << "no check calls a hook whose scope has ended";
}

// Files the checks cannot read fail the job as files not read (AnlJobError::Incomplete, 6), as
// docs/solve.md lists: an error raised on the checks' thread (here by the hook, which runs within
// their guard), and the modes wanted noted in the job's folder that do not read. Before, both gave
// NoResults (3), "the solver ended without a complete results file".
TEST_F(JobTest, ChecksThatCannotReadTheJobsFilesFailAsFilesNotRead) {
  struct Throws {
    static void Hook(const std::string&, const std::atomic<bool>&) { throw std::runtime_error("the disk went away"); }
  };
  std::ofstream(dir / "run" / "case.inp") << StaticCubes();
  Solver("ccx -i $2");
  {
    const AnlJob::CheckHookScope scope(&Throws::Hook);
    ASSERT_EQ(job.Run(), 1);
    EXPECT_EQ(job.Wait(), 0);
  }
  EXPECT_EQ(job.Error(), AnlJobError::Incomplete);
  EXPECT_EQ(job.GetErrMsgNum(), 6);
  EXPECT_NE(std::string(job.FailureReason().Str()).find("the results cannot be checked: the disk went away"),
            std::string::npos)
      << job.FailureReason().Str();

  // The solve's results stand complete; a job restored after its solver ended reads the modes its
  // start noted, which a slip has turned to something else.
  std::ofstream(dir / "run" / "case.modes") << "three of ten\n";
  AnlDrvJob restored;
  restored.Create(job.BaseName());
  restored.SetStatus(AnlStatusPending);
  restored.Check();
  EXPECT_EQ(restored.Wait(), 0);
  EXPECT_EQ(restored.Error(), AnlJobError::Incomplete);
  EXPECT_NE(std::string(restored.FailureReason().Str()).find("the modes wanted are not noted"), std::string::npos)
      << restored.FailureReason().Str();
}

TEST_F(JobTest, DeckOnlyAndDelayedStartAreExecutionModes) {
  Solver(kGoodRun);
  job.SetWriteDeckOnly(1);
  EXPECT_EQ(job.Run(), 1);
  EXPECT_EQ(job.GetStatus(), AnlStatusNew);
  EXPECT_EQ(job.IsPending(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "run" / "case.log")) << "no solver ran";

  AnlDrvJob later, due;
  later.Create(job.BaseName());
  std::time_t inAnHour = std::time(nullptr) + 3600;
  StandingJobClock clock(inAnHour - 1);
  later.SetDelayedStart(*std::localtime(&inAnHour));
  EXPECT_EQ(later.Run(), 1);
  EXPECT_EQ(later.IsPending(), 1);
  later.Check();
  EXPECT_FALSE(std::filesystem::exists(dir / "run" / "case.log")) << "not started before its time";
  clock.MoveTo(inAnHour);
  later.Check();
  EXPECT_TRUE(std::filesystem::exists(dir / "run" / "case.log")) << "started at its time";
  EXPECT_EQ(later.Wait(), 1);
  std::filesystem::remove(dir / "run" / "case.log");
  clock.MoveTo(std::time(nullptr));

  due.Create(job.BaseName());
  std::time_t past = std::time(nullptr) - 1;
  due.SetDelayedStart(*std::localtime(&past));
  EXPECT_EQ(due.Run(), 1);
  EXPECT_EQ(due.Wait(), 1);
}

TEST_F(JobTest, CleanUpRemovesTheJobsFiles) {
  // The solver's equation solver leaves its log under a fixed name in the folder it ran in.
  Solver(std::string("touch $2.sta $2.dat spooles.out; ") + kGoodRun);
  std::ofstream(dir / "run" / "case.inp") << "*NODE\n";
  job.Run();
  ASSERT_EQ(job.Wait(), 1);
  ASSERT_TRUE(std::filesystem::exists(dir / "run" / "spooles.out"));
  EXPECT_EQ(job.CleanUp(), 4);
  for (const char* ext : {".inp", ".frd", ".dat", ".log", ".sta"})
    EXPECT_FALSE(std::filesystem::exists(dir / "run" / (std::string("case") + ext))) << ext;
  EXPECT_FALSE(std::filesystem::exists(dir / "run" / "spooles.out"));
}

// A job's folder is its base name's parent as the path library gives it, whatever the separators.
TEST(JobFolder, IsTheBaseNamesParentAsThePathLibraryGivesIt) {
  for (const char* base :
       {"/tmp/run/case", "run/case", "case", "/case", "/", "", "run//case", "run/case/", "/tmp/./run/../case",
        "C:\\work\\run\\case", "run\\case", "run/sub\\case", "//server/case", "a/b/c/d.e"}) {
    std::string posix = base;
    std::replace(posix.begin(), posix.end(), '\\', '/');
    AnlJob job;
    job.Create(CaeString(base));
    EXPECT_EQ(job.AnlDir().Str(), std::filesystem::path(posix).parent_path().string()) << base;
  }
}

// In-process work that ends after a given number of steps, usable or not; it says when it is
// stopped or destroyed.
struct StepWork : AnlJobWork {
  StepWork(int steps, bool usable, int& advanced, bool& stopped, bool& destroyed)
      : steps_(steps), usable_(usable), advanced_(advanced), stopped_(stopped), destroyed_(destroyed) {}
  ~StepWork() override { destroyed_ = true; }
  bool Advance() override { return stopped_ || ++advanced_ >= steps_; }
  void Stop() override { stopped_ = true; }
  bool Usable() const override { return usable_ && !stopped_; }
  std::string Failure() const override { return stopped_ ? "the run was stopped" : "cycle 2 failed"; }

  int steps_;
  bool usable_;
  int& advanced_;
  bool& stopped_;
  bool& destroyed_;
};

// A job with in-process work: Run returns at once with the job pending, each status refresh takes
// one step, and the end makes the job done or failed with the work's reason; the ended work goes.
TEST_F(JobTest, InProcessWorkAdvancesAsTheJobIsPolledAndEndsIt) {
  Solver(kGoodRun);
  struct Case {
    const char* what;
    bool usable;
    AnlStatus end;
    const char* reason;
  };
  for (const Case& c :
       {Case{"usable", true, AnlStatusDone, ""}, Case{"failed", false, AnlStatusFailed, "cycle 2 failed"}}) {
    AnlDrvJob work;
    work.Create(CaeString((dir / "run" / "work").string()));
    int advanced = 0;
    bool stopped = false, destroyed = false;
    work.SetWork(std::make_unique<StepWork>(3, c.usable, advanced, stopped, destroyed));
    ASSERT_EQ(work.Run(), 1) << c.what;
    EXPECT_EQ(work.Run(), 0) << c.what << ": the work starts once";
    EXPECT_EQ(advanced, 0) << c.what << ": Run does no step";
    EXPECT_EQ(work.IsPending(), 1) << c.what;
    work.Check();
    work.Check();
    EXPECT_EQ(work.IsPending(), 1) << c.what;
    work.Check();
    EXPECT_EQ(advanced, 3) << c.what;
    EXPECT_EQ(work.GetStatus(), c.end) << c.what;
    EXPECT_EQ(std::string(work.FailureReason().Str()), c.reason) << c.what;
    EXPECT_TRUE(destroyed) << c.what << ": the ended work goes";
    EXPECT_EQ(work.Work(), nullptr) << c.what;
  }
}

// Work is stopped by the engine's interrupt and by destroying its job, which leaves the mark that
// fails the job restored with its drawing (work given but never started leaves none); without a
// solver to run it fails at once.
TEST_F(JobTest, InProcessWorkStopsWithItsJobAndNeedsTheSolver) {
  Solver(kGoodRun);
  int advanced = 0;
  bool stopped = false, destroyed = false;
  {
    AnlDrvJob work;
    work.Create(CaeString((dir / "run" / "work").string()));
    work.SetWork(std::make_unique<StepWork>(100, true, advanced, stopped, destroyed));
    ASSERT_EQ(work.Run(), 1);
    work.Check();
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed) << "destroying the job stops its work";
  AnlDrvJob restored;
  restored.Create(CaeString((dir / "run" / "work").string()));
  restored.SetStatus(AnlStatusPending);
  restored.Check();
  EXPECT_EQ(restored.Failed(), 1);
  EXPECT_EQ(restored.Error(), AnlJobError::Stopped);
  {
    AnlDrvJob idle;
    idle.Create(CaeString((dir / "run" / "idle").string()));
    idle.SetWork(std::make_unique<StepWork>(100, true, advanced, stopped, destroyed));
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "run" / "idle.stopped")) << "work never started was not stopped";

  advanced = 0;
  stopped = destroyed = false;
  AnlDrvJob interrupted;
  interrupted.Create(CaeString((dir / "run" / "interrupted").string()));
  interrupted.SetWork(std::make_unique<StepWork>(100, true, advanced, stopped, destroyed));
  ASSERT_EQ(interrupted.Run(), 1);
  CaeInterupt interrupt;
  CaeInterupt::SetCurrent(&interrupt);
  interrupt.Initialize();
  interrupt.Cancel();
  interrupted.Check();
  CaeInterupt::SetCurrent(nullptr);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(interrupted.Failed(), 1);
  EXPECT_EQ(std::string(interrupted.FailureReason().Str()), "the run was stopped");

  CaeConfig::SetValue(CaeString("Solver Program"), CaeString((dir / "no-such-solver").string()), 0);
  destroyed = false;
  AnlDrvJob missing;
  missing.Create(CaeString((dir / "run" / "missing").string()));
  missing.SetWork(std::make_unique<StepWork>(1, true, advanced, stopped, destroyed));
  EXPECT_EQ(missing.Run(), 0);
  EXPECT_EQ(missing.Error(), AnlJobError::NotStarted);
}

}  // namespace
