// A finished optimisation run kept, discarded or applied: the completed dialog's state by exit
// code, what its OK (and nothing else) does, the design cycle written to the part with the mesh
// question answered each way, and the Update Model dialog's cycles.
#include <gtest/gtest.h>

#include <filesystem>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "amg/CaeGraph.h"
#include "amg/CaeMsgCall.h"
#include "cadInterface/CadResources.h"
#include "chart/chart.h"
#include "explorer_fixture.h"
#include "fea/AmgMesh.h"
#include "fea/AnlModel.h"
#include "fea/CaeElem.h"
#include "fea/FerResult.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptCompletedDlg.h"
#include "gui/dialogs/optimization/UIOptResultGraphs.h"
#include "gui/dialogs/optimization/UIOptResults.h"
#include "gui/dialogs/optimization/UIOptSubmit.h"
#include "gui/dialogs/results/UIResTabPS.h"
#include "gui/dialogs/units/UISetupState.h"
#include "gui/graph2d/UIGraphDlg.h"
#include "mfc/propsheet.h"
#include "mfc/user_actions.h"
#include "res/ResourceIds.h"
#include "results_view_fixture.h"
#include "test_env.h"

namespace {

// Collects the text of every engine message while RecordEngineMessage is the installed routine;
// the report test clears it before each case and then searches it for the file name.
std::string engineMessages;
// Appends each message's text in arrival order and ignores the integer argument, so one string can
// hold several messages.
void RecordEngineMessage(int, const CaeString& text) { engineMessages += text.Text(); }

using uistest::ExplorerCad;
using uistest::ExplorerTest;

// The part's side: the values each write found on the live variables, the update modes, the
// meshes remade; a write may be refused (a part that cannot be built) or throw.
class ResultsCad : public ExplorerCad {
 public:
  // The throw is checked before the refusal and before anything is recorded, so a throwing write
  // leaves written unchanged. A successful write snapshots the InitialValue of every variable in
  // the shared list, in list order (T then W), and ignores its argument. It therefore records what
  // the live variables hold at the moment of the call.
  bool SetDesignVariableValues(OptVariable*) override {
    if (throwOnWrite) throw std::runtime_error("the modeller failed");
    if (refuseWrite) return false;
    // Dereferences variables without a check; SetUp points it at the fixture's list before any
    // test can write.
    std::vector<double> values;
    for (OptVariable* v : *variables) values.push_back(v->InitialValue());
    written.push_back(values);
    return true;
  }
  // Keeps every mode in call order, so a test can see both the mode set before a write and the
  // reset after it, e.g. {2, 0}.
  void SetDocControl(int mode) override { modes.push_back(mode); }
  // Stores the last value and then forwards to the base class, so the base behaviour still runs.
  void ShowResultsWindow(int show) override {
    resultsWindow = show;
    ExplorerCad::ShowResultsWindow(show);
  }
  // Build never resets this, so -1 can only mean the window has not been shown or hidden since the
  // fixture was made.
  int resultsWindow = -1;  // the last shown (1) or hidden (0)
  // Counts the remeshes and always reports success; the mesh pointer is left as it is.
  bool UpdateMesh(AmgMesh*&) override {
    ++meshesRemade;
    return true;
  }
  std::vector<OptVariable*>* variables = nullptr;
  bool refuseWrite = false;
  bool throwOnWrite = false;
  std::vector<std::vector<double>> written;
  std::vector<int> modes;
  int meshesRemade = 0;
};

// Two design variables T and W at 1 and 2; a run "A1" of three cycles (T 1->4, W 2->5) whose result
// model holds its model-shape set "A1" and another run's "BA1"; a second model with results.
class OptResultsTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    // Installed for the whole test and reset in TearDown before the base tear-down runs.
    resources_.emplace(1);
    opt = control.NewOptModel(CaeString("Study"));
    control.SetCurrentOptModel(opt);
    // The variables are made once per test; Build only renames them and resets their values, so
    // the pointers stay valid for the whole test.
    for (const char* name : {"T", "W"}) variables.push_back(control.NewOptVariable(CaeString(name)));
    // Must be set before the first write, because SetDesignVariableValues reads this list.
    resultsCad.variables = &variables;
    working = control.NewAnlModel("Working", AnlStress);
    Build();
  }
  // A fresh run, result model and second model; the variables back at 1 and 2.
  void Build() {
    // Each case may rename W or overwrite values, so both are put back before the next case. The
    // CAD's recordings and the queued answers are cleared so that each case counts only its own
    // writes, modes and remeshes.
    variables[0]->Name(CaeString("T"));
    variables[0]->InitialValue(1.0);
    variables[1]->Name(CaeString("W"));
    variables[1]->InitialValue(2.0);
    resultsCad.written.clear();
    resultsCad.modes.clear();
    resultsCad.meshesRemade = 0;
    resultsCad.refuseWrite = resultsCad.throwOnWrite = false;
    driver.answers.clear();
    // Working is made current so tests can check that the code under test puts it back, whatever
    // models it switches to.
    control.SetCurrentAnlModel(working);
    resultModel = control.NewAnlModel("Results", AnlStress);
    AddMesh(resultModel, "plate", "Steel");
    // Both sets are model-shape sets. "BA1" ends with the run's name "A1", so only a whole-name
    // match picks the run's own set.
    for (const char* name : {"A1", "BA1"}) resultModel->NewResultSet(CaeString(name))->SetModelShape(1);
    second = control.NewAnlModel("Second", AnlStress);
    second->NewResultSet(CaeString("Static"));
    // A new run is made on every Build; the earlier run's models are not reused.
    run = Keep(new OptResultCase(CaeString("A1")));
    run->SetOwner(opt);
    run->SetResultAnlModel(resultModel);
    run->SetSecondAnlModel(second);
    OptResultData* objective = run->NewObjective();
    objective->unitText = CaeString("kg");
    // Cycles 0 to 3 inclusive give four values per record: the objective 10, 9, 8, 7; T 1, 2, 3,
    // 4; W 2, 3, 4, 5. Cycle 0 is the initial design.
    for (int cycle = 0; cycle <= kCycles; ++cycle) {
      objective->SetValue(cycle, 10.0 - cycle);
      // Record(i) creates the variable records on first use, so this loop also builds records T
      // and W in order.
      for (int i = 0; i < 2; ++i) Record(i)->SetValue(cycle, variables[i]->InitialValue() + cycle);
    }
    run->NumCycles(kCycles);
    run->SetHasHistory(1);
    run->SetInitialized(1);
    // Exit code 1 with history and initialisation set is the default finished run; the tests
    // change these per case.
    run->SetExitCode(1);
    run->SetExitMessage(CaeString("Converged."));
  }
  void TearDown() override {
    // Every queued step must have been consumed by a window; a leftover step means the expected
    // dialog never appeared.
    EXPECT_TRUE(driver.steps.empty()) << "a window the test drives never opened";
    resources_.reset();
    ExplorerTest::TearDown();
  }
  // Adds records until index i exists. Each new record is named after the variable at its own
  // position, which is the count minus one right after creation; e.g. Record(1) on an empty run
  // makes T and then W.
  OptResultData* Record(int i) {
    while (run->NumResultVariable() <= i) {
      OptResultData* record = run->NewResVariable();
      record->Name(variables[run->NumResultVariable() - 1]->Name());
    }
    return run->ResultVariable(i);
  }
  // The live values as T and W, i.e. whatever the last write or apply left behind.
  std::vector<double> Values() const { return {variables[0]->InitialValue(), variables[1]->InitialValue()}; }
  // Null and erased sets are skipped, so a set that is only marked as erased counts as removed.
  std::vector<std::string> LiveSets(AnlModel* model) const {
    std::vector<std::string> names;
    for (int i = 0; i < model->NumResultSets(); ++i)
      if (FerResultSet* set = model->GetResultSet(i); set && !set->IsMarkedAsErased())
        names.emplace_back(set->Name().Text());
    return names;
  }
  // True when the second model is marked erased or no longer appears among the models at all;
  // false only if it is listed and not erased.
  bool SecondDeleted() {
    for (AnlModel* m = control.FirstAnlModel(); m; m = control.NextAnlModel())
      if (m == second) return m->IsMarkedAsErased();
    return true;
  }
  // Queues a step for the next window the driver sees; steps run in the order they were queued.
  void Then(std::function<void(CWnd&)> step) { driver.steps.push_back(std::move(step)); }
  static bool Enabled(CWnd& window, int id) {
    // A control that does not exist counts as disabled, so a dialog that lacks a radio still
    // matches a false expectation.
    return window.GetDlgItem(id) && window.GetDlgItem(id)->IsWindowEnabled();
  }
  // Casts without a null check, so the control must exist.
  static bool Checked(CWnd& window, int id) { return static_cast<CButton*>(window.GetDlgItem(id))->GetCheck() != 0; }
  static std::string Text(CWnd& window, int id) {
    CString text;
    window.GetDlgItemText(id, text);
    return static_cast<const char*>(text);
  }
  // Reads the list box entries top to bottom.
  static std::vector<std::string> Lines(CWnd& window, int id) {
    auto* list = static_cast<CListBox*>(window.GetDlgItem(id));
    std::vector<std::string> lines;
    for (int i = 0; i < list->GetCount(); ++i) {
      CString line;
      list->GetText(i, line);
      lines.emplace_back(static_cast<const char*>(line));
    }
    return lines;
  }

  static constexpr int kCycles = 3;
  std::optional<ResourceSetter> resources_;
  ResultsCad resultsCad;  // made after the fixture's CAD: the current interface while the test runs
  OptModel* opt = nullptr;
  std::vector<OptVariable*> variables;
  AnlModel* working = nullptr;
  AnlModel* resultModel = nullptr;
  AnlModel* second = nullptr;
  OptResultCase* run = nullptr;
};

// Preset action and offered radios by exit code, with a choice; a Concept run offers no update
// and keeps its results preset when the engine asks for "update and discard".
TEST_F(OptResultsTest, TheCompletedDialogPresetsTheActionByExitCode) {
  struct Case {
    CaeOptType kind;
    int exitCode;
    // Only radios that exist in the dialog are compared against this index.
    int action;  // 0 keep, 1 discard, 2 update and discard
    bool keep, discard, update, valuesShown;
  };
  // For a Shape run, exit 4 presets update-and-discard with all three radios on. Exits 0, 5, 6 and
  // 7 leave only Discard enabled, and 5 and 6 also preset it. A Concept run at exit 4 presets Keep
  // and disables Update.
  const Case cases[] = {
      {CaeOptShape, 0, 0, false, true, false, false},   {CaeOptShape, 1, 0, true, true, true, true},
      {CaeOptShape, 3, 0, true, true, true, true},      {CaeOptShape, 4, 2, true, true, true, true},
      {CaeOptShape, 5, 1, false, true, false, false},   {CaeOptShape, 6, 1, false, true, false, false},
      {CaeOptShape, 7, 0, false, true, false, false},   {CaeOptConcept, 4, 0, true, true, false, true},
      {CaeOptConcept, 6, 1, false, true, false, false},
  };
  for (const Case& c : cases) {
    opt->Type(c.kind);
    run->SetExitCode(c.exitCode);
    const int ids[] = {IDC_OPT_DONE_KEEP, IDC_OPT_DONE_DISCARD, IDC_OPT_DONE_UPDATE};
    // The step captures the case by reference; this is safe because it runs inside the
    // UIOptCompleted call of the same iteration.
    Then([&](CWnd& w) {
      for (int a = 0; a < 3; ++a)
        if (w.GetDlgItem(ids[a])) {
          EXPECT_EQ(Checked(w, ids[a]), a == c.action) << "exit " << c.exitCode << " radio " << a;
        }
      EXPECT_EQ(Enabled(w, IDC_OPT_DONE_KEEP), c.keep) << "exit " << c.exitCode;
      EXPECT_EQ(Enabled(w, IDC_OPT_DONE_DISCARD), c.discard) << "exit " << c.exitCode;
      EXPECT_EQ(Enabled(w, IDC_OPT_DONE_UPDATE), c.update) << "exit " << c.exitCode;
      if (c.kind == CaeOptShape) {
        EXPECT_EQ(Enabled(w, IDC_OPT_DONE_VARIABLES), c.valuesShown) << "exit " << c.exitCode;
      }
      // Cancel (Esc) closes the dialog without carrying out the preset action.
      EXPECT_EQ(mfc::userClick(w.GetSafeHwnd(), IDCANCEL), "");
    });
    // A return of 1 means the results are kept.
    EXPECT_EQ(UIOptCompleted(run, 1), 1) << "Esc keeps the results, exit " << c.exitCode;
  }
  run->SetExitCode(5);
  // No step is queued, so the dialog meets the end of the driver's input.
  EXPECT_EQ(UIOptCompleted(run, 1), 1) << "the end of the input keeps a run whose preset is Discard";
  // None of the dialogs in this test wrote the part, removed a set or deleted the second model.
  EXPECT_TRUE(resultsCad.written.empty());
  EXPECT_EQ(LiveSets(resultModel), (std::vector<std::string>{"A1", "BA1"}));
  EXPECT_FALSE(SecondDeleted());
}

TEST_F(OptResultsTest, TheCompletedDialogShowsTheFinalCycleAndTheRunsMessage) {
  // Exit 2 is not in the previous table; the second argument 0 opens the dialog only to inform, as
  // the final expectation checks.
  run->SetExitCode(2);
  // The largest constraint value over its bound, a fraction: shown in per cent, with its sign.
  run->NewMaxConstraint()->SetValue(kCycles, -0.003);
  Then([&](CWnd& w) {
    // The run's exit message followed by the cycle count, 3.
    EXPECT_EQ(Text(w, IDC_OPT_DONE_MESSAGE), "Converged. Number of design cycles: 3.");
    // -0.003 as a percentage is -0.3, printed with two decimals and a leading space.
    EXPECT_EQ(Text(w, IDC_OPT_DONE_MAX_CONSTRAINT), " -0.30 %");
    // The objective at the final cycle: 10 - 3 = 7, printed with its unit.
    EXPECT_EQ(Text(w, IDC_OPT_DONE_OBJECTIVE), " 7.00 kg");
    EXPECT_EQ(Text(w, IDC_OPT_DONE_NAME), " A1");
    // The final values: T 1 + 3 = 4 and W 2 + 3 = 5, each to three decimals.
    EXPECT_EQ(Lines(w, IDC_OPT_DONE_VARIABLES), (std::vector<std::string>{"T  4.000 ", "W  5.000 "}));
    mfc::userClick(w.GetSafeHwnd(), IDOK);
  });
  EXPECT_EQ(UIOptCompleted(run, 0), 1) << "an informing dialog keeps the results";
  // A Concept run: its volume record holds the fraction of the result model's meshed volume (one
  // tetrahedron of 6); its objective, the compliance, is no volume. Its percentage is of the
  // part's volume, 7.5 as the CAD measures it: 0.6 x 6 = 3.6 is 48 % of it. Without a part volume
  // no percentage is shown, the volume still.
  opt->Type(CaeOptConcept);
  // The Concept volume is found as a constraint record carrying this fixed name.
  OptResultData* volume = run->NewResConstraint();
  volume->Name(CaeString(kOptConceptVolumeName));
  // The cycle 0 value 0.5 is not shown; only the final cycle's 0.6 is used.
  volume->SetValue(0, 0.5);
  volume->SetValue(kCycles, 0.6);
  ASSERT_EQ(resultModel->LiveMeshes().size(), 1u);
  AddTetrahedron(*resultModel->LiveMeshes()[0], 6.0);
  const struct {
    double partVolume;
    const char* percent;
  } parts[] = {{7.5, " 48.0 %"}, {0.0, ""}};
  for (const auto& part : parts) {
    SCOPED_TRACE(part.partVolume);
    // Set before the dialog opens, since the dialog reads the part volume from the CAD.
    resultsCad.partVolume = part.partVolume;
    Then([&](CWnd& w) {
      EXPECT_EQ(Text(w, IDC_OPT_DONE_PERCENT), part.percent);
      EXPECT_EQ(Text(w, IDC_OPT_DONE_VOLUME).substr(0, 8), " 3.6000 ") << "the volume to 5 digits";
      // In this informing Concept dialog the OK button is captioned Close.
      EXPECT_EQ(Text(w, IDOK), "Close");
      mfc::userClick(w.GetSafeHwnd(), IDOK);
    });
    EXPECT_EQ(UIOptCompleted(run, 0), 1);
  }
}

// OK carries out the action: discard removes the run's own model-shape set (not "BA1") and the
// second model; update and discard writes the last cycle first.
TEST_F(OptResultsTest, OkCarriesOutTheChosenAction) {
  struct Case {
    int exitCode;
    // A radio click made before OK overrides the preset.
    int click;  // radio pressed before OK, 0 none
    int answer;
    std::vector<double> values;
    std::vector<std::string> sets;
  };
  // Exit 1 presets Keep and changes nothing. Pressing Discard removes only "A1" and the second
  // model, leaves the values as they were, and returns 0. Exit 4 presets update-and-discard: the
  // final cycle 4, 5 is written, both sets go, and the call returns 0.
  const Case cases[] = {
      {1, 0, 1, {1, 2}, {"A1", "BA1"}},
      {1, IDC_OPT_DONE_DISCARD, 0, {1, 2}, {"BA1"}},
      {4, 0, 0, {4, 5}, {}},
  };
  for (const Case& c : cases) {
    // A fresh run and fresh models for each case, since a discard erases the models the next case
    // would need.
    Build();
    run->SetExitCode(c.exitCode);
    Then([&](CWnd& w) {
      if (c.click) {
        EXPECT_EQ(mfc::userClick(w.GetSafeHwnd(), c.click), "");
      }
      EXPECT_EQ(mfc::userClick(w.GetSafeHwnd(), IDOK), "");
    });
    EXPECT_EQ(UIOptCompleted(run, 1), c.answer) << "exit " << c.exitCode;
    EXPECT_EQ(Values(), c.values) << "exit " << c.exitCode;
    EXPECT_EQ(LiveSets(resultModel), c.sets) << "exit " << c.exitCode;
    // The second model is deleted exactly when the dialog reports the run as gone (0).
    EXPECT_EQ(SecondDeleted(), c.answer == 0) << "exit " << c.exitCode;
  }
}

// A part that cannot be built with the final cycle keeps everything, and the dialog's caller
// keeps the run.
TEST_F(OptResultsTest, AnUpdateThatDidNotHappenKeepsTheRun) {
  run->SetExitCode(4);
  // The CAD rejects the write, so the update step fails before any discard.
  resultsCad.refuseWrite = true;
  Then([&](CWnd& w) { mfc::userClick(w.GetSafeHwnd(), IDOK); });
  EXPECT_EQ(UIOptCompleted(run, 1), 1);
  EXPECT_EQ(Values(), (std::vector<double>{1, 2}));
  EXPECT_EQ(LiveSets(resultModel), (std::vector<std::string>{"A1", "BA1"}));
  EXPECT_FALSE(SecondDeleted());
  // The mesh is not remade after a write that did not happen.
  EXPECT_EQ(resultsCad.meshesRemade, 0);
}

TEST_F(OptResultsTest, ApplyingACycleAnswersTheMeshQuestionAndMissingVariables) {
  struct Case {
    const char* what;
    int mode;
    // Answers queued for the message boxes, taken in order.
    std::vector<int> answers;
    // Renaming W leaves the run's record W with no live variable of that name.
    bool removeW;
    int applied;
    std::vector<double> values;
    std::vector<std::string> sets;
    int meshes;
  };
  // Cycle 2 gives T 1 + 2 = 3 and W 2 + 2 = 4. Mode 0 writes only the variables. Mode 1 asks about
  // the mesh: Yes remakes it and both sets go, No keeps them, and Cancel writes nothing and
  // returns 0. Mode 2 remeshes without asking. With W missing, Yes writes T alone (3, with W still
  // 2) and No stops.
  const Case cases[] = {
      {"variables only", 0, {}, false, 1, {3, 4}, {"A1", "BA1"}, 0},
      {"mesh, Yes", 1, {IDYES}, false, 1, {3, 4}, {}, 1},
      {"mesh, No", 1, {IDNO}, false, 1, {3, 4}, {"A1", "BA1"}, 0},
      {"mesh, Cancel", 1, {IDCANCEL}, false, 0, {1, 2}, {"A1", "BA1"}, 0},
      {"mesh without asking", 2, {}, false, 1, {3, 4}, {}, 1},
      {"W deleted, go on", 2, {IDYES}, true, 1, {3, 2}, {}, 1},
      {"W deleted, stop", 2, {IDNO}, true, 0, {1, 2}, {"A1", "BA1"}, 0},
  };
  for (const Case& c : cases) {
    Build();
    if (c.removeW) variables[1]->Name(CaeString("Renamed"));
    // Queued before the call, because the boxes open inside UIOptApplyDesignCycle.
    for (int answer : c.answers) driver.answer(answer);
    EXPECT_EQ(UIOptApplyDesignCycle(run, 2, c.mode), c.applied) << c.what;
    EXPECT_EQ(Values(), c.values) << c.what;
    EXPECT_EQ(LiveSets(resultModel), c.sets) << c.what;
    EXPECT_EQ(resultsCad.meshesRemade, c.meshes) << c.what;
    EXPECT_EQ(control.CurrentAnlModel(), working) << c.what << ": the current model is as before";
    // All answers consumed proves the number of questions asked matches the case.
    EXPECT_TRUE(driver.answers.empty()) << c.what;
    if (c.removeW) {
      EXPECT_TRUE(uistest::anyBoxHolds(driver.boxes(), "The design variable W was not found.")) << c.what;
    }
  }
  // Cycle 0 holds 1 and 2, the values the variables already have, so applying it leaves them
  // unchanged.
  Build();
  EXPECT_EQ(UIOptApplyDesignCycle(run, 0, 0), 1);
  EXPECT_EQ(Values(), (std::vector<double>{1, 2})) << "cycle 0 is the initial design";
}

TEST_F(OptResultsTest, TheUpdateModeIsResetWhenTheWriteThrows) {
  // The write throws before it records anything.
  resultsCad.throwOnWrite = true;
  EXPECT_THROW(UIOptApplyDesignCycle(run, 3, 2), std::runtime_error);
  // Mode 2 is set for the write and 0 is set again although the write threw, so the update mode is
  // not left on.
  EXPECT_EQ(resultsCad.modes, (std::vector<int>{2, 0}));
  EXPECT_EQ(Values(), (std::vector<double>{1, 2}));
  // The current model is put back on the throwing path as well.
  EXPECT_EQ(control.CurrentAnlModel(), working);
}

TEST_F(OptResultsTest, TheShapeSetIsTheOneOfTheRunsWholeName) {
  // The run is named "A1", so its own model-shape set is found.
  EXPECT_EQ(std::string(UIOptFindShapeResultSet(run)->Name().Text()), "A1");
  run->SetName(CaeString("1"));
  // With the run renamed "1", neither set's whole name matches, although both end with it.
  EXPECT_EQ(UIOptFindShapeResultSet(run), nullptr) << "\"A1\" and \"BA1\" only end with it";
  run->SetResultAnlModel(nullptr);
  // Without a result model there is no set to search.
  EXPECT_EQ(UIOptFindShapeResultSet(run), nullptr);
}

TEST_F(OptResultsTest, UpdateModelListsTheCyclesAndAppliesTheChosenOne) {
  opt->SetCurrentOptResultCase(run);
  // The list holds one line for the initial design plus one per cycle up to NumCycles. The value
  // list starts on the final cycle (4, 5) and follows the selection to cycle 1 (2, 3).
  Then([&](CWnd& w) {
    EXPECT_EQ(Lines(w, IDC_OPT_UPDATE_CYCLES),
              (std::vector<std::string>{"Initial design", "Design cycle 1", "Design cycle 2", "Design cycle 3"}));
    EXPECT_EQ(Lines(w, IDC_OPT_DONE_VARIABLES), (std::vector<std::string>{"T  4.000 ", "W  5.000 "}));
    EXPECT_EQ(mfc::userSelect(w.GetSafeHwnd(), IDC_OPT_UPDATE_CYCLES, "Design cycle 1"), "");
    EXPECT_EQ(Lines(w, IDC_OPT_DONE_VARIABLES), (std::vector<std::string>{"T  2.000 ", "W  3.000 "}));
    EXPECT_TRUE(Enabled(w, IDC_OPT_UPDATE_MESH));
    mfc::userClick(w.GetSafeHwnd(), IDOK);
  });
  // OK writes the selected cycle 1: T 2 and W 3.
  EXPECT_EQ(UIOptUpdateModel(), 1);
  EXPECT_EQ(Values(), (std::vector<double>{2, 3}));
  EXPECT_EQ(LiveSets(resultModel), (std::vector<std::string>{"A1", "BA1"})) << "mesh left unticked";
  // Without a result model the mesh box is off and disabled; Cancel writes nothing.
  run->SetResultAnlModel(nullptr);
  Then([&](CWnd& w) {
    EXPECT_FALSE(Enabled(w, IDC_OPT_UPDATE_MESH));
    EXPECT_FALSE(Checked(w, IDC_OPT_UPDATE_MESH));
    mfc::userClick(w.GetSafeHwnd(), IDCANCEL);
  });
  // Cancel returns 0, and the values written by the first dialog remain.
  EXPECT_EQ(UIOptUpdateModel(), 0);
  EXPECT_EQ(Values(), (std::vector<double>{2, 3}));
}

TEST_F(OptResultsTest, UpdateModelRefusesRunsWithoutCycles) {
  struct Case {
    int initialized, cycles;
    const char* message;
  };
  // Each refusal has its own message: not initialised, or initialised with zero cycles.
  const Case cases[] = {
      {0, 3, "has not been initialized."},
      {1, 0, "does not have design cycle history data."},
  };
  opt->SetCurrentOptResultCase(run);
  for (const Case& c : cases) {
    run->SetInitialized(c.initialized);
    run->NumCycles(c.cycles);
    // Each refusal returns 0 without opening the dialog; no step is queued for it.
    EXPECT_EQ(UIOptUpdateModel(), 0);
    EXPECT_TRUE(uistest::anyBoxHolds(driver.boxes(), c.message)) << c.message;
  }
  // Neither refusal wrote the part.
  EXPECT_EQ(Values(), (std::vector<double>{1, 2}));
  // With no current run and no current model the call still returns 0.
  opt->SetCurrentOptResultCase(nullptr);
  control.SetCurrentOptModel(nullptr);
  EXPECT_EQ(UIOptUpdateModel(), 0);
}

// The remembered choices start as the pages' defaults: history on the constraints, a Concept
// history on the unscaled objective.
TEST_F(OptResultsTest, ResetGraphStateGivesThePagesDefaults) {
  struct Case {
    int type;
    int historyData, historyScaling;
  };
  // Type 0 resets the history page to data 2 and scaling 0; type 1 (Concept) resets it to data 0
  // and scaling 0.
  const Case cases[] = {{0, 2, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    // Each remembered field is dirtied first, so the expectations prove the reset actually rewrote
    // it.
    UIOptGraphState(kOptSensitivityPage).marks = {3};
    UIOptGraphState(kOptHistoryPage).scaling = 3;
    UIOptGraphState(kOptLocalTrendPage).normalization = 7.0;
    // The page index is returned by reference, so the test can set it directly.
    UIOptGraphPageIndex() = 2;
    UIOptResetGraphState(c.type);
    EXPECT_EQ(UIOptGraphState(kOptHistoryPage).data, c.historyData) << "type " << c.type;
    EXPECT_EQ(UIOptGraphState(kOptHistoryPage).scaling, c.historyScaling) << "type " << c.type;
    EXPECT_TRUE(UIOptGraphState(kOptSensitivityPage).marks.empty());
    EXPECT_EQ(UIOptGraphState(kOptLocalTrendPage).normalization, 1.0);
    EXPECT_EQ(UIOptGraphState(kOptSensitivityPage).data, 0);
    EXPECT_EQ(UIOptGraphPageIndex(), 0);
  }
  // The module's reset hook (load and unload) starts them afresh as well.
  UIOptGraphState(kOptHistoryPage).data = 0;
  UIOptGraphPageIndex() = 1;
  UISetupResetModuleState();
  // The module reset gives the type 0 history default, data 2.
  EXPECT_EQ(UIOptGraphState(kOptHistoryPage).data, 2);
  EXPECT_EQ(UIOptGraphPageIndex(), 0);
}

// The history graph follows the remembered record: the marked variables only, the objective.
TEST_F(OptResultsTest, TheHistoryGraphIsBuiltFromTheRememberedChoice) {
  opt->SetCurrentOptResultCase(run);
  UIOptResetGraphState(0);
  struct Case {
    int data;
    std::vector<int> marks;
    std::vector<std::string> series;  // empty: no graph
  };
  // Data 1 graphs the variables selected by mark index (1 is W). Data 0 graphs the objective as a
  // single line whose name is not checked ("*"). An unknown data value 7 gives no graph.
  const Case cases[] = {
      {1, {1}, {"W"}},
      {1, {0, 1}, {"T", "W"}},
      {0, {}, {"*"}},
      {7, {}, {}},
  };
  for (const Case& c : cases) {
    UIOptGraphState(kOptHistoryPage).data = c.data;
    UIOptGraphState(kOptHistoryPage).marks = c.marks;
    // The returned graph is owned here and freed at the end of the iteration.
    std::unique_ptr<CaeGraph> graph(UIOptShowHistoryGraph(0));
    if (c.series.empty()) {
      EXPECT_EQ(graph, nullptr) << "data " << c.data;
      continue;
    }
    ASSERT_NE(graph, nullptr) << "data " << c.data;
    ASSERT_EQ(graph->NumPolyLine(), static_cast<int>(c.series.size())) << "data " << c.data;
    for (int i = 0; i < graph->NumPolyLine(); ++i) {
      // One point per cycle 0 to 3, i.e. kCycles + 1 = 4.
      EXPECT_EQ(graph->GetPolyLine(i)->NumPoints(), kCycles + 1) << "data " << c.data;
      if (c.series[i] != "*") {
        EXPECT_EQ(std::string(graph->GetPolyLine(i)->Name().Text()), c.series[i]) << "data " << c.data;
      }
    }
  }
}

// Each missing piece is refused with its own message and no graph.
TEST_F(OptResultsTest, GraphsWithoutTheirDataAreRefused) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    bool history;
    const char* message;
  };
  // "no sensitivities" needs no arrangement, because the fixture's run never gets sensitivity
  // data.
  const Case cases[] = {
      {"no result set", [&] { opt->SetCurrentOptResultCase(nullptr); }, true,
       "There are no active optimization results"},
      {"not initialised", [&] { run->SetInitialized(0); }, true, "has not been initialized."},
      {"no history", [&] { run->SetHasHistory(0); }, true, "does not have design cycle history data."},
      {"no sensitivities", [] {}, false, "does not have sensitivity data."},
      {"no model", [&] { control.SetCurrentOptModel(nullptr); }, true, "An open optimization model is required"},
  };
  for (const Case& c : cases) {
    // Rebuilt and made current again each time, because the previous case may have cleared the
    // model, the run or its flags.
    Build();
    control.SetCurrentOptModel(opt);
    opt->SetCurrentOptResultCase(run);
    c.arrange();
    // The box count is taken before the call, so the message checked below comes from this call
    // and not an earlier one.
    const size_t before = driver.boxes().size();
    std::unique_ptr<CaeGraph> graph(c.history ? UIOptShowHistoryGraph(0) : UIOptShowSensitivityGraph(0));
    EXPECT_EQ(graph, nullptr) << c.what;
    ASSERT_GT(driver.boxes().size(), before) << c.what;
    EXPECT_NE(driver.boxes().back().text.find(c.message), std::string::npos)
        << c.what << ": " << driver.boxes().back().text;
  }
}

// The driver hands each step the sheet window; the controls under test live on its active page.
CWnd& ActivePage(CWnd& sheet) { return *static_cast<CPropertySheet&>(sheet).GetActivePage(); }

// OK remembers the page's choices (and only OK); an empty choice cannot leave the page.
TEST_F(OptResultsTest, TheHistoryPageRemembersItsChoicesOnOk) {
  opt->SetCurrentOptResultCase(run);
  UIOptResetGraphState(0);
  // Ticks nothing, picks value scaling (which enables the normalisation field), enters 2.5, and
  // presses OK with an empty choice.
  Then([&](CWnd& sheet) {
    CWnd& page = ActivePage(sheet);
    EXPECT_EQ(mfc::userClick(page.m_hWnd, IDC_OPT_GRAPH_VARIABLES), "");
    EXPECT_EQ(Lines(page, IDC_OPT_GRAPH_LIST), (std::vector<std::string>{"T", "W"}));
    for (const char* name : {"T", "W"})
      EXPECT_EQ(mfc::userCheckEntry(page.m_hWnd, IDC_OPT_GRAPH_LIST, name, false), "");
    EXPECT_FALSE(Enabled(page, IDC_OPT_GRAPH_BUTTON)) << "nothing ticked";
    EXPECT_EQ(mfc::userClick(page.m_hWnd, IDC_OPT_SCALE_VALUE), "");
    EXPECT_TRUE(Enabled(page, IDC_OPT_SCALE_NORMALIZATION));
    EXPECT_EQ(mfc::userSetText(page.m_hWnd, IDC_OPT_SCALE_NORMALIZATION, "2.5"), "");
    EXPECT_EQ(mfc::userClick(sheet.m_hWnd, IDOK), "");
  });
  // The same sheet is still open after the refusal box; ticking W enables the graph button, and OK
  // is accepted.
  Then([&](CWnd& sheet) {
    EXPECT_TRUE(uistest::anyBoxHolds(driver.boxes(), "Insufficient input to create a valid graph."));
    CWnd& page = ActivePage(sheet);
    EXPECT_EQ(mfc::userCheckEntry(page.m_hWnd, IDC_OPT_GRAPH_LIST, "W", true), "");
    EXPECT_TRUE(Enabled(page, IDC_OPT_GRAPH_BUTTON));
    EXPECT_EQ(mfc::userClick(sheet.m_hWnd, IDOK), "");
  });
  // With no graph requested, the sheet returns 0.
  EXPECT_EQ(UIOptResultSheet(nullptr, nullptr), 0) << "OK asks for no graph";
  const UIOptGraphRecord& r = UIOptGraphState(kOptHistoryPage);
  // Data 1 (variables) with mark index 1 (W), plus the scaling and the normalisation entered
  // before the refused OK, all remembered.
  EXPECT_EQ(r.data, 1);
  EXPECT_EQ(r.marks, std::vector<int>{1});
  EXPECT_EQ(r.scaling, 3);
  EXPECT_EQ(r.normalization, 2.5);
  // Cancel keeps what OK remembered; the sheet opens as it was left.
  Then([&](CWnd& sheet) {
    CWnd& page = ActivePage(sheet);
    EXPECT_TRUE(Checked(page, IDC_OPT_GRAPH_VARIABLES));
    EXPECT_EQ(static_cast<CCheckListBox*>(page.GetDlgItem(IDC_OPT_GRAPH_LIST))->GetCheck(0), 0);
    EXPECT_EQ(static_cast<CCheckListBox*>(page.GetDlgItem(IDC_OPT_GRAPH_LIST))->GetCheck(1), 1);
    EXPECT_EQ(mfc::userClick(page.m_hWnd, IDC_OPT_GRAPH_OBJECTIVE), "");
    EXPECT_EQ(mfc::userClick(sheet.m_hWnd, IDCANCEL), "");
  });
  EXPECT_EQ(UIOptResultSheet(nullptr, nullptr), 0);
  EXPECT_EQ(UIOptGraphState(kOptHistoryPage).data, 1);
}

// The scaling choices each kind of graph data leaves, and the text of the second one.
TEST_F(OptResultsTest, TheHistoryScalingFollowsTheGraphData) {
  opt->SetCurrentOptResultCase(run);
  UIOptResetGraphState(0);
  struct Case {
    int radio;
    bool none, second, optimum, value;
    const char* secondText;
    int selected;  // the scaling radio checked after the switch, from 1101
  };
  // Max constraint leaves only the second scaling enabled and selects it. Objective and variables
  // relabel the second radio for bounds. For each case the checked radio is the one named in
  // selected.
  const Case cases[] = {
      {IDC_OPT_GRAPH_MAX_CONSTRAINT, false, true, false, false, "Constraint &feasibility", IDC_OPT_SCALE_SECOND},
      {IDC_OPT_GRAPH_OBJECTIVE, true, false, true, true, "&Upper and lower bounds", IDC_OPT_SCALE_NONE},
      {IDC_OPT_GRAPH_VARIABLES, true, true, true, true, "&Upper and lower bounds", IDC_OPT_SCALE_NONE},
      {IDC_OPT_GRAPH_CONSTRAINTS, true, true, false, false, "Constraint &feasibility", IDC_OPT_SCALE_NONE},
  };
  Then([&](CWnd& sheet) {
    CWnd& page = ActivePage(sheet);
    for (const Case& c : cases) {
      EXPECT_EQ(mfc::userClick(page.m_hWnd, c.radio), "") << c.radio;
      EXPECT_EQ(Enabled(page, IDC_OPT_SCALE_NONE), c.none) << c.radio;
      EXPECT_EQ(Enabled(page, IDC_OPT_SCALE_SECOND), c.second) << c.radio;
      EXPECT_EQ(Enabled(page, IDC_OPT_SCALE_OPTIMUM), c.optimum) << c.radio;
      EXPECT_EQ(Enabled(page, IDC_OPT_SCALE_VALUE), c.value) << c.radio;
      EXPECT_EQ(Text(page, IDC_OPT_SCALE_SECOND), c.secondText) << c.radio;
      EXPECT_TRUE(Checked(page, c.selected)) << c.radio;
    }
    EXPECT_EQ(mfc::userClick(sheet.m_hWnd, IDCANCEL), "");
  });
  EXPECT_EQ(UIOptResultSheet(nullptr, nullptr), 0);
}

// Report... writes the chosen graph's text to the chosen file and the sheet comes back; a file
// that cannot be written is named in a message and nothing is left behind.
TEST_F(OptResultsTest, ReportWritesTheChosenGraphToTheChosenFile) {
  // Returns the preset path for any file dialog, as if the user had chosen it.
  struct FileUser : uistest::RecordingDriver {
    std::optional<std::string> onFileDialog(const mfc::FileDialogRequest&) override { return path; }
    std::string path;
  };
  kestrum::test::TempDir dir;
  struct Case {
    std::filesystem::path file;
    bool written;
  };
  // The second path lies in a directory that does not exist, so the write fails.
  const Case cases[] = {{dir.path() / "objective.txt", true}, {dir.path() / "missing" / "objective.txt", false}};
  opt->SetCurrentOptResultCase(run);
  for (const Case& c : cases) {
    UIOptResetGraphState(0);
    FileUser user;
    user.path = c.file.string();
    // This driver replaces the fixture's for the scope of one case.
    mfc::ScopedUserDriver scoped(&user);
    user.add([](CWnd& sheet) {
      CWnd& page = ActivePage(sheet);
      EXPECT_EQ(mfc::userClick(page.m_hWnd, IDC_OPT_GRAPH_OBJECTIVE), "");
      EXPECT_EQ(mfc::userClick(page.m_hWnd, IDC_OPT_SCALE_NONE), "");
      EXPECT_EQ(mfc::userClick(page.m_hWnd, IDC_OPT_REPORT_BUTTON), "");
    });
    engineMessages.clear();
    // The previous routine is restored right after the sheet, so later cases and tests keep the
    // normal message handling.
    CaeMsgCall::Routine previous = CaeMsgCall::SetMsgRoutine(RecordEngineMessage);
    // After Report... the sheet returns 1.
    EXPECT_EQ(UIOptResultSheet(nullptr, nullptr), 1) << c.file;
    CaeMsgCall::SetMsgRoutine(previous);
    EXPECT_EQ(std::filesystem::exists(c.file), c.written) << c.file;
    if (c.written) {
      const std::string text = kestrum::test::readFile(c.file);
      // Each line is the cycle and the objective value, separated by a tab: 0 10, 1 9, 3 7.
      for (const char* line : {"\n0\t10\n", "\n1\t9\n", "\n3\t7\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    } else {
      // On failure no file exists, and the engine message names the path.
      EXPECT_NE(engineMessages.find(c.file.string()), std::string::npos) << "the message names the file";
    }
    EXPECT_EQ(UIOptGraphState(kOptHistoryPage).data, 0) << "the choice is remembered";
    EXPECT_EQ(UIOptGraphPageIndex(), 0);
  }
}

// The sensitivity page: several constraints swap the variable list for the variable combo and
// need a ticked constraint; a remembered variable beyond the run's falls back to the first.
TEST_F(OptResultsTest, TheSensitivityPageSwapsListsByWhatIsGraphed) {
  // Two constraints allow the several-constraints view, data 2 below.
  for (const char* name : {"stress", "deflection"}) run->NewResConstraint()->Name(CaeString(name));
  run->Objective()->SetSensitivity(1, 0, 0.5);
  // Without this flag the sheet refuses the sensitivity graph (see
  // GraphsWithoutTheirDataAreRefused).
  run->SetHasSensitivity(1);
  opt->SetCurrentOptResultCase(run);
  UIOptResetGraphState(0);
  // Index 5 is beyond the two variables, so the combo falls back to index 0.
  UIOptGraphState(kOptSensitivityPage).variable = 5;
  UIOptGraphState(kOptSensitivityPage).data = 2;
  // The sheet opens on the sensitivity page.
  UIOptGraphPageIndex() = kOptSensitivityPage;
  Then([&](CWnd& sheet) {
    CWnd& page = ActivePage(sheet);
    EXPECT_EQ(Text(page, IDC_OPT_SENS_CAPTION), "Graph the sensitivity of...");
    EXPECT_TRUE(Checked(page, IDC_OPT_SENS_SEVERAL));
    auto* variable = static_cast<CComboBox*>(page.GetDlgItem(IDC_OPT_SENS_VARIABLE));
    EXPECT_EQ(variable->GetCurSel(), 0) << "position 5 is beyond the two variables";
    EXPECT_TRUE(variable->IsWindowVisible());
    EXPECT_FALSE(page.GetDlgItem(IDC_OPT_SENS_VARIABLES)->IsWindowVisible());
    EXPECT_TRUE(Enabled(page, IDC_OPT_SENS_CONSTRAINTS));
    EXPECT_FALSE(Enabled(page, IDC_OPT_GRAPH_BUTTON)) << "no constraint ticked";
    EXPECT_FALSE(Enabled(page, IDC_OPT_SCALE_OPTIMUM));
    EXPECT_EQ(mfc::userCheckEntry(page.m_hWnd, IDC_OPT_SENS_CONSTRAINTS, "deflection", true), "");
    EXPECT_TRUE(Enabled(page, IDC_OPT_GRAPH_BUTTON));
    EXPECT_EQ(mfc::userClick(page.m_hWnd, IDC_OPT_SENS_OBJECTIVE), "");
    EXPECT_TRUE(page.GetDlgItem(IDC_OPT_SENS_VARIABLES)->IsWindowVisible());
    EXPECT_FALSE(Enabled(page, IDC_OPT_SENS_CONSTRAINTS));
    EXPECT_TRUE(Enabled(page, IDC_OPT_SCALE_OPTIMUM));
    EXPECT_FALSE(Enabled(page, IDC_OPT_GRAPH_BUTTON)) << "no variable ticked";
    EXPECT_EQ(mfc::userCheckEntry(page.m_hWnd, IDC_OPT_SENS_VARIABLES, "W", true), "");
    EXPECT_EQ(mfc::userClick(sheet.m_hWnd, IDOK), "");
  });
  EXPECT_EQ(UIOptResultSheet(nullptr, nullptr), 0);
  const UIOptGraphRecord& r = UIOptGraphState(kOptSensitivityPage);
  // The final choice is the objective (0) with W (1) marked. The earlier ticked constraint,
  // deflection at index 1, is still remembered.
  EXPECT_EQ(r.data, 0);
  EXPECT_EQ(r.marks, std::vector<int>{1});
  EXPECT_EQ(r.constraintMarks, std::vector<int>{1});
  EXPECT_EQ(UIOptGraphPageIndex(), kOptSensitivityPage);
}

// A Concept run's history offers only the objective, normalised to its initial value.
TEST_F(OptResultsTest, AConceptHistoryOffersOnlyTheObjective) {
  opt->Type(CaeOptConcept);
  opt->SetCurrentOptResultCase(run);
  // Type 1 gives the Concept defaults, so the objective is preselected.
  UIOptResetGraphState(1);
  Then([&](CWnd& sheet) {
    CWnd& page = ActivePage(sheet);
    EXPECT_TRUE(Checked(page, IDC_OPT_GRAPH_OBJECTIVE));
    for (int id : {IDC_OPT_GRAPH_VARIABLES, IDC_OPT_GRAPH_CONSTRAINTS, IDC_OPT_GRAPH_MAX_CONSTRAINT})
      EXPECT_FALSE(Enabled(page, id)) << id;
    EXPECT_EQ(Text(page, IDC_OPT_SCALE_OPTIMUM), "Nor&malized to initial value");
    EXPECT_TRUE(Enabled(page, IDC_OPT_GRAPH_BUTTON));
    EXPECT_EQ(mfc::userClick(sheet.m_hWnd, IDCANCEL), "");
  });
  // Cancel asks for no graph, so the command returns 0.
  EXPECT_EQ(UIOptHistoryGraphCommand(1), 0);
}

}  // namespace

namespace {

using uistest::ResultsDisplay;

// The results sheet of a kept run: which pages it keeps and what they were given.
TEST_F(OptResultsTest, TheResultsSheetKeepsOnlyThePagesTheRunHasResultsFor) {
  ResultsDisplay display;
  struct Case {
    const char* what;
    CaeOptType kind;
    std::function<void()> arrange;
    bool animation, colour;
  };
  // Renaming the run to "A" leaves no set with its whole name, so the animation page is dropped.
  // The colour page needs a second model that has a result set. A Concept run keeps the animation
  // page only.
  const Case cases[] = {
      {"shape run with its shape set and a second model", CaeOptShape, [] {}, true, true},
      {"another run's shape set only", CaeOptShape, [&] { run->Name(CaeString("A")); }, false, true},
      {"second model without results", CaeOptShape, [&] { second->DeleteResultSet(CaeString("Static")); }, true, false},
      {"no second model", CaeOptShape, [&] { run->SetSecondAnlModel(nullptr); }, true, false},
      {"concept run", CaeOptConcept, [] {}, true, false},
  };
  for (const Case& c : cases) {
    // Build again, since earlier cases deleted the set or unhooked the second model.
    Build();
    opt->Type(c.kind);
    control.SetCurrentOptModel(opt);
    opt->SetCurrentOptResultCase(run);
    c.arrange();
    Then([&](CWnd& w) {
      // Throws if the window is not a CResTabPS, which fails the case.
      auto& sheet = dynamic_cast<CResTabPS&>(w);
      EXPECT_EQ(sheet.m_graphPage.m_pResultCase, run) << c.what;
      EXPECT_EQ(sheet.GetPageIndex(&sheet.m_animationPage) >= 0, c.animation) << c.what;
      EXPECT_EQ(sheet.GetPageIndex(&sheet.m_colorPage) >= 0, c.colour) << c.what;
      if (c.animation) {
        ASSERT_NE(sheet.m_animationPage.m_pResultSet, nullptr) << c.what;
        EXPECT_EQ(std::string(sheet.m_animationPage.m_pResultSet->Name().Text()), "A1") << c.what;
        EXPECT_EQ(sheet.m_animationPage.m_pModel, resultModel) << c.what;
      }
      if (c.colour) {
        EXPECT_EQ(sheet.m_colorPage.m_pModel, second) << c.what;
        EXPECT_EQ(sheet.m_colorPage.m_resultSets.size(), 1u) << c.what;
      }
      // Cancel ends the sheet so the call can return.
      w.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    // The first argument selects the Concept (1) or Shape (0) sheet, matching the run's kind.
    EXPECT_EQ(UIOptShowResults(c.kind == CaeOptConcept ? 1 : 0, 0), 1) << c.what;
  }
}

// The Concept results sheet opens on its VRML page, which shows the run's second model to export
// the design; however the sheet ends, the model and result set shown before it are current again,
// and the set shows in the results window again after OK only ("Results Off" means what it says).
TEST_F(OptResultsTest, TheConceptSheetEndsOnTheModelShownBefore) {
  ResultsDisplay display;
  const kestrum::test::TempDir dir;
  const std::string file = (dir.path() / "design.wrl").string();
  // Enters the export file on the active page, which is the VRML page the sheet opens on.
  auto toFile = [&](CWnd& w) {
    dynamic_cast<CPropertySheet&>(w).GetActivePage()->SetDlgItemText(IDC_VRML_FILE, file.c_str());
  };
  // Builds a step that presses the given button by sending its command.
  auto click = [](int id) { return [id](CWnd& w) { w.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }; };
  const struct {
    const char* way;
    std::vector<std::function<void(CWnd&)>> leave;
    bool resultsOn;  // the result set shown before is shown again; every other way leaves results off
  } ways[] = {
      {"OK", {toFile, click(IDOK)}, true},
      {"Apply, then OK", {toFile, click(ID_APPLY_NOW), click(IDOK)}, true},
      {"Results Off", {click(IDCANCEL)}, false},
      {"Esc", {[](CWnd& w) { w.SendMessage(WM_COMMAND, IDCANCEL, 0); }}, false},
      {"the close box", {[](CWnd& w) { w.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }}, false},
      {"input ends", {}, false},
  };
  // The models are found by name: one set-up serves every way out.
  opt->Type(CaeOptConcept);
  // The shown set is made once on the working model and reused by every case.
  FerResultSet* const shown = working->NewResultSet(CaeString("Shown"));
  const struct {
    const char* what;
    AnlModel* model;
    FerResultSet* set;
  } befores[] = {
      {"a result set shown", working, shown}, {"the model alone", working, nullptr}, {"no model", nullptr, nullptr}};
  // Three starting states times six ways out give 18 runs.
  for (const auto& before : befores) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.way) + ", " + before.what);
      control.SetCurrentOptModel(opt);
      opt->SetCurrentOptResultCase(run);
      if (before.model)
        control.SetCurrentAnlModel(before.model);
      else
        control.ClearCurrentAnlModel();
      if (before.set)
        control.SetCurrentResultSet(before.set);
      else
        control.ClearCurrentResultSet();
      AnlModel* during = nullptr;
      // The first step only records the model current while the sheet is open; the way's steps
      // follow it.
      Then([&](CWnd&) { during = control.CurrentAnlModel(); });
      for (const auto& step : way.leave) Then(step);
      EXPECT_EQ(UIOptShowResults(1, 0), 1);
      EXPECT_TRUE(driver.steps.empty());
      // Cleared anyway, so an unconsumed step cannot leak into the next run.
      driver.steps.clear();
      EXPECT_EQ(during, second) << "the VRML page shows the run's second model";
      EXPECT_EQ(control.CurrentAnlModel(), before.model);
      EXPECT_EQ(control.CurrentResultSet(), before.set);
      // The results window is shown only when a set was shown before and the sheet ended through
      // OK; every other combination leaves it hidden (0).
      EXPECT_EQ(resultsCad.resultsWindow, before.set && way.resultsOn ? 1 : 0) << "the results window";
    }
  }
}

// The shape results sheet's Graphs page puts out the chosen graph as it is told: its text in the
// file the save dialog names, or a graph window.
TEST_F(OptResultsTest, TheGraphsPageSavesTheGraphsTextOrOpensItsWindow) {
  ResultsDisplay display;
  chart::RegisterChartControl();
  struct FileUser : uistest::RecordingDriver {
    std::optional<std::string> onFileDialog(const mfc::FileDialogRequest& dialog) override {
      asked.push_back(dialog);
      return path;
    }
    std::string path;
    std::vector<mfc::FileDialogRequest> asked;
  };
  kestrum::test::TempDir dir;
  FileUser user;
  user.path = (dir.path() / "objective.txt").string();
  mfc::ScopedUserDriver scoped(&user);
  control.SetCurrentOptModel(opt);
  opt->SetCurrentOptResultCase(run);
  // 99 is an impossible count, so a step that never ran fails the save check.
  std::size_t windowsAfterSave = 99, windowsAfterDisplay = 0;
  user.add([&](CWnd& w) {
    auto& sheet = dynamic_cast<CResTabPS&>(w);
    ASSERT_GE(sheet.GetPageIndex(&sheet.m_graphPage), 0);
    sheet.SetActivePage(sheet.GetPageIndex(&sheet.m_graphPage));
    CWnd& page = sheet.m_graphPage;
    auto* list = static_cast<CListBox*>(page.GetDlgItem(IDC_GRAPH_LIST));
    // SetCurSel sends no notification, so the selection change is sent by hand for the page to
    // pick up the graph.
    list->SetCurSel(0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GRAPH_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
    EXPECT_EQ(mfc::userCheck(page.m_hWnd, IDC_GRAPH_SAVE, true), "");
    // Apply with Save asks for a file and writes the graph text there.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
    windowsAfterSave = CGraphDlg::OpenWindows().size();
    EXPECT_EQ(mfc::userCheck(page.m_hWnd, IDC_GRAPH_DISPLAY, true), "");
    w.SendMessage(WM_COMMAND, MAKEWPARAM(ID_APPLY_NOW, BN_CLICKED), 0);
    windowsAfterDisplay = CGraphDlg::OpenWindows().size();
    w.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  EXPECT_EQ(UIOptShowResults(0, 0), 1);
  ASSERT_EQ(user.asked.size(), 1u);
  // Exactly one file dialog was opened, for the save, with txt as its default extension.
  EXPECT_EQ(user.asked[0].defaultExtension, "txt");
  const std::string text = kestrum::test::readFile(dir.path() / "objective.txt");
  for (const char* line : {"\n0\t10\n", "\n1\t9\n", "\n3\t7\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  EXPECT_EQ(windowsAfterSave, 0u) << "a saved graph opens no window";
  EXPECT_EQ(windowsAfterDisplay, 1u);
  // Closes the window opened by Display, so it does not count against later tests.
  CGraphDlg::CloseAll();
}

// Only the VRML page exports: OK or Apply with the Animation page in front tries no export. The
// fixture's design model has no mesh, so an export shows as the engine's refusal to write the file.
int g_exportTries = 0;

TEST_F(OptResultsTest, TheConceptSheetExportsOnlyFromItsVrmlPage) {
  ResultsDisplay display;
  const kestrum::test::TempDir dir;
  const std::string file = (dir.path() / "design.wrl").string();
  opt->Type(CaeOptConcept);
  // Counts only the messages that name the export file, treating each one as an export attempt.
  const CaeMsgCall::Routine previous = CaeMsgCall::SetMsgRoutine([](int, const CaeString& text) {
    if (std::string(text.Text()).find("design.wrl") != std::string::npos) ++g_exportTries;
  });
  const struct {
    const char* what;
    int page;  // 0 VRML, 1 Animation
    int button;
    bool exported;
  } cases[] = {
      {"Apply on the Animation page", 1, ID_APPLY_NOW, false},
      {"OK on the Animation page", 1, IDOK, false},
      {"Apply on the VRML page", 0, ID_APPLY_NOW, true},
      {"OK on the VRML page", 0, IDOK, true},
  };
  for (const auto& c : cases) {
    g_exportTries = 0;
    control.SetCurrentOptModel(opt);
    opt->SetCurrentOptResultCase(run);
    Then([&](CWnd& w) {
      auto& sheet = dynamic_cast<CPropertySheet&>(w);
      // The file is entered while the VRML page is still active; only then is the page under test
      // brought to the front.
      sheet.GetActivePage()->SetDlgItemText(IDC_VRML_FILE, file.c_str());
      sheet.SetActivePage(c.page);
      w.SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
      EXPECT_EQ(g_exportTries > 0, c.exported) << c.what;
      // OK closes the sheet; after Apply it is still open and needs Cancel.
      if (c.button != IDOK) w.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(UIOptShowResults(1, 0), 1) << c.what;
    EXPECT_TRUE(driver.steps.empty()) << c.what;
  }
  // Restores the routine that was installed before this test.
  CaeMsgCall::SetMsgRoutine(previous);
}

TEST_F(OptResultsTest, TheResultsSheetNeedsAModelAndAnInitialisedRun) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* message;
  };
  // A Shape request (0) against a Concept model is refused like a missing model.
  const Case cases[] = {
      {"no run", [&] { opt->SetCurrentOptResultCase(nullptr); }, "There are no active optimization results"},
      {"not initialised", [&] { run->SetInitialized(0); }, "has not been initialized."},
      {"a model of the other kind", [&] { opt->Type(CaeOptConcept); }, "An open optimization model is required"},
  };
  for (const Case& c : cases) {
    Build();
    // Reset to Shape every time, since the last case switches the model to Concept.
    opt->Type(CaeOptShape);
    control.SetCurrentOptModel(opt);
    opt->SetCurrentOptResultCase(run);
    c.arrange();
    // The box count is taken before the call, so the message checked comes from this call.
    const size_t before = driver.boxes().size();
    EXPECT_EQ(UIOptShowResults(0, 0), 0) << c.what;
    ASSERT_GT(driver.boxes().size(), before) << c.what;
    EXPECT_NE(driver.boxes().back().text.find(c.message), std::string::npos) << c.what;
  }
}

}  // namespace
