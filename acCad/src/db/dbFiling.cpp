/*
 * Gives every stored class one pass that both reads and writes its fields: DbFields sends each
 * value to the DWG or the DXF filer in the same order both ways, and any failing call raises
 * through CAE_CHECK or Failed. dbGuardedFiling catches that and turns it into eFilerError through
 * dbReportFilingException. DWG reads take the inline path in the header, and WriteOrDxf handles
 * DWG writes and both directions of DXF. Beside the pass sit the post-load id cleanups (count
 * first, make the owner writable only when something goes, then print one line per cause), the
 * document lookups, the DXF class markers and class registration.
 */
#include "db/dbFiling.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <utility>

#include "CadInterface/AcCadDocControl.h"
#include "amg/CaeTransform.h"
#include "amg/CaeVector.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbdxffiler.h"
#include "arx/dbobject.h"
#include "cadInterface/CadApplication.h"
#include "db/dbControl.h"
#include "db/dbOpen.h"
#include "db/dbTransform.h"
#include "mcad/amikey.h"
#include "util/acObjKey.h"

// A null text prints as empty. The answer is always eFilerError, so the status handed back by the
// guarded block is a filer error whatever was thrown.
Acad::ErrorStatus dbReportFilingException(const char* text) {
  acutPrintf("\nTLX Exception: %s", text ? text : "");
  return Acad::eFilerError;
}

void dbRefuseKeyOutsideDxf() {
  throw CaeExcept(CaeString("The part this object is attached to is not in the DXF file."));
}

// Each step can end in null: no database, no application, no document holding the database, no
// document control, or data that is not AcCadDocData.
AcCadDocData* dbDocDataOf(const AcDbDatabase* database) {
  if (!database) return nullptr;
  CadApplication* application = CadGetApplication();
  if (!application) return nullptr;
  AcApDocument* document = acDocManagerPtr()->document(database);
  if (!document) return nullptr;
  CadDocControl* control = application->FindDocControl(document);
  return control ? dynamic_cast<AcCadDocData*>(control->GetData()) : nullptr;
}

// Null also when the document data's analysis control is not a CaepAnlControl.
CaepAnlControl* dbControlOf(const AcDbDatabase* database) {
  AcCadDocData* data = dbDocDataOf(database);
  return data ? dynamic_cast<CaepAnlControl*>(data->GetAnlControl()) : nullptr;
}

// `object` must not be null; the result is the class name, a space and the handle text.
std::string dbObjectLabel(const AcDbObject* object, const char* className) {
  return std::string(className) + " " + object->objectHandle().text();
}

namespace {

bool namesNoObject(const AcDbObjectId& id) { return !id.isValid(); }

template <class IdList>
int dropIdsNamingNoObject(AcDbObject& owner, const std::string& label, const char* what,
                          std::initializer_list<IdList*> lists) {
  // Counting comes before dbWriteEnable so that an owner with nothing to drop is never opened for
  // change. For example, lists with 1 and 2 such ids give 3 and a single message.
  int dropped = 0;
  for (const IdList* ids : lists) dropped += static_cast<int>(std::count_if(ids->begin(), ids->end(), namesNoObject));
  if (dropped == 0) return 0;
  dbWriteEnable(owner);
  for (IdList* ids : lists) dbEraseIdsNamingNoObject(*ids);
  acutPrintf("\n%s: %d %s id(s) name no object; they are dropped.", label.c_str(), dropped, what);
  return dropped;
}

// Takes out of `ids` those `drops` answers true for; answers how many.
template <class Drops>
int eraseIdsWhere(std::vector<AcDbObjectId>& ids, Drops&& drops) {
  // remove_if keeps the surviving ids in order; the tail it leaves is what gets erased and
  // counted.
  const auto kept = std::remove_if(ids.begin(), ids.end(), drops);
  const auto erased = static_cast<int>(ids.end() - kept);
  ids.erase(kept, ids.end());
  return erased;
}

template <class Drops>
int eraseIdsWhere(AcDbObjectIdArray& ids, Drops&& drops) {
  int erased = 0;
  // Walking from the end means removeAt only shifts entries that have already been tested. With
  // length 5, removing index 4 and then index 2 never skips an entry.
  for (int i = ids.length() - 1; i >= 0; --i)
    if (drops(ids[i])) ids.removeAt(i), ++erased;
  return erased;
}

template <class IdList>
int dropUnusableIds(AcDbObject& owner, const std::string& label, const char* what,
                    std::initializer_list<DbMemberList<IdList>> lists) {
  // `gone` is summed over all lists. `others` keeps one count per list, in list order, so each
  // later message pairs with its list's noun. An id naming no object counts only as gone, never
  // also as other.
  int gone = 0;
  std::vector<int> others;
  for (const DbMemberList<IdList>& list : lists) {
    int other = 0;
    for (const AcDbObjectId& id : *list.ids) {
      if (namesNoObject(id))
        ++gone;
      else if (!list.isMember(id))
        ++other;
    }
    others.push_back(other);
  }
  const int dropped = gone + static_cast<int>(std::accumulate(others.begin(), others.end(), 0));
  if (dropped == 0) return 0;
  dbWriteEnable(owner);
  // dbEraseUnusableIds uses the same test as the count above, so what is erased matches `dropped`.
  for (const DbMemberList<IdList>& list : lists) dbEraseUnusableIds(*list.ids, list.isMember);
  if (gone > 0) acutPrintf("\n%s: %d %s id(s) name no object; they are dropped.", label.c_str(), gone, what);
  // Walks `others` in step with `lists`; a list with no other-class ids prints nothing.
  auto other = others.begin();
  for (const DbMemberList<IdList>& list : lists)
    if (const int count = *other++; count > 0)
      acutPrintf("\n%s: %d %s id(s) name an object that is no %s; they are dropped.", label.c_str(), count, what,
                 list.noun);
  return dropped;
}

}  // namespace

int dbEraseIdsNamingNoObject(std::vector<AcDbObjectId>& ids) { return eraseIdsWhere(ids, namesNoObject); }

int dbEraseIdsNamingNoObject(AcDbObjectIdArray& ids) { return eraseIdsWhere(ids, namesNoObject); }

int dbDropIdsNamingNoObject(AcDbObject& owner, const std::string& label, const char* what,
                            std::initializer_list<std::vector<AcDbObjectId>*> lists) {
  return dropIdsNamingNoObject(owner, label, what, lists);
}

int dbDropIdsNamingNoObject(AcDbObject& owner, const std::string& label, const char* what,
                            std::initializer_list<AcDbObjectIdArray*> lists) {
  return dropIdsNamingNoObject(owner, label, what, lists);
}

int dbDropUnusableIds(AcDbObject& owner, const std::string& label, const char* what,
                      std::initializer_list<DbMemberList<std::vector<AcDbObjectId>>> lists) {
  return dropUnusableIds(owner, label, what, lists);
}

int dbDropUnusableIds(AcDbObject& owner, const std::string& label, const char* what,
                      std::initializer_list<DbMemberList<AcDbObjectIdArray>> lists) {
  return dropUnusableIds(owner, label, what, lists);
}

bool dbClearUnusableId(AcDbObject& owner, const std::string& label, const char* what, AcDbObjectId& id,
                       bool (*isMember)(AcDbObjectId), const char* noun) {
  // A null id stays null: no change, no message, and the owner is not made writable.
  if (id.isNull()) return false;
  const bool gone = namesNoObject(id);
  if (!gone && isMember(id)) return false;
  dbWriteEnable(owner);
  // Only cleared after dbWriteEnable, so the change lands on a writable owner.
  id = AcDbObjectId();
  if (gone)
    acutPrintf("\n%s: its %s id names no object; it is cleared.", label.c_str(), what);
  else
    acutPrintf("\n%s: its %s id names an object that is no %s; it is cleared.", label.c_str(), what, noun);
  return true;
}

int dbEraseUnusableIds(std::vector<AcDbObjectId>& ids, bool (*isMember)(AcDbObjectId)) {
  // Same test as the post-load pass, but silent and without making anything writable, for undo
  // readers.
  return eraseIdsWhere(ids, [isMember](const AcDbObjectId& id) { return namesNoObject(id) || !isMember(id); });
}

int dbEraseUnusableIds(AcDbObjectIdArray& ids, bool (*isMember)(AcDbObjectId)) {
  return eraseIdsWhere(ids, [isMember](const AcDbObjectId& id) { return namesNoObject(id) || !isMember(id); });
}

bool dbEraseUnusableId(AcDbObjectId& id, bool (*isMember)(AcDbObjectId)) {
  if (id.isNull() || (!namesNoObject(id) && isMember(id))) return false;
  id = AcDbObjectId();
  return true;
}

Acad::ErrorStatus dbWriteDxfMarker(AcDbDxfFiler* filer, const char* className) {
  return filer->writeString(100, className);
}

bool dbReadDxfMarker(AcDbDxfFiler* filer, const char* className) {
  AcDbDxfItem item;
  // Peeks first and consumes the item only when it is this class's "100" marker. A record without
  // the marker leaves its next item in place for the caller.
  if (!filer->peek(&item) || item.code != 100 || item.value != className) return false;
  filer->readItem(&item);
  return true;
}

void dbRegisterClass(const char* name, const char* dxfName, AcRxPseudoConstructor make, const char* parent) {
  // Handed to newAcRxClass only when the class name is not found yet, so a second call for the
  // same name keeps the first registration.
  constexpr int kDrawingVersion = 23;
  constexpr int kMaintenanceVersion = 6;
  if (!acrxFindClass(name))
    newAcRxClass(name, parent, kDrawingVersion, kMaintenanceVersion, 0, make, dxfName, "TLXARX");
}

// ---- DbFields ---------------------------------------------------------------------------------

namespace {

// Ownership ids use the 360/350 codes and pointers use 340/330. The trailing 340 answers a value
// outside the four enumerators.
int dxfIdCode(DbFields::Ref kind) {
  switch (kind) {
    case DbFields::Ref::HardOwner: return 360;
    case DbFields::Ref::SoftOwner: return 350;
    case DbFields::Ref::HardPointer: return 340;
    case DbFields::Ref::SoftPointer: return 330;
  }
  return 340;
}

}  // namespace

void DbFields::Failed() { CAE_GENERAL_ERROR(); }

// Only writes reach the DWG branch, because DWG reads go through dwgIn_ inline. DXF carries the
// value as an Int32, and a value read outside 0..65535 is a consistency check.
void DbFields::WriteOrDxf(Adesk::UInt16& value, int dxfCode) {
  if (dwg_) {
    DB_CHECK_FILER(dwg_->writeUInt16(value));
    return;
  }
  Adesk::Int32 wide = value;
  DB_CHECK_FILER(reading_ ? dxf_->readInt32(dxfCode, &wide) : dxf_->writeInt32(dxfCode, wide));
  CAE_CHECK(wide >= 0 && wide <= 0xffff);
  value = static_cast<Adesk::UInt16>(wide);
}

void DbFields::WriteOrDxf(Adesk::Int16& value, int dxfCode) {
  if (dwg_)
    DB_CHECK_FILER(dwg_->writeInt16(value));
  else
    DB_CHECK_FILER(reading_ ? dxf_->readInt16(dxfCode, &value) : dxf_->writeInt16(dxfCode, value));
}

void DbFields::WriteOrDxf(Adesk::Int32& value, int dxfCode) {
  if (dwg_)
    DB_CHECK_FILER(dwg_->writeInt32(value));
  else
    DB_CHECK_FILER(reading_ ? dxf_->readInt32(dxfCode, &value) : dxf_->writeInt32(dxfCode, value));
}

void DbFields::WriteOrDxf(Adesk::UInt32& value, int dxfCode) {
  if (dwg_) {
    DB_CHECK_FILER(dwg_->writeUInt32(value));
    return;
  }
  // DXF has no unsigned 32-bit code: the bits travel as the signed value.
  auto bits = static_cast<Adesk::Int32>(value);
  DB_CHECK_FILER(reading_ ? dxf_->readInt32(dxfCode, &bits) : dxf_->writeInt32(dxfCode, bits));
  value = static_cast<Adesk::UInt32>(bits);
}

// A DWG write or a DXF read lands here. Only the DXF read is checked for finiteness, since DWG
// reads are checked in the inline Double.
void DbFields::WriteOrDxf(double& value, int dxfCode) {
  if (dwg_)
    DB_CHECK_FILER(dwg_->writeDouble(value));
  else
    DB_CHECK_FILER(reading_ ? dxf_->readDouble(dxfCode, &value) : dxf_->writeDouble(dxfCode, value));
  if (reading_) CAE_CHECK(std::isfinite(value));
}

// Reading here is always DXF, because DWG reads never call WriteOrDxf.
void DbFields::WriteOrDxf(CaeString& text, int dxfCode) {
  if (!reading_) {
    DB_CHECK_FILER(dwg_ ? dwg_->writeString(text.Text()) : dxf_->writeString(dxfCode, text.Text()));
    return;
  }
  std::string read;
  DB_CHECK_FILER(dxf_->readString(dxfCode, &read));
  text = CaeString(read);
}

// Valid only while reading; the skipped text is read at the string code 1.
void DbFields::SkipDxf() {
  CAE_CHECK(reading_);
  std::string read;
  DB_CHECK_FILER(dxf_->readString(kDxfString, &read));
}

void DbFields::Vector(CaeVector& value) {
  for (int i = 0; i < 3; ++i) Double(value[i]);
}

namespace {

// A 64-bit value as two 32-bit fields, the high half first.
void fileWide(DbFields& fields, std::uint64_t& value) {
  // On write the halves come from `value` and rebuilding leaves it unchanged. On read both halves
  // are overwritten, so `value` is rebuilt from the file. For example, 0x0000000100000002 files
  // high 1 and then low 2.
  Adesk::UInt32 high = static_cast<Adesk::UInt32>(value >> 32), low = static_cast<Adesk::UInt32>(value);
  fields.UInt32(high);
  fields.UInt32(low);
  value = (static_cast<std::uint64_t>(high) << 32) | low;
}

}  // namespace

void DbFields::Identity(std::optional<FileIdentity>& identity) {
  // Written from whether `identity` is set; when read it is replaced by the file's flag, and any
  // value but 0 or 1 is a consistency check.
  Adesk::Int16 present = identity ? 1 : 0;
  Int16(present);
  CAE_CHECK(present == 0 || present == 1);
  if (!present) {
    identity.reset();
    return;
  }
  // Writing files the current size and hash; reading starts from a default FileIdentity whose
  // fields are then overwritten.
  FileIdentity read = identity.value_or(FileIdentity{});
  fileWide(*this, read.size);
  fileWide(*this, read.hash);
  identity = read;
}

void DbFields::Lines(std::optional<std::vector<std::string>>& lines) {
  Adesk::Int16 present = lines ? 1 : 0;
  Int16(present);
  CAE_CHECK(present == 0 || present == 1);
  if (!present) {
    lines.reset();
    return;
  }
  // On write this is the list size. On read Count replaces it with the file's value, bounded by
  // kMaxCount.
  Adesk::Int32 count = lines ? static_cast<Adesk::Int32>(lines->size()) : 0;
  Count(count);
  if (!Reading()) {
    for (const std::string& line : *lines) {
      CaeString text(line);
      String(text);
    }
    return;
  }
  // Kept line by line: a damaged count takes no memory before its lines are there.
  std::vector<std::string> read;
  for (Adesk::Int32 i = 0; i < count; ++i) {
    CaeString text;
    String(text);
    read.push_back(text.Str());
  }
  lines = std::move(read);
}

void DbFields::Transform(CaeTransform& transform) {
  if (dwg_) {
    // In DXF the 16 components go as doubles at code 40, row i then column j. A read overwrites
    // each one through Set, and a write sets back the value unchanged.
    DB_CHECK_FILER(reading_ ? dbMatrixToTransform(dwg_, transform) : dbTransformToMatrix(dwg_, transform));
    return;
  }
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double value = transform.Component(i, j);
      Double(value);
      transform.Set(i, j, value);
    }
  }
}

namespace {

constexpr int kDxfKeyObject = 330;

}  // namespace

void DbFields::Key(AmiObjectKey*& key) {
  if (!reading_) {
    // Writing a null key is a consistency check.
    CAE_CHECK(acKeyNotNull(key));
    if (dwg_) {
      CAE_CHECK(amiWriteKey(dwg_, key) == Ami::eOk);
      return;
    }
    // DXF order is type, then object id at code 330, then name; the reader below consumes them in
    // the same order.
    Adesk::Int32 type = key->keyType();
    Int32(type);
    DB_CHECK_FILER(dxf_->writeObjectId(kDxfKeyObject, key->objectId()));
    CaeString name(key->name());
    String(name);
    return;
  }
  // Null before any read, so if reading throws, the caller's pointer holds no key.
  key = nullptr;
  if (dwg_) {
    AmiKey* read = nullptr;
    const AmiStatus status = amiReadKey(dwg_, read);
    auto* objectKey = dynamic_cast<AmiObjectKey*>(read);
    // Whatever was read is released before the error when it is not a non-null object key, so a
    // refused key is not kept.
    if (status != Ami::eOk || !objectKey || !acKeyNotNull(objectKey)) {
      if (read) read->release();
      CAE_GENERAL_ERROR();
    }
    key = objectKey;
    return;
  }
  Adesk::Int32 type = 0;
  Int32(type);
  AcDbObjectId object;
  DB_CHECK_FILER(dxf_->readObjectId(kDxfKeyObject, &object));
  CaeString name;
  String(name);
  // Checked only after all three fields are consumed: an object key or a topology key type.
  CAE_CHECK(type == Ami::kObjectKey || acIsTopologyKeyType(type));
  // A null object is refused with the DXF message rather than as a consistency check.
  if (object.isNull()) dbRefuseKeyOutsideDxf();
  auto* read = new AmiObjectKey(static_cast<Ami::KeyType>(type), object, name.Text());
  if (!acKeyNotNull(read)) {
    read->release();
    CAE_GENERAL_ERROR();
  }
  key = read;
}

void DbFields::Version(Adesk::Int32& version) {
  // DWG files the version as a UInt16, so on write only its low 16 bits travel. DXF keeps the full
  // Int32.
  if (dxf_) {
    Int32(version);
    return;
  }
  auto word = static_cast<Adesk::UInt16>(version);
  UInt16(word);
  version = word;
}

void DbFields::Id(AcDbObjectId& id, Ref kind) { Id(id, kind, dxfIdCode(kind)); }

// DXF files a plain object id at the given code. DWG needs the typed id matching `kind`, and after
// the call `id` takes whatever the typed id holds.
void DbFields::Id(AcDbObjectId& id, Ref kind, int dxfCode) {
  if (dxf_) {
    DB_CHECK_FILER(reading_ ? dxf_->readObjectId(dxfCode, &id) : dxf_->writeObjectId(dxfCode, id));
    return;
  }
  switch (kind) {
    case Ref::HardOwner: {
      AcDbHardOwnershipId typed(id);
      DB_CHECK_FILER(reading_ ? dwg_->readHardOwnershipId(&typed) : dwg_->writeHardOwnershipId(typed));
      id = typed;
      break;
    }
    case Ref::SoftOwner: {
      AcDbSoftOwnershipId typed(id);
      DB_CHECK_FILER(reading_ ? dwg_->readSoftOwnershipId(&typed) : dwg_->writeSoftOwnershipId(typed));
      id = typed;
      break;
    }
    case Ref::HardPointer: {
      AcDbHardPointerId typed(id);
      DB_CHECK_FILER(reading_ ? dwg_->readHardPointerId(&typed) : dwg_->writeHardPointerId(typed));
      id = typed;
      break;
    }
    case Ref::SoftPointer: {
      AcDbSoftPointerId typed(id);
      DB_CHECK_FILER(reading_ ? dwg_->readSoftPointerId(&typed) : dwg_->writeSoftPointerId(typed));
      id = typed;
      break;
    }
  }
}

// The bound is checked on write as well as on read, so writing a list longer than maxCount fails
// too.
void DbFields::Count(Adesk::Int32& count, int dxfCode, Adesk::Int32 maxCount) {
  Int32(count, dxfCode);
  CAE_CHECK(count >= 0 && count <= maxCount);
}

namespace {

// Room for the ids up front, but no more than a list of usual size: a damaged count, though
// bounded, must not take memory before the ids are there to fill it.
constexpr Adesk::Int32 kIdsReservedAtMost = 4096;

Adesk::Int32 idCount(const std::vector<AcDbObjectId>& ids) { return static_cast<Adesk::Int32>(ids.size()); }
Adesk::Int32 idCount(const AcDbObjectIdArray& ids) { return ids.length(); }
void roomForIds(std::vector<AcDbObjectId>& ids, Adesk::Int32 count) {
  ids.reserve(static_cast<std::size_t>(std::min(count, kIdsReservedAtMost)));
}
void roomForIds(AcDbObjectIdArray& ids, Adesk::Int32 count) {
  ids = AcDbObjectIdArray(std::min(count, kIdsReservedAtMost));
}
void appendId(std::vector<AcDbObjectId>& ids, AcDbObjectId id) { ids.push_back(id); }
void appendId(AcDbObjectIdArray& ids, AcDbObjectId id) { ids.append(id); }

template <class IdList>
int fileIds(DbFields& fields, IdList& ids, DbFields::Ref kind, const DbFields::ListLayout& layout) {
  Adesk::Int32 count = idCount(ids);
  fields.Count(count, layout.countDxfCode, layout.maxCount);
  // A layout code of 0 means the kind's default code from dxfIdCode.
  const int idCode = layout.idDxfCode != 0 ? layout.idDxfCode : dxfIdCode(kind);
  if (!fields.Reading()) {
    for (AcDbObjectId id : ids) fields.Id(id, kind, idCode);
    return 0;
  }
  // Ids are read into a fresh list and moved into `ids` only after every id is read, so a throw
  // midway leaves the caller's list as it was.
  IdList read;
  roomForIds(read, count);
  int nullIds = 0;
  for (Adesk::Int32 i = 0; i < count; ++i) {
    AcDbObjectId id;
    fields.Id(id, kind, idCode);
    // Null ids are counted and left out; the count goes back to the reader, so it can report how
    // many handles named no object.
    if (id.isNull())
      ++nullIds;
    else
      appendId(read, id);
  }
  ids = std::move(read);
  return nullIds;
}

}  // namespace

int DbFields::Ids(std::vector<AcDbObjectId>& ids, Ref kind) { return fileIds(*this, ids, kind, ListLayout{}); }

int DbFields::Ids(AcDbObjectIdArray& ids, Ref kind, const ListLayout& layout) {
  return fileIds(*this, ids, kind, layout);
}
