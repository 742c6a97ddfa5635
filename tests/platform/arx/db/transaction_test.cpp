/*
 * Checks the transaction manager of one database: objects stay open until the outermost
 * transaction ends, statuses for conflicting or invalid opens, restoring state when nested
 * transactions abort, rolling back added objects, graphics flush counts, and how many objects each
 * level holds. The fixture adds things a and b with counts 1 and 2 before each test. Objects are
 * fetched through get inside transactions and read afterwards through countOf, which opens them
 * directly.
 */
#include <gtest/gtest.h>

#include "arx/dbdatabase.h"
#include "test_thing.h"

namespace {

class Transactions : public ::testing::Test {
 protected:
  void SetUp() override {
    TestThing::registerClass();
    tm = db.transactionManager();
    a = addThing(db, "a", 1);
    b = addThing(db, "b", 2);
  }
  // Ends any transaction a failed test left active, so nothing is still open when the fixture's
  // database is destroyed.
  void TearDown() override {
    while (tm->numActiveTransactions() > 0) tm->endTransaction();
  }
  TestThing* get(AcDbObjectId id, AcDb::OpenMode mode = AcDb::kForWrite) {
    TestThing* thing = nullptr;
    // Erased objects are allowed here because some tests fetch an object after erasing it.
    EXPECT_EQ(tm->getObject(thing, id, mode, true), Acad::eOk);
    return thing;
  }
  Adesk::Int32 countOf(AcDbObjectId id) {
    // Opens directly, so it is only meant for objects not held open for write, such as after every
    // transaction has ended.
    return readThing(id, [](TestThing& t) { return t.count(); });
  }
  AcDbDatabase db;
  AcDbTransactionManager* tm = nullptr;
  AcDbObjectId a, b;
};

TEST_F(Transactions, ObjectsStayOpenUntilTheTransactionEnds) {
  RecordingReactor reactor;
  ASSERT_NE(tm->startTransaction(), nullptr);
  EXPECT_EQ(tm->numActiveTransactions(), 1);
  TestThing* thing = get(a, AcDb::kForRead);
  thing->addReactor(&reactor);
  // Opening again inside the transactions succeeds in the mode asked.
  TestThing* again = get(a, AcDb::kForWrite);
  EXPECT_EQ(again, thing);
  EXPECT_TRUE(thing->isWriteEnabled());
  thing->setCount(10);
  tm->startTransaction();
  // A nested transaction returns the same object that the outer one already holds.
  EXPECT_EQ(get(a, AcDb::kForWrite), thing);
  // A direct open of a transaction-resident object succeeds too (the bind-to-key case).
  AcDbObject* direct = nullptr;
  ASSERT_EQ(acdbOpenObject(direct, a, AcDb::kForWrite), Acad::eOk);
  direct->close();
  tm->endTransaction();
  EXPECT_TRUE(thing->isWriteEnabled());  // handed to the outer transaction, still open
  EXPECT_TRUE(reactor.events.empty());
  tm->endTransaction();
  // Only the end of the outermost transaction closes the object, which then sends its single
  // modified event.
  EXPECT_FALSE(thing->isReadEnabled());
  EXPECT_EQ(reactor.events, std::vector<std::string>{"modified a"});
  EXPECT_EQ(countOf(a), 10);
  // With no transaction left, both end and abort report eNoActiveTransactions.
  EXPECT_EQ(tm->endTransaction(), Acad::eNoActiveTransactions);
  EXPECT_EQ(tm->abortTransaction(), Acad::eNoActiveTransactions);
}

TEST_F(Transactions, StatusesForWriteOpenOutsideAndErased) {
  AcDbObject* outside = nullptr;
  ASSERT_EQ(acdbOpenObject(outside, a, AcDb::kForWrite), Acad::eOk);
  tm->startTransaction();
  AcDbObject* object = nullptr;
  // An object opened for write outside the transaction blocks the transaction's opens in either
  // mode.
  EXPECT_EQ(tm->getObject(object, a, AcDb::kForWrite), Acad::eWasOpenForWrite);
  EXPECT_EQ(tm->getObject(object, a, AcDb::kForRead), Acad::eWasOpenForWrite);
  outside->erase();
  outside->close();
  // Once erased, the open fails and leaves the pointer null unless erased objects are allowed.
  EXPECT_EQ(tm->getObject(object, a, AcDb::kForWrite), Acad::eWasErased);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(tm->getObject(object, a, AcDb::kForWrite, true), Acad::eOk);
  EXPECT_EQ(tm->getObject(object, AcDbObjectId::kNull, AcDb::kForRead), Acad::eNullObjectId);
  AcDbDatabase other;
  // An id belonging to another database is refused with eWrongDatabase.
  EXPECT_EQ(tm->getObject(object, other.modelSpaceId(), AcDb::kForRead), Acad::eWrongDatabase);
  tm->endTransaction();
  // Getting an object needs an active transaction.
  EXPECT_EQ(tm->getObject(object, b, AcDb::kForRead), Acad::eNoActiveTransactions);
}

TEST_F(Transactions, NestedAbortRestoresEachLevel) {
  tm->startTransaction();
  get(a)->setCount(10);
  tm->startTransaction();
  get(a)->setCount(20);
  get(b)->setCount(30);
  get(b)->erase();
  // The inner abort undoes a's change to 20 and b's change to 30 and its erase; a returns to the
  // outer transaction's 10.
  ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
  EXPECT_EQ(get(a)->count(), 10);  // back to the outer transaction's state
  EXPECT_EQ(get(b)->count(), 2);
  EXPECT_FALSE(b.isErased());
  ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
  // The outer abort then takes a back to its starting count of 1.
  EXPECT_EQ(countOf(a), 1);
  // Nothing stays open after the abort.
  AcDbObject* direct = nullptr;
  ASSERT_EQ(acdbOpenObject(direct, a, AcDb::kForWrite), Acad::eOk);
  direct->close();
}

TEST_F(Transactions, CommittedInnerChangesAreUndoneByTheOuterAbort) {
  tm->startTransaction();
  tm->startTransaction();
  get(a)->setCount(50);
  tm->endTransaction();
  // The inner commit makes 50 visible to the outer transaction, but the outer abort still returns
  // a to 1.
  EXPECT_EQ(get(a, AcDb::kForRead)->count(), 50);
  tm->abortTransaction();
  EXPECT_EQ(countOf(a), 1);
}

TEST_F(Transactions, InnerCommitThenMiddleAbortRestoresTheMiddleStart) {
  tm->startTransaction();
  get(a)->setCount(10);
  tm->startTransaction();  // the middle transaction never opens `a` itself
  tm->startTransaction();
  get(a)->setCount(20);
  tm->endTransaction();
  get(a)->setCount(30);  // reopened in the middle one: no second snapshot is taken
  tm->abortTransaction();
  // The middle abort restores a to 10, its value when the middle transaction started, discarding
  // both the committed 20 and the 30.
  EXPECT_EQ(get(a)->count(), 10);
  tm->abortTransaction();
  EXPECT_EQ(countOf(a), 1);
}

TEST_F(Transactions, AbortRemovesAddedObjectsAndTheirEntries) {
  tm->startTransaction();
  AcDbObjectId outer = addThing(db, "outer");
  tm->startTransaction();
  AcDbObjectId inner = addThing(db, "inner");
  AcDbDictionary* named = nullptr;
  ASSERT_EQ(tm->getObject(named, db.namedObjectsDictionaryId(), AcDb::kForWrite), Acad::eOk);
  auto* models = new AcDbDictionary();
  AcDbObjectId modelsId;
  ASSERT_EQ(named->setAt("ANALYSIS_MODELS", models, modelsId), Acad::eOk);
  models->close();
  tm->abortTransaction();

  AcDbObject* object = nullptr;
  // Objects added inside the aborted transaction become permanently erased instead of staying as
  // erased records.
  EXPECT_EQ(acdbOpenObject(object, inner, AcDb::kForRead), Acad::ePermanentlyErased);
  EXPECT_EQ(acdbOpenObject(object, modelsId, AcDb::kForRead), Acad::ePermanentlyErased);
  // The abort also removes the dictionary entry that pointed at the rolled-back dictionary.
  EXPECT_FALSE(named->has("ANALYSIS_MODELS"));
  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(tm->getObject(space, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
  auto entities = space->entityIds();
  EXPECT_EQ(entities.size(), 3u);  // a, b and outer: the inner append was rolled back
  EXPECT_EQ(entities.back(), outer);
  EXPECT_EQ(tm->getObject(object, outer, AcDb::kForRead), Acad::eOk);
  tm->abortTransaction();
  EXPECT_EQ(acdbOpenObject(object, outer, AcDb::kForRead), Acad::ePermanentlyErased);
  // After both aborts none of the three added objects is counted.
  EXPECT_EQ(db.numObjects(), 9);  // the default drawing (7) and a, b
}

TEST_F(Transactions, GraphicsFlushBookkeeping) {
  tm->startTransaction();
  tm->enableGraphicsFlush(true);
  get(a)->recordGraphicsModified(true);
  get(b)->recordGraphicsModified(true);
  // Queuing collects the two objects marked as graphics-modified.
  EXPECT_EQ(tm->queueForGraphicsFlush(), Acad::eOk);
  EXPECT_EQ(tm->numQueuedForFlush(), 2);
  EXPECT_EQ(tm->flushGraphics(), Acad::eOk);
  // A flush empties the queue and counts one flush.
  EXPECT_EQ(tm->numQueuedForFlush(), 0);
  EXPECT_EQ(tm->numGraphicsFlushes(), 1);
  tm->enableGraphicsFlush(false);
  tm->flushGraphics();
  // With flushing disabled, flushGraphics does not add to the flush count.
  EXPECT_EQ(tm->numGraphicsFlushes(), 1);
  tm->endTransaction();
}

TEST_F(Transactions, OnlyTheInnermostTransactionOpens) {
  AcTransaction* outer = tm->startTransaction();
  AcTransaction* inner = tm->startTransaction();
  AcDbObject* object = nullptr;
  // Only the top transaction may open objects; the outer one is refused with eNotTopTransaction
  // until the inner one ends.
  EXPECT_EQ(outer->getObject(object, a, AcDb::kForRead), Acad::eNotTopTransaction);
  EXPECT_EQ(inner->getObject(object, a, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(inner->numOpenedObjects(), 1);
  EXPECT_EQ(tm->topTransaction(), inner);
}

// Each transaction counts the objects it made resident: an inner one's go to the enclosing one
// at its end, an inner abort lets go of its own only, and the outermost end closes them all.
TEST_F(Transactions, InnerObjectsPassOutwardsAndAnInnerAbortLetsGoOfItsOwn) {
  const AcDbObjectId c = addThing(db, "c", 3);
  AcTransaction* outer = tm->startTransaction();
  TestThing* thingA = get(a, AcDb::kForRead);
  AcTransaction* inner = tm->startTransaction();
  TestThing* thingB = get(b, AcDb::kForRead);
  get(a, AcDb::kForRead);  // resident already: the outer transaction's
  // Reopening a in the inner transaction adds nothing to inner's count, since a is already held by
  // the outer one.
  EXPECT_EQ(outer->numOpenedObjects(), 1);
  EXPECT_EQ(inner->numOpenedObjects(), 1);
  ASSERT_EQ(tm->endTransaction(), Acad::eOk);
  // Ending the inner transaction hands b to the outer one, which now holds two objects, and b
  // stays open.
  EXPECT_EQ(outer->numOpenedObjects(), 2);
  EXPECT_TRUE(thingB->isReadEnabled());

  inner = tm->startTransaction();
  TestThing* thingC = get(c);
  thingC->setCount(30);
  EXPECT_EQ(inner->numOpenedObjects(), 1);
  EXPECT_EQ(outer->numOpenedObjects(), 2);
  ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
  EXPECT_EQ(outer->numOpenedObjects(), 2);
  // The inner abort closes only c and restores its count to 3, while a and b stay open under the
  // outer transaction.
  EXPECT_FALSE(thingC->isReadEnabled());
  EXPECT_EQ(countOf(c), 3);
  EXPECT_TRUE(thingA->isReadEnabled());
  EXPECT_TRUE(thingB->isReadEnabled());

  // The inner frame that follows an abort counts from the enclosing frame's end again.
  inner = tm->startTransaction();
  get(c, AcDb::kForRead);
  EXPECT_EQ(inner->numOpenedObjects(), 1);
  ASSERT_EQ(tm->endTransaction(), Acad::eOk);
  // The committed inner transaction passes c outward again, so the outer now holds three.
  EXPECT_EQ(outer->numOpenedObjects(), 3);
  ASSERT_EQ(tm->endTransaction(), Acad::eOk);
  // The outermost end closes every object it held, whichever level first opened it.
  for (TestThing* thing : {thingA, thingB, thingC}) EXPECT_FALSE(thing->isReadEnabled()) << thing->label();

  // A new outermost transaction starts with nothing of the last one's.
  AcTransaction* next = tm->startTransaction();
  get(b, AcDb::kForRead);
  // The new outermost transaction counts only the object it opened itself.
  EXPECT_EQ(next->numOpenedObjects(), 1);
}

}  // namespace
