// The reading of the memory free to a solve, which the solver program and the engine share, fed
// with texts of the files it reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "solve/SolverMemory.h"
#include "test_env.h"

namespace {

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
constexpr const char* kMeminfo =
    "MemTotal:       25165824 kB\nMemFree:         1048576 kB\nMemAvailable:    8388608 kB\nBuffers:  12 kB\n";

TEST(SolverMemory, TheFreeMemoryIsTheLeastThatAReadableSourceLeaves) {
  struct Row {
    const char* name;
    const char* meminfo;
    double cgroupLeftGiB;  // -1: no limit
    const char* statm;     // of a 4096-byte page
    double addressLimit;   // -1: none
    double expectedGiB;    // -1: nothing says
  };
  const Row rows[] = {
      {"the machine alone", kMeminfo, -1, "262144 1000 500 10 0 900 0\n", -1, 8},
      {"MemAvailable on the first line", "MemAvailable: 2097152 kB\nMemTotal: 3 kB\n", -1, nullptr, -1, 2},
      {"a cgroup that leaves less", kMeminfo, 3, nullptr, -1, 3},
      {"a cgroup that leaves more", kMeminfo, 15, nullptr, -1, 8},
      {"a cgroup at its limit", kMeminfo, 0, nullptr, -1, 0},
      {"an address-space limit that leaves less", kMeminfo, -1, "262144 1000 500 10 0 900 0\n", 3 * kGiB, 2},
      {"an address-space limit and a cgroup", kMeminfo, 2, "262144 1 1 1 0 1 0\n", 2 * kGiB, 1},
      {"an address-space limit with the size unknown", kMeminfo, -1, nullptr, 1 * kGiB, 8},
      {"a cgroup alone, without MemAvailable", "MemTotal: 25165824 kB\n", 3, nullptr, -1, 3},
      {"nothing readable", nullptr, -1, nullptr, -1, -1},
      {"no MemAvailable line", "MemTotal: 25165824 kB\nMemFree: 1048576 kB\n", -1, nullptr, -1, -1},
      {"MemAvailable that is not a number", "MemAvailable: lots kB\n", -1, nullptr, -1, -1},
      {"MemAvailable in another unit", "MemAvailable: 8 GB\n", -1, nullptr, -1, -1},
      {"MemAvailable running into a letter", "MemAvailable: 8388608kB\n", -1, nullptr, -1, -1},
      {"a statm of garbage", kMeminfo, -1, "-5 1 1\n", 1 * kGiB, 8},
  };
  for (const Row& r : rows) {
    const double left = r.cgroupLeftGiB < 0 ? -1 : r.cgroupLeftGiB * kGiB;
    const SolverMemoryTexts texts = {r.meminfo, left, r.statm, r.addressLimit, 4096};
    const double expected = r.expectedGiB < 0 ? -1 : r.expectedGiB * kGiB;
    EXPECT_DOUBLE_EQ(SolverFreeBytes(&texts), expected) << r.name;
  }
}

// A message names the limit that set the memory free, so that a designer whose machine has far more
// free is not left to wonder: each source that leaves the least, and ties, named in the message's
// words; the address-space limit with its own size.
TEST(SolverMemory, TheFreeMemoryNamesTheLimitThatSetIt) {
  struct Row {
    const char* name;
    double cgroupLeftGiB;  // -1: no limit
    const char* statm;     // of a 4096-byte page
    double addressLimit;   // -1: none
    double expectedGiB;
    int setBy;
    const char* text;
  };
  // 262144 pages of 4096 bytes: a process of 1 GiB.
  constexpr const char* kOneGiBProcess = "262144 1000 500 10 0 900 0\n";
  const Row rows[] = {
      {"the machine alone", -1, kOneGiBProcess, -1, 8, SOLVER_FREE_ON_THE_MACHINE, "8.0 GB free"},
      {"a cgroup that leaves more than the machine", 15, nullptr, -1, 8, SOLVER_FREE_ON_THE_MACHINE, "8.0 GB free"},
      {"a cgroup that leaves less", 3, nullptr, -1, 3, SOLVER_FREE_UNDER_A_CGROUP,
       "3.0 GB free under the limit of the solver's memory cgroup"},
      {"a cgroup that leaves what the machine has", 8, nullptr, -1, 8, SOLVER_FREE_UNDER_A_CGROUP,
       "8.0 GB free under the limit of the solver's memory cgroup"},
      {"an address-space limit that leaves less", -1, kOneGiBProcess, 2.5 * kGiB, 1.5,
       SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT, "1.5 GB free under the solver's address-space limit (ulimit -v) of 2.5 GB"},
      {"an address-space limit that leaves more", -1, kOneGiBProcess, 20 * kGiB, 8, SOLVER_FREE_ON_THE_MACHINE,
       "8.0 GB free"},
      {"an address-space limit below a cgroup's", 3, kOneGiBProcess, 3.5 * kGiB, 2.5,
       SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT, "2.5 GB free under the solver's address-space limit (ulimit -v) of 3.5 GB"},
      {"a cgroup below an address-space limit's", 1, kOneGiBProcess, 3 * kGiB, 1, SOLVER_FREE_UNDER_A_CGROUP,
       "1.0 GB free under the limit of the solver's memory cgroup"},
      {"an address-space limit the process has reached", -1, kOneGiBProcess, 0.5 * kGiB, 0,
       SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT, "0 MB free under the solver's address-space limit (ulimit -v) of 512 MB"},
  };
  for (const Row& r : rows) {
    const double left = r.cgroupLeftGiB < 0 ? -1 : r.cgroupLeftGiB * kGiB;
    const SolverMemoryTexts texts = {kMeminfo, left, r.statm, r.addressLimit, 4096};
    const SolverFreeMemory free = SolverFreeMemoryOf(&texts);
    EXPECT_DOUBLE_EQ(free.bytes, r.expectedGiB * kGiB) << r.name;
    EXPECT_EQ(free.setBy, r.setBy) << r.name;
    char text[160];
    SolverFreeMemoryText(&free, text, sizeof text);
    EXPECT_STREQ(text, r.text) << r.name;
  }
}

// The mounts of a machine whose memory controller is under cgroup v1 (this project's machines), its
// v2 hierarchy mounted beside it without the controller; and of one under v2 alone.
constexpr const char* kMountsV1 =
    "23 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
    "32 23 0:29 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
constexpr const char* kMountsV2 =
    "23 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";
// v1's "no limit": the largest page count in bytes.
constexpr const char* kV1Unlimited = "9223372036854771712\n";

// The cgroups of the process are read from a copy of the files' layout under a folder of the test's
// own: /proc/self/cgroup names its groups, /proc/self/mountinfo where each hierarchy is mounted, and
// each group and the groups above it tell their limit and use.
TEST(SolverMemory, TheCgroupsLeaveTheLeastOfTheirGroupAndTheGroupsAboveIt) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Row {
    const char* name;
    Files files;
    double expectedGiB;  // -1: no limit
  };
  const std::string longLine(5000, 'x');
  const Row rows[] = {
      {"v2: a limit on the parent group",
       {{"proc/self/cgroup", "0::/user.slice/app.scope\n"},
        {"proc/self/mountinfo", kMountsV2},
        {"sys/fs/cgroup/user.slice/app.scope/memory.max", "max\n"},
        {"sys/fs/cgroup/user.slice/app.scope/memory.current", "1073741824\n"},
        {"sys/fs/cgroup/user.slice/memory.max", "4294967296\n"},
        {"sys/fs/cgroup/user.slice/memory.current", "3221225472\n"}},
       1},
      {"v2: the own group's limit, tighter than the parent's",
       {{"proc/self/cgroup", "0::/user.slice/app.scope\n"},
        {"proc/self/mountinfo", kMountsV2},
        {"sys/fs/cgroup/user.slice/app.scope/memory.max", "2147483648\n"},
        {"sys/fs/cgroup/user.slice/app.scope/memory.current", "536870912\n"},
        {"sys/fs/cgroup/user.slice/memory.max", "8589934592\n"},
        {"sys/fs/cgroup/user.slice/memory.current", "1073741824\n"}},
       1.5},
      {"v2: no limit anywhere",
       {{"proc/self/cgroup", "0::/user.slice\n"},
        {"proc/self/mountinfo", kMountsV2},
        {"sys/fs/cgroup/user.slice/memory.max", "max\n"},
        {"sys/fs/cgroup/user.slice/memory.current", "1073741824\n"}},
       -1},
      {"v2: a group over its limit",
       {{"proc/self/cgroup", "0::/job\n"},
        {"proc/self/mountinfo", kMountsV2},
        {"sys/fs/cgroup/job/memory.max", "1073741824\n"},
        {"sys/fs/cgroup/job/memory.current", "1073741900\n"}},
       0},
      {"v2: a container's own group at the mount, no cgroup file of the process",
       {{"proc/self/mountinfo", kMountsV2},
        {"sys/fs/cgroup/memory.max", "4294967296\n"},
        {"sys/fs/cgroup/memory.current", "1073741824\n"}},
       3},
      {"v2: mounts unread, the usual folder",
       {{"proc/self/cgroup", "0::/a\n"},
        {"sys/fs/cgroup/a/memory.max", "3221225472\n"},
        {"sys/fs/cgroup/a/memory.current", "1073741824\n"}},
       2},
      {"v1: the memory controller's group, v2 without it",
       {{"proc/self/cgroup", "9:name=systemd:/\n4:memory:/process_api/5d7e\n1:cpu:/\n0::/\n"},
        {"proc/self/mountinfo", kMountsV1},
        {"sys/fs/cgroup/memory/process_api/5d7e/memory.limit_in_bytes", "3221225472\n"},
        {"sys/fs/cgroup/memory/process_api/5d7e/memory.usage_in_bytes", "1073741824\n"},
        {"sys/fs/cgroup/memory/process_api/memory.limit_in_bytes", kV1Unlimited},
        {"sys/fs/cgroup/memory/process_api/memory.usage_in_bytes", "2147483648\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", kV1Unlimited},
        {"sys/fs/cgroup/memory/memory.usage_in_bytes", "8589934592\n"}},
       2},
      {"v1: a limit on the parent group",
       {{"proc/self/cgroup", "4:memory:/process_api/5d7e\n0::/\n"},
        {"proc/self/mountinfo", kMountsV1},
        {"sys/fs/cgroup/memory/process_api/5d7e/memory.limit_in_bytes", kV1Unlimited},
        {"sys/fs/cgroup/memory/process_api/5d7e/memory.usage_in_bytes", "1073741824\n"},
        {"sys/fs/cgroup/memory/process_api/memory.limit_in_bytes", "8589934592\n"},
        {"sys/fs/cgroup/memory/process_api/memory.usage_in_bytes", "4294967296\n"}},
       4},
      {"v1: no limit anywhere, as on this project's machines",
       {{"proc/self/cgroup", "4:memory:/process_api/5d7e\n0::/\n"},
        {"proc/self/mountinfo", kMountsV1},
        {"sys/fs/cgroup/memory/process_api/5d7e/memory.limit_in_bytes", kV1Unlimited},
        {"sys/fs/cgroup/memory/process_api/5d7e/memory.usage_in_bytes", "6242304\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", kV1Unlimited},
        {"sys/fs/cgroup/memory/memory.usage_in_bytes", "8589934592\n"}},
       -1},
      {"v1: the controller mounted with another, its group the mount's root",
       {{"proc/self/cgroup", "5:cpu,memory:/docker/abc\n"},
        {"proc/self/mountinfo",
         "40 32 0:35 /docker/abc /sys/fs/cgroup/cpu\\054memory ro,nosuid master:9 - cgroup cgroup rw,cpu,memory\n"},
        {"sys/fs/cgroup/cpu,memory/memory.limit_in_bytes", "2147483648\n"},
        {"sys/fs/cgroup/cpu,memory/memory.usage_in_bytes", "1073741824\n"}},
       1},
      {"v1 and v2 limits both, the tighter taken",
       {{"proc/self/cgroup", "4:memory:/g\n0::/h\n"},
        {"proc/self/mountinfo", kMountsV1},
        {"sys/fs/cgroup/memory/g/memory.limit_in_bytes", "8589934592\n"},
        {"sys/fs/cgroup/memory/g/memory.usage_in_bytes", "1073741824\n"},
        {"sys/fs/cgroup/unified/h/memory.max", "3221225472\n"},
        {"sys/fs/cgroup/unified/h/memory.current", "2147483648\n"}},
       1},
      {"a line too long for the reader, left out",
       {{"proc/self/cgroup", "7:devices:/" + longLine + "\n4:memory:/g\n"},
        {"proc/self/mountinfo", kMountsV1},
        {"sys/fs/cgroup/memory/g/memory.limit_in_bytes", "2147483648\n"},
        {"sys/fs/cgroup/memory/g/memory.usage_in_bytes", "1073741824\n"}},
       1},
      {"a limit that is not a number",
       {{"proc/self/cgroup", "0::/g\n"},
        {"proc/self/mountinfo", kMountsV2},
        {"sys/fs/cgroup/g/memory.max", "4294967296x\n"},
        {"sys/fs/cgroup/g/memory.current", "1073741824\n"}},
       -1},
      {"a limit that is empty",
       {{"proc/self/cgroup", "0::/g\n"},
        {"proc/self/mountinfo", kMountsV2},
        {"sys/fs/cgroup/g/memory.max", ""},
        {"sys/fs/cgroup/g/memory.current", "1073741824\n"}},
       -1},
      {"a limit whose use is missing",
       {{"proc/self/cgroup", "0::/g\n"},
        {"proc/self/mountinfo", kMountsV2},
        {"sys/fs/cgroup/g/memory.max", "4294967296\n"}},
       -1},
      {"no cgroup files at all", {}, -1},
  };
  for (const Row& r : rows) {
    kestrum::test::TempDir root;
    for (const auto& [path, text] : r.files) {
      std::filesystem::create_directories((root / path).parent_path());
      std::ofstream(root / path) << text;
    }
    const double expected = r.expectedGiB < 0 ? -1 : r.expectedGiB * kGiB;
    EXPECT_DOUBLE_EQ(SolverCgroupBytesLeft(root.path().c_str()), expected) << r.name;
  }
}

// A solver about to be started inherits the address-space limit, and its own address space beside
// its factor counts against it: the limit less that share is what is left to the factor, named with
// the limit; the machine's memory and a cgroup's limit are read as for the process itself. A share
// of 1.75 GB under the 7.6 GB of `ulimit -v 8000000`: 5.9 GB left.
TEST(SolverMemory, ASolverAboutToStartHasTheLimitLessItsOwnShare) {
  struct Row {
    const char* name;
    double cgroupLeftGiB;  // -1: no limit
    double limitGiB;       // -1: none
    double shareGiB;       // the solver's address space beside its factor
    double expectedGiB;
    int setBy;
    const char* text;
  };
  const Row rows[] = {
      {"no limit: the machine's memory", -1, -1, 1.75, 8, SOLVER_FREE_ON_THE_MACHINE, "8.0 GB free"},
      {"the limit of ulimit -v 8000000 less the share", -1, 8000000.0 / (1 << 20), 1.75, 7.62939453125 - 1.75,
       SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT, "5.9 GB free under the solver's address-space limit (ulimit -v) of 7.6 GB"},
      {"a limit whose rest is more than the machine has", -1, 12, 1.75, 8, SOLVER_FREE_ON_THE_MACHINE, "8.0 GB free"},
      {"a limit left with what the machine has", -1, 9.75, 1.75, 8, SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT,
       "8.0 GB free under the solver's address-space limit (ulimit -v) of 9.8 GB"},
      {"a limit below the share", -1, 1.5, 1.75, 0, SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT,
       "0 MB free under the solver's address-space limit (ulimit -v) of 1.5 GB"},
      {"a cgroup below the limit's rest", 2, 6, 1.75, 2, SOLVER_FREE_UNDER_A_CGROUP,
       "2.0 GB free under the limit of the solver's memory cgroup"},
      {"no share given: the limit whole", -1, 6, 0, 6, SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT,
       "6.0 GB free under the solver's address-space limit (ulimit -v) of 6.0 GB"},
  };
  // The process's own size, which a solver not yet started does not have: never read.
  constexpr const char* kHugeProcess = "100000000 1 1 1 0 1 0\n";
  for (const Row& r : rows) {
    const double left = r.cgroupLeftGiB < 0 ? -1 : r.cgroupLeftGiB * kGiB;
    const double limit = r.limitGiB < 0 ? -1 : r.limitGiB * kGiB;
    const SolverMemoryTexts texts = {kMeminfo, left, kHugeProcess, limit, 4096};
    const SolverFreeMemory free = SolverFreeMemoryOfChild(&texts, r.shareGiB * kGiB);
    EXPECT_NEAR(free.bytes, r.expectedGiB * kGiB, 1) << r.name;
    EXPECT_EQ(free.setBy, r.setBy) << r.name;
    char text[160];
    SolverFreeMemoryText(&free, text, sizeof text);
    EXPECT_STREQ(text, r.text) << r.name;
  }
}

// The solver program's share is a least one: under the address space it had when it weighed its
// factor (VmSize, its log's "MB are free to the program" under `ulimit -v` taken off the limit),
// measured on frequency and buckling decks of the study tool run by hand with the thread counts
// given, and within a quarter of it. Boxes of 200 x 100 x 100 mm meshed at 40, 12, 8, 6 and 4.5 mm,
// the plate with a hole 200 x 100 x 10 at 2.5 mm, a sheet 300 x 300 x 4 at 3 mm, a column 20 x 20 x
// 1000 in buckling at 3 mm, and linear meshes of the box at 2.5 mm and of a 2 mm sheet at 2 mm.
TEST(SolverMemory, TheSolversShareStaysUnderEveryAddressSpaceMeasured) {
  struct Measured {
    const char* deck;
    double nodes;
    int phaseThreads, blasThreads;
    double sizeMB;
  };
  const Measured rows[] = {
      {"box at 40 mm", 584, 1, 1, 138.4},
      {"box at 12 mm", 10263, 1, 1, 218.7},
      {"box at 12 mm", 10263, 2, 1, 290.7},
      {"box at 12 mm", 10263, 4, 1, 414.4},
      {"box at 12 mm", 10263, 8, 1, 670.0},
      {"box at 12 mm", 10263, 1, 2, 354.7},
      {"box at 12 mm", 10263, 1, 4, 626.7},
      {"box at 12 mm", 10263, 2, 4, 698.7},
      {"box at 12 mm", 10263, 8, 4, 1078.0},
      {"box at 8 mm", 28974, 1, 1, 328.7},
      {"box at 6 mm", 67157, 1, 1, 584.0},
      {"box at 6 mm", 67157, 8, 1, 1056.0},
      {"box at 6 mm", 67157, 8, 4, 1464.0},
      {"box at 4.5 mm", 150960, 1, 1, 1106.4},
      {"plate with a hole at 2.5 mm", 96688, 1, 1, 750.8},
      {"sheet at 3 mm", 146420, 1, 1, 916.7},
      {"column in buckling at 3 mm", 118881, 1, 1, 730.4},
      {"box, linear, at 2.5 mm", 101153, 1, 1, 762.3},
      {"sheet, linear, at 2 mm", 53482, 1, 1, 412.2},
  };
  for (const Measured& r : rows) {
    const double measured = r.sizeMB * 1024 * 1024;
    const double share = SolverBytesBesideFactor(r.nodes, r.phaseThreads, r.blasThreads);
    EXPECT_LE(share, measured) << r.deck << " on " << r.phaseThreads << " and " << r.blasThreads << " threads";
    EXPECT_GE(share, 0.75 * measured) << r.deck << " on " << r.phaseThreads << " and " << r.blasThreads << " threads";
  }
}

TEST(SolverMemory, AFileIsReadUpToItsBufferAndAMissingOneIsNone) {
  kestrum::test::TempDir dir;
  char buffer[8];
  EXPECT_EQ(SolverReadSmallFile((dir / "missing").c_str(), buffer, sizeof buffer), nullptr);
  std::ofstream(dir / "long") << "1234567890";
  const char* text = SolverReadSmallFile((dir / "long").c_str(), buffer, sizeof buffer);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "1234567");
  std::ofstream(dir / "max") << "max\n";
  text = SolverReadSmallFile((dir / "max").c_str(), buffer, sizeof buffer);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "max\n");
}

}  // namespace
