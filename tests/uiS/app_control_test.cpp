/*
 * Tests the CAD application control. One part is the engine message routine, which sends each
 * level to a message box or to the command line, and consistency checks, which show a box and then
 * raise. Another is CadAppControl itself: constructing it installs the unit name table, native
 * unit system, interrupt, progress function and results state, and destroying it removes each
 * again. The remaining tests cover where the material library is taken from, ampersand stripping,
 * nested wait cursors and the queries on the current analysis control. Most tests create a
 * RecordingCad, which collects command-line prints, and read the message boxes the fixture's
 * driver captured.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "amg/CaeConfig.h"
#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeProgress.h"
#include "cadInterface/CadAppControl.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttCodes.h"
#include "gui/utils/UIProgressDlg.h"
#include "test_env.h"
#include "uis_fixture.h"

namespace {

using uistest::FrameTest;
using uistest::RecordingCad;

class AppControlTest : public FrameTest {};

// One routing row: the message box type expected, or none, and the command-line text expected, or
// none.
struct RoutineCase {
  int level;
  const char* text;
  std::optional<UINT> boxType;         // the box shown, if any
  std::optional<std::string> printed;  // the command-line text, if any
};

TEST_F(AppControlTest, MessageRoutineSendsEachLevelWhereItBelongs) {
  // By these rows, level 2 shows a hand-icon box and level 1 an exclamation box, while levels 0
  // and 3 print instead. Empty text at level 1 or 2 shows and prints nothing, yet at level 0 it
  // still prints an empty line.
  const RoutineCase cases[] = {
      {2, "Broken", MB_ICONHAND | MB_TASKMODAL, std::nullopt},
      {1, "Careful", MB_ICONEXCLAMATION | MB_TASKMODAL, std::nullopt},
      {0, "Note", std::nullopt, "Note"},
      {3, "Trace", std::nullopt, "Trace"},
      {0, "", std::nullopt, ""},  // empty texts still reach the command line
      {1, "", std::nullopt, std::nullopt},
      {2, "", std::nullopt, std::nullopt},
  };
  // No CadAppControl is made here: the routine is called directly, so only the routine's own
  // routing is under test.
  RecordingCad cad;
  for (const RoutineCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " text '" << c.text << "'");
    // Boxes pile up across rows, so each row counts from what was there before it.
    const std::size_t boxesBefore = driver.boxes().size();
    // Prints are cleared per row so that each row checks only its own output.
    cad.printed.clear();
    CadEngineMessageRoutine(c.level, c.text);
    if (c.boxType) {
      ASSERT_EQ(driver.boxes().size(), boxesBefore + 1);
      const mfc::MessageBoxRequest& box = driver.boxes().back();
      EXPECT_EQ(box.text, c.text);
      EXPECT_EQ(box.caption, "Kestrum Inside");
      EXPECT_EQ(box.type, *c.boxType);
      // The box has no owner window.
      EXPECT_EQ(box.owner, nullptr);
    } else {
      EXPECT_EQ(driver.boxes().size(), boxesBefore);
    }
    if (c.printed) {
      ASSERT_EQ(cad.printed.size(), 1u);
      EXPECT_EQ(cad.printed[0], *c.printed);
    } else {
      EXPECT_TRUE(cad.printed.empty());
    }
  }
}

// With a CadAppControl alive, the consistency-check macro shows a task-modal hand box naming the
// file and line, then throws CaeExcept.
TEST_F(AppControlTest, ConsistencyCheckShowsTheLibraryTextAndRaises) {
  CadAppControl control;
  int line = 0;
  try {
    // __LINE__ + 1 is the line of the macro below, which the expected box text names.
    line = __LINE__ + 1;
    CAE_GENERAL_ERROR();
  } catch (const CaeExcept&) {
    ASSERT_EQ(driver.boxes().size(), 1u);
    const std::string expected = std::string("General Error in ") + __FILE__ + " at line " + std::to_string(line);
    EXPECT_EQ(driver.boxes()[0].text, expected);
    EXPECT_EQ(driver.boxes()[0].type, UINT(MB_ICONHAND | MB_TASKMODAL));
    // Returning from the handler is the passing path; reaching FAIL means nothing was thrown.
    return;
  }
  FAIL() << "a consistency check must raise";
}

// Messages raised through CaeMsgCall reach the routine by level. The texts are filled in from the
// engine's message table with the given arguments: level 0 prints and level 1 shows an exclamation
// box.
TEST_F(AppControlTest, EngineMessagesReachTheRoutineByLevel) {
  CadAppControl control;
  RecordingCad cad;
  CaeMsgCall::Message(0, 0xc0000fc1, {CaeString("3")});
  ASSERT_EQ(cad.printed.size(), 1u);
  EXPECT_EQ(cad.printed[0], "Performing Analysis Iteration 3");
  CaeMsgCall::Message(1, 0xc0000fbc, {CaeString("boom")});
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes()[0].text, "TLX Unhandled Exception: boom ");
  EXPECT_EQ(driver.boxes()[0].type, UINT(MB_ICONEXCLAMATION | MB_TASKMODAL));
  EXPECT_FALSE(CaeMsgCall::IsMsgLevelSet(4));
}

// Construction registers the control as the current application control. It installs its unit name
// table, whose ids are spot-checked below, and makes its native system current with metre and
// radian. It also sets an interrupt, UIProgressControl as the progress function, and a results
// state with an interface.
TEST_F(AppControlTest, ConstructionInstallsTablesAndHooks) {
  CadAppControl control;
  EXPECT_EQ(CadGetAppControl(), &control);
  CaeUnitStrTable* names = CaeUnitStrTable::GetCurrent();
  ASSERT_EQ(names, control.UnitNames());
  const struct {
    int unit;
    const char* longName;
    const char* shortName;
  } units[] = {{0, "meter", "m"},      {7, "revolution", "rev"}, {8, "kelvin", "K"}, {16, "kilogram-force", "kgf"},
               {17, "kilogram", "kg"}, {31, "rev/min", "rpm"}};
  for (const auto& unit : units) {
    EXPECT_EQ(names->IdToLongString(unit.unit), unit.longName) << unit.unit;
    EXPECT_EQ(names->IdToShortString(unit.unit), unit.shortName) << unit.unit;
  }
  EXPECT_EQ(CaeUnitSystem::GetNativeSystem(), control.NativeSystem());
  EXPECT_EQ(CaeUnitSystem::GetNativeUnit(CaeUtLength), CaeMeter);
  EXPECT_EQ(CaeUnitSystem::GetNativeUnit(CaeUtAngle), CaeRadian);
  EXPECT_NE(CaeInterupt::GetCurrent(), nullptr);
  EXPECT_EQ(CaeProgress::GetProgressControl()->GetControlFunction(), &UIProgressControl);
  ASSERT_NE(FerState::GetState(), nullptr);
  EXPECT_NE(FerState::GetState()->GetInterface(), nullptr);
  const int vertexForce = ToAttType(AttCode::VertexForce);
  ASSERT_NE(control.FindLbcDescript(vertexForce), nullptr);
  EXPECT_EQ(control.FindLbcDescript(vertexForce)->type, vertexForce);
  // A code with no load or boundary condition descriptor yields nullptr, not a default descriptor.
  EXPECT_EQ(control.FindLbcDescript(26), nullptr) << "26 is no condition code";
}

TEST_F(AppControlTest, DestructionLeavesNoHookBehind) {
  { CadAppControl control; }
  EXPECT_EQ(CadGetAppControl(), nullptr);
  EXPECT_EQ(CaeInterupt::GetCurrent(), nullptr);
  EXPECT_EQ(FerState::GetState(), nullptr);
  EXPECT_EQ(CaeUnitStrTable::GetCurrent(), nullptr);
  EXPECT_EQ(CaeUnitSystem::GetNativeSystem(), nullptr);
  EXPECT_EQ(CaeProgress::GetProgressControl()->GetControlFunction(), nullptr);
  EXPECT_EQ(CaeMsgTxt::GetOverrideMsgRtn(), nullptr);
  // With the routine gone an error no longer reaches a box.
  EXPECT_THROW(CaeMsgCall::Message(2, kCaeMsgGeneralError, {CaeString("f"), CaeString("1")}), CaeExcept);
  EXPECT_TRUE(driver.boxes().empty());
}

// The control is made on the heap so the results interface can be removed before the destructor
// runs. The destructor then reports the missing interface in a General Error box without throwing,
// and still clears the interrupt.
TEST_F(AppControlTest, MissingResultsStateIsReportedWithoutEndingTheUnload) {
  auto* control = new CadAppControl();
  delete FerState::GetState()->GetInterface();
  FerState::GetState()->SetInterface(nullptr);
  delete control;  // must not raise out of the destructor
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_NE(driver.boxes()[0].text.find("General Error in "), std::string::npos);
  EXPECT_EQ(CaeInterupt::GetCurrent(), nullptr);
  // The test frees the results state itself in this case.
  delete FerState::GetState();
}

// The "Root Directory" value at level 1 is replaced by a temporary directory and restored at the
// end. The fallback library is that root plus "\\zq_fea.mat".
TEST_F(AppControlTest, MaterialLibraryLocationPrefersTheControllerThenAnExistingConfiguredFile) {
  RecordingCad cad;
  kestrum::test::TempDir dir;
  const CaeString savedRoot = CaeConfig::GetValue("Root Directory", 1).value_or("");
  CaeConfig::SetValue("Root Directory", dir.path().string().c_str(), 1);
  const CaeString fallback = CaeString(dir.path().string()) + "\\zq_fea.mat";
  CaeString path;

  // A configured path at level 0 whose file does not exist is not used: the fallback is returned,
  // and MissingMaterialLibrary names the configured path.
  CaeConfig::SetValue("MatLibLoc", (dir / "missing.mat").string().c_str(), 0);
  EXPECT_EQ(cad.MaterialLibraryLocation(path), fallback);                              // configured file missing
  EXPECT_EQ(cad.MissingMaterialLibrary(), CaeString((dir / "missing.mat").string()));  // another in use

  // Once the file exists, the configured path is used and nothing is reported missing.
  std::ofstream(dir / "mine.mat") << "x";
  CaeConfig::SetValue("MatLibLoc", (dir / "mine.mat").string().c_str(), 0);
  EXPECT_EQ(cad.MaterialLibraryLocation(path), CaeString((dir / "mine.mat").string()));
  EXPECT_EQ(cad.MissingMaterialLibrary(), "");

  // With a controller present its default path takes precedence over the configured file.
  CadAppControl control;
  EXPECT_EQ(cad.MaterialLibraryLocation(path), fallback);  // the controller's default wins
  // Setting a location updates the controller's path and the level-0 configuration value together.
  cad.SetMaterialLibraryLocation("D:\\lib\\other.mat");
  EXPECT_EQ(control.MaterialLibraryPath(), "D:\\lib\\other.mat");
  EXPECT_EQ(cad.MaterialLibraryLocation(path), "D:\\lib\\other.mat");
  EXPECT_EQ(CaeConfig::GetValue("MatLibLoc", 0).value_or(""), "D:\\lib\\other.mat");
  EXPECT_EQ(cad.MissingMaterialLibrary(), "");  // missing, but the library in use: opening it says so
  CaeConfig::SetValue("Root Directory", savedRoot, 1);
}

// Only the first ampersand is removed, and its index is returned. For example "Sa&ve && Exit"
// loses the one at index 2 and keeps the later pair, and a trailing one at index 3 is removed too.
// Text with no ampersand stays unchanged and gives -1.
TEST(StripAmpersand, RemovesOnlyTheFirstAndTellsWhere) {
  const struct {
    const char* in;
    const char* out;
    int position;
  } cases[] = {{"&File", "File", 0},
               {"Sa&ve && Exit", "Save && Exit", 2},
               {"Plain", "Plain", -1},
               {"", "", -1},
               {"End&", "End", 3}};
  for (const auto& c : cases) {
    CString text(c.in);
    EXPECT_EQ(CadStripAmpersand(text), c.position) << c.in;
    EXPECT_STREQ(static_cast<const char*>(text), c.out) << c.in;
  }
}

// Each CadWaitCursor raises the application's wait-cursor depth by one for its lifetime, so nested
// ones stack and unwind in reverse.
TEST_F(AppControlTest, WaitCursorsNest) {
  const int before = AfxGetApp()->waitCursorDepth();
  {
    CadWaitCursor outer;
    {
      CadWaitCursor inner;
      EXPECT_EQ(AfxGetApp()->waitCursorDepth(), before + 2);
    }
    EXPECT_EQ(AfxGetApp()->waitCursorDepth(), before + 1);
  }
  EXPECT_EQ(AfxGetApp()->waitCursorDepth(), before);
}

// The queries read whatever AnlControl is current. With none they give nullptr, false and 0, and a
// current control without a model still counts as no model.
TEST_F(AppControlTest, CurrentObjectQueriesFollowTheCurrentControl) {
  EXPECT_EQ(CadCurrentAnlControl(), nullptr);
  EXPECT_FALSE(CadHasCurrentModel());
  EXPECT_EQ(CadCountResultSets(), 0);
  AnlControl control("part");
  control.SetCurrent();
  EXPECT_FALSE(CadHasCurrentModel());
  AnlModel* model = control.NewAnlModel("M", AnlType{});
  control.SetCurrentAnlModel(model);
  model->NewResultSet("a");
  model->NewResultSet("b");
  model->NewResultSet("c");
  // Deleting "b" leaves two result sets, which is what the count reports.
  model->DeleteResultSet("b");
  EXPECT_TRUE(CadHasCurrentModel());
  EXPECT_EQ(CadCountResultSets(), 2);
  EXPECT_FALSE(CadHasCurrentResultSet());
  control.SetCurrentResultSet(model->FindResultSet("a"));
  EXPECT_TRUE(CadHasCurrentResultSet());
  EXPECT_FALSE(CadHasCurrentLoadCase());
  control.SetCurrentLoadCase(control.NewLoadCase("LS"));
  EXPECT_TRUE(CadHasCurrentLoadCase());
  // Only a load case was made current, so the restraint case query stays false.
  EXPECT_FALSE(CadHasCurrentRestraintCase());
}

}  // namespace
