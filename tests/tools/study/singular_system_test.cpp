// The solver program built with the engine on a static deck whose restraints leave the body free
// to move: the cantilever's clamp cut down to a roller (each node of its end x = 0 held along x
// alone), which leaves it free to move along y and z and to turn about x. Its stiffness is
// singular. The program stops saying so, and the job fails with that reason, where another solver
// would answer with an arbitrary share of the free motion in the displacements. Skipped in a build
// without the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Study.h"
#include "amg/CaeConfig.h"
#include "fea/AnlJob.h"
#include "fea_fixture.h"
#include "kestrum/text.h"
#include "solver_compare.h"
#include "test_env.h"

namespace {

constexpr char kCantilever[] =
    "geometry box 1.0 0.05 0.05\nmaterial steel 2.1e11 0.3 7850\nanalysis static\nmesh 0.025\n"
    "restrain x=min\nforce x=max 0 0 -100\n";

// The deck's *BOUNDARY lines "node,first,last" cut to their move along x: "node,1,1".
std::string RollersOnly(const std::string& deck) {
  std::istringstream in(deck);
  std::string out, line;
  bool boundary = false;
  int cut = 0;
  while (std::getline(in, line)) {
    if (line.rfind('*', 0) == 0) boundary = line.rfind("*BOUNDARY", 0) == 0;
    const std::size_t first = line.find(',');
    if (boundary && line.rfind('*', 0) != 0 && first != std::string::npos) {
      line = line.substr(0, first) + ",1,1";
      ++cut;
    }
    out += line + "\n";
  }
  return cut > 0 ? out : std::string();
}

class SingularSystem : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    if (built.empty()) GTEST_SKIP() << kestrum::test::kNoBuiltSolverProgram;
  }
  const std::string built = AnlJob::BuiltSolverProgram();
  kestrum::test::TempDir work;
};

TEST_F(SingularSystem, AStaticSolveOfAFreeBodyFailsSayingItsSystemIsSingular) {
  const kestrum::Result<study::Description> description =
      study::ParseStudy(kCantilever, kestrum::test::sourcePath("data/parts") / "test.study");
  ASSERT_TRUE(description.ok()) << description.problem().Describe();
  solver_compare::Solve(*description, built, work / "made");
  const kestrum::Result<std::string> deck = kestrum::ReadWholeFile(work / "made" / "study.inp");
  ASSERT_TRUE(deck.ok());
  const std::string free = RollersOnly(*deck);
  ASSERT_FALSE(free.empty()) << "the deck's restraint\n" << *deck;
  const std::filesystem::path folder = work / "free";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "deck.inp") << free;
  CaeConfig::SetValue(CaeString("Solver Program"), CaeString(built), 0);
  AnlDrvJob job;
  job.Create(CaeString((folder / "deck").string()));
  ASSERT_EQ(job.Run(), 1);
  EXPECT_EQ(job.Wait(), 0) << "the job solved a singular system";
  const std::string reason = job.FailureReason().Str();
  EXPECT_NE(reason.find("the system of equations is singular"), std::string::npos) << reason;
  const kestrum::Result<std::string> log = kestrum::ReadWholeFile(folder / "deck.log");
  ASSERT_TRUE(log.ok());
  EXPECT_EQ(log->find("goes to the spooles solver"), std::string::npos) << *log;
}

}  // namespace
