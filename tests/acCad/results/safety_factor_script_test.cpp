// The factor of safety as a designer sees it, through the host program: the stress guide's
// Results Processing picture (a value of the user's, the first part's ultimate stress), the
// results sheet's material-based factor and the design doctor's picture (each body's own yield
// stress) on the sample assembly of two materials. Each legend says what its factor is against,
// and so does the summary. Expected figures come from the materials' rows in the shipped library
// and the peak von Mises stresses the test module reads per body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assembly_fixture.h"
#include "png_image.h"
#include "test_env.h"

namespace {

using kestrum::test::commandOutputs;
using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// A material's first row in the shipped library (SI): E, nu, density, expansion, ultimate,
// yield, conductivity, specific heat, temperature.
struct LibraryRow {
  double ultimate = 0.0, yield = 0.0;  // N/m^2
};

LibraryRow ShippedRow(const std::string& name) {
  const std::string library = kestrum::test::readFile(kestrum::test::sourcePath("data/zq_fea.mat"));
  const std::string header = "Material: " + name + "\n";
  const std::size_t at = library.find(header);
  if (at == std::string::npos) return {};
  const std::size_t start = at + header.size();
  std::istringstream row(library.substr(start, library.find('\n', start) - start));
  std::vector<double> values;
  for (double value = 0; row >> value;) values.push_back(value);
  if (values.size() < 6) return {};
  return {values[4], values[5]};
}

constexpr double kMegapascal = 1e6;  // N/m^2 in N/mm^2

// The number after `label` in `text` from `start`, or NaN.
double After(const std::string& text, const std::string& label, std::size_t start = 0) {
  const std::size_t at = text.find(label, start);
  return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size()));
}

// The legend's smallest value as the window prints it ("Min 130.5  Max ...").
double LegendMinimum(const std::string& window) { return After(window, "\nMin "); }

// The window shows four significant digits.
constexpr double kShownDigits = 1e-3;

// The results picture's legend starts here (800 pixels wide, legend 240 on the right).
constexpr int kLegendLeft = 560;

// Pixels of the drawing in warm colours (red full, no blue: red, orange, yellow): the factor of
// safety's bands below 1.
int WarmPixels(const AcGiImage& image) {
  int warm = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < kLegendLeft; ++x) {
      const AcGiImage::Pixel p = image.at(x, y);
      if (p.r == 255 && p.b == 0 && p.g < 240) ++warm;
    }
  return warm;
}

// ---- the stress guide on the sample plate -----------------------------------------------------

// The results sheet's Advanced: "Factor of Safety", "Material Property Based".
constexpr char kMaterialBased[] =
    "CAEP_RESULTS_TAB\n"
    "@click IDC_RES_ADVANCED\n"
    "@check IDC_RANGE_FOS on\n"
    "@check IDC_RANGE_FOS_MATERIAL on\n"
    "@click IDOK\n"
    "@click IDOK\n";

constexpr char kShowWindow[] = "WINDOWS show \"Results Processor\"\n";

// The doctor's factor of safety diagnosis, shown, with the yield typed first when one is given; its
// picture stays in the window after the doctor closes.
std::string DoctorsSafety(const std::string& typedYield = {}) {
  return std::string("CAEP_SIM_DOCTOR\n") + typedYield +
         "@click ID_WIZNEXT\n"
         "@wait 2\n"
         "@select IDC_DOC_LIST \"Factor Of Safety/Animation\"\n"
         "@click IDC_DOC_DIAGNOSIS\n"
         "@show\n"
         "@click IDOK\n"
         "@click ID_WIZFINISH\n";
}

// The shipped guided example up to its second drawing (solved, the Results Processing step run,
// the window shown and the summary written), then the results sheet's material-based factor and
// the doctor's diagnosis, each window shown.
class GuidedPlate : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    const std::string example = kestrum::test::shippedScriptUpTo("data/demo/guided_stress.scr", "");
    const std::size_t secondDrawing = example.find("\nNEW\n", example.find("CAEP_WRITE_SUMMARY"));
    ASSERT_NE(secondDrawing, std::string::npos) << example;
    run_ = kestrum::test::runHostScript(*dir_, example.substr(0, secondDrawing + 1) + kMaterialBased + kShowWindow +
                                                   DoctorsSafety() + kShowWindow + "QUIT\nN\n");
    windows_ = commandOutputs(run_.output, "WINDOWS show \"Results Processor\"");
    const std::string summary = kestrum::test::readFile(dir_->path() / "guided-stress.txt");
    peak_ = After(summary, "maximum ", summary.find("Von Mises:"));
  }
  static void TearDownTestSuite() { dir_.reset(); }

  // The window's text after the n-th show (0 the guide's, 1 the sheet's, 2 the doctor's).
  static std::string Window(std::size_t n) { return n < windows_.size() ? windows_[n] : std::string(); }

  static inline std::unique_ptr<TempDir> dir_;
  static inline ProgramRun run_;
  static inline std::vector<std::string> windows_;
  static inline double peak_ = 0.0;  // the summary's peak von Mises stress, N/m^2
};

TEST_F(GuidedPlate, TheGuidesPictureIsAgainstTheFirstPartsUltimateStressAndSaysSo) {
  ASSERT_EQ(run_.exitCode, 0) << run_.output;
  ASSERT_EQ(windows_.size(), 3u) << run_.output;
  ASSERT_GT(peak_, 0.0) << run_.output;
  const std::string window = Window(0);

  // The Units step chose SI (metres): the ultimate stress is shown in N/m^2.
  const double ultimate = ShippedRow("S275").ultimate;
  ASSERT_DOUBLE_EQ(ultimate, 430 * kMegapascal);
  EXPECT_TRUE(has(window, "Factor of Safety\nMin ")) << window;
  EXPECT_TRUE(has(window, "\nagainst 4.3e+08 N/m^2, ultimate stress of S275\n")) << window;
  const double expected = ultimate / peak_;
  EXPECT_NEAR(LegendMinimum(window), expected, kShownDigits * expected) << window;

  // The summary, written while the guide's picture was shown, says the same.
  const std::string summary = kestrum::test::readFile(dir_->path() / "guided-stress.txt");
  const std::string line = "Factor of safety (von Mises): minimum ";
  EXPECT_NEAR(After(summary, line), expected, 2e-5 * expected) << summary;
  EXPECT_TRUE(has(summary, ", against 4.3e+08 N/m^2, ultimate stress of S275\n")) << summary;
}

// On the one body, "Material Property Based" and the doctor's picture are S275's yield over the
// peak, the doctor's own figure.
TEST_F(GuidedPlate, TheMaterialBasedFactorIsTheDoctorsYieldOverThePeak) {
  const double yield = ShippedRow("S275").yield;
  ASSERT_DOUBLE_EQ(yield, 275 * kMegapascal);
  const double expected = yield / peak_;
  EXPECT_NEAR(After(run_.output, "The minimum factor of safety is "), expected, 2e-5 * expected) << run_.output;
  for (std::size_t n : {1u, 2u}) {
    const std::string window = Window(n);
    EXPECT_NEAR(LegendMinimum(window), expected, kShownDigits * expected) << window;
    EXPECT_TRUE(has(window, "\nagainst 2.75e+08 N/m^2, yield stress of S275\n")) << window;
  }
}

// ---- the sample assembly of two materials -----------------------------------------------------

// The bracket (Al_7075-T6) tied to the plate (S275), the plate clamped at its left end, 1000 N
// down on the upright; solved, its results shown with the defaults (the first part's ultimate
// stress) and the results sheet opened and closed as it opens, which shows the window.
const std::string kAssembly = results_fixture::SolvedAssembly("Al_7075-T6");

constexpr char kSheetAsItOpens[] = "CAEP_RESULTS_TAB\n@click IDOK\n";

constexpr char kSummary[] =
    "CAEP_WRITE_SUMMARY\n"
    "@set IDC_SUMMARY_FILE summary.txt\n"
    "@check IDC_SUMMARY_HTML off\n"
    "@check IDC_SUMMARY_RESULTS Stress on\n"
    "@click IDOK\n";

// The host runs once for every case: the solve takes a while under the sanitizers.
class SafetyFactorAssembly : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    const std::string solveModule =
        "ARXLOAD " + kestrum::test::buildPath("tests/modules/solve_module.so").string() + "\n";
    run_ = kestrum::test::runHostScript(
        *dir_, kestrum::test::arxLoadLines() + kAssembly + solveModule + "SOLVESHOW\n" + kSheetAsItOpens + kShowWindow +
                   kMaterialBased + kShowWindow +
                   DoctorsSafety("@select IDC_DOC_MATERIAL Al_7075-T6\n@set IDC_DOC_YIELD 12\n") + kShowWindow +
                   "WINDOWS png \"Results Processor\" doctor.png\n" + kSummary + "QUIT\nN\n");
    windows_ = commandOutputs(run_.output, "WINDOWS show \"Results Processor\"");
    plate_ = After(run_.output, "Maximum von Mises stress in S275: ");
    bracket_ = After(run_.output, "Maximum von Mises stress in Al_7075-T6: ");
  }
  static void TearDownTestSuite() { dir_.reset(); }

  // The window's text after the n-th show (0 the defaults, 1 the sheet, 2 the doctor).
  static std::string Window(std::size_t n) { return n < windows_.size() ? windows_[n] : std::string(); }

  static inline std::unique_ptr<TempDir> dir_;
  static inline ProgramRun run_;
  static inline std::vector<std::string> windows_;
  static inline double plate_ = 0.0, bracket_ = 0.0;  // peak von Mises of each body, N/mm^2
};

TEST_F(SafetyFactorAssembly, TheScriptRunsAndEachBodyIsStressed) {
  EXPECT_EQ(run_.exitCode, 0) << run_.output;
  EXPECT_EQ(run_.output.find("General Error"), std::string::npos) << run_.output;
  EXPECT_EQ(windows_.size(), 3u) << run_.output;
  EXPECT_GT(plate_, 0.0) << run_.output;
  EXPECT_GT(bracket_, 0.0) << run_.output;
}

// Shown with the defaults, the factor is against the first part's ultimate stress over both bodies.
TEST_F(SafetyFactorAssembly, TheDefaultFactorIsAgainstTheFirstPartsUltimateStress) {
  const std::string window = Window(0);
  const double ultimate = ShippedRow("S275").ultimate / kMegapascal;
  ASSERT_DOUBLE_EQ(ultimate, 430.0);
  EXPECT_TRUE(has(window, "\nagainst 430 N/mm^2, ultimate stress of S275\n")) << window;
  const double expected = ultimate / std::max(plate_, bracket_);
  EXPECT_NEAR(LegendMinimum(window), expected, kShownDigits * expected) << window;
}

// "Material Property Based" takes each body's own yield: the smallest factor is the smaller of
// the two bodies' yield over their own peak stress.
TEST_F(SafetyFactorAssembly, TheMaterialBasedFactorTakesEachBodysYield) {
  const std::string window = Window(1);
  const double plateYield = ShippedRow("S275").yield / kMegapascal;
  const double bracketYield = ShippedRow("Al_7075-T6").yield / kMegapascal;
  ASSERT_DOUBLE_EQ(plateYield, 275.0);
  ASSERT_DOUBLE_EQ(bracketYield, 503.0);
  EXPECT_TRUE(has(window, "\nagainst each body's yield stress: S275 275 N/mm^2, Al_7075-T6 503 N/mm^2\n")) << window;
  const double expected = std::min(plateYield / plate_, bracketYield / bracket_);
  EXPECT_NEAR(LegendMinimum(window), expected, kShownDigits * expected) << window;
}

// With the bracket's yield typed as 12, the doctor's text and its picture give the same smallest
// factor, the bracket's 12 over its own peak; the plate, against its own 275, shows no factor
// below 1 (one yield for both bodies painted the plate below 1 with the bracket's).
TEST_F(SafetyFactorAssembly, TheDoctorsPictureIsItsFactorPerBody) {
  const std::string window = Window(2);
  const double expected = std::min(275.0 / plate_, 12.0 / bracket_);
  ASSERT_GT(expected, 1.0) << "the fixture's bracket must stay above 1 for the plate to be seen";
  ASSERT_LT(12.0 / plate_, 1.0) << "the plate against the bracket's yield would fall below 1";
  EXPECT_NEAR(After(run_.output, "The minimum factor of safety is "), expected, 2e-5 * expected) << run_.output;
  EXPECT_NEAR(LegendMinimum(window), expected, kShownDigits * expected) << window;
  EXPECT_TRUE(has(window, "\nagainst each body's yield stress: S275 275 N/mm^2, Al_7075-T6 12 N/mm^2\n")) << window;
  AcGiImage picture;
  ASSERT_TRUE(kestrum::test::readPng(dir_->path() / "doctor.png", picture)) << run_.output;
  EXPECT_EQ(WarmPixels(picture), 0) << "no node of either body is below 1";

  // The summary says the same of what the window shows.
  const std::string summary = kestrum::test::readFile(dir_->path() / "summary.txt");
  EXPECT_NEAR(After(summary, "Factor of safety (von Mises): minimum "), expected, 2e-5 * expected) << summary;
  EXPECT_TRUE(has(summary, ", against each body's yield stress: S275 275 N/mm^2, Al_7075-T6 12 N/mm^2\n")) << summary;
}

}  // namespace
