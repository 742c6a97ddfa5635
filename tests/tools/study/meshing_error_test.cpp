// The design doctor's meshing error on models whose answers are known: a table of studies, each
// solved through the engine and held to its closed form, then judged as the host's results window
// judges a set (FerDoctor::TestQuality against the 10 % it allows by default). Exact and converged
// answers get no warning and a figure over the body below what is allowed; a field that is zero
// or uniform to round-off reads 0 % in the doctor's own test too. A mesh too coarse for its part
// gets the warning, its answer shown to be off against the same closed form.
//
// Every model gives its element size: the figures do not follow the mesher's defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "Study.h"
#include "amg/CaeConfig.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/FerDoctor.h"
#include "fea/FerResult.h"
#include "fea_fixture.h"
#include "test_env.h"

namespace {

// Steel and copper as the studies give them (SI).
constexpr double kSteelModulus = 2.1e11, kSteelDensity = 7850.0;
const std::string kSteel = "material steel 2.1e11 0.3 7850\n";
const std::string kCopper = "material copper 1.1e11 0.34 8900 400 1.7e-5 385\n";

// What a row's solve left: the summary, and the doctor's judgment of its result set.
struct Judged {
  study::Summary summary;
  int status = kFerNotJudged;  // the doctor's meshing-error test against its default allowance
  double largest = 0.0;        // its maximum computed error (percent)
  std::optional<FerResultSet::MeshingError> kept;
  std::string warning;
  // The largest value of the solver's error estimate the set holds once judged (what its picture
  // shows); NaN without one.
  double errorPicture = std::nan("");
  // The temperatures or displacements at every node (x, y, z, value), for closed forms by place.
  std::vector<std::array<double, 4>> nodal;
};

struct Row {
  const char* name;
  std::string study;
  int nodalQuantity;  // FerQtyTemperature (value) or FerQtyDisplacement (its magnitude)
  // Holds the row's answer to its closed form; adds a failure naming the figure when it is off.
  void (*closedForm)(const Judged&);
  bool warned;    // a mesh too coarse: the warning, else none
  bool roundOff;  // exact, with a field that is round-off: both figures 0
};

// The node values of `quantity` in the set (first subset), each with its node's place.
std::vector<std::array<double, 4>> NodalValues(const FerResultSet& set, int quantity) {
  std::vector<std::array<double, 4>> out;
  const FerResult* result = set.FindResult(quantity);
  const FerMesh* mesh = set.Mesh();
  if (!result || !mesh || result->NumNodalSubsets() == 0) return out;
  const int component = quantity == FerQtyDisplacement ? 3 : 0;
  for (int i = 0; i < mesh->NumNodes(); ++i) {
    double value = 0.0;
    if (!result->NodeValue(0, mesh->nodeIds[i], component, value)) continue;
    out.push_back({mesh->coordinates[i * 3], mesh->coordinates[i * 3 + 1], mesh->coordinates[i * 3 + 2], value});
  }
  return out;
}

// The largest magnitude of a result's first component over its nodal subsets.
double PeakOf(const FerResult& result) {
  double peak = 0.0;
  for (int s = 0; s < result.NumNodalSubsets(); ++s) {
    const std::vector<double>& values = result.NodeValues(s);
    for (std::size_t i = 0; i < values.size(); i += result.NumComponents()) peak = std::max(peak, std::fabs(values[i]));
  }
  return peak;
}

// A plate held at 300 K on one face and insulated elsewhere: 300 K at every node.
void Uniform300(const Judged& j) {
  ASSERT_FALSE(j.nodal.empty());
  for (const auto& n : j.nodal) ASSERT_NEAR(n[3], 300.0, 1e-6) << "at " << n[0] << ", " << n[1] << ", " << n[2];
}

// A column moved 1 mm along x by its base and held nowhere else: every node moves 1 mm, and no
// stress comes of it.
void MovedRigidly(const Judged& j) {
  ASSERT_FALSE(j.nodal.empty());
  for (const auto& n : j.nodal) ASSERT_NEAR(n[3], 1e-3, 1e-9) << "at " << n[0] << ", " << n[1] << ", " << n[2];
  EXPECT_LT(j.summary.maxVonMises, 1.0) << "Pa: round-off against the 1 GPa a 1 mm stretch of it would make";
}

// A 20 mm cube held at 300 K at x = 0 and 350 K at x = 20 mm, insulated elsewhere: the
// temperature falls straight between them, 325 K at the centre.
void StraightFall(const Judged& j) {
  ASSERT_FALSE(j.nodal.empty());
  for (const auto& n : j.nodal) ASSERT_NEAR(n[3], 300.0 + 50.0 * n[0] / 0.02, 1e-3) << "at x = " << n[0];
}

// The cantilever 200 mm long, 20 mm wide and 10 mm deep, 100 N down at its free end: the tip
// deflection F L^3 / (3 E I) (Euler-Bernoulli; shear adds 0.2 %) = 0.762 mm.
void CantileverTip(const Judged& j) {
  const double inertia = 0.02 * std::pow(0.01, 3) / 12.0;
  const double expected = 100.0 * std::pow(0.2, 3) / (3.0 * kSteelModulus * inertia);
  EXPECT_NEAR(j.summary.maxDisplacement, expected, 0.01 * expected);
}

// Its first frequency, bent across its depth: (1.8751^2 / 2 pi) sqrt(E I / (rho A L^4)) = 208.9 Hz.
void CantileverFrequency(const Judged& j) {
  const double inertia = 0.02 * std::pow(0.01, 3) / 12.0, area = 0.02 * 0.01;
  const double expected = 1.8751 * 1.8751 / (2.0 * std::numbers::pi) *
                          std::sqrt(kSteelModulus * inertia / (kSteelDensity * area * std::pow(0.2, 4)));
  ASSERT_FALSE(j.summary.frequencies.empty());
  EXPECT_NEAR(j.summary.frequencies[0], expected, 0.01 * expected);
}

// A column 500 mm tall of 20 mm square section, fixed at its base and pushed down by 1000 N at its
// top: Euler's load pi^2 E I / (4 L^2) = 27,631 N, so the factor 27.63.
void ColumnFactor(const Judged& j) {
  const double inertia = std::pow(0.02, 4) / 12.0;
  const double expected = std::numbers::pi * std::numbers::pi * kSteelModulus * inertia / (4.0 * 0.5 * 0.5) / 1000.0;
  ASSERT_FALSE(j.summary.bucklingFactors.empty());
  EXPECT_NEAR(j.summary.bucklingFactors[0], expected, 0.01 * expected);
}

// The thin wall: 1.5 mm thick and 44 mm high on a base 80 x 40 x 6 mm held underneath, 20 N
// sideways on its top. Its root bends with M c / I = 20 N * 44 mm * 0.75 mm / (40 * 1.5^3 / 12 mm^4)
// = 58.7 MPa (a beam's, without the root fillet's rise); elements of 4 mm, more than twice the
// wall, fall more than 5 % short of even that.
void ThinWallShort(const Judged& j) {
  const double bending = 20.0 * 0.044 * 0.75e-3 / (0.04 * std::pow(1.5e-3, 3) / 12.0);
  EXPECT_LT(j.summary.maxVonMises, 0.95 * bending) << "Pa: the coarse mesh's peak stays well below M c / I";
}

const Row kRows[] = {
    {"PlateHeldAtOneTemperature",
     "geometry box 0.1 0.1 0.01\n" + kCopper + "analysis heat\nmesh 0.01\ntemperature z=min 300\n", FerQtyTemperature,
     Uniform300, false, true},
    {"ColumnMovedRigidly",
     "geometry box 0.02 0.02 0.2\n" + kSteel + "analysis static\nmesh 0.01\ndisplacement z=min 0.001 0 0\n",
     FerQtyDisplacement, MovedRigidly, false, true},
    {"CubeInHeatAt2_5mm",
     "geometry box 0.02 0.02 0.02\n" + kCopper +
         "analysis heat\nmesh 0.0025\ntemperature x=min 300\ntemperature x=max 350\n",
     FerQtyTemperature, StraightFall, false, false},
    {"CantileverAt4mm",
     "geometry box 0.2 0.02 0.01\n" + kSteel + "analysis static\nmesh 0.004\nrestrain x=min\nforce x=max 0 0 -100\n", 0,
     CantileverTip, false, false},
    {"CantileverFrequencyAt4mm",
     "geometry box 0.2 0.02 0.01\n" + kSteel + "analysis frequency\nmodes 1\nmesh 0.004\nrestrain x=min\n", 0,
     CantileverFrequency, false, false},
    {"ColumnBucklingAt10mm",
     "geometry box 0.02 0.02 0.5\n" + kSteel +
         "analysis buckling\nmodes 1\nmesh 0.01\nrestrain z=min\nforce z=max 0 0 -1000\n",
     0, ColumnFactor, false, false},
    {"ThinWallAt4mm",
     "part thin_wall.part mm\n" + kSteel + "analysis static\nmesh 0.004\nrestrain base/bottom\nforce wall/top 20 0 0\n",
     0, ThinWallShort, true, false},
};

class MeshingErrorTest : public FeaTest, public testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  }

  Judged Solve(const Row& row) {
    Judged judged;
    // Named beside the fixtures, so that a part file is found there.
    const std::filesystem::path file = kestrum::test::sourcePath("tests/tools/study/fixtures") / "row.study";
    const kestrum::Result<study::Description> parsed = study::ParseStudy(row.study, file);
    EXPECT_TRUE(parsed.ok()) << (parsed ? "" : parsed.problem().Describe());
    if (!parsed) return judged;
    const kestrum::Result<study::Summary> summary =
        study::Run(*parsed, work.path(), nullptr, [&](AnlModel& model, FerResultSet& set) {
          FerDoctor doctor(&set, &model);
          judged.status = doctor.TestQuality(set.AnalType(), kFerDefaultMaxMeshingError);
          judged.largest = doctor.MaxError();
          judged.kept = set.GetMeshingError();
          judged.warning = FerMeshingErrorWarning(set);
          if (const FerResult* error = set.FindResult(FerQtyErrorEstimate)) judged.errorPicture = PeakOf(*error);
          if (row.nodalQuantity) judged.nodal = NodalValues(set, row.nodalQuantity);
        });
    EXPECT_TRUE(summary.ok()) << (summary ? "" : summary.problem().Describe());
    if (summary) judged.summary = *summary;
    return judged;
  }

  kestrum::test::TempDir work;
};

TEST_P(MeshingErrorTest, ConvergedAnswersPassAndCoarseOnesAreWarnedOf) {
  if (AnlJob::BuiltSolverProgram().empty()) GTEST_SKIP() << kestrum::test::kNoBuiltSolverProgram;
  const Row& row = GetParam();
  const Judged j = Solve(row);
  row.closedForm(j);
  ASSERT_NE(j.status, kFerNotJudged) << "the doctor judges every row";
  ASSERT_TRUE(j.kept);
  const double body = j.kept->body;
  const std::string printed = study::Format(j.summary);
  const std::string warned = "Warning: the design doctor estimates the meshing error over the body at ";
  if (row.warned) {
    EXPECT_GT(body, kFerDefaultMaxMeshingError);
    EXPECT_EQ(j.warning.rfind(warned, 0), 0u) << j.warning;
    EXPECT_NE(printed.find(warned), std::string::npos) << printed;
  } else {
    EXPECT_LT(body, kFerDefaultMaxMeshingError);
    EXPECT_EQ(j.warning, "");
    EXPECT_EQ(printed.find("Warning"), std::string::npos) << printed;
  }
  // The study prints the figure the warning reads.
  ASSERT_TRUE(j.summary.meshingError);
  EXPECT_DOUBLE_EQ(*j.summary.meshingError, body);
  if (row.roundOff) {
    // A round-off field has no error to judge: the doctor's own test passes at 0 %.
    EXPECT_EQ(j.largest, 0.0);
    EXPECT_EQ(body, 0.0);
    EXPECT_EQ(j.status, kFerPassed);
    EXPECT_EQ(printed.find("Largest estimated stress error"), std::string::npos) << printed;
    // Nor does the picture of the solver's estimate show one.
    if (!std::isnan(j.errorPicture)) {
      EXPECT_EQ(j.errorPicture, 0.0);
    }
  } else if (!std::isnan(j.errorPicture)) {
    EXPECT_GT(j.errorPicture, 0.0) << "a real field's estimate is kept";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, MeshingErrorTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
