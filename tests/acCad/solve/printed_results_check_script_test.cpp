// Every result a solve writes is checked against what the solver printed and what the deck holds:
// a "Solver Program" of the test's own runs CalculiX, then changes one block of its results file
// (stresses scaled everywhere or at some nodes, displacements or nodal forces doubled, a block
// left out, temperatures doubled, frequencies or buckling factors doubled, a heat flux, strains,
// strain energies or an error estimate that are not what they are made from). The job fails with a
// reason that names the files and the values, the Explorer lists it Failed, no result set is
// made, and the line fails, so the script ends with status 1. The same solver without the change
// still ends Completed, on solids and shells, under forces, gravity, a spin and a heating, and so
// does a right solve whose film heat lies below the last digit of its temperatures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "own_configuration.h"
#include "test_env.h"

namespace {

using kestrum::test::OwnSolver;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// The solver's arguments are "-i JOB": the results file is "$2.frd", the printed output
// "$2.dat". Each change rewrites one of them (`extension`) with awk after CalculiX has solved.
std::string Solver(const std::string& change, const std::string& extension = "frd") {
  std::string body = "ccx \"$@\" || exit $?\n";
  if (!change.empty())
    body += "awk '" + change + "' \"$2." + extension + "\" > x.tmp && mv x.tmp \"$2." + extension + "\"\n";
  return body;
}

// Every value of block `name` times `factor` (12 columns each after the node's 13), but for values
// of `kept` when one is given.
std::string Scaled(const std::string& name, const std::string& factor, const std::string& kept = "") {
  const std::string times = kept.empty() ? factor : "(v==" + kept + "?1:" + factor + ")";
  return "/^ -4  " + name +
         " /{d=1} d&&/^ -3/{d=0} d&&/^ -1/{printf \"%s\", substr($0,1,13); "
         "for(i=14;i+11<=length($0);i+=12){v=substr($0,i,12)+0; printf \"%12.5E\", " +
         times + "*v} print \"\"; next} {print}";
}

std::string Doubled(const std::string& name, const std::string& kept = "") { return Scaled(name, "2", kept); }

// The stresses of the nodes within 15.1 mm of the plate's hole axis (x = 100, y = 50 mm; the file
// is in metres) times three: the nodes of the hole's face, where the peak is.
const std::string kHoleStressesTripled =
    "/^    2C/{n=1} n&&/^ -3/{n=0} n&&/^ -1/{x=substr($0,14,12)-0.1; y=substr($0,26,12)-0.05; "
    "if(x*x+y*y<0.0151*0.0151) h[substr($0,4,10)+0]=1} "
    "/^ -4  STRESS /{d=1} d&&/^ -3/{d=0} d&&/^ -1/&&h[substr($0,4,10)+0]{printf \"%s\", substr($0,1,13); "
    "for(i=14;i+11<=length($0);i+=12) printf \"%12.5E\", 3*substr($0,i,12); print \"\"; next} {print}";

// Block `name` left out, with the result header before it.
std::string Removed(const std::string& name) {
  return "/^  100CL/{h=$0; next} /^ -4  " + name +
         " /{h=\"\"; s=1; next} s&&/^ -3/{s=0; next} s{next} "
         "{if(h!=\"\"){print h; h=\"\"} print}";
}

// Every heat flow printed at a node (*NODE PRINT RFL: a node and its value a line) doubled.
const std::string kPrintedHeatFlowsDoubled =
    "/heat generation for set/{h=1; print; next} h&&NF==0&&n{h=0; n=0} h&&NF==2{printf \"%10d %13.6E\\n\", $1, "
    "2*$2; n=1; next} {print}";

// The value of every result header (columns 13 to 24: a frequency, a buckling factor) doubled.
const std::string kHeaderValuesDoubled =
    "/^  100CL/{printf \"%s%12.5E%s\\n\", substr($0,1,12), 2*substr($0,13,12), substr($0,25); next} {print}";

// The number after `label` in `text`, or NaN.
double After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + label.size(), nullptr);
}

// A figure of a reason within bounds; within bounds of one sign, its magnitude (a move may be
// named along either sense).
struct Figure {
  std::string label;
  double low, high;
};
// Within 2 % of `value`.
Figure Near(const std::string& label, double value) {
  return {label, value - 0.02 * std::abs(value), value + 0.02 * std::abs(value)};
}

// The figures after two labels of the reason, whose ratio is known (a change made by the test).
struct Ratio {
  std::string label, to;
  double value;
};

struct Case {
  const char* what;
  std::string solver;             // the "Solver Program"
  std::vector<std::string> said;  // in the job's reason; none: the job completes
  // Figures of the reason, each after its label, within the bounds of an independent value.
  std::vector<Figure> figures;
  std::vector<Ratio> ratios = {};  // each within 1 %
};

// The labels of the figures the stress checks name: the results file's nodal stress against the
// printed stresses made into nodal ones, the file's peak against its printed value, and the
// stress the file's displacements give against the one printed.
const Ratio kNodeAgainstPrinted{"has a von Mises stress of ", "averaged as the solver makes them, give ", 0};
const Ratio kPeakAgainstPrinted{"the file's largest, ", "is printed as ", 0};
const Ratio kGivenAgainstPrinted{"they give a stress of ", "where the solver printed ", 0};
Ratio Times(Ratio labels, double value) {
  labels.value = value;
  return labels;
}

// The script `script` up to the Explorer (job `job`) solved with each case's solver.
void SolveEach(const std::string& script, const std::string& job, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    OwnSolver solver(dir.path(), c.solver);
    const ProgramRun run =
        kestrum::test::runHostScript(dir, script + (c.said.empty() ? "" : "@click IDOK\n") + "@show\nQUIT\nN\n");
    const std::size_t shown = run.output.rfind("Command: @show");
    ASSERT_NE(shown, std::string::npos) << run.output;
    const std::string tree = run.output.substr(shown);
    if (c.said.empty()) {
      EXPECT_EQ(run.exitCode, 0) << run.output;
      EXPECT_NE(tree.find("Analysis Job " + job + ": Completed"), std::string::npos) << run.output;
      continue;
    }
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string failed = "The analysis " + job + " failed: ";
    const std::size_t at = run.output.find(failed);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string reason = run.output.substr(at, run.output.find('\n', at) - at);
    for (const std::string& words : c.said) EXPECT_NE(reason.find(words), std::string::npos) << words << "\n" << reason;
    for (const Figure& f : c.figures) {
      const double figure = f.low >= 0 ? std::abs(After(reason, f.label)) : After(reason, f.label);
      EXPECT_TRUE(figure >= f.low && figure <= f.high)
          << f.label << figure << " not in [" << f.low << ", " << f.high << "]\n"
          << reason;
    }
    for (const Ratio& r : c.ratios)
      EXPECT_NEAR(After(reason, r.label) / After(reason, r.to), r.value, 0.01 * r.value) << r.label << "\n" << reason;
    EXPECT_NE(tree.find("Analysis Job " + job + ": Failed"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("Completed"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("[icon 105]"), std::string::npos) << "no result set\n" << tree;
    const std::string report = run.output.substr(std::min(run.output.size(), run.output.rfind("cadhost: ")));
    EXPECT_EQ(report.rfind("cadhost: 1 line(s) failed:\n", 0), 0u) << report;
    EXPECT_NE(report.find(failed), std::string::npos) << report;
  }
}

// A shipped script up to the Explorer.
std::string Shipped(const std::string& file) { return kestrum::test::shippedScriptUpTo(file, "CAEP_EXPLORER"); }

// The shipped plate (quadratic elements, so its deck asks for stresses, error estimates and
// printed stresses). Its nodal stresses are made again from the printed ones as the solver makes
// them (extrapolated to each element's nodes, averaged over the elements at a node) and must be
// the file's at every node. Before, the file's stresses doubled (von Mises 0.4521-6.393 N/mm^2
// shown for 0.226-3.197) failed only through one factor fitted to them all, which let them all
// 15 % high pass (3.676 shown for 3.197), and the peak at the hole three times (9.59 shown for
// 3.20, the rest as solved) pass too; a stress or error estimate block left out was shown as "No
// values".
TEST(PrintedResultsCheckScript, APlateWhoseStressesAreNotThosePrintedFails) {
  const std::string differ =
      "the stresses of PlateJob1.frd are not those the solver printed in PlateJob1.dat: in result case 1 node ";
  SolveEach(Shipped("data/demo/solve_plate.scr"), "PlateJob1",
            {
                {"as solved", Solver(""), {}, {}},
                {"the stresses doubled",
                 Solver(Doubled("STRESS")),
                 {differ},
                 {},
                 {Times(kNodeAgainstPrinted, 2), Times(kPeakAgainstPrinted, 2)}},
                {"every stress 15 % high",
                 Solver(Scaled("STRESS", "1.15")),
                 {differ},
                 {},
                 {Times(kNodeAgainstPrinted, 1.15), Times(kPeakAgainstPrinted, 1.15)}},
                {"the stresses at the hole three times",
                 Solver(kHoleStressesTripled),
                 {differ},
                 {},
                 {Times(kNodeAgainstPrinted, 3), Times(kPeakAgainstPrinted, 3)}},
                {"the stress block left out",
                 Solver(Removed("STRESS")),
                 {"PlateJob1.frd holds no stress (STRESS) of result case 1, which the deck asks for: the results file "
                  "is not whole"},
                 {}},
                {"the error estimate block left out",
                 Solver(Removed("ERROR")),
                 {"PlateJob1.frd holds no error estimate (ERROR) of result case 1, which the deck asks for"},
                 {}},
            });
}

// S275 from the shipped library, SI.
constexpr double kModulus = 210e9, kPoisson = 0.3, kDensity = 7850, kGravity = 9.81;

// The sample column's side face (1000 x 20 mm) as a 10 mm shell clamped along its bottom edge and
// pushed across its thickness by 10 N at its top edge, the sheets' defaults left alone.
const std::string kShellStrip =
    "PART column\nCAEP_MODEL\n@check IDC_TYPE_STRESS on\n@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
    "CAEP_MESH\ncolumn/shaft/bottom|shaft/right\n@select IDC_SHEET_TABS Elements\n@check IDC_ELEM_SHELL on\n"
    "@click IDC_ELEM_PICK_FACE\ncolumn/shaft/right\n@click IDC_ELEM_PROPERTIES\n@set IDC_SHELL_THICKNESS 10\n"
    "@click IDOK\n@click IDOK\n"
    "CAEP_REST_TAB\n@set IDC_ATT_NAME Clamp\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_EDGE\n"
    "column/shaft/bottom|shaft/right\n@click IDOK\n"
    "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_ATT_NAME Push\n@set IDC_LOAD_VALUE1 10\n"
    "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_EDGE\ncolumn/shaft/right|shaft/top\n@click IDOK\n"
    "CAEP_ANALYZE\n@click IDOK\nWAIT\n";

// The strip of shells is printed at the points of the solids the solver expands it into, along the
// shells' own axes; its nodal stresses and displacements are checked against them. A cantilever
// of I = b t^3 / 12 = 1667 mm^4: its tip moves F L^3 / (3 E I) = 9.52 mm, and its root's stress is
// F L (t / 2) / I = 30 N/mm^2, up to 1 / (1 - nu^2) of that where the clamp holds the strip's width
// (33 N/mm^2). Before, its stresses doubled (63.25 N/mm^2 shown for 31.63) and its displacements
// doubled (a tip of 19.0 mm shown for 9.50) both passed.
TEST(PrintedResultsCheckScript, AStripOfShellsWhoseStressesOrDisplacementsAreWrongFails) {
  const double inertia = 0.02 * 0.01 * 0.01 * 0.01 / 12, push = 10, length = 1.0;
  const double tip = push * length * length * length / (3 * kModulus * inertia);
  const double root = push * length * 0.005 / inertia;
  SolveEach(kestrum::test::arxLoadLines() + kShellStrip, "Drawing1_ModelJob1",
            {
                {"as solved", Solver(""), {}, {}},
                {"the stresses doubled",
                 Solver(Doubled("STRESS")),
                 {"the stresses of Drawing1_ModelJob1.frd are not those the solver printed in Drawing1_ModelJob1.dat"},
                 {{"is printed as ", root, root / (1 - kPoisson * kPoisson)}},
                 {Times(kPeakAgainstPrinted, 2)}},
                {"the displacements doubled",
                 Solver(Doubled("DISP")),
                 {"the displacements of Drawing1_ModelJob1.frd (the largest ",
                  ") do not give the stresses the solver printed in Drawing1_ModelJob1.dat: in result case 1 at "
                  "integration point "},
                 {Near("(the largest ", 2 * tip)},
                 {Times(kGivenAgainstPrinted, 2)}},
            });
}

// The shipped plate's clamp with loads spread through its body instead of the pull. Its weight by
// hand: rho g (200 x 100 - pi 15^2) x 10 mm^3 = 14.86 N. Heated by 100 K about the model's
// reference (293.15 K) in its clamp, and spun. Before, the displacements doubled under the weight and
// under the heating, and the nodal forces doubled under the weight, all passed: the balance and
// the energy were not checked for body loads. The energy, which counts the body loads' work and
// the heating's now, sees the displacements doubled first.
TEST(PrintedResultsCheckScript, APlateUnderBodyLoadsWhoseDisplacementsOrForcesAreWrongFails) {
  const std::string clamped = kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_LOAD_TAB");
  auto withLoad = [&](const std::string& type, const std::string& values) {
    return clamped + "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"" + type + "\"\n@set IDC_ATT_NAME Body\n" + values +
           "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_SOLID\nplate/plate/right|plate/top\n@click IDOK\n"
           "CAEP_ANALYZE\n@click IDOK\nWAIT\n";
  };
  const double weight = kDensity * kGravity * (0.2 * 0.1 - 3.14159265358979 * 0.015 * 0.015) * 0.01;
  // The work of the loads, the body loads' shares at the nodes and the stresses' on the thermal
  // strain counted, is weighed before the stresses: displacements doubled double the weight's work.
  const std::string work = "Result case 1: the work of the loads on the computed displacements (1/2 F.u = ";
  const std::string energy = "is not the strain energy the solver reports (";
  SolveEach(withLoad("Gravity", "@set IDC_LOAD_VALUE1 0\n@set IDC_LOAD_VALUE2 0\n@set IDC_LOAD_VALUE3 -9810\n"),
            "PlateJob1",
            {
                {"as solved", Solver(""), {}, {}},
                {"the displacements doubled", Solver(Doubled("DISP")), {work, energy}, {}, {{"1/2 F.u = ", energy, 2}}},
                // The reactions doubled less the weight's share at the clamp's own nodes (under 6 %).
                {"the nodal forces doubled",
                 Solver(Doubled("FORC")),
                 {"Result case 1: the supports do not balance the loads. Loads applied 0, 0, "},
                 {Near("Loads applied 0, 0, ", -weight), {"left over ", 0.94 * weight, weight}}},
            });
  SolveEach(withLoad("Spin", "@set IDC_LOAD_VALUE1 3000\n@set IDC_LOAD_VALUE2 0\n@set IDC_LOAD_VALUE3 0\n"),
            "PlateJob1", {{"as solved", Solver(""), {}, {}}});
  SolveEach(withLoad("Temperature", "@set IDC_LOAD_VALUE3 393.15\n"), "PlateJob1",
            {
                {"as solved", Solver(""), {}, {}},
                {"the displacements doubled", Solver(Doubled("DISP")), {work, energy}, {}},
            });
}

// The heat through the shipped heat study's column, in watts: 422.7 W/m^2 (the closed form its
// script states) through its 20 x 20 mm section.
constexpr double kColumnHeatFlow = 422.7 * 0.02 * 0.02;

// The shipped heat study holds the column's base at 373.15 K. Doubled, the results file's
// temperatures there are 746.3 K (before, the job completed and showed them). Its printed heat
// flows doubled, the base takes twice the heat the film at the top gives off at the results
// file's temperatures.
TEST(PrintedResultsCheckScript, AHeatSolveWhoseTemperaturesAreNotTheHeldOnesFails) {
  SolveEach(Shipped("data/demo/study_heat.scr"), "ColumnJob1",
            {
                {"as solved", Solver(""), {}, {}},
                {"the temperatures doubled",
                 Solver(Doubled("NDTEMP")),
                 {"the temperatures of ColumnJob1.frd are not those the deck prescribes: in result case 1 node ",
                  " where the deck holds it at 373.15 ("},
                 {Near(" has ", 2 * 373.15)}},
                {"the temperatures doubled but where held",
                 Solver(Doubled("NDTEMP", "373.15")),
                 {"the temperatures of ColumnJob1.frd are not those the solver printed in ColumnJob1.dat: in result "
                  "case 1 node "},
                 // Honest temperatures lie between the air's and the base's.
                 {{" has ", 2 * 293.15, 2 * 373.15}, {" where the solver printed ", 293.15, 373.15}}},
                {"the heat flows printed at the nodes doubled",
                 Solver(kPrintedHeatFlowsDoubled, "dat"),
                 {"the heat of ColumnJob1.frd does not balance: in result case 1 the held nodes take ",
                  " (printed in ColumnJob1.dat) where the loads bring "},
                 {Near("the held nodes take ", 2 * kColumnHeatFlow), Near("where the loads bring ", -kColumnHeatFlow)}},
            });
}

// The shipped heat study with its air turned to forced water, of film coefficients typed in the
// page's unit J/sec/mm^2/K: the heat flux up the column is 80 K / (L/k + 1/h), 536.0 W/m^2 at 1e5
// and 1e6 W/(m^2 K) alike, and the top sits 0.005 K and 0.0005 K above the water, below the last
// digit of the results file's 293.155. Before, both jobs failed: the held nodes took 0.2144 W
// where the film at the results file's temperatures brought 0.2 and 0.4 W.
TEST(PrintedResultsCheckScript, AHeatSolveCooledByForcedWaterCompletesWithTheHandHeatFlux) {
  constexpr double kTitaniumConductivity = 6.7;  // W/(m K), the shipped library's Ti-6Al-4V
  for (const char* film : {"0.1", "1"}) {
    SCOPED_TRACE(film);
    std::string script = kestrum::test::shippedScriptUpTo("data/demo/study_heat.scr", "QUIT") + "QUIT\nN\n";
    const std::string air = "@set IDC_HEAT_CONSTANT_VALUE 2.5e-5\n";
    ASSERT_NE(script.find(air), std::string::npos);
    script.replace(script.find(air), air.size(), "@set IDC_HEAT_CONSTANT_VALUE " + std::string(film) + "\n");
    TempDir dir;
    const ProgramRun run = kestrum::test::runHostScript(dir, script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Analysis Job ColumnJob1: Completed"), std::string::npos) << run.output;
    const double h = std::stod(film) * 1e6;                                     // W/(m^2 K)
    const double flux = 80.0 / (1.0 / kTitaniumConductivity + 1.0 / h) * 1e-6;  // J/sec/mm^2, L = 1 m
    const std::string summary = kestrum::test::readFile(dir / "study-heat.txt");
    EXPECT_NEAR(After(summary, "\nZ: minimum "), flux, 1e-3 * flux) << summary;
    // The top: the water's temperature and the film's drop q / h, as the summary writes it (6 digits).
    EXPECT_NEAR(After(summary, "\nTemperature: minimum "), 293.15 + flux * 1e6 / h, 1e-3) << summary;
  }
}

// The shipped vibration and buckling studies. Their first mode, printed, is the closed form of the
// study (16.71 Hz; Euler's factor 6.91) within 2 %; doubled in the results file, the job fails
// naming both lists.
TEST(PrintedResultsCheckScript, ModesWhoseValuesAreNotThosePrintedFail) {
  SolveEach(Shipped("data/demo/study_vibration.scr"), "ColumnJob1",
            {
                {"as solved", Solver(""), {}, {}},
                {"the frequencies doubled",
                 Solver(kHeaderValuesDoubled),
                 {"the frequencies of ColumnJob1.frd are not those the solver printed in ColumnJob1.dat: the results "
                  "file has "},
                 {Near("the results file has ", 2 * 16.71), Near("where the printed output has ", 16.71)}},
            });
  SolveEach(Shipped("data/demo/study_buckling.scr"), "ColumnJob1",
            {
                {"as solved", Solver(""), {}, {}},
                {"the buckling factors doubled",
                 Solver(kHeaderValuesDoubled),
                 {"the buckling factors of ColumnJob1.frd are not those the solver printed in ColumnJob1.dat: the "
                  "results file has "},
                 {Near("the results file has ", 2 * 6.91), Near("where the printed output has ", 6.91)}},
            });
}

// Every displacement changed by awk statements on its components x, y and z, which may read the
// node's position px[id], py[id] and pz[id] in metres, taken from the deck beside the results file
// (its *NODE lines "id,x,y,z", to their last digit).
std::string Displaced(const std::string& statements) {
  return "BEGIN{f=ARGV[1]; sub(/frd$/,\"inp\",f); while((getline l < "
         "f)>0){if(l~/^\\*/){n=(toupper(l)~/^\\*NODE(,|$)/); "
         "continue} if(n){split(l,a,\",\"); px[a[1]+0]=a[2]+0; py[a[1]+0]=a[3]+0; pz[a[1]+0]=a[4]+0}}} "
         "/^ -4  DISP /{d=1} d&&/^ -3/{d=0} d&&/^ -1/{id=substr($0,4,10)+0; x=substr($0,14,12)+0; "
         "y=substr($0,26,12)+0; z=substr($0,38,12)+0; " +
         statements + " printf \"%s%12.5E%12.5E%12.5E\\n\", substr($0,1,13), x, y, z; next} {print}";
}

// Every temperature of the results file that is none of `held` (as the file writes them) given by
// the awk expression `value` of the temperature v.
std::string FreeTemperatures(const std::vector<std::string>& held, const std::string& value) {
  std::string isHeld;
  for (const std::string& t : held) isHeld += (isHeld.empty() ? "v==" : "||v==") + t;
  return "/^ -4  NDTEMP /{d=1} d&&/^ -3/{d=0} d&&/^ -1/{v=substr($0,14,12)+0; printf \"%s%12.5E\\n\", "
         "substr($0,1,13), (" +
         isHeld + ")?v:(" + value + "); next} {print}";
}

// Every heat flow printed at a node times `factor`.
std::string PrintedHeatFlowsScaled(const std::string& factor) {
  return "/heat generation for set/{h=1; print; next} h&&NF==0&&n{h=0; n=0} h&&NF==2{printf \"%10d %13.6E\\n\", $1, " +
         factor + "*$2; n=1; next} {print}";
}

// The solver's printed output removed after the solve, as a solver that left none would.
const std::string kPrintedOutputRemoved = "rm -f \"$2.dat\"\n";

// A displacement field moved or turned as a rigid body gives the printed stresses all the same:
// the clamp's held moves catch it. Moved 1 mm along z, moved 10 m, turned 1e-3 rad about the
// pull's line through the right face's middle (0.2, 0.05, 0.005) m, which moves the clamp's
// corners 0.05 mm across the plate: before, all three completed.
TEST(PrintedResultsCheckScript, APlateMovedOrTurnedAsARigidBodyFails) {
  const std::string held =
      "the displacements of PlateJob1.frd do not hold where the deck holds them: in result case "
      "1 node ";
  SolveEach(Shipped("data/demo/solve_plate.scr"), "PlateJob1",
            {
                {"moved 1 mm along z",
                 Solver(Displaced("z=z+0.001;")),
                 {held, " along z where the deck holds it at 0 m"},
                 {Near(" moves ", 1e-3)}},
                {"moved 10 m along z", Solver(Displaced("z=z+10;")), {held}, {Near(" moves ", 10)}},
                {"turned 1e-3 rad about the pull",
                 Solver(Displaced("y=y-0.001*(pz[id]-0.005); z=z+0.001*(py[id]-0.05);")),
                 {held, " along z where the deck holds it at 0 m"},
                 {Near(" moves ", 5e-5)}},
            });
}

// The printed output is what the results file is checked against: a solve that leaves none while
// its deck asks for it fails, naming it. Before, the plate's stresses doubled (6.74 N/mm^2 shown
// against 3.347) and the column's free temperatures all 300 K completed once the printed output
// was gone.
TEST(PrintedResultsCheckScript, ASolveWithoutThePrintedOutputItsDeckAsksForFails) {
  const std::string missing = "the solver's printed output is missing, though the deck asks for it";
  SolveEach(Shipped("data/demo/solve_plate.scr"), "PlateJob1",
            {{"the stresses doubled, the printed output gone",
              Solver(Doubled("STRESS")) + kPrintedOutputRemoved,
              {"PlateJob1.dat: " + missing},
              {}}});
  SolveEach(Shipped("data/demo/study_heat.scr"), "ColumnJob1",
            {{"the free temperatures all 300 K, the printed output gone",
              Solver(FreeTemperatures({"373.15"}, "300")) + kPrintedOutputRemoved,
              {"ColumnJob1.dat: " + missing},
              {}}});
}

// A balance is weighed against the load the model carries, 1000 N here, and the figure its reason
// gives is the one applied. Before, 0.01 % of the sum of the support forces was accepted: on the
// plate heated by 100 K in its clamp, whose clamp holds the heating with forces far above the
// pull, reactions 0.3 %, 0.7 % and 1 % high passed (-1009.97 N shown for a 1000 N pull).
TEST(PrintedResultsCheckScript, ReactionsAFewTenthsOfAPercentHighFail) {
  const std::string unbalanced = "Result case 1: the supports do not balance the loads. Loads applied 1000, 0, 0 N";
  const std::string heated = kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_ANALYZE") +
                             "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE Temperature\n@set IDC_ATT_NAME Heat\n"
                             "@set IDC_LOAD_VALUE3 393.15\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_SOLID\n"
                             "plate/plate/right|plate/top\n@click IDOK\nCAEP_ANALYZE\n@click IDOK\nWAIT\n";
  SolveEach(heated, "PlateJob1",
            {
                {"as solved", Solver(""), {}, {}},
                {"the reactions 0.3 % high", Solver(Scaled("FORC", "1.003")), {unbalanced}, {Near("% of the ", 1000)}},
                {"the reactions 0.7 % high", Solver(Scaled("FORC", "1.007")), {unbalanced}, {Near("% of the ", 1000)}},
                {"the reactions 1 % high", Solver(Scaled("FORC", "1.01")), {unbalanced}, {Near("% of the ", 1000)}},
            });
}

// The heat balance is weighed against the heat the column carries, 0.169 W (422.7 W/m^2 through
// 20 x 20 mm). Before, 1 % of the heat in and out together was accepted, 2 % of the heat carried:
// the held heat 2.02 % high passed.
TEST(PrintedResultsCheckScript, HeatTwoPercentOffFails) {
  SolveEach(Shipped("data/demo/study_heat.scr"), "ColumnJob1",
            {{"the printed heat flows 2.02 % high",
              Solver(PrintedHeatFlowsScaled("1.0202"), "dat"),
              {"the heat of ColumnJob1.frd does not balance: in result case 1 the held nodes take "},
              // A step of one conductivity is solved at once: its residual is round-off alone.
              {Near("W, 0.01 % of the ", 1.0202 * kColumnHeatFlow)}}});
}

// The sample column's side face as a 10 mm shell carrying heat from its bottom edge, held at
// 373.15 K, to its top edge, held at 293.15 K: the temperature falls straight between them. Its
// printed temperatures are checked against the results file's through the shell's thickness.
// Before, every free temperature 1 % high completed, the hottest at 376.6 K with no heat source
// above the held 373.15 K.
TEST(PrintedResultsCheckScript, AShellWhoseTemperaturesAreNotThosePrintedFails) {
  const std::string strip =
      "PART column\nCAEP_MODEL\n@check IDC_TYPE_HEAT on\n@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
      "CAEP_MESH\ncolumn/shaft/bottom|shaft/right\n@select IDC_SHEET_TABS Elements\n@check IDC_ELEM_SHELL on\n"
      "@click IDC_ELEM_PICK_FACE\ncolumn/shaft/right\n@click IDC_ELEM_PROPERTIES\n@set IDC_SHELL_THICKNESS 10\n"
      "@click IDOK\n@click IDOK\n"
      "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Fixed Temperature\"\n@set IDC_ATT_NAME Hot\n@set IDC_HEAT_VALUE 373.15\n"
      "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_EDGE\ncolumn/shaft/bottom|shaft/right\n@click IDOK\n"
      "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE \"Fixed Temperature\"\n@set IDC_ATT_NAME Cold\n@set IDC_HEAT_VALUE "
      "293.15\n"
      "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_EDGE\ncolumn/shaft/right|shaft/top\n@click IDOK\n"
      "CAEP_ANALYZE\n@click IDOK\nWAIT\n";
  SolveEach(kestrum::test::arxLoadLines() + strip, "Drawing1_ModelJob1",
            {
                {"as solved", Solver(""), {}, {}},
                {"the free temperatures 1 % high",
                 Solver(FreeTemperatures({"373.15", "293.15"}, "1.01*v")),
                 {"the temperatures of Drawing1_ModelJob1.frd are not those the solver printed in "
                  "Drawing1_ModelJob1.dat: in result case 1 node "},
                 {{" where the solver printed ", 293.15, 373.15}},
                 {{" has ", " where the solver printed ", 1.01}}},
            });
}

// The blocks the solver works out from other fields are checked against those fields
// (solve/FieldAgreement.h). The shipped heat study's flux is q = -k dT/dz, 422.7 W/m^2 (its
// script's closed form): before, the flux doubled was shown as 845.4 W/m^2 and 5 % high passed too.
TEST(PrintedResultsCheckScript, AHeatFluxThatIsNotWhatTheTemperaturesGiveFails) {
  const std::string differ =
      "the heat flux of ColumnJob1.frd is not what the temperatures printed in ColumnJob1.dat "
      "give: in result case 1 node ";
  SolveEach(Shipped("data/demo/study_heat.scr"), "ColumnJob1",
            {
                {"the heat flux doubled",
                 Solver(Doubled("FLUX")),
                 {differ, " W/m^2 (Z) where -k grad T at the points"},
                 {Near(" has ", 2 * 422.7), Near(" gives ", 422.7)}},
                {"the heat flux 5 % high",
                 Solver(Scaled("FLUX", "1.05")),
                 {differ},
                 {Near(" has ", 1.05 * 422.7), Near(" gives ", 422.7)}},
            });
}

// The shipped plate with strains and strain energies ticked on the Options page: its strains are
// those its displacements make, its strain energy density the one its printed stresses and the
// strains they come from make, its error estimate the one its printed stresses give by the
// solver's rule. Before, each of these doubled or the error estimate cut to a tenth (2.81 % shown
// for 28.1 % by the design doctor) completed. (Its element energies doubled already failed: the
// pull's work is weighed against them.)
TEST(PrintedResultsCheckScript, APlateWhoseStrainsEnergiesOrErrorEstimateAreNotWhatTheyComeFromFails) {
  std::string script = kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_ANALYZE");
  script +=
      "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n@check IDC_OUT_STRAIN on\n"
      "@check IDC_OUT_STRAIN_ENERGY on\n@click IDOK\nWAIT\n";
  const Ratio fileAgainstMade{" has ", " gives ", 0};
  SolveEach(script, "PlateJob1",
            {
                {"as solved", Solver(""), {}, {}},
                {"the strains doubled",
                 Solver(Doubled("TOSTRAIN")),
                 {"the strain of PlateJob1.frd is not what its displacements give: in result case 1 node "},
                 {},
                 {Times(fileAgainstMade, 2)}},
                {"the strain energy density doubled",
                 Solver(Doubled("ENER")),
                 {"the strain energy density of PlateJob1.frd is not what the stresses printed in PlateJob1.dat "
                  "give: in result case 1 node "},
                 {},
                 {Times(fileAgainstMade, 2)}},
                {"the error estimate halved",
                 Solver(Scaled("ERROR", "0.5")),
                 {"the error estimate of PlateJob1.frd is not the one the stresses printed in PlateJob1.dat give: "
                  "in result case 1 node "},
                 {},
                 {Times(fileAgainstMade, 0.5)}},
                {"the error estimate a tenth",
                 Solver(Scaled("ERROR", "0.1")),
                 {"the error estimate of PlateJob1.frd is not the one the stresses printed in PlateJob1.dat give"},
                 {},
                 {Times(fileAgainstMade, 0.1)}},
            });
}

}  // namespace
