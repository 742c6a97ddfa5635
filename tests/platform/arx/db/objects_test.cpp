/*
 * Exercises the object database through its public calls: the tables a new drawing holds, adding
 * layers and objects, how ids map to handles across many additions, the statuses a direct open
 * returns, erase and unerase with their notifications, entity properties and the graphics-modified
 * queue, and the id array's editing rules. Each test gets a fresh AcDbDatabase from the fixture,
 * and TestThing is registered in SetUp so addThing can create its entities. Objects are opened,
 * checked and closed in pairs, and several checks depend on an earlier close having released the
 * object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arx/dbdatabase.h"
#include "test_thing.h"

namespace {

class Objects : public ::testing::Test {
 protected:
  // Registration runs before every test because addThing and the casts in the reactors need the
  // TestThing class known to the runtime.
  void SetUp() override { TestThing::registerClass(); }
  // A new database per test, so handles, object counts and reactors never carry over from one test
  // to the next.
  AcDbDatabase db;
};

TEST_F(Objects, NewDatabaseHoldsTheStandardTables) {
  AcDbBlockTable* blocks = nullptr;
  ASSERT_EQ(db.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
  AcDbObjectId space;
  EXPECT_EQ(blocks->getAt("*Model_Space", space), Acad::eOk);
  // The block found by name and the id the database keeps for model space must be the same object.
  EXPECT_EQ(space, db.modelSpaceId());
  blocks->close();

  AcDbLinetypeTable* linetypes = nullptr;
  ASSERT_EQ(db.getLinetypeTable(linetypes, AcDb::kForRead), Acad::eOk);
  AcDbObjectId continuous;
  EXPECT_EQ(linetypes->getAt("CONTINUOUS", continuous), Acad::eOk);
  EXPECT_EQ(linetypes->getAt("continuous", continuous), Acad::eOk);  // names ignore case
  linetypes->close();

  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(db.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(layers->has("0"));
  // Only the standard layer exists in a new drawing; CAE_MESH appears only once a test adds it.
  EXPECT_FALSE(layers->has("CAE_MESH"));
  layers->close();
  EXPECT_FALSE(db.canUndo());  // building the default drawing is not an undoable change
}

TEST_F(Objects, LayerCreatedAsTheAddInDoesKeepsItsFlags) {
  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
  auto* layer = new AcDbLayerTableRecord();
  layer->setName("CAE_MESH");
  layer->setIsFrozen(false);
  layer->setIsOff(true);
  // These setters mirror the flags an add-in sets when it creates its layer; the read-back below
  // checks each one survived the add and close.
  layer->setVPDFLT(false);
  layer->setIsLocked(true);
  layer->setLinetypeObjectId(db.continuousLinetype());
  AcDbObjectId id;
  ASSERT_EQ(layers->add(id, layer), Acad::eOk);
  layer->close();

  auto* duplicate = new AcDbLayerTableRecord();
  duplicate->setName("cae_mesh");
  // Names are compared without case, so "cae_mesh" collides with "CAE_MESH" and the record is
  // refused.
  EXPECT_EQ(layers->add(duplicate), Acad::eDuplicateKey);
  // A refused record never joins the database, so the caller still owns it and must delete it, as
  // the next line does.
  EXPECT_EQ(duplicate->database(), nullptr);
  delete duplicate;
  layers->close();

  AcDbLayerTableRecord* read = nullptr;
  ASSERT_EQ(acdbOpenObject(read, id, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(read->isOff());
  EXPECT_TRUE(read->isLocked());
  EXPECT_FALSE(read->isFrozen());
  EXPECT_EQ(read->linetypeObjectId(), db.continuousLinetype());
  // Adding through the layer table makes that table the record's owner.
  EXPECT_EQ(read->ownerId(), db.layerTableId());
  read->close();
}

TEST_F(Objects, AddAndAppendGiveIdsAndOwners) {
  auto* thing = new TestThing();
  EXPECT_TRUE(thing->objectId().isNull());  // not in a database yet
  AcDbObjectId id;
  ASSERT_EQ(db.addAcDbObject(id, thing), Acad::eOk);
  EXPECT_FALSE(id.isNull());
  EXPECT_EQ(thing->objectId(), id);
  EXPECT_EQ(id.database(), &db);

  AcDbObjectId again;
  // Adding an object that is already resident fails with eAlreadyInDb but still reports its
  // existing id, as the next check shows.
  EXPECT_EQ(db.addAcDbObject(again, thing), Acad::eAlreadyInDb);
  EXPECT_EQ(again, id);
  thing->close();

  AcDbObjectId entity = addThing(db, "placed");
  AcDbEntity* opened = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(opened, entity, AcDb::kForRead), Acad::eOk);
  // appendAcDbEntity in addThing makes model space the owner, and a new entity starts on layer "0"
  // with colour index 256.
  EXPECT_EQ(opened->ownerId(), db.modelSpaceId());
  EXPECT_EQ(opened->layer(), "0");
  EXPECT_EQ(opened->colorIndex(), 256);
  opened->close();

  AcDbObjectId lookedUp;
  EXPECT_EQ(db.getAcDbObjectId(lookedUp, false, entity.handle()), Acad::eOk);
  EXPECT_EQ(lookedUp, entity);
  // No object in this small database has this handle, so the lookup fails with eUnknownHandle
  // instead of returning a null id.
  EXPECT_EQ(db.getAcDbObjectId(lookedUp, false, AcDbHandle(999999)), Acad::eUnknownHandle);
}

// The database keeps its objects' records in large blocks: ids handed out before many later
// additions still open their own object, and every object is listed once, in handle order.
TEST_F(Objects, IdsStayValidAndListedInOrderAcrossManyAdditions) {
  // Ten thousand additions push the ids well past the sampled indexes 4095, 4096, 4097, 8191 and
  // 8192, which sit on either side of multiples of 4096.
  constexpr int kThings = 10000;
  std::vector<AcDbObjectId> ids;
  for (int i = 0; i < kThings; ++i) ids.push_back(addThing(db, "t" + std::to_string(i), i));
  for (int i : {0, 1, 4095, 4096, 4097, 8191, 8192, kThings - 1}) {
    SCOPED_TRACE(i);
    TestThing* thing = nullptr;
    ASSERT_EQ(acdbOpenObject(thing, ids[static_cast<std::size_t>(i)], AcDb::kForRead), Acad::eOk);
    // Each thing was given its index as its count, so a wrong record behind an id shows up as a
    // wrong count.
    EXPECT_EQ(thing->count(), i);
    EXPECT_EQ(thing->objectId(), ids[static_cast<std::size_t>(i)]);
    thing->close();
    AcDbObjectId lookedUp;
    ASSERT_EQ(db.getAcDbObjectId(lookedUp, false, ids[static_cast<std::size_t>(i)].handle()), Acad::eOk);
    EXPECT_EQ(lookedUp, ids[static_cast<std::size_t>(i)]);
  }
  const std::vector<AcDbObjectId> listed = db.objectIds();
  ASSERT_EQ(static_cast<int>(listed.size()), db.numObjects());
  // The list holds the objects of the default drawing as well as the things, so it must be
  // strictly longer than kThings.
  ASSERT_GT(listed.size(), std::size_t{kThings});
  for (std::size_t i = 1; i < listed.size(); ++i) ASSERT_LT(listed[i - 1].handle(), listed[i].handle()) << i;
  const auto firstThing = std::find(listed.begin(), listed.end(), ids.front());
  ASSERT_NE(firstThing, listed.end());
  // The things must follow one another directly from the first thing on: no other object was
  // listed between two additions.
  EXPECT_TRUE(std::equal(ids.begin(), ids.end(), firstThing));
}

TEST_F(Objects, DirectOpenStatuses) {
  AcDbObjectId id = addThing(db, "a");
  AcDbObject* writer = nullptr;
  ASSERT_EQ(acdbOpenObject(writer, id, AcDb::kForWrite), Acad::eOk);
  AcDbObject* other = nullptr;
  // A write open is exclusive: a second open in either mode fails and leaves the out pointer null.
  EXPECT_EQ(acdbOpenObject(other, id, AcDb::kForWrite), Acad::eWasOpenForWrite);
  EXPECT_EQ(acdbOpenObject(other, id, AcDb::kForRead), Acad::eWasOpenForWrite);
  EXPECT_EQ(other, nullptr);
  ASSERT_EQ(writer->erase(), Acad::eOk);
  writer->close();

  // An erased object opens only when the caller passes true for opening erased objects.
  EXPECT_EQ(acdbOpenObject(other, id, AcDb::kForRead), Acad::eWasErased);
  ASSERT_EQ(acdbOpenObject(other, id, AcDb::kForRead, true), Acad::eOk);
  AcDbObject* second = nullptr;
  // A reader blocks a writer just as a writer blocks everyone else.
  EXPECT_EQ(acdbOpenObject(second, id, AcDb::kForWrite, true), Acad::eWasOpenForRead);
  other->close();

  // A sole reader may become the writer and back; with a second reader it may not.
  ASSERT_EQ(acdbOpenObject(other, id, AcDb::kForRead, true), Acad::eOk);
  EXPECT_EQ(other->upgradeOpen(), Acad::eOk);
  EXPECT_TRUE(other->isWriteEnabled());
  EXPECT_EQ(other->downgradeOpen(), Acad::eOk);
  EXPECT_FALSE(other->isWriteEnabled());
  ASSERT_EQ(acdbOpenObject(second, id, AcDb::kForRead, true), Acad::eOk);
  // Upgrading fails while a second reader holds the object, so the second reader must close first.
  EXPECT_EQ(other->upgradeOpen(), Acad::eWasOpenForRead);
  second->close();
  other->close();
  // The pointer still refers to the resident object after close, so a second close returns a
  // status instead of touching freed memory.
  EXPECT_EQ(other->close(), Acad::eNotOpenForRead);

  AcDbEntity* entity = nullptr;
  // The named objects dictionary is not an entity, so the entity open fails with
  // eNotThatKindOfClass.
  EXPECT_EQ(acdbOpenAcDbEntity(entity, db.namedObjectsDictionaryId(), AcDb::kForRead), Acad::eNotThatKindOfClass);
  EXPECT_EQ(acdbOpenObject(other, AcDbObjectId::kNull, AcDb::kForRead), Acad::eNullObjectId);
  // Nothing stayed open: a writer can get in.
  ASSERT_EQ(acdbOpenObject(other, db.namedObjectsDictionaryId(), AcDb::kForWrite), Acad::eOk);
  other->close();
}

TEST_F(Objects, EraseAndUneraseCallSubEraseAndNotify) {
  AcDbObjectId id = addThing(db, "a");
  RecordingReactor reactor;
  TestThing* thing = nullptr;
  ASSERT_EQ(acdbOpenObject(thing, id, AcDb::kForWrite), Acad::eOk);
  thing->addReactor(&reactor);
  // Adding the same reactor twice leaves it attached once.
  thing->addReactor(&reactor);
  EXPECT_EQ(thing->reactors().size(), 1u);

  thing->refuseErase = Acad::eInvalidInput;
  // Because the erase stops here, no notification is sent; the recorded events below hold only the
  // two erases that succeeded.
  EXPECT_EQ(thing->erase(), Acad::eInvalidInput);  // subErase's status stops the erase
  EXPECT_FALSE(thing->isErased());
  thing->refuseErase = Acad::eOk;

  // Unerasing an object that is not erased fails with eWasNotErased and changes nothing.
  EXPECT_EQ(thing->erase(false), Acad::eWasNotErased);
  EXPECT_EQ(thing->erase(), Acad::eOk);
  EXPECT_TRUE(thing->isErased());
  EXPECT_EQ(thing->erase(), Acad::eWasErased);
  EXPECT_EQ(thing->erase(false), Acad::eOk);
  EXPECT_FALSE(thing->isErased());
  thing->close();
  // The reactor sees the erase with flag 1 and the unerase with flag 0, in that order.
  EXPECT_EQ(reactor.events, (std::vector<std::string>{"erased a 1", "erased a 0"}));

  ASSERT_EQ(acdbOpenObject(thing, id, AcDb::kForRead), Acad::eOk);
  // Erasing needs a write open; a read open gives eNotOpenForWrite.
  EXPECT_EQ(thing->erase(), Acad::eNotOpenForWrite);
  thing->close();
}

TEST_F(Objects, EraseCascadesBackThroughAPartner) {
  AcDbObjectId a = addThing(db, "a");
  AcDbObjectId b = addThing(db, "b");
  // Each thing names the other as partner and cascades to it, so the erase of either reaches both.
  for (auto [self, partner] : {std::pair{a, b}, std::pair{b, a}}) {
    TestThing* thing = nullptr;
    // The open status is not checked here; the asserts below would fail if it had not succeeded.
    acdbOpenObject(thing, self, AcDb::kForWrite);
    thing->setPartner(partner);
    thing->cascadeToPartner = true;
    thing->close();
  }
  TestThing* first = nullptr;
  ASSERT_EQ(acdbOpenObject(first, a, AcDb::kForWrite), Acad::eOk);
  // When b's subErase tries to open a for write, a is still open for write here, so that open
  // fails and the chain stops at b.
  EXPECT_EQ(first->erase(), Acad::eOk);  // a erases b, whose subErase comes back to a
  first->close();
  EXPECT_TRUE(a.isErased());
  EXPECT_TRUE(b.isErased());

  // Opening erased objects is allowed here because a is erased; the unerase cascades to b the same
  // way.
  ASSERT_EQ(acdbOpenObject(first, a, AcDb::kForWrite, true), Acad::eOk);
  EXPECT_EQ(first->erase(false), Acad::eOk);
  first->close();
  EXPECT_FALSE(a.isErased());
  EXPECT_FALSE(b.isErased());
}

TEST_F(Objects, ModifiedReachesObjectAndDatabaseReactorsOnClose) {
  struct DatabaseLog : AcDbDatabaseReactor {
    // Each override appends one word, so the order of database notifications can be compared as a
    // list.
    void objectAppended(const AcDbDatabase*, const AcDbObject*) override { events.push_back("appended"); }
    void objectModified(const AcDbDatabase*, const AcDbObject*) override { events.push_back("modified"); }
    void objectErased(const AcDbDatabase*, const AcDbObject*, Adesk::Boolean e) override {
      events.push_back(e ? "erased" : "unerased");
    }
    std::vector<std::string> events;
  } log;
  struct Throwing : AcDbObjectReactor {
    // The exception escapes this reactor; the checks below show it reaches neither the caller nor
    // the reactor added after it.
    void modified(const AcDbObject*) override { throw 42; }
  } throwing;
  db.addReactor(&log);
  AcDbObjectId id = addThing(db, "a");
  RecordingReactor reactor;
  TestThing* thing = nullptr;
  acdbOpenObject(thing, id, AcDb::kForWrite);
  thing->addReactor(&throwing);  // a throwing reactor does not stop the others
  thing->addReactor(&reactor);
  thing->setCount(3);
  // setCount marks the object modified, but the notification waits for the close.
  EXPECT_TRUE(reactor.events.empty());  // nothing until the close
  thing->close();
  EXPECT_EQ(reactor.events, std::vector<std::string>{"modified a"});

  acdbOpenObject(thing, id, AcDb::kForWrite);
  thing->erase();
  thing->close();  // erased but not modified: no modified notification
  // The log is detached before its events are checked, so nothing later can add to it.
  db.removeReactor(&log);
  // The append also modified model space, which notifies when it is closed.
  EXPECT_EQ(log.events, (std::vector<std::string>{"appended", "modified", "modified", "erased"}));
  // The erase produces only the erased event with flag 1, and no second modified event.
  EXPECT_EQ(reactor.events, (std::vector<std::string>{"modified a", "erased a 1"}));
}

TEST_F(Objects, EntityPropertiesAndGraphicsRequests) {
  AcDbObjectId id = addThing(db, "a");
  AcDbLayerTable* layers = nullptr;
  db.getLayerTable(layers, AcDb::kForWrite);
  auto* record = new AcDbLayerTableRecord();
  record->setName("CAE_LBC");
  AcDbObjectId layer;
  layers->add(layer, record);
  record->close();
  layers->close();

  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForWrite), Acad::eOk);
  // The lookup ignores case; the entity takes the layer record's own name, as the read below
  // shows.
  EXPECT_EQ(entity->setLayer("cae_lbc"), Acad::eOk);
  // An unknown layer name fails with eKeyNotFound and leaves the layer set by the previous call.
  EXPECT_EQ(entity->setLayer("NO_SUCH_LAYER"), Acad::eKeyNotFound);
  EXPECT_EQ(entity->setColorIndex(3), Acad::eOk);
  // 300 is outside the accepted colour range, so the index stays 3.
  EXPECT_EQ(entity->setColorIndex(300), Acad::eInvalidInput);
  EXPECT_EQ(entity->setVisibility(AcDb::kInvisible), Acad::eOk);
  // This places the entity's id in the database's graphics-modified list, which
  // takeGraphicsModified returns below.
  entity->recordGraphicsModified(true);
  EXPECT_TRUE(entity->worldDraw(nullptr));
  entity->close();

  ASSERT_EQ(acdbOpenAcDbEntity(entity, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(entity->layerId(), layer);
  EXPECT_EQ(entity->layer(), "CAE_LBC");
  EXPECT_EQ(entity->colorIndex(), 3);
  EXPECT_EQ(entity->visibility(), AcDb::kInvisible);
  EXPECT_EQ(entity->setColorIndex(4), Acad::eNotOpenForWrite);
  entity->close();
  EXPECT_EQ(db.takeGraphicsModified(), std::vector<AcDbObjectId>{id});
  // takeGraphicsModified empties the list, so a second call returns nothing.
  EXPECT_TRUE(db.takeGraphicsModified().empty());
}

TEST_F(Objects, WorkingDatabaseIsClearedWhenItGoesAway) {
  auto* other = new AcDbDatabase();
  acdbHostApplicationServices()->setWorkingDatabase(other);
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), other);
  delete other;
  // Deleting the working database clears the host's pointer to it, leaving null instead of a
  // dangling pointer.
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);
}

TEST(ObjectIdArray, EditsAsMemberListsDo) {
  AcDbDatabase db;
  AcDbObjectId a = db.layerZero(), b = db.modelSpaceId(), c = db.namedObjectsDictionaryId();
  AcDbObjectIdArray ids;
  // A new array reports a grow length of 8, and append returns the index it stored at.
  EXPECT_EQ(ids.growLength(), 8);
  EXPECT_EQ(ids.append(a), 0);
  EXPECT_EQ(ids.append(c), 1);
  EXPECT_TRUE(ids.insertAt(1, b));
  // Inserting at 5 in a two-element array fails; position 1 is accepted and shifts c along to give
  // a, b, c.
  EXPECT_FALSE(ids.insertAt(5, b));
  ids.append(a);
  int at = -1;
  // With a appended the array is a, b, c, a; searching from index 1 skips the first a and finds
  // the one at 3.
  EXPECT_TRUE(ids.find(a, at, 1));
  EXPECT_EQ(at, 3);
  EXPECT_TRUE(ids.remove(a));  // the first occurrence only
  EXPECT_EQ(ids.length(), 3);
  EXPECT_EQ(ids[0], b);
  // Removing the first a leaves b, c, a.
  EXPECT_EQ(ids[2], a);
  EXPECT_FALSE(ids.contains(AcDbObjectId::kNull));
}

}  // namespace
