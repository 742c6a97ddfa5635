// "CAEP_OPT_CONSTRAINT" in the host program on the plate with a hole, driven by "@" lines: a
// constraint on a picked face made through "&Change View" (the sheet parks behind the select
// prompt, the view can be drawn meanwhile, the prompt's OK brings the same sheet back), kept
// through save and reopen and edited from the Explorer; Cancel, Escape and input that ends while
// the sheet waits leave the saved drawing byte-identical; bad names and limits keep the page, a
// key of another kind fails its own line and makes nothing; a parked sheet goes with its drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arx/gidisplay.h"
#include "png_image.h"
#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::shownWindows;
using kestrum::test::TempDir;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string load() { return "ARXLOAD " + kestrum::test::buildPath("lib/kestrum.arx").string() + "\n"; }

// The plate, its simulation model and a shape optimisation model, saved as before.dwg.
std::string prologue() {
  return load() +
         "PART plate_with_hole\n"
         "CAEP_MODEL\n"
         "@click IDOK\n"
         "CAEP_OPT_MODEL\n"
         "@click IDOK\n"
         "SAVEAS before.dwg\n";
}

ProgramRun run(const TempDir& dir, const std::string& body) { return runHostScript(dir, body + "QUIT\nNo\n"); }

const char kPickHoleSide[] =
    "@select IDC_SHEET_TABS Geometry\n"
    "@click IDC_GEOM_FACE\n"
    "plate/hole1/side\n";

const char kEditKept[] =
    "CAEP_EXPLORER\n"
    "@rclick IDC_EXPLORER_TREE \"c/Drawing1_OptModel*/Design Constraints/Kept\"\n"
    "@menu Properties...\n";

TEST(OptConstraintScript, ChangeViewParksTheSheetAndThePromptsOkBringsTheSameSheetBack) {
  TempDir dir;
  const ProgramRun r = run(dir, prologue() +
                                    "CAEP_OPT_CONSTRAINT\n"
                                    "@set IDC_OPT_CON_NAME Kept\n"
                                    "@set IDC_OPT_CON_LIMIT 250\n" +
                                    kPickHoleSide +
                                    "@select IDC_SHEET_TABS Geometry\n"
                                    "@click IDC_GEOM_CHANGE_VIEW\n"
                                    "@show\n"
                                    "PNGOUT view.png 1,-1,1\n"
                                    "@click IDOK\n"
                                    "@show\n"
                                    "@select IDC_SHEET_TABS Constraint\n"
                                    "@show\n"
                                    "@click IDOK\n" +
                                    kestrum::test::reopenLines("c.dwg") + kEditKept +
                                    "@show\n"
                                    "@set IDC_OPT_CON_LIMIT 300\n"
                                    "@click IDOK\n"
                                    "@rclick IDC_EXPLORER_TREE \"c/Drawing1_OptModel*/Design Constraints/Kept\"\n"
                                    "@menu Properties...\n"
                                    "@show\n"
                                    "@click IDCANCEL\n"
                                    "@menu Close\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 5u) << r.output;
  // The prompt waits while the view is drawn.
  EXPECT_TRUE(has(shown[0], "dialog 852 ")) << shown[0];
  EXPECT_TRUE(has(r.output, "PNG image written: view.png")) << r.output;
  AcGiImage image;
  EXPECT_TRUE(kestrum::test::readPng(dir / "view.png", image)) << r.output;
  // The same sheet, on its Geometry page, with the face and the typed entries.
  EXPECT_TRUE(has(shown[1], "dialog \"Add Design Constraint\"")) << shown[1];
  EXPECT_TRUE(has(shown[1], "page 300 \"Geometry\"")) << shown[1];
  EXPECT_TRUE(has(shown[1], "The design constraint currently applies to a face.")) << shown[1];
  EXPECT_TRUE(has(shown[2], "edit 1030 IDC_OPT_CON_NAME \"Kept\"")) << shown[2];
  EXPECT_TRUE(has(shown[2], "edit 1083 IDC_OPT_CON_LIMIT \"250\"")) << shown[2];
  // Reopened and edited from the Explorer: no Add, the limit replaced, the face kept.
  EXPECT_TRUE(has(shown[3], "dialog \"Modify Design Constraint\"")) << shown[3];
  EXPECT_TRUE(has(shown[3], "button 12321 ID_APPLY_NOW \"&Add\" disabled")) << shown[3];
  EXPECT_TRUE(has(shown[3], "edit 1083 IDC_OPT_CON_LIMIT \"250\"")) << shown[3];
  EXPECT_TRUE(has(shown[3], "static 1135 IDC_OPT_CON_SCOPE \"- applies to a face\"")) << shown[3];
  EXPECT_TRUE(has(shown[4], "edit 1083 IDC_OPT_CON_LIMIT \"300\"")) << shown[4];
  EXPECT_TRUE(has(shown[4], "static 1135 IDC_OPT_CON_SCOPE \"- applies to a face\"")) << shown[4];
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
}

TEST(OptConstraintScript, CancelEscapeAndInputEndingWhileTheSheetWaitsChangeNothing) {
  struct Row {
    const char* what;
    std::string lines;
  };
  const std::string typed = "@set IDC_OPT_CON_NAME Typed\n@set IDC_OPT_CON_LIMIT 99\n";
  const std::string picked = typed + kPickHoleSide;
  const Row rows[] = {{"cancel", "@click IDCANCEL\n"},
                      {"escape", "@key IDCANCEL Escape\n"},
                      {"input ends", ""},
                      {"typed, cancel", typed + "@click IDCANCEL\n"},
                      {"picked, escape", picked + "@key IDCANCEL Escape\n"},
                      {"picked, input ends", picked}};
  for (const Row& row : rows) {
    TempDir dir;
    const ProgramRun r = run(dir, prologue() + "CAEP_OPT_CONSTRAINT\n" + row.lines + "SAVEAS after.dwg\n");
    EXPECT_EQ(r.exitCode, 0) << row.what << r.output;
    EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << row.what << ": the drawing is byte-identical\n"
                                                           << r.output;
    EXPECT_FALSE(has(r.output, "unknown control id")) << row.what << ": every line reached the dialog\n" << r.output;
  }
}

TEST(OptConstraintScript, BadNamesLimitsAndPicksKeepThePageAndMakeNothing) {
  struct Row {
    const char* what;
    const char* lines;     // typed before the message
    const char* expected;  // the message shown
  };
  const Row rows[] = {
      {"empty name on leaving", "@set IDC_OPT_CON_NAME \"\"\n@select IDC_SHEET_TABS Geometry\n", "Invalid name."},
      {"empty name on OK", "@set IDC_OPT_CON_NAME \"\"\n@click IDOK\n", "Invalid name."},
      {"name with a space", "@set IDC_OPT_CON_NAME a b\n", "Invalid name."},
      {"limit zero", "@set IDC_OPT_CON_LIMIT 0\n@click IDOK\n", "absolute value greater than 1.0E-10"},
      {"limit too small", "@set IDC_OPT_CON_LIMIT -1e-11\n@click IDOK\n", "absolute value greater than 1.0E-10"},
      {"limit is text", "@set IDC_OPT_CON_LIMIT abc\n@click IDOK\n", "Please enter a number."},
  };
  for (const Row& row : rows) {
    TempDir dir;
    const ProgramRun r = run(dir, prologue() + "CAEP_OPT_CONSTRAINT\n" + row.lines +
                                      "@click IDOK\n"  // the message box
                                      "@show\n"
                                      "@click IDCANCEL\n"
                                      "SAVEAS after.dwg\n");
    // The refusal is left standing by Cancel: the refused line is the one failed line.
    EXPECT_EQ(r.exitCode, 1) << row.what << r.output;
    EXPECT_TRUE(has(r.output, "the window was left with what it refused here: ")) << row.what << r.output;
    EXPECT_TRUE(has(r.output, "cadhost: 1 line(s) failed:\n")) << row.what << r.output;
    EXPECT_TRUE(has(r.output, row.expected)) << row.what << r.output;
    const std::vector<std::string> shown = shownWindows(r.output);
    ASSERT_EQ(shown.size(), 1u) << row.what << r.output;
    EXPECT_TRUE(has(shown[0], "page 298 \"Constraint\"\n")) << row.what << ": the page stays\n" << shown[0];
    EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << row.what << r.output;
  }
}

TEST(OptConstraintScript, WithoutAnOptimizationModelNothingOpens) {
  TempDir dir;
  const ProgramRun r = run(dir, load() +
                                    "PART plate_with_hole\n"
                                    "CAEP_MODEL\n"
                                    "@click IDOK\n"
                                    "SAVEAS before.dwg\n"
                                    "CAEP_OPT_CONSTRAINT\n"
                                    "@click IDOK\n"
                                    "CAEP_OPT_CONSTRAINT_TOPO\n"
                                    "@click IDOK\n"
                                    "SAVEAS after.dwg\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(kestrum::test::countOf(r.output, "An open optimization model is required"), 2) << r.output;
  EXPECT_FALSE(has(r.output, "not available yet")) << r.output;
  EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << r.output;
}

// ESC at an edge's pick and at a vertex's leaves the face picked before; a limit of -2.5 is taken.
TEST(OptConstraintScript, AnEscapedPickKeepsTheEarlierFace) {
  TempDir dir;
  const ProgramRun r = run(dir, prologue() +
                                    "CAEP_OPT_CONSTRAINT\n"
                                    "@set IDC_OPT_CON_NAME Kept\n"
                                    "@set IDC_OPT_CON_LIMIT -2.5\n" +
                                    kPickHoleSide +
                                    "@select IDC_SHEET_TABS Geometry\n"
                                    "@click IDC_GEOM_EDGE\n"
                                    "^[\n"
                                    "@click IDC_GEOM_VERTEX\n"
                                    "^[\n"
                                    "@show\n"
                                    "@click IDOK\n"
                                    "SAVEAS c.dwg\n" +
                                    kEditKept +
                                    "@show\n"
                                    "@click IDCANCEL\n"
                                    "@menu Close\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 2u) << r.output;
  EXPECT_TRUE(has(shown[0], "The design constraint currently applies to a face.")) << shown[0];
  EXPECT_TRUE(has(shown[1], "static 1135 IDC_OPT_CON_SCOPE \"- applies to a face\"")) << shown[1];
  EXPECT_TRUE(has(shown[1], "edit 1083 IDC_OPT_CON_LIMIT \"-2.5\"")) << shown[1];
}

// A key of another kind than the pick asks for (a face's where a vertex is picked) fails its own
// line and ends the pick and its sheet, as a key that names nothing does: the lines meant for the
// sheet are skipped, nothing is made, and the script goes on. The pick used to ask again, taking
// the next line as a pick.
TEST(OptConstraintScript, AKeyOfAnotherKindFailsItsOwnLineAndMakesNothing) {
  TempDir dir;
  const std::string script = prologue() +
                             "CAEP_OPT_CONSTRAINT\n"
                             "@set IDC_OPT_CON_NAME Kept\n" +
                             kPickHoleSide +
                             "@select IDC_SHEET_TABS Geometry\n"
                             "@click IDC_GEOM_VERTEX\n"
                             "plate/hole1/side\n"
                             "@show\n"
                             "@click IDOK\n"
                             "SAVEAS after.dwg\n";
  const ProgramRun r = run(dir, script);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(has(r.output, "plate/hole1/side is a face, not a vertex.\nThe command ends here.")) << r.output;
  // The key is the script's second "plate/hole1/side" line, the one after the vertex's button.
  const std::size_t vertex = script.find("@click IDC_GEOM_VERTEX\n");
  const int keyLine =
      static_cast<int>(std::count(script.begin(), script.begin() + static_cast<long>(vertex), '\n')) + 2;
  EXPECT_TRUE(has(r.output, "cadhost: 1 line(s) failed:\n  line " + std::to_string(keyLine) + ": plate/hole1/side\n"))
      << r.output;
  // The lines meant for the window that went are skipped, not failed.
  EXPECT_TRUE(has(r.output, "@show\nline " + std::to_string(keyLine + 1) + ": skipped: its command was refused"))
      << r.output;
  EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << r.output;
}

// A sheet parked for Change View goes, as Cancel, with its prompt when its drawing is closed or
// left: nothing resumes it, and the next command starts afresh.
TEST(OptConstraintScript, AParkedSheetGoesWithItsDrawing) {
  struct Row {
    const char* what;
    const char* leave;
  };
  // Another drawing made current (NEW), then closed again, brings the first one back.
  const Row rows[] = {{"close", "CLOSE\nOPEN before.dwg\n"}, {"switch", "NEW\nCLOSE\n"}};
  for (const Row& row : rows) {
    TempDir dir;
    const ProgramRun r = run(dir, prologue() +
                                      "CAEP_OPT_CONSTRAINT\n"
                                      "@set IDC_OPT_CON_NAME Parked\n"
                                      "@select IDC_SHEET_TABS Geometry\n"
                                      "@click IDC_GEOM_CHANGE_VIEW\n" +
                                      row.leave +
                                      "@show\n"
                                      "CAEP_OPT_CONSTRAINT\n"
                                      "@show\n"
                                      "@click IDCANCEL\n"
                                      "SAVEAS after.dwg\n");
    EXPECT_EQ(r.exitCode, 0) << row.what << r.output;
    const std::vector<std::string> shown = shownWindows(r.output);
    ASSERT_EQ(shown.size(), 2u) << row.what << r.output;
    EXPECT_FALSE(has(shown[0], "dialog 852")) << row.what << ": the prompt went\n" << shown[0];
    EXPECT_TRUE(has(shown[1], "edit 1030 IDC_OPT_CON_NAME \"constraint1\"")) << row.what << ": a fresh sheet\n"
                                                                             << shown[1];
    EXPECT_FALSE(has(r.output, "beep")) << row.what << r.output;
    EXPECT_TRUE(kestrum::test::savedDrawingUnchanged(dir)) << row.what << r.output;
  }
}

// A concept control needs a face, edge or vertex: OK without one says so and shows the Geometry
// page, where All Solids and Solid cannot be pressed; with the face it is filed.
TEST(OptConstraintScript, AConceptControlIsFiledOnAPickedFace) {
  TempDir dir;
  const ProgramRun r = run(dir, load() +
                                    "PART plate_with_hole\n"
                                    "CAEP_MODEL\n"
                                    "@click IDOK\n"
                                    "CAEP_OPT_MODEL_TOPO\n"
                                    "@click IDOK\n"
                                    "CAEP_OPT_CONSTRAINT_TOPO\n"
                                    "@click IDOK\n"
                                    "@click IDOK\n"
                                    "@show\n"
                                    "@click IDC_GEOM_FACE\n"
                                    "plate/hole1/side\n"
                                    "@show\n"
                                    "@click IDOK\n"
                                    "CAEP_EXPLORER\n"
                                    "@show\n"
                                    "@menu Close\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Geometry selection required. (type")) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 3u) << r.output;
  EXPECT_TRUE(has(shown[0], "page 300 \"Geometry\"")) << shown[0];
  EXPECT_TRUE(has(shown[0], "button 1031 IDC_GEOM_ALL_SOLIDS \"&All Solids\" disabled")) << shown[0];
  EXPECT_TRUE(has(shown[0], "button 1027 IDC_OPTG_SOLID \"&Solid\" disabled")) << shown[0];
  EXPECT_TRUE(has(shown[1], "edit 1030 IDC_OPT_CON_NAME \"control1\"")) << shown[1];
  EXPECT_TRUE(has(shown[1], "static 1135 IDC_OPT_CON_SCOPE \"- applies to a face\"")) << shown[1];
  EXPECT_TRUE(has(shown[2], "+Concept Controls")) << shown[2];
}

}  // namespace
