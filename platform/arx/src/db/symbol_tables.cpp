/*
 * Implements symbol tables, which hold the ids of their records, and the layer, linetype and block
 * records they own; block records in turn hold the ids of their entities. Adding a record or
 * entity registers it with the database, sets the container as its owner, appends its id, and only
 * then notifies. Names stay unique within a table, compared without case, and erased records are
 * included in that check. Binary filing writes each container's id list as a count followed by
 * hard ownership ids. DXF filing writes subclass markers and, for layers, the name, flags, color
 * and linetype name.
 */
#include <algorithm>
#include <cstdlib>

#include "arx/dbdict.h"
#include "arx/dbdxffiler.h"
#include "arx/dbfiler.h"
#include "arx/dbsymtb.h"
#include "database_impl.h"
#include "text_compare.h"

// Tables of every kind share the DXF name "TABLE", while each record class has its own.
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject)
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject)
ACRX_CONS_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord, "LAYER")
ACRX_CONS_DEFINE_MEMBERS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord, "LTYPE")
ACRX_CONS_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord, "BLOCK_RECORD")
ACRX_CONS_DEFINE_MEMBERS(AcDbLayerTable, AcDbSymbolTable, "TABLE")
ACRX_CONS_DEFINE_MEMBERS(AcDbLinetypeTable, AcDbSymbolTable, "TABLE")
ACRX_CONS_DEFINE_MEMBERS(AcDbBlockTable, AcDbSymbolTable, "TABLE")

namespace {

// Files a list of owned ids: count, then each id.
Acad::ErrorStatus writeIdList(AcDbDwgFiler* filer, const std::vector<AcDbObjectId>& ids) {
  filer->writeUInt32(static_cast<Adesk::UInt32>(ids.size()));
  for (const AcDbObjectId& id : ids) filer->writeHardOwnershipId(id);
  return filer->filerStatus();
}

Acad::ErrorStatus readIdList(AcDbDwgFiler* filer, std::vector<AcDbObjectId>* ids) {
  Adesk::UInt32 count = 0;
  if (filer->readUInt32(&count) != Acad::eOk) return filer->filerStatus();
  // The result is built in a local vector and moved into *ids only after every id has been read,
  // so a failed read leaves the old list intact. Null ids are dropped: a count of 3 with one null
  // id yields two entries.
  std::vector<AcDbObjectId> read;
  for (Adesk::UInt32 i = 0; i < count; ++i) {
    AcDbHardOwnershipId id;
    if (filer->readHardOwnershipId(&id) != Acad::eOk) return filer->filerStatus();
    if (!id.isNull()) read.push_back(id);
  }
  *ids = std::move(read);
  return Acad::eOk;
}

}  // namespace

// ---- records -------------------------------------------------------------------------------

Acad::ErrorStatus AcDbSymbolTableRecord::getName(const char*& name) const {
  // The pointer refers to name_'s buffer and stays valid only until the name changes or the record
  // is destroyed.
  name = name_.c_str();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const char* name) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!name || !*name) return Acad::eInvalidInput;
  AcDbStub* owner = ownerId().stub();
  // The duplicate check runs only when the owner is a loaded symbol table, so a record not yet
  // added can take any non-empty name.
  if (auto* table = owner ? AcDbSymbolTable::cast(owner->object) : nullptr) {
    AcDbObjectId other = table->find(name);
    // Renaming a record to its own name in a different case passes, because the match found is the
    // record itself.
    if (!other.isNull() && other != objectId()) return Acad::eDuplicateKey;
  }
  assertWriteEnabled();
  name_ = name;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus status = AcDbObject::dwgInFields(filer);
  if (status != Acad::eOk) return status;
  std::string name;
  if (filer->readString(&name) != Acad::eOk) return filer->filerStatus();
  name_ = name;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer);
  if (status != Acad::eOk) return status;
  filer->writeString(name_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  Acad::ErrorStatus status = AcDbObject::dxfInFields(filer);
  if (status != Acad::eOk) return status;
  AcDbDxfItem item;
  while (filer->filerStatus() == Acad::eOk && filer->peek(&item) && item.code == 100) filer->readItem(&item);
  std::string name;
  if (filer->readString(2, &name) != Acad::eOk) return filer->filerStatus();
  name_ = name;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  Acad::ErrorStatus status = AcDbObject::dxfOutFields(filer);
  if (status != Acad::eOk) return status;
  // Only the marker is written here; subclasses write the name after their own marker. The reader
  // handles both markers because it skips every code 100 before the name.
  filer->writeString(100, "AcDbSymbolTableRecord");
  return filer->filerStatus();
}

void AcDbLayerTableRecord::setIsFrozen(bool frozen) {
  assertWriteEnabled();
  frozen_ = frozen;
}
void AcDbLayerTableRecord::setIsOff(bool off) {
  assertWriteEnabled();
  off_ = off;
}
void AcDbLayerTableRecord::setIsLocked(bool locked) {
  assertWriteEnabled();
  locked_ = locked;
}
void AcDbLayerTableRecord::setVPDFLT(bool frozen) {
  assertWriteEnabled();
  vpdflt_ = frozen;
}
void AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId linetype) {
  assertWriteEnabled();
  linetypeId_ = linetype;
}
void AcDbLayerTableRecord::setColorIndex(Adesk::Int16 color) {
  assertWriteEnabled();
  colorIndex_ = color;
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgInFields(filer);
  if (status != Acad::eOk) return status;
  Adesk::UInt16 flags = 0;
  AcDbHardPointerId linetype;
  Adesk::Int16 color = 7;
  filer->readUInt16(&flags);
  filer->readHardPointerId(&linetype);
  filer->readInt16(&color);
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  // Binary flag bits are 1 frozen, 2 off, 4 locked and 8 vpdflt_; for example, flags 6 read back
  // as off and locked.
  frozen_ = flags & 1;
  off_ = flags & 2;
  locked_ = flags & 4;
  vpdflt_ = flags & 8;
  linetypeId_ = linetype;
  colorIndex_ = color;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgOutFields(filer);
  if (status != Acad::eOk) return status;
  filer->writeUInt16(
      static_cast<Adesk::UInt16>((frozen_ ? 1 : 0) | (off_ ? 2 : 0) | (locked_ ? 4 : 0) | (vpdflt_ ? 8 : 0)));
  filer->writeHardPointerId(linetypeId_);
  filer->writeInt16(colorIndex_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfInFields(AcDbDxfFiler* filer) {
  Acad::ErrorStatus status = AcDbSymbolTableRecord::dxfInFields(filer);
  if (status != Acad::eOk) return status;
  AcDbDxfItem item;
  // Every remaining item is consumed, not just the codes handled here, so the layer's fields must
  // come last in the stream; unknown codes are skipped.
  while (filer->filerStatus() == Acad::eOk && filer->peek(&item)) {
    filer->readItem(&item);
    if (item.code == 70) {
      // Code 70 uses different bits from the binary flags: 1 frozen, 2 vpdflt_, 4 locked, and
      // "off" is carried by the color's sign instead. atoi reads non-numeric text as 0.
      int flags = std::atoi(item.value.c_str());
      frozen_ = flags & 1;
      vpdflt_ = flags & 2;
      locked_ = flags & 4;
    } else if (item.code == 62) {
      int color = std::atoi(item.value.c_str());
      // A negative color marks the layer off: -5 gives off_ true and color 5, while 5 gives off_
      // false.
      off_ = color < 0;
      colorIndex_ = static_cast<Adesk::Int16>(color < 0 ? -color : color);
    } else if (item.code == 6) {
      AcDbLinetypeTable* table = nullptr;
      AcDbDatabase* db = database();
      if (db && db->getLinetypeTable(table, AcDb::kForRead) == Acad::eOk) {
        AcDbObjectId linetype;
        // A linetype name the table doesn't hold leaves linetypeId_ unchanged.
        if (table->getAt(item.value.c_str(), linetype) == Acad::eOk) linetypeId_ = linetype;
        table->close();
      }
    }
  }
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
  Acad::ErrorStatus status = AcDbSymbolTableRecord::dxfOutFields(filer);
  if (status != Acad::eOk) return status;
  filer->writeString(100, "AcDbLayerTableRecord");
  filer->writeString(2, name());
  filer->writeInt16(70, static_cast<Adesk::Int16>((frozen_ ? 1 : 0) | (vpdflt_ ? 2 : 0) | (locked_ ? 4 : 0)));
  // Mirrors the reader: an off layer with color 5 is written as -5.
  filer->writeInt16(62, static_cast<Adesk::Int16>(off_ ? -colorIndex_ : colorIndex_));
  AcDbStub* linetype = linetypeId_.stub();
  auto* record = linetype ? AcDbSymbolTableRecord::cast(linetype->object) : nullptr;
  // With no readable linetype record, the name written is "Continuous".
  filer->writeString(6, record ? record->name() : std::string("Continuous"));
  return filer->filerStatus();
}

void AcDbLinetypeTableRecord::setComments(const char* text) {
  assertWriteEnabled();
  comments_ = text ? text : "";
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgInFields(filer);
  if (status != Acad::eOk) return status;
  std::string comments;
  if (filer->readString(&comments) != Acad::eOk) return filer->filerStatus();
  comments_ = comments;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgOutFields(filer);
  if (status != Acad::eOk) return status;
  filer->writeString(comments_);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity) {
  // The id is cleared first, so every failure returns a null id except eAlreadyInDb, which returns
  // the entity's existing id.
  id.setNull();
  if (!entity) return Acad::eNullObjectPointer;
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  AcDbDatabase* db = database();
  if (!db) return Acad::eNotInDatabase;
  if (entity->database()) {
    id = entity->objectId();
    return Acad::eAlreadyInDb;
  }
  assertWriteEnabled();
  id = db->impl().add(entity);
  AcDbObjectAccess::setOwner(entity, objectId());
  // An entity without a layer takes the database's current layer, if one is set.
  if (entity->layerId().isNull() && !db->clayer().isNull()) {
    entity->setLayer(db->clayer());
    AcDbObjectAccess::clearModified(entity);  // part of the append, not a change to report
  }
  entities_.push_back(id);
  // Notification comes last, after the id, owner, layer and list membership are all in place.
  AcDbObjectAccess::notifyAppended(entity);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity) {
  AcDbObjectId id;
  return appendAcDbEntity(id, entity);
}

// Returns a copy, so callers can iterate over it while entities are appended.
std::vector<AcDbObjectId> AcDbBlockTableRecord::entityIds() const { return entities_; }

Acad::ErrorStatus AcDbBlockTableRecord::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgInFields(filer);
  // On failure, entities_ keeps its previous contents, since readIdList replaces it only on
  // success.
  return status != Acad::eOk ? status : readIdList(filer, &entities_);
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus status = AcDbSymbolTableRecord::dwgOutFields(filer);
  return status != Acad::eOk ? status : writeIdList(filer, entities_);
}

// ---- tables --------------------------------------------------------------------------------

AcDbObjectId AcDbSymbolTable::find(const std::string& name) const {
  // A linear scan comparing names with equalsIgnoringCase. Erased records still match; ids whose
  // object isn't loaded or isn't a symbol table record are passed over.
  for (const AcDbObjectId& id : records_) {
    AcDbStub* stub = id.stub();
    auto* record = stub ? AcDbSymbolTableRecord::cast(stub->object) : nullptr;
    if (record && equalsIgnoringCase(record->name(), name)) return id;
  }
  return AcDbObjectId();
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const char* name, AcDbObjectId& id, bool getErased) const {
  id.setNull();
  if (!name) return Acad::eInvalidInput;
  AcDbObjectId found = find(name);
  // An erased match counts as missing unless getErased is set; a null name is refused before the
  // scan.
  if (found.isNull() || (found.isErased() && !getErased)) return Acad::eKeyNotFound;
  id = found;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const char* name, AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                                         bool openErased) const {
  record = nullptr;
  AcDbObjectId id;
  Acad::ErrorStatus status = getAt(name, id, openErased);
  return status != Acad::eOk ? status : acdbOpenObject(record, id, mode, openErased);
}

bool AcDbSymbolTable::has(const char* name) const {
  AcDbObjectId id;
  return getAt(name, id) == Acad::eOk;
}

bool AcDbSymbolTable::has(AcDbObjectId id) const {
  for (const AcDbObjectId& record : records_)
    if (record == id) return !id.isErased();
  return false;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* record) {
  id.setNull();
  if (!record) return Acad::eNullObjectPointer;
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  AcDbDatabase* db = database();
  if (!db) return Acad::eNotInDatabase;
  if (record->database()) {
    id = record->objectId();
    return Acad::eAlreadyInDb;
  }
  // recordClass() keeps a table from taking another kind of record. Because find doesn't skip
  // erased records, a name held by an erased record still counts as taken.
  if (!record->isKindOf(recordClass()) || record->name().empty()) return Acad::eInvalidInput;
  if (!find(record->name()).isNull()) return Acad::eDuplicateKey;
  assertWriteEnabled();
  // The record gets its id before its owner is set and before it joins records_, and
  // notifyAppended runs last.
  id = db->impl().add(record);
  AcDbObjectAccess::setOwner(record, objectId());
  records_.push_back(id);
  AcDbObjectAccess::notifyAppended(record);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* record) {
  AcDbObjectId id;
  return add(id, record);
}

std::vector<AcDbObjectId> AcDbSymbolTable::recordIds() const { return records_; }

Acad::ErrorStatus AcDbSymbolTable::dwgInFields(AcDbDwgFiler* filer) {
  Acad::ErrorStatus status = AcDbObject::dwgInFields(filer);
  return status != Acad::eOk ? status : readIdList(filer, &records_);
}

Acad::ErrorStatus AcDbSymbolTable::dwgOutFields(AcDbDwgFiler* filer) const {
  Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer);
  return status != Acad::eOk ? status : writeIdList(filer, records_);
}

namespace {

template <class Record>
Acad::ErrorStatus openTyped(const AcDbSymbolTable* table, const char* name, Record*& record, AcDb::OpenMode mode,
                            bool openErased) {
  record = nullptr;
  AcDbObjectId id;
  Acad::ErrorStatus status = table->getAt(name, id, openErased);
  // Same lookup as AcDbSymbolTable::getAt, but opens the record as the caller's concrete type.
  return status != Acad::eOk ? status : acdbOpenObject(record, id, mode, openErased);
}

}  // namespace

Acad::ErrorStatus AcDbLayerTable::getAt(const char* name, AcDbLayerTableRecord*& record, AcDb::OpenMode mode,
                                        bool openErased) const {
  return openTyped(this, name, record, mode, openErased);
}

Acad::ErrorStatus AcDbLinetypeTable::getAt(const char* name, AcDbLinetypeTableRecord*& record, AcDb::OpenMode mode,
                                           bool openErased) const {
  return openTyped(this, name, record, mode, openErased);
}

Acad::ErrorStatus AcDbBlockTable::getAt(const char* name, AcDbBlockTableRecord*& record, AcDb::OpenMode mode,
                                        bool openErased) const {
  return openTyped(this, name, record, mode, openErased);
}

std::size_t AcDbContainerAccess::dropGone(AcDbObject* object) {
  // Returns how many ids were removed: a table with records A, B and C, where B is no longer
  // valid, keeps A and C and returns 1.
  auto dropFrom = [](std::vector<AcDbObjectId>& ids) {
    const std::size_t before = ids.size();
    ids.erase(std::remove_if(ids.begin(), ids.end(), [](const AcDbObjectId& id) { return !id.isValid(); }), ids.end());
    return before - ids.size();
  };
  // Casts are tried in turn and the first match decides; an object of none of these kinds returns
  // 0.
  if (auto* table = AcDbSymbolTable::cast(object)) return dropFrom(table->records_);
  if (auto* block = AcDbBlockTableRecord::cast(object)) return dropFrom(block->entities_);
  if (auto* dictionary = AcDbDictionary::cast(object)) {
    const std::size_t before = dictionary->entries_.size();
    auto& entries = dictionary->entries_;
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const auto& entry) { return !entry.second.isValid(); }),
        entries.end());
    return before - entries.size();
  }
  // For an entity, a layer id that is set but no longer valid is nulled and counts as one removal;
  // layer() then reports layer zero.
  if (auto* entity = AcDbEntity::cast(object); entity && !entity->layerId_.isNull() && !entity->layerId_.isValid()) {
    entity->layerId_.setNull();
    return 1;
  }
  return 0;
}
