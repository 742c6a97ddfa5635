#include "gui/explorer/CExpTab.h"

#include "amg/CaeMsgCall.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadTransactionScope.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/OptModel.h"
#include "gui/explorer/ExpTreeSupport.h"

namespace {

// Whether a job counts as pending; with `check`, its status is refreshed first.
bool PendingAfterCheck(AnlJob* job, int check) {
  if (job->IsMarkedAsErased()) return false;
  if (check) job->Check();
  return job->IsPending() != 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CExpTab, CDialog)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

CExpTab::CExpTab(CWnd* parent) : CDialog(kTemplateId, parent) {}

// The tree goes first, as its window is a child of ours.
CExpTab::~CExpTab() {
  if (::IsWindow(tree_.m_hWnd)) tree_.DestroyWindow();
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CExpTab::OnInitDialog() {
  CDialog::OnInitDialog();
  tree_.EnableDoubleClick(1).EnableContextMenu(1);
  tree_.Docked = 1;
  // The fill of the tree and the count may meet a damaged drawing: the tab and its poll live on.
  ExpRunGuarded([this] { tree_.SubclassDlgItem(IDC_EXPLORER_TREE, this); });
  if (tree_.FillDeferred()) Invalidate();  // the first paint fills the tree if nothing did before
  RECT client{};
  GetClientRect(&client);
  FitTree(client.right - client.left, client.bottom - client.top);
  ExpRunGuarded([this] { CountPendingJobs(0); });
  SetTimer(kPollTimer, kPollMs);
  return TRUE;
}

void CExpTab::Refresh() {
  // A tree nobody can see is not built: showing the tab paints it, and the paint fills it.
  if (::IsWindow(m_hWnd) && !IsWindowVisible())
    tree_.DeferFill();
  else
    tree_.Refresh();
  CountPendingJobs(0);
}

CExpTreeCtl& CExpTab::Tree() {
  FillIfStale();
  return tree_;
}

int CExpTab::CountPendingJobs(int check) {
  int count = 0;
  AnlControl* control = AnlControl::GetCurrent();
  if (AnlModel* model = control ? control->CurrentAnlModel() : nullptr) {
    // A job that does not open (a damaged drawing before its post-load pass) is passed over.
    for (int i = 0; i < model->NumJobs(); ++i)
      if (AnlJob* job = model->GetJob(i); job && PendingAfterCheck(job, check)) ++count;
  }
  if (OptModel* model = control ? control->CurrentOptModel() : nullptr) {
    for (int i = 0; i < model->NumJobs(); ++i)
      if (AnlJob* job = model->Job(i); job && PendingAfterCheck(job, check)) ++count;
  }
  pendingJobs_ = count;
  return count;
}

LRESULT CExpTab::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) return 1;
  if (message == WM_SHOWWINDOW && wParam && tree_.FillDeferred()) Invalidate();
  return CDialog::WindowProc(message, wParam, lParam);
}

void CExpTab::OnTimer(UINT_PTR id) {
  if (id != kPollTimer) {
    CDialog::OnTimer(id);
    return;
  }
  PollNow();
}

void CExpTab::PollNow() {
  ExpRunGuarded([this] { Poll(); });
}

// Sleeps while nothing is pending; a tab of a drawing in the background leaves the jobs of the
// current drawing alone.
void CExpTab::Poll() {
  if (pendingJobs_ == 0) return;
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return;
  CadTransactionScope transaction(*cad);
  transaction.Start();
  if (!control_ || control_ == AnlControl::GetCurrent()) {
    const int before = pendingJobs_;
    if (CountPendingJobs(1) != before)
      Refresh();
    else if (IsWindowVisible())
      tree_.RefreshJobLabels();
  }
  transaction.Commit();
}

void CExpTab::FillIfStale() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!tree_.FillDeferred() || !cad || (control_ && control_ != AnlControl::GetCurrent())) return;
  ExpRunGuarded([&] {
    CadTransactionScope transaction(*cad);
    transaction.Start();
    tree_.Refresh();
    CountPendingJobs(0);
    transaction.Commit();
  });
}

// The fill left for later, if nothing did it yet and the tab is seen.
void CExpTab::OnPaint() {
  if (IsWindowVisible()) FillIfStale();
  Default();
}

void CExpTab::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  FitTree(cx, cy);
}

void CExpTab::FitTree(int width, int height) {
  if (::IsWindow(tree_.m_hWnd)) tree_.MoveWindow(0, 0, width, height);
}
