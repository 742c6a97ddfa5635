// The engine's messages during a fuzz run. Without a routine each goes to the standard error
// stream, and a reader reports every line it refuses: millions of inputs would write gigabytes of
// log. A target installs this routine instead; it counts them and keeps the last for its checks.
#pragma once
#include <string>

#include "amg/CaeMsgCall.h"

namespace kestrum::fuzz {

struct EngineMessages {
  int count = 0;
  std::string last;
};

inline EngineMessages& Heard() {
  static EngineMessages heard;
  return heard;
}

inline void KeepEngineMessage(int, const CaeString& text) {
  ++Heard().count;
  Heard().last = text.Str();
}

// Installs the routine (once) and forgets what was heard before.
inline void HearEngineMessages() {
  static const bool installed = (CaeMsgCall::SetMsgRoutine(KeepEngineMessage), true);
  (void)installed;
  Heard() = {};
}

}  // namespace kestrum::fuzz
