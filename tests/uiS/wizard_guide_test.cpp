// The guide: its tabs per kind with numbering and check marks, the modeless behaviour (OK hides,
// collapse and restore, the keep-focus query), the per-drawing state, and the pages' texts,
// pictures, help and button enabling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "gui/dialogs/units/UIMaterialPP.h"
#include "gui/wizard/UIAnalysisWizard.h"
#include "gui/wizard/UIWizPS.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/log.h"
#include "mfc/window_drawing.h"
#include "res/ResourceIds.h"
#include "uis_fixture.h"

namespace {

// The tests steer the host through four public fields, each returned unchanged by the override
// above it. Assigning a field changes what the guide sees the next time it asks.
class GuideCad : public uistest::RecordingCad {
 public:
  int GetLengthUnit() override { return lengthUnit; }
  bool IsRequestPending() override { return pending; }
  PreselectionUse UsesPreselection() override { return preselection; }
  bool ModelReady() override { return ready; }
  // This starting value is the first one the length-line test tries.
  int lengthUnit = 33;
  // True makes the host report a parked request. Activating the Loads page then re-runs the load
  // step.
  bool pending = false;
  PreselectionUse preselection = PreselectionUse::Selection;
  // False makes the host report that the model cannot be analysed yet, which disables Analyze.
  bool ready = true;
};

// Each test gets a visible host frame registered as the application's main window. Opening the
// guide and checking where activation goes after OK both rely on it.
class GuideTest : public uistest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    main_.CreateEx(0, "Frame", "Host", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{0, 0, 1000, 700}, nullptr, 0);
    AfxGetApp()->m_pMainWnd = &main_;
  }
  void TearDown() override {
    // Wizard state lives in the module and is reached through free functions. It is cleared before
    // the frame is destroyed and the main-window pointer reset.
    UIClearWizardState();
    AfxGetApp()->m_pMainWnd = nullptr;
    main_.DestroyWindow();
    // Destroys any analysis control made by MakeModel or MakeLoadSet.
    control_.reset();
    FrameTest::TearDown();
  }
  // Runs the wizard command and returns the single guide sheet the module holds. Calling it again
  // may return the same object, which the tests compare by address.
  CAnlWizPS& Open(int kind) {
    UIRunAnalysisWizard(kind);
    // Lets any messages posted by the command run before the sheet is examined.
    mfc::pumpMessages();
    CAnlWizPS* guide = UIGetGuideSheet();
    EXPECT_NE(guide, nullptr);
    return *guide;
  }
  // Reads each tab's caption into a 256-byte buffer. cchTextMax is the buffer size, so longer
  // captions come back cut short.
  static std::vector<std::string> Tabs(CAnlWizPS& guide) {
    std::vector<std::string> texts;
    CTabCtrl* tabs = guide.GetTabControl();
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
      char text[256] = {};
      TCITEM item;
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      tabs->GetItem(i, &item);
      texts.push_back(text);
    }
    return texts;
  }
  // Reads each tab's image index. A marked step's tab is expected to show the image whose index
  // equals that tab's position.
  static std::vector<int> Marks(CAnlWizPS& guide) {
    std::vector<int> images;
    CTabCtrl* tabs = guide.GetTabControl();
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
      TCITEM item;
      item.mask = TCIF_IMAGE;
      tabs->GetItem(i, &item);
      images.push_back(item.iImage);
    }
    return images;
  }
  // Outer window height, compared between the full and collapsed states.
  static int Height(CWnd& window) {
    RECT rect;
    window.GetWindowRect(&rect);
    return rect.bottom - rect.top;
  }
  // A drawing's analysis control with a current model of `type` (and sets when asked).
  AnlModel* MakeModel(int type) {
    // Assigning a new control destroys the previous one and everything it held, including any load
    // case.
    control_ = std::make_unique<AnlControl>("part");
    control_->SetCurrent();
    AnlModel* model = control_->NewAnlModel("M", static_cast<AnlType>(type));
    control_->SetCurrentAnlModel(model);
    return model;
  }
  // Makes a control only when none exists, then adds a load case named "Loads" and makes it
  // current.
  void MakeLoadSet() {
    if (!control_) {
      control_ = std::make_unique<AnlControl>("part");
      control_->SetCurrent();
    }
    control_->SetCurrentLoadCase(control_->NewLoadCase("Loads"));
  }
  // IsWindowEnabled returns a BOOL, so comparing with FALSE gives a bool for the expectations.
  bool Enabled(CAnlWizPS& guide, int id) { return guide.GetActivePage()->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  // DM_GETDEFID puts the default button's id in the low word, so LOWORD extracts it.
  int DefaultButton(CAnlWizPS& guide) { return LOWORD(static_cast<CDialog*>(guide.GetActivePage())->GetDefID()); }

  GuideCad cad;
  CWnd main_;
  std::unique_ptr<AnlControl> control_;
};

// Tab captions are compared whole, so the numbering is part of each text. Vibration (kind 1) drops
// Loads, and every later step moves down one number.
TEST_F(GuideTest, TheStepTabsAreNumberedAndTheVibrationGuideHasNoLoadsTab) {
  CAnlWizPS& stress = Open(0);
  EXPECT_EQ(Tabs(stress),
            (std::vector<std::string>{"Introduction", "1. Problem Definition", "2. Units", "3. Loads", "4. Restraints",
                                      "5. Mating Relations", "6. Analyze", "7. Results Processing"}));
  CString caption;
  stress.GetWindowText(caption);
  EXPECT_EQ(std::string(caption), "Stress Wizard");
  EXPECT_TRUE(UIIsWizardModeless());

  CAnlWizPS& vibration = Open(1);  // another kind replaces the guide
  EXPECT_EQ(Tabs(vibration),
            (std::vector<std::string>{"Introduction", "1. Problem Definition", "2. Units", "3. Restraints",
                                      "4. Mating Relations", "5. Analyze", "6. Results Processing"}));
  // Step 3 is Loads, which has no tab in the vibration guide. Its state is still stored and can be
  // read back, but no tab shows a mark for it.
  UISetWizardTabState(3, 1);
  EXPECT_EQ(Marks(vibration), (std::vector<int>{-1, -1, -1, -1, -1, -1, -1})) << "step 3 is only recorded";
  EXPECT_EQ(UIGetWizardTabState(3), 1);
  // Restraints is step 4 but tab 3 in this kind. Its mark therefore appears at position 3 with
  // image 3, which is the tab's index rather than the step's.
  UISetWizardTabState(4, 1);
  EXPECT_EQ(Marks(vibration), (std::vector<int>{-1, -1, -1, 3, -1, -1, -1}));
  // A state of 0 puts the tab back to -1, the tab control's value for "no image".
  UISetWizardTabState(4, 0);
  EXPECT_EQ(Marks(vibration)[3], -1);
}

// Each row lists the tab shown by steps 0–7 for one kind, with -1 meaning the step has no tab.
// Worked case, kind 1: step 3 gives -1, and step 4 gives tab 3 because the Loads tab is missing.
TEST_F(GuideTest, TabIndicesOfTheStepsByKind) {
  const struct {
    int kind;
    int tabs[8];
  } cases[] = {
      {0, {0, 1, 2, 3, 4, 5, 6, 7}},
      {1, {0, 1, 2, -1, 3, 4, 5, 6}},
      {3, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    // The row arrays are indexed by step and hold eight entries, so this bound must not go past
    // eight.
    for (int step = 0; step < kGuideSteps; ++step) {
      EXPECT_EQ(UIWizardTabIndex(step, c.kind), c.tabs[step]) << "kind " << c.kind << " step " << step;
      // A -1 has no tab to map back, so the reverse lookup is only checked for steps that show.
      if (c.tabs[step] >= 0) {
        EXPECT_EQ(UIWizardStepOfTab(c.tabs[step], c.kind), step);
      }
    }
  }
}

// The states are set while no guide exists. The expected images show the sheet reads the stored
// states when it first opens.
TEST_F(GuideTest, MarksRecordedBeforeTheGuideShowOnItsFirstActivation) {
  UISetWizardTabState(0, 1);
  UISetWizardTabState(2, 1);
  CAnlWizPS& guide = Open(0);
  EXPECT_EQ(Marks(guide), (std::vector<int>{0, -1, 2, -1, -1, -1, -1, -1}));
}

TEST_F(GuideTest, AnotherKindStartsOnTheIntroductionAndTheSameKindOnTheRememberedStep) {
  CAnlWizPS& guide = Open(0);
  // Making a page active also records it as the remembered step, read back through
  // UIGetWizardStep.
  guide.SetActivePage(2);
  EXPECT_EQ(UIGetWizardStep(), 2);
  // OK is sent as a button click to the sheet itself. The guide is hidden, not destroyed, and
  // activation returns to the host frame.
  guide.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  EXPECT_FALSE(guide.IsWindowVisible()) << "OK hides the guide";
  EXPECT_EQ(UIGetGuideSheet(), &guide) << "and keeps it";
  EXPECT_EQ(GetActiveWindow(), main_.m_hWnd);

  // Reopening the same kind reuses the hidden sheet object and lands on the remembered tab 2.
  CAnlWizPS& again = Open(0);
  EXPECT_EQ(&again, &guide);
  EXPECT_TRUE(again.IsWindowVisible());
  EXPECT_EQ(again.GetActiveIndex(), 2);

  // Another kind builds a different sheet, which opens on the Introduction tab.
  CAnlWizPS& heat = Open(3);
  EXPECT_EQ(heat.GetActiveIndex(), 0);
}

// The current model is a vibration model, but the stress guide (kind 0) is requested. A modal
// conversion offer therefore comes before any guide.
TEST_F(GuideTest, AModelOfAnotherKindOffersTheConversionFirst) {
  MakeModel(AnlVibration);
  // driver.add queues a reaction for the next modal dialog. Ending it with IDCANCEL must leave no
  // guide sheet at all.
  driver.add([](CWnd& dialog) { static_cast<CDialog&>(dialog).EndDialog(IDCANCEL); });
  UIRunAnalysisWizard(0);
  EXPECT_EQ(UIGetGuideSheet(), nullptr) << "Cancel starts no guide";

  // Clicking the "new" choice closes the vibration model, so the stress guide opens with no
  // current model.
  driver.add([](CWnd& dialog) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONVERT_NEW, BN_CLICKED)); });
  CAnlWizPS& guide = Open(0);
  EXPECT_FALSE(CadHasCurrentModel()) << "New closed the vibration model";
  EXPECT_EQ(guide.Kind(), 0);
  EXPECT_EQ(guide.GetActiveIndex(), 0);
}

TEST_F(GuideTest, AVibrationGuideClosesTheCurrentLoadSetAndClearsStep3) {
  // A current load case exists and the Loads step is marked before the vibration guide opens. The
  // vibration guide must drop both, because its kind has no Loads step.
  MakeLoadSet();
  UISetWizardTabState(3, 1);
  Open(1);
  EXPECT_FALSE(CadHasCurrentLoadCase());
  EXPECT_EQ(UIGetWizardTabState(3), 0);
}

TEST_F(GuideTest, CollapseKeepsTheTabStripAndATabClickOrTheSystemMenuRestores) {
  CAnlWizPS& guide = Open(0);
  const int full = Height(guide);
  // IDCANCEL on this sheet collapses it rather than closing it, as the trailing caption comment
  // shows.
  guide.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));  // "Minimi&ze"
  EXPECT_TRUE(guide.IsCollapsed());
  // The collapsed height lies strictly between 0 and the full height, because the tab strip stays
  // visible.
  EXPECT_LT(Height(guide), full);
  EXPECT_GT(Height(guide), 0);

  // A mark while collapsed refreshes the page (once the host is idle) and leaves it collapsed.
  UISetWizardTabState(0, 1);
  UISetWizardTabState(1, 1);
  // The refresh of the page is posted, so messages are pumped before checking that the collapsed
  // state survived it.
  mfc::pumpMessages();
  EXPECT_TRUE(guide.IsCollapsed());

  // Choosing a tab while collapsed restores the full height that was recorded before collapsing.
  guide.SetActivePage(3);  // a tab click
  EXPECT_FALSE(guide.IsCollapsed());
  EXPECT_EQ(Height(guide), full);

  // The system Minimize command collapses the sheet instead of iconising it. While collapsed, the
  // menu's Minimize item is greyed.
  guide.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_TRUE(guide.IsCollapsed());
  EXPECT_EQ(guide.GetSystemMenu(FALSE)->GetMenuState(SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  guide.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_FALSE(guide.IsCollapsed());
  // A non-client double-click toggles the state. The first one collapses, the second restores the
  // full height.
  guide.SendMessage(WM_NCLBUTTONDBLCLK);
  EXPECT_TRUE(guide.IsCollapsed());
  guide.SendMessage(WM_NCLBUTTONDBLCLK);
  EXPECT_EQ(Height(guide), full);
}

TEST_F(GuideTest, TheCloseBoxHidesAndTheKeepFocusQueryFollowsVisibility) {
  CAnlWizPS& guide = Open(0);
  // The private bring-to-top query returns 1 while the guide is shown and 0 once WM_CLOSE has
  // hidden it. The sheet object itself is kept.
  EXPECT_EQ(guide.SendMessage(WM_BRING_TO_TOP_PRIVATE), 1);
  guide.SendMessage(WM_CLOSE);
  EXPECT_EQ(UIGetGuideSheet(), &guide);
  EXPECT_FALSE(guide.IsWindowVisible());
  EXPECT_EQ(guide.SendMessage(WM_BRING_TO_TOP_PRIVATE), 0);
  // While the guide is hidden, UIShowWizardSheet returns 0 for argument 1 and 1 for argument 0.
  EXPECT_EQ(UIShowWizardSheet(1), 0);
  EXPECT_EQ(UIShowWizardSheet(0), 1);
}

TEST_F(GuideTest, EachDrawingKeepsItsStepMaterialAndMarks) {
  CAnlWizPS& guide = Open(0);
  UISetWizardTabState(0, 1);
  UISetWizardTabState(2, 1);
  guide.SetActivePage(2);
  UICurrentMaterialName = "Steel";
  // The saved state captures the marks, the active tab and the current material name at this
  // moment.
  GuideDocState first;
  UISaveWizardState(first);

  // A default-constructed state restores to no marks, the Introduction tab and an empty material
  // name.
  GuideDocState second;  // a drawing the guide never saw
  UIRestoreWizardState(second);
  EXPECT_EQ(Marks(guide), (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(guide.GetActiveIndex(), 0);
  EXPECT_TRUE(UICurrentMaterialName.IsEmpty());

  UIRestoreWizardState(first);
  EXPECT_EQ(Marks(guide), (std::vector<int>{0, -1, 2, -1, -1, -1, -1, -1}));
  EXPECT_EQ(guide.GetActiveIndex(), 2);
  EXPECT_EQ(std::string(UICurrentMaterialName), "Steel");
  // The material name is saved into the state's partName field.
  EXPECT_EQ(std::string(first.partName), "Steel") << "the drawing's material name is the one variable";
}

// Each restored drawing gives the tabs a fresh copy of the check marks; the copy they had is
// freed (the leak checker of the sanitizer build fails this test when it is not).
TEST_F(GuideTest, RestoringADrawingGivesTheTabsAFreshImageListAndFreesTheOld) {
  CAnlWizPS& guide = Open(0);
  UISetWizardTabState(2, 1);
  GuideDocState state;
  UISaveWizardState(state);
  for (int round = 0; round < 3; ++round) {
    // The list pointer is read before each restore. A different pointer afterwards shows the tabs
    // were given a new list, not the old one refilled.
    const CImageList* before = guide.GetTabControl()->GetImageList();
    ASSERT_NE(before, nullptr);
    UIRestoreWizardState(state);
    const CImageList* after = guide.GetTabControl()->GetImageList();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    // Eight images, one per tab of the stress guide, and tab 2 keeps its mark in each of the three
    // rounds.
    EXPECT_EQ(after->GetImageCount(), 8);
    EXPECT_EQ(Marks(guide)[2], 2);
  }
}

TEST_F(GuideTest, ResettingTheStepsMovesTheGuideBackToProblemDefinition) {
  CAnlWizPS& guide = Open(0);
  // Every step is marked and a late tab made active. This shows the reset clears marks and moves
  // the page, not only one of the two.
  for (int step = 0; step < kGuideSteps; ++step) UISetWizardTabState(step, 1);
  guide.SetActivePage(5);
  // After the reset only the Introduction keeps its mark. Both the sheet and the remembered step
  // are at tab 1, Problem Definition.
  UIResetWizardSteps(0);
  EXPECT_EQ(Marks(guide), (std::vector<int>{0, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(guide.GetActiveIndex(), 1);
  EXPECT_EQ(UIGetWizardStep(), 1);
}

TEST_F(GuideTest, TheIntroductionSaysTheKindAndBeginMarksItAndMovesOn) {
  CAnlWizPS& guide = Open(3);
  CString text;
  guide.GetActivePage()->GetDlgItemText(IDC_GUIDE_INTRO_TEXT1, text);
  EXPECT_EQ(
      std::string(text),
      "Welcome to the Heat Transfer Wizard, your quick and easy guide through the process of design simulation. ");
  // The Begin click goes to the page, not the sheet. The page both marks step 0 and advances to
  // tab 1.
  guide.GetActivePage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GUIDE_BEGIN, BN_CLICKED));
  EXPECT_EQ(UIGetWizardTabState(0), 1);
  EXPECT_EQ(guide.GetActiveIndex(), 1);
}

TEST_F(GuideTest, ThePagesEnableTheirActionByTheDrawingsState) {
  // No model, no sets: Units and Results disabled, Next (Back on Results) the default.
  const struct {
    int tab;
    int action;
    int fallback;
  } pages[] = {
      {2, IDC_GUIDE_UNITS_BUTTON, IDC_GUIDE_UNITS_NEXT},
      {3, IDC_GUIDE_LOADS_BUTTON, IDC_GUIDE_LOADS_NEXT},
      {4, IDC_GUIDE_RESTRAINTS_BUTTON, IDC_GUIDE_RESTRAINTS_NEXT},
      {6, IDC_GUIDE_ANALYZE_BUTTON, IDC_GUIDE_ANALYZE_NEXT},
      {7, IDC_GUIDE_RESULTS_BUTTON, IDC_GUIDE_BACK},
  };
  CAnlWizPS& guide = Open(0);
  for (const auto& page : pages) {
    SCOPED_TRACE(page.tab);
    guide.SetActivePage(page.tab);
    // Enabling is updated after activation, so messages are pumped before reading the button
    // states.
    mfc::pumpMessages();
    EXPECT_FALSE(Enabled(guide, page.action));
    EXPECT_EQ(DefaultButton(guide), page.fallback);
  }

  // With a current load case but no model, only the Loads action turns on and becomes the default.
  MakeLoadSet();  // a load set but no model: Loads only
  guide.SetActivePage(3);
  mfc::pumpMessages();
  EXPECT_TRUE(Enabled(guide, IDC_GUIDE_LOADS_BUTTON));
  EXPECT_EQ(DefaultButton(guide), IDC_GUIDE_LOADS_BUTTON);

  // MakeModel builds a fresh control holding a stress model. With it, every listed page enables
  // its action and makes it the default.
  MakeModel(AnlStress);
  for (const auto& page : pages) {
    SCOPED_TRACE(page.tab);
    guide.SetActivePage(page.tab);
    mfc::pumpMessages();
    EXPECT_TRUE(Enabled(guide, page.action));
    EXPECT_EQ(DefaultButton(guide), page.action);
  }

  // The model exists but the host reports it is not ready, which is enough to disable Analyze.
  cad.ready = false;  // a model the host cannot analyse yet
  guide.SetActivePage(6);
  mfc::pumpMessages();
  EXPECT_FALSE(Enabled(guide, IDC_GUIDE_ANALYZE_BUTTON));
}

TEST_F(GuideTest, AVibrationModelDisablesLoadsAndResultSetsDisableAnalyze) {
  AnlModel* model = MakeModel(AnlStress);
  // A model that already has a result set disables the Analyze action.
  model->NewResultSet("R");
  CAnlWizPS& guide = Open(0);
  guide.SetActivePage(6);
  mfc::pumpMessages();
  EXPECT_FALSE(Enabled(guide, IDC_GUIDE_ANALYZE_BUTTON));

  // The current model is replaced by a vibration model, which disables the Loads action.
  MakeModel(AnlVibration);
  guide.SetActivePage(3);
  mfc::pumpMessages();
  EXPECT_FALSE(Enabled(guide, IDC_GUIDE_LOADS_BUTTON));
}

TEST_F(GuideTest, MatingRelationsNeverOffersItsButtonAndItsNextMarksTheStep) {
  CAnlWizPS& guide = Open(0);
  guide.SetActivePage(5);
  mfc::pumpMessages();
  CWnd* page = guide.GetActivePage();
  // The Mating Relations button is never visible, so Next is the default. Clicking Next marks step
  // 5 and moves to tab 6.
  EXPECT_FALSE(page->GetDlgItem(IDC_GUIDE_MATE_REL_BUTTON)->IsWindowVisible());
  EXPECT_EQ(DefaultButton(guide), IDC_GUIDE_MATE_REL_NEXT);
  page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GUIDE_MATE_REL_NEXT, BN_CLICKED));
  EXPECT_EQ(UIGetWizardTabState(5), 1);
  EXPECT_EQ(guide.GetActiveIndex(), 6);
}

TEST_F(GuideTest, HeatPagesShowTheirThermalTextsPicturesAndHelp) {
  const struct {
    int kind;
    const char* loadsStart;
    const char* help;
  } cases[] = {
      {3, "The transfer of heat", "data 0x8000000a"},
      {0, "The type and magnitude", "data 0x20095"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CAnlWizPS& guide = Open(c.kind);
    guide.SetActivePage(3);
    CString text;
    guide.GetActivePage()->GetDlgItemText(IDC_GUIDE_LOADS_TEXT, text);
    // rfind with a start position of 0 only matches at position 0, so this checks that the text
    // starts with the expected words.
    EXPECT_EQ(std::string(text).rfind(c.loadsStart, 0), 0u) << text;
    // The log is cleared first, so only lines written by this Help press are searched.
    mfc::clearLog();
    guide.PressButton(PSBTN_HELP);
    bool found = false;
    for (const std::string& line : mfc::logLines()) found = found || line.find(c.help) != std::string::npos;
    EXPECT_TRUE(found) << c.help;
    // The sheet is destroyed so the next kind's Open builds new pages instead of reusing these.
    UIDestroyWizardSheet();
  }
}

TEST_F(GuideTest, ThePagePictureIsPaintedAtItsPlaceholder) {
  CAnlWizPS& guide = Open(0);
  guide.SetActivePage(2);
  CWnd* page = guide.GetActivePage();
  // Drawing records are cleared before the paint, so the last record belongs to this WM_PAINT.
  mfc::clearWindowDrawing(page->m_hWnd);
  page->SendMessage(WM_PAINT);
  RECT placeholder;
  page->GetDlgItem(IDC_GUIDE_UNITS_PICTURE)->GetWindowRect(&placeholder);
  // ScreenToClient on a RECT converts both corners into the page's client coordinates, which the
  // drawing record uses.
  page->ScreenToClient(&placeholder);
  const std::vector<std::string> drawn = mfc::windowDrawing(page->m_hWnd);
  ASSERT_FALSE(drawn.empty());
  // The bitmap is 150x165 and is drawn unscaled at the placeholder control's top-left corner.
  EXPECT_EQ(drawn.back(), "blt bitmap dib 150x165 at " + std::to_string(placeholder.left) + "," +
                              std::to_string(placeholder.top) + " size 150x165");
}

TEST_F(GuideTest, TheLengthLineShowsOnlyWhileTheDrawingsUnitIsUnknown) {
  // The length line is expected visible for a host unit of 33 and hidden for 2.
  for (const int unit : {33, 2}) {
    SCOPED_TRACE(unit);
    cad.lengthUnit = unit;
    CAnlWizPS& guide = Open(0);
    guide.SetActivePage(1);
    EXPECT_EQ(guide.GetActivePage()->GetDlgItem(IDC_GUIDE_LENGTH_LINE1)->IsWindowVisible() != FALSE, unit == 33);
    // Destroying the sheet makes the next Open build new pages, so the second pass reads the
    // changed unit.
    UIDestroyWizardSheet();
  }
}

TEST_F(GuideTest, FinishOnResultsHidesTheGuideWhichThenOpensOnProblemDefinition) {
  CAnlWizPS& guide = Open(0);
  guide.SetActivePage(7);
  // Finish on the Results page hides the guide and resets the remembered step to 1. The next Open
  // therefore lands on Problem Definition.
  guide.GetActivePage()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_GUIDE_FINISH, BN_CLICKED));
  EXPECT_FALSE(guide.IsWindowVisible());
  EXPECT_EQ(UIGetWizardStep(), 1);
  EXPECT_EQ(Open(0).GetActiveIndex(), 1);
}

// Counts runs of the load step. The tests reset it to 0 themselves, since it outlives each test.
int stepRuns = 0;
// A command handler that counts its calls. The returned count is the handler's result.
int CountStep() { return ++stepRuns; }

TEST_F(GuideTest, AParkedPickRunsTheLoadStepAgainWhenItsPageBecomesActive) {
  stepRuns = 0;
  // cmdReplaceHandler returns the handler it replaced, so it can be put back at the end.
  const CadCommandHandler previous = cmdReplaceHandler(cmdIndex(CadCommand::LoadStep), CountStep);
  // The restraints page passed on the way re-runs its own step too; its wizard must not run here.
  const CadCommandHandler restraints = cmdReplaceHandler(cmdIndex(CadCommand::RestraintsStep), [] { return 0; });
  CAnlWizPS& guide = Open(0);
  guide.SetActivePage(3);
  mfc::pumpMessages();
  // With no pending request, activating the Loads page does not run its step.
  EXPECT_EQ(stepRuns, 0);
  // A pending request makes the next activation of the Loads page run the load step once, after
  // leaving it for Restraints.
  cad.pending = true;
  guide.SetActivePage(4);
  guide.SetActivePage(3);
  mfc::pumpMessages();
  EXPECT_EQ(stepRuns, 1);
  // The real handlers are put back so later tests run the normal commands.
  cmdReplaceHandler(cmdIndex(CadCommand::LoadStep), previous);
  cmdReplaceHandler(cmdIndex(CadCommand::RestraintsStep), restraints);
}

// Marks written during an undo come in bursts: each shows on its tab at once, and the active page
// refreshes once for the whole burst, when the host is idle. The parked pick makes a refresh
// visible: every refresh of the loads page runs the load step again.
TEST_F(GuideTest, ABurstOfMarksShowsAtOnceAndRefreshesThePageOnce) {
  stepRuns = 0;
  const CadCommandHandler previous = cmdReplaceHandler(cmdIndex(CadCommand::LoadStep), CountStep);
  // The restraints page passed on the way re-runs its own step too; its wizard must not run here.
  const CadCommandHandler restraints = cmdReplaceHandler(cmdIndex(CadCommand::RestraintsStep), [] { return 0; });
  CAnlWizPS& guide = Open(0);
  guide.SetActivePage(3);
  mfc::pumpMessages();
  // The pending request makes each refresh of the Loads page visible as a run of the load step.
  cad.pending = true;
  for (int round = 0; round < 4; ++round) {
    // The state alternates 0, 1, 0, 1. Each write changes tab 6's image at once, before any
    // message is handled.
    UISetWizardTabState(6, round % 2);
    EXPECT_EQ(Marks(guide)[6], round % 2 ? 6 : -1) << "shown before any message is handled";
  }
  // No refresh has happened yet. Pumping then yields exactly one run of the step for all four
  // writes.
  EXPECT_EQ(stepRuns, 0);
  mfc::pumpMessages();
  EXPECT_EQ(stepRuns, 1);
  cmdReplaceHandler(cmdIndex(CadCommand::LoadStep), previous);
  cmdReplaceHandler(cmdIndex(CadCommand::RestraintsStep), restraints);
}

TEST_F(GuideTest, UnloadingDestroysTheGuide) {
  // Kind 2 is opened only so there is a sheet to destroy.
  Open(2);
  UIDestroyWizardSheet();
  EXPECT_EQ(UIGetGuideSheet(), nullptr);
  // After destruction the wizard no longer reports itself modeless, and showing it returns 0.
  EXPECT_FALSE(UIIsWizardModeless());
  EXPECT_EQ(UIShowWizardSheet(1), 0);
}

}  // namespace
