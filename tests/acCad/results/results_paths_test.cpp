// The results window, the results sheet and the design doctor as a designer uses them, on the
// sample assembly solved once: the bracket (Al_6061-T6) tied to the plate (S275) by a mating
// relation, the plate clamped at its left end, 1000 N down on the upright. Shown again after
// another quantity, the stress keeps its averaging, so the window, its VRML scene and the summary
// say the same peak; what the sheet's Advanced dialogs set is drawn by Apply as the closed sheet
// draws it; the doctor holds each material's own yield and judges the factor of safety by it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "assembly_fixture.h"
#include "png_image.h"
#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

const std::string kAssembly = results_fixture::SolvedAssembly("Al_6061-T6");

// Von Mises without the default factor of safety; then Displacement; then Stress again, switched
// to Displacement and back within that sheet too. The window, a VRML scene and the summary after.
const char kStressAgain[] =
    "CAEP_RESULTS_TAB\n"
    "@click IDC_RES_ADVANCED\n"
    "@check IDC_RANGE_FOS off\n"
    "@click IDOK\n"
    "@click IDOK\n"
    "WINDOWS show \"Results Processor\"\n"
    "CAEP_RESULTS_TAB\n"
    "@select IDC_RES_DATASET Displacement\n"
    "@click IDOK\n"
    "CAEP_RESULTS_TAB\n"
    "@select IDC_RES_DATASET Stress\n"
    "@show IDC_RES_AVERAGE\n"
    "@select IDC_RES_DATASET Displacement\n"
    "@select IDC_RES_DATASET Stress\n"
    "@select IDC_RES_COMPONENT \"Von Mises\"\n"
    "@show IDC_RES_AVERAGE\n"
    "@click IDOK\n"
    "WINDOWS show \"Results Processor\"\n"
    "CAEP_WRITE_VRML\n"
    "@set IDC_VRML_FILE shown.wrl\n"
    "@click IDOK\n"
    "CAEP_WRITE_SUMMARY\n"
    "@set IDC_SUMMARY_FILE summary.txt\n"
    "@check IDC_SUMMARY_HTML off\n"
    "@check IDC_SUMMARY_RESULTS Stress on\n"
    "@click IDOK\n";

// Each page's Advanced dialog, then Apply: the picture while the sheet is open, then the sheet
// closed with "Results Off" and the same window drawn from the view.
struct AdvancedPage {
  const char* name;
  const char* lines;  // from the page's tab to the dialog's OK
};
const AdvancedPage kAdvancedPages[] = {
    {"deformed",
     "@select IDC_SHEET_TABS \"Deformed Geometry\"\n@check IDC_RES_SHOW on\n@click IDC_RES_ADVANCED\n"
     "@check IDC_DG_FACTOR on\n@set IDC_DG_VALUE 250\n@click IDOK\n"},
    {"color",
     "@select IDC_SHEET_TABS \"Color Display\"\n@click IDC_RES_ADVANCED\n@check IDC_RANGE_MIN_MAX on\n"
     "@set IDC_RANGE_MIN 0\n@set IDC_RANGE_MAX 10\n@click IDOK\n"},
    {"symbol",
     "@select IDC_SHEET_TABS \"Symbol Display\"\n@check IDC_RES_SHOW on\n@select IDC_RES_DATASET Displacement\n"
     "@check IDC_SYM_NODES on\n@click IDC_RES_ADVANCED\n@check IDC_SYM_PERCENT on\n@set IDC_SYM_VALUE 5\n"
     "@select IDC_SYM_COLOR Green\n@click IDOK\n"},
};

std::string AdvancedThenApply() {
  std::string lines;
  for (const AdvancedPage& page : kAdvancedPages)
    lines += std::string("CAEP_RESULTS_TAB\n") + page.lines + "@click ID_APPLY_NOW\n@png \"Results Processor\" " +
             page.name + "-applied.png\n@click IDCANCEL\nWINDOWS show \"Results Processor\"\n" +
             "WINDOWS png \"Results Processor\" " + page.name + "-closed.png\n";
  return lines;
}

// The doctor's material list: each material's own yield shown as it is chosen; 4 N/mm^2 typed for
// the aluminium, S275 chosen and Next; the factor of safety's diagnosis.
const char kDoctor[] =
    "CAEP_SIM_DOCTOR\n"
    "@show IDC_DOC_MATERIAL\n"
    "@select IDC_DOC_MATERIAL S275\n"
    "@show IDC_DOC_YIELD\n"
    "@select IDC_DOC_MATERIAL Al_6061-T6\n"
    "@show IDC_DOC_YIELD\n"
    "@set IDC_DOC_YIELD 4\n"
    "@select IDC_DOC_MATERIAL S275\n"
    "@show IDC_DOC_YIELD\n"
    "@click ID_WIZNEXT\n"
    "@wait 2\n"
    "@select IDC_DOC_LIST \"Factor Of Safety/Animation\"\n"
    "@click IDC_DOC_DIAGNOSIS\n"
    "@show\n"
    "@click IDOK\n"
    "@click ID_WIZFINISH\n";

// The number after `label` in `text` from `start`, or NaN.
double After(const std::string& text, const std::string& label, std::size_t start = 0) {
  const std::size_t at = text.find(label, start);
  return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size()));
}

// Where the output of the n-th (0-based) line starting `line` begins, or npos.
std::size_t NthEcho(const std::string& output, const std::string& line, int n) {
  std::size_t at = 0;
  for (int i = 0; i <= n; ++i) {
    at = output.find(line, i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return at;
  }
  return at;
}

// The host runs once for every case: the solve takes a while under the sanitizers.
class ResultsPaths : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    const std::string solveModule =
        "ARXLOAD " + kestrum::test::buildPath("tests/modules/solve_module.so").string() + "\n";
    run_ = kestrum::test::runHostScript(*dir_, kestrum::test::arxLoadLines() + kAssembly + solveModule + "SOLVESHOW\n" +
                                                   kStressAgain + AdvancedThenApply() + kDoctor + "QUIT\nN\n");
  }
  static void TearDownTestSuite() { dir_.reset(); }

  static inline std::unique_ptr<TempDir> dir_;
  static inline ProgramRun run_;
};

TEST_F(ResultsPaths, TheScriptRunsCleanly) {
  EXPECT_EQ(run_.exitCode, 0) << run_.output;
  EXPECT_EQ(run_.output.find("General Error"), std::string::npos) << run_.output;
  EXPECT_NE(run_.output.find("Job AssemblyJob1 completed."), std::string::npos) << run_.output;
}

// Stress shown again after Displacement is averaged as before: the window's peak is the first
// one, the solve's largest nodal von Mises; the VRML scene written next and the summary say it.
TEST_F(ResultsPaths, StressShownAgainKeepsItsAveraging) {
  const std::string& out = run_.output;
  const double solved = After(out, "Maximum von Mises stress: ");
  const std::size_t first = NthEcho(out, "Stress (Von Mises) [N/mm^2]", 0);
  const std::size_t again = NthEcho(out, "Stress (Von Mises) [N/mm^2]", 1);
  ASSERT_NE(again, std::string::npos) << out;
  const double firstPeak = After(out, "Max ", first);
  EXPECT_NEAR(firstPeak, solved, 1e-3 * solved) << "the window shows four digits";
  EXPECT_DOUBLE_EQ(After(out, "Max ", again), firstPeak) << out;

  for (int n : {0, 1}) {
    const std::size_t shown = NthEcho(out, "check 3301 IDC_RES_AVERAGE", n);
    ASSERT_NE(shown, std::string::npos) << out;
    EXPECT_EQ(out.substr(shown, out.find('\n', shown) - shown),
              "check 3301 IDC_RES_AVERAGE \"&Average Values\" checked")
        << n;
  }

  const std::string scene = kestrum::test::readFile(dir_->path() / "shown.wrl");
  ASSERT_NE(scene.find("Stress (Von Mises)"), std::string::npos) << scene.substr(0, 400);
  EXPECT_DOUBLE_EQ(After(scene, "Max "), firstPeak) << scene.substr(0, 400);
  const std::string summary = kestrum::test::readFile(dir_->path() / "summary.txt");
  const std::size_t vonMises = summary.find("Von Mises:");
  ASSERT_NE(vonMises, std::string::npos) << summary;
  EXPECT_NEAR(After(summary, "maximum ", vonMises), solved, 1e-5 * solved) << summary;
}

// Apply draws what each page's Advanced dialog set, as the window draws it once the sheet is
// closed: the deformation scaled 250 times, bands from 0 to 10, green arrows at the nodes.
TEST_F(ResultsPaths, ApplyDrawsWhatTheAdvancedDialogsSet) {
  const std::string& out = run_.output;
  for (int i = 0; i < 3; ++i) {
    const std::string name = kAdvancedPages[i].name;
    SCOPED_TRACE(name);
    AcGiImage applied, closed;
    ASSERT_TRUE(kestrum::test::readPng(dir_->path() / (name + "-applied.png"), applied));
    ASSERT_TRUE(kestrum::test::readPng(dir_->path() / (name + "-closed.png"), closed));
    EXPECT_EQ(kestrum::test::differingPixels(applied, closed), 0);
    const std::size_t shown = NthEcho(out, "Command: WINDOWS show \"Results Processor\"", 2 + i);
    ASSERT_NE(shown, std::string::npos) << out;
    const std::string window = out.substr(shown, out.find("Command:", shown + 1) - shown);
    EXPECT_NE(window.find("Deformed x 250"), std::string::npos) << window;
    if (name != "deformed") {
      EXPECT_NE(window.find("Bands: 0 "), std::string::npos) << window;
      EXPECT_NE(window.find(" 10 and above"), std::string::npos) << window;
    }
    if (name == "symbol") {
      EXPECT_NE(window.find(" at nodes"), std::string::npos) << window;
    }
  }
}

// The yield field shows the chosen material's own yield; a value typed stays with the material
// shown when it was typed. The doctor's smallest factor of safety is then the aluminium's typed
// yield over the bracket's peak stress (the plate keeps its 275 N/mm^2).
TEST_F(ResultsPaths, TheDoctorsYieldFollowsTheMaterialChosen) {
  const std::string& out = run_.output;
  const std::size_t doctor = out.find("Command: CAEP_SIM_DOCTOR");
  ASSERT_NE(doctor, std::string::npos) << out;
  EXPECT_NE(out.find("IDC_DOC_MATERIAL \"Al_6061-T6\" [*Al_6061-T6|S275]", doctor), std::string::npos) << out;
  const double shown[] = {275, 276, 275};
  std::size_t at = doctor;
  for (double yield : shown) {
    at = out.find("edit 1580 IDC_DOC_YIELD \"", at + 1);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_DOUBLE_EQ(After(out, "IDC_DOC_YIELD \"", at), yield) << out.substr(at, 60);
  }
  const double bracket = After(out, "Maximum von Mises stress in Al_6061-T6: ");
  const double plate = After(out, "Maximum von Mises stress in S275: ");
  ASSERT_GT(bracket, 0.0) << out;
  ASSERT_GT(plate, 0.0) << out;
  const double expected = std::min(4.0 / bracket, 275.0 / plate);
  EXPECT_NEAR(After(out, "The minimum factor of safety is ", doctor), expected, 1e-5 * expected) << out;
}

}  // namespace
