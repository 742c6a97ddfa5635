#pragma once
// Processes of this machine, told apart from later ones given the same id.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "kestrum/result.h"

namespace kestrum {

// The kernel's start time of a live process (field 22 of /proc/PID/stat, in clock ticks since
// boot), which tells it apart from a later process given the same id; none when no such process
// runs (gone, or ended and not yet reaped).
std::optional<unsigned long long> LiveProcessStart(long pid);

// Stops every child of this process and reaps it: each child's process group (a child that leads
// one, such as a solver, takes its own children along) is killed, and the child waited for, so that
// none is left running or as a zombie. For a program that is ending; not async-signal-safe.
void StopChildProcesses();

// A mark file naming a process by its id and start time ("1234 5678901\n"), so that a later
// process can tell whether the one it names still runs: the solver of a job, a save under way, the
// owner of a folder. Written whole (atomically); false when it could not be.
bool WriteProcessMark(const std::filesystem::path& mark, long pid);
// Whether the process a mark names still runs: kUnknown when the mark cannot be read as one.
enum class MarkedProcess { kRuns, kEnded, kUnknown };
MarkedProcess ProcessOfMark(const std::filesystem::path& mark);

// A new, empty folder under `parent` for this process's work, named
// "<name>-<machine>-<process id>-XXXXXX" so that a later process can tell whose it was. Beside it
// goes its temporary mark, ".<folder's name>.temporary", a process mark of this process: the folder
// is this process's own, which nothing that outlives the process names, until KeepProcessFolder.
// The problem names `parent` and the system's reason when no folder could be made.
Result<std::filesystem::path> MakeProcessFolder(const std::filesystem::path& parent, const std::string& name);

// Something that outlives this process names `folder` (a drawing saved that names its files): its
// temporary mark goes, and the folder is kept as any folder with files in it. Nothing happens for
// a folder without a mark.
void KeepProcessFolder(const std::filesystem::path& folder);

// Removes `folder` when it is empty, and its temporary mark with it; an error code when it is not
// (a folder with files in it stays, marked as it was).
std::error_code RemoveProcessFolder(const std::filesystem::path& folder);

// What a process of this machine that no longer runs left under `parent`, found and removed by
// RemoveFoldersOfEndedProcesses.
struct Leftover {
  std::filesystem::path folder;
  long maker = 0;      // the process that made it
  bool whole = false;  // it had files in it: it still bore its temporary mark
};

// Removes under `parent` what processes of this machine that no longer run left there (a program
// killed before it could tidy up): their empty folders made by MakeProcessFolder, and, with all
// their files, those still bearing their temporary mark that names the ended maker, unless a
// process mark inside (at their top, with the extension `workerMark`, as a job's solver leaves)
// names a process that still runs. A folder of another machine, of a process that runs, without a
// mark, or whose marks cannot be read is kept; so is a kept one with files in it. Marks whose
// folder is gone go too. The folders removed.
std::vector<Leftover> RemoveFoldersOfEndedProcesses(const std::filesystem::path& parent,
                                                    const std::string& workerMark = {});

}  // namespace kestrum
