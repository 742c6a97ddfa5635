// The setup a designer types, solved once on the plate with a hole (200 x 100 x 10 mm, hole
// 30 mm across): a new material made on the options sheet's Materials page, its Young's modulus
// and yield typed and then NEW pressed for a second temperature; the plate standing on its
// bottom face, pressed by 1 N/mm^2 on its top face. The material has a Poisson's ratio of nearly
// nought, so the plate is a short bar in compression: the top moves p t / E.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

constexpr double kLength = 200, kWidth = 100, kThickness = 10, kHoleDiameter = 30;  // mm
constexpr double kPressure = 1.0;                                                   // N/mm^2
constexpr double kModulus = 100000.0;                                               // N/mm^2
constexpr double kYield = 60.0;                                                     // N/mm^2

// The top face as the part has it: the rectangle less the round hole.
double TopArea() { return kLength * kWidth - std::numbers::pi * kHoleDiameter * kHoleDiameter / 4; }

std::string SolveModuleLine() {
  return "ARXLOAD " + kestrum::test::buildPath("tests/modules/solve_module.so").string() + "\n";
}

// The options sheet on a copy of the shipped library: its first material (ABS, one row at
// 293.15 K) copied by NEW, the copy's modulus, Poisson's ratio and yield typed, then NEW for
// a temperature row, and OK.
std::string NewMaterialLines(const std::filesystem::path& library) {
  return "CAEP_SETUP_TAB\n"
         "@click IDC_MAT_BROWSE\n"
         "@file " +
         library.string() +
         "\n"
         "@click IDC_MAT_NEW\n"
         "@set IDC_MAT_MODULUS 100000\n"
         "@set IDC_MAT_POISSON 0.0001\n"
         "@set IDC_MAT_YIELD 60\n"
         "@click IDC_MAT_TEMP_NEW\n"
         "@click IDOK\n";
}

// The Materials page again, the new material's first row shown.
const char kShowFirstRow[] =
    "CAEP_SETUP_TAB\n"
    "@select IDC_MAT_NAME NewMaterial1\n"
    "@select IDC_MAT_TEMPERATURE 293.1500\n"
    "@show IDC_MAT_MODULUS\n"
    "@show IDC_MAT_YIELD\n"
    "@click IDCANCEL\n";

std::string Script(const std::filesystem::path& library) {
  return kestrum::test::arxLoadLines() +
         "PART plate_with_hole\n"
         "CAEP_MODEL\n"
         "@check IDC_MODEL_NEW on\n"
         "@set IDC_MODEL_NAME Plate\n"
         "@check IDC_TYPE_STRESS on\n"
         "@select IDC_MODEL_UNIT millimeter\n"
         "@click IDOK\n" +
         NewMaterialLines(library) + kShowFirstRow +
         "CAEP_MESH\n"
         "plate/hole1/side|plate/bottom\n"
         "@select IDC_MESH_MATERIAL NewMaterial1\n"
         "@set IDC_MESH_SIZE 12\n"
         "@click IDOK\n"
         "CAEP_REST_TAB\n"
         "@set IDC_ATT_NAME Floor\n"
         "@check IDC_REST_FIXED_T1 on\n"
         "@check IDC_REST_FIXED_T2 on\n"
         "@check IDC_REST_FIXED_T3 on\n"
         "@select IDC_SHEET_TABS Geometry\n"
         "@click IDC_GEOM_FACE\n"
         "plate/plate/bottom\n"
         "@click IDOK\n"
         "CAEP_LOAD_TAB\n"
         "@select IDC_LOAD_TYPE Pressure\n"
         "@set IDC_ATT_NAME Press\n"
         "@set IDC_LOAD_VALUE3 1\n"
         "@select IDC_SHEET_TABS Geometry\n"
         "@click IDC_GEOM_FACE\n"
         "plate/plate/top\n"
         "@click IDOK\n"
         "CAEP_ANALYZE\n"
         "@select IDC_SHEET_TABS Options\n"
         "@check IDC_OUT_APPLIED_LOADS on\n"
         "@click IDOK\n"
         "WAIT\n" +
         SolveModuleLine() + "SOLVESHOW\nQUIT\nN\n";
}

// The number after `label` in `text`, or NaN.
double After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size()));
}

// The value an "@show ID" line printed for an edit ("edit 1234 ID \"text\"").
double Shown(const std::string& output, const std::string& id) {
  const std::size_t at = output.find(" " + id + " \"");
  return at == std::string::npos ? std::nan("") : After(output.substr(at), id + " \"");
}

// The host runs once for every case: the solve takes a while under the sanitizers.
class SetupPaths : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    library_ = *dir_ / "designer.mat";
    std::filesystem::copy_file(kestrum::test::sourcePath("data/zq_fea.mat"), library_);
    run_ = kestrum::test::runHostScript(*dir_, Script(library_));
  }
  static void TearDownTestSuite() { dir_.reset(); }

  static inline std::unique_ptr<TempDir> dir_;
  static inline std::filesystem::path library_;
  static inline ProgramRun run_;
};

TEST_F(SetupPaths, TheScriptRunsCleanly) {
  EXPECT_EQ(run_.exitCode, 0) << run_.output;
  EXPECT_EQ(run_.output.find("General Error"), std::string::npos) << run_.output;
  EXPECT_NE(run_.output.find("Job PlateJob1 completed."), std::string::npos) << run_.output;
}

// NEW on the temperature row keeps what was typed in the row shown until then: the first row
// holds the typed modulus and yield, in the library and in the solve.
TEST_F(SetupPaths, ValuesTypedBeforeNewTemperatureStayInTheirRow) {
  const std::size_t shown = run_.output.find("@show IDC_MAT_MODULUS");
  ASSERT_NE(shown, std::string::npos) << run_.output;
  EXPECT_NEAR(Shown(run_.output.substr(shown), "IDC_MAT_MODULUS"), kModulus, 1e-6 * kModulus) << run_.output;
  EXPECT_NEAR(Shown(run_.output.substr(shown), "IDC_MAT_YIELD"), kYield, 1e-6 * kYield) << run_.output;

  // Both rows of the copy in the file, in SI: E 1e11 N/m^2, yield 6e7 N/m^2.
  std::istringstream lines(kestrum::test::readFile(library_));
  std::string line;
  int rows = 0;
  bool take = false;
  while (std::getline(lines, line)) {
    if (take) {
      double e = 0, nu = 0, rho = 0, alpha = 0, ultimate = 0, yield = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf", &e, &nu, &rho, &alpha, &ultimate, &yield), 6)
          << line;
      EXPECT_NEAR(e, kModulus * 1e6, 1e-6 * kModulus * 1e6) << line;
      EXPECT_NEAR(yield, kYield * 1e6, 1e-6 * kYield * 1e6) << line;
      ++rows;
    }
    take = line == "Material: NewMaterial1";
  }
  EXPECT_EQ(rows, 2);

  // The solve's stiffness is the typed one: the top of the pressed plate moves p t / E.
  const double expected = kPressure * kThickness / kModulus;
  EXPECT_NEAR(After(run_.output, "Maximum displacement: "), expected, 0.01 * expected) << run_.output;
}

// The deck's pressure pushes p A on the top face, A the face with its round hole; the job
// completes only when the support's forces balance the loads, so the floor carries p A too.
TEST_F(SetupPaths, APressuresResultantIsThePressureTimesTheFacesArea) {
  double sum[3] = {};
  const std::size_t at = run_.output.find("Applied loads in all: ");
  ASSERT_NE(at, std::string::npos) << run_.output;
  ASSERT_EQ(std::sscanf(run_.output.c_str() + at, "Applied loads in all: %lf, %lf, %lf N", &sum[0], &sum[1], &sum[2]),
            3);
  const double total = kPressure * TopArea();
  // The quadratic faces follow the hole by parabolic arcs through its edge's nodes: with eight
  // arcs they leave 3e-5 of the area out; the flat triangles of their corners left 3.65e-3.
  EXPECT_NEAR(sum[2], -total, 1e-4 * total);
  EXPECT_NEAR(sum[0], 0.0, 1e-6 * total);
  EXPECT_NEAR(sum[1], 0.0, 1e-6 * total);
}

}  // namespace
