// The solver program built with the engine (CalculiX with CHOLMOD as its direct solver, see
// tools/solver) against the system's CalculiX (SPOOLES) on the closed-form cases of each kind of
// analysis: both must give one answer, and the built program the same answer, to the last digit,
// on a second run. The shipped studies are compared in shipped_studies_test.cpp.
#include <gtest/gtest.h>

#include <fstream>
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
};

class SolverProgram : public FeaTest, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    // The machine's threads: the built program's threaded factorisation is what must repeat.
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("8"), 0);
  }
  kestrum::test::TempDir work;
};

TEST_P(SolverProgram, GivesTheSystemSolversAnswerOnEveryRun) {
  const kestrum::Result<study::Description> description =
      study::ParseStudy(GetParam().text, kestrum::test::sourcePath("data/parts") / "test.study");
  ASSERT_TRUE(description.ok()) << description.problem().Describe();
  const auto ours = solver_compare::Solve(*description, KESTRUM_SOLVER_PROGRAM, work / "ours");
  const auto again = solver_compare::Solve(*description, KESTRUM_SOLVER_PROGRAM, work / "again");
  const auto system = solver_compare::Solve(*description, "ccx", work / "system");
  EXPECT_NE(ours.logs.find("CHOLMOD"), std::string::npos) << "the built program factored nothing with CHOLMOD";
  EXPECT_EQ(system.logs.find("CHOLMOD"), std::string::npos);
  solver_compare::ExpectSameAnswer(system, ours, description->analysis);
  solver_compare::ExpectIdentical(ours, again);
}

INSTANTIATE_TEST_SUITE_P(Analyses, SolverProgram, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The frequencies (cycles per time) of the eigenvalue table of a solver's printed output.
std::vector<double> PrintedFrequencies(const std::filesystem::path& dat) {
  std::vector<double> found;
  std::ifstream in(dat);
  bool table = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("E I G E N V A L U E   O U T P U T") != std::string::npos) table = true;
    std::istringstream words(line);
    words.imbue(std::locale::classic());
    int mode = 0;
    double eigenvalue = 0, radians = 0, cycles = 0, imaginary = 0;
    if (table && words >> mode >> eigenvalue >> radians >> cycles >> imaginary)
      found.push_back(cycles);
    else if (!found.empty())
      break;
  }
  return found;
}

// The vibration of the beam without its restraint: the solver shifts by sigma = 1, below the six
// rigid-body eigenvalues (zero), so K - sigma M is indefinite. CHOLMOD refuses it and SPOOLES
// factors it, as in the system's program; the elastic modes (7 on) are the system's.
TEST_F(SolverProgram, AnIndefiniteShiftedSystemGoesToSpooles) {
  const kestrum::Result<study::Description> description =
      study::ParseStudy(kCases[1].text, kestrum::test::sourcePath("data/parts") / "test.study");
  ASSERT_TRUE(description.ok()) << description.problem().Describe();
  solver_compare::Solve(*description, KESTRUM_SOLVER_PROGRAM, work / "made");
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
  const std::string programs[2] = {KESTRUM_SOLVER_PROGRAM, "ccx"};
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

}  // namespace
