#include "solve/FrdModes.h"

#include <set>
#include <vector>

namespace fea_detail {

namespace {

// A result block's header: "  100CL  101 ...", the set number in columns 7 to 11.
constexpr std::string_view kBlockHeader = "  100C";
constexpr std::size_t kSetColumn = 7, kSetWidth = 5;
// Lines that belong to the block whose header follows them, and the line that ends a block.
constexpr std::string_view kParameterLine = "    1P";
constexpr std::string_view kBlockEnd = " -3";

bool StartsWith(std::string_view line, std::string_view head) { return line.substr(0, head.size()) == head; }

std::string_view SetNumber(std::string_view header) {
  std::string_view field = header.size() > kSetColumn ? header.substr(kSetColumn, kSetWidth) : std::string_view();
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

}  // namespace

KeptResultSets KeepFirstResultSets(std::string_view frd, int kept) {
  KeptResultSets result;
  std::set<std::string, std::less<>> seen, chosen;
  std::vector<std::string_view> parameters;  // the "1P" lines waiting for their block's header
  bool inBlock = false, keeping = true;
  std::size_t at = 0;
  while (at < frd.size()) {
    const std::size_t end = frd.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? frd.size() : end + 1;
    const std::string_view line = frd.substr(at, next - at);
    at = next;
    if (inBlock) {
      if (keeping) result.text += line;
      if (StartsWith(line, kBlockEnd)) inBlock = false;
      continue;
    }
    if (StartsWith(line, kParameterLine)) {
      parameters.push_back(line);
      continue;
    }
    if (StartsWith(line, kBlockHeader)) {
      const std::string_view set = SetNumber(line);
      if (seen.insert(std::string(set)).second && (kept <= 0 || static_cast<int>(chosen.size()) < kept))
        chosen.insert(std::string(set));
      keeping = chosen.contains(set);
      inBlock = true;
    } else {
      keeping = true;
    }
    if (keeping)
      for (std::string_view parameter : parameters) result.text += parameter;
    parameters.clear();
    if (keeping) result.text += line;
  }
  for (std::string_view parameter : parameters) result.text += parameter;
  result.found = static_cast<int>(seen.size());
  return result;
}

}  // namespace fea_detail
