/*
 * Loads a bitmap resource as a screen-compatible bitmap, with a palette built from its colour
 * table, and paints it at a placeholder's position on a page. Attach records the owner window and
 * the position, then calls LoadDib, which checks the resource's size with IsWholeDib before it
 * reads any pixels. Paint copies the bitmap to the owner's window, and Reload swaps in another
 * bitmap and repaints. bitmap_ and palette_ belong to this object: DeleteObjects releases them
 * before every load and in the destructor.
 */
#include "gui/wizard/UIPagePicture.h"

#include <cstddef>
#include <new>
#include <vector>

namespace {

// Colour-table entries of a depth (the table's size, biClrUsed is not consulted); 0 above 8 bits.
int TableEntries(int bitCount) { return bitCount >= 1 && bitCount <= 8 ? 1 << bitCount : 0; }

bool IsKnownDepth(int bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

// Whether `size` bytes hold the header, the colour table and every row. A damaged resource must
// not make the bitmap read past its end.
bool IsWholeDib(const BITMAPINFOHEADER& header, std::size_t size) {
  // The header must be at least a BITMAPINFOHEADER and must fit in the resource, because the
  // colour table and the pixels are found by skipping biSize bytes.
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size) return false;
  if (!IsKnownDepth(header.biBitCount) || header.biWidth <= 0 || header.biHeight == 0) return false;
  // Example: 8 bits give 256 entries, which makes a table of 1024 bytes; 24 bits give no table.
  const std::size_t table = sizeof(RGBQUAD) * static_cast<std::size_t>(TableEntries(header.biBitCount));
  if (header.biSize + table > size) return false;
  const std::size_t width = static_cast<std::size_t>(header.biWidth);
  const std::size_t height =
      static_cast<std::size_t>(header.biHeight < 0 ? -static_cast<long>(header.biHeight) : header.biHeight);
  // Each row is padded to a multiple of 4 bytes. Example: a width of 10 at 24 bits gives (240 +
  // 31) / 32 * 4 = 32 bytes.
  const std::size_t stride = (width * static_cast<std::size_t>(header.biBitCount) + 31) / 32 * 4;
  const std::size_t rows = size - header.biSize - table;
  // The division compares row counts, so height * stride is never computed. That product could
  // overflow.
  return height <= rows / stride;
}

}  // namespace

CPagePicture::~CPagePicture() { DeleteObjects(); }

void CPagePicture::DeleteObjects() {
  // Both handles may be null, for example after a failed load, so each one is checked before it is
  // deleted.
  if (palette_) DeleteObject(palette_);
  if (bitmap_) DeleteObject(bitmap_);
  palette_ = nullptr;
  bitmap_ = nullptr;
}

HPALETTE CPagePicture::CreateDibPalette(const BITMAPINFO* info, int& colourCount) {
  // A null info or a depth above 8 bits yields 0 colours and no palette. The caller then paints
  // without one.
  colourCount = info ? TableEntries(info->bmiHeader.biBitCount) : 0;
  if (colourCount == 0) return nullptr;
  // LOGPALETTE ends in a one-entry array: room for the header and every entry.
  std::vector<PALETTEENTRY> block(static_cast<std::size_t>(colourCount) + 1);
  auto* logical = new (block.data()) LOGPALETTE;
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(colourCount);
  const RGBQUAD* table = info->bmiColors;
  for (int i = 0; i < colourCount; ++i) {
    PALETTEENTRY& entry = logical->palPalEntry[i];
    entry.peRed = table[i].rgbRed;
    entry.peGreen = table[i].rgbGreen;
    entry.peBlue = table[i].rgbBlue;
    entry.peFlags = 0;
  }
  // The caller owns the returned palette; DeleteObjects frees it.
  return CreatePalette(logical);
}

void CPagePicture::LoadDib(HINSTANCE module, UINT bitmapId) {
  const HRSRC found = FindResource(module, MAKEINTRESOURCE(bitmapId), RT_BITMAP);
  if (!found) return;
  const HGLOBAL loaded = LoadResource(module, found);
  const auto* info = static_cast<const BITMAPINFO*>(loaded ? LockResource(loaded) : nullptr);
  // The resource must hold the whole DIB before any of it is read. On refusal the resource is
  // freed and bitmap_ stays null, so Paint and Reload do nothing.
  if (!info || !IsWholeDib(info->bmiHeader, SizeofResource(module, found))) {
    if (loaded) FreeResource(loaded);
    return;
  }
  const HDC screen = GetDC(nullptr);
  int colours = 0;
  palette_ = CreateDibPalette(info, colours);
  if (palette_) {
    // The palette is realised on the screen DC first, so CreateDIBitmap maps the DIB's colours
    // through it.
    SelectPalette(screen, palette_, FALSE);
    RealizePalette(screen);
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(info);
  // The pixels start after the header and the full-size colour table, which is the same layout
  // IsWholeDib checked.
  const void* bits = bytes + info->bmiHeader.biSize + sizeof(RGBQUAD) * TableEntries(info->bmiHeader.biBitCount);
  bitmap_ = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  FreeResource(loaded);
}

void CPagePicture::Attach(HINSTANCE module, CWnd* page, int placeholderId, UINT bitmapId) {
  owner_ = page;
  // A page whose window is made again (a wizard run again) attaches again: the old picture goes.
  DeleteObjects();
  LoadDib(module, bitmapId);
  CWnd* placeholder = page ? page->GetDlgItem(placeholderId) : nullptr;
  // Without a page or a placeholder, x_ and y_ keep their earlier values while the new bitmap is
  // still loaded.
  if (!placeholder) return;
  RECT rect;
  placeholder->GetWindowRect(&rect);
  // The placeholder's screen rectangle is turned into page client coordinates, so only its
  // top-left corner places the picture. The bitmap keeps its own size.
  page->ScreenToClient(&rect);
  x_ = rect.left;
  y_ = rect.top;
}

void CPagePicture::Paint() {
  // Nothing is drawn until Attach has loaded a bitmap and the owner window exists.
  if (!bitmap_ || !owner_ || !owner_->m_hWnd) return;
  BITMAP info;
  GetObject(bitmap_, sizeof info, &info);
  const HDC window = GetDC(owner_->m_hWnd);
  const HDC memory = CreateCompatibleDC(window);
  if (palette_) {
    SelectPalette(window, palette_, FALSE);
    RealizePalette(window);
    // The palette is selected and realised in both the window DC and the memory DC, so the copy
    // keeps the bitmap's colours.
    SelectPalette(memory, palette_, FALSE);
    RealizePalette(memory);
  }
  const HBITMAP previous = SelectObject(memory, bitmap_);
  BitBlt(window, x_, y_, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  // The memory DC's original bitmap is put back before the DC is deleted, so bitmap_ is never
  // deleted while still selected.
  SelectObject(memory, previous);
  DeleteDC(memory);
  ReleaseDC(owner_->m_hWnd, window);
}

void CPagePicture::Reload(HINSTANCE module, UINT bitmapId) {
  // Reload does nothing until a bitmap has been loaded once, so it cannot draw before Attach has
  // set the owner and position.
  if (!bitmap_) return;
  DeleteObjects();
  LoadDib(module, bitmapId);
  Paint();
}
