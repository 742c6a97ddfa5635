// The optimisation rows of the AutoCAD interface: the part modeller's parameters, design variables
// and the values written back to the part, the active part's volume and size, and the drawing objects of an
// optimisation study made from the engine definitions the pages fill in.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CadInterface/AcCadInterface.h"
#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/UIDefaultNames.h"
#include "db/dbCase.h"
#include "db/dbControl.h"
#include "db/dbOpen.h"
#include "db/dbOptCon.h"
#include "db/dbOptModel.h"
#include "db/dbOptObj.h"
#include "db/dbOptVar.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AttLbcCase.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "mcad/amikey.h"
#include "mcad/amiparam.h"
#include "mcad/amipart.h"
#include "mcad/amipick.h"
#include "res/ResourceIds.h"
#include "topo/acTopoRef.h"
#include "topo/acTopoUtil.h"
#include "util/acObjKey.h"
#include "util/acPost.h"

namespace {

// Scope name passed to every global-parameter and active-part query of the part modeller here.
constexpr char kDesignerScope[] = "Designer";

// Releases every key of a key array handed out by the part modeller, then the array.
template <class Key>
void releaseKeys(Key** keys, int count) {
  // Null entries are skipped, so a caller can take a key out of the array by nulling its slot
  // before the release.
  for (int i = 0; i < count; ++i)
    if (keys[i] && keys[i]->isReleasable()) keys[i]->release();
  delete[] keys;
}

void releaseKey(AmiKey* key) {
  // Null-tolerant, and keys that report they are not releasable are left alone.
  if (key && key->isReleasable()) key->release();
}

// Null when there is no current control or it is not the drawing-backed kind.
CaepAnlControl* currentControl() { return dynamic_cast<CaepAnlControl*>(AnlControl::GetCurrent()); }

CaeString parameterName(const AmiParamKey* key) {
  // The modeller allocates the name text and the caller frees it with delete[] after copying it
  // into the CaeString.
  char* text = nullptr;
  CAE_CHECK(amiGetParamName(key, text) == Ami::eOk && text);
  CaeString name(text);
  delete[] text;
  return name;
}

// The live variables SetDesignVariableValues writes: the given one, or all of the control's.
std::vector<CaepOptVariable*> variablesToWrite(OptVariable* variable) {
  std::vector<OptVariable*> chosen;
  if (variable) {
    chosen.push_back(variable);
  } else if (AnlControl* control = AnlControl::GetCurrent()) {
    // The variable set is owned here and deleted on return, after its variables were listed.
    std::unique_ptr<OptVariableSet> set(control->GetDesignVariables(nullptr));
    for (OptVariable* v = set->FirstVariable(); v; v = set->NextVariable()) chosen.push_back(v);
  }
  std::vector<CaepOptVariable*> live;
  for (OptVariable* v : chosen) {
    // Erased variables are skipped entirely; if all are erased the list is empty and
    // SetDesignVariableValues answers false.
    if (v->IsMarkedAsErased()) continue;
    auto* stored = dynamic_cast<CaepOptVariable*>(v);
    // Keeping a null entry, rather than dropping it, makes SetDesignVariableValues refuse the
    // whole write.
    live.push_back(stored);  // null stands for a variable without key
  }
  return live;
}

// One parameter written by SetDesignVariableValues, with the value it had before.
struct WrittenParameter {
  AmiParamKey* key;
  double before;
};

// Writes the values without rebuilding, then rebuilds each part once; false when a part refused.
bool writeAndRegenerate(const std::vector<std::pair<AmiParamKey*, double>>& values,
                        const std::vector<AmiObjectKey*>& parts) {
  // kParamNoRegen defers rebuilding, so a part that uses several of the parameters is rebuilt once
  // with all of them set.
  for (const auto& [key, value] : values) CAE_CHECK(amiSetParamValue(key, value, Ami::kParamNoRegen) == Ami::eOk);
  bool built = true;
  for (AmiObjectKey* part : parts) {
    // A failed rebuild of one part does not stop the others from being rebuilt; any status other
    // than success or eRegenFailed raises the check.
    const AmiStatus status = amiRegen(part, 0);
    if (status == Ami::eRegenFailed)
      built = false;
    else
      CAE_CHECK(status == Ami::eOk);
  }
  return built;
}

// "constraint<n>" (shape) or "control<n>" (Concept) with the first n no live constraint of the
// model is named.
CaeString uniqueConstraintName(OptModel* model) {
  // Example: a shape model whose live constraints are named constraint1 and constraint2 gets
  // constraint3; with no model the stem is "constraint" and the answer is constraint1.
  const std::string stem = model && model->Type() == CaeOptConcept ? "control" : "constraint";
  std::vector<std::string> taken;
  if (model)
    for (OptConstraint* c = model->FirstConstraint(1); c; c = model->NextConstraint())
      taken.emplace_back(c->Name().c_str());
  // Ends because the taken list is finite, so some number beyond its size is always free.
  for (int n = 1;; ++n) {
    const std::string candidate = stem + std::to_string(n);
    if (std::find(taken.begin(), taken.end(), candidate) == taken.end()) return CaeString(candidate);
  }
}

bool equalIgnoringCase(const CaeString& a, const CaeString& b) {
  const std::string x = a.c_str(), y = b.c_str();
  // Lengths are compared first, then each byte is lowered through unsigned char so that bytes
  // above 127 are valid arguments to tolower.
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
         });
}

}  // namespace

// ---- parameters ---------------------------------------------------------------------------------

int AcCadInterface::GetParamDependencies(AmiParamKey* key) {
  // A null key is treated as having no dependencies.
  if (!key) return 0;
  int count = 0;
  AmiParamKey** keys = nullptr;
  CAE_CHECK(amiGetParamDeps(key, count, keys) == Ami::eOk);
  // Only the count is used; the dependent keys themselves are released at once.
  releaseKeys(keys, count);
  return count > 0 ? 1 : 0;
}

AmiParamKey* AcCadInterface::PickParameter() {
  const CaeString prompt = resLoadString(IDS_SELECT_PARAMETER_PROMPT);
  const CaeString failed = resLoadString(IDS_PARAMETER_SELECTION_FAILED);
  for (;;) {
    AmiPickObj pick;
    const AmiStatus status = amiPick(prompt.c_str(), Ami::kParamKey, nullptr, pick);
    // Ending the pick is the only way out without a parameter; a failed pick prints the failure
    // text and asks again.
    if (status == Ami::eUserEnded) return nullptr;
    if (status == Ami::eFailedPick) {
      acutPrintf("%s", failed.c_str());
      continue;
    }
    CAE_CHECK(status == Ami::eOk);
    AmiKey* key = nullptr;
    // A key that is not a parameter key is released before asking again, so no rejected key is
    // kept.
    auto* parameter = amiGetKeyFromPick(pick, key) == Ami::eOk ? dynamic_cast<AmiParamKey*>(key) : nullptr;
    if (!parameter || parameter->keyType() != Ami::kParamKey) {
      releaseKey(key);
      acutPrintf("%s", failed.c_str());
      continue;
    }
    // Parameters driven by other parameters cannot be design variables and are refused with their
    // own message.
    if (GetParamDependencies(parameter)) {
      releaseKey(parameter);
      acutPrintf("\n%s", resLoadString(IDS_DEPENDENT_PARAMETERS_NOT_ALLOWED).c_str());
      continue;
    }
    return parameter;
  }
}

// Outputs are cleared first, so an empty or failing query leaves a count of 0 and a null array.
void AcCadInterface::GetGlobalParams(int* count, CaeString** names) {
  *count = 0;
  *names = nullptr;
  int found = 0;
  AmiParamKey** keys = nullptr;
  CAE_CHECK(amiGetGlobalParams(kDesignerScope, found, keys) == Ami::eOk);
  std::vector<CaeString> kept;
  // parameterName can raise through CAE_CHECK; the key array is released before the error goes on.
  try {
    for (int i = 0; i < found; ++i) {
      const CaeString name = parameterName(keys[i]);
      if (!GetParamDependencies(keys[i])) kept.push_back(name);
    }
  } catch (...) {
    releaseKeys(keys, found);
    throw;
  }
  releaseKeys(keys, found);
  if (kept.empty()) return;
  *names = new CaeString[kept.size()];
  std::copy(kept.begin(), kept.end(), *names);
  *count = static_cast<int>(kept.size());
}

CaeString& AcCadInterface::GetParamName(CaeString& name, AmiParamKey* key) {
  name = parameterName(key);
  return name;
}

AmiParamKey* AcCadInterface::FindGlobalParam(CaeString name) {
  int count = 0;
  AmiParamKey** keys = nullptr;
  CAE_CHECK(amiGetGlobalParams(kDesignerScope, count, keys) == Ami::eOk);
  AmiParamKey* match = nullptr;
  // The name match is exact and case-sensitive, and the search stops at the first match.
  for (int i = 0; i < count && !match; ++i) {
    char* text = nullptr;
    const bool named = amiGetParamName(keys[i], text) == Ami::eOk && text && std::string(text) == name.c_str();
    delete[] text;
    // Swapping the match out nulls its slot, so releaseKeys frees every other key but keeps this
    // one alive.
    if (named) std::swap(match, keys[i]);
  }
  releaseKeys(keys, count);
  if (match && GetParamDependencies(match)) {
    acutPrintf("\n%s", resLoadString(IDS_DEPENDENT_PARAMETERS_NOT_ALLOWED).c_str());
    // A dependent match is released here and the caller gets null, the same as for a missing name.
    releaseKey(match);
    return nullptr;
  }
  return match;
}

// The variable's key while it still names a parameter (a deleted parameter answers null).
AmiParamKey* AcCadInterface::VariableParameterKey(OptVariable* variable) {
  auto* stored = dynamic_cast<CaepOptVariable*>(variable);
  AmiParamKey* key = stored ? stored->ParamKey() : nullptr;
  double value = 0.0;
  // Reading the value is used as the test of whether the parameter still exists.
  return key && amiGetParamValue(key, value) == Ami::eOk ? key : nullptr;
}

double AcCadInterface::GetParamValue(AmiParamKey* key) {
  double value = 0.0;
  CAE_CHECK(amiGetParamValue(key, value) == Ami::eOk);
  return value;
}

double AcCadInterface::GetParamValueByName(CaeString name) {
  AmiParamKey* key = FindGlobalParam(name);
  // A missing or dependent parameter answers 0.0, which the caller cannot tell apart from a real
  // zero.
  if (!key) return 0.0;
  double value = 0.0;
  const AmiStatus status = amiGetParamValue(key, value);
  // The key is released before the status check, so a failing read does not keep it.
  releaseKey(key);
  CAE_CHECK(status == Ami::eOk);
  return value;
}

// All or nothing: every live variable must have its parameter before anything is written; the
// values are written together and each part that uses them is rebuilt once; a part that cannot be
// built with them gets the values it had back, and the answer is false.
bool AcCadInterface::SetDesignVariableValues(OptVariable* variable) {
  const std::vector<CaepOptVariable*> variables = variablesToWrite(variable);
  if (variables.empty()) return false;
  std::vector<std::pair<AmiParamKey*, double>> values, before;
  for (CaepOptVariable* v : variables) {
    // A null entry or a variable whose parameter is gone ends the call before anything is written.
    AmiParamKey* key = v ? VariableParameterKey(v) : nullptr;
    if (!key) return false;
    // The new value is the variable's initial value; the parameter's present value is kept
    // alongside so it can be put back.
    values.emplace_back(key, v->InitialValue());
    before.emplace_back(key, GetParamValue(key));
  }
  std::vector<AmiObjectKey*> parts;
  bool built = false;
  try {
    // The parts that use any of the parameters are gathered before writing, so each one is rebuilt
    // once for the whole set.
    for (const auto& [key, value] : values) dbOptVarCollectUsingParts(key, parts);
    built = writeAndRegenerate(values, parts);
    if (!built) {
      acutPrintf("\nThe part cannot be built with these design variable values; it was left as it was.");
      // Putting the old values back must rebuild; a failure there raises the check instead of
      // returning.
      CAE_CHECK(writeAndRegenerate(before, parts));
      // Nothing changed: the variables hold their parameters' values again.
      for (std::size_t i = 0; i < variables.size(); ++i) variables[i]->InitialValue(before[i].second);
    }
  } catch (...) {
    // The part keys are released on both the throwing and the normal path.
    for (AmiObjectKey* part : parts) acReleaseKey(&part);
    throw;
  }
  for (AmiObjectKey* part : parts) acReleaseKey(&part);
  // Topology references are resolved again after either outcome, since the parts were rebuilt both
  // times.
  acReresolveAllTopology();
  return built;
}

OptVariable* AcCadInterface::CreateDesignVariable(OptVariable* prototype, AmiParamKey* key) {
  CAE_CHECK(prototype != nullptr && key != nullptr);
  CaepAnlControl* control = currentControl();
  CAE_CHECK(control != nullptr);
  double lower = 0.0, upper = 0.0;
  // The new variable copies the prototype's name, unit type, bounds and current mark, but takes
  // the given key.
  prototype->Bounds(lower, upper);
  auto made = std::make_unique<CaepOptVariable>(prototype->Name(), prototype->UnitType(), lower, upper, key, 1);
  if (prototype->IsMarkedAsCurrent())
    made->MarkAsCurrent();
  else
    made->MarkAsNotCurrent();
  CaepOptVariable* variable =
      dbPost(std::move(made), [control](CaepOptVariable& posted) { control->AddOptVariable(&posted); });
  // The parameter key is bound to the posted variable before it is closed.
  acBindObjectToKey(variable->ParamKey(), variable);
  variable->close();
  return variable;
}

namespace {

// Puts a new variable made from the prototype and the copied key where the old one was.
void replaceVariable(AcCadInterface& cad, OptVariable* old, OptVariable* prototype, AmiKey* key) {
  CaepAnlControl* control = currentControl();
  CAE_CHECK(control != nullptr && old != nullptr && key != nullptr);
  AmiKey* copy = nullptr;
  // The new variable gets its own copy of the key; a copy that is not a parameter key is released
  // before the general error is raised.
  CAE_CHECK(amiCopyKey(key, copy) == Ami::eOk);
  auto* parameter = dynamic_cast<AmiParamKey*>(copy);
  if (!parameter) {
    releaseKey(copy);
    CAE_GENERAL_ERROR();
  }
  OptVariable* created = cad.CreateDesignVariable(prototype, parameter);
  // The new variable takes the old one's place before the old one is deleted, so the move still
  // finds the old entry.
  control->MoveOptVariable(created, old);
  control->DeleteOptVariable(old);
}

}  // namespace

void AcCadInterface::CreateDesignVariableFromKey(OptVariable* old, OptVariable* prototype, AmiObjectKey* key) {
  // The object key must copy to a parameter key, or replaceVariable raises the general error.
  replaceVariable(*this, old, prototype, key);
}

void AcCadInterface::ReplaceDesignVariable(OptVariable* old, OptVariable* prototype, AmiParamKey* key) {
  replaceVariable(*this, old, prototype, key);
}

// ---- part data ----------------------------------------------------------------------------------

// The whole model: every part of the drawing (each body of an assembly), not the active one alone,
// so that a Concept run's share of the initial volume is a share of all it meshes.
double AcCadInterface::GetPartMassProps() {
  AcApDocument* document = acDocManagerPtr() ? acDocManagerPtr()->curDocument() : nullptr;
  double volume = 0.0;
  // Parts whose mass properties cannot be read add nothing to the sum.
  for (AcDbObjectId id : mcadPartIds(document ? document->database() : nullptr)) {
    AmiObjectKey part(Ami::kPartKey, id);
    AmiMassProps props;
    if (amiGetMassProps(&part, props) == Ami::eOk) volume += props.volume;
  }
  return volume;
}

// The argument is not used; the answer is the volume summed over all parts.
double AcCadInterface::GetPartVolume(int) { return GetPartMassProps(); }

double AcCadInterface::GetPartLength() {
  AmiObjectKey* part = nullptr;
  AmiMassProps props;
  const bool measured =
      amiGetActivePart(kDesignerScope, part) == Ami::eOk && part && amiGetMassProps(part, props) == Ami::eOk;
  acReleaseKey(&part);
  // A mass that is zero, negative or NaN fails the test and gives 0.0.
  if (!measured || !(props.mass > 0.0)) return 0.0;
  // The moments about x, y and z add up to twice the mass times the mean squared distance.
  const AcGeVector3d& moments = props.momentsOfInertia;
  // Example: moments 3, 5 and 4 with mass 3 give sqrt(12 / 6) ≈ 1.41.
  const double length = std::sqrt((moments.x + moments.y + moments.z) / (2.0 * props.mass));
  return std::isfinite(length) ? length : 0.0;
}

// ---- optimisation objects -----------------------------------------------------------------------

AnlJob* AcCadInterface::CreateOptJob() {
  AnlControl* control = AnlControl::GetCurrent();
  OptModel* model = control ? control->CurrentOptModel() : nullptr;
  // A job is made only for a current optimisation model that is linked to an analysis model.
  if (!model || !model->AnlModel()) return nullptr;
  return dbOptModelCreateJob(model);
}

double AcCadInterface::GetOptConstraintSymbolSize(OptConstraint* constraint) {
  // Constraints that are not stored in the drawing answer a size of 0.0 and, below, a colour of 0.
  auto* stored = dynamic_cast<CaepOptConstraint*>(constraint);
  return stored ? stored->SymbolSize() : 0.0;
}

int AcCadInterface::GetOptConstraintColor(OptConstraint* constraint) {
  auto* stored = dynamic_cast<CaepOptConstraint*>(constraint);
  return stored ? stored->Color() : 0;
}

AcBrEntity* AcCadInterface::GetBrepOfAttribute(CaeAttrib* attribute) {
  // A null attribute, or one whose reference is not an AcTopoRef, gives null.
  auto* reference = attribute ? dynamic_cast<AcTopoRef*>(attribute->GetTopoRef()) : nullptr;
  return reference ? acBrEntityFromKey(reference->GetKey()) : nullptr;
}

OptConstraint* AcCadInterface::CreateOptConstraint(OptFunction* definition, AcBrEntity* entity, double symbolSize,
                                                   int colour) {
  CAE_CHECK(definition != nullptr);
  OptModel* model = definition->Owner();
  CAE_CHECK(model != nullptr);
  // The record carries cartesian, cylindrical and spherical systems only.
  const CaeCoordSys* given = definition->CoordSys();
  // A face system is refused before anything is posted, so the model is left unchanged.
  if (given && std::string(given->KindName()) == "face") {
    acutPrintf("\nA design constraint cannot use a face coordinate system; nothing was created.");
    return nullptr;
  }
  AcTopoRef* reference = entity ? acTopoRefFromBrEntity(entity) : nullptr;
  // A given system is cloned; with none, an identity cartesian system is made.
  CaeCoordSys* system = given ? given->Clone() : new CaeCoordSysCartesian(CaeTransform());
  // An empty definition name is replaced by the first free constraint or control name of the
  // owning model.
  const CaeString name = definition->Name().IsEmpty() ? uniqueConstraintName(model) : definition->Name();
  auto made = std::make_unique<CaepOptConstraint>(name, definition->Components(), system, definition->ResponseType(),
                                                  reference, 1);
  CaepOptConstraint* constraint = dbPost(std::move(made), [&](CaepOptConstraint& posted) {
    posted.GenericIVal(definition->GenericIVal());
    posted.GenericFVal(definition->GenericFVal());
    posted.ModeNumber(definition->ModeNumber());
    double lower = 0.0, upper = 0.0;
    definition->Bounds(lower, upper);
    posted.SetBounds(lower, upper);
    std::vector<AnlResltCase*> cases;
    // The result cases are listed in full before any of them is joined, so the model's first/next
    // walk is not interleaved with changes.
    for (AnlResltCase* rc = model->FirstAnlResultCase(1); rc; rc = model->NextAnlResultCase()) cases.push_back(rc);
    // Result-case membership is copied only when the definition is itself a constraint.
    auto* member = dynamic_cast<OptConstraint*>(definition);
    for (AnlResltCase* rc : cases)
      if (member && member->InResultCase(rc)) posted.AddToResultCase(rc);
    if (definition->IsMarkedAsCurrent())
      posted.MarkAsCurrent();
    else
      posted.MarkAsNotCurrent();
    posted.SetColor(colour);
    posted.SetSymbolSize(symbolSize);
    model->AddConstraint(&posted);
  });
  // A constraint made without an entity gets no topology reference and is not attached as an
  // attribute.
  if (reference) reference->AddAttribute(constraint);
  acBindObjectToKey(constraint->TopoRef(), constraint);
  constraint->close();
  return constraint;
}

void AcCadInterface::UpdateOptConstraint(OptConstraint* old, OptFunction* definition, AcBrEntity* entity,
                                         double symbolSize, int colour) {
  CAE_CHECK(old != nullptr);
  OptModel* model = old->Owner();
  CAE_CHECK(model != nullptr);
  // The new constraint is made first; when it is refused the old one stays.
  OptConstraint* created = CreateOptConstraint(definition, entity, symbolSize, colour);
  if (!created) return;  // refused: the old one stays
  // The new constraint takes the old one's position before the old one is removed.
  model->MoveConstraint(created, old);
  model->RemoveConstraint(old);
}

OptObjective* AcCadInterface::AddObjective(OptFunction* definition) {
  CAE_CHECK(definition != nullptr);
  OptModel* model = definition->Owner();
  CAE_CHECK(model != nullptr);
  // An objective always has a name: the engine's when the definition has none.
  const CaeString name = definition->Name().IsEmpty() ? CaeString(OptObjective::kDefaultName) : definition->Name();
  CaepOptObjective* objective =
      dbPost(std::make_unique<CaepOptObjective>(name, definition->ResponseType(), 1), [&](CaepOptObjective& posted) {
        posted.GenericIVal(definition->GenericIVal());
        posted.GenericFVal(definition->GenericFVal());
        posted.ModeNumber(definition->ModeNumber());
        auto* stored = dynamic_cast<CaepOptObjective*>(definition);
        // The result case comes from a stored objective; any other definition supplies its first
        // result case.
        posted.SetAnlResultCase(stored ? stored->AnlResultCase() : definition->FirstAnlResultCase());
        model->SetObjective(&posted);
      });
  objective->close();
  return objective;
}

void AcCadInterface::ReplaceObjective(OptObjective* old, OptFunction* definition) {
  // The new objective is set on the model before the old drawing object is erased.
  AddObjective(definition);
  auto* object = dynamic_cast<AcDbObject*>(old);
  CAE_CHECK(object != nullptr);
  // An old objective that cannot be opened for write is left in place.
  if (AcDbObject* opened = acOpenForWrite(object->objectId())) CAE_CHECK(opened->erase() == Acad::eOk);
}

OptModel* AcCadInterface::CreateOptimizationModel(int optType, CaeString name, AnlModel* anlModel, int addResultCase) {
  CaepAnlControl* control = currentControl();
  CAE_CHECK(control != nullptr);
  if (name.IsEmpty()) name = UIDefaultOptModelName(CaeString());
  // A name the control refuses makes the call answer null with nothing posted.
  if (!control->AcceptsNewName(DbStoredKind::OptModel, name)) return nullptr;
  CaepOptModel* created = dbPost(std::make_unique<CaepOptModel>(name, CaeOptShape, 1), [&](CaepOptModel& posted) {
    posted.SetAnlModel(anlModel);
    // Any type other than Concept becomes a shape model.
    posted.Type(optType == CaeOptConcept ? CaeOptConcept : CaeOptShape);
    control->AddOptModel(&posted);
  });
  created->close();
  Acad::ErrorStatus status = Acad::eOk;
  // The posted model is closed and opened again for write so that the default objective and result
  // case can be attached.
  auto* model = dynamic_cast<CaepOptModel*>(acOpenObject(created->objectId(), status, 0, AcDb::kForWrite));
  CAE_CHECK(model != nullptr);

  // The default objective starts as a volume objective owned by the new model and is then filled
  // by the page defaults.
  OptObjective defaults(CaeString(), OptVolume);
  defaults.Owner(model);
  UIOptDefaultObjective(&defaults);
  AddObjective(&defaults);

  if (addResultCase) {
    // The current restraint and load sets are used, or the first of each when none is current.
    AttLbcCase* restraints = control->CurrentRestraintCase();
    if (!restraints) restraints = control->FirstRestraintCase();
    AttLbcCase* loads = control->CurrentLoadCase();
    if (!loads) loads = control->FirstLoadCase();
    // The temporary case, named from the resource text plus "1", uses scale 1.0 and is copied into
    // a stored case.
    AnlResltCase temporary(resLoadString(IDS_RESULT_SET_NAME) + "1", 1);
    if (loads) temporary.AddLoadCase(loads, 1.0);
    if (restraints) temporary.AddBoundaryCase(restraints, 1.0);
    AddAnalysisResultCase(model, &temporary);
  }
  return model;
}

AnlResltCase* AcCadInterface::GetObjectiveResultCase(OptFunction* objective) {
  if (auto* stored = dynamic_cast<CaepOptObjective*>(objective)) return stored->AnlResultCase();
  return CadInterface::GetObjectiveResultCase(objective);
}

// The dictionary ignores case: a change of case alone keeps the entry as it is.
bool AcCadInterface::RenameOptModel(OptModel* model, const CaeString& name) {
  auto* stored = dynamic_cast<CaepOptModel*>(model);
  CaepAnlControl* control = currentControl();
  CAE_CHECK(stored != nullptr && control != nullptr);
  // An identical name needs no change and answers true.
  if (name == stored->Name()) return true;
  // A change of case alone skips the dictionary rename; any other name must be accepted by it, or
  // the answer is false.
  const bool caseOnly = !name.IsEmpty() && CString(name.Text()).CompareNoCase(stored->Name().Text()) == 0;
  if (!caseOnly && !control->RenameEntry(DbStoredKind::OptModel, stored->objectId(), name)) return false;
  dbWriteEnable(*stored);
  stored->Name(name);
  return true;
}

// Names compare ignoring case, as the "OPTIMIZATION_MODELS" dictionary does.
int AcCadInterface::SelectOrCreateOptModel(CaeString name, AnlModel* anlModel) {
  CaepAnlControl* control = currentControl();
  CAE_CHECK(control != nullptr);
  OptModel* found = nullptr;
  for (OptModel* model = control->FirstOptModel(); model && !found; model = control->NextOptModel())
    if (equalIgnoringCase(model->Name(), name)) found = model;
  // Answers 1 when the name was found and 0 otherwise, even when the new model was refused.
  int existed = 1;
  if (found) {
    if (control->CurrentOptModel() != found) control->SetCurrentOptModel(found);
  } else {
    existed = 0;
    // A new model links to the given analysis model, or to the current one when none is given.
    AnlModel* linked = anlModel ? anlModel : control->CurrentAnlModel();
    if (OptModel* created = CreateOptimizationModel(CaeOptShape, name, linked, 0)) control->SetCurrentOptModel(created);
  }
  // The display is refreshed whether a model was selected or created.
  RefreshAfterCommand();
  FlushGraphics();
  return existed;
}

AnlResltCase* AcCadInterface::AddAnalysisResultCase(OptModel* model, AnlResltCase* definition) {
  CAE_CHECK(model != nullptr && definition != nullptr);
  CaepAnlResultCase* created =
      dbPost(std::make_unique<CaepAnlResultCase>(definition->Name()), [&](CaepAnlResultCase& posted) {
        posted.Type(definition->Type());
        model->AddAnlResultCase(&posted);
        // Kind 0 holds the load sets and kind 1 the boundary sets; each list is read in full
        // before any of its entries is added.
        for (int kind : {0, 1}) {
          std::vector<std::pair<AttLbcCase*, double>> entries;
          for (AnlLbcCase* entry = definition->FirstLbcCase(kind); entry; entry = definition->NextLbcCase())
            entries.emplace_back(entry->LbcCase(), entry->Scale());
          for (const auto& [set, scale] : entries) {
            // Entries without a set are skipped.
            if (!set) continue;
            if (kind == 0)
              posted.AddLoadCase(set, scale);
            else
              posted.AddBoundaryCase(set, scale);
          }
        }
      });
  created->close();
  return created;
}

void AcCadInterface::ReplaceAnalysisResultCase(OptModel* model, AnlResltCase* old, AnlResltCase* replacement) {
  CAE_CHECK(model != nullptr && old != nullptr);
  AnlResltCase* created = AddAnalysisResultCase(model, replacement);
  // The new case takes the old one's place first, then every constraint in the old case and the
  // objective are pointed at it.
  model->MoveAnlResultCase(created, old);
  std::vector<OptConstraint*> members;
  for (OptConstraint* c = model->FirstConstraint(0); c; c = model->NextConstraint())
    if (c->InResultCase(old)) members.push_back(c);
  for (OptConstraint* c : members) c->AddToResultCase(created);
  if (auto* objective = dynamic_cast<CaepOptObjective*>(model->Objective()))
    if (objective->AnlResultCase() == old) objective->SetAnlResultCase(created);
  // The old case is removed last, after nothing refers to it any more.
  model->RemoveAnlResultCase(old);
}
