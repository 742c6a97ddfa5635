/*
 * Keeps one analysis sub-model in the drawing, tied to its mesh entity by id, and rebuilds what it
 * cannot file by id after a read. Erasing the sub-model erases its mesh and, through Cascade, the
 * owning model's jobs and result sets; Unerase brings back those it marked. Read stores the
 * material name and rows in storedMaterial_ and storedRows_ and checks the whole record before
 * changing any member. LoadMaterial must run afterwards: it sets the owner, restores the mesh and
 * element property, and turns the stored rows, or a library lookup through DbMaterialSource, into
 * the held material.
 */
#include "db/dbSubModel.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "amg/CaeArray.h"
#include "amg/CaeConfig.h"
#include "amg/CaeCoordSys.h"
#include "amg/CaeExcept.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTransform.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbentity.h"
#include "arx/dbsymtb.h"
#include "arx/dbtrans.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "db/dbControl.h"
#include "db/dbJob.h"
#include "db/dbMatLib.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "db/dbResultSet.h"
#include "fea/AmgMesh.h"
#include "mfc/win32_files.h"
#include "res/ResourceIds.h"
#include "util/acLayer.h"
#include "util/acString.h"

// ---- registration -----------------------------------------------------------------------------

namespace {

// The job or result set of a model that a sub-model's erase takes with it, and its mark.
void setErasedWithSubModel(AcDbObject* object, bool mark) {
  // Each cast matches at most one of the three classes; any other object is left unmarked.
  if (auto* job = CaepAnlDrvJobObj::cast(object)) job->SetErasedWithSubModel(mark);
  if (auto* job = CaepAnlConstrJobObj::cast(object)) job->SetErasedWithSubModel(mark);
  if (auto* set = CaepResultCaseObj::cast(object)) set->SetErasedWithSubModel(mark);
}

// Objects of other classes answer false, so Cascade's unerase leaves them erased.
bool erasedWithSubModel(AcDbObject* object) {
  if (auto* job = CaepAnlDrvJobObj::cast(object)) return job->ErasedWithSubModel();
  if (auto* job = CaepAnlConstrJobObj::cast(object)) return job->ErasedWithSubModel();
  if (auto* set = CaepResultCaseObj::cast(object)) return set->ErasedWithSubModel();
  return false;
}

// The values of a material row that are filed after its temperature; the shear modulus is derived.
constexpr int kFiledProps[] = {CaeMaterial::kDensity,   CaeMaterial::kModulus,     CaeMaterial::kPoisson,
                               CaeMaterial::kYield,     CaeMaterial::kUltimate,    CaeMaterial::kConductivity,
                               CaeMaterial::kExpansion, CaeMaterial::kSpecificHeat};

// Any kind but 1 or 2 becomes spherical; Read rejects kinds other than 0, 1, 2 and 4 and calls
// this only for a nonzero kind, so only 4 reaches the default.
CaeCoordSys* makeCoordSys(int kind, const CaeTransform& transform) {
  switch (kind) {
    case kDbCoordCartesian: return new CaeCoordSysCartesian(transform);
    case kDbCoordCylindric: return new CaeCoordSysCylindric(transform);
    default: return new CaeCoordSysSpheric(transform);
  }
}

}  // namespace

// ---- mesh -------------------------------------------------------------------------------------

AmgMesh* CaepAnlSubModelObj::Mesh() {
  // The entity is reached through dbOpenMember on meshId_, then cross-cast to its engine part; a
  // null open gives a null mesh.
  return dbCrossCast<AmgMesh>(dbOpenMember(database(), meshId_, AcDb::kForRead, true));
}

// The layer id is looked up before either branch, so a new entity and one already in the drawing
// end up on the same layer.
void CaepAnlSubModelObj::SetMesh(AmgMesh* mesh) {
  auto* entity = dynamic_cast<AcDbEntity*>(mesh);
  CAE_CHECK(entity != nullptr && database() != nullptr);
  AcDbObjectId id = entity->objectId();
  AcDbObjectId layer;
  acGetLayer(acCaeLayerName(kCaeLayerMesh), layer);
  // A null id means the entity is not in a drawing yet, so it is appended to model space and
  // closed again.
  if (id.isNull()) {
    AcDbBlockTable* blocks = nullptr;
    CAE_CHECK(database()->getBlockTable(blocks, AcDb::kForRead) == Acad::eOk);
    AcDbBlockTableRecord* modelSpace = nullptr;
    const Acad::ErrorStatus opened = blocks->getAt(ACDB_MODEL_SPACE, modelSpace, AcDb::kForWrite);
    // The block table is closed before the check, so a failed model-space open does not leave it
    // open.
    blocks->close();
    CAE_CHECK(opened == Acad::eOk);
    const Acad::ErrorStatus appended = modelSpace->appendAcDbEntity(id, entity);
    modelSpace->close();
    // appendAcDbEntity fills `id`; a null id after success would leave meshId_ naming nothing.
    CAE_CHECK(appended == Acad::eOk && !id.isNull());
    entity->setLayer(layer, true);
    CAE_CHECK(entity->close() == Acad::eOk);
  } else if (auto* open = AcDbEntity::cast(dbOpenMember(database(), id, AcDb::kForWrite))) {
    open->setLayer(layer, true);
  }
  // Write-enabled before the filed meshId_ changes, as SetMeshId, AssignElement and LoadMaterial
  // also do.
  dbWriteEnable(*this);
  meshId_ = id;
  SetMeshProps(mesh);
}

Acad::ErrorStatus CaepAnlSubModelObj::SetMeshId(AcDbObjectId id) {
  // A null id is rejected before the write-enable, so nothing is opened or changed.
  if (id.isNull()) return Acad::eInvalidInput;
  dbWriteEnable(*this);
  meshId_ = id;
  return Acad::eOk;
}

// Erased meshes, meshes that never open and meshes held open for write outside any transaction
// (an erase of the mesh itself under way) are not opened.
AcDbObject* CaepAnlSubModelObj::OpenMeshEntity(AcDb::OpenMode mode) {
  if (meshId_.isNull()) return nullptr;
  // getObject goes through the transaction manager, so the caller opens a transaction first, as
  // subErase and Unerase do with DbTransaction. Any status other than eOk and the three skipped
  // ones throws.
  AcDbTransactionManager* transactions = database()->transactionManager();
  AcDbObject* mesh = nullptr;
  const Acad::ErrorStatus status = transactions->getObject(mesh, meshId_, mode);
  if (status == Acad::eWasErased || status == Acad::ePermanentlyErased || status == Acad::eWasOpenForWrite)
    return nullptr;
  CAE_CHECK(status == Acad::eOk);
  return mesh;
}

CaepAnlModelObj* CaepAnlSubModelObj::FindOwnerModel() {
  AcDbDatabase* db = database();
  // A sub-model outside a drawing, or not yet given an id, has no owner to find.
  if (!db || objectId().isNull()) return nullptr;
  // Answers the model only when its SubModelIds list holds this object's id; an owner that does
  // not list it is not accepted.
  auto lists = [&](AcDbObjectId id) -> CaepAnlModelObj* {
    AcDbObject* object = nullptr;
    if (db->transactionManager()->getObject(object, id, AcDb::kForRead) != Acad::eOk) return nullptr;
    auto* model = CaepAnlModelObj::cast(object);
    if (!model) return nullptr;
    for (AcDbObjectId listed : model->SubModelIds())
      if (listed == objectId()) return model;
    return nullptr;
  };
  // The recorded owner is tried first; when it fails, every model the control knows is scanned.
  if (CaepAnlModelObj* owner = ownerId().isNull() ? nullptr : lists(ownerId())) return owner;
  if (CaepAnlControl* control = dbControlOf(db))
    for (AcDbObjectId id : control->Ids(DbStoredKind::AnlModel))
      if (CaepAnlModelObj* model = lists(id)) return model;
  return nullptr;
}

// ---- erase ------------------------------------------------------------------------------------

void CaepAnlSubModelObj::Cascade(bool erasing) {
  CaepAnlModelObj* owner = FindOwnerModel();
  if (!owner) return;
  // Job ids are walked first, then result-set ids.
  for (const std::vector<AcDbObjectId>* ids : {&owner->JobIds(), &owner->ResultSetIds()})
    for (AcDbObjectId id : *ids) {
      if (erasing) {
        AcDbObject* member = dbOpenLive(database(), id, AcDb::kForWrite);
        if (!member) continue;
        // Members are marked only when the mesh's erase took the sub-model; otherwise Unerase will
        // not bring them back.
        if (erasedWithMesh_) setErasedWithSubModel(member, true);
        member->erase();
      } else {
        // Erased members are opened too; only those erased and carrying the mark are unerased, so
        // a job erased on its own stays erased.
        AcDbObject* member = dbOpenMember(database(), id, AcDb::kForWrite, true);
        if (member && member->isErased() && erasedWithSubModel(member)) member->erase(false);
      }
    }
}

Acad::ErrorStatus CaepAnlSubModelObj::subErase(Adesk::Boolean erasing) {
  // The base erase runs first; its failure is returned before the mesh or members are touched.
  if (Acad::ErrorStatus status = Stored::subErase(erasing); status != Acad::eOk) return status;
  // An unerase does nothing here: Unerase restores the members.
  if (!erasing) return Acad::eOk;
  // Undo and redo replay the erasures of the mesh, jobs and result sets themselves.
  if (isUndoing()) return Acad::eOk;
  // The caller may hold this object open for write outside any transaction; the members still
  // reach it.
  const DbObjectInHand inHand(*this);
  try {
    DbTransaction transaction(database());
    AcDbObject* mesh = OpenMeshEntity();
    auto* marks = dynamic_cast<CaeActive*>(mesh);
    // A mesh already carrying the engine's erased mark is not erased again; a mesh that is not a
    // CaeActive is always erased.
    if (mesh && !(marks && marks->IsMarkedAsErased())) mesh->erase();
    if (!mesh || !dbMeshIsEngineCopy(mesh)) Cascade(true);
  } catch (const CaeExcept& error) {
    // Engine exceptions are printed and swallowed, so the sub-model's own erase still answers eOk.
    acutPrintf("\nTLX Exception: %s", error.String().Text());
  }
  return Acad::eOk;
}

CaepAnlSubModelObj* CaepAnlSubModelObj::Unerase() {
  const Acad::ErrorStatus status = erase(false);
  // eWasNotErased is accepted, so calling this on a live sub-model still restores the members.
  CAE_CHECK(status == Acad::eOk || status == Acad::eWasNotErased);
  {
    // The block scope ends the transaction before the flag is cleared.
    DbTransaction transaction(database());
    AcDbObject* mesh = OpenMeshEntity();
    if (!mesh || !dbMeshIsEngineCopy(mesh)) Cascade(false);
  }
  // Cleared so a later plain erase does not mark the members as taken with the sub-model.
  erasedWithMesh_ = false;
  return this;
}

// ---- element property and material ------------------------------------------------------------

double CaepAnlSubModelObj::PropValue() const {
  // The held property's thickness wins; propValue_ answers only while no property is held.
  return GetProp() ? GetProp()->GetPropValue(CaeElemProp::kThickness) : propValue_;
}

bool CaepAnlSubModelObj::ReconcileWrites(CaepAnlModelObj* model) const {
  // True when LoadMaterial would set the owner, when the pass would give a default name, or when
  // there is no description; otherwise only when the table lacks the description, since the
  // fallback then goes through AssignElement.
  if (ownerId() != model->objectId() || Name().IsEmpty() || !elemDesc_) return true;
  return !model->GetDescTab().Find(elemDesc_->order, elemDesc_->shape, elemDesc_->type, elemDesc_->subType);
}

void CaepAnlSubModelObj::AssignElement(const DbElemDesc& desc, double value) {
  dbWriteEnable(*this);
  RestoreElement(desc, value);
}

void CaepAnlSubModelObj::RestoreElement(const DbElemDesc& desc, double value) {
  // Each call builds a fresh property; the unique_ptr owns it until AssignProp takes it.
  auto prop = std::make_unique<CaeElemProp>();
  if (desc.type == CaeElemShell) prop->SetPropValue(CaeElemProp::kThickness, value);
  AssignProp(prop.release());
  elemDesc_ = desc;
  // Non-shell types store 0: a solid description with value 5 leaves propValue_ at 0.0.
  propValue_ = desc.type == CaeElemShell ? value : 0.0;
}

// storedMaterial_ answers only until LoadMaterial assigns a material.
CaeString CaepAnlSubModelObj::MaterialName() const { return GetMaterial() ? GetMaterial()->Name() : storedMaterial_; }

int CaepAnlSubModelObj::CoordSysKind(const CaeCoordSys* system) {
  // Answers the filed kinds 0, 1, 2 and 4; a system of any other class raises a general error.
  if (!system) return kDbCoordNone;
  if (dynamic_cast<const CaeCoordSysCartesian*>(system)) return kDbCoordCartesian;
  if (dynamic_cast<const CaeCoordSysCylindric*>(system)) return kDbCoordCylindric;
  if (dynamic_cast<const CaeCoordSysSpheric*>(system)) return kDbCoordSpheric;
  CAE_GENERAL_ERROR();
}

// ---- the post-load material lookup ------------------------------------------------------------

DbMaterialSource::DbMaterialSource() : cad_(CadInterface::GetCurrent()) { CAE_CHECK(cad_ != nullptr); }

// Called even when the library was never opened, with library_ still null.
DbMaterialSource::~DbMaterialSource() { cad_->DeleteObject(library_); }

MaterialLibrary* DbMaterialSource::Library() {
  // The separate flag stops a failed open, which leaves library_ null, from being retried.
  if (!libraryOpened_) {
    libraryOpened_ = true;
    CaeString location;
    cad_->MaterialLibraryLocation(location);
    library_ = cad_->OpenMaterialLibrary(location);
  }
  return library_;
}

AcMatLibrary* DbMaterialSource::ModellerFile() {
  if (!modellerOpened_) {
    modellerOpened_ = true;
    CaeString root;
    // The file is loaded only when _access with mode 0 finds it exists; otherwise modeller_ stays
    // null for the source's life.
    CaeConfig::GetValue(1, "Root Directory", root);
    const CaeString path = root + "\\MDT\\zq_fea.mat";
    if (_access(path.c_str(), 0) == 0) modeller_ = std::make_unique<AcMatLibrary>(path);
  }
  return modeller_.get();
}

// The document library is searched first; the modeller file only when that fails. The pointer
// answered for a modeller hit is the modeller's, not the stored copy.
const CaeMaterial* DbMaterialSource::Held(const CaeString& name) {
  const CaeMaterial* held = nullptr;
  if (MaterialLibrary* library = Library()) held = library->Find(name);
  if (!held) {
    AcMatLibrary* modeller = ModellerFile();
    held = modeller ? modeller->Find(name) : nullptr;
    if (held)
      if (MaterialLibrary* library = Library()) library->Store(new CaeMaterial(*held));
  }
  return held;
}

std::unique_ptr<CaeMaterial> DbMaterialSource::Find(const CaeString& name) {
  const CaeMaterial* held = Held(name);
  // A copy, so the caller's material does not depend on either library.
  return held ? std::make_unique<CaeMaterial>(*held) : nullptr;
}

void CaepAnlSubModelObj::LoadMaterial(CaepAnlModelObj* model) {
  // A source for this call alone: its libraries are let go when the call ends.
  DbMaterialSource source;
  LoadMaterial(model, source);
}

AcDbObject* CaepAnlSubModelObj::LoadMaterial(CaepAnlModelObj* model, DbMaterialSource& source) {
  AcDbObject* mesh = nullptr;
  try {
    // A null model or a null mesh id throws here and ends in the catch below, answering null.
    CAE_CHECK(model != nullptr && !meshId_.isNull());
    if (ownerId() != model->objectId()) {
      dbWriteEnable(*this);
      CAE_CHECK(setOwnerId(model->objectId()) == Acad::eOk);
    }
    const AnlElemDescTable& table = model->GetDescTab();
    const AnlElemDesc* found = nullptr;
    if (elemDesc_) found = table.Find(elemDesc_->order, elemDesc_->shape, elemDesc_->type, elemDesc_->subType);
    // Shell only when the table holds the description; an unknown shell description passes no
    // thickness.
    const bool shell = found && elemDesc_->type == CaeElemShell;
    // The mesh is opened for write only when its restore or the shell thickness changes what it
    // files: a write-open keeps a copy of the mesh for undo and for a transaction abort.
    AcDbObject* opened = OpenMeshEntity(AcDb::kForRead);
    // If the write reopen fails on an erased or write-held mesh, `opened` becomes null and no
    // restore runs.
    if (opened && dbMeshRestoreWrites(opened, shell ? std::optional<double>(propValue_) : std::nullopt))
      opened = OpenMeshEntity(AcDb::kForWrite);
    if (opened) {
      dbRestoreEngineMesh(opened);
      if (auto* marks = dbCrossCast<CaeActive>(opened)) marks->MarkAsNotCurrent();
      mesh = opened;
    }

    // A found description is restored without a write-enable. Otherwise a fallback from the table
    // is assigned with a write-enable; when the table has neither, the element is left as it was.
    if (found) {
      RestoreElement(*elemDesc_, propValue_);
      if (shell && mesh) dbRestoreShellMesh(mesh, propValue_);
      // A deferred shell mesh holds no elements that would tell: the conditions' sheets ask.
      if (shell) SetMeshIsShell(1);
    } else if (const AnlElemDesc* fallback = table.Find(CaeElemQuadratic, CaeShapeTri, 0)) {
      AssignElement(DbElemDesc{fallback->order, fallback->shape, fallback->type, fallback->pElement}, 0.0);
    }

    // A material is already held when the sub-model was made in this session or re-read under
    // the same name: it stays (the libraries may not even have it).
    if (GetMaterial()) return mesh;
    // Rows filed with the record win over any library; they are reset once used, so a second pass
    // cannot reuse them.
    if (storedRows_) {
      AssignMaterial(new CaeMaterial(std::move(*storedRows_)));
      storedRows_.reset();
      return mesh;
    }
    const CaeString name = storedMaterial_;
    std::unique_ptr<CaeMaterial> material = source.Find(name);
    if (material) {
      AssignMaterial(material.release());
    } else {
      // An empty material of the name keeps the name filed, and a task-modal message box reports
      // the missing material.
      AssignMaterial(new CaeMaterial(name));
      CaeString text;
      acLoadString(IDS_MATERIAL_NOT_FOUND, text);
      CadMessageBox(nullptr, CaeString::Format(text.Text(), name.Text()).Text(), MB_OK | MB_TASKMODAL);
    }
  } catch (const CaeExcept& error) {
    acutPrintf("\nTLX Exception: %s", error.String().Text());
    // Null even when the mesh was already restored: the material may not have been assigned.
    mesh = nullptr;
  }
  return mesh;
}

bool CaepAnlSubModelObj::RemoveIfMeshLost(AcDbObjectId id) {
  AcDbObject* object = nullptr;
  // Opened with erased objects included, so an erased sub-model is checked too.
  if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) return false;
  const auto* sub = dbCrossCast<CaepAnlSubModelObj>(object);
  const bool lost = sub && !dbNamesA<AmgMesh>(sub->MeshId());
  // The label is built while the object is still open.
  const std::string label = lost ? dbObjectLabel(object, kStoredName) : std::string();
  object->close();
  // An object still read-enabled after this close is open elsewhere and is left.
  if (!lost || object->isReadEnabled()) return false;
  // Saved, it would file a mesh id naming nothing, which the next open refuses: it goes now, as
  // the read would have taken it, and the first save writes what the second would.
  acutPrintf("\n%s: the sub-model has no mesh.", label.c_str());
  delete object;
  return true;
}

bool CaepAnlSubModelObj::RelistWithOwner(AcDbObjectId id) {
  // Opened and closed at once, not kept open in the transaction: the pass may yet remove it.
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return false;
  const auto* sub = dbCrossCast<CaepAnlSubModelObj>(object);
  const AcDbObjectId owner = sub ? sub->ownerId() : AcDbObjectId();
  const std::string label = sub ? dbObjectLabel(object, kStoredName) : std::string();
  object->close();
  // A sub-model with no recorded owner, or an object that is no sub-model, is not relisted.
  if (owner.isNull()) return false;
  auto* model = dbCrossCast<CaepAnlModelObj>(dbOpenLive(id.database(), owner, AcDb::kForRead));
  if (!model) return false;
  const std::vector<AcDbObjectId>& listed = model->SubModelIds();
  // A sub-model already listed answers false, so running the pass again changes nothing.
  if (std::find(listed.begin(), listed.end(), id) != listed.end()) return false;
  model->RelistSubModel(id);
  acutPrintf("\n%s: its model %s did not list it; it is listed there again.", label.c_str(),
             dbObjectLabel(model, CaepAnlModelObj::kStoredName).c_str());
  return true;
}

// ---- filing -----------------------------------------------------------------------------------

void CaepAnlSubModelObj::File(DbFields& fields) const {
  // Always filed at the current version, 631, so Read's older branches serve only older records.
  Adesk::UInt16 version = kDbSubModelRowsVersion;
  fields.UInt16(version);
  CaeString name = Name();
  auto id = static_cast<Adesk::Int32>(Id());
  CaeString material = MaterialName();
  CaeString location;
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->MaterialLibraryLocation(location);
  // The name is filed only with a library location and a nonempty name; flag 0 also stops
  // FileHeldRows from writing rows.
  Adesk::Int16 materialFlag = !location.IsEmpty() && !material.IsEmpty() ? 1 : 0;
  AcDbObjectId mesh = meshId_;
  // A null mesh is refused here, just as Read refuses to read one.
  CAE_CHECK(!mesh.isNull());
  fields.String(name);
  fields.Int32(id);
  fields.Int16(materialFlag);
  if (materialFlag) fields.String(material);
  fields.Id(mesh, DbFields::Ref::HardPointer);
  std::optional<DbElemDesc> desc = elemDesc_;
  // A held property without a description files the default one (quadratic, triangle, solid, 0),
  // so the property is not lost; no thickness follows it.
  if (!desc && GetProp()) desc = DbElemDesc{};
  Adesk::Int16 propFlag = desc ? 1 : 0;
  fields.Int16(propFlag);
  if (desc) {
    auto shape = static_cast<Adesk::Int16>(desc->shape), order = static_cast<Adesk::Int16>(desc->order),
         type = static_cast<Adesk::Int16>(desc->type), subType = static_cast<Adesk::Int16>(desc->subType);
    fields.Int16(shape);
    fields.Int16(order);
    fields.Int16(type);
    fields.Int16(subType);
    double value = PropValue();
    // Thickness only for shells, matching the Read branch that reads it.
    if (desc->type == CaeElemShell) fields.Double(value);
  }
  auto kind = static_cast<Adesk::Int16>(CoordSysKind(GetCoordSys()));
  fields.Int16(kind);
  if (kind != kDbCoordNone) {
    double values[16];
    // Sixteen doubles, read back in the same order.
    GetCoordSys()->GetTransform().ToArray(values);
    for (double& value : values) fields.Double(value);
  }
  FileHeldRows(fields, materialFlag != 0);
}

void CaepAnlSubModelObj::Read(DbFields& fields) {
  // Made only for a message: most records are read without one.
  auto label = [this] { return dbObjectLabel(this, kStoredName); };
  Adesk::UInt16 version = 0;
  fields.UInt16(version);
  CaeString name;
  // Version gates: 310 adds the name, above 200 the property and system, above 600 the transform,
  // 631 the rows. A version 500 record of kind 1 reads no transform and gets a default
  // CaeTransform's values.
  if (version >= 310) fields.String(name);
  Adesk::Int32 id = 0;
  fields.Int32(id);
  Adesk::Int16 materialFlag = 0;
  fields.Int16(materialFlag);
  CaeString material;
  if (materialFlag) fields.String(material);
  AcDbObjectId mesh;
  fields.Id(mesh, DbFields::Ref::HardPointer);
  if (mesh.isNull()) {
    acutPrintf("\n%s: the sub-model has no mesh.", label().c_str());
    CAE_GENERAL_ERROR();
  }
  std::optional<DbElemDesc> desc;
  double value = 0.0;
  Adesk::Int16 kind = kDbCoordNone;
  double transform[16] = {};
  if (version > 200) {
    Adesk::Int16 propFlag = 0;
    fields.Int16(propFlag);
    if (propFlag) {
      Adesk::Int16 shape = 0, order = 0, type = 0, subType = 0;
      fields.Int16(shape);
      fields.Int16(order);
      fields.Int16(type);
      fields.Int16(subType);
      // Every check comes before any member is set, so a rejected record leaves the object
      // unchanged.
      if (order < CaeElemLinear || order > CaeElemQuadratic || shape < CaeShapeTri || shape > CaeShapeQuad ||
          type < CaeElemSolid || type > CaeElemShell || subType < 0 || subType > 1) {
        acutPrintf("\n%s: element %d %d %d %d is not one the engine knows.", label().c_str(), order, shape, type,
                   subType);
        CAE_GENERAL_ERROR();
      }
      desc = DbElemDesc{order, shape, type, subType};
      if (type == CaeElemShell) fields.Double(value);
    }
    fields.Int16(kind);
    if (kind != kDbCoordNone && kind != kDbCoordCartesian && kind != kDbCoordCylindric && kind != kDbCoordSpheric) {
      acutPrintf("\n%s: coordinate-system kind %d is not 0, 1, 2 or 4.", label().c_str(), kind);
      CAE_GENERAL_ERROR();
    }
    if (version > 600 && kind != kDbCoordNone)
      for (double& entry : transform) fields.Double(entry);
    else if (kind != kDbCoordNone)
      CaeTransform().ToArray(transform);
  }
  std::optional<CaeMaterial> rows;
  if (version >= kDbSubModelRowsVersion) rows = ReadHeldRows(fields, material);

  if (version >= 310) Name(name);
  Id(id);
  storedMaterial_ = material;
  // A material held under another name is not the one read; the post-load lookup finds it.
  if (GetMaterial() && GetMaterial()->Name() != material) {
    delete GetMaterial();
    AssignMaterial(nullptr);
  }
  // Rows read replace those of the material held (undo of an edit in place); a sub-model holding
  // none keeps them for the post-load pass.
  if (rows && GetMaterial()) *GetMaterial() = *rows;
  storedRows_ = GetMaterial() ? std::nullopt : std::move(rows);
  meshId_ = mesh;
  // Only records read from a file are noted with the control; other fillers skip it.
  if (CaepAnlControl* control = fields.FromFile() ? dbControlOf(database()) : nullptr)
    control->NoteRecordRead(objectId());
  if (version > 200) {
    elemDesc_ = desc;
    propValue_ = value;
    // The thickness read is also pushed into a held shell property, which PropValue reads first.
    if (GetProp() && desc && desc->type == CaeElemShell) GetProp()->SetPropValue(CaeElemProp::kThickness, value);
    // Kind none clears the system; otherwise a new one is built from the sixteen values.
    AssignCoordSys(kind == kDbCoordNone ? nullptr : makeCoordSys(kind, CaeTransform::FromArray(transform)));
  }
}

void CaepAnlSubModelObj::AboutToChange() {
  // A sub-model not yet in a drawing needs no write-enable.
  if (database()) dbWriteEnable(*this);
}

void CaepAnlSubModelObj::FileHeldRows(DbFields& fields, bool named) const {
  // Rows read and not yet given to a material (no post-load pass reached this sub-model: its model
  // was not read) are written back as read.
  const CaeMaterial* material = GetMaterial() ? GetMaterial() : (storedRows_ ? &*storedRows_ : nullptr);
  // Without the name filed the rows could not be matched to their material when read.
  Adesk::Int16 flag = named && material && material->NumProp() > 0 ? 1 : 0;
  fields.Int16(flag);
  if (!flag) return;
  CaeArray<double> temperatures;
  material->GetTemps(temperatures);
  // The count of temperatures, then per temperature the temperature and eight values in
  // kFiledProps order; two temperatures file a count and eighteen doubles.
  auto count = static_cast<Adesk::Int32>(temperatures.Count());
  fields.Count(count);
  for (int t = 0; t < temperatures.Count(); ++t) {
    double temperature = temperatures[t];
    double v[CaeMaterial::kPropCount] = {};
    material->GetProp(temperature, v);
    fields.Double(temperature);
    for (int prop : kFiledProps) fields.Double(v[prop]);
  }
}

std::optional<CaeMaterial> CaepAnlSubModelObj::ReadHeldRows(DbFields& fields, const CaeString& name) {
  Adesk::Int16 flag = 0;
  fields.Int16(flag);
  // Flag 0 answers nothing, and the caller keeps no rows.
  if (!flag) return std::nullopt;
  Adesk::Int32 count = 0;
  fields.Count(count);
  // The rows take the material name read; older or unnamed records give none here.
  CaeMaterial rows(name);
  for (Adesk::Int32 t = 0; t < count; ++t) {
    double temperature = 0.0;
    double v[CaeMaterial::kPropCount] = {};
    fields.Double(temperature);
    for (int prop : kFiledProps) fields.Double(v[prop]);
    rows.AddProp(temperature, v[CaeMaterial::kDensity], v[CaeMaterial::kModulus], v[CaeMaterial::kPoisson],
                 v[CaeMaterial::kYield], v[CaeMaterial::kUltimate], v[CaeMaterial::kConductivity],
                 v[CaeMaterial::kExpansion], v[CaeMaterial::kSpecificHeat]);
  }
  return rows;
}
