// Graph windows in the host program as a designer uses them, with no test module: the Materials
// page's "&Graph..." draws Young's modulus of S275 and Al_6061-T6 against temperature from the
// shipped library; the window's menu saves the graph in each picture type its Save As offers,
// sets the page up and prints it; the readout over a point gives the library's value. The graph
// editor of a convection's temperature-dependent film keeps the rows typed on its table page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "png_image.h"
#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

const std::string kWindow = "\"Young's Modulus vs. Temperature\"";

// The graph drawn from the Materials page, its window chosen for the lines after it.
std::string ModulusGraph() {
  return kestrum::test::arxLoadLines() +
         "PART column\n"
         "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Column\n@check IDC_TYPE_STRESS on\n"
         "@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
         "CAEP_SETUP_TAB\n@select IDC_MAT_NAME S275\n@click IDC_MAT_GRAPH\n"
         "@check IDC_GRAPH_MATERIALS ABS off\n@check IDC_GRAPH_MATERIALS S275 on\n"
         "@check IDC_GRAPH_MATERIALS Al_6061-T6 on\n"
         "@check IDC_GRAPH_PROPERTIES \"Mass Density\" off\n@check IDC_GRAPH_PROPERTIES \"Shear Modulus\" off\n"
         "@check IDC_GRAPH_PROPERTIES \"Maximum Yield Stress\" off\n@check IDC_GRAPH_PROPERTIES \"Ultimate Stress\" "
         "off\n"
         "@click IDOK\n@click IDCANCEL\n"
         "@window " +
         kWindow + "\n";
}

// The series colours of the chart: the first material listed (Al_6061-T6), then S275.
constexpr AcGiImage::Pixel kAluminium{0, 90, 200}, kSteel{220, 40, 30};

int PixelsOf(const AcGiImage& image, AcGiImage::Pixel colour) {
  int count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y) == colour) ++count;
  return count;
}

// The first bytes of each type Save As writes.
struct Saved {
  const char* file;
  std::string start;
};

// Saved as a bitmap, a metafile (placeable), a JPEG and a PNG, each named by its type; the page
// set up 4 inches wide and printed; the window closed.
TEST(GraphScript, TheMaterialGraphIsSavedInEachTypeAndPrintedAsThePageIsSetUp) {
  TempDir dir;
  std::string script = ModulusGraph() + "@png " + kWindow + " window.png\n";
  const Saved saved[] = {
      {"chart.bmp", "BM"}, {"chart.wmf", "\xD7\xCD\xC6\x9A"}, {"chart.jpg", "\xFF\xD8\xFF"}, {"chart.png", "\x89PNG"}};
  for (const Saved& file : saved) script += std::string("@menu Save As...\n@file ") + file.file + "\n";
  script +=
      "@menu Page Setup...\n@set IDC_PSETUP_WIDTH 4\n@click IDOK\n@menu Print...\n@file page.png\n"
      "@menu Close\nWINDOWS list\nQUIT\nN\n";
  const ProgramRun run = kestrum::test::runHostScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  for (const Saved& file : saved) {
    const std::string bytes = kestrum::test::readFile(dir / file.file);
    EXPECT_GT(bytes.size(), 1000u) << file.file << run.output;
    EXPECT_EQ(bytes.substr(0, file.start.size()), file.start) << file.file;
  }
  // The window shows both materials' curves, and so does the picture saved.
  for (const char* name : {"window.png", "chart.png"}) {
    AcGiImage picture;
    ASSERT_TRUE(kestrum::test::readPng(dir / name, picture)) << name;
    EXPECT_GT(PixelsOf(picture, kAluminium), 200) << name;
    EXPECT_GT(PixelsOf(picture, kSteel), 200) << name;
  }
  // The page: 8.5 inches at 96 pixels each, the graph 4 inches wide centred across it (from 2.25
  // to 6.25 inches) with both curves; what it draws fills most of that width.
  AcGiImage page;
  ASSERT_TRUE(kestrum::test::readPng(dir / "page.png", page)) << run.output;
  ASSERT_EQ(page.width, 816);
  int left = page.width, right = -1;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (!(page.at(x, y) == AcGiImage::Pixel{255, 255, 255})) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  EXPECT_GE(left, 216) << left << " to " << right;
  EXPECT_LT(right, 216 + 4 * 96) << left << " to " << right;
  EXPECT_GT(right - left, 3 * 96) << left << " to " << right;
  EXPECT_GT(PixelsOf(page, kAluminium), 50);
  EXPECT_GT(PixelsOf(page, kSteel), 50);
  EXPECT_EQ(run.output.find("Young's Modulus vs. Temperature\" shown"), std::string::npos) << "Close closed it";
}

// The readout over the lowest point of the steel's curve gives S275's modulus at its hottest row
// in the shipped library: 65100 N/mm^2 at 873.15 K.
TEST(GraphScript, TheReadoutOverAPointGivesTheLibrarysValue) {
  TempDir dir;
  const ProgramRun drawn =
      kestrum::test::runHostScript(dir, ModulusGraph() + "@png " + kWindow + " graph.png\nQUIT\nN\n");
  ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
  AcGiImage graph;
  ASSERT_TRUE(kestrum::test::readPng(dir / "graph.png", graph)) << drawn.output;
  // The steel's markers left of its legend entry: the lowest is the hottest row.
  int lowest = -1;
  for (int y = 0; y < graph.height; ++y)
    for (int x = 0; x < graph.width * 3 / 4; ++x)
      if (graph.at(x, y) == kSteel) lowest = y;
  ASSERT_GT(lowest, 0);
  int left = graph.width, right = -1;
  for (int x = 0; x < graph.width * 3 / 4; ++x)
    if (graph.at(x, lowest) == kSteel) left = std::min(left, x), right = std::max(right, x);
  const std::string at = std::to_string((left + right) / 2) + " " + std::to_string(lowest - 2);

  const ProgramRun read = kestrum::test::runHostScript(
      dir, ModulusGraph() + "@mouse IDC_GRAPH_CHART move " + at + "\n@show IDC_GRAPH_READOUT\nQUIT\nN\n");
  ASSERT_EQ(read.exitCode, 0) << read.output;
  std::smatch point;
  ASSERT_TRUE(std::regex_search(read.output, point, std::regex(R"(\(x, y\) = \(([-0-9.e+]+), ([-0-9.e+]+)\))")))
      << read.output;
  EXPECT_NEAR(std::stod(point[1]), 873.15, 0.051);  // shown to a tenth
  EXPECT_NEAR(std::stod(point[2]), 65100.0, 0.5);
}

// A convection's film coefficient against temperature, typed on the graph editor's table page:
// the two rows the editor starts with take the typed values, its chart draws them, and the sheet
// hands them to the editor again when it is reopened.
TEST(GraphScript, TheGraphEditorKeepsTheFilmTableTyped) {
  TempDir dir;
  const std::string editor = "\"Edit Film Coefficient  vs.  Temperature\"";
  const ProgramRun run = kestrum::test::runHostScript(
      dir, kestrum::test::arxLoadLines() +
               "PART column\n"
               "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Column\n@check IDC_TYPE_HEAT on\n"
               "@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
               "CAEP_THERM_TAB\n@select IDC_HEAT_TYPE Convection\n@set IDC_HEAT_VALUE 293.15\n"
               "@check IDC_HEAT_TEMP_DEPENDENT on\n@click IDC_HEAT_TABLE\n"
               "@select IDC_GTABLE_LIST 0.00\n@set IDC_GTABLE_EDIT0 300\n@set IDC_GTABLE_EDIT1 2.5e-5\n"
               "@select IDC_GTABLE_LIST 1.00\n@set IDC_GTABLE_EDIT0 400\n@set IDC_GTABLE_EDIT1 5e-5\n"
               "@png " +
               editor + " film.png\n@click IDOK\n@click IDC_HEAT_TABLE\n@show IDC_GTABLE_LIST\n@click IDCANCEL\n" +
               "@click IDCANCEL\nQUIT\nN\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("IDC_GTABLE_LIST \"\" [300 / 0.000025|400 / 0.000050]"), std::string::npos) << run.output;
  AcGiImage film;
  ASSERT_TRUE(kestrum::test::readPng(dir / "film.png", film)) << run.output;
  EXPECT_GT(PixelsOf(film, kAluminium), 100) << "the table's one curve, in the first series' colour";
}

}  // namespace
