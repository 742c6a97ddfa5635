// A whole file read by blocks for a caller whose progress goes on between them: the same bytes as
// a read at once, and a call after every block; and what cannot be read, told from what is empty.
// A file read into pages of its own: the same bytes and the same refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "kestrum/text.h"
#include "test_env.h"

namespace {

int blocksHeard = 0;
void heardABlock() { ++blocksHeard; }

// Bytes of every value, so that a block put in the wrong place shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

TEST(ReadWholeFile, ByBlocksReadsTheSameBytesAndCallsAfterEachBlock) {
  kestrum::test::TempDir dir;
  constexpr std::size_t kBlock = kestrum::kReadBlockBytes;
  struct Case {
    std::size_t size;
    int blocks;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {kBlock, 1}, {kBlock + 1, 2}, {3 * kBlock - 1, 3}};
  for (const Case& c : cases) {
    const std::string written = Pattern(c.size);
    std::ofstream(dir / "file", std::ios::binary | std::ios::trunc) << written;
    blocksHeard = 0;
    const kestrum::Result<std::string> read =
        kestrum::ReadWholeFile(dir / "file", kestrum::kMaxReadFileBytes, &heardABlock);
    ASSERT_TRUE(read) << c.size << ": " << read.problem().message;
    EXPECT_EQ(*read, written) << c.size;
    EXPECT_EQ(blocksHeard, c.blocks) << c.size;
    const kestrum::Result<std::string> atOnce = kestrum::ReadWholeFile(dir / "file");
    ASSERT_TRUE(atOnce) << c.size;
    EXPECT_EQ(*atOnce, written) << c.size;
  }
}

TEST(ReadWholeFile, ByBlocksRefusesAFileOverTheLimitWithoutReadingIt) {
  kestrum::test::TempDir dir;
  std::ofstream(dir / "file", std::ios::binary) << Pattern(3 * kestrum::kReadBlockBytes);
  blocksHeard = 0;
  const kestrum::Result<std::string> read =
      kestrum::ReadWholeFile(dir / "file", kestrum::kReadBlockBytes, &heardABlock);
  ASSERT_FALSE(read);
  EXPECT_NE(read.problem().message.find("is too large to read (12288 bytes, at most 4096)"), std::string::npos)
      << read.problem().message;
  EXPECT_EQ(blocksHeard, 0);
}

}  // namespace

// A file that cannot be read is told from an empty one, with the system's reason: a read that fails
// on the way (the kernel's /proc/self/mem fails at its first byte, EIO), a missing file, and what is
// no file, refused by what it is before it is opened (a named pipe with no writer would wait for
// one). A file of the kernel's that says it holds 0 bytes is read to its end.
TEST(ReadWholeFile, AFileThatCannotBeReadIsToldFromAnEmptyOne) {
  kestrum::test::TempDir dir;
  std::ofstream(dir / "empty");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::filesystem::path path;
    const char* problem;  // none: read
  };
  const Case cases[] = {
      {"an empty file", dir / "empty", nullptr},
      {"a read that fails", "/proc/self/mem", "could not be read: Input/output error"},
      {"missing", dir / "missing", "cannot be read: No such file or directory"},
      {"a folder", dir.path(), "cannot be read: it is a folder, not a file"},
      {"a named pipe", dir / "pipe", "cannot be read: it is a named pipe (FIFO), not a file"},
      {"a device", "/dev/zero", "cannot be read: it is a device, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (void (*eachBlock)() : {static_cast<void (*)()>(nullptr), &heardABlock}) {
      const kestrum::Result<std::string> read = kestrum::ReadWholeFile(c.path, kestrum::kMaxReadFileBytes, eachBlock);
      if (!c.problem) {
        ASSERT_TRUE(read) << read.problem().Describe();
        EXPECT_EQ(*read, "");
        continue;
      }
      ASSERT_FALSE(read);
      EXPECT_EQ(read.problem().Describe(), c.path.string() + ": " + c.problem);
    }
  }
  const kestrum::Result<std::string> status = kestrum::ReadWholeFile("/proc/self/status");
  ASSERT_TRUE(status) << status.problem().Describe();
  EXPECT_NE(status->find("\nPid:\t" + std::to_string(::getpid()) + "\n"), std::string::npos) << *status;
  // Read as bytes, the same files are refused in the same words, and a file of the kernel's is read.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("as bytes: ") + c.name);
    const kestrum::Result<kestrum::FileBytes> bytes = kestrum::ReadFileBytes(c.path);
    if (!c.problem) {
      ASSERT_TRUE(bytes) << bytes.problem().Describe();
      EXPECT_EQ(bytes->View(), "");
      continue;
    }
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.problem().Describe(), c.path.string() + ": " + c.problem);
  }
  const kestrum::Result<kestrum::FileBytes> statusBytes = kestrum::ReadFileBytes("/proc/self/status");
  ASSERT_TRUE(statusBytes) << statusBytes.problem().Describe();
  EXPECT_NE(statusBytes->View().find("\nPid:\t" + std::to_string(::getpid()) + "\n"), std::string::npos);
}

// Read into pages of their own, a file gives the bytes a read gives, at the sizes around a page and
// a large page, and keeps them where they are moved to, also once the file is cut short or gone (a
// mapping of the file would lose them, or stop the process); a file over the limit is refused as
// a read refuses it.
TEST(ReadFileBytes, GivesTheBytesAReadGivesAndKeepsThemWhenMoved) {
  kestrum::test::TempDir dir;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (std::size_t size : {std::size_t{1}, page - 1, page, page + 1, 5 * page + 17, std::size_t{2} << 20}) {
    SCOPED_TRACE(size);
    const std::string written = Pattern(size);
    std::ofstream(dir / "file", std::ios::binary | std::ios::trunc) << written;
    kestrum::Result<kestrum::FileBytes> bytes = kestrum::ReadFileBytes(dir / "file");
    ASSERT_TRUE(bytes) << bytes.problem().Describe();
    EXPECT_EQ(bytes->View(), written);
    std::filesystem::resize_file(dir / "file", 0);
    EXPECT_EQ(bytes->View(), written);
    std::filesystem::remove(dir / "file");
    kestrum::FileBytes moved(std::move(*bytes));
    EXPECT_EQ(moved.View(), written);
    kestrum::FileBytes assigned(std::string("owned"));
    assigned = std::move(moved);
    EXPECT_EQ(assigned.View(), written);
  }
  std::ofstream(dir / "file", std::ios::binary) << Pattern(3 * kestrum::kReadBlockBytes);
  const kestrum::Result<kestrum::FileBytes> large = kestrum::ReadFileBytes(dir / "file", kestrum::kReadBlockBytes);
  ASSERT_FALSE(large);
  EXPECT_NE(large.problem().message.find("is too large to read (12288 bytes, at most 4096)"), std::string::npos)
      << large.problem().message;
}
