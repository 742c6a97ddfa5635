// Models their restraints or ties leave free to move, from the host as a designer sets them up:
// the shipped plate (data/demo/solve_plate.scr: 200 x 100 x 10 mm, the hole in its middle, pulled
// with 1000 N along x at its right end) with its clamp replaced by other restraints, and the
// sample assembly with its bracket lifted off the plate. A model free to move is refused before
// the solve, naming its free motions (worked out by hand below), and leaves no job; held enough,
// it solves and its supports carry the pull. A mating relation whose faces do not touch ties
// nothing, and says so with the distance between its faces.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fea/FrdReader.h"
#include "solve/DatReader.h"
#include "solve/DeckReader.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

constexpr double kPull = 1000.0;  // N along x at the plate's right end

// The shipped plate script up to its restraint, then `restraints`, then its load (or `load`) and
// analysis.
std::string PlateHeldBy(const std::string& restraints, const std::string& load = "") {
  const std::string script = kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "WAIT");
  const std::size_t restraint = script.find("CAEP_REST_TAB\n");
  const std::size_t shippedLoad = script.find("CAEP_LOAD_TAB\n");
  const std::size_t analysis = script.find("CAEP_ANALYZE\n");
  return script.substr(0, restraint) + restraints +
         (load.empty() ? script.substr(shippedLoad, analysis - shippedLoad) : load) + script.substr(analysis) +
         "WAIT\nCAEP_EXPLORER\n@show\nQUIT\nN\n";
}

// A roller: the restraint sheet in Face axes (its normal alone held, as the sheet starts) on a face.
std::string Roller(const std::string& name, const std::string& face) {
  return "CAEP_REST_TAB\n@set IDC_ATT_NAME " + name +
         "\n@select IDC_ATT_COORD_TYPE Face\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\n" + face +
         "\n@click IDOK\n";
}

// An edge held still along x, y and z.
std::string HeldEdge(const std::string& name, const std::string& edge) {
  return "CAEP_REST_TAB\n@set IDC_ATT_NAME " + name +
         "\n@check IDC_REST_FIXED_T1 on\n@check IDC_REST_FIXED_T2 on\n@check IDC_REST_FIXED_T3 on\n"
         "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_EDGE\n" +
         edge + "\n@click IDOK\n";
}

// The text between `from` and the next "Command:" line of the host's output.
std::string Section(const std::string& output, const std::string& from) {
  const std::size_t at = output.find(from);
  if (at == std::string::npos) return "";
  const std::size_t end = output.find("Command:", at + from.size());
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

struct FreeCase {
  const char* name;
  std::string restraints;
  const char* freedom;  // by hand
};

// By hand: a roller on the left face (x = 0) holds each node there along x, which forbids moving
// along x and turning about y and z; the rest is free. The left end's top edge (x = 0, z = 10,
// along y) held still is a hinge: free to turn about that line, named at its point nearest the
// plate's centre (100, 50, 5), which is (0, 50, 10).
const FreeCase kFreeCases[] = {
    {"RollerOnTheLeftFace", Roller("Roller", "plate/plate/left"), "free to move along Y and Z and to turn about X"},
    {"HingeAlongTheLeftTopEdge", HeldEdge("Hinge", "plate/plate/left|plate/top"),
     "free to turn about Y through (0, 50, 10) mm"},
};

class FreeModelScript : public testing::TestWithParam<FreeCase> {};

TEST_P(FreeModelScript, IsRefusedNamingItsFreeMotionsAndLeavesNoJob) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, PlateHeldBy(GetParam().restraints));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find(std::string("The restraints leave the model ") + GetParam().freedom +
                            ", so its displacements have no single answer"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(": CAEP_ANALYZE\n"), std::string::npos) << "the analysis failed\n" << run.output;
  const std::string tree = Section(run.output, "Command: CAEP_EXPLORER");
  EXPECT_NE(tree.find("Plate"), std::string::npos) << run.output;
  EXPECT_EQ(tree.find("Analysis Job"), std::string::npos) << "no job\n" << tree;
}

INSTANTIATE_TEST_SUITE_P(Plate, FreeModelScript, testing::ValuesIn(kFreeCases),
                         [](const testing::TestParamInfo<FreeCase>& info) { return std::string(info.param.name); });

// What a job's first step holds and loads, as the engine reads its deck back: its held nodes
// (*BOUNDARY) and each node's load (*CLOAD, in global axes).
struct HeldAndLoaded {
  std::set<long> held;
  std::map<long, fea_detail::Triple3> loads;
};

HeldAndLoaded HeldAndLoadedOf(const fs::path& deck) {
  const fea_detail::SolverDeck read = fea_detail::ReadDeck(kestrum::test::readFile(deck));
  EXPECT_TRUE(read.readable && !read.steps.empty()) << deck;
  const fea_detail::DeckStep& first = read.steps.empty() ? read.model : read.steps.front();
  return {first.restrained, fea_detail::NodalForces(read, first)};
}

// The files of the plate's job in the scratch folder.
bool FindPlateJob(fs::path& deck, fs::path& results) {
  std::error_code error;
  for (const auto& entry :
       fs::recursive_directory_iterator(fs::path(std::getenv("KESTRUM_USER_DIR")) / "scratch", error)) {
    if (entry.path().filename() == "PlateJob1.inp") deck = entry.path();
    if (entry.path().filename() == "PlateJob1.frd") results = entry.path();
  }
  return !deck.empty() && !results.empty();
}

// The frequencies of the eigenvalue table of a job's printed output, Hz, as the engine reads them.
std::vector<double> PrintedFrequencies(const fs::path& dat) {
  const kestrum::Result<std::vector<double>> found =
      fea_detail::ReadFrequencies(kestrum::test::readFile(dat), dat.string());
  EXPECT_TRUE(found) << found.problem().Describe();
  return found ? *found : std::vector<double>{};
}

// A vibration solve of a body free to move is sound: its free motions are its first modes, at
// nought frequency. The plate on the roller alone, in vibration with four modes: by hand its
// three free motions (along y and z, about x) are the three lowest modes, and the fourth bends
// it, in the hundreds of hertz (a 200 mm beam of steel 10 mm deep, guided at one end and free at
// the other: 5.59 / (2 pi L^2) sqrt(E t^2 / (12 rho)) = 332 Hz without the hole).
TEST(FreeModelScript, InVibrationARollerAloneSolvesWithItsFreeMotionsAsTheLowestModes) {
  TempDir dir;
  std::string script = PlateHeldBy(Roller("Roller", "plate/plate/left"));
  const std::string stress = "@check IDC_TYPE_STRESS on", options = "@select IDC_SHEET_TABS Options\n";
  ASSERT_NE(script.find(stress), std::string::npos);
  ASSERT_NE(script.find(options), std::string::npos);
  script.replace(script.find(stress), stress.size(), "@check IDC_TYPE_VIBRATION on");
  script.replace(script.find(options), options.size(), "@select IDC_SHEET_TABS Modes\n@set IDC_MODES_COUNT 4\n");
  const std::size_t load = script.find("CAEP_LOAD_TAB\n");  // a vibration model has no load set
  script.erase(load, script.find("CAEP_ANALYZE\n") - load);
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Analysis Job PlateJob1: Completed"), std::string::npos) << run.output;
  fs::path deck, results;
  ASSERT_TRUE(FindPlateJob(deck, results)) << run.output;
  const std::vector<double> frequencies = PrintedFrequencies(fs::path(deck).replace_extension(".dat"));
  ASSERT_EQ(frequencies.size(), 4u) << run.output;
  for (std::size_t mode = 0; mode < 3; ++mode)
    EXPECT_LT(frequencies[mode], 1.0) << "mode " << mode + 1 << " moves freely";
  EXPECT_GT(frequencies[3], 100.0) << "mode 4 bends the plate";
}

// Rollers on the left, bottom and front faces, which meet at a corner: the left one holds moves
// along x and turns about y and z, the bottom one moves along z and turns about x, the front one
// moves along y. Held, the plate solves, and its supports carry the pull, put on the far top
// corner, which no roller holds.
TEST(FreeModelScript, RollersOnThreeFacesThatMeetHoldThePlate) {
  TempDir dir;
  const std::string pull =
      "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_ATT_NAME Pull\n@set IDC_LOAD_VALUE1 1000\n"
      "@set IDC_LOAD_VALUE2 0\n@set IDC_LOAD_VALUE3 0\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_VERTEX\n"
      "plate/plate/back&plate/right&plate/top\n@click IDOK\n";
  const ProgramRun run = kestrum::test::runHostScript(
      dir, PlateHeldBy(Roller("Left", "plate/plate/left") + Roller("Bottom", "plate/plate/bottom") +
                           Roller("Front", "plate/plate/front"),
                       pull));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Analysis Job PlateJob1: Completed"), std::string::npos) << run.output;
  fs::path deck, results;
  ASSERT_TRUE(FindPlateJob(deck, results)) << run.output;
  const HeldAndLoaded written = HeldAndLoadedOf(deck);
  const auto read = FrdReader::ReadNodalVectors(results.string());
  ASSERT_TRUE(read && !read->empty()) << results;
  const FrdReader::NodalVectors& forces = read->front().forces;
  ASSERT_FALSE(forces.ids.empty()) << results;
  ASSERT_EQ(written.loads.size(), 1u) << "the pull on one node";
  EXPECT_EQ(written.held.count(written.loads.begin()->first), 0u) << "the pull on a node no roller holds";
  EXPECT_NEAR(written.loads.begin()->second[0], kPull, 1e-9 * kPull);
  std::array<double, 3> reaction{};
  for (std::size_t i = 0; i < forces.ids.size(); ++i)
    if (written.held.count(forces.ids[i]))
      for (std::size_t k = 0; k < 3; ++k) reaction[k] += forces.values[3 * i + k];
  EXPECT_NEAR(reaction[0], -kPull, 1e-4 * kPull);
  EXPECT_NEAR(reaction[1], 0.0, 1e-4 * kPull);
  EXPECT_NEAR(reaction[2], 0.0, 1e-4 * kPull);
}

// The sample assembly with its bracket lifted 1 mm off the plate: a copy of the assembly whose
// bracket is placed at Lift + 1, 1 mm above the plate's top (the plate's thickness is Lift). The
// mating relation between the bracket's base and the plate's top would tie no node, leaving the
// bracket free: refused, naming the relation and the 1 mm between its faces, and the bracket's
// sub-model with what it is free to do: nothing holds a node of it, so all six rigid motions.
TEST(FreeModelScript, AMatingRelationAcrossAGapSaysItTiesNothing) {
  TempDir dir;
  for (const char* part : {"plate_lift.part", "bracket.part"})
    fs::copy_file(kestrum::test::sourcePath("data/parts") / part, dir / part);
  std::string assembly = kestrum::test::readFile(kestrum::test::sourcePath("data/parts/plate_and_bracket.asm"));
  const std::string placed = "at=(20, 30, Lift)";
  ASSERT_NE(assembly.find(placed), std::string::npos) << assembly;
  assembly.replace(assembly.find(placed), placed.size(), "at=(20, 30, Lift + 1)");
  std::ofstream(dir / "lifted.asm") << assembly;
  std::string script = kestrum::test::shippedScriptUpTo("data/demo/assembly.scr", "WAIT");
  const std::string part = "PART plate_and_bracket.asm\n";
  ASSERT_NE(script.find(part), std::string::npos);
  script.replace(script.find(part), part.size(), "PART lifted.asm\n");
  const ProgramRun run = kestrum::test::runHostScript(dir, script + "WAIT\nCAEP_EXPLORER\n@show\nQUIT\nN\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("The mating relation Mating Relation 1 ties nothing: its faces are 1 mm apart"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("is neither restrained nor joined to a restrained part: it is free to move along X, Y "
                            "and Z and to turn about X, Y and Z."),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("not held against rigid motion"), std::string::npos) << run.output;
  EXPECT_EQ(Section(run.output, "Command: CAEP_EXPLORER").find("Analysis Job"), std::string::npos) << run.output;
}

}  // namespace
