// "CAEP_MESH" and the Explorer's "Modify Mesh" in the host program, driven by "@" lines as a user
// drives them: a mesh with a local refinement, a refinement cancelled with its sheet, the sheet
// parked behind the select prompt and brought back, a mesh that fails, and the remesh rule of a
// modified mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "arx/gidisplay.h"
#include "png_image.h"
#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

std::string start() {
  return kestrum::test::arxLoadLines() +
         "PART plate_with_hole\n"
         "CAEP_MODEL\n"
         "@click IDOK\n";
}

// The plate's body is picked by one of its edges.
constexpr char kPickBody[] = "CAEP_MESH\nplate/plate/right|plate/top\n";

// The node count of the n-th "Generated ..." line (0-based); -1 when there is none.
long generatedNodes(const std::string& output, int n) {
  std::size_t at = std::string::npos;
  for (int i = 0; i <= n; ++i) {
    at = output.find("Generated ", at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return -1;
  }
  return std::stol(output.substr(at + 10));
}

// The simulation objects of the n-th LIST (their class lines), in order.
std::string listing(const std::string& output, int n) {
  std::size_t at = std::string::npos;
  for (int i = 0; i <= n; ++i) {
    at = output.find("Objects of ", at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return "";
  }
  std::string classes;
  const std::string text = output.substr(at, output.find("\nCommand", at) - at);
  for (std::size_t line = text.find("\nCaep"); line != std::string::npos; line = text.find("\nCaep", line + 1))
    classes += text.substr(line, text.find('\n', line + 1) - line);
  return classes;
}

TEST(MeshScript, AUniformRefinementOnTheHoleRefinesTheMeshThere) {
  const std::string mesh = std::string(kPickBody) +
                           "@set IDC_MESH_SIZE 20\n"
                           "@check IDC_MESH_DEFER off\n";
  TempDir plainDir;
  const ProgramRun plain = kestrum::test::runHostScript(plainDir, start() + mesh + "@click IDOK\nQUIT\nN\n");
  TempDir dir;
  const ProgramRun refined = kestrum::test::runHostScript(dir, start() + mesh +
                                                                   "@select IDC_SHEET_TABS Refinement\n"
                                                                   "@set IDC_REFINE_SIZE 2\n"
                                                                   "@click IDC_REFINE_FACE\n"
                                                                   "plate/hole1/side\n"
                                                                   "@click IDOK\n"
                                                                   "PNGOUT refined.png 1,-1,1\n"
                                                                   "QUIT\nN\n");
  EXPECT_EQ(refined.exitCode, 0) << refined.output;
  const long plainNodes = generatedNodes(plain.output, 0);
  const long refinedNodes = generatedNodes(refined.output, 0);
  ASSERT_GT(plainNodes, 0) << plain.output;
  // Elements of size 2 around a hole of 30 instead of 20: several times the nodes.
  EXPECT_GT(refinedNodes, 2 * plainNodes) << refined.output;
  AcGiImage image;
  EXPECT_TRUE(kestrum::test::readPng(dir / "refined.png", image)) << refined.output;
}

TEST(MeshScript, ARefinementThenCancelLeavesTheDrawingAsBefore) {
  TempDir dir;
  const std::string script = start() + "LIST\n" + kPickBody +
                             "@select IDC_SHEET_TABS Refinement\n"
                             "@click IDC_REFINE_FACE\n"
                             "plate/hole1/side\n"
                             "@click IDC_REFINE_EDGE\n"
                             "plate/hole1/side|plate/top\n"
                             "@click IDCANCEL\n"
                             "LIST\nQUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string before = listing(run.output, 0);
  ASSERT_FALSE(before.empty()) << run.output;
  EXPECT_EQ(listing(run.output, 1), before);
  EXPECT_EQ(run.output.find("CaepConEnt"), std::string::npos) << run.output;
}

// "&Change View" parks the sheet behind the select prompt; the prompt's OK brings the same sheet
// back on the Elements page, with what was typed before.
TEST(MeshScript, ChangeViewAndThePromptsOkBringTheSameSheetBack) {
  TempDir dir;
  const std::string script = start() + kPickBody +
                             "@set IDC_MESH_NAME Kept\n"
                             "@select IDC_SHEET_TABS Elements\n"
                             "@check IDC_ELEM_SHELL on\n"
                             "@click IDC_ELEM_CHANGE_VIEW\n"
                             "@click IDOK\n"
                             "@show\n"
                             "@check IDC_ELEM_SOLID on\n"
                             "@select IDC_SHEET_TABS Mesh\n"
                             "@check IDC_MESH_DEFER off\n"
                             "@show\n"
                             "@click IDOK\n"
                             "LIST\nQUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::size_t back = run.output.find("page 310 \"Elements\"");
  ASSERT_NE(back, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("edit 1674 IDC_MESH_NAME \"Kept\"", back), std::string::npos) << run.output;
  // OK on the sheet brought back makes the mesh.
  EXPECT_NE(run.output.find("Generated ", back), std::string::npos) << run.output;
}

// The shell thickness's arrows step it by 0.02 from the 1 it starts at; the arrow control claims
// no range of thicknesses (it used to show the platform's default, 100 down to 0).
TEST(MeshScript, TheShellThicknessArrowsStepItAndClaimNoRange) {
  TempDir dir;
  const std::string script = start() + kPickBody +
                             "@select IDC_SHEET_TABS Elements\n"
                             "@check IDC_ELEM_SHELL on\n"
                             "@click IDC_ELEM_PROPERTIES\n"
                             "@show\n"
                             "@spin IDC_SHELL_SPIN up\n"
                             "@spin IDC_SHELL_SPIN up\n"
                             "@spin IDC_SHELL_SPIN down\n"
                             "@show\n"
                             "@click IDCANCEL\n"
                             "@click IDCANCEL\n"
                             "QUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(shown.size(), 2u) << run.output;
  EXPECT_TRUE(has(shown[0], "dialog 448 \"Shell Element Properties\"")) << shown[0];
  EXPECT_TRUE(has(shown[0], "IDC_SHELL_THICKNESS \"1\"")) << shown[0];
  EXPECT_TRUE(has(shown[1], "IDC_SHELL_THICKNESS \"1.02\"")) << shown[1];
  for (const std::string& window : shown) {
    EXPECT_TRUE(has(window, "IDC_SHELL_SPIN \"\" pos 0 range 0..0")) << window;
    EXPECT_FALSE(has(window, "range 100..0")) << window;
  }
}

// A deferred mesh that fails when the solve makes it (here the plate grown to 800 m by 1 m, each
// within the lengths the modeller builds, after its 12 mm size was taken: 8e9 mm^3 over a regular tetrahedron of 12 mm,
// 203.6 mm^3, is 3.93e7 elements, more than a mesh may hold) says why in words, not by a code, and the script ends
// failed: the closing report lists that one failure once, at the sheet's OK that made the mesh, with its reason, not
// again at the solve's command line (it listed both, two failed lines for one). The mesh keeps its item, to be mended
// and made again: with the plate back to 200 mm the Explorer still offers "Generate" for it (a part changed under a
// mesh not yet made used to turn its item into a made mesh to "Update" and "View"), which makes it.
TEST(MeshScript, AMeshThatFailsAtTheSolveKeepsItsItemAndSaysWhyInWords) {
  std::string analyzed = kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "WAIT");
  const std::string analyze = "CAEP_ANALYZE\n";
  ASSERT_NE(analyzed.find(analyze), std::string::npos);
  analyzed.insert(analyzed.find(analyze), "PARAM set plate/L 800000\nPARAM set plate/W 1000\n");
  const int line = static_cast<int>(std::count(analyzed.begin(), analyzed.begin() + analyzed.find(analyze), '\n')) + 1;
  const int ok = static_cast<int>(std::count(analyzed.begin(), analyzed.end(), '\n'));
  ASSERT_EQ(analyzed.substr(analyzed.rfind('\n', analyzed.size() - 2) + 1), "@click IDOK\n");
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, analyzed +
               "CAEP_EXPLORER\n@show\n@menu Close\nLIST\nPARAM set plate/L 200\nPARAM set plate/W 100\nCAEP_EXPLORER\n"
               "@rclick IDC_EXPLORER_TREE SubModel1\n@show\n@menu Generate\n@menu Close\nQUIT\nN\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // The count as the mesh's estimate gives it, within a fifth of the hand figure above.
  std::smatch why;
  ASSERT_TRUE(std::regex_search(
      run.output, why,
      std::regex("cadhost: 1 line\\(s\\) failed:\n  line " + std::to_string(ok) +
                 R"(: Error: The mesh could not be made\. An element size of 12 gives about ([0-9.e+]+) elements, )"
                 R"(more than the 2e\+07 a mesh may hold; choose a larger size\.\n)")))
      << run.output;
  EXPECT_NEAR(std::stod(why[1]), 3.93e7, 0.2 * 3.93e7) << run.output;
  EXPECT_FALSE(has(run.output, "  line " + std::to_string(line) + ": CAEP_ANALYZE")) << run.output;
  EXPECT_FALSE(has(run.output, "error code")) << run.output;
  EXPECT_TRUE(has(run.output, "CaepMeshEnt (1)")) << run.output;
  EXPECT_TRUE(has(run.output, "SubModel1 [icon")) << run.output;
  const std::size_t mended = run.output.find("PARAM set plate/L 200");
  ASSERT_NE(mended, std::string::npos) << run.output;
  const std::string after = run.output.substr(mended);
  EXPECT_TRUE(has(after, "\"Generate\"")) << after;
  EXPECT_FALSE(has(after, "\"Update\"")) << after;
  EXPECT_FALSE(has(after, "; ignored")) << after;
  EXPECT_GT(generatedNodes(after, 0), 0) << after;
}

// A deferred mesh (the sheet's default) is kept unmade: listed in the drawing and in the Explorer
// with the icon of a mesh still to be made.
TEST(MeshScript, ADeferredMeshIsKeptUnmadeAndListedAsSuch) {
  TempDir dir;
  const std::string script = start() + kPickBody +
                             "@set IDC_MESH_NAME Later\n"
                             "@check IDC_MESH_DEFER on\n"
                             "@click IDOK\n"
                             "LIST\nBROWSERTABS show\n"
                             "QUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("Generated "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("CaepMeshEnt (1)"), std::string::npos) << run.output;
  EXPECT_EQ(kestrum::test::countOf(run.output, "Later [icon 476]"), 1) << run.output;
}

// "Modify Mesh" from the Explorer: 5 % larger keeps the mesh, 20 % larger makes it again.
TEST(MeshScript, ModifyMeshRegeneratesOnlyForALargeEnoughChange) {
  TempDir dir;
  const std::string script = start() + kPickBody +
                             "@set IDC_MESH_SIZE 20\n"
                             "@set IDC_MESH_NAME Plate\n"
                             "@check IDC_MESH_DEFER off\n"
                             "@click IDOK\n"
                             "@dblclick IDC_EXPLORER_TREE Plate\n"
                             "@set IDC_MESH_SIZE 21\n"
                             "@click IDOK\n"
                             "@dblclick IDC_EXPLORER_TREE Plate\n"
                             "@set IDC_MESH_SIZE 24\n"
                             "@click IDOK\n"
                             "QUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(kestrum::test::countOf(run.output, "Generated "), 2) << run.output;
  EXPECT_GT(generatedNodes(run.output, 0), generatedNodes(run.output, 1)) << "larger elements, fewer nodes";
}

// Loads to the deck with the add-in's own commands: a restraint and a total force picked on the
// plate, the body meshed by "CAEP_MESH" and the deck written by "CAEP_ANALYZE" (manual execution).
// The force's nodal loads add up to what was typed; the left face is held.
TEST(MeshScript, LoadsReachTheDeckWrittenByAnalyze) {
  TempDir dir;
  const std::string script = start() +
                             "CAEP_REST_TAB\n"
                             "@check IDC_REST_FIXED_T1 on\n@check IDC_REST_FIXED_T2 on\n@check IDC_REST_FIXED_T3 on\n"
                             "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nplate/plate/left\n@click IDOK\n"
                             "CAEP_LOAD_TAB\n"
                             "@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE3 -1000\n"
                             "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nplate/plate/right\n@click IDOK\n" +
                             kPickBody +
                             "@set IDC_MESH_SIZE 20\n@check IDC_MESH_DEFER off\n@click IDOK\n"
                             "CAEP_ANALYZE\n"
                             "@select IDC_SHEET_TABS Execution\n"
                             "@check IDC_EXEC_MANUAL on\n"
                             "@set IDC_EXEC_FILE plate.dat\n"
                             "@click IDOK\n"
                             "QUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(std::filesystem::exists(dir / "plate.dat")) << run.output;
  std::istringstream deck(kestrum::test::readFile(dir / "plate.dat"));
  std::string line, block;
  double force[4] = {};
  int held = 0;
  while (std::getline(deck, line)) {
    if (line.rfind("**", 0) == 0) continue;
    if (!line.empty() && line[0] == '*') {
      block = line.substr(0, line.find(','));
      continue;
    }
    long node = 0;
    int dof = 0;
    double value = 0.0;
    if (block == "*CLOAD" && std::sscanf(line.c_str(), "%ld, %d, %lf", &node, &dof, &value) == 3 && dof >= 1 &&
        dof <= 3)
      force[dof] += value;
    if (block == "*BOUNDARY" && std::sscanf(line.c_str(), "%ld, %d", &node, &dof) == 2) ++held;
  }
  EXPECT_NEAR(force[3], -1000.0, 1e-6);
  EXPECT_NEAR(force[1], 0.0, 1e-9);
  EXPECT_NEAR(force[2], 0.0, 1e-9);
  EXPECT_GT(held, 0);
}

// An element size far too fine for the part (0.1 mm on the 1000 mm column: 4e5 mm^3 over a regular
// tetrahedron of 0.1 mm is 3.39e9 elements) is refused where it is typed, with the engine's reason
// and what to do, in one box each: the Add Mesh sheet meshing at once, the same mesh deferred, and
// the guide's element-size page. Nothing of a refused mesh is made.
TEST(MeshScript, AnElementSizeTooFineIsRefusedWhereTypedWithItsReasonOnce) {
  const std::string sheet = "CAEP_MESH\ncolumn/shaft/front|shaft/top\n@set IDC_MESH_SIZE 0.1\n";
  const std::string guide =
      "NEW\nPART column\nCAEP_VIB_WIZARD\n@click IDC_GUIDE_BEGIN\n@click IDC_GUIDE_DEFINE\n@click ID_WIZNEXT\n"
      "@select IDC_PD_LENGTH_UNIT millimeter\n@click ID_WIZFINISH\n@window \"Vibration Wizard\"\n"
      "@select IDC_SHEET_TABS \"5. Analyze\"\n@click IDC_GUIDE_ANALYZE_BUTTON\n@click ID_WIZNEXT\n@click ID_WIZNEXT\n"
      "@click ID_WIZNEXT\ncolumn/shaft/front|shaft/top\n@set IDC_AMG_ELEM_SIZE 0.1\n@click ID_WIZNEXT\n";
  const std::string explorer = "CAEP_EXPLORER\n@show\n@menu Close\n";
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(
      dir, kestrum::test::arxLoadLines() + "PART column\nCAEP_MODEL\n@select IDC_MODEL_UNIT millimeter\n@click IDOK\n" +
               sheet + "@check IDC_MESH_DEFER off\n@click IDOK\n" + explorer + sheet +
               "@check IDC_MESH_DEFER on\n@click IDOK\n" + explorer + guide + explorer + "QUIT\nN\nN\n");
  EXPECT_FALSE(has(run.output, "General Error")) << run.output;
  std::smatch count;
  ASSERT_TRUE(
      std::regex_search(run.output, count, std::regex(R"(An element size of 0\.1 gives about ([0-9.e+]+) elements)")))
      << run.output;
  // The estimate counts gmsh's elements, which come out larger than a regular tetrahedron of the size:
  // between half the hand figure and the hand figure.
  EXPECT_GT(std::stod(count[1]), 0.5 * 3.39e9) << run.output;
  EXPECT_LT(std::stod(count[1]), 3.39e9) << run.output;
  const std::string told = "message box [Kestrum Inside] An element size of 0.1 gives about " + count[1].str() +
                           " elements, more than the 2e+07 a mesh may hold; choose a larger size.";
  EXPECT_EQ(kestrum::test::countOf(run.output, told), 3) << run.output;
  EXPECT_EQ(kestrum::test::countOf(run.output, "message box ["), 3) << "no other box\n" << run.output;
  EXPECT_FALSE(has(run.output, "Generated ")) << "nothing was meshed\n" << run.output;
  // Each time the model is left without the mesh.
  EXPECT_EQ(kestrum::test::countOf(run.output, "SubModel1"), 0) << run.output;
}

// A mesh's name follows the rule of every name: blank or beyond the drawing's 255 characters it is
// refused on the sheet with its reason and no mesh is made; 255 characters are taken.
TEST(MeshScript, AMeshNameIsRefusedBlankOrTooLongWithItsReason) {
  const struct {
    const char* name;
    std::string typed;
    const char* said;  // empty: taken
  } cases[] = {
      {"blank", "\"  \"", "Mesh Name is required."},
      {"600 characters", std::string(600, 'M'), "The name of the mesh is too long."},
      {"255 characters", std::string(255, 'M'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string answer = *c.said ? "@click IDOK\n@click IDCANCEL\n" : "";
    const ProgramRun run =
        kestrum::test::runHostScript(dir, start() + kPickBody + "@set IDC_MESH_NAME " + c.typed +
                                              "\n@set IDC_MESH_SIZE 20\n@check IDC_MESH_DEFER on\n@click IDOK\n" +
                                              answer + "CAEP_EXPLORER\n@show\n@click IDCANCEL\nQUIT\nN\n");
    // A refusal left standing by Cancel fails the script at the line that met it.
    EXPECT_EQ(run.exitCode, *c.said ? 1 : 0) << run.output;
    if (*c.said) {
      EXPECT_TRUE(has(run.output, std::string("the window was left with what it refused here: ") + c.said))
          << run.output;
    }
    const std::size_t tree = run.output.find("dialog 234");
    ASSERT_NE(tree, std::string::npos) << run.output;
    const std::string explorer = run.output.substr(tree);
    if (*c.said) {
      EXPECT_NE(run.output.find(std::string("message box [Kestrum Inside] ") + c.said), std::string::npos)
          << run.output;
      EXPECT_EQ(explorer.find("MMM"), std::string::npos) << explorer;
    } else {
      EXPECT_NE(explorer.find(" " + c.typed + " [icon"), std::string::npos) << explorer;
    }
  }
}

}  // namespace
