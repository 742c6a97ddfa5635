/*
 * Keeps a drawing's objects. Each added object gets a stub holding its handle, database and
 * pointer; ids point at stubs, and a handle finds its stub through a dense vector or, for far-off
 * values, a map. Adding, erasing and writing objects feed the undo history, the transaction
 * manager and a change counter unless recording is suppressed. That counter, compared with the
 * value kept by markUnchanged, tells whether changes are unsaved. ensureStandardObjects makes
 * missing roots and records, and the remake functions rebuild a layer table or named objects
 * dictionary that cannot be opened.
 */
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "arx/dbproxy.h"
#include "database_impl.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbDatabaseReactor, AcRxObject)
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbDatabase, AcRxObject)

void AcDbDatabaseReactor::objectAppended(const AcDbDatabase*, const AcDbObject*) {}
void AcDbDatabaseReactor::objectModified(const AcDbDatabase*, const AcDbObject*) {}
void AcDbDatabaseReactor::objectErased(const AcDbDatabase*, const AcDbObject*, Adesk::Boolean) {}

// ---- internal state ------------------------------------------------------------------------

AcDbDatabase::Impl::Impl(AcDbDatabase* owner)
    : self(owner), transactions(std::make_unique<AcDbTransactionManager>(owner)) {}

// A given handle, as from a file, pushes nextHandle past itself so that new handles do not reuse
// it. UINT64_MAX is left out because its successor would wrap to 0. Example: nextHandle 10, handle
// 40 given, nextHandle becomes 41.
AcDbStub* AcDbDatabase::Impl::newStub(AcDbHandle handle) {
  if (handle.isNull())
    handle = AcDbHandle(nextHandle++);
  else if (handle.value() != UINT64_MAX)
    nextHandle = std::max(nextHandle, handle.value() + 1);
  // The indexes and every id keep this stub's address, so stubs must not move its elements as it
  // grows.
  AcDbStub& stub = stubs.emplace_back();
  stub.database = self;
  stub.handle = handle;
  Adesk::UInt64 value = handle.value();
  // Dense while handles stay near the number of objects; far-off handles from a file go to the map.
  if (value < kDenseHandles && value < 4 * (stubs.size() + 1024)) {
    if (value >= byDenseHandle.size())
      byDenseHandle.resize(std::max<std::size_t>(value + 1, byDenseHandle.size() * 2), nullptr);
    byDenseHandle[value] = &stub;
  } else {
    bySparseHandle[value] = &stub;
  }
  return &stub;
}

AcDbStub* AcDbDatabase::Impl::stubOf(AcDbHandle handle) const {
  Adesk::UInt64 value = handle.value();
  // An empty dense slot falls through to the map: a handle that was far off at creation stays
  // there even after the vector grows past it.
  if (value < byDenseHandle.size() && byDenseHandle[value]) return byDenseHandle[value];
  if (bySparseHandle.empty()) return nullptr;
  auto it = bySparseHandle.find(value);
  return it == bySparseHandle.end() ? nullptr : it->second;
}

// Both indexes go with the stubs, so neither keeps a pointer to a freed stub; the objects are not
// deleted here.
void AcDbDatabase::Impl::forgetAllStubs() {
  byDenseHandle.clear();
  bySparseHandle.clear();
  stubs.clear();
}

AcDbObjectId AcDbDatabase::Impl::idOf(AcDbHandle handle) const { return AcDbObjectId(stubOf(handle)); }

AcDbObjectId AcDbDatabase::Impl::add(AcDbObject* object) {
  AcDbStub* stub = newStub();
  stub->object = object;
  AcDbObjectAccess::attach(object, stub);
  AcDbObjectAccess::setDirectWriter(object, true);
  // Suppressed recording leaves the object out of the undo history and the change count, but the
  // transaction manager still hears of it.
  if (suppressRecording == 0) {
    undo.recordAdded(stub);
    ++changes;
  }
  AcDbTransactionAccess::noteAdded(transactions.get(), stub);
  return AcDbObjectId(stub);
}

// One snapshot of the fields serves both the undo history and the transaction manager, and none is
// taken when neither wants one.
void AcDbDatabase::Impl::captureBeforeWrite(AcDbObject* object) {
  if (suppressRecording > 0) return;
  AcDbStub* stub = AcDbObjectAccess::stub(object);
  bool forUndo = undo.wantsSnapshot(stub);
  bool forAbort = AcDbTransactionAccess::wantsSnapshot(transactions.get(), stub);
  if (!forUndo && !forAbort) return;
  std::string fields = AcDbObjectAccess::snapshot(object);
  // The transaction manager takes the fields by pointer before undo moves them away, so these two
  // lines must stay in this order.
  if (forAbort) AcDbTransactionAccess::saveForAbort(transactions.get(), object, &fields);
  if (forUndo) undo.recordModified(stub, std::move(fields));
}

void AcDbDatabase::Impl::recordErase(AcDbObject* object, bool erasing) {
  if (suppressRecording == 0) {
    undo.recordErased(AcDbObjectAccess::stub(object), erasing);
    ++changes;
  }
}

// ---- the database --------------------------------------------------------------------------

namespace {

template <class Record>
AcDbObjectId addRecord(AcDbSymbolTable* table, Record* record, const char* name) {
  record->setName(name);
  AcDbObjectId id;
  table->add(id, record);
  record->close();
  return id;
}

// Reading a drawing re-creates objects by class name, so every host class must be registered.
void registerHostClasses() {
  for (AcRxClass* (*desc)() : {&AcDbObject::desc, &AcDbEntity::desc, &AcDbDictionary::desc, &AcDbBlockTable::desc,
                               &AcDbLayerTable::desc, &AcDbLinetypeTable::desc, &AcDbBlockTableRecord::desc,
                               &AcDbLayerTableRecord::desc, &AcDbLinetypeTableRecord::desc})
    desc();
}

// Registered when the library loads, so that a class record can be found before any database exists.
[[maybe_unused]] const bool hostClassesRegistered = (registerHostClasses(), true);

}  // namespace

// Without buildDefaultDrawing the database starts with no tables, no layer 0 and no model space.
AcDbDatabase::AcDbDatabase(bool buildDefaultDrawing) : impl_(std::make_unique<Impl>(this)) {
  registerHostClasses();
  if (buildDefaultDrawing) impl_->ensureStandardObjects();
}

// Can run on a database that already holds some standard objects. A root is reopened for write
// when its id opens, and otherwise made and added; each record is looked up by name first. The
// roots stay open until the end so that records can be added through them.
void AcDbDatabase::Impl::ensureStandardObjects() {
  SuppressRecording quiet(*this);  // the standard objects are not an undoable change
  std::vector<AcDbObject*> opened;
  auto ensureRoot = [&](AcDbObjectId& id, AcDbObject* (*make)()) -> AcDbObject* {
    AcDbObject* object = nullptr;
    if (!id.isNull() && acdbOpenObject(object, id, AcDb::kForWrite) == Acad::eOk) {
      opened.push_back(object);
      return object;
    }
    object = make();
    self->addAcDbObject(id, object);
    opened.push_back(object);
    return object;
  };
  auto* blocks = AcDbBlockTable::cast(ensureRoot(blockTable, []() -> AcDbObject* { return new AcDbBlockTable(); }));
  auto* layers = AcDbLayerTable::cast(ensureRoot(layerTable, []() -> AcDbObject* { return new AcDbLayerTable(); }));
  auto* linetypes =
      AcDbLinetypeTable::cast(ensureRoot(linetypeTable, []() -> AcDbObject* { return new AcDbLinetypeTable(); }));
  ensureRoot(namedObjects, []() -> AcDbObject* { return new AcDbDictionary(); });
  // CONTINUOUS comes first because a new layer 0 takes it as its linetype.
  if (linetypes->getAt("CONTINUOUS", continuous) != Acad::eOk)
    continuous = addRecord(linetypes, new AcDbLinetypeTableRecord(), "CONTINUOUS");
  if (layers->getAt("0", layerZero) != Acad::eOk) {
    auto* zero = new AcDbLayerTableRecord();
    zero->setLinetypeObjectId(continuous);
    layerZero = addRecord(layers, zero, "0");
  }
  if (clayer.isNull() || clayer.isErased() || !clayer.isValid()) clayer = layerZero;
  if (blocks->getAt(ACDB_MODEL_SPACE, modelSpace) != Acad::eOk)
    modelSpace = addRecord(blocks, new AcDbBlockTableRecord(), ACDB_MODEL_SPACE);
  for (AcDbObject* object : opened) object->close();
}

// Returns -1 when the layer table opens. Otherwise it links every named, unerased layer record
// among the stubs into a new table, the first record of each name winning. It returns how many it
// listed, a new layer 0 included. Example: records 0, A, a second A and an erased B give 2.
int AcDbDatabase::Impl::remakeUnreadLayerTable() {
  AcDbLayerTable* read = nullptr;
  if (acdbOpenObject(read, layerTable, AcDb::kForRead) == Acad::eOk) {
    read->close();
    return -1;
  }
  SuppressRecording quiet(*this);  // not a command's change: an undo must not take it back
  auto* layers = new AcDbLayerTable();
  layerTable = add(layers);
  int listed = 0;
  for (AcDbStub& stub : stubs) {
    auto* record = AcDbLayerTableRecord::cast(stub.object);
    if (!record || record->isErased() || record->name().empty() || layers->has(record->name().c_str())) continue;
    AcDbContainerAccess::link(layers, AcDbObjectId(&stub));
    AcDbObjectAccess::setOwner(record, layerTable);
    ++listed;
  }
  // A layer 0 that was left out is forgotten, so getAt finds the listed one or a new one is made.
  if (!AcDbContainerAccess::lists(layers, layerZero)) layerZero = AcDbObjectId();
  if (layers->getAt("0", layerZero) != Acad::eOk) {
    auto* zero = new AcDbLayerTableRecord();
    zero->setLinetypeObjectId(continuous);
    layerZero = addRecord(layers, zero, "0");
    ++listed;
  }
  if (!AcDbContainerAccess::lists(layers, clayer) || clayer.isErased()) clayer = layerZero;
  layers->close();
  // Counted as one change, so the drawing shows as unsaved although undo cannot take it back.
  ++changes;
  return listed;
}

// Returns true when it made a new, empty dictionary because the old one would not open; objects
// the old one held are not relinked.
bool AcDbDatabase::Impl::remakeUnreadNamedObjects() {
  AcDbDictionary* read = nullptr;
  if (acdbOpenObject(read, namedObjects, AcDb::kForRead) == Acad::eOk) {
    read->close();
    return false;
  }
  SuppressRecording quiet(*this);  // not a command's change: an undo must not take it back
  auto* dictionary = new AcDbDictionary();
  namedObjects = add(dictionary);
  dictionary->close();
  ++changes;
  return true;
}

AcDbDatabase::~AcDbDatabase() {
  // Clears the working database first, so the host services do not keep pointing at a deleted
  // database.
  if (acdbHostApplicationServices()->workingDatabase() == this)
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  // Objects go first, while the transaction manager still exists: their destructors may use it.
  for (AcDbStub& stub : impl_->stubs) {
    AcDbObject* object = stub.object;
    stub.object = nullptr;  // an object deleted before another one cannot be opened by it
    delete object;
  }
}

// `id` stays null on failure, except that an object already in a database gets its own id with
// eAlreadyInDb. notifyAppended runs only once the object has its stub.
Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& id, AcDbObject* object) {
  id.setNull();
  if (!object) return Acad::eNullObjectPointer;
  if (object->database()) {
    id = object->objectId();
    return Acad::eAlreadyInDb;
  }
  id = impl_->add(object);
  AcDbObjectAccess::notifyAppended(object);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObject* object) {
  AcDbObjectId id;
  return addAcDbObject(id, object);
}

namespace {

template <class T>
Acad::ErrorStatus openRoot(T*& object, AcDbObjectId id, AcDb::OpenMode mode) {
  // A null root id gives eNullObjectId and a nullptr object without any open.
  object = nullptr;
  return id.isNull() ? Acad::eNullObjectId : acdbOpenObject(object, id, mode);
}

}  // namespace

Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode) {
  return openRoot(table, impl_->blockTable, mode);
}
Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode) {
  return openRoot(table, impl_->layerTable, mode);
}
Acad::ErrorStatus AcDbDatabase::getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode) {
  return openRoot(table, impl_->linetypeTable, mode);
}
Acad::ErrorStatus AcDbDatabase::getNamedObjectsDictionary(AcDbDictionary*& dictionary, AcDb::OpenMode mode) {
  return openRoot(dictionary, impl_->namedObjects, mode);
}

AcDbObjectId AcDbDatabase::blockTableId() const { return impl_->blockTable; }
AcDbObjectId AcDbDatabase::layerTableId() const { return impl_->layerTable; }
AcDbObjectId AcDbDatabase::linetypeTableId() const { return impl_->linetypeTable; }
AcDbObjectId AcDbDatabase::namedObjectsDictionaryId() const { return impl_->namedObjects; }
AcDbObjectId AcDbDatabase::modelSpaceId() const { return impl_->modelSpace; }
AcDbObjectId AcDbDatabase::layerZero() const { return impl_->layerZero; }
AcDbObjectId AcDbDatabase::continuousLinetype() const { return impl_->continuous; }
AcDbObjectId AcDbDatabase::clayer() const { return impl_->clayer; }

Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId layer) {
  AcDbStub* stub = layer.stub();
  // The id must lead to a layer table record of this database.
  if (!stub || stub->database != this || !AcDbLayerTableRecord::cast(stub->object)) return Acad::eInvalidInput;
  impl_->clayer = layer;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool, const AcDbHandle& handle) {
  // Only a lookup: an unknown handle gives a null id and eUnknownHandle, whatever the flag.
  id = impl_->idOf(handle);
  return id.isNull() ? Acad::eUnknownHandle : Acad::eOk;
}

std::vector<AcDbObjectId> AcDbDatabase::objectIds(bool includeErased) const {
  std::vector<AcDbObjectId> ids;
  for (AcDbStub& stub : impl_->stubs)
    if (stub.object && (includeErased || !AcDbObjectAccess::erased(stub.object))) ids.emplace_back(&stub);
  // Stubs follow creation order, which handles read from a file need not follow, hence the sort;
  // stubs without an object are skipped.
  std::sort(ids.begin(), ids.end(),
            [](const AcDbObjectId& a, const AcDbObjectId& b) { return a.handle() < b.handle(); });
  return ids;
}

int AcDbDatabase::numObjects(bool includeErased) const {
  int count = 0;
  for (const AcDbStub& stub : impl_->stubs)
    if (stub.object && (includeErased || !AcDbObjectAccess::erased(stub.object))) ++count;
  return count;
}

std::vector<std::string> AcDbDatabase::proxyClassNames() const {
  // The set drops repeated names and sorts them.
  std::set<std::string> names;
  for (const AcDbStub& stub : impl_->stubs)
    if (const auto* proxy = stub.object ? AcDbProxyObject::cast(stub.object) : nullptr)
      names.insert(proxy->originalClassName());
  return {names.begin(), names.end()};
}

AcDbTransactionManager* AcDbDatabase::transactionManager() const { return impl_->transactions.get(); }

// Null and already listed reactors are ignored; removeReactor drops every copy of the one given.
void AcDbDatabase::addReactor(AcDbDatabaseReactor* reactor) {
  auto& reactors = impl_->reactors;
  if (reactor && std::find(reactors.begin(), reactors.end(), reactor) == reactors.end()) reactors.push_back(reactor);
}

void AcDbDatabase::removeReactor(AcDbDatabaseReactor* reactor) {
  auto& reactors = impl_->reactors;
  reactors.erase(std::remove(reactors.begin(), reactors.end(), reactor), reactors.end());
}

const std::string& AcDbDatabase::filename() const { return impl_->filename; }

// Example: adding an object makes changes 1 and markUnchanged saves 1. An undo then makes changes
// 2, so the drawing is unsaved again although its content is as saved.
bool AcDbDatabase::hasUnsavedChanges() const { return impl_->changes != impl_->savedChanges; }
Adesk::UInt64 AcDbDatabase::changeCount() const { return impl_->changes; }
void AcDbDatabase::markUnchanged() { impl_->savedChanges = impl_->changes; }

void AcDbDatabase::beginUndoGroup(const std::string& name) { impl_->undo.begin(name); }
void AcDbDatabase::endUndoGroup() { impl_->undo.end(); }
bool AcDbDatabase::isUndoGroupOpen() const { return impl_->undo.isOpen(); }
bool AcDbDatabase::canUndo() const { return impl_->undo.canUndo(); }
bool AcDbDatabase::canRedo() const { return impl_->undo.canRedo(); }
std::vector<std::string> AcDbDatabase::undoGroupNames() const { return impl_->undo.names(); }
void AcDbDatabase::disableUndoRecording(bool disable) { impl_->undo.setDisabled(disable); }
bool AcDbDatabase::undoRecording() const { return !impl_->undo.isDisabled(); }

// Counts as a change even when nothing is undone. Suppressing keeps the replay's own writes out of
// the history, and replayingHistory makes isFiling true meanwhile.
int AcDbDatabase::undo(int count) {
  SuppressRecording quiet(*impl_);
  ++impl_->changes;
  ++impl_->replayingHistory;
  const int undone = impl_->undo.undo(count);
  --impl_->replayingHistory;
  return undone;
}

bool AcDbDatabase::redo() {
  SuppressRecording quiet(*impl_);
  ++impl_->changes;
  ++impl_->replayingHistory;
  const bool redone = impl_->undo.redo();
  --impl_->replayingHistory;
  return redone;
}

bool AcDbDatabase::isFiling() const { return impl_->filingObjects > 0 || impl_->replayingHistory > 0; }

// The swap empties the list, so each call returns only the ids gathered since the last one.
std::vector<AcDbObjectId> AcDbDatabase::takeGraphicsModified() {
  std::vector<AcDbObjectId> ids;
  ids.swap(impl_->graphicsModified);
  return ids;
}

AcDbHostApplicationServices* acdbHostApplicationServices() {
  // One instance for the whole program, made on the first call.
  static AcDbHostApplicationServices services;
  return &services;
}
