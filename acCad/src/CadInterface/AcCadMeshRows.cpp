// The mesh rows of the AutoCAD interface: mesh-size constraints, mesh entities, mesh picks and the
// geometry questions of the mesh pages.
#include <memory>
#include <new>

#include "CadInterface/AcCadEntry.h"
#include "CadInterface/AcCadInterface.h"
#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "amg/acConCmd.h"
#include "arx/brbrep.h"
#include "arx/gesurf.h"
#include "cadInterface/CadAppControl.h"
#include "db/dbCon.h"
#include "db/dbMesh.h"
#include "db/dbOpen.h"
#include "db/dbSubModel.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "res/ResourceIds.h"
#include "topo/acTopoRef.h"
#include "util/acSelect.h"
#include "util/acString.h"

namespace {

// Null-tolerant: a null entity gives a null reference, and callers treat that as a failed pick or
// a non-topology answer.
AcTopoRef* referenceOf(AcBrEntity* entity) { return entity ? acTopoRefFromBrEntity(entity) : nullptr; }

// False both when there is no current control and when the control has no current analysis model.
bool currentModelHasShellMesh() {
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  return model && model->HasShellMesh();
}

// 1 when the face's surface is a cylinder in the modeller's own form, else 0; anything but a face
// answers -1.
int cylindricalFace(AcBrFace* face) {
  // Anything without a reference or whose reference is not a face answers -1 before its surface is
  // fetched.
  AcTopoRef* ref = referenceOf(face);
  if (!ref || ref->Kind() != CaeTopoRef::kFace) return -1;
  AcGeSurface* surface = nullptr;
  // The surface handed back is owned here: each unique_ptr deletes one unwrapped layer, from
  // bounded surface to base surface to native form.
  if (face->getSurface(surface) != AcBr::eOk || !surface) CAE_GENERAL_ERROR();
  std::unique_ptr<AcGeSurface> bounded(surface);
  auto* external = dynamic_cast<AcGeExternalBoundedSurface*>(bounded.get());
  // Any layer that does not unwrap (not an external bounded surface, no external base, no native
  // form) counts as not cylindrical and answers 0.
  if (!external) return 0;
  AcGeSurface* base = nullptr;
  external->getBaseSurface(base);
  std::unique_ptr<AcGeSurface> baseOwner(base);
  auto* unbounded = dynamic_cast<AcGeExternalSurface*>(base);
  AcGeSurface* native = nullptr;
  if (!unbounded || !unbounded->isNativeSurface(native) || !native) return 0;
  std::unique_ptr<AcGeSurface> nativeOwner(native);
  return native->isKindOf(AcGe::kCylinder) ? 1 : 0;
}

}  // namespace

// ---- mesh-size constraints ------------------------------------------------------------------------

bool AcCadInterface::CreateMeshConstraint(int colour, double symbolScale, int pickKind, double elementSize, double locX,
                                          double locY, double locZ, int pointFlag, AcBrEntity* entity) {
  // The three location values are packed into one CaeVector, and the call's nonzero result becomes
  // true.
  return acCreateMeshConstraint(colour, symbolScale, pickKind, elementSize, CaeVector(locX, locY, locZ), pointFlag,
                                entity) != 0;
}

void AcCadInterface::RecreateMeshConstraint(AmgConstraint* old, int colour, double symbolScale, double elementSize,
                                            AnlModel* model) {
  // A constraint with no drawing entity behind it raises the general error before anything is
  // picked or created.
  CaepConEnt* oldEntity = dbConstraintEntity(old);
  if (!oldEntity) CAE_GENERAL_ERROR();
  // Point constraints keep their point form on re-creation; every other type is recreated with
  // flag 0.
  const int pointFlag = old->Type() == AmgConstrPoint ? 1 : 0;
  auto* ref = dynamic_cast<AcTopoRef*>(old->GetTopoRef());
  // A lost reference leaves the entity null; the value named kPickFaceWhenMissing is handed along
  // with it.
  AcBrEntity* entity = ref ? ref->GetBrEntity() : nullptr;
  constexpr int kPickFaceWhenMissing = 1;
  if (!acRecreateMeshConstraint(colour, symbolScale, kPickFaceWhenMissing, elementSize, old->Location(), pointFlag,
                                entity, model))
    return;  // cancelled or refused: the old constraint stays
  // The old entity is erased only after the new constraint was made, inside a transaction on the
  // old entity's own database.
  DbTransaction transaction(oldEntity->database());
  if (AcDbObject* open = dbOpenMember(oldEntity->database(), oldEntity->objectId(), AcDb::kForWrite)) open->erase();
}

// A constraint without an entity leaves both outputs untouched, and a null output pointer is
// skipped.
void AcCadInterface::GetConstraintColorAndScale(AmgConstraint* constraint, int* colour, double* scale) {
  const CaepConEnt* entity = dbConstraintEntity(constraint);
  if (!entity) return;
  if (colour) *colour = entity->Color();
  if (scale) *scale = entity->SymbolScale();
}

// ---- meshes -----------------------------------------------------------------------------------------

AmgMesh* AcCadInterface::CreateMeshEntity(CaeTopoRef* ref) { return new (std::nothrow) CaepMeshEnt(ref); }

void AcCadInterface::GenerateMesh(AmgMesh*& mesh, const char* material, int pStartOrder, int pMaxOrder,
                                  double pErrorTolerance, double shellThickness) {
  // A CaeExcept from the cast, the setters or the generation is printed rather than passed on to
  // the caller.
  try {
    auto* entity = dynamic_cast<CaepMeshEnt*>(mesh);
    if (!entity) CAE_GENERAL_ERROR();
    entity->SetPStartOrder(pStartOrder);
    entity->SetPMaxOrder(pMaxOrder);
    entity->SetPErrorTolerance(pErrorTolerance);
    entity->SetShellThickness(shellThickness);
    acGenerateMeshEntity(entity, material);
    // Reached only when generation returned without throwing.
    mesh = entity;
  } catch (const CaeExcept& error) {
    PrintMessage(error.String().Text());
  }
}

bool AcCadInterface::UpdateMesh(AmgMesh*& mesh) {
  auto* entity = dynamic_cast<CaepMeshEnt*>(mesh);
  if (!entity) CAE_GENERAL_ERROR();
  // A null replacement means regeneration did not happen; the caller's pointer is then left as it
  // was and the answer is false.
  CaepMeshEnt* replacement = entity->Regenerate(nullptr);
  if (!replacement) return false;
  mesh = replacement;
  return true;
}

bool AcCadInterface::FindSubModelOfMesh(AmgMesh*& mesh, AnlSubModel*& subModel) {
  // The mesh is regenerated first, so the sub-model is looked up on the current entity.
  if (!UpdateMesh(mesh)) return false;
  CaepAnlSubModelObj* sub = dynamic_cast<CaepMeshEnt*>(mesh)->FindSubModel();
  subModel = sub;
  return true;
}

TopologyMeshState AcCadInterface::MeshOfTopology(AcBrEntity* entity) {
  AcTopoRef* ref = referenceOf(entity);
  const TopologyKind kind = GetTopologyKind(entity);
  // Only bodies and faces with a reference are asked whether they are meshed; vertices, edges and
  // picks without reference all give NotBodyOrFace.
  if ((kind == TopologyKind::Body || kind == TopologyKind::Face) && ref) return IsTopologyMeshed(ref);
  return TopologyMeshState::NotBodyOrFace;
}

// The list keeps at most one body, the first found; everything else in it is dropped.
int AcCadInterface::CollectMeshesOfTopology(CaeList<CaeTopoRef>& refs, AcBrEntity* entity) {
  CaeTopoRef* body = nullptr;
  for (CaeTopoRef* ref : refs)
    if (ref->Kind() == CaeTopoRef::kBody) {
      body = ref;
      break;
    }
  refs.RemoveAll();
  if (body) refs.Append(body);
  AcTopoRef* ref = referenceOf(entity);
  // Non-face picks answer their topology kind cast to int, and nothing further is appended.
  if (!ref || ref->Kind() != CaeTopoRef::kFace) return static_cast<int>(GetTopologyKind(entity));
  // A face that is not Unmeshed answers its mesh state and is not appended.
  if (const TopologyMeshState meshed = IsTopologyMeshed(ref); meshed != TopologyMeshState::Unmeshed)
    return static_cast<int>(meshed);
  // Only an unmeshed face is appended, and the answer is then 0.
  refs.Append(ref);
  return 0;
}

bool AcCadInterface::PickMesh(CaeList<CaeTopoRef>& refs) {
  refs.RemoveAll();
  const bool shell = currentModelHasShellMesh();
  AcBrEntity* entity = acPickTopology(shell ? kPickFace : kPickSolid, 0);
  AcTopoRef* ref = referenceOf(entity);
  if (!ref) return false;
  // A picked topology that already carries a mesh attribute is refused at once with a task-modal
  // message box.
  if (ref->FirstAttribute(AmgMesh::Info, 1)) {
    CaeString text;
    acLoadString(IDS_MESH_ALREADY_EXISTS, text);
    CadMessageBox(nullptr, text.Text(), MB_TASKMODAL);
    return false;
  }
  // While the pick is meshed the user is told why and asked for a face, until an unmeshed one is
  // given or the pick is cancelled.
  while (IsTopologyMeshed(ref) != TopologyMeshState::Unmeshed) {
    acPrintString(ref->Kind() == CaeTopoRef::kBody ? IDS_SOLID_NEEDS_SHELLS : IDS_FACE_ALREADY_MESHED);
    entity = acPickTopology(kPickFace, 0);
    ref = referenceOf(entity);
    if (!ref) return false;
  }
  // The result holds the picked body, or the unmeshed face through CollectMeshesOfTopology; faces
  // starts empty, so no body comes back from it.
  if (ref->Kind() == CaeTopoRef::kBody) refs.Append(ref);
  CaeList<CaeTopoRef> faces;
  CollectMeshesOfTopology(faces, entity);
  if (!faces.IsEmpty()) refs.AppendList(faces);
  return true;
}

// ---- picks and kinds ----------------------------------------------------------------------------------

TopologyKind AcCadInterface::GetTopologyKind(AcBrEntity* entity) {
  AcTopoRef* ref = referenceOf(entity);
  if (!ref) return TopologyKind::None;
  switch (ref->Kind()) {
    case CaeTopoRef::kVertex: return TopologyKind::Vertex;
    case CaeTopoRef::kEdge: return TopologyKind::Edge;
    case CaeTopoRef::kFace: return TopologyKind::Face;
    case CaeTopoRef::kBody: return TopologyKind::Body;
    default: return TopologyKind::None;
  }
}

// The caller must pass room for three doubles; on a cancelled pick it is left untouched.
bool AcCadInterface::PickPoint(double* point) {
  double picked[3] = {0.0, 0.0, 0.0};
  if (!acGetPoint(picked)) return false;
  for (int i = 0; i < 3; ++i) point[i] = picked[i];
  return true;
}

// A cylindrical face (1) passes this test and a non-cylindrical face (0) does not.
bool AcCadInterface::IsCylindricalFace(AcBrFace* face) { return cylindricalFace(face) != 0; }

// The mirror of IsCylindricalFace: 0 passes and 1 does not.
bool AcCadInterface::IsNonCylindricalFace(AcBrFace* face) { return cylindricalFace(face) != 1; }
