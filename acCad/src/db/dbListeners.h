// What the stored classes tell the layers above them. The db layer knows nothing of the user
// interface: the add-in registers its listeners when it loads and clears them when it unloads.
// A notice with no listener goes nowhere.
#pragma once

class AnlConstrJob;

struct DbListeners {
  // A condition in the current load set (`restraint`: restraint set) was erased or unerased;
  // `anyLive` tells whether the set still holds a live one.
  void (*conditionsChanged)(bool restraint, bool anyLive) = nullptr;
  // A mesh was erased or unerased; `anyLive` tells whether the current model still holds a live
  // sub-model.
  void (*meshesChanged)(bool anyLive) = nullptr;
  // The Concept run of `job` ended (on the host's thread, inside the run's undo step).
  void (*conceptRunEnded)(AnlConstrJob& job) = nullptr;
};

// Replaces every listener; DbListeners{} clears them.
void dbSetListeners(const DbListeners& listeners);

void dbNotifyConditionsChanged(bool restraint, bool anyLive);
void dbNotifyMeshesChanged(bool anyLive);
void dbNotifyConceptRunEnded(AnlConstrJob& job);
