/*
 * Formats the store's analysis models as text. Each model gets one line, then indented lines for
 * its live sub-models, jobs, result sets, constraints and pairs. dumpDrawingModels walks the
 * control's model ids inside one DbTransaction and counts the live models. Members are opened
 * through dbOpenLive, so any that do not open are left out rather than printed. Doubles use a
 * 17-significant-digit format, so any change in a filed value shows in the text.
 */
#include "store_dump.h"

#include <cstdio>
#include <sstream>

#include "amg/CaeCoordSys.h"
#include "amg/CaeMaterial.h"
#include "arx/dbdatabase.h"
#include "arx/dbtrans.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbJob.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "db/dbResultSet.h"
#include "db/dbSubModel.h"
#include "store_handle.h"

namespace {

std::string number(double value) {
  char text[40];
  // %.17g gives enough digits to tell any two doubles apart: 0.1 + 0.2 prints as
  // 0.30000000000000004, not 0.3.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string quoted(const CaeString& text) { return "\"" + text.Str() + "\""; }

template <class T>
T* openLive(AcDbDatabase* db, AcDbObjectId id) {
  // Null both when dbOpenLive gives nothing and when the object is of another class; the callers
  // skip such ids.
  return T::cast(dbOpenLive(db, id, AcDb::kForRead));
}

std::string jobNames(const AnlJob& job) {
  return " base " + quoted(job.BaseName()) + " deck " + quoted(job.DeckName()) + " db " + quoted(job.AnalysisDB()) +
         " results " + quoted(job.ResultsFile()) + " error " + quoted(job.ErrorFile()) + " dir " + quoted(job.AnlDir());
}

std::string jobState(const AnlJob& job) {
  std::ostringstream out;
  // The stream has no boolalpha, so the erased flag prints as 0 or 1.
  out << " status " << job.GetStatus() << " code " << job.AnalysisCode() << " value " << job.JobValue() << " erased "
      << job.IsMarkedAsErased();
  return out.str();
}

// The conditions a solve recorded, quoted one by one; "unrecorded" when there is no record.
std::string conditionsOf(const AnlSolvedConditions* conditions) {
  // A null pointer means no record at all, while an empty list prints " conditions" with nothing
  // after it, so the two stay distinct.
  if (!conditions) return " conditions unrecorded";
  std::string out = " conditions";
  for (const std::string& line : *conditions) out += ' ' + quoted(CaeString(line));
  return out;
}

}  // namespace

std::string dumpSubModel(CaepAnlSubModelObj* sub) {
  std::ostringstream out;
  out << "sub " << quoted(sub->Name()) << " id " << sub->Id() << " material " << quoted(sub->MaterialName()) << " mesh "
      << handleOf(sub->MeshId()) << " erased " << sub->IsMarkedAsErased();
  if (const auto& desc = sub->ElementDesc())
    out << " element " << desc->order << '/' << desc->shape << '/' << desc->type << '/' << desc->subType << " value "
        << number(desc->type == CaeElemShell ? sub->PropValue() : 0.0);
  else
    out << " element none";
  // CoordSysKind is given the pointer even when it is null; the 16 matrix values follow only when
  // a system is assigned.
  out << " coordsys " << CaepAnlSubModelObj::CoordSysKind(sub->GetCoordSys());
  if (const CaeCoordSys* system = sub->GetCoordSys()) {
    double values[16];
    system->GetTransform().ToArray(values);
    for (double value : values) out << ' ' << number(value);
  }
  return out.str();
}

std::string dumpDrvJob(const CaepAnlDrvJobObj* job) {
  std::ostringstream out;
  out << "job " << quoted(job->Name()) << jobState(*job) << jobNames(*job) << " units";
  for (int type = 0; type < 8; ++type) out << ' ' << job->UnitSystem().GetUnit(type);
  out << " pairs";
  for (int i = 0; i < job->NumRCNames(); ++i) {
    CaeString first, second;
    job->GetResltCaseNames(i, first, second);
    out << ' ' << quoted(first) << '=' << quoted(second);
  }
  out << " solve record";
  if (const AnlSolveRecord* record = job->SolveRecord()) {
    for (const AnlSolvedFile& file : record->files)
      out << ' ' << quoted(file.name) << ' ' << file.identity.size << '/' << std::hex << file.identity.hash << std::dec;
    for (const AnlCaseTotals& totals : record->cases) {
      // The two flags print run together, e.g. "10" for balance checked and energy not.
      out << " case " << totals.balanceChecked << totals.energyChecked;
      for (double v : totals.loads) out << ' ' << number(v);
      for (double v : totals.reactions) out << ' ' << number(v);
      out << ' ' << number(totals.work) << ' ' << number(totals.strain);
    }
    for (const AnlSkippedCheck& skipped : record->skipped)
      out << " not checked " << quoted(skipped.check) << ' ' << quoted(skipped.reason);
  } else {
    out << " none";
  }
  out << conditionsOf(job->SolvedConditions());
  return out.str();
}

std::string dumpConstrJob(const CaepAnlConstrJobObj* job) {
  std::ostringstream out;
  out << "constrained job" << jobState(*job) << jobNames(*job) << " texts";
  for (int i = 0; i < 3; ++i) out << ' ' << quoted(job->Text(i));
  return out.str();
}

std::string dumpResultSet(CaepResultCaseObj* set) {
  std::ostringstream out;
  out << "results " << quoted(set->Name()) << " modal " << set->IsModal() << " type " << set->AnalType() << ' '
      << quoted(set->AnalTypeName()) << " subsets " << quoted(set->SubSetName()) << " units " << set->SubSetUnits()
      << " erased " << set->IsMarkedAsErased() << " model-shape " << set->IsModelShape() << " model-concept "
      << set->IsModelConcept() << " values";
  for (int i = 0; i < set->NumSubSets(); ++i) out << ' ' << number(set->GetSubSet(i)->GetValue());
  if (const std::optional<FileIdentity>& identity = set->DataIdentity())
    out << " data " << identity->size << '/' << std::hex << identity->hash << std::dec;
  else
    out << " data unidentified";
  out << conditionsOf(set->SolvedConditions());
  // Results are walked with the set's own First/Next calls until one answers null.
  for (FerResult* result = set->FirstResult(); result; result = set->NextResult()) {
    // Only file results carry a data file; any other kind prints a dash.
    auto* file = dynamic_cast<FerFileResult*>(result);
    out << "\n    result " << quoted(result->Name()) << " file " << (file ? quoted(file->GetDataFileForDB()) : "-")
        << " field " << result->IsField() << " entities " << result->EntityCount() << '/' << result->EntityType()
        << " quantity " << result->QuantityType() << " data " << result->DataType() << '/' << result->DataCount()
        << " subsets " << result->SubSetCount() << " max " << result->MaxEnt();
  }
  return out.str();
}

std::string dumpModel(CaepAnlModelObj* model) {
  AcDbDatabase* db = model->database();
  std::ostringstream out;
  out << "model " << quoted(model->Name()) << " type " << model->Type() << " id " << model->Id() << " tolerance "
      << number(model->GetMateRelTolerance()) << " erased " << model->IsMarkedAsErased();
  for (AcDbObjectId id : model->SubModelIds())
    if (auto* sub = openLive<CaepAnlSubModelObj>(db, id)) out << "\n  " << dumpSubModel(sub);
  for (AcDbObjectId id : model->JobIds()) {
    // The job is opened once and tried against both job classes; an id that matches neither adds
    // no line.
    AcDbObject* job = dbOpenLive(db, id, AcDb::kForRead);
    if (auto* drv = CaepAnlDrvJobObj::cast(job)) out << "\n  " << dumpDrvJob(drv);
    if (auto* constr = CaepAnlConstrJobObj::cast(job)) out << "\n  " << dumpConstrJob(constr);
  }
  for (AcDbObjectId id : model->ResultSetIds())
    if (auto* set = openLive<CaepResultCaseObj>(db, id)) out << "\n  " << dumpResultSet(set);
  for (AcDbObjectId id : model->ConstraintIds())
    if (dbOpenLive(db, id, AcDb::kForRead)) out << "\n  constraint " << handleOf(id);
  for (AcDbObjectId id : model->PairIds())
    if (dbOpenLive(db, id, AcDb::kForRead)) out << "\n  pair " << handleOf(id);
  return out.str();
}

std::string dumpDrawingModels(AcDbDatabase* db) {
  CaepAnlControl* control = dbControlOf(db);
  // Without a control the answer is the fixed text "no control".
  if (!control) return "no control";
  DbTransaction transaction(db);
  std::ostringstream out;
  int live = 0;
  for (AcDbObjectId id : control->Ids(DbStoredKind::AnlModel))
    if (auto* model = openLive<CaepAnlModelObj>(db, id)) {
      out << '\n' << dumpModel(model);
      ++live;
    }
  // The count comes first, e.g. "models 2" followed by one block per live model, so an erased
  // model lowers the count.
  return "models " + std::to_string(live) + out.str();
}
