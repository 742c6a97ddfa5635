// Pictures of windows as the toolkit writes them (saveWindowImage), read back and looked at by
// place: a sheet's tab strip stays inside the sheet whether its tabs fit, scroll in one row or
// wrap into rows, and its pages start under the last row; its button bar lies right-aligned
// inside it; a closed drop-down combo box covers its edit part only; every control's text shows
// inside it, lined up as its kind and style say, without mnemonic marks, grey when disabled.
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
#include "test_env.h"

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
  // The program's own folder: cases run side by side in processes of their own, and a shared folder
  // let one case remove another's picture of the same name.
  const std::filesystem::path path = kestrum::test::programDir() / ("mfc_window_picture_" + name + ".png");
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
    // The group box's edges cross the combo's column: its top runs through the middle of its
    // title, 6 pixels under the box's top (45).
    const int groupTop = 51, groupBottom = 104;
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

// ---- the texts of controls ----

// Text ink: clearly dark pixels (black text over the face; the outlines' grey is lighter).
bool IsInk(AcGiImage::Pixel p) { return std::max({p.r, p.g, p.b}) < 100; }

// The smallest box holding every ink pixel inside `box`; empty (right <= left) without ink.
RECT InkWithin(const AcGiImage& image, const RECT& box) {
  RECT ink{box.right, box.bottom, box.left, box.top};
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (IsInk(image.at(x, y))) {
        ink.left = std::min<LONG>(ink.left, x);
        ink.right = std::max<LONG>(ink.right, x + 1);
        ink.top = std::min<LONG>(ink.top, y);
        ink.bottom = std::max<LONG>(ink.bottom, y + 1);
      }
  return ink;
}

// The darkest channel of any pixel in `box`.
int DarkestIn(const AcGiImage& image, const RECT& box) {
  int darkest = 255;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      const AcGiImage::Pixel p = image.at(x, y);
      darkest = std::min({darkest, int{p.r}, int{p.g}, int{p.b}});
    }
  return darkest;
}

// The pixels of `box` in `image`, row by row, for comparing two places.
std::vector<AcGiImage::Pixel> PixelsOf(const AcGiImage& image, const RECT& box) {
  std::vector<AcGiImage::Pixel> pixels;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) pixels.push_back(image.at(x, y));
  return pixels;
}

// A modeless dialog made from a template, its picture taken after `prepare` ran on it.
struct Shown {
  AcGiImage image;
  std::vector<RECT> boxes;  // the controls asked for, in the dialog's coordinates
};

template <class Prepare>
Shown ShowDialog(UINT id, const std::vector<int>& controls, const Prepare& prepare) {
  CDialog dialog(id);
  Shown shown;
  EXPECT_TRUE(dialog.Create(id));
  if (!dialog.m_hWnd) return shown;
  prepare(dialog);
  for (int control : controls) shown.boxes.push_back(Within(dialog, *dialog.GetDlgItem(control)));
  shown.image = Picture(dialog.m_hWnd, "texts");
  dialog.DestroyWindow();
  return shown;
}

// One control of each kind that shows a text, apart from each other; the statics are 60 DLU (90
// pixels) wide, so that a short label's ink lies in the third its alignment names.
const char* const kTexts = R"(
DIALOG 701 "Texts" SIZE 300 200
  LTEXT 1001 "Ab" 5 5 60 8
  CTEXT 1002 "Ab" 70 5 60 8
  RTEXT 1003 "Ab" 135 5 60 8
  LTEXT 1004 "A label far longer than its control is wide" 200 5 40 8
  PUSHBUTTON 1005 "OK" 5 20 60 14
  CHECKBOX 1006 "Ab" 70 20 60 10
  RADIOBUTTON 1007 "Ab" 135 20 60 10
  GROUPBOX 1008 "Ab" 200 20 90 30
  EDITTEXT 1009 "" 5 40 60 12
  COMBOBOX 1010 "" 70 40 60 60 CBS_DROPDOWNLIST
  LISTBOX 1011 "" 5 60 60 40
  LTEXT 1012 "one\ntwo" 135 60 60 20
  LISTVIEW 1013 "" 70 110 100 40 LVS_REPORT
  TREEVIEW 1014 "" 180 110 100 40
END
)";

enum class Third { Left, Centre, Right };

struct TextCase {
  const char* name;
  int id;
  Third third;  // where the middle of the text's ink lies across the control
  int high;     // the part of the control the text is drawn in, from its top (0: all of it)
};

const TextCase kTextCases[] = {
    {"left text", 1001, Third::Left, 0},
    {"centred text", 1002, Third::Centre, 0},
    {"right text", 1003, Third::Right, 0},
    {"text longer than its label", 1004, Third::Centre, 0},
    {"push button", 1005, Third::Centre, 0},
    {"check box", 1006, Third::Left, 0},
    {"radio button", 1007, Third::Left, 0},
    {"group box", 1008, Third::Left, 0},
    {"edit field", 1009, Third::Left, 0},
    {"closed drop list", 1010, Third::Left, 18},
    {"list box", 1011, Third::Left, 0},
    {"two-line label", 1012, Third::Left, 0},
    {"list view in columns", 1013, Third::Left, 0},
    {"tree", 1014, Third::Left, 0},
};

// Each control's text has ink inside the control, in the third its alignment names; no ink lies
// outside every control (a label longer than its control is cut at its edge).
TEST(WindowPictures, EachControlsTextShowsInsideItWhereItsAlignmentSays) {
  mfctest::ResourceScope resources(kTexts);
  std::vector<int> ids;
  for (const TextCase& c : kTextCases) ids.push_back(c.id);
  const Shown shown = ShowDialog(701, ids, [](CDialog& dialog) {
    dialog.GetDlgItem(1009)->SetWindowText("Ab");
    auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(1010));
    combo->AddString("Ab");
    combo->AddString("Cd");
    combo->SetCurSel(0);
    auto* list = static_cast<CListBox*>(dialog.GetDlgItem(1011));
    for (const char* row : {"Ab", "Cd", "Ef"}) list->AddString(row);
    auto* view = static_cast<CListCtrl*>(dialog.GetDlgItem(1013));
    view->InsertColumn(0, "Name", LVCFMT_LEFT, 40);
    view->InsertColumn(1, "Value", LVCFMT_LEFT, 40);
    view->InsertItem(0, "Ab");
    view->SetItemText(0, 1, "1");
    auto* tree = static_cast<CTreeCtrl*>(dialog.GetDlgItem(1014));
    tree->InsertItem("Ab");
  });
  ASSERT_GT(shown.image.width, 0);
  for (std::size_t i = 0; i < std::size(kTextCases); ++i) {
    const TextCase& c = kTextCases[i];
    SCOPED_TRACE(c.name);
    RECT box = shown.boxes[i];
    if (c.high) box.bottom = box.top + c.high;
    const RECT ink = InkWithin(shown.image, box);
    ASSERT_LT(ink.left, ink.right) << "no text drawn";
    const int middle = (ink.left + ink.right) / 2 - box.left, width = box.right - box.left;
    const Third third = middle * 3 < width ? Third::Left : middle * 3 < 2 * width ? Third::Centre : Third::Right;
    if (c.id != 1004) {
      EXPECT_EQ(third, c.third) << "ink from " << ink.left << " to " << ink.right;
    }
  }
  // Every ink pixel lies in some control, and the closed drop list's only in its edit part.
  std::vector<RECT> boxes = shown.boxes;
  boxes[9].bottom = boxes[9].top + kTextCases[9].high;
  for (int y = 0; y < shown.image.height; ++y)
    for (int x = 0; x < shown.image.width; ++x) {
      if (!IsInk(shown.image.at(x, y))) continue;
      const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const RECT& b) {
        return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
      });
      ASSERT_TRUE(inside) << "ink outside every control at " << x << "," << y;
    }
}

const char* const kPairs = R"(
DIALOG 702 "Pairs" SIZE 200 150
  LTEXT 1001 "&OK" 5 5 60 8
  LTEXT 1002 "OK" 100 5 60 8
  LTEXT 1003 "A&B" 5 20 60 8
  LTEXT 1004 "AB" 100 20 60 8
  LTEXT 1013 "A&&B" 5 110 60 8
  LTEXT 1005 "one\ntwo" 5 35 60 20
  LTEXT 1006 "one" 100 35 60 20
  LTEXT 1007 "Ab" 5 60 60 8
  LTEXT 1008 "Ab" 100 60 60 8 WS_DISABLED
  PUSHBUTTON 1009 "Ab" 5 75 60 14
  PUSHBUTTON 1010 "Ab" 100 75 60 14 WS_DISABLED
  CHECKBOX 1011 "Ab" 5 95 60 10
  CHECKBOX 1012 "Ab" 100 95 60 10 WS_DISABLED
  LTEXT 1014 "AB" 100 110 60 8
  LTEXT 1015 "one two" 5 125 20 20
  LTEXT 1016 "one\ntwo" 100 125 20 20
END
)";

// A label with a mnemonic mark shows as the same label without it; "&&" shows one "&".
TEST(WindowPictures, MnemonicMarksAreNotDrawn) {
  mfctest::ResourceScope resources(kPairs);
  const Shown shown = ShowDialog(702, {1001, 1002, 1003, 1004, 1013, 1014}, [](CDialog&) {});
  ASSERT_GT(shown.image.width, 0);
  const char* const names[] = {"&OK against OK", "A&B against AB", "A&&B against AB"};
  for (std::size_t pair = 0; pair < 3; ++pair) {
    SCOPED_TRACE(names[pair]);
    const RECT& marked = shown.boxes[2 * pair];
    const RECT& plain = shown.boxes[2 * pair + 1];
    const RECT ink = InkWithin(shown.image, plain);
    ASSERT_LT(ink.left, ink.right) << "the plain label is drawn";
    const bool same = PixelsOf(shown.image, marked) == PixelsOf(shown.image, plain);
    EXPECT_EQ(same, pair < 2) << "drawn alike";
  }
}

// A label of two lines shows its first line as a label of that line alone does, and its second
// one under it; a label too narrow for its words breaks between them as at a line break.
TEST(WindowPictures, ALabelOfTwoLinesShowsEachUnderTheOther) {
  mfctest::ResourceScope resources(kPairs);
  const Shown shown = ShowDialog(702, {1005, 1006, 1015, 1016}, [](CDialog&) {});
  ASSERT_GT(shown.image.width, 0);
  const RECT& two = shown.boxes[0];
  const RECT& one = shown.boxes[1];
  const RECT oneInk = InkWithin(shown.image, one);
  ASSERT_LT(oneInk.top, oneInk.bottom);
  const RECT firstLine{two.left, two.top, two.right, oneInk.bottom};
  EXPECT_TRUE(PixelsOf(shown.image, firstLine) ==
              PixelsOf(shown.image, RECT{one.left, one.top, one.right, oneInk.bottom}))
      << "the first line drawn as the one-line label";
  const RECT secondInk = InkWithin(shown.image, RECT{two.left, oneInk.bottom + 1, two.right, two.bottom});
  EXPECT_LT(secondInk.top, secondInk.bottom) << "the second line is drawn";
  EXPECT_EQ(InkWithin(shown.image, RECT{one.left, oneInk.bottom + 1, one.right, one.bottom}).right, one.left)
      << "the one-line label has nothing under its line";
  const RECT& wrapped = shown.boxes[2];
  const RECT& broken = shown.boxes[3];
  ASSERT_LT(InkWithin(shown.image, broken).top, InkWithin(shown.image, broken).bottom);
  EXPECT_TRUE(PixelsOf(shown.image, wrapped) == PixelsOf(shown.image, broken)) << "wrapped as at a line break";
}

// A disabled control's text is grey, where an enabled one's is black; both are drawn.
TEST(WindowPictures, ADisabledControlsTextIsGrey) {
  mfctest::ResourceScope resources(kPairs);
  const std::vector<std::pair<const char*, std::pair<int, int>>> pairs = {
      {"label", {1007, 1008}}, {"push button", {1009, 1010}}, {"check box", {1011, 1012}}};
  std::vector<int> ids;
  for (const auto& [name, pair] : pairs) ids.insert(ids.end(), {pair.first, pair.second});
  const Shown shown = ShowDialog(702, ids, [](CDialog&) {});
  ASSERT_GT(shown.image.width, 0);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(pairs[i].first);
    // Inside the outlines, so that only the text (and a check box's box) is seen.
    auto inner = [](RECT b) { return RECT{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}; };
    EXPECT_LT(DarkestIn(shown.image, inner(shown.boxes[2 * i])), 40) << "enabled: black";
    const int grey = DarkestIn(shown.image, inner(shown.boxes[2 * i + 1]));
    EXPECT_GE(grey, 100) << "disabled: no black";
    EXPECT_LE(grey, 140) << "disabled: drawn, in grey";
  }
}

const char* const kStates = R"(
DIALOG 703 "States" SIZE 200 60
  CHECKBOX 1001 "Ab" 5 5 60 10
  CHECKBOX 1002 "Ab" 100 5 60 10
  RADIOBUTTON 1003 "Ab" 5 25 60 10
  RADIOBUTTON 1004 "Ab" 100 25 60 10
END
)";

// A check box and a radio button show whether they are chosen in their box or circle (the 13
// pixels at their left, centred in their height), and are otherwise drawn alike.
TEST(WindowPictures, CheckBoxesAndRadioButtonsShowTheirState) {
  mfctest::ResourceScope resources(kStates);
  const Shown shown = ShowDialog(703, {1001, 1002, 1003, 1004}, [](CDialog& dialog) {
    dialog.CheckDlgButton(1001, BST_CHECKED);
    dialog.CheckDlgButton(1003, BST_CHECKED);
  });
  ASSERT_GT(shown.image.width, 0);
  for (std::size_t pair = 0; pair < 2; ++pair) {
    SCOPED_TRACE(pair == 0 ? "check box" : "radio button");
    const RECT& on = shown.boxes[2 * pair];
    const RECT& off = shown.boxes[2 * pair + 1];
    auto mark = [](const RECT& b) {
      const int top = b.top + (b.bottom - b.top - 13) / 2;
      return RECT{b.left + 1, top, b.left + 14, top + 13};
    };
    auto label = [](const RECT& b) { return RECT{b.left + 14, b.top + 1, b.right - 1, b.bottom - 1}; };
    EXPECT_LT(InkWithin(shown.image, mark(on)).left, InkWithin(shown.image, mark(on)).right) << "chosen: marked";
    EXPECT_GE(InkWithin(shown.image, mark(off)).left, InkWithin(shown.image, mark(off)).right) << "not chosen: blank";
    EXPECT_TRUE(PixelsOf(shown.image, label(on)) == PixelsOf(shown.image, label(off))) << "the same label";
  }
}

const char* const kRows = R"(
DIALOG 704 "Rows" SIZE 200 80
  LISTBOX 1001 "" 5 5 60 40
  LISTBOX 1002 "" 100 5 60 40
  TREEVIEW 1003 "" 5 50 60 25
  TREEVIEW 1004 "" 100 50 60 25
END
)";

// A list box shows its rows from its top one: a list scrolled by one row looks as the list
// without its first row. A tree shows the items under a collapsed item only once it is expanded.
TEST(WindowPictures, ListsShowTheirShownRowsOnly) {
  mfctest::ResourceScope resources(kRows);
  for (const bool expanded : {false, true}) {
    SCOPED_TRACE(expanded ? "tree expanded" : "tree collapsed");
    const Shown shown = ShowDialog(704, {1001, 1002, 1003, 1004}, [&](CDialog& dialog) {
      auto* scrolled = static_cast<CListBox*>(dialog.GetDlgItem(1001));
      for (const char* row : {"one", "two", "three"}) scrolled->AddString(row);
      scrolled->SetTopIndex(1);
      auto* shorter = static_cast<CListBox*>(dialog.GetDlgItem(1002));
      for (const char* row : {"two", "three"}) shorter->AddString(row);
      auto* parent = static_cast<CTreeCtrl*>(dialog.GetDlgItem(1003));
      HTREEITEM root = parent->InsertItem("Root");
      parent->InsertItem("Child", root);
      if (expanded) parent->Expand(root, TVE_EXPAND);
      static_cast<CTreeCtrl*>(dialog.GetDlgItem(1004))->InsertItem("Root");
    });
    ASSERT_GT(shown.image.width, 0);
    auto inner = [](RECT b) { return RECT{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}; };
    EXPECT_TRUE(PixelsOf(shown.image, inner(shown.boxes[0])) == PixelsOf(shown.image, inner(shown.boxes[1])))
        << "the scrolled list shows its rows from its second";
    EXPECT_LT(InkWithin(shown.image, shown.boxes[1]).left, InkWithin(shown.image, shown.boxes[1]).right);
    const bool same = PixelsOf(shown.image, inner(shown.boxes[2])) == PixelsOf(shown.image, inner(shown.boxes[3]));
    EXPECT_EQ(same, !expanded) << "the child shows under its expanded parent only";
  }
}

// A red 16 by 16 picture for an image list.
HBITMAP RedSquare() {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = 16;
  header.biHeight = 16;
  header.biPlanes = 1;
  header.biBitCount = 24;
  std::vector<unsigned char> bits(16 * 16 * 3);
  for (std::size_t i = 0; i < bits.size(); i += 3) bits[i + 2] = 255;  // blue, green, red
  return CreateDIBitmap(nullptr, &header, CBM_INIT, bits.data(), reinterpret_cast<const BITMAPINFO*>(&header),
                        DIB_RGB_COLORS);
}

const char* const kTabs = R"(
DIALOG 705 "Tabs" SIZE 200 80
  TAB 1001 "" 5 5 190 30
  TAB 1002 "" 5 40 190 30
END
)";

// A tab with an image is as much wider as its image needs: its label shows whole right of the
// image, as the same label shows on a tab without one.
TEST(WindowPictures, ATabsLabelIsNotCutShortByItsImage) {
  mfctest::ResourceScope resources(kTabs);
  CImageList images;
  CBitmap red;
  RECT withImage{}, without{};
  const Shown shown = ShowDialog(705, {1001, 1002}, [&](CDialog& dialog) {
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR, 1, 1));
    ASSERT_TRUE(red.Attach(RedSquare()));
    ASSERT_EQ(images.Add(&red, COLORREF{0}), 0);
    auto* first = static_cast<CTabCtrl*>(dialog.GetDlgItem(1001));
    first->SetImageList(&images);
    first->InsertItem(0, "Loads", 0);
    first->GetItemRect(0, &withImage);
    auto* second = static_cast<CTabCtrl*>(dialog.GetDlgItem(1002));
    second->InsertItem(0, "Loads");
    second->GetItemRect(0, &without);
  });
  ASSERT_GT(shown.image.width, 0);
  auto onScreen = [](const RECT& tab, const RECT& box) {
    return RECT{box.left + tab.left + 1, box.top + tab.top + 1, box.left + tab.right - 1, box.top + tab.bottom - 1};
  };
  const RECT imaged = onScreen(withImage, shown.boxes[0]), plain = onScreen(without, shown.boxes[1]);
  const RECT imagedInk = InkWithin(shown.image, imaged), plainInk = InkWithin(shown.image, plain);
  ASSERT_LT(plainInk.left, plainInk.right) << "the plain tab's label is drawn";
  EXPECT_EQ(imagedInk.right - imagedInk.left, plainInk.right - plainInk.left) << "the label shows whole";
  EXPECT_GE(imagedInk.left, imaged.left + 2 + 16) << "right of the image";
  EXPECT_EQ(withImage.right - withImage.left, without.right - without.left + 16 + 3 - 3)
      << "wider by the image and its margin";
  EXPECT_EQ(shown.image.at(imaged.left + 3, imaged.top + 3), (AcGiImage::Pixel{255, 0, 0})) << "the image";
}

}  // namespace
