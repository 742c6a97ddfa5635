// Internal window services shared by the toolkit's modules.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mfc/wnd.h"
#include "window_state.h"

// How a static control lines its text up (the low bits of its style); the dialog templates' LTEXT,
// CTEXT and RTEXT.
enum : DWORD { SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ALIGNMASK = 0x3 };

namespace mfc::detail {

bool isLive(HWND hwnd);
// Whether the object is attached to a window that still exists.
inline bool hasLiveWindow(const CWnd* w) { return isLive(w->m_hWnd); }
// Whether the window is a radio button (plain or automatic).
inline bool isRadioButton(HWND h) {
  DWORD type = h->style & BS_TYPEMASK;
  return h->kind == WindowKind::Button && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}
// The host's current document (mfc::setCurrentDocumentTag), stamped on top-level windows made.
extern std::atomic<std::uintptr_t> currentDocumentTag;
std::vector<HWND> liveTopLevelWindows();
HWND createWindow(const std::string& className, const std::string& text, DWORD style, DWORD exStyle, const RECT& rect,
                  HWND parent, int id, CWnd* object);
void destroyWindow(HWND hwnd);
// Delivers a message to the window on the calling thread: its object's WindowProc or, without
// an object, the built-in behaviour of its class.
LRESULT deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Built-in behaviour of a control class (controls.cpp); `handled` false lets the caller default.
LRESULT controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
// Sends WM_COMMAND (control id, code) to the control's parent.
void notifyParent(HWND control, UINT code);
// Sends WM_NOTIFY with `header` (filled with the sender) to the control's parent.
LRESULT notifyParent(HWND control, NMHDR* header, int code);
// The first descendant with `id` (depth first, children in creation order); visibleOnly skips
// hidden windows and their children.
HWND findDescendant(HWND root, int id, bool visibleOnly);
WindowKind kindOfClass(const std::string& className);
// The name a script may call a control by: the name its dialog template gave its id, else the
// toolkit's standard name of the id (IDOK ...); empty when it has none.
std::string controlName(HWND control);
// The control as messages name it: "IDC_MODES_COUNT (1384)", or its bare id when it has no name.
std::string controlLabel(HWND control);
// A human-readable name of the window for logs: "dialog 103 'Caption'".
std::string describe(HWND hwnd);
// Window text changed by the user or the program: WM_SETTEXT semantics without notifications.
void setText(HWND hwnd, const std::string& text);

// A temporary wrapper of the class that fits the window's kind (CComboBox for a combo ...),
// so that casting GetDlgItem's result to the control class is sound (controls.cpp).
std::unique_ptr<CWnd> makeTemporaryWrapper(HWND hwnd);
// Forgets the focus, without notifications, when it is in `root` or below (a window being
// destroyed tells no one that it loses the focus: its parent may be half gone).
void dropFocusWithin(HWND root);
// Removes every timer of the window.
void killWindowTimers(HWND hwnd);
// Handles the messages waiting for the calling thread, as mfc::pumpMessages does; answers how many,
// and how many of them were timers.
struct Pumped {
  int handled = 0;
  int timers = 0;
};
Pumped pumpCounting();
// See mfc::waitingModelessWindow.
HWND newestModelessDialog();
// The first window of the calling thread that waits for WM_PAINT, or null.
HWND windowNeedingPaint();
// Asks the installed user driver to act on a modal window that has nothing left to do
// (driver.cpp); false when there is no driver or it did not act.
bool driverModalIdle(CWnd& window);
// Tells the modal-end listener (mfc/modal_end.h) that the modal loop of `hwnd` ended with `result`.
void driverModalEnded(HWND hwnd, int result);
// The stack of running modal loops (driver.cpp).
void pushModal(HWND hwnd);
void popModal(HWND hwnd);
// The pixels (RGB, top row first) of image `index` of a tab control's image list, with its size;
// null when the image has none (controls_views.cpp).
const std::vector<std::uint8_t>* tabImagePixels(HWND tab, int index, int& width, int& height);
// A tab control's tabs as laid out (controls_views.cpp). Stacked tabs (TCS_MULTILINE) wrap into
// rows; a single row that cannot hold them all scrolls, with its arrows at the right end, so
// that the selected tab shows. Boxes are in the control's client coordinates; parts left of 2 or
// right of `limit` are out of view.
struct TabStrip {
  std::vector<RECT> boxes;
  int rows = 1;
  int limit = 0;
  bool scrolls = false;
  RECT arrows{};  // the two scroll arrows side by side, when `scrolls`
};
TabStrip tabStrip(HWND tab);
// Left of a tab's image and between it and the label.
inline constexpr int kTabImageMargin = 3;
// How far into its box a tab's label starts: past the tab's image when its image list has one.
int tabLabelOffset(HWND tab, const TabEntry& entry);

// The height of a row of a list box, list view or tree view, in pixels.
inline constexpr int kViewRowHeight = 16;
// A list view's column header, when it shows one.
inline constexpr int kListHeaderHeight = 20;
// A tree's shown items from the top, each with its depth (0 for a root): the items under a
// collapsed item are not shown (controls_views.cpp).
struct ShownTreeItem {
  TreeNode* node = nullptr;
  int depth = 0;
};
std::vector<ShownTreeItem> shownTreeItems(HWND tree);
// Where a shown tree item's label starts, right of its indent and icon.
int treeLabelLeft(int depth);

}  // namespace mfc::detail
