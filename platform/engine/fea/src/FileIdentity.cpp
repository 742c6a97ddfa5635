#include "fea/FileIdentity.h"

#include "amg/CaeProgress.h"
#include "kestrum/text.h"

namespace {

// "674,163": a byte count as a person reads it.
std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace

std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  // A block read and a block hashed are one tick each: a 250k-node job's three files (170 MB) took
  // 4.5 to 7 s to read and hash in a sanitized build on a busy machine.
  for (std::size_t at = 0; at < bytes.size(); at += kestrum::kReadBlockBytes) {
    CaeLongStep::Tick();
    for (unsigned char c : bytes.substr(at, kestrum::kReadBlockBytes)) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

FileIdentity IdentityOfBytes(std::string_view bytes) { return {bytes.size(), Fnv1a64(bytes)}; }

kestrum::Result<FileIdentity> IdentityOfFile(const std::filesystem::path& path) {
  const kestrum::Result<std::string> bytes =
      kestrum::ReadWholeFile(path, kestrum::kMaxReadFileBytes, &CaeLongStep::Tick);
  if (!bytes) return bytes.problem();
  return IdentityOfBytes(*bytes);
}

std::string IdentityChange(const FileIdentity& expected, const FileIdentity& now) {
  if (expected == now) return {};
  if (expected.size == now.size) return "has changed (its size is the same, its bytes are not)";
  return "has changed: " + Grouped(expected.size) + " bytes then, " + Grouped(now.size) + " now";
}
