/*
 * Adds entities to model space and other objects to the working drawing, and opens objects by id
 * through the current document's transaction manager. Both adding paths get the drawing from
 * checkedWorkingDatabase, so having no working drawing is a consistency check. acOpenObject is the
 * single opening path; acOpenForWrite, acOpenObjectErased and acCountOpenableIds call it with
 * fixed arguments. Opening needs a current document that has a transaction manager.
 */
#include "util/acPost.h"

#include "amg/CaeMsgCall.h"
#include "arx/acdocman.h"
#include "arx/dbdatabase.h"
#include "arx/dbentity.h"
#include "arx/dbsymtb.h"
#include "arx/dbtrans.h"
#include "db/dbOpen.h"

namespace {

// The working drawing, which must be there.
AcDbDatabase* checkedWorkingDatabase() {
  AcDbDatabase* db = acWorkingDatabase();
  CAE_CHECK(db != nullptr);
  return db;
}

}  // namespace

AcDbDatabase* acWorkingDatabase() { return acdbHostApplicationServices()->workingDatabase(); }

AcDbTransactionManager* acCurrentTransactionManager() {
  AcApDocManager* manager = acDocManagerPtr();
  // A missing document manager and a missing current document both give null rather than a
  // consistency check.
  AcApDocument* document = manager ? manager->curDocument() : nullptr;
  return document ? document->transactionManager() : nullptr;
}

void acPostToModelSpace(AcDbEntity* entity, AcDbObjectId& id, int close) {
  AcDbDatabase* db = checkedWorkingDatabase();
  AcDbBlockTable* blocks = nullptr;
  CAE_CHECK(db->getBlockTable(blocks, AcDb::kForRead) == Acad::eOk);
  AcDbBlockTableRecord* modelSpace = nullptr;
  // The block table is closed straight after getAt, whatever getAt returned, so it is not left
  // open when the check below fails.
  Acad::ErrorStatus opened = blocks->getAt(ACDB_MODEL_SPACE, modelSpace, AcDb::kForWrite);
  Acad::ErrorStatus closed = blocks->close();
  CAE_CHECK(opened == Acad::eOk);
  // From here model space is open for write, so each failure closes it before reporting.
  if (closed != Acad::eOk) {
    modelSpace->close();
    CAE_GENERAL_ERROR();
  }
  Acad::ErrorStatus appended = modelSpace->appendAcDbEntity(id, entity);
  if (appended != Acad::eOk) {
    modelSpace->close();
    CAE_GENERAL_ERROR();
  }
  // Only with close set is the entity closed here; with close 0 it stays open for write and the
  // caller must close it.
  if (close && entity->close() != Acad::eOk) {
    modelSpace->close();
    CAE_GENERAL_ERROR();
  }
  CAE_CHECK(modelSpace->close() == Acad::eOk);
}

void acPostToModelSpaceAndClose(AcDbEntity* entity, AcDbObjectId& id) { acPostToModelSpace(entity, id, 1); }

void acAddDbObject(AcDbObject* object, AcDbObjectId& id, int close) {
  Acad::ErrorStatus status = checkedWorkingDatabase()->addAcDbObject(id, object);
  CAE_CHECK(status == Acad::eOk || status == Acad::eAlreadyInDb);
  // For an object already in the database the id comes from the object itself rather than from
  // addAcDbObject.
  if (status == Acad::eAlreadyInDb) id = object->objectId();
  if (close) CAE_CHECK(object->close() == Acad::eOk);
}

AcDbObject* acOpenObject(AcDbObjectId id, Acad::ErrorStatus& status, int tolerant, int mode) {
  AcDbTransactionManager* transactions = acCurrentTransactionManager();
  CAE_CHECK(transactions != nullptr);
  // A non-tolerant open also opens erased objects, so it only fails on ids that cannot be opened
  // at all.
  const bool openErased = tolerant == 0;
  // Any mode other than kForWrite, including an invalid one, is treated as read.
  const auto openMode = mode == AcDb::kForWrite ? AcDb::kForWrite : AcDb::kForRead;
  AcDbObject* object = nullptr;
  status = transactions->getObject(object, id, openMode, openErased);
  // Held open for write outside any transaction while its own erase runs: given as it is.
  if (AcDbObject* inHand = status == Acad::eWasOpenForWrite ? DbObjectInHand::Find(id) : nullptr) {
    status = Acad::eOk;
    return inHand;
  }
  // Open for write directly by someone else: a reader may still look at it, a writer may not.
  if (status == Acad::eWasOpenForWrite && openMode == AcDb::kForRead)
    status = transactions->getObject(object, id, AcDb::kForRead, openErased);
  if (tolerant) {
    // An id whose record was dropped on reading, or whose object a transaction abort removed,
    // never opens again: it is as erased.
    if (status == Acad::ePermanentlyErased) status = Acad::eWasErased;
    CAE_CHECK(status == Acad::eOk || status == Acad::eWasErased);
  } else {
    CAE_CHECK(status == Acad::eOk);
  }
  // Every status other than eOk gives null; the caller still sees the final status, such as
  // eWasErased.
  return status == Acad::eOk ? object : nullptr;
}

AcDbObject* acOpenForWrite(AcDbObjectId id) {
  Acad::ErrorStatus status = Acad::eOk;
  return acOpenObject(id, status, 1, AcDb::kForWrite);
}

AcDbObject* acOpenObjectErased(AcDbObjectId id, Acad::ErrorStatus& status, int tolerant) {
  return acOpenObject(id, status, tolerant, AcDb::kForRead);
}

AcDbObjectId acObjectIdOf(const AcDbObject* object) { return object->objectId(); }

// Ids are opened for write in tolerant mode, so erased ids are skipped without a report, but any
// other failure stops the count with a consistency check.
int acCountOpenableIds(AcDbObjectIdArray ids) {
  int count = 0;
  for (const AcDbObjectId& id : ids) {
    Acad::ErrorStatus status = Acad::eOk;
    acOpenObject(id, status, 1, AcDb::kForWrite);
    if (status == Acad::eOk) ++count;
  }
  return count;
}
