// The reading of the memory free to a solve, which the solver program and the engine share, fed
// with texts of the files it reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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
    const char* cgroupMax;
    const char* cgroupCurrent;
    const char* statm;    // of a 4096-byte page
    double addressLimit;  // -1: none
    double expectedGiB;   // -1: nothing says
  };
  const Row rows[] = {
      {"the machine alone", kMeminfo, nullptr, nullptr, "262144 1000 500 10 0 900 0\n", -1, 8},
      {"MemAvailable on the first line", "MemAvailable: 2097152 kB\nMemTotal: 3 kB\n", nullptr, nullptr, nullptr, -1,
       2},
      {"a cgroup limit that leaves less", kMeminfo, "4294967296\n", "1073741824\n", nullptr, -1, 3},
      {"a cgroup limit that leaves more", kMeminfo, "17179869184\n", "1073741824\n", nullptr, -1, 8},
      {"a cgroup without a limit", kMeminfo, "max\n", "1073741824\n", nullptr, -1, 8},
      {"a cgroup at its limit", kMeminfo, "1073741824\n", "1073741900\n", nullptr, -1, 0},
      {"a cgroup whose use is missing", kMeminfo, "1073741824\n", nullptr, nullptr, -1, 8},
      {"an address-space limit that leaves less", kMeminfo, nullptr, nullptr, "262144 1000 500 10 0 900 0\n", 3 * kGiB,
       2},
      {"an address-space limit and a cgroup", kMeminfo, "4294967296\n", "2147483648\n", "262144 1 1 1 0 1 0\n",
       2 * kGiB, 1},
      {"an address-space limit with the size unknown", kMeminfo, nullptr, nullptr, nullptr, 1 * kGiB, 8},
      {"a limit alone, without MemAvailable", "MemTotal: 25165824 kB\n", "4294967296\n", "1073741824\n", nullptr, -1,
       3},
      {"nothing readable", nullptr, nullptr, nullptr, nullptr, -1, -1},
      {"no MemAvailable line", "MemTotal: 25165824 kB\nMemFree: 1048576 kB\n", nullptr, nullptr, nullptr, -1, -1},
      {"MemAvailable that is not a number", "MemAvailable: lots kB\n", nullptr, nullptr, nullptr, -1, -1},
      {"MemAvailable in another unit", "MemAvailable: 8 GB\n", nullptr, nullptr, nullptr, -1, -1},
      {"MemAvailable running into a letter", "MemAvailable: 8388608kB\n", nullptr, nullptr, nullptr, -1, -1},
      {"a cgroup limit that is not a number", kMeminfo, "4294967296x\n", "1073741824\n", nullptr, -1, 8},
      {"a cgroup limit of too many digits", kMeminfo, "1234567890123456789012\n", "1\n", nullptr, -1, 8},
      {"a cgroup limit that is empty", kMeminfo, "", "1073741824\n", nullptr, -1, 8},
      {"a statm of garbage", kMeminfo, nullptr, nullptr, "-5 1 1\n", 1 * kGiB, 8},
  };
  for (const Row& r : rows) {
    const SolverMemoryTexts texts = {r.meminfo, r.cgroupMax, r.cgroupCurrent, r.statm, r.addressLimit, 4096};
    const double expected = r.expectedGiB < 0 ? -1 : r.expectedGiB * kGiB;
    EXPECT_DOUBLE_EQ(SolverFreeBytes(&texts), expected) << r.name;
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
