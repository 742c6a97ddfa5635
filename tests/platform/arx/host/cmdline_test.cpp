/*
 * Tests the host's command line through its public calls: commands run inside other commands with
 * acedCommand, UCS turns checked through acedTrans, undo steps, refusals from the LAYER and
 * MENULOAD commands, queued menu expressions, the file search and one system variable. Input
 * arrives in one of two ways. It is either an acedCommand argument list ending in RTNONE, or text
 * lines queued with queueText, where each runNextCommand call takes one command from the queue.
 * Results are read back from return codes, printed text, the layer table, the menu bar and a
 * NotificationLog that keeps notifications as strings in the order they came.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "arx/accmd.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbsymtb.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "host_fixture.h"
#include "test_env.h"

namespace {

// Each test gets a new current drawing, which is Drawing1.dwg in the CLOSE message below. TearDown
// removes the "TEST" group before the base tear-down, so a command one test adds with addCommand
// is gone before the next test starts.
class CommandLineTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    acDocManagerPtr()->newDocument();
  }
  void TearDown() override {
    acedRegCmds->removeGroup("TEST");
    HostTest::TearDown();
  }
};

// Set by regenInside while TEST_REGEN runs, so the test can check the inner command's result after
// runCommand has returned.
int regenResult = 0;
// The log below names this command REGENALL, so the "_." prefix is not part of the name that
// notifications report.
void regenInside() { regenResult = acedCommand(RTSTR, "_.REGENALL", RTNONE); }

// An inner command's start and end notifications must fall inside the outer command's pair, and
// REGENALL must cause exactly one display update.
TEST_F(CommandLineTest, AcedCommandRunsAHostCommandInsideACommand) {
  ASSERT_EQ(acedRegCmds->addCommand("TEST", "TEST_REGEN", "TEST_REGEN", 0, regenInside), Acad::eOk);
  NotificationLog log;
  int updatesBefore = cadhost::displayUpdates();
  EXPECT_EQ(cadhost::runCommand("TEST_REGEN"), RTNORM);
  EXPECT_EQ(regenResult, RTNORM);
  EXPECT_EQ(cadhost::displayUpdates(), updatesBefore + 1);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"E:commandWillStart TEST_REGEN", "E:commandWillStart REGENALL",
                                                   "E:commandEnded REGENALL", "E:commandEnded TEST_REGEN"}));
  // TEST_REGEN has ended by now, so these calls run at top level: an unknown name gives RTERROR,
  // and so does a list holding nothing but RTNONE.
  EXPECT_EQ(acedCommand(RTSTR, "NO_SUCH_COMMAND", RTNONE), RTERROR);
  EXPECT_EQ(acedCommand(RTNONE), RTERROR);
}

// Resbufs of type RTSHORT with values 1 and 0 select the UCS and the WCS. The displacement flag 1
// makes acedTrans ignore the origin, so unitX comes back as the x axis direction. The flag 0 moves
// the point itself, so zero comes back as the UCS origin. An ASSERT failing here leaves only this
// helper, and the calling test goes on.
void transformUcsAxes(ads_point xAxis, ads_point origin) {
  resbuf ucs, wcs;
  ucs.restype = wcs.restype = RTSHORT;
  ucs.resval.rint = 1;
  wcs.resval.rint = 0;
  ads_point unitX = {1, 0, 0}, zero = {0, 0, 0};
  ASSERT_EQ(acedTrans(unitX, &ucs, &wcs, 1, xAxis), RTNORM);
  ASSERT_EQ(acedTrans(zero, &ucs, &wcs, 0, origin), RTNORM);
}

// Turning (1,0,0) by 90 degrees about y gives (cos 90, 0, -sin 90) = (0, 0, -1), which is what the
// first checks expect.
TEST_F(CommandLineTest, UcsTurnedAndTurnedBackIsAsItWas) {
  EXPECT_EQ(acedCommand(RTSTR, "_.ucs", RTSTR, "_Y", RTREAL, 90.0, RTNONE), RTNORM);
  ads_point xAxis, origin;
  transformUcsAxes(xAxis, origin);
  EXPECT_NEAR(xAxis[0], 0.0, 1e-12);  // x turned about y by 90 degrees points along -z
  EXPECT_NEAR(xAxis[2], -1.0, 1e-12);

  EXPECT_EQ(acedCommand(RTSTR, "_.ucs", RTSTR, "_Y", RTREAL, -90.0, RTNONE), RTNORM);
  // The +1 and -1 degree pair shows that small turns also cancel to within 1e-12, not only the
  // right-angle ones.
  EXPECT_EQ(acedCommand(RTSTR, "_.ucs", RTSTR, "_Y", RTREAL, 1.0, RTNONE), RTNORM);
  EXPECT_EQ(acedCommand(RTSTR, "_.ucs", RTSTR, "_Y", RTREAL, -1.0, RTNONE), RTNORM);
  transformUcsAxes(xAxis, origin);
  EXPECT_NEAR(xAxis[0], 1.0, 1e-12);
  EXPECT_NEAR(xAxis[1], 0.0, 1e-12);
  EXPECT_NEAR(xAxis[2], 0.0, 1e-12);
  // Every word passed to acedCommand was used, so nothing is left in the input queue for a later
  // command.
  EXPECT_EQ(cadhost::queuedInputCount(), 0u);
}

// After UCS Z 90 the UCS x axis is world (0,1,0) and the y axis is world (-1,0,0). The point
// (1,2,3) therefore maps to 1*(0,1,0) + 2*(-1,0,0) + (0,0,3) = (-2,1,3), and the reverse call must
// give p back.
TEST_F(CommandLineTest, TransRoundTripsAndRefusesUnknownSystems) {
  EXPECT_EQ(acedCommand(RTSTR, "UCS", RTSTR, "Z", RTREAL, 90.0, RTNONE), RTNORM);
  resbuf ucs, wcs, display;
  ucs.restype = wcs.restype = display.restype = RTSHORT;
  ucs.resval.rint = 1;
  wcs.resval.rint = 0;
  display.resval.rint = 2;
  ads_point p = {1, 2, 3}, world, back;
  ASSERT_EQ(acedTrans(p, &ucs, &wcs, 0, world), RTNORM);
  EXPECT_NEAR(world[0], -2.0, 1e-12);
  EXPECT_NEAR(world[1], 1.0, 1e-12);
  ASSERT_EQ(acedTrans(world, &wcs, &ucs, 0, back), RTNORM);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-12);
  // The code 2 is refused with RTERROR in this call.
  EXPECT_EQ(acedTrans(p, &display, &wcs, 0, world), RTERROR);
}

// Set inside TEST_CLOSE so the test can read both results once the command has finished.
int closeResult = 0, quitResult = 0;
void closeInside() {
  closeResult = acedCommand(RTSTR, "CLOSE", RTNONE);
  quitResult = acedCommand(RTSTR, "QUIT", RTNONE);
}

// Inside a running command, CLOSE and QUIT both give RTERROR. The drawing stays open, no quit is
// requested and the refusal names the drawing.
TEST_F(CommandLineTest, DrawingCannotCloseUnderItsOwnCommand) {
  ASSERT_EQ(acedRegCmds->addCommand("TEST", "TEST_CLOSE", "TEST_CLOSE", 0, closeInside), Acad::eOk);
  EXPECT_EQ(cadhost::runCommand("TEST_CLOSE"), RTNORM);
  EXPECT_EQ(closeResult, RTERROR);
  EXPECT_EQ(quitResult, RTERROR);
  EXPECT_EQ(acDocManagerPtr()->documentCount(), 1);
  EXPECT_FALSE(cadhost::quitRequested());
  EXPECT_NE(cadhost::printedText().find("CLOSE is not possible while a command runs in Drawing1.dwg."),
            std::string::npos);
}

// Returns false when the layer table of the working database cannot be opened. Otherwise the table
// is closed again before the answer is returned.
bool layerExists(const char* name) {
  AcDbLayerTable* table = nullptr;
  if (acdbHostApplicationServices()->workingDatabase()->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return false;
  bool has = table->has(name);
  table->close();
  return has;
}

// Each LAYER line counts as one undo step. U removes only B. REDO brings B back. UNDO 2 then
// removes both steps, B and A.
TEST_F(CommandLineTest, EachCommandIsOneUndoStep) {
  cadhost::queueText("LAYER new A\nLAYER new B\nU\n");
  while (cadhost::queuedInputCount() > 0) cadhost::runNextCommand();
  EXPECT_TRUE(layerExists("A"));
  EXPECT_FALSE(layerExists("B"));
  cadhost::queueText("REDO\n");
  cadhost::runNextCommand();
  EXPECT_TRUE(layerExists("B"));
  cadhost::queueText("UNDO 2\n");
  cadhost::runNextCommand();
  EXPECT_FALSE(layerExists("A"));
  EXPECT_FALSE(layerExists("B"));
}

// The table holds bad requests. After every case only layer 0 must exist, and it must still be on.
TEST_F(CommandLineTest, LayerCommandRefusesBadRequestsAndChangesNothing) {
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"LAYER new 0", "Layer \"0\" already exists."},
      {"LAYER on Nowhere", "No layer is named \"Nowhere\"."},
      {"LAYER paint 0", "Unknown LAYER option \"paint\"."},
      {"LAYER", ""},  // the input ends at the prompt: cancelled
  };
  // For the "LAYER" case the message is "", and find("") returns 0, so that case only checks that
  // the command runs through and changes nothing.
  for (const Case& c : cases) {
    cadhost::clearPrintedText();
    // There is no newline after the text, so the queued line is all the input the command gets.
    cadhost::queueText(c.line);
    cadhost::runNextCommand();
    EXPECT_NE(cadhost::printedText().find(c.message), std::string::npos) << c.line << "\n" << cadhost::printedText();
  }
  AcDbLayerTable* table = nullptr;
  ASSERT_EQ(acdbHostApplicationServices()->workingDatabase()->getLayerTable(table, AcDb::kForRead), Acad::eOk);
  // A single record, layer 0, shows that "LAYER new 0" made no duplicate and that no case created
  // a layer.
  EXPECT_EQ(table->recordIds().size(), 1u);
  table->close();
  AcDbLayerTableRecord* zero = nullptr;
  ASSERT_EQ(acdbOpenObject(zero, acdbHostApplicationServices()->workingDatabase()->layerZero(), AcDb::kForRead),
            Acad::eOk);
  EXPECT_FALSE(zero->isOff());
  zero->close();
}

// The expected text fixes how far the name column is padded in the list, so a change to that
// padding breaks this test.
TEST_F(CommandLineTest, LayerOffAndOnShowInTheList) {
  cadhost::queueText("LAYER new Walls\nLAYER off Walls\nLAYER list\n");
  while (cadhost::queuedInputCount() > 0) cadhost::runNextCommand();
  EXPECT_NE(cadhost::printedText().find("Walls                    off"), std::string::npos) << cadhost::printedText();
}

// runNextCommand returns true even for an unknown command. The words "now please" are dropped
// along with it and are not read as commands.
TEST_F(CommandLineTest, UnknownCommandIsReportedAndTheLineSkipped) {
  cadhost::queueText("FROBNICATE now please\nREGENALL\n");
  EXPECT_TRUE(cadhost::runNextCommand());
  EXPECT_NE(cadhost::printedText().find("Unknown command \"FROBNICATE\"."), std::string::npos);
  EXPECT_EQ(cadhost::queuedInputCount(), 1u);  // the rest of the line went with it
  EXPECT_TRUE(cadhost::runNextCommand());
  EXPECT_NE(cadhost::printedText().find("Regenerating model."), std::string::npos);
}

// setSupportPath makes the .mnu file findable by its bare name. ads_queueexpr only queues an
// expression, and runQueuedExpressions evaluates what has been queued.
TEST_F(CommandLineTest, QueuedMenuExpressionsRunWhenIdle) {
  kestrum::test::TempDir dir;
  std::ofstream(dir / "caepENU.mnu") << "***MENUGROUP=CAEP\n***POP1\n[&Inside]\n";
  cadhost::setSupportPath({dir.path().string()});
  NotificationLog log;

  // What the add-in's menu install queues: load the group, probe the bar, insert before the last.
  ASSERT_FALSE(acedIsMenuGroupLoaded("CAEP"));
  char found[4096];
  ASSERT_EQ(acedFindFile("caepENU.mnu", found, sizeof found), RTNORM);
  EXPECT_EQ(ads_queueexpr("(command \"_.menuload\" \"caepENU\")"), RTNORM);
  int d = 1;
  while (d <= 16 && acedMenuCmd(("P" + std::to_string(d) + ".1=?").c_str()) != RTNORM) ++d;
  EXPECT_EQ(d, 12);
  EXPECT_EQ(ads_queueexpr(("(menucmd \"P" + std::to_string(d - 1) + "=+caep.pop1\")").c_str()), RTNORM);
  EXPECT_FALSE(acedIsMenuGroupLoaded("CAEP"));  // nothing runs before the command line is idle

  cadhost::runQueuedExpressions();
  // The group was loaded as "CAEP" and is found as "caep", so this lookup does not depend on case.
  EXPECT_TRUE(acedIsMenuGroupLoaded("caep"));
  std::vector<std::string> bar = cadhost::menuBar();
  ASSERT_EQ(bar.size(), 12u);
  EXPECT_EQ(bar[10], "caep.pop1");
  EXPECT_EQ(bar[11], "acad.pop16");
  // Each queued expression is wrapped in lispWillStart and lispEnded. MENULOAD is nested inside
  // the first, and menucmd starts no command.
  EXPECT_EQ(log.entries,
            (std::vector<std::string>{"E:lispWillStart (command \"_.menuload\" \"caepENU\")",
                                      "E:commandWillStart MENULOAD", "E:commandEnded MENULOAD", "E:lispEnded",
                                      "E:lispWillStart (menucmd \"P11=+caep.pop1\")", "E:lispEnded"}));

  // The bar knows which pull-downs it holds.
  EXPECT_EQ(acedMenuCmd("Gcaep.pop1=?"), RTNORM);
  EXPECT_EQ(acedMenuCmd("Gacad.pop16=?"), RTNORM);
  // acad.pop12 is not on the bar, so asking for it gives RTERROR.
  EXPECT_EQ(acedMenuCmd("Gacad.pop12=?"), RTERROR);

  // And what its reset queues.
  ads_queueexpr("(menucmd \"Gcaep.pop1=-\")");
  // The doubled blank after "command" must still be read as one separator for the group to be
  // unloaded.
  ads_queueexpr("(command  \"_.menuunload\" \"caep\")");
  ads_queueexpr("(menucmd \"P11=+acad.pop16\")");
  ads_queueexpr("(princ \"something else\")");
  cadhost::runQueuedExpressions();
  EXPECT_FALSE(acedIsMenuGroupLoaded("CAEP"));
  EXPECT_EQ(cadhost::menuBar().size(), 12u);  // inserting a pull-down on the bar adds a copy
  EXPECT_EQ(cadhost::menuBar()[10], "acad.pop16");
  EXPECT_EQ(cadhost::menuBar()[11], "acad.pop16");
  EXPECT_NE(cadhost::printedText().find("cannot evaluate (princ"), std::string::npos);
  // Six is the two expressions from the install plus the four from the reset, and the count
  // includes the princ that could not be evaluated.
  EXPECT_EQ(cadhost::evaluatedExpressions().size(), 6u);
}

// A menu group is named in "group.popN" and typed at MENUUNLOAD: a name that cannot be written
// there (a blank, a dot, a control character, or longer than the host keeps) refuses the file.
TEST_F(CommandLineTest, MenuLoadRefusesAGroupNameThatCannotBeTyped) {
  kestrum::test::TempDir dir;
  struct Case {
    std::string group;
    bool loads;
    const char* refusal = "is not a menu group name";
  };
  // The string with \0 needs its length argument: without it the constructor would stop at the
  // zero byte and the group would read "CA".
  const Case cases[] = {{"CAEP", true},
                        {"My_Menu-2", true},
                        {"CA EP", false},
                        {"ACAD.X", false},
                        // A control byte is refused with the line before the name is looked at.
                        {std::string("CA\x01P"), false, "line 1 holds the byte 0x01, which no text holds"},
                        {std::string("CA\0P", 4), false, "line 1 holds the byte 0x00, which no text holds"},
                        {std::string(32, 'M'), false}};
  for (const Case& c : cases) {
    // Opening in binary mode with trunc writes the bytes exactly as given, including \x01 and \0,
    // and replaces the previous case's file.
    std::ofstream(dir / "menu.mnu", std::ios::binary | std::ios::trunc)
        << "***MENUGROUP=" << c.group << "\n***POP1\n[&Inside]\n[Run]^C^CREGENALL\n";
    const std::vector<std::string> before = cadhost::loadedMenuGroups();
    cadhost::clearPrintedText();
    cadhost::queueText("MENULOAD " + (dir / "menu.mnu").string() + "\n");
    ASSERT_TRUE(cadhost::runNextCommand());
    const std::vector<std::string> after = cadhost::loadedMenuGroups();
    if (c.loads) {
      EXPECT_EQ(after.size(), before.size() + 1) << c.group << "\n" << cadhost::printedText();
      // Puts the menus back as they were, so the next case's "before" list does not already hold
      // this group.
      cadhost::resetMenus();
    } else {
      EXPECT_EQ(after, before) << c.group;
      EXPECT_NE(cadhost::printedText().find(c.refusal), std::string::npos) << c.group << "\n" << cadhost::printedText();
    }
  }
}

// A file that is no menu file is refused, naming the file and the first line no menu file holds
// with why, or why the whole file is none; nothing is loaded. Random bytes, as of a file given by
// mistake, are refused too: a fixed seed, so the refusal is the same on every run.
TEST_F(CommandLineTest, MenuLoadRefusesAFileThatIsNoMenuFile) {
  using namespace std::string_literals;
  kestrum::test::TempDir dir;
  // The engine std::mt19937 is fully specified by the C++ standard, so seed 82 gives the same 4096
  // bytes everywhere. Each output is cut to its low 8 bits.
  std::mt19937 bytes(82);
  std::string random(4096, '\0');
  for (char& c : random) c = static_cast<char>(bytes() & 0xFF);
  ASSERT_NE(random.front(), '\n');  // so that its first line holds bytes
  const std::string menu =
      "//  a note\n***MENUGROUP=GOOD\n\n***POP1\n**GOOD\nID_Top [&Good]\nID_Run [Run]^C^CREGENALL\n";
  struct Case {
    const char* name;
    std::string content;
    const char* refusal;  // nullptr: it loads
  };
  // The ""s literal keeps the embedded zero byte, where a plain literal would end at it. The "a
  // label not closed" and "random bytes" cases check only the start of their messages.
  const Case cases[] = {
      {"a menu file", menu, nullptr},
      {"with CR LF line ends and a tab", "***MENUGROUP=GOOD\r\n***POP1\r\nID_Top\t[&Good]\r\nID_Run\t[Run]REGENALL\r\n",
       nullptr},
      {"UTF-8 labels", "***MENUGROUP=GOOD\n***POP1\n[&Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC]\n[Run]REGENALL\n", nullptr},
      {"another kind of section holds anything",
       "***MENUGROUP=GOOD\n***TABLET1\n^C^CREGENALL\n***POP1\n[&Good]\n[Run]REGENALL\n", nullptr},
      {"random bytes", random, "line 1 "},  // a control byte or no UTF-8, whichever comes first
      {"a zero byte", menu + "ID_Bad [B\0d]\n"s, "line 8 holds the byte 0x00, which no text holds"},
      {"a bell", "***POP1\n[&Good]\n[Be\x07l]\n", "line 3 holds the byte 0x07, which no text holds"},
      {"Latin-1, not UTF-8", "***POP1\n[&Gr\xFC\xDF]\n", "line 2 is not UTF-8 text"},
      {"an overlong form", "***POP1\n[&\xC0\xAF]\n", "line 2 is not UTF-8 text"},
      {"a cut sequence at the end", "***POP1\n[&Good]\n[Cut\xE2\x82", "line 3 is not UTF-8 text"},
      {"plain text", "These are my notes.\n***POP1\n",
       "line 1 comes before any section (a line starting \"***\"): These are my notes."},
      {"a pull-down line of no form", menu + "REGENALL\n",
       "line 8 is neither an item (\"[label]macro\") nor a name (\"**NAME\"): REGENALL"},
      {"a label not closed", "***POP1\n[&Good\n", "line 2 is neither an item"},
      {"a line over the bound", menu + "ID_Long [Long]" + std::string(5000, 'x') + "\n",
       "line 8 is longer than 4096 bytes"},
      {"empty", "", "it holds no section (no line starting \"***\")"},
      {"notes only", "// nothing here\n\n", "it holds no section (no line starting \"***\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Binary mode with trunc writes each case's bytes untouched, including the CR LF ends, and
    // leaves nothing behind from the previous case.
    std::ofstream(dir / "menu.mnu", std::ios::binary | std::ios::trunc) << c.content;
    const std::vector<std::string> before = cadhost::loadedMenuGroups();
    cadhost::clearPrintedText();
    cadhost::queueText("MENULOAD " + (dir / "menu.mnu").string() + "\n");
    ASSERT_TRUE(cadhost::runNextCommand());
    if (!c.refusal) {
      EXPECT_EQ(cadhost::loadedMenuGroups().size(), before.size() + 1) << cadhost::printedText();
      // A file that loads is looked up by the group name it declares, GOOD, which is written in
      // lower case here.
      EXPECT_FALSE(cadhost::menuItems("good.pop1").empty()) << cadhost::printedText();
      cadhost::resetMenus();
      continue;
    }
    EXPECT_EQ(cadhost::loadedMenuGroups(), before);
    // A refused file leaves no pull-down under its own base name either.
    EXPECT_TRUE(cadhost::menuItems("menu.pop1").empty());
    EXPECT_NE(
        cadhost::printedText().find("Cannot load the menu file " + (dir / "menu.mnu").string() + ": " + c.refusal),
        std::string::npos)
        << cadhost::printedText();
    EXPECT_NE(cadhost::printedText().find("; nothing was loaded."), std::string::npos) << cadhost::printedText();
  }
  // A folder of the name is there, but is no file.
  std::filesystem::create_directory(dir / "folder.mnu");
  cadhost::clearPrintedText();
  cadhost::queueText("MENULOAD " + (dir / "folder.mnu").string() + "\n");
  ASSERT_TRUE(cadhost::runNextCommand());
  EXPECT_NE(cadhost::printedText().find("Cannot load the menu file \"" + (dir / "folder.mnu").string() +
                                        "\": it is a folder, not a file."),
            std::string::npos)
      << cadhost::printedText();
}

// The first folder on the support path does not exist. The search passes over it and finds the
// file in the second folder.
TEST_F(CommandLineTest, FindFileReportsMissingAndTooLong) {
  kestrum::test::TempDir dir;
  std::ofstream(dir / "here.txt") << "x";
  cadhost::setSupportPath({"/no/such/folder", dir.path().string()});
  char found[4096];
  EXPECT_EQ(acedFindFile("here.txt", found, sizeof found), RTNORM);
  EXPECT_EQ(std::string(found), (dir / "here.txt").string());
  EXPECT_EQ(acedFindFile("absent.txt", found, sizeof found), RTERROR);
  char tiny[4];
  // The full path does not fit in four chars, so the call gives RTERROR.
  EXPECT_EQ(acedFindFile("here.txt", tiny, sizeof tiny), RTERROR);
}

// The name is accepted in either case and 5 is refused. The saved value is written back at the
// end, so later tests see CMDECHO as it was.
TEST_F(CommandLineTest, CmdechoCanBeReadSetAndRestored) {
  resbuf value;
  ASSERT_EQ(acedGetVar("CMDECHO", &value), RTNORM);
  ASSERT_EQ(value.restype, RTSHORT);
  short saved = value.resval.rint;
  value.resval.rint = 0;
  EXPECT_EQ(acedSetVar("cmdecho", &value), RTNORM);
  resbuf check;
  acedGetVar("CMDECHO", &check);
  EXPECT_EQ(check.resval.rint, 0);
  value.resval.rint = 5;
  EXPECT_EQ(acedSetVar("CMDECHO", &value), RTERROR);
  value.resval.rint = saved;
  EXPECT_EQ(acedSetVar("CMDECHO", &value), RTNORM);
  EXPECT_EQ(acedGetVar("NO_SUCH_VARIABLE", &check), RTERROR);
}

}  // namespace
