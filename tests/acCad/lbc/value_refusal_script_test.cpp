// Values the condition sheets refuse, typed in the host program as a designer types them: every
// kind of value on the load and heat sheets at "nan", "inf", "-inf", 1e308 or -1e308 (the text
// parses as a number), temperatures of 1e308 K, and in a model in millimetres 1e308 per mm^2,
// which overflows in SI units. Each is refused where it is typed, with its reason in a box: the
// value stays in its field, the sheet stays open, and the sheet left by Cancel with the value
// standing fails the line that was refused (exit status 1); the drawing is left as it was. Also: an edit refused keeps
// the condition's value, and the temperatures of a new condition start at the model's reference temperature, so that OK
// with them is taken.
//
// The part is the sample column (20 x 20 x 1000 mm) under a simulation model with the model
// sheet's defaults (SI units).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::countOf;
using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::TempDir;

// The column and its model with the sheets' defaults, saved as before.dwg.
const std::string kPrologue = kestrum::test::arxLoadLines() +
                              "PART column\n"
                              "CAEP_MODEL\n"
                              "@click IDOK\n"
                              "SAVEAS before.dwg\n";

const char kTop[] = "column/shaft/top";
const char kTopEdge[] = "column/shaft/front|shaft/top";
const char kTopCorner[] = "column/shaft/front&shaft/right&shaft/top";
const char kBody[] = "column/shaft/front|shaft/top";

const char kNotFinite[] = "a value must be a finite number";
const char kTooLarge[] = "a value must be of size at most 1e+12 in SI units";

// The geometry page's pick: the button, then the key that answers the pick.
std::string Pick(const std::string& button, const std::string& key) {
  return "@select IDC_SHEET_TABS Geometry\n@click " + button + "\n" + key + "\n";
}

// What each "@show FIELD" of a run printed: the field's line ("edit 1028 IDC_LOAD_VALUE3 \"0\"").
std::vector<std::string> ShownFields(const std::string& output, const std::string& field) {
  std::vector<std::string> lines;
  const std::string mark = "@show " + field + "\n";
  for (std::size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
    const std::size_t start = at + mark.size();
    lines.push_back(output.substr(start, output.find('\n', start) - start));
  }
  return lines;
}

// The number of the script line that `lines` ends with, in the script `prologue + lines`.
int LastLineNumber(const std::string& lines, const std::string& prologue = kPrologue) {
  return countOf(prologue + lines, "\n");
}

// One value typed where the sheet refuses it.
struct Refusal {
  const char* name;
  const char* command;  // CAEP_LOAD_TAB or CAEP_THERM_TAB
  const char* type;     // the type combo's entry
  const char* pick;     // the Geometry page's button
  const char* key;      // what the pick takes
  const char* field;    // the edit typed in
  const char* typed;
  const char* unit;  // as the box names the value's unit
  const char* reason;
};

// A typed value as the box prints it ("%g": 1e308 reads 1e+308).
std::string Boxed(const std::string& typed) {
  const std::size_t exponent = typed.find("e3");
  return exponent == std::string::npos ? typed : typed.substr(0, exponent) + "e+" + typed.substr(exponent + 1);
}

// The sheet opened and its type chosen, the geometry picked, the value typed on the value page,
// then OK: the line refused.
std::string RefusedLines(const Refusal& r) {
  const bool heat = std::string(r.command) == "CAEP_THERM_TAB";
  const std::string combo = heat ? "IDC_HEAT_TYPE" : "IDC_LOAD_TYPE";
  const std::string page = heat ? "\"Heat Transfer\"" : "Load";
  return std::string(r.command) + "\n@select " + combo + " \"" + r.type + "\"\n" + Pick(r.pick, r.key) +
         "@select IDC_SHEET_TABS " + page + "\n@set " + r.field + " " + r.typed + "\n@click IDOK\n";
}

// Types the row's value after `prologue` (which saves the drawing as before.dwg): the box names the
// value and its reason, the sheet stays open with the value in its field, the refused OK is the
// script's one failed line, and the drawing is left as it was.
void ExpectRefusedWhereTyped(const std::string& prologue, const Refusal& row) {
  SCOPED_TRACE(row.name);
  TempDir dir;
  const std::string refused = RefusedLines(row);
  const std::string lines = refused +
                            "@click IDOK\n"  // the box
                            "@show " +
                            row.field +
                            "\n"
                            "@click IDCANCEL\n"
                            "SAVEAS after.dwg\n";
  const ProgramRun run = runHostScript(dir, prologue + lines + "QUIT\nNo\n");
  const std::string said = "The value " + Boxed(row.typed) + " " + row.unit + " cannot be used: " + row.reason;
  EXPECT_TRUE(has(run.output, "message box [Kestrum Inside] " + said + ".")) << run.output;
  // The sheet stays open with the value in its field.
  const std::vector<std::string> shown = ShownFields(run.output, row.field);
  EXPECT_EQ(shown.size(), 1u) << "the sheet stays open\n" << run.output;
  EXPECT_TRUE(!shown.empty() && has(shown[0], std::string(" ") + row.field + " \"" + row.typed + "\"")) << run.output;
  // Left standing by Cancel: the refused OK is the one failed line.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(has(run.output, "cadhost: 1 line(s) failed:\n  line " +
                                  std::to_string(LastLineNumber(refused, prologue)) + ": @click IDOK\n"))
      << run.output;
  EXPECT_TRUE(has(run.output, "the window was left with what it refused here: " + said)) << run.output;
  EXPECT_FALSE(has(run.output, "Invalid condition value")) << "refused on the sheet, not past it\n" << run.output;
  EXPECT_FALSE(has(run.output, "non-zero")) << run.output;
  EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << "no condition was made\n" << run.output;
}

TEST(ValueRefusalScript, EveryValueBeyondItsRuleFailsItsLineAndTheDrawingIsLeftAsItWas) {
  // clang-format off
  const Refusal rows[] = {
      {"distributed force on a face, x nan", "CAEP_LOAD_TAB", "Distributed Force", "IDC_GEOM_FACE", kTop, "IDC_LOAD_VALUE1", "nan", "N/m^2", kNotFinite},
      {"distributed force on an edge, y -1e308", "CAEP_LOAD_TAB", "Distributed Force", "IDC_GEOM_EDGE", kTopEdge, "IDC_LOAD_VALUE2", "-1e308", "N/m", kTooLarge},
      {"total force, z nan", "CAEP_LOAD_TAB", "Total Force", "IDC_GEOM_FACE", kTop, "IDC_LOAD_VALUE3", "nan", "N", kNotFinite},
      {"total force, x inf", "CAEP_LOAD_TAB", "Total Force", "IDC_GEOM_FACE", kTop, "IDC_LOAD_VALUE1", "inf", "N", kNotFinite},
      {"enforced displacement on a face, z 1e308", "CAEP_LOAD_TAB", "Enforced Displacement", "IDC_GEOM_FACE", kTop, "IDC_LOAD_VALUE3", "1e308", "m", kTooLarge},
      {"enforced displacement of a vertex, x -inf", "CAEP_LOAD_TAB", "Enforced Displacement", "IDC_GEOM_VERTEX", kTopCorner, "IDC_LOAD_VALUE1", "-inf", "m", kNotFinite},
      {"pressure nan", "CAEP_LOAD_TAB", "Pressure", "IDC_GEOM_FACE", kTop, "IDC_LOAD_VALUE3", "nan", "N/m^2", kNotFinite},
      {"pressure -1e308", "CAEP_LOAD_TAB", "Pressure", "IDC_GEOM_FACE", kTop, "IDC_LOAD_VALUE3", "-1e308", "N/m^2", kTooLarge},
      {"moment, z inf", "CAEP_LOAD_TAB", "Moment", "IDC_GEOM_FACE", kTop, "IDC_LOAD_VALUE3", "inf", "N*m", kNotFinite},
      {"moment, x 1e308", "CAEP_LOAD_TAB", "Moment", "IDC_GEOM_FACE", kTop, "IDC_LOAD_VALUE1", "1e308", "N*m", kTooLarge},
      {"acceleration, x -1e308", "CAEP_LOAD_TAB", "Acceleration", "IDC_GEOM_SOLID", kBody, "IDC_LOAD_VALUE1", "-1e308", "m/sec^2", kTooLarge},
      {"acceleration, z nan", "CAEP_LOAD_TAB", "Acceleration", "IDC_GEOM_SOLID", kBody, "IDC_LOAD_VALUE3", "nan", "m/sec^2", kNotFinite},
      {"gravity, z -inf", "CAEP_LOAD_TAB", "Gravity", "IDC_GEOM_SOLID", kBody, "IDC_LOAD_VALUE3", "-inf", "m/sec^2", kNotFinite},
      {"gravity, y 1e308", "CAEP_LOAD_TAB", "Gravity", "IDC_GEOM_SOLID", kBody, "IDC_LOAD_VALUE2", "1e308", "m/sec^2", kTooLarge},
      {"spin, x nan", "CAEP_LOAD_TAB", "Spin", "IDC_GEOM_SOLID", kBody, "IDC_LOAD_VALUE1", "nan", "deg/sec", kNotFinite},
      {"body temperature 1e308 K", "CAEP_LOAD_TAB", "Temperature", "IDC_GEOM_SOLID", kBody, "IDC_LOAD_VALUE3", "1e308", "K", kTooLarge},
      {"body temperature nan", "CAEP_LOAD_TAB", "Temperature", "IDC_GEOM_SOLID", kBody, "IDC_LOAD_VALUE3", "nan", "K", kNotFinite},
      {"stress-free reference inf", "CAEP_LOAD_TAB", "Temperature", "IDC_GEOM_SOLID", kBody, "IDC_LOAD_REF_TEMP", "inf", "K", kNotFinite},
      {"heat flux nan", "CAEP_THERM_TAB", "Heat Flux", "IDC_GEOM_FACE", kTop, "IDC_HEAT_VALUE", "nan", "J/sec/m^2", kNotFinite},
      {"heat flux 1e308", "CAEP_THERM_TAB", "Heat Flux", "IDC_GEOM_FACE", kTop, "IDC_HEAT_VALUE", "1e308", "J/sec/m^2", kTooLarge},
      {"heat flow on an edge -inf", "CAEP_THERM_TAB", "Heat Flow", "IDC_GEOM_EDGE", kTopEdge, "IDC_HEAT_VALUE", "-inf", "J/sec/m", kNotFinite},
      {"fixed temperature 1e308 K", "CAEP_THERM_TAB", "Fixed Temperature", "IDC_GEOM_FACE", kTop, "IDC_HEAT_VALUE", "1e308", "K", kTooLarge},
      {"fixed temperature nan", "CAEP_THERM_TAB", "Fixed Temperature", "IDC_GEOM_FACE", kTop, "IDC_HEAT_VALUE", "nan", "K", kNotFinite},
      {"convection's ambient temperature inf", "CAEP_THERM_TAB", "Convection", "IDC_GEOM_FACE", kTop, "IDC_HEAT_VALUE", "inf", "K", kNotFinite},
      {"convection's film coefficient 1e308", "CAEP_THERM_TAB", "Convection", "IDC_GEOM_FACE", kTop, "IDC_HEAT_CONSTANT_VALUE", "1e308", "J/sec/m^2/K", kTooLarge},
      {"volumetric heat flow nan", "CAEP_THERM_TAB", "Volumetric Heat Flow", "IDC_GEOM_SOLID", kBody, "IDC_HEAT_CONSTANT_VALUE", "nan", "J/sec/m^3", kNotFinite},
  };
  // clang-format on
  for (const Refusal& row : rows) ExpectRefusedWhereTyped(kPrologue, row);
}

// A model in millimetres takes pressures, fluxes and film coefficients per mm^2: 1e308 of them is
// a finite number that overflows on its way to SI (1e314 N/m^2), and is refused saying so, not as
// a number that is not finite. A value that fits SI but passes the bound (1e7 N/mm^2 is 1e13
// N/m^2) and one that is not a number keep their own reasons, and so does air's film coefficient
// typed as in W/(m^2 K), a million times too strong.
TEST(ValueRefusalScript, AValueThatOverflowsInSIIsRefusedSayingSo) {
  const std::string millimetres = kestrum::test::arxLoadLines() +
                                  "PART column\n"
                                  "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Column\n"
                                  "@check IDC_TYPE_STRESS on\n@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
                                  "SAVEAS before.dwg\n";
  const char kOverflows[] = "it overflows in SI units, where a value must be of size at most 1e+12";
  // clang-format off
  const Refusal rows[] = {
      {"pressure 1e308 N/mm^2", "CAEP_LOAD_TAB", "Pressure", "IDC_GEOM_FACE", kTop, "IDC_LOAD_VALUE3", "1e308", "N/mm^2", kOverflows},
      {"heat flux -1e308 per mm^2", "CAEP_THERM_TAB", "Heat Flux", "IDC_GEOM_FACE", kTop, "IDC_HEAT_VALUE", "-1e308", "J/sec/mm^2", kOverflows},
      {"film coefficient 1e308 per mm^2", "CAEP_THERM_TAB", "Convection", "IDC_GEOM_FACE", kTop, "IDC_HEAT_CONSTANT_VALUE", "1e308", "J/sec/mm^2/K", kOverflows},
      {"pressure 1e+07 N/mm^2, past the bound in SI", "CAEP_LOAD_TAB", "Pressure", "IDC_GEOM_FACE", kTop, "IDC_LOAD_VALUE3", "1e+07", "N/mm^2", kTooLarge},
      {"air's film coefficient 25 W/(m^2 K) typed per mm^2", "CAEP_THERM_TAB", "Convection", "IDC_GEOM_FACE", kTop, "IDC_HEAT_CONSTANT_VALUE", "25", "J/sec/mm^2/K", "a film coefficient must be at most 1e+07 W/(m^2 K), a hundred times condensing water's, and this one is 2.5e+07 W/(m^2 K)"},
      {"pressure nan N/mm^2", "CAEP_LOAD_TAB", "Pressure", "IDC_GEOM_FACE", kTop, "IDC_LOAD_VALUE3", "nan", "N/mm^2", kNotFinite},
  };
  // clang-format on
  for (const Refusal& row : rows) ExpectRefusedWhereTyped(millimetres, row);
}

// A value refused while a condition is edited ("Modify Attribute" from the Explorer) leaves the
// condition as it was: the sheet shown again holds its value, 1000 N.
TEST(ValueRefusalScript, AnEditRefusedKeepsTheConditionsValue) {
  TempDir dir;
  const std::string properties =
      "CAEP_EXPLORER\n"
      "@rclick IDC_EXPLORER_TREE \"before/Drawing1_LS*/Pull\"\n"
      "@menu Properties...\n";
  const std::string refused =
      "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_ATT_NAME Pull\n"
      "@set IDC_LOAD_VALUE3 1000\n" +
      Pick("IDC_GEOM_FACE", kTop) + "@click IDOK\n" + properties + "@set IDC_LOAD_VALUE3 -1e308\n@click IDOK\n";
  const ProgramRun run =
      runHostScript(dir, kPrologue + refused +
                             "@click IDOK\n"  // the box
                             "@click IDCANCEL\n" +
                             properties + "@show IDC_LOAD_VALUE3\n@click IDCANCEL\n@menu Close\n" + "QUIT\nNo\n");
  EXPECT_TRUE(has(run.output, "The value -1e+308 N cannot be used: " + std::string(kTooLarge) + ".")) << run.output;
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(has(run.output,
                  "cadhost: 1 line(s) failed:\n  line " + std::to_string(LastLineNumber(refused)) + ": @click IDOK\n"))
      << run.output;
  const std::vector<std::string> shown = ShownFields(run.output, "IDC_LOAD_VALUE3");
  ASSERT_EQ(shown.size(), 1u) << run.output;
  EXPECT_TRUE(has(shown[0], "IDC_LOAD_VALUE3 \"1000\"")) << shown[0];
}

// A new Temperature starts at the model's reference temperature: 293.15 K (20 degC, the material
// library's) in a model without a body temperature, and OK with the sheet's values makes it. In a
// model whose body temperature has its stress-free reference at 300 K, a new load set's
// Temperature and a fixed temperature start at 300 K.
TEST(ValueRefusalScript, TemperaturesStartAtTheModelsReferenceTemperature) {
  {
    TempDir dir;
    const ProgramRun run =
        runHostScript(dir, kPrologue +
                               "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Temperature\"\n@show IDC_LOAD_VALUE3\n"
                               "@show IDC_LOAD_REF_TEMP\n" +
                               Pick("IDC_GEOM_SOLID", kBody) + "@click IDOK\nLIST\nQUIT\nNo\n");
    EXPECT_EQ(run.exitCode, 0) << "taken as it starts\n" << run.output;
    EXPECT_EQ(ShownFields(run.output, "IDC_LOAD_VALUE3"),
              std::vector<std::string>{"edit 1028 IDC_LOAD_VALUE3 \"293.15\""});
    EXPECT_EQ(ShownFields(run.output, "IDC_LOAD_REF_TEMP"),
              std::vector<std::string>{"edit 1029 IDC_LOAD_REF_TEMP \"293.15\""});
    EXPECT_TRUE(has(run.output, "CaepModelTempEnt (1)")) << run.output;
  }
  {
    TempDir dir;
    const ProgramRun run = runHostScript(
        dir, kPrologue +
                 "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Temperature\"\n@set IDC_LOAD_VALUE3 350\n"
                 "@set IDC_LOAD_REF_TEMP 300\n" +
                 Pick("IDC_GEOM_SOLID", kBody) +
                 "@click IDOK\n"
                 "CAEP_EXPLORER\n@rclick IDC_EXPLORER_TREE before\n@menu Load Set\n@click IDOK\n@click IDCANCEL\n"
                 "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Temperature\"\n@show IDC_LOAD_VALUE3\n"
                 "@show IDC_LOAD_REF_TEMP\n@click IDCANCEL\n"
                 "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Fixed Temperature\"\n@show IDC_HEAT_VALUE\n"
                 "@click IDCANCEL\nQUIT\nNo\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ShownFields(run.output, "IDC_LOAD_VALUE3"),
              std::vector<std::string>{"edit 1028 IDC_LOAD_VALUE3 \"300\""});
    EXPECT_EQ(ShownFields(run.output, "IDC_LOAD_REF_TEMP"),
              std::vector<std::string>{"edit 1029 IDC_LOAD_REF_TEMP \"300\""});
    EXPECT_EQ(ShownFields(run.output, "IDC_HEAT_VALUE"), std::vector<std::string>{"edit 1350 IDC_HEAT_VALUE \"300\""});
  }
}

// The stress guide on a part: its problem defined in millimetres, SI units, and the Load Wizard
// open on its geometry kind page.
std::string GuideLoadWizard(const std::string& part) {
  return kestrum::test::arxLoadLines() + "PART " + part +
         "\n"
         "CAEP_STRESS_WIZARD\n"
         "@click IDC_GUIDE_BEGIN\n"
         "@click IDC_GUIDE_DEFINE\n"
         "@click ID_WIZNEXT\n"
         "@select IDC_PD_LENGTH_UNIT millimeter\n"
         "@click ID_WIZFINISH\n"
         "@window \"Stress Wizard\"\n"
         "@click IDC_GUIDE_UNITS_BUTTON\n"
         "@click IDC_UNITWIZ_SI_M\n"
         "@click ID_WIZFINISH\n"
         "@window \"Stress Wizard\"\n"
         "@click IDC_GUIDE_LOADS_BUTTON\n"
         "@click ID_WIZNEXT\n";
}

// The stress guide's Load Wizard starts a body temperature's part temperature at the reference
// temperature too, 293.15 K (the model in SI units), and Next with the page's values makes it.
TEST(ValueRefusalScript, TheGuidesBodyTemperatureStartsAtTheReferenceTemperature) {
  TempDir dir;
  const ProgramRun run = runHostScript(dir, GuideLoadWizard("column") +
                                                "@check IDC_LW_GEOM_BODY on\n"
                                                "@click ID_WIZNEXT\n" +
                                                std::string(kBody) +
                                                "\n"
                                                "@click IDC_LW_BODY_TEMPERATURE\n"
                                                "@click ID_WIZNEXT\n"
                                                "@show IDC_LW_TEMP_REFERENCE\n"
                                                "@show IDC_LW_TEMP_PART\n"
                                                "@click ID_WIZNEXT\n"
                                                "@click ID_WIZFINISH\n"
                                                "LIST\nQUIT\nNo\n");
  EXPECT_EQ(run.exitCode, 0) << "taken as it starts\n" << run.output;
  EXPECT_EQ(ShownFields(run.output, "IDC_LW_TEMP_REFERENCE"),
            std::vector<std::string>{"edit 1081 IDC_LW_TEMP_REFERENCE \"293.15\" focus"});
  EXPECT_EQ(ShownFields(run.output, "IDC_LW_TEMP_PART"),
            std::vector<std::string>{"edit 1080 IDC_LW_TEMP_PART \"293.15\""});
  EXPECT_TRUE(has(run.output, "CaepModelTempEnt (1)")) << run.output;
}

// A heat generation against temperature keeps the same bound in each row of its table: rows of
// 1e308 W/m^3 are refused as the graph editor's OK hands them over, the page keeps no table, and
// the sheet's OK then asks for one; left by Cancel, nothing is made.
TEST(ValueRefusalScript, AHeatGenerationTableBeyondTheBoundIsRefused) {
  TempDir dir;
  const std::string lines =
      "CAEP_THERM_TAB\n"
      "@select IDC_HEAT_TYPE \"Volumetric Heat Flow\"\n"
      "@check IDC_HEAT_TEMP_DEPENDENT on\n"
      "@click IDC_HEAT_TABLE\n"
      "@select IDC_GTABLE_LIST 0.00\n@set IDC_GTABLE_EDIT0 300\n@set IDC_GTABLE_EDIT1 1e308\n"
      "@select IDC_GTABLE_LIST 1.00\n@set IDC_GTABLE_EDIT0 400\n@set IDC_GTABLE_EDIT1 1e308\n"
      "@click IDOK\n"
      "@click IDOK\n" +  // the box
      Pick("IDC_GEOM_SOLID", kBody) +
      "@click IDOK\n";
  const ProgramRun run =
      runHostScript(dir, kPrologue + lines + "@click IDOK\n@click IDCANCEL\nSAVEAS after.dwg\nQUIT\nNo\n");
  EXPECT_TRUE(has(run.output, "The value 1e+308 J/sec/m^3 cannot be used: " + std::string(kTooLarge) + "."))
      << run.output;
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(has(run.output,
                  "cadhost: 1 line(s) failed:\n  line " + std::to_string(LastLineNumber(lines)) + ": @click IDOK\n"))
      << run.output;
  EXPECT_TRUE(
      has(run.output, "the window was left with what it refused here: A temperature dependent value needs a table."))
      << run.output;
  EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << run.output;
}

// The stress guide's Load Wizard refuses the same values on its value pages, on Next: the page
// keeps the value, the wizard left with it fails that line, and nothing is made.
TEST(ValueRefusalScript, TheGuidesLoadPagesRefuseTheSameValues) {
  const struct {
    const char* name;
    std::string lines;  // from the geometry kind page to the refused Next
    const char* field;
    const char* typed;
    const char* said;
  } rows[] = {
      {"total force 1e308 N",
       "@click ID_WIZNEXT\nplate/plate/right\n@click IDC_LW_FACE_TOTAL\n@click ID_WIZNEXT\n"
       "@set IDC_LW_VECTOR_X 1e308\n@click ID_WIZNEXT\n",
       "IDC_LW_VECTOR_X", "1e308",
       "The value 1e+308 N cannot be used: a value must be of size at most 1e+12 in SI units."},
      {"part temperature nan",
       "@check IDC_LW_GEOM_BODY on\n@click ID_WIZNEXT\nplate/hole1/side|plate/bottom\n@click "
       "IDC_LW_BODY_TEMPERATURE\n@click ID_WIZNEXT\n"
       "@set IDC_LW_TEMP_PART nan\n@click ID_WIZNEXT\n",
       "IDC_LW_TEMP_PART", "nan", "The value nan K cannot be used: a value must be a finite number."},
  };
  const std::string guide = GuideLoadWizard("plate_with_hole");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string refused = guide + row.lines;
    const ProgramRun run =
        runHostScript(dir, refused + "@click IDOK\n@show " + row.field + "\n@click IDCANCEL\nLIST\nQUIT\nNo\n");
    EXPECT_TRUE(has(run.output, std::string("message box [Kestrum Inside] ") + row.said)) << run.output;
    EXPECT_EQ(ShownFields(run.output, row.field).size(), 1u) << "the page stays\n" << run.output;
    EXPECT_TRUE(has(run.output, std::string(" ") + row.field + " \"" + row.typed + "\" focus\n")) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(has(run.output, "cadhost: 1 line(s) failed:\n  line " + std::to_string(countOf(refused, "\n")) +
                                    ": @click ID_WIZNEXT\n"))
        << run.output;
    ASSERT_TRUE(has(run.output, "Objects of Drawing1.dwg:")) << run.output;
    EXPECT_FALSE(has(run.output, "CaepLbcEnt")) << "nothing was made\n" << run.output;
    EXPECT_FALSE(has(run.output, "CaepModelTempEnt")) << "nothing was made\n" << run.output;
  }
}

}  // namespace
