// Using the results of an optimisation run: keep, discard or apply a finished run, set the part
// to a chosen design cycle.
#pragma once
#include <functional>
#include <vector>

#include "amg/CaeString.h"

class AnlModel;
class CadInterface;
class FerResultSet;
class OptResultCase;
class OptVariable;

// The completed dialog over the result set; with `choice` the user's action is carried out.
// 1 when the results are kept (also after a refusal message or when the update did not happen),
// 0 when they were discarded or applied.
int UIOptCompleted(OptResultCase* resultCase, int choice);
// Modes of UIOptApplyDesignCycle.
enum UIOptApplyMode : int { kOptApplyVariablesOnly = 0, kOptApplyAskMesh = 1, kOptApplyWithMesh = 2 };
// Writes the values of design cycle `cycle` (0: the initial design) to the design variables and
// the part; with a mesh mode also remakes the result model's meshes (their results go). Every
// variable is looked up before anything changes. 1 when the part was updated, else 0 and the
// part, the variables, the meshes and the result sets are as they were.
int UIOptApplyDesignCycle(OptResultCase* resultCase, int cycle, int mode);
// The model-shape or model-concept result set the run left in its result model: a live one whose
// name is exactly the name the run gives it (UIOptShapeResultSetName); null without.
FerResultSet* UIOptFindShapeResultSet(OptResultCase* resultCase);
CaeString UIOptShapeResultSetName(const OptResultCase& resultCase);
void UIOptDeleteShapeResultSet(OptResultCase* resultCase);
// The model's result sets not marked erased, by position.
std::vector<FerResultSet*> UIOptLiveResultSets(AnlModel& model);
// The result set when there is one and it is initialised; otherwise null after the message
// saying which is missing.
OptResultCase* UIOptReadyResultCase(OptResultCase* resultCase);
// The remembered "&Update the mesh with the geometry" choice back to its start (unchecked).
void UIOptResetUpdateMeshChoice();

// The CAD's part-update mode 2 (design variables being written: conditions are not told of the
// re-resolution) for as long as this lives, back to 0 however the scope is left.
class UIOptPartUpdateScope {
 public:
  UIOptPartUpdateScope(CadInterface* cad, bool on);
  ~UIOptPartUpdateScope();
  UIOptPartUpdateScope(const UIOptPartUpdateScope&) = delete;
  UIOptPartUpdateScope& operator=(const UIOptPartUpdateScope&) = delete;

 private:
  CadInterface* cad_;
};
// A design variable with a value to write.
struct UIOptVariableValue {
  OptVariable* variable;
  double value;
};
// Writes the values to the variables and, with one SetDesignVariableValues, to the part (with
// `meshMode`, in the part-update mode of writing design variables, reset on every path). False
// when the part refused them: the variables then have their values back.
bool UIOptWriteVariableValues(CadInterface& cad, const std::vector<UIOptVariableValue>& values, bool meshMode);
// Remakes the model's live meshes from the part as it is.
void UIOptRemakeMeshes(CadInterface& cad, AnlModel& model);

// Runs `show` (a sheet one of whose pages may open another simulation model: the Concept VRML
// page opens the run's second one), then makes the model that was current before current again,
// with its result set, also when `show` throws; the set shows in the results window again when
// `show` returns true. A model opened meanwhile is closed when none was current; a model deleted
// meanwhile stays closed.
void UIOptKeepShownModel(const std::function<bool()>& show);
