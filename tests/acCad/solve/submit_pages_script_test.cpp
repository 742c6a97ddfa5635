// The pages of "CAEP_ANALYZE" as a designer fills them in the host program, each answer held to a
// closed form of the sample column (20 x 20 mm, 1000 mm tall, S275 steel, fixed at its foot): the
// Modes page's ways of taking modes from a range, and the Input page's result sets made in its
// tree (a new result set, load and restraint sets dragged into it, a load set's scale factor).
// Also the Check page's findings for a model without a mesh.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// The sample column in millimetres and newtons, S275 from the shipped library.
constexpr double kSide = 20.0, kLength = 1000.0;
constexpr double kArea = kSide * kSide, kSecondMoment = kSide * kSide * kSide * kSide / 12.0;
constexpr double kModulus = 210000.0;  // N/mm^2
constexpr double kDensity = 7.85e-9;   // t/mm^3, so that E / rho is in mm^2/s^2
// A fixed-free beam's bending modes: beta_k L for k = 1 to 3. The square section bends alike about
// both axes, so each frequency is that of two modes.
constexpr double kBetaL[] = {1.87510, 4.69409, 7.85476};

double BendingFrequency(int k) {
  const double betaL = kBetaL[k];
  return betaL * betaL / (2.0 * std::numbers::pi * kLength * kLength) *
         std::sqrt(kModulus * kSecondMoment / (kDensity * kArea));
}

// The column as a vibration model, meshed at 40 mm (one element across, the size a designer
// takes for a quick look at a slender part: its bending modes within 0.3 % of beam theory) and
// fixed at its foot.
const std::string kVibrationColumn =
    "PART column\n"
    "CAEP_MODEL\n"
    "@check IDC_TYPE_VIBRATION on\n"
    "@select IDC_MODEL_UNIT millimeter\n"
    "@click IDOK\n"
    "CAEP_MESH\n"
    "column/shaft/front|shaft/top\n"
    "@set IDC_MESH_SIZE 40\n"
    "@click IDOK\n"
    "CAEP_REST_TAB\n" +
    kestrum::test::clampLines("column/shaft/bottom");

// The text of the Explorer shown by the first "@show" after `mark`, up to the next command.
std::string ShownAfter(const std::string& output, const std::string& mark) {
  const std::size_t at = output.find(mark);
  if (at == std::string::npos) return {};
  const std::size_t show = output.find("@show", at);
  if (show == std::string::npos) return {};
  return output.substr(show, output.find("\nCommand:", show) - show);
}

// The frequencies the Explorer lists under the displayed result set ("Mode 2: 1.047e+02 Hz").
std::vector<double> ModesOfTheDisplayedSet(const std::string& tree) {
  std::vector<double> modes;
  std::istringstream lines(tree);
  std::string line;
  bool inSet = false;
  while (std::getline(lines, line)) {
    const bool modeLine = line.find("Mode ") != std::string::npos && line.find(" Hz") != std::string::npos;
    if (inSet && modeLine) {
      modes.push_back(std::stod(line.substr(line.find(": ") + 2)));
      continue;
    }
    inSet = line.find("* [icon 105]") != std::string::npos;
  }
  return modes;
}

// The Modes page's choices that take modes from a range. The solver computes the lowest modes and
// writes those in the range: the n lowest above 50 Hz are the second bending pair, which lies
// above the first pair, and the n lowest between 50 and 1000 Hz pass over the first pair too. A
// range that holds no mode fails the job with the range in its reason.
TEST(SubmitPagesScript, TheModesPageTakesTheModesOfTheRangeAsked) {
  struct Row {
    const char* what;
    const char* lines;         // the Modes page's lines
    std::vector<int> bending;  // the expected modes, by bending mode (0 first)
  };
  const Row rows[] = {
      {"all modes between 0 and 200 Hz",
       "@check IDC_MODES_ALL_IN_RANGE on\n@set IDC_MODES_LOWER 0\n@set IDC_MODES_UPPER 200\n",
       {0, 0, 1, 1}},
      {"the 2 lowest modes above 50 Hz",
       "@check IDC_MODES_ABOVE on\n@set IDC_MODES_COUNT 2\n@set IDC_MODES_LOWER 50\n",
       {1, 1}},
      {"the 3 lowest modes between 50 and 1000 Hz",
       "@check IDC_MODES_LOWEST_IN_RANGE on\n@set IDC_MODES_LOWER 50\n@set IDC_MODES_UPPER 1000\n",
       {1, 1, 2}},
  };
  std::string script = kestrum::test::arxLoadLines() + kVibrationColumn;
  int job = 0;
  for (const Row& row : rows) {
    script += std::string("CAEP_ANALYZE\n@select IDC_SHEET_TABS Modes\n") + row.lines + "@click IDOK\nWAIT\n";
    script += "CAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE \"Analysis Job Drawing1_ModelJob" + std::to_string(++job) +
              ": Completed\"\n@show\n@menu Close\n";
  }
  const std::string emptyRange =
      "CAEP_ANALYZE\n@select IDC_SHEET_TABS Modes\n@check IDC_MODES_ALL_IN_RANGE on\n"
      "@set IDC_MODES_LOWER 0\n@set IDC_MODES_UPPER 10\n@click IDOK\nWAIT\n";
  script += emptyRange + "CAEP_EXPLORER\n@show\n@menu Close\nQUIT\nN\n";

  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_FALSE(has(run.output, "; ignored")) << run.output;
  EXPECT_FALSE(has(run.output, "General Error")) << run.output;
  job = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string tree =
        ShownAfter(run.output, "Analysis Job Drawing1_ModelJob" + std::to_string(++job) + ": Completed\"");
    const std::vector<double> modes = ModesOfTheDisplayedSet(tree);
    ASSERT_EQ(modes.size(), row.bending.size()) << tree;
    for (std::size_t i = 0; i < modes.size(); ++i) {
      const double expected = BendingFrequency(row.bending[i]);
      EXPECT_NEAR(modes[i], expected, 0.02 * expected) << "mode " << i + 1 << "\n" << tree;
    }
  }

  // Nothing between 0 and 10 Hz: the job fails saying so, leaves no result set, and the script
  // counts it as its one failed line.
  const std::string reason = "the solver found no mode between 0 and 10 Hz";
  EXPECT_TRUE(has(run.output, "The analysis Drawing1_ModelJob4 failed: " + reason)) << run.output;
  EXPECT_TRUE(has(ShownAfter(run.output, "@set IDC_MODES_UPPER 10\n"), "Analysis Job Drawing1_ModelJob4: Failed"))
      << run.output;
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(has(run.output, "cadhost: 1 line(s) failed:")) << run.output;
}

// A model with its conditions but no mesh: the sheet opens on its Check page with the finding
// numbered under the heading, and choosing it shows its help. OK on the Input page is refused with
// the reason, and no job is made.
TEST(SubmitPagesScript, AModelWithoutAMeshStaysOnTheCheckPageAndIsRefused) {
  const std::string script = kestrum::test::arxLoadLines() +
                             "PART column\n"
                             "CAEP_MODEL\n"
                             "@select IDC_MODEL_UNIT millimeter\n"
                             "@click IDOK\n"
                             "CAEP_REST_TAB\n"
                             "@check IDC_REST_FIXED_T1 on\n"
                             "@select IDC_SHEET_TABS Geometry\n"
                             "@click IDC_GEOM_FACE\n"
                             "column/shaft/bottom\n"
                             "@click IDOK\n"
                             "CAEP_LOAD_TAB\n"
                             "@select IDC_LOAD_TYPE \"Total Force\"\n"
                             "@set IDC_LOAD_VALUE1 10\n"
                             "@select IDC_SHEET_TABS Geometry\n"
                             "@click IDC_GEOM_FACE\n"
                             "column/shaft/top\n"
                             "@click IDOK\n"
                             "CAEP_ANALYZE\n"
                             "@show\n"
                             "@select IDC_CHECK_MESSAGES \"1. This model does not contain a mesh\"\n"
                             "@show IDC_CHECK_HELP\n"
                             "@select IDC_SHEET_TABS Input\n"
                             "@click IDOK\n"
                             "CAEP_EXPLORER\n"
                             "@show\n"
                             "@menu Close\n"
                             "QUIT\n"
                             "N\n";
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  const std::string check = ShownAfter(run.output, "Command: CAEP_ANALYZE");
  EXPECT_TRUE(has(check, "page 873 \"Check\"\n")) << check;
  EXPECT_TRUE(has(check, "listview 1548 IDC_CHECK_MESSAGES \"\" [Check of the simulation model failed.")) << check;
  EXPECT_TRUE(has(check, "[icon 292]|1. This model does not contain a mesh")) << check;
  EXPECT_TRUE(has(run.output, "edit 1543 IDC_CHECK_HELP \"Create a new mesh for this model\"")) << run.output;
  EXPECT_TRUE(has(run.output, "The analysis can not be performed. This model does not contain a mesh")) << run.output;
  EXPECT_FALSE(has(ShownAfter(run.output, "Command: CAEP_EXPLORER"), "Analysis Job")) << run.output;
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(has(run.output, "cadhost: 1 line(s) failed:\n  line 19: CAEP_ANALYZE")) << run.output;
}

// The Input page's proposed result set deleted, and OK: the analysis is refused saying that there
// is no result set and where one is made; no job is made. A mesh left to be made at the submission
// is refused before it is made: it would be made for nothing (a finer one takes minutes).
TEST(SubmitPagesScript, AnInputPageWithoutAResultSetIsRefusedSayingSo) {
  struct Row {
    const char* mesh;
    const char* meshLines;  // the mesh sheet's lines before its OK
  };
  const Row rows[] = {
      {"made on the mesh sheet", ""},
      {"left to be made at the submission", "@check IDC_MESH_DEFER on\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mesh);
    const std::string script = kestrum::test::arxLoadLines() +
                               "PART column\n"
                               "CAEP_MODEL\n"
                               "@select IDC_MODEL_UNIT millimeter\n"
                               "@click IDOK\n"
                               "CAEP_MESH\n"
                               "column/shaft/front|shaft/top\n"
                               "@set IDC_MESH_SIZE 20\n" +
                               r.meshLines +
                               "@click IDOK\n"
                               "CAEP_REST_TAB\n"
                               "@check IDC_REST_FIXED_T1 on\n"
                               "@check IDC_REST_FIXED_T2 on\n"
                               "@check IDC_REST_FIXED_T3 on\n"
                               "@select IDC_SHEET_TABS Geometry\n"
                               "@click IDC_GEOM_FACE\n"
                               "column/shaft/bottom\n"
                               "@click IDOK\n"
                               "CAEP_LOAD_TAB\n"
                               "@select IDC_LOAD_TYPE \"Total Force\"\n"
                               "@set IDC_LOAD_VALUE1 10\n"
                               "@select IDC_SHEET_TABS Geometry\n"
                               "@click IDC_GEOM_FACE\n"
                               "column/shaft/top\n"
                               "@click IDOK\n"
                               "CAEP_ANALYZE\n"
                               "@select IDC_SHEET_TABS Input\n"
                               "@rclick IDC_SUBMIT_TREE Drawing1_ModelStress\n"
                               "@menu Delete\n"
                               "@click IDOK\n"
                               "CAEP_EXPLORER\n"
                               "@show\n"
                               "@menu Close\n"
                               "QUIT\n"
                               "N\n";
    TempDir dir;
    const ProgramRun run = kestrum::test::runHostScript(dir, script);
    EXPECT_TRUE(has(run.output,
                    "The analysis can not be performed. There is no result set to solve: add one on the Input page "
                    "(Result Set, on the model's menu) with the load and restraint sets it solves."))
        << run.output;
    EXPECT_FALSE(has(run.output, "No result case")) << run.output;
    const std::string explorer = ShownAfter(run.output, "Command: CAEP_EXPLORER");
    EXPECT_FALSE(has(explorer, "Analysis Job")) << run.output;
    EXPECT_FALSE(has(run.output, "Generated ")) << "a mesh made at the refused submission\n" << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
  }
}

// The number after `label` in `text`, searched from `from`; NaN when absent.
double NumberAfter(const std::string& text, const std::string& label, std::size_t from = 0) {
  const std::size_t at = text.find(label, from);
  if (at == std::string::npos) return std::nan("");
  return std::stod(text.substr(at + label.size()));
}

// The applied loads printed on the line of a case ("Case 2: ..., applied loads 30, 0, 0 N"),
// rounded to a millionth of a newton; NaN when the line has none.
std::array<double, 3> AppliedLoads(const std::string& printed, const std::string& caseLabel) {
  std::array<double, 3> sum{std::nan(""), std::nan(""), std::nan("")};
  const std::size_t line = printed.find(caseLabel);
  const std::size_t at = line == std::string::npos ? line : printed.find("applied loads ", line);
  if (at == std::string::npos || at > printed.find('\n', line)) return sum;
  std::istringstream values(printed.substr(at + std::string("applied loads ").size()));
  char comma = 0;
  values >> sum[0] >> comma >> sum[1] >> comma >> sum[2];
  for (double& value : sum) value = std::round(value * 1e6) / 1e6;
  return sum;
}

// A stress column with two load sets: "Down" pushes its head with 1000 N along -z, "Side" pushes it
// with 10 N along x. The Input page's tree proposes a result set with the current load set (Down)
// and the restraint set; the designer adds a result set from the model's menu, drags Side and the
// restraint set into it, gives Side the scale factor 3 and names the sets. One job solves both:
// the first case shortens the column by P L / (E A), the second bends it by 3 F L^3 / (3 E I), and
// each case's applied loads add up to its own load.
TEST(SubmitPagesScript, ASecondResultSetMadeInTheInputTreeIsSolvedWithItsScaledLoadSet) {
  const std::string script = kestrum::test::arxLoadLines({"solve_module"}) +
                             "PART column\n"
                             "CAEP_MODEL\n"
                             "@set IDC_LOAD_SET_NAME Side\n"
                             "@select IDC_MODEL_UNIT millimeter\n"
                             "@click IDOK\n"
                             "CAEP_MESH\n"
                             "column/shaft/front|shaft/top\n"
                             "@set IDC_MESH_SIZE 20\n"
                             "@click IDOK\n"
                             "CAEP_REST_TAB\n" +
                             kestrum::test::clampLines("column/shaft/bottom") +
                             "CAEP_LOAD_TAB\n"
                             "@select IDC_LOAD_TYPE \"Total Force\"\n"
                             "@set IDC_LOAD_VALUE1 10\n"
                             "@select IDC_SHEET_TABS Geometry\n"
                             "@click IDC_GEOM_FACE\n"
                             "column/shaft/top\n"
                             "@click IDOK\n"
                             "CAEP_MODEL\n"
                             "@check IDC_LOAD_SET_NEW on\n"
                             "@set IDC_LOAD_SET_NAME Down\n"
                             "@click IDOK\n"
                             "CAEP_LOAD_TAB\n"
                             "@select IDC_LOAD_TYPE \"Total Force\"\n"
                             "@set IDC_LOAD_VALUE3 -1000\n"
                             "@select IDC_SHEET_TABS Geometry\n"
                             "@click IDC_GEOM_FACE\n"
                             "column/shaft/top\n"
                             "@click IDOK\n"
                             "CAEP_ANALYZE\n"
                             "@rclick IDC_SUBMIT_TREE Drawing1_Model*\n"
                             "@menu \"Result Set\"\n"
                             "@drag IDC_SUBMIT_TREE Side Drawing1_ModelStress1\n"
                             "@drag IDC_SUBMIT_TREE Drawing1_RS* Drawing1_ModelStress1\n"
                             "@rclick IDC_SUBMIT_TREE Drawing1_ModelStress1/Side\n"
                             "@menu Properties...\n"
                             "@set IDC_SCALE_FACTOR 3\n"
                             "@click IDOK\n"
                             "@edit IDC_SUBMIT_TREE Drawing1_ModelStress Axial\n"
                             "@edit IDC_SUBMIT_TREE Drawing1_ModelStress1 \"Side load\"\n"
                             "@click IDOK\n"
                             "@edit IDC_SUBMIT_TREE Drawing1_ModelStress1 Lateral\n"
                             "@show\n"
                             "@select IDC_SHEET_TABS Options\n"
                             "@check IDC_OUT_APPLIED_LOADS on\n"
                             "@click IDOK\n"
                             "WAIT\n"
                             "SOLVESHOW\n"
                             "SOLVECASES\n"
                             "CAEP_EXPLORER\n"
                             "@show\n"
                             "@menu Close\n"
                             "QUIT\n"
                             "N\n";
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(has(run.output, "General Error")) << run.output;
  // A name with a blank is refused; the tree as the designer left it: the proposed set and the new
  // one with its two sets, each renamed.
  EXPECT_TRUE(has(run.output, "A result set needs a name of letters, digits and underscores")) << run.output;
  const std::string tree = ShownAfter(run.output, "@edit IDC_SUBMIT_TREE Drawing1_ModelStress1 Lateral");
  EXPECT_TRUE(has(tree,
                  "Axial [icon 152]\n              +Down* [icon 110]\n"
                  "              +Drawing1_RS* [icon 106]\n"
                  "            Lateral [icon 152]\n              +Drawing1_RS* [icon 106]\n"
                  "              *+Side [icon 110]\n"))
      << tree;
  // One job solves both cases into one result set, named after the first.
  EXPECT_TRUE(has(ShownAfter(run.output, "Command: CAEP_EXPLORER"),
                  "Axial* [icon 105]\n            Load Case 1* [icon 104]\n            Load Case 2 [icon 104]\n"))
      << run.output;
  ASSERT_TRUE(has(run.output, "Job Drawing1_ModelJob1 completed.")) << run.output;

  const std::size_t cases = run.output.find("Command: SOLVECASES");
  ASSERT_NE(cases, std::string::npos) << run.output;
  const std::string printed = run.output.substr(cases);
  const double shortening = 1000.0 * kLength / (kModulus * kArea);
  const double bending = 3 * 10.0 * std::pow(kLength, 3) / (3.0 * kModulus * kSecondMoment);
  EXPECT_NEAR(NumberAfter(printed, "Case 1: maximum displacement "), shortening, 0.02 * shortening) << printed;
  EXPECT_NEAR(NumberAfter(printed, "Case 2: maximum displacement "), bending, 0.02 * bending) << printed;
  EXPECT_EQ(AppliedLoads(printed, "Case 1:"), (std::array<double, 3>{0, 0, -1000})) << printed;
  EXPECT_EQ(AppliedLoads(printed, "Case 2:"), (std::array<double, 3>{30, 0, 0})) << printed;
  EXPECT_FALSE(has(printed, "Case 3:")) << printed;
}

}  // namespace
