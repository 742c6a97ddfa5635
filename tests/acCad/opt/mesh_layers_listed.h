// What the host program's LIST printed of the mesh entities, for the script tests of the
// optimisation runs' design models.
#pragma once
#include <regex>
#include <string>
#include <vector>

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

}  // namespace kestrum::test
