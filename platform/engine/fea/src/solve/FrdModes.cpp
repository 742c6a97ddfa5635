/*
 * Rebuilds a results file's text keeping every stretch between result blocks, plus only the blocks
 * whose set number is among the first `kept` distinct ones met, counting every distinct set.
 */
#include "solve/FrdModes.h"

#include <set>
#include <vector>

#include "fea/FrdReader.h"

namespace fea_detail {

KeptResultSets KeepFirstResultSets(std::string_view frd, int kept) {
  KeptResultSets result;
  std::set<std::string, std::less<>> seen, chosen;
  std::size_t at = 0;  // the end of what has been copied or passed over
  for (const FrdReader::BlockSpan& block : FrdReader::ResultBlockSpans(frd)) {
    result.text += frd.substr(at, block.begin - at);
    // A set is chosen on its first block only, so its later blocks follow that choice; `kept` at
    // or below 0 chooses all.
    if (seen.insert(block.setNumber).second && (kept <= 0 || static_cast<int>(chosen.size()) < kept))
      chosen.insert(block.setNumber);
    if (chosen.contains(block.setNumber)) result.text += frd.substr(block.begin, block.end - block.begin);
    at = block.end;
  }
  result.text += frd.substr(at);
  result.found = static_cast<int>(seen.size());
  return result;
}

}  // namespace fea_detail
