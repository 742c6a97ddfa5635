#include "db/dbMeshUse.h"

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "arx/acutads.h"
#include "db/dbFiling.h"
#include "db/dbOpen.h"
#include "topo/acTopoRef.h"
#include "util/acObjKey.h"

namespace {

// The host entity's part, with a failed call turned into the consistency check and its exception
// into the filer-error status.
template <class Call>
Acad::ErrorStatus fileEntityPart(Call&& call) {
  return dbGuardedFiling([&] {
    const Acad::ErrorStatus status = call();
    CAE_CHECK(status == Acad::eOk);
    return status;
  });
}

}  // namespace

CaepMeshUse::CaepMeshUse(CaeTopoRef* ref) : AmgMeshUse(ref) {
  if (auto* reference = dynamic_cast<AcTopoRef*>(ref)) key_ = reference->GetKey();
}

CaepMeshUse::CaepMeshUse(CaeTopoRef* ref, AmgMesh* mesh) : CaepMeshUse(ref) { SetMesh(mesh); }

AmgMeshUse* CaepMeshUse::Create(CaeAttrib* user) { return new CaepMeshUse(user ? user->GetTopoRef() : nullptr); }

void CaepMeshUse::SetMesh(AmgMesh* mesh) {
  auto* entity = dynamic_cast<AcDbObject*>(mesh);
  meshId_ = entity ? entity->objectId() : AcDbObjectId();
}

AmgMesh* CaepMeshUse::Mesh() {
  if (meshId_.isNull() || !database()) return nullptr;
  return dynamic_cast<AmgMesh*>(dbOpenLive(database(), meshId_, AcDb::kForWrite));
}

Acad::ErrorStatus CaepMeshUse::subErase(Adesk::Boolean erasing) {
  if (Acad::ErrorStatus status = Stored::subErase(erasing); status != Acad::eOk) return status;
  // The mark is not filed: undo and redo keep it, so that a redone erase of the mesh is still
  // undone by unerasing the mesh.
  if (!erasing && !isUndoing()) erasedWithMesh_ = false;
  // Not filed, so a replay clears it too: an undo brings the use back as a plain live one.
  topologyLost_ = 0;
  acNotifyKeyErased(key_, erasing ? 1 : 0);
  return Acad::eOk;
}

void CaepMeshUse::ResolveTopoRef() {
  try {
    if (!acKeyNotNull(key_)) CAE_GENERAL_ERROR();
    AcTopoRef* ref = acTopoRefFromKey(key_);
    SetTopoRef(ref);
    // A use holds its reference's own key, already bound to it: giving that key up and binding it
    // again would leave it counting no live use.
    if (!ref || ref->GetKey() != key_) acRebindAttribToKey(&key_, this);
    if (!ref)
      MarkAsErased();
    else if (!ref->HasAttributeId(objectId()))
      ref->AddAttribute(this);
  } catch (const CaeExcept& error) {
    acutPrintf("\nTLX Exception: %s", error.String().Text());
  }
}

void CaepMeshUse::Erase() { erase(true); }

void CaepMeshUse::UponTopoRefModify() {
  if (IsActive()) recordGraphicsModified(true);
}

void CaepMeshUse::UponTopoRefErase() {
  // The erase runs subErase, which clears the flag; it is set afterwards.
  if (erase(true) == Acad::eOk) topologyLost_ = 1;
}

void CaepMeshUse::ReviveTopology() { erase(false); }

Acad::ErrorStatus CaepMeshUse::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  return fileEntityPart([&] { return AcDbEntity::dwgOutFields(filer); });
}

Acad::ErrorStatus CaepMeshUse::dwgInFields(AcDbDwgFiler* filer) {
  assertWriteEnabled();
  return fileEntityPart([&] { return AcDbEntity::dwgInFields(filer); });
}

Acad::ErrorStatus CaepMeshUse::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  return fileEntityPart([&] { return AcDbEntity::dxfOutFields(filer); });
}

Acad::ErrorStatus CaepMeshUse::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled();
  return fileEntityPart([&] { return AcDbEntity::dxfInFields(filer); });
}
