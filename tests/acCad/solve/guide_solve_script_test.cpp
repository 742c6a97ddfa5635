// The vibration and buckling guides walked from their first step to their results on the sample
// column (20 x 20 mm, 1000 mm tall), each page left as it opens except where a designer must
// answer (the length unit, the picks, the load's value, a new material's values): the restraint
// step's proposed restraint on the foot, the proposed element size and the analysis pages'
// proposed modes. The buckling guide takes the library's first material, the vibration guide a
// material made on the analyze step's own page, which goes into the library. The summary written
// after the results step is held to a fixed-free column's closed form. Also the vibration guide
// started on a stress model, converted by its first dialog, its job started at a time set.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// The sample column in millimetres and newtons; S275 (the library's first material) in N/mm^2.
constexpr double kSide = 20.0, kLength = 1000.0, kModulus = 210000.0;
constexpr double kArea = kSide * kSide, kSecondMoment = kSide * kSide * kSide * kSide / 12.0;
constexpr double kPush = 1000.0;  // N, down on the head in the buckling guide
// The material the vibration guide makes: N/mm^2 and kg/mm^3 as its page shows them.
constexpr double kAlloyModulus = 70000.0, kAlloyDensity = 2.7e-6;

// A bending mode of the column of a material (modulus in N/mm^2, density in t/mm^3).
double Bending(double betaL, double modulus, double density) {
  return betaL * betaL / (2.0 * std::numbers::pi * kLength * kLength) *
         std::sqrt(modulus * kSecondMoment / (density * kArea));
}

// The analyze step's material pages: the library's first material as proposed, or a new one.
const std::string kFirstMaterial = "@click ID_WIZNEXT\n@click ID_WIZNEXT\n";
const std::string kNewMaterial =
    "@check IDC_AMG_NEW_MATERIAL on\n"
    "@click ID_WIZNEXT\n"
    "@set IDC_AMG_NAME Alloy\n"
    "@set IDC_AMG_MODULUS 70000\n"
    "@set IDC_AMG_POISSON 0.33\n"
    "@set IDC_AMG_DENSITY 2.7e-6\n"
    "@set IDC_AMG_EXPANSION 2.3e-5\n"
    "@set IDC_AMG_ULTIMATE 300\n"
    "@set IDC_AMG_YIELD 250\n"
    "@set IDC_AMG_CONDUCTIVITY 0.16\n"
    "@set IDC_AMG_SPECIFIC_HEAT 900\n"
    "@click ID_WIZNEXT\n";

// The guide's first steps: the model's name as proposed, millimetres, the units as proposed.
std::string Opening(const std::string& command, const std::string& guide) {
  return "NEW\nPART column\n" + command +
         "\n"
         "@click IDC_GUIDE_BEGIN\n"
         "@click IDC_GUIDE_DEFINE\n"
         "@click ID_WIZNEXT\n"
         "@select IDC_PD_LENGTH_UNIT millimeter\n"
         "@click ID_WIZFINISH\n"
         "@window \"" +
         guide +
         "\"\n"
         "@click IDC_GUIDE_UNITS_BUTTON\n"
         "@click ID_WIZFINISH\n"
         "@window \"" +
         guide + "\"\n";
}

// The restraint step with its proposals on the foot, no mating relation, the analyze step with
// `material` and its other proposals on the column, then the results step.
std::string Closing(const std::string& guide, const std::string& material) {
  const std::string window = "@window \"" + guide + "\"\n";
  return "@click IDC_GUIDE_RESTRAINTS_BUTTON\n"
         "@click ID_WIZNEXT\n"
         "@click ID_WIZNEXT\n"
         "column/shaft/bottom\n"
         "@show\n"
         "@click ID_WIZNEXT\n"
         "@click ID_WIZNEXT\n"
         "@click ID_WIZFINISH\n" +
         window +
         "@click IDC_GUIDE_MATE_REL_NEXT\n"
         "@click IDC_GUIDE_ANALYZE_BUTTON\n" +
         material +
         "@click ID_WIZNEXT\n"
         "column/shaft/front|shaft/top\n"
         "@click ID_WIZNEXT\n"
         "@click ID_WIZNEXT\n"
         "@show\n"
         "@click ID_WIZNEXT\n"
         "@click ID_WIZFINISH\n"
         "WAIT\n" +
         window +
         "@click IDC_GUIDE_RESULTS_BUTTON\n"
         "@click ID_WIZNEXT\n"
         "@click ID_WIZFINISH\n"
         "CAEP_WRITE_SUMMARY\n"
         "@set IDC_SUMMARY_FILE guide.txt\n"
         "@check IDC_SUMMARY_HTML off\n"
         "@click IDOK\n"
         "QUIT\n"
         "N\n";
}

// The head pushed down by 1000 N through the load step: a total force typed on its value page.
const std::string kPushOnTheHead =
    "@click IDC_GUIDE_LOADS_BUTTON\n"
    "@click ID_WIZNEXT\n"
    "@click ID_WIZNEXT\n"
    "column/shaft/top\n"
    "@click IDC_LW_FACE_TOTAL\n"
    "@click ID_WIZNEXT\n"
    "@set IDC_LW_VECTOR_Z -1000\n"
    "@click ID_WIZNEXT\n"
    "@click ID_WIZFINISH\n"
    "@window \"Buckling Wizard\"\n";

struct GuideCase {
  const char* name;
  std::string script;
  const char* proposed;          // the extraction page's proposed count, as "@show" prints it
  const char* line;              // the summary's lines of the answers, numbered from 1
  std::vector<double> expected;  // the closed form of each
  const char* stored;            // the library's line of the material the guide made; null: none
};

std::string CaseName(const testing::TestParamInfo<GuideCase>& info) { return info.param.name; }

// A number after "<line> <k>: " in the summary.
double Answer(const std::string& summary, const std::string& line, int k) {
  const std::string label = "\n" + line + " " + std::to_string(k) + ": ";
  const std::size_t at = summary.find(label);
  return at == std::string::npos ? std::nan("") : std::stod(summary.substr(at + label.size()));
}

class GuideSolveScript : public testing::TestWithParam<GuideCase> {};

TEST_P(GuideSolveScript, TheGuidesProposalsSolveTheColumnToItsClosedForm) {
  const GuideCase& guide = GetParam();
  TempDir dir;
  // A copy of the shipped library, which a new material must not change.
  std::filesystem::copy_file(kestrum::test::sourcePath("data/zq_fea.mat"), dir / "library.mat");
  const std::string library = "CAEP_SETUP_TAB\n@click IDC_MAT_BROWSE\n@file library.mat\n@click IDOK\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, kestrum::test::arxLoadLines() + library + guide.script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(has(run.output, "; ignored")) << run.output;
  EXPECT_FALSE(has(run.output, "General Error")) << run.output;
  // The foot is held by the restraint page's proposal, the modes counted by the extraction page's.
  EXPECT_TRUE(has(run.output, "radio 1567 IDC_RW_WELDED \"&Welded\" checked")) << run.output;
  EXPECT_TRUE(has(run.output, guide.proposed)) << run.output;
  const std::string summary = kestrum::test::readFile(dir / "guide.txt");
  ASSERT_FALSE(summary.empty()) << run.output;
  for (std::size_t k = 0; k < guide.expected.size(); ++k)
    EXPECT_NEAR(Answer(summary, guide.line, static_cast<int>(k + 1)), guide.expected[k], 0.02 * guide.expected[k])
        << guide.line << " " << k + 1 << "\n"
        << summary;
  EXPECT_TRUE(std::isnan(Answer(summary, guide.line, static_cast<int>(guide.expected.size() + 1)))) << summary;
  // A material made on the guide's page is filed in the library in SI (Pa, kg/m^3, K).
  if (guide.stored) {
    EXPECT_TRUE(has(kestrum::test::readFile(dir / "library.mat"), guide.stored));
  }
}

// Euler's fixed-free column under the guide's 1000 N: its factor, twice (the square section buckles
// alike about both axes).
const double kBucklingFactor =
    std::numbers::pi * std::numbers::pi * kModulus * kSecondMoment / (4 * kLength * kLength) / kPush;

INSTANTIATE_TEST_SUITE_P(
    Guides, GuideSolveScript,
    testing::Values(GuideCase{"Vibration",
                              Opening("CAEP_VIB_WIZARD", "Vibration Wizard") +
                                  Closing("Vibration Wizard", kNewMaterial),
                              "edit 1105 IDC_AMG_FREQ_COUNT \"3\"",
                              "Mode",
                              {Bending(1.87510, kAlloyModulus, kAlloyDensity * 1e-3),
                               Bending(1.87510, kAlloyModulus, kAlloyDensity * 1e-3),
                               Bending(4.69409, kAlloyModulus, kAlloyDensity * 1e-3)},
                              "Material: Alloy\n 7.000000e+10 0.330000 2.700000e+03 2.300000e-05 3.000000e+08 "
                              "2.500000e+08 1.600000e+02 9.000000e+02 298.150000"},
                    GuideCase{"Buckling",
                              Opening("CAEP_BUCK_WIZARD", "Buckling Wizard") + kPushOnTheHead +
                                  Closing("Buckling Wizard", kFirstMaterial),
                              "edit 1105 IDC_AMG_FREQ_COUNT \"2\"",
                              "Buckling Mode",
                              {kBucklingFactor, kBucklingFactor},
                              nullptr}),
    CaseName);

// A stress model set up with the sheets (mesh deferred, as proposed; the foot fixed), then the
// vibration guide: it offers to convert the model, and once converted its analyze step starts at
// the analysis pages, since the model has its mesh, which Finish makes. The execution page's
// deferred start holds the job until its minute (the jobs' clock is moved by the test module
// instead of the minute being waited out). The modes are the column's.
TEST(GuideSolveScript, TheVibrationGuideConvertsAStressModelAndSolvesItsMeshAtTheTimeSet) {
  const std::time_t at = kestrum::test::minuteAnHourAhead();
  std::tm local{};
  localtime_r(&at, &local);
  const std::string startAt =
      "@check IDC_AMG_EXEC_DEFERRED on\n@set IDC_AMG_EXEC_YEAR " + std::to_string(local.tm_year + 1900) +
      "\n@set IDC_AMG_EXEC_MONTH " + std::to_string(local.tm_mon + 1) + "\n@set IDC_AMG_EXEC_DAY " +
      std::to_string(local.tm_mday) + "\n@set IDC_AMG_EXEC_HOUR " + std::to_string(local.tm_hour) +
      "\n@set IDC_AMG_EXEC_MINUTE " + std::to_string(local.tm_min) + "\n";
  const std::string script = kestrum::test::arxLoadLines({"solve_module"}) + "SOLVECLOCK\n" + std::to_string(at - 1) +
                             "\n"
                             "PART column\n"
                             "CAEP_MODEL\n"
                             "@select IDC_MODEL_UNIT millimeter\n"
                             "@click IDOK\n"
                             "CAEP_MESH\n"
                             "column/shaft/front|shaft/top\n"
                             "@set IDC_MESH_SIZE 20\n"
                             "@click IDOK\n"
                             "CAEP_REST_TAB\n" +
                             kestrum::test::clampLines("column/shaft/bottom") +
                             "CAEP_VIB_WIZARD\n"
                             "@show\n"
                             "@click IDC_CONVERT\n"
                             "@select IDC_SHEET_TABS \"5. Analyze\"\n"
                             "@click IDC_GUIDE_ANALYZE_BUTTON\n"
                             "@show\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n" +
                             startAt +
                             "@click ID_WIZFINISH\n"
                             "WAIT 1\n"
                             "CAEP_EXPLORER\n"
                             "@show\n"
                             "@menu Close\n"
                             "SOLVECLOCK\n" +
                             std::to_string(at) +
                             "\n"
                             "WAIT\n"
                             "@window \"Vibration Wizard\"\n"
                             "@click IDC_GUIDE_RESULTS_BUTTON\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZFINISH\n"
                             "CAEP_WRITE_SUMMARY\n"
                             "@set IDC_SUMMARY_FILE guide.txt\n"
                             "@check IDC_SUMMARY_HTML off\n"
                             "@click IDOK\n"
                             "QUIT\n"
                             "N\n";
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(has(run.output, "General Error")) << run.output;
  EXPECT_TRUE(has(run.output, "dialog 368 \"Convert Simulation Model\"")) << run.output;
  EXPECT_TRUE(has(run.output, "page 160 \"Analysis Identification\"")) << run.output;
  EXPECT_EQ(kestrum::test::countOf(run.output, "Generated "), 1) << run.output;
  EXPECT_FALSE(has(run.output, "past history")) << run.output;
  EXPECT_TRUE(has(run.output, "Analysis Job Drawing1_ModelJob1: Pending")) << "held until its time\n" << run.output;
  const std::string summary = kestrum::test::readFile(dir / "guide.txt");
  EXPECT_TRUE(has(summary, "Analysis: Vibration\n")) << summary;
  const double expected[] = {Bending(1.87510, kModulus, 7.85e-9), Bending(1.87510, kModulus, 7.85e-9),
                             Bending(4.69409, kModulus, 7.85e-9)};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(Answer(summary, "Mode", k + 1), expected[k], 0.02 * expected[k]) << summary;
}

}  // namespace
