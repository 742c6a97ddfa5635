// List view, tree view, tab control, image lists and tooltips.
#include <strings.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "mfc/controls.h"
#include "mfc/gdi.h"
#include "mfc/log.h"
#include "mfc/resources.h"
#include "mfc/winapi.h"
#include "window_internal.h"

using namespace mfc::detail;

// Keeps list view rows and columns, tree nodes, tab entries and tooltip tools in the state of the
// control's window handle, and answers layout questions such as hit testing and tab positions from
// fixed character, indent and row sizes instead of measured text. ImageListData holds an image
// list's size, a name per image and, in step with it, each image's RGB bytes, with owner pointing
// back to the CImageList that FromHandle returns. Trees are displayed in pre-order over expanded
// nodes; shownTreeItems gives those rows, and GetItemRect and HitTest index them by row height.
// Tab positions come from tabStrip, recomputed on each call from tab widths, the control's width
// and the current selection. One drag state, shared by all image lists and guarded by a mutex,
// follows BeginDrag, DragEnter/DragMove, DragLeave and EndDrag.
struct ImageListData {
  int cx = 16;
  int cy = 16;
  UINT flags = 0;
  // One name per image, and its position is the image index controls use; Add and Remove keep
  // pixels the same length.
  std::vector<std::string> images;
  // Set by Create and Attach; FromHandle returns it, and Detach clears it only when it still names
  // the detaching object.
  CImageList* owner = nullptr;
  std::vector<std::vector<std::uint8_t>> pixels;  // beside `images`: each image's RGB, or none
};

namespace {

// True only when the window is live and index names an existing row, so callers can index items
// without further checks.
bool rowInRange(const CWnd* w, int index) {
  return hasLiveWindow(w) && index >= 0 && index < static_cast<int>(w->m_hWnd->items.size());
}
// Every character counts as this many pixels in list, tree and tab measurements, e.g. a
// 5-character label is 30 pixels wide.
constexpr int kCharWidth = 6;
// Horizontal step per tree depth; treeLabelLeft adds one step beyond the depth, so even top-level
// labels are indented.
constexpr int kIndent = 19;
constexpr int kTreeIconWidth = 16;

}  // namespace

// ---- CListCtrl ----

int CListCtrl::InsertColumn(int index, const char* heading, int, int width, int) {
  if (!hasLiveWindow(this)) return -1;
  auto& columns = m_hWnd->columns;
  // Out-of-range positions are clamped, e.g. index 9 with 3 columns appends as column 3.
  index = std::clamp(index, 0, static_cast<int>(columns.size()));
  columns.insert(columns.begin() + index, heading ? heading : "");
  // A negative width sizes the column to its heading plus 12 pixels, e.g. "Name" gives 4*6+12 =
  // 36.
  m_hWnd->columnWidths.insert(m_hWnd->columnWidths.begin() + index, width < 0 ? GetStringWidth(heading) + 12 : width);
  // Sub-item strings hold columns 1 onward at position column-1, so each row gets an empty cell at
  // index-1, e.g. inserting column 2 into a row with one sub-item makes it {old, ""}; index 0 and
  // rows with fewer cells than that position leave row data unchanged.
  for (ListEntry& row : m_hWnd->items)
    if (index > 0 && static_cast<size_t>(index - 1) <= row.subItems.size())
      row.subItems.insert(row.subItems.begin() + (index - 1), "");
  return index;
}

BOOL CListCtrl::DeleteColumn(int index) {
  if (!hasLiveWindow(this) || index < 0 || index >= static_cast<int>(m_hWnd->columns.size())) return FALSE;
  m_hWnd->columns.erase(m_hWnd->columns.begin() + index);
  m_hWnd->columnWidths.erase(m_hWnd->columnWidths.begin() + index);
  for (ListEntry& row : m_hWnd->items) {
    // Column 0 is the row's own text, which stays; only rows that hold the removed sub-item lose
    // it.
    if (index == 0) continue;
    if (static_cast<size_t>(index - 1) < row.subItems.size()) row.subItems.erase(row.subItems.begin() + (index - 1));
  }
  return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int index, int width) {
  if (!hasLiveWindow(this) || index < 0 || index >= static_cast<int>(m_hWnd->columns.size())) return FALSE;
  // Autosize measures every row's text in this column, starting from the heading width only for
  // LVSCW_AUTOSIZE_USEHEADER, then adds 12 pixels of padding.
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    int widest =
        width == LVSCW_AUTOSIZE_USEHEADER ? GetStringWidth(m_hWnd->columns[static_cast<size_t>(index)].c_str()) : 0;
    for (int row = 0; row < GetItemCount(); ++row) widest = std::max(widest, GetStringWidth(GetItemText(row, index)));
    width = widest + 12;
  }
  m_hWnd->columnWidths[static_cast<size_t>(index)] = width;
  return TRUE;
}

int CListCtrl::GetColumnWidth(int index) const {
  if (!hasLiveWindow(this) || index < 0 || index >= static_cast<int>(m_hWnd->columnWidths.size())) return 0;
  return m_hWnd->columnWidths[static_cast<size_t>(index)];
}

int CListCtrl::InsertItem(int index, const char* text, int image) {
  if (!hasLiveWindow(this)) return -1;
  auto& rows = m_hWnd->items;
  // Rows at and after index shift down by one, so row indices held by callers then name different
  // rows.
  index = std::clamp(index, 0, static_cast<int>(rows.size()));
  ListEntry row;
  row.text = text ? text : "";
  row.image = image;
  rows.insert(rows.begin() + index, row);
  return index;
}

BOOL CListCtrl::SetItem(int index, int subItem, UINT mask, const char* text, int image, UINT state, UINT stateMask,
                        LPARAM param) {
  if (!rowInRange(this, index)) return FALSE;
  ListEntry& row = m_hWnd->items[static_cast<size_t>(index)];
  // Text goes through SetItemText so sub-item vectors grow as needed, and state through
  // SetItemState so the focus and single-selection rules still apply.
  if (mask & LVIF_TEXT) SetItemText(index, subItem, text);
  if (mask & LVIF_IMAGE) row.image = image;
  if (mask & LVIF_STATE) SetItemState(index, state, stateMask);
  if (mask & LVIF_PARAM) row.data = static_cast<DWORD_PTR>(param);
  return TRUE;
}

BOOL CListCtrl::SetItemText(int index, int subItem, const char* text) {
  if (!rowInRange(this, index) || subItem < 0) return FALSE;
  ListEntry& row = m_hWnd->items[static_cast<size_t>(index)];
  if (subItem == 0) {
    row.text = text ? text : "";
    return TRUE;
  }
  // Writing past the last sub-item grows the vector with empty strings, e.g. subItem 3 on a row
  // with one sub-item makes three and writes position 2.
  if (row.subItems.size() < static_cast<size_t>(subItem)) row.subItems.resize(static_cast<size_t>(subItem));
  row.subItems[static_cast<size_t>(subItem - 1)] = text ? text : "";
  return TRUE;
}

CString CListCtrl::GetItemText(int index, int subItem) const {
  if (!rowInRange(this, index) || subItem < 0) return CString();
  const ListEntry& row = m_hWnd->items[static_cast<size_t>(index)];
  if (subItem == 0) return CString(row.text);
  // A sub-item never written reads as an empty string rather than failing.
  return static_cast<size_t>(subItem) <= row.subItems.size() ? CString(row.subItems[static_cast<size_t>(subItem - 1)])
                                                             : CString();
}

BOOL CListCtrl::DeleteItem(int index) {
  if (!rowInRange(this, index)) return FALSE;
  m_hWnd->items.erase(m_hWnd->items.begin() + index);
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  if (!hasLiveWindow(this)) return FALSE;
  m_hWnd->items.clear();
  return TRUE;
}

int CListCtrl::GetItemCount() const { return hasLiveWindow(this) ? static_cast<int>(m_hWnd->items.size()) : 0; }

int CListCtrl::GetCountPerPage() const {
  if (!hasLiveWindow(this)) return 0;
  // Rows fill the client height below the header, truncated to whole rows and never fewer than
  // one, even for a zero-height window.
  int header = (m_hWnd->style & LVS_NOCOLUMNHEADER) ? 0 : kListHeaderHeight;
  return std::max(1, (m_hWnd->rect.bottom - m_hWnd->rect.top - header) / kViewRowHeight);
}

// Scans forward from the row after start, so start -1 begins at row 0; each flag given must be set
// on the row, and flags with neither bit return the next row.
int CListCtrl::GetNextItem(int start, int flags) const {
  int n = GetItemCount();
  for (int i = start + 1; i < n; ++i) {
    UINT state = m_hWnd->items[static_cast<size_t>(i)].state;
    bool wanted = true;
    if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) wanted = false;
    if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)) wanted = false;
    if (wanted) return i;
  }
  return -1;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  if (!hasLiveWindow(this)) return FALSE;
  // Only bits in mask change, e.g. a row with LVIS_SELECTED|LVIS_FOCUSED given state 0 and mask
  // LVIS_SELECTED keeps only LVIS_FOCUSED.
  auto apply = [&](ListEntry& row) { row.state = (row.state & ~mask) | (state & mask); };
  // Index -1 applies to all rows and skips the one-focus and single-selection clearing below.
  if (index == -1) {
    for (ListEntry& row : m_hWnd->items) apply(row);
    return TRUE;
  }
  if (!rowInRange(this, index)) return FALSE;
  // One focused item at a time; single selection keeps one selected item.
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
    for (ListEntry& row : m_hWnd->items) row.state &= ~LVIS_FOCUSED;
  if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (m_hWnd->style & LVS_SINGLESEL))
    for (ListEntry& row : m_hWnd->items) row.state &= ~LVIS_SELECTED;
  apply(m_hWnd->items[static_cast<size_t>(index)]);
  return TRUE;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const {
  return rowInRange(this, index) ? (m_hWnd->items[static_cast<size_t>(index)].state & mask) : 0;
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data) {
  if (!rowInRange(this, index)) return FALSE;
  m_hWnd->items[static_cast<size_t>(index)].data = data;
  return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int index) const {
  return rowInRange(this, index) ? m_hWnd->items[static_cast<size_t>(index)].data : 0;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int) {
  if (!hasLiveWindow(this)) return nullptr;
  auto* previous = static_cast<CImageList*>(m_hWnd->imageList);
  m_hWnd->imageList = list;
  return previous;
}

int CListCtrl::GetStringWidth(const char* text) const {
  // Width is 6 pixels per byte of text, e.g. "abc" gives 18; null gives 0.
  return text ? static_cast<int>(std::string(text).size()) * kCharWidth : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
  // Kept on the object rather than in window state; returning the previous value lets callers
  // restore it.
  DWORD previous = extendedStyle_;
  extendedStyle_ = style;
  return previous;
}

// Nothing is scrolled; only whether index names a row is reported.
BOOL CListCtrl::EnsureVisible(int index, BOOL) { return rowInRange(this, index) ? TRUE : FALSE; }

// ---- CTreeCtrl ----

namespace {

// Top-level nodes (null parent) live in the window's treeRoots list, all others in their parent's
// children.
TreeSiblings& siblingsOf(HWND tree, TreeNode* parent) { return parent ? parent->children : tree->treeRoots; }

// Pre-order walk: a node comes before its children, and children of collapsed nodes are skipped,
// so the output order matches display rows.
void collectShown(const TreeSiblings& nodes, int depth, std::vector<ShownTreeItem>& out) {
  for (TreeNode* node = nodes.first; node; node = node->next) {
    out.push_back(ShownTreeItem{node, depth});
    if (node->expanded) collectShown(node->children, depth + 1, out);
  }
}

}  // namespace

std::vector<ShownTreeItem> mfc::detail::shownTreeItems(HWND tree) {
  std::vector<ShownTreeItem> shown;
  if (isLive(tree)) collectShown(tree->treeRoots, 0, shown);
  return shown;
}

// Label x for a depth, e.g. depth 0 gives 19*1+16 = 35 and depth 1 gives 54; the icon occupies the
// 16 pixels before it.
int mfc::detail::treeLabelLeft(int depth) { return kIndent * (depth + 1) + kTreeIconWidth; }

namespace {

// Post-order: children are erased before the node, and each child's next is read before recursing
// because erasing removes the child from treeNodes. The selection is cleared if it points into the
// subtree; the caller must already have unlinked node from its siblings.
void eraseSubtree(HWND tree, TreeNode* node) {
  for (TreeNode *child = node->children.first, *next = nullptr; child; child = next) {
    next = child->next;
    eraseSubtree(tree, child);
  }
  if (tree->treeSelected == node) tree->treeSelected = nullptr;
  tree->treeNodes.erase(node);
}

}  // namespace

// Every handle is checked against this window's node set before use, so stale or foreign handles
// make the calls fail.
bool CTreeCtrl::contains(HTREEITEM item) const {
  return hasLiveWindow(this) && item && m_hWnd->treeNodes.contains(item);
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  if (!hasLiveWindow(this)) return nullptr;
  // TVI_ROOT and null both mean top level; any other parent must be a node of this tree.
  TreeNode* parentNode = (parent == TVI_ROOT || parent == nullptr) ? nullptr : parent;
  if (parentNode && !m_hWnd->treeNodes.contains(parentNode)) return nullptr;
  // Handles are the node pointers themselves, valid while the node set holds them.
  TreeNode* node = m_hWnd->treeNodes.add(text ? text : "");
  node->image = image;
  node->selectedImage = selectedImage;
  node->parent = parentNode;
  TreeSiblings& siblings = siblingsOf(m_hWnd, parentNode);
  TreeNode* before = nullptr;  // null: last
  // after picks the node to link before, e.g. TVI_SORT with siblings "apple", "Cherry" and new
  // "banana" stops at "Cherry"; equal text goes after existing matches because the walk passes
  // over results <= 0.
  if (after == TVI_FIRST) {
    before = siblings.first;
  } else if (after == TVI_SORT) {
    before = siblings.first;
    while (before && strcasecmp(before->text, node->text) <= 0) before = before->next;
  } else if (after != TVI_LAST && after != node && m_hWnd->treeNodes.contains(after) && after->parent == parentNode) {
    before = after->next;  // after one of the siblings; after anything else, last
  }
  linkTreeNode(siblings, node, before);
  return node;
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(text, 0, 0, parent, after);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) {
  // TVI_ROOT deletes the whole tree.
  if (item == TVI_ROOT) return DeleteAllItems();
  if (!contains(item)) return FALSE;
  // Unlinked from its sibling list first, since eraseSubtree only removes nodes from the node set.
  unlinkTreeNode(siblingsOf(m_hWnd, item->parent), item);
  eraseSubtree(m_hWnd, item);
  return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
  if (!hasLiveWindow(this)) return FALSE;
  // Roots, selection and every node go together; handles held by callers stop passing contains
  // afterwards.
  m_hWnd->treeRoots = {};
  m_hWnd->treeSelected = nullptr;
  m_hWnd->treeNodes.clear();
  return TRUE;
}

HTREEITEM CTreeCtrl::GetRootItem() const { return hasLiveWindow(this) ? m_hWnd->treeRoots.first : nullptr; }

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  // Null and TVI_ROOT both ask for the first top-level node.
  if (item == TVI_ROOT || item == nullptr) return GetRootItem();
  return contains(item) ? item->children.first : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const { return contains(item) ? item->next : nullptr; }

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const { return contains(item) ? item->previous : nullptr; }

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const { return contains(item) ? item->parent : nullptr; }

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  switch (code) {
    case TVGN_ROOT: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(item);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(item);
    case TVGN_PARENT: return GetParentItem(item);
    case TVGN_CHILD: return GetChildItem(item);
    case TVGN_CARET: return GetSelectedItem();
    case TVGN_DROPHILITE: return GetDropHilightItem();
    default: return nullptr;
  }
}

HTREEITEM CTreeCtrl::GetSelectedItem() const { return hasLiveWindow(this) ? m_hWnd->treeSelected : nullptr; }

// The drop target lives on the object and deleting a node leaves it as it was, so it is rechecked
// here.
HTREEITEM CTreeCtrl::GetDropHilightItem() const { return contains(dropTarget_) ? dropTarget_ : nullptr; }

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  // Null is accepted and clears the selection; a handle not in this tree fails.
  if (!hasLiveWindow(this) || (item && !contains(item))) return FALSE;
  TreeNode* old = m_hWnd->treeSelected;
  // Reselecting the current item sends no notification.
  if (old == item) return TRUE;
  m_hWnd->treeSelected = item;
  // Every ancestor is expanded so the selected node is among the shown rows.
  for (TreeNode* p = item ? item->parent : nullptr; p; p = p->parent) p->expanded = true;
  // The parent receives TVN_SELCHANGED with both handles and the new item's data as lParam; either
  // handle may be null.
  NMTREEVIEW info{};
  info.action = TVC_UNKNOWN;
  info.itemOld.hItem = old;
  info.itemNew.hItem = item;
  if (item) info.itemNew.lParam = static_cast<LPARAM>(item->data);
  notifyParent(m_hWnd, &info.hdr, TVN_SELCHANGED);
  return TRUE;
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM item) {
  if (!hasLiveWindow(this) || (item && !contains(item))) return FALSE;
  dropTarget_ = item;
  return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  if (!contains(item)) return FALSE;
  // Only the low two bits select the action, so flag bits above them are ignored; any other value
  // fails and leaves the node unchanged.
  switch (code & 0x3) {
    case TVE_EXPAND: item->expanded = true; break;
    case TVE_COLLAPSE: item->expanded = false; break;
    case TVE_TOGGLE: item->expanded = !item->expanded; break;
    default: return FALSE;
  }
  return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) {
  if (!contains(item)) return FALSE;
  // Expanding each ancestor puts the item among shownTreeItems; nothing is scrolled.
  for (TreeNode* p = item->parent; p; p = p->parent) p->expanded = true;
  return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const { return contains(item) ? CString(item->text) : CString(); }

BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char* text) {
  if (!contains(item)) return FALSE;
  m_hWnd->treeNodes.setText(item, text ? text : "");
  return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  if (!contains(item)) return FALSE;
  image = item->image;
  selectedImage = item->selectedImage;
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  if (!contains(item)) return FALSE;
  item->image = image;
  item->selectedImage = selectedImage;
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const { return contains(item) ? item->data : 0; }

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  if (!contains(item)) return FALSE;
  item->data = data;
  return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const { return contains(item) && item->children.first ? TRUE : FALSE; }

UINT CTreeCtrl::GetCount() const { return hasLiveWindow(this) ? static_cast<UINT>(m_hWnd->treeNodes.size()) : 0; }

CImageList* CTreeCtrl::SetImageList(CImageList* list, int) {
  if (!hasLiveWindow(this)) return nullptr;
  auto* previous = static_cast<CImageList*>(m_hWnd->imageList);
  m_hWnd->imageList = list;
  return previous;
}

CImageList* CTreeCtrl::GetImageList(int) const {
  return hasLiveWindow(this) ? static_cast<CImageList*>(m_hWnd->imageList) : nullptr;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const {
  if (!contains(item) || !rect) return FALSE;
  // The row is the node's position among shown rows, so rect->top is row * kViewRowHeight with no
  // scroll offset; e.g. a depth-0 "abc" label spans x 35 to 35+18+4 = 57.
  const std::vector<ShownTreeItem> rows = shownTreeItems(m_hWnd);
  for (size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].node != item) continue;
    int labelLeft = treeLabelLeft(rows[row].depth);
    int labelRight = labelLeft + static_cast<int>(std::strlen(item->text)) * kCharWidth + 4;
    rect->top = static_cast<LONG>(row) * kViewRowHeight;
    rect->bottom = rect->top + kViewRowHeight;
    rect->left = textOnly ? labelLeft : 0;
    rect->right = textOnly ? labelRight : m_hWnd->rect.right - m_hWnd->rect.left;
    return TRUE;
  }
  return FALSE;  // hidden under a collapsed parent
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  if (flags) *flags = TVHT_NOWHERE;
  // Flags stay nowhere for a negative y or a y below the last shown row.
  if (!hasLiveWindow(this) || point.y < 0) return nullptr;
  const std::vector<ShownTreeItem> rows = shownTreeItems(m_hWnd);
  // Rows are fixed height and unscrolled, so y picks the row directly; x then classifies the hit,
  // e.g. at depth 0 x below 19 is indent, 19 to 34 icon, 35 up to the label end label, past it
  // right.
  size_t row = static_cast<size_t>(point.y / kViewRowHeight);
  if (row >= rows.size()) return nullptr;
  auto [node, depth] = rows[row];
  int labelLeft = treeLabelLeft(depth);
  int iconLeft = labelLeft - kTreeIconWidth;
  int labelRight = labelLeft + static_cast<int>(std::strlen(node->text)) * kCharWidth + 4;
  if (flags) {
    if (point.x < iconLeft)
      *flags = TVHT_ONITEMINDENT;
    else if (point.x < labelLeft)
      *flags = TVHT_ONITEMICON;
    else if (point.x < labelRight)
      *flags = TVHT_ONITEMLABEL;
    else
      *flags = TVHT_ONITEMRIGHT;
  }
  return node;
}

CEdit* CTreeCtrl::GetEditControl() const {
  if (!hasLiveWindow(this)) return nullptr;
  HWND editor = mfc::detail::findDescendant(m_hWnd, 1, false);
  // Only a descendant that is an edit window is returned; anything else found gives null.
  return editor && editor->kind == WindowKind::Edit ? static_cast<CEdit*>(CWnd::FromHandle(editor)) : nullptr;
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item) {
  if (!contains(item)) return nullptr;
  // The list is allocated here and handed to the caller to delete; its one image is as wide as the
  // icon plus the label, e.g. "abc" gives 34 by 16.
  auto* list = new CImageList;
  list->Create(16 + static_cast<int>(std::strlen(item->text)) * kCharWidth, 16, ILC_COLOR, 1, 1);
  list->m_hImageList->images.push_back(std::string("drag ") + item->text);
  // An empty pixel entry keeps pixels the same length as images.
  list->m_hImageList->pixels.emplace_back();
  return list;
}

// ---- CTabCtrl ----

int CTabCtrl::InsertItem(int index, const char* text, int image) {
  if (!hasLiveWindow(this)) return -1;
  auto& tabs = m_hWnd->tabs;
  index = std::clamp(index, 0, static_cast<int>(tabs.size()));
  tabs.insert(tabs.begin() + index, TabEntry{text ? text : "", image, 0});
  // Inserting at or before the selected tab moves the selection with it; the first tab added to an
  // empty control becomes selected, e.g. curSel -1 and index 0 yield 0.
  if (m_hWnd->curSel >= index) ++m_hWnd->curSel;
  if (m_hWnd->curSel < 0) m_hWnd->curSel = 0;
  return index;
}

BOOL CTabCtrl::DeleteItem(int index) {
  if (!hasLiveWindow(this) || index < 0 || index >= static_cast<int>(m_hWnd->tabs.size())) return FALSE;
  m_hWnd->tabs.erase(m_hWnd->tabs.begin() + index);
  // The selection shifts down when a tab before it goes or when it pointed past the new end, e.g.
  // 3 tabs with selection 2, delete 2, selection 1; removing the selected middle tab selects the
  // next, and removing the only tab leaves -1.
  if (m_hWnd->curSel > index || m_hWnd->curSel >= static_cast<int>(m_hWnd->tabs.size())) --m_hWnd->curSel;
  return TRUE;
}

BOOL CTabCtrl::DeleteAllItems() {
  if (!hasLiveWindow(this)) return FALSE;
  m_hWnd->tabs.clear();
  m_hWnd->curSel = -1;
  return TRUE;
}

int CTabCtrl::GetItemCount() const { return hasLiveWindow(this) ? static_cast<int>(m_hWnd->tabs.size()) : 0; }
int CTabCtrl::GetCurSel() const { return hasLiveWindow(this) ? m_hWnd->curSel : -1; }

int CTabCtrl::SetCurSel(int index) {
  // Out-of-range indexes fail and return -1 without changing the selection; no notification is
  // sent.
  if (!hasLiveWindow(this) || index < 0 || index >= GetItemCount()) return -1;
  int previous = m_hWnd->curSel;
  m_hWnd->curSel = index;
  return previous;
}

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const {
  if (!hasLiveWindow(this) || !item || index < 0 || index >= GetItemCount()) return FALSE;
  const TabEntry& tab = m_hWnd->tabs[static_cast<size_t>(index)];
  // Text is truncated to cchTextMax-1 bytes and always NUL-terminated, e.g. cchTextMax 4 and
  // "Settings" yields "Set".
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    size_t n = std::min(tab.text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::copy(tab.text.begin(), tab.text.begin() + static_cast<long>(n), item->pszText);
    item->pszText[n] = '\0';
  }
  if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
  if (item->mask & TCIF_PARAM) item->lParam = tab.param;
  return TRUE;
}

BOOL CTabCtrl::SetItem(int index, TCITEM* item) {
  if (!hasLiveWindow(this) || !item || index < 0 || index >= GetItemCount()) return FALSE;
  TabEntry& tab = m_hWnd->tabs[static_cast<size_t>(index)];
  // Null text with TCIF_TEXT clears the label.
  if (item->mask & TCIF_TEXT) tab.text = item->pszText ? item->pszText : "";
  if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
  if (item->mask & TCIF_PARAM) tab.param = item->lParam;
  return TRUE;
}

CImageList* CTabCtrl::SetImageList(CImageList* list) {
  if (!hasLiveWindow(this)) return nullptr;
  // The previous list is found through its owner pointer, so a detached one comes back null; only
  // the handle is kept, so the CImageList must outlive its use by this control.
  CImageList* previous = CImageList::FromHandle(m_hWnd->tabImages);
  m_hWnd->tabImages = list ? list->m_hImageList : nullptr;
  return previous;
}

// Null when there is no list, the index is out of range, or the image has no RGB bytes, as for
// icons; width and height are set whenever the index is in range.
const std::vector<std::uint8_t>* mfc::detail::tabImagePixels(HWND tab, int index, int& width, int& height) {
  const ImageListData* list = isLive(tab) ? tab->tabImages : nullptr;
  if (!list || index < 0 || index >= static_cast<int>(list->pixels.size())) return nullptr;
  const std::vector<std::uint8_t>& pixels = list->pixels[static_cast<size_t>(index)];
  width = list->cx;
  height = list->cy;
  return pixels.empty() ? nullptr : &pixels;
}

CImageList* CTabCtrl::GetImageList() const {
  return hasLiveWindow(this) ? CImageList::FromHandle(m_hWnd->tabImages) : nullptr;
}

namespace {
// Height of one tab row; first-row boxes span y 2 to 22.
constexpr int kTabRowHeight = 20;
constexpr int kTabArrowWidth = 16;  // each of the two scroll arrows
constexpr int kTabMargin = 6;       // before a tab's label (or its image) and after its label
// A tab is as wide as its image and its label need.
int tabWidth(HWND tab, const TabEntry& entry) {
  // E.g. "Home" without an image is 6 + 4*6 + 6 = 36 pixels.
  return tabLabelOffset(tab, entry) + static_cast<int>(entry.text.size()) * kCharWidth + kTabMargin;
}
}  // namespace

int mfc::detail::tabLabelOffset(HWND tab, const TabEntry& entry) {
  const ImageListData* list = isLive(tab) ? tab->tabImages : nullptr;
  // The image counts only when a list is set and entry.image names one of its images; otherwise
  // the label starts after kTabMargin.
  const bool image = list && entry.image >= 0 && entry.image < static_cast<int>(list->images.size());
  return image ? kTabImageMargin + list->cx + kTabImageMargin : kTabMargin;
}

mfc::detail::TabStrip mfc::detail::tabStrip(HWND tab) {
  TabStrip strip;
  if (!isLive(tab)) return strip;
  const int width = static_cast<int>(tab->rect.right - tab->rect.left);
  // Boxes may reach limit; without scrolling that is the inner right edge.
  strip.limit = width - 2;
  // Two pixels of margin on each side, and at least 1 so a zero-width control still lays out.
  const int usable = std::max(1, width - 4);
  int total = 0;
  for (const TabEntry& entry : tab->tabs) total += tabWidth(tab, entry);
  if (tab->style & TCS_MULTILINE) {
    int left = 2, row = 0;
    for (const TabEntry& entry : tab->tabs) {
      // A tab starts a new row only when the row already holds a tab and this one would pass the
      // usable width, so a tab wider than the control still takes a row of its own.
      if (left > 2 && left - 2 + tabWidth(tab, entry) > usable) {
        ++row;
        left = 2;
      }
      strip.boxes.push_back(RECT{left, 2 + row * kTabRowHeight, left + tabWidth(tab, entry), 22 + row * kTabRowHeight});
      left += tabWidth(tab, entry);
    }
    strip.rows = row + 1;
    return strip;
  }
  int shift = 0;
  // Scrolling shifts whole tabs off the left until the selected tab ends before the arrows, e.g.
  // width 200 with four 60-pixel tabs and curSel 3: 240 exceeds 196, arrows start at 166, the
  // selected tab ends at 242, and shifts of 60 then 120 bring it to 122, so the first box starts
  // at -118.
  if (total > usable) {
    strip.scrolls = true;
    strip.arrows = RECT{width - 2 - 2 * kTabArrowWidth, 2, width - 2, 22};
    strip.limit = strip.arrows.left;
    // Scrolled only as far as the selected tab needs to end before the arrows.
    int end = 2;
    for (int i = 0; i <= tab->curSel && i < static_cast<int>(tab->tabs.size()); ++i)
      end += tabWidth(tab, tab->tabs[static_cast<size_t>(i)]);
    // Stopping at curSel keeps the selected tab itself from being shifted away, even if it alone
    // is wider than the space.
    for (int first = 0; end - shift > strip.limit && first < tab->curSel; ++first)
      shift += tabWidth(tab, tab->tabs[static_cast<size_t>(first)]);
  }
  int left = 2 - shift;
  for (const TabEntry& entry : tab->tabs) {
    strip.boxes.push_back(RECT{left, 2, left + tabWidth(tab, entry), 22});
    left += tabWidth(tab, entry);
  }
  return strip;
}

BOOL CTabCtrl::GetItemRect(int index, RECT* rect) const {
  if (!hasLiveWindow(this) || !rect || index < 0 || index >= GetItemCount()) return FALSE;
  *rect = tabStrip(m_hWnd).boxes[static_cast<size_t>(index)];
  return TRUE;
}

int CTabCtrl::GetRowCount() const {
  // An empty control still reports one row, matching the space AdjustRect reserves.
  if (!hasLiveWindow(this) || m_hWnd->tabs.empty()) return 1;
  return tabStrip(m_hWnd).rows;
}

void CTabCtrl::AdjustRect(BOOL larger, RECT* rect) const {
  if (!rect) return;
  // Two pixels above the rows and two below them, as the rows are drawn.
  const int rows = 4 + GetRowCount() * kTabRowHeight;
  // Only the top edge moves, e.g. one row gives 24 pixels: larger moves it up to include the tabs,
  // otherwise down to the display area.
  rect->top += larger ? -rows : rows;
}

// ---- CImageList ----

namespace {

// Guards dragState, which every image list shares, so only one drag exists at a time.
std::mutex imageListsMutex;
struct DragState {
  bool dragging = false;
  // Set by DragEnter and DragShowNolock, cleared by DragLeave; BeginDrag alone leaves it false.
  bool shown = false;
  // Starts as the hot spot from BeginDrag, then holds the last point from DragEnter or DragMove.
  CPoint position;
};
DragState dragState;

}  // namespace

// Deletes the data the object holds, including a list it attached, unless it was detached first.
CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT flags, int, int) {
  // Fails if data already exists, so a second Create is refused until DeleteImageList or Detach.
  if (m_hImageList || cx <= 0 || cy <= 0) return FALSE;
  m_hImageList = new ImageListData{cx, cy, flags, {}, this, {}};
  return TRUE;
}

int CImageList::Add(HICON icon) {
  if (!m_hImageList || !icon) return -1;
  // Only the icon's name is kept; its pixel slot stays empty, so tabImagePixels returns null for
  // it.
  m_hImageList->images.push_back(icon->name);
  m_hImageList->pixels.emplace_back();
  return static_cast<int>(m_hImageList->images.size()) - 1;
}

int CImageList::Add(CBitmap* bitmap, COLORREF) {
  if (!m_hImageList || !bitmap || !bitmap->m_hObject) return -1;
  int first = static_cast<int>(m_hImageList->images.size());
  const HBITMAP__& strip = *bitmap->m_hObject;
  // A strip yields one image per full list width, at least one, e.g. 48 pixels wide with cx 16
  // gives images name/0 to name/2, and a 10-pixel strip gives one padded image.
  int count = std::max(1, strip.width / m_hImageList->cx);
  const int cx = std::min(m_hImageList->cx, strip.width);
  const int cy = std::min(m_hImageList->cy, strip.height);
  for (int i = 0; i < count; ++i) {
    m_hImageList->images.push_back(strip.name + "/" + std::to_string(i));
    // The strip's pixels are cut into images of the list's width; a smaller image is padded black.
    std::vector<std::uint8_t> image;
    if (!strip.rgb.empty()) {
      // Pixels are row-major RGB at 3 bytes each; image i reads strip columns from i*cx, and rows
      // past the strip's height stay black.
      image.assign(static_cast<size_t>(m_hImageList->cx * m_hImageList->cy * 3), 0);
      for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx && i * m_hImageList->cx + x < strip.width; ++x)
          for (int c = 0; c < 3; ++c)
            image[static_cast<size_t>((y * m_hImageList->cx + x) * 3 + c)] =
                strip.rgb[static_cast<size_t>((y * strip.width + i * m_hImageList->cx + x) * 3 + c)];
    }
    m_hImageList->pixels.push_back(std::move(image));
  }
  // Returns the index of the first image added.
  return first;
}

// The mask bitmap is not used, and the colour form it calls ignores its colour too.
int CImageList::Add(CBitmap* bitmap, CBitmap*) { return Add(bitmap, COLORREF{0}); }

BOOL CImageList::Remove(int index) {
  if (!m_hImageList) return FALSE;
  // -1 removes every image; a single removal shifts later images down by one, so indices stored in
  // controls may then name another image.
  if (index == -1) {
    m_hImageList->images.clear();
    m_hImageList->pixels.clear();
    return TRUE;
  }
  if (index < 0 || index >= GetImageCount()) return FALSE;
  m_hImageList->images.erase(m_hImageList->images.begin() + index);
  m_hImageList->pixels.erase(m_hImageList->pixels.begin() + index);
  return TRUE;
}

int CImageList::GetImageCount() const { return m_hImageList ? static_cast<int>(m_hImageList->images.size()) : 0; }

std::string CImageList::imageName(int index) const {
  if (index < 0 || index >= GetImageCount()) return {};
  return m_hImageList->images[static_cast<size_t>(index)];
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // Frees the data whoever else holds the handle, including controls given it through
  // SetImageList.
  delete m_hImageList;
  m_hImageList = nullptr;
  return TRUE;
}

BOOL CImageList::Attach(HIMAGELIST list) {
  if (m_hImageList || !list) return FALSE;
  m_hImageList = list;
  // Takes the handle over and makes FromHandle map it to this object.
  list->owner = this;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST list = m_hImageList;
  // Owner is cleared only if it still names this object, so another object's claim is left alone.
  if (list && list->owner == this) list->owner = nullptr;
  m_hImageList = nullptr;
  return list;
}

// Null for a detached handle; no wrapper object is created.
CImageList* CImageList::FromHandle(HIMAGELIST list) { return list ? list->owner : nullptr; }

BOOL CImageList::BeginDrag(int image, CPoint hotSpot) {
  // Checks the index against this list, then replaces any drag in progress; the image stays hidden
  // until DragEnter.
  if (image < 0 || image >= GetImageCount()) return FALSE;
  std::lock_guard lock(imageListsMutex);
  dragState = DragState{true, false, hotSpot};
  return TRUE;
}

BOOL CImageList::DragEnter(CWnd*, CPoint point) {
  std::lock_guard lock(imageListsMutex);
  if (!dragState.dragging) return FALSE;
  dragState.shown = true;
  dragState.position = point;
  return TRUE;
}

BOOL CImageList::DragMove(CPoint point) {
  std::lock_guard lock(imageListsMutex);
  if (!dragState.dragging) return FALSE;
  dragState.position = point;
  return TRUE;
}

// Sets shown even with no drag in progress; the result only reports whether a drag is active.
BOOL CImageList::DragShowNolock(BOOL show) {
  std::lock_guard lock(imageListsMutex);
  dragState.shown = show;
  return dragState.dragging ? TRUE : FALSE;
}

BOOL CImageList::DragLeave(CWnd*) {
  std::lock_guard lock(imageListsMutex);
  dragState.shown = false;
  // Hides the image but keeps the drag active, so DragEnter can show it again.
  return TRUE;
}

void CImageList::EndDrag() {
  std::lock_guard lock(imageListsMutex);
  // Resets to the default state, ending the drag for every image list.
  dragState = DragState{};
}

// Reads the shared drag state under the same lock the drag calls take.
bool CImageList::dragging() {
  std::lock_guard lock(imageListsMutex);
  return dragState.dragging;
}

CPoint CImageList::dragPosition() {
  std::lock_guard lock(imageListsMutex);
  return dragState.position;
}

// ---- CToolTipCtrl ----

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  // Created as a popup of the tooltip window class with an empty rectangle and id 0.
  return CWnd::Create("tooltips_class32", "", WS_POPUP | style, RECT{}, parent, 0);
}

void CToolTipCtrl::Activate(BOOL activate) {
  if (hasLiveWindow(this)) m_hWnd->tooltipActive = activate;
}

BOOL CToolTipCtrl::AddTool(CWnd* window, const char* text, const RECT*, UINT) {
  if (!hasLiveWindow(this) || !window) return FALSE;
  // Tools are (window, text) pairs; adding the same window again appends a second entry rather
  // than replacing the first.
  m_hWnd->tools.emplace_back(window->m_hWnd, text ? text : "");
  return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* window, UINT textId, const RECT* rect, UINT toolId) {
  CString text;
  // Loads the string resource by id and registers it through the text form.
  text.LoadString(textId);
  return AddTool(window, text, rect, toolId);
}

void CToolTipCtrl::DelTool(CWnd* window, UINT) {
  if (!hasLiveWindow(this) || !window) return;
  auto& tools = m_hWnd->tools;
  // Removes every entry for the window.
  tools.erase(std::remove_if(tools.begin(), tools.end(), [&](const auto& t) { return t.first == window->m_hWnd; }),
              tools.end());
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* window, UINT) {
  if (!hasLiveWindow(this) || !window) return;
  // Updates every entry for the window; a window with no tool is ignored.
  for (auto& tool : m_hWnd->tools)
    if (tool.first == window->m_hWnd) tool.second = text ? text : "";
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
  // The message pointer is passed as lParam with TTM_RELAYEVENT to this tooltip's own window.
  if (hasLiveWindow(this) && msg) ::SendMessage(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

std::vector<MSG> CToolTipCtrl::relayedEvents() const {
  // Returns a copy of the window's relayed list, or an empty list when the window is gone.
  return hasLiveWindow(this) ? m_hWnd->relayed : std::vector<MSG>{};
}

int CToolTipCtrl::GetToolCount() const { return hasLiveWindow(this) ? static_cast<int>(m_hWnd->tools.size()) : 0; }

std::string CToolTipCtrl::toolText(HWND window) const {
  if (!hasLiveWindow(this)) return {};
  // The first entry for the window wins when it was added more than once.
  for (const auto& tool : m_hWnd->tools)
    if (tool.first == window) return tool.second;
  return {};
}
