// The shipped results-pages example on the plate solved through the add-in's own commands (the
// example needs no test module, so a user can run it): the Color Display page's contour range
// (eight white-to-blue bands of von Mises over the data's range), the deformed shape scaled 500
// times with its outline, arrows at the nodes, the animation played and stepped, the components in
// the user coordinate system turned 90 degrees about z (local x is global y), and "Results Off".
// Before that, the results window's own menu (a right click on it): a standard view, each View
// Dynamics mode driving one drag, and Close.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fev/FerRender.h"
#include "png_image.h"
#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

std::string ShippedScript() { return kestrum::test::shippedScriptUpTo("data/demo/results_pages.scr", ""); }

// The text between `from` and the next "Command:" line of the host's output.
std::string Section(const std::string& output, const std::string& from, std::size_t start = 0) {
  const std::size_t at = output.find(from, start);
  if (at == std::string::npos) return "";
  const std::size_t end = output.find("Command:", at + from.size());
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The numbers after `label` on its line ("Bands: 1 2 3", "Min 1  Max 2").
std::vector<double> Numbers(const std::string& text, const std::string& label) {
  std::vector<double> values;
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return values;
  std::istringstream line(text.substr(at + label.size(), text.find('\n', at) - at - label.size()));
  std::string word;
  while (line >> word) {
    try {
      values.push_back(std::stod(word));
    } catch (...) {}
  }
  return values;
}

// The lines that right-click the results window; the window's menu then waits.
const std::string kWindowMenu = "@window \"Results Processor\"\n@mouse 0 rclick 275 200\n";
const std::string kPicture = "WINDOWS png \"Results Processor\" ";

// A View Dynamics mode chosen from the window's menu, then one drag from (x0, y0) to (x1, y1).
std::string DynamicsDrag(const std::string& mode, int x0, int y0, int x1, int y1) {
  const std::string at = " " + std::to_string(x1) + " " + std::to_string(y1) + "\n";
  return kWindowMenu + "@menu View Dynamics...\n@click " + mode + "\n@mouse 0 down " + std::to_string(x0) + " " +
         std::to_string(y0) + "\n@mouse 0 move" + at + "@mouse 0 up" + at;
}

// Each change starts from the isometric view, unzoomed and unmoved. Its reference is the same view
// reached another way: the standard view and the picture from that direction, a double click's
// zoom about the point pressed, a drag with shift, and the picture from the direction a quarter
// turn about z leads to (the drag across half the window's 800 pixels turns by a quarter).
std::string WindowMenuLines() {
  const std::string isometric = kWindowMenu + "@menu Isometric\n";
  return kWindowMenu + "@menu Top\n" + kPicture + "top.png\n" + kPicture + "from-top.png 0,0,1\n" + isometric +
         kPicture + "isometric.png\n" + "@window \"Results Processor\"\n@mouse 0 dblclick 275 200\n" + kPicture +
         "zoom-click.png\n" + isometric + DynamicsDrag("IDC_DYN_ZOOM", 275, 200, 275, 100) + kPicture +
         "zoom-drag.png\n" + isometric +
         "@window \"Results Processor\"\n@mouse 0 down 275 200 shift\n@mouse 0 move 175 250 shift\n"
         "@mouse 0 up 175 250 shift\n" +
         kPicture + "move-shift.png\n" + isometric + DynamicsDrag("IDC_DYN_MOVE", 275, 200, 175, 250) + kPicture +
         "move-drag.png\n" + isometric + DynamicsDrag("IDC_DYN_ROTATE_Z", 200, 200, 600, 200) + kPicture +
         "turn-z.png\n" + kPicture + "from-turned.png -1,-1,1\n" + kWindowMenu +
         "@menu View Dynamics...\n@click IDCANCEL\n" + kWindowMenu + "@menu View Dynamics...\n@click IDOK\n" +
         kWindowMenu + "@menu Close\nWINDOWS list\n";
}

// What the lines above left: each change equals its reference and differs from where it started.
void CheckWindowMenu(const TempDir& dir, const std::string& output) {
  std::map<std::string, AcGiImage> pictures;
  for (const char* name :
       {"top", "from-top", "isometric", "zoom-click", "zoom-drag", "move-shift", "move-drag", "turn-z", "from-turned"})
    ASSERT_TRUE(kestrum::test::readPng(dir / (std::string(name) + ".png"), pictures[name])) << name << output;
  struct Change {
    const char* made;
    const char* reference;
    int tolerance;  // pixels: the quarter turn's sine and cosine are not exactly 1 and 0
  };
  const Change changes[] = {{"top", "from-top", 0},
                            {"zoom-drag", "zoom-click", 0},
                            {"move-drag", "move-shift", 0},
                            {"turn-z", "from-turned", 50}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.made);
    EXPECT_LE(kestrum::test::differingPixels(pictures[change.made], pictures[change.reference]), change.tolerance);
    EXPECT_GT(kestrum::test::differingPixels(pictures[change.made], pictures["isometric"]), 2000);
  }
  EXPECT_EQ(kestrum::test::countOf(output, "Select reference point with left mouse button."), 3) << output;
  EXPECT_NE(output.find("Results view dynamics cancelled."), std::string::npos) << output;
  EXPECT_NE(output.find("Results view dynamics complete."), std::string::npos) << output;
  // Close hides the window.
  const std::size_t closed = output.rfind("@menu Close\n");
  ASSERT_NE(closed, std::string::npos);
  const std::size_t listed = output.find("\"Results Processor\" ", closed);
  ASSERT_NE(listed, std::string::npos) << output.substr(closed);
  EXPECT_EQ(output.substr(listed, 26), "\"Results Processor\" hidden") << output.substr(closed);
}

TEST(ResultsPages, TheShippedExampleShapesTheResultsWindow) {
  TempDir dir;
  std::string script = ShippedScript();
  // The reference for the turned frame: global y components of the same displacement.
  const std::size_t ucs = script.find("UCS Z 90");
  ASSERT_NE(ucs, std::string::npos);
  script.insert(ucs,
                "CAEP_RESULTS_TAB\n@select IDC_SHEET_TABS \"Color Display\"\n@select IDC_RES_DATASET Displacement\n"
                "@select IDC_RES_COMPONENT Y\n@click IDOK\nWINDOWS show \"Results Processor\"\n");
  const std::size_t resultsOff = script.rfind("CAEP_RESULTS_TAB\n@click IDCANCEL");
  ASSERT_NE(resultsOff, std::string::npos);
  script.insert(resultsOff, WindowMenuLines());
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("; ignored"), std::string::npos) << run.output;

  // Eight bands of von Mises over the data's range, on the deformed shape with arrows at nodes.
  const std::string stress = Section(run.output, "window \"Results Processor\"");
  EXPECT_NE(stress.find("Stress (Von Mises)"), std::string::npos) << stress;
  const std::vector<double> bands = Numbers(stress, "Bands:");
  ASSERT_EQ(bands.size(), 9u) << stress;
  for (std::size_t i = 1; i < bands.size(); ++i)
    EXPECT_NEAR(bands[i] - bands[i - 1], (bands.back() - bands.front()) / 8, 1e-3 * bands.back()) << i;
  EXPECT_NE(stress.find("Deformed x 500"), std::string::npos) << stress;
  const std::vector<double> arrows = Numbers(stress, "Symbols:");
  ASSERT_FALSE(arrows.empty()) << stress;
  EXPECT_GT(arrows.front(), 100) << stress;
  EXPECT_NE(stress.find("at nodes"), std::string::npos) << stress;

  // The contour picture shows the white-to-blue bands (at least six of the eight).
  AcGiImage contours;
  ASSERT_TRUE(kestrum::test::readPng(dir / "contours.png", contours));
  const std::vector<kestrum::raster::Rgb> whiteBlue = FerBandColors(1, 8);
  std::set<int> seen;
  for (int y = 0; y < contours.height; ++y)
    for (int x = 0; x < contours.width - 250; ++x) {
      const AcGiImage::Pixel p = contours.at(x, y);
      for (std::size_t b = 0; b < whiteBlue.size(); ++b)
        if (p.r == whiteBlue[b].r && p.g == whiteBlue[b].g && p.b == whiteBlue[b].b) seen.insert(static_cast<int>(b));
    }
  EXPECT_GE(seen.size(), 6u);
  for (const char* picture : {"deformed.png", "animation.png", "local.png"})
    EXPECT_GT(std::filesystem::file_size(dir / picture), 1000u) << picture;

  // Local x in the turned frame is global y: the same range, and the frame is said.
  const std::size_t reference = run.output.find("Displacement (Y)");
  ASSERT_NE(reference, std::string::npos) << run.output;
  const std::size_t turned = run.output.find("Displacement (X)", reference);
  ASSERT_NE(turned, std::string::npos) << run.output;
  const std::vector<double> global = Numbers(run.output.substr(reference), "Min");
  const std::vector<double> local = Numbers(run.output.substr(turned), "Min");
  ASSERT_EQ(global.size(), 2u);
  ASSERT_EQ(local.size(), 2u);
  EXPECT_DOUBLE_EQ(local[0], global[0]);
  EXPECT_DOUBLE_EQ(local[1], global[1]);
  EXPECT_NE(run.output.find("Frame: Local", turned), std::string::npos);

  // "Results Off" hid the window.
  EXPECT_NE(run.output.find("\"Results Processor\" hidden"), std::string::npos) << run.output;

  CheckWindowMenu(dir, run.output);
}

}  // namespace
