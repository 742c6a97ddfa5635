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
  // The warning a mesh wrong for its part gets (its start), or none.
  const char* warning;
  bool roundOff;  // exact, with a field that is round-off: both figures 0
};

// The warnings the rows expect.
const char kBodyWarning[] = "Warning: the design doctor estimates the meshing error over the body at ";
const char kThinWallWarning[] =
    "Warning: the design doctor finds linear elements, fewer than three through a wall 0.002 thick that bends";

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

// A square sheet 300 mm across and 2 mm thick clamped along one edge, its first frequency
// (Leissa, Vibration of Plates, table 4.13: lambda^2 = 3.492 for a square cantilevered plate):
// 3.492 / (2 pi a^2) sqrt(D / (rho h)), D = E h^3 / (12 (1 - nu^2)): 19.33 Hz. Quadratic elements
// 10 mm across (one through the thickness) are within 1 % of it; linear ones are far too stiff.
double SheetFrequency() {
  const double a = 0.3, h = 0.002;
  const double rigidity = kSteelModulus * h * h * h / (12.0 * (1.0 - 0.3 * 0.3));
  return 3.492 / (2.0 * std::numbers::pi * a * a) * std::sqrt(rigidity / (kSteelDensity * h));
}
void SheetConverged(const Judged& j) {
  ASSERT_FALSE(j.summary.frequencies.empty());
  EXPECT_NEAR(j.summary.frequencies[0], SheetFrequency(), 0.01 * SheetFrequency());
}
void SheetTooStiff(const Judged& j) {
  ASSERT_FALSE(j.summary.frequencies.empty());
  EXPECT_GT(j.summary.frequencies[0], 1.5 * SheetFrequency()) << "Hz: one linear element through is far too stiff";
}
// The sample plate, 200 x 100 x 10 mm with a 30 mm hole at its centre, clamped at its left end and
// pulled at its right with 1000 N: its peak at the hole, Heywood's Kt = 2 + (1 - d/W)^3 = 2.343 on
// the net section, 1000 N / (70 mm * 10 mm): 3.347 MPa. The clamped end narrows the plate less than
// a free strip would; 2.5 mm elements read 3.410 MPa, +1.9 %, and 12 mm ones 3.425: within 3 %.
void HolePeak(const Judged& j) {
  const double heywood = (2.0 + std::pow(1.0 - 0.3, 3)) * 1000.0 / (0.07 * 0.01);
  EXPECT_NEAR(j.summary.maxVonMises, heywood, 0.03 * heywood);
}

const std::string kSheet = "geometry box 0.3 0.3 0.002\n" + kSteel + "analysis frequency\nmodes 1\nrestrain x=min\n";

const Row kRows[] = {
    {"PlateHeldAtOneTemperature",
     "geometry box 0.1 0.1 0.01\n" + kCopper + "analysis heat\nmesh 0.01\ntemperature z=min 300\n", FerQtyTemperature,
     Uniform300, nullptr, true},
    {"ColumnMovedRigidly",
     "geometry box 0.02 0.02 0.2\n" + kSteel + "analysis static\nmesh 0.01\ndisplacement z=min 0.001 0 0\n",
     FerQtyDisplacement, MovedRigidly, nullptr, true},
    {"CubeInHeatAt2_5mm",
     "geometry box 0.02 0.02 0.02\n" + kCopper +
         "analysis heat\nmesh 0.0025\ntemperature x=min 300\ntemperature x=max 350\n",
     FerQtyTemperature, StraightFall, nullptr, false},
    {"CantileverAt4mm",
     "geometry box 0.2 0.02 0.01\n" + kSteel + "analysis static\nmesh 0.004\nrestrain x=min\nforce x=max 0 0 -100\n", 0,
     CantileverTip, nullptr, false},
    {"CantileverFrequencyAt4mm",
     "geometry box 0.2 0.02 0.01\n" + kSteel + "analysis frequency\nmodes 1\nmesh 0.004\nrestrain x=min\n", 0,
     CantileverFrequency, nullptr, false},
    {"ColumnBucklingAt10mm",
     "geometry box 0.02 0.02 0.5\n" + kSteel +
         "analysis buckling\nmodes 1\nmesh 0.01\nrestrain z=min\nforce z=max 0 0 -1000\n",
     0, ColumnFactor, nullptr, false},
    {"ThinWallAt4mm",
     "part thin_wall.part mm\n" + kSteel + "analysis static\nmesh 0.004\nrestrain base/bottom\nforce wall/top 20 0 0\n",
     0, ThinWallShort, kBodyWarning, false},
    {"PlateWithHoleAt12mm",
     "part ../../../../data/parts/plate_with_hole.part mm\n" + kSteel +
         "analysis static\nmesh 0.012\nrestrain plate/left\nforce plate/right 1000 0 0\n",
     0, HolePeak, nullptr, false},
    {"QuadraticSheetInVibrationAt10mm", kSheet + "mesh 0.01\n", 0, SheetConverged, nullptr, false},
    {"LinearSheetInVibrationAt10mm", kSheet + "mesh 0.01 linear\n", 0, SheetTooStiff, kThinWallWarning, false},
};

class JudgedStudies : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  }

  Judged Solve(const Row& row) { return Solve(row.study, row.nodalQuantity); }
  Judged Solve(const std::string& text, int nodalQuantity) {
    Judged judged;
    // Named beside the fixtures, so that a part file is found there.
    const std::filesystem::path file = kestrum::test::sourcePath("tests/tools/study/fixtures") / "row.study";
    const kestrum::Result<study::Description> parsed = study::ParseStudy(text, file);
    EXPECT_TRUE(parsed.ok()) << (parsed ? "" : parsed.problem().Describe());
    if (!parsed) return judged;
    const kestrum::Result<study::Summary> summary =
        study::Run(*parsed, work.path(), nullptr, [&](AnlModel& model, FerResultSet& set) {
          FerDoctor doctor(&set, &model);
          judged.status = doctor.TestQuality(set.AnalType(), kFerDefaultMaxMeshingError);
          judged.largest = doctor.MaxError();
          judged.kept = set.GetMeshingError();
          for (const std::string& w : FerMeshingErrorWarnings(set)) judged.warning += w;
          if (const FerResult* error = set.FindResult(FerQtyErrorEstimate)) judged.errorPicture = PeakOf(*error);
          if (nodalQuantity) judged.nodal = NodalValues(set, nodalQuantity);
        });
    EXPECT_TRUE(summary.ok()) << (summary ? "" : summary.problem().Describe());
    if (summary) judged.summary = *summary;
    return judged;
  }

  kestrum::test::TempDir work;
};

class MeshingErrorTest : public JudgedStudies, public testing::WithParamInterface<Row> {};

TEST_P(MeshingErrorTest, ConvergedAnswersPassAndCoarseOnesAreWarnedOf) {
  if (AnlJob::BuiltSolverProgram().empty()) GTEST_SKIP() << kestrum::test::kNoBuiltSolverProgram;
  const Row& row = GetParam();
  const Judged j = Solve(row);
  row.closedForm(j);
  ASSERT_NE(j.status, kFerNotJudged) << "the doctor judges every row";
  ASSERT_TRUE(j.kept);
  const double body = j.kept->body;
  const std::string printed = study::Format(j.summary);
  if (row.warning) {
    if (row.warning == std::string(kBodyWarning)) {
      EXPECT_GT(body, kFerDefaultMaxMeshingError);
    }
    EXPECT_NE(j.warning.find(row.warning), std::string::npos) << j.warning;
    EXPECT_NE(printed.find(row.warning), std::string::npos) << printed;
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
  } else if (!std::isnan(j.errorPicture) && row.study.find(" linear\n") == std::string::npos) {
    // (The solver's estimate of linear elements is 0 throughout.)
    EXPECT_GT(j.errorPicture, 0.0) << "a real field's estimate is kept";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, MeshingErrorTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// An angle whose inner corner is sharp (legs 5 mm thick, the base 60 x 40 mm held underneath, 200 N
// sideways on the top of its 60 mm leg): its peak stress sits at the corner, where it grows as
// r^(lambda - 1) with lambda = 0.5445 for the 270 degrees of material round it (Williams' wedge),
// each halving of the elements there raising it by up to 2^0.456 = 1.37. Meshed at 6 and at 3 mm,
// the peak rises by more than a tenth, to above the leg's M c / I = 200 N * 55 mm * 2.5 mm /
// (40 * 5^3 / 12 mm^4) = 66 MPa, and each time the doctor names the corner as the place where no
// mesh converges (its own estimate there is no guide) rather than asking for a finer mesh.
TEST_F(JudgedStudies, APeakAtASharpInnerCornerIsNamedAsOneNoMeshConverges) {
  if (AnlJob::BuiltSolverProgram().empty()) GTEST_SKIP() << kestrum::test::kNoBuiltSolverProgram;
  const auto angle = [](const char* size) {
    return "part sharp_angle.part mm\n" + kSteel + "analysis static\nmesh " + size +
           "\nrestrain base/bottom\nforce leg/top 200 0 0\n";
  };
  const Judged coarse = Solve(angle("0.006"), 0), fine = Solve(angle("0.003"), 0);
  const double bending = 200.0 * 0.055 * 0.0025 / (0.04 * std::pow(0.005, 3) / 12.0);
  EXPECT_GT(fine.summary.maxVonMises, 1.1 * coarse.summary.maxVonMises) << "Pa: the peak grows as the mesh is refined";
  EXPECT_GT(fine.summary.maxVonMises, bending) << "Pa";
  for (const Judged* j : {&coarse, &fine}) {
    ASSERT_TRUE(j->kept);
    EXPECT_EQ(j->kept->peakPlace, FerResultSet::MeshingError::Peak::AtSharpInnerCorner);
    EXPECT_NEAR(j->kept->peakAt[0], 0.005, 1e-9) << "on the corner, x = 5 mm";
    EXPECT_NEAR(j->kept->peakAt[2], 0.005, 1e-9) << "z = 5 mm";
    EXPECT_NE(j->warning.find("Warning: the peak von Mises stress sits at a sharp inner corner, at (0.005, "),
              std::string::npos)
        << j->warning;
    EXPECT_EQ(j->warning.find("the error of the peak"), std::string::npos) << j->warning;
    EXPECT_NE(study::Format(j->summary).find("Estimated error of the peak stress: "), std::string::npos);
  }
}

}  // namespace
