// What the host program's LIST printed of the mesh entities, and the pictures PNGOUT took, for the
// script tests of the optimisation runs' design models.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "png_image.h"

namespace kestrum::test {

// The layers "LIST" printed for the drawing's mesh entities, in its order, one list per LIST.
inline std::vector<std::vector<std::string>> meshLayersListed(const std::string& output) {
  std::vector<std::vector<std::string>> lists;
  static const std::regex kHeading("\nCaepMeshEnt \\((\\d+)\\)\n");
  static const std::regex kLayer("layer \"([^\"]*)\"");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), kHeading); it != std::sregex_iterator(); ++it) {
    std::vector<std::string> layers;
    std::size_t at = static_cast<std::size_t>(it->position() + it->length());
    for (int i = 0; i < std::stoi((*it)[1].str()); ++i) {
      const std::size_t end = output.find('\n', at);
      std::smatch layer;
      const std::string line = output.substr(at, end - at);
      if (std::regex_search(line, layer, kLayer)) layers.push_back(layer[1].str());
      at = end + 1;
    }
    lists.push_back(layers);
  }
  return lists;
}

// The pictures "design.png" (the optimisation layer on), "hidden.png" (off) and "reopened.png"
// (the drawing read back) in `dir`: the design model's mesh is drawn, and drawn alike once read back.
inline void expectDesignDrawnAndReadBackAlike(const std::filesystem::path& dir, const std::string& output) {
  AcGiImage design, hidden, reopened;
  ASSERT_TRUE(readPng(dir / "design.png", design)) << output;
  ASSERT_TRUE(readPng(dir / "hidden.png", hidden)) << output;
  ASSERT_TRUE(readPng(dir / "reopened.png", reopened)) << output;
  const int shown = differingPixels(design, hidden);
  EXPECT_GT(shown, design.width * design.height / 200) << "the design's mesh is drawn";
  EXPECT_LT(differingPixels(design, reopened), shown / 20) << "opened, it is drawn as before";
}

}  // namespace kestrum::test
