// The vibration and buckling guides walked from their first step to their results on the sample
// column (20 x 20 mm, 1000 mm tall), each page left as it opens except where a designer must
// answer (the length unit, the picks, the load's value): the restraint step's proposed restraint
// on the foot, the library's first material, the proposed element size and the analysis pages'
// proposed modes. The summary written after the results step is held to a fixed-free column's
// closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// The sample column in millimetres and newtons, S275 (the library's first material).
constexpr double kSide = 20.0, kLength = 1000.0, kModulus = 210000.0, kDensity = 7.85e-9;
constexpr double kArea = kSide * kSide, kSecondMoment = kSide * kSide * kSide * kSide / 12.0;
constexpr double kPush = 1000.0;  // N, down on the head in the buckling guide

double Bending(double betaL) {
  return betaL * betaL / (2.0 * std::numbers::pi * kLength * kLength) *
         std::sqrt(kModulus * kSecondMoment / (kDensity * kArea));
}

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

// The restraint step with its proposals on the foot, no mating relation, the analyze step with its
// proposals on the column, then the results step.
std::string Closing(const std::string& guide) {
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
         "@click IDC_GUIDE_ANALYZE_BUTTON\n"
         "@click ID_WIZNEXT\n"
         "@click ID_WIZNEXT\n"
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
  const ProgramRun run = kestrum::test::runHostScript(dir, kestrum::test::arxLoadLines() + guide.script);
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
}

// Euler's fixed-free column under the guide's 1000 N: its factor, twice (the square section buckles
// alike about both axes).
const double kBucklingFactor =
    std::numbers::pi * std::numbers::pi * kModulus * kSecondMoment / (4 * kLength * kLength) / kPush;

INSTANTIATE_TEST_SUITE_P(Guides, GuideSolveScript,
                         testing::Values(GuideCase{"Vibration",
                                                   Opening("CAEP_VIB_WIZARD", "Vibration Wizard") +
                                                       Closing("Vibration Wizard"),
                                                   "edit 1105 IDC_AMG_FREQ_COUNT \"3\"",
                                                   "Mode",
                                                   {Bending(1.87510), Bending(1.87510), Bending(4.69409)}},
                                         GuideCase{"Buckling",
                                                   Opening("CAEP_BUCK_WIZARD", "Buckling Wizard") + kPushOnTheHead +
                                                       Closing("Buckling Wizard"),
                                                   "edit 1105 IDC_AMG_FREQ_COUNT \"2\"",
                                                   "Buckling Mode",
                                                   {kBucklingFactor, kBucklingFactor}}),
                         CaseName);

}  // namespace
