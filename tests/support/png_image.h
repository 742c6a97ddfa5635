// Pictures written by the renderer, read back and looked at by colour.
#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "arx/gidisplay.h"

namespace kestrum::test {

// Reads a PNG file back as RGB rows; false when it cannot be read.
bool readPng(const std::filesystem::path& path, AcGiImage& image);

// Pixels whose colour leans clearly towards green (colour index 3) or cyan (colour index 4).
struct GreenCyanTally {
  int green = 0, cyan = 0;
};
GreenCyanTally tallyGreenAndCyan(const AcGiImage& image);

// Pixels where two pictures of the same size differ; -1 when their sizes differ.
int differingPixels(const AcGiImage& a, const AcGiImage& b);

// The resources' pictures are 8-bit DIBs whose grey table gives index i the grey i, and whose
// bottom-up rows hold index (column + row) % 256: seen from the top, the grey at (x, y) of a
// picture `height` high is (x + height - 1 - y) % 256. True when such a picture of that size lies
// at (left, top) of `image`, pixel for pixel.
bool holdsPictureAt(const AcGiImage& image, int left, int top, int width, int height);
// The top-left corners of every place such a picture lies in `image`, among rows above `below`.
std::vector<std::pair<int, int>> picturePlaces(const AcGiImage& image, int width, int height, int below);

}  // namespace kestrum::test
