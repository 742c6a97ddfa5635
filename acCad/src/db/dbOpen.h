// Opening the members of stored objects: through a transaction of the drawing that holds them,
// with erased objects and ids that never open again treated alike, as absent.
#pragma once

#include <cstddef>
#include <memory>

#include "arx/dbid.h"
#include "arx/dbobject.h"
#include "arx/status.h"

class AcDbDatabase;
class AcDbObject;
class CaeActive;

// A transaction on the manager of `database` for the lifetime of the object; ended (not aborted)
// when it goes, so that a caller's abort still undoes what was done inside. A drawing without a
// transaction manager is a consistency check.
class DbTransaction {
 public:
  explicit DbTransaction(AcDbDatabase* database);
  ~DbTransaction();
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;

 private:
  AcDbDatabase* database_;
};

// While it lives, `object` (held open for write by its caller outside any transaction, as a plain
// acdbOpenObject gives it, while its own erase runs) is what dbOpenMember gives for its id: the
// host refuses to open an object a second time while it is open for write that way.
class DbObjectInHand {
 public:
  explicit DbObjectInHand(AcDbObject& object);
  ~DbObjectInHand();
  DbObjectInHand(const DbObjectInHand&) = delete;
  DbObjectInHand& operator=(const DbObjectInHand&) = delete;
  // The object in hand for `id`, or null.
  static AcDbObject* Find(AcDbObjectId id);
};

// `object` as its base `To` beside its base `From` (null when it has none): a cast across the
// hierarchy, as dynamic_cast gives it.
template <class To, class From>
To* dbCrossCast(From* object) {
  return dynamic_cast<To*>(object);
}

template <class To>
To* dbCrossCast(std::nullptr_t) {
  return nullptr;
}

// Hands a new stored object to `post`, which makes it part of the drawing (directly or through
// its owner), and answers it, now the drawing's. When `post` throws, the object is freed unless
// the drawing took it first.
template <class T, class Post>
T* dbPost(std::unique_ptr<T> object, Post&& post) {
  try {
    post(*object);
  } catch (...) {
    if (!object->objectId().isNull()) (void)object.release();  // the drawing owns it
    throw;
  }
  return object.release();
}

// Opens a member through the active transaction of `database`. Null, quietly, for an id that is
// null, erased (unless `openErased`), never opens (permanently erased) or names an object kept as
// a proxy (its class not loaded); an object in hand
// (DbObjectInHand) is given as it is; any other failure, and no active transaction, is a
// consistency check. The engine part's erased mark is brought in line with the drawing's (an
// aborted transaction restores only the drawing's).
AcDbObject* dbOpenMember(AcDbDatabase* database, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false);
// As dbOpenMember, then null too when the engine part carries the erased mark.
AcDbObject* dbOpenLive(AcDbDatabase* database, AcDbObjectId id, AcDb::OpenMode mode);

// Makes a stored object that was opened for read writable before its fields change: through the
// active transaction when there is one (so that undo and an abort both keep the state it had),
// else by recording its undo state. Listing opens members for read; whoever changes one calls this.
void dbWriteEnable(AcDbObject& object);

// True when `id` names an erased object or one that never opens again: DXF carries neither, so
// the DXF writers leave such ids out rather than write handles that name nothing.
bool dbIsErasedOrGone(AcDbObjectId id);

// Sets the engine's erased mark of a stored object to the drawing's erased state.
void dbFollowErasedState(CaeActive& engine, const AcDbObject& object);

// Whether `id` names an object (erased ones too) that `isMember` accepts; false for an id naming
// nothing (the open skipped its record). The object is opened for read and closed again; one
// opened for write outside any transaction and not in hand counts as a member, since only objects
// read by their own class open for write (a proxy never does).
bool dbNamesObjectThat(AcDbObjectId id, bool (*isMember)(const AcDbObject*));

// Whether `id` names a `Member` the add-in can use: not a record the open skipped, not a proxy
// (an object kept as its record, its class not loaded), not an object of another class.
template <class Member>
bool dbNamesA(AcDbObjectId id) {
  return dbNamesObjectThat(id, [](const AcDbObject* object) { return dynamic_cast<const Member*>(object) != nullptr; });
}
