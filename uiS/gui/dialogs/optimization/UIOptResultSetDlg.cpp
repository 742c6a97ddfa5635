/*
 * The result-set dialog shows one analysis result set in a tree, next to a type combo whose
 * position is taken as the analysis type. The caller sets the mode, the case and the add state
 * before DoModal. OnInitDialog reads the add state into the Add button's visibility and enabled
 * state, then resets it to 0, so after DoModal it is 1 only when OnAdd closed the dialog through
 * OnOK. ResizeContents puts the four buttons along the bottom and gives the tree the space above
 * them.
 */
#include "gui/dialogs/optimization/UIOptResultSetDlg.h"

#include <algorithm>

#include "cadInterface/CadResources.h"
#include "fea/AnlResltCase.h"

namespace {

// Button size and gap when the Add button is missing.
constexpr int kDefaultButtonWidth = 50;
// Used only when the Add button is absent; otherwise its size and its gap to Help are measured.
constexpr int kDefaultButtonHeight = 15;
constexpr int kDefaultGap = 5;

// The control's rectangle in dialog client coordinates; an all-zero rectangle for a null control.
RECT ClientRectOf(CWnd& dialog, CWnd* control) {
  RECT rect{};
  if (!control) return rect;
  control->GetWindowRect(&rect);
  dialog.ScreenToClient(&rect);
  return rect;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAddResultSetDlg, CResizableDlg)
ON_BN_CLICKED(IDC_OPT_RESULT_SET_ADD, OnAdd)
ON_BN_CLICKED(IDHELP, OnHelp)
ON_CBN_SELCHANGE(IDC_OPT_RESULT_SET_TYPE, OnSimulationType)
END_MESSAGE_MAP()

CAddResultSetDlg::CAddResultSetDlg(CWnd* parent) : CResizableDlg(IDD_OPT_ADD_RESULT_SET, parent) {}

void CAddResultSetDlg::DoDataExchange(CDataExchange* dx) {
  CResizableDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_OPT_RESULT_SET_TREE, m_tree);
  DDX_CBIndex(dx, IDC_OPT_RESULT_SET_TYPE, m_nSimulationType);
}

BOOL CAddResultSetDlg::OnInitDialog() {
  SetWindowText(resLoadString(m_nMode == kAdd ? IDS_OPT_ADD_RESULT_SET : IDS_OPT_MODIFY_RESULT_SET).Text());
  if (CWnd* add = GetDlgItem(IDC_OPT_RESULT_SET_ADD)) {
    add->ShowWindow(m_nAddState < 0 ? SW_HIDE : SW_SHOW);
    add->EnableWindow(m_nAddState > 0);
  }
  // From here on, 1 can only come from OnAdd.
  m_nAddState = 0;
  m_tree.EnableDrag(1).EnableContextMenu(1);
  m_tree.SetSelectMode(1);
  m_tree.ShowDesignVariables = 0;
  m_tree.ShowSimulationModels = 0;
  // Modify tells the tree which case it edits. Add inserts the case as an item, after the base
  // initialisation has set up the tree control.
  if (m_nMode != kAdd) m_tree.EditedResultCase = m_pResultCase;
  if (auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_RESULT_SET_TYPE)))
    for (UINT id : {IDS_TYPE_STRESS, IDS_TYPE_VIBRATION, IDS_TYPE_BUCKLING}) types->AddString(resLoadString(id).Text());
  if (m_pResultCase) m_nSimulationType = static_cast<int>(m_pResultCase->Type());
  CResizableDlg::OnInitDialog();
  if (m_nMode == kAdd) m_tree.AddResultCaseItem(m_pResultCase);
  return TRUE;
}

void CAddResultSetDlg::OnSimulationType() {
  const int position = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_RESULT_SET_TYPE))->GetCurSel();
  // GetCurSel gives -1 when nothing is selected; the tree is then left alone.
  if (position >= 0) m_tree.OnSimulationTypeChanged(position);
}

void CAddResultSetDlg::OnAdd() {
  m_nAddState = 1;
  OnOK();
}

void CAddResultSetDlg::OnHelp() { UIShowHelp(kTemplateHelpBase + IDD_OPT_ADD_RESULT_SET, HELP_CONTEXT); }

// Buttons in one row under the tree, OK and Cancel moving to a second row above Add and Help
// when the dialog is too narrow for four.
int CAddResultSetDlg::ResizeContents(int width, int height) {
  CWnd* ok = GetDlgItem(IDOK);
  CWnd* cancel = GetDlgItem(IDCANCEL);
  CWnd* add = GetDlgItem(IDC_OPT_RESULT_SET_ADD);
  CWnd* help = GetDlgItem(IDHELP);
  // Before the controls exist there is nothing to lay out; 1 is still returned.
  if (!m_tree.GetSafeHwnd() || !ok || !cancel || !help) return 1;
  const RECT tree = ClientRectOf(*this, &m_tree);
  // The tree's left offset serves as the margin on every side.
  const int m = tree.left;
  int w = kDefaultButtonWidth, h = kDefaultButtonHeight, g = kDefaultGap;
  if (add) {
    const RECT a = ClientRectOf(*this, add);
    const RECT hp = ClientRectOf(*this, help);
    w = a.right - a.left;
    h = a.bottom - a.top;
    // The gap is the space from Add's right edge to Help's left edge.
    g = hp.left - a.right;
  }
  int rows = 1;
  // For example, with width 300, margin 7, width 50 and gap 5: x = 300−7−200−15 = 78, so OK stays
  // in the bottom row. Any x below 0 moves OK up a row.
  int x = width - m - 4 * w - 3 * g, y = height - (m + h);
  if (x < 0) {
    x = width - m - 2 * w - g;
    y = height - 2 * (m + h);
    rows = 2;
  }
  ok->MoveWindow(x, y, w, h);
  // Cancel's row is chosen by its own test. With the numbers above it sits at 300−7−150−10 = 133.
  x = width - m - 3 * w - 2 * g;
  y = height - (m + h);
  if (x < 0) {
    x = width - m - w;
    y = height - 2 * (m + h);
    rows = 2;
  }
  cancel->MoveWindow(x, y, w, h);
  if (add) add->MoveWindow(width - m - 2 * w - g, height - m - h, w, h);
  help->MoveWindow(width - m - w, height - m - h, w, h);
  // The tree ends one margin above the button rows. With one row, the tree height is height −
  // 2·margin − h − tree.top.
  const int treeHeight = height - (rows + 1) * m - rows * h - tree.top;
  m_tree.MoveWindow(tree.left, tree.top, std::max(0, width - 2 * static_cast<int>(tree.left)), std::max(0, treeHeight));
  return 1;
}
