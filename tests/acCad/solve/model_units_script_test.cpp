// The drawing's length unit chosen in the simulation-model dialog, as a designer chooses it for a
// part drawn in centimetres, inches or feet: the dialog makes the matching unit system the host's
// (cgs for centimetres, English for inches and feet), the load is typed in its force unit and the
// answer comes back in its units. Also a part drawn in millimetres whose designer then chooses
// English units on the Options sheet's Units page: the load is typed in pounds and the answer read
// in inches, while the part keeps its millimetres. Four drawings in one run, each the sample column
// (20 x 20 x 1000 drawing units, S275 steel) fixed at its foot and pushed down at its head: the
// head sinks by P L / (E A), the stress is about P / A (more at the clamped foot), and the applied
// loads add up to the load typed. The mesh sheet's material is chosen: once the Options sheet has
// shown its materials, the sheet proposes the one it showed (the first by name).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

constexpr double kModulusPa = 210e9;              // S275 in the shipped library
constexpr double kSide = 20.0, kLength = 1000.0;  // drawing units
constexpr double kLoad = 10000.0;                 // the host's force unit
constexpr double kNewtonsPerPoundForce = 4.4482216152605;

struct UnitCase {
  const char* unit;         // the model dialog's entry
  const char* unitsPage;    // the Units page's system chosen afterwards; null: none
  double metresPerDrawing;  // one drawing unit
  const char* length;       // the host's short names, as the answers print them
  const char* force;
  double metresPerLength;  // one host length unit
  double newtonsPerForce;  // one host force unit
};

const UnitCase kCases[] = {
    {"centimeter", nullptr, 0.01, "cm", "dyne", 0.01, 1e-5},
    {"inch", nullptr, 0.0254, "in", "lbf", 0.0254, kNewtonsPerPoundForce},
    {"foot", nullptr, 0.3048, "ft", "lbf", 0.3048, kNewtonsPerPoundForce},
    {"millimeter", "IDC_UNITS_ENGLISH", 0.001, "in", "lbf", 0.0254, kNewtonsPerPoundForce},
};

// One drawing's study, from the model dialog on; ends with the answers of its solve. The element
// size is the column's side, 20 drawing units, typed in the host's length unit (0.787 in for the
// millimetre drawing in English units). Typed as 20 in there, it was capped at the sheet's largest
// size, 50 mm: 1000 mm over 50 is 20 elements along the column or 21, as that size is off by the
// bounding box's tolerance or not, and the clamped foot's peak stress moved by a tenth with it.
std::string Study(const UnitCase& c) {
  char load[32], size[32];
  std::snprintf(load, sizeof load, "%g", -kLoad);
  std::snprintf(size, sizeof size, "%g", kSide * c.metresPerDrawing / c.metresPerLength);
  return std::string(
             "PART column\n"
             "CAEP_MODEL\n"
             "@select IDC_MODEL_UNIT ") +
         c.unit +
         "\n"
         "@click IDOK\n" +
         (c.unitsPage
              ? std::string("CAEP_SETUP_TAB\n@select IDC_SHEET_TABS Units\n@click ") + c.unitsPage + "\n@click IDOK\n"
              : std::string()) +
         "CAEP_MESH\n"
         "column/shaft/front|shaft/top\n"
         "@select IDC_MESH_MATERIAL S275\n"
         "@set IDC_MESH_SIZE " +
         size +
         "\n"
         "@click IDOK\n"
         "CAEP_REST_TAB\n" +
         kestrum::test::clampLines("column/shaft/bottom") +
         "CAEP_LOAD_TAB\n"
         "@select IDC_LOAD_TYPE \"Total Force\"\n"
         "@set IDC_LOAD_VALUE3 " +
         load +
         "\n"
         "@select IDC_SHEET_TABS Geometry\n"
         "@click IDC_GEOM_FACE\n"
         "column/shaft/top\n"
         "@click IDOK\n"
         "CAEP_ANALYZE\n"
         "@select IDC_SHEET_TABS Options\n"
         "@check IDC_OUT_APPLIED_LOADS on\n"
         "@click IDOK\n"
         "WAIT\n"
         "SOLVESHOW\n";
}

// The value and unit after `label` in `text`, searched from `from`.
std::pair<double, std::string> ValueAfter(const std::string& text, const std::string& label, std::size_t from) {
  const std::size_t at = text.find(label, from);
  if (at == std::string::npos) return {std::nan(""), ""};
  std::istringstream in(text.substr(at + label.size()));
  double value = std::nan("");
  std::string unit;
  in >> value >> unit;
  return {value, unit};
}

TEST(ModelUnitsScript, EachLengthUnitOfTheModelDialogGivesTheClosedFormInItsOwnUnits) {
  std::string script = kestrum::test::arxLoadLines({"solve_module"});
  for (const UnitCase& c : kCases) script += (&c == kCases ? "" : "NEW\n") + Study(c);
  script += "QUIT\nN\nN\nN\nN\n";
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(has(run.output, "General Error")) << run.output;
  EXPECT_FALSE(has(run.output, "the length unit was not chosen")) << run.output;

  std::size_t from = 0;
  for (const UnitCase& c : kCases) {
    SCOPED_TRACE(c.unit);
    from = run.output.find("Command: SOLVESHOW", from);
    ASSERT_NE(from, std::string::npos) << run.output;
    ++from;
    const auto [sink, lengthUnit] = ValueAfter(run.output, "Maximum displacement: ", from);
    EXPECT_EQ(lengthUnit, c.length);
    const double load = kLoad * c.newtonsPerForce, side = kSide * c.metresPerDrawing;
    const double expected = load * kLength * c.metresPerDrawing / (kModulusPa * side * side) / c.metresPerLength;
    // The clamped foot holds the Poisson contraction over about one side: well under 1 %.
    EXPECT_NEAR(sink, expected, 0.01 * expected) << run.output.substr(from, 400);
    const auto [stress, stressUnit] = ValueAfter(run.output, "Maximum von Mises stress: ", from);
    EXPECT_EQ(stressUnit, std::string(c.force) + "/" + c.length + "^2");
    const double meanStress = load / (side * side) * c.metresPerLength * c.metresPerLength / c.newtonsPerForce;
    EXPECT_GE(stress, meanStress) << run.output.substr(from, 400);
    EXPECT_LE(stress, 1.2 * meanStress) << run.output.substr(from, 400);
    EXPECT_TRUE(has(run.output.substr(from, 400), std::string("Applied loads in all: 0, 0, -10000 ") + c.force))
        << run.output.substr(from, 400);
  }
}

}  // namespace
