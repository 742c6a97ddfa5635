/*
 * Keeps each dialog template's position and size for the life of the process, cascading a reopened
 * dialog when m_cascade is set, and gives the dialog a tooltip that follows the child under the
 * mouse. OnInitDialog records a new template's rectangle or moves the window to the remembered
 * one. After that, every move, and each resize for which ResizeContents returns nonzero, writes
 * the window rectangle back. ForgetRectangles empties the table.
 */
#include "gui/dialogs/common/UIResizableDlg.h"

#include <vector>

namespace {

// The height of a standard title bar, in pixels.
constexpr int kTitleBarHeight = 19;

struct RememberedRect {
  UINT templateId;
  RECT rect;
};

std::vector<RememberedRect>& rectangles() {
  // Shared by all templates; entries are only appended, so an index taken in OnInitDialog stays
  // fixed until ForgetRectangles.
  static std::vector<RememberedRect> table;
  return table;
}

int findEntry(UINT templateId) {
  const auto& table = rectangles();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].templateId == templateId) return static_cast<int>(i);
  return -1;
}

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

BEGIN_MESSAGE_MAP(CResizableDlg, CDialog)
ON_WM_MOVE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CResizableDlg::CResizableDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent), templateId_(templateId) {}

// The base lays nothing out and returns 0, so its resizes are never remembered; its moves still
// are.
int CResizableDlg::ResizeContents(int, int) { return 0; }

bool CResizableDlg::RememberedRectangle(UINT templateId, RECT& rect) {
  const int entry = findEntry(templateId);
  if (entry < 0) return false;
  rect = rectangles()[static_cast<size_t>(entry)].rect;
  return true;
}

void CResizableDlg::ForgetRectangles() { rectangles().clear(); }

BOOL CResizableDlg::OnInitDialog() {
  m_toolTip.Create(this);
  m_toolTip.Activate(TRUE);
  const BOOL result = CDialog::OnInitDialog();

  entry_ = findEntry(templateId_);
  if (entry_ < 0) {
    RECT current{};
    GetWindowRect(&current);
    rectangles().push_back({templateId_, current});
    entry_ = static_cast<int>(rectangles().size()) - 1;
  } else {
    // This is a reference into the table, so the cascaded rectangle is stored as the new
    // remembered one.
    RECT& remembered = rectangles()[static_cast<size_t>(entry_)].rect;
    MoveWindow(&remembered, TRUE);
    if (m_cascade) {
      Cascade(remembered);
      MoveWindow(&remembered, TRUE);
    }
  }
  RECT client{};
  GetClientRect(&client);
  ResizeContents(width(client), height(client));
  // Until this is set, OnMove and OnSize do not record the moves made above.
  initialised_ = true;
  return result;
}

// Shifts the remembered rectangle one caption height right and down, or back to the topmost
// ancestor's top-left corner (plus that step) once it would leave the ancestor.
void CResizableDlg::Cascade(RECT& remembered) {
  RECT client{};
  GetClientRect(&client);
  const int divisor = GetMenu() ? 2 : 1;
  // The frame height less the client height, halved when there is a menu: a window 300 high with a
  // client 262 high gives 38, or 19 with a menu.
  int step = (height(remembered) - height(client)) / divisor;
  // A window drawn without a frame (the headless toolkit's) would never step: it steps by the
  // height of a standard title bar instead.
  if (step <= 0) step = kTitleBarHeight;

  CWnd* ancestor = GetParent();
  if (!ancestor) return;
  while (CWnd* up = ancestor->GetParent()) ancestor = up;
  RECT outer{};
  ancestor->GetWindowRect(&outer);

  // With outer.right 1000 and step 20, right 970 shifts to 990; right 990 would reach 1010, so the
  // rectangle restarts at outer.left + 20, outer.top + 20 with its size kept.
  if (remembered.right + step < outer.right && remembered.bottom < outer.bottom) {
    remembered = {remembered.left + step, remembered.top + step, remembered.right + step, remembered.bottom + step};
  } else {
    const int w = width(remembered), h = height(remembered);
    remembered = {outer.left + step, outer.top + step, outer.left + step + w, outer.top + step + h};
  }
}

void CResizableDlg::Remember() {
  if (entry_ >= 0) GetWindowRect(&rectangles()[static_cast<size_t>(entry_)].rect);
}

void CResizableDlg::OnMove(int x, int y) {
  CDialog::OnMove(x, y);
  if (initialised_) Remember();
}

void CResizableDlg::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  if (initialised_ && ResizeContents(cx, cy)) Remember();
}

BOOL CResizableDlg::PreTranslateMessage(MSG* msg) {
  CWnd* target = msg && msg->message == WM_MOUSEMOVE ? CWnd::FromHandle(msg->hwnd) : nullptr;
  if (target && m_toolTip.GetSafeHwnd()) {
    // The short casts keep negative client coordinates negative.
    POINT point{static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
    target->ClientToScreen(&point);
    // The move is relayed as if sent to the window found under the cursor, with the point in that
    // window's client coordinates.
    if (CWnd* under = CWnd::FromHandle(mfc::deepestWindowFromPoint(m_hWnd, point))) {
      under->ScreenToClient(&point);
      MSG relayed = *msg;
      relayed.hwnd = under->GetSafeHwnd();
      relayed.lParam = MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
      m_toolTip.Activate(TRUE);
      m_toolTip.RelayEvent(&relayed);
    }
  }
  return CDialog::PreTranslateMessage(msg);
}
