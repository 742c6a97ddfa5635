// One drawing, one writer: hosts that open the same drawing, run as separate cadhost programs fed
// line by line, as two designers at two command lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kestrum/atomic_file.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using kestrum::test::countOf;
using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;

// A cadhost program reading its input from a pipe, its output going to a file: the test types a
// few lines, waits until the host asks for the next command, and looks at what it did.
class HostAtItsCommandLine {
 public:
  HostAtItsCommandLine(const TempDir& dir, const std::string& name) : output_(dir / (name + ".txt")) {
    const std::string program = kestrum::test::buildPath("bin/cadhost").string();
    const std::string folder = dir.path().string();
    const std::string output = output_.string();
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {  // only async-signal-safe calls until exec
      ::dup2(pipeEnds[0], STDIN_FILENO);
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
      if (::chdir(folder.c_str()) == 0) ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipeEnds[0]);
    input_ = pipeEnds[1];
  }
  ~HostAtItsCommandLine() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  HostAtItsCommandLine(const HostAtItsCommandLine&) = delete;
  HostAtItsCommandLine& operator=(const HostAtItsCommandLine&) = delete;

  int pid() const { return pid_; }
  std::string output() const { return kestrum::test::readFile(output_); }

  // Types `lines` (each ending in "\n") and waits until the host asks for the command after the
  // last of them; false when it has not after a minute.
  bool type(const std::string& lines) {
    linesTyped_ += countOf(lines, "\n");
    for (std::size_t done = 0; done < lines.size();) {
      const ssize_t written = ::write(input_, lines.data() + done, lines.size() - done);
      if (written <= 0) return false;
      done += static_cast<std::size_t>(written);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (countOf(output(), "\nCommand: ") <= linesTyped_) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  // Types `lines` and goes on at once: for a command that will not ask for the next one soon.
  bool send(const std::string& lines) {
    linesTyped_ += countOf(lines, "\n");
    return ::write(input_, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  }
  // Ends the input, as a script ends; the host quits. Its exit code.
  int finish() {
    ::close(std::exchange(input_, -1));
    return waitForExit();
  }
  // Kills the host as a crash would: nothing of it runs after this.
  void crash() {
    ::kill(pid_, SIGKILL);
    waitForExit();
  }

 private:
  int waitForExit() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path output_;
  int pid_ = -1;
  int input_ = -1;
  int linesTyped_ = 0;
  bool ended_ = false;
};

// A process id that no process has: a child that has ended and been reaped.
int pidOfAnEndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return static_cast<int>(child);
}

std::string thisHostName() {
  char host[HOST_NAME_MAX + 1] = {};
  ::gethostname(host, sizeof host - 1);
  return host;
}

// Who this test runs as, as a host names its lock's holder: "ann on box (process 1234)".
std::string holderText(int pid) {
  const passwd* entry = ::getpwuid(::geteuid());
  return std::string(entry ? entry->pw_name : "") + " on " + thisHostName() + " (process " + std::to_string(pid) + ")";
}

// A drawing plan.dwg with the layer Base, saved by a host that has quit.
void makePlan(const TempDir& dir) {
  const ProgramRun made = kestrum::test::runHostScript(dir, "LAYER new Base\nSAVEAS plan.dwg\nQUIT\n");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  ASSERT_FALSE(fs::exists(dir / "plan.dwl")) << "a host that quit leaves no lock";
}

// The layers of a drawing file, as a host that opens it lists them.
std::string layersOf(const TempDir& dir, const std::string& drawing) {
  const ProgramRun run = kestrum::test::runHostScript(dir, "OPEN " + drawing + "\nLAYER list\nQUIT\n");
  const std::size_t at = run.output.find("Layers of " + drawing);
  return at == std::string::npos ? run.output : run.output.substr(at, run.output.find("Command:", at) - at);
}

// Two designers open the same drawing and keep saving it: the first holds it; the second is told
// who, opens it read-only, has each QSAVE refused with the reason and saves under another name.
TEST(DrawingLock, TheSecondHostOfADrawingOpensItReadOnlyAndCannotOverwriteIt) {
  TempDir dir;
  makePlan(dir);
  HostAtItsCommandLine first(dir, "first"), second(dir, "second");
  ASSERT_TRUE(first.type("OPEN plan.dwg\n")) << first.output();
  EXPECT_TRUE(has(kestrum::test::readFile(dir / "plan.dwl"), "process: " + std::to_string(first.pid())));
  ASSERT_TRUE(second.type("OPEN plan.dwg\n")) << second.output();
  const std::string told = "plan.dwg is in use by " + holderText(first.pid()) + " since ";
  EXPECT_TRUE(has(second.output(), told)) << second.output();
  EXPECT_TRUE(has(second.output(), "; it is opened read-only (SAVEAS saves it under another name)."))
      << second.output();
  EXPECT_TRUE(has(second.output(), "plan.dwg read-only")) << second.output();
  const int rounds = 3;
  for (int round = 1; round <= rounds; ++round) {
    const std::string n = std::to_string(round);
    ASSERT_TRUE(first.type("LAYER new First" + n + "\nQSAVE\n")) << first.output();
    ASSERT_TRUE(second.type("LAYER new Second" + n + "\nQSAVE\n")) << second.output();
  }
  ASSERT_TRUE(second.type("SAVEAS other.dwg\n")) << second.output();
  EXPECT_EQ(countOf(first.output(), "Drawing saved as"), rounds) << first.output();
  EXPECT_EQ(countOf(second.output(),
                    "Cannot save \"plan.dwg\": it is open read-only, in use by " + holderText(first.pid()) + " since "),
            rounds)
      << second.output();
  EXPECT_EQ(countOf(second.output(), "Drawing saved as"), 1) << "SAVEAS alone\n" << second.output();
  EXPECT_TRUE(fs::exists(dir / "other.dwl")) << "the second host holds the drawing it saved";
  EXPECT_EQ(second.finish(), 1) << "each refused QSAVE is a failed line\n" << second.output();
  EXPECT_EQ(first.finish(), 0) << first.output();
  EXPECT_FALSE(fs::exists(dir / "plan.dwl"));
  EXPECT_FALSE(fs::exists(dir / "other.dwl"));

  const std::string plan = layersOf(dir, "plan.dwg"), other = layersOf(dir, "other.dwg");
  for (int round = 1; round <= rounds; ++round) {
    const std::string n = std::to_string(round);
    EXPECT_TRUE(has(plan, "First" + n)) << plan;
    EXPECT_FALSE(has(plan, "Second" + n)) << plan;
    EXPECT_TRUE(has(other, "Second" + n)) << other;
    EXPECT_FALSE(has(other, "First" + n)) << "opened before the first host saved\n" << other;
  }
}

// A host that crashed leaves its lock behind; the next host to open the drawing takes it over
// and saves.
TEST(DrawingLock, TheLockOfACrashedHostIsTakenOverWithANote) {
  TempDir dir;
  makePlan(dir);
  HostAtItsCommandLine crashed(dir, "crashed");
  ASSERT_TRUE(crashed.type("OPEN plan.dwg\nLAYER new Lost\n")) << crashed.output();
  const int crashedPid = crashed.pid();
  crashed.crash();
  ASSERT_TRUE(fs::exists(dir / "plan.dwl")) << "the crash left the lock";

  const ProgramRun next = kestrum::test::runHostScript(dir, "OPEN plan.dwg\nLAYER new Kept\nQSAVE\nQUIT\n");
  EXPECT_EQ(next.exitCode, 0) << next.output;
  EXPECT_TRUE(has(next.output, "The lock of plan.dwg left by " + holderText(crashedPid) + " since ")) << next.output;
  EXPECT_TRUE(has(next.output, " is taken over: that process no longer runs.")) << next.output;
  EXPECT_FALSE(has(next.output, "read-only")) << next.output;
  EXPECT_TRUE(has(layersOf(dir, "plan.dwg"), "Kept"));
  EXPECT_FALSE(fs::exists(dir / "plan.dwl"));
}

// Locks found beside a drawing, written by hand as other hosts would leave them.
TEST(DrawingLock, ALockFoundBesideTheDrawingIsTakenOverOnlyWhenItsProcessIsGone) {
  struct Case {
    const char* name;
    std::string lock;  // the lock file's text
    std::string said;  // what OPEN says about it
    bool readOnly;     // QSAVE refused, the drawing left as it was
  };
  const std::string since = "since: 2026-01-05 09:30:00 UTC\n";
  const Case cases[] = {
      {"a process of this machine that is gone",
       "user: ann\nhost: " + thisHostName() + "\nprocess: " + std::to_string(pidOfAnEndedProcess()) + "\n" + since,
       "The lock of plan.dwg left by ann on " + thisHostName(), false},
      {"a process of this machine that runs",
       "user: ann\nhost: " + thisHostName() + "\nprocess: " + std::to_string(::getpid()) + "\n" + since,
       "plan.dwg is in use by ann on " + thisHostName() + " (process " + std::to_string(::getpid()) +
           ") since 2026-01-05 09:30:00 UTC",
       true},
      {"another machine, whose processes cannot be looked for",
       "user: bob\nhost: far-away-box\nprocess: " + std::to_string(pidOfAnEndedProcess()) + "\n" + since,
       "plan.dwg is in use by bob on far-away-box", true},
      {"a file that is no lock of ours", "locked by someone\n",
       "plan.dwg is in use by an unknown holder (the lock file ", true},
      {"a lock without its process", "user: ann\nhost: box\n" + since,
       "does not name a user, a host, a process and a time", true},
      {"a process id out of range", "user: ann\nhost: box\nprocess: 99999999999\n" + since,
       "holds no lock entry on line 3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    makePlan(dir);
    std::ofstream(dir / "plan.dwl") << c.lock;
    const ProgramRun run = kestrum::test::runHostScript(dir, "OPEN plan.dwg\nLAYER new Edited\nQSAVE\n");
    EXPECT_TRUE(has(run.output, c.said)) << run.output;
    EXPECT_EQ(run.exitCode, c.readOnly ? 1 : 0) << run.output;
    EXPECT_EQ(has(run.output, "it is open read-only"), c.readOnly) << run.output;
    EXPECT_EQ(has(layersOf(dir, "plan.dwg"), "Edited"), !c.readOnly);
    EXPECT_EQ(kestrum::test::readFile(dir / "plan.dwl") == c.lock, c.readOnly) << "another's lock is left alone";
  }
}

// The lock follows the drawing: made by OPEN, moved by SAVEAS, removed by CLOSE. A drawing
// opened twice in one host is the same drawing, not another holder; a DXF file opened as a new
// drawing takes no lock.
TEST(DrawingLock, TheLockFollowsTheDrawingFromOpenToClose) {
  TempDir dir;
  makePlan(dir);
  HostAtItsCommandLine host(dir, "host");
  ASSERT_TRUE(host.type("OPEN plan.dwg\nOPEN plan.dwg\n")) << host.output();
  EXPECT_TRUE(fs::exists(dir / "plan.dwl"));
  EXPECT_FALSE(has(host.output(), "in use")) << host.output();
  ASSERT_TRUE(host.type("SAVEAS moved.dwg\n")) << host.output();
  EXPECT_FALSE(fs::exists(dir / "plan.dwl")) << "given up with the old name";
  EXPECT_TRUE(has(kestrum::test::readFile(dir / "moved.dwl"), "process: " + std::to_string(host.pid())));
  ASSERT_TRUE(host.type("DXFOUT plan.dxf\nDXFIN plan.dxf\n")) << host.output();
  EXPECT_FALSE(fs::exists(dir / "plan.dxf.dwl"));
  EXPECT_FALSE(fs::exists(dir / "plan.dwl"));
  ASSERT_TRUE(host.type("OPEN moved.dwg\nCLOSE\n")) << host.output();
  EXPECT_FALSE(fs::exists(dir / "moved.dwl"));
  EXPECT_EQ(host.finish(), 0) << host.output();
}

// SAVEAS onto a drawing another host has open is refused: it would overwrite that host's work.
TEST(DrawingLock, SaveAsOntoADrawingAnotherHostHoldsIsRefused) {
  TempDir dir;
  makePlan(dir);
  HostAtItsCommandLine holder(dir, "holder");
  ASSERT_TRUE(holder.type("OPEN plan.dwg\n")) << holder.output();
  const std::string before = kestrum::test::readFile(dir / "plan.dwg");
  const ProgramRun run = kestrum::test::runHostScript(dir, "LAYER new Intruder\nSAVEAS plan.dwg\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(has(run.output, "Cannot save \"plan.dwg\": it is in use by " + holderText(holder.pid()))) << run.output;
  EXPECT_EQ(kestrum::test::readFile(dir / "plan.dwg"), before);
  EXPECT_EQ(holder.finish(), 0) << holder.output();
}

// Where no lock can be written (a full disk, a folder of shipped data that is not writable) the
// drawing still opens, with a note that other hosts will not see it open.
TEST(DrawingLock, ADrawingWhoseLockCannotBeWrittenOpensWithANote) {
  TempDir dir;
  makePlan(dir);
  {
    kestrum::test::ScopedWriteFault fullDisk(".dwl");
    const ProgramRun run = kestrum::test::runHostScript(dir, "OPEN plan.dwg\nLAYER new Edited\nQSAVE\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(has(run.output, "No lock can be written beside plan.dwg (Cannot write ")) << run.output;
    EXPECT_TRUE(has(run.output, "other hosts will not see that it is open here.")) << run.output;
  }
  EXPECT_TRUE(has(layersOf(dir, "plan.dwg"), "Edited"));
}

TEST(DrawingLock, ADrawingInAFolderThatIsNotWritableOpensWithANote) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not stop writing";
  TempDir dir;
  makePlan(dir);
  const fs::path shippedFolder = dir / "shipped";
  fs::create_directory(shippedFolder);
  fs::copy_file(dir / "plan.dwg", shippedFolder / "plan.dwg");
  fs::permissions(shippedFolder, fs::perms::owner_read | fs::perms::owner_exec);
  const ProgramRun shipped = kestrum::test::runHostScript(dir, "OPEN shipped/plan.dwg\nLAYER list\n");
  fs::permissions(shippedFolder, fs::perms::owner_all);
  EXPECT_EQ(shipped.exitCode, 0) << shipped.output;
  EXPECT_TRUE(has(shipped.output, "No lock can be written beside plan.dwg")) << shipped.output;
  EXPECT_TRUE(has(shipped.output, "Layers of plan.dwg")) << shipped.output;
}

// Hosts opening at once cannot both make the lock: it appears whole, and only where none is.
TEST(DrawingLock, ALockFileIsMadeWholeAndNeverOverAnother) {
  TempDir dir;
  const fs::path lock = dir / "plan.dwl";
  EXPECT_EQ(kestrum::createFileAtomically(lock, "first\n"), kestrum::CreateOutcome::kCreated);
  EXPECT_EQ(kestrum::createFileAtomically(lock, "second\n"), kestrum::CreateOutcome::kExists);
  EXPECT_EQ(kestrum::test::readFile(lock), "first\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary left";
  std::string error;
  EXPECT_EQ(kestrum::createFileAtomically(dir / "no" / "plan.dwl", "x", &error), kestrum::CreateOutcome::kFailed);
  EXPECT_TRUE(has(error, "Cannot write")) << error;
}

// A host killed while it saved under a new name leaves the new name's lock, the mark of the save
// and the results folder it began. Another host's save in that folder leaves them while the first
// host still runs; once it is gone, the next save removes all three, and says so.
TEST(DrawingLock, ASaveKilledMidWayLeavesNothingAfterTheNextSave) {
  TempDir dir;
  const std::string model =
      kestrum::test::arxLoadLines({}) +
      "PART plate_with_hole\nCAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Plate\n@click IDOK\n";
  const ProgramRun made = kestrum::test::runHostScript(dir, model + "SAVEAS plan.dwg\nQUIT\n");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  // The save under a new name copies the drawing's files ahead of it: reading a pipe among them
  // holds the save there until the test lets it go, which it never does.
  fs::create_directory(dir / "plan");
  const fs::path pipe = dir / "plan" / "held.fifo";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

  HostAtItsCommandLine killed(dir, "killed");
  ASSERT_TRUE(killed.type(kestrum::test::arxLoadLines({}) + "OPEN plan.dwg\n")) << killed.output();
  ASSERT_TRUE(killed.send("SAVEAS\nmoved.dwg\n"));
  int writer = -1;  // opens only once the save reads the pipe
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
       writer < 0 && std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(50)))
    writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0) << "the save never read the pipe\n" << killed.output();
  const fs::path left[] = {dir / "moved.dwl", dir / "moved.dwg.saving", dir / "moved"};
  for (const fs::path& path : left) ASSERT_TRUE(fs::exists(path)) << path << " while the save runs";

  const ProgramRun beside = kestrum::test::runHostScript(dir, model + "SAVEAS other.dwg\nQUIT\n");
  EXPECT_EQ(beside.exitCode, 0) << beside.output;
  for (const fs::path& path : left) EXPECT_TRUE(fs::exists(path)) << path << " of a host that runs";
  EXPECT_FALSE(has(beside.output, "Removed")) << beside.output;

  const int killedPid = killed.pid();
  killed.crash();
  ::close(writer);
  fs::remove(pipe);
  EXPECT_FALSE(fs::exists(dir / "moved.dwg"));
  for (const fs::path& path : left) ASSERT_TRUE(fs::exists(path)) << path << " after the kill";

  const ProgramRun next = kestrum::test::runHostScript(
      dir, kestrum::test::arxLoadLines({}) + "OPEN other.dwg\nLAYER new Kept\nQSAVE\nQUIT\n");
  EXPECT_EQ(next.exitCode, 0) << next.output;
  for (const fs::path& path : left) EXPECT_FALSE(fs::exists(path)) << path << "\n" << next.output;
  EXPECT_TRUE(has(next.output, "Removed the lock moved.dwl left by " + holderText(killedPid) + " since "))
      << next.output;
  EXPECT_TRUE(has(next.output, ": that process no longer runs.")) << next.output;
  EXPECT_TRUE(has(layersOf(dir, "other.dwg"), "Kept"));
}

// A host killed while it made a lock, between writing it whole and giving it its name, leaves the
// lock's hidden temporary ("." + name + "." + six letters). A save in that folder removes the one
// of a process that no longer runs, and says so; a running process's, and a temporary of
// another file, stay.
TEST(DrawingLock, TheUnfinishedLockOfAKilledHostGoesWithTheNextSave) {
  TempDir dir;
  makePlan(dir);
  const std::string since = "since: 2026-01-05 09:30:00 UTC\n";
  const auto lockOf = [&](int pid) {
    return "user: ann\nhost: " + thisHostName() + "\nprocess: " + std::to_string(pid) + "\n" + since;
  };
  const int endedPid = pidOfAnEndedProcess();
  struct Left {
    const char* name;
    std::string text;
    bool removed;
  };
  const Left left[] = {
      {".moved.dwl.Ab12Cd", lockOf(endedPid), true},  {".other.dwl.Zz9Yy8", lockOf(::getpid()), false},
      {".notes.txt.Ab12Cd", lockOf(endedPid), false}, {".moved.dwl.Ab12C", lockOf(endedPid), false},
      {".moved.dwl.Ab-2Cd", lockOf(endedPid), false},
  };
  for (const Left& file : left) std::ofstream(dir / file.name) << file.text;
  const ProgramRun run = kestrum::test::runHostScript(dir, "OPEN plan.dwg\nLAYER new Edited\nQSAVE\nQUIT\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const Left& file : left) EXPECT_EQ(fs::exists(dir / file.name), !file.removed) << file.name;
  EXPECT_TRUE(has(run.output, "Removed .moved.dwl.Ab12Cd, a lock of moved.dwl that ann on " + thisHostName() +
                                  " (process " + std::to_string(endedPid) +
                                  ") since 2026-01-05 09:30:00 UTC began and "
                                  "never finished: that process no longer runs."))
      << run.output;
  EXPECT_EQ(countOf(run.output, "Removed"), 1) << run.output;
}

// The scratch folders of the hosts that ran in the user's scratch folder, by process.
std::vector<fs::path> scratchFoldersOf(int pid) {
  const char* user = std::getenv("KESTRUM_USER_DIR");
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(user ? user : "") / "scratch", error))
    if (entry.is_directory() && has(entry.path().filename().string(), "-" + std::to_string(pid) + "-"))
      found.push_back(entry.path());
  return found;
}

// A host killed with a drawing never saved leaves its empty scratch folder: the next host to load
// the add-in removes it, and not the one of a host still running.
TEST(DrawingLock, TheScratchFolderOfAKilledHostGoesWhenTheNextHostStarts) {
  TempDir dir;
  HostAtItsCommandLine killed(dir, "killed"), running(dir, "running");
  ASSERT_TRUE(killed.type(kestrum::test::arxLoadLines({}))) << killed.output();
  ASSERT_TRUE(running.type(kestrum::test::arxLoadLines({}))) << running.output();
  const std::vector<fs::path> killedFolders = scratchFoldersOf(killed.pid());
  const std::vector<fs::path> runningFolders = scratchFoldersOf(running.pid());
  ASSERT_EQ(killedFolders.size(), 1u);
  ASSERT_EQ(runningFolders.size(), 1u);
  EXPECT_TRUE(has(killedFolders[0].filename().string(), "Drawing1-")) << killedFolders[0];
  killed.crash();
  ASSERT_TRUE(fs::exists(killedFolders[0])) << "the kill left it";

  const ProgramRun next = kestrum::test::runHostScript(dir, kestrum::test::arxLoadLines({}) + "QUIT\n");
  EXPECT_EQ(next.exitCode, 0) << next.output;
  EXPECT_FALSE(fs::exists(killedFolders[0]));
  EXPECT_TRUE(fs::exists(runningFolders[0])) << "a running host's folder stays";
  EXPECT_EQ(running.finish(), 0) << running.output();
  EXPECT_FALSE(fs::exists(runningFolders[0])) << "a host that quits takes its own";
}

}  // namespace
