// The add-in in the host program, driven by scripts: load, run, unload and load again; two
// drawings opened, switched, saved under a new name and closed.
#include <gtest/gtest.h>

#include <string>

#include "test_env.h"

namespace {

using kestrum::test::arxLoadLines;
using kestrum::test::countOf;
using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::TempDir;

// The text between the first `from` and the next `to` (to the end when `to` is absent).
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  if (start == std::string::npos) return "";
  const std::size_t end = text.find(to, start + from.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(AddInScript, LoadsRunsUnloadsAndLoadsAgainCleanly) {
  TempDir dir;
  const ProgramRun run = runHostScript(dir, arxLoadLines() +
                                                "CAEP_ABOUT\n"
                                                "@click IDOK\n"
                                                "ARXUNLOAD kestrum.arx\n"
                                                "CAEP_ABOUT\n" +
                                                arxLoadLines() +
                                                "CAEP_ABOUT\n"
                                                "@click IDOK\n"
                                                "CAEP_LOAD_IMPORT\n"
                                                "ARXUNLOAD kestrum.arx\n"
                                                "SAVEAS after.dwg\n"
                                                "QUIT\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;  // CAEP_ABOUT while unloaded is an unknown command
  EXPECT_EQ(countOf(run.output, "kestrum.arx loaded."), 2) << run.output;
  EXPECT_EQ(countOf(run.output, "kestrum.arx unloaded."), 2) << run.output;
  // Between the loads the command is gone.
  EXPECT_NE(between(run.output, "kestrum.arx unloaded.", "kestrum.arx loaded.").find("Unknown command"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("This command is not yet supported."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("A transaction was left open"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Transactions are out of sync"), std::string::npos) << run.output;
  // After the last unload no reactor follows the drawing.
  EXPECT_EQ(between(run.output, "Command: SAVEAS after.dwg", "Command: QUIT").find("Control object reinitialized"),
            std::string::npos)
      << run.output;
}

TEST(AddInScript, TwoDrawingsOpenedSwitchedSavedAndClosed) {
  TempDir dir;
  const ProgramRun made = runHostScript(dir, "SAVEAS first.dwg\nNEW\nSAVEAS second.dwg\nQUIT\n");
  ASSERT_EQ(made.exitCode, 0) << made.output;

  const ProgramRun run = runHostScript(dir, arxLoadLines() +
                                                "OPEN first.dwg\n"
                                                "OPEN second.dwg\n"
                                                "OPEN first.dwg\n"
                                                "SAVEAS renamed.dwg\n"
                                                "CLOSE\n"
                                                "CLOSE\n"
                                                "QUIT\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string reinit = "\nControl object reinitialized\n";
  EXPECT_EQ(countOf(between(run.output, "Command: OPEN first.dwg", "Command: OPEN second.dwg"), reinit), 1)
      << run.output;
  EXPECT_EQ(countOf(between(run.output, "Command: OPEN second.dwg", "Command: OPEN first.dwg"), reinit), 1)
      << run.output;
  // Activating an open drawing again reads no file.
  EXPECT_EQ(countOf(between(run.output, "Command: OPEN first.dwg\n\nfirst.dwg", "Command: SAVEAS"), reinit), 0)
      << run.output;
  EXPECT_EQ(countOf(between(run.output, "Command: SAVEAS renamed.dwg", "Command: CLOSE"), reinit), 1) << run.output;
  EXPECT_EQ(countOf(run.output, reinit), 3) << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
}

// Every "@" line that is refused or ignored is a failed line: the script goes on, its exit status
// is 1 and the closing report lists the line with its number, as for a refused command.
TEST(AddInScript, AnIgnoredActionLineFailsTheScript) {
  struct Case {
    const char* name;
    const char* lines;  // after the add-in is loaded; the failing line is the one marked "<<"
    const char* failing;
    const char* message;
  };
  const Case cases[] = {
      {"unknown action", "CAEP_ABOUT\n<<@frobnicate IDOK\n@click IDOK\n", "@frobnicate IDOK",
       "unknown action '@frobnicate'"},
      {"no control id", "CAEP_ABOUT\n<<@click\n@click IDOK\n", "@click", "@click needs a control id"},
      {"unknown control name", "CAEP_ABOUT\n<<@click IDC_NO_SUCH_CONTROL\n@click IDOK\n", "@click IDC_NO_SUCH_CONTROL",
       "unknown control id 'IDC_NO_SUCH_CONTROL'"},
      {"a named control the window lacks", "CAEP_ABOUT\n<<@set IDC_MODES_COUNT 5\n@click IDOK\n",
       "@set IDC_MODES_COUNT 5", "the window has no control IDC_MODES_COUNT (1384); ignored"},
      {"@show of a control the window lacks", "CAEP_ABOUT\n<<@show IDC_MODES_COUNT\n@click IDOK\n",
       "@show IDC_MODES_COUNT", "the window has no control IDC_MODES_COUNT (1384)"},
      {"a hidden control",
       "PART plate_with_hole\nCAEP_MODEL\n@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
       "CAEP_MODEL\n<<@select IDC_MODEL_UNIT meter\n@click IDCANCEL\n",
       "@select IDC_MODEL_UNIT meter", "control IDC_MODEL_UNIT (1117) is hidden; ignored"},
      {"no window waiting", "CLOSE\n<<@click IDOK\nNEW\n", "@click IDOK", "no window is waiting; ignored"},
      // The Explorer takes "@" lines when nothing waits, but has no OK of its own.
      {"OK with only the Explorer there", "PART plate_with_hole\n<<@click IDOK\n", "@click IDOK",
       "no window is waiting; ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = arxLoadLines();
    std::string lines = c.lines;
    const std::size_t mark = lines.find("<<");
    ASSERT_NE(mark, std::string::npos);
    lines.erase(mark, 2);
    const int number = countOf(before + lines.substr(0, mark), "\n") + 1;
    TempDir dir;
    const ProgramRun run = runHostScript(dir, before + lines + "QUIT\nNo\n");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string where = "line " + std::to_string(number) + ": ";
    EXPECT_TRUE(kestrum::test::has(run.output, where + c.message)) << run.output;
    EXPECT_TRUE(kestrum::test::has(run.output, "cadhost: 1 line(s) failed:\n  " + where + c.failing + "\n"))
        << run.output;
    // The lines after it still ran: the script quit.
    EXPECT_TRUE(kestrum::test::has(run.output, "Command: QUIT")) << run.output;
  }
}

// A value a sheet refused (a fixed temperature below absolute zero) fails the line that drew the
// refusal when the script leaves the sheet with the value standing, by Cancel or by the next
// command; typed again right and accepted, nothing failed.
TEST(AddInScript, ARefusedValueLeftStandingFailsTheLineItWasRefusedAt) {
  struct Case {
    const char* name;
    const char* after;  // the lines after the refused OK and its box
    int failing;        // the failed line, after the first refused OK; -1: none
  };
  const Case cases[] = {
      {"left by Cancel", "@click IDCANCEL\n", 0},
      {"left by the next command", "", 0},
      {"refused again, then left", "@click IDOK\n@click IDOK\n@click IDCANCEL\n", 2},
      {"put right", "@set IDC_HEAT_VALUE 373.15\n@click IDOK\n", -1},
  };
  const std::string before = kestrum::test::shippedScriptUpTo("data/demo/study_heat.scr", "CAEP_THERM_TAB") +
                             "CAEP_THERM_TAB\n"
                             "@select IDC_HEAT_TYPE \"Fixed Temperature\"\n"
                             "@set IDC_HEAT_VALUE -10\n"
                             "@select IDC_SHEET_TABS Geometry\n"
                             "@click IDC_GEOM_FACE\n"
                             "column/shaft/bottom\n";
  const int refused = countOf(before, "\n") + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const ProgramRun run = runHostScript(dir, before + "@click IDOK\n@click IDOK\n" + c.after + "QUIT\nNo\n");
    EXPECT_TRUE(kestrum::test::has(run.output, "must lie above absolute zero")) << run.output;
    EXPECT_TRUE(kestrum::test::has(run.output, "Save changes to Drawing1.dwg?")) << "QUIT was reached\n" << run.output;
    if (c.failing < 0) {
      EXPECT_EQ(run.exitCode, 0) << run.output;
      continue;
    }
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string where = "line " + std::to_string(refused + c.failing) + ": ";
    EXPECT_TRUE(kestrum::test::has(run.output, where + "the window was left with what it refused here: "))
        << run.output;
    EXPECT_TRUE(kestrum::test::has(run.output, "cadhost: 1 line(s) failed:\n  " + where + "@click IDOK\n"))
        << run.output;
  }
}

// "@show" names each control beside its number; "@show ID" shows that control only, by its name
// or its number. A window made from a copy of its template (a wizard page) names its controls too.
TEST(AddInScript, ShowNamesEachControlAndShowsOneControlAsked) {
  TempDir dir;
  const ProgramRun run = runHostScript(dir, arxLoadLines() +
                                                "PART plate_with_hole\n"
                                                "CAEP_MODEL\n"
                                                "@show\n"
                                                "@show IDC_MODEL_NAME\n"
                                                "@show 1112\n"
                                                "@click IDCANCEL\n"
                                                "CAEP_STRESS_WIZARD\n"
                                                "@click IDC_GUIDE_BEGIN\n"
                                                "@click IDC_GUIDE_DEFINE\n"
                                                "@show IDC_PD_MODEL_NAME\n"
                                                "@click IDCANCEL\n"
                                                "QUIT\n"
                                                "No\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(shown.size(), 1u) << run.output;
  EXPECT_TRUE(kestrum::test::has(shown[0], "\n  edit 1101 IDC_MODEL_NAME \"Drawing1_Model\" focus\n")) << shown[0];
  EXPECT_TRUE(kestrum::test::has(shown[0], "\n  radio 1112 IDC_TYPE_STRESS \"&Stress\" checked\n")) << shown[0];
  EXPECT_TRUE(kestrum::test::has(shown[0], "\n  button 1 IDOK \"OK\" default\n")) << shown[0];
  EXPECT_EQ(between(run.output, "@show IDC_MODEL_NAME\n", "\n@"),
            "@show IDC_MODEL_NAME\nedit 1101 IDC_MODEL_NAME \"Drawing1_Model\" focus");
  EXPECT_EQ(between(run.output, "@show 1112\n", "\n@"), "@show 1112\nradio 1112 IDC_TYPE_STRESS \"&Stress\" checked");
  EXPECT_TRUE(kestrum::test::has(between(run.output, "@show IDC_PD_MODEL_NAME\n", "\n@"), " IDC_PD_MODEL_NAME \""))
      << run.output;
}

}  // namespace
