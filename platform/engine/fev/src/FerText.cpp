/*
 * Forwards both fev_detail text calls unchanged to the kestrum raster text routines, so callers
 * here need only this header.
 */
#include "FerText.h"

#include "kestrum/raster_text.h"

namespace fev_detail {

int DrawText(kestrum::raster::Image& image, int x, int baseline, const std::string& text, kestrum::raster::Rgb color) {
  return kestrum::raster::DrawText(image, x, baseline, text, color);
}

int TextWidth(const std::string& text) { return kestrum::raster::TextWidth(text); }

}  // namespace fev_detail
