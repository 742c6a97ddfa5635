// The factor of safety as a designer sees it, through the host program: the stress guide's
// Results Processing picture (a value of the user's, the first part's ultimate stress), the
// results sheet's material-based factor and the design doctor's picture (each body's own yield
// stress) on the sample assembly of two materials. Each legend says what its factor is against,
// and so does the summary. Expected figures come from the materials' rows in the shipped library
// over peak stresses found apart from the add-in: on the plate by hand (the hole's concentration
// in a plate of finite width), on the assembly from the solver's own stresses at each body's
// nodes, read from the job's results file and held to the hand figures they must exceed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assembly_fixture.h"
#include "fea/FrdReader.h"
#include "own_configuration.h"
#include "png_image.h"
#include "solve/DeckReader.h"
#include "test_env.h"

namespace {

using kestrum::test::commandOutputs;
using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;
namespace fs = std::filesystem;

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
  }
  static void TearDownTestSuite() { dir_.reset(); }

  // The window's text after the n-th show (0 the guide's, 1 the sheet's, 2 the doctor's).
  static std::string Window(std::size_t n) { return n < windows_.size() ? windows_[n] : std::string(); }

  static inline std::unique_ptr<TempDir> dir_;
  static inline ProgramRun run_;
  static inline std::vector<std::string> windows_;
};

// The plate's peak stress by hand: 1000 N pulls the 100 x 10 mm plate past its 30 mm hole; the
// concentration of a hole in a plate of finite width (Heywood) is 2 + (1 - d / W)^3 = 2.343 on the
// net section's 1000 / (70 x 10) N/mm^2, so 3.35 N/mm^2 at the hole, in N/m^2.
constexpr double kHoleWidthRatio = 30.0 / 100.0;
const double kPlatePeak = (2 + std::pow(1 - kHoleWidthRatio, 3)) * 1000.0 / (70e-3 * 10e-3);
// The guide's 12 mm quadratic elements, eight round the hole, and the plate's thickness (the peak
// rises a little inside it) keep the solved peak within 5 % of that.
constexpr double kCoarsePeak = 0.05;

TEST_F(GuidedPlate, TheGuidesPictureIsAgainstTheFirstPartsUltimateStressAndSaysSo) {
  ASSERT_EQ(run_.exitCode, 0) << run_.output;
  ASSERT_EQ(windows_.size(), 3u) << run_.output;
  const std::string window = Window(0);

  // The Units step chose SI (metres): the ultimate stress is shown in N/m^2, 128 times the peak.
  const double ultimate = ShippedRow("S275").ultimate;
  ASSERT_DOUBLE_EQ(ultimate, 430 * kMegapascal);
  EXPECT_TRUE(has(window, "Factor of Safety\nMin ")) << window;
  EXPECT_TRUE(has(window, "\nagainst 4.3e+08 N/m^2, ultimate stress of S275\n")) << window;
  const double expected = ultimate / kPlatePeak;
  const double shown = LegendMinimum(window);
  EXPECT_NEAR(shown, expected, kCoarsePeak * expected) << window;

  // The summary, written while the guide's picture was shown, says what the legend shows.
  const std::string summary = kestrum::test::readFile(dir_->path() / "guided-stress.txt");
  const std::string line = "Factor of safety (von Mises): minimum ";
  EXPECT_NEAR(After(summary, line), shown, kShownDigits * shown) << summary;
  EXPECT_TRUE(has(summary, ", against 4.3e+08 N/m^2, ultimate stress of S275\n")) << summary;
}

// On the one body, "Material Property Based" and the doctor's picture are S275's yield over the
// peak: 82 by hand, and the same figure in the doctor's text and both pictures.
TEST_F(GuidedPlate, TheMaterialBasedFactorIsTheDoctorsYieldOverThePeak) {
  const double yield = ShippedRow("S275").yield;
  ASSERT_DOUBLE_EQ(yield, 275 * kMegapascal);
  const double expected = yield / kPlatePeak;
  const double said = After(run_.output, "The minimum factor of safety is ");
  EXPECT_NEAR(said, expected, kCoarsePeak * expected) << run_.output;
  for (std::size_t n : {1u, 2u}) {
    const std::string window = Window(n);
    EXPECT_NEAR(LegendMinimum(window), said, kShownDigits * said) << window;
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

// The largest von Mises stress (N/mm^2) at the nodes of each part of a job's deck (its elements in
// the set "P1", "P2", ...), from the solver's stresses in its results file: found apart from the
// add-in's results. The deck is in SI units.
std::map<std::string, double> PartPeaks(const fs::path& deckFile, const fs::path& resultsFile) {
  std::map<std::string, double> peaks;
  const fea_detail::SolverDeck deck = fea_detail::ReadDeck(kestrum::test::readFile(deckFile));
  EXPECT_TRUE(deck.readable) << deckFile;
  std::map<long, std::string> partOf;
  for (const auto& [id, element] : deck.elements)
    for (long node : element.nodes) partOf[node] = element.set;
  const kestrum::Result<FrdReader::ResultFile> file = FrdReader::ReadResultFile(resultsFile.string());
  EXPECT_TRUE(file && !file->sets.empty() && file->sets.front().blocks.count("STRESS")) << resultsFile;
  if (!file || file->sets.empty() || !file->sets.front().blocks.count("STRESS")) return peaks;
  const FrdReader::NodalBlock& block = file->sets.front().blocks.at("STRESS");
  for (std::size_t i = 0; i < block.ids.size() && 6 * i + 5 < block.values.size(); ++i) {
    const double* s = &block.values[6 * i];
    const double normal = (s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) + (s[2] - s[0]) * (s[2] - s[0]);
    const double shear = s[3] * s[3] + s[4] * s[4] + s[5] * s[5];
    double& peak = peaks[partOf[block.ids[i]]];
    peak = std::max(peak, std::sqrt(0.5 * normal + 3.0 * shear) / kMegapascal);
  }
  return peaks;
}

// The job's folder under the scratch folder: the one named after the job.
fs::path JobFolder(const fs::path& scratch, const std::string& job) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(scratch, error))
    if (entry.path().filename().string().rfind(job + "-", 0) == 0) return entry.path();
  return {};
}

// The host runs once for every case: the solve takes a while under the sanitizers.
class SafetyFactorAssembly : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    // The test module's SOLVESHOW opens the job's results with the window's defaults.
    const std::string solveModule =
        "ARXLOAD " + kestrum::test::buildPath("tests/modules/solve_module.so").string() + "\n";
    const fs::path scratch = dir_->path() / "scratch";
    fs::create_directories(scratch);
    const kestrum::test::OwnConfiguration configuration(dir_->path() / "kestrum.ini",
                                                        "[User]\nScratch Directory=" + scratch.string() + "\n");
    run_ = kestrum::test::runHostScript(
        *dir_, kestrum::test::arxLoadLines() + kAssembly + solveModule + "SOLVESHOW\n" + kSheetAsItOpens + kShowWindow +
                   kMaterialBased + kShowWindow +
                   DoctorsSafety("@select IDC_DOC_MATERIAL Al_7075-T6\n@set IDC_DOC_YIELD 12\n") + kShowWindow +
                   "WINDOWS png \"Results Processor\" doctor.png\n" + kSummary + "QUIT\nN\n");
    windows_ = commandOutputs(run_.output, "WINDOWS show \"Results Processor\"");
    const fs::path job = JobFolder(scratch, "AssemblyJob1");
    const std::map<std::string, double> peaks = PartPeaks(job / "AssemblyJob1.inp", job / "AssemblyJob1.frd");
    plate_ = peaks.count("P1") ? peaks.at("P1") : 0.0;
    bracket_ = peaks.count("P2") ? peaks.at("P2") : 0.0;
  }
  static void TearDownTestSuite() { dir_.reset(); }

  // The window's text after the n-th show (0 the defaults, 1 the sheet, 2 the doctor).
  static std::string Window(std::size_t n) { return n < windows_.size() ? windows_[n] : std::string(); }

  static inline std::unique_ptr<TempDir> dir_;
  static inline ProgramRun run_;
  static inline std::vector<std::string> windows_;
  static inline double plate_ = 0.0, bracket_ = 0.0;  // peak von Mises of each body, N/mm^2
};

// Each body's peak, from the solver's stresses, is at least what statics gives it by hand: the
// plate's clamp section carries the push's moment, 1000 N x 24 mm (the upright's middle), as
// 6 M / (b t^2) = 6 x 24000 / (100 x 10^2) = 14.4 N/mm^2 at its surface; the upright carries the
// push through its net section at the bolt hole, 1000 / (8 x (40 - 6)) = 3.7 N/mm^2 on average.
// (The peaks lie above: the clamp's corners and the hole's edge concentrate them.)
TEST_F(SafetyFactorAssembly, TheScriptRunsAndEachBodyIsStressed) {
  EXPECT_EQ(run_.exitCode, 0) << run_.output;
  EXPECT_EQ(run_.output.find("General Error"), std::string::npos) << run_.output;
  EXPECT_EQ(windows_.size(), 3u) << run_.output;
  EXPECT_GT(plate_, 0.95 * 6 * 1000.0 * 24 / (100 * 10 * 10)) << run_.output;
  EXPECT_GT(bracket_, 0.95 * 1000.0 / (8 * (40 - 6))) << run_.output;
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
  EXPECT_NEAR(After(run_.output, "The minimum factor of safety is "), expected, kShownDigits * expected) << run_.output;
  EXPECT_NEAR(LegendMinimum(window), expected, kShownDigits * expected) << window;
  EXPECT_TRUE(has(window, "\nagainst each body's yield stress: S275 275 N/mm^2, Al_7075-T6 12 N/mm^2\n")) << window;
  AcGiImage picture;
  ASSERT_TRUE(kestrum::test::readPng(dir_->path() / "doctor.png", picture)) << run_.output;
  EXPECT_EQ(WarmPixels(picture), 0) << "no node of either body is below 1";

  // The summary says the same of what the window shows.
  const std::string summary = kestrum::test::readFile(dir_->path() / "summary.txt");
  EXPECT_NEAR(After(summary, "Factor of safety (von Mises): minimum "), expected, kShownDigits * expected) << summary;
  EXPECT_TRUE(has(summary, ", against each body's yield stress: S275 275 N/mm^2, Al_7075-T6 12 N/mm^2\n")) << summary;
}

}  // namespace
