/*
 * Tests the document manager and the order of its notifications. Entries start with "D:" for
 * document-manager events, such as documentCreated, and with "E:" for editor events, such as
 * commandWillStart. Each parameterised case runs a prepare step, discards what that step logged
 * with take, then runs its action and compares the log with the expected list. The remaining tests
 * cover the working database following the current document, the iteration order, damaged and
 * absent files, reactors that throw, save vetoes, nested locks and the stack of resource handles.
 */
#include <Standard_ConstructionError.hxx>
#include <Standard_DomainError.hxx>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "arx/accmd.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "host_fixture.h"
#include "test_env.h"

namespace {

using Log = std::vector<std::string>;
using kestrum::test::TempDir;

// Dereferences the manager pointer without checking it, so the host must be set up before this is
// called.
AcApDocManager& docs() { return *acDocManagerPtr(); }

// Runs a command with its answers, as typed.
int type(const std::string& command, const std::vector<std::string>& answers = {}) {
  // Puts the answers into the input before the command starts, so its prompts read them instead of
  // waiting for input.
  cadhost::pushFrontWords(answers);
  return cadhost::runCommand(command);
}

// The log is emptied between prepare and act, so only what act causes is compared with expected.
struct SequenceCase {
  const char* name;
  std::function<void(const TempDir&)> prepare;
  std::function<void(const TempDir&)> act;
  Log expected;
};

// GoogleTest finds this overload through argument-dependent lookup and prints a failing case by
// its name instead of its raw bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// Same as the first drawing's list, plus documentToBeDeactivated for the drawing that was current
// before.
const Log kNewFromOther = {
    "D:documentCreateStarted", "D:documentToBeDeactivated", "D:documentToBeActivated", "D:documentBecameCurrent",
    "E:databaseConstructed",   "D:documentCreated",         "D:documentActivated",     "M:3"};

class DocumentSequenceTest : public HostTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(DocumentSequenceTest, NotifiesInTheDocumentedOrder) {
  const SequenceCase& c = GetParam();
  TempDir dir;
  NotificationLog log;
  log.loadLoggingApplication();
  c.prepare(dir);
  log.take();
  c.act(dir);
  EXPECT_EQ(log.take(), c.expected) << cadhost::printedText();
}

// An ASSERT failing here returns only from this helper, and the calling test goes on.
void saveAs(const TempDir& dir, const char* name) { ASSERT_EQ(type("SAVEAS", {(dir / name).string()}), RTNORM); }

const SequenceCase kSequences[] = {
    {"NewAsFirstDrawing",
     [](const TempDir&) {},
     [](const TempDir&) { docs().newDocument(); },
     {"D:documentCreateStarted", "D:documentToBeActivated", "D:documentBecameCurrent", "E:databaseConstructed",
      "D:documentCreated", "D:documentActivated", "M:3"}},
    {"NewBesideAnother", [](const TempDir&) { docs().newDocument(); }, [](const TempDir&) { docs().newDocument(); },
     kNewFromOther},
    {"Open",
     [](const TempDir& dir) {
       // Saving and then closing a.dwg means the later open has to create a new document. A
       // drawing already open would only be activated.
       docs().newDocument();
       saveAs(dir, "a.dwg");
       docs().closeDocument(docs().curDocument());
       docs().newDocument();
     },
     [](const TempDir& dir) { ASSERT_TRUE(docs().openDocument((dir / "a.dwg").string())); },
     {"D:documentCreateStarted", "D:documentToBeDeactivated", "D:documentToBeActivated", "D:documentBecameCurrent",
      "E:databaseConstructed", "E:dwgFileOpened", "E:initialDwgFileOpenComplete", "D:documentCreated",
      "D:documentActivated", "M:3"}},
    {"Switch",
     [](const TempDir&) {
       docs().newDocument();
       docs().newDocument();
     },
     [](const TempDir&) {
       // The iterator starts with the first document opened, which is not current because the
       // second one was created after it. The caller deletes the iterator.
       AcApDocumentIterator* it = docs().newAcApDocumentIterator();
       AcApDocument* first = it->document();
       delete it;
       docs().activateDocument(first);
     },
     {"D:documentToBeDeactivated", "D:documentToBeActivated", "D:documentBecameCurrent", "D:documentActivated"}},
    {"Qsave",
     [](const TempDir& dir) {
       docs().newDocument();
       saveAs(dir, "q.dwg");
     },
     [](const TempDir&) { EXPECT_EQ(type("QSAVE"), RTNORM); },
     {"E:commandWillStart QSAVE", "E:beginSave", "E:saveComplete", "E:commandEnded QSAVE"}},
    {"SaveAs",
     [](const TempDir&) { docs().newDocument(); },
     [](const TempDir& dir) { saveAs(dir, "s.dwg"); },
     {"E:commandWillStart SAVEAS", "E:beginSave", "E:saveComplete", "E:commandEnded SAVEAS"}},
    {"SaveAsCancelled",
     [](const TempDir&) { docs().newDocument(); },
     [](const TempDir&) {
       // The escape is queued first, so SAVEAS reads it at its prompt and returns RTCAN before any
       // beginSave.
       cadhost::queueEscape();
       EXPECT_EQ(cadhost::runCommand("SAVEAS"), RTCAN);
     },
     {"E:commandWillStart SAVEAS", "E:commandCancelled SAVEAS"}},
    {"SaveAsIntoMissingFolder",
     [](const TempDir&) { docs().newDocument(); },
     [](const TempDir& dir) { EXPECT_EQ(type("SAVEAS", {(dir / "no/such/folder/x.dwg").string()}), RTERROR); },
     {"E:commandWillStart SAVEAS", "E:beginSave", "E:abortSave", "E:commandFailed SAVEAS"}},
    {"CloseWithAnotherOpen",
     [](const TempDir&) {
       // Closing the current drawing activates the one that is left. No documentToBeDeactivated is
       // sent, because the closed drawing is destroyed instead.
       docs().newDocument();
       docs().newDocument();
     },
     [](const TempDir&) { docs().closeDocument(docs().curDocument()); },
     {"E:beginClose", "M:4", "D:documentToBeDestroyed", "E:databaseToBeDestroyed", "D:documentDestroyed",
      "D:documentToBeActivated", "D:documentBecameCurrent", "D:documentActivated"}},
    {"CloseLast",
     [](const TempDir&) { docs().newDocument(); },
     [](const TempDir&) { docs().closeDocument(docs().curDocument()); },
     {"E:beginClose", "M:4", "D:documentToBeDestroyed", "E:databaseToBeDestroyed", "D:documentDestroyed"}},
    {"Quit",
     [](const TempDir&) { docs().newDocument(); },
     [](const TempDir&) { docs().quit(); },
     {"M:8", "E:beginClose", "M:4", "D:documentToBeDestroyed", "E:databaseToBeDestroyed", "D:documentDestroyed",
      "M:2"}},
};

// The case name becomes the test name, so each name must be unique and must contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, DocumentSequenceTest, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

using DocumentTest = HostTest;

// Three databases are constructed: two by newDocument and one by the second open. The first open
// of a.dwg constructs none because the file is already open, so the vector has three entries.
TEST_F(DocumentTest, NewDrawingIsCurrentWhenItsDatabaseIsConstructed) {
  TempDir dir;
  NotificationLog log;
  docs().newDocument();
  saveAs(dir, "a.dwg");
  docs().newDocument();
  ASSERT_TRUE(docs().openDocument((dir / "a.dwg").string()));  // a drawing already open is only activated
  // The open above made a.dwg current, so this closes a.dwg.
  docs().closeDocument(docs().curDocument());
  ASSERT_TRUE(docs().openDocument((dir / "a.dwg").string()));
  EXPECT_EQ(log.constructedWhileCurrent, (std::vector<bool>{true, true, true}));
}

TEST_F(DocumentTest, WorkingDatabaseFollowsTheCurrentDocument) {
  AcApDocument* first = docs().newDocument();
  AcApDocument* second = docs().newDocument();
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), second->database());
  docs().activateDocument(first);
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), first->database());
  EXPECT_EQ(docs().document(first->database()), first);
  docs().closeDocument(first);
  EXPECT_EQ(docs().curDocument(), second);
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), second->database());
  docs().closeDocument(second);
  // Once no document is open, both the working database and the current document are null.
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);
  EXPECT_EQ(docs().curDocument(), nullptr);
}

// The order follows opening, not activation: a was activated last and still comes first. The names
// count from Drawing1.dwg because the plain HostTest fixture opens no drawing.
TEST_F(DocumentTest, IteratorVisitsDocumentsInOpeningOrder) {
  AcApDocument* a = docs().newDocument();
  AcApDocument* b = docs().newDocument();
  docs().activateDocument(a);
  std::vector<AcApDocument*> seen;
  AcApDocumentIterator* it = docs().newAcApDocumentIterator();
  for (; !it->done(); it->step()) seen.push_back(it->document());
  delete it;
  EXPECT_EQ(seen, (std::vector<AcApDocument*>{a, b}));
  EXPECT_STREQ(a->fileName(), "Drawing1.dwg");
  EXPECT_STREQ(b->fileName(), "Drawing2.dwg");
  EXPECT_EQ(a->transactionManager(), a->database()->transactionManager());
}

// A new document is created, its database fails to read, and it is destroyed again. The previous
// document is then reactivated without documentCreated, and the file's bytes are left as they
// were.
TEST_F(DocumentTest, DamagedDrawingOpensNothingAndLeavesTheFileAlone) {
  TempDir dir;
  const std::string bytes = "not a drawing at all\n";
  std::string path = (dir / "bad.dwg").string();
  { std::ofstream(path, std::ios::binary) << bytes; }
  AcApDocument* before = docs().newDocument();
  NotificationLog log;
  EXPECT_EQ(docs().openDocument(path), nullptr);
  EXPECT_EQ(docs().documentCount(), 1);
  EXPECT_EQ(docs().curDocument(), before);
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), before->database());
  EXPECT_EQ(kestrum::test::readFile(path), bytes);
  EXPECT_NE(cadhost::printedText().find("nothing was opened"), std::string::npos);
  EXPECT_EQ(log.entries, (Log{"D:documentCreateStarted", "D:documentToBeDeactivated", "D:documentToBeActivated",
                              "D:documentBecameCurrent", "E:databaseConstructed", "D:documentToBeDestroyed",
                              "E:databaseToBeDestroyed", "D:documentDestroyed", "D:documentToBeActivated",
                              "D:documentBecameCurrent", "D:documentActivated"}));
}

// Unlike a damaged file, a path that does not exist is refused before any document is created, so
// nothing is notified.
TEST_F(DocumentTest, MissingDrawingNotifiesNothing) {
  docs().newDocument();
  NotificationLog log;
  EXPECT_EQ(docs().openDocument("/no/such/drawing.dwg"), nullptr);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_NE(cadhost::printedText().find("Cannot find the file \"/no/such/drawing.dwg\""), std::string::npos);
}

// A reactor that throws from every notification it gets.
struct ThrowingReactor : AcApDocManagerReactor, AcEditorReactor {
  // Throws a standard exception, whose message must appear in the report.
  void documentCreated(AcApDocument*) override { throw std::runtime_error("reactor broke"); }
  // Throws an int, which has no message, so the report says only "commandWillStart failed.".
  void commandWillStart(const char*) override { throw 42; }
};

// Both registrations are removed while thrower is still alive. The later reactor must still get
// documentCreated and commandEnded.
TEST_F(DocumentTest, ThrowingReactorDoesNotStopTheHostOrOtherReactors) {
  ThrowingReactor thrower;
  docs().addReactor(&thrower);
  acedEditor->addReactor(&thrower);
  NotificationLog log;  // registered after the thrower, so it is notified after it
  AcApDocument* doc = docs().newDocument();
  EXPECT_EQ(cadhost::runCommand("REGENALL"), RTNORM);
  docs().removeReactor(&thrower);
  acedEditor->removeReactor(&thrower);
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(std::find(log.entries.begin(), log.entries.end(), "D:documentCreated"), log.entries.end());
  EXPECT_NE(std::find(log.entries.begin(), log.entries.end(), "E:commandEnded REGENALL"), log.entries.end());
  EXPECT_NE(cadhost::printedText().find("documentCreated failed: reactor broke"), std::string::npos);
  EXPECT_NE(cadhost::printedText().find("commandWillStart failed."), std::string::npos);
}

// The geometry kernel's exceptions derive from no standard class; a reactor or a command that
// lets one through is reported with the exception's name and message, not as a bare failure.
struct KernelFailingReactor : AcEditorReactor {
  void commandWillStart(const char*) override { throw Standard_DomainError("Location with scaling is forbidden"); }
};

// The reactor's throw does not stop REGENALL, which still returns RTNORM. A command that throws
// gives RTERROR. This fixture has no TearDown of its own, so the group is removed here.
TEST_F(DocumentTest, AGeometryKernelFailureIsReportedWithItsNameAndMessage) {
  docs().newDocument();
  ASSERT_EQ(acedRegCmds->addCommand("KERNEL_TEST", "KERNELFAIL", "KERNELFAIL", 0,
                                    [] { throw Standard_ConstructionError("null determinant"); }),
            Acad::eOk);
  KernelFailingReactor failing;
  acedEditor->addReactor(&failing);
  cadhost::clearPrintedText();
  EXPECT_EQ(type("REGENALL"), RTNORM);
  EXPECT_EQ(type("KERNELFAIL"), RTERROR);
  acedEditor->removeReactor(&failing);
  EXPECT_EQ(acedRegCmds->removeGroup("KERNEL_TEST"), Acad::eOk);
  const std::string printed = cadhost::printedText();
  EXPECT_NE(printed.find("commandWillStart failed: the geometry kernel raised Standard_DomainError: Location with "
                         "scaling is forbidden"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("KERNELFAIL failed: the geometry kernel raised Standard_ConstructionError: null determinant"),
            std::string::npos)
      << printed;
}

// Vetoes every save it is told of, as an application that could not write the files the drawing
// names does.
struct VetoingReactor : AcEditorReactor {
  // Calls vetoSave from inside beginSave, the only place the test below shows a veto taking
  // effect.
  void beginSave(AcDbDatabase*, const char*) override { docs().vetoSave(); }
};

// Both a save under a new name and a QSAVE of kept.dwg must end in abortSave and commandFailed.
// new.dwg must not be written, and kept.dwg must keep its name and its bytes.
TEST_F(DocumentTest, ASaveVetoedInBeginSaveWritesNothingAndFailsItsCommand) {
  TempDir dir;
  AcApDocument* doc = docs().newDocument();
  saveAs(dir, "kept.dwg");
  const std::string kept = (dir / "kept.dwg").string(), bytes = kestrum::test::readFile(kept);
  VetoingReactor vetoing;
  acedEditor->addReactor(&vetoing);
  NotificationLog log;
  cadhost::clearPrintedText();
  EXPECT_EQ(type("SAVEAS", {(dir / "new.dwg").string()}), RTERROR);
  EXPECT_EQ(type("QSAVE"), RTERROR);
  acedEditor->removeReactor(&vetoing);
  EXPECT_EQ(log.take(), (Log{"E:commandWillStart SAVEAS", "E:beginSave", "E:abortSave", "E:commandFailed SAVEAS",
                             "E:commandWillStart QSAVE", "E:beginSave", "E:abortSave", "E:commandFailed QSAVE"}));
  EXPECT_NE(cadhost::printedText().find("Cannot save \"" + (dir / "new.dwg").string() + "\" (eFileAccessErr)"),
            std::string::npos)
      << cadhost::printedText();
  EXPECT_FALSE(std::filesystem::exists(dir / "new.dwg"));
  EXPECT_EQ(doc->fileName(), kept);
  EXPECT_EQ(kestrum::test::readFile(kept), bytes);
  // A veto outside beginSave stops nothing, nor does the one before.
  docs().vetoSave();
  EXPECT_EQ(type("SAVEAS", {(dir / "new.dwg").string()}), RTNORM) << cadhost::printedText();
  EXPECT_TRUE(std::filesystem::exists(dir / "new.dwg"));
}

// Three locks are taken. After two unlocks the mode is still kWrite, the third unlock gives
// kNotLocked, and a fourth unlock gives eNotFound.
TEST_F(DocumentTest, LocksNestAndResourceHandlesStack) {
  AcApDocument* doc = docs().newDocument();
  EXPECT_EQ(doc->myLockMode(), AcAp::kNotLocked);
  EXPECT_EQ(docs().lockDocument(doc, AcAp::kRead), Acad::eOk);
  EXPECT_EQ(docs().lockDocument(doc, AcAp::kWrite, "FEA_EXPLORER", nullptr, true), Acad::eOk);
  EXPECT_EQ(docs().lockDocument(doc, AcAp::kRead), Acad::eOk);
  EXPECT_EQ(doc->myLockMode(), AcAp::kWrite);  // the strongest mode taken
  EXPECT_EQ(docs().unlockDocument(doc), Acad::eOk);
  EXPECT_EQ(docs().unlockDocument(doc), Acad::eOk);
  EXPECT_EQ(doc->myLockMode(), AcAp::kWrite);
  EXPECT_EQ(docs().unlockDocument(doc), Acad::eOk);
  EXPECT_EQ(doc->myLockMode(), AcAp::kNotLocked);
  EXPECT_EQ(docs().unlockDocument(doc), Acad::eNotFound);

  // Resource handles form a stack: the last one pushed is current, and popping brings back the one
  // below it.
  int a = 0, b = 0;
  docs().pushResourceHandle(&a);
  docs().pushResourceHandle(&b);
  EXPECT_EQ(docs().currentResourceHandle(), &b);
  docs().popResourceHandle();
  EXPECT_EQ(docs().currentResourceHandle(), &a);
  docs().popResourceHandle();
  docs().popResourceHandle();  // an extra pop changes nothing
  EXPECT_EQ(docs().resourceHandleDepth(), 0);
}

}  // namespace
