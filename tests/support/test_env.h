// Test environment: every test program runs with its own temporary configuration file and
// per-user folders, and can make fresh scratch folders of its own.
#pragma once
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace kestrum::test {

// Why a test that needs the solver program built with the engine (AnlJob::BuiltSolverProgram) is
// skipped in a build that has none.
inline constexpr const char* kNoBuiltSolverProgram =
    "this build has no solver program of its own (KESTRUM_SOLVER_PROGRAM=OFF, or its source could not be "
    "had): studies run the system CalculiX";

// The folder that this test program owns for its whole run (removed at exit).
const std::filesystem::path& programDir();

// A path inside the source tree (for fixtures and shipped data).
std::filesystem::path sourcePath(const std::string& relative);

// A path inside the build tree (for modules and programs built beside the tests).
std::filesystem::path buildPath(const std::string& relative);

// Whether buildPath's tree is a copy of this build without its solver program
// (tests/build/without_solver_program.cmake): the engine of the programs run from it finds none
// where it looks and runs the system's CalculiX.
bool solverProgramHidden();
// The words of the host's command line when a job runs the system's CalculiX for want of the
// solver program at buildPath("bin/kestrum-solver").
std::string missingSolverProgramWords();

// A fresh, empty folder that is removed when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A named pipe `dir`/`name` that a thread writes `text` into once a reader opens it, as a program
// at its other end would; the thread is let go and joined when the object goes, read or not.
class PipeWithAWriter {
 public:
  PipeWithAWriter(const TempDir& dir, const std::string& name, std::string text);
  ~PipeWithAWriter();
  PipeWithAWriter(const PipeWithAWriter&) = delete;
  PipeWithAWriter& operator=(const PipeWithAWriter&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::thread writer_;
};

// While it lives, every atomic write to a path that ends with `suffix` fails as on a full disk
// (KESTRUM_WRITE_FAULT, kestrum/atomic_file.h); host programs run meanwhile fail the same way.
class ScopedWriteFault {
 public:
  explicit ScopedWriteFault(const std::string& suffix);
  ~ScopedWriteFault();
  ScopedWriteFault(const ScopedWriteFault&) = delete;
  ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

// The folder the add-in keeps a never-saved drawing's external files in (its runs' histories): the
// folder of the scratch folder named after the drawing ("Drawing1-XXXXXX") written last (a case
// may run the host more than once); empty when there is none. The scratch folder is the per-user
// one unless the configuration names another ("Scratch Directory"): then give it.
std::filesystem::path unsavedDrawingFolder(const std::string& drawing, const std::filesystem::path& scratch = {});

// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);
// The files of `folder` and its sub-folders with their bytes, by path within it; none when there
// is no such folder.
std::map<std::string, std::string> filesIn(const std::filesystem::path& folder);

// A shipped script (a path under the source tree) with the build folder put in for "@BUILD@",
// up to (not including) its first line that starts with `stopLine` (the whole script when empty).
std::string shippedScriptUpTo(const std::string& relative, const std::string& stopLine);

// How a run of the host program ended: its exit code (-1 when it did not exit) and everything it
// printed.
struct ProgramRun {
  int exitCode = -1;
  std::string output;
};
// The script lines that load the add-in and then each named test module (built under
// tests/modules), in that order.
std::string arxLoadLines(std::initializer_list<const char*> testModules = {});
// Script lines that save the drawing as `drawing`, close it and open it again.
std::string reopenLines(const std::string& drawing);
// The same for a drawing already saved as `drawing`: saved under its name (QSAVE), closed, opened.
std::string resaveAndReopenLines(const std::string& drawing);
// The lines that fill an open restraint sheet: translations held in X, Y and Z on `face`, then OK.
std::string clampLines(const std::string& face);
// Runs the host program in `dir` on `script` (written there as test.scr).
ProgramRun runHostScript(const TempDir& dir, const std::string& script);
// A whole minute an hour or so from now: a delayed start that the submission pages (which judge by
// the time of day) take as still to come however long the script's lines before them take; the
// jobs' clock is moved to it by the test module instead of the time being waited out.
std::time_t minuteAnHourAhead();
// The file in `dir` that a host run there prints to, while it runs (runHostScript, RunningHost).
std::filesystem::path hostOutputFile(const TempDir& dir);
// Lines for a solver script run by a host in `dir`: they wait until the host has printed a line
// that `pattern` matches (grep's basic regular expression, no single quote; "Command: WAIT$"), or
// until the host that started the solver (its parent) has gone, so that what the solver does next
// comes while the host runs the line that printed it, however slow the machine; a solver whose host
// died goes on at once instead of outliving the test.
std::string untilTheHostShows(const TempDir& dir, const std::string& pattern);
// Whether `part` occurs in `text`.
bool has(const std::string& text, const std::string& part);
// How often `part` occurs in `text`, overlaps included.
int countOf(const std::string& text, const std::string& part);
// The maximum on a summary's line that starts with `line` ("Von Mises: minimum a ... maximum b");
// NaN when the line or its maximum is missing.
double summaryMaximum(const std::string& summary, const std::string& line);
// Whether the drawings a script saved as before.dwg and after.dwg in `dir` hold the same bytes (and
// the first was written at all).
bool savedDrawingUnchanged(const TempDir& dir);
// What each "@show" of a host run printed, in order (each from its "@show" line to the next "@" line).
std::vector<std::string> shownWindows(const std::string& output);
// What each run of `command` printed, in order (each from its "Command: " line to the next one).
std::vector<std::string> commandOutputs(const std::string& output, const std::string& command);

}  // namespace kestrum::test
