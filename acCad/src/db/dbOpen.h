// Opening the members of stored objects: through a transaction of the drawing that holds them,
// with erased objects and ids that never open again treated alike, as absent.
#pragma once

#include <atomic>
#include <cstddef>
#include <limits>
#include <mutex>
#include <typeinfo>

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

// The distances from one base `From` to another base `To` of the classes met so far, one table
// per pair of bases. A class's distance is written before its type is published, so a reader that
// sees the type sees the distance; readers take no lock and touch no thread-local storage (which
// costs a call into the loader per use in a module loaded at run time). Classes beyond the table's
// room are cast the slow way on every call.
class DbCrossCastTable {
 public:
  static constexpr std::ptrdiff_t kNoBase = std::numeric_limits<std::ptrdiff_t>::min();
  static constexpr std::size_t kRoom = 64;

  constexpr DbCrossCastTable() = default;
  DbCrossCastTable(const DbCrossCastTable&) = delete;
  DbCrossCastTable& operator=(const DbCrossCastTable&) = delete;

  // The distance kept for `type`, or false when it has none yet. Objects of one class tend to come
  // in runs (a drawing's records, a model's sub-models): the class found last is tried first.
  bool Find(const std::type_info* type, std::ptrdiff_t& distance) {
    const std::size_t last = last_.load(std::memory_order_relaxed);
    if (types_[last].load(std::memory_order_acquire) == type) {
      distance = distances_[last];
      return true;
    }
    for (std::size_t i = 0; i < kRoom; ++i) {
      const std::type_info* kept = types_[i].load(std::memory_order_acquire);
      if (!kept) return false;
      if (kept == type) {
        distance = distances_[i];
        last_.store(i, std::memory_order_relaxed);
        return true;
      }
    }
    return false;
  }

  // Keeps `distance` for `type` while there is room; a type kept already keeps its first distance.
  void Keep(const std::type_info* type, std::ptrdiff_t distance) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < kRoom; ++i) {
      const std::type_info* kept = types_[i].load(std::memory_order_relaxed);
      if (kept == type) return;
      if (!kept) {
        distances_[i] = distance;
        types_[i].store(type, std::memory_order_release);
        return;
      }
    }
  }

 private:
  std::mutex mutex_;
  std::atomic<const std::type_info*> types_[kRoom] = {};
  std::ptrdiff_t distances_[kRoom] = {};
  std::atomic<std::size_t> last_{0};
};

// `object` as its base `To` beside its base `From` (null when it has none), as dynamic_cast gives
// it. A cast across the hierarchy walks every base class on each call, which was most of the time
// of listing a drawing's sets and models; the distance between the two bases is the same for every
// object of one dynamic type, so it is found once per type. `From` must occur once in the type.
template <class To, class From>
To* dbCrossCast(From* object) {
  if (!object) return nullptr;
  static DbCrossCastTable table;  // constant-initialised: no guard on each call
  const std::type_info* type = &typeid(*object);
  std::ptrdiff_t distance = DbCrossCastTable::kNoBase;
  if (!table.Find(type, distance)) {
    To* cast = dynamic_cast<To*>(object);
    if (cast) distance = reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(object);
    table.Keep(type, distance);
    return cast;
  }
  return distance == DbCrossCastTable::kNoBase ? nullptr
                                               : reinterpret_cast<To*>(reinterpret_cast<char*>(object) + distance);
}

template <class To>
To* dbCrossCast(std::nullptr_t) {
  return nullptr;
}

// Opens a member through the active transaction of `database`. Null, quietly, for an id that is
// null, erased (unless `openErased`) or never opens (permanently erased); an object in hand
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
