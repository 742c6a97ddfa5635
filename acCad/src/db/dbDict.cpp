#include "db/dbDict.h"

#include "CadInterface/AcCadEntry.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeName.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbdict.h"
#include "arx/dbproxy.h"
#include "db/dbCase.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbLbcSet.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "db/dbOptCon.h"
#include "db/dbOptModel.h"
#include "db/dbOptObj.h"
#include "db/dbOptVar.h"
#include "db/dbRecords.h"
#include "db/dbSubModel.h"
#include "fea/OptModel.h"
#include "util/acPost.h"

namespace {

// Looks `key` up for write, falling back to read when another holds it for write.
Acad::ErrorStatus lookUp(const AcDbDictionary* owner, const char* key, AcDbObject*& object, AcDb::OpenMode mode) {
  Acad::ErrorStatus status = owner->getAt(key, object, mode);
  if (status == Acad::eWasOpenForWrite && mode == AcDb::kForWrite) status = owner->getAt(key, object, AcDb::kForRead);
  return status;
}

CaepVersionObj* newVersionRecord() {
  if (const AcCadVersionInfo* running = acCurrentVersionInfo())
    return new CaepVersionObj(running->version, running->buildText, running->platformText);
  return new CaepVersionObj(kDbDataVersion, CaeString(), CaeString());
}

// Finds the record under `key` or enters a new one; hands it to `give` and closes it.
template <class Record, class Make, class Give>
void findOrEnterRecord(AcDbDictionary* dictionary, const char* key, Make make, Give give) {
  AcDbObject* object = nullptr;
  if (lookUp(dictionary, key, object, AcDb::kForWrite) != Acad::eOk) {
    Record* record = make();
    AcDbObjectId id;
    if (dictionary->setAt(key, record, id) != Acad::eOk) {
      if (record->objectId().isNull())
        delete record;
      else
        record->close();  // a record read: the drawing keeps it
      CAE_GENERAL_ERROR();
    }
    object = record;
  }
  if (Record* record = Record::cast(object)) give(record);
  object->close();
}

// True when the object's owner opens as a dictionary that lists it. False when the owner's record
// could not be read, or was read as another class (a proxy).
bool listedByOwner(const AcDbObject* object) {
  AcDbDictionary* owner = nullptr;
  if (acdbOpenObject(owner, object->ownerId(), AcDb::kForRead) != Acad::eOk) return false;
  const bool listed = owner->has(object->objectId());
  owner->close();
  return listed;
}

// Opens for write an object that a read left without a dictionary that opens as its owner (the
// owner's record could not be read); null for any other.
template <class Object>
Object* openUnlisted(AcDbObjectId id) {
  AcDbObject* object = nullptr;
  if (id.isNull() || acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) return nullptr;
  if (listedByOwner(object)) {
    object->close();
    return nullptr;
  }
  auto* wanted = Object::cast(object);
  if (!wanted) object->close();
  return wanted;
}

// The add-in's dictionary that a read left without its entry (the named-objects dictionary could
// not be read): the one that owns the drawing records read, when nothing lists it. Open for write.
AcDbDictionary* unlistedCaepDict(const CaepAnlControl* control) {
  if (!control) return nullptr;
  for (AcDbObjectId recordId : {control->VersionRecordId(), control->LengthUnitRecordId()}) {
    AcDbObject* record = nullptr;
    if (recordId.isNull() || acdbOpenObject(record, recordId, AcDb::kForRead) != Acad::eOk) continue;
    const AcDbObjectId ownerId = record->ownerId();
    record->close();
    if (AcDbDictionary* found = openUnlisted<AcDbDictionary>(ownerId)) return found;
  }
  return nullptr;
}

// Takes the entry `key` out of `owner` when it is no dictionary (its record was filed under a class
// this drawing does not know, and was kept as a proxy), so that the dictionary can be made anew and
// the objects read listed in it again. The object stays in the drawing as it was read. True when
// the entry was taken out; `where` names the owner in the message ("" for the named objects).
bool dropForeignEntry(AcDbDictionary* owner, const char* key, const char* where) {
  AcDbObjectId id;
  AcDbObject* object = nullptr;
  if (owner->getAt(key, id) != Acad::eOk || acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return false;
  const auto* proxy = AcDbProxyObject::cast(object);
  const std::string className = proxy ? proxy->originalClassName() : object->isA()->name();
  const bool foreign = AcDbDictionary::cast(object) == nullptr;
  object->close();
  if (!foreign || owner->remove(key) != Acad::eOk) return false;
  acutPrintf(
      "\nThe dictionary \"%s\"%s was filed as an object of class %s, which is no dictionary: it is made anew from "
      "the objects read, and that object is kept apart as it was read.",
      key, where, className.c_str());
  return true;
}

// The same for every sub-dictionary of the add-in's dictionary `root`, open for write.
void dropForeignSubEntries(AcDbDictionary* root) {
  const std::string where = std::string(" of \"") + kCaepDictName + "\"";
  for (const char* key : {kOptimizationModelsKey, kAnalysisModelsKey, kLoadCasesKey, kRestraintCasesKey})
    dropForeignEntry(root, key, where.c_str());
}

}  // namespace

void dbCreateCaepDict(AcDbDictionary*& dictionary) {
  AcDbDatabase* db = acWorkingDatabase();
  CAE_CHECK(db != nullptr);
  AcDbDictionary* named = nullptr;
  CAE_CHECK(db->getNamedObjectsDictionary(named, AcDb::kForWrite) == Acad::eOk);
  CaepAnlControl* control = dbControlOf(db);
  dropForeignEntry(named, kCaepDictName, "");
  AcDbObject* found = nullptr;
  bool adopted = false;
  if (lookUp(named, kCaepDictName, found, AcDb::kForWrite) == Acad::eOk) {
    dictionary = AcDbDictionary::cast(found);
  } else if ((dictionary = unlistedCaepDict(control)) != nullptr) {
    AcDbObjectId id;
    adopted = named->setAt(kCaepDictName, dictionary, id) == Acad::eOk;
    if (adopted) {
      acutPrintf("\nThe dictionary \"%s\" is listed in the named objects dictionary again.", kCaepDictName);
    } else {
      dictionary->close();
      dictionary = nullptr;
    }
  } else {
    dictionary = new AcDbDictionary();
    AcDbObjectId id;
    if (named->setAt(kCaepDictName, dictionary, id) != Acad::eOk) {
      delete dictionary;
      dictionary = nullptr;
    }
  }
  named->close();
  CAE_CHECK(dictionary != nullptr);

  // A record read whose dictionary was lost is entered again rather than made anew.
  const auto versionRecord = [&]() -> CaepVersionObj* {
    if (auto* read = control ? openUnlisted<CaepVersionObj>(control->VersionRecordId()) : nullptr) return read;
    return newVersionRecord();
  };
  bool unitsMade = false;
  const auto unitsRecord = [&]() -> CaepUnitsObj* {
    if (auto* read = control ? openUnlisted<CaepUnitsObj>(control->LengthUnitRecordId()) : nullptr) return read;
    unitsMade = true;
    return new CaepUnitsObj();
  };
  findOrEnterRecord<CaepVersionObj>(dictionary, kVersionRecordKey, versionRecord, [&](CaepVersionObj* record) {
    if (control) control->SetVersionRecordId(record);
  });
  findOrEnterRecord<CaepUnitsObj>(dictionary, kUnitsRecordKey, unitsRecord, [&](CaepUnitsObj* record) {
    if (control) control->SetLengthUnitRecordId(record);
  });
  if (dictionary->isWriteEnabled()) dropForeignSubEntries(dictionary);
  for (const char* key : {kOptimizationModelsKey, kAnalysisModelsKey, kLoadCasesKey, kRestraintCasesKey}) {
    AcDbObject* sub = nullptr;
    if (lookUp(dictionary, key, sub, AcDb::kForWrite) != Acad::eOk) {
      auto* created = new AcDbDictionary();
      AcDbObjectId id;
      if (dictionary->setAt(key, created, id) != Acad::eOk) {
        delete created;
        CAE_GENERAL_ERROR();
      }
      sub = created;
    }
    sub->close();
  }
  // The current objects are filed with the units record: a record read keeps them.
  if (control && unitsMade) control->ClearCurrentObjects();
}

Acad::ErrorStatus dbGetCaepDict(AcDbDictionary*& dictionary) {
  dictionary = nullptr;
  AcDbDatabase* db = acWorkingDatabase();
  AcDbDictionary* named = nullptr;
  Acad::ErrorStatus status = db ? db->getNamedObjectsDictionary(named, AcDb::kForWrite) : Acad::eNullObjectPointer;
  if (status == Acad::eWasOpenForWrite) status = db->getNamedObjectsDictionary(named, AcDb::kForRead);
  if (status == Acad::eOk) {
    AcDbObject* found = nullptr;
    const bool present = lookUp(named, kCaepDictName, found, AcDb::kForWrite) == Acad::eOk;
    named->close();
    if (present) {
      dictionary = AcDbDictionary::cast(found);
      if (dictionary) return Acad::eOk;
      found->close();
    }
  }
  dbCreateCaepDict(dictionary);
  return Acad::eOk;
}

Acad::ErrorStatus dbGetCaepSubDict(AcDbDictionary*& dictionary, const char* name, AcDb::OpenMode mode) {
  dictionary = nullptr;
  AcDbDictionary* root = nullptr;
  dbGetCaepDict(root);
  // An entry read as another class (a proxy) is set apart and the dictionary made anew, as
  // "CAEP_DICT" itself is: the objects read are listed in it again by the post-load pass.
  const std::string where = std::string(" of \"") + kCaepDictName + "\"";
  if (root->isWriteEnabled()) dropForeignEntry(root, name, where.c_str());
  AcDbObject* found = nullptr;
  Acad::ErrorStatus status = lookUp(root, name, found, mode);
  if (status == Acad::eOk) {
    dictionary = AcDbDictionary::cast(found);
    if (!dictionary) {
      found->close();
      status = Acad::eNotThatKindOfClass;
    }
  } else {
    auto* created = new AcDbDictionary();
    AcDbObjectId id;
    status = root->setAt(name, created, id);
    if (status == Acad::eOk)
      dictionary = created;
    else
      delete created;
  }
  root->close();
  return status;
}

Acad::ErrorStatus dbGetOptimizationModelsDict(AcDbDictionary*& dictionary, AcDb::OpenMode mode) {
  return dbGetCaepSubDict(dictionary, kOptimizationModelsKey, mode);
}
Acad::ErrorStatus dbGetAnalysisModelsDict(AcDbDictionary*& dictionary, AcDb::OpenMode mode) {
  return dbGetCaepSubDict(dictionary, kAnalysisModelsKey, mode);
}
Acad::ErrorStatus dbGetLoadCasesDict(AcDbDictionary*& dictionary) {
  return dbGetCaepSubDict(dictionary, kLoadCasesKey, AcDb::kForWrite);
}
Acad::ErrorStatus dbGetRestraintCasesDict(AcDbDictionary*& dictionary) {
  return dbGetCaepSubDict(dictionary, kRestraintCasesKey, AcDb::kForWrite);
}

const char* dbStoredKindKey(DbStoredKind kind) {
  switch (kind) {
    case DbStoredKind::OptModel: return kOptimizationModelsKey;
    case DbStoredKind::AnlModel: return kAnalysisModelsKey;
    case DbStoredKind::LoadCase: return kLoadCasesKey;
    case DbStoredKind::RestraintCase: return kRestraintCasesKey;
    case DbStoredKind::OptVariable: break;
  }
  CAE_GENERAL_ERROR();
}

namespace {

// The name a stored object of a listed kind is entered under; empty for another object.
CaeString storedName(AcDbObject* object) {
  if (auto* named = dynamic_cast<CaeName*>(object)) return named->Name();
  if (auto* model = dynamic_cast<OptModel*>(object)) return model->Name();
  return CaeString();
}

// Moves a stored object read into its kind's dictionary `listing`, under its name, out of the
// dictionary that owned it; that one goes when the move empties it and nothing lists it (a
// sub-dictionary of an add-in dictionary that could not be read). False when its name is taken.
bool relist(AcDbDictionary* listing, AcDbObject* object) {
  const CaeString name = storedName(object);
  const AcDbObjectId ownerId = object->ownerId();
  AcDbObjectId entered;
  if (name.IsEmpty() || listing->setAt(name.Text(), object, entered) != Acad::eOk) return false;
  AcDbDictionary* previous = nullptr;
  if (ownerId != listing->objectId() && acdbOpenObject(previous, ownerId, AcDb::kForWrite) == Acad::eOk) {
    previous->remove(object->objectId());
    if (!listedByOwner(previous) && previous->numEntries() == 0) previous->erase();
    previous->close();
  }
  return true;
}

}  // namespace

void dbRelistStoredObjects(AcDbDatabase* db, const CaepAnlControl& control) {
  int relisted = 0;
  for (DbStoredKind kind :
       {DbStoredKind::OptModel, DbStoredKind::AnlModel, DbStoredKind::LoadCase, DbStoredKind::RestraintCase}) {
    AcDbDictionary* listing = nullptr;
    if (dbGetCaepSubDict(listing, dbStoredKindKey(kind), AcDb::kForWrite) != Acad::eOk || !listing) continue;
    for (AcDbObjectId id : control.Ids(kind)) {
      AcDbObject* object = nullptr;
      if (id.database() != db || listing->has(id) || acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) continue;
      if (relist(listing, object))
        ++relisted;
      else
        acutPrintf("\n%s is not listed in the drawing's dictionary \"%s\": its name is taken there.",
                   dbObjectLabel(object, object->isA()->name()).c_str(), dbStoredKindKey(kind));
      object->close();
    }
    listing->close();
  }
  if (relisted > 0)
    acutPrintf("\n%d object(s) of the add-in that its dictionaries no longer listed are listed there again.", relisted);
}

void dbReconcileStoredObjects() {
  auto* control = dynamic_cast<CaepAnlControl*>(AnlControl::GetCurrent());
  AcDbDatabase* db = acWorkingDatabase();
  if (!control || !db) return;
  // First of all, since every later step finds the objects through these dictionaries.
  dbRelistStoredObjects(db, *control);
  // Models and sets are only read; what the pass changes lives in their members and engine parts.
  DbTransaction transaction(db);
  DbMaterialSource materials;
  // A sub-model its model's record lost is listed again first, so that its model restores it.
  const std::vector<AcDbObjectId> recordsRead = control->TakeRecordsRead();
  for (AcDbObjectId id : recordsRead) CaepAnlSubModelObj::RelistWithOwner(id);
  for (AcDbObjectId id : control->Ids(DbStoredKind::AnlModel))
    if (auto* model = dbCrossCast<CaepAnlModelObj>(dbOpenMember(db, id, AcDb::kForRead))) model->Reconcile(materials);
  // A sub-model, analysis case, design constraint or objective no model lists is filed all the same:
  // one naming what the open skipped, kept as a proxy or read as another class is mended too.
  for (AcDbObjectId id : recordsRead) {
    if (CaepAnlSubModelObj::RemoveIfMeshLost(id)) continue;
    AcDbObject* record = dbOpenMember(db, id, AcDb::kForRead, true);
    if (auto* resultCase = dbCrossCast<CaepAnlResultCase>(record))
      resultCase->DropUnusableEntries();
    else if (auto* constraint = dbCrossCast<CaepOptConstraint>(record))
      constraint->DropUnusableCaseIds();
    else if (auto* objective = dbCrossCast<CaepOptObjective>(record))
      objective->ClearUnusableCaseId();
  }
  for (DbStoredKind kind : {DbStoredKind::LoadCase, DbStoredKind::RestraintCase})
    for (AcDbObjectId id : control->Ids(kind))
      if (auto* set = dbCrossCast<CaepLbcSetObj>(dbOpenMember(db, id, AcDb::kForRead))) set->Reconcile();
  // Optimisation models: owners and geometry of their parts; design variables: unit texts.
  for (AcDbObjectId id : control->Ids(DbStoredKind::OptModel))
    if (auto* model = dynamic_cast<CaepOptModel*>(dbOpenMember(db, id, AcDb::kForRead))) dbOptModelRelinkObjects(model);
  // Opened for write only when there is a text to fill, so that the pass records nothing else.
  for (AcDbObjectId id : control->Ids(DbStoredKind::OptVariable))
    if (auto* variable = dynamic_cast<CaepOptVariable*>(dbOpenMember(db, id, AcDb::kForRead)))
      if (variable->UnitText().IsEmpty())
        dbOptVarFillUnitText(dynamic_cast<CaepOptVariable*>(dbOpenMember(db, id, AcDb::kForWrite)));
}
