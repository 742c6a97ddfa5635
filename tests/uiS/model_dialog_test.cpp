// "CAEP_MODEL" driven by "@" lines as a script drives it, on a drawing with its own analysis
// control: what OK opens, creates and closes, the first-time unit row, and refused names.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadApplication.h"
#include "cadInterface/CadDocControl.h"
#include "cadInterface/CadEvents.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttLbcCase.h"
#include "gui/dialogs/model/UIConvertModelDlg.h"
#include "gui/dialogs/model/UIModDlg.h"
#include "gui/dialogs/model/UIModTypeDlg.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/user_actions.h"
#include "one_drawing.h"
#include "uis_fixture.h"

namespace {

using uistest::RawListControl;
using uistest::ScriptedUser;

// The drawing's selection, with a drawing unit that starts unset.
class ModelCad : public uistest::DrawingCad {
 public:
  // Each override reads or writes one of the public fields below, so a test sets unit, nameLimit
  // or canStart before running the command and reads unit afterwards to see what the dialog
  // applied.
  int GetLengthUnit() override { return unit; }
  void SetLengthUnit(int* value) override { unit = *value; }
  int MaxNameLength() override { return nameLimit; }
  bool CanStartCommand(int) override { return canStart; }
  bool AcceptsFreeNames() override { return false; }  // letters, digits and underscores, as the drawing names

  // Starting at CaeUnitNone makes the first opening show the unit row; a test that sets a unit
  // first, as OnceTheUnitIsChosenTheUnitRowIsCutOff does with millimeters, sees that row hidden.
  int unit = CaeUnitNone;
  // Large enough that no length check fires unless a test lowers it, as the name tests do to 20.
  int nameLimit = 9999;
  // With false, UICmdModel shows no dialog and creates no model, so an empty script is fully read.
  bool canStart = true;
};

// The lists of a drawing keep erased objects until it is saved; walks start at their heads.
class ModelDialogTest : public uistest::FrameTest {
 public:
  // Fetched from the current document on every call, so after SetUp builds a new application it
  // reaches the new drawing's control rather than a stale one.
  AnlControl& Control() { return *CadCurrentDocData()->GetAnlControl(); }
  // Creates the model under the control, stress by default; callers that want it current must say
  // so with SetCurrentAnlModel.
  AnlModel* Model(const char* name, AnlType type = AnlStress) { return Control().NewAnlModel(name, type); }
  AttLbcCase* LoadSet(const char* name) { return Control().NewLoadCase(name); }
  AttLbcCase* RestraintSet(const char* name) { return Control().NewRestraintCase(name); }

 protected:
  // Order matters: the application control exists before the one-drawing application is installed,
  // its document is activated before ModelCad is built, and the ASSERT stops the test if no
  // document becomes active.
  void SetUp() override {
    FrameTest::SetUp();
    appControl_ = std::make_unique<CadAppControl>();
    application_ = new uistest::OneDrawing<RawListControl>();
    CadSetApplication(application_);
    ASSERT_NE(application_->ActivateDocument(nullptr), nullptr);
    cad = std::make_unique<ModelCad>();
  }
  // Undoes SetUp in reverse; the unloading event is sent only while an application is still
  // installed, and the pointer is cleared after deleting so later code finds no application.
  void TearDown() override {
    cad.reset();
    if (CadGetApplication()) CadEvents::ApplicationUnloading();
    delete application_;
    CadSetApplication(nullptr);
    appControl_.reset();
    FrameTest::TearDown();
  }
  // Runs "CAEP_MODEL" on the lines; answers what the driver refused.
  std::string RunCommand(std::vector<std::string> lines) {
    // The resource setter stays in scope for the whole modal run; allRead fails the test if the
    // dialog closed before every script line was used.
    ResourceSetter resources(1);
    ScriptedUser user(std::move(lines));
    UICmdModel();
    EXPECT_TRUE(user.allRead());
    // The driver's output is empty when every line was accepted; refused lines appear in it as
    // "line N:" entries, and "@show" output lands here too.
    return user.printed;
  }

  // Null becomes "(none)", so current-object checks are plain string comparisons.
  static std::string NameOf(const CaeName* object) { return object ? object->Name().Text() : "(none)"; }
  std::string CurrentModel() { return NameOf(Control().CurrentAnlModel()); }
  std::string CurrentLoadSet() { return NameOf(Control().CurrentLoadCase()); }
  std::string CurrentRestraintSet() { return NameOf(Control().CurrentRestraintCase()); }
  // Walks the control's list with FirstAnlModel and NextAnlModel and skips models marked erased,
  // which stay in the list; with Gone erased and Live kept it returns 1.
  int LiveModels() {
    int count = 0;
    for (AnlModel* model = Control().FirstAnlModel(); model; model = Control().NextAnlModel())
      count += model->IsMarkedAsErased() ? 0 : 1;
    return count;
  }

  std::unique_ptr<ModelCad> cad;

 private:
  std::unique_ptr<CadAppControl> appControl_;
  uistest::OneDrawing<RawListControl>* application_ = nullptr;
};

// One scenario for the OK test: model is always compared, type -1 skips the type check, and a null
// loadSet or restraintSet skips that check.
struct Row {
  const char* name;
  std::function<void(ModelDialogTest&)> setUp;
  std::vector<std::string> lines;
  const char* model;
  int type;  // -1: not checked
  const char* loadSet;
  const char* restraintSet;
  int liveModels;
};

TEST_F(ModelDialogTest, OkOpensCreatesAndClosesTheModelAndItsSets) {
  const Row rows[] = {
      {"an empty drawing proposes a stress model and new sets, and OK creates them",
       [](ModelDialogTest&) {},
       {"@click IDOK"},
       "drawing_Model",
       AnlStress,
       "drawing_LS",
       "drawing_RS",
       1},
      {"the current model keeps its sets; vibration closes the load set whatever the list shows",
       [](ModelDialogTest& t) {
         // The list shows Push as current, yet checking vibration leaves no load set current while
         // Fixed stays.
         t.Control().SetCurrentAnlModel(t.Model("Beam"));
         t.Control().SetCurrentLoadCase(t.LoadSet("Push"));
         t.Control().SetCurrentRestraintCase(t.RestraintSet("Fixed"));
       },
       {"@check IDC_TYPE_VIBRATION on", "@click IDOK"},
       "Beam",
       AnlVibration,
       "(none)",
       "Fixed",
       1},
      {"New with an existing name opens that model with the chosen type",
       [](ModelDialogTest& t) {
         t.Control().SetCurrentAnlModel(t.Model("Alpha"));
         // Beta already exists, so typing "beta" opens it rather than creating a third model: the
         // row expects Beta and two live models, so the name match ignores case.
         t.Model("Beta");
       },
       {"@check IDC_MODEL_NEW on", "@set IDC_MODEL_NAME beta", "@check IDC_TYPE_HEAT on", "@click IDOK"},
       "Beta",
       AnlHeatTransfer,
       nullptr,
       nullptr,
       2},
      {"New with an empty name closes the model",
       [](ModelDialogTest& t) { t.Control().SetCurrentAnlModel(t.Model("Alpha")); },
       {"@check IDC_MODEL_NEW on", "@set IDC_MODEL_NAME \"\"", "@click IDOK"},
       "(none)",
       -1,
       nullptr,
       nullptr,
       1},
      {"choosing a listed model takes its type: a vibration model gets no load set",
       [](ModelDialogTest& t) {
         // Neither model is made current; selecting Beta in the list brings its vibration type, so
         // Push is not made current.
         t.Model("Alpha");
         t.Model("Beta", AnlVibration);
         t.LoadSet("Push");
       },
       {"@select IDC_MODEL_LIST Beta", "@click IDOK"},
       "Beta",
       AnlVibration,
       "(none)",
       nullptr,
       2},
      {"erased objects are neither listed nor made current again",
       [](ModelDialogTest& t) {
         // Gone is erased, so Live becomes the proposed model; with both old sets erased, new
         // drawing_LS and drawing_RS are proposed and created, and Gone still sits in the list but
         // is not counted.
         t.Model("Gone")->MarkAsErased();
         t.Model("Live", AnlBuckling);
         t.LoadSet("OldLoads")->MarkAsErased();
         t.RestraintSet("OldFixed")->MarkAsErased();
       },
       {"@click IDOK"},
       "Live",
       AnlBuckling,
       "drawing_LS",
       "drawing_RS",
       1},
  };
  // Each row rebuilds the application so no drawing carries over; gtest's own TearDown still runs
  // once after the loop.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    row.setUp(*this);
    EXPECT_EQ(RunCommand(row.lines), "");
    EXPECT_EQ(CurrentModel(), row.model);
    if (row.type >= 0) {
      // An ASSERT failure here returns from the whole test, so the later rows are not run.
      ASSERT_NE(Control().CurrentAnlModel(), nullptr);
      EXPECT_EQ(static_cast<int>(Control().CurrentAnlModel()->Type()), row.type);
    }
    if (row.loadSet) {
      EXPECT_EQ(CurrentLoadSet(), row.loadSet);
    }
    if (row.restraintSet) {
      EXPECT_EQ(CurrentRestraintSet(), row.restraintSet);
    }
    EXPECT_EQ(LiveModels(), row.liveModels);
  }
}

TEST_F(ModelDialogTest, ErasedSetsCannotBeChosenAndLeaveOpenDisabled) {
  Model("Live");
  LoadSet("OldLoads")->MarkAsErased();
  const std::string refused =
      RunCommand({"@select IDC_LOAD_SET_LIST OldLoads", "@check IDC_LOAD_SET_OPEN on", "@click IDCANCEL"});
  EXPECT_NE(refused.find("line 1:"), std::string::npos) << refused;
  EXPECT_NE(refused.find("line 2:"), std::string::npos) << refused;
  EXPECT_EQ(CurrentModel(), "(none)") << "Cancel changes nothing";
  EXPECT_EQ(CurrentLoadSet(), "(none)");
}

// An empty New name closes the model, and says so; the dialog's next opening leaves it closed
// until a model is chosen.
TEST_F(ModelDialogTest, AClosedModelStaysClosedAtTheNextOpening) {
  // An empty New name closes Alpha and prints the message checked below.
  Control().SetCurrentAnlModel(Model("Alpha"));
  EXPECT_EQ(RunCommand({"@check IDC_MODEL_NEW on", "@set IDC_MODEL_NAME \"\"", "@click IDOK"}), "");
  ASSERT_EQ(CurrentModel(), "(none)");
  EXPECT_TRUE(cad->hasPrinted("The simulation model's name was left empty: no simulation model is current."));
  // ModelClosed is static state of CModelDlg that outlives the dialog; the next opening reads it
  // and proposes no model until one is chosen from the list, which clears it again.
  EXPECT_TRUE(CModelDlg::ModelClosed());
  // Open with nothing preselected closes it again.
  RunCommand({"@click IDOK"});
  EXPECT_EQ(CurrentModel(), "(none)");
  RunCommand({"@select IDC_MODEL_LIST Alpha", "@click IDOK"});
  EXPECT_EQ(CurrentModel(), "Alpha");
  EXPECT_FALSE(CModelDlg::ModelClosed());
}

TEST_F(ModelDialogTest, TheFirstModelSetsTheDrawingUnitAndItsHostSystem) {
  // Kept to show that the document gets a new host unit system rather than a changed one.
  CaeUnitSystem* before = CadCurrentDocData()->HostUnitSystem();
  // Choosing inch on the first model sets the drawing unit through SetLengthUnit and switches the
  // host system, whose force unit becomes pound-force.
  EXPECT_EQ(RunCommand({"@select IDC_MODEL_UNIT inch", "@click IDOK"}), "");
  EXPECT_EQ(cad->unit, CaeInch);
  EXPECT_EQ(CaeUnitSystem::GetHostUnit(CaeUtLength), CaeInch);
  EXPECT_EQ(CaeUnitSystem::GetHostUnit(CaeUtForce), CaePoundForce);
  EXPECT_NE(CadCurrentDocData()->HostUnitSystem(), before);
  EXPECT_EQ(CadCurrentDocData()->HostUnitSystem(), CaeUnitSystem::GetHostSystem()) << "one owner";
}

// The empty name closes the model, so the foot choice is dropped and the drawing unit stays unset.
TEST_F(ModelDialogTest, TheUnitIsAppliedOnlyWhenAModelStaysOpen) {
  EXPECT_EQ(
      RunCommand({"@check IDC_MODEL_NEW on", "@set IDC_MODEL_NAME \"\"", "@select IDC_MODEL_UNIT foot", "@click IDOK"}),
      "");
  EXPECT_EQ(cad->unit, CaeUnitNone);
}

TEST_F(ModelDialogTest, OnceTheUnitIsChosenTheUnitRowIsCutOff) {
  // A unit already set hides the unit row and shrinks the dialog.
  cad->unit = CaeMillimeter;
  int height = 0, fullHeight = 0;
  // The handler runs when the dialog appears and records the window's pixel height.
  driver.add([&](CWnd& window) {
    RECT rect;
    window.GetWindowRect(&rect);
    height = rect.bottom - rect.top;
    // Converts the 291 by 233 dialog-unit rectangle to pixels so its height can be compared with
    // the window's.
    RECT full = {0, 0, 291, 233};
    static_cast<CDialog&>(window).MapDialogRect(&full);
    fullHeight = full.bottom;
    EXPECT_FALSE(window.GetDlgItem(IDC_MODEL_UNIT)->IsWindowVisible());
    EXPECT_FALSE(window.GetDlgItem(IDC_UNIT_PROMPT)->IsWindowVisible());
    EXPECT_TRUE(window.GetDlgItem(IDC_TYPE_STRESS)->IsWindowVisible());
    // The driver returns a non-empty refusal for the hidden combo box, so the millimeter unit
    // survives OK.
    EXPECT_NE(mfc::userSelect(window.GetSafeHwnd(), IDC_MODEL_UNIT, "inch"), "");
    mfc::userClick(window.GetSafeHwnd(), IDOK);
  });
  ResourceSetter resources(1);
  UICmdModel();
  EXPECT_GT(height, 0);
  EXPECT_LT(height, fullHeight);
  EXPECT_EQ(cad->unit, CaeMillimeter);
  EXPECT_EQ(CurrentModel(), "drawing_Model");
}

// One refused name: the New button to check, the edit to type into, the text typed and the message
// box text expected.
struct BadName {
  const char* name;
  int newButton;
  int edit;
  std::string text;
  std::string message;
};

// A refused name shows its message, puts the focus on its edit and keeps the dialog open with
// nothing changed; with a limit of 20 a model name may have 14 characters, a set name 20.
TEST_F(ModelDialogTest, RefusedNamesKeepTheDialogOpenAndChangeNothing) {
  // With a limit of 20 a model name is refused at 15 characters and a set name at 21, while the
  // 14-character model name in ANameOfExactlyTheLimitPasses is accepted.
  const BadName rows[] = {
      {"blank in a model name", IDC_MODEL_NEW, IDC_MODEL_NAME, "my model",
       "Invalid name.  Name cannot include punctuation or spaces."},
      {"punctuation in a load-set name", IDC_LOAD_SET_NEW, IDC_LOAD_SET_NAME, "loads.1",
       "Invalid name.  Name cannot include punctuation or spaces."},
      {"model name over the limit less six", IDC_MODEL_NEW, IDC_MODEL_NAME, std::string(15, 'm'),
       "The name of the simulation model is too long. \nPlease enter a name less than 14 characters."},
      {"load-set name over the limit", IDC_LOAD_SET_NEW, IDC_LOAD_SET_NAME, std::string(21, 'l'),
       "The name of the load set is too long. \nPlease enter a name less than 20 characters."},
      {"restraint-set name over the limit", IDC_RESTRAINT_SET_NEW, IDC_RESTRAINT_SET_NAME, std::string(21, 'r'),
       "The name of the restraint set is too long. \nPlease enter a name less than 20 characters."},
      // A blank name is refused (an empty one closes the object: AClosedModelStaysClosedAtTheNextOpening).
      {"blank model name", IDC_MODEL_NEW, IDC_MODEL_NAME, "   ", "Model Name is required."},
      {"blank restraint-set name", IDC_RESTRAINT_SET_NEW, IDC_RESTRAINT_SET_NAME, " ",
       "Restraint Set Name is required."},
  };
  // Rows share one drawing: each creates Alpha and deletes it at the end, so every row starts with
  // one live model, and message boxes pile up, hence boxesBefore.
  for (const BadName& row : rows) {
    SCOPED_TRACE(row.name);
    cad->nameLimit = 20;
    Control().SetCurrentAnlModel(Model("Alpha"));
    const size_t boxesBefore = driver.boxes().size();
    int focused = 0;
    bool stillOpen = false;
    // The first handler fills in the name and presses OK, which brings up the refusal box.
    driver.add([&](CWnd& window) {
      HWND dialog = window.GetSafeHwnd();
      EXPECT_EQ(mfc::userCheck(dialog, row.newButton, true), "");
      EXPECT_EQ(mfc::userSetText(dialog, row.edit, row.text), "");
      EXPECT_EQ(mfc::userClick(dialog, IDOK), "");
    });
    // This handler runs only if another window reaches the driver after the refusal, so stillOpen
    // records that OK did not close the dialog; it reads the focused control's ID and then
    // cancels.
    driver.add([&](CWnd& window) {
      stillOpen = true;
      CWnd* focus = CWnd::GetFocus();
      focused = focus ? focus->GetDlgCtrlID() : 0;
      mfc::userClick(window.GetSafeHwnd(), IDCANCEL);
    });
    ResourceSetter resources(1);
    UICmdModel();
    // Exactly one message box per row, and its text must match the row's message.
    ASSERT_EQ(driver.boxes().size(), boxesBefore + 1);
    EXPECT_EQ(driver.boxes().back().text, row.message);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(focused, row.edit);
    EXPECT_EQ(CurrentModel(), "Alpha");
    EXPECT_EQ(CurrentLoadSet(), "(none)");
    EXPECT_EQ(LiveModels(), 1);
    // Deleting Alpha and clearing the current model lets the next row's Alpha be the only live
    // model.
    Control().DeleteAnlModel(Control().CurrentAnlModel());
    Control().ClearCurrentAnlModel();
  }
}

// Fourteen characters is the most a model name may have with a limit of 20; no message box
// appears.
TEST_F(ModelDialogTest, ANameOfExactlyTheLimitPasses) {
  cad->nameLimit = 20;
  EXPECT_EQ(RunCommand({"@check IDC_MODEL_NEW on", "@set IDC_MODEL_NAME " + std::string(14, 'm'), "@click IDOK"}), "");
  EXPECT_EQ(CurrentModel(), std::string(14, 'm'));
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(ModelDialogTest, ARefusingCadShowsNothing) {
  cad->canStart = false;
  // With no script lines the run still passes allRead, and no model is created.
  EXPECT_EQ(RunCommand({}), "");
  EXPECT_EQ(CurrentModel(), "(none)");
  EXPECT_EQ(Control().NumAnlModels(), 0);
}

// One type-dialog scenario; loadSetKept says whether Push stays the current load set.
struct TypeRow {
  const char* name;
  AnlType before;
  std::vector<std::string> lines;
  AnlType after;
  bool loadSetKept;
};

// The model's type is preselected; OK sets the chosen one, vibration closing the load set.
TEST_F(ModelDialogTest, TheTypeDialogChangesTheModelsType) {
  const TypeRow rows[] = {
      {"stress to heat transfer", AnlStress, {"@check IDC_TYPE_HEAT on", "@click IDOK"}, AnlHeatTransfer, true},
      {"stress to vibration closes the load set",
       AnlStress,
       {"@check IDC_TYPE_VIBRATION on", "@click IDOK"},
       AnlVibration,
       false},
      {"Cancel changes nothing", AnlBuckling, {"@check IDC_TYPE_STRESS on", "@click IDCANCEL"}, AnlBuckling, true},
  };
  // Indexed by the AnlType value of row.before, so the order here must follow that type's values:
  // stress, vibration, buckling, heat.
  const char* radios[] = {
      "radio 1112 IDC_TYPE_STRESS \"&Stress\" checked", "radio 1113 IDC_TYPE_VIBRATION \"&Vibration\" checked",
      "radio 1114 IDC_TYPE_BUCKLING \"&Buckling\" checked", "radio 1115 IDC_TYPE_HEAT \"Heat &Transfer\" checked"};
  // Rows share one drawing; each makes its own Beam and Push current before the type dialog runs.
  for (const TypeRow& row : rows) {
    SCOPED_TRACE(row.name);
    AnlModel* model = Model("Beam", row.before);
    Control().SetCurrentAnlModel(model);
    AttLbcCase* loads = LoadSet("Push");
    Control().SetCurrentLoadCase(loads);
    std::vector<std::string> lines = row.lines;
    // "@show" goes first so the printed listing shows which radio the dialog preselected before
    // the row's clicks.
    lines.insert(lines.begin(), "@show");
    ResourceSetter resources(1);
    ScriptedUser user(lines);
    UISetModelType(model);
    EXPECT_TRUE(user.allRead());
    EXPECT_NE(user.printed.find(radios[row.before]), std::string::npos) << user.printed;
    EXPECT_EQ(model->Type(), row.after);
    // Only the change to vibration clears the current load set; the stress and heat cases and
    // Cancel keep Push.
    EXPECT_EQ(Control().CurrentLoadCase(), row.loadSetKept ? loads : nullptr);
  }
}

// A stress model with its sets, guide steps 3, 4, 6 and 7 marked done.
class ConvertTest : public ModelDialogTest {
 protected:
  // Steps 0 and 1 are marked as well, and they survive Convert but not New.
  void SetUp() override {
    ModelDialogTest::SetUp();
    model = Model("Beam", AnlStress);
    Control().SetCurrentAnlModel(model);
    Control().SetCurrentLoadCase(LoadSet("Push"));
    Control().SetCurrentRestraintCase(RestraintSet("Fixed"));
    for (int step : {0, 1, 3, 4, 6, 7}) UISetWizardTabState(step, 1);
  }
  // Runs the convert dialog from stress to vibration and returns DoModal's result; the printed
  // listing is kept for "@show" checks.
  int Run(std::vector<std::string> lines) {
    ResourceSetter resources(1);
    ScriptedUser user(std::move(lines));
    CConvertModelDlg dialog;
    dialog.currentType = AnlStress;
    dialog.targetType = AnlVibration;
    const int result = static_cast<int>(dialog.DoModal());
    EXPECT_TRUE(user.allRead());
    printed = user.printed;
    return result;
  }
  // Reads the state of guide tabs 0 through 7 in order.
  std::vector<int> Steps() {
    std::vector<int> steps;
    for (int step = 0; step < 8; ++step) steps.push_back(UIGetWizardTabState(step));
    return steps;
  }
  AnlModel* model = nullptr;
  std::string printed;
};

TEST_F(ConvertTest, ConvertKeepsTheModelAndItsSetsUnderTheGuidesType) {
  // Convert ends the dialog with IDOK.
  EXPECT_EQ(Run({"@show", "@click IDC_CONVERT"}), IDOK);
  for (const char* shown :
       {"static 1125 IDC_CONVERT_CURRENT_TYPE \"Stress\"", "static 1126 IDC_CONVERT_TARGET_TYPE \"Vibration\"",
        "static 1127 IDC_CONVERT_TARGET_GUIDE \"Vibration Wizard\""})
    EXPECT_NE(printed.find(shown), std::string::npos) << printed;
  EXPECT_EQ(Control().CurrentAnlModel(), model);
  EXPECT_EQ(model->Type(), AnlVibration);
  EXPECT_EQ(CurrentLoadSet(), "Push");
  EXPECT_EQ(CurrentRestraintSet(), "Fixed");
  // Neither set holds conditions; analyze and results start again.
  EXPECT_EQ(Steps(), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ConvertTest, NewClosesTheModelAndSetsAndStartsTheGuideAfresh) {
  // New ends with IDOK too, but closes the model and both sets, leaves the model's type at stress
  // and clears all eight steps.
  EXPECT_EQ(Run({"@click IDC_CONVERT_NEW"}), IDOK);
  EXPECT_EQ(CurrentModel(), "(none)");
  EXPECT_EQ(CurrentLoadSet(), "(none)");
  EXPECT_EQ(CurrentRestraintSet(), "(none)");
  EXPECT_EQ(model->Type(), AnlStress);
  EXPECT_EQ(Steps(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ConvertTest, CancelChangesNothing) {
  // Cancel returns IDCANCEL, and the steps remain as SetUp marked them.
  EXPECT_EQ(Run({"@click IDCANCEL"}), IDCANCEL);
  EXPECT_EQ(Control().CurrentAnlModel(), model);
  EXPECT_EQ(model->Type(), AnlStress);
  EXPECT_EQ(Steps(), (std::vector<int>{1, 1, 0, 1, 1, 0, 1, 1}));
}

}  // namespace
