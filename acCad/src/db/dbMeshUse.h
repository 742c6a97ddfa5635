// The use of a mesh by another mesh's topology, kept in the drawing as an entity that draws
// nothing. It files only the host entity's own data: its key, its mesh and its flags are set again
// when it is made, and a use read from a file has none of them.
#pragma once

#include "arx/dbentity.h"
#include "db/dbStored.h"
#include "fea/AmgMesh.h"
#include "topo/acTopoUtil.h"

class AmiObjectKey;

class CaepMeshUse : public DbStoredClass<CaepMeshUse, AcDbEntity>, public AmgMeshUse, public AcTopoAttribObject {
 public:
  static constexpr char kStoredName[] = "CaepMeshUse";
  static constexpr char kStoredDxfName[] = "CAEPMESHUSE";

  CaepMeshUse() = default;
  // A use on the reference with no mesh; its key is the reference's own (null without one).
  explicit CaepMeshUse(CaeTopoRef* ref);
  // A use of `mesh` (an entity in the drawing, else no mesh) on the reference.
  CaepMeshUse(CaeTopoRef* ref, AmgMesh* mesh);

  // The engine's factory: a new use on the attribute's reference (none without an attribute), with
  // no mesh; the caller owns it until it is posted.
  AmgMeshUse* Create(CaeAttrib* user) override;

  // The mesh is kept by its entity's id, not filed.
  void SetMesh(AmgMesh* mesh) override;
  // The mesh's entity opened for write in the caller's transaction; null without a mesh or when
  // the mesh is erased.
  AmgMesh* Mesh() override;
  AcDbObjectId MeshId() const { return meshId_; }

  // Set when erasing its mesh took the use with it.
  void SetErasedWithMesh(bool mark) { erasedWithMesh_ = mark; }
  bool ErasedWithMesh() const { return erasedWithMesh_; }

  // The key of the topology the use sits on: its reference's own, not owned and not filed.
  AmiObjectKey* Key() const { return key_; }

  // ---- re-resolution (AcTopoAttribObject) ----
  AmiObjectKey* TopoKey() const override { return key_; }
  // Set while the use is erased because its topology went away; kept in memory only.
  bool TopologyLost() const override { return topologyLost_ != 0; }
  // Un-erases the use (open for write).
  void ReviveTopology() override;

  // Finds the reference of the held key again, takes that reference's own key (bound to this use)
  // and is listed on it; without a reference the use is marked erased. A null key is a consistency
  // check. An engine exception is printed ("TLX Exception") and leaves what was done before it.
  // Offered for a use whose key is known: no post-load pass calls it, as a use read from a file
  // holds none.
  void ResolveTopoRef();

  // ---- engine side ----
  // Erases the entity, as the engine's Erase of a use does.
  void Erase() override;
  // Its topology changed: a live use is marked for redrawing (it draws nothing of its own).
  void UponTopoRefModify() override;
  // Erases the entity, then records that its topology took it.
  void UponTopoRefErase() override;

  // ---- host side ----
  // Erasing and un-erasing clear the topology-lost flag and tell the key; un-erasing also clears
  // the mesh's mark (not in a replay).
  Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

 private:
  AmiObjectKey* key_ = nullptr;
  int topologyLost_ = 0;
  bool erasedWithMesh_ = false;
  AcDbObjectId meshId_;
};
