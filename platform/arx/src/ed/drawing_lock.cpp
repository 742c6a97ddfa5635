#include "drawing_lock.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "kestrum/atomic_file.h"
#include "kestrum/result.h"
#include "kestrum/text.h"
#include "text_util.h"

namespace cadhost {
namespace {

// A lock file is four short lines; anything longer is not one of ours.
constexpr std::uintmax_t kMaxLockFileBytes = 4096;
constexpr std::size_t kMaxLockValueLength = 256;
// Making the lock, finding a lock whose process is gone, removing it, making it again: a few
// rounds are enough unless other hosts keep racing for the same drawing.
constexpr int kLockRounds = 3;

struct LockHolder {
  std::string user;
  std::string host;
  int pid = 0;
  std::string since;
};

// Control characters would break the file's lines; names never hold them in practice.
std::string printable(std::string text) {
  if (text.size() > kMaxLockValueLength) text.resize(kMaxLockValueLength);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

std::string thisUser() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "uid " + std::to_string(::geteuid());
}

std::string thisHost() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !*name) return "localhost";
  return name;
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  char text[32] = {};
  if (!::gmtime_r(&now, &parts) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts) == 0)
    return "an unknown time";
  return text;
}

LockHolder thisProcess() {
  return LockHolder{printable(thisUser()), printable(thisHost()), static_cast<int>(::getpid()), utcNow()};
}

std::string lockText(const LockHolder& holder) {
  return "user: " + holder.user + "\nhost: " + holder.host + "\nprocess: " + std::to_string(holder.pid) +
         "\nsince: " + holder.since + "\n";
}

std::string describe(const LockHolder& holder) {
  return holder.user + " on " + holder.host + " (process " + std::to_string(holder.pid) + ") since " + holder.since;
}

// Sets the field `name` names; false for a name or value a lock file does not hold.
bool setField(LockHolder& holder, std::string_view name, std::string_view value) {
  if (value.empty() || value.size() > kMaxLockValueLength) return false;
  if (name == "user")
    holder.user = value;
  else if (name == "host")
    holder.host = value;
  else if (name == "since")
    holder.since = value;
  else if (name == "process")
    return parseInt(value, holder.pid) && holder.pid > 0;
  else
    return false;
  return true;
}

kestrum::Result<LockHolder> readLock(const std::string& lockPath) {
  auto data = kestrum::ReadWholeFile(lockPath, kMaxLockFileBytes);
  if (!data) return data.problem();
  LockHolder holder;
  int lineNumber = 0;
  for (const kestrum::TextLine& line : kestrum::SplitLines(*data)) {
    ++lineNumber;
    const std::size_t colon = line.text.find(':');
    if (colon == std::string_view::npos ||
        !setField(holder, kestrum::Trim(line.text.substr(0, colon)), kestrum::Trim(line.text.substr(colon + 1))))
      return kestrum::Problem{"holds no lock entry on line " + std::to_string(lineNumber), lockPath, 0};
  }
  if (holder.user.empty() || holder.host.empty() || holder.pid == 0 || holder.since.empty())
    return kestrum::Problem{"does not name a user, a host, a process and a time", lockPath, 0};
  return holder;
}

bool isThisProcess(const LockHolder& holder) { return holder.host == thisHost() && holder.pid == ::getpid(); }

// Only a process of this machine can be looked for; kill with signal 0 sends nothing.
bool isGone(const LockHolder& holder) {
  return holder.host == thisHost() && ::kill(holder.pid, 0) != 0 && errno == ESRCH;
}

LockAttempt heldBy(std::string holder) { return LockAttempt{LockOutcome::kHeldByOther, std::move(holder), {}}; }

}  // namespace

std::string lockPathOf(const std::string& drawing) {
  std::filesystem::path path(drawing);
  if (path.extension() == ".dwg") return path.replace_extension(".dwl").string();
  return drawing + ".dwl";
}

LockAttempt lockDrawing(const std::string& drawing) {
  const std::string lockPath = lockPathOf(drawing);
  const std::string name = fileNameOf(drawing);
  std::string takeoverNote;
  for (int round = 0; round < kLockRounds; ++round) {
    std::string error;
    switch (kestrum::createFileAtomically(lockPath, lockText(thisProcess()), &error)) {
      case kestrum::CreateOutcome::kCreated: return LockAttempt{LockOutcome::kTaken, {}, takeoverNote};
      case kestrum::CreateOutcome::kFailed:
        return LockAttempt{LockOutcome::kNotWritten,
                           {},
                           "No lock can be written beside " + name + " (" + error +
                               "); other hosts will not see that it is open here."};
      case kestrum::CreateOutcome::kExists: break;
    }
    auto holder = readLock(lockPath);
    if (!holder) {
      std::error_code gone;
      // Removed by its holder meanwhile; a link that names nothing is there, and no lock.
      if (!std::filesystem::exists(std::filesystem::symlink_status(lockPath, gone))) continue;
      return heldBy("an unknown holder (the lock file " + lockPath + " " + holder.problem().message + ")");
    }
    if (isThisProcess(*holder)) return LockAttempt{LockOutcome::kTaken, {}, takeoverNote};
    if (!isGone(*holder)) return heldBy(describe(*holder));
    takeoverNote =
        "The lock of " + name + " left by " + describe(*holder) + " is taken over: that process no longer runs.";
    std::error_code removeError;
    std::filesystem::remove(lockPath, removeError);
  }
  return heldBy("other hosts taking its lock at the same time");
}

std::vector<std::string> removeLocksOfEndedHosts(const std::string& folder) {
  std::vector<std::string> notes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string name = entry.path().filename().string();
    // A lock, or the temporary of one that its host was killed while making (it holds the whole
    // lock: it is linked under its name only once written).
    const std::optional<std::string> target = kestrum::TargetOfTemporaryName(name);
    const bool temporary = target && std::filesystem::path(*target).extension() == ".dwl";
    if ((entry.path().extension() != ".dwl" && !temporary) || !entry.is_regular_file(error)) continue;
    const std::string lockPath = entry.path().string();
    auto holder = readLock(lockPath);
    if (!holder || !isGone(*holder)) continue;
    if (!std::filesystem::remove(lockPath, error)) continue;
    if (temporary)
      notes.push_back("Removed " + name + ", a lock of " + *target + " that " + describe(*holder) +
                      " began and never finished: that process no longer runs.");
    else
      notes.push_back("Removed the lock " + name + " left by " + describe(*holder) + ": that process no longer runs.");
  }
  return notes;
}

void unlockDrawing(const std::string& drawing) {
  const std::string lockPath = lockPathOf(drawing);
  auto holder = readLock(lockPath);
  if (!holder || !isThisProcess(*holder)) return;
  std::error_code ignored;
  std::filesystem::remove(lockPath, ignored);
}

}  // namespace cadhost
