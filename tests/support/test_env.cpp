/*
 * Gives the test programs their shared ground: one temporary folder per program, with a fresh
 * sub-folder per TempDir, paths into the source and build trees, runs of the cadhost program on a
 * script, ready-made script lines, and readers of what the host printed. programDir is made on its
 * first call, and each TempDir is made inside it, so a failure to make it surfaces from the first
 * TempDir or path call. The text helpers (countOf, stretches, summaryMaximum) all read output
 * captured in hostOutputFile, which both runHostScript and RunningHost write.
 */
#include "test_env.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace kestrum::test {
namespace {

fs::path makeUniqueDir(const fs::path& parent, const std::string& prefix) {
  // mkdtemp replaces the trailing six X's in place, so the pattern must be a writable buffer,
  // which the string's data gives.
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder in " + parent.string());
  return fs::path(pattern);
}

fs::path envPath(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  // A variable that is set but empty falls back just as an unset one does.
  return fs::path(value && *value ? value : fallback);
}

}  // namespace

const fs::path& programDir() {
  // Made once, on the first call; every later call returns the same folder, which test_main
  // removes at exit.
  static const fs::path dir = makeUniqueDir(fs::temp_directory_path(), "kestrum-test-");
  return dir;
}

fs::path sourcePath(const std::string& relative) {
  return envPath("KESTRUM_SOURCE_DIR", KESTRUM_TEST_SOURCE_DIR) / relative;
}

fs::path buildPath(const std::string& relative) {
  return envPath("KESTRUM_BUILD_DIR", KESTRUM_TEST_BUILD_DIR) / relative;
}

bool solverProgramHidden() {
  // True only when buildPath was pointed at another tree, the comparison itself succeeded, and
  // that tree has no solver program; an error from equivalent yields false.
  std::error_code error;
  return !fs::equivalent(buildPath(""), KESTRUM_TEST_BUILD_DIR, error) && !error &&
         !fs::exists(buildPath("bin/kestrum-solver"), error);
}

std::string missingSolverProgramWords() {
  return "runs the system's CalculiX (ccx): the solver program built with the engine, " +
         buildPath("bin/kestrum-solver").lexically_normal().string() + ", is missing";
}

TempDir::TempDir() : path_(makeUniqueDir(programDir(), "t")) {}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramRun runHostScript(const TempDir& dir, const std::string& script) {
  std::ofstream(dir / "test.scr") << script;
  const std::string out = hostOutputFile(dir).string();
  const std::string command = "cd '" + dir.path().string() + "' && '" + buildPath("bin/cadhost").string() +
                              "' --script test.scr > '" + out + "' 2>&1";
  // The folder and paths are put in single quotes for the shell; an exit by signal, or a shell
  // that could not run, gives -1 rather than a code.
  const int status = std::system(command.c_str());
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out)};
}

// Whole minutes since the epoch plus sixty, back to seconds: at 10:37:42 this gives 11:37:00.
std::time_t minuteAnHourAhead() { return (std::time(nullptr) / 60 + 60) * 60; }

std::filesystem::path hostOutputFile(const TempDir& dir) { return dir / "output.txt"; }

std::string untilTheHostShows(const TempDir& dir, const std::string& pattern) {
  // The loop ends once grep finds the pattern or kill -0 finds the parent gone; the pattern sits
  // inside single quotes, so it must hold none.
  return "while ! grep -q -e '" + pattern + "' '" + hostOutputFile(dir).string() +
         "' && kill -0 $PPID 2>/dev/null; do sleep 0.1; done\n";
}

std::string arxLoadLines(std::initializer_list<const char*> testModules) {
  std::string lines = "ARXLOAD " + buildPath("lib/kestrum.arx").string() + "\n";
  for (const char* module : testModules)
    lines += "ARXLOAD " + buildPath(std::string("tests/modules/") + module + ".so").string() + "\n";
  return lines;
}

std::string reopenLines(const std::string& drawing) { return "SAVEAS " + drawing + "\nCLOSE\nOPEN " + drawing + "\n"; }

std::string resaveAndReopenLines(const std::string& drawing) { return "QSAVE\nCLOSE\nOPEN " + drawing + "\n"; }

std::string clampLines(const std::string& face) {
  return "@check IDC_REST_FIXED_T1 on\n@check IDC_REST_FIXED_T2 on\n@check IDC_REST_FIXED_T3 on\n"
         "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\n" +
         face + "\n@click IDOK\n";
}

PipeWithAWriter::PipeWithAWriter(const TempDir& dir, const std::string& name, std::string text) : path_(dir / name) {
  if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("cannot make the named pipe " + path_.string());
  writer_ = std::thread([this, text = std::move(text)] {
    // Opening a FIFO for writing blocks until some reader opens it, so the write happens only
    // then.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
    if (fd < 0) return;
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
  });
}

PipeWithAWriter::~PipeWithAWriter() {
  // A reader of our own lets the writer's open return when no one else opened the pipe.
  const int release = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer_.join();
  // Closed only after the join, so the writer's write still finds a reader open.
  if (release >= 0) ::close(release);
}

// Overwrites any value already set; the destructor unsets it rather than restoring an earlier one.
ScopedWriteFault::ScopedWriteFault(const std::string& suffix) { ::setenv("KESTRUM_WRITE_FAULT", suffix.c_str(), 1); }

ScopedWriteFault::~ScopedWriteFault() { ::unsetenv("KESTRUM_WRITE_FAULT"); }

std::filesystem::path unsavedDrawingFolder(const std::string& drawing, const std::filesystem::path& scratch) {
  const char* user = std::getenv("KESTRUM_USER_DIR");
  // An explicit scratch folder wins, then the per-user one; with neither, the result is empty.
  const std::filesystem::path folder = !scratch.empty() ? scratch
                                       : user           ? std::filesystem::path(user) / "scratch"
                                                        : std::filesystem::path();
  if (folder.empty()) return {};
  std::filesystem::path newest;
  std::filesystem::file_time_type newestTime{};
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // rfind at 0 is a starts-with test: for "Drawing1", the folder "Drawing1-ab12cd" matches and
    // "Drawing10-x" does not.
    if (!entry.is_directory() || entry.path().filename().string().rfind(drawing + "-", 0) != 0) continue;
    const std::filesystem::file_time_type written = entry.last_write_time(error);
    // On equal times, the first one listed is kept.
    if (newest.empty() || written > newestTime) newest = entry.path(), newestTime = written;
  }
  return newest;
}

std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  // The error_code overload turns a missing folder into an empty map instead of an exception.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file()) files[entry.path().lexically_relative(folder).string()] = readFile(entry.path());
  return files;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string shippedScriptUpTo(const std::string& relative, const std::string& stopLine) {
  std::string script = readFile(sourcePath(relative));
  const std::string build = buildPath("lib").parent_path().string();
  for (std::size_t at = script.find("@BUILD@"); at != std::string::npos; at = script.find("@BUILD@", at))
    script.replace(at, 7, build);
  if (stopLine.empty()) return script;
  // The leading newline makes the match start a line: for "A\nB\nSTOP\n" with "STOP", stop is 3
  // and the result is "A\nB\n"; the script's very first line is never matched.
  const std::size_t stop = script.find("\n" + stopLine);
  return stop == std::string::npos ? script : script.substr(0, stop + 1);
}

int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  // Resuming at at + 1 counts overlaps: "aa" occurs in "aaaa" three times.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

double summaryMaximum(const std::string& summary, const std::string& line) {
  const std::size_t at = summary.find(line);
  if (at == std::string::npos) return std::nan("");
  const std::size_t maximum = summary.find("maximum ", at);
  // stod reads the number just after "maximum ": "maximum 3.5 MPa" gives 3.5.
  return maximum == std::string::npos ? std::nan("") : std::stod(summary.substr(maximum + 8));
}

namespace {

// Each stretch of `output` from a `start` line up to the next `next` (or the end), in order.
std::vector<std::string> stretches(const std::string& output, const std::string& start, const std::string& next) {
  std::vector<std::string> found;
  for (std::size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1)) {
    // The end is looked for past the start text, so the start text itself cannot end its own
    // stretch.
    const std::size_t end = output.find(next, at + start.size());
    found.push_back(output.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return found;
}

}  // namespace

std::vector<std::string> shownWindows(const std::string& output) { return stretches(output, "@show\n", "\n@"); }

std::vector<std::string> commandOutputs(const std::string& output, const std::string& command) {
  return stretches(output, "Command: " + command + "\n", "\nCommand:");
}

bool savedDrawingUnchanged(const TempDir& dir) {
  const std::string before = readFile(dir / "before.dwg");
  // An empty or missing before.dwg counts as changed, even if after.dwg is empty too.
  return !before.empty() && before == readFile(dir / "after.dwg");
}

}  // namespace kestrum::test
