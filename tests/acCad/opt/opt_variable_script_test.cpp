// "CAEP_OPT_VARIABLE" in the host program on the sample part driven by two "Designer" globals:
// variables made one after the other with "&Add", bounds refused out of order or as text, spin
// steps, Cancel and Escape making nothing, each command one undo step, kept through save and
// reopen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::shownWindows;
using kestrum::test::TempDir;

// Every test in this file starts its script with the kestrum library loaded, the
// plate_designer.asm part opened and a simulation model made with OK, and ends it with QUIT
// answered No, so each body runs on a part that already has its model.
ProgramRun run(const TempDir& dir, const std::string& body) {
  return runHostScript(dir, kestrum::test::arxLoadLines() +
                                "PART plate_designer.asm\n"
                                "CAEP_MODEL\n"
                                "@click IDOK\n" +
                                body + "QUIT\nNo\n");
}

// Width (value 100) gets a lower bound of 95 and is filed with Add. The sheet returns for HoleD
// and is filed with OK. The drawing is then saved and reopened as v.dwg, and a last
// CAEP_OPT_VARIABLE finds nothing left to define.
TEST(OptVariableScript, AddDefinesOneAfterAnotherAndTheyAreKeptThroughSaveAndOpen) {
  TempDir dir;
  const ProgramRun r = run(dir,
                           "CAEP_OPT_VARIABLE\n"
                           "@show\n"
                           "@set IDC_OPT_VAR_LOWER 95\n"
                           "@click ID_APPLY_NOW\n"
                           "@show\n"
                           "@click IDOK\n" +
                               kestrum::test::reopenLines("v.dwg") + "CAEP_OPT_VARIABLE\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  // Only the two @show lines put a window into the output; the CAEP_OPT_VARIABLE after reopening
  // shows a message instead of a sheet.
  ASSERT_EQ(shown.size(), 2u) << r.output;
  // Two free globals: "&Add" is offered; bounds 0.9 and 1.1 times the value, two digits shown.
  EXPECT_TRUE(has(shown[0], "combo 1157 IDC_OPT_VAR_PARAMS \"Width\" [*Width|HoleD]")) << shown[0];
  EXPECT_TRUE(has(shown[0], "button 12321 ID_APPLY_NOW \"&Add\"\n")) << shown[0];
  // The upper bound is 1.1 × 100 = 110, and the lower edit starts at 0.9 × 100 before it is
  // overwritten with 95.
  EXPECT_TRUE(has(shown[0], "edit 1015 IDC_OPT_VAR_UPPER \"110\"")) << shown[0];
  EXPECT_TRUE(has(shown[0], "edit 1016 IDC_OPT_VAR_LOWER \"90.0\"")) << shown[0];
  EXPECT_TRUE(has(shown[0], "static 1149 IDC_OPT_VAR_INITIAL \" 100\"")) << shown[0];
  // After Add the sheet comes back for the last free global, without Add.
  EXPECT_TRUE(has(shown[1], "combo 1157 IDC_OPT_VAR_PARAMS \"HoleD\" [*HoleD]")) << shown[1];
  // With one global left there is nothing to add after it, so Add is disabled and only OK files
  // HoleD.
  EXPECT_TRUE(has(shown[1], "button 12321 ID_APPLY_NOW \"&Add\" disabled")) << shown[1];
  // HoleD is 30, so its upper bound is 1.1 × 30 = 33, shown here with one decimal.
  EXPECT_TRUE(has(shown[1], "edit 1015 IDC_OPT_VAR_UPPER \"33.0\"")) << shown[1];
  // Reopened: both globals are design variables.
  const std::size_t reopened = r.output.find("Opened ");
  // The search starts after "Opened " so the message must come from the reopened drawing and not
  // from earlier output.
  ASSERT_NE(reopened, std::string::npos) << r.output;
  EXPECT_TRUE(has(r.output.substr(reopened), "All independent global parameters are already defined")) << r.output;
}

// One refused input: a label for failure messages, the @ lines that set the bad bounds, and text
// the output must contain.
struct Refusal {
  const char* what;
  const char* lines;     // typed into the first sheet before OK
  const char* expected;  // the message shown
};

// Width is 100, so a lower bound of 120 or 101, an upper bound of 99, or bounds both 100 are each
// refused. After the refusal, OK closes the message box, @show proves the page stayed, and a
// second sheet proves no variable was made.
TEST(OptVariableScript, BadBoundsKeepThePageAndMakeNothing) {
  const Refusal cases[] = {
      {"lower above upper", "@set IDC_OPT_VAR_LOWER 120\n", "Invalid Input"},
      {"initial value below the lower bound", "@set IDC_OPT_VAR_LOWER 101\n", "Invalid Input"},
      {"initial value above the upper bound", "@set IDC_OPT_VAR_UPPER 99\n", "Invalid Input"},
      {"equal bounds", "@set IDC_OPT_VAR_LOWER 100\n@set IDC_OPT_VAR_UPPER 100\n", "Invalid Input"},
      {"text that is no number", "@set IDC_OPT_VAR_UPPER abc\n", "message box"},
  };
  // Each case gets its own TempDir and its own run, so a refusal in one case cannot carry into the
  // next.
  for (const Refusal& c : cases) {
    TempDir dir;
    const ProgramRun r = run(dir, std::string("CAEP_OPT_VARIABLE\n") + c.lines +
                                      "@click IDOK\n"
                                      "@click IDOK\n"
                                      "@show\n"
                                      "@click IDCANCEL\n"
                                      "CAEP_OPT_VARIABLE\n"
                                      "@show\n"
                                      "@click IDCANCEL\n");
    // The refusal is left standing by Cancel: the refused OK is the one failed line.
    EXPECT_EQ(r.exitCode, 1) << c.what << r.output;
    EXPECT_TRUE(has(r.output, "the window was left with what it refused here: ")) << c.what << r.output;
    // Exactly one line may fail: the refused OK that Cancel left standing.
    EXPECT_TRUE(has(r.output, "cadhost: 1 line(s) failed:\n")) << c.what << r.output;
    const std::vector<std::string> shown = shownWindows(r.output);
    ASSERT_EQ(shown.size(), 2u) << c.what << r.output;
    EXPECT_TRUE(has(r.output, c.expected)) << c.what << r.output;
    EXPECT_TRUE(has(shown[0], "dialog \"Add Design Variable\"")) << c.what << ": the page stays\n" << shown[0];
    EXPECT_TRUE(has(shown[1], "[*Width|HoleD]")) << c.what << ": nothing was made\n" << shown[1];
  }
}

// The loop runs once with Cancel and once with Escape ending a sheet where HoleD was chosen and
// given a lower bound of 20. HoleD is then filed with OK, and UNDO 1 is checked to remove it as a
// single step.
TEST(OptVariableScript, CancelAndEscapeMakeNothingAndUndoTakesAVariableBack) {
  for (const char* end : {"@click IDCANCEL\n", "@key IDCANCEL Escape\n"}) {
    TempDir dir;
    const ProgramRun r = run(dir, std::string("CAEP_OPT_VARIABLE\n") +
                                      "@select IDC_OPT_VAR_PARAMS HoleD\n"
                                      "@set IDC_OPT_VAR_LOWER 20\n" +
                                      end +
                                      "CAEP_OPT_VARIABLE\n"
                                      "@show\n"
                                      "@select IDC_OPT_VAR_PARAMS HoleD\n"
                                      "@click IDOK\n"
                                      "CAEP_OPT_VARIABLE\n"
                                      "@show\n"
                                      "@click IDCANCEL\n"
                                      "UNDO 1\n"
                                      "CAEP_OPT_VARIABLE\n"
                                      "@show\n"
                                      "@click IDCANCEL\n");
    EXPECT_EQ(r.exitCode, 0) << end << r.output;
    // A line aimed at a window that had already closed would report an unknown control id.
    EXPECT_FALSE(has(r.output, "unknown control id")) << end << ": every line reached the dialog\n" << r.output;
    const std::vector<std::string> shown = shownWindows(r.output);
    // There is one window for each @show: after Cancel or Escape, after HoleD is filed, and after
    // the undo.
    ASSERT_EQ(shown.size(), 3u) << end << r.output;
    EXPECT_TRUE(has(shown[0], "[*Width|HoleD]")) << end << shown[0];
    // Choosing another global takes its value and bounds.
    EXPECT_TRUE(has(shown[1], "combo 1157 IDC_OPT_VAR_PARAMS \"Width\" [*Width]")) << end << shown[1];
    EXPECT_TRUE(has(shown[2], "[*Width|HoleD]")) << end << ": UNDO took HoleD back\n" << shown[2];
  }
}

// The first @show follows spins on HoleD (30, step 1), so 33 becomes 34 and 27 becomes 26. The
// second @show follows a spin over text that is not a number.
TEST(OptVariableScript, SpinButtonsStepByTheShownPrecisionAndLeaveTextAlone) {
  TempDir dir;
  const ProgramRun r = run(dir,
                           "CAEP_OPT_VARIABLE\n"
                           "@select IDC_OPT_VAR_PARAMS HoleD\n"
                           "@spin IDC_OPT_VAR_UPPER_SPIN up\n"
                           "@spin IDC_OPT_VAR_LOWER_SPIN down\n"
                           "@show\n"
                           "@set IDC_OPT_VAR_UPPER abc\n"
                           "@spin IDC_OPT_VAR_UPPER_SPIN up\n"
                           "@show\n"
                           "@click IDCANCEL\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 2u) << r.output;
  // HoleD = 30: step 1; bounds 27 and 33.
  EXPECT_TRUE(has(shown[0], "edit 1015 IDC_OPT_VAR_UPPER \"34.0\"")) << shown[0];
  EXPECT_TRUE(has(shown[0], "edit 1016 IDC_OPT_VAR_LOWER \"26.0\"")) << shown[0];
  // A spin on text that is not a number leaves the text as typed instead of stepping it.
  EXPECT_TRUE(has(shown[1], "edit 1015 IDC_OPT_VAR_UPPER \"abc\"")) << shown[1];
}

}  // namespace
