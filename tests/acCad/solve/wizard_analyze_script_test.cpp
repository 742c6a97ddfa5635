// The guide's Analyze step in the host program, driven by the shipped "@" script: the analyze
// wizard takes the library's steel, meshes the picked solid at the typed size, submits the study,
// and after WAIT the job's results agree with the same study run by the study tool; the step's
// tab is marked. Cancel on the element-size page leaves the drawing without a mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Study.h"
#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

std::string ShippedScript() { return kestrum::test::shippedScriptUpTo("data/demo/guided_analyze.scr", ""); }

// The shipped script up to (not including) the line that starts with `line`, then `tail`.
std::string ShippedUpTo(const std::string& line, const std::string& tail) {
  return kestrum::test::shippedScriptUpTo("data/demo/guided_analyze.scr", line) + tail;
}

constexpr double kMetresPerMillimetre = 1e-3;
constexpr double kPascalsPerMegapascal = 1e6;

TEST(WizardAnalyzeScript, TheGuidesAnalyzeStepSolvesTheSameStudyAndMarksItsTab) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, ShippedScript());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
  // The element-size page offers the engine's estimate in the drawing's millimetres.
  EXPECT_NE(run.output.find("page 145 \"Select an Element Size\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("static 1272 IDC_AMG_SIZE_UNIT \"mm\""), std::string::npos) << run.output;
  const std::size_t guide = run.output.find("dialog \"Stress Wizard\"", run.output.find("Command: WAIT"));
  ASSERT_NE(guide, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("6. Analyze (image 6)", guide), std::string::npos) << run.output.substr(guide, 400);

  const std::string summary = kestrum::test::readFile(dir / "guided-analyze.txt");
  ASSERT_FALSE(summary.empty()) << run.output;
  EXPECT_NE(summary.find("SubModel1: S275"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Pull: Face Total Force (1000, 0, 0) N on face"), std::string::npos) << summary;
  const auto studyFile = kestrum::test::sourcePath("data/studies/plate_hole_guided.study");
  auto description = study::ParseStudy(kestrum::test::readFile(studyFile), studyFile);
  ASSERT_TRUE(description) << description.problem().Describe();
  auto solved = study::Run(*description, dir / "study");
  ASSERT_TRUE(solved) << solved.problem().Describe();
  const double displacement = kestrum::test::summaryMaximum(summary, "Magnitude:");
  const double vonMises = kestrum::test::summaryMaximum(summary, "Von Mises:");
  EXPECT_NEAR(displacement * kMetresPerMillimetre, solved->maxDisplacement, 0.01 * solved->maxDisplacement) << summary;
  // The study meshes with the wizard's controls, so the peak at the hole agrees closely.
  EXPECT_NEAR(vonMises * kPascalsPerMegapascal, solved->maxVonMises, 0.01 * solved->maxVonMises) << summary;
}

// The solid to mesh picked by one of its faces is the whole body: the wizard goes on to the
// element-size page, where Cancel leaves the drawing without a mesh and the step unmarked.
TEST(WizardAnalyzeScript, AFacePickedForTheSolidIsItsBodyAndCancelOnTheElementSizePageLeavesNoMeshAndNoMark) {
  TempDir dir;
  std::string script = ShippedUpTo("@set IDC_AMG_ELEM_SIZE",
                                   "@click IDCANCEL\n@window \"Stress Wizard\"\n@show\n"
                                   "CAEP_EXPLORER\n@show\n@click IDCANCEL\nQUIT\nN\n");
  const std::string edge = "plate/hole1/side|plate/bottom\n";
  ASSERT_NE(script.find(edge), std::string::npos);
  script.replace(script.find(edge), edge.size(), "plate/plate/top\n");
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::size_t picked = run.output.find("Select geometry (solid):plate/plate/top\n");
  ASSERT_NE(picked, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("not an edge", picked), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Select geometry (solid):", picked + 1), std::string::npos) << "asked once\n" << run.output;
  EXPECT_NE(run.output.find("page 145 \"Select an Element Size\"", picked), std::string::npos) << run.output;
  const std::size_t guide = run.output.find("dialog \"Stress Wizard\"", run.output.find("@click IDCANCEL"));
  ASSERT_NE(guide, std::string::npos) << run.output;
  const std::string tabs = run.output.substr(guide, run.output.find('\n', run.output.find("tab 12320", guide)) - guide);
  EXPECT_NE(tabs.find("|*6. Analyze|"), std::string::npos) << tabs;
  EXPECT_EQ(tabs.find("6. Analyze (image 6)"), std::string::npos) << tabs;
  const std::size_t tree = run.output.find("dialog 234", guide);
  ASSERT_NE(tree, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("SubModel", tree), std::string::npos) << run.output.substr(tree);
}

// The element-size page starts from the part's own size: a 20 mm column 1000 mm long is offered
// about 10 mm (half its section), between 1 and 50 mm, not a tenth of its length.
TEST(WizardAnalyzeScript, TheElementSizePageOffersASizeDrawnFromThePart) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, kestrum::test::arxLoadLines() +
                                                               "PART column\n"
                                                               "CAEP_MODEL\n"
                                                               "@check IDC_MODEL_NEW on\n"
                                                               "@set IDC_MODEL_NAME Column\n"
                                                               "@check IDC_TYPE_STRESS on\n"
                                                               "@select IDC_MODEL_UNIT millimeter\n"
                                                               "@click IDOK\n"
                                                               "CAEP_STRESS_WIZARD\n"
                                                               "@select IDC_SHEET_TABS \"6. Analyze\"\n"
                                                               "@click IDC_GUIDE_ANALYZE_BUTTON\n"
                                                               "@click ID_WIZNEXT\n"
                                                               "@select IDC_AMG_LIST_TREE S275\n"
                                                               "@click ID_WIZNEXT\n"
                                                               "@click ID_WIZNEXT\n"
                                                               "column/shaft/front|shaft/top\n"
                                                               "@show\n"
                                                               "@click IDCANCEL\n"
                                                               "QUIT\nN\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::size_t page = run.output.find("page 145 \"Select an Element Size\"");
  ASSERT_NE(page, std::string::npos) << run.output;
  const std::string shown = run.output.substr(page, run.output.find("Command:", page) - page);
  // The slider's nearest step to the estimate.
  const std::string sizeEdit = "edit 1593 IDC_AMG_ELEM_SIZE \"";
  const std::size_t edit = shown.find(sizeEdit);
  ASSERT_NE(edit, std::string::npos) << shown;
  EXPECT_NEAR(std::stod(shown.substr(edit + sizeEdit.size())), 10.0, 0.1) << shown;
  EXPECT_NE(shown.find("static 1121 IDC_AMG_SIZE_MIN \"1.00\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("static 1120 IDC_AMG_SIZE_MAX \"50.00\""), std::string::npos) << shown;
}

}  // namespace
