// "CAEP_OPT_SUBMIT" of a shape optimisation in the host program, driven by "@" lines on the
// cantilever plate whose thickness is the "Designer" global T: the job runs the optimiser as WAIT
// polls it (each design written to the part, remeshed, solved and read), prints each design cycle,
// ends with its exit message, and leaves the part at its starting thickness; the ended job and its
// result set are kept through SAVEAS, CLOSE and OPEN. With a von Mises limit the cycles follow the
// study tool's run of the same problem, and Update Model (undone by UNDO 1) writes the final one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iomanip>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Study.h"
#include "arx/gidisplay.h"
#include "fea/OptRun.h"
#include "png_image.h"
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

// The study tool's run of the same problem: the shipped least-mass study with the add-in's mesh size.
std::vector<CycleLine> StudyCycles() {
  const std::filesystem::path file = kestrum::test::sourcePath("data/studies/cantilever_plate_shape.study");
  std::string text = kestrum::test::readFile(file);
  const std::size_t mesh = text.find("mesh 0.005");
  if (mesh == std::string::npos) return {};
  text.replace(mesh, 10, "mesh 0.01");
  const kestrum::Result<study::Description> description = study::ParseStudy(text, file);
  if (!description) return {};
  TempDir work;
  const kestrum::Result<study::Summary> summary = study::Run(*description, work.path());
  if (!summary || !summary->optimisation) return {};
  std::vector<CycleLine> cycles;
  for (const OptCycle& cycle : summary->optimisation->cycles) cycles.push_back({cycle.design.at(0), cycle.objective});
  return cycles;
}

// Von Mises at most 150 MPa on the outer part's top face, the part of the top away from the clamp.
constexpr char kStressLimit[] =
    "CAEP_OPT_CONSTRAINT\n"
    "@set IDC_OPT_CON_NAME Top\n"
    "@set IDC_OPT_CON_LIMIT 150\n"
    "@select IDC_SHEET_TABS Response\n"
    "@select IDC_OPT_RESP_COMPONENT \"von Mises\"\n"
    "@select IDC_SHEET_TABS Geometry\n"
    "@click IDC_GEOM_FACE\n"
    "cantilever/outer/top\n"
    "@select IDC_SHEET_TABS Constraint\n"
    "@show\n"
    "@click IDOK\n";

// The number each match of `pattern` captured, in order.
std::vector<double> Captured(const std::string& output, const char* pattern) {
  std::vector<double> values;
  const std::regex line(pattern);
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
    values.push_back(std::stod((*it)[1]));
  return values;
}

// What "PARAM list" printed for the thickness, and "KEY" for the loaded end face's area.
constexpr char kListedThickness[] = R"(Designer T = ([-0-9.e+]+))";
constexpr char kLoadedFaceArea[] = R"(cantilever/outer/right: face, plane, area ([0-9.]+))";

// The pixels of a picture that are not background.
double CoveredPixels(const AcGiImage& image) {
  double covered = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) covered += image.at(x, y) == kAcGiBackground ? 0 : 1;
  return covered;
}

// With the stress limit the run stops where the limit binds (about 12.25 mm); its cycles follow
// the study tool's run of the same problem. Saved, closed and opened again, Update Model offers the final cycle and
// writes it to the part; UNDO 1 takes the part and the load's face back to the starting thickness.
TEST(OptShapeRunScript, StressLimitedRunFollowsTheStudyAndUpdateModelIsUndone) {
  TempDir dir;
  // The second Update Model also remakes the mesh, so that the picture shows the final design.
  const std::string update = "CAEP_OPT_UPDATE_MODEL\n@show\n@click IDOK\nPARAM list\nKEY cantilever/outer/right\n";
  const std::string updateWithMesh =
      "CAEP_OPT_UPDATE_MODEL\n@show\n@check IDC_OPT_UPDATE_MESH on\n@click IDOK\nPARAM list\n"
      "KEY cantilever/outer/right\n";
  const ProgramRun r = runHostScript(dir, PlateStudy() + kStressLimit + "CAEP_OPT_SUBMIT\n@click IDOK\nWAIT\n" +
                                              "SAVEAS run.dwg\nCLOSE\nOPEN run.dwg\n"
                                              "PARAM list\n"
                                              "KEY cantilever/outer/right\n"
                                              "PNGOUT start.png 1,-1,1\n" +
                                              update +
                                              "UNDO 1\n"
                                              "PARAM list\n"
                                              "KEY cantilever/outer/right\n" +
                                              updateWithMesh + "PNGOUT final.png 1,-1,1\nQUIT\nN\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  EXPECT_TRUE(has(r.output, "Shape optimization OptResults1 ended: converged")) << r.output;

  // Cycle by cycle within 1 % of the study; the last near the closed form's 12.247 mm.
  const std::vector<CycleLine> cycles = Cycles(r.output);
  const std::vector<CycleLine> study = StudyCycles();
  ASSERT_GE(cycles.size(), 2u) << r.output;
  ASSERT_EQ(cycles.size(), study.size()) << r.output;
  for (std::size_t k = 0; k < cycles.size(); ++k) {
    EXPECT_NEAR(cycles[k].t, study[k].t, 0.01 * study[k].t) << "cycle " << k;
    EXPECT_NEAR(cycles[k].mass, study[k].mass, 0.01 * study[k].mass) << "cycle " << k;
  }
  const double final = cycles.back().t;
  EXPECT_NEAR(final, 12.247, 0.02 * 12.247);

  // The constraint as made; Update Model lists the starting design and each later cycle, the last
  // one chosen.
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 3u) << r.output;
  EXPECT_TRUE(has(shown[0], "static 1134 \"- stress - von Mises\"")) << shown[0];
  EXPECT_TRUE(has(shown[0], "static 1135 \"- applies to a face\"")) << shown[0];
  const std::string last = "*Design cycle " + std::to_string(cycles.size() - 1) + "]";
  // Reopened, the history is there: the final cycle's mass and thickness.
  std::ostringstream mass, thickness;
  mass << std::fixed << std::setprecision(2) << cycles.back().mass << " Kg";
  thickness << "T  " << std::fixed << std::setprecision(2) << final << " mm";
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_TRUE(has(shown[i], last)) << shown[i];
    EXPECT_TRUE(has(shown[i], mass.str())) << shown[i];
    EXPECT_TRUE(has(shown[i], thickness.str())) << shown[i];
  }

  // Back at the start after the run, the final design after Update Model, the start after UNDO 1.
  const std::vector<double> listed = Captured(r.output, kListedThickness);
  ASSERT_EQ(listed.size(), 4u) << r.output;
  EXPECT_DOUBLE_EQ(listed[0], 16.0);
  EXPECT_NEAR(listed[1], final, 1e-3);
  EXPECT_DOUBLE_EQ(listed[2], 16.0);
  EXPECT_NEAR(listed[3], final, 1e-3);
  // The loaded end face, 40 mm wide, follows the thickness.
  const std::vector<double> areas = Captured(r.output, kLoadedFaceArea);
  ASSERT_EQ(areas.size(), 4u) << r.output;
  for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], 40.0 * listed[i], 0.1) << i;

  // The remeshed final plate, thinner, covers less of the same view than the starting one: its two
  // visible sides shrink with T while the top stays.
  AcGiImage start, finalImage;
  ASSERT_TRUE(kestrum::test::readPng(dir / "start.png", start)) << r.output;
  ASSERT_TRUE(kestrum::test::readPng(dir / "final.png", finalImage)) << r.output;
  const double startCover = CoveredPixels(start), finalCover = CoveredPixels(finalImage);
  EXPECT_GT(startCover, 0.1 * start.width * start.height);
  EXPECT_LT(finalCover, 0.97 * startCover);
}
}  // namespace
