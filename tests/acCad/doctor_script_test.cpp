// The design doctor's command in the host program: what it says when there is nothing to test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "png_image.h"
#include "test_env.h"

namespace {

using kestrum::test::arxLoadLines;
using kestrum::test::countOf;
using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::TempDir;

const char kNothingToTest[] = "An open model with analysis jobs or results is required prior to issuing this command";

// No model at all, then a model without jobs or results: the doctor has no subject either time.
TEST(DoctorScript, NothingToTestSaysSoAndOpensNoSheet) {
  TempDir dir;
  const ProgramRun run = runHostScript(dir, arxLoadLines() +
                                                "CAEP_SIM_DOCTOR\n"
                                                "@click IDOK\n"
                                                "PART plate_with_hole\n"
                                                "CAEP_MODEL\n"
                                                "@click IDOK\n"
                                                "CAEP_SIM_DOCTOR\n"
                                                "@click IDOK\n"
                                                "QUIT\nN\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;  // both refusals are failed lines
  EXPECT_NE(run.output.find("2 line(s) failed:"), std::string::npos) << run.output;
  EXPECT_EQ(countOf(run.output, kNothingToTest), 2) << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
}

// A shipped script with the module lines pointing at this build.
std::string ShippedScript(const std::string& name) { return kestrum::test::shippedScriptUpTo("data/demo/" + name, ""); }

// The shipped solve example, solved and waited for.
std::string SolvedPlate() { return kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_EXPLORER"); }

// Every number the pattern's first group catches, in order.
std::vector<double> NumbersAfter(const std::string& text, const std::string& pattern) {
  std::vector<double> numbers;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    numbers.push_back(std::stod((*it)[1].str()));
  return numbers;
}

// Pixels of the results picture's upper band colour (pure red).
int RedPixels(const AcGiImage& image) {
  int red = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y) == AcGiImage::Pixel{255, 0, 0}) ++red;
  return red;
}

// The results picture's legend starts here (800 pixels wide, legend 240 on the right).
constexpr int kLegendLeft = 560;

// Pixels in warm colours (red full, no blue: red, orange, yellow) from column `from` on.
int WarmPixels(const AcGiImage& image, int from = 0) {
  int warm = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = from; x < image.width; ++x) {
      const AcGiImage::Pixel p = image.at(x, y);
      if (p.r == 255 && p.b == 0 && p.g < 240) ++warm;
    }
  return warm;
}

// The coarse plate: the doctor loads the job's results on its worker, lists the stress tests,
// fails the meshing error (the diagnosis names the computed error against 10 %), and Refine
// remakes the mesh and leads to the analysis sheet; the next solve is what the doctor examines.
TEST(DoctorScript, ACoarsePlateFailsTheErrorTestAndRefineLeadsToTheNextSolve) {
  TempDir dir;
  const ProgramRun run = runHostScript(dir, SolvedPlate() +
                                                "CAEP_SIM_DOCTOR\n@click ID_WIZNEXT\n@show\n"
                                                "@click IDC_DOC_DIAGNOSIS\n@show\n@click IDC_DOC_REFINE\n"
                                                "@select IDC_SHEET_TABS Options\n@click IDOK\nWAIT\n"
                                                "CAEP_SIM_DOCTOR\n@click ID_WIZNEXT\n@show\n@click ID_WIZFINISH\n"
                                                "QUIT\nN\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[Kestrum Execution [icon 445]|*Meshing Error [icon 291]|Yield Stress(es) [icon "
                            "445]|Factor Of Safety/Animation [icon 445]]"),
            std::string::npos)
      << "the first failed row is selected" << run.output;
  EXPECT_NE(run.output.find("Warning, some tests have completed unsuccessfully."), std::string::npos) << run.output;
  const std::string failed = "The maximum computed error is ";
  const std::size_t at = run.output.find(failed);
  ASSERT_NE(at, std::string::npos) << run.output;
  EXPECT_GT(std::stod(run.output.substr(at + failed.size())), 10.0);
  EXPECT_NE(run.output.find("acceptable target value of 10 %"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("dialog \"Design Doctor Diagnosis - Meshing Error\""), std::string::npos);
  EXPECT_NE(run.output.find("static 1623 IDC_DOC_SUBJECT \"PlateJob2\""), std::string::npos)
      << "the refined model's new job is the next subject" << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
}

// The shipped refinement demo: each Refine lowers the largest error and adds nodes until the
// error test passes; the refined mesh is the drawing's, so a solve after SAVEAS/OPEN passes too.
TEST(DoctorScript, TheRefineDemoRefinesUntilTheErrorTestPassesAndTheMeshSurvivesReopening) {
  TempDir dir;
  const ProgramRun run = runHostScript(dir, ShippedScript("doctor_refine.scr"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<double> errors = NumbersAfter(run.output, "The maximum computed error is ([0-9.]+) %");
  const std::vector<double> nodes = NumbersAfter(run.output, "static 1688 IDC_MESH_NODES \"([0-9]+)\"");
  ASSERT_GE(errors.size(), 3u) << run.output;
  ASSERT_EQ(nodes.size(), errors.size() - 1) << "a node count before each doctor run but the reopened one";
  EXPECT_GT(errors.front(), 10.0);
  for (std::size_t i = 1; i + 1 < errors.size(); ++i) {
    EXPECT_LT(errors[i], errors[i - 1]) << "run " << i;
    EXPECT_GT(nodes[i], nodes[i - 1]) << "run " << i;
  }
  EXPECT_LE(errors[errors.size() - 2], 10.0);
  EXPECT_EQ(errors.back(), errors[errors.size() - 2]) << "the reopened drawing solves the refined mesh";
  EXPECT_EQ(countOf(run.output, "acceptable target value of 10 %"), static_cast<int>(errors.size()) - 2);
  EXPECT_EQ(countOf(run.output, "and the allowable error was 10 %"), 2) << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("; ignored"), std::string::npos) << "every script line was carried out" << run.output;

  AcGiImage first;
  ASSERT_TRUE(kestrum::test::readPng(dir / "doctor-refine-1.png", first)) << run.output;
  EXPECT_GT(RedPixels(first), 0) << "elements above the allowed error are shown in the upper band";
}

// The results window and the summary report warn where the design doctor's estimate of the meshing
// error over the body exceeds the error it allows, both naming the same figure, and say nothing
// where it does not. The coarse plate of the solve example (its error over the body 1.4 %, its
// largest element error 10.7 %), judged against 0.5 % allowed: the doctor's run warns; a new solve
// is judged as it is opened, against the 0.5 % the doctor last allowed; the doctor allowing 90 %
// takes the warning away.
TEST(DoctorScript, TheResultsAndTheSummaryWarnOfAMeshingErrorAboveWhatTheDoctorAllows) {
  const auto doctor = [](const std::string& allowed) {
    return "CAEP_SIM_DOCTOR\n@set IDC_DOC_MAX_ERROR " + allowed +
           "\n@click ID_WIZNEXT\n@select IDC_DOC_LIST \"Meshing Error\"\n@click IDC_DOC_DIAGNOSIS\n@show\n"
           "@click IDOK\n@click ID_WIZFINISH\n";
  };
  const auto shownAndSummarised = [](const std::string& file) {
    return "WINDOWS show \"Results Processor\"\nCAEP_WRITE_SUMMARY\n@set IDC_SUMMARY_FILE " + file +
           "\n@check IDC_SUMMARY_HTML off\n@click IDOK\n";
  };
  TempDir dir;
  const ProgramRun run = runHostScript(
      dir, SolvedPlate() + "CAEP_RESULTS_TAB\n@click IDOK\n" + doctor("0.5") + shownAndSummarised("doctor.txt") +
               "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n@click IDOK\nWAIT\nCAEP_RESULTS_TAB\n@click IDOK\n" +
               shownAndSummarised("opened.txt") + doctor("90") + shownAndSummarised("allowed.txt") + "QUIT\nN\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("; ignored"), std::string::npos) << run.output;
  const std::vector<double> computed = NumbersAfter(run.output, "The maximum computed error is ([0-9.]+) %");
  ASSERT_EQ(computed.size(), 2u) << run.output;
  const std::vector<std::string> windows = [&] {
    std::vector<std::string> texts;
    for (std::size_t at = run.output.find("Window title: Results Processor"); at != std::string::npos;
         at = run.output.find("Window title: Results Processor", at + 1))
      texts.push_back(run.output.substr(at, run.output.find("\nCommand:", at) - at));
    return texts;
  }();
  ASSERT_EQ(windows.size(), 3u) << run.output;
  ASSERT_GT(computed.front(), 0.5) << "the first set's error exceeds 0.5 %";
  ASSERT_GT(computed.back(), 0.5) << "so does the second's, and the second doctor allows more";
  ASSERT_LT(computed.back(), 90.0);
  // The warning reads the error over the body, not the diagnosis's largest element error.
  const std::string warned = "Warning: the design doctor estimates the meshing error over the body at ";
  const struct {
    const char* name;
    const std::string& window;
    std::string summary;
    const char* allowed;  // null: no warning
  } rows[] = {
      {"the doctor allowing 0.5 %", windows[0], "doctor.txt", "0.5"},
      {"a new solve opened", windows[1], "opened.txt", "0.5"},
      {"the doctor allowing 90 %", windows[2], "allowed.txt", nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string summary = kestrum::test::readFile(dir / r.summary);
    ASSERT_FALSE(summary.empty()) << run.output;
    if (!r.allowed) {
      EXPECT_EQ(r.window.find(warned), std::string::npos) << r.window;
      EXPECT_EQ(summary.find(warned), std::string::npos) << summary;
      continue;
    }
    const std::string tail = std::string(" %, more than the ") + r.allowed + " % it allows.";
    const std::vector<double> inWindow = NumbersAfter(r.window, warned + "([0-9.]+)" + tail);
    const std::vector<double> inSummary = NumbersAfter(summary, warned + "([0-9.]+)" + tail);
    ASSERT_EQ(inWindow.size(), 1u) << r.window;
    ASSERT_EQ(inSummary.size(), 1u) << summary;
    EXPECT_GT(inWindow.front(), 0.5);
    EXPECT_LT(inWindow.front(), computed.front()) << "not the largest element error, at the held edges";
    EXPECT_EQ(inSummary.front(), inWindow.front()) << "the summary names the window's figure";
  }
}

// The meshing error of a vibration study is judged on its mode shapes: its diagnosis says what
// the figure measures. Its picture's two bands are the doctor's: the results window it leaves has
// the user's band count again.
TEST(DoctorScript, TheMeshingErrorOfModesSaysWhatItMeasures) {
  TempDir dir;
  std::string script = SolvedPlate();
  const std::size_t load = script.find("CAEP_LOAD_TAB");
  const std::size_t analyze = script.find("CAEP_ANALYZE");
  ASSERT_NE(load, std::string::npos);
  ASSERT_NE(analyze, std::string::npos);
  script.erase(load, analyze - load);  // a vibration study has no loads
  const std::size_t type = script.find("@check IDC_TYPE_STRESS on");
  ASSERT_NE(type, std::string::npos);
  script.replace(type, std::string("@check IDC_TYPE_STRESS on").size(), "@check IDC_TYPE_VIBRATION on");
  const ProgramRun run =
      runHostScript(dir, script +
                             "CAEP_RESULTS_TAB\n@click IDOK\nWINDOWS show \"Results Processor\"\n"
                             "CAEP_SIM_DOCTOR\n@click ID_WIZNEXT\n@wait 2\n"
                             "@select IDC_DOC_LIST \"Meshing Error\"\n@click IDC_DOC_DIAGNOSIS\n@show\n"
                             "@click IDOK\n@click ID_WIZFINISH\nWINDOWS show \"Results Processor\"\nQUIT\nN\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("; ignored"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("dialog \"Design Doctor Diagnosis - Meshing Error\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("For modes the error is how much a mode shape changes across one element"),
            std::string::npos)
      << run.output;
  // The band edges the results window lists before the doctor and after it.
  std::vector<std::size_t> edges;
  for (std::size_t at = run.output.find("Bands:"); at != std::string::npos; at = run.output.find("Bands:", at + 1)) {
    // Band edges are numbers; a last band open above ("20 and above") is still one edge.
    std::istringstream line(run.output.substr(at + 6, run.output.find('\n', at) - at - 6));
    edges.push_back(std::count_if(std::istream_iterator<std::string>(line), std::istream_iterator<std::string>(),
                                  [](const std::string& word) { return word != "and" && word != "above"; }));
  }
  ASSERT_EQ(edges.size(), 2u) << run.output;
  EXPECT_GT(edges.front(), 3u) << "more bands than the error picture's two" << run.output;
  EXPECT_EQ(edges.back(), edges.front()) << run.output;
}

// The yield of each material row of the first sub-model in a DXF drawing: its rows follow their
// count (the section's last 90 group) as nine 40 groups each, temperature first, yield fifth.
std::vector<double> SubModelYields(const std::string& dxf) {
  std::istringstream in(dxf);
  std::vector<std::pair<std::string, std::string>> groups;
  for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
    code.erase(0, code.find_first_not_of(' '));
    groups.emplace_back(code, value);
  }
  std::size_t at = 0;
  while (at < groups.size() && !(groups[at].first == "100" && groups[at].second == "CaepAnlSubModelObj")) ++at;
  std::size_t end = at;
  while (end < groups.size() && groups[end].first != "0") ++end;
  std::size_t count = end;
  for (std::size_t i = at; i < end; ++i)
    if (groups[i].first == "90") count = i;
  std::vector<double> values;
  for (std::size_t i = count + 1; i < end && groups[i].first == "40"; ++i)
    values.push_back(std::stod(groups[i].second));
  std::vector<double> yields;
  for (std::size_t row = 0; row + 9 <= values.size(); row += 9) yields.push_back(values[row + 4]);
  return yields;
}

// The shipped yield demo: 200 kN takes the plate past S275's yield. The factor of safety is the
// yield over the peak von Mises stress, so a yield of 900 MPa entered on the page passes both
// tests with the factor scaled by 900/275; U of that doctor command gives the material its yield
// back. Animate changes the display and returning to the diagnosis restores its picture. A run
// without an edit leaves the shipped rows; the edited yield is in every row of the drawing after
// SAVEAS/OPEN, and the reopened drawing's yield test passes.
TEST(DoctorScript, TheYieldDemoFailsYieldAndSafetyPassesWithAnEditedYieldAndUndoRestoresIt) {
  TempDir dir;
  const ProgramRun run = runHostScript(dir, ShippedScript("doctor_yield.scr"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("; ignored"), std::string::npos) << "every script line was carried out" << run.output;
  EXPECT_EQ(countOf(run.output, "Computed stresses have exceeded your maximum yield values."), 1) << run.output;
  EXPECT_EQ(countOf(run.output, "Computed stresses are less than the material maximum yield."), 2) << run.output;
  // The advice names what can be done here, no solver this system does not have.
  EXPECT_EQ(countOf(run.output, "Check the yield stress entered for the material on the Design Doctor's first page."),
            1)
      << run.output;
  EXPECT_EQ(run.output.find("TLX"), std::string::npos) << run.output;
  const std::vector<double> low = NumbersAfter(run.output, "minimum factor of safety is ([0-9.e+-]+) which is less");
  const std::vector<double> high =
      NumbersAfter(run.output, "minimum factor of safety is ([0-9.e+-]+) which is greater");
  ASSERT_EQ(low.size(), 1u) << run.output;
  ASSERT_EQ(high.size(), 1u) << run.output;
  EXPECT_LT(low[0], 1.0);
  EXPECT_NEAR(high[0], low[0] * 900.0 / 275.0, 1e-5 * high[0]) << "the factor is proportional to the yield";
  const std::vector<double> yields = NumbersAfter(run.output, "edit 1580 IDC_DOC_YIELD \"([0-9.]+)\"");
  EXPECT_EQ(yields, (std::vector<double>{900.0, 275.0, 275.0, 900.0}))
      << "the edited yield is kept, U restores S275's, and each survives SAVEAS/OPEN";
  // S275's rows in data/zq_fea.mat, in MPa: k_y lowers the yield above 400 C.
  EXPECT_EQ(SubModelYields(kestrum::test::readFile(dir / "doctor-yield-shipped.dxf")),
            (std::vector<double>{275.0, 275.0, 275.0, 275.0, 275.0, 214.5, 129.25}));
  EXPECT_EQ(SubModelYields(kestrum::test::readFile(dir / "doctor-yield.dxf")), std::vector<double>(7, 900.0));

  AcGiImage failed, animated, back;
  ASSERT_TRUE(kestrum::test::readPng(dir / "doctor-yield-2.png", failed)) << run.output;
  ASSERT_TRUE(kestrum::test::readPng(dir / "doctor-yield-animate.png", animated)) << run.output;
  ASSERT_TRUE(kestrum::test::readPng(dir / "doctor-yield-3.png", back)) << run.output;
  EXPECT_NE(animated.rgb, failed.rgb) << "Animate shows the deformed stress";
  EXPECT_EQ(back.rgb, failed.rgb) << "back on the diagnosis, its display is restored";
  // Factors below 1 are drawn in warm colours, so the failing design shows them and the design
  // that passes with the higher yield shows none.
  AcGiImage passed;
  ASSERT_TRUE(kestrum::test::readPng(dir / "doctor-yield-passed.png", passed)) << run.output;
  EXPECT_GT(WarmPixels(failed), 50) << "where the plate yields";
  EXPECT_EQ(WarmPixels(passed), WarmPixels(passed, kLegendLeft)) << "only the legend's lower bands";
  EXPECT_EQ(WarmPixels(failed, kLegendLeft), WarmPixels(passed, kLegendLeft)) << "the same fixed scale";
}

// Entries the parameters page refuses: a message naming the field, the page stays, and neither the
// parameters nor the materials change (the next run shows the defaults and S275's yield).
TEST(DoctorScript, RefusedParametersKeepThePageAndChangeNothing) {
  struct Case {
    const char* lines;
    const char* message;
  };
  const Case cases[] = {
      {"@set IDC_DOC_MAX_ERROR abc\n", "Please enter a number."},
      {"@set IDC_DOC_MAX_ERROR 0\n", "The maximum meshing error must be greater than 0."},
      {"@set IDC_DOC_MAX_ERROR -5\n", "The maximum meshing error must be greater than 0."},
      {"@set IDC_DOC_YIELD -1\n", "The yield stress must be greater than 0."},
      {"@set IDC_DOC_YIELD 0\n", "The yield stress must be greater than 0."},
      {"@set IDC_DOC_MINIMUM 0\n", "The minimum factor of safety or load factor multiplier must be greater than 0."},
      {"@select IDC_DOC_TYPE Vibration\n@set IDC_DOC_LOWER -1\n", "An acceptable frequency must not be negative."},
      {"@select IDC_DOC_TYPE Vibration\n@set IDC_DOC_LOWER 5\n@set IDC_DOC_UPPER 2\n",
       "The lower end of the acceptable range must not be above its upper end."},
      {"@select IDC_DOC_TYPE Buckling\n@set IDC_DOC_MINIMUM -2\n",
       "The minimum factor of safety or load factor multiplier must be greater than 0."},
      {"@select IDC_DOC_TYPE \"Heat Transfer\"\n@set IDC_DOC_LOWER -1000\n",
       "An acceptable temperature must not be below absolute zero."},
  };
  std::string script = SolvedPlate();
  for (const Case& c : cases)
    script += std::string("CAEP_SIM_DOCTOR\n") + c.lines + "@click ID_WIZNEXT\n@click IDOK\n@show\n@click IDCANCEL\n";
  script += "CAEP_SIM_DOCTOR\n@show\n@click IDCANCEL\nQUIT\nN\n";
  TempDir dir;
  const ProgramRun run = runHostScript(dir, script);
  // Each refusal is left standing by Cancel: its Next is a failed line.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_EQ(run.output.find("; ignored"), std::string::npos) << run.output;
  const std::string report = run.output.substr(std::min(run.output.size(), run.output.rfind("cadhost: ")));
  EXPECT_EQ(report.rfind("cadhost: " + std::to_string(std::size(cases)) + " line(s) failed:\n", 0), 0u) << report;
  EXPECT_EQ(kestrum::test::countOf(report, ": @click ID_WIZNEXT\n"), static_cast<int>(std::size(cases))) << report;
  const std::string command = "Command: CAEP_SIM_DOCTOR";
  std::vector<std::string> runs;
  for (std::size_t at = run.output.find(command); at != std::string::npos;) {
    const std::size_t next = run.output.find(command, at + 1);
    runs.push_back(run.output.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_EQ(runs.size(), std::size(cases) + 1) << run.output;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].lines);
    EXPECT_NE(runs[i].find(std::string("message box [Kestrum Inside] ") + cases[i].message), std::string::npos)
        << runs[i];
    EXPECT_NE(runs[i].find("[*Design Doctor|Design Doctor Results]"), std::string::npos) << "the page stays";
    EXPECT_EQ(runs[i].find("page 139 \"Design Doctor Results\"\n"), std::string::npos) << "no test ran";
  }
  const std::string& after = runs.back();
  for (const char* field : {"edit 1592 IDC_DOC_MAX_ERROR \"10\"", "edit 1580 IDC_DOC_YIELD \"275.00000\"",
                            "edit 1659 IDC_DOC_MINIMUM \"1.0000000\""})
    EXPECT_NE(after.find(field), std::string::npos) << field << after;
}

}  // namespace
