// The Symbol page and the symbol colour list: sizes shown and typed in host units and handed on
// in native ones, the scaled size against a reference in host units, the refusal of sizes and
// scales of 0 or less, the shared defaults, masks, titles and help.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "gui/dialogs/units/UISymbolPP.h"
#include "gui/optwizard/UIOptWizardKind.h"
#include "mfc/log.h"
#include "uis_fixture.h"

namespace {

// An inch is exactly 0.0254 m, so the expected native sizes are built from host inch values with
// it; for example, 2 in becomes 0.0508 m.
constexpr double kMetresPerInch = 0.0254;
using uistest::kNewtonsPerPoundForce;

// The native system of the add-in (metres, SI) with English host units while the object lives.
class EnglishHost {
 public:
  // Members are initialised in declaration order, so system_ is fully built before its address is
  // installed as the host system and the old host pointer is kept in previous_.
  EnglishHost()
      : system_(CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz),
        previous_(CaeUnitSystem::SetHostSystem(&system_)) {}
  // Putting the previous host system back in the destructor restores the units even when an
  // assertion ends the test early.
  ~EnglishHost() { CaeUnitSystem::SetHostSystem(previous_); }
  // A copy would point at the same previous_ and put it back a second time, so copying and
  // assignment are deleted.
  EnglishHost(const EnglishHost&) = delete;
  EnglishHost& operator=(const EnglishHost&) = delete;

 private:
  // The host system points at this object until the destructor runs, so it must live exactly as
  // long as the installation.
  CaeUnitSystem system_;
  CaeUnitSystem* previous_;
};

// The id must name a control on the page's template, because the pointer from GetDlgItem is used
// without a check.
bool PageEnabled(CWnd& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); }
// Reads the control's own WS_VISIBLE style bit instead of IsWindowVisible, so the answer does not
// depend on whether the sheet itself is on screen.
bool PageVisible(CWnd& page, int id) { return (page.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0; }

class SymbolPageTest : public uistest::FrameTest {
 protected:
  std::optional<ResourceSetter> productResources_;  // the product library for templates and texts
  void SetUp() override {
    FrameTest::SetUp();
    // This is built after FrameTest::SetUp because that step loads the resource library and
    // installs the driver that the product resources and dialogs rely on.
    productResources_.emplace(1);
    appControl_ = std::make_unique<CadAppControl>();  // unit names and the native system
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: the app control goes first, then the product
    // resources, then the base fixture.
    appControl_.reset();
    productResources_.reset();
    FrameTest::TearDown();
  }
  // Runs `page` alone in a sheet; `steps` act on the running sheet one after another.
  INT_PTR RunPage(CSymbolPP& page, std::vector<uistest::RecordingDriver::Step> steps) {
    // The caption "Sheet" is what the title test expects when a page leaves the sheet's caption
    // alone.
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&page);
    // Each step goes onto the fixture's driver, which runs one of them, in order, each time the
    // modal loop goes idle.
    for (auto& step : steps) driver.add(std::move(step));
    // Returns IDOK or IDCANCEL, depending on which button the last step pressed.
    return sheet.DoModal();
  }
  static std::string Text(CWnd& page, int id) {
    CString text;
    page.GetDlgItem(id)->GetWindowText(text);
    return static_cast<const char*>(text);
  }
  static void Type(CWnd& page, int id, const char* text) { page.GetDlgItem(id)->SetWindowText(text); }
  // Sends a BN_CLICKED command with no control handle, the way a sheet button such as OK, Cancel
  // or Help would be pressed.
  static void Press(CWnd& sheet, int id) { sheet.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

 private:
  std::unique_ptr<CadAppControl> appControl_;
};

TEST_F(SymbolPageTest, ColourListMapsComboIndicesToColourCodes) {
  const CSymbolColorList colors;
  const char* const names[] = {"Red",     "Yellow", "Green", "Light Blue", "Blue",
                               "Magenta", "Black",  "Gray",  "Light Gray"};
  ASSERT_EQ(colors.GetCount(), 9);
  // A colour code is its index plus one; for example, index 4, "Blue", has code 5.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(colors.GetText(i), names[i]);
    EXPECT_EQ(colors.CodeAtIndex(i), i + 1);
    EXPECT_EQ(colors.IndexOfCode(i + 1), i);
  }
  // Indexes outside 0–8 give empty text and the code -1.
  for (int index : {-1, 9, 100}) {
    EXPECT_EQ(colors.GetText(index), "");
    EXPECT_EQ(colors.CodeAtIndex(index), -1);
  }
  for (int code : {0, 10, -3}) EXPECT_EQ(colors.IndexOfCode(code), -1);

  CSymbolPP page;
  // SetColor stores the combo index (code 4 gives index 3), and GetColor adds one to give the code
  // back.
  page.SetColor(4);
  EXPECT_EQ(page.m_nColor, 3);
  EXPECT_EQ(page.GetColor(), 4);
  page.SetColor(12);  // outside 1-9: no selection
  EXPECT_EQ(page.m_nColor, -1);
  EXPECT_EQ(page.GetColor(), -1);
}

TEST_F(SymbolPageTest, ComboShowsTheColoursWithTheSetOneSelectedAndOkReadsTheChoice) {
  CSymbolPP page;
  // Code 6 selects index 5, which is "Magenta".
  page.SetColor(6);
  std::vector<std::string> entries;
  std::string selected;
  EXPECT_EQ(RunPage(page, {[&](CWnd& sheet) {
                      auto* combo = static_cast<CComboBox*>(page.GetDlgItem(IDC_SYMBOL_COLOR));
                      for (int i = 0; i < combo->GetCount(); ++i) {
                        CString text;
                        combo->GetLBText(i, text);
                        entries.emplace_back(static_cast<const char*>(text));
                      }
                      CString text;
                      combo->GetLBText(combo->GetCurSel(), text);
                      selected = static_cast<const char*>(text);
                      // Index 8 is "Light Gray", code 9, which pressing OK should read back
                      // through GetColor.
                      combo->SetCurSel(8);
                      Press(sheet, IDOK);
                    }}),
            IDOK);
  EXPECT_EQ(entries.size(), 9u);
  EXPECT_EQ(selected, "Magenta");
  EXPECT_EQ(page.GetColor(), 9);
}

// Sizes cross the page in native metres and are shown in the host's inches; a scaled size is a
// reference (here a force, shown in lbf) per inch of symbol.
TEST_F(SymbolPageTest, SizesAreShownInHostUnitsAndHandedOnNative) {
  EnglishHost english;
  // 10 lbf expressed in newtons, the native unit of the reference.
  const double referenceNewtons = 10 * kNewtonsPerPoundForce;  // 10 lbf
  const struct {
    const char* name;
    int mode;
    double nativeIn;   // handed to the page
    double shown;      // the page shows
    double typed;      // then the user types
    double nativeOut;  // the page hands back
  } cases[] = {
      {"fixed 2 in", CSymbolPP::kFixed, 2 * kMetresPerInch, 2.0, 3.0, 3 * kMetresPerInch},
      // 10 lbf per 5 in shows a scale of 2 lbf/in; a scale of 4 gives 10 / 4 = 2.5 in.
      {"scaled 5 in", CSymbolPP::kScaled, 5 * kMetresPerInch, 2.0, 4.0, 2.5 * kMetresPerInch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CSymbolPP page;
    page.m_nRefUnitType = CaeUtForce;
    // The components 6 and 8 lbf give a length of sqrt(36 + 64) = 10 lbf, so the page has to use
    // the vector's length and not a single component.
    page.m_refVector = CaeVector(0, referenceNewtons * 0.6, referenceNewtons * 0.8);  // length 10 lbf
    page.m_nSizeMode = c.mode;
    // In Fixed mode 0.0508 m is shown as 2 in; in Scaled mode 0.127 m is 5 in, and 10 lbf / 5 in
    // shows a scale of 2.
    page.SetSymbolSize(c.nativeIn);
    EXPECT_NEAR(page.m_dSize, c.shown, 1e-12);
    EXPECT_NEAR(page.GetSymbolSize(), c.nativeIn, 1e-15);  // the same size back
    std::string shownText;
    // Only the values 3 and 4 occur in the cases, so the typed text is picked by comparing against
    // 3.0.
    const char* typed = c.typed == 3.0 ? "3" : "4";
    EXPECT_EQ(RunPage(page, {[&](CWnd& sheet) {
                        shownText = Text(page, IDC_SYMBOL_SIZE);
                        Type(page, IDC_SYMBOL_SIZE, typed);
                        Press(sheet, IDOK);
                      }}),
              IDOK);
    // Both cases show "2": the fixed case shows 2 in, and the scaled case shows 2 lbf/in.
    EXPECT_EQ(shownText, "2");
    // Typing 3 in Fixed mode gives 3 in = 0.0762 m; typing 4 in Scaled mode gives 10 / 4 = 2.5 in
    // = 0.0635 m.
    EXPECT_NEAR(page.GetSymbolSize(), c.nativeOut, 1e-15);
  }
}

TEST_F(SymbolPageTest, FixedSizeInNativeHostUnitsIsTheTypedNumber) {
  CSymbolPP page;  // host = native (metres)
  // With the host system equal to the native one, no conversion takes place, so the number is
  // stored and returned unchanged.
  page.SetSymbolSize(0.125);
  EXPECT_EQ(page.m_dSize, 0.125);
  EXPECT_EQ(page.GetSymbolSize(), 0.125);
}

TEST_F(SymbolPageTest, SizesAndScalesOfZeroOrLessAreRefusedAndThePageStays) {
  EnglishHost english;
  const struct {
    const char* typed;
    int mode;
    const char* message;  // "" for the platform's own number message
  } cases[] = {
      {"0", CSymbolPP::kFixed, "The symbol size must be greater than 0."},
      {"-2", CSymbolPP::kFixed, "The symbol size must be greater than 0."},
      {"0", CSymbolPP::kScaled, "The symbol scale must be greater than 0."},
      {"-0.5", CSymbolPP::kScaled, "The symbol scale must be greater than 0."},
      {"big", CSymbolPP::kFixed, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    CSymbolPP page;
    page.m_nRefUnitType = CaeUtForce;
    // The reference is 1 lbf along x, so the later scale of 0.5 lbf/in gives 1 / 0.5 = 2 in.
    page.m_refVector = CaeVector(kNewtonsPerPoundForce, 0, 0);
    page.m_nSizeMode = c.mode;
    // Starting from a valid 2.0 means that any failure to refuse shows up in the final size.
    page.m_dSize = 2.0;
    // The driver keeps every box for the whole test, so each case counts only the boxes added
    // after this point.
    const size_t boxesBefore = driver.boxes().size();
    bool stayed = false;
    const INT_PTR result = RunPage(page, {[&](CWnd& sheet) {
                                     Type(page, IDC_SYMBOL_SIZE, c.typed);
                                     Press(sheet, IDOK);
                                     // If the sheet still has a window after OK, the page refused
                                     // to close.
                                     stayed = sheet.m_hWnd != nullptr;
                                     // 0.5 is valid in both modes, so this second OK closes the
                                     // sheet and ends the step.
                                     Type(page, IDC_SYMBOL_SIZE, "0.5");
                                     Press(sheet, IDOK);
                                   }});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(stayed);
    // Each refused value produces exactly one message.
    ASSERT_EQ(driver.boxes().size(), boxesBefore + 1);
    // The case with "big" is answered by the platform's own number message, whose text is not
    // checked.
    if (*c.message) {
      EXPECT_EQ(driver.boxes().back().text, c.message);
    }
    // In Fixed mode, 0.5 in is 0.0127 m; in Scaled mode, 1 lbf at 0.5 lbf/in is 2 in, which is
    // 0.0508 m.
    const double expected = c.mode == CSymbolPP::kFixed ? 0.5 * kMetresPerInch : 2 * kMetresPerInch;  // 1 lbf / 0.5
    EXPECT_NEAR(page.GetSymbolSize(), expected, 1e-15);
  }

  // Sizes of 0 or less handed in leave the shown value alone.
  CSymbolPP page;
  page.m_dSize = 3.0;
  // SetSymbolSize ignores sizes of 0 or less, so 3.0 stays as a marker.
  for (double size : {0.0, -1.0}) {
    page.SetSymbolSize(size);
    EXPECT_EQ(page.m_dSize, 3.0);
  }
  page.m_nSizeMode = CSymbolPP::kScaled;  // with no reference a scale would be 0
  // With m_refVector left at zero, converting 0.1 m to a scale would give 0, so that value is
  // refused as well.
  page.SetSymbolSize(0.1);
  EXPECT_EQ(page.m_dSize, 3.0);
}

TEST_F(SymbolPageTest, DefaultsAreSharedAndScaledOnlyWhereAllowed) {
  CSymbolPP first;
  first.m_dSize = 7.5;
  first.m_nSizeMode = CSymbolPP::kScaled;
  // StoreDefaults writes to the shared defaults that UISymbolDefaults exposes, and pages created
  // later read them through LoadDefaults.
  first.StoreDefaults();

  CSymbolPP next;
  // A fresh page copies both the size and the mode from the shared defaults.
  next.LoadDefaults();
  EXPECT_EQ(next.m_dSize, 7.5);
  EXPECT_EQ(next.m_nSizeMode, CSymbolPP::kScaled);

  // A page that forbids scaling leaves the mode alone, and initialisation forces Fixed.
  CSymbolPP fixedOnly;
  fixedOnly.m_bScaledAllowed = FALSE;
  fixedOnly.m_nSizeMode = CSymbolPP::kScaled;
  // Only the size is checked here; the page is initialised next with the mode still set to
  // kScaled.
  fixedOnly.LoadDefaults();
  EXPECT_EQ(fixedOnly.m_dSize, 7.5);
  bool scaledEnabled = true;
  EXPECT_EQ(RunPage(fixedOnly, {[&](CWnd& sheet) {
                      scaledEnabled = PageEnabled(fixedOnly, IDC_SYMBOL_SCALED);
                      Press(sheet, IDOK);
                    }}),
            IDOK);
  // On a page that does not allow scaling, the Scaled radio button is disabled.
  EXPECT_FALSE(scaledEnabled);
  EXPECT_EQ(fixedOnly.m_nSizeMode, CSymbolPP::kFixed);
  // With the host system equal to the native one and the mode forced to Fixed, 7.5 comes back
  // unchanged.
  EXPECT_EQ(fixedOnly.GetSymbolSize(), 7.5);

  // A refused value never becomes a default; the reset hook restores 1.0 and Fixed.
  CSymbolPP bad;
  bad.m_dSize = -1.0;
  // The value -1.0 is refused, so the shared size keeps the earlier 7.5.
  bad.StoreDefaults();
  EXPECT_EQ(UISymbolDefaults().size, 7.5);
  // The shared defaults stay set across pages until this reset.
  UIResetSymbolDefaults();
  EXPECT_EQ(UISymbolDefaults().size, 1.0);
  EXPECT_EQ(UISymbolDefaults().sizeMode, CSymbolPP::kFixed);
}

TEST_F(SymbolPageTest, UnitLabelFollowsTheModeAndTheNumberKeepsItsText) {
  EnglishHost english;
  CSymbolPP page;
  page.m_nRefUnitType = CaeUtForce;
  // Any force reference is enough here, because only the unit label and the text of the number are
  // checked.
  page.m_refVector = CaeVector(1, 0, 0);
  std::string fixedLabel, scaledLabel, sizeAfter;
  EXPECT_EQ(RunPage(page, {[&](CWnd& sheet) {
                      fixedLabel = Text(page, IDC_SYMBOL_UNITS);
                      Type(page, IDC_SYMBOL_SIZE, "6");
                      // Passes the radio button's handle as lParam, as a real click would, so the
                      // page's own handler switches the mode and relabels the units.
                      page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SYMBOL_SCALED, BN_CLICKED),
                                       reinterpret_cast<LPARAM>(page.GetDlgItem(IDC_SYMBOL_SCALED)->m_hWnd));
                      scaledLabel = Text(page, IDC_SYMBOL_UNITS);
                      sizeAfter = Text(page, IDC_SYMBOL_SIZE);
                      Press(sheet, IDCANCEL);
                    }}),
            IDCANCEL);
  // In Fixed mode the label is the host's length unit.
  EXPECT_EQ(fixedLabel, "in");
  // In Scaled mode the label is the reference unit per host length.
  EXPECT_EQ(scaledLabel, "lbf/in");
  // Switching the mode keeps the typed text as it is and does not convert the number.
  EXPECT_EQ(sizeAfter, "6");
}

TEST_F(SymbolPageTest, MasksHideOrDisableTheColourAndSizeControls) {
  const int sizeControls[] = {IDC_SYMBOL_FIXED, IDC_SYMBOL_SCALED, IDC_SYMBOL_SIZE, IDC_SYMBOL_UNITS};
  const struct {
    // In the cases, mask bit 1 covers the colour combo and bit 2 covers the four size controls;
    // for example, a show mask of 2 hides the colour combo and shows the size controls.
    int enable, show;
    bool colorEnabled, colorShown, sizeEnabled, sizeShown;
  } cases[] = {
      {3, 3, true, true, true, true},   {0, 3, false, true, false, true}, {1, 3, true, true, false, true},
      {3, 0, true, false, true, false}, {3, 2, true, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.enable) + " " + std::to_string(c.show));
    CSymbolPP page;
    page.m_nEnableMask = c.enable;
    page.m_nShowMask = c.show;
    // Each step cancels the sheet, so the result of RunPage is not checked.
    RunPage(page, {[&](CWnd& sheet) {
              EXPECT_EQ(PageEnabled(page, IDC_SYMBOL_COLOR), c.colorEnabled);
              EXPECT_EQ(PageVisible(page, IDC_SYMBOL_COLOR), c.colorShown);
              for (int id : sizeControls) {
                EXPECT_EQ(PageEnabled(page, id), c.sizeEnabled) << id;
                EXPECT_EQ(PageVisible(page, id), c.sizeShown) << id;
              }
              Press(sheet, IDCANCEL);
            }});
  }
}

TEST_F(SymbolPageTest, DesignTemplateTitleAndHelpFollowTheOptimisationKind) {
  const struct {
    UINT templateId;
    int kind;
    DWORD_PTR help;
    const char* title;  // null: the sheet's own caption stays
  } cases[] = {
      {IDD_SYMBOL_ATTRIBUTE, 0, 0x20167, nullptr},
      {IDD_SYMBOL_MATE_REL, 0, 0x20167, nullptr},
      {IDD_SYMBOL_MESH, 1, 0x20168, nullptr},
      {IDD_SYMBOL_DESIGN, 0, 0x20356, "Design Constraint Symbol"},
      {IDD_SYMBOL_DESIGN, 1, 0x8000001B, "Concept Control Symbol"},
      {IDD_SYMBOL_DESIGN, 2, 0x20356, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.templateId) + " kind " + std::to_string(c.kind));
    // The kind is set before the page is built and queried, because the help context is read right
    // after construction.
    UISetOptWizardKind(c.kind);
    CSymbolPP page(c.templateId);
    EXPECT_EQ(page.HelpContext(), c.help);
    std::string title;
    // The log is cleared so that only the WinHelp lines of this case are searched.
    mfc::clearLog();
    RunPage(page, {[&](CWnd& sheet) {
              CString text;
              sheet.GetWindowText(text);
              title = static_cast<const char*>(text);
              Press(sheet, IDHELP);
              Press(sheet, IDCANCEL);
            }});
    EXPECT_EQ(title, c.title ? c.title : "Sheet");
    char expected[64];
    // The help context is printed with %llx after a cast to unsigned long long, so a value such as
    // 0x8000001B is formatted in full.
    std::snprintf(expected, sizeof expected, " command 1 data 0x%llx", static_cast<unsigned long long>(c.help));
    bool helped = false;
    // A line counts only if it starts with "WinHelp " and carries this case's command and data.
    for (const std::string& line : mfc::logLines())
      if (line.find("WinHelp ") == 0 && line.find(expected) != std::string::npos) helped = true;
    EXPECT_TRUE(helped) << expected;
  }
  // The kind outlives the wizard that set it, until the add-in's state is reset.
  UISetOptWizardKind(1);
  EXPECT_EQ(UIGetOptWizardKind(), 1);
  UIResetOptWizardKind();
  EXPECT_EQ(UIGetOptWizardKind(), 0);
}

}  // namespace
