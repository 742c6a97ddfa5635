// Pictures of windows as the toolkit writes them (saveWindowImage), read back and looked at by
// place: a sheet's tab strip stays inside the sheet whether its tabs fit, scroll in one row or
// wrap into rows, and its pages start under the last row; its button bar lies right-aligned
// inside it; a closed drop-down combo box covers its edit part only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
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

// Pages 120 DLU wide (180 pixels) in a sheet as wide as its bar of three buttons needs (251
// pixels, a tab strip of 237); labels of 16 characters make tabs of 108 pixels, so that two of
// them fit a row and four do not; labels of one character all fit.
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
    {"stacked into rows", {401, 402, 403, 404}, true, 3, false, 2},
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

// Pages 40 DLU wide (60 pixels), far narrower than the button bar; one 300 DLU wide; a page
// with a field in its top-left corner under three tabs of 16-character labels (two to a row).
const char* const kBarPages = R"(
DIALOG 601 "Narrow" SIZE 40 30
END
DIALOG 602 "Wide" SIZE 300 30
END
DIALOG 611 "Long page one..." SIZE 120 60
  EDITTEXT 1001 "" 0 0 60 12
END
DIALOG 612 "Long page two..." SIZE 120 60
END
DIALOG 613 "Long page three." SIZE 120 60
END
)";

struct BarCase {
  const char* name;
  UINT page;
  DWORD sheetFlags;        // PSH_WIZARD, PSH_HASHELP, PSH_NOAPPLYNOW
  DWORD wizardButtons;     // 0 for a tabbed sheet
  std::vector<int> shown;  // the visible buttons, left to right
  bool wide;               // the page, not the bar, sets the sheet's width
};

const BarCase kBarCases[] = {
    {"tabbed with help", 601, PSH_HASHELP, 0, {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP}, false},
    {"tabbed without help", 601, 0, 0, {IDOK, IDCANCEL, ID_APPLY_NOW}, false},
    {"tabbed without apply", 601, PSH_NOAPPLYNOW, 0, {IDOK, IDCANCEL}, false},
    {"tabbed, wide page", 602, PSH_HASHELP, 0, {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP}, true},
    {"wizard with help",
     601,
     PSH_WIZARD | PSH_HASHELP,
     PSWIZB_BACK | PSWIZB_NEXT,
     {ID_WIZBACK, ID_WIZNEXT, IDCANCEL, IDHELP},
     false},
    {"wizard without help", 601, PSH_WIZARD, PSWIZB_NEXT, {ID_WIZBACK, ID_WIZNEXT, IDCANCEL}, false},
    {"wizard at its finish", 601, PSH_WIZARD, PSWIZB_BACK | PSWIZB_FINISH, {ID_WIZBACK, ID_WIZFINISH, IDCANCEL}, false},
};

// The visible buttons, in their order, lie whole inside the sheet and end 7 pixels before its right
// edge; none overlaps another; a sheet is as wide as its page or its bar needs, whichever is more.
TEST(WindowPictures, TheButtonBarIsRightAlignedInsideTheSheet) {
  mfctest::ResourceScope resources(kBarPages);
  for (const BarCase& c : kBarCases) {
    SCOPED_TRACE(c.name);
    CPropertyPage page(c.page);
    CPropertySheet sheet("Bar");
    sheet.m_psh.dwFlags |= c.sheetFlags;
    sheet.AddPage(&page);
    mfctest::StepDriver driver;
    AcGiImage image;
    std::vector<RECT> boxes;
    std::vector<int> visible;
    RECT shownPage{};
    driver.add([&](CWnd& window) {
      if (c.wizardButtons) sheet.SetWizardButtons(c.wizardButtons);
      for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP})
        if (CWnd* button = window.GetDlgItem(id); button && button->IsWindowVisible()) visible.push_back(id);
      for (int id : c.shown)
        if (CWnd* button = window.GetDlgItem(id)) boxes.push_back(Within(window, *button));
      shownPage = Within(window, page);
      image = Picture(window.m_hWnd, "bar");
      sheet.EndDialog(IDCANCEL);
    });
    mfc::ScopedUserDriver installed(&driver);
    sheet.DoModal();
    ASSERT_GT(image.width, 0);
    ASSERT_EQ(boxes.size(), c.shown.size());
    std::sort(visible.begin(), visible.end());
    std::vector<int> expected = c.shown;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(visible, expected) << "the buttons shown";
    EXPECT_EQ(boxes.back().right, image.width - 7) << "the last button ends at the margin";
    EXPECT_EQ(c.wide, boxes.front().left > 7) << "the bar, when wider than the page, sets the width";
    EXPECT_EQ(shownPage.right - shownPage.left, image.width - 14) << "the page spans the sheet";
    for (size_t i = 0; i < boxes.size(); ++i) {
      const RECT& b = boxes[i];
      EXPECT_GE(b.left, 7) << "button " << i;
      EXPECT_LE(b.right, image.width - 7) << "button " << i;
      if (i > 0) {
        EXPECT_GE(b.left, boxes[i - 1].right) << "button " << i << " after the one before";
      }
      EXPECT_GE(b.top, shownPage.bottom) << "below the page";
      // Its outline drawn: both sides, at mid-height.
      const int middle = (b.top + b.bottom) / 2;
      EXPECT_EQ(image.at(b.left, middle), kEdge) << "button " << i << "'s left side";
      EXPECT_EQ(image.at(b.right - 1, middle), kEdge) << "button " << i << "'s right side";
    }
  }
}

// Stacked tabs that wrap into rows push the page down by the rows they add; the sheet grows so
// that the page keeps its full height, and a field at the page's top-left corner shows under the
// last row, not over the tabs.
TEST(WindowPictures, StackedTabRowsPushThePageDown) {
  mfctest::ResourceScope resources(kBarPages);
  for (const bool stacked : {false, true}) {
    SCOPED_TRACE(stacked ? "stacked" : "one row");
    std::vector<std::unique_ptr<CPropertyPage>> pages;
    CPropertySheet sheet("Rows");
    sheet.EnableStackedTabs(stacked);
    for (UINT id : {611, 612, 613}) {
      pages.push_back(std::make_unique<CPropertyPage>(id));
      sheet.AddPage(pages.back().get());
    }
    mfctest::StepDriver driver;
    AcGiImage image;
    RECT strip{}, lastTab{}, shownPage{}, field{}, ok{};
    int rows = 0;
    driver.add([&](CWnd& window) {
      CTabCtrl* tabs = sheet.GetTabControl();
      strip = Within(window, *tabs);
      rows = tabs->GetRowCount();
      tabs->GetItemRect(tabs->GetItemCount() - 1, &lastTab);
      shownPage = Within(window, *pages[0]);
      field = Within(window, *pages[0]->GetDlgItem(1001));
      ok = Within(window, *window.GetDlgItem(IDOK));
      image = Picture(window.m_hWnd, "rows");
      sheet.EndDialog(IDCANCEL);
    });
    mfc::ScopedUserDriver installed(&driver);
    sheet.DoModal();
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(rows, stacked ? 2 : 1);
    const int rowsBottom = strip.top + lastTab.bottom;  // the last row's bottom edge in the sheet
    EXPECT_EQ(shownPage.top, rowsBottom + 2) << "the page starts under the last row";
    EXPECT_EQ(shownPage.bottom - shownPage.top, 90) << "the page's template height, 60 DLU";
    EXPECT_LE(shownPage.bottom, ok.top) << "above the buttons";
    EXPECT_EQ(image.at(field.left, field.top), kEdge) << "the field's corner";
    // Down a column through the first tab of the last row (which starts 2 pixels into the strip)
    // and the field: the row's bottom edge, then the sheet's face until the field's top edge.
    const int x = strip.left + 4;
    ASSERT_LT(x, field.right);
    EXPECT_EQ(image.at(x, rowsBottom - 1), kEdge) << "the last row's bottom edge";
    for (int y = rowsBottom; y < field.top; ++y) EXPECT_EQ(image.at(x, y), kFace) << "at " << y;
    EXPECT_EQ(image.at(x, field.top), kEdge) << "the field's top edge";
  }
}

}  // namespace
