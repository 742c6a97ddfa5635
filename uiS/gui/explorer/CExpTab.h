// The Explorer tab: the tree docked in the part modeller's browser, one tab per drawing, placed
// there by the application frame. It lists the objects of the drawing's analysis control, keeps up
// with running jobs by a poll every 3000 ms that rebuilds the tree only when the number of pending
// jobs changed (and otherwise relabels the pending jobs' items with their progress), and keeps
// Enter and Esc in the tree from ending the tab.
#pragma once

#include "gui/explorer/CExpTreeCtl.h"
#include "mfc/afx.h"
#include "res/ResourceIds.h"

class AnlControl;

class CExpTab : public CDialog {
 public:
  static constexpr UINT kTemplateId = IDD_EXPLORER_TAB;
  static constexpr UINT_PTR kPollTimer = 0;
  static constexpr UINT kPollMs = 3000;

  explicit CExpTab(CWnd* parent = nullptr);
  ~CExpTab() override;

  // The analysis control whose drawing the tab belongs to; given before the window is made.
  void SetAnlControl(AnlControl* control) { control_ = control; }
  AnlControl* GetAnlControl() const { return control_; }

  // Rebuilds the tree from the current analysis control and counts the pending jobs again
  // without asking the jobs for their status. A hidden tab (its window, or the browser page
  // holding it, not shown) only marks its tree stale: it is filled when the tab is shown and
  // painted, or when its tree is asked for.
  void Refresh();
  // Made for a drawing whose post-load pass is still to run and rebuild the tree: the window is
  // made with the tree empty, and the tree is filled by that rebuild, or when the tab is painted
  // before it, so that a look at the tab right after the drawing is read still shows its objects.
  // Given before the window is made.
  void DeferFill() { tree_.DeferFill(); }
  // Counts the pending jobs of the current simulation and optimisation models (with `check`, each
  // job's status refreshed first) and keeps the count.
  int CountPendingJobs(int check);
  // The count kept by the last CountPendingJobs.
  int PendingJobs() const { return pendingJobs_; }
  // What the poll timer does, at once: with jobs pending, asks them for their status and rebuilds
  // the tree when their count changed. The host's WAIT calls it once no job runs, so that it need
  // not wait for the timer to see the end.
  void PollNow();

  // The tree, filled first if it is stale and its drawing is the current one.
  CExpTreeCtl& Tree();

  BOOL OnInitDialog() override;

 protected:
  // Enter and Esc arrive as the commands IDOK and IDCANCEL: swallowed, the tab stays. A tab shown
  // again with a stale tree is painted, which fills it.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnTimer(UINT_PTR id);
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void Poll();
  // Fills a stale tree when the tab's drawing is the current one; a tab in the background waits.
  void FillIfStale();
  void FitTree(int width, int height);

  CExpTreeCtl tree_;
  AnlControl* control_ = nullptr;
  int pendingJobs_ = 0;
};
