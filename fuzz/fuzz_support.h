// Helpers the fuzz targets share: a scratch folder per process and files written into it, for the
// readers that only take a path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrum::fuzz {

inline const std::filesystem::path& ScratchDir();

inline void RemoveScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchDir(), ignored);
}

// A folder of this process's own, made on first use and removed at a normal exit.
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit(RemoveScratchDir);
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// Writes the input to `name` in the scratch folder and answers its path.
inline std::filesystem::path WriteInput(const uint8_t* data, size_t size, const std::string& name) {
  const std::filesystem::path path = ScratchDir() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.flush()) {
    std::perror(path.c_str());
    std::abort();
  }
  return path;
}

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The files of an input that stands for several: each after a line "%%%% next file" (the first
// before any); files the input does not reach are empty.
inline std::vector<std::string> Files(const uint8_t* data, size_t size, size_t count) {
  static const std::string kSeparator = "\n%%%% next file\n";
  std::vector<std::string> files(count);
  const std::string text = Text(data, size);
  size_t at = 0;
  for (size_t i = 0; i < count && at <= text.size(); ++i) {
    const size_t end = i + 1 == count ? std::string::npos : text.find(kSeparator, at);
    files[i] = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) break;
    at = end + kSeparator.size();
  }
  return files;
}

// Writes `text` to `name` in the scratch folder and answers its path.
inline std::filesystem::path WriteText(const std::string& text, const std::string& name) {
  return WriteInput(reinterpret_cast<const uint8_t*>(text.data()), text.size(), name);
}

// An input that starts like a drawing gets its header's length and checksum (CRC-32C of the
// payload) made right, so that mutations reach the records instead of stopping at the checksum
// (the header checks have tests of their own).
inline void MendDrawingHeader(std::string& bytes) {
  static constexpr char kMagic[8] = {'K', 'E', 'S', 'T', 'D', 'W', 'G', '\x1a'};
  static constexpr size_t kHeaderSize = 24;  // magic, version (4), checksum (4), payload length (8)
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return;
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = kHeaderSize; i < bytes.size(); ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0x82F63B78u ^ (crc >> 1) : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  const uint64_t length = bytes.size() - kHeaderSize;
  std::memcpy(bytes.data() + 12, &crc, sizeof crc);
  std::memcpy(bytes.data() + 16, &length, sizeof length);
}

// A broken invariant found by a target: report and abort, so the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace kestrum::fuzz
