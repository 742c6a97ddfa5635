// "CAEP_OPT_SUBMIT" of a shape optimisation in the host program, driven by "@" lines on the
// cantilever plate whose thickness is the "Designer" global T: the job runs the optimiser as WAIT
// polls it (each design written to the part, remeshed, solved and read), prints each design cycle,
// ends with its exit message, and leaves the part at its starting thickness; the ended job and its
// result set are kept through SAVEAS, CLOSE and OPEN. With a von Mises limit the cycles follow the
// study tool's run of the same problem, and Update Model (undone by UNDO 1) writes the final one.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Study.h"
#include "arx/gidisplay.h"
#include "cantilever_plate_study.h"
#include "fea/AnlJob.h"
#include "fea/OptRun.h"
#include "mesh_layers_listed.h"
#include "own_configuration.h"
#include "png_image.h"
#include "running_host.h"
#include "solve/DatReader.h"
#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::shownWindows;
using kestrum::test::TempDir;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The plate clamped at its inner end, 1000 N down at its outer end, meshed coarsely in S275.
std::string PlateStudy() { return kestrum::test::CantileverPlateStudy(kestrum::test::arxLoadLines()); }

constexpr char kExplorer[] = "CAEP_EXPLORER\n@show\n@menu Close\n";

// A submission whose run stops after two design cycles, for cases that look at what an ended run
// leaves rather than at its answer: a converged run costs several times as many solves.
constexpr char kShortSubmit[] = "CAEP_OPT_SUBMIT\n@set IDC_OPT_CYCLES 2\n@click IDOK\n";

struct CycleLine {
  double t;
  double mass;
};

// The printed design cycles, in order.
std::vector<CycleLine> Cycles(const std::string& output) {
  std::vector<CycleLine> cycles;
  const std::regex line(R"(Design cycle \d+: T = ([-0-9.e+]+), objective ([-0-9.e+]+))");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    cycles.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  return cycles;
}

TEST(OptShapeRunScript, LeastMassRunsToTheLowerBoundAndLeavesThePartAsItWas) {
  TempDir dir;
  const ProgramRun r = runHostScript(dir, PlateStudy() + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\n" + kExplorer +
                                              kestrum::test::reopenLines("run.dwg") + kExplorer +
                                              "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\nQUIT\nN\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  const std::size_t reopened = r.output.find("Opened ");
  ASSERT_NE(reopened, std::string::npos) << r.output;
  const std::string first = r.output.substr(0, reopened), second = r.output.substr(reopened);

  // The mass is the meshed volume (exact for the box) times S275's density, 7850 kg/m3: the
  // thickness falls to its lower bound in a few cycles and the run converges there.
  const std::vector<CycleLine> cycles = Cycles(first);
  ASSERT_GE(cycles.size(), 2u) << first;
  const double plate = 0.2 * 0.04 * 7850.0;  // kg per metre of thickness
  EXPECT_DOUBLE_EQ(cycles.front().t, 16.0);
  EXPECT_NEAR(cycles.front().mass, plate * 0.016, 1e-4);
  EXPECT_NEAR(cycles.back().t, 5.0, 1e-3);
  EXPECT_NEAR(cycles.back().mass, plate * 0.005, 1e-4);
  for (std::size_t k = 1; k < cycles.size(); ++k) EXPECT_LE(cycles[k].mass, cycles[k - 1].mass + 1e-9) << k;
  EXPECT_TRUE(has(first, "Shape optimization OptResults1 ended: converged")) << first;

  // WAIT returned once the job had ended; the ended job and its result set are kept.
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 2u) << r.output;
  for (const std::string& tree : shown) {
    EXPECT_TRUE(has(tree, "OptResults1")) << tree;
    EXPECT_TRUE(has(tree, "Analysis Job Drawing1_OptModelJob1: Completed")) << tree;
  }

  // The part was left at its starting thickness: a second run, after the reopen, starts there.
  const std::vector<CycleLine> again = Cycles(second);
  ASSERT_FALSE(again.empty()) << second;
  EXPECT_DOUBLE_EQ(again.front().t, 16.0);
  EXPECT_NEAR(again.front().mass, cycles.front().mass, 1e-9);
}

// The sub-models a drawing's simulation model lists in its DXF entry (its first list of ids).
int ListedSubModels(const std::string& dxf, const std::string& model) {
  std::istringstream in(dxf);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
    const auto trim = [](std::string text) {
      text.erase(0, text.find_first_not_of(" \r"));
      text.erase(text.find_last_not_of(" \r") + 1);
      return text;
    };
    pairs.emplace_back(trim(code), trim(value));
  }
  for (std::size_t i = 0; i + 3 < pairs.size(); ++i)
    if (pairs[i] == std::make_pair(std::string("100"), std::string("CaepAnlModelObj"))) {
      std::size_t at = i + 1;
      while (at < pairs.size() && pairs[at] != std::make_pair(std::string("1"), model)) ++at;
      if (at + 2 < pairs.size() && pairs[at + 2].first == "90") return std::stoi(pairs[at + 2].second);
    }
  return -1;
}

// Each design of a run remeshes the plate, erasing the meshes and sub-models of the one before:
// the ended run leaves the model listing the sub-model the user made (erased by the first remesh,
// kept for undo) and the live one, however many designs it remeshed.
TEST(OptShapeRunScript, TheRunsRemeshesLeaveOnlyTheLiveSubModelListedBesideTheUsers) {
  TempDir dir;
  const ProgramRun r =
      runHostScript(dir, PlateStudy() + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\nDXFOUT plate.dxf\nQUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(has(r.output, "ended: converged")) << r.output;
  ASSERT_GE(Cycles(r.output).size(), 3u) << r.output;
  EXPECT_EQ(ListedSubModels(kestrum::test::readFile(dir / "plate.dxf"), "Plate"), 2) << r.output;
}

// A run remeshes the plate for its starting design (and any design its mesh cannot be carried
// onto) and once more at its end, and each remesh erases the meshes it replaces; the drawing keeps
// erased objects while it is open. Only the mesh the user
// made keeps its nodes (for UNDO): those the run made and replaced drop theirs, so that the host's
// memory stays flat over the cycles (bench_opt_memory). Before, each cycle left a whole mesh.
TEST(OptShapeRunScript, MeshesTheRunMadeAndReplacedHoldNoNodes) {
  TempDir dir;
  const ProgramRun r =
      runHostScript(dir, kestrum::test::CantileverPlateStudy(kestrum::test::arxLoadLines({"opt_module"})) +
                             kShortSubmit + "WAIT\nOPTMESHES\nQUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_GE(Cycles(r.output).size(), 2u) << r.output;
  std::smatch counts;
  const std::regex line(R"(Meshes: (\d+) live, (\d+) erased, (\d+) erased holding nodes)");
  ASSERT_TRUE(std::regex_search(r.output, counts, line)) << r.output;
  // Erased: the user's mesh and at least the starting design's, replaced by the remesh at the end.
  EXPECT_GE(std::stoi(counts[2]), 2) << counts[0];
  EXPECT_EQ(std::stoi(counts[3]), 1) << counts[0];
}

// The run's closing line ends its line: the script's next line, read by a window that waits while
// the job runs, is echoed on a line of its own (it read "...ended: converged@wait 3").
TEST(OptShapeRunScript, TheClosingLineOfARunEndsItsLine) {
  TempDir dir;
  const ProgramRun r =
      runHostScript(dir, PlateStudy() + kShortSubmit + "CAEP_EXPLORER\n@wait\n@wait 0\n@menu Close\nQUIT\nN\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The run ends while one of the lines after the submission waits: whichever comes next is echoed
  // on a line of its own.
  std::smatch ended;
  ASSERT_TRUE(std::regex_search(r.output, ended, std::regex("\nShape optimization OptResults1 ended: ([^\n]+)\n")))
      << r.output;
  EXPECT_EQ(ended[1].str().find('@'), std::string::npos) << ended[1].str();
  EXPECT_EQ(ended[1].str().find("Command:"), std::string::npos) << ended[1].str();
}

// The study tool's run of the same problem: the shipped least-mass study with the add-in's mesh size.
std::vector<CycleLine> StudyCycles() {
  const std::filesystem::path file = kestrum::test::sourcePath("data/studies/cantilever_plate_shape.study");
  std::string text = kestrum::test::readFile(file);
  const std::size_t mesh = text.find("mesh 0.005");
  if (mesh == std::string::npos) return {};
  text.replace(mesh, 10, "mesh 0.01");
  const kestrum::Result<study::Description> description = study::ParseStudy(text, file);
  if (!description) return {};
  TempDir work;
  const kestrum::Result<study::Summary> summary = study::Run(*description, work.path());
  if (!summary || !summary->optimisation) return {};
  std::vector<CycleLine> cycles;
  for (const OptCycle& cycle : summary->optimisation->cycles) cycles.push_back({cycle.design.at(0), cycle.objective});
  return cycles;
}

// Von Mises at most 150 MPa on the outer part's top face, the part of the top away from the clamp.
constexpr char kStressLimit[] =
    "CAEP_OPT_CONSTRAINT\n"
    "@set IDC_OPT_CON_NAME Top\n"
    "@set IDC_OPT_CON_LIMIT 150\n"
    "@select IDC_SHEET_TABS Response\n"
    "@select IDC_OPT_RESP_COMPONENT \"von Mises\"\n"
    "@select IDC_SHEET_TABS Geometry\n"
    "@click IDC_GEOM_FACE\n"
    "cantilever/outer/top\n"
    "@select IDC_SHEET_TABS Constraint\n"
    "@show\n"
    "@click IDOK\n";

// A run saved and opened before its results were looked at shows them then: the completed dialog
// with its design cycles and the graphs of its history. Its history file says what its columns
// are, so a constraint deleted after the run (the drawing files an ended run's history by name,
// not its records) takes nothing from it.
struct ReopenedRunRow {
  const char* name;
  const char* before;  // what is done after the run, before the save
};

class OptShapeRunReopened : public ::testing::TestWithParam<ReopenedRunRow> {};

TEST_P(OptShapeRunReopened, ShowsItsCyclesOnceOpened) {
  TempDir dir;
  const ProgramRun r = runHostScript(dir, PlateStudy() + kStressLimit + kShortSubmit + "WAIT\n" + GetParam().before +
                                              kestrum::test::reopenLines("run.dwg") +
                                              "CAEP_OPT_RES_TAB\n@show\n@click IDOK\n@show\n"
                                              "@click IDOK\nQUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  const std::vector<CycleLine> cycles = Cycles(r.output);
  ASSERT_GE(cycles.size(), 2u) << r.output;
  const std::size_t opened = r.output.find("Opened ");
  ASSERT_NE(opened, std::string::npos) << r.output;
  const std::string after = r.output.substr(opened);
  EXPECT_TRUE(has(after, "dialog 286 \"Shape Optimization Completed\"")) << after;
  EXPECT_TRUE(has(after, " Number of design cycles: " + std::to_string(cycles.size() - 1) + ".")) << after;
  EXPECT_TRUE(has(after, "|Design Variable History|Design Constraint History|")) << after;
}

INSTANTIATE_TEST_SUITE_P(
    OptShapeRunScript, OptShapeRunReopened,
    ::testing::Values(
        ReopenedRunRow{"AsItEnded", ""},
        ReopenedRunRow{
            "AfterItsConstraintWasDeleted",
            "CAEP_EXPLORER\n@select IDC_EXPLORER_TREE \"Drawing1/Drawing1_OptModel*/Design Constraints/Top\"\n"
            "@key IDC_EXPLORER_TREE Delete\n@menu Close\n"}),
    [](const ::testing::TestParamInfo<ReopenedRunRow>& info) { return info.param.name; });

// What the results sheet of a reopened drawing says of its run.
std::string ReopenedRun(const TempDir& dir, const std::string& drawing) {
  return runHostScript(dir, kestrum::test::arxLoadLines() + "OPEN " + drawing +
                                "\nCAEP_OPT_RES_TAB\n@show\n@click IDOK\nQUIT\nN\n")
      .output;
}

// SAVEAS copies the run's history beside the new drawing: the drawing under the old name still
// names it, and reopened shows its cycles. When the copy cannot be written (a full disk) the save
// fails and nothing changes: no new drawing, no folder, the old drawing's files as they were.
TEST(OptShapeRunScript, SavingUnderANewNameLeavesTheOldDrawingItsRunsHistory) {
  TempDir dir;
  const ProgramRun ran =
      runHostScript(dir, PlateStudy() + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\nSAVEAS run.dwg\nQUIT\n");
  ASSERT_EQ(ran.exitCode, 0) << ran.output;
  const std::vector<CycleLine> cycles = Cycles(ran.output);
  ASSERT_GE(cycles.size(), 2u) << ran.output;
  const std::string cycleCount = " Number of design cycles: " + std::to_string(cycles.size() - 1) + ".";
  const std::map<std::string, std::string> files = kestrum::test::filesIn(dir / "run");
  ASSERT_EQ(std::count_if(files.begin(), files.end(), [](const auto& f) { return f.first.ends_with(".hst"); }), 1)
      << files.size() << " files";
  const std::string drawing = kestrum::test::readFile(dir / "run.dwg");

  ProgramRun full;
  {
    const kestrum::test::ScopedWriteFault noRoom(".hst");
    full = runHostScript(dir, kestrum::test::arxLoadLines() + "OPEN run.dwg\nSAVEAS other.dwg\nQUIT\nN\n");
  }
  EXPECT_EQ(full.exitCode, 1) << full.output;
  EXPECT_TRUE(has(full.output, "Cannot save")) << full.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "other.dwg"));
  EXPECT_FALSE(std::filesystem::exists(dir / "other"));
  EXPECT_TRUE(kestrum::test::filesIn(dir / "run") == files);
  EXPECT_EQ(kestrum::test::readFile(dir / "run.dwg"), drawing);

  const ProgramRun saved = runHostScript(dir, kestrum::test::arxLoadLines() + "OPEN run.dwg\nSAVEAS other.dwg\nQUIT\n");
  ASSERT_EQ(saved.exitCode, 0) << saved.output;
  EXPECT_TRUE(kestrum::test::filesIn(dir / "run") == files) << "the drawing under the old name keeps every file";
  for (const char* name : {"run.dwg", "other.dwg"}) {
    SCOPED_TRACE(name);
    const std::string shown = ReopenedRun(dir, name);
    EXPECT_TRUE(has(shown, "dialog 286 \"Shape Optimization Completed\"")) << shown;
    EXPECT_TRUE(has(shown, cycleCount)) << shown;
    EXPECT_FALSE(has(shown, "Cannot read")) << shown;
  }
}

// The number each match of `pattern` captured, in order.
std::vector<double> Captured(const std::string& output, const char* pattern) {
  std::vector<double> values;
  const std::regex line(pattern);
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    values.push_back(std::stod((*it)[1]));
  return values;
}

// What "PARAM list" printed for the thickness, and "KEY" for the loaded end face's area.
constexpr char kListedThickness[] = R"(Designer T = ([-0-9.e+]+))";
constexpr char kLoadedFaceArea[] = R"(cantilever/outer/right: face, plane, area ([0-9.]+))";

// The pixels of a picture that are not background.
double CoveredPixels(const AcGiImage& image) {
  double covered = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) covered += image.at(x, y) == kAcGiBackground ? 0 : 1;
  return covered;
}

// With the stress limit the run stops where the limit binds (about 12.25 mm); its cycles follow
// the study tool's run of the same problem. Saved, closed and opened again, Update Model offers the final cycle and
// writes it to the part; UNDO 1 takes the part and the load's face back to the starting thickness.
TEST(OptShapeRunScript, StressLimitedRunFollowsTheStudyAndUpdateModelIsUndone) {
  TempDir dir;
  // The second Update Model also remakes the mesh, so that the picture shows the final design.
  const std::string update = "CAEP_OPT_UPDATE_MODEL\n@show\n@click IDOK\nPARAM list\nKEY cantilever/outer/right\n";
  const std::string updateWithMesh =
      "CAEP_OPT_UPDATE_MODEL\n@show\n@check IDC_OPT_UPDATE_MESH on\n@click IDOK\nPARAM list\n"
      "KEY cantilever/outer/right\n";
  const ProgramRun r = runHostScript(dir, PlateStudy() + kStressLimit + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\n" +
                                              kestrum::test::reopenLines("run.dwg") +
                                              "PARAM list\n"
                                              "KEY cantilever/outer/right\n"
                                              "PNGOUT start.png 1,-1,1\n" +
                                              update +
                                              "UNDO 1\n"
                                              "PARAM list\n"
                                              "KEY cantilever/outer/right\n" +
                                              updateWithMesh + "PNGOUT final.png 1,-1,1\nQUIT\nN\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  EXPECT_TRUE(has(r.output, "Shape optimization OptResults1 ended: converged")) << r.output;

  // Cycle by cycle within 1 % of the study; the last near the closed form's 12.247 mm.
  const std::vector<CycleLine> cycles = Cycles(r.output);
  const std::vector<CycleLine> study = StudyCycles();
  ASSERT_GE(cycles.size(), 2u) << r.output;
  ASSERT_EQ(cycles.size(), study.size()) << r.output;
  for (std::size_t k = 0; k < cycles.size(); ++k) {
    EXPECT_NEAR(cycles[k].t, study[k].t, 0.01 * study[k].t) << "cycle " << k;
    EXPECT_NEAR(cycles[k].mass, study[k].mass, 0.01 * study[k].mass) << "cycle " << k;
  }
  const double final = cycles.back().t;
  EXPECT_NEAR(final, 12.247, 0.02 * 12.247);

  // The constraint as made; Update Model lists the starting design and each later cycle, the last
  // one chosen.
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 3u) << r.output;
  EXPECT_TRUE(has(shown[0], "static 1134 IDC_OPT_CON_TITLE \"- stress - von Mises\"")) << shown[0];
  EXPECT_TRUE(has(shown[0], "static 1135 IDC_OPT_CON_SCOPE \"- applies to a face\"")) << shown[0];
  const std::string last = "*Design cycle " + std::to_string(cycles.size() - 1) + "]";
  // Reopened, the history is there: the final cycle's mass and thickness.
  std::ostringstream mass, thickness;
  mass << std::fixed << std::setprecision(2) << cycles.back().mass << " kg";
  thickness << "T  " << std::fixed << std::setprecision(2) << final << " mm";
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_TRUE(has(shown[i], last)) << shown[i];
    EXPECT_TRUE(has(shown[i], mass.str())) << shown[i];
    EXPECT_TRUE(has(shown[i], thickness.str())) << shown[i];
  }

  // Back at the start after the run, the final design after Update Model, the start after UNDO 1.
  const std::vector<double> listed = Captured(r.output, kListedThickness);
  ASSERT_EQ(listed.size(), 4u) << r.output;
  EXPECT_DOUBLE_EQ(listed[0], 16.0);
  EXPECT_NEAR(listed[1], final, 1e-3);
  EXPECT_DOUBLE_EQ(listed[2], 16.0);
  EXPECT_NEAR(listed[3], final, 1e-3);
  // The loaded end face, 40 mm wide, follows the thickness.
  const std::vector<double> areas = Captured(r.output, kLoadedFaceArea);
  ASSERT_EQ(areas.size(), 4u) << r.output;
  for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], 40.0 * listed[i], 0.1) << i;

  // The remeshed final plate, thinner, covers less of the same view than the starting one: its two
  // visible sides shrink with T while the top stays.
  AcGiImage start, finalImage;
  ASSERT_TRUE(kestrum::test::readPng(dir / "start.png", start)) << r.output;
  ASSERT_TRUE(kestrum::test::readPng(dir / "final.png", finalImage)) << r.output;
  const double startCover = CoveredPixels(start), finalCover = CoveredPixels(finalImage);
  EXPECT_GT(startCover, 0.1 * start.width * start.height);
  EXPECT_LT(finalCover, 0.97 * startCover);
}
// The values of one series of a graph's text (the "Report..." file), by cycle.
std::vector<double> ReportSeries(const std::string& report, const std::string& name) {
  std::vector<double> values;
  const std::size_t at = report.find("Series\t" + name + "\t");
  if (at == std::string::npos) return values;
  std::istringstream rows(report.substr(report.find('\n', at) + 1));
  int cycle = 0;
  double value = 0;
  while (rows >> cycle >> value) values.push_back(value);
  return values;
}

// The sensitivity and local-trend sheets' reports of the objective and of the constraint, with
// respect to T, written by "&Report..." as a designer asks for them after the run.
constexpr char kTrendReports[] =
    "CAEP_OPT_SENSITIVITY_GRAPH\n@check IDC_OPT_SENS_VARIABLES T on\n@click IDC_OPT_REPORT_BUTTON\n"
    "@file sensitivity.txt\n@click IDC_OPT_SENS_SINGLE\n@click IDC_OPT_REPORT_BUTTON\n@file top-sensitivity.txt\n"
    "@click IDCANCEL\n"
    "CAEP_OPT_LOCALTREND_GRAPH\n@check IDC_OPT_SENS_VARIABLES T on\n@click IDC_OPT_REPORT_BUTTON\n@file trend.txt\n"
    "@click IDC_OPT_SENS_SINGLE\n@click IDC_OPT_REPORT_BUTTON\n@file top-trend.txt\n@click IDCANCEL\n";

// The ended run leaves its final shape: on the starting mesh, each node's way onto the final
// design, as the run's model-shape result set (named as the run). The results sheet offers it on
// its Animation page and the results window shows it at its true size: the top face comes down
// by the thickness given up (16 mm to about 12.25 mm), the clamped bottom stays. Saved, closed
// and opened, the set is still the run's and shows the same way from the Explorer.
TEST(OptShapeRunScript, TheEndedRunLeavesItsFinalShapeThroughSavingAndOpening) {
  TempDir dir;
  const std::string window = "WINDOWS show \"Results Processor\"\nWINDOWS png \"Results Processor\" ";
  const ProgramRun r =
      runHostScript(dir, PlateStudy() + kStressLimit + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\n" +
                             "CAEP_OPT_RES_TAB\n@click IDOK\n@show\n@click IDOK\n" + window + "shape.png\n" +
                             kestrum::test::reopenLines("run.dwg") + "CAEP_OPT_RES_TAB\n@show\n@click IDOK\n" +
                             "CAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE \"Initial design*\"\n@menu Close\n" + window +
                             "reopened.png\n" + kTrendReports + "QUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(has(r.output, "no final shape")) << r.output;
  EXPECT_TRUE(has(r.output, "Shape optimization OptResults1 ended: converged")) << r.output;
  const std::vector<CycleLine> cycles = Cycles(r.output);
  ASSERT_FALSE(cycles.empty()) << r.output;
  const double givenUp = 16.0 - cycles.back().t;
  ASSERT_GT(givenUp, 3.0) << r.output;

  EXPECT_EQ(kestrum::test::countOf(r.output, "[*Graphs|Animation]"), 2) << r.output;
  EXPECT_EQ(kestrum::test::countOf(r.output, "Result set: OptResults1\nLoad Case 1\nDisplacement (Magnitude) [mm]"), 2)
      << r.output;
  const std::vector<double> largest = Captured(r.output, R"(Displacement \(Magnitude\) \[mm\]\nMin 0  Max ([0-9.]+))");
  ASSERT_EQ(largest.size(), 2u) << r.output;
  for (double way : largest) EXPECT_NEAR(way, givenUp, 0.005 * givenUp);
  EXPECT_EQ(kestrum::test::countOf(r.output, "Deformed x 1\n"), 2) << r.output;

  // Each picture shows the top face in the ramp's top colour and the bottom in its lowest.
  for (const char* name : {"shape.png", "reopened.png"}) {
    AcGiImage image;
    ASSERT_TRUE(kestrum::test::readPng(dir / name, image)) << name;
    double top = 0, bottom = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const AcGiImage::Pixel p = image.at(x, y);
        top += p.r > 200 && p.g < 60 && p.b < 60 ? 1 : 0;
        bottom += p.b > 200 && p.r < 60 && p.g < 60 ? 1 : 0;
      }
    EXPECT_GT(top, 0.1 * image.width * image.height) << name;
    EXPECT_GT(bottom, 0.002 * image.width * image.height) << name;
  }

  // The reopened run's sensitivities at each cycle against the plate's closed forms: the mass is
  // rho L W T, so d(mass)/dT = 7.85e-6 kg/mm^3 x 200 mm x 40 mm = 0.0628 kg/mm and its local
  // trend (dm/dT)(T/m) is 1; the bending stress on the top goes as 1/T^2, so its trend is -2.
  const std::vector<double> sensitivity =
      ReportSeries(kestrum::test::readFile(dir / "sensitivity.txt"), "Objective / T");
  const std::vector<double> trend = ReportSeries(kestrum::test::readFile(dir / "trend.txt"), "Objective / T");
  const std::vector<double> topTrend = ReportSeries(kestrum::test::readFile(dir / "top-trend.txt"), "Top / T");
  const std::vector<double> topSensitivity =
      ReportSeries(kestrum::test::readFile(dir / "top-sensitivity.txt"), "Top / T");
  ASSERT_EQ(sensitivity.size(), cycles.size()) << r.output;
  ASSERT_EQ(trend.size(), cycles.size());
  ASSERT_EQ(topTrend.size(), cycles.size());
  ASSERT_EQ(topSensitivity.size(), cycles.size());
  for (std::size_t k = 0; k < cycles.size(); ++k) {
    EXPECT_NEAR(sensitivity[k], 7.85e-6 * 200 * 40, 1e-3 * 0.0628) << "cycle " << k;
    EXPECT_NEAR(trend[k], 1.0, 1e-3) << "cycle " << k;
    EXPECT_NEAR(topTrend[k], -2.0, 0.04) << "cycle " << k;
    EXPECT_LT(topSensitivity[k], 0.0) << "a thicker plate is stressed less, cycle " << k;
  }
}

// ---- the final design as a drawing object ----

// The plate with the test module loaded too, for OPTDESIGN.
std::string PlateStudyWithModule() {
  return kestrum::test::CantileverPlateStudy(kestrum::test::arxLoadLines({"opt_module"}));
}

// What OPTDESIGN printed of a run: whether it is initialised and its second model ("none").
struct ListedRun {
  int initialized;
  std::string second;
};
std::vector<ListedRun> ListedRuns(const std::string& output) {
  std::vector<ListedRun> runs;
  const std::regex line(R"(Run OptResults1: initialized (\d), exit -?\d+, second model ([^\n]+)\n)");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    runs.push_back({std::stoi((*it)[1]), (*it)[2]});
  return runs;
}

// What OPTDESIGN printed of each mesh of a second model: its name and its extent along z.
struct ListedMesh {
  std::string model;
  int nodes;
  double zLeast, zGreatest;
};
std::vector<ListedMesh> ListedMeshes(const std::string& output) {
  std::vector<ListedMesh> meshes;
  const std::regex line(R"(Mesh of (\S+): (\d+) nodes, x \S+ to \S+, y \S+ to \S+, z (\S+) to (\S+)\n)");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    meshes.push_back({(*it)[1], std::stoi((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return meshes;
}

// The Explorer's trees that were shown.
std::vector<std::string> ExplorerTrees(const std::string& output) {
  std::vector<std::string> trees;
  for (const std::string& shown : shownWindows(output))
    if (has(shown, "\"Kestrum Inside Explorer\"")) trees.push_back(shown);
  return trees;
}

// The ended run's final design is a drawing object: the simulation model "Shape_OptResults1", the
// run's second model, which the Explorer lists under the run while the plate stays the current
// model. Its one mesh, on the optimisation objects' layer, is the starting mesh carried onto the
// final design: as thick (the plate's z) as the last cycle's T, while the plate's own mesh stays
// 16 mm thick. Drawn with the part (the simulation's mesh layer off), it shows; switching the
// optimisation layer off hides it. Saved, closed and opened, all of it is there again.
TEST(OptShapeRunScript, TheEndedRunLeavesItsFinalDesignAsAModelOnTheOptimizationLayer) {
  TempDir dir;
  const std::string meshOff = "LAYER\nOFF\nCAE_MESH\n";
  const std::string look = "OPTDESIGN\nLIST\n" + meshOff;
  // The results command makes the run current: the Explorer shows what is below it.
  const ProgramRun r = runHostScript(
      dir, PlateStudyWithModule() + kStressLimit + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\n" +
               "CAEP_OPT_RES_TAB\n@click IDOK\n@click IDOK\n" + kExplorer + look +
               "PNGOUT design.png 1,-1,1\nLAYER\nOFF\nCAE_OPT\nPNGOUT hidden.png 1,-1,1\nLAYER\nON\nCAE_OPT\n" +
               kestrum::test::reopenLines("run.dwg") + "CAEP_OPT_RES_TAB\n@click IDOK\n" + kExplorer + look +
               "PNGOUT reopened.png 1,-1,1\nQUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  EXPECT_FALSE(has(r.output, "no final shape")) << r.output;
  ASSERT_TRUE(has(r.output, "Shape optimization OptResults1 ended: converged")) << r.output;
  const std::vector<CycleLine> cycles = Cycles(r.output);
  ASSERT_FALSE(cycles.empty()) << r.output;
  const double finalT = cycles.back().t;
  ASSERT_LT(finalT, 15.0) << r.output;

  const std::vector<std::string> trees = ExplorerTrees(r.output);
  ASSERT_EQ(trees.size(), 2u) << r.output;
  const std::vector<ListedRun> runs = ListedRuns(r.output);
  ASSERT_EQ(runs.size(), 2u) << r.output;
  const std::vector<ListedMesh> meshes = ListedMeshes(r.output);
  ASSERT_EQ(meshes.size(), 2u) << r.output;
  const std::vector<std::vector<std::string>> layers = kestrum::test::meshLayersListed(r.output);
  ASSERT_EQ(layers.size(), 2u) << r.output;
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "after the run" : "saved and opened");
    EXPECT_TRUE(has(trees[k], "  Plate* [")) << "still the current model\n" << trees[k];
    EXPECT_TRUE(has(trees[k], "OptResults1* [icon 281]\n")) << trees[k];
    EXPECT_TRUE(has(trees[k], "            +Shape_OptResults1 [")) << "below the run\n" << trees[k];
    EXPECT_EQ(runs[k].initialized, 1);
    EXPECT_EQ(runs[k].second, "Shape_OptResults1");
    EXPECT_EQ(meshes[k].model, "Shape_OptResults1");
    EXPECT_GT(meshes[k].nodes, 0);
    EXPECT_NEAR(meshes[k].zGreatest - meshes[k].zLeast, finalT, 1e-3) << r.output;
    EXPECT_EQ(std::count(layers[k].begin(), layers[k].end(), "CAE_OPT"), 1) << r.output;
    EXPECT_GE(std::count(layers[k].begin(), layers[k].end(), "CAE_MESH"), 1) << r.output;
  }
  // The part and its own mesh are back at the start.
  EXPECT_FALSE(has(r.output, "Mesh of Plate")) << r.output;

  kestrum::test::expectDesignDrawnAndReadBackAlike(dir.path(), r.output);
}

// DXF carries no parts, so the run's constraint on the plate's face and the plate's conditions
// cannot be read back from it: each is skipped, in words (no consistency check: nothing is
// damaged), and the drawing read from the file drops the constraint from the optimisation model,
// in words, and links the rest. The run's history, kept in the never-saved drawing's own folder, is copied
// beside the DXF file (a file of that name already there is not replaced), so the drawing read from
// it finds it and shows the run's cycles, its constraint's column among them.
TEST(OptShapeRunScript, ThroughDxfTheRunsConstraintIsPassedOverWithoutAnError) {
  TempDir dir;
  const std::string history = "Drawing1_OptModelJob1.hst";
  std::filesystem::create_directories(dir / "other");
  std::ofstream(dir / "other" / history) << "another drawing's history\n";
  const ProgramRun r =
      runHostScript(dir, PlateStudyWithModule() + kStressLimit +
                             "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\nDXFOUT other.dxf\n"
                             "DXFOUT run.dxf\nCLOSE\nN\nDXFIN run.dxf\n" +
                             kExplorer + "CAEP_OPT_RES_TAB\n@show\n@click IDOK\n@click IDOK\nSAVEAS again.dwg\nQUIT\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(has(r.output, "Shape optimization OptResults1 ended: converged")) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  EXPECT_EQ(kestrum::test::countOf(r.output, "The part this object is attached to is not in the DXF file."), 3)
      << r.output;
  const std::size_t read = r.output.find("Opened ");
  ASSERT_NE(read, std::string::npos) << r.output;
  const std::string after = r.output.substr(read);
  EXPECT_TRUE(
      std::regex_search(after, std::regex("CaepOptModel \\w+: 1 member id\\(s\\) name no object; they are dropped\\.")))
      << after;
  EXPECT_TRUE(has(after, "OptResults1")) << "the run's set is still listed\n" << after;
  EXPECT_FALSE(has(after, "cannot open the history file")) << after;
  EXPECT_TRUE(has(after, "Drawing saved as ")) << "the drawing read from DXF saves\n" << after;
  // The history says what its columns are: the run shows its cycles, its constraint's among them.
  EXPECT_TRUE(has(after, " Number of design cycles: " + std::to_string(Cycles(r.output).size() - 1) + ".")) << after;

  const std::string kept = kestrum::test::readFile(kestrum::test::unsavedDrawingFolder("Drawing1") / history);
  EXPECT_TRUE(has(kept, "kestrum-optimisation-history")) << kept;
  // The copy went with the drawing read from the DXF file when it was saved under a name of its own.
  EXPECT_EQ(kestrum::test::readFile(dir / "again" / history), kept);
  EXPECT_EQ(kestrum::test::readFile(dir / "other" / history), "another drawing's history\n");
  EXPECT_TRUE(std::regex_search(r.output, std::regex("Could not copy \\S+Drawing1_OptModelJob1.hst to \\S+other/"
                                                     "Drawing1_OptModelJob1.hst")))
      << r.output;
}

// The run's end, which comes while no command runs, is one undo step of its own: UNDO takes back
// the run's records and its design model before the submission that made the set, so that no
// design model outlives its run or its end, in the session or in the saved drawing; REDO brings
// both back. Each row is a run of its own.
struct UndoRow {
  const char* name;
  const char* steps;
  bool listed;  // the run's set is there
  bool ended;   // ... initialised, with its design model
};

class OptShapeRunUndo : public ::testing::TestWithParam<UndoRow> {};

TEST_P(OptShapeRunUndo, TheRunsEndIsOneUndoStepWithItsDesignModel) {
  const UndoRow& row = GetParam();
  TempDir dir;
  const std::string look = "OPTDESIGN\n" + std::string(kExplorer);
  const ProgramRun r = runHostScript(dir, PlateStudyWithModule() + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\n" + row.steps +
                                              look + kestrum::test::reopenLines("again.dwg") + look + "QUIT\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(has(r.output, "Shape optimization OptResults1 ended: converged")) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  const std::size_t reopened = r.output.find("Opened ");
  ASSERT_NE(reopened, std::string::npos) << r.output;
  const std::string parts[] = {r.output.substr(0, reopened), r.output.substr(reopened)};
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "in the session" : "saved and opened");
    const std::string& part = parts[k];
    const std::vector<ListedRun> runs = ListedRuns(part);
    ASSERT_EQ(runs.size(), row.listed ? 1u : 0u) << part;
    if (row.listed) {
      EXPECT_EQ(runs[0].initialized, row.ended ? 1 : 0) << part;
      EXPECT_EQ(runs[0].second, row.ended ? "Shape_OptResults1" : "none") << part;
    }
    EXPECT_EQ(has(part, "Simulation model Shape_OptResults1\n"), row.ended) << "no design model without its run\n"
                                                                            << part;
    // An ended run is listed (its design model below it, folded); a design model never shows at
    // the drawing's level.
    const std::vector<std::string> trees = ExplorerTrees(part);
    ASSERT_EQ(trees.size(), 1u) << part;
    EXPECT_EQ(has(trees[0], "          +OptResults1 [icon 281]\n"), row.ended) << trees[0];
    EXPECT_FALSE(has(trees[0], "Shape_OptResults1")) << trees[0];
  }
}

INSTANTIATE_TEST_SUITE_P(OptShapeRunScript, OptShapeRunUndo,
                         ::testing::Values(UndoRow{"TheEndUndone", "UNDO 1\n", true, false},
                                           UndoRow{"TheSubmissionUndone", "UNDO 2\n", false, false},
                                           UndoRow{"TheSubmissionRedone", "UNDO 2\nREDO\n", true, false},
                                           UndoRow{"BothRedone", "UNDO 2\nREDO\nREDO\n", true, true}),
                         [](const ::testing::TestParamInfo<UndoRow>& info) { return std::string(info.param.name); });

// Runs the plate's script to the end of its optimisation, which must converge: its output.
ProgramRun ConvergedRun(const TempDir& dir, const std::string& script) {
  const ProgramRun r = runHostScript(dir, script + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\nQUIT\nN\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(has(r.output, "not read by shape runs")) << r.output;
  EXPECT_TRUE(has(r.output, "Shape optimization OptResults1 ended: converged")) << r.output;
  return r;
}

// Responses limited at a value the closed forms of the plate turn into a thickness: the least
// mass ends near it, and the starting design's response (read back from cycle 0's scaled
// constraint, (limit - value) / limit below a lower bound, (value - limit) / limit above an upper
// one) is within 2% of the formula. L 200 mm, b 40 mm, S275's E 210 GPa and density 7850 kg/m3.
//  - Maximum shear, half the spread of the principal stresses, at most 75 MPa on the outer part's
//    top face: there the stress is nearly uniaxial (the free surface carries none across it), so
//    the shear is half the bending stress 6 F (L - a) / (b T^2), F 1000 N, L - a 150 mm.
//  - A vibration model (no loads), mode 1 at least 250 Hz: f1 = (1.8751^2 / (2 pi L^2)) sqrt(E T^2 / (12 rho)).
//  - A buckling model pushed along its length by 10 kN at its free end, load factor 1 at least 8:
//    a cantilever column's critical load pi^2 E I / (4 L^2), I = b T^3 / 12.
TEST(OptShapeRunScript, LimitedResponsesEndAtTheClosedFormThickness) {
  constexpr double E = 2.1e11, rho = 7850.0, L = 0.2, b = 0.04, T0 = 0.016;
  const double shearAt = 0.5 * 6.0 * 1000.0 * 0.15 / b / 1e6;                                          // MPa x T^2
  const double frequencyPer = 1.87510 * 1.87510 / (2.0 * M_PI * L * L) * std::sqrt(E / (12.0 * rho));  // Hz / T
  const double factorPer = M_PI * M_PI * E * b / 12.0 / (4.0 * L * L) / 10000.0;                       // per T^3
  const struct {
    const char* name;
    bool loaded;                                             // false: the plate's load goes
    std::vector<std::pair<std::string, std::string>> edits;  // of the plate's lines
    std::string response;                                    // the constraint's Response page lines
    double limit;
    bool greater;
    std::function<double(double)> response_of;  // the closed form at a thickness (m)
    double thickness;                           // where it meets the limit (m)
  } cases[] = {
      {"maximum shear",
       true,
       {},
       "@select IDC_OPT_RESP_COMPONENT \"max shear\"\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\n"
       "cantilever/outer/top\n",
       75.0,
       false,
       [&](double t) { return shearAt / (t * t); },
       std::sqrt(shearAt / 75.0)},
      {"frequency",
       false,
       {{"IDC_TYPE_STRESS", "IDC_TYPE_VIBRATION"},
        {"CAEP_OPT_ANLRES_CASE\n", "CAEP_OPT_ANLRES_CASE\n@select IDC_OPT_RESULT_SET_TYPE Vibration\n"}},
       "@select IDC_OPT_RESP_TYPE frequency\n@set IDC_OPT_RESP_MODE 1\n"
       "@check IDC_OPT_RESP_SETS VibrationResultSet1 on\n",
       250.0,
       true,
       [&](double t) { return frequencyPer * t; },
       250.0 / frequencyPer},
      {"load factor",
       true,
       {{"IDC_TYPE_STRESS", "IDC_TYPE_BUCKLING"},
        {"IDC_LOAD_VALUE1 0\n", "IDC_LOAD_VALUE1 -10000\n"},
        {"IDC_LOAD_VALUE3 -1000\n", "IDC_LOAD_VALUE3 0\n"},
        {"CAEP_OPT_ANLRES_CASE\n", "CAEP_OPT_ANLRES_CASE\n@select IDC_OPT_RESULT_SET_TYPE Buckling\n"}},
       "@select IDC_OPT_RESP_TYPE \"load factor\"\n@set IDC_OPT_RESP_MODE 1\n"
       "@check IDC_OPT_RESP_SETS BucklingResultSet1 on\n",
       8.0,
       true,
       [&](double t) { return factorPer * t * t * t; },
       std::cbrt(8.0 / factorPer)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string plate = PlateStudy();
    if (!c.loaded) {
      const std::size_t load = plate.find("CAEP_LOAD_TAB\n");
      plate.erase(load, plate.find("CAEP_OPT_MODEL\n") - load);
    }
    for (const auto& [from, to] : c.edits) plate.replace(plate.find(from), from.size(), to);
    const std::string constraint = "CAEP_OPT_CONSTRAINT\n@set IDC_OPT_CON_NAME Limit\n@set IDC_OPT_CON_LIMIT " +
                                   std::to_string(c.limit) + "\n" +
                                   (c.greater ? "@check IDC_OPT_CON_GREATER on\n" : "") +
                                   "@select IDC_SHEET_TABS Response\n" + c.response + "@click IDOK\n";
    const ProgramRun r = ConvergedRun(dir, plate + constraint);
    const std::vector<CycleLine> cycles = Cycles(r.output);
    ASSERT_GE(cycles.size(), 2u) << r.output;
    EXPECT_NEAR(cycles.back().t, 1000.0 * c.thickness, 0.02 * 1000.0 * c.thickness) << r.output;
    const std::vector<double> scaled = Captured(r.output, R"(maximum constraint ([-0-9.e+]+))");
    ASSERT_FALSE(scaled.empty());
    const double start = c.limit * (c.greater ? 1.0 - scaled.front() : 1.0 + scaled.front());
    EXPECT_NEAR(start, c.response_of(T0), 0.02 * c.response_of(T0)) << r.output;
  }
}

// A frequency limit on the plate's sixth mode: the run's modal analysis computes six modes (it kept
// its default five, and cycle 0 ended "the results have no mode 6"). The figure it reads at cycle
// 0 is the one the solver printed for mode 6 of the same design solved alone, six modes asked for on
// the analysis sheet's Modes page; that solve's mode 1 is the closed form f1 (above) at 16 mm.
TEST(OptShapeRunScript, AFrequencyLimitOnAModeBeyondTheDefaultIsReadFromItsMode) {
  constexpr double E = 2.1e11, rho = 7850.0, L = 0.2, T0 = 0.016, limit = 1000.0;
  const double f1 = 1.87510 * 1.87510 / (2.0 * M_PI * L * L) * std::sqrt(E / (12.0 * rho)) * T0;
  std::string plate = PlateStudy();
  const std::size_t load = plate.find("CAEP_LOAD_TAB\n");
  plate.erase(load, plate.find("CAEP_OPT_MODEL\n") - load);
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"IDC_TYPE_STRESS", "IDC_TYPE_VIBRATION"},
           {"CAEP_OPT_MODEL\n",
            "CAEP_ANALYZE\n@select IDC_SHEET_TABS Modes\n@set IDC_MODES_COUNT 6\n@click IDOK\nWAIT\nCAEP_OPT_MODEL\n"},
           {"CAEP_OPT_ANLRES_CASE\n", "CAEP_OPT_ANLRES_CASE\n@select IDC_OPT_RESULT_SET_TYPE Vibration\n"}})
    plate.replace(plate.find(from), from.size(), to);
  const std::string constraint = "CAEP_OPT_CONSTRAINT\n@set IDC_OPT_CON_NAME Sixth\n@set IDC_OPT_CON_LIMIT " +
                                 std::to_string(limit) +
                                 "\n@check IDC_OPT_CON_GREATER on\n@select IDC_SHEET_TABS Response\n"
                                 "@select IDC_OPT_RESP_TYPE frequency\n@set IDC_OPT_RESP_MODE 6\n"
                                 "@check IDC_OPT_RESP_SETS VibrationResultSet1 on\n@click IDOK\n";
  TempDir dir;
  const ProgramRun r =
      runHostScript(dir, plate + constraint + "CAEP_OPT_SUBMIT\n@set IDC_OPT_CYCLES 1\n@click IDOK\nWAIT\nQUIT\nN\n");
  EXPECT_FALSE(has(r.output, "the results have no mode")) << r.output;
  std::filesystem::path printed;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(std::getenv("KESTRUM_USER_DIR")) / "scratch"))
    if (entry.path().filename() == "PlateJob1.dat") printed = entry.path();
  ASSERT_FALSE(printed.empty()) << r.output;
  const kestrum::Result<std::vector<double>> alone =
      fea_detail::ReadFrequencies(kestrum::test::readFile(printed), printed.string());
  ASSERT_TRUE(alone && alone->size() == 6u) << printed;
  EXPECT_NEAR(alone->front(), f1, 0.02 * f1);
  const std::vector<double> scaled = Captured(r.output, R"(maximum constraint ([-0-9.e+]+))");
  ASSERT_FALSE(scaled.empty()) << r.output;
  const double read = limit * (1.0 - scaled.front());
  EXPECT_NEAR(read, alone->back(), 0.005 * alone->back()) << r.output;
  EXPECT_GT(read, 3.0 * alone->front()) << "mode 6, not mode 1";
}

// A thickness bound of -1 mm is taken by the variable's page, but the part cannot be rebuilt there:
// the submission writes each bound to the part before the first cycle and refuses the run with the
// bound named, its line failed and no design solved; the part is written back at its 16 mm. (The
// other runs here, bounds 5 and 30 mm, pass the same check.)
TEST(OptShapeRunScript, ABoundThePartCannotBeRebuiltAtIsRefusedAtTheSubmission) {
  TempDir dir;
  std::string plate = PlateStudy();
  const std::string lower = "@set IDC_OPT_VAR_LOWER 5\n";
  ASSERT_TRUE(has(plate, lower));
  plate.replace(plate.find(lower), lower.size(), "@set IDC_OPT_VAR_LOWER -1\n");
  const ProgramRun r = runHostScript(dir, plate + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\nPARAM list\nQUIT\nN\n");
  const std::size_t submitted = r.output.find("Command: CAEP_OPT_SUBMIT");
  ASSERT_NE(submitted, std::string::npos) << r.output;
  const std::string after = r.output.substr(submitted);
  EXPECT_TRUE(has(after,
                  "The part cannot be rebuilt with the design variable T at its lower bound, -1 mm: change "
                  "the bound."))
      << r.output;
  EXPECT_TRUE(Cycles(after).empty()) << after;
  EXPECT_FALSE(has(after, "Shape optimization OptResults1")) << after;
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(has(r.output, "cadhost: 1 line(s) failed:\n")) << r.output;
  EXPECT_TRUE(has(after.substr(after.find("Command: PARAM list")), "Designer T = 16 (16)")) << after;
}

// Least mass of the sample plate driven by its "Designer" globals, 200 x Width x 10 mm with a hole
// of HoleD: each bound alone builds (a 90 mm hole in the 100 mm plate, a 60 mm plate round the 30 mm
// hole), both together do not. The optimiser widens the hole and narrows the plate until the part
// cannot be rebuilt: the run ends at that cycle with the reason, its last good design standing, and
// fell short of what was asked: the job is reported as failed work, and the script ends non-zero.
TEST(OptShapeRunScript, ARunThatReachesADesignThePartCannotTakeEndsItsScriptNonZero) {
  TempDir dir;
  const std::string study =
      kestrum::test::arxLoadLines() +
      "PART plate_designer.asm\n"
      "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Plate\n@check IDC_TYPE_STRESS on\n"
      "@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
      "CAEP_MESH\nplate/hole1/side|plate/bottom\n@select IDC_MESH_MATERIAL S275\n@set IDC_MESH_SIZE 10\n@click IDOK\n"
      "CAEP_REST_TAB\n@set IDC_ATT_NAME Clamp\n" +
      kestrum::test::clampLines("plate/plate/left") +
      "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_ATT_NAME Pull\n@set IDC_LOAD_VALUE1 1000\n"
      "@set IDC_LOAD_VALUE2 0\n@set IDC_LOAD_VALUE3 0\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\n"
      "plate/plate/right\n@click IDOK\n"
      "CAEP_OPT_MODEL\n@click IDOK\nCAEP_OPT_OBJECTIVE\n@select IDC_OPT_OBJ_RESPONSE mass\n@click IDOK\n"
      "CAEP_OPT_VARIABLE\n@set IDC_OPT_VAR_LOWER 60\n@set IDC_OPT_VAR_UPPER 120\n@click ID_APPLY_NOW\n"
      "@set IDC_OPT_VAR_LOWER 20\n@set IDC_OPT_VAR_UPPER 90\n@click IDOK\n"
      "CAEP_OPT_ANLRES_CASE\n@click IDOK\n";
  const ProgramRun r =
      runHostScript(dir, study + "CAEP_OPT_SUBMIT\n@set IDC_OPT_CYCLES 8\n@click IDOK\nWAIT\nQUIT\nN\n");
  EXPECT_TRUE(has(r.output, "Design cycle 0: Width = 100 HoleD = 30,")) << r.output;
  EXPECT_TRUE(std::regex_search(r.output, std::regex("Shape optimization OptResults1 ended: the part could not be "
                                                     "rebuilt with this design \\(cycle \\d+\\)\n")))
      << r.output;
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(std::regex_search(r.output, std::regex("cadhost: 1 line\\(s\\) failed:\n  line \\d+: The run \\S+ "
                                                     "stopped short: the part could not be rebuilt with this design "
                                                     "\\(cycle \\d+\\); its last good design stands.\n")))
      << r.output;
}

// A frequency limit on the vibration model of the plate, on a machine with 1 MB free to a solver:
// every design's modal analysis needs the direct factor whole, which even the plate's coarse mesh
// cannot fit, so a run here is refused at its submission, with the figures, and no design is
// solved. The same submission as a deck for another machine (the Execution page's deck-only
// choice) is not weighed against this machine's memory: its modal deck is written, nothing refused.
TEST(OptShapeRunScript, ARunWhoseModalFactorCannotFitIsRefusedAtItsSubmission) {
  std::string plate = PlateStudy();
  const std::size_t load = plate.find("CAEP_LOAD_TAB\n");
  plate.erase(load, plate.find("CAEP_OPT_MODEL\n") - load);
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"IDC_TYPE_STRESS", "IDC_TYPE_VIBRATION"},
           {"CAEP_OPT_ANLRES_CASE\n", "CAEP_OPT_ANLRES_CASE\n@select IDC_OPT_RESULT_SET_TYPE Vibration\n"}})
    plate.replace(plate.find(from), from.size(), to);
  const std::string constraint =
      "CAEP_OPT_CONSTRAINT\n@set IDC_OPT_CON_NAME Limit\n@set IDC_OPT_CON_LIMIT 250\n@check IDC_OPT_CON_GREATER on\n"
      "@select IDC_SHEET_TABS Response\n@select IDC_OPT_RESP_TYPE frequency\n@set IDC_OPT_RESP_MODE 1\n"
      "@check IDC_OPT_RESP_SETS VibrationResultSet1 on\n@click IDOK\n";
  const std::regex refusal(
      "A frequency or buckling analysis needs the direct solver's factor whole: for about \\d+ nodes it needs at "
      "least \\d+ MB, and the solver has 1 MB free\\.");
  struct Row {
    const char* name;
    bool deckOnly;
  };
  for (const Row& row : {Row{"run here", false}, Row{"deck only", true}}) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::filesystem::path deck = dir / "plate.dat";
    const std::string execution = row.deckOnly ? "@select IDC_SHEET_TABS Execution\n@check IDC_EXEC_MANUAL on\n"
                                                 "@set IDC_EXEC_FILE " +
                                                     deck.string() + "\n"
                                               : "";
    kestrum::test::TestFreeMemory tight(1);
    const ProgramRun r =
        runHostScript(dir, plate + constraint + "CAEP_OPT_SUBMIT\n" + execution + "@click IDOK\nWAIT\nQUIT\nN\n");
    EXPECT_EQ(r.exitCode, row.deckOnly ? 0 : 1) << r.output;
    const std::size_t submitted = r.output.find("Command: CAEP_OPT_SUBMIT");
    ASSERT_NE(submitted, std::string::npos) << r.output;
    const std::string after = r.output.substr(submitted);
    EXPECT_EQ(std::regex_search(after, refusal), !row.deckOnly) << r.output;
    EXPECT_TRUE(Cycles(r.output).empty()) << r.output;
    EXPECT_FALSE(has(after, "Shape optimization OptResults1")) << r.output;
    EXPECT_EQ(has(after, "Analysis input file created"), row.deckOnly) << r.output;
    EXPECT_EQ(has(kestrum::test::readFile(deck), "*FREQUENCY"), row.deckOnly) << r.output;
  }
}

// A stress limit and a frequency limit on the static plate need two analyses: each design is
// solved once per analysis (a static and a modal one, the modal result set taking the loads of
// none), each response read from its own, and whichever limit asks the thicker plate decides:
// von Mises 150 MPa gives 12.25 mm (the bending stress above), mode 1 at least f Hz gives f / 20888 m.
TEST(OptShapeRunScript, AStressAndAFrequencyLimitRunAStaticAndAModalAnalysis) {
  constexpr double E = 2.1e11, rho = 7850.0, L = 0.2;
  const double frequencyPer = 1.87510 * 1.87510 / (2.0 * M_PI * L * L) * std::sqrt(E / (12.0 * rho));  // Hz / T
  const double stressThickness = std::sqrt(6.0 * 1000.0 * 0.15 / (0.04 * 150e6));
  struct Row {
    const char* name;
    double frequency;
  };
  for (const Row& row : {Row{"the frequency decides", 300.0}, Row{"the stress decides", 200.0}}) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string frequencyLimit =
        "CAEP_OPT_ANLRES_CASE\n@select IDC_OPT_RESULT_SET_TYPE Vibration\n@click IDOK\n"
        "CAEP_OPT_CONSTRAINT\n@set IDC_OPT_CON_NAME Stiff\n@set IDC_OPT_CON_LIMIT " +
        std::to_string(row.frequency) +
        "\n@check IDC_OPT_CON_GREATER on\n@select IDC_SHEET_TABS Response\n"
        "@select IDC_OPT_RESP_TYPE frequency\n@set IDC_OPT_RESP_MODE 1\n"
        "@check IDC_OPT_RESP_SETS VibrationResultSet2 on\n@click IDOK\n";
    const ProgramRun r = ConvergedRun(dir, PlateStudy() + kStressLimit + frequencyLimit);
    EXPECT_FALSE(has(r.output, "does not contain any loads")) << r.output;
    const std::vector<CycleLine> cycles = Cycles(r.output);
    ASSERT_GE(cycles.size(), 2u) << r.output;
    const double expected = 1000.0 * std::max(stressThickness, row.frequency / frequencyPer);
    EXPECT_NEAR(cycles.back().t, expected, 0.03 * expected) << r.output;
  }
}

// The bending stress along the plate limited on the top face through a component read on axes of
// the constraint's own: turned about Z so that its y is the global -x, its sigma y is the bending stress
// and the run ends near the stress limit's closed-form 12.25 mm; read on the global axes, sigma y is
// the stress across the plate's width, far below the limit, and the plate would thin to 5 mm.
TEST(OptShapeRunScript, AComponentOnTheConstraintsOwnAxesIsTurned) {
  TempDir dir;
  std::string plate = PlateStudy();
  const std::string load = "ARXLOAD " + kestrum::test::buildPath("lib/kestrum.arx").string() + "\n";
  plate.replace(plate.find(load), load.size(), kestrum::test::arxLoadLines({"opt_module"}));
  std::string limit = kStressLimit;
  const std::string vonMises = "\"von Mises\"";
  limit.replace(limit.find(vonMises), vonMises.size(), "\"sigma y\"");
  const ProgramRun r = ConvergedRun(dir, plate + limit + "OPTCONAXES\n");
  EXPECT_TRUE(has(r.output, "The axes of Top are turned.")) << r.output;
  const std::vector<CycleLine> cycles = Cycles(r.output);
  ASSERT_GE(cycles.size(), 2u) << r.output;
  EXPECT_NEAR(cycles.back().t, 12.247, 0.03 * 12.247) << r.output;
}

// ---- the designs of a cycle solved side by side ----

// The solvers a cycle's design and its thickness step run side by side: the host runs as many as
// it may use cores, so with one core (a container's share, `taskset`) it solves them in turn.
int SolversSideBySide() { return std::min(2, AnlJob::UsableCores()); }

// A "Solver Program" of the test's own in a configuration of its own (scratch inside the test's
// folder): it notes in solves.log when each solve starts and ends (job name, pid, seconds since
// the epoch) and runs the real solver. Side by side, a cycle's design ("..._0") waits for its step
// ("..._1") to start (two minutes at most, a hang guard), so that they overlap however slow the
// host, when the host runs two solvers at once; the first cycle's solves also run the shell lines
// `firstCycleWait` first. `oneAtATime` makes the solves take turns through a lock, as a
// design-by-design run has them.
class LoggingSolver {
 public:
  LoggingSolver(const TempDir& dir, const std::string& firstCycleWait, bool oneAtATime) : log_(dir / "solves.log") {
    const std::filesystem::path program = dir / "solver.sh", configuration = dir / "kestrum.ini";
    const std::string marks = (dir / "started_").string();
    std::filesystem::create_directories(dir / "scratch");
    std::ofstream out(program);
    out << "#!/bin/sh\n"
        << (oneAtATime ? "exec 9>'" + (dir / "solver.lock").string() + "'\nflock 9\n" : "")
        << "echo \"start $2 $$ $(date +%s.%N)\" >> '" << log_.string() << "'\n";
    if (!oneAtATime && SolversSideBySide() == 2)
      out << "touch '" << marks << "'\"$2\"\n"
          << "case \"$2\" in *_0) i=0; while [ ! -e '" << marks << "'\"${2%_0}_1\" ] && [ $i -lt 1200 ]; do "
          << "sleep 0.1; i=$((i+1)); done;; esac\n";
    if (!oneAtATime) out << "case \"$2\" in *_c0_*)\n" << firstCycleWait << ";; esac\n";
    out << "ccx \"$@\"\nstatus=$?\n"
        << "echo \"end $2 $$ $(date +%s.%N)\" >> '" << log_.string() << "'\nexit $status\n";
    out.close();
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::ofstream(configuration) << "[User]\nSolver Program=" << program.string()
                                 << "\nScratch Directory=" << (dir / "scratch").string() << "\n";
    if (const char* previous = std::getenv("KESTRUM_CONFIG")) previous_ = previous;
    setenv("KESTRUM_CONFIG", configuration.c_str(), 1);
  }
  ~LoggingSolver() {
    if (previous_.empty())
      unsetenv("KESTRUM_CONFIG");
    else
      setenv("KESTRUM_CONFIG", previous_.c_str(), 1);
  }
  LoggingSolver(const LoggingSolver&) = delete;
  LoggingSolver& operator=(const LoggingSolver&) = delete;

  struct Solve {
    long pid = 0;
    double start = 0.0;
    double end = -1.0;  // -1: it never ended
  };
  // The solves by job name.
  std::map<std::string, Solve> Solves() const {
    std::map<std::string, Solve> solves;
    std::ifstream in(log_);
    std::string what, name;
    long pid = 0;
    double at = 0.0;
    while (in >> what >> name >> pid >> at) {
      if (what == "start") solves[name] = {pid, at, -1.0};
      if (what == "end") solves[name].end = at;
    }
    return solves;
  }

 private:
  std::filesystem::path log_;
  std::string previous_;
};

// Seconds since the epoch at which a file was last written; -1 when it is missing.
double WrittenAt(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return -1.0;
  return static_cast<double>(st.st_mtim.tv_sec) + 1e-9 * static_cast<double>(st.st_mtim.tv_nsec);
}

// The printed design-cycle lines, whole.
std::vector<std::string> CycleLines(const std::string& output) {
  std::vector<std::string> lines;
  const std::regex line(R"(Design cycle \d+:[^\n]*)");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    lines.push_back(it->str());
  return lines;
}

// The stress-limited run with the solves of each cycle (the design and its thickness step) side by
// side and with them taking turns: the same cycles, to the last digit of their history files.
// Side by side, the host answers a command while the first cycle's solves run, and each cycle's
// two solves overlap.
TEST(OptShapeRunScript, DesignsSolvedSideBySideGiveTheHistoryOfOneAtATime) {
  if (SolversSideBySide() < 2) GTEST_SKIP() << "this process may use one core: the host solves one design at a time";
  std::vector<std::string> histories[2];
  std::string historyFiles[2];  // every digit of every cycle, sensitivities too
  for (const bool oneAtATime : {true, false}) {
    SCOPED_TRACE(oneAtATime ? "one at a time" : "side by side");
    TempDir dir;
    // The DXF file is asked for once the first solve has started: side by side, the first cycle's
    // solves go on until the host has read the line after it.
    LoggingSolver solver(dir, oneAtATime ? "" : kestrum::test::untilTheHostShows(dir, "Command: WAIT$"), oneAtATime);
    kestrum::test::RunningHost host(dir, PlateStudy() + kStressLimit + "CAEP_OPT_SUBMIT\n@click IDOK\n");
    ASSERT_GE(host.waitsUntil([&] { return !solver.Solves().empty(); }), 0) << host.output();
    host.type("DXFOUT mid.dxf\nWAIT\nQUIT\nN\n");
    const int status = host.endedAfterItsWork();
    const ProgramRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, host.output()};
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "Shape optimization OptResults1 ended: converged")) << r.output;
    std::vector<std::string>& history = histories[oneAtATime ? 0 : 1];
    history = CycleLines(r.output);
    // The drawing's own history: the DXF file written mid-run took a copy of it as it was then.
    std::error_code none;
    for (const auto& entry :
         std::filesystem::directory_iterator(kestrum::test::unsavedDrawingFolder("Drawing1", dir / "scratch"), none))
      if (entry.path().extension() == ".hst") historyFiles[oneAtATime ? 0 : 1] = kestrum::test::readFile(entry.path());

    // Design d of cycle k is the job "..._c<k>_<d>": 0 the design, 1 its step.
    const std::map<std::string, LoggingSolver::Solve> solves = solver.Solves();
    ASSERT_EQ(solves.size(), 2 * history.size()) << r.output;
    for (const auto& [name, solve] : solves) {
      EXPECT_GT(solve.end, solve.start) << name;
      if (name.back() != '0') continue;
      const auto step = solves.find(name.substr(0, name.size() - 1) + "1");
      ASSERT_NE(step, solves.end()) << name;
      const bool overlap = step->second.start < solve.end && solve.start < step->second.end;
      EXPECT_EQ(overlap, !oneAtATime) << name;
    }
    if (oneAtATime) continue;
    double firstStart = 1e300, firstEnd = 1e300;
    for (const auto& [name, solve] : solves) {
      firstStart = std::min(firstStart, solve.start);
      firstEnd = std::min(firstEnd, solve.end);
    }
    const double served = WrittenAt(dir / "mid.dxf");
    EXPECT_GT(served, firstStart) << "DXFOUT came after the first solves started";
    EXPECT_LT(served, firstEnd) << "DXFOUT was served while they ran";
  }
  ASSERT_GE(histories[0].size(), 2u);
  EXPECT_EQ(histories[0], histories[1]);
  EXPECT_TRUE(has(historyFiles[0], "sensitivity")) << historyFiles[0];
  EXPECT_EQ(historyFiles[0], historyFiles[1]);
}

// The designs' results are checked beside the host: while a cycle's checks are held (the solve
// module's SOLVECHECKHOLD), a WAIT of 12 s lasts its 12 s and returns while they are still held,
// and the run says what it does once per 10 s of it, naming the designs it checks, instead of
// falling silent for as long as they take. Let go, the run goes on to its end.
TEST(OptShapeRunScript, ADesignsLongChecksLeaveTheRunSayingWhatItDoes) {
  TempDir dir;
  const std::filesystem::path go = dir / "go";
  const std::filesystem::path held = go.string() + ".checking";
  kestrum::test::RunningHost host(
      dir, kestrum::test::CantileverPlateStudy(kestrum::test::arxLoadLines({"solve_module"})) + "SOLVECHECKHOLD\n" +
               go.string() + "\n" + kShortSubmit);
  ASSERT_GE(host.waitsUntil([&] { return kestrum::test::countOf(kestrum::test::readFile(held), "\n") == 2; }), 0)
      << "the first cycle's design and its step\n"
      << host.output();
  const auto typed = std::chrono::steady_clock::now();
  ASSERT_TRUE(host.type("WAIT 12\n"));
  ASSERT_TRUE(host.waitsAfter("WAIT 12", 1)) << host.output();
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count();
  EXPECT_GE(waited, 12.0) << "WAIT 12 lasted " << waited << " s";
  // It returned while the checks were held (they are let go only below): it did not wait for them.
  EXPECT_FALSE(std::filesystem::exists(go));
  EXPECT_EQ(kestrum::test::countOf(kestrum::test::readFile(held), "\n"), 2) << "no check held since";
  const std::string output = host.output();
  const std::size_t at = output.find("Command: WAIT 12\n");
  const std::string during = output.substr(at, output.find("Command: ", at + 1) - at);
  EXPECT_TRUE(std::regex_search(during, std::regex(": cycle 0, checking the results of 2 designs, \\d+ s\n")))
      << during;
  std::ofstream(go) << "go\n";
  host.type("WAIT\nQUIT\nN\n");
  const int status = host.endedAfterItsWork();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << host.output();
  EXPECT_TRUE(has(host.output(), "Shape optimization OptResults1 ended")) << host.output();
}

// A drawing closed mid-run, once the cycle's solvers have started (the design and its step, side
// by side, or the design alone on one core), stops them at once: none ends on its own (each waits
// for the host to read QUIT before it solves, so a host that waited for them would wait for ever),
// and none is left running.
TEST(OptShapeRunScript, ClosingTheDrawingMidRunStopsEverySolver) {
  TempDir dir;
  LoggingSolver solver(dir, kestrum::test::untilTheHostShows(dir, "Command: QUIT$"), false);
  kestrum::test::RunningHost host(dir, PlateStudy() + "CAEP_OPT_SUBMIT\n@click IDOK\n");
  const std::size_t started = static_cast<std::size_t>(SolversSideBySide());
  ASSERT_GE(host.waitsUntil([&] { return solver.Solves().size() == started; }), 0) << host.output();
  // Gone once the drawing has closed, while the host still runs: not merely ended with the host.
  host.type("CLOSE\nN\nWAIT\n");
  ASSERT_TRUE(host.waitsAfter("WAIT", 1)) << host.output();
  for (const auto& [name, solve] : solver.Solves())
    EXPECT_NE(::kill(static_cast<pid_t>(solve.pid), 0), 0) << name << " runs on after the drawing closed";
  host.type("QUIT\nN\n");
  const int status = host.ended();
  const ProgramRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, host.output()};
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::map<std::string, LoggingSolver::Solve> solves = solver.Solves();
  EXPECT_EQ(solves.size(), started) << "the solvers running when the drawing was closed\n" << r.output;
  for (const auto& [name, solve] : solves) {
    EXPECT_LT(solve.end, 0.0) << name << " ended on its own";
    EXPECT_NE(::kill(static_cast<pid_t>(solve.pid), 0), 0) << name << " still runs";
  }
}
// A running shape job says which cycle it is on, as a Concept job does: its Explorer item while the
// starting design's solvers run (each waits for the host to read QUIT first; the Explorer is
// opened once they have started) reads "Pending - cycle 0, N s".
TEST(OptShapeRunScript, ARunningJobNamesItsCycle) {
  TempDir dir;
  LoggingSolver solver(dir, kestrum::test::untilTheHostShows(dir, "Command: QUIT$"), false);
  kestrum::test::RunningHost host(dir, PlateStudy() + "CAEP_OPT_SUBMIT\n@click IDOK\n");
  const std::size_t started = static_cast<std::size_t>(SolversSideBySide());
  ASSERT_GE(host.waitsUntil([&] { return solver.Solves().size() == started; }), 0) << host.output();
  host.type(kExplorer + std::string("CLOSE\nN\nWAIT\nQUIT\nN\n"));
  const int status = host.ended();
  const ProgramRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, host.output()};
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::size_t shown = r.output.find("Command: CAEP_EXPLORER");
  ASSERT_NE(shown, std::string::npos) << r.output;
  EXPECT_TRUE(has(r.output.substr(shown), ": Pending - cycle 0, ")) << r.output;
}
}  // namespace

// A running shape job advances while the host merely waits by the clock (timed WAITs, no bare
// WAIT for the job's end, no Explorer): its cycles come one after another, each step starting when
// the last has ended. The test types one WAIT 1 at a time until two cycles have been printed, so
// however slow the build, the host has waited long enough.
TEST(OptShapeRunScript, CyclesAdvanceWhileTheHostMerelyWaits) {
  TempDir dir;
  kestrum::test::RunningHost host(dir, PlateStudy() + kStressLimit + kShortSubmit);
  const int waits = host.waitsUntil([&] { return Cycles(host.output()).size() >= 2; });
  host.type("PARAM list\nWAIT\nQUIT\nN\n");
  const int status = host.ended();
  const std::string output = host.output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  const std::size_t bare = output.find("Command: PARAM list");
  ASSERT_NE(bare, std::string::npos) << output;
  EXPECT_GE(waits, 0) << output;
  EXPECT_GE(Cycles(output.substr(0, bare)).size(), 2u) << output;
  EXPECT_TRUE(has(output, "Shape optimization OptResults1 ended")) << output;
}
