/*
 * Reads a renderer's PNG into an RGB `AcGiImage` and runs pixel checks over it, each through
 * `at(x, y)`. It can count clearly green or cyan pixels, find the resources' grey-ramp pictures at
 * a given corner or anywhere above a row limit, and count the pixels where two images of one size
 * differ. `readPng` fills the image that the other functions read.
 */
#include "png_image.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kestrum::test {

bool readPng(const std::filesystem::path& path, AcGiImage& image) {
  png_image read{};
  read.version = PNG_IMAGE_VERSION;
  // Only the header is read here; the format is set afterwards so PNG_IMAGE_SIZE counts 3 bytes a
  // pixel, e.g. 4x2 gives 24.
  if (!png_image_begin_read_from_file(&read, path.c_str())) return false;
  read.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(read.width), image.height = static_cast<int>(read.height);
  image.rgb.resize(PNG_IMAGE_SIZE(read));
  const bool ok = png_image_finish_read(&read, nullptr, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&read);
  return ok;
}

GreenCyanTally tallyGreenAndCyan(const AcGiImage& image) {
  GreenCyanTally t;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const AcGiImage::Pixel p = image.at(x, y);
      // Green and cyan cannot both count for one pixel: green needs g over b by more than 60, cyan
      // needs them within 60, e.g. (0,200,200) is cyan only.
      if (p.g > p.r + 60 && p.g > p.b + 60) ++t.green;
      if (p.g > p.r + 60 && p.b > p.r + 60 && std::abs(p.g - p.b) < 60) ++t.cyan;
    }
  return t;
}

bool holdsPictureAt(const AcGiImage& image, int left, int top, int width, int height) {
  // Bounds are checked first so `at` is never called outside the image.
  if (left < 0 || top < 0 || left + width > image.width || top + height > image.height) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // For a picture 4 high, the top-left pixel (0,0) must be grey 3.
      const auto grey = static_cast<std::uint8_t>((x + height - 1 - y) % 256);
      if (!(image.at(left + x, top + y) == AcGiImage::Pixel{grey, grey, grey})) return false;
    }
  return true;
}

std::vector<std::pair<int, int>> picturePlaces(const AcGiImage& image, int width, int height, int below) {
  std::vector<std::pair<int, int>> found;
  // Every placement whose rows fit above both `below` and the image's height is tested.
  for (int top = 0; top + height <= std::min(below, image.height); ++top)
    for (int left = 0; left + width <= image.width; ++left)
      if (holdsPictureAt(image, left, top, width, height)) found.emplace_back(left, top);
  return found;
}

int differingPixels(const AcGiImage& a, const AcGiImage& b) {
  // -1 for a size mismatch keeps it apart from 0, meaning identical.
  if (a.width != b.width || a.height != b.height) return -1;
  int differ = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) differ += a.at(x, y) == b.at(x, y) ? 0 : 1;
  return differ;
}

}  // namespace kestrum::test
