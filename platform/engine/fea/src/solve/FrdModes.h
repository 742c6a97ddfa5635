// The result sets (modes) of a solver results file (.frd), passed over or kept whole: a frequency
// solve asked for modes in a range writes each mode it found there as a result set of its own,
// which the job then cuts down to the modes wanted.
#pragma once

#include <string>
#include <string_view>

namespace fea_detail {

struct KeptResultSets {
  std::string text;  // the file with only the kept result sets
  int found = 0;     // the result sets the file held
};

// The results file's text with the result blocks of its first `kept` result sets only (all of
// them when `kept` is 0 or more than it has); the mesh and every other line are kept as they
// are. A result set is the blocks that share a set number (the "100C" header's), each block with
// the parameter lines ("1P") that precede its header.
KeptResultSets KeepFirstResultSets(std::string_view frd, int kept);

}  // namespace fea_detail
