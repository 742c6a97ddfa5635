// The solver program built with the engine (CalculiX with CHOLMOD as its direct solver, see
// tools/solver) against the system's CalculiX (SPOOLES) on the closed-form cases of each kind of
// analysis: both must give one answer, and the built program the same answer, to the last digit,
// on a second run. The shipped studies are compared in shipped_studies_test.cpp. Skipped in a
// build without the program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Study.h"
#include "amg/CaeConfig.h"
#include "fea/AnlJob.h"
#include "fea_fixture.h"
#include "kestrum/text.h"
#include "solver_compare.h"
#include "test_env.h"

namespace {

struct Case {
  const char* name;
  const char* text;
};

const Case kCases[] = {
    {"cantilever_static",
     "geometry box 1.0 0.05 0.05\nmaterial steel 2.1e11 0.3 7850\nanalysis static\nmesh 0.025\n"
     "restrain x=min\nforce x=max 0 0 -100\n"},
    {"beam_vibration",
     "geometry box 1.0 0.05 0.04\nmaterial steel 2.1e11 0.3 7850\nanalysis frequency\nmodes 4\nmesh 0.02\n"
     "restrain x=min\n"},
    {"column_buckling",
     "geometry box 0.02 0.02 1.0\nmaterial steel 2.1e11 0.3 7850\nanalysis buckling\nmodes 3\nmesh 0.01\n"
     "restrain z=min\nforce z=max 0 0 -1000\n"},
    {"wall_conduction",
     "geometry box 0.1 0.5 0.5\nmaterial copper 1.1e11 0.34 8900 400 1.7e-5 385\nanalysis heat\nmesh 0.05\n"
     "temperature x=min 373.15\nconvection x=max 50 293.15\n"},
    // Rollers on three faces leave the nodes there two or one of their three equations: the
    // program orders the system through groups of equations with one pattern, here of mixed sizes.
    {"block_on_rollers",
     "geometry box 0.5 0.1 0.1\nmaterial steel 2.1e11 0.3 7850\nanalysis static\nmesh 0.025\n"
     "restrain x=min free y z\nrestrain y=min free x z\nrestrain z=min free x y\nforce x=max 100 0 0\n"},
};

class SolverProgram : public FeaTest, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    if (built.empty()) GTEST_SKIP() << kestrum::test::kNoBuiltSolverProgram;
    // The machine's threads: the built program's threaded factorisation is what must repeat.
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("8"), 0);
  }
  const std::string built = AnlJob::BuiltSolverProgram();
  kestrum::test::TempDir work;
};

TEST_P(SolverProgram, GivesTheSystemSolversAnswerOnEveryRun) {
  const kestrum::Result<study::Description> description =
      study::ParseStudy(GetParam().text, kestrum::test::sourcePath("data/parts") / "test.study");
  ASSERT_TRUE(description.ok()) << description.problem().Describe();
  const auto ours = solver_compare::Solve(*description, built, work / "ours");
  const auto again = solver_compare::Solve(*description, built, work / "again");
  const auto system = solver_compare::Solve(*description, "ccx", work / "system");
  EXPECT_NE(ours.logs.find("CHOLMOD"), std::string::npos) << "the built program factored nothing with CHOLMOD";
  EXPECT_EQ(system.logs.find("CHOLMOD"), std::string::npos);
  solver_compare::ExpectSameAnswer(system, ours, description->analysis);
  solver_compare::ExpectIdentical(ours, again);
}

INSTANTIATE_TEST_SUITE_P(Analyses, SolverProgram, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A column of a table of a solver's printed output, which starts below `heading`: its rows a mode
// number and `figures` numbers, of which `column` (from 0) is taken.
std::vector<double> PrintedTable(const std::filesystem::path& dat, const std::string& heading, int figures,
                                 int column) {
  std::vector<double> found;
  std::ifstream in(dat);
  bool table = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find(heading) != std::string::npos) table = true;
    std::istringstream words(line);
    words.imbue(std::locale::classic());
    int mode = 0;
    std::vector<double> row(figures);
    bool read = table && static_cast<bool>(words >> mode);
    for (double& figure : row) read = read && static_cast<bool>(words >> figure);
    if (read)
      found.push_back(row[column]);
    else if (!found.empty())
      break;
  }
  return found;
}

// The frequencies (cycles per time) of the eigenvalue table of a solver's printed output.
std::vector<double> PrintedFrequencies(const std::filesystem::path& dat) {
  return PrintedTable(dat, "E I G E N V A L U E   O U T P U T", 4, 2);
}

// The vibration of the beam without its restraint: the solver shifts by sigma = 1, below the six
// rigid-body eigenvalues (zero), so K - sigma M is indefinite. CHOLMOD refuses it and SPOOLES
// factors it, as in the system's program; the elastic modes (7 on) are the system's.
TEST_F(SolverProgram, AnIndefiniteShiftedSystemGoesToSpooles) {
  const kestrum::Result<study::Description> description =
      study::ParseStudy(kCases[1].text, kestrum::test::sourcePath("data/parts") / "test.study");
  ASSERT_TRUE(description.ok()) << description.problem().Describe();
  solver_compare::Solve(*description, built, work / "made");
  kestrum::Result<std::string> deck = kestrum::ReadWholeFile(work / "made" / "study.inp");
  ASSERT_TRUE(deck.ok());
  const std::size_t card = deck->find("*FREQUENCY\n4\n");
  ASSERT_NE(card, std::string::npos) << "the deck's frequency step";
  deck->replace(card, 13, "*FREQUENCY\n10\n");
  const std::size_t restraint = deck->find("*BOUNDARY\n");
  ASSERT_NE(restraint, std::string::npos) << "the deck's restraint";
  deck->erase(restraint, deck->find("\n*", restraint) + 1 - restraint);
  std::vector<double> frequencies[2];
  std::string logs[2];
  const std::string programs[2] = {built, "ccx"};
  for (int i = 0; i < 2; ++i) {
    const std::filesystem::path folder = work / ("free" + std::to_string(i));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "deck.inp") << *deck;
    CaeConfig::SetValue(CaeString("Solver Program"), CaeString(programs[i]), 0);
    AnlDrvJob job;
    job.Create(CaeString((folder / "deck").string()));
    ASSERT_EQ(job.Run(), 1);
    EXPECT_EQ(job.Wait(), 1) << programs[i] << ": " << job.FailureReason().Str();
    frequencies[i] = PrintedFrequencies(folder / "deck.dat");
    if (auto text = kestrum::ReadWholeFile(folder / "deck.log")) logs[i] = *text;
  }
  EXPECT_NE(logs[0].find("not positive definite"), std::string::npos) << logs[0];
  ASSERT_EQ(frequencies[0].size(), 10u);
  ASSERT_EQ(frequencies[1].size(), 10u);
  for (int m = 6; m < 10; ++m) {
    EXPECT_GT(frequencies[0][m], 1.0) << "mode " << m + 1 << " is elastic";
    EXPECT_NEAR(frequencies[0][m], frequencies[1][m], 1e-6 * frequencies[1][m]) << "mode " << m + 1;
  }
}

// The program run under an address-space limit (`ulimit -v`, in KiB) by a wrapper script.
std::string Limited(const std::string& program, long kilobytes, const std::filesystem::path& folder) {
  const std::filesystem::path script = folder / ("limited-" + std::to_string(kilobytes) + ".sh");
  std::filesystem::create_directories(folder);
  std::ofstream(script) << "#!/bin/sh\nulimit -v " << kilobytes << " || exit 1\nexec '" << program << "' \"$@\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script.string();
}

// The program run as though only `megabytes` were free to it (the figure tests give it in
// KESTRUM_SOLVER_TEST_FREE_MB), by a script in `folder`.
std::string WithFreeMemory(const std::string& program, long megabytes, const std::filesystem::path& folder) {
  const std::filesystem::path script = folder / ("free-" + std::to_string(megabytes) + ".sh");
  std::filesystem::create_directories(folder);
  std::ofstream(script) << "#!/bin/sh\nKESTRUM_SOLVER_TEST_FREE_MB=" << megabytes << " exec '" << program
                        << "' \"$@\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script.string();
}

// The figures the program prints before a factorisation: what it needs and what is free, in MB.
struct Weighed {
  double needed = -1, free = -1;
};
Weighed FiguresOf(const std::string& log) {
  Weighed w;
  const std::size_t at = log.find("CHOLMOD: the factorisation needs ");
  if (at != std::string::npos)
    std::sscanf(log.c_str() + at, "CHOLMOD: the factorisation needs %lf MB; %lf MB are free", &w.needed, &w.free);
  return w;
}

// MemAvailable of /proc/meminfo, in KiB; 0 when it cannot be read.
long AvailableKilobytes() {
  std::ifstream in("/proc/meminfo");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("MemAvailable:", 0) == 0) return std::atol(line.c_str() + 13);
  return 0;
}

// How close an iterative answer comes to the direct one: a share of the largest displacement.
constexpr double kIterativeAgreement = 1e-4;

// Test failures unless `iterative`'s one field of displacements is `direct`'s, which moves, to
// kIterativeAgreement of its largest displacement.
void ExpectTheDirectDisplacements(const solver_compare::Outcome& direct, const solver_compare::Outcome& iterative) {
  ASSERT_EQ(direct.fields.size(), 1u);
  ASSERT_EQ(iterative.fields.size(), 1u);
  const std::vector<double>& u = direct.fields.begin()->second.at(0).displacements.values;
  const std::vector<double>& v = iterative.fields.begin()->second.at(0).displacements.values;
  ASSERT_EQ(u.size(), v.size());
  double largest = 0, difference = 0;
  for (std::size_t i = 0; i < u.size(); ++i) {
    largest = std::max(largest, std::fabs(u[i]));
    difference = std::max(difference, std::fabs(u[i] - v[i]));
  }
  EXPECT_GT(largest, 0);
  EXPECT_LE(difference, kIterativeAgreement * largest) << "largest displacement " << largest;
}

// The block the memory tests solve, held at one end (its factorisation some 170 MB), and that block
// pulled down at its other end in a static step.
constexpr char kBlock[] = "geometry box 0.2 0.1 0.1\nmaterial steel 2.1e11 0.3 7850\nmesh 0.012\nrestrain x=min\n";
constexpr char kBlockPulled[] = "force x=max 0 0 -1000\nanalysis static\n";

// The memory free to the program decides how it solves: a factor that would not fit is not
// attempted. A block whose factorisation needs some 170 MB is solved under a loose address-space
// limit, whose figures give the program's size before its factorisation. With half the
// factorisation's needs free (the test figure: the iterative solver's library alone takes 1.1 GB of
// address space), the static solve is iterative, says why, shows its progress and gives the direct
// answer to a part in ten thousand; under an address-space limit half the factorisation's needs
// above the program's size, a frequency solve, which needs the factor for every iteration, fails
// saying why and naming the limit that left it short, with the limit's figure.
TEST_F(SolverProgram, AFactorThatWouldNotFitInMemoryIsNotAttempted) {
  // One thread: the program's address space before its factorisation is then the same on every run.
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  const std::string block = kBlock;
  const auto staticStudy = study::ParseStudy(block + kBlockPulled, work / "static.study");
  const auto frequencyStudy = study::ParseStudy(block + "analysis frequency\nmodes 4\n", work / "frequency.study");
  ASSERT_TRUE(staticStudy.ok() && frequencyStudy.ok());
  const long loose = std::min(AvailableKilobytes() / 2, 4L << 20);
  if (loose < (1L << 20)) GTEST_SKIP() << "less than 2 GB of memory available";

  const auto direct = solver_compare::Solve(*staticStudy, Limited(built, loose, work / "bin"), work / "direct");
  const Weighed figures = FiguresOf(direct.logs);
  ASSERT_GT(figures.needed, 0) << direct.logs;
  ASSERT_NE(direct.logs.find("entries in the factor"), std::string::npos) << "factored: " << direct.logs;
  EXPECT_EQ(direct.logs.find("the factor needs about"), std::string::npos) << direct.logs;
  const double sizeMB = loose / 1024.0 - figures.free;
  const long tight = std::lround((sizeMB + figures.needed / 2) * 1024);
  const std::string program = Limited(built, tight, work / "bin");

  const long halfNeeded = std::lround(figures.needed / 2);
  const std::string halfFree = WithFreeMemory(built, halfNeeded, work / "bin");
  const auto iterative = solver_compare::Solve(*staticStudy, halfFree, work / "iterative");
  EXPECT_EQ(iterative.logs.find("entries in the factor"), std::string::npos) << "factored: " << iterative.logs;
  // Figures below a gigabyte are said in MB.
  const std::string weighed = "the factor needs about " + std::to_string(std::lround(figures.needed)) +
                              " MB; this machine has " + std::to_string(halfNeeded) + " MB free";
  EXPECT_NE(iterative.logs.find(weighed + ": the system is solved with the iterative solver instead"),
            std::string::npos)
      << iterative.logs;
  EXPECT_NE(iterative.logs.find("the six rigid-body modes given"), std::string::npos) << iterative.logs;
  EXPECT_NE(iterative.logs.find("iterative solver: iteration 10, residual "), std::string::npos) << iterative.logs;
  ASSERT_EQ(iterative.summary.warnings.size(), 1u);
  EXPECT_NE(iterative.summary.warnings[0].find("solved with the iterative solver"), std::string::npos);
  EXPECT_NE(iterative.summary.warnings[0].find(weighed), std::string::npos) << iterative.summary.warnings[0];
  // The engine's balance check passed the iterative answer; it must also be the direct one.
  ExpectTheDirectDisplacements(direct, iterative);

  CaeConfig::SetValue(CaeString("Solver Program"), CaeString(program), 0);
  const auto refused = study::Run(*frequencyStudy, work / "frequency");
  ASSERT_FALSE(refused.ok()) << "a frequency solve without its factor";
  const std::string reason = refused.problem().Describe();
  EXPECT_NE(reason.find("the factor needs about"), std::string::npos) << reason;
  EXPECT_NE(reason.find("Mesh the model coarser or solve on a machine with more memory"), std::string::npos) << reason;
  std::smatch limit;
  ASSERT_TRUE(std::regex_search(reason, limit,
                                std::regex(R"(this machine has \d+(\.\d)? (MB|GB) free under the solver's )"
                                           R"(address-space limit \(ulimit -v\) of ([0-9.]+) (MB|GB))")))
      << reason;
  const double limitKilobytes = std::stod(limit[3]) * (limit[4] == "GB" ? 1 << 20 : 1 << 10);
  // Said to the MB below a gigabyte, to a tenth of one above.
  EXPECT_NEAR(limitKilobytes, tight, limit[4] == "GB" ? 0.05 * (1 << 20) : 0.5 * (1 << 10)) << reason;
}

// The line the program prints as it starts to analyse (order) a system for its factor.
constexpr const char* kAnalysing = "Factoring the system of equations using the symmetric CHOLMOD solver";

// Before it orders a system, whose analysis takes long on a large one, the program weighs the least
// factor the system can give. The block of AFactorThatWouldNotFitInMemoryIsNotAttempted, whose
// factorisation the program weighs at some 170 MB with memory enough: with 1 MB free it is solved
// iteratively at once, without the analysis, saying the least factor it weighed, which stays below
// the one the analysis weighs; with nine tenths of that factor free, above the least, it is analysed
// first and then solved iteratively, as before the least was weighed. Each gives the direct answer.
TEST_F(SolverProgram, ASystemWhoseLeastFactorCannotFitIsNotOrdered) {
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  const auto block = study::ParseStudy(std::string(kBlock) + kBlockPulled, work / "block.study");
  ASSERT_TRUE(block.ok()) << block.problem().Describe();
  const auto direct = solver_compare::Solve(*block, built, work / "direct");
  const Weighed figures = FiguresOf(direct.logs);
  ASSERT_GT(figures.needed, 0) << direct.logs;
  ASSERT_NE(direct.logs.find(kAnalysing), std::string::npos) << direct.logs;

  struct Row {
    const char* name;
    long freeMegabytes;
    bool analysed;
    const char* weighedAs;  // the words before the factor's figure
  };
  const Row rows[] = {
      {"less free than the least factor", 1, false, "the factor needs at least "},
      {"more free than the least factor, less than the factor", std::lround(0.9 * figures.needed), true,
       "the factor needs about "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::filesystem::path folder = work / ("free-" + std::to_string(r.freeMegabytes));
    const auto run = solver_compare::Solve(*block, WithFreeMemory(built, r.freeMegabytes, work / "bin"), folder);
    EXPECT_EQ(run.logs.find(kAnalysing) != std::string::npos, r.analysed) << run.logs;
    EXPECT_EQ(run.logs.find("CHOLMOD: the factorisation needs") != std::string::npos, r.analysed) << run.logs;
    EXPECT_EQ(run.logs.find("entries in the factor"), std::string::npos) << "factored: " << run.logs;
    std::smatch said;
    const std::string words = std::string(r.weighedAs) + R"(([0-9.]+) MB; this machine has )" +
                              std::to_string(r.freeMegabytes) +
                              " MB free: the system is solved with the iterative solver instead";
    ASSERT_TRUE(std::regex_search(run.logs, said, std::regex(words))) << run.logs;
    const double weighedMB = std::stod(said[1]);
    EXPECT_GT(weighedMB, r.freeMegabytes) << run.logs;
    if (r.analysed)
      EXPECT_NEAR(weighedMB, figures.needed, 0.5) << run.logs;
    else
      EXPECT_LT(weighedMB, figures.needed) << "a least factor above the factor: " << run.logs;
    ASSERT_EQ(run.summary.warnings.size(), 1u);
    EXPECT_NE(run.summary.warnings[0].find(r.weighedAs), std::string::npos) << run.summary.warnings[0];
    ExpectTheDirectDisplacements(direct, run);
  }
}

// The program run under an address-space limit (`ulimit -v`, in KiB) with no memory free to a
// factor, so that it solves iteratively, and the environment `settings` ("NAME=value ..."), by a
// script in `folder`.
std::string IterativeUnderLimit(const std::string& program, long kilobytes, const std::string& settings,
                                const std::filesystem::path& folder) {
  static int scripts = 0;
  const std::filesystem::path script = folder / ("iterative-" + std::to_string(++scripts) + ".sh");
  std::filesystem::create_directories(folder);
  std::ofstream(script) << "#!/bin/sh\nulimit -v " << kilobytes << " || exit 1\nKESTRUM_SOLVER_TEST_FREE_MB=0 "
                        << settings << " exec '" << program << "' \"$@\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script.string();
}

// The figures the iterative solver prints before it starts: what it needs and what is free, in MB.
Weighed IterativeFiguresOf(const std::string& log) {
  Weighed w;
  const std::size_t at = log.find("iterative solver: the solve needs ");
  if (at != std::string::npos)
    std::sscanf(log.c_str() + at, "iterative solver: the solve needs %lf MB; %lf MB are free", &w.needed, &w.free);
  return w;
}

// The text of every solver log (*.log) under `folder`.
std::string LogsUnder(const std::filesystem::path& folder) {
  std::string logs;
  if (!std::filesystem::exists(folder)) return logs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".log") logs += kestrum::test::readFile(entry.path());
  return logs;
}

// The iterative solve weighs what it needs before it allocates anything and stops, naming what it
// needs and what is free, when that would not fit: as the direct path names its factor's needs. The
// block of AFactorThatWouldNotFitInMemoryIsNotAttempted, its factor refused (no memory free to it by
// the tests' figure), solved under address-space limits: a loose one gives the program's size at the
// weighing and what the solve needs in address space (an address-space limit sets the memory free).
// The allocator is the judge of the need: with it free above the program's size the solve is made;
// with less, the program stops before PETSc builds anything and the job's reason names both figures
// and the limit, as set here; and with the weighing told the solve needs 1 MB (the tests' figure),
// PETSc's own allocation fails and the reason names what ran out and the same figures.
TEST_F(SolverProgram, AnIterativeSolveThatWouldNotFitSaysWhatItNeedsAndWhatIsFree) {
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  const auto block = study::ParseStudy(std::string(kBlock) + kBlockPulled, work / "block.study");
  ASSERT_TRUE(block.ok()) << block.problem().Describe();
  const long loose = std::min(AvailableKilobytes() / 2, 4L << 20);
  if (loose < (1L << 20)) GTEST_SKIP() << "less than 2 GB of memory available";
  const auto solved =
      solver_compare::Solve(*block, IterativeUnderLimit(built, loose, "", work / "bin"), work / "loose");
  const Weighed figures = IterativeFiguresOf(solved.logs);
  ASSERT_GT(figures.needed, 0) << solved.logs;
  ASSERT_GT(figures.free, figures.needed) << solved.logs;
  EXPECT_NE(solved.logs.find("iterative solver: the residual is "), std::string::npos) << solved.logs;
  const double sizeMB = loose / 1024.0 - figures.free;

  struct Row {
    const char* name;
    double shareFree;      // of the need, free above the program's size
    const char* settings;  // the program's environment
    bool solves;
    const char* reasonStart;  // the words of the reason before its figures
  };
  const Row rows[] = {
      {"a quarter more free than weighed", 1.25, "", true, ""},
      {"a fifth less free than weighed", 0.8, "", false,
       "*ERROR in the iterative solver: the iterative solve needs about "},
      {"PETSc's allocation fails", 0.05, "KESTRUM_SOLVER_TEST_AMG_NEED_MB=1", false,
       " ran out of memory: the iterative solve needs more than the 1 MB it was weighed at; this machine had "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const long limit = std::lround((sizeMB + r.shareFree * figures.needed) * 1024);
    const std::string program = IterativeUnderLimit(built, limit, r.settings, work / "bin");
    const std::filesystem::path folder = work / ("run-" + std::to_string(&r - rows));
    CaeConfig::SetValue(CaeString("Solver Program"), CaeString(program), 0);
    const auto run = study::Run(*block, folder);
    const std::string logs = LogsUnder(folder);
    ASSERT_EQ(run.ok(), r.solves) << (run.ok() ? logs : run.problem().Describe() + "\n" + logs);
    if (r.solves) continue;
    const std::string reason = run.problem().Describe();
    const std::string limitText = std::to_string(std::lround(limit / 1024.0)) + " MB";
    const std::string remedy = ". Mesh the model coarser or solve on a machine with more memory";
    // What the designer reads: the reason names the need, what is free and the limit that set it,
    // whole, with the remedy.
    const std::size_t at = reason.find(r.reasonStart);
    ASSERT_NE(at, std::string::npos) << reason;
    const std::size_t limitAt =
        reason.find(" MB free under the solver's address-space limit (ulimit -v) of " + limitText + remedy, at);
    ASSERT_NE(limitAt, std::string::npos) << reason;
    const std::size_t freeAt = reason.rfind(' ', limitAt - 1) + 1;
    const double freeMB = std::stod(reason.substr(freeAt, limitAt - freeAt));
    EXPECT_NEAR(freeMB, r.shareFree * figures.needed, 2.0) << reason;
    if (r.shareFree < 1 && r.settings[0] == '\0') {
      const std::string needed = std::to_string(std::lround(figures.needed)) + " MB; this machine has ";
      EXPECT_EQ(reason.find(needed, at), at + std::string(r.reasonStart).size()) << reason;
      // Stopped before PETSc built anything.
      EXPECT_EQ(logs.find("conjugate gradients with algebraic multigrid"), std::string::npos) << logs;
      EXPECT_EQ(logs.find("PETSC ERROR"), std::string::npos) << logs;
    } else {
      EXPECT_NE(reason.find("PETSc's "), std::string::npos) << reason;
      EXPECT_NE(logs.find("PETSC ERROR"), std::string::npos) << "PETSc's own account: " << logs;
    }
  }
}

// A steady heat solve whose factor will not fit goes the same iterative way, its coarse spaces
// built on the constant temperature (no rigid-body modes), through the solver's nonlinear driver:
// the guided heat example with no memory free gives the direct solve's temperatures to the printed
// digit.
TEST_F(SolverProgram, AHeatSolveWhoseFactorWillNotFitGivesTheDirectTemperatures) {
  const std::filesystem::path file = kestrum::test::sourcePath("data/studies/plate_hole_guided_heat.study");
  const kestrum::Result<study::Description> heat = study::ParseStudy(kestrum::test::readFile(file), file);
  ASSERT_TRUE(heat.ok()) << heat.problem().Describe();
  const auto direct = solver_compare::Solve(*heat, built, work / "direct");
  const auto iterative = solver_compare::Solve(*heat, WithFreeMemory(built, 0, work / "bin"), work / "iterative");
  EXPECT_NE(direct.logs.find("entries in the factor"), std::string::npos) << direct.logs;
  EXPECT_EQ(iterative.logs.find("entries in the factor"), std::string::npos) << "factored: " << iterative.logs;
  EXPECT_NE(iterative.logs.find("the system is solved with the iterative solver instead"), std::string::npos)
      << iterative.logs;
  EXPECT_EQ(iterative.logs.find("rigid-body modes"), std::string::npos) << iterative.logs;
  EXPECT_NE(iterative.logs.find("iterative solver: iteration 10, residual "), std::string::npos) << iterative.logs;
  EXPECT_GT(direct.summary.maxTemperature, direct.summary.minTemperature);
  solver_compare::ExpectSameAnswer(direct, iterative, "heat");
}

// Every thread setting a job gives the program, on one thread: run with them, it starts once.
constexpr const char* kEverySetting =
    "OMP_NUM_THREADS=1 CCX_NPROC_STIFFNESS=1 CCX_NPROC_RESULTS=1 CCX_NPROC_VIEWFACTOR=1 "
    "CCX_NPROC_SENS=1 CCX_NPROC_CFD=1 CCX_NPROC_INTERPOLSTATE=1 OPENBLAS_NUM_THREADS=1 "
    "OPENBLAS_THREAD_TIMEOUT=4 OMP_THREAD_LIMIT=1 CCX_NPROC_EQUATION_SOLVER=1";

// The settings a run of the program by hand said it took ("NAME=value" after "running with"), by
// name; empty when it said nothing.
std::map<std::string, std::string> SettingsTaken(const std::string& output) {
  std::map<std::string, std::string> taken;
  const std::size_t at = output.find("running with ");
  if (at == std::string::npos) return taken;
  std::istringstream words(output.substr(at + 13, output.find('\n', at) - at - 13));
  for (std::string word; words >> word;)
    if (const std::size_t equals = word.find('='); equals != std::string::npos)
      taken[word.substr(0, equals)] = word.substr(equals + 1);
  return taken;
}

// The program run by hand on a deck, as a person runs it: without the thread settings that the
// engine gives a job, it takes them by the engine's rule, says which, and starts again with them
// (so it says so once: the second start finds them all); a count given as OMP_NUM_THREADS is the
// one the others follow, as "Solver Threads" is for a job; with every setting given, as a job has
// them, it starts once and says nothing. Each run gives the job's answer.
TEST_F(SolverProgram, RunByHandItTakesTheThreadSettingsOfAJob) {
  const kestrum::Result<study::Description> description =
      study::ParseStudy(kCases[0].text, kestrum::test::sourcePath("data/parts") / "test.study");
  ASSERT_TRUE(description.ok()) << description.problem().Describe();
  const auto job = solver_compare::Solve(*description, built, work / "job");
  const std::string cores = std::to_string(AnlJob::UsableCores());
  const std::string given = kEverySetting;
  struct Row {
    const char* name;
    std::string environment;  // what the person gave
    std::string phases;       // the phases' threads it takes; empty: it takes nothing
    int fewestBlas, mostBlas;
  };
  const int coresBlas = std::min(4, std::stoi(cores));
  const Row rows[] = {{"nothing given", "", cores, 1, coresBlas},
                      {"a count given", "OMP_NUM_THREADS=2", "2", 2, 2},
                      {"every setting given", given, "", 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::filesystem::path folder = work / ("hand-" + std::to_string(&r - rows));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(work / "job" / "study.inp", folder / "study.inp");
    const std::string command = "cd '" + folder.string() + "' && env -i PATH=/usr/bin:/bin " + r.environment + " '" +
                                built + "' -i study > output.txt 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = kestrum::test::readFile(folder / "output.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("CHOLMOD"), std::string::npos) << output;
    EXPECT_EQ(output.find("could not start again"), std::string::npos) << output;
    const std::map<std::string, std::string> taken = SettingsTaken(output);
    if (r.phases.empty()) {
      EXPECT_TRUE(taken.empty()) << output;
    } else {
      EXPECT_EQ(kestrum::test::countOf(output, "running with "), 1) << "said once: " << output;
      if (r.environment.empty())
        EXPECT_EQ(taken.count("OMP_NUM_THREADS") ? taken.at("OMP_NUM_THREADS") : "", r.phases) << output;
      else
        EXPECT_EQ(taken.count("OMP_NUM_THREADS"), 0u) << "a given setting is kept: " << output;
      for (const char* name : {"CCX_NPROC_STIFFNESS", "CCX_NPROC_RESULTS"})
        EXPECT_EQ(taken.count(name) ? taken.at(name) : "", r.phases) << name << ": " << output;
      const int blas = taken.count("OPENBLAS_NUM_THREADS") ? std::stoi(taken.at("OPENBLAS_NUM_THREADS")) : 0;
      EXPECT_TRUE(blas >= r.fewestBlas && blas <= r.mostBlas) << "BLAS threads " << blas << ": " << output;
      const std::map<std::string, std::string> fixed = {
          {"OPENBLAS_THREAD_TIMEOUT", "4"}, {"OMP_THREAD_LIMIT", "1"}, {"CCX_NPROC_EQUATION_SOLVER", "1"}};
      for (const auto& [name, value] : fixed) EXPECT_EQ(taken.count(name) ? taken.at(name) : "", value) << name;
    }
    solver_compare::ExpectSameAnswer(job, solver_compare::Collect(job.summary, folder), "static");
  }
}

// The engine runs the program that lies beside it, found from its own library's folder: in the
// build tree the build's own, with no cache and no configuration, and an engine library moved to
// another folder (as in a copied build) the program beside it there, or, with none there, the
// system's CalculiX to the same answer, saying so in the job's log and on the command line (the
// study program's error output). Each run is the study program, in a process of its own whose home
// and cache folders are empty. The moved engine's program writes a mark in the folder it runs in
// and then runs the built program.
TEST_F(SolverProgram, TheEngineRunsTheProgramBesideItsOwnLibrary) {
  EXPECT_EQ(std::filesystem::weakly_canonical(built),
            std::filesystem::weakly_canonical(kestrum::test::buildPath("bin/kestrum-solver")))
      << "the build's program lies in its tree";
  std::ofstream(work / "test.study") << kCases[0].text;
  const std::string mark = "ran-beside-the-engine";
  struct Layout {
    const char* name;
    bool moved;         // the engine library linked into a folder of its own
    bool programThere;  // and a program beside it
  };
  const Layout layouts[] = {{"the build tree", false, false},
                            {"a moved engine with a program beside it", true, true},
                            {"a moved engine alone", true, false}};
  solver_compare::Outcome outcomes[3];
  for (int i = 0; i < 3; ++i) {
    const Layout& layout = layouts[i];
    SCOPED_TRACE(layout.name);
    const std::filesystem::path root = work / ("layout" + std::to_string(i));
    std::filesystem::create_directories(root / "empty");
    // Runs repeat to the last digit only with a fixed thread count: left unset, the BLAS's would
    // follow the cores that other work leaves free.
    std::ofstream(root / "kestrum.ini") << "[User]\nSolver Threads=4\n";
    std::string environment = "HOME='" + (root / "empty").string() + "' XDG_CACHE_HOME='" + (root / "empty").string() +
                              "' KESTRUM_CONFIG='" + (root / "kestrum.ini").string() + "' KESTRUM_USER_DIR='" +
                              (root / "user").string() + "' XDG_CONFIG_HOME='" + (root / "config").string() + "' ";
    if (layout.moved) {
      std::filesystem::create_directories(root / "lib");
      std::error_code error;
      const std::filesystem::path library = kestrum::test::buildPath("lib/libfea.so");
      std::filesystem::create_hard_link(library, root / "lib" / "libfea.so", error);
      if (error) std::filesystem::copy_file(library, root / "lib" / "libfea.so");
      environment += "LD_LIBRARY_PATH='" + (root / "lib").string() + "' ";
    }
    if (layout.programThere) {
      std::filesystem::create_directories(root / "bin");
      std::ofstream(root / "bin" / "kestrum-solver")
          << "#!/bin/sh\ntouch " << mark << "\nexec '" << built << "' \"$@\"\n";
      std::filesystem::permissions(root / "bin" / "kestrum-solver", std::filesystem::perms::owner_all);
    }
    const std::string command = "env " + environment + "'" + kestrum::test::buildPath("bin/study").string() + "' '" +
                                (work / "test.study").string() + "' '" + (root / "work").string() + "' > '" +
                                (root / "output.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = kestrum::test::readFile(root / "output.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("Maximum displacement:"), std::string::npos) << output;
    outcomes[i] = solver_compare::Collect(study::Summary(), root / "work");
    bool marked = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "work"))
      marked = marked || entry.path().filename() == mark;
    EXPECT_EQ(marked, layout.programThere) << "the program beside the moved engine ran";
    const bool factoredByCholmod = outcomes[i].logs.find("CHOLMOD") != std::string::npos;
    EXPECT_EQ(factoredByCholmod, layout.programThere || !layout.moved) << outcomes[i].logs;
    const std::string missing = "runs the system's CalculiX (ccx): the solver program built with the engine, " +
                                (root / "bin" / "kestrum-solver").string() + ", is missing";
    const bool systemSaid = layout.moved && !layout.programThere;
    EXPECT_EQ(kestrum::test::countOf(output, "[engine message, level 0] The analysis"), systemSaid ? 1 : 0) << output;
    EXPECT_EQ(kestrum::test::has(output, missing), systemSaid) << output;
    EXPECT_EQ(kestrum::test::has(outcomes[i].logs, missing), systemSaid) << outcomes[i].logs;
  }
  solver_compare::ExpectIdentical(outcomes[0], outcomes[1]);
  solver_compare::ExpectSameAnswer(outcomes[2], outcomes[0], "static");
}

// The factors of the buckling factor table of a solver's printed output.
std::vector<double> PrintedBucklingFactors(const std::filesystem::path& dat) {
  return PrintedTable(dat, "B U C K L I N G   F A C T O R   O U T P U T", 1, 0);
}

// The program run on `deck` (a .inp file in `folder`) under valgrind's memcheck, with every thread
// setting given so that it starts once, inside valgrind. Exit code 99 stands for errors found.
struct Checked {
  int exitCode = -1;
  std::string output, report;
};
Checked UnderValgrind(const std::string& program, const std::filesystem::path& folder, const std::string& deck,
                      const std::string& environment) {
  const std::string command = "cd '" + folder.string() + "' && env " + kEverySetting + " " + environment +
                              " valgrind --error-exitcode=99 --suppressions='" +
                              kestrum::test::sourcePath("tests/tools/study/valgrind.supp").string() + "' '" + program +
                              "' -i " + deck + " > output.txt 2> valgrind.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, kestrum::test::readFile(folder / "output.txt"),
          kestrum::test::readFile(folder / "valgrind.txt")};
}

// A deck of three steps on the column of `made` (a buckling study's deck): a static step under its
// load, a buckling step under the same load and a frequency step. The solver frees the numbering of
// the equations at the end of every step.
std::string ThreeSteps(const std::string& made) {
  const std::size_t step = made.find("*STEP\n");
  const std::size_t restraint = made.find("*BOUNDARY\n", step);
  const std::size_t load = made.find("*CLOAD\n", step);
  const std::size_t output = made.find("*NODE FILE\n", step);
  if (step == std::string::npos || restraint == std::string::npos || load == std::string::npos ||
      output == std::string::npos || !(restraint < load && load < output))
    return {};
  const std::string held = made.substr(restraint, load - restraint), loads = made.substr(load, output - load);
  return made.substr(0, step) + "*STEP\n*STATIC\n" + held + loads + "*NODE FILE\nU\n*END STEP\n" +
         "*STEP\n*BUCKLE\n2\n" + loads + "*NODE FILE\nU\n*END STEP\n" +
         "*STEP\n*FREQUENCY\n2\n*NODE FILE\nU\n*END STEP\n";
}

// The drivers hand the iterative solver the nodes of their equations for each single solve, and the
// solver frees its numbering of them at the end of every step: nodes kept past their solve were read
// freed by a buckling step after a static one, whose preload solve reaches the same hook. Under
// valgrind, a steel column 20 x 20 x 200 mm, clamped at its foot and pressed by 1000 N on its top,
// with the memory to factor: every step solved, to Euler's load, pi^2 E I / (4 L^2) = 172.7 kN, and
// the cantilever's first bending frequency, 1.875^2 / (2 pi) sqrt(E I / (rho A L^4)) = 417.8 Hz.
// Without memory: the static step is solved iteratively, the buckling step refused for its factor.
// Neither reads memory it does not own.
TEST_F(SolverProgram, StepsAfterAStaticStepReadNoMemoryTheSolverFreed) {
  const kestrum::Result<study::Description> column = study::ParseStudy(
      "geometry box 0.02 0.02 0.2\nmaterial steel 2.1e11 0.3 7850\nanalysis buckling\nmodes 2\nmesh 0.02\n"
      "restrain z=min\nforce z=max 0 0 -1000\n",
      work / "column.study");
  ASSERT_TRUE(column.ok()) << column.problem().Describe();
  solver_compare::Solve(*column, built, work / "made");
  const kestrum::Result<std::string> made = kestrum::ReadWholeFile(work / "made" / "study.inp");
  ASSERT_TRUE(made.ok());
  const std::string deck = ThreeSteps(*made);
  ASSERT_FALSE(deck.empty()) << "the buckling deck's restraint, load and output: " << *made;
  struct Row {
    const char* name;
    const char* environment;
    bool solved;  // every step solved; else the buckling step refused
  };
  const Row rows[] = {{"memory to factor", "", true}, {"no memory free", "KESTRUM_SOLVER_TEST_FREE_MB=0", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::filesystem::path folder = work / ("valgrind-" + std::to_string(&r - rows));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "steps.inp") << deck;
    const Checked run = UnderValgrind(built, folder, "steps", r.environment);
    EXPECT_NE(run.report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("Invalid read"), std::string::npos) << run.report;
    EXPECT_NE(run.exitCode, 99) << run.report;
    const std::vector<double> factors = PrintedBucklingFactors(folder / "steps.dat");
    const std::vector<double> frequencies = PrintedFrequencies(folder / "steps.dat");
    if (r.solved) {
      EXPECT_EQ(run.exitCode, 0) << run.output;
      ASSERT_EQ(factors.size(), 2u) << run.output;
      EXPECT_NEAR(factors[0], 172.7, 0.01 * 172.7);
      ASSERT_EQ(frequencies.size(), 2u) << run.output;
      EXPECT_NEAR(frequencies[0], 417.8, 0.02 * 417.8);
    } else {
      EXPECT_NE(run.output.find("the system is solved with the iterative solver instead"), std::string::npos)
          << run.output;
      EXPECT_NE(run.output.find("iterative solver: the residual is "), std::string::npos) << run.output;
      EXPECT_NE(run.output.find("Buckling analysis was selected"), std::string::npos) << run.output;
      EXPECT_NE(run.output.find("this step needs the factor"), std::string::npos) << run.output;
      EXPECT_NE(run.exitCode, 0) << run.output;
      EXPECT_TRUE(factors.empty()) << run.output;
    }
  }
}

// A system whose rows or entries the indices of PETSc's build cannot count (32-bit in Debian's) is
// refused before PETSc's matrix is made, saying why: the largest index is lowered by the figure tests
// give below the static cantilever's entries (a block of 10-node tetrahedra has some 80 entries a
// row), and left as it is the same deck is solved iteratively.
TEST_F(SolverProgram, ASystemTooLargeForPetscsIndicesIsRefusedSayingWhy) {
  const kestrum::Result<study::Description> cantilever =
      study::ParseStudy(kCases[0].text, kestrum::test::sourcePath("data/parts") / "test.study");
  ASSERT_TRUE(cantilever.ok()) << cantilever.problem().Describe();
  struct Row {
    const char* name;
    const char* largestIndex;  // empty: PETSc's own
    bool solved;
  };
  const Row rows[] = {{"PETSc's own indices", "", true}, {"indices of 10000 at most", "10000", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::filesystem::path bin = work / ("bin-" + std::to_string(&r - rows));
    std::filesystem::create_directories(bin);
    const std::filesystem::path script = bin / "solver.sh";
    std::ofstream(script) << "#!/bin/sh\nKESTRUM_SOLVER_TEST_FREE_MB=0 KESTRUM_SOLVER_TEST_PETSC_INT_MAX="
                          << r.largestIndex << " exec '" << built << "' \"$@\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    CaeConfig::SetValue(CaeString("Solver Program"), CaeString(script.string()), 0);
    const auto solved = study::Run(*cantilever, work / ("run-" + std::to_string(&r - rows)));
    ASSERT_EQ(solved.ok(), r.solved) << (solved.ok() ? "solved" : solved.problem().Describe());
    if (!r.solved) {
      const std::string reason = solved.problem().Describe();
      EXPECT_NE(reason.find("more than the 32-bit indices of this PETSc can count (10000): mesh the model coarser"),
                std::string::npos)
          << reason;
      EXPECT_NE(reason.find("entries"), std::string::npos) << reason;
    }
  }
}

}  // namespace
