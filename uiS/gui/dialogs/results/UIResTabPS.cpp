/*
 * The results property sheet, with three page sets chosen by caption: shape optimisation (graph,
 * colour, animation), concept optimisation (VRML, animation) and otherwise simulation (colour,
 * deformed, symbol, animation). Apply Now and OK store the pages, then the page in front acts:
 * VRML export, graph output or a redraw. g_rememberedPage takes the active index on OK or Cancel
 * and a later sheet opens on it; both optimisation sets reset it to 0. Cancel is relabelled to
 * turn results off and hides the results window.
 */
#include "gui/dialogs/results/UIResTabPS.h"

#include <memory>
#include <string>

#include "amg/CaeGraph.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fev/FerWndOGLDisp.h"
#include "gui/dialogs/results/UIResPageSupport.h"
#include "gui/utils/UIPickers.h"
#include "gui/utils/UIResultsPopup.h"
#include "mfc/services.h"
#include "mfc/winapi.h"
#include "res/ResourceIds.h"

namespace {

// The page the next simulation-results sheet opens on.
int g_rememberedPage = 0;

}  // namespace

int UIResultsSheetPage() { return g_rememberedPage; }
void UIResetResultsSheetPage() { g_rememberedPage = 0; }

CResTabPS::CResTabPS(const char* caption, CWnd* parent, UINT selectPage) : CGenericPS(caption, parent, selectPage) {
  // A null caption becomes empty and so gets the simulation pages.
  const std::string title = caption ? caption : "";
  if (title == resLoadString(IDS_RESULTS_SHAPE_OPT).Str()) {
    AddPage(&m_graphPage);
    AddPage(&m_colorPage);
    AddPage(&m_animationPage);
    g_rememberedPage = 0;
  } else if (title == resLoadString(IDS_RESULTS_CONCEPT_OPT).Str()) {
    // The VRML page (template 923, optimisation-model mode, versions 1.0 and 2.0) comes first.
    m_vrmlPage.m_enableMask = 3;
    m_vrmlPage.m_optModelMode = true;
    AddPage(&m_vrmlPage);
    m_hasVrmlPage = true;
    AddPage(&m_animationPage);
    g_rememberedPage = 0;
  } else {
    AddPage(&m_colorPage);
    AddPage(&m_deformedPage);
    AddPage(&m_symbolPage);
    AddPage(&m_animationPage);
  }
  m_bApplied = 0;
  // The help flag is set on these four pages whether or not this sheet added them.
  for (CPropertyPage* page :
       {static_cast<CPropertyPage*>(&m_colorPage), static_cast<CPropertyPage*>(&m_deformedPage),
        static_cast<CPropertyPage*>(&m_symbolPage), static_cast<CPropertyPage*>(&m_animationPage)})
    page->m_psp.dwFlags |= PSP_HASHELP;
  m_psh.dwFlags |= PSH_HASHELP;
}

// The pages are members: they leave the sheet, last first, before they are destroyed.
CResTabPS::~CResTabPS() {
  // Removing the last page first keeps the lower indices valid while the loop runs.
  for (int i = GetPageCount() - 1; i >= 0; --i) RemovePage(i);
}

BOOL CResTabPS::OnInitDialog() {
  const BOOL result = CGenericPS::OnInitDialog();
  // Apply Now is enabled from the start, not only after a page reports a change.
  GetDlgItem(ID_APPLY_NOW)->EnableWindow(TRUE);
  GetDlgItem(IDCANCEL)->SetWindowText(resLoadString(IDS_RESULTS_OFF).Str().c_str());
  // An index outside this sheet's pages is ignored and the first page shows; for example, 3 in a
  // three-page sheet.
  if (g_rememberedPage > 0 && g_rememberedPage < GetPageCount()) SetActivePage(g_rememberedPage);
  return result;
}

void CResTabPS::Redraw(UINT command) {
  const HWND active = ::GetActiveWindow();
  auto* display = dynamic_cast<FerWndOGLDisp*>(FerDisplay::GetCurrent());
  // The display window is activated for the image update, and the previously active window is
  // restored afterwards.
  if (display && display->GetDisplayHandle()) ::SetActiveWindow(display->GetDisplayHandle());
  FerState& state = ResState();
  // Only OK stops the animation; Apply Now leaves it running.
  if (command == IDOK) state.AnimateStop();
  state.UpdateImage();
  ::SetActiveWindow(active);
}

void CResTabPS::OutputGraph() {
  // The graph is freed on every early return unless it is released to the graph window.
  std::unique_ptr<CaeGraph> graph(m_graphPage.MakeGraph());
  if (!graph) return;
  if (m_graphPage.m_nOutput != CResGraphPP::kSaveText) {
    UIShowGraphWindow(graph.release());  // the graph window owns it
    return;
  }
  const CaeString extension = resLoadString(IDS_GRAPH_TEXT_EXT);
  const CaeString filter = resLoadString(IDS_GRAPH_TEXT_FILTER);
  CFileDialog dialog(FALSE, extension.Str().c_str(), "", OFN_HIDEREADONLY, filter.Str().c_str(), nullptr);
  // Cancelling the file dialog drops the graph without writing.
  if (dialog.DoModal() != IDOK) return;
  graph->Report(std::string(static_cast<const char*>(dialog.GetPathName())));
}

void CResTabPS::ApplyAndShow(UINT command) {
  CadWaitCursor wait;
  // The symbol page stores only once its window exists.
  m_colorPage.ApplyIfModified();
  m_deformedPage.ApplyIfModified();
  m_symbolPage.ApplyIfModified();
  m_graphPage.ReadBack();
  if (m_hasVrmlPage) m_vrmlPage.UpdateIfInitialised();
  // Only the page in front acts: the VRML page writes (and opens) its file, the graphs page makes
  // its graph, any other page redraws the results.
  CPropertyPage* active = GetActivePage();
  if (m_hasVrmlPage && active == &m_vrmlPage) {
    if (m_vrmlPage.m_view)
      m_vrmlPage.ExportAndView();
    else
      m_vrmlPage.Export();
  } else if (active == &m_graphPage) {
    OutputGraph();
  } else {
    Redraw(command);
  }
}

BOOL CResTabPS::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT command = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    // After an Apply Now, OK closes without applying again.
    if ((command == IDOK && !m_bApplied) || command == ID_APPLY_NOW) ApplyAndShow(command);
    if (command == IDCANCEL)
      if (CadInterface* cad = CadInterface::GetCurrent()) cad->ShowResultsWindow(0);
    if (command == ID_APPLY_NOW) {
      // The OK button is relabelled only on the first Apply Now.
      if (!m_bApplied) GetDlgItem(IDOK)->SetWindowText(resLoadString(IDS_RESULTS_CLOSE).Str().c_str());
      m_bApplied = 1;
      // Handled here, so the base sheet never sees Apply Now.
      return TRUE;
    }
    // Recorded before the base handling closes the sheet.
    if (command == IDOK || command == IDCANCEL) g_rememberedPage = GetActiveIndex();
  }
  return CGenericPS::OnCommand(wParam, lParam);
}

void UIShowResultsSheet() {
  UIShowLatestResults(0);
  // Checked after UIShowLatestResults has run.
  if (!CadHasCurrentResultSet()) {
    CadRefuseCommand(IDS_MODEL_WITH_RESULTS_REQUIRED, MB_OK | MB_TASKMODAL);
    return;
  }
  CResTabPS sheet(resLoadString(IDS_RESULTS_SIMULATION).Str().c_str(), nullptr, 0);
  sheet.DoModal();
}
