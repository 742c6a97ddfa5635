/*
 * Tests the engine's message path. CaeMsgTxt turns a code and its arguments into text, taken from
 * the engine table, from an installed override, or from a fallback. CaeMsgCall reports that text
 * at a level and throws CaeExcept at level two. FormatTest covers the insert syntax of
 * CaeMsgTxt::Format, and ValueCheckTest covers the CAE_CHECK_* macros that append the compared
 * values. Tests on the EngineTest fixture read Messages(), whose entries carry the level and text
 * of each report.
 */
#include <gtest/gtest.h>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "engine_fixture.h"

namespace {

// Builds an argument array from a braced list of strings.
CaeArray<CaeString> Args(std::initializer_list<CaeString> items) { return CaeArray<CaeString>(items); }

struct FormatCase {
  const char* pattern;
  std::vector<const char*> args;
  const char* expected;
};

// Lets googletest print a case as its quoted pattern in failure output.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.pattern << '"'; }

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, FollowsTheFormatMessageConvention) {
  const FormatCase& c = GetParam();
  CaeArray<CaeString> args;
  for (const char* a : c.args) args.Append(a);
  // Format takes the arguments by pointer and picks each one by the number in its insert, not by
  // its position in the pattern.
  EXPECT_EQ(CaeMsgTxt::Format(c.pattern, &args).Str(), c.expected);
}

// Covers these rules: %1 to %9 and %10 index the arguments from one, and a repeated insert reuses
// its argument. A missing argument inserts nothing, and a !s! type spec is dropped. %%, %. and %!
// give the literal character, %n gives CR LF, %t gives a tab, %0 ends the output, and a lone
// trailing % is kept.
INSTANTIATE_TEST_SUITE_P(
    Inserts, FormatTest,
    testing::Values(
        FormatCase{"General Error in %1 at line %2\r\n", {"a.cpp", "12"}, "General Error in a.cpp at line 12\r\n"},
        FormatCase{"%2 before %1", {"one", "two"}, "two before one"},
        FormatCase{"%1%2%3%4%5%6%7%8%9", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, "abcdefghi"},
        FormatCase{"%1 and %1 again", {"x"}, "x and x again"}, FormatCase{"missing [%3]", {"a"}, "missing []"},
        FormatCase{"%10|%1", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "ten"}, "ten|a"},
        FormatCase{"%1!s! typed", {"v"}, "v typed"}, FormatCase{"100%% sure%.%!", {}, "100% sure.!"},
        FormatCase{"line%nbreak%ttab", {}, "line\r\nbreak\ttab"}, FormatCase{"cut here%0 not shown", {}, "cut here"},
        FormatCase{"trailing %", {}, "trailing %"}));

using MessageTest = EngineTest;

TEST_F(MessageTest, LevelTwoCallsTheRoutineThenRaisesWithTheSameText) {
  try {
    // Level two both reaches the routine, so Messages() holds the text, and throws a CaeExcept
    // carrying the same text and the code.
    CaeMsgCall::Message(2, 0xc0000fa2, Args({"src/x.cpp", "42"}));
    FAIL() << "level 2 must raise";
  } catch (const CaeExcept& e) {
    EXPECT_EQ(e.String().Str(), "General Error in src/x.cpp at line 42\r\n");
    EXPECT_EQ(e.Code(), 0xc0000fa2u);
  }
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].level, 2);
  EXPECT_EQ(Messages()[0].text, "General Error in src/x.cpp at line 42\r\n");
}

TEST_F(MessageTest, LowerLevelsReportAndReturn) {
  // Levels zero, one and three only report, so three messages are recorded. The "Could not open
  // file" text keeps a space before its CR LF.
  for (int level : {0, 1, 3}) EXPECT_NO_THROW(CaeMsgCall::Message(level, 0xc0000fa6, {CaeString("f.dat")}));
  ASSERT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Messages()[1].level, 1);
  EXPECT_EQ(Messages()[1].text, "Could not open file f.dat \r\n");
}

TEST_F(MessageTest, DisabledLevelsReachNoRoutineButLevelTwoIsNeverSilent) {
  // Clearing a level stops its reports from reaching the routine, but level two still reports and
  // throws. SetMsgLevel enables level one again, and levels outside the known set, such as 4 and
  // -1, read as not set.
  CaeMsgCall::ClearMsgLevel(1);
  CaeMsgCall::ClearMsgLevel(2);
  CaeMsgCall::Message(1, 0xc0000fa6, {CaeString("f")});
  EXPECT_TRUE(Messages().empty());
  EXPECT_THROW(CaeMsgCall::Message(2, 0xc0000fa2, {CaeString("f"), CaeString("1")}), CaeExcept);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].level, 2);
  CaeMsgCall::SetMsgLevel(1);
  CaeMsgCall::Message(1, 0xc0000fa6, {CaeString("f")});
  EXPECT_EQ(Messages().size(), 2u);
  EXPECT_FALSE(CaeMsgCall::IsMsgLevelSet(4));
  EXPECT_FALSE(CaeMsgCall::IsMsgLevelSet(-1));
}

// Writes the code in lowercase hex and appends each argument after a space, or "(no args)" when
// given a null array.
CaeString Override(std::uint32_t code, const CaeArray<CaeString>* args) {
  CaeString text = CaeString::Format("override %x", code);
  if (args)
    for (int i = 0; i < args->Count(); ++i) text += " " + (*args)[i];
  else
    text += " (no args)";
  return text;
}

TEST_F(MessageTest, TheTextOverrideFormatsEveryMessage) {
  // SetOverrideMsgRtn returns the routine it replaces, nullptr at first. GetMessage without
  // arguments passes a null array, hence "(no args)".
  EXPECT_EQ(CaeMsgTxt::SetOverrideMsgRtn(&Override), nullptr);
  EXPECT_EQ(CaeMsgTxt::GetMessage(0xc0001001).Str(), "override c0001001 (no args)");
  EXPECT_THROW(CaeMsgCall::Message(2, 0xc0000fa2, {CaeString("a"), CaeString("7")}), CaeExcept);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "override c0000fa2 a 7");
  // Removing the override hands back &Override, and the same code then gets its table text again.
  EXPECT_EQ(CaeMsgTxt::SetOverrideMsgRtn(nullptr), &Override);
  EXPECT_EQ(CaeMsgTxt::GetMessage(0xc0001001).Str(), "OptResults");
}

// Returns an empty text for every code, to show that such a result makes the engine fall back to
// its own table text.
CaeString KnowsNothing(std::uint32_t, const CaeArray<CaeString>*) { return CaeString(); }

TEST_F(MessageTest, AnEmptyOverrideTextFallsBackToTheEngineTable) {
  CaeMsgTxt::SetOverrideMsgRtn(&KnowsNothing);
  EXPECT_THROW(CaeMsgCall::Message(2, 0xc0000fa2, {CaeString("a.cpp"), CaeString("3")}), CaeExcept);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "General Error in a.cpp at line 3\r\n");
}

// Error reports at level two without throwing; Info reports at level zero.
TEST_F(MessageTest, ErrorShowsAtLevelTwoWithoutRaisingAndInfoPrints) {
  EXPECT_NO_THROW(CaeMsgCall::Error(0xc0001031));
  CaeMsgCall::Info(0xc0000fc8);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0].level, 2);
  EXPECT_EQ(Messages()[0].text, "Adaptive analysis may not be run delayed execution.\r\n");
  EXPECT_EQ(Messages()[1].level, 0);
}

TEST_F(MessageTest, ConsistencyCheckMacrosNameThisFileAndLine) {
  int line = 0;
  try {
    // line is set one less than the macro's line, so that it equals the line the report must name
    // along with __FILE__.
    line = __LINE__ + 1;
    CAE_CHECK(1 + 1 == 3);
  } catch (const CaeExcept& e) {
    EXPECT_EQ(e.String().Str(),
              "General Error in " + std::string(__FILE__) + " at line " + std::to_string(line) + "\r\n");
  }
  // The failed check reported exactly once; a passing check neither reports nor throws, while
  // CAE_GENERAL_ERROR always throws.
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_NO_THROW(CAE_CHECK(2 > 1));
  EXPECT_THROW(CAE_GENERAL_ERROR(), CaeExcept);
}

// A check that compares values reports them after the text of CAE_CHECK, with this file and line.
struct ValueCheckCase {
  // Each case runs a check that fails, and values is the exact last line its report must end with.
  const char* name;
  void (*check)();
  const char* values;
};

void PrintTo(const ValueCheckCase& c, std::ostream* os) { *os << c.name; }

// Derives from EngineTest so that a parameterised test can read Messages().
class ValueCheckTest : public EngineTest, public testing::WithParamInterface<ValueCheckCase> {};

enum class Colour { Red = 1, Green = 2 };

TEST_P(ValueCheckTest, AFailedCheckShowsItsValues) {
  const ValueCheckCase& c = GetParam();
  try {
    c.check();
    FAIL() << "the check must fail";
  } catch (const CaeExcept& e) {
    const std::string start = "General Error in " + std::string(__FILE__) + " at line ";
    // The text must start with the general-error file-and-line wording and end with the values on
    // a line of their own. The code is kCaeMsgGeneralError whichever comparison failed.
    EXPECT_EQ(e.String().Str().rfind(start, 0), 0u) << e.String().Text();
    EXPECT_TRUE(e.String().Str().ends_with("\r\n" + std::string(c.values) + "\r\n")) << e.String().Text();
    EXPECT_EQ(e.Code(), kCaeMsgGeneralError);
  }
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].level, 2);
  EXPECT_NE(Messages()[0].text.find(c.values), std::string::npos) << Messages()[0].text;
}

// Each operand prints as its source text followed by its value. A scoped enum prints its
// underlying number and a null pointer prints "null"; a long, a size_t and a double print as plain
// numbers.
INSTANTIATE_TEST_SUITE_P(Comparisons, ValueCheckTest,
                         testing::Values(ValueCheckCase{"Equal",
                                                        [] {
                                                          const int nodes = 3, expected = 4;
                                                          CAE_CHECK_EQ(nodes, expected);
                                                        },
                                                        "nodes = 3, expected = 4"},
                                         ValueCheckCase{"NotEqual",
                                                        [] {
                                                          const long a = -2;
                                                          CAE_CHECK_NE(a, -2L);
                                                        },
                                                        "a = -2, -2L = -2"},
                                         ValueCheckCase{"LessOnSizes",
                                                        [] {
                                                          const std::vector<int> items(5);
                                                          const std::size_t most = 4;
                                                          CAE_CHECK_LE(items.size(), most);
                                                        },
                                                        "items.size() = 5, most = 4"},
                                         ValueCheckCase{"GreaterOnFractions",
                                                        [] {
                                                          const double tolerance = -0.25;
                                                          CAE_CHECK_GT(tolerance, 0.0);
                                                        },
                                                        "tolerance = -0.25, 0.0 = 0"},
                                         ValueCheckCase{"AtLeast",
                                                        [] {
                                                          const Colour colour = Colour::Red;
                                                          CAE_CHECK_GE(colour, Colour::Green);
                                                        },
                                                        "colour = 1, Colour::Green = 2"},
                                         ValueCheckCase{"NullPointer",
                                                        [] {
                                                          const int* item = nullptr;
                                                          const int* other = nullptr;
                                                          CAE_CHECK_NE(item, other);
                                                        },
                                                        "item = null, other = null"},
                                         ValueCheckCase{"IndexPastTheEnd",
                                                        [] {
                                                          // CAE_CHECK_INDEX fails both for index equal to
                                                          // count and for a negative index, so only 0 to count
                                                          // - 1 pass.
                                                          const int index = 3, count = 3;
                                                          CAE_CHECK_INDEX(index, count);
                                                        },
                                                        "index = 3, count = 3"},
                                         ValueCheckCase{"NegativeIndex",
                                                        [] {
                                                          const int index = -1;
                                                          CAE_CHECK_INDEX(index, 10);
                                                        },
                                                        "index = -1, 10 = 10"}),
                         [](const testing::TestParamInfo<ValueCheckCase>& info) {
                           // Names each instantiated test after its case, so case names must be
                           // valid identifiers.
                           return std::string(info.param.name);
                         });

TEST_F(MessageTest, AValueCheckNamesItsLineAndEvaluatesEachOperandOnce) {
  // calls counts evaluations. Two passing checks leave it at 2; the failing one reports next() = 3
  // and leaves calls at 3. The reported value is therefore the one compared, and no operand is
  // evaluated twice.
  int calls = 0;
  auto next = [&calls] { return ++calls; };
  EXPECT_NO_THROW(CAE_CHECK_EQ(next(), 1));
  // next() - 2 evaluates to 0 here, inside the range 0 to 1 - 1.
  EXPECT_NO_THROW(CAE_CHECK_INDEX(next() - 2, 1));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(Messages().empty());
  int line = 0;
  try {
    line = __LINE__ + 1;
    CAE_CHECK_LT(next(), 3);
    FAIL() << "the check must fail";
  } catch (const CaeExcept& e) {
    EXPECT_EQ(e.String().Str(), "General Error in " + std::string(__FILE__) + " at line " + std::to_string(line) +
                                    "\r\nnext() = 3, 3 = 3\r\n");
  }
  EXPECT_EQ(calls, 3);
}

// Under a text override the values still follow its text, on a line of their own.
TEST_F(MessageTest, AValueCheckAddsItsValuesToAnOverrideText) {
  CaeMsgTxt::SetOverrideMsgRtn(&Override);
  const int count = 2;
  EXPECT_THROW(CAE_CHECK_EQ(count, 1), CaeExcept);
  ASSERT_EQ(Messages().size(), 1u);
  // The override receives code c0000fa2, so CAE_CHECK_EQ reports under the same code as CAE_CHECK.
  EXPECT_EQ(Messages()[0].text.rfind("override c0000fa2 ", 0), 0u) << Messages()[0].text;
  EXPECT_TRUE(Messages()[0].text.ends_with("\r\ncount = 2, 1 = 1\r\n")) << Messages()[0].text;
  CaeMsgTxt::SetOverrideMsgRtn(nullptr);
}

TEST_F(MessageTest, EveryCodeTheSystemNamesHasAText) {
  // TableText returns nullptr for a code without a table entry. Every listed code and both
  // contiguous ranges below must have one.
  const std::uint32_t named[] = {0xc0000fa2, 0xc0000fa6, 0xc0000fbc, 0xc0000fc1, 0xc0001001, 0xc0000fb8, 0xc0000fb9,
                                 0x80001029, 0xc0000fbd, 0xc0000fbb, 0xc0000fc8, 0xc0000fe6, 0xc0000fe7, 0xc0000fe8,
                                 0xc0000fe9, 0xc0001031, 0xc00010d3, 0xc00010e7, 0x40001024, 0x40001025, 0x40001026};
  for (std::uint32_t code : named) EXPECT_NE(CaeMsgTxt::TableText(code), nullptr) << std::hex << code;
  for (std::uint32_t code = 0xc0000faa; code <= 0xc0000fb3; ++code)
    EXPECT_NE(CaeMsgTxt::TableText(code), nullptr) << std::hex << code;
  for (std::uint32_t code = 0xc0001002; code <= 0xc000101c; ++code)
    EXPECT_NE(CaeMsgTxt::TableText(code), nullptr) << std::hex << code;
  // The table text keeps its embedded CR LF and has none at the end.
  EXPECT_EQ(CaeMsgTxt::GetMessage(0x80001029).Str(),
            "Some loads and/or restraints that do not apply \r\nfor this analysis type were ignored.");
}

TEST_F(MessageTest, AnUnknownCodeIsNeverSilent) {
  // A code missing from the table is still reported and still throws. Its fallback text is
  // "Message", then the code as 0x plus eight hex digits, then the arguments.
  EXPECT_EQ(CaeMsgTxt::TableText(0xc0009999), nullptr);
  EXPECT_THROW(CaeMsgCall::Message(2, 0xc0009999, {CaeString("detail")}), CaeExcept);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Message 0xc0009999 detail");
}

}  // namespace
