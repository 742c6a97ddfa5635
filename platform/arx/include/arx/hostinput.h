// The host's input queue and command line: what a person types, picks or cancels, in order.
//
// Input items are typed lines, points, picks (an entity or subentity path with the picked point)
// and ESC. At the command prompt a typed line is split into words ("double quotes" keep blanks):
// the first word is the command, the others answer its prompts in order. At a prompt, a whole
// typed line is one answer. When the queue is empty the input source is asked for the next line
// (the program reads standard input or its script); when it has none the input has ended and
// waiting functions return RTCAN. Lines starting with "@" are user actions for a waiting window:
// they go to the user-action handler, never to the command line. A line holding only ESC (the
// character, or "^[" as typed in a script) is ESC.
//
// A refused answer (not a number, not a point, not one of the choices offered) asks again when a
// person types; in script mode it ends the command with its message instead, so that one bad
// line cannot swallow the lines after it. A command that refuses to run at all (no model, no
// results) tells the host so after its own message, with the same effect. Script mode also counts
// the lines that failed and keeps their numbers and texts for the closing report.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "arx/dbsubent.h"

namespace cadhost {

struct InputItem {
  enum Kind { kLine, kWord, kPoint, kPick, kEscape };
  Kind kind = kLine;
  std::string text;             // kLine, kWord
  double point[3] = {0, 0, 0};  // kPoint, kPick
  AcDbFullSubentPath path;      // kPick
};

// Appends to the queue. queueText splits its text at line ends ("\n", "\r\n"), one line each; a line
// holding only ESC (or "^[") is ESC, as when it comes from the input source.
void queueText(const std::string& text);
void queuePoint(double x, double y, double z = 0.0);
void queuePick(const AcDbFullSubentPath& path, double x = 0, double y = 0, double z = 0);
void queueEscape();
// Puts words at the front of the queue, in order (the answers that follow a command name).
void pushFrontWords(const std::vector<std::string>& words);
void clearInput();
std::size_t queuedInputCount();
// The words typed on the running command's own line that it has not read yet (the words at the
// front of the queue): a command with optional answers reads only these, never a further line.
std::size_t queuedWordCount();

// Where lines come from when the queue is empty; returns false when the input has ended.
using InputSource = std::function<bool(std::string& line)>;
void setInputSource(InputSource source);
// Handles a "@..." line; returns true when a window took it. By default the host prints that
// no window is waiting and counts the line as failed.
using UserActionHandler = std::function<bool(const std::string& line)>;
void setUserActionHandler(UserActionHandler handler);

// Prints `prompt` and waits for the next item; nullopt when the input has ended.
std::optional<InputItem> nextInput(const char* prompt);
// The same at the idle "Command:" prompt: no input wait is counted, so a document waiting there is
// quiescent (a modeless window's action line may then start work of its own).
std::optional<InputItem> nextCommandInput(const char* prompt);
// Waits for a pick: RTNORM with the path and point, RTCAN on ESC or end of input, RTNONE for
// an empty line; any other input is refused with a message and asked again.
int getPick(const char* prompt, AcDbFullSubentPath& path, double point[3]);

// Script mode (see above); off by default.
void setScriptMode(bool on);
bool scriptMode();
// Prints `message` for a refused answer and, in script mode, marks the running line as failed:
// true when the caller should end the command (RTERROR) rather than ask again.
bool refuseAnswer(const char* message);
// In script mode, marks the running line as failed because its command refused to run (it has
// shown its own message); the "@" lines meant for the command are then skipped.
void refuseCommand();
// Whether the running line had a refused answer or command; answerRefused only asks,
// takeRefusedAnswer also clears it.
bool answerRefused();
bool takeRefusedAnswer();
// Counts the line of a command that failed or had an answer refused: when the refused answer came
// on a later line (a face key typed for a sheet's pick), that line and its text, else the
// command's own.
void noteFailedCommandLine(const std::string& commandText, int commandNumber);
// Lines that failed so far (unknown or failed commands, refused answers and commands, "@" lines
// that were reported and ignored, and work an application reported failed, such as an analysis
// job).
int failedLines();
// Counts `line` (its text as the command line read it, or what failed, and its number in the
// input, 0 unknown) as failed.
void noteFailedLine(const std::string& line = std::string(), int number = 0);
// The failed lines for a report, in the script's order (by line number, those of unknown number
// last): "line N: TEXT" when the input source numbers its lines, else "TEXT".
std::vector<std::string> failedLineReports();
// Where the number of the line handed last comes from, to the command line or to a waiting
// window (0 or no source: unknown): work that fails is charged to it.
void setLineNumberSource(std::function<int()> source);
int currentLineNumber();

// Number of acedUpdateDisplay calls since start.
int displayUpdates();

}  // namespace cadhost
