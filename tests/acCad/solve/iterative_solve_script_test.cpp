// A static solve whose factor will not fit in memory, as a designer meets it: the shipped solve
// example run with the solver program told that less memory is free than its factor needs (the
// figure tests give it), so that conjugate gradients with algebraic multigrid solve it. Its answer
// must be the direct solve's of the same drawing, its supports must balance the pull, and its
// printed output must show the solve's progress.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "own_configuration.h"
#include "test_env.h"

namespace {

using kestrum::test::OwnConfiguration;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;
using kestrum::test::TestFreeMemory;
using kestrum::test::TestIterativeNeed;

constexpr double kPull = 1000.0;  // N, along x on the plate's right end
// The memory the solver program takes as free, in MB: far below the factorisation's needs of the
// sample plate.
constexpr int kTestFreeMegabytes = 1;

// The shipped example with the summary's reactions too and the scratch folder in the test's own.
std::string Script() {
  std::string script = kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "WINDOWS png");
  const std::string ok = "@check IDC_SUMMARY_RESULTS Displacement on\n";
  const std::size_t at = script.find(ok);
  if (at != std::string::npos) script.insert(at + ok.size(), "@check IDC_SUMMARY_RESULTS \"Reaction Force\" on\n");
  return script + "QUIT\nN\n";
}

// The first number of the vector after `label` ("All restraints: (-1000, 0.1, 0) N" gives -1000).
double FirstComponent(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return std::nan("");
  const std::size_t open = text.find('(', at);
  return open == std::string::npos ? std::nan("") : std::stod(text.substr(open + 1));
}

// The text of every solver log (*.log) under `folder`, the jobs' scratch folder.
std::string SolverLogs(const std::filesystem::path& folder) {
  std::string logs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".log") logs += kestrum::test::readFile(entry.path());
  return logs;
}

struct Solved {
  ProgramRun run;
  std::string summary, logs;
};

Solved SolveThePlate(const TempDir& dir) {
  std::filesystem::create_directories(dir / "scratch");
  OwnConfiguration configuration(dir / "kestrum.ini", "[User]\nScratch Directory=" + (dir / "scratch").string() + "\n");
  Solved s;
  s.run = kestrum::test::runHostScript(dir, Script());
  s.summary = kestrum::test::readFile(dir / "solve-plate.txt");
  s.logs = SolverLogs(dir / "scratch");
  return s;
}

TEST(IterativeSolveScript, AFactorThatWillNotFitIsSolvedByMultigridToTheDirectAnswer) {
  TempDir directDir, iterativeDir;
  const Solved direct = SolveThePlate(directDir);
  ASSERT_EQ(direct.run.exitCode, 0) << direct.run.output;
  ASSERT_TRUE(kestrum::test::has(direct.logs, "entries in the factor")) << direct.logs;
  Solved iterative;
  {
    TestFreeMemory tight(kTestFreeMegabytes);
    iterative = SolveThePlate(iterativeDir);
  }
  ASSERT_EQ(iterative.run.exitCode, 0) << iterative.run.output;
  const std::string& logs = iterative.logs;
  EXPECT_FALSE(kestrum::test::has(logs, "entries in the factor")) << "factored: " << logs;
  EXPECT_TRUE(kestrum::test::has(logs, "the system is solved with the iterative solver instead")) << logs;
  EXPECT_TRUE(kestrum::test::has(logs, "the six rigid-body modes given")) << logs;
  // Progress while it runs: a line every ten iterations, the residual falling to the tolerance.
  const std::regex progress(R"( iterative solver: iteration (\d+), residual ([0-9.e+-]+) of the loads)");
  int lines = 0;
  double last = 1;
  for (std::sregex_iterator m(logs.begin(), logs.end(), progress), end; m != end; ++m, ++lines) {
    EXPECT_EQ(std::stoi((*m)[1]), 10 * lines) << logs;
    last = std::stod((*m)[2]);
  }
  EXPECT_GE(lines, 2) << logs;
  EXPECT_LT(last, 1e-3) << logs;
  // The designer is told how it was solved, and why.
  EXPECT_TRUE(kestrum::test::has(iterative.run.output, "was solved with the iterative solver")) << iterative.run.output;

  // The answer: the direct solve's largest displacement to a part in ten thousand, and the
  // supports' total against the pull.
  const double directLargest = kestrum::test::summaryMaximum(direct.summary, "Magnitude:");
  const double iterativeLargest = kestrum::test::summaryMaximum(iterative.summary, "Magnitude:");
  ASSERT_GT(directLargest, 0) << direct.summary;
  EXPECT_NEAR(iterativeLargest, directLargest, 1e-4 * directLargest) << iterative.summary;
  const double held = FirstComponent(iterative.summary, "All restraints: ");
  EXPECT_NEAR(held, -kPull, 1e-4 * kPull) << iterative.summary;
}

// A designer whose static solve cannot be made iteratively either is told, when the job fails, what
// the iterative solve needs and what the machine has free, as for a factor too large: the shipped
// example with no memory free to the factor and the iterative solve's need set to 1,000,000 MB (the
// tests' figure), which no machine here has free. The reason is the message box the designer meets.
TEST(IterativeSolveScript, AnIterativeSolveThatCannotFitTellsTheDesignerBothFigures) {
  TempDir dir;
  std::filesystem::create_directories(dir / "scratch");
  OwnConfiguration configuration(dir / "kestrum.ini", "[User]\nScratch Directory=" + (dir / "scratch").string() + "\n");
  ProgramRun run;
  {
    TestFreeMemory noFactor(0);
    TestIterativeNeed need(1000000);
    run = kestrum::test::runHostScript(
        dir, kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_EXPLORER") + "QUIT\nN\n");
  }
  const std::string logs = SolverLogs(dir / "scratch");
  EXPECT_TRUE(kestrum::test::has(logs, "the system is solved with the iterative solver instead")) << logs;
  EXPECT_FALSE(kestrum::test::has(logs, "iterative solver: iteration 0")) << "iterated: " << logs;
  // 1,000,000 MB / 1024 = 976.6 GB; the memory free, with the limit that set it if one did, then the
  // remedy.
  const std::regex told(
      R"(the iterative solve needs about 976\.6 GB; this machine has ([0-9.]+) (GB|MB) free( under .+?)?\. Mesh the model )"
      R"(coarser or solve on a machine with more memory)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.output, m, told)) << run.output;
  const double freeGB = std::stod(m[1]) / (m[2] == "MB" ? 1024.0 : 1.0);
  // What is available moves with the other work on the machine: the figure is some of its memory.
  std::ifstream meminfo("/proc/meminfo");
  double totalGB = 0;
  for (std::string line; std::getline(meminfo, line);)
    if (line.rfind("MemTotal:", 0) == 0) totalGB = std::stod(line.substr(9)) / (1024.0 * 1024.0);
  EXPECT_GT(freeGB, 0) << run.output;
  EXPECT_LE(freeGB, totalGB) << run.output;
  EXPECT_TRUE(kestrum::test::has(run.output, "The analysis PlateJob1 failed: the solver reported an error"))
      << run.output;
}

}  // namespace
