// What identifies the contents of a file: its size and a 64-bit FNV-1a hash of its bytes. A solve
// records the identities of its results files and a drawing those of its results data files, so
// that a file changed afterwards is not taken for the one that was checked. The hash tells a
// file changed by mistake or by hand; it is no defence against a forger, who could change the
// record as well. Hashing a 100,800-node results file (29 MB) took 0.12-0.15 s on a busy machine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "kestrum/result.h"

struct FileIdentity {
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  bool operator==(const FileIdentity&) const = default;
};

// 64-bit FNV-1a of `bytes`. The long step under way goes on as it hashes (CaeLongStep::Tick per
// block), so that on a stoppable run's thread it may throw CaeRunStopped.
std::uint64_t Fnv1a64(std::string_view bytes);
FileIdentity IdentityOfBytes(std::string_view bytes);
// A problem when the file cannot be read.
kestrum::Result<FileIdentity> IdentityOfFile(const std::filesystem::path& path);
// How a file that should have `expected` stands now, in words that follow its name: "has
// changed: 674,163 bytes then, 337,081 now", "has changed (its size is the same)"; empty when it
// has not changed.
std::string IdentityChange(const FileIdentity& expected, const FileIdentity& now);
