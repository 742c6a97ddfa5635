// Reading the solver's results file: subsets, quantities by node, derived stress values, units,
// and damaged files that must leave nothing behind.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amg/CaeMsgCall.h"
#include "amg/CaeUnit.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlSolveRecord.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"
#include "fea/FrdReader.h"
#include "fea_fixture.h"
#include "solved_tets.h"
#include "test_env.h"

namespace {

// One value line in the solver's fixed columns: " -1", the node in 10, each value in 12.
std::string Values(long node, std::initializer_list<double> values) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, " -1%10ld", node);
  std::string line = buffer;
  for (double v : values) {
    std::snprintf(buffer, sizeof buffer, "%12.5E", v);
    line += buffer;
  }
  return line + "\n";
}

// The header of a block announcing `nodes` nodes.
std::string Header(int set, double value, int nodes = 2) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "  100CL  %3d%12.5E%12d                     0    1           1\n", set, value,
                nodes);
  return std::string("    1PSTEP                         1           1           1\n") + buffer;
}

const char* kDisplacementHead =
    " -4  DISP        4    1\n -5  D1          1    2    1    0\n -5  D2          1    2    2    0\n"
    " -5  D3          1    2    3    0\n -5  ALL         1    2    0    0    1ALL\n";
const char* kStressHead =
    " -4  STRESS      6    1\n -5  SXX         1    4    1    1\n -5  SYY         1    4    2    2\n"
    " -5  SZZ         1    4    3    3\n -5  SXY         1    4    1    2\n -5  SYZ         1    4    2    3\n"
    " -5  SZX         1    4    3    1\n";

// Two nodes, one case with displacements and stresses, then a second case with displacements.
std::string TwoCases() {
  std::string text = "    1C\n    2C                             2                                     1\n";
  text += Values(1, {0, 0, 0}) + Values(2, {1, 0, 0}) + " -3\n";
  text += Header(101, 1.0) + kDisplacementHead + Values(1, {0, 0, 0}) + Values(2, {3e-3, 0, 4e-3}) + " -3\n";
  text += Header(101, 1.0) + kStressHead + Values(1, {100, 0, 0, 0, 0, 0}) + Values(2, {0, 0, 0, 50, 0, 0}) + " -3\n";
  text += Header(102, 2.0) + kDisplacementHead + Values(1, {0, 0, 0}) + Values(2, {-1e-3, 0, 0}) + " -3\n";
  return text + " 9999\n";
}

// The whole read, and the read of the values by node alone that a shape run makes of each design.
using ReadFunction = kestrum::Status (*)(const std::string&, AnlType, const CaeUnitSystem&, FerResultSet&);
const struct {
  const char* name;
  ReadFunction read;
} kReaders[] = {{"whole", &FrdReader::Read}, {"by node", &FrdReader::ReadNodal}};

class FrdReaderTest : public FeaTest {
 protected:
  std::string Write(const std::string& text) {
    const std::string path = (dir / "job.frd").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  kestrum::test::TempDir dir;
};

TEST_F(FrdReaderTest, CasesBecomeSubsetsAndBlocksBecomeNodalResults) {
  FerResultSet set(CaeString("Static"));
  ASSERT_TRUE(Succeeded(FrdReader::Read(Write(TwoCases()), AnlStress, CaeUnitSystem(), set)));
  ASSERT_EQ(set.NumSubSets(), 2);
  EXPECT_EQ(set.GetSubSet(0)->GetValue(), 1.0);
  EXPECT_EQ(set.GetSubSet(1)->GetValue(), 2.0);
  EXPECT_EQ(set.SubSetName(), "Load Case");
  EXPECT_EQ(set.IsModal(), 0);
  ASSERT_EQ(set.NumResults(), 2);

  FerResult* u = set.FindResult(FerQtyDisplacement);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->UnitType(), CaeUtLength);
  double value = 0;
  ASSERT_TRUE(u->NodeValue(0, 2, 3, value));
  EXPECT_DOUBLE_EQ(value, 5e-3) << "magnitude of (3, 0, 4) mm";
  ASSERT_TRUE(u->NodeValue(1, 2, 0, value));
  EXPECT_DOUBLE_EQ(value, -1e-3);
  EXPECT_FALSE(u->NodeValue(0, 3, 0, value)) << "no node 3";

  FerResult* stress = set.FindResult(FerQtyStress);
  ASSERT_NE(stress, nullptr);
  EXPECT_EQ(stress->NumNodalSubsets(), 1) << "the second case has no stresses";
  // Uniaxial 100: von Mises 100, principal 100, 0, 0.
  struct Row {
    long node;
    double mises, p1, p2, p3;
  };
  // Pure shear 50: von Mises 50 sqrt 3, principal 50, 0, -50.
  const Row rows[] = {{1, 100, 100, 0, 0}, {2, 50 * std::sqrt(3.0), 50, 0, -50}};
  for (const Row& r : rows) {
    double v[4];
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(stress->NodeValue(0, r.node, k, v[k]));
    EXPECT_NEAR(v[0], r.mises, 1e-9) << r.node;
    EXPECT_NEAR(v[1], r.p1, 1e-9) << r.node;
    EXPECT_NEAR(v[2], r.p2, 1e-9) << r.node;
    EXPECT_NEAR(v[3], r.p3, 1e-9) << r.node;
  }
  double low = 0, high = 0;
  ASSERT_TRUE(stress->Range(0, 0, low, high));
  EXPECT_NEAR(high, 100, 1e-9);
}

TEST_F(FrdReaderTest, ValuesComeInNativeUnits) {
  CaeUnitSystem millimetres;
  millimetres.SetUnit(CaeUtLength, CaeMillimeter);
  CaeUnitSystem::SetNativeSystem(&millimetres);
  FerResultSet set(CaeString("Static"));
  const kestrum::Status read = FrdReader::Read(Write(TwoCases()), AnlStress, CaeUnitSystem(), set);
  CaeUnitSystem::SetNativeSystem(nullptr);
  ASSERT_TRUE(Succeeded(read));
  double value = 0;
  ASSERT_TRUE(set.FindResult(FerQtyDisplacement)->NodeValue(0, 2, 3, value));
  EXPECT_NEAR(value, 5.0, 1e-12) << "5e-3 m is 5 mm";
  ASSERT_TRUE(set.FindResult(FerQtyStress)->NodeValue(0, 1, 0, value));
  EXPECT_NEAR(value, 100e-6, 1e-15) << "100 Pa is 1e-4 N/mm2";
}

TEST_F(FrdReaderTest, ModesCarryTheirFrequenciesAndBucklingSkipsThePreloadState) {
  const std::string modes = Header(101, 0.0, 1) + kDisplacementHead + Values(1, {0, 0, 1}) + " -3\n" +
                            Header(102, 42.5, 1) + kDisplacementHead + Values(1, {0, 1, 0}) + " -3\n 9999\n";
  for (const auto& reader : kReaders) {
    SCOPED_TRACE(reader.name);
    FerResultSet vibration(CaeString("Modes")), buckling(CaeString("Buckling"));
    ASSERT_TRUE(Succeeded(reader.read(Write(modes), AnlVibration, CaeUnitSystem(), vibration)));
    EXPECT_EQ(vibration.NumSubSets(), 2);
    EXPECT_EQ(vibration.GetSubSet(1)->GetValue(), 42.5);
    EXPECT_EQ(vibration.SubSetUnits(), CaeUtFrequency);
    EXPECT_EQ(vibration.IsModal(), 1);
    ASSERT_TRUE(Succeeded(reader.read(Write(modes), AnlBuckling, CaeUnitSystem(), buckling)));
    ASSERT_EQ(buckling.NumSubSets(), 1);
    EXPECT_EQ(buckling.GetSubSet(0)->GetValue(), 42.5);
    double value = 0;
    ASSERT_TRUE(buckling.FindResult(FerQtyDisplacement)->NodeValue(0, 1, 1, value));
    EXPECT_EQ(value, 1.0) << "the mode's shape, not the preload's";
  }

  // A negative factor fills its columns and touches the set number: "  100CL  102-4.25000E+01".
  const std::string mixed = Header(101, 0.0, 1) + kDisplacementHead + Values(1, {0, 0, 1}) + " -3\n" +
                            Header(102, -42.5, 1) + kDisplacementHead + Values(1, {0, 1, 0}) + " -3\n" +
                            Header(103, 7.5, 1) + kDisplacementHead + Values(1, {1, 0, 0}) + " -3\n 9999\n";
  ASSERT_NE(mixed.find("  100CL  102-4.25000E+01"), std::string::npos);
  FerResultSet reversed(CaeString("Buckling"));
  ASSERT_TRUE(Succeeded(FrdReader::Read(Write(mixed), AnlBuckling, CaeUnitSystem(), reversed)));
  ASSERT_EQ(reversed.NumSubSets(), 2);
  EXPECT_EQ(reversed.GetSubSet(0)->GetValue(), -42.5);
  EXPECT_EQ(reversed.GetSubSet(1)->GetValue(), 7.5);
}

TEST_F(FrdReaderTest, DamagedFilesAreReportedWithTheirLineAndLeaveTheSetEmpty) {
  const std::string good = TwoCases();
  struct Row {
    std::string text;
    const char* why;
  };
  std::string badNumber = good;
  badNumber.replace(badNumber.find("4.00000E-03"), 11, "4.000x0E-03");
  std::string shortLine = good;
  shortLine.replace(shortLine.find(" 4.00000E-03"), 12, "");
  const Row rows[] = {
      {good.substr(0, good.size() / 2), "ends before"},
      {good.substr(0, good.find(" 9999")), "ends before"},
      // The end record is the file's end: a file that goes on, or a record of more digits, is no end.
      {good + good, "goes on after its end record"},
      {good.substr(0, good.find(" 9999")) + " 9999999\n", "ends before"},
      {badNumber, "number cannot be read"},
      {shortLine, "cut short"},
      {std::string(Header(101, 1.0)) + " -4  DISP        4    1\n -5  D1          1    2    1    0\n" + Values(1, {1}) +
           " -3\n 9999\n",
       "unexpected number of components"},
      {"", "ends before"},
  };
  for (const auto& reader : kReaders) {
    SCOPED_TRACE(reader.name);
    for (const Row& r : rows) {
      FerResultSet set(CaeString("Static"));
      const kestrum::Status read = reader.read(Write(r.text), AnlStress, CaeUnitSystem(), set);
      EXPECT_FALSE(read);
      EXPECT_NE(ProblemText(read).find(r.why), std::string::npos) << ProblemText(read);
      EXPECT_EQ(set.NumSubSets(), 0);
      EXPECT_EQ(set.NumResults(), 0);
    }
    FerResultSet set(CaeString("Static"));
    const kestrum::Status missing = reader.read((dir / "missing.frd").string(), AnlStress, CaeUnitSystem(), set);
    EXPECT_NE(ProblemText(missing).find("cannot be opened"), std::string::npos) << ProblemText(missing);
    EXPECT_NE(ProblemText(missing).find("missing.frd"), std::string::npos) << "the problem names the file";
    // A file whose read fails (the kernel's /proc/self/mem, EIO) is not taken for an empty one, and a
    // named pipe is not opened (it would wait for a writer).
    const struct {
      std::string path;
      const char* why;
    } unreadable[] = {{"/proc/self/mem", "/proc/self/mem: could not be read: Input/output error"},
                      {(dir / "pipe.frd").string(), "cannot be opened: it is a named pipe (FIFO), not a file"}};
    std::filesystem::remove(dir / "pipe.frd");
    ASSERT_EQ(::mkfifo((dir / "pipe.frd").c_str(), 0600), 0);
    for (const auto& file : unreadable) {
      FerResultSet none(CaeString("Static"));
      const kestrum::Status read = reader.read(file.path, AnlStress, CaeUnitSystem(), none);
      EXPECT_NE(ProblemText(read).find(file.why), std::string::npos) << ProblemText(read);
      EXPECT_EQ(none.NumSubSets(), 0);
    }
  }
}

TEST_F(FrdReaderTest, TheReaderGivesTheModelAResultSetOnlyForAGoodFile) {
  AnlModel model(CaeString("Stress"), AnlStress);
  CaeFerInterface ferInterface;
  std::unique_ptr<FerReader> damaged(ferInterface.Reader(CaeString(Write("    1C\n")), 0));
  damaged->SetModel(&model);
  EXPECT_EQ(damaged->Read(CaeUnitSystem()), 0);
  EXPECT_EQ(model.NumResultSets(), 0);
  EXPECT_TRUE(Logged(1, "damaged"));

  std::unique_ptr<FerReader> reader(ferInterface.Reader(CaeString(Write(TwoCases())), 0));
  reader->SetModel(&model);
  reader->AddResltCaseNames(CaeString("Run 1"), CaeString("Case"));
  ASSERT_EQ(reader->Read(CaeUnitSystem()), 1);
  ASSERT_EQ(model.NumResultSets(), 1);
  EXPECT_EQ(reader->ResultSet(), model.GetResultSet(0));
  EXPECT_EQ(model.GetResultSet(0)->Name(), "Run 1");
  EXPECT_EQ(model.GetResultSet(0)->NumSubSets(), 2);
}

// Given the job whose solve left the file, the reader first holds the files to the solve's record:
// results changed since are refused with the reason (and the refusal hook hears of it), with no
// result set made, and the job fails for it, so that it no longer reads as having results; a job
// without a record (its drawing saved before solves kept one) is read as its files stand, with a
// note on the command line.
TEST_F(FrdReaderTest, AJobsResultsAreReadOnlyWhileTheyAreTheFilesItsSolveRecorded) {
  CaeMsgCall::SetMsgLevel(0);  // the command line's notes
  static std::vector<std::string> refusals;
  refusals.clear();
  const FerReader::RefusalHook previous =
      FerReader::SetRefusalHook([](const CaeString& reported) { refusals.push_back(reported.Str()); });
  const std::string frd = Write(TwoCases());
  AnlSolveRecord record;
  record.files = {{"job.frd", IdentityOfBytes(TwoCases())}};
  struct Case {
    const char* what;
    bool recorded;
    std::string file;
    const char* said;  // in the refusal or the note
    int level;
  };
  std::string doubled = TwoCases();
  doubled.replace(doubled.find(" 3.00000E-03"), 12, " 6.00000E-03");
  const Case cases[] = {
      {"as solved", true, TwoCases(), "", 0},
      {"a displacement doubled", true, doubled,
       "they are not the files the solve of Run1 left and checked: job.frd has changed (its size is the same, its "
       "bytes are not)",
       1},
      {"no record", false, doubled, "The results of Run1 are read as their files stand", 0},
  };
  for (const Case& c : cases) {
    AnlModel model(CaeString("Stress"), AnlStress);
    std::ofstream(frd, std::ios::binary) << c.file;
    AnlDrvJob job;
    job.Create(CaeString((dir / "job").string()));
    job.SetName(CaeString("Run1"));
    job.SetStatus(AnlStatusDone);
    job.SetSolveRecord(c.recorded ? std::make_optional(record) : std::nullopt);
    CaeFerInterface ferInterface;
    std::unique_ptr<FerReader> reader(ferInterface.Reader(CaeString(frd), 0));
    reader->SetModel(&model);
    reader->SetJob(&job);
    const std::size_t refused = refusals.size();
    const int read = reader->Read(CaeUnitSystem());
    EXPECT_EQ(read, c.level == 1 ? 0 : 1) << c.what;
    EXPECT_EQ(model.NumResultSets(), c.level == 1 ? 0 : 1) << c.what;
    EXPECT_EQ(refusals.size(), refused + (c.level == 1 ? 1 : 0)) << c.what;
    if (*c.said) {
      EXPECT_TRUE(Logged(c.level, c.said)) << c.what;
    }
    EXPECT_EQ(job.HaveResults(), c.level == 1 ? 0 : 1) << c.what;
    EXPECT_EQ(job.Error(), c.level == 1 ? AnlJobError::FilesChanged : AnlJobError::None) << c.what;
  }
  ASSERT_FALSE(refusals.empty());
  EXPECT_NE(refusals.back().find("The results " + frd + " could not be read: they are not the files"),
            std::string::npos)
      << refusals.back();
  FerReader::SetRefusalHook(previous);
}

// Strain energy density keeps its value (energy per volume, converted as a stress); the error
// estimate, which the solver gives relative to each node's first principal stress, becomes a share
// of the case's peak von Mises stress: node 1 (tension 100, the peak) keeps its 20 %; node 2, in
// pure shear 50 (first principal 50, von Mises 50 sqrt 3), counts half of its 40 %, not 0.866.
TEST_F(FrdReaderTest, EnergyAndErrorEstimateAreReadByNode) {
  std::string text = "    1C\n    2C                             2                                     1\n";
  text += Values(1, {0, 0, 0}) + Values(2, {1, 0, 0}) + " -3\n";
  text += Header(101, 1.0) + kStressHead + Values(1, {100, 0, 0, 0, 0, 0}) + Values(2, {0, 0, 0, 50, 0, 0}) + " -3\n";
  text += Header(101, 1.0) + " -4  ENER        1    1\n -5  ENER        1    1    0    0\n" + Values(1, {2.5}) +
          Values(2, {0.5}) + " -3\n";
  text += Header(101, 1.0) + " -4  ERROR       1    1\n -5  STR(%)      1    1    0    0\n" + Values(1, {20}) +
          Values(2, {40}) + " -3\n 9999\n";
  FerResultSet set(CaeString("Static"));
  ASSERT_TRUE(Succeeded(FrdReader::Read(Write(text), AnlStress, CaeUnitSystem(), set)));
  FerResult* energy = set.FindResult(FerQtyStrainEnergy);
  FerResult* estimate = set.FindResult(FerQtyErrorEstimate);
  ASSERT_NE(energy, nullptr);
  ASSERT_NE(estimate, nullptr);
  EXPECT_EQ(energy->UnitType(), CaeUtStress);
  EXPECT_EQ(energy->Name(), "Strain Energy");
  EXPECT_EQ(estimate->UnitType(), CaeUtNone);
  EXPECT_EQ(estimate->NumComponents(), 1);
  double value = 0;
  ASSERT_TRUE(energy->NodeValue(0, 1, 0, value));
  EXPECT_DOUBLE_EQ(value, 2.5);
  ASSERT_TRUE(estimate->NodeValue(0, 1, 0, value));
  EXPECT_NEAR(value, 20.0, 1e-9);
  ASSERT_TRUE(estimate->NodeValue(0, 2, 0, value));
  EXPECT_NEAR(value, 40.0 * 50 / 100, 1e-9);
}

// The deck beside the results gives the applied loads of the steps that ask for them: each loaded
// node's *CLOAD values in force in the step (a node set named by them too, later lines replacing
// earlier ones, OP=NEW starting afresh), in native units and global axes (the loads of a node with
// axes of its own are along them: of the last *TRANSFORM naming it); a buckling run's modes all
// take its one step's. A deck that asks nothing gives none; one whose loads or axes cannot be read
// is a problem naming it, and the set stays empty.
TEST_F(FrdReaderTest, AppliedLoadsComeFromTheDeckBesideTheResults) {
  const std::string frd = Write(TwoCases());
  const std::string model = "*NODE\n1,0,0,0\n2,1,0,0\n*NSET, NSET=TIP\n2\n";
  const std::string firstStep = "*STEP\n*STATIC\n*CLOAD\nTIP,1,7\n2,1,10\n1,3,-4\n2,2,0\n*NODE FILE\nU\n";
  const std::string secondStep = "*STEP\n*STATIC\n*CLOAD, OP=NEW\n2,2,5\n*NODE FILE\nU\n";
  const std::string ask = "** OUTPUT APPLIED LOADS\n", end = "*END STEP\n";
  struct Row {
    const char* name;
    std::string deck;
    bool result;
    std::vector<long> ids;  // of each asking step's subset
    std::vector<double> values;
    int subsets;
  };
  const Row rows[] = {
      {"the first step asks",
       model + firstStep + ask + end + secondStep + end,
       true,
       {1, 2},
       {0, 0, -4, 4, 10, 0, 0, 10},
       1},
      {"the second step asks", model + firstStep + end + secondStep + ask + end, true, {2}, {0, 5, 0, 5}, 2},
      {"no step asks", model + firstStep + end + secondStep + end, false, {}, {}, 0},
      // Node 1 along axes a quarter turn about z; node 2, named again, and node 3 around the z axis.
      {"nodes with axes of their own",
       "*NODE\n1,0,0,0\n2,1,0,0\n3,0,2,0\n*NSET, NSET=TURNED\n1\n2\n*TRANSFORM, NSET=TURNED, TYPE=R\n0,1,0,-1,0,0\n"
       "*NSET, NSET=AROUND\n2\n3\n*TRANSFORM, NSET=AROUND, TYPE=C\n0,0,0,0,0,1\n*STEP\n*STATIC\n*CLOAD\n1,1,7\n"
       "2,2,10\n3,2,5\n3,3,1\n" +
           ask + end,
       true,
       {1, 2, 3},
       {0, 7, 0, 7, 0, 10, 0, 10, -5, 0, 1, std::sqrt(26.0)},
       1},
  };
  CaeUnitSystem dynes;  // 1e-5 N
  dynes.SetUnit(CaeUtForce, CaeDyne);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::ofstream(dir / "job.inp", std::ios::binary) << r.deck;
    FerResultSet set(CaeString("Static"));
    ASSERT_TRUE(Succeeded(FrdReader::Read(frd, AnlStress, dynes, set)));
    const FerResult* applied = set.FindResult(FerQtyAppliedLoad);
    ASSERT_EQ(applied != nullptr, r.result);
    if (!applied) continue;
    EXPECT_EQ(applied->Name(), "Applied Load");
    ASSERT_EQ(applied->NumNodalSubsets(), r.subsets);
    EXPECT_EQ(applied->NodeIds(r.subsets - 1), r.ids);
    const std::vector<double>& newtons = applied->NodeValues(r.subsets - 1);
    ASSERT_EQ(newtons.size(), r.values.size());
    for (std::size_t i = 0; i < newtons.size(); ++i)
      EXPECT_NEAR(newtons[i], 1e-5 * r.values[i], 1e-18) << "the file's dynes in newtons, value " << i;
    if (r.subsets == 2) {
      EXPECT_TRUE(applied->NodeIds(0).empty()) << "the first step did not ask";
    }
  }

  // Every mode of a buckling run shows the loads of its one step.
  const std::string modes = Header(101, 0.0, 1) + kDisplacementHead + Values(1, {0, 0, 1}) + " -3\n" +
                            Header(102, 2.5, 1) + kDisplacementHead + Values(1, {0, 1, 0}) + " -3\n" +
                            Header(103, 4.0, 1) + kDisplacementHead + Values(1, {1, 0, 0}) + " -3\n 9999\n";
  std::ofstream(dir / "job.inp", std::ios::binary) << model + "*STEP\n*BUCKLE\n2\n*CLOAD\n2,1,-10\n" + ask + end;
  FerResultSet buckling(CaeString("Buckling"));
  ASSERT_TRUE(Succeeded(FrdReader::Read(Write(modes), AnlBuckling, CaeUnitSystem(), buckling)));
  ASSERT_EQ(buckling.NumSubSets(), 2);
  const FerResult* reference = buckling.FindResult(FerQtyAppliedLoad);
  ASSERT_NE(reference, nullptr);
  ASSERT_EQ(reference->NumNodalSubsets(), 2);
  for (int mode = 0; mode < 2; ++mode) {
    EXPECT_EQ(reference->NodeIds(mode), std::vector<long>{2}) << "mode " << mode + 1;
    EXPECT_EQ(reference->NodeValues(mode), (std::vector<double>{-10, 0, 0, 10})) << "mode " << mode + 1;
  }

  const std::string step = "*STEP\n*STATIC\n*CLOAD\n2,1,10\n" + ask;
  for (const std::string& deck :
       {model + "*STEP\n*STATIC\n*CLOAD\n2,1,ten\n" + ask, model + "*TRANSFORM, NSET=TIP, TYPE=R\n0,1,0,0,2,0\n" + step,
        model + "*TRANSFORM, NSET=TIP, TYPE=C\n0,0,1,0,0,1\n" + step,
        model + "*TRANSFORM, NSET=TIP, TYPE=C\n0,0,0,0,0\n" + step}) {
    SCOPED_TRACE(deck);
    std::ofstream(dir / "job.inp", std::ios::binary) << deck;
    FerResultSet untouched(CaeString("Static"));
    const kestrum::Status damaged = FrdReader::Read(Write(TwoCases()), AnlStress, CaeUnitSystem(), untouched);
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.problem().file.find("job.inp"), std::string::npos) << ProblemText(damaged);
    EXPECT_NE(damaged.problem().message.find("applied loads"), std::string::npos) << ProblemText(damaged);
    EXPECT_EQ(untouched.NumResults(), 0);
    EXPECT_EQ(untouched.NumSubSets(), 0);
  }
}

// The deck beside the results names the restraints and the nodes they hold: a restraint's reaction
// is the solver's force at its nodes less the load applied there. A deck that asks for reactions
// but stops being read before the request (a load line without numbers), or whose restraint holds
// a node it does not define, is a problem naming the deck, and the set stays empty.
TEST_F(FrdReaderTest, ReactionsComeFromTheDeckOrItsProblemIsNamed) {
  const char* forceHead =
      " -4  FORC        4    1\n -5  F1          1    2    1    0\n -5  F2          1    2    2    0\n"
      " -5  F3          1    2    3    0\n -5  ALL         1    2    0    0    1ALL\n";
  // Node 1 held in every direction and loaded with (2, 0, 0) N, node 2 with (7, 0, -4) N: the
  // support takes (-9, 0, 4) N, and the solver's force at node 1 is that and its load.
  std::string frd = "    1C\n    2C                             2                                     1\n";
  frd += Values(1, {0, 0, 0}) + Values(2, {1, 0, 0}) + " -3\n";
  frd += Header(101, 1.0) + kDisplacementHead + Values(1, {0, 0, 0}) + Values(2, {1e-3, 0, -2e-3}) + " -3\n";
  frd += Header(101, 1.0) + forceHead + Values(1, {-7, 0, 4}) + Values(2, {7, 0, -4}) + " -3\n 9999\n";
  const std::string path = Write(frd);
  const std::string model = "*NODE\n1,0,0,0\n2,1,0,0\n*STEP\n*STATIC\n*BOUNDARY\n1,1,3\n*CLOAD\n1,1,2\n";
  const std::string ask = "** OUTPUT REACTION FORCES\n**REACTION RESTRAINT,1,Fixed\n";
  const std::string end = "*NODE FILE\nU,RF\n*END STEP\n";
  struct Row {
    const char* name;
    std::string deck;
    bool read;
  };
  const Row rows[] = {
      {"asked and read", model + "2,1,7\n2,3,-4\n" + ask + "**REACTION HELD,1,1,1,2,3\n" + end, true},
      {"a load line without numbers before the request",
       model + "2,1,seven\n" + ask + "**REACTION HELD,1,1,1,2,3\n" + end, false},
      {"a held node the deck does not define", model + "2,1,7\n2,3,-4\n" + ask + "**REACTION HELD,1,9,1,2,3\n" + end,
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::ofstream(dir / "job.inp", std::ios::binary) << r.deck;
    FerResultSet set(CaeString("Static"));
    const kestrum::Status read = FrdReader::Read(path, AnlStress, CaeUnitSystem(), set);
    if (r.read) {
      ASSERT_TRUE(Succeeded(read));
      ASSERT_EQ(set.NumReactionSubsets(), 1);
      const std::vector<FerResultSet::RestraintReaction>& totals = set.ReactionTotals(0);
      ASSERT_EQ(totals.size(), 1u);
      EXPECT_EQ(totals[0].restraint.Str(), "Fixed");
      EXPECT_EQ(totals[0].force, (std::array<double, 3>{-9, 0, 4}));
      const FerResult* reactions = set.FindResult(FerQtyReactionForce);
      ASSERT_NE(reactions, nullptr);
      EXPECT_EQ(reactions->NodeIds(0), std::vector<long>{1});
      continue;
    }
    ASSERT_FALSE(read);
    EXPECT_NE(read.problem().file.find("job.inp"), std::string::npos) << ProblemText(read);
    EXPECT_NE(read.problem().message.find("reaction forces"), std::string::npos) << ProblemText(read);
    EXPECT_EQ(set.NumResults(), 0);
    EXPECT_EQ(set.NumSubSets(), 0);
  }
}

// The printed output beside the results file gives each element's energy: the blocks of two
// element sets in one step merge, a set named again starts the next step, totals are passed over.
TEST_F(FrdReaderTest, ElementEnergiesComeFromThePrintedOutput) {
  const std::string frd = Write(TwoCases());
  const char* dat =
      "\n internal energy (element, energy) for set P1 and time  0.1000000E+01\n\n"
      "         1  2.000000E-03\n         2  1.000000E-03\n\n"
      " internal energy (element, energy) for set P2 and time  0.1000000E+01\n\n"
      "         7  5.000000E-04\n\n"
      " total internal energy for set P1 and time  0.1000000E+01\n\n        3.000000E-03\n\n"
      " internal energy (element, energy) for set P1 and time  0.2000000E+01\n\n"
      "         1  4.000000E-03\n";
  std::ofstream(dir / "job.dat", std::ios::binary) << dat;
  FerResultSet set(CaeString("Static"));
  ASSERT_TRUE(Succeeded(FrdReader::Read(frd, AnlStress, CaeUnitSystem(), set)));
  FerResult* energy = set.FindResult(FerQtyElementEnergy);
  ASSERT_NE(energy, nullptr);
  EXPECT_EQ(energy->UnitType(), CaeUtEnergy);
  ASSERT_EQ(energy->NumElementSubsets(), 2);
  EXPECT_EQ(energy->ElementIds(0), (std::vector<long>{1, 2, 7}));
  double value = 0;
  ASSERT_TRUE(energy->ElementValue(1, 1, 0, value));
  EXPECT_DOUBLE_EQ(value, 4e-3);
  EXPECT_FALSE(energy->ElementValue(1, 7, 0, value));
  EXPECT_FALSE(energy->NodeValue(0, 1, 0, value)) << "element values are not node values";

  std::ofstream(dir / "job.dat", std::ios::binary)
      << " internal energy (element, energy) for set P1 and time  0.1000000E+01\n\n         1  2.0E-0x\n";
  FerResultSet untouched(CaeString("Static"));
  const kestrum::Status damaged = FrdReader::Read(frd, AnlStress, CaeUnitSystem(), untouched);
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.problem().line, 3) << ProblemText(damaged);
  EXPECT_NE(damaged.problem().file.find("job.dat"), std::string::npos) << ProblemText(damaged);
  EXPECT_EQ(untouched.NumResults(), 0);
  EXPECT_EQ(untouched.NumSubSets(), 0);
}

// Stresses and strains printed at the integration points become element values: each
// element's points averaged, the file's XY XZ YZ order put as XY YZ ZX, von Mises first; a
// second step starts when the set's name comes back.
TEST_F(FrdReaderTest, ElementStressesAndStrainsAreAveragedOverTheirPoints) {
  const std::string frd = Write(TwoCases());
  const char* dat =
      "\n stresses (elem, integ.pnt.,sxx,syy,szz,sxy,sxz,syz) for set P1 and time  0.1000000E+01\n\n"
      "         4   1  1.000000E+02  0.000000E+00  0.000000E+00  0.000000E+00  2.000000E+00  6.000000E+00\n"
      "         4   2  3.000000E+02  0.000000E+00  0.000000E+00  0.000000E+00  4.000000E+00  8.000000E+00\n"
      "         9   1  0.000000E+00  0.000000E+00  0.000000E+00  5.000000E+01  0.000000E+00  0.000000E+00\n\n"
      " strains (elem, integ.pnt.,exx,eyy,ezz,exy,exz,eyz) for set P1 and time  0.1000000E+01\n\n"
      "         4   1  1.000000E-03 -3.000000E-04 -3.000000E-04  0.000000E+00  0.000000E+00  0.000000E+00\n\n"
      " stresses (elem, integ.pnt.,sxx,syy,szz,sxy,sxz,syz) for set P1 and time  0.2000000E+01\n\n"
      "         4   1 -1.000000E+01  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00\n";
  std::ofstream(dir / "job.dat", std::ios::binary) << dat;
  FerResultSet set(CaeString("Static"));
  ASSERT_TRUE(Succeeded(FrdReader::Read(frd, AnlStress, CaeUnitSystem(), set)));

  FerResult* stress = set.FindResult(FerQtyStress);
  ASSERT_NE(stress, nullptr);
  EXPECT_EQ(stress->NumNodalSubsets(), 1) << "the nodal values stay";
  ASSERT_EQ(stress->NumElementSubsets(), 2);
  EXPECT_EQ(stress->ElementIds(0), (std::vector<long>{4, 9}));
  struct Expected {
    int subset;
    long element;
    int component;
    double value;
  };
  const double mises4 = std::sqrt(200.0 * 200.0 + 3 * (7.0 * 7.0 + 3.0 * 3.0));
  const Expected stresses[] = {
      {0, 4, 0, mises4},
      {0, 4, 4, 200.0},
      {0, 4, 8, 7.0},  // YZ from the file's sixth value
      {0, 4, 9, 3.0},  // ZX from the file's fifth
      {0, 9, 0, 50.0 * std::sqrt(3.0)},
      {0, 9, 1, 50.0},
      {0, 9, 3, -50.0},
      {1, 4, 0, 10.0},
      {1, 4, 4, -10.0},
  };
  for (const Expected& e : stresses) {
    double value = 0;
    ASSERT_TRUE(stress->ElementValue(e.subset, e.element, e.component, value)) << e.element;
    EXPECT_NEAR(value, e.value, 1e-9 * std::max(1.0, std::abs(e.value)))
        << "subset " << e.subset << " element " << e.element << " component " << e.component;
  }

  FerResult* strain = set.FindResult(FerQtyStrain);
  ASSERT_NE(strain, nullptr) << "made though the results file had no strains";
  EXPECT_EQ(strain->UnitType(), CaeUtStrain);
  EXPECT_EQ(strain->NumNodalSubsets(), 0);
  double value = 0;
  ASSERT_TRUE(strain->ElementValue(0, 4, 0, value));
  const double mean = (1e-3 - 6e-4) / 3, axial = 1e-3 - mean, lateral = -3e-4 - mean;
  EXPECT_NEAR(value, std::sqrt(2.0 / 3.0 * (axial * axial + 2 * lateral * lateral)), 1e-12) << "the equivalent strain";
  EXPECT_FALSE(strain->ElementValue(0, 9, 0, value));
}

TEST_F(FrdReaderTest, ADamagedElementStressLineLeavesTheSetEmpty) {
  const std::string frd = Write(TwoCases());
  const char* damaged[] = {
      "         4   1  1.0E+02  0.0E+00  0.0E+00  0.0E+00  2.0E+00\n",           // a value short
      "         4  1.0E+02  0.0E+00  0.0E+00  0.0E+00  2.0E+00  6.0E+00\n",      // no point
      "         4   1  1.0E+02  0.0E+00  0.0E+00  0.0E+00  2.0E+00  6.0E+0x\n",  // unreadable
  };
  for (const char* line : damaged) {
    std::ofstream(dir / "job.dat", std::ios::binary)
        << " stresses (elem, integ.pnt.,sxx,syy,szz,sxy,sxz,syz) for set P1 and time  0.1E+01\n\n"
        << line;
    FerResultSet untouched(CaeString("Static"));
    const kestrum::Status damaged = FrdReader::Read(frd, AnlStress, CaeUnitSystem(), untouched);
    ASSERT_FALSE(damaged) << line;
    EXPECT_EQ(damaged.problem().line, 3) << ProblemText(damaged);
    EXPECT_NE(damaged.problem().message.find("an element's stress"), std::string::npos) << ProblemText(damaged);
    EXPECT_EQ(untouched.NumResults(), 0);
    EXPECT_EQ(untouched.NumSubSets(), 0);
  }
}

// A tetrahedron of four nodes (coordinates in mm) and its element, with one displacement case.
std::string OneTet(
    const std::string& elementLines = " -1         7    3    0    1\n -2         1         2         3         4\n") {
  std::string text = "    1C\n    2C                             4                                     1\n";
  text += Values(1, {0, 0, 0}) + Values(2, {10, 0, 0}) + Values(3, {0, 10, 0}) + Values(4, {0, 0, 10}) + " -3\n";
  text += "    3C                             1                                     1\n" + elementLines + " -3\n";
  text += Header(101, 1.0, 4) + kDisplacementHead + Values(1, {0, 0, 0}) + Values(2, {1, 0, 0}) + Values(3, {0, 0, 0}) +
          Values(4, {0, 0, 0}) + " -3\n";
  return text + " 9999\n";
}

// The deck the tetrahedron was computed from, with the given step keyword and ids.
std::string Deck(const char* step, const char* nodes = "1, 0, 0, 0\n2, 10, 0, 0\n3, 0, 10, 0\n4, 0, 0, 10\n",
                 const char* elements = "7, 1, 2, 3, 4\n") {
  return std::string("** a deck\n*NODE, NSET=NALL\n") + nodes + "*ELEMENT, TYPE=C3D4, ELSET=P1\n" + elements +
         "*MATERIAL, NAME=M1\n*ELASTIC\n210000, 0.3\n*STEP\n" + step + "\n*END STEP\n";
}

TEST_F(FrdReaderTest, TheFilesMeshIsKeptWithTheSetInNativeUnits) {
  FerResultSet set(CaeString("Static"));
  CaeUnitSystem millimetres;
  millimetres.SetUnit(CaeUtLength, CaeMillimeter);
  ASSERT_TRUE(Succeeded(FrdReader::Read(Write(OneTet()), AnlStress, millimetres, set)));
  const FerMesh* mesh = set.Mesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->nodeIds, (std::vector<long>{1, 2, 3, 4}));
  EXPECT_DOUBLE_EQ(mesh->coordinates[3], 0.01) << "10 mm";
  EXPECT_EQ(mesh->elementIds, (std::vector<long>{7}));
  EXPECT_EQ(mesh->elementTypes, (std::vector<int>{FerMesh::kTet4}));
  EXPECT_EQ(mesh->elementStarts, (std::vector<std::size_t>{0, 4}));
  EXPECT_EQ(mesh->elementNodes, (std::vector<long>{1, 2, 3, 4}));
  set.Clear();
  EXPECT_EQ(set.Mesh(), nullptr) << "a cleared set keeps no mesh";
}

TEST_F(FrdReaderTest, DamagedElementBlocksAreReportedAndLeaveTheSetEmpty) {
  struct Row {
    std::string elements;
    const char* why;
  };
  const Row rows[] = {
      {" -1         7   99    0    1\n -2         1         2         3         4\n", "type the reader does not know"},
      {" -1         7    3    0    1\n -2         1         2         3\n", "nodes are cut short"},
      {" -1         7    3    0    1\n -2         1         2         3         4         5\n", "more nodes than"},
      {" -1         7    3    0    1\n -2         1         2         3         9\n", "names node 9"},
      {" -2         1         2         3         4\n", "unexpected line in the element block"},
  };
  for (const Row& r : rows) {
    FerResultSet set(CaeString("Static"));
    const kestrum::Status read = FrdReader::Read(Write(OneTet(r.elements)), AnlStress, CaeUnitSystem(), set);
    EXPECT_FALSE(read) << r.why;
    EXPECT_NE(ProblemText(read).find(r.why), std::string::npos) << ProblemText(read);
    EXPECT_EQ(set.Mesh(), nullptr);
    EXPECT_EQ(set.NumResults(), 0);
  }
  std::string infinite = OneTet();
  infinite.replace(infinite.find(" 1.00000E+01"), 12, "         inf");
  FerResultSet set(CaeString("Static"));
  EXPECT_NE(ProblemText(FrdReader::Read(Write(infinite), AnlStress, CaeUnitSystem(), set)).find("not a finite"),
            std::string::npos);
}

TEST_F(FrdReaderTest, TheDecksStepGivesTheTypeAndItsIdsMustBeTheFiles) {
  const std::string frd = Write(OneTet());
  struct Row {
    std::string deck;
    int type;  // -1: refused
    const char* why;
  };
  const Row rows[] = {
      {Deck("*STATIC"), AnlStress, ""},
      {Deck("*FREQUENCY\n3"), AnlVibration, ""},
      {Deck("*BUCKLE\n2"), AnlBuckling, ""},
      {Deck("*HEAT TRANSFER, STEADY STATE"), AnlHeatTransfer, ""},
      {Deck("*static"), AnlStress, ""},
      {Deck("*BOUNDARY"), -1, "no analysis step"},
      {Deck("*STATIC", "1, 0, 0, 0\n2, 10, 0, 0\n3, 0, 10, 0\n"), -1, "nodes are not the nodes"},
      {Deck("*STATIC", "1, 0, 0, 0\n2, 10, 0, 0\n3, 0, 10, 0\n4, 0, 0, 10\n", "8, 1, 2, 3, 4\n"), -1,
       "elements are not the elements"},
      {Deck("*STATIC", "x, 0, 0, 0\n"), -1, "without a number"},
  };
  for (const Row& r : rows) {
    const std::string deck = (dir / "job.inp").string();
    std::ofstream(deck) << r.deck;
    const kestrum::Result<AnlType> type = FrdReader::CheckAgainstDeck(frd, deck);
    if (r.type >= 0) {
      ASSERT_TRUE(type) << r.deck;
      EXPECT_EQ(*type, r.type) << r.deck;
    } else {
      ASSERT_FALSE(type) << r.deck;
      EXPECT_NE(type.problem().Describe().find(r.why), std::string::npos) << type.problem().Describe();
    }
  }
}

TEST_F(FrdReaderTest, AConversionCopiesTheResultsIntoTheJobsFolderInSiUnitsOrSaysWhyNot) {
  const std::string frd = Write(OneTet());
  const std::string deck = (dir / "user.inp").string();
  std::ofstream(deck) << Deck("*FREQUENCY\n1");
  std::filesystem::create_directories(dir / "work");
  AnlDrvJob job;
  job.Create(CaeString((dir / "work" / "XdbJob99").string()));
  job.DeckName(CaeString(deck));
  job.AnalysisDB(CaeString(frd));
  CaeUnitSystem inches;
  inches.SetUnit(CaeUtLength, CaeInch);
  job.SetUnitSystem(inches);
  CaeString message;
  ASSERT_EQ(job.DoConvert(message), 0) << message.Str();
  EXPECT_EQ(job.ConvertedType(), AnlVibration);
  EXPECT_EQ(job.UnitSystem(), CaeUnitSystem()) << "SI";
  EXPECT_EQ(kestrum::test::readFile(job.ResultsFile().Str()), kestrum::test::readFile(frd));

  AnlDrvJob refused;
  refused.Create(CaeString((dir / "work" / "Other").string()));
  refused.DeckName(CaeString(frd));  // not a deck
  refused.AnalysisDB(CaeString(frd));
  EXPECT_NE(refused.DoConvert(message), 0);
  EXPECT_NE(message.Str().find("no analysis step"), std::string::npos) << message.Str();
  EXPECT_FALSE(std::filesystem::exists(refused.ResultsFile().Str())) << "nothing copied";
  EXPECT_EQ(refused.ConvertedType(), -1);
}

// A block must give values at as many nodes as its header announces, each a node of the mesh and
// each once; fewer nodes than the mesh has are by design when the header says so (the deck asked
// for output on a node set).
TEST_F(FrdReaderTest, ABlockMustGiveTheNodesItsHeaderAnnouncesAtNodesOfTheMesh) {
  using solved_tets::kLoaded;
  using solved_tets::Row;
  const std::vector<Row>& all = kLoaded.displacements;
  const std::vector<Row> firstThree(all.begin(), all.begin() + 3);
  std::vector<Row> unknownNode = all, repeatedNode = all;
  unknownNode[4].node = 9;
  repeatedNode[4].node = 4;
  struct Case {
    const char* what;
    std::string frd;
    std::size_t nodes;  // read at so many nodes; 0: refused
    const char* why;
  };
  const Case cases[] = {
      {"every node", solved_tets::Frd(kLoaded, all), 5, ""},
      {"two nodes cut out", solved_tets::Frd(kLoaded, firstThree), 0,
       "the Displacement (DISP) block of result case 101 gives values at 3 nodes where its header announces 5"},
      {"three nodes given and announced", solved_tets::Frd(kLoaded, firstThree, 3), 3, ""},
      {"a node the mesh lacks", solved_tets::Frd(kLoaded, unknownNode), 0,
       "gives values at 1 node the mesh does not hold (node 9 among them)"},
      {"a node given twice", solved_tets::Frd(kLoaded, repeatedNode), 0,
       "gives 1 node a second value (node 4 among them)"},
  };
  for (const Case& c : cases) {
    FerResultSet set(CaeString("Static"));
    const kestrum::Status read = FrdReader::Read(Write(c.frd), AnlStress, CaeUnitSystem(), set);
    if (c.nodes) {
      ASSERT_TRUE(Succeeded(read)) << c.what;
      EXPECT_EQ(set.FindResult(FerQtyDisplacement)->NodeIds(0).size(), c.nodes) << c.what;
      continue;
    }
    EXPECT_FALSE(read) << c.what << ": read";
    if (read) continue;
    EXPECT_NE(ProblemText(read).find(c.why), std::string::npos) << c.what << ": " << ProblemText(read);
    EXPECT_EQ(set.NumSubSets(), 0) << c.what;
  }
}

// The node and element blocks hold what their headers announce, each id once; a result block of a
// file without a mesh still gives each node one value. Such a file is refused and leaves the set
// empty: a node block padded with repeated nodes (a Concept run's densities were then written at
// every repeat and no longer read back) would otherwise give values to nodes twice over.
TEST_F(FrdReaderTest, NodeAndElementBlocksHoldWhatTheyAnnounceEachIdOnce) {
  const std::string nodeHeader = "    2C                             4                                     1\n";
  const std::string elementHeader = "    3C                             1                                     1\n";
  const std::string tet = " -1         7    3    0    1\n -2         1         2         3         4\n";
  auto withNodes = [&](const std::string& header, const std::string& lines) {
    std::string text = OneTet();
    const std::size_t from = text.find(nodeHeader), to = text.find(" -3\n", from);
    return text.replace(from, to - from, header + lines);
  };
  auto withElements = [&](const std::string& header, const std::string& lines) {
    std::string text = OneTet();
    const std::size_t from = text.find(elementHeader), to = text.find(" -3\n", from);
    return text.replace(from, to - from, header + lines);
  };
  const std::string fourNodes =
      Values(1, {0, 0, 0}) + Values(2, {10, 0, 0}) + Values(3, {0, 10, 0}) + Values(4, {0, 0, 10});
  std::string withoutMesh =
      Header(101, 1.0, 2) + kDisplacementHead + Values(1, {0, 0, 0}) + Values(1, {1, 0, 0}) + " -3\n 9999\n";
  struct Case {
    const char* what;
    std::string frd;
    const char* why;  // empty: read
  };
  const Case cases[] = {
      {"as written", OneTet(), ""},
      {"a node more than announced", withNodes(nodeHeader, fourNodes + Values(5, {1, 1, 1})),
       "the node block announces 4 nodes and holds 5"},
      {"a node fewer",
       withNodes("    2C                             5                                     1\n", fourNodes),
       "the node block announces 5 nodes and holds 4"},
      {"a node given twice", withNodes(nodeHeader, fourNodes + Values(2, {10, 0, 0})),
       "the node block gives node 2 a second time"},
      {"a node block without its count", withNodes("    2C\n", fourNodes), "the node block's header is incomplete"},
      {"an element more than announced",
       withElements(elementHeader, tet + " -1         8    3    0    1\n"
                                         " -2         1         2         3         4\n"),
       "the element block announces 1 element and holds 2"},
      {"an element given twice",
       withElements("    3C                             2                                     1\n", tet + tet),
       "the element block gives element 7 a second time"},
      {"a value block repeating a node, no mesh", "    1C\n" + withoutMesh,
       "the Displacement (DISP) block of result case 101 gives 1 node a second value (node 1 among them)"},
  };
  for (const Case& c : cases) {
    FerResultSet set(CaeString("Static"));
    const kestrum::Status read = FrdReader::Read(Write(c.frd), AnlStress, CaeUnitSystem(), set);
    if (!*c.why) {
      EXPECT_TRUE(Succeeded(read)) << c.what;
      continue;
    }
    ASSERT_FALSE(read) << c.what;
    EXPECT_NE(ProblemText(read).find(c.why), std::string::npos) << c.what << ": " << ProblemText(read);
    EXPECT_EQ(set.NumSubSets(), 0) << c.what;
    EXPECT_EQ(set.Mesh(), nullptr) << c.what;
    EXPECT_FALSE(FrdReader::ReadMesh(Write(c.frd))) << c.what << ": the mesh alone is refused too";
  }
}

// The printed output beside the results holds every block of element values its deck asks for,
// every element of the block's set once with as many integration points as the others of its
// type: printed output cut short reads line by line, so a block that ends early, a block that is
// missing and a last line cut within a number are each refused, with the file and line, and leave
// the set empty. Without the deck the blocks are still read whole, each element once.
TEST_F(FrdReaderTest, PrintedOutputMustHoldEveryBlockItsDeckAsksForWhole) {
  using solved_tets::kLoaded;
  const std::string frd = Write(solved_tets::Frd(kLoaded, kLoaded.displacements));
  const std::string energies = solved_tets::Dat(kLoaded);
  std::string deckWithStresses = kLoaded.deck;
  const std::string energyPrint = "*EL PRINT, ELSET=P1\nELSE\n";
  deckWithStresses.replace(deckWithStresses.find(energyPrint), energyPrint.size(),
                           energyPrint + "*EL PRINT, ELSET=P1\nS\n");
  const std::string stressHead =
      "\n stresses (elem, integ.pnt.,sxx,syy,szz,sxy,sxz,syz) for set P1 and time  0.1E+01\n\n";
  auto stress = [](long element, int point) {
    char line[128];
    std::snprintf(line, sizeof line, "%10ld%4d  1.0E+02  0.0E+00  0.0E+00  0.0E+00  2.0E+00  6.0E+00\n", element,
                  point);
    return std::string(line);
  };
  const std::string bothElements = stressHead + stress(1, 1) + stress(2, 1);
  struct Case {
    const char* what;
    std::string deck;  // empty: no deck beside the results
    std::string dat;
    const char* why;  // empty: read
    int line;
  };
  const Case cases[] = {
      {"energies as printed", kLoaded.deck, energies, "", 0},
      {"energies and stresses as printed", deckWithStresses, energies + bothElements, "", 0},
      {"the energies cut after their first element", kLoaded.deck, energies.substr(0, energies.rfind("         2")),
       "the element energies of set P1 for result case 1 give 1 of the set's 2 elements (element 2 among those "
       "missing)",
       2},
      {"the stresses missing", deckWithStresses, energies,
       "the printed output holds no stresses of set P1 for result case 1, which the deck asks for", 0},
      {"a last line cut within a number", deckWithStresses,
       (energies + bothElements).substr(0, (energies + bothElements).size() - 2), "ends within a line", 10},
      {"an element with a point more than its kind", deckWithStresses, energies + bothElements + stress(2, 2),
       "give element 2 2 integration point(s) where element 1 of its type C3D4 has 1", 7},
      {"an element the set does not hold", deckWithStresses, energies + bothElements + stress(3, 1),
       "give element 3, which the set does not hold", 7},
      {"an element's energy given twice, no deck", "", energies + "         2  1.000000E+00\n",
       "the element energies of set P1 give element 2 a second time", 6},
      {"points not numbered from 1, no deck", "", stressHead + stress(1, 2), "begin element 1 at point 2", 4},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir / "job.inp");
    if (!c.deck.empty()) std::ofstream(dir / "job.inp") << c.deck;
    std::ofstream(dir / "job.dat", std::ios::binary) << c.dat;
    FerResultSet set(CaeString("Static"));
    const kestrum::Status read = FrdReader::Read(frd, AnlStress, CaeUnitSystem(), set);
    if (!*c.why) {
      EXPECT_TRUE(Succeeded(read)) << c.what;
      continue;
    }
    ASSERT_FALSE(read) << c.what;
    EXPECT_NE(ProblemText(read).find(c.why), std::string::npos) << c.what << ": " << ProblemText(read);
    EXPECT_EQ(read.problem().file, (dir / "job.dat").string()) << c.what;
    EXPECT_EQ(read.problem().line, c.line) << c.what << ": " << ProblemText(read);
    EXPECT_EQ(set.NumSubSets(), 0) << c.what;
  }
}

// An imported results file is checked against the printed output beside it where its deck is a
// linear static one: half the work of the nodal forces on the displacements must be the strain
// energy of the elements. Where the deck heats the body the two differ by design and nothing is
// checked; without the printed output there is nothing to check against.
TEST_F(FrdReaderTest, AnImportWhoseDisplacementsDoNotGiveItsStrainEnergyIsRefused) {
  using solved_tets::kHeated;
  using solved_tets::kLoaded;
  struct Case {
    const char* what;
    const solved_tets::Solved& solved;
    double factor;    // on the displacements
    bool printed;     // the printed energies lie beside the results file
    const char* why;  // empty: imported
  };
  const Case cases[] = {
      {"as solved", kLoaded, 1.0, true, ""},
      {"displacements doubled", kLoaded, 2.0, true, "is not the strain energy of the elements (0.7324)"},
      {"displacements halved", kLoaded, 0.5, true, "1/2 f.u = 0.3662"},
      {"doubled, but no printed energies", kLoaded, 2.0, false, ""},
      {"heated, as solved", kHeated, 1.0, true, ""},
  };
  std::filesystem::create_directories(dir / "work");
  int jobs = 0;
  for (const Case& c : cases) {
    const std::filesystem::path user = dir / ("user" + std::to_string(++jobs));
    std::filesystem::create_directories(user);
    std::ofstream(user / "solved.frd") << solved_tets::Frd(c.solved,
                                                           solved_tets::Scaled(c.solved.displacements, c.factor));
    if (c.printed) std::ofstream(user / "solved.dat") << solved_tets::Dat(c.solved);
    std::ofstream(user / "solved.inp") << c.solved.deck;
    AnlDrvJob job;
    job.Create(CaeString((dir / "work" / ("Import" + std::to_string(jobs))).string()));
    job.DeckName(CaeString((user / "solved.inp").string()));
    job.AnalysisDB(CaeString((user / "solved.frd").string()));
    CaeString message;
    const int failed = job.DoConvert(message);
    if (!*c.why) {
      EXPECT_EQ(failed, 0) << c.what << ": " << message.Str();
      continue;
    }
    EXPECT_NE(failed, 0) << c.what;
    EXPECT_NE(message.Str().find(c.why), std::string::npos) << c.what << ": " << message.Str();
    EXPECT_NE(message.Str().find("result case 1"), std::string::npos) << c.what << ": " << message.Str();
    EXPECT_FALSE(std::filesystem::exists(job.ResultsFile().Str())) << c.what << ": nothing copied";
  }
}

// The set keeps the solver's nodal forces of a case where they agree with its displacements and
// energies, for its data file to be checked by; elsewhere it keeps none and reads as before.
TEST_F(FrdReaderTest, TheSetKeepsTheNodalForcesOnlyWhereTheyAgreeWithTheEnergy) {
  using solved_tets::kHeated;
  using solved_tets::kLoaded;
  struct Case {
    const char* what;
    const solved_tets::Solved& solved;
    double factor;
    std::size_t kept;
  };
  const Case cases[] = {
      {"as solved", kLoaded, 1.0, 5}, {"displacements doubled", kLoaded, 2.0, 0}, {"heated", kHeated, 1.0, 0}};
  for (const Case& c : cases) {
    std::ofstream((dir / "job.dat").string()) << solved_tets::Dat(c.solved);
    const std::string frd = Write(solved_tets::Frd(c.solved, solved_tets::Scaled(c.solved.displacements, c.factor)));
    FerResultSet set(CaeString("Static"));
    ASSERT_TRUE(Succeeded(FrdReader::Read(frd, AnlStress, CaeUnitSystem(), set))) << c.what;
    EXPECT_EQ(set.GetNodalForces(0).ids.size(), c.kept) << c.what;
    if (c.kept) {
      EXPECT_DOUBLE_EQ(set.GetNodalForces(0).values[12], 10.0) << c.what << ": node 5 along x";
    }
  }
}

}  // namespace
