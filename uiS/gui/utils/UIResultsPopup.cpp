/*
 * Connects the current results window to this module's popup command and tool bitmaps, then
 * handles that popup. Command 0 tracks the context menu, and the item picked there comes back here
 * as its own command. UIShowLatestResults shows the first matching job of the current model once
 * it has results, else the current result set.
 */
#include "gui/utils/UIResultsPopup.h"

#include <array>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/FerState.h"
#include "fev/FerWndOGLDisp.h"
#include "gui/dialogs/results/UIViewDynamicsDlg.h"
#include "gui/utils/UIFerSAPI.h"
#include "gui/utils/UIResults.h"
#include "mfc/afx.h"
#include "res/ResourceIds.h"

namespace {

// The results window's tool bitmaps, in the order it takes them.
constexpr std::array<UINT, 4> kToolBitmaps = {IDB_RESULTS_TOOL_3, IDB_RESULTS_TOOL_4, IDB_RESULTS_TOOL_1,
                                              IDB_RESULTS_TOOL_2};

// Null when no display is current or the current one is not a results window.
FerWndOGLDisp* CurrentResultsWindow() { return dynamic_cast<FerWndOGLDisp*>(FerDisplay::GetCurrent()); }

// The point arrives in the window's client coordinates and is converted to screen coordinates for
// TrackPopupMenu. The menu shown is the first submenu of IDR_RESULTS_POPUP.
void TrackMenu(POINT point, HWND window) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_RESULTS_POPUP)) return;
  CMenu* popup = menu.GetSubMenu(0);
  CWnd* owner = CWnd::FromHandle(window);
  if (!popup || !owner) return;
  owner->ClientToScreen(&point);
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, owner);
}

void CloseResultsWindow() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return;
  // The main window is made active before the results window is hidden.
  if (CWnd* main = CWnd::FromHandle(cad->GetMainWindow())) main->SetActiveWindow();
  cad->ShowResultsWindow(0);
}

}  // namespace

void UISetupResultsDisplay() {
  FerWndOGLDisp* display = CurrentResultsWindow();
  if (!display) return;
  display->SetPopupCommand(&UIResultsPopupCommand);
  display->SetResourceModule(ResourceSetter::ResourceModule(), kToolBitmaps);
  CadInterface* cad = CadInterface::GetCurrent();
  display->SetParentWindow(cad ? cad->GetMainWindow() : nullptr);
}

// Commands that act on the display are skipped when no results window is current. View Dynamics
// runs its dialog regardless.
void UIResultsPopupCommand(void*, POINT point, HWND window, UINT command) {
  ResourceSetter resources(1);
  FerWndOGLDisp* display = CurrentResultsWindow();
  if (command == 0) {
    TrackMenu(point, window);
  } else if (command == IDM_RES_VIEW_DYNAMICS) {
    CViewDynamicsDlg dialog;
    dialog.DoModal();
  } else if (command == IDM_RES_PRINT) {
    // Asks for the printer when none is set yet, as the results command's Print does.
    if (display) UIPrintResults();
  } else if (command == IDM_RES_COPY) {
    if (display) display->CopyToClipboard();
  } else if (command >= IDM_RES_VIEW_FRONT && command <= IDM_RES_VIEW_TRIMETRIC) {
    // The standard views are numbered from IDM_RES_VIEW_FRONT: front gives 0, and each following
    // id up to trimetric gives one more.
    if (display) display->ShowStandardView(static_cast<int>(command - IDM_RES_VIEW_FRONT));
  } else if (command == IDM_RES_CLOSE) {
    CloseResultsWindow();
  }
}

// Only the first live job that is pending or has results is examined. It is checked again because
// a pending job may have finished since. A pending job without results falls through to the
// current result set. Returns 1 when something was shown.
int UIShowLatestResults(int applyDefaults) {
  AnlControl* control = CadCurrentAnlControl();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  if (!model) return 0;
  if (UICountModelJobs() > 0) {
    AnlJob* job = UIFindModelJob(kUIJobPending | kUIJobHasResults);
    if (job) {
      job->Check();
      if (job->HaveResults()) {
        UIShowJobResults(job, model, applyDefaults, 1);
        return 1;
      }
    }
  }
  FerResultSet* resultSet = UIGetCurrentResultSet();
  if (!resultSet) return 0;
  UIShowResultSet(resultSet, model, applyDefaults);
  return 1;
}
