// The lock file beside a drawing that a host has open for writing, so that a second host opens
// it read-only instead of overwriting the first one's saves (not part of the public API).
//
// "plan.dwg" is locked by "plan.dwl" in the same folder (any other drawing name gets ".dwl"
// added). The file is made whole or not at all and only when no lock is there, and names its
// holder in four "name: value" lines:
//   user: ann
//   host: box
//   process: 1234
//   since: 2026-12-14 15:10:03 UTC
#pragma once

#include <string>
#include <vector>

namespace cadhost {

// The lock file of the drawing at `drawing`.
std::string lockPathOf(const std::string& drawing);

enum class LockOutcome {
  kTaken,        // this process holds the lock (made now, taken over, or already its own)
  kHeldByOther,  // another live process holds it, or a lock that cannot be read is there
  kNotWritten,   // no lock can be written beside the drawing (a folder not writable, say)
};

struct LockAttempt {
  LockOutcome outcome = LockOutcome::kNotWritten;
  // For kHeldByOther: who holds it ("ann on box (process 1234) since 2026-12-14 15:10:03 UTC").
  std::string holder;
  // For the user when there is more to say: a lock taken over from a process that is gone, or a
  // lock that could not be written. Empty otherwise.
  std::string note;
};

// Takes the lock of the drawing at `drawing` (an absolute path) for this process. A lock naming
// a process of this machine that no longer runs is taken over, with a note. A lock naming another
// machine is held: whether its process runs cannot be told from here.
LockAttempt lockDrawing(const std::string& drawing);

// Removes the lock of `drawing` when it names this process; another's lock is left alone.
void unlockDrawing(const std::string& drawing);

// Removes the locks in `folder` left by processes of this machine that no longer run (a host
// killed while it saved under a new name, say), and the hidden temporaries of locks such a host
// was making (".plan.dwl.Xk3f9a"); a line for the user about each one removed.
std::vector<std::string> removeLocksOfEndedHosts(const std::string& folder);

}  // namespace cadhost
