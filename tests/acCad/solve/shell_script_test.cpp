// Shells from the host, as a designer makes them: "CAEP_MESH" on the body, the Elements page's
// "S&hell Elements", "Pick &Face" and a thickness of 10 mm in "&Properties...", everything else as
// the sheets start; a restraint and a load on the face's edges; "CAEP_ANALYZE". Each answer is
// held to a closed form worked out here:
// - a strip: the column's side face, 1000 x 20 mm, as a 10 mm shell clamped along its bottom edge.
//   Bent across its thickness it is a cantilever beam of I = b t^3 / 12; bent in its plane, one of
//   I = t b^3 / 12. Its static tip deflection, its deflection under a pressure and its first two
//   frequencies (the shipped data/demo/study_shell.scr) are held within 2 %, its support reaction
//   to the load within 0.1 %;
// - the plate's top face (200 x 100 mm with the hole of 30 mm in its middle) as a 10 mm shell
//   clamped along its short left edge, pulled down at its right edge: its tip deflection between
//   the plate's and the beam's with the hole's section taken out (see below); held along that edge
//   against moving only, it would swing as a hinge, and the analysis is refused, naming the turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>

#include "arx/gidisplay.h"
#include "png_image.h"
#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// S275 from the shipped library, in N and mm.
constexpr double kModulus = 210000.0, kPoisson = 0.3, kDensity = 7.85e-9;  // N/mm^2, -, t/mm^3
constexpr double kThickness = 10.0;
// The strip: the column's side face.
constexpr double kStripLength = 1000.0, kStripWidth = 20.0;
constexpr double kAcross = kStripWidth * kThickness * kThickness * kThickness / 12.0;  // mm^4
constexpr double kInPlane = kThickness * kStripWidth * kStripWidth * kStripWidth / 12.0;

// The add-in and the answer-reading module loaded, and the part.
std::string Start(const char* part) { return kestrum::test::arxLoadLines({"solve_module"}) + "PART " + part + "\n"; }

// The script lines that set the model up: the model of `type` in millimetres, then the shell mesh
// on `face`, `thickness` thick, the body picked by `bodyEdge`. A mesh made at once unticks "&Defer
// mesh generation"; the sheet's default defers it to the solve.
std::string ShellModel(const char* type, const char* bodyEdge, const char* face, bool deferred,
                       const char* thickness = "10") {
  return std::string("CAEP_MODEL\n@check ") + type +
         " on\n@select IDC_MODEL_UNIT millimeter\n@click IDOK\nCAEP_MESH\n" + bodyEdge + "\n" +
         (deferred ? "" : "@check IDC_MESH_DEFER off\n") +
         "@select IDC_SHEET_TABS Elements\n@check IDC_ELEM_SHELL on\n@click IDC_ELEM_PICK_FACE\n" + face +
         "\n@click IDC_ELEM_PROPERTIES\n@set IDC_SHELL_THICKNESS " + thickness + "\n@click IDOK\n@click IDOK\n";
}

// The restraint sheet's defaults (a shell model fixes all six components) on an edge.
std::string ClampedEdge(const char* edge) {
  return std::string(
             "CAEP_REST_TAB\n@set IDC_ATT_NAME Clamp\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_EDGE\n") +
         edge + "\n@click IDOK\n";
}

// A total force with one component (1 x, 2 y, 3 z) on an edge.
std::string EdgeForce(int component, double value, const char* edge) {
  return "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_ATT_NAME Push\n@set IDC_LOAD_VALUE" +
         std::to_string(component) + " " + std::to_string(value) + "\n@select IDC_SHEET_TABS Geometry\n" +
         "@click IDC_GEOM_EDGE\n" + edge + "\n@click IDOK\n";
}

const std::string kSolve = "CAEP_ANALYZE\n@click IDOK\nWAIT\n";

// The number after `label` in `text` from `from` on, or NaN.
double After(const std::string& text, const std::string& label, std::size_t from = 0) {
  const std::size_t at = text.find(label, from);
  return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size()));
}

// The three numbers of a SOLVEFORCES answer ("Nodal forces at z = 0: X, Y, Z N"), or false.
bool ForcesAt(const std::string& output, const std::string& plane, double forces[3], std::size_t from = 0) {
  const std::string label = "Nodal forces at " + plane + ": ";
  const std::size_t at = output.find(label, from);
  return at != std::string::npos &&
         std::sscanf(output.c_str() + at + label.size(), "%lf, %lf, %lf", &forces[0], &forces[1], &forces[2]) == 3;
}

void ExpectCleanRun(const ProgramRun& run) {
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("; ignored"), std::string::npos) << "every line reached its window\n" << run.output;
  EXPECT_EQ(run.output.find("Meshing failed"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
}

// The strip pushed across its thickness at its free end: F L^3 / (3 E I). The mesh is the sheet's
// default, deferred to the solve; the clamp carries the whole push. Saved and reopened, the
// still-deferred shell mesh stays a shell mesh; the part made half as tall is meshed again and
// bends an eighth as far.
TEST(ShellScript, AStripOfShellsBendsAsABeamAndItsClampCarriesThePush) {
  TempDir dir;
  constexpr double kPush = 10.0;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, Start("column") +
               ShellModel("IDC_TYPE_STRESS", "column/shaft/bottom|shaft/right", "column/shaft/right", true) +
               kestrum::test::reopenLines("strip.dwg") + ClampedEdge("column/shaft/bottom|shaft/right") +
               EdgeForce(1, kPush, "column/shaft/right|shaft/top") + kSolve + "SOLVEFORCES z 0\nSOLVESHOW\n" +
               "PARAM set column/H 500\n" + kSolve + "SOLVEFORCES z 0\nSOLVESHOW\nQUIT\nN\n");
  ExpectCleanRun(run);
  const std::size_t first = run.output.find("Command: SOLVEFORCES");
  const std::size_t second = run.output.find("Command: SOLVEFORCES", first + 1);
  ASSERT_NE(second, std::string::npos) << run.output;
  EXPECT_LT(run.output.find("Generated "), first) << "the deferred mesh is made at the solve\n" << run.output;

  const double tip = kPush * std::pow(kStripLength, 3) / (3.0 * kModulus * kAcross);
  EXPECT_NEAR(After(run.output, "Maximum displacement: ", first), tip, 0.02 * tip) << run.output;
  const double halfTip = tip / 8.0;
  EXPECT_NEAR(After(run.output, "Maximum displacement: ", second), halfTip, 0.02 * halfTip) << run.output;
  for (const std::size_t from : {first, second}) {
    double reaction[3] = {};
    ASSERT_TRUE(ForcesAt(run.output, "z = 0", reaction, from)) << run.output;
    EXPECT_NEAR(reaction[0], -kPush, 1e-3 * kPush) << run.output;
    EXPECT_NEAR(reaction[1], 0.0, 1e-3 * kPush) << run.output;
    EXPECT_NEAR(reaction[2], 0.0, 1e-3 * kPush) << run.output;
  }
}

// A pressure on the shelled face itself, after a save and reopen of the meshed model: it pushes
// p b per unit length along the strip, q L^4 / (8 E I), and applies p times the face's area.
TEST(ShellScript, APressureOnTheShelledFaceLoadsItByArea) {
  TempDir dir;
  constexpr double kPressure = 0.001;  // N/mm^2
  const ProgramRun run = kestrum::test::runHostScript(
      dir, Start("column") +
               ShellModel("IDC_TYPE_STRESS", "column/shaft/bottom|shaft/right", "column/shaft/right", false) +
               ClampedEdge("column/shaft/bottom|shaft/right") +
               "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE Pressure\n@set IDC_ATT_NAME Wind\n@set IDC_LOAD_VALUE3 0.001\n"
               "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\ncolumn/shaft/right\n@click IDOK\n" +
               kestrum::test::reopenLines("strip.dwg") +
               "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n@check IDC_OUT_APPLIED_LOADS on\n@click IDOK\nWAIT\n"
               "SOLVESHOW\nQUIT\nN\n");
  ExpectCleanRun(run);
  // The face's outward normal is +x: the pressure pushes towards -x.
  const double total = kPressure * kStripLength * kStripWidth;
  double applied[3] = {};
  const std::size_t at = run.output.find("Applied loads in all: ");
  ASSERT_NE(at, std::string::npos) << run.output;
  ASSERT_EQ(std::sscanf(run.output.c_str() + at, "Applied loads in all: %lf, %lf, %lf", &applied[0], &applied[1],
                        &applied[2]),
            3);
  EXPECT_NEAR(applied[0], -total, 1e-3 * total) << run.output;
  EXPECT_NEAR(applied[1], 0.0, 1e-3 * total);
  EXPECT_NEAR(applied[2], 0.0, 1e-3 * total);
  const double tip = kPressure * kStripWidth * std::pow(kStripLength, 4) / (8.0 * kModulus * kAcross);
  EXPECT_NEAR(After(run.output, "Maximum displacement: "), tip, 0.02 * tip) << run.output;
}

// The shipped shell study: the strip's first two modes, bending across its thickness, then in its
// plane, each 1.8751^2 / (2 pi L^2) sqrt(E I / (rho A)). The mesh is the sheet's default, deferred
// to the solve.
TEST(ShellScript, TheShippedStripOfShellsVibratesAtItsBendingFrequencies) {
  TempDir dir;
  const ProgramRun run =
      kestrum::test::runHostScript(dir, kestrum::test::shippedScriptUpTo("data/demo/study_shell.scr", ""));
  ExpectCleanRun(run);
  const std::string summary = kestrum::test::readFile(dir / "study-shell.txt");
  ASSERT_FALSE(summary.empty()) << run.output;
  const double area = kStripWidth * kThickness;
  const auto frequency = [&](double inertia) {
    return 1.8751 * 1.8751 / (2.0 * std::numbers::pi * kStripLength * kStripLength) *
           std::sqrt(kModulus * inertia / (kDensity * area));
  };
  EXPECT_NEAR(After(summary, "Mode 1: "), frequency(kAcross), 0.02 * frequency(kAcross)) << summary;
  EXPECT_NEAR(After(summary, "Mode 2: "), frequency(kInPlane), 0.02 * frequency(kInPlane)) << summary;
  EXPECT_NE(summary.find("\nPart: column\n"), std::string::npos) << "the part, not the shelled face\n" << summary;
  EXPECT_NE(summary.find("Clamp: Edge Restraint fixed X Y Z RX RY RZ on edge column/shaft/bottom|shaft/right"),
            std::string::npos)
      << summary;
}

// The plate's top face held along its left edge against moving but free to turn about it: a hinge,
// which the push at the right edge would swing freely. The analysis is refused before the solve,
// naming the free turn: about y, along the edge x = 0 of the face z = 10 mm, named at its point
// nearest the centre of the face's box (100, 50, 10), (0, 50, 10). No job is made, and the
// script's exit status shows the failure.
TEST(ShellScript, APlateHeldAlongOneLineOnlyIsRefusedNamingItsFreeTurn) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, Start("plate_with_hole") +
               ShellModel("IDC_TYPE_STRESS", "plate/plate/right|plate/top", "plate/plate/top", false) +
               "CAEP_REST_TAB\n@set IDC_ATT_NAME Hinge\n@check IDC_REST_FIXED_R1 off\n@check IDC_REST_FIXED_R2 off\n"
               "@check IDC_REST_FIXED_R3 off\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_EDGE\n"
               "plate/plate/left|plate/top\n@click IDOK\n" +
               EdgeForce(3, -100.0, "plate/plate/right|plate/top") + kSolve +
               "SOLVESHOW\nCAEP_EXPLORER\n@show\nQUIT\nN\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(
      kestrum::test::has(run.output, "The restraints leave the model free to turn about Y through (0, 50, 10) mm"))
      << run.output;
  EXPECT_FALSE(kestrum::test::has(run.output, "Analysis Job")) << "no job\n" << run.output;
  EXPECT_FALSE(kestrum::test::has(run.output, "Maximum displacement: ")) << "no results are shown\n" << run.output;
  EXPECT_EQ(run.output.find("Meshing failed"), std::string::npos) << run.output;
}

// A plate 300 x 200 as a 3 mm shell, simply supported on its four edges (held against moving, free
// to turn), under 0.01 N/mm^2, its mesh left at the sheet's default. The default used to be half the
// thickness, as for a solid's wall: 1.5 mm, 124,321 nodes and a 3.8 GB factor. A shell's elements
// are sized by its face, and the centre deflects as Navier's series gives, alpha q a^4 / D with
// alpha = 0.00772 for b / a = 1.5 and D = E t^3 / (12 (1 - nu^2)): 0.2379 mm, within 1 %.
TEST(ShellScript, APlateOfShellsAtTheSheetsDefaultSizeDeflectsAsNavierGives) {
  TempDir dir;
  const std::string part = (dir.path() / "sheet.part").string();
  std::ofstream(part) << "part sheet\nbox plate corner=(0, 0, 0) size=(300, 200, 3)\n";
  std::string supports;
  for (const char* side : {"left", "right", "front", "back"})
    supports += std::string(
                    "CAEP_REST_TAB\n@check IDC_REST_FIXED_R1 off\n@check IDC_REST_FIXED_R2 off\n"
                    "@check IDC_REST_FIXED_R3 off\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_EDGE\n"
                    "sheet/plate/") +
                side + "|plate/top\n@click IDOK\n";
  const ProgramRun run = kestrum::test::runHostScript(
      dir, Start(part.c_str()) +
               ShellModel("IDC_TYPE_STRESS", "sheet/plate/bottom|plate/left", "sheet/plate/top", true, "3") + supports +
               "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE Pressure\n@set IDC_LOAD_VALUE3 0.01\n"
               "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nsheet/plate/top\n@click IDOK\n" +
               kSolve + "SOLVESHOW\nQUIT\nN\n");
  ExpectCleanRun(run);
  constexpr double kPlateThickness = 3.0, kShort = 200.0, kPressure = 0.01, kAlpha = 0.00772;
  const double rigidity = kModulus * std::pow(kPlateThickness, 3) / (12.0 * (1.0 - kPoisson * kPoisson));
  const double centre = kAlpha * kPressure * std::pow(kShort, 4) / rigidity;
  EXPECT_NEAR(After(run.output, "Maximum displacement: "), centre, 0.01 * centre) << run.output;
  EXPECT_LT(After(run.output, "Generated "), 124321.0 / 10) << "nodes, against the thickness's 124,321";
}

// A plate 300 x 200 x 3 mm with a hole 20 mm across through its middle, meshed as shells as a
// designer meshes it: the body picked, "S&hell Elements", "Pick &Face" on its top and a thickness
// of 3 mm, OK on the Elements page, every size as the sheet offers it. Rollers on two edges (the left
// held along x, the front along y, both across the plate) and 6000 N pulling the right edge. The
// peak stress sits on the hole's rim, where Heywood's factor for a hole in a strip of finite width,
// Kt = 2 + (1 - d / W)^3 on the net section's F / ((W - d) t), gives 2.729 x 11.11 = 30.32 N/mm^2.
// The default used to span the hole with 8 chords and read 24.01, 20.5 % low; now within 5 %, at a
// cost of a few thousand nodes at most (the solid's 1.5 mm offer would make 124,321).
TEST(ShellScript, AHoleInAShellPlateReadsThePeakAFiniteWidthPlateGives) {
  TempDir dir;
  const std::string part = (dir.path() / "holeplate.part").string();
  std::ofstream(part) << "part holeplate\nbox plate corner=(0, 0, 0) size=(300, 200, 3)\n"
                         "hole hole1 at=(150, 100, 3) direction=(0, 0, -1) diameter=20\n";
  const auto roller = [](const char* held, const char* edge) {
    std::string lines = "CAEP_REST_TAB\n";
    for (const char* free : {"T1", "T2", "R1", "R2", "R3"})
      if (std::string(free) != held) lines += std::string("@check IDC_REST_FIXED_") + free + " off\n";
    return lines + "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_EDGE\nholeplate/plate/" + edge +
           "|plate/top\n@click IDOK\n";
  };
  const ProgramRun run = kestrum::test::runHostScript(
      dir, Start(part.c_str()) +
               ShellModel("IDC_TYPE_STRESS", "holeplate/plate/bottom|plate/left", "holeplate/plate/top", true, "3") +
               roller("T1", "left") + roller("T2", "front") + EdgeForce(1, 6000.0, "holeplate/plate/right|plate/top") +
               kSolve + "SOLVESHOW\nQUIT\nN\n");
  ExpectCleanRun(run);
  constexpr double kForce = 6000.0, kWidth = 200.0, kHole = 20.0, kPlateThickness = 3.0;
  const double net = kForce / ((kWidth - kHole) * kPlateThickness);
  const double peak = (2.0 + std::pow(1.0 - kHole / kWidth, 3)) * net;
  EXPECT_NEAR(After(run.output, "Maximum von Mises stress: "), peak, 0.05 * peak) << run.output;
  EXPECT_LT(After(run.output, "Generated "), 5000.0) << run.output;
}

// Pixels left of the legend (the model's part of the results window) within `slack` of a colour.
int ModelPixelsNear(const AcGiImage& image, AcGiImage::Pixel colour, int legendLeft, int slack) {
  int count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < legendLeft; ++x) {
      const AcGiImage::Pixel p = image.at(x, y);
      if (std::abs(p.r - colour.r) <= slack && std::abs(p.g - colour.g) <= slack && std::abs(p.b - colour.b) <= slack)
        ++count;
    }
  return count;
}

// The plate's top face clamped at its left end and pulled down at its right end. Beam theory with
// the hole's chord taken out of the width where it cuts the section:
//   delta = F / E * integral over 0..L of (L - x)^2 / I(x) dx,  I(x) = (W - w(x)) t^3 / 12,
//   w(x) = 2 sqrt(r^2 - (x - L/2)^2) across the hole, else 0
// gives 0.1579 mm for 100 N. The plate is as wide as half its length: near the clamp it cannot
// curl across its width, which stiffens it towards the plate modulus E / (1 - nu^2), 9 % stiffer.
// So the deflection lies between 0.91 and 1 times the beam's (2 % above allowed). The clamp
// carries the pull. The drawing shows the shell mesh on the face; the results window draws the
// shell's displacement from the lowest band to the highest.
TEST(ShellScript, ThePlatesTopFaceAsAShellBendsBetweenBeamAndPlateTheory) {
  TempDir dir;
  constexpr double kPull = 100.0, kLength = 200.0, kWidth = 100.0, kRadius = 15.0;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, Start("plate_with_hole") + "PNGOUT bare.png 1,-1,1\n" +
               ShellModel("IDC_TYPE_STRESS", "plate/plate/right|plate/top", "plate/plate/top", false) +
               "PNGOUT meshed.png 1,-1,1\n" + ClampedEdge("plate/plate/left|plate/top") +
               EdgeForce(3, -kPull, "plate/plate/right|plate/top") + kSolve + "SOLVEFORCES x 0\nSOLVESHOW\n" +
               "CAEP_RESULTS_TAB\n@select IDC_SHEET_TABS \"Color Display\"\n@select IDC_RES_DATASET Displacement\n"
               "@select IDC_RES_COMPONENT Magnitude\n@click IDOK\n"
               "WINDOWS show \"Results Processor\"\nWINDOWS png \"Results Processor\" results.png\nQUIT\nN\n");
  ExpectCleanRun(run);

  double integral = 0.0;
  constexpr int kSteps = 20000;
  for (int i = 0; i < kSteps; ++i) {
    const double x = (i + 0.5) * kLength / kSteps;
    const double d = x - kLength / 2.0;
    const double chord = std::abs(d) < kRadius ? 2.0 * std::sqrt(kRadius * kRadius - d * d) : 0.0;
    const double inertia = (kWidth - chord) * std::pow(kThickness, 3) / 12.0;
    integral += (kLength - x) * (kLength - x) / inertia * (kLength / kSteps);
  }
  const double beam = kPull / kModulus * integral;
  const double tip = After(run.output, "Maximum displacement: ");
  EXPECT_GT(tip, (1.0 - kPoisson * kPoisson) * beam) << run.output;
  EXPECT_LT(tip, 1.02 * beam) << run.output;
  double reaction[3] = {};
  ASSERT_TRUE(ForcesAt(run.output, "x = 0", reaction)) << run.output;
  EXPECT_NEAR(reaction[2], kPull, 1e-3 * kPull) << run.output;
  EXPECT_NEAR(reaction[0], 0.0, 1e-3 * kPull);
  EXPECT_NEAR(reaction[1], 0.0, 1e-3 * kPull);

  AcGiImage bare, meshed, results;
  ASSERT_TRUE(kestrum::test::readPng(dir / "bare.png", bare)) << run.output;
  ASSERT_TRUE(kestrum::test::readPng(dir / "meshed.png", meshed)) << run.output;
  EXPECT_GT(kestrum::test::differingPixels(bare, meshed), 5000) << "the shell mesh is drawn on the face";
  ASSERT_TRUE(kestrum::test::readPng(dir / "results.png", results)) << run.output;
  constexpr int kLegendLeft = 540;
  EXPECT_GT(ModelPixelsNear(results, {255, 0, 0}, kLegendLeft, 40), 500) << "the free end's highest band";
  EXPECT_GT(ModelPixelsNear(results, {0, 0, 255}, kLegendLeft, 40), 500) << "the clamp's lowest band";
}

}  // namespace
