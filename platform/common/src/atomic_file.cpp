#include "kestrum/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <utility>

#include "kestrum/text.h"

namespace kestrum {
namespace {

constexpr std::size_t kSuffixLength = 6;  // as mkstemp's XXXXXX
constexpr std::string_view kSuffixAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The process umask, read once. /proc says it without changing it; only where /proc cannot is it
// read by setting and restoring it, and then only at the first write.
mode_t processUmask() {
  static std::once_flag once;
  static mode_t mask = 022;
  std::call_once(once, [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("Umask:", 0) == 0) {
        mask = static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
        return;
      }
    }
    mask = ::umask(022);
    ::umask(mask);
  });
  return mask;
}

// Temporary files are created 0600; readers of reports and drawings expect the usual permissions.
mode_t permissionsFor(const std::filesystem::path& path) {
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  return 0666 & ~processUmask();
}

void syncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string temporaryPrefix(const std::filesystem::path& path) { return "." + path.filename().string() + "."; }

bool isOurTemporaryName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size(); ++i)
    if (kSuffixAlphabet.find(name[i]) == std::string_view::npos) return false;
  return true;
}

// A save that was killed leaves its named temporary behind: remove those of this target that are
// older than this save (a newer one may be another save under way).
void removeStaleTemporaries(const std::filesystem::path& folder, const std::filesystem::path& path,
                            std::filesystem::file_time_type saveStarted) {
  const std::string prefix = temporaryPrefix(path);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isOurTemporaryName(name, prefix)) continue;
    std::error_code entryError;
    if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
    auto written = it->last_write_time(entryError);
    if (entryError || written >= saveStarted) continue;
    std::filesystem::remove(it->path(), entryError);
  }
}

std::string randomTemporaryName(const std::filesystem::path& path) {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  std::lock_guard lock(mutex);
  std::string name = temporaryPrefix(path);
  std::uniform_int_distribution<std::size_t> pick(0, kSuffixAlphabet.size() - 1);
  for (std::size_t i = 0; i < kSuffixLength; ++i) name += kSuffixAlphabet[pick(generator)];
  return name;
}

// Gives the unnamed file `fd` a temporary name in `folder` (to be renamed over the target at once).
bool linkUnnamed(int fd, const std::filesystem::path& folder, const std::filesystem::path& path,
                 std::string* temporary) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = (folder / randomTemporaryName(path)).string();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      *temporary = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// KESTRUM_WRITE_FAULT (see the header): read at each write, so that a test may set it in turn.
bool faultInjected(const std::filesystem::path& path) {
  const char* suffix = std::getenv("KESTRUM_WRITE_FAULT");
  if (!suffix || !*suffix || !path.native().ends_with(suffix)) return false;
  errno = ENOSPC;
  return true;
}

std::string failure(const std::filesystem::path& path, int error) {
  return "Cannot write \"" + path.string() + "\": " + std::strerror(error) + ".";
}

}  // namespace

namespace {

enum class Attempt { kDone, kFailed, kNoUnnamedFile };

// How the finished temporary file takes the target's name: renamed over whatever is there, or
// linked under it only if the name is free (the temporary name is then removed).
enum class Publish { kReplace, kCreate };

// The temporary file of one try: its descriptor and, once it has one, its name. Unless the try
// renamed it over the target, it is closed and removed when this goes, however the try ended (a
// writer that throws included).
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile() {
    close();
    if (!name.empty()) ::unlink(name.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Closes the descriptor once; false (errno) when the close reports an error.
  bool close() {
    if (fd < 0) return true;
    const int result = ::close(std::exchange(fd, -1));
    return result == 0;
  }
  // After the rename the name is the target's: nothing is left to remove.
  void renamed() { name.clear(); }

  int fd = -1;
  std::string name;
};

// One try at writing the temporary file and renaming it over the target. With `unnamed`, an
// O_TMPFILE file linked under a temporary name only just before the rename; kNoUnnamedFile when
// the file system or /proc cannot give one, so that the caller falls back to a named file.
Attempt writeThroughTemporary(const std::filesystem::path& path, const std::filesystem::path& folder,
                              const FileWriter& write, bool unnamed, Publish publish, int* failedErrno) {
  TemporaryFile temporary;
  if (unnamed) {
    temporary.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (temporary.fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT))
      return Attempt::kNoUnnamedFile;
  } else {
    std::string pattern = (folder / (temporaryPrefix(path) + "XXXXXX")).string();
    temporary.fd = ::mkstemp(pattern.data());
    if (temporary.fd >= 0) temporary.name = std::move(pattern);
  }
  if (temporary.fd < 0) {
    *failedErrno = errno;
    return Attempt::kFailed;
  }
  const int fd = temporary.fd;
  bool ok = ::fchmod(fd, permissionsFor(path)) == 0 && write(fd) && ::fsync(fd) == 0;
  if (ok && unnamed && !linkUnnamed(fd, folder, path, &temporary.name)) {
    const int linkErrno = errno;
    if (linkErrno == ENOENT || linkErrno == EXDEV || linkErrno == EPERM) return Attempt::kNoUnnamedFile;
    *failedErrno = linkErrno;
    return Attempt::kFailed;
  }
  int savedErrno = errno;
  ok = temporary.close() && ok;
  if (ok && publish == Publish::kCreate && ::link(temporary.name.c_str(), path.c_str()) == 0) {
    syncFolder(folder);
    return Attempt::kDone;
  }
  if (ok && publish == Publish::kReplace && ::rename(temporary.name.c_str(), path.c_str()) == 0) {
    temporary.renamed();
    syncFolder(folder);
    return Attempt::kDone;
  }
  if (ok) savedErrno = errno;
  *failedErrno = savedErrno;
  return Attempt::kFailed;
}

// The steps both writes share, to `path` as the caller named it or to `target`, the file that
// takes the contents; 0 when it has them, else the errno.
int writeAndPublish(const std::filesystem::path& path, const std::filesystem::path& target, const FileWriter& write,
                    Publish publish) {
  const auto saveStarted = std::filesystem::file_time_type::clock::now();
  std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  removeStaleTemporaries(folder, target, saveStarted);
  const FileWriter writeThenFault = [&](int fd) { return write(fd) && !faultInjected(path) && !faultInjected(target); };
  // An unnamed file vanishes by itself if the program dies before it is linked; without one, a
  // named temporary, which the next save removes if it is left over.
  int failedErrno = 0;
  Attempt attempt = writeThroughTemporary(target, folder, writeThenFault, true, publish, &failedErrno);
  if (attempt == Attempt::kNoUnnamedFile)
    attempt = writeThroughTemporary(target, folder, writeThenFault, false, publish, &failedErrno);
  return attempt == Attempt::kDone ? 0 : failedErrno;
}

}  // namespace

Result<std::filesystem::path> FileToReplace(const std::filesystem::path& path) {
  // As many links as the kernel follows in one name before it gives up (ELOOP).
  constexpr int kMostLinks = 40;
  const auto refused = [&](const std::string& why) { return Problem{why, path.string()}; };
  std::filesystem::path file = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) {
      // Nothing there: a new file, unless a link named it. Any other reason (a folder that cannot
      // be searched) is the write's to report.
      if (errno == ENOENT && links > 0)
        return refused("it is a symbolic link to " + file.string() + ", which does not exist");
      return file;
    }
    if (S_ISREG(status.st_mode)) return file;
    if (!S_ISLNK(status.st_mode)) {
      return refused(links == 0
                         ? "it is " + NotAFileKind(status.st_mode)
                         : "it is a symbolic link to " + file.string() + ", which is " + NotAFileKind(status.st_mode));
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(file.c_str(), target.data(), target.size());
    if (length < 0) return refused(std::string("its symbolic link cannot be read: ") + std::strerror(errno));
    target.resize(static_cast<std::size_t>(length));
    file = file.parent_path() / target;  // an absolute target replaces the folder
    // "a/./b" as "a/b"; a ".." is left to the kernel, as it may follow a link to a folder.
    if (std::find(file.begin(), file.end(), "..") == file.end()) file = file.lexically_normal();
  }
  return refused(std::string("it is a symbolic link: ") + std::strerror(ELOOP));
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error) {
  return writeFileAtomically(
      path, [data](int fd) { return writeAll(fd, data); }, error);
}

bool writeFileAtomically(const std::filesystem::path& path, const FileWriter& write, std::string* error) {
  const Result<std::filesystem::path> target = FileToReplace(path);
  if (!target) {
    if (error) *error = "Cannot write \"" + path.string() + "\": " + target.problem().message + ".";
    return false;
  }
  const int failedErrno = writeAndPublish(path, *target, write, Publish::kReplace);
  if (failedErrno == 0) return true;
  if (error) *error = failure(path, failedErrno);
  return false;
}

CreateOutcome createFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error) {
  const int failedErrno = writeAndPublish(
      path, path, [data](int fd) { return writeAll(fd, data); }, Publish::kCreate);
  if (failedErrno == 0) return CreateOutcome::kCreated;
  if (failedErrno == EEXIST) return CreateOutcome::kExists;
  if (error) *error = failure(path, failedErrno);
  return CreateOutcome::kFailed;
}

bool writeAllTo(int fd, std::string_view data) { return writeAll(fd, data); }

std::optional<std::string> TargetOfTemporaryName(const std::string& name) {
  // "." + the target's name + "." + the random suffix, the target's name not empty.
  if (name.size() < kSuffixLength + 3 || name[0] != '.') return std::nullopt;
  const std::string target = name.substr(1, name.size() - kSuffixLength - 2);
  if (!isOurTemporaryName(name, temporaryPrefix(target))) return std::nullopt;
  return target;
}

}  // namespace kestrum
