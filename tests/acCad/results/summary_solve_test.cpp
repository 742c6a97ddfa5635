// The summary report of the solved sample plate ("CAEP_WRITE_SUMMARY" after the shipped solve
// example): HTML that tidy accepts and a text form with the same values: the material, the
// 1000 N load and the restraint, the mesh, the maxima (the window's, and the study's displacement
// within 1 %), and a contour picture per ticked quantity beside the report. On the same solve, the
// Explorer's "Write" of the result set: a VRML scene of what the window shows and a neutral file
// of the set.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "Study.h"
#include "fea/FerReport.h"
#include "test_env.h"
#include "vrml_check.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// The shipped example up to its own summary, then the maxima of the set the window shows.
std::string SolvedPlate() {
  return kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_WRITE_SUMMARY") + "ARXLOAD " +
         kestrum::test::buildPath("tests/modules/solve_module.so").string() + "\nSOLVEMAXIMA\n";
}

std::string Summary(const std::string& file, bool html) {
  return "CAEP_WRITE_SUMMARY\n@set IDC_SUMMARY_TITLE Plate with a hole\n@set IDC_SUMMARY_FILE " + file + "\n" +
         (html ? "" : "@check IDC_SUMMARY_HTML off\n") +
         "@check IDC_SUMMARY_RESULTS Stress on\n@check IDC_SUMMARY_RESULTS Displacement on\n@click IDOK\n";
}

// The number after `label` in `text`, or NaN.
double After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size()));
}

std::string Outcome(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::string output;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  if (!pipe || pclose(pipe) != 0) output += " (failed)";
  return output;
}

// The result set's "Write" entries in the Explorer: "To VRML" through its dialog, "Neutral File".
constexpr char kExplorerWrites[] =
    "CAEP_EXPLORER\n@rclick IDC_EXPLORER_TREE \"Drawing1/Plate*/PlateStress*\"\n@menu To VRML\n"
    "@set IDC_VRML_FILE plate.wrl\n@click IDOK\n"
    "@rclick IDC_EXPLORER_TREE \"Drawing1/Plate*/PlateStress*\"\n@menu Neutral File\n@file plate.anf\n@menu Close\n";

TEST(SummarySolve, TheSolvedPlatesReportHoldsItsModelAndMaxima) {
  TempDir dir;
  const ProgramRun run =
      kestrum::test::runHostScript(dir, SolvedPlate() + Summary("plate.htm", true) + Summary("plate-text.htm", false) +
                                            kExplorerWrites + "QUIT\nN\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string html = kestrum::test::readFile(dir / "plate.htm");
  const std::string text = kestrum::test::readFile(dir / "plate-text.htm");
  ASSERT_FALSE(html.empty()) << run.output;
  EXPECT_EQ(text.find('<'), std::string::npos) << "the text form is plain text, whatever its extension";
  EXPECT_EQ(Outcome("tidy -errors -quiet '" + (dir / "plate.htm").string() + "'"), "");
  // The drawing is in millimetres: E 210000 N/mm^2, rho 7.85e-06 kg/mm^3.
  for (const std::string* report : {&html, &text}) {
    for (const char* part : {"Analysis: Stress", "Young's modulus 210000 N/mm^2", "Poisson's ratio 0.3",
                             "density 7.85e-06", "Pull: Face Total Force (1000, 0, 0) N on face plate/plate/right",
                             "Fixed: Face Restraint fixed X Y Z on face plate/plate/left", "Part: plate", " nodes, ",
                             " elements", "Picture: "}) {
      if (std::string(part) == "Picture: " && report == &html) continue;
      EXPECT_NE(report->find(part), std::string::npos) << part;
    }
    // The maxima are the window's (the solve module prints them) ...
    const double vonMises = After(*report, "Von Mises: minimum ");
    EXPECT_TRUE(std::isfinite(vonMises));
    const std::size_t stressAt = report->find("Von Mises:");
    const double maxStress = After(report->substr(stressAt), "maximum ");
    const std::size_t magnitudeAt = report->find("Magnitude:");
    const double maxDisplacement = After(report->substr(magnitudeAt), "maximum ");
    EXPECT_NEAR(maxStress, After(run.output, "Maximum von Mises stress: "), 1e-5 * maxStress);
    EXPECT_NEAR(maxDisplacement, After(run.output, "Maximum displacement: "), 1e-5 * maxDisplacement);
    // ... and the study's displacement within 1 % (mm against m).
    const auto studyFile = kestrum::test::sourcePath("data/studies/plate_hole_static.study");
    static const auto summary = [&] {
      auto description = study::ParseStudy(kestrum::test::readFile(studyFile), studyFile);
      return study::Run(*description, dir / "study");
    }();
    ASSERT_TRUE(summary) << summary.problem().Describe();
    EXPECT_NEAR(maxDisplacement * 1e-3, summary->maxDisplacement, 0.01 * summary->maxDisplacement);
    EXPECT_NEAR(maxStress * 1e6, summary->maxVonMises, 0.05 * summary->maxVonMises);
  }
  for (const char* picture : {"plate-Stress.png", "plate-Displacement.png"}) {
    EXPECT_NE(html.find(std::string("<img src=\"") + picture + "\" alt=\""), std::string::npos) << picture;
    EXPECT_GT(std::filesystem::file_size(dir / picture), 1000u) << picture;
  }
  EXPECT_NE(run.output.find("ShellExecute open plate.htm"), std::string::npos) << run.output;
  // The product picture is linked beside the report, not by a path into the build folder.
  EXPECT_NE(html.find("<img src=\"ondrl.jpg\" alt=\"Product picture\">"), std::string::npos) << html;
  EXPECT_NE(text.find("Picture: ondrl.jpg (Product picture)"), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::exists(dir / "ondrl.jpg"));

  // The scene is the window's picture: von Mises up to the window's maximum, read cleanly.
  const std::string sceneText = kestrum::test::readFile(dir / "plate.wrl");
  const kestrum::test::VrmlScene scene = kestrum::test::ReadVrml(sceneText);
  ASSERT_TRUE(scene.errors.empty()) << scene.errors.front() << run.output;
  EXPECT_EQ(kestrum::test::OutsideVrmlComplaints((dir / "plate.wrl").string()), "");
  EXPECT_NE(sceneText.find("\"Stress (Von Mises) [N/mm^2]\""), std::string::npos) << sceneText.substr(0, 400);
  const double sceneMaximum = After(sceneText, "  Max ");
  EXPECT_NEAR(sceneMaximum, After(run.output, "Maximum von Mises stress: "), 1e-3 * sceneMaximum);
  // The neutral file holds the set and every node of the mesh the report counts.
  const std::string neutral = kestrum::test::readFile(dir / "plate.anf");
  EXPECT_EQ(neutral.rfind("KESTRUM-RESULTS-NF 1\nSET \"PlateStress\" TYPE 0\n", 0), 0u) << neutral.substr(0, 200);
  const double nodes = After(neutral, "\nNODES ");
  EXPECT_EQ(nodes, After(text, "Results mesh: ")) << "the mesh's nodes";
}

// The lines that open `job` from the Explorer (`item` when the job was already opened: its result
// set) and write its summary with the reactions as text to `file`.
std::string SummaryOf(const std::string& item, const std::string& file) {
  return "CAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE \"" + item + "\"\n@menu Close\nCAEP_WRITE_SUMMARY\n@set " +
         "IDC_SUMMARY_FILE " + file +
         "\n@check IDC_SUMMARY_HTML off\n@check IDC_SUMMARY_RESULTS \"Reaction Force\" on\n" + "@click IDOK\n";
}

// A second load on the pulled face, across it: 500 N in Y.
constexpr char kSideLoad[] =
    "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_ATT_NAME Side\n@set IDC_LOAD_VALUE1 0\n"
    "@set IDC_LOAD_VALUE2 500\n@set IDC_LOAD_VALUE3 0\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\n"
    "plate/plate/right\n@click IDOK\n";
constexpr char kPullLine[] = "Pull: Face Total Force (1000, 0, 0) N on face plate/plate/right";
constexpr char kSideLine[] = "Side: Face Total Force (0, 500, 0) N on face plate/plate/right";

// The sum of the restraints' reactions in a summary ("All restraints: (x, y, z) N"); NaN when missing.
std::array<double, 3> AllReactions(const std::string& summary) {
  std::array<double, 3> sum{std::nan(""), std::nan(""), std::nan("")};
  const std::size_t at = summary.find("All restraints: (");
  if (at == std::string::npos) return sum;
  std::istringstream in(summary.substr(at + std::string("All restraints: (").size()));
  char comma = 0;
  in >> sum[0] >> comma >> sum[1] >> comma >> sum[2];
  return sum;
}

// Two jobs solved one after the other with a load added between them: each job's summary lists
// the conditions it solved beside its reactions, which balance those loads, also once the
// drawing was saved and read again. The first set's summary never picks up the later load.
TEST(SummarySolve, EachJobsSummaryListsTheConditionsItSolved) {
  TempDir dir;
  const std::string solveAgain =
      std::string(kSideLoad) + "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n@click IDOK\nWAIT\n";
  const ProgramRun run = kestrum::test::runHostScript(
      dir, kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_EXPLORER") +
               SummaryOf("Analysis Job PlateJob1: Completed", "first.txt") + solveAgain +
               SummaryOf("Analysis Job PlateJob2: Completed", "second.txt") +
               SummaryOf("Drawing1/Plate*/PlateStress", "first-again.txt") + kestrum::test::reopenLines("plate.dwg") +
               SummaryOf("plate/Plate*/PlateStress*", "first-reopened.txt") +
               SummaryOf("plate/Plate*/PlateStress1", "second-reopened.txt") + "QUIT\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  struct Expected {
    const char* file;
    bool side;
    std::array<double, 3> reactions;  // N: against the loads solved
  };
  for (const Expected& e :
       {Expected{"first.txt", false, {-1000, 0, 0}}, Expected{"second.txt", true, {-1000, -500, 0}},
        Expected{"first-again.txt", false, {-1000, 0, 0}}, Expected{"first-reopened.txt", false, {-1000, 0, 0}},
        Expected{"second-reopened.txt", true, {-1000, -500, 0}}}) {
    SCOPED_TRACE(e.file);
    const std::string summary = kestrum::test::readFile(dir / e.file);
    ASSERT_FALSE(summary.empty()) << run.output;
    EXPECT_NE(summary.find(kPullLine), std::string::npos) << summary;
    EXPECT_EQ(summary.find(kSideLine) != std::string::npos, e.side) << summary;
    EXPECT_EQ(summary.find(FerReport::kConditionsNotRecorded), std::string::npos) << summary;
    const std::array<double, 3> sum = AllReactions(summary);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(sum[k], e.reactions[k], 1e-3) << summary;
  }
}

}  // namespace
