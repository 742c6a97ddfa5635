// The Explorer's actions on optimisation objects in the host program, driven by "@" lines on the
// cantilever plate whose thickness is the "Designer" global T, after a real shape run: Properties
// opens each object's own dialog and Cancel leaves the saved drawing byte-identical; Delete takes
// the object with what hangs on it and U brings all back; a graph entry opens its graph; the
// results sheet's "Ad&vanced..." opens the full optimisation result sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../opt/cantilever_plate_study.h"
#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::shownWindows;
using kestrum::test::TempDir;

// The cantilever plate's shape study, saved as plate.dwg.
std::string PlateStudy(std::initializer_list<const char*> modules = {}) {
  return kestrum::test::CantileverPlateStudy(kestrum::test::arxLoadLines(modules)) + "SAVEAS plate.dwg\n";
}

// The study solved: the run OptResults1 ends with its design cycles.
std::string SolvedPlate(std::initializer_list<const char*> modules = {}) {
  return PlateStudy(modules) + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\n";
}

// A design constraint on the loaded face, made after the run (a shape run does not read stresses).
const char kLimit[] =
    "CAEP_OPT_CONSTRAINT\n"
    "@set IDC_OPT_CON_NAME Limit\n"
    "@set IDC_OPT_CON_LIMIT 250\n"
    "@select IDC_SHEET_TABS Geometry\n"
    "@click IDC_GEOM_FACE\n"
    "cantilever/outer/right\n"
    "@click IDOK\n";

const char kModel[] = "plate/Drawing1_OptModel*";

// The part of `output` after the first occurrence of `mark` from `from` on, up to the next prompt.
std::string after(const std::string& output, const std::string& mark, std::size_t from = 0) {
  const std::size_t start = output.find(mark, from);
  if (start == std::string::npos) return "";
  const std::size_t end = output.find("\nCommand:", start + mark.size());
  return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Properties of one tab item: the lines run before the drawing is saved the first time, the item,
// how its dialog is left, and texts the dialog shows.
struct PropertiesRow {
  const char* kind;
  std::string before;
  std::string path;
  const char* leave;
  std::vector<const char*> shown;
};

// Each row's Properties between two copies of the drawing, b<i>.dwg and a<i>.dwg.
std::string PropertiesLines(const std::vector<PropertiesRow>& rows) {
  std::string lines;
  for (std::size_t i = 0; i < rows.size(); ++i)
    lines += rows[i].before + "@savecopy b" + std::to_string(i) + ".dwg\n@rclick IDC_EXPLORER_TREE \"" + rows[i].path +
             "\"\n@menu Properties...\n@show\n" + rows[i].leave + "@savecopy a" + std::to_string(i) + ".dwg\n";
  return lines;
}

// Each row's dialog showed its texts, and the drawing was saved byte-identical around it.
void ExpectPropertiesRows(const TempDir& dir, const ProgramRun& r, const std::vector<PropertiesRow>& rows) {
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), rows.size()) << r.output;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].kind);
    for (const char* text : rows[i].shown) EXPECT_TRUE(has(shown[i], text)) << text << "\n" << shown[i];
    const std::string before = kestrum::test::readFile(dir / ("b" + std::to_string(i) + ".dwg"));
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(before == kestrum::test::readFile(dir / ("a" + std::to_string(i) + ".dwg")))
        << "the drawing is byte-identical";
  }
}

// Delete of one tab item: tab lines absent after Delete, present again after U, and present after
// Delete.
struct DeleteRow {
  const char* kind;
  std::string path;
  std::vector<const char*> gone;
  std::vector<const char*> back;
  std::vector<const char*> kept;
};

// Each row's Delete and U, the tab listed after each (the listing is no command of the add-in, so
// U undoes the Delete).
std::string DeleteLines(const std::vector<DeleteRow>& rows) {
  std::string lines;
  for (const DeleteRow& row : rows)
    lines += "@select IDC_EXPLORER_TREE \"" + row.path +
             "\"\n@key IDC_EXPLORER_TREE Delete\nBROWSERTABS show\nU\nBROWSERTABS show\n";
  return lines;
}

void ExpectDeleteRows(const ProgramRun& r, const std::vector<DeleteRow>& rows) {
  std::size_t at = 0;
  for (const DeleteRow& row : rows) {
    SCOPED_TRACE(row.kind);
    at = r.output.find("Command: @key IDC_EXPLORER_TREE Delete", at + 1);
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string deleted = after(r.output, "Command: BROWSERTABS show", at);
    const std::size_t undo = r.output.find("Command: U\n", at);
    ASSERT_NE(undo, std::string::npos) << r.output;
    EXPECT_TRUE(has(r.output.substr(undo, 100), "FEA_EXPLORER undone")) << r.output.substr(undo, 100);
    const std::string undone = after(r.output, "Command: BROWSERTABS show", undo);
    for (const char* line : row.gone) EXPECT_FALSE(has(deleted, line)) << line << "\n" << deleted;
    for (const char* line : row.back) EXPECT_TRUE(has(undone, line)) << line << "\n" << undone;
    for (const char* line : row.kept) EXPECT_TRUE(has(deleted, line)) << line << "\n" << deleted;
  }
}

// Properties of each kind of optimisation object (and of the simulation model) shows that
// object's dialog; leaving it without OK changes nothing in the drawing.
TEST(ExplorerOptScript, PropertiesShowEachObjectsDialogAndCancelChangesNothing) {
  const std::string model = kModel;
  const std::string openRun = "@dblclick IDC_EXPLORER_TREE \"" + model + "/OptResults1\"\n";
  const std::vector<PropertiesRow> rows = {
      {"simulation model",
       "",
       "plate/Plate*",
       "@click IDCANCEL\n",
       {"dialog 276 \"Simulation Type\"", "radio 1112 IDC_TYPE_STRESS \"&Stress\" checked"}},
      {"result set",
       "",
       model + "/StressResultSet1",
       "@click IDCANCEL\n",
       {"dialog 283 \"Modify Result Set\"", "*StressResultSet1 [icon 152]",
        "combo 1485 IDC_OPT_RESULT_SET_TYPE \"Stress\""}},
      {"design variable",
       "",
       "plate/Design Variables/T",
       "@key IDCANCEL Escape\n",
       {"dialog \"Modify Design Variable\"", "static 1097 IDC_OPT_VAR_FIXED_NAME \" T\"",
        "edit 1015 IDC_OPT_VAR_UPPER \"30.0\"", "edit 1016 IDC_OPT_VAR_LOWER \"5.00\""}},
      {"objective",
       "",
       model + "/Objective",
       "@click IDCANCEL\n",
       {"dialog \"Modify Objective Function\"", "list 1151 IDC_OPT_OBJ_RESPONSE \"\" [*mass|"}},
      {"design constraint",
       "",
       model + "/Design Constraints/Limit",
       "@click IDCANCEL\n",
       {"dialog \"Modify Design Constraint\"", "edit 1030 IDC_OPT_CON_NAME \"Limit\"",
        "edit 1083 IDC_OPT_CON_LIMIT \"250\""}},
      {"optimisation result set",
       "",
       model + "/OptResults1",
       "@click IDOK\n",
       {"dialog 286 \"Shape Optimization Completed\"", "static 1631 IDC_OPT_DONE_NAME \" OptResults1\"",
        "Number of design cycles: 2.", "list 1017 IDC_OPT_DONE_VARIABLES \"\" [T  5.000 mm]"}},
      {"history entry",
       openRun,
       model + "/OptResults1*/Design History",
       "@click IDCANCEL\n",
       {"dialog \"Shape Optimization Results\"", "[*History (image 0)|", "page 287 \"History\""}},
      {"sensitivity entry",
       "",
       model + "/OptResults1*/Design Sensitivity",
       "@click IDCANCEL\n",
       {"dialog \"Shape Optimization Results\"", "|*Sensitivity (image 1)|"}},
      {"local-trend entry",
       "",
       model + "/OptResults1*/Design Local Trend",
       "@click IDCANCEL\n",
       {"dialog \"Shape Optimization Results\"", "|*Local Trend (image 2)]"}},
  };
  TempDir dir;
  // The first save after a run files its data; the rows compare saves made after that one.
  const ProgramRun r =
      runHostScript(dir, SolvedPlate() + kLimit + "@savecopy settled.dwg\n" + PropertiesLines(rows) + "QUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(has(r.output, "Shape optimization OptResults1 ended: converged")) << r.output;
  ExpectPropertiesRows(dir, r, rows);
  EXPECT_FALSE(has(r.output, "; ignored")) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  EXPECT_FALSE(has(r.output, "not available yet")) << r.output;
}

// A drawing just opened links its objectives and constraints to their models at its first
// command; Properties in the tab before any command still shows their sheets.
TEST(ExplorerOptScript, PropertiesRightAfterOpeningShowTheObjectiveAndConstraintSheets) {
  TempDir dir;
  const ProgramRun r =
      runHostScript(dir, PlateStudy() + kLimit + kestrum::test::resaveAndReopenLines("plate.dwg") +
                             "@rclick IDC_EXPLORER_TREE \"plate/Drawing1_OptModel*/Objective\"\n"
                             "@menu Properties...\n"
                             "@show\n"
                             "@click IDCANCEL\n"
                             "@rclick IDC_EXPLORER_TREE \"plate/Drawing1_OptModel*/Design Constraints/Limit\"\n"
                             "@menu Properties...\n"
                             "@show\n"
                             "@click IDCANCEL\n"
                             "QUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 2u) << r.output;
  EXPECT_TRUE(has(shown[0], "dialog \"Modify Objective Function\"")) << shown[0];
  EXPECT_TRUE(has(shown[1], "dialog \"Modify Design Constraint\"")) << shown[1];
  EXPECT_TRUE(has(shown[1], "edit 1030 IDC_OPT_CON_NAME \"Limit\"")) << shown[1];
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
}

// OK on a variable's or a constraint's sheet relabels its item: an open variable keeps its mark
// after the sheet replaced it, a renamed constraint shows its new name; the values are kept.
TEST(ExplorerOptScript, OkOnAVariableOrConstraintSheetRelabelsItsItem) {
  TempDir dir;
  const ProgramRun r =
      runHostScript(dir, PlateStudy() + kLimit +
                             "@rclick IDC_EXPLORER_TREE \"plate/Design Variables/T\"\n"
                             "@menu Open\n"
                             "@rclick IDC_EXPLORER_TREE \"plate/Design Variables/T*\"\n"
                             "@menu Properties...\n"
                             "@set IDC_OPT_VAR_UPPER 25\n"
                             "@click IDOK\n"
                             "BROWSERTABS show\n"
                             "@rclick IDC_EXPLORER_TREE \"plate/Drawing1_OptModel*/Design Constraints/Limit\"\n"
                             "@menu Properties...\n"
                             "@set IDC_OPT_CON_NAME Cap\n"
                             "@click IDOK\n"
                             "BROWSERTABS show\n"
                             "@rclick IDC_EXPLORER_TREE \"plate/Design Variables/T*\"\n"
                             "@menu Properties...\n"
                             "@show\n"
                             "@click IDCANCEL\n"
                             "QUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::size_t edited = r.output.find("Command: BROWSERTABS show");
  ASSERT_NE(edited, std::string::npos) << r.output;
  const std::string variable = after(r.output, "Command: BROWSERTABS show", edited);
  EXPECT_TRUE(has(variable, "T* [icon 278]")) << variable;
  const std::string constraint = after(r.output, "Command: BROWSERTABS show", edited + 1);
  EXPECT_TRUE(has(constraint, "Cap [icon 279]")) << constraint;
  EXPECT_FALSE(has(constraint, "Limit")) << constraint;
  EXPECT_TRUE(has(constraint, "T* [icon 278]")) << constraint;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 1u) << r.output;
  EXPECT_TRUE(has(shown[0], "edit 1015 IDC_OPT_VAR_UPPER \"25.0\"")) << shown[0];
  EXPECT_FALSE(has(r.output, "; ignored")) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
}

// Properties of a result set under a closed optimisation model make that model current first; the
// tab shows it marked even when the result set's dialog is cancelled.
TEST(ExplorerOptScript, PropertiesOfAResultSetMakeItsClosedModelCurrent) {
  TempDir dir;
  const ProgramRun r = runHostScript(dir, PlateStudy() +
                                              "@rclick IDC_EXPLORER_TREE \"plate/Drawing1_OptModel*\"\n"
                                              "@menu Close\n"
                                              "BROWSERTABS show\n"
                                              "@rclick IDC_EXPLORER_TREE \"plate/Drawing1_OptModel/StressResultSet1\"\n"
                                              "@menu Properties...\n"
                                              "@show\n"
                                              "@click IDCANCEL\n"
                                              "BROWSERTABS show\n"
                                              "QUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::size_t closed = r.output.find("Command: BROWSERTABS show");
  ASSERT_NE(closed, std::string::npos) << r.output;
  EXPECT_TRUE(has(after(r.output, "Command: BROWSERTABS show", closed), "Drawing1_OptModel [icon 276]")) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 1u) << r.output;
  EXPECT_TRUE(has(shown[0], "dialog 283 \"Modify Result Set\"")) << shown[0];
  const std::string reopened = after(r.output, "Command: BROWSERTABS show", closed + 1);
  EXPECT_TRUE(has(reopened, "Drawing1_OptModel* [icon 276]")) << reopened;
  EXPECT_FALSE(has(r.output, "; ignored")) << r.output;
}

// Delete takes the object and what hangs on it (an emptied folder, the simulation model a run made
// for its designs); U brings it all back.
TEST(ExplorerOptScript, DeleteTakesTheObjectWithItsCascadeAndUndoBringsItBack) {
  const std::string model = kModel;
  const std::vector<DeleteRow> rows = {
      {"design variable",
       "plate/Design Variables/T",
       {"Design Variables [icon 277]"},
       {"+Design Variables [icon 277]"},
       {"Drawing1_OptModel* [icon 276]"}},
      {"design constraint",
       model + "/Design Constraints/Limit",
       {"Design Constraints [icon 283]"},
       {"+Design Constraints [icon 283]"},
       {"Objective [icon 280]"}},
      // A second model left behind would be listed at the root.
      {"optimisation result set",
       model + "/Empty",
       {"Empty [icon 281]", "Empty shape"},
       {"+Empty [icon 281]"},
       {"OptResults1 [icon 281]", "Kept* [icon 281]"}},
      {"optimisation model",
       model,
       {"Drawing1_OptModel", "Empty shape", "StressResultSet1", "OptResults1"},
       {"Drawing1_OptModel* [icon 276]", "+Empty [icon 281]", "+OptResults1 [icon 281]"},
       {"Plate* [icon 275]", "+Design Variables [icon 277]"}},
  };
  TempDir dir;
  const ProgramRun r =
      runHostScript(dir, SolvedPlate({"opt_module"}) + "OPTEMPTYRUN\n" + kLimit + DeleteLines(rows) + "QUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(has(r.output, "The runs Kept and Empty are filed.")) << r.output;
  ExpectDeleteRows(r, rows);
  EXPECT_FALSE(has(r.output, "; ignored")) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
}

// The history entry's Properties open the graph sheet on its History page, whose "&Graph" draws the
// chosen history; opening the entry draws the remembered one again in a graph window. The results
// sheet's "Ad&vanced..." opens the full sheet over the same run.
TEST(ExplorerOptScript, TheHistoryEntryOpensItsGraphAndAdvancedOpensTheFullSheet) {
  TempDir dir;
  const std::string entry = std::string(kModel) + "/OptResults1";
  const ProgramRun r = runHostScript(dir, SolvedPlate() + "@rclick IDC_EXPLORER_TREE \"" + entry +
                                              "/Design History\"\n"
                                              "@menu Properties...\n"
                                              "@show\n"
                                              "@click IDC_OPT_GRAPH_OBJECTIVE\n"
                                              "@click IDC_OPT_GRAPH_BUTTON\n"
                                              "@click IDCANCEL\n"
                                              "WINDOWS list\n"
                                              "@click IDCANCEL\n"
                                              "@dblclick IDC_EXPLORER_TREE \"" +
                                              entry +
                                              "*/Design History\"\n"
                                              "WINDOWS list\n"
                                              "@png history.png\n"
                                              "@click IDCANCEL\n"
                                              "CAEP_OPT_RES_TAB\n"
                                              "@click IDOK\n"
                                              "@click IDC_RES_ADVANCED\n"
                                              "@show\n"
                                              "@click IDCANCEL\n"
                                              "@click IDCANCEL\n"
                                              "QUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 2u) << r.output;
  // Properties: the sheet on the entry's page over the run.
  EXPECT_TRUE(has(shown[0], "dialog \"Shape Optimization Results\"")) << shown[0];
  EXPECT_TRUE(has(shown[0], "[*History (image 0)|")) << shown[0];
  // "&Graph" drew the objective's history; the Open drew it again from what the sheet remembered.
  const std::size_t graphed = r.output.find("Command: WINDOWS list");
  ASSERT_NE(graphed, std::string::npos) << r.output;
  EXPECT_TRUE(has(after(r.output, "Top-level windows", graphed), "\"Objective History\" shown")) << r.output;
  const std::size_t opened = r.output.find("Command: WINDOWS list", graphed + 1);
  ASSERT_NE(opened, std::string::npos) << r.output;
  EXPECT_EQ(kestrum::test::countOf(after(r.output, "Top-level windows", opened), "\"Objective History\""), 2)
      << r.output.substr(opened);
  EXPECT_GT(std::filesystem::file_size(dir / "history.png"), 1000u) << r.output;
  // "Ad&vanced..." on the results sheet's Graphs page: the full sheet with its three pages.
  EXPECT_TRUE(has(shown[1], "dialog \"Shape Optimization Results\"")) << shown[1];
  EXPECT_TRUE(has(shown[1], "[*History (image 0)|Sensitivity (image 1)|Local Trend (image 2)]")) << shown[1];
  EXPECT_TRUE(has(shown[1], "page 287 \"History\"")) << shown[1];
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
}

// Closing a run and opening it again starts its graph pages afresh: the objective chosen before is
// forgotten, and the history's first choice (the design constraints, of which the run has none)
// draws nothing.
TEST(ExplorerOptScript, ClosingAndOpeningARunForgetsTheGraphChoices) {
  TempDir dir;
  const std::string entry = std::string(kModel) + "/OptResults1";
  const ProgramRun r = runHostScript(dir, SolvedPlate() + "@rclick IDC_EXPLORER_TREE \"" + entry +
                                              "/Design History\"\n"
                                              "@menu Properties...\n"
                                              "@click IDC_OPT_GRAPH_OBJECTIVE\n"
                                              "@click IDC_OPT_GRAPH_BUTTON\n"
                                              "@click IDCANCEL\n"
                                              "@click IDCANCEL\n"
                                              "@rclick IDC_EXPLORER_TREE \"" +
                                              entry +
                                              "*\"\n"
                                              "@menu Close\n"
                                              "@dblclick IDC_EXPLORER_TREE \"" +
                                              entry +
                                              "/Design History\"\n"
                                              "BROWSERTABS show\n"
                                              "WINDOWS list\n"
                                              "QUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // Opened again: the run is current, and no graph window is up.
  EXPECT_TRUE(has(after(r.output, "Command: BROWSERTABS show"), "OptResults1* [icon 281]")) << r.output;
  const std::string windows = after(r.output, "Top-level windows");
  EXPECT_TRUE(has(windows, "\"Objective History\" hidden")) << windows;
  EXPECT_FALSE(has(windows, "\"Objective History\" shown")) << windows;
  EXPECT_FALSE(has(r.output, "; ignored")) << r.output;
}

// A Concept model of the plate with a hole: a 50 % target, a control on the hole's side and two
// runs from the test module, "Kept" (current) and "Empty", whose second model is "Empty shape".
std::string ConceptStudy() {
  return kestrum::test::arxLoadLines({"opt_module"}) +
         "PART plate_with_hole\n"
         "CAEP_MODEL\n"
         "@click IDOK\n"
         "CAEP_OPT_MODEL_TOPO\n"
         "@click IDOK\n"
         "CAEP_OPT_OBJECTIVE_TOPO\n"
         "@set IDC_OPT_OBJ_TARGET 50\n"
         "@click IDOK\n"
         "CAEP_OPT_CONSTRAINT_TOPO\n"
         "@select IDC_SHEET_TABS Geometry\n"
         "@click IDC_GEOM_FACE\n"
         "plate/hole1/side\n"
         "@click IDOK\n"
         "OPTEMPTYRUN\n"
         "SAVEAS c.dwg\n";
}

// The Concept kinds: Properties of the control, the objective and a run that has no data show the
// control's sheet, the objective's sheet and the message naming what is missing, and leave the
// drawing as it was; Delete of the control, the run and the model take them (the run's second
// model with it) and U brings them back.
TEST(ExplorerOptScript, ConceptControlsObjectiveAndRunsHaveTheirPropertiesAndDelete) {
  const std::vector<PropertiesRow> properties = {
      {"control",
       "",
       "c/Drawing1_OptModel*/Concept Controls/control1",
       "@click IDCANCEL\n",
       {"dialog \"Modify Concept Control\"", "edit 1030 IDC_OPT_CON_NAME \"control1\""}},
      {"objective",
       "",
       "c/Drawing1_OptModel*/Objective",
       "@key IDCANCEL Escape\n",
       {"dialog \"Modify Objective Function\"", "page 866 \"Objective\"", "edit 1518 IDC_OPT_OBJ_TARGET \"50\""}},
      {"run without data",
       "",
       "c/Drawing1_OptModel*/Empty",
       "@click IDOK\n",
       {"message box \"Kestrum Inside\" \"The current optimization result set in the current optimization model "
        "has not been initialized.\""}},
  };
  const std::vector<DeleteRow> deletions = {
      {"control",
       "c/Drawing1_OptModel*/Concept Controls/control1",
       {"Concept Controls"},
       {"+Concept Controls"},
       {"Drawing1_Model* [icon 275]"}},
      // A second model left behind would be listed at the root.
      {"run", "c/Drawing1_OptModel*/Empty", {"Empty"}, {"+Empty [icon 466]"}, {"Drawing1_Model* [icon 275]"}},
      {"model",
       "c/Drawing1_OptModel*",
       {"Drawing1_OptModel", "Empty shape"},
       {"Drawing1_OptModel* [icon 464]"},
       {"Drawing1_Model* [icon 275]"}},
  };
  TempDir dir;
  const ProgramRun r =
      runHostScript(dir, ConceptStudy() + PropertiesLines(properties) + DeleteLines(deletions) + "QUIT\nN\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(has(r.output, "The runs Kept and Empty are filed.")) << r.output;
  ExpectPropertiesRows(dir, r, properties);
  ExpectDeleteRows(r, deletions);
  EXPECT_FALSE(has(r.output, "; ignored")) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
}

}  // namespace

// Opening an ended run's job reads its results, then the completed dialog says how the run ended:
// keeping the run keeps it listed, discarding it takes it from the model. Either way the job goes.
TEST(ExplorerOptScript, OpeningAnEndedRunsJobShowsHowItEndedAndADiscardedRunGoes) {
  struct Choice {
    const char* name;
    const char* click;
    bool kept;
  };
  for (const Choice& choice :
       {Choice{"keep", "IDC_OPT_DONE_KEEP", true}, Choice{"discard", "IDC_OPT_DONE_DISCARD", false}}) {
    SCOPED_TRACE(choice.name);
    TempDir dir;
    const ProgramRun r =
        runHostScript(dir, SolvedPlate() + "@dblclick IDC_EXPLORER_TREE \"" + kModel +
                               "/Analysis Job Drawing1_OptModelJob1: Completed\"\n@show\n" + "@click " + choice.click +
                               "\n@click IDOK\nBROWSERTABS show\nQUIT\nN\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> shown = shownWindows(r.output);
    ASSERT_FALSE(shown.empty()) << r.output;
    EXPECT_TRUE(has(shown.front(), "Number of design cycles:")) << shown.front();
    const std::string tab = after(r.output, "Command: BROWSERTABS show");
    EXPECT_EQ(has(tab, "OptResults1"), choice.kept) << tab;
    EXPECT_FALSE(has(tab, "Analysis Job Drawing1_OptModelJob1")) << tab;
    EXPECT_FALSE(has(r.output, "; ignored")) << r.output;
  }
}
