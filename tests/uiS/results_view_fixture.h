// The results display the results pages read and show models in: the engine's state with its
// interface and a display window, current while the object lives.
#pragma once

#include "fea/FerState.h"
#include "fev/FerWndOGLDisp.h"

namespace uistest {

class ResultsDisplay {
 public:
  ResultsDisplay() {
    FerState::SetState(&state_);
    state_.SetInterface(&interface_);
    FerDisplay::SetCurrent(&display_);
  }
  ~ResultsDisplay() {
    FerDisplay::UnSetCurrent(&display_);
    FerState::SetState(nullptr);
  }
  ResultsDisplay(const ResultsDisplay&) = delete;
  ResultsDisplay& operator=(const ResultsDisplay&) = delete;

 private:
  CaeFerInterface interface_;
  FerState state_;
  FerWndOGLDisp display_;
};

}  // namespace uistest
