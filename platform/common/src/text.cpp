#include "kestrum/text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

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

std::string NotAFileReason(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISREG(status.st_mode)) return std::string();
  if (S_ISDIR(status.st_mode)) return "it is a folder, not a file";
  if (S_ISFIFO(status.st_mode)) return "it is a named pipe (FIFO), not a file";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return "it is a device, not a file";
  if (S_ISSOCK(status.st_mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

namespace {

// Reads the `size` bytes of `in` a block at a time, calling `eachBlock` after each; the string
// grows as it is read, so that no step of the read touches the whole file's memory at once.
std::string ReadByBlocks(std::ifstream& in, std::size_t size, void (*eachBlock)()) {
  std::string bytes;
  bytes.reserve(size);
  char block[kReadBlockBytes];
  while (bytes.size() < size) {
    in.read(block, static_cast<std::streamsize>(std::min(kReadBlockBytes, size - bytes.size())));
    if (in.gcount() <= 0) break;
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
    eachBlock();
  }
  return bytes;
}

}  // namespace

Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t limit, void (*eachBlock)()) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return Problem{"cannot be read: " + ec.message(), path.string()};
  if (size > limit) {
    return Problem{"is too large to read (" + std::to_string(size) + " bytes, at most " + std::to_string(limit) + ")",
                   path.string()};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Problem{std::string("cannot be opened: ") + std::strerror(errno), path.string()};
  if (eachBlock) {
    std::string bytes = ReadByBlocks(in, static_cast<std::size_t>(size), eachBlock);
    if (in.bad() || bytes.size() != size) return Problem{"could not be read to the end", path.string()};
    return bytes;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (in.bad() || in.gcount() != static_cast<std::streamsize>(size))
    return Problem{"could not be read to the end", path.string()};
  return bytes;
}

}  // namespace kestrum
