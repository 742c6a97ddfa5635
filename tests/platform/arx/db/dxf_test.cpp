/*
 * Tests writing the fixture's database to DXF text and reading it back. SetUp gives each test a
 * database with one extra layer (off, colour 3, continuous linetype), one TestThing entity on that
 * layer with its label, count, value and colour set, and an empty dictionary under the named
 * objects dictionary. Each test writes that database with dxfOut. It then checks the text, hands
 * it to an external Python reader, reloads it with dxfIn or dxfInText, or damages it first and
 * checks the status and messages that come back. Every object opened for read or write is closed
 * before the next one is opened or the database is written.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "arx/dbdatabase.h"
#include "test_env.h"
#include "test_thing.h"

namespace {

using kestrum::test::readFile;
using kestrum::test::TempDir;

class Dxf : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class is registered before addThing creates a TestThing and before any test reads one
    // back from a file.
    TestThing::registerClass();
    AcDbLayerTable* layers = nullptr;
    db.getLayerTable(layers, AcDb::kForWrite);
    auto* layer = new AcDbLayerTableRecord();
    layer->setName("CAE_LBC");
    layer->setIsOff(true);
    layer->setColorIndex(3);
    layer->setLinetypeObjectId(db.continuousLinetype());
    // The layer must exist before the thing is put on it further down, so the table and record are
    // added and closed first.
    layers->add(layer);
    layer->close();
    layers->close();
    // The label holds a newline and a caret; the round-trip test expects it back whole, from one
    // DXF value line.
    thing = addThing(db, "load 1\nline two ^ caret", 7);
    TestThing* opened = nullptr;
    acdbOpenObject(opened, thing, AcDb::kForWrite);
    opened->setLayer("CAE_LBC");
    opened->setValue(0.125);
    opened->setColorIndex(5);
    opened->close();
    AcDbDictionary* named = nullptr;
    db.getNamedObjectsDictionary(named, AcDb::kForWrite);
    auto* models = new AcDbDictionary();
    AcDbObjectId id;
    // Stored under an upper-case key; the round-trip test looks it up in lower case and still
    // expects to find it.
    named->setAt("ANALYSIS_MODELS", models, id);
    models->close();
    named->close();
  }
  AcDbDatabase db;
  AcDbObjectId thing;
  // Per-test directory; every path below is built in it with operator/.
  TempDir dir;
};

TEST_F(Dxf, StandardReaderAuditsTheFileWithoutErrors) {
  const auto path = dir / "drawing.dxf";
  ASSERT_EQ(db.dxfOut(path.string()), Acad::eOk);
  const std::string text = readFile(path);
  // The sections, in the standard order.
  std::size_t at = 0;
  // Group code 2 followed by the name marks a section header. Each search starts where the
  // previous section was found, so the loop checks the order of the sections, not just that they
  // are there.
  for (const char* section : {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}) {
    std::size_t found = text.find("  2\n" + std::string(section) + "\n", at);
    ASSERT_NE(found, std::string::npos) << section;
    at = found;
  }
  const auto script = dir / "audit.py";
  // Prints every audit error and exits nonzero if the layer is lost, not off, or the auditor has
  // errors. The output goes to audit.txt and is shown only when the exit status is nonzero.
  std::ofstream(script) << "import sys, ezdxf\n"
                           "doc = ezdxf.readfile(sys.argv[1])\n"
                           "auditor = doc.audit()\n"
                           "for e in auditor.errors: print(e.message)\n"
                           "layer = doc.layers.get('CAE_LBC')\n"
                           "assert layer is not None and layer.is_off(), 'layer CAE_LBC lost'\n"
                           "assert not auditor.has_errors\n";
  const std::string command =
      "/usr/bin/python3 " + script.string() + " " + path.string() + " > " + (dir / "audit.txt").string() + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << readFile(dir / "audit.txt");
}

TEST_F(Dxf, RoundTripKeepsTablesEntitiesAndDictionaries) {
  const auto path = dir / "drawing.dxf";
  ASSERT_EQ(db.dxfOut(path.string()), Acad::eOk);
  AcDbDatabase loaded(false);
  std::vector<std::string> messages;
  ASSERT_EQ(loaded.dxfIn(path.string(), &messages), Acad::eOk);
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty vector.
  EXPECT_TRUE(messages.empty()) << messages.front();

  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(loaded.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
  AcDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(layers->getAt("CAE_LBC", layer, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(layer->isOff());
  EXPECT_EQ(layer->colorIndex(), 3);
  // Object ids belong to one database, so the linetype is compared with the reloaded database's
  // own continuous linetype.
  EXPECT_EQ(layer->linetypeObjectId(), loaded.continuousLinetype());
  layer->close();
  layers->close();

  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, loaded.modelSpaceId(), AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(space->entityIds().size(), 1u);
  AcDbObjectId loadedThing = space->entityIds()[0];
  space->close();
  // Ids differ between the two databases, but the handle written to the file must come back
  // unchanged.
  EXPECT_EQ(loadedThing.handle(), thing.handle());
  TestThing* read = nullptr;
  ASSERT_EQ(acdbOpenObject(read, loadedThing, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(read->label(), "load 1\nline two ^ caret");  // one DXF line, read back whole
  EXPECT_EQ(read->count(), 7);
  EXPECT_EQ(read->value(), 0.125);
  EXPECT_EQ(read->layer(), "CAE_LBC");
  EXPECT_EQ(read->colorIndex(), 5);
  read->close();

  AcDbDictionary* named = nullptr;
  ASSERT_EQ(loaded.getNamedObjectsDictionary(named, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(named->has("analysis_models"));
  named->close();
  // A thing added after the load must get a handle above the loaded thing's, so the loaded handles
  // are taken into account.
  EXPECT_GT(addThing(loaded, "new").handle(), thing.handle());
}

TEST_F(Dxf, FarOffHandlesFromAFileResolve) {
  const auto path = dir / "drawing.dxf";
  ASSERT_EQ(db.dxfOut(path.string()), Acad::eOk);
  std::string text = readFile(path);
  // Group code 5 followed by the thing's handle text; only the first match is replaced, with a
  // handle far above the others and wider than 32 bits.
  const std::string mine = "  5\n" + thing.handle().text() + "\n";
  ASSERT_NE(text.find(mine), std::string::npos);
  text.replace(text.find(mine), mine.size(), "  5\nFFFFFFFFF0\n");
  // Binary mode writes the edited bytes back exactly as they were read.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

  AcDbDatabase loaded(false);
  ASSERT_EQ(loaded.dxfIn(path.string()), Acad::eOk);
  AcDbObjectId far;
  ASSERT_EQ(loaded.getAcDbObjectId(far, false, AcDbHandle(0xFFFFFFFFF0)), Acad::eOk);
  EXPECT_EQ(readThing(far, [](TestThing& t) { return t.count(); }), 7);
  AcDbObjectId added = addThing(loaded, "next");
  EXPECT_GT(added.handle().value(), 0xFFFFFFFFF0u);  // new handles never collide with the file's
  AcDbObjectId found;
  // Looking up the new handle must give back the very id that was added, next to the far-off one.
  ASSERT_EQ(loaded.getAcDbObjectId(found, false, added.handle()), Acad::eOk);
  EXPECT_EQ(found, added);
}

// An entity whose owner is no block would be in the drawing but in no block: never drawn, and
// left out of the next DXF written, while other objects still name it. It goes to the model space,
// with a message.
TEST_F(Dxf, AnEntityWhoseOwnerIsNoBlockGoesToTheModelSpace) {
  const auto path = dir / "drawing.dxf";
  ASSERT_EQ(db.dxfOut(path.string()), Acad::eOk);
  const std::string written = readFile(path);
  // In the written text, the thing's handle line is followed by its owner's code 330.
  const std::string thingHandle = "  5\n" + thing.handle().text() + "\n330\n";
  const size_t owner = written.find(thingHandle);
  ASSERT_NE(owner, std::string::npos);
  // First case: from spans the handle line and the owner value without its newline, and to puts
  // ABCDE in place of the owner value. Second case: the block record table's name code 2 becomes
  // code 1. Each case must still end with the entity in model space and a message.
  const struct {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"owner handle names nothing", written.substr(owner, written.find('\n', owner + thingHandle.size()) - owner),
       thingHandle + "ABCDE"},
      {"block table without its name", "TABLE\n  2\nBLOCK_RECORD\n", "TABLE\n  1\nBLOCK_RECORD\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy of the untouched text.
    std::string text = written;
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), c.from.size(), c.to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    AcDbDatabase loaded(false);
    std::vector<std::string> messages;
    ASSERT_EQ(loaded.dxfIn(path.string(), &messages), Acad::eOk);
    bool said = false;
    // Any one message containing the phrase is enough.
    for (const std::string& m : messages) said = said || m.find("names no block as its owner") != std::string::npos;
    EXPECT_TRUE(said);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, loaded.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    const std::vector<AcDbObjectId> entities = space->entityIds();
    space->close();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].handle(), thing.handle());
    // Writing the loaded database again shows the moved entity is written, not dropped.
    const auto again = dir / "again.dxf";
    ASSERT_EQ(loaded.dxfOut(again.string()), Acad::eOk);
    EXPECT_NE(readFile(again).find("  5\n" + thing.handle().text() + "\n"), std::string::npos)
        << "the entity is written again";
  }
}

TEST_F(Dxf, BadFilesGiveAClearMessageAndLoadNothing) {
  struct Case {
    const char* name;
    const char* text;
    const char* says;
  };
  // The first case has a well-formed HEADER before the bad section; numObjects(true) being 0 shows
  // nothing read before the error is kept.
  const Case cases[] = {
      {"unknown section", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nSECTION\n  2\nGADGETS\n  0\nENDSEC\n  0\nEOF\n",
       "unknown section \"GADGETS\""},
      {"not DXF", "hello world\nthis is text\n", "is not a DXF file"},
      {"no EOF", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n", "is truncated"},
  };
  for (const Case& c : cases) {
    const auto path = dir / "bad.dxf";
    // The default open mode truncates, so each case replaces the previous case's file.
    std::ofstream(path) << c.text;
    AcDbDatabase loaded(false);
    std::vector<std::string> messages;
    EXPECT_EQ(loaded.dxfIn(path.string(), &messages), Acad::eBadDxfFile) << c.name;
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_NE(messages[0].find(c.says), std::string::npos) << c.name << ": " << messages[0];
    EXPECT_EQ(loaded.numObjects(true), 0) << c.name;
  }
}

TEST_F(Dxf, FailingObjectStopsTheExportAndKeepsThePreviousFile) {
  const auto path = dir / "drawing.dxf";
  std::ofstream(path) << "previous";
  TestThing* opened = nullptr;
  acdbOpenObject(opened, thing, AcDb::kForWrite);
  // The flag makes this thing's own writing fail. The status must then be eFilerError, the single
  // message must carry the handle, and the file on disk must still hold the old text.
  opened->failWriting = true;
  opened->close();
  std::vector<std::string> messages;
  EXPECT_EQ(db.dxfOut(path.string(), &messages), Acad::eFilerError);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("(handle " + thing.handle().text() + ")"), std::string::npos) << messages[0];
  EXPECT_EQ(readFile(path), "previous");
}

// A DXF text cut short at every line, or with lines replaced by junk, read from memory: every
// answer is a status, every message names the file, and nothing crashes.
TEST_F(Dxf, DamagedTextFromMemoryIsAnsweredAndNamed) {
  const auto path = dir / "drawing.dxf";
  ASSERT_EQ(db.dxfOut(path.string()), Acad::eOk);
  const std::string text = readFile(path);
  // Offsets where each line starts, plus one past the last newline; for "a\nb\n" this gives {0, 2,
  // 4}, so the last index means the whole text.
  std::vector<std::size_t> lineStarts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') lineStarts.push_back(i + 1);
  const std::string junk[] = {"99999999999999999999", "-1", std::string("\0\xff", 2), "", "  7 x", "1e308"};
  int refused = 0, skipped = 0;
  // Every message must name the file passed to dxfInText. A refusal must come with at least one
  // message, and an eOk with messages counts as a skipped entry.
  auto check = [&](const std::string& damaged, const std::string& what) {
    AcDbDatabase target(false);
    std::vector<std::string> messages;
    Acad::ErrorStatus status = target.dxfInText(damaged, "damaged.dxf", &messages);
    for (const std::string& message : messages)
      ASSERT_NE(message.find("damaged.dxf"), std::string::npos) << what << ": " << message;
    if (status != Acad::eOk) {
      ++refused;
      ASSERT_FALSE(messages.empty()) << what;
    } else if (!messages.empty()) {
      ++skipped;
    }
  };
  for (std::size_t i = 0; i < lineStarts.size(); ++i) {
    check(text.substr(0, lineStarts[i]), "cut at line " + std::to_string(i + 1));
    // For the last index end is the text's size, so junk is appended after the whole text instead
    // of replacing a line.
    const std::size_t end = i + 1 < lineStarts.size() ? lineStarts[i + 1] : text.size();
    for (const std::string& j : junk)
      check(text.substr(0, lineStarts[i]) + j + "\n" + text.substr(end), "line " + std::to_string(i + 1) + " junk");
  }
  // Both outcomes must occur at least once over all the cuts and junk lines.
  EXPECT_GT(refused, 0);
  EXPECT_GT(skipped, 0);  // some damage only cost an entry, which was reported with its line
}

}  // namespace
