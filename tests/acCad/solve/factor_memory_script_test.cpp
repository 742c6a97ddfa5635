// A frequency analysis needs the direct solver's factor whole. A designer whose model cannot fit in
// the memory free is told so with the figures: before the mesh is made when even the least factor
// its mesh could give is too large, and once it is made, before its deck is written, when the
// factor weighed from the mesh's node graph is. A static analysis that fits neither the factor nor
// the iterative solve that takes its place is refused before its deck is written too. The solver
// program and the engine are told how much memory is free by the figure tests give them
// (KESTRUM_SOLVER_TEST_FREE_MB). The figures the engine names are held to the solver program's
// own, from its log of the same plate solved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "own_configuration.h"
#include "solve/MeshFactor.h"
#include "test_env.h"

namespace {

using fea_detail::kRefusedBelowShareOfNeed;
using kestrum::test::has;
using kestrum::test::OwnConfiguration;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;
using kestrum::test::TestAddressLimit;
using kestrum::test::TestFreeMemory;

// The sample plate (200 x 100 x 10 mm, a 30 mm hole) in vibration, clamped at its left end, meshed
// at 8 mm now or when the analysis is submitted; solved here, or with `deck` named on the Execution
// page, written for another machine.
std::string Script(bool deferred, const std::string& deck = "") {
  return kestrum::test::arxLoadLines({}) +
         "PART plate_with_hole\n"
         "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Plate\n@set IDC_RESTRAINT_SET_NAME Fixed\n"
         "@check IDC_TYPE_VIBRATION on\n@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
         "CAEP_MESH\nplate/hole1/side|plate/bottom\n@select IDC_MESH_MATERIAL S275\n@set IDC_MESH_SIZE 8\n"
         "@check IDC_MESH_DEFER " +
         (deferred ? "on" : "off") +
         "\n@click IDOK\n"
         "CAEP_REST_TAB\n@set IDC_ATT_NAME Fixed\n" +
         kestrum::test::clampLines("plate/plate/left") +
         "CAEP_ANALYZE\n@select IDC_SHEET_TABS Modes\n@set IDC_MODES_COUNT 4\n" +
         (deck.empty()
              ? ""
              : "@select IDC_SHEET_TABS Execution\n@check IDC_EXEC_MANUAL on\n@set IDC_EXEC_FILE " + deck + "\n") +
         "@click IDOK\nWAIT\nQUIT\nN\n";
}

ProgramRun SubmitThePlate(const TempDir& dir, bool deferred, int freeMegabytes, const std::string& deck = "") {
  std::filesystem::create_directories(dir / "scratch");
  OwnConfiguration configuration(dir / "kestrum.ini", "[User]\nScratch Directory=" + (dir / "scratch").string() + "\n");
  TestFreeMemory free(freeMegabytes);
  return kestrum::test::runHostScript(dir, Script(deferred, deck));
}

// The plate in a static analysis, clamped at its left end and pulled by 1000 N at its right end,
// meshed at 8 mm when it is submitted with its solver on one thread under an address-space limit of
// `megabytes` MB (the tests' figure).
ProgramRun SubmitThePlateStaticUnderALimit(const TempDir& dir, long megabytes) {
  std::filesystem::create_directories(dir / "scratch");
  OwnConfiguration configuration(dir / "kestrum.ini",
                                 "[User]\nScratch Directory=" + (dir / "scratch").string() + "\nSolver Threads=1\n");
  TestAddressLimit limit(megabytes);
  return kestrum::test::runHostScript(
      dir, kestrum::test::arxLoadLines({}) +
               "PART plate_with_hole\n"
               "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Plate\n@check IDC_TYPE_STRESS on\n"
               "@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
               "CAEP_MESH\nplate/hole1/side|plate/bottom\n@select IDC_MESH_MATERIAL S275\n@set IDC_MESH_SIZE 8\n"
               "@check IDC_MESH_DEFER on\n@click IDOK\n"
               "CAEP_REST_TAB\n" +
               kestrum::test::clampLines("plate/plate/left") +
               "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE1 1000\n"
               "@set IDC_LOAD_VALUE2 0\n@set IDC_LOAD_VALUE3 0\n@select IDC_SHEET_TABS Geometry\n"
               "@click IDC_GEOM_FACE\nplate/plate/right\n@click IDOK\n"
               "CAEP_ANALYZE\n@click IDOK\nWAIT\nQUIT\nN\n");
}

// The plate submitted with its solver on one thread under an address-space limit of `megabytes` MB
// (the tests' figure: the sanitized host cannot run under a real `ulimit -v`), its mesh deferred.
ProgramRun SubmitThePlateUnderALimit(const TempDir& dir, long megabytes) {
  std::filesystem::create_directories(dir / "scratch");
  OwnConfiguration configuration(dir / "kestrum.ini",
                                 "[User]\nScratch Directory=" + (dir / "scratch").string() + "\nSolver Threads=1\n");
  TestAddressLimit limit(megabytes);
  return kestrum::test::runHostScript(dir, Script(true));
}

// Whether the output names the plate's job outside the deck writer's step line ("writing the deck
// PlateJob1.inp, 0 s"), which a loaded machine prints before the deck is weighed and refused and a
// quiet one ends before its first tick.
bool NamesTheJob(const std::string& output) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("writing the deck ", 0) != 0 && has(line, "PlateJob1")) return true;
  return false;
}

// The refusal before meshing, up to its figures.
constexpr const char* kRefusedBeforeMeshing =
    "The analysis can not be performed. A frequency or buckling analysis needs the direct solver's factor whole: "
    "for about ";

// The plate's elements at 8 mm by hand: its volume, 200 x 100 x 10 less the hole's pi 15^2 10,
// over a regular tetrahedron's, 8^3 / (6 sqrt 2).
double PlateElementsAt8() { return (200.0 * 100.0 * 10.0 - M_PI * 15.0 * 15.0 * 10.0) / (512.0 / (6.0 * M_SQRT2)); }

// The figures of the refusal: nodes, least factor in MB, free in MB; NaN when it is not there.
struct Refused {
  double nodes = std::nan(""), leastMegabytes = std::nan(""), freeMegabytes = std::nan("");
};
Refused RefusalFigures(const std::string& output) {
  static const std::regex figures(
      R"(for about (\d+) nodes it needs at least (\d+) MB, and the solver has (\d+) MB free\.)");
  std::smatch m;
  Refused r;
  if (std::regex_search(output, m, figures)) {
    r.nodes = std::stod(m[1]);
    r.leastMegabytes = std::stod(m[2]);
    r.freeMegabytes = std::stod(m[3]);
  }
  return r;
}

// The solver program's own figure for the factorisation of a job it ran, in MB, from the job's log
// in the scratch folder ("CHOLMOD: the factorisation needs N MB"); NaN when no log says it.
double ProgramsNeedInMegabytes(const std::filesystem::path& scratch) {
  static const std::regex figure(R"(CHOLMOD: the factorisation needs ([0-9.]+) MB)");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch)) {
    if (entry.path().extension() != ".log") continue;
    const std::string log = kestrum::test::readFile(entry.path());
    std::smatch m;
    if (std::regex_search(log, m, figure)) return std::stod(m[1]);
  }
  return std::nan("");
}

// The plate meshed on submission and solved with 200 MB free (run once for the suite): the factor
// the solver program weighs for it, which the engine's figures are held to. Its mesh follows the
// hole at 15 degrees per element: 6,522 nodes, whose factor the engine weighs at 55 MB.
class FactorMemoryScript : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    solved_ = SubmitThePlate(*dir_, true, 200);
  }
  static void TearDownTestSuite() { dir_.reset(); }

  // The solver program's figure for the plate, or a skip where this build has no solver program.
  static double ProgramsNeed() {
    EXPECT_EQ(solved_.exitCode, 0) << solved_.output;
    EXPECT_FALSE(has(solved_.output, "can not be performed")) << solved_.output;
    return ProgramsNeedInMegabytes(*dir_ / "scratch");
  }

  static inline std::unique_ptr<TempDir> dir_;
  static inline ProgramRun solved_;
};

TEST_F(FactorMemoryScript, AModelWhoseLeastFactorCannotFitIsRefusedBeforeItIsMeshed) {
  TempDir dir;
  const ProgramRun run = SubmitThePlate(dir, true, 1);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(has(run.output, kRefusedBeforeMeshing)) << run.output;
  EXPECT_FALSE(has(run.output, "Generated ")) << "meshed before the refusal: " << run.output;
  EXPECT_FALSE(NamesTheJob(run.output)) << "a job was made: " << run.output;
  const Refused r = RefusalFigures(run.output);
  // The fewest nodes the mesh can have: below those of the plate meshed at 8 mm (the suite's solve),
  // above a quarter of the regular tetrahedra its volume gives at 8 mm.
  EXPECT_GT(r.nodes, 0.25 * PlateElementsAt8()) << run.output;
  EXPECT_EQ(r.freeMegabytes, 1) << run.output;
  // A least figure: above the 1 MB free, and below the factor the solver program weighs for the
  // same plate meshed at the same size.
  EXPECT_GT(r.leastMegabytes, 1) << run.output;
  std::smatch generated;
  ASSERT_TRUE(std::regex_search(solved_.output, generated, std::regex(R"(Generated (\d+) nodes)"))) << solved_.output;
  EXPECT_LT(r.nodes, std::stod(generated[1])) << run.output;
  if (kestrum::test::solverProgramHidden()) GTEST_SKIP() << "no solver program in this build to weigh the factor";
  const double programs = ProgramsNeed();
  ASSERT_FALSE(std::isnan(programs)) << solved_.output;
  EXPECT_LT(r.leastMegabytes, programs) << run.output;
}

TEST_F(FactorMemoryScript, AMeshMadeAlreadyIsWeighedByItsOwnNodes) {
  TempDir dir;
  const ProgramRun run = SubmitThePlate(dir, false, 1);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  std::smatch generated;
  ASSERT_TRUE(std::regex_search(run.output, generated, std::regex(R"(Generated (\d+) nodes)"))) << run.output;
  const double nodes = std::stod(generated[1]);
  const std::size_t analyse = run.output.find("Command: CAEP_ANALYZE");
  ASSERT_NE(analyse, std::string::npos) << run.output;
  const std::string afterSubmission = run.output.substr(analyse);
  EXPECT_TRUE(has(afterSubmission, kRefusedBeforeMeshing)) << run.output;
  EXPECT_FALSE(NamesTheJob(afterSubmission)) << "a job was made: " << run.output;
  // The mesh's own count, to three figures.
  EXPECT_NEAR(RefusalFigures(afterSubmission).nodes, nodes, 0.005 * nodes) << run.output;
}

// A deck written for another machine (the Execution page's deck-only choice) is not weighed
// against this machine's memory: with 1 MB free the plate is meshed and its frequency deck written,
// and nothing is refused or solved; run here, the same submission is refused.
TEST_F(FactorMemoryScript, ADeckForAnotherMachineIsWrittenWhateverThisMachinesMemory) {
  struct Row {
    const char* name;
    bool deckOnly;
  };
  for (const Row& r : {Row{"deck only", true}, Row{"run here", false}}) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    const std::string deck = (dir / "plate.dat").string();
    const ProgramRun run = SubmitThePlate(dir, true, 1, r.deckOnly ? deck : "");
    EXPECT_EQ(has(run.output, kRefusedBeforeMeshing), !r.deckOnly) << run.output;
    EXPECT_EQ(std::filesystem::exists(deck), r.deckOnly) << run.output;
    if (!r.deckOnly) continue;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has(run.output, "Generated ")) << "meshed: " << run.output;
    const std::string text = kestrum::test::readFile(deck);
    EXPECT_TRUE(has(text, "*FREQUENCY")) << text;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "scratch")) << "no job folder, no solve";
  }
}

// Free memory above the least factor but below the one the plate's mesh needs (55 MB weighed):
// the mesh is made and weighed by its node graph, and the analysis is refused before its
// deck is written, naming the need in the solver program's words. With enough free the same mesh is
// solved (the suite's run), and the program's own figure for it is the need named, to within the
// share of it that the engine refuses below.
TEST_F(FactorMemoryScript, AMeshWhoseFactorCannotFitIsRefusedBeforeItsDeckIsWritten) {
  TempDir tight;
  const ProgramRun refused = SubmitThePlate(tight, true, 30);
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
  EXPECT_FALSE(has(refused.output, kRefusedBeforeMeshing)) << refused.output;
  std::smatch generated;
  ASSERT_TRUE(std::regex_search(refused.output, generated, std::regex(R"(Generated (\d+) nodes)"))) << refused.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(refused.output, m,
                                std::regex(R"(The analysis can not be performed\. For the (\d+) nodes of its meshes, )"
                                           R"(the factor needs about (\d+) MB; this machine has 30 MB free: .*)"
                                           R"(Mesh the model coarser or solve on a machine with more memory)")))
      << refused.output;
  EXPECT_EQ(m[1], generated[1]) << refused.output;
  const double weighed = std::stod(m[2]);
  EXPECT_FALSE(NamesTheJob(refused.output)) << "a job was made: " << refused.output;
  EXPECT_TRUE(std::filesystem::is_empty(tight / "scratch")) << "a deck was written: " << refused.output;

  if (kestrum::test::solverProgramHidden()) GTEST_SKIP() << "no solver program in this build to weigh the factor";
  EXPECT_TRUE(has(solved_.output, "Generated " + generated[1].str() + " nodes")) << "another mesh: " << solved_.output;
  const double programs = ProgramsNeed();
  ASSERT_FALSE(std::isnan(programs)) << solved_.output;
  EXPECT_GT(programs, 30) << "the plate's factor fits the tight figure: " << programs << " MB";
  EXPECT_NEAR(weighed, programs, (1 - kRefusedBelowShareOfNeed) * programs + 0.5) << programs << " MB";
}

// A solver inherits the address-space limit, and its own address space beside its factor counts
// against it: the smallest solve measured held 138 MB when it weighed its factor (one thread). Under
// 100 MB no solver has room, and the plate is refused before it is meshed, though its least factor
// is a few MB; under 190 MB it is meshed and refused before its deck is written, as the 54 MB its
// mesh's factor needs do not fit beside the solver. Either names the limit, and leaves no job: the
// solver program would otherwise refuse the plate once it had set up its equations.
TEST_F(FactorMemoryScript, TheSolversOwnAddressSpaceComesOffTheLimit) {
  constexpr double kSmallestSolverMegabytes = 138;
  struct Row {
    const char* name;
    long limitMegabytes;
    bool meshed;
  };
  const Row rows[] = {{"no room for a solver", 100, false}, {"no room for the mesh's factor beside it", 190, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    const ProgramRun run = SubmitThePlateUnderALimit(dir, r.limitMegabytes);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(has(run.output, kRefusedBeforeMeshing), !r.meshed) << run.output;
    EXPECT_EQ(has(run.output, "Generated "), r.meshed) << run.output;
    EXPECT_FALSE(NamesTheJob(run.output)) << "a job was made: " << run.output;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "scratch")) << "a job's folder or deck was left: " << run.output;
    std::smatch free;
    ASSERT_TRUE(
        std::regex_search(run.output, free,
                          std::regex(R"(has (\d+) MB free under the solver's address-space limit \(ulimit -v\) )"
                                     "of " +
                                     std::to_string(r.limitMegabytes) + " MB")))
        << run.output;
    EXPECT_LE(std::stod(free[1]), std::max(0.0, r.limitMegabytes - kSmallestSolverMegabytes)) << run.output;
  }
}

// A static analysis whose factor does not fit is solved iteratively; one that fits neither way was
// handed to the solver program, which set its equations up and ordered them before it weighed
// either way (19 minutes for an open box of 531,940 nodes under a 6 GB address-space limit) and
// then refused it. The engine now weighs both from the deck's mesh before the deck is written, and
// refuses such a model at once, naming both needs, and leaves no job. The plate under 190 MB, one
// solver thread: the solver's own 135 MB and 5 KB a node leave some 20 MB, below the 55 MB its
// factor needs (the frequency plate's figure above: the same mesh and holds) and the 128 MB
// OpenBLAS alone takes of the address space in the iterative solve. Under 3000 MB the same model
// is solved.
TEST_F(FactorMemoryScript, AStaticModelThatFitsNeitherWayIsRefusedBeforeItsDeckIsWritten) {
  struct Row {
    const char* name;
    long limitMegabytes;
    bool refused;
  };
  for (const Row& r : {Row{"fits neither way", 190, true}, Row{"fits", 3000, false}}) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    const ProgramRun run = SubmitThePlateStaticUnderALimit(dir, r.limitMegabytes);
    EXPECT_EQ(run.exitCode, r.refused ? 1 : 0) << run.output;
    EXPECT_TRUE(has(run.output, "Generated ")) << "meshed at the submission: " << run.output;
    std::smatch m;
    const bool named = std::regex_search(
        run.output, m,
        std::regex(R"(The analysis can not be performed\. For the (\d+) nodes of its meshes, the direct solver's )"
                   R"(factor needs (about|at least) (\d+) MB and the iterative solve about (\d+) MB; this machine )"
                   R"(has (\d+) MB free under the solver's address-space limit \(ulimit -v\) of )" +
                   std::to_string(r.limitMegabytes) + " MB\\. Mesh the model coarser"));
    EXPECT_EQ(named, r.refused) << run.output;
    // A job's folder with its deck is made for the model solved, none for the one refused.
    EXPECT_EQ(std::filesystem::is_empty(dir / "scratch"), r.refused) << run.output;
    if (!r.refused) continue;
    EXPECT_FALSE(has(run.output, "PlateJob1")) << "a job was made: " << run.output;
    const double free = std::stod(m[5]);
    EXPECT_GT(std::stod(m[3]), free) << run.output;
    EXPECT_GT(std::stod(m[4]), 128) << "at least OpenBLAS's buffer: " << run.output;
  }
}

}  // namespace
