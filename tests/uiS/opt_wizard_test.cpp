// The optimisation wizard: its pages and step buttons per kind, the page it reopens on, the check
// marks a model's state earns, the step button's transaction guard, the results page's poll, and
// the problem-definition step (a new or existing model, names refused, nothing made on cancel).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "cadInterface/CadUiServices.h"
#include "explorer_fixture.h"
#include "fea/AnlModel.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/optwizard/UIOptProblemSheet.h"
#include "gui/optwizard/UIOptWizard.h"
#include "gui/optwizard/UIOptWizardKind.h"
#include "mfc/log.h"
#include "mfc/propsheet.h"
#include "mfc/user_actions.h"
#include "mfc/winapi.h"
#include "res/ResourceIds.h"

namespace {

using uistest::ExplorerCad;
using uistest::ExplorerTest;

// Every engine message reported while a test runs is collected here as its level and its text.
// SetUp clears the list and TearDown restores the routine that was installed before. The guard and
// timer tests read the list afterwards.
std::vector<std::pair<int, std::string>> engineMessages;
void RecordEngineMessage(int level, const CaeString& text) { engineMessages.emplace_back(level, text.Text()); }

// Answers each model-state question from a table (0 when absent); makes optimisation models in
// the drawing's control; a step hook may throw or leave a transaction open.
class WizardCad : public ExplorerCad {
 public:
  bool QueryModelState(ModelQuestion question) override { return answers[static_cast<int>(question)] != 0; }
  // Records the requested name, then makes the model in `control`, sets its kind and links the
  // given simulation model. `control` must be set before any call, which SetUp does. The last
  // argument is ignored.
  OptModel* CreateOptimizationModel(int type, CaeString name, AnlModel* model, int) override {
    made.emplace_back(name.Text());
    OptModel* opt = control->NewOptModel(name);
    opt->Type(static_cast<CaeOptType>(type));
    opt->SetAnlModel(model);
    return opt;
  }
  // Runs the base rebuild first and the test's hook after it. This lets a test act inside a wizard
  // step, for example by throwing or by starting a transaction there.
  void RebuildExplorer() override {
    ExplorerCad::RebuildExplorer();
    if (onRebuild) onRebuild();
  }
  // Keeps every mode in the order requested, so the solve test can check that the mode went to 2
  // and then back to 0.
  void SetDocControl(int mode) override { modes.push_back(mode); }
  // Only the name of the replacing definition is kept; the objective being replaced is ignored.
  void ReplaceObjective(OptObjective*, OptFunction* definition) override {
    replacedBy.emplace_back(definition->Name().Text());
  }
  // Names of the definitions passed to ReplaceObjective, in call order.
  std::vector<std::string> replacedBy;
  std::map<int, int> answers;
  AnlControl* control = nullptr;
  std::vector<std::string> made;
  std::vector<int> modes;
  // Called after each explorer rebuild when it is set; it is empty by default.
  std::function<void()> onRebuild;
};

class OptWizardTest : public ExplorerTest {
 protected:
  // The order matters here. The fixture must be set up before its control can be linked. The
  // wizard state is reset so that no page remembered by an earlier test decides where this one
  // opens. The message routine is swapped before the list is cleared.
  void SetUp() override {
    ExplorerTest::SetUp();
    wizardCad.control = &control;
    UIOptResetWizardState();
    previousRoutine = CaeMsgCall::SetMsgRoutine(RecordEngineMessage);
    engineMessages.clear();
  }
  // Undoes SetUp in reverse order and also switches off the test clock. It then requires that
  // every queued step was used up, because a step left over means its window never appeared.
  void TearDown() override {
    CaeMsgCall::SetMsgRoutine(previousRoutine);
    UIOptResetWizardState();
    mfc::useTestClock(false);
    EXPECT_TRUE(driver.steps.empty()) << "a window the test drives never opened";
    ExplorerTest::TearDown();
  }
  // Queues one action for the user driver. The failure message in TearDown shows that each queued
  // step is expected to be used when a window opens.
  void Then(std::function<void(CWnd&)> step) { driver.steps.push_back(std::move(step)); }
  // The reference dynamic_cast throws std::bad_cast if the window is not the wizard sheet.
  static COptWizSheet& Sheet(CWnd& window) { return dynamic_cast<COptWizSheet&>(window); }
  static COptWizPP& Page(CWnd& window) { return dynamic_cast<COptWizPP&>(*Sheet(window).GetActivePage()); }
  // Reports false both when the active page has no step button and when that button is disabled.
  static bool StepEnabled(CWnd& window) {
    CWnd* button = Page(window).GetDlgItem(IDC_OPT_WIZ_STEP);
    return button && button->IsWindowEnabled();
  }
  static bool FinishEnabled(CWnd& window) {
    CWnd* button = Page(window).GetDlgItem(IDC_OPT_WIZ_NEXT);
    return button && button->IsWindowEnabled();
  }
  // Reads each tab's text into a fixed 128-byte buffer, one entry per tab in tab order.
  static std::vector<std::string> TabCaptions(CWnd& window) {
    std::vector<std::string> captions;
    CTabCtrl* tabs = Sheet(window).GetTabControl();
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
      char text[128] = {};
      TCITEM item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      tabs->GetItem(i, &item);
      captions.emplace_back(text);
    }
    return captions;
  }
  // The tabs that carry the check mark, as a string of '1' and '.'.
  static std::string Marks(CWnd& window) {
    std::string marks;
    CTabCtrl* tabs = Sheet(window).GetTabControl();
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
      TCITEM item{};
      item.mask = TCIF_IMAGE;
      tabs->GetItem(i, &item);
      marks += item.iImage == 0 ? '1' : '.';
    }
    return marks;
  }
  // Close clicks OK on the sheet itself, whereas Click sends its click to the active page.
  static void Close(CWnd& window) { mfc::userClick(window.m_hWnd, IDOK); }
  static void Click(CWnd& window, int id) { mfc::userClick(Page(window).m_hWnd, id); }

  // The model is made in the fixture's control with the given kind, but it is not made current.
  OptModel* Model(const char* name, CaeOptType type) {
    OptModel* model = control.NewOptModel(CaeString(name));
    model->Type(type);
    return model;
  }

  WizardCad wizardCad;
  CaeMsgCall::Routine previousRoutine = nullptr;
};

// ---- pages, captions and step buttons per kind ----

struct KindCase {
  const char* name;
  int kind;
  std::vector<std::string> captions;
  // One character per page, in tab order, recorded with every model-state question answered false.
  std::string enabledWithoutModel;  // step buttons, page by page ('1' enabled)
  std::string enabledWithModel;     // every model-state question true
  // The index of the Constraints or Controls tab: 4 for Shape and 3 for Concept, matching the
  // caption lists.
  int constraintPage;
};

class WizardPages : public OptWizardTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(WizardPages, EachKindHasItsStepsAndEnablesTheirButtonsByTheModelState) {
  const KindCase& c = GetParam();
  // The same kind runs twice. The first run answers the listed questions false and the second
  // answers them true, and each run's result is compared with its own expected string.
  for (bool withModel : {false, true}) {
    SCOPED_TRACE(withModel ? "with a model" : "without a model");
    for (int question : {24, 27, 28, 29, 31, 32, 33, 34}) wizardCad.answers[question] = withModel ? 1 : 0;
    std::string enabled;
    // Visits every page in turn and records whether its step button is enabled. It goes back to
    // page 0 before closing, because UIOptRunWizard returns the page last activated and the test
    // expects 0.
    Then([&](CWnd& window) {
      EXPECT_EQ(TabCaptions(window), c.captions);
      for (int i = 0; i < Sheet(window).GetPageCount(); ++i) {
        Sheet(window).SetActivePage(i);
        enabled += StepEnabled(window) ? '1' : '.';
      }
      Sheet(window).SetActivePage(0);
      Close(window);
    });
    EXPECT_EQ(UIOptRunWizard(0, c.kind), 0);
    EXPECT_EQ(enabled, withModel ? c.enabledWithModel : c.enabledWithoutModel);
    EXPECT_EQ(UIGetOptWizardKind(), c.kind);
    EXPECT_EQ(UIOptWizardConstraintPage(), c.constraintPage);
  }
}

// As an example, Shape without a model gives "11.1...": the step buttons on Introduction, Problem
// Definition and Variables are enabled, and those on Objective, Constraints, Solve and Results are
// not.
const KindCase kKindCases[] = {
    {"Shape",
     0,
     {"Introduction", "1. Problem Definition", "2. Objective", "3. Variables", "4. Constraints", "5. Solve",
      "6. Results Processing"},
     "11.1...",
     "1111111",
     4},
    {"Concept",
     1,
     {"Introduction", "1. Problem Definition", "2. Objective", "3. Controls", "4. Solve", "5. Results Processing"},
     "11....",
     "111111",
     3},
};
INSTANTIATE_TEST_SUITE_P(Kinds, WizardPages, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The step button on the Introduction page advances to page 1. Next then goes to page 2 and Back
// returns to page 1, so the run returns 1.
TEST_F(OptWizardTest, BeginAdvancesWithoutOpeningAnythingAndBackIsDisabledOnTheIntroduction) {
  Then([](CWnd& window) {
    EXPECT_FALSE(Page(window).GetDlgItem(IDC_OPT_WIZ_BACK)->IsWindowEnabled());
    Click(window, IDC_OPT_WIZ_STEP);
    EXPECT_EQ(Sheet(window).GetActiveIndex(), 1);
    Click(window, IDC_OPT_WIZ_NEXT);
    EXPECT_EQ(Sheet(window).GetActiveIndex(), 2);
    Click(window, IDC_OPT_WIZ_BACK);
    EXPECT_EQ(Sheet(window).GetActiveIndex(), 1);
    Close(window);
  });
  EXPECT_EQ(UIOptRunWizard(0, 0), 1) << "the page last activated";
  EXPECT_EQ(wizardCad.calls, (std::vector<std::string>{"start", "end"})) << "Begin runs in one transaction";
}

// Help asks for the page's template context, and for its own on the Concept problem page.
TEST_F(OptWizardTest, HelpAsksForEachPagesContext) {
  // Each case gives a kind, a page index and text that must appear in the log after Help is
  // pressed on that page.
  const struct {
    int kind, page;
    const char* help;
  } cases[] = {
      {0, 0, "data 0x20142"}, {0, 1, "data 0x20145"}, {1, 1, "data 0x80000016"},
      {1, 3, "data 0x2036f"}, {1, 5, "data 0x20373"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.help);
    bool found = false;
    Then([&](CWnd& window) {
      Sheet(window).SetActivePage(c.page);
      // The log is cleared first, so only lines written by this Help press can match.
      mfc::clearLog();
      Sheet(window).PressButton(PSBTN_HELP);
      for (const std::string& line : mfc::logLines()) found = found || line.find(c.help) != std::string::npos;
      Close(window);
    });
    UIOptRunWizard(0, c.kind);
    EXPECT_TRUE(found);
  }
}

// Leaving the wizard on any page, however, runs no step and changes nothing.
TEST_F(OptWizardTest, LeavingOnAnyPageChangesNothing) {
  // The model is current and some questions answer true, so steps would be able to run if anything
  // started one.
  OptModel* model = Model("Study", CaeOptShape);
  control.SetCurrentOptModel(model);
  for (int question : {24, 27, 28, 29}) wizardCad.answers[question] = 1;
  const struct {
    const char* way;
    std::function<void(CWnd&)> leave;  // null: the end of the input (no further step)
  } ways[] = {
      {"Close", [](CWnd& w) { Close(w); }},
      {"Escape", [](CWnd& w) { w.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }},
      {"end of input", nullptr},
  };
  // Three ways to leave, tried on each of the seven Shape pages, give 21 runs. The record of calls
  // is cleared before each run so that a run is judged only by what it did itself.
  for (const auto& way : ways)
    for (int page = 0; page < 7; ++page) {
      SCOPED_TRACE(std::string(way.way) + " on page " + std::to_string(page));
      wizardCad.calls.clear();
      Then([&](CWnd& window) {
        Sheet(window).SetActivePage(page);
        // With no action to leave by, the step just returns, and the driver's end of input ends
        // the sheet.
        if (way.leave) way.leave(window);
      });
      UIOptRunWizard(0, 0);
      EXPECT_EQ(wizardCad.calls, std::vector<std::string>{}) << "no step ran";
      EXPECT_TRUE(wizardCad.made.empty());
      EXPECT_EQ(control.CurrentOptModel(), model);
      // A depth of 0 means no transaction was left open by leaving the wizard.
      EXPECT_EQ(wizardCad.depth, 0);
    }
}

// Without a simulation model the problem step offers the Stress Wizard: Yes makes the model,
// closes the optimisation wizard on the problem page, opens the guide and says how to go on.
TEST_F(OptWizardTest, TheStressWizardDetourKeepsTheProblemPageAsTheOneToReopen) {
  // The first step acts on the wizard and the second on the problem-definition sheet that the step
  // opens; there it presses Next and then Finish.
  Then([](CWnd& window) {
    Sheet(window).SetActivePage(1);
    Click(window, IDC_OPT_WIZ_STEP);
  });
  Then([](CWnd& problem) {
    mfc::userClick(problem.m_hWnd, ID_WIZNEXT);
    mfc::userClick(problem.m_hWnd, ID_WIZFINISH);
  });
  // Queued as the answer to the message box that the step raises.
  driver.answer(IDYES);  // "No simulation model has been assigned ..."
  UIOptWizardCommand(0);
  // The wizard is closed by the detour, so its sheet is destroyed here before the results are
  // checked.
  UIDestroyWizardSheet();
  ASSERT_EQ(wizardCad.made.size(), 1u);
  // Exactly one model is made, and it has no simulation model linked, which is why the detour was
  // offered.
  EXPECT_EQ(control.CurrentOptModel()->AnlModel(), nullptr);
  EXPECT_EQ(UIOptWizardLastPage(0), 1);
  bool told = false;
  // Any box shown during the run may carry the guidance, so every box is checked.
  for (const auto& box : driver.boxes())
    told = told || box.text == "After using the Stress Wizard, start the Shape Optimization Wizard again to continue.";
  EXPECT_TRUE(told);
}

// ---- the page the command reopens on ----

struct ReopenCase {
  const char* name;
  int kind;
  // The model's kind as a CaeOptType value, or -1 when the test makes no model.
  int modelKind;  // -1: no model
  bool current;   // the model is the drawing's current optimisation model
  int expectedStart;
};

class WizardReopens : public OptWizardTest, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(WizardReopens, OnThePageLeftWhileTheSameModelStaysCurrent) {
  const ReopenCase& c = GetParam();
  // Model is given the name and kind, and is made current only when the case asks for it.
  OptModel* model = c.modelKind < 0 ? nullptr : Model("Study", static_cast<CaeOptType>(c.modelKind));
  if (model && c.current) control.SetCurrentOptModel(model);
  // Left first on the kind's "Solve" page.
  const int solve = c.kind == 0 ? 5 : 4;
  Then([&](CWnd& window) {
    Sheet(window).SetActivePage(solve);
    Close(window);
  });
  UIOptWizardCommand(c.kind);
  EXPECT_EQ(UIOptWizardLastPage(c.kind), solve);
  EXPECT_EQ(UIOptWizardLastPage(1 - c.kind), 0) << "each kind remembers its own page";
  // The second run records the page it opened on before closing.
  int opened = -1;
  Then([&](CWnd& window) {
    opened = Sheet(window).GetActiveIndex();
    Close(window);
  });
  UIOptWizardCommand(c.kind);
  EXPECT_EQ(opened, c.expectedStart);
}

// The wizard reopens on Solve only while the same model of its own kind is current. If the model
// is not current, there is no model, or the model is of the other kind, it starts on the
// Introduction.
const ReopenCase kReopenCases[] = {
    {"ShapeModelCurrent", 0, 0, true, 5},     {"ConceptModelCurrent", 1, 1, true, 4},
    {"ShapeModelNotCurrent", 0, 0, false, 0}, {"NoModel", 0, -1, false, 0},
    {"ModelOfTheOtherKind", 0, 1, true, 0},
};
INSTANTIATE_TEST_SUITE_P(States, WizardReopens, ::testing::ValuesIn(kReopenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- check marks ----

struct MarkCase {
  const char* name;
  int kind;
  int modelKind;  // -1: no current model
  bool variable, constraint, runListed, runEnded;
  const char* marks;
};

class WizardMarks : public OptWizardTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(WizardMarks, FollowTheCurrentModelsCompletedSteps) {
  const MarkCase& c = GetParam();
  // Constraints and runs belong to the model, so they are added only when there is one. The
  // variable is added to the control, so it is added whether or not there is a model.
  if (c.modelKind >= 0) {
    OptModel* model = Model("Study", static_cast<CaeOptType>(c.modelKind));
    control.SetCurrentOptModel(model);
    if (c.constraint) model->AddConstraint(Keep(new OptConstraint("limit", 1, nullptr, OptResponseType{}, nullptr)));
    if (c.runListed) {
      // A listed run that has no exit code counts as still under way. Setting exit code 1 makes it
      // ended.
      OptResultCase* run = model->NewOptResultCase(CaeString("job1"), CaeString("A1"));
      if (c.runEnded) run->SetExitCode(1);
    }
  }
  if (c.variable) control.NewOptVariable(CaeString("T"));
  std::string marks;
  Then([&](CWnd& window) {
    marks = Marks(window);
    Close(window);
  });
  UIOptRunWizard(0, c.kind);
  EXPECT_EQ(marks, c.marks);
}

// Marks need a current model of the wizard's own kind. For example, ShapeWizardOnAConceptModel has
// everything and still shows "......."; ShapeWithAConstraint gives ".11.1..", marking Problem
// Definition, Objective and Constraints.
const MarkCase kMarkCases[] = {
    {"NoModel", 0, -1, true, false, false, false, "......."},
    {"ShapeWizardOnAConceptModel", 0, 1, true, true, true, true, "......."},
    {"ShapeModelAlone", 0, 0, false, false, false, false, ".11...."},
    {"ShapeWithAVariable", 0, 0, true, false, false, false, ".111..."},
    {"ShapeWithAConstraint", 0, 0, false, true, false, false, ".11.1.."},
    {"ShapeRunUnderWay", 0, 0, true, true, true, false, ".11111."},
    {"ShapeRunEnded", 0, 0, true, true, true, true, ".111111"},
    {"ConceptModelAlone", 1, 1, false, false, false, false, ".11..."},
    {"ConceptRunEnded", 1, 1, false, true, true, true, ".11111"},
};
INSTANTIATE_TEST_SUITE_P(States, WizardMarks, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the step button's guard ----

struct GuardCase {
  const char* name;
  // The action run from the rebuild hook while the objective step is in progress.
  std::function<void(WizardCad&)> step;  // what the CAD does inside the objective step
  bool reportsOpenTransaction;
};

class WizardStepGuard : public OptWizardTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(WizardStepGuard, AbortsToTheDepthItFoundShowsTheSheetAndStays) {
  const GuardCase& c = GetParam();
  OptModel* model = Model("Study", CaeOptShape);
  control.SetCurrentOptModel(model);
  wizardCad.answers[24] = 1;
  // The case's action runs from within the rebuild hook.
  wizardCad.onRebuild = [&] { c.step(wizardCad); };
  // This opens depth 1 before the wizard runs. The guard must unwind to this depth, not to 0.
  wizardCad.StartTransaction();  // the command's own transaction
  Then([&](CWnd& window) {
    Sheet(window).SetActivePage(2);
    Click(window, IDC_OPT_WIZ_STEP);  // the objective sheet waits: end of input cancels it
  });
  // Runs when the sheet is shown again after the step failed. It checks that the page stayed at 2
  // and that the depth is back to 1.
  Then([&](CWnd& window) {
    EXPECT_TRUE(window.IsWindowVisible()) << "the sheet is shown again";
    EXPECT_EQ(Sheet(window).GetActiveIndex(), 2) << "the page does not advance";
    EXPECT_EQ(wizardCad.depth, 1);
    Close(window);
  });
  UIOptRunWizard(0, 0);
  EXPECT_EQ(wizardCad.depth, 1);
  // Closes the transaction the test opened itself in this test.
  wizardCad.EndTransaction();
  bool reported = false;
  // Only the last message that cites the wizard source decides the result, and it must be at level
  // 2.
  for (const auto& [level, text] : engineMessages)
    if (text.find("UIOptWizard.cpp at line") != std::string::npos) reported = level == 2;
  EXPECT_EQ(reported, c.reportsOpenTransaction);
  ASSERT_FALSE(wizardCad.printed.empty());
  // The last printed line must start with a newline.
  EXPECT_EQ(wizardCad.printed.back().substr(0, 1), "\n");
}

const GuardCase kGuardCases[] = {
    {"AStepThatThrows", [](WizardCad&) { throw CaeExcept(CaeString("The part could not be read.")); }, false},
    {"AStepThatLeavesATransactionOpen", [](WizardCad& cad) { cad.StartTransaction(); }, true},
};
INSTANTIATE_TEST_SUITE_P(Steps, WizardStepGuard, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The objective step replaces the model's objective by one of the same name: an objective without
// a name could not be filed.
TEST_F(OptWizardTest, TheObjectiveStepReplacesTheObjectiveUnderItsName) {
  OptModel* model = Model("Study", CaeOptShape);
  control.SetCurrentOptModel(model);
  // The objective has a name, so the test can check that the replacement is filed under that same
  // name.
  auto* objective = Keep(new OptObjective(CaeString("Objective1"), OptResponseType{}));
  model->SetObjective(objective);
  wizardCad.answers[24] = 1;
  Then([](CWnd& window) {
    Sheet(window).SetActivePage(2);
    Click(window, IDC_OPT_WIZ_STEP);
  });
  // Pressing Finish on the objective sheet is expected to return an empty string.
  Then([](CWnd& objectiveSheet) { EXPECT_EQ(mfc::userClick(objectiveSheet.m_hWnd, ID_WIZFINISH), ""); });
  Then([](CWnd& window) {
    EXPECT_EQ(Sheet(window).GetActiveIndex(), 3) << "an accepted objective advances the wizard";
    Close(window);
  });
  UIOptRunWizard(0, 0);
  EXPECT_EQ(wizardCad.replacedBy, std::vector<std::string>{"Objective1"});
}

// A message box that raises, as a level-2 engine message does, in the middle of the shape
// submission: the part-update mode is back at 0 all the same.
class RaisingUser : public uistest::ExplorerUser {
 public:
  // Lets the base user handle the box first, then throws. As a result, every message box shown
  // while this user is installed raises an exception.
  int onMessageBox(const mfc::MessageBoxRequest& box) override {
    ExplorerUser::onMessageBox(box);
    throw CaeExcept(CaeString("Error raised by the message."));
  }
};

TEST_F(OptWizardTest, TheSolveStepPutsThePartUpdateModeBackWhenTheSubmissionThrows) {
  OptModel* model = Model("Study", CaeOptShape);  // no simulation model: the submission refuses
  control.SetCurrentOptModel(model);
  // The Solve step's question answers true, so its button can be pressed.
  wizardCad.answers[28] = 1;
  RaisingUser raising;
  // The steps go to this user and not to the fixture's driver, so the fixture's queue stays empty
  // for TearDown.
  raising.steps.push_back([](CWnd& window) {
    Sheet(window).SetActivePage(5);
    Click(window, IDC_OPT_WIZ_STEP);
    Close(window);
  });
  // The previous driver is put back immediately after the run, so later calls use it again.
  mfc::UserDriver* previous = mfc::installUserDriver(&raising);
  UIOptRunWizard(0, 0);
  mfc::installUserDriver(previous);
  // The mode goes to 2 for the submission and is put back to 0 even though the message box threw.
  EXPECT_EQ(wizardCad.modes, (std::vector<int>{2, 0}));
  EXPECT_TRUE(wizardCad.hasPrinted("\nError raised by the message."));
  EXPECT_EQ(wizardCad.depth, 0);
}

// ---- the results page's poll ----

TEST_F(OptWizardTest, TheResultsPagePollsEveryThreeSecondsUntilResultsCanBeShown) {
  // With the test clock on, the timer fires only when advanceClock moves time on. TearDown
  // switches the test clock off again.
  mfc::useTestClock(true);
  control.SetCurrentOptModel(Model("Study", CaeOptShape));
  wizardCad.answers[35] = 1;  // a run is under way
  // Index 6 is the Shape results page; activating it starts a timer whose id is the page's dialog
  // id.
  Then([&](CWnd& window) {
    Sheet(window).SetActivePage(6);
    COptWizPP& page = Page(window);
    EXPECT_EQ(page.TimerId(), static_cast<UINT_PTR>(IDD_OPT_WIZ_RESULTS));
    EXPECT_FALSE(StepEnabled(window));
    EXPECT_FALSE(FinishEnabled(window));
    // The first tick comes at 3000 ms. The results question is still false, so the step stays
    // disabled.
    mfc::advanceClock(3000);
    mfc::pumpMessages();
    EXPECT_FALSE(StepEnabled(window)) << "no results yet";
    wizardCad.answers[29] = 1;
    // Moving on 2999 ms brings the total to 5999 ms, one short of the second tick. The final 1 ms
    // reaches 6000 ms, where the tick finds results and enables the step.
    mfc::advanceClock(2999);
    mfc::pumpMessages();
    EXPECT_FALSE(StepEnabled(window)) << "not before the next tick";
    mfc::advanceClock(1);
    mfc::pumpMessages();
    EXPECT_TRUE(StepEnabled(window));
    EXPECT_EQ(page.TimerId(), 0u) << "the timer is killed once results can be shown";
    Close(window);
  });
  UIOptRunWizard(0, 0);
}

TEST_F(OptWizardTest, ATimerThatCannotBeMadeIsReportedAndThePageStillAsksOnce) {
  control.SetCurrentOptModel(Model("Study", CaeOptConcept));
  wizardCad.answers[36] = 1;
  wizardCad.answers[34] = 0;
  // A maker that returns 0 makes every attempt to set a timer fail.
  UIOptWizardSetTimerMaker([](CWnd&, UINT_PTR, UINT) -> UINT_PTR { return 0; });
  Then([&](CWnd& window) {
    // Page 5 is the Concept results page. The answers make the step disabled, and the page asks
    // once even though no timer exists to ask again.
    Sheet(window).SetActivePage(5);
    EXPECT_FALSE(StepEnabled(window));
    Close(window);
  });
  UIOptRunWizard(0, 1);
  // Exactly one engine message is expected, at level 2.
  ASSERT_EQ(engineMessages.size(), 1u);
  EXPECT_EQ(engineMessages[0].first, 2);
  EXPECT_NE(engineMessages[0].second.find("Windows resources are low"), std::string::npos);
}

// ---- the problem-definition step ----

struct ProblemCancelCase {
  const char* name;
  // The action that leaves the problem sheet; null means no step is queued, so the sheet meets the
  // end of input.
  std::function<void(CWnd&)> act;  // null: end of input
};

class ProblemSheetCancel : public OptWizardTest, public ::testing::WithParamInterface<ProblemCancelCase> {};

TEST_P(ProblemSheetCancel, ChangesNothing) {
  const ProblemCancelCase& c = GetParam();
  // An existing current model lets the test check that leaving the sheet keeps it current.
  OptModel* existing = Model("Existing", CaeOptShape);
  control.SetCurrentOptModel(existing);
  UISetOptWizardKind(0);
  if (c.act) Then(c.act);
  EXPECT_EQ(UIOptWizardProblemSheet(), 0);
  EXPECT_TRUE(wizardCad.made.empty());
  EXPECT_EQ(control.CurrentOptModel(), existing);
}

// Every way out of the sheet, including Back on the first page and Cancel after Next, must return
// 0 and make nothing.
const ProblemCancelCase kProblemCancelCases[] = {
    {"Cancel", [](CWnd& w) { mfc::userClick(w.m_hWnd, IDCANCEL); }},
    {"Escape", [](CWnd& w) { w.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }},
    {"BackOnTheFirstPage", [](CWnd& w) { mfc::userClick(w.m_hWnd, ID_WIZBACK); }},
    {"CancelOnTheSecondPage",
     [](CWnd& w) {
       mfc::userClick(w.m_hWnd, ID_WIZNEXT);
       mfc::userClick(w.m_hWnd, IDCANCEL);
     }},
    {"EndOfInput", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Ways, ProblemSheetCancel, ::testing::ValuesIn(kProblemCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ProblemNameCase {
  const char* name;
  const char* typed;
  const char* message;  // the refusal shown on Finish, or null when the model is made
};

class ProblemSheetNames : public OptWizardTest, public ::testing::WithParamInterface<ProblemNameCase> {};

TEST_P(ProblemSheetNames, FinishMakesANewModelOnlyUnderAUsableName) {
  const ProblemNameCase& c = GetParam();
  // The current simulation model is the one the new model should get. "taken" already exists but
  // is not current, so its name is available only as a clash.
  AnlModel* simulation = control.NewAnlModel("Plate", AnlStress);
  control.SetCurrentAnlModel(simulation);
  Model("taken", CaeOptShape);
  control.ClearCurrentOptModel();
  UISetOptWizardKind(0);
  size_t boxesBefore = 0;
  Then([&](CWnd& w) {
    // Chooses a new model on the first page, goes Next, and types the case's name. The count of
    // boxes is taken just before Finish, so only boxes raised by Finish are searched.
    mfc::userCheck(dynamic_cast<CPropertySheet&>(w).GetActivePage()->m_hWnd, IDC_OPT_PD_START_NEW, true);
    mfc::userClick(w.m_hWnd, ID_WIZNEXT);
    CWnd* page = dynamic_cast<CPropertySheet&>(w).GetActivePage();
    mfc::userSetText(page->m_hWnd, IDC_OPT_PD_NAME, c.typed);
    boxesBefore = driver.boxes().size();
    mfc::userClick(w.m_hWnd, ID_WIZFINISH);
    // When the name is refused, the sheet must still be open, and the test cancels it.
    if (c.message) {
      EXPECT_TRUE(::IsWindow(w.m_hWnd)) << "the page stays";
      mfc::userClick(w.m_hWnd, IDCANCEL);
    }
  });
  const int result = UIOptWizardProblemSheet();
  if (c.message) {
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(wizardCad.made.empty());
    bool shown = false;
    for (size_t i = boxesBefore; i < driver.boxes().size(); ++i)
      shown = shown || driver.boxes()[i].text.find(c.message) != std::string::npos;
    EXPECT_TRUE(shown) << c.message;
  } else {
    EXPECT_EQ(result, 1);
    ASSERT_EQ(wizardCad.made, std::vector<std::string>{c.typed});
    ASSERT_NE(control.CurrentOptModel(), nullptr);
    EXPECT_EQ(std::string(control.CurrentOptModel()->Name().Text()), c.typed);
    EXPECT_EQ(control.CurrentOptModel()->AnlModel(), simulation) << "the current simulation model is preselected";
  }
}

// The name check ignores case, so "TAKEN" clashes with "taken". Empty names and names containing a
// blank are refused.
const ProblemNameCase kProblemNameCases[] = {
    {"Usable", "Lighter", nullptr},
    {"Empty", "", "Invalid name."},
    {"WithABlank", "two words", "Invalid name."},
    {"AnotherModelsNameInOtherCase", "TAKEN", "Another optimization model is named"},
};
INSTANTIATE_TEST_SUITE_P(Names, ProblemSheetNames, ::testing::ValuesIn(kProblemNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptWizardTest, AnExistingModelOfTheKindIsOfferedAndRelinkedToTheChosenSimulationModel) {
  // Two simulation models and one model of each kind. The current model is the Concept one, but
  // only the Shape model is offered by the Shape wizard.
  AnlModel* plate = control.NewAnlModel("Plate", AnlStress);
  AnlModel* bracket = control.NewAnlModel("Bracket", AnlStress);
  OptModel* conceptModel = Model("Shell", CaeOptConcept);
  OptModel* shape = Model("Lighter", CaeOptShape);
  shape->SetAnlModel(plate);
  control.SetCurrentOptModel(conceptModel);
  UISetOptWizardKind(0);
  Then([&](CWnd& w) {
    auto& sheet = dynamic_cast<CPropertySheet&>(w);
    EXPECT_TRUE(sheet.GetActivePage()->GetDlgItem(IDC_OPT_PD_OPEN_EXISTING)->IsWindowEnabled());
    mfc::userClick(w.m_hWnd, ID_WIZNEXT);
    CWnd* page = sheet.GetActivePage();
    auto* models = static_cast<CComboBox*>(page->GetDlgItem(IDC_OPT_PD_OPT_MODELS));
    // The combo lists one model, because only the Shape model matches the wizard's kind.
    EXPECT_EQ(models->GetCount(), 1) << "only models of the wizard's kind";
    EXPECT_TRUE(models->IsWindowVisible());
    EXPECT_FALSE(page->GetDlgItem(IDC_OPT_PD_NAME)->IsWindowVisible());
    CString chosen;
    page->GetDlgItem(IDC_OPT_PD_ANL_MODELS)->GetWindowText(chosen);
    EXPECT_EQ(chosen, "Plate") << "the model's own simulation model";
    // Choosing Bracket relinks the existing Shape model from Plate to Bracket when Finish is
    // pressed.
    mfc::userSelect(page->m_hWnd, IDC_OPT_PD_ANL_MODELS, "Bracket");
    mfc::userClick(w.m_hWnd, ID_WIZFINISH);
  });
  EXPECT_EQ(UIOptWizardProblemSheet(), 1);
  // Nothing new is made, and the chosen existing model becomes current.
  EXPECT_TRUE(wizardCad.made.empty());
  EXPECT_EQ(shape->AnlModel(), bracket);
  EXPECT_EQ(control.CurrentOptModel(), shape);
}

// ---- where the steps' sheets open ----

struct PlaceCase {
  const char* name;
  int kind;
  int (*step)();
  // The sheet's dialog id under which its position is both recorded and read back.
  UINT key;       // the remembered-position entry the sheet records and opens at
  UINT otherKey;  // a first page that must not give the entry (0: none)
};

class StepSheetPlace : public OptWizardTest, public ::testing::WithParamInterface<PlaceCase> {};

// A step's sheet moved and left opens there the next time, under its own entry.
TEST_P(StepSheetPlace, OpensWhereItWasLastLeft) {
  const PlaceCase& c = GetParam();
  // Positions are cleared at the start and again at the end, so no test inherits a remembered
  // place.
  UIResetSheetPositions();
  control.SetCurrentAnlModel(control.NewAnlModel("Plate", AnlStress));
  control.SetCurrentOptModel(Model("Lighter", c.kind == 1 ? CaeOptConcept : CaeOptShape));
  UISetOptWizardKind(c.kind);
  // Moves the sheet to (100, 50) and cancels; the position is recorded even when the sheet is
  // cancelled.
  Then([](CWnd& w) {
    w.SetWindowPos(nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    mfc::userClick(w.m_hWnd, IDCANCEL);
  });
  EXPECT_EQ(c.step(), 0);
  RECT recorded{};
  ASSERT_TRUE(UISheetPosition(static_cast<int>(c.key), recorded));
  EXPECT_EQ(recorded.left, 100);
  EXPECT_EQ(recorded.top, 50);
  // For the problem sheet, its first page must not give an entry of its own.
  if (c.otherKey) {
    EXPECT_FALSE(UISheetPosition(static_cast<int>(c.otherKey), recorded));
  }
  RECT opened{};
  // The second opening reads the sheet's rectangle, which must start at the remembered (100, 50).
  Then([&opened](CWnd& w) {
    w.GetWindowRect(&opened);
    mfc::userClick(w.m_hWnd, IDCANCEL);
  });
  c.step();
  EXPECT_EQ(opened.left, 100);
  EXPECT_EQ(opened.top, 50);
  UIResetSheetPositions();
}

// The Shape constraints step and the Concept controls step both open UIOptWizardConstraint and
// share one key.
const PlaceCase kPlaceCases[] = {
    {"ProblemDefinition", 0, UIOptWizardProblemSheet, IDD_OPT_PD_INFO, IDD_OPT_PD_BEGIN},
    {"ShapeConstraints", 0, UIOptWizardConstraint, IDD_OPT_WIZ_CON_NAME, 0},
    {"ConceptControls", 1, UIOptWizardConstraint, IDD_OPT_WIZ_CON_NAME, 0},
};
INSTANTIATE_TEST_SUITE_P(Steps, StepSheetPlace, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
