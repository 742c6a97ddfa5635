// Pictures of the shape and Concept optimisation wizards taken with @png in the host program: each step page
// and each page of the problem-definition and constraint steps shows its own bitmap, pixel for
// pixel, at its placeholder; the tab strip carries the check mark on exactly the tabs of the
// steps the current optimisation model has done; the sheet's buttons end at its right margin.
#include <gtest/gtest.h>

#include <algorithm>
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
// character of its label and 12, and 16 more for its mark where it shows one (`marked`); a tab's
// image sits 3 pixels into it.
int TabImageOffset(const std::vector<std::string>& labels, const std::vector<int>& marked, int tab) {
  int left = 2;
  for (int i = 0; i < tab; ++i) {
    const bool mark = std::find(marked.begin(), marked.end(), i) != marked.end();
    left += static_cast<int>(labels[static_cast<size_t>(i)].size()) * 6 + 12 + (mark ? 16 : 0);
  }
  return left + 3;
}

// The stand-in's tab row scrolls when its tabs do not fit the strip (the sheet less 7 pixels a
// side): tabs leave the view from the left until the active one ends before the two 16-pixel
// scroll arrows at the strip's right end. The first tab in view.
int FirstTabInView(const std::vector<std::string>& labels, const std::vector<int>& marked, int active, int sheetWidth) {
  const int strip = sheetWidth - 14;
  const int all = TabImageOffset(labels, marked, static_cast<int>(labels.size())) - 3;
  if (active < 0 || all - 2 <= strip - 4) return 0;
  const int limit = strip - 2 - 32;
  const int end = TabImageOffset(labels, marked, active + 1) - 3;
  int first = 0;
  while (first < active && end - (TabImageOffset(labels, marked, first) - 3 - 2) > limit) ++first;
  return first;
}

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

// The stand-in's sheet buttons, 22 pixels high, end 10 pixels above the sheet's bottom and 7
// before its right edge: across their middle row the last one's right side, then the face.
bool ButtonsEndAtTheRightMargin(const AcGiImage& image) {
  const AcGiImage::Pixel edge{128, 128, 128}, face{212, 208, 200};
  const int middle = image.height - 21;
  if (!(image.at(image.width - 8, middle) == edge)) return false;
  for (int x = image.width - 7; x < image.width; ++x)
    if (!(image.at(x, middle) == face)) return false;
  return true;
}

struct Picture {
  const char* file;
  int width, height;        // the page's bitmap
  std::vector<int> marked;  // the wizard's tabs with a check mark (none for the step sheets)
  int tab;                  // the wizard's active tab; -1 for the step sheets
};

// One wizard kind's run: its command and tabs, the constraint step's tab, the title of its name
// page and one pass that files an item from there, and the tabs marked once the model is defined
// and once an item is filed.
struct WizardRun {
  const char* kind;
  const char* command;
  const char* caption;
  std::vector<std::string> tabs;
  const char* itemTab;
  int itemIndex, solveIndex;  // the tabs of the constraint and Solve steps
  const char* nameTitle;
  const char* itemPass;
  std::vector<int> definedMarks, filedMarks;
};

const WizardRun kRuns[] = {
    {"shape",
     "CAEP_OPT_WIZARD",
     "Shape Optimization Wizard",
     {"Introduction", "1. Problem Definition", "2. Objective", "3. Variables", "4. Constraints", "5. Solve",
      "6. Results Processing"},
     "4. Constraints",
     4,
     5,
     "Design Constraint Name",
     // The mass below 3: no geometry to pick.
     "@click ID_WIZNEXT\n@select IDC_OWC_RESP_TYPE mass\n@click ID_WIZNEXT\n@set IDC_OWC_LIMIT 3\n"
     "@click ID_WIZNEXT\n@click ID_WIZFINISH\n",
     {1, 2},
     {1, 2, 4}},  // no design variable yet: the variables tab stays unmarked
    {"Concept",
     "CAEP_OPT_WIZARD_TOPO",
     "Concept Optimization Wizard",
     {"Introduction", "1. Problem Definition", "2. Objective", "3. Controls", "4. Solve", "5. Results Processing"},
     "3. Controls",
     3,
     4,
     "Concept Control Name",
     // A Freeze control on the hole's side.
     "@click ID_WIZNEXT\n@click ID_WIZNEXT\nplate/hole1/side\n@click ID_WIZNEXT\n@click ID_WIZFINISH\n",
     {1, 2},
     {1, 2, 3}},
};

TEST(OptWizardPictureScript, EachPageShowsItsBitmapAtItsPlaceholderAndTheDoneStepsTheirMarks) {
  for (const WizardRun& run : kRuns) {
    SCOPED_TRACE(run.kind);
    TempDir dir;
    auto png = [&](const std::string& title, const char* file) {
      return "@png \"" + title + "\" " + (dir.path() / file).string() + "\n";
    };
    const ProgramRun r = kestrum::test::runHostScript(
        dir, kestrum::test::arxLoadLines() + "PART plate_with_hole\nCAEP_MODEL\n@click IDOK\n" + run.command + "\n" +
                 png(run.caption, "intro.png") +
                 "@click IDC_OPT_WIZ_STEP\n"    // Begin
                 "@click IDC_OPT_WIZ_STEP\n" +  // Define
                 png("Problem Definition Wizard", "begin.png") +
                 "@click ID_WIZNEXT\n" + png("Problem Definition Wizard", "info.png") + "@click ID_WIZFINISH\n" +
                 png(run.caption, "objective.png") + "@select IDC_SHEET_TABS \"" + run.itemTab + "\"\n" +
                 png(run.caption, "items.png") + "@click IDC_OPT_WIZ_STEP\n" + png(run.nameTitle, "name.png") +
                 run.itemPass + png(run.caption, "solve.png") + "@click IDOK\nQUIT\nNo\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Picture pictures[] = {
        {"intro.png", 150, 165, {}, 0},   // nothing done yet
        {"begin.png", 100, 110, {}, -1},  // a new model: its bitmap at the begin page's placeholder
        {"info.png", 100, 110, {}, -1},   // the name and simulation model page
        {"objective.png", 150, 165, run.definedMarks, 2},
        {"items.png", 150, 165, run.definedMarks, run.itemIndex},  // the constraints or controls page
        {"name.png", 150, 165, {}, -1},                            // the constraint step's name page
        {"solve.png", 150, 165, run.filedMarks, run.solveIndex},
    };
    std::vector<std::pair<int, int>> wizardPlaces;
    for (const Picture& p : pictures) {
      SCOPED_TRACE(p.file);
      AcGiImage image;
      ASSERT_TRUE(kestrum::test::readPng(dir.path() / p.file, image)) << r.output;
      const std::vector<std::pair<int, int>> found =
          kestrum::test::picturePlaces(image, p.width, p.height, image.height);
      ASSERT_EQ(found.size(), 1u) << "one page picture";
      const auto [left, top] = found[0];
      EXPECT_LT(left, image.width / 3) << "on the page's left, where its placeholder is";
      EXPECT_TRUE(InPlaceholderAt(image, left, top, p.width, p.height));
      EXPECT_TRUE(ButtonsEndAtTheRightMargin(image));
      if (p.tab >= 0) wizardPlaces.push_back(found[0]);
      // The marks of the tabs in view: those scrolled out to show the active tab show none.
      const int first = FirstTabInView(run.tabs, p.marked, p.tab, image.width);
      std::vector<int> shown;
      for (int tab : p.marked)
        if (tab >= first) shown.push_back(tab);
      const std::vector<std::pair<int, int>> marks = kestrum::test::picturePlaces(image, 16, 16, top);
      ASSERT_EQ(marks.size(), shown.size());
      for (size_t i = 1; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].second, marks[0].second) << "one tab row";
        EXPECT_EQ(marks[i].first - marks[0].first,
                  TabImageOffset(run.tabs, p.marked, shown[i]) - TabImageOffset(run.tabs, p.marked, shown[0]))
            << "the mark of tab " << shown[i];
      }
    }
    ASSERT_EQ(wizardPlaces.size(), 4u);
    for (const auto& place : wizardPlaces) EXPECT_EQ(place, wizardPlaces[0]);
  }
}

}  // namespace
