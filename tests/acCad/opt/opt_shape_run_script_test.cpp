// "CAEP_OPT_SUBMIT" of a shape optimisation in the host program, driven by "@" lines on the
// cantilever plate whose thickness is the "Designer" global T: the job runs the optimiser as WAIT
// polls it (each design written to the part, remeshed, solved and read), prints each design cycle,
// ends with its exit message, and leaves the part at its starting thickness; the ended job and its
// result set are kept through SAVEAS, CLOSE and OPEN.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::shownWindows;
using kestrum::test::TempDir;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The plate clamped at its inner end, 1000 N down at its outer end, meshed coarsely in S275.
std::string PlateStudy() {
  return "ARXLOAD " + kestrum::test::buildPath("lib/kestrum.arx").string() +
         "\n"
         "PART cantilever_designer.asm\n"
         "CAEP_MODEL\n"
         "@check IDC_MODEL_NEW on\n"
         "@set IDC_MODEL_NAME Plate\n"
         "@set IDC_LOAD_SET_NAME Loads\n"
         "@set IDC_RESTRAINT_SET_NAME Fixed\n"
         "@check IDC_TYPE_STRESS on\n"
         "@select IDC_MODEL_UNIT millimeter\n"
         "@click IDOK\n"
         "CAEP_MESH\n"
         "cantilever/inner/left|inner/top\n"
         "@select IDC_MESH_MATERIAL S275\n"
         "@set IDC_MESH_SIZE 10\n"
         "@click IDOK\n"
         "CAEP_REST_TAB\n"
         "@set IDC_ATT_NAME Clamp\n"
         "@check IDC_REST_FIXED_T1 on\n"
         "@check IDC_REST_FIXED_T2 on\n"
         "@check IDC_REST_FIXED_T3 on\n"
         "@select IDC_SHEET_TABS Geometry\n"
         "@click IDC_GEOM_FACE\n"
         "cantilever/inner/left\n"
         "@click IDOK\n"
         "CAEP_LOAD_TAB\n"
         "@select IDC_LOAD_TYPE \"Total Force\"\n"
         "@set IDC_ATT_NAME Tip\n"
         "@set IDC_LOAD_VALUE1 0\n"
         "@set IDC_LOAD_VALUE2 0\n"
         "@set IDC_LOAD_VALUE3 -1000\n"
         "@select IDC_SHEET_TABS Geometry\n"
         "@click IDC_GEOM_FACE\n"
         "cantilever/outer/right\n"
         "@click IDOK\n"
         "CAEP_OPT_MODEL\n"
         "@click IDOK\n"
         "CAEP_OPT_OBJECTIVE\n"
         "@select IDC_OPT_OBJ_RESPONSE mass\n"
         "@click IDOK\n"
         "CAEP_OPT_VARIABLE\n"
         "@set IDC_OPT_VAR_LOWER 5\n"
         "@set IDC_OPT_VAR_UPPER 30\n"
         "@click IDOK\n"
         "CAEP_OPT_ANLRES_CASE\n"
         "@click IDOK\n";
}

constexpr char kExplorer[] = "CAEP_EXPLORER\n@show\n@menu Close\n";

struct CycleLine {
  double t;
  double mass;
};

// The printed design cycles, in order.
std::vector<CycleLine> Cycles(const std::string& output) {
  std::vector<CycleLine> cycles;
  const std::regex line(R"(Design cycle \d+: T = ([-0-9.e+]+), objective ([-0-9.e+]+))");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    cycles.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  return cycles;
}

TEST(OptShapeRunScript, LeastMassRunsToTheLowerBoundAndLeavesThePartAsItWas) {
  TempDir dir;
  const ProgramRun r = runHostScript(dir, PlateStudy() + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\n" + kExplorer +
                                              "SAVEAS run.dwg\nCLOSE\nOPEN run.dwg\n" + kExplorer +
                                              "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\nQUIT\nN\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  const std::size_t reopened = r.output.find("Opened ");
  ASSERT_NE(reopened, std::string::npos) << r.output;
  const std::string first = r.output.substr(0, reopened), second = r.output.substr(reopened);

  // The mass is the meshed volume (exact for the box) times S275's density, 7850 kg/m3: the
  // thickness falls to its lower bound in a few cycles and the run converges there.
  const std::vector<CycleLine> cycles = Cycles(first);
  ASSERT_GE(cycles.size(), 2u) << first;
  const double plate = 0.2 * 0.04 * 7850.0;  // kg per metre of thickness
  EXPECT_DOUBLE_EQ(cycles.front().t, 16.0);
  EXPECT_NEAR(cycles.front().mass, plate * 0.016, 1e-4);
  EXPECT_NEAR(cycles.back().t, 5.0, 1e-3);
  EXPECT_NEAR(cycles.back().mass, plate * 0.005, 1e-4);
  for (std::size_t k = 1; k < cycles.size(); ++k) EXPECT_LE(cycles[k].mass, cycles[k - 1].mass + 1e-9) << k;
  EXPECT_TRUE(has(first, "Shape optimization OptResults1 ended: converged")) << first;

  // WAIT returned once the job had ended; the ended job and its result set are kept.
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 2u) << r.output;
  for (const std::string& tree : shown) {
    EXPECT_TRUE(has(tree, "OptResults1")) << tree;
    EXPECT_TRUE(has(tree, "Analysis Job Drawing1_OptModelJob1: Completed")) << tree;
  }

  // The part was left at its starting thickness: a second run, after the reopen, starts there.
  const std::vector<CycleLine> again = Cycles(second);
  ASSERT_FALSE(again.empty()) << second;
  EXPECT_DOUBLE_EQ(again.front().t, 16.0);
  EXPECT_NEAR(again.front().mass, cycles.front().mass, 1e-9);
}

}  // namespace
