// U and REDO after what a designer does to a solved plate: each Explorer edit, each sheet's OK and
// each part edit is one undo step of its own. U gives back the drawing as it was before the edit,
// REDO the drawing as the edit left it, with a LIST between them. Then what the undo must leave
// behind: the guide's Analyze mark follows a redone erase of the meshed body, and a part edit taken
// back by UNDO leaves the mesh fitting the part, so that the next solve keeps the first job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::commandOutputs;
using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::readFile;
using kestrum::test::TempDir;

// The shipped plate example up to its Explorer: meshed, loaded, held and solved once (PlateJob1).
std::string SolvedPlate() { return kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_EXPLORER"); }

// What the drawing holds, looked at three ways: its objects, the part's parameters and the add-in's
// records with their values and names (written as DXF to `name`.dxf). The Explorer's tree is left
// out: which item is selected or expanded follows the clicks, not the drawing.
std::string LookLines(const std::string& name) { return "LIST\nPARAM list\nDXFOUT " + name + ".dxf\n"; }

// One look at the drawing: the printed parts and the records. The DXF file's header and blocks
// name the next free handle, which an undo does not take back; the entities and objects are compared.
struct UndoLook {
  std::string printed;
  std::string records;
  friend bool operator==(const UndoLook&, const UndoLook&) = default;
};

std::vector<UndoLook> UndoLooks(const ProgramRun& run, const TempDir& dir, const std::vector<std::string>& names) {
  const std::vector<std::string> lists = commandOutputs(run.output, "LIST");
  const std::vector<std::string> parameters = commandOutputs(run.output, "PARAM list");
  std::vector<UndoLook> looks;
  if (lists.size() != names.size() || parameters.size() != names.size()) return looks;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string dxf = readFile(dir / (names[i] + ".dxf"));
    const std::size_t entities = dxf.find("\nENTITIES\n");
    looks.push_back({lists[i] + parameters[i], entities == std::string::npos ? "" : dxf.substr(entities)});
  }
  return looks;
}

TEST(UndoScript, UAndRedoAfterEachEditTakeBackAndBringBackExactlyThatStep) {
  struct Row {
    const char* what;
    std::string edit;  // the designer's lines
    const char* step;  // the step U names
  };
  const Row rows[] = {
      {"the sub-model renamed on its Explorer sheet",
       "@rclick IDC_EXPLORER_TREE SubModel1\n@menu Properties...\n@set IDC_MESH_NAME MeshB\n@click IDOK\n",
       "FEA_EXPLORER"},
      {"the load's value changed on its Explorer sheet",
       "@rclick IDC_EXPLORER_TREE Drawing1/Loads*/Pull\n@menu Properties...\n@set IDC_LOAD_VALUE1 2000\n"
       "@click IDOK\n",
       "FEA_EXPLORER"},
      {"a load set made from the Explorer's menu", "@rclick IDC_EXPLORER_TREE Drawing1\n@menu Load Set\n@click IDOK\n",
       "FEA_EXPLORER"},
      {"the restraint set deleted in the Explorer", "@select IDC_EXPLORER_TREE Fixed*\n@key IDC_EXPLORER_TREE Delete\n",
       "FEA_EXPLORER"},
      {"a restraint added by its sheet's OK",
       "CAEP_REST_TAB\n@set IDC_ATT_NAME Held\n" + kestrum::test::clampLines("plate/plate/top"), "CAEP_REST_TAB"},
      {"a second model made by its sheet's OK",
       "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Second\n@click IDOK\n", "CAEP_MODEL"},
      {"the hole widened", "PARAM set plate/D 40\n", "PARAM"},
      {"the plate erased with its mesh", "ERASE plate\n", "ERASE"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const ProgramRun run =
        kestrum::test::runHostScript(dir, SolvedPlate() + LookLines("before") + row.edit + LookLines("edited") + "U\n" +
                                              LookLines("undone") + "REDO\n" + LookLines("redone") + "QUIT\nN\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has(run.output, std::string(row.step) + " undone")) << run.output;
    EXPECT_TRUE(has(run.output, std::string(row.step) + " redone")) << run.output;
    const std::vector<UndoLook> looks = UndoLooks(run, dir, {"before", "edited", "undone", "redone"});
    ASSERT_EQ(looks.size(), 4u) << run.output;
    EXPECT_FALSE(looks[0] == looks[1]) << "the edit changed the drawing\n" << looks[0].printed << looks[1].printed;
    EXPECT_EQ(looks[2].printed, looks[0].printed);
    EXPECT_EQ(looks[2].records, looks[0].records);
    EXPECT_EQ(looks[3].printed, looks[1].printed);
    EXPECT_EQ(looks[3].records, looks[1].records);
  }
}

// The guide's step tabs as the stress guide shows them after `from` in `output`.
std::string GuideTabsAfter(const std::string& output, std::size_t from) {
  const std::size_t at = output.find("tab 12320 IDC_SHEET_TABS", from);
  return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

// The meshed plate is the Analyze step's mark. Erasing the plate takes the mesh with it, U brings
// both back, and REDO takes them away again: the mark goes with them, as it went with the erase.
TEST(UndoScript, ARedoneEraseOfTheMeshedBodyClearsTheGuidesAnalyzeMark) {
  const std::string showGuide = "CAEP_STRESS_WIZARD\n@show\n@click IDCANCEL\n";
  TempDir dir;
  const ProgramRun run =
      kestrum::test::runHostScript(dir, SolvedPlate() + showGuide + "ERASE plate\nU\nREDO\n" + showGuide + "QUIT\nN\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(has(run.output, "ERASE redone")) << run.output;
  const std::size_t meshed = run.output.find("Command: CAEP_STRESS_WIZARD");
  const std::size_t redone = run.output.find("Command: CAEP_STRESS_WIZARD", run.output.find("ERASE redone"));
  ASSERT_NE(redone, std::string::npos) << run.output;
  EXPECT_TRUE(has(GuideTabsAfter(run.output, meshed), "|6. Analyze (image 6)|")) << run.output;
  EXPECT_TRUE(has(GuideTabsAfter(run.output, redone), "|6. Analyze|")) << GuideTabsAfter(run.output, redone);
}

// The hole widened and solved again: the part changed since it was meshed, so the mesh is made
// again and the first job goes with the old mesh. Taken back by UNDO, the part is the one the mesh
// was made on: the solve uses that mesh and keeps the first job; REDO brings the change back.
TEST(UndoScript, APartEditTakenBackByUndoLeavesTheMeshFittingThePart) {
  struct Row {
    const char* what;
    const char* afterEdit;
    bool changed;
  };
  const Row rows[] = {
      {"the edit kept", "", true},
      {"the edit undone", "UNDO 1\n", false},
      {"the edit undone and redone", "UNDO 1\nREDO\n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const ProgramRun run = kestrum::test::runHostScript(
        dir, SolvedPlate() + "PARAM set plate/D 40\n" + row.afterEdit +
                 "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n@click IDOK\nWAIT\nBROWSERTABS show\nQUIT\nN\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> solves = commandOutputs(run.output, "CAEP_ANALYZE");
    ASSERT_EQ(solves.size(), 2u) << "the plate's solve, then this one\n" << run.output;
    EXPECT_EQ(has(solves[1], "The part has changed since it was meshed"), row.changed) << solves[1];
    const std::vector<std::string> trees = commandOutputs(run.output, "BROWSERTABS show");
    ASSERT_EQ(trees.size(), 1u) << run.output;
    EXPECT_EQ(has(trees[0], "Analysis Job PlateJob1: Completed"), !row.changed) << trees[0];
    EXPECT_TRUE(has(trees[0], "Analysis Job PlateJob2: Completed")) << trees[0];
  }
}

}  // namespace
