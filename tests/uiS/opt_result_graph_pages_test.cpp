// The graph pages of the shape results wizard over the history of a real optimiser run (a steel
// cantilever of thickness T and width W, least mass under a stress and a deflection limit): each
// of the ten graphs the pages can ask for gets the ticked positions, the scaling and the value;
// the scaling choices each kind of data leaves; pictures, titles and routing; refusals with
// nothing ticked or no file name; the default report file; an unwritable report path.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amg/CaeGraph.h"
#include "amg/CaeMsgCall.h"
#include "cadInterface/CadResources.h"
#include "chart/chart.h"
#include "fea/OptModel.h"
#include "fea/OptRun.h"
#include "gui/dialogs/optimization/UIOptResultGraphsWizard.h"
#include "gui/graph2d/UIGraphDlg.h"
#include "mfc/action_lines.h"
#include "mfc/propsheet.h"
#include "mfc/user_actions.h"
#include "res/ResourceIds.h"
#include "test_env.h"
#include "uis_fixture.h"

namespace fs = std::filesystem;

namespace {

// Collects the text the engine reports through the message routine set in the last test.
// RecordEngineMessage is a free function with no captured state, so what it receives has to land
// in a namespace-level string.
std::string engineMessages;
// The int argument is ignored, and texts are joined with no separator, so callers search the
// result with find rather than compare it whole.
void RecordEngineMessage(int, const CaeString& text) { engineMessages += text.Text(); }

// Thickness T and width W of a 0.2 m steel cantilever with 1 kN at its tip.
struct Cantilever {
  // SI units throughout: metres, newtons, pascals and kg per cubic metre.
  double L = 0.2, F = 1000.0, E = 210e9, density = 7850.0;
  // x[0] is T and x[1] is W, the order in which RunCantilever names the variables. For the middle
  // design T=0.016 and W=0.04: 7850·0.2·0.04·0.016 ≈ 1.005 kg.
  double Mass(const std::vector<double>& x) const { return density * L * x[1] * x[0]; }
  // Bending stress at the root, 6FL/(W·T²). For T=0.016 and W=0.04: 1200 / 1.024e-5 ≈ 117 MPa,
  // under the 150 MPa limit given to the run.
  double Stress(const std::vector<double>& x) const { return 6.0 * F * L / (x[1] * x[0] * x[0]); }
  // Tip deflection, 4FL³/(E·W·T³). For T=0.016 and W=0.04: 32 / 34406 ≈ 0.93 mm, under the 1 mm
  // limit, so that design meets both constraints.
  double Deflection(const std::vector<double>& x) const {
    return 4.0 * F * L * L * L / (E * x[1] * x[0] * x[0] * x[0]);
  }
};

// Answers each design the run asks for with its mass as the objective and its stress and
// deflection as constraints. The bool argument is not used.
class CantileverDesigns : public OptDesignEvaluator {
 public:
  std::vector<OptEvaluation> Evaluate(const std::vector<std::vector<double>>& designs, bool) override {
    std::vector<OptEvaluation> out;
    for (const std::vector<double>& x : designs) {
      OptEvaluation e;
      // Every evaluation is marked ok. The variable bounds keep T and W above zero, so the
      // divisions in Cantilever stay finite.
      e.ok = true;
      e.objective = beam.Mass(x);
      // The order must match the constraint list given to OptShapeRun: Stress first, then
      // Deflection.
      e.constraints = {beam.Stress(x), beam.Deflection(x)};
      out.push_back(e);
    }
    return out;
  }
  Cantilever beam;
};

// The run's result set as the add-in records it: named records, then every cycle of the run.
std::unique_ptr<OptResultCase> RunCantilever() {
  auto results = std::make_unique<OptResultCase>(CaeString("Run1"));
  // The records are named before any cycle is recorded. T and W become positions 0 and 1, and
  // Stress and Deflection constraint positions 0 and 1, which is how the tests below refer to
  // them.
  results->NewObjective()->Name(CaeString("Mass"));
  results->NewMaxConstraint()->Name(CaeString("Maximum constraint"));
  for (const char* name : {"T", "W"}) results->NewResVariable()->Name(CaeString(name));
  for (const char* name : {"Stress", "Deflection"}) results->NewResConstraint()->Name(CaeString(name));
  OptParameters p;
  // Caps the run at 12 shape cycles, which keeps the history short while still giving several
  // cycles.
  p.shapeMaxCycles = 12;
  // Both constraints are unbounded below; only the upper limits of 150 MPa and 1 mm act.
  OptShapeRun run({{"T", 0.004, 0.03, 0.016}, {"W", 0.02, 0.06, 0.04}},
                  {{"Stress", -OptBounds::kUnbounded, 150e6}, {"Deflection", -OptBounds::kUnbounded, 1e-3}}, p);
  CantileverDesigns designs;
  // The exit code is kept on the result set; TheRunRecordsCyclesAndSensitivities accepts codes 1
  // to 4.
  results->SetExitCode(run.Run(designs));
  // Cycles are copied into the result set only after the run ends, in the order the run kept them.
  for (const OptCycle& cycle : run.Cycles()) OptRecordCycle(*results, cycle);
  results->SetInitialized(1);
  return results;
}

std::string Text(CWnd& window, int id) {
  CString text;
  window.GetDlgItemText(id, text);
  return static_cast<const char*>(text);
}

// A control that does not exist reads as disabled or hidden rather than failing. Checked, by
// contrast, dereferences the control without a test.
bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id) && window.GetDlgItem(id)->IsWindowEnabled(); }
bool Visible(CWnd& window, int id) { return window.GetDlgItem(id) && window.GetDlgItem(id)->IsWindowVisible(); }
bool Checked(CWnd& window, int id) { return static_cast<CButton*>(window.GetDlgItem(id))->GetCheck() != 0; }

std::string SheetTitle(CWnd& sheet) {
  CString title;
  sheet.GetWindowText(title);
  return static_cast<const char*>(title);
}

class GraphPagesTest : public uistest::FrameTest {
 protected:
  // Order matters here. The chart control is registered before any graph window can open, and a
  // fresh run is made for each test. The current folder moves to the temporary folder so that
  // default-named report files land in dir_.
  void SetUp() override {
    FrameTest::SetUp();
    chart::RegisterChartControl();
    resources_.emplace(1);
    run_ = RunCantilever();
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  // Restores the folder first, then closes any graph windows left open before the resources they
  // may use are released.
  void TearDown() override {
    fs::current_path(previous_);
    CGraphDlg::CloseAll();
    resources_.reset();
    FrameTest::TearDown();
  }

  // Runs the wizard of the graph pages between a stand-in begin page and a stand-in more page,
  // opened on the data page of `begin`; each step runs on the sheet once it waits for a person.
  void RunWizard(int begin, std::vector<uistest::RecordingDriver::Step> steps) {
    CPropertySheet sheet("Optimization Results");
    CPropertyPage beginPage(IDD_OPT_HISTORY);
    CPropertyPage morePage(IDD_OPT_MORE_VARIABLES);
    // A fresh set of pages for each run, so that choices from one case never carry into the next.
    // It lives in the fixture so that steps can read pages_->scaling and the other pages directly.
    pages_.emplace();
    pages_->context.resultCase = run_.get();
    // 0 opens on the design cycle history, 1 on response sensitivity, 2 on response local trend.
    // The titles, prompts and default file names checked below follow this value.
    pages_->context.begin = begin;
    pages_->context.beginPage = IDD_OPT_HISTORY;
    pages_->context.morePage = IDD_OPT_MORE_VARIABLES;
    sheet.AddPage(&beginPage);
    pages_->AddTo(sheet);
    sheet.AddPage(&morePage);
    sheet.SetWizardMode();
    // Begin 0 starts on the history page; the other two start on the shared data page.
    sheet.SetActivePage(begin == 0 ? static_cast<CPropertyPage*>(&pages_->history) : &pages_->data);
    for (auto& step : steps) driver.add(std::move(step));
    // A closing Cancel is always queued after the caller's steps, so DoModal returns even when a
    // step ends early.
    driver.add([](CWnd& w) { EXPECT_EQ(mfc::userClick(w.GetSafeHwnd(), IDCANCEL), ""); });
    sheet.DoModal();
    // Pages are removed from the back before the local page objects and the sheet go out of scope.
    for (int i = sheet.GetPageCount() - 1; i >= 0; --i) sheet.RemovePage(i);
  }
  // Presses Next (or Back) and answers the template of the page it led to.
  static UINT Press(CWnd& sheet, int button) {
    EXPECT_EQ(mfc::userClick(sheet.GetSafeHwnd(), button), "");
    // When the page refuses to move, this answers the template of the page that was already
    // showing, which is how the refusal tests detect that the page stays.
    return static_cast<CPropertySheet&>(sheet).GetActivePage()->m_nIDTemplate;
  }
  static CWnd& Active(CWnd& sheet) { return *static_cast<CPropertySheet&>(sheet).GetActivePage(); }
  // Ticks exactly the named lines of a check list.
  static void TickOnly(CWnd& page, int id, const std::vector<std::string>& names, const std::vector<std::string>& all) {
    for (const std::string& name : all) {
      // Every entry in `all` is set one way or the other, so ticks left by the page's defaults or
      // by an earlier step are cleared.
      const bool on = std::find(names.begin(), names.end(), name) != names.end();
      EXPECT_EQ(mfc::userCheckEntry(page.GetSafeHwnd(), id, name, on), "") << name;
    }
  }
  std::string Read(const fs::path& file) const { return kestrum::test::readFile(file); }
  // The text the engine writes for `graph` (which it then deletes).
  std::string Reference(CaeGraph* graph) const {
    // Takes ownership of the graph and deletes it on return. A null graph gives an empty string,
    // which the caller asserts against.
    std::unique_ptr<CaeGraph> owned(graph);
    if (!owned) return "";
    // The same file is rewritten on every call, so each comparison reads only the graph just
    // written.
    const fs::path file = dir_.path() / "reference.txt";
    EXPECT_TRUE(owned->Report(file));
    return Read(file);
  }

  kestrum::test::TempDir dir_;
  // Held in an optional so that TearDown can release the resources after the graph windows close.
  std::optional<ResourceSetter> resources_;
  std::unique_ptr<OptResultCase> run_;
  std::optional<CResOptGraphPages> pages_;
  fs::path previous_;
  // Must list names in the order RunCantilever records them, because the wizard's ticks are
  // matched to engine positions by this order.
  const std::vector<std::string> variables_{"T", "W"};
  const std::vector<std::string> constraints_{"Stress", "Deflection"};
};

// The run is a real one: it ends, with cycles, sensitivities and both records of each kind.
TEST_F(GraphPagesTest, TheRunRecordsCyclesAndSensitivities) {
  // Any ending from 1 to 4 is accepted; the test only needs the run to have finished with a
  // history.
  EXPECT_GE(run_->ExitCode(), 1);
  EXPECT_LE(run_->ExitCode(), 4);
  EXPECT_GE(run_->NumCycles(), 2);
  EXPECT_TRUE(run_->HasHistory());
  EXPECT_TRUE(run_->HasSensitivity());
  // Objective values are indexed 0 through NumCycles(), the same count of points the graph test
  // expects in each series.
  EXPECT_LT(run_->Objective(run_->NumCycles()), run_->Objective(0)) << "the mass fell";
}

// Each of the ten graphs, written to a file through the pages, is the engine's graph of the
// ticked positions, the chosen constraint or variable, the scaling and the value.
TEST_F(GraphPagesTest, EachChoiceAsksTheEngineForItsGraph) {
  // begin picks the wizard (0 to 2). data indexes dataIds or responseIds. scaling indexes
  // scaleIds. value is typed only for scaling 3.
  struct Choices {
    const char* what;
    int begin;
    int data;                         // history data, or the response of a sensitivity or trend
    std::vector<std::string> ticked;  // history list, else the variables list
    std::vector<std::string> tickedConstraints;
    const char* constraint;  // the one constraint (combo)
    const char* variable;    // the one variable (combo)
    int scaling;
    const char* value;
  };
  using R = const OptResultCase&;
  struct Case {
    Choices c;
    std::function<CaeGraph*(R)> expected;
  };
  // Positions as the engine takes them; each kept until the test ends.
  std::vector<std::unique_ptr<CaeArray<int>>> kept;
  // Each array is owned by `kept`, and a vector of unique_ptr keeps every array at a fixed address
  // while later ones are added.
  const auto P = [&](std::initializer_list<int> positions) {
    kept.push_back(std::make_unique<CaeArray<int>>());
    for (int p : positions) kept.back()->Append(p);
    return kept.back().get();
  };
  // Each row pairs the wizard choices with the engine call they should amount to. For example,
  // ticking only W in the variables history gives positions {1}, and the value "2.0" under the
  // fourth scaling becomes VariableHistory({1}, 3, 2.0).
  const Case cases[] = {
      {{"objective history", 0, 0, {}, {}, "", "", 3, "2.5"}, [](R r) { return r.ObjectiveHistory(3, 2.5); }},
      {{"W's history normalised to 2", 0, 1, {"W"}, {}, "", "", 3, "2.0"},
       [&](R r) { return r.VariableHistory(P({1}), 3, 2.0); }},
      {{"both variables within their bounds", 0, 1, {"T", "W"}, {}, "", "", 1, "1.0"},
       [&](R r) {
         // Scaling 1 for variables is the "Upper and lower bounds" choice, and the value text
         // stays at its unused "1.0".
         return r.VariableHistory(P({0, 1}), 1, 1.0);
       }},
      {{"deflection feasibility", 0, 2, {"Deflection"}, {}, "", "", 1, "1.0"},
       [&](R r) { return r.ConstraintHistory(P({1}), 1); }},
      {{"objective sensitivity to T", 1, 0, {"T"}, {}, "", "", 2, "1.0"},
       [&](R r) { return r.ObjectiveSensitivityGraph(P({0}), 2, 1.0); }},
      {{"deflection's sensitivity", 1, 1, {"T", "W"}, {}, "Deflection", "", 0, "1.0"},
       [&](R r) {
         // Constraint index 1 is Deflection, chosen in the combo. Scaling 0 takes no value
         // argument.
         return r.ConstraintSensitivityGraph(1, P({0, 1}), 0);
       }},
      {{"W's sensitivity to several constraints", 1, 2, {}, {"Stress", "Deflection"}, "", "W", 1, "1.0"},
       [&](R r) {
         // Variable 1 is W, chosen in the combo. Positions {0, 1} are the two ticked constraints,
         // not variables.
         return r.VariableSensitivityGraph(1, P({0, 1}), 1);
       }},
      {{"objective trend normalised to 4", 2, 0, {"W"}, {}, "", "", 3, "4"},
       [&](R r) { return r.ObjectiveLocalTrendGraph(P({1}), 3, 4.0); }},
      {{"stress trend", 2, 1, {"T"}, {}, "Stress", "", 1, "1.0"},
       [&](R r) { return r.ConstraintLocalTrendGraph(0, P({0}), 1); }},
      {{"T's trend to the deflection", 2, 2, {}, {"Deflection"}, "", "T", 0, "1.0"},
       [&](R r) { return r.VariableLocalTrendGraph(0, P({1}), 0); }},
  };
  // The index order matches the data and scaling codes used in Choices.
  const int dataIds[] = {IDC_RES_OPT_HIST_OBJECTIVE, IDC_RES_OPT_HIST_VARIABLES, IDC_RES_OPT_HIST_CONSTRAINTS};
  const int responseIds[] = {IDC_RES_OPT_SENS_OBJECTIVE, IDC_RES_OPT_SENS_SINGLE, IDC_RES_OPT_SENS_SEVERAL};
  const int scaleIds[] = {IDC_RES_OPT_SCALE_NONE, IDC_RES_OPT_SCALE_SECOND, IDC_RES_OPT_SCALE_OPTIMUM,
                          IDC_RES_OPT_SCALE_VALUE};
  for (const Case& row : cases) {
    const Choices& c = row.c;
    const fs::path out = dir_.path() / "graph.txt";
    // The file is deleted first, so the exists check proves that this case wrote it.
    fs::remove(out);
    RunWizard(c.begin, {[&](CWnd& w) {
                CWnd& page = Active(w);
                const HWND p = page.GetSafeHwnd();
                // History goes from the data page straight to scaling. Sensitivity and trend go
                // through the variables page first.
                if (c.begin == 0) {
                  EXPECT_EQ(mfc::userClick(p, dataIds[c.data]), "") << c.what;
                  // The objective has no list to tick.
                  if (c.data > 0)  // the list of the chosen kind
                    TickOnly(page, IDC_RES_OPT_HIST_LIST, c.ticked, c.data == 1 ? variables_ : constraints_);
                  ASSERT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_RES_OPT_HIST_SCALE)) << c.what;
                } else {
                  EXPECT_EQ(mfc::userClick(p, responseIds[c.data]), "") << c.what;
                  // An empty constraint text leaves the combo untouched.
                  if (*c.constraint) {
                    EXPECT_EQ(mfc::userSelect(p, IDC_RES_OPT_SENS_CONSTRAINT, c.constraint), "");
                  }
                  if (c.data == 2) TickOnly(page, IDC_RES_OPT_SENS_CONSTRAINTS, c.tickedConstraints, constraints_);
                  ASSERT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_RES_OPT_SENS_VARIABLES)) << c.what;
                  CWnd& vars = Active(w);
                  // With several constraints the variables page offers a single-variable combo
                  // instead of the list.
                  if (c.data == 2) {
                    EXPECT_EQ(mfc::userSelect(vars.GetSafeHwnd(), IDC_RES_OPT_SENS_VARIABLE, c.variable), "");
                  } else {
                    TickOnly(vars, IDC_RES_OPT_SENS_VARIABLES, c.ticked, variables_);
                  }
                  ASSERT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_RES_OPT_HIST_SCALE)) << c.what;
                }
                CWnd& scale = Active(w);
                EXPECT_EQ(mfc::userClick(scale.GetSafeHwnd(), scaleIds[c.scaling]), "") << c.what;
                // The normalisation value is typed only for the fourth scaling choice, the only
                // one that enables its edit box.
                if (c.scaling == 3) {
                  EXPECT_EQ(mfc::userSetText(scale.GetSafeHwnd(), IDC_RES_OPT_SCALE_NORMALIZATION, c.value), "");
                }
                ASSERT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_RES_OPT_GRAPH)) << c.what;
                CWnd& graph = Active(w);
                // Switches the graph page from opening a window to writing a text file.
                EXPECT_EQ(mfc::userClick(graph.GetSafeHwnd(), IDC_RES_OPT_FILE_CHOICE), "");
                EXPECT_EQ(mfc::userSetText(graph.GetSafeHwnd(), IDC_RES_OPT_FILE, out.string()), "");
                // After the file is written, the wizard moves on to the page that follows the
                // graph pages.
                EXPECT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_OPT_MORE_VARIABLES)) << c.what;
              }});
    // The reference is built after the wizard has run, from the same result set the wizard read.
    const std::string expected = Reference(row.expected(*run_));
    // An empty reference would make the comparison below meaningless, so the test stops here.
    ASSERT_FALSE(expected.empty()) << c.what << ": the engine draws this graph";
    ASSERT_TRUE(fs::exists(out)) << c.what;
    EXPECT_EQ(Read(out), expected) << c.what;
  }
}

// A graph window shows the chosen graph and keeps it; its picture is written for a person to see.
TEST_F(GraphPagesTest, CreateAGraphOpensTheGraphWindow) {
  // Nothing is chosen on the scale or graph pages, so their first choices apply: no scaling and a
  // graph window.
  RunWizard(0, {[&](CWnd& w) {
              EXPECT_EQ(mfc::userClick(Active(w).GetSafeHwnd(), IDC_RES_OPT_HIST_VARIABLES), "");
              EXPECT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_RES_OPT_HIST_SCALE));
              EXPECT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_RES_OPT_GRAPH));
              EXPECT_TRUE(Checked(Active(w), IDC_RES_OPT_GRAPH_CHOICE));
              // The file name box stays disabled while the graph-window choice is checked.
              EXPECT_FALSE(Enabled(Active(w), IDC_RES_OPT_FILE));
              EXPECT_EQ(Text(Active(w), IDC_RES_OPT_HINT), "Click on \"Next >\" to create the graph.");
              EXPECT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_OPT_MORE_VARIABLES));
            }});
  const std::vector<CGraphDlg*> windows = CGraphDlg::OpenWindows();
  ASSERT_EQ(windows.size(), 1u);
  const CaeGraph* graph = windows[0]->m_graph;
  ASSERT_NE(graph, nullptr);
  // Two lines appear without any ticking, so the variables list starts with both entries ticked.
  ASSERT_EQ(graph->NumPolyLine(), 2);
  // Without scaling (the page's first choice): each variable's value at every cycle of the run.
  for (int line = 0; line < 2; ++line) {
    const CaePolyLine* series = graph->GetPolyLine(line);
    EXPECT_EQ(std::string(series->Name().Text()), variables_[line]);
    // One point per cycle plus the starting point, with x equal to the cycle index. For 12 cycles
    // that gives x = 0…12.
    ASSERT_EQ(series->NumPoints(), run_->NumCycles() + 1);
    for (int i = 0; i < series->NumPoints(); ++i) {
      double x = 0, y = 0;
      ASSERT_TRUE(series->GetPoint(x, y, i));
      EXPECT_EQ(x, i);
      // Values are compared unscaled, because scaling 0 is in force.
      EXPECT_DOUBLE_EQ(y, run_->ResultVariable(line)->Value(i)) << variables_[line] << " cycle " << i;
    }
  }
  std::string printed;
  // Anything the script reports is gathered in `printed`; an empty result means both lines ran
  // without complaint.
  mfc::ActionLineDriver script(nullptr, [&](const std::string& text) { printed += text; });
  CString title;
  windows[0]->GetWindowText(title);
  const fs::path png = dir_.path() / "variables.png";
  // Pumping messages for a moment lets the chart paint before it is captured.
  script.handleLineWithoutWindow({"@wait 0.05", 1});  // the chart draws when messages are pumped
  // The @png line finds the window by its title, which is why the title is read first.
  script.handleLineWithoutWindow({"@png \"" + std::string(title) + "\" " + png.string(), 2});
  EXPECT_EQ(printed, "");
  // The size check shows only that a picture file of some substance was written.
  EXPECT_GT(fs::file_size(png), 1000u);
  // Setting this environment variable copies the picture out of the temporary folder for viewing.
  if (const char* keep = std::getenv("KESTRUM_KEEP_PICTURES")) fs::copy_file(png, fs::path(keep) / png.filename());
}

// The scaling choices each kind of data leaves, the one a chosen method becomes, the second's
// text and the page's title.
TEST_F(GraphPagesTest, TheScalingPageOffersWhatTheDataAllows) {
  // scaling is preset on the page before it shows. offered lists which of the four choices are
  // enabled, and chosen is the one checked once the page has adjusted the preset.
  struct Case {
    int begin, data, scaling;
    bool offered[4];
    int chosen;
    const char* second;
    const char* title;
  };
  const char* bounds = "&Upper and lower bounds";
  const char* feasibility = "Constraint &feasibility";
  // A preset the data does not allow falls back. Constraint history with preset 3 ends on 1
  // (feasibility), and the objective with preset 1 ends on 0, since its second choice is disabled.
  const Case cases[] = {
      {0, 0, 1, {true, false, true, true}, 0, bounds, "Results Wizard - Design Cycle History Scaling"},
      {0, 1, 3, {true, true, true, true}, 3, bounds, "Results Wizard - Design Cycle History Scaling"},
      {0, 2, 3, {true, true, false, false}, 1, feasibility, "Results Wizard - Design Cycle History Scaling"},
      {0, 2, 0, {true, true, false, false}, 0, feasibility, "Results Wizard - Design Cycle History Scaling"},
      {1, 0, 1, {true, false, true, true}, 0, feasibility, "Results Wizard - Response Sensitivity Scaling"},
      {1, 1, 2, {true, true, false, false}, 1, feasibility, "Results Wizard - Response Sensitivity Scaling"},
      {2, 2, 3, {true, true, false, false}, 1, feasibility, "Results Wizard - Response Local Trend Scaling"},
  };
  const int ids[] = {IDC_RES_OPT_SCALE_NONE, IDC_RES_OPT_SCALE_SECOND, IDC_RES_OPT_SCALE_OPTIMUM,
                     IDC_RES_OPT_SCALE_VALUE};
  const UINT pictures[] = {IDB_RES_OPT_SCALE_NONE, IDB_RES_OPT_SCALE_SECOND, IDB_RES_OPT_SCALE_OPTIMUM,
                           IDB_RES_OPT_SCALE_VALUE};
  const int dataIds[] = {IDC_RES_OPT_HIST_OBJECTIVE, IDC_RES_OPT_HIST_VARIABLES, IDC_RES_OPT_HIST_CONSTRAINTS};
  const int responseIds[] = {IDC_RES_OPT_SENS_OBJECTIVE, IDC_RES_OPT_SENS_SINGLE, IDC_RES_OPT_SENS_SEVERAL};
  for (const Case& c : cases) {
    const std::string what = "begin " + std::to_string(c.begin) + " data " + std::to_string(c.data) + " scaling " +
                             std::to_string(c.scaling);
    RunWizard(c.begin, {[&](CWnd& w) {
                // Writing m_nScaling directly, before the scale page is reached, makes the page
                // open with that preset.
                pages_->scaling.m_nScaling = c.scaling;
                EXPECT_EQ(mfc::userClick(Active(w).GetSafeHwnd(), (c.begin == 0 ? dataIds : responseIds)[c.data]), "");
                Press(w, ID_WIZNEXT);
                // Sensitivity and trend have the extra variables page before scaling.
                if (c.begin > 0) Press(w, ID_WIZNEXT);
                CWnd& page = Active(w);
                ASSERT_EQ(static_cast<CPropertyPage&>(page).m_nIDTemplate, static_cast<UINT>(IDD_RES_OPT_HIST_SCALE));
                for (int i = 0; i < 4; ++i) EXPECT_EQ(Enabled(page, ids[i]), c.offered[i]) << what << " choice " << i;
                for (int i = 0; i < 4; ++i) EXPECT_EQ(Checked(page, ids[i]), i == c.chosen) << what << " choice " << i;
                // The normalisation box is enabled only when the value choice is the checked one.
                EXPECT_EQ(Enabled(page, IDC_RES_OPT_SCALE_NORMALIZATION), c.chosen == 3) << what;
                EXPECT_EQ(Text(page, IDC_RES_OPT_SCALE_SECOND), c.second) << what;
                EXPECT_EQ(SheetTitle(w), c.title) << what;
                // The scale page's picture follows the checked choice, not the preset.
                EXPECT_EQ(pages_->scaling.PictureId(), pictures[c.chosen]) << what;
                // Back: the history data page in the shape wizard's history, else the variables page.
                EXPECT_EQ(Press(w, ID_WIZBACK),
                          static_cast<UINT>(c.begin == 0 ? IDD_RES_OPT_HIST_DATA : IDD_RES_OPT_SENS_VARIABLES))
                    << what;
              }});
  }
}

// Nothing ticked where a list is needed, or saving without a file name: message 912 and the page
// stays, whatever the page.
TEST_F(GraphPagesTest, NextWithNothingToGraphIsRefused) {
  struct Case {
    const char* what;
    int begin;
    std::function<void(CWnd& sheet)> reach;  // from the data page to the refusing page, set up
  };
  // Unticking everything is TickOnly with no names.
  const auto untickAll = [&](CWnd& page, int id, const std::vector<std::string>& all) { TickOnly(page, id, {}, all); };
  // The history case with no constraint clicks nothing first, because the history page opens on
  // constraints.
  const Case cases[] = {
      {"history of no variable", 0,
       [&](CWnd& w) {
         EXPECT_EQ(mfc::userClick(Active(w).GetSafeHwnd(), IDC_RES_OPT_HIST_VARIABLES), "");
         untickAll(Active(w), IDC_RES_OPT_HIST_LIST, variables_);
       }},
      {"history of no constraint", 0, [&](CWnd& w) { untickAll(Active(w), IDC_RES_OPT_HIST_LIST, constraints_); }},
      {"several constraints, none ticked", 1,
       [&](CWnd& w) {
         EXPECT_EQ(mfc::userClick(Active(w).GetSafeHwnd(), IDC_RES_OPT_SENS_SEVERAL), "");
         untickAll(Active(w), IDC_RES_OPT_SENS_CONSTRAINTS, constraints_);
       }},
      {"the objective against no variable", 2,
       [&](CWnd& w) {
         // The data page for local trend starts on the objective, so Next leads straight to the
         // variables list, which is then emptied.
         Press(w, ID_WIZNEXT);
         untickAll(Active(w), IDC_RES_OPT_SENS_VARIABLES, variables_);
       }},
      {"a text file without a name", 0,
       [&](CWnd& w) {
         // Objective history, then two Nexts past scaling to the graph page, where a text file is
         // chosen with an empty name.
         EXPECT_EQ(mfc::userClick(Active(w).GetSafeHwnd(), IDC_RES_OPT_HIST_OBJECTIVE), "");
         Press(w, ID_WIZNEXT);
         Press(w, ID_WIZNEXT);
         EXPECT_EQ(mfc::userClick(Active(w).GetSafeHwnd(), IDC_RES_OPT_FILE_CHOICE), "");
         EXPECT_EQ(mfc::userSetText(Active(w).GetSafeHwnd(), IDC_RES_OPT_FILE, ""), "");
       }},
  };
  for (const Case& c : cases) {
    // The count taken before the run shows that exactly one new box appeared for this case.
    const std::size_t before = driver.boxes().size();
    RunWizard(c.begin, {[&](CWnd& w) {
                c.reach(w);
                // Records the refusing page, so the Next that follows can be checked to leave it
                // in place.
                const UINT here = static_cast<CPropertySheet&>(w).GetActivePage()->m_nIDTemplate;
                EXPECT_EQ(Press(w, ID_WIZNEXT), here) << c.what << ": the page stays";
              }});
    ASSERT_EQ(driver.boxes().size(), before + 1) << c.what;
    EXPECT_TRUE(uistest::anyBoxHolds({driver.boxes().back()}, "Insufficient input to create a valid graph.")) << c.what;
    // A refusal opens no graph window.
    EXPECT_TRUE(CGraphDlg::OpenWindows().empty()) << c.what;
  }
}

// A normalisation value that is no number keeps the scaling page with the platform's message;
// the text stays as typed and nothing is graphed.
TEST_F(GraphPagesTest, ANormalisationThatIsNoNumberKeepsTheScalingPage) {
  RunWizard(0, {[&](CWnd& w) {
              EXPECT_EQ(mfc::userClick(Active(w).GetSafeHwnd(), IDC_RES_OPT_HIST_OBJECTIVE), "");
              EXPECT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_RES_OPT_HIST_SCALE));
              CWnd& scale = Active(w);
              EXPECT_EQ(mfc::userClick(scale.GetSafeHwnd(), IDC_RES_OPT_SCALE_VALUE), "");
              // The text is not a number, so the page's data exchange fails before the scaling is
              // stored.
              EXPECT_EQ(mfc::userSetText(scale.GetSafeHwnd(), IDC_RES_OPT_SCALE_NORMALIZATION, "two"), "");
              const std::size_t before = driver.boxes().size();
              EXPECT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_RES_OPT_HIST_SCALE));
              EXPECT_EQ(driver.boxes().size(), before + 1) << "the platform's message";
              EXPECT_EQ(Text(scale, IDC_RES_OPT_SCALE_NORMALIZATION), "two");
              // The stored normalisation keeps its starting 1.0; the bad text is never taken.
              EXPECT_EQ(pages_->scaling.m_dNormalization, 1.0);
            }});
  EXPECT_TRUE(CGraphDlg::OpenWindows().empty());
}

// The data pages' pictures, titles and prompts follow the choice; several constraints swap the
// variables list for the variable combo.
TEST_F(GraphPagesTest, PicturesTitlesAndTheVariableCombo) {
  // The history page opens on constraints, with its picture loaded and its list of two constraints
  // ticked.
  RunWizard(0, {[&](CWnd& w) {
              CWnd& page = Active(w);
              EXPECT_EQ(pages_->history.PictureId(), static_cast<UINT>(IDB_RES_OPT_HIST_CONSTRAINTS));
              EXPECT_TRUE(pages_->history.Picture().HasBitmap());
              EXPECT_EQ(pages_->history.m_list.GetCount(), 2) << "the constraints, ticked";
              EXPECT_TRUE(pages_->history.m_list.GetCheck(1));
              EXPECT_EQ(mfc::userClick(page.GetSafeHwnd(), IDC_RES_OPT_HIST_OBJECTIVE), "");
              EXPECT_EQ(pages_->history.PictureId(), static_cast<UINT>(IDB_RES_OPT_HIST_OBJECTIVE));
              // The objective has no list, so the list is disabled.
              EXPECT_FALSE(Enabled(page, IDC_RES_OPT_HIST_LIST));
              EXPECT_EQ(mfc::userClick(page.GetSafeHwnd(), IDC_RES_OPT_HIST_VARIABLES), "");
              EXPECT_EQ(pages_->history.PictureId(), static_cast<UINT>(IDB_RES_OPT_HIST_VARIABLES));
              // Back from the first graph page returns to the page added before them.
              EXPECT_EQ(Press(w, ID_WIZBACK), static_cast<UINT>(IDD_OPT_HISTORY)) << "Back: the begin page";
            }});
  for (int begin : {1, 2}) {
    const bool trend = begin == 2;
    RunWizard(begin, {[&](CWnd& w) {
                CWnd& data = Active(w);
                EXPECT_EQ(SheetTitle(w), trend ? "Results Wizard - Response Local Trend Data"
                                               : "Results Wizard - Response Sensitivity Data");
                EXPECT_EQ(Text(data, IDC_RES_OPT_PROMPT),
                          trend ? "Select the desired data with which to create a response local trend graph."
                                : "Select the desired data with which to create a response sensitivity bar chart.");
                // The constraint combo is enabled only while the single-constraint choice is
                // checked.
                EXPECT_FALSE(Enabled(data, IDC_RES_OPT_SENS_CONSTRAINT));
                EXPECT_EQ(mfc::userClick(data.GetSafeHwnd(), IDC_RES_OPT_SENS_SINGLE), "");
                EXPECT_TRUE(Enabled(data, IDC_RES_OPT_SENS_CONSTRAINT));
                EXPECT_FALSE(Enabled(data, IDC_RES_OPT_SENS_CONSTRAINTS));
                EXPECT_EQ(pages_->data.PictureId(), static_cast<UINT>(IDB_RES_OPT_SENS_CONSTRAINT));
                EXPECT_EQ(mfc::userClick(data.GetSafeHwnd(), IDC_RES_OPT_SENS_SEVERAL), "");
                EXPECT_TRUE(Enabled(data, IDC_RES_OPT_SENS_CONSTRAINTS));
                EXPECT_EQ(pages_->data.PictureId(), static_cast<UINT>(IDB_RES_OPT_SENS_CONSTRAINTS));
                EXPECT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_RES_OPT_SENS_VARIABLES));
                CWnd& vars = Active(w);
                EXPECT_EQ(SheetTitle(w), trend ? "Results Wizard - Response Local Trend Variables"
                                               : "Results Wizard - Response Sensitivity Variables");
                // After several constraints are chosen, the combo and its icon show, and the
                // variables list and its icon are hidden.
                EXPECT_TRUE(Visible(vars, IDC_RES_OPT_SENS_VARIABLE));
                EXPECT_TRUE(Visible(vars, IDC_RES_OPT_VARIABLE_ICON));
                EXPECT_FALSE(Visible(vars, IDC_RES_OPT_SENS_VARIABLES));
                EXPECT_FALSE(Visible(vars, IDC_RES_OPT_VARIABLES_ICON));
                EXPECT_EQ(pages_->variables.PictureId(), static_cast<UINT>(IDB_RES_OPT_SENS_VARIABLE));
                EXPECT_EQ(Press(w, ID_WIZBACK), static_cast<UINT>(IDD_RES_OPT_SENS_DATA));
                // `data` still refers to the same page object after Back, because the pages live
                // as long as the sheet.
                EXPECT_EQ(mfc::userClick(data.GetSafeHwnd(), IDC_RES_OPT_SENS_OBJECTIVE), "");
                EXPECT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_RES_OPT_SENS_VARIABLES));
                EXPECT_TRUE(Visible(vars, IDC_RES_OPT_SENS_VARIABLES));
                EXPECT_FALSE(Visible(vars, IDC_RES_OPT_SENS_VARIABLE));
                EXPECT_EQ(pages_->variables.PictureId(), static_cast<UINT>(IDB_RES_OPT_SENS_VARIABLES));
                EXPECT_EQ(Press(w, ID_WIZBACK), static_cast<UINT>(IDD_RES_OPT_SENS_DATA));
                // Two Backs: variables page to data page, then data page to the first page of the
                // sheet.
                EXPECT_EQ(Press(w, ID_WIZBACK), static_cast<UINT>(IDD_OPT_HISTORY));
              }});
  }
}

// Saving with the default name writes the begin choice's file in the current folder; a path that
// cannot be written is named in the engine's message and the page stays.
TEST_F(GraphPagesTest, TheReportGoesToTheDefaultFileOrIsRefusedByName) {
  // Indexed by begin: history, sensitivity, local trend.
  const char* names[] = {"History.txt", "Sensitivity.txt", "LocalTrend.txt"};
  for (int begin : {0, 1, 2}) {
    RunWizard(begin, {[&](CWnd& w) {
                // Defaults all the way. Next leaves the data page, sensitivity and trend need a
                // second Next for the variables page, and the last Next leaves scaling.
                Press(w, ID_WIZNEXT);
                if (begin > 0) Press(w, ID_WIZNEXT);
                Press(w, ID_WIZNEXT);
                CWnd& graph = Active(w);
                EXPECT_EQ(mfc::userClick(graph.GetSafeHwnd(), IDC_RES_OPT_FILE_CHOICE), "");
                // The default name has no folder, so it is written in the current folder, which
                // SetUp moved to dir_.
                EXPECT_EQ(Text(graph, IDC_RES_OPT_FILE), names[begin]);
                EXPECT_EQ(Text(graph, IDC_RES_OPT_HINT), "Click on \"Next >\" to create the file.");
                EXPECT_EQ(pages_->graph.PictureId(), static_cast<UINT>(IDB_RES_OPT_TEXT_FILE));
                EXPECT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_OPT_MORE_VARIABLES));
              }});
    EXPECT_TRUE(fs::exists(dir_.path() / names[begin])) << names[begin];
  }
  // The folder does not exist, so the report cannot be opened for writing.
  const std::string unwritable = (dir_.path() / "no such folder" / "History.txt").string();
  engineMessages.clear();
  // The previous routine is kept and restored after the wizard. A failed assertion inside a step
  // only leaves that lambda, so the restore still runs.
  const CaeMsgCall::Routine previous = CaeMsgCall::SetMsgRoutine(RecordEngineMessage);
  RunWizard(0, {[&](CWnd& w) {
              Press(w, ID_WIZNEXT);
              Press(w, ID_WIZNEXT);
              EXPECT_EQ(mfc::userClick(Active(w).GetSafeHwnd(), IDC_RES_OPT_FILE_CHOICE), "");
              EXPECT_EQ(mfc::userSetText(Active(w).GetSafeHwnd(), IDC_RES_OPT_FILE, unwritable), "");
              // A failed write keeps the graph page showing.
              EXPECT_EQ(Press(w, ID_WIZNEXT), static_cast<UINT>(IDD_RES_OPT_GRAPH));
            }});
  CaeMsgCall::SetMsgRoutine(previous);
  EXPECT_NE(engineMessages.find(unwritable), std::string::npos) << "the message names the file: " << engineMessages;
  // The failed write does not create the missing folder.
  EXPECT_FALSE(fs::exists(dir_.path() / "no such folder"));
}

}  // namespace
