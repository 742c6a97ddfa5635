// The optimisation wizard's constraint step run in-process against a CAD that records what it
// files: what the step answers on every way out (the wizard advances only on a non-zero answer),
// what one pass files (name counted from the model's constraints, response, mode, bounds in native
// units, the picked face, every result set), the page routing of responses that act on all
// solids, and a parked pick: resumed on the symbol or the geometry page and the wizard reopened
// after the step, or dropped with its prompt when the drawing goes. In-memory constraints are
// freed on every road (LSan).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amg/CaeUnit.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlResltCase.h"
#include "fea/OptModel.h"
#include "gui/dialogs/common/UISelectPromptDlg.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/optwizard/UIOptWizConPS.h"
#include "gui/optwizard/UIOptWizard.h"
#include "gui/optwizard/UIOptWizardKind.h"
#include "mfc/propsheet.h"
#include "mfc/user_actions.h"
#include "opt_fixture.h"
#include "res/ResourceIds.h"

namespace {

using uistest::ExplorerTest;
using Step = uistest::ExplorerUser::Step;

using uistest::ConstraintCad;
using uistest::kFace;
using Filed = uistest::FiledConstraint;
constexpr double kBig = OptBounds::kUnbounded;

const auto Click = uistest::ClickStep;
const auto Set = uistest::SetStep;
const auto Choose = uistest::ChooseStep;
// The template of the step's page that shows.
UINT ActiveTemplate(COptWizConPS& s) {
  const CPropertyPage* page = s.GetActivePage();
  if (page == &s.m_namePage) return IDD_OPT_WIZ_CON_NAME;
  if (page == &s.m_objRespPage) return IDD_OPT_WIZ_CON_RESPONSE;
  if (page == s.m_pGeometryPage.get()) return IDD_OPT_WIZ_CON_GEOMETRY;
  if (page == &s.m_symbolPage) return IDD_SYMBOL_DESIGN;
  if (page == &s.m_limitPage) return IDD_OPT_WIZ_CON_LIMIT;
  return page == &s.m_morePage ? s.m_morePage.m_nTemplateId : 0;
}

// Records the template of the page that shows.
Step Page(std::vector<UINT>& seen) {
  return [&seen](CWnd& w) { seen.push_back(ActiveTemplate(dynamic_cast<COptWizConPS&>(w))); };
}

class OptWizardConstraintTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    resources_.emplace(1);
    control.SetCurrentAnlModel(control.NewAnlModel("Plate", AnlStress));
    statics.Type(AnlResltStatic);
    modal.Type(AnlResltModal);
    UIOptResetWizardState();
  }
  void TearDown() override {
    UIOptResetWizardState();
    UIResetOptWizardKind();
    resources_.reset();
    ExplorerTest::TearDown();
  }
  OptModel* Model(int kind) {
    OptModel* model = control.NewOptModel(CaeString(kind ? "Lighter" : "Shape"));
    model->Type(kind ? CaeOptConcept : CaeOptShape);
    if (!kind) {
      model->AddAnlResultCase(&statics);
      model->AddAnlResultCase(&modal);
    }
    control.SetCurrentOptModel(model);
    UISetOptWizardKind(kind);
    return model;
  }
  void Queue(const std::vector<Step>& steps) {
    for (const Step& step : steps) driver.steps.push_back(step);
  }

  std::optional<ResourceSetter> resources_;
  ConstraintCad cad;
  AnlResltCase statics{"S1", 0}, modal{"M1", 0};
};

double Native(OptResponseType type, double host) {
  return CaeUnit::HostToNative(OptFunction(CaeString(), type).UnitType(), host);
}

TEST_F(OptWizardConstraintTest, TheStepFilesOnlyOnFinishAndAnswersWhetherItMadeAnything) {
  Model(0);
  const double limit = UIOptDefaultStressLimit();
  struct Row {
    const char* what;
    std::vector<Step> steps;
    int answer;
    std::vector<Filed> expected;
  };
  const Step next = Click(ID_WIZNEXT);
  const Row rows[] = {
      {"cancel at once", {Click(IDCANCEL)}, 0, {}},
      {"back on the name page", {Click(ID_WIZBACK)}, 0, {}},
      {"input ends", {}, 0, {}},
      {"all solids, finished",
       {next, next, next, next, Click(ID_WIZFINISH)},
       1,
       {{"constraint1", OptStress, 1, 0, -kBig, limit, 0, "S1|M1", nullptr}}},
      {"frequency of mode 3 below 5",
       {Set(IDC_OWC_NAME, "Freq"), next, Choose(IDC_OWC_RESP_TYPE, "frequency"), Set(IDC_OWC_MODE, "3"), next,
        Set(IDC_OWC_LIMIT, "5"), next, Click(ID_WIZFINISH)},
       1,
       {{"Freq", OptFrequency, 3, 0, -kBig, Native(OptFrequency, 5.0), 0, "S1|M1", nullptr}}},
      {"a face, greater than 250, then another cancelled",
       {next, next, Click(IDC_OWC_FACE), next, next, Click(IDC_OPT_WIZ_CON_GREATER), Set(IDC_OWC_LIMIT, "250"), next,
        Click(IDC_OWC_MORE_YES), Set(IDC_OWC_NAME, "Second"), Click(IDCANCEL)},
       1,
       {{"constraint1", OptStress, 1, 0, Native(OptStress, 250.0), kBig, 0, "S1|M1", kFace}}},
      {"two passes count their names on",
       {next, next, next, next, Click(IDC_OWC_MORE_YES), next, next, next, next, Click(ID_WIZFINISH)},
       1,
       {{"constraint1", OptStress, 1, 0, -kBig, limit, 0, "S1|M1", nullptr},
        {"constraint2", OptStress, 1, 0, -kBig, limit, 0, "S1|M1", nullptr}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    cad.filed.clear();
    Queue(row.steps);
    EXPECT_EQ(UIOptWizardConstraint(), row.answer);
    EXPECT_TRUE(driver.steps.empty()) << "a sheet too few";
    driver.steps.clear();
    EXPECT_EQ(UIOptWizardConstraintSheet(), nullptr) << "the sheet goes with the step";
    ASSERT_EQ(cad.filed.size(), row.expected.size());
    for (size_t i = 0; i < row.expected.size(); ++i) uistest::ExpectFiled(cad.filed[i], row.expected[i]);
    // Erased, so that the next row's name counts from 1 again.
    for (auto& made : cad.kept) made->MarkAsErased();
  }
}

TEST_F(OptWizardConstraintTest, WithoutAModelOfTheWizardsKindTheStepSays743AndOpensNothing) {
  Model(1);
  UISetOptWizardKind(0);
  EXPECT_EQ(UIOptWizardConstraint(), 0);
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes()[0].text, "An open optimization model is required before issuing this command.");
  EXPECT_TRUE(cad.filed.empty());
}

// Responses that act on all solids skip geometry and symbol both ways; the others go through them.
TEST_F(OptWizardConstraintTest, PagesFollowTheResponse) {
  Model(0);
  struct Row {
    const char* response;
    std::vector<UINT> forward, back;  // pages after each Next from the response page, after each Back
  };
  const Row rows[] = {
      {"mass", {IDD_OPT_WIZ_CON_LIMIT}, {IDD_OPT_WIZ_CON_RESPONSE}},
      {"load factor", {IDD_OPT_WIZ_CON_LIMIT}, {IDD_OPT_WIZ_CON_RESPONSE}},
      // All Solids chosen on the geometry page: its Next and the limit's Back pass the symbol.
      {"stress", {IDD_OPT_WIZ_CON_GEOMETRY, IDD_OPT_WIZ_CON_LIMIT}, {IDD_OPT_WIZ_CON_GEOMETRY}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.response);
    std::vector<UINT> seen;
    Queue({Click(ID_WIZNEXT), Choose(IDC_OWC_RESP_TYPE, row.response), Click(ID_WIZNEXT), Page(seen)});
    if (row.forward.size() > 1) Queue({Click(ID_WIZNEXT), Page(seen)});
    Queue({Click(ID_WIZBACK), Page(seen), Click(IDCANCEL)});
    EXPECT_EQ(UIOptWizardConstraint(), 0);
    std::vector<UINT> expected = row.forward;
    expected.insert(expected.end(), row.back.begin(), row.back.end());
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(cad.filed.empty());
  }
}

// "&Change View" parks the step; the prompt's OK runs it again (a pick brought goes to the symbol
// page, none to the geometry page) and the wizard reopens after the controls page; a drawing that
// goes, or a module reset, drops the kept sheet and its prompt.
TEST_F(OptWizardConstraintTest, AParkedControlResumesOrGoesWithItsDrawing) {
  Model(1);
  // The wizard records where its controls page is when that page is first shown.
  Queue({[](CWnd& w) {
    dynamic_cast<COptWizSheet&>(w).SetActivePage(3);
    mfc::userClick(w.m_hWnd, IDOK);
  }});
  UIOptRunWizard(0, 1);
  const int controlsPage = UIOptWizardConstraintPage();
  ASSERT_EQ(controlsPage, 3);
  struct Row {
    const char* what;
    AcBrEntity* picked;  // what the resumed pick brings
    std::function<void()> between;
    UINT resumedOn;  // 0: not resumed, a fresh name page
    int reopenedOn;  // the wizard page after the step; -1 not reopened
  };
  const Row rows[] = {
      {"a face picked", kFace, [] {}, IDD_SYMBOL_DESIGN, controlsPage + 1},
      {"nothing picked", nullptr, [] {}, IDD_OPT_WIZ_CON_GEOMETRY, controlsPage + 1},
      {"drawing closed", kFace, [] { UIOptWizardConstraintDrawingChanged(1); }, 0, -1},
      {"module reset", kFace, [] { UIOptResetWizardState(); }, 0, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    cad.filed.clear();
    Queue({Set(IDC_OWC_NAME, "Parked"), Click(ID_WIZNEXT), Click(IDC_OWC_CHANGE_VIEW)});
    EXPECT_EQ(UIOptWizardConstraint(), 0);
    EXPECT_TRUE(cad.filed.empty());
    ASSERT_NE(UIOptWizardConstraintSheet(), nullptr);
    EXPECT_TRUE(cmdIsPickPending());
    EXPECT_EQ(cmdSavedIndex(), cmdIndex(CadCommand::OptWizardConstraint));
    row.between();
    const bool kept = UIOptWizardConstraintSheet() != nullptr;
    EXPECT_EQ(kept, row.resumedOn != 0);
    EXPECT_EQ(cmdIsPickPending() != 0, kept) << "the pending pick goes with the sheet";
    cmdClearPickPending();  // as the resume entry does before it runs the saved command
    cad.pending = kept;
    cad.pickResult = row.picked;
    std::vector<UINT> seen;
    int reopened = -1;
    if (!kept) {
      // A fresh pass: name, geometry (face chosen), picked on Next, symbol, more.
      seen.clear();
      driver.steps.clear();
      Queue({Page(seen), Click(ID_WIZNEXT), Click(ID_WIZNEXT), Click(ID_WIZNEXT), Click(ID_WIZFINISH)});
    } else {
      driver.steps.clear();
      // From the symbol page one Next, from the geometry page (picking on Next) two.
      Queue({Page(seen), Click(ID_WIZNEXT)});
      if (!row.picked) Queue({Click(ID_WIZNEXT)});
      Queue({Click(ID_WIZFINISH)});
    }
    if (kept)
      Queue({[&reopened](CWnd& w) {
        reopened = dynamic_cast<COptWizSheet&>(w).GetActiveIndex();
        mfc::userClick(w.m_hWnd, IDOK);
      }});
    EXPECT_EQ(UIOptWizardConstraint(), 1);
    EXPECT_TRUE(driver.steps.empty());
    driver.steps.clear();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], kept ? row.resumedOn : static_cast<UINT>(IDD_OPT_WIZ_CON_NAME));
    EXPECT_EQ(reopened, row.reopenedOn);
    ASSERT_EQ(cad.filed.size(), 1u);
    EXPECT_EQ(cad.filed[0].name, kept ? "Parked" : "control1");
    EXPECT_EQ(cad.filed[0].generic, 0) << "a Freeze control";
    EXPECT_EQ(cad.filed[0].geometry, kFace);
    CSelectPromptDlg::CloseOpen();
    cad.kept.back()->MarkAsErased();
  }
}

// The step run again after its drawing gave way to another without a word: the kept sheet holds
// the first drawing's objects, so it goes, as Cancel, and the step works on the drawing now current
// (without an optimisation model there: 743, nothing made).
TEST_F(OptWizardConstraintTest, ASheetParkedInAnotherDrawingIsNotResumedThere) {
  Model(1);
  Queue({Set(IDC_OWC_NAME, "Parked"), Click(ID_WIZNEXT), Click(IDC_OWC_CHANGE_VIEW)});
  EXPECT_EQ(UIOptWizardConstraint(), 0);
  ASSERT_NE(UIOptWizardConstraintSheet(), nullptr);
  AnlControl other("other");
  other.SetCurrent();
  cmdClearPickPending();
  cad.pending = true;
  cad.pickResult = kFace;
  EXPECT_EQ(UIOptWizardConstraint(), 0);
  EXPECT_EQ(UIOptWizardConstraintSheet(), nullptr);
  EXPECT_TRUE(cad.filed.empty());
  ASSERT_FALSE(driver.boxes().empty());
  EXPECT_EQ(driver.boxes().back().text, "An open optimization model is required before issuing this command.");
  control.SetCurrent();
  CSelectPromptDlg::CloseOpen();
}

}  // namespace
