// Opening the members of stored objects: through a transaction of the drawing that holds them,
// with erased objects and ids that never open again treated alike, as absent.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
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
  static constexpr std::size_t kRoom = 64;  // a power of two

  constexpr DbCrossCastTable() = default;
  DbCrossCastTable(const DbCrossCastTable&) = delete;
  DbCrossCastTable& operator=(const DbCrossCastTable&) = delete;

  // The distance kept for `type`, or false when it has none yet. A class starts looking at a slot
  // of its own, so that classes met in turn (a sub-model, then its mesh) each find theirs at once
  // rather than after the ones kept before them.
  bool Find(const std::type_info* type, std::ptrdiff_t& distance) const {
    for (std::size_t n = 0, i = SlotOf(type); n < kRoom; ++n, i = (i + 1) % kRoom) {
      const std::type_info* kept = types_[i].load(std::memory_order_acquire);
      if (kept == type) {
        distance = distances_[i];
        return true;
      }
      if (!kept) return false;  // slots are never emptied: the type would be here
    }
    return false;
  }

  // Keeps `distance` for `type` while there is room; a type kept already keeps its first distance.
  void Keep(const std::type_info* type, std::ptrdiff_t distance) {
    std::lock_guard lock(mutex_);
    for (std::size_t n = 0, i = SlotOf(type); n < kRoom; ++n, i = (i + 1) % kRoom) {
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
  static_assert((kRoom & (kRoom - 1)) == 0);
  // The record's address, its alignment bits dropped, mixed so that records laid out side by side
  // spread over the slots.
  static std::size_t SlotOf(const std::type_info* type) {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(type) >> 3);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(kRoom)));
  }

  std::mutex mutex_;
  std::atomic<const std::type_info*> types_[kRoom] = {};
  std::ptrdiff_t distances_[kRoom] = {};
};

// `object` as its base `To` beside its base `From` (null when it has none), as dynamic_cast gives
// it. A cast across the hierarchy walks every base class on each call, which was most of the time
// of listing a drawing's sets and models; the distance between the two bases is the same for every
// object of one dynamic type, so it is found once per type. `From` must occur once in the type.
template <class To, class From>
struct DbCrossCastOf {
  static inline DbCrossCastTable table;  // constant-initialised: no guard on each use

  // The first cast of a class, kept apart so that the cast of a class met before stays small
  // enough to be inlined where it is called.
  [[gnu::noinline, gnu::cold]] static To* First(From* object, const std::type_info* type) {
    To* cast = dynamic_cast<To*>(object);
    table.Keep(type,
               cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(object) : DbCrossCastTable::kNoBase);
    return cast;
  }
};

template <class To, class From>
[[gnu::always_inline]] inline To* dbCrossCast(From* object) {
  if (!object) return nullptr;
  const std::type_info* type = &typeid(*object);
  std::ptrdiff_t distance = DbCrossCastTable::kNoBase;
  if (!DbCrossCastOf<To, From>::table.Find(type, distance)) return DbCrossCastOf<To, From>::First(object, type);
  return distance == DbCrossCastTable::kNoBase ? nullptr
                                               : reinterpret_cast<To*>(reinterpret_cast<char*>(object) + distance);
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
