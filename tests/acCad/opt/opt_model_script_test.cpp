// "CAEP_OPT_MODEL" and "CAEP_OPT_OBJECTIVE" in the host program, driven by "@" lines as a user
// drives them: models made, typed, renamed, linked and removed through the sheet, kept through
// save and reopen and taken back by U; names the drawing cannot file refused on leaving the page;
// objectives of both kinds committed, and Cancel changing nothing.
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

// Loads the module, builds the plate and gives it a simulation model by accepting CAEP_MODEL's
// sheet; it makes no optimisation model, so each test makes its own.
std::string prologue() {
  return kestrum::test::arxLoadLines() +
         "PART plate_with_hole\n"
         "CAEP_MODEL\n"
         "@click IDOK\n";
}

// The prologue always goes first and QUIT with its No answer always comes last, so a test body
// holds only the lines it drives.
ProgramRun run(const TempDir& dir, const std::string& body) {
  return runHostScript(dir, prologue() + body + "QUIT\nNo\n");
}

// Each @show line adds one window to shownWindows in script order, so the seven indexes below are:
// the first sheet, Concept added, after reopen, after rename, after Remove but before Cancel,
// after Remove with OK, and after UNDO.
TEST(OptModelScript, ModelsAreMadeTypedRenamedRemovedKeptAndUndone) {
  TempDir dir;
  const ProgramRun r = run(dir,
                           "CAEP_OPT_MODEL\n"
                           "@show\n"
                           "@click IDOK\n"
                           "CAEP_OPT_MODEL\n"
                           "@click IDC_OPT_MODEL_ADD\n"
                           "@select IDC_OPT_MODEL_TYPE \"Concept Optimization\"\n"
                           "@show\n"
                           "@click IDOK\n" +
                               kestrum::test::reopenLines("opt.dwg") +
                               "CAEP_OPT_MODEL\n"
                               "@show\n"
                               "@set IDC_OPT_MODEL_LIST Renamed\n"
                               "@click IDOK\n"
                               "CAEP_OPT_MODEL\n"
                               "@show\n"
                               "@click IDC_OPT_MODEL_REMOVE\n"
                               "@show\n"
                               "@click IDCANCEL\n"
                               "CAEP_OPT_MODEL\n"
                               "@click IDC_OPT_MODEL_REMOVE\n"
                               "@click IDOK\n"
                               "CAEP_OPT_MODEL\n"
                               "@show\n"
                               "@click IDCANCEL\n"
                               "UNDO 1\n"
                               "CAEP_OPT_MODEL\n"
                               "@show\n"
                               "@click IDCANCEL\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 7u) << r.output;
  // A fresh sheet proposes one model named after the drawing, Drawing1_OptModel, and the star
  // marks it as current.
  EXPECT_TRUE(has(shown[0], "combo 1138 IDC_OPT_MODEL_LIST \"Drawing1_OptModel\" [*Drawing1_OptModel]")) << shown[0];
  // Add appends Drawing1_OptModel1, the base name with 1 after it, and makes that entry current
  // while the first stays listed.
  EXPECT_TRUE(
      has(shown[1], "combo 1138 IDC_OPT_MODEL_LIST \"Drawing1_OptModel1\" [Drawing1_OptModel|*Drawing1_OptModel1]"))
      << shown[1];
  EXPECT_TRUE(has(shown[1], "Model (image 1)")) << "a Concept entry shows the Concept image";
  // Reopened: the Concept model is kept, current, and shows its type as text only.
  EXPECT_TRUE(has(shown[2], "static 1539 IDC_OPT_MODEL_TYPE_TEXT \" Concept Optimization\"\n")) << shown[2];
  // Setting the combo's text renames the current entry in place: Drawing1_OptModel1 becomes
  // Renamed, and the other entry is kept.
  EXPECT_TRUE(has(shown[3], "combo 1138 IDC_OPT_MODEL_LIST \"Renamed\" [Drawing1_OptModel|*Renamed]")) << shown[3];
  // Remove has already taken Renamed off the open sheet's list. The Cancel that follows leaves the
  // drawing as it was, so the next pass removes Renamed again and confirms with OK.
  EXPECT_TRUE(has(shown[4], "combo 1138 IDC_OPT_MODEL_LIST \"Drawing1_OptModel\" [*Drawing1_OptModel]")) << shown[4];
  // Removed by OK; UNDO of that command brings it back.
  EXPECT_TRUE(has(shown[5], "[*Drawing1_OptModel]")) << shown[5];
  // Only the name's presence is checked here, not which entry is current.
  EXPECT_TRUE(has(shown[6], "Renamed")) << shown[6];
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
}

// One sheet is refused three times: a name equal to an existing one but for letter case, a name
// with a space, and an empty name. Each message box is closed by the @click IDOK after it, and the
// sheet stays open for the next try.
TEST(OptModelScript, NamesTheDrawingCannotFileAreRefusedOnLeaving) {
  TempDir dir;
  const ProgramRun r = run(dir,
                           "CAEP_OPT_MODEL\n"
                           "@click IDOK\n"
                           "CAEP_OPT_MODEL\n"
                           "@click IDC_OPT_MODEL_ADD\n"
                           "@set IDC_OPT_MODEL_LIST DRAWING1_optmodel\n"
                           "@click IDOK\n"
                           "@show\n"
                           "@click IDOK\n"
                           "@set IDC_OPT_MODEL_LIST \"two words\"\n"
                           "@show\n"
                           "@click IDOK\n"
                           "@set IDC_OPT_MODEL_LIST \"\"\n"
                           "@click IDOK\n"
                           "@show\n"
                           "@click IDOK\n"
                           "@show\n"
                           "@click IDCANCEL\n"
                           "CAEP_OPT_MODEL\n"
                           "@show\n"
                           "@click IDCANCEL\n");
  // The last refusal is left standing by Cancel: its OK is the one failed line.
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_TRUE(has(r.output, "the window was left with what it refused here: Invalid name.")) << r.output;
  EXPECT_TRUE(has(r.output, "cadhost: 1 line(s) failed:\n  line ")) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 5u) << r.output;
  // DRAWING1_optmodel differs from Drawing1_OptModel only in case and is still refused, so names
  // are compared without regard to case. The quotes come escaped in the shown text.
  EXPECT_TRUE(has(shown[0], "Another optimization model is named \\\"DRAWING1_optmodel\\\"")) << shown[0];
  // The name with a space is refused as soon as it is set, before any OK on the sheet.
  EXPECT_TRUE(has(shown[1], "Invalid name.")) << shown[1];
  EXPECT_TRUE(has(shown[2], "Invalid name.")) << "an empty name is refused on OK";
  // After the empty name's message box closes, the combo still holds the empty text: the sheet
  // keeps what it refused, and the Cancel after it leaves it there.
  EXPECT_TRUE(has(shown[3], "combo 1138 IDC_OPT_MODEL_LIST \"\"")) << "the sheet stays";
  EXPECT_TRUE(has(shown[4], "combo 1138 IDC_OPT_MODEL_LIST \"Drawing1_OptModel\" [*Drawing1_OptModel]"))
      << "Cancel made nothing";
}

// A model renamed on the page is filed under its new name only: the old name is free for a new
// model, and removing the renamed one removes it from the saved drawing too.
TEST(OptModelScript, ARenamedModelIsFiledUnderItsNewNameOnly) {
  // drawing1_OPTMODEL matches the old name Drawing1_OptModel but for case, so its acceptance shows
  // that the rename freed that name. The two reopens check that the saved drawing holds both new
  // names and then, after Remove, only drawing1_OPTMODEL.
  TempDir dir;
  const ProgramRun r = run(dir,
                           "CAEP_OPT_MODEL\n"
                           "@click IDOK\n"
                           "CAEP_OPT_MODEL\n"
                           "@set IDC_OPT_MODEL_LIST Renamed\n"
                           "@click IDOK\n"
                           "CAEP_OPT_MODEL\n"
                           "@click IDC_OPT_MODEL_ADD\n"
                           "@set IDC_OPT_MODEL_LIST drawing1_OPTMODEL\n"
                           "@click IDOK\n" +
                               kestrum::test::reopenLines("one.dwg") +
                               "CAEP_OPT_MODEL\n"
                               "@show\n"
                               "@select IDC_OPT_MODEL_LIST Renamed\n"
                               "@click IDC_OPT_MODEL_REMOVE\n"
                               "@click IDOK\n" +
                               kestrum::test::reopenLines("two.dwg") +
                               "CAEP_OPT_MODEL\n"
                               "@show\n"
                               "@click IDCANCEL\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // A duplicate would have brought this message up on the Add pass, as in the test above.
  EXPECT_FALSE(has(r.output, "Another optimization model is named")) << "the old name was free\n" << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 2u) << r.output;
  EXPECT_TRUE(has(shown[0], "[Renamed|*drawing1_OPTMODEL]")) << shown[0];
  EXPECT_TRUE(has(shown[1], "combo 1138 IDC_OPT_MODEL_LIST \"drawing1_OPTMODEL\" [*drawing1_OPTMODEL]")) << shown[1];
}

// The first CAEP_OPT_OBJECTIVE runs before any optimisation model exists. No @ line follows it and
// the run still exits with 0, so it takes none of the lines after it. Nine @show lines give the
// nine windows checked below, in order.
TEST(OptObjectiveScript, ObjectivesOfBothKindsAreCommittedAndCancelChangesNothing) {
  TempDir dir;
  const ProgramRun r = run(dir,
                           "CAEP_OPT_OBJECTIVE\n"
                           "CAEP_OPT_MODEL\n"
                           "@click IDOK\n"
                           "CAEP_OPT_OBJECTIVE\n"
                           "@show\n"
                           "@select IDC_OPT_OBJ_RESPONSE frequency\n"
                           "@show\n"
                           "@select IDC_SHEET_TABS Input\n"
                           "@show\n"
                           "@click IDOK\n"
                           "@show\n"
                           "@click IDOK\n"
                           "@show\n"
                           "@click IDCANCEL\n"
                           "CAEP_OPT_OBJECTIVE\n"
                           "@check IDC_OPT_OBJ_SECOND on\n"
                           "@select IDC_OPT_OBJ_RESPONSE volume\n"
                           "@click IDOK\n" +
                               kestrum::test::reopenLines("opt.dwg") +
                               "CAEP_OPT_OBJECTIVE\n"
                               "@show\n"
                               "@click IDCANCEL\n"
                               "CAEP_OPT_MODEL_TOPO\n"
                               "@click IDC_OPT_MODEL_ADD\n"
                               "@click IDOK\n"
                               "CAEP_OPT_OBJECTIVE_TOPO\n"
                               "@show\n"
                               "@set IDC_OPT_OBJ_TARGET 150\n"
                               "@click IDOK\n"
                               "@show\n"
                               "@click IDOK\n"
                               "@set IDC_OPT_OBJ_TARGET 80\n"
                               "@click IDOK\n"
                               "CAEP_OPT_OBJECTIVE_TOPO\n"
                               "@show\n"
                               "@click IDCANCEL\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 9u) << r.output;
  // mass starts as the chosen response; the mode edit holds 1 and cannot be edited.
  EXPECT_TRUE(has(shown[0], "list 1151 IDC_OPT_OBJ_RESPONSE \"\" [*mass|volume|frequency|load factor]")) << shown[0];
  EXPECT_TRUE(has(shown[0], "edit 1152 IDC_OPT_OBJ_MODE \"1\" disabled")) << shown[0];
  // Choosing frequency adds an Input page after the Objective page, each with its own image index.
  EXPECT_TRUE(has(shown[1], "[*Objective (image 0)|Input (image 1)]")) << "frequency adds the Input page";
  EXPECT_TRUE(has(shown[2], "combo 1017 IDC_OPT_OBJ_RESULT_SETS \"no valid result sets defined\"")) << shown[2];
  // With no result set defined, OK is refused for frequency. After its message box is closed, the
  // sheet comes back on the Input page, where the set would be chosen.
  EXPECT_TRUE(has(shown[3], "The selected response requires a result set.")) << shown[3];
  EXPECT_TRUE(has(shown[4], "page 915 \"Input\"")) << "the sheet shows again on the Input page";
  // Kept through save and reopen.
  EXPECT_TRUE(has(shown[5], "radio 1517 IDC_OPT_OBJ_SECOND \"M&aximize\" checked")) << shown[5];
  EXPECT_TRUE(has(shown[5], "[mass|*volume|frequency|load factor]")) << shown[5];
  // The concept objective's target starts at 75. A target of 150 is refused as outside 1 to 100;
  // after its message box, 80 is accepted and is what the next sheet shows.
  EXPECT_TRUE(has(shown[6], "edit 1518 IDC_OPT_OBJ_TARGET \"75\"")) << shown[6];
  EXPECT_TRUE(has(shown[7], "between 1 and 100")) << shown[7];
  EXPECT_TRUE(has(shown[8], "edit 1518 IDC_OPT_OBJ_TARGET \"80\"")) << shown[8];
}

}  // namespace
