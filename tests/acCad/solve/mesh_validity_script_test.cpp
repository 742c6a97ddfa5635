// Meshes whose elements are valid, as a designer makes them from the Add Mesh sheet and solves them:
// the bracket's fillet stress on its default mesh against the fillet refined and against the hand
// figure, "Straight" edges from the sheet, and a shape optimisation of the sample assembly with the
// bracket meshed (its meshes before and after the design doctor's Refine are checked with the
// assembly's other solves). Each element's Jacobian is checked here from the job's deck, at its
// corners, mid-edges and centre, by differences of its shape functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "amg/CaeVector.h"
#include "fea/FrdReader.h"
#include "own_configuration.h"
#include "quadratic_tet.h"
#include "solve/DeckReader.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

constexpr char kQuit[] = "QUIT\nN\n";
constexpr char kAssembly[] = "data/demo/assembly.scr";

// The job's deck and results file, in its folder under the scratch folder of the test's user folder.
struct JobFiles {
  fs::path deck, results;
};

std::optional<JobFiles> FindJob(const std::string& job) {
  const char* user = std::getenv("KESTRUM_USER_DIR");
  if (!user) return std::nullopt;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(user) / "scratch", error)) {
    if (entry.path().filename().string().rfind(job + "-", 0) != 0) continue;
    JobFiles files{entry.path() / (job + ".inp"), entry.path() / (job + ".frd")};
    if (fs::exists(files.deck) && fs::exists(files.results)) return files;
  }
  return std::nullopt;
}

// A deck's nodes (in its unit) and ten-node elements, as the engine reads it back.
struct Deck {
  std::map<long, CaeVector> nodes;
  std::vector<std::array<long, 10>> elements;

  explicit Deck(const fs::path& file) {
    const fea_detail::SolverDeck deck = fea_detail::ReadDeck(kestrum::test::readFile(file));
    EXPECT_TRUE(deck.readable) << file;
    for (const auto& [id, x] : deck.nodes) nodes[id] = CaeVector(x[0], x[1], x[2]);
    for (const auto& [id, element] : deck.elements) {
      if (element.type != "C3D10" || element.nodes.size() != 10) continue;
      std::copy(element.nodes.begin(), element.nodes.end(), elements.emplace_back().begin());
    }
  }

  std::array<CaeVector, 10> Points(const std::array<long, 10>& element) const {
    std::array<CaeVector, 10> x;
    for (int k = 0; k < 10; ++k) x[k] = nodes.at(element[k]);
    return x;
  }
};

using kestrum::test::kQuadraticTetEdges;

int InvertedElements(const Deck& deck) {
  return static_cast<int>(std::count_if(deck.elements.begin(), deck.elements.end(), [&](const std::array<long, 10>& e) {
    return !kestrum::test::QuadraticTetValid(deck.Points(e));
  }));
}

// The largest distance of a mid-side node from the middle of its edge's corners.
double LargestOffChord(const Deck& deck) {
  double largest = 0.0;
  for (const std::array<long, 10>& e : deck.elements) {
    const std::array<CaeVector, 10> x = deck.Points(e);
    for (int k = 0; k < 6; ++k)
      largest =
          std::max(largest, (x[4 + k] - (x[kQuadraticTetEdges[k][0]] + x[kQuadraticTetEdges[k][1]]) * 0.5).Length());
  }
  return largest;
}

// Each node's stress in a results file's STRESS block (of its first result set): xx, yy, zz, xy, yz, zx.
std::map<long, std::array<double, 6>> Stresses(const fs::path& results) {
  std::map<long, std::array<double, 6>> values;
  const kestrum::Result<FrdReader::ResultFile> file = FrdReader::ReadResultFile(results.string());
  EXPECT_TRUE(file && !file->sets.empty()) << results;
  if (!file || file->sets.empty() || !file->sets.front().blocks.count("STRESS")) return values;
  const FrdReader::NodalBlock& block = file->sets.front().blocks.at("STRESS");
  EXPECT_EQ(block.components, 6) << results;
  for (std::size_t i = 0; i < block.ids.size() && 6 * i + 5 < block.values.size(); ++i)
    std::copy_n(&block.values[6 * i], 6, values[block.ids[i]].begin());
  return values;
}

double VonMises(const std::array<double, 6>& s) {
  const double normal = (s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) + (s[2] - s[0]) * (s[2] - s[0]);
  const double shear = s[3] * s[3] + s[4] * s[4] + s[5] * s[5];
  return std::sqrt(0.5 * normal + 3.0 * shear);
}

// The bracket (data/parts/bracket.part): base 80 x 40 x 8, upright 8 thick and 60 high, the inner
// corner rounded to 4 mm about the line x = z = 12.
constexpr double kThickness = 8, kWidth = 40, kHeight = 60, kRadius = 4;
constexpr double kSideways = 500;  // N along x on the upright's top

// The bracket alone from the sheets: meshed with the Add Mesh sheet as it opens (`meshLines` typed
// before its OK), its base's bottom held, 500 N along x on the upright's top, solved.
std::string BracketStudy(const std::string& model, const std::string& meshLines) {
  return kestrum::test::arxLoadLines() + "PART bracket.part\n" +
         "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME " + model + "\n@check IDC_TYPE_STRESS on\n" +
         "@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
         "CAEP_MESH\nbracket/base/bottom|base/left\n" +
         meshLines + "@click IDOK\nCAEP_REST_TAB\n" + kestrum::test::clampLines("bracket/base/bottom") +
         "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_ATT_NAME Sideways\n"
         "@set IDC_LOAD_VALUE1 500\n@set IDC_LOAD_VALUE2 0\n@set IDC_LOAD_VALUE3 0\n@select IDC_SHEET_TABS Geometry\n"
         "@click IDC_GEOM_FACE\nbracket/upright/top\n@click IDOK\n"
         "CAEP_ANALYZE\n@click IDOK\nWAIT\n" +
         kQuit;
}

// Where the upright's bending is read: its back face (x = 0, in tension), 20 mm up, between the
// fillet (up to 12 mm) and the bolt hole (from 31 mm), away from the side edges.
constexpr double kBendingHeight = 20, kBendingBand = 2, kBendingEdge = 8;  // mm

struct Solved {
  int elements = 0, inverted = 0;
  double offChord = 0, filletPeak = 0;  // mm, N/mm^2
  double bending = 0;                   // N/mm^2: the mean zz stress on the back face at kBendingHeight
};

// One study of the bracket solved; its deck's elements checked and its largest von Mises stress
// on the fillet, in N/mm^2.
// The model's name names its job, which the runs of one test tell apart by.
Solved SolveBracket(const std::string& model, const std::string& meshLines) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, BracketStudy(model, meshLines));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::optional<JobFiles> job = FindJob(model + "Job1");
  if (!job) {
    ADD_FAILURE() << "no job solved\n" << run.output;
    return {};
  }
  const Deck deck(job->deck);
  // The deck is in metres and pascals when its upright's top is below a metre high.
  double top = 0;
  for (const auto& [id, at] : deck.nodes) top = std::max(top, at[2]);
  const double mm = top < 1.0 ? 1000.0 : 1.0, stressToMpa = top < 1.0 ? 1e-6 : 1.0;
  Solved solved{static_cast<int>(deck.elements.size()), InvertedElements(deck), LargestOffChord(deck) * mm, 0};
  const double axis = kThickness + kRadius;
  double bending = 0;
  int onBack = 0;
  for (const auto& [id, stress] : Stresses(job->results)) {
    const CaeVector at = deck.nodes.at(id) * mm;
    const double fromAxis = std::hypot(at[0] - axis, at[2] - axis);
    if (at[0] <= axis + 1e-6 && at[2] <= axis + 1e-6 && std::fabs(fromAxis - kRadius) < 0.05 * kRadius)
      solved.filletPeak = std::max(solved.filletPeak, VonMises(stress) * stressToMpa);
    if (std::fabs(at[0]) < 1e-6 && std::fabs(at[2] - kBendingHeight) <= kBendingBand && at[1] >= kBendingEdge &&
        at[1] <= kWidth - kBendingEdge) {
      bending += stress[2] * stressToMpa;
      ++onBack;
    }
  }
  EXPECT_GT(onBack, 0) << "no node on the back face " << kBendingHeight << " mm up";
  solved.bending = onBack > 0 ? bending / onBack : 0;
  return solved;
}

// The bracket as the Add Mesh sheet made it (8 mm elements, no curvature scaling: one element across
// the 4 mm fillet) had three tetrahedra inside out on the fillet and read 93.7 N/mm^2 there, 23 %
// above the same study with the fillet's face refined; straightened, they read 57.6, 24 % below.
// The sheet now offers 4 mm (half the 8 mm walls) and the mesher follows the fillet at 15 degrees
// per element (at two elements per quarter circle it read 65.3, 15 % low); the peak is within 5 %
// of the fillet refined to 0.5 mm. The refined reference agrees with the hand figure:
// M / Z = 500 N x 52 mm / (40 x 8^2 / 6 mm^3) = 60.9 N/mm^2, times a fillet factor of 1.25 to 1.3
// for r / t = 0.5. The upright is the cantilever that figure takes: its back face 20 mm up, away
// from the fillet and the bolt hole, carries M c / I = 500 N x 40 mm / (40 x 8^2 / 6 mm^3) =
// 46.9 N/mm^2 of tension, which quadratic tetrahedra, one or two across the 8 mm, give within 5 %.
TEST(MeshValidityScript, TheBracketsFilletHasNoInvertedElementAndReadsItsRefinedPeak) {
  const Solved sheet = SolveBracket("Sheet", "");
  const Solved refined = SolveBracket("Fillet",
                                      "@select IDC_SHEET_TABS Refinement\n@set IDC_REFINE_SIZE 0.5\n"
                                      "@click IDC_REFINE_FACE\nbracket/inner/round1\n");
  ASSERT_GT(sheet.elements, 0);
  ASSERT_GT(refined.elements, sheet.elements) << "the refinement made the fillet finer";
  EXPECT_EQ(sheet.inverted, 0) << "of " << sheet.elements;
  EXPECT_EQ(refined.inverted, 0) << "of " << refined.elements;
  EXPECT_GT(sheet.offChord, 0.05) << "mm: the mesh is still curved onto the fillet and holes";
  const double modulus = kWidth * kThickness * kThickness / 6;  // mm^3
  const double nominal = kSideways * (kHeight - kThickness) / modulus;
  const double upright = kSideways * (kHeight - kBendingHeight) / modulus;
  EXPECT_NEAR(sheet.bending, upright, 0.05 * upright) << "the upright's bending, M c / I";
  EXPECT_NEAR(refined.bending, upright, 0.05 * upright) << "the upright's bending, M c / I";
  EXPECT_GT(refined.filletPeak, 0.95 * 1.25 * nominal);
  EXPECT_LT(refined.filletPeak, 1.05 * 1.3 * nominal);
  EXPECT_NEAR(sheet.filletPeak, refined.filletPeak, 0.05 * refined.filletPeak)
      << "sheet " << sheet.elements << " elements, refined " << refined.elements;
}

// A part meshed with the Add Mesh sheet as it opens (no size typed), held on `clamp` and loaded by
// `load` (the load sheet's lines after its type), solved and its results shown: the largest von
// Mises stress, N/mm^2, at the deck's nodes that `where` takes (mm), and what the results window
// says.
struct AtSheetDefaults {
  double peak = 0;
  std::string window;
  std::size_t nodes = 0, elements = 0;
  std::string log;     // the solver's log of the job
  std::string output;  // the host's
  std::string shown;   // the size the mesh sheet showed
};

AtSheetDefaults SolveAtSheetDefaults(const std::string& model, const std::string& partFile, const std::string& pick,
                                     const std::string& clamp, const std::string& load, const std::string& loaded,
                                     const std::function<bool(const CaeVector&)>& where) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, kestrum::test::arxLoadLines() + "PART " + partFile + "\nCAEP_MODEL\n@check IDC_MODEL_NEW on\n" +
               "@set IDC_MODEL_NAME " + model + "\n@check IDC_TYPE_STRESS on\n@select IDC_MODEL_UNIT millimeter\n" +
               "@click IDOK\nCAEP_MESH\n" + pick + "\n@show IDC_MESH_SIZE\n@click IDOK\nCAEP_REST_TAB\n" +
               kestrum::test::clampLines(clamp) + "CAEP_LOAD_TAB\n" + load +
               "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\n" + loaded +
               "\n@click IDOK\nCAEP_ANALYZE\n@click IDOK\nWAIT\nCAEP_RESULTS_TAB\n@click IDOK\n"
               "WINDOWS show \"Results Processor\"\n" +
               kQuit);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  AtSheetDefaults solved;
  solved.output = run.output;
  if (std::smatch shown; std::regex_search(run.output, shown, std::regex(R"re(IDC_MESH_SIZE "([^"]+)")re")))
    solved.shown = shown[1];
  const std::size_t window = run.output.find("Window title: Results Processor");
  if (window != std::string::npos)
    solved.window = run.output.substr(window, run.output.find("\nCommand:", window) - window);
  const std::optional<JobFiles> job = FindJob(model + "Job1");
  if (!job) {
    ADD_FAILURE() << "no job solved\n" << run.output;
    return solved;
  }
  const Deck deck(job->deck);
  solved.nodes = deck.nodes.size();
  solved.elements = deck.elements.size();
  solved.log = kestrum::test::readFile(fs::path(job->deck).replace_extension(".log"));
  double top = 0;
  for (const auto& [id, at] : deck.nodes) top = std::max(top, at[2]);
  const double mm = top < 1.0 ? 1000.0 : 1.0, stressToMpa = top < 1.0 ? 1e-6 : 1.0;
  for (const auto& [id, stress] : Stresses(job->results))
    if (where(deck.nodes.at(id) * mm)) solved.peak = std::max(solved.peak, VonMises(stress) * stressToMpa);
  return solved;
}

// Parts whose walls are thin against their length, at the size the Add Mesh sheet offers, read
// their peak stress within 5 % of a converged mesh, or the results window says the design
// doctor's error estimate is above what it allows. The sheet used to offer a tenth of the length
// (3 mm and 15 mm here), two to three walls per element:
// - a wall 1.5 thick, 10 wide, standing 30 high on a base of the same plate, 0.5 fillet at its
//   root, base held, 10 N sideways at its top: M/Z = 10 x 28.5 / (10 x 1.5^2 / 6) = 76.0 N/mm^2
//   nominal at the root; the old default read 63.4 at the fillet, below even that. Converged:
//   115.9 (0.5 mm elements with the fillet at 0.06 mm: 115.66; 0.375 mm with 0.04 mm: 115.86);
// - a tube 40 across with a 5 mm wall, 150 long, held at one end, 10 N/mm^2 inside: away from the
//   end it is Lame's open tube, sigma_theta = p (b^2 + a^2) / (b^2 - a^2) = 35.71, sigma_r = -10,
//   von Mises 41.63 at the bore (refined to 1.67 mm: 41.71; to 1.25 mm: 41.67). The old default
//   read 44.6, 7 % high.
TEST(MeshValidityScript, ThinWallsReadTheirPeakAtTheSheetsSizeOrTheWindowWarns) {
  TempDir parts;
  std::ofstream(parts / "wall.part") << "part wall\nparam T = 1.5\nparam R = 0.5\n"
                                        "box base corner=(0, 0, 0) size=(15, 10, T)\n"
                                        "box upright corner=(0, 0, T) size=(T, 10, 30 - T)\n"
                                        "fillet inner radius=R edges=(base/top|upright/right)\n";
  std::ofstream(parts / "tube.part") << "part tube\ncylinder wall base=(0, 0, 0) axis=(0, 0, 1) radius=20 height=150\n"
                                        "hole bore at=(0, 0, 150) direction=(0, 0, -1) diameter=30\n";
  const std::string force =
      "@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE1 10\n@set IDC_LOAD_VALUE2 0\n"
      "@set IDC_LOAD_VALUE3 0\n";
  const std::string pressure = "@select IDC_LOAD_TYPE Pressure\n@set IDC_LOAD_VALUE3 10\n";
  // The fillet's nodes: on the round of 0.5 about x = z = 2.
  const auto onFillet = [](const CaeVector& at) {
    return at[0] <= 2.0 + 1e-6 && at[2] <= 2.0 + 1e-6 && std::fabs(std::hypot(at[0] - 2.0, at[2] - 2.0) - 0.5) < 0.025;
  };
  // The tube's middle third, where the held end no longer bends it.
  const auto middle = [](const CaeVector& at) { return at[2] >= 50.0 && at[2] <= 100.0; };
  const struct {
    const char* name;
    std::string part, pick, clamp, load, loaded;
    std::function<bool(const CaeVector&)> where;
    double converged;
  } rows[] = {
      {"wall", (parts / "wall.part").string(), "wall/base/bottom|base/left", "wall/base/bottom", force,
       "wall/upright/top", onFillet, 115.9},
      {"tube", (parts / "tube.part").string(), "tube/wall/bottom|wall/side", "tube/wall/bottom", pressure,
       "tube/bore/side", middle, 41.63},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const AtSheetDefaults solved = SolveAtSheetDefaults(r.name, r.part, r.pick, r.clamp, r.load, r.loaded, r.where);
    ASSERT_FALSE(solved.window.empty());
    const bool warned = has(solved.window, "Warning: the design doctor estimates the meshing error");
    EXPECT_TRUE(std::fabs(solved.peak - r.converged) <= 0.05 * r.converged || warned)
        << "peak " << solved.peak << " against " << r.converged << "\n"
        << solved.window;
  }
}

// A part with one thin wall, at the sheets' defaults: a base 20 x 40 x 6 with a wall 1.5 thick and
// 44 high standing along its middle, rounded to 0.5 at its root on both sides; the base's bottom
// held, 20 N sideways on the wall's top. The wall used to set the whole body's size (0.75 mm, half
// the wall): 318,948 nodes for this part, and 1,631,420 for the same part 80 long, whose factor
// does not fit a laptop. The wall and the solid a few sizes from it are meshed at 0.75, the base at
// its own size: under half the elements of 0.75 everywhere (the part's 6120 mm^3 over a regular
// tetrahedron of edge 0.75, 123,000), solved on the direct path in well under 8 GB, and the peak at
// the wall's root within 5 % of a converged mesh's: 163 N/mm^2 (the fillets refined to 0.087 mm:
// 163.95; the wall at 0.375 and the fillets at 0.065: 162.6). By hand the wall's root bends under
// M / Z = 20 x 44 / (20 x 1.5^2 / 6) = 117 N/mm^2 nominal, which the 0.5 fillet raises to about 1.4
// times.
TEST(MeshValidityScript, APartWithOneThinWallIsSolvedAtItsDefaultsForWhatItsWallCosts) {
  TempDir parts;
  std::ofstream(parts / "fin.part") << "part fin\nparam W = 40\nparam T = 6\nparam F = 1.5\n"
                                       "box base corner=(0, 0, 0) size=(20, W, T)\n"
                                       "box wall corner=(0, (W - F) / 2, T) size=(20, F, 44)\n"
                                       "fillet root radius=0.5 edges=(base/top#1|wall/front, base/top#2|wall/back)\n";
  // The fillets' nodes: on the rounds of 0.5 about y = 18.75 and y = 21.25 at z = 6.5, between
  // each axis and the wall.
  const auto onFillet = [](const CaeVector& at) {
    for (const double axis : {18.75, 21.25}) {
      const bool towardsWall = axis < 20 ? at[1] >= axis - 1e-6 : at[1] <= axis + 1e-6;
      if (towardsWall && at[2] <= 6.5 + 1e-6 && std::fabs(std::hypot(at[1] - axis, at[2] - 6.5) - 0.5) < 0.025)
        return true;
    }
    return false;
  };
  const AtSheetDefaults solved =
      SolveAtSheetDefaults("fin", (parts / "fin.part").string(), "fin/base/bottom|base/left", "fin/base/bottom",
                           "@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE1 0\n@set IDC_LOAD_VALUE2 20\n"
                           "@set IDC_LOAD_VALUE3 0\n",
                           "fin/wall/top", onFillet);
  const double volume = 20.0 * 40.0 * 6.0 + 20.0 * 1.5 * 44.0;
  const double everywhere = volume / (0.75 * 0.75 * 0.75 / (6.0 * std::sqrt(2.0)));
  EXPECT_GT(solved.elements, 0u);
  EXPECT_LT(solved.elements, everywhere / 2) << solved.nodes << " nodes";
  EXPECT_TRUE(has(solved.log, "CHOLMOD")) << "the direct path\n" << solved.log;
  std::smatch needs;
  ASSERT_TRUE(std::regex_search(solved.log, needs, std::regex(R"(the factorisation needs ([0-9.]+) MB)")))
      << solved.log;
  EXPECT_LT(std::stod(needs[1]), 8000.0) << "MB";
  EXPECT_NEAR(solved.peak, 163.0, 0.05 * 163.0) << solved.nodes << " nodes";
}

// The nodes of the mesh the Add Mesh sheet makes at once of a part, its defaults left alone but
// for `lines`; 0 when it says no mesh.
long MeshedNodes(const std::string& partFile, const std::string& pick, const std::string& lines) {
  TempDir dir;
  const ProgramRun run =
      kestrum::test::runHostScript(dir, kestrum::test::arxLoadLines() + "PART " + partFile +
                                            "\nCAEP_MODEL\n@check IDC_MODEL_NEW on\n@check IDC_TYPE_STRESS on\n"
                                            "@select IDC_MODEL_UNIT millimeter\n@click IDOK\nCAEP_MESH\n" +
                                            pick + "\n@check IDC_MESH_DEFER off\n" + lines + "@click IDOK\n" + kQuit);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::smatch generated;
  if (!std::regex_search(run.output, generated, std::regex(R"(Generated (\d+) nodes)"))) {
    ADD_FAILURE() << run.output;
    return 0;
  }
  return std::stol(generated[1]);
}

// An open box 40 square and 16 high, walls and floor 2 thick, its rim held and 0.01 N/mm^2 on its
// floor, at the sheets' defaults where its default mesh (half the wall, 74,226 nodes, a factor of
// about 1.2 GB) would not fit what the direct solver has: the tests' 300 MB stands for the 3 GB of
// an 8 GB machine, as the box 100 square and 40 high at its default (531,940 nodes, an 11.3 GB
// factor, the iterative path under a 6 GB limit) does not fit 3 GB. The walls are taken at twice
// their own size, one quadratic element through them, which the designer is told before the mesh
// is made; no larger than the mesh of the walls' thickness typed as the sheet shows it (a step of
// its slider, 1.99), solved on the direct path, the von Mises stress at the middle of the floor's
// underside reads within 3 % of the converged 0.628 N/mm^2 (0.6273 at 1 mm, 74,226 nodes, and
// 0.6280 at 0.8 mm, measured in the release build; the coarsened default, 14,321 nodes at 2 mm,
// read 0.6155). The size the sheet
// offers, held in the mesh's settings, once had every coarsening weighed at it: none fitted, and
// the box was meshed at the offer's 2 mm without a word. A default no coarsening fits (here 1 MB)
// says so with its figures before it is meshed.
TEST(MeshValidityScript, AThinWalledPartAtItsDefaultsIsMeshedByItsWallsAndSolvedDirect) {
  TempDir parts;
  std::ofstream(parts / "box.part") << "part box\nbox shell corner=(0, 0, 0) size=(40, 40, 16)\n"
                                       "box cavity op=cut corner=(2, 2, 2) size=(36, 36, 16)\n";
  const std::string part = (parts / "box.part").string(), pick = "box/shell/bottom|shell/front";
  const auto floorMiddle = [](const CaeVector& at) {
    return std::fabs(at[2]) < 1e-6 && std::hypot(at[0] - 20.0, at[1] - 20.0) < 1.0;
  };
  AtSheetDefaults solved;
  {
    const kestrum::test::TestMegabytesSetting share("KESTRUM_MESH_TEST_DEFAULT_FACTOR_MB", 300);
    solved = SolveAtSheetDefaults("box", part, pick, "box/shell/top",
                                  "@select IDC_LOAD_TYPE Pressure\n@set IDC_LOAD_VALUE3 0.01\n", "box/cavity/bottom",
                                  floorMiddle);
  }
  const std::size_t coarsened = solved.output.find(
      "The default mesh was made coarser, so that its factor fits the 300 MB the direct solver has on an 8 GB "
      "machine");
  ASSERT_NE(coarsened, std::string::npos) << solved.output;
  EXPECT_LT(coarsened, solved.output.find("Generated ")) << "said before the mesh was made: " << solved.output;
  EXPECT_TRUE(has(solved.output, "with its walls at 2 times their own size it has about")) << solved.output;
  ASSERT_FALSE(solved.shown.empty()) << solved.output;
  ASSERT_NEAR(std::stod(solved.shown), 2.0, 0.01 * 2.0) << "the walls' thickness, one element through";
  const long typed = MeshedNodes(part, pick, "@set IDC_MESH_SIZE " + solved.shown + "\n");
  ASSERT_GT(solved.nodes, 0u);
  EXPECT_LE(static_cast<long>(solved.nodes), typed) << "the walls' thickness typed as the sheet showed it";
  EXPECT_TRUE(has(solved.log, "CHOLMOD")) << "the direct path\n" << solved.log;
  EXPECT_FALSE(has(solved.log, "iterative solver")) << solved.log;
  EXPECT_NEAR(solved.peak, 0.628, 0.03 * 0.628) << solved.nodes << " nodes";

  TempDir dir;
  const kestrum::test::TestMegabytesSetting share("KESTRUM_MESH_TEST_DEFAULT_FACTOR_MB", 1);
  const ProgramRun run =
      kestrum::test::runHostScript(dir, kestrum::test::arxLoadLines() + "PART " + part +
                                            "\nCAEP_MODEL\n@check IDC_MODEL_NEW on\n@check IDC_TYPE_STRESS on\n"
                                            "@select IDC_MODEL_UNIT millimeter\n@click IDOK\nCAEP_MESH\n" +
                                            pick + "\n@check IDC_MESH_DEFER off\n@click IDOK\n" + kQuit);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::size_t said = run.output.find("At its default sizes the mesh has about ");
  ASSERT_NE(said, std::string::npos) << run.output;
  EXPECT_LT(said, run.output.find("Generated ")) << "said before the mesh was made: " << run.output;
  EXPECT_TRUE(has(run.output, "more than the 1 MB the direct solver has on an 8 GB machine")) << run.output;
}

// A 1 mm refinement on the rim of a disk 100 across and 5 thick, from the sheet's Refinement page
// (the disk otherwise at 2.5 mm typed, half its thickness): the rim's edges are the only
// boundary of the top and bottom faces, whose mesh used to carry the rim's 1 mm across the whole
// disk (one 200 across went from 102,228 nodes to 580,314). It grades back within a few elements:
// at most twice the nodes without it.
TEST(MeshValidityScript, ARimRefinementFromTheSheetStaysOnTheRim) {
  TempDir parts;
  std::ofstream(parts / "disk.part") << "part disk\ncylinder plate base=(0, 0, 0) axis=(0, 0, 1) radius=50 height=5\n";
  const std::string part = (parts / "disk.part").string(), pick = "disk/plate/bottom|plate/side";
  const long unrefined = MeshedNodes(part, pick, "@set IDC_MESH_SIZE 2.5\n");
  const long refined = MeshedNodes(part, pick,
                                   "@set IDC_MESH_SIZE 2.5\n@select IDC_SHEET_TABS Refinement\n@set IDC_REFINE_SIZE 1\n"
                                   "@click IDC_REFINE_FACE\ndisk/plate/side\n");
  ASSERT_GT(unrefined, 0);
  EXPECT_GT(refined, unrefined) << "the rim was refined";
  EXPECT_LE(refined, 2 * unrefined);
}

// "Straight" on the Elements page gives straight-sided elements: every mid-side node halfway along
// its edge, where "Curved" (the sheet's default) follows the fillet and holes. The sheet's choice
// used to be stored and not used, the two decks the same.
TEST(MeshValidityScript, StraightEdgesFromTheSheetPutEveryMidSideNodeOnItsChord) {
  const Solved straight = SolveBracket("Straight", "@select IDC_SHEET_TABS Elements\n@check IDC_ELEM_STRAIGHT on\n");
  ASSERT_GT(straight.elements, 0);
  EXPECT_LT(straight.offChord, 1e-6) << "mm";
  EXPECT_EQ(straight.inverted, 0);
}

// The design cycles a shape run printed: Lift and the objective.
std::vector<std::pair<double, double>> LiftCycles(const std::string& output) {
  std::vector<std::pair<double, double>> cycles;
  const std::regex line(R"(Design cycle \d+: Lift = ([-0-9.e+]+), objective ([-0-9.e+]+))");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    cycles.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return cycles;
}

// Shape optimisation of the assembly through its wizard, with the bracket meshed as the sheet opens
// (the plate at 8 mm): least mass, the Designer global Lift as its variable (its range as offered),
// the von Mises stress at the plate's hole at most 100 N/mm^2. Every design remakes both meshes
// through one update, and the run ends converged. It used to end with "no final shape (cannot
// carry the mesh: an element would turn inside out)" whatever its final design, even the starting
// one: carried onto the final design, the bracket's straightened fillet elements were curved onto
// the fillet again. It now leaves its final shape. The run changes the design: the plate's stress
// stays far below the limit, so its thickness Lift falls from 10 mm, and each cycle's mass is the
// bodies' by hand, both S275 (7850 kg/m^3): the plate 200 x 100 less its 30 mm hole, times Lift,
// and the bracket's 41246 mm^3 (its base and upright less their holes, and the fillet's corner,
// 4^2 (1 - pi / 4) x 40).
TEST(MeshValidityScript, AShapeOptimisationWithTheBracketMeshedLeavesItsFinalShape) {
  std::string model = kestrum::test::shippedScriptUpTo(kAssembly, "CAEP_ANALYZE");
  const std::string plateSheet = "base/hole1/side|plate/bottom\n";
  model.insert(model.find(plateSheet) + plateSheet.size(), "@set IDC_MESH_SIZE 8\n");
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, model +
               "CAEP_OPT_WIZARD\n@click IDC_OPT_WIZ_STEP\n@click IDC_OPT_WIZ_STEP\n@click ID_WIZNEXT\n"
               "@click ID_WIZFINISH\n"
               "@click IDC_OPT_WIZ_STEP\n@select IDC_OPT_OBJ_RESPONSE mass\n@click ID_WIZFINISH\n"
               "@click IDC_OPT_WIZ_STEP\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n"
               "@click IDC_OPT_WIZ_STEP\n@set IDC_OWC_NAME HoleStress\n@click ID_WIZNEXT\n"
               "@select IDC_OWC_COMPONENT \"von Mises\"\n@click ID_WIZNEXT\n@click IDC_OWC_FACE\n@click ID_WIZNEXT\n"
               "base/hole1/side\n@click ID_WIZNEXT\n@set IDC_OWC_LIMIT 100\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n"
               "@click IDC_OPT_WIZ_STEP\n@click ID_WIZNEXT\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n"
               "@wait\n@wait 3\n@click IDOK\n" +
               kQuit);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(has(run.output, "Shape optimization OptResults1 ended: converged")) << run.output;
  EXPECT_FALSE(has(run.output, "no final shape")) << run.output;
  EXPECT_FALSE(has(run.output, "turn inside out")) << run.output;
  for (const char* fault : {"General Error", "is used twice", "acts where the model is restrained"})
    EXPECT_FALSE(has(run.output, fault)) << run.output;
  const double bracket = 80 * 40 * 8 - M_PI * 6 * 6 * 8 + 8 * 40 * 52 - M_PI * 3 * 3 * 8 + 16 * (1 - M_PI / 4) * 40;
  const double plate = 200 * 100 - M_PI * 15 * 15;                                    // mm^2, times Lift
  const auto mass = [&](double lift) { return 7850e-9 * (plate * lift + bracket); };  // kg
  const std::vector<std::pair<double, double>> cycles = LiftCycles(run.output);
  ASSERT_GE(cycles.size(), 2u) << run.output;
  EXPECT_DOUBLE_EQ(cycles.front().first, 10.0);
  EXPECT_LT(cycles.back().first, 9.9) << "the design changed";
  EXPECT_LT(cycles.back().second, cycles.front().second);
  for (const auto& [lift, objective] : cycles)
    EXPECT_NEAR(objective, mass(lift), 0.005 * mass(lift)) << "Lift " << lift;
}

}  // namespace
