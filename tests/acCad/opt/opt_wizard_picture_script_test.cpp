// Pictures of the shape optimisation wizard taken with @png in the host program: each step page
// and each page of the problem-definition and constraint steps shows its own bitmap, pixel for
// pixel, at its placeholder; the tab strip carries the check mark on exactly the tabs of the
// steps the current optimisation model has done.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "arx/gidisplay.h"
#include "png_image.h"

#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// The stand-in's tab strip: tab i starts at 2 plus, for every tab before it, 6 pixels a
// character of its label and 12; a tab's image sits 3 pixels into it.
int TabImageOffset(const std::vector<std::string>& labels, int tab) {
  int left = 2;
  for (int i = 0; i < tab; ++i) left += static_cast<int>(labels[static_cast<size_t>(i)].size()) * 6 + 12;
  return left + 3;
}

const std::vector<std::string> kShapeTabs = {"Introduction",         "1. Problem Definition", "2. Objective",
                                             "3. Variables",         "4. Constraints",        "5. Solve",
                                             "6. Results Processing"};

// The placeholder's box, 150 x 165 pixels with its top-left corner at the picture's: where the
// picture leaves the box's right and bottom edges uncovered they show the control outline.
bool InPlaceholderAt(const AcGiImage& image, int left, int top, int width, int height) {
  constexpr int kBoxWidth = 150, kBoxHeight = 165;
  const AcGiImage::Pixel edge{128, 128, 128};
  if (left + kBoxWidth > image.width || top + kBoxHeight > image.height) return false;
  for (int y = height < kBoxHeight ? 0 : kBoxHeight; y < kBoxHeight; ++y)
    if (!(image.at(left + kBoxWidth - 1, top + y) == edge)) return false;
  for (int x = width < kBoxWidth ? 0 : kBoxWidth; x < kBoxWidth; ++x)
    if (!(image.at(left + x, top + kBoxHeight - 1) == edge)) return false;
  return true;
}

struct Picture {
  const char* file;
  int width, height;        // the page's bitmap
  std::vector<int> marked;  // the wizard's tabs with a check mark (none for the step sheets)
  bool wizard;              // a page of the wizard itself (its pictures share one place)
};

TEST(OptWizardPictureScript, EachPageShowsItsBitmapAtItsPlaceholderAndTheDoneStepsTheirMarks) {
  TempDir dir;
  auto png = [&](const char* title, const char* file) {
    return std::string("@png \"") + title + "\" " + (dir.path() / file).string() + "\n";
  };
  const ProgramRun r = kestrum::test::runHostScript(
      dir, kestrum::test::arxLoadLines() + "PART plate_with_hole\nCAEP_MODEL\n@click IDOK\n" + "CAEP_OPT_WIZARD\n" +
               png("Shape Optimization Wizard", "intro.png") +
               "@click IDC_OPT_WIZ_STEP\n"    // Begin
               "@click IDC_OPT_WIZ_STEP\n" +  // Define
               png("Problem Definition Wizard", "begin.png") +
               "@click ID_WIZNEXT\n" + png("Problem Definition Wizard", "info.png") + "@click ID_WIZFINISH\n" +
               png("Shape Optimization Wizard", "objective.png") +
               "@select IDC_SHEET_TABS \"4. Constraints\"\n"
               "@click IDC_OPT_WIZ_STEP\n" +
               png("Design Constraint Name", "name.png") +
               "@click ID_WIZNEXT\n"
               "@select IDC_OWC_RESP_TYPE mass\n"
               "@click ID_WIZNEXT\n"
               "@set IDC_OWC_LIMIT 3\n"
               "@click ID_WIZNEXT\n"
               "@click ID_WIZFINISH\n" +
               png("Shape Optimization Wizard", "solve.png") + "@click IDOK\nQUIT\nNo\n");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const Picture pictures[] = {
      {"intro.png", 150, 165, {}, true},          // nothing done yet
      {"begin.png", 100, 110, {}, false},         // a new model: its bitmap at the begin page's placeholder
      {"info.png", 100, 110, {}, false},          // the name and simulation model page
      {"objective.png", 150, 165, {1, 2}, true},  // a model: problem and objective done
      {"name.png", 150, 165, {}, false},          // the constraint step's name page
      {"solve.png", 150, 165, {1, 2, 4}, true},   // a constraint, no design variable yet
  };
  std::vector<std::pair<int, int>> wizardPlaces;
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.file);
    AcGiImage image;
    ASSERT_TRUE(kestrum::test::readPng(dir.path() / p.file, image)) << r.output;
    const std::vector<std::pair<int, int>> found = kestrum::test::picturePlaces(image, p.width, p.height, image.height);
    ASSERT_EQ(found.size(), 1u) << "one page picture";
    const auto [left, top] = found[0];
    EXPECT_LT(left, image.width / 3) << "on the page's left, where its placeholder is";
    EXPECT_TRUE(InPlaceholderAt(image, left, top, p.width, p.height));
    if (p.wizard) wizardPlaces.push_back(found[0]);
    const std::vector<std::pair<int, int>> marks = kestrum::test::picturePlaces(image, 16, 16, top);
    ASSERT_EQ(marks.size(), p.marked.size());
    for (size_t i = 1; i < marks.size(); ++i) {
      EXPECT_EQ(marks[i].second, marks[0].second) << "one tab row";
      EXPECT_EQ(marks[i].first - marks[0].first,
                TabImageOffset(kShapeTabs, p.marked[i]) - TabImageOffset(kShapeTabs, p.marked[0]))
          << "the mark of tab " << p.marked[i];
    }
  }
  ASSERT_EQ(wizardPlaces.size(), 3u);
  EXPECT_EQ(wizardPlaces[1], wizardPlaces[0]);
  EXPECT_EQ(wizardPlaces[2], wizardPlaces[0]);
}

}  // namespace
