// The shipped shape optimisation demo (data/demo/opt_shape.scr) in the host program, all through
// the optimisation wizard: the plate driven by the "Designer" globals Width and HoleD, least mass
// with von Mises at the hole below 100 MPa, run for real. The mass falls while the stress limit,
// slack at the start, becomes active; the results page's poll offers "&Results" once the run has
// ended; the wizard reopens on the results step, whose first page says how the run ended (its
// message, cycle count and final values); the history and sensitivity are drawn and written as the
// run's cycles; the results sheet animates the plate's way from the starting design onto the final
// one, whose shape the results window then shows at its true size; the update page writes the
// final cycle to the globals and U takes them back. The mesh is refined at the hole, so that the
// answer keeps its limit on a far finer mesh too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Study.h"
#include "fea/OptModel.h"
#include "png_image.h"
#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::shownWindows;
using kestrum::test::TempDir;

struct Cycle {
  double width, hole, mass, maxConstraint;
};

std::vector<Cycle> PrintedCycles(const std::string& output) {
  std::vector<Cycle> cycles;
  const std::regex line(
      R"(Design cycle \d+: Width = ([-0-9.e+]+) HoleD = ([-0-9.e+]+), objective ([-0-9.e+]+), maximum constraint ([-0-9.e+]+))");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    cycles.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return cycles;
}

// The values "PARAM list" printed for a global, in order.
std::vector<double> Listed(const std::string& output, const std::string& global) {
  std::vector<double> values;
  const std::regex line("Designer " + global + R"( = ([-0-9.e+]+))");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    values.push_back(std::stod((*it)[1]));
  return values;
}

// The values of one series of a graph's text, by cycle.
std::vector<double> Series(const std::string& report, const std::string& name) {
  std::vector<double> values;
  const std::size_t at = report.find("Series\t" + name + "\t");
  if (at == std::string::npos) return values;
  std::size_t line = report.find('\n', at) + 1;
  while (line < report.size() && report[line] != '\n' && report.compare(line, 6, "Series") != 0) {
    int cycle = 0;
    double value = 0;
    if (std::sscanf(report.c_str() + line, "%d\t%lf", &cycle, &value) == 2) values.push_back(value);
    const std::size_t next = report.find('\n', line);
    if (next == std::string::npos) break;
    line = next + 1;
  }
  return values;
}

// The demo's plate (200 x `width` x 10 mm, the hole of `hole` mm in its middle) pulled with the
// demo's 20 kN, solved on a mesh far finer than the demo's around the hole and held on rollers, so
// that no clamped corner competes with the hole: the peak von Mises stress, in MPa.
double FineMeshVonMises(double width, double hole, const TempDir& dir) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::setprecision(9) << "geometry plate-with-hole 0.2 " << width * 1e-3 << " 0.01 "
       << hole * 0.5e-3  // its radius
       << "\nmaterial S275 2.1e11 0.3 7850\nanalysis static\nmesh 0.01\nrefine curved 0.001\n"
          "restrain x=min free y z\nrestrain y=min free x z\nrestrain z=min free x y\nforce x=max 20000 0 0\n";
  const std::filesystem::path file = dir.path() / "fine.study";
  const kestrum::Result<study::Description> description = study::ParseStudy(text.str(), file);
  if (!description) return ADD_FAILURE() << description.problem().Describe(), std::nan("");
  const kestrum::Result<study::Summary> solved = study::Run(*description, dir.path() / "fine");
  if (!solved) return ADD_FAILURE() << solved.problem().Describe(), std::nan("");
  return solved->maxVonMises * 1e-6;
}

std::string Fixed(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// After the run, on the results step: ways of leaving it without applying the update, each with a
// drawing saved after it.
const std::string kResultsStep = "CAEP_OPT_WIZARD\n@click IDC_OPT_WIZ_STEP\n";
const std::string kUpdatePage = kResultsStep + "@click ID_WIZNEXT\n@click IDC_ORW_UPDATE\n@click ID_WIZNEXT\n";
const struct {
  const char* what;
  std::string lines;
} kLeave[] = {
    {"cancel on the exit page", kResultsStep + "@click IDCANCEL\n"},
    {"back on the exit page", kResultsStep + "@click ID_WIZBACK\n"},
    {"cancel on the update page", kUpdatePage + "@click IDCANCEL\n"},
    {"back from the update page to the exit page, cancel",
     kUpdatePage + "@click ID_WIZBACK\n@click ID_WIZBACK\n@click IDCANCEL\n"},
    {"a history written, finish",
     kResultsStep + "@click ID_WIZNEXT\n@click ID_WIZNEXT\n@click IDC_RES_OPT_HIST_OBJECTIVE\n@click ID_WIZNEXT\n"
                    "@click ID_WIZNEXT\n@click IDC_RES_OPT_FILE_CHOICE\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n"},
};
// The answers to the update page's question once the simulation model is solved, and the undo
// steps each leaves: a cancelled update changes nothing, so U after it would take back the solve.
const struct {
  const char* answer;
  bool written, resultsKept;
  int undoSteps;
} kApply[] = {{"IDCANCEL", false, true, 0}, {"IDNO", true, true, 1}, {"IDYES", true, false, 1}};

// The script lines of the update-page case, which goes on where the demo ends: the globals listed,
// the results step visited and the drawing saved, each way of leaving, a solve of the simulation
// model, then each answer to applying the last cycle.
std::string UpdatePageLines() {
  std::string script = "PARAM list\n" + kResultsStep + "@click IDCANCEL\n@click IDOK\nSAVEAS before.dwg\n";
  for (std::size_t i = 0; i < std::size(kLeave); ++i)
    script += kLeave[i].lines + "@click IDOK\nSAVEAS leave" + std::to_string(i) + ".dwg\n";
  script +=
      "CAEP_ANALYZE\n@click IDOK\nWAIT\nCAEP_EXPLORER\n"
      "@dblclick IDC_EXPLORER_TREE \"Analysis Job PlateJob1: Completed\"\n@menu Close\n";
  for (const auto& row : kApply) {
    script += kUpdatePage + "@click ID_WIZNEXT\n@click " + row.answer +
              "\n@click ID_WIZFINISH\n@click IDOK\nPARAM list\nCAEP_EXPLORER\n@show\n@menu Close\n";
    for (int step = 0; step < row.undoSteps; ++step) script += "U\n";
  }
  return script + "PARAM list\n";
}

// The run takes minutes under the sanitizers, so the host runs once for both cases: the demo with
// the Explorer shown at its end, then the update-page case's lines. "WAIT 0", which neither
// part holds, marks where the second part's output begins.
class OptShapeDemoScript : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string script = kestrum::test::shippedScriptUpTo("data/demo/opt_shape.scr", "");
    script.erase(script.rfind("QUIT\n"));
    script += "CAEP_EXPLORER\n@show\n@menu Close\n" + std::string(kSecondPart) + UpdatePageLines() + "QUIT\nN\n";
    dir_ = std::make_unique<TempDir>();
    run_ = kestrum::test::runHostScript(*dir_, script);
    const std::size_t second = run_.output.find(kSecondPartEcho);
    demoOutput_ = run_.output.substr(0, second);
    updateOutput_ = second == std::string::npos ? std::string() : run_.output.substr(second);
  }
  static void TearDownTestSuite() { dir_.reset(); }

  static constexpr const char* kSecondPart = "WAIT 0\n";
  static constexpr const char* kSecondPartEcho = "Command: WAIT 0";
  static inline std::unique_ptr<TempDir> dir_;
  static inline ProgramRun run_;
  static inline std::string demoOutput_, updateOutput_;
};

TEST_F(OptShapeDemoScript, TheWizardsRunLowersTheMassUntilTheStressLimitBindsAndItsResultsStepShowsAndAppliesIt) {
  const TempDir& dir = *dir_;
  const ProgramRun r{run_.exitCode, demoOutput_};
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  EXPECT_FALSE(has(r.output, "line(s) failed")) << r.output;
  EXPECT_FALSE(has(r.output, "no final shape")) << r.output;
  // Run from a build without its solver program, the cycles' solves run the system's CalculiX,
  // which the command line says once; no box stops the run to say it.
  EXPECT_FALSE(has(r.output, "message box [Kestrum Inside] The analysis")) << r.output;
  if (kestrum::test::solverProgramHidden()) {
    EXPECT_EQ(kestrum::test::countOf(r.output, kestrum::test::missingSolverProgramWords()), 1) << r.output;
  }

  // Objective and constraint: the mass falls; the limit, slack at the start, ends near binding.
  const std::vector<Cycle> cycles = PrintedCycles(r.output);
  ASSERT_GE(cycles.size(), 3u) << r.output;
  const Cycle& first = cycles.front();
  const Cycle& last = cycles.back();
  EXPECT_EQ(first.width, 100.0);
  EXPECT_EQ(first.hole, 30.0);
  EXPECT_LT(first.maxConstraint, -0.2) << "the stress starts well below the limit";
  EXPECT_LT(last.mass, 0.8 * first.mass);
  EXPECT_LT(std::abs(last.maxConstraint), 0.15) << "the stress limit is active at the end";
  EXPECT_GE(last.width, 70.0);
  EXPECT_LE(last.hole, 40.0);
  // The demo's mesh is fine enough for its limit: its answer, solved again on a far finer mesh,
  // keeps von Mises at the hole within the 100 MPa limit and the tolerance the run allows it.
  const double limit = 100.0, allowed = limit * (1 + OptParameters().constraintViolatedTolerance);
  EXPECT_LE(FineMeshVonMises(last.width, last.hole, dir), allowed) << "Width " << last.width << " HoleD " << last.hole;

  // Solve keeps the default stress result set; the poll offers the results once the run ended;
  // the wizard reopens on the results step, which reads the ended run.
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 6u) << r.output;
  EXPECT_TRUE(has(shown[0], "*StressResultSet")) << shown[0];
  EXPECT_TRUE(has(shown[1], "button 1046 IDC_OPT_WIZ_STEP \"&Results\" default focus")) << shown[1];
  EXPECT_TRUE(has(shown[2], "*6. Results Processing")) << shown[2];
  EXPECT_TRUE(has(shown[2], "page 326 \"6. Results Processing\"\n")) << shown[2];
  const int n = static_cast<int>(cycles.size()) - 1;
  EXPECT_TRUE(has(shown[3], "page 349 \"Optimization Results\"\n")) << shown[3];
  std::smatch ended;
  ASSERT_TRUE(std::regex_search(r.output, ended, std::regex("Shape optimization \\w+ ended: ([^\n@]+)"))) << r.output;
  // Every design carries the starting mesh, so its answers hold no mesh noise: the run converges.
  const std::string message = ended[1].str();
  EXPECT_EQ(message.rfind("converged", 0), 0u) << message;
  // Converged a little over the limit, the run says by how much and what it accepts.
  const std::string over = "; the final design exceeds a constraint limit by ";
  const std::size_t at = message.find(over);
  if (last.maxConstraint > 0) {
    ASSERT_NE(at, std::string::npos) << message;
    // An excess below the figure's last digit reads "less than 0.001 %".
    const std::string by = message.substr(at + over.size());
    if (by.rfind("less than 0.001 %", 0) == 0)
      EXPECT_LT(100 * last.maxConstraint, 0.001) << message;
    else
      EXPECT_NEAR(std::stod(by), 100 * last.maxConstraint, 0.005 * 100 * last.maxConstraint) << message;
    EXPECT_TRUE(has(message, " % (the run accepts up to 0.3 %)")) << message;
  } else {
    EXPECT_EQ(at, std::string::npos) << message;
  }
  EXPECT_TRUE(has(
      shown[3], "static 1164 IDC_ORW_MESSAGE \"" + message + " Number of design cycles: " + std::to_string(n) + ".\""))
      << shown[3];
  EXPECT_TRUE(has(shown[3], " " + Fixed(last.mass, 2) + " kg")) << shown[3];
  EXPECT_TRUE(has(shown[3], "Width  " + Fixed(last.width, 2) + " mm")) << shown[3];
  EXPECT_TRUE(has(shown[3], "HoleD  " + Fixed(last.hole, 2) + " mm")) << shown[3];

  // The history and sensitivity as text: every cycle of the run, in order.
  const std::string history = kestrum::test::readFile(dir.path() / "opt-shape-history.txt");
  const std::vector<double> widths = Series(history, "Width"), holes = Series(history, "HoleD");
  ASSERT_EQ(widths.size(), cycles.size()) << history;
  ASSERT_EQ(holes.size(), cycles.size()) << history;
  for (std::size_t k = 0; k < cycles.size(); ++k) {
    EXPECT_NEAR(widths[k], cycles[k].width, 1e-3 * cycles[k].width) << k;
    EXPECT_NEAR(holes[k], cycles[k].hole, 1e-3 * cycles[k].hole) << k;
  }
  const std::string sensitivity = kestrum::test::readFile(dir.path() / "opt-shape-sensitivity.txt");
  const std::vector<double> perWidth = Series(sensitivity, "Objective / Width");
  ASSERT_EQ(perWidth.size(), cycles.size()) << sensitivity;
  // The mass per mm of width: density times length times thickness, 7850 kg/m3 x 0.2 m x 0.01 m.
  for (double d : perWidth) EXPECT_NEAR(d, 7850.0 * 0.2 * 0.01 * 1e-3, 1e-5);
  EXPECT_FALSE(Series(sensitivity, "Objective / HoleD").empty()) << sensitivity;

  // The run leaves its final shape, the starting mesh carried onto the final design, as the
  // model-shape set named as the run: the results sheet has its Animation page (the script selects
  // it without a failed line), and after OK the results window shows it at its true size.
  EXPECT_TRUE(has(r.output,
                  "window \"Results Processor\" size 800x400\n\nResult set: OptResults1\nLoad Case 1\n"
                  "Deformed x 1\n"))
      << r.output;

  // The pictures of the graph windows, the animation and the final shape: drawn, not blank.
  for (const char* file :
       {"opt-shape-history.png", "opt-shape-sensitivity.png", "opt-shape-animation.png", "opt-shape-final.png"}) {
    AcGiImage image;
    ASSERT_TRUE(kestrum::test::readPng(dir.path() / file, image)) << file;
    int drawn = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) drawn += image.at(x, y) == kAcGiBackground ? 0 : 1;
    EXPECT_GT(drawn, image.width * image.height / 50) << file;
  }

  // The update page offers the starting design and every cycle, the last chosen; with the mesh to
  // follow the geometry it asks first whether the model's results, the final shape among them, may
  // go; Yes writes that cycle to the globals and U takes the starting ones back.
  EXPECT_TRUE(has(shown[4], "page 356 \"Results Wizard - Model Update\"\n")) << shown[4];
  EXPECT_TRUE(has(shown[4], "[Initial design|Design cycle 1|")) << shown[4];
  EXPECT_TRUE(has(shown[4], "*Design cycle " + std::to_string(n) + "]")) << shown[4];
  EXPECT_EQ(kestrum::test::countOf(r.output, "message box [Kestrum Inside] Updating the mesh will delete"), 1)
      << r.output;
  const std::vector<double> width = Listed(r.output, "Width"), hole = Listed(r.output, "HoleD");
  ASSERT_EQ(width.size(), 3u) << r.output;
  ASSERT_EQ(hole.size(), 3u) << r.output;
  EXPECT_EQ(width[0], 100.0);
  EXPECT_NEAR(width[1], last.width, 1e-3);
  EXPECT_NEAR(hole[1], last.hole, 1e-3);
  EXPECT_EQ(width[2], 100.0);
  EXPECT_EQ(hole[2], 30.0);

  // The final design is a model of its own below the run, its mesh the starting one carried onto it.
  EXPECT_TRUE(has(shown[5], "            +Shape_OptResults1 [")) << shown[5];
}

// After the run, on the results step: leaving it without applying saves the drawing byte for byte
// as before. With the simulation model solved, applying the last cycle asks whether its results
// may go with a remade mesh: Cancel writes nothing, No writes the globals and keeps the results,
// Yes writes them and removes the results; U takes each back.
TEST_F(OptShapeDemoScript, TheUpdatePageAppliesACycleByTheAnswerAndLeavingWithoutApplyingChangesNothing) {
  const TempDir& dir = *dir_;
  const ProgramRun r{run_.exitCode, updateOutput_};
  ASSERT_FALSE(r.output.empty()) << run_.output;
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  EXPECT_FALSE(has(r.output, "line(s) failed")) << r.output;

  const std::string before = kestrum::test::readFile(dir.path() / "before.dwg");
  ASSERT_FALSE(before.empty()) << r.output;
  for (std::size_t i = 0; i < std::size(kLeave); ++i)
    EXPECT_TRUE(before == kestrum::test::readFile(dir.path() / ("leave" + std::to_string(i) + ".dwg")))
        << kLeave[i].what << ": the drawing is byte-identical";

  const std::vector<Cycle> cycles = PrintedCycles(demoOutput_);
  ASSERT_GE(cycles.size(), 2u) << demoOutput_;
  EXPECT_EQ(kestrum::test::countOf(r.output, "message box [Kestrum Inside] Updating the mesh will delete"),
            static_cast<int>(std::size(kApply)))
      << r.output;
  const std::vector<double> width = Listed(r.output, "Width"), hole = Listed(r.output, "HoleD");
  ASSERT_EQ(width.size(), std::size(kApply) + 2) << r.output;
  ASSERT_EQ(hole.size(), width.size()) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), std::size(kApply)) << r.output;
  for (std::size_t i = 0; i < std::size(kApply); ++i) {
    SCOPED_TRACE(kApply[i].answer);
    EXPECT_NEAR(width[i + 1], kApply[i].written ? cycles.back().width : 100.0, 1e-3);
    EXPECT_NEAR(hole[i + 1], kApply[i].written ? cycles.back().hole : 30.0, 1e-3);
    EXPECT_EQ(has(shown[i], "PlateStress*"), kApply[i].resultsKept) << shown[i];
  }
  EXPECT_EQ(width.back(), 100.0) << "U takes the cycle back";
  EXPECT_EQ(hole.back(), 30.0);
}

}  // namespace
