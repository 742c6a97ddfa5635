// The limit of a design constraint on a response no design makes negative (von Mises, the
// maximum shear, a displacement's magnitude, the mass) lies above 0: a limit of -1 is refused on
// the constraint sheet and on the optimisation wizard's limit page, with its reason, whichever
// page was typed last; the page keeps the value, the line fails when the sheet is left with it,
// and the drawing is left as it was. A signed component (sigma x) takes a negative limit: a
// compressive bound is a real design limit.
//
// The plate with a hole under a simulation model, a shape optimisation model and a static result
// set, each with its sheet's defaults.
#include <gtest/gtest.h>

#include <string>

#include "test_env.h"

namespace {

using kestrum::test::countOf;
using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::TempDir;

const std::string kPrologue = kestrum::test::arxLoadLines() +
                              "PART plate_with_hole\n"
                              "CAEP_MODEL\n@click IDOK\n"
                              "CAEP_OPT_MODEL\n@click IDOK\n"
                              "CAEP_OPT_ANLRES_CASE\n@click IDOK\n"
                              "SAVEAS before.dwg\n";

const char kRefused[] = "Enter a limit greater than 0: this response is never negative.";
const char kHoleSide[] = "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nplate/hole1/side\n";

struct Row {
  const char* what;
  std::string lines;  // up to the line that is refused, or that files the constraint
  const char* field;  // the limit's edit, shown after the refusal
  bool refused;
};

TEST(OptLimitSignScript, ANegativeLimitOnAResponseThatIsNeverNegativeIsRefused) {
  const std::string sheet = "CAEP_OPT_CONSTRAINT\n";
  const std::string wizard = "CAEP_OPT_WIZARD\n@select IDC_SHEET_TABS \"4. Constraints\"\n@click IDC_OPT_WIZ_STEP\n";
  const Row rows[] = {
      {"sheet: von Mises, the limit typed before the response",
       sheet +
           "@set IDC_OPT_CON_LIMIT -1\n@select IDC_SHEET_TABS Response\n"
           "@select IDC_OPT_RESP_COMPONENT \"von Mises\"\n" +
           kHoleSide + "@click IDOK\n",
       "IDC_OPT_CON_LIMIT", true},
      {"sheet: maximum shear greater than -5, the limit typed last",
       sheet + "@select IDC_SHEET_TABS Response\n@select IDC_OPT_RESP_COMPONENT \"max shear\"\n" + kHoleSide +
           "@select IDC_SHEET_TABS Constraint\n@click IDC_OPT_CON_GREATER\n@set IDC_OPT_CON_LIMIT -5\n@click IDOK\n",
       "IDC_OPT_CON_LIMIT", true},
      {"sheet: displacement magnitude",
       sheet +
           "@select IDC_SHEET_TABS Response\n@select IDC_OPT_RESP_TYPE displacement\n"
           "@select IDC_OPT_RESP_COMPONENT \"delta magnitude\"\n" +
           kHoleSide + "@select IDC_SHEET_TABS Constraint\n@set IDC_OPT_CON_LIMIT -1\n@click IDOK\n",
       "IDC_OPT_CON_LIMIT", true},
      {"sheet: mass",
       sheet + "@select IDC_SHEET_TABS Response\n@select IDC_OPT_RESP_TYPE mass\n"
               "@select IDC_SHEET_TABS Constraint\n@set IDC_OPT_CON_LIMIT -1\n@click IDOK\n",
       "IDC_OPT_CON_LIMIT", true},
      {"wizard: von Mises",
       wizard + "@click ID_WIZNEXT\n@select IDC_OWC_COMPONENT \"von Mises\"\n@click ID_WIZNEXT\n@click IDC_OWC_FACE\n"
                "@click ID_WIZNEXT\nplate/hole1/side\n@click ID_WIZNEXT\n@set IDC_OWC_LIMIT -1\n@click ID_WIZNEXT\n",
       "IDC_OWC_LIMIT", true},
      {"wizard: mass",
       wizard + "@click ID_WIZNEXT\n@select IDC_OWC_RESP_TYPE mass\n@click ID_WIZNEXT\n@set IDC_OWC_LIMIT -1\n"
                "@click ID_WIZNEXT\n",
       "IDC_OWC_LIMIT", true},
      {"sheet: sigma x takes -1",
       sheet + "@select IDC_SHEET_TABS Response\n@select IDC_OPT_RESP_COMPONENT \"sigma x\"\n" + kHoleSide +
           "@select IDC_SHEET_TABS Constraint\n@set IDC_OPT_CON_LIMIT -1\n@click IDOK\n",
       "IDC_OPT_CON_LIMIT", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const std::string after = row.refused ? std::string("@click IDOK\n@show ") + row.field + "\n@click IDCANCEL\n" : "";
    const ProgramRun run = runHostScript(dir, kPrologue + row.lines + after + "SAVEAS after.dwg\nQUIT\nNo\n");
    if (!row.refused) {
      EXPECT_FALSE(has(run.output, kRefused)) << run.output;
      EXPECT_FALSE(kestrum::test::savedDrawingUnchanged(dir)) << "the constraint was filed\n" << run.output;
      continue;
    }
    EXPECT_TRUE(has(run.output, std::string("message box [Kestrum Inside] ") + kRefused)) << run.output;
    // The page keeps the limit; left by Cancel, the refused line is the one that fails.
    const std::string typed = has(row.lines, "LIMIT -5") ? "-5" : "-1";
    EXPECT_TRUE(has(run.output, std::string(" ") + row.field + " \"" + typed + "\" focus\n")) << run.output;
    const int refusedLine = countOf(kPrologue + row.lines, "\n");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(has(run.output, "  line " + std::to_string(refusedLine) + ": ")) << run.output;
    EXPECT_TRUE(has(run.output, std::string("the window was left with what it refused here: ") + kRefused))
        << run.output;
    EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << "nothing was filed\n" << run.output;
  }
}

}  // namespace
