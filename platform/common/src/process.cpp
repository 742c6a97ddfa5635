#include "kestrum/process.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "kestrum/atomic_file.h"

namespace kestrum {
namespace {

// The fields of /proc/PID/stat after the program's name, which may hold blanks and brackets; empty
// when the process is gone.
std::string StatAfterName(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t nameEnd = text.rfind(')');
  return nameEnd == std::string::npos ? std::string() : text.substr(nameEnd + 1);
}

// The processes whose parent is `parent`, as /proc lists them now.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::istringstream fields(StatAfterName(name));
    std::string state;
    long parentId = 0;
    if (fields >> state >> parentId && parentId == parent) children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

// How often the children are looked for again: one started while the others were stopped is
// found by the next look.
constexpr int kStopRounds = 5;

// mkdtemp's random end of a folder name, "-XXXXXX".
constexpr std::size_t kRandomEnd = 7;

std::string ThisMachine() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !*name) return "localhost";
  // A host name holds letters, digits, dots and dashes; anything else would not fit a file name.
  std::string machine = name;
  for (char& c : machine)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
  return machine;
}

// The process that made `folder` by MakeProcessFolder on this machine; 0 for a folder of another
// machine or not named so.
long MakerOf(const std::string& folder, const std::string& machine) {
  if (folder.size() <= kRandomEnd || folder[folder.size() - kRandomEnd] != '-') return 0;
  const std::string rest = folder.substr(0, folder.size() - kRandomEnd);
  const std::size_t dash = rest.rfind('-');
  if (dash == std::string::npos) return 0;
  const std::string digits = rest.substr(dash + 1);
  const std::string owner = "-" + machine;
  // A process id has at most 7 digits (the kernel's largest is 4194304).
  if (digits.empty() || digits.size() > 7 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  if (dash < owner.size() || rest.compare(dash - owner.size(), owner.size(), owner) != 0) return 0;
  return std::stol(digits);
}

constexpr char kTemporaryMarkEnd[] = ".temporary";

// The temporary mark of a folder made by MakeProcessFolder: hidden, beside it.
std::filesystem::path TemporaryMarkOf(const std::filesystem::path& folder) {
  return folder.parent_path() / ("." + folder.filename().string() + kTemporaryMarkEnd);
}

// The folder whose temporary mark `path` is; none for another file.
std::optional<std::filesystem::path> FolderOfMark(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const std::string_view end = kTemporaryMarkEnd;
  if (name.size() <= end.size() + 1 || name[0] != '.' || !name.ends_with(end)) return std::nullopt;
  return path.parent_path() / name.substr(1, name.size() - 1 - end.size());
}

// Whether a process mark with the extension `workerMark` at the top of `folder` names a process
// that runs, or one that cannot be told.
bool WorkerRuns(const std::filesystem::path& folder, const std::string& workerMark) {
  if (workerMark.empty()) return false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == workerMark && ProcessOfMark(entry.path()) != MarkedProcess::kEnded) return true;
  return static_cast<bool>(error);
}

}  // namespace

bool WriteProcessMark(const std::filesystem::path& mark, long pid) {
  const std::string text = std::to_string(pid) + ' ' + std::to_string(LiveProcessStart(pid).value_or(0)) + '\n';
  return writeFileAtomically(mark, text);
}

MarkedProcess ProcessOfMark(const std::filesystem::path& mark) {
  long pid = 0;
  unsigned long long start = 0;
  std::ifstream in(mark);
  if (!(in >> pid >> start) || pid <= 0) return MarkedProcess::kUnknown;
  return LiveProcessStart(pid) == start ? MarkedProcess::kRuns : MarkedProcess::kEnded;
}

Result<std::filesystem::path> MakeProcessFolder(const std::filesystem::path& parent, const std::string& name) {
  std::string pattern = (parent / (name + "-" + ThisMachine() + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return Problem{std::strerror(errno), parent.string(), 0};
  const std::filesystem::path folder = pattern;
  // Without its mark the folder is only ever removed when empty: nothing is lost.
  (void)WriteProcessMark(TemporaryMarkOf(folder), ::getpid());
  return folder;
}

void KeepProcessFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove(TemporaryMarkOf(folder), ignored);
}

std::error_code RemoveProcessFolder(const std::filesystem::path& folder) {
  std::error_code error;
  if (!std::filesystem::remove(folder, error) && !error)
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  if (!error) KeepProcessFolder(folder);
  return error;
}

std::vector<Leftover> RemoveFoldersOfEndedProcesses(const std::filesystem::path& parent,
                                                    const std::string& workerMark) {
  std::vector<Leftover> removed;
  const std::string machine = ThisMachine();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
    const std::string name = entry.path().filename().string();
    if (const std::optional<std::filesystem::path> folder = FolderOfMark(entry.path())) {
      // A mark whose folder its process removed, or that a later one did.
      if (!std::filesystem::exists(*folder, error) && ProcessOfMark(entry.path()) == MarkedProcess::kEnded)
        std::filesystem::remove(entry.path(), error);
      continue;
    }
    const long maker = MakerOf(name, machine);
    if (maker <= 0 || !std::filesystem::is_directory(entry.symlink_status(error))) continue;
    const std::filesystem::path mark = TemporaryMarkOf(entry.path());
    // A mark tells the maker from a later process given its id; an older folder has only the id.
    const MarkedProcess owner = ProcessOfMark(mark);
    if (owner == MarkedProcess::kRuns || (owner == MarkedProcess::kUnknown && LiveProcessStart(maker))) continue;
    if (std::filesystem::remove(entry.path(), error)) {  // an empty folder
      std::filesystem::remove(mark, error);
      removed.push_back({entry.path(), maker, false});
      continue;
    }
    if (owner != MarkedProcess::kEnded || WorkerRuns(entry.path(), workerMark)) continue;
    std::filesystem::remove_all(entry.path(), error);
    if (error) continue;
    std::filesystem::remove(mark, error);
    removed.push_back({entry.path(), maker, true});
  }
  return removed;
}

void StopChildProcesses() {
  for (int round = 0; round < kStopRounds; ++round) {
    const std::vector<pid_t> children = ChildrenOf(::getpid());
    if (children.empty()) return;
    for (const pid_t child : children) {
      if (::kill(-child, SIGKILL) != 0) ::kill(child, SIGKILL);  // a child that leads no group of its own
      ::waitpid(child, nullptr, 0);
    }
  }
}

std::optional<unsigned long long> LiveProcessStart(long pid) {
  if (pid <= 0) return std::nullopt;
  const std::string afterName = StatAfterName(std::to_string(pid));
  if (afterName.empty()) return std::nullopt;
  std::istringstream fields(afterName);
  std::string state, skipped;
  fields >> state;
  if (state == "Z" || state == "X") return std::nullopt;
  for (int field = 4; field < 22; ++field) fields >> skipped;
  unsigned long long start = 0;
  if (!(fields >> start)) return std::nullopt;
  return start;
}

}  // namespace kestrum
