/*
 * Unit tests for the CAD document helpers. They cover rounding, parsing and formatting numbers,
 * the name rules, the condition type names taken from the string table, coordinate systems built
 * from a kind name, the check that an output file can be written, and default names that avoid
 * names already taken. The tests read the CAD's settings from a RuleCad and its message boxes from
 * the fixture's driver. Each expectation describes the behaviour the helpers must keep.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "amg/CaeCoordSys.h"
#include "amg/CaeTransform.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/UIDefaultNames.h"
#include "fea/AttCodes.h"
#include "mfc/ddx.h"
#include "mfc/wnd.h"
#include "uis_fixture.h"

namespace {

using uistest::FrameTest;
using uistest::RecordingCad;

// A CAD whose name rule, name limit and user coordinate system a test chooses.
class RuleCad : public RecordingCad {
 public:
  int MaxNameLength() override { return limit; }
  bool AcceptsFreeNames() override { return freeNames; }
  void GetUcsTransform(CaeTransform& transform) override { transform = ucs; }

  // The CAD name limit in characters; 255 unless a test lowers it, as
  // DefaultNamesKeepWithinTheNameLimit does to 20.
  int limit = 255;
  // False asks for the strict rule of letters, digits and underscores; true allows any character a
  // file name can hold.
  bool freeNames = false;
  // Left default-constructed unless a test sets it, so it compares equal to CaeTransform() at the
  // end of CoordinateSystemsByKindName.
  CaeTransform ucs;
};

// ---- numbers ----

struct RoundCase {
  // Each case gives the input, the significant digits asked for, the value expected after rounding
  // in place, and the decimal count expected as the return.
  const char* name;
  double value;
  int digits;
  double rounded;
  int decimals;
};

TEST(CadNumbers, RoundToDigitsKeepsTheAskedDigits) {
  // Worked case: 0.012345 rounded to 3 significant digits becomes 0.0123, which needs 4 decimals.
  // 654.3 rounded to 1 digit becomes 650 and needs none, so the answer is 0 and not negative.
  const RoundCase cases[] = {
      {"small fraction", 0.012345, 3, 0.0123, 4},
      {"negative small fraction", -0.012345, 3, -0.0123, 4},
      {"hundreds to one digit", 654.3, 1, 650.0, 0},
      {"rounds half up", 0.125, 2, 0.13, 2},
      {"units", 2.5, 3, 2.5, 3},
      {"zero keeps digits", 0.0, 3, 0.0, 3},
      {"tens of thousands", 12345.678, 3, 12350.0, 0},
      // Scaled magnitudes beyond a 32-bit integer part.
      {"ten digits kept", 9876543210.0, 9, 9876543210.0, 0},
      {"decimals of billions", 3000000000.4, 12, 3000000000.4, 3},
      {"negative with decimals", -1099511627776.7, 15, -1099511627776.7, 3},
      {"quadrillions to ten digits", 4321098765432109.0, 10, 4321098765400000.0, 0},
      // The scale for the smallest values is beyond double's range.
      {"subnormal", 1e-310, 3, 1e-310, 313},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    double value = c.value;
    // The call rounds `value` in place, so the copy keeps the case's input unchanged for the
    // trace.
    EXPECT_EQ(CadRoundToDigits(value, c.digits), c.decimals);
    EXPECT_DOUBLE_EQ(value, c.rounded);
  }
}

// Infinities and NaN are left untouched, and the answer falls back to the digits asked for.
TEST(CadNumbers, ValuesThatAreNotFiniteStayAndAnswerTheDigits) {
  for (double start : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    double value = start;
    EXPECT_EQ(CadRoundToDigits(value, 4), 4);
    EXPECT_EQ(value, start);
  }
  double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(CadRoundToDigits(nan, 2), 2);
  // NaN never compares equal, so the test checks that it stays NaN and does not use EXPECT_EQ.
  EXPECT_TRUE(std::isnan(nan));
}

// What a person types in a number field: only a whole finite number is read; anything else leaves
// the value as it was.
TEST(CadNumbers, OnlyAWholeFiniteNumberIsRead) {
  struct Case {
    const char* text;
    bool read;
    double value;
  };
  // Blanks around the number are accepted, and "0x10" is read as hexadecimal 16. A unit, a decimal
  // comma, a doubled sign, the words inf and nan, and an overflow to infinity ("1e999") are all
  // refused.
  const Case cases[] = {
      {"2.5", true, 2.5},   {" -1e-3 ", true, -1e-3}, {"7\t", true, 7.0},   {"", false, 42.0},
      {"  ", false, 42.0},  {"12 mm", false, 42.0},   {"1,5", false, 42.0}, {"inf", false, 42.0},
      {"nan", false, 42.0}, {"1e999", false, 42.0},   {"--1", false, 42.0}, {"0x10", true, 16.0},
  };
  for (const Case& c : cases) {
    // Starting from 42 makes it visible whether a refused text left the value untouched.
    double value = 42.0;
    EXPECT_EQ(CadReadNumber(c.text, value), c.read) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
  double value = 42.0;
  // A null text is refused like an empty one.
  EXPECT_FALSE(CadReadNumber(nullptr, value));
  EXPECT_EQ(value, 42.0);
}

TEST(CadNumbers, FormatAndDecimals) {
  struct Case {
    double value;
    int digits;
    const char* formatted;  // rounded, with the decimals rounding answers
    int decimals;           // CadDecimalsFor
    const char* unrounded;  // printed with CadDecimalsFor's decimals
  };
  // The formatted text uses the decimals returned by rounding. CadDecimalsFor can answer fewer:
  // for 0.012345 it gives 3, so the unrounded text is "0.012" and not "0.0123". For 0.0 it gives
  // 0, while the formatted text keeps 2 decimals.
  const Case cases[] = {
      {2.5, 3, "2.500", 3, "2.500"},
      {0.012345, 3, "0.0123", 3, "0.012"},
      {-0.012345, 3, "-0.0123", 3, "-0.012"},
      {654.3, 1, "650", 0, "654"},
      {123.456, 4, "123.46", 2, "123.46"},
      {0.0, 2, "0.00", 0, "0"},
      {9876543210.0, 9, "9876543210", 0, "9876543210"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formatted);
    // Starting with "stale" checks that formatting replaces the text and does not append to it.
    CString text("stale");
    EXPECT_STREQ(CadFormatValue(text, c.value, c.digits), c.formatted);
    EXPECT_STREQ(text, c.formatted);
    EXPECT_EQ(CadDecimalsFor(c.value, c.digits), c.decimals);
  }

  CWnd dialog;
  ASSERT_TRUE(dialog.Create("Frame", "Values", WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0));
  CWnd edit;
  ASSERT_TRUE(edit.Create("Edit", "", WS_CHILD, RECT{10, 10, 90, 30}, &dialog, 1001));
  // Both dialog setters are expected to write into the edit control with id 1001 and also to
  // return the same text through `text`.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formatted);
    CString text;
    CString shown;
    EXPECT_STREQ(CadSetDlgItemValue(text, &dialog, 1001, c.value, c.digits), c.formatted);
    dialog.GetDlgItemText(1001, shown);
    EXPECT_STREQ(shown, c.formatted);
    EXPECT_STREQ(CadSetDlgItemDecimals(text, &dialog, 1001, c.value, c.digits), c.unrounded);
    dialog.GetDlgItemText(1001, shown);
    EXPECT_STREQ(shown, c.unrounded);
  }
  // The dialog is created on the stack, so it is destroyed before leaving the scope.
  dialog.DestroyWindow();
}

// ---- names ----

TEST_F(FrameTest, NameRuleFollowsTheCad) {
  RuleCad cad;
  struct Case {
    const char* name;
    int strict;  // letters, digits and underscores only
    int free;    // anything but the nine characters a file name cannot hold
  };
  const Case cases[] = {
      {"Bracket_2", 1, 1},   {"", 1, 1},    {"with blank", 0, 1}, {"dash-ed", 0, 1}, {"caf\xc3\xa9", 0, 1},
      {"back\\slash", 0, 0}, {"a/b", 0, 0}, {"star*", 0, 0},      {"q?", 0, 0},      {"c:d", 0, 0},
      {"\"quoted\"", 0, 0},  {"<a>", 0, 0}, {"a|b", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected results differ only through cad.freeNames, so CadIsValidName has to read the
    // rule from this RuleCad. An empty name passes under both rules.
    cad.freeNames = false;
    EXPECT_EQ(CadIsValidName(c.name), c.strict);
    cad.freeNames = true;
    EXPECT_EQ(CadIsValidName(c.name), c.free);
  }
}

TEST_F(FrameTest, ConditionTypeNamesComeFromTheStringTable) {
  // Every code the engine names reads the same from the string table; other codes read empty.
  for (int type = -1; type <= 40; ++type) {
    SCOPED_TRACE(type);
    CaeString text("previous");
    CadLbcTypeName(text, type);
    EXPECT_EQ(std::string(text.Text()), std::string(AttCodeName(type)));
  }
  CaeString text;
  EXPECT_STREQ(CadLbcTypeName(text, ToAttType(AttCode::FaceDistributedForce)).Text(), "Face Distributed Force");
  EXPECT_STREQ(CadLbcTypeName(text, ToAttType(AttCode::EdgeDistributedForce)).Text(), "Edge Distributed Force");
  // Code 27 lies inside the checked range but has no name, so it reads empty.
  EXPECT_STREQ(CadLbcTypeName(text, 27).Text(), "");
}

TEST_F(FrameTest, EachConditionTypeIsNamedByItsOwnString) {
  // The code, the string id that names it and the text, as the resource library keeps them.
  struct Row {
    int type;
    unsigned id;
    const char* text;
  };
  const Row rows[] = {
      {ToAttType(AttCode::VertexForce), 156, "Vertex Force"},
      {ToAttType(AttCode::FaceDistributedForce), 158, "Face Distributed Force"},
      {ToAttType(AttCode::EdgeDistributedForce), 157, "Edge Distributed Force"},
      {ToAttType(AttCode::Pressure), 159, "Pressure"},
      {ToAttType(AttCode::VertexRestraint), 160, "Vertex Restraint"},
      {ToAttType(AttCode::EdgeRestraint), 161, "Edge Restraint"},
      {ToAttType(AttCode::FaceRestraint), 162, "Face Restraint"},
      {ToAttType(AttCode::VertexEnforcedDisplacement), 163, "Vertex Enforced Displacement"},
      {ToAttType(AttCode::EdgeEnforcedDisplacement), 164, "Edge Enforced Displacement"},
      {ToAttType(AttCode::FaceEnforcedDisplacement), 165, "Face Enforced Displacement"},
      {ToAttType(AttCode::Spin), 166, "Spin"},
      {ToAttType(AttCode::Gravity), 167, "Gravity"},
      {ToAttType(AttCode::Acceleration), 168, "Acceleration"},
      {ToAttType(AttCode::BodyTemperature), 169, "Temperature"},
      {ToAttType(AttCode::VertexHeatFlow), 309, "Vertex Heat Flow"},
      {ToAttType(AttCode::FaceHeatFlux), 311, "Face Heat Flux"},
      {ToAttType(AttCode::EdgeHeatFlow), 310, "Edge Heat Flow"},
      {ToAttType(AttCode::FaceConvection), 276, "Face Convection"},
      {ToAttType(AttCode::VolumetricHeatFlow), 279, "Volumetric Heat Flow"},
      {ToAttType(AttCode::VertexFixedTemperature), 312, "Vertex Fixed Temperature"},
      {ToAttType(AttCode::FaceFixedTemperature), 314, "Face Fixed Temperature"},
      {ToAttType(AttCode::EdgeFixedTemperature), 313, "Edge Fixed Temperature"},
      {ToAttType(AttCode::FaceTotalForce), 305, "Face Total Force"},
      {ToAttType(AttCode::EdgeTotalForce), 304, "Edge Total Force"},
      {ToAttType(AttCode::PinnedRestraint), 1263, "Pinned Restraint"},
      {ToAttType(AttCode::Moment), 371, "Moment"},
  };
  // The name must match both the condition type lookup and a direct load of the string id, which
  // ties each code to its own string.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    CaeString text;
    EXPECT_STREQ(CadLbcTypeName(text, row.type).Text(), row.text);
    EXPECT_STREQ(resLoadString(row.id).Text(), row.text);
  }
  // Unnamed codes inside the range and codes far outside it clear the earlier text to empty.
  for (int type : {0, 26, 27, 28, 30, -1, 1000}) {
    CaeString text("previous");
    EXPECT_STREQ(CadLbcTypeName(text, type).Text(), "") << type;
  }
}

// ---- coordinate systems ----

TEST_F(FrameTest, CoordinateSystemsByKindName) {
  RuleCad cad;
  // This UCS is a quarter turn about z, with x sent to y, moved to (5,6,7). It differs from the
  // default transform, so placement on the UCS can be told apart from no placement.
  cad.ucs = CaeTransform(CaeVector(0, 1, 0), CaeVector(-1, 0, 0), CaeVector(0, 0, 1), CaeVector(5, 6, 7));
  enum Kind { Face, Cartesian, Cylindrical, Spherical };
  struct Case {
    const char* kind;
    Kind expected;
  };
  // The kind name is not matched by case or by prefix alone: "cartesian" and "Cylindric" fall back
  // to Cartesian, and so does an empty name.
  const Case cases[] = {
      {"Face", Face},           {"Cartesian", Cartesian}, {"Cylindrical", Cylindrical},
      {"Spherical", Spherical}, {"cartesian", Cartesian}, {"Cylindric", Cartesian},
      {"", Cartesian},
  };
  // Cartesian is tested last and asserted, so an object of any other unexpected type fails the
  // test instead of being counted as Cartesian.
  const auto kindOf = [](const CaeCoordSys* system) {
    if (dynamic_cast<const CaeCoordSysFace*>(system)) return Face;
    if (dynamic_cast<const CaeCoordSysCylindric*>(system)) return Cylindrical;
    if (dynamic_cast<const CaeCoordSysSpheric*>(system)) return Spherical;
    EXPECT_NE(dynamic_cast<const CaeCoordSysCartesian*>(system), nullptr);
    return Cartesian;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (int relative : {0, 1}) {
      std::unique_ptr<CaeCoordSys> system(CadMakeCoordSys(c.kind, relative));
      ASSERT_NE(system, nullptr);
      EXPECT_EQ(kindOf(system.get()), c.expected);
      // A face system is placed later, on its face.
      const bool onUcs = relative && c.expected != Face;
      EXPECT_TRUE(system->GetTransform() == (onUcs ? cad.ucs : CaeTransform())) << "relative " << relative;
    }
  }
}

// ---- the writable-file check ----

class WritableFileTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // A folder named after the test keeps tests apart, and remove_all clears anything left from an
    // earlier run before the folder is made.
    folder = std::filesystem::temp_directory_path() /
             ("kestrum_writable_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(dialog.Create("Frame", "Output", WS_POPUP, RECT{0, 0, 200, 100}, nullptr, 0));
    // Check validates against control id 1002, so the edit must use that id.
    ASSERT_TRUE(edit.Create("Edit", "", WS_CHILD, RECT{10, 10, 90, 30}, &dialog, 1002));
  }
  void TearDown() override {
    dialog.DestroyWindow();
    std::filesystem::remove_all(folder);
    FrameTest::TearDown();
  }
  // True when the check passed.
  bool Check(const std::filesystem::path& file) {
    // TRUE selects the saving and validating direction of data exchange. A failed check shows up
    // as a thrown CUserException.
    CDataExchange dx(&dialog, TRUE);
    try {
      CadDDXWritableFile(&dx, 1002, file.string().c_str());
    } catch (const CUserException&) {
      return false;
    }
    return true;
  }

  std::filesystem::path folder;
  CWnd dialog;
  CWnd edit;
};

TEST_F(WritableFileTest, ANewFileIsOnlyChecked) {
  const std::filesystem::path file = folder / "report.txt";
  EXPECT_TRUE(Check(file));
  EXPECT_FALSE(std::filesystem::exists(file)) << "the check leaves no empty file behind";
  // No message box is expected, so the user is asked nothing for a new file.
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(WritableFileTest, AFileThatCannotBeMadeFailsWithAMessage) {
  EXPECT_FALSE(Check(folder / "missing" / "report.txt"));
  // Exactly one task-modal message box is expected, and the missing folder must not be created as
  // a side effect.
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes()[0].text, "Invalid file name.");
  EXPECT_NE(driver.boxes()[0].type & MB_TASKMODAL, 0u);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST_F(WritableFileTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  const std::filesystem::path file = folder / "report.txt";
  std::ofstream(file) << "kept";
  const struct {
    int answer;
    bool passes;
  } cases[] = {{IDNO, false}, {IDYES, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // The driver gives this answer to the next message box, so No has to fail the check and Yes
    // has to pass it.
    driver.answer(c.answer);
    const std::size_t before = driver.boxes().size();
    EXPECT_EQ(Check(file), c.passes);
    ASSERT_EQ(driver.boxes().size(), before + 1);
    EXPECT_EQ(driver.boxes().back().text, "File already exists.  Do you want to replace it?");
    EXPECT_EQ(driver.boxes().back().type & MB_YESNO, static_cast<UINT>(MB_YESNO));
    std::ifstream in(file);
    std::string content;
    std::getline(in, content);
    // Whatever the answer, the existing content stays, because the check asks before any
    // replacement and writes nothing itself.
    EXPECT_EQ(content, "kept") << "the check itself writes nothing";
  }
}

// ---- default names ----

TEST_F(FrameTest, DefaultNamesAvoidTakenNamesIgnoringCase) {
  RuleCad cad;
  using K = UIDefaultNameKind;
  struct Case {
    const char* base;
    K kind;
    std::vector<CaeString> taken;
    const char* expected;
  };
  // Taken names are compared without regard to case. The counter starts at 1 after the plain name
  // is taken and skips any number already in use. "bracket_LS" does not block a restraint set,
  // because each kind has its own suffix. "my part" and "part-2" break the strict name rule, so
  // the base becomes "Model", and "model_ls" then blocks "Model_LS".
  const Case cases[] = {
      {"bracket", K::SimModel, {}, "bracket_Model"},
      {"bracket", K::SimModel, {"bracket_Model"}, "bracket_Model1"},
      {"bracket", K::SimModel, {"BRACKET_MODEL", "bracket_model1"}, "bracket_Model2"},
      {"bracket", K::LoadSet, {"bracket_LS", "other_LS1"}, "bracket_LS1"},
      {"bracket", K::RestraintSet, {"bracket_LS"}, "bracket_RS"},
      {"bracket", K::OptModel, {"Bracket_OptModel"}, "bracket_OptModel1"},
      {"", K::SimModel, {}, "Model_Model"},
      {"", K::OptModel, {}, "Model_OptModel"},
      {"my part", K::SimModel, {}, "Model_Model"},
      {"part-2", K::LoadSet, {"model_ls"}, "Model_LS1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_STREQ(UIDefaultNameAvoiding(c.base, c.kind, c.taken).Text(), c.expected);
  }
}

TEST_F(FrameTest, DefaultNamesKeepWithinTheNameLimit) {
  RuleCad cad;  // limit 255
  const std::string longBase(300, 'b');
  using K = UIDefaultNameKind;
  struct Case {
    K kind;
    const char* suffix;
    std::size_t longest;  // the limit less the kind's reserve
  };
  // Only SimModel keeps a reserve, so its names stop at 249 characters, which is 255 minus 6. The
  // other kinds may use the whole limit.
  const Case cases[] = {
      {K::SimModel, "_Model", 249},
      {K::LoadSet, "_LS", 255},
      {K::RestraintSet, "_RS", 255},
      {K::OptModel, "_OptModel", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    const UIDefaultNameRule rule = UIDefaultNameRuleOf(c.kind);
    CaeString first(longBase);
    UINormalizeDefaultName(first, rule.suffixId, rule.reserve);
    EXPECT_EQ(std::string(first.Text()), longBase.substr(0, c.longest - std::string(c.suffix).size()) + c.suffix);

    // Take the first candidates one by one: each next proposal carries its counter and still fits.
    std::vector<CaeString> taken;
    // The 300-character base must be cut further for each digit the counter adds. At counter 10
    // the tail is the suffix plus "10", and the name is still exactly the longest allowed length.
    for (int counter = 0; counter <= 10; ++counter) {
      const CaeString proposal = UIDefaultNameAvoiding(CaeString(longBase), c.kind, taken);
      const std::string tail = counter == 0 ? c.suffix : c.suffix + std::to_string(counter);
      EXPECT_EQ(proposal.Length(), c.longest) << "counter " << counter;
      EXPECT_EQ(std::string(proposal.Text()), longBase.substr(0, c.longest - tail.size()) + tail);
      taken.push_back(proposal);
    }
  }
  cad.limit = 20;
  // With a limit of 20, 17 letters plus "_LS" fit exactly. Once that name is taken, ignoring case,
  // the counter "1" adds a character, so the base drops to 16 letters.
  EXPECT_STREQ(UIDefaultNameAvoiding("abcdefghijklmnopqrstuvwxyz", K::LoadSet, {}).Text(), "abcdefghijklmnopq_LS");
  EXPECT_STREQ(UIDefaultNameAvoiding("abcdefghijklmnopqrstuvwxyz", K::LoadSet, {"ABCDEFGHIJKLMNOPQ_ls"}).Text(),
               "abcdefghijklmnop_LS1");
}

}  // namespace
