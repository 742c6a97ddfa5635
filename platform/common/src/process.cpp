#include "kestrum/process.h"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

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

}  // namespace

std::filesystem::path MakeProcessFolder(const std::filesystem::path& parent, const std::string& name) {
  std::string pattern = (parent / (name + "-" + ThisMachine() + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

std::vector<std::filesystem::path> RemoveEmptyFoldersOfEndedProcesses(const std::filesystem::path& parent) {
  std::vector<std::filesystem::path> removed;
  const std::string machine = ThisMachine();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
    const long maker = MakerOf(entry.path().filename().string(), machine);
    if (maker <= 0 || LiveProcessStart(maker) || !std::filesystem::is_directory(entry.symlink_status(error))) continue;
    // remove() takes an empty folder only; one a job left files in stays.
    if (std::filesystem::remove(entry.path(), error)) removed.push_back(entry.path());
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
