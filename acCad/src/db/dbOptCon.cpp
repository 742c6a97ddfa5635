/*
 * Keeps a design constraint in the drawing and answers the optimisation engine from stored ids.
 * Owner and analysis-case lookups open their objects through dbOpenMember, on the constraint's
 * database or else the working one, so an active transaction must exist when they are called. Read
 * fills locals and applies them only once the whole record is read; it leaves the key owned and
 * unresolved_ set. ResolveTopoRef later binds the key to its topology reference and clears
 * unresolved_. worldDraw draws nothing until then, and File writes the fields in the order Read
 * expects.
 */
#include "db/dbOptCon.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTransform.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "db/dbCase.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbOpen.h"
#include "db/dbTransform.h"
#include "fea/AnlResltCase.h"
#include "mcad/amikey.h"
#include "topo/acTopoMarkers.h"
#include "topo/acTopoRef.h"
#include "util/acObjKey.h"
#include "util/acPost.h"
#include "util/acSymbol.h"

namespace {

// Looked up by name on each DrawCube; when no symbol has this name, nothing is drawn.
constexpr char kSymbolName[] = "cube";
constexpr int kMarkersPerEdge = 3;
// Records of this version and below carry one older single value instead of the generic values
// and the analysis result cases.
constexpr int kSingleValueRecordVersion = 200;

// Files the constraint's key as every stored key is filed; a key read from DXF must name topology.
void fileKey(DbFields& fields, AmiObjectKey*& key) {
  // Key both writes and reads. When writing, or when reading DWG, the function returns right after
  // it. When a DXF read yields a non-topology key, the key is released and the reference nulled
  // before the error, so the caller is left holding no released key.
  fields.Key(key);
  if (!fields.Reading() || !fields.DxfFiler() || acIsTopologyKeyType(key->keyType())) return;
  key->release();
  key = nullptr;
  CAE_GENERAL_ERROR();
}

// Accepts an id only when its object, erased or not, is a CaepAnlResultCase. It is used both by
// the post-load drop and by the undo-read filter.
constexpr auto kNamesCase = dbNamesA<CaepAnlResultCase>;

// The coordinate system of a kind text, or null for a text that is none of the three.
CaeCoordSys* coordSysOfKind(const CaeString& kind, const CaeTransform& transform) {
  // Returns a new object on each call. The three texts are exactly the kinds File writes, and Read
  // treats a null result as a consistency check.
  if (kind == "cartesian") return new CaeCoordSysCartesian(transform);
  if (kind == "cylindric") return new CaeCoordSysCylindric(transform);
  if (kind == "spheric") return new CaeCoordSysSpheric(transform);
  return nullptr;
}

}  // namespace

// ---- class --------------------------------------------------------------------------------------

CaepOptConstraint::CaepOptConstraint() { dbWatchModifyUndone(this); }

// The trailing int is unused. The key is taken only from an AcTopoRef reference, and ownsKey_
// stays false, so neither ReleaseOwnedKey nor the destructor releases that key.
CaepOptConstraint::CaepOptConstraint(const CaeString& name, int components, CaeCoordSys* coordSys,
                                     OptResponseType responseType, CaeTopoRef* topoRef, int)
    : CaeName(name), OptConstraint(name, components, coordSys, responseType, topoRef) {
  if (auto* reference = dynamic_cast<AcTopoRef*>(topoRef)) topoKey_ = reference->GetKey();
  dbWatchModifyUndone(this);
}

// Only a key read from a record and never handed to its reference is released here.
CaepOptConstraint::~CaepOptConstraint() { ReleaseOwnedKey(); }

// The pointer and the flag are cleared in every case, so a later AdoptFiledKey or the destructor
// cannot release the same key twice.
void CaepOptConstraint::ReleaseOwnedKey() {
  if (ownsKey_) acReleaseKey(&topoKey_);
  topoKey_ = nullptr;
  ownsKey_ = false;
}

// The early return for the key already held keeps an owned key from being released and then kept.
// Any non-null key becomes owned; null leaves nothing owned.
void CaepOptConstraint::AdoptFiledKey(AmiObjectKey* key) {
  if (key == topoKey_) return;
  ReleaseOwnedKey();
  topoKey_ = key;
  ownsKey_ = key != nullptr;
}

// The entity must be open for write. File narrows color_ to Int16, and DrawCube narrows it to
// UInt16.
void CaepOptConstraint::SetColor(int color) {
  assertWriteEnabled();
  color_ = color;
}

void CaepOptConstraint::SetSymbolSize(double size) {
  assertWriteEnabled();
  symbolSize_ = size;
}

// ---- engine side --------------------------------------------------------------------------------

::OptModel* CaepOptConstraint::Owner() const {
  // A null id answers null without opening anything. A constraint not yet in a drawing looks in
  // the working database. A model that carries the engine erased mark counts as no owner.
  if (ownerId_.isNull()) return nullptr;
  AcDbDatabase* db = database() ? database() : acWorkingDatabase();
  auto* model = dynamic_cast<::OptModel*>(dbOpenMember(db, ownerId_, AcDb::kForWrite));
  return model && !model->IsMarkedAsErased() ? model : nullptr;
}

// A null model, or one that is not also a drawing object, clears the owner id.
void CaepOptConstraint::Owner(::OptModel* model) {
  auto* object = dynamic_cast<AcDbObject*>(model);
  assertWriteEnabled();
  ownerId_ = object ? object->objectId() : AcDbObjectId();
}

// The case must already be in the drawing, since its id must not be null. Ids are appended without
// a duplicate test, so adding the same case twice lists it twice.
void CaepOptConstraint::AddAnlResultCase(AnlResltCase* resultCase) {
  auto* object = dynamic_cast<AcDbObject*>(resultCase);
  CAE_CHECK(object != nullptr && !object->objectId().isNull());
  assertWriteEnabled();
  caseIds_.push_back(object->objectId());
}

// Only the first matching id is removed. The method answers 0 without write-enabling when the case
// is not listed, and 1 when it removed it.
int CaepOptConstraint::RemoveAnlResultCase(AnlResltCase* resultCase) {
  auto* object = dynamic_cast<AcDbObject*>(resultCase);
  if (!object) return 0;
  const auto found = std::find(caseIds_.begin(), caseIds_.end(), object->objectId());
  if (found == caseIds_.end()) return 0;
  assertWriteEnabled();
  caseIds_.erase(found);
  resultCases_.RemoveAll();  // a walk in progress ends
  return 1;
}

// Rebuilds the cursor list from the ids on every call. Ids that do not open and cases marked
// erased are skipped; for example, ids [A, B marked erased, C] give the walk A then C.
AnlResltCase* CaepOptConstraint::FirstAnlResultCase() {
  resultCases_.RemoveAll();
  AcDbDatabase* db = database() ? database() : acWorkingDatabase();
  for (const AcDbObjectId& id : caseIds_) {
    auto* resultCase = dynamic_cast<AnlResltCase*>(dbOpenMember(db, id, AcDb::kForWrite));
    if (resultCase && !resultCase->IsMarkedAsErased()) resultCases_.Append(resultCase);
  }
  return OptFunction::FirstAnlResultCase();
}

// While the filed key is unresolved, the engine mark stays set. This way dbFollowErasedState on an
// entity that is not erased cannot revive a constraint with no geometry.
void CaepOptConstraint::MarkAsNotErased() {
  if (!geometryMissing_) OptConstraint::MarkAsNotErased();
}

// Only an active constraint queues a redraw.
void CaepOptConstraint::UponTopoRefModify() {
  if (IsActive()) recordGraphicsModified(true);
}

// When the erase fails, topologyLost_ keeps whatever value it had.
void CaepOptConstraint::UponTopoRefErase() {
  // The erase runs subErase, which clears the flag; it is set afterwards.
  if (erase(true) == Acad::eOk) topologyLost_ = 1;
}

// geometryMissing_ is cleared first, because MarkAsNotErased is held back while it is set.
void CaepOptConstraint::ReviveTopology() {
  geometryMissing_ = false;
  if (isErased())
    erase(false);
  else
    MarkAsNotErased();
}

// The cursor list is emptied only when at least one id actually left the list.
void CaepOptConstraint::DropUnusableCaseIds() {
  if (dbDropUnusableIds(*this, dbObjectLabel(this, kStoredName), "analysis case",
                        {{&caseIds_, kNamesCase, "analysis case"}}) > 0)
    resultCases_.RemoveAll();  // a walk in progress ends
}

// ---- resolution ---------------------------------------------------------------------------------

void CaepOptConstraint::ResolveTopoRef() {
  // Passes markMissing as true, so a key that finds no reference marks the engine part erased.
  Resolve(true);
  BuildResultCaseList();
}

// There are four cases: no key clears the reference; a resolving key binds; an unresolved key with
// markMissing keeps the key and marks the part erased; an unresolved key without markMissing
// leaves the reference as it was. In every case unresolved_ is cleared, so drawing resumes.
void CaepOptConstraint::Resolve(bool markMissing) {
  AcTopoRef* ref = acKeyNotNull(topoKey_) ? acTopoRefFromKey(topoKey_) : nullptr;
  if (!acKeyNotNull(topoKey_)) {
    SetTopoRef(nullptr);
  } else if (ref) {
    SetTopoRef(ref);
    // The filed key and its ownership are saved before the rebind may replace topoKey_. For
    // example, an owned K1 rebound to the reference's K2 releases K1, leaves topoKey_ equal to K2
    // and not owned. If the rebind keeps K1, K1 becomes unowned and is not released.
    AmiObjectKey* filed = topoKey_;
    const bool owned = ownsKey_;
    acRebindAttribToKey(&topoKey_, this);
    ownsKey_ = false;
    if (owned && filed != topoKey_) acReleaseKey(&filed);
    // The HasAttributeId test keeps a second resolve from listing the constraint twice with its
    // reference.
    if (!ref->HasAttributeId(objectId())) ref->AddAttribute(this);
    geometryMissing_ = false;
    // An entity that is erased in the drawing keeps its engine mark.
    if (!isErased()) MarkAsNotErased();
  } else if (markMissing) {
    // The filed key stays and is written back: the constraint returns with its geometry.
    SetTopoRef(nullptr);
    geometryMissing_ = true;
    MarkAsErased();
  }
  unresolved_ = 0;
}

// ---- drawing ------------------------------------------------------------------------------------

Adesk::Boolean CaepOptConstraint::worldDraw(AcGiWorldDraw* mode) {
  // Nothing is drawn between Read and the resolve pass.
  if (unresolved_ != 0) return Adesk::kFalse;
  try {
    // Its own transaction: the owner opens through it.
    AcDbDatabase* db = database();
    // Returns before DbTransaction, whose constructor checks for a manager, when the entity is not
    // yet in a drawing.
    if (!db || !db->transactionManager()) return Adesk::kFalse;
    DbTransaction transaction(db);
    ::OptModel* owner = Owner();
    // Draws only when the constraint is active and its owner opens, is not marked erased and is
    // itself active.
    if (IsActive() && owner && owner->IsActive()) DrawSymbol(mode, GetTopoRef());
  } catch (const CaeExcept& error) {
    acutPrintf("\n");
    acutPrintf("%s", error.String().Text());
    return Adesk::kFalse;
  }
  return Adesk::kTrue;
}

// The placement is a pure translation to the marker point.
void CaepOptConstraint::DrawCube(AcGiWorldDraw* mode, const CaeVector& point) const {
  const AcSymbol* symbol = acFindSymbolName(kSymbolName);
  if (!symbol) return;
  CaeTransform placement;
  placement.SetTranslation(point);
  symbol->acDrawSymbol(static_cast<Adesk::UInt16>(color_), symbolSize_, mode, point, placement, 0, nullptr);
}

void CaepOptConstraint::DrawSymbol(AcGiWorldDraw* mode, CaeTopoRef* ref) const {
  // The marker index is ignored; each point walked gets one cube.
  acWalkMarkerPoints(ref, kMarkersPerEdge, [&](int, const CaeVector& point) { DrawCube(mode, point); });
}

// ---- erase --------------------------------------------------------------------------------------

Acad::ErrorStatus CaepOptConstraint::subErase(Adesk::Boolean erasing) {
  // When the base erase fails, neither the flag nor the key's users are touched.
  if (Acad::ErrorStatus status = Stored::subErase(erasing); status != Acad::eOk) return status;
  // History replay brings the flag back with the fields.
  if (!isUndoing()) topologyLost_ = 0;
  // Key users get 1 for an erase and 0 for an unerase.
  acNotifyKeyErased(topoKey_, erasing ? 1 : 0);
  return Acad::eOk;
}

// ---- filing -------------------------------------------------------------------------------------

void CaepOptConstraint::File(DbFields& fields, bool dxf) const {
  // The name must not be empty. The version written is always the current one, so reading a
  // freshly filed record takes the newer branch.
  CAE_CHECK(!Name().IsEmpty());
  Adesk::UInt16 version = kDbDataVersion;
  fields.UInt16(version);
  CaeString name = Name();
  fields.String(name);
  Adesk::Int16 response = static_cast<Adesk::Int16>(ResponseType());
  Adesk::Int16 modeNumber = static_cast<Adesk::Int16>(ModeNumber());
  Adesk::Int16 generic = static_cast<Adesk::Int16>(GenericIVal());
  double genericValue = GenericFVal();
  fields.Int16(response);
  fields.Int16(modeNumber);
  fields.Int16(generic);
  fields.Double(genericValue);
  std::vector<AcDbObjectId> cases;
  for (const AcDbObjectId& id : caseIds_)
    if (!dxf || !dbIsErasedOrGone(id)) cases.push_back(id);
  fields.Ids(cases, DbFields::Ref::SoftPointer);
  double lower = 0.0, upper = 0.0;
  Bounds(lower, upper);
  fields.Double(lower);
  fields.Double(upper);
  Adesk::Int16 color = static_cast<Adesk::Int16>(color_);
  double size = symbolSize_;
  Adesk::Int16 current = IsMarkedAsCurrent() ? 1 : 0;
  // A key that did not resolve is written back unchanged, and so is one not resolved yet: an undo
  // record taken before the post-load pass resolved the key must give it back.
  AmiObjectKey* key = topoKey_;
  const bool keyPending = unresolved_ != 0 && acKeyNotNull(topoKey_);
  // Has-topology is set when there is a reference, when the filed key did not resolve, or when a
  // key read awaits the post-load pass. For example, after Read and before the pass there is no
  // reference, unresolved_ is 1 and the key is non-null, so 1 is written along with the unchanged
  // key.
  Adesk::Int16 hasTopology = GetTopoRef() || geometryMissing_ || keyPending ? 1 : 0;
  fields.Int16(color);
  fields.Double(size);
  fields.Int16(current);
  fields.Int16(hasTopology);
  // Read reads the key under the same flag, so the two stay aligned.
  if (hasTopology) fileKey(fields, key);
  Adesk::Int16 components = static_cast<Adesk::Int16>(Components());
  fields.Int16(components);
  const CaeCoordSys* system = CoordSys();
  // The record carries the three kinds only (1.124 refuses a constraint on a face system).
  CaeString kind = system ? CaeString(system->KindName()) : CaeString("cartesian");
  CAE_CHECK(kind == "cartesian" || kind == "cylindric" || kind == "spheric");
  CaeTransform transform = system ? system->GetTransform() : CaeTransform();
  fields.String(kind);
  // Sixteen values are written row by row; Read sets them back in the same i, j order.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double value = transform.Component(i, j);
      fields.Double(value);
    }
}

// A throw partway through the record leaves every field unchanged. The key read so far is freed by
// the holder below.
void CaepOptConstraint::Read(DbFields& fields) {
  Adesk::UInt16 version = 0;
  fields.UInt16(version);
  // A record newer than this code is refused.
  CAE_CHECK(version <= kDbDataVersion);
  CaeString name;
  fields.String(name);
  Adesk::Int16 response = 0, modeNumber = 0, generic = 0, single = 0;
  fields.Int16(response);
  fields.Int16(modeNumber);
  // Only the response type is range checked; the mode number and the generic and single values are
  // not.
  CAE_CHECK(response >= OptMass && response <= OptDisplacementMagnitude);
  double genericValue = 0.0;
  std::vector<AcDbObjectId> cases;
  int nullIds = 0;
  // An older record carries no case ids, so applying it leaves caseIds_ empty.
  const bool older = version <= kSingleValueRecordVersion;
  if (older) {
    fields.Int16(single);
  } else {
    fields.Int16(generic);
    fields.Double(genericValue);
    // The count returned is the number of null ids, which is reported once everything has been
    // read.
    nullIds = fields.Ids(cases, DbFields::Ref::SoftPointer);
  }
  // Undo gives back the ids from before the post-load pass dropped those naming no case it could
  // use; such an object never becomes one, so its id stays dropped (saved, the next open would
  // drop it).
  if (fields.DwgFiler() && fields.DwgFiler()->filerType() == AcDb::kUndoFiler) dbEraseUnusableIds(cases, kNamesCase);
  double lower = 0.0, upper = 0.0, size = 0.0;
  Adesk::Int16 color = 0, current = 0, hasTopology = 0, components = 0;
  fields.Double(lower);
  fields.Double(upper);
  fields.Int16(color);
  fields.Double(size);
  fields.Int16(current);
  fields.Int16(hasTopology);
  // The deleter frees a key read here if a later field throws before AdoptFiledKey takes it.
  std::unique_ptr<AmiObjectKey, void (*)(AmiObjectKey*)> key(nullptr, [](AmiObjectKey* k) { acReleaseKey(&k); });
  if (hasTopology != 0) {
    AmiObjectKey* read = nullptr;
    fileKey(fields, read);
    key.reset(read);
  }
  fields.Int16(components);
  CaeString kind;
  fields.String(kind);
  CaeTransform transform;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double value = 0.0;
      fields.Double(value);
      transform.Set(i, j, value);
    }
  CaeCoordSys* system = coordSysOfKind(kind, transform);
  CAE_CHECK(system != nullptr);

  // Everything was read: apply.
  if (nullIds > 0)
    acutPrintf("\n%s: %d analysis case id(s) name no object; they are dropped.",
               dbObjectLabel(this, kStoredName).c_str(), nullIds);
  Name(name);
  ResponseType(static_cast<OptResponseType>(response));
  ModeNumber(modeNumber);
  // An older record zeroes the generic values and keeps its single value through SetOldSingleValue
  // below.
  GenericIVal(older ? 0 : generic);
  GenericFVal(older ? 0.0 : genericValue);
  caseIds_ = std::move(cases);
  SetBounds(lower, upper);
  if (older) SetOldSingleValue(single);
  color_ = color;
  symbolSize_ = size;
  if (current != 0)
    MarkAsCurrent();
  else
    MarkAsNotCurrent();
  // The constraint now owns the key; an owned key it held before is released first.
  AdoptFiledKey(key.release());
  Components(components);
  CoordSys(system);
  // Set until ResolveTopoRef runs: until then nothing is drawn, and File writes the key back
  // unchanged.
  unresolved_ = 1;
  // Brings the engine mark in line with the drawing's erased state. The MarkAsNotErased override
  // still holds the mark while geometryMissing_ is set.
  dbFollowErasedState(*this, *this);
  // Only a read from a file tells the drawing's control; undo, redo and abort reads do not.
  if (CaepAnlControl* control = fields.FromFile() ? dbControlOf(database()) : nullptr)
    control->NoteRecordRead(objectId());
}
