#pragma once
// Processes of this machine, told apart from later ones given the same id.

#include <optional>

namespace kestrum {

// The kernel's start time of a live process (field 22 of /proc/PID/stat, in clock ticks since
// boot), which tells it apart from a later process given the same id; none when no such process
// runs (gone, or ended and not yet reaped).
std::optional<unsigned long long> LiveProcessStart(long pid);

// Stops every child of this process and reaps it: each child's process group (a child that leads
// one, such as a solver, takes its own children along) is killed, and the child waited for, so that
// none is left running or as a zombie. For a program that is ending; not async-signal-safe.
void StopChildProcesses();

}  // namespace kestrum
