/*
 * Gives a type's short host unit text from the current table, or an empty text without one.
 */
#include "results/UnitText.h"

namespace fea_detail {

CaeString UnitTypeText(CaeUnitType type) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  return table ? table->HostShortText(type) : CaeString();
}

}  // namespace fea_detail
