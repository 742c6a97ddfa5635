// Whether a material's values can be used by an analysis: the model's check asks before a run,
// and the deck writer refuses a deck with a material that fails it.
#pragma once

#include <vector>

#include "amg/CaeString.h"
#include "fea/AnlTypes.h"

class CaeMaterial;

namespace fea_detail {

// What is wrong with the values a material gives an analysis of this type (each a full sentence);
// empty when it can be used.
std::vector<CaeString> MaterialProblems(const CaeMaterial& material, AnlType type);

}  // namespace fea_detail
