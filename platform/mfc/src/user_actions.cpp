/*
 * Carries out a script's user actions on this platform's windows: typing into a control, choosing
 * an entry, checking a box, clicking a button, sending a key, choosing a menu item, and editing,
 * dragging, clicking or spinning items of trees and up-down controls. Each action finds its
 * control by id under the given window, returns a message saying why it cannot act, and returns an
 * empty string once it has acted. It acts the way a person's input would: it sets the focus,
 * changes the control's state, then sends the notifications or messages its parent or the control
 * itself would get. A handler may destroy the control, so each later message is guarded by isLive.
 * Tree items are found by label or path through findTreeItem's fixed order of lookups.
 */
#include "mfc/user_actions.h"

#include <strings.h>

#include <string>
#include <string_view>

#include "control_text.h"
#include "mfc/controls.h"
#include "mfc/menu.h"
#include "mfc/propsheet.h"
#include "mfc/winapi.h"
#include "text_format.h"
#include "window_internal.h"

using namespace mfc::detail;

namespace mfc {
namespace {

// The control's kind with its article, as a message names it ("an up-down control").
std::string kindName(HWND h) {
  // Kinds without a case here, such as a list view's header, are named by the default "a window".
  switch (h->kind) {
    case WindowKind::Static: return "a static text";
    case WindowKind::Edit: return "an edit box";
    case WindowKind::Button: return "a button";
    case WindowKind::ComboBox: return "a combo box";
    case WindowKind::ListBox: return "a list box";
    case WindowKind::Progress: return "a progress bar";
    case WindowKind::Slider: return "a slider";
    case WindowKind::Spin: return "an up-down control";
    case WindowKind::ListView: return "a list control";
    case WindowKind::TreeView: return "a tree control";
    case WindowKind::Tab: return "a tab control";
    case WindowKind::Dialog: return "a dialog";
    default: return "a window";
  }
}

// The control, or why it cannot be acted on.
std::string reachable(HWND window, int id, HWND& control) {
  // The checks run in this order: missing, then hidden, then disabled. `control` is set even when
  // a message comes back, and it is null only when there is no such control.
  control = findControl(window, id);
  if (!control) return noControlMessage(id);
  if (!IsWindowVisible(control)) return "control " + controlLabel(control) + " is hidden";
  if (!IsWindowEnabled(control)) return "control " + controlLabel(control) + " is disabled";
  return {};
}

bool equalNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// An entry equal to `text`, ignoring case, wins over any entry that merely begins with it. For
// items "Redwood" and "Red", "red" gives 1 and "redw" gives 0. An empty `text` gives 0 for any
// non-empty list, because the prefix test with length zero always matches, and an empty list gives
// -1.
int findEntry(const std::vector<ListEntry>& items, const std::string& text) {
  for (size_t i = 0; i < items.size(); ++i)
    if (equalNoCase(items[i].text, text)) return static_cast<int>(i);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].text.size() >= text.size() && strncasecmp(items[i].text.c_str(), text.c_str(), text.size()) == 0)
      return static_cast<int>(i);
  return -1;
}

// Labels compare without case and without trailing blanks (value lines end in one).
std::string rtrim(const std::string& text) {
  // Only spaces and tabs are trimmed: "Size 12 " gives "Size 12", and a label made only of blanks
  // gives the empty string.
  size_t end = text.find_last_not_of(" \t");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool sameLabel(const TreeNode* node, const std::string& label, bool exactCase) {
  const std::string text = rtrim(node->text);
  return exactCase ? text == rtrim(label) : equalNoCase(text, rtrim(label));
}

// The first item, depth first, whose whole label is `label` (a label may hold "/").
TreeNode* findLabel(const TreeSiblings& nodes, const std::string& label, bool exactCase) {
  // The search is pre-order: an item is tested before its children, and its whole subtree is
  // searched before its next sibling.
  for (TreeNode* node = nodes.first; node; node = node->next) {
    if (sameLabel(node, label, exactCase)) return node;
    if (TreeNode* deeper = findLabel(node->children, label, exactCase)) return deeper;
  }
  return nullptr;
}

// A path "A/B/C" whose first step is an item at any depth; each step takes a whole label that
// the rest of the path begins with, so labels holding "/" are reached too.
TreeNode* findPath(const TreeSiblings& nodes, const std::string& path, bool exactCase, bool anyDepth) {
  // For each sibling there are three tries in turn: the whole path as this item's label, then this
  // label as the path's first step with the rest sought among its direct children only (anyDepth
  // false), then, at the first step only, the whole path begun anywhere below this item.
  for (TreeNode* node = nodes.first; node; node = node->next) {
    if (sameLabel(node, path, exactCase)) return node;
    const std::string label = rtrim(node->text);
    // `head` is the path's first `label.size()` characters (substr stops at the path's end). The
    // size test below must come first, because it keeps `path[label.size()]` inside the string.
    // For a top item "A/B" with child "C", the path "A/B/C" gives head "A/B", then '/', then "C"
    // is sought among that item's children.
    const std::string head = path.substr(0, label.size());
    if (path.size() > label.size() && path[label.size()] == '/' &&
        (exactCase ? head == label : equalNoCase(head, label)))
      if (TreeNode* found = findPath(node->children, path.substr(label.size() + 1), exactCase, false)) return found;
    if (anyDepth)
      if (TreeNode* deeper = findPath(node->children, path, exactCase, true)) return deeper;
  }
  return nullptr;
}

// The first item, depth first, whose label is `label` followed by a note after " - " (a running
// job's item adds what it is doing, which changes as it runs: a script names the item without it).
TreeNode* findLabelBeforeNote(const TreeSiblings& nodes, const std::string& label) {
  // Only the wanted label is trimmed; the item's text is compared as stored, case and all, and
  // only its first `wanted.size()` characters count. "Backup" finds "Backup - copying 3 of 10",
  // and a shorter text never matches.
  const std::string wanted = rtrim(label) + " - ";
  for (TreeNode* node = nodes.first; node; node = node->next) {
    if (std::string_view(node->text).substr(0, wanted.size()) == wanted) return node;
    if (TreeNode* deeper = findLabelBeforeNote(node->children, label)) return deeper;
  }
  return nullptr;
}

// Exact case first, so that items whose labels differ only in case are told apart; a whole label
// before one followed by a note.
TreeNode* findTreeItem(const TreeSiblings& nodes, const std::string& path) {
  // The full order is: exact-case whole label, exact-case path, then the same two ignoring case,
  // and last the label with a note. For items "Data" and "data", "data" is found on the exact
  // pass, so the first item is never taken.
  for (bool exactCase : {true, false}) {
    if (TreeNode* node = findLabel(nodes, path, exactCase)) return node;
    if (TreeNode* node = findPath(nodes, path, exactCase, true)) return node;
  }
  return findLabelBeforeNote(nodes, path);
}

bool isRadio(HWND h) {
  DWORD type = h->style & BS_TYPEMASK;
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Popups are searched depth first. A popup is never matched by its own text, only through its
// items, and separators are skipped. Item texts go through menuTextPlain, so "&Open\tCtrl+O"
// matches "open".
const CMenu::Item* findMenuText(const CMenu& menu, const std::string& text) {
  for (const CMenu::Item& item : menu.items()) {
    if (item.popup) {
      if (const CMenu::Item* inner = findMenuText(*item.popup, text)) return inner;
    } else if (!(item.flags & MF_SEPARATOR) && equalNoCase(menuTextPlain(item.text), text)) {
      return &item;
    }
  }
  return nullptr;
}

bool isPushButton(HWND h) {
  const DWORD type = h->style & BS_TYPEMASK;
  return h->kind == WindowKind::Button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

// The push buttons shown among `window`'s descendants, as a script names them:
// `IDC_CONVERT "Convert", IDCANCEL "Cancel"`.
void listPushButtons(HWND window, std::string& list) {
  // A child without WS_VISIBLE is skipped together with its whole subtree, because `continue`
  // comes before the recursion. Buttons are listed in the order of `children`, each parent's
  // before those of its own children.
  for (HWND child : window->children) {
    if (!(child->style & WS_VISIBLE)) continue;
    if (isPushButton(child)) {
      if (!list.empty()) list += ", ";
      list += controlLabel(child) + " \"" + withoutMnemonics(child->text) + "\"";
    }
    listPushButtons(child, list);
  }
}

}  // namespace

// The label as shown, without the accelerator text after its tab.
std::string menuTextPlain(const std::string& text) { return withoutMnemonics(text.substr(0, text.find('\t'))); }

std::string noControlMessage(int id) { return "the window has no control " + std::to_string(id); }

// A window that is no longer live has no controls. When GetDlgItem finds nothing, findDescendant
// is asked for the same id.
HWND findControl(HWND window, int id) {
  if (!isLive(window)) return nullptr;
  if (HWND direct = ::GetDlgItem(window, id)) return direct;
  return findDescendant(window, id, true);
}

// Each kind sends the notifications that follow the change of text: EN_UPDATE before EN_CHANGE, or
// CBN_EDITUPDATE before CBN_EDITCHANGE. A drop-down-list combo box has no field to type into, so
// it is refused rather than given text.
std::string userSetText(HWND window, int id, const std::string& text) {
  HWND control = nullptr;
  if (std::string why = reachable(window, id, control); !why.empty()) return why;
  switch (control->kind) {
    case WindowKind::Edit:
      if (control->readOnly) return "edit box " + controlLabel(control) + " is read-only";
      ::SetFocus(control);
      setText(control, text);
      notifyParent(control, EN_UPDATE);
      notifyParent(control, EN_CHANGE);
      return {};
    case WindowKind::ComboBox:
      if ((control->style & CBS_TYPEMASK) == CBS_DROPDOWNLIST)
        return "combo box " + controlLabel(control) + " is a drop-down list: select an entry";
      ::SetFocus(control);
      setText(control, text);
      notifyParent(control, CBN_EDITUPDATE);
      notifyParent(control, CBN_EDITCHANGE);
      return {};
    case WindowKind::Slider: {
      auto value = detail::parseLong(text);
      if (!value) return "a slider takes a whole number, not '" + text + "'";
      auto* slider = static_cast<CSliderCtrl*>(CWnd::FromHandle(control));
      // The WM_HSCROLL below carries GetPos() read back after SetPos rather than the parsed
      // number, so it reports whatever position the slider holds.
      slider->SetPos(static_cast<int>(*value));
      HWND parent = control->parent;
      LPARAM from = reinterpret_cast<LPARAM>(control);
      ::SendMessage(parent, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, static_cast<WORD>(slider->GetPos())), from);
      // The parent's handler for TB_THUMBPOSITION may destroy the slider, so TB_ENDSCROLL is sent
      // only while it is still live.
      if (isLive(control)) ::SendMessage(parent, WM_HSCROLL, MAKEWPARAM(TB_ENDSCROLL, 0), from);
      return {};
    }
    default: return "control " + controlLabel(control) + " is " + kindName(control) + ": text cannot be typed into it";
  }
}

std::string userSelect(HWND window, int id, const std::string& text) {
  HWND control = nullptr;
  if (std::string why = reachable(window, id, control); !why.empty()) return why;
  switch (control->kind) {
    case WindowKind::ComboBox: {
      int index = findEntry(control->items, text);
      if (index < 0) return "combo box " + controlLabel(control) + " has no entry '" + text + "'";
      ::SetFocus(control);
      // curSel is set directly and CBN_SELCHANGE is sent before the shown text follows.
      control->curSel = index;
      notifyParent(control, CBN_SELCHANGE);
      if (!isLive(control)) return {};
      // The CBN_SELCHANGE handler may change the selection or the entries, so the index is checked
      // again before the text is copied. A selection cleared to -1 leaves the text as it was,
      // while CBN_SELENDOK is still sent.
      if (control->curSel >= 0 && control->curSel < static_cast<int>(control->items.size()))
        control->text = control->items[static_cast<size_t>(control->curSel)].text;
      notifyParent(control, CBN_SELENDOK);
      return {};
    }
    case WindowKind::ListBox: {
      int index = findEntry(control->items, text);
      if (index < 0) return "list box " + controlLabel(control) + " has no line '" + text + "'";
      ::SetFocus(control);
      static_cast<CListBox*>(CWnd::FromHandle(control))->SetCurSel(index);
      // As with a real list box, LBN_SELCHANGE reaches the parent only when the box was made with
      // LBS_NOTIFY.
      if (control->style & LBS_NOTIFY) notifyParent(control, LBN_SELCHANGE);
      return {};
    }
    case WindowKind::ListView: {
      int index = findEntry(control->items, text);
      if (index < 0) return "list control " + controlLabel(control) + " has no row '" + text + "'";
      ::SetFocus(control);
      auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(control));
      // Item -1 clears selected and focused from every row, then the found row gets both, so
      // exactly one row is left selected before LVN_ITEMCHANGED and NM_CLICK are sent.
      list->SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
      list->SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      NMHDR changed;
      notifyParent(control, &changed, LVN_ITEMCHANGED);
      NMHDR click;
      if (isLive(control)) notifyParent(control, &click, NM_CLICK);
      return {};
    }
    case WindowKind::TreeView: {
      TreeNode* item = findTreeItem(control->treeRoots, text);
      if (!item) return "tree control " + controlLabel(control) + " has no item '" + text + "'";
      ::SetFocus(control);
      static_cast<CTreeCtrl*>(CWnd::FromHandle(control))->SelectItem(item);
      return {};
    }
    case WindowKind::Tab: {
      // The loop does not stop at the first match, so when two tabs read the same the last one is
      // chosen. Both sides go through menuTextPlain, so mnemonics and text after a tab do not
      // count.
      int index = -1;
      for (size_t i = 0; i < control->tabs.size(); ++i)
        if (equalNoCase(menuTextPlain(control->tabs[i].text), menuTextPlain(text))) index = static_cast<int>(i);
      if (index < 0) return "tab control " + controlLabel(control) + " has no tab '" + text + "'";
      // The tabs of a property sheet are changed through the sheet, which switches the page. Any
      // other tab control asks its parent first, and a non-zero TCN_SELCHANGING answer vetoes the
      // change, which still counts as a success.
      if (auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(control->parent))) {
        sheet->SetActivePage(index);
        return {};
      }
      NMHDR changing;
      if (notifyParent(control, &changing, TCN_SELCHANGING) != 0) return {};
      control->curSel = index;
      NMHDR change;
      notifyParent(control, &change, TCN_SELCHANGE);
      return {};
    }
    default: return "control " + controlLabel(control) + " is " + kindName(control) + ": it has nothing to select";
  }
}

std::string userCheck(HWND window, int id, bool on) {
  HWND control = nullptr;
  if (std::string why = reachable(window, id, control); !why.empty()) return why;
  DWORD type = control->style & BS_TYPEMASK;
  bool checkable =
      control->kind == WindowKind::Button && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
                                              type == BS_AUTO3STATE || isRadio(control));
  if (!checkable) return "control " + controlLabel(control) + " is not a check box or radio button";
  // A box already in the wanted state gets no click. An indeterminate 3-state box with `on` false
  // counts as not checked, so it is left as it is.
  if ((control->check == BST_CHECKED) == on) return {};
  if (isRadio(control) && !on)
    return "radio button " + controlLabel(control) + " is turned off by choosing another one";
  ::SetFocus(control);
  // BM_CLICK lets the button's own click handling change the check and notify the parent. The
  // focus change may destroy the control, so the click is sent only while it is still live.
  if (isLive(control)) ::SendMessage(control, BM_CLICK, 0, 0);
  return {};
}

std::string userCheckEntry(HWND window, int id, const std::string& entry, bool on) {
  HWND control = nullptr;
  if (std::string why = reachable(window, id, control); !why.empty()) return why;
  // A check list here is a list box drawn by its owner with fixed-height lines, and each line
  // holds its own check and enabled flag.
  if (control->kind != WindowKind::ListBox || !(control->style & LBS_OWNERDRAWFIXED))
    return "control " + controlLabel(control) + " is not a check list";
  int index = findEntry(control->items, entry);
  if (index < 0) return "check list " + controlLabel(control) + " has no line '" + entry + "'";
  ListEntry& line = control->items[static_cast<size_t>(index)];
  if (!line.enabled) return "line '" + line.text + "' of check list " + controlLabel(control) + " is disabled";
  ::SetFocus(control);
  static_cast<CListBox*>(CWnd::FromHandle(control))->SetCurSel(index);
  // Unlike userSelect, LBN_SELCHANGE is sent whether or not the box has LBS_NOTIFY.
  notifyParent(control, LBN_SELCHANGE);
  // The handler may destroy the box or shorten its entries, so both are checked again. Then the
  // check is set directly, and CLBN_CHKCHANGE is sent only when it really changed.
  if (!isLive(control) || index >= static_cast<int>(control->items.size())) return {};
  if ((control->items[static_cast<size_t>(index)].check != 0) != on) {
    control->items[static_cast<size_t>(index)].check = on ? 1 : 0;
    notifyParent(control, CLBN_CHKCHANGE);
  }
  return {};
}

std::string userClick(HWND window, int id) {
  // The control is looked up before reachable, so that a missing IDCANCEL can still close the
  // window.
  if (!isLive(window)) return "no window is waiting";
  HWND control = findControl(window, id);
  // Esc closes a dialog without a Cancel button, so a script may too. A missing OK is no such
  // key: ending the dialog as if OK were pressed would carry out none of its buttons' work.
  if (!control && id == IDCANCEL) {
    ::SendMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
    return {};
  }
  if (!control) {
    std::string buttons;
    listPushButtons(window, buttons);
    // A script that names a missing button learns which buttons there are, for example "the window
    // has no control 1; its buttons are IDC_CONVERT "Convert", IDCANCEL "Cancel"".
    return noControlMessage(id) + (buttons.empty() ? "; it has no buttons" : "; its buttons are " + buttons);
  }
  // This finds the control again in order to refuse a hidden or disabled button.
  if (std::string why = reachable(window, id, control); !why.empty()) return why;
  if (control->kind != WindowKind::Button)
    return "control " + controlLabel(control) + " is " + kindName(control) + ", not a button";
  ::SetFocus(control);
  if (isLive(control)) ::SendMessage(control, BM_CLICK, 0, 0);
  return {};
}

// The dialog manager: Enter and Esc in a control that does not take them itself (all but a
// multi-line edit) reach the control's dialog as the command of its default button (IDOK when it
// has none) and as IDCANCEL.
static void sendDialogKeyCommand(HWND control, UINT virtualKey) {
  // Only Enter and Esc become commands. The notification code in the WM_COMMAND is 0, as from a
  // keyboard accelerator or menu rather than from a button.
  if (virtualKey != VK_RETURN && virtualKey != VK_ESCAPE) return;
  if (!isLive(control) || (control->kind == WindowKind::Edit && (control->style & ES_MULTILINE))) return;
  HWND dialog = control->parent;
  if (!isLive(dialog) || dialog->kind != WindowKind::Dialog) return;
  // A page is a child dialog: the keys go to the sheet or dialog that holds it.
  while ((dialog->style & WS_CHILD) && isLive(dialog->parent) && dialog->parent->kind == WindowKind::Dialog)
    dialog = dialog->parent;
  // Once the climb ends, a key pressed in a property page is sent to the sheet that holds the
  // page, and the id is that dialog's defId or IDCANCEL.
  const int id = virtualKey == VK_ESCAPE ? IDCANCEL : dialog->defId;
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
}

// Only the window's own menu bar is searched, through all its popups; a grayed or disabled item is
// refused before any WM_COMMAND is sent.
std::string userMenu(HWND window, const std::string& text) {
  CWnd* wnd = CWnd::FromHandle(window);
  CMenu* menu = wnd ? wnd->GetMenu() : nullptr;
  if (!menu) return "the window has no menu";
  const CMenu::Item* item = findMenuText(*menu, menuTextPlain(text));
  if (!item) return "the menu has no item '" + text + "'";
  if (item->flags & (MF_GRAYED | MF_DISABLED)) return "menu item '" + text + "' is disabled";
  ::SendMessage(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(item->id), 0), 0);
  return {};
}

std::string userKey(HWND window, int id, UINT virtualKey) {
  HWND control = nullptr;
  if (std::string why = reachable(window, id, control); !why.empty()) return why;
  ::SetFocus(control);
  // The key goes down and then up, each with lParam 1 (a repeat count of one). Each message is
  // guarded, because either handler may destroy the control.
  if (isLive(control)) ::SendMessage(control, WM_KEYDOWN, virtualKey, 1);
  if (isLive(control)) ::SendMessage(control, WM_KEYUP, virtualKey, 1);
  // The dialog command follows even when the control has already handled the key itself; only a
  // multi-line edit box keeps Enter and Esc to itself.
  sendDialogKeyCommand(control, virtualKey);
  return {};
}

std::string userClickColumn(HWND window, int id, int column) {
  HWND control = nullptr;
  if (std::string why = reachable(window, id, control); !why.empty()) return why;
  if (control->kind != WindowKind::ListView) return "control " + controlLabel(control) + " is not a list control";
  NMLISTVIEW click;
  click.iSubItem = column;
  // A header click is only the LVN_COLUMNCLICK notification with the column in iSubItem, and the
  // list itself is not changed here.
  notifyParent(control, &click.hdr, LVN_COLUMNCLICK);
  return {};
}

std::string userEditTreeLabel(HWND window, int id, const std::string& item, const std::optional<std::string>& text) {
  HWND control = nullptr;
  if (std::string why = reachable(window, id, control); !why.empty()) return why;
  if (control->kind != WindowKind::TreeView) return "control " + controlLabel(control) + " is not a tree control";
  TreeNode* node = findTreeItem(control->treeRoots, item);
  if (!node) return "tree control " + controlLabel(control) + " has no item '" + item + "'";
  RECT rect{};
  static_cast<CTreeCtrl*>(CWnd::FromHandle(control))->GetItemRect(node, &rect, TRUE);
  // A real edit window is laid over the item's label rectangle as the tree's child with id 1. The
  // guard destroys it on every return, failed lines included.
  HWND editor = createWindow("Edit", node->text, WS_CHILD | WS_VISIBLE, 0, rect, control, 1, nullptr);
  struct EditorGuard {
    HWND editor;
    ~EditorGuard() { destroyWindow(editor); }
  } guard{editor};
  // The begin notification points into this copy, so its handler cannot change the node's own text
  // through pszText.
  std::string shown = node->text;  // the label as the edit begins; the item keeps its own
  NMTVDISPINFO begin;
  begin.item.hItem = node;
  begin.item.pszText = shown.data();
  // A label its tree will not let a person edit: the line did nothing, so it is a failed line.
  if (notifyParent(control, &begin.hdr, TVN_BEGINLABELEDIT) != 0)
    return "tree control " + controlLabel(control) + " does not let the label of '" + item + "' be edited";
  // The handler may destroy the tree or delete the item. contains checks the handle against the
  // tree's node table before the node is touched again, and an item that is gone ends the line as
  // a success.
  if (!isLive(control) || !static_cast<CTreeCtrl*>(CWnd::FromHandle(control))->contains(node)) return {};
  std::string label;
  // A missing `text` means the edit is cancelled: the end notification then carries a null
  // pszText. Otherwise the new label is read back from the edit box, so it is whatever the edit
  // holds after setText.
  if (text) {
    setText(editor, *text);
    label = editor->text;
  }
  NMTVDISPINFO end;
  end.item.hItem = node;
  end.item.pszText = text ? label.data() : nullptr;
  // A non-zero answer accepts the new label, but only after the tree and the item are checked
  // again, because the end handler may remove either.
  if (notifyParent(control, &end.hdr, TVN_ENDLABELEDIT) != 0 && text && isLive(control) &&
      static_cast<CTreeCtrl*>(CWnd::FromHandle(control))->contains(node))
    control->treeNodes.setText(node, label);
  return {};
}

std::string userDragTreeItem(HWND window, int id, const std::string& item, const std::string& target) {
  HWND control = nullptr;
  if (std::string why = reachable(window, id, control); !why.empty()) return why;
  if (control->kind != WindowKind::TreeView) return "control " + controlLabel(control) + " is not a tree control";
  TreeNode* from = findTreeItem(control->treeRoots, item);
  TreeNode* to = findTreeItem(control->treeRoots, target);
  // When both items are missing, the message names `item`.
  if (!from || !to) return "tree control " + controlLabel(control) + " has no item '" + (from ? target : item) + "'";
  auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(control));
  tree->EnsureVisible(from);
  tree->EnsureVisible(to);
  RECT fromRect{}, toRect{};
  tree->GetItemRect(from, &fromRect, TRUE);
  tree->GetItemRect(to, &toRect, TRUE);
  NMTREEVIEW begin;
  begin.action = 0;
  begin.itemNew.hItem = from;
  begin.itemNew.lParam = static_cast<LPARAM>(from->data);
  // The drag starts at the middle of the dragged item's label; both items were scrolled into view
  // so that their rectangles are the ones shown.
  begin.ptDrag = POINT{(fromRect.left + fromRect.right) / 2, (fromRect.top + fromRect.bottom) / 2};
  notifyParent(control, &begin.hdr, TVN_BEGINDRAG);
  LPARAM point = MAKELPARAM(static_cast<WORD>((toRect.left + toRect.right) / 2),
                            static_cast<WORD>((toRect.top + toRect.bottom) / 2));
  // The begin-drag handler may capture the mouse, so the move goes to the window holding the
  // capture, else to the tree. The capture is read again before the button-up because the move
  // handler may release or change it.
  HWND receiver = GetCapture() ? GetCapture() : control;
  ::SendMessage(receiver, WM_MOUSEMOVE, 0x0001 /*MK_LBUTTON*/, point);
  receiver = GetCapture() ? GetCapture() : control;
  if (isLive(receiver)) ::SendMessage(receiver, WM_LBUTTONUP, 0, point);
  return {};
}

namespace {

// The middle of an item's label, in the tree's client coordinates, the item made visible first.
std::string treeItemPoint(HWND window, int id, const std::string& item, HWND& control, LPARAM& point) {
  // `control` and `point` are usable only when the empty string comes back. A label rectangle
  // 20..100 wide and 32..48 high gives the point (60, 40), packed as two 16-bit words.
  if (std::string why = reachable(window, id, control); !why.empty()) return why;
  if (control->kind != WindowKind::TreeView) return "control " + controlLabel(control) + " is not a tree control";
  TreeNode* node = findTreeItem(control->treeRoots, item);
  if (!node) return "tree control " + controlLabel(control) + " has no item '" + item + "'";
  auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(control));
  tree->EnsureVisible(node);
  RECT rect{};
  tree->GetItemRect(node, &rect, TRUE);
  point = MAKELPARAM(static_cast<WORD>((rect.left + rect.right) / 2), static_cast<WORD>((rect.top + rect.bottom) / 2));
  return {};
}

}  // namespace

std::string userDoubleClickTreeItem(HWND window, int id, const std::string& item) {
  HWND control = nullptr;
  LPARAM point = 0;
  if (std::string why = treeItemPoint(window, id, item, control, point); !why.empty()) return why;
  ::SetFocus(control);
  // Only the double-click message is sent, with no button-down or button-up before it.
  if (isLive(control)) ::SendMessage(control, WM_LBUTTONDBLCLK, 0x0001 /*MK_LBUTTON*/, point);
  return {};
}

std::string userRightClickTreeItem(HWND window, int id, const std::string& item) {
  HWND control = nullptr;
  LPARAM point = 0;
  if (std::string why = treeItemPoint(window, id, item, control, point); !why.empty()) return why;
  ::SetFocus(control);
  // Only the button-down is sent, with no button-up after it.
  if (isLive(control)) ::SendMessage(control, WM_RBUTTONDOWN, 0x0002 /*MK_RBUTTON*/, point);
  return {};
}

std::string userSpin(HWND window, int id, bool up) {
  HWND control = nullptr;
  if (std::string why = reachable(window, id, control); !why.empty()) return why;
  if (control->kind != WindowKind::Spin) return "control " + controlLabel(control) + " is not an up-down control";
  // Up normally adds 1, but a range set from high to low turns it around: with rangeMin 100 and
  // rangeMax 0, up gives -1.
  int delta = control->rangeMax >= control->rangeMin ? (up ? 1 : -1) : (up ? -1 : 1);
  NMUPDOWN info;
  info.iPos = control->pos;
  info.iDelta = delta;
  // A non-zero UDN_DELTAPOS answer cancels the step. The handler may also rewrite iDelta, and the
  // position then moves by the delta it left.
  if (notifyParent(control, &info.hdr, UDN_DELTAPOS) != 0 || !isLive(control)) return {};
  static_cast<CSpinButtonCtrl*>(CWnd::FromHandle(control))->SetPos(control->pos + info.iDelta);
  // The WM_VSCROLL carries the position the control holds after SetPos, which is not always the
  // old pos plus the delta.
  if (isLive(control))
    ::SendMessage(control->parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(control->pos)),
                  reinterpret_cast<LPARAM>(control));
  return {};
}

}  // namespace mfc
