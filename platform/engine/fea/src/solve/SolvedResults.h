// The checks of the results a solve left in its job's folder, and the record of what they checked
// (fea/AnlSolveRecord.h). `base` is the job's base path: the deck is base.inp, the solver's
// results base.frd and its printed output base.dat.
#pragma once

#include <filesystem>
#include <vector>

#include "fea/AnlSolveRecord.h"
#include "kestrum/result.h"

namespace fea_detail {

// The results must be finite numbers and read to their end, the printed output must hold what the
// deck asks it to print, and in a static solve the supports must balance the loads of the deck,
// whose work must be the strain energy printed (Balance.h). With `totals`, what the checks
// summed, case by case. A solve without its deck is not checked.
kestrum::Status CheckSolvedResults(const std::filesystem::path& base, std::vector<AnlCaseTotals>* totals);

// The identities of the solve's files that are there (results, printed output, deck) with the
// totals its checks found; a problem when one of them cannot be read.
kestrum::Result<AnlSolveRecord> RecordSolvedResults(const std::filesystem::path& base,
                                                    std::vector<AnlCaseTotals> totals);

}  // namespace fea_detail
