// The optimisation wizard's constraints and controls step in the host program on the plate with a
// hole, driven by "@" lines: one item per pass (name, response, geometry picked on Next, symbol,
// limit, "another?"), "&Change View" parking the step behind the select prompt and the prompt's
// OK resuming it and reopening the wizard after the step; Cancel, Escape, Back on the first page
// and input that ends leave the saved drawing byte-identical; bad names, limits and mode numbers
// keep the page, as does a pick escaped; a pick of another kind fails its own line and ends the
// wizard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::shownWindows;
using kestrum::test::TempDir;

std::string load() { return "ARXLOAD " + kestrum::test::buildPath("lib/kestrum.arx").string() + "\n"; }

// The plate, its simulation model and an optimisation model of the kind, saved as before.dwg; the
// wizard of the kind open on its constraints or controls page.
std::string prologue(bool isConcept) {
  return load() + "PART plate_with_hole\nCAEP_MODEL\n@click IDOK\n" +
         (isConcept ? "CAEP_OPT_MODEL_TOPO\n" : "CAEP_OPT_MODEL\n") + "@click IDOK\nSAVEAS before.dwg\n" +
         (isConcept ? "CAEP_OPT_WIZARD_TOPO\n@select IDC_SHEET_TABS \"3. Controls\"\n"
                    : "CAEP_OPT_WIZARD\n@select IDC_SHEET_TABS \"4. Constraints\"\n");
}

ProgramRun run(const TempDir& dir, const std::string& body) { return runHostScript(dir, body + "QUIT\nNo\n"); }

// The line of the page that shows ("page <id> ..." without "hidden").
std::string activePage(const std::string& shown) {
  for (std::size_t at = shown.find("  page "); at != std::string::npos; at = shown.find("  page ", at + 1)) {
    const std::string line = shown.substr(at + 2, shown.find('\n', at) - at - 2);
    if (line.find(" hidden") == std::string::npos) return line;
  }
  return "";
}

std::string properties(const char* path) {
  return std::string("CAEP_EXPLORER\n@rclick IDC_EXPLORER_TREE \"") + path +
         "\"\n@menu Properties...\n@show\n@click IDCANCEL\n";
}

TEST(OptWizardConstraintScript, EachPassMakesOneConstraintAndTheWizardGoesOnToSolve) {
  TempDir dir;
  const ProgramRun r =
      run(dir, prologue(false) +
                   "@click IDC_OPT_WIZ_STEP\n"
                   "@show\n"
                   "@set IDC_OWC_NAME Hole\n"
                   "@click ID_WIZNEXT\n"
                   "@select IDC_OWC_COMPONENT \"von Mises\"\n"
                   "@click ID_WIZNEXT\n"
                   "@click IDC_OWC_FACE\n"
                   "@click ID_WIZNEXT\n"
                   "plate/hole1/side\n"
                   "@click ID_WIZNEXT\n"
                   "@show\n"
                   "@click IDC_OPT_WIZ_CON_GREATER\n"
                   "@set IDC_OWC_LIMIT 250\n"
                   "@click ID_WIZNEXT\n"
                   "@show\n"
                   "@click IDC_OWC_MORE_YES\n"  // files Hole, starts the next one
                   "@show\n"
                   "@click ID_WIZNEXT\n"
                   "@select IDC_OWC_RESP_TYPE mass\n"
                   "@click ID_WIZNEXT\n"  // mass acts on all solids: straight to the limit
                   "@show\n"
                   "@click ID_WIZBACK\n"
                   "@show\n"
                   "@click ID_WIZNEXT\n"
                   "@set IDC_OWC_LIMIT 3\n"
                   "@click ID_WIZNEXT\n"
                   "@click ID_WIZFINISH\n"
                   "@show\n"
                   "@click IDOK\n" +
                   properties("before/Drawing1_OptModel*/Design Constraints/Hole") +
                   "@rclick IDC_EXPLORER_TREE \"before/Drawing1_OptModel*/Design Constraints/constraint2\"\n"
                   "@menu Properties...\n@show\n@click IDCANCEL\n@menu Close\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 9u) << r.output;
  // The first page names the item after the model's constraints.
  EXPECT_TRUE(has(shown[0], "page 303 \"Design Constraint Name\"")) << shown[0];
  EXPECT_TRUE(has(shown[0], "edit 1030 IDC_OWC_NAME \"constraint1\"")) << shown[0];
  EXPECT_TRUE(has(shown[0],
                  "[*Design Constraint Name|Design Constraint Response|Design Constraint Geometry|"
                  "Design Constraint Symbol|Design Constraint Limit|More Design Constraints?]"))
      << shown[0];
  // The limit page sums up the response and the geometry picked on Next.
  EXPECT_TRUE(has(shown[1], "static 1134 IDC_OWC_TITLE \"- stress - von Mises\"")) << shown[1];
  EXPECT_TRUE(has(shown[1], "static 1135 IDC_OWC_SCOPE \"- applies to a face\"")) << shown[1];
  EXPECT_TRUE(has(shown[1], "static 1085 IDC_OWC_UNIT \"N/m^2\"")) << shown[1];
  // The last page asks for another one in the wizard's own words.
  EXPECT_TRUE(has(shown[2], "page 339 \"More Design Constraints?\"")) << shown[2];
  EXPECT_TRUE(has(shown[2], "\"Do you wish to create another constraint?\"")) << shown[2];
  EXPECT_TRUE(has(shown[2], "\"Click on \\\"Finish\\\" to add this constraint and proceed without adding another.\""))
      << shown[2];
  // "&Yes": the next pass counts on from the model's constraints.
  EXPECT_TRUE(has(shown[3], "edit 1030 IDC_OWC_NAME \"constraint2\"")) << shown[3];
  EXPECT_TRUE(has(shown[4], "*Design Constraint Limit")) << shown[4];
  EXPECT_TRUE(has(shown[4], "static 1135 IDC_OWC_SCOPE \"- applies to all solids\"")) << shown[4];
  EXPECT_TRUE(has(shown[5], "*Design Constraint Response")) << "Back from the limit of a mass\n" << shown[5];
  // Finished: the wizard marks the step and goes on to Solve.
  EXPECT_TRUE(has(shown[6], "4. Constraints (image 0)|*5. Solve")) << shown[6];
  // What was filed.
  EXPECT_TRUE(has(shown[7], "edit 1030 IDC_OPT_CON_NAME \"Hole\"")) << shown[7];
  EXPECT_TRUE(has(shown[7], "radio 1538 IDC_OPT_CON_GREATER \"gre&ater than\" checked")) << shown[7];
  EXPECT_TRUE(has(shown[7], "edit 1083 IDC_OPT_CON_LIMIT \"250\"")) << shown[7];
  EXPECT_TRUE(has(shown[7], "static 1135 IDC_OPT_CON_SCOPE \"- applies to a face\"")) << shown[7];
  EXPECT_TRUE(has(shown[8], "edit 1030 IDC_OPT_CON_NAME \"constraint2\"")) << shown[8];
  EXPECT_TRUE(has(shown[8], "static 1134 IDC_OPT_CON_TITLE \"- mass\"")) << shown[8];
  EXPECT_TRUE(has(shown[8], "edit 1083 IDC_OPT_CON_LIMIT \"3\"")) << shown[8];
  EXPECT_FALSE(has(r.output, "not available yet")) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
}

// "&Change View" ends the step and the wizard; the prompt's OK brings the same step back with the
// typed name, and when it ends the wizard reopens after the controls page.
TEST(OptWizardConstraintScript, ChangeViewParksTheControlAndThePromptsOkResumesItAndReopensTheWizard) {
  TempDir dir;
  const ProgramRun r = run(dir, prologue(true) +
                                    "@click IDC_OPT_WIZ_STEP\n"
                                    "@set IDC_OWC_NAME Frozen\n"
                                    "@click ID_WIZNEXT\n"
                                    "@show\n"
                                    "@click IDC_OWC_CHANGE_VIEW\n"
                                    "@show\n"
                                    "@click IDOK\n"
                                    "@show\n"
                                    "@click ID_WIZBACK\n"
                                    "@show\n"
                                    "@click ID_WIZNEXT\n"
                                    "@click ID_WIZNEXT\n"
                                    "plate/hole1/side\n"
                                    "@click ID_WIZNEXT\n"
                                    "@click ID_WIZFINISH\n"
                                    "@show\n"
                                    "@click IDOK\n" +
                                    properties("before/Drawing1_OptModel*/Concept Controls/Frozen") + "@menu Close\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 6u) << r.output;
  // A control is picked on a face, edge or vertex; Face is chosen at first.
  EXPECT_TRUE(has(shown[0],
                  "[Design Constraint Name|*Design Constraint Geometry|Design Constraint Symbol|"
                  "More Concept Controls?]"))
      << shown[0];
  EXPECT_TRUE(has(shown[0], "dialog \"Concept Control Geometry\"")) << shown[0];
  EXPECT_TRUE(has(shown[0], "radio 1031 IDC_OWC_ALL_SOLIDS \"&All Solids\" unchecked disabled")) << shown[0];
  EXPECT_TRUE(has(shown[0], "radio 1028 IDC_OWC_FACE \"&Face\" checked")) << shown[0];
  EXPECT_TRUE(has(shown[0], "static 1037 IDC_OPT_WIZ_GEOM_HINT \"Click on \\\"Next >\\\" and pick a face.\""))
      << shown[0];
  EXPECT_TRUE(has(shown[1], "dialog 852")) << "the select prompt\n" << shown[1];
  EXPECT_TRUE(has(shown[2], "*Design Constraint Geometry")) << shown[2];
  EXPECT_TRUE(has(shown[3], "edit 1030 IDC_OWC_NAME \"Frozen\"")) << "the typed name is kept\n" << shown[3];
  EXPECT_TRUE(has(shown[4], "3. Controls (image 0)|*4. Solve")) << shown[4];
  EXPECT_TRUE(has(shown[5], "edit 1030 IDC_OPT_CON_NAME \"Frozen\"")) << shown[5];
  EXPECT_TRUE(has(shown[5], "radio 1537 IDC_OPT_CON_LESS \"\" checked")) << "a Freeze control\n" << shown[5];
  EXPECT_TRUE(has(shown[5], "static 1135 IDC_OPT_CON_SCOPE \"- applies to a face\"")) << shown[5];
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
}

TEST(OptWizardConstraintScript, LeavingTheStepWithoutFinishChangesNothing) {
  struct Row {
    const char* what;
    bool isConcept;
    std::string lines;
  };
  const std::string typed = "@set IDC_OWC_NAME Typed\n@click ID_WIZNEXT\n";
  const std::string toLimit = typed +
                              "@click ID_WIZNEXT\n@click IDC_OWC_FACE\n@click ID_WIZNEXT\nplate/hole1/side\n"
                              "@click ID_WIZNEXT\n@set IDC_OWC_LIMIT 99\n";
  const Row rows[] = {
      {"cancel", false, "@click IDCANCEL\n"},
      {"escape", false, "@key IDCANCEL Escape\n"},
      {"back on the first page", false, "@click ID_WIZBACK\n"},
      {"input ends", false, ""},
      {"picked, cancel on the limit", false, toLimit + "@click IDCANCEL\n"},
      {"picked, escape on the last page", false, toLimit + "@click ID_WIZNEXT\n@key IDCANCEL Escape\n"},
      {"control: cancel on the geometry", true, typed + "@click IDCANCEL\n"},
      {"control: back on the first page", true, "@click ID_WIZBACK\n"},
      {"control: change view, the prompt left waiting", true, typed + "@click IDC_OWC_CHANGE_VIEW\n"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    const ProgramRun r =
        run(dir, prologue(row.isConcept) + "@click IDC_OPT_WIZ_STEP\n" + row.lines + "SAVEAS after.dwg\n");
    EXPECT_EQ(r.exitCode, 0) << row.what << r.output;
    EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << row.what << ": the drawing is byte-identical\n"
                                                           << r.output;
    EXPECT_FALSE(has(r.output, "General Error")) << row.what << r.output;
    EXPECT_FALSE(has(r.output, "unknown control id")) << row.what << ": every line reached the dialog\n" << r.output;
  }
}

TEST(OptWizardConstraintScript, BadNamesLimitsModeNumbersAndPicksKeepThePage) {
  struct Row {
    const char* what;
    const char* lines;     // typed before the message
    const char* expected;  // the message shown
    const char* page;      // the page that stays
  };
  const Row rows[] = {
      {"empty name", "@set IDC_OWC_NAME \"\"\n@click ID_WIZNEXT\n", "Invalid name.", "page 303 "},
      {"name with a space", "@set IDC_OWC_NAME a b\n", "Invalid name.", "page 303 "},
      {"mode number 0",
       "@click ID_WIZNEXT\n@select IDC_OWC_RESP_TYPE frequency\n@set IDC_OWC_MODE 0\n@click ID_WIZNEXT\n",
       "Please enter an integer between 1 and 100000.", "page 895 "},
      {"limit zero",
       "@click ID_WIZNEXT\n@select IDC_OWC_RESP_TYPE mass\n@click ID_WIZNEXT\n@set IDC_OWC_LIMIT 0\n"
       "@click ID_WIZNEXT\n",
       "absolute value greater than 1.0E-10", "page 338 "},
      {"limit is text",
       "@click ID_WIZNEXT\n@select IDC_OWC_RESP_TYPE mass\n@click ID_WIZNEXT\n@set IDC_OWC_LIMIT abc\n"
       "@click ID_WIZNEXT\n",
       "Please enter a number.", "page 338 "},
      {"pick escaped", "@click ID_WIZNEXT\n@click ID_WIZNEXT\n@click IDC_OWC_FACE\n@click ID_WIZNEXT\n^[\n",
       "Select geometry (face):", "page 336 "}};
  for (const Row& row : rows) {
    TempDir dir;
    const bool box = row.page != std::string("page 336 ");  // a pick says why on the command line
    const ProgramRun r = run(dir, prologue(false) + "@click IDC_OPT_WIZ_STEP\n" + row.lines +
                                      (box ? "@click IDOK\n" : "") +  // the message box
                                      "@show\n"
                                      "@click IDCANCEL\n"
                                      "SAVEAS after.dwg\n");
    // Cancel leaves a refused value standing: the line that met it fails the script.
    EXPECT_EQ(r.exitCode, box ? 1 : 0) << row.what << r.output;
    EXPECT_TRUE(has(r.output, row.expected)) << row.what << r.output;
    if (box) {
      EXPECT_TRUE(has(r.output, "the window was left with what it refused here: ")) << row.what << r.output;
    }
    const std::vector<std::string> shown = shownWindows(r.output);
    ASSERT_EQ(shown.size(), 1u) << row.what << r.output;
    EXPECT_EQ(activePage(shown[0]).rfind(row.page, 0), 0u) << row.what << ": the page stays\n" << shown[0];
    EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << row.what << r.output;
  }
}

// A key of another kind than the pick asks for (a face's where a vertex is picked) fails its own
// line and ends the pick and the wizard, as a key that names nothing does: the lines meant for it
// are skipped, the drawing is as it was saved, and the script goes on. The pick used to ask again,
// taking the next line (an ESC here) as a pick.
TEST(OptWizardConstraintScript, AKeyOfAnotherKindFailsItsOwnLineAndEndsTheWizard) {
  TempDir dir;
  const std::string script = prologue(false) +
                             "@click IDC_OPT_WIZ_STEP\n"
                             "@click ID_WIZNEXT\n"
                             "@click ID_WIZNEXT\n"
                             "@click IDC_OWC_VERTEX\n"
                             "@click ID_WIZNEXT\n"
                             "plate/hole1/side\n"
                             "@show\n"
                             "@click IDCANCEL\n"
                             "SAVEAS after.dwg\n";
  const ProgramRun r = run(dir, script);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(has(r.output, "plate/hole1/side is a face, not a vertex.\nThe command ends here.")) << r.output;
  const int keyLine = static_cast<int>(std::count(script.begin(), script.end(), '\n')) - 3;
  EXPECT_TRUE(has(r.output, "cadhost: 1 line(s) failed:\n  line " + std::to_string(keyLine) + ": plate/hole1/side\n"))
      << r.output;
  // The lines meant for the window that went are skipped, not failed.
  EXPECT_TRUE(has(r.output, "@show\nline " + std::to_string(keyLine + 1) + ": skipped: its command was refused"))
      << r.output;
  EXPECT_TRUE(has(r.output, "Drawing saved as ")) << "the script went on\n" << r.output;
  EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << r.output;
}

// A control parked for "&Change View" goes, as Cancel, with its prompt when its drawing is closed
// or left: nothing resumes it, the step starts afresh and the drawing is as it was.
TEST(OptWizardConstraintScript, AParkedControlGoesWithItsDrawing) {
  struct Row {
    const char* what;
    const char* leave;
  };
  // Another drawing made current (NEW), then closed again, brings the first one back.
  const Row rows[] = {{"close", "CLOSE\nOPEN before.dwg\n"}, {"switch", "NEW\nCLOSE\n"}};
  for (const Row& row : rows) {
    TempDir dir;
    const ProgramRun r = run(dir, prologue(true) +
                                      "@click IDC_OPT_WIZ_STEP\n"
                                      "@set IDC_OWC_NAME Parked\n"
                                      "@click ID_WIZNEXT\n"
                                      "@click IDC_OWC_CHANGE_VIEW\n" +
                                      row.leave +
                                      "@show\n"
                                      "CAEP_OPT_WIZARD_TOPO\n"
                                      "@select IDC_SHEET_TABS \"3. Controls\"\n"
                                      "@click IDC_OPT_WIZ_STEP\n"
                                      "@show\n"
                                      "@click IDCANCEL\n"
                                      "@click IDOK\n"
                                      "SAVEAS after.dwg\n");
    EXPECT_EQ(r.exitCode, 0) << row.what << r.output;
    const std::vector<std::string> shown = shownWindows(r.output);
    ASSERT_EQ(shown.size(), 2u) << row.what << r.output;
    EXPECT_FALSE(has(shown[0], "dialog 852")) << row.what << ": the prompt went\n" << shown[0];
    EXPECT_TRUE(has(activePage(shown[1]), "page 303 ")) << row.what << ": a fresh pass\n" << shown[1];
    EXPECT_TRUE(has(shown[1], "edit 1030 IDC_OWC_NAME \"control1\"")) << row.what << shown[1];
    EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << row.what << ": the drawing is byte-identical\n"
                                                           << r.output;
    EXPECT_FALSE(has(r.output, "General Error")) << row.what << r.output;
  }
}

}  // namespace
