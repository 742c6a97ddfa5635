// A whole file read by blocks for a caller whose progress goes on between them: the same bytes as
// a read at once, and a call after every block.
#include <gtest/gtest.h>

#include <cstddef>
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
