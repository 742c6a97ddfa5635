#include "solve/SolveChecks.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "amg/CaeAtomicFile.h"
#include "amg/CaeExcept.h"
#include "amg/CaeProgress.h"
#include "kestrum/text.h"
#include "solve/DatReader.h"
#include "solve/FrdModes.h"
#include "solve/SolveModel.h"
#include "solve/SolvedResults.h"

namespace fea_detail {
namespace {

// The test hook and the workers inside it: removing the hook waits until none is.
std::mutex hookMutex;
std::condition_variable hookLeft;
AnlJob::CheckHook checkHook = nullptr;
int callsInHook = 0;

// Calls the hook installed, if any, counted as inside it until it returns.
void CallCheckHook(const std::string& base, const std::atomic<bool>& stop) {
  AnlJob::CheckHook hook = nullptr;
  {
    const std::lock_guard lock(hookMutex);
    hook = checkHook;
    if (!hook) return;
    ++callsInHook;
  }
  struct Leave {
    ~Leave() {
      const std::lock_guard lock(hookMutex);
      --callsInHook;
      hookLeft.notify_all();
    }
  } leave;
  hook(base, stop);
}

SolveOutcome Verdict(AnlJobError error, std::string reason) { return {error, std::move(reason), std::nullopt}; }

// A buckling solve whose factors are all negative: the load as applied never buckles the part
// (it stretches it), only the reversed load would. The solver then ends well, but its results
// hold no mode to show. Empty when the factors pass (or there is no printed output to read them
// from); else why not.
std::string BucklingFactorsProblem(const SolveFileText& printed) {
  if (!printed.there) return {};  // no printed output: nothing to say about factors
  const auto factors = ReadBucklingFactors(printed.Text(), printed.path.string());
  if (!factors) return "the buckling factors cannot be read: " + factors.problem().Describe();
  if (factors->empty() || std::any_of(factors->begin(), factors->end(), [](double f) { return f > 0; })) return {};
  char first[32];
  std::snprintf(first, sizeof first, "%.4g", factors->front());
  return "no positive buckling factor exists under this load: the solver found only negative ones (mode 1: " +
         std::string(first) +
         "), which means the load puts the part in tension and only the reversed load would buckle it. "
         "Reverse the load to find its buckling factor.";
}

// Why the modes of a range could not be kept: a file that cannot be read or written, or a range
// that holds none of the modes computed. No problem: kept.
struct KeptModes {
  AnlJobError error = AnlJobError::None;
  std::string problem;
};

// Cuts the results of a solve with a mode range down to the modes wanted, in the text read and in
// the file (nothing to cut: as it is).
KeptModes KeepModesInRange(SolveFileText& results, const AnlJob::ModeRange& range) {
  if (!results.there)
    return {AnlJobError::Incomplete, "the results cannot be read: " + results.path.string() + " is missing"};
  KeptResultSets kept = KeepFirstResultSets(results.Text(), range.kept);
  if (kept.found == 0)
    return {AnlJobError::NoResults, "the solver found no mode " + range.range + " among the " +
                                        std::to_string(range.computed) +
                                        " lowest modes it computed. Choose a range that holds modes."};
  if (kept.text.size() == results.Text().size()) return {};
  std::string error;
  if (!CaeFile::WriteAtomically(results.path, kept.text, error))
    return {AnlJobError::Incomplete, "the results cannot be written: " + error};
  results.bytes = std::make_shared<const kestrum::FileBytes>(std::move(kept.text));
  return {};
}

}  // namespace

SolveOutcome CheckSolve(const std::filesystem::path& base, const std::optional<AnlJob::ModeRange>& modes,
                        const SolveStepNote& doing) {
  const auto step = [&doing](const char* words) {
    if (doing) doing(words);
  };
  // Each file is read once: the deck first, which says what the others must hold.
  step("reading the files");
  kestrum::Result<SolveFiles> files = ReadSolveFiles(base);
  if (!files) return Verdict(AnlJobError::Incomplete, "the results cannot be checked: " + files.problem().Describe());
  kestrum::Result<SolveModel> model = ReadSolveDeck(*files);
  if (!model) return Verdict(AnlJobError::Incomplete, "the results cannot be checked: " + model.problem().Describe());
  const bool buckling = std::any_of(model->deck.steps.begin(), model->deck.steps.end(),
                                    [](const DeckStep& step) { return step.procedure == "BUCKLE"; });
  if (buckling) {
    step("the buckling factors");
    if (std::string problem = BucklingFactorsProblem(files->printed); !problem.empty())
      return Verdict(AnlJobError::NoResults, std::move(problem));
  }
  if (modes) {
    step("the modes in the range");
    if (KeptModes kept = KeepModesInRange(files->results, *modes); !kept.problem.empty())
      return Verdict(kept.error, std::move(kept.problem));
  }
  if (kestrum::Status read = ReadSolveResults(*model, std::move(*files), modes); !read)
    return Verdict(AnlJobError::Incomplete, "the results cannot be checked: " + read.problem().Describe());
  SolveVerdict checked = CheckSolveModel(*model, doing);
  if (!checked) return Verdict(checked.failure, checked.status.problem().message);
  step("recording the files");
  return {AnlJobError::None, {}, RecordSolvedResults(std::move(checked))};
}

SolveChecks::SolveChecks(std::filesystem::path base, std::optional<AnlJob::ModeRange> modes)
    : base_(std::move(base)), modes_(std::move(modes)), worker_([this] { Run(); }) {}

SolveChecks::~SolveChecks() {
  Stop();
  worker_.join();
}

void SolveChecks::Stop() { stop_ = true; }

bool SolveChecks::Ended() const {
  const std::lock_guard lock(mutex_);
  return done_;
}

void SolveChecks::Nap(int most) const {
  std::unique_lock lock(mutex_);
  ended_.wait_for(lock, std::chrono::milliseconds(most), [this] { return done_; });
}

SolveOutcome SolveChecks::Take() {
  const std::lock_guard lock(mutex_);
  return std::move(verdict_);
}

// Nothing may leave the worker: whatever the checks raise fails the solve with its words, as
// results the checks could not read to their end.
void SolveChecks::Run() {
  SolveOutcome verdict = Verdict(AnlJobError::Stopped, "the results' checks were stopped.");
  try {
    const CaeStoppableRun stoppable(stop_);
    CallCheckHook(base_.string(), stop_);
    if (!stop_) verdict = CheckSolve(base_, modes_, [this](const char* words) { doing_ = words; });
  } catch (const CaeRunStopped&) {
  } catch (const CaeExcept& error) {
    verdict = Verdict(AnlJobError::Incomplete, "the results cannot be checked: " + std::string(error.String().Str()));
  } catch (const std::exception& error) {
    verdict = Verdict(AnlJobError::Incomplete, std::string("the results cannot be checked: ") + error.what());
  }
  const std::lock_guard lock(mutex_);
  verdict_ = std::move(verdict);
  done_ = true;
  ended_.notify_all();
}

AnlJob::CheckHook InstallCheckHook(AnlJob::CheckHook hook) {
  const std::lock_guard lock(hookMutex);
  return std::exchange(checkHook, hook);
}

void RemoveCheckHook(AnlJob::CheckHook previous) {
  std::unique_lock lock(hookMutex);
  checkHook = previous;
  hookLeft.wait(lock, [] { return callsInHook == 0; });
}

}  // namespace fea_detail
