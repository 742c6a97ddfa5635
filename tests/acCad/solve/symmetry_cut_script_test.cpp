// Parts cut on their planes of symmetry, set up from the host as a designer does it, each held to
// its closed form:
// - a quarter of a solid disk, R = 100 mm, centred at (300, 0, 0) mm and half of its 10 mm
//   thickness (its mid-plane z = 0 held in z), spun about its own axis: "UCS Origin 300,0,0", then
//   the load sheet's Spin in the Local frame. A thin solid disk in plane stress has
//   sigma_r = sigma_theta = (3 + nu) / 8 rho omega^2 R^2 at its centre, its largest von Mises
//   stress. The cut faces carry the quarter's fling, rho omega^2 t R^3 / 3 along each cut's normal;
// - a quarter of a tube, a = 50 mm inside, 70 mm outside, L = 100 mm long, under an inner pressure
//   p: each cut face's reaction is p a L, whatever the tube's stresses, and the supports take no
//   share of the pressure where it acts, so no warning names it.
// The material is Stainless_1.4401 (E 195000 N/mm^2, nu 0.29, rho 8000 kg/m^3 in the library).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

constexpr double kPoisson = 0.29, kDensity = 8e-9;  // -, t/mm^3 (N s^2/mm^4)

// The quarter disk: radius, half thickness and centre (mm).
constexpr double kRadius = 100.0, kHalfThickness = 5.0, kCentreX = 300.0;
const char kDiskPart[] =
    "# A quarter of a solid disk of radius 100, centred at (300, 0, 0), 5 thick.\n"
    "part disk\n"
    "extrude disk plane=xy offset=0 height=5 start=(300, 0) line=(400, 0)"
    " arc=(370.71067811865476, 70.71067811865476, 300, 100) line=(300, 0)\n";

// The quarter tube: inner and outer radius and length (mm), about the z axis.
constexpr double kInner = 50.0, kLength = 100.0, kPressure = 10.0;  // mm, mm, N/mm^2
const char kTubePart[] =
    "# A quarter of a tube, 50 inside, 70 outside, 100 long, about the z axis.\n"
    "part tube\n"
    "extrude tube plane=xy offset=0 height=100 start=(50, 0) line=(70, 0)"
    " arc=(49.49747468305833, 49.49747468305833, 0, 70) line=(0, 50)"
    " arc=(35.35533905932738, 35.35533905932738, 50, 0)\n";

// A new stress model in millimetres on a part, meshed at `size` mm with the library's stainless
// steel, the sheets' other defaults left alone.
std::string Model(const std::string& partFile, const std::string& meshPick, int size) {
  return kestrum::test::arxLoadLines({"solve_module"}) + "PART " + partFile +
         "\nCAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Cut\n@check IDC_TYPE_STRESS on\n"
         "@select IDC_MODEL_UNIT millimeter\n@click IDOK\nCAEP_MESH\n" +
         meshPick + "\n@select IDC_MESH_MATERIAL Stainless_1.4401\n@set IDC_MESH_SIZE " + std::to_string(size) +
         "\n@click IDOK\n";
}

std::string Pick(const std::string& button, const std::string& key) {
  return "@select IDC_SHEET_TABS Geometry\n@click " + button + "\n" + key + "\n";
}

// A restraint in Cartesian global axes holding the components ticked (x, y, z).
std::string Held(const std::string& name, bool x, bool y, bool z, const std::string& face) {
  const auto tick = [](int i, bool on) {
    return "@check IDC_REST_FIXED_T" + std::to_string(i) + (on ? " on\n" : " off\n");
  };
  return "CAEP_REST_TAB\n@set IDC_ATT_NAME " + name + "\n" + tick(1, x) + tick(2, y) + tick(3, z) +
         Pick("IDC_GEOM_FACE", face) + "@click IDOK\n";
}

// The tube's model, a roller (Face axes) on its cut y = 0 and its cut x = 0 held in x; the part
// file is written in `dir`.
std::string TubeCuts(const TempDir& dir) {
  std::ofstream(dir / "tube.part") << kTubePart;
  return Model((dir / "tube.part").string(), "tube/tube/side1|tube/top", 8) +
         "CAEP_REST_TAB\n@set IDC_ATT_NAME Roller\n@select IDC_ATT_COORD_TYPE Face\n" +
         Pick("IDC_GEOM_FACE", "tube/tube/side1") + "@click IDOK\n" +
         Held("CutX", true, false, false, "tube/tube/side3");
}

// The pressure p inside the tube.
std::string InnerPressure() {
  return "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE Pressure\n@set IDC_ATT_NAME Inner\n@set IDC_LOAD_VALUE3 " +
         std::to_string(kPressure) + "\n" + Pick("IDC_GEOM_FACE", "tube/tube/side4") + "@click IDOK\n";
}

const std::string kSolve = "CAEP_ANALYZE\n@click IDOK\nWAIT\n";

std::string Summary(const std::string& file) {
  return "CAEP_WRITE_SUMMARY\n@set IDC_SUMMARY_TITLE Cut\n@set IDC_SUMMARY_FILE " + file +
         "\n@check IDC_SUMMARY_HTML off\n@check IDC_SUMMARY_RESULTS Stress on\n@click IDOK\n";
}

// The number after `label` in `text`, or NaN.
double After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size()));
}

// The three numbers of a SOLVEFORCES answer ("Nodal forces at x = 300: X, Y, Z N"), or false.
bool ForcesAt(const std::string& output, const std::string& plane, double forces[3]) {
  const std::string label = "Nodal forces at " + plane + ": ";
  const std::size_t at = output.find(label);
  return at != std::string::npos &&
         std::sscanf(output.c_str() + at + label.size(), "%lf, %lf, %lf", &forces[0], &forces[1], &forces[2]) == 3;
}

void ExpectCleanSolve(const ProgramRun& run) {
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Job CutJob1 completed."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("; ignored"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
}

// The disk spun at 1000 rad/s (typed in the sheet's degrees per second) about the axis through
// its centre. Spun in the Global frame, about the world's z axis 300 mm away, the same model has
// 251 N/mm^2 at most and its x = 300 cut carries 106 kN: the axis must pass through the UCS origin.
TEST(SymmetryCutScript, AQuarterDiskSpunAboutItsOwnAxisAwayFromTheOriginMatchesTheClosedForm) {
  TempDir dir;
  std::ofstream(dir / "disk.part") << kDiskPart;
  const double degreesPerSecond = 57295.7795;
  const double omega = degreesPerSecond * std::numbers::pi / 180.0;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, Model((dir / "disk.part").string(), "disk/disk/side1|disk/top", 10) +
               Held("CutY", false, true, false, "disk/disk/side1") +
               Held("CutX", true, false, false, "disk/disk/side3") +
               Held("Mid", false, false, true, "disk/disk/bottom") +
               "UCS Origin 300,0,0\n"
               "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE Spin\n@set IDC_ATT_NAME Turn\n@select IDC_ATT_FRAME Local\n"
               "@set IDC_LOAD_VALUE1 0\n@set IDC_LOAD_VALUE2 0\n@set IDC_LOAD_VALUE3 " +
               std::to_string(degreesPerSecond) + "\n@show IDC_LOAD_AXIS_POINT\n" +
               Pick("IDC_GEOM_SOLID", "disk/disk/side1|disk/top") + "@click IDOK\n" + kSolve +
               "SOLVEFORCES x 300\nSOLVEFORCES y 0\nSOLVESHOW\n" + Summary("disk.txt") + "QUIT\nN\n");
  ExpectCleanSolve(run);
  EXPECT_NE(run.output.find("IDC_LOAD_AXIS_POINT \"Axis through (300, 0, 0) mm\""), std::string::npos) << run.output;

  // Plane stress of a disk a tenth as thick as it is wide is within a fraction of 1 % of the
  // thick disk's centre stress; the 10 mm quadratic mesh's nodal stress at the vertex on the axis
  // adds a fraction more: 1 % holds both.
  const double centre = (3.0 + kPoisson) / 8.0 * kDensity * omega * omega * kRadius * kRadius;  // N/mm^2
  EXPECT_NEAR(After(run.output, "Maximum von Mises stress: "), centre, 0.01 * centre) << run.output;

  // Each cut holds the quarter against its fling along the cut's normal (the load at the cut's
  // own nodes is nought at x = 300 and y = 0, where the fling has no normal part).
  const double fling = kDensity * omega * omega * kHalfThickness * std::pow(kRadius, 3) / 3.0;  // N
  double atX[3] = {}, atY[3] = {};
  ASSERT_TRUE(ForcesAt(run.output, "x = 300", atX)) << run.output;
  ASSERT_TRUE(ForcesAt(run.output, "y = 0", atY)) << run.output;
  EXPECT_NEAR(atX[0], -fling, 1e-3 * fling) << run.output;
  EXPECT_NEAR(atY[1], -fling, 1e-3 * fling) << run.output;

  const std::string summary = kestrum::test::readFile(dir / "disk.txt");
  EXPECT_NE(summary.find("Turn: Spin (0, 0, 57295.8) deg/sec about the axis through (300, 0, 0) mm"), std::string::npos)
      << summary;
}

// The tube's restraints as a designer holds a cut: a roller on one cut (Face axes), the other cut
// held in x, the end held along theta and z in cylindrical axes (free to grow radially). The
// reactions are p a L on each cut; the summary names each held direction in its restraint's axes.
TEST(SymmetryCutScript, AQuarterTubeUnderInnerPressureIsHeldByItsCutsWithoutAWarning) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, TubeCuts(dir) +
               "CAEP_REST_TAB\n@set IDC_ATT_NAME Seat\n@select IDC_ATT_COORD_TYPE Cylindrical\n"
               "@check IDC_REST_FIXED_T1 off\n@check IDC_REST_FIXED_T2 on\n@check IDC_REST_FIXED_T3 on\n" +
               Pick("IDC_GEOM_FACE", "tube/tube/bottom") + "@click IDOK\n" + InnerPressure() + kSolve +
               "SOLVEFORCES y 0\nSOLVEFORCES x 0\nSOLVESHOW\n" + Summary("tube.txt") + "QUIT\nN\n");
  ExpectCleanSolve(run);
  EXPECT_EQ(run.output.find("acts where the model is restrained"), std::string::npos) << run.output;

  // The pressure's sliver along the held normals at the cuts' own nodes (a fraction of a percent
  // of it) is all the nodal forces there hold beyond the reaction.
  const double cut = kPressure * kInner * kLength;  // N
  double atY[3] = {}, atX[3] = {};
  ASSERT_TRUE(ForcesAt(run.output, "y = 0", atY)) << run.output;
  ASSERT_TRUE(ForcesAt(run.output, "x = 0", atX)) << run.output;
  EXPECT_NEAR(atY[1], -cut, 0.005 * cut) << run.output;
  EXPECT_NEAR(atX[0], -cut, 0.005 * cut) << run.output;

  const std::string summary = kestrum::test::readFile(dir / "tube.txt");
  for (const char* line : {"Roller: Face Restraint fixed normal on face tube/tube/side1",
                           "CutX: Face Restraint fixed X on face tube/tube/side3",
                           "Seat: Face Restraint fixed theta z in cylindrical axes on face tube/tube/bottom"})
    EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
}

// Loads on the tube's held faces, the deck written without a solve: a pressure on the end, held
// along z, goes wholly into the support; a force of (300, 400, 0) N on the roller's cut has 400 of
// its 500 N along the held normal. Each is warned of with its share; the inner pressure is not.
TEST(SymmetryCutScript, ALoadOnAHeldFaceIsWarnedOfWithTheShareTheSupportsTake) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, TubeCuts(dir) + Held("End", false, false, true, "tube/tube/bottom") + InnerPressure() +
               "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE Pressure\n@set IDC_ATT_NAME Lid\n@set IDC_LOAD_VALUE3 1\n" +
               Pick("IDC_GEOM_FACE", "tube/tube/bottom") + "@click IDOK\n" +
               "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_ATT_NAME Slant\n"
               "@set IDC_LOAD_VALUE1 300\n@set IDC_LOAD_VALUE2 400\n@set IDC_LOAD_VALUE3 0\n" +
               Pick("IDC_GEOM_FACE", "tube/tube/side1") + "@click IDOK\n" +
               "CAEP_ANALYZE\n@select IDC_SHEET_TABS Execution\n@check IDC_EXEC_MANUAL on\n"
               "@set IDC_EXEC_FILE tube.inp\n@click IDOK\nQUIT\nN\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(std::filesystem::exists(dir / "tube.inp")) << run.output;
  EXPECT_NE(run.output.find("The load Lid acts where the model is restrained: the supports take 100 % of it"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("The load Slant acts where the model is restrained: the supports take 80 % of it"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("The load Inner acts"), std::string::npos) << run.output;
}

}  // namespace
