// The fuzz seeds of a solved job's files (fuzz/corpus/solved: deck, results and printed output in
// one input) must be solves that every reader of the fuzz target takes whole: a seed refused at
// its first lines would leave the fuzzer mutating in front of the checks it is there to reach.
// Each seed is laid out as a job's folder holds it and read as the fuzz target reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "amg/CaeUnit.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "kestrum/atomic_file.h"
#include "kestrum/text.h"
#include "solve/SolvedResults.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

// The files of a seed, split where the fuzz target splits them.
std::vector<std::string> SeedFiles(const std::string& seed) {
  const auto text = kestrum::ReadWholeFile(kestrum::test::sourcePath("fuzz/corpus/solved/" + seed));
  EXPECT_TRUE(text) << seed;
  std::vector<std::string> files;
  if (!text) return files;
  const std::string separator = "\n%%%% next file\n";
  size_t at = 0;
  for (size_t end; (end = text->find(separator, at)) != std::string::npos; at = end + separator.size())
    files.push_back(text->substr(at, end - at));
  files.push_back(text->substr(at));
  return files;
}

// Lays the seed out as job.inp, job.frd and job.dat in `dir`; answers the base path.
fs::path LayOut(const std::string& seed, const fs::path& dir) {
  const std::vector<std::string> files = SeedFiles(seed);
  EXPECT_EQ(files.size(), 3u) << seed << ": a deck, a results file and printed output";
  const char* extensions[] = {".inp", ".frd", ".dat"};
  for (size_t i = 0; i < files.size() && i < 3; ++i)
    EXPECT_TRUE(kestrum::writeFileAtomically(dir / (std::string("job") + extensions[i]), files[i]));
  return dir / "job";
}

class SolvedSeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("solved-seed-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(SolvedSeedTest, EachSeedIsTakenWholeAsItsAnalysisType) {
  const struct {
    const char* seed;
    AnlType type;
    int subsets;        // as the results reader gives them for that type
    bool appliedLoads;  // the deck asks for its loads to be shown
  } cases[] = {
      {"static_job.txt", AnlStress, 1, false},
      {"buckling_job.txt", AnlBuckling, 1, true},  // the state under the loads is no mode
      {"modes_job.txt", AnlVibration, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    const fs::path base = LayOut(c.seed, dir);
    const fea_detail::SolveVerdict checked = fea_detail::CheckSolvedResults(base);
    EXPECT_TRUE(checked) << (checked ? "" : checked.status.problem().Describe());
    const auto scanned = FrdReader::CheckAgainstDeck(base.string() + ".frd", base.string() + ".inp");
    ASSERT_TRUE(scanned) << scanned.problem().Describe();
    EXPECT_EQ(*scanned, c.type);
    FerResultSet set(CaeString("Seed"));
    const kestrum::Status read = FrdReader::Read(base.string() + ".frd", c.type, CaeUnitSystem(), set);
    ASSERT_TRUE(read) << read.problem().Describe();
    EXPECT_EQ(set.NumSubSets(), c.subsets);
    EXPECT_EQ(set.FindResult(FerQtyAppliedLoad) != nullptr, c.appliedLoads);
  }
}

// The static seed reaches the balance and the energy check: its deck loads the free end with
// 100 N downwards (the seed's study), which the supports must carry, and prints every element's
// energy.
TEST_F(SolvedSeedTest, TheStaticSeedReachesTheBalanceAndTheEnergyCheck) {
  const fs::path base = LayOut("static_job.txt", dir);
  const fea_detail::SolveVerdict checked = fea_detail::CheckSolvedResults(base);
  ASSERT_TRUE(checked) << checked.status.problem().Describe();
  const std::vector<AnlCaseTotals>& totals = checked.findings.totals;
  ASSERT_EQ(totals.size(), 1u);
  EXPECT_TRUE(totals[0].balanceChecked);
  EXPECT_TRUE(totals[0].energyChecked);
  EXPECT_NEAR(totals[0].loads[2], -100, 1e-9);
  EXPECT_NEAR(std::fabs(totals[0].reactions[2]), 100, 0.1);
  FerResultSet set(CaeString("Seed"));
  ASSERT_TRUE(FrdReader::Read(base.string() + ".frd", AnlStress, CaeUnitSystem(), set));
  EXPECT_NE(set.FindResult(FerQtyElementEnergy), nullptr) << "the printed output's energies are read";
}

}  // namespace
