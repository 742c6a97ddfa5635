// "CAEP_OPT_OBJECTIVE" and "CAEP_OPT_OBJECTIVE_TOPO", and the objective sheet the Explorer and the
// optimisation wizard open: fills its pages from an objective and commits what they hold.
#include <memory>

#include "amg/CaeMsgCall.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AnlResltCase.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptObjPP.h"
#include "gui/dialogs/optimization/UIOptVocabulary.h"
#include "gui/dialogs/units/UIGenericPS.h"

namespace {

// The Concept target is kept on the objective as a fraction when the percentage radio is chosen,
// but the page shows a percentage: a stored 0.25 is shown as 25, and an entered 25 is stored as
// 0.25.
constexpr double kPercent = 100.0;

// The sheet goes first (it is declared last): it tells its pages it is gone.
struct ObjectiveSheet {
  // The sheet reaches both pages through pointers set in UIOptObjectiveSheet, so the pages must
  // outlive it; declaring them first gives them that lifetime.
  COptObjPP objective;
  COptObjResCasePP resultSet;
  CGenericPS sheet{IDS_OPT_OBJECTIVE_SHEET};
  explicit ObjectiveSheet(UINT templateId) : objective(templateId) {}
};

// Returns null after an exclamation box when no model of the kind is picked; callers then stop
// with 0.
OptModel* PickModel(int kind) {
  OptModel* model = UIPickOptModel(kind, kPickMayAskAndMakeCurrent);
  if (!model) CadMessageBoxId(IDS_OPT_MODEL_REQUIRED, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  return model;
}

// Copies the objective into the pages before the sheet opens; ReadPages is its inverse.
// GenericIVal 1 selects the second radio (maximise, or volume for Concept), and any other value
// selects the first.
void FillPages(ObjectiveSheet& s, OptFunction& objective, bool isConcept) {
  s.objective.m_nRadio = objective.GenericIVal() == 1 ? COptObjPP::kSecond : COptObjPP::kFirst;
  if (isConcept) {
    // A volume target is shown as stored; a percentage target is stored as a fraction and
    // multiplied by 100.
    s.objective.m_dTarget = objective.GenericIVal() == 1 ? objective.GenericFVal() : objective.GenericFVal() * kPercent;
    return;
  }
  s.objective.m_nModeNumber = objective.ModeNumber();
  s.objective.m_nResponse = UIOptResponseTypeToListIndex(objective.ResponseType());
  AnlResltCase* own = CadInterface::GetCurrent()->GetObjectiveResultCase(&objective);
  // An empty name means no result set is attached, which ResultSetNamed later treats as no choice.
  s.resultSet.m_strResultSet = own ? own->Name().Text() : "";
}

// The owner model's first result set of exactly that name (names compare as bytes).
AnlResltCase* ResultSetNamed(OptModel& model, const CString& name) {
  // An empty name never matches, so no result set is attached.
  if (name.IsEmpty()) return nullptr;
  for (AnlResltCase* rc = model.FirstAnlResultCase(1); rc; rc = model.NextAnlResultCase())
    if (rc->Name() == static_cast<const char*>(name)) return rc;
  return nullptr;
}

// Writes the pages into `target`. When editing in place, `target` and `given` are the same object,
// and the result set is still looked up in `given`'s owner model.
void ReadPages(const ObjectiveSheet& s, const OptFunction& given, OptFunction& target, bool isConcept) {
  target.GenericIVal(s.objective.m_nRadio == COptObjPP::kSecond ? 1 : 0);
  if (isConcept) {
    target.ResponseType(given.ResponseType());
    // Percentage targets are divided back by 100. The Concept response type is always kept from
    // `given`, because the Concept page has no response list.
    target.GenericFVal(s.objective.m_nRadio == COptObjPP::kSecond ? s.objective.m_dTarget
                                                                  : s.objective.m_dTarget / kPercent);
    return;
  }
  target.ModeNumber(s.objective.m_nModeNumber);
  // The target's result sets are then cleared one by one, and at most the single set named on the
  // Input page is attached. The clearing loop ends only when removing the first set takes it off
  // the list.
  target.ResponseType(static_cast<OptResponseType>(s.objective.ChosenResponseType()));
  while (AnlResltCase* listed = target.FirstAnlResultCase()) target.RemoveAnlResultCase(listed);
  if (AnlResltCase* chosen = ResultSetNamed(*given.Owner(), s.resultSet.m_strResultSet))
    target.AddAnlResultCase(chosen);
}

}  // namespace

// Returns 0 when there is no objective or the sheet ends any other way than OK (Finish in a
// wizard), and 1 after committing. With `replace`, a new objective is filled and handed to the CAD
// interface in place of the old one; otherwise the given objective is filled and added.
int UIOptObjectiveSheet(OptFunction* objective, int replace, int wizard) {
  if (!objective) return 0;
  OptModel* owner = objective->Owner();
  if (!owner) CAE_GENERAL_ERROR();
  const bool isConcept = owner->Type() == CaeOptConcept;
  ObjectiveSheet s(isConcept ? IDD_OPT_OBJECTIVE_CONCEPT : IDD_OPT_OBJECTIVE);
  // Only the objective page is added here. The result-set page is reached through the pointers
  // linked below.
  s.sheet.AddPage(&s.objective);
  s.objective.m_pResultSetPage = &s.resultSet;
  s.resultSet.m_pObjectivePage = &s.objective;
  s.objective.m_pObjective = objective;
  s.objective.m_bWizard = wizard ? TRUE : FALSE;
  if (wizard)
    s.sheet.SetWizardMode();
  else
    s.sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  FillPages(s, *objective, isConcept);

  // A frequency or load-factor response without its result set shows the sheet again.
  do {
    // The flag is cleared before each showing, so the loop repeats only when the pass just ended
    // set it again.
    s.objective.m_bMissingResultSet = FALSE;
    // The tab icons are built again on every pass because the image list is deleted after each
    // DoModal.
    if (!wizard) {
      s.sheet.CreateTabImageList(CGenericPS::kTabIconSize);
      s.sheet.AddTabIcon(isConcept ? IDI_EXP_CONCEPT_OBJECTIVE : IDI_EXP_SHAPE_OBJECTIVE);
      s.sheet.AddTabIcon(IDI_EXP_RESULT_CASE);
      s.sheet.m_bShowTabIcons = TRUE;
    }
    const INT_PTR ended = s.sheet.DoModal();
    if (ended != (wizard ? ID_WIZFINISH : IDOK)) return 0;
    // On a repeat the sheet opens on its second page, where the result set is chosen, if that page
    // is present.
    s.sheet.m_psh.nStartPage = s.sheet.GetPageCount() > 1 ? 1 : 0;
    s.sheet.DeleteTabImageList();
  } while (s.objective.m_bMissingResultSet);

  CadInterface& cad = *CadInterface::GetCurrent();
  if (replace) {
    // The replacement keeps the old name and response type, and gets the same owner before it is
    // filled.
    OptObjective replacement(objective->Name(), objective->ResponseType());
    replacement.Owner(owner);
    ReadPages(s, *objective, replacement, isConcept);
    cad.ReplaceObjective(dynamic_cast<OptObjective*>(objective), &replacement);
  } else {
    // Edits the given objective in place, then registers it.
    ReadPages(s, *objective, *objective, isConcept);
    cad.AddObjective(objective);
  }
  return 1;
}

int UIOptNewObjective(int kind) {
  OptModel* model = PickModel(kind);
  if (!model) return 0;
  OptObjective objective;
  objective.Owner(model);
  // A new objective starts from the defaults and is always added, never replaced.
  UIOptDefaultObjective(&objective);
  return UIOptObjectiveSheet(&objective, 0, 0);
}

int UIOptEditObjective(int kind) {
  OptModel* model = PickModel(kind);
  if (!model) return 0;
  // An existing objective is edited with replace; a model without one gets a new objective
  // instead.
  if (OptObjective* objective = model->Objective()) return UIOptObjectiveSheet(objective, 1, 0);
  return UIOptNewObjective(kind);
}
