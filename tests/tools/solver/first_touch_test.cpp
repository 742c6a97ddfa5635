// The first touch of the solver program's large blocks on several threads (tools/solver/first_touch.c),
// told by the kernel: mincore says which pages of a mapping are in memory, and a page is put there
// by its first touch only.
#include <SuiteSparse_config.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "first_touch.h"

namespace {

const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// Which pages of [start, start + bytes) are in memory, one flag per page from the page holding start.
std::vector<bool> Resident(const void* start, std::size_t bytes) {
  const auto first = reinterpret_cast<std::uintptr_t>(start) / kPage * kPage;
  const auto end = reinterpret_cast<std::uintptr_t>(start) + bytes;
  const std::size_t pages = (end - first + kPage - 1) / kPage;
  std::vector<unsigned char> flags(pages);
  if (::mincore(reinterpret_cast<void*>(first), end - first, flags.data()) != 0) ADD_FAILURE() << "mincore failed";
  std::vector<bool> resident(pages);
  for (std::size_t i = 0; i < pages; ++i) resident[i] = (flags[i] & 1) != 0;
  return resident;
}

bool AllResident(const void* start, std::size_t bytes) {
  for (const bool page : Resident(start, bytes))
    if (!page) return false;
  return true;
}

// Fresh pages between two pages that may not be touched at all: a write outside the pages given
// stops the test.
class GuardedPages {
 public:
  explicit GuardedPages(std::size_t pages) : pages_(pages) {
    void* mapped = ::mmap(nullptr, (pages + 2) * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    mapping_ = static_cast<char*>(mapped);
    if (::mprotect(mapping_ + kPage, pages * kPage, PROT_READ | PROT_WRITE) != 0) ADD_FAILURE() << "mprotect failed";
  }
  ~GuardedPages() {
    if (mapping_) ::munmap(mapping_, (pages_ + 2) * kPage);
  }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;
  char* data() const { return mapping_ ? mapping_ + kPage : nullptr; }

 private:
  std::size_t pages_;
  char* mapping_ = nullptr;
};

struct TouchRow {
  const char* name;
  std::size_t offset, bytes;  // the range from the start of the first page
  int threads;
};

// Each page that holds a byte of the range is in memory after the touch, and no other page is;
// the pages are split among threads by whole pages, a range ending or starting inside a page
// included.
TEST(FirstTouch, PutsEveryPageOfTheRangeInMemoryAndNoOther) {
  const TouchRow rows[] = {
      {"one byte", 0, 1, 4},
      {"a page and a byte from inside a page", 100, kPage + 1, 4},
      {"three megabytes and a bit: three threads of a megabyte at least", 0, 3 * kMegabyte + 5, 8},
      {"forty megabytes on eight threads, ending inside a page", kPage - 1, 40 * kMegabyte + 17, 8},
      {"no threads asked for: one", 12, 5 * kMegabyte, 0},
      {"fewer than none: one", 0, 2 * kMegabyte + kPage, -3},
      {"more threads than the most", 0, 80 * kMegabyte, 1000},
      {"pages not divisible among the threads", 0, 7 * kMegabyte + 3 * kPage, 6},
      {"nothing", 5, 0, 8},
  };
  for (const TouchRow& r : rows) {
    SCOPED_TRACE(r.name);
    const std::size_t pages = (r.offset + r.bytes) / kPage + 2;  // one page to spare after the range
    GuardedPages area(pages);
    ASSERT_NE(area.data(), nullptr);
    ASSERT_FALSE(Resident(area.data(), pages * kPage)[0]) << "fresh pages are not in memory";
    FirstTouchPages(area.data() + r.offset, r.bytes, r.threads);
    const std::vector<bool> resident = Resident(area.data(), pages * kPage);
    const std::size_t firstPage = r.offset / kPage;
    const std::size_t endPage = r.bytes == 0 ? firstPage : (r.offset + r.bytes + kPage - 1) / kPage;
    std::size_t wrong = 0, firstWrong = pages;
    for (std::size_t page = 0; page < pages; ++page)
      if (resident[page] != (page >= firstPage && page < endPage)) {
        ++wrong;
        firstWrong = std::min(firstWrong, page);
      }
    EXPECT_EQ(wrong, 0u) << "first wrong page " << firstWrong << " of " << pages << "; the range's pages are "
                         << firstPage << " to " << endPage;
  }
}

// SuiteSparse's allocation functions, which CHOLMOD calls for its factor and its copies of the
// matrix, touch a large block as they allocate it; a reallocation touches the part it adds and keeps
// what the block held; a zeroed block stays zero.
class CholmodBlocks : public testing::Test {
 protected:
  void SetUp() override { FirstTouchCholmodBlocks(4); }
  void TearDown() override {
    SuiteSparse_config.malloc_func = std::malloc;
    SuiteSparse_config.calloc_func = std::calloc;
    SuiteSparse_config.realloc_func = std::realloc;
    SuiteSparse_config.free_func = std::free;
  }
  static constexpr std::size_t kLarge = 16 * kMegabyte;  // above the least touched, FIRST_TOUCH_LEAST_MEGABYTES
};

TEST_F(CholmodBlocks, AreInMemoryAsTheyAreAllocated) {
  static_assert(kLarge > FIRST_TOUCH_LEAST_MEGABYTES * kMegabyte);
  // The C library's own block of that size is not: so the check below can tell.
  void* plain = std::malloc(kLarge);
  ASSERT_NE(plain, nullptr);
  const bool plainResident = AllResident(plain, kLarge);
  std::free(plain);
  ASSERT_FALSE(plainResident) << "the C library gave a block already in memory: this test cannot tell";

  void* block = SuiteSparse_malloc(kLarge / sizeof(double), sizeof(double));
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(AllResident(block, kLarge));
  SuiteSparse_free(block);

  auto* zeroed = static_cast<unsigned char*>(SuiteSparse_calloc(kLarge, 1));
  ASSERT_NE(zeroed, nullptr);
  EXPECT_TRUE(AllResident(zeroed, kLarge));
  std::size_t nonZero = 0;
  for (std::size_t i = 0; i < kLarge; ++i) nonZero += zeroed[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  SuiteSparse_free(zeroed);
}

TEST_F(CholmodBlocks, AReallocationKeepsWhatTheBlockHeldAndTouchesWhatItAdds) {
  const std::size_t held = kMegabyte + 3;  // below the least touched: only the part added is touched
  auto* block = static_cast<unsigned char*>(SuiteSparse_malloc(held, 1));
  ASSERT_NE(block, nullptr);
  for (std::size_t i = 0; i < held; ++i) block[i] = static_cast<unsigned char>(i * 7 + 1);
  int ok = 0;
  auto* grown = static_cast<unsigned char*>(SuiteSparse_realloc(held + kLarge, held, 1, block, &ok));
  ASSERT_EQ(ok, 1);
  ASSERT_NE(grown, nullptr);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < held; ++i) changed += grown[i] != static_cast<unsigned char>(i * 7 + 1);
  EXPECT_EQ(changed, 0u) << "the bytes the block held";
  EXPECT_TRUE(AllResident(grown, held + kLarge));
  SuiteSparse_free(grown);
}

}  // namespace
