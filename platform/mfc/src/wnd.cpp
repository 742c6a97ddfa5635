/*
 * Keeps the registry of live windows, implements creating, destroying and delivering messages to
 * the window records of window_state.h, and builds the CWnd class on them. createWindow puts each
 * record into a set of live windows guarded by a mutex. destroyWindow sends WM_DESTROY, destroys
 * the children, sends WM_NCDESTROY and calls PostNcDestroy, then removes the record from the set
 * before freeing it; isLive checks that set, with a cached fast path. deliver sends a message to
 * the attached object's WindowProc, or else to the class's built-in behaviour, and pushes it on a
 * per-thread stack so Default can re-run the innermost message through DefWindowProc. Most CWnd
 * methods check the handle with isLive and then read or change the record, or forward to the
 * Win32-style functions.
 */
#include "mfc/wnd.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>

#include "mfc/ddx.h"
#include "mfc/log.h"
#include "mfc/menu.h"
#include "mfc/ole.h"
#include "mfc/resource_module.h"
#include "mfc/services.h"
#include "mfc/winapi.h"
#include "text_format.h"
#include "window_internal.h"

namespace mfc::detail {
namespace {

// Guards the live set and the writes to isLive's cache; a window is in the set from createWindow
// until just before destroyWindow frees it.
std::mutex liveMutex;
// A function-local static, so the set is built on first use whatever order static objects start
// in.
std::set<HWND>& liveWindows() {
  static std::set<HWND> live;
  return live;
}
// How many windows have gone, counted as each leaves the live set (under the lock, before it is
// freed); and the window isLive found last, with that count when it did (written under the lock,
// the window before the count).
std::atomic<std::uint64_t> windowsGone{0};
std::atomic<HWND> lastFoundLive{nullptr};
std::atomic<std::uint64_t> goneWhenFound{0};

// The message each nested WindowProc is handling, for Default().
struct CurrentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Each thread has its own stack; a handler that sends another message pushes above the outer one,
// so Default always sees the innermost message.
thread_local std::vector<CurrentMessage> currentMessages;

// Pushes when made and pops when it goes out of scope, so the entry is removed even when the
// handler leaves by an exception.
struct CurrentMessageScope {
  CurrentMessageScope(HWND h, UINT m, WPARAM w, LPARAM l) { currentMessages.push_back({h, m, w, l}); }
  ~CurrentMessageScope() { currentMessages.pop_back(); }
};

}  // namespace

// createWindow copies this into each top-level window as it is made; child windows keep 0.
std::atomic<std::uintptr_t> currentDocumentTag{0};

// True only while the window is in the live set and not yet past WM_DESTROY; a window in teardown
// is still in the set but answers false.
bool isLive(HWND hwnd) {
  if (!hwnd) return false;
  // The window found last is live still while no window has gone since: a tree control asks on
  // each item it inserts, tens of thousands as a drawing opens. The count is read last, so that a
  // window gone after the first two reads is caught before the window is touched.
  const std::uint64_t goneThen = goneWhenFound.load();
  if (lastFoundLive.load() == hwnd && windowsGone.load() == goneThen) return !hwnd->destroying;
  // Slow path: looks the handle up under the lock and, when found, remembers it with the current
  // gone count for the next call.
  std::lock_guard lock(liveMutex);
  if (!liveWindows().count(hwnd)) return false;
  lastFoundLive.store(hwnd);
  goneWhenFound.store(windowsGone.load());
  return !hwnd->destroying;
}

// Top-level windows not past WM_DESTROY, from every thread; sorted outside the lock by serial,
// oldest first, since the set itself is ordered by address.
std::vector<HWND> liveTopLevelWindows() {
  std::vector<HWND> windows;
  {
    std::lock_guard lock(liveMutex);
    for (HWND hwnd : liveWindows())
      if (!hwnd->destroying && !(hwnd->style & WS_CHILD)) windows.push_back(hwnd);
  }
  std::sort(windows.begin(), windows.end(), [](HWND a, HWND b) { return a->serial < b->serial; });
  return windows;
}

// Picks the kind that selects controlProc's behaviour; a name starting with '{' counts as a hosted
// control, and any unknown name is Generic.
WindowKind kindOfClass(const std::string& c) {
  if (c == "Static") return WindowKind::Static;
  if (c == "Edit") return WindowKind::Edit;
  if (c == "Button") return WindowKind::Button;
  if (c == "ComboBox") return WindowKind::ComboBox;
  if (c == "ListBox") return WindowKind::ListBox;
  if (c == "msctls_progress32") return WindowKind::Progress;
  if (c == "msctls_trackbar32") return WindowKind::Slider;
  if (c == "msctls_updown32") return WindowKind::Spin;
  if (c == "SysListView32") return WindowKind::ListView;
  if (c == "SysTreeView32") return WindowKind::TreeView;
  if (c == "SysTabControl32") return WindowKind::Tab;
  if (c == "#32770") return WindowKind::Dialog;
  if (!c.empty() && c[0] == '{') return WindowKind::Hosted;
  return WindowKind::Generic;
}

HWND createWindow(const std::string& className, const std::string& text, DWORD style, DWORD exStyle, const RECT& rect,
                  HWND parent, int id, CWnd* object) {
  // Shared by all threads, so serials rise in creation order across threads; the first window gets
  // 1.
  static std::atomic<std::uint64_t> created{0};
  auto* hwnd = new HWND__;
  hwnd->serial = ++created;
  hwnd->thread = std::this_thread::get_id();
  hwnd->className = className;
  hwnd->kind = kindOfClass(className);
  hwnd->text = text;
  hwnd->style = style;
  hwnd->exStyle = exStyle;
  hwnd->rect = rect;
  hwnd->parent = parent;
  hwnd->id = id;
  hwnd->object = object;
  // Only top-level windows take the tag, and they keep the value current at this moment even if
  // the tag changes later.
  if (!(style & WS_CHILD)) hwnd->documentTag = currentDocumentTag;
  // A default push button makes itself its parent's default id; a later one replaces an earlier
  // one, as DM_SETDEFID does.
  if (hwnd->kind == WindowKind::Button && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && parent) parent->defId = id;
  if (hwnd->kind == WindowKind::Edit) hwnd->readOnly = (style & ES_READONLY) != 0;
  if (hwnd->kind == WindowKind::Spin) {
    hwnd->rangeMin = 100;  // the platform's default up-down range runs downwards
    hwnd->rangeMax = 0;
  }
  // Progress bars and sliders keep the range 0..100.
  if (hwnd->kind == WindowKind::Progress || hwnd->kind == WindowKind::Slider) hwnd->rangeMax = 100;
  {
    // Nothing is sent during this function; WM_CREATE comes afterwards from CreateEx, once the
    // parent link and m_hWnd are set.
    std::lock_guard lock(liveMutex);
    liveWindows().insert(hwnd);
  }
  if (parent) parent->children.push_back(hwnd);
  if (object) object->m_hWnd = hwnd;
  return hwnd;
}

void destroyWindow(HWND hwnd) {
  // A second call, even from inside this window's own WM_DESTROY handler, returns here because
  // destroyStarted is set before anything is sent.
  if (!isLive(hwnd) || hwnd->destroyStarted) return;
  hwnd->destroyStarted = true;
  // Focus is dropped first, so no focus-loss notification reaches windows that are about to go.
  dropFocusWithin(hwnd);
  deliver(hwnd, WM_DESTROY, 0, 0);
  // Copied, because each child's destroyWindow erases that child from this vector.
  std::vector<HWND> children = hwnd->children;
  for (HWND child : children) destroyWindow(child);
  // Set once the children are gone: from here isLive answers false for this window, yet deliver
  // still reaches it while it stays in the live set.
  hwnd->destroying = true;
  killWindowTimers(hwnd);
  if (GetActiveWindow() == hwnd) SetActiveWindow(hwnd->parent);
  if (GetCapture() == hwnd) ReleaseCapture();
  CWnd* object = hwnd->object;
  {
    // WM_NCDESTROY goes straight to the object's WindowProc, not through deliver, so a window
    // without an object gets none; the scope lets the handler's Default() find the message.
    CurrentMessageScope scope(hwnd, WM_NCDESTROY, 0, 0);
    if (object) object->WindowProc(WM_NCDESTROY, 0, 0);
  }
  // As on the platform the object is detached before PostNcDestroy, which may delete it.
  hwnd->object = nullptr;
  if (object) {
    object->m_hWnd = nullptr;
    object->PostNcDestroy();
  }
  if (hwnd->parent) {
    auto& siblings = hwnd->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
  }
  {
    // Counting the removal under the lock makes isLive's cached answer stale for every window, so
    // the fast path never vouches for this record after the delete.
    std::lock_guard lock(liveMutex);
    liveWindows().erase(hwnd);
    ++windowsGone;
  }
  delete hwnd;
}

// Checks the live set itself rather than isLive, so a window past WM_DESTROY still gets messages
// sent during its teardown, until it is freed.
LRESULT deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return 0;
  {
    std::lock_guard lock(liveMutex);
    if (!liveWindows().count(hwnd)) return 0;
  }
  CurrentMessageScope scope(hwnd, message, wParam, lParam);
  if (hwnd->object) return hwnd->object->WindowProc(message, wParam, lParam);
  // A window without an object gets the class's built-in behaviour first, then a temporary
  // wrapper's DefWindowProc for whatever that leaves unhandled.
  bool handled = false;
  LRESULT result = controlProc(hwnd, message, wParam, lParam, handled);
  if (handled) return result;
  CWnd* wrapper = CWnd::FromHandle(hwnd);
  return wrapper ? wrapper->DefWindowProc(message, wParam, lParam) : 0;
}

// Id and code are packed as two 16-bit words, so higher bits of either are cut; lParam carries the
// control's handle, which OnCommand uses for reflection.
void notifyParent(HWND control, UINT code) {
  if (!isLive(control) || !control->parent) return;
  SendMessage(control->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control->id), static_cast<WORD>(code)),
              reinterpret_cast<LPARAM>(control));
}

// Fills the caller's header before sending so that the parent and OnNotify can tell the sender;
// answers 0 when the control is dead or has no parent.
LRESULT notifyParent(HWND control, NMHDR* header, int code) {
  if (!isLive(control) || !control->parent) return 0;
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(control->id);
  header->code = static_cast<UINT>(code);
  return SendMessage(control->parent, WM_NOTIFY, static_cast<WPARAM>(control->id), reinterpret_cast<LPARAM>(header));
}

// Checks all direct children before going down a level, so a child with the id wins over a
// grandchild that comes earlier: with root holding A(5, holding B(7)) and then C(7), asking for 7
// finds C. With visibleOnly, a hidden child is neither matched nor searched.
HWND findDescendant(HWND root, int id, bool visibleOnly) {
  if (!isLive(root)) return nullptr;
  for (HWND child : root->children) {
    if (visibleOnly && !(child->style & WS_VISIBLE)) continue;
    if (child->id == id) return child;
  }
  for (HWND child : root->children) {
    if (visibleOnly && !(child->style & WS_VISIBLE)) continue;
    if (HWND found = findDescendant(child, id, visibleOnly)) return found;
  }
  return nullptr;
}

std::string controlName(HWND control) {
  if (!isLive(control)) return {};
  return control->resourceName.empty() ? mfc::standardIdName(control->id) : control->resourceName;
}

// A dead control has no name and reads as its id 0, so the label is "0".
std::string controlLabel(HWND control) {
  const std::string name = controlName(control);
  const std::string number = std::to_string(isLive(control) ? control->id : 0);
  return name.empty() ? number : name + " (" + number + ")";
}

// Only a window with a template id shows it: "dialog 103 'Options'"; the others read as "window
// 'text'".
std::string describe(HWND hwnd) {
  if (!isLive(hwnd)) return "a destroyed window";
  std::string kind = hwnd->kind == WindowKind::Dialog ? "dialog" : "window";
  std::string id = hwnd->templateId ? " " + std::to_string(hwnd->templateId) : "";
  return kind + id + " '" + hwnd->text + "'";
}

// Only edits and combos honour the limit, and 0 means none: with textLimit 5, "abcdefg" is stored
// as "abcde".
void setText(HWND hwnd, const std::string& text) {
  if (!isLive(hwnd)) return;
  std::string value = text;
  if (hwnd->textLimit > 0 && static_cast<int>(value.size()) > hwnd->textLimit &&
      (hwnd->kind == WindowKind::Edit || hwnd->kind == WindowKind::ComboBox))
    value.resize(static_cast<size_t>(hwnd->textLimit));
  hwnd->text = value;
}

// Considers only this thread's top-level dialogs that are visible, enabled and not running a modal
// loop, and takes the highest serial, the one made last.
HWND newestModelessDialog() {
  std::lock_guard lock(liveMutex);
  HWND newest = nullptr;
  for (HWND h : liveWindows()) {
    if (h->destroying || h->thread != std::this_thread::get_id() || h->kind != WindowKind::Dialog) continue;
    if ((h->style & WS_CHILD) || !(h->style & WS_VISIBLE) || (h->style & WS_DISABLED) || h->inModalLoop) continue;
    if (!newest || h->serial > newest->serial) newest = h;
  }
  return newest;
}

HWND windowNeedingPaint() {
  std::lock_guard lock(liveMutex);
  // The set is ordered by address, so when several windows wait, the one returned is not
  // necessarily the oldest.
  for (HWND h : liveWindows())
    if (h->needsPaint && !h->destroying && h->thread == std::this_thread::get_id()) return h;
  return nullptr;
}

// Re-runs the innermost message delivered on this thread through wnd's DefWindowProc, even if wnd
// is not the window it was sent to; outside any delivery it answers 0.
LRESULT currentDefault(CWnd* wnd) {
  if (currentMessages.empty()) return 0;
  const CurrentMessage& m = currentMessages.back();
  return wnd->DefWindowProc(m.message, m.wParam, m.lParam);
}

}  // namespace mfc::detail

using namespace mfc::detail;

// Integer division truncates toward zero: 7 units give 10 pixels, and -3 give -4.
int dialogUnitsToPixelsX(int du) { return du * 3 / 2; }
int dialogUnitsToPixelsY(int du) { return du * 3 / 2; }

// ---- message maps ----

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The single entry's null handler ends the scan, and the null base pointer ends the chain of
  // maps.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Walks this class's map and then each base map; the first matching entry's handler runs and the
// answer is true. For WM_COMMAND, WM_NOTIFY and their reflected forms an entry must match the code
// and hold the id within [id, lastId]; other messages match on the message alone. A null result is
// swapped for a local, so handlers can always write one.
bool CCmdTarget::DispatchToMap(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  bool byId = message == WM_COMMAND || message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_NOTIFY ||
              message == WM_REFLECT_BASE + WM_COMMAND;
  LRESULT ignored = 0;
  AfxMessage msg{message, wParam, lParam, result ? result : &ignored};
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->handler; ++e) {
      if (e->message != message) continue;
      if (byId && (e->code != code || id < e->id || id > e->lastId)) continue;
      e->handler(this, msg);
      return true;
    }
  }
  return false;
}

// ---- CWnd ----

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// The object is detached before destroying, so the teardown's messages go to the class's built-in
// behaviour and not to this object, whose derived parts are already gone; a window attached to
// another object is left alone.
CWnd::~CWnd() {
  if (m_hWnd && isLive(m_hWnd) && m_hWnd->object == this) {
    HWND hwnd = m_hWnd;
    hwnd->object = nullptr;
    destroyWindow(hwnd);
  }
}

// A window without an object gets one wrapper, made on the first call, of the class matching its
// kind and owned by the record; later calls return the same pointer until the window is freed.
CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!isLive(hwnd)) return nullptr;
  if (hwnd->object) return hwnd->object;
  if (!hwnd->temporary) {
    hwnd->temporary = makeTemporaryWrapper(hwnd);
    hwnd->temporary->m_hWnd = hwnd;
  }
  return hwnd->temporary.get();
}

// Never makes a wrapper: null for a window without an object.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) { return isLive(hwnd) ? hwnd->object : nullptr; }

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, className, windowName, style, rect, parent, id);
}

// Fails when this object already has a window, or when a parent is given but dead; null names
// become empty strings.
BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id) {
  if (m_hWnd) return FALSE;
  HWND parentHwnd = parent ? parent->m_hWnd : nullptr;
  if (parent && !isLive(parentHwnd)) return FALSE;
  HWND hwnd = createWindow(className ? className : "", windowName ? windowName : "", style, exStyle, rect, parentHwnd,
                           static_cast<int>(id), this);
  CREATESTRUCT cs{
      parentHwnd, rect.right - rect.left, rect.bottom - rect.top, rect.left, rect.top, style, windowName, className,
      exStyle};
  // A WM_CREATE answer of -1 aborts: the window is destroyed again, which also clears m_hWnd and
  // runs this object's PostNcDestroy.
  if (deliver(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    destroyWindow(hwnd);
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::CreateControl(const char* classId, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                         UINT id) {
  return Create(classId, windowName, style, rect, parent, id);
}

BOOL CWnd::DestroyWindow() {
  if (!isLive(m_hWnd)) return FALSE;
  destroyWindow(m_hWnd);
  return TRUE;
}

// Refuses a window attached to another object, and refuses when this object already has a window;
// PreSubclassWindow runs after the link is made.
BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!isLive(hwnd) || (hwnd->object && hwnd->object != this) || m_hWnd) return FALSE;
  hwnd->object = this;
  m_hWnd = hwnd;
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return FALSE;
  HWND control = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  return control ? SubclassWindow(control) : FALSE;
}

// Detaches only when the window is this object's; m_hWnd is cleared either way, and the old
// handle, possibly dead, is returned.
HWND CWnd::UnsubclassWindow() {
  HWND hwnd = m_hWnd;
  if (isLive(hwnd) && hwnd->object == this) hwnd->object = nullptr;
  m_hWnd = nullptr;
  return hwnd;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}
LRESULT CWnd::Default() { return currentDefault(this); }

int CWnd::GetDlgCtrlID() const { return isLive(m_hWnd) ? m_hWnd->id : 0; }

void CWnd::SetWindowText(const char* text) { ::SetWindowText(m_hWnd, text); }

void CWnd::GetWindowText(CString& text) const { text = isLive(m_hWnd) ? m_hWnd->text : std::string(); }

int CWnd::GetWindowText(char* buffer, int size) const { return ::GetWindowText(m_hWnd, buffer, size); }

int CWnd::GetWindowTextLength() const { return isLive(m_hWnd) ? static_cast<int>(m_hWnd->text.size()) : 0; }

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

void CWnd::SetDlgItemText(int id, const char* text) { ::SetDlgItemText(m_hWnd, id, text); }

// Answers the length of the copied text, 0 when there is no such item.
int CWnd::GetDlgItemText(int id, CString& text) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  text = item ? item->text : std::string();
  return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  // Signed mode reinterprets the bits: 4294967295 is written as "-1" with isSigned and as
  // "4294967295" without.
  SetDlgItemText(id, isSigned ? std::to_string(static_cast<int>(value)).c_str() : std::to_string(value).c_str());
}

// With no item or text that does not parse, translated is FALSE and 0 is returned; the signed flag
// is ignored.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  auto value = item ? mfc::detail::parseLong(item->text) : std::nullopt;
  if (translated) *translated = value ? TRUE : FALSE;
  return value ? static_cast<UINT>(*value) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check) {
  if (HWND item = ::GetDlgItem(m_hWnd, id)) ::SendMessage(item, 0x00F1 /*BM_SETCHECK*/, check, 0);
}

UINT CWnd::IsDlgButtonChecked(int id) const {
  HWND item = ::GetDlgItem(m_hWnd, id);
  return item ? static_cast<UINT>(item->check) : 0;
}

// Sets every id in the range: checkId is checked and the rest are unchecked, and ids without a
// control are skipped. A checkId outside the range leaves them all unchecked.
void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id) CheckDlgButton(id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
}

// The first id in the range whose control has a nonzero check state; 0 when there is none, so a
// checked button with id 0 cannot be told apart.
int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
  for (int id = firstId; id <= lastId; ++id)
    if (IsDlgButtonChecked(id)) return id;
  return 0;
}

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsWindow() const { return ::IsWindow(m_hWnd); }
DWORD CWnd::GetStyle() const { return isLive(m_hWnd) ? m_hWnd->style : 0; }
DWORD CWnd::GetExStyle() const { return isLive(m_hWnd) ? m_hWnd->exStyle : 0; }

// remove is applied before add, so a bit in both ends up set; answers whether the style changed,
// and nothing is redrawn.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  if (!isLive(m_hWnd)) return FALSE;
  DWORD before = m_hWnd->style;
  m_hWnd->style = (before & ~remove) | add;
  return before != m_hWnd->style;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
  if (!isLive(m_hWnd)) return FALSE;
  DWORD before = m_hWnd->exStyle;
  m_hWnd->exStyle = (before & ~remove) | add;
  return before != m_hWnd->exStyle;
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

// Climbs only while the window is a child with a parent; a popup stops the climb even when it has
// a parent.
CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  while (isLive(h) && h->parent && (h->style & WS_CHILD)) h = h->parent;
  return FromHandle(h);
}

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
void CWnd::BringWindowToTop() { ::SetActiveWindow(m_hWnd); }

void CWnd::GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }

void CWnd::GetClientRect(RECT* rect) const {
  if (!rect) return;
  *rect = RECT{};
  if (!isLive(m_hWnd)) return;
  rect->right = m_hWnd->rect.right - m_hWnd->rect.left;
  rect->bottom = m_hWnd->rect.bottom - m_hWnd->rect.top;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
  SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::MoveWindow(const RECT* rect, BOOL repaint) {
  if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
}

namespace {
// Adds the left and top of the window and of each WS_CHILD ancestor, stopping after the first
// window that is not a child: a dialog at (100,50) holding a control at (10,20) gives (110,70) for
// the control.
POINT screenOrigin(HWND hwnd) {
  POINT origin;
  for (HWND h = hwnd; isLive(h); h = (h->style & WS_CHILD) ? h->parent : nullptr) {
    origin.x += h->rect.left;
    origin.y += h->rect.top;
  }
  return origin;
}
}  // namespace

void CWnd::ClientToScreen(POINT* point) const {
  POINT o = screenOrigin(m_hWnd);
  point->x += o.x;
  point->y += o.y;
}

void CWnd::ClientToScreen(RECT* rect) const {
  POINT o = screenOrigin(m_hWnd);
  rect->left += o.x;
  rect->right += o.x;
  rect->top += o.y;
  rect->bottom += o.y;
}

void CWnd::ScreenToClient(POINT* point) const {
  POINT o = screenOrigin(m_hWnd);
  point->x -= o.x;
  point->y -= o.y;
}

void CWnd::ScreenToClient(RECT* rect) const {
  POINT o = screenOrigin(m_hWnd);
  rect->left -= o.x;
  rect->right -= o.x;
  rect->top -= o.y;
  rect->bottom -= o.y;
}

// Without a live owner it centres in a 1024x768 area, so a window 200 wide starts at x 412; a
// child's result is converted into its parent's client coordinates before the move.
void CWnd::CenterWindow(CWnd* alternateOwner) {
  if (!isLive(m_hWnd)) return;
  RECT area{0, 0, 1024, 768};
  CWnd* owner = alternateOwner ? alternateOwner : GetParent();
  if (owner && owner->IsWindow()) owner->GetWindowRect(&area);
  int w = m_hWnd->rect.right - m_hWnd->rect.left;
  int h = m_hWnd->rect.bottom - m_hWnd->rect.top;
  POINT topLeft{area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
  if ((m_hWnd->style & WS_CHILD) && m_hWnd->parent) FromHandle(m_hWnd->parent)->ScreenToClient(&topLeft);
  SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Only marks the window; WM_PAINT is sent later, by UpdateWindow or whatever polls
// windowNeedingPaint.
void CWnd::Invalidate(BOOL) {
  if (isLive(m_hWnd)) m_hWnd->needsPaint = true;
}

// The flag is cleared before WM_PAINT is sent, so a handler that invalidates again keeps its new
// request.
void CWnd::UpdateWindow() {
  if (isLive(m_hWnd) && m_hWnd->needsPaint) {
    m_hWnd->needsPaint = false;
    ::SendMessage(m_hWnd, WM_PAINT, 0, 0);
  }
}

// Clears the whole window's request whatever rectangle is given.
void CWnd::ValidateRect(const RECT*) {
  if (isLive(m_hWnd)) m_hWnd->needsPaint = false;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void (*callback)(HWND, UINT, UINT_PTR, DWORD)) {
  return ::SetTimer(m_hWnd, id, elapseMs, callback);
}

BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

CMenu* CWnd::GetMenu() const { return isLive(m_hWnd) ? m_hWnd->menu : nullptr; }

BOOL CWnd::SetMenu(CMenu* menu) {
  if (!isLive(m_hWnd)) return FALSE;
  m_hWnd->menu = menu;
  return TRUE;
}

// Made on the first call and owned by the window record, so every call returns the same menu until
// the window is freed; the revert flag is ignored.
CMenu* CWnd::GetSystemMenu(BOOL) const {
  if (!isLive(m_hWnd)) return nullptr;
  if (!m_hWnd->ownedMenu) {
    m_hWnd->ownedMenu = std::make_unique<CMenu>();
    m_hWnd->ownedMenu->CreateSystemMenu();
  }
  return m_hWnd->ownedMenu.get();
}

// A CUserException from DoDataExchange gives FALSE; other exceptions pass through to the caller.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
  return ::MessageBox(m_hWnd, text, caption, type);
}

// The flag pairs the calls: a second Begin does nothing, and End re-enables only a window that
// Begin disabled.
void CWnd::BeginModalState() {
  if (!isLive(m_hWnd) || m_hWnd->modalState) return;
  m_hWnd->modalState = true;
  EnableWindow(FALSE);
}

void CWnd::EndModalState() {
  if (!isLive(m_hWnd) || !m_hWnd->modalState) return;
  m_hWnd->modalState = false;
  EnableWindow(TRUE);
}

BOOL CWnd::InModalState() const { return isLive(m_hWnd) && m_hWnd->modalState; }

// The message map (OnWndMsg) gets the message first; DefWindowProc runs only for what it leaves
// unhandled.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

// WM_COMMAND answers 1 when handled and WM_NOTIFY answers the handler's result; any other message
// goes to the map with code and id 0.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *result = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    LRESULT notifyResult = 0;
    if (OnNotify(wParam, lParam, &notifyResult)) {
      *result = notifyResult;
      return TRUE;
    }
    return FALSE;
  }
  return DispatchToMap(message, 0, 0, wParam, lParam, result) ? TRUE : FALSE;
}

// The class's built-in control behaviour runs first; the switch covers what it leaves unhandled.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!isLive(m_hWnd)) return 0;
  bool handled = false;
  LRESULT result = controlProc(m_hWnd, message, wParam, lParam, handled);
  if (handled) return result;
  switch (message) {
    case WM_SETTEXT: setText(m_hWnd, lParam ? reinterpret_cast<const char*>(lParam) : ""); return TRUE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(m_hWnd->text.size());
    // A dialog turns close into an IDCANCEL command, so its cancel handling decides; any other
    // window is destroyed.
    case WM_CLOSE:
      if (m_hWnd->kind == WindowKind::Dialog)
        ::SendMessage(m_hWnd, WM_COMMAND, IDCANCEL, 0);
      else
        DestroyWindow();
      return 0;
    case WM_PAINT: m_hWnd->needsPaint = false; return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off because the platform reserves them within system command
      // values.
      if ((wParam & 0xFFF0) == SC_CLOSE) ::SendMessage(m_hWnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_QUERYNEWPALETTE: return FALSE;
    case DM_SETDEFID: m_hWnd->defId = static_cast<int>(wParam); return TRUE;
    case DM_GETDEFID: return MAKELONG(static_cast<WORD>(m_hWnd->defId), 0x534B);
    default: return 0;
  }
}

// The sending control's own object gets a reflected copy first, matched by code alone; if it
// handles that copy, the parent's map never sees the command. Commands without a control handle
// skip reflection.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  UINT code = HIWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  // The control's own map may handle its notification first (reflection).
  if (isLive(control) && control->parent == m_hWnd && control->object && control->object != this &&
      control->object->DispatchToMap(WM_REFLECT_BASE + WM_COMMAND, code, 0, wParam, lParam, nullptr))
    return TRUE;
  return DispatchToMap(WM_COMMAND, code, id, wParam, lParam, nullptr) ? TRUE : FALSE;
}

// Reflection works as in OnCommand, but the sender comes from the header; a null header is never
// handled.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return FALSE;
  HWND from = header->hwndFrom;
  if (isLive(from) && from->parent == m_hWnd && from->object && from->object != this &&
      from->object->DispatchToMap(WM_REFLECT_BASE + WM_NOTIFY, header->code, 0, 0, lParam, result))
    return TRUE;
  return DispatchToMap(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom), 0, lParam, result) ? TRUE : FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
void CWnd::DoDataExchange(CDataExchange*) {}
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

// Each of these handlers passes the message being delivered to DefWindowProc, so OnCreate answers
// whatever that gives for WM_CREATE.
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }
int CWnd::OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }

// A plain window holds no picture: both calls fail and give an error text for the caller to show.
bool CWnd::SavePicture(const std::string&, std::string& error) const {
  error = "the window has no picture";
  return false;
}

bool CWnd::SavePictureFrom(const std::string&, const double*, std::string& error) const {
  error = "the window's picture has no view direction";
  return false;
}
