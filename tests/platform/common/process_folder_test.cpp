// The folders a process makes for its work in a shared folder, and which of them a later process
// removes: the empty ones of processes of this machine that no longer run, and those still marked
// temporary by such a process, files and all, unless their job's solver still runs.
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

// The hidden mark beside a folder made by MakeProcessFolder.
fs::path markOf(const fs::path& folder) {
  return folder.parent_path() / ("." + folder.filename().string() + ".temporary");
}

TEST(ProcessFolder, IsNamedAfterItsMakerAndEmptyAndMarkedTemporary) {
  kestrum::test::TempDir dir;
  const kestrum::Result<fs::path> made = kestrum::MakeProcessFolder(dir.path(), "Drawing1");
  ASSERT_TRUE(made) << made.problem().Describe();
  EXPECT_EQ(made->parent_path(), dir.path());
  const std::string name = made->filename().string();
  const std::string maker = "Drawing1-" + thisMachine() + "-" + std::to_string(::getpid()) + "-";
  EXPECT_EQ(name.rfind(maker, 0), 0u) << name;
  EXPECT_EQ(name.size(), maker.size() + 6) << name;
  EXPECT_TRUE(fs::is_directory(*made));
  EXPECT_TRUE(fs::is_empty(*made));
  EXPECT_EQ(kestrum::ProcessOfMark(markOf(*made)), kestrum::MarkedProcess::kRuns) << "this process is named";
  const kestrum::Result<fs::path> second = kestrum::MakeProcessFolder(dir.path(), "Drawing1");
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *made) << "each folder is new";

  // Kept, it loses its mark; removed when empty, it takes its mark along.
  kestrum::KeepProcessFolder(*made);
  EXPECT_FALSE(fs::exists(markOf(*made)));
  std::ofstream(*second / "PlateJob1.inp") << "*NODE\n";
  EXPECT_TRUE(static_cast<bool>(kestrum::RemoveProcessFolder(*second))) << "a folder with files stays";
  EXPECT_TRUE(fs::exists(markOf(*second)));
  fs::remove(*second / "PlateJob1.inp");
  EXPECT_FALSE(static_cast<bool>(kestrum::RemoveProcessFolder(*second)));
  EXPECT_FALSE(fs::exists(*second));
  EXPECT_FALSE(fs::exists(markOf(*second)));
}

// A folder that cannot be made says where and why.
TEST(ProcessFolder, AFolderThatCannotBeMadeIsNamedWithTheReason) {
  kestrum::test::TempDir dir;
  std::ofstream(dir / "file") << "not a folder\n";
  const struct {
    const char* what;
    fs::path parent;
    const char* reason;
  } cases[] = {
      {"a missing parent", dir / "missing", "No such file or directory"},
      {"a file for the parent", dir / "file", "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const kestrum::Result<fs::path> made = kestrum::MakeProcessFolder(c.parent, "Drawing1");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.problem().file, c.parent.string());
    EXPECT_EQ(made.problem().message, c.reason);
  }
}

// A mark names its process by id and start time: a later process given the id is not it.
TEST(ProcessFolder, AMarkTellsItsProcessFromALaterOneOfTheSameId) {
  kestrum::test::TempDir dir;
  const struct {
    const char* what;
    std::string text;
    kestrum::MarkedProcess process;
  } cases[] = {
      {"this process", "", kestrum::MarkedProcess::kRuns},
      {"an ended one", std::to_string(idOfAnEndedProcess()) + " 0\n", kestrum::MarkedProcess::kEnded},
      {"this id, another start", std::to_string(::getpid()) + " 1\n", kestrum::MarkedProcess::kEnded},
      {"no number", "1234\n", kestrum::MarkedProcess::kUnknown},
      {"an empty mark", "\n", kestrum::MarkedProcess::kUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path mark = dir / "mark";
    if (c.text.empty())
      ASSERT_TRUE(kestrum::WriteProcessMark(mark, ::getpid()));
    else
      std::ofstream(mark) << c.text;
    EXPECT_EQ(kestrum::ProcessOfMark(mark), c.process);
  }
  EXPECT_EQ(kestrum::ProcessOfMark(dir / "none"), kestrum::MarkedProcess::kUnknown);
}

// What a later process removes: empty folders of ended processes of this machine, and whole the
// folders still marked temporary by their ended maker whose job's solver no longer runs.
TEST(ProcessFolder, OnlyWhatEndedProcessesOfThisMachineLeftIsRemoved) {
  const std::string here = thisMachine();
  const long endedId = idOfAnEndedProcess();
  const std::string ended = std::to_string(endedId);
  const std::string running = std::to_string(::getpid());
  enum Mark { kNone, kEndedMaker, kRunningMaker, kEarlierMakerOfARunningId, kUnreadable };
  enum Worker { kNoWorker, kWorkerEnded, kWorkerRuns };
  struct Case {
    const char* what;
    std::string name;
    bool withFile;  // a file left in it
    Mark mark;
    Worker worker;
    bool removed;
  };
  const Case cases[] = {
      {"an ended host's unsaved drawing", "Drawing1-" + here + "-" + ended + "-aB3dE9", false, kNone, kNoWorker, true},
      {"an ended host's shape run", "s_OptModelJob1-" + here + "-" + ended + "-x0x0x0", false, kNone, kNoWorker, true},
      {"a job's files left, no mark (kept, or older)", "PlateJob1-" + here + "-" + ended + "-Qw3rTy", true, kNone,
       kNoWorker, false},
      {"a job's files left, marked by its ended host", "PlateJob2-" + here + "-" + ended + "-Qw3rTy", true, kEndedMaker,
       kNoWorker, true},
      {"the same, its solver ended", "PlateJob3-" + here + "-" + ended + "-Qw3rTy", true, kEndedMaker, kWorkerEnded,
       true},
      {"the same, its solver still runs", "PlateJob4-" + here + "-" + ended + "-Qw3rTy", true, kEndedMaker, kWorkerRuns,
       false},
      {"a mark that cannot be read", "PlateJob5-" + here + "-" + ended + "-Qw3rTy", true, kUnreadable, kNoWorker,
       false},
      {"a running process's", "Drawing1-" + here + "-" + running + "-aB3dE9", false, kNone, kNoWorker, false},
      {"a running process's, marked, with files", "PlateJob6-" + here + "-" + running + "-aB3dE9", true, kRunningMaker,
       kNoWorker, false},
      {"an earlier process of a running id, marked", "PlateJob7-" + here + "-" + running + "-aB3dE9", true,
       kEarlierMakerOfARunningId, kNoWorker, true},
      {"another machine's", "Drawing1-" + here + "x-" + ended + "-aB3dE9", false, kNone, kNoWorker, false},
      {"another machine's, marked", "PlateJob8-" + here + "x-" + ended + "-aB3dE9", true, kEndedMaker, kNoWorker,
       false},
      {"named without a maker", "Drawing1-aB3dE9", false, kNone, kNoWorker, false},
      {"no process number", "Drawing1-" + here + "-12a4-aB3dE9", false, kNone, kNoWorker, false},
      {"no random end", "Drawing1-" + here + "-" + ended, false, kNone, kNoWorker, false},
  };
  kestrum::test::TempDir dir;
  for (const Case& c : cases) {
    const fs::path folder = dir / c.name;
    fs::create_directory(folder);
    if (c.withFile) std::ofstream(folder / "PlateJob1.frd") << "results\n";
    switch (c.mark) {
      case kNone: break;
      case kEndedMaker: ASSERT_TRUE(kestrum::WriteProcessMark(markOf(folder), endedId)); break;
      case kRunningMaker: ASSERT_TRUE(kestrum::WriteProcessMark(markOf(folder), ::getpid())); break;
      case kEarlierMakerOfARunningId: std::ofstream(markOf(folder)) << running << " 1\n"; break;
      case kUnreadable: std::ofstream(markOf(folder)) << "garbage\n"; break;
    }
    if (c.worker != kNoWorker) {
      ASSERT_TRUE(
          kestrum::WriteProcessMark(folder / "PlateJob1.runner", c.worker == kWorkerRuns ? ::getpid() : endedId));
    }
  }
  std::ofstream(dir.path() / ("Drawing1-" + here + "-" + ended + "-fIlE00")) << "a file, not a folder\n";
  // Marks whose folders are gone: an ended process's goes, a running one's stays.
  const fs::path endedOrphan = markOf(dir / ("Gone1-" + here + "-" + ended + "-aaaaaa"));
  const fs::path runningOrphan = markOf(dir / ("Gone2-" + here + "-" + running + "-aaaaaa"));
  ASSERT_TRUE(kestrum::WriteProcessMark(endedOrphan, endedId));
  ASSERT_TRUE(kestrum::WriteProcessMark(runningOrphan, ::getpid()));

  const std::vector<kestrum::Leftover> removed = kestrum::RemoveFoldersOfEndedProcesses(dir.path(), ".runner");
  std::size_t expected = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.what;
    if (c.mark != kNone) {
      EXPECT_EQ(fs::exists(markOf(dir / c.name)), !c.removed) << c.what << ": its mark";
    }
    if (!c.removed) continue;
    ++expected;
    bool told = false;
    for (const kestrum::Leftover& left : removed)
      if (left.folder == dir / c.name) told = left.whole == c.withFile;
    EXPECT_TRUE(told) << c.what;
  }
  EXPECT_EQ(removed.size(), expected);
  EXPECT_TRUE(fs::exists(dir.path() / ("Drawing1-" + here + "-" + ended + "-fIlE00")));
  EXPECT_FALSE(fs::exists(endedOrphan));
  EXPECT_TRUE(fs::exists(runningOrphan));
}

}  // namespace
