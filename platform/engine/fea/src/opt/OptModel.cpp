/*
 * Implements the optimisation model and what it records. Objective and constraint functions name a
 * response type, from which their text and unit come. A result case turns the owner's objective,
 * variables and constraints into per-cycle records, then fills them from a history file or writes
 * them back to one. The model keeps lists of constraints, analysis result cases, optimisation
 * result cases and jobs, each walked with a First/Next pair that shares one cursor and one
 * activeOnly flag per list, so a walk must start with First and two walks of one list must not
 * overlap. Deck writing groups result cases by analysis type and writes one deck for each group.
 */
#include "fea/OptModel.h"

#include <algorithm>
#include <filesystem>

#include "amg/CaeMsgCall.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/FeaMessages.h"
#include "fea/FerState.h"
#include "fea/OptConceptJob.h"
#include "fea/OptRun.h"
#include "model/CheckReport.h"
#include "model/LiveWalk.h"
#include "results/UnitText.h"
#include "solve/DeckText.h"
#include "solve/JobFolder.h"

CAE_DEFINE_TYPE_INFO(OptFunction, CaeAttrib)
CAE_DEFINE_TYPE_INFO(OptObjective, OptFunction)
CAE_DEFINE_TYPE_INFO(OptConstraint, OptFunction)

namespace {

// The text and unit type of one response type; a response type is the index of its entry in
// kResponses.
struct ResponseInfo {
  const char* text;
  CaeUnitType unit;
};

// Entries are found by position, so their order must follow the response type values; a type past
// the last entry has no text and no unit.
constexpr ResponseInfo kResponses[] = {
    {"mass", CaeUtMass},     {"volume", CaeUtVolume}, {"frequency", CaeUtFrequency}, {"load factor", CaeUtNone},
    {"stress", CaeUtStress}, {"strain", CaeUtStrain}, {"displacement", CaeUtLength}, {"displacement", CaeUtLength},
};

// Null for a negative type or one past the table's end, which callers turn into empty text and
// CaeUtNone.
const ResponseInfo* FindResponse(int type) {
  return type >= 0 && type < static_cast<int>(std::size(kResponses)) ? &kResponses[type] : nullptr;
}

// A walk that, with activeOnly, also passes over inactive items.
template <class T>
T* Skip(CaeCursorList<T>& list, T* item, bool activeOnly) {
  while (item && (item->IsMarkedAsErased() || (activeOnly && !item->IsActive()))) item = list.NextAfter(nullptr);
  return item;
}

template <class T>
T* FirstOf(CaeCursorList<T>& list, bool activeOnly) {
  // Puts the list's cursor on its head, then steps on with NextAfter(nullptr) past erased items,
  // and past inactive ones when activeOnly is set, leaving the cursor on the item returned.
  return Skip(list, list.First(), activeOnly);
}

template <class T>
T* NextOf(CaeCursorList<T>& list, bool activeOnly) {
  // With no current item on the list there is nothing to step from, so the walk ends with null.
  if (!list.Current()) return nullptr;
  return Skip(list, list.NextAfter(nullptr), activeOnly);
}

}  // namespace

// --- OptParameters -------------------------------------------------------------------------

OptParameters::OptParameters()
    : shapeMaxCycles(10),
      constraintActiveTolerance(-0.03),
      constraintViolatedTolerance(0.003),
      relativeObjectiveChange(0.001),
      absoluteObjectiveChange(1.0e-4),
      relativeVariableChange(0.001),
      maxConstraintViolation(0.003),
      sensitivityOnly(0),
      conceptMaxCycles(30),
      conceptConvergenceSpeed(3),
      conceptFirstChange(0.1),
      conceptChangeMode(0),
      spareInt(0),
      spareValue(0.0),
      spareFlag(0) {}

// --- OptFunction ---------------------------------------------------------------------------

OptFunction::OptFunction() = default;

// The name goes both to CaeName and to the OptFunction base, and the response type picks the table
// entry used by ResponseText and UnitType.
OptFunction::OptFunction(const CaeString& name, OptResponseType responseType)
    : CaeName(name), responseType_(responseType) {}

OptFunction::~OptFunction() = default;

// Empty text for a response type that has no table entry.
CaeString OptFunction::ResponseText() const {
  const ResponseInfo* info = FindResponse(responseType_);
  return info ? CaeString(info->text) : CaeString();
}

// CaeUtNone for a response type that has no table entry.
CaeUnitType OptFunction::UnitType() const {
  const ResponseInfo* info = FindResponse(responseType_);
  return info ? info->unit : CaeUtNone;
}

// The text of UnitType(), so an unknown response type gives the text of CaeUtNone.
CaeString OptFunction::UnitText() const { return fea_detail::UnitTypeText(UnitType()); }

// A null case fails the check; the case is added through AppendOnce.
void OptFunction::AddAnlResultCase(AnlResltCase* resultCase) {
  CAE_CHECK(resultCase);
  fea_detail::AppendOnce(resultCases_, resultCase);
}

// RemoveFromResultCase repeats this while it returns non-zero, treating that as an entry removed.
int OptFunction::RemoveAnlResultCase(AnlResltCase* resultCase) { return fea_detail::Unlist(resultCases_, resultCase); }

// Starts a walk over the live entries of this function's case list; NextAnlResultCase continues
// that walk.
AnlResltCase* OptFunction::FirstAnlResultCase() { return fea_detail::FirstLive(resultCases_); }

AnlResltCase* OptFunction::NextAnlResultCase() { return fea_detail::NextLive(resultCases_); }

// A default objective is named kDefaultName.
OptObjective::OptObjective() : CaeName(CaeString(kDefaultName)) {}

// An empty name falls back to kDefaultName for CaeName, while OptFunction is given the name
// exactly as passed.
OptObjective::OptObjective(const CaeString& name, OptResponseType responseType)
    : CaeName(name.IsEmpty() ? CaeString(kDefaultName) : name), OptFunction(name, responseType) {}

// --- OptConstraint -------------------------------------------------------------------------

OptConstraint::OptConstraint() = default;

OptConstraint::OptConstraint(int) {}

OptConstraint::OptConstraint(const CaeString& name, int components, CaeCoordSys* coordSys, OptResponseType responseType,
                             CaeTopoRef* topoRef)
    : CaeName(name), OptFunction(name, responseType) {
  // The components, coordinate system and topology reference are set through their setters once
  // both bases are built.
  Components(components);
  CoordSys(coordSys);
  SetTopoRef(topoRef);
}

// A null case fails the check; a case already listed is not added again.
void OptConstraint::AddToResultCase(AnlResltCase* resultCase) {
  CAE_CHECK(resultCase);
  if (!InResultCase(resultCase)) AddAnlResultCase(resultCase);
}

// Without an owner nothing is added. The owner's active live cases are collected before any is
// added, so the model's walk has ended before AddToResultCase walks this constraint's own list.
void OptConstraint::AddToAllResultCases() {
  ::OptModel* model = Owner();
  if (!model) return;
  std::vector<AnlResltCase*> cases;
  for (AnlResltCase* rc = model->FirstAnlResultCase(1); rc; rc = model->NextAnlResultCase()) cases.push_back(rc);
  for (AnlResltCase* rc : cases) AddToResultCase(rc);
}

// Repeats until Unlist removes nothing, so every entry for that case goes, duplicates included.
void OptConstraint::RemoveFromResultCase(AnlResltCase* resultCase) {
  while (RemoveAnlResultCase(resultCase)) {}
}

// The listed cases are copied first because removing them changes the list that the walk runs
// over.
void OptConstraint::RemoveFromAllResultCases() {
  std::vector<AnlResltCase*> listed;
  for (AnlResltCase* rc = FirstAnlResultCase(); rc; rc = NextAnlResultCase()) listed.push_back(rc);
  for (AnlResltCase* rc : listed) RemoveFromResultCase(rc);
}

// A null case gives 0; otherwise a linear search of this constraint's live cases, which moves this
// list's cursor.
int OptConstraint::InResultCase(const AnlResltCase* resultCase) {
  if (!resultCase) return 0;
  for (AnlResltCase* rc = FirstAnlResultCase(); rc; rc = NextAnlResultCase())
    if (rc == resultCase) return 1;
  return 0;
}

// 1 when at least one live case is listed, 0 otherwise.
int OptConstraint::InAnyResultCase() { return FirstAnlResultCase() ? 1 : 0; }

// Drops every listed case that is not among the owner's active live cases; without an owner the
// live list stays empty, so every listed case is dropped.
void OptConstraint::BuildResultCaseList() {
  std::vector<AnlResltCase*> live;
  if (::OptModel* model = Owner())
    for (AnlResltCase* rc = model->FirstAnlResultCase(1); rc; rc = model->NextAnlResultCase()) live.push_back(rc);
  std::vector<AnlResltCase*> listed;
  for (AnlResltCase* rc = FirstAnlResultCase(); rc; rc = NextAnlResultCase()) listed.push_back(rc);
  for (AnlResltCase* rc : listed)
    if (std::find(live.begin(), live.end(), rc) == live.end()) RemoveFromResultCase(rc);
}

// --- OptVariable and OptVariableSet --------------------------------------------------------

OptVariable::OptVariable() : unitType_(CaeUtLength) {}

// The name is set in the body too (see AnlModel's constructor).
OptVariable::OptVariable(const CaeString& name) : CaeName(name), unitType_(CaeUtLength) { Name(name); }

OptVariable::~OptVariable() = default;

// The unit text of unitType_, which both constructors set to CaeUtLength.
CaeString OptVariable::UnitText() const { return fea_detail::UnitTypeText(unitType_); }

// Stores the value and reports success every time.
int OptVariable::ApplyValue(double value) {
  value_ = value;
  return 1;
}

// Restarts the walk at index 0; an empty set gives null.
OptVariable* OptVariableSet::FirstVariable() {
  cursor_ = 0;
  return variables_.empty() ? nullptr : variables_.front();
}

// Past the last variable the cursor parks at the size, so later calls keep returning null. With
// three variables: First gives [0], then Next gives [1] and [2], and the next call finds 0+1... up
// to 2+1 = 3 >= 3 and returns null.
OptVariable* OptVariableSet::NextVariable() {
  if (cursor_ + 1 >= variables_.size()) {
    cursor_ = variables_.size();
    return nullptr;
  }
  return variables_[++cursor_];
}

// --- OptResultData and OptResultCase -------------------------------------------------------

double OptResultData::Value(int cycle) const { return cycle >= 0 && cycle < values_.Count() ? values_[cycle] : 0.0; }

// A negative cycle is ignored. Missing cycles are padded with 0: with two values stored,
// SetValue(4, x) appends zeros at 2, 3 and 4, then sets 4 to x.
void OptResultData::SetValue(int cycle, double value) {
  if (cycle < 0) return;
  while (values_.Count() <= cycle) values_.Append(0.0);
  values_[cycle] = value;
}

// 0 for a cycle with no row or a variable past its row's end, so a missing sensitivity reads the
// same as a zero one.
double OptResultData::Sensitivity(int cycle, int variable) const {
  if (cycle < 0 || static_cast<std::size_t>(cycle) >= sensitivities_.size()) return 0.0;
  const std::vector<double>& row = sensitivities_[static_cast<std::size_t>(cycle)];
  return variable >= 0 && static_cast<std::size_t>(variable) < row.size() ? row[static_cast<std::size_t>(variable)]
                                                                          : 0.0;
}

// Negative indices are ignored. Growing the outer vector leaves empty rows for the skipped cycles,
// and a short row is padded with zeros up to the variable.
void OptResultData::SetSensitivity(int cycle, int variable, double value) {
  if (cycle < 0 || variable < 0) return;
  if (sensitivities_.size() <= static_cast<std::size_t>(cycle))
    sensitivities_.resize(static_cast<std::size_t>(cycle) + 1);
  std::vector<double>& row = sensitivities_[static_cast<std::size_t>(cycle)];
  if (row.size() <= static_cast<std::size_t>(variable)) row.resize(static_cast<std::size_t>(variable) + 1, 0.0);
  row[static_cast<std::size_t>(variable)] = value;
}

// True only for a cycle whose row has at least one entry, so cycles skipped by SetSensitivity
// count as having none.
bool OptResultData::HasSensitivity(int cycle) const {
  return cycle >= 0 && static_cast<std::size_t>(cycle) < sensitivities_.size() &&
         !sensitivities_[static_cast<std::size_t>(cycle)].empty();
}

OptResultCase::OptResultCase() = default;

OptResultCase::OptResultCase(const CaeString& name) : CaeName(name) {}

OptResultCase::~OptResultCase() = default;

// Replaces any earlier objective record, which frees it and any pointer to it from an earlier
// call.
OptResultData* OptResultCase::NewObjective() {
  objective_ = std::make_unique<OptResultData>();
  return objective_.get();
}

// Replaces any earlier maximum constraint record in the same way.
OptResultData* OptResultCase::NewMaxConstraint() {
  maxConstraint_ = std::make_unique<OptResultData>();
  return maxConstraint_.get();
}

// Each record is held by its own unique_ptr, so pointers returned earlier stay valid while more
// records are added.
OptResultData* OptResultCase::NewResVariable() {
  variables_.push_back(std::make_unique<OptResultData>());
  return variables_.back().get();
}

OptResultData* OptResultCase::NewResConstraint() {
  constraints_.push_back(std::make_unique<OptResultData>());
  return constraints_.back().get();
}

// 0 when there is no objective record, or for a cycle it has no value for.
double OptResultCase::Objective(int cycle) const { return objective_ ? objective_->Value(cycle) : 0.0; }

double OptResultCase::MaxConstraint(int cycle) const { return maxConstraint_ ? maxConstraint_->Value(cycle) : 0.0; }

// Null for an index outside the records.
OptResultData* OptResultCase::ResultVariable(int index) const {
  return index >= 0 && index < NumResultVariable() ? variables_[index].get() : nullptr;
}

OptResultData* OptResultCase::ResultConstraint(int index) const {
  return index >= 0 && index < NumResultConstraint() ? constraints_[index].get() : nullptr;
}

// Frees every record; pointers obtained from the New or Result methods become invalid.
void OptResultCase::ClearRecords() {
  objective_.reset();
  maxConstraint_.reset();
  variables_.clear();
  constraints_.clear();
}

namespace {

// A Concept run records what its history file holds: the compliance as the objective and the
// volume fraction as its one constraint, whatever the model's objective and controls are.
void PrepareConcept(OptResultCase& results) {
  OptResultData* objective = results.NewObjective();
  objective->Name(CaeString(kOptConceptObjectiveName));
  objective->responseText = CaeString(kOptConceptObjectiveName);
  // The maximum constraint record is only given a name here.
  results.NewMaxConstraint()->Name(CaeString("Maximum constraint"));
  OptResultData* volume = results.NewResConstraint();
  volume->Name(CaeString(kOptConceptVolumeName));
  volume->responseText = CaeString(kOptConceptVolumeName);
  volume->anlRCName = CaeString(kOptConceptVolumeName);
  // The volume fraction's bounds are 0 and 1, so with the bounds method its value is plotted
  // unchanged.
  volume->lower = 0.0;
  volume->upper = 1.0;
  volume->SetId(1);
}

}  // namespace

// Rebuilds every record from the owner as it is now and marks the data uninitialised; without an
// owner the case is left with no records.
void OptResultCase::Prepare() {
  ClearRecords();
  initialized_ = 0;
  ::OptModel* model = Owner();
  if (!model) return;
  if (model->Type() == CaeOptConcept) return PrepareConcept(*this);
  if (OptObjective* objective = model->Objective()) {
    OptResultData* record = NewObjective();
    record->Name(objective->Name());
    record->responseText = objective->ResponseText();
    record->unitText = objective->UnitText();
  }
  NewMaxConstraint()->Name(CaeString("Maximum constraint"));
  // Variables() hands over a set that the caller must delete, either from the current control or a
  // new empty one.
  std::unique_ptr<OptVariableSet> variables(model->Variables());
  int id = 1;
  // Variables get ids 1, 2, 3 in walk order, and each record takes the variable's unit and bounds.
  for (OptVariable* v = variables->FirstVariable(); v; v = variables->NextVariable()) {
    OptResultData* record = NewResVariable();
    record->Name(v->Name());
    record->unitText = v->UnitText();
    v->Bounds(record->lower, record->upper);
    record->SetId(id++);
  }
  // The model's live analysis result cases: a constraint in none is evaluated on all of them.
  std::vector<AnlResltCase*> modelCases;
  for (AnlResltCase* rc = model->FirstAnlResultCase(1); rc; rc = model->NextAnlResultCase()) modelCases.push_back(rc);
  std::vector<OptConstraint*> constraints;
  for (OptConstraint* c = model->FirstConstraint(1); c; c = model->NextConstraint()) constraints.push_back(c);
  // One record for each pair of constraint and case, sharing the constraint's id: constraint A on
  // two cases gives two records with id 1, and B on one case then gets id 2.
  id = 1;
  for (OptConstraint* c : constraints) {
    // OptConstraintCases gives the constraint's own cases, or all the model's when it has none,
    // narrowed to those running the analysis its response needs.
    for (AnlResltCase* rc : OptConstraintCases(model->AnlModel(), *c, modelCases)) {
      OptResultData* record = NewResConstraint();
      record->Name(c->Name());
      record->responseText = c->ResponseText();
      record->unitText = c->UnitText();
      record->anlRCName = rc->Name();
      c->Bounds(record->lower, record->upper);
      record->SetId(id);
    }
    ++id;
  }
}

// Reads the history and settles how the run ended; returns 0 when reading fails, leaving fileName_
// unchanged.
int OptResultCase::ProcessResults() {
  ::OptModel* model = Owner();
  CaeString file = fileName_;
  // A Concept run keeps its history beside its job's files, named after the job.
  if (file.IsEmpty() && model && model->Type() == CaeOptConcept && !anlJobName_.IsEmpty())
    file = CaeString(OptConceptHistoryFile(std::filesystem::path(anlJobName_.Str())).string());
  // fileName_ is updated only once the file has been read.
  if (!InitializeData(file)) return 0;
  fileName_ = file;
  // How the run ended is not in its history: its cycles say whether it left a design.
  if (exitCode_ == OptExitRunning) exitCode_ = HasHistory() ? OptExitLastDesign : OptExitNothingUsable;
  // A message already set is kept; otherwise it is the standard text of the exit code.
  if (exitMessage_.IsEmpty()) exitMessage_ = CaeString(OptExitText(exitCode_));
  // A case with no result model is tied to the owner's current simulation model.
  if (model && !ResultAnlModel()) SetResultAnlModel(model->AnlModel());
  return 1;
}

// Returns 1 after recording every cycle, 0 when the file cannot be read or does not fit the
// records, in which case no cycle is recorded.
int OptResultCase::InitializeData(const CaeString& file) {
  std::vector<opt_history::Record> described;
  auto cycles = opt_history::Read(file.Str(), &described);
  // The history says what its numbers are; a run read back from a drawing keeps only its file,
  // so without that its records come from the owner as it is now.
  if (cycles && !described.empty())
    OptAdoptHistoryRecords(*this, described);
  else if (!Objective() && !MaxConstraintRecord())
    Prepare();
  // An unreadable file leaves the problem text set, so the cycles are never dereferenced.
  std::string problem;
  if (!cycles) problem = cycles.problem().Describe();
  const auto variables = static_cast<std::size_t>(NumResultVariable());
  const auto constraints = static_cast<std::size_t>(NumResultConstraint());
  // Each cycle must carry one design value per variable record and one value per constraint
  // record; when several do not, the message names the last of them.
  if (problem.empty())
    for (const OptCycle& c : *cycles)
      if (c.design.size() != variables || c.constraints.size() != constraints)
        problem = "cycle " + std::to_string(c.index) + " does not match the run's variables and constraints";
  if (!problem.empty()) {
    FerReader::ReportRefused(file, problem);
    return 0;
  }
  // Cycles are recorded only after every one of them has passed the check.
  for (const OptCycle& c : *cycles) OptRecordCycle(*this, c);
  initialized_ = 1;
  return 1;
}

int OptResultCase::InitializeData() { return InitializeData(fileName_); }

namespace {

// The recorded cycles, rebuilt from the records.
std::vector<OptCycle> RecordedCycles(const OptResultCase& results) {
  // Rebuilds cycles 0 through NumCycles() from the records, reading 0 wherever a record has no
  // value for a cycle.
  std::vector<OptCycle> cycles;
  const int variables = results.NumResultVariable();
  // A case with no history gives no cycles.
  if (!results.HasHistory()) return cycles;
  for (int k = 0; k <= results.NumCycles(); ++k) {
    OptCycle c;
    c.index = k;
    c.objective = results.Objective(k);
    c.maxConstraint = results.MaxConstraint(k);
    for (int i = 0; i < variables; ++i) c.design.push_back(results.ResultVariable(i)->Value(k));
    for (int j = 0; j < results.NumResultConstraint(); ++j)
      c.constraints.push_back(results.ResultConstraint(j)->Value(k));
    // Sensitivities go into a cycle only when the objective has them for it, and then so do those
    // of every constraint record.
    if (results.Objective() && results.Objective()->HasSensitivity(k)) {
      for (int i = 0; i < variables; ++i) c.objectiveSensitivity.push_back(results.Objective()->Sensitivity(k, i));
      for (int j = 0; j < results.NumResultConstraint(); ++j) {
        c.constraintSensitivity.emplace_back();
        for (int i = 0; i < variables; ++i)
          c.constraintSensitivity.back().push_back(results.ResultConstraint(j)->Sensitivity(k, i));
      }
    }
    cycles.push_back(std::move(c));
  }
  return cycles;
}

}  // namespace

// Writes the header and then each cycle in turn; after the first failed write no more are tried,
// and the failure is reported with the file's name and the problem's message.
int OptResultCase::SaveData(const CaeString& file) {
  kestrum::Status written =
      opt_history::Start(file.Str(), NumResultVariable(), NumResultConstraint(), OptHistoryRecords(*this));
  for (const OptCycle& c : RecordedCycles(*this))
    if (written) written = opt_history::Append(file.Str(), c);
  if (!written) {
    CaeMsgCall::Message(1, kFeaMsgCannotWrite, {file, CaeString(written.problem().message.c_str())});
    return 0;
  }
  return 1;
}

int OptResultCase::SaveData() { return SaveData(fileName_); }

// --- OptModel ------------------------------------------------------------------------------

OptModel::OptModel() { MarkAsNotCurrent(); }

// The name is also set in the body, as in AnlModel's constructor.
OptModel::OptModel(const CaeString& name) : CaeName(name) {
  Name(name);  // see AnlModel's constructor
  MarkAsNotCurrent();
}

OptModel::~OptModel() {
  // The lists refer to objects; those the model made go after them.
  constraints_.RemoveAll();
  anlResultCases_.RemoveAll();
  optResultCases_.RemoveAll();
  jobs_.RemoveAll();
}

::AnlModel* OptModel::AnlModel() { return anlModel_ && !anlModel_->IsMarkedAsErased() ? anlModel_ : nullptr; }

// The pointer is stored as given; AnlModel() hides it once it is marked erased.
void OptModel::SetAnlModel(::AnlModel* model) { anlModel_ = model; }

// Null when there is no objective or it is marked erased.
OptObjective* OptModel::Objective() { return objective_ && !objective_->IsMarkedAsErased() ? objective_ : nullptr; }

// The objective is given this model as its owner; a null objective just clears it.
void OptModel::SetObjective(OptObjective* objective) {
  objective_ = objective;
  if (objective) objective->Owner(this);
}

// A null constraint fails the check; otherwise it is appended through AppendOnce and takes this
// model as owner.
void OptModel::AddConstraint(OptConstraint* constraint) {
  CAE_CHECK(constraint);
  fea_detail::AppendOnce(constraints_, constraint);
  constraint->Owner(this);
}

// The constraint is only marked erased: it stays listed, walks pass over it and NumConstraints
// leaves it out.
void OptModel::RemoveConstraint(OptConstraint* constraint) {
  CAE_CHECK(constraint);
  constraint->MarkAsErased();
}

int OptModel::NumConstraints() { return fea_detail::CountLive(constraints_.Head()); }

// The activeOnly flag is kept for NextConstraint, so the next calls walk the same way until First
// is called again.
OptConstraint* OptModel::FirstConstraint(int activeOnly) {
  constraintsActiveOnly_ = activeOnly != 0;
  return FirstOf(constraints_, constraintsActiveOnly_);
}

std::vector<OptConstraint*> OptModel::ListedConstraints() {
  // This also restarts the constraint walk with activeOnly off, so any walk in progress is lost.
  FirstConstraint(0);  // a drawing's model lists them all on this walk's start
  std::vector<OptConstraint*> listed;
  // Every listed constraint, erased and inactive ones included.
  for (OptConstraint* c : constraints_.Head()) listed.push_back(c);
  return listed;
}

OptConstraint* OptModel::NextConstraint() { return NextOf(constraints_, constraintsActiveOnly_); }

int OptModel::MoveConstraint(OptConstraint* moved, OptConstraint* place) {
  return fea_detail::MoveToPositionOf(constraints_, moved, place);
}

void OptModel::AddAnlResultCase(AnlResltCase* resultCase) {
  CAE_CHECK(resultCase);
  fea_detail::AppendOnce(anlResultCases_, resultCase);
}

// Like RemoveConstraint, the case is only marked erased and stays listed.
void OptModel::RemoveAnlResultCase(AnlResltCase* resultCase) {
  CAE_CHECK(resultCase);
  resultCase->MarkAsErased();
}

int OptModel::NumAnlResultCases() { return fea_detail::CountLive(anlResultCases_.Head()); }

// The activeOnly flag is kept for NextAnlResultCase.
AnlResltCase* OptModel::FirstAnlResultCase(int activeOnly) {
  anlCasesActiveOnly_ = activeOnly != 0;
  return FirstOf(anlResultCases_, anlCasesActiveOnly_);
}

AnlResltCase* OptModel::NextAnlResultCase() { return NextOf(anlResultCases_, anlCasesActiveOnly_); }

int OptModel::MoveAnlResultCase(AnlResltCase* moved, AnlResltCase* place) {
  return fea_detail::MoveToPositionOf(anlResultCases_, moved, place);
}

// The model keeps ownership of the new case. AddOptResultCase must come before Prepare, because
// Prepare reads Owner(), which SetOwner sets; with the steps reversed the case would get no
// records.
OptResultCase* OptModel::NewOptResultCase(const CaeString& jobName, const CaeString& name) {
  auto resultCase = std::make_unique<OptResultCase>(name);
  OptResultCase* result = resultCase.get();
  ownedResultCases_.push_back(std::move(resultCase));
  result->AnlJobName(jobName);
  AddOptResultCase(result);
  result->Prepare();
  return result;
}

void OptModel::AddOptResultCase(OptResultCase* resultCase) {
  CAE_CHECK(resultCase);
  fea_detail::AppendOnce(optResultCases_, resultCase);
  resultCase->SetOwner(this);
}

// A case that is current is cleared as current first, then marked erased.
void OptModel::RemoveOptResultCase(OptResultCase* resultCase) {
  CAE_CHECK(resultCase);
  if (resultCase == currentResultCase_) SetCurrentOptResultCase(nullptr);
  resultCase->MarkAsErased();
}

// Uses the list's Count, not CountLive as the other counts do.
int OptModel::NumOptResultCases() { return optResultCases_.Count(); }

OptResultCase* OptModel::FirstOptResultCase(int activeOnly) {
  optCasesActiveOnly_ = activeOnly != 0;
  return FirstOf(optResultCases_, optCasesActiveOnly_);
}

OptResultCase* OptModel::NextOptResultCase() { return NextOf(optResultCases_, optCasesActiveOnly_); }

int OptModel::MoveOptResultCase(OptResultCase* moved, OptResultCase* place) {
  return fea_detail::MoveToPositionOf(optResultCases_, moved, place);
}

// The first case with that name, erased cases included.
OptResultCase* OptModel::FindOptResultCase(const CaeString& name) {
  for (OptResultCase* rc : optResultCases_.Head())
    if (rc->Name() == name) return rc;
  return nullptr;
}

OptResultCase* OptModel::CurrentOptResultCase() {
  return currentResultCase_ && !currentResultCase_->IsMarkedAsErased() ? currentResultCase_ : nullptr;
}

// The previous case is marked not current only when it differs, so setting the same case again
// keeps it marked current.
void OptModel::SetCurrentOptResultCase(OptResultCase* resultCase) {
  if (currentResultCase_ && currentResultCase_ != resultCase) currentResultCase_->MarkAsNotCurrent();
  currentResultCase_ = resultCase;
  if (resultCase) resultCase->MarkAsCurrent();
}

void OptModel::AddJob(AnlJob* job) {
  CAE_CHECK(job);
  // A job already listed is not appended twice.
  if (!jobs_.Find(job)->HasItem()) jobs_.Append(job);
}

void OptModel::RemoveJob(AnlJob* job) {
  CAE_CHECK(job);
  job->MarkAsErased();
}

int OptModel::NumJobs() { return jobs_.Count(); }

// The first job with that deck name, erased jobs included.
AnlJob* OptModel::FindJob(const CaeString& deckName) {
  for (AnlJob* job : jobs_)
    if (job->DeckName() == deckName) return job;
  return nullptr;
}

// The index counts erased jobs too; for an erased job the result is null.
AnlJob* OptModel::Job(int index) {
  CAE_CHECK_INDEX(index, jobs_.Count());
  CaeList<AnlJob>* node = jobs_.FirstNode();
  for (int i = 0; i < index; ++i) node = node->Next();
  return node->Item()->IsMarkedAsErased() ? nullptr : node->Item();
}

// The caller owns the returned set and must delete it.
OptVariableSet* OptModel::Variables() {
  AnlControl* control = AnlControl::GetCurrent();
  return control ? control->GetDesignVariables(this) : new OptVariableSet;
}

namespace {

// A control whose geometry is gone is erased for every other walk, so the walk takes erased ones
// too: a control erased by a person is passed over, one its geometry took is not.
void CheckControlGeometry(OptModel& model, fea_detail::CheckReport& report) {
  // Reports a finding for each constraint whose geometry is lost, and for each active one with no
  // topology reference.
  for (OptConstraint* c : model.ListedConstraints()) {
    if (c->GeometryLost() || (c->IsActive() && !c->GetTopoRef())) {
      CaeArray<CaeString> name;
      name.Append(c->Name());
      report.Finding(kFeaMsgControlNoGeometry, name);
    }
  }
}

}  // namespace

// Gathers every finding into messages, with their codes when codes is given, and the report's
// Finish gives the result.
int OptModel::CheckModel(CaeArray<CaeString>& messages, CaeArray<std::uint32_t>* codes) {
  fea_detail::CheckReport report(messages, codes);
  ::AnlModel* model = AnlModel();
  if (!model)
    report.Finding(kFeaMsgNoSimulationModel);
  else if (model->HasShellMesh())
    report.Finding(kFeaMsgOptShells);
  if (!Objective()) report.Finding(kFeaMsgNoObjective);
  // Shape runs need at least one design variable; every other type has its controls' geometry
  // checked instead.
  if (type_ == CaeOptShape) {
    std::unique_ptr<OptVariableSet> variables(Variables());
    if (variables->Count() == 0) report.Finding(kFeaMsgNoDesignVariables);
  } else {
    CheckControlGeometry(*this, report);
  }
  return report.Finish(kFeaMsgOptCheckFailed);
}

namespace {

// The deck of a run's starting design. A job made for the run (which has no files yet) gets a
// fresh folder under the scratch folder and a name "<model>Job<n>" that no job of the
// optimisation model has.
// Its result cases may need several analyses (a stress limit and a frequency limit): each is
// checked and written as a deck of its own, the first under the name given, the others beside it.
class OptDeckWriter : public AnlWriter {
 public:
  // The writer works on the owner's current simulation model with the given analysis code.
  OptDeckWriter(OptModel& owner, AnlCode code) : AnlWriter(owner.AnlModel(), code), owner_(owner) {}

  // With no analyses the base check runs. Otherwise every analysis is checked, even after one
  // fails, so the report lists all of them.
  int Check(CaeArray<CaeString>& report) override {
    const std::vector<OptAnalysis> analyses = Analyses();
    if (analyses.empty()) return AnlWriter::Check(report);
    int checked = 1;
    for (const OptAnalysis& analysis : analyses)
      if (!OptAnalysisWriter(*this, analysis)->Check(report)) checked = 0;
    return checked;
  }

  // The first deck takes fileName and the others a name from OptAnalysisDeckName. Writing stops at
  // the first failure, and on success message holds the last warning any deck gave.
  int Write(const CaeString& fileName, CaeString& message) override {
    const std::vector<OptAnalysis> analyses = Analyses();
    if (analyses.empty()) return AnlWriter::Write(fileName, message);
    CaeString warning;
    for (std::size_t k = 0; k < analyses.size(); ++k) {
      const CaeString file = k == 0 ? fileName : CaeString(OptAnalysisDeckName(fileName.Str(), analyses[k].type));
      if (!OptAnalysisWriter(*this, analyses[k])->Write(file, message)) return 0;
      if (!message.IsEmpty()) warning = message;
    }
    message = warning;
    return 1;
  }

  // A job without a base name first gets a name from UniqueJobName and a fresh folder; when the
  // folder cannot be made its message is returned with 0.
  int CreateDeck(AnlJob* job, const CaeString& deckFile, CaeString& message, int flag) override {
    CAE_CHECK(job);
    if (job->BaseName().IsEmpty()) {
      const CaeString name = UniqueJobName();
      const kestrum::Result<std::filesystem::path> folder = fea_detail::FreshJobFolder(name);
      if (!folder) {
        message = CaeString(folder.problem().message);
        return 0;
      }
      job->Create(CaeString((*folder / name.Str()).string()));
      job->SetName(name);
    }
    const std::vector<OptAnalysis> analyses = Analyses();
    if (analyses.empty()) return AnlWriter::CreateDeck(job, deckFile, message, flag);
    // Only the first analysis makes the job's deck; the others are written beside it, and their
    // result case names are added to the job.
    if (!OptAnalysisWriter(*this, analyses.front())->CreateDeck(job, deckFile, message, flag)) return 0;
    const CaeString warning = message;
    for (std::size_t k = 1; k < analyses.size(); ++k) {
      const CaeString file(OptAnalysisDeckName(job->DeckName().Str(), analyses[k].type));
      if (!OptAnalysisWriter(*this, analyses[k])->Write(file, message)) return 0;
      for (AnlResltCase* rc : analyses[k].cases) job->AddResltCaseNames(rc->Name(), rc->Name());
    }
    // When the last deck leaves no message, the first deck's warning is kept.
    if (message.IsEmpty()) message = warning;
    return 1;
  }

 private:
  // The writer's non-null result cases, grouped by OptRunAnalyses.
  std::vector<OptAnalysis> Analyses() const {
    std::vector<AnlResltCase*> cases;
    for (int i = 0; i < NumResltCases(); ++i)
      if (AnlResltCase* rc = ResltCase(i)) cases.push_back(rc);
    return OptRunAnalyses(owner_, cases);
  }

  // The first free "<model>Job<n>": with jobs WingJob1 and WingJob2 on model Wing it gives
  // WingJob3. Erased jobs come back null from Job and so take no name.
  CaeString UniqueJobName() {
    for (int n = 1;; ++n) {
      const CaeString name = CaeString::Format("%sJob%d", owner_.Name().Text(), n);
      bool taken = false;
      for (int i = 0; i < owner_.NumJobs() && !taken; ++i)
        if (AnlJob* job = owner_.Job(i)) taken = job->Name() == name;
      if (!taken) return name;
    }
  }
  OptModel& owner_;
};

}  // namespace

// No cases gives no analyses. A model that is not of stress, vibration or buckling type gets a
// single analysis of type -1 holding every case; otherwise cases are grouped by type in order of
// first appearance. A null model counts as a stress model.
std::vector<OptAnalysis> OptAnalysesOf(const ::AnlModel* model, const std::vector<AnlResltCase*>& cases) {
  std::vector<OptAnalysis> analyses;
  if (cases.empty()) return analyses;
  const AnlType own = model ? model->Type() : AnlStress;
  if (own != AnlStress && own != AnlVibration && own != AnlBuckling) {
    analyses.push_back({-1, cases});
    return analyses;
  }
  for (AnlResltCase* rc : cases) {
    const int type = OptCaseAnalysis(model, *rc);
    auto found =
        std::find_if(analyses.begin(), analyses.end(), [type](const OptAnalysis& a) { return a.type == type; });
    if (found == analyses.end()) found = analyses.insert(analyses.end(), OptAnalysis{type, {}});
    found->cases.push_back(rc);
  }
  return analyses;
}

// Each analysis gets the largest mode number among the objective and active constraints whose
// frequency or load factor response needs it: limits on modes 3 and 7 give the vibration analysis
// 7 modes.
std::vector<OptAnalysis> OptRunAnalyses(OptModel& run, const std::vector<AnlResltCase*>& cases) {
  std::vector<OptFunction*> functions;
  if (OptObjective* objective = run.Objective()) functions.push_back(objective);
  for (OptConstraint* c = run.FirstConstraint(1); c; c = run.NextConstraint()) functions.push_back(c);
  std::vector<OptAnalysis> analyses = OptAnalysesOf(run.AnlModel(), cases);
  for (OptAnalysis& analysis : analyses)
    for (const OptFunction* function : functions) {
      const OptResponseType type = function->ResponseType();
      if ((type == OptFrequency || type == OptLoadFactor) && OptAnalysisNeeded(type) == analysis.type)
        analysis.modes = std::max(analysis.modes, function->ModeNumber());
    }
  return analyses;
}

// For structural models this is the result case's own type; for any other model it is the model's
// type.
int OptCaseAnalysis(const ::AnlModel* model, const AnlResltCase& resultCase) {
  const AnlType own = model ? model->Type() : AnlStress;
  const bool structural = own == AnlStress || own == AnlVibration || own == AnlBuckling;
  return structural ? static_cast<int>(resultCase.Type()) : static_cast<int>(own);
}

// Mass and volume need no analysis (-1); frequency needs vibration, load factor needs buckling,
// and every other response needs stress.
int OptAnalysisNeeded(OptResponseType type) {
  switch (type) {
    case OptMass:
    case OptVolume: return -1;
    case OptFrequency: return AnlVibration;
    case OptLoadFactor: return AnlBuckling;
    default: return AnlStress;
  }
}

// A constraint's own cases are used, or the model's when it has none. If none of them runs the
// analysis its response needs, all of them are kept rather than none.
std::vector<AnlResltCase*> OptConstraintCases(const ::AnlModel* model, OptConstraint& constraint,
                                              const std::vector<AnlResltCase*>& modelCases) {
  std::vector<AnlResltCase*> cases;
  for (AnlResltCase* rc = constraint.FirstAnlResultCase(); rc; rc = constraint.NextAnlResultCase()) cases.push_back(rc);
  if (cases.empty()) cases = modelCases;
  const int needed = OptAnalysisNeeded(constraint.ResponseType());
  if (needed < 0) return cases;
  std::vector<AnlResltCase*> giving;
  for (AnlResltCase* rc : cases)
    if (OptCaseAnalysis(model, *rc) == needed) giving.push_back(rc);
  return giving.empty() ? cases : giving;
}

// Copies the given writer's settings into a new writer for one analysis and its cases; the caller
// owns it.
std::unique_ptr<AnlWriter> OptAnalysisWriter(const AnlWriter& from, const OptAnalysis& analysis) {
  auto writer = std::make_unique<AnlWriter>(from.Model(), from.Code());
  writer->SetOutputRequests(from.OutputRequests());
  writer->SetModeMethod(from.ModeMethod());
  // A limit on mode 7 needs seven modes whatever the run's default count.
  const int kept = fea_detail::ModesKept(from.NumModes(), analysis.type);
  // The analysis's mode count is used only when it exceeds the count from ModesKept; otherwise the
  // given writer's count is kept.
  writer->SetNumModes(analysis.modes > kept ? analysis.modes : from.NumModes());
  writer->SetLowMode(from.LowMode());
  writer->SetHighMode(from.HighMode());
  writer->SetTempConv(from.TempConv());
  writer->SetAnalysisType(analysis.type);
  writer->SetFactorWeighed(from.FactorWeighed());
  for (AnlResltCase* rc : analysis.cases) writer->AddResltCase(rc);
  return writer;
}

// Puts "_vibration", "_buckling" or "_stress" before the extension, and every other type counts as
// stress: "run/deck.dat" becomes "run/deck_stress.dat". A dot before the last slash is not taken
// as an extension, so "a.b/deck" becomes "a.b/deck_stress".
std::string OptAnalysisDeckName(const std::string& deck, int type) {
  const char* word = type == AnlVibration ? "vibration" : type == AnlBuckling ? "buckling" : "stress";
  const std::size_t slash = deck.find_last_of("/\\");
  const std::size_t dot = deck.rfind('.');
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = extension ? deck.substr(0, dot) : deck;
  return stem + "_" + word + (extension ? deck.substr(dot) : std::string());
}

// The caller owns the returned writer.
AnlWriter* OptModel::DeckWriter(int analysisCode) {
  return new OptDeckWriter(*this, static_cast<AnlCode>(analysisCode));
}

// The analyses of every live analysis result case of the model, with the responses' outputs.
void OptModel::SetWriterOptions(AnlWriter* writer) {
  CAE_CHECK(writer);
  for (AnlResltCase* resultCase = FirstAnlResultCase(1); resultCase; resultCase = NextAnlResultCase())
    writer->AddResltCase(resultCase);
  CaeFlags outputs;
  // These three output requests replace whatever the writer had before.
  outputs.SetValue(AnlWriter::kOutDisplacement | AnlWriter::kOutStress | AnlWriter::kOutStrain);
  writer->SetOutputRequests(outputs);
}
