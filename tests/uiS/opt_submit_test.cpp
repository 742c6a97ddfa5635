// Submitting an optimisation model from its parameter sheets: the proposed result-set names and
// their cuts, calendar checks of a delayed start, the result sets a wizard submission offers, and
// the roads of a submission (refused, cancelled, deck to a file, job) on a meshed box.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amg/CaeConfig.h"
#include "cadInterface/CadResources.h"
#include "explorer_fixture.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AttLbcCase.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptSubmit.h"
#include "gui/dialogs/optimization/UIOptSubmitPages.h"
#include "mfc/log.h"
#include "mfc/user_actions.h"
#include "mfc/window_drawing.h"
#include "res/ResourceIds.h"
#include "steel_box_fixture.h"
#include "test_env.h"

namespace {

using uistest::ExplorerCad;
using uistest::ExplorerTest;

// The drawing's side of a submission: jobs made for the current optimisation model, registered
// result cases, the update mode.
class OptCad : public ExplorerCad {
 public:
  AnlJob* CreateOptJob() override {
    OptModel* model = AnlControl::GetCurrent()->CurrentOptModel();
    if (!model || !model->AnlModel() || refuseJobs) return nullptr;
    // As the drawing's: a Concept model's job is a constrained one.
    if (model->Type() == CaeOptConcept)
      jobs.push_back(std::make_unique<AnlConstrJob>(model->AnlModel()->NumNodes(0)));
    else
      jobs.push_back(std::make_unique<AnlDrvJob>(1));
    model->AddJob(jobs.back().get());
    return jobs.back().get();
  }
  AnlResltCase* AddAnalysisResultCase(OptModel* model, AnlResltCase* from) override {
    registered.push_back(std::make_unique<AnlResltCase>(from->Name(), 0));
    registered.back()->Type(from->Type());
    model->AddAnlResultCase(registered.back().get());
    return registered.back().get();
  }
  void SetDocControl(int mode) override { modes.push_back(mode); }
  double GetPartMassProps() override { return partVolume; }
  bool refuseJobs = false;
  double partVolume = 2.5;  // the part as the CAD measures it, apart from its mesh (2 x 1 x 1)
  std::vector<int> modes;
  std::vector<std::unique_ptr<AnlJob>> jobs;
  std::vector<std::unique_ptr<AnlResltCase>> registered;
};

class OptSubmitTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    resources_.emplace(1);
    loads = control.NewLoadCase("Loads");
    fixed = control.NewRestraintCase("Fixed");
    control.SetCurrentLoadCase(loads);
    control.SetCurrentRestraintCase(fixed);
  }
  void TearDown() override {
    CaeConfig::SetValue(CaeString("Solver Program"), CaeString("ccx"), 0);
    box.Clear();
    resources_.reset();
    ExplorerTest::TearDown();
  }

  // A meshed steel box held at one face and pushed at another, and an optimisation model of
  // `kind` on it with the default objective (and for shape a design variable).
  OptModel* Study(CaeOptType kind, bool meshed = true) {
    model = box.Model(control, descriptors, AnlStress, fixed, loads, meshed);
    mesh = box.Mesh();
    opt = control.NewOptModel(CaeString("Study"));
    opt->Type(kind);
    opt->SetAnlModel(model);
    objective = std::make_unique<OptObjective>();
    opt->SetObjective(objective.get());
    UIOptDefaultObjective(objective.get());
    if (kind == CaeOptShape) {
      // A runnable variable: two finite bounds around its value.
      OptVariable* thickness = control.NewOptVariable(CaeString("T"));
      thickness->SetBounds(5.0, 30.0);
      thickness->InitialValue(16.0);
      statics = std::make_unique<AnlResltCase>(CaeString("Static"), 0);
      statics->AddLoadCase(loads, 1.0);
      statics->AddBoundaryCase(fixed, 1.0);
      opt->AddAnlResultCase(statics.get());
    }
    control.SetCurrentOptModel(opt);
    return opt;
  }
  void Then(std::function<void(CWnd&)> step) { driver.steps.push_back(std::move(step)); }
  static CPropertyPage& Show(CWnd& window, int index) {
    auto& sheet = static_cast<CPropertySheet&>(window);
    sheet.SetActivePage(index);
    return *sheet.GetActivePage();
  }
  static std::string Text(CWnd& page, int id) {
    CString text;
    page.GetDlgItemText(id, text);
    return static_cast<const char*>(text);
  }
  static bool Visible(CWnd& page, int id) { return (page.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }
  // A solver that ends at once, so that a job starts.
  void QuickSolver() {
    const std::filesystem::path solver = dir / "solver.sh";
    std::ofstream(solver) << "#!/bin/sh\nexit 0\n";
    ::chmod(solver.c_str(), 0755);
    CaeConfig::SetValue(CaeString("Solver Program"), CaeString(solver.string()), 0);
  }
  // The text of the newest message box since `before` boxes, empty when none came.
  std::string NewestBoxSince(std::size_t before) const {
    return driver.boxes().size() > before ? driver.boxes().back().text : std::string();
  }
  bool Printed(const std::string& text) const { return optCad.hasPrinted(text); }
  bool Boxed(const std::string& fragment) const { return uistest::anyBoxHolds(driver.boxes(), fragment); }
  // Every box and printed line, for failure messages.
  std::string Shown() const {
    std::string text;
    for (const mfc::MessageBoxRequest& box : driver.boxes()) text += "[box] " + box.text + "\n";
    for (const std::string& line : optCad.printed) text += "[printed] " + line + "\n";
    return text;
  }
  int LiveJobs() const {
    int live = 0;
    for (int i = 0; i < opt->NumJobs(); ++i)
      if (opt->Job(i)) ++live;
    return live;
  }
  int LiveResultSets() const {
    int live = 0;
    for (OptResultCase* rc = opt->FirstOptResultCase(1); rc; rc = opt->NextOptResultCase()) ++live;
    return live;
  }

  std::optional<ResourceSetter> resources_;
  OptCad optCad;  // made after the fixture's CAD: the current interface while the test runs
  AttLbcCase* loads = nullptr;
  AttLbcCase* fixed = nullptr;
  AnlModel* model = nullptr;
  AmgMesh* mesh = nullptr;
  OptModel* opt = nullptr;
  std::unique_ptr<OptObjective> objective;
  std::unique_ptr<AnlResltCase> statics;  // a shape study's analysis
  uistest::SteelBox box;
  kestrum::test::TempDir dir;
};

// The word is cut so that the name fits beside the simulation model's name ("Beam", 4 letters),
// down to the number alone; a model's name that leaves no room keeps the word whole.
TEST_F(OptSubmitTest, TheProposedNameIsTheNextFreeNumberCutToTheNameLength) {
  Study(CaeOptShape, false);
  struct Case {
    int maxLength;
    int existing;  // result sets of the model so far
    const char* expected;
  };
  const Case cases[] = {
      {64, 0, "OptResults1"}, {9, 0, "OptR1"},       {6, 0, "O1"},           {5, 0, "1"},
      {4, 0, "OptResults1"},  {0, 0, "OptResults1"}, {-3, 0, "OptResults1"}, {64, 9, "OptResults10"},
      {10, 9, "OptR10"},      {5, 9, "10"},
  };
  for (const Case& c : cases) {
    OptModel* fresh = control.NewOptModel(CaeString("Fresh"));
    fresh->SetAnlModel(model);
    for (int i = 0; i < c.existing; ++i) fresh->NewOptResultCase(CaeString(), CaeString::Format("Other%d", i));
    optCad.maxNameLength = c.maxLength;
    EXPECT_EQ(std::string(UIOptNewResultSetName(fresh).Text()), c.expected)
        << "length " << c.maxLength << ", " << c.existing << " sets";
    control.DeleteOptModel(fresh);
  }
  optCad.maxNameLength = 64;
  OptModel* other = control.NewOptModel(CaeString("Other"));
  other->NewOptResultCase(CaeString(), CaeString("OptResults1"));
  EXPECT_EQ(std::string(UIOptNewResultSetName(opt).Text()), "OptResults2") << "another model has OptResults1";
}

TEST(OptStartTime, OnlyDatesOnTheCalendarExist) {
  struct Case {
    int year, month, day, hour, minute;
    bool exists;
  };
  const Case cases[] = {
      {2027, 4, 30, 23, 59, true}, {2027, 4, 31, 10, 0, false}, {2027, 2, 29, 10, 0, false},
      {2028, 2, 29, 10, 0, true},  {2027, 6, 1, 24, 0, false},  {2027, 6, 1, 10, 60, false},
  };
  for (const Case& c : cases) {
    std::tm when{};
    when.tm_year = c.year - 1900;
    when.tm_mon = c.month - 1;
    when.tm_mday = c.day;
    when.tm_hour = c.hour;
    when.tm_min = c.minute;
    EXPECT_EQ(UIOptStartTimeExists(when), c.exists) << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
  }
}

// A frequency objective and a stress constraint need a modal and a static case: the model's
// static case is offered as a copy at scale 1, the modal one is new with the restraint set only.
TEST_F(OptSubmitTest, AWizardOffersCopiesOfNeededCasesAndNewSetsForMissingTypes) {
  Study(CaeOptShape, false);
  EXPECT_TRUE(UIOptDefaultResultSets(*opt, control).empty()) << "mass needs no analysis";
  objective->ResponseType(OptFrequency);
  OptConstraint stress(CaeString("limit"), 128, nullptr, OptStress, nullptr);
  opt->AddConstraint(&stress);
  stress.Owner(opt);
  opt->RemoveAnlResultCase(statics.get());
  AnlResltCase scaled(CaeString("Scaled"), 0);
  scaled.AddLoadCase(loads, 2.0);
  scaled.AddBoundaryCase(fixed, 3.0);
  opt->AddAnlResultCase(&scaled);
  control.NewRestraintCase("Other");
  control.ClearCurrentRestraintCase();  // the first restraint set serves
  const auto sets = UIOptDefaultResultSets(*opt, control);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(std::string(sets[0]->Name().Text()), "Scaled") << "the removed case is not offered";
  EXPECT_EQ(sets[0]->Type(), AnlResltStatic);
  ASSERT_NE(sets[0]->FirstLbcCase(0), nullptr);
  EXPECT_EQ(sets[0]->FirstLbcCase(0)->LbcCase(), loads);
  EXPECT_EQ(sets[0]->FirstLbcCase(0)->Scale(), 1.0);
  EXPECT_EQ(std::string(sets[1]->Name().Text()), "VibrationResultSet");
  EXPECT_EQ(sets[1]->Type(), AnlResltModal);
  EXPECT_EQ(sets[1]->NumLoadCase(), 0);
  ASSERT_EQ(sets[1]->NumBoundaryCase(), 1);
  EXPECT_EQ(sets[1]->FirstLbcCase(1)->LbcCase(), fixed);
}

TEST_F(OptSubmitTest, WithoutAModelOfTheKindOrASimulationModelNothingHappens) {
  EXPECT_EQ(UIOptSubmit(CaeOptShape), 0);
  EXPECT_TRUE(Boxed("An open optimization model is required before issuing this command."));
  opt = control.NewOptModel(CaeString("Loose"));
  control.SetCurrentOptModel(opt);
  EXPECT_EQ(UIOptSubmit(CaeOptConcept), 0) << "no Concept model";
  EXPECT_EQ(UIOptSubmit(CaeOptShape), 0);
  EXPECT_TRUE(Boxed("There is no simulation model linked to the current optimization model."));
  EXPECT_EQ(optCad.modes, (std::vector<int>{2, 0})) << "the shape road runs in update mode 2";
  EXPECT_EQ(opt->NumJobs(), 0);
}

// The person changes the pages and cancels: the model keeps its settings and gets no job.
TEST_F(OptSubmitTest, CancelChangesNothing) {
  Study(CaeOptShape);
  const OptParameters before = opt->Parameters();
  Then([](CWnd& sheet) {
    CPropertyPage& general = Show(sheet, 1);
    mfc::userSetText(general.m_hWnd, IDC_OPT_CYCLES, "7");
    mfc::userClick(sheet.m_hWnd, IDCANCEL);
  });
  EXPECT_EQ(UIOptSubmitShape(opt, 0), 0);
  EXPECT_TRUE(opt->Parameters() == before);
  EXPECT_EQ(opt->NumJobs(), 0);
  EXPECT_EQ(opt->NumOptResultCases(), 0);
}

// The wizard's Solve sheet offers the result sets the run needs (here a copy of the static case
// for a stress constraint); leaving it by Cancel or Back on its first page registers nothing and
// frees what was offered (LSan sees the rest).
TEST_F(OptSubmitTest, TheWizardsOfferedSetsGoWhenItsSheetIsLeft) {
  Study(CaeOptShape);
  OptConstraint stress(CaeString("limit"), 128, nullptr, OptStress, nullptr);
  opt->AddConstraint(&stress);
  stress.Owner(opt);
  ASSERT_EQ(UIOptDefaultResultSets(*opt, control).size(), 1u);
  for (int button : {IDCANCEL, ID_WIZBACK}) {
    SCOPED_TRACE(button);
    bool offered = false;
    Then([&](CWnd& sheet) {
      auto* tree =
          static_cast<CTreeCtrl*>(static_cast<CPropertySheet&>(sheet).GetActivePage()->GetDlgItem(IDC_SUBMIT_TREE));
      offered = tree && tree->GetCount() > 0;
      mfc::userClick(sheet.m_hWnd, button);
    });
    EXPECT_EQ(UIOptSubmitShape(opt, 1), 0) << Shown();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(driver.steps.empty());
    driver.steps.clear();
    EXPECT_EQ(opt->NumJobs(), 0);
    EXPECT_EQ(opt->NumOptResultCases(), 0);
    int cases = 0;
    for (AnlResltCase* rc = opt->FirstAnlResultCase(1); rc; rc = opt->NextAnlResultCase()) ++cases;
    EXPECT_EQ(cases, 1) << "the model keeps its own case only";
  }
}

// The wizard's Execution page keeps its manual radio for the radio group's numbering only: it is
// hidden, and the two choices a wizard offers are shown.
TEST_F(OptSubmitTest, TheWizardsExecutionPageHidesItsPlaceholderRadio) {
  Study(CaeOptShape);
  bool found = false;
  Then([&](CWnd& window) {
    auto& sheet = static_cast<CPropertySheet&>(window);
    for (int i = 0; i < sheet.GetPageCount() && !found; ++i) {
      CPropertyPage& page = Show(window, i);
      CWnd* manual = page.GetDlgItem(IDC_EXEC_MANUAL);
      if (!manual) continue;
      found = true;
      EXPECT_FALSE(manual->IsWindowVisible());
      for (int shown : {IDC_EXEC_IMMEDIATE, IDC_EXEC_DELAYED}) {
        ASSERT_NE(page.GetDlgItem(shown), nullptr) << shown;
        EXPECT_TRUE(page.GetDlgItem(shown)->IsWindowVisible()) << shown;
      }
    }
    mfc::userClick(window.m_hWnd, IDCANCEL);
  });
  EXPECT_EQ(UIOptSubmitShape(opt, 1), 0) << Shown();
  EXPECT_TRUE(found) << "the wizard has an Execution page";
}

// The topics the sheet's Help shows, logged since the last clearLog.
std::vector<DWORD_PTR> HelpShown() {
  std::vector<DWORD_PTR> topics;
  for (const std::string& line : mfc::logLines()) {
    const std::size_t data = line.find(" data ");
    if (line.rfind("WinHelp ", 0) == 0 && data != std::string::npos)
      topics.push_back(static_cast<DWORD_PTR>(std::stoull(line.substr(data + 6), nullptr, 16)));
  }
  return topics;
}

constexpr DWORD_PTR Topic(UINT templateId) { return kTemplateHelpBase + templateId; }

// Every page of the four sheets answers the sheet's Help with its own topic, in page order; the
// command sheet's General page has one outside the template numbering.
TEST_F(OptSubmitTest, EveryPageAnswersTheSheetsHelpWithItsTopic) {
  const struct {
    const char* sheet;
    CaeOptType kind;
    int wizard;
    std::vector<DWORD_PTR> topics;
  } rows[] = {
      {"shape command",
       CaeOptShape,
       0,
       {Topic(IDD_CHECK_MODEL), 0x80000011, Topic(IDD_SUBMIT_EXEC), Topic(IDD_SUBMIT_CONVERGE)}},
      {"shape wizard", CaeOptShape, 1, {Topic(IDD_SUBMIT_OPT_GENERAL_WIZARD), Topic(IDD_SUBMIT_EXEC_WIZARD)}},
      {"Concept command",
       CaeOptConcept,
       0,
       {Topic(IDD_CHECK_MODEL), 0x80000011, Topic(IDD_SUBMIT_INPUT), Topic(IDD_SUBMIT_EXEC),
        Topic(IDD_SUBMIT_CONVERGE_TOPO)}},
      {"Concept wizard",
       CaeOptConcept,
       1,
       {Topic(IDD_SUBMIT_INPUT_WIZARD), Topic(IDD_SUBMIT_OPT_GENERAL_WIZARD), Topic(IDD_SUBMIT_EXEC_WIZARD)}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sheet);
    Study(row.kind);
    std::vector<DWORD_PTR> shown;
    Then([&shown](CWnd& window) {
      auto& sheet = static_cast<CPropertySheet&>(window);
      for (int i = 0; i < sheet.GetPageCount(); ++i) {
        Show(window, i);
        ASSERT_EQ(sheet.GetActiveIndex(), i);
        mfc::clearLog();
        mfc::userClick(window.m_hWnd, IDHELP);
        const std::vector<DWORD_PTR> topics = HelpShown();
        shown.insert(shown.end(), topics.begin(), topics.end());
      }
      mfc::userClick(window.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(row.kind == CaeOptShape ? UIOptSubmitShape(opt, row.wizard) : UIOptSubmitConcept(opt, row.wizard), 0);
    EXPECT_TRUE(driver.steps.empty());
    EXPECT_EQ(shown, row.topics);
  }
}

// Back on the General page leaves the wizard (nothing made) when it is the first page, here a
// shape run without result sets to offer; after the Concept wizard's input page it goes back there.
TEST_F(OptSubmitTest, BackOnTheGeneralPageLeavesTheWizardOnlyFromItsFirstPage) {
  const struct {
    const char* sheet;
    CaeOptType kind;
    int generalIndex;
  } rows[] = {{"shape", CaeOptShape, 0}, {"Concept", CaeOptConcept, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sheet);
    Study(row.kind);
    int indexAfterBack = -2;  // stays so when Back ended the wizard
    Then([&](CWnd& window) {
      CPropertyPage& general = Show(window, row.generalIndex);
      ASSERT_NE(general.GetDlgItem(IDC_OPT_RESULT_NAME), nullptr) << "the General page";
      mfc::userClick(window.m_hWnd, ID_WIZBACK);
    });
    Then([&](CWnd& window) {
      indexAfterBack = static_cast<CPropertySheet&>(window).GetActiveIndex();
      mfc::userClick(window.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(row.kind == CaeOptShape ? UIOptSubmitShape(opt, 1) : UIOptSubmitConcept(opt, 1), 0) << Shown();
    if (row.generalIndex == 0) {
      EXPECT_EQ(indexAfterBack, -2) << "the wizard went on after Back on its first page";
      EXPECT_EQ(driver.steps.size(), 1u);
      driver.steps.clear();
    } else {
      EXPECT_EQ(indexAfterBack, row.generalIndex - 1);
      EXPECT_TRUE(driver.steps.empty());
    }
    EXPECT_EQ(opt->NumJobs(), 0);
    EXPECT_EQ(opt->NumOptResultCases(), 0);
  }
}

// The wizard's General and Execution pages paint their pictures at their placeholders; the
// command sheet's forms of the same pages have none. The sheet's picture is kept for looking at
// when KESTRUM_KEEP_PICTURES names a folder.
TEST_F(OptSubmitTest, TheWizardsGeneralAndExecutionPagesShowTheirPictures) {
  Study(CaeOptShape);
  auto sizeOf = [](UINT bitmapId) {
    const HBITMAP bitmap = LoadBitmap(ResourceSetter::ResourceModule(), bitmapId);
    BITMAP info;
    if (bitmap) GetObject(bitmap, sizeof info, &info);
    if (bitmap) DeleteObject(bitmap);
    return bitmap ? std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight) : std::string("none");
  };
  // The last thing `page` paints: a picture at the placeholder's corner, or nothing.
  auto painted = [](CPropertyPage& page) {
    mfc::clearWindowDrawing(page.m_hWnd);
    page.SendMessage(WM_PAINT);
    const std::vector<std::string> drawn = mfc::windowDrawing(page.m_hWnd);
    return drawn.empty() ? std::string("nothing") : drawn.back();
  };
  auto atPlaceholder = [](CPropertyPage& page, const std::string& size) {
    RECT placeholder;
    page.GetDlgItem(IDC_EXEC_PICTURE)->GetWindowRect(&placeholder);
    page.ScreenToClient(&placeholder);
    return "blt bitmap dib " + size + " at " + std::to_string(placeholder.left) + "," +
           std::to_string(placeholder.top) + " size " + size;
  };
  const std::string generalSize = sizeOf(IDB_SUBMIT_OPT_WIZARD);
  const std::string execSize = sizeOf(IDB_SUBMIT_EXEC_WIZARD);
  ASSERT_NE(generalSize, "none");
  ASSERT_NE(execSize, "none");
  auto keep = [&](CWnd& sheet, const char* name) {
    const std::filesystem::path png = dir / name;
    std::string error;
    EXPECT_TRUE(mfc::saveWindowImage(sheet.m_hWnd, png.string(), error)) << error;
    if (const char* folder = std::getenv("KESTRUM_KEEP_PICTURES"))
      std::filesystem::copy_file(png, std::filesystem::path(folder) / name,
                                 std::filesystem::copy_options::overwrite_existing);
  };
  Then([&](CWnd& sheet) {
    CPropertyPage& general = Show(sheet, 0);
    EXPECT_EQ(painted(general), atPlaceholder(general, generalSize));
    keep(sheet, "submit-wizard-general.png");
    CPropertyPage& exec = Show(sheet, 1);
    EXPECT_EQ(painted(exec), atPlaceholder(exec, execSize));
    keep(sheet, "submit-wizard-execution.png");
    mfc::userClick(sheet.m_hWnd, IDCANCEL);
  });
  EXPECT_EQ(UIOptSubmitShape(opt, 1), 0);
  Then([&](CWnd& sheet) {
    for (int index : {1, 2}) {  // General, Execution
      CPropertyPage& page = Show(sheet, index);
      EXPECT_EQ(page.GetDlgItem(IDC_EXEC_PICTURE), nullptr) << index;
      EXPECT_EQ(painted(page), "nothing") << index;
    }
    mfc::userClick(sheet.m_hWnd, IDCANCEL);
  });
  EXPECT_EQ(UIOptSubmitShape(opt, 0), 0);
  EXPECT_TRUE(driver.steps.empty());
}

// The pages show the fractions as percentages and write back what the person typed; an
// untouched percentage keeps its stored value exactly.
TEST_F(OptSubmitTest, ADeckToAFileTakesThePagesSettingsAndStartsNothing) {
  Study(CaeOptShape);
  OptParameters stored = opt->Parameters();
  stored.relativeVariableChange = 0.003;
  opt->Parameters(stored);
  const std::filesystem::path deck = dir / "study.dat";
  std::string shownViolation;
  Then([&](CWnd& sheet) {
    CPropertyPage& general = Show(sheet, 1);
    mfc::userSetText(general.m_hWnd, IDC_OPT_RESULT_NAME, "Thin");
    mfc::userSetText(general.m_hWnd, IDC_OPT_CYCLES, "7");
    mfc::userCheck(general.m_hWnd, IDC_OPT_SENSITIVITY, true);
    CPropertyPage& exec = Show(sheet, 2);
    mfc::userCheck(exec.m_hWnd, IDC_EXEC_MANUAL, true);
    mfc::userSetText(exec.m_hWnd, IDC_EXEC_FILE, deck.string());
    CPropertyPage& options = Show(sheet, 3);
    mfc::userSetText(options.m_hWnd, IDC_CONV_MAX_VIOLATION, "2.5");
    mfc::userClick(sheet.m_hWnd, IDOK);
  });
  EXPECT_EQ(UIOptSubmitShape(opt, 0), 1) << Shown();
  EXPECT_TRUE(std::filesystem::exists(deck));
  EXPECT_TRUE(Printed("\nAnalysis input file created\n"));
  EXPECT_FALSE(Printed("\nAnalysis submitted\n"));
  const OptParameters after = opt->Parameters();
  EXPECT_EQ(after.shapeMaxCycles, 7);
  EXPECT_EQ(after.sensitivityOnly, 1);
  EXPECT_DOUBLE_EQ(after.maxConstraintViolation, 0.025);
  EXPECT_EQ(after.relativeVariableChange, 0.003) << "untouched";
  EXPECT_EQ(opt->NumJobs(), 0);
  EXPECT_EQ(opt->NumOptResultCases(), 0);
}

// The check refuses a model without design variables: a job stops at once, nothing made.
TEST_F(OptSubmitTest, AFailedCheckStopsAJobBeforeAnythingIsMade) {
  Study(CaeOptConcept);
  opt->Type(CaeOptShape);  // shape without design variables
  // A result set to solve, so that the variables are all it lacks (a run without one is refused
  // before anything is checked).
  statics = std::make_unique<AnlResltCase>(CaeString("Static"), 0);
  statics->AddLoadCase(loads, 1.0);
  statics->AddBoundaryCase(fixed, 1.0);
  opt->AddAnlResultCase(statics.get());
  Then([](CWnd& sheet) { mfc::userClick(sheet.m_hWnd, IDOK); });
  EXPECT_EQ(UIOptSubmitShape(opt, 0), 0);
  EXPECT_TRUE(Boxed("There are no design variables defined."));
  EXPECT_TRUE(Boxed("The analysis can not be performed."));
  EXPECT_EQ(opt->NumJobs(), 0);
  EXPECT_EQ(opt->NumOptResultCases(), 0);
}

// A solver that cannot start: its reason, and neither the job nor the result set stays.
TEST_F(OptSubmitTest, AJobThatCannotStartLeavesNoJobOrResultSet) {
  Study(CaeOptShape);
  CaeConfig::SetValue(CaeString("Solver Program"), CaeString((dir / "no-such-solver").string()), 0);
  Then([](CWnd& sheet) { mfc::userClick(sheet.m_hWnd, IDOK); });
  EXPECT_EQ(UIOptSubmitShape(opt, 0), 0);
  EXPECT_FALSE(Printed("\nAnalysis submitted\n"));
  EXPECT_TRUE(Boxed("The solver could not be started")) << Shown();
  EXPECT_EQ(LiveJobs(), 0);
  EXPECT_EQ(LiveResultSets(), 0);
}

// A passing model goes to a job: its deck in a folder of its own, the result set named on the
// General page for the job's base name, the job started and 629 printed.
TEST_F(OptSubmitTest, ASubmittedJobGetsItsResultSetAndStarts) {
  Study(CaeOptShape);
  QuickSolver();
  Then([](CWnd& sheet) {
    CPropertyPage& general = Show(sheet, 1);
    mfc::userSetText(general.m_hWnd, IDC_OPT_RESULT_NAME, "Thin");
    mfc::userClick(sheet.m_hWnd, IDOK);
  });
  EXPECT_EQ(UIOptSubmitShape(opt, 0), 1) << Shown();
  EXPECT_TRUE(Printed("\nAnalysis submitted\n"));
  ASSERT_EQ(LiveJobs(), 1);
  AnlJob* job = opt->Job(0);
  EXPECT_EQ(std::string(job->Name().Text()), "StudyJob1");
  EXPECT_TRUE(std::filesystem::exists(job->DeckName().Str()));
  ASSERT_EQ(LiveResultSets(), 1);
  OptResultCase* set = opt->FirstOptResultCase(1);
  EXPECT_EQ(std::string(set->Name().Text()), "Thin");
  EXPECT_EQ(set->AnlJobName(), job->BaseName());
  EXPECT_EQ(set->Initialized(), 0) << "nothing read yet";
}

// A delayed start on a day that does not exist is refused before anything changes.
TEST_F(OptSubmitTest, AnImpossibleStartTimeIsRefused) {
  Study(CaeOptShape);
  const OptParameters before = opt->Parameters();
  Then([](CWnd& sheet) {
    CPropertyPage& general = Show(sheet, 1);
    mfc::userSetText(general.m_hWnd, IDC_OPT_CYCLES, "9");
    CPropertyPage& exec = Show(sheet, 2);
    mfc::userCheck(exec.m_hWnd, IDC_EXEC_DELAYED, true);
    mfc::userSetText(exec.m_hWnd, IDC_EXEC_YEAR, "2030");
    mfc::userSetText(exec.m_hWnd, IDC_EXEC_MONTH, "4");
    mfc::userSetText(exec.m_hWnd, IDC_EXEC_DAY, "31");
    mfc::userClick(sheet.m_hWnd, IDOK);
  });
  EXPECT_EQ(UIOptSubmitShape(opt, 0), 0);
  EXPECT_TRUE(Boxed("do not exist on the calendar"));
  EXPECT_TRUE(opt->Parameters() == before);
  EXPECT_EQ(opt->NumJobs(), 0);
}

// A Concept job's relative target is scaled by the part's volume as the CAD measures it, not by
// the meshed volume (the box's mesh: 2 x 1 x 1); an absolute target keeps the scale 1; without a
// part volume nothing is submitted.
TEST_F(OptSubmitTest, AConceptJobScalesARelativeTargetByThePartVolume) {
  Study(CaeOptConcept);
  const std::filesystem::path solver = dir / "solver.sh";
  std::ofstream(solver) << "#!/bin/sh\nexit 0\n";
  ::chmod(solver.c_str(), 0755);
  CaeConfig::SetValue(CaeString("Solver Program"), CaeString(solver.string()), 0);
  struct Case {
    const char* name;
    int absolute;
    double partVolume;
    int submitted;
    double scale;
  };
  const Case cases[] = {
      {"relative", 0, 2.5, 1, 2.5},
      {"absolute", 1, 2.5, 1, 1.0},
      {"relative without a part volume", 0, 0.0, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    objective->GenericIVal(c.absolute);
    optCad.partVolume = c.partVolume;
    const int setsBefore = LiveResultSets();
    const int jobsBefore = LiveJobs();
    Then([](CWnd& sheet) { mfc::userClick(sheet.m_hWnd, IDOK); });
    EXPECT_EQ(UIOptSubmitConcept(opt, 0), c.submitted) << Shown();
    ASSERT_EQ(LiveResultSets(), setsBefore + c.submitted);
    EXPECT_EQ(LiveJobs(), jobsBefore + c.submitted);
    if (!c.submitted) {
      EXPECT_TRUE(Boxed("the part has none")) << Shown();
      continue;
    }
    OptResultCase* set = nullptr;
    for (OptResultCase* rc = opt->FirstOptResultCase(1); rc; rc = opt->NextOptResultCase()) set = rc;
    ASSERT_NE(set, nullptr);
    EXPECT_NEAR(set->ObjectiveScale(), c.scale, 1e-9);
    EXPECT_EQ(set->AnlJobName(), opt->Job(opt->NumJobs() - 1)->BaseName());
  }
}

// The General page refuses a name that is no name, one another run's result set has, and one that
// leaves no room beside the simulation model's name ("Beam"); what it accepts names the run's
// result set. A Concept run's page asks for the name alone.
TEST_F(OptSubmitTest, TheGeneralPageRefusesNamesTheResultSetCannotTake) {
  const struct {
    CaeOptType kind;
    const char* accepted;
  } kinds[] = {{CaeOptShape, "Lean"}, {CaeOptConcept, "Slim"}};
  const struct {
    const char* name;
    const char* refusal;
  } rows[] = {
      {"Thin Wall", "Invalid name.  Name cannot include punctuation or spaces."},
      {"Taken", "The optimization result set name entered has already been used."},
      {"Slender", "Please enter a name less than 6 characters."},
  };
  QuickSolver();
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.accepted);
    Study(k.kind);
    control.NewOptModel(CaeString("Other"))->NewOptResultCase(CaeString(), CaeString("Taken"));
    optCad.maxNameLength = 10;
    Then([&](CWnd& sheet) {
      CPropertyPage& general = Show(sheet, 1);
      EXPECT_EQ(Visible(general, IDC_OPT_CYCLES), k.kind == CaeOptShape);
      EXPECT_EQ(Visible(general, IDC_OPT_SENSITIVITY), k.kind == CaeOptShape);
      for (const auto& r : rows) {
        mfc::userSetText(general.m_hWnd, IDC_OPT_RESULT_NAME, r.name);
        const std::size_t before = driver.boxes().size();
        Show(sheet, 3);
        EXPECT_EQ(static_cast<CPropertySheet&>(sheet).GetActiveIndex(), 1) << r.name << " keeps the page";
        EXPECT_NE(NewestBoxSince(before).find(r.refusal), std::string::npos) << r.name << "\n" << Shown();
      }
      mfc::userSetText(general.m_hWnd, IDC_OPT_RESULT_NAME, k.accepted);
      Show(sheet, 3);
      EXPECT_EQ(static_cast<CPropertySheet&>(sheet).GetActiveIndex(), 3);
      mfc::userClick(sheet.m_hWnd, IDOK);
    });
    EXPECT_EQ(k.kind == CaeOptShape ? UIOptSubmitShape(opt, 0) : UIOptSubmitConcept(opt, 0), 1) << Shown();
    ASSERT_EQ(LiveResultSets(), 1);
    EXPECT_EQ(std::string(opt->FirstOptResultCase(1)->Name().Text()), k.accepted);
    optCad.maxNameLength = 64;
  }
}

// The Concept Options page: the first change converts between percent of the part (2000) and a
// volume when the person switches, not when the page fills or leaves the default; a change of
// nothing or of the whole part is refused, and so is one past what the objective leaves to remove
// (it keeps 75 %). The speed starts in the middle.
TEST_F(OptSubmitTest, TheConceptOptionsConvertAndBoundTheFirstChange) {
  EXPECT_EQ(CSubmitConvergeTopoPP().m_nSpeed, 3);
  Study(CaeOptConcept);
  optCad.partVolume = 2000.0;
  objective->GenericIVal(0);
  objective->GenericFVal(0.75);
  OptParameters stored = opt->Parameters();
  stored.conceptChangeMode = 2;  // relative
  stored.conceptFirstChange = 0.1;
  opt->Parameters(stored);
  const std::string volumeUnit = OptFunction(CaeString(), OptVolume).UnitText().Text();
  const struct {
    const char* value;
    const char* refusal;  // null: accepted
  } rows[] = {
      {"0", "must be greater than zero and less than the total volume."},
      {"100", "must be greater than zero and less than the total volume."},
      {"30", "is greater than the target value defined by the objective."},
      {"20", nullptr},
  };
  Then([&](CWnd& sheet) {
    CPropertyPage& options = Show(sheet, 4);
    auto value = [&options] { return std::stod(Text(options, IDC_TOPO_VALUE)); };
    EXPECT_NEAR(value(), 10.0, 1e-9) << "shown as stored";
    EXPECT_EQ(Text(options, IDC_TOPO_UNIT), "%");
    mfc::userCheck(options.m_hWnd, IDC_TOPO_ABSOLUTE, true);
    EXPECT_NEAR(value(), 200.0, 1e-9);
    EXPECT_EQ(Text(options, IDC_TOPO_UNIT), volumeUnit);
    EXPECT_NE(volumeUnit, "%");
    mfc::userCheck(options.m_hWnd, IDC_TOPO_RELATIVE, true);
    EXPECT_NEAR(value(), 10.0, 1e-9);
    mfc::userCheck(options.m_hWnd, IDC_TOPO_DEFAULT, true);
    EXPECT_FALSE(options.GetDlgItem(IDC_TOPO_VALUE)->IsWindowEnabled());
    mfc::userCheck(options.m_hWnd, IDC_TOPO_RELATIVE, true);
    EXPECT_NEAR(value(), 10.0, 1e-9) << "back from the default without conversion";
    for (const auto& r : rows) {
      mfc::userSetText(options.m_hWnd, IDC_TOPO_VALUE, r.value);
      const std::size_t before = driver.boxes().size();
      Show(sheet, 3);
      const bool refused = r.refusal != nullptr;
      EXPECT_EQ(static_cast<CPropertySheet&>(sheet).GetActiveIndex(), refused ? 4 : 3) << r.value;
      if (refused) {
        EXPECT_NE(NewestBoxSince(before).find(r.refusal), std::string::npos) << r.value << "\n" << Shown();
      }
    }
    mfc::userClick(sheet.m_hWnd, IDCANCEL);
  });
  EXPECT_EQ(UIOptSubmitConcept(opt, 0), 0);
  EXPECT_TRUE(driver.steps.empty());
}

// A Concept deck is a "*.par" input file: the Execution page offers that type alone, its Browse
// asks for one, and a deck written to a chosen name makes no job.
TEST_F(OptSubmitTest, AConceptDeckGoesToAParFile) {
  Study(CaeOptConcept);
  const std::filesystem::path deck = dir / "concept.par";
  Then([&](CWnd& sheet) {
    CPropertyPage& exec = Show(sheet, 3);
    EXPECT_EQ(Text(exec, IDC_EXEC_FILE), "*.par");
    auto* types = static_cast<CComboBox*>(exec.GetDlgItem(IDC_EXEC_TYPE));
    ASSERT_EQ(types->GetCount(), 1);
    CString type;
    types->GetLBText(0, type);
    EXPECT_EQ(std::string(static_cast<const char*>(type)), "Input File(*.par)");
    mfc::userCheck(exec.m_hWnd, IDC_EXEC_MANUAL, true);
    mfc::userClick(exec.m_hWnd, IDC_EXEC_BROWSE);
    ASSERT_EQ(driver.fileDialogs.size(), 1u);
    EXPECT_EQ(driver.fileDialogs[0].defaultExtension, "par");
    EXPECT_EQ(driver.fileDialogs[0].fileName, "*.par");
    EXPECT_EQ(driver.fileDialogs[0].filter, "Input File(*.par)|*.par||");
    mfc::userSetText(exec.m_hWnd, IDC_EXEC_FILE, deck.string());
    mfc::userClick(sheet.m_hWnd, IDOK);
  });
  EXPECT_EQ(UIOptSubmitConcept(opt, 0), 1) << Shown();
  EXPECT_TRUE(std::filesystem::exists(deck));
  EXPECT_TRUE(Printed("\nAnalysis input file created\n"));
  EXPECT_EQ(opt->NumJobs(), 0);
}

// The Concept target's volume: the live solid meshes' elements, none once the mesh is erased.
TEST_F(OptSubmitTest, TheMeshedVolumeIsThatOfTheLiveMeshes) {
  Study(CaeOptConcept);
  EXPECT_NEAR(UIOptMeshedVolume(*model), 2.0, 1e-9);
  mesh->MarkAsErased();
  EXPECT_EQ(UIOptMeshedVolume(*model), 0.0);
}

}  // namespace
