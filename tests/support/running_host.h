// A cadhost program that runs beside the test: its lines typed by the test while it runs, its
// output going to a file that the test reads meanwhile. So a test types the next lines only once
// the state they need has come (a solver's process id noted, a design cycle printed).
#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "test_env.h"

namespace kestrum::test {

// Whether `done` turns true within `limit`, asked every 20 ms.
bool within(std::chrono::milliseconds limit, const std::function<bool()>& done);

class RunningHost {
 public:
  // Where the host's standard output goes: to the output file with its errors, or through a pipe
  // that the test reads into that file until it closes it (closeOutput), as a reader that has
  // seen enough does (`| sed '/Drawing saved/q'`).
  enum class Output { kFile, kPipe };
  // Starts the host in `dir` as from a terminal (every signal at its default action, whatever the
  // test runner ignores or blocks) and types `lines`.
  RunningHost(const TempDir& dir, const std::string& lines, Output to = Output::kFile);
  ~RunningHost();
  RunningHost(const RunningHost&) = delete;
  RunningHost& operator=(const RunningHost&) = delete;

  // Types more lines; the host reads them when it next reads a line. False when it has gone.
  bool type(const std::string& lines);
  // Ends the input, as the end of a script: the host ends once it has read what was typed.
  void endInput();
  std::string output() const;
  // Whether the output holds `text` `times` times within `limit` (a mesh and a solve's start
  // under the sanitizers take seconds).
  bool shows(const std::string& text, int times = 1, std::chrono::seconds limit = std::chrono::seconds(120)) const;
  // Whether, within `limit`, the host has run `command` `commands` times in all (each echoed after
  // its "Command: " prompt) and asks for its next command.
  bool waitsAfter(const std::string& command, int commands,
                  std::chrono::seconds limit = std::chrono::seconds(120)) const;
  // Has the host wait by the clock, one "WAIT 1" typed at a time once the last has returned, until
  // `done` holds: its jobs advance while it waits, and not while it waits for a line. The waits
  // typed; -1 when the host stopped reading or ended first. However many waits a slow machine takes
  // (the first returns only once the lines before it have run: a mesh, a solve and its checks), it
  // goes on while the host runs: a hung host is ended by the case's timeout.
  int waitsUntil(const std::function<bool()>& done);
  // The same while the host works with a progress dialog up, or a window waits while a job runs,
  // which take "@wait 1" lines: one typed once the last has been read, so that the run goes on (a
  // pump of the dialog waits for its line).
  int dialogWaitsUntil(const std::function<bool()>& done);
  void signal(int number) const;
  // With Output::kPipe: stops reading the host's standard output and closes the pipe's reading end,
  // so that the host's next write to it fails (EPIPE).
  void closeOutput();
  // The wait status once the host has ended (its input ended first); -1 when it has not within
  // `limit`, a hang guard for a host left with quick lines (a CLOSE, a QUIT).
  int ended(std::chrono::seconds limit = std::chrono::seconds(120));
  // The same for a host still left with long work (a run to its end): however long it takes, as
  // the case's timeout is the guard against a hung host.
  int endedAfterItsWork();
  // Whether the host still runs (not ended, whether or not it was waited for).
  bool running();

 private:
  // Types `line` once at a time, each once `taken` (given the lines typed) says the last was read,
  // until `done` holds: the lines typed; -1 when one was not taken.
  int typedUntil(const std::function<bool()>& done, const std::string& line, const std::function<bool(int)>& taken);
  // Whether `done` turns true while the host runs; false once it has ended without.
  bool whileRunning(const std::function<bool()>& done);
  // Whether `text`, the output so far, shows `command` run `commands` times and a prompt after it.
  static bool asksAfter(const std::string& text, const std::string& command, int commands);

  std::filesystem::path output_;
  pid_t pid_ = -1;
  int input_ = -1;
  bool ended_ = false;
  int status_ = 0;       // once ended_
  int outputPipe_ = -1;  // the reading end, with Output::kPipe
  std::atomic<bool> stopCopying_{false};
  std::thread copier_;  // copies the pipe into the output file
};

}  // namespace kestrum::test
