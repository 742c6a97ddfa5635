/*
 * Keeps an optimisation model in the drawing and serves the engine's OptModel calls from id lists
 * of constraints, analysis result cases, optimisation result cases and jobs, plus single objective
 * and simulation-model ids. Each lookup or walk opens parts through dbOpenMember, so it needs an
 * active transaction; a walk rebuilds its cursor list from the ids. Adding a part posts it to the
 * drawing before listing its id. Removing a part erases it but keeps its id, and the active walks
 * and live counts then skip it. After a load, dbOptModelRelinkObjects, inside its own transaction,
 * drops unusable ids, re-links each member and resolves the constraints' keys.
 */
#include "db/dbOptModel.h"

#include <algorithm>
#include <new>
#include <string>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbentity.h"
#include "arx/dbtrans.h"
#include "db/dbCase.h"
#include "db/dbFiling.h"
#include "db/dbJob.h"
#include "db/dbOpen.h"
#include "db/dbOptCon.h"
#include "db/dbOptObj.h"
#include "db/dbOptResult.h"
#include "fea/AnlModel.h"
#include "fea/FeaMessages.h"
#include "util/acLayer.h"
#include "util/acPost.h"

namespace {

// Records older than this file no kind: their Int16 after the name is "optimise" (non-zero).
constexpr int kKindRecordVersion = 300;
// Records above this carry the sensitivity-only flag, the Concept settings and the spares.
constexpr int kConceptRecordVersion = 200;

// What the model's ids must name: the lists of the relink below and the objective and simulation
// model the engine opens.
constexpr auto kNamesConstraint = dbNamesA<CaepOptConstraint>;
constexpr auto kNamesAnlCase = dbNamesA<CaepAnlResultCase>;
constexpr auto kNamesOptCase = dbNamesA<CaepOptResultCase>;
constexpr auto kNamesJob = dbNamesA<AnlJob>;
constexpr auto kNamesObjective = dbNamesA<CaepOptObjective>;
// Tests for the engine's ::AnlModel class, unlike the other predicates, which test stored classes.
constexpr auto kNamesAnlModel = dbNamesA<::AnlModel>;

// Every engine part given to the model must also be a drawing object; a null pointer or a part of
// any other kind is a consistency check rather than a quiet null.
template <class Engine>
AcDbObject* drawingObjectOf(Engine* engine) {
  CAE_CHECK(engine != nullptr);
  auto* object = dynamic_cast<AcDbObject*>(engine);
  CAE_CHECK(object != nullptr);
  return object;
}

}  // namespace

// ---- class --------------------------------------------------------------------------------------

CaepOptModel::CaepOptModel() { MarkAsNotCurrent(); }

// The trailing int is unused. A new model starts not current.
CaepOptModel::CaepOptModel(const CaeString& name, CaeOptType type, int) : CaeName(name), OptModel(name) {
  Type(type);
  MarkAsNotCurrent();
}

// The control keeps the current model by id: an id whose object is gone reads as no current
// model, so the destructor opens nothing (the drawing may be closing around it).
CaepOptModel::~CaepOptModel() {
  // Only the cursor lists are emptied; no part is opened.
  constraints_.RemoveAll();
  anlResultCases_.RemoveAll();
  optResultCases_.RemoveAll();
}

// ---- opening parts ------------------------------------------------------------------------------

AcDbObject* CaepOptModel::OpenPart(AcDbObjectId id, bool erasedToo) const {
  // Falls back to the working database for a model not yet in a drawing. Parts always open for
  // write; null ids, proxies and erased parts (unless erasedToo) answer null.
  AcDbDatabase* db = database() ? database() : acWorkingDatabase();
  return dbOpenMember(db, id, AcDb::kForWrite, erasedToo);
}

// With activeOnly 0, erased parts are opened and listed too; otherwise both erased objects and
// those carrying the engine mark are skipped. For example, ids [A live, B erased] give [A] with
// activeOnly 1 and [A, B] with activeOnly 0. A part of the wrong class is a consistency check.
template <class Engine>
void CaepOptModel::Refill(CaeCursorList<Engine>& list, const std::vector<AcDbObjectId>& ids, int activeOnly) {
  list.RemoveAll();
  for (const AcDbObjectId& id : ids) {
    AcDbObject* object = OpenPart(id, activeOnly == 0);
    if (!object) continue;
    auto* engine = dynamic_cast<Engine*>(object);
    CAE_CHECK(engine != nullptr);
    if (activeOnly == 0 || !engine->IsMarkedAsErased()) list.Append(engine);
  }
}

// Unlike Refill, a part of the wrong class is silently not counted.
template <class Engine>
int CaepOptModel::CountLive(const std::vector<AcDbObjectId>& ids) const {
  int count = 0;
  for (const AcDbObjectId& id : ids) {
    auto* engine = dynamic_cast<Engine*>(OpenPart(id));
    if (engine && !engine->IsMarkedAsErased()) ++count;
  }
  return count;
}

// Answers 0 and changes nothing when place is not listed. Otherwise moved is taken out, if listed,
// and inserted at place's former index, clamped to the size. For example, [A,B,C,D] with D moved
// to B gives [A,D,B,C], while A moved to C gives [B,C,A,D]. An unlisted moved id is simply
// inserted.
int CaepOptModel::MoveId(std::vector<AcDbObjectId>& ids, AcDbObject* moved, AcDbObject* place) {
  const auto target = std::find(ids.begin(), ids.end(), place->objectId());
  if (target == ids.end()) return 0;
  const auto position = target - ids.begin();
  assertWriteEnabled();
  if (const auto from = std::find(ids.begin(), ids.end(), moved->objectId()); from != ids.end()) ids.erase(from);
  ids.insert(ids.begin() + std::min<std::ptrdiff_t>(position, static_cast<std::ptrdiff_t>(ids.size())),
             moved->objectId());
  return 1;
}

// The part is reopened by id through the transaction, so an already erased part opens as null and
// is left alone. Any other erase must succeed.
void CaepOptModel::ErasePart(AcDbObject* part) {
  CAE_CHECK(part != nullptr);
  if (AcDbObject* opened = OpenPart(part->objectId())) CAE_CHECK(opened->erase() == Acad::eOk);
}

// The part must receive a non-null id from the post.
AcDbObjectId CaepOptModel::AddToDrawing(AcDbObject* part) {
  AcDbObjectId id;
  acAddDbObject(part, id, 0);
  CAE_CHECK(!id.isNull());
  return id;
}

// ---- the engine's operations --------------------------------------------------------------------

::AnlModel* CaepOptModel::AnlModel() {
  // A model carrying the engine erased mark counts as none.
  auto* model = dynamic_cast<::AnlModel*>(OpenPart(anlModelId_));
  return model && !model->IsMarkedAsErased() ? model : nullptr;
}

void CaepOptModel::SetAnlModel(::AnlModel* model) {
  assertWriteEnabled();
  anlModelId_ = model ? drawingObjectOf(model)->objectId() : AcDbObjectId();
}

OptObjective* CaepOptModel::Objective() {
  auto* objective = dynamic_cast<OptObjective*>(OpenPart(objectiveId_));
  return objective && !objective->IsMarkedAsErased() ? objective : nullptr;
}

// A null objective clears only the id. Passing the current objective changes nothing; that
// comparison opens the stored objective. Otherwise the objective gets its owner, is posted, and
// has its id recorded and its drawing owner set to the model.
void CaepOptModel::SetObjective(OptObjective* objective) {
  if (!objective) {
    assertWriteEnabled();
    objectiveId_ = AcDbObjectId();
    return;
  }
  if (Objective() == objective) return;
  assertWriteEnabled();
  objective->Owner(this);
  AcDbObject* object = drawingObjectOf(objective);
  objectiveId_ = AddToDrawing(object);
  CAE_CHECK(object->setOwnerId(objectId()) == Acad::eOk);
}

// The owner is set before posting. The entity goes to model space, and its id is listed only after
// the post gave a non-null id; it is then placed on the optimisation layer.
void CaepOptModel::AddConstraint(OptConstraint* constraint) {
  constraint->Owner(this);
  auto* entity = dynamic_cast<AcDbEntity*>(drawingObjectOf(constraint));
  CAE_CHECK(entity != nullptr);
  AcDbObjectId id;
  acPostToModelSpace(entity, id, 0);
  CAE_CHECK(!id.isNull());
  assertWriteEnabled();
  constraintIds_.push_back(id);
  AcDbObjectId layer;
  acGetLayer(acCaeLayerName(kCaeLayerOpt), layer);
  entity->setLayer(layer, true);
}

// The id stays listed; the active walks and NumConstraints pass over the erased entity.
void CaepOptModel::RemoveConstraint(OptConstraint* constraint) { ErasePart(drawingObjectOf(constraint)); }

int CaepOptModel::NumConstraints() { return CountLive<OptConstraint>(constraintIds_); }

OptConstraint* CaepOptModel::FirstConstraint(int activeOnly) {
  Refill(constraints_, constraintIds_, activeOnly);
  return OptModel::FirstConstraint(activeOnly);
}

int CaepOptModel::MoveConstraint(OptConstraint* moved, OptConstraint* place) {
  return MoveId(constraintIds_, drawingObjectOf(moved), drawingObjectOf(place));
}

// Posted first; the case's drawing owner becomes the model after its id is listed.
void CaepOptModel::AddAnlResultCase(AnlResltCase* resultCase) {
  AcDbObject* object = drawingObjectOf(resultCase);
  const AcDbObjectId id = AddToDrawing(object);
  assertWriteEnabled();
  anlCaseIds_.push_back(id);
  object->setOwnerId(objectId());
}

void CaepOptModel::RemoveAnlResultCase(AnlResltCase* resultCase) { ErasePart(drawingObjectOf(resultCase)); }

int CaepOptModel::NumAnlResultCases() { return CountLive<AnlResltCase>(anlCaseIds_); }

AnlResltCase* CaepOptModel::FirstAnlResultCase(int activeOnly) {
  Refill(anlResultCases_, anlCaseIds_, activeOnly);
  return OptModel::FirstAnlResultCase(activeOnly);
}

int CaepOptModel::MoveAnlResultCase(AnlResltCase* moved, AnlResltCase* place) {
  return MoveId(anlCaseIds_, drawingObjectOf(moved), drawingObjectOf(place));
}

// An empty name becomes the model name, "_", the kFeaMsgOptResults message text and the count of
// listed ids plus one, erased ones included; with two ids listed the number is 3. The case is
// closed once it has been prepared in the drawing.
OptResultCase* CaepOptModel::NewOptResultCase(const CaeString& jobName, const CaeString& name) {
  CaeString chosen = name;
  if (chosen.IsEmpty()) {
    const std::string number = std::to_string(optCaseIds_.size() + 1);
    chosen = Name() + "_" + CaeMsgTxt::GetMessage(kFeaMsgOptResults) + number.c_str();
  }
  auto* resultCase = new CaepOptResultCase(chosen);
  AddOptResultCase(resultCase);
  resultCase->AnlJobName(jobName);
  resultCase->Prepare();
  resultCase->close();
  return resultCase;
}

void CaepOptModel::AddOptResultCase(OptResultCase* resultCase) {
  resultCase->SetOwner(this);
  AcDbObject* object = drawingObjectOf(resultCase);
  const AcDbObjectId id = AddToDrawing(object);
  assertWriteEnabled();
  optCaseIds_.push_back(id);
  object->setOwnerId(objectId());
}

// The current mark is cleared first when the removed case is the current one, so currentOptCaseId_
// does not keep naming it.
void CaepOptModel::RemoveOptResultCase(OptResultCase* resultCase) {
  AcDbObject* object = drawingObjectOf(resultCase);
  if (!currentOptCaseId_.isNull() && currentOptCaseId_ == object->objectId()) SetCurrentOptResultCase(nullptr);
  ErasePart(object);
}

// Counts every listed id, erased parts included, unlike NumConstraints and NumAnlResultCases.
int CaepOptModel::NumOptResultCases() { return static_cast<int>(optCaseIds_.size()); }

OptResultCase* CaepOptModel::FirstOptResultCase(int activeOnly) {
  Refill(optResultCases_, optCaseIds_, activeOnly);
  return OptModel::FirstOptResultCase(activeOnly);
}

int CaepOptModel::MoveOptResultCase(OptResultCase* moved, OptResultCase* place) {
  return MoveId(optCaseIds_, drawingObjectOf(moved), drawingObjectOf(place));
}

// Answers the first name match in list order.
OptResultCase* CaepOptModel::FindOptResultCase(const CaeString& name) {
  for (const AcDbObjectId& id : optCaseIds_) {
    auto* resultCase = dynamic_cast<OptResultCase*>(OpenPart(id));
    if (resultCase && resultCase->Name() == name) return resultCase;
  }
  return nullptr;
}

// A null id, or a case carrying the engine erased mark, answers null.
OptResultCase* CaepOptModel::CurrentOptResultCase() {
  auto* resultCase = dynamic_cast<OptResultCase*>(OpenPart(currentOptCaseId_));
  return resultCase && !resultCase->IsMarkedAsErased() ? resultCase : nullptr;
}

// The previous current case is unmarked before the new one is marked; a null case only clears the
// id.
void CaepOptModel::SetCurrentOptResultCase(OptResultCase* resultCase) {
  if (OptResultCase* current = CurrentOptResultCase()) current->MarkAsNotCurrent();
  if (!resultCase) {
    currentOptCaseId_ = AcDbObjectId();
    return;
  }
  resultCase->MarkAsCurrent();
  currentOptCaseId_ = drawingObjectOf(resultCase)->objectId();
}

void CaepOptModel::AddJob(AnlJob* job) {
  const AcDbObjectId id = AddToDrawing(drawingObjectOf(job));
  assertWriteEnabled();
  jobIds_.push_back(id);
}

void CaepOptModel::RemoveJob(AnlJob* job) { ErasePart(drawingObjectOf(job)); }

// Counts every listed id, erased jobs included.
int CaepOptModel::NumJobs() { return static_cast<int>(jobIds_.size()); }

// Answers the first job in list order whose deck name matches.
AnlJob* CaepOptModel::FindJob(const CaeString& deckName) {
  for (const AcDbObjectId& id : jobIds_) {
    auto* job = dynamic_cast<AnlJob*>(OpenPart(id));
    if (job && job->DeckName() == deckName) return job;
  }
  return nullptr;
}

// The index is checked against every listed id; a job that no longer opens answers null.
AnlJob* CaepOptModel::Job(int index) {
  CAE_CHECK(index >= 0 && index < NumJobs());
  return dynamic_cast<AnlJob*>(OpenPart(jobIds_[static_cast<std::size_t>(index)]));
}

void CaepOptModel::MarkGraphicsModified() { dbOptModelRedrawConstraints(this); }

// ---- erase --------------------------------------------------------------------------------------

Acad::ErrorStatus CaepOptModel::subErase(Adesk::Boolean erasing) {
  // Only an erase cascades; when the base erase fails, nothing is cascaded.
  if (Acad::ErrorStatus status = Stored::subErase(erasing); status != Acad::eOk) return status;
  if (!erasing) return Acad::eOk;
  // The parts' own erasure is what undo and redo bring back, each for itself: a replay of the
  // history cascades nothing (and opens nothing: no transaction is active then).
  if (isUndoing()) return Acad::eOk;
  // Parts are gathered from the three active walks first and erased afterwards, so no erase runs
  // during a cursor walk. The isErased test skips a part that an earlier erase in the loop already
  // took. Jobs and the objective are not in these walks.
  std::vector<AcDbObject*> parts;
  for (OptConstraint* c = FirstConstraint(1); c; c = NextConstraint()) parts.push_back(drawingObjectOf(c));
  for (AnlResltCase* rc = FirstAnlResultCase(1); rc; rc = NextAnlResultCase()) parts.push_back(drawingObjectOf(rc));
  for (OptResultCase* rc = FirstOptResultCase(1); rc; rc = NextOptResultCase()) parts.push_back(drawingObjectOf(rc));
  for (AcDbObject* part : parts)
    if (!part->isErased()) part->erase();
  return Acad::eOk;
}

// ---- filing -------------------------------------------------------------------------------------

void CaepOptModel::File(DbFields& fields, bool dxf) const {
  CAE_CHECK(!Name().IsEmpty());
  Adesk::UInt16 version = kDbDataVersion;
  fields.UInt16(version);
  CaeString name = Name();
  fields.String(name);
  // The field order below must match Read's exactly.
  const OptParameters p = Parameters();
  Adesk::Int16 kind = static_cast<Adesk::Int16>(Type());
  Adesk::Int16 shapeCycles = static_cast<Adesk::Int16>(p.shapeMaxCycles);
  Adesk::Int16 sensitivity = static_cast<Adesk::Int16>(p.sensitivityOnly);
  Adesk::Int16 conceptCycles = static_cast<Adesk::Int16>(p.conceptMaxCycles);
  Adesk::Int16 speed = static_cast<Adesk::Int16>(p.conceptConvergenceSpeed);
  Adesk::Int16 mode = static_cast<Adesk::Int16>(p.conceptChangeMode);
  Adesk::Int16 spareInt = static_cast<Adesk::Int16>(p.spareInt);
  Adesk::Int16 spareFlag = static_cast<Adesk::Int16>(p.spareFlag);
  // The six tolerances are written in this fixed order; Read fills the same members through
  // pointers in the same order.
  double values[] = {p.constraintActiveTolerance, p.constraintViolatedTolerance, p.relativeObjectiveChange,
                     p.absoluteObjectiveChange,   p.relativeVariableChange,      p.maxConstraintViolation};
  double firstChange = p.conceptFirstChange;
  double spareValue = p.spareValue;
  fields.Int16(kind);
  fields.Int16(shapeCycles);
  for (double& value : values) fields.Double(value);
  fields.Int16(sensitivity);
  fields.Int16(conceptCycles);
  fields.Int16(speed);
  fields.Double(firstChange);
  fields.Int16(mode);
  fields.Int16(spareInt);
  fields.Double(spareValue);
  fields.Int16(spareFlag);
  // DXF carries no erased object: ids of erased parts are left out there.
  auto live = [dxf](const std::vector<AcDbObjectId>& ids) {
    std::vector<AcDbObjectId> kept;
    for (const AcDbObjectId& id : ids)
      if (!dxf || !dbIsErasedOrGone(id)) kept.push_back(id);
    return kept;
  };
  std::vector<AcDbObjectId> constraints = live(constraintIds_), cases = live(anlCaseIds_), sets = live(optCaseIds_),
                            jobs = live(jobIds_);
  // Constraints are soft pointers because they are model-space entities; cases, sets and jobs are
  // hard owners, like the objective below.
  fields.Ids(constraints, DbFields::Ref::SoftPointer);
  fields.Ids(cases, DbFields::Ref::HardOwner);
  fields.Ids(sets, DbFields::Ref::HardOwner);
  fields.Ids(jobs, DbFields::Ref::HardOwner);
  // In DXF, an erased or gone objective or simulation model is written as a null id.
  AcDbObjectId objective = dxf && dbIsErasedOrGone(objectiveId_) ? AcDbObjectId() : objectiveId_;
  AcDbObjectId model = dxf && dbIsErasedOrGone(anlModelId_) ? AcDbObjectId() : anlModelId_;
  fields.Id(objective, DbFields::Ref::HardOwner);
  fields.Id(model, DbFields::Ref::SoftPointer);
}

// The trailing bool is unused.
void CaepOptModel::Read(DbFields& fields, bool) {
  Adesk::UInt16 version = 0;
  fields.UInt16(version);
  CAE_CHECK(version <= kDbDataVersion);
  CaeString name;
  fields.String(name);
  Adesk::Int16 kind = 0, shapeCycles = 0;
  fields.Int16(kind);
  OptParameters p;
  CaeOptType type = CaeOptShape;
  // Before version 300 the Int16 is an optimise flag: 0 means sensitivity only, and the type stays
  // shape. From 300 on, it must be shape or Concept.
  if (version < kKindRecordVersion) {
    p.sensitivityOnly = kind == 0 ? 1 : 0;
  } else {
    CAE_CHECK(kind == CaeOptShape || kind == CaeOptConcept);
    type = static_cast<CaeOptType>(kind);
  }
  fields.Int16(shapeCycles);
  p.shapeMaxCycles = shapeCycles;
  double* values[] = {&p.constraintActiveTolerance, &p.constraintViolatedTolerance, &p.relativeObjectiveChange,
                      &p.absoluteObjectiveChange,   &p.relativeVariableChange,      &p.maxConstraintViolation};
  for (double* value : values) fields.Double(*value);
  // Versions 201 to 299 carry both the old flag and these fields; for example, at 250 a flag of 0
  // first sets sensitivityOnly to 1, and then the sensitivity Int16 read here overwrites it. At
  // 200 and below, OptParameters keeps its defaults.
  if (version > kConceptRecordVersion) {
    Adesk::Int16 sensitivity = 0, conceptCycles = 0, speed = 0, mode = 0, spareInt = 0, spareFlag = 0;
    fields.Int16(sensitivity);
    fields.Int16(conceptCycles);
    fields.Int16(speed);
    fields.Double(p.conceptFirstChange);
    fields.Int16(mode);
    fields.Int16(spareInt);
    fields.Double(p.spareValue);
    fields.Int16(spareFlag);
    p.sensitivityOnly = sensitivity;
    p.conceptMaxCycles = conceptCycles;
    p.conceptConvergenceSpeed = speed;
    p.conceptChangeMode = mode;
    p.spareInt = spareInt;
    p.spareFlag = spareFlag;
  }
  std::vector<AcDbObjectId> constraints, cases, sets, jobs;
  // The null-id counts of the four lists are summed for one message; the objective and
  // simulation-model ids are not counted.
  int nullIds = fields.Ids(constraints, DbFields::Ref::SoftPointer);
  nullIds += fields.Ids(cases, DbFields::Ref::HardOwner);
  nullIds += fields.Ids(sets, DbFields::Ref::HardOwner);
  nullIds += fields.Ids(jobs, DbFields::Ref::HardOwner);
  AcDbObjectId objective, model;
  fields.Id(objective, DbFields::Ref::HardOwner);
  fields.Id(model, DbFields::Ref::SoftPointer);
  // Undo gives back the ids from before the post-load pass dropped those naming no member it could
  // use; such an object never becomes one, so its id stays dropped (saved, the next open would drop
  // it).
  if (fields.DwgFiler() && fields.DwgFiler()->filerType() == AcDb::kUndoFiler) {
    dbEraseUnusableIds(constraints, kNamesConstraint);
    dbEraseUnusableIds(cases, kNamesAnlCase);
    dbEraseUnusableIds(sets, kNamesOptCase);
    dbEraseUnusableIds(jobs, kNamesJob);
    dbEraseUnusableId(objective, kNamesObjective);
    dbEraseUnusableId(model, kNamesAnlModel);
  }
  if (nullIds > 0)
    acutPrintf("\n%s: %d member id(s) name no object; they are dropped.", dbObjectLabel(this, kStoredName).c_str(),
               nullIds);

  // Everything was read: apply. A second read (undo, redo, an abort) replaces; it never appends.
  Name(name);
  Type(type);
  Parameters(p);
  constraintIds_ = std::move(constraints);
  anlCaseIds_ = std::move(cases);
  optCaseIds_ = std::move(sets);
  jobIds_ = std::move(jobs);
  objectiveId_ = objective;
  anlModelId_ = model;
  // Brings the engine mark in line with the drawing's erased state.
  dbFollowErasedState(*this, *this);
  // Listed once, by the control of the drawing being read (not whichever one is current).
  if (CaepAnlControl* control = dbControlOf(database())) {
    // Registration needs the model's own id, so the object must already be in the drawing.
    CAE_CHECK(!objectId().isNull());
    control->RegisterId(DbStoredKind::OptModel, objectId());
  }
}

// ---- services -----------------------------------------------------------------------------------

OptModel* CaepAnlControl::NewOptModel(const CaeString& name) {
  if (!AcceptsNewName(DbStoredKind::OptModel, name)) return nullptr;
  // A refused name answers null. dbPost frees the model if AddOptModel throws before the drawing
  // gave it an id.
  return dbPost(std::make_unique<CaepOptModel>(name, CaeOptShape, 1), [this](OptModel& model) { AddOptModel(&model); });
}

AnlJob* dbOptModelCreateJob(OptModel* model) {
  CAE_CHECK(model != nullptr);
  AcDbObject* object = nullptr;
  AnlJob* job = nullptr;
  // Non-shape models get a constrained job sized by the simulation model's node count, or 0 when
  // there is none; shape models get a driven job.
  if (model->Type() != CaeOptShape) {
    ::AnlModel* simulation = model->AnlModel();
    auto* constrained = new CaepAnlConstrJobObj(simulation ? simulation->NumNodes(0) : 0);
    object = constrained;
    job = constrained;
  } else {
    auto* driven = new CaepAnlDrvJobObj();
    object = driven;
    job = driven;
  }
  model->AddJob(job);
  // The new job must close cleanly before it is reopened for write by id and answered as its
  // engine class.
  CAE_CHECK(object->close() == Acad::eOk);
  Acad::ErrorStatus status = Acad::eOk;
  AcDbObject* reopened = acOpenObject(object->objectId(), status, 0, AcDb::kForWrite);
  CAE_CHECK(reopened != nullptr);
  auto* engine = dynamic_cast<AnlJob*>(reopened);
  CAE_CHECK(engine != nullptr);
  return engine;
}

void dbOptModelRedrawConstraints(OptModel* model) {
  auto* stored = dynamic_cast<CaepOptModel*>(model);
  // A model that is not stored here uses the working database.
  AcDbDatabase* db = stored && stored->database() ? stored->database() : acWorkingDatabase();
  if (!model || !db) return;
  // The transaction is needed because FirstConstraint opens each constraint through it; only
  // constraints that are entities are queued for redraw.
  DbTransaction transaction(db);
  for (OptConstraint* c = model->FirstConstraint(1); c; c = model->NextConstraint())
    if (auto* entity = dynamic_cast<AcDbEntity*>(c)) entity->recordGraphicsModified(true);
}

void CaepOptModel::DropUnusableIds() {
  const std::string label = dbObjectLabel(this, kStoredName);
  // The four lists are filtered by their class predicates, and each dropped kind is named in the
  // message.
  dbDropUnusableIds(*this, label, "member",
                    {{&constraintIds_, kNamesConstraint, "design constraint"},
                     {&anlCaseIds_, kNamesAnlCase, "analysis case"},
                     {&optCaseIds_, kNamesOptCase, "optimization result set"},
                     {&jobIds_, kNamesJob, "job"}});
  // Each single id is cleared when it names nothing the model can use.
  dbClearUnusableId(*this, label, "objective", objectiveId_, kNamesObjective, "objective");
  dbClearUnusableId(*this, label, "analysis model", anlModelId_, kNamesAnlModel, "analysis model");
}

void dbOptModelRelinkObjects(CaepOptModel* model) {
  // A model without a database is not relinked.
  if (!model || !model->database()) return;
  AcDbDatabase* db = model->database();
  try {
    DbTransaction transaction(db);
    // Runs before the opens below, so every id left names an object of the class its cast checks
    // for.
    model->DropUnusableIds();
    // A member the drawing no longer holds (one a DXF file could not give back) is passed over:
    // the rest of the model is linked still.
    auto open = [db, model](AcDbObjectId id) {
      // Erased members are opened too, so they are relinked as well.
      AcDbObject* object = dbOpenMember(db, id, AcDb::kForWrite, true);
      if (!object)
        acutPrintf("\n%s: member %s no longer exists; it is passed over.", model->Name().Text(),
                   id.handle().text().c_str());
      return object;
    };
    if (!model->ObjectiveId().isNull()) {
      if (AcDbObject* object = open(model->ObjectiveId())) {
        auto* objective = dynamic_cast<OptObjective*>(object);
        CAE_CHECK(objective != nullptr);
        objective->Owner(model);
        object->setOwnerId(model->objectId());
      }
    }
    for (const AcDbObjectId& id : model->ConstraintIds()) {
      AcDbObject* object = open(id);
      if (!object) continue;
      auto* constraint = dynamic_cast<CaepOptConstraint*>(object);
      CAE_CHECK(constraint != nullptr);
      constraint->Owner(model);
      // The owner is set before the key resolves; the constraint draws again only after this
      // resolve.
      constraint->ResolveTopoRef();
    }
    for (const AcDbObjectId& id : model->AnlResultCaseIds()) {
      AcDbObject* object = open(id);
      if (!object) continue;
      auto* resultCase = dynamic_cast<CaepAnlResultCase*>(object);
      CAE_CHECK(resultCase != nullptr);
      resultCase->setOwnerId(model->objectId());
      resultCase->TouchEntries();
    }
    for (const AcDbObjectId& id : model->OptResultCaseIds()) {
      AcDbObject* object = open(id);
      if (!object) continue;
      auto* resultCase = dynamic_cast<CaepOptResultCase*>(object);
      CAE_CHECK(resultCase != nullptr);
      // Unusable model ids are cleared before the owner is set; each set starts not current after
      // a load.
      resultCase->ClearUnusableModelIds();
      resultCase->SetOwner(model);
      resultCase->setOwnerId(model->objectId());
      resultCase->MarkAsNotCurrent();
      resultCase->NoteOpened();
    }
  } catch (const CaeExcept& error) {
    // A CaeExcept ends the rest of the pass and is printed; the transaction still ends as the
    // stack unwinds.
    acutPrintf("\nTLX Exception: %s", error.String().Text());
  }
}
