#include "frontend.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "signals.h"
#include "windows_command.h"

#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "chart/chart.h"
#include "mfc/afx.h"
#include "mfc/modal_end.h"
#include "waitcmds.h"

namespace cadhost {

// The host's main window: copy-data messages are typed input for the command line.
class FrontEnd::MainWindow : public CWnd {
 public:
  BOOL OnCopyData(CWnd* /*from*/, COPYDATASTRUCT* data) {
    if (!data) return FALSE;
    return adsw_acadMainWnd()->copyData(static_cast<unsigned long>(data->dwData), data->lpData, data->cbData);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FrontEnd::MainWindow, CWnd)
ON_WM_COPYDATA()
END_MESSAGE_MAP()

FrontEnd::FrontEnd(std::istream& in, bool echo, bool interactive, std::function<void(const std::string&)> print)
    : in_(in), echo_(echo), print_(std::move(print)) {
  driver_ = std::make_unique<mfc::ActionLineDriver>([this] { return readLineForWindow(); }, print_);
  driver_->setInteractive(interactive);
}

FrontEnd::~FrontEnd() { uninstall(); }

InputFile::InputFile(int fd, std::string name, bool owned) : fd_(fd), name_(std::move(name)), owned_(owned) {}

InputFile::~InputFile() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

InputFile::int_type InputFile::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!error_.empty()) return traits_type::eof();
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error_ = std::strerror(errno);
    if (got <= 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(*gptr());
  }
}

void FrontEnd::endInput(const std::string& why, int number) {
  inputEnded_ = true;
  print_("\nline " + std::to_string(number) + ": " + why + "\n");
  cadhost::noteFailedLine("(" + why + ")", number);
}

bool FrontEnd::outputGone(bool beforeTheLine) {
  const std::string closed = outputClosed();
  if (closed.empty()) return false;
  endInput("the standard output was closed (" + closed + "): the run ends " + (beforeTheLine ? "before" : "after") +
               " this line",
           lineNumber_);
  return true;
}

bool FrontEnd::readBoundedLine(std::string& text) {
  text.clear();
  if (inputEnded_) return false;
  if (outputGone(false)) return false;  // found while the last line ran
  std::streambuf* input = in_.rdbuf();
  for (int c = input->sbumpc(); c != '\n'; c = input->sbumpc()) {
    if (c == std::char_traits<char>::eof()) {
      in_.setstate(std::ios::eofbit);
      inputEnded_ = true;
      // A line cut short by a failing read is not run: it may not be the line written.
      if (const auto* file = dynamic_cast<const InputFile*>(input); file && !file->error().empty()) {
        endInput(file->name() + " could not be read: " + file->error() + ": the input ends here", lineNumber_ + 1);
        return false;
      }
      return !text.empty();
    }
    if (text.size() == kLongestInputLine) {
      inputEnded_ = true;
      const std::string why = "longer than " + std::to_string(kLongestInputLine) + " bytes: the input ends here";
      print_("\nline " + std::to_string(lineNumber_ + 1) + " is " + why + "\n");
      cadhost::noteFailedLine("(" + why + ")", lineNumber_ + 1);
      return false;
    }
    text.push_back(static_cast<char>(c));
  }
  return true;
}

std::optional<mfc::ActionLine> FrontEnd::readLine() {
  std::string text;
  // A line starting with ';' is a note for the reader of the script (what it checks, a closed
  // form): it is counted, so later line numbers stay those of the file, but it is never input.
  // A signal that ends the host stops it reading: no line after it is run.
  holdWhileEnding();
  while (readBoundedLine(text)) {
    holdWhileEnding();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    ++lineNumber_;
    if (!text.empty() && text.front() == ';') continue;
    if (echo_) print_(text + "\n");
    if (outputGone(true)) return std::nullopt;  // a line whose echo found the output closed is not run
    const std::size_t first = text.find_first_not_of(" \t");
    if (!cadhost::answerRefused() || first == std::string::npos || text[first] != '@')
      return mfc::ActionLine{text, lineNumber_};
    print_("line " + std::to_string(lineNumber_) + ": skipped: its command was refused\n");
  }
  return std::nullopt;
}

std::optional<mfc::ActionLine> FrontEnd::readLineForWindow() {
  std::optional<mfc::ActionLine> next = readLine();
  // A line for the command line is put back, and handed when the command line takes it; the
  // answer to a message box is part of the line that had the box shown.
  const std::size_t first = next ? next->text.find_first_not_of(" \t") : std::string::npos;
  if (first != std::string::npos && next->text[first] == '@' && !driver_->answeringMessageBox())
    handedLineNumber_ = next->number;
  return next;
}

bool FrontEnd::nextHostLine(std::string& line) {
  holdWhileEnding();    // no timer (a job's poll) runs once a signal ends the host
  mfc::pumpMessages();  // windows and timers live on while the command line waits
  // A line the driver read while a window waited, but which was the command line's: also one read
  // by a box the pump above showed.
  std::optional<mfc::ActionLine> next = driver_->takePutBack();
  if (!next) next = readLine();
  if (!next) return false;
  line = next->text;
  handedLineNumber_ = next->number;
  cadhost::clearPrintedText();  // already shown; keep the transcript from growing
  return true;
}

void FrontEnd::install() {
  if (installed_) return;
  mainWindow_ = std::make_unique<MainWindow>();
  mainWindow_->CreateEx(0, "AcadMainWindow", "cadhost", WS_VISIBLE, CRect(0, 0, 1280, 800), nullptr, 0);
  AfxGetApp()->m_pMainWnd = mainWindow_.get();
  previousDriver_ = mfc::installUserDriver(driver_.get());
  mfc::setLogSink([this](const std::string& text) { print_("\n" + text + "\n"); });
  cadhost::setInputSource([this](std::string& line) { return nextHostLine(line); });
  cadhost::setLineNumberSource([this] { return handedLineNumber_; });
  cadhost::setUserActionHandler([this](const std::string& text) {
    return driver_->handleLineWithoutWindow({text, lineNumber_});
  });
  registerWindowsCommand();
  // The outside controls this machine has installed.
  chart::RegisterChartControl();
  driver_->setFallbackWindow(cadhost::currentBrowserTabWindow);
  driver_->setPendingWork(cadhost::pendingWork);
  driver_->setWaitStop([] { return !outputClosed().empty(); });
  driver_->setDrawingCopier(cadhost::copyCurrentDrawing);
  // An "@" line that was reported and ignored fails the script, as a refused command does.
  driver_->setFailedLineSink([](const mfc::ActionLine& line) { cadhost::noteFailedLine(line.text, line.number); });
  mfc::setModalEndListener([this](HWND window, int result) { driver_->onModalEnd(window, result); });
  cadhost::addFrontEndCommands();
  installed_ = true;
}

void FrontEnd::uninstall() {
  if (!installed_) return;
  cadhost::setUserActionHandler(nullptr);
  driver_->setFallbackWindow(nullptr);
  driver_->setPendingWork(nullptr);
  driver_->setWaitStop(nullptr);
  driver_->setDrawingCopier(nullptr);
  driver_->setFailedLineSink(nullptr);
  mfc::setModalEndListener(nullptr);
  cadhost::setInputSource(nullptr);
  cadhost::setLineNumberSource(nullptr);
  mfc::setLogSink(nullptr);
  mfc::installUserDriver(previousDriver_);
  if (AfxGetApp()->m_pMainWnd == mainWindow_.get()) AfxGetApp()->m_pMainWnd = nullptr;
  if (mainWindow_ && mainWindow_->GetSafeHwnd()) mainWindow_->DestroyWindow();
  mainWindow_.reset();
  installed_ = false;
}

}  // namespace cadhost
