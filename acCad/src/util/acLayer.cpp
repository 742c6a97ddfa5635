/*
 * Names the add-in's layers, creates one in the working database when asked for a name it lacks,
 * and turns them on or off. Each function opens the symbol table it needs and closes it before
 * returning or raising its own errors.
 */
#include "util/acLayer.h"

#include "amg/CaeMsgCall.h"
#include "arx/dbdatabase.h"
#include "arx/dbsymtb.h"
#include "util/acPost.h"

namespace {

// The table is closed before the lookup's result is checked, so a drawing without CONTINUOUS
// raises with the table already closed.
AcDbObjectId continuousLinetype(AcDbDatabase* db) {
  AcDbLinetypeTable* linetypes = nullptr;
  CAE_CHECK(db->getLinetypeTable(linetypes, AcDb::kForRead) == Acad::eOk);
  AcDbObjectId continuous;
  Acad::ErrorStatus found = linetypes->getAt("CONTINUOUS", continuous);
  linetypes->close();
  CAE_CHECK(found == Acad::eOk);
  return continuous;
}

}  // namespace

const char* acCaeLayerName(int number) {
  switch (number) {
    case kCaeLayerMesh: return "CAE_MESH";
    case kCaeLayerLbc: return "CAE_LBC";
    case kCaeLayerOpt: return "CAE_OPT";
    case kCaeLayerMateRel: return "CAE_MATEREL";
    default: return nullptr;
  }
}

void acGetLayer(const char* name, AcDbObjectId& id) {
  CAE_CHECK(name != nullptr);
  AcDbDatabase* db = acWorkingDatabase();
  CAE_CHECK(db != nullptr);
  AcDbLayerTable* layers = nullptr;
  CAE_CHECK(db->getLayerTable(layers, AcDb::kForWrite) == Acad::eOk);
  // An existing layer's id is returned with its settings untouched.
  if (layers->getAt(name, id, false) == Acad::eOk) {
    layers->close();
    return;
  }
  // The drawing's current linetype may be anything: the add-in's layers always draw solid.
  AcDbObjectId linetype;
  try {
    linetype = continuousLinetype(db);
  } catch (...) {
    layers->close();
    throw;
  }
  auto* record = new AcDbLayerTableRecord;
  record->setName(name);
  record->setIsFrozen(false);
  record->setIsOff(false);
  record->setVPDFLT(false);
  record->setIsLocked(false);
  record->setLinetypeObjectId(linetype);
  Acad::ErrorStatus added = layers->add(id, record);
  // Until add succeeds the table does not hold the record, so it is deleted here; after success
  // the record is only closed.
  if (added != Acad::eOk) {
    delete record;
    layers->close();
    CAE_GENERAL_ERROR();
  }
  record->close();
  layers->close();
}

// Returns 1 if the layer was on before, 0 if it was off or absent; on equal to 0 turns it off, and
// any other value turns it on.
int acShowCaeLayer(int number, int on) {
  const char* name = acCaeLayerName(number);
  if (!name) return 0;
  AcDbDatabase* db = acWorkingDatabase();
  if (!db) return 0;
  AcDbLayerTable* layers = nullptr;
  if (db->getLayerTable(layers, AcDb::kForRead) != Acad::eOk) return 0;
  int wasOn = 0;
  AcDbLayerTableRecord* record = nullptr;
  if (layers->has(name) && layers->getAt(name, record, AcDb::kForWrite) == Acad::eOk) {
    wasOn = record->isOff() ? 0 : 1;
    record->setIsOff(on == 0);
    record->close();
  }
  layers->close();
  return wasOn;
}

// The result is the previous state of kCaeLayerMateRel alone: it is 0 when that layer was off,
// even if the others were on.
int acShowCaeLayers(int on) {
  int result = 0;
  for (int number = kCaeLayerMesh; number <= kCaeLayerMateRel; ++number) result = acShowCaeLayer(number, on);
  return result;
}
