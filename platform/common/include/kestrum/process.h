#pragma once
// Processes of this machine, told apart from later ones given the same id.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrum {

// The kernel's start time of a live process (field 22 of /proc/PID/stat, in clock ticks since
// boot), which tells it apart from a later process given the same id; none when no such process
// runs (gone, or ended and not yet reaped).
std::optional<unsigned long long> LiveProcessStart(long pid);

// Stops every child of this process and reaps it: each child's process group (a child that leads
// one, such as a solver, takes its own children along) is killed, and the child waited for, so that
// none is left running or as a zombie. For a program that is ending; not async-signal-safe.
void StopChildProcesses();

// A new, empty folder under `parent` for this process's work, named
// "<name>-<machine>-<process id>-XXXXXX" so that a later process can tell whose it was; empty
// when none could be made.
std::filesystem::path MakeProcessFolder(const std::filesystem::path& parent, const std::string& name);

// Removes the folders under `parent` that MakeProcessFolder made for processes of this machine
// that no longer run, when they are empty: what a program killed before it could tidy up leaves.
// A folder with files in it is kept (a saved drawing may name a job's files), and so is any folder
// of a process that runs or of another machine. The folders removed.
std::vector<std::filesystem::path> RemoveEmptyFoldersOfEndedProcesses(const std::filesystem::path& parent);

}  // namespace kestrum
