/*
 * A modeless window that shows one graph in a CGraphCtl chart, with a one-line readout strip below
 * it. Every window is kept in a process-wide list so that CloseAll can destroy them all. The
 * window deletes the graph it holds and then deletes itself once it is destroyed. The position and
 * marker tracking choices are toggled from the menu and passed on to the next window. Chart mouse
 * events feed the readout.
 */
#include "gui/graph2d/UIGraphDlg.h"

#include <algorithm>

#include "amg/CaeGraph.h"
#include "cadInterface/CadResources.h"
#include "mfc/ddx.h"
#include "mfc/menu.h"
#include "res/ResourceIds.h"

namespace {

// Message that raises this window to the top, handled by OnRaise.
constexpr UINT kRaiseMessage = 0x7101;
// The first window shows the position readout with markers off.
constexpr BOOL kFirstTrackPosition = TRUE;
constexpr BOOL kFirstTrackMarkers = FALSE;

// The track choices of the last Graph window, for the next one.
BOOL sharedTrackPosition = kFirstTrackPosition;
BOOL sharedTrackMarkers = kFirstTrackMarkers;

// A function-local static is built on first use, so windows created during static initialisation
// still find the list.
std::vector<CGraphDlg*>& openWindows() {
  static std::vector<CGraphDlg*> windows;
  return windows;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGraphDlg, CResizableDlg)
ON_COMMAND(ID_GRAPH_PROPERTIES, OnProperties)
ON_COMMAND(ID_GRAPH_TRACK_POSITION, OnTrackPosition)
ON_COMMAND(ID_GRAPH_TRACK_MARKERS, OnTrackMarkers)
ON_COMMAND(ID_GRAPH_SAVE_AS, OnSaveAs)
ON_COMMAND(ID_GRAPH_COPY, OnCopy)
ON_COMMAND(ID_GRAPH_PRINT, OnPrint)
ON_COMMAND(ID_GRAPH_PAGE_SETUP, OnPageSetup)
ON_COMMAND(ID_GRAPH_CLOSE, OnGraphClose)
ON_COMMAND(ID_GRAPH_HELP, OnGraphHelp)
ON_COMMAND(ID_GRAPH_PRODUCT_HELP, OnProductHelp)
ON_WM_CLOSE()
ON_MESSAGE(kRaiseMessage, OnRaise)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CGraphDlg, CResizableDlg)
ON_EVENT(CGraphDlg, IDC_GRAPH_CHART, -605, OnMouseDownChart, VTS_I2 VTS_I2 VTS_I4 VTS_I4)
ON_EVENT(CGraphDlg, IDC_GRAPH_CHART, -606, OnMouseMoveChart, VTS_I2 VTS_I2 VTS_I4 VTS_I4)
ON_EVENT(CGraphDlg, IDC_GRAPH_CHART, -607, OnMouseUpChart, VTS_I2 VTS_I2 VTS_I4 VTS_I4)
END_EVENTSINK_MAP()

CGraphDlg::CGraphDlg(CWnd* parent)
    : CResizableDlg(IDD_GRAPH, parent), m_trackPosition(sharedTrackPosition), m_trackMarkers(sharedTrackMarkers) {
  // Several graphs are often open at once: each new window steps clear of the last one's title.
  m_cascade = true;
  // The destructor removes the window from the list again.
  openWindows().push_back(this);
}

CGraphDlg::~CGraphDlg() {
  auto& windows = openWindows();
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  // The window owns its graph.
  delete m_graph;
  m_chart.DestroyWindow();
}

// Returns a copy, because destroying a window erases it from the list while CloseAll is still
// looping.
std::vector<CGraphDlg*> CGraphDlg::OpenWindows() { return openWindows(); }

void CGraphDlg::CloseAll() {
  // DestroyWindow leads to PostNcDestroy and delete this, which shrinks the live list but not this
  // copy.
  for (CGraphDlg* window : OpenWindows())
    if (window->GetSafeHwnd()) window->DestroyWindow();
}

void CGraphDlg::ResetModule() {
  sharedTrackPosition = kFirstTrackPosition;
  sharedTrackMarkers = kFirstTrackMarkers;
}

void CGraphDlg::DoDataExchange(CDataExchange* dx) {
  CResizableDlg::DoDataExchange(dx);
  DDX_Control(dx, IDC_GRAPH_CHART, m_chart);
}

BOOL CGraphDlg::OnInitDialog() {
  CResizableDlg::OnInitDialog();
  m_chart.SetGraph(m_graph, FALSE);
  if (m_graph) SetWindowText(m_graph->Name().c_str());
  // The toggle handlers flip the flag before applying it, so pre-inverting makes them apply the
  // saved choice. For example, a saved TRUE becomes FALSE here, and OnTrackPosition flips it back
  // and shows the readout and menu check.
  m_trackPosition = !m_trackPosition;
  OnTrackPosition();
  m_trackMarkers = !m_trackMarkers;
  OnTrackMarkers();
  return TRUE;
}

// A modeless window frees itself after its HWND is gone, so it must be created with new.
void CGraphDlg::PostNcDestroy() { delete this; }

void CGraphDlg::OnTrackPosition() {
  m_trackPosition = !m_trackPosition;
  sharedTrackPosition = m_trackPosition;
  if (CMenu* menu = GetMenu())
    menu->CheckMenuItem(ID_GRAPH_TRACK_POSITION, m_trackPosition ? MF_CHECKED : MF_UNCHECKED);
  if (CWnd* readout = GetDlgItem(IDC_GRAPH_READOUT)) readout->ShowWindow(m_trackPosition ? SW_SHOW : SW_HIDE);
  RECT client{};
  GetClientRect(&client);
  // The readout appearing or vanishing changes the space the chart gets.
  ResizeContents(client.right - client.left, client.bottom - client.top);
}

void CGraphDlg::OnTrackMarkers() {
  m_trackMarkers = !m_trackMarkers;
  sharedTrackMarkers = m_trackMarkers;
  m_chart.ShowMarkers(m_trackMarkers);
  if (CMenu* menu = GetMenu()) menu->CheckMenuItem(ID_GRAPH_TRACK_MARKERS, m_trackMarkers ? MF_CHECKED : MF_UNCHECKED);
}

int CGraphDlg::ResizeContents(int width, int height) {
  if (!m_chart.GetSafeHwnd()) return 1;
  if (m_chart.GetProp7()) m_chart.SetProp7(FALSE);
  int chartHeight = height;
  CWnd* readout = GetDlgItem(IDC_GRAPH_READOUT);
  if (m_trackPosition && readout) {
    RECT r{};
    readout->GetWindowRect(&r);
    const int lineHeight = r.bottom - r.top;
    readout->MoveWindow(1, height - lineHeight - 1, width - 2, lineHeight);
    // For height 400 and a 20-pixel line, the readout sits at y 379 and the chart is 377 tall,
    // which leaves a 2-pixel gap.
    chartHeight = height - lineHeight - 3;
  }
  m_chart.MoveWindow(0, 0, width, chartHeight, TRUE);
  return 1;
}

// While a button is held, TRUE is passed as the first argument of FormatTrackPosition.
void CGraphDlg::OnMouseDownChart(short, short, LONG, LONG) { m_buttonHeld = TRUE; }
void CGraphDlg::OnMouseUpChart(short, short, LONG, LONG) { m_buttonHeld = FALSE; }

void CGraphDlg::OnMouseMoveChart(short button, short shift, LONG x, LONG y) {
  if (!m_trackPosition && !m_trackMarkers) return;
  CString text("  ");
  text += m_chart.FormatTrackPosition(m_buttonHeld, button, shift, x, y);
  // When only markers are tracked, the call is still made but the readout text is cleared.
  SetDlgItemText(IDC_GRAPH_READOUT, m_trackPosition ? text.str().c_str() : "");
}

void CGraphDlg::OnGraphClose() { DestroyWindow(); }
// Both close paths destroy the window rather than ending it as a dialog, so PostNcDestroy frees
// it.
void CGraphDlg::OnClose() { DestroyWindow(); }

void CGraphDlg::OnGraphHelp() { UIShowHelp(kTemplateHelpBase + IDD_GRAPH, HELP_CONTEXT); }
void CGraphDlg::OnProductHelp() { UIShowHelp(0, HELP_FINDER); }

LRESULT CGraphDlg::OnRaise(WPARAM, LPARAM) {
  BringWindowToTop();
  return 1;
}
