/*
 * Implements the TestThing entity and its helpers: an erase hook that can fail or reach a partner,
 * dwg and dxf filing that reads fields back in the same order they are written, a reactor that
 * logs events as text, and addThing, which appends a thing to model space. The test controls set
 * by each test decide which of these paths run.
 */
#include "test_thing.h"

#include <stdexcept>

#include "arx/dbdxffiler.h"
#include "arx/dbfiler.h"

ACRX_CONS_DEFINE_MEMBERS(TestThing, AcDbEntity, "KESTRUM_TEST_THING")

void TestThing::registerClass() { TestThing::desc(); }

// The base class runs first and its failure wins; only then does refuseErase get a chance to stop
// the erase.
Acad::ErrorStatus TestThing::subErase(Adesk::Boolean erasing) {
  Acad::ErrorStatus status = AcDbEntity::subErase(erasing);
  if (status != Acad::eOk) return status;
  if (refuseErase != Acad::eOk) return refuseErase;
  if (cascadeToPartner && !partner_.isNull()) {
    AcDbObject* partner = nullptr;
    // The partner is opened even if already erased so an unerase can reach it; if the open fails,
    // for example because the partner is already open for write, the cascade quietly stops.
    if (acdbOpenObject(partner, partner_, AcDb::kForWrite, true) == Acad::eOk) {
      partner->erase(erasing);
      partner->close();
    }
  }
  return Acad::eOk;
}

Acad::ErrorStatus TestThing::dwgInFields(AcDbDwgFiler* filer) {
  assertWriteEnabled();
  Acad::ErrorStatus status = AcDbEntity::dwgInFields(filer);
  if (status != Acad::eOk) return status;
  // The filer type is recorded before the throw below, so a test can see the restore was
  // attempted.
  filedIn.push_back(filer->filerType());
  if (throwOnRestore && filer->filerType() == AcDb::kUndoFiler) throw std::runtime_error("restore refused");
  // Fields are read in the order dwgOutFields writes them: count, value, label, then the partner
  // id.
  filer->readInt32(&count_);
  filer->readDouble(&value_);
  filer->readString(&label_);
  AcDbSoftPointerId partner;
  filer->readSoftPointerId(&partner);
  partner_ = partner;
  return filer->filerStatus();
}

Acad::ErrorStatus TestThing::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer);
  if (status != Acad::eOk) return status;
  if (failWriting) return Acad::eFilerError;
  if (throwWhileSaved && filer->filerType() == AcDb::kFileFiler) throw std::runtime_error("out of room");
  if (writeUnreadableRecord)
    filer->writeInt16(static_cast<Adesk::Int16>(count_));
  else
    filer->writeInt32(count_);
  filer->writeDouble(value_);
  filer->writeString(label_);
  filer->writeSoftPointerId(partner_);
  return filer->filerStatus();
}

Acad::ErrorStatus TestThing::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled();
  Acad::ErrorStatus status = AcDbEntity::dxfInFields(filer);
  if (status != Acad::eOk) return status;
  std::string marker;
  // The marker that dxfOutFields writes with group 100 is read and thrown away; the partner id is
  // not part of the dxf record.
  filer->readString(100, &marker);
  filer->readInt32(90, &count_);
  filer->readDouble(40, &value_);
  filer->readString(1, &label_);
  return filer->filerStatus();
}

Acad::ErrorStatus TestThing::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  // Unlike dwgOutFields, the failure check comes before the base class writes anything.
  if (failWriting) return Acad::eFilerError;
  Acad::ErrorStatus status = AcDbEntity::dxfOutFields(filer);
  if (status != Acad::eOk) return status;
  filer->writeString(100, "KestrumTestThing");
  filer->writeInt32(90, count_);
  filer->writeDouble(40, value_);
  filer->writeString(1, label_);
  return filer->filerStatus();
}

namespace {

std::string labelOf(const AcDbObject* object) {
  auto* thing = TestThing::cast(object);
  // Objects that are not TestThings appear as "?" in the recorded events.
  return thing ? thing->label() : std::string("?");
}

}  // namespace

void RecordingReactor::modified(const AcDbObject* object) { events.push_back("modified " + labelOf(object)); }

void RecordingReactor::erased(const AcDbObject* object, Adesk::Boolean erasing) {
  events.push_back("erased " + labelOf(object) + (erasing ? " 1" : " 0"));
}

void RecordingReactor::modifyUndone(const AcDbObject* object) { events.push_back("undone " + labelOf(object)); }

// Statuses of the open and the append are ignored; the thing is closed first, then model space,
// whose close notifies its own modification.
AcDbObjectId addThing(AcDbDatabase& db, const std::string& label, Adesk::Int32 count) {
  auto* thing = new TestThing();
  thing->setLabel(label);
  thing->setCount(count);
  AcDbBlockTableRecord* space = nullptr;
  acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite);
  AcDbObjectId id;
  space->appendAcDbEntity(id, thing);
  thing->close();
  space->close();
  return id;
}
