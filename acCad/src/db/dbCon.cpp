#include "db/dbCon.h"

#include <cmath>
#include <new>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTransform.h"
#include "arx/acutads.h"
#include "arx/dbfiler.h"
#include "db/dbBaseLbc.h"
#include "db/dbFiling.h"
#include "db/dbTransform.h"
#include "fea/AnlModel.h"
#include "mcad/amikey.h"
#include "topo/acTopoMarkers.h"
#include "topo/acTopoRef.h"
#include "util/acObjKey.h"
#include "util/acSymbol.h"

namespace {

constexpr int kMarkersPerEdge = 3;

}  // namespace

// ---- class --------------------------------------------------------------------------------------

CaepConEnt::CaepConEnt() { dbWatchModifyUndone(this); }

CaepConEnt::CaepConEnt(int colorIndex, double symbolScale, double size, double x, double y, double z, bool pointFlag,
                       CaeTopoRef* ref)
    : AmgConstraint(0, size, pointFlag ? AmgConstrPoint : AmgConstrSpread, CaeVector(x, y, z), ref),
      dataVersion_(kDataVersion),
      colorIndex_(colorIndex),
      symbolScale_(symbolScale) {
  if (auto* reference = dynamic_cast<AcTopoRef*>(ref)) topoKey_ = reference->GetKey();
  dbWatchModifyUndone(this);
}

CaepConEnt::~CaepConEnt() { ReleaseOwnedKey(); }

void CaepConEnt::ReleaseOwnedKey() {
  if (ownsKey_) acReleaseKey(&topoKey_);
  topoKey_ = nullptr;
  ownsKey_ = false;
}

void CaepConEnt::AdoptFiledKey(AmiObjectKey* key) {
  ReleaseOwnedKey();
  topoKey_ = key;
  ownsKey_ = key != nullptr;
}

CaepConEnt* dbConstraintEntity(AmgConstraint* constraint) { return dynamic_cast<CaepConEnt*>(constraint); }

// ---- resolution ---------------------------------------------------------------------------------

void CaepConEnt::ResolveTopoRef() { Resolve(true); }

void CaepConEnt::Resolve(bool markMissing) {
  try {
    if (!acKeyNotNull(topoKey_)) CAE_GENERAL_ERROR();
    AcTopoRef* ref = acTopoRefFromKey(topoKey_);
    // While an undo replays, the part may not be back yet: the reference held so far stays for
    // the re-attachment that follows the replay.
    if (ref || markMissing) SetTopoRef(ref);
    if (ref) {
      AmiObjectKey* filed = topoKey_;
      const bool owned = ownsKey_;
      acRebindAttribToKey(&topoKey_, this);
      ownsKey_ = false;
      if (owned && filed != topoKey_) acReleaseKey(&filed);
      if (!ref->HasAttributeId(objectId())) ref->AddAttribute(this);
      if (!isErased()) MarkAsNotErased();
    } else if (markMissing) {
      // The filed key stays and is written back: the constraint returns with its geometry.
      MarkAsErased();
      // Read back as taken by its topology: the next change of its part must run the pass that
      // brings it back, as it would have had the drawing stayed open.
      if (topologyLost_ && isErased()) acWatchPartOfKey(topoKey_);
    }
    unresolved_ = 0;
  } catch (const CaeExcept& error) {
    acutPrintf("\nTLX Exception: %s", error.String().Text());
  }
}

void dbResolveConstraint(AmgConstraint* constraint) {
  if (CaepConEnt* entity = dbConstraintEntity(constraint)) entity->ResolveTopoRef();
}

void CaepConEnt::ReviveTopology() {
  erase(false);
  // Read back erased, it was never resolved: it is now, so that it draws and sizes again.
  if (unresolved_) Resolve(true);
}

void CaepConEnt::UponTopoRefModify() {
  if (IsActive()) recordGraphicsModified(true);
}

void CaepConEnt::UponTopoRefErase() {
  // The erase runs subErase, which clears the flag; it is set afterwards.
  if (erase(true) == Acad::eOk) topologyLost_ = 1;
}

Acad::ErrorStatus CaepConEnt::subErase(Adesk::Boolean erasing) {
  if (Acad::ErrorStatus status = Stored::subErase(erasing); status != Acad::eOk) return status;
  // History replay brings the flag back with the fields.
  if (!isUndoing()) topologyLost_ = 0;
  acNotifyKeyErased(topoKey_, erasing ? 1 : 0);
  return Acad::eOk;
}

// ---- drawing ------------------------------------------------------------------------------------

Adesk::Boolean CaepConEnt::worldDraw(AcGiWorldDraw* mode) {
  try {
    if (IsActive() && dataVersion_ != 0 && unresolved_ == 0) DrawMarkers(mode, GetTopoRef());
  } catch (const CaeExcept& error) {
    acutPrintf("\n");
    acutPrintf("%s", error.String().Text());
  }
  return Adesk::kTrue;
}

void CaepConEnt::DrawMarker(AcGiWorldDraw* mode, const CaeVector& position, const CaeVector& translation) const {
  const AcSymbol* symbol = acFindSymbolName("diamond");
  if (!symbol) return;
  CaeTransform placement;
  placement.SetTranslation(translation);
  symbol->acDrawSymbol(static_cast<Adesk::UInt16>(colorIndex_), symbolScale_, mode, position, placement, 0, nullptr);
}

void CaepConEnt::DrawMarkers(AcGiWorldDraw* mode, CaeTopoRef* ref) const {
  // A vertex's marker, and a point constraint's one marker per edge, stand at its location.
  const bool point = Type() == AmgConstrPoint;
  acWalkMarkerPoints(ref, point ? 1 : kMarkersPerEdge, [&](int on, const CaeVector& at) {
    DrawMarker(mode, at, on == CaeTopoRef::kVertex || point ? Location() : at);
  });
}

// ---- filing -------------------------------------------------------------------------------------

// Writing changes nothing; the pass is shared with reading.
Acad::ErrorStatus CaepConEnt::dwgOutFields(AcDbDwgFiler* filer) const {
  auto* self = const_cast<CaepConEnt*>(this);
  return dbFileDwg(this, filer, false, [&](DbFields& fields) { self->FileFields(fields); });
}

Acad::ErrorStatus CaepConEnt::dwgInFields(AcDbDwgFiler* filer) {
  return dbFileDwg(this, filer, true, [&](DbFields& fields) { FileFields(fields); });
}

// DXF keeps the entity's layer by name with the entity-level fields.
Acad::ErrorStatus CaepConEnt::dxfOutFields(AcDbDxfFiler* filer) const {
  auto* self = const_cast<CaepConEnt*>(this);
  return dbFileDxf(this, filer, false, kStoredName, [&](DbFields& fields) { self->FileFields(fields); });
}

Acad::ErrorStatus CaepConEnt::dxfInFields(AcDbDxfFiler* filer) {
  return dbFileDxf(this, filer, true, kStoredName, [&](DbFields& fields) { FileFields(fields); });
}

void CaepConEnt::FileFields(DbFields& fields) {
  // An entity without data writes version 0, so that a reader stops after it.
  Adesk::Int32 version = dataVersion_ != 0 ? kDataVersion : 0;
  fields.Version(version);
  if (fields.Reading()) CAE_CHECK(version >= 0 && version <= kDataVersion);
  if (version == 0) {
    if (fields.Reading()) dataVersion_ = 0;
    return;
  }
  FileRecord(fields, version);
  // An undo restores the fields of a live constraint: it resolves again at once so that its
  // markers stay. A geometry missing while the history replays is not marked (see Resolve).
  if (fields.ReadingUndo()) Resolve(false);
}

void CaepConEnt::FileRecord(DbFields& fields, int version) {
  Adesk::Int16 color = static_cast<Adesk::Int16>(colorIndex_);
  double scale = symbolScale_;
  DbFiledKey filedKey;
  AmiObjectKey* writtenKey = topoKey_;
  CaeVector location = Location();
  double size = Size();
  Adesk::Int32 id = static_cast<Adesk::Int32>(Id());
  Adesk::Int16 constraintType = static_cast<Adesk::Int16>(Type());
  Adesk::Int32 lost = fields.Reading() ? 0 : topologyLost_;
  fields.Int16(color);
  fields.Double(scale);
  fields.Key(fields.Reading() ? filedKey.Slot() : writtenKey);
  fields.Vector(location);
  fields.Double(size);
  fields.Int32(id);
  fields.Int16(constraintType);
  if (version >= kDataVersion) fields.Int32(lost);
  if (!fields.Reading()) return;

  // Everything was read: check, then apply.
  CAE_CHECK(constraintType == AmgConstrPoint || constraintType == AmgConstrSpread);
  CAE_CHECK(lost == 0 || lost == 1);
  dataVersion_ = kDataVersion;
  colorIndex_ = color;
  symbolScale_ = scale;
  SetLocation(location);
  SetSize(size);
  SetId(id);
  SetType(static_cast<AmgConstrType>(constraintType));
  topologyLost_ = lost;
  AdoptFiledKey(filedKey.Release());
  unresolved_ = 1;
}

// ---- local sizes for the mesher ----------------------------------------------------------------

namespace {

// A spread constraint on the body (or on the face a shell mesh lies on): its size over every face
// (edge) of it.
void addBodySize(AmgMesh& mesh, CaeTopoRef* body, double size) {
  int flag = 0;
  for (CaeTopoRef* face = body->FirstChild(flag); face;) {
    int kind = 0, index = 0;
    if (mesh.LocateRef(face, kind, index)) mesh.AddLocalSize(kind, index, size);
    int next = 0;
    face = body->NextChild(face, flag, next);
    flag = next;
  }
}

bool isLive(AmgConstraint* constraint) {
  if (constraint->IsMarkedAsErased() || !constraint->IsActive()) return false;
  auto* object = dynamic_cast<AcDbObject*>(constraint);
  if (object && object->isErased()) return false;
  const CaepConEnt* entity = dbConstraintEntity(constraint);
  return !entity || (entity->DataVersion() != 0 && !entity->IsUnresolved());
}

}  // namespace

int dbApplyMeshConstraints(AmgMesh& mesh, AnlModel& model) {
  mesh.ClearLocalSizes();
  // A pending re-resolution runs first, so that every constraint sits on its current reference.
  if (auto* reference = dynamic_cast<AcTopoRef*>(mesh.GetTopoRef())) reference->Reresolve();
  int taken = 0;
  const int count = model.NumConstraints();
  for (int i = 0; i < count; ++i) {
    AmgConstraint* constraint = model.GetConstraint(i);
    if (!constraint || !isLive(constraint) || !(constraint->Size() > 0)) continue;
    // Only the mesh's own body: the other bodies of an assembly number their faces, edges and
    // vertices as it does. A shell mesh lies on one face of its body.
    CaeTopoRef* ref = constraint->GetTopoRef();
    if (!mesh.LiesOnBody(ref)) continue;
    const bool whole = ref->Kind() == CaeTopoRef::kBody || ref == mesh.GetTopoRef();
    if (whole && constraint->Type() == AmgConstrSpread)
      addBodySize(mesh, ref, constraint->Size());
    else if (!mesh.AddConstraint(*constraint))
      continue;
    ++taken;
  }
  return taken;
}
