// The main of every test program: isolates configuration and per-user folders in a temporary
// folder, so tests never read or write the real user's files and never see each other's. A program
// may run many cases in one process: each case gets folders of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_env.h"

namespace {

namespace fs = std::filesystem;

// Points the configuration file, the user folder and HOME into `dir`.
void useFoldersIn(const fs::path& dir) {
  fs::create_directories(dir / "home");
  setenv("KESTRUM_CONFIG", (dir / "kestrum.ini").c_str(), 1);
  setenv("KESTRUM_USER_DIR", (dir / "user").c_str(), 1);
  setenv("HOME", (dir / "home").c_str(), 1);
}

// Before each case: folders no earlier case of the program has written to.
class FoldersPerCase : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    useFoldersIn(kestrum::test::programDir() / ("case" + std::to_string(++cases_)));
  }
  int cases_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path& dir = kestrum::test::programDir();
  useFoldersIn(dir);
  setenv("LC_ALL", "C", 1);

  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FoldersPerCase);
  int result = RUN_ALL_TESTS();

  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return result;
}
