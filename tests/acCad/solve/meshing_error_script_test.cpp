// The design doctor's meshing error beside results, on models a designer makes in the host and
// whose answers are known: a table of models, each solved from the sheets at a typed element size,
// its answer held to a closed form worked out here, then shown in the results window. Converged
// answers and exact ones get no warning; a field that is zero to round-off reads 0 % in the
// doctor's own test too; a mesh too coarse for its part gets the warning, its answer shown to be
// off against the same closed form. The studies of the study tool hold the solid models that need
// no host (tests/tools/study/meshing_error_test.cpp), the thin wall at 4 mm among them: with its
// 0.5 mm root fillets, which the mesher follows at 15 degrees per element whatever size is typed,
// it meshes into 277,452 nodes, too many for a test.
//
// Every model gives its element size: the figures do not follow the mesh sheet's defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fea/FrdReader.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// Stainless steel 1.4401 of the shipped library (one row: no property changes with temperature),
// in N, mm and tonnes.
constexpr double kModulus = 195000.0, kPoisson = 0.29, kDensity = 8e-9, kExpansion = 1.6e-5;
constexpr double kShear = kModulus / (2.0 * (1.0 + kPoisson));
constexpr double kPi = std::numbers::pi;
const std::string kMaterial = "@select IDC_MESH_MATERIAL Stainless_1.4401\n";

const std::string kWarned = "Warning: the design doctor estimates the meshing error over the body at ";

// What a row's run left: the host's output, the results window's text, the doctor's two figures
// as the host holds them for the shown set, and the job's results file.
struct Solved {
  ProgramRun run;
  std::string window;
  double largest = std::nan(""), body = std::nan("");
  std::optional<FrdReader::ResultFile> results;

  // The mesh's extent along an axis (file units).
  double Extent(int axis) const {
    double low = 0, high = 0;
    const std::vector<double>& x = results->mesh.coordinates;
    for (std::size_t i = axis; i < x.size(); i += 3) {
      low = i == static_cast<std::size_t>(axis) ? x[i] : std::min(low, x[i]);
      high = i == static_cast<std::size_t>(axis) ? x[i] : std::max(high, x[i]);
    }
    return high - low;
  }
  // Each node's place and displacement (file units) in the first result set.
  struct Moved {
    double at[3], u[3];
  };
  std::vector<Moved> Displacements() const {
    std::vector<Moved> moved;
    if (!results || results->sets.empty() || !results->sets.front().blocks.count("DISP")) return moved;
    const FrdReader::NodalBlock& block = results->sets.front().blocks.at("DISP");
    const FerMesh& mesh = results->mesh;
    std::map<long, std::size_t> index;
    for (std::size_t i = 0; i < mesh.nodeIds.size(); ++i) index[mesh.nodeIds[i]] = i;
    for (std::size_t i = 0; i < block.ids.size(); ++i) {
      const auto found = index.find(block.ids[i]);
      if (found == index.end()) continue;
      Moved m{};
      for (int k = 0; k < 3; ++k) {
        m.at[k] = mesh.coordinates[found->second * 3 + k];
        m.u[k] = block.values[i * block.components + k];
      }
      moved.push_back(m);
    }
    return moved;
  }
  // The first mode's value (a frequency, a buckling factor): a buckling run writes the state under
  // the loads first, at 0.
  double FirstValue() const {
    if (results)
      for (const FrdReader::ResultSetBlocks& set : results->sets)
        if (set.value != 0.0) return set.value;
    return std::nan("");
  }
};

// The number after `label` in `text`, or NaN.
double After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size()));
}

// The results file of `job`, in its folder under the scratch folder of the test's user folder.
std::optional<fs::path> JobResults(const std::string& job) {
  const char* user = std::getenv("KESTRUM_USER_DIR");
  if (!user) return std::nullopt;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(user) / "scratch", error))
    if (entry.path().filename().string().rfind(job + "-", 0) == 0 && fs::exists(entry.path() / (job + ".frd")))
      return entry.path() / (job + ".frd");
  return std::nullopt;
}

// ---- the sheets' lines ----

std::string Pick(const std::string& button, const std::string& key) {
  return "@select IDC_SHEET_TABS Geometry\n@click " + button + "\n" + key + "\n";
}

// A restraint in Cartesian global axes holding the components ticked (x, y, z) on an entity.
std::string Held(const std::string& name, bool x, bool y, bool z, const std::string& button, const std::string& key) {
  const auto tick = [](int i, bool on) {
    return "@check IDC_REST_FIXED_T" + std::to_string(i) + (on ? " on\n" : " off\n");
  };
  return "CAEP_REST_TAB\n@set IDC_ATT_NAME " + name + "\n" + tick(1, x) + tick(2, y) + tick(3, z) + Pick(button, key) +
         "@click IDOK\n";
}

// The restraint sheet as it starts (a solid's: x, y and z; a shell's: its rotations too) on an entity.
std::string Clamped(const std::string& name, const std::string& button, const std::string& key) {
  return "CAEP_REST_TAB\n@set IDC_ATT_NAME " + name + "\n" + Pick(button, key) + "@click IDOK\n";
}

// A roller: the restraint sheet in Face axes (the normal alone held) on a face.
std::string Roller(const std::string& name, const std::string& face) {
  return "CAEP_REST_TAB\n@set IDC_ATT_NAME " + name + "\n@select IDC_ATT_COORD_TYPE Face\n" +
         Pick("IDC_GEOM_FACE", face) + "@click IDOK\n";
}

// A total force (x, y, z) on an entity.
std::string Force(const std::string& name, double x, double y, double z, const std::string& button,
                  const std::string& key) {
  return "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_ATT_NAME " + name + "\n@set IDC_LOAD_VALUE1 " +
         std::to_string(x) + "\n@set IDC_LOAD_VALUE2 " + std::to_string(y) + "\n@set IDC_LOAD_VALUE3 " +
         std::to_string(z) + "\n" + Pick(button, key) + "@click IDOK\n";
}

// A solid mesh of `size` mm on the body picked by `edge`.
std::string SolidMesh(const std::string& edge, double size) {
  return "CAEP_MESH\n" + edge + "\n" + kMaterial + "@set IDC_MESH_SIZE " + std::to_string(size) + "\n@click IDOK\n";
}

// A shell mesh of `size` mm and `thickness` mm on `face`, its body picked by `edge`.
std::string ShellMesh(const std::string& edge, const std::string& face, double size, double thickness,
                      const std::string& material = kMaterial) {
  return "CAEP_MESH\n" + edge + "\n" + material + "@set IDC_MESH_SIZE " + std::to_string(size) +
         "\n@select IDC_SHEET_TABS Elements\n@check IDC_ELEM_SHELL on\n@click IDC_ELEM_PICK_FACE\n" + face +
         "\n@click IDC_ELEM_PROPERTIES\n@set IDC_SHELL_THICKNESS " + std::to_string(thickness) +
         "\n@click IDOK\n@click IDOK\n";
}

// ---- the models ----

struct Row {
  const char* name;
  const char* part;  // a part file's text, or the name of a shipped part
  const char* type;  // the model dialog's analysis type
  std::string mesh, conditions;
  // Holds the row's answer to its closed form; adds a failure naming the figure when it is off.
  std::function<void(const Solved&)> closedForm;
  // A mesh too coarse over the body gets the warning of the figure over the body; a right answer
  // gets no warning at all; a row whose closed form judges its warnings, warned where its answer
  // is off and unwarned where it is right, says so.
  enum class Warned { No, OverTheBody, AsTheAnswerIs } warned;
  bool roundOff;  // exact, with a stress field of round-off: both figures 0
};
using Warned = Row::Warned;

// A thin-walled tube as shells, radius 100 mm to its mid-surface, 60 mm long, 1 mm thick, clamped
// at its foot and pushed down along its axis at its top edge, which is held round (r and theta in
// cylindrical axes). Its classical axial buckling stress (Timoshenko and Gere, Theory of Elastic
// Stability, 11.4) sigma = E t / (R sqrt(3 (1 - nu^2))) over the wall 2 pi R t. That form takes
// the wall as thin and evenly pressed before it buckles. With a Poisson's ratio the held ends keep
// the wall from swelling and bend it there: a tube of radius 50 mm and 2 mm wall (too thick for
// the form) buckled 6.5 % below it in stainless steel, 5.4 % below with a Poisson's ratio of 0.001.
// So the tube's steel is the stainless one with a Poisson's ratio of 0.001 (the sheet takes no 0),
// made on the options sheet: 7.07e5 N, the factor 7.074 under 1e5 N. Its
// length is past the short-tube range: Batdorf's Z = L^2 sqrt(1 - nu^2) / (R t) = 36; its held
// ends still stiffen it a little: 3.5 mm elements gave +2.3 %, 2.5 mm +1.7 %, so within 3 %. The
// buckles are pi sqrt(R t) / (12 (1 - nu^2))^(1/4) = 16.9 mm half-waves along the axis: 3.5 mm
// elements follow them, 20 mm elements cannot (+29 %).
constexpr double kTubeRadius = 100.0, kTubeWall = 1.0, kTubePush = 1e5, kTubePoisson = 0.001;
const char kTubePart[] = "part tube\ncylinder wall base=(0, 0, 0) axis=(0, 0, 1) radius=100 height=60\n";
const std::string kTubeMaterial =
    "CAEP_SETUP_TAB\n@select IDC_MAT_NAME Stainless_1.4401\n@click IDC_MAT_NEW\n@set IDC_MAT_NAME Unswelling\n"
    "@set IDC_MAT_POISSON 0.001\n@click ID_APPLY_NOW\n@click IDOK\n";
double TubeFactor() {
  const double stress = kModulus * kTubeWall / (kTubeRadius * std::sqrt(3.0 * (1.0 - kTubePoisson * kTubePoisson)));
  return stress * 2.0 * kPi * kTubeRadius * kTubeWall / kTubePush;
}
std::string TubeConditions() {
  return Clamped("Foot", "IDC_GEOM_EDGE", "tube/wall/bottom|wall/side") +
         "CAEP_REST_TAB\n@set IDC_ATT_NAME Round\n@select IDC_ATT_COORD_TYPE Cylindrical\n"
         "@check IDC_REST_FIXED_T1 on\n@check IDC_REST_FIXED_T2 on\n@check IDC_REST_FIXED_T3 off\n"
         "@check IDC_REST_FIXED_R1 off\n@check IDC_REST_FIXED_R2 off\n@check IDC_REST_FIXED_R3 off\n" +
         Pick("IDC_GEOM_EDGE", "tube/wall/side|wall/top") + "@click IDOK\n" +
         Force("Push", 0, 0, -kTubePush, "IDC_GEOM_EDGE", "tube/wall/side|wall/top");
}
// What a row's answer came to against its closed form, for the record of the run.
void Answer(const char* what, double answer, double closedForm) {
  std::printf("%s %g against %g (%+.2f %%)\n", what, answer, closedForm, 100.0 * (answer / closedForm - 1.0));
}

void TubeConverged(const Solved& s) {
  Answer("buckling factor", s.FirstValue(), TubeFactor());
  EXPECT_NEAR(s.FirstValue(), TubeFactor(), 0.03 * TubeFactor());
}
void TubeCoarse(const Solved& s) {
  Answer("buckling factor", s.FirstValue(), TubeFactor());
  EXPECT_GT(s.FirstValue(), 1.05 * TubeFactor()) << "the coarse tube is too stiff";
}

// The shipped column's side face, 1000 x 20 mm, as a shell 10 mm thick clamped along its foot and
// pushed 10 N across its thickness at its top: a cantilever, tip F L^3 / (3 E I) with I = b t^3 / 12
// (shear adds 3 E I / (kappa G A L^2) = 2e-5 of it).
void StripTip(const Solved& s) {
  const double inertia = 20.0 * std::pow(10.0, 3) / 12.0;
  const double tip = 10.0 * std::pow(1000.0, 3) / (3.0 * kModulus * inertia);
  Answer("tip, mm", After(s.run.output, "Maximum displacement: "), tip);
  EXPECT_NEAR(After(s.run.output, "Maximum displacement: "), tip, 0.01 * tip) << s.run.output;
}

// A disk of radius 100 mm as a shell 2 mm thick, clamped round its rim, 0.01 N/mm^2 on its face.
// Its centre sinks q a^4 / (64 D), D = E t^3 / (12 (1 - nu^2)) (Timoshenko and Woinowsky-Krieger,
// Theory of Plates and Shells, 62), and shear adds q a^2 / (4 kappa G t), kappa = 5/6 (Mindlin's
// plate; 0.18 % of it here). The shells' edges are straight, and the answer comes from below:
// 5 mm elements (the largest the sheet takes for a body 2 mm thick) -0.95 %, 2.5 mm -0.48 %, so
// within 1.5 %.
const char kDiskPart[] = "part disk\ncylinder disk base=(0, 0, 0) axis=(0, 0, 1) radius=100 height=2\n";
void DiskCentre(const Solved& s) {
  constexpr double q = 0.01, a = 100.0, t = 2.0;
  const double rigidity = kModulus * t * t * t / (12.0 * (1.0 - kPoisson * kPoisson));
  const double centre = q * std::pow(a, 4) / (64.0 * rigidity) + q * a * a / (4.0 * 5.0 / 6.0 * kShear * t);
  Answer("centre, mm", After(s.run.output, "Maximum displacement: "), centre);
  EXPECT_NEAR(After(s.run.output, "Maximum displacement: "), centre, 0.015 * centre) << s.run.output;
}

// A bar 20 x 10 mm in section and 200 mm long, clamped at its foot, twisted by a cap 10 mm long on
// its top: 100 N along y on the cap's face x = 10 and -100 N on its face x = -10, a torque
// T = 2000 N mm. Away from both ends it twists at Saint-Venant's rate (Timoshenko and Goodier,
// Theory of Elasticity, 109): T = beta G a b^3 theta', a = 20, b = 10,
// beta = (1 - 192 b / (pi^5 a) sum over odd n of tanh(n pi a / (2 b)) / n^5) / 3 = 0.2287.
// Each section turns rigidly in its plane (warping moves it along z only): a node at (x, y) turns
// by (x u_y - y u_x) / (x^2 + y^2); the rate is the slope of that along z over the middle half.
const char kBarPart[] =
    "part bar\nbox bar corner=(-10, -5, 0) size=(20, 10, 200)\nbox cap corner=(-10, -5, 200) size=(20, 10, 10)\n";
void BarTwist(const Solved& s) {
  constexpr double a = 20.0, b = 10.0, torque = 2000.0, length = 200.0;
  double sum = 0.0;
  for (int n = 1; n < 40; n += 2) sum += std::tanh(n * kPi * a / (2.0 * b)) / std::pow(n, 5);
  const double beta = (1.0 - 192.0 * b / (std::pow(kPi, 5) * a) * sum) / 3.0;
  const double rate = torque / (beta * kShear * a * b * b * b);  // rad/mm
  ASSERT_TRUE(s.results);
  const double mm = 210.0 / s.Extent(2);  // the file's length unit in mm
  double n = 0, sz = 0, sp = 0, szz = 0, szp = 0;
  for (const Solved::Moved& m : s.Displacements()) {
    const double x = m.at[0] * mm, y = m.at[1] * mm, z = m.at[2] * mm, r2 = x * x + y * y;
    if (z < length / 4 || z > 3 * length / 4 || r2 < 4.0) continue;
    const double turn = (x * m.u[1] * mm - y * m.u[0] * mm) / r2;
    n += 1, sz += z, sp += turn, szz += z * z, szp += z * turn;
  }
  ASSERT_GT(n, 10);
  const double slope = (n * szp - sz * sp) / (n * szz - sz * sz);
  Answer("twist, rad/mm", slope, rate);
  EXPECT_NEAR(slope, rate, 0.01 * rate) << "rad/mm";
}

// A quarter of a ring, 100 mm to the middle of its 5 mm wall and 10 mm wide, rollers on its two
// cuts and its foot: the symmetric half of a free ring 20 mm wide, whose lowest mode kept by both
// cuts is its in-plane bending into an oval, n = 2. Thin ring (Rayleigh, Theory of Sound, 233;
// Blevins, Formulas for Natural Frequency, table 9-1):
// f = n (n^2 - 1) / sqrt(n^2 + 1) / (2 pi) sqrt(E I / (rho A R^4)), I / A = h^2 / 12: 304.3 Hz.
// Quadratic elements follow its bending at any size the sheet takes (12.5 mm, the largest for its
// 5 mm wall: +0.12 %, 0.7 % over the body), so there is no coarse ring to warn of.
const char kRingPart[] =
    "part ring\nextrude ring plane=xy offset=0 height=10 start=(97.5, 0) line=(102.5, 0)"
    " arc=(72.47845885, 72.47845885, 0, 102.5) line=(0, 97.5) arc=(68.94291491, 68.94291491, 97.5, 0)\n";
double RingFrequency() {
  constexpr double n = 2, radius = 100.0, wall = 5.0;
  return n * (n * n - 1) / std::sqrt(n * n + 1) / (2 * kPi) *
         std::sqrt(kModulus * wall * wall / 12.0 / (kDensity * std::pow(radius, 4)));
}
std::string RingConditions() {
  return Roller("CutX", "ring/ring/side1") + Roller("CutY", "ring/ring/side3") + Roller("Foot", "ring/ring/bottom");
}
void RingConverged(const Solved& s) {
  Answer("frequency, Hz", s.FirstValue(), RingFrequency());
  EXPECT_NEAR(s.FirstValue(), RingFrequency(), 0.01 * RingFrequency());
}

// A block 100 x 50 x 20 mm heated 50 K above the model's reference, held only against rigid
// motion (3-2-1: one corner in x, y and z, a second along the 100 mm edge in y and z, a third
// along the 50 mm edge in z): it grows freely, every point moving alpha dT times its place from
// the first corner, and no stress comes of it. The results file gives six digits: each
// displacement within 1e-4 of the largest.
const char kBlockPart[] = "part block\nbox body corner=(0, 0, 0) size=(100, 50, 20)\n";
std::string BlockConditions() {
  return Held("Corner", true, true, true, "IDC_GEOM_VERTEX", "block/body/bottom&body/front&body/left") +
         Held("Edge", false, true, true, "IDC_GEOM_VERTEX", "block/body/bottom&body/front&body/right") +
         Held("Side", false, false, true, "IDC_GEOM_VERTEX", "block/body/back&body/bottom&body/left") +
         "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Temperature\"\n@set IDC_ATT_NAME Warm\n@set IDC_LOAD_VALUE3 343.15\n" +
         Pick("IDC_GEOM_SOLID", "block/body/front|body/top") + "@click IDOK\n";
}
void FreeGrowth(const Solved& s) {
  const std::vector<Solved::Moved> moved = s.Displacements();
  ASSERT_FALSE(moved.empty());
  const double strain = kExpansion * 50.0;
  for (const Solved::Moved& m : moved)
    for (int k = 0; k < 3; ++k)
      ASSERT_NEAR(m.u[k], strain * m.at[k], 1e-4 * strain * s.Extent(0))
          << "component " << k << " at " << m.at[0] << ", " << m.at[1] << ", " << m.at[2];
  EXPECT_LT(After(s.run.output, "Maximum von Mises stress: "), 1e-6 * kModulus * strain)
      << "N/mm^2: round-off against the E alpha dT a held block would carry\n"
      << s.run.output;
}

// A plate 300 x 200 mm as a shell 3 mm thick, its four edges held against moving but free to
// turn, under 0.01 N/mm^2. Its centre sinks alpha q a^4 / D, alpha = 0.00772 for b / a = 1.5
// (Timoshenko and Woinowsky-Krieger, 30), D = E t^3 / (12 (1 - nu^2)): 0.2579 mm; shear adds
// about 0.1 %. Its elements of 7.5 mm (the largest the sheet takes) read 0.2601 mm, +0.9 %, and 2.5
// mm ones 0.2603: within 1.5 %.
// Its peak stress sits at a corner, where the held edges meet: not judged by its own estimate.
const char kSheetPart[] = "part sheet\nbox plate corner=(0, 0, 0) size=(300, 200, 3)\n";
std::string SimplySupported() {
  std::string held;
  for (const char* side : {"left", "right", "front", "back"})
    held += std::string("CAEP_REST_TAB\n@set IDC_ATT_NAME Edge_") + side +
            "\n@check IDC_REST_FIXED_R1 off\n@check IDC_REST_FIXED_R2 off\n@check IDC_REST_FIXED_R3 off\n" +
            Pick("IDC_GEOM_EDGE", std::string("sheet/plate/") + side + "|plate/top") + "@click IDOK\n";
  return held + "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE Pressure\n@set IDC_ATT_NAME Load\n@set IDC_LOAD_VALUE3 0.01\n" +
         Pick("IDC_GEOM_FACE", "sheet/plate/top") + "@click IDOK\n";
}
void SheetCentre(const Solved& s) {
  constexpr double q = 0.01, a = 200.0, t = 3.0, alpha = 0.00772;
  const double rigidity = kModulus * t * t * t / (12.0 * (1.0 - kPoisson * kPoisson));
  const double centre = alpha * q * std::pow(a, 4) / rigidity;
  Answer("centre, mm", After(s.run.output, "Maximum displacement: "), centre);
  EXPECT_NEAR(After(s.run.output, "Maximum displacement: "), centre, 0.015 * centre) << s.run.output;
}

// The plate with a 20 mm hole at its centre, as shells 3 mm thick, held by rollers along two
// edges and pulled with 6000 N along the third: Heywood's Kt = 2 + (1 - d/W)^3 = 2.729 on the net
// section, 6000 N / (180 mm * 3 mm), gives a peak of 30.3 N/mm^2 at the hole (the plate meshed at
// 2 mm reads 29.85). A mesh that reads the peak more than a tenth off is warned of, one within
// it is not: with the hole's edge meshed as chords, 7.5 mm elements (the largest the sheet takes)
// read 25.58 (-15.6 %).
const char kHoledPart[] =
    "part holed\nbox plate corner=(0, 0, 0) size=(300, 200, 3)\n"
    "hole h at=(150, 100, 3) direction=(0, 0, -1) diameter=20\n";
std::string Pulled() {
  const auto roller = [](const char* name, const char* held, const char* side) {
    return std::string("CAEP_REST_TAB\n@set IDC_ATT_NAME ") + name + "\n" + held +
           "@check IDC_REST_FIXED_T3 on\n@check IDC_REST_FIXED_R1 off\n@check IDC_REST_FIXED_R2 off\n"
           "@check IDC_REST_FIXED_R3 off\n" +
           Pick("IDC_GEOM_EDGE", std::string("holed/plate/") + side + "|plate/top") + "@click IDOK\n";
  };
  return roller("Left", "@check IDC_REST_FIXED_T1 on\n@check IDC_REST_FIXED_T2 off\n", "left") +
         roller("Front", "@check IDC_REST_FIXED_T1 off\n@check IDC_REST_FIXED_T2 on\n", "front") +
         Force("Pull", 6000, 0, 0, "IDC_GEOM_EDGE", "holed/plate/right|plate/top");
}
void HolePeakOrWarned(const Solved& s) {
  const double heywood = (2.0 + std::pow(1.0 - 20.0 / 200.0, 3)) * 6000.0 / (180.0 * 3.0);
  const double peak = After(s.run.output, "Maximum von Mises stress: ");
  Answer("peak, N/mm^2", peak, heywood);
  const bool warned =
      s.window.find("Warning: the design doctor estimates the error of the peak von Mises stress") != std::string::npos;
  EXPECT_EQ(warned, std::fabs(peak / heywood - 1.0) > 0.1) << s.window;
}

const Row kRows[] = {
    {"TubeInBucklingAt3_5mm", kTubePart, "IDC_TYPE_BUCKLING",
     kTubeMaterial + ShellMesh("tube/wall/bottom|wall/side", "tube/wall/side", 3.5, kTubeWall,
                               "@select IDC_MESH_MATERIAL Unswelling\n"),
     TubeConditions(), TubeConverged, Warned::No, false},
    {"TubeInBucklingAt20mm", kTubePart, "IDC_TYPE_BUCKLING",
     kTubeMaterial + ShellMesh("tube/wall/bottom|wall/side", "tube/wall/side", 20, kTubeWall,
                               "@select IDC_MESH_MATERIAL Unswelling\n"),
     TubeConditions(), TubeCoarse, Warned::OverTheBody, false},
    {"ShellStripAt10mm", "column", "IDC_TYPE_STRESS",
     ShellMesh("column/shaft/bottom|shaft/right", "column/shaft/right", 10, 10),
     Clamped("Clamp", "IDC_GEOM_EDGE", "column/shaft/bottom|shaft/right") +
         Force("Push", 10, 0, 0, "IDC_GEOM_EDGE", "column/shaft/right|shaft/top"),
     StripTip, Warned::No, false},
    {"ClampedDiskOfShellsAt5mm", kDiskPart, "IDC_TYPE_STRESS",
     ShellMesh("disk/disk/side|disk/top", "disk/disk/top", 5, 2),
     Clamped("Rim", "IDC_GEOM_EDGE", "disk/disk/side|disk/top") +
         "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE Pressure\n@set IDC_ATT_NAME Load\n@set IDC_LOAD_VALUE3 0.01\n" +
         Pick("IDC_GEOM_FACE", "disk/disk/top") + "@click IDOK\n",
     DiskCentre, Warned::No, false},
    {"BarInTorsionAt4mm", kBarPart, "IDC_TYPE_STRESS", SolidMesh("bar/bar/bottom|bar/left", 4),
     Clamped("Foot", "IDC_GEOM_FACE", "bar/bar/bottom") + Force("Ahead", 0, 100, 0, "IDC_GEOM_FACE", "bar/cap/right") +
         Force("Back", 0, -100, 0, "IDC_GEOM_FACE", "bar/cap/left"),
     BarTwist, Warned::No, false},
    {"QuarterRingInVibrationAt5mm", kRingPart, "IDC_TYPE_VIBRATION", SolidMesh("ring/ring/bottom|ring/side1", 5),
     RingConditions(), RingConverged, Warned::No, false},
    {"ShellPlateSimplySupportedAt7_5mm", kSheetPart, "IDC_TYPE_STRESS",
     ShellMesh("sheet/plate/bottom|plate/left", "sheet/plate/top", 7.5, 3), SimplySupported(), SheetCentre, Warned::No,
     false},
    {"ShellHoleAt7_5mm", kHoledPart, "IDC_TYPE_STRESS",
     ShellMesh("holed/plate/bottom|plate/left", "holed/plate/top", 7.5, 3), Pulled(), HolePeakOrWarned,
     Warned::AsTheAnswerIs, false},
    {"BlockHeatedOn321SupportsAt10mm", kBlockPart, "IDC_TYPE_STRESS", SolidMesh("block/body/bottom|body/front", 10),
     BlockConditions(), FreeGrowth, Warned::No, true},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class MeshingErrorScript : public testing::TestWithParam<Row> {};

// The row's model from the sheets, solved, its results shown and their maxima and the doctor's
// figures printed.
Solved Solve(const Row& row) {
  TempDir dir;
  std::string part = row.part;
  if (part.find('\n') != std::string::npos) {
    std::ofstream(dir / "model.part") << row.part;
    part = (dir / "model.part").string();
  }
  const std::string analysis = std::string(row.type) == "IDC_TYPE_STRESS"
                                   ? "CAEP_ANALYZE\n@click IDOK\nWAIT\n"
                                   : "CAEP_ANALYZE\n@select IDC_SHEET_TABS Modes\n@set IDC_MODES_COUNT 1\n"
                                     "@click IDOK\nWAIT\n";
  Solved solved;
  solved.run = kestrum::test::runHostScript(
      dir, kestrum::test::arxLoadLines({"solve_module"}) + "PART " + part +
               "\nCAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME " + row.name + "\n@check " + row.type +
               " on\n@select IDC_MODEL_UNIT millimeter\n@click IDOK\n" + row.mesh + row.conditions + analysis +
               "CAEP_RESULTS_TAB\n@click IDOK\nWINDOWS show \"Results Processor\"\nSOLVEMAXIMA\nQUIT\nN\n");
  const std::string& out = solved.run.output;
  const std::size_t window = out.find("Window title: Results Processor");
  if (window != std::string::npos) solved.window = out.substr(window, out.find("\nCommand:", window) - window);
  const std::size_t maxima = out.find("Command: SOLVEMAXIMA");
  if (maxima != std::string::npos) {
    solved.largest = After(out.substr(maxima), "Meshing error: largest element ");
    solved.body = After(out.substr(maxima), " %, over the body ");
  }
  if (const std::optional<fs::path> file = JobResults(std::string(row.name) + "Job1")) {
    kestrum::Result<FrdReader::ResultFile> read = FrdReader::ReadResultFile(file->string());
    EXPECT_TRUE(read) << read.problem().Describe();
    if (read) solved.results = std::move(*read);
  }
  return solved;
}

TEST_P(MeshingErrorScript, ConvergedAnswersAreNotWarnedOfAndCoarseOnesAre) {
  const Row& row = GetParam();
  const Solved s = Solve(row);
  EXPECT_EQ(s.run.exitCode, 0) << s.run.output;
  EXPECT_EQ(s.run.output.find("; ignored"), std::string::npos) << "every line reached its window\n" << s.run.output;
  ASSERT_TRUE(s.results) << "no job solved\n" << s.run.output;
  ASSERT_FALSE(s.window.empty()) << s.run.output;
  std::printf("%s: largest element error %g %%, error over the body %g %%\n", row.name, s.largest, s.body);
  row.closedForm(s);
  ASSERT_FALSE(std::isnan(s.body)) << "the doctor judged the shown set\n" << s.run.output;
  if (row.warned == Warned::OverTheBody) {
    EXPECT_GT(s.body, 10.0);
    EXPECT_NE(s.window.find(kWarned), std::string::npos) << s.window;
  } else {
    EXPECT_LT(s.body, 10.0);
    EXPECT_EQ(s.window.find(kWarned), std::string::npos) << s.window;
  }
  if (row.warned == Warned::No) {
    EXPECT_EQ(s.window.find("Warning:"), std::string::npos) << s.window;
  }
  if (row.roundOff) {
    // A round-off field has no error to judge: the doctor's own figure is 0 % too.
    EXPECT_EQ(s.largest, 0.0);
    EXPECT_EQ(s.body, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, MeshingErrorScript, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
