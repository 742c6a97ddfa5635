/*
 * Models GDI bitmaps, icons, palettes and device contexts without a display: handles are heap
 * objects carrying sizes, names and decoded RGB pixels, and drawing calls on a context record text
 * operations. Contexts from GetDC are tied to their window, so ReleaseDC moves the recorded
 * operations into the window's drawn list and BitBlt keeps pixel blits on the window.
 * saveWindowImage repaints the visible tree and rasterises faces, edges, tabs, text, children and
 * kept blits into a PNG. Loading a bitmap takes its size from the resource module's picture
 * template and its pixels from the packed DIB resource.
 */
#include "mfc/gdi.h"

#include <algorithm>
#include <unordered_map>

#include "kestrum/raster.h"

#include "control_text.h"
#include "mfc/controls.h"
#include "mfc/log.h"
#include "mfc/winapi.h"
#include "mfc/window_drawing.h"
#include "mfc/wnd.h"
#include "text_format.h"
#include "window_internal.h"
#include "window_state.h"

namespace {

std::vector<std::uint8_t> dibPixelsOf(const BITMAPINFO& info);

// An explicit module wins; otherwise a key that is empty or starts with '#' is looked up by
// numeric id, and any other key by name.
HINSTANCE holderOf(HINSTANCE module, const std::string& key, UINT id, ResourceType type) {
  if (module) return module;
  return key.empty() || key[0] == '#' ? AfxFindResourceHandle(id, type) : AfxFindResourceHandle(key.c_str(), type);
}

HBITMAP loadBitmapKey(HINSTANCE module, const std::string& key, UINT id, const std::string& label) {
  HINSTANCE holder = holderOf(module, key, id, RT_BITMAP);
  auto resources = mfc::moduleOf(holder);
  const mfc::PictureTemplate* picture = resources ? resources->bitmap(key) : nullptr;
  // Without a picture for the key the load fails with a warning and no bitmap is made.
  if (!picture) {
    mfc::log("warning: bitmap " + label + " is not in the resource module");
    return nullptr;
  }
  // The name, prefixed with "bitmap ", is what recorded blit operations show; width, height and
  // depth come from the picture template.
  auto* bitmap = new HBITMAP__{"bitmap " + label, picture->width, picture->height, picture->bitsPerPixel, {}};
  // The resource's DIB gives the pixels.
  const HRSRC found = key.empty() || key[0] == '#' ? FindResource(holder, MAKEINTRESOURCE(id), RT_BITMAP)
                                                   : FindResource(holder, key.c_str(), RT_BITMAP);
  // When the resource can't be found or locked, rgb stays empty, and keepBlit later ignores blits
  // of this bitmap.
  const auto* info = static_cast<const BITMAPINFO*>(found ? LockResource(LoadResource(holder, found)) : nullptr);
  if (info) bitmap->rgb = dibPixelsOf(*info);
  return bitmap;
}

}  // namespace

// Only the icon's size is taken from the resource; no pixels are loaded. A missing icon logs a
// warning and gives nullptr.
HICON LoadIcon(HINSTANCE module, UINT id) {
  std::string key = mfc::pictureKey(id);
  auto resources = mfc::moduleOf(holderOf(module, key, id, RT_GROUP_ICON));
  const mfc::PictureTemplate* picture = resources ? resources->icon(key) : nullptr;
  if (!picture) {
    mfc::log("warning: icon " + std::to_string(id) + " is not in the resource module");
    return nullptr;
  }
  return new HICON__{"icon " + std::to_string(id), picture->width, picture->height};
}

// Returns TRUE for any non-null handle; deleting a null one does nothing.
BOOL DestroyIcon(HICON icon) {
  delete icon;
  return icon ? TRUE : FALSE;
}

HBITMAP LoadBitmap(HINSTANCE module, UINT id) {
  return loadBitmapKey(module, mfc::pictureKey(id), id, std::to_string(id));
}

HBITMAP LoadBitmap(HINSTANCE module, const char* name) {
  // A null name becomes an empty key, which holderOf and loadBitmapKey then treat as numeric id 0.
  return loadBitmapKey(module, name ? name : "", 0, name ? name : "");
}

BOOL DeleteObject(HBITMAP bitmap) {
  delete bitmap;
  return bitmap ? TRUE : FALSE;
}

CBitmap::~CBitmap() { DeleteObject(); }

// Frees any bitmap already held before loading, so a failed load leaves the object empty.
BOOL CBitmap::LoadBitmap(UINT id) {
  DeleteObject();
  m_hObject = ::LoadBitmap(nullptr, id);
  return m_hObject ? TRUE : FALSE;
}

BOOL CBitmap::LoadBitmap(const char* name) {
  DeleteObject();
  m_hObject = ::LoadBitmap(nullptr, name);
  return m_hObject ? TRUE : FALSE;
}

// Refuses to replace a held bitmap; the caller must Detach or DeleteObject first.
BOOL CBitmap::Attach(HBITMAP bitmap) {
  if (m_hObject) return FALSE;
  m_hObject = bitmap;
  return bitmap ? TRUE : FALSE;
}

// Gives up ownership without freeing, so the destructor will not delete the handle.
HBITMAP CBitmap::Detach() {
  HBITMAP bitmap = m_hObject;
  m_hObject = nullptr;
  return bitmap;
}

BOOL CBitmap::DeleteObject() {
  if (!m_hObject) return FALSE;
  ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return TRUE;
}

// Returns 0 without a bitmap or a target. Row length is rounded up to a whole 16-bit word, e.g. 10
// pixels at 24 bits: (240 + 15) / 16 * 2 = 30 bytes.
int CBitmap::GetBitmap(BITMAP* info) const {
  if (!m_hObject || !info) return 0;
  *info = BITMAP{};
  info->bmWidth = m_hObject->width;
  info->bmHeight = m_hObject->height;
  info->bmBitsPixel = static_cast<WORD>(m_hObject->bitsPerPixel);
  info->bmWidthBytes = (m_hObject->width * m_hObject->bitsPerPixel + 15) / 16 * 2;
  return static_cast<int>(sizeof(BITMAP));
}

// Only the entry count is kept; no colours are stored, and a count of zero or less fails.
BOOL CPalette::CreatePalette(int entries) {
  if (entries <= 0) return FALSE;
  entries_ = entries;
  return TRUE;
}

BOOL CPalette::DeleteObject() {
  // Reports whether there was a palette to delete.
  BOOL had = entries_ > 0;
  entries_ = 0;
  return had;
}

// Records the selection as text, e.g. "select palette 16 background", with 0 for a null palette,
// and returns the palette selected before.
CPalette* CDC::SelectPalette(CPalette* palette, BOOL background) {
  CPalette* previous = palette_;
  palette_ = palette;
  operations_.push_back(mfc::detail::format("select palette %d%s", palette ? palette->GetEntryCount() : 0,
                                            background ? " background" : ""));
  return previous;
}

UINT CDC::RealizePalette() {
  UINT count = palette_ ? static_cast<UINT>(palette_->GetEntryCount()) : 0;
  operations_.push_back("realize " + std::to_string(count));
  return count;
}

// Only records the blit; source offsets and the raster operation are ignored and no pixels are
// kept.
BOOL CDC::BitBlt(int x, int y, int width, int height, const CBitmap* source, int, int, DWORD) {
  if (!source || !source->m_hObject) return FALSE;
  operations_.push_back(
      mfc::detail::format("blt %s at %d,%d size %dx%d", source->m_hObject->name.c_str(), x, y, width, height));
  return TRUE;
}

int CDC::SetMapMode(int mode) {
  int previous = mapMode_;
  mapMode_ = mode;
  return previous;
}

// Converts in place to pixels at 96 per inch, negating y as these modes grow upward: in
// MM_HIMETRIC 2540 units (an inch) become 96, and y = 2540 becomes -96. Other modes leave the
// points as they are.
void CDC::LPtoDP(POINT* points, int count) const {
  for (int i = 0; i < count; ++i) {
    POINT& p = points[i];
    if (mapMode_ == MM_HIMETRIC) {
      p.x = static_cast<LONG>(p.x * 96.0 / 2540.0);
      p.y = static_cast<LONG>(-p.y * 96.0 / 2540.0);
    } else if (mapMode_ == MM_HIENGLISH) {
      p.x = static_cast<LONG>(p.x * 96.0 / 1000.0);
      p.y = static_cast<LONG>(-p.y * 96.0 / 1000.0);
    }
  }
}

// Validates the whole client area (a null rect) on construction; a null window is skipped.
CPaintDC::CPaintDC(CWnd* window) {
  if (window) window->ValidateRect(nullptr);
}

// ---- Win32 GDI over handles ----

namespace {
// The window of each live GetDC context.
std::unordered_map<HDC, HWND>& windowContexts() {
  // Keyed by the HDC that GetDC handed out; an entry goes when its context is released or deleted.
  static std::unordered_map<HDC, HWND> contexts;
  return contexts;
}
}  // namespace

namespace {
// A blit of a bitmap with pixels onto a window's context stays with the window; the blits it
// covers whole go.
void keepBlit(HDC dc, int x, int y, int width, int height, const HBITMAP__& bitmap) {
  // Kept only for a GetDC context whose window is live and a bitmap with decoded pixels. The blit
  // is cut to the bitmap's size and takes its top-left part: a 200x50 request with a 64x32 bitmap
  // keeps 64x32.
  auto found = windowContexts().find(dc);
  if (found == windowContexts().end() || !mfc::detail::isLive(found->second) || bitmap.rgb.empty()) return;
  width = std::min(width, bitmap.width);
  height = std::min(height, bitmap.height);
  if (width <= 0 || height <= 0) return;
  HWND window = found->second;
  HWND__::Blit blit;
  blit.at = RECT{x, y, x + width, y + height};
  // Three bytes per pixel, rows of the cut width rather than the bitmap's.
  blit.rgb.resize(static_cast<std::size_t>(width * height * 3));
  for (int row = 0; row < height; ++row)
    std::copy_n(&bitmap.rgb[static_cast<std::size_t>(row * bitmap.width * 3)], width * 3,
                &blit.rgb[static_cast<std::size_t>(row * width * 3)]);
  auto& blits = window->blits;
  // Older blits lying wholly inside the new rectangle are hidden by it and dropped; partly covered
  // ones stay, drawn beneath the new one since it comes last.
  blits.erase(std::remove_if(blits.begin(), blits.end(),
                             [&](const HWND__::Blit& old) {
                               return old.at.left >= blit.at.left && old.at.top >= blit.at.top &&
                                      old.at.right <= blit.at.right && old.at.bottom <= blit.at.bottom;
                             }),
              blits.end());
  blits.push_back(std::move(blit));
}

// A screen shows every visible window painted: each gets its paint before the picture is taken.
void paintVisible(HWND window) {
  // Hidden or dead windows and their subtrees are skipped. needsPaint is cleared as PeekMessage
  // clears it when it hands out WM_PAINT, so the queue won't paint the window again.
  if (!mfc::detail::isLive(window) || !(window->style & WS_VISIBLE)) return;
  window->needsPaint = false;
  ::SendMessage(window, WM_PAINT, 0, 0);
  // Walks a copy of the child list, so a paint handler that creates or destroys children doesn't
  // disturb the walk.
  for (HWND child : std::vector<HWND>(window->children)) paintVisible(child);
}

// Sets the pixel at `x`, `y` of a control drawn at `origin` when it lies in `clip` (control
// coordinates) and in the picture.
void setClipped(kestrum::raster::Image& image, POINT origin, const RECT& clip, int x, int y, kestrum::raster::Rgb rgb) {
  // The clip is half-open: its right and bottom edges are excluded.
  if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
  if (image.Contains(origin.x + x, origin.y + y)) image.Set(origin.x + x, origin.y + y, rgb);
}

// The two scroll arrows of a tab row: outlined boxes with a left and a right pointing triangle.
void paintTabArrows(kestrum::raster::Image& image, POINT origin, const RECT& clip, const RECT& arrows) {
  constexpr kestrum::raster::Rgb kEdge{128, 128, 128};
  constexpr kestrum::raster::Rgb kInk{0, 0, 0};
  // The arrow area splits into two equal boxes, each with a grey one-pixel outline and a black
  // triangle of four columns growing from 1 to 7 pixels tall. The left box's apex is at midX - 2
  // and widens rightward, pointing left; the right box's apex is at midX + 1 and widens leftward.
  const int half = (arrows.right - arrows.left) / 2;
  for (int side = 0; side < 2; ++side) {
    const int left = arrows.left + side * half, right = left + half;
    for (int x = left; x < right; ++x)
      for (int y = arrows.top; y < arrows.bottom; ++y)
        if (x == left || x == right - 1 || y == arrows.top || y == arrows.bottom - 1)
          setClipped(image, origin, clip, x, y, kEdge);
    const int midX = (left + right) / 2, midY = (arrows.top + arrows.bottom) / 2;
    for (int d = 0; d < 4; ++d)
      for (int y = midY - d; y <= midY + d; ++y)
        setClipped(image, origin, clip, side == 0 ? midX - 2 + d : midX + 1 - d, y, kInk);
  }
}

// Each tab's outline, its image where its image list has pixels, and its label; what lies out of
// the strip's view (scrolled away, or under the scroll arrows) is not drawn.
void paintTabs(kestrum::raster::Image& image, HWND window, POINT origin) {
  constexpr kestrum::raster::Rgb kEdge = mfc::detail::kEdgeColour;
  if (window->kind != WindowKind::Tab || window->tabs.empty()) return;
  const mfc::detail::TabStrip strip = mfc::detail::tabStrip(window);
  // Tab drawing is clipped to x from 2 up to strip.limit, over the window's whole height.
  const RECT clip{2, 0, strip.limit, static_cast<LONG>(window->rect.bottom - window->rect.top)};
  for (int i = 0; i < static_cast<int>(strip.boxes.size()); ++i) {
    const RECT& box = strip.boxes[static_cast<std::size_t>(i)];
    for (int x = box.left; x < box.right; ++x)
      for (int y : {box.top, static_cast<int>(box.bottom) - 1}) setClipped(image, origin, clip, x, y, kEdge);
    // Its left side, and its right one where no tab follows it in view: one line between two tabs.
    const bool last = i + 1 == static_cast<int>(strip.boxes.size()) ||
                      strip.boxes[static_cast<std::size_t>(i) + 1].left != box.right || box.right >= strip.limit;
    for (int y = box.top; y < box.bottom; ++y) {
      setClipped(image, origin, clip, box.left, y, kEdge);
      if (last) setClipped(image, origin, clip, box.right - 1, y, kEdge);
    }
    const TabEntry& tab = window->tabs[static_cast<std::size_t>(i)];
    mfc::detail::drawTabLabel(image, window, origin, clip, box, tab);
    int width = 0, height = 0;
    // A tab without image pixels gets no picture; otherwise the image is drawn kTabImageMargin
    // from the box's left and two pixels below its top, clipped like the rest.
    const std::vector<std::uint8_t>* pixels = mfc::detail::tabImagePixels(window, tab.image, width, height);
    if (!pixels) continue;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* p = &(*pixels)[static_cast<std::size_t>((y * width + x) * 3)];
        setClipped(image, origin, clip, box.left + mfc::detail::kTabImageMargin + x, box.top + 2 + y,
                   {p[0], p[1], p[2]});
      }
  }
  // The arrows get a clip of the whole window width, so strip.limit does not cut them.
  if (strip.scrolls)
    paintTabArrows(image, origin, RECT{0, 0, static_cast<LONG>(window->rect.right - window->rect.left), clip.bottom},
                   strip.arrows);
}

// A closed drop-down combo box shows its edit part only; its template height is the list's when
// dropped.
int drawnHeight(HWND window, int height) {
  const DWORD type = window->style & CBS_TYPEMASK;
  if (window->kind != WindowKind::ComboBox || (type != CBS_DROPDOWN && type != CBS_DROPDOWNLIST)) return height;
  // For example, a drop-down whose template spans its dropped list is drawn only as tall as
  // kComboEditDialogUnits converts to, while a shorter one keeps its own height.
  return std::min(height, dialogUnitsToPixelsY(mfc::detail::kComboEditDialogUnits));
}

bool isGroupBox(HWND window) {
  return window->kind == WindowKind::Button && (window->style & BS_TYPEMASK) == BS_GROUPBOX;
}

// The window and its visible descendants, drawn at `origin` (the window's client origin).
void paintWindow(kestrum::raster::Image& image, HWND window, POINT origin, bool top) {
  constexpr kestrum::raster::Rgb kFace = mfc::detail::kFaceColour;
  constexpr kestrum::raster::Rgb kEdge = mfc::detail::kEdgeColour;
  const int width = window->rect.right - window->rect.left;
  const int height = drawnHeight(window, window->rect.bottom - window->rect.top);
  // A top window is filled with the face colour; a nested control gets only a one-pixel edge, so
  // what lies behind it shows through; a nested dialog gets neither.
  const bool control = !top && window->kind != WindowKind::Dialog;
  // A group box's frame runs through the middle of its title.
  const int edgeTop = isGroupBox(window) ? std::min(mfc::detail::groupFrameTop(), height - 1) : 0;
  for (int y = edgeTop; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool edge = control && (x == 0 || y == edgeTop || x == width - 1 || y == height - 1);
      if (image.Contains(origin.x + x, origin.y + y) && (edge || top))
        image.Set(origin.x + x, origin.y + y, edge ? kEdge : kFace);
    }
  // The drawing order decides what lies on top: face and edges, tab strip, text, visible children
  // at their offsets in this client area, then kept blits.
  paintTabs(image, window, origin);
  mfc::detail::drawWindowText(image, window, origin, height);
  // Children are drawn in list order, so later ones cover earlier ones where they overlap.
  for (HWND child : window->children) {
    if (!mfc::detail::isLive(child) || !(child->style & WS_VISIBLE)) continue;
    paintWindow(image, child, POINT{origin.x + child->rect.left, origin.y + child->rect.top}, false);
  }
  // What the window blitted last lies over its controls, as its own paint drew it.
  for (const HWND__::Blit& blit : window->blits) {
    const int w = blit.at.right - blit.at.left;
    for (int y = blit.at.top; y < blit.at.bottom; ++y)
      for (int x = blit.at.left; x < blit.at.right; ++x) {
        // Blit pixels are bounded only by the picture, not by this window's size.
        const std::uint8_t* p = &blit.rgb[static_cast<std::size_t>(((y - blit.at.top) * w + (x - blit.at.left)) * 3)];
        if (image.Contains(origin.x + x, origin.y + y)) image.Set(origin.x + x, origin.y + y, {p[0], p[1], p[2]});
      }
  }
}
}  // namespace

// Fails with a message for a dead or zero-sized window. Otherwise it sends WM_PAINT down the
// visible tree so blits made by paint handlers are current, rasterises on white, and passes back
// the PNG writer's result and error text.
bool mfc::saveWindowImage(HWND window, const std::string& path, std::string& error) {
  if (!mfc::detail::isLive(window)) {
    error = "the window is gone";
    return false;
  }
  const int width = window->rect.right - window->rect.left;
  const int height = window->rect.bottom - window->rect.top;
  if (width <= 0 || height <= 0) {
    error = "the window has no size";
    return false;
  }
  paintVisible(window);
  kestrum::raster::Image image(width, height, {255, 255, 255});
  paintWindow(image, window, POINT{0, 0}, true);
  return kestrum::raster::WritePng(image, path, error);
}

HDC GetDC(HWND window) {
  // Each call allocates a fresh CDC that lives until ReleaseDC or DeleteDC; only a non-null window
  // is recorded, so a context without one keeps no blits.
  HDC dc = (new CDC)->GetSafeHdc();
  if (window) windowContexts()[dc] = window;
  return dc;
}

// The window argument is ignored; the mapping names the window. Recorded operations are appended
// to its drawn list when it is still live, then the context is freed.
int ReleaseDC(HWND, HDC dc) {
  auto found = windowContexts().find(dc);
  if (found != windowContexts().end()) {
    CDC* cdc = CDC::FromHandle(dc);
    if (mfc::detail::isLive(found->second)) {
      auto& drawn = found->second->drawn;
      drawn.insert(drawn.end(), cdc->operations().begin(), cdc->operations().end());
    }
    windowContexts().erase(found);
  }
  return DeleteDC(dc);
}

// Returns a copy of the recorded operations; empty for a dead window.
std::vector<std::string> mfc::windowDrawing(HWND window) {
  return mfc::detail::isLive(window) ? window->drawn : std::vector<std::string>();
}

void mfc::clearWindowDrawing(HWND window) {
  if (mfc::detail::isLive(window)) window->drawn.clear();
}

// Memory contexts are tied to no window, so blits onto them are recorded but never kept.
HDC CreateCompatibleDC(HDC) { return (new CDC)->GetSafeHdc(); }

// Also serves GetDC contexts, dropping their window mapping; their operations are lost unless
// ReleaseDC moved them first.
BOOL DeleteDC(HDC dc) {
  windowContexts().erase(dc);
  delete CDC::FromHandle(dc);
  return dc ? TRUE : FALSE;
}

// Only the entry count is kept; a null or empty palette gives nullptr.
HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0) return nullptr;
  return new HPALETTE__{palette->palNumEntries};
}

BOOL DeleteObject(HPALETTE palette) {
  delete palette;
  return palette ? TRUE : FALSE;
}

// Uses the same record format as CDC::SelectPalette; a handle with no context gives nullptr.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background) {
  CDC* cdc = CDC::FromHandle(dc);
  if (!cdc) return nullptr;
  HPALETTE previous = cdc->selectedPalette;
  cdc->selectedPalette = palette;
  cdc->record(
      mfc::detail::format("select palette %d%s", palette ? palette->entries : 0, background ? " background" : ""));
  return previous;
}

UINT RealizePalette(HDC dc) {
  CDC* cdc = CDC::FromHandle(dc);
  if (!cdc) return 0;
  UINT count = cdc->selectedPalette ? static_cast<UINT>(cdc->selectedPalette->entries) : 0;
  cdc->record("realize " + std::to_string(count));
  return count;
}

namespace {

// The RGB pixels of DIB `bits` (rows padded to 4 bytes, bottom-up unless the height is negative),
// top row first; empty for a depth other than 1, 4, 8, 24 or 32. Indexed depths look their
// colours up in the table (2^depth entries; biClrUsed is not consulted).
std::vector<std::uint8_t> dibPixels(const BITMAPINFOHEADER& header, const unsigned char* bits, const BITMAPINFO* info) {
  const int depth = header.biBitCount;
  const bool indexed = depth == 1 || depth == 4 || depth == 8;
  if (!bits || !(indexed || depth == 24 || depth == 32) || (indexed && !info)) return {};
  const long width = header.biWidth;
  const long height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  // Row length in bytes, rounded up to 4: width 10 at 4 bits is (40 + 31) / 32 * 4 = 8 bytes.
  const std::size_t stride = static_cast<std::size_t>((width * depth + 31) / 32 * 4);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
  const RGBQUAD* table = indexed ? info->bmiColors : nullptr;  // the table runs past the one declared entry
  for (long y = 0; y < height; ++y) {
    // A positive height stores the bottom row first, so output row y reads stored row height - 1 -
    // y.
    const unsigned char* row = bits + stride * static_cast<std::size_t>(header.biHeight < 0 ? y : height - 1 - y);
    for (long x = 0; x < width; ++x) {
      std::uint8_t* out = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
      if (indexed) {
        const long bit = x * depth;
        // Indexed pixels pack from the high bits: at 4 bits, x = 0 shifts by 4 (high nibble) and x
        // = 1 by 0 (low nibble).
        const int index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
        const RGBQUAD& colour = table[index];
        out[0] = colour.rgbRed;
        out[1] = colour.rgbGreen;
        out[2] = colour.rgbBlue;
      } else {
        // Direct colours are stored blue, green, red (plus an unused byte at 32 bits), so they are
        // reversed into RGB.
        const unsigned char* pixel = row + x * (depth / 8);
        out[0] = pixel[2];
        out[1] = pixel[1];
        out[2] = pixel[0];
      }
    }
  }
  return rgb;
}

// The pixels of a packed DIB: the header, its colour table, then the rows.
std::vector<std::uint8_t> dibPixelsOf(const BITMAPINFO& info) {
  const int depth = info.bmiHeader.biBitCount;
  // Depths up to 8 count a table of 2^depth RGBQUADs after the header; 24 and 32 count none, so
  // their rows start biSize bytes in.
  const std::size_t table = depth >= 1 && depth <= 8 ? std::size_t{1} << depth : 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&info);
  return dibPixels(info.bmiHeader, bytes + info.bmiHeader.biSize + sizeof(RGBQUAD) * table, &info);
}

}  // namespace

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT) {
  // Needs a positive width and a non-zero height; a negative (top-down) height gives the same
  // size. Pixels are decoded only with CBM_INIT; without them, blits of this bitmap are not kept.
  if (!header || header->biWidth <= 0 || header->biHeight == 0) return nullptr;
  LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  auto* bitmap = new HBITMAP__{mfc::detail::format("bitmap dib %dx%d", header->biWidth, height),
                               header->biWidth,
                               height,
                               header->biBitCount,
                               {}};
  if (init & CBM_INIT) bitmap->rgb = dibPixels(*header, static_cast<const unsigned char*>(bits), info);
  return bitmap;
}

// Only bitmaps are tracked on a context; the previous one is returned for the caller to restore.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
  CDC* cdc = CDC::FromHandle(dc);
  if (!cdc) return nullptr;
  HBITMAP previous = cdc->selectedBitmap;
  cdc->selectedBitmap = bitmap;
  return previous;
}

// The source context's selected bitmap is what gets blitted; offsets and raster operation are
// ignored. The operation is recorded on the target, and for a window context the pixels are kept.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int, int, DWORD) {
  CDC* target = CDC::FromHandle(dst);
  CDC* source = CDC::FromHandle(src);
  if (!target || !source || !source->selectedBitmap) return FALSE;
  target->record(
      mfc::detail::format("blt %s at %d,%d size %dx%d", source->selectedBitmap->name.c_str(), x, y, width, height));
  keepBlit(dst, x, y, width, height, *source->selectedBitmap);
  return TRUE;
}

int GetObject(HBITMAP bitmap, int size, void* info) {
  if (!bitmap || !info || size < static_cast<int>(sizeof(BITMAP))) return 0;
  // A temporary wrapper fills the struct; detaching before it is destroyed keeps its destructor
  // from deleting the caller's bitmap.
  CBitmap wrapper;
  wrapper.Attach(bitmap);
  int written = wrapper.GetBitmap(static_cast<BITMAP*>(info));
  wrapper.Detach();
  return written;
}
