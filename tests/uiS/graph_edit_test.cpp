// The graph editor and its Table page: the table, the chart and the stored graph stay in step
// through new rows, removals, moves, typed values, column switches, drags and double-clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "amg/CaeGraph.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadResources.h"
#include "chart/chart.h"
#include "gui/graph2d/UIGraphEditDlg.h"
#include "mfc/ole.h"
#include "mfc/user_actions.h"
#include "res/ResourceIds.h"
#include "uis_fixture.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

// Builds a heap graph named "Load" with one polyline per entry of `lines`, titled "Curve 1",
// "Curve 2" and so on, so polyline s holds lines[s] in order. The caller passes it to Open, whose
// graph_ then owns it. An empty `lines` gives a graph with no polylines.
CaeGraph* makeGraph(const std::vector<Points>& lines) {
  auto* graph = new CaeGraph(0);
  graph->SetName(CaeString("Load"));
  graph->XAxis(CaeGraphAxis(CaeString("Position")));
  graph->YAxis(CaeGraphAxis(CaeString("Pressure")));
  for (std::size_t s = 0; s < lines.size(); ++s) {
    auto* line = new CaePolyLine(CaeString(("Curve " + std::to_string(s + 1)).c_str()));
    // Each point is added with a third coordinate of 0; pointsOf reads back only x and y.
    for (const auto& [x, y] : lines[s]) line->AddPoint(x, y, 0);
    graph->AddPolyLine(line);
  }
  return graph;
}

// A chart text object's text.
std::string textOf(ChartText text) {
  BSTR value = nullptr;
  text.InvokeHelper(1, DISPATCH_PROPERTYGET, VT_BSTR, &value, VTS_NONE);
  std::string result;
  // Each UTF-16 code unit is cast to a char on its own, which keeps the plain ASCII titles
  // compared in this file intact.
  for (UINT i = 0; i < SysStringLen(value); ++i) result += static_cast<char>(value[i]);
  // The BSTR filled by the property call belongs to the caller, so it is freed once its text has
  // been copied.
  SysFreeString(value);
  return result;
}
using uistest::axisName;

// Flattens a graph into one Points list per polyline, in polyline order, so a whole graph can be
// checked with one EXPECT_EQ. A polyline without points gives an empty inner list, as in the {{}}
// expected once every row is deleted.
std::vector<Points> pointsOf(const CaeGraph& graph) {
  std::vector<Points> lines;
  for (int i = 0; i < graph.NumPolyLine(); ++i) {
    Points points;
    const CaePolyLine* line = graph.GetPolyLine(i);
    for (int j = 0; j < line->NumPoints(); ++j) {
      double x = 0, y = 0;
      line->GetPoint(x, y, j);
      points.emplace_back(x, y);
    }
    lines.push_back(points);
  }
  return lines;
}

// Holds one editor over one graph at a time. Tests open the editor through Open and then drive its
// Table page by control id through Type, Click and Key, or drive its chart through Mouse.
// ExpectInStep and Stored then check the list, the chart and the stored graph against each other.
class GraphEditTest : public uistest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The chart control class is registered before any editor exists, because every editor hosts a
    // chart; resources_ is emplaced here and reset in TearDown, so it lasts for one test.
    chart::RegisterChartControl();
    resources_.emplace(1);
  }
  void TearDown() override {
    // The per-case loop in the insertion test has already destroyed its editor's window, so the
    // handle is checked before DestroyWindow.
    if (editor_ && editor_->GetSafeHwnd()) editor_->DestroyWindow();
    editor_.reset();
    // Saved dialog rectangles are forgotten, so a size from one test does not carry into the next
    // one's windows.
    CResizableDlg::ForgetRectangles();
    resources_.reset();
    FrameTest::TearDown();
  }

  // An editor over `graph` (null: new data) with an x column and `curves` y columns, created
  // modelessly; switchable columns start on.
  CGraphEditDlg& Open(CaeGraph* graph, int curves = 1, bool switchable = false) {
    // graph_ owns the graph for the test, and the editor gets only the raw pointer in m_graph.
    // Resetting it frees the graph of the previous case in a loop.
    graph_.reset(graph);
    editor_ = std::make_unique<CGraphEditDlg>();
    editor_->SetTitles("Functionally Varying Load", "", "", CGraphEditDlg::kEditAll);
    // Column 0 is the x column and gets FALSE for both flags. The y columns 1..curves are named
    // Y1, Y2 and so on, and only they take the switchable flag.
    editor_->SetColumn(0, "Position", FALSE, FALSE);
    for (int i = 1; i <= curves; ++i)
      editor_->SetColumn(i, ("Y" + std::to_string(i)).c_str(), switchable ? TRUE : FALSE, TRUE);
    editor_->m_graph = graph;
    // Create with no parent makes the editor modeless, so the test drives it directly and TearDown
    // has to destroy it.
    EXPECT_TRUE(editor_->Create(nullptr));
    editor_->ShowWindow(SW_SHOW);
    return *editor_;
  }
  // User actions target the Table page's window and find its controls by id.
  HWND Page() const { return editor_->m_tablePage.m_hWnd; }
  CListCtrl& List() const { return editor_->m_tablePage.m_list; }
  std::string Cell(int row, int column) const { return List().GetItemText(row, column).str(); }
  // Gives the text CadFormatValue makes of the value with 2 as its last argument; ExpectInStep
  // accepts a cell that shows this text.
  static std::string Formatted(double value) {
    CString text;
    return CadFormatValue(text, value, 2).str();
  }
  void Type(int column, const std::string& text) {
    // Edit controls are numbered from IDC_GTABLE_EDIT0 by column, so column 3 is IDC_GTABLE_EDIT0
    // + 3. An empty string back from the user action means it went through.
    EXPECT_EQ(mfc::userSetText(Page(), IDC_GTABLE_EDIT0 + column, text), "");
  }
  void Click(int id) { EXPECT_EQ(mfc::userClick(Page(), id), ""); }
  void Key(UINT key) { EXPECT_EQ(mfc::userKey(Page(), IDC_GTABLE_LIST, key), ""); }
  // Stores the editor's current rows into a fresh local graph through StoreGraph and flattens that
  // graph. Each call therefore shows what StoreGraph writes at that moment.
  std::vector<Points> Stored() {
    CaeGraph graph;
    editor_->StoreGraph(&graph);
    return pointsOf(graph);
  }
  // The columns, the list texts and the chart's points all hold the same rows.
  void ExpectInStep() {
    const CGraphEditDlg& editor = *editor_;
    // The row count comes from column 0, the x column, and the list has to hold exactly that many
    // items.
    const int rows = editor.m_columns[0].Count();
    ASSERT_EQ(List().GetItemCount(), rows);
    CGraphCtl& chart = editor_->m_chart;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < editor.m_tablePage.m_visibleColumns; ++c) {
        // A cell shows its value formatted, or the number typed for it.
        const double value = editor.m_columns[c].GetValue(r, TRUE);
        const std::string cell = Cell(r, c);
        // A cell passes if it equals the formatted text or parses to exactly the held value. For
        // example, after ".5" is typed the cell may hold the typed number rather than the
        // formatted text. An empty cell can pass only through the formatted comparison, so
        // std::stod never sees it.
        EXPECT_TRUE(cell == Formatted(value) || (!cell.empty() && std::stod(cell) == value))
            << "row " << r << " column " << c << ": " << cell << " for " << value;
      }
      // Chart series c - 1 draws y column c against the x column, so series 0 is column 1. Its
      // points have to equal the column values exactly.
      for (int c = 1; c < editor.m_tablePage.m_visibleColumns; ++c) {
        double x = -1, y = -1;
        ASSERT_TRUE(chart.GetPoint(c - 1, r, x, y)) << "row " << r;
        EXPECT_DOUBLE_EQ(x, editor.m_columns[0].GetValue(r, TRUE));
        EXPECT_DOUBLE_EQ(y, editor.m_columns[c].GetValue(r, TRUE));
      }
    }
    double x = 0, y = 0;
    // Asking series 0 for index `rows`, one past the last row, has to fail; this catches a chart
    // that kept a point the table removed.
    EXPECT_FALSE(chart.GetPoint(0, rows, x, y)) << "the chart holds no extra point";
  }
  // Axes fixed to 0..10 so that pixels map to known data.
  void FixAxes() {
    editor_->MoveWindow(0, 0, 1400, 900);  // a plot of about 10 pixels per 0.1
    // Both axes are looked up by name and set to 0..10, which is the range Pixel's formula
    // assumes.
    ChartAxisCollection axes = editor_->m_chart.GetChartArea().GetAxes();
    for (const wchar_t* name : {L"x", L"y"}) {
      ChartAxis axis = axes.Item(axisName(name));
      axis.GetMin().SetValue(0);
      axis.GetMax().SetValue(10);
    }
  }
  // The chart's pixel of data (x, y) on the fixed axes (the chart's geometry contract).
  POINT Pixel(double x, double y) const {
    RECT client{};
    editor_->m_chart.GetClientRect(&client);
    // x runs from kInsetLeft to `right`, and y runs upward from `bottom` to kInsetTop. For
    // example, x = 5 lands halfway between the insets, and y = 10 lands on kInsetTop. lround puts
    // each point within half a pixel, which is why the drag checks allow 0.03.
    const double right = client.right - chart::kInsetRight, bottom = client.bottom - chart::kInsetBottom;
    return {static_cast<LONG>(std::lround(chart::kInsetLeft + x / 10 * (right - chart::kInsetLeft))),
            static_cast<LONG>(std::lround(bottom - y / 10 * (bottom - chart::kInsetTop)))};
  }
  void Mouse(mfc::MouseAction action, POINT at, bool shift = false) {
    // Mouse input goes to the hosted control found from the chart's window handle. If none is
    // found, ASSERT_NE fails the test and leaves this helper before the pointer is used.
    mfc::HostedControl* control = mfc::hostedControl(editor_->m_chart.m_hWnd);
    ASSERT_NE(control, nullptr);
    control->mouse(action, at.x, at.y, shift);
  }

  std::optional<ResourceSetter> resources_;
  std::unique_ptr<CaeGraph> graph_;
  std::unique_ptr<CGraphEditDlg> editor_;
};

// A null graph gives the editor new data: one curve with rows (0, 0) and (1, 0), which Stored
// reads back before anything is typed.
TEST_F(GraphEditTest, ANewGraphStartsWithTwoRowsAndTypedValuesReachTableChartAndGraph) {
  CGraphEditDlg& editor = Open(nullptr);
  CString caption;
  editor.GetWindowText(caption);
  EXPECT_EQ(caption.str(), "Edit Functionally Varying Load");
  EXPECT_EQ(editor.m_sheet.GetPageCount(), 1) << "only the Table page is offered";
  EXPECT_EQ(Stored(), (std::vector<Points>{{{0, 0}, {1, 0}}}));
  ExpectInStep();

  // VK_DOWN makes row 1 current, so the values typed next land in the second row: y 5 and then x
  // ".5" give (0.5, 5), the leading zero not being needed.
  Key(VK_DOWN);
  Type(1, "5");
  Type(0, ".5");
  EXPECT_EQ(Stored(), (std::vector<Points>{{{0, 0}, {0.5, 5}}}));
  ExpectInStep();

  // Empty text is 0; text that is not a number is refused: value and cell keep the number, and
  // leaving the edit says so and shows the kept value again.
  Type(1, "");
  // Emptying the y edit stores 0 at once, and 7 is typed next as the value the refused texts must
  // leave alone.
  EXPECT_EQ(Stored(), (std::vector<Points>{{{0, 0}, {0.5, 0}}}));
  Type(1, "7");
  // The texts are refused for different reasons: "abc" has no number, "7x" has trailing text,
  // "1e999" overflows a double and "-" has no digits. After each of them both the stored y and the
  // cell still read 7.
  for (const char* text : {"abc", "7x", "1e999", "-"}) {
    Type(1, text);
    EXPECT_EQ(Stored(), (std::vector<Points>{{{0, 0}, {0.5, 7}}})) << text;
    EXPECT_EQ(Cell(1, 1), "7") << text;
  }
  ExpectInStep();
  Click(IDC_GTABLE_NEW);  // leaves the edit
  // Only one message box is recorded, and it quotes "-", the text in the edit when the edit was
  // left; the earlier refused texts were overwritten without a box.
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_NE(driver.boxes()[0].text.find("\"-\" is not a number"), std::string::npos) << driver.boxes()[0].text;
  ExpectInStep();
}

TEST_F(GraphEditTest, NewRowsAndInsertionsFollowTheNeighbouringRowsInX) {
  struct Case {
    const char* what;
    Points rows;
    int current;  // for "NEW"; -1: an insertion at `x` instead
    double x;
    Points expected;
  };
  // Worked values for the cases: extrapolating from (1, 10) and (2, 20) continues the step to (3,
  // 30); halving between (0, 0) and (2, 10) gives (1, 5); inserting x = 1 before (2, 20) follows
  // the line from (0, 0), giving y = 10; and inserting x = 5 after (0, 0) and (1, 10) extends the
  // slope of 10 to y = 50.
  const Case cases[] = {
      {"NEW after three rows extrapolates", {{0, 0}, {1, 10}, {2, 20}}, 2, 0, {{0, 0}, {1, 10}, {2, 20}, {3, 30}}},
      {"NEW between two rows halves", {{0, 0}, {2, 10}}, 0, 0, {{0, 0}, {1, 5}, {2, 10}}},
      {"NEW after a single row keeps its y", {{1, 5}}, 0, 0, {{1, 5}, {2, 5}}},
      {"an insertion after two rows is linear in its x", {{0, 0}, {1, 10}}, -1, 5, {{0, 0}, {1, 10}, {5, 50}}},
      {"an insertion between rows", {{0, 0}, {4, 40}}, -1, 1, {{0, 0}, {1, 10}, {4, 40}}},
      {"an insertion before the first row starts at the origin",
       {{2, 20}, {4, 40}},
       -1,
       1,
       {{1, 10}, {2, 20}, {4, 40}}},
      {"an insertion after one row keeps its y", {{1, 5}}, -1, 3, {{1, 5}, {3, 5}}},
      {"NEW in an empty table", {}, 0, 0, {{0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(makeGraph({c.rows}));
    if (c.current >= 0) {
      // The new row follows the selected row. Selecting row 2 of three makes NEW append, and
      // selecting row 0 of two places the new row between them.
      editor_->m_tablePage.SelectRow(c.current);
      Click(IDC_GTABLE_NEW);
    } else {
      // The row goes where its x falls among the existing rows, as the expected lists show: x = 1
      // lands before (2, 20), and x = 5 lands after (1, 10).
      editor_->m_tablePage.InsertRowAtX(c.x, -1);
    }
    EXPECT_EQ(Stored(), (std::vector<Points>{c.expected}));
    ExpectInStep();
    // Each case destroys its own window; the next Open then replaces the editor and frees the
    // previous graph.
    editor_->DestroyWindow();
  }
}

TEST_F(GraphEditTest, RemovingMovingAndKeysKeepRowsAndButtonsRight) {
  Open(makeGraph({{{0, 0}, {1, 10}, {2, 20}}}));
  CGraphTablePP& page = editor_->m_tablePage;
  // Row 0 is current when the editor opens, so Move Up starts disabled and Move Down starts
  // enabled.
  EXPECT_EQ(page.CurrentRow(), 0);
  EXPECT_FALSE(page.m_moveUpButton.IsWindowEnabled());
  EXPECT_TRUE(page.m_moveDownButton.IsWindowEnabled());

  // Moving a row down and up again restores the order; moved rows keep their values.
  Click(IDC_GTABLE_MOVE_DOWN);
  EXPECT_EQ(page.CurrentRow(), 1);
  EXPECT_EQ(Stored(), (std::vector<Points>{{{1, 10}, {0, 0}, {2, 20}}}));
  ExpectInStep();
  Click(IDC_GTABLE_MOVE_UP);
  EXPECT_EQ(Stored(), (std::vector<Points>{{{0, 0}, {1, 10}, {2, 20}}}));
  ExpectInStep();

  // Keys move the current row; the edits follow it.
  Key(VK_END);
  EXPECT_EQ(page.CurrentRow(), 2);
  CString text;
  page.GetDlgItemText(IDC_GTABLE_EDIT1, text);
  EXPECT_EQ(text.str(), Cell(2, 1));
  EXPECT_FALSE(page.m_moveDownButton.IsWindowEnabled());
  Key(VK_HOME);
  EXPECT_EQ(page.CurrentRow(), 0);
  Key(VK_DOWN);
  EXPECT_EQ(page.CurrentRow(), 1);
  // From row 1, the second VK_UP stays on row 0; the current row does not wrap around.
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(page.CurrentRow(), 0);
  // VK_NEXT moves from row 0 to row 2, the last of the three rows.
  Key(VK_NEXT);
  EXPECT_EQ(page.CurrentRow(), 2);
  // VK_INSERT on the last row extrapolates (3, 30) the same way NEW does. The VK_DELETE that
  // follows brings the graph back to three rows, so the row it removes is the one just inserted.
  Key(VK_INSERT);
  EXPECT_EQ(Stored(), (std::vector<Points>{{{0, 0}, {1, 10}, {2, 20}, {3, 30}}}));
  Key(VK_DELETE);
  EXPECT_EQ(Stored(), (std::vector<Points>{{{0, 0}, {1, 10}, {2, 20}}}));
  ExpectInStep();

  // Removing every row leaves nothing to delete, move or edit.
  for (int i = 0; i < 3; ++i) Click(IDC_GTABLE_DELETE);
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(Stored(), (std::vector<Points>{{}}));
  // With no rows left, the delete and move buttons and both edits are disabled, and only Insert
  // stays enabled.
  for (int id : {IDC_GTABLE_DELETE, IDC_GTABLE_MOVE_UP, IDC_GTABLE_MOVE_DOWN, IDC_GTABLE_EDIT0, IDC_GTABLE_EDIT1})
    EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
  EXPECT_TRUE(page.m_insertButton.IsWindowEnabled());
  ExpectInStep();
}

// Three component columns of a graph that has fewer curves, or shorter ones: an edit lands in
// its own row, the short columns padded with zeros.
TEST_F(GraphEditTest, ComponentColumnsLoadSwitchAndStoreWithTheirRows) {
  // Three switchable y columns open over two curves: curve 1 has three points, curve 2 has one
  // point at (0, 0), and column 3 has no curve at all.
  CGraphEditDlg& editor = Open(makeGraph({{{0, 1}, {1, 2}, {2, 3}}, {{0, 0}}}), 3, true);
  EXPECT_EQ(editor.m_columns[1].m_state, CGraphColumn::kSwitchedOn);
  EXPECT_EQ(editor.m_columns[2].m_state, CGraphColumn::kSwitchedOff) << "all zeros opens switched off";
  EXPECT_EQ(editor.m_columns[3].m_state, CGraphColumn::kSwitchedOn) << "no curve: as set up";
  // Column 3 has no curve, so it stores an empty polyline, while curve 2 keeps its single point.
  EXPECT_EQ(Stored(), (std::vector<Points>{{{0, 1}, {1, 2}, {2, 3}}, {{0, 0}}, {}}));

  editor.m_tablePage.SelectRow(2);
  // Typing 9 in row 2 of column 3 pads its earlier rows with zeros. The column then stores (0, 0),
  // (1, 0), (2, 9), taking each x from column 0.
  Type(3, "9");
  EXPECT_EQ(Stored(), (std::vector<Points>{{{0, 1}, {1, 2}, {2, 3}}, {{0, 0}}, {{0, 0}, {1, 0}, {2, 9}}}));
  ExpectInStep();

  // The header of a switchable column switches it; the x column's header does nothing.
  EXPECT_EQ(mfc::userClickColumn(Page(), IDC_GTABLE_LIST, 2), "");
  EXPECT_EQ(editor.m_columns[2].m_state, CGraphColumn::kSwitchedOn);
  EXPECT_TRUE(editor.m_tablePage.GetDlgItem(IDC_GTABLE_EDIT2)->IsWindowEnabled());
  Type(2, "4");
  // Clicking the header of column 1 switches it off and disables its edit; the column stays in the
  // table.
  EXPECT_EQ(mfc::userClickColumn(Page(), IDC_GTABLE_LIST, 1), "");
  EXPECT_FALSE(editor.m_tablePage.GetDlgItem(IDC_GTABLE_EDIT1)->IsWindowEnabled());
  EXPECT_EQ(mfc::userClickColumn(Page(), IDC_GTABLE_LIST, 0), "");
  EXPECT_EQ(editor.m_columns[0].m_state, CGraphColumn::kAlwaysOn);
  EXPECT_TRUE(editor.m_tablePage.GetDlgItem(IDC_GTABLE_EDIT0)->IsWindowEnabled());
  VARIANT group;
  group.vt = VT_I2;
  group.lVal = 1;
  ChartData data = editor.m_chart.GetChartGroups().Item(group).GetData();
  // Data series are numbered from 1 here, while GetPoint in ExpectInStep counts from 0. Series 1
  // is therefore y column 1, the column just switched off.
  for (const auto& [series, display] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 1}}) {
    short shown = 0;
    data.InvokeHelper(21, DISPATCH_PROPERTYGET, VT_I2, &shown, VTS_I4, static_cast<LONG>(series));
    EXPECT_EQ(shown, display) << "series " << series << ": 2 is drawn switched off";
  }
  // Every column now stores three rows. Column 1, switched off, keeps its x values with y = 0;
  // column 2's single point is padded with zeros and holds 4 at row 2.
  EXPECT_EQ(Stored(),
            (std::vector<Points>{{{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 4}}, {{0, 0}, {1, 0}, {2, 9}}}))
      << "a switched-off curve is stored with y = 0";
}

TEST_F(GraphEditTest, DraggingAPointWritesOnlyItsXAndY) {
  // Both curves have x values 2 and 6. The second curve's y values carry more decimals than the
  // two-decimal cell text, so the exact checks below show that a drag does not rewrite them from
  // their cells.
  CGraphEditDlg& editor = Open(makeGraph({{{2, 3}, {6, 7}}, {{2, 1.234}, {6, 5.678}}}), 2);
  FixAxes();
  // Drag the first curve's point (6, 7) by (+1, -2) in data.
  Mouse(mfc::MouseAction::Down, Pixel(6, 7));
  EXPECT_TRUE(editor.m_dragging);
  EXPECT_EQ(editor.m_tablePage.CurrentRow(), 1);
  // The point moves by (+1, -2) to (7, 5). Pixel rounding is why the stored values are checked
  // within 0.03 rather than exactly.
  Mouse(mfc::MouseAction::Move, Pixel(7, 5));
  Mouse(mfc::MouseAction::Up, Pixel(7, 5));
  EXPECT_FALSE(editor.m_dragging);
  std::vector<Points> stored = Stored();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_NEAR(stored[0][1].first, 7, 0.03);
  EXPECT_NEAR(stored[0][1].second, 5, 0.03);
  // EXPECT_EQ rather than EXPECT_NEAR is used here, because the other curve's value has to stay
  // bit for bit what the graph held.
  EXPECT_EQ(stored[1][1].second, 5.678) << "the other curve's value is not replaced by its rounded text";
  EXPECT_EQ(stored[1][0].second, 1.234);
  ExpectInStep();
  CString readout;
  editor.GetDlgItemText(IDC_GRAPH_READOUT, readout);
  EXPECT_EQ(readout.str().rfind("  (x, y) = (", 0), 0u) << readout.str();

  // With Shift the point moves along the axis the mouse moved more: here only in y.
  Mouse(mfc::MouseAction::Down, Pixel(2, 3));
  // The mouse moves 0.5 in x and 3 in y, so y is the larger move; x stays at exactly 2, which the
  // check tests to 1e-9.
  Mouse(mfc::MouseAction::Move, Pixel(2.5, 6), true);
  Mouse(mfc::MouseAction::Up, Pixel(2.5, 6), true);
  stored = Stored();
  EXPECT_NEAR(stored[0][0].first, 2, 1e-9) << "x kept";
  EXPECT_NEAR(stored[0][0].second, 6, 0.03);
  ExpectInStep();

  // A press away from every point drags nothing.
  Mouse(mfc::MouseAction::Down, Pixel(4, 9));
  EXPECT_FALSE(editor.m_dragging);
  Mouse(mfc::MouseAction::Up, Pixel(4, 9));
}

TEST_F(GraphEditTest, ADoubleClickOnTheChartInsertsARowAtItsXInOrder) {
  Open(makeGraph({{{0, 0}, {2, 4}, {8, 16}}}));
  FixAxes();
  // The double-click lands at x = 5, between (2, 4) and (8, 16). y is interpolated as 4 + (5 - 2)
  // / (8 - 2) × 12 = 10, and the click's own y of 1 is ignored. The new row is third (index 2) and
  // becomes current.
  Mouse(mfc::MouseAction::DoubleClick, Pixel(5, 1));
  std::vector<Points> stored = Stored();
  ASSERT_EQ(stored[0].size(), 4u);
  EXPECT_NEAR(stored[0][2].first, 5, 0.03);
  EXPECT_NEAR(stored[0][2].second, 10, 0.06) << "interpolated between its neighbours";
  EXPECT_EQ(editor_->m_tablePage.CurrentRow(), 2);
  ExpectInStep();
}

TEST_F(GraphEditTest, TitlesUnitsMenuAndLayout) {
  // The editor is built here without Open so that the flags can be 0 and an x unit can be set;
  // graph_ still takes ownership of the graph.
  CaeGraph* graph = makeGraph({{{0, 1}}});
  graph_.reset(graph);
  editor_ = std::make_unique<CGraphEditDlg>();
  // All three titles are empty, so the editor takes its title from the graph's name, "Load".
  editor_->SetTitles("", "", "", 0);
  // With the unit "K", the x axis title reads "Position (K)". The name comes from the graph's
  // axis, not from the column name "Temperature".
  editor_->SetXUnit(2, "K");
  editor_->SetColumn(0, "Temperature", FALSE, FALSE);
  editor_->SetColumn(1, "Value", FALSE, FALSE);
  // The test expects no visible edit for column 2, so a column index set beyond the ones before it
  // shows no edit.
  editor_->SetColumn(7, "Ignored", FALSE, FALSE);
  editor_->m_graph = graph;
  ASSERT_TRUE(editor_->Create(nullptr));
  CGraphEditDlg& editor = *editor_;
  EXPECT_EQ(editor.m_title.str(), "Load") << "the graph's name";
  ChartAxisCollection axes = editor.m_chart.GetChartArea().GetAxes();
  EXPECT_EQ(textOf(axes.Item(axisName(L"x")).GetTitle()), "Position (K)");
  EXPECT_EQ(textOf(axes.Item(axisName(L"y")).GetTitle()), "Pressure") << "no unit label: no parentheses";
  EXPECT_EQ(textOf(editor.m_chart.GetHeader().GetText()), "Load");
  for (int id : {IDC_GEDIT_TITLE, IDC_GEDIT_X_NAME, IDC_GEDIT_Y_NAME})
    EXPECT_NE(editor.GetDlgItem(id)->GetStyle() & ES_READONLY, 0u) << id;
  CMenu* menu = editor.GetMenu();
  ASSERT_NE(menu, nullptr);
  // The editor's menu starts with Track Position checked, and with Close and Track Markers greyed
  // out.
  EXPECT_NE(menu->GetMenuState(ID_GRAPH_TRACK_POSITION, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_NE(menu->GetMenuState(ID_GRAPH_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(menu->GetMenuState(ID_GRAPH_TRACK_MARKERS, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_FALSE(editor.GetDlgItem(IDC_GTABLE_EDIT2) && editor.GetDlgItem(IDC_GTABLE_EDIT2)->IsWindowVisible());

  // Too small a window leaves chart and readout where they were.
  RECT before{}, after{};
  editor.m_chart.GetWindowRect(&before);
  // A size of 150 x 90 is refused, and the chart's rectangle stays identical. 1000 x 700 is
  // accepted and widens the chart.
  editor.ResizeContents(150, 90);
  editor.m_chart.GetWindowRect(&after);
  EXPECT_EQ(std::vector<long>({before.left, before.top, before.right, before.bottom}),
            std::vector<long>({after.left, after.top, after.right, after.bottom}));
  editor.ResizeContents(1000, 700);
  editor.m_chart.GetWindowRect(&after);
  EXPECT_GT(after.right - after.left, before.right - before.left);
}

}  // namespace
