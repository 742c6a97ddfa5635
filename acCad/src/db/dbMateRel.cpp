/*
 * Implements a mate-relation entity that attaches to a topology reference through an object key,
 * draws marker symbols on the referenced geometry and keeps its erase state in step with a linked
 * pair object. key_ holds the key, and ownsKey_ says whether this entity must release it. Reading
 * a record adopts the filed key and marks the relation unresolved until ResolveTopoRef rebinds it
 * to a live reference. Erasing or unerasing propagates to the pair found through pairId_, except
 * while undoing. Filing writes a versioned head, then color, scale, key, pair id and the
 * topology-lost flag.
 */
#include "db/dbMateRel.h"

#include <new>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTopoRef.h"
#include "amg/CaeTransform.h"
#include "arx/acutads.h"
#include "arx/dbdxffiler.h"
#include "arx/dbfiler.h"
#include "db/dbBaseLbc.h"
#include "db/dbFiling.h"
#include "db/dbMateRelPair.h"
#include "db/dbOpen.h"
#include "mcad/amikey.h"
#include "topo/acTopoMarkers.h"
#include "topo/acTopoRef.h"
#include "util/acObjKey.h"
#include "util/acSymbol.h"

namespace {

// DXF group code for the soft-pointer pair id, used by both File and Read.
constexpr int kDxfPair = 330;
// Number of arrow positions sampled along each edge.
constexpr int kArrowsPerEdge = 2;

// Two null keys compare unequal, so a relation without a key never counts as keeping its topology.
bool sameKey(const AmiObjectKey* a, const AmiObjectKey* b) {
  return a && b && a->keyType() == b->keyType() && a->objectId() == b->objectId() && a->name() == b->name();
}

}  // namespace

// ---- class --------------------------------------------------------------------------------------

CaepMateRelEnt::CaepMateRelEnt() = default;

CaepMateRelEnt::CaepMateRelEnt(CaeTopoRef* ref, int colorIndex, double symbolScale)
    : AttMateRel(ref), dataVersion_(kDataVersion), colorIndex_(colorIndex), symbolScale_(symbolScale) {
  // Both the reference and the key taken from it must be non-null.
  CAE_CHECK(ref != nullptr);
  key_ = static_cast<AcTopoRef*>(ref)->GetKey();
  CAE_CHECK(acKeyNotNull(key_));
}

CaepMateRelEnt::~CaepMateRelEnt() { ReleaseOwnedKey(); }

// A key this entity does not own is only forgotten, not released. Afterwards key_ is null and
// ownsKey_ false, so a second call does nothing.
void CaepMateRelEnt::ReleaseOwnedKey() {
  if (ownsKey_) acReleaseKey(&key_);
  key_ = nullptr;
  ownsKey_ = false;
}

// Any owned key is released first; a null key leaves the entity with no key and no ownership.
void CaepMateRelEnt::AdoptFiledKey(AmiObjectKey* key) {
  ReleaseOwnedKey();
  key_ = key;
  ownsKey_ = key != nullptr;
}

// ---- the pair -----------------------------------------------------------------------------------

CaepMateRelPair* CaepMateRelEnt::OpenPair(bool erasedToo) {
  // erasedToo lets subErase reach a pair that is already erased.
  if (pairId_.isNull() || !database()) return nullptr;
  return CaepMateRelPair::cast(dbOpenMember(database(), pairId_, AcDb::kForWrite, erasedToo));
}

AnlMateRelPair* CaepMateRelEnt::Pair() {
  if (pairId_.isNull() || !database()) return nullptr;
  // The pair is opened for write within a transaction that ends when this method returns.
  DbTransaction transaction(database());
  return OpenPair(false);
}

// Write-enables this entity before changing the link; a null pair clears pairId_.
void CaepMateRelEnt::SetPair(AnlMateRelPair* pair) {
  dbWriteEnable(*this);
  if (!pair) {
    pairId_ = AcDbObjectId();
    return;
  }
  // Only the pair's object id is stored, so the pair must also be a database object.
  auto* object = dynamic_cast<AcDbObject*>(pair);
  CAE_CHECK(object != nullptr);
  pairId_ = object->objectId();
}

void CaepMateRelEnt::MarkAsNotErased() {
  // A relation held erased or missing its geometry keeps its erased mark.
  if (!holdErased_ && !geometryMissing_) AttMateRel::MarkAsNotErased();
}

void CaepMateRelEnt::UnErase() {
  if (!isErased()) return;
  erase(false);
}

// ---- erase --------------------------------------------------------------------------------------

Acad::ErrorStatus CaepMateRelEnt::subErase(Adesk::Boolean erasing) {
  // If the base erase fails, neither the pair nor the flags are touched.
  if (Acad::ErrorStatus status = AcDbEntity::subErase(erasing); status != Acad::eOk) return status;
  // The caller may hold this relation open for write outside any transaction; the pair still
  // reaches it.
  const DbObjectInHand inHand(*this);
  try {
    // The history brings each of the three back by its own record.
    if (!isUndoing() && database()) {
      DbTransaction transaction(database());
      CaepMateRelPair* pair = OpenPair(true);
      // Propagating only when the pair's state differs stops the two relations from erasing each
      // other back and forth.
      if (pair && erasing && !pair->isErased())
        pair->erase(true);  // erases the other relation; this one's erase is under way
      else if (pair && !erasing && pair->isErased())
        pair->UnErase();
    }
  } catch (const CaeExcept& error) {
    // A failure while reaching the pair is printed, and the erase still completes and returns eOk.
    acutPrintf("\nTLX Exception: %s", error.String().Text());
  }
  erasing ? AttMateRel::MarkAsErased() : MarkAsNotErased();
  // History replay brings the flag back with the fields.
  if (!isUndoing()) topologyLost_ = 0;
  // Listeners on the key receive 1 for an erase and 0 for an unerase.
  acNotifyKeyErased(key_, erasing ? 1 : 0);
  return Acad::eOk;
}

void CaepMateRelEnt::UponTopoRefModify() {
  if (IsActive()) recordGraphicsModified(true);
}

// Unerases this relation first, then asks the pair, if any, to resolve its missing sides.
void CaepMateRelEnt::ReviveTopology() {
  UnErase();
  if (!database()) return;
  DbTransaction transaction(database());
  if (CaepMateRelPair* pair = OpenPair(false)) pair->ResolveMissingSides();
}

void CaepMateRelEnt::UponTopoRefErase() {
  // The erase clears the flag; it is set afterwards.
  if (erase(true) == Acad::eOk) topologyLost_ = 1;
}

// ---- resolution ---------------------------------------------------------------------------------

void CaepMateRelEnt::ResolveTopoRef() {
  try {
    CAE_CHECK(acKeyNotNull(key_));
    // Yields null when the geometry the key names is gone.
    AcTopoRef* ref = acTopoRefFromKey(key_);
    SetTopoRef(ref);
    if (ref) {
      AmiObjectKey* filed = key_;
      const bool owned = ownsKey_;
      try {
        acRebindAttribToKey(&key_, this);
      } catch (const CaeExcept&) {
        key_ = filed;  // the rebind gave the key up without releasing it: it stays this entity's
        throw;
      }
      ownsKey_ = false;
      // The filed key is released only if this entity owned it and the rebind replaced it; the
      // rebound key is never owned.
      if (owned && filed != key_) acReleaseKey(&filed);
      // Avoids attaching this relation to the reference twice.
      if (!ref->HasAttributeId(objectId())) ref->AddAttribute(this);
      geometryMissing_ = false;
      if (!isErased()) MarkAsNotErased();
    } else {
      // The key stays and is filed again: the relation comes back with its geometry.
      geometryMissing_ = true;
      // Marks the attribute erased without calling erase, so the pair is not touched.
      AttMateRel::MarkAsErased();
    }
    // Cleared in both branches, so worldDraw can draw again.
    unresolved_ = 0;
  } catch (const CaeExcept& error) {
    acutPrintf("\nTLX Exception: %s", error.String().Text());
  }
}

// ---- drawing ------------------------------------------------------------------------------------

Adesk::Boolean CaepMateRelEnt::worldDraw(AcGiWorldDraw* mode) {
  try {
    // Draws only an active relation whose record held data and whose key is resolved.
    if (IsActive() && dataVersion_ != 0 && unresolved_ == 0) DrawSymbol(mode, GetTopoRef());
  } catch (const CaeExcept& error) {
    acutPrintf("\n");
    acutPrintf("%s", error.String().Text());
    return Adesk::kFalse;
  }
  return Adesk::kTrue;
}

// Edges draw arrows; faces and bodies recurse into their children; any other kind fails the check.
void CaepMateRelEnt::DrawSymbol(AcGiWorldDraw* mode, CaeTopoRef* ref) {
  if (!ref || !ref->IsVisible()) return;
  switch (ref->Kind()) {
    case CaeTopoRef::kEdge: {
      const AcSymbol* symbol = acFindSymbolName("doubleArrow");
      CAE_CHECK(symbol != nullptr);
      double params[kArrowsPerEdge];
      acEdgeMarkerParameters(ref, params, kArrowsPerEdge);
      CaeTopoRef* own = GetTopoRef();
      // Orientation comes from this relation's own reference, not from the edge being drawn.
      const bool onFace = own && own->Kind() == CaeTopoRef::kFace;
      const int noAxes[6] = {0, 0, 0, 0, 0, 0};
      for (double t : params) {
        CaeVector position;
        // The edge parameter t is passed in the x component.
        ref->Feval(CaeVector(t, 0, 0), position);
        CaeTransform placement;
        CaeVector normal, uv;
        // When no face normal is found, the arrow is only translated to the point.
        if (onFace && own->PerpUv(position, normal, uv)) {
          placement = CaeTransform(position, normal);  // the arrow stands along the face normal
        } else {
          placement.SetTranslation(position);
        }
        symbol->acDrawSymbol(static_cast<Adesk::UInt16>(colorIndex_), symbolScale_, mode, position, placement, 0,
                             noAxes);
      }
      break;
    }
    case CaeTopoRef::kFace:
    case CaeTopoRef::kBody: {
      int flag = 0;
      for (CaeTopoRef* child = ref->FirstChild(flag); child; child = ref->NextChild(child, flag, flag))
        DrawSymbol(mode, child);
      break;
    }
    default: CAE_CHECK(false);
  }
}

// ---- filing -------------------------------------------------------------------------------------

int dbFileMateRecordHead(DbFields& fields, int version, int dataVersion) {
  // Writing passes the given version through; reading starts at 0 and takes the filed value.
  Adesk::Int32 filed = fields.Reading() ? 0 : version;
  fields.Version(filed);
  // A filed 0 means the record holds no data; any other value must lie between the oldest
  // supported and the current version.
  if (fields.Reading()) CAE_CHECK(filed == 0 || (filed >= kMateOldestDataVersion && filed <= dataVersion));
  return filed;
}

void CaepMateRelEnt::File(DbFields& fields, bool dxf) const {
  // A relation with dataVersion_ 0 writes only a zero head.
  if (dbFileMateRecordHead(fields, dataVersion_ != 0 ? kDataVersion : 0, kDataVersion) == 0) return;
  auto color = static_cast<Adesk::Int16>(colorIndex_);
  double scale = symbolScale_;
  AmiObjectKey* key = key_;
  // DXF output writes a null id in place of a link to an erased or missing pair.
  AcDbObjectId pair = dxf && dbIsErasedOrGone(pairId_) ? AcDbObjectId() : pairId_;
  Adesk::Int32 lost = topologyLost_;
  fields.Int16(color);
  fields.Double(scale);
  fields.Key(key);
  fields.Id(pair, DbFields::Ref::SoftPointer, kDxfPair);
  fields.Int32(lost);
}

void CaepMateRelEnt::Read(DbFields& fields) {
  const int version = dbFileMateRecordHead(fields, 0, kDataVersion);
  if (version == 0) {
    dataVersion_ = 0;
    return;
  }
  Adesk::Int16 color = 0;
  double scale = 0.0;
  DbFiledKey key;
  AcDbObjectId pair;
  fields.Int16(color);
  fields.Double(scale);
  fields.Key(key.Slot());
  fields.Id(pair, DbFields::Ref::SoftPointer, kDxfPair);
  Adesk::Int32 lost = 0;
  // Records older than kDataVersion carry no lost flag, which then reads as 0.
  if (version >= kDataVersion) fields.Int32(lost);
  CAE_CHECK(lost == 0 || lost == 1);
  // Applied only once the whole record is read.
  colorIndex_ = color;
  topologyLost_ = lost;
  symbolScale_ = scale;
  pairId_ = pair;
  // The host's undo re-reads live relations: one whose key names what it names already keeps its
  // resolution (and goes on drawing); re-attachment follows the part at the next boundary.
  const bool sameTopology = fields.ReadingUndo() && dataVersion_ != 0 && sameKey(key_, key.Slot());
  // Otherwise the filed key replaces the current one and the relation waits to be resolved.
  if (!sameTopology) {
    AdoptFiledKey(key.Release());
    unresolved_ = 1;
  }
  // Set last, because the sameTopology test above must see the previous version.
  dataVersion_ = version;
}

Acad::ErrorStatus CaepMateRelEnt::dwgInFields(AcDbDwgFiler* filer) {
  const Acad::ErrorStatus status = Stored::dwgInFields(filer);
  // After a successful undo read leaves the relation unresolved, it is resolved at once rather
  // than at the next boundary.
  if (status == Acad::eOk && filer->filerType() == AcDb::kUndoFiler && unresolved_ != 0) ResolveTopoRef();
  return status;
}
