#include "amg/CaeProgress.h"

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
  if (!OnFunctionThread() || !currentStep || ++ticks % kTicksPerGo != 0) return;
  currentStep->Go();
}

void amg_state::ResetProgress() { CaeProgress::GetProgressControl()->SetControlFunction(nullptr); }
