/*
 * Holds the process-wide user driver, a per-thread stack of windows in modal loops, and a listener
 * told when a modal loop ends. Modal loops push and pop their window here, ask driverModalIdle for
 * the driver's turn when idle, and report their result through driverModalEnded.
 */
#include "mfc/driver.h"

#include "mfc/modal_end.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "mfc/log.h"
#include "window_internal.h"

namespace mfc {
namespace {

std::atomic<UserDriver*> installed{nullptr};
thread_local std::vector<HWND> modalStack;
ModalEndListener modalEndListener;

}  // namespace

// Swaps atomically and returns the driver installed before, so a caller can restore it; nullptr
// uninstalls.
UserDriver* installUserDriver(UserDriver* driver) { return installed.exchange(driver); }
UserDriver* userDriver() { return installed.load(); }

void setModalEndListener(ModalEndListener listener) { modalEndListener = std::move(listener); }

bool offerBusyWindow(CWnd& window) {
  UserDriver* driver = userDriver();
  return driver && driver->onBusyWindow(window);
}

std::vector<HWND> modalWindows() {
  std::vector<HWND> live;
  for (HWND h : modalStack)
    if (detail::isLive(h)) live.push_back(h);
  return live;
}

HWND waitingModelessWindow() { return detail::newestModelessDialog(); }

// Gives the answer that dismisses a box without accepting it: Cancel where the box has one, No for
// Yes/No, Abort for Abort/Retry/Ignore, and OK otherwise.
int cancellingAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}

namespace detail {

void pushModal(HWND hwnd) { modalStack.push_back(hwnd); }

// Removes only the newest entry for the window, so a window stacked twice keeps its outer entry.
void popModal(HWND hwnd) {
  auto it = std::find(modalStack.rbegin(), modalStack.rend(), hwnd);
  if (it != modalStack.rend()) modalStack.erase(std::next(it).base());
}

bool driverModalIdle(CWnd& window) {
  UserDriver* driver = userDriver();
  if (!driver) {
    log("no user driver: " + describe(window.m_hWnd) + " cancelled");
    return false;
  }
  bool acted = driver->onModalIdle(window);
  if (!acted) log("the user driver left " + describe(window.m_hWnd) + ": cancelled");
  return acted;
}

void driverModalEnded(HWND hwnd, int result) {
  if (modalEndListener) modalEndListener(hwnd, result);
}

}  // namespace detail
}  // namespace mfc
