#include "db/dbCase.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "amg/CaeMsgCall.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbdxffiler.h"
#include "arx/dbfiler.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbLbcSet.h"
#include "db/dbOpen.h"
#include "fea/AttLbcCase.h"

namespace {

// Far above any real case, low enough that a damaged count cannot run away.
constexpr Adesk::Int32 kMaxStoredIds = 1 << 24;

bool isCategory(int category) { return category == AttLbcCase::kLoadSet || category == AttLbcCase::kRestraintSet; }

constexpr auto kNamesSet = dbNamesA<AttLbcCase>;
constexpr auto kNamesEntry = dbNamesA<CaepAnlLbcCase>;

// An entry's record, in its filed order: data version, id, scale, category and set (its DXF codes
// beside the default ones).
struct EntryRecord {
  Adesk::Int32 version = kDbDataVersion;
  Adesk::Int16 id = 0;
  double scale = 0;
  Adesk::Int16 category = 0;
  AcDbObjectId setId;
};
constexpr int kDxfEntryCategory = 71;
constexpr int kDxfEntrySet = 331;

void fileEntry(DbFields& fields, EntryRecord& entry) {
  fields.Version(entry.version);
  fields.Int16(entry.id);
  fields.Double(entry.scale);
  fields.Int16(entry.category, kDxfEntryCategory);
  fields.Id(entry.setId, DbFields::Ref::SoftPointer, kDxfEntrySet);
}

// A case's record, in its filed order: data version, name, type, then the load and the restraint
// entries as hard ownership (in DXF, each list's count on a code of its own).
struct CaseRecord {
  Adesk::Int32 version = kDbDataVersion;
  CaeString name;
  Adesk::Int16 type = 0;
  AcDbObjectIdArray loads{0, 8};
  AcDbObjectIdArray restraints{0, 8};
};
constexpr DbFields::ListLayout kDxfLoadEntries{.countDxfCode = 91, .maxCount = kMaxStoredIds};
constexpr DbFields::ListLayout kDxfRestraintEntries{.countDxfCode = 92, .maxCount = kMaxStoredIds};

// Answers how many null ids were read.
int fileCase(DbFields& fields, CaseRecord& record) {
  fields.Version(record.version);
  fields.String(record.name);
  fields.Int16(record.type);
  const int nullLoads = fields.Ids(record.loads, DbFields::Ref::HardOwner, kDxfLoadEntries);
  return nullLoads + fields.Ids(record.restraints, DbFields::Ref::HardOwner, kDxfRestraintEntries);
}

AcDbObjectIdArray liveIds(const AcDbObjectIdArray& ids) {
  AcDbObjectIdArray live(0, 8);
  for (const AcDbObjectId& id : ids)
    if (!dbIsErasedOrGone(id)) live.append(id);
  return live;
}

}  // namespace

// ---- CaepAnlLbcCase ---------------------------------------------------------------------------

CaepAnlLbcCase::CaepAnlLbcCase() : AnlLbcCase(nullptr, 1.0, AttLbcCase::kLoadSet) {}

CaepAnlLbcCase::CaepAnlLbcCase(AttLbcCase* set, double scale, int category)
    : AnlLbcCase(nullptr, scale, category), category_(category) {
  auto* object = dynamic_cast<AcDbObject*>(set);
  CAE_CHECK(object != nullptr && !object->objectId().isNull());
  setId_ = object->objectId();
}

AttLbcCase* CaepAnlLbcCase::LbcCase() const {
  if (setId_.isNull()) return nullptr;
  AcDbObject* set = dbOpenMember(database(), setId_, AcDb::kForWrite, false);
  if (!set) return nullptr;
  auto* engine = dynamic_cast<AttLbcCase*>(set);
  CAE_CHECK(engine != nullptr);
  return engine;
}

Acad::ErrorStatus CaepAnlLbcCase::subOpen(AcDb::OpenMode mode) {
  dbFollowErasedState(*this, *this);
  return AcDbObject::subOpen(mode);
}

void CaepAnlLbcCase::Adopt(int id, double scale, int category, AcDbObjectId setId) {
  CAE_CHECK(std::isfinite(scale));
  CAE_CHECK(isCategory(category));
  Id(id);
  Scale(scale);
  category_ = category;
  setId_ = setId;
  dbFollowErasedState(*this, *this);
}

void CaepAnlLbcCase::File(DbFields& fields) const {
  EntryRecord entry{kDbDataVersion, static_cast<Adesk::Int16>(Id()), Scale(), static_cast<Adesk::Int16>(category_),
                    setId_};
  fileEntry(fields, entry);
}

void CaepAnlLbcCase::Read(DbFields& fields) {
  EntryRecord entry;
  fileEntry(fields, entry);
  // Undo gives back the set id from before the post-load pass cleared one naming no set; such an
  // object never becomes one, so it stays cleared.
  if (fields.ReadingUndo()) dbEraseUnusableId(entry.setId, kNamesSet);
  Adopt(entry.id, entry.scale, entry.category, entry.setId);
}

void CaepAnlLbcCase::ClearUnusableSet() {
  dbClearUnusableId(*this, dbObjectLabel(this, kStoredName), "set", setId_, kNamesSet, "load or restraint set");
}

// ---- CaepAnlResultCase ------------------------------------------------------------------------

CaepAnlResultCase::~CaepAnlResultCase() = default;

AnlLbcCase* CaepAnlResultCase::AddEntry(AttLbcCase* set, double scale, int category, AcDbObjectIdArray& ids) {
  CAE_CHECK(set != nullptr);
  dbWriteEnable(*this);
  auto* entry = new CaepAnlLbcCase(set, scale, category);
  AcDbDatabase* db = database() ? database() : acdbHostApplicationServices()->workingDatabase();
  AcDbObjectId id;
  const Acad::ErrorStatus added = db ? db->addAcDbObject(id, entry) : Acad::eNoDatabase;
  if (added != Acad::eOk) {
    delete entry;
    CAE_GENERAL_ERROR();
  }
  CAE_CHECK(!id.isNull());
  ids.append(id);
  CAE_CHECK(entry->close() == Acad::eOk);
  return entry;
}

AnlLbcCase* CaepAnlResultCase::AddLoadCase(AttLbcCase* set, double scale) {
  return AddEntry(set, scale, AttLbcCase::kLoadSet, loadIds_);
}

AnlLbcCase* CaepAnlResultCase::AddBoundaryCase(AttLbcCase* set, double scale) {
  return AddEntry(set, scale, AttLbcCase::kRestraintSet, restraintIds_);
}

int CaepAnlResultCase::RemoveEntry(AnlLbcCase* entry, const AcDbObjectIdArray& ids) {
  CAE_CHECK(entry != nullptr);
  auto* object = dynamic_cast<AcDbObject*>(entry);
  CAE_CHECK(object != nullptr);
  if (!ids.contains(object->objectId())) return 0;
  walked_.clear();
  position_ = 0;
  DbTransaction transaction(database());
  if (AcDbObject* opened = dbOpenMember(database(), object->objectId(), AcDb::kForWrite, false))
    CAE_CHECK(opened->erase() == Acad::eOk);
  return 1;
}

int CaepAnlResultCase::RemoveLoadCase(AnlLbcCase* entry) { return RemoveEntry(entry, loadIds_); }

int CaepAnlResultCase::RemoveBoundaryCase(AnlLbcCase* entry) { return RemoveEntry(entry, restraintIds_); }

int CaepAnlResultCase::CountEntries(const AcDbObjectIdArray& ids) {
  int count = 0;
  for (const AcDbObjectId& id : ids)
    if (dbOpenMember(database(), id, AcDb::kForWrite, false)) ++count;
  return count;
}

int CaepAnlResultCase::NumLoadCase() { return CountEntries(loadIds_); }

int CaepAnlResultCase::NumBoundaryCase() { return CountEntries(restraintIds_); }

AnlLbcCase* CaepAnlResultCase::FirstLbcCase(int kind) {
  walked_.clear();
  position_ = 0;
  for (const AcDbObjectId& id : kind == AttLbcCase::kLoadSet ? loadIds_ : restraintIds_) {
    AcDbObject* object = dbOpenMember(database(), id, AcDb::kForWrite, false);
    if (!object) continue;
    auto* entry = dynamic_cast<CaepAnlLbcCase*>(object);
    CAE_CHECK(entry != nullptr);
    if (!entry->IsMarkedAsErased()) walked_.push_back(entry);
  }
  return Advance();
}

AnlLbcCase* CaepAnlResultCase::NextLbcCase() {
  if (position_ >= walked_.size()) return nullptr;
  ++position_;
  return Advance();
}

// Entries whose set is gone are passed over, as the engine's own walk does.
AnlLbcCase* CaepAnlResultCase::Advance() {
  for (; position_ < walked_.size(); ++position_)
    if (walked_[position_]->LbcCase()) return walked_[position_];
  return nullptr;
}

void CaepAnlResultCase::TouchEntries() {
  try {
    DbTransaction transaction(database());
    for (const AcDbObjectIdArray* ids : {&loadIds_, &restraintIds_})
      for (const AcDbObjectId& id : *ids) dbOpenMember(database(), id, AcDb::kForWrite, false);
  } catch (const CaeExcept& error) {
    dbReportFilingException(error.String().Text());
  }
}

void CaepAnlResultCase::DropUnusableEntries() {
  const int dropped = dbDropUnusableIds(
      *this, dbObjectLabel(this, kStoredName), "entry",
      {{&loadIds_, kNamesEntry, "load set entry"}, {&restraintIds_, kNamesEntry, "restraint set entry"}});
  if (dropped > 0) {  // a walk in progress ends
    walked_.clear();
    position_ = 0;
  }
  for (const AcDbObjectIdArray* ids : {&loadIds_, &restraintIds_})
    for (const AcDbObjectId& id : *ids)
      if (auto* entry = dbCrossCast<CaepAnlLbcCase>(dbOpenMember(database(), id, AcDb::kForRead, true)))
        entry->ClearUnusableSet();
}

Acad::ErrorStatus CaepAnlResultCase::subOpen(AcDb::OpenMode mode) {
  dbFollowErasedState(*this, *this);
  return AcDbObject::subOpen(mode);
}

void CaepAnlResultCase::Adopt(std::string name, int type, AcDbObjectIdArray loads, AcDbObjectIdArray restraints,
                              int nullIds) {
  CAE_CHECK(type >= AnlStress && type <= AnlHeatTransfer);
  // Made only for a message: most records are read without one.
  auto label = [this] { return dbObjectLabel(this, kStoredName); };
  if (nullIds > 0) acutPrintf("\n%s: %d entry id(s) name no object; they are dropped.", label().c_str(), nullIds);
  if (name.empty()) {
    name = "Case_" + objectHandle().text();
    acutPrintf("\n%s: the case has no name; it is named %s.", label().c_str(), name.c_str());
  }
  Name(CaeString(name));
  Type(static_cast<AnlResltType>(type));
  // A second read (undo, redo, an abort) replaces the lists; it never adds to them.
  loadIds_ = std::move(loads);
  restraintIds_ = std::move(restraints);
  walked_.clear();
  position_ = 0;
  dbFollowErasedState(*this, *this);
}

void CaepAnlResultCase::File(DbFields& fields, bool dxf) const {
  CAE_CHECK(!Name().IsEmpty());
  CaseRecord record{kDbDataVersion, Name(), static_cast<Adesk::Int16>(Type()), dxf ? liveIds(loadIds_) : loadIds_,
                    dxf ? liveIds(restraintIds_) : restraintIds_};
  fileCase(fields, record);
}

void CaepAnlResultCase::Read(DbFields& fields) {
  CaseRecord record;
  const int nullIds = fileCase(fields, record);
  // Undo gives back the entries from before the post-load pass dropped those naming no entry it
  // could use; such an object never becomes one, so its id stays dropped (saved, the next open
  // would drop it).
  if (fields.ReadingUndo())
    for (AcDbObjectIdArray* ids : {&record.loads, &record.restraints}) dbEraseUnusableIds(*ids, kNamesEntry);
  Adopt(record.name.Str(), record.type, std::move(record.loads), std::move(record.restraints), nullIds);
  if (CaepAnlControl* control = fields.FromFile() ? dbControlOf(database()) : nullptr)
    control->NoteRecordRead(objectId());
}
