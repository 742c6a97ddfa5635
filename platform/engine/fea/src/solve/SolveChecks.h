// The checks of a solve whose solver ended well, on a worker thread of their own: a large solve's
// checks take tens of seconds, and on the host's thread they held its loop (a WAIT of 25 s lasted
// 38.5 s, other jobs' progress went unsaid). The job starts them once its solver has ended and takes
// their verdict at a later poll, on the host's thread, where it changes the job. The worker reads
// and checks the job's files alone: it touches no drawing object and says nothing to the engine's
// messages.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "fea/AnlJob.h"
#include "fea/AnlSolveRecord.h"
#include "solve/SolvedResults.h"

namespace fea_detail {

// How the checks ended: passed with the record of what they checked, or failed with why
// (fea/AnlJobErrors.def) and the reason in words.
struct SolveOutcome {
  AnlJobError error = AnlJobError::None;
  std::string reason;
  std::optional<AnlSolveRecord> record;
};

// In order: a buckling solve has a positive factor; a frequency solve with a mode range keeps the
// modes wanted (AnlJob::ModeRange; its results file is cut down to them); the results pass
// CheckSolvedResults (SolvedResults.h), whose failing check says why, and are recorded with the
// checks that could not run. `base` is the job's base path. `doing` hears each step as it starts
// (SolveStepNote).
SolveOutcome CheckSolve(const std::filesystem::path& base, const std::optional<AnlJob::ModeRange>& modes,
                        const SolveStepNote& doing = {});

// The hook the worker calls before the checks (AnlJob::CheckHookScope): installing answers the hook
// it replaces; removing puts `previous` back and returns once no worker is inside a hook, so that
// the hook's code may be unloaded.
AnlJob::CheckHook InstallCheckHook(AnlJob::CheckHook hook);
void RemoveCheckHook(AnlJob::CheckHook previous);

class SolveChecks {
 public:
  // Starts CheckSolve on the worker.
  SolveChecks(std::filesystem::path base, std::optional<AnlJob::ModeRange> modes);
  // Stops the checks (see Stop) and joins the worker.
  ~SolveChecks();
  SolveChecks(const SolveChecks&) = delete;
  SolveChecks& operator=(const SolveChecks&) = delete;

  // Tells the worker to stop: it ends at the next item its readers read (CaeStoppableRun), or at
  // once when it is held by the test hook (AnlJob::CheckHookScope), and leaves no verdict.
  void Stop();
  // Whether the worker has ended; it only answers.
  bool Ended() const;
  // Sleeps until the worker ends or `most` milliseconds have passed, whichever is first.
  void Nap(int most) const;
  // The verdict, once ended (a stopped run's reads as failed, never as passed).
  SolveOutcome Take();
  // What the checks are doing, in a few words ("the balance of forces"); null before their first
  // step (while the test hook holds them). It only answers.
  const char* Doing() const { return doing_.load(); }

 private:
  void Run();

  std::filesystem::path base_;
  std::optional<AnlJob::ModeRange> modes_;
  std::atomic<bool> stop_{false};
  std::atomic<const char*> doing_{nullptr};
  mutable std::mutex mutex_;
  mutable std::condition_variable ended_;
  bool done_ = false;
  SolveOutcome verdict_;
  // Last: started once everything it uses is made.
  std::thread worker_;
};

}  // namespace fea_detail
