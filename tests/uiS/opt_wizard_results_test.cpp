// The optimisation wizard's results step run in-process on scripted result sets: the exit page's
// report (exit message, design cycles, values at the last cycle, Concept volume and share), the
// choices the begin page offers, the update page's cycle list, a result set without data, which
// leaves the drawing only when the wizard finishes on it (every other way out keeps it), and the
// model shown before the Concept VRML page opened the run's shape, current again at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cadInterface/CadResources.h"
#include "explorer_fixture.h"
#include "fea/AnlModel.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCompletedDlg.h"
#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/optwizard/UIOptWizResPS.h"
#include "gui/optwizard/UIOptWizard.h"
#include "gui/optwizard/UIOptWizardKind.h"
#include "mfc/log.h"
#include "mfc/propsheet.h"
#include "mfc/render.h"
#include "mfc/user_actions.h"
#include "res/ResourceIds.h"
#include "results_view_fixture.h"
#include "test_env.h"

namespace {

using uistest::ExplorerTest;
using Step = uistest::ExplorerUser::Step;

std::string Text(CWnd& w, int id) {
  auto& sheet = dynamic_cast<CPropertySheet&>(w);
  CString text;
  sheet.GetActivePage()->GetDlgItemText(id, text);
  return static_cast<const char*>(text);
}

bool Enabled(CWnd& w, int id) {
  CWnd* control = dynamic_cast<CPropertySheet&>(w).GetActivePage()->GetDlgItem(id);
  return control && control->IsWindowEnabled();
}

std::vector<std::string> Lines(CWnd& w, int id) {
  auto* list = static_cast<CListBox*>(dynamic_cast<CPropertySheet&>(w).GetActivePage()->GetDlgItem(id));
  std::vector<std::string> lines;
  for (int i = 0; list && i < list->GetCount(); ++i) {
    CString line;
    list->GetText(i, line);
    lines.emplace_back(static_cast<const char*>(line));
  }
  return lines;
}

// A live (not erased) result set of the model by name.
bool Listed(OptModel& model, const char* name) {
  for (OptResultCase* set = model.FirstOptResultCase(1); set; set = model.NextOptResultCase())
    if (!set->IsMarkedAsErased() && std::string(set->Name().Text()) == name) return true;
  return false;
}

// A live simulation model of the drawing by name.
AnlModel* FindModel(AnlControl& control, const char* name) {
  for (AnlModel* model = control.FirstAnlModel(); model; model = control.NextAnlModel())
    if (!model->IsMarkedAsErased() && std::string(model->Name().Text()) == name) return model;
  return nullptr;
}

void Escape(CWnd& w) { w.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }
void Close(CWnd& w) { w.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }

class OptWizardResultsTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    resources_.emplace(1);
    UIOptResetWizardState();
  }
  void TearDown() override {
    UIResetOptWizardKind();
    resources_.reset();
    ExplorerTest::TearDown();
  }
  OptModel* Model(int kind) {
    OptModel* model = control.NewOptModel(CaeString(kind ? "Lighter" : "Shape"));
    model->Type(kind ? CaeOptConcept : CaeOptShape);
    control.SetCurrentOptModel(model);
    UISetOptWizardKind(kind);
    return model;
  }
  // A run that ended with `exit` after `cycles` cycles; the objective and one variable (x) go
  // through the values given per cycle (cycle 0 first).
  OptResultCase* Run(OptModel& model, const char* name, int exit, int cycles, std::vector<double> objective = {},
                     std::vector<double> variable = {}) {
    OptResultCase* set = model.NewOptResultCase(CaeString("job"), CaeString(name));
    set->SetExitCode(exit);
    set->SetExitMessage(CaeString("Converged."));
    set->NumCycles(cycles);
    set->SetHasHistory(cycles > 0);
    if (!objective.empty()) {
      OptResultData* record = set->NewObjective();
      for (size_t c = 0; c < objective.size(); ++c) record->SetValue(static_cast<int>(c), objective[c]);
    }
    if (!variable.empty()) {
      OptResultData* record = set->NewResVariable();
      record->SetName(CaeString("x"));
      for (size_t c = 0; c < variable.size(); ++c) record->SetValue(static_cast<int>(c), variable[c]);
    }
    return set;
  }
  void Queue(const std::vector<Step>& steps) {
    for (const Step& step : steps) driver.steps.push_back(step);
  }

  std::optional<ResourceSetter> resources_;
};

const auto Click = uistest::ClickStep;

// Showing or choosing a set without data changes nothing: only Finish removes it, with the second
// simulation model of its run; every other way out leaves the set, its model and the current set.
TEST_F(OptWizardResultsTest, AnEmptySetLeavesTheDrawingOnlyWhenTheWizardFinishesOnIt) {
  struct Row {
    const char* what;
    int kind, exit;
    std::vector<Step> leave;
    bool removed;
  };
  const Row rows[] = {
      {"shape exit 4, cancel", 0, 4, {Click(IDCANCEL)}, false},
      {"shape exit 4, escape", 0, 4, {Escape}, false},
      {"shape exit 4, close", 0, 4, {Close}, false},
      {"shape exit 4, back", 0, 4, {Click(ID_WIZBACK)}, false},
      {"shape exit 4, input ends", 0, 4, {}, false},
      {"shape exit 4, finish", 0, 4, {Click(ID_WIZFINISH)}, true},
      {"concept exit 5, cancel", 1, 5, {Click(IDCANCEL)}, false},
      {"concept exit 5, escape", 1, 5, {Escape}, false},
      {"concept exit 5, close", 1, 5, {Close}, false},
      {"concept exit 5, back", 1, 5, {Click(ID_WIZBACK)}, false},
      {"concept exit 5, input ends", 1, 5, {}, false},
      {"concept exit 5, finish", 1, 5, {Click(ID_WIZFINISH)}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OptModel* model = Model(row.kind);
    OptResultCase* empty = Run(*model, "Empty", row.exit, 0);
    empty->SetSecondAnlModel(control.NewAnlModel("Empty shape", AnlStress));
    bool listedWhileShown = false, finishOffered = false, nextOffered = true;
    std::string message;
    Queue({[&](CWnd& w) {
      listedWhileShown = Listed(*model, "Empty");
      message = Text(w, IDC_ORW_MESSAGE);
      finishOffered = w.GetDlgItem(ID_WIZFINISH)->IsWindowEnabled();
      nextOffered = w.GetDlgItem(ID_WIZNEXT)->IsWindowEnabled();
    }});
    Queue(row.leave);
    const int answer = UIOptWizardResults();
    EXPECT_TRUE(driver.steps.empty());
    driver.steps.clear();
    EXPECT_TRUE(listedWhileShown) << "shown, not yet removed";
    EXPECT_TRUE(finishOffered);
    EXPECT_FALSE(nextOffered) << "nothing to look at: only Finish";
    EXPECT_EQ(message, "Converged. There is no result data.");
    EXPECT_EQ(!Listed(*model, "Empty"), row.removed);
    EXPECT_EQ(FindModel(control, "Empty shape") == nullptr, row.removed) << "the run's second model";
    if (!row.removed) {
      EXPECT_EQ(model->CurrentOptResultCase(), empty) << "the set shown stays the current one";
    }
    EXPECT_EQ(answer, row.removed ? 0 : 1) << "whether something is left to show";
    if (AnlModel* left = FindModel(control, "Empty shape")) control.DeleteAnlModel(left);
  }
}

// The Concept VRML page shows the run's shape (its second simulation model); however the step
// ends, the model shown before is the current one again, or none when none was.
TEST_F(OptWizardResultsTest, TheStepEndsOnTheModelShownBeforeTheVrmlPage) {
  const uistest::ResultsDisplay display;  // the VRML page shows the run's shape in it
  AnlModel* plate = control.NewAnlModel("Plate", AnlStress);
  control.SetCurrentAnlModel(plate);
  OptModel* model = Model(1);
  OptResultCase* run = Run(*model, "Run", 1, 2, {10, 8, 6});
  AnlModel* shape = control.NewAnlModel("Run shape", AnlStress);
  run->SetSecondAnlModel(shape);
  const struct {
    const char* way;
    std::vector<Step> leave;
  } ways[] = {
      {"cancel", {Click(IDCANCEL)}},
      {"escape", {Escape}},
      {"close", {Close}},
      {"back twice", {Click(ID_WIZBACK), Click(ID_WIZBACK)}},
      {"input ends", {}},
  };
  for (AnlModel* before : {plate, static_cast<AnlModel*>(nullptr)}) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.way) + (before ? ", the plate shown before" : ", no model shown before"));
      if (before)
        control.SetCurrentAnlModel(before);
      else
        control.ClearCurrentAnlModel();
      AnlModel* shown = nullptr;
      Queue({Click(ID_WIZNEXT), [&](CWnd&) { shown = control.CurrentAnlModel(); }});
      Queue(way.leave);
      UIOptWizardResults();
      EXPECT_TRUE(driver.steps.empty());
      driver.steps.clear();
      EXPECT_EQ(shown, shape) << "the VRML page shows the run's shape";
      EXPECT_EQ(control.CurrentAnlModel(), before);
      EXPECT_TRUE(Listed(*model, "Run"));
    }
  }
}

TEST_F(OptWizardResultsTest, TheExitPageSaysHowTheRunEnded) {
  struct Row {
    const char* what;
    int kind, exit, cycles;
    bool sensitivity;
    std::vector<double> objective, variable;
    std::string message, objectiveText, percent;
    std::vector<std::string> variables;
  };
  const Row rows[] = {
      {"12 cycles, exit 1",
       0,
       1,
       12,
       false,
       {10, 9, 8, 7, 6, 5, 4, 3, 2, 1.5, 1.25, 1.125, 1.0625},
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.125},
       "Converged. Number of design cycles: 12.",
       "",
       "",
       {}},
      {"exit 3 says the message alone", 0, 3, 2, false, {}, {}, "Converged.", "", "", {}},
      {"only sensitivity",
       0,
       1,
       0,
       true,
       {},
       {},
       "Only sensitivity analysis was performed. There is no design cycle history data. ",
       "",
       "",
       {}},
      // The objective of a Concept run is its compliance (rising as material goes); the volume
      // comes from the volume record, 100 % to 60 % of the meshed 6, and its share is of the
      // part's volume, 7.5: 3.6 is 48 % of it.
      {"concept 100 to 60",
       1,
       1,
       2,
       false,
       {1.0, 1.3, 1.77},
       {},
       "Converged. Number of design cycles: 2.",
       "",
       " 48.0 %",
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OptModel* model = Model(row.kind);
    OptResultCase* set = Run(*model, row.what, row.exit, row.cycles, row.objective, row.variable);
    set->SetHasSensitivity(row.sensitivity);
    if (row.kind) {
      // A Concept set comes with its volume record; a run fills it.
      ASSERT_EQ(set->NumResultConstraint(), 1);
      OptResultData* volume = set->ResultConstraint(0);
      ASSERT_EQ(volume, UIOptConceptVolumeRecord(*set));
      for (int c = 0; c <= row.cycles; ++c) volume->SetValue(c, 1.0 - 0.2 * c);
      AnlModel* meshed = control.NewAnlModel("Results", AnlStress);
      AddTetrahedron(*AddMesh(meshed, "plate", "Steel"), 6.0);
      set->SetResultAnlModel(meshed);
      cad.partVolume = 7.5;
    }
    model->SetCurrentOptResultCase(set);
    std::string message, percent, volumeText;
    std::vector<std::string> variables;
    Queue({[&](CWnd& w) {
             message = Text(w, IDC_ORW_MESSAGE);
             if (row.kind) percent = Text(w, IDC_ORW_PERCENT);
             if (row.kind) volumeText = Text(w, IDC_ORW_VOLUME);
             variables = Lines(w, IDC_ORW_VARIABLES);
           },
           Click(IDCANCEL)});
    UIOptWizardResults();
    EXPECT_EQ(message, row.message);
    EXPECT_EQ(percent, row.percent);
    EXPECT_EQ(volumeText.substr(0, 8), row.kind ? " 3.6000 " : "") << "the compliance is no volume";
    if (!row.variable.empty()) {
      ASSERT_EQ(variables.size(), 1u);
      EXPECT_EQ(variables[0], "x  2.125 ") << "the value at the last cycle, 3 digits";
    }
    EXPECT_TRUE(Listed(*model, row.what)) << "Cancel keeps the set";
  }
}

// Only sensitivity: no history graph, no update, the bar chart chosen. With 3 cycles the update
// page lists the initial design and each cycle, the last chosen; without a result model the mesh
// box is cleared and disabled.
TEST_F(OptWizardResultsTest, TheBeginAndUpdatePagesOfferWhatTheSetHolds) {
  OptModel* model = Model(0);
  OptResultCase* sensitivityOnly = Run(*model, "Sens", 1, 0);
  sensitivityOnly->SetHasSensitivity(1);
  model->SetCurrentOptResultCase(sensitivityOnly);
  std::string enabled;
  bool sensitivityChosen = false;
  Queue({Click(ID_WIZNEXT),
         [&](CWnd& w) {
           for (int id : {IDC_ORW_HISTORY, IDC_ORW_SENSITIVITY, IDC_ORW_LOCAL_TREND, IDC_ORW_UPDATE})
             enabled += Enabled(w, id) ? '1' : '.';
           auto* button =
               static_cast<CButton*>(dynamic_cast<CPropertySheet&>(w).GetActivePage()->GetDlgItem(IDC_ORW_SENSITIVITY));
           sensitivityChosen = button && button->GetCheck() == BST_CHECKED;
         },
         Click(IDCANCEL)});
  UIOptWizardResults();
  EXPECT_EQ(enabled, ".11.");
  EXPECT_TRUE(sensitivityChosen);

  OptResultCase* three = Run(*model, "Three", 1, 3, {4, 3, 2, 1}, {1, 2, 3, 4});
  model->SetCurrentOptResultCase(three);
  std::vector<std::string> cycles;
  bool meshEnabled = true;
  std::string chosen;
  Queue({Click(ID_WIZNEXT), Click(IDC_ORW_UPDATE), Click(ID_WIZNEXT),
         [&](CWnd& w) {
           cycles = Lines(w, IDC_ORW_CYCLES);
           meshEnabled = Enabled(w, IDC_ORW_UPDATE_MESH);
           auto* list =
               static_cast<CListBox*>(dynamic_cast<CPropertySheet&>(w).GetActivePage()->GetDlgItem(IDC_ORW_CYCLES));
           CString line;
           if (list && list->GetCurSel() >= 0) list->GetText(list->GetCurSel(), line);
           chosen = static_cast<const char*>(line);
         },
         Click(IDCANCEL)});
  UIOptWizardResults();
  EXPECT_EQ(cycles, (std::vector<std::string>{"Initial design", "Design cycle 1", "Design cycle 2", "Design cycle 3"}));
  EXPECT_EQ(chosen, "Design cycle 3");
  EXPECT_FALSE(meshEnabled);
}

// The sheet is titled after the kind of run, opened again too, and its pages are named apart: the
// exit page alone is "Optimization Results" (it was titled "Problem Definition Wizard", and the
// begin page had the exit page's name).
TEST_F(OptWizardResultsTest, TheSheetIsTitledAfterTheRunsKindAndNamesItsPagesApart) {
  const struct {
    int kind;
    const char* title;
  } cases[] = {{0, "dialog \"Shape Optimization Results\"\n"}, {1, "dialog \"Concept Optimization Results\"\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    OptModel* model = Model(c.kind);
    model->SetCurrentOptResultCase(Run(*model, "Run", 1, 2, {3, 2, 1}));
    std::vector<std::string> shown(3);
    Queue({[&shown](CWnd& w) { shown[0] = mfc::renderWindow(w.m_hWnd); }, Click(ID_WIZNEXT),
           [&shown](CWnd& w) { shown[1] = mfc::renderWindow(w.m_hWnd); }, Click(IDCANCEL)});
    UIOptWizardResults();
    Queue({[&shown](CWnd& w) { shown[2] = mfc::renderWindow(w.m_hWnd); }, Click(IDCANCEL)});
    UIOptWizardResults();
    for (const std::string& window : shown) {
      EXPECT_EQ(window.rfind(c.title, 0), 0u) << window;
      const std::size_t tabs = window.find("IDC_SHEET_TABS");
      ASSERT_NE(tabs, std::string::npos) << window;
      const std::string strip = window.substr(tabs, window.find('\n', tabs) - tabs);
      EXPECT_EQ(kestrum::test::countOf(strip, "Optimization Results|"), 1) << strip;
    }
  }
}

// The exit page's info button shows the information icon.
TEST_F(OptWizardResultsTest, TheInfoButtonShowsTheInformationIcon) {
  OptModel* model = Model(0);
  model->SetCurrentOptResultCase(Run(*model, "Run", 1, 2, {3, 2, 1}));
  std::string shown;
  Queue({[&shown](CWnd& w) { shown = mfc::renderWindow(w.m_hWnd); }, Click(IDCANCEL)});
  UIOptWizardResults();
  EXPECT_TRUE(kestrum::test::has(shown, "button 1628 IDC_ORW_INFO \"?\" [icon 457]")) << shown;
}

// The step's sheet opens where it was last left, remembered under the begin page's entry.
TEST_F(OptWizardResultsTest, TheSheetOpensWhereItWasLastLeft) {
  UIResetSheetPositions();
  OptModel* model = Model(0);
  model->SetCurrentOptResultCase(Run(*model, "Run", 1, 2, {3, 2, 1}));
  Queue({[](CWnd& w) {
    w.SetWindowPos(nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    mfc::userClick(w.m_hWnd, IDCANCEL);
  }});
  UIOptWizardResults();
  RECT recorded{};
  ASSERT_TRUE(UISheetPosition(IDD_OPT_WIZ_RES_BEGIN, recorded));
  EXPECT_EQ(recorded.left, 100);
  EXPECT_EQ(recorded.top, 50);
  EXPECT_FALSE(UISheetPosition(IDD_OPT_WIZ_RES_EXIT, recorded));
  RECT opened{};
  Queue({[&opened](CWnd& w) {
    w.GetWindowRect(&opened);
    mfc::userClick(w.m_hWnd, IDCANCEL);
  }});
  UIOptWizardResults();
  EXPECT_EQ(opened.left, 100);
  EXPECT_EQ(opened.top, 50);
  UIResetSheetPositions();
}

// The info button asks for the help of the run's kind and exit code; Concept has none for 2 and 4.
TEST_F(OptWizardResultsTest, TheInfoButtonAsksForTheExitCodesHelp) {
  const struct {
    int kind, exit;
    const char* help;  // null: no help asked
  } cases[] = {
      {0, 1, "data 0x8000001d"}, {0, 4, "data 0x80000020"}, {0, 6, "data 0x80000022"},
      {1, 1, "data 0x80000024"}, {1, 2, nullptr},           {1, 6, "data 0x80000027"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " exit " + std::to_string(c.exit));
    OptModel* model = Model(c.kind);
    OptResultCase* set = Run(*model, "Run", c.exit, 2, {3, 2, 1});
    model->SetCurrentOptResultCase(set);
    bool asked = false, anyHelp = false;
    Queue({[&](CWnd& w) {
             mfc::clearLog();
             mfc::userClick(w.m_hWnd, IDC_ORW_INFO);
             for (const std::string& line : mfc::logLines()) {
               anyHelp = anyHelp || line.find("data 0x") != std::string::npos;
               asked = asked || (c.help && line.find(c.help) != std::string::npos);
             }
           },
           Click(IDCANCEL)});
    UIOptWizardResults();
    EXPECT_EQ(asked, c.help != nullptr);
    EXPECT_EQ(anyHelp, c.help != nullptr);
  }
}

// Where Next, Back and "&Yes" lead on a shape set with a history and sensitivities, by begin
// choice: into the choice's graph pages, from their graph page on to "More results?", and back
// the same way; the update choice goes to the update page. The graph page writes the graph of
// the wizard's set, and a second pass through "&Yes" gets the graph pages of its new choice.
TEST_F(OptWizardResultsTest, EachBeginChoiceRoutesThroughItsPagesAndBack) {
  enum : UINT {
    kBegin = IDD_OPT_WIZ_RES_BEGIN,
    kHistory = IDD_RES_OPT_HIST_DATA,
    kResponse = IDD_RES_OPT_SENS_DATA,
    kVariables = IDD_RES_OPT_SENS_VARIABLES,
    kScale = IDD_RES_OPT_HIST_SCALE,
    kGraph = IDD_RES_OPT_GRAPH,
    kMore = IDD_OPT_WIZ_RES_MORE,
    kUpdate = IDD_OPT_WIZ_RES_UPDATE,
  };
  struct Move {
    int control;  // a begin radio, Next, Back or "&Yes"
    UINT page;    // the page it leads to
  };
  struct Row {
    const char* what;
    std::vector<Move> moves;
    std::vector<std::string> reports;  // the default report name on each arrival at the graph page
  };
  const int next = ID_WIZNEXT, back = ID_WIZBACK;
  const Row rows[] = {
      {"history",
       {{IDC_ORW_HISTORY, kBegin},
        {next, kHistory},
        {next, kScale},
        {next, kGraph},
        {back, kScale},
        {back, kHistory},
        {back, kBegin},
        {next, kHistory},
        {next, kScale},
        {next, kGraph},
        {next, kMore},
        {back, kGraph},
        {next, kMore},
        {IDC_ORW_MORE_YES, kBegin}},
       {"History.txt", "History.txt", "History.txt"}},
      {"sensitivity",
       {{IDC_ORW_SENSITIVITY, kBegin},
        {next, kResponse},
        {next, kVariables},
        {next, kScale},
        {back, kVariables},
        {back, kResponse},
        {back, kBegin},
        {next, kResponse},
        {next, kVariables},
        {next, kScale},
        {next, kGraph},
        {next, kMore},
        {back, kGraph}},
       {"Sensitivity.txt", "Sensitivity.txt"}},
      {"local trend",
       {{IDC_ORW_LOCAL_TREND, kBegin},
        {next, kResponse},
        {next, kVariables},
        {next, kScale},
        {next, kGraph},
        {next, kMore},
        {back, kGraph},
        {back, kScale},
        {back, kVariables}},
       {"LocalTrend.txt", "LocalTrend.txt"}},
      {"update", {{IDC_ORW_UPDATE, kBegin}, {next, kUpdate}, {back, kBegin}, {next, kUpdate}}, {}},
      {"history, then sensitivity",
       {{IDC_ORW_HISTORY, kBegin},
        {next, kHistory},
        {next, kScale},
        {next, kGraph},
        {next, kMore},
        {IDC_ORW_MORE_YES, kBegin},
        {IDC_ORW_SENSITIVITY, kBegin},
        {next, kResponse},
        {next, kVariables},
        {next, kScale},
        {next, kGraph},
        {next, kMore},
        {back, kGraph}},
       {"History.txt", "Sensitivity.txt", "Sensitivity.txt"}},
  };
  const kestrum::test::TempDir dir;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OptModel* model = Model(0);
    OptResultCase* set = Run(*model, row.what, 1, 2, {3, 2, 1}, {1, 2, 3});
    set->SetHasSensitivity(1);
    for (int c = 0; c <= 2; ++c) set->Objective()->SetSensitivity(c, 0, 0.5 + c);
    model->SetCurrentOptResultCase(set);
    std::vector<UINT> reached;
    std::vector<std::string> reports;
    int graphs = 0, written = 0;
    Queue({[&](CWnd& w) {
             auto& sheet = dynamic_cast<CPropertySheet&>(w);
             EXPECT_EQ(mfc::userClick(w.m_hWnd, ID_WIZNEXT), "");
             for (const Move& move : row.moves) {
               // What a page needs before Next: something to graph, a file for the graph.
               const UINT on = sheet.GetActivePage()->m_nIDTemplate;
               if (move.control == ID_WIZNEXT && on == kHistory) {
                 EXPECT_EQ(mfc::userClick(w.m_hWnd, IDC_RES_OPT_HIST_OBJECTIVE), "");
               }
               if (move.control == ID_WIZNEXT && on == kVariables) {
                 EXPECT_EQ(mfc::userCheckEntry(w.m_hWnd, IDC_RES_OPT_SENS_VARIABLES, "x", true), "");
               }
               const std::filesystem::path file = dir.path() / (std::to_string(graphs) + ".txt");
               if (move.control == ID_WIZNEXT && on == kGraph) {
                 EXPECT_EQ(mfc::userClick(w.m_hWnd, IDC_RES_OPT_FILE_CHOICE), "");
                 EXPECT_EQ(mfc::userSetText(w.m_hWnd, IDC_RES_OPT_FILE, file.string()), "");
               }
               EXPECT_EQ(mfc::userClick(w.m_hWnd, move.control), "");
               reached.push_back(sheet.GetActivePage()->m_nIDTemplate);
               if (on == kGraph && reached.back() == kMore) {
                 ++graphs;
                 written += kestrum::test::readFile(file).find("Objective") != std::string::npos ? 1 : 0;
               }
               if (reached.back() == kGraph && on != kGraph) reports.push_back(Text(w, IDC_RES_OPT_FILE));
             }
           },
           Click(IDCANCEL)});
    UIOptWizardResults();
    EXPECT_TRUE(driver.steps.empty());
    driver.steps.clear();
    std::vector<UINT> expected;
    for (const Move& move : row.moves) expected.push_back(move.page);
    EXPECT_EQ(reached, expected);
    EXPECT_EQ(reports, row.reports);
    EXPECT_EQ(written, static_cast<int>(std::count(expected.begin(), expected.end(), kMore)))
        << "each graph written from the wizard's set";
  }
}

// Back on the exit page another run is chosen: the graph pages list that run's names, not those of
// the run they showed before.
TEST_F(OptWizardResultsTest, TheGraphPagesListTheNamesOfTheRunChosenLast) {
  OptModel* model = Model(0);
  OptResultCase* first = Run(*model, "First", 1, 2, {3, 2, 1}, {1, 2, 3});
  OptResultCase* second = Run(*model, "Second", 1, 2, {3, 2, 1}, {4, 5, 6});
  second->ResultVariable(0)->SetName(CaeString("y"));
  for (OptResultCase* set : {first, second}) set->SetHasSensitivity(1);
  model->SetCurrentOptResultCase(first);
  std::vector<std::string> history[2], variables[2];
  Queue({[&](CWnd& w) {
           auto click = [&](int id) { EXPECT_EQ(mfc::userClick(w.m_hWnd, id), "") << id; };
           for (int pass = 0; pass < 2; ++pass) {
             if (pass == 1) {
               EXPECT_EQ(mfc::userSelect(w.m_hWnd, IDC_ORW_SETS, "Second"), "");
             }
             click(ID_WIZNEXT);
             click(IDC_ORW_HISTORY);
             click(ID_WIZNEXT);
             if (pass == 0) click(IDC_RES_OPT_HIST_VARIABLES);
             history[pass] = Lines(w, IDC_RES_OPT_HIST_LIST);
             click(ID_WIZBACK);
             click(IDC_ORW_SENSITIVITY);
             click(ID_WIZNEXT);
             click(ID_WIZNEXT);
             variables[pass] = Lines(w, IDC_RES_OPT_SENS_VARIABLES);
             for (int i = 0; i < 3; ++i) click(ID_WIZBACK);
           }
         },
         Click(IDCANCEL)});
  UIOptWizardResults();
  EXPECT_TRUE(driver.steps.empty());
  driver.steps.clear();
  EXPECT_EQ(history[0], std::vector<std::string>{"x"});
  EXPECT_EQ(history[1], std::vector<std::string>{"y"});
  EXPECT_EQ(variables[0], std::vector<std::string>{"x"});
  EXPECT_EQ(variables[1], std::vector<std::string>{"y"});
}

}  // namespace
