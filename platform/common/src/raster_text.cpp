/*
 * Draws and measures single-line text on an Image with FreeType, using one face loaded from a
 * fixed font file on first use and shared behind a mutex. Each public call locks the font and sets
 * its pixel size; the three text calls then step a pen through Walk. DrawText blends glyphs left
 * to right, DrawTextUp turns them a quarter left, and TextWidth only advances. Without the font,
 * nothing is drawn and the pen comes back unmoved.
 */
#include "kestrum/raster_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace kestrum::raster {
namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSmallestPixels = 4;
constexpr int kLargestPixels = 200;

// The font library and face, loaded once and released at exit.
class Font {
 public:
  // On failure the handles stay null, so Face answers null and every call draws nothing.
  Font() {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return;
    }
    if (FT_New_Face(library_, kFontFile, 0, &face_) != 0) face_ = nullptr;
  }
  ~Font() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  // The face at a pixel size (clamped to a sane range); null without the font.
  FT_Face Face(int pixelSize) {
    if (!face_) return nullptr;
    const int size = std::clamp(pixelSize, kSmallestPixels, kLargestPixels);
    // size_ remembers the last size set, so repeated calls at one size skip FT_Set_Pixel_Sizes.
    if (size != size_ && FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size)) != 0) return nullptr;
    size_ = size;
    return face_;
  }
  std::mutex& Lock() { return mutex_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int size_ = 0;
  std::mutex mutex_;
};

Font& TheFont() {
  // A function-local static: built once on first call, even across threads, and destroyed at exit.
  static Font font;
  return font;
}

std::uint8_t Blend(std::uint8_t under, std::uint8_t over, int alpha) {
  // Rounded division: under 0, over 255, alpha 128 gives (32640 + 127) / 255 = 128.
  return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

void BlendPixel(Image& image, int px, int py, Rgb color, int alpha) {
  // Glyph pixels outside the image are dropped, so text clips at its edges.
  if (!image.Contains(px, py)) return;
  const Rgb under = image.At(px, py);
  image.Set(px, py, {Blend(under.r, color.r, alpha), Blend(under.g, color.g, alpha), Blend(under.b, color.b, alpha)});
}

// Walks the glyphs of `text`: place(glyph, pen) for each, answers the pen after the text.
template <class Place>
int Walk(const std::string& text, int pixelSize, int pen, const Place& place) {
  Font& font = TheFont();
  std::lock_guard lock(font.Lock());
  FT_Face face = font.Face(pixelSize);
  if (!face) return pen;
  for (unsigned char c : text) {
    if (FT_Load_Char(face, c < 128 ? c : '?', FT_LOAD_RENDER) != 0) continue;
    place(face->glyph, pen);
    // The advance is in 1/64 pixel: 640 moves the pen 10 pixels, and any fraction is dropped.
    pen += static_cast<int>(face->glyph->advance.x >> 6);
  }
  return pen;
}

}  // namespace

int DrawText(Image& image, int x, int baseline, const std::string& text, Rgb color, int pixelSize) {
  return Walk(text, pixelSize, x, [&](FT_GlyphSlot glyph, int pen) {
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row)
      for (unsigned column = 0; column < bitmap.width; ++column) {
        // Rows lie |pitch| bytes apart, and each byte is a coverage from 0 to 255 used as alpha.
        const int alpha = bitmap.buffer[row * static_cast<unsigned>(std::abs(bitmap.pitch)) + column];
        if (alpha)
          BlendPixel(image, pen + glyph->bitmap_left + static_cast<int>(column),
                     baseline - glyph->bitmap_top + static_cast<int>(row), color, alpha);
      }
  });
}

int DrawTextUp(Image& image, int baseline, int y, const std::string& text, Rgb color, int pixelSize) {
  const int advanced = Walk(text, pixelSize, 0, [&](FT_GlyphSlot glyph, int pen) {
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row)
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const int alpha = bitmap.buffer[row * static_cast<unsigned>(std::abs(bitmap.pitch)) + column];
        if (!alpha) continue;
        // Upright (u right, v down from the baseline) turned a quarter left: x = baseline + v, y = y0 - u.
        const int u = pen + glyph->bitmap_left + static_cast<int>(column);
        const int v = static_cast<int>(row) - glyph->bitmap_top;
        BlendPixel(image, baseline + v, y - u, color, alpha);
      }
  });
  // The pen runs up the image, so the answer is the y just past the text.
  return y - advanced;
}

int TextWidth(const std::string& text, int pixelSize) {
  return Walk(text, pixelSize, 0, [](FT_GlyphSlot, int) {});
}

LineMetrics MetricsOf(int pixelSize) {
  Font& font = TheFont();
  std::lock_guard lock(font.Lock());
  FT_Face face = font.Face(pixelSize);
  if (!face) return {};
  // Sizes are in 1/64 pixel; rounded outwards so that a line's pixels lie within them.
  const FT_Size_Metrics& metrics = face->size->metrics;
  // Ascender 1000 (15.6 px) gives 16, and descender -300 gives 5. Height is rounded to nearest.
  return {static_cast<int>((metrics.ascender + 63) >> 6), static_cast<int>((-metrics.descender + 63) >> 6),
          static_cast<int>((metrics.height + 32) >> 6)};
}

}  // namespace kestrum::raster
