// Whole studies through the engine (gmsh mesh, CalculiX deck and job, results file) checked
// against closed-form solutions, and the study description's errors.
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Design.h"
#include "Study.h"
#include "amg/CaeConfig.h"
#include "fea/AnlJob.h"
#include "fea_fixture.h"
#include "own_configuration.h"
#include "test_env.h"

namespace {

// A study file among the shipped parts, so that part files are named relative to them.
std::filesystem::path StudyFile() { return kestrum::test::sourcePath("data/parts") / "test.study"; }

class StudyTest : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  }

  study::Summary Run(const std::string& text, std::ostream* progress = nullptr) {
    const kestrum::Result<study::Description> parsed = study::ParseStudy(text, StudyFile());
    EXPECT_TRUE(parsed.ok()) << (parsed ? "" : parsed.problem().Describe());
    if (!parsed) return {};
    kestrum::Result<study::Summary> summary = study::Run(*parsed, work.path(), progress);
    EXPECT_TRUE(summary.ok()) << (summary ? "" : summary.problem().Describe());
    return summary ? *summary : study::Summary();
  }

  // The problem that stops a study that parses, on the box below unless the text gives a shape.
  kestrum::Problem Refusal(const std::string& text) {
    const kestrum::Result<study::Description> parsed = study::ParseStudy(text, StudyFile());
    EXPECT_TRUE(parsed.ok()) << text << (parsed ? "" : parsed.problem().Describe());
    if (!parsed) return {};
    const kestrum::Result<study::Summary> summary = study::Run(*parsed, work.path());
    EXPECT_FALSE(summary.ok()) << text;
    return summary ? kestrum::Problem() : summary.problem();
  }

  // A shape run none of whose step designs had to be meshed on its own: its optimisation.
  study::OptimisationSummary CarriedShapeRun(const std::string& text) {
    const study::Summary s = Run(text);
    EXPECT_TRUE(s.optimisation);
    if (!s.optimisation) return {};
    EXPECT_FALSE(s.optimisation->cycles.empty()) << s.optimisation->exitMessage;
    EXPECT_EQ(s.optimisation->remeshedSteps, 0);
    return *s.optimisation;
  }

  kestrum::test::TempDir work;
};

// Steel: E 210 GPa, nu 0.3, density 7850 kg/m3.
constexpr double kE = 2.1e11, kDensity = 7850.0;
const std::string kBox = "geometry box 1 0.2 0.2\nmaterial s 2e11 0.3 7850\nmesh 0.1 linear\n";

// A 1 m cantilever of 50 mm square section, 100 N at its tip: deflection P L^3 / (3 E I).
TEST_F(StudyTest, CantileverTipDeflectionWithinTwoPercent) {
  const study::Summary s =
      Run("geometry box 1.0 0.05 0.05\nmaterial steel 2.1e11 0.3 7850\nanalysis static\nmesh 0.025\n"
          "restrain x=min\nforce x=max 0 0 -100\n");
  const double inertia = std::pow(0.05, 4) / 12;
  const double expected = 100.0 * 1.0 / (3 * kE * inertia);
  EXPECT_NEAR(s.maxDisplacement, expected, 0.02 * expected);
  // The bending stress at the root, M c / I, is the largest stress away from the clamp's corners.
  EXPECT_GT(s.maxVonMises, 0.9 * 100.0 * 1.0 * 0.025 / inertia);
  // The strain energy stored is the work of the load, P delta / 2.
  EXPECT_NEAR(s.strainEnergy, 0.5 * 100.0 * expected, 0.03 * 0.5 * 100.0 * expected);
  EXPECT_TRUE(s.warnings.empty());
}

// The same beam's first bending frequency: (1.8751^2 / 2 pi) sqrt(E I / (rho A L^4)).
TEST_F(StudyTest, CantileverFirstFrequencyWithinTwoPercent) {
  const study::Summary s =
      Run("geometry box 1.0 0.05 0.05\nmaterial steel 2.1e11 0.3 7850\nanalysis frequency\nmodes 3\nmesh 0.025\n"
          "restrain x=min\n");
  const double inertia = std::pow(0.05, 4) / 12, area = 0.05 * 0.05;
  const double expected = 1.8751 * 1.8751 / (2 * M_PI) * std::sqrt(kE * inertia / (kDensity * area));
  ASSERT_GE(s.frequencies.size(), 3u);
  EXPECT_NEAR(s.frequencies[0], expected, 0.02 * expected);
  EXPECT_NEAR(s.frequencies[1], expected, 0.02 * expected) << "the square section bends alike both ways";
  EXPECT_GT(s.frequencies[2], 5 * expected);
  const std::string printed = study::Format(s);
  for (double f : s.frequencies) {
    std::ostringstream value;
    value << " " << f;
    EXPECT_NE(printed.find(value.str()), std::string::npos) << printed;
  }
}

// A 1 m column of 20 mm square section, fixed at its base and free at its top: Euler's load
// pi^2 E I / (4 L^2); the buckling factor is that load over the 1000 N applied. The square
// section buckles alike both ways, so the first two factors agree; every factor asked is printed
// and no displacement (a mode shape's size means nothing).
TEST_F(StudyTest, ColumnBucklingFactorsWithinTwoPercent) {
  const study::Summary s =
      Run("geometry box 0.02 0.02 1.0\nmaterial steel 2.1e11 0.3 7850\nanalysis buckling\nmodes 3\nmesh 0.01\n"
          "restrain z=min\nforce z=max 0 0 -1000\n");
  const double inertia = std::pow(0.02, 4) / 12;
  const double expected = M_PI * M_PI * kE * inertia / 4.0 / 1000.0;
  ASSERT_EQ(s.bucklingFactors.size(), 3u);
  EXPECT_NEAR(s.bucklingFactors[0], expected, 0.02 * expected);
  EXPECT_NEAR(s.bucklingFactors[1], expected, 0.02 * expected);
  EXPECT_GT(s.bucklingFactors[2], 5 * expected) << "the next mode is the second Euler mode, 9 times the first";
  const std::string printed = study::Format(s);
  EXPECT_EQ(printed.find("isplacement"), std::string::npos) << printed;
  for (double f : s.bucklingFactors) {
    std::ostringstream value;
    value << " " << f;
    EXPECT_NE(printed.find(value.str()), std::string::npos) << printed;
  }
}

// A 100 mm copper wall held at 100 C on one side, cooled by air (h 50 W/m2K, 20 C) on the other:
// the heat flow (T1 - Tair) / (L/k + 1/h) sets the cooled face's temperature.
TEST_F(StudyTest, WallConductionWithinATenthOfAPercent) {
  const study::Summary s =
      Run("geometry box 0.1 0.5 0.5\nmaterial copper 1.1e11 0.34 8900 400 1.7e-5 385\nanalysis heat\nmesh 0.05\n"
          "temperature x=min 373.15\nconvection x=max 50 293.15\n");
  const double flux = (373.15 - 293.15) / (0.1 / 400 + 1 / 50.0);
  const double cooled = 373.15 - flux * 0.1 / 400;
  EXPECT_NEAR(s.maxTemperature, 373.15, 1e-6);
  EXPECT_NEAR(s.minTemperature, cooled, 0.001 * (373.15 - cooled) + 1e-3);
}

// A 300 x 100 x 5 mm plate with a 20 mm hole, pulled with 1000 N: the peak stress at the hole is
// Kt times the net-section stress, Kt = 2 + (1 - d/W)^3 (Heywood) for a finite-width plate.
TEST_F(StudyTest, StressConcentrationAtAHoleWithinFivePercent) {
  const study::Summary s =
      Run("geometry plate-with-hole 0.3 0.1 0.005 0.01\nmaterial steel 2.1e11 0.3 7850\nanalysis static\n"
          "mesh 0.01\nrefine curved 0.0015\nrestrain x=min\nforce x=max 1000 0 0\n");
  const double ratio = 0.02 / 0.1;
  const double expected = (2 + std::pow(1 - ratio, 3)) * 1000.0 / ((0.1 - 0.02) * 0.005);
  EXPECT_LT(s.nodes, 20000);
  EXPECT_NEAR(s.maxVonMises, expected, 0.05 * expected);
}

// The shipped column part (20 x 20 x 1000 mm), with its conditions on the faces' persistent names:
// the same Euler load as above.
TEST_F(StudyTest, ColumnPartBucklesAtTheEulerLoadWithinOnePercent) {
  const study::Summary s =
      Run("part column.part mm\nmaterial steel 2.1e11 0.3 7850\nanalysis buckling\nmesh 0.01\n"
          "restrain shaft/bottom\nforce shaft/top 0 0 -1000\n");
  const double expected = M_PI * M_PI * kE * (std::pow(0.02, 4) / 12) / 4.0 / 1000.0;
  ASSERT_FALSE(s.bucklingFactors.empty());
  EXPECT_NEAR(s.bucklingFactors[0], expected, 0.01 * expected);
}

// A face is named as the host prints it, with the part's name in front, or without it: both hold
// the column alike; a wrong part name or face name selects nothing.
TEST_F(StudyTest, APartFaceIsNamedWithOrWithoutThePartName) {
  auto sag = [&](const std::string& held) {
    return Run("part column.part\nmaterial s 2.1e11 0.3 7850\nmesh 0.01 linear\nrestrain " + held +
               "\ngravity 9.81 0 0\n")
        .maxDisplacement;
  };
  const double plain = sag("shaft/bottom"), prefixed = sag("column/shaft/bottom");
  EXPECT_GT(plain, 0.0);
  EXPECT_DOUBLE_EQ(prefixed, plain);
  for (const char* wrong : {"pillar/shaft/bottom", "column/shaft/side", "column/column/shaft/bottom"}) {
    const kestrum::Problem p =
        Refusal(std::string("part column.part\nmaterial s 2.1e11 0.3 7850\nmesh 0.05 linear\nrestrain ") + wrong);
    EXPECT_NE(p.message.find("no face named"), std::string::npos) << wrong << " gave: " << p.message;
    EXPECT_EQ(p.line, 4) << wrong;
  }
}

// The shipped plate (200 x 100 x 10 mm, 30 mm hole) pulled with 1000 N, held on three faces by
// rollers so that no corner is singular: each adaptive pass lowers the estimated error, and the
// refined mesh finds the peak stress Kt sigma_net, Kt = 2 + (1 - d/W)^3, within five percent.
TEST_F(StudyTest, AdaptingThePlatePartLowersTheErrorAndFindsTheStressConcentration) {
  const study::Summary s =
      Run("part plate_with_hole.part\nmaterial steel 2.1e11 0.3 7850\nanalysis static\nmesh 0.012\n"
          "restrain plate/left free y z\nrestrain plate/bottom free x y\nrestrain plate/front free x z\n"
          "force plate/right 1000 0 0\nadapt 4 2\n");
  ASSERT_EQ(s.adaptErrors.size(), 3u) << "a first analysis and two refined ones";
  EXPECT_LT(s.adaptErrors[1], s.adaptErrors[0]);
  EXPECT_LT(s.adaptErrors[2], s.adaptErrors[1]);
  EXPECT_LT(s.adaptErrors[2], 0.75 * s.adaptErrors[0]);
  EXPECT_EQ(s.maxErrorEstimate, s.adaptErrors.back());
  EXPECT_LT(s.nodes, 20000);
  const double expected = (2 + std::pow(1 - 0.3, 3)) * 1000.0 / ((0.1 - 0.03) * 0.01);
  EXPECT_NEAR(s.maxVonMises, expected, 0.05 * expected);
  EXPECT_TRUE(s.warnings.empty()) << "the force acts along the free direction of no roller";
}

// An adaptive run says whether it reached its target or stopped above it, and after how many
// refinements (the first analysis is not one); one that stopped above it fails (the study program's
// exit status 2). Before, the sample plate's run that ended at 6.45 % against 4 % exited 0.
TEST(StudyFormat, AnAdaptiveRunSaysWhetherItReachedItsTarget) {
  struct Row {
    std::vector<double> errors;
    double target;
    const char* line;
    int status;
  };
  const Row rows[] = {
      {{13.3, 10.9, 8.5, 7.6}, 4, "Adaptive refinement stopped after 3 passes above the target of 4 %", 2},
      {{37.7, 14.1}, 1, "Adaptive refinement stopped after 1 pass above the target of 1 %", 2},
      {{11.1129, 7.3975, 6.45075}, 4, "Adaptive refinement stopped after 2 passes above the target of 4 %", 2},
      {{11.1129, 7.3975, 6.45075}, 7, "Adaptive refinement reached the target of 7 % after 2 passes", 0},
      {{9, 3.9}, 4, "Adaptive refinement reached the target of 4 % after 1 pass", 0},
      {{3}, 4, "Adaptive refinement reached the target of 4 % after 0 passes", 0},
      {{4}, 4, "Adaptive refinement reached the target of 4 % after 0 passes", 0},
      {{5}, 4, "Adaptive refinement stopped after 0 passes above the target of 4 %", 2},
  };
  for (const Row& row : rows) {
    study::Summary s;
    s.analysis = "static";
    s.adaptErrors = row.errors;
    s.adaptTarget = row.target;
    s.maxErrorEstimate = row.errors.back();
    const std::string printed = study::Format(s);
    EXPECT_NE(printed.find(std::string(row.line) + "\n"), std::string::npos) << printed;
    EXPECT_EQ(study::ExitStatus(s), row.status) << printed;
  }
}

// A slot cut across the top splits it into "body/top#1" and "body/top#2"; the name "body/top"
// selects both pieces, so holding the whole top holds the beam more than holding one piece.
TEST_F(StudyTest, ANameSelectsThePiecesOfASplitFace) {
  std::ofstream(work.path() / "slotted.part") << "part slotted\nbox body corner=(0, 0, 0) size=(100, 20, 10)\n"
                                                 "box slot op=cut corner=(45, 0, 5) size=(10, 20, 5)\n";
  auto displacement = [&](const std::string& held) {
    return Run("part " + (work.path() / "slotted.part").string() +
               "\nmaterial steel 2.1e11 0.3 7850\nanalysis static\nmesh 0.005 linear\nrestrain " + held +
               "\ngravity 0 0 -9.81\n")
        .maxDisplacement;
  };
  const double whole = displacement("body/top"), piece = displacement("body/top#1");
  EXPECT_GT(whole, 0.0);
  EXPECT_LT(whole, 0.5 * piece);
}

// A load that a restraint on its face takes is reported and the run goes on; a load along the
// free direction of a roller is not.
TEST_F(StudyTest, ALoadOnARestrainedFaceIsWarnedAbout) {
  struct Row {
    const char* conditions;
    const char* warning;  // null: none
  };
  const Row rows[] = {
      {"restrain x=min\nrestrain x=max\nforce x=max 0 0 -100\n", "line 6: the force on x=max"},
      {"restrain x=min\nrestrain 2 free y z\nforce x=max 100 0 0\n", "the restraint of line 5 holds"},
      {"restrain x=min\nrestrain x=max free y z\nforce x=max 0 100 0\n", nullptr},
      {"restrain x=min\npressure x=min 1000\nforce x=max 0 0 -100\n", "line 5: the pressure on x=min"},
  };
  for (const Row& row : rows) {
    std::ostringstream progress;
    const study::Summary s = Run(kBox + row.conditions, &progress);
    if (!row.warning) {
      EXPECT_TRUE(s.warnings.empty()) << row.conditions;
      continue;
    }
    ASSERT_EQ(s.warnings.size(), 1u) << row.conditions;
    EXPECT_NE(s.warnings[0].find(row.warning), std::string::npos) << s.warnings[0];
    EXPECT_NE(study::Format(s).find("Warning: " + s.warnings[0]), std::string::npos);
    EXPECT_GT(s.nodes, 0) << "the run went on";
    for (const char* phase : {"] Meshing", "] Solving...", "] Done"})
      EXPECT_NE(progress.str().find(phase), std::string::npos) << phase << " missing from:\n" << progress.str();
  }
}

// A progress stream that the study writes on its thread while a check hook reads it on another.
class SharedLines : public std::streambuf {
 public:
  std::string Text() const {
    const std::lock_guard lock(mutex_);
    return text_;
  }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const std::lock_guard lock(mutex_);
    text_ += static_cast<char>(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::lock_guard lock(mutex_);
    text_.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// While the results are checked the study says so, naming the check under way, as the host does;
// the checks are held here until it has said a line. Before, it repeated the solver's last log line
// every 10 s for as long as the checks ran (20 s of an 82,513-node vibration solve's checks).
TEST_F(StudyTest, WhileTheResultsAreCheckedTheProgressSaysSo) {
  static SharedLines lines;
  static std::string held;
  struct Hold {
    static void Until(const std::string&, const std::atomic<bool>& stop) {
      const std::size_t from = lines.Text().size();
      std::string said;
      while (!stop && said.find('\n') == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        said = lines.Text().substr(from);
      }
      held = said;
    }
  };
  std::ostream progress(&lines);
  {
    const AnlJob::CheckHookScope scope(&Hold::Until);
    const study::Summary s = Run(kBox + "restrain x=min\nforce x=max 0 0 -100\n", &progress);
    EXPECT_GT(s.maxDisplacement, 0) << lines.Text();
  }
  EXPECT_NE(held.find("] " + std::string("  checking the results, ")), std::string::npos) << held;
  EXPECT_EQ(held.find("solver:"), std::string::npos) << held;
}

TEST_F(StudyTest, DescriptionErrorsNameTheirLine) {
  struct Row {
    const char* text;
    int line;
    const char* fragment;
  };
  const std::string valid = "geometry box 1 1 1\nmaterial s 2e11 0.3 7850\nmesh 0.1\n";
  const Row rows[] = {
      {"geometry sphere 1\n", 1, "geometry is box"},
      {"geometry box 1 1\n", 1, "expected 3 dimensions"},
      {"geometry box 1 1 -1\n", 1, "positive"},
      {"geometry plate-with-hole 1 0.1 0.01 0.05\n", 1, "hole must lie inside"},
      {"geometry box 1 1 1\nmaterial steel 2e11 x 7850\n", 2, "material values"},
      {"geometry box 1 1 1\nanalysis dynamic\n", 2, "analysis is"},
      {"geometry box 1 1 1\nforce x=max 1 2\n", 2, "expected 3 numbers"},
      {"geometry box 1 1 1\nrestrain x=min free w\n", 2, "directions"},
      {"geometry box 1 1 1\nrestrain x=mid\n", 2, "faces are an index"},
      {"geometry box 1 1 1\nbolt x=min\n", 2, "unknown statement \"bolt\""},
      {"geometry box 1 1 1\nmesh 0.1\n", 0, "no material"},
      {"geometry box 1 1 1\nmaterial steel 2e11 0.3 7850\n", 0, "no mesh size"},
      {"part column.part inch\n", 1, "the part's unit is mm, cm or m"},
      {"part\n", 1, "expected a part file"},
      {"mesh 0.1\nmaterial s 2e11 0.3 7850\n", 0, "no geometry or part"},
      {"geometry box 1 1 1\nadapt 0\n", 2, "expected a positive target"},
      {"method annealing\n", 4, "the method is simp or beso"},
      {"geometry box 1 1 1\nadapt 5 11\n", 2, "passes are a whole number from 1 to 10"},
      {"geometry box 1 1 1\nmesh 0.1 quadratic curvature on\n", 2, "curvature can only be turned off"},
      {"geometry box 1 1 1\nmesh 0.1 quadratic curved\n", 2, "expected a positive size"},
      {"geometry box 1 1 1\nmesh curvature off\n", 2, "expected a positive size"},
      {"geometry box 1 1 1\nmaterial s 2e11 0.3 7850\nmesh 0.1\nanalysis heat\nadapt 5\n", 5, "only a static"},
      // One geometry or part.
      {"geometry box 1 1 1\ngeometry box 2 2 2\n", 2, "a second geometry or part (line 2; the first is on line 1)"},
      {"part column.part\ngeometry box 1 1 1\n", 2, "a second geometry or part"},
      {"part column.part\n\npart column.part\n", 3, "a second geometry or part (line 3; the first is on line 1)"},
      // Counts are bounded whole numbers.
      {"modes 1e10\n", 4, "modes are a whole number from 1 to 100"},
      {"modes inf\n", 4, "modes are a whole number"},
      {"modes nan\n", 4, "modes are a whole number"},
      {"modes -3\n", 4, "modes are a whole number"},
      {"modes 2.5\n", 4, "modes are a whole number"},
      {"modes 101\n", 4, "modes are a whole number"},
      {"adapt 5 1e10\n", 4, "passes are a whole number"},
      {"adapt 5 nan\n", 4, "passes are a whole number"},
      {"restrain 0\n", 4, "a face index is a whole number from 1"},
      {"restrain 99999999999\n", 4, "a face index is a whole number from 1"},
      {"restrain -2\n", 4, "a face index is a whole number from 1"},
      // Every value is finite; sizes, temperatures and material constants are physical.
      {"force x=max 0 nan 0\n", 4, "\"nan\" is not a finite number"},
      {"force x=max inf 0 0\n", 4, "\"inf\" is not a finite number"},
      {"pressure x=max -inf\n", 4, "\"-inf\" is not a finite number"},
      {"displacement x=max 0 0 NAN\n", 4, "not a finite number"},
      {"gravity 0 0 -infinity\n", 4, "not a finite number"},
      {"temperature x=min nan\n", 4, "not a finite number"},
      {"temperature x=min -5\n", 4, "a temperature must lie above absolute zero (0 K)"},
      {"temperature x=min 0\n", 4, "a temperature must lie above absolute zero (0 K)"},
      {"flux x=min inf\n", 4, "not a finite number"},
      {"convection x=min 10 nan\n", 4, "not a finite number"},
      {"convection x=min 0 293\n", 4, "a film coefficient must lie above 0"},
      {"convection x=min -10 293\n", 4, "a film coefficient must lie above 0"},
      {"convection x=min 2.5e7 293\n", 4,
       "a film coefficient must be at most 1e+07 W/(m^2 K), a hundred times condensing water's, and this one is "
       "2.5e+07 W/(m^2 K)"},
      {"convection x=min 10 -10\n", 4, "a temperature must lie above absolute zero (0 K)"},
      {"refine x=min nan\n", 4, "not a finite number"},
      {"refine x=min 0\n", 4, "element size must be positive"},
      {"mesh nan\n", 4, "not a finite number"},
      {"mesh inf\n", 4, "not a finite number"},
      {"adapt inf\n", 4, "not a finite number"},
      {"material s nan 0.3 7850\n", 4, "not a finite number"},
      {"material s 2e11 0.3 inf\n", 4, "not a finite number"},
      {"material s 2e11 0.3 7850 400 nan 385\n", 4, "not a finite number"},
      {"material s 0 0.3 7850\n", 4, "Young's modulus"},
      {"material s 2e11 0.5 7850\n", 4, "Poisson's ratio"},
      // Nearly incompressible solids lock: 0.4999999 solved with a 2,812 % error estimate.
      {"material s 2e11 0.4999999 7850\n", 4,
       "Poisson's ratio 0.4999999 must lie above 0 and below 0.499: the materials take none at or below 0, and nearly "
       "incompressible materials lock the solid elements"},
      {"material s 2e11 0.499 7850\n", 4, "below 0.499"},
      {"material s 2e11 0.3 -1\n", 4, "density must be positive"},
      {"material s 2e11 0.3 7850 0 1e-5 385\n", 4, "conductivity must be positive"},
      {"material s 2e11 0.3 7850 400 1e-5 0\n", 4, "specific heat must be positive"},
      // Values the materials never take, which the reader passed and the engine refused after
      // meshing (exit 2): held where they are read, with their bound.
      {"material s 2e11 -0.99 7850\n", 4, "Poisson's ratio -0.99 must lie above 0 and below 0.499"},
      {"material s 2e11 0 7850\n", 4, "Poisson's ratio 0 must lie above 0"},
      {"material s 1e308 0.3 7850\n", 4, "Young's modulus 1e308 Pa is above 1e+13 Pa, the largest the materials take"},
      {"material s 2e11 0.3 1e308\n", 4, "density 1e308 kg/m³ is above 100000 kg/m³"},
      {"material s 2e11 0.3 7850 2e5 1e-5 385\n", 4, "conductivity 2e5 W/(m·K) is above 100000 W/(m·K)"},
      {"material s 2e11 0.3 7850 400 -0.5 385\n", 4, "the size of the expansion -0.5 1/K is above 0.01 1/K"},
      {"material s 2e11 0.3 7850 400 1e-5 1e308\n", 4, "specific heat 1e308 J/(kg·K) is above 1e+06 J/(kg·K)"},
      // Lengths the mesher is given lie within the lengths the modeller builds: a mesh of 1e308 was
      // taken without a word.
      {"mesh 1e308\n", 4, "the mesh size is 1e+308, above the largest length the modeller builds (1e+06)"},
      {"mesh 1e-300 linear\n", 4, "the mesh size is 1e-300, below the smallest size the modeller builds"},
      {"refine x=min 1e308\n", 4, "the element size is 1e+308, above the largest length the modeller builds"},
      {"filter 2e6\n", 4, "the filter radius is 2e+06, above the largest length the modeller builds"},
      // Shape optimisation statements.
      {"optimise topology\n", 4, "expected \"optimise shape|concept [CYCLES]\""},
      {"optimise concept 201\n", 4, "design cycles are a whole number from 1 to 200"},
      {"target 0\n", 4, "the target is a fraction in (0, 1]"},
      {"target 1.5\n", 4, "the target is a fraction in (0, 1]"},
      {"filter -1\n", 4, "the filter radius must be positive"},
      {"freeze\n", 4, "which faces?"},
      {"optimise concept\nvariable T 1 2\n", 4, "no variables or constraints"},
      {"optimise shape 51\n", 4, "design cycles are a whole number from 1 to 50"},
      {"optimise shape 0\n", 4, "design cycles are a whole number"},
      {"variable T 5\n", 4, "a parameter name and two bounds"},
      {"variable\n", 4, "expected a parameter name and two bounds"},
      {"variable T 5 nan\n", 4, "not a finite number"},
      {"variable T 30 5\n", 4, "lower bound must lie below"},
      {"variable T 5 30\nvariable T 1 2\n", 2, "already a variable (line 1)"},
      {"objective stress\n", 4, "the objective is mass or volume"},
      {"constraint strain x=max 1\n", 4, "on stress or displacement"},
      {"constraint stress x=max\n", 4, "1 limit after the faces"},
      {"constraint stress x=max 1e-12\n", 4, "at least 1e-10"},
      {"constraint stress x=max -5\n", 4, "at least 1e-10"},
      {"variable T 5 30\n", 4, "need \"optimise shape\""},
      {"constraint stress x=max 1e8\n", 4, "need \"optimise shape\""},
      {"optimise shape\n", 4, "give a part"},
  };
  for (const Row& row : rows) {
    // A row's own material or mesh takes the place of the valid one, which would make it a repeat.
    std::string lines = valid;
    for (const char* own : {"material ", "mesh "})
      if (std::string_view(row.text).starts_with(own)) lines.replace(lines.find(own), 1, "#");
    const std::string text = row.line == 4 ? lines + row.text : std::string(row.text);
    const kestrum::Result<study::Description> parsed = study::ParseStudy(text, "beam.study");
    ASSERT_FALSE(parsed.ok()) << text;
    const kestrum::Problem& p = parsed.problem();
    EXPECT_NE(p.message.find(row.fragment), std::string::npos) << text << " gave: " << p.message;
    EXPECT_EQ(p.line, row.line) << text << " gave: " << p.Describe();
    EXPECT_EQ(p.file, "beam.study");
  }
  const kestrum::Result<study::Description> nanBox = study::ParseStudy("geometry box 1 nan 1\n", "beam.study");
  ASSERT_FALSE(nanBox.ok());
  EXPECT_EQ(nanBox.problem().Describe(), "beam.study:1: \"nan\" is not a finite number");
}

// Each bound the reader holds a value to is itself taken: the materials' largest values and the
// modeller's lengths.
TEST_F(StudyTest, ValuesAtTheirBoundsAreTaken) {
  for (const char* text : {"geometry box 1 1 1\nmaterial s 1e13 0.498 1e5 1e5 -1e-2 1e6\nmesh 1e6\n",
                           "geometry box 1 1 1\nmaterial s 2e11 1e-9 7850 400 1e-2 385\nmesh 1e-6\n"
                           "refine x=min 1e6\nrefine x=max 1e-6\n"}) {
    const kestrum::Result<study::Description> parsed = study::ParseStudy(text, "beam.study");
    EXPECT_TRUE(parsed.ok()) << text << (parsed ? "" : parsed.problem().Describe());
  }
}

// Loads and a mesh size that no linear analysis answers, refused before anything is meshed with
// their line and their bound, as what a designer can read: a force or pressure that stresses its
// faces past Young's modulus (a strain above 100 %; a force's stress is its size over its faces'
// area, here the cantilever's end, 0.02 x 0.01 m), and a mesh size larger than the body (its box's
// diagonal, hand-worked: sqrt(0.2^2 + 0.02^2 + 0.01^2) = 0.201246 m). 1.2e19 N was solved and its
// answer refused as a model its restraints do not hold. At their bounds they are taken.
TEST_F(StudyTest, LoadsAndMeshSizesNoLinearAnalysisAnswersAreRefusedBeforeMeshing) {
  const std::string beam = "geometry box 0.2 0.02 0.01\nmaterial steel 2.1e11 0.3 7850\nrestrain x=min\n";
  const struct {
    const char* name;
    std::string lines;  // after the beam's; the mesh, when not given, 0.004
    int line;           // of the refusal; 0 when taken
    const char* says;
  } rows[] = {
      {"the force the issue met", "force x=max 0 0 -1.2e19\n", 4,
       "force x=max: 1.2e+19 N over the faces' 0.0002 m² is a stress of 6e+22 Pa, above Young's modulus 2.1e+11 Pa "
       "(line 2): a strain above 100 %, far beyond what a linear analysis answers; is it in SI units?"},
      // 4.4e7 N over 2e-4 m^2 is 2.2e11 Pa; 4e7 N is 2e11 Pa, below the modulus.
      {"a force just past the modulus", "force x=max 0 -4.4e7 0\n", 4, "is a stress of 2.2e+11 Pa, above Young's"},
      {"a force just below it", "force x=max 0 -4e7 0\n", 0, ""},
      {"a force on a long side", "force y=min 0 0 -1e20\n", 4, "force y=min: 1e+20 N over the faces' 0.002 m²"},
      {"a pressure past the modulus", "pressure x=max 3e11\n", 4,
       "pressure x=max: 3e+11 Pa, above Young's modulus 2.1e+11 Pa (line 2)"},
      {"a pulling pressure past it", "pressure x=max -3e11\n", 4, "pressure x=max: -3e+11 Pa, above Young's"},
      {"a mesh larger than the body", "force x=max 0 0 -100\nmesh 0.25\n", 5,
       "the mesh size 0.25 m is larger than the body, whose box is 0.201246 m across: no element can be larger "
       "than the body; is the size in m?"},
      {"a mesh as large as the body", "force x=max 0 0 -100\nmesh 0.2\n", 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string text = beam + row.lines + (row.lines.find("mesh") == std::string::npos ? "mesh 0.004\n" : "");
    const kestrum::Result<study::Description> parsed = study::ParseStudy(text, "beam.study");
    ASSERT_TRUE(parsed.ok()) << parsed.problem().Describe();
    const kestrum::Status checked = study::CheckBeforeMeshing(*parsed);
    if (row.line == 0) {
      EXPECT_TRUE(checked.ok()) << checked.problem().Describe();
      continue;
    }
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.problem().line, row.line) << checked.problem().Describe();
    EXPECT_NE(checked.problem().message.find(row.says), std::string::npos) << checked.problem().message;
  }
}

// A statement that gives one value of the study is refused when repeated, naming both lines: the
// later one used to win without a word (a steel cantilever solved as aluminium). Conditions,
// variables, constraints and frozen faces add up.
TEST_F(StudyTest, ARepeatedOneValueStatementIsRefusedNamingBothLines) {
  const char* const once[] = {"material aluminium 7e10 0.33 2700",
                              "mesh 0.02 linear",
                              "analysis frequency",
                              "modes 3",
                              "gravity 0 0 -9.81",
                              "adapt 5",
                              "optimise concept",
                              "objective volume",
                              "target 0.4",
                              "filter 0.1",
                              "method beso"};
  for (const std::string statement : once) {
    const std::string key = statement.substr(0, statement.find(' '));
    const std::string text = "geometry box 1 0.1 0.1\n" + statement + "\nrestrain x=min\n" + statement + "\n";
    const kestrum::Result<study::Description> parsed = study::ParseStudy(text, "beam.study");
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.problem().Describe(), "beam.study:4: a second " + key + " (line 4; the first is on line 2)");
  }
  const std::string valid = "geometry box 1 0.1 0.1\nmaterial steel 2e11 0.3 7850\nmesh 0.05\n";
  // Statements that add up may repeat.
  const kestrum::Result<study::Description> adds =
      study::ParseStudy(valid +
                            "restrain x=min\nrestrain y=min\nforce x=max 1 0 0\nforce x=max 0 1 0\nrefine x=min 0.01\n"
                            "refine x=max 0.01\n",
                        "beam.study");
  ASSERT_TRUE(adds.ok()) << adds.problem().Describe();
  EXPECT_EQ(adds->conditions.size(), 6u);
}

// Every keyword alone on its line, or with one word after it, is refused with a reason: a refusal
// that printed only "FILE:1: " left the person guessing which word was missing.
TEST_F(StudyTest, EveryRefusedLineSaysWhy) {
  const char* const keywords[] = {"geometry", "part",         "adapt",       "material",   "analysis",   "mesh",
                                  "modes",    "gravity",      "optimise",    "variable",   "target",     "filter",
                                  "method",   "freeze",       "objective",   "constraint", "restrain",   "force",
                                  "pressure", "displacement", "temperature", "flux",       "convection", "refine"};
  const char* const tails[] = {" T", " x=max", " stress", " 1", " box"};
  for (const char* keyword : keywords) {
    const kestrum::Result<study::Description> alone = study::ParseStudy(std::string(keyword) + "\n", "beam.study");
    ASSERT_FALSE(alone.ok()) << keyword;
    EXPECT_EQ(alone.problem().line, 1) << keyword;
    EXPECT_GT(alone.problem().message.size(), 3u) << "\"" << keyword << "\" gave: " << alone.problem().Describe();
    for (const char* tail : tails) {
      const std::string line = std::string(keyword) + tail;
      const kestrum::Result<study::Description> parsed = study::ParseStudy(line + "\n", "beam.study");
      ASSERT_FALSE(parsed.ok()) << line;  // no geometry, no material at the least
      EXPECT_GT(parsed.problem().message.size(), 3u) << "\"" << line << "\" gave: " << parsed.problem().Describe();
    }
  }
}

// The reader reads no file: a part file is only named, relative to the study's folder.
TEST_F(StudyTest, TheReaderTakesAPartFileFromTheStudysFolderWithoutReadingIt) {
  const kestrum::Result<study::Description> parsed =
      study::ParseStudy("part ../parts/none.part cm\nmaterial s 2e11 0.3 7850\nmesh 0.1\n", "/nowhere/studies/a.study");
  ASSERT_TRUE(parsed.ok()) << parsed.problem().Describe();
  EXPECT_EQ(parsed->partFile, std::filesystem::path("/nowhere/studies/../parts/none.part"));
  EXPECT_DOUBLE_EQ(parsed->partUnit, 0.01);
}

TEST_F(StudyTest, AStudyThatCannotRunSaysWhy) {
  struct Row {
    const char* text;
    int line;
    const char* fragment;
  };
  const Row rows[] = {
      {"restrain 99\n", 4, "there is no face 99"},
      {"refine curved 0.01\nrestrain x=min\n", 4, "no curved face"},
      {"force x=max 0 0 1\n", 0, "restraints"},
      {"restrain box/left\n", 4, "faces are named only on a part"},
      {"restrain x=min\nforce x=max 0 0 1\nadapt 5\n", 6, "quadratic solid elements"},
  };
  for (const Row& row : rows) {
    const kestrum::Problem p = Refusal(kBox + row.text);
    EXPECT_NE(p.message.find(row.fragment), std::string::npos) << row.text << " gave: " << p.message;
    EXPECT_EQ(p.line, row.line) << row.text << " gave: " << p.Describe();
  }
}

TEST_F(StudyTest, APartStudyThatCannotRunSaysWhy) {
  struct Row {
    const char* text;
    const char* fragment;
  };
  const Row rows[] = {
      {"part missing.part\nrestrain shaft/bottom\n", "missing.part"},
      {"part column.part\nrestrain shaft/side\n", "the part has no face named \"shaft/side\""},
      {"part column.part\nrestrain shaft/bottom|shaft/left\n", "is not a face"},
  };
  for (const Row& row : rows) {
    const kestrum::Problem p = Refusal(std::string("material s 2e11 0.3 7850\nmesh 0.05 linear\n") + row.text);
    EXPECT_NE(p.message.find(row.fragment), std::string::npos) << row.text << " gave: " << p.message;
  }
}

// The plate with a hole is 100 mm wide and 10 mm thick: its hole of 30 mm cannot grow to 160, nor
// can its thickness fall to -1. A bound the part cannot be rebuilt at is refused before anything is
// meshed, naming the variable's line, both by the study program's check and by its run; bounds
// it can be rebuilt at pass that check.
TEST_F(StudyTest, AShapeOptimisationThatCannotStartSaysWhy) {
  struct Row {
    const char* text;
    const char* fragment;  // empty: the check passes
    int line;
  };
  const Row rows[] = {
      {"variable X 1 2\n", "the part has no parameter \"X\"", 7},
      {"variable D 40 60\n", "starts outside its bounds", 6},
      {"variable D 20 60\nconstraint stress plate/side 1e8\n", "the part has no face named \"plate/side\"", 8},
      {"variable D 20 160\n", "variable D at its upper bound 160: the part could not be rebuilt", 7},
      {"variable D 20 90\nvariable T -1 20\n", "variable T at its lower bound -1: the part could not be rebuilt", 8},
      {"variable D 20 90\nvariable T 1 20\nvariable W 60 120\n", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string text = std::string(
                                 "part plate_with_hole.part\nmaterial s 2e11 0.3 7850\nmesh 0.01\n"
                                 "restrain plate/left\nforce plate/right 1000 0 0\noptimise shape\n") +
                             row.text;
    const kestrum::Result<study::Description> parsed = study::ParseStudy(text, StudyFile());
    ASSERT_TRUE(parsed) << parsed.problem().Describe();
    const kestrum::Status checked = study::CheckBeforeMeshing(*parsed);
    if (*row.fragment == '\0') {
      EXPECT_TRUE(checked) << checked.problem().Describe();
      continue;
    }
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.problem().message.find(row.fragment), std::string::npos) << checked.problem().Describe();
    EXPECT_EQ(checked.problem().line, row.line) << checked.problem().Describe();
    const kestrum::Problem p = Refusal(text);
    EXPECT_NE(p.message.find(row.fragment), std::string::npos) << p.message;
  }
}

// Least mass of the plate with a hole over the hole's diameter D and the plate's width W: the part
// can be built at each bound alone (a 90 mm hole in the 100 mm plate, a 60 mm plate round the
// 30 mm hole), but not at both, where the hole no longer fits its face. The optimiser widens the
// hole and narrows the plate until the part modeller refuses the design: the run ends at that cycle
// with the reason, the last design that was built and solved is final, and the run failed: the
// study program ends non-zero, saying so.
TEST_F(StudyTest, AnUnbuildableDesignEndsTheRunWithItsReason) {
  const study::Summary s =
      Run("part plate_with_hole.part\nmaterial s 2e11 0.3 7850\nmesh 0.01\nrestrain plate/left\n"
          "force plate/right 1000 0 0\noptimise shape 8\nvariable D 20 90\nvariable W 60 120\nobjective mass\n");
  ASSERT_TRUE(s.optimisation);
  const study::OptimisationSummary& o = *s.optimisation;
  EXPECT_EQ(o.exitCode, OptExitStopped) << o.exitMessage;
  ASSERT_GE(o.cycles.size(), 1u);
  EXPECT_NE(o.exitMessage.find("could not be rebuilt"), std::string::npos) << o.exitMessage;
  EXPECT_NE(o.exitMessage.find("(cycle " + std::to_string(o.cycles.size()) + ")"), std::string::npos) << o.exitMessage;
  EXPECT_EQ(o.finalDesign, o.cycles.back().design);
  // The plate is 200 mm long and 10 mm thick: its mass is its width's area less the hole's.
  for (const OptCycle& c : o.cycles) {
    const double d = c.design[0] / 1000, w = c.design[1] / 1000;
    EXPECT_NEAR(c.objective, kDensity * (0.2 * w - M_PI * d * d / 4) * 0.01, 1e-6 * c.objective);
  }
  EXPECT_EQ(study::ExitStatus(s), 2);
  const std::string printed = study::Format(s);
  EXPECT_NE(printed.find("Exit 4: "), std::string::npos) << printed;
  EXPECT_NE(printed.find("The optimisation failed; its last good design stands.\nFinal design: D "), std::string::npos)
      << printed;
}

// The plate with a hole pulled at its right end, its hole's diameter D and its width W the
// variables: each step design takes its cycle's mesh carried onto it (a wider plate is the same
// plate stretched across; a larger hole is not, and is carried by the general carry), none is
// meshed on its own. Without mesh noise the sensitivities of the end's displacement follow the
// physics at a small step: a strip's stretch goes as 1 / W (local trend -1, a little less where
// the clamped end holds its width), and a larger hole weakens the plate a little (a small positive
// trend). Remeshed steps of that size give trends of any sign and size.
TEST_F(StudyTest, StepDesignsCarryTheirCyclesMeshAndTheirSensitivitiesFollowThePhysics) {
  const study::OptimisationSummary o = CarriedShapeRun(
      "part plate_with_hole.part mm\nmaterial steel 2.1e11 0.3 7850\nmesh 0.008\nrestrain plate/left\n"
      "force plate/right 1000 0 0\noptimise shape 1\nvariable D 20 60\nvariable W 80 120\nobjective mass\n"
      "constraint displacement plate/right 1.0e-6\n");
  ASSERT_FALSE(o.cycles.empty());
  EXPECT_EQ(o.carriedSteps, 2 * static_cast<int>(o.cycles.size()));
  for (const OptCycle& c : o.cycles) {
    SCOPED_TRACE("cycle " + std::to_string(c.index));
    ASSERT_EQ(c.constraintSensitivity.size(), 1u);
    const double hole = c.LocalTrend(c.constraintSensitivity[0][0], 0, c.constraints[0]);
    const double width = c.LocalTrend(c.constraintSensitivity[0][1], 1, c.constraints[0]);
    EXPECT_GT(hole, 0.05);
    EXPECT_LT(hole, 0.6);
    EXPECT_GT(width, -1.2);
    EXPECT_LT(width, -0.75);
  }
}

// The cantilever plate's bending stress on the top of its outer part, 6 F (L - a) / (b T^2), has
// local trends (percent change per percent change of each variable) -2 in T, -1 in b, -a / (L - a)
// in a and L / (L - a) in L: with L 200 mm and a 50 mm, -1/3 and 4/3. The steps in T and b stretch
// the cycle's mesh axis-wise, those in a and L (only part of the plate moves) go through the
// general carry; every one of the four follows the formula.
TEST_F(StudyTest, TheCantileversStressSensitivitiesFollowTheBendingFormula) {
  const study::OptimisationSummary o = CarriedShapeRun(
      "part cantilever_plate.part mm\nmaterial steel 2.1e11 0.3 7850\nmesh 0.005\nrestrain inner/left\n"
      "force outer/right 0 0 -1000\noptimise shape 1\nvariable T 10 20\nvariable B 30 50\nvariable A 40 60\n"
      "variable L 180 220\nobjective mass\nconstraint stress outer/top 150e6\n");
  ASSERT_FALSE(o.cycles.empty());
  const OptCycle& start = o.cycles.front();
  ASSERT_EQ(start.constraintSensitivity.size(), 1u);
  const double trends[4] = {-2.0, -1.0, -50.0 / 150.0, 200.0 / 150.0};
  for (int i = 0; i < 4; ++i) {
    const double trend = start.LocalTrend(start.constraintSensitivity[0][i], i, start.constraints[0]);
    EXPECT_NEAR(trend, trends[i], 0.02 * std::fabs(trends[i])) << o.variables[i];
  }
}

// A design's mesh carried onto other designs of the plate with a hole: a wider plate by the
// axis-wise map (every node scaled across), a slightly larger hole by the general carry, a hole
// that leaves only thin strips beside it refused (the caller then meshes that design anew).
TEST_F(StudyTest, ADesignsMeshIsCarriedOntoNearDesignsAndRefusedForFarOnes) {
  const kestrum::Result<study::Description> parsed = study::ParseStudy(
      "part plate_with_hole.part mm\nmaterial steel 2.1e11 0.3 7850\nmesh 0.008\nrestrain plate/left\n"
      "force plate/right 1000 0 0\n",
      StudyFile());
  ASSERT_TRUE(parsed) << parsed.problem().Describe();
  auto base = study::Design::Make(*parsed, {});
  ASSERT_TRUE(base) << base.problem().Describe();
  ASSERT_TRUE((*base)->Mesh());
  struct Row {
    const char* name;
    study::ParameterValues values;
    bool carried;
    double widthScale;  // the y extent of the carried nodes over the base's
  };
  const Row rows[] = {
      {"wider plate", {{"W", 110.0}}, true, 1.1},
      {"larger hole", {{"D", 33.0}}, true, 1.0},
      {"hole to the edges", {{"D", 96.0}}, false, 0.0},
  };
  double baseWidth = 0.0;
  {
    auto same = (*base)->Carry(**base);
    ASSERT_TRUE(same) << same.problem().message;
    for (const CaeVector& p : *same) baseWidth = std::max(baseWidth, p.Y());
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto other = study::Design::Make(*parsed, row.values);
    ASSERT_TRUE(other) << other.problem().Describe();
    auto carried = (*base)->Carry(**other);
    ASSERT_EQ(static_cast<bool>(carried), row.carried) << (carried ? "" : carried.problem().message);
    if (!row.carried) {
      EXPECT_NE(carried.problem().message.find("cannot carry the mesh"), std::string::npos);
      continue;
    }
    ASSERT_EQ(carried->size(), static_cast<std::size_t>((*base)->Nodes()));
    double width = 0.0;
    for (const CaeVector& p : *carried) width = std::max(width, p.Y());
    EXPECT_NEAR(width, row.widthScale * baseWidth, 1e-9 * baseWidth);
  }
}

// A cantilever beam (200 mm long, 50 mm deep, 10 mm thick), clamped at one end and loaded at the
// other, keeping half its volume: bending wants material far from the neutral axis, so the
// flanges stay and the web thins. Away from the clamp and the load, the mean density of the
// depth's middle third falls below half that of its outer sixths. SIMP starts uniform at the
// target (its frozen elements full), BESO full and removes material down to it; the volume then
// stays at the target, and from the reference cycle on the compliance never rises by 1% from one
// cycle to the next and ends below the reference's.
TEST_F(StudyTest, AConceptBeamKeepsItsFlanges) {
  struct Method {
    const char* statement;
    int firstAtTarget;  // the first cycle analysed at the target volume
    int reference;
    double finalRatio;  // the last compliance is below this times the reference cycle's
  };
  const Method methods[] = {{"method simp\n", 1, 0, 0.5}, {"method beso\n", 10, 10, 1.0}};
  for (const Method& m : methods) {
    SCOPED_TRACE(m.statement);
    const study::Summary s =
        Run(std::string("geometry box 0.2 0.01 0.05\nmaterial s 2.1e11 0.3 7850\nmesh 0.004 linear\nrestrain x=min\n"
                        "force x=max 0 0 -1000\nfreeze x=max\noptimise concept 30\ntarget 0.5\n") +
            m.statement);
    ASSERT_TRUE(s.optimisation);
    const study::OptimisationSummary& o = *s.optimisation;
    EXPECT_TRUE(o.exitCode == OptExitConverged || o.exitCode == OptExitLastDesign) << o.exitMessage;
    const auto& cycles = o.conceptCycles;
    ASSERT_GE(cycles.size(), static_cast<std::size_t>(m.firstAtTarget) + 5);
    EXPECT_LE(cycles[0].volumeFraction, m.firstAtTarget == 1 ? 0.52 : 1.0);
    for (std::size_t i = 1; i < cycles.size(); ++i) {
      const int cycle = static_cast<int>(i);
      EXPECT_LE(cycles[i].volumeFraction, cycles[i - 1].volumeFraction + 1e-3) << "cycle " << i;
      if (cycle >= m.firstAtTarget) {
        EXPECT_NEAR(cycles[i].volumeFraction, 0.5, 2e-3) << "cycle " << i;
      }
      if (cycle > m.reference) {
        EXPECT_LE(cycles[i].compliance[0], 1.01 * cycles[i - 1].compliance[0]) << "cycle " << i;
      }
    }
    EXPECT_LT(cycles.back().compliance[0], m.finalRatio * cycles[static_cast<std::size_t>(m.reference)].compliance[0]);
    ASSERT_EQ(o.densities.size(), o.elements.size());
    double middle = 0, middleVolume = 0, outer = 0, outerVolume = 0;
    for (std::size_t e = 0; e < o.elements.size(); ++e) {
      const CaeVector& c = o.elements[e].centroid;
      if (c.X() < 0.05 || c.X() > 0.15) continue;
      const double depth = c.Z() / 0.05;
      const double v = o.elements[e].volume;
      if (depth > 1.0 / 3 && depth < 2.0 / 3) middle += o.densities[e] * v, middleVolume += v;
      if (depth < 1.0 / 6 || depth > 5.0 / 6) outer += o.densities[e] * v, outerVolume += v;
    }
    ASSERT_GT(middleVolume, 0);
    ASSERT_GT(outerVolume, 0);
    EXPECT_LT(middle / middleVolume, 0.5 * outer / outerVolume)
        << "middle third " << middle / middleVolume << ", outer sixths " << outer / outerVolume;
  }
}

// A stubby cantilever, 120 x 10 x 40 mm, clamped, 1 kN down at its free end, cut to 35% by BESO.
// Near the tip the bending energy vanishes, so ranking alone once removed the elements that join
// the loaded end to the rest: the compliance rose from the full part's 0.054 J to millions of
// joules and the run still called itself converged. The load path now stays whole, and no cycle
// may be far above the full part: 35% of a beam in bending is a few times as compliant.
TEST_F(StudyTest, ABesoBeamKeepsItsLoadPath) {
  const study::Summary s =
      Run("geometry box 0.12 0.01 0.04\nmaterial s 2.1e11 0.3 7850\nmesh 0.004 linear\nrestrain x=min\n"
          "force x=max 0 0 -1000\nfreeze x=max\noptimise concept 40\ntarget 0.35\nmethod beso\n");
  ASSERT_TRUE(s.optimisation);
  const study::OptimisationSummary& o = *s.optimisation;
  EXPECT_EQ(o.exitCode, OptExitConverged) << o.exitMessage;
  const auto& cycles = o.conceptCycles;
  ASSERT_GE(cycles.size(), 2u);
  // Euler-Bernoulli with shear: F L^3 / (3 E I) and a little more, at full volume.
  const double full = cycles.front().compliance[0];
  EXPECT_NEAR(full, 0.0537, 0.002);
  for (const OptConceptCycle& c : cycles) EXPECT_LT(c.compliance[0], 5 * full) << "cycle " << c.index;
  EXPECT_NEAR(cycles.back().volumeFraction, 0.35, 2e-3);
  // Settled at the target: below the compliance of the cycle that first reached it.
  const auto first = std::find_if(cycles.begin(), cycles.end(), [](const auto& c) { return c.volumeFraction < 0.352; });
  ASSERT_NE(first, cycles.end());
  EXPECT_LT(cycles.back().compliance[0], first->compliance[0]);
}

// A study typed in millimetres and MPa solves a million times off: a modulus below 1 MPa and a body
// over 10 m long are warned about, naming their lines, and the run goes on; SI values stay quiet. A
// part read in metres was not warned of at 80 m, below the 100 m the warning then began at.
TEST_F(StudyTest, ValuesNoSolidHasInSIUnitsAreWarnedAbout) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> warnings;  // fragments, one a warning, in order
  };
  const std::string loads = "restrain x=min\nforce x=max 0 0 -100\n";
  const std::filesystem::path bar = work / "bar.part";
  std::ofstream(bar) << "part bar\nbox b corner=(0, 0, 0) size=(80, 10, 10)\n";
  const std::filesystem::path beam = work / "beam.part";
  std::ofstream(beam) << "part beam\nbox b corner=(0, 0, 0) size=(20000, 1000, 1000)\n";
  const std::string barLoad = "force b/right 0 0 -100\n";
  const Row rows[] = {
      {"millimetres and MPa",
       "geometry box 1000 100 100\nmaterial steel 200000 0.3 7.85e-9\nmesh 50 linear\n" + loads,
       {"line 2: Young's modulus 200000 Pa is below 1e+06 Pa", "line 1: the body is 1000 m long, more than 10 m"}},
      {"a soft modulus only",
       "geometry box 1 0.2 0.2\nmaterial foam 5e5 0.3 30\nmesh 0.1 linear\n" + loads,
       {"line 2: Young's modulus 500000 Pa is below"}},
      {"the limits themselves", "geometry box 10 0.5 0.5\nmaterial soft 1e6 0.3 1000\nmesh 0.5 linear\n" + loads, {}},
      // A bar drawn 80 mm long, read as 80 m.
      {"a part read in metres",
       "part " + bar.string() + " m\nmaterial steel 2e11 0.3 7850\nmesh 5 linear\nrestrain b/left\n" + barLoad,
       {"line 1: the part is 80 m long, more than 10 m: were its lengths typed in millimetres? They are read in m; "
        "\"part FILE mm\" reads millimetres."}},
      {"the same part in millimetres",
       "part " + bar.string() + " mm\nmaterial steel 2e11 0.3 7850\nmesh 0.005 linear\nrestrain b/left\n" + barLoad,
       {}},
      {"a part in millimetres, 20 m long",
       "part " + beam.string() + " mm\nmaterial steel 2e11 0.3 7850\nmesh 1 linear\nrestrain b/left\n" + barLoad,
       {"line 1: the part is 20 m long, more than 10 m: is its file's unit millimetres?"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const study::Summary s = Run(row.text);
    EXPECT_GT(s.nodes, 0) << "the run went on";
    ASSERT_EQ(s.warnings.size(), row.warnings.size()) << study::Format(s);
    for (std::size_t i = 0; i < row.warnings.size(); ++i)
      EXPECT_NE(s.warnings[i].find(row.warnings[i]), std::string::npos) << s.warnings[i];
  }
}

// Every size a study gives the modeller is checked before it sees one: a geometry's dimension
// beyond the lengths it builds (mcadkernel/sizes.h) is refused by the reader with the study's line
// and the value (the study program aborted, exit 134, on "geometry box 1e-300 ..."), and a part
// file's size, or a part file cut short before its features (a part of no faces, on which the
// study program aborted too), before anything is meshed, with the part file's line. At the bounds
// themselves the geometry is taken.
TEST_F(StudyTest, SizesTheModellerCannotBuildAreRefusedBeforeItSeesThem) {
  const std::string rest = "material s 2e11 0.3 7850\nmesh 0.1 linear\nrestrain x=min\n";
  const struct {
    const char* geometry;
    const char* says;
  } geometries[] = {
      {"geometry box 1e-300 1 1", "LX is 1e-300, below the smallest size the modeller builds (1e-06)"},
      {"geometry box 1 1 1e308", "LZ is 1e+308, above the largest length the modeller builds (1e+06)"},
      {"geometry plate-with-hole 1e308 1e308 1 1",
       "LX is 1e+308, above the largest length the modeller builds (1e+06)"},
      {"geometry plate-with-hole 1 1 1e-7 0.1", "LZ is 1e-07, below the smallest size the modeller builds (1e-06)"},
      {"geometry cylinder 0.1 2e6", "H is 2e+06, above the largest length the modeller builds (1e+06)"},
  };
  for (const auto& row : geometries) {
    const kestrum::Result<study::Description> parsed = study::ParseStudy(row.geometry + ("\n" + rest), "beam.study");
    ASSERT_FALSE(parsed.ok()) << row.geometry;
    EXPECT_EQ(parsed.problem().Describe(), std::string("beam.study:1: ") + row.says);
  }
  for (const char* atTheBounds : {"geometry box 1e-6 1e6 1", "geometry cylinder 1e-6 1e6"}) {
    const kestrum::Result<study::Description> parsed = study::ParseStudy(atTheBounds + ("\n" + rest), "beam.study");
    EXPECT_TRUE(parsed.ok()) << atTheBounds << ": " << parsed.problem().Describe();
  }

  kestrum::test::TempDir dir;
  std::ofstream(dir / "huge.part") << "part huge\nparam L = 1e308\nbox b corner=(0, 0, 0) size=(L, 1, 1)\n";
  std::ofstream(dir / "cut.part") << "part plate\nparam L = 200\nparam W = 100\nparam T = 10\nparam D = 3";
  const struct {
    const char* part;
    std::string says;
  } parts[] = {
      {"huge.part", (dir / "huge.part").string() +
                        ":3: b: the size along x is 1e+308, above the largest length the modeller builds (1e+06)"},
      {"cut.part", (dir / "cut.part").string() + ":5: the file ends with no feature"},
  };
  for (const auto& row : parts) {
    SCOPED_TRACE(row.part);
    const kestrum::Result<study::Description> parsed =
        study::ParseStudy(std::string("part ") + row.part + " m\n" + rest, dir / "a.study");
    ASSERT_TRUE(parsed.ok()) << parsed.problem().Describe();  // the reader reads no part file
    const kestrum::Status checked = study::CheckBeforeMeshing(*parsed);
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.problem().line, 1);
    EXPECT_EQ(checked.problem().message.rfind(row.says, 0), 0u) << checked.problem().message;
  }
}

// A statement that does not apply to the study's analysis or optimisation was left out without a
// word (a fixed temperature in a static analysis, modes of a static one, a target volume without a
// Concept run): it is refused naming its line and the line that decides, or that none does; of
// several, the first in the file. The same statements where they apply are taken.
TEST_F(StudyTest, AStatementThatDoesNotApplyIsRefusedNamingBothLines) {
  // Lines 1 to 3; the rows' lines follow from line 4.
  const std::string head = "geometry box 1 0.1 0.1\nmaterial s 2e11 0.3 7850 50 1.2e-5 460\nmesh 0.05\n";
  const std::string isHeat = "the analysis on line 4 is heat)";
  const struct {
    const char* text;
    std::string refusal;  // after "beam.study:"
  } refused[] = {
      {"modes 3\n",
       "4: \"modes\" applies to a frequency or buckling analysis (line 4; no analysis is given: it is static)"},
      {"analysis heat\ntemperature x=min 300\nmodes 3\n",
       "6: \"modes\" applies to a frequency or buckling analysis (line 6; " + isHeat},
      {"analysis heat\nrestrain x=min\n",
       "5: \"restrain\" applies to a static, frequency or buckling analysis (line 5; " + isHeat},
      {"analysis heat\ndisplacement x=min 0 0 0.001\n",
       "5: \"displacement\" applies to a static, frequency or buckling analysis (line 5; " + isHeat},
      {"analysis frequency\nrestrain x=min\nforce x=max 0 0 -100\n",
       "6: \"force\" applies to a static or buckling analysis (line 6; the analysis on line 4 is frequency)"},
      {"analysis frequency\nrestrain x=min\npressure x=max 1e5\n",
       "6: \"pressure\" applies to a static or buckling analysis (line 6; the analysis on line 4 is frequency)"},
      {"gravity 0 0 -9.81\nanalysis frequency\nrestrain x=min\n",
       "4: \"gravity\" applies to a static or buckling analysis (line 4; the analysis on line 5 is frequency)"},
      {"restrain x=min\ntemperature x=max 400\n",
       "5: \"temperature\" applies to a heat analysis (line 5; no analysis is given: it is static)"},
      {"analysis buckling\nrestrain x=min\nforce x=max -100 0 0\nflux x=max 100\n",
       "7: \"flux\" applies to a heat analysis (line 7; the analysis on line 4 is buckling)"},
      {"restrain x=min\nconvection x=max 10 293\n",
       "5: \"convection\" applies to a heat analysis (line 5; no analysis is given: it is static)"},
      {"restrain x=min\nforce x=max 0 0 -100\nfreeze x=max\n",
       "6: \"freeze\" applies to a Concept optimisation (line 6; no optimise is given)"},
      {"target 0.3\n", "4: \"target\" applies to a Concept optimisation (line 4; no optimise is given)"},
      {"filter 0.1\n", "4: \"filter\" applies to a Concept optimisation (line 4; no optimise is given)"},
      {"method beso\n", "4: \"method\" applies to a Concept optimisation (line 4; no optimise is given)"},
      {"objective volume\n", "4: \"objective\" applies to a shape optimisation (line 4; no optimise is given)"},
      {"optimise concept\nrestrain x=min\nforce x=max 0 0 -100\nobjective volume\n",
       "7: \"objective\" applies to a shape optimisation (line 7; the optimisation on line 4 is concept)"},
      // Two that do not apply: the first in the file is named.
      {"analysis heat\nforce x=max 0 0 1\nrestrain x=min\n",
       "5: \"force\" applies to a static or buckling analysis (line 5; " + isHeat},
  };
  for (const auto& row : refused) {
    const kestrum::Result<study::Description> parsed = study::ParseStudy(head + row.text, "beam.study");
    ASSERT_FALSE(parsed.ok()) << row.text;
    EXPECT_EQ(parsed.problem().Describe(), "beam.study:" + row.refusal);
  }
  const char* const applying[] = {
      "analysis frequency\nmodes 3\nrestrain x=min\ndisplacement x=max 0 0 0\n",
      "analysis buckling\nmodes 2\nrestrain x=min\nforce x=max -100 0 0\npressure y=max 1e3\ngravity 0 0 -9.81\n",
      "analysis heat\ntemperature x=min 300\nflux y=max 100\nconvection x=max 10 293\n",
      "restrain x=min\nforce x=max 0 0 -100\noptimise concept\ntarget 0.3\nfilter 0.1\nfreeze x=max\nmethod beso\n",
  };
  for (const char* text : applying) {
    const kestrum::Result<study::Description> parsed = study::ParseStudy(head + text, "beam.study");
    EXPECT_TRUE(parsed.ok()) << text << parsed.problem().Describe();
  }
  const kestrum::Result<study::Description> shape = study::ParseStudy(
      "part plate_with_hole.part\nmaterial s 2e11 0.3 7850\nmesh 0.01\nrestrain plate/left\n"
      "force plate/right 1000 0 0\noptimise shape\nvariable D 20 40\nobjective volume\n",
      StudyFile());
  EXPECT_TRUE(shape.ok()) << shape.problem().Describe();
}

// A modulus typed in MPa solves to displacements thousands of times the body's size, which the
// solve's check refuses. The run fails, and its message leads with the modulus and its line, as a
// run that succeeds warns of it; it blamed the restraints alone. 40 N over the end's 0.0002 m² is
// 2e5 Pa, under the modulus, so the study is not refused before meshing; by hand the tip moves
// 40 x 0.2^3 / (3 x 210000 x 1.667e-9) = 305 m, 1524 times the length, and the root's bending stress
// 6 x 40 x 0.2 / (0.02 x 0.01^2) = 2.4e7 Pa is 114 times the modulus: loads far too large.
TEST_F(StudyTest, AFailedRunLeadsWithTheValuesNoSolidHas) {
  const kestrum::Problem p = Refusal(
      "geometry box 0.2 0.02 0.01\nmaterial steel 210000 0.3 7850\nmesh 0.01\nrestrain x=min\n"
      "force x=max 0 0 -40\n");
  EXPECT_EQ(p.message.rfind("line 2: Young's modulus 210000 Pa is below 1e+06 Pa, softer than any solid: was it typed "
                            "in MPa? Study values are in SI units. The run failed: the solver failed: ",
                            0),
            0u)
      << p.message;
  EXPECT_NE(p.message.find("the loads strain the model far beyond what a linear analysis answers"), std::string::npos)
      << p.message;
}

// The study program's exit status tells a script whether the study ran: 0 done, 1 a description
// refused (by its reader, or before meshing: a face it cannot find, a mesh far too fine, a bound of
// a shape variable the part cannot be rebuilt at), 2 the run failed. A shape optimisation whose
// starting design cannot be meshed (far too fine) ends "Exit 5" with no design at all: a failure,
// though it printed its summary. A Concept run whose second cycle fails (its solver fails from the
// second call on) ends "Exit 4" with its first cycle's design, and failed all the same; one that
// runs its course names its last cycle's design.
// A Concept run of the box to half its volume in two cycles: SIMP starts at the target.
const std::string kConceptBox = kBox + "restrain x=min\nforce x=max 0 0 -100\noptimise concept 2\ntarget 0.5\n";

TEST_F(StudyTest, TheProgramsExitStatusSaysWhetherTheStudyRan) {
  const std::string plate = kestrum::test::sourcePath("data/parts/plate_with_hole.part").string();
  const struct {
    const char* name;
    std::string text;
    int status;
    const char* printed;  // in the output
    const char* absent;   // not in it
  } rows[] = {
      {"done", kBox + "restrain x=min\nforce x=max 0 0 -100\n", 0, "Maximum displacement:", "Study failed"},
      {"refused", "geometry box 1 1 1\n", 1, "no material", "Work folder"},
      {"a size the modeller cannot build", "geometry box 1e308 1 1\nmaterial s 2e11 0.3 7850\nmesh 0.1\n", 1,
       ":1: LX is 1e+308, above the largest length", "Work folder"},
      {"mesh refused before meshing", "geometry box 1 0.2 0.2\nmaterial s 2e11 0.3 7850\nmesh 0.0005\nrestrain x=min\n",
       1, ":3: the mesh would have about", "Work folder"},
      {"face selector finds nothing", kBox + "restrain plate/left\nforce x=max 0 0 -100\n", 1, ":4: restrain",
       "Work folder"},
      // Values no material or linear analysis takes: refused where they are read, not after meshing.
      {"a Poisson's ratio the materials refuse", "geometry box 1 0.2 0.2\nmaterial s 2e11 -0.99 7850\nmesh 0.1\n", 1,
       ":2: Poisson's ratio -0.99 must lie above 0", "Work folder"},
      {"a modulus the materials refuse", "geometry box 1 0.2 0.2\nmaterial s 1e308 0.3 7850\nmesh 0.1\n", 1,
       ":2: Young's modulus 1e308 Pa is above", "Work folder"},
      {"a force no linear analysis answers",
       "geometry box 0.2 0.02 0.01\nmaterial s 2.1e11 0.3 7850\nmesh 0.004\nrestrain x=min\nforce x=max 0 0 -1.2e19\n",
       1, ":5: force x=max: 1.2e+19 N", "Work folder"},
      // Below the read's bound, a slender beam's linear answer still moves it thousands of times its
      // length: not a model its restraints do not hold, as it was reported, but loads far too large.
      // 5e7 N at the tip of a 1 m steel beam of 20 x 20 mm: P L^3 / (3 E I) = 5950 m, bending
      // stress 6 P L / (b h^2) = 3.75e13 Pa, 180 times the modulus.
      {"loads far too large for a linear analysis",
       "geometry box 1 0.02 0.02\nmaterial s 2.1e11 0.3 7850\nmesh 0.02\nrestrain x=min\nforce x=max 0 0 -5e7\n", 2,
       "the loads strain the model far beyond what a linear analysis answers", "not held against rigid motion"},
      {"typed in millimetres",
       "geometry box 1000 100 100\nmaterial s 200000 0.3 7.85e-9\nmesh 50 linear\n"
       "restrain x=min\nforce x=max 0 0 -100\n",
       0, "Warning: line 1: the body is 1000 m long", "Study failed"},
      {"no usable design",
       "part " + plate +
           "\nmaterial s 2e11 0.3 7850\nmesh 0.00001\nrestrain plate/left\nforce plate/right 1000 0 0\n"
           "optimise shape 2\nvariable D 20 60\nobjective mass\n",
       2, "Exit 5: ", "Final design"},
      {"a bound the part cannot be built at",
       "part " + plate +
           "\nmaterial s 2e11 0.3 7850\nmesh 0.01\nrestrain plate/left\nforce plate/right 1000 0 0\n"
           "optimise shape 2\nvariable T -1 20\nobjective mass\n",
       1, ":7: variable T at its lower bound -1: the part could not be rebuilt", "Work folder"},
      {"a Concept run that runs its course", kConceptBox, 0, "Final design: cycle 1, volume 0.5", "failed"},
      {"a Concept run whose second cycle fails", kConceptBox, 2,
       "(cycle 1)\nThe optimisation failed; its last good design stands.\nFinal design: cycle 0, volume 0.5",
       "Final design: cycle 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const kestrum::test::TempDir dir;
    // The second row of Concept runs: a solver that solves once, then fails.
    const bool failing = row.status == 2 && row.text == kConceptBox;
    const std::filesystem::path solver = dir / "solver.sh", calls = dir / "calls";
    std::ofstream(solver) << "#!/bin/sh\necho x >> '" << calls.string() << "'\nif [ $(wc -l < '" << calls.string()
                          << "') -gt 1 ]; then echo ' *ERROR: out of memory'; exit 3; fi\nexec ccx \"$@\"\n";
    std::filesystem::permissions(solver, std::filesystem::perms::owner_all);
    const kestrum::test::OwnConfiguration configuration(
        dir / "kestrum.ini", failing ? "[User]\nSolver Program=" + solver.string() + "\n" : std::string("[User]\n"));
    std::ofstream(dir / "test.study") << row.text;
    const std::string command = "'" + kestrum::test::buildPath("bin/study").string() + "' '" +
                                (dir / "test.study").string() + "' '" + (dir / "work").string() + "' > '" +
                                (dir / "output.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = kestrum::test::readFile(dir / "output.txt");
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), row.status) << output;
    EXPECT_NE(output.find(row.printed), std::string::npos) << output;
    EXPECT_EQ(output.find(row.absent), std::string::npos) << output;
  }
}

// A file the study program cannot read is refused naming it with the system's reason, exit 1, and
// nothing runs: a read that fails (the kernel's /proc/self/mem fails at its first byte) is never
// taken for an empty file, and a named pipe is said to be one (it read as "Operation not
// supported"). So for the study file, a part file it names, and the settings file.
TEST_F(StudyTest, AFileThatCannotBeReadIsRefusedWithTheReason) {
  const kestrum::test::TempDir dir;
  kestrum::test::PipeWithAWriter pipe(dir, "pipe.study", kBox + "restrain x=min\n");
  std::filesystem::create_symlink("/proc/self/mem", dir / "mem.part");
  std::ofstream(dir / "part.study") << "part mem.part\nmaterial s 2e11 0.3 7850\nmesh 0.1 linear\n";
  std::ofstream(dir / "box.study") << kBox + "restrain x=min\nforce x=max 0 0 -100\n";
  const std::string study = "'" + kestrum::test::buildPath("bin/study").string() + "' ";
  const struct {
    const char* name;
    std::string command;
    std::string printed;
  } rows[] = {
      {"a study file whose read fails", study + "/proc/self/mem",
       "study: /proc/self/mem: could not be read: Input/output error\n"},
      {"a named pipe as the study file", study + "pipe.study",
       "study: pipe.study: cannot be read: it is a named pipe (FIFO), not a file\n"},
      {"a part file whose read fails", study + "part.study", "mem.part (could not be read: Input/output error)"},
      {"a settings file whose read fails", "KESTRUM_CONFIG=/proc/self/mem " + study + "box.study",
       "study: the configuration file /proc/self/mem was not read: it could not be read: Input/output error; nothing "
       "was run\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string command = "cd '" + dir.path().string() + "' && " + row.command + " work > output.txt 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = kestrum::test::readFile(dir / "output.txt");
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find(row.printed), std::string::npos) << output;
    EXPECT_EQ(output.find("Work folder"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(dir / "work")) << output;
  }
}

// Without a work folder given, the study's goes in the "Scratch Directory" the host would use: read
// from [User] before [Common], "\\" as "/". The tool used to read [Common] alone.
TEST_F(StudyTest, TheWorkFolderFollowsTheHostsScratchDirectory) {
  const struct {
    const char* name;
    const char* settings;  // "<tmp>" stands for the case's folder
    const char* folder;    // where the work folder is made, under it
  } rows[] = {
      {"user", "[User]\nScratch Directory=<tmp>/mine\n[Common]\nScratch Directory=<tmp>/all\n", "mine"},
      {"user, backslashes", "[User]\nScratch Directory=<tmp>\\mine\n", "mine"},
      {"installation", "[User]\n[Common]\nScratch Directory=<tmp>/all\n", "all"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const kestrum::test::TempDir dir;
    std::filesystem::create_directories(dir / row.folder);
    std::string settings = row.settings;
    for (std::size_t at = settings.find("<tmp>"); at != std::string::npos; at = settings.find("<tmp>"))
      settings.replace(at, 5, dir.path().string());
    // A solver that fails at once: the folder is all this looks at.
    const kestrum::test::OwnConfiguration configuration(dir / "kestrum.ini",
                                                        settings + "\n[User]\nSolver Program=/bin/false\n");
    std::ofstream(dir / "test.study") << kBox + "restrain x=min\nforce x=max 0 0 -100\n";
    const std::string command = "'" + kestrum::test::buildPath("bin/study").string() + "' '" +
                                (dir / "test.study").string() + "' > '" + (dir / "output.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = kestrum::test::readFile(dir / "output.txt");
    ASSERT_TRUE(WIFEXITED(status)) << output;
    const std::filesystem::path work = dir / row.folder / "test.study.work";
    EXPECT_NE(output.find("Work folder: " + work.string() + "\n"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::is_directory(work)) << output;
  }
}

// The Scratch Directory as a designer means it: quotes around it dropped and "~" the home folder
// (both were taken as part of a folder's name, made under the current folder); one that names no
// absolute folder, empty (the current folder) or relative (a folder under wherever the tool runs),
// is told of with its line and the default is used; a missing one is refused naming it, where it
// was made. An empty work folder argument is refused, where it ran in the current folder.
TEST_F(StudyTest, TheScratchDirectoryIsReadAsADesignerMeansIt) {
  const struct {
    const char* name;
    const char* setting;   // the [User] line; "<tmp>" stands for the case's folder
    const char* argument;  // after the study file
    int status;            // 2: it ran, and its solver failed
    const char* folder;    // where the work folder is, under <tmp>; empty: none is made
    const char* said;      // in the output, "<tmp>" put in
    const char* absent;    // a path under <tmp> that must not be made
  } rows[] = {
      {"quoted", "Scratch Directory=\"<tmp>/my scratch\"", "", 2, "my scratch", "", "run/\""},
      {"the home folder", "Scratch Directory=~/scratch", "", 2, "home/scratch", "", "run/~"},
      {"empty", "Scratch Directory=", "", 2, "user/scratch",
       ", line 2: Scratch Directory = \"\" is empty and was ignored; the default folder <tmp>/user/scratch is used "
       "instead.",
       "run/test.study.work"},
      {"relative", "Scratch Directory=jobs", "", 2, "user/scratch",
       ", line 2: Scratch Directory = jobs is not an absolute folder (it would follow the folder each program is "
       "started in) and was ignored; the default folder <tmp>/user/scratch is used instead.",
       "run/jobs"},
      {"missing", "Scratch Directory=<tmp>/missing/deep", "", 1, "",
       "study: the scratch directory <tmp>/missing/deep (the setting Scratch Directory) does not exist; make it, "
       "change the setting, or give a work folder after the study file",
       "missing"},
      {"an empty work folder", "Scratch Directory=<tmp>/set", "''", 1, "",
       "study: the work folder is an empty name; leave it out to work in the scratch directory", "run/study.inp"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const kestrum::test::TempDir dir;
    auto filled = [&dir](std::string text) {
      for (std::size_t at = text.find("<tmp>"); at != std::string::npos; at = text.find("<tmp>"))
        text.replace(at, 5, dir.path().string());
      return text;
    };
    for (const char* folder : {"run", "home/scratch", "my scratch", "set"})
      std::filesystem::create_directories(dir / folder);
    const kestrum::test::OwnConfiguration configuration(
        dir / "kestrum.ini", "[User]\n" + filled(row.setting) + "\nSolver Program=/bin/false\n");
    std::ofstream(dir / "test.study") << kBox + "restrain x=min\nforce x=max 0 0 -100\n";
    const std::string command = "cd '" + (dir / "run").string() + "' && HOME='" + (dir / "home").string() +
                                "' KESTRUM_USER_DIR='" + (dir / "user").string() + "' '" +
                                kestrum::test::buildPath("bin/study").string() + "' '" + (dir / "test.study").string() +
                                "' " + row.argument + " > '" + (dir / "output.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = kestrum::test::readFile(dir / "output.txt");
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), row.status) << output;
    if (*row.folder) {
      const std::filesystem::path work = dir / row.folder / "test.study.work";
      EXPECT_NE(output.find("Work folder: " + work.string() + "\n"), std::string::npos) << output;
      EXPECT_TRUE(std::filesystem::is_directory(work)) << output;
    } else {
      EXPECT_EQ(output.find("Work folder"), std::string::npos) << output;
    }
    if (*row.said) {
      EXPECT_NE(output.find(filled(row.said)), std::string::npos) << output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / row.absent)) << row.absent << "\n" << output;
  }
}

// A disk that fills while the solver writes: the failure names the folder the solver wrote in and
// says that its disk is full. The work folder lies on a small file system of its own (in a mount
// namespace, where the machine allows one), and the solver stands for one whose results outgrow it:
// it writes until no room is left, then fails as a solver whose write failed.
TEST_F(StudyTest, ADiskThatFillsDuringTheSolveIsNamedAsFull) {
  if (std::system("unshare -m --propagation private true > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no mount namespace can be made here";
  const kestrum::test::TempDir dir;
  const std::filesystem::path disk = dir / "disk", solver = dir / "solver.sh";
  std::filesystem::create_directory(disk);
  std::ofstream(solver) << "#!/bin/sh\necho ' *ERROR: cannot write the results'\ncat /dev/zero > filled 2> /dev/null\n"
                           "exit 1\n";
  std::filesystem::permissions(solver, std::filesystem::perms::owner_all);
  const kestrum::test::OwnConfiguration configuration(dir / "kestrum.ini",
                                                      "[User]\nSolver Program=" + solver.string() + "\n");
  std::ofstream(dir / "test.study") << kBox + "restrain x=min\nforce x=max 0 0 -100\n";
  const std::filesystem::path work = disk / "work";
  const std::string run = "mount -t tmpfs -o size=4m none '" + disk.string() + "' && exec '" +
                          kestrum::test::buildPath("bin/study").string() + "' '" + (dir / "test.study").string() +
                          "' '" + work.string() + "'";
  const std::string command =
      "unshare -m --propagation private sh -c \"" + run + "\" > '" + (dir / "output.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = kestrum::test::readFile(dir / "output.txt");
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 2) << output;
  EXPECT_NE(output.find("the solver reported an error (exit code 1): *ERROR: cannot write the results. The disk that "
                        "holds " +
                        work.string() + " is full ("),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("KB left), so the solver could not write its files"), std::string::npos) << output;
  EXPECT_TRUE(std::filesystem::is_empty(disk)) << "the file system went with its namespace";
}

// Sizes that would make a mesh of billions of elements are refused at once, before meshing (a
// study typed in millimetres used to mesh for minutes and gigabytes), with the likely cause.
TEST_F(StudyTest, AMeshFarTooFineIsRefusedBeforeMeshing) {
  struct Row {
    const char* text;
    int line;
    const char* fragment;
  };
  const Row rows[] = {
      {"geometry box 200 20 10\nmaterial steel 210e9 0.3 7850\nmesh 0.004\nrestrain x=min\nforce x=max 0 0 -100\n", 3,
       "are the lengths in millimetres? Study lengths are in metres"},
      {"geometry box 1 0.2 0.2\nmaterial steel 210e9 0.3 7850\nmesh 0.0005\nrestrain x=min\n", 3,
       "choose a larger element size"},
      {"geometry plate-with-hole 0.3 0.1 0.005 0.01\nmaterial steel 210e9 0.3 7850\nmesh 0.01\n"
       "refine curved 0.000001\nrestrain x=min\n",
       3, "elements, more than the"},
  };
  for (const Row& row : rows) {
    const kestrum::Problem p = Refusal(row.text);
    EXPECT_NE(p.message.find(row.fragment), std::string::npos) << row.text << " gave: " << p.message;
    EXPECT_EQ(p.line, row.line);
  }
}

}  // namespace
