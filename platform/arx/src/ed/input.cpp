/*
 * Holds the host's single input queue and turns it into answers for commands and for the acedGet*
 * functions. Text, points, picks and ESC are queued by the queue functions and by
 * AcadMainWindow::copyData. When the queue runs dry, takeInput pulls one line from the installed
 * source, records it with its line number and splits it into items. Lines starting with @ go to
 * the user-action handler instead of a command. In script mode refuseAnswer marks the running
 * command as failed, and noteFailedLine collects the failed lines in script order for the closing
 * report.
 */
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/hostinput.h"
#include "host_internal.h"
#include "kestrum/text.h"
#include "text_util.h"

namespace {

struct NumberedLine {
  int number = 0;  // 0: unknown
  std::string text;
};

// Shared by every function here through input(). waiting is the depth of nested nextInput calls,
// displayUpdates counts acedUpdateDisplay calls, and refusedAnswer stays set until
// takeRefusedAnswer clears it.
struct InputState {
  std::deque<cadhost::InputItem> queue;
  cadhost::InputSource source;
  cadhost::UserActionHandler userAction;
  int waiting = 0;
  int displayUpdates = 0;
  bool scriptMode = false;
  bool refusedAnswer = false;
  // The line read last from the source, and the one whose answer was refused: the closing report
  // names the line that held the bad answer, not the command that asked for it.
  NumberedLine lastLine;
  NumberedLine refusedLine;
  int failedLines = 0;
  std::vector<std::pair<int, std::string>> failedReports;  // by line number (0: unknown), then as noted
  std::function<int()> lineNumber;
};

InputState& input() {
  static auto* instance = new InputState();
  return *instance;
}

// False when no source is installed or the source gives no line.
bool takeFromSource(std::string& line) { return input().source && input().source(line); }

// Hands "@" lines to the waiting window; true when the item was such a line (and is consumed).
bool isUserAction(const cadhost::InputItem& item) {
  // Only a whole line starting with @ counts; words split from a line never do. The line is
  // consumed even when no handler takes it, and it is then noted as a failed line.
  if (item.kind != cadhost::InputItem::kLine || item.text.empty() || item.text[0] != '@') return false;
  bool taken = input().userAction && input().userAction(item.text);
  if (!taken) {
    acutPrintf("\nNo window is waiting for user actions; ignored: %s\n", item.text.c_str());
    cadhost::noteFailedLine(item.text, cadhost::currentLineNumber());
  }
  return true;
}

// ESC on a line of its own: the character, or the caret notation a script can hold.
bool isEscapeLine(const std::string& line) {
  // Surrounding blanks are ignored, so a line of "  ^[  " is ESC as well.
  std::string_view text = kestrum::Trim(line);
  return text == "\x1b" || text == "^[";
}

// Raises the wait depth for the length of a nextInput call and lowers it on exit, even when an
// exception passes; copyData queues ESC only while the depth is above zero.
struct WaitScope {
  WaitScope() { ++input().waiting; }
  ~WaitScope() { --input().waiting; }
};

enum class Answer { kValue, kNone, kCancel, kRetry };

// One answer as text, for the typed-value functions.
Answer nextTextAnswer(const char* prompt, std::string& text, cadhost::InputItem* item = nullptr) {
  std::optional<cadhost::InputItem> next = cadhost::nextInput(prompt);
  if (!next || next->kind == cadhost::InputItem::kEscape) return Answer::kCancel;
  if (item) *item = *next;
  if (next->kind == cadhost::InputItem::kLine || next->kind == cadhost::InputItem::kWord) {
    text = next->text;
    return kestrum::Trim(text).empty() ? Answer::kNone : Answer::kValue;
  }
  return item ? Answer::kValue : Answer::kRetry;
}

}  // namespace

namespace cadhost {

// Splits at each newline into one item per line and drops a trailing CR: "LINE\r\n0,0" gives LINE
// and 0,0. A final newline adds no empty item, because the loop stops once start reaches the end,
// yet "\n" alone gives one empty line and "" gives nothing.
void queueText(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    InputItem item;
    item.text = line;
    // An ESC line becomes an escape item with no text.
    if (isEscapeLine(line)) {
      item.kind = InputItem::kEscape;
      item.text.clear();
    }
    input().queue.push_back(item);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void queuePoint(double x, double y, double z) {
  InputItem item;
  item.kind = InputItem::kPoint;
  item.point[0] = x, item.point[1] = y, item.point[2] = z;
  input().queue.push_back(item);
}

void queuePick(const AcDbFullSubentPath& path, double x, double y, double z) {
  InputItem item;
  item.kind = InputItem::kPick;
  item.path = path;
  item.point[0] = x, item.point[1] = y, item.point[2] = z;
  input().queue.push_back(item);
}

void queueEscape() {
  InputItem item;
  item.kind = InputItem::kEscape;
  input().queue.push_back(item);
}

// Walks the words backwards so that, pushed to the front one at a time, they come out in their own
// order ahead of what was queued: {A, B} before C gives A, B, C.
void pushFrontWords(const std::vector<std::string>& words) {
  for (auto it = words.rbegin(); it != words.rend(); ++it) {
    InputItem item;
    item.kind = InputItem::kWord;
    item.text = *it;
    input().queue.push_front(item);
  }
}

void clearInput() { input().queue.clear(); }
std::size_t queuedInputCount() { return input().queue.size(); }
// Counts only the words at the front, stopping at the first item of another kind.
std::size_t queuedWordCount() {
  std::size_t count = 0;
  for (const InputItem& item : input().queue) {
    if (item.kind != InputItem::kWord) break;
    ++count;
  }
  return count;
}
void setInputSource(InputSource source) { input().source = std::move(source); }
void setUserActionHandler(UserActionHandler handler) { input().userAction = std::move(handler); }
int inputWaitDepth() { return input().waiting; }

void setScriptMode(bool on) { input().scriptMode = on; }
bool scriptMode() { return input().scriptMode; }

// Prints the message either way. Interactively it returns false so the caller asks again; in
// script mode it marks the answer refused and returns true so the caller ends the command.
bool refuseAnswer(const char* message) {
  acutPrintf("%s", message);
  if (!input().scriptMode) return false;
  acutPrintf("The command ends here.\n");
  input().refusedAnswer = true;
  // Only an answer the command line read: one an "@" line gave a window is charged to the command.
  const NumberedLine& last = input().lastLine;
  input().refusedLine = last.number == currentLineNumber() ? last : NumberedLine{};
  return true;
}

// Records a refusal with no message and no line, and only in script mode.
void refuseCommand() {
  if (input().scriptMode) input().refusedAnswer = true;
}

bool answerRefused() { return input().refusedAnswer; }

int failedLines() { return input().failedLines; }

// A blank line is reported as (no text). Reports stay sorted by line number, and upper_bound puts
// a new report after any with the same key, so equal numbers keep the order in which they were
// noted: lines noted as 7, then 3, then unknown list as 3, 7, unknown.
void noteFailedLine(const std::string& line, int number) {
  ++input().failedLines;
  const std::string text = kestrum::Trim(line).empty() ? std::string("(no text)") : std::string(kestrum::Trim(line));
  // Work is noted failed when it ends, maybe after later lines failed: keep the script's order.
  // A line of unknown number goes last.
  const int key = number > 0 ? number : std::numeric_limits<int>::max();
  auto& reports = input().failedReports;
  const auto after =
      std::upper_bound(reports.begin(), reports.end(), key,
                       [](int wanted, const std::pair<int, std::string>& report) { return wanted < report.first; });
  reports.insert(after, {key, number > 0 ? "line " + std::to_string(number) + ": " + text : text});
}

std::vector<std::string> failedLineReports() {
  std::vector<std::string> texts;
  for (const auto& report : input().failedReports) texts.push_back(report.second);
  return texts;
}

void setLineNumberSource(std::function<int()> source) { input().lineNumber = std::move(source); }

int currentLineNumber() { return input().lineNumber ? input().lineNumber() : 0; }

// Reads and clears the refusal in one step, so each refusal is taken only once; the refused line
// is cleared along with it.
bool takeRefusedAnswer() {
  bool refused = input().refusedAnswer;
  input().refusedAnswer = false;
  input().refusedLine = {};
  return refused;
}

void noteFailedCommandLine(const std::string& commandText, int commandNumber) {
  const NumberedLine refused = input().refusedLine;
  if (refused.number > 0 && refused.number != commandNumber)
    noteFailedLine(refused.text, refused.number);
  else
    noteFailedLine(commandText, commandNumber);
}
int displayUpdates() { return input().displayUpdates; }

namespace {

// Prints the prompt, then takes the front item, pulling one line from the source only when the
// queue is empty. An empty source line is queued as a lone newline because queueText of "" queues
// nothing; that way it arrives as one empty line, which is Enter. nullopt means neither the queue
// nor the source gave anything.
std::optional<InputItem> takeInput(const char* prompt) {
  if (prompt && *prompt) acutPrintf("%s", prompt);
  while (true) {
    if (input().queue.empty()) {
      // The source may also deliver input of its own (copy-data sent while we wait).
      std::string line;
      bool gotLine = takeFromSource(line);
      if (gotLine) {
        // Kept with its number so that refuseAnswer can charge a bad answer to this line.
        input().lastLine = {currentLineNumber(), line};
        queueText(line.empty() ? std::string("\n") : line);
      }
      if (input().queue.empty()) return std::nullopt;
    }
    InputItem item = input().queue.front();
    input().queue.pop_front();
    if (isUserAction(item)) {
      // A user-action line answers no prompt, so the prompt is shown again and the next item is
      // taken.
      if (prompt && *prompt) acutPrintf("%s", prompt);
      continue;
    }
    // Answers split from a typed line show after their prompt, as if typed there.
    if (item.kind == InputItem::kWord && prompt && *prompt) acutPrintf("%s\n", item.text.c_str());
    if (item.kind == InputItem::kEscape && prompt && *prompt) acutPrintf("*Cancel*\n");
    return item;
  }
}

}  // namespace

// Only this entry point counts as waiting; nextCommandInput reads the same queue without raising
// the depth.
std::optional<InputItem> nextInput(const char* prompt) {
  WaitScope waiting;
  return takeInput(prompt);
}

std::optional<InputItem> nextCommandInput(const char* prompt) { return takeInput(prompt); }

// A pick fills path and point. A blank line or word gives RTNONE, ESC or end of input gives RTCAN,
// and anything else is refused and, interactively, asked for again.
int getPick(const char* prompt, AcDbFullSubentPath& path, double point[3]) {
  while (true) {
    std::optional<InputItem> item = nextInput(prompt);
    if (!item || item->kind == InputItem::kEscape) return RTCAN;
    if (item->kind == InputItem::kPick) {
      path = item->path;
      for (int i = 0; i < 3; ++i) point[i] = item->point[i];
      return RTNORM;
    }
    if ((item->kind == InputItem::kLine || item->kind == InputItem::kWord) && kestrum::Trim(item->text).empty())
      return RTNONE;
    if (refuseAnswer("\nSelect an object.\n")) return RTERROR;
  }
}

}  // namespace cadhost

// ---- the acedGet* functions ------------------------------------------------------------------

int acedGetPoint(const ads_point, const char* prompt, ads_point result) {
  // A queued point or pick gives its coordinates directly, text is parsed by parsePoint, and a
  // blank answer is RTNONE.
  while (true) {
    std::string text;
    cadhost::InputItem item;
    Answer answer = nextTextAnswer(prompt, text, &item);
    if (answer == Answer::kCancel) return RTCAN;
    if (answer == Answer::kNone) return RTNONE;
    if (item.kind == cadhost::InputItem::kPoint || item.kind == cadhost::InputItem::kPick) {
      for (int i = 0; i < 3; ++i) result[i] = item.point[i];
      return RTNORM;
    }
    double point[3];
    if (cadhost::parsePoint(kestrum::Trim(text), point)) {
      for (int i = 0; i < 3; ++i) result[i] = point[i];
      return RTNORM;
    }
    if (cadhost::refuseAnswer("\nInvalid point.\n")) return RTERROR;
  }
}

int acedGetInt(const char* prompt, int* result) {
  while (true) {
    std::string text;
    Answer answer = nextTextAnswer(prompt, text);
    if (answer == Answer::kCancel) return RTCAN;
    if (answer == Answer::kNone) return RTNONE;
    int value = 0;
    // The value must fit in 16 bits: 32767 is taken and 40000 is refused.
    if (answer == Answer::kValue && cadhost::parseInt(text, value) && value >= -32768 && value <= 32767) {
      if (result) *result = value;
      return RTNORM;
    }
    if (cadhost::refuseAnswer("\nRequires an integer value.\n")) return RTERROR;
  }
}

int acedGetReal(const char* prompt, ads_real* result) {
  while (true) {
    std::string text;
    Answer answer = nextTextAnswer(prompt, text);
    if (answer == Answer::kCancel) return RTCAN;
    if (answer == Answer::kNone) return RTNONE;
    double value = 0;
    // With a null result the answer is still read and checked.
    if (answer == Answer::kValue && cadhost::parseReal(text, value)) {
      if (result) *result = value;
      return RTNORM;
    }
    if (cadhost::refuseAnswer("\nRequires numeric value.\n")) return RTERROR;
  }
}

int acedGetString(int cronly, const char* prompt, char* result, std::size_t bufferSize) {
  (void)cronly;  // input is already split into answers
  // A blank answer is copied as text with RTNORM, not RTNONE; callers such as askText trim it and
  // decide.
  if (!result || bufferSize == 0) return RTERROR;
  while (true) {
    std::string text;
    Answer answer = nextTextAnswer(prompt, text);
    if (answer == Answer::kCancel) return RTCAN;
    if (answer == Answer::kRetry) {
      if (cadhost::refuseAnswer("\nRequires a text answer.\n")) return RTERROR;
      continue;
    }
    // The answer and its terminating null must fit: with a 133-byte buffer, 132 characters pass
    // and 133 end the command with RTERROR, even interactively.
    if (text.size() >= bufferSize) {
      cadhost::refuseAnswer("\nThe answer is too long.\n");
      return RTERROR;
    }
    std::memcpy(result, text.c_str(), text.size() + 1);
    return RTNORM;
  }
}

// Callers of this form get a buffer size of 133 bytes.
int acedGetString(int cronly, const char* prompt, char* result) { return acedGetString(cronly, prompt, result, 133); }

// Only counts; the count is read back through displayUpdates.
void acedUpdateDisplay() { ++input().displayUpdates; }

// ---- the main window --------------------------------------------------------------------------

bool AcadMainWindow::copyData(unsigned long dwData, const void* data, unsigned long byteCount) {
  // Only data kind 1 is accepted; null data with a nonzero count is rejected.
  if (dwData != 1 || (!data && byteCount)) return false;
  const char* bytes = static_cast<const char*>(data);
  // The text stops at the first null within byteCount.
  std::string text(bytes, strnlen(bytes, byteCount));
  std::string typed;
  // ESC characters split the text: what came before is queued as lines, then the escape. "abc",
  // ESC, "def" received while a prompt waits queues abc, an escape, then def.
  for (char c : text) {
    if (c != '\x1b') {
      typed += c;
      continue;
    }
    if (!typed.empty()) cadhost::queueText(typed), typed.clear();
    if (input().waiting > 0) cadhost::queueEscape();  // nothing waits: ESC has nothing to cancel
  }
  if (!typed.empty()) cadhost::queueText(typed);
  return true;
}

// One window for the process, made on the first call.
AcadMainWindow* adsw_acadMainWnd() {
  static AcadMainWindow window;
  return &window;
}
