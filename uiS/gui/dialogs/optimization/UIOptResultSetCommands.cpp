// "CAEP_OPT_ANLRES_CASE" and the "Define..." buttons of the objective and constraint pages: new
// analysis result sets of an optimisation model, one after the other while the user presses
// "&Add"; the Explorer's Properties action changes one.
#include <memory>
#include <vector>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AnlControl.h"
#include "fea/AnlResltCase.h"
#include "fea/AttLbcCase.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptResultSetDlg.h"

namespace {

// The factor each default load case and restraint case is added with, so they go in unscaled.
constexpr double kUnitScale = 1.0;

// The name prefix for an analysis type: modal gives the vibration word, buckling the buckling
// word, and any other type the stress word.
UINT TypeWord(int type) {
  if (type == AnlResltModal) return IDS_TYPE_VIBRATION;
  if (type == AnlResltBuckling) return IDS_TYPE_BUCKLING;
  return IDS_TYPE_STRESS;
}

// The committed cases of the dialog's tree, deleted when this goes.
struct CommittedCases {
  // Owns the cases the tree committed, so they are deleted at the end of UIOptResultSetDialog on
  // every return path, after Add or Replace has been called with the first one.
  std::vector<std::unique_ptr<AnlResltCase>> cases;
  explicit CommittedCases(std::vector<AnlResltCase*>& taken) {
    for (AnlResltCase* resultCase : taken) cases.emplace_back(resultCase);
    // Emptied so that the tree no longer lists pointers that are now owned here.
    taken.clear();
  }
};

// A result set that changes its analysis type is no longer one the constraints and the
// objective can read: they let go of it before it is replaced.
void ReleaseFromFunctions(OptModel& model, AnlResltCase& old) {
  // The constraints are gathered first and released afterwards, so no release runs inside the
  // model's FirstConstraint/NextConstraint walk.
  std::vector<OptConstraint*> constraints;
  for (OptConstraint* constraint = model.FirstConstraint(1); constraint; constraint = model.NextConstraint())
    constraints.push_back(constraint);
  for (OptConstraint* constraint : constraints) constraint->RemoveFromResultCase(&old);
  OptObjective* objective = model.Objective();
  CadInterface* cad = CadInterface::GetCurrent();
  // The objective is replaced only when its result case is the old one. The copy keeps the name,
  // response type, owner, generic values and mode number, but no result case.
  if (objective && cad && cad->GetObjectiveResultCase(objective) == &old) {
    OptObjective cleared(objective->Name(), objective->ResponseType());
    cleared.Owner(&model);
    cleared.GenericIVal(objective->GenericIVal());
    cleared.GenericFVal(objective->GenericFVal());
    cleared.ModeNumber(objective->ModeNumber());
    cad->ReplaceObjective(objective, &cleared);
  }
}

}  // namespace

// The type word, the result-set word and the case count plus one. For example, a model with 2
// result cases gives the type word, then the set word, then 3.
CaeString UIOptDefaultAnalysisResultSetName(OptModel& model, int type) {
  return CaeString::Format("%s%s%d", resLoadString(TypeWord(type)).Text(), resLoadString(IDS_RESULT_SET_NAME).Text(),
                           model.NumAnlResultCases() + 1);
}

// Returns 0 for a null argument, for Cancel, or when the tree committed nothing. Modify returns 1.
// Add returns the dialog's add state, which is 1 only when its Add button ended it.
int UIOptResultSetDialog(OptModel* model, AnlResltCase* resultCase, int modify) {
  if (!model || !resultCase) return 0;
  CAddResultSetDlg dialog;
  dialog.m_pResultCase = resultCase;
  dialog.m_nMode = modify ? CAddResultSetDlg::kModify : CAddResultSetDlg::kAdd;
  // On entry, 1 shows Add enabled and 0 shows it disabled. The dialog resets the value to 0, and
  // its Add button sets it back to 1.
  dialog.m_nAddState = modify ? 0 : 1;
  dialog.m_tree.SimulationType = static_cast<int>(resultCase->Type());
  const INT_PTR ended = dialog.DoModal();
  // Taken before the result is checked, so the committed cases are deleted after a Cancel too.
  CommittedCases committed(dialog.m_tree.ResultCases);
  if (ended != IDOK || committed.cases.empty()) return 0;
  AnlResltCase* edited = committed.cases.front().get();
  CadInterface& cad = *CadInterface::GetCurrent();
  if (modify) {
    // A new analysis type first unlinks the old set from the constraints and the objective.
    if (edited->Type() != resultCase->Type()) ReleaseFromFunctions(*model, *resultCase);
    cad.ReplaceAnalysisResultCase(model, resultCase, edited);
    return 1;
  }
  cad.AddAnalysisResultCase(model, edited);
  return dialog.m_nAddState;
}

// Loads and restraints are the control's current cases, else its first ones. A modal set gets no
// load case. The loop repeats while the dialog ends through Add.
int UIOptNewResultSetIn(OptModel* model, int type) {
  if (!model) return 0;
  AnlControl* control = CadCurrentAnlControl();
  AttLbcCase* loads = control ? control->CurrentLoadCase() : nullptr;
  if (control && !loads) loads = control->FirstLoadCase();
  AttLbcCase* restraints = control ? control->CurrentRestraintCase() : nullptr;
  if (control && !restraints) restraints = control->FirstRestraintCase();
  int again = 0;
  int added = 0;
  do {
    // Built anew on each pass, so its default number counts the sets added on the earlier passes.
    AnlResltCase resultCase(UIOptDefaultAnalysisResultSetName(*model, type), 1);
    resultCase.Type(static_cast<AnlResltType>(type));
    if (type != AnlResltModal && loads) resultCase.AddLoadCase(loads, kUnitScale);
    if (restraints) resultCase.AddBoundaryCase(restraints, kUnitScale);
    const int before = model->NumAnlResultCases();
    again = UIOptResultSetDialog(model, &resultCase, 0);
    // Counted from the model itself, because Cancel or an empty tree adds nothing.
    added += model->NumAnlResultCases() - before;
  } while (again);
  return added;
}

int UIOptNewResultSet(int type) {
  OptModel* model = UIPickOptModel(CaeOptShape, kPickMayAskAndMakeCurrent);
  // Without a model, only the message is shown and 0 is returned.
  if (!model) {
    CadMessageBoxId(IDS_OPT_MODEL_REQUIRED, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    return 0;
  }
  return UIOptNewResultSetIn(model, type);
}
