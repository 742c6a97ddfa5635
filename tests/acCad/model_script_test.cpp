// "CAEP_MODEL" in the host program, driven by a script as a user drives it: the first model of a
// drawing with its unit, kept through save and reopen, a created model taken back by U, and the
// warning when the unit is left unchosen.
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

TEST(ModelScript, TheModelItsSetsAndUnitAreKeptAndACreatedModelIsUndone) {
  TempDir dir;
  const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() +
                                                "PART plate_with_hole\n"
                                                "CAEP_MODEL\n"
                                                "@show\n"
                                                "@select IDC_MODEL_UNIT millimeter\n"
                                                "@check IDC_TYPE_BUCKLING on\n"
                                                "@click IDOK\n" +
                                                kestrum::test::reopenLines("plate.dwg") +
                                                "CAEP_MODEL\n"
                                                "@show\n"
                                                "@check IDC_MODEL_NEW on\n"
                                                "@set IDC_MODEL_NAME Second\n"
                                                "@check IDC_TYPE_HEAT on\n"
                                                "@click IDOK\n"
                                                "U\n"
                                                "REDO\n"
                                                "CAEP_MODEL\n"
                                                "@show\n"
                                                "@click IDCANCEL\n"
                                                "UNDO 2\n"
                                                "CAEP_MODEL\n"
                                                "@show\n"
                                                "@click IDCANCEL\n"
                                                "QUIT\n"
                                                "No\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> shown = shownWindows(run.output);
  ASSERT_EQ(shown.size(), 4u) << run.output;

  // A new drawing: the proposed model under New with stress, and the unit row.
  EXPECT_TRUE(has(shown[0], "edit 1101 IDC_MODEL_NAME \"Drawing1_Model\" focus")) << shown[0];
  EXPECT_TRUE(has(shown[0], "radio 1103 IDC_MODEL_NEW \"&New\" checked")) << shown[0];
  EXPECT_TRUE(has(shown[0], "radio 1112 IDC_TYPE_STRESS \"&Stress\" checked")) << shown[0];
  EXPECT_TRUE(has(shown[0], "combo 1117 IDC_MODEL_UNIT \"meter\" [*meter|centimeter|millimeter|inch|foot]"))
      << shown[0];

  // Reopened: the buckling model and its sets are current; the unit is chosen, so no unit row.
  EXPECT_TRUE(has(shown[1], "combo 1100 IDC_MODEL_LIST \"Drawing1_Model\" [*Drawing1_Model]")) << shown[1];
  EXPECT_TRUE(has(shown[1], "combo 1104 IDC_LOAD_SET_LIST \"Drawing1_LS\" [*Drawing1_LS]")) << shown[1];
  EXPECT_TRUE(has(shown[1], "combo 1108 IDC_RESTRAINT_SET_LIST \"Drawing1_RS\" [*Drawing1_RS]")) << shown[1];
  EXPECT_TRUE(has(shown[1], "radio 1114 IDC_TYPE_BUCKLING \"&Buckling\" checked")) << shown[1];
  EXPECT_TRUE(has(shown[1], "combo 1117 IDC_MODEL_UNIT \"\" [] hidden")) << shown[1];

  // The second model, taken back by U and brought again by REDO, is current; undoing its command
  // makes the first current again.
  EXPECT_TRUE(has(shown[2], "combo 1100 IDC_MODEL_LIST \"Second\" [Drawing1_Model|*Second]")) << shown[2];
  EXPECT_TRUE(has(shown[2], "radio 1115 IDC_TYPE_HEAT \"Heat &Transfer\" checked")) << shown[2];
  EXPECT_TRUE(has(shown[3], "combo 1100 IDC_MODEL_LIST \"Drawing1_Model\" [*Drawing1_Model]")) << shown[3];
  EXPECT_TRUE(has(shown[3], "radio 1114 IDC_TYPE_BUCKLING \"&Buckling\" checked")) << shown[3];
  EXPECT_FALSE(has(run.output, "General Error")) << run.output;
}

// The drawing's length unit is asked once. OK with its list untouched takes the first entry,
// metres, which for a part drawn in millimetres gives results a million times too small: the
// command line says so. A unit chosen, the first one included, is taken without a word; so is
// any unit the drawing already has. The Explorer's drawing-unit dialog asks the same way.
TEST(ModelScript, ALengthUnitLeftUnchosenIsTakenWithAWarning) {
  struct Row {
    const char* what;
    const char* lines;
    bool warned;
  };
  const Row rows[] = {
      {"model dialog, list untouched", "CAEP_MODEL\n@click IDOK\n", true},
      {"model dialog, millimetres chosen", "CAEP_MODEL\n@select IDC_MODEL_UNIT millimeter\n@click IDOK\n", false},
      {"model dialog, metres chosen", "CAEP_MODEL\n@select IDC_MODEL_UNIT meter\n@click IDOK\n", false},
      {"unit already chosen",
       "CAEP_MODEL\n@select IDC_MODEL_UNIT millimeter\n@click IDOK\nCAEP_MODEL\n@check IDC_MODEL_NEW on\n"
       "@set IDC_MODEL_NAME Second\n@click IDOK\n",
       false},
      {"Explorer's new model, list untouched",
       "CAEP_EXPLORER\n@rclick IDC_EXPLORER_TREE Drawing1\n@menu Simulation Model\n@click IDOK\n@click IDOK\n"
       "@menu Close\n",
       true},
      {"Explorer's new model, millimetres chosen",
       "CAEP_EXPLORER\n@rclick IDC_EXPLORER_TREE Drawing1\n@menu Simulation Model\n@click IDOK\n"
       "@select IDC_DRAWING_UNIT millimeter\n@click IDOK\n@menu Close\n",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const ProgramRun run = runHostScript(dir, kestrum::test::arxLoadLines() + "PART column\n" + row.lines +
                                                  "CAEP_MODEL\n@show\n@click IDCANCEL\nQUIT\nNo\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(has(run.output, "; ignored")) << run.output;
    // The unit is chosen either way: the dialog opens without its unit row.
    const std::vector<std::string> shown = shownWindows(run.output);
    ASSERT_FALSE(shown.empty()) << run.output;
    EXPECT_TRUE(has(shown.back(), "combo 1117 IDC_MODEL_UNIT \"\" [] hidden")) << shown.back();
    EXPECT_EQ(kestrum::test::countOf(run.output, "Warning: the length unit was not chosen, so it is meter"),
              row.warned ? 1 : 0)
        << run.output;
    if (row.warned) {
      EXPECT_TRUE(has(run.output, "a part drawn in millimetres gets stresses a million times too small")) << run.output;
    }
  }
}

// The names the dialog proposes come from the drawing's file name: a new model, load set and
// restraint set of "bracket.dwg" are bracket_Model, bracket_LS and bracket_RS, and once they exist
// the next ones take a number; a file name that is not a valid name (a blank) gives Model.
TEST(ModelScript, TheProposedNamesFollowTheDrawingsName) {
  struct Row {
    const char* drawing;
    const char* stem;
  };
  const Row rows[] = {{"bracket.dwg", "bracket"}, {"\"my part.dwg\"", "Model"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.drawing);
    TempDir dir;
    const ProgramRun run =
        runHostScript(dir, kestrum::test::arxLoadLines() + "PART column\nSAVEAS " + row.drawing +
                               "\nCAEP_MODEL\n@show\n@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
                               "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@check IDC_LOAD_SET_NEW on\n"
                               "@check IDC_RESTRAINT_SET_NEW on\n@show\n@click IDCANCEL\nQUIT\nNo\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> shown = shownWindows(run.output);
    ASSERT_EQ(shown.size(), 2u) << run.output;
    const std::string stem = row.stem;
    EXPECT_TRUE(has(shown[0], "edit 1101 IDC_MODEL_NAME \"" + stem + "_Model\"")) << shown[0];
    EXPECT_TRUE(has(shown[0], "edit 1105 IDC_LOAD_SET_NAME \"" + stem + "_LS\"")) << shown[0];
    EXPECT_TRUE(has(shown[0], "edit 1109 IDC_RESTRAINT_SET_NAME \"" + stem + "_RS\"")) << shown[0];
    EXPECT_TRUE(has(shown[1], "edit 1101 IDC_MODEL_NAME \"" + stem + "_Model1\"")) << shown[1];
    EXPECT_TRUE(has(shown[1], "edit 1105 IDC_LOAD_SET_NAME \"" + stem + "_LS1\"")) << shown[1];
    EXPECT_TRUE(has(shown[1], "edit 1109 IDC_RESTRAINT_SET_NAME \"" + stem + "_RS1\"")) << shown[1];
  }
}

}  // namespace
