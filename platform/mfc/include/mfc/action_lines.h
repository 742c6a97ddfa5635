// The "@" action lines: the user driver of the host program's front end (its script or its
// terminal). When a window waits, the driver reads lines and acts on that window:
//   @set ID TEXT        types TEXT into an edit, the edit part of a combo, or a slider position
//   @select ID TEXT     chooses a combo or list entry, a list-control row, a tree item, a tab
//   @check ID on|off    sets a check box or radio button; "@check ID ENTRY on|off" ticks a
//                       line of a check list
//   @click ID           clicks a button; on a message box IDOK IDCANCEL IDYES IDNO IDABORT
//                       IDRETRY IDIGNORE answer it
//   @menu TEXT          picks the item of the tracked popup menu or the window's menu
//   @file PATH|cancel   answers a file dialog
//   @show [ID]          prints the waiting window (or box, dialog, menu) as text, each control
//                       with its id and name; with ID, only that control of the window
//   @dblclick ID ITEM   double-clicks a tree item (a label or a path "A/B")
//   @rclick ID ITEM     presses the right button on a tree item (a popup menu then waits)
//   @key ID KEY         presses and releases Delete, Enter, Escape or a key number on a control
//   @edit ID ITEM TEXT  edits a tree item's label to TEXT; without TEXT the edit is cancelled
//   @drag ID ITEM TARGET  drags a tree item onto another
//   @spin ID up|down    presses an up-down control's up or down arrow once
//   @mouse ID down|move|up|dblclick X Y [shift]
//                       mouse input on a hosted control at (X, Y) of its client pixels; ID 0 is
//                       the window itself (the left button's messages: a drag, a double-click)
//   @window TITLE       the visible top-level window the next lines act on while no modal
//                       window waits (until it is destroyed or another is chosen)
//   @png TITLE FILE     writes the picture of the window of that title (or of the first control
//                       in it that draws one) as a PNG file
//   @savecopy FILE      has the host write a copy of its current drawing to FILE, whatever waits
//                       (the window is not touched; the drawing keeps its name and changes)
//   @wait [SECONDS]     lets timers and posted messages run for SECONDS (0.5 is half a second) of the toolkit's
//                       clock (the test clock moves step by step), asking the host for its pending
//                       work as it goes; bare, until the host reports no pending work (a run under
//                       way); both as its WAIT does
// A property sheet's tab strip is IDC_SHEET_TABS ("@select IDC_SHEET_TABS Units").
// An ITEM with blanks is written in double quotes ("@edit IDC_EXPLORER_TREE \"Load Set 1\" Loads").
// IDs are numbers or names the resource modules define. TEXT runs to the end of the line; double
// quotes around it are removed. A line naming a control the window lacks, one that does not fit
// what waits, or an "@" line when nothing waits, is reported as "line N: ..." and ignored; it is
// a failed line, which the host hears of through setFailedLineSink.
// A line that is not an "@" line while a window waits is put back for the host, and the window is
// cancelled; so is the end of the input.
// A busy window (a progress dialog while a solver runs) takes the next line only when it is
// "@click ID" of one of its own enabled controls (its Cancel) or "@wait SECONDS" (the work goes on
// meanwhile); any other "@" line is kept for the window that waits next, unread by the busy one. After an act the
// window handles its messages before the next line is read.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "mfc/driver.h"

namespace mfc {

struct ActionLine {
  std::string text;
  int number = 0;
};

class ActionLineDriver : public UserDriver {
 public:
  // `next` gives the host's next input line (nothing at the end); `print` shows output.
  ActionLineDriver(std::function<std::optional<ActionLine>()> next, std::function<void(const std::string&)> print);

  // Interactive use prints the waiting window before reading each line.
  void setInteractive(bool interactive) { interactive_ = interactive; }
  // The host calls this for every line it reads while no modal window waits. An "@" line acts
  // on the newest visible modeless dialog (a pick panel, the guide), else on the fallback
  // window, whose messages are then handled, or, when there is neither, is reported and
  // ignored; either way it returns true. Any other line is the host's (returns false).
  bool handleLineWithoutWindow(const ActionLine& line);
  // The window "@" lines act on when no modeless dialog waits (the host: the current drawing's
  // browser tab); it may answer null.
  void setFallbackWindow(std::function<HWND()> window) { fallback_ = std::move(window); }
  // How much work the host's applications still have under way, for a bare "@wait"; asked at every step
  // of a timed one too, so that the host says what a long run is doing.
  void setPendingWork(std::function<int()> pending) { pendingWork_ = std::move(pending); }
  // Whether an "@wait" stops before its time or its work's end (the host's run is ending: its
  // output was closed); asked at every step.
  void setWaitStop(std::function<bool()> stop) { waitStop_ = std::move(stop); }
  // How the host writes a copy of its current drawing for "@savecopy": empty when written,
  // else what went wrong.
  void setDrawingCopier(std::function<std::string(const std::string&)> copier) { copier_ = std::move(copier); }
  // Told of every line that was reported and ignored (the host counts it as failed).
  void setFailedLineSink(std::function<void(const ActionLine&)> sink) { failedLine_ = std::move(sink); }
  // Whether the driver is reading the answer to a message box: that line only answers the box,
  // while what failed belongs to the line that had the box shown.
  bool answeringMessageBox() const { return answeringBox_; }
  // A line the driver read but left for the host (put back), if any; taking it clears it.
  std::optional<ActionLine> takePutBack();

  bool onModalIdle(CWnd& window) override;
  // The host calls this for every modal loop that ends (mfc/modal_end.h): a modal window left by
  // Cancel (or by a host line) while a value it refused still stands fails the line that drew the
  // refusal.
  void onModalEnd(HWND window, int result);
  int onMessageBox(const MessageBoxRequest& box) override;
  std::optional<std::string> onFileDialog(const FileDialogRequest& dialog) override;
  UINT onPopupMenu(const CMenu& menu, CWnd* owner) override;
  bool onBusyWindow(CWnd& window) override;

 private:
  // The next "@" line, or nothing (end of input, or a host line, which is put back).
  std::optional<ActionLine> nextActionLine(const std::string& waitingText);
  // Prints why `line` was not carried out and tells the failed-line sink.
  void report(const ActionLine& line, const std::string& what);
  // Carries out one "@" line on a window; true when it acted (not @show, not a reported fault).
  bool actOnWindow(HWND hwnd, const ActionLine& line);
  void saveCopy(const ActionLine& line);
  // "@show" prints the window; "@show ID" only that control of it (a control it lacks is a fault).
  void showWindowOrControl(HWND hwnd, const ActionLine& line, const std::string& control);
  // A refusal box (OK only, no notice or question sign) shown while a line acts on the innermost modal
  // window: that window's refusal stands until the same line goes through or the window closes.
  void noteRefusal(const MessageBoxRequest& box);

  struct ActedLine {
    HWND window = nullptr;
    ActionLine line;
  };
  struct Refusal {
    ActionLine line;
    std::string box;  // what the box said
  };

  std::function<std::optional<ActionLine>()> next_;
  std::function<void(const std::string&)> print_;
  std::optional<ActionLine> putBack_;
  std::optional<ActionLine> held_;  // an "@" line a busy window read but left for the next window
  std::function<HWND()> fallback_;
  std::function<int()> pendingWork_;
  std::function<bool()> waitStop_;
  std::function<std::string(const std::string&)> copier_;
  std::function<void(const ActionLine&)> failedLine_;
  HWND chosen_ = nullptr;                     // "@window"
  std::optional<ActedLine> acting_;           // the line acting on a modal window now
  std::map<HWND, Refusal> standingRefusals_;  // by modal window
  std::size_t refusalsSeen_ = 0;
  bool answeringBox_ = false;
  bool interactive_ = false;
};

}  // namespace mfc
