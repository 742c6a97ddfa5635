// The host program's front end in the windowing toolkit: the host's main window (which receives
// copy-data messages and hands them to the command line as typed input) and the "@" action-line
// driver, which acts for the user on whatever window waits (dialogs, message boxes, file dialogs,
// popup menus). Lines come from one reader shared by the command line and the driver, so script
// line numbers in reports are the file's own. After a refused answer or a command that refused
// to run, the "@" lines that follow were meant for that command: they are skipped, so that they
// cannot act on whatever window waits next.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>

#include "mfc/action_lines.h"

namespace cadhost {

// The host's input read from a file descriptor (a script, the standard input). A read that fails
// ends the input as its end does, and keeps the system's reason, which the front end reports
// ("Input/output error"): a file that fails is never taken for one that ended.
class InputFile : public std::streambuf {
 public:
  // `name` says what the input is in a report ("the script \"plan.scr\"", "the standard input");
  // the descriptor is closed when this goes if `owned`.
  InputFile(int fd, std::string name, bool owned);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  const std::string& name() const { return name_; }
  // Why a read failed; empty while none has.
  const std::string& error() const { return error_; }

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::string name_;
  bool owned_;
  std::string error_;
  char buffer_[1 << 16];
};

// The longest input line read, in bytes without its line end. A longer line ends the input there:
// it is no line of a script, and an endless one (a device) would otherwise fill the memory.
inline constexpr std::size_t kLongestInputLine = 65536;

class FrontEnd {
 public:
  // `in` gives the input lines (an InputFile's read that fails ends them with a failed line that
  // says why); `echo` repeats each line read on the output (scripts and pipes); `print` shows text.
  // Once the host's output is closed (outputClosed in signals.h), no further line is read.
  FrontEnd(std::istream& in, bool echo, bool interactive, std::function<void(const std::string&)> print);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Creates the main window (the application's main window), installs the user driver, the
  // command line's input source and "@" line handler, and the toolkit's log output.
  void install();
  // Undoes install(): the previous driver, no main window, the command line's defaults.
  void uninstall();

 private:
  std::optional<mfc::ActionLine> readLine();
  // The next line of the input, at most kLongestInputLine bytes; false at the end of the input, or
  // when the line is longer, the input cannot be read or the output was closed (each told of, and
  // a failed line).
  bool readBoundedLine(std::string& text);
  // Ends the input for `why`, told of and noted as the failed line `number`.
  void endInput(const std::string& why, int number);
  // Whether the host's output was closed; the input then ends there, told of at the line read
  // last, which ran unless the output was found closed `beforeTheLine` (its echo).
  bool outputGone(bool beforeTheLine);
  // The next line for a waiting window: an "@" line is handed to it at once, unless it answers a
  // message box.
  std::optional<mfc::ActionLine> readLineForWindow();
  bool nextHostLine(std::string& line);

  std::istream& in_;
  bool inputEnded_ = false;  // at its end, or at a line over kLongestInputLine
  bool echo_;
  std::function<void(const std::string&)> print_;
  int lineNumber_ = 0;
  // Of the line handed last, to the command line or to a waiting window: work that fails is
  // charged to it (a mesh made by a sheet's OK, not the command that opened the sheet).
  int handedLineNumber_ = 0;
  std::unique_ptr<mfc::ActionLineDriver> driver_;
  mfc::UserDriver* previousDriver_ = nullptr;
  class MainWindow;
  std::unique_ptr<MainWindow> mainWindow_;
  bool installed_ = false;
};

}  // namespace cadhost
