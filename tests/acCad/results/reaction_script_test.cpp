// The shipped reactions example, as a designer runs it: the sample plate fixed at its left end and
// held in the plane by a pin in its hole, pulled with 1000 N at its right end, solved with the
// Options page's defaults, its results opened from the Explorer, the reaction forces chosen on the
// Color Display and Symbol Display pages, and the summary written. One solve serves every check:
// each restraint's total, and their sum balancing the pull within 0.1 %; the colours' maximum; the
// arrows at the restrained nodes only; the totals kept with the drawing's results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "quoted_output.h"
#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

constexpr double kPull = 1000.0;                          // N, along x on the right end
constexpr double kHoleX = 100, kHoleY = 50, kHoleR = 15;  // mm: the pin's face
constexpr double kPlace = 0.01;                           // mm: node places as the results file keeps them

// The shipped script with the test module's symbol places printed right after the window's legend.
std::string Script() {
  std::string script = kestrum::test::shippedScriptUpTo("data/demo/plate_reactions.scr", "");
  const std::string after = "WINDOWS show \"Results Processor\"\n";
  const std::size_t at = script.find(after);
  if (at == std::string::npos) return script;
  script.insert(at + after.size(),
                "ARXLOAD " + kestrum::test::buildPath("tests/modules/solve_module.so").string() + "\nSOLVESYMBOLS\n");
  // Then the drawing saved, opened again, and the summary written once more from its results.
  const std::size_t quit = script.rfind("QUIT\n");
  if (quit == std::string::npos) return script;
  script.insert(quit, kestrum::test::reopenLines("plate.dwg") +
                          "CAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE PlateStress*\n@menu Close\n"
                          "CAEP_WRITE_SUMMARY\n@set IDC_SUMMARY_FILE reopened.txt\n@check IDC_SUMMARY_HTML off\n"
                          "@check IDC_SUMMARY_RESULTS \"Reaction Force\" on\n@click IDOK\n");
  return script;
}

// The summary's lines of each restraint's total and their sum (up to its picture).
std::string Totals(const std::string& summary) {
  const std::size_t at = summary.find("Total reaction of each restraint");
  if (at == std::string::npos) return "";
  return summary.substr(at, summary.find("Picture:", at) - at);
}

// The text from `from` to the next "Command:" line.
std::string Section(const std::string& output, const std::string& from) {
  const std::size_t at = output.find(from);
  if (at == std::string::npos) return "";
  const std::size_t end = output.find("Command:", at + from.size());
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The numbers after `label` on its line, up to the first word that is not one: "(-606, 0.1, 0) N"
// gives three.
std::vector<double> Numbers(const std::string& text, const std::string& label) {
  std::vector<double> values;
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return values;
  std::string line = text.substr(at + label.size(), text.find('\n', at) - at - label.size());
  for (char& c : line)
    if (c == '(' || c == ')' || c == ',') c = ' ';
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    std::size_t used = 0;
    try {
      const double value = std::stod(word, &used);
      if (used != word.size()) break;
      values.push_back(value);
    } catch (...) {
      break;
    }
  }
  return values;
}

TEST(ReactionScript, EachRestraintsTotalIsShownAndTogetherTheyBalanceThePull) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, Script());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;

  // The summary: each restraint's total in the drawing's force unit, and their sum.
  const std::string summary = kestrum::test::readFile(dir / "plate-reactions.txt");
  ASSERT_FALSE(summary.empty()) << run.output;
  const std::vector<double> fixed = Numbers(summary, "Restraint Fixed: ");
  const std::vector<double> pin = Numbers(summary, "Restraint Pin: ");
  const std::vector<double> all = Numbers(summary, "All restraints: ");
  ASSERT_GE(fixed.size(), 3u) << summary;
  ASSERT_GE(pin.size(), 3u) << summary;
  ASSERT_GE(all.size(), 3u) << summary;
  EXPECT_NEAR(all[0], -kPull, 1e-3 * kPull) << summary;
  EXPECT_NEAR(all[1], 0.0, 1e-3 * kPull) << summary;
  EXPECT_NEAR(all[2], 0.0, 1e-3 * kPull) << summary;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(fixed[k] + pin[k], all[k], 1e-5 * kPull) << "component " << k;
  // Both hold the plate back: each takes a share of the pull.
  EXPECT_LT(fixed[0], -0.01 * kPull) << summary;
  EXPECT_LT(pin[0], -0.01 * kPull) << summary;
  EXPECT_NE(summary.find("Reaction Force (N)"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Picture: plate-reactions-Reaction_Force.png"), std::string::npos) << summary;
  EXPECT_GT(std::filesystem::file_size(dir / "plate-reactions-Reaction_Force.png"), 1000u);

  // The window colours the reactions' magnitude: a finite, positive largest value, the summary's.
  const std::string legend = Section(run.output, "window \"Results Processor\"");
  EXPECT_NE(legend.find("Reaction Force (Magnitude)"), std::string::npos) << legend;
  const std::vector<double> smallest = Numbers(legend, "Min ");
  const std::vector<double> largests = Numbers(legend, "Max ");
  ASSERT_EQ(smallest.size(), 1u) << legend;
  ASSERT_EQ(largests.size(), 1u) << legend;
  const double largest = largests[0];
  EXPECT_TRUE(std::isfinite(largest)) << legend;
  EXPECT_GT(largest, 0.0) << legend;
  EXPECT_LT(largest, kPull) << "one node's share of the pull";
  EXPECT_GE(smallest[0], 0.0) << legend;
  const std::size_t magnitude = summary.find("Magnitude: minimum ");
  ASSERT_NE(magnitude, std::string::npos) << summary;
  const std::vector<double> reported = Numbers(summary.substr(summary.find(" maximum ", magnitude)), " maximum ");
  ASSERT_FALSE(reported.empty()) << summary;
  EXPECT_NEAR(reported[0], largest, 1e-3 * largest) << "the window shows four digits";

  // The arrows sit at the restrained nodes: on the left end (x = 0) or on the pin's face.
  const std::vector<double> shown = Numbers(run.output, "Symbols shown: ");
  ASSERT_EQ(shown.size(), 1u) << run.output;
  EXPECT_GT(shown[0], 20) << run.output;
  int onEnd = 0, onPin = 0, elsewhere = 0;
  for (std::size_t at = run.output.find("Symbol at "); at != std::string::npos;
       at = run.output.find("Symbol at ", at + 1)) {
    const std::vector<double> p = Numbers(run.output.substr(at), "Symbol at ");
    ASSERT_EQ(p.size(), 3u);
    if (std::fabs(p[0]) < kPlace)
      ++onEnd;
    else if (std::fabs(std::hypot(p[0] - kHoleX, p[1] - kHoleY) - kHoleR) < kPlace)
      ++onPin;
    else
      ++elsewhere;
  }
  EXPECT_EQ(onEnd + onPin + elsewhere, static_cast<int>(shown[0]));
  EXPECT_GT(onEnd, 0);
  EXPECT_GT(onPin, 0);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_GT(std::filesystem::file_size(dir / "plate-reactions.png"), 1000u);

  // The drawing keeps the totals with its results: opened again, its summary says the same.
  const std::string reopened = kestrum::test::readFile(dir / "reopened.txt");
  ASSERT_FALSE(reopened.empty()) << run.output;
  EXPECT_FALSE(Totals(summary).empty()) << summary;
  EXPECT_EQ(Totals(reopened), Totals(summary));

  // What docs/results.md quotes of the summary is what this run wrote.
  for (const std::string& fault :
       docs::QuotedOutputFaultsOnPages(kestrum::test::sourcePath("").string(), "data/demo/plate_reactions.scr",
                                       {{"", run.output}, {"plate-reactions.txt", summary}}))
    ADD_FAILURE() << fault;
}

// The shipped spin example: the plate spun as an arm about the z axis through (-100, 50, 0) mm,
// taken from the UCS, at 100 rad/s, the spun body picked by its top face. The clamp's reaction is
// the plate's fling, rho V omega^2 r along -x, r the 200 mm from the axis to its centroid (the
// hole's middle): an axis through the world's origin would give r = 112 mm and a pull along y too.
TEST(ReactionScript, ThePlateSpunAsAnArmIsHeldAgainstItsFling) {
  constexpr double kDensity = 7850e-9 /* kg/mm^3 */, kOmega = 100.0 /* rad/s */, kRadius = 0.2 /* m */;
  const double volume = 200.0 * 100.0 * 10.0 - M_PI * kHoleR * kHoleR * 10.0;  // mm^3
  const double fling = kDensity * volume * kOmega * kOmega * kRadius;          // N
  TempDir dir;
  const ProgramRun run =
      kestrum::test::runHostScript(dir, kestrum::test::shippedScriptUpTo("data/demo/spin_arm.scr", ""));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("Geometry selection required"), std::string::npos) << run.output;
  const std::string summary = kestrum::test::readFile(dir / "spin-arm.txt");
  ASSERT_FALSE(summary.empty()) << run.output;
  EXPECT_NE(summary.find("Turn: Spin (0, 0, 5729.58) deg/sec about the axis through (-100, 50, 0) mm"),
            std::string::npos)
      << summary;
  const std::vector<double> clamp = Numbers(summary, "Restraint Clamp: ");
  ASSERT_GE(clamp.size(), 3u) << summary;
  // The 12 mm mesh holds the part's volume and centroid within a fraction of a percent: 1 % holds it.
  EXPECT_NEAR(clamp[0], -fling, 0.01 * fling) << summary;
  EXPECT_NEAR(clamp[1], 0.0, 0.005 * fling) << summary;
  EXPECT_NEAR(clamp[2], 0.0, 0.005 * fling) << summary;
}

// The spun arm's clamp under body loads: the solver's force at a clamped node holds the share of
// the body loads spread there as well as the reaction; before, the summary left that share in and
// read 0.36 % to 0.73 % short of the loads. The total reaction is the total load, by hand: the fling
// rho V omega^2 r along -x and the weight rho V g along +z (V = 1.92931e-4 m^3 of S275 at 7850
// kg/m^3). The hole's faces, curved through their mid-side nodes, hold the part's volume to 1e-4.
struct WeighedArm {
  const char* name;
  bool spun;            // the shipped spin kept
  double gravity;       // m/s^2, along -z
  double weightByHand;  // N, rho V g
};

class ReactionUnderBodyLoads : public ::testing::TestWithParam<WeighedArm> {};

TEST_P(ReactionUnderBodyLoads, TheTotalReactionIsTheTotalLoad) {
  const WeighedArm& arm = GetParam();
  constexpr double kDensity = 7850e-9 /* kg/mm^3 */, kOmega = 100.0 /* rad/s */, kRadius = 0.2 /* m */;
  const double volume = 200.0 * 100.0 * 10.0 - M_PI * kHoleR * kHoleR * 10.0;           // mm^3
  const double fling = arm.spun ? kDensity * volume * kOmega * kOmega * kRadius : 0.0;  // N, 3029.0 N
  const double weight = kDensity * volume * arm.gravity;                                // N
  ASSERT_NEAR(weight, arm.weightByHand, 1e-4 * arm.weightByHand);
  std::string script = kestrum::test::shippedScriptUpTo("data/demo/spin_arm.scr", "");
  if (!arm.spun) {
    const std::size_t spin = script.find("\nUCS Origin");  // the command, not the comment naming it
    const std::size_t spinEnd = script.find("CAEP_ANALYZE\n");
    ASSERT_NE(spin, std::string::npos);
    ASSERT_NE(spinEnd, std::string::npos);
    script.erase(spin + 1, spinEnd - spin - 1);
  }
  const std::string analyze = "CAEP_ANALYZE\n";
  ASSERT_NE(script.find(analyze), std::string::npos);
  script.insert(script.find(analyze),
                "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE Gravity\n@set IDC_ATT_NAME Weight\n@set IDC_LOAD_VALUE1 0\n"
                "@set IDC_LOAD_VALUE2 0\n@set IDC_LOAD_VALUE3 " +
                    std::to_string(-1000.0 * arm.gravity) +
                    "\n@select IDC_SHEET_TABS Geometry\n"
                    "@click IDC_GEOM_SOLID\nplate/plate/top\n@click IDOK\n");
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string summary = kestrum::test::readFile(dir / "spin-arm.txt");
  ASSERT_FALSE(summary.empty()) << run.output;
  const std::vector<double> all = Numbers(summary, "All restraints: ");
  ASSERT_GE(all.size(), 3u) << summary;
  const double scale = std::max(fling, weight);
  EXPECT_NEAR(all[0], -fling, 1e-4 * scale) << summary;
  EXPECT_NEAR(all[1], 0.0, 1e-4 * scale) << summary;
  EXPECT_NEAR(all[2], weight, 1e-3 * weight) << summary;
}

// Spun and weighed at 9.81 m/s^2: (-3029.0, 0, 14.857) N, where 0.36 % and 0.73 % short were read;
// weighed alone at ten times that: 148.57 N, where 147.494 N was read.
INSTANTIATE_TEST_SUITE_P(Rows, ReactionUnderBodyLoads,
                         ::testing::Values(WeighedArm{"SpunAndWeighed", true, 9.81, 14.857},
                                           WeighedArm{"WeighedAloneAtTenG", false, 98.1, 148.57}),
                         [](const ::testing::TestParamInfo<WeighedArm>& row) { return std::string(row.param.name); });

}  // namespace
