// The Explorer in the host program as a person uses it: the tab in the browser (objects made from
// its context menu, Delete and U as one undo step, Enter and Esc, a refused label edit, the same
// tree after saving and reopening) and the Explorer dialog (Refresh, Close, and "Open File..."
// importing the shipped results pairs under a simulation model).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// The part of `output` after the first occurrence of `mark` up to the next "Command:" prompt.
std::string after(const std::string& output, const std::string& mark) {
  const std::size_t start = output.find(mark);
  if (start == std::string::npos) return "";
  const std::size_t end = output.find("\nCommand:", start + mark.size());
  return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
using kestrum::test::has;

TEST(ExplorerScript, TheTabMakesDeletesAndUndoesAndTheDialogShowsTheSameTree) {
  TempDir dir;
  const std::string script = kestrum::test::arxLoadLines() +
                             "NEW\n"
                             "SAVEAS bracket.dwg\n"
                             "@show\n"
                             "@rclick IDC_EXPLORER_TREE bracket\n@menu Simulation Model\n@click IDOK\n@click IDOK\n"
                             "@rclick IDC_EXPLORER_TREE bracket\n@menu Load Set\n@click IDOK\n"
                             "@rclick IDC_EXPLORER_TREE bracket\n@menu Restraint Set\n@click IDOK\n"
                             "BROWSERTABS show\n"
                             "@select IDC_EXPLORER_TREE bracket/bracket_LS*\n"
                             "@key IDC_EXPLORER_TREE Delete\n"
                             "BROWSERTABS show\n"
                             "U\n"
                             "BROWSERTABS show\n"
                             "@key IDC_EXPLORER_TREE Enter\n"
                             "@key IDC_EXPLORER_TREE Escape\n"
                             "BROWSERTABS show\n" +
                             kestrum::test::resaveAndReopenLines("bracket.dwg") +
                             "BROWSERTABS show\n"
                             "CAEP_EXPLORER\n"
                             "@show\n"
                             "@menu Refresh\n"
                             "@show\n"
                             "@menu Close\n"
                             "QUIT\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;

  // The new drawing's tab shows its root only.
  const std::string first = after(out, "Command: @show");
  EXPECT_TRUE(has(first, "page 408")) << first;
  EXPECT_TRUE(has(first, "bracket [icon 108]")) << first;
  EXPECT_FALSE(has(first, "bracket_Model")) << first;

  // The three objects, each made current (marked) with its icon.
  const std::string made = after(out, "Command: BROWSERTABS show");
  for (const char* line : {"bracket_Model* [icon 275]", "bracket_LS* [icon 110]", "bracket_RS* [icon 106]"})
    EXPECT_TRUE(has(made, line)) << line << "\n" << made;

  // Delete asks nothing and the set goes; U brings it back and the tab shows it again.
  const std::size_t deleted = out.find("Command: @key IDC_EXPLORER_TREE Delete");
  ASSERT_NE(deleted, std::string::npos) << out;
  const std::string afterDelete = after(out.substr(deleted), "Command: BROWSERTABS show");
  EXPECT_FALSE(has(afterDelete, "bracket_LS")) << afterDelete;
  EXPECT_TRUE(has(afterDelete, "bracket_RS*")) << afterDelete;
  const std::size_t undone = out.find("Command: U\n", deleted);
  ASSERT_NE(undone, std::string::npos) << out;
  EXPECT_TRUE(has(out.substr(undone, 200), "FEA_EXPLORER undone")) << out.substr(undone, 200);
  const std::string afterUndo = after(out.substr(undone), "Command: BROWSERTABS show");
  // The set was current when it was deleted, and is current again.
  EXPECT_TRUE(has(afterUndo, "bracket_LS* [icon 110]")) << afterUndo;
  EXPECT_TRUE(has(afterUndo, "bracket_Model* [icon 275]")) << afterUndo;

  // Enter and Esc leave the tab where it was.
  const std::size_t keys = out.find("Command: @key IDC_EXPLORER_TREE Escape");
  ASSERT_NE(keys, std::string::npos) << out;
  const std::string afterKeys = after(out.substr(keys), "Command: BROWSERTABS show");
  EXPECT_TRUE(has(afterKeys, "\"kS.Inside\" group MApiSys")) << afterKeys;
  EXPECT_TRUE(has(afterKeys, "bracket_Model* [icon 275]")) << afterKeys;
  EXPECT_FALSE(has(afterKeys, "Renamed")) << afterKeys;

  // Saved, closed and opened: the same objects in the tab and in the dialog.
  const std::size_t opened = out.find("Command: OPEN bracket.dwg");
  ASSERT_NE(opened, std::string::npos) << out;
  const std::string reopened = after(out.substr(opened), "Command: BROWSERTABS show");
  const std::string dialog = out.substr(out.find("dialog 234 \"Kestrum Inside Explorer\"", opened));
  // The current marks come back with the drawing.
  for (const char* object :
       {"bracket [icon 108]", "bracket_Model* [icon 275]", "bracket_LS* [icon 110]", "bracket_RS* [icon 106]"}) {
    EXPECT_TRUE(has(reopened, object)) << object << "\n" << reopened;
    EXPECT_TRUE(has(dialog, object)) << object << "\n" << dialog;
  }
  EXPECT_FALSE(has(out, "; ignored")) << "every line reached its window:\n" << out;
  EXPECT_FALSE(has(out, "General Error")) << out;
}

// The shipped example: three results pairs imported through the Explorer dialog's "Open File..."
// under a simulation model; each picture shows the quantity its analysis is judged by.
// The shipped results example with the build and data folders filled in, as ./run demo prepares it.
std::string ResultsScript() {
  const std::string script = kestrum::test::shippedScriptUpTo("data/demo/results.scr", "");
  return std::regex_replace(script, std::regex("@DATA@"), kestrum::test::sourcePath("data/results").string());
}

// The tab lets no model's label be edited: "@edit" on it is a failed line (the script ends with
// status 1) that says so, and the label stays.
TEST(ExplorerScript, AnEditOfALabelTheTabKeepsIsAFailedLine) {
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, kestrum::test::arxLoadLines() +
               "NEW\n"
               "SAVEAS bracket.dwg\n"
               "@rclick IDC_EXPLORER_TREE bracket\n@menu Simulation Model\n@click IDOK\n@click IDOK\n"
               "@edit IDC_EXPLORER_TREE bracket/bracket_Model* Renamed\n"
               "BROWSERTABS show\n"
               "QUIT\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(has(run.output, "does not let the label of 'bracket/bracket_Model*' be edited; ignored")) << run.output;
  const std::string tab = after(run.output, "Command: BROWSERTABS show");
  EXPECT_TRUE(has(tab, "bracket_Model* [icon 275]")) << tab;
  EXPECT_FALSE(has(tab, "Renamed")) << tab;
}

TEST(ExplorerScript, OpenFileImportsTheShippedPairsUnderTheCurrentModel) {
  TempDir dir;
  const std::string script = ResultsScript();
  ASSERT_FALSE(script.empty());
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  EXPECT_FALSE(has(out, "Nothing was imported")) << out;
  EXPECT_FALSE(has(out, "; ignored")) << out;

  // The static bar's root: F L / (b h^2 / 6) = 120 MPa, the largest von Mises stress.
  std::smatch range;
  ASSERT_TRUE(std::regex_search(out, range, std::regex(R"(Stress \(Von Mises\) \[N/m\^2\]\s+Min \S+  Max (\S+))")))
      << out;
  EXPECT_NEAR(std::stod(range[1]), 120e6, 0.005 * 120e6);
  // The block between its two held temperatures, 300 K and 400 K.
  ASSERT_TRUE(std::regex_search(out, range, std::regex(R"(Temperature \[K\]\s+Min (\S+)  Max (\S+))"))) << out;
  EXPECT_NEAR(std::stod(range[1]), 300.0, 1e-3);
  EXPECT_NEAR(std::stod(range[2]), 400.0, 1e-3);
  // The bar's first bending mode: 1.875^2 / (2 pi L^2) sqrt(E I / (rho A)) = 818 Hz.
  ASSERT_TRUE(std::regex_search(out, range, std::regex(R"(Mode 1: (\S+) Hz)"))) << out;
  EXPECT_NEAR(std::stod(range[1]), 818.0, 0.03 * 818.0);

  // With a current model each set is listed under it, the last one shown marked.
  const std::string tree = after(out, "dialog 234 \"Kestrum Inside Explorer\"");
  for (const char* line : {"beam_Model* [icon 275]", "static_beam [icon 105]", "heat_block [icon 105]",
                           "vibration_beam* [icon 105]", "Hz * [icon 104]"})
    EXPECT_TRUE(has(tree, line)) << line << "\n" << tree;
  for (const char* picture : {"results-static.png", "results-heat.png", "results-modes.png"})
    EXPECT_GT(std::filesystem::file_size(dir / picture), 1000u) << picture;
}

// "Write > Neutral File" on the displayed set writes that set, its modes with their frequencies,
// to the file the person names: the bar's first mode at 818 Hz (see above).
TEST(ExplorerScript, NeutralFileWritesTheDisplayedSetWhereAsked) {
  TempDir dir;
  std::string script = ResultsScript();
  const std::size_t quit = script.rfind("QUIT");
  ASSERT_NE(quit, std::string::npos);
  script.replace(quit, std::string::npos,
                 "CAEP_EXPLORER\n@rclick IDC_EXPLORER_TREE \"beam/beam_Model*/vibration_beam*\"\n@menu Neutral File\n"
                 "@file modes.anf\n@menu Close\nQUIT\nN\n");
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(std::filesystem::exists(dir / "modes.anf")) << run.output;
  const std::string text = kestrum::test::readFile(dir / "modes.anf");
  EXPECT_EQ(text.rfind("KESTRUM-RESULTS-NF 1\nSET \"vibration_beam\" TYPE 1\n", 0), 0u) << text.substr(0, 200);
  std::smatch mode;
  ASSERT_TRUE(std::regex_search(text, mode, std::regex(R"(\nSUBSET 1 (\S+)\n)"))) << text.substr(0, 400);
  EXPECT_NEAR(std::stod(mode[1]), 818.0, 0.03 * 818.0);
  EXPECT_NE(text.find("\nNODES "), std::string::npos);
}

// "Design Doctor..." on a set that is not the displayed one examines that set: the doctor's first
// page has it chosen among the model's result sets.
TEST(ExplorerScript, DesignDoctorExaminesTheSetItWasChosenOn) {
  TempDir dir;
  std::string script = ResultsScript();
  const std::size_t quit = script.rfind("QUIT");
  ASSERT_NE(quit, std::string::npos);
  script.replace(
      quit, std::string::npos,
      "CAEP_EXPLORER\n@rclick IDC_EXPLORER_TREE \"beam/beam_Model*/static_beam\"\n@menu Design Doctor...\n@show\n"
      "@click IDCANCEL\n@menu Close\nQUIT\nN\n");
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string doctor = after(run.output, "Design Doctor");
  EXPECT_TRUE(has(doctor, "combo 1011 IDC_DOC_RESULT_SET \"static_beam\" [*static_beam|")) << doctor;
  EXPECT_TRUE(has(doctor, "static 1574 IDC_DOC_TYPE_TEXT \"Stress\"")) << doctor;
  EXPECT_FALSE(has(run.output, "General Error")) << run.output;
}

// The imported sets are filed with the drawing: after saving, closing and opening it they are
// listed under the model again, and a double click on the static set draws the very picture its
// import drew.
TEST(ExplorerScript, ImportedSetsSurviveReopeningAndShowTheSamePicture) {
  TempDir dir;
  std::string script = ResultsScript();
  const std::size_t quit = script.rfind("QUIT");
  ASSERT_NE(quit, std::string::npos);
  script.replace(quit, std::string::npos,
                 kestrum::test::resaveAndReopenLines("beam.dwg") +
                     "CAEP_EXPLORER\n@show\n"
                     "@dblclick IDC_EXPLORER_TREE \"beam/beam_Model*/static_beam\"\n@menu Close\n"
                     "WINDOWS png \"Results Processor\" reopened-static.png\nQUIT\n");
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::size_t opened = run.output.find("Command: OPEN beam.dwg");
  ASSERT_NE(opened, std::string::npos) << run.output;
  const std::string tree = after(run.output.substr(opened), "dialog 234 \"Kestrum Inside Explorer\"");
  for (const char* line : {"beam_Model* [icon 275]", "static_beam [icon 105]", "heat_block [icon 105]",
                           "vibration_beam* [icon 105]", "Hz * [icon 104]"})
    EXPECT_TRUE(has(tree, line)) << line << "\n" << tree;
  const std::string imported = kestrum::test::readFile(dir / "results-static.png");
  ASSERT_GT(imported.size(), 1000u);
  EXPECT_TRUE(imported == kestrum::test::readFile(dir / "reopened-static.png")) << "the same picture";
  EXPECT_FALSE(has(run.output, "; ignored")) << run.output;
}

// A drawing just opened restores its meshes and materials at its first command; the tab filled at
// OPEN already shows each mesh as it was saved, not as one whose material is missing (icon 472).
TEST(ExplorerScript, ADrawingJustOpenedShowsItsMeshesAsSaved) {
  struct Case {
    const char* defer;
    const char* shown;  // the mesh's line before saving and right after opening
  };
  for (const Case& c : {Case{"on", "SubModel1 [icon 476]"}, Case{"off", "SubModel1 [icon 109]"}}) {
    SCOPED_TRACE(c.defer);
    TempDir dir;
    const std::string script = "ARXLOAD " + kestrum::test::buildPath("lib/kestrum.arx").string() +
                               "\n"
                               "PART plate_with_hole\n"
                               "CAEP_MODEL\n@click IDOK\n"
                               "CAEP_MESH\nplate/plate/right|plate/top\n"
                               "@select IDC_MESH_MATERIAL S275\n@set IDC_MESH_SIZE 20\n"
                               "@check IDC_MESH_DEFER " +
                               std::string(c.defer) +
                               "\n@click IDOK\n"
                               "SAVEAS plate.dwg\n"
                               "BROWSERTABS show\n"
                               "CLOSE\n"
                               "OPEN plate.dwg\n"
                               "BROWSERTABS show\n"
                               "QUIT\n";
    const ProgramRun run = kestrum::test::runHostScript(dir, script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string saved = after(run.output, "Command: BROWSERTABS show");
    EXPECT_TRUE(has(saved, c.shown)) << saved;
    const std::size_t opened = run.output.find("Command: OPEN plate.dwg");
    ASSERT_NE(opened, std::string::npos) << run.output;
    const std::string reopened = after(run.output.substr(opened), "Command: BROWSERTABS show");
    EXPECT_TRUE(has(reopened, c.shown)) << reopened;
  }
}

// A mesh deleted from the tab leaves it with its sub-model, and comes back with U: the tab lists
// a sub-model only while it and its mesh live in the drawing.
TEST(ExplorerScript, AMeshDeletedFromTheTabLeavesItAndComesBackWithUndo) {
  TempDir dir;
  const std::string script = "ARXLOAD " + kestrum::test::buildPath("lib/kestrum.arx").string() +
                             "\n"
                             "PART plate_with_hole\n"
                             "CAEP_MODEL\n@click IDOK\n"
                             "CAEP_MESH\nplate/plate/right|plate/top\n"
                             "@select IDC_MESH_MATERIAL S275\n@set IDC_MESH_SIZE 20\n@check IDC_MESH_DEFER on\n"
                             "@click IDOK\n"
                             "BROWSERTABS show\n"
                             "@select IDC_EXPLORER_TREE SubModel1\n"
                             "@key IDC_EXPLORER_TREE Delete\n"
                             "BROWSERTABS show\n"
                             "U\n"
                             "BROWSERTABS show\n"
                             "QUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  const std::string meshed = after(out, "Command: BROWSERTABS show");
  EXPECT_TRUE(has(meshed, "SubModel1 [icon 476]")) << meshed;
  const std::size_t deleted = out.find("Command: @key IDC_EXPLORER_TREE Delete");
  ASSERT_NE(deleted, std::string::npos) << out;
  const std::string afterDelete = after(out.substr(deleted), "Command: BROWSERTABS show");
  EXPECT_FALSE(has(afterDelete, "SubModel1")) << afterDelete;
  EXPECT_TRUE(has(afterDelete, "[icon 275]")) << "the model stays:\n" << afterDelete;
  const std::size_t undone = out.find("Command: U\n", deleted);
  ASSERT_NE(undone, std::string::npos) << out;
  const std::string afterUndo = after(out.substr(undone), "Command: BROWSERTABS show");
  EXPECT_TRUE(has(afterUndo, "SubModel1 [icon 476]")) << afterUndo;
  EXPECT_FALSE(has(out, "; ignored")) << out;
  EXPECT_FALSE(has(out, "General Error")) << out;
}

}  // namespace

// The tab follows every undo, also one after a command that is not the add-in's: here the second
// U takes back the tab's own load set after a test command made a restraint set.
TEST(ExplorerScript, TheTabFollowsAnUndoAfterACommandThatIsNotTheAddIns) {
  TempDir dir;
  const std::string script = kestrum::test::arxLoadLines({"lbc_module"}) +
                             "NEW\n"
                             "SAVEAS bracket.dwg\n"
                             "@rclick IDC_EXPLORER_TREE bracket\n@menu Simulation Model\n@click IDOK\n@click IDOK\n"
                             "@rclick IDC_EXPLORER_TREE bracket\n@menu Load Set\n@click IDOK\n"
                             "LBCRESTSET Other\n"
                             "U\n"
                             "U\n"
                             "BROWSERTABS show\n"
                             "REDO\n"
                             "BROWSERTABS show\n"
                             "QUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  ASSERT_TRUE(has(out, "FEA_EXPLORER undone")) << out;
  const std::string undone = after(out, "Command: BROWSERTABS show");
  EXPECT_TRUE(has(undone, "bracket_Model* [icon 275]")) << undone;
  EXPECT_FALSE(has(undone, "bracket_LS")) << undone;
  const std::size_t redone = out.find("Command: REDO");
  ASSERT_NE(redone, std::string::npos) << out;
  const std::string back = after(out.substr(redone), "Command: BROWSERTABS show");
  EXPECT_TRUE(has(back, "bracket_LS* [icon 110]")) << back;
  EXPECT_FALSE(has(out, "General Error")) << out;
}
