/*
 * Files load and restraint conditions (CaepBaseLbcEnt) to DWG and DXF through DbLbcFields, which
 * binds one filer and a reading flag so that each record is read and written by the same pass.
 * Filing writes a version word first, and a version of 0 means no record. Reading sets the entity
 * unresolved, and it draws nothing until ResolveTopology binds its filed topology key to geometry.
 * The entity may own that key (ownsKey_), and every change of key goes through ReleaseOwnedKey or
 * AdoptFiledKey. Erasing and unerasing update the engine, the analysis guide and key watchers, and
 * the case helpers find conditions through the current AnlControl.
 */
#include "db/dbBaseLbc.h"

#include "util/acSymbol.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTransform.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbdxffiler.h"
#include "arx/dbfiler.h"
#include "arx/dbsymtb.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "db/dbFiling.h"
#include "db/dbLbcSet.h"
#include "db/dbOpen.h"
#include "db/dbTransform.h"
#include "fea/AnlControl.h"
#include "fea/AttLbcCase.h"
#include "gui/wizard/UIWizard.h"
#include "mcad/amikey.h"
#include "topo/acTopoRef.h"
#include "topo/acTopoUtil.h"
#include "util/acLayer.h"
#include "util/acObjKey.h"

namespace {

// DXF group codes of the record's values.
constexpr int kDxfInt16 = 70;
// Each kind of value has one fixed code, so DXF values come back only in the order they were
// written.
constexpr int kDxfInt32 = 90;
constexpr int kDxfDouble = 40;
constexpr int kDxfString = 1;
constexpr int kDxfKeyObject = 330;

// The transaction of the CAD interface for the lifetime of the object.
class CadTransaction {
 public:
  // Without a current CAD interface, both start and end do nothing; copying is deleted so that
  // each started transaction is ended once.
  CadTransaction() : cad_(CadInterface::GetCurrent()) {
    if (cad_) cad_->StartTransaction();
  }
  ~CadTransaction() {
    if (cad_) cad_->EndTransaction();
  }
  CadTransaction(const CadTransaction&) = delete;
  CadTransaction& operator=(const CadTransaction&) = delete;

 private:
  CadInterface* cad_;
};

}  // namespace

// ---- DbLbcFields ------------------------------------------------------------------------------

void DbLbcFields::Int16(Adesk::Int16& value) {
  Acad::ErrorStatus status;
  // A non-null dwg_ picks the DWG filer, else dxf_ is used; the value is read into on reading and
  // written from otherwise, and any status other than eOk fails the check.
  if (dwg_)
    status = reading_ ? dwg_->readInt16(&value) : dwg_->writeInt16(value);
  else
    status = reading_ ? dxf_->readInt16(kDxfInt16, &value) : dxf_->writeInt16(kDxfInt16, value);
  CAE_CHECK(status == Acad::eOk);
}

void DbLbcFields::Int32(Adesk::Int32& value) {
  Acad::ErrorStatus status;
  if (dwg_)
    status = reading_ ? dwg_->readInt32(&value) : dwg_->writeInt32(value);
  else
    status = reading_ ? dxf_->readInt32(kDxfInt32, &value) : dxf_->writeInt32(kDxfInt32, value);
  CAE_CHECK(status == Acad::eOk);
}

void DbLbcFields::Double(double& value) {
  Acad::ErrorStatus status;
  if (dwg_)
    status = reading_ ? dwg_->readDouble(&value) : dwg_->writeDouble(value);
  else
    status = reading_ ? dxf_->readDouble(kDxfDouble, &value) : dxf_->writeDouble(kDxfDouble, value);
  CAE_CHECK(status == Acad::eOk);
  // A NaN or infinite double read from a file is refused, but a written one is not checked.
  if (reading_) CAE_CHECK(std::isfinite(value));
}

void DbLbcFields::Vector(CaeVector& value) {
  // Components go in index order 0, 1, 2, each through Double, so DXF gives three group-40 values.
  for (int i = 0; i < 3; ++i) Double(value[i]);
}

void DbLbcFields::String(CaeString& text) {
  if (!reading_) {
    CAE_CHECK((dwg_ ? dwg_->writeString(text.Text()) : dxf_->writeString(kDxfString, text.Text())) == Acad::eOk);
    return;
  }
  // The text is read into a std::string first and only then replaces the caller's string.
  std::string read;
  CAE_CHECK((dwg_ ? dwg_->readString(&read) : dxf_->readString(kDxfString, &read)) == Acad::eOk);
  text = CaeString(read);
}

void DbLbcFields::Transform(CaeTransform& transform) {
  // DWG files the whole matrix through the matrix helpers, while DXF files 16 doubles row by row
  // (0,0 then 0,1 … 3,3); on reading, each component fetched before Double is just overwritten.
  if (dwg_) {
    CAE_CHECK((reading_ ? dbMatrixToTransform(dwg_, transform) : dbTransformToMatrix(dwg_, transform)) == Acad::eOk);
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

void DbLbcFields::Key(AmiObjectKey*& key) {
  if (!reading_) {
    // Writing requires a non-null key; DWG uses amiWriteKey, while DXF writes the type (group 90),
    // the object id (group 330) and the name (group 1), in that order.
    CAE_CHECK(acKeyNotNull(key));
    if (dwg_) {
      CAE_CHECK(amiWriteKey(dwg_, key) == Ami::eOk);
      return;
    }
    Adesk::Int32 type = key->keyType();
    Int32(type);
    CAE_CHECK(dxf_->writeObjectId(kDxfKeyObject, key->objectId()) == Acad::eOk);
    CaeString name(key->name());
    String(name);
    return;
  }
  // Cleared first so that a failed read leaves null rather than the caller's old pointer.
  key = nullptr;
  if (dwg_) {
    AmiKey* read = nullptr;
    const AmiStatus status = amiReadKey(dwg_, read);
    auto* objectKey = dynamic_cast<AmiObjectKey*>(read);
    // A failed read, a key that is not an object key, or a null key is released before the check
    // fails, so nothing leaks.
    if (status != Ami::eOk || !objectKey || !acKeyNotNull(objectKey)) {
      if (read) read->release();
      CAE_CHECK(false);
    }
    key = objectKey;
    return;
  }
  Adesk::Int32 type = 0;
  Int32(type);
  AcDbObjectId object;
  CAE_CHECK(dxf_->readObjectId(kDxfKeyObject, &object) == Acad::eOk);
  CaeString name;
  String(name);
  // Only the plain object key type and topology key types are accepted from DXF.
  CAE_CHECK(type == Ami::kObjectKey || acIsTopologyKeyType(type));
  if (object.isNull()) dbRefuseKeyOutsideDxf();
  auto* read = new AmiObjectKey(static_cast<Ami::KeyType>(type), object, name.Text());
  // The new key goes to the caller, who must release it (DbFiledKey does so in its destructor).
  if (!acKeyNotNull(read)) {
    read->release();
    CAE_CHECK(false);
  }
  key = read;
}

// Releases the key it holds when it goes out of scope, so a key read during filing cannot leak.
DbFiledKey::~DbFiledKey() { acReleaseKey(&key_); }

// ---- CaepBaseLbcEnt ---------------------------------------------------------------------------

CaepBaseLbcEnt::CaepBaseLbcEnt() { dbWatchModifyUndone(this); }

// Type and category come from the descriptor, which must not be null; dataVersion_ starts at the
// current record version, so a new entity is filed and drawn.
CaepBaseLbcEnt::CaepBaseLbcEnt(const AttLbcDescript* descriptor, int colorIndex, AmiObjectKey* key, double scale)
    : CaepLbcVis(scale), dataVersion_(kLbcRecordVersion), topoKey_(key) {
  CAE_CHECK(descriptor != nullptr);
  type_ = descriptor->type;
  category_ = descriptor->kind;
  setColorIndex(static_cast<Adesk::UInt16>(colorIndex), true);
  dbWatchModifyUndone(this);
}

CaepBaseLbcEnt::~CaepBaseLbcEnt() {
  // Records are cleared before the key is released, and the key is released only when owned.
  storedRecords_.clear();
  ReleaseOwnedKey();
}

void CaepBaseLbcEnt::ReleaseOwnedKey() {
  // A borrowed key is only forgotten; the pointer and the flag are reset either way.
  if (ownsKey_) acReleaseKey(&topoKey_);
  topoKey_ = nullptr;
  ownsKey_ = false;
}

void CaepBaseLbcEnt::AdoptFiledKey(AmiObjectKey* key) {
  // Adopting the key already held does nothing, so it is not released and then stored again; any
  // non-null key adopted is owned.
  if (key == topoKey_) return;
  ReleaseOwnedKey();
  topoKey_ = key;
  ownsKey_ = key != nullptr;
}

const AttLbcDescript* CaepBaseLbcEnt::DescriptorOf(int type) const {
  CadInterface* cad = CadInterface::GetCurrent();
  const AttLbcDescript* descriptor = cad ? cad->FindLbcDescript(type) : nullptr;
  // A type unknown to the CAD interface, or no interface at all, fails the check rather than
  // returning null.
  CAE_CHECK(descriptor != nullptr);
  return descriptor;
}

CaeString CaepBaseLbcEnt::DefaultName(int type) {
  CaeString name;
  CadLbcTypeName(name, type);
  // Spaces become underscores, so a name "Point Load" gives "Point_Load".
  std::string text = name.Text();
  for (char& c : text)
    if (c == ' ') c = '_';
  return CaeString(text);
}

void CaepBaseLbcEnt::ApplyColor(Adesk::Int16 color) {
  // A colour outside the host's range reads as "by layer".
  const auto index = color >= 0 && color <= 256 ? static_cast<Adesk::UInt16>(color) : Adesk::UInt16{256};
  setColorIndex(index, true);
}

// ---- set membership ---------------------------------------------------------------------------

AttLbcCase* CaepBaseLbcEnt::FindCase(int kind, AttBaseLbc* condition) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return nullptr;
  // Restraints are searched among restraint cases, any other kind among load cases; the first case
  // whose lbcs (indexed from 1 to NumLbcs) holds the condition is returned, else null.
  const bool restraint = kind == AttKindRestraint;
  for (AttLbcCase* set = restraint ? control->FirstRestraintCase() : control->FirstLoadCase(); set;
       set = restraint ? control->NextRestraintCase() : control->NextLoadCase()) {
    const int count = set->NumLbcs();
    for (int i = 1; i <= count; ++i)
      if (set->GetLbc(i) == condition) return set;
  }
  return nullptr;
}

void CaepBaseLbcEnt::AddToCase(AttLbcCase* set, AttBaseLbc* condition) {
  CAE_CHECK(set != nullptr);
  set->AddLbc(condition);
}

void CaepBaseLbcEnt::AddToCurrentCase(int kind, AttBaseLbc* condition) {
  AnlControl* control = AnlControl::GetCurrent();
  CAE_CHECK(control != nullptr);
  // Both a control and a current case of the kind are required.
  AttLbcCase* set = kind == AttKindRestraint ? control->CurrentRestraintCase() : control->CurrentLoadCase();
  CAE_CHECK(set != nullptr);
  set->AddLbc(condition);
}

int CaepBaseLbcEnt::IsInCurrentCase(int kind, AttBaseLbc* condition) {
  AnlControl* control = AnlControl::GetCurrent();
  CAE_CHECK(control != nullptr);
  AttLbcCase* set = kind == AttKindRestraint ? control->CurrentRestraintCase() : control->CurrentLoadCase();
  // Gives 1 only when the first case found to hold the condition is the current one; no current
  // case gives 0.
  return set && FindCase(kind, condition) == set ? 1 : 0;
}

// ---- erase and unerase ------------------------------------------------------------------------

Acad::ErrorStatus CaepBaseLbcEnt::subOpen(AcDb::OpenMode mode) {
  // Whoever opens it for write may change what the symbols stand on or how they turn.
  if (mode == AcDb::kForWrite) ForgetPlacements();
  return AcDbEntity::subOpen(mode);
}

Acad::ErrorStatus CaepBaseLbcEnt::subErase(Adesk::Boolean erasing) {
  // A failure of the base erase is returned before any state changes.
  if (Acad::ErrorStatus status = AcDbEntity::subErase(erasing); status != Acad::eOk) return status;
  // transition_ holds the direction only while this call runs, and it is reset even after a caught
  // error.
  transition_ = erasing ? Transition::Erasing : Transition::Unerasing;
  // The caller may hold this entity open for write outside any transaction; the sets still count it.
  const DbObjectInHand inHand(*this);
  try {
    // Errors in these steps are printed and the erase still reports eOk; an explicit erase or
    // unerase also clears the topology-lost flag.
    MarkEngineErased(erasing);
    topologyLost_ = 0;
    CadTransaction transaction;
    UpdateGuideStep(erasing);
    acNotifyKeyErased(topoKey_, erasing ? 1 : 0);
  } catch (const CaeExcept& error) {
    acutPrintf("\n%s", error.String().Text());
  }
  transition_ = Transition::None;
  return Acad::eOk;
}

void CaepBaseLbcEnt::UpdateGuideStep(bool erasing) {
  AttBaseLbc& condition = Condition();
  // Without a control (a drawing being closed or read) there is no guide to update.
  AnlControl* control = AnlControl::GetCurrent();
  // Only a condition in the current case affects the guide.
  if (!control || !condition.IsInCurrentCase()) return;
  const bool restraint = IsRestraint();
  const GuideStep step = restraint ? GuideStep::Restraints : GuideStep::Loads;
  if (!erasing) {
    UISetWizardTabState(step, 1);
    return;
  }
  auto* set = dynamic_cast<CaepLbcSetObj*>(restraint ? control->CurrentRestraintCase() : control->CurrentLoadCase());
  // When erasing, the tab stays on only while the current case still counts live conditions.
  const int live = set ? set->CountLbcs(1) : 0;
  UISetWizardTabState(step, live > 0 ? 1 : 0);
}

// ---- drawing ----------------------------------------------------------------------------------

Adesk::Boolean CaepBaseLbcEnt::worldDraw(AcGiWorldDraw* mode) {
  try {
    // An inactive condition, an empty record (version 0) or an unresolved one draws nothing; kTrue
    // is returned in every case, errors included.
    if (!Condition().IsActive() || dataVersion_ == 0 || unresolved_ != 0) return Adesk::kTrue;
    DrawCondition(mode);
  } catch (const CaeExcept& error) {
    acutPrintf("\n");
    acutPrintf("%s", error.String().Text());
  }
  return Adesk::kTrue;
}

// The base draws nothing; derived conditions override it.
void CaepBaseLbcEnt::DrawCondition(AcGiWorldDraw*) {}

void CaepBaseLbcEnt::DrawSymbolAtOrigin(AcGiWorldDraw* mode) const {
  if (!SymbolsShown()) return;
  const CaeVector origin;
  const AcSymbol* symbol = nullptr;
  int perAxis = 0;
  // The symbol, its per-axis count and then its placement are found for a default-constructed
  // origin before drawing.
  SymbolName(symbol, perAxis, origin);
  CaeTransform placement;
  SymbolTransform(origin, perAxis, placement);
  // All six components start at 0 before FreeComponents fills them.
  int free[6] = {0, 0, 0, 0, 0, 0};
  FreeComponents(free);
  symbol->acDrawSymbol(static_cast<Adesk::UInt16>(ColorIndex()), Scale(), mode, origin, placement, perAxis, free);
}

// ---- resolution -------------------------------------------------------------------------------

CaeTopoRef* CaepBaseLbcEnt::ResolveTopology(CaeAttrib& attribute) {
  AcTopoRef* ref = acKeyNotNull(topoKey_) ? acTopoRefFromKey(topoKey_) : nullptr;
  attribute.SetTopoRef(ref);
  if (ref) {
    AmiObjectKey* filed = topoKey_;
    const bool owned = ownsKey_;
    // Rebinding may replace topoKey_ with another key; the entity then no longer owns its key, and
    // a filed key it owned is released only when it was replaced.
    acRebindAttribToKey(&topoKey_, &attribute);
    ownsKey_ = false;
    if (owned && filed != topoKey_) acReleaseKey(&filed);
    ref->AddAttribute(&attribute);
    geometryMissing_ = false;
    // An erased entity keeps its condition erased even when its geometry is found.
    if (!isErased()) Condition().MarkAsNotErased();
  } else {
    // The key is kept and filed again: the condition comes back when its geometry does.
    geometryMissing_ = true;
    Condition().MarkAsErased();
    // Read back as taken by its topology: the next change of its part must run the pass that
    // brings it back, as it would have had the drawing stayed open.
    if (topologyLost_ && isErased()) acWatchPartOfKey(topoKey_);
  }
  // Cleared on both paths, so a condition with missing geometry stops being unresolved but stays
  // marked erased.
  unresolved_ = 0;
  return ref;
}

void CaepBaseLbcEnt::ResolveAfterUndo() {
  try {
    Resolve();
  } catch (const CaeExcept& error) {
    // Left unresolved: it draws nothing until the next post-load pass or edit.
    acutPrintf("\n%s", error.String().Text());
  }
}

// ---- filing -----------------------------------------------------------------------------------

void CaepBaseLbcEnt::PutOnConditionLayer() {
  AcDbDatabase* db = database();
  if (!db) return;
  AcDbLayerTable* table = nullptr;
  // No database, an unreadable layer table or a missing layer leaves the current layer; the table
  // is closed before setLayer.
  if (db->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return;
  AcDbObjectId layer;
  const bool found = table->getAt(acCaeLayerName(kCaeLayerLbc), layer) == Acad::eOk;
  table->close();
  if (found) setLayer(layer, true);
}

Acad::ErrorStatus CaepBaseLbcEnt::Guarded(AcDbDwgFiler* filer, bool reading) {
  try {
    DbLbcFields fields(filer, reading);
    if (!reading) {
      // An empty record is written as the single word 0 with nothing after it.
      const Adesk::UInt16 word = dataVersion_ != 0 ? RecordVersion() : 0;
      CAE_CHECK(filer->writeUInt16(word) == Acad::eOk);
      if (dataVersion_ != 0) {
        FileRecord(fields, RecordVersion());
        FileTopologyLost(fields, RecordVersion());
      }
      return filer->filerStatus();
    }
    Adesk::UInt16 version = 0;
    CAE_CHECK(filer->readUInt16(&version) == Acad::eOk);
    // Versions newer than RecordVersion are refused; older ones are passed on to FileRecord.
    CAE_CHECK(version <= RecordVersion());
    if (version == 0) {
      dataVersion_ = 0;
      return filer->filerStatus();
    }
    FileRecord(fields, version);
    FileTopologyLost(fields, version);
    // Every read record waits for resolution before it draws.
    unresolved_ = 1;
    // Only a read from file moves the entity onto the conditions layer.
    if (filer->filerType() == AcDb::kFileFiler) PutOnConditionLayer();
    // An undo restores the fields of a live condition: it is resolved again at once so that its
    // symbols stay.
    if (filer->filerType() == AcDb::kUndoFiler) ResolveAfterUndo();
    return filer->filerStatus();
  } catch (const CaeExcept& error) {
    acutPrintf("\n%s", error.String().Text());
    // Any CaeExcept during filing is printed and turned into eFilerError.
    return Acad::eFilerError;
  }
}

void CaepBaseLbcEnt::FileTopologyLost(DbLbcFields& fields, int version) {
  Adesk::Int32 lost = fields.Reading() ? 0 : topologyLost_;
  // Records older than kLbcLostFlagRecordVersion carry no flag and read as 0; any value besides 0
  // or 1 fails the check.
  if (version >= kLbcLostFlagRecordVersion) fields.Int32(lost);
  CAE_CHECK(lost == 0 || lost == 1);
  topologyLost_ = lost;
}

Acad::ErrorStatus CaepBaseLbcEnt::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  // Filer types that dbFilerWritesFields rejects get only the base object fields.
  if (!dbFilerWritesFields(filer->filerType())) return filer->filerStatus();
  // Writing changes nothing; the pass is shared with reading.
  return const_cast<CaepBaseLbcEnt*>(this)->Guarded(filer, false);
}

Acad::ErrorStatus CaepBaseLbcEnt::dwgInFields(AcDbDwgFiler* filer) {
  assertWriteEnabled();
  ForgetPlacements();  // an undo, an abort or a copy puts other fields in place
  if (Acad::ErrorStatus status = AcDbObject::dwgInFields(filer); status != Acad::eOk) return status;
  // Placements are forgotten before the base read, even for filers whose record fields are then
  // skipped.
  if (!dbFilerReadsFields(filer->filerType())) return filer->filerStatus();
  return Guarded(filer, true);
}

Acad::ErrorStatus CaepBaseLbcEnt::FileDxf(AcDbDxfFiler* filer, bool reading) {
  try {
    DbLbcFields fields(filer, reading);
    if (!reading) {
      // DXF opens with a class-name marker, then an Int32 version (group 90) in place of the DWG
      // word.
      CAE_CHECK(dbWriteDxfMarker(filer, ClassName()) == Acad::eOk);
      Adesk::Int32 version = dataVersion_ != 0 ? RecordVersion() : 0;
      fields.Int32(version);
      if (dataVersion_ != 0) {
        FileRecord(fields, RecordVersion());
        FileTopologyLost(fields, RecordVersion());
      }
      return filer->filerStatus();
    }
    // Without the marker, nothing is read and the record stays as it was.
    if (!dbReadDxfMarker(filer, ClassName())) return filer->filerStatus();
    Adesk::Int32 version = 0;
    fields.Int32(version);
    CAE_CHECK(version >= 0 && version <= RecordVersion());
    if (version == 0) {
      dataVersion_ = 0;
      return filer->filerStatus();
    }
    FileRecord(fields, version);
    FileTopologyLost(fields, version);
    // Unlike the DWG read, a DXF read neither moves the layer nor resolves at once.
    unresolved_ = 1;
    return filer->filerStatus();
  } catch (const CaeExcept& error) {
    acutPrintf("\n%s", error.String().Text());
    return Acad::eFilerError;
  }
}

Acad::ErrorStatus CaepBaseLbcEnt::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  // DXF keeps the entity's layer by name, so the entity-level fields go too.
  if (Acad::ErrorStatus status = AcDbEntity::dxfOutFields(filer); status != Acad::eOk) return status;
  return const_cast<CaepBaseLbcEnt*>(this)->FileDxf(filer, false);
}

Acad::ErrorStatus CaepBaseLbcEnt::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled();
  ForgetPlacements();
  if (Acad::ErrorStatus status = AcDbEntity::dxfInFields(filer); status != Acad::eOk) return status;
  // Entity fields are read before the marker and record, matching the write order.
  return FileDxf(filer, true);
}

void dbRegisterLbcClass(const char* name, const char* dxfName, AcRxPseudoConstructor make) {
  constexpr int kDrawingVersion = 23;
  constexpr int kMaintenanceVersion = 6;
  // Registration happens once per name; later calls with an existing class name do nothing.
  if (!acrxFindClass(name))
    newAcRxClass(name, "AcDbEntity", kDrawingVersion, kMaintenanceVersion, 0, make, dxfName, "TLXARX");
}

void dbFileTempRows(DbLbcFields& fields, DbTempRows& rows) {
  // Writing refuses more than INT16_MAX rows and reading refuses a negative count; two rows file
  // as the count 2, then first, second, first, second.
  CAE_CHECK(fields.Reading() || rows.size() <= static_cast<std::size_t>(INT16_MAX));
  auto count = static_cast<Adesk::Int16>(rows.size());
  fields.Int16(count);
  CAE_CHECK(count >= 0);
  // Rows read from a file replace, rather than extend, the existing ones.
  if (fields.Reading()) rows.clear();
  for (Adesk::Int16 i = 0; i < count; ++i) {
    std::pair<double, double> row = fields.Reading() ? std::pair<double, double>() : rows[static_cast<std::size_t>(i)];
    fields.Double(row.first);
    fields.Double(row.second);
    if (fields.Reading()) rows.push_back(row);
  }
}
