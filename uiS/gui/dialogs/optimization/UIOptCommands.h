// Optimisation entry points that the frame's commands, the Explorer and the results pages call.
// Kinds: 0 shape, 1 Concept.
#pragma once
#include "gui/dialogs/optimization/UIOptSubmit.h"

#include "amg/CaeString.h"
#include "gui/dialogs/optimization/UIOptDefaultObjective.h"

class AnlResltCase;
class OptFunction;
class OptModel;

int UIOptWizardCommand(int kind);
// The "Optimization Model" sheet: mode 0 every model of the drawing (one new entry when there is
// none), 1 the given model (else the current or first one), 2 one new model. 1 after OK, else 0.
int UIOptEditModel(int kind, OptModel* model, int mode);
// The objective of the picked model of the kind in its sheet; a model without one gets a first
// one (UIOptNewObjective).
int UIOptEditObjective(int kind);
int UIOptNewObjective(int kind);
// Runs the objective sheet (a wizard with `wizard`). With `replace` the values go to a new
// objective, of the old one's name, that replaces it; without, the given in-memory objective is
// filled and added to its model. 1 when accepted, else 0 and nothing changed.
int UIOptObjectiveSheet(OptFunction* objective, int replace, int wizard);
class AmiParamKey;
class COptVarPP;
class OptVariable;
// New design variables from the part's free "Designer" globals, one after the other while the
// user presses "&Add" (in the wizard: answers Yes on "More Design Variables?"). 1 after the last;
// stopped early (no free parameter, cancelled), whether the wizard added one.
int UIOptDefineVariable(int pageIndex, int wizard);
// The "Design Variable" sheet for an existing variable (its parameter's key, or null to look it
// up); with `modify` a replacement of it is made. 1 when committed, else 0.
int UIOptEditParameterVariable(OptVariable* variable, AmiParamKey* key, int modify);
// Runs the variable sheet around the prepared page and commits it; 1 when committed, else 0.
int UIOptVariableSheet(OptVariable* variable, COptVarPP* page, AmiParamKey* key, int modify, int wizard);
// Forgets that the wizard added a variable (module reset).
void UIOptResetVariableState();
// New analysis result sets of analysis type `type` (0 static, 1 modal, 2 buckling) for the picked
// shape model, one after the other while the user presses "&Add"; how many were added.
int UIOptNewResultSet(int type);
// The same for the given model (the model of the objective or constraint being edited); the
// current model stays as it is.
int UIOptNewResultSetIn(OptModel* model, int type);
// The name a new result set of the type gets in the model: "StressResultSet3" and so on.
CaeString UIOptDefaultAnalysisResultSetName(OptModel& model, int type);
// The "Add Result Set" (or, with `modify`, "Modify Result Set") dialog for the result set; 0 when
// cancelled; after OK 1 in modify mode, else 1 when the user pressed "&Add" for another.
int UIOptResultSetDialog(OptModel* model, AnlResltCase* resultCase, int modify);
class OptConstraint;
// New design constraints (kind 0) or concept controls (1) of the picked model, one after the
// other while the user presses "&Add"; a sheet kept for a pick is resumed first.
int UIOptNewConstraint(int kind);
// The constraint sheet for a new constraint (modify 0: handed over, deleted with the sheet) or an
// existing one (modify 1), or, with a null constraint, the sheet kept for a pick. 1 after editing
// an existing one, the Add flag after a new one, 0 when cancelled or kept for a pick.
int UIOptConstraintSheet(OptConstraint* constraint, int modify);
// Discards a kept constraint sheet as Cancel, with the select prompt and the pick parked for it
// (module reset).
void UIOptResetConstraintState();
// A drawing is being closed (`closing`), or another became current: a sheet kept for a pick in
// the drawing that is left goes as Cancel.
void UIOptConstraintDrawingChanged(int closing);
// The default upper limit (native units) of a new stress constraint: the ultimate stress of the
// current simulation model's first sub-model with a material (else of the first live model's),
// else of the material library's first material, else 1.0; UIOptStressLimitFromUltimate shapes it.
double UIOptDefaultStressLimit();
// A native stress as the limit is offered: in host units above 100 a whole number, a magnitude
// below 1e-10 becomes 1.0; answered in native units.
double UIOptStressLimitFromUltimate(double native);
int UIOptUpdateModel();
int UIOptHistoryGraphCommand(int unused);
int UIOptSensitivityGraphCommand();
int UIOptLocalTrendGraphCommand();
// The results sheet of an optimisation result set of the kind's model: with `takeNewest` the
// model's newest finished run is read in first and settled in the completed dialog (discarded or
// applied: no sheet). 1 when the sheet ran, else 0.
int UIOptShowResults(int kind, int takeNewest);
// Handlers of command-table entries 46 and 47.
int UIOptWizardVariable();
int UIOptWizardConstraint();

class AttLbcCase;
// Releases a load or restraint set from the analysis result cases of the optimisation models
// that use it. With `ask`, a set in use is deleted only when the user agrees (Yes/No box listing
// the cases); No answers -1 and changes nothing. Otherwise answers the number of cases the set
// was removed from (0: not used).
int UIOptReleaseLbcCase(AttLbcCase* set, int ask);
