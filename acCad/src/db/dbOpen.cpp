#include "db/dbOpen.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "amg/CaeActive.h"
#include "amg/CaeMsgCall.h"
#include "arx/dbdatabase.h"
#include "arx/dbobject.h"
#include "arx/dbproxy.h"
#include "arx/dbtrans.h"

DbTransaction::DbTransaction(AcDbDatabase* database) : database_(database) {
  CAE_CHECK(database_ && database_->transactionManager());
  database_->transactionManager()->startTransaction();
}

DbTransaction::~DbTransaction() { database_->transactionManager()->endTransaction(); }

namespace {
// The objects in hand, the newest last (an erase may erase others in turn). The add-in opens
// stored objects on the host's one command thread only.
std::vector<AcDbObject*>& objectsInHand() {
  static std::vector<AcDbObject*> objects;
  return objects;
}
}  // namespace

DbObjectInHand::DbObjectInHand(AcDbObject& object) { objectsInHand().push_back(&object); }

DbObjectInHand::~DbObjectInHand() { objectsInHand().pop_back(); }

AcDbObject* DbObjectInHand::Find(AcDbObjectId id) {
  const std::vector<AcDbObject*>& objects = objectsInHand();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if ((*it)->objectId() == id) return *it;
  return nullptr;
}

namespace {

bool isProxy(const AcDbObject* object) { return object && object->isA() == AcDbProxyObject::desc(); }

// An opened member and its engine part (null when it has none): one cast serves both the erased
// mark's follow-up and dbOpenLive's test.
struct OpenedMember {
  AcDbObject* object = nullptr;
  CaeActive* marks = nullptr;
};

OpenedMember openMember(AcDbDatabase* database, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  CAE_CHECK(database != nullptr);
  if (id.isNull()) return {};
  AcDbObject* object = nullptr;
  // Without an active transaction the host answers eNoActiveTransactions, which fails the check below.
  const Acad::ErrorStatus status = database->transactionManager()->getObject(object, id, mode, openErased);
  if (status == Acad::eWasErased || status == Acad::ePermanentlyErased) return {};
  // An object kept as its record (its class is not loaded) is no member: it refuses to open for
  // write, and opened for read it is of no class a caller knows. The post-load pass drops its id.
  if (status == Acad::eIsWriteProtected || isProxy(object)) return {};
  if (status == Acad::eWasOpenForWrite) object = DbObjectInHand::Find(id);
  CAE_CHECK(status == Acad::eOk || object != nullptr);
  CaeActive* marks = dbCrossCast<CaeActive>(object);
  if (marks && object->isErased() != marks->IsMarkedAsErased()) dbFollowErasedState(*marks, *object);
  return {object, marks};
}

}  // namespace

AcDbObject* dbOpenMember(AcDbDatabase* database, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return openMember(database, id, mode, openErased).object;
}

AcDbObject* dbOpenLive(AcDbDatabase* database, AcDbObjectId id, AcDb::OpenMode mode) {
  const OpenedMember opened = openMember(database, id, mode, false);
  return opened.marks && opened.marks->IsMarkedAsErased() ? nullptr : opened.object;
}

void dbWriteEnable(AcDbObject& object) {
  AcDbDatabase* database = object.database();
  AcDbTransactionManager* transactions = database ? database->transactionManager() : nullptr;
  if (!object.isWriteEnabled() && transactions && transactions->numActiveTransactions() > 0) {
    AcDbObject* same = nullptr;
    const Acad::ErrorStatus status = transactions->getObject(same, object.objectId(), AcDb::kForWrite, true);
    CAE_CHECK(status == Acad::eOk && same == &object);
    return;
  }
  object.assertWriteEnabled();
}

bool dbIsErasedOrGone(AcDbObjectId id) {
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForRead, true);
  if (status != Acad::eOk) return status == Acad::ePermanentlyErased;
  const bool erased = object->isErased();
  object->close();
  return erased;
}

void dbFollowErasedState(CaeActive& engine, const AcDbObject& object) {
  if (object.isErased() == engine.IsMarkedAsErased()) return;
  if (object.isErased())
    engine.MarkAsErased();
  else
    engine.MarkAsNotErased();
}

bool dbNamesObjectThat(AcDbObjectId id, bool (*isMember)(const AcDbObject*)) {
  if (!id.isValid()) return false;
  if (const AcDbObject* inHand = DbObjectInHand::Find(id)) return isMember(inHand);
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForRead, true);
  if (status == Acad::eWasOpenForWrite) return true;
  if (status != Acad::eOk) return false;
  const bool member = isMember(object);
  object->close();
  return member;
}
