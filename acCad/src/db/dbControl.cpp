/*
 * Keeps the analysis control's engine lists as object ids in the drawing, one list per kind, and
 * rebuilds the engine's lists from them on each First walk. Named kinds are kept in
 * sub-dictionaries of the CAEP dictionary, while design variables are posted to model space. An
 * open-addressing set per kind refuses duplicate ids. Current objects are held only as ids and are
 * opened again when asked for. Adding an object creates any missing version or length-unit record,
 * and deleting one erases both records once no load set, restraint set, analysis model or
 * optimisation model is still live.
 */
#include "db/dbControl.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "CadInterface/AcCadEntry.h"
#include "amg/CaeConfig.h"
#include "amg/CaeMsgCall.h"
#include "arx/acutads.h"
#include "arx/dbdict.h"
#include "arx/dbentity.h"
#include "arx/dbtrans.h"
#include "db/dbDict.h"
#include "db/dbOpen.h"
#include "db/dbRecords.h"
#include "fea/AnlModel.h"
#include "fea/AttLbcCase.h"
#include "fea/FerResult.h"
#include "fea/OptModel.h"
#include "util/acLayer.h"
#include "util/acPost.h"

namespace {

CaeString rootDirectory() {
  CaeString value;
  CaeConfig::GetValue(1, "Root Directory", value);
  return value;
}

}  // namespace

// Both constructors set the location from the configured root directory, so a new control always
// starts with it.
CaepAnlControl::CaepAnlControl() { Location(rootDirectory()); }

CaepAnlControl::CaepAnlControl(const CaeString& name) : AnlControl(name) { Location(rootDirectory()); }

// The drawing is closing: its objects are not opened again (the database may already be gone),
// so the current ids are only forgotten.
CaepAnlControl::~CaepAnlControl() {
  currentIds_.fill(AcDbObjectId());
  currentResultSetId_ = AcDbObjectId();
  optModels_.RemoveAll();
  optVariables_.RemoveAll();
  anlModels_.RemoveAll();
  loadCases_.RemoveAll();
  restraintCases_.RemoveAll();
  // The native unit system is cleared only when it still points at this control's units; a system
  // set by another control stays.
  if (CaeUnitSystem::GetNativeSystem() == &nativeUnits_) CaeUnitSystem::SetNativeSystem(nullptr);
}

// A unit refused by dbIsDrawingLengthUnit leaves both lengthUnit_ and the native units unchanged.
bool CaepAnlControl::SetLengthUnit(int unit) {
  if (!dbIsDrawingLengthUnit(unit)) return false;
  lengthUnit_ = unit;
  nativeUnits_.SetUnit(CaeUtLength, unit);
  return true;
}

// From here the engine's native system points into this object, which is why the destructor clears
// it.
void CaepAnlControl::ApplyNativeUnits() { CaeUnitSystem::SetNativeSystem(&nativeUnits_); }

void CaepAnlControl::SetVersionRecordId(const CaepVersionObj* record) {
  versionRecordId_ = record ? record->objectId() : AcDbObjectId();
}

void CaepAnlControl::SetLengthUnitRecordId(const CaepUnitsObj* record) {
  lengthUnitRecordId_ = record ? record->objectId() : AcDbObjectId();
}

// Fibonacci hashing: the high bits of the id's hash times 2^64 divided by the golden ratio, so
// that ids of objects allocated side by side spread over the table.
std::size_t CaepAnlControl::ListedIds::SlotOf(AcDbObjectId id) const {
  // shift_ is 64 minus log2 of the table size, so the product's top bits index the table. For 32
  // slots the shift is 59, and the top 5 bits give a slot from 0 to 31.
  constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>((static_cast<std::uint64_t>(id.hash()) * kGoldenRatio) >> shift_);
}

bool CaepAnlControl::ListedIds::Insert(AcDbObjectId id) {
  // The table grows before it would pass half full. An empty table grows to 32 slots, and with 32
  // slots the 17th id (2*17 = 34 > 32) grows it to 64. A free slot is therefore always left, so
  // the probe below ends. A null id marks a free slot and must never be inserted.
  if (2 * (count_ + 1) > slots_.size()) Grow();  // at most half full: short probe runs
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = SlotOf(id);; slot = (slot + 1) & mask) {
    // A duplicate is found before any free slot on its probe run and leaves the table unchanged.
    if (slots_[slot] == id) return false;
    if (slots_[slot].isNull()) {
      slots_[slot] = id;
      ++count_;
      return true;
    }
  }
}

void CaepAnlControl::ListedIds::Grow() {
  // Sizes stay powers of two (32, 64, 128, ...), which the mask in Insert relies on.
  std::vector<AcDbObjectId> old(slots_.empty() ? 32 : 2 * slots_.size());
  old.swap(slots_);
  // countr_zero of a power of two is its log2, for example 6 for 64, giving shift 58.
  shift_ = 64 - std::countr_zero(slots_.size());
  count_ = 0;
  // Reinserting into the doubled table cannot trigger another growth, because the count stays at
  // most a quarter of the new size.
  for (AcDbObjectId id : old)
    if (!id.isNull()) Insert(id);
}

bool CaepAnlControl::RegisterId(DbStoredKind kind, AcDbObjectId id) {
  // A null id would read as a free slot in the set, so it is a consistency error.
  CAE_CHECK(!id.isNull());
  // An id is appended only on its first registration, so each kind's id list keeps
  // first-registration order without repeats.
  if (!listed_[index(kind)].Insert(id)) return false;
  ids_[index(kind)].push_back(id);
  return true;
}

bool CaepAnlControl::HasLive(DbStoredKind kind) const {
  for (const AcDbObjectId& id : Ids(kind)) {
    AcDbObject* object = nullptr;
    // An erased object does not open here, so it does not count as live. An object already open
    // for write still counts.
    const Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForRead);
    if (status == Acad::eOk) object->close();
    if (status == Acad::eOk || status == Acad::eWasOpenForWrite) return true;
  }
  return false;
}

int CaepAnlControl::ClearCurrentObjects() {
  ClearCurrentAnlModel();
  ClearCurrentOptModel();
  ClearCurrentLoadCase();
  ClearCurrentRestraintCase();
  ClearCurrentResultSet();
  // Always answers 1.
  return 1;
}

namespace {

// Opens a record for write, erased refused; null when it does not open.
AcDbObject* openRecord(AcDbObjectId id) {
  AcDbObject* object = nullptr;
  return acdbOpenObject(object, id, AcDb::kForWrite) == Acad::eOk ? object : nullptr;
}

}  // namespace

// Flag 1 (after a delete) erases both records once no object of the four kinds is live; design
// variables are not counted. Any other flag makes sure both records exist, creating the missing
// ones.
void CaepAnlControl::UpdateRecords(int flag) {
  // Until both record ids are set, neither flag does anything.
  if (versionRecordId_.isNull() || lengthUnitRecordId_.isNull()) return;
  if (flag == 1) {
    for (DbStoredKind kind :
         {DbStoredKind::LoadCase, DbStoredKind::RestraintCase, DbStoredKind::AnlModel, DbStoredKind::OptModel})
      if (HasLive(kind)) return;
    for (AcDbObjectId id : {versionRecordId_, lengthUnitRecordId_})
      if (AcDbObject* record = openRecord(id)) {
        record->erase();
        record->close();
      }
    return;
  }
  AcDbDictionary* dictionary = nullptr;
  CAE_CHECK(dbGetCaepDict(dictionary) == Acad::eOk && dictionary);
  if (AcDbObject* record = openRecord(versionRecordId_)) {
    record->close();
  } else {
    const AcCadVersionInfo* running = acCurrentVersionInfo();
    // Without running version information, the version record is created with its defaults.
    auto* created = running ? new CaepVersionObj(running->version, running->buildText, running->platformText)
                            : new CaepVersionObj();
    AcDbObjectId id;
    // When the dictionary refuses the record, it is deleted here because nothing owns it. The
    // dictionary is closed before raising so that it is not left open.
    if (dictionary->setAt(kVersionRecordKey, created, id) != Acad::eOk) {
      delete created;
      dictionary->close();
      CAE_GENERAL_ERROR();
    }
    versionRecordId_ = id;
    // The dictionary now owns the record; closing it finishes the add.
    created->close();
  }
  if (AcDbObject* record = openRecord(lengthUnitRecordId_)) {
    record->close();
  } else {
    auto* created = new CaepUnitsObj();
    AcDbObjectId id;
    if (dictionary->setAt(kUnitsRecordKey, created, id) != Acad::eOk) {
      delete created;
      dictionary->close();
      CAE_GENERAL_ERROR();
    }
    lengthUnitRecordId_ = id;
    created->close();
  }
  dictionary->close();
}

// ---- the engine's list operations over the drawing's objects ----------------------------------

namespace {

const char* kindNoun(DbStoredKind kind) {
  switch (kind) {
    case DbStoredKind::OptModel: return "optimization model";
    case DbStoredKind::AnlModel: return "analysis model";
    case DbStoredKind::LoadCase: return "load set";
    case DbStoredKind::RestraintCase: return "restraint set";
    case DbStoredKind::OptVariable: return "design variable";
  }
  return "object";
}

bool inTransaction() {
  AcDbTransactionManager* transactions = acCurrentTransactionManager();
  return transactions && transactions->numActiveTransactions() > 0;
}

// Opens a listed id for read (whoever changes the object write-enables it: dbWriteEnable); null for
// an erased object or one that never opens. Inside a command the object stays open in its
// transaction; outside one it is closed again at once (the database keeps it, so the pointer stays
// valid for the engine).
AcDbObject* openListed(AcDbObjectId id) {
  // A null id, such as a cleared current id, answers null without any open.
  if (id.isNull()) return nullptr;
  if (inTransaction()) {
    Acad::ErrorStatus status = Acad::eOk;
    return acOpenObject(id, status, 1, AcDb::kForRead);
  }
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return nullptr;
  object->close();
  return object;
}

template <class Engine>
AcDbObject* drawingObjectOf(Engine* object) {
  // Both a null engine pointer and an engine object that is no drawing object are consistency
  // errors.
  CAE_CHECK(object != nullptr);
  auto* stored = dynamic_cast<AcDbObject*>(object);
  CAE_CHECK(stored != nullptr);
  return stored;
}

// Listing casts every object of a kind, most of them of one class: through the kept distance.
template <class Engine>
Engine* liveEngineObject(AcDbObject* object) {
  auto* engine = dbCrossCast<Engine>(object);
  // An engine object marked erased counts as gone, the same as a drawing object that does not
  // open.
  return engine && !engine->IsMarkedAsErased() ? engine : nullptr;
}

void redraw(AcDbObject* object) {
  if (auto* shown = dynamic_cast<DbShownObject*>(object)) shown->MarkGraphicsModified();
}

template <class Engine>
int countLive(const std::vector<AcDbObjectId>& ids) {
  int count = 0;
  for (const AcDbObjectId& id : ids)
    if (liveEngineObject<Engine>(openListed(id))) ++count;
  return count;
}

}  // namespace

bool CaepAnlControl::AcceptsNewName(DbStoredKind kind, const CaeString& name) {
  const std::string text = name.Str();
  // Refuses, with a message, an empty name, a name longer than kDbMaxStoredNameLength and, except
  // for design variables, a name already used as a key in the kind's sub-dictionary.
  if (text.empty()) {
    acutPrintf("\nA %s needs a name.", kindNoun(kind));
    return false;
  }
  if (text.size() > static_cast<std::size_t>(kDbMaxStoredNameLength)) {
    acutPrintf("\nThe name of a %s may have at most %d characters.", kindNoun(kind), kDbMaxStoredNameLength);
    return false;
  }
  // Design variables live in model space, not in a dictionary, so only their length is checked.
  if (kind == DbStoredKind::OptVariable) return true;
  AcDbDictionary* dictionary = nullptr;
  CAE_CHECK(dbGetCaepSubDict(dictionary, dbStoredKindKey(kind), AcDb::kForRead) == Acad::eOk && dictionary);
  AcDbObjectId taken;
  const bool isTaken = dictionary->getAt(text.c_str(), taken) == Acad::eOk;
  dictionary->close();
  if (isTaken) acutPrintf("\nA %s named \"%s\" already exists.", kindNoun(kind), text.c_str());
  return !isTaken;
}

bool CaepAnlControl::RenameEntry(DbStoredKind kind, AcDbObjectId id, const CaeString& name) {
  // The new name is checked first, so the entry is never removed when it cannot be entered again.
  if (!AcceptsNewName(kind, name)) return false;
  AcDbObject* object = openListed(id);
  CAE_CHECK(object != nullptr);
  dbWriteEnable(*object);
  AcDbDictionary* dictionary = nullptr;
  CAE_CHECK(dbGetCaepSubDict(dictionary, dbStoredKindKey(kind), AcDb::kForWrite) == Acad::eOk && dictionary);
  AcDbObjectId entered;
  // The same object is entered again under the new name, so its id and its place in the id list
  // stay. A failure of either step is raised only after the dictionary is closed.
  const bool moved =
      dictionary->remove(id) == Acad::eOk && dictionary->setAt(name.Text(), object, entered) == Acad::eOk;
  dictionary->close();
  CAE_CHECK(moved);
  return true;
}

void CaepAnlControl::addStored(DbStoredKind kind, AcDbObject* object, const CaeString& name) {
  // The object must not yet be in a database, and a transaction must be active so that the reopen
  // below takes part in it.
  CAE_CHECK(inTransaction());
  CAE_CHECK(object->objectId().isNull());
  AcDbDictionary* dictionary = nullptr;
  CAE_CHECK(dbGetCaepSubDict(dictionary, dbStoredKindKey(kind), AcDb::kForWrite) == Acad::eOk && dictionary);
  AcDbObjectId id;
  const Acad::ErrorStatus entered = dictionary->setAt(name.Text(), object, id);
  dictionary->close();
  CAE_CHECK(entered == Acad::eOk);
  CAE_CHECK(object->close() == Acad::eOk);
  CAE_CHECK(!id.isNull());
  Acad::ErrorStatus status = Acad::eOk;
  // Once added and closed, the object is opened for write again in the transaction, so the engine
  // can go on using it before it is registered.
  acOpenObject(id, status, 0, AcDb::kForWrite);
  RegisterId(kind, id);
  // The first object added to a drawing thus also creates the version and length-unit records.
  UpdateRecords(0);
}

void CaepAnlControl::deleteStored(DbStoredKind kind, AcDbObject* object) {
  const AcDbObjectId id = object->objectId();
  CAE_CHECK(!id.isNull());
  // An object already erased is not erased twice. Its id stays registered, and walks and counts
  // pass over it from then on.
  AcDbObject* opened = openListed(id);
  if (opened && !opened->isErased()) {
    dbWriteEnable(*opened);
    CAE_CHECK(opened->erase() == Acad::eOk);
  }
  AcDbDictionary* dictionary = nullptr;
  CAE_CHECK(dbGetCaepSubDict(dictionary, dbStoredKindKey(kind), AcDb::kForWrite) == Acad::eOk && dictionary);
  const bool listed = dictionary->has(id);
  // An id no longer in the dictionary is not an error.
  const Acad::ErrorStatus removed = listed ? dictionary->remove(id) : Acad::eOk;
  dictionary->close();
  CAE_CHECK(removed == Acad::eOk);
}

template <class Engine, class Append>
void CaepAnlControl::refill(DbStoredKind kind, Append&& append) {
  // Engine lists follow the registration order of the ids, skipping dead ones.
  for (const AcDbObjectId& id : Ids(kind))
    if (Engine* engine = liveEngineObject<Engine>(openListed(id))) append(engine);
}

template <class Engine>
Engine* CaepAnlControl::current(DbStoredKind kind) {
  return liveEngineObject<Engine>(openListed(currentIds_[index(kind)]));
}

template <class Engine>
void CaepAnlControl::setCurrent(DbStoredKind kind, Engine* object) {
  // The previous current object is made uncurrent and redrawn before the new one is made current.
  // A null object only clears the id.
  AcDbObjectId& currentId = currentIds_[index(kind)];
  const AcDbObjectId wanted = object ? drawingObjectOf(object)->objectId() : AcDbObjectId();
  // Only a real change of id touches the length-unit record.
  if (wanted != currentId) noteCurrentChange();
  if (AcDbObject* previous = openListed(currentId)) {
    if (auto* engine = dynamic_cast<Engine*>(previous)) engine->MakeUncurrent();
    redraw(previous);
  }
  currentId = AcDbObjectId();
  if (!object) return;
  AcDbObject* stored = drawingObjectOf(object);
  object->MakeCurrent();
  currentId = stored->objectId();
  redraw(stored);
}

void CaepAnlControl::noteCurrentChange() {
  // The length-unit record is opened for write and closed with no change; a record that does not
  // open is passed over.
  if (AcDbObject* record = openRecord(lengthUnitRecordId_)) record->close();
}

CaepAnlControl::CurrentIds CaepAnlControl::FiledCurrentIds() const {
  // The filed order is analysis model, optimisation model, load set, restraint set, result set,
  // the same order RestoreCurrentIds reads.
  return {currentIds_[index(DbStoredKind::AnlModel)], currentIds_[index(DbStoredKind::OptModel)],
          currentIds_[index(DbStoredKind::LoadCase)], currentIds_[index(DbStoredKind::RestraintCase)],
          currentResultSetId_};
}

void CaepAnlControl::RestoreCurrentIds(const CurrentIds& ids) {
  currentIds_[index(DbStoredKind::AnlModel)] = ids.anlModel;
  currentIds_[index(DbStoredKind::OptModel)] = ids.optModel;
  currentIds_[index(DbStoredKind::LoadCase)] = ids.loadSet;
  currentIds_[index(DbStoredKind::RestraintCase)] = ids.restraintSet;
  currentResultSetId_ = ids.resultSet;
}

// The moved variable takes the reference's old index after its own id is removed. In [A,B,C,D],
// moving D by B gives [A,D,B,C], while moving A by C gives [B,C,A,D]. An unlisted reference
// answers 0 and changes nothing. An unlisted moved variable is inserted.
int CaepAnlControl::MoveOptVariable(OptVariable* moved, OptVariable* reference) {
  std::vector<AcDbObjectId>& ids = ids_[index(DbStoredKind::OptVariable)];
  const AcDbObjectId movedId = drawingObjectOf(moved)->objectId();
  const auto found = std::find(ids.begin(), ids.end(), drawingObjectOf(reference)->objectId());
  if (found == ids.end()) return 0;
  const auto position = found - ids.begin();
  if (const auto old = std::find(ids.begin(), ids.end(), movedId); old != ids.end()) ids.erase(old);
  // The clamp covers a reference that was last when the moved id stood before it: in [A,B,C],
  // moving A by C inserts at index 2, which is the end.
  ids.insert(ids.begin() + std::min<std::ptrdiff_t>(position, static_cast<std::ptrdiff_t>(ids.size())), movedId);
  return 1;
}

void CaepAnlControl::AddOptModel(OptModel* model) {
  addStored(DbStoredKind::OptModel, drawingObjectOf(model), model->Name());
}

int CaepAnlControl::AddOptVariable(OptVariable* variable) {
  // Design variables must be entities: they are posted to model space, registered, and put on the
  // optimisation layer. The answer is setLayer's status.
  auto* entity = dynamic_cast<AcDbEntity*>(drawingObjectOf(variable));
  CAE_CHECK(entity != nullptr);
  AcDbObjectId id;
  acPostToModelSpace(entity, id, 0);
  CAE_CHECK(!id.isNull());
  RegisterId(DbStoredKind::OptVariable, id);
  AcDbObjectId layer;
  acGetLayer(acCaeLayerName(kCaeLayerOpt), layer);
  return entity->setLayer(layer, true);
}

void CaepAnlControl::AddAnlModel(AnlModel* model) {
  addStored(DbStoredKind::AnlModel, drawingObjectOf(model), model->Name());
}

void CaepAnlControl::AddLoadCase(AttLbcCase* loadSet) {
  addStored(DbStoredKind::LoadCase, drawingObjectOf(loadSet), loadSet->Name());
}

void CaepAnlControl::AddRestraintCase(AttLbcCase* restraintSet) {
  addStored(DbStoredKind::RestraintCase, drawingObjectOf(restraintSet), restraintSet->Name());
}

void CaepAnlControl::DeleteOptModel(OptModel* model) {
  AcDbObject* stored = drawingObjectOf(model);
  // Deleting the current model clears the current id; any other model is only made uncurrent.
  if (currentIds_[index(DbStoredKind::OptModel)] == stored->objectId())
    ClearCurrentOptModel();
  else
    model->MakeUncurrent();
  deleteStored(DbStoredKind::OptModel, stored);
  UpdateRecords(1);
}

int CaepAnlControl::DeleteOptVariable(OptVariable* variable) {
  AcDbObject* stored = drawingObjectOf(variable);
  AcDbObject* opened = openListed(stored->objectId());
  // An object that does not open answers eWasErased; its id stays registered.
  if (!opened) return Acad::eWasErased;
  dbWriteEnable(*opened);
  return opened->erase();
}

void CaepAnlControl::DeleteAnlModel(AnlModel* model) {
  AcDbObject* stored = drawingObjectOf(model);
  if (currentIds_[index(DbStoredKind::AnlModel)] == stored->objectId())
    ClearCurrentAnlModel();
  else
    model->MakeUncurrent();
  deleteStored(DbStoredKind::AnlModel, stored);
  // This walk refills the optimisation-model list, so an earlier walk's position is lost. Models
  // that pointed at the deleted analysis model are unlinked.
  for (OptModel* optModel = FirstOptModel(); optModel; optModel = NextOptModel())
    if (optModel->AnlModel() == model) optModel->SetAnlModel(nullptr);
  UpdateRecords(1);
}

void CaepAnlControl::DeleteLoadCase(AttLbcCase* loadSet) {
  AcDbObject* stored = drawingObjectOf(loadSet);
  if (currentIds_[index(DbStoredKind::LoadCase)] == stored->objectId())
    ClearCurrentLoadCase();
  else
    loadSet->MakeUncurrent();
  deleteStored(DbStoredKind::LoadCase, stored);
  UpdateRecords(1);
}

void CaepAnlControl::DeleteRestraintCase(AttLbcCase* restraintSet) {
  AcDbObject* stored = drawingObjectOf(restraintSet);
  if (currentIds_[index(DbStoredKind::RestraintCase)] == stored->objectId())
    ClearCurrentRestraintCase();
  else
    restraintSet->MakeUncurrent();
  deleteStored(DbStoredKind::RestraintCase, stored);
  UpdateRecords(1);
}

int CaepAnlControl::NumOptModels() { return countLive<OptModel>(Ids(DbStoredKind::OptModel)); }
int CaepAnlControl::NumOptVariables() { return countLive<OptVariable>(Ids(DbStoredKind::OptVariable)); }
int CaepAnlControl::NumAnlModels() { return countLive<AnlModel>(Ids(DbStoredKind::AnlModel)); }
// Unlike the counts around it, this counts every registered id, including erased ones and ids that
// never open.
int CaepAnlControl::NumListedAnlModels() { return static_cast<int>(Ids(DbStoredKind::AnlModel).size()); }
int CaepAnlControl::NumLoadCases() { return countLive<AttLbcCase>(Ids(DbStoredKind::LoadCase)); }
int CaepAnlControl::NumRestraintCases() { return countLive<AttLbcCase>(Ids(DbStoredKind::RestraintCase)); }

OptModel* CaepAnlControl::FirstOptModel() {
  // Each First rebuilds the engine's list from the ids, and the base class then walks that list,
  // so Next sees only what the last First found.
  optModels_.RemoveAll();
  refill<OptModel>(DbStoredKind::OptModel, [this](OptModel* model) { optModels_.Append(model); });
  return AnlControl::FirstOptModel();
}

OptVariable* CaepAnlControl::FirstOptVariable() {
  optVariables_.RemoveAll();
  refill<OptVariable>(DbStoredKind::OptVariable, [this](OptVariable* variable) { optVariables_.Append(variable); });
  return AnlControl::FirstOptVariable();
}

AnlModel* CaepAnlControl::FirstAnlModel() {
  anlModels_.RemoveAll();
  refill<AnlModel>(DbStoredKind::AnlModel, [this](AnlModel* model) { anlModels_.Append(model); });
  return AnlControl::FirstAnlModel();
}

AttLbcCase* CaepAnlControl::FirstLoadCase() {
  loadCases_.RemoveAll();
  refill<AttLbcCase>(DbStoredKind::LoadCase, [this](AttLbcCase* set) { loadCases_.Append(set); });
  return AnlControl::FirstLoadCase();
}

AttLbcCase* CaepAnlControl::FirstRestraintCase() {
  restraintCases_.RemoveAll();
  refill<AttLbcCase>(DbStoredKind::RestraintCase, [this](AttLbcCase* set) { restraintCases_.Append(set); });
  return AnlControl::FirstRestraintCase();
}

void CaepAnlControl::SetCurrentOptModel(OptModel* model) { setCurrent(DbStoredKind::OptModel, model); }
void CaepAnlControl::ClearCurrentOptModel() { setCurrent<OptModel>(DbStoredKind::OptModel, nullptr); }
OptModel* CaepAnlControl::CurrentOptModel() { return current<OptModel>(DbStoredKind::OptModel); }

void CaepAnlControl::SetCurrentAnlModel(AnlModel* model) { setCurrent(DbStoredKind::AnlModel, model); }
void CaepAnlControl::ClearCurrentAnlModel() { setCurrent<AnlModel>(DbStoredKind::AnlModel, nullptr); }
AnlModel* CaepAnlControl::CurrentAnlModel() { return current<AnlModel>(DbStoredKind::AnlModel); }

void CaepAnlControl::SetCurrentLoadCase(AttLbcCase* loadSet) { setCurrent(DbStoredKind::LoadCase, loadSet); }
void CaepAnlControl::ClearCurrentLoadCase() { setCurrent<AttLbcCase>(DbStoredKind::LoadCase, nullptr); }
AttLbcCase* CaepAnlControl::CurrentLoadCase() { return current<AttLbcCase>(DbStoredKind::LoadCase); }

void CaepAnlControl::SetCurrentRestraintCase(AttLbcCase* restraintSet) {
  setCurrent(DbStoredKind::RestraintCase, restraintSet);
}
void CaepAnlControl::ClearCurrentRestraintCase() { setCurrent<AttLbcCase>(DbStoredKind::RestraintCase, nullptr); }
AttLbcCase* CaepAnlControl::CurrentRestraintCase() { return current<AttLbcCase>(DbStoredKind::RestraintCase); }

void CaepAnlControl::SetCurrentResultSet(FerResultSet* resultSet) {
  // The result set is only tracked by id: it is neither made current nor redrawn.
  const AcDbObjectId wanted = resultSet ? drawingObjectOf(resultSet)->objectId() : AcDbObjectId();
  if (wanted != currentResultSetId_) noteCurrentChange();
  currentResultSetId_ = wanted;
}
void CaepAnlControl::ClearCurrentResultSet() { SetCurrentResultSet(nullptr); }
FerResultSet* CaepAnlControl::CurrentResultSet() {
  return liveEngineObject<FerResultSet>(openListed(currentResultSetId_));
}
