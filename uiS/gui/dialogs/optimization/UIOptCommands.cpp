/*
 * Finds where a load or restraint set is referenced by the analysis result cases of optimisation
 * models, and detaches it from them. UsesOfSet walks the current analysis control's live models
 * and their live result cases, and collects each entry of the set's category that points at the
 * set. UIOptReleaseLbcCase can first confirm with a list of the affected case names, then removes
 * each collected entry as a load case or a boundary case.
 */
#include "gui/dialogs/optimization/UIOptCommands.h"

#include <string>
#include <vector>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlResltCase.h"
#include "fea/AttLbcCase.h"
#include "fea/OptModel.h"
#include "res/ResourceIds.h"

namespace {

// Pairs a result case with its entry that refers to the set, so that the entry can later be
// removed from that case.
struct SetUse {
  AnlResltCase* resultCase;
  AnlLbcCase* entry;
};

// The entries of live analysis result cases of live optimisation models that name `set`.
std::vector<SetUse> UsesOfSet(AnlControl& control, AttLbcCase* set) {
  std::vector<SetUse> uses;
  const int category = set->GetCategory();
  // The live models are collected first, so the control's First/Next walk is finished before any
  // model's own result-case walk begins.
  std::vector<OptModel*> models;
  for (OptModel* model = control.FirstOptModel(); model; model = control.NextOptModel())
    if (!model->IsMarkedAsErased()) models.push_back(model);
  for (OptModel* model : models)
    for (AnlResltCase* rc = model->FirstAnlResultCase(0); rc; rc = model->NextAnlResultCase()) {
      if (rc->IsMarkedAsErased()) continue;
      // Only entries of the set's own category are walked, and an entry matches only when it
      // points at this very set object.
      for (AnlLbcCase* entry = rc->FirstLbcCase(category); entry; entry = rc->NextLbcCase())
        if (entry->LbcCase() == set) uses.push_back({rc, entry});
    }
  return uses;
}

}  // namespace

int UIOptReleaseLbcCase(AttLbcCase* set, int ask) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control || !set) return 0;
  const std::vector<SetUse> uses = UsesOfSet(*control, set);
  // A set that no case uses returns 0 without asking the user.
  if (uses.empty()) return 0;
  if (ask) {
    std::string names;
    for (const SetUse& use : uses) {
      // One case can hold several entries for the set, so a name already in the list is not added
      // again.
      if (names.find(use.resultCase->Name().Text()) != std::string::npos) continue;
      names += (names.empty() ? "" : ", ") + std::string(use.resultCase->Name().Text());
    }
    const unsigned textId =
        set->GetCategory() == AttLbcCase::kLoadSet ? IDS_OPT_LOAD_SET_IN_USE : IDS_OPT_RESTRAINT_SET_IN_USE;
    const CaeString text = resLoadStringWith(textId, CaeString(names));
    // Any answer but Yes returns -1 before any entry has been removed.
    if (CadMessageBoxText(text.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return -1;
  }
  for (const SetUse& use : uses) {
    if (set->GetCategory() == AttLbcCase::kLoadSet)
      use.resultCase->RemoveLoadCase(use.entry);
    else
      use.resultCase->RemoveBoundaryCase(use.entry);
  }
  // The count is of removed entries, one for each match that UsesOfSet collected.
  return static_cast<int>(uses.size());
}
