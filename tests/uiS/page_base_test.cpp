// The page base answers the sheet's Help button with the page's own topic and leaves every other
// notification, and pages without a topic, to the property page.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadInterface/CadResources.h"
#include "gui/dialogs/analysis/UICheckModelPP.h"
#include "gui/dialogs/analysis/UISubmitExecPP.h"
#include "gui/dialogs/analysis/UISubmitModesPP.h"
#include "gui/dialogs/analysis/UISubmitOutputPP.h"
#include "gui/dialogs/analysis/UISubmitOverviewPP.h"
#include "gui/dialogs/optimization/UIOptObjPP.h"
#include "gui/dialogs/optimization/UIOptVarPP.h"
#include "gui/dialogs/units/UILocalCSysPP.h"
#include "gui/dialogs/units/UIUnitsDlg.h"
#include "gui/doctor/UIDocDiagnosis.h"
#include "gui/doctor/UIDocOptStress.h"
#include "gui/doctor/UIDocWizPS.h"
#include "gui/optwizard/UIOptProblemSheet.h"
#include "gui/optwizard/UIOptWizConPS.h"
#include "gui/optwizard/UIOptWizResPS.h"
#include "gui/optwizard/UIOptWizardKind.h"
#include "gui/optwizard/results/UIResOptVRMLPP.h"
#include "gui/utils/UIPage.h"
#include "gui/wizard/UIConditionWizard.h"
#include "gui/wizard/UIGuidePages.h"
#include "gui/wizard/UIRestraintWizard.h"
#include "mfc/log.h"
#include "res/ResourceIds.h"
#include "uis_fixture.h"

namespace {

class PageBaseTest : public uistest::FrameTest {
 protected:
  // Resources are installed after the frame is set up and removed before it is torn down, so their
  // lifetime nests inside the frame's.
  void SetUp() override {
    FrameTest::SetUp();
    productResources_.emplace(1);  // the page templates
  }
  void TearDown() override {
    // Resetting the optional ends the ResourceSetter here, before FrameTest::TearDown, which
    // mirrors the order in SetUp.
    productResources_.reset();
    FrameTest::TearDown();
  }
  // Runs `page` alone in a sheet, presses `button` and closes the sheet; the WinHelp lines logged.
  std::vector<std::string> PressIn(CUIPage& page, int button) {
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&page);
    // The queued action is handed the running sheet; it clicks `button` and then Cancel, and the
    // Cancel is what lets DoModal below return.
    driver.add([button](CWnd& running) {
      running.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      running.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    // Clearing first means only lines logged while this one sheet ran are collected.
    mfc::clearLog();
    sheet.DoModal();
    std::vector<std::string> help;
    // find(...) == 0 is a prefix test, so only lines that begin with "WinHelp " are kept and other
    // logged lines are ignored.
    for (const std::string& line : mfc::logLines())
      if (line.find("WinHelp ") == 0) help.push_back(line);
    return help;
  }

 private:
  // Held in an optional so it can be built in SetUp and destroyed in TearDown rather than with the
  // fixture object.
  std::optional<ResourceSetter> productResources_;
};

// Each page is built from a template and a help id, and Help must log exactly one WinHelp call
// carrying that id as data.
TEST_F(PageBaseTest, HelpShowsThePageTopicOnce) {
  const struct {
    UINT templateId;
    DWORD help;
  } cases[] = {
      {IDD_MESH_MESHING, kTemplateHelpBase + IDD_MESH_MESHING},
      {IDD_ATT_RESTRAINT, kTemplateHelpBase + IDD_ATT_RESTRAINT},
      {IDD_MATE_RELATION, 0x8000001B},  // a topic outside the template numbering
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateId);
    CUIPage page(c.templateId, c.help);
    const std::vector<std::string> help = PressIn(page, IDHELP);
    char expected[64];
    // %llx prints lowercase hex without leading zeros, and the value is cast to unsigned long long
    // to match the format; for 0x8000001B the expected text is " command 1 data 0x8000001b".
    std::snprintf(expected, sizeof expected, " command 1 data 0x%llx", static_cast<unsigned long long>(c.help));
    // ASSERT returns from the whole test, so a missing or repeated WinHelp line stops the test
    // before help[0] is read.
    ASSERT_EQ(help.size(), 1u);
    EXPECT_NE(help[0].find(expected), std::string::npos) << help[0];
  }
}

// A help id of 0 means the page has no topic, so Help logs nothing; a page with a topic logs
// nothing for Apply Now, which is not Help.
TEST_F(PageBaseTest, PageWithoutTopicAndOtherButtonsShowNoHelp) {
  CUIPage withoutTopic(IDD_MESH_MESHING, 0);
  EXPECT_TRUE(PressIn(withoutTopic, IDHELP).empty());
  CUIPage withTopic(IDD_MESH_MESHING, kTemplateHelpBase + IDD_MESH_MESHING);
  EXPECT_TRUE(PressIn(withTopic, ID_APPLY_NOW).empty());
}

// ShowHelpOn reads a notification header from the LPARAM and answers only PSN_HELP, reporting
// through its return value and an optional result slot.
TEST_F(PageBaseTest, ShowHelpOnAnswersOnlyTheHelpNotification) {
  NMHDR header{};
  LRESULT result = 0;
  header.code = static_cast<UINT>(PSN_APPLY);
  EXPECT_FALSE(CUIPage::ShowHelpOn(reinterpret_cast<LPARAM>(&header), &result, 0x20001));
  // A declined notification leaves the result slot untouched at 0.
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(CUIPage::ShowHelpOn(0, &result, 0x20001));  // no header at all
  header.code = static_cast<UINT>(PSN_HELP);
  EXPECT_TRUE(CUIPage::ShowHelpOn(reinterpret_cast<LPARAM>(&header), &result, 0x20001));
  // Answering PSN_HELP writes 1 into the result slot.
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(CUIPage::ShowHelpOn(reinterpret_cast<LPARAM>(&header), nullptr, 0x20001));  // no result slot
}

// Topic id for a page whose help follows the template numbering: kTemplateHelpBase plus the
// template id, constexpr so it can be used in the row initializers.
constexpr DWORD_PTR Template(UINT templateId) { return kTemplateHelpBase + templateId; }

// Each page family answers Help with its page's topic, whichever base carries the answer.
TEST_F(PageBaseTest, EveryPageShowsItsOwnTopic) {
  const struct {
    const char* page;
    // A factory rather than a page object, so each page is constructed inside its own traced
    // iteration and can take setup steps, as the vibration row does.
    std::function<std::unique_ptr<CPropertyPage>()> make;
    DWORD_PTR topic;
  } rows[] = {
      {"doctor parameters", [] { return std::make_unique<CDocOptStress>(); }, Template(IDD_DOC_PARAMETERS)},
      {"doctor results", [] { return std::make_unique<CDocExecPP>(); }, Template(IDD_DOC_RESULTS)},
      {"doctor failed", [] { return std::make_unique<CDocTextPP>(IDD_DOC_FAIL, IDC_DOC_FAIL_TEXT, 0x80000010, true); },
       0x80000010},
      {"doctor animate", [] { return std::make_unique<CDocAnimatePP>(); }, Template(IDD_DOC_ANIMATE)},
      {"guide introduction", [] { return std::make_unique<CIntroPP>(); }, Template(IDD_GUIDE_INTRO)},
      {"guide units step", [] { return std::make_unique<CUnitsPP>(); }, Template(IDD_GUIDE_UNITS)},
      {"restraint name", [] { return std::make_unique<CCondNamePP>(true); }, Template(IDD_RW_NAME)},
      {"restraint value", [] { return std::make_unique<CBC_ScalarDataPP>(); }, 0x80000018},
      {"optimisation model name", [] { return std::make_unique<CPD_ModelName>(); }, Template(IDD_OPT_PD_BEGIN)},
      {"optimisation model info", [] { return std::make_unique<CPDOptInfoPP>(); }, Template(IDD_OPT_PD_INFO)},
      {"objective", [] { return std::make_unique<COptObjPP>(IDD_OPT_OBJECTIVE_CONCEPT); },
       Template(IDD_OPT_OBJECTIVE_CONCEPT)},
      {"variable", [] { return std::make_unique<COptVarPP>(IDD_OPT_VARIABLE_WIZARD); },
       Template(IDD_OPT_VARIABLE_WIZARD)},
      {"VRML page", [] { return std::make_unique<CResOptVRMLPP>(); }, Template(IDD_VRML_PAGE)},
      {"units", [] { return std::make_unique<CUnitsDlgPP>(); }, 0x80000006},
      {"local coordinate system", [] { return std::make_unique<CLocalCSysPP>(); }, Template(IDD_LOCAL_CSYS)},
      {"check model", [] { return std::make_unique<CCheckModelPP>(); }, Template(IDD_CHECK_MODEL)},
      {"submit output", [] { return std::make_unique<CSubmitOutputPP>(); }, Template(IDD_SUBMIT_OUTPUT)},
      {"submit adaptivity", [] { return std::make_unique<CSubmitAdaptivityPP>(); }, Template(IDD_SUBMIT_ADAPTIVITY)},
      {"submit temperature", [] { return std::make_unique<CSubmitTemperaturePP>(); }, Template(IDD_SUBMIT_TEMPERATURE)},
      {"submit modes, buckling", [] { return std::make_unique<CSubmitModesPP>(); }, Template(IDD_SUBMIT_MODES)},
      {"submit modes, vibration",
       [] {
         auto page = std::make_unique<CSubmitModesPP>();
         // Analysis type 1 moves the same page class from the buckling row's template topic to a
         // separate topic.
         page->SetAnalysisType(1);
         return page;
       },
       0x8000000c},
      {"submit execution", [] { return std::make_unique<CSubmitExecPP>(IDD_SUBMIT_EXEC_WIZARD); },
       Template(IDD_SUBMIT_EXEC_WIZARD)},
      {"submit input", [] { return std::make_unique<CSubmitOverviewPP>(); }, Template(IDD_SUBMIT_INPUT)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    // The page is owned by the unique_ptr and destroyed at the end of each iteration.
    const std::unique_ptr<CPropertyPage> page = row.make();
    // Comparing against a one-element vector checks both that exactly one topic is shown and what
    // it is.
    EXPECT_EQ(uistest::helpTopicsShownBy(*page), std::vector<DWORD_PTR>{row.topic});
  }
}

// The optimisation wizards' pages, in sheet order: Concept has topics of its own for the name and
// geometry pages; the results graph pages take the topic of the history choice.
TEST_F(PageBaseTest, OptimisationWizardPagesShowTheTopicOfTheirKind) {
  // Each row pairs a sheet with the wizard kind it is built for and lists the topics of all its
  // pages, in page order.
  const struct {
    const char* sheet;
    int kind;
    std::function<std::unique_ptr<CPropertySheet>()> make;
    std::vector<DWORD_PTR> topics;
  } rows[] = {
      {"constraint, shape",
       0,
       [] { return std::make_unique<COptWizConPS>(0, IDS_PD_WIZARD_CAPTION); },
       {Template(IDD_OPT_WIZ_CON_NAME), Template(IDD_OPT_WIZ_CON_RESPONSE), Template(IDD_OPT_WIZ_CON_GEOMETRY),
        Template(IDD_SYMBOL_DESIGN), Template(IDD_OPT_WIZ_CON_LIMIT), Template(IDD_OPT_WIZ_MORE_CONSTRAINTS)}},
      {"constraint, Concept",
       1,
       [] { return std::make_unique<COptWizConPS>(1, IDS_PD_WIZARD_CAPTION); },
       {0x80000019, 0x8000001A, 0x8000001B, Template(IDD_OPT_WIZ_MORE_CONTROLS)}},
      {"results, shape",
       0,
       [] { return std::make_unique<COptWizResPS>(0, IDS_PD_WIZARD_CAPTION); },
       {Template(IDD_OPT_WIZ_RES_EXIT), Template(IDD_OPT_WIZ_RES_BEGIN), Template(IDD_RES_OPT_HIST_DATA),
        Template(IDD_RES_OPT_SENS_DATA), Template(IDD_RES_OPT_SENS_VARIABLES), Template(IDD_RES_OPT_HIST_SCALE),
        Template(IDD_RES_OPT_GRAPH), Template(IDD_OPT_WIZ_RES_UPDATE), Template(IDD_OPT_WIZ_RES_MORE)}},
      {"results, Concept",
       1,
       [] { return std::make_unique<COptWizResPS>(1, IDS_PD_WIZARD_CAPTION); },
       {Template(IDD_OPT_WIZ_RES_EXIT_TOPO), Template(IDD_VRML_WIZARD_PAGE)}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sheet);
    // The global wizard kind is set before the sheet is constructed and matches the kind passed to
    // that sheet's constructor.
    UISetOptWizardKind(row.kind);
    const std::unique_ptr<CPropertySheet> sheet = row.make();
    std::vector<DWORD_PTR> topics;
    for (int i = 0; i < sheet->GetPageCount(); ++i)
      for (DWORD_PTR topic : uistest::helpTopicsShownBy(*sheet->GetPage(i))) topics.push_back(topic);
    EXPECT_EQ(topics, row.topics);
  }
  // Resetting after the loop keeps the last row's kind from reaching later tests.
  UIResetOptWizardKind();
}

}  // namespace
