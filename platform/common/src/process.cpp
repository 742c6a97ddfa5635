#include "kestrum/process.h"

#include <signal.h>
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

}  // namespace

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
