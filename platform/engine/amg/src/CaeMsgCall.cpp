/*
 * Turns a message code and its string arguments into text, then delivers it by level to a
 * replaceable routine or to stderr. TextOf picks the text in order: the override routine, then the
 * engine's table expanded by Format, then a generic "Message 0x…" line with the arguments
 * appended. Deliver filters on a 32-bit level mask, but level 2 always passes, and Message throws
 * CaeExcept after delivering a level-2 message. The routine, the override and the mask are
 * process-wide atomics, and amg_state::ResetMessages restores all three.
 */
#include "amg/CaeMsgCall.h"

#include <atomic>
#include <cstdio>

#include "EngineState.h"
#include "amg/CaeExcept.h"

namespace {

// Both the starting value of the mask and the value ResetMessages restores; bit n enables level n.
constexpr std::uint32_t kDefaultLevels = 0xfu;  // levels 0 to 3

// Null means Deliver writes to stderr. SetMsgRoutine swaps it atomically and returns the previous
// routine so a caller can put it back.
std::atomic<CaeMsgCall::Routine> routine{nullptr};
std::atomic<CaeMsgTxt::OverrideRoutine> textOverride{nullptr};
std::atomic<std::uint32_t> levels{kDefaultLevels};

// Bounds the shifts below: shifting a 32-bit value by 32 or more is undefined, so an out-of-range
// level is ignored by Set and Clear and reads as unset.
bool ValidLevel(int level) { return level >= 0 && level < 32; }

// Maps a 1-based insert number to the list: %2 with three arguments gives item 1, while %4 with
// three gives null, and Format then drops the insert.
const CaeString* Argument(const CaeArray<CaeString>* args, int number) {
  if (!args || number < 1 || number > args->Count()) return nullptr;
  return args->ItemAt(number - 1);
}

// Reads an insert number of one or two digits at text[i]; advances i past it and past a "!fmt!"
// that follows.
int ReadInsertNumber(const char* text, std::size_t& i) {
  // Format calls this only when text[i] is a digit from 1 to 9. A following digit joins it, so
  // "%12" reads 12 rather than %1 followed by '2'.
  int number = text[i] - '0';
  ++i;
  if (text[i] >= '0' && text[i] <= '9') {
    number = number * 10 + (text[i] - '0');
    ++i;
  }
  // A !fmt! suffix is skipped, not applied, so the argument goes in as its plain text. Without a
  // closing '!', i stays on the '!' and Format copies it literally.
  if (text[i] == '!') {
    std::size_t close = i + 1;
    while (text[close] && text[close] != '!') ++close;
    if (text[close] == '!') i = close + 1;
  }
  return number;
}

void Deliver(int level, const CaeString& text) {
  // Level 2 bypasses the mask, so errors are reported even after bit 2 is cleared.
  if (level != 2 && !CaeMsgCall::IsMsgLevelSet(level)) return;
  if (CaeMsgCall::Routine current = routine.load()) {
    current(level, text);
    return;
  }
  std::fprintf(stderr, "[engine message, level %d] %s\n", level, text.Text());
}

}  // namespace

// Walks the pattern once. Plain characters and a trailing lone '%' are copied, %digits inserts an
// argument, %0 ends the text, and %n, %r and %t give CRLF, CR and tab. For example, "Could not
// move %1 to %2." with {a, b} gives "Could not move a to b.".
CaeString CaeMsgTxt::Format(const char* pattern, const CaeArray<CaeString>* args) {
  CaeString out;
  if (!pattern) return out;
  for (std::size_t i = 0; pattern[i];) {
    char c = pattern[i];
    if (c != '%' || !pattern[i + 1]) {
      out += c;
      ++i;
      continue;
    }
    char next = pattern[i + 1];
    if (next >= '1' && next <= '9') {
      i += 1;
      int number = ReadInsertNumber(pattern, i);
      if (const CaeString* arg = Argument(args, number)) out += *arg;
      continue;
    }
    i += 2;
    switch (next) {
      // Anything after %0 in the pattern is dropped.
      case '0': return out;
      case 'n': out += "\r\n"; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: out += next; break;  // "%%", "%.", "%!" and any other escaped character
    }
  }
  return out;
}

// Returns the previous override so a caller can restore it.
CaeMsgTxt::OverrideRoutine CaeMsgTxt::SetOverrideMsgRtn(OverrideRoutine routineIn) {
  return textOverride.exchange(routineIn);
}

CaeMsgTxt::OverrideRoutine CaeMsgTxt::GetOverrideMsgRtn() { return textOverride.load(); }

namespace {

// The override's text, unless it has none for the code: then the engine's own, so that no message
// the engine knows ever reaches the routine empty.
CaeString TextOf(std::uint32_t code, const CaeArray<CaeString>* args) {
  if (CaeMsgTxt::OverrideRoutine current = textOverride.load()) {
    CaeString text = current(code, args);
    if (!text.IsEmpty()) return text;
  }
  if (const char* pattern = CaeMsgTxt::TableText(code)) return CaeMsgTxt::Format(pattern, args);
  // Last resort for a code that neither source knows: a code 0x1234 with {x, y} gives "Message
  // 0x00001234 x y".
  CaeString text = CaeString::Format("Message 0x%08x", static_cast<unsigned>(code));
  for (int i = 0; args && i < args->Count(); ++i) text += " " + (*args)[i];
  return text;
}

}  // namespace

CaeString CaeMsgTxt::GetMessage(std::uint32_t code) { return TextOf(code, nullptr); }

CaeString CaeMsgTxt::GetMessage(std::uint32_t code, const CaeArray<CaeString>& args) { return TextOf(code, &args); }

CaeMsgCall::Routine CaeMsgCall::SetMsgRoutine(Routine routineIn) { return routine.exchange(routineIn); }

void CaeMsgCall::SetMsgLevel(int level) {
  if (ValidLevel(level)) levels.fetch_or(1u << level);
}

void CaeMsgCall::ClearMsgLevel(int level) {
  if (ValidLevel(level)) levels.fetch_and(~(1u << level));
}

bool CaeMsgCall::IsMsgLevelSet(int level) { return ValidLevel(level) && (levels.load() >> level) & 1u; }

void CaeMsgCall::Message(int level, std::uint32_t code) {
  CaeArray<CaeString> none;
  Message(level, code, none);
}

void CaeMsgCall::Message(int level, std::uint32_t code, std::initializer_list<CaeString> args) {
  Message(level, code, CaeArray<CaeString>(args));
}

void CaeMsgCall::Message(int level, std::uint32_t code, const CaeArray<CaeString>& args) {
  // An empty array is passed as null, so TextOf treats it as no arguments.
  CaeString text = TextOf(code, args.Count() ? &args : nullptr);
  Deliver(level, text);
  // The throw follows delivery, so the routine sees the text before the caller unwinds.
  if (level == 2) throw CaeExcept(text, code);
}

// Unlike Message at level 2, this delivers without throwing.
void CaeMsgCall::Error(std::uint32_t code) { Deliver(2, TextOf(code, nullptr)); }

// Level 0 still goes through the mask, so clearing bit 0 silences these.
void CaeMsgCall::Info(std::uint32_t id) { Deliver(0, TextOf(id, nullptr)); }

void CaeMsgCall::GeneralError(const char* sourceFile, int line) {
  // The file and line become %1 and %2 of the general-error text; Message throws here at level 2.
  Message(2, kCaeMsgGeneralError, {CaeString(sourceFile), CaeString::FromInt(line)});
  throw CaeExcept(CaeMsgTxt::GetMessage(kCaeMsgGeneralError), kCaeMsgGeneralError);  // not reached
}

void CaeMsgCall::GeneralError(const char* sourceFile, int line, const CaeString& values) {
  CaeArray<CaeString> args;
  args.Append(CaeString(sourceFile));
  args.Append(CaeString::FromInt(line));
  CaeString text = TextOf(kCaeMsgGeneralError, &args);
  if (!text.View().ends_with('\n')) text += "\r\n";  // an override text may end without one
  // The extra values go on their own line after the general text.
  text += values + "\r\n";
  Deliver(2, text);
  throw CaeExcept(text, kCaeMsgGeneralError);
}

// Only resets the shared settings; it does not call the routine being dropped.
void amg_state::ResetMessages() {
  routine.store(nullptr);
  textOverride.store(nullptr);
  levels.store(kDefaultLevels);
}
