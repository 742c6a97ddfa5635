#include "amg/CaeProgress.h"

#include "EngineState.h"

CaeProgress* CaeProgress::GetProgressControl() {
  static CaeProgress control;
  return &control;
}

CaeProgress::ControlFunction CaeProgress::SetControlFunction(ControlFunction function) {
  ControlFunction previous = function_;
  function_ = function;
  return previous;
}

int CaeProgress::DoProgressCommand(int code, void* arg) { return function_ ? function_(code, arg) : 0; }

int CaeProgress::DoProgressCommand(int code, int value) { return DoProgressCommand(code, static_cast<void*>(&value)); }

int CaeProgress::DoProgressCommand(int code, const CaeString& text) {
  CaeString copy(text);  // the function receives a mutable pointer
  return DoProgressCommand(code, static_cast<void*>(&copy));
}

namespace {

// The innermost step under way on this thread, whose text the function hears, and the items its
// loops went through.
thread_local const CaeLongStep* currentStep = nullptr;
thread_local unsigned ticks = 0;

}  // namespace

CaeLongStep::CaeLongStep(const CaeString& what) : what_(what), outer_(currentStep) {
  currentStep = this;
  Go();
}

CaeLongStep::~CaeLongStep() {
  currentStep = outer_;
  if (outer_)
    outer_->Go();
  else
    CaeProgress::GetProgressControl()->DoProgressCommand(CaeProgress::kLongStepEnded, 0);
}

void CaeLongStep::Go() const {
  const CaeLongStep* innermost = currentStep ? currentStep : this;
  CaeProgress::GetProgressControl()->DoProgressCommand(CaeProgress::kLongStep, innermost->what_);
}

void CaeLongStep::Tick() {
  if (currentStep && ++ticks % kTicksPerGo == 0) currentStep->Go();
}

void CaeLongStep::Say(const CaeString& what) {
  what_ = what;
  Go();
}

void amg_state::ResetProgress() { CaeProgress::GetProgressControl()->SetControlFunction(nullptr); }
