#include "db/dbJob.h"

#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "amg/CaeMsgCall.h"
#include "amg/CaeUnit.h"
#include "arx/acutads.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbListeners.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "fea/OptModel.h"
#include "kestrum/process.h"
#include "mfc/win32_files.h"
#include "util/acDocStep.h"

namespace {

// Status and analysis code as filed, each checked against the engine's values.
struct JobState {
  Adesk::Int16 status = AnlStatusNew;
  Adesk::Int16 code = AnlCodeSolve;
};

void fileState(DbFields& fields, JobState& state, const AcDbObject* job, const char* className) {
  fields.Int16(state.status);
  fields.Int16(state.code);
  if (fields.Reading() && (state.status < AnlStatusNew || state.status > AnlStatusFailed || state.code < AnlCodeSolve ||
                           state.code > AnlCodeConcept)) {
    acutPrintf("\n%s: job status %d or analysis code %d is not one the engine knows.",
               dbObjectLabel(job, className).c_str(), state.status, state.code);
    CAE_GENERAL_ERROR();
  }
}

// Deck, analysis database, results, error file, analysis folder and base name.
void fileNames(DbFields& fields, const AnlJob& job) {
  CaeString names[6] = {job.DeckName(),  job.AnalysisDB(), job.ResultsFile(),
                        job.ErrorFile(), job.AnlDir(),     job.BaseName()};
  for (CaeString& name : names) fields.String(name);
}

// Read back, the five names are dropped unread: the engine derives them again from the base name.
CaeString readBaseName(DbFields& fields) {
  for (int i = 0; i < 5; ++i) fields.SkipString();
  CaeString baseName;
  fields.String(baseName);
  return baseName;
}

// A solver job's record ends from this version on with what its solve left and checked (none
// for a job that has not ended well); records of kDbDataVersion read as jobs without it.
constexpr Adesk::UInt16 kJobSolveRecordVersion = 631;
// From this version on it ends with the conditions the job was submitted with (none for a job of
// an older drawing, which read without them).
constexpr Adesk::UInt16 kJobConditionsVersion = 632;
// From this version on the solve's record ends with the checks that could not run and why (none
// in a record of an older drawing).
constexpr Adesk::UInt16 kJobSkippedChecksVersion = 633;
// At most so many files and result cases in a record read back.
constexpr Adesk::Int32 kMaxSolvedFiles = 16;
// At most so many checks that could not run in a record read back.
constexpr Adesk::Int32 kMaxSkippedChecks = 4096;

// A file of the record is named in the job's folder: a plain name, no path.
bool plainFileName(const CaeString& name) {
  const std::string& text = name.Str();
  return !text.empty() && text != "." && text != ".." && text.find_first_of("/\\") == std::string::npos;
}

// The totals of one case: the checks as flags, then loads, reactions, work and strain energy.
void fileCaseTotals(DbFields& fields, AnlCaseTotals& totals) {
  Adesk::Int16 checked = static_cast<Adesk::Int16>((totals.balanceChecked ? 1 : 0) | (totals.energyChecked ? 2 : 0));
  fields.Int16(checked);
  CAE_CHECK(checked >= 0 && checked <= 3);
  totals.balanceChecked = checked & 1;
  totals.energyChecked = checked & 2;
  for (double& v : totals.loads) fields.Double(v);
  for (double& v : totals.reactions) fields.Double(v);
  fields.Double(totals.work);
  fields.Double(totals.strain);
}

// The solve's record: whether there is one, its files (name and identity), its cases and, from
// kJobSkippedChecksVersion on (`skipped`), the checks that could not run.
void fileSolveRecord(DbFields& fields, std::optional<AnlSolveRecord>& record, bool skipped) {
  Adesk::Int16 present = record ? 1 : 0;
  fields.Int16(present);
  CAE_CHECK(present == 0 || present == 1);
  if (!present) {
    record.reset();
    return;
  }
  AnlSolveRecord filed = record.value_or(AnlSolveRecord{});
  Adesk::Int32 files = static_cast<Adesk::Int32>(filed.files.size());
  fields.Count(files, DbFields::kDxfInt32, kMaxSolvedFiles);
  filed.files.resize(static_cast<std::size_t>(files));
  for (AnlSolvedFile& file : filed.files) {
    CaeString name(file.name);
    fields.String(name);
    CAE_CHECK(plainFileName(name));
    file.name = name.Str();
    std::optional<FileIdentity> identity = file.identity;
    fields.Identity(identity);
    CAE_CHECK(identity.has_value());
    file.identity = *identity;
  }
  Adesk::Int32 cases = static_cast<Adesk::Int32>(filed.cases.size());
  fields.Count(cases);
  filed.cases.resize(static_cast<std::size_t>(cases));
  for (AnlCaseTotals& totals : filed.cases) fileCaseTotals(fields, totals);
  if (skipped) {
    Adesk::Int32 count = static_cast<Adesk::Int32>(filed.skipped.size());
    fields.Count(count, DbFields::kDxfInt32, kMaxSkippedChecks);
    filed.skipped.resize(static_cast<std::size_t>(count));
    for (AnlSkippedCheck& check : filed.skipped) {
      CaeString what(check.check), why(check.reason);
      fields.String(what);
      fields.String(why);
      check.check = what.Str();
      check.reason = why.Str();
    }
  }
  record = std::move(filed);
}

// The engine derives every file name from the base name; a job never created keeps none.
void createFrom(AnlJob& job, CaeString baseName) {
  if (!baseName.IsEmpty() || !job.BaseName().IsEmpty()) job.Create(std::move(baseName));
}

}  // namespace

// ---- CaepAnlDrvJobObj -------------------------------------------------------------------------

void CaepAnlDrvJobObj::AboutToChange() {
  if (!restoring_ && database()) dbWriteEnable(*this);
}

Acad::ErrorStatus CaepAnlDrvJobObj::subErase(Adesk::Boolean erasing) {
  if (Acad::ErrorStatus status = Stored::subErase(erasing); status != Acad::eOk) return status;
  if (!erasing) erasedWithSubModel_ = false;
  return Acad::eOk;
}

void CaepAnlDrvJobObj::File(DbFields& fields) const {
  Adesk::UInt16 version = kJobSkippedChecksVersion;
  fields.UInt16(version);
  JobState state{static_cast<Adesk::Int16>(GetStatus()), static_cast<Adesk::Int16>(AnalysisCode())};
  fileState(fields, state, this, kStoredName);
  fileNames(fields, *this);
  for (int type : kDbJobUnitOrder) {
    Adesk::Int32 unit = UnitSystem().GetUnit(type);
    fields.Int32(unit);
  }
  CaeString name = Name();
  Adesk::Int32 value = JobValue();
  fields.String(name);
  fields.Int32(value);
  Adesk::Int32 count = NumRCNames();
  fields.Count(count);
  for (int i = 0; i < count; ++i) {
    CaeString first, second;
    GetResltCaseNames(i, first, second);
    fields.String(first);
    fields.String(second);
  }
  std::optional<AnlSolveRecord> record;
  if (SolveRecord()) record = *SolveRecord();
  fileSolveRecord(fields, record, true);
  std::optional<AnlSolvedConditions> conditions;
  if (SolvedConditions()) conditions = *SolvedConditions();
  fields.Lines(conditions);
}

void CaepAnlDrvJobObj::Read(DbFields& fields) {
  Adesk::UInt16 version = 0;
  fields.UInt16(version);
  JobState state;
  fileState(fields, state, this, kStoredName);
  CaeString baseName = readBaseName(fields);
  CaeUnitSystem units;
  for (int type : kDbJobUnitOrder) {
    Adesk::Int32 unit = 0;
    fields.Int32(unit);
    if (CaeUnitSystem::BaseTypeOfUnit(unit) != type) {
      acutPrintf("\n%s: unit %d does not measure quantity type %d.", dbObjectLabel(this, kStoredName).c_str(), unit,
                 type);
      CAE_GENERAL_ERROR();
    }
    units.SetUnit(type, unit);
  }
  CaeString name;
  Adesk::Int32 value = 0;
  std::vector<std::pair<CaeString, CaeString>> pairs;
  if (version > 200) {
    fields.String(name);
    fields.Int32(value);
    Adesk::Int32 count = 0;
    fields.Count(count);
    for (Adesk::Int32 i = 0; i < count; ++i) {
      std::pair<CaeString, CaeString> pair;
      fields.String(pair.first);
      fields.String(pair.second);
      pairs.push_back(std::move(pair));
    }
  }
  std::optional<AnlSolveRecord> record;
  if (version >= kJobSolveRecordVersion) fileSolveRecord(fields, record, version >= kJobSkippedChecksVersion);
  std::optional<AnlSolvedConditions> conditions;
  if (version >= kJobConditionsVersion) fields.Lines(conditions);
  AboutToChange();  // once, for every setter below
  const DbRestoring restoring(restoring_);
  SetStatus(static_cast<AnlStatus>(state.status));
  SetAnalysisCode(static_cast<AnlCode>(state.code));
  createFrom(*this, std::move(baseName));
  SetUnitSystem(units);
  if (version > 200) {
    SetName(name);
    SetJobValue(value);
    SetResltCaseNames(std::move(pairs));
  }
  SetSolveRecord(std::move(record));
  SetSolvedConditions(std::move(conditions));
}

// ---- CaepAnlConstrJobObj ----------------------------------------------------------------------

void CaepAnlConstrJobObj::AboutToChange() {
  if (!restoring_ && database()) dbWriteEnable(*this);
}

namespace {

// The undo step of a Concept run's end.
constexpr char kConceptEndStep[] = "CAEP_OPT_CONCEPT_END";

}  // namespace

// The run ends while no command runs: its records and its design model are one undo step, so
// that UNDO takes them back before the submission that made the result set, and no design model
// outlives its set.
void CaepAnlConstrJobObj::ConceptRunEnded() {
  const DocumentStep step(database(), kConceptEndStep);
  dbNotifyConceptRunEnded(*this);
}

Acad::ErrorStatus CaepAnlConstrJobObj::subErase(Adesk::Boolean erasing) {
  if (Acad::ErrorStatus status = Stored::subErase(erasing); status != Acad::eOk) return status;
  if (!erasing) erasedWithSubModel_ = false;
  return Acad::eOk;
}

void CaepAnlConstrJobObj::File(DbFields& fields) const {
  Adesk::UInt16 version = kDbDataVersion;
  fields.UInt16(version);
  fileNames(fields, *this);
  for (int i = 0; i < 3; ++i) {
    CaeString text = Text(i);
    fields.String(text);
  }
  JobState state{static_cast<Adesk::Int16>(GetStatus()), static_cast<Adesk::Int16>(AnalysisCode())};
  fileState(fields, state, this, kStoredName);
  Adesk::Int32 value = JobValue();
  fields.Int32(value);
}

// All three texts come back: the engine's Create leaves them as they are.
void CaepAnlConstrJobObj::Read(DbFields& fields) {
  Adesk::UInt16 version = 0;
  fields.UInt16(version);
  CaeString baseName = readBaseName(fields);
  CaeString texts[3];
  for (CaeString& text : texts) fields.String(text);
  JobState state;
  fileState(fields, state, this, kStoredName);
  Adesk::Int32 value = 0;
  fields.Int32(value);
  AboutToChange();  // once, for every setter below
  const DbRestoring restoring(restoring_);
  createFrom(*this, std::move(baseName));
  for (int i = 0; i < 3; ++i) SetText(i, texts[i]);
  SetStatus(static_cast<AnlStatus>(state.status));
  SetAnalysisCode(static_cast<AnlCode>(state.code));
  SetJobValue(value);
}

namespace {

void keepFolderOf(AnlJob* job) {
  if (job && !job->AnlDir().IsEmpty()) kestrum::KeepProcessFolder(mfc::posixPath(job->AnlDir().c_str()));
}

}  // namespace

void dbKeepNamedScratchFolders(AcDbDatabase* database) {
  CaepAnlControl* control = dbControlOf(database);
  if (!control) return;
  if (!control->Location().IsEmpty()) kestrum::KeepProcessFolder(mfc::posixPath(control->Location().c_str()));
  for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel())
    for (int i = 0; i < model->NumJobs(); ++i) keepFolderOf(model->GetJob(i));
  for (OptModel* model = control->FirstOptModel(); model; model = control->NextOptModel())
    for (int i = 0; i < model->NumJobs(); ++i) keepFolderOf(model->Job(i));
}
