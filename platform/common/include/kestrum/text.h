// Small text and file helpers every layer shares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kestrum/result.h"

namespace kestrum {

// The largest file ReadWholeFile reads unless told otherwise (1 GiB).
inline constexpr std::uintmax_t kMaxReadFileBytes = std::uintmax_t{1} << 30;

// `text` without leading and trailing blanks (space, tab, CR, LF, FF, VT).
std::string_view Trim(std::string_view text);

// One line of a text: its bytes with the line end, and its text without the line end ("\n" or
// "\r\n") and trailing blanks.
struct TextLine {
  std::string_view raw;
  std::string_view text;
};
// The lines of `data`, split after each "\n"; a last line without a line end is one too, and an
// empty text has none.
std::vector<TextLine> SplitLines(std::string_view data);

// Why `path` cannot be read as a file, or empty when it is a regular file (a symbolic link is
// followed): the system's reason when it cannot be looked at ("No such file or directory"), else
// what it is instead ("it is a folder, not a file"). A folder reads nothing, a named pipe waits for
// a writer and a device may never end, so a reader refuses them before it opens them.
std::string NotAFileReason(const std::filesystem::path& path);
// What a file of the mode `mode` (a stat's st_mode) that is no regular file is instead: "a folder,
// not a file", "a named pipe (FIFO), not a file", "a device, not a file", ...
std::string NotAFileKind(unsigned mode);

// The bytes ReadWholeFile reads between two calls of its `eachBlock`.
inline constexpr std::size_t kReadBlockBytes = 4096;

// The whole file as bytes, read to its end. A Problem naming the file when it cannot be read, with
// the system's reason: "cannot be read: No such file or directory" when it cannot be opened,
// "could not be read: Input/output error" when a read fails on the way, so that a file that fails
// is never taken for an empty one. A file that is no regular file is refused before it is opened,
// saying what it is ("cannot be read: it is a named pipe (FIFO), not a file"). Files larger than
// `limit` bytes are refused rather than read. `eachBlock`, when given, is called after every
// kReadBlockBytes read, so that a caller's progress goes on through a large file (a solver's
// results file of 84 MB took 1 to 2 s to read in a sanitized build on a busy machine).
Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t limit = kMaxReadFileBytes,
                                  void (*eachBlock)() = nullptr);

// A file's bytes as ReadFileBytes gives them: in pages of their own, or a text. Move-only; the
// bytes stay while it lives.
class FileBytes {
 public:
  FileBytes() = default;
  explicit FileBytes(std::string text) : text_(std::move(text)) {}
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  std::string_view View() const {
    return pages_ ? std::string_view(static_cast<const char*>(pages_), used_) : std::string_view(text_);
  }

 private:
  friend Result<FileBytes> ReadFileBytes(const std::filesystem::path& path, std::uintmax_t limit);
  void* pages_ = nullptr;
  std::size_t reserved_ = 0;
  std::size_t used_ = 0;
  std::string text_;
};

// The whole file as ReadWholeFile reads it, refused for the same reasons in the same words, but
// read into memory asked for in large pages: on a virtual machine every fresh 4 KB page costs a
// fault of tens of microseconds, so a solver's files of hundreds of MB are read in a fraction of
// the time. The bytes are a copy: the file may change or go while they live. A file that says it is
// empty, or grows while it is read, is read as ReadWholeFile reads it.
Result<FileBytes> ReadFileBytes(const std::filesystem::path& path, std::uintmax_t limit = kMaxReadFileBytes);

}  // namespace kestrum
