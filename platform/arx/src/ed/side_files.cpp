/*
 * Copies a drawing's side folder to a new place ahead of a save, and can undo the copy.
 * SideFilesCopy::copy records the target and the save's start time, then copyFolder walks the
 * source recursively, making folders and copying each regular file atomically through copyWhole.
 * Each file and folder it creates goes into made_ in creation order, and the destructor's takeBack
 * deletes them in reverse unless keep has cleared the list. A file already present is skipped when
 * inTheWay finds it has the same bytes or was written since the save began.
 */
#include "side_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "kestrum/atomic_file.h"
#include "kestrum/open_file.h"

namespace cadhost {
namespace fs = std::filesystem;

namespace {

using kestrum::OpenFile;

// Whether two files hold the same bytes, read a block at a time.
bool sameBytes(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // A size that cannot be read sets error, so a missing or unreadable file never compares equal.
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  const OpenFile first(a), second(b);
  if (first.fd() < 0 || second.fd() < 0) return false;
  char x[1 << 16], y[1 << 16];
  for (;;) {
    const ssize_t read = ::read(first.fd(), x, sizeof x);
    if (read < 0) return false;
    if (read == 0) return true;
    // read may return fewer bytes than asked, so the second file is read until it holds as many
    // bytes as the first block; hitting its end early means it is shorter.
    for (ssize_t done = 0; done < read;) {
      const ssize_t more = ::read(second.fd(), y + done, static_cast<std::size_t>(read - done));
      if (more <= 0) return false;
      done += more;
    }
    if (std::memcmp(x, y, static_cast<std::size_t>(read)) != 0) return false;
  }
}

// Copies `from` to `to` whole (an atomic write); the reason when it could not.
bool copyWhole(const fs::path& from, const fs::path& to, std::string& reason) {
  const OpenFile source(from);
  if (source.fd() < 0) {
    reason = "Cannot read \"" + from.string() + "\": " + std::strerror(errno) + ".";
    return false;
  }
  int readErrno = 0;
  const kestrum::FileWriter write = [&](int fd) {
    char buffer[1 << 16];
    for (;;) {
      const ssize_t read = ::read(source.fd(), buffer, sizeof buffer);
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) readErrno = errno;
      // End of file returns true, and a read error returns false, leaving readErrno for the reason
      // set below.
      if (read <= 0) return read == 0;
      if (!kestrum::writeAllTo(fd, std::string_view(buffer, static_cast<std::size_t>(read)))) return false;
    }
  };
  if (kestrum::writeFileAtomically(to, write, &reason)) return true;
  // A read failure replaces the writer's reason, so the message names the source file.
  if (readErrno != 0) reason = "Cannot read \"" + from.string() + "\": " + std::strerror(readErrno) + ".";
  return false;
}

}  // namespace

fs::path sideFolderOf(const fs::path& drawing) {
  if (!drawing.has_extension()) return {};
  return fs::path(drawing).replace_extension();
}

SideFilesCopy::~SideFilesCopy() { takeBack(); }

bool SideFilesCopy::copy(const fs::path& from, const fs::path& to, fs::file_time_type saveBegan, std::string& reason) {
  target_ = to;
  saveBegan_ = saveBegan;
  // target_ is set before the walk so that copyFolder can skip it when to lies inside from.
  if (copyFolder(from, to, reason)) return true;
  takeBack();
  return false;
}

bool SideFilesCopy::copyFolder(const fs::path& from, const fs::path& to, std::string& reason) {
  std::error_code error;
  // A folder that is already there is not added to made_, so takeBack never removes it.
  if (!fs::is_directory(to, error)) {
    if (!fs::create_directory(to, error)) {
      reason = "Cannot make the folder \"" + to.string() + "\": " + error.message() + ".";
      return false;
    }
    made_.push_back(to);
  }
  for (fs::directory_iterator it(from, error), end; it != end; it.increment(error)) {
    const fs::path source = it->path(), copied = to / source.filename();
    if (source == target_) continue;  // the new folder inside the old one
    std::error_code kind;
    if (it->is_directory(kind)) {
      if (!copyFolder(source, copied, reason)) return false;
      continue;
    }
    if (!it->is_regular_file(kind)) continue;  // a pipe or a socket is no file of a drawing
    if (fs::exists(copied, kind)) {
      if (!inTheWay(source, copied)) continue;
      reason = "\"" + copied.string() + "\" is there already and is not the file of that name beside the drawing, \"" +
               source.string() + "\"; it is not replaced.";
      return false;
    }
    if (!copyWhole(source, copied, reason)) return false;
    made_.push_back(copied);
    ++files_;
  }
  // An iteration error ends the loop and becomes the reason; the files copied so far stay in made_
  // for takeBack.
  if (error) reason = "Cannot read the folder \"" + from.string() + "\": " + error.message() + ".";
  return !error;
}

// Whether `copied`, there already, keeps `source` from being copied: neither the same bytes nor
// written by this save.
bool SideFilesCopy::inTheWay(const fs::path& source, const fs::path& copied) const {
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(copied, error);
  // When the write time cannot be read, only the byte comparison decides.
  if (!error && written >= saveBegan_) return false;
  return !sameBytes(source, copied);
}

void SideFilesCopy::takeBack() {
  std::error_code ignored;
  // Last made first: a folder made is empty by its turn.
  for (auto made = made_.rbegin(); made != made_.rend(); ++made) fs::remove(*made, ignored);
  made_.clear();
}

}  // namespace cadhost
