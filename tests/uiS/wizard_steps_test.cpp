// The guide's problem-definition and units steps: the model page's names by kind, refused names,
// the length page that appears while the drawing's unit is unknown, and the units page's systems.
// Each runs the step's command on a drawing with its own data, driven like a person at the sheet.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadApplication.h"
#include "cadInterface/CadDocControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadEvents.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "gui/wizard/UIAnalysisWizard.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/log.h"
#include "mfc/user_actions.h"
#include "one_drawing.h"
#include "res/ResourceIds.h"
#include "uis_fixture.h"

namespace {

// The drawing's selection, with a length unit that starts unknown.
class StepCad : public uistest::DrawingCad {
 public:
  // GetLengthUnit returns the field unit, so a test sets the drawing's unit by writing cad->unit
  // before it runs a step. Left at its starting CaeUnitNone, it makes the problem-definition guide
  // add its length page.
  int GetLengthUnit() override { return unit; }
  // The length page's choice lands in unit through this method, and the length-page test reads it
  // back: CaeMillimeter after "millimeter" is chosen.
  void SetLengthUnit(int* value) override { unit = *value; }
  bool AcceptsFreeNames() override { return false; }
  int MaxNameLength() override { return 255; }  // the drawing's own limit
  int unit = CaeUnitNone;
};

using SheetStep = std::function<void(CPropertySheet&)>;

// Each SetUp builds a fresh application with one active drawing and a fresh StepCad, and TearDown
// undoes them in reverse order, so every test starts with no models and an unknown length unit.
class StepWizardTest : public uistest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    appControl_ = std::make_unique<CadAppControl>();
    application_ = new uistest::OneDrawing<>();
    CadSetApplication(application_);
    // The assertion makes sure a document is active, since Control and CadCurrentDocData
    // dereference the current document's data without checking.
    ASSERT_NE(application_->ActivateDocument(nullptr), nullptr);
    cad = std::make_unique<StepCad>();
  }
  void TearDown() override {
    // The StepCad goes first. Unloading events are then raised while the application is still
    // registered, and only after that is the application deleted and unregistered.
    cad.reset();
    // The unloading notice is raised only while an application is still registered.
    if (CadGetApplication()) CadEvents::ApplicationUnloading();
    delete application_;
    CadSetApplication(nullptr);
    appControl_.reset();
    FrameTest::TearDown();
  }
  // Table rows call Restart so that models, host systems and tab states left by one row never
  // reach the next. FrameTest's own TearDown and SetUp run as part of it.
  void Restart() {
    TearDown();
    SetUp();
  }

 public:
  // Valid only between SetUp and TearDown, while a document is current.
  AnlControl& Control() { return *CadCurrentDocData()->GetAnlControl(); }
  // Model creates a model of the given type, a stress model by default, and returns it without
  // making it current. Rows that need a current model call SetCurrentAnlModel themselves.
  AnlModel* Model(const char* name, AnlType type = AnlStress) { return Control().NewAnlModel(name, type); }
  // LiveModels walks the models with FirstAnlModel and NextAnlModel and skips those marked as
  // erased, so a model removed by marking is not counted.
  int LiveModels() {
    int count = 0;
    for (AnlModel* model = Control().FirstAnlModel(); model; model = Control().NextAnlModel())
      count += model->IsMarkedAsErased() ? 0 : 1;
    return count;
  }
  std::string CurrentModel() {
    AnlModel* model = Control().CurrentAnlModel();
    // "(none)" stands in when no model is current, so a failed expectation prints a readable value
    // instead of dereferencing null.
    return model ? model->Name().Text() : "(none)";
  }

  // Runs the step `run` with `steps` played one by one on the waiting sheet.
  void RunStep(int (*run)(), std::vector<SheetStep> steps) {
    // Each step is queued on the driver in order and wrapped so that it first checks that the
    // waiting window is a property sheet.
    for (SheetStep& step : steps)
      driver.add([step](CWnd& window) {
        auto* sheet = dynamic_cast<CPropertySheet*>(&window);
        // A failed ASSERT here returns only from the handler, so the step is skipped rather than
        // the test.
        ASSERT_NE(sheet, nullptr);
        step(*sheet);
      });
    // run blocks until the wizard ends. Its return value is ignored, and each test checks the
    // outcome through the drawing afterwards.
    run();
  }
  // The mfc::user helpers act on a control by ID inside this page window, as a person would.
  static HWND Page(CPropertySheet& sheet) { return sheet.GetActivePage()->m_hWnd; }
  static std::string Text(CWnd* control) {
    CString text;
    // A missing control yields an empty string instead of a crash.
    if (control) control->GetWindowText(text);
    return static_cast<const char*>(text);
  }
  // Entries reads the items of a combo box or a list box in their listed order. Any other control,
  // or none at all, gives an empty list.
  static std::vector<std::string> Entries(CPropertySheet& sheet, int id) {
    std::vector<std::string> entries;
    CWnd* control = sheet.GetActivePage()->GetDlgItem(id);
    if (auto* combo = dynamic_cast<CComboBox*>(control)) {
      for (int i = 0; i < combo->GetCount(); ++i) {
        CString text;
        combo->GetLBText(i, text);
        entries.emplace_back(static_cast<const char*>(text));
      }
    } else if (auto* list = dynamic_cast<CListBox*>(control)) {
      for (int i = 0; i < list->GetCount(); ++i) {
        CString text;
        list->GetText(i, text);
        entries.emplace_back(static_cast<const char*>(text));
      }
    }
    return entries;
  }

 protected:
  // LastBox returns the text of the most recent message box the driver recorded, or an empty
  // string when there is none.
  std::string LastBox() const { return driver.boxes().empty() ? std::string() : driver.boxes().back().text; }

  // The StepCad is protected so that tests can set its unit and host system directly.
  std::unique_ptr<StepCad> cad;

 private:
  std::unique_ptr<CadAppControl> appControl_;
  uistest::OneDrawing<>* application_ = nullptr;
};

// ---- the model page ----

struct ModelRow {
  const char* name;
  int kind;
  // setUp runs on the fresh drawing before the guide starts, to create the models that row needs.
  std::function<void(StepWizardTest&)> setUp;
  // listed holds the names expected in the model combo, in their order.
  std::vector<std::string> listed;
  const char* initial;  // null: the drawing's unique default name
  const char* typed;    // null: keep what the page offers
  const char* opened;   // null: the default name
  // liveModels is the count of unerased models after Finish, and it includes any model the guide
  // created.
  int liveModels;
};

// At 300 characters this name is past the limit and must be refused whole.
const std::string kTooLongName(300, 'A');
// 249 characters is the longest name the model page takes.
const std::string kLongestName(249, 'A');

TEST_F(StepWizardTest, TheModelPageOffersTheModelsOfTheGuideKindAndFinishOpensTheName) {
  const ModelRow rows[] = {
      {"models of other kinds only: none listed, the default name is offered and created",
       AnlStress,
       [](StepWizardTest& t) {
         // Two models of other kinds are made. Finish then adds a third, a stress model with the
         // default name, so the row expects 3 live models.
         t.Model("Shake", AnlVibration);
         t.Model("Warm", AnlHeatTransfer);
       },
       {},
       nullptr,
       nullptr,
       nullptr,
       3},
      {"the current model of the kind is offered even when others of the kind come first",
       AnlStress,
       [](StepWizardTest& t) {
         t.Model("First");
         // "First" is listed first, but "Second" is the current model, so the page's initial text
         // must be "Second".
         t.Control().SetCurrentAnlModel(t.Model("Second"));
       },
       {"First", "Second"},
       "Second",
       nullptr,
       "Second",
       2},
      {"the current name is matched whole: \"Beam\" never selects \"Beam2\"",
       AnlStress,
       [](StepWizardTest& t) {
         // "Beam2" is created before "Beam", so a prefix match would find "Beam2" first.
         t.Model("Beam2");
         t.Control().SetCurrentAnlModel(t.Model("Beam"));
       },
       {"Beam2", "Beam"},
       "Beam",
       nullptr,
       "Beam",
       2},
      {"a current model of another kind is not offered; the first of the kind is",
       AnlHeatTransfer,
       [](StepWizardTest& t) {
         t.Model("Cool", AnlHeatTransfer);
         // The current model is a stress model while the guide's kind is heat transfer, so the
         // page offers "Cool" instead.
         t.Control().SetCurrentAnlModel(t.Model("Stiff"));
       },
       {"Cool"},
       "Cool",
       nullptr,
       "Cool",
       2},
      {"a typed new name creates a model of the guide kind",
       AnlBuckling,
       [](StepWizardTest& t) { t.Model("Column", AnlBuckling); },
       {"Column"},
       "Column",
       "Bracket",
       "Bracket",
       2},
      {"a name of 249 characters, room left for its suffixes, is taken whole",
       AnlStress,
       [](StepWizardTest&) {},
       {},
       nullptr,
       kLongestName.c_str(),
       kLongestName.c_str(),
       1},
  };
  for (const ModelRow& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    // With a known unit there is no length page, so Finish shows on the first page, as checked
    // inside the step.
    cad->unit = CaeMillimeter;
    row.setUp(*this);
    // The default name is read after setUp has created its models and before the guide runs. Rows
    // whose initial or opened field is null are compared against it.
    const std::string defaultName = static_cast<const char*>(CadUniqueModelName());
    const std::string initial = row.initial ? row.initial : defaultName;
    UISetWizardKind(row.kind);
    RunStep(UIRunProblemDefinitionWizard, {[&](CPropertySheet& sheet) {
              EXPECT_EQ(Entries(sheet, IDC_PD_MODEL_NAME), row.listed);
              CWnd* combo = sheet.GetActivePage()->GetDlgItem(IDC_PD_MODEL_NAME);
              EXPECT_EQ(Text(combo), initial);
              // With the unit known the page finishes; there is no length page.
              EXPECT_TRUE(sheet.GetDlgItem(ID_WIZFINISH)->IsWindowVisible());
              if (row.typed) {
                // An empty result from userSetText means the text was set without complaint.
                EXPECT_EQ(mfc::userSetText(Page(sheet), IDC_PD_MODEL_NAME, row.typed), "");
              }
              sheet.PressButton(PSBTN_FINISH);
            }});
    EXPECT_EQ(CurrentModel(), row.opened ? row.opened : defaultName);
    ASSERT_NE(Control().CurrentAnlModel(), nullptr);
    // The kind is compared as an int because the row stores it as one.
    EXPECT_EQ(static_cast<int>(Control().CurrentAnlModel()->Type()), row.kind);
    EXPECT_EQ(LiveModels(), row.liveModels);
    // After a Finish, tab 1 reads 1. A refused name or Back leaves it at 0, as the other tests
    // check.
    EXPECT_EQ(UIGetWizardTabState(1), 1);
    // An accepted name raises no message box at all.
    EXPECT_TRUE(driver.boxes().empty());
  }
}

// Each refused name raises exactly one box and keeps the sheet on page 0. The second step then
// cancels, so nothing is created.
TEST_F(StepWizardTest, RefusedNamesKeepThePageAndChangeNothing) {
  const struct {
    const char* typed;
    const char* box;
  } rows[] = {
      {"two words", "Invalid name.  Name cannot include punctuation or spaces."},
      {"semi;colon", "Invalid name.  Name cannot include punctuation or spaces."},
      {"", "Model Name is required."},
      // Refused whole, never cut to fit (it was cut to 249 characters silently).
      {kTooLongName.c_str(),
       "The name of the simulation model is too long. \nPlease enter a name less than 249 characters."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    Restart();
    // A known unit keeps the length page out, so Finish acts on the model page.
    cad->unit = CaeInch;
    UISetWizardKind(AnlStress);
    const size_t boxesBefore = driver.boxes().size();  // the driver outlives the rows
    RunStep(UIRunProblemDefinitionWizard, {[&](CPropertySheet& sheet) {
                                             mfc::userSetText(Page(sheet), IDC_PD_MODEL_NAME, row.typed);
                                             sheet.PressButton(PSBTN_FINISH);
                                           },
                                           [&](CPropertySheet& sheet) {
                                             // The second step runs only once the box has been
                                             // dismissed and the sheet is waiting again. Index 0
                                             // shows that Finish did not advance.
                                             EXPECT_EQ(LastBox(), row.box);
                                             EXPECT_EQ(sheet.GetActiveIndex(), 0);
                                             sheet.PressButton(PSBTN_CANCEL);
                                           }});
    // Counting the growth from boxesBefore confirms exactly one box for this row.
    EXPECT_EQ(driver.boxes().size(), boxesBefore + 1);
    EXPECT_EQ(LiveModels(), 0);
    EXPECT_EQ(UIGetWizardTabState(1), 0);
  }
}

TEST_F(StepWizardTest, BackOnTheModelPageEndsTheWizardAndChangesNothing) {
  cad->unit = CaeInch;
  UISetWizardKind(AnlStress);
  // Back on the first page is the only step, and it closes the sheet.
  RunStep(UIRunProblemDefinitionWizard, {[](CPropertySheet& sheet) { sheet.PressButton(PSBTN_BACK); }});
  EXPECT_EQ(LiveModels(), 0);
  EXPECT_EQ(UIGetWizardTabState(1), 0);
}

// ---- the length page ----

TEST_F(StepWizardTest, TheLengthPageSetsTheDrawingUnitAndAnSIHostSystemTheDrawingOwns) {
  // The drawing already owns a host system: the wizard replaces it without freeing it itself.
  cad->SetHostUnitSystem(
      new CadUnitSystem(CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz));
  // The length units are expected in this order on the page.
  const std::vector<std::string> lengths = {"meter", "centimeter", "millimeter", "inch", "foot"};
  const std::string defaultName = static_cast<const char*>(CadUniqueModelName());
  UISetWizardKind(AnlStress);
  // Recording the page proves that the second step ran, since an ASSERT inside it would only skip
  // it.
  const CPropertyPage* firstLengthPage = nullptr;
  RunStep(UIRunProblemDefinitionWizard,
          {[](CPropertySheet& sheet) {
             // With the unit unknown, the model page shows Next instead of Finish.
             EXPECT_TRUE(sheet.GetDlgItem(ID_WIZNEXT)->IsWindowVisible());
             sheet.PressButton(PSBTN_NEXT);
           },
           [&](CPropertySheet& sheet) {
             ASSERT_EQ(sheet.GetPageCount(), 2);
             EXPECT_EQ(sheet.GetActiveIndex(), 1);
             EXPECT_EQ(Entries(sheet, IDC_PD_LENGTH_UNIT), lengths);
             // Index 3 is "inch" in lengths, matching the CaeInch of the host system set above.
             EXPECT_EQ(static_cast<CListBox*>(sheet.GetActivePage()->GetDlgItem(IDC_PD_LENGTH_UNIT))->GetCurSel(), 3);
             firstLengthPage = sheet.GetActivePage();
             sheet.PressButton(PSBTN_BACK);
           },
           [](CPropertySheet& sheet) {
             EXPECT_EQ(sheet.GetPageCount(), 1);  // the length page went with Back
             sheet.PressButton(PSBTN_NEXT);
           },
           [&](CPropertySheet& sheet) {
             EXPECT_EQ(Entries(sheet, IDC_PD_LENGTH_UNIT), lengths);  // a fresh page lists each unit once
             EXPECT_EQ(mfc::userSelect(Page(sheet), IDC_PD_LENGTH_UNIT, "millimeter"), "");
             sheet.PressButton(PSBTN_FINISH);
           }});
  EXPECT_NE(firstLengthPage, nullptr);
  // The chosen unit reached the drawing through SetLengthUnit.
  EXPECT_EQ(cad->unit, CaeMillimeter);
  CaeUnitSystem* host = CaeUnitSystem::GetHostSystem();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host, CadCurrentDocData()->HostUnitSystem());
  // The result is SI in every base type except length, which is the chosen millimeter. The
  // inch-based host's Fahrenheit, pound and Btu units are all replaced.
  const int expected[] = {CaeMillimeter, CaeDegree, CaeKelvin, CaeNewton, CaeKilogram, CaeSecond, CaeJoule, CaeHertz};
  // expected is indexed by base type, in the order of CadUnitSystem's constructor arguments.
  for (int type = 0; type < CaeUnitSystem::kBaseCount; ++type) EXPECT_EQ(host->GetUnit(type), expected[type]) << type;
  EXPECT_EQ(CurrentModel(), defaultName);
  // Finish created one model, named by the default.
  EXPECT_EQ(LiveModels(), 1);
  EXPECT_TRUE(driver.boxes().empty());
}

// ---- the units page ----

struct UnitsRow {
  const char* name;
  std::vector<int> host;  // the drawing's host units before
  std::vector<SheetStep> steps;
  // When after is empty, the host system is checked by pointer identity, not by comparing its
  // units.
  std::vector<int> after;  // empty: the host system is the one before
  // marked is the value expected from UIGetWizardTabState(2) afterwards.
  int marked;
};

// MakeSystem reads u[0] to u[7], so every vector passed must hold eight units in the constructor's
// order.
CaeUnitSystem* MakeSystem(const std::vector<int>& u) {
  return new CadUnitSystem(u[0], u[1], u[2], u[3], u[4], u[5], u[6], u[7]);
}

TEST_F(StepWizardTest, TheUnitsPageShowsTheHostSystemAndFinishMakesTheChosenOneHost) {
  const std::vector<int> siMeter = {CaeMeter,    CaeDegree, CaeKelvin, CaeNewton,
                                    CaeKilogram, CaeSecond, CaeJoule,  CaeHertz};
  // own differs from siMeter only in its length unit, millimeter, which is why it matches no
  // predefined system.
  const std::vector<int> own = {CaeMillimeter, CaeDegree, CaeKelvin, CaeNewton,
                                CaeKilogram,   CaeSecond, CaeJoule,  CaeHertz};
  const std::vector<int> english = {CaeInch,      CaeDegree, CaeFahrenheit, CaePoundForce,
                                    CaePoundMass, CaeSecond, CaeBtu,        CaeHertz};
  auto checked = [](CPropertySheet& sheet, int id) {
    // checked reads a radio button's state on the active page.
    return static_cast<CButton*>(sheet.GetActivePage()->GetDlgItem(id))->GetCheck() == BST_CHECKED;
  };
  auto enabled = [](CPropertySheet& sheet, int id) {
    return sheet.GetActivePage()->GetDlgItem(id)->IsWindowEnabled() != FALSE;
  };
  const UnitsRow rows[] = {
      {"a predefined host system is checked with its lists disabled; English is made host",
       siMeter,
       {[&](CPropertySheet& sheet) {
         EXPECT_TRUE(checked(sheet, IDC_UNITWIZ_SI_M));
         EXPECT_FALSE(enabled(sheet, IDC_UNITWIZ_LENGTH));
         // The disabled length list still shows the host system's length unit.
         EXPECT_EQ(Text(sheet.GetActivePage()->GetDlgItem(IDC_UNITWIZ_LENGTH)), "meter");
         EXPECT_EQ(mfc::userClick(Page(sheet), IDC_UNITWIZ_ENGLISH), "");
         sheet.PressButton(PSBTN_FINISH);
       }},
       english,
       1},
      {"other host units check Custom with the lists enabled showing them; Finish keeps them",
       own,
       {[&](CPropertySheet& sheet) {
         EXPECT_TRUE(checked(sheet, IDC_UNITWIZ_CUSTOM));
         EXPECT_TRUE(enabled(sheet, IDC_UNITWIZ_LENGTH));
         EXPECT_EQ(Text(sheet.GetActivePage()->GetDlgItem(IDC_UNITWIZ_LENGTH)), "millimeter");
         sheet.PressButton(PSBTN_FINISH);
       }},
       own,
       1},
      {"Custom keeps the units shown and opens the lists for a change",
       siMeter,
       {[&](CPropertySheet& sheet) {
         // Clicking Custom leaves the units shown unchanged, and changing only the length then
         // gives own.
         EXPECT_EQ(mfc::userClick(Page(sheet), IDC_UNITWIZ_CUSTOM), "");
         EXPECT_TRUE(enabled(sheet, IDC_UNITWIZ_LENGTH));
         EXPECT_EQ(Text(sheet.GetActivePage()->GetDlgItem(IDC_UNITWIZ_LENGTH)), "meter");
         EXPECT_EQ(mfc::userSelect(Page(sheet), IDC_UNITWIZ_LENGTH, "millimeter"), "");
         sheet.PressButton(PSBTN_FINISH);
       }},
       own,
       1},
      {"Back ends the wizard and changes nothing",
       siMeter,
       {[&](CPropertySheet& sheet) {
         // The English choice is made but never finished, so Back must leave the host system as it
         // was.
         mfc::userClick(Page(sheet), IDC_UNITWIZ_ENGLISH);
         sheet.PressButton(PSBTN_BACK);
       }},
       {},
       0},
      {"Cancel changes nothing",
       siMeter,
       {[&](CPropertySheet& sheet) {
         mfc::userClick(Page(sheet), IDC_UNITWIZ_CGS);
         sheet.PressButton(PSBTN_CANCEL);
       }},
       {},
       0},
  };
  for (const UnitsRow& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    // A known unit keeps the units wizard on its single page.
    cad->unit = CaeMeter;
    // Each row sets its own host system on the fresh drawing.
    cad->SetHostUnitSystem(MakeSystem(row.host));
    // The pointer is kept so the rows that change nothing can be checked by identity.
    CaeUnitSystem* before = CaeUnitSystem::GetHostSystem();
    RunStep(UIRunUnitsWizard, row.steps);
    CaeUnitSystem* host = CaeUnitSystem::GetHostSystem();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host, CadCurrentDocData()->HostUnitSystem());  // the drawing owns the host system
    if (row.after.empty()) {
      EXPECT_EQ(host, before);
    } else {
      for (int type = 0; type < CaeUnitSystem::kBaseCount; ++type)
        EXPECT_EQ(host->GetUnit(type), row.after[static_cast<size_t>(type)]) << type;
    }
    // Only a Finish marks tab 2, giving 1. Back and Cancel leave it at 0.
    EXPECT_EQ(UIGetWizardTabState(2), row.marked);
  }
}

// ---- help ----

TEST_F(StepWizardTest, HelpOnEachPageOpensThePagesOwnContext) {
  const auto help = [](CPropertySheet& sheet) { sheet.PressButton(PSBTN_HELP); };
  const auto next = [](CPropertySheet& sheet) { sheet.PressButton(PSBTN_NEXT); };
  const auto cancel = [](CPropertySheet& sheet) { sheet.PressButton(PSBTN_CANCEL); };
  const struct {
    const char* page;
    int (*run)();
    std::vector<SheetStep> steps;
    const char* context;
  } rows[] = {
      {"model name",
       UIRunProblemDefinitionWizard,
       {[&](CPropertySheet& s) {
         help(s);
         cancel(s);
       }},
       "0x20071"},
      {"length unit",
       UIRunProblemDefinitionWizard,
       {next,
        [&](CPropertySheet& s) {
          help(s);
          cancel(s);
        }},
       "0x200ee"},
      {"desired units",
       UIRunUnitsWizard,
       {[&](CPropertySheet& s) {
         help(s);
         cancel(s);
       }},
       "0x20075"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    Restart();
    UISetWizardKind(AnlStress);
    // The log is cleared so that only this row's help calls are counted.
    mfc::clearLog();
    RunStep(row.run, row.steps);
    int helped = 0;
    // Each line starting with "WinHelp " adds 1 when it carries " data " followed by the row's
    // context, and subtracts 1 otherwise. One right call and no others gives 1, while one right
    // call and one wrong call gives 0.
    for (const std::string& line : mfc::logLines())
      if (line.rfind("WinHelp ", 0) == 0)
        helped += line.find(std::string(" data ") + row.context) != std::string::npos ? 1 : -1;
    EXPECT_EQ(helped, 1) << "one help call, with the page's context";
    // Cancelling after Help creates no model.
    EXPECT_EQ(LiveModels(), 0);
  }
}

}  // namespace
