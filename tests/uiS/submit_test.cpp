// Solving from the add-in: the simulation-parameter sheet of "CAEP_ANALYZE" driven as a person
// drives it (check, input, execution, options and modes pages), the sheet's word of output
// requests turned into the deck writer's, and the submission's refusals and deck-only writing.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amg/CaeMsgCall.h"
#include "cadInterface/CadResources.h"
#include "explorer_fixture.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/AttLbcCase.h"
#include "gui/dialogs/analysis/UICheckModelPP.h"
#include "gui/dialogs/analysis/UISubmitAnalysis.h"
#include "gui/dialogs/analysis/UISubmitExecPP.h"
#include "gui/dialogs/analysis/UISubmitOutputPP.h"
#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/explorer/UICommands.h"
#include "mfc/user_actions.h"
#include "res/ResourceIds.h"
#include "steel_box_fixture.h"
#include "test_env.h"

namespace {

using uistest::ExplorerTest;

// Reads a control's caption as std::string; the id must name a control on this page, since the
// control is used without a check.
std::string Text(CWnd& page, int id) {
  CString text;
  page.GetDlgItem(id)->GetWindowText(text);
  return static_cast<const char*>(text);
}

bool Enabled(CWnd& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
// Tests the WS_VISIBLE style bit rather than calling IsWindowVisible, so a control counts as shown
// even while its page or sheet is hidden.
bool Visible(CWnd& page, int id) { return (page.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }
// Only BST_CHECKED counts as ticked; an indeterminate box reads as unticked.
bool Checked(CWnd& page, int id) { return static_cast<CButton*>(page.GetDlgItem(id))->GetCheck() == BST_CHECKED; }

// A plain static_cast with no check: the driver gives each step the property sheet itself.
CPropertySheet& SheetOf(CWnd& window) { return static_cast<CPropertySheet&>(window); }

// Activating a page first asks the current page to let go, and a page whose values fail keeps
// itself active, so the returned page may not be the one asked for. Several tests rely on this by
// checking GetActiveIndex after Show.
CPropertyPage& Show(CWnd& window, int index) {
  CPropertySheet& sheet = SheetOf(window);
  sheet.SetActivePage(index);
  return *sheet.GetActivePage();
}

// Asks the sheet's tab control for the image index only, via TCIF_IMAGE; the other TCITEM fields
// are left unfilled.
int TabImage(CWnd& window, int tab) {
  TCITEM item;
  item.mask = TCIF_IMAGE;
  SheetOf(window).GetTabControl()->GetItem(tab, &item);
  return item.iImage;
}

// Every test starts with a current load case and restraint case, so the model check sees both.
// Steps queued with Then run in order against the sheet while UICmdAnalyze holds it open.
class SubmitTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    resources_.emplace(1);  // the product library, as the command dispatcher makes it
    loads = control.NewLoadCase("Loads");
    fixed = control.NewRestraintCase("Fixed");
    control.SetCurrentLoadCase(loads);
    control.SetCurrentRestraintCase(fixed);
  }
  void TearDown() override {
    // Clears the submitted job name and the page's clock hook that tests may set, so no later test
    // inherits them. The resources go before the base teardown so they are released while the
    // explorer still exists.
    UIResetSubmittedJobName();
    UISetSubmitClock(nullptr);
    resources_.reset();
    ExplorerTest::TearDown();
  }

  // A model whose part has a material and a (not yet made) mesh: it passes the check.
  AnlModel* Model(AnlType type, bool material = true) {
    // Each call makes a new model and replaces the fixture's pointers; tests that loop therefore
    // open each sheet on a fresh current model.
    model = control.NewAnlModel("Bracket", type);
    control.SetCurrentAnlModel(model);
    AnlSubModel* sub = model->NewSubModel();
    // Leaving the material off makes the check fail, which the failing-check test uses.
    if (material) sub->AssignMaterial(uistest::NewSteel());
    // The mesh is created and attached but never generated.
    mesh = model->NewMesh(nullptr);
    sub->SetMesh(mesh);
    return model;
  }

  bool Printed(const std::string& text) const { return cad.hasPrinted(text); }
  // Searches the text of every message box the driver has recorded so far, not only the latest
  // one.
  bool Boxed(const std::string& fragment) const { return uistest::anyBoxHolds(driver.boxes(), fragment); }
  void Then(std::function<void(CWnd&)> step) { driver.steps.push_back(std::move(step)); }
  void Cancel() {
    // Queued after a test's own steps, so the sheet closes once they have run and UICmdAnalyze can
    // return.
    Then([](CWnd& sheet) { mfc::userClick(sheet.m_hWnd, IDCANCEL); });
  }

  AttLbcCase* loads = nullptr;
  AttLbcCase* fixed = nullptr;
  AnlModel* model = nullptr;
  AmgMesh* mesh = nullptr;
  // A temporary folder for decks and output files, so existence checks see only what this test
  // wrote.
  kestrum::test::TempDir dir;

 private:
  // Held in an optional so SetUp can build it and TearDown can destroy it at a chosen point.
  std::optional<ResourceSetter> resources_;
};

// ---- output requests ----

TEST_F(SubmitTest, TheSheetsOutputWordMapsOntoTheWritersBits) {
  // For each analysis type and element order: the sheet's word of requests, the writer bits
  // expected, and whether a request was dropped. Example: a stress analysis with stress requested
  // gives stress plus error estimate at order 2 but stress alone at order 1, and heat transfer
  // applied loads give temperature with unwritten set.
  struct Row {
    AnlType type;
    int order;
    std::uint32_t word;
    std::uint32_t bits;
    bool unwritten;
  };
  const Row rows[] = {
      {AnlStress, 2, kUIOutDisplacements, AnlWriter::kOutDisplacement, false},
      {AnlStress, 2, kUIOutStress, AnlWriter::kOutStress | AnlWriter::kOutErrorEstimate, false},
      {AnlStress, 1, kUIOutStress, AnlWriter::kOutStress, false},
      {AnlVibration, 2, kUIOutStress, AnlWriter::kOutStress, false},
      {AnlStress, 2, kUIOutStrain, AnlWriter::kOutStrain, false},
      {AnlStress, 2, kUIOutReactionForces, AnlWriter::kOutReaction, false},
      {AnlHeatTransfer, 2, kUIOutTemperature, AnlWriter::kOutTemperature, false},
      {AnlHeatTransfer, 2, kUIOutFlux, AnlWriter::kOutHeatFlux, false},
      {AnlStress, 2, kUIOutStrainEnergy, AnlWriter::kOutStrainEnergy, false},
      {AnlStress, 2, kUIOutAppliedLoads, AnlWriter::kOutDisplacement | AnlWriter::kOutAppliedLoads, false},
      {AnlBuckling, 2, kUIOutAppliedLoads | kUIOutStress, AnlWriter::kOutStress | AnlWriter::kOutAppliedLoads, false},
      {AnlHeatTransfer, 2, kUIOutAppliedLoads, AnlWriter::kOutTemperature, true},
      {AnlStress, 1, kUIOutElementForces | kUIOutDisplacements, AnlWriter::kOutDisplacement, true},
      {AnlStress, 1, kUIOutDisplacements | kUIOutReactionForces | kUIOutStrainEnergy,
       AnlWriter::kOutDisplacement | AnlWriter::kOutReaction | AnlWriter::kOutStrainEnergy, false},
  };
  for (const Row& r : rows) {
    // Each row builds its own model on the stack, with one part and one mesh of the row's order,
    // apart from the fixture's model.
    AnlModel m(CaeString("m"), r.type);
    AnlSubModel* sub = m.NewSubModel();
    AmgMesh* part = m.NewMesh(nullptr);
    part->SetElementOrder(r.order);
    sub->SetMesh(part);
    CaeFlags word;
    word.SetValue(r.word);
    bool unwritten = false;
    const std::uint32_t bits = UIWriterOutputRequests(word, m, unwritten);
    EXPECT_EQ(bits, r.bits) << "type " << r.type << " word " << r.word;
    // Every row expects a nonzero result.
    EXPECT_NE(bits, 0u) << "never the writer's defaults";
    EXPECT_EQ(unwritten, r.unwritten) << "word " << r.word;
  }
}

// ---- the check page ----

TEST_F(SubmitTest, APassingModelOpensOnInputAndTheCheckTabShowsTheTick) {
  // This model passes the check, so the sheet opens on the input page.
  Model(AnlStress);
  // Recorded to show that Cancel leaves the model's adaptivity as it was.
  const CaeOnOff adaptivity = model->GetHAdaptivity();
  Then([](CWnd& sheet) {
    EXPECT_EQ(SheetOf(sheet).GetPageCount(), 4) << "Check, Input, Execution, Options";
    EXPECT_EQ(SheetOf(sheet).GetActiveIndex(), 1) << "the passing check steps on by itself";
    auto& check = static_cast<CCheckModelPP&>(*SheetOf(sheet).GetPage(0));
    auto& generic = static_cast<CGenericPS&>(sheet);
    EXPECT_EQ(check.TabImages(), generic.m_pTabImages.get()) << "the sheet's list, one owner";
    // The check page's tab images follow the sheet's three icons, so its tab image is 3 plus the
    // pass or fail state. Tabs 1 and 3 keep the sheet's icons 0 and 2.
    EXPECT_EQ(check.m_nFirstImage, 3) << "after the sheet's three icons";
    EXPECT_EQ(TabImage(sheet, 0), 3 + CCheckModelPP::kTabPassed);
    EXPECT_EQ(TabImage(sheet, 1), 0) << "the other tabs keep their icons";
    EXPECT_EQ(TabImage(sheet, 3), 2);
    CPropertyPage& page = Show(sheet, 0);
    auto* list = static_cast<CListCtrl*>(page.GetDlgItem(IDC_CHECK_MESSAGES));
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(std::string(list->GetItemText(0, 0)), "The check of the simulation model has passed all tests.");
  });
  Cancel();
  // Runs the modal sheet. The driver plays the queued step, then the Cancel click, and the command
  // then prints that nothing was submitted.
  UICmdAnalyze();
  EXPECT_TRUE(Printed("\nAnalysis not submitted\n"));
  EXPECT_EQ(model->GetHAdaptivity(), adaptivity) << "Cancel changes nothing";
}

TEST_F(SubmitTest, AFailingModelStaysOnCheckWithNumberedFindingsAndTheirHelp) {
  // No material on the first part, plus a second part with neither material nor mesh, gives two
  // findings below the heading row.
  Model(AnlStress, false);
  model->NewSubModel();  // a second part without material or mesh
  Then([](CWnd& sheet) {
    EXPECT_EQ(SheetOf(sheet).GetActiveIndex(), 0);
    EXPECT_EQ(TabImage(sheet, 0), 3 + CCheckModelPP::kTabFailed);
    CPropertyPage& page = *SheetOf(sheet).GetActivePage();
    auto* list = static_cast<CListCtrl*>(page.GetDlgItem(IDC_CHECK_MESSAGES));
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(std::string(list->GetItemText(0, 0)), "Check of the simulation model failed.\r\n");
    EXPECT_EQ(std::string(list->GetItemText(1, 0)).rfind("1. A material has not been specified", 0), 0u);
    EXPECT_EQ(std::string(list->GetItemText(2, 0)).rfind("2. This model does not contain a mesh", 0), 0u);
    EXPECT_EQ(Text(page, IDC_CHECK_HELP), "Select an error message from above to display the help message here.")
        << "the focused heading's help";
    struct Key {
      UINT key;
      const char* help;
    };
    // Each key moves the list's focus, and the help box follows the focused row. Traced from the
    // heading: down reaches finding 1, end the last row, home the heading again, page down stops
    // at the last row, and up from the heading stays on it.
    const Key keys[] = {
        {VK_DOWN, "To fix this problem: \r\n  1. Create a new material"},
        {VK_END, "Create a new mesh for this model"},
        {VK_HOME, "Select an error message"},
        {VK_NEXT, "Create a new mesh for this model"},  // a page down stops at the last item
        {VK_UP, "Select an error message"},             // up on the first item stays there
    };
    for (const Key& k : keys) {
      mfc::userKey(page.m_hWnd, IDC_CHECK_MESSAGES, k.key);
      EXPECT_EQ(Text(page, IDC_CHECK_HELP).rfind(k.help, 0), 0u) << k.key << ": " << Text(page, IDC_CHECK_HELP);
    }
  });
  Cancel();
  UICmdAnalyze();
}

// Maps check codes to help string ids. Code 0, and codes with no help of their own, give the
// no-help string.
TEST_F(SubmitTest, EveryCheckCodeHasItsHelpAndOthersHaveNone) {
  struct Row {
    std::uint32_t code;
    UINT help;
  };
  const Row rows[] = {
      {0xc0000faa, IDS_HELP_NO_MATERIAL},
      {0xc0000fab, IDS_HELP_BAD_MATERIAL},
      {0xc0000fac, IDS_HELP_NO_MESH},
      {0xc0000fb2, IDS_HELP_NO_ELEMENT_PROPS},
      {0xc0000fb3, IDS_HELP_BAD_ELEMENT_PROPS},
      {0xc0000fe6, IDS_CHECK_SELECT_MESSAGE},
      {0xc0001002, IDS_CHECK_SELECT_MESSAGE},
      {0xc0000fe8, IDS_HELP_MESH_STALE_RESULTS},
      {0xc0000fe9, IDS_HELP_MESH_STALE},
      {0xc0001003, IDS_HELP_NO_OBJECTIVE},
      {0xc0001008, IDS_HELP_TARGET_VOLUME},
      {0xc0001010, IDS_HELP_CONSTRAINT_DATA},
      {0xc000101b, IDS_HELP_NO_SIMULATION_MODEL},
      {0xc00010d3, IDS_HELP_MATE_REL_MESH},
      {0xc0002106, IDS_CHECK_NO_HELP},
      {0, IDS_CHECK_NO_HELP},
  };
  // std::hex makes a failing row print its code in hex, as the table writes it.
  for (const Row& r : rows) EXPECT_EQ(UICheckHelpString(r.code), r.help) << std::hex << r.code;
  // A page built directly, without a sheet. A single message with no codes gets the new-model help
  // text, and index -1 gets empty text.
  CCheckModelPP page;
  page.m_messages.Append(CaeString("A"));
  EXPECT_EQ(page.HelpText(0),
            "The new model will be checked after it is created. \r\n(Select the OK button and "
            "re-enter this dialog.)")
      << "one message without codes";
  EXPECT_EQ(page.HelpText(-1), "");
  page.m_codes.Append(0xc000101a);
  EXPECT_EQ(page.MessageImage(0), 0);
  EXPECT_EQ(page.MessageImage(-1), 1);
}

// ---- options and modes ----

TEST_F(SubmitTest, TheOptionsPageOffersTheRequestsOfTheType) {
  // Each string has nine '0' or '1' characters, one per control in ids, in the same order.
  struct Row {
    AnlType type;
    // displacements, element forces, flux, applied loads, reaction forces, strain, strain energy,
    // stress, temperature: offered / checked
    const char* offered;
    const char* checked;
    bool temperatureShown;
  };
  // The same order as the Row comment, so character i of a row's strings belongs to ids[i].
  const int ids[] = {IDC_OUT_DISPLACEMENTS, IDC_OUT_ELEMENT_FORCES,  IDC_OUT_FLUX,
                     IDC_OUT_APPLIED_LOADS, IDC_OUT_REACTION_FORCES, IDC_OUT_STRAIN,
                     IDC_OUT_STRAIN_ENERGY, IDC_OUT_STRESS,          IDC_OUT_TEMPERATURE};
  const Row rows[] = {
      {AnlStress, "110111110", "100010010", false},
      {AnlVibration, "110011010", "100000010", false},
      {AnlBuckling, "110111010", "100000010", false},
      {AnlHeatTransfer, "001110001", "001010001", true},
  };
  // Traced for stress, offered is "110111110": everything but flux and temperature is enabled.
  // Checked is "100010010": displacements, reaction forces and stress start ticked.
  for (const Row& r : rows) {
    Model(r.type);
    // Captures r by reference. This is sound because the step runs inside this iteration's
    // UICmdAnalyze, while r still refers to the current row.
    Then([&](CWnd& sheet) {
      CPropertyPage& page = Show(sheet, 3);
      for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Enabled(page, ids[i]), r.offered[i] == '1') << r.type << " control " << ids[i];
        EXPECT_EQ(Checked(page, ids[i]), r.checked[i] == '1') << r.type << " control " << ids[i];
      }
      EXPECT_EQ(Visible(page, IDC_OUT_TEMP_CONVERGENCE), r.temperatureShown);
      // Vibration and buckling add a fifth page, for modes.
      EXPECT_EQ(SheetOf(sheet).GetPageCount(), r.type == AnlVibration || r.type == AnlBuckling ? 5 : 4);
    });
    Cancel();
    UICmdAnalyze();
  }
}

// Element forces, which the solver does not give for solid elements, and the applied loads of a
// heat transfer analysis, which have no values by node, are taken back as they are ticked, with
// the reason; the applied loads of a stress or buckling analysis are taken as asked.
TEST_F(SubmitTest, ElementForcesAndHeatAppliedLoadsAreRefusedWhereTheyAreTicked) {
  // A row with a refusal expects one new message box holding that text and the tick removed. A row
  // without one expects the tick kept.
  const struct {
    AnlType type;
    int box;
    unsigned bit;
    const char* refusal;  // null: the tick stays
  } rows[] = {
      {AnlStress, IDC_OUT_APPLIED_LOADS, kUIOutAppliedLoads, nullptr},
      {AnlBuckling, IDC_OUT_APPLIED_LOADS, kUIOutAppliedLoads, nullptr},
      {AnlStress, IDC_OUT_ELEMENT_FORCES, kUIOutElementForces,
       "Element forces are not among the solver's results: it gives no forces by element for solid elements."},
      {AnlBuckling, IDC_OUT_ELEMENT_FORCES, kUIOutElementForces, "Element forces are not among the solver's results"},
      {AnlHeatTransfer, IDC_OUT_APPLIED_LOADS, kUIOutAppliedLoads,
       "the heat fluxes and convection of a heat transfer analysis act on element faces and have no values by node."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << " box " << r.box);
    Model(r.type);
    // Starts with every bit set, so a refused row whose step never ran still fails the bit check
    // below.
    unsigned word = ~0u;
    Then([&](CWnd& sheet) {
      CPropertyPage& page = Show(sheet, 3);
      // Counted before the tick, so exactly one new box is allowed per refusal and none otherwise.
      const std::size_t before = driver.boxes().size();
      mfc::userCheck(page.m_hWnd, r.box, true);
      EXPECT_EQ(Checked(page, r.box), r.refusal == nullptr) << "a refused tick is taken back at once";
      ASSERT_EQ(driver.boxes().size(), before + (r.refusal ? 1 : 0));
      if (r.refusal) {
        EXPECT_NE(driver.boxes().back().text.find(r.refusal), std::string::npos);
      }
      // Leaving page 3 validates it. Reaching page 2 shows that the requests still ticked are
      // accepted.
      Show(sheet, 2);
      EXPECT_EQ(SheetOf(sheet).GetActiveIndex(), 2) << "the other requests leave the page";
      // Read after the page has validated, through the reference kept from Show.
      word = static_cast<CSubmitOutputPP&>(page).RequestWord();
    });
    Cancel();
    UICmdAnalyze();
    // The request bit stays only where the tick stayed.
    EXPECT_EQ((word & r.bit) != 0, r.refusal == nullptr);
  }
}

TEST_F(SubmitTest, NoOutputOrElementForcesAloneIsRefusedAndThePageStays) {
  Model(AnlStress);
  // First pass: unticking the three requests ticked by default leaves none. Second pass: element
  // forces are also ticked but refused, so again there is no request.
  for (const bool forcesOnly : {false, true}) {
    driver.boxes();
    Then([forcesOnly](CWnd& sheet) {
      CPropertyPage& page = Show(sheet, 3);
      for (int id : {IDC_OUT_DISPLACEMENTS, IDC_OUT_REACTION_FORCES, IDC_OUT_STRESS})
        mfc::userCheck(page.m_hWnd, id, false);
      // A request the solver cannot give is no request: the tick is taken back.
      if (forcesOnly) mfc::userCheck(page.m_hWnd, IDC_OUT_ELEMENT_FORCES, true);
      // OK asks the active options page to validate. Its refusal keeps the sheet open on page 3,
      // and the queued Cancel then closes it.
      mfc::userClick(sheet.m_hWnd, IDOK);
      EXPECT_EQ(SheetOf(sheet).GetActiveIndex(), 3) << "the page stays";
    });
    Cancel();
    UICmdAnalyze();
    EXPECT_TRUE(Boxed("The output options selected are invalid."));
    // Neither pass adds a job to the model.
    EXPECT_EQ(model->NumJobs(), 0);
  }
}

// The temperature convergence is a percentage: what is not one keeps the page and submits nothing.
TEST_F(SubmitTest, ATemperatureConvergenceThatIsNoPercentageIsRefused) {
  Model(AnlHeatTransfer);
  // Infinity, NaN, a huge value, a negative value and a value over 100 are all outside the
  // percentage range of 0 to 100, or not finite.
  for (const char* typed : {"inf", "nan", "1e308", "-1", "101"}) {
    SCOPED_TRACE(typed);
    const size_t boxes = driver.boxes().size();
    Then([typed](CWnd& sheet) {
      CPropertyPage& page = Show(sheet, 3);
      EXPECT_EQ(mfc::userSetText(page.m_hWnd, IDC_OUT_TEMP_CONVERGENCE, typed), "");
      mfc::userClick(sheet.m_hWnd, IDOK);
      EXPECT_EQ(SheetOf(sheet).GetActiveIndex(), 3) << "the page stays";
    });
    Cancel();
    UICmdAnalyze();
    // Each pass must add at least one box, so a box left from an earlier pass cannot satisfy the
    // check below.
    EXPECT_GT(driver.boxes().size(), boxes);
    EXPECT_TRUE(Boxed("Please enter a number between 0 and 100.")) << typed;
    EXPECT_EQ(model->NumJobs(), 0);
  }
}

// Returns -1 when there is no spin control with that id, so a missing control fails the comparison
// instead of being used.
int SpinPos(CWnd& page, int id) {
  auto* spin = static_cast<CSpinButtonCtrl*>(page.GetDlgItem(id));
  return spin ? spin->GetPos() : -1;
}

TEST_F(SubmitTest, TheModesPageFollowsTheTypeAndTheChoice) {
  Model(AnlVibration);
  Then([](CWnd& sheet) {
    // Page 4 is the modes page, which exists only for vibration and buckling.
    CPropertyPage& page = Show(sheet, 4);
    EXPECT_EQ(Text(page, IDC_MODES_GROUP), "Frequency Extraction Parameters");
    EXPECT_EQ(Text(page, IDC_MODES_COUNT), "3");
    EXPECT_EQ(SpinPos(page, IDC_MODES_COUNT_SPIN), 3) << "the spin stands where the count does";
    EXPECT_TRUE(Checked(page, IDC_MODES_LOWEST));
    EXPECT_TRUE(Visible(page, IDC_MODES_LOWER_UNIT));
    struct Choice {
      int radio;
      bool count, lower, upper;
    };
    // For each mode choice, which of the count, lower bound and upper bound fields it enables.
    const Choice choices[] = {{IDC_MODES_ALL_IN_RANGE, false, true, true},
                              {IDC_MODES_ABOVE, true, true, false},
                              {IDC_MODES_LOWEST_IN_RANGE, true, true, true},
                              {IDC_MODES_LOWEST, true, false, false}};
    for (const Choice& c : choices) {
      mfc::userCheck(page.m_hWnd, c.radio, true);
      EXPECT_EQ(Enabled(page, IDC_MODES_COUNT), c.count) << c.radio;
      EXPECT_EQ(Enabled(page, IDC_MODES_LOWER), c.lower) << c.radio;
      EXPECT_EQ(Enabled(page, IDC_MODES_UPPER), c.upper) << c.radio;
    }
    // A range whose upper bound is not above its lower one is refused; the page stays.
    mfc::userCheck(page.m_hWnd, IDC_MODES_ALL_IN_RANGE, true);
    // A lower bound of 100 with an upper bound of 10 is rejected when OK validates the page.
    mfc::userSetText(page.m_hWnd, IDC_MODES_LOWER, "100");
    mfc::userSetText(page.m_hWnd, IDC_MODES_UPPER, "10");
    mfc::userClick(sheet.m_hWnd, IDOK);
    EXPECT_EQ(SheetOf(sheet).GetActiveIndex(), 4);
  });
  Cancel();
  UICmdAnalyze();
  EXPECT_TRUE(Boxed("The upper bound must be above the lower bound."));

  // A second, buckling model becomes current. Its step runs under the second UICmdAnalyze.
  Model(AnlBuckling);
  Then([](CWnd& sheet) {
    CPropertyPage& page = Show(sheet, 4);
    EXPECT_EQ(Text(page, IDC_MODES_GROUP), "Load Factor Extraction Parameters");
    EXPECT_EQ(Text(page, IDC_MODES_ABOVE), "'n' &Modes Above Load Factor");
    EXPECT_EQ(Text(page, IDC_MODES_COUNT), "2");
    EXPECT_EQ(SpinPos(page, IDC_MODES_COUNT_SPIN), 2);
    EXPECT_FALSE(Visible(page, IDC_MODES_LOWER_UNIT)) << "load factors have no unit";
  });
  Cancel();
  UICmdAnalyze();
}

// ---- execution ----

std::time_t NoonOfTheTenthOfMarch() {
  // Zero-initialises the fields, then sets a local noon. tm_isdst = -1 lets mktime decide whether
  // daylight saving applies.
  std::tm noon{};
  noon.tm_year = 2026 - 1900;
  noon.tm_mon = 2;
  noon.tm_mday = 10;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  return std::mktime(&noon);
}

TEST_F(SubmitTest, TheExecutionPageRefusesWhatCannotBeWrittenAndWarnsOfAPastDay) {
  Model(AnlStress);
  // Fixes the page's idea of now, so the day field and the past-day check have a known reference.
  // TearDown removes the hook.
  UISetSubmitClock(&NoonOfTheTenthOfMarch);
  // A file inside a folder that does not exist, so the page cannot write it.
  const std::string unwritable = (dir / "no-such-folder" / "x.dat").string();
  Then([&](CWnd& sheet) {
    CPropertyPage& page = Show(sheet, 2);
    EXPECT_EQ(Text(page, IDC_EXEC_DAY), "10") << "now, from the page's clock";
    // Immediate execution is the page's starting mode; manual execution is what enables the file
    // field.
    EXPECT_FALSE(Enabled(page, IDC_EXEC_FILE)) << "immediate execution writes no file";
    mfc::userCheck(page.m_hWnd, IDC_EXEC_MANUAL, true);
    EXPECT_TRUE(Enabled(page, IDC_EXEC_FILE));
    EXPECT_FALSE(Enabled(page, IDC_EXEC_DAY));
    // The neutral file is refused, with the reason, while it is chosen: the input type and its
    // pattern come back.
    mfc::userSetText(page.m_hWnd, IDC_EXEC_FILE, (dir / "x.dat").string());
    mfc::userSelect(page.m_hWnd, IDC_EXEC_TYPE, "TLX/Harlune");
    EXPECT_TRUE(Boxed("A neutral file cannot be written: it is another solver's input, whose form is not published."));
    EXPECT_EQ(static_cast<CComboBox*>(page.GetDlgItem(IDC_EXEC_TYPE))->GetCurSel(), kUIDeckInput);
    EXPECT_EQ(Text(page, IDC_EXEC_FILE), "*.dat");
    // The bare pattern is refused as no file name, and the path in the missing folder as not
    // writable. Each attempt to leave for page 3 is rejected, so the page stays on 2.
    const std::string refusals[] = {"*.dat", unwritable};
    for (const std::string& name : refusals) {
      mfc::userSetText(page.m_hWnd, IDC_EXEC_FILE, name);
      Show(sheet, 3);
      EXPECT_EQ(SheetOf(sheet).GetActiveIndex(), 2) << name << " is refused, the page stays";
    }
    mfc::userCheck(page.m_hWnd, IDC_EXEC_DELAYED, true);
    mfc::userSetText(page.m_hWnd, IDC_EXEC_HOUR, "24");  // accepted although the spin stops at 23
    // With the fixed clock, day 9 lies before the clock's day, so the delayed time is in the past.
    // This is only printed, and the page still lets go.
    mfc::userSetText(page.m_hWnd, IDC_EXEC_DAY, "9");
    Show(sheet, 3);
    EXPECT_EQ(SheetOf(sheet).GetActiveIndex(), 3) << "a past day is only reported";
  });
  Cancel();
  UICmdAnalyze();
  // The boxes and printed lines are checked after the sheet has closed, against everything
  // recorded during it.
  EXPECT_TRUE(Boxed("Enter the name of the input file to write."));
  EXPECT_TRUE(Boxed("The input file cannot be written in that folder."));
  EXPECT_TRUE(Printed("\nDelayed execution date and time set for past history\n"));
  EXPECT_TRUE(Printed("Invalid Input"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.out"));
}

// ---- refusals before the sheet ----

TEST_F(SubmitTest, WithoutAModelOrWithAnUnknownTypeNoSheetOpensAndNothingIsSubmitted) {
  // Stays false unless a sheet opens, and in this test none should.
  bool opened = false;
  Then([&opened](CWnd& sheet) {
    opened = true;
    mfc::userClick(sheet.m_hWnd, IDCANCEL);
  });
  // No model exists yet, so the command refuses with a box and returns 0.
  EXPECT_EQ(UICmdAnalyze(), 0);
  EXPECT_TRUE(Boxed("An open model is required prior to issuing this command"));

  // An AnlType value the command does not support, as the printed message below shows; the command
  // stops before any sheet.
  Model(static_cast<AnlType>(7));
  EXPECT_EQ(UICmdAnalyze(), 0);
  EXPECT_TRUE(Printed("\nUnsupported analysis type, analysis not submitted\n"));
  EXPECT_FALSE(opened) << "no sheet";
  EXPECT_EQ(model->NumJobs(), 0);
  // The queued step never ran, so it is removed rather than left for a later command.
  driver.steps.clear();
}

// ---- submission ----

TEST_F(SubmitTest, ANeutralFileIsRefusedWithNothingWrittenAndTheCasesFreed) {
  Model(AnlStress);
  // The submission takes the cases and deletes them even when it refuses, as the IsEmpty check
  // shows.
  CaeList<AnlResltCase> cases;
  cases.Append(new AnlResltCase(CaeString("Case 1")));
  CaeString file((dir / "x.out").string().c_str());
  CaeFlags requests;
  requests.SetValue(kUIOutDisplacements);
  // The neutral deck type is refused here too, not only on the execution page, and nothing is
  // written.
  EXPECT_EQ(UISubmitAnalysis(model, file, kUIDeckNeutral, nullptr, cases, requests, nullptr, 0.1), 0);
  EXPECT_TRUE(cases.IsEmpty()) << "the cases are the submission's to delete";
  EXPECT_FALSE(std::filesystem::exists(dir / "x.out"));
  EXPECT_TRUE(Boxed("A neutral file cannot be written"));
  EXPECT_EQ(model->NumJobs(), 0);
}

TEST_F(SubmitTest, AdaptivityIsRefusedWhileResultsOfTheMeshExist) {
  Model(AnlStress);
  model->SetHAdaptivity(CaeOn);
  // A finished job gives the mesh results, which is what makes adaptivity refused.
  Job(model, "BracketJob1", AnlStatusDone);
  // Set so the check below shows that the refusal leaves the mesh's engine setting untouched.
  mesh->SetMeshEngine(4);
  CaeList<AnlResltCase> cases;
  cases.Append(new AnlResltCase(CaeString("Case 1")));
  CaeString none;
  CaeFlags requests;
  requests.SetValue(kUIOutStress);
  EXPECT_EQ(UISubmitAnalysis(model, none, kUIDeckInput, nullptr, cases, requests, nullptr, 0.1), 0);
  EXPECT_TRUE(Boxed("Results are associated with the mesh for this model."));
  EXPECT_EQ(mesh->GetMeshEngine(), 4);
  EXPECT_EQ(model->NumJobs(), 1) << "nothing submitted";
  EXPECT_TRUE(cases.IsEmpty());
}

// A real part: the sheet writes its deck exactly where the person asked, with the modes asked.
class SubmitDeckTest : public SubmitTest {
 protected:
  // The box's objects are cleared before the base teardown, while the explorer they live in still
  // exists.
  void TearDown() override {
    box.Clear();
    SubmitTest::TearDown();
  }
  // Builds a real meshed model with the fixture's restraint and load cases, and stores it as the
  // fixture's model.
  void Part(AnlType type) { model = box.Model(control, descriptors, type, fixed, loads); }
  uistest::SteelBox box;
};

TEST_F(SubmitDeckTest, ManualExecutionWritesExactlyTheChosenFileAndStartsNothing) {
  Part(AnlVibration);
  const std::filesystem::path deck = dir / "beam.dat";
  Then([&](CWnd& sheet) {
    CPropertyPage& exec = Show(sheet, 2);
    mfc::userCheck(exec.m_hWnd, IDC_EXEC_MANUAL, true);
    mfc::userSetText(exec.m_hWnd, IDC_EXEC_FILE, deck.string());
    CPropertyPage& modes = Show(sheet, 4);
    mfc::userCheck(modes.m_hWnd, IDC_MODES_LOWEST_IN_RANGE, true);
    mfc::userSetText(modes.m_hWnd, IDC_MODES_COUNT, "4");
    mfc::userSetText(modes.m_hWnd, IDC_MODES_LOWER, "10");
    mfc::userSetText(modes.m_hWnd, IDC_MODES_UPPER, "5000");
    mfc::userClick(sheet.m_hWnd, IDOK);
  });
  UICmdAnalyze();
  ASSERT_TRUE(std::filesystem::exists(deck));
  std::vector<std::string> files;
  // Lists the folder to show that the deck is the only file written, with no solver output beside
  // it.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"beam.dat"}) << "the deck alone, under its own name";
  const std::string text = kestrum::test::readFile(deck);
  EXPECT_NE(text.find("*FREQUENCY\n104,10,5000\n"), std::string::npos)
      << "choice 3 is method 1, the 4 lowest in range (of 104 the solver computes)";
  EXPECT_NE(text.find("*NODE FILE\nU\n*EL FILE\nS\n"), std::string::npos) << "the vibration defaults";
  ASSERT_EQ(model->NumJobs(), 1);
  // Manual execution records a job but leaves it new; the submitted job name is the one given to
  // that job.
  EXPECT_EQ(model->GetJob(0)->GetStatus(), AnlStatusNew) << "no solver started";
  EXPECT_EQ(UISubmittedJobName(), model->GetJob(0)->Name());
}

}  // namespace
