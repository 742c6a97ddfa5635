// The graph control over the chart control (content from engine graphs, fonts, point editing,
// the readout and its markers, Save As, print and copy failures) and the Graph window (several at
// once, shared track choices, the readout line, each freeing its graph).
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>

#include "amg/CaeConfig.h"
#include "amg/CaeExcept.h"
#include "amg/CaeGraph.h"
#include "amg/CaeList.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "chart/chart.h"
#include "gui/graph2d/UIGraphCtl.h"
#include "gui/graph2d/UIGraphDlg.h"
#include "gui/graph2d/UIGraphMaterialDlg.h"
#include "gui/graph2d/UIGraphPageSetupDlg.h"
#include "gui/utils/UIPickers.h"
#include "mfc/action_lines.h"
#include "mfc/ddx.h"
#include "mfc/driver.h"
#include "mfc/menu.h"
#include "mfc/print.h"
#include "mfc/user_actions.h"
#include "res/ResourceIds.h"
#include "test_env.h"
#include "uis_fixture.h"

namespace fs = std::filesystem;

namespace {
using uistest::axisName;
// Returns the VARIANT index of chart group 1, which is the form Item takes throughout these tests.
VARIANT groupOne() {
  VARIANT v;
  v.vt = VT_I2;
  v.lVal = 1;
  return v;
}

CaeGraph* makeGraph(int type, const std::vector<std::vector<std::pair<double, double>>>& lines,
                    const char* name = "E vs. Temperature") {
  auto* graph = new CaeGraph(type);
  graph->SetName(CaeString(name));
  graph->XAxis(CaeGraphAxis(CaeString("Temperature")));
  graph->YAxis(CaeGraphAxis(CaeString("Modulus")));
  for (std::size_t s = 0; s < lines.size(); ++s) {
    graph->SetSeriesTitle(static_cast<int>(s), CaeString(("Line " + std::to_string(s + 1)).c_str()));
    for (const auto& [x, y] : lines[s]) graph->AddPoint(x, y, static_cast<int>(s));
  }
  return graph;
}

// Answers file dialogs from a queue (cancel when empty), records message boxes.
class FilesDriver : public uistest::RecordingDriver {
 public:
  std::deque<std::string> files;
  // Each file dialog takes the next queued path. An empty queue gives nullopt, which the dialog
  // treats as Cancel; the print test relies on this for a print that says nothing.
  std::optional<std::string> onFileDialog(const mfc::FileDialogRequest&) override {
    if (files.empty()) return std::nullopt;
    std::string file = files.front();
    files.pop_front();
    return file;
  }
};

// A window with one graph control (the Graph window's template, used as a plain dialog).
class ChartDialog : public CDialog {
 public:
  ChartDialog() : CDialog(IDD_GRAPH) {}
  CGraphCtl chart;
  // DDX_Control binds the template's IDC_GRAPH_CHART control to `chart` during Create, so `chart`
  // is usable only after Create.
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_GRAPH_CHART, chart); }
};

class GraphTest : public uistest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    chart::RegisterChartControl();
    resources_.emplace(1);
    // The folder name carries the process id, so runs in separate processes do not share files.
    dir_ = fs::temp_directory_path() / ("graph-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Windows are closed before the module state of the graph window, the graph control and the
    // page setup is reset. Shared choices, such as the Track Position setting that later windows
    // take on opening, then start fresh in each test.
    CGraphDlg::CloseAll();
    CGraphDlg::ResetModule();
    UIGraphCtlResetModule();
    CGraphPageSetupDlg::ResetModule();
    CResizableDlg::ForgetRectangles();
    resources_.reset();
    // The folder is removed only after every window has closed, so no file written by a window is
    // still being used.
    fs::remove_all(dir_);
    FrameTest::TearDown();
  }
  // Opens a dialog whose chart shows `graph` (kept by the test).
  CGraphCtl& Show(CaeGraph* graph) {
    // graph_ keeps the graph. SetGraph runs after Create because the chart control exists only
    // once the dialog has been created.
    graph_.reset(graph);
    dialog_ = std::make_unique<ChartDialog>();
    EXPECT_TRUE(dialog_->Create(IDD_GRAPH));
    dialog_->chart.SetGraph(graph);
    return dialog_->chart;
  }
  static void FixAxes(CGraphCtl& chart, double low, double high) {
    ChartAxisCollection axes = chart.GetChartArea().GetAxes();
    for (const wchar_t* name : {L"x", L"y"}) {
      ChartAxis axis = axes.Item(axisName(name));
      axis.GetMin().SetValue(low);
      axis.GetMax().SetValue(high);
    }
  }
  // Pixels of data on 0..10 axes in the 600 x 450 chart (the chart's geometry contract).
  static long Px(double x) { return std::lround(72 + x / 10.0 * (600 - 150 - 72)); }
  // The worked points are Px(5) = 72 + 0.5 × 378 = 261 and Py(5) = 394 - 0.5 × 354 = 217. Because
  // y grows upward, Py(10) = 40 and Py(0) = 394. One data unit is 37.8 pixels in x.
  static long Py(double y) { return std::lround((450 - 56) - y / 10.0 * (450 - 56 - 40)); }
  static long GetInt(COleDispatchDriver& d, DISPID id) {
    LONG v = -1;
    d.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_I4, &v, VTS_NONE);
    return v;
  }
  // Lets a loop open a fresh dialog for each case; Show replaces dialog_ and graph_ afterwards.
  void TearDownDialog() {
    if (dialog_) dialog_->DestroyWindow();
    dialog_.reset();
  }

  std::optional<ResourceSetter> resources_;
  std::unique_ptr<CaeGraph> graph_;
  std::unique_ptr<ChartDialog> dialog_;
  fs::path dir_;
};

TEST_F(GraphTest, SetGraphChoosesTheLayoutFromThePolylines) {
  struct Case {
    const char* what;
    int type;
    std::vector<std::vector<std::pair<double, double>>> lines;
    long layout, chartType, secondSeriesOwnCount;
  };
  // Layout 1 is used while all series share their point counts and x values. A different x or a
  // different count gives layout 2. A type 1 graph gets layout 1 whatever its lines hold.
  const Case cases[] = {
      {"equal counts and x", 0, {{{0, 1}, {1, 2}}, {{0, 3}, {1, 4}}}, 1, 1, 0},
      {"one x differs", 0, {{{0, 1}, {1, 2}}, {{0, 3}, {1.5, 4}}}, 2, 1, 2},
      {"counts differ", 2, {{{0, 1}, {1, 2}}, {{0, 3}}}, 2, 5, 1},
      {"type 1 whatever its lines", 1, {{{0, 1}, {1, 2}}, {{0, 3}}}, 1, 2, 0},
  };
  for (const Case& c : cases) {
    CGraphCtl& chart = Show(makeGraph(c.type, c.lines));
    ChartGroup group = chart.GetChartGroups().Item(groupOne());
    ChartData data = group.GetData();
    EXPECT_EQ(data.GetLayout(), c.layout) << c.what;
    EXPECT_EQ(group.GetChartType(), c.chartType) << c.what;
    EXPECT_EQ(data.GetNumSeries(), 2) << c.what;
    // Series and points are numbered from 1 here: GetY(2, 1) is the first point of the second
    // series, which is 3 in every case.
    EXPECT_EQ(data.GetY(2, 1), 3) << c.what;
    // Layout is switched to 2 only so that series 2 reports a count of its own. The count is 0
    // when the series shared its x values with series 1.
    data.SetLayout(2);
    EXPECT_EQ(data.GetNumPoints(2), c.secondSeriesOwnCount) << c.what << ": only layout 2 gives series 2 a count";
    ChartAxis y = chart.GetChartArea().GetAxes().Item(axisName(L"y"));
    LONG property21 = 0;
    y.InvokeHelper(21, DISPATCH_PROPERTYGET, VT_I4, &property21, VTS_NONE);
    EXPECT_EQ(property21, c.type == 1 ? 1 : 0) << c.what;
    EXPECT_EQ(group.GetSeriesLabels().GetCount(), 2) << c.what;
    TearDownDialog();
  }
}

TEST_F(GraphTest, ATypeZeroGraphWithoutLinesIsAConsistencyFailureAndNoGraphOnlyResets) {
  CGraphCtl& chart = Show(makeGraph(0, {{{0, 1}}}));
  EXPECT_EQ(chart.GetGraph(), graph_.get());
  // Passing null only forgets the previous graph; no exception is expected.
  chart.SetGraph(nullptr);
  EXPECT_EQ(chart.GetGraph(), nullptr) << "no graph forgets the previous one";
  CaeGraph empty(0);
  // A type 0 graph with no polylines makes SetGraph throw CaeExcept.
  EXPECT_THROW(chart.SetGraph(&empty), CaeExcept);
  TearDownDialog();
}

TEST_F(GraphTest, FontsComeFromTheConfigurationWithArialWhenMissing) {
  const auto fonts = [&](CGraphCtl& chart) {
    std::string header = chart.GetHeader().GetFont().GetName().str();
    std::string axis = chart.GetChartArea().GetAxes().Item(axisName(L"y")).GetFont().GetName().str();
    std::string legend = chart.GetLegend().GetFont().GetName().str();
    return header + "/" + axis + "/" + legend;
  };
  // With no font configured, the header, the y axis and the legend all use Arial.
  EXPECT_EQ(fonts(Show(makeGraph(0, {{{0, 1}}}))), "Arial/Arial/Arial");
  TearDownDialog();
  CaeConfig::SetValue(CaeString("Graph Font"), CaeString("Courier"), 1);
  EXPECT_EQ(fonts(Show(makeGraph(0, {{{0, 1}}}))), "Courier/Courier/Courier");
  TearDownDialog();
  // "Graph Axes Font" overrides only the axis font; the header and legend keep "Graph Font".
  CaeConfig::SetValue(CaeString("Graph Axes Font"), CaeString("Times"), 1);
  EXPECT_EQ(fonts(Show(makeGraph(0, {{{0, 1}}}))), "Courier/Times/Courier");
  TearDownDialog();
}

TEST_F(GraphTest, TheReadoutSnapsWithinSixPixelsAndParksOutsideTheAxes) {
  CGraphCtl& chart = Show(makeGraph(0, {{{2, 3}, {5, 5}}}));
  FixAxes(chart, 0, 10);
  chart.ShowMarkers(TRUE);
  // Px(5) + 6 = 267 is six pixels right of the point at (261, 217), which is close enough to snap
  // and show the point's own values.
  EXPECT_EQ(chart.FormatTrackPosition(FALSE, 0, 0, Px(5) + 6, Py(5)).str(), "(x, y) = (5.000, 5.000)");
  // Seven pixels off no longer snaps. The readout shows the cursor's x, which is 5 + 7 / 37.8 ≈
  // 5.185 and so starts with "5.1".
  const CString free = chart.FormatTrackPosition(FALSE, 0, 0, Px(5) + 7, Py(5));
  EXPECT_NE(free.str(), "(x, y) = (5.000, 5.000)") << "7 pixels off shows the cursor's own place";
  EXPECT_EQ(free.str().rfind("(x, y) = (5.1", 0), 0u) << free.str();
  // TRUE with button state 1 means a button is held, so no snap happens even 2 pixels from the
  // point.
  EXPECT_NE(chart.FormatTrackPosition(TRUE, 1, 0, Px(5) + 2, Py(5)).str(), "(x, y) = (5.000, 5.000)")
      << "no snapping while a button is held";
  EXPECT_TRUE(chart.GetProp7());
  ChartMarkerCollection markers = chart.GetChartArea().GetMarkers();
  EXPECT_EQ(markers.Item(axisName(L"y")).GetStyle().GetPattern(), 5);
  // x = 30 lies left of the plot's edge at 72, so the readout is empty and the markers move out of
  // the way.
  EXPECT_EQ(chart.FormatTrackPosition(FALSE, 0, 0, 30, 200).str(), "") << "left of the plot area parks";
  EXPECT_EQ(markers.Item(axisName(L"x")).GetStyle().GetPattern(), 4);
  EXPECT_EQ(markers.Item(axisName(L"y")).GetPosition().GetY(), 0);

  // With markers off, the readout still snaps to (2, 3), and the markers keep their hidden
  // pattern.
  chart.ShowMarkers(FALSE);
  EXPECT_EQ(chart.FormatTrackPosition(FALSE, 0, 0, Px(2), Py(3)).str(), "(x, y) = (2.000, 3.000)");
  EXPECT_EQ(markers.Item(axisName(L"x")).GetStyle().GetPattern(), 4) << "markers off stay hidden";
  TearDownDialog();
}

TEST_F(GraphTest, ABarChartReadsOnlyYAndRoundsToThreeDigits) {
  struct Case {
    double y;
    const char* text;
  };
  const Case cases[] = {{1234.5, "y = 1235"}, {0.012345, "y = 0.0123"}, {0, "y = 0.000"}};
  for (const Case& c : cases) {
    CGraphCtl& chart = Show(makeGraph(1, {{{5, c.y}}}));
    ChartAxisCollection axes = chart.GetChartArea().GetAxes();
    ChartAxis x = axes.Item(axisName(L"x")), y = axes.Item(axisName(L"y"));
    x.GetMin().SetValue(0);
    x.GetMax().SetValue(10);
    // The y range is set to ±(2|y| + 1), which keeps the bar's top inside the plot even for y = 0.
    y.GetMin().SetValue(-2 * std::abs(c.y) - 1);
    y.GetMax().SetValue(2 * std::abs(c.y) + 1);
    long series = 0, point = 0, distance = 0;
    chart.GetChartGroups().Item(groupOne()).PickPoint(300, 200, 3, &series, &point, &distance);
    // The bar's top centre, found by asking the chart where the point is drawn.
    long px = 0, py = 0;
    // The scan covers the plot from Px(0) = 72 to Px(10) = 450 and from Py(10) = 40 to Py(0) =
    // 394, and stops at the first pixel PickPoint puts at distance 0. px stays 0 if no pixel
    // matches, and the ASSERT then stops the case.
    for (long tryX = 72; tryX <= 450 && !px; ++tryX)
      for (long tryY = 40; tryY <= 394 && !px; ++tryY) {
        chart.GetChartGroups().Item(groupOne()).PickPoint(tryX, tryY, 3, &series, &point, &distance);
        if (distance == 0) px = tryX, py = tryY;
      }
    ASSERT_NE(px, 0);
    EXPECT_EQ(chart.FormatTrackPosition(FALSE, 0, 0, px, py).str(), c.text);
    // One pixel below the point no longer matches it, so a bar chart reads a value only on the
    // point itself.
    EXPECT_NE(chart.FormatTrackPosition(FALSE, 0, 0, px, py + 1).str(), c.text) << "only on the point itself";
    TearDownDialog();
  }
}

TEST_F(GraphTest, PointEditingKeepsSharedAndOwnColumnsInStep) {
  CGraphCtl& chart = Show(makeGraph(0, {{{1, 10}, {2, 20}}, {{1, 100}, {2, 200}}}));
  ASSERT_EQ(chart.GetChartGroups().Item(groupOne()).GetData().GetLayout(), 1);
  // In layout 1 the x values are shared. Inserting (1.5, 150) into series 1 at index 1 also gives
  // series 0 a row at x = 1.5.
  ASSERT_TRUE(chart.InsertPoint(1, 1, 1.5, 150));
  double x = 0, y = 0;
  ASSERT_TRUE(chart.GetPoint(1, 1, x, y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1.5, 150.0));
  ASSERT_TRUE(chart.GetPoint(0, 1, x, y));
  // Series 0's new row takes the y that sat at that index before the insert, 20, and its old (2,
  // 20) moves to index 2.
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1.5, 20.0)) << "series 1 keeps a copy of its value there";
  ASSERT_TRUE(chart.GetPoint(0, 2, x, y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(2.0, 20.0));
  // Series 0 has four rows now, so index 3 appends (3, 30), while index 5 lies past the end and is
  // refused.
  EXPECT_TRUE(chart.InsertPoint(0, 3, 3, 30)) << "insert at the end";
  EXPECT_FALSE(chart.InsertPoint(0, 5, 9, 9)) << "past the end";
  EXPECT_FALSE(chart.GetPoint(0, 4, x, y));
  // Deleting shared row 0 removes it from both series, so series 1's (1.5, 150) moves to index 0,
  // and four rows become three.
  ASSERT_TRUE(chart.DeletePoint(0, 0));
  ASSERT_TRUE(chart.GetPoint(1, 0, x, y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(1.5, 150.0));
  EXPECT_EQ(chart.GetChartGroups().Item(groupOne()).GetData().GetNumPoints(1), 3);
  EXPECT_FALSE(chart.DeletePoint(2, 0)) << "no third series";
  // AddSeries returns the new series' number, counted from 1, so a third series returns 3.
  EXPECT_EQ(chart.AddSeries("Added"), 3);
  EXPECT_EQ(chart.GetChartGroups().Item(groupOne()).GetSeriesLabels().GetCount(), 3);
  TearDownDialog();
}

TEST_F(GraphTest, SaveAsWritesTheChosenTypeAndAsksAboutThePathWritten) {
  CGraphCtl& chart = Show(makeGraph(0, {{{0, 1}, {1, 2}}}));
  FilesDriver user;
  mfc::ScopedUserDriver scoped(&user);
  std::ofstream(dir_ / "x.wmf") << "older";
  // The user picks x.emf, but the file actually written is x.wmf, so both the existence check and
  // the question name x.wmf. Answering No leaves "older" in place.
  user.files.push_back((dir_ / "x.emf").string());
  user.answer(IDNO);
  chart.OnSaveAs();
  ASSERT_EQ(user.boxes().size(), 1u) << "x.wmf exists: the question names it";
  EXPECT_NE(user.boxes()[0].text.find("x.wmf"), std::string::npos);
  std::ifstream kept(dir_ / "x.wmf");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "older") << "No keeps the file";

  user.files.push_back((dir_ / "y.emf").string());
  // y.wmf did not exist, so it is written without a question, and the box count stays at one.
  chart.OnSaveAs();
  EXPECT_TRUE(fs::exists(dir_ / "y.wmf")) << "the metafile type's extension wins";
  EXPECT_FALSE(fs::exists(dir_ / "y.emf"));

  // A folder that does not exist makes the save fail, which adds the second box.
  user.files.push_back((dir_ / "missing" / "z.wmf").string());
  chart.OnSaveAs();
  ASSERT_EQ(user.boxes().size(), 2u) << "a failed save says so";
  EXPECT_NE(user.boxes()[1].text.find("could not be saved"), std::string::npos);
  TearDownDialog();
}

TEST_F(GraphTest, AFailedPrintSaysSo) {
  CGraphCtl& chart = Show(makeGraph(0, {{{0, 1}, {1, 2}}}));
  FilesDriver user;
  mfc::ScopedUserDriver scoped(&user);
  user.files.push_back((dir_ / "page.png").string());
  chart.OnPrint();
  EXPECT_TRUE(user.boxes().empty());
  EXPECT_TRUE(fs::exists(dir_ / "page.png"));
  // The queue is empty now, so the file dialog is cancelled, and no print and no box follow.
  chart.OnPrint();
  EXPECT_TRUE(user.boxes().empty()) << "a cancelled print says nothing";
  user.files.push_back((dir_ / "missing" / "page.png").string());
  chart.OnPrint();
  ASSERT_EQ(user.boxes().size(), 1u);
  EXPECT_NE(user.boxes()[0].text.find("could not be printed"), std::string::npos);
  TearDownDialog();
}

// Page setup on the toolkit's printer: Letter (8.5 x 11 in), 0.25 in minimum margins, 96 device
// units an inch; the owner chart is 600 x 450 pixels (aspect 4:3).
TEST_F(GraphTest, PageSetupPlacesTheImageByUnitModeAndCentring) {
  CGraphCtl& chart = Show(makeGraph(0, {{{0, 1}, {1, 2}}}));
  struct Case {
    const char* what;
    bool millimetres;
    std::vector<uistest::RecordingDriver::Step> steps;
    const char* widthBox;
    const char* heightBox;
    RECT image;  // printer device units relative to the printable area
    int sizeMode;
  };
  const auto set = [](int id, const char* text) {
    return [id, text](CWnd& w) { EXPECT_EQ(mfc::userSetText(w.m_hWnd, id, text), ""); };
  };
  const auto click = [](int id) { return [id](CWnd& w) { EXPECT_EQ(mfc::userClick(w.m_hWnd, id), ""); }; };
  const Case cases[] = {
      // Width mode at first: the largest 4:3 image between the minimum margins, centred across.
      {"first opening, inches", false, {}, "8", "6", {0, 0, 768, 576}, 2},
      // 4 in wide, centred: left margin 2.25 in -> 2.0 in past the minimum.
      {"4 in wide", false, {set(IDC_PSETUP_WIDTH, "4")}, "4", "3.000", {192, 0, 576, 288}, 2},
      // Typed too wide: clamped and written back.
      {"too wide", false, {set(IDC_PSETUP_WIDTH, "20")}, "8.000", "6.000", {0, 0, 768, 576}, 2},
      // Full page ignores the aspect ratio: the margins are the minimum margins.
      {"full page", false, {click(IDC_PSETUP_FULL_PAGE)}, "8.000", "10.500", {0, 0, 768, 1008}, 5},
      // Millimetres: hundredths of a millimetre, 2 decimals, the width cut (not rounded).
      {"first opening, mm", true, {}, "203.2", "152.4", {0, 0, 768, 576}, 2},
      {"50 mm wide", true, {set(IDC_PSETUP_WIDTH, "50")}, "50", "37.50", {289, 0, 478, 141}, 2},
  };
  for (const Case& c : cases) {
    mfc::usePrinterMillimetres(c.millimetres);
    CString width, height, sizeGroup;
    // The case's steps run first inside the modal dialog. The reading step runs after them, so a
    // clamped width such as "8.000" is what it reads before pressing OK.
    for (const auto& step : c.steps) driver.add(step);
    driver.add([&](CWnd& w) {
      w.GetDlgItemText(IDC_PSETUP_WIDTH, width);
      w.GetDlgItemText(IDC_PSETUP_HEIGHT, height);
      w.GetDlgItemText(IDC_PSETUP_SIZE_GROUP, sizeGroup);
      w.SendMessage(WM_COMMAND, IDOK);
    });
    chart.OnPageSetup();
    EXPECT_EQ(width.str(), c.widthBox) << c.what;
    EXPECT_EQ(height.str(), c.heightBox) << c.what;
    EXPECT_EQ(sizeGroup.str(), c.millimetres ? "Image Size (mm)" : "Image Size (in)") << c.what;
    EXPECT_EQ(chart.m_imageRect.left, c.image.left) << c.what;
    EXPECT_EQ(chart.m_imageRect.top, c.image.top) << c.what;
    EXPECT_EQ(chart.m_imageRect.right, c.image.right) << c.what;
    EXPECT_EQ(chart.m_imageRect.bottom, c.image.bottom) << c.what;
    EXPECT_EQ(chart.m_sizeMode, c.sizeMode) << c.what;
    // The size mode is set back to 2, so the full-page case's 5 does not carry into the next
    // opening.
    chart.m_sizeMode = 2;
  }
  mfc::usePrinterMillimetres(false);

  // The page printed with the 4 in placement: the chart 384 pixels wide, centred on the page.
  driver.add([&](CWnd& w) {
    mfc::userSetText(w.m_hWnd, IDC_PSETUP_WIDTH, "4");
    w.SendMessage(WM_COMMAND, IDOK);
  });
  chart.OnPageSetup();
  FilesDriver user;
  mfc::ScopedUserDriver scoped(&user);
  user.files.push_back((dir_ / "page.png").string());
  chart.OnPrint();
  ASSERT_TRUE(fs::exists(dir_ / "page.png"));
  TearDownDialog();
}

// The preview of a chart without an engine graph goes through a scratch file of its own, in the
// scratch folder as every program finds it (the user's setting before the installation's): a file
// someone else keeps there under the old fixed name is neither read nor removed, and nothing is
// left behind. The preview read the installation's setting alone, so a user's own folder went
// unused and, with the installation's folder missing, the preview came out empty.
TEST_F(GraphTest, PageSetupPreviewUsesItsOwnScratchFileOnly) {
  const fs::path scratch = dir_ / "scratch";
  const struct {
    const char* name;
    const char* installation;  // under dir_
    const char* user;          // under dir_; none when null
  } rows[] = {
      {"set for the installation", "scratch", nullptr},
      {"set for the user, the installation's folder missing", "missing", "scratch"},
  };
  // Settings are reset so that the scratch folder comes only from the values set here.
  CaeConfig::Reset();  // this case's own settings file
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    ASSERT_TRUE(CaeConfig::SetValue(1, CaeString("Scratch Directory"), CaeString((dir_ / row.installation).c_str())));
    if (row.user) {
      ASSERT_TRUE(CaeConfig::SetValue(0, CaeString("Scratch Directory"), CaeString((dir_ / row.user).c_str())));
    }
    {
      // A file under the fixed name chartdata.tmp, with known text, which the preview must leave
      // as it is.
      std::ofstream stranger(scratch / "chartdata.tmp");
      stranger << "not a chart";
    }
    CGraphCtl& chart = Show(makeGraph(0, {{{0, 1}, {1, 2}, {2, 5}}}));
    // With m_graph null, the preview has to take its points from the chart itself. GetY(1, 3) is
    // the third point of series 1, which is 5.
    chart.m_graph = nullptr;  // the data stays in the chart; the preview must copy it from there
    long previewPoints = -1;
    double previewY = 0;
    driver.add([&](CWnd& w) {
      auto* dialog = dynamic_cast<CGraphPageSetupDlg*>(&w);
      ASSERT_NE(dialog, nullptr);
      ChartData data = dialog->m_preview.GetChartGroups().Item(groupOne()).GetData();
      previewPoints = data.GetNumPoints(1);
      previewY = data.GetY(1, 3);
      // Cancel closes the page setup, so the chart's placement is left unchanged.
      w.SendMessage(WM_COMMAND, IDCANCEL);
    });
    chart.OnPageSetup();
    EXPECT_EQ(previewPoints, 3);
    EXPECT_EQ(previewY, 5);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(scratch)) left.push_back(entry.path().filename().string());
    // After the preview, chartdata.tmp has to be the only entry left, so the preview's own scratch
    // file is gone.
    EXPECT_EQ(left, std::vector<std::string>{"chartdata.tmp"});
    std::ifstream stranger(scratch / "chartdata.tmp");
    std::string text;
    std::getline(stranger, text);
    EXPECT_EQ(text, "not a chart");
    TearDownDialog();
  }
  // The second row names the installation's folder "missing", and the preview must not create it.
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  CaeConfig::Reset();  // the next case reads its own settings file
}

// A chart of no height has no aspect ratio: the page setup takes 1 (a square image).
TEST_F(GraphTest, PageSetupOfAChartWithoutHeightTakesASquareImage) {
  CGraphCtl& chart = Show(makeGraph(0, {{{0, 1}, {1, 2}}}));
  // With a height of 0, the aspect ratio is taken as 1, so the width box first shows the full 8
  // in.
  chart.MoveWindow(0, 0, 600, 0);
  CString width, height;
  driver.add([&](CWnd& w) {
    w.GetDlgItemText(IDC_PSETUP_WIDTH, width);
    w.GetDlgItemText(IDC_PSETUP_HEIGHT, height);
    mfc::userSetText(w.m_hWnd, IDC_PSETUP_WIDTH, "4");
    w.GetDlgItemText(IDC_PSETUP_HEIGHT, height);
    w.SendMessage(WM_COMMAND, IDOK);
  });
  chart.OnPageSetup();
  EXPECT_EQ(width.str(), "8");
  EXPECT_EQ(height.str(), "4.000");
  // Typing 4 in gives a 4 in square, which is 384 × 384 units.
  EXPECT_EQ(chart.m_imageRect.right - chart.m_imageRect.left, 384);
  EXPECT_EQ(chart.m_imageRect.bottom - chart.m_imageRect.top, 384);
  TearDownDialog();
}

TEST_F(GraphTest, GraphWindowsOpenSideBySideShareTrackChoicesAndFreeTheirGraphs) {
  // Each graph passed to UIShowGraphWindow belongs to its window from then on, and the window
  // frees it on close.
  UIShowGraphWindow(makeGraph(0, {{{0, 1}, {10, 9}}}, "Young's Modulus vs. Temperature"));
  UIShowGraphWindow(makeGraph(0, {{{0, 5}, {10, 6}}}, "Thermal Conductivity vs. Temperature"));
  std::vector<CGraphDlg*> windows = CGraphDlg::OpenWindows();
  ASSERT_EQ(windows.size(), 2u);
  CString title;
  windows[1]->GetWindowText(title);
  EXPECT_EQ(title.str(), "Thermal Conductivity vs. Temperature");
  EXPECT_TRUE(windows[0]->IsWindowVisible());

  // Mouse moves over the chart show the readout.
  CGraphDlg* first = windows[0];
  FixAxes(first->m_chart, 0, 10);
  mfc::HostedControl* control = mfc::hostedControl(first->m_chart.m_hWnd);
  ASSERT_NE(control, nullptr);
  // The cursor is at (447, 77). The point (10, 9) is drawn at (450, 75), which is √(9 + 4) ≈ 3.6
  // pixels away, so the readout snaps to it.
  control->mouse(mfc::MouseAction::Move, Px(10) - 3, Py(9) + 2, false);
  CString readout;
  first->GetDlgItemText(IDC_GRAPH_READOUT, readout);
  EXPECT_EQ(readout.str(), "  (x, y) = (10.00, 9.000)");

  // Track Position off in the first window: a later window opens without the readout line.
  first->SendMessage(WM_COMMAND, ID_GRAPH_TRACK_POSITION);
  EXPECT_FALSE(first->GetDlgItem(IDC_GRAPH_READOUT)->IsWindowVisible());
  RECT chartRect{};
  first->m_chart.GetWindowRect(&chartRect);
  RECT client{};
  first->GetClientRect(&client);
  EXPECT_EQ(chartRect.bottom - chartRect.top, client.bottom) << "the chart takes the whole height";
  UIShowGraphWindow(makeGraph(0, {{{0, 1}}}, "Third"));
  CGraphDlg* third = CGraphDlg::OpenWindows().back();
  EXPECT_FALSE(third->m_trackPosition);
  EXPECT_EQ(third->GetMenu()->GetMenuState(ID_GRAPH_TRACK_POSITION, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_FALSE(third->GetDlgItem(IDC_GRAPH_READOUT)->IsWindowVisible());

  // With the readout line back, it sits 1 pixel from the edges with a 2-pixel gap above.
  third->SendMessage(WM_COMMAND, ID_GRAPH_TRACK_POSITION);
  // Resizing after turning the readout back on lays it out again, so the edge and gap checks that
  // follow hold.
  third->MoveWindow(0, 0, 700, 500);
  RECT line{}, chartArea{};
  third->GetDlgItem(IDC_GRAPH_READOUT)->GetWindowRect(&line);
  third->m_chart.GetWindowRect(&chartArea);
  third->ScreenToClient(&line);
  third->ScreenToClient(&chartArea);
  third->GetClientRect(&client);
  EXPECT_EQ(line.left, 1);
  EXPECT_EQ(line.right, client.right - 1);
  EXPECT_EQ(line.bottom, client.bottom - 1);
  EXPECT_EQ(line.top - chartArea.bottom, 2);

  // Close frees each window and its graph (LSan watches); the others stay.
  first->SendMessage(WM_COMMAND, ID_GRAPH_CLOSE);
  EXPECT_EQ(CGraphDlg::OpenWindows().size(), 2u);
  CGraphDlg::CloseAll();
  EXPECT_TRUE(CGraphDlg::OpenWindows().empty());
}

// A CAD whose main window (1000 x 700 at the origin) owns the graph windows.
class MainWindowCad : public CadInterface {
 public:
  MainWindowCad() { window.CreateEx(0, "AcadMainWindow", "cad", WS_VISIBLE, CRect(0, 0, 1000, 700), nullptr, 0); }
  ~MainWindowCad() override {
    // The window is destroyed only if it still exists.
    if (window.GetSafeHwnd()) window.DestroyWindow();
  }
  // Graph windows are placed within the rectangle of this window, 0..1000 by 0..700.
  HWND GetMainWindow() override { return window.GetSafeHwnd(); }
  CWnd window;
};

// Graph windows cascade: each opens one caption height right of and below the one before, and
// one that would leave the CAD window starts again at its top-left corner plus that step.
TEST_F(GraphTest, GraphWindowsCascadeInsideTheCadWindow) {
  MainWindowCad cad;
  std::vector<RECT> placed;
  for (int i = 0; i < 12; ++i) {
    const std::string title = "Window " + std::to_string(i);
    UIShowGraphWindow(makeGraph(0, {{{0, 1}, {10, 9}}}, title.c_str()));
    RECT r{};
    CGraphDlg::OpenWindows().back()->GetWindowRect(&r);
    placed.push_back(r);
  }
  // The step is the height of the frame and caption (halved for the menu bar).
  const int step = placed[1].left - placed[0].left;
  ASSERT_GT(step, 0) << "the second window does not hide the first";
  bool wrapped = false;
  for (std::size_t i = 1; i < placed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(placed[i].right - placed[i].left, placed[0].right - placed[0].left) << "the size stays";
    // Each window either steps by (step, step) from the previous one, or wraps back to (step,
    // step), the CAD window's corner plus one step.
    if (placed[i].left == placed[i - 1].left + step) {
      EXPECT_EQ(placed[i].top, placed[i - 1].top + step);
    } else {
      EXPECT_EQ(placed[i].left, step) << "back at the CAD window's corner";
      EXPECT_EQ(placed[i].top, step);
      wrapped = true;
    }
    EXPECT_LE(placed[i].bottom, 700 + step);
  }
  EXPECT_TRUE(wrapped) << "twelve windows reach the CAD window's edge";
  CGraphDlg::CloseAll();
}

// The "@" lines a script drives Graph windows with: choose a window by title, move the mouse over
// its chart, wait, and write its picture.
TEST_F(GraphTest, ScriptLinesChooseAGraphWindowMoveTheMouseAndWriteItsPicture) {
  UIShowGraphWindow(makeGraph(0, {{{0, 1}, {10, 9}}}, "First Graph"));
  UIShowGraphWindow(makeGraph(0, {{{0, 5}, {10, 6}}}, "Second Graph"));
  for (CGraphDlg* window : CGraphDlg::OpenWindows()) FixAxes(window->m_chart, 0, 10);
  std::string printed;
  mfc::ActionLineDriver script(nullptr, [&](const std::string& text) { printed += text; });
  int number = 0;
  const auto run = [&](const std::string& text) { script.handleLineWithoutWindow({text, ++number}); };
  run("@window First Graph");
  // This is the same pixel as in the window test. In the first graph it snaps to (10, 9); in the
  // second graph the nearest point, (10, 6), is far, so the readout shows the cursor's own x of
  // (447 - 72) / 37.8 ≈ 9.92.
  run("@mouse IDC_GRAPH_CHART move " + std::to_string(Px(10) - 3) + " " + std::to_string(Py(9) + 2));
  run("@wait 0.02");
  // The title is quoted because it contains a space.
  run("@png \"First Graph\" " + (dir_ / "first.png").string());
  run("@window Second Graph");
  run("@mouse IDC_GRAPH_CHART move " + std::to_string(Px(10) - 3) + " " + std::to_string(Py(9) + 2));
  EXPECT_EQ(printed, "");
  CString first, second;
  CGraphDlg::OpenWindows()[0]->GetDlgItemText(IDC_GRAPH_READOUT, first);
  CGraphDlg::OpenWindows()[1]->GetDlgItemText(IDC_GRAPH_READOUT, second);
  EXPECT_EQ(first.str(), "  (x, y) = (10.00, 9.000)") << "snapped to the point 3.6 pixels away";
  EXPECT_EQ(second.str().rfind("  (x, y) = (9.9", 0), 0u) << second.str() << ": the second graph's point is far";
  EXPECT_GT(fs::file_size(dir_ / "first.png"), 1000u);

  run("@window No Such Graph");
  run("@mouse IDC_GRAPH_READOUT move 1 1");
  run("@mouse IDC_GRAPH_CHART wiggle 1 1");
  run("@png Nowhere x.png");
  // "forever" is not a number of seconds, so @wait refuses it.
  run("@wait forever");
  EXPECT_NE(printed.find("line 7: there is no window \"No Such Graph\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("line 8: control IDC_GRAPH_READOUT (1427) is not a hosted control"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("line 9: @mouse needs down, move, up or dblclick"), std::string::npos) << printed;
  EXPECT_NE(printed.find("line 10: there is no window \"Nowhere\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("line 11: @wait needs seconds"), std::string::npos) << printed;
}

// A library that lists one name it cannot find (a material removed behind the list's back).
class LibraryWithAGap : public MaterialLibrary {
 public:
  using MaterialLibrary::MaterialLibrary;
  // The library's own names are listed first, then "Vanished", which it cannot find.
  int ListNames(CaeList<CaeString>& names) override {
    MaterialLibrary::ListNames(names);
    names.Append(new CaeString("Vanished"));
    return 0;
  }
};

TEST_F(GraphTest, MaterialGraphsOpenOneWindowPerPropertyWithACurvePerMaterial) {
  // The library is copied into the test folder and opened from there.
  fs::copy_file(kestrum::test::sourcePath("data/zq_fea.mat"), dir_ / "lib.mat");
  LibraryWithAGap library(CaeString((dir_ / "lib.mat").string().c_str()));
  const auto run = [&](std::vector<uistest::RecordingDriver::Step> steps) {
    CGraphMaterialDlg dialog;
    const char* names[] = {"Density",         "Young's Modulus", "Shear Modulus", "Yield Stress",
                           "Ultimate Stress", "Conductivity",    "Expansion",     "Specific Heat"};
    const int units[] = {18, 15, 15, 15, 15, 22, 20, 23};
    for (int i = 0; i < 8; ++i) {
      dialog.m_propertyNames.Add(names[i]);
      dialog.m_unitLabels.Add("units");
      dialog.m_units.Append(CaeUnit(units[i]));
    }
    dialog.m_strTempUnit = "K";
    dialog.m_strMaterial = "S275";
    dialog.m_pLibrary = &library;
    for (auto& step : steps) driver.add(std::move(step));
    return dialog.DoModal();
  };
  const auto tick = [](int id, const char* entry, bool on) {
    return [=](CWnd& w) { EXPECT_EQ(mfc::userCheckEntry(w.m_hWnd, id, entry, on), ""); };
  };
  const auto ok = [](CWnd& w) { w.SendMessage(WM_COMMAND, IDOK); };

  // Two materials, Young's modulus and conductivity.
  std::vector<uistest::RecordingDriver::Step> steps = {tick(IDC_GRAPH_MATERIALS, "Stainless_1.4301", true)};
  for (const char* property : {"Density", "Shear Modulus", "Yield Stress", "Ultimate Stress"})
    steps.push_back(tick(IDC_GRAPH_PROPERTIES, property, false));
  steps.push_back(tick(IDC_GRAPH_PROPERTIES, "Conductivity", true));
  steps.push_back(ok);
  EXPECT_EQ(run(steps), IDOK);
  std::vector<CGraphDlg*> windows = CGraphDlg::OpenWindows();
  ASSERT_EQ(windows.size(), 2u);
  CString title;
  windows[0]->GetWindowText(title);
  EXPECT_EQ(title.str(), "Young's Modulus vs. Temperature");
  windows[1]->GetWindowText(title);
  EXPECT_EQ(title.str(), "Conductivity vs. Temperature");
  const CaeGraph* modulus = windows[0]->m_graph;
  ASSERT_EQ(modulus->NumPolyLine(), 2);
  EXPECT_EQ(modulus->Type(), 0);
  EXPECT_EQ(std::string(modulus->GetPolyLine(0)->Name().c_str()), "S275");
  // The x axis name joins "Temperature" and the temperature unit "K".
  EXPECT_EQ(std::string(modulus->XAxis().Name().c_str()), "Temperature K");
  double x = 0, y = 0;
  ASSERT_TRUE(modulus->GetPolyLine(0)->GetPoint(x, y, 0));
  // Both values go through NativeToHost: x with code 2, and y with the unit code given to Young's
  // Modulus in units[].
  EXPECT_DOUBLE_EQ(x, CaeUnit::NativeToHost(2, 293.15));
  EXPECT_DOUBLE_EQ(y, CaeUnit::NativeToHost(15, 2.1e11));
  EXPECT_EQ(driver.boxes().size(), 0u);
  CGraphDlg::CloseAll();

  // Nothing ticked among the materials: OK leaves the dialog open and opens nothing.
  EXPECT_EQ(run({tick(IDC_GRAPH_MATERIALS, "S275", false), ok, [](CWnd& w) { w.SendMessage(WM_COMMAND, IDCANCEL); }}),
            IDCANCEL);
  EXPECT_TRUE(CGraphDlg::OpenWindows().empty());

  // A listed name the library cannot find is left out and said.
  EXPECT_EQ(run({tick(IDC_GRAPH_MATERIALS, "Vanished", true), ok}), IDOK);
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_NE(driver.boxes()[0].text.find("Vanished"), std::string::npos);
  ASSERT_EQ(CGraphDlg::OpenWindows().size(), 5u) << "the five properties ticked at the start";
  EXPECT_EQ(CGraphDlg::OpenWindows()[0]->m_graph->NumPolyLine(), 1);
  CGraphDlg::CloseAll();
}

TEST_F(GraphTest, AGraphTheWindowCannotShowIsFreedWithTheHalfMadeWindow) {
  // A type 0 graph without polylines makes the window throw. The half-made window is gone
  // afterwards, and no window is listed as open.
  EXPECT_THROW(UIShowGraphWindow(new CaeGraph(0)), CaeExcept);
  EXPECT_TRUE(CGraphDlg::OpenWindows().empty());
  EXPECT_THROW(UIShowGraphWindow(nullptr), CaeExcept);
}

}  // namespace
