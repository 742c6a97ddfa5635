/*
 * Tests the host's prompt functions and its input queue. Each case queues typed lines, ESCs or
 * picked points, makes one prompt call that consumes them, then checks the status, the value, any
 * complaint printed for a refused answer, and that nothing is left queued. Further tests cover an
 * input source that refills an empty queue, picks that return their subentity path, and "@" lines
 * that go to a user-action handler. They also cover the order of failed-line reports and data
 * copied to the main window, such as undo text or ESC.
 */
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbsymtb.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "host_fixture.h"

namespace {

// The four kinds of prompt that ask can issue, one for each acedGet function tested.
enum class Ask { kInt, kReal, kString, kPoint };

// Queues inputs written as text: "<ESC>" is ESC, "<PT x y z>" a point, anything else a typed line.
void queueAll(const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    double x, y, z;
    // "<ESC>" is checked before the point pattern. An empty input is queued as "\n", a bare Enter,
    // which the table expects to give RTNONE for integers and points and an empty string for
    // kString.
    if (input == "<ESC>")
      cadhost::queueEscape();
    else if (std::sscanf(input.c_str(), "<PT %lf %lf %lf>", &x, &y, &z) == 3)
      cadhost::queuePoint(x, y, z);
    else
      cadhost::queueText(input.empty() ? "\n" : input);
  }
}

// Asks once; the value comes back as text so that every kind compares the same way.
int ask(Ask kind, std::string& value) {
  // Big enough for "%g,%g,%g": each %g number is at most 13 characters, such as "-1.23457e+308",
  // so three numbers and two commas take 41 characters.
  char text[64];
  switch (kind) {
    case Ask::kInt: {
      int v = 0;
      int status = acedGetInt("?", &v);
      // The value is formatted even when the call failed; the test compares it only when the
      // status is RTNORM.
      value = std::to_string(v);
      return status;
    }
    case Ask::kReal: {
      double v = 0;
      int status = acedGetReal("?", &v);
      // %g keeps six significant digits and drops trailing zeros, so "-1e3" comes back as "-1000"
      // and "2.5" stays "2.5".
      std::snprintf(text, sizeof text, "%g", v);
      value = text;
      return status;
    }
    case Ask::kString: {
      // The StringWithBlanks case shows that with 1 as the first argument, blanks stay in the
      // answer. A 200-character line does not fit the 133-byte buffer, and that case expects
      // RTERROR and a "too long" complaint.
      char buffer[133] = "";
      int status = acedGetString(1, "?", buffer);
      value = buffer;
      return status;
    }
    case Ask::kPoint: {
      ads_point p = {0, 0, 0};
      // With no base point, a typed "1,2" fills z with 0, giving "1,2,0".
      int status = acedGetPoint(nullptr, "?", p);
      std::snprintf(text, sizeof text, "%g,%g,%g", p[0], p[1], p[2]);
      value = text;
      return status;
    }
  }
  // Reached only if kind holds a value outside the enum.
  return RTERROR;
}

// One row of the table: what is queued, which prompt is issued, and what must come back.
struct GetCase {
  const char* name;
  Ask kind;
  std::vector<std::string> inputs;
  int status;
  std::string value;      // checked when status is RTNORM
  const char* complaint;  // printed when the first answer did not fit, or null
};

// Lets gtest print a failing case by its name rather than by the struct's bytes.
void PrintTo(const GetCase& c, std::ostream* os) { *os << c.name; }

class GetFunctionTest : public HostTest, public ::testing::WithParamInterface<GetCase> {};

TEST_P(GetFunctionTest, ReturnsStatusAndValue) {
  const GetCase& c = GetParam();
  queueAll(c.inputs);
  std::string value;
  EXPECT_EQ(ask(c.kind, value), c.status);
  if (c.status == RTNORM) {
    EXPECT_EQ(value, c.value);
  }
  if (c.complaint) {
    EXPECT_NE(cadhost::printedText().find(c.complaint), std::string::npos) << cadhost::printedText();
  }
  // Every case must consume exactly its inputs, so a reask case that left its second answer queued
  // fails here.
  EXPECT_EQ(cadhost::queuedInputCount(), 0u);
}

// In the reask rows the first input is refused and the second answered. The status and value come
// from the second input, the complaint from the first.
const GetCase kGetCases[] = {
    {"IntTyped", Ask::kInt, {"12"}, RTNORM, "12", nullptr},
    {"IntNegative", Ask::kInt, {" -7 "}, RTNORM, "-7", nullptr},
    {"IntEmptyIsNone", Ask::kInt, {""}, RTNONE, "", nullptr},
    {"IntEscapeCancels", Ask::kInt, {"<ESC>"}, RTCAN, "", nullptr},
    {"IntEndOfInputCancels", Ask::kInt, {}, RTCAN, "", nullptr},
    {"IntEscapeTypedAsCaret", Ask::kInt, {" ^[ "}, RTCAN, "", nullptr},
    {"IntEscapeTypedAsCharacter", Ask::kInt, {"\x1b"}, RTCAN, "", nullptr},
    {"IntReasksAfterText", Ask::kInt, {"abc", "7"}, RTNORM, "7", "Requires an integer value."},
    {"IntReasksAfterFraction", Ask::kInt, {"1.5", "2"}, RTNORM, "2", "Requires an integer value."},
    {"IntReasksOutOfRange", Ask::kInt, {"40000", "5"}, RTNORM, "5", "Requires an integer value."},
    {"IntReasksAfterPoint", Ask::kInt, {"<PT 1 2 3>", "4"}, RTNORM, "4", "Requires an integer value."},
    {"RealTyped", Ask::kReal, {"2.5"}, RTNORM, "2.5", nullptr},
    {"RealExponent", Ask::kReal, {"-1e3"}, RTNORM, "-1000", nullptr},
    {"RealCommaIsNotADecimalPoint", Ask::kReal, {"2,5", "3"}, RTNORM, "3", "Requires numeric value."},
    {"RealEscape", Ask::kReal, {"<ESC>"}, RTCAN, "", nullptr},
    {"StringWithBlanks", Ask::kString, {"hello big world"}, RTNORM, "hello big world", nullptr},
    {"StringEmpty", Ask::kString, {""}, RTNORM, "", nullptr},
    {"StringTooLong", Ask::kString, {std::string(200, 'x')}, RTERROR, "", "too long"},
    {"StringEscape", Ask::kString, {"<ESC>"}, RTCAN, "", nullptr},
    {"PointTyped2d", Ask::kPoint, {"1,2"}, RTNORM, "1,2,0", nullptr},
    {"PointTyped3d", Ask::kPoint, {"1.5,-2,3"}, RTNORM, "1.5,-2,3", nullptr},
    {"PointPicked", Ask::kPoint, {"<PT 4 5 6>"}, RTNORM, "4,5,6", nullptr},
    {"PointReasks", Ask::kPoint, {"1,2,3,4", "7,8"}, RTNORM, "7,8,0", "Invalid point."},
    {"PointEmpty", Ask::kPoint, {""}, RTNONE, "", nullptr},
    {"PointEscape", Ask::kPoint, {"<ESC>"}, RTCAN, "", nullptr},
    {"PointEscapeTypedAsCaret", Ask::kPoint, {"^["}, RTCAN, "", nullptr},
    {"StringEscapeTypedAsCaret", Ask::kString, {"^["}, RTCAN, "", nullptr},
};

// Test names come from the name field, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Cases, GetFunctionTest, ::testing::ValuesIn(kGetCases),
                         [](const auto& info) { return std::string(info.param.name); });

using InputQueueTest = HostTest;

TEST_F(InputQueueTest, InputSourceFillsAnEmptyQueue) {
  std::vector<std::string> lines = {"3", "4"};
  std::size_t next = 0;
  // The source is asked for a line whenever the queue is empty. After "3" and "4" it returns
  // false, which ends input, so the third prompt gets RTCAN, as in IntEndOfInputCancels.
  cadhost::setInputSource([&](std::string& line) {
    if (next == lines.size()) return false;
    line = lines[next++];
    return true;
  });
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(acedGetInt("a", &a), RTNORM);
  EXPECT_EQ(acedGetInt("b", &b), RTNORM);
  EXPECT_EQ(acedGetInt("c", &c), RTCAN);
  EXPECT_EQ(a + b, 7);
}

TEST_F(InputQueueTest, PicksComeBackWithTheirPath) {
  AcDbFullSubentPath picked(AcDbObjectId(), AcDbSubentId(AcDb::kFaceSubentType, 4));
  // The typed "oops" comes first. getPick refuses it with "Select an object." and then takes the
  // pick.
  cadhost::queueText("oops");
  cadhost::queuePick(picked, 1, 2, 3);
  AcDbFullSubentPath path;
  double point[3];
  EXPECT_EQ(cadhost::getPick("\nSelect face: ", path, point), RTNORM);
  EXPECT_EQ(path, picked);
  EXPECT_EQ(point[2], 3.0);
  EXPECT_NE(cadhost::printedText().find("Select an object."), std::string::npos);
  // A bare Enter ends a pick with RTNONE.
  cadhost::queueText("\n");
  EXPECT_EQ(cadhost::getPick("", path, point), RTNONE);
}

TEST_F(InputQueueTest, UserActionLinesGoToTheWaitingWindowNotToPrompts) {
  const int failedBefore = cadhost::failedLines();
  // One queued text holds two lines. The "@" line finds no handler, is printed as ignored and
  // counted failed, and "5" answers the prompt.
  cadhost::queueText("@click 1001\n5");
  int value = 0;
  EXPECT_EQ(acedGetInt("?", &value), RTNORM);
  EXPECT_EQ(value, 5);
  EXPECT_NE(cadhost::printedText().find("No window is waiting for user actions; ignored: @click 1001"),
            std::string::npos);
  EXPECT_EQ(cadhost::failedLines(), failedBefore + 1) << "an ignored line is a failed line";

  std::vector<std::string> taken;
  // A handler that returns true takes the line, so it does not count as failed.
  cadhost::setUserActionHandler([&](const std::string& line) {
    taken.push_back(line);
    return true;
  });
  cadhost::queueText("@type 12 abc\n6");
  EXPECT_EQ(acedGetInt("?", &value), RTNORM);
  // Cleared so that the handler, which captures a local, outlives nothing.
  cadhost::setUserActionHandler(nullptr);
  EXPECT_EQ(taken, std::vector<std::string>{"@type 12 abc"});
  EXPECT_EQ(value, 6);
  EXPECT_EQ(cadhost::failedLines(), failedBefore + 1) << "a line a window took did not fail";
}

// Work is noted failed when it ends, maybe after later lines failed: the closing report keeps the
// script's order, lines of unknown number last.
TEST_F(InputQueueTest, FailedLinesAreReportedInTheScriptsOrder) {
  // The lines are noted out of order, 900012 before 900007; 0 stands for an unknown line.
  cadhost::noteFailedLine("a failure of no known line", 0);
  cadhost::noteFailedLine("@click IDC_LATER", 900012);
  cadhost::noteFailedLine("a run that failed", 900007);
  const std::vector<std::string> reports = cadhost::failedLineReports();
  // Returns the report's index, or reports.size() if it is absent, so the last check also proves
  // the unknown-line report is there.
  const auto at = [&reports](const std::string& text) {
    return std::find(reports.begin(), reports.end(), text) - reports.begin();
  };
  const auto end = static_cast<std::ptrdiff_t>(reports.size());
  EXPECT_LT(at("line 900007: a run that failed"), at("line 900012: @click IDC_LATER"));
  EXPECT_LT(at("line 900012: @click IDC_LATER"), at("a failure of no known line"));
  EXPECT_LT(at("a failure of no known line"), end);
}

// ---- the main window's copy-data ----

using MainWindowTest = HostTest;

bool hasLayer(const char* name) {
  AcDbLayerTable* table = nullptr;
  // Returns false if the table cannot be opened; otherwise the table is closed after the lookup.
  if (acdbHostApplicationServices()->workingDatabase()->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return false;
  bool has = table->has(name);
  table->close();
  return has;
}

TEST_F(MainWindowTest, CopiedUndoTextUndoesOneCommand) {
  acDocManagerPtr()->newDocument();
  // The pushed words answer the LAYER command's prompts, so it creates the layer without further
  // input.
  cadhost::pushFrontWords({"new", "Walls"});
  ASSERT_EQ(cadhost::runCommand("LAYER"), RTNORM);
  cadhost::pushFrontWords({"new", "Doors"});
  ASSERT_EQ(cadhost::runCommand("LAYER"), RTNORM);
  const char text[] = "_.UNDO 1\n";
  // Ten bytes: the nine characters of "_.UNDO 1\n" plus the terminating NUL.
  ASSERT_TRUE(adsw_acadMainWnd()->copyData(1, text, 10));
  EXPECT_TRUE(hasLayer("Doors"));  // typed input waits for the command line
  EXPECT_TRUE(cadhost::runNextCommand());
  EXPECT_FALSE(hasLayer("Doors"));
  EXPECT_TRUE(hasLayer("Walls"));
}

TEST_F(MainWindowTest, EscapeCancelsARunningPick) {
  // The ESC byte and a NUL, sent as two bytes.
  const char escape[] = {27, 0};
  bool sent = false;
  int calls = 0;
  cadhost::setInputSource([&](std::string& line) {
    // Only the first call sends ESC and types an empty line; later calls end input.
    if (calls++) return false;
    // The pick is waiting: this is when a window's button sends ESC to the main window. The
    // empty line typed after it would end the pick with RTNONE if ESC were not honoured.
    sent = adsw_acadMainWnd()->copyData(1, escape, 2);
    line.clear();
    return true;
  });
  AcDbFullSubentPath path;
  double point[3];
  EXPECT_EQ(cadhost::getPick("\nSelect face: ", path, point), RTCAN);
  EXPECT_TRUE(sent);
}

TEST_F(MainWindowTest, EscapeWithNothingWaitingAndOtherDataAreDropped) {
  const char escape[] = {27, 0};
  // ESC with no prompt waiting is accepted but queues nothing. Data of kind 2 is refused and also
  // queues nothing.
  EXPECT_TRUE(adsw_acadMainWnd()->copyData(1, escape, 2));
  EXPECT_EQ(cadhost::queuedInputCount(), 0u);
  EXPECT_FALSE(adsw_acadMainWnd()->copyData(2, "U\n", 2));
  EXPECT_EQ(cadhost::queuedInputCount(), 0u);
}

}  // namespace
