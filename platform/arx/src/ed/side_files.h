// The files an application keeps beside a drawing, and their copy when a save gives the drawing a
// new name while that application is not loaded (not part of the public API).
//
// "plan.dwg" keeps them in the folder "plan" beside it (the drawing's path without its
// extension); a drawing named without an extension has none. An application that is loaded
// carries its own files when its drawing is saved under a new name. One that is not loaded left
// its objects as proxies, which may name files there that nobody would carry: the host copies the
// folder for them, whole, before the drawing is written, so that the new drawing finds what its
// objects name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cadhost {

// The folder beside `drawing` that holds the files its applications keep; empty when the name has
// no extension (the folder would be the drawing itself).
std::filesystem::path sideFolderOf(const std::filesystem::path& drawing);

// One copy of a side folder ahead of a save. What it made is taken back unless kept: a save that is
// not written leaves nothing of it.
class SideFilesCopy {
 public:
  SideFilesCopy() = default;
  ~SideFilesCopy();
  SideFilesCopy(const SideFilesCopy&) = delete;
  SideFilesCopy& operator=(const SideFilesCopy&) = delete;

  // Copies every file under `from` to the same place under `to`, each written whole, making the
  // folders needed. A file already there with the same bytes is left, and so is one written since
  // `saveBegan` (a loaded application carried its own); one with other bytes is not replaced (it
  // may be another drawing's). False, with the reason naming the file, when a file cannot be copied
  // or is in the way; what was copied is then taken back.
  bool copy(const std::filesystem::path& from, const std::filesystem::path& to,
            std::filesystem::file_time_type saveBegan, std::string& reason);
  // The drawing was written: the copies stay.
  void keep() { made_.clear(); }
  // The files copied (those already there not counted).
  int files() const { return files_; }

 private:
  bool copyFolder(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason);
  bool inTheWay(const std::filesystem::path& source, const std::filesystem::path& copied) const;
  void takeBack();

  std::vector<std::filesystem::path> made_;  // files and folders made, in the order made
  std::filesystem::path target_;             // the folder copied into, never copied into itself
  std::filesystem::file_time_type saveBegan_;
  int files_ = 0;
};

}  // namespace cadhost
