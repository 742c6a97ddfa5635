/*
 * Implements the engine's progress function: UIProgressControl turns each code into a
 * ProgressSteps call that opens, updates or closes one modeless progress dialog, held in a
 * file-level pointer, and pumps messages so that Cancel reaches the interrupt object. The Cancel
 * and activity flags live at file scope: Open applies them and Close sets them back to 1. A
 * separate long-step clock prints "what, N s" lines on the command line whenever the stretch of
 * work has said nothing for kLineMs, whether or not a dialog is open; UIProgressLineSaid restarts
 * that count. The dialog deletes itself in PostNcDestroy, and both that and the destructor clear
 * the pointer.
 */
#include "gui/utils/UIProgressDlg.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "amg/CaeInterupt.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeString.h"
#include "cadInterface/CadInterface.h"
#include "fea/AnlJob.h"
#include "fea/SolverActivity.h"
#include "res/ResourceIds.h"

namespace {

// The one open dialog, or null. Open refuses a second dialog, and every step checks this again
// after a pump, because a pumped message may close the dialog.
CProgressDlg* currentDialog = nullptr;
// Codes 4, 6 and 7 set these flags, and 1 means show or enable. Open applies them; Close resets
// them to 1, so each setting lasts for one dialog only.
int showCancel = 1;
int showActivity = 1;
int enableCancel = 1;

// The long step under way (codes 19 and 20): what it does and when it started by the toolkit's clock.
struct LongStep {
  // Set by the first code 19 of a step and cleared by code 20. Later code 19 calls of the same
  // step only replace the text.
  bool running = false;
  std::string what;
  std::uint64_t startMs = 0;
};
LongStep longStep;

// The stretch of work the steps belong to: since when the host has said nothing of it (its last
// line, or the stretch's start) and when its last step ended.
struct Stretch {
  bool begun = false;
  // Silence is measured from this time. Printing a line moves it to now.
  std::uint64_t quietSinceMs = 0;
  // Set when a step ends. A new step that starts within kLineMs of this time joins the same
  // stretch and keeps its quiet count.
  std::uint64_t endedMs = 0;
};
Stretch stretch;

// The line period converted from seconds to the milliseconds of mfc::clockNow.
constexpr std::uint64_t kLineMs = 1000ull * AnlJob::kProgressLineSeconds;

// A null argument reads as 0, as the header promises.
int IntArgument(void* argument) { return argument ? *static_cast<int*>(argument) : 0; }

// Returns a copy of the pointed-to CaeString, or an empty one for null.
CaeString TextArgument(void* argument) { return argument ? *static_cast<CaeString*>(argument) : CaeString(); }

// PeekMessageA with PM_REMOVE returns at once when the queue is empty, so this empties the queue
// without blocking.
void PumpAll() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// A control missing from the template is skipped silently.
void ShowItem(CWnd& dialog, int id, int show) {
  if (CWnd* item = dialog.GetDlgItem(id)) item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void EnableItem(CWnd& dialog, int id, int enable) {
  if (CWnd* item = dialog.GetDlgItem(id)) item->EnableWindow(enable ? TRUE : FALSE);
}

}  // namespace

// The dialog's steps, one function per progress code.
struct ProgressSteps {
  // Answers 0 when there is no dialog or no interrupt object. Otherwise it answers the interrupt's
  // Check, which is 1 after Cancel.
  static int CancelState() {
    return currentDialog && currentDialog->interrupt_ ? currentDialog->interrupt_->Check() : 0;
  }

  // Without a dialog nothing is pumped and the answer is 0.
  static int Pump() {
    if (!currentDialog) return 0;
    PumpAll();
    return CancelState();
  }

  // A pump while outside work runs (a solver): the user's driver may press Cancel first.
  static int PumpWhileWorking() {
    if (currentDialog) mfc::offerBusyWindow(*currentDialog);
    return Pump();
  }

  // The parent is the CAD main window, or MFC's main window when no CAD interface is current.
  static void Open(const CaeString& title) {
    if (currentDialog) return;
    CadInterface* cad = CadInterface::GetCurrent();
    CWnd* parent = cad ? CWnd::FromHandle(cad->GetMainWindow()) : AfxGetMainWnd();
    auto* dialog = new CProgressDlg(parent);
    dialog->title_ = title.c_str();
    // The active window's enabled state is recorded before it is disabled. RestoreActiveWindow
    // later re-enables it only if it was enabled to begin with.
    dialog->activeWindow_ = GetActiveWindow();
    if (dialog->activeWindow_) {
      dialog->activeWindowWasEnabled_ = IsWindowEnabled(dialog->activeWindow_) ? 1 : 0;
      EnableWindow(dialog->activeWindow_, FALSE);
    }
    // On failure Create has already freed the dialog and re-enabled the window, so the flags are
    // not applied.
    if (!Create(*dialog)) return;
    ShowItem(*dialog, IDCANCEL, showCancel);
    EnableItem(*dialog, IDCANCEL, enableCancel);
    ShowItem(*dialog, CProgressDlg::kActivityBarId, showActivity);
    ShowItem(*dialog, CProgressDlg::kActivityTextId, showActivity);
  }

  // currentDialog is set only after the window exists. A failed Create deletes an object that
  // never got a window, so PostNcDestroy never runs for it.
  static bool Create(CProgressDlg& dialog) {
    if (!dialog.Create(CProgressDlg::kTemplateId, dialog.parentWindow_)) {
      RestoreActiveWindow(dialog);
      delete &dialog;
      return false;
    }
    currentDialog = &dialog;
    // Pushes the member values into the controls that DoDataExchange binds.
    dialog.UpdateData(FALSE);
    dialog.interrupt_ = CaeInterupt::GetCurrent();
    if (dialog.interrupt_) dialog.interrupt_->Initialize();
    Centre(dialog);
    // Pumps once so that the dialog paints before the caller's work starts.
    PumpAll();
    if (!dialog.title_.IsEmpty()) dialog.SetWindowText(dialog.title_);
    return true;
  }

  // Centres the dialog on the CAD main window. For example, a main window of (100,100)-(900,700)
  // and a 300×200 dialog give x = 100 + 400 − 150 = 350 and y = 100 + 300 − 100 = 300. Without a
  // main window the zero rectangle centres the dialog on the screen origin.
  static void Centre(CProgressDlg& dialog) {
    RECT own{};
    dialog.GetWindowRect(&own);
    RECT main{};
    CadInterface* cad = CadInterface::GetCurrent();
    HWND mainWindow = cad ? cad->GetMainWindow() : nullptr;
    if (mainWindow) GetWindowRect(mainWindow, &main);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    const int x = main.left + (main.right - main.left) / 2 - width / 2;
    const int y = main.top + (main.bottom - main.top) / 2 - height / 2;
    dialog.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  }

  // A window that no longer exists, or that was already disabled before Open, is left as it is.
  static void RestoreActiveWindow(CProgressDlg& dialog) {
    if (!dialog.activeWindow_ || !IsWindow(dialog.activeWindow_)) return;
    if (dialog.activeWindowWasEnabled_) {
      EnableWindow(dialog.activeWindow_, TRUE);
      SetActiveWindow(dialog.activeWindow_);
    }
  }

  // Disables Cancel and runs both bars up to full. The pointer is cleared before DestroyWindow, so
  // pumps during the destruction see no dialog. The flags reset even when no dialog was open.
  static void Close() {
    if (CProgressDlg* dialog = currentDialog) {
      EnableItem(*dialog, IDCANCEL, 0);
      RunUp(dialog->activityPercent_, ActivityPercent);
      RunUp(dialog->overallPercent_, OverallPercent);
      RestoreActiveWindow(*dialog);
      if (dialog->interrupt_ && dialog->interrupt_->IsRunning()) dialog->interrupt_->Close();
      dialog->ShowWindow(SW_HIDE);
      currentDialog = nullptr;
      dialog->DestroyWindow();  // deletes the object
    }
    showCancel = 1;
    showActivity = 1;
    enableCancel = 1;
  }

  // Runs a bar up to 100 in steps of 10, each step applied (and pumped) by its code.
  static void RunUp(int start, int (*apply)(int)) {
    // Runs the bar from start in steps of 10. For example, start 30 gives 30, 40, … 100. The loop
    // stops early if a pump closes the dialog.
    for (int percent = start; percent <= 100 && currentDialog; percent += 10) apply(percent);
  }

  // Gives the share of activities already done, truncated. For example, index 2 of 5 gives 40.
  // Before the first activity (index −1) or without a count the result is 0.
  static int OverallFromActivities(const CProgressDlg& dialog) {
    if (dialog.activityIndex_ < 0 || dialog.activityCount_ <= 0) return 0;
    return static_cast<int>(static_cast<double>(dialog.activityIndex_) * 100.0 / dialog.activityCount_);
  }

  // A positive count re-derives the overall bar at once. A count of 0 or less only stores it.
  static void ActivityCount(int count) {
    if (!currentDialog) return;
    currentDialog->activityCount_ = count;
    if (count > 0) OverallPercent(OverallFromActivities(*currentDialog));
  }

  // Finishes the previous activity's bar only once one has started (index 0 or more), then
  // advances the index; the first call moves it from −1 to 0. Empty text leaves the label as it
  // was. The activity bar restarts at 0.
  static int NextActivity(const CaeString& text) {
    CProgressDlg* dialog = currentDialog;
    if (!dialog) return CancelState();
    if (dialog->activityIndex_ >= 0) RunUp(dialog->activityPercent_, ActivityPercent);
    // The RunUp pumps may have closed the dialog.
    if (!currentDialog) return 0;
    ++dialog->activityIndex_;
    if (dialog->activityCount_ > 0) OverallPercent(OverallFromActivities(*dialog));
    if (!text.IsEmpty()) dialog->SetDlgItemText(CProgressDlg::kActivityTextId, text.c_str());
    return ActivityPercent(0);
  }

  // The overall bar shows the finished activities plus this one's part. For example, with count 4,
  // index 1 and 50% the bar shows 25 + 50/4 = 37. Only the bar moves here; overallPercent_ changes
  // only through OverallPercent.
  static int ActivityPercent(int percent) {
    CProgressDlg* dialog = currentDialog;
    if (!dialog) return CancelState();
    dialog->activityPercent_ = percent;
    dialog->activityBar_.SetPos(percent);
    if (dialog->activityCount_ > 0) {
      dialog->overallBar_.SetPos(OverallFromActivities(*dialog) + percent / dialog->activityCount_);
    }
    return Pump();
  }

  // Cancel is disabled once the overall bar reaches 100.
  static int OverallPercent(int percent) {
    CProgressDlg* dialog = currentDialog;
    if (!dialog) return CancelState();
    dialog->overallPercent_ = percent;
    dialog->overallBar_.SetPos(percent);
    if (percent >= 100) EnableItem(*dialog, IDCANCEL, 0);
    return Pump();
  }

  // Waits on the steady clock while pumping, so that Cancel is seen; ends early on a cancel.
  static void Wait(int milliseconds) {
    if (!currentDialog) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (currentDialog && std::chrono::steady_clock::now() < end) {
      if (Pump()) return;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      mfc::waitForMessage(static_cast<int>(std::min<long long>(left.count(), 10)));
    }
  }

  // On Cancel it either closes the whole dialog or only ends the interrupt's running operation,
  // and answers 1. Otherwise it pumps and answers the cancel state.
  static int QueryCancel(int closeOnCancel) {
    CProgressDlg* dialog = currentDialog;
    if (!dialog) return CancelState();
    CaeInterupt* interrupt = dialog->interrupt_;
    if (interrupt && interrupt->Check()) {
      // Close() already ends the interrupt's operation; it must not be closed twice.
      if (closeOnCancel) {
        Close();
      } else if (interrupt->IsRunning()) {
        interrupt->Close();
      }
      return 1;
    }
    return Pump();
  }

  // Sets the caption to the MSG_ANALYSIS_ITERATION text with the iteration number filled in. An
  // empty message leaves the caption unchanged.
  static void IterationCaption(int iteration) {
    if (!currentDialog) return;
    const CaeString caption = CaeMsgTxt::GetMessage(MSG_ANALYSIS_ITERATION, {CaeString::Format("%d", iteration)});
    if (!caption.IsEmpty()) currentDialog->SetWindowText(caption.c_str());
  }
};

// A long step's line on the command line, "meshing, 20 s", once the stretch of work it belongs to
// has said nothing for 10 s, whether or not a dialog shows.
void SayLongStep(const CaeString& what) {
  // For example, with kLineMs of 10000: a step that starts a fresh stretch at 0 stays silent at
  // 5000 and prints at 12000 ("…, 12 s"). It can print next at 22000.
  const std::uint64_t now = mfc::clockNow();
  if (!longStep.running) {
    longStep = {true, {}, now};
    // A step that starts within kLineMs after the last one ended keeps the old quiet count. Its
    // first line may therefore come sooner than kLineMs after its own start.
    if (!stretch.begun || now - stretch.endedMs >= kLineMs) stretch = {true, now, now};
  }
  // The text is replaced on every call, even when no line is due.
  longStep.what = what.Str();
  if (now - stretch.quietSinceMs < kLineMs) return;
  stretch.quietSinceMs = now;
  // The seconds shown are this step's own time, not the stretch's.
  const long long seconds = static_cast<long long>((now - longStep.startMs) / 1000);
  if (CadInterface* cad = CadInterface::GetCurrent())
    cad->PrintMessage(("\n" + longStep.what + ", " + ElapsedText(seconds) + "\n").c_str());
}

// Clears the step and marks the stretch's end time. A step that follows soon after continues the
// stretch.
void EndLongStep() {
  longStep = LongStep{};
  stretch.endedMs = mfc::clockNow();
}

CProgressDlg::CProgressDlg(CWnd* parent) : CDialog(kTemplateId, parent), parentWindow_(parent) {}

CProgressDlg::~CProgressDlg() {
  if (currentDialog == this) currentDialog = nullptr;
}

void CProgressDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kActivityBarId, activityBar_);
  DDX_Control(dx, kOverallBarId, overallBar_);
}

// Does not call the base, so the dialog stays open. Only Close or QueryCancel removes it.
void CProgressDlg::OnCancel() {
  if (interrupt_) interrupt_->Cancel();
}

// Also covers destruction that does not go through Close.
void CProgressDlg::PostNcDestroy() {
  if (currentDialog == this) currentDialog = nullptr;
  delete this;
}

// The answer is the cancel state taken before the code acts. After Cancel, code 2 therefore still
// answers 1 even though the dialog is gone.
int UIProgressControl(int code, void* argument) {
  const int entryResult = ProgressSteps::CancelState();
  switch (code) {
    case 0: ProgressSteps::Open(TextArgument(argument)); break;
    case 2: ProgressSteps::Close(); break;
    case 4:
      // The flag is stored even without a dialog, so that it shapes the next one.
      enableCancel = IntArgument(argument);
      if (currentDialog) EnableItem(*currentDialog, IDCANCEL, enableCancel);
      break;
    case 6:
      showCancel = IntArgument(argument);
      if (currentDialog) ShowItem(*currentDialog, IDCANCEL, showCancel);
      break;
    case 7:
      showActivity = IntArgument(argument);
      if (currentDialog) {
        ShowItem(*currentDialog, CProgressDlg::kActivityBarId, showActivity);
        ShowItem(*currentDialog, CProgressDlg::kActivityTextId, showActivity);
      }
      break;
    case 8: ProgressSteps::ActivityCount(IntArgument(argument)); break;
    // Without a dialog entryResult is 0, because CancelState needs a dialog.
    case 9: return currentDialog ? ProgressSteps::NextActivity(TextArgument(argument)) : entryResult;
    case 10: return currentDialog ? ProgressSteps::ActivityPercent(IntArgument(argument)) : entryResult;
    case 12: return currentDialog ? ProgressSteps::OverallPercent(IntArgument(argument)) : entryResult;
    // Wait's own cancel check is not returned; the code answers entryResult.
    case 14: ProgressSteps::Wait(IntArgument(argument)); break;
    case 15: return currentDialog ? ProgressSteps::QueryCancel(IntArgument(argument)) : entryResult;
    case 16: return currentDialog ? ProgressSteps::PumpWhileWorking() : entryResult;
    case 17: ProgressSteps::IterationCaption(IntArgument(argument)); break;
    case 18:
      if (currentDialog) currentDialog->SetDlgItemText(CProgressDlg::kActivityTextId, TextArgument(argument).c_str());
      break;
    case 19: SayLongStep(TextArgument(argument)); break;
    case 20: EndLongStep(); break;
    default: break;
  }
  return entryResult;
}

void UIProgressClose() { UIProgressControl(2, nullptr); }

CProgressDlg* UIProgressDialog() { return currentDialog; }

// Acts as if a step had just printed a line and ended: the quiet count restarts, and a step that
// starts within kLineMs joins this stretch.
void UIProgressLineSaid() {
  const std::uint64_t now = mfc::clockNow();
  stretch = {true, now, now};
}
