#include "kestrum/text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "kestrum/open_file.h"

namespace kestrum {

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::vector<TextLine> SplitLines(std::string_view data) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    end = end == std::string_view::npos ? data.size() : end + 1;
    std::string_view raw = data.substr(start, end - start);
    std::string_view text = raw;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
      text.remove_suffix(1);
    lines.push_back({raw, text});
    start = end;
  }
  return lines;
}

std::string NotAFileKind(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a named pipe (FIFO), not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
  if (S_ISSOCK(mode)) return "a socket, not a file";
  return "not a regular file";
}

std::string NotAFileReason(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISREG(status.st_mode)) return std::string();
  return "it is " + NotAFileKind(status.st_mode);
}

namespace {

// `path` opened for reading when it is a regular file of at most `limit` bytes, with its size; else
// why not, in the readers' words.
Result<std::uintmax_t> OpenToRead(const std::filesystem::path& path, std::uintmax_t limit,
                                  std::optional<OpenFile>& file) {
  const auto refused = [&](const std::string& why) { return Problem{why, path.string()}; };
  // Looked at before it is opened: opening a named pipe would wait for a writer.
  if (const std::string why = NotAFileReason(path); !why.empty()) return refused("cannot be read: " + why);
  // Without blocking all the same, should the name have changed in between.
  file.emplace(path, O_NONBLOCK);
  struct stat status {};
  if (file->fd() < 0 || ::fstat(file->fd(), &status) != 0)
    return refused(std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return refused("cannot be read: it is " + NotAFileKind(status.st_mode));
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  if (size > limit)
    return refused("is too large to read (" + std::to_string(size) + " bytes, at most " + std::to_string(limit) + ")");
  return size;
}

}  // namespace

Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t limit, void (*eachBlock)()) {
  const auto refused = [&](const std::string& why) { return Problem{why, path.string()}; };
  std::optional<OpenFile> opened;
  const Result<std::uintmax_t> sized = OpenToRead(path, limit, opened);
  if (!sized) return sized.problem();
  const OpenFile& file = *opened;
  const std::uintmax_t size = *sized;
  // Read to its end rather than to the size it is said to have: a file of the kernel's says 0 and
  // holds more, and a read that fails says why (an I/O error) instead of passing for an end. At
  // most one byte past the limit is read, to tell that it is passed.
  std::string bytes;
  std::size_t used = 0;
  for (;;) {
    const std::size_t wanted =
        eachBlock ? kReadBlockBytes
                  : std::max<std::size_t>(kReadBlockBytes, size - std::min<std::uintmax_t>(size, used) + 1);
    const std::size_t room =
        static_cast<std::size_t>(std::max<std::uintmax_t>(1, std::min<std::uintmax_t>(wanted, limit - used)));
    bytes.resize(used + room);
    const ssize_t got = ::read(file.fd(), bytes.data() + used, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refused(std::string("could not be read: ") + std::strerror(errno));
    used += static_cast<std::size_t>(got);
    bytes.resize(used);
    if (used > limit) return refused("is too large to read (more than " + std::to_string(limit) + " bytes)");
    if (got == 0) return bytes;
    if (eachBlock) eachBlock();
  }
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : pages_(std::exchange(other.pages_, nullptr)),
      reserved_(std::exchange(other.reserved_, 0)),
      used_(std::exchange(other.used_, 0)),
      text_(std::move(other.text_)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this == &other) return *this;
  if (pages_) ::munmap(pages_, reserved_);
  pages_ = std::exchange(other.pages_, nullptr);
  reserved_ = std::exchange(other.reserved_, 0);
  used_ = std::exchange(other.used_, 0);
  text_ = std::move(other.text_);
  return *this;
}

FileBytes::~FileBytes() {
  if (pages_) ::munmap(pages_, reserved_);
}

namespace {

// The large pages the system may give a mapping asked for them (2 MB on x86-64).
constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

}  // namespace

Result<FileBytes> ReadFileBytes(const std::filesystem::path& path, std::uintmax_t limit) {
  const auto asRead = [&]() -> Result<FileBytes> {
    Result<std::string> text = ReadWholeFile(path, limit);
    if (!text) return text.problem();
    return FileBytes(std::move(*text));
  };
  std::optional<OpenFile> opened;
  const Result<std::uintmax_t> sized = OpenToRead(path, limit, opened);
  if (!sized) return sized.problem();
  if (*sized == 0) return asRead();
  const auto size = static_cast<std::size_t>(*sized);
  // Room for one byte more than the size, to tell a file that grew since it was sized.
  FileBytes bytes;
  bytes.reserved_ = (size + kLargePageBytes) / kLargePageBytes * kLargePageBytes;
  void* pages = ::mmap(nullptr, bytes.reserved_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return Problem{std::string("could not be read: ") + std::strerror(errno), path.string()};
  bytes.pages_ = pages;
  // Only advice: without large pages the read is as slow as a copy, not wrong.
  ::madvise(pages, bytes.reserved_, MADV_HUGEPAGE);
  for (;;) {
    const ssize_t got = ::read(opened->fd(), static_cast<char*>(pages) + bytes.used_, bytes.reserved_ - bytes.used_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Problem{std::string("could not be read: ") + std::strerror(errno), path.string()};
    if (got == 0) return bytes;
    bytes.used_ += static_cast<std::size_t>(got);
    if (bytes.used_ > size) return asRead();
  }
}

}  // namespace kestrum
