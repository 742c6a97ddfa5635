// The sample assembly (data/demo/assembly.scr: the bracket standing on the plate, its base tied to
// the plate's top by a mating relation, each body meshed with the Add Mesh sheet as it opens, so
// that both meshes are made when the job is submitted) solved from the host in every way a
// designer takes it: the four analysis types, the design doctor's Refine, the h-adaptive run, both
// optimisations, meshes made from the Explorer, a refinement resized, the part edited and the
// global Lift set between solves. Each answer is checked from the job's deck and results file: the
// clamp's reactions carry the load, the frequencies and the buckling factor are those of refined
// meshes, the heat let in at the fixed temperature leaves by the film, and no node id is used twice.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "amg/CaeUnit.h"
#include "amg/CaeVector.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "quadratic_tet.h"
#include "quoted_output.h"
#include "running_host.h"
#include "solve/DeckReader.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using kestrum::test::countOf;
using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

constexpr char kExample[] = "data/demo/assembly.scr";
constexpr char kAnalyze[] = "CAEP_ANALYZE\n@click IDOK\nWAIT\n";
constexpr char kQuit[] = "QUIT\nN\n";
constexpr double kPush = 1000.0;  // N, down on the upright's top

// The shipped example up to (not including) its first line that starts with `stop`.
std::string ExampleUpTo(const std::string& stop) { return kestrum::test::shippedScriptUpTo(kExample, stop); }

// The example's lines from the first that starts with `from` up to (not including) the first
// after it that starts with `to`.
std::string ExampleLines(const std::string& from, const std::string& to) {
  const std::string script = ExampleUpTo("");
  const std::size_t start = script.find("\n" + from) + 1;
  const std::size_t end = script.find("\n" + to, start);
  return script.substr(start, end + 1 - start);
}

// The element sizes typed for the two meshes, the plate's then the bracket's (mm).
struct MeshSizes {
  const char* plate;
  const char* bracket;
};

// Script lines with each mesh's element size typed on the Add Mesh sheet, everything else as it
// opens; the example up to its analysis so: the runs that solve many times (adaptive,
// optimisation) need the numbering of deferred meshes, not the example's fine plate.
std::string WithMeshSize(std::string lines, MeshSizes sizes) {
  const std::string sheetOk = "\n@click IDOK\n";  // the first OK after CAEP_MESH is its sheet's
  int made = 0;
  for (std::size_t mesh = lines.find("CAEP_MESH\n"); mesh != std::string::npos;
       mesh = lines.find("CAEP_MESH\n", mesh + 1)) {
    const std::size_t ok = lines.find(sheetOk, mesh);
    lines.insert(ok + 1, std::string("@set IDC_MESH_SIZE ") + (made++ == 0 ? sizes.plate : sizes.bracket) + "\n");
  }
  return lines;
}
std::string WithMeshSize(const std::string& lines, const char* size) { return WithMeshSize(lines, {size, size}); }
std::string ExampleWithMeshSize(const char* size) { return WithMeshSize(ExampleUpTo("CAEP_ANALYZE"), size); }

// The example's model made of another type, its meshes of the suggested size or of `sizes`.
std::string SetUpAs(const char* typeButton, std::optional<MeshSizes> sizes = std::nullopt) {
  std::string lines = ExampleUpTo("CAEP_REST_TAB");
  if (sizes) lines = WithMeshSize(lines, *sizes);
  const std::string stress = "@check IDC_TYPE_STRESS on";
  lines.replace(lines.find(stress), stress.size(), std::string("@check ") + typeButton + " on");
  return lines;
}

// The example's model made of another type with each mesh's element size typed as `size` mm, up to
// its loads: the clamp alone.
std::string ClampedAs(const char* typeButton, const char* size) {
  return SetUpAs(typeButton, MeshSizes{size, size}) + ExampleLines("CAEP_REST_TAB", "CAEP_LOAD_TAB");
}

// The files of a job the host solved, in its folder under the scratch folder (in the user folder
// the test program gives each case).
struct JobFiles {
  fs::path deck, results;
};

// The newest such job: a case that runs the host twice finds its second run's.
std::optional<JobFiles> FindJob(const std::string& job) {
  const char* user = std::getenv("KESTRUM_USER_DIR");
  if (!user) return std::nullopt;
  std::error_code error;
  std::optional<JobFiles> newest;
  for (const auto& entry : fs::directory_iterator(fs::path(user) / "scratch", error)) {
    if (entry.path().filename().string().rfind(job + "-", 0) != 0) continue;
    JobFiles files{entry.path() / (job + ".inp"), entry.path() / (job + ".frd")};
    if (!fs::exists(files.deck) || !fs::exists(files.results)) continue;
    if (!newest || fs::last_write_time(files.results) > fs::last_write_time(newest->results)) newest = files;
  }
  return newest;
}

// Whether a folder of the job is still in the scratch folder.
bool JobFolderLeft(const std::string& job) {
  const char* user = std::getenv("KESTRUM_USER_DIR");
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(user ? user : "") / "scratch", error))
    if (entry.path().filename().string().rfind(job + "-", 0) == 0) return true;
  return false;
}

CaeVector VectorOf(const fea_detail::Triple3& v) { return CaeVector(v[0], v[1], v[2]); }

// A job's deck as the engine reads it back (SI): its nodes, the nodes each part's elements use, and
// the first step's nodal loads (global axes), held nodes and films.
struct Deck {
  int nodeLines = 0;
  std::map<long, CaeVector> nodes;
  std::map<long, std::vector<long>> elements;
  std::map<std::string, std::set<long>> partNodes;  // by element set, P1, P2
  std::map<long, CaeVector> loads;
  std::set<long> held;
  std::vector<fea_detail::DeckFilm> films;

  explicit Deck(const fs::path& file) {
    const fea_detail::SolverDeck deck = fea_detail::ReadDeck(kestrum::test::readFile(file));
    EXPECT_TRUE(deck.readable) << file;
    EXPECT_FALSE(deck.steps.empty()) << file;
    nodeLines = static_cast<int>(deck.nodeLines);
    for (const auto& [id, x] : deck.nodes) nodes[id] = VectorOf(x);
    for (const auto& [id, element] : deck.elements) {
      elements[id] = element.nodes;
      partNodes[element.set].insert(element.nodes.begin(), element.nodes.end());
    }
    const fea_detail::DeckStep& first = deck.steps.empty() ? deck.model : deck.steps.front();
    for (const auto& [id, force] : fea_detail::NodalForces(deck, first)) loads[id] = VectorOf(force);
    held = first.restrained;
    films = first.films;
  }

  // The ten-node elements whose Jacobian is not positive throughout.
  int InvertedElements() const {
    int inverted = 0;
    for (const auto& [id, element] : elements) {
      if (element.size() != 10) continue;
      std::array<CaeVector, 10> x;
      for (int k = 0; k < 10; ++k) x[k] = nodes.at(element[k]);
      if (!kestrum::test::QuadraticTetValid(x)) ++inverted;
    }
    return inverted;
  }

  CaeVector LoadTotal() const {
    CaeVector total;
    for (const auto& [node, force] : loads) total += force;
    return total;
  }
  CaeVector LoadMoment() const {
    CaeVector total;
    for (const auto& [node, force] : loads) total += nodes.at(node).Cross(force);
    return total;
  }
};

// What must hold of every deck of the assembly: each node once, both parts meshed, and no node of
// one part is a node of the other (they are tied, not joined).
void ExpectPartsNumberedApart(const Deck& deck) {
  EXPECT_EQ(deck.nodeLines, static_cast<int>(deck.nodes.size())) << "a node id is written twice";
  ASSERT_EQ(deck.partNodes.size(), 2u);
  const std::set<long>& plate = deck.partNodes.at("P1");
  const std::set<long>& bracket = deck.partNodes.at("P2");
  ASSERT_FALSE(plate.empty());
  ASSERT_FALSE(bracket.empty());
  EXPECT_TRUE(*plate.rbegin() < *bracket.begin() || *bracket.rbegin() < *plate.begin())
      << "plate " << *plate.begin() << "-" << *plate.rbegin() << ", bracket " << *bracket.begin() << "-"
      << *bracket.rbegin();
}

// A static job's reactions at its held nodes balance its loads, in force and in moment.
void ExpectReactionsCarryTheLoad(const JobFiles& job) {
  const Deck deck(job.deck);
  ExpectPartsNumberedApart(deck);
  const CaeVector load = deck.LoadTotal();
  EXPECT_NEAR(load[2], -kPush, 1e-6 * kPush);
  const auto read = FrdReader::ReadNodalVectors(job.results.string());
  ASSERT_TRUE(read && !read->empty()) << job.results;
  const FrdReader::NodalVectors& forces = read->front().forces;
  ASSERT_FALSE(forces.ids.empty()) << "no reaction forces in " << job.results;
  CaeVector reaction, moment;
  for (std::size_t i = 0; i < forces.ids.size(); ++i) {
    if (!deck.held.count(forces.ids[i])) continue;
    const CaeVector f(forces.values[3 * i], forces.values[3 * i + 1], forces.values[3 * i + 2]);
    reaction += f;
    moment += deck.nodes.at(forces.ids[i]).Cross(f);
  }
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(reaction[k], -load[k], 0.005 * kPush) << "force component " << k;
  const CaeVector loadMoment = deck.LoadMoment();
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(moment[k], -loadMoment[k], 0.005 * loadMoment.Length()) << "moment component " << k;
}

// The subset values (frequencies, buckling factors) of a results file.
std::vector<double> SubsetValues(const JobFiles& job, AnlType type) {
  FerResultSet set(CaeString("job"));
  const CaeUnitSystem si;
  const kestrum::Status read = FrdReader::Read(job.results.string(), type, si, set);
  EXPECT_TRUE(read) << read.problem().Describe();
  std::vector<double> values;
  for (int s = 0; s < set.NumSubSets(); ++s) values.push_back(set.GetSubSet(s)->GetValue());
  return values;
}

// The deepest sink of a static job's nodes (mm, the results file in SI), with its node.
std::pair<long, double> DeepestSink(const JobFiles& job) {
  const auto read = FrdReader::ReadNodalVectors(job.results.string());
  EXPECT_TRUE(read && !read->empty()) << job.results;
  std::pair<long, double> deepest{0, 0.0};
  if (!read || read->empty()) return deepest;
  const FrdReader::NodalVectors& way = read->front().displacements;
  for (std::size_t i = 0; i < way.ids.size(); ++i)
    if (-way.values[3 * i + 2] * 1000.0 > deepest.second) deepest = {way.ids[i], -way.values[3 * i + 2] * 1000.0};
  return deepest;
}

// A quantity of a results file by node, from its first result set: the first value of each node
// in the block `name` (NDTEMP: the temperature) or all three (FLUX: the heat flux).
std::map<long, CaeVector> NodalBlock(const fs::path& results, const std::string& name) {
  std::map<long, CaeVector> values;
  const kestrum::Result<FrdReader::ResultFile> file = FrdReader::ReadResultFile(results.string());
  EXPECT_TRUE(file && !file->sets.empty()) << results;
  if (!file || file->sets.empty()) return values;
  const auto found = file->sets.front().blocks.find(name);
  EXPECT_NE(found, file->sets.front().blocks.end()) << name << " in " << results;
  if (found == file->sets.front().blocks.end()) return values;
  const FrdReader::NodalBlock& block = found->second;
  const std::size_t components = static_cast<std::size_t>(block.components);
  for (std::size_t i = 0; i < block.ids.size(); ++i) {
    CaeVector v;
    for (std::size_t k = 0; k < std::min<std::size_t>(3, components); ++k) v[k] = block.values[components * i + k];
    values[block.ids[i]] = v;
  }
  return values;
}

// Corners then midsides of each face of a ten-node tetrahedron, by the solver's face number.
constexpr int kTetFaces[4][6] = {{0, 1, 2, 4, 5, 6}, {0, 3, 1, 7, 8, 4}, {1, 3, 2, 8, 9, 5}, {2, 3, 0, 9, 7, 6}};

// The area and unit normal of a quadratic triangle (corners first); integrals of a quadratic field
// over it are a third of the area times the sum of its midside values.
std::pair<double, CaeVector> TriangleOf(const Deck& deck, const std::vector<long>& face) {
  const CaeVector a = deck.nodes.at(face[0]), b = deck.nodes.at(face[1]), c = deck.nodes.at(face[2]);
  CaeVector n = (b - a).Cross(c - a) * 0.5;
  const double area = n.Length();
  return {area, n * (1.0 / area)};
}

// A heat job's balance: the heat let in where the temperature is fixed (the flux through those
// element faces) against the heat the films take (h (T - sink) over their faces), in watts.
std::pair<double, double> HeatInAndOut(const JobFiles& job) {
  const Deck deck(job.deck);
  const std::map<long, CaeVector> temperature = NodalBlock(job.results, "NDTEMP");
  const std::map<long, CaeVector> flux = NodalBlock(job.results, "FLUX");
  double out = 0.0;
  for (const fea_detail::DeckFilm& film : deck.films) {
    std::vector<long> face;
    for (int k : kTetFaces[film.face - 1]) face.push_back(deck.elements.at(film.element)[k]);
    const double area = TriangleOf(deck, face).first;
    const double midsides = temperature.at(face[3])[0] + temperature.at(face[4])[0] + temperature.at(face[5])[0];
    out += film.coefficient * area * (midsides / 3.0 - film.sink);
  }
  double in = 0.0;
  for (const auto& [id, nodes] : deck.elements)
    for (const auto& corners : kTetFaces) {
      std::vector<long> face;
      for (int k : corners) face.push_back(nodes[k]);
      if (!std::all_of(face.begin(), face.end(), [&](long n) { return deck.held.count(n) > 0; })) continue;
      auto [area, normal] = TriangleOf(deck, face);
      // Outward: away from the element's corner off this face.
      const long inner = nodes[6 - corners[0] - corners[1] - corners[2]];
      if ((deck.nodes.at(inner) - deck.nodes.at(face[0])).Dot(normal) > 0) normal = -normal;
      const CaeVector q = (flux.at(face[3]) + flux.at(face[4]) + flux.at(face[5])) * (1.0 / 3.0);
      in -= q.Dot(normal) * area;
    }
  return {in, out};
}

// The node counts the host reported meshing, in order.
std::vector<long> GeneratedNodes(const std::string& output) {
  std::vector<long> counts;
  for (std::size_t at = output.find("Generated "); at != std::string::npos; at = output.find("Generated ", at + 1))
    counts.push_back(std::atol(output.c_str() + at + 10));
  return counts;
}

// The sink of the free end of the plate (200 x 100, `thickness` mm, S275) clamped at its left end
// and pushed where the upright stands, a = 24 mm from the clamp: past there nothing bends, so with
// the shear of the plate's section P a^2 (3 L - a) / (6 E I) + P a / (5/6 G A), in mm.
double ClampedPlateSink(double thickness) {
  const double a = 24, length = 200, width = 100, modulus = 210000, poisson = 0.3;
  const double inertia = width * thickness * thickness * thickness / 12;
  const double shear = modulus / (2 * (1 + poisson)) * 5 / 6 * width * thickness;
  return kPush * a * a * (3 * length - a) / (6 * modulus * inertia) + kPush * a / shear;
}

void ExpectNoFault(const ProgramRun& run) {
  EXPECT_EQ(countOf(run.output, "General Error"), 0) << run.output;
  EXPECT_EQ(countOf(run.output, "is used twice"), 0) << run.output;
  EXPECT_EQ(countOf(run.output, "acts where the model is restrained"), 0) << run.output;
}

// The shipped example as it stands, then the design doctor: its meshing-error test fails on the
// meshes as the sheet makes them, Refine refines them and solves again. Both solves carry the push
// into the clamp; the refined meshes are numbered apart as the first ones were, and every
// tetrahedron of both decks is valid.
TEST(AssemblySolveScript, TheShippedExampleCarriesThePushAndTheDoctorsRefineSolvesItAgain) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, ExampleUpTo("QUIT") +
                                                               "CAEP_SIM_DOCTOR\n@click ID_WIZNEXT\n@wait 2\n"
                                                               "@select IDC_DOC_LIST \"Meshing Error\"\n"
                                                               "@click IDC_DOC_DIAGNOSIS\n@show\n"
                                                               "@click IDC_DOC_REFINE\n@click IDOK\nWAIT\n" +
                                                               kQuit);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectNoFault(run);
  const std::vector<long> generated = GeneratedNodes(run.output);
  ASSERT_EQ(generated.size(), 2u) << "each mesh is made once, at the first solve\n" << run.output;

  const std::optional<JobFiles> first = FindJob("AssemblyJob1");
  ASSERT_TRUE(first) << run.output;
  ExpectReactionsCarryTheLoad(*first);
  EXPECT_EQ(Deck(first->deck).nodeLines, generated[0] + generated[1]) << "no node of either mesh is left out";
  const std::string summary = kestrum::test::readFile(dir / "assembly.txt");
  EXPECT_TRUE(has(summary, "Push: Face Total Force (0, 0, -1000) N on face")) << summary;
  EXPECT_TRUE(has(summary, "Clamp: Face Restraint fixed X Y Z on face")) << summary;
  // The plate's free end sinks as the clamped plate pushed at the upright's middle (see the script).
  const std::size_t sinkLine = summary.find("\nZ: minimum ");
  ASSERT_NE(sinkLine, std::string::npos) << summary;
  const double sink = -std::atof(summary.c_str() + sinkLine + 12);
  const double expected = ClampedPlateSink(10);
  EXPECT_NEAR(sink, expected, 0.03 * expected) << summary;
  EXPECT_GT(fs::file_size(dir / "assembly-results.png"), 1000u);
  // What the pages quote of this run (the node counts of docs/users-guide.md) is what it printed.
  for (const std::string& fault : docs::QuotedOutputFaultsOnPages(kestrum::test::sourcePath("").string(), kExample,
                                                                  {{"", run.output}, {"assembly.txt", summary}}))
    ADD_FAILURE() << fault;

  const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(shown.size(), 1u) << run.output;
  EXPECT_TRUE(has(shown[0], "Design Doctor Diagnosis - Meshing Error")) << shown[0];
  EXPECT_TRUE(has(shown[0], "IDC_DOC_REFINE")) << shown[0];
  const std::optional<JobFiles> refined = FindJob("AssemblyJob2");
  ASSERT_TRUE(refined) << run.output;
  ExpectReactionsCarryTheLoad(*refined);
  const Deck firstDeck(first->deck), refinedDeck(refined->deck);
  EXPECT_GT(refinedDeck.nodeLines, firstDeck.nodeLines) << "Refine refined the meshes";
  EXPECT_EQ(firstDeck.InvertedElements(), 0) << "of " << firstDeck.elements.size();
  EXPECT_EQ(refinedDeck.InvertedElements(), 0) << "of " << refinedDeck.elements.size();
}

// PARAM set Lift between two solves: the plate thickens to Lift and the bracket rises with its
// top (the .asm places it at z = Lift), the push on the upright's top and the clamp on the plate's
// end follow their faces, and the second solve is that of the thicker plate: both carry the push
// into the clamp, and the free end sinks as the hand figure of the clamped plate of that thickness
// within 5 % (a beam's figure: it leaves out how the plate's end is held, whose share grows with
// the thickness).
TEST(AssemblySolveScript, ALiftSetBetweenSolvesMovesTheBracketWithItsConditions) {
  TempDir dir;
  const ProgramRun run =
      kestrum::test::runHostScript(dir, ExampleWithMeshSize("8") + kAnalyze + "PARAM set Lift 15\n" + kAnalyze + kQuit);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectNoFault(run);
  EXPECT_TRUE(has(run.output, "Designer Lift = 15: parts regenerated.")) << run.output;
  const struct {
    const char* job;
    double lift;  // mm
  } rows[] = {{"AssemblyJob1", 10}, {"AssemblyJob2", 15}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.job);
    const std::optional<JobFiles> job = FindJob(row.job);
    ASSERT_TRUE(job) << run.output;
    ExpectReactionsCarryTheLoad(*job);
    const Deck deck(job->deck);  // in metres
    ASSERT_FALSE(deck.loads.empty());
    for (const auto& [node, force] : deck.loads)
      EXPECT_NEAR(deck.nodes.at(node)[2], (row.lift + 60) * 1e-3, 1e-9) << "pushed node " << node;
    double clampTop = 0.0;
    for (long node : deck.held) {
      EXPECT_NEAR(deck.nodes.at(node)[0], 0.0, 1e-9) << "clamped node " << node;
      clampTop = std::max(clampTop, deck.nodes.at(node)[2]);
    }
    EXPECT_NEAR(clampTop, row.lift * 1e-3, 1e-9) << "the clamp covers the plate's end";
    const double expected = ClampedPlateSink(row.lift);
    EXPECT_NEAR(DeepestSink(*job).second, expected, 0.05 * expected);
  }
}

// The vibration and buckling solves are checked on coarse meshes against the same solve on meshes
// half as coarse. The error of ten-node tetrahedra in an eigenvalue falls with the fourth power of
// their size, so the refined solve is some 16 times closer and stands for the exact figure, once
// the coarse meshes follow the mode's bending at all: a ten-node element through the bracket's 8 mm
// bends (its buckling factor at 8 mm is 0.7 % above that at 3 mm, at 4 mm 0.35 %). Frequencies
// within 3 %, the buckling factor within 2 %.

// Vibration: the clamp alone. The first modes' frequencies are finite, positive and ascending, and
// those of the coarse meshes are those of the refined ones.
TEST(AssemblySolveScript, InVibrationTheModesOfTheClampedAssemblyAreThoseOfARefinedMesh) {
  std::vector<std::vector<double>> solved;  // coarse, refined
  for (const char* size : {"8", "4"}) {
    SCOPED_TRACE(std::string(size) + " mm");
    TempDir dir;
    const ProgramRun run = kestrum::test::runHostScript(dir, ClampedAs("IDC_TYPE_VIBRATION", size) + kAnalyze + kQuit);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ExpectNoFault(run);
    const std::optional<JobFiles> job = FindJob("AssemblyJob1");
    ASSERT_TRUE(job) << run.output;
    ExpectPartsNumberedApart(Deck(job->deck));
    const std::vector<double> frequencies = SubsetValues(*job, AnlVibration);
    ASSERT_GE(frequencies.size(), 3u);
    for (std::size_t i = 0; i < frequencies.size(); ++i)
      EXPECT_TRUE(std::isfinite(frequencies[i]) && frequencies[i] > 1.0) << "mode " << i + 1 << ": " << frequencies[i];
    EXPECT_TRUE(std::is_sorted(frequencies.begin(), frequencies.end()));
    solved.push_back(frequencies);
  }
  for (std::size_t mode = 0; mode < 3; ++mode)
    EXPECT_NEAR(solved[0][mode], solved[1][mode], 0.03 * solved[1][mode]) << "mode " << mode + 1;
}

// Buckling, its meshes made from the Explorer (Generate on each deferred mesh) before the solve,
// which then makes none: the push on the upright gives a positive buckling factor, on the coarse
// meshes (plate 12 mm, bracket 8 mm) that of meshes about half their size (6 and 3 mm).
TEST(AssemblySolveScript, InBucklingMeshesMadeFromTheExplorerGiveTheFactorOfARefinedMesh) {
  const std::string generate =
      "@rclick IDC_EXPLORER_TREE SubModel1\n@menu Generate\n@rclick IDC_EXPLORER_TREE SubModel2\n@menu Generate\n";
  std::vector<double> factor;  // coarse, refined
  for (const MeshSizes sizes : {MeshSizes{"12", "8"}, MeshSizes{"6", "3"}}) {
    SCOPED_TRACE(std::string("bracket ") + sizes.bracket + " mm");
    TempDir dir;
    const ProgramRun run =
        kestrum::test::runHostScript(dir, SetUpAs("IDC_TYPE_BUCKLING", sizes) + generate +
                                              ExampleLines("CAEP_REST_TAB", "CAEP_ANALYZE") + kAnalyze + kQuit);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ExpectNoFault(run);
    EXPECT_EQ(GeneratedNodes(run.output).size(), 2u) << run.output;
    EXPECT_EQ(countOf(kestrum::test::commandOutputs(run.output, "CAEP_ANALYZE").at(0), "Generated "), 0)
        << "the solve made no mesh again\n"
        << run.output;
    const std::optional<JobFiles> job = FindJob("AssemblyJob1");
    ASSERT_TRUE(job) << run.output;
    ExpectPartsNumberedApart(Deck(job->deck));
    const std::vector<double> factors = SubsetValues(*job, AnlBuckling);
    ASSERT_FALSE(factors.empty());
    EXPECT_TRUE(std::isfinite(factors.front()) && factors.front() > 0.0) << factors.front();
    factor.push_back(factors.front());
  }
  EXPECT_NEAR(factor[0], factor[1], 0.02 * factor[1]);
}

// Heat: the plate's left end held at 373.15 K, the upright's top cooled by air at 293.15 K through a
// film of 25 W/(m^2 K) (2.5e-5 in the page's J/sec/mm^2/K); both meshes at 8 mm, the bracket's bolt
// hole refined. The heat let in at the fixed end leaves through the film. Then the refinement is
// resized in the Explorer and the model solved again: the meshes are made again and the message
// says the refinement changed, not the part; then the plate's hole is widened and solved once
// more: the part changed.
TEST(AssemblySolveScript, InHeatTheHeatLetInLeavesByTheFilmThroughARefinementChangeAndAPartEdit) {
  const std::string thermal =
      "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Fixed Temperature\"\n@set IDC_ATT_NAME Hot\n"
      "@set IDC_HEAT_VALUE 373.15\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nbase/plate/left\n"
      "@click IDOK\n"
      "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE Convection\n@set IDC_ATT_NAME Air\n@set IDC_HEAT_VALUE 293.15\n"
      "@set IDC_HEAT_CONSTANT_VALUE 2.5e-5\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\n"
      "arm/upright/top\n@click IDOK\n";
  std::string setUp = SetUpAs("IDC_TYPE_HEAT", MeshSizes{"8", "8"});
  const std::string bracketMesh = "arm/base/bottom|base/left\n@set IDC_MESH_SIZE 8\n@click IDOK\n";
  setUp.replace(setUp.find(bracketMesh), bracketMesh.size(),
                "arm/base/bottom|base/left\n@set IDC_MESH_SIZE 8\n@select IDC_SHEET_TABS Refinement\n"
                "@click IDC_REFINE_FACE\narm/bolt/side\n@click IDOK\n");
  const std::string resize =
      "@dblclick IDC_EXPLORER_TREE \"Mesh Refinement 1\"\n@set IDC_REFINE_SIZE 1.5\n@click IDOK\n";
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, setUp + thermal + kAnalyze + resize + kAnalyze + "PARAM set base/D 40\n" + kAnalyze + kQuit);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectNoFault(run);
  const std::vector<std::string> solves = kestrum::test::commandOutputs(run.output, "CAEP_ANALYZE");
  ASSERT_EQ(solves.size(), 3u) << run.output;
  const char* refinementChanged = "The size of a refinement has changed since the model was meshed";
  const char* partChanged = "The part has changed since it was meshed";
  EXPECT_FALSE(has(solves[0], refinementChanged) || has(solves[0], partChanged)) << solves[0];
  EXPECT_TRUE(has(solves[1], refinementChanged)) << solves[1];
  EXPECT_FALSE(has(solves[1], partChanged)) << solves[1];
  EXPECT_TRUE(has(solves[2], partChanged)) << solves[2];
  EXPECT_FALSE(has(solves[2], refinementChanged)) << solves[2];

  for (const char* name : {"AssemblyJob1", "AssemblyJob2", "AssemblyJob3"}) {
    SCOPED_TRACE(name);
    const std::optional<JobFiles> job = FindJob(name);
    ASSERT_TRUE(job) << run.output;
    ExpectPartsNumberedApart(Deck(job->deck));
    const auto [in, out] = HeatInAndOut(*job);
    EXPECT_GT(out, 0.1) << "watts";
    EXPECT_NEAR(in, out, 0.01 * out);
    for (const auto& [node, t] : NodalBlock(job->results, "NDTEMP")) {
      EXPECT_GT(t[0], 293.15) << "node " << node;
      EXPECT_LE(t[0], 373.15 + 1e-6) << "node " << node;
    }
  }
}

// The h-adaptive run, one refinement asked for: the refined meshes are numbered apart, so the
// second analysis is written and solved, without a warning of the push on restrained nodes; the
// kept job carries the push into the clamp. One refinement does not reach the sheet's 5 % target,
// so the run's line fails, saying so, as every run that ends above its target does.
TEST(AssemblySolveScript, TheAdaptiveRunRefinesAndSolvesAgain) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, ExampleWithMeshSize("8") +
               "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n@check IDC_ADAPT_USE on\n@set IDC_ADAPT_ITERATIONS 1\n"
               "@click IDOK\n@click IDOK\n@click IDOK\nWAIT\n" +
               kQuit);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  ExpectNoFault(run);
  EXPECT_TRUE(has(run.output, "Adaptive analysis: 2 analyses, the mesh refined 1 time.")) << run.output;
  EXPECT_TRUE(has(run.output, "above the target of 5 %")) << run.output;
  std::optional<JobFiles> kept = FindJob("AssemblyJob2");
  ASSERT_TRUE(kept) << run.output;
  EXPECT_FALSE(FindJob("AssemblyJob1")) << "the first pass's job went";
  EXPECT_FALSE(JobFolderLeft("AssemblyJob1")) << "with its folder: nothing of it is left";
  ExpectReactionsCarryTheLoad(*kept);
}

// The example's volume in mm^3, from the parts' dimensions: the plate 200 x 100 x Lift less its
// hole of 30; the bracket's base 80 x 40 x 8 less its hole of 12 through 8, its upright 8 x 40 x 52 less
// its bolt hole of 6 through 8, and its inner corner filled to a radius of 4 along its 40.
double ExampleVolume(double lift = 10) {
  const double pi = std::numbers::pi;
  const double plate = (200.0 * 100 - pi * 15 * 15) * lift;  // the plate is Lift thick
  const double bracket = 80.0 * 40 * 8 - pi * 6 * 6 * 8 + 8.0 * 40 * 52 - pi * 3 * 3 * 8 + (16 - pi * 4) * 40;
  return plate + bracket;
}

// The largest von Mises stress (N/mm^2) of a static job's first result set at the nodes of a part
// (its element set: P1 the plate, P2 the bracket) that `on` picks by their place (mm).
double PeakVonMises(const JobFiles& job, const std::string& part, const std::function<bool(const CaeVector&)>& on) {
  const Deck deck(job.deck);  // in metres
  const kestrum::Result<FrdReader::ResultFile> file = FrdReader::ReadResultFile(job.results.string());
  EXPECT_TRUE(file && !file->sets.empty()) << job.results;
  if (!file || file->sets.empty() || !deck.partNodes.count(part)) return 0.0;
  const auto found = file->sets.front().blocks.find("STRESS");
  EXPECT_NE(found, file->sets.front().blocks.end()) << job.results;
  if (found == file->sets.front().blocks.end()) return 0.0;
  const FrdReader::NodalBlock& stress = found->second;  // xx, yy, zz, xy, yz, zx in Pa
  EXPECT_EQ(stress.components, 6);
  double peak = 0.0;
  for (std::size_t i = 0; i < stress.ids.size(); ++i) {
    if (!deck.partNodes.at(part).count(stress.ids[i]) || !on(deck.nodes.at(stress.ids[i]) * 1000.0)) continue;
    const double* s = &stress.values[6 * i];
    const double normal = (s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) + (s[2] - s[0]) * (s[2] - s[0]);
    const double shear = s[3] * s[3] + s[4] * s[4] + s[5] * s[5];
    peak = std::max(peak, std::sqrt(0.5 * normal + 3.0 * shear) * 1e-6);
  }
  return peak;
}

// A shape run's stress limit on the plate's hole, base/hole1/side, reads the hole alone. The
// hole is the plate's 7th face; the bracket's 7th face, the back of its base (y = 70 mm, z 10 to
// 18 mm), is another body's and carries far more. The model is solved first with the meshes the
// run starts from, so that the run's cycle 0 (its scaled maximum (value - 100) / 100) holds the
// largest von Mises stress at the plate's nodes on the hole's cylinder (15 mm about (100, 50)) in
// that job's results. It read the bracket's back face, 13.4 against 0.47 N/mm^2 at 8 mm. Only
// cycle 0 is read, so the drawing is closed once it is printed, which stops the run.
TEST(AssemblySolveScript, AStressLimitOnThePlatesHoleReadsTheHoleAlone) {
  TempDir dir;
  kestrum::test::RunningHost host(
      dir, ExampleWithMeshSize("8") + kAnalyze +
               "CAEP_OPT_MODEL\n@click IDOK\nCAEP_OPT_OBJECTIVE\n@select IDC_OPT_OBJ_RESPONSE mass\n@click IDOK\n"
               "CAEP_OPT_VARIABLE\n@click IDOK\nCAEP_OPT_ANLRES_CASE\n@click IDOK\n"
               "CAEP_OPT_CONSTRAINT\n@set IDC_OPT_CON_NAME HoleStress\n@set IDC_OPT_CON_LIMIT 100\n"
               "@select IDC_SHEET_TABS Response\n@select IDC_OPT_RESP_COMPONENT \"von Mises\"\n"
               "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nbase/hole1/side\n@click IDOK\n"
               "CAEP_OPT_SUBMIT\n@set IDC_OPT_CYCLES 1\n@click IDOK\n");
  const std::string firstCycle = "Design cycle 0: Lift = 10, objective ";
  ASSERT_GE(host.waitsUntil([&] { return has(host.output(), firstCycle); }), 0) << host.output();
  host.type(std::string("CLOSE\nN\nWAIT\n") + kQuit);
  const int status = host.ended();
  const ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, host.output()};
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectNoFault(run);
  const std::optional<JobFiles> job = FindJob("AssemblyJob1");
  ASSERT_TRUE(job) << run.output;
  const double hole = PeakVonMises(
      *job, "P1", [](const CaeVector& p) { return std::fabs(std::hypot(p[0] - 100.0, p[1] - 50.0) - 15.0) < 1e-6; });
  const double back = PeakVonMises(*job, "P2", [](const CaeVector& p) {
    return std::fabs(p[1] - 70.0) < 1e-6 && p[2] > 10.0 - 1e-6 && p[2] < 18.0 + 1e-6;
  });
  ASSERT_GT(hole, 0.0);
  ASSERT_GT(back, 2.0 * hole) << "the two faces of the number carry different stresses";

  const std::size_t cycle = run.output.find(firstCycle);
  ASSERT_NE(cycle, std::string::npos) << run.output;
  const std::string mark = ", maximum constraint ";
  const std::size_t scaled = run.output.find(mark, cycle);
  ASSERT_NE(scaled, std::string::npos) << run.output;
  const double read = 100.0 * (1.0 + std::atof(run.output.c_str() + scaled + mark.size()));
  EXPECT_NEAR(read, hole, 0.02 * hole) << "the bracket's back face peaks at " << back << " N/mm^2\n" << run.output;
}

// The design cycles a shape run printed: the value of Lift and the objective of each, in order.
std::vector<std::pair<double, double>> LiftCycles(const std::string& output) {
  std::vector<std::pair<double, double>> cycles;
  const std::string mark = ": Lift = ";
  for (std::size_t at = output.find("Design cycle "); at != std::string::npos;
       at = output.find("Design cycle ", at + 1)) {
    const std::size_t lift = output.find(mark, at);
    const std::size_t objective = output.find(", objective ", at);
    if (lift == std::string::npos || objective == std::string::npos || lift > objective) continue;
    cycles.emplace_back(std::atof(output.c_str() + lift + mark.size()), std::atof(output.c_str() + objective + 12));
  }
  return cycles;
}

// Shape optimisation of the clamped assembly in vibration: least mass, Lift (the plate's thickness,
// with the bracket standing on it) between 8 and 12 mm, mode 1 at least the frequency half way
// between the grid's at Lift 10 and 12. The grid, the figure the run is held to, is three solves of
// the same model made with PARAM set Lift 8, 10 and 12: its frequency rises with Lift, so the least
// mass meeting the limit lies where the grid's line from 10 to 12 meets it, at 11 mm (the grid's
// best point, 12 mm, is the lightest of its three that meets it); the run must move Lift there
// from 10, and its last mass is that of the parts at its Lift.
TEST(AssemblySolveScript, ShapeOptimisationOfLiftEndsWhereTheGridMeetsTheFrequencyLimit) {
  const std::string setUp = ClampedAs("IDC_TYPE_VIBRATION", "8");
  const char* const lifts[] = {"8", "10", "12"};
  std::string gridScript = setUp;
  for (const char* lift : lifts) gridScript += std::string("PARAM set Lift ") + lift + "\n" + kAnalyze;
  TempDir gridDir;
  const ProgramRun grid = kestrum::test::runHostScript(gridDir, gridScript + kQuit);
  ASSERT_EQ(grid.exitCode, 0) << grid.output;
  ExpectNoFault(grid);
  std::vector<double> first;  // mode 1 at Lift 8, 10, 12 (Hz)
  for (const char* name : {"AssemblyJob1", "AssemblyJob2", "AssemblyJob3"}) {
    const std::optional<JobFiles> job = FindJob(name);
    ASSERT_TRUE(job) << name << "\n" << grid.output;
    const std::vector<double> frequencies = SubsetValues(*job, AnlVibration);
    ASSERT_FALSE(frequencies.empty()) << name;
    first.push_back(frequencies.front());
  }
  ASSERT_LT(first[0], first[1]) << "a thicker plate is stiffer";
  ASSERT_LT(first[1], first[2]) << "a thicker plate is stiffer";
  const double limit = (first[1] + first[2]) / 2;

  std::ostringstream limitText;
  limitText.precision(10);
  limitText << limit;
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, setUp +
               "CAEP_OPT_MODEL\n@click IDOK\nCAEP_OPT_OBJECTIVE\n@select IDC_OPT_OBJ_RESPONSE mass\n@click IDOK\n"
               "CAEP_OPT_VARIABLE\n@set IDC_OPT_VAR_LOWER 8\n@set IDC_OPT_VAR_UPPER 12\n@click IDOK\n"
               "CAEP_OPT_ANLRES_CASE\n@select IDC_OPT_RESULT_SET_TYPE Vibration\n@click IDOK\n"
               "CAEP_OPT_CONSTRAINT\n@set IDC_OPT_CON_NAME Stiff\n@set IDC_OPT_CON_LIMIT " +
               limitText.str() +
               "\n@check IDC_OPT_CON_GREATER on\n@select IDC_SHEET_TABS Response\n"
               "@select IDC_OPT_RESP_TYPE frequency\n@set IDC_OPT_RESP_MODE 1\n"
               "@check IDC_OPT_RESP_SETS VibrationResultSet1 on\n@click IDOK\n"
               "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\n" +
               kQuit);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectNoFault(run);
  EXPECT_TRUE(has(run.output, "Shape optimization OptResults1 ended: converged")) << run.output;
  const std::vector<std::pair<double, double>> cycles = LiftCycles(run.output);
  ASSERT_GE(cycles.size(), 2u) << run.output;
  EXPECT_DOUBLE_EQ(cycles.front().first, 10.0);
  const auto [lift, mass] = cycles.back();
  // Within 2 % of where the grid meets the limit, as the plate's runs end near their closed forms.
  EXPECT_NEAR(lift, 11.0, 0.02 * 11.0) << "grid: " << first[0] << ", " << first[1] << ", " << first[2] << " Hz\n"
                                       << run.output;
  const double expected = ExampleVolume(lift) * 1e-9 * 7850;
  EXPECT_NEAR(mass, expected, 0.01 * expected) << run.output;
}

// Concept optimisation through its wizard, its objective and controls as they are made: the run
// ends converged, and the share it shows is its final volume's share of the parts' volume (by hand),
// to the digits shown: the volume is shown to enough digits for it, and the share is of the parts'
// volume, not of the mesh's, whose faceted holes and fillet differ from it. The objective's 75 % is
// of the whole model, both bodies: the run keeps 75 % of the parts' volume (it kept 61.7 %, 75 % of
// the plate alone, when the target was the active part's volume).
TEST(AssemblySolveScript, ConceptOptimisationOfTheAssemblyEnds) {
  TempDir dir;
  // 12 mm: the bodies' curved faces are followed at 15 degrees per element whatever the size, and
  // the run's share of the volume does not ask for more (at 8 mm the arm alone takes 32,000 nodes).
  // The wizard waits while the run goes on, one "@wait 1" at a time until it has ended, rather than
  // through a bare "@wait", which gives up after ten minutes: a loaded machine takes longer.
  kestrum::test::RunningHost host(
      dir, ExampleWithMeshSize("12") +
               "CAEP_OPT_WIZARD_TOPO\n@click IDC_OPT_WIZ_STEP\n@click IDC_OPT_WIZ_STEP\n@click ID_WIZNEXT\n"
               "@set IDC_OPT_PD_NAME Lighter\n@click ID_WIZFINISH\n@click IDC_OPT_WIZ_NEXT\n@click IDC_OPT_WIZ_NEXT\n"
               "@click IDC_OPT_WIZ_STEP\n@click ID_WIZNEXT\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n");
  ASSERT_GE(host.dialogWaitsUntil([&] { return has(host.output(), "Concept optimization LighterJob1 ended"); }), 0)
      << host.output();
  host.type(std::string("@wait 3\n@click IDC_OPT_WIZ_STEP\n@show\n@click IDCANCEL\n@click IDOK\n") + kQuit);
  const int status = host.ended();
  const ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, host.output()};
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectNoFault(run);
  EXPECT_TRUE(has(run.output, "Concept optimization LighterJob1 ended: converged")) << run.output;
  const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(shown.size(), 1u) << run.output;
  const std::size_t volume = shown[0].find("IDC_ORW_VOLUME \" ");
  const std::size_t percent = shown[0].find("IDC_ORW_PERCENT \" ");
  ASSERT_TRUE(volume != std::string::npos && percent != std::string::npos) << shown[0];
  const double finalVolume = std::atof(shown[0].c_str() + volume + 17);
  const double share = std::atof(shown[0].c_str() + percent + 18);
  ASSERT_GT(share, 0.0) << shown[0];
  EXPECT_LT(share, 100.0) << shown[0];
  // The share is shown to 0.1 %: within 0.05 of the exact one, the shown volume's rounding aside.
  EXPECT_NEAR(share, 100.0 * finalVolume / ExampleVolume(), 0.051) << shown[0];
  EXPECT_NEAR(share, 75.0, 1.0) << shown[0];
  EXPECT_NEAR(finalVolume, 0.75 * ExampleVolume(), 0.02 * ExampleVolume()) << shown[0];
}

// Only the plate meshed, the push moved to the top of the bracket's base: the push, and the mating
// relation to the bracket, lie on a body without a mesh. The solve is refused naming them and the
// body; no job is made. The push used to land on the plate's face of the same number, its clamped
// left end, and without the relation the job solved.
TEST(AssemblySolveScript, ConditionsOnTheBodyWithoutAMeshAreRefusedByName) {
  const std::string mate = ExampleLines("CAEP_MATE_REL", "CAEP_MESH");
  std::string conditions = ExampleLines("CAEP_REST_TAB", "CAEP_ANALYZE");
  const std::string upright = "arm/upright/top\n";
  conditions.replace(conditions.find(upright), upright.size(), "arm/base/top\n");
  const std::string plateOnly = ExampleUpTo("CAEP_MATE_REL") + ExampleLines("CAEP_MESH", "CAEP_MESH\narm") +
                                conditions + "CAEP_ANALYZE\n@click IDOK\nWAIT\n" + kQuit;
  const struct {
    const char* name;
    bool tied;
  } rows[] = {{"untied", false}, {"tied", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string script = plateOnly;
    if (row.tied) script.insert(script.find("\nCAEP_MESH") + 1, mate);
    TempDir dir;
    const ProgramRun run = kestrum::test::runHostScript(dir, script);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(has(run.output, "The condition Push cannot be applied: it lies on the body arm, which has no mesh."))
        << run.output;
    EXPECT_EQ(has(run.output,
                  "The mating relation Mating Relation 1 cannot be tied: its face arm/base/bottom lies "
                  "on the body arm, which has no mesh."),
              row.tied)
        << run.output;
    EXPECT_FALSE(has(run.output, "same part")) << run.output;
    EXPECT_FALSE(has(run.output, "acts where the model is restrained")) << run.output;
    EXPECT_FALSE(FindJob("AssemblyJob1")) << "no job was made";
  }
}

}  // namespace
