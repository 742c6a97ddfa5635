// The folders a process makes for its work in a shared folder, and which of them a later process
// removes: only the empty ones of processes of this machine that no longer run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "kestrum/process.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

// A process id that no process has: a child that has ended and been reaped.
long idOfAnEndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

std::string thisMachine() {
  char name[HOST_NAME_MAX + 1] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

TEST(ProcessFolder, IsNamedAfterItsMakerAndEmpty) {
  kestrum::test::TempDir dir;
  const fs::path made = kestrum::MakeProcessFolder(dir.path(), "Drawing1");
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.parent_path(), dir.path());
  const std::string name = made.filename().string();
  const std::string maker = "Drawing1-" + thisMachine() + "-" + std::to_string(::getpid()) + "-";
  EXPECT_EQ(name.rfind(maker, 0), 0u) << name;
  EXPECT_EQ(name.size(), maker.size() + 6) << name;
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_TRUE(fs::is_empty(made));
  EXPECT_NE(kestrum::MakeProcessFolder(dir.path(), "Drawing1"), made) << "each folder is new";
  EXPECT_TRUE(kestrum::MakeProcessFolder(dir.path() / "missing", "Drawing1").empty());
}

TEST(ProcessFolder, OnlyTheEmptyFoldersOfEndedProcessesOfThisMachineAreRemoved) {
  const std::string here = thisMachine();
  const std::string ended = std::to_string(idOfAnEndedProcess());
  const std::string running = std::to_string(::getpid());
  struct Case {
    const char* what;
    std::string name;
    bool withFile;  // a file left in it
    bool removed;
  };
  const Case cases[] = {
      {"an ended host's unsaved drawing", "Drawing1-" + here + "-" + ended + "-aB3dE9", false, true},
      {"an ended host's shape run", "s_OptModelJob1-" + here + "-" + ended + "-x0x0x0", false, true},
      {"a job's files left", "PlateJob1-" + here + "-" + ended + "-Qw3rTy", true, false},
      {"a running process's", "Drawing1-" + here + "-" + running + "-aB3dE9", false, false},
      {"another machine's", "Drawing1-" + here + "x-" + ended + "-aB3dE9", false, false},
      {"named without a maker", "Drawing1-aB3dE9", false, false},
      {"no process number", "Drawing1-" + here + "-12a4-aB3dE9", false, false},
      {"no random end", "Drawing1-" + here + "-" + ended, false, false},
  };
  kestrum::test::TempDir dir;
  for (const Case& c : cases) {
    fs::create_directory(dir.path() / c.name);
    if (c.withFile) std::ofstream(dir.path() / c.name / "PlateJob1.frd") << "results\n";
  }
  std::ofstream(dir.path() / ("Drawing1-" + here + "-" + ended + "-fIlE00")) << "a file, not a folder\n";

  const std::vector<fs::path> removed = kestrum::RemoveEmptyFoldersOfEndedProcesses(dir.path());
  std::size_t expected = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.what;
    if (c.removed) ++expected;
  }
  EXPECT_EQ(removed.size(), expected);
  EXPECT_TRUE(fs::exists(dir.path() / ("Drawing1-" + here + "-" + ended + "-fIlE00")));
}

}  // namespace
