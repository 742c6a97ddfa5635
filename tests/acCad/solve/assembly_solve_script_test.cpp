// The sample assembly (data/demo/assembly.scr: the bracket standing on the plate, its base tied to
// the plate's top by a mating relation, each body meshed with the Add Mesh sheet as it opens, so
// that both meshes are made when the job is submitted) solved from the host in every way a
// designer takes it: the four analysis types, the design doctor's Refine, the h-adaptive run, both
// optimisations, meshes made from the Explorer, a refinement resized and the part edited between
// solves. Each answer is checked from the job's deck and results file: the clamp's reactions carry
// the load, the frequencies and the buckling factor are positive, the heat let in at the fixed
// temperature leaves by the film, and no node id is used twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The example's model made of another type.
std::string SetUpAs(const char* typeButton) {
  std::string lines = ExampleUpTo("CAEP_REST_TAB");
  const std::string stress = "@check IDC_TYPE_STRESS on";
  lines.replace(lines.find(stress), stress.size(), std::string("@check ") + typeButton + " on");
  return lines;
}

// The files of a job the host solved, in its folder under the scratch folder (in the user folder
// the test program gives each case).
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

// Whether a folder of the job is still in the scratch folder.
bool JobFolderLeft(const std::string& job) {
  const char* user = std::getenv("KESTRUM_USER_DIR");
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(user ? user : "") / "scratch", error))
    if (entry.path().filename().string().rfind(job + "-", 0) == 0) return true;
  return false;
}

// A deck read back (SI): its nodes, the nodes each part's elements use, the first step's nodal
// loads and held nodes, and the films of a heat step.
struct Deck {
  struct Film {
    long element;
    int face;
    double sink, coefficient;
  };
  int nodeLines = 0;
  std::map<long, CaeVector> nodes;
  std::map<long, std::vector<long>> elements;
  std::map<std::string, std::set<long>> partNodes;  // by element set, P1, P2
  std::map<long, CaeVector> loads;
  std::set<long> held;
  std::vector<Film> films;

  explicit Deck(const fs::path& file) {
    std::istringstream in(kestrum::test::readFile(file));
    std::string line, block, set;
    while (std::getline(in, line)) {
      if (line.rfind("**", 0) == 0) continue;
      if (line.rfind('*', 0) == 0) {
        block = line.substr(0, line.find(','));
        if (const std::size_t at = line.find("ELSET="); block == "*ELEMENT" && at != std::string::npos)
          set = line.substr(at + 6);
        continue;
      }
      std::vector<std::string> fields;
      std::istringstream split(line);
      for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
      const long id = std::atol(fields[0].c_str());
      if (block == "*NODE" && fields.size() == 4) {
        ++nodeLines;
        nodes[id] = CaeVector(std::stod(fields[1]), std::stod(fields[2]), std::stod(fields[3]));
      } else if (block == "*ELEMENT") {
        for (std::size_t k = 1; k < fields.size(); ++k) {
          elements[id].push_back(std::atol(fields[k].c_str()));
          partNodes[set].insert(elements[id].back());
        }
      } else if (block == "*CLOAD") {
        loads[id][std::atoi(fields[1].c_str()) - 1] += std::stod(fields[2]);
      } else if (block == "*BOUNDARY") {
        held.insert(id);
      } else if (block == "*FILM") {
        films.push_back({id, std::atoi(fields[1].c_str() + 1), std::stod(fields[2]), std::stod(fields[3])});
      }
    }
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

// A quantity of a results file by node: the first value of each of its lines in the block
// `name` (NDTEMP: the temperature) or all three (FLUX: the heat flux).
std::map<long, CaeVector> NodalBlock(const fs::path& results, const std::string& name) {
  std::map<long, CaeVector> values;
  std::istringstream in(kestrum::test::readFile(results));
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" -4", 0) == 0) inside = line.find(" " + name + " ") != std::string::npos;
    if (line.rfind(" -3", 0) == 0) inside = false;
    if (!inside || line.rfind(" -1", 0) != 0) continue;
    CaeVector v;
    for (int k = 0; k < 3 && 13 + 12 * (k + 1) <= static_cast<int>(line.size()); ++k)
      v[k] = std::stod(line.substr(13 + 12 * k, 12));
    values[std::atol(line.substr(3, 10).c_str())] = v;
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
  for (const Deck::Film& film : deck.films) {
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

void ExpectNoFault(const ProgramRun& run) {
  EXPECT_EQ(countOf(run.output, "General Error"), 0) << run.output;
  EXPECT_EQ(countOf(run.output, "is used twice"), 0) << run.output;
  EXPECT_EQ(countOf(run.output, "acts where the model is restrained"), 0) << run.output;
}

// The shipped example as it stands, then the design doctor: its meshing-error test fails on the
// meshes as the sheet makes them, Refine refines them and solves again. Both solves carry the push
// into the clamp; the refined meshes are numbered apart as the first ones were.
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
  const double a = 24, length = 200, width = 100, thickness = 10, modulus = 210000, poisson = 0.3;
  const double inertia = width * thickness * thickness * thickness / 12;
  const double shear = modulus / (2 * (1 + poisson)) * 5 / 6 * width * thickness;
  const double expected = kPush * a * a * (3 * length - a) / (6 * modulus * inertia) + kPush * a / shear;
  EXPECT_NEAR(sink, expected, 0.03 * expected) << summary;
  EXPECT_GT(fs::file_size(dir / "assembly-results.png"), 1000u);

  const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(shown.size(), 1u) << run.output;
  EXPECT_TRUE(has(shown[0], "Design Doctor Diagnosis - Meshing Error")) << shown[0];
  EXPECT_TRUE(has(shown[0], "IDC_DOC_REFINE")) << shown[0];
  const std::optional<JobFiles> refined = FindJob("AssemblyJob2");
  ASSERT_TRUE(refined) << run.output;
  ExpectReactionsCarryTheLoad(*refined);
  EXPECT_GT(Deck(refined->deck).nodeLines, Deck(first->deck).nodeLines) << "Refine refined the meshes";
}

// Vibration: the clamp alone; the first modes' frequencies are finite, positive and ascending.
TEST(AssemblySolveScript, InVibrationTheModesOfTheClampedAssemblyHavePositiveFrequencies) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, SetUpAs("IDC_TYPE_VIBRATION") + ExampleLines("CAEP_REST_TAB", "CAEP_LOAD_TAB") + kAnalyze + kQuit);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectNoFault(run);
  const std::optional<JobFiles> job = FindJob("AssemblyJob1");
  ASSERT_TRUE(job) << run.output;
  ExpectPartsNumberedApart(Deck(job->deck));
  const std::vector<double> frequencies = SubsetValues(*job, AnlVibration);
  ASSERT_FALSE(frequencies.empty());
  for (std::size_t i = 0; i < frequencies.size(); ++i)
    EXPECT_TRUE(std::isfinite(frequencies[i]) && frequencies[i] > 1.0) << "mode " << i + 1 << ": " << frequencies[i];
  EXPECT_TRUE(std::is_sorted(frequencies.begin(), frequencies.end()));
}

// Buckling, its meshes made from the Explorer (Generate on each deferred mesh) before the solve,
// which then makes none: the push on the upright gives a positive buckling factor.
TEST(AssemblySolveScript, InBucklingMeshesMadeFromTheExplorerGiveAPositiveFactor) {
  TempDir dir;
  const std::string generate =
      "@rclick IDC_EXPLORER_TREE SubModel1\n@menu Generate\n@rclick IDC_EXPLORER_TREE SubModel2\n@menu Generate\n";
  const ProgramRun run = kestrum::test::runHostScript(
      dir, SetUpAs("IDC_TYPE_BUCKLING") + generate + ExampleLines("CAEP_REST_TAB", "CAEP_ANALYZE") + kAnalyze + kQuit);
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
}

// Heat: the plate's left end held at 373.15 K, the upright's top cooled by air at 293.15 K through a
// film of 25 W/(m^2 K) (2.5e-5 in the page's J/sec/mm^2/K); the bracket's bolt hole refined. The heat
// let in at the fixed end leaves through the film. Then the refinement is resized in the Explorer
// and the model solved again: the meshes are made again and the message says the refinement
// changed, not the part; then the plate's hole is widened and solved once more: the part changed.
TEST(AssemblySolveScript, InHeatTheHeatLetInLeavesByTheFilmThroughARefinementChangeAndAPartEdit) {
  const std::string thermal =
      "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Fixed Temperature\"\n@set IDC_ATT_NAME Hot\n"
      "@set IDC_HEAT_VALUE 373.15\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nbase/plate/left\n"
      "@click IDOK\n"
      "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE Convection\n@set IDC_ATT_NAME Air\n@set IDC_HEAT_VALUE 293.15\n"
      "@set IDC_HEAT_CONSTANT_VALUE 2.5e-5\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\n"
      "arm/upright/top\n@click IDOK\n";
  std::string setUp = SetUpAs("IDC_TYPE_HEAT");
  const std::string bracketMesh = "arm/base/bottom|base/left\n@click IDOK\n";
  setUp.replace(setUp.find(bracketMesh), bracketMesh.size(),
                "arm/base/bottom|base/left\n@select IDC_SHEET_TABS Refinement\n@click IDC_REFINE_FACE\n"
                "arm/bolt/side\n@click IDOK\n");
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
// kept job carries the push into the clamp.
TEST(AssemblySolveScript, TheAdaptiveRunRefinesAndSolvesAgain) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, ExampleUpTo("CAEP_ANALYZE") +
               "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n@check IDC_ADAPT_USE on\n@set IDC_ADAPT_ITERATIONS 1\n"
               "@click IDOK\n@click IDOK\n@click IDOK\nWAIT\n" +
               kQuit);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectNoFault(run);
  EXPECT_TRUE(has(run.output, "Adaptive analysis: 2 analyses, the mesh refined 1 time.")) << run.output;
  std::optional<JobFiles> kept = FindJob("AssemblyJob2");
  ASSERT_TRUE(kept) << run.output;
  EXPECT_FALSE(FindJob("AssemblyJob1")) << "the first pass's job went";
  EXPECT_FALSE(JobFolderLeft("AssemblyJob1")) << "with its folder: nothing of it is left";
  ExpectReactionsCarryTheLoad(*kept);
}

// The example's volume in mm^3, from the parts' dimensions: the plate 200 x 100 x 10 less its hole
// of 30; the bracket's base 80 x 40 x 8 less its hole of 12 through 8, its upright 8 x 40 x 52 less
// its bolt hole of 6 through 8, and its inner corner filled to a radius of 4 along its 40.
double ExampleVolume() {
  const double pi = std::numbers::pi;
  const double plate = 200.0 * 100 * 10 - pi * 15 * 15 * 10;
  const double bracket = 80.0 * 40 * 8 - pi * 6 * 6 * 8 + 8.0 * 40 * 52 - pi * 3 * 3 * 8 + (16 - pi * 4) * 40;
  return plate + bracket;
}

// Shape optimisation through its wizard: least mass, the Designer global Lift as the variable
// (its range as offered), the von Mises stress at the plate's hole at most 100 N/mm^2. Every design
// remakes both meshes through one update; the run ends converged, its first design's mass that of
// the parts in S275 (7850 kg/m^3).
TEST(AssemblySolveScript, ShapeOptimisationRemakesBothMeshesAndEnds) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, ExampleUpTo("CAEP_ANALYZE") +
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
  ExpectNoFault(run);
  EXPECT_TRUE(has(run.output, "Shape optimization OptResults1 ended: converged")) << run.output;
  const std::string firstCycle = "Design cycle 0: Lift = 10, objective ";
  const std::size_t cycle = run.output.find(firstCycle);
  ASSERT_NE(cycle, std::string::npos) << run.output;
  const double mass = std::atof(run.output.c_str() + cycle + firstCycle.size());
  const double expected = ExampleVolume() * 1e-9 * 7850;
  EXPECT_NEAR(mass, expected, 0.01 * expected);
}

// Concept optimisation through its wizard, its objective and controls as they are made: the run
// ends converged, and its final volume over its share of the initial one is the parts' volume.
TEST(AssemblySolveScript, ConceptOptimisationOfTheAssemblyEnds) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, ExampleUpTo("CAEP_ANALYZE") +
               "CAEP_OPT_WIZARD_TOPO\n@click IDC_OPT_WIZ_STEP\n@click IDC_OPT_WIZ_STEP\n@click ID_WIZNEXT\n"
               "@set IDC_OPT_PD_NAME Lighter\n@click ID_WIZFINISH\n@click IDC_OPT_WIZ_NEXT\n@click IDC_OPT_WIZ_NEXT\n"
               "@click IDC_OPT_WIZ_STEP\n@click ID_WIZNEXT\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n@wait\n@wait 3\n"
               "@click IDC_OPT_WIZ_STEP\n@show\n@click IDCANCEL\n@click IDOK\n" +
               kQuit);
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
  EXPECT_NEAR(finalVolume / (share / 100), ExampleVolume(), 0.02 * ExampleVolume()) << shown[0];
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
    EXPECT_TRUE(has(run.output, "The condition Push cannot be applied: it lies on the body arm, which has no mesh"))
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
