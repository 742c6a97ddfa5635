// The shipped study scripts, one per kind of study, run as a new user runs them: each solves the
// sample column through the add-in's dialogs and writes a summary, whose answer is held to the
// closed form its script states at its top. The closed forms are worked out here from the same
// data (the shipped part's size, the library's material values), not copied from a run.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// The sample column: a square section of side a, length L, in metres.
constexpr double kSide = 0.020, kLength = 1.0;
constexpr double kArea = kSide * kSide, kSecondMoment = kSide * kSide * kSide * kSide / 12.0;
// S275 at 293.15 K and Ti-6Al-4V from the shipped library.
constexpr double kSteelModulus = 210e9, kSteelDensity = 7850.0, kTitaniumConductivity = 6.7;

// The number after `word` in the first line of `text` that starts with `line`; NaN when absent.
double NumberAfter(const std::string& text, const std::string& line, const std::string& word) {
  const std::size_t at = text.find("\n" + line);
  if (at == std::string::npos) return std::nan("");
  const std::size_t end = text.find('\n', at + 1);
  const std::size_t value = text.find(word, at + 1);
  if (value == std::string::npos || value > end) return std::nan("");
  return std::stod(text.substr(value + word.size()));
}

struct StudyCase {
  const char* name;
  const char* script;
  const char* summary;
  const char* line;  // the summary's line that holds the answer
  const char* word;  // the answer follows this word on it
  double expected;   // the closed form, in the summary's units
  double datum;      // the 2 % are of the distance from this value (0 but for temperatures)
  // Lines of the summary as the user must read them: the part and the faces by their names, each
  // value with its unit.
  std::vector<std::string> shows;
};

std::string CaseName(const testing::TestParamInfo<StudyCase>& info) { return info.param.name; }

class StudyScript : public testing::TestWithParam<StudyCase> {};

TEST_P(StudyScript, AnswersWithinTwoPercentOfItsClosedForm) {
  const StudyCase& study = GetParam();
  TempDir dir;
  const ProgramRun run =
      kestrum::test::runHostScript(dir, kestrum::test::shippedScriptUpTo(std::string("data/demo/") + study.script, ""));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("; ignored"), std::string::npos) << "every line reached its window\n" << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("are not among the solver's results"), std::string::npos)
      << "no output was asked for that the solver cannot give\n"
      << run.output;
  const std::string summary = kestrum::test::readFile(dir / study.summary);
  ASSERT_FALSE(summary.empty()) << run.output;
  const double answer = NumberAfter(summary, study.line, study.word);
  ASSERT_FALSE(std::isnan(answer)) << study.line << "\n" << summary;
  EXPECT_NEAR(answer, study.expected, 0.02 * std::abs(study.expected - study.datum)) << summary;
  for (const std::string& line : study.shows)
    EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
}

const double kTipDeflectionMm = 10.0 * std::pow(kLength, 3) / (3.0 * kSteelModulus * kSecondMoment) * 1e3;
const double kFirstFrequencyHz = 1.8751 * 1.8751 / (2.0 * std::numbers::pi * kLength * kLength) *
                                 std::sqrt(kSteelModulus * kSecondMoment / (kSteelDensity * kArea));
const double kBucklingFactor =
    std::numbers::pi * std::numbers::pi * kSteelModulus * kSecondMoment / (4.0 * kLength * kLength) / 1000.0;
// The column's conduction in series with the top's film (h = 25 W/(m^2 K)), base 373.15 K, air
// 293.15 K. The 2 % are of the top's rise above the air (0.34 K): a film read per square millimetre
// leaves the top at the air's temperature, 17 K from here.
const double kFilmShare = (1.0 / 25.0) / (kLength / kTitaniumConductivity + 1.0 / 25.0);
constexpr double kAirTemperature = 293.15, kBaseTemperature = 373.15;
const double kTopTemperature = kAirTemperature + (kBaseTemperature - kAirTemperature) * kFilmShare;

INSTANTIATE_TEST_SUITE_P(
    Shipped, StudyScript,
    testing::Values(
        StudyCase{"Static",
                  "study_static.scr",
                  "study-static.txt",
                  "Magnitude:",
                  "maximum ",
                  kTipDeflectionMm,
                  0.0,
                  {"\nPart: column\n", "Push: Face Total Force (10, 0, 0) N on face column/shaft/top\n",
                   "Base: Face Restraint fixed X Y Z on face column/shaft/bottom\n"}},
        StudyCase{"Vibration",
                  "study_vibration.scr",
                  "study-vibration.txt",
                  "Mode 1:",
                  ": ",
                  kFirstFrequencyHz,
                  0.0,
                  {"\nPart: column\n", " Hz\n", "density 7.85e-06 kg/mm^3,"}},
        StudyCase{"Buckling",
                  "study_buckling.scr",
                  "study-buckling.txt",
                  "Buckling Mode 1:",
                  ": ",
                  kBucklingFactor,
                  0.0,
                  {"Weight: Face Total Force (0, 0, -1000) N on face column/shaft/top\n"}},
        StudyCase{
            "Heat",
            "study_heat.scr",
            "study-heat.txt",
            "Temperature:",
            "minimum ",
            kTopTemperature,
            kAirTemperature,
            {"Air: Face Convection film coefficient 2.5e-05 J/sec/mm^2/K, ambient 293.15 K on face column/shaft/top\n",
             "Hot: Face Fixed Temperature 373.15 K on face column/shaft/bottom\n",
             "conductivity 0.0067 J/sec/mm/K, expansion coefficient 8.6e-06 1/K, specific heat 526 J/kg/K"}}),
    CaseName);

}  // namespace
