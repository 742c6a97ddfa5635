// Writing a whole file so that it holds either its old contents or all of the new ones, never a
// mix, even if the program or the machine stops half-way: drawings, configuration, material
// libraries, part files, reports and the resource library are all written this way.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kestrum/result.h"

namespace kestrum {

// The file a write of `path` replaces: `path` itself, or, when it is a symbolic link, the file the
// link names (through a chain of links, a relative one read from its own link's folder), so that
// the link stays and the file it names gets the new contents. A name where nothing is yet is a new
// file. A Problem naming `path`, with what is there instead, when no file can be written there: a
// folder, a named pipe, a device or a socket ("it is a named pipe (FIFO), not a file"), a link
// that names nothing ("it is a symbolic link to /home/ann/old/plan.dwg, which does not exist") or
// one of such things, or links that name each other in a loop.
Result<std::filesystem::path> FileToReplace(const std::filesystem::path& path);

// Writes `data` to an unnamed temporary file in the target's folder (a hidden named one,
// ".NAME.XXXXXX", where the file system has no unnamed files), syncs it, renames it over `path`
// and syncs the folder. The target is the file FileToReplace finds: a symbolic link's file is
// written, the link kept, and a path that is no place for a file fails before anything is written. A replaced file
// keeps its permissions; a new one gets the usual ones (the process umask, read once, applied). Named temporaries of
// `path` older than this call, left by a save that was killed, are removed. On failure the target is untouched, the
// temporary file is removed, `error` (when given) says what went wrong, and false is returned.
//
// For fault tests of the callers: while the environment variable KESTRUM_WRITE_FAULT is set and
// not empty, every write whose target path ends with its value fails as on a full disk (ENOSPC),
// after the contents were written to the temporary file.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);

// Writes the file's contents into an open file: true when every byte was written. It may write
// at any offset (pwrite), and is called a second time, on a fresh file, when the file system
// turns out to have no unnamed temporary files.
using FileWriter = std::function<bool(int fd)>;
// The same steps as above, for contents made while they are written (a file too large to be
// held whole in memory). A writer that answers false fails the call. An exception the writer
// throws passes on to the caller after the temporary file was closed and removed; the target is
// untouched.
bool writeFileAtomically(const std::filesystem::path& path, const FileWriter& write, std::string* error = nullptr);

// Creates `path` holding `data` only if no file of that name exists, never replacing one: the
// contents are written and synced as above, then the temporary file is linked under the target's
// name, which fails when the name is taken (by anything, a symbolic link included: no link is
// followed). So another process sees no file or the whole of it
// (lock files are made this way). kExists when the name was taken; kFailed, with `error`, when
// the file could not be written.
enum class CreateOutcome { kCreated, kExists, kFailed };
CreateOutcome createFileAtomically(const std::filesystem::path& path, std::string_view data,
                                   std::string* error = nullptr);

// The name of the file a named temporary of these writes is for: "plan.dwl" for ".plan.dwl.Xk3f9a";
// none for a name that is not such a temporary's.
std::optional<std::string> TargetOfTemporaryName(const std::string& name);

// Writes all of `data` at the file's position, retrying short writes; false on an error (errno).
bool writeAllTo(int fd, std::string_view data);

}  // namespace kestrum
