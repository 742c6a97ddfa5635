// Short unit texts of quantity types in the host system, from the current unit-name table.
#pragma once

#include "amg/CaeString.h"
#include "amg/CaeUnit.h"

namespace fea_detail {

// The host unit's short name for base quantities, a text composed from the host's base units for
// every derived one (N/mm^2, J/sec/mm^2/K), and the empty text for quantities without a unit or
// without a current unit-name table.
CaeString UnitTypeText(CaeUnitType type);

}  // namespace fea_detail
