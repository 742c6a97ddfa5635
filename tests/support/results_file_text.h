// A solver's results file (.frd) changed the way a wrong solver or a hand edit changes it, for
// tests of the checks that must refuse it.
#pragma once

#include <cstdio>
#include <string>

namespace kestrum::test {

// The values of block `block` ("DISP", "STRESS", ...) times `factor`, at every node or at `node`
// alone, written back as the file writes them (12 columns each after the node's 13).
inline std::string ScaledBlock(const std::string& frd, const std::string& block, double factor, long node = 0) {
  std::string out;
  bool inBlock = false;
  std::size_t start = 0;
  while (start < frd.size()) {
    const std::size_t end = frd.find('\n', start);
    std::string line = frd.substr(start, end - start);
    start = end == std::string::npos ? frd.size() : end + 1;
    if (line.rfind(" -4  " + block + " ", 0) == 0) inBlock = true;
    if (inBlock && line.rfind(" -3", 0) == 0) inBlock = false;
    if (inBlock && line.rfind(" -1", 0) == 0 && (node == 0 || std::stol(line.substr(3, 10)) == node)) {
      std::string scaled = line.substr(0, 13);
      for (std::size_t at = 13; at + 12 <= line.size(); at += 12) {
        char value[16];
        std::snprintf(value, sizeof value, "%12.5E", factor * std::stod(line.substr(at, 12)));
        scaled += value;
      }
      line = scaled;
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace kestrum::test
