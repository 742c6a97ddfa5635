// A Concept optimisation run from the host program, driven by "@" lines: the cantilever plate of
// the sample parts (200 mm long, 40 mm deep in y, 16 mm thick), clamped at x = 0 and pulled down
// in y at its free end, keeps half its volume. Bending wants material far from the neutral axis:
// away from the clamp and the load, the mean density of the depth's middle third ends below half
// that of its outer sixths. SIMP starts uniform at the target, so the volume is at the target from
// the first cycle and the compliance never rises by 1% from one cycle to the next. A run the
// drawing's end cuts short stops without harm.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "amg/CaeUnit.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fea/OptConceptJob.h"
#include "fea/OptRun.h"
#include "mesh_layers_listed.h"
#include "own_configuration.h"
#include "png_image.h"
#include "running_host.h"
#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// The beam modelled, meshed (generated at once), clamped and loaded; a Concept model at 50 %.
// `loads` loads the add-in (and test modules), `part` the part's file, whose box `inner` is at
// the clamp and whose face `loaded` takes the load, meshed at `size` mm.
std::string BeamStudy(const std::string& loads = kestrum::test::arxLoadLines(),
                      const std::string& part = "cantilever_plate",
                      const std::string& loaded = "cantilever/outer/right", const std::string& size = "8") {
  return loads + "PART " + part + "\n" +
         "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Beam\n@set IDC_LOAD_SET_NAME Loads\n"
         "@set IDC_RESTRAINT_SET_NAME Fixed\n@check IDC_TYPE_STRESS on\n@select IDC_MODEL_UNIT millimeter\n"
         "@click IDOK\n"
         "CAEP_MESH\ncantilever/inner/left|inner/top\n@select IDC_MESH_MATERIAL S275\n@set IDC_MESH_SIZE " +
         size +
         "\n@check IDC_MESH_DEFER off\n@click IDOK\n"
         "CAEP_REST_TAB\n@set IDC_ATT_NAME Fixed\n@check IDC_REST_FIXED_T1 on\n@check IDC_REST_FIXED_T2 on\n"
         "@check IDC_REST_FIXED_T3 on\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\n"
         "cantilever/inner/left\n@click IDOK\n"
         "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_ATT_NAME Tip\n@set IDC_LOAD_VALUE1 0\n"
         "@set IDC_LOAD_VALUE2 -1000\n@set IDC_LOAD_VALUE3 0\n@select IDC_SHEET_TABS Geometry\n"
         "@click IDC_GEOM_FACE\n" +
         loaded +
         "\n@click IDOK\n"
         "CAEP_OPT_MODEL\n@select IDC_OPT_MODEL_TYPE \"Concept Optimization\"\n@click IDOK\n"
         "CAEP_OPT_OBJECTIVE_TOPO\n@set IDC_OPT_OBJ_TARGET 50\n@click IDOK\n";
}

// The beam meshed coarsely, for cases that look at what a run leaves with the drawing rather than
// at the design it finds: each cycle's solve costs a fraction of the fine mesh's.
std::string CoarseBeamStudy() {
  return BeamStudy(kestrum::test::arxLoadLines(), "cantilever_plate", "cantilever/outer/right", "16");
}

// A concept control made by command on a face (the command makes Freeze controls).
std::string ControlOn(const char* face) {
  return std::string("CAEP_OPT_CONSTRAINT_TOPO\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\n") + face +
         "\n@click IDOK\n";
}

// The results file the end of the run names on the command line.
std::string ResultsFileNamed(const std::string& output) {
  std::smatch found;
  static const std::regex kEnded("Concept optimization \\S+ ended: [^\\n]*\\. Results: ([^\\n]+)\\n");
  return std::regex_search(output, found, kEnded) ? found[1].str() : std::string();
}

// The run of a drawing never saved keeps its history where the jobs' folders are: in a folder of
// the drawing's own in the scratch folder, neither in the folder the host runs in nor in the
// shipped data.
TEST(OptConceptScript, ABeamAtHalfItsVolumeKeepsItsFlanges) {
  TempDir dir;
  const std::map<std::string, std::string> shipped = kestrum::test::filesIn(kestrum::test::sourcePath("data"));
  const ProgramRun r = kestrum::test::runHostScript(
      dir, BeamStudy() +
               "CAEP_OPT_SUBMIT_TOPO\n@click IDOK\nWAIT\nCAEP_EXPLORER\n@show\n@menu Close\n"
               "PNGOUT concept.png -1,-1,1\nQUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Analysis submitted")) << r.output;
  EXPECT_TRUE(has(r.output, "Analysis Job Drawing1_OptModelJob1: Completed")) << r.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "concept.png"));
  const std::string results = ResultsFileNamed(r.output);
  ASSERT_FALSE(results.empty()) << r.output;

  const std::filesystem::path base = std::filesystem::path(results).replace_extension();
  auto cycles = opt_history::Read(OptConceptHistoryFile(base));
  ASSERT_TRUE(cycles) << cycles.problem().Describe();
  ASSERT_GE(cycles->size(), 3u);

  EXPECT_FALSE(std::filesystem::exists(dir / "Drawing1")) << "nothing beside the host's current folder";
  EXPECT_TRUE(kestrum::test::filesIn(kestrum::test::sourcePath("data")) == shipped) << "the shipped data untouched";
  const std::filesystem::path own = kestrum::test::unsavedDrawingFolder("Drawing1");
  ASSERT_FALSE(own.empty()) << "the drawing's own folder in the scratch folder";
  auto keptCycles = opt_history::Read(own / OptConceptHistoryFile(base).filename());
  ASSERT_TRUE(keptCycles) << keptCycles.problem().Describe();
  EXPECT_EQ(keptCycles->size(), cycles->size());
  for (std::size_t k = 0; k < cycles->size(); ++k) {
    ASSERT_EQ((*cycles)[k].constraints.size(), 1u);
    EXPECT_NEAR((*cycles)[k].constraints[0], 0.5, 2e-3) << "volume fraction of cycle " << k;
    if (k > 0) {
      EXPECT_LE((*cycles)[k].objective, 1.01 * (*cycles)[k - 1].objective) << "compliance of cycle " << k;
    }
  }
  EXPECT_LT(cycles->back().objective, 0.5 * cycles->front().objective);

  // The densities at the nodes (the file's lengths are metres), between the clamp's and the load's
  // quarters.
  FerResultSet set;
  ASSERT_TRUE(FrdReader::Read(results, AnlStress, CaeUnitSystem(), set));
  const FerResult* density = set.FindResult(FerQtyMaterial);
  ASSERT_NE(density, nullptr);
  ASSERT_NE(set.Mesh(), nullptr);
  const FerMesh& mesh = *set.Mesh();
  double middle = 0, outer = 0;
  int middleCount = 0, outerCount = 0;
  for (int n = 0; n < mesh.NumNodes(); ++n) {
    const double x = mesh.coordinates[3 * static_cast<std::size_t>(n)];
    const double depth = mesh.coordinates[3 * static_cast<std::size_t>(n) + 1] / 0.04;
    double value = 0;
    if (x < 0.05 || x > 0.15 || !density->NodeValue(0, mesh.nodeIds[static_cast<std::size_t>(n)], 0, value)) continue;
    if (depth > 1.0 / 3 && depth < 2.0 / 3) middle += value, ++middleCount;
    if (depth < 1.0 / 6 || depth > 5.0 / 6) outer += value, ++outerCount;
  }
  ASSERT_GT(middleCount, 0);
  ASSERT_GT(outerCount, 0);
  EXPECT_LT(middle / middleCount, 0.5 * outer / outerCount)
      << "middle third " << middle / middleCount << ", outer sixths " << outer / outerCount;
}

// The drawing closed, or the host ended, while the run goes: the run and its solver stop, the
// host ends well.
TEST(OptConceptScript, ClosingTheDrawingMidRunStopsTheRun) {
  for (const char* ending : {"CLOSE\nN\nQUIT\n", "QUIT\nN\n"}) {
    SCOPED_TRACE(ending);
    TempDir dir;
    const ProgramRun r =
        kestrum::test::runHostScript(dir, BeamStudy() + "CAEP_OPT_SUBMIT_TOPO\n@click IDOK\n" + ending);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Analysis submitted")) << r.output;
    EXPECT_FALSE(has(r.output, "ended: converged")) << "the run was cut short: " << r.output;
  }
}

// Saved mid-run and closed (which stops the run), the drawing opened again shows the run ended
// with the cycles it finished, its results file kept. The second cycle's solver waits for the
// drawing to be closed, and the drawing is saved once it has started: one cycle finished.
TEST(OptConceptScript, AReopenedDrawingEndsTheRunWithTheCyclesItFinished) {
  TempDir dir;
  const std::string calls = (dir / "calls").string();
  const kestrum::test::OwnSolver solver(
      dir.path(), "n=$(( $(cat '" + calls + "' 2>/dev/null || echo 0) + 1 ))\necho $n > '" + calls +
                      "'\nif [ $n -ge 2 ]; then\n" + kestrum::test::untilTheHostShows(dir, "Command: CLOSE$") +
                      "fi\nexec ccx \"$@\"\n");
  kestrum::test::RunningHost host(dir, BeamStudy() + "CAEP_OPT_SUBMIT_TOPO\n@click IDOK\n");
  ASSERT_GE(host.waitsUntil([&] { return kestrum::test::readFile(calls) == "2\n"; }), 0)
      << "the second cycle's solve never started\n"
      << host.output();
  host.type(kestrum::test::reopenLines("beam.dwg") + "WAIT\nCAEP_EXPLORER\n@show\n@menu Close\nQUIT\nN\n");
  const int status = host.ended(std::chrono::seconds(300));
  const ProgramRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, host.output()};
  std::smatch found;
  ASSERT_TRUE(std::regex_search(r.output, found, std::regex("ended with its drawing after (\\d+) cycle"))) << r.output;
  const int finished = std::stoi(found[1].str());
  EXPECT_EQ(finished, 1) << r.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string results = ResultsFileNamed(r.output);
  ASSERT_FALSE(results.empty()) << r.output;
  auto cycles = opt_history::Read(OptConceptHistoryFile(std::filesystem::path(results).replace_extension()));
  ASSERT_TRUE(cycles) << cycles.problem().Describe();
  EXPECT_EQ(static_cast<int>(cycles->size()), finished);
  FerResultSet set;
  ASSERT_TRUE(FrdReader::Read(results, AnlStress, CaeUnitSystem(), set));
  EXPECT_NE(set.FindResult(FerQtyMaterial), nullptr);
  EXPECT_TRUE(has(r.output, "Analysis Job : Completed") || has(r.output, "OptModelJob1: Completed")) << r.output;
}

// The add-in cannot be unloaded while the drawing holds the run's objects: the unload is refused
// and the run goes on to its end.
TEST(OptConceptScript, UnloadingMidRunIsRefusedAndTheRunGoesOn) {
  TempDir dir;
  const ProgramRun r = kestrum::test::runHostScript(
      dir, CoarseBeamStudy() + "CAEP_OPT_SUBMIT_TOPO\n@click IDOK\nARXUNLOAD kestrum.arx\nWAIT\nQUIT\nN\n");
  EXPECT_TRUE(has(r.output, "kestrum.arx refused to unload")) << r.output;
  EXPECT_TRUE(has(r.output, "ended: converged")) << r.output;
  EXPECT_EQ(r.exitCode, 1) << "the refused unload is the script's one failed line: " << r.output;
}

// The ended run read back, by the results command or by opening the job in the Explorer: the
// results window shows the conceptual design (the densities, undeformed) as the run's own result
// set, the results sheet animates it, and nothing says it is missing.
TEST(OptConceptScript, TheEndedRunShowsItsConceptualDesign) {
  struct Way {
    const char* name;
    const char* lines;
    bool sheet;  // the results sheet was shown
  };
  const Way ways[] = {
      {"results command", "CAEP_OPT_RES_TAB_TOPO\n@click IDOK\n@show\n@click IDOK\n", true},
      {"Explorer",
       "CAEP_EXPLORER\n"
       "@dblclick IDC_EXPLORER_TREE \"Analysis Job Drawing1_OptModelJob1: Completed\"\n"
       "@click IDOK\n"  // the run's completed dialog, then the Explorer again
       "@menu Close\n",
       false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    TempDir dir;
    const ProgramRun r = kestrum::test::runHostScript(
        dir, CoarseBeamStudy() + "CAEP_OPT_SUBMIT_TOPO\n@click IDOK\nWAIT\n" + way.lines +
                 "WINDOWS show \"Results Processor\"\nWINDOWS png \"Results Processor\" design.png\nQUIT\nN\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "ended: converged")) << r.output;
    EXPECT_FALSE(has(r.output, "not available yet")) << r.output;
    EXPECT_FALSE(has(r.output, "General Error")) << r.output;
    EXPECT_TRUE(has(r.output, "Result set: OptResults1\n")) << r.output;
    EXPECT_TRUE(has(r.output, "Material (Density)")) << r.output;
    EXPECT_FALSE(has(r.output, "Deformed x")) << "the design is shown undeformed: " << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "design.png"));
    if (way.sheet) {
      EXPECT_TRUE(has(r.output, "[*VRML|Animation]")) << "the sheet animates the design: " << r.output;
    }
  }
}

// The cantilever with its middle span in three layers of its depth (a lower flange, a web and an
// upper flange, each a box, so that each has faces of its own) between a clamped box and a loaded
// box: 200 mm long, 40 mm deep in y, 16 mm thick in z.
constexpr char kWebBeamPart[] =
    "part cantilever\n"
    "param L = 200\nparam B = 40\nparam A = 50\nparam T = 16\n"
    "box inner corner=(0, 0, 0) size=(A, B, T)\n"
    "box lower corner=(A, 0, 0) size=(L - 2*A, 14, T)\n"
    "box web corner=(A, 14, 0) size=(L - 2*A, 12, T)\n"
    "box upper corner=(A, 26, 0) size=(L - 2*A, 14, T)\n"
    "box tip corner=(L - A, 0, 0) size=(A, B, T)\n";

// The densities at the nodes of the run's results file inside a box (metres): their least and
// their mean; none found leaves the count 0.
struct Densities {
  int count = 0;
  double least = 2.0, mean = 0.0;
};
Densities DensitiesWithin(const FerResultSet& set, const CaeVector& low, const CaeVector& high) {
  Densities d;
  const FerResult* density = set.FindResult(FerQtyMaterial);
  if (!density || !set.Mesh()) return d;
  const FerMesh& mesh = *set.Mesh();
  for (int n = 0; n < mesh.NumNodes(); ++n) {
    const double* p = &mesh.coordinates[3 * static_cast<std::size_t>(n)];
    bool inside = true;
    for (int k = 0; k < 3; ++k) inside = inside && p[k] >= low[k] && p[k] <= high[k];
    double value = 0;
    if (!inside || !density->NodeValue(0, mesh.nodeIds[static_cast<std::size_t>(n)], 0, value)) continue;
    ++d.count;
    d.least = std::min(d.least, value);
    d.mean += value;
  }
  if (d.count > 0) d.mean /= d.count;
  return d;
}

// Controls made by command or in the wizard on the beam's middle span. Unhindered, the run empties
// the middle of the web and keeps the flanges. A Freeze control on the web's side face keeps every
// element with a node on it: each node inside the face keeps density 1. A Priority control (the
// command and the wizard make Freeze controls; a test module makes it Priority, as the CAD
// interface can) on the upper flange's outer face removes its elements: each node inside the face
// has the least density. The picture, from below, shows the kept design on the web's side face.
TEST(OptConceptScript, TheRunKeepsWhatAFreezeControlHoldsAndRemovesWhatAPriorityControlNames) {
  const CaeVector webFace(0.0505, 0.0145, 0.0), webFaceEnd(0.1495, 0.0255, 1e-6);
  const CaeVector flangeFace(0.0505, 0.04 - 1e-6, 0.0005), flangeFaceEnd(0.1495, 0.04, 0.0155);
  enum Outcome { kWebEmptied, kWebKept, kFlangeRemoved };
  struct Row {
    const char* what;
    std::string controls;
    Outcome outcome;
  };
  const Row rows[] = {
      {"no control", "", kWebEmptied},
      {"Freeze on the web", ControlOn("cantilever/web/bottom"), kWebKept},
      {"Freeze on the web from the wizard",
       "CAEP_OPT_WIZARD_TOPO\n@select IDC_SHEET_TABS \"3. Controls\"\n@click IDC_OPT_WIZ_STEP\n@set IDC_OWC_NAME Web\n"
       "@click ID_WIZNEXT\n@click ID_WIZNEXT\ncantilever/web/bottom\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n"
       "@click IDOK\n",
       kWebKept},
      {"Priority on the flange", ControlOn("cantilever/upper/back") + "OPTCONPRIORITY\n", kFlangeRemoved},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    std::ofstream(dir / "web_beam.part") << kWebBeamPart;
    const ProgramRun r = kestrum::test::runHostScript(
        dir, BeamStudy(kestrum::test::arxLoadLines({"opt_module"}), "web_beam.part", "cantilever/tip/right") +
                 row.controls +
                 "CAEP_OPT_SUBMIT_TOPO\n@click IDOK\nWAIT\nCAEP_OPT_RES_TAB_TOPO\n@click IDOK\n@click IDOK\n"
                 "LAYER\nOFF\nCAE_MESH\nPNGOUT design.png -1,-1,-1\nQUIT\nN\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(has(r.output, "ended: converged") || has(r.output, "ended: ended with the last design")) << r.output;
    const std::string results = ResultsFileNamed(r.output);
    ASSERT_FALSE(results.empty()) << r.output;
    FerResultSet set;
    ASSERT_TRUE(FrdReader::Read(results, AnlStress, CaeUnitSystem(), set));
    const Densities web = DensitiesWithin(set, webFace, webFaceEnd);
    const Densities flange = DensitiesWithin(set, flangeFace, flangeFaceEnd);
    ASSERT_GT(web.count, 3);
    ASSERT_GT(flange.count, 3);
    const std::string said = "web least " + std::to_string(web.least) + " mean " + std::to_string(web.mean) +
                             ", flange least " + std::to_string(flange.least) + " mean " + std::to_string(flange.mean);
    switch (row.outcome) {
      case kWebEmptied:
        EXPECT_LT(web.mean, 0.5) << said;
        EXPECT_GT(flange.mean, 0.5) << said;
        break;
      case kWebKept:
        EXPECT_EQ(web.least, 1.0) << said;
        EXPECT_GT(flange.mean, 0.5) << said;
        break;
      case kFlangeRemoved: EXPECT_LT(flange.mean, 2 * OptConceptSettings::kMinDensity) << said; break;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "design.png")) << r.output;
  }
}

// Controls the run cannot honour stop the submission before any job, saying why: a control
// whose face a part edit took (the beam's pad sticks out above it until the edit moves it inside,
// where the union swallows its faces), named by the model's check; Freeze controls that alone
// keep more than the target volume (the top and bottom faces of the outer box touch nearly every
// element there). Its face back (the edit undone), the run goes.
TEST(OptConceptScript, ControlsTheRunCannotHonourStopTheSubmissionBeforeAnyJob) {
  constexpr char kPadBeamPart[] =
      "part cantilever\n"
      "param L = 200\nparam B = 40\nparam A = 50\nparam T = 16\nparam Y = 40\n"
      "box inner corner=(0, 0, 0) size=(A, B, T)\n"
      "box outer corner=(A, 0, 0) size=(L - A, B, T)\n"
      "box pad corner=(100, Y, 4) size=(20, 4, 8)\n";
  const std::string padInside = "PARAM\nSet\ncantilever/Y\n20\n";
  const std::string submit = "CAEP_OPT_SUBMIT_TOPO\n@click IDOK\n";
  struct Row {
    const char* what;
    std::string steps;
    std::vector<std::string> said;  // none: submitted
  };
  const Row rows[] = {
      {"lost",
       ControlOn("cantilever/pad/back") + padInside + submit + "@click IDOK\n",
       {"The control control1 does not apply to any geometry.", "The analysis can not be performed."}},
      {"lost, then back", ControlOn("cantilever/pad/back") + padInside + "UNDO 1\n" + submit, {}},
      {"frozen beyond the target",
       ControlOn("cantilever/outer/bottom") + ControlOn("cantilever/outer/top") + submit + "@click IDOK\n",
       {"The solver could not be started: the frozen elements alone exceed the target volume"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    std::ofstream(dir / "pad_beam.part") << kPadBeamPart;
    const ProgramRun r =
        kestrum::test::runHostScript(dir, BeamStudy(kestrum::test::arxLoadLines(), "pad_beam.part") + row.steps +
                                              "CAEP_EXPLORER\n@show\n@menu Close\nQUIT\nN\n");
    for (const std::string& text : row.said) EXPECT_TRUE(has(r.output, text)) << text << "\n" << r.output;
    const bool refused = !row.said.empty();
    EXPECT_EQ(has(r.output, "Analysis submitted"), !refused) << r.output;
    const std::vector<std::string> trees = kestrum::test::shownWindows(r.output);
    ASSERT_EQ(trees.size(), 1u) << r.output;
    EXPECT_EQ(has(trees[0], "Analysis Job"), !refused) << "no job is left behind: " << trees[0];
    if (refused) {
      EXPECT_FALSE(has(trees[0], "OptResults")) << "nor a result set: " << trees[0];
    }
  }
}

// The numbers a dialog's static shows, one per "@show" that printed it: "static <control> \" <number>
// <unit>\"", the control as its id and name.
std::vector<double> ShownNumbers(const std::string& output, const std::string& control, const std::string& unit) {
  std::vector<double> numbers;
  const std::regex shown("static " + control + " \" ([-0-9.eE+]+) " + unit + "\"");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), shown); it != std::sregex_iterator(); ++it)
    numbers.push_back(std::stod((*it)[1].str()));
  return numbers;
}

// The completed dialog shows the run's final volume (the plate's 128000 mm^3 at the final volume
// fraction) and that fraction as the percentage of the initial volume. Saved, closed and opened,
// the drawing still has the run: its history is kept with the drawing and read into the records
// a reopened result set prepares, and the results sheet still animates the design, its set still
// the run's model-concept set. A run saved before its results were looked at shows them, its
// volume and design, once opened.
struct ConceptReopenedRow {
  const char* name;
  bool seenBeforeSaving;
};

class OptConceptReopened : public ::testing::TestWithParam<ConceptReopenedRow> {};

TEST_P(OptConceptReopened, TheRunsVolumeAndDesignSurviveSavingAndOpening) {
  TempDir dir;
  const std::string results = "CAEP_OPT_RES_TAB_TOPO\n@show\n@click IDOK\n@show\n@click IDOK\n";
  const bool seen = GetParam().seenBeforeSaving;
  const ProgramRun r = kestrum::test::runHostScript(
      dir, CoarseBeamStudy() + "CAEP_OPT_SUBMIT_TOPO\n@click IDOK\nWAIT\n" + (seen ? results : "") +
               kestrum::test::reopenLines("beam.dwg") +
               (seen ? "CAEP_OPT_RES_TAB_TOPO\n@show\n@click IDOK\n" : results) + "QUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  EXPECT_FALSE(has(r.output, "could not be read")) << r.output;
  EXPECT_FALSE(has(r.output, "has not been initialized")) << r.output;

  const std::string resultsFile = ResultsFileNamed(r.output);
  ASSERT_FALSE(resultsFile.empty()) << r.output;
  // The history kept with the drawing, in the folder of its external files.
  const std::filesystem::path history =
      dir / "beam" / OptConceptHistoryFile(std::filesystem::path(resultsFile).replace_extension()).filename();
  auto cycles = opt_history::Read(history);
  ASSERT_TRUE(cycles) << cycles.problem().Describe();
  ASSERT_FALSE(cycles->empty());
  const double fraction = cycles->back().constraints.at(0);
  constexpr double kPlateVolume = 200.0 * 40.0 * 16.0;  // mm^3

  const std::vector<double> volumes = ShownNumbers(r.output, "1603 IDC_OPT_DONE_VOLUME", "mm\\^3");
  const std::vector<double> percents = ShownNumbers(r.output, "1099 IDC_OPT_DONE_PERCENT", "%");
  ASSERT_EQ(volumes.size(), 1u) << r.output;
  ASSERT_EQ(percents.size(), 1u) << r.output;
  EXPECT_NEAR(volumes[0], fraction * kPlateVolume, 0.005 * kPlateVolume);
  EXPECT_NEAR(percents[0], 100.0 * fraction, 0.1);
  EXPECT_EQ(kestrum::test::countOf(r.output, "[*VRML|Animation]"), seen ? 2 : 1) << r.output;
}

INSTANTIATE_TEST_SUITE_P(OptConceptScript, OptConceptReopened,
                         ::testing::Values(ConceptReopenedRow{"SeenBeforeSaving", true},
                                           ConceptReopenedRow{"SavedBeforeSeen", false}),
                         [](const ::testing::TestParamInfo<ConceptReopenedRow>& info) { return info.param.name; });

// The run's final design is a drawing object: a mesh of the kept elements on the optimisation
// objects' layer, drawn with the part (the simulation's mesh layer is off in every picture, so
// that only the design shows as a mesh). Switching the optimisation layer off hides it. Saved,
// closed and opened, the mesh is on that layer again and drawn as before. The results sheet
// writes the design's VRML scene, and the simulation model and its conceptual design stay the
// ones shown; the Explorer lists the design's model under the run.
TEST(OptConceptScript, TheFinalDesignIsAMeshOnTheOptimizationLayerThroughSavingAndOpening) {
  TempDir dir;
  const std::string meshOff = "LAYER\nOFF\nCAE_MESH\n";
  const ProgramRun r = kestrum::test::runHostScript(
      dir,
      CoarseBeamStudy() +
          "CAEP_OPT_SUBMIT_TOPO\n@click IDOK\nWAIT\nCAEP_OPT_RES_TAB_TOPO\n@click IDOK\n@click IDOK\n"
          "WINDOWS show \"Results Processor\"\nCAEP_EXPLORER\n@show\n@menu Close\nLIST\n" +
          meshOff + "PNGOUT design.png -1,-1,1\nLAYER\nOFF\nCAE_OPT\nPNGOUT hidden.png -1,-1,1\nLAYER\nON\nCAE_OPT\n" +
          kestrum::test::reopenLines("beam.dwg") + "LIST\n" + meshOff + "PNGOUT reopened.png -1,-1,1\nLIST\nQUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(has(r.output, "ended: converged")) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  EXPECT_FALSE(has(r.output, "could not be written")) << r.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "Concept_OptResults1.wrl")) << r.output;
  EXPECT_TRUE(has(r.output, "Result set: OptResults1\nLoad Case 1\nMaterial (Density)")) << r.output;
  const std::vector<std::string> trees = kestrum::test::shownWindows(r.output);
  ASSERT_EQ(trees.size(), 1u) << r.output;
  EXPECT_TRUE(has(trees[0], "  Beam* [")) << "still the current model: " << trees[0];
  EXPECT_TRUE(has(trees[0], "    OptResults1* [icon 466]\n            +Concept_OptResults1 [")) << trees[0];

  const std::vector<std::vector<std::string>> listed = kestrum::test::meshLayersListed(r.output);
  ASSERT_EQ(listed.size(), 3u) << r.output;
  for (std::size_t k = 0; k < listed.size(); ++k) {
    SCOPED_TRACE(k == 0 ? "after the run" : k == 1 ? "opened" : "opened, after a command");
    EXPECT_EQ(std::count(listed[k].begin(), listed[k].end(), "CAE_OPT"), 1) << r.output;
    EXPECT_GE(std::count(listed[k].begin(), listed[k].end(), "CAE_MESH"), 1) << r.output;
  }

  kestrum::test::expectDesignDrawnAndReadBackAlike(dir.path(), r.output);
}

// Discarding the run in the completed dialog removes what it left with the drawing: the history
// kept in the folder of the drawing's external files and the design's model. Keeping it keeps both.
TEST(OptConceptScript, ADiscardedRunComesBackWholeWithUndo) {
  struct Choice {
    const char* name;
    const char* click;
    bool kept;
  };
  for (const Choice& choice :
       {Choice{"keep", "IDC_OPT_DONE_KEEP", true}, Choice{"discard", "IDC_OPT_DONE_DISCARD", false}}) {
    SCOPED_TRACE(choice.name);
    TempDir dir;
    const std::string explorer = "CAEP_EXPLORER\n@show\n@menu Close\n";
    const ProgramRun r = kestrum::test::runHostScript(
        dir, CoarseBeamStudy() +
                 "SAVEAS beam.dwg\nCAEP_OPT_SUBMIT_TOPO\n@click IDOK\nWAIT\nCAEP_OPT_RES_TAB_TOPO\n@click " +
                 choice.click + "\n@click IDOK\n" + (choice.kept ? "@click IDOK\n" : "") + explorer +
                 (choice.kept ? "" : "UNDO 1\n") + explorer + "CAEP_OPT_RES_TAB_TOPO\n@show\n@click IDOK\nQUIT\nN\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string results = ResultsFileNamed(r.output);
    ASSERT_FALSE(results.empty()) << r.output;
    const std::filesystem::path history =
        dir / "beam" / OptConceptHistoryFile(std::filesystem::path(results).replace_extension()).filename();
    EXPECT_TRUE(std::filesystem::exists(history)) << history;
    // The Explorer after the choice, the Explorer after UNDO (discard only), then the run's results.
    const std::vector<std::string> shown = kestrum::test::shownWindows(r.output);
    ASSERT_GE(shown.size(), 3u) << r.output;
    const std::string& afterChoice = shown[shown.size() - 3];
    const std::string& afterUndo = shown[shown.size() - 2];
    EXPECT_EQ(has(afterChoice, "Concept_OptResults1"), choice.kept) << afterChoice;
    EXPECT_TRUE(has(afterUndo, "[icon 466]")) << "the run is back after UNDO\n" << afterUndo;
    EXPECT_TRUE(has(shown.back(), "OptResults1")) << "its results open\n" << shown.back();
    EXPECT_FALSE(has(r.output, "could not be read")) << r.output;
    EXPECT_FALSE(has(r.output, "has not been initialized")) << r.output;
  }
}

// A discarded run's kept history stays with the saved drawing while an UNDO of this session can
// bring the run back, and the run then reads it; the first save after the drawing was opened
// again (its undo history gone) removes it. A kept run's history stays through all of it.
TEST(OptConceptScript, ADiscardedRunsHistoryGoesAtTheFirstSaveNoUndoCanReach) {
  const std::string results = "CAEP_OPT_RES_TAB_TOPO\n";
  const std::string discard = results + "@click IDC_OPT_DONE_DISCARD\n@click IDOK\n";
  const std::string explorer = "CAEP_EXPLORER\n@show\n@menu Close\n";
  const std::string reopen = kestrum::test::resaveAndReopenLines("beam.dwg") + "QSAVE\n";
  struct Row {
    const char* what;
    std::string steps;
    bool kept;
  };
  const Row rows[] = {
      {"kept", results + "@click IDC_OPT_DONE_KEEP\n@click IDOK\n@click IDOK\n" + reopen + explorer, true},
      {"discarded",
       discard + "QSAVE\nUNDO 1\n" + explorer + results + "@show\n" + discard.substr(results.size()) + reopen +
           explorer,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const ProgramRun r = kestrum::test::runHostScript(
        dir,
        CoarseBeamStudy() + "SAVEAS beam.dwg\nCAEP_OPT_SUBMIT_TOPO\n@click IDOK\nWAIT\n" + row.steps + "QUIT\nN\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string resultsFile = ResultsFileNamed(r.output);
    ASSERT_FALSE(resultsFile.empty()) << r.output;
    const std::filesystem::path history =
        dir / "beam" / OptConceptHistoryFile(std::filesystem::path(resultsFile).replace_extension()).filename();
    EXPECT_EQ(std::filesystem::exists(history), row.kept) << history;
    EXPECT_FALSE(has(r.output, "could not be read")) << r.output;
    EXPECT_FALSE(has(r.output, "has not been initialized")) << r.output;
    const std::vector<std::string> shown = kestrum::test::shownWindows(r.output);
    ASSERT_FALSE(shown.empty()) << r.output;
    EXPECT_EQ(has(shown.back(), "OptResults1 [icon 466]"), row.kept) << "the reopened drawing\n" << shown.back();
    if (!row.kept) {
      ASSERT_GE(shown.size(), 3u) << r.output;
      EXPECT_TRUE(has(shown[0], "OptResults1 [icon 466]")) << "the run is back after UNDO\n" << shown[0];
      EXPECT_TRUE(has(shown[1], "Number of design cycles: ")) << "its history read again\n" << shown[1];
      EXPECT_FALSE(has(shown[1], "static 1603 IDC_OPT_DONE_VOLUME \"\"")) << "its final volume\n" << shown[1];
    }
  }
}

// The run's end, which comes while no command runs, is one undo step of its own: UNDO takes back
// the run's records and its design model before the submission that made the set, so that no
// design model outlives its run, in the session or in the saved drawing; REDO brings both back.
// An ended run's set is listed with its design model below it ("+"); the design model never
// shows at the drawing's level.
TEST(OptConceptScript, UndoTakesTheRunsDesignModelBackWithItsEndAndRedoBringsItBack) {
  const std::string explorer = "CAEP_EXPLORER\n@show\n@menu Close\n";
  struct Row {
    const char* what;
    const char* steps;
    bool ended;  // the run's set is listed as ended, with its design model
  };
  const Row rows[] = {
      {"the end undone", "UNDO 1\n", false},
      {"the submission undone", "UNDO 2\n", false},
      {"the submission redone", "UNDO 2\nREDO\n", false},
      {"both redone", "UNDO 2\nREDO\nREDO\n", true},
      {"the end redone", "UNDO 1\nREDO\n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const ProgramRun r = kestrum::test::runHostScript(
        dir, CoarseBeamStudy() + "CAEP_OPT_SUBMIT_TOPO\n@click IDOK\nWAIT\n" + row.steps + explorer +
                 kestrum::test::reopenLines("again.dwg") + explorer + "QUIT\nN\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(has(r.output, "ended: converged")) << r.output;
    const std::vector<std::string> shown = kestrum::test::shownWindows(r.output);
    ASSERT_EQ(shown.size(), 2u) << r.output;
    for (std::size_t k = 0; k < shown.size(); ++k) {
      SCOPED_TRACE(k == 0 ? "in the session" : "saved and opened");
      EXPECT_FALSE(has(shown[k], "Concept_OptResults1")) << "no design model at the drawing's level\n" << shown[k];
      EXPECT_EQ(has(shown[k], "          +OptResults1 [icon 466]\n"), row.ended) << shown[k];
    }
    EXPECT_FALSE(has(r.output, "General Error")) << r.output;
    EXPECT_FALSE(has(r.output, "could not be read")) << r.output;
  }
}

// A run whose end UNDO took back is still an ended run: its results command records the end in
// its set then, within the command's own undo step. In the session the job still holds the run:
// the set gets the run's exit and its design model again. In a drawing saved and opened meanwhile
// only the run's history is left: the set ends with the last design it holds, without a design
// model. Either way the results open and the Explorer lists the ended run.
TEST(OptConceptScript, AResultsCommandRecordsTheEndThatUndoTookBack) {
  const std::string explorer = "CAEP_EXPLORER\n@show\n@menu Close\n";
  struct Row {
    const char* what;
    std::string steps;
    const char* exit;  // the exit the results command shows
    bool designModel;  // the set has its design model below it
  };
  const Row rows[] = {
      {"in the session", "", "converged", true},
      {"saved and opened", kestrum::test::reopenLines("again.dwg"), "last design", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const ProgramRun r = kestrum::test::runHostScript(
        dir, CoarseBeamStudy() + "CAEP_OPT_SUBMIT_TOPO\n@click IDOK\nWAIT\nUNDO 1\n" + row.steps +
                 "CAEP_OPT_RES_TAB_TOPO\n@show\n@click IDC_OPT_DONE_KEEP\n@click IDOK\n@click IDOK\n" + explorer +
                 "QUIT\nN\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(has(r.output, "ended: converged")) << r.output;
    EXPECT_FALSE(has(r.output, "General Error")) << r.output;
    EXPECT_FALSE(has(r.output, "could not be read")) << r.output;
    const std::vector<std::string> shown = kestrum::test::shownWindows(r.output);
    ASSERT_EQ(shown.size(), 2u) << r.output;
    EXPECT_TRUE(has(shown[0], row.exit)) << "the completed dialog\n" << shown[0];
    EXPECT_TRUE(has(shown[1], "OptResults1* [icon 466]")) << shown[1];
    EXPECT_EQ(has(shown[1], "Concept_OptResults1"), row.designModel) << shown[1];
  }
}

}  // namespace
