// The design constraint sheet run in-process against a CAD that records what it files: a new
// constraint takes the sheet's name, sense, limit, response and ticked result sets; Cancel files
// nothing; Define adds its result set to the constraint's own model; an edit replaces through the
// CAD; the response page enables only what the response needs; a concept control needs geometry;
// a sheet parked for "&Change View" resumes with the user's entries, or goes with its drawing.
// In-memory constraints are freed on every road (LSan).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadInterface/CadCommands.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlResltCase.h"
#include "fea/OptModel.h"
#include "gui/dialogs/common/UISelectPromptDlg.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptConPS.h"
#include "mfc/user_actions.h"
#include "opt_fixture.h"
#include "res/ResourceIds.h"

namespace {

using uistest::ExplorerTest;
using Step = uistest::ExplorerUser::Step;

using uistest::ConstraintCad;
using uistest::kFace;
using Filed = uistest::FiledConstraint;

const auto Click = uistest::ClickStep;
const auto Set = uistest::SetStep;
const auto Choose = uistest::ChooseStep;
Step Tab(std::string name) { return Choose(AFX_IDC_TAB_CONTROL, std::move(name)); }

class OptConstraintSheetTest : public uistest::OptModelTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    SetUpModels("Plate", "Shape");
    shape = opt;
    statics.Type(AnlResltStatic);
    modal.Type(AnlResltModal);
    shape->AddAnlResultCase(&statics);
    shape->AddAnlResultCase(&modal);
  }
  void TearDown() override {
    UIOptResetConstraintState();
    OptModelTest::TearDown();
  }
  void Queue(const std::vector<Step>& steps) {
    for (const Step& step : steps) driver.steps.push_back(step);
  }

  ConstraintCad cad;  // the current interface while the test runs
  OptModel* shape = nullptr;
  AnlResltCase statics{"S1", 0}, modal{"M1", 0};
};

TEST_F(OptConstraintSheetTest, NewConstraintFilesWhatTheSheetHolds) {
  struct Row {
    const char* what;
    std::vector<Step> steps;
    size_t filed;
    Filed expected;  // of the first filed
  };
  const double big = OptBounds::kUnbounded;
  const double limit = UIOptDefaultStressLimit();  // the material's, shaped by its own rules
  const Row rows[] = {
      {"OK at once", {Click(IDOK)}, 1, {"constraint1", OptStress, 1, 0, -big, limit, 0, "S1|M1"}},
      {"greater than 250",
       {Set(IDC_OPT_CON_NAME, "Hole"), Set(IDC_OPT_CON_LIMIT, "250"), Click(IDC_OPT_CON_GREATER), Click(IDOK)},
       1,
       {"Hole", OptStress, 1, 0, 250.0, big, 0, "S1|M1"}},
      {"frequency of mode 3 in the modal set only",
       {Tab("Response"), Choose(IDC_OPT_RESP_TYPE, "frequency"), Set(IDC_OPT_RESP_MODE, "3"), Tab("Constraint"),
        Click(IDOK)},
       1,
       {"constraint1", OptFrequency, 3, 0, -big, limit, 0, "M1"}},
      {"cancel", {Set(IDC_OPT_CON_NAME, "Gone"), Click(IDCANCEL)}, 0, {}},
      {"input ends", {}, 0, {}},
      {"Add then cancel",
       {Click(ID_APPLY_NOW), Click(IDCANCEL)},
       1,
       {"constraint1", OptStress, 1, 0, -big, limit, 0, "S1|M1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    cad.filed.clear();
    Queue(row.steps);
    UIOptNewConstraint(0);
    EXPECT_TRUE(driver.steps.empty()) << "a sheet too few";
    driver.steps.clear();
    ASSERT_EQ(cad.filed.size(), row.filed);
    if (!row.filed) continue;
    uistest::ExpectFiled(cad.filed[0], row.expected);
    // Erased, so that the next row's name counts from 1 again.
    for (auto& made : cad.kept) made->MarkAsErased();
  }
}

// Define on the Response page adds its result set to the edited constraint's model, not to the
// current one, which stays current.
TEST_F(OptConstraintSheetTest, DefineAddsTheResultSetToTheConstraintsOwnModel) {
  OptModel* other = control.NewOptModel(CaeString("Other"));
  auto constraint = std::make_unique<OptConstraint>(1);
  constraint->Owner(other);
  constraint->SetName(CaeString("Hole"));
  constraint->ResponseType(OptStress);
  Queue({Tab("Response"), Click(IDC_OPT_RESP_DEFINE), Click(IDOK), Click(IDOK)});
  EXPECT_EQ(UIOptConstraintSheet(constraint.release(), 0), 0);
  ASSERT_EQ(cad.setsAddedTo.size(), 1u);
  EXPECT_EQ(cad.setsAddedTo[0], other);
  EXPECT_EQ(control.CurrentOptModel(), shape);
  ASSERT_EQ(cad.filed.size(), 1u);
  EXPECT_EQ(cad.filed[0].cases, "StressResultSet1") << "the new set is ticked";
}

// Edits replace through the CAD with a new in-memory constraint of the sheet's values, the old
// geometry kept; the answer is 1, so the Explorer does not loop.
TEST_F(OptConstraintSheetTest, EditReplacesThroughTheCad) {
  OptConstraint existing(CaeString("Kept"), 128, nullptr, OptStress, nullptr);
  shape->AddConstraint(&existing);
  existing.SetBounds(-OptBounds::kUnbounded, 250.0);
  existing.AddToResultCase(&statics);
  cad.ownGeometry = kFace;
  Queue({Set(IDC_OPT_CON_LIMIT, "300"), Click(IDOK)});
  EXPECT_EQ(UIOptConstraintSheet(&existing, 1), 1);
  ASSERT_EQ(cad.filed.size(), 1u);
  const Filed& f = cad.filed[0];
  EXPECT_EQ(f.replaced, &existing);
  EXPECT_EQ(f.name, "Kept");
  EXPECT_EQ(f.components, 128);
  EXPECT_DOUBLE_EQ(f.upper, 300.0);
  EXPECT_EQ(f.cases, "S1");
  EXPECT_EQ(f.geometry, kFace);
  Queue({Click(IDCANCEL)});
  EXPECT_EQ(UIOptConstraintSheet(&existing, 1), 0);
  EXPECT_EQ(cad.filed.size(), 1u);
  existing.MarkAsErased();
}

// Names the drawing cannot file and limits the engine cannot scale by keep the page.
TEST_F(OptConstraintSheetTest, BadNamesAndLimitsKeepThePage) {
  struct Row {
    const char* what;
    std::vector<Step> steps;  // then OK, the box, Cancel
    const char* message;
  };
  const Row rows[] = {
      {"empty name", {Set(IDC_OPT_CON_NAME, "")}, "Invalid name."},
      {"name with a space", {Set(IDC_OPT_CON_NAME, "a b")}, "Invalid name."},
      {"name longer than the CAD's names",
       {Set(IDC_OPT_CON_NAME, std::string(10000, 'c'))},
       "The name of the design constraint is too long."},
      {"limit 0", {Set(IDC_OPT_CON_LIMIT, "0")}, "absolute value greater than 1.0E-10"},
      {"limit 1e-11", {Set(IDC_OPT_CON_LIMIT, "1E-11")}, "absolute value greater than 1.0E-10"},
      {"limit inf", {Set(IDC_OPT_CON_LIMIT, "inf")}, "absolute value of at most 1.0E+20"},
      {"limit nan", {Set(IDC_OPT_CON_LIMIT, "nan")}, "absolute value of at most 1.0E+20"},
      {"limit -1e308", {Set(IDC_OPT_CON_LIMIT, "-1e308")}, "absolute value of at most 1.0E+20"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    cad.filed.clear();
    const size_t before = driver.boxes().size();
    Queue(row.steps);
    Queue({Click(IDOK), Click(IDCANCEL)});
    UIOptNewConstraint(0);
    EXPECT_TRUE(driver.steps.empty());
    driver.steps.clear();
    EXPECT_TRUE(cad.filed.empty());
    std::vector<mfc::MessageBoxRequest> shown(driver.boxes().begin() + static_cast<long>(before), driver.boxes().end());
    EXPECT_TRUE(uistest::anyBoxHolds(shown, row.message));
  }
  Queue({Set(IDC_OPT_CON_LIMIT, "-2.5"), Click(IDOK)});
  UIOptNewConstraint(0);
  ASSERT_EQ(cad.filed.size(), 1u) << "-2.5 is a limit";
  EXPECT_DOUBLE_EQ(cad.filed[0].upper, -2.5);
  cad.kept.back()->MarkAsErased();
}

// The Response page: mass needs no result set, displacement's fourth component is the magnitude,
// and a response that needs a set refuses to be left with none ticked (No keeps the page).
TEST_F(OptConstraintSheetTest, ResponsePageAsksForWhatTheResponseNeeds) {
  bool massListEnabled = true, massDefineEnabled = true;
  Queue({Tab("Response"), Choose(IDC_OPT_RESP_TYPE, "mass"),
         [&](CWnd& w) {
           CPropertySheet& sheet = static_cast<CPropertySheet&>(w);
           CPropertyPage* page = sheet.GetActivePage();
           massListEnabled = page->GetDlgItem(IDC_OPT_RESP_SETS)->IsWindowEnabled();
           massDefineEnabled = page->GetDlgItem(IDC_OPT_RESP_DEFINE)->IsWindowEnabled();
         },
         Choose(IDC_OPT_RESP_TYPE, "displacement"), Choose(IDC_OPT_RESP_COMPONENT, "delta magnitude"), Click(IDOK)});
  UIOptNewConstraint(0);
  EXPECT_FALSE(massListEnabled);
  EXPECT_FALSE(massDefineEnabled);
  ASSERT_EQ(cad.filed.size(), 1u);
  EXPECT_EQ(cad.filed[0].response, OptDisplacementMagnitude);
  EXPECT_EQ(cad.filed[0].cases, "S1") << "only the static set gives a displacement";
  cad.kept.back()->MarkAsErased();

  // No set can be ticked for a buckling load factor here: 741, No, the page stays.
  cad.filed.clear();
  driver.answers.push_back(IDNO);
  const size_t before = driver.boxes().size();
  Queue({Tab("Response"), Choose(IDC_OPT_RESP_TYPE, "load factor"), Click(IDOK), Click(IDCANCEL)});
  UIOptNewConstraint(0);
  EXPECT_TRUE(cad.filed.empty());
  std::vector<mfc::MessageBoxRequest> shown(driver.boxes().begin() + static_cast<long>(before), driver.boxes().end());
  EXPECT_TRUE(uistest::anyBoxHolds(shown, "There must be at least one result set selected."));
}

// A concept control needs a face, edge or vertex: OK without one says so and shows the Geometry
// page; a picked face is filed with the control's kind.
TEST_F(OptConstraintSheetTest, ConceptControlNeedsPickedGeometry) {
  OptModel* topo = control.NewOptModel(CaeString("Concept"));
  topo->Type(CaeOptConcept);
  control.SetCurrentOptModel(topo);
  std::string activeAfterRefusal;
  Queue({Click(IDOK),
         [&](CWnd& w) {
           CString title;
           static_cast<CPropertySheet&>(w).GetActivePage()->GetWindowText(title);
           activeAfterRefusal = static_cast<const char*>(title);
         },
         Click(IDC_GEOM_FACE), Click(IDC_OPT_CON_GREATER), Click(IDOK)});
  UIOptNewConstraint(1);
  EXPECT_TRUE(uistest::anyBoxHolds(driver.boxes(), "Geometry selection required."));
  EXPECT_EQ(activeAfterRefusal, "Geometry");
  ASSERT_EQ(cad.filed.size(), 1u);
  EXPECT_EQ(cad.filed[0].name, "control1");
  EXPECT_EQ(cad.filed[0].geometry, kFace);
  EXPECT_EQ(cad.filed[0].generic, 1);
  cad.kept.back()->MarkAsErased();
}

// "&Change View" parks the sheet with a pick pending; the resumed run shows the same entries and
// files them; a sheet parked in a drawing that is closed, left or unloaded goes as Cancel.
TEST_F(OptConstraintSheetTest, ParkedSheetResumesWithTheUsersEntriesOrGoesWithItsDrawing) {
  const Step park[] = {Set(IDC_OPT_CON_NAME, "Parked"),
                       Set(IDC_OPT_CON_LIMIT, "77"),
                       Tab("Geometry"),
                       Click(IDC_GEOM_FACE),
                       Tab("Geometry"),
                       Click(IDC_GEOM_CHANGE_VIEW)};
  struct Row {
    const char* what;
    std::function<void()> between;
    const char* filedName;
  };
  const Row rows[] = {
      {"resumed", [] {}, "Parked"},
      {"drawing closed", [] { UIOptConstraintDrawingChanged(1); }, "constraint1"},
      {"module reset", [] { UIOptResetConstraintState(); }, "constraint1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    cad.filed.clear();
    for (const Step& step : park) driver.steps.push_back(step);
    UIOptNewConstraint(0);
    EXPECT_TRUE(cad.filed.empty());
    EXPECT_TRUE(cmdIsPickPending());
    EXPECT_EQ(cmdSavedIndex(), cmdIndex(CadCommand::OptConstraint));
    row.between();
    const bool resumed = cmdIsPickPending();
    cmdClearPickPending();  // as the resume entry does before it runs the saved command
    cad.pending = resumed;
    std::string limit;
    Queue({[&](CWnd& w) {
             CPropertySheet& sheet = static_cast<CPropertySheet&>(w);
             sheet.SetActivePage(0);
             CString text;
             sheet.GetActivePage()->GetDlgItemText(IDC_OPT_CON_LIMIT, text);
             limit = static_cast<const char*>(text);
           },
           Click(IDOK)});
    UIOptNewConstraint(0);
    ASSERT_EQ(cad.filed.size(), 1u);
    EXPECT_EQ(cad.filed[0].name, row.filedName);
    if (resumed) {
      CSelectPromptDlg::CloseOpen();  // its OK would have gone with the resume
      EXPECT_EQ(limit, "77");
      EXPECT_EQ(cad.filed[0].geometry, kFace) << "the face picked before Change View";
    }
    cad.kept.back()->MarkAsErased();
  }
}

}  // namespace
