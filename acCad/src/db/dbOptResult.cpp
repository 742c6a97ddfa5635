/*
 * Files an optimisation result set to and from the drawing and links it to its models by object
 * id. File writes a fixed header (version, name, two soft-pointer model ids, four status words),
 * then either only the results file's last component for an ended run, or, for a pending run, the
 * job name and the objective, maximum-constraint, variable and constraint records through the
 * helpers above. Read walks the same order, reads every record into locals first and then rebuilds
 * the engine's records whole. A save-time pass deletes the history files of runs discarded before
 * the drawing was opened.
 */
#include "db/dbOptResult.h"

#include <filesystem>
#include <new>
#include <string>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbOpen.h"
#include "db/dbOptModel.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "util/acPost.h"

namespace {

// Records above this version carry the presence flags and the objective scale.
constexpr int kFlagRecordVersion = 200;
// What an empty unit text is filed as.
constexpr char kNoUnit[] = "**";

// Written, an empty unit goes out as kNoUnit; read, that marker comes back as empty text, so
// writing and reading agree on the empty unit.
void fileUnit(DbFields& fields, CaeString& unit) {
  CaeString filed = unit.IsEmpty() ? CaeString(kNoUnit) : unit;
  fields.String(filed);
  if (fields.Reading()) unit = filed == kNoUnit ? CaeString() : filed;
}

// A name that is never empty: not written so, and a record read with it empty is refused (saved,
// it could not be written again).
void fileName(DbFields& fields, CaeString& name) {
  // Checked on both sides: writing refuses an empty name before anything is put out, and reading
  // raises once the string has been taken in.
  if (!fields.Reading()) CAE_CHECK(!name.IsEmpty());
  fields.String(name);
  if (fields.Reading()) CAE_CHECK(!name.IsEmpty());
}

void fileBounds(DbFields& fields, OptResultData& record) {
  fields.Double(record.lower);
  fields.Double(record.upper);
}

void fileId(DbFields& fields, OptResultData& record) {
  // The id travels as Int16; on read the filed value is set back on the record.
  Adesk::Int16 id = static_cast<Adesk::Int16>(record.Id());
  fields.Int16(id);
  record.SetId(id);
}

// Writing files the given count; reading ignores it and returns what was filed. Either way a value
// outside 0 to kMaxRecords raises, e.g. a record announcing 12000 variables is refused before
// anything is sized from it.
Adesk::Int16 fileCount(DbFields& fields, int count) {
  Adesk::Int16 filed = static_cast<Adesk::Int16>(count);
  fields.Int16(filed);
  CAE_CHECK(filed >= 0 && filed <= CaepOptResultCase::kMaxRecords);
  return filed;
}

}  // namespace

CaeString dbOptFileLeaf(const CaeString& fileName) {
  const std::string text(fileName.c_str());
  // Either separator counts: "a\b/c.out" cuts after the last one and gives "c.out"; "c.out" alone
  // comes back unchanged.
  const std::size_t cut = text.find_last_of("\\/");
  return cut == std::string::npos ? fileName : CaeString(text.substr(cut + 1));
}

CaepOptResultCase::CaepOptResultCase() = default;
CaepOptResultCase::CaepOptResultCase(const CaeString& name) : CaeName(name), OptResultCase(name) { Name(name); }
CaepOptResultCase::~CaepOptResultCase() = default;

template <class Engine>
Engine* CaepOptResultCase::OpenLink(AcDbObjectId id) const {
  // A null id means no link and gives null without opening anything. The set's own database is
  // used when it has one, else the working database; an object of another class or one marked
  // erased also gives null.
  if (id.isNull()) return nullptr;
  AcDbDatabase* db = database() ? database() : acWorkingDatabase();
  auto* engine = dynamic_cast<Engine*>(dbOpenMember(db, id, AcDb::kForWrite));
  return engine && !engine->IsMarkedAsErased() ? engine : nullptr;
}

namespace {
// A null engine or a failed cast to AcDbObject gives the null id, which clears the link.
AcDbObjectId idOf(void* engine, AcDbObject* object) { return engine && object ? object->objectId() : AcDbObjectId(); }
}  // namespace

void CaepOptResultCase::ClearUnusableModelIds() {
  const std::string label = dbObjectLabel(this, kStoredName);
  // Both ids are checked against analysis models; the label names this set in the messages.
  dbClearUnusableId(*this, label, "result model", resultModelId_, dbNamesA<::AnlModel>, "analysis model");
  dbClearUnusableId(*this, label, "second model", secondModelId_, dbNamesA<::AnlModel>, "analysis model");
}

::AnlModel* CaepOptResultCase::ResultAnlModel() { return OpenLink<::AnlModel>(resultModelId_); }
void CaepOptResultCase::SetResultAnlModel(::AnlModel* model) {
  assertWriteEnabled();
  resultModelId_ = idOf(model, dynamic_cast<AcDbObject*>(model));
}
::AnlModel* CaepOptResultCase::SecondAnlModel() { return OpenLink<::AnlModel>(secondModelId_); }
void CaepOptResultCase::SetSecondAnlModel(::AnlModel* model) {
  assertWriteEnabled();
  secondModelId_ = idOf(model, dynamic_cast<AcDbObject*>(model));
}
::OptModel* CaepOptResultCase::Owner() { return OpenLink<::OptModel>(ownerId_); }
void CaepOptResultCase::SetOwner(::OptModel* model) {
  assertWriteEnabled();
  ownerId_ = idOf(model, dynamic_cast<AcDbObject*>(model));
}

void CaepOptResultCase::File(DbFields& fields, bool dxf) const {
  // A nameless set is not written at all.
  CAE_CHECK(!Name().IsEmpty());
  Adesk::UInt16 version = kDbDataVersion;
  CaeString name = Name();
  fields.UInt16(version);
  fields.String(name);
  // The ids are copied, so blanking an erased or vanished model for DXF leaves the set's own links
  // untouched.
  AcDbObjectId models[] = {resultModelId_, secondModelId_};
  for (AcDbObjectId& id : models) {
    if (dxf && dbIsErasedOrGone(id)) id = AcDbObjectId();
    fields.Id(id, DbFields::Ref::SoftPointer);
  }
  // Four status words in this fixed order; Read takes them back in the same order.
  Adesk::Int16 status[] = {static_cast<Adesk::Int16>(Initialized()), static_cast<Adesk::Int16>(HasHistory()),
                           static_cast<Adesk::Int16>(HasSensitivity()), static_cast<Adesk::Int16>(ExitCode())};
  for (Adesk::Int16& value : status) fields.Int16(value);
  // An ended run stops here: its data lives in the results file, so only that file's last
  // component goes into the slot where a pending run files its job name.
  if (ExitCode() != 0) {
    CaeString leaf = dbOptFileLeaf(FileName());
    fields.String(leaf);
    return;
  }
  CaeString job = AnlJobName();
  fields.String(job);
  // The presence flag tells Read whether the objective fields follow.
  Adesk::Int16 hasObjective = Objective() ? 1 : 0;
  fields.Int16(hasObjective);
  if (OptResultData* objective = Objective()) {
    CaeString objectiveName = objective->Name();
    fileName(fields, objectiveName);
    fileName(fields, objective->responseText);
    fileUnit(fields, objective->unitText);
    double scale = ObjectiveScale();
    fields.Double(scale);
  }
  Adesk::Int16 hasMax = MaxConstraintRecord() ? 1 : 0;
  fields.Int16(hasMax);
  if (OptResultData* max = MaxConstraintRecord()) {
    CaeString maxName = max->Name();
    fileName(fields, maxName);
    fileUnit(fields, max->unitText);
  }
  // The count is checked before the loop, so more than kMaxRecords records raise while writing
  // rather than producing a record Read would refuse.
  fileCount(fields, NumResultVariable());
  for (int i = 0; i < NumResultVariable(); ++i) {
    OptResultData* record = ResultVariable(i);
    CaeString recordName = record->Name();
    fileName(fields, recordName);
    fileUnit(fields, record->unitText);
    fileBounds(fields, *record);
    fileId(fields, *record);
  }
  fileCount(fields, NumResultConstraint());
  for (int i = 0; i < NumResultConstraint(); ++i) {
    OptResultData* record = ResultConstraint(i);
    CaeString recordName = record->Name();
    fileName(fields, recordName);
    fileName(fields, record->responseText);
    fileUnit(fields, record->unitText);
    fileName(fields, record->anlRCName);
    fileBounds(fields, *record);
    fileId(fields, *record);
  }
}

void CaepOptResultCase::Read(DbFields& fields) {
  Adesk::UInt16 version = 0;
  CaeString name;
  fields.UInt16(version);
  // A record from a newer data version is refused.
  CAE_CHECK(version <= kDbDataVersion);
  fields.String(name);
  AcDbObjectId resultModel, secondModel;
  fields.Id(resultModel, DbFields::Ref::SoftPointer);
  fields.Id(secondModel, DbFields::Ref::SoftPointer);
  Adesk::Int16 initialized = 0, history = 0, sensitivity = 0, exitCode = 0;
  fields.Int16(initialized);
  fields.Int16(history);
  fields.Int16(sensitivity);
  fields.Int16(exitCode);
  CaeString text;
  fields.String(text);
  // A record read with no name gets one from the object handle, e.g. "Case_1A3" for handle 1A3,
  // and a message says so.
  if (name.IsEmpty()) {
    name = CaeString(("Case_" + objectHandle().text()).c_str());
    acutPrintf("\n%s: the case has no name; it is named %s.", dbObjectLabel(this, kStoredName).c_str(), name.Text());
  }
  // Undo gives back the ids from before the post-load pass cleared those naming no model it could
  // use; such an object never becomes one, so they stay cleared.
  if (fields.DwgFiler() && fields.DwgFiler()->filerType() == AcDb::kUndoFiler) {
    dbEraseUnusableId(resultModel, dbNamesA<::AnlModel>);
    dbEraseUnusableId(secondModel, dbNamesA<::AnlModel>);
  }
  // What was read so far is kept even when a later field fails.
  Name(name);
  resultModelId_ = resultModel;
  secondModelId_ = secondModel;
  SetInitialized(initialized);
  SetHasHistory(history);
  SetHasSensitivity(sensitivity);
  SetExitCode(exitCode);
  dbFollowErasedState(*this, *this);
  if (exitCode != 0) {
    AnlControl* control = AnlControl::GetCurrent();
    // Without a current analysis control the location is empty and the leaf alone becomes the file
    // name; otherwise the leaf is joined onto the control's location.
    const std::filesystem::path location = control ? std::filesystem::path(control->Location().c_str()) : "";
    SetFileName(CaeString((location / dbOptFileLeaf(text).c_str()).string()));
    return;
  }
  AnlJobName(text);
  NumCycles(0);
  // Only records above version 200 file the presence flags and the scale; older ones always hold
  // both records, so the flags default to 1 and the scale keeps the set's current value.
  const bool flagged = version > kFlagRecordVersion;
  // The records are rebuilt whole; a second read (undo, redo) replaces them.
  CaeString objectiveName, objectiveResponse, objectiveUnit;
  Adesk::Int16 hasObjective = 1;
  if (flagged) fields.Int16(hasObjective);
  double scale = ObjectiveScale();
  if (hasObjective != 0) {
    fileName(fields, objectiveName);
    fileName(fields, objectiveResponse);
    fileUnit(fields, objectiveUnit);
    if (flagged) fields.Double(scale);
  }
  Adesk::Int16 hasMax = 1;
  if (flagged) fields.Int16(hasMax);
  CaeString maxName, maxUnit;
  if (hasMax != 0) {
    fileName(fields, maxName);
    fileUnit(fields, maxUnit);
  }
  // The count argument is ignored when reading; the checked count sizes the vector, so a bad count
  // raises before anything is allocated.
  const Adesk::Int16 variableCount = fileCount(fields, 0);
  std::vector<OptResultData> variables(static_cast<std::size_t>(variableCount));
  for (OptResultData& record : variables) {
    CaeString recordName;
    fileName(fields, recordName);
    record.Name(recordName);
    fileUnit(fields, record.unitText);
    fileBounds(fields, record);
    fileId(fields, record);
  }
  const Adesk::Int16 constraintCount = fileCount(fields, 0);
  std::vector<OptResultData> constraints(static_cast<std::size_t>(constraintCount));
  for (OptResultData& record : constraints) {
    CaeString recordName;
    fileName(fields, recordName);
    record.Name(recordName);
    fileName(fields, record.responseText);
    fileUnit(fields, record.unitText);
    fileName(fields, record.anlRCName);
    fileBounds(fields, record);
    fileId(fields, record);
  }

  // The old records are dropped only now, with every field read; a failure above leaves them as
  // they were.
  ClearRecords();
  if (hasObjective != 0) {
    OptResultData* objective = NewObjective();
    // Each New call must hand back a record; a null one raises partway through the rebuild.
    CAE_CHECK(objective != nullptr);
    objective->Name(objectiveName);
    objective->responseText = objectiveResponse;
    objective->unitText = objectiveUnit;
    SetObjectiveScale(scale);
  }
  if (hasMax != 0) {
    OptResultData* max = NewMaxConstraint();
    CAE_CHECK(max != nullptr);
    max->Name(maxName);
    max->unitText = maxUnit;
  }
  for (const OptResultData& read : variables) {
    OptResultData* record = NewResVariable();
    CAE_CHECK(record != nullptr);
    record->Name(read.Name());
    record->unitText = read.unitText;
    record->lower = read.lower;
    record->upper = read.upper;
    record->SetId(read.Id());
  }
  for (const OptResultData& read : constraints) {
    OptResultData* record = NewResConstraint();
    CAE_CHECK(record != nullptr);
    record->Name(read.Name());
    record->responseText = read.responseText;
    record->unitText = read.unitText;
    record->anlRCName = read.anlRCName;
    record->lower = read.lower;
    record->upper = read.upper;
    record->SetId(read.Id());
  }
  SetPendingRead(1);
}

int dbOptPurgeDiscardedHistories(AcDbDatabase* db, CaepAnlControl& control) {
  const std::string location = control.Location().Str();
  // With no database or no control location there is no folder to remove from, so nothing is
  // counted.
  if (!db || location.empty()) return 0;
  const std::filesystem::path folder(location);
  int removed = 0;
  DbTransaction transaction(db);
  for (const AcDbObjectId& id : control.Ids(DbStoredKind::OptModel)) {
    auto* model = dynamic_cast<CaepOptModel*>(dbOpenMember(db, id, AcDb::kForRead));
    // Only Concept-type optimisation models are looked at.
    if (!model || model->Type() != CaeOptConcept) continue;
    for (const AcDbObjectId& setId : model->OptResultCaseIds()) {
      auto* set = dynamic_cast<CaepOptResultCase*>(dbOpenMember(db, setId, AcDb::kForRead, true));
      // A set that is not discarded, one discarded only in this session, or one with no results
      // file is skipped.
      if (!set || !set->DiscardedBeforeOpening() || set->FileName().IsEmpty()) continue;
      std::error_code error;
      // The error_code overload keeps a failed removal from throwing; remove answers false both on
      // failure and when the file is already gone, so only files actually deleted are counted.
      if (std::filesystem::remove(folder / dbOptFileLeaf(set->FileName()).Str(), error)) ++removed;
    }
  }
  return removed;
}
