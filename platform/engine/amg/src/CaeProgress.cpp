#include "amg/CaeProgress.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "EngineState.h"

CaeProgress* CaeProgress::GetProgressControl() {
  static CaeProgress control;
  return &control;
}

CaeProgress::ControlFunction CaeProgress::SetControlFunction(ControlFunction function) {
  ControlFunction previous = function_;
  function_ = function;
  functionThread_ = std::this_thread::get_id();
  return previous;
}

int CaeProgress::DoProgressCommand(int code, void* arg) { return function_ ? function_(code, arg) : 0; }

int CaeProgress::DoProgressCommand(int code, int value) { return DoProgressCommand(code, static_cast<void*>(&value)); }

int CaeProgress::DoProgressCommand(int code, const CaeString& text) {
  CaeString copy(text);  // the function receives a mutable pointer
  return DoProgressCommand(code, static_cast<void*>(&copy));
}

namespace {

// The innermost step under way on the function's thread, whose text the function hears, and the
// items its loops went through. Only the function's thread touches them (a thread_local would do
// the same, but sanitizers' leak checks trip over thread-local data of a library loaded at run time).
const CaeLongStep* currentStep = nullptr;
unsigned ticks = 0;

bool OnFunctionThread() { return CaeProgress::GetProgressControl()->OnFunctionThread(); }

// The stoppable runs under way, by thread. A tick off the function's thread looks at them only
// while there is one, and then once per CaeStoppableRun::kTicksPerLook ticks of all such threads:
// the loops of other runs pay one relaxed load per item.
struct StoppableRuns {
  std::mutex mutex;
  std::vector<std::pair<std::thread::id, const std::atomic<bool>*>> runs;
  std::atomic<unsigned> count{0};
  std::atomic<unsigned> ticks{0};
};

StoppableRuns& Stoppable() {
  static auto* runs = new StoppableRuns();  // never destroyed: a worker may tick while the process ends
  return *runs;
}

// Throws CaeRunStopped when this thread runs a stoppable run that was told to stop.
void StopIfAsked() {
  StoppableRuns& stoppable = Stoppable();
  if (stoppable.count.load(std::memory_order_relaxed) == 0) return;
  if (stoppable.ticks.fetch_add(1, std::memory_order_relaxed) % CaeStoppableRun::kTicksPerLook != 0) return;
  bool stop = false;
  {
    const std::lock_guard lock(stoppable.mutex);
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& [thread, flag] : stoppable.runs)
      if (thread == self && flag->load()) stop = true;
  }
  if (stop) throw CaeRunStopped{};
}

}  // namespace

CaeLongStep::CaeLongStep(const CaeString& what)
    : what_(what), live_(OnFunctionThread()), outer_(live_ ? currentStep : nullptr) {
  if (!live_) return;
  currentStep = this;
  Go();
}

CaeLongStep::~CaeLongStep() {
  if (!live_) return;
  currentStep = outer_;
  if (outer_)
    outer_->Go();
  else
    CaeProgress::GetProgressControl()->DoProgressCommand(CaeProgress::kLongStepEnded, 0);
}

void CaeLongStep::Go() const {
  if (!live_ || !OnFunctionThread()) return;
  const CaeLongStep* innermost = currentStep ? currentStep : this;
  CaeProgress::GetProgressControl()->DoProgressCommand(CaeProgress::kLongStep, innermost->what_);
}

void CaeLongStep::Tick() {
  if (!OnFunctionThread()) return StopIfAsked();
  if (!currentStep || ++ticks % kTicksPerGo != 0) return;
  currentStep->Go();
}

CaeStoppableRun::CaeStoppableRun(const std::atomic<bool>& stop) : thread_(std::this_thread::get_id()), stop_(&stop) {
  StoppableRuns& stoppable = Stoppable();
  const std::lock_guard lock(stoppable.mutex);
  stoppable.runs.emplace_back(thread_, stop_);
  stoppable.count = static_cast<unsigned>(stoppable.runs.size());
}

CaeStoppableRun::~CaeStoppableRun() {
  StoppableRuns& stoppable = Stoppable();
  const std::lock_guard lock(stoppable.mutex);
  auto& runs = stoppable.runs;
  runs.erase(std::remove(runs.begin(), runs.end(), std::make_pair(thread_, stop_)), runs.end());
  stoppable.count = static_cast<unsigned>(runs.size());
}

void amg_state::ResetProgress() { CaeProgress::GetProgressControl()->SetControlFunction(nullptr); }
