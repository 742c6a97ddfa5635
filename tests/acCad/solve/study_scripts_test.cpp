// The shipped study scripts, one per kind of study, run as a new user runs them: each solves the
// sample column through the add-in's dialogs and writes a summary, whose answer is held to the
// closed form its script states at its top. The closed forms are worked out here from the same
// data (the shipped part's size, the library's material values), not copied from a run. On the
// same solve the designer goes on as the results lead: a mode chosen in the Explorer, its VRML
// scene, and the design doctor's test of the study's kind with a bound typed on its first page
// that the answer meets, then one it misses.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "quoted_output.h"
#include "test_env.h"
#include "vrml_check.h"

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

// A number the host printed: the first group of `pattern`, within `tolerance` (a fraction) of
// `expected`.
struct PrintedNumber {
  const char* pattern;
  double expected;
  double tolerance;
};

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
  // What the designer does next on the same results, what the host prints then, and the numbers
  // it prints against their closed forms.
  std::string then;
  std::vector<std::string> said;
  std::vector<PrintedNumber> numbers;
  const char* scene;  // the VRML scene `then` writes, or null
};

std::string CaseName(const testing::TestParamInfo<StudyCase>& info) { return info.param.name; }

class StudyScript : public testing::TestWithParam<StudyCase> {};

TEST_P(StudyScript, AnswersWithinTwoPercentOfItsClosedForm) {
  const StudyCase& study = GetParam();
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir,
      kestrum::test::shippedScriptUpTo(std::string("data/demo/") + study.script, "QUIT") + study.then + "QUIT\nN\n");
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

  // What the pages quote of the script's run, its printed output and its summary, is what this run gave.
  for (const std::string& fault :
       docs::QuotedOutputFaultsOnPages(kestrum::test::sourcePath("").string(), std::string("data/demo/") + study.script,
                                       {{"", run.output}, {study.summary, summary}}))
    ADD_FAILURE() << fault;

  for (const std::string& text : study.said) EXPECT_NE(run.output.find(text), std::string::npos) << text;
  for (const PrintedNumber& number : study.numbers) {
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.output, found, std::regex(number.pattern))) << number.pattern << run.output;
    EXPECT_NEAR(std::stod(found[1]), number.expected, number.tolerance * number.expected) << number.pattern;
  }
  if (study.scene) {
    const auto file = dir / study.scene;
    const kestrum::test::VrmlScene scene = kestrum::test::ReadVrml(kestrum::test::readFile(file));
    ASSERT_TRUE(scene.errors.empty()) << scene.errors.front();
    EXPECT_EQ(kestrum::test::OutsideVrmlComplaints(file.string()), "");
    EXPECT_EQ(kestrum::test::VrmlFramesOf(scene).size(), 10u) << "the dialog's default of 10 frames";
  }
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

// The fixed-free beam's second bending mode: beta L = 4.6941 for the first's 1.8751. The square
// section's modes come in pairs, so it is the third mode.
const double kSecondBendingHz = kFirstFrequencyHz * (4.6941 * 4.6941) / (1.8751 * 1.8751);
// The heat flowing up the column: the fall from base to air over the column's and the film's
// resistances, 80 K / (1 / 6.7 + 1 / 25) m^2 K/W = 422.7 W/m^2, in J/sec/mm^2.
const double kHeatFlux = (kBaseTemperature - kAirTemperature) / (kLength / kTitaniumConductivity + 1.0 / 25.0) * 1e-6;

// One run of the design doctor with `bounds` typed on its first page: the diagnosis of `test`.
std::string DoctorRun(const std::string& bounds, const std::string& test) {
  return "CAEP_SIM_DOCTOR\n" + bounds + "@click ID_WIZNEXT\n@wait 2\n@select IDC_DOC_LIST \"" + test +
         "\"\n@click IDC_DOC_DIAGNOSIS\n@show\n@click IDOK\n@click ID_WIZFINISH\n";
}

// The design doctor run with its first page left alone: the range starts at 0 to 0, which is no
// range, so its test is not run and the summary says so.
const std::string kDoctorWithoutRange = "CAEP_SIM_DOCTOR\n@click ID_WIZNEXT\n@wait 2\n@show\n@click ID_WIZFINISH\n";

// The Explorer's item of a subset shown, then the results window's legend. The item is named as
// the Explorer lists it, with its value to four digits.
std::string ShowSubset(const std::string& item) {
  return "CAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE \"" + item +
         "\"\n@menu Close\nWINDOWS show \"Results Processor\"\n";
}

// The displayed set as an animated VRML scene, by `method`.
std::string Scene(const std::string& method, const std::string& file) {
  return "CAEP_WRITE_VRML\n@click " + method + "\n@set IDC_VRML_FILE " + file + "\n@click IDOK\n";
}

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
                   "Base: Face Restraint fixed X Y Z on face column/shaft/bottom\n"},
                  "",
                  {},
                  {},
                  nullptr},
        StudyCase{"Vibration",
                  "study_vibration.scr",
                  "study-vibration.txt",
                  "Mode 1:",
                  ": ",
                  kFirstFrequencyHz,
                  0.0,
                  // The stress of a mode is as relative as its shape: no unit.
                  {"\nPart: column\n", " Hz\n", "density 7.85e-06 kg/mm^3,",
                   "\nStress (normalised mode) of Mode 1: 16.", "\nVon Mises: minimum "},
                  ShowSubset("Mode 3: 1.046e+02 Hz") +
                      "CAEP_RESULTS_TAB\n@select IDC_SHEET_TABS \"Color Display\"\n@select IDC_RES_DATASET Stress\n"
                      "@select IDC_RES_COMPONENT \"Von Mises\"\n@click IDOK\nWINDOWS show \"Results Processor\"\n" +
                      Scene("IDC_VRML_INTERPOLATED", "modes.wrl") + kDoctorWithoutRange +
                      DoctorRun("@set IDC_DOC_LOWER 10\n@set IDC_DOC_UPPER 200\n", "Frequency Range/Animation") +
                      DoctorRun("@set IDC_DOC_LOWER 20\n@set IDC_DOC_UPPER 200\n", "Frequency Range/Animation"),
                  // 16.7, 16.7 and 104.7 Hz lie within 10 to 200 Hz, not within 20 to 200 Hz.
                  {"No acceptable frequency range was given (0 to 0): the frequencies were not judged.",
                   "Congratulations! Computed frequencies fall within the specified range of frequencies.",
                   "Warning! Some or all of the computed frequencies do not fall within the specified range of "
                   "frequencies.",
                   "ShellExecute open modes.wrl", "Mode 3: 104.6 Hz\nStress (normalised mode) (Von Mises)\nMin "},
                  {{R"(Result set: ColumnVibration\nMode 3: ([0-9.]+) Hz\nMode shape)", kSecondBendingHz, 0.02}},
                  "modes.wrl"},
        StudyCase{"Buckling",
                  "study_buckling.scr",
                  "study-buckling.txt",
                  "Buckling Mode 1:",
                  ": ",
                  kBucklingFactor,
                  0.0,
                  {"Weight: Face Total Force (0, 0, -1000) N on face column/shaft/top\n"},
                  ShowSubset("Buckling Mode 2: 6.915e+00") + Scene("IDC_VRML_FRAMES_METHOD", "buckling.wrl") +
                      DoctorRun("@set IDC_DOC_MINIMUM 5\n", "Load Factor Multiplier/Animation") +
                      DoctorRun("@set IDC_DOC_MINIMUM 10\n", "Load Factor Multiplier/Animation"),
                  {"which is greater than your minimum acceptable load factor multiplier of 5.",
                   "which is less than your minimum acceptable load factor multiplier of 10.",
                   "ShellExecute open buckling.wrl"},
                  // The square column buckles alike about both axes: its second mode is the first's.
                  {{R"(Result set: ColumnBuckling\nBuckling Mode 2: ([0-9.]+)\n)", kBucklingFactor, 0.02},
                   {"The minimum load factor multiplier is ([0-9.]+) which is greater", kBucklingFactor, 0.02},
                   {"The minimum load factor multiplier is ([0-9.]+) which is less", kBucklingFactor, 0.02}},
                  "buckling.wrl"},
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
             "conductivity 0.0067 J/sec/mm/K, expansion coefficient 8.6e-06 1/K, specific heat 526 J/kg/K",
             // A vector is pictured by its magnitude: its X here is rounding noise about 0.
             "Picture: study-heat-Heat_Flux.png (Heat Flux (Magnitude) contours)"},
            "CAEP_RESULTS_TAB\n@select IDC_SHEET_TABS \"Color Display\"\n@select IDC_RES_DATASET \"Heat Flux\"\n"
            "@select IDC_RES_COMPONENT Z\n@click IDOK\nWINDOWS show \"Results Processor\"\n" +
                kDoctorWithoutRange +
                DoctorRun("@set IDC_DOC_LOWER 290\n@set IDC_DOC_UPPER 380\n", "Temperature Range/Animation") +
                DoctorRun("@set IDC_DOC_LOWER 290\n@set IDC_DOC_UPPER 350\n", "Temperature Range/Animation"),
            // 310.1 K to 373.15 K lie within 290 to 380 K, not within 290 to 350 K.
            {"No acceptable temperature range was given (0 to 0): the temperatures were not judged.",
             "Congratulations! Computed temperatures fall within the specified range of temperatures.",
             "Warning! Some or all of the computed temperatures do not fall within the specified range of "
             "temperatures"},
            {{R"(Heat Flux \(Z\) \[J/sec/mm\^2\]\nMin ([0-9.e-]+) )", kHeatFlux, 0.02}},
            nullptr}),
    CaseName);

}  // namespace
