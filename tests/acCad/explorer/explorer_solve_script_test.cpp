// A study made and solved from the Explorer's tab alone, as a designer does it from its context
// menus: a simulation model and a restraint set made on the drawing's item, a restraint made on
// the set, a mesh made on the model (deferred, as the sheet proposes) and generated from its item,
// its element size changed through its Properties, the model turned into a vibration model through
// its Properties, solved through its "Solve...", and the finished job opened. The modes are held
// to a fixed-free beam's closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// What the first "@show" after the first `mark` printed (up to the next command prompt).
std::string ShownAfter(const std::string& output, const std::string& mark) {
  const std::size_t at = output.find(mark);
  const std::size_t start = at == std::string::npos ? at : output.find("@show", at);
  if (start == std::string::npos) return "";
  const std::size_t end = output.find("\nCommand:", start);
  return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The node counts of every "Generated N nodes and M elements." line, in order.
std::vector<int> GeneratedNodes(const std::string& output) {
  std::vector<int> counts;
  const std::regex generated("Generated ([0-9]+) nodes and [0-9]+ elements\\.");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), generated); it != std::sregex_iterator(); ++it)
    counts.push_back(std::stoi((*it)[1]));
  return counts;
}

// The frequencies listed under the displayed result set of a tree shown by "@show".
std::vector<double> Modes(const std::string& tree) {
  std::vector<double> modes;
  const std::regex mode("Mode [0-9]+: ([0-9.e+-]+) Hz");
  for (auto it = std::sregex_iterator(tree.begin(), tree.end(), mode); it != std::sregex_iterator(); ++it)
    modes.push_back(std::stod((*it)[1]));
  return modes;
}

TEST(ExplorerSolveScript, AStudyMadeMeshedRetypedAndSolvedFromTheTabGivesTheColumnsModes) {
  const std::string script = kestrum::test::arxLoadLines() +
                             "PART column\n"
                             "SAVEAS bracket.dwg\n"
                             "@rclick IDC_EXPLORER_TREE bracket\n"
                             "@menu \"Simulation Model\"\n"
                             "@click IDOK\n"
                             "@select IDC_DRAWING_UNIT millimeter\n"
                             "@click IDOK\n"
                             "@rclick IDC_EXPLORER_TREE bracket\n"
                             "@menu \"Restraint Set\"\n"
                             "@click IDOK\n"
                             "@rclick IDC_EXPLORER_TREE bracket_RS*\n"
                             "@menu Restraint...\n"
                             "@check IDC_REST_FIXED_T1 on\n"
                             "@check IDC_REST_FIXED_T2 on\n"
                             "@check IDC_REST_FIXED_T3 on\n"
                             "@select IDC_SHEET_TABS Geometry\n"
                             "@click IDC_GEOM_FACE\n"
                             "column/shaft/bottom\n"
                             "@click IDOK\n"
                             "@rclick IDC_EXPLORER_TREE bracket_Model*\n"
                             "@menu Mesh...\n"
                             "column/shaft/front|shaft/top\n"
                             "@click IDOK\n"
                             "@show\n"
                             "@rclick IDC_EXPLORER_TREE SubModel1\n"
                             "@menu Generate\n"
                             "@show\n"
                             "@rclick IDC_EXPLORER_TREE SubModel1\n"
                             "@menu Properties...\n"
                             "@set IDC_MESH_SIZE 20\n"
                             "@click IDOK\n"
                             "@rclick IDC_EXPLORER_TREE bracket_Model*\n"
                             "@menu Properties...\n"
                             "@check IDC_TYPE_VIBRATION on\n"
                             "@click IDOK\n"
                             "@rclick IDC_EXPLORER_TREE bracket_Model*\n"
                             "@menu Solve...\n"
                             "@show\n"
                             "@click IDOK\n"
                             "WAIT\n"
                             "@dblclick IDC_EXPLORER_TREE \"Analysis Job bracket_ModelJob1: Completed\"\n"
                             "@show\n"
                             "QUIT\n"
                             "N\n";
  TempDir dir;
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(has(run.output, "General Error")) << run.output;

  // The sheet's proposal defers the mesh: its item shows it unmade (icon 476) until Generate.
  EXPECT_TRUE(has(ShownAfter(run.output, "@menu Mesh..."), "SubModel1 [icon 476]")) << run.output;
  EXPECT_TRUE(has(ShownAfter(run.output, "@menu Generate"), "SubModel1 [icon 109]")) << run.output;
  // Generate makes the mesh at the proposed size; the size changed in its Properties makes it again,
  // coarser.
  const std::vector<int> nodes = GeneratedNodes(run.output);
  ASSERT_EQ(nodes.size(), 2u) << run.output;
  EXPECT_LT(nodes[1], nodes[0]) << run.output;

  // The model's new type reaches its solve sheet: the vibration sheet, with the restraint set only.
  const std::string sheet = ShownAfter(run.output, "@menu Solve...");
  EXPECT_TRUE(has(sheet, "dialog \"Vibration Simulation Parameters\"")) << sheet;
  EXPECT_TRUE(has(sheet, "*bracket_ModelVibration [icon 152]\n              +bracket_RS* [icon 106]\n")) << sheet;

  // Three modes (the page's default): the first bending pair and one of the second.
  constexpr double kSide = 20.0, kLength = 1000.0, kModulus = 210000.0, kDensity = 7.85e-9;
  const double stiffness = std::sqrt(kModulus * kSide * kSide / 12.0 / kDensity);
  const auto bending = [&](double betaL) {
    return betaL * betaL / (2 * std::numbers::pi * kLength * kLength) * stiffness;
  };
  const double expected[] = {bending(1.87510), bending(1.87510), bending(4.69409)};
  const std::vector<double> modes = Modes(ShownAfter(run.output, "ModelJob1: Completed\""));
  ASSERT_EQ(modes.size(), 3u) << run.output;
  for (std::size_t i = 0; i < modes.size(); ++i) EXPECT_NEAR(modes[i], expected[i], 0.02 * expected[i]) << i;
}

}  // namespace
