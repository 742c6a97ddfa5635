/*
 * Keeps one process-wide set of listener pointers. Each notify function forwards its notice to the
 * matching listener, and dbSetListeners overwrites all three pointers in one copy.
 */
#include "db/dbListeners.h"

namespace {

// Each pointer starts null, so a notice sent before the add-in registers its listeners is dropped.
DbListeners listeners;

}  // namespace

void dbSetListeners(const DbListeners& replacement) { listeners = replacement; }

void dbNotifyConditionsChanged(bool restraint, bool anyLive) {
  if (listeners.conditionsChanged) listeners.conditionsChanged(restraint, anyLive);
}

void dbNotifyMeshesChanged(bool anyLive) {
  if (listeners.meshesChanged) listeners.meshesChanged(anyLive);
}

void dbNotifyConceptRunEnded(AnlConstrJob& job) {
  if (listeners.conceptRunEnded) listeners.conceptRunEnded(job);
}
