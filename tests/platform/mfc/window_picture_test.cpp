// Pictures of windows as the toolkit writes them (saveWindowImage), read back and looked at by
// place: a sheet's tab strip stays inside the sheet whether its tabs fit, scroll in one row or
// wrap into rows; a closed drop-down combo box covers its edit part only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "arx/gidisplay.h"
#include "mfc/window_drawing.h"
#include "mfc_fixture.h"
#include "png_image.h"

namespace {

const AcGiImage::Pixel kEdge{128, 128, 128};
const AcGiImage::Pixel kFace{212, 208, 200};
const AcGiImage::Pixel kInk{0, 0, 0};

// Pages 120 DLU wide (a sheet of 194 pixels, a tab strip of 180); labels of 16 characters make
// tabs of 108 pixels, so that two of them do not fit; labels of one character all fit.
const char* const kPages = R"(
DIALOG 401 "Long page one..." SIZE 120 60
END
DIALOG 402 "Long page two..." SIZE 120 60
END
DIALOG 403 "Long page three." SIZE 120 60
END
DIALOG 404 "Long page four.." SIZE 120 60
END
DIALOG 411 "A" SIZE 120 60
END
DIALOG 412 "B" SIZE 120 60
END
)";

// Writes the window as a PNG in the test's scratch folder and reads it back.
AcGiImage Picture(HWND window, const std::string& name) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / ("mfc_window_picture_" + name + ".png");
  std::string error;
  EXPECT_TRUE(mfc::saveWindowImage(window, path.string(), error)) << error;
  AcGiImage image;
  EXPECT_TRUE(kestrum::test::readPng(path, image)) << path;
  std::filesystem::remove(path);
  return image;
}

// `inner` in the client coordinates of `outer`, where the picture draws it.
RECT Within(CWnd& outer, CWnd& inner) {
  RECT box{};
  inner.GetWindowRect(&box);
  outer.ScreenToClient(&box);
  return box;
}

bool AnyOf(const AcGiImage& image, const RECT& box, AcGiImage::Pixel colour) {
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (image.at(x, y) == colour) return true;
  return false;
}

struct TabCase {
  const char* name;
  std::vector<UINT> pages;
  bool stacked;
  int active;
  bool arrows;  // scroll arrows at the strip's right end
  int rows;
};

const TabCase kTabCases[] = {
    {"fit in one row", {411, 412}, false, 1, false, 1},
    {"scroll, first active", {401, 402, 403, 404}, false, 0, true, 1},
    {"scroll, last active", {401, 402, 403, 404}, false, 3, true, 1},
    {"scroll, middle active", {401, 402, 403, 404}, false, 2, true, 1},
    {"stacked into rows", {401, 402, 403, 404}, true, 3, false, 4},
};

// No tab pixel lies right of the strip (the sheet's face shows there); the active tab shows whole
// in the strip's view; scroll arrows show exactly where one row cannot hold every tab.
TEST(WindowPictures, TabStripStaysInsideTheSheetAndShowsTheActiveTab) {
  mfctest::ResourceScope resources(kPages);
  for (const TabCase& c : kTabCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<CPropertyPage>> pages;
    CPropertySheet sheet("Tabs");
    sheet.EnableStackedTabs(c.stacked);
    for (UINT id : c.pages) {
      pages.push_back(std::make_unique<CPropertyPage>(id));
      sheet.AddPage(pages.back().get());
    }
    mfctest::StepDriver driver;
    AcGiImage image;
    RECT strip{}, active{};
    int rows = 0;
    driver.add([&](CWnd& window) {
      sheet.SetActivePage(c.active);
      CTabCtrl* tabs = sheet.GetTabControl();
      strip = Within(window, *tabs);
      tabs->GetItemRect(c.active, &active);
      rows = tabs->GetRowCount();
      image = Picture(window.m_hWnd, "tabs");
      sheet.EndDialog(IDCANCEL);
    });
    mfc::ScopedUserDriver installed(&driver);
    sheet.DoModal();
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(rows, c.rows);
    // Right of the strip, over the height of its tab rows: the sheet's face only.
    const RECT outside{strip.right, strip.top, image.width, strip.top + 2 + 20 * c.rows};
    for (int y = outside.top; y < outside.bottom; ++y)
      for (int x = outside.left; x < outside.right; ++x)
        ASSERT_EQ(image.at(x, y), kFace) << "a tab pixel at " << x << "," << y;
    // The active tab's top edge, whole and inside the strip.
    EXPECT_GE(active.left, 2);
    for (int x = active.left; x < active.right; ++x) {
      EXPECT_LT(strip.left + x, strip.right - 2);
      EXPECT_EQ(image.at(strip.left + x, strip.top + active.top), kEdge) << "active tab's edge at " << x;
    }
    // Its sides, so that a person tells it from its neighbours.
    const int middle = strip.top + (active.top + active.bottom) / 2;
    EXPECT_EQ(image.at(strip.left + active.left, middle), kEdge) << "left side";
    EXPECT_TRUE(image.at(strip.left + active.right - 1, middle) == kEdge ||
                image.at(strip.left + active.right, middle) == kEdge)
        << "right side, its own or the next tab's left one";
    const RECT arrows{strip.right - 2 - 32, strip.top + 2, strip.right - 2, strip.top + 22};
    EXPECT_EQ(AnyOf(image, arrows, kInk), c.arrows);
  }
}

const char* const kCombos = R"(
DIALOG 501 "Combos" SIZE 120 100
  COMBOBOX 1001 "" 5 5 80 80 CBS_DROPDOWN|WS_VSCROLL
  COMBOBOX 1002 "" 5 5 80 80 CBS_DROPDOWNLIST|WS_VSCROLL
  COMBOBOX 1003 "" 5 5 80 80 CBS_SIMPLE
  GROUPBOX 1010 "Group" 2 30 110 40
END
)";

struct ComboCase {
  const char* name;
  int shown;      // the one combo box left visible
  int drawnHigh;  // its drawn height in pixels
};

// A closed drop-down (either kind) is drawn 12 DLU high, its edit part, and leaves the group box
// below it clear; a simple combo box shows its list, so its whole height.
TEST(WindowPictures, AClosedDropDownComboIsDrawnAsItsEditPartOnly) {
  mfctest::ResourceScope resources(kCombos);
  const ComboCase cases[] = {{"drop-down", 1001, 18}, {"drop list", 1002, 18}, {"simple", 1003, 120}};
  for (const ComboCase& c : cases) {
    SCOPED_TRACE(c.name);
    CDialog dialog(501);
    mfctest::StepDriver driver;
    AcGiImage image;
    RECT combo{};
    driver.add([&](CWnd& window) {
      for (int id : {1001, 1002, 1003}) window.GetDlgItem(id)->ShowWindow(id == c.shown ? SW_SHOW : SW_HIDE);
      combo = Within(window, *window.GetDlgItem(c.shown));
      image = Picture(window.m_hWnd, "combo");
      dialog.EndDialog(IDCANCEL);
    });
    mfc::ScopedUserDriver installed(&driver);
    dialog.DoModal();
    ASSERT_GT(image.width, 0);
    ASSERT_EQ(combo.bottom - combo.top, 120) << "the template's height, as dropped";
    // The combo's left edge runs down its drawn height and stops there, apart from where the
    // group box crosses it.
    EXPECT_EQ(image.at(combo.left, combo.top + c.drawnHigh - 1), kEdge);
    EXPECT_EQ(image.at(combo.left + 1, combo.top + c.drawnHigh - 1), kEdge) << "its bottom edge";
    const int groupTop = 45, groupBottom = 104;  // the group box's edges cross the combo's column
    int drawnBelow = -1;
    for (int y = combo.top + c.drawnHigh; y < combo.top + 120 && drawnBelow < 0 && c.drawnHigh < 120; ++y)
      if (y != groupTop && y != groupBottom && !(image.at(combo.left, y) == kFace)) drawnBelow = y;
    EXPECT_EQ(drawnBelow, -1) << "drawn below the edit part";
  }
}

}  // namespace
