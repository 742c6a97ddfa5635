/*
 * Gives the control classes their behaviour by reading and writing the state kept on each window
 * handle: list entries, the current selection, check state, range and position, tics, buddy and
 * image names. Most class methods first check that the wrapper has a live window, and index-taking
 * ones check the index through the anonymous-namespace helpers, answering with the class's error
 * value when either fails. controlProc answers the messages sent to control windows and sets
 * `handled` false for any it does not take, so the caller can pass those on. The two point
 * functions find the window under a point, one among direct children and one through every level,
 * and makeTemporaryWrapper picks the wrapper class that matches a handle's kind.
 */
#include "mfc/controls.h"

#include <strings.h>
#include <algorithm>

#include "mfc/gdi.h"
#include "mfc/log.h"
#include "mfc/resources.h"
#include "mfc/winapi.h"
#include "window_internal.h"

using namespace mfc::detail;

namespace {

// Without a live window the count is 0, so inRange fails for every index; callers can rely on
// m_hWnd being usable once inRange has passed.
int count(const CWnd* w) { return hasLiveWindow(w) ? static_cast<int>(w->m_hWnd->items.size()) : 0; }

bool inRange(const CWnd* w, int index) { return index >= 0 && index < count(w); }

// Compares only the first prefix.size() bytes and ignores ASCII case; an empty prefix matches
// every entry.
bool startsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// The sorted insertion point: after every entry that does not compare greater.
int sortedPosition(const std::vector<ListEntry>& items, const std::string& text) {
  // Linear scan, so entries with equal text keep the order they were added in. Example: with "a",
  // "b", "b", "c", adding "B" lands at index 3.
  int i = 0;
  for (; i < static_cast<int>(items.size()); ++i)
    if (strcasecmp(items[static_cast<size_t>(i)].text.c_str(), text.c_str()) > 0) break;
  return i;
}

// Returns where the entry landed, or -1 when there is no live window. A null text becomes an empty
// entry, and an unsorted index that is out of range, -1 included, appends.
int insertEntry(CWnd* w, int index, const char* text, bool sorted) {
  if (!hasLiveWindow(w)) return -1;
  auto& items = w->m_hWnd->items;
  std::string value = text ? text : "";
  if (sorted)
    index = sortedPosition(items, value);
  else if (index < 0 || index > static_cast<int>(items.size()))
    index = static_cast<int>(items.size());
  ListEntry entry;
  entry.text = value;
  items.insert(items.begin() + index, entry);
  // Keeps curSel on the same entry. Example: with curSel 2, an insert at 1 moves it to 3. A curSel
  // of -1 is never shifted because index is at least 0 here.
  if (w->m_hWnd->curSel >= index) ++w->m_hWnd->curSel;
  return index;
}

// Returns the number of entries left, or -1 for an index that is not an entry.
int deleteEntry(CWnd* w, int index) {
  if (!inRange(w, index)) return -1;
  HWND h = w->m_hWnd;
  h->items.erase(h->items.begin() + index);
  // Deleting the selected entry leaves nothing selected; deleting one above it moves the selection
  // up by one so it still names the same entry.
  if (h->curSel == index)
    h->curSel = -1;
  else if (h->curSel > index)
    --h->curSel;
  return static_cast<int>(h->items.size());
}

// Case-insensitive search starting after `start`, wrapping round once.
int findEntry(const CWnd* w, int start, const char* text, bool exact) {
  int n = count(w);
  // An empty list, or no live window, finds nothing.
  if (n == 0) return -1;
  std::string wanted = text ? text : "";
  // The search starts just after `start` and reaches `start` itself last. Example: n=5, start=3
  // visits 4, 0, 1, 2, 3; a start of -1 or one past the end begins at 0.
  int first = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    const std::string& entry = w->m_hWnd->items[static_cast<size_t>(i)].text;
    if (exact ? strcasecmp(entry.c_str(), wanted.c_str()) == 0 : startsWithNoCase(entry, wanted)) return i;
  }
  return -1;
}

// The radio buttons of `button`'s group: from the WS_GROUP before it to the next WS_GROUP.
std::vector<HWND> radioGroup(HWND button) {
  std::vector<HWND> group;
  // A button without a parent forms a group of its own.
  if (!button->parent) return {button};
  auto& siblings = button->parent->children;
  auto at = std::find(siblings.begin(), siblings.end(), button);
  // Walks back to the nearest sibling with WS_GROUP, or to the first sibling; a button that has
  // WS_GROUP itself starts its own group.
  auto begin = at;
  while (begin != siblings.begin() && !((*begin)->style & WS_GROUP)) --begin;
  // Collects radio buttons up to the next WS_GROUP sibling; other kinds of controls in between are
  // skipped without ending the group.
  for (auto it = begin; it != siblings.end(); ++it) {
    if (it != begin && ((*it)->style & WS_GROUP)) break;
    if (isRadioButton(*it)) group.push_back(*it);
  }
  return group;
}

// The range may be given in either order. Example: rangeMin 10, rangeMax 0 and pos 15 gives 10.
int clampToRange(HWND h, int pos) {
  int low = std::min(h->rangeMin, h->rangeMax);
  int high = std::max(h->rangeMin, h->rangeMax);
  return std::clamp(pos, low, high);
}

}  // namespace

// ---- built-in behaviour of control windows ----

namespace mfc::detail {

LRESULT controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Set before the switch and cleared only at the bottom, so every branch that returns early
  // counts as handled.
  handled = true;
  switch (hwnd->kind) {
    case WindowKind::Button:
      if (message == BM_GETCHECK) return hwnd->check;
      if (message == BM_SETCHECK) {
        hwnd->check = static_cast<int>(wParam);
        return 0;
      }
      if (message == BM_CLICK) {
        // A disabled or hidden button ignores the click: its state stays the same and the parent
        // is not told.
        if (!IsWindowEnabled(hwnd) || !IsWindowVisible(hwnd)) return 0;
        DWORD type = hwnd->style & BS_TYPEMASK;
        // Any non-zero state, indeterminate included, becomes unchecked.
        if (type == BS_AUTOCHECKBOX) hwnd->check = hwnd->check ? BST_UNCHECKED : BST_CHECKED;
        // Cycles unchecked, checked, indeterminate and back: 0 to 1, 1 to 2, 2 to 0.
        if (type == BS_AUTO3STATE) hwnd->check = (hwnd->check + 1) % 3;
        // Checks the clicked button and clears every other radio button of its group. A plain
        // BS_RADIOBUTTON keeps its state, but its parent is still told of the click.
        if (type == BS_AUTORADIOBUTTON)
          for (HWND other : radioGroup(hwnd)) other->check = other == hwnd ? BST_CHECKED : BST_UNCHECKED;
        // Sent after the state change, so a parent reading the check state in its handler sees the
        // new value.
        notifyParent(hwnd, BN_CLICKED);
        return 0;
      }
      if (message == BM_SETIMAGE) {
        // Kept by name: the picture itself stays its owner's.
        if (wParam == IMAGE_ICON && lParam) hwnd->buttonImage = reinterpret_cast<HICON>(lParam)->name;
        if (wParam == IMAGE_BITMAP && lParam) hwnd->buttonImage = reinterpret_cast<HBITMAP>(lParam)->name;
        if (!lParam) hwnd->buttonImage.clear();
        return 0;
      }
      break;
    case WindowKind::Static:
      // Taken and answered with 0; CStatic::SetBitmap keeps the bitmap handle itself before
      // sending this.
      if (message == STM_SETIMAGE) return 0;
      break;
    case WindowKind::ListView:
      if (message == WM_KEYDOWN) {
        NMLVKEYDOWN key;
        // Only the key code is filled in before the parent is notified.
        key.wVKey = static_cast<WORD>(wParam);
        notifyParent(hwnd, &key.hdr, LVN_KEYDOWN);
        return 0;
      }
      break;
    case WindowKind::TreeView:
      if (message == WM_KEYDOWN) {
        NMTVKEYDOWN key;
        key.wVKey = static_cast<WORD>(wParam);
        notifyParent(hwnd, &key.hdr, TVN_KEYDOWN);
        return 0;
      }
      break;
    case WindowKind::Tab: {
      auto& tabs = hwnd->tabs;
      // Item messages take the tab index in wParam.
      auto index = static_cast<size_t>(wParam);
      switch (message) {
        case TCM_GETITEMCOUNT: return static_cast<LRESULT>(tabs.size());
        case TCM_GETCURSEL: return hwnd->curSel;
        case TCM_SETCURSEL: {
          int previous = hwnd->curSel;
          // An index past the last tab leaves the selection unchanged; the earlier selection is
          // returned either way.
          if (index < tabs.size()) hwnd->curSel = static_cast<int>(index);
          return previous;
        }
        case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(hwnd->tabImages);
        case TCM_SETIMAGELIST: {
          LRESULT previous = reinterpret_cast<LRESULT>(hwnd->tabImages);
          hwnd->tabImages = reinterpret_cast<HIMAGELIST>(lParam);
          return previous;
        }
        case TCM_GETITEM:
          // Answers FALSE when the handle has no wrapper; the other item messages below call
          // through the wrapper as found.
          return CWnd::FromHandle(hwnd) ? static_cast<CTabCtrl*>(CWnd::FromHandle(hwnd))
                                              ->GetItem(static_cast<int>(index), reinterpret_cast<TCITEM*>(lParam))
                                        : FALSE;
        case TCM_SETITEM:
          return static_cast<CTabCtrl*>(CWnd::FromHandle(hwnd))
              ->SetItem(static_cast<int>(index), reinterpret_cast<TCITEM*>(lParam));
        case TCM_GETITEMRECT:
          return static_cast<CTabCtrl*>(CWnd::FromHandle(hwnd))
              ->GetItemRect(static_cast<int>(index), reinterpret_cast<RECT*>(lParam));
        case TCM_GETROWCOUNT: return static_cast<CTabCtrl*>(CWnd::FromHandle(hwnd))->GetRowCount();
        case TCM_ADJUSTRECT:
          static_cast<CTabCtrl*>(CWnd::FromHandle(hwnd))
              ->AdjustRect(wParam != 0 ? TRUE : FALSE, reinterpret_cast<RECT*>(lParam));
          return 0;
        case TCM_SETMINTABWIDTH:
        // Accepted, but no size is kept.
        case TCM_SETITEMSIZE: return 0;
        default: break;
      }
      break;
    }
    case WindowKind::Generic:
      // lParam points at a screen point; the search starts from the tooltip window's parent and
      // returns the deepest visible window under it.
      if (message == TTM_WINDOWFROMPOINT && lParam) {
        HWND owner = hwnd->parent;
        return reinterpret_cast<LRESULT>(
            owner ? mfc::deepestWindowFromPoint(owner, *reinterpret_cast<const POINT*>(lParam)) : nullptr);
      }
      if (message == TTM_RELAYEVENT && lParam) {
        // Each relayed message is copied onto the window's list, in the order received.
        hwnd->relayed.push_back(*reinterpret_cast<const MSG*>(lParam));
        return 0;
      }
      break;
    default: break;
  }
  // Reached by every message that no branch above returned for.
  handled = false;
  return 0;
}

}  // namespace mfc::detail

// List boxes get a CCheckListBox so check and enable calls work on any list box; kinds not named
// here get a plain CWnd. The caller owns the returned wrapper.
std::unique_ptr<CWnd> mfc::detail::makeTemporaryWrapper(HWND hwnd) {
  switch (hwnd->kind) {
    case WindowKind::Static: return std::make_unique<CStatic>();
    case WindowKind::Edit: return std::make_unique<CEdit>();
    case WindowKind::Button: return std::make_unique<CButton>();
    case WindowKind::ComboBox: return std::make_unique<CComboBox>();
    case WindowKind::ListBox: return std::make_unique<CCheckListBox>();
    case WindowKind::Progress: return std::make_unique<CProgressCtrl>();
    case WindowKind::Slider: return std::make_unique<CSliderCtrl>();
    case WindowKind::Spin: return std::make_unique<CSpinButtonCtrl>();
    case WindowKind::ListView: return std::make_unique<CListCtrl>();
    case WindowKind::TreeView: return std::make_unique<CTreeCtrl>();
    case WindowKind::Tab: return std::make_unique<CTabCtrl>();
    default: return std::make_unique<CWnd>();
  }
}

// Compares the point with each child's rect as given and returns the first visible child
// containing it, in children order; otherwise the parent itself, or null for a parent that is not
// live. It does not look below the first level.
HWND mfc::childWindowFromPoint(HWND parent, POINT point) {
  if (!isLive(parent)) return nullptr;
  for (HWND child : parent->children) {
    if (!(child->style & WS_VISIBLE)) continue;
    const RECT& r = child->rect;
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return child;
  }
  return parent;
}

HWND mfc::deepestWindowFromPoint(HWND top, POINT screenPoint) {
  if (!isLive(top)) return nullptr;
  HWND window = top;
  for (;;) {
    POINT local = screenPoint;
    // Each level converts the screen point into that window's client coordinates before testing
    // its children.
    CWnd::FromHandle(window)->ScreenToClient(&local);
    // Later children lie on top (a sheet's pages over its tab strip); group boxes are transparent
    // to the mouse, so the control inside one is what lies under it.
    HWND child = nullptr;
    // Walks children from the last one, so the last child added wins where children overlap.
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
      HWND candidate = *it;
      const RECT& r = candidate->rect;
      const bool inside = local.x >= r.left && local.x < r.right && local.y >= r.top && local.y < r.bottom;
      // The low four style bits hold the button type.
      const bool groupBox = candidate->kind == WindowKind::Button && (candidate->style & 0xF) == BS_GROUPBOX;
      if ((candidate->style & WS_VISIBLE) && inside && !groupBox) {
        child = candidate;
        break;
      }
    }
    // Stops at the first level where no visible child contains the point, so the innermost window
    // found is returned.
    if (!child) return window;
    window = child;
  }
}

// ---- CStatic, CEdit, CButton ----

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  if (!hasLiveWindow(this)) return nullptr;
  // The bitmap is kept in the window's imageList field, whose earlier value is returned as the
  // previous bitmap.
  HBITMAP previous = static_cast<HBITMAP>(m_hWnd->imageList);
  m_hWnd->imageList = bitmap;
  ::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  return previous;
}

HBITMAP CStatic::GetBitmap() const { return hasLiveWindow(this) ? static_cast<HBITMAP>(m_hWnd->imageList) : nullptr; }

HICON CStatic::SetIcon(HICON icon) {
  ::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  // Always returns null; the icon is not kept here.
  return nullptr;
}

void CEdit::LimitText(int count) {
  // A negative limit is stored as 0.
  if (hasLiveWindow(this)) m_hWnd->textLimit = std::max(count, 0);
}

void CEdit::SetReadOnly(BOOL readOnly) {
  if (!hasLiveWindow(this)) return;
  // Keeps the readOnly flag and the ES_READONLY style bit in step.
  m_hWnd->readOnly = readOnly;
  if (readOnly)
    m_hWnd->style |= ES_READONLY;
  else
    m_hWnd->style &= ~ES_READONLY;
}

void CEdit::SetSel(int, int, BOOL) {}

void CEdit::ReplaceSel(const char* text) {
  // No selection is kept, so the text is added at the end of the current text.
  if (hasLiveWindow(this)) setText(m_hWnd, m_hWnd->text + (text ? text : ""));
}

int CButton::GetCheck() const { return hasLiveWindow(this) ? m_hWnd->check : 0; }

void CButton::SetCheck(int state) {
  if (hasLiveWindow(this)) m_hWnd->check = state;
}

// The reported state is the check state alone.
UINT CButton::GetState() const { return static_cast<UINT>(GetCheck()); }

// Only the low byte of the style holds the button style.
UINT CButton::GetButtonStyle() const { return hasLiveWindow(this) ? (m_hWnd->style & 0xFF) : 0; }

void CButton::SetButtonStyle(UINT style, BOOL) {
  if (!hasLiveWindow(this)) return;
  // Replaces the low byte and keeps the higher style bits.
  m_hWnd->style = (m_hWnd->style & ~0xFFu) | (style & 0xFF);
  // Becoming a default push button makes its id the parent's default id; the style of any earlier
  // default button is left as it was.
  if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && m_hWnd->parent) m_hWnd->parent->defId = m_hWnd->id;
}

HICON CButton::SetIcon(HICON icon) {
  ::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  return nullptr;
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  ::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  return nullptr;
}

BOOL CBitmapButton::LoadBitmaps(const char* up, const char* down, const char* focus, const char* disabled) {
  // Records each given name in order, skipping nulls; a name missing from the resource module is
  // logged but still kept.
  names_.clear();
  bool haveUp = false;
  for (const char* name : {up, down, focus, disabled}) {
    if (!name) continue;
    HINSTANCE holder = AfxFindResourceHandle(name, RT_BITMAP);
    if (!holder)
      mfc::log(std::string("warning: bitmap ") + name + " is not in the resource module");
    else if (name == up)
      haveUp = true;
    names_.push_back(name);
  }
  return haveUp ? TRUE : FALSE;
}

BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent) {
  if (!SubclassDlgItem(id, parent)) return FALSE;
  CString base;
  GetWindowText(base);
  std::string b = base.str();
  // The names come from the window text plus a letter for each state. Example: a caption "OK"
  // gives "OKU", "OKD", "OKF" and "OKX".
  return LoadBitmaps((b + "U").c_str(), (b + "D").c_str(), (b + "F").c_str(), (b + "X").c_str());
}

// ---- CComboBox ----

int CComboBox::AddString(const char* text) {
  // Sorts only when the window is live and has CBS_SORT; otherwise -1 appends.
  return insertEntry(this, -1, text, hasLiveWindow(this) && (m_hWnd->style & CBS_SORT));
}
int CComboBox::InsertString(int index, const char* text) { return insertEntry(this, index, text, false); }
int CComboBox::DeleteString(int index) { return deleteEntry(this, index); }

void CComboBox::ResetContent() {
  if (!hasLiveWindow(this)) return;
  m_hWnd->items.clear();
  m_hWnd->curSel = -1;
  // Also clears the edit text, which SetCurSel keeps equal to the selected entry's text.
  m_hWnd->text.clear();
}

int CComboBox::GetCount() const { return count(this); }
int CComboBox::GetCurSel() const { return hasLiveWindow(this) ? m_hWnd->curSel : CB_ERR; }

int CComboBox::SetCurSel(int index) {
  if (!hasLiveWindow(this)) return CB_ERR;
  // An out-of-range index clears both the selection and the edit text and returns CB_ERR.
  if (!inRange(this, index)) {
    m_hWnd->curSel = -1;
    m_hWnd->text.clear();
    return CB_ERR;
  }
  m_hWnd->curSel = index;
  // Selecting copies the entry's text into the edit text.
  m_hWnd->text = m_hWnd->items[static_cast<size_t>(index)].text;
  return index;
}

int CComboBox::GetLBText(int index, CString& text) const {
  if (!inRange(this, index)) return CB_ERR;
  text = m_hWnd->items[static_cast<size_t>(index)].text;
  return text.GetLength();
}

int CComboBox::GetLBText(int index, char* buffer) const {
  if (!inRange(this, index) || !buffer) return CB_ERR;
  const std::string& text = m_hWnd->items[static_cast<size_t>(index)].text;
  // The caller's buffer must have room for the text and a terminating null.
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = '\0';
  return static_cast<int>(text.size());
}

int CComboBox::GetLBTextLen(int index) const {
  return inRange(this, index) ? static_cast<int>(m_hWnd->items[static_cast<size_t>(index)].text.size()) : CB_ERR;
}

int CComboBox::FindString(int start, const char* text) const { return findEntry(this, start, text, false); }
int CComboBox::FindStringExact(int start, const char* text) const { return findEntry(this, start, text, true); }

int CComboBox::SelectString(int start, const char* text) {
  // Uses a prefix search, so the first entry starting with `text` after `start` is selected.
  int index = FindString(start, text);
  if (index == CB_ERR) return CB_ERR;
  return SetCurSel(index);
}

BOOL CComboBox::LimitText(int count) {
  if (!hasLiveWindow(this)) return FALSE;
  m_hWnd->textLimit = std::max(count, 0);
  return TRUE;
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
  if (!inRange(this, index)) return CB_ERR;
  m_hWnd->items[static_cast<size_t>(index)].data = data;
  return 0;
}

DWORD_PTR CComboBox::GetItemData(int index) const {
  // CB_ERR is also returned for a bad index, so it cannot be told apart from stored data of the
  // same value.
  return inRange(this, index) ? m_hWnd->items[static_cast<size_t>(index)].data : static_cast<DWORD_PTR>(CB_ERR);
}

// ---- CListBox, CCheckListBox ----

int CListBox::AddString(const char* text) {
  return insertEntry(this, -1, text, hasLiveWindow(this) && (m_hWnd->style & LBS_SORT));
}
int CListBox::InsertString(int index, const char* text) { return insertEntry(this, index, text, false); }
int CListBox::DeleteString(int index) { return deleteEntry(this, index); }

void CListBox::ResetContent() {
  if (!hasLiveWindow(this)) return;
  m_hWnd->items.clear();
  m_hWnd->curSel = -1;
  // A list box has no edit text; its scroll position goes back to the first entry.
  m_hWnd->topIndex = 0;
}

int CListBox::GetCount() const { return count(this); }
int CListBox::GetCurSel() const { return hasLiveWindow(this) ? m_hWnd->curSel : LB_ERR; }

int CListBox::SetCurSel(int index) {
  if (!hasLiveWindow(this)) return LB_ERR;
  // Clears every entry's selected flag first, leaving at most the chosen entry selected.
  for (ListEntry& e : m_hWnd->items) e.selected = false;
  if (!inRange(this, index)) {
    m_hWnd->curSel = -1;
    // Passing -1 clears the selection and returns 0; any other bad index returns LB_ERR.
    return index == -1 ? 0 : LB_ERR;
  }
  m_hWnd->curSel = index;
  m_hWnd->items[static_cast<size_t>(index)].selected = true;
  return index;
}

int CListBox::GetSel(int index) const {
  return inRange(this, index) ? (m_hWnd->items[static_cast<size_t>(index)].selected ? 1 : 0) : LB_ERR;
}

int CListBox::SetSel(int index, BOOL select) {
  if (!hasLiveWindow(this)) return LB_ERR;
  // With -1 every entry is changed and curSel is kept as it was.
  if (index == -1) {
    for (ListEntry& e : m_hWnd->items) e.selected = select;
    return 0;
  }
  if (!inRange(this, index)) return LB_ERR;
  m_hWnd->items[static_cast<size_t>(index)].selected = select;
  // Selecting makes the entry current; deselecting leaves curSel where it was.
  if (select) m_hWnd->curSel = index;
  return 0;
}

int CListBox::GetSelCount() const {
  if (!hasLiveWindow(this)) return LB_ERR;
  return static_cast<int>(
      std::count_if(m_hWnd->items.begin(), m_hWnd->items.end(), [](const ListEntry& e) { return e.selected; }));
}

void CListBox::GetText(int index, CString& text) const {
  // An index that is not an entry gives an empty text.
  text = inRange(this, index) ? m_hWnd->items[static_cast<size_t>(index)].text : std::string();
}

int CListBox::GetTextLen(int index) const {
  return inRange(this, index) ? static_cast<int>(m_hWnd->items[static_cast<size_t>(index)].text.size()) : LB_ERR;
}

int CListBox::FindString(int start, const char* text) const { return findEntry(this, start, text, false); }
int CListBox::FindStringExact(int start, const char* text) const { return findEntry(this, start, text, true); }

int CListBox::SelectString(int start, const char* text) {
  int index = FindString(start, text);
  return index == LB_ERR ? LB_ERR : SetCurSel(index);
}

int CListBox::SetItemData(int index, DWORD_PTR data) {
  if (!inRange(this, index)) return LB_ERR;
  m_hWnd->items[static_cast<size_t>(index)].data = data;
  return 0;
}

DWORD_PTR CListBox::GetItemData(int index) const {
  return inRange(this, index) ? m_hWnd->items[static_cast<size_t>(index)].data : static_cast<DWORD_PTR>(LB_ERR);
}

// Kept on the wrapper only, not on the window.
void CListBox::SetHorizontalExtent(int extent) { horizontalExtent_ = extent; }
int CListBox::GetHorizontalExtent() const { return horizontalExtent_; }

int CListBox::SetTopIndex(int index) {
  // The top index must name an existing entry.
  if (!inRange(this, index)) return LB_ERR;
  m_hWnd->topIndex = index;
  return 0;
}

int CListBox::GetTopIndex() const { return hasLiveWindow(this) ? m_hWnd->topIndex : 0; }

void CCheckListBox::SetCheckStyle(UINT style) { checkStyle_ = style; }

void CCheckListBox::SetCheck(int index, int state) {
  if (inRange(this, index)) m_hWnd->items[static_cast<size_t>(index)].check = state;
}

int CCheckListBox::GetCheck(int index) const {
  return inRange(this, index) ? m_hWnd->items[static_cast<size_t>(index)].check : -1;
}

void CCheckListBox::Enable(int index, BOOL enable) {
  if (inRange(this, index)) m_hWnd->items[static_cast<size_t>(index)].enabled = enable;
}

BOOL CCheckListBox::IsEnabled(int index) const {
  // Reads as (inRange && enabled) ? TRUE : FALSE.
  return inRange(this, index) && m_hWnd->items[static_cast<size_t>(index)].enabled ? TRUE : FALSE;
}

// ---- progress, slider, spin ----

void CProgressCtrl::SetRange(short low, short high) { SetRange32(low, high); }

void CProgressCtrl::SetRange32(int low, int high) {
  if (!hasLiveWindow(this)) return;
  m_hWnd->rangeMin = low;
  m_hWnd->rangeMax = high;
  // The position is clamped again so it stays inside the new range.
  m_hWnd->pos = clampToRange(m_hWnd, m_hWnd->pos);
}

void CProgressCtrl::GetRange(int& low, int& high) const {
  low = hasLiveWindow(this) ? m_hWnd->rangeMin : 0;
  high = hasLiveWindow(this) ? m_hWnd->rangeMax : 0;
}

int CProgressCtrl::SetPos(int pos) {
  if (!hasLiveWindow(this)) return 0;
  int previous = m_hWnd->pos;
  m_hWnd->pos = clampToRange(m_hWnd, pos);
  return previous;
}

int CProgressCtrl::GetPos() const { return hasLiveWindow(this) ? m_hWnd->pos : 0; }
int CProgressCtrl::OffsetPos(int delta) { return SetPos(GetPos() + delta); }

int CProgressCtrl::SetStep(int step) {
  // The step is kept on the wrapper, not on the window.
  int previous = step_;
  step_ = step;
  return previous;
}

int CProgressCtrl::StepIt() {
  if (!hasLiveWindow(this)) return 0;
  int previous = m_hWnd->pos;
  int next = previous + step_;
  // Going past rangeMax wraps round from rangeMin by the overshoot. Example: range 0 to 100,
  // position 95, step 10 gives 105, then 5.
  m_hWnd->pos = next > m_hWnd->rangeMax ? m_hWnd->rangeMin + (next - m_hWnd->rangeMax) : next;
  return previous;
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL) {
  if (!hasLiveWindow(this)) return;
  m_hWnd->rangeMin = minimum;
  m_hWnd->rangeMax = maximum;
  // The position is clamped again to the new range.
  m_hWnd->pos = clampToRange(m_hWnd, m_hWnd->pos);
}

// The other end is read back from the window, so on a dead wrapper it becomes 0.
void CSliderCtrl::SetRangeMin(int minimum, BOOL redraw) { SetRange(minimum, GetRangeMax(), redraw); }
void CSliderCtrl::SetRangeMax(int maximum, BOOL redraw) { SetRange(GetRangeMin(), maximum, redraw); }
int CSliderCtrl::GetRangeMin() const { return hasLiveWindow(this) ? m_hWnd->rangeMin : 0; }
int CSliderCtrl::GetRangeMax() const { return hasLiveWindow(this) ? m_hWnd->rangeMax : 0; }

void CSliderCtrl::SetPos(int pos) {
  if (hasLiveWindow(this)) m_hWnd->pos = clampToRange(m_hWnd, pos);
}

int CSliderCtrl::GetPos() const { return hasLiveWindow(this) ? m_hWnd->pos : 0; }

BOOL CSliderCtrl::SetTic(int pos) {
  // A tic must lie within the range, ends included; the same position may be added more than once.
  if (!hasLiveWindow(this) || pos < m_hWnd->rangeMin || pos > m_hWnd->rangeMax) return FALSE;
  m_hWnd->tics.push_back(pos);
  return TRUE;
}

void CSliderCtrl::SetTicFreq(int frequency) {
  if (!hasLiveWindow(this) || frequency <= 0) return;
  m_hWnd->tics.clear();
  // Replaces the tics with those strictly between the ends. Example: range 0 to 10 with frequency
  // 3 gives 3, 6 and 9; a frequency of 0 or less changes nothing.
  for (int p = m_hWnd->rangeMin + frequency; p < m_hWnd->rangeMax; p += frequency) m_hWnd->tics.push_back(p);
}

void CSliderCtrl::ClearTics(BOOL) {
  if (hasLiveWindow(this)) m_hWnd->tics.clear();
}

// The two ends count as tics, as on the platform.
int CSliderCtrl::GetNumTics() const { return hasLiveWindow(this) ? static_cast<int>(m_hWnd->tics.size()) + 2 : 0; }

void CSpinButtonCtrl::SetRange(short low, short high) { SetRange32(low, high); }

// Unlike the progress and slider controls, the spin control leaves its position as it was when the
// range changes.
void CSpinButtonCtrl::SetRange32(int low, int high) {
  if (!hasLiveWindow(this)) return;
  m_hWnd->rangeMin = low;
  m_hWnd->rangeMax = high;
}

void CSpinButtonCtrl::GetRange(int& low, int& high) const {
  low = hasLiveWindow(this) ? m_hWnd->rangeMin : 0;
  high = hasLiveWindow(this) ? m_hWnd->rangeMax : 0;
}

int CSpinButtonCtrl::SetPos(int pos) {
  if (!hasLiveWindow(this)) return 0;
  int previous = m_hWnd->pos;
  m_hWnd->pos = clampToRange(m_hWnd, pos);
  // The clamped position is written into a live buddy as decimal text.
  if (isLive(m_hWnd->buddy)) ::SetWindowText(m_hWnd->buddy, std::to_string(m_hWnd->pos).c_str());
  return previous;
}

int CSpinButtonCtrl::GetPos() const { return hasLiveWindow(this) ? m_hWnd->pos : 0; }

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  if (!hasLiveWindow(this)) return nullptr;
  // The previous buddy's wrapper is looked up first; passing null clears the buddy.
  CWnd* previous = CWnd::FromHandle(m_hWnd->buddy);
  m_hWnd->buddy = buddy ? buddy->m_hWnd : nullptr;
  return previous;
}

CWnd* CSpinButtonCtrl::GetBuddy() const { return hasLiveWindow(this) ? CWnd::FromHandle(m_hWnd->buddy) : nullptr; }
