// Every kind of load, restraint and heat-transfer environment the sheets offer, made in the host
// program as a designer makes it: CAEP_LOAD_TAB, CAEP_REST_TAB and CAEP_THERM_TAB with the sheets'
// defaults left alone but for names, values and geometry, and the guides' restraint and heat steps.
// Each model is solved with CalculiX and held to statics and closed forms: the supports'
// reactions against the loads typed, displacements and temperatures against their answers by
// hand. Kinds that can share a model share one solved run.
//
// The parts: the sample column (20 x 20 x 1000 mm, standing on the xy plane, centred on the z
// axis), the sample plate with its hole, and a block written by the test. The material is
// Stainless_1.4401, whose library row is the same at every temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// Stainless_1.4401 from the shipped library, SI.
constexpr double kModulus = 1.95e11, kPoisson = 0.29, kDensity = 8000, kExpansion = 1.6e-5, kConductivity = 16;
// The column, SI: side and height.
constexpr double kSide = 0.02, kHeight = 1.0, kArea = kSide * kSide;
// The pages' starting values: the reference temperature, K, and still air's film coefficient, W/(m^2 K).
constexpr double kReference = 293.15, kStillAir = 10.0;
constexpr double kPi = 3.14159265358979323846;

struct Vec {
  double x = 0, y = 0, z = 0;
  Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec operator*(double k) const { return {x * k, y * k, z * k}; }
  double Dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
  Vec Cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  double Length() const { return std::sqrt(Dot(*this)); }
};

std::ostream& operator<<(std::ostream& out, const Vec& v) {
  return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// What a solved job left in its folder: the deck's nodes (SI) and the results file's nodal values
// by block ("DISP", "FORC", "NDTEMP"), of its last result case.
struct Job {
  std::map<long, Vec> nodes;
  std::map<std::string, std::map<long, std::vector<double>>> blocks;

  const std::map<long, std::vector<double>>& Block(const std::string& name) const {
    static const std::map<long, std::vector<double>> none;
    const auto found = blocks.find(name);
    return found == blocks.end() ? none : found->second;
  }
  Vec Vector(const std::string& block, long id) const {
    const auto& values = Block(block);
    const auto found = values.find(id);
    if (found == values.end() || found->second.size() < 3) return {};
    return {found->second[0], found->second[1], found->second[2]};
  }
  double Scalar(const std::string& block, long id) const {
    const auto& values = Block(block);
    const auto found = values.find(id);
    return found == values.end() || found->second.empty() ? std::nan("") : found->second[0];
  }
  std::vector<long> Where(const std::function<bool(const Vec&)>& on) const {
    std::vector<long> ids;
    for (const auto& [id, at] : nodes)
      if (on(at)) ids.push_back(id);
    return ids;
  }
  // The sum of the solver's nodal forces at `ids`: at supports that carry no load, their reactions.
  Vec Force(const std::vector<long>& ids) const {
    Vec sum;
    for (long id : ids) sum = sum + Vector("FORC", id);
    return sum;
  }
  Vec Moment(const std::vector<long>& ids) const {
    Vec sum;
    for (long id : ids) sum = sum + nodes.at(id).Cross(Vector("FORC", id));
    return sum;
  }
};

// The job's deck and results file, in the user folder's scratch folder (one job per case).
Job ReadJob() {
  Job job;
  const std::filesystem::path scratch = std::filesystem::path(std::getenv("KESTRUM_USER_DIR")) / "scratch";
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch, error)) {
    const std::filesystem::path path = entry.path();
    if (path.extension() == ".inp") {
      std::istringstream deck(kestrum::test::readFile(path));
      bool inNodes = false;
      for (std::string line; std::getline(deck, line);) {
        if (line.rfind("*", 0) == 0) {
          inNodes = line.rfind("*NODE, NSET=NALL", 0) == 0;
          continue;
        }
        long id = 0;
        Vec at;
        if (inNodes && std::sscanf(line.c_str(), "%ld,%lf,%lf,%lf", &id, &at.x, &at.y, &at.z) == 4) job.nodes[id] = at;
      }
    }
    if (path.extension() == ".frd") {
      std::istringstream results(kestrum::test::readFile(path));
      std::map<long, std::vector<double>>* block = nullptr;
      for (std::string line; std::getline(results, line);) {
        if (line.rfind(" -4", 0) == 0) {
          std::istringstream header(line.substr(3));
          std::string name;
          header >> name;
          block = &job.blocks[name];
          block->clear();  // the last result case's values
        } else if (line.rfind(" -3", 0) == 0) {
          block = nullptr;
        } else if (block && line.rfind(" -1", 0) == 0 && line.size() > 13) {
          std::vector<double>& values = (*block)[std::stol(line.substr(3, 10))];
          for (std::size_t at = 13; at + 12 <= line.size(); at += 12) values.push_back(std::stod(line.substr(at, 12)));
        }
      }
    }
  }
  return job;
}

// Runs the lines in the host program with the add-in and the solve module (SOLVESHOW), after
// which it quits without saving.
ProgramRun RunLines(const TempDir& dir, const std::string& lines) {
  return kestrum::test::runHostScript(dir, kestrum::test::arxLoadLines({"solve_module"}) + lines + "QUIT\nN\n");
}

// A new model of a type on a part, meshed at a size (mm) with the library's stainless steel, the
// mesh sheet's other defaults left alone.
std::string ModelLines(const std::string& part, const std::string& meshPick, const char* type, int size) {
  return "PART " + part +
         "\n"
         "CAEP_MODEL\n"
         "@check IDC_MODEL_NEW on\n"
         "@set IDC_MODEL_NAME Kinds\n"
         "@set IDC_LOAD_SET_NAME Loads\n"
         "@set IDC_RESTRAINT_SET_NAME Supports\n"
         "@check " +
         std::string(type) +
         " on\n"
         "@select IDC_MODEL_UNIT millimeter\n"
         "@click IDOK\n"
         "CAEP_MESH\n" +
         meshPick +
         "\n"
         "@select IDC_MESH_MATERIAL Stainless_1.4401\n"
         "@set IDC_MESH_SIZE " +
         std::to_string(size) +
         "\n"
         "@click IDOK\n";
}

std::string ColumnModel(const char* type = "IDC_TYPE_STRESS") {
  return ModelLines("column", "column/shaft/front|shaft/top", type, 10);
}

// The geometry page's pick: the button, then the key that answers the pick.
std::string Pick(const std::string& button, const std::string& key) {
  return "@select IDC_SHEET_TABS Geometry\n@click " + button + "\n" + key + "\n";
}

// The column's base held still in x, y and z (a Custom Restraint in Cartesian axes).
const std::string kColumnBase =
    "CAEP_REST_TAB\n"
    "@set IDC_ATT_NAME Base\n"
    "@check IDC_REST_FIXED_T1 on\n"
    "@check IDC_REST_FIXED_T2 on\n"
    "@check IDC_REST_FIXED_T3 on\n" +
    Pick("IDC_GEOM_FACE", "column/shaft/bottom") + "@click IDOK\n";

const std::string kSolve = "CAEP_ANALYZE\n@click IDOK\nWAIT\nSOLVESHOW\n";

// A load typed on the load sheet: its type, its values (host units) and where it acts.
std::string Load(const std::string& type, const std::string& name, Vec value, const std::string& button,
                 const std::string& key) {
  std::ostringstream lines;
  lines << "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"" << type << "\"\n@set IDC_ATT_NAME " << name << "\n"
        << "@set IDC_LOAD_VALUE1 " << value.x << "\n@set IDC_LOAD_VALUE2 " << value.y << "\n@set IDC_LOAD_VALUE3 "
        << value.z << "\n"
        << Pick(button, key) << "@click IDOK\n";
  return lines.str();
}

// A load of one value (a pressure: the page shows the third edit alone).
std::string ScalarLoad(const std::string& type, const std::string& name, double value, const std::string& button,
                       const std::string& key) {
  std::ostringstream lines;
  lines << "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"" << type << "\"\n@set IDC_ATT_NAME " << name << "\n"
        << "@set IDC_LOAD_VALUE3 " << value << "\n"
        << Pick(button, key) << "@click IDOK\n";
  return lines.str();
}

void ExpectSolved(const ProgramRun& run) {
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Job KindsJob1 completed."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
}

void ExpectNear(const Vec& got, const Vec& want, double tolerance, const std::string& what) {
  EXPECT_LE((got - want).Length(), tolerance) << what << ": " << got << " for " << want;
}

bool Near(double a, double b) { return std::abs(a - b) < 1e-9; }

// ---- structural loads on the column ----

// One load of the load sheet on the column's top, and its resultant by hand (SI): the force, the
// point it acts through and a couple.
struct LoadKind {
  const char* name;
  std::string lines;
  Vec force;
  Vec at;
  Vec couple;
};

// Every force-like kind of the load page, each along its own direction: the base's reactions
// carry their sum, in force and in moment about the origin.
TEST(LbcKindsScript, EveryForceKindOfTheLoadSheetReachesTheSupports) {
  const double top = kHeight;
  const LoadKind kinds[] = {
      {"face distributed force",
       Load("Distributed Force", "Shear", {0.5, 0, 0}, "IDC_GEOM_FACE", "column/shaft/top"),
       {0.5e6 * kArea, 0, 0},
       {0, 0, top},
       {}},
      {"edge distributed force",
       Load("Distributed Force", "EdgeShear", {0, 3, 0}, "IDC_GEOM_EDGE", "column/shaft/front|shaft/top"),
       {0, 3e3 * kSide, 0},
       {0, -kSide / 2, top},
       {}},
      {"face total force",
       Load("Total Force", "Lift", {0, 0, 700}, "IDC_GEOM_FACE", "column/shaft/top"),
       {0, 0, 700},
       {0, 0, top},
       {}},
      {"edge total force",
       Load("Total Force", "EdgePull", {-40, 0, 0}, "IDC_GEOM_EDGE", "column/shaft/right|shaft/top"),
       {-40, 0, 0},
       {kSide / 2, 0, top},
       {}},
      {"vertex force",
       Load("Total Force", "Corner", {0, -25, 0}, "IDC_GEOM_VERTEX", "column/shaft/front&shaft/right&shaft/top"),
       {0, -25, 0},
       {kSide / 2, -kSide / 2, top},
       {}},
      // A pressure pushes into the face: down on the top.
      {"pressure",
       ScalarLoad("Pressure", "Press", 2, "IDC_GEOM_FACE", "column/shaft/top"),
       {0, 0, -2e6 * kArea},
       {0, 0, top},
       {}},
      {"moment", Load("Moment", "Twist", {0, 0, 5000}, "IDC_GEOM_FACE", "column/shaft/top"), {}, {}, {0, 0, 5}},
  };
  std::string lines = ColumnModel() + kColumnBase;
  Vec force, moment;
  for (const LoadKind& kind : kinds) {
    lines += kind.lines;
    force = force + kind.force;
    moment = moment + kind.at.Cross(kind.force) + kind.couple;
  }
  TempDir dir;
  const ProgramRun run = RunLines(dir, lines + kSolve);
  ExpectSolved(run);
  const Job job = ReadJob();
  const std::vector<long> base = job.Where([](const Vec& p) { return Near(p.z, 0); });
  ASSERT_FALSE(base.empty()) << run.output;
  ExpectNear(job.Force(base), force * -1, 1e-4 * force.Length(), "reactions");
  ExpectNear(job.Moment(base), moment * -1, 1e-4 * moment.Length(), "moment of the reactions");
}

// Enforced displacements on the column's top face, an edge of it and a corner of it, all lifting
// by 1 mm, are the model's only load: the top rises by what was typed and the base carries
// E A d / L. The load sheet that follows an enforced displacement starts on it, ready for OK, and
// the Explorer's Properties shows it on the load page with its value; OK there keeps the value.
TEST(LbcKindsScript, AnEnforcedDisplacementAloneStretchesTheColumn) {
  const double lift = 0.001;
  const std::string explorer =
      "CAEP_EXPLORER\n"
      "@rclick IDC_EXPLORER_TREE \"Drawing1/Supports*/Lift\"\n"
      "@menu Properties...\n"
      "@show\n"
      "@click IDOK\n"
      "@menu Close\n";
  const std::string second = "CAEP_LOAD_TAB\n@show\n@set IDC_ATT_NAME EdgeLift\n@set IDC_LOAD_VALUE3 1\n" +
                             Pick("IDC_GEOM_EDGE", "column/shaft/front|shaft/top") + "@click IDOK\n";
  const std::string lines = ColumnModel() + kColumnBase +
                            Load("Enforced Displacement", "Lift", {0, 0, 1}, "IDC_GEOM_FACE", "column/shaft/top") +
                            second +
                            Load("Enforced Displacement", "CornerLift", {0, 0, 1}, "IDC_GEOM_VERTEX",
                                 "column/shaft/front&shaft/left&shaft/top") +
                            explorer + kSolve;
  TempDir dir;
  const ProgramRun run = RunLines(dir, lines);
  ExpectSolved(run);

  const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(shown.size(), 2u) << run.output;
  EXPECT_NE(shown[0].find("dialog \"Add Structural Load\""), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("IDC_LOAD_TYPE \"Enforced Displacement\""), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("button 1 IDOK \"OK\" default\n"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("dialog \"Modify Attribute\""), std::string::npos) << shown[1];
  EXPECT_NE(shown[1].find("page 927 \"Load\""), std::string::npos) << shown[1];
  EXPECT_NE(shown[1].find("edit 1028 IDC_LOAD_VALUE3 \"1\""), std::string::npos) << shown[1];

  const Job job = ReadJob();
  const std::vector<long> base = job.Where([](const Vec& p) { return Near(p.z, 0); });
  const std::vector<long> top = job.Where([](const Vec& p) { return Near(p.z, kHeight); });
  ASSERT_FALSE(base.empty() || top.empty()) << run.output;
  for (long id : top) EXPECT_NEAR(job.Vector("DISP", id).z, lift, 1e-12) << "node " << id;
  // The clamped ends hold the section's Poisson contraction back: a little stiffer than the bar.
  const double pull = kModulus * kArea * lift / kHeight;
  EXPECT_NEAR(job.Force(top).z, pull, 0.005 * pull);
  ExpectNear(job.Force(base) + job.Force(top), {}, 1e-6 * pull, "the base balances the top");
}

// Gravity, an acceleration, a spin about the x axis through the base and a temperature, each on
// the whole column with the sheet's defaults (the temperature's stress-free reference is the
// model's): the base carries the weight, the acceleration's m a and the spin's rho A w^2 L^2 / 2
// outward, and the top rises by the heating and the spin's stretch less the weight's shortening.
TEST(LbcKindsScript, BodyLoadsOfTheLoadSheetLoadTheColumnAsByHand) {
  const double g = 9.81, a = 100.0, degreesPerSecond = 1500, rise = 50;
  const double omega = degreesPerSecond * kPi / 180, mass = kDensity * kArea * kHeight;
  const std::string solid = "column/shaft/front|shaft/top";
  const std::string lines =
      ColumnModel() + kColumnBase + Load("Gravity", "Weight", {0, 0, -g * 1000}, "IDC_GEOM_SOLID", solid) +
      Load("Acceleration", "Shove", {a * 1000, 0, 0}, "IDC_GEOM_SOLID", solid) +
      Load("Spin", "Turn", {degreesPerSecond, 0, 0}, "IDC_GEOM_SOLID", solid) +
      "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Temperature\"\n@set IDC_ATT_NAME Warm\n@set IDC_LOAD_VALUE3 " +
      std::to_string(kReference + rise) + "\n" + Pick("IDC_GEOM_SOLID", solid) + "@click IDOK\n" + kSolve;
  TempDir dir;
  const ProgramRun run = RunLines(dir, lines);
  ExpectSolved(run);
  const Job job = ReadJob();
  const std::vector<long> base = job.Where([](const Vec& p) { return Near(p.z, 0); });
  const std::vector<long> top = job.Where([](const Vec& p) { return Near(p.z, kHeight); });
  ASSERT_FALSE(base.empty() || top.empty()) << run.output;

  // The loads on the body (an acceleration loads it as gravity the other way), acting through the
  // column's axis at mid-height.
  const Vec weight{0, 0, -mass * g}, shove{-mass * a, 0, 0};
  const Vec fling{0, 0, kDensity * kArea * omega * omega * kHeight * kHeight / 2};
  const Vec load = weight + shove + fling;
  const Vec moment = Vec{0, 0, kHeight / 2}.Cross(shove);
  // The base's own nodes carry a share of the body's load: within 1 % of the acceleration's.
  ExpectNear(job.Force(base), load * -1, 0.01 * shove.Length(), "reactions");
  ExpectNear(job.Moment(base), moment * -1, 0.01 * moment.Length(), "moment of the reactions");

  double mean = 0;
  for (long id : top) mean += job.Vector("DISP", id).z / static_cast<double>(top.size());
  const double stretch = kExpansion * rise * kHeight +
                         kDensity * omega * omega * std::pow(kHeight, 3) / (3 * kModulus) -
                         kDensity * g * kHeight * kHeight / (2 * kModulus);
  EXPECT_NEAR(mean, stretch, 0.01 * stretch);
}

// ---- restraints in axes of their own ----

// A block on the xy plane, its bottom centred on the origin, 100 x 100 x 50 mm.
const char kBlockPart[] =
    "# A block standing on the xy plane, its bottom centred on the origin.\n"
    "part block\n"
    "param A = 100\n"
    "param H = 50\n"
    "box body corner=(-A/2, -A/2, 0) size=(A, A, H)\n";

// The block's bottom held in spherical axes about the origin, along theta and phi only (the
// azimuth and the elevation, which is z on the bottom): it may spread radially. Pressed on its top,
// the block is in uniform compression p, as by hand: the base's reactions are vertical at every
// node and add up to p A, the top sinks by p H / E and the bottom spreads by nu p r / E.
TEST(LbcKindsScript, ABaseHeldInSphericalAxesSpreadsFreelyUnderAPress) {
  TempDir dir;
  std::ofstream(dir / "block.part") << kBlockPart;
  const double side = 0.1, height = 0.05, press = 10e6;
  const std::string lines =
      ModelLines((dir / "block.part").string(), "block/body/front|body/top", "IDC_TYPE_STRESS", 25) +
      "CAEP_REST_TAB\n"
      "@set IDC_ATT_NAME Round\n"
      "@select IDC_ATT_COORD_TYPE Spherical\n"
      "@check IDC_REST_FIXED_T1 off\n"
      "@check IDC_REST_FIXED_T2 on\n"
      "@check IDC_REST_FIXED_T3 on\n" +
      Pick("IDC_GEOM_FACE", "block/body/bottom") + "@click IDOK\n" +
      ScalarLoad("Pressure", "Press", 10, "IDC_GEOM_FACE", "block/body/top") + kSolve;
  const ProgramRun run = RunLines(dir, lines);
  ExpectSolved(run);
  const Job job = ReadJob();
  const std::vector<long> bottom = job.Where([](const Vec& p) { return Near(p.z, 0); });
  const std::vector<long> top = job.Where([&](const Vec& p) { return Near(p.z, height); });
  ASSERT_FALSE(bottom.empty() || top.empty()) << run.output;
  const double load = press * side * side;
  ExpectNear(job.Force(bottom), {0, 0, load}, 1e-4 * load, "reactions");
  for (long id : bottom) {
    const Vec r = job.Vector("FORC", id), u = job.Vector("DISP", id), at = job.nodes.at(id);
    EXPECT_NEAR(std::hypot(r.x, r.y), 0.0, 1e-6 * load) << "node " << id;
    const double spread = kPoisson * press / kModulus;
    EXPECT_NEAR(u.x, spread * at.x, 1e-3 * spread * side) << "node " << id;
    EXPECT_NEAR(u.y, spread * at.y, 1e-3 * spread * side) << "node " << id;
  }
  for (long id : top) EXPECT_NEAR(job.Vector("DISP", id).z, -press * height / kModulus, 1e-9) << "node " << id;
}

// The plate's hole on a roller (Face axes: the normal alone held, the sheet's own choice for Face),
// its bottom on another roller, the top edge of its left end held sideways (an edge restraint) and
// a corner of that end as well (a vertex restraint), and a force along the plate at a far corner:
// the hole takes the force, radially at every node, with nothing around or along the hole; the
// bottom's reactions are normal to it and the end's sideways. Where two supports meet (the hole's
// bottom edge, the corner on the bottom) both hold.
TEST(LbcKindsScript, ARollerInFaceAxesPushesOnlyAlongTheFaceNormal) {
  const Vec centre{0.1, 0.05, 0}, pull{1000, 0, 0};
  const double radius = 0.015, thickness = 0.01;
  const std::string roller = "@select IDC_ATT_COORD_TYPE Face\n";
  const std::string sideways =
      "@check IDC_REST_FIXED_T1 off\n@check IDC_REST_FIXED_T2 on\n@check IDC_REST_FIXED_T3 off\n";
  const std::string lines =
      ModelLines("plate_with_hole", "plate/hole1/side|plate/bottom", "IDC_TYPE_STRESS", 10) +
      "CAEP_REST_TAB\n@set IDC_ATT_NAME Hole\n" + roller + Pick("IDC_GEOM_FACE", "plate/hole1/side") +
      "@click IDOK\n"
      "CAEP_REST_TAB\n@set IDC_ATT_NAME Floor\n" +
      roller + Pick("IDC_GEOM_FACE", "plate/plate/bottom") + "@click IDOK\nCAEP_REST_TAB\n@set IDC_ATT_NAME End\n" +
      sideways + Pick("IDC_GEOM_EDGE", "plate/plate/left|plate/top") +
      "@click IDOK\nCAEP_REST_TAB\n@set IDC_ATT_NAME Corner\n" + sideways +
      Pick("IDC_GEOM_VERTEX", "plate/plate/back&plate/bottom&plate/left") + "@click IDOK\n" +
      Load("Total Force", "Pull", {1000, 0, 0}, "IDC_GEOM_VERTEX", "plate/plate/back&plate/right&plate/top") + kSolve;
  TempDir dir;
  const ProgramRun run = RunLines(dir, lines);
  ExpectSolved(run);
  const Job job = ReadJob();
  auto onHole = [&](const Vec& p) { return std::abs(std::hypot(p.x - centre.x, p.y - centre.y) - radius) < 1e-9; };
  auto atCorner = [](const Vec& p) { return Near(p.x, 0) && Near(p.y, 0.1) && Near(p.z, 0); };
  const std::vector<long> hole = job.Where(onHole);
  const std::vector<long> floor = job.Where([](const Vec& p) { return Near(p.z, 0); });
  const std::vector<long> end = job.Where([&](const Vec& p) { return Near(p.x, 0) && Near(p.z, thickness); });
  const std::vector<long> corner = job.Where(atCorner);
  ASSERT_FALSE(hole.empty() || floor.empty() || end.empty()) << run.output;
  ASSERT_EQ(corner.size(), 1u);
  const double tiny = 1e-6 * pull.Length();
  for (long id : hole) {
    const Vec at = job.nodes.at(id), r = job.Vector("FORC", id);
    const Vec out = Vec{at.x - centre.x, at.y - centre.y, 0} * (1 / radius);
    const Vec around{-out.y, out.x, 0};
    EXPECT_NEAR(r.Dot(around), 0.0, tiny) << "node " << id;
    if (!Near(at.z, 0)) {
      EXPECT_NEAR(r.z, 0.0, tiny) << "node " << id;
    }
  }
  for (long id : floor) {
    const Vec at = job.nodes.at(id), r = job.Vector("FORC", id);
    if (!onHole(at) && !atCorner(at)) {
      EXPECT_NEAR(std::hypot(r.x, r.y), 0.0, tiny) << "node " << id;
    }
  }
  for (long id : end) EXPECT_NEAR(std::hypot(job.Vector("FORC", id).x, job.Vector("FORC", id).z), 0.0, tiny);
  EXPECT_NEAR(job.Vector("FORC", corner[0]).x, 0.0, tiny);
  // The force along x goes to the hole alone; all the supports together balance it.
  EXPECT_NEAR(job.Force(hole).x, -pull.x, 1e-4 * pull.x);
  std::map<long, bool> supports;
  for (const std::vector<long>* ids : {&hole, &floor, &end})
    for (long id : *ids) supports[id] = true;
  std::vector<long> all;
  for (const auto& [id, held] : supports) all.push_back(id);
  ExpectNear(job.Force(all), pull * -1, 1e-4 * pull.Length(), "reactions");
}

// Loads on the plate's bottom while a roller in Face axes holds it along its normal: a pressure
// pushes along the held normal, straight into the support, and is warned of as a load on the
// cartesian supports is; a force along the plate, across the held normal, is not. Two top corners
// of the left end, held along x (and one along y too), keep the plate from sliding or turning on
// its floor, off the loaded face. The deck is written without a solve.
TEST(LbcKindsScript, ALoadIntoASupportInItsOwnAxesIsWarnedOf) {
  const std::string alongX =
      "@check IDC_REST_FIXED_T1 on\n@check IDC_REST_FIXED_T2 off\n@check IDC_REST_FIXED_T3 off\n";
  const std::string alongXY =
      "@check IDC_REST_FIXED_T1 on\n@check IDC_REST_FIXED_T2 on\n@check IDC_REST_FIXED_T3 off\n";
  const std::string lines =
      ModelLines("plate_with_hole", "plate/hole1/side|plate/bottom", "IDC_TYPE_STRESS", 20) +
      "CAEP_REST_TAB\n@set IDC_ATT_NAME Floor\n@select IDC_ATT_COORD_TYPE Face\n" +
      Pick("IDC_GEOM_FACE", "plate/plate/bottom") + "@click IDOK\nCAEP_REST_TAB\n@set IDC_ATT_NAME Back\n" + alongXY +
      Pick("IDC_GEOM_VERTEX", "plate/plate/back&plate/left&plate/top") +
      "@click IDOK\nCAEP_REST_TAB\n@set IDC_ATT_NAME Front\n" + alongX +
      Pick("IDC_GEOM_VERTEX", "plate/plate/front&plate/left&plate/top") + "@click IDOK\n" +
      ScalarLoad("Pressure", "Press", 10, "IDC_GEOM_FACE", "plate/plate/bottom") +
      Load("Total Force", "Slide", {1000, 0, 0}, "IDC_GEOM_FACE", "plate/plate/bottom") +
      "CAEP_ANALYZE\n@select IDC_SHEET_TABS Execution\n@check IDC_EXEC_MANUAL on\n@set IDC_EXEC_FILE plate.inp\n"
      "@click IDOK\n";
  TempDir dir;
  const ProgramRun run = RunLines(dir, lines);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(std::filesystem::exists(dir / "plate.inp")) << run.output;
  EXPECT_TRUE(kestrum::test::has(run.output, "The load Press acts where the model is restrained")) << run.output;
  EXPECT_FALSE(kestrum::test::has(run.output, "The load Slide acts where")) << run.output;
}

// The stress guide's Restraints step as a designer walks it: the plate pinned in its hole and
// sliding on its front face, pulled along x at its back face. The pin takes the pull, with no
// force around the hole; the sliding face holds across itself only, turning the plate back.
TEST(LbcKindsScript, TheStressGuidesPinnedAndSlidingRestraintsHoldThePlate) {
  const Vec centre{0.1, 0.05, 0};
  const double radius = 0.015, pull = 1000;
  const std::string script = kestrum::test::arxLoadLines({"solve_module"}) +
                             "NEW\n"
                             "PART plate_with_hole\n"
                             "CAEP_STRESS_WIZARD\n"
                             "@click IDC_GUIDE_BEGIN\n"
                             "@click IDC_GUIDE_DEFINE\n"
                             "@click ID_WIZNEXT\n"
                             "@select IDC_PD_LENGTH_UNIT millimeter\n"
                             "@click ID_WIZFINISH\n"
                             "@window \"Stress Wizard\"\n"
                             "@click IDC_GUIDE_UNITS_BUTTON\n"
                             "@click IDC_UNITWIZ_SI_M\n"
                             "@click ID_WIZFINISH\n"
                             "@window \"Stress Wizard\"\n"
                             "@click IDC_GUIDE_LOADS_BUTTON\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n"
                             "plate/plate/back\n"
                             "@click IDC_LW_FACE_TOTAL\n"
                             "@click ID_WIZNEXT\n"
                             "@set IDC_LW_VECTOR_X 1000\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZFINISH\n"
                             "@window \"Stress Wizard\"\n"
                             "@click IDC_GUIDE_RESTRAINTS_BUTTON\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n"
                             "plate/hole1/side\n"
                             "@click IDC_RW_PINNED\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n"
                             "@click IDC_RW_MORE_YES\n"
                             "@click ID_WIZNEXT\n"
                             "plate/plate/front\n"
                             "@click IDC_RW_SLIDING\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZFINISH\n"
                             "@window \"Stress Wizard\"\n"
                             "@click IDC_GUIDE_MATE_REL_NEXT\n"
                             "@click IDC_GUIDE_ANALYZE_BUTTON\n"
                             "@click ID_WIZNEXT\n"
                             "@select IDC_AMG_LIST_TREE Stainless_1.4401\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n"
                             "plate/hole1/side|plate/bottom\n"
                             "@set IDC_AMG_ELEM_SIZE 0.012\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZFINISH\n"
                             "WAIT\n"
                             "SOLVESHOW\n"
                             "QUIT\nN\n";
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("ModelJob1 completed."), std::string::npos) << run.output;
  const Job job = ReadJob();
  auto onHole = [&](const Vec& p) { return std::abs(std::hypot(p.x - centre.x, p.y - centre.y) - radius) < 1e-9; };
  const std::vector<long> hole = job.Where(onHole);
  const std::vector<long> front = job.Where([](const Vec& p) { return Near(p.y, 0); });
  ASSERT_FALSE(hole.empty() || front.empty()) << run.output;
  const double tiny = 1e-6 * pull;
  for (long id : hole) {
    const Vec at = job.nodes.at(id), r = job.Vector("FORC", id);
    const Vec around = Vec{-(at.y - centre.y), at.x - centre.x, 0} * (1 / radius);
    EXPECT_NEAR(r.Dot(around), 0.0, tiny) << "node " << id;
  }
  for (long id : front) EXPECT_NEAR(std::hypot(job.Vector("FORC", id).x, job.Vector("FORC", id).z), 0.0, tiny);
  EXPECT_NEAR(job.Force(hole).x, -pull, 1e-4 * pull);
  EXPECT_NEAR(job.Force(hole).y + job.Force(front).y, 0.0, 1e-4 * pull);
  // The pull at y = 100 mm turns the plate about the pin at y = 50 mm; the front face turns it back.
  const Vec turning = Vec{0, 0.1 - centre.y, 0}.Cross({pull, 0, 0});
  const Vec held = job.Moment(front) + job.Moment(hole) - centre.Cross(job.Force(front) + job.Force(hole));
  EXPECT_NEAR(held.z, -turning.z, 1e-3 * std::abs(turning.z));
}

// ---- heat transfer ----

// The column heated along its length: its base at the fixed temperature's starting value, its top
// with a heat flux and convection at the sheet's starting ambient temperature and film coefficient,
// and heat generated in it. One-dimensional by hand: T(z) = T0 + (q_L + g L) z / k - g z^2 / (2 k),
// with q_L = q - h (T(L) - Ta) leaving through the top into the column.
TEST(LbcKindsScript, TheHeatSheetsKindsWithTheirStartingValuesHeatTheColumnAsByHand) {
  const double flux = 1000, generation = 1000;  // W/m^2, W/m^3
  const std::string solid = "column/shaft/front|shaft/top";
  const std::string lines = ColumnModel("IDC_TYPE_HEAT") +
                            "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Fixed Temperature\"\n@set IDC_ATT_NAME Base\n" +
                            Pick("IDC_GEOM_FACE", "column/shaft/bottom") +
                            "@click IDOK\n"
                            "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Convection\"\n@set IDC_ATT_NAME Air\n" +
                            Pick("IDC_GEOM_FACE", "column/shaft/top") +
                            "@click IDOK\n"
                            "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Heat Flux\"\n@set IDC_ATT_NAME Lamp\n"
                            "@set IDC_HEAT_VALUE 0.001\n" +
                            Pick("IDC_GEOM_FACE", "column/shaft/top") +
                            "@click IDOK\n"
                            "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Volumetric Heat Flow\"\n@set IDC_ATT_NAME Coil\n"
                            "@set IDC_HEAT_CONSTANT_VALUE 1e-6\n" +
                            Pick("IDC_GEOM_SOLID", solid) + "@click IDOK\n" + kSolve;
  TempDir dir;
  const ProgramRun run = RunLines(dir, lines);
  ExpectSolved(run);
  const Job job = ReadJob();
  ASSERT_FALSE(job.Block("NDTEMP").empty()) << run.output;
  const double k = kConductivity, h = kStillAir, L = kHeight, g = generation;
  const double topRise = (flux * L / k + g * L * L / (2 * k)) / (1 + h * L / k);
  const double intoTop = flux - h * topRise;
  auto byHand = [&](double z) { return kReference + (intoTop + g * L) * z / k - g * z * z / (2 * k); };
  for (const auto& [id, at] : job.nodes)
    EXPECT_NEAR(job.Scalar("NDTEMP", id), byHand(at.z), 0.002 * topRise) << "node " << id << " at z " << at.z;
}

// Heat flows into an edge and a corner of the column's top leave through an edge and a corner of
// its base held at the fixed temperature's starting value: along the middle of the column all of
// it passes every section, so the temperature falls linearly at Q / (k A), the same across each
// section.
TEST(LbcKindsScript, HeatFlowsAtEdgesAndVerticesPassAlongTheColumn) {
  const double perLength = 0.025, atCorner = 0.5;  // W/mm along the 20 mm edge, W
  const double flow = perLength * 20 + atCorner;
  const std::string lines = ColumnModel("IDC_TYPE_HEAT") +
                            "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Fixed Temperature\"\n@set IDC_ATT_NAME Edge\n" +
                            Pick("IDC_GEOM_EDGE", "column/shaft/bottom|shaft/front") +
                            "@click IDOK\n"
                            "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Fixed Temperature\"\n@set IDC_ATT_NAME Corner\n" +
                            Pick("IDC_GEOM_VERTEX", "column/shaft/back&shaft/bottom&shaft/right") +
                            "@click IDOK\n"
                            "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Heat Flow\"\n@set IDC_ATT_NAME Wire\n"
                            "@set IDC_HEAT_VALUE " +
                            std::to_string(perLength) + "\n" + Pick("IDC_GEOM_EDGE", "column/shaft/back|shaft/top") +
                            "@click IDOK\n"
                            "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Heat Flow\"\n@set IDC_ATT_NAME Spot\n"
                            "@set IDC_HEAT_VALUE " +
                            std::to_string(atCorner) + "\n" +
                            Pick("IDC_GEOM_VERTEX", "column/shaft/front&shaft/left&shaft/top") + "@click IDOK\n" +
                            kSolve;
  TempDir dir;
  const ProgramRun run = RunLines(dir, lines);
  ExpectSolved(run);
  const Job job = ReadJob();
  // A straight line through the middle's temperatures, least squares.
  double n = 0, sz = 0, st = 0, szz = 0, szt = 0;
  std::vector<long> middle;
  for (const auto& [id, at] : job.nodes) {
    if (at.z < 0.3 || at.z > 0.7) continue;
    const double t = job.Scalar("NDTEMP", id);
    middle.push_back(id);
    n += 1, sz += at.z, st += t, szz += at.z * at.z, szt += at.z * t;
  }
  ASSERT_GT(n, 10) << run.output;
  const double slope = (n * szt - sz * st) / (n * szz - sz * sz), offset = (st - slope * sz) / n;
  const double byHand = flow / (kConductivity * kArea);
  EXPECT_NEAR(slope, byHand, 0.002 * byHand);
  for (long id : middle)
    EXPECT_NEAR(job.Scalar("NDTEMP", id), offset + slope * job.nodes.at(id).z, 0.002 * byHand * 0.4) << "node " << id;
}

// The heat guide as a designer walks it, taking the convection page's and the fixed-temperature
// page's starting values with Next: the column's top gets a flux and convection to still air at
// the reference temperature, its base the reference temperature. By hand the top rises by
// q L / (k + h L).
TEST(LbcKindsScript, TheHeatGuidesConvectionAndFixedTemperatureStartAtValuesThatSolve) {
  const double flux = 1000;
  const std::string script = kestrum::test::arxLoadLines({"solve_module"}) +
                             "NEW\n"
                             "PART column\n"
                             "CAEP_THERM_WIZARD\n"
                             "@click IDC_GUIDE_BEGIN\n"
                             "@click IDC_GUIDE_DEFINE\n"
                             "@click ID_WIZNEXT\n"
                             "@select IDC_PD_LENGTH_UNIT millimeter\n"
                             "@click ID_WIZFINISH\n"
                             "@window \"Heat Transfer Wizard\"\n"
                             "@click IDC_GUIDE_UNITS_BUTTON\n"
                             "@click IDC_UNITWIZ_SI_M\n"
                             "@click ID_WIZFINISH\n"
                             "@window \"Heat Transfer Wizard\"\n"
                             "@click IDC_GUIDE_LOADS_BUTTON\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n"
                             "column/shaft/top\n"
                             "@click IDC_LW_HEAT_CONVECTION\n"
                             "@click ID_WIZNEXT\n"
                             "@show\n"
                             "@click ID_WIZNEXT\n"
                             "@click IDC_LW_MORE_YES\n"
                             "@click ID_WIZNEXT\n"
                             "column/shaft/top\n"
                             "@click IDC_LW_HEAT_FLUX\n"
                             "@click ID_WIZNEXT\n"
                             "@set IDC_LW_SCALAR_VALUE 1000\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZFINISH\n"
                             "@window \"Heat Transfer Wizard\"\n"
                             "@click IDC_GUIDE_RESTRAINTS_BUTTON\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n"
                             "column/shaft/bottom\n"
                             "@show\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZFINISH\n"
                             "@window \"Heat Transfer Wizard\"\n"
                             "@click IDC_GUIDE_MATE_REL_NEXT\n"
                             "@click IDC_GUIDE_ANALYZE_BUTTON\n"
                             "@click ID_WIZNEXT\n"
                             "@select IDC_AMG_LIST_TREE Stainless_1.4401\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n"
                             "column/shaft/front|shaft/top\n"
                             "@set IDC_AMG_ELEM_SIZE 0.01\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZFINISH\n"
                             "WAIT\n"
                             "SOLVESHOW\n"
                             "QUIT\nN\n";
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("ModelJob1 completed."), std::string::npos) << run.output;
  const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(shown.size(), 2u) << run.output;
  EXPECT_NE(shown[0].find("IDC_LW_CONV_AMBIENT \"293.15\""), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("IDC_LW_CONV_FILM \"10\""), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("IDC_RW_VALUE \"293.15\""), std::string::npos) << shown[1];
  const Job job = ReadJob();
  const std::vector<long> top = job.Where([](const Vec& p) { return Near(p.z, kHeight); });
  ASSERT_FALSE(top.empty()) << run.output;
  const double rise = flux * kHeight / (kConductivity + kStillAir * kHeight);
  for (long id : top) EXPECT_NEAR(job.Scalar("NDTEMP", id), kReference + rise, 0.002 * rise) << "node " << id;
}

}  // namespace
