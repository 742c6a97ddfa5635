// The results reader's check, shared by the targets that give it a results file: read as each
// analysis type, a file gives a result set, or a problem with a reason and the set untouched.
#pragma once
#include <string>

#include "amg/CaeUnit.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fuzz_support.h"

namespace kestrum::fuzz {

inline void ReadAsEachAnalysisType(const std::string& frdPath) {
  for (AnlType type : {AnlStress, AnlVibration, AnlBuckling, AnlHeatTransfer}) {
    FerResultSet set(CaeString("Fuzz"));
    if (const kestrum::Status read = FrdReader::Read(frdPath, type, CaeUnitSystem(), set); !read) {
      if (read.problem().message.empty()) Fail("a refused results file gave no reason");
      if (set.NumSubSets() != 0) Fail("a refused results file left subsets behind");
    }
  }
}

}  // namespace kestrum::fuzz
