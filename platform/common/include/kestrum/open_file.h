// A file opened for reading by its descriptor, closed when it goes.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace kestrum {

// The descriptor is -1 when the file could not be opened (errno says why). `flags` are added to
// the open's (O_NONBLOCK, so that a named pipe does not wait for a writer).
class OpenFile {
 public:
  explicit OpenFile(const std::filesystem::path& path, int flags = 0)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace kestrum
