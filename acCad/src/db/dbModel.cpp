#include "db/dbModel.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "CadInterface/AcCadDocControl.h"
#include "amg/CaeExcept.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbentity.h"
#include "arx/dbsymtb.h"
#include "arx/dbtrans.h"
#include "cadInterface/UIDefaultNames.h"
#include "db/dbCon.h"
#include "db/dbControl.h"
#include "db/dbJob.h"
#include "db/dbOpen.h"
#include "db/dbResultSet.h"
#include "db/dbSubModel.h"
#include "fea/AmgMesh.h"
#include "fea/AnlMateRel.h"
#include "res/ResourceIds.h"
#include "util/acLayer.h"
#include "util/acString.h"

// ---- opening members --------------------------------------------------------------------------

// ---- registration -----------------------------------------------------------------------------

namespace {

// The engine model's own default, kept by drawings filed before the tolerance was.
double defaultMateTolerance() {
  static const double tolerance = AnlModel().GetMateRelTolerance();
  return tolerance;
}

// The model's name, kept by the engine; an empty one read from a drawing is replaced.
CaeString defaultModelName(AcDbDatabase* database, const CaepAnlModelObj* self) {
  CaeString base;
  std::vector<CaeString> taken;
  if (CaepAnlControl* control = dbControlOf(database)) {
    base = control->Name();
    for (AcDbObjectId id : control->Ids(DbStoredKind::AnlModel)) {
      CaepAnlModelObj* other = nullptr;
      if (id == self->objectId() || acdbOpenObject(other, id, AcDb::kForRead) != Acad::eOk) continue;
      taken.push_back(other->Name());
      other->close();
    }
  }
  return UIDefaultNameAvoiding(base, UIDefaultNameKind::SimModel, taken);
}

// Model records file the mating tolerance from this version on.
constexpr Adesk::UInt16 kMateToleranceVersion = 630;

// What the member lists must name: what the model's walks cast their members to.
constexpr auto kNamesSubModel = dbNamesA<CaepAnlSubModelObj>;
constexpr auto kNamesResultSet = dbNamesA<FerResultSet>;
constexpr auto kNamesJob = dbNamesA<AnlJob>;
constexpr auto kNamesConstraint = dbNamesA<AmgConstraint>;
constexpr auto kNamesPair = dbNamesA<AnlMateRelPair>;

}  // namespace

CaepAnlModelObj::CaepAnlModelObj() : AnlModel(CaeString(), AnlStress) {}

// CaeName is a virtual base: the most-derived class names the object.
CaepAnlModelObj::CaepAnlModelObj(const CaeString& name, AnlType type) : AnlModel(name, type) { Name(name); }

CaepAnlModelObj::~CaepAnlModelObj() = default;

// ---- members ----------------------------------------------------------------------------------

template <class T>
T* CaepAnlModelObj::Member(const std::vector<AcDbObjectId>& ids, int index, bool openErased) {
  CAE_CHECK(index >= 0 && index < static_cast<int>(ids.size()));
  AcDbObject* object = dbOpenMember(database(), ids[static_cast<std::size_t>(index)], AcDb::kForRead, openErased);
  return dbCrossCast<T>(object);
}

template <class T>
T* CaepAnlModelObj::LiveMember(const std::vector<AcDbObjectId>& ids, int index) {
  int live = 0;
  for (AcDbObjectId id : ids)
    if (auto* member = dbCrossCast<T>(dbOpenLive(database(), id, AcDb::kForRead))) {
      if (live == index) return member;
      ++live;
    }
  return nullptr;
}

template <class T>
int CaepAnlModelObj::CountMarked(const std::vector<AcDbObjectId>& ids) {
  int live = 0;
  for (AcDbObjectId id : ids)
    if (dbCrossCast<T>(dbOpenLive(database(), id, AcDb::kForRead))) ++live;
  return live;
}

AcDbObjectId CaepAnlModelObj::Append(std::vector<AcDbObjectId>& ids, AcDbObject* object) {
  CAE_CHECK(object != nullptr && database() != nullptr);
  AcDbObjectId id = object->objectId();
  if (id.isNull()) {
    CAE_CHECK(database()->addAcDbObject(id, object) == Acad::eOk && !id.isNull());
    CAE_CHECK(object->close() == Acad::eOk);
  }
  dbWriteEnable(*this);
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  return id;
}

void CaepAnlModelObj::AboutToChange() {
  if (database()) dbWriteEnable(*this);
}

AnlJob* CaepAnlModelObj::NewJob() {
  const AcDbObjectId id = Append(jobIds_, new CaepAnlDrvJobObj());
  return dynamic_cast<AnlJob*>(dbOpenMember(database(), id, AcDb::kForWrite));
}

void CaepAnlModelObj::AddJob(AnlJob* job) {
  auto* object = dynamic_cast<AcDbObject*>(job);
  CAE_CHECK(object != nullptr);
  Append(jobIds_, object);
}

void CaepAnlModelObj::DeleteJob(AnlJob* job) {
  auto* object = dynamic_cast<AcDbObject*>(job);
  CAE_CHECK(object != nullptr);
  DbTransaction transaction(database());
  if (AcDbObject* open = dbOpenMember(database(), object->objectId(), AcDb::kForWrite)) open->erase();
}

AnlJob* CaepAnlModelObj::GetJob(int index) { return Member<AnlJob>(jobIds_, index, true); }

AnlJob* CaepAnlModelObj::FindJobByDeck(const CaeString& deckName) {
  for (AcDbObjectId id : jobIds_)
    if (auto* job = dynamic_cast<AnlJob*>(dbOpenLive(database(), id, AcDb::kForRead)))
      if (job->DeckName() == deckName) return job;
  return nullptr;
}

FerResultSet* CaepAnlModelObj::NewResultSet(const CaeString& name) {
  auto* set = new CaepResultCaseObj();
  set->Create(name);
  const AcDbObjectId id = Append(resultSetIds_, set);
  return dynamic_cast<FerResultSet*>(dbOpenMember(database(), id, AcDb::kForWrite));
}

void CaepAnlModelObj::AddResultSet(FerResultSet* resultSet) {
  auto* object = dynamic_cast<AcDbObject*>(resultSet);
  CAE_CHECK(object != nullptr);
  Append(resultSetIds_, object);
}

int CaepAnlModelObj::DeleteResultSet(const CaeString& name) {
  DbTransaction transaction(database());
  for (AcDbObjectId id : resultSetIds_) {
    AcDbObject* object = dbOpenLive(database(), id, AcDb::kForWrite);
    auto* set = dynamic_cast<FerResultSet*>(object);
    if (!set || !(set->Name() == name)) continue;
    set->MarkAsErased();
    object->erase();
    return 1;
  }
  return 0;
}

FerResultSet* CaepAnlModelObj::GetResultSet(int index) { return Member<FerResultSet>(resultSetIds_, index, true); }

FerResultSet* CaepAnlModelObj::FindResultSet(const CaeString& name) {
  for (AcDbObjectId id : resultSetIds_)
    if (auto* set = dynamic_cast<FerResultSet*>(dbOpenLive(database(), id, AcDb::kForRead)))
      if (set->Name() == name) return set;
  return nullptr;
}

AmgMesh* CaepAnlModelObj::NewMesh(CaeTopoRef* body) {
  AmgMesh* mesh = dbNewMeshEntity(body);
  CAE_CHECK(mesh != nullptr);
  NewSubModelFor(mesh);
  return mesh;
}

AnlSubModel* CaepAnlModelObj::NewSubModelForBody(CaeTopoRef* body) {
  AmgMesh* mesh = dbNewMeshEntity(body);
  CAE_CHECK(mesh != nullptr);
  return NewSubModelFor(mesh);
}

AnlSubModel* CaepAnlModelObj::NewSubModel() { return NewSubModelForBody(nullptr); }

AnlSubModel* CaepAnlModelObj::NewSubModelFor(AmgMesh* mesh) {
  CAE_CHECK(database() != nullptr && !objectId().isNull());
  auto* sub = new CaepAnlSubModelObj();
  AcDbObjectId id;
  if (database()->addAcDbObject(id, sub) != Acad::eOk || id.isNull()) {
    delete sub;
    CAE_GENERAL_ERROR();
  }
  CAE_CHECK(sub->setOwnerId(objectId()) == Acad::eOk);
  CAE_CHECK(sub->close() == Acad::eOk);
  Append(subModelIds_, sub);
  sub = CaepAnlSubModelObj::cast(dbOpenMember(database(), id, AcDb::kForWrite));
  CAE_CHECK(sub != nullptr);
  CaeString stem;
  acLoadString(IDS_SUBMODEL_NAME, stem);
  // One form with the mesh sheet's and the post-load pass's names: "SubModel1".
  sub->Name(CaeString::Format("%s%d", stem.Text(), NumSubModels()));
  if (mesh) sub->SetMesh(mesh);
  sub->Id(AnlSubModel::NextSubModelId());
  return sub;
}

void CaepAnlModelObj::DeleteSubModel(AnlSubModel* subModel) {
  auto* object = dynamic_cast<AcDbObject*>(subModel);
  CAE_CHECK(object != nullptr);
  DbTransaction transaction(database());
  AcDbObject* open = dbOpenMember(database(), object->objectId(), AcDb::kForWrite);
  if (!open) return;
  subModel->MarkAsErased();
  open->erase();
}

AnlSubModel* CaepAnlModelObj::GetSubModel(int index) { return Member<AnlSubModel>(subModelIds_, index, true); }

void CaepAnlModelObj::ForgetErasedSubModels(int position) {
  if (position < 0 || position >= NumSubModels()) return;
  DbTransaction transaction(database());
  std::vector<AcDbObjectId> kept(subModelIds_.begin(), subModelIds_.begin() + position);
  for (auto id = subModelIds_.begin() + position; id != subModelIds_.end(); ++id)
    if (dbOpenLive(database(), *id, AcDb::kForRead)) kept.push_back(*id);
  if (kept.size() == subModelIds_.size()) return;
  dbWriteEnable(*this);
  subModelIds_ = std::move(kept);
}

void CaepAnlModelObj::EraseSubModel(AnlSubModel* subModel) {
  auto* object = dynamic_cast<AcDbObject*>(subModel);
  CAE_CHECK(object != nullptr);
  if (subModel->IsMarkedAsErased()) return;
  DbTransaction transaction(database());
  if (AcDbObject* open = dbOpenMember(database(), object->objectId(), AcDb::kForWrite)) open->erase();
  subModel->MarkAsErased();
}

void CaepAnlModelObj::RelistSubModel(AcDbObjectId id) {
  dbWriteEnable(*this);
  if (std::find(subModelIds_.begin(), subModelIds_.end(), id) == subModelIds_.end()) subModelIds_.push_back(id);
  if (std::find(relistedSubModelIds_.begin(), relistedSubModelIds_.end(), id) == relistedSubModelIds_.end())
    relistedSubModelIds_.push_back(id);
}

int CaepAnlModelObj::NumLiveSubModels() { return CountMarked<AnlSubModel>(subModelIds_); }

void CaepAnlModelObj::AddConstraint(AmgConstraint* constraint) {
  auto* entity = dynamic_cast<AcDbEntity*>(constraint);
  CAE_CHECK(entity != nullptr && database() != nullptr);
  AcDbObjectId id = entity->objectId();
  if (id.isNull()) {
    AcDbBlockTable* blocks = nullptr;
    CAE_CHECK(database()->getBlockTable(blocks, AcDb::kForRead) == Acad::eOk);
    AcDbBlockTableRecord* modelSpace = nullptr;
    const Acad::ErrorStatus opened = blocks->getAt(ACDB_MODEL_SPACE, modelSpace, AcDb::kForWrite);
    blocks->close();
    CAE_CHECK(opened == Acad::eOk);
    const Acad::ErrorStatus appended = modelSpace->appendAcDbEntity(id, entity);
    modelSpace->close();
    CAE_CHECK(appended == Acad::eOk && !id.isNull());
    AcDbObjectId layer;
    acGetLayer(acCaeLayerName(kCaeLayerMesh), layer);
    entity->setLayer(layer, true);
    CAE_CHECK(entity->close() == Acad::eOk);
  }
  dbWriteEnable(*this);
  if (std::find(constraintIds_.begin(), constraintIds_.end(), id) == constraintIds_.end()) constraintIds_.push_back(id);
}

void CaepAnlModelObj::DeleteConstraint(AmgConstraint* constraint) {
  auto* entity = dynamic_cast<AcDbObject*>(constraint);
  CAE_CHECK(entity != nullptr);
  DbTransaction transaction(database());
  if (AcDbObject* open = dbOpenMember(database(), entity->objectId(), AcDb::kForWrite)) open->erase();
}

int CaepAnlModelObj::NumLiveConstraints() { return CountMarked<AmgConstraint>(constraintIds_); }

AmgConstraint* CaepAnlModelObj::GetConstraint(int index) { return Member<AmgConstraint>(constraintIds_, index, true); }

void CaepAnlModelObj::AddMateRelPair(AnlMateRelPair* pair) {
  auto* object = dynamic_cast<AcDbObject*>(pair);
  CAE_CHECK(object != nullptr && database() != nullptr);
  AcDbObjectId id = object->objectId();
  if (id.isNull()) {
    CAE_CHECK(database()->addAcDbObject(id, object) == Acad::eOk && !id.isNull());
    CAE_CHECK(object->setOwnerId(objectId()) == Acad::eOk);
    CAE_CHECK(object->close() == Acad::eOk);
  }
  dbWriteEnable(*this);
  if (std::find(pairIds_.begin(), pairIds_.end(), id) == pairIds_.end()) pairIds_.push_back(id);
  dbAttachPairToEntities(pair);
}

void CaepAnlModelObj::DeleteMateRelPair(AnlMateRelPair* pair) {
  auto* object = dynamic_cast<AcDbObject*>(pair);
  CAE_CHECK(object != nullptr);
  DbTransaction transaction(database());
  AttMateRel* first = nullptr;
  AttMateRel* second = nullptr;
  pair->GetMateRels(first, second);
  for (AttMateRel* relation : {first, second})
    if (auto* entity = dynamic_cast<AcDbObject*>(relation)) {
      relation->MarkAsErased();
      if (AcDbObject* open = dbOpenMember(database(), entity->objectId(), AcDb::kForWrite)) open->erase();
    }
  pair->MarkAsErased();
  if (AcDbObject* open = dbOpenMember(database(), object->objectId(), AcDb::kForWrite)) open->erase();
}

int CaepAnlModelObj::NumLiveMateRelPairs() { return CountMarked<AnlMateRelPair>(pairIds_); }

// Range-tested like GetSubModel: the engine never asks past the count it was given.
AnlMateRelPair* CaepAnlModelObj::GetMateRelPair(int index) { return Member<AnlMateRelPair>(pairIds_, index, true); }

AnlMateRelPair* CaepAnlModelObj::FirstLiveMateRelPair() {
  pairCursor_ = 0;
  return NextLiveMateRelPair();
}

AnlMateRelPair* CaepAnlModelObj::NextLiveMateRelPair() {
  while (pairCursor_ < pairIds_.size()) {
    auto* pair = dynamic_cast<AnlMateRelPair*>(dbOpenLive(database(), pairIds_[pairCursor_++], AcDb::kForRead));
    if (pair) return pair;
  }
  return nullptr;
}

int CaepAnlModelObj::CountLiveJobs(int mode) {
  if (mode == 0) return CountMarked<AnlJob>(jobIds_);
  int live = 0;
  for (int i = 0; i < NumJobs(); ++i)
    if (AnlJob* job = GetJob(i); job && !job->IsMarkedAsErased()) ++live;
  return live;
}

int CaepAnlModelObj::CountLiveResultSets(int mode) {
  if (mode == 0) return CountMarked<FerResultSet>(resultSetIds_);
  int live = 0;
  for (int i = 0; i < NumResultSets(); ++i)
    if (FerResultSet* set = GetResultSet(i); set && !set->IsMarkedAsErased()) ++live;
  return live;
}

AnlSubModel* CaepAnlModelObj::LiveSubModel(int index) {
  CAE_CHECK(index >= 0 && index < NumLiveSubModels());
  return LiveMember<AnlSubModel>(subModelIds_, index);
}

AmgConstraint* CaepAnlModelObj::LiveConstraint(int index) {
  CAE_CHECK(index >= 0 && index < NumLiveConstraints());
  return LiveMember<AmgConstraint>(constraintIds_, index);
}

AnlJob* CaepAnlModelObj::LiveJob(int index) {
  CAE_CHECK(index >= 0 && index < CountLiveJobs(0));
  return LiveMember<AnlJob>(jobIds_, index);
}

FerResultSet* CaepAnlModelObj::LiveResultSet(int index) {
  CAE_CHECK(index >= 0 && index < CountLiveResultSets(0));
  return LiveMember<FerResultSet>(resultSetIds_, index);
}

void CaepAnlModelObj::MarkGraphicsModified() {
  DbTransaction transaction(database());
  for (AcDbObjectId id : subModelIds_)
    if (auto* sub = CaepAnlSubModelObj::cast(dbOpenLive(database(), id, AcDb::kForWrite)))
      if (auto* mesh = AcDbEntity::cast(dbOpenMember(database(), sub->MeshId(), AcDb::kForWrite)))
        mesh->recordGraphicsModified(true);
  for (AcDbObjectId id : constraintIds_)
    if (auto* entity = AcDbEntity::cast(dbOpenLive(database(), id, AcDb::kForWrite)))
      entity->recordGraphicsModified(true);
  for (AcDbObjectId id : pairIds_) {
    auto* pair = dynamic_cast<AnlMateRelPair*>(dbOpenLive(database(), id, AcDb::kForWrite));
    if (!pair) continue;
    AttMateRel* first = nullptr;
    AttMateRel* second = nullptr;
    pair->GetMateRels(first, second);
    for (AttMateRel* relation : {first, second})
      if (auto* entity = dynamic_cast<AcDbEntity*>(relation))
        if (AcDbObject* open = dbOpenLive(database(), entity->objectId(), AcDb::kForWrite))
          AcDbEntity::cast(open)->recordGraphicsModified(true);
  }
}

void CaepAnlModelObj::DropIdsNamingNoObject() {
  // A member whose record the open skipped, or a sub-model whose mesh's record it skipped: saved as
  // it is, the next open would drop it, so it goes now and the first save writes what the second
  // would. Erased members still name their object.
  for (AcDbObjectId id : subModelIds_) CaepAnlSubModelObj::RemoveIfMeshLost(id);
  // So is a member kept as a proxy (its class not loaded) or read as another class: opened, it
  // would be a consistency check.
  dbDropUnusableIds(*this, dbObjectLabel(this, kStoredName), "member",
                    {{&subModelIds_, kNamesSubModel, "sub-model"},
                     {&resultSetIds_, kNamesResultSet, "result set"},
                     {&jobIds_, kNamesJob, "job"},
                     {&constraintIds_, kNamesConstraint, "mesh refinement"},
                     {&pairIds_, kNamesPair, "mating pair"}});
}

void CaepAnlModelObj::Reconcile() {
  DbMaterialSource materials;
  Reconcile(materials);
}

void CaepAnlModelObj::Reconcile(DbMaterialSource& materials) {
  try {
    DropIdsNamingNoObject();
    // Within the caller's transaction (the pass over the whole drawing) a frame of its own would
    // only be merged back into the caller's when it ends: objects stay open until then either way.
    std::optional<DbTransaction> own;
    if (database()->transactionManager()->numActiveTransactions() == 0) own.emplace(database());
    CaeString stem;  // loaded for the first unnamed sub-model: most have names
    // Sub-models whose mesh LoadMaterial did not reach; they stay open until the transaction ends.
    std::vector<CaepAnlSubModelObj*> meshLeft;
    for (std::size_t p = 0; p < subModelIds_.size(); ++p) {
      // Open for write only where the pass changes what the sub-model files; the rest is engine state.
      auto* sub = dbCrossCast<CaepAnlSubModelObj>(dbOpenLive(database(), subModelIds_[p], AcDb::kForRead));
      if (!sub) continue;
      if (sub->ReconcileWrites(this))
        sub = dbCrossCast<CaepAnlSubModelObj>(dbOpenLive(database(), subModelIds_[p], AcDb::kForWrite));
      // The mesh it restores is live and already not current: only its erased mark is left to
      // follow, while the mesh is still at hand.
      AcDbObject* mesh = sub->LoadMaterial(this, materials);
      if (sub->Name().IsEmpty()) {
        if (stem.IsEmpty()) acLoadString(IDS_SUBMODEL_NAME, stem);
        sub->Name(CaeString::Format("%s%d", stem.Text(), static_cast<int>(p + 1)));
      }
      if (!mesh)
        meshLeft.push_back(sub);
      else if (auto* marks = dbCrossCast<CaeActive>(mesh); marks && !sub->isErased())
        dbFollowErasedState(*marks, *mesh);
    }
    for (CaepAnlSubModelObj* sub : meshLeft)
      if (!sub->isErased())
        if (auto* mesh = dbCrossCast<AmgMesh>(dbOpenMember(database(), sub->MeshId(), AcDb::kForRead)))
          mesh->MakeUncurrent();  // the engine part only
    for (AcDbObjectId id : constraintIds_) {
      // One its topology took was filed so: the part is watched, so that its return brings it back.
      auto* filed =
          dbConstraintEntity(dynamic_cast<AmgConstraint*>(dbOpenMember(database(), id, AcDb::kForRead, true)));
      if (filed && filed->isErased()) {
        if (filed->TopologyLost()) acWatchPartOfKey(filed->TopoKey());
        continue;
      }
      if (auto* constraint = dynamic_cast<AmgConstraint*>(dbOpenLive(database(), id, AcDb::kForWrite))) {
        dbResolveConstraint(constraint);
        constraint->MarkAsNotCurrent();
      }
    }
    // Erased pairs too: one its face took watches the part (see dbResolvePair).
    for (AcDbObjectId id : pairIds_)
      if (auto* pair = dynamic_cast<AnlMateRelPair*>(dbOpenMember(database(), id, AcDb::kForWrite, true)))
        dbResolvePair(pair, this);
  } catch (const CaeExcept& error) {
    acutPrintf("\nTLX Exception: %s", error.String().Text());
  }
}

void CaepAnlModelObj::RegenerateMeshes() {
  for (std::size_t i = subModelIds_.size(); i-- > 0;) {
    DbTransaction transaction(database());
    auto* sub = CaepAnlSubModelObj::cast(dbOpenLive(database(), subModelIds_[i], AcDb::kForWrite));
    if (!sub) continue;
    auto* mesh = dynamic_cast<AmgMesh*>(dbOpenLive(database(), sub->MeshId(), AcDb::kForWrite));
    if (mesh && mesh->NeedsUpdate()) dbRegenerateMesh(mesh, this);
  }
}

// ---- erase ------------------------------------------------------------------------------------

Acad::ErrorStatus CaepAnlModelObj::subErase(Adesk::Boolean erasing) {
  if (Acad::ErrorStatus status = Stored::subErase(erasing); status != Acad::eOk) return status;
  if (!erasing) return Acad::eOk;
  // Undo and redo replay the members' own erasures, recorded when the cascade first ran.
  if (isUndoing()) return Acad::eOk;
  // The caller may hold this object open for write outside any transaction; the members still
  // reach it.
  const DbObjectInHand inHand(*this);
  try {
    DbTransaction transaction(database());
    for (const std::vector<AcDbObjectId>* ids : {&subModelIds_, &constraintIds_, &jobIds_, &resultSetIds_, &pairIds_})
      for (AcDbObjectId id : *ids)
        if (AcDbObject* member = dbOpenLive(database(), id, AcDb::kForWrite)) member->erase();
  } catch (const CaeExcept& error) {
    acutPrintf("\nTLX Exception: %s", error.String().Text());
  }
  return Acad::eOk;
}

// ---- filing -----------------------------------------------------------------------------------

void CaepAnlModelObj::File(DbFields& fields) const {
  Adesk::UInt16 version = kDbDataVersion;
  fields.UInt16(version);
  CAE_CHECK(!Name().IsEmpty());
  auto type = static_cast<Adesk::Int16>(Type());
  Adesk::Int16 reserved = 0;
  CaeString name = Name();
  auto id = static_cast<Adesk::Int32>(Id());
  fields.Int16(type);
  fields.Int16(reserved);
  fields.String(name);
  fields.Int32(id);
  auto subs = subModelIds_, sets = resultSetIds_, jobs = jobIds_, constraints = constraintIds_, pairs = pairIds_;
  fields.Ids(subs, DbFields::Ref::HardOwner);
  fields.Ids(sets, DbFields::Ref::HardOwner);
  fields.Ids(jobs, DbFields::Ref::HardOwner);
  fields.Ids(constraints, DbFields::Ref::HardPointer);
  if (version > 200) fields.Ids(pairs, DbFields::Ref::SoftOwner);
  double tolerance = GetMateRelTolerance();
  if (version >= kMateToleranceVersion) fields.Double(tolerance);
}

void CaepAnlModelObj::Read(DbFields& fields) {
  Adesk::UInt16 version = 0;
  fields.UInt16(version);
  Adesk::Int16 type = 0, reserved = 0;
  CaeString name;
  Adesk::Int32 id = 0;
  fields.Int16(type);
  fields.Int16(reserved);
  fields.String(name);
  fields.Int32(id);
  std::vector<AcDbObjectId> subs, sets, jobs, constraints, pairs;
  int nullIds = fields.Ids(subs, DbFields::Ref::HardOwner);
  nullIds += fields.Ids(sets, DbFields::Ref::HardOwner);
  nullIds += fields.Ids(jobs, DbFields::Ref::HardOwner);
  nullIds += fields.Ids(constraints, DbFields::Ref::HardPointer);
  if (version > 200) nullIds += fields.Ids(pairs, DbFields::Ref::SoftOwner);
  // Undo gives back the lists from before the post-load pass dropped the ids of members that are
  // gone or of no use (a proxy); neither becomes a member again, so its id stays dropped (saved,
  // the next open would drop it). Likewise a sub-model the pass listed again stays listed: unlisted,
  // it would be saved without its material rows and its mesh without nodes.
  if (fields.DwgFiler() && fields.DwgFiler()->filerType() == AcDb::kUndoFiler) {
    dbEraseUnusableIds(subs, kNamesSubModel);
    dbEraseUnusableIds(sets, kNamesResultSet);
    dbEraseUnusableIds(jobs, kNamesJob);
    dbEraseUnusableIds(constraints, kNamesConstraint);
    dbEraseUnusableIds(pairs, kNamesPair);
    for (AcDbObjectId relisted : relistedSubModelIds_)
      if (relisted.isValid() && std::find(subs.begin(), subs.end(), relisted) == subs.end()) subs.push_back(relisted);
  }
  double tolerance = defaultMateTolerance();
  if (version >= kMateToleranceVersion) fields.Double(tolerance);
  if (type < AnlStress || type > AnlHeatTransfer) {
    acutPrintf("\n%s: analysis type %d is not one of 0 to 3.", dbObjectLabel(this, kStoredName).c_str(), type);
    CAE_GENERAL_ERROR();
  }
  CAE_CHECK(tolerance > 0.0);

  // The members those ids named (a sub-model, a result set) stay in the drawing, listed by no
  // model: their data files are kept (dbRemoveUnusedResultData), and the person is told.
  if (nullIds > 0)
    acutPrintf("\n%s: %d member id(s) name no object; they are dropped.", dbObjectLabel(this, kStoredName).c_str(),
               nullIds);
  SetType(static_cast<AnlType>(type));
  if (name.IsEmpty()) {
    name = defaultModelName(database(), this);
    acutPrintf("\n%s: the model had no name; it is now called \"%s\".", dbObjectLabel(this, kStoredName).c_str(),
               name.Text());
  }
  Name(name);
  SetId(id);
  subModelIds_ = std::move(subs);
  resultSetIds_ = std::move(sets);
  jobIds_ = std::move(jobs);
  constraintIds_ = std::move(constraints);
  pairIds_ = std::move(pairs);
  SetMateRelTolerance(tolerance);
  if (CaepAnlControl* control = dbControlOf(database())) {
    CAE_CHECK(!objectId().isNull());
    control->RegisterId(DbStoredKind::AnlModel, objectId());
  }
}

// ---- the control's creation of models -----------------------------------------------------------

// A name that is empty, too long or taken is reported and nothing is made (null).
AnlModel* CaepAnlControl::NewAnlModel(const CaeString& name, AnlType type) {
  if (!AcceptsNewName(DbStoredKind::AnlModel, name)) return nullptr;
  return dbPost(std::make_unique<CaepAnlModelObj>(name, type), [this](AnlModel& model) { AddAnlModel(&model); });
}
