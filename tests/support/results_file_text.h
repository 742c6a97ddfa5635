// A solver's results file (.frd) changed the way a wrong solver or a hand edit changes it, for
// tests of the checks that must refuse it.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

// The values of block `block` of every result set (from the `fromSet`-th block of that name on,
// counting from 1) changed node by node by `change`, which is given the node, its position as the
// file's mesh gives it (the "2C" block) and the node's values, and written back as the file writes
// them. The block "2C" is the mesh's nodes themselves.
using NodeChange = std::function<void(long node, const std::array<double, 3>& at, std::vector<double>& values)>;
inline std::string ChangedBlock(const std::string& frd, const std::string& block, const NodeChange& change,
                                int fromSet = 1) {
  std::map<long, std::array<double, 3>> positions;
  std::string out;
  bool inNodes = false, inBlock = false;
  int seen = 0;
  const bool mesh = block == "2C";
  std::size_t start = 0;
  while (start < frd.size()) {
    const std::size_t end = frd.find('\n', start);
    std::string line = frd.substr(start, end - start);
    start = end == std::string::npos ? frd.size() : end + 1;
    if (line.rfind("    2C", 0) == 0) inNodes = true, inBlock = mesh;
    if (!mesh && line.rfind(" -4  " + block + " ", 0) == 0) inBlock = ++seen >= fromSet;
    if (line.rfind(" -3", 0) == 0) inNodes = inBlock = false;
    if ((inNodes || inBlock) && line.rfind(" -1", 0) == 0) {
      const long node = std::stol(line.substr(3, 10));
      std::vector<double> values;
      for (std::size_t at = 13; at + 12 <= line.size(); at += 12) values.push_back(std::stod(line.substr(at, 12)));
      if (inNodes && values.size() == 3)
        positions.emplace(node, std::array<double, 3>{values[0], values[1], values[2]});
      if (inBlock) {
        change(node, positions[node], values);
        std::string changed = line.substr(0, 13);
        for (double v : values) {
          char value[16];
          std::snprintf(value, sizeof value, "%12.5E", v);
          changed += value;
        }
        line = changed;
      }
    }
    out += line + "\n";
  }
  return out;
}

// Every result set's value in its header (a mode's frequency, a buckling factor) times `factor`.
inline std::string ScaledSetValues(const std::string& frd, double factor) {
  std::string out;
  std::size_t start = 0;
  while (start < frd.size()) {
    const std::size_t end = frd.find('\n', start);
    std::string line = frd.substr(start, end - start);
    start = end == std::string::npos ? frd.size() : end + 1;
    if (line.rfind("  100CL", 0) == 0 && line.size() > 24) {
      char value[16];
      std::snprintf(value, sizeof value, "%12.5E", factor * std::stod(line.substr(12, 12)));
      line.replace(12, 12, value);
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace kestrum::test
