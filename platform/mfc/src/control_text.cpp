#include "control_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "kestrum/raster_text.h"
#include "kestrum/text.h"

#include "mfc/controls.h"
#include "mfc/wnd.h"
#include "window_internal.h"

namespace mfc::detail {
namespace {

using kestrum::raster::Image;
using kestrum::raster::Rgb;

// The size at which the sans font is as wide as the dialog font the templates were laid out for
// (dialog units of 1.5 pixels, 6 pixels a character on average) and a line fits the 8 dialog
// units (12 pixels) a label is given.
constexpr int kTextPixels = 10;
constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kGreyInk{128, 128, 128};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kSelection{10, 36, 106};
constexpr Rgb kSelectedInk{255, 255, 255};
constexpr int kBoxSize = 13;        // a check box's box, a radio button's circle
constexpr int kBoxGap = 4;          // between that box and its label
constexpr int kTextMargin = 3;      // inside a field or a row, left and right of its text
constexpr int kGroupTitleLeft = 8;  // a group box's title, from its left edge

enum class Align { Left, Centre, Right };

RECT offsetBy(RECT box, POINT origin) {
  return RECT{box.left + origin.x, box.top + origin.y, box.right + origin.x, box.bottom + origin.y};
}

RECT intersection(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

bool isEmpty(const RECT& box) { return box.right <= box.left || box.bottom <= box.top; }

void fill(Image& image, const RECT& box, Rgb colour) {
  const RECT area = intersection(box, RECT{0, 0, image.width, image.height});
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) image.Set(x, y, colour);
}

// Draws one line of text (picture coordinates) whose pixels stay inside `clip`: it is drawn on a
// copy of that part of the picture, which then goes back.
void drawClipped(Image& image, const RECT& clip, int x, int baseline, const std::string& text, Rgb colour) {
  const RECT area = intersection(clip, RECT{0, 0, image.width, image.height});
  if (isEmpty(area) || text.empty()) return;
  Image part(area.right - area.left, area.bottom - area.top, {});
  for (int y = area.top; y < area.bottom; ++y)
    for (int px = area.left; px < area.right; ++px) part.Set(px - area.left, y - area.top, image.At(px, y));
  kestrum::raster::DrawText(part, x - area.left, baseline - area.top, text, colour, kTextPixels);
  for (int y = area.top; y < area.bottom; ++y)
    for (int px = area.left; px < area.right; ++px) image.Set(px, y, part.At(px - area.left, y - area.top));
}

// How a text stands in its box: lined up left, centred or right; from the box's top or centred in
// its height; broken between words where a line is wider than the box (as a label does).
struct Layout {
  Align align = Align::Left;
  bool middle = false;
  bool wrap = false;
};

// Appends `line` to `out` in pieces that fit `width`, broken at spaces; a word wider than `width`
// stands alone.
void wrapInto(std::string_view line, int width, std::vector<std::string>& out) {
  std::string piece;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string word(line.substr(start, end - start));
    const std::string joined = start == 0 ? word : piece + " " + word;
    if (start > 0 && kestrum::raster::TextWidth(joined, kTextPixels) > width) {
      out.push_back(piece);
      piece = word;
    } else {
      piece = joined;
    }
    start = end + 1;
  }
  out.push_back(piece);
}

// Draws `text`, line by line, in `box` (picture coordinates) as `layout` says; a single line
// taller than the box is centred in it. Nothing outside `clip`.
void drawBlock(Image& image, const RECT& box, const RECT& clip, const std::string& text, Layout layout, Rgb colour) {
  const kestrum::raster::LineMetrics metrics = kestrum::raster::MetricsOf(kTextPixels);
  const std::string shown = withoutMnemonics(text);
  std::vector<std::string> lines;
  for (const kestrum::TextLine& line : kestrum::SplitLines(shown)) {
    if (layout.wrap)
      wrapInto(line.text, box.right - box.left, lines);
    else
      lines.emplace_back(line.text);
  }
  if (lines.empty()) return;
  const int block = static_cast<int>(lines.size() - 1) * metrics.height + metrics.ascent + metrics.descent;
  const int room = box.bottom - box.top;
  const bool centred = layout.middle || (lines.size() == 1 && block > room);
  const int top = centred ? box.top + (room - block) / 2 : box.top;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int width = kestrum::raster::TextWidth(lines[i], kTextPixels);
    const int x = layout.align == Align::Left    ? box.left
                  : layout.align == Align::Right ? box.right - width
                                                 : box.left + (box.right - box.left - width) / 2;
    drawClipped(image, clip, x, top + metrics.ascent + static_cast<int>(i) * metrics.height, lines[i], colour);
  }
}

bool disabled(HWND window) { return (window->style & WS_DISABLED) != 0; }
Rgb inkOf(HWND window) { return disabled(window) ? kGreyInk : kInk; }

// The control's client area in the picture, less its one-pixel outline.
RECT insideOf(POINT origin, int width, int height) {
  return RECT{origin.x + 1, origin.y + 1, origin.x + width - 1, origin.y + height - 1};
}

// A check box's box at `at` (picture coordinates), ticked when checked, filled grey when neither.
void drawCheckBox(Image& image, POINT at, int state, bool grey) {
  const RECT box{at.x, at.y, at.x + kBoxSize, at.y + kBoxSize};
  fill(image, box, state == BST_INDETERMINATE || grey ? kFaceColour : kWhite);
  for (int i = 0; i < kBoxSize; ++i)
    for (const POINT p : {POINT{box.left + i, box.top}, POINT{box.left + i, box.bottom - 1},
                          POINT{box.left, box.top + i}, POINT{box.right - 1, box.top + i}})
      if (image.Contains(p.x, p.y)) image.Set(p.x, p.y, kEdgeColour);
  if (state != BST_CHECKED) return;
  // A tick: down from the left to the bottom third, then up to the right, two pixels thick.
  const Rgb ink = grey ? kGreyInk : kInk;
  for (int x = 3; x <= 9; ++x) {
    const int y = x <= 5 ? 4 + x : 13 - x;
    for (int dy = 0; dy < 2; ++dy)
      if (image.Contains(box.left + x, box.top + y + dy)) image.Set(box.left + x, box.top + y + dy, ink);
  }
}

// A radio button's circle at `at`, with a dot when chosen.
void drawRadioCircle(Image& image, POINT at, bool chosen, bool grey) {
  const double centre = (kBoxSize - 1) / 2.0, outer = kBoxSize / 2.0;
  for (int y = 0; y < kBoxSize; ++y)
    for (int x = 0; x < kBoxSize; ++x) {
      const double dx = x - centre, dy = y - centre, distance = dx * dx + dy * dy;
      Rgb colour;
      if (distance > outer * outer)
        continue;
      else if (distance > (outer - 1.2) * (outer - 1.2))
        colour = kEdgeColour;
      else if (chosen && distance <= 2.5 * 2.5)
        colour = grey ? kGreyInk : kInk;
      else
        colour = grey ? kFaceColour : kWhite;
      if (image.Contains(at.x + x, at.y + y)) image.Set(at.x + x, at.y + y, colour);
    }
}

void drawButton(Image& image, HWND window, POINT origin, int width, int height) {
  const DWORD type = window->style & BS_TYPEMASK;
  const RECT inside = insideOf(origin, width, height);
  const bool grey = disabled(window);
  if (type == BS_OWNERDRAW || (window->style & (BS_ICON | BS_BITMAP))) return;  // its paint or its image shows it
  if (type == BS_GROUPBOX) {
    const kestrum::raster::LineMetrics metrics = kestrum::raster::MetricsOf(kTextPixels);
    const std::string title = withoutMnemonics(window->text);
    if (title.empty()) return;
    const int left = origin.x + kGroupTitleLeft;
    const RECT band{left, origin.y, left + kestrum::raster::TextWidth(title, kTextPixels),
                    origin.y + metrics.ascent + metrics.descent};
    const RECT clip = intersection(RECT{origin.x, origin.y, origin.x + width, origin.y + height},
                                   RECT{band.left - 2, band.top, band.right + 2, band.bottom});
    fill(image, clip, kFaceColour);  // the frame's edge stops either side of the title
    drawBlock(image, band, clip, window->text, Layout{}, inkOf(window));
    return;
  }
  const bool check = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
  const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  if (!check && !radio) {
    drawBlock(image, inside, inside, window->text, Layout{Align::Centre, true, false}, inkOf(window));
    return;
  }
  const POINT boxAt{inside.left, origin.y + (height - kBoxSize) / 2};
  if (check)
    drawCheckBox(image, boxAt, window->check, grey);
  else
    drawRadioCircle(image, boxAt, window->check == BST_CHECKED, grey);
  const RECT label{inside.left + kBoxSize + kBoxGap, inside.top, inside.right, inside.bottom};
  drawBlock(image, label, label, window->text, Layout{Align::Left, true, false}, inkOf(window));
}

void drawStatic(Image& image, HWND window, POINT origin, int width, int height) {
  const DWORD align = window->style & SS_ALIGNMASK;
  const RECT box{origin.x, origin.y, origin.x + width, origin.y + height};
  const Align lined = align == SS_CENTER ? Align::Centre : align == SS_RIGHT ? Align::Right : Align::Left;
  drawBlock(image, box, box, window->text, Layout{lined, false, true}, inkOf(window));
}

// A field's text: one line centred in its height, or lines from its top.
void drawField(Image& image, HWND window, const RECT& part, bool lines) {
  const RECT box{part.left + kTextMargin - 1, part.top + (lines ? kTextMargin - 1 : 0), part.right - kTextMargin + 1,
                 part.bottom};
  drawBlock(image, box, part, window->text, Layout{Align::Left, !lines, false}, inkOf(window));
}

// One row of a list (picture coordinates): on the selection's colour when selected.
void drawRow(Image& image, const RECT& row, const RECT& clip, const std::string& text, bool selected, Rgb ink) {
  if (selected) fill(image, intersection(row, clip), kSelection);
  const RECT box{row.left + kTextMargin, row.top, row.right - kTextMargin, row.bottom};
  drawBlock(image, box, intersection(row, clip), text, Layout{Align::Left, true, false}, selected ? kSelectedInk : ink);
}

// The entries of a list box (or a simple combo box's list) from its top one, in `area`.
void drawListEntries(Image& image, HWND window, const RECT& area) {
  const bool checks = window->kind == WindowKind::ListBox && (window->style & LBS_OWNERDRAWFIXED);
  const int first = window->kind == WindowKind::ListBox ? std::max(0, window->topIndex) : 0;
  for (int i = first; i < static_cast<int>(window->items.size()); ++i) {
    const int top = area.top + (i - first) * kViewRowHeight;
    if (top >= area.bottom) break;
    const ListEntry& entry = window->items[static_cast<std::size_t>(i)];
    const Rgb ink = entry.enabled && !disabled(window) ? kInk : kGreyInk;
    RECT row{area.left, top, area.right, top + kViewRowHeight};
    if (checks) {
      drawCheckBox(image, POINT{row.left + 1, top + (kViewRowHeight - kBoxSize) / 2}, entry.check, ink == kGreyInk);
      row.left += 1 + kBoxSize + 1;
    }
    drawRow(image, row, area, entry.text, entry.selected || i == window->curSel, ink);
  }
}

void drawListView(Image& image, HWND window, const RECT& area) {
  const bool report = (window->style & LVS_REPORT) != 0;
  const bool header = report && !(window->style & LVS_NOCOLUMNHEADER) && !window->columns.empty();
  const Rgb ink = inkOf(window);
  // Each column's left end; outside report view the one column spans the control.
  std::vector<int> lefts{area.left};
  if (report)
    for (std::size_t c = 0; c + 1 < window->columnWidths.size(); ++c)
      lefts.push_back(lefts.back() + window->columnWidths[c]);
  auto cell = [&](std::size_t column, int top) {
    const int right =
        report && column < window->columnWidths.size() ? lefts[column] + window->columnWidths[column] : area.right;
    return intersection(RECT{lefts[column], top, right, top + kViewRowHeight}, area);
  };
  int top = area.top;
  if (header) {
    for (std::size_t c = 0; c < window->columns.size(); ++c) {
      RECT box = cell(c, top);
      box.bottom = std::min(area.bottom, top + kListHeaderHeight);
      drawRow(image, box, box, window->columns[c], false, ink);
    }
    fill(image, intersection(RECT{area.left, top + kListHeaderHeight - 1, area.right, top + kListHeaderHeight}, area),
         kEdgeColour);
    top += kListHeaderHeight;
  }
  for (const ListEntry& entry : window->items) {
    if (top >= area.bottom) break;
    const bool selected = (entry.state & LVIS_SELECTED) != 0;
    if (selected) fill(image, intersection(RECT{area.left, top, area.right, top + kViewRowHeight}, area), kSelection);
    const std::size_t columns = report ? std::min(lefts.size(), entry.subItems.size() + 1) : 1;
    for (std::size_t c = 0; c < columns; ++c) {
      const RECT box = cell(c, top);
      drawRow(image, box, box, c == 0 ? entry.text : entry.subItems[c - 1], false, selected ? kSelectedInk : ink);
    }
    top += kViewRowHeight;
  }
}

void drawTree(Image& image, HWND window, const RECT& area, POINT origin) {
  const Rgb ink = inkOf(window);
  int top = origin.y;
  for (const ShownTreeItem& item : shownTreeItems(window)) {
    if (top >= area.bottom) break;
    const int left = origin.x + treeLabelLeft(item.depth);
    const int width = kestrum::raster::TextWidth(withoutMnemonics(item.node->text), kTextPixels) + 2 * kTextMargin;
    drawRow(image, RECT{left, top, left + width, top + kViewRowHeight}, area, item.node->text,
            item.node == window->treeSelected, ink);
    top += kViewRowHeight;
  }
}

}  // namespace

std::string withoutMnemonics(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && ++i == text.size()) break;  // "&x" shows x, "&&" one "&", a last "&" nothing
    shown += text[i];
  }
  return shown;
}

int groupFrameTop() {
  const kestrum::raster::LineMetrics metrics = kestrum::raster::MetricsOf(kTextPixels);
  return (metrics.ascent + metrics.descent) / 2;
}

void drawWindowText(Image& image, HWND window, POINT origin, int height) {
  const int width = window->rect.right - window->rect.left;
  const RECT inside = insideOf(origin, width, height);
  switch (window->kind) {
    case WindowKind::Static: drawStatic(image, window, origin, width, height); break;
    case WindowKind::Button: drawButton(image, window, origin, width, height); break;
    case WindowKind::Edit: drawField(image, window, inside, (window->style & ES_MULTILINE) != 0); break;
    case WindowKind::ComboBox: {
      const int edit = std::min(height, dialogUnitsToPixelsY(kComboEditDialogUnits));
      drawField(image, window, RECT{inside.left, inside.top, inside.right, origin.y + edit - 1}, false);
      if ((window->style & CBS_TYPEMASK) == CBS_SIMPLE)
        drawListEntries(image, window, RECT{inside.left, origin.y + edit, inside.right, inside.bottom});
      break;
    }
    case WindowKind::ListBox: drawListEntries(image, window, inside); break;
    case WindowKind::ListView: drawListView(image, window, inside); break;
    case WindowKind::TreeView: drawTree(image, window, inside, origin); break;
    default: break;
  }
}

void drawTabLabel(Image& image, HWND tab, POINT origin, const RECT& clip, const RECT& box, const TabEntry& entry) {
  const RECT label{box.left + tabLabelOffset(tab, entry), box.top, box.right, box.bottom};
  const RECT shown = intersection(offsetBy(RECT{label.left, box.top + 1, box.right - 1, box.bottom - 1}, origin),
                                  offsetBy(clip, origin));
  drawBlock(image, offsetBy(label, origin), shown, entry.text, Layout{Align::Left, true, false}, inkOf(tab));
}

}  // namespace mfc::detail
