// "CAEP_OPT_MODEL" and "CAEP_OPT_MODEL_TOPO", and the Explorer's model actions: the "Optimization
// Model" sheet over a working list of models, committed after OK.
#include <memory>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/OptModel.h"
#include "gui/dialogs/analysis/UICheckModelPP.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptModelPP.h"
#include "gui/dialogs/units/UIGenericPS.h"

namespace {

// The sheet goes first (it is declared last): it tells its pages it is gone.
struct ModelSheet {
  COptModelPP model;
  CCheckModelPP check;
  CGenericPS sheet{IDS_OPT_MODEL_SHEET};
};

// Picks the model the sheet opens on: the given one, else the current one, else the first model
// not marked erased. The result is null only when none of these exists.
OptModel* ReferenceModel(AnlControl& control, OptModel* given) {
  if (given) return given;
  if (OptModel* current = control.CurrentOptModel()) return current;
  for (OptModel* model = control.FirstOptModel(); model; model = control.NextOptModel())
    if (!model->IsMarkedAsErased()) return model;
  return nullptr;
}

// Same fallback order for simulation models. The result becomes the link that new entries start
// with.
AnlModel* DefaultAnlModel(AnlControl& control) {
  if (AnlModel* current = control.CurrentAnlModel()) return current;
  for (AnlModel* model = control.FirstAnlModel(); model; model = control.NextAnlModel())
    if (!model->IsMarkedAsErased()) return model;
  return nullptr;
}

// The entry mirrors the model and keeps the default kUnchanged state, so committing it does
// nothing unless the page edits it.
std::unique_ptr<OptModelEntry> EntryOf(OptModel& model) {
  auto entry = std::make_unique<OptModelEntry>();
  entry->Name(model.Name());
  entry->model = &model;
  entry->anlModel = model.AnlModel();
  entry->type = model.Type();
  return entry;
}

// Seeds the page's working list. A new-model sheet, or an all-models sheet over a drawing with no
// optimisation model, starts with one new entry named by CadUniqueOptModelName. Any kind other
// than concept becomes shape.
void FillEntries(COptModelPP& page, AnlControl& control, OptModel* reference, int kind, int mode) {
  if (mode == COptModelPP::kNewModel || (mode == COptModelPP::kAllModels && !reference)) {
    auto entry = std::make_unique<OptModelEntry>();
    entry->Name(CaeString(static_cast<const char*>(CadUniqueOptModelName())));
    entry->anlModel = page.m_pDefaultAnlModel;
    entry->type = kind == CaeOptConcept ? CaeOptConcept : CaeOptShape;
    entry->state = OptModelEntry::kNew;
    if (mode == COptModelPP::kNewModel) page.m_strName = entry->Name().Text();
    page.AppendEntry(std::move(entry));
    return;
  }
  // kOneModel lists only the reference, which UIOptEditModel has already ensured is not null.
  if (mode == COptModelPP::kOneModel) {
    page.AppendEntry(EntryOf(*reference));
    page.m_strName = reference->Name().Text();
    return;
  }
  OptModelEntry* current = nullptr;
  for (OptModel* model = control.FirstOptModel(); model; model = control.NextOptModel()) {
    if (model->IsMarkedAsErased()) continue;
    OptModelEntry* entry = page.AppendEntry(EntryOf(*model));
    if (model == reference) current = entry;
  }
  // AppendEntry made each appended entry current in turn, so current is reset to the reference's
  // entry. It becomes null if the reference is not among the live models.
  page.m_pCurrent = current;
}

// Applies each entry's state to the drawing; kUnchanged entries are skipped. Renames go through
// the CAD interface rather than straight to the model.
void CommitEntries(COptModelPP& page, AnlControl& control, int mode) {
  // UIOptEditModel has already returned early when there is no CAD interface.
  CadInterface& cad = *CadInterface::GetCurrent();
  for (const auto& entry : page.m_entries) {
    switch (entry->state) {
      case OptModelEntry::kRemoved:
        if (entry->model) control.DeleteOptModel(entry->model);
        break;
      case OptModelEntry::kChanged:
        if (!entry->model) break;
        cad.RenameOptModel(entry->model, entry->Name());
        entry->model->SetAnlModel(entry->anlModel);
        entry->model->Type(entry->type);
        break;
      case OptModelEntry::kNew: {
        // In a new-model sheet the name edited in the name box lives in m_strName, not in the
        // entry.
        const CaeString name =
            mode == COptModelPP::kNewModel ? CaeString(static_cast<const char*>(page.m_strName)) : entry->Name();
        OptModel* created = cad.CreateOptimizationModel(entry->type, name, entry->anlModel, 0);
        // Only the page's current entry keeps the created model, so that MakeCurrent can select it
        // afterwards.
        if (entry.get() == page.m_pCurrent) entry->model = created;
        break;
      }
      default: break;
    }
  }
}

// Makes the chosen entry's model current, then its linked simulation model. Entries with no
// drawing model are ignored, and each setter is called only when the value actually changes.
void MakeCurrent(AnlControl& control, const OptModelEntry* current) {
  if (!current || !current->model) return;
  if (control.CurrentOptModel() != current->model) control.SetCurrentOptModel(current->model);
  AnlModel* linked = current->model->AnlModel();
  if (linked && control.CurrentAnlModel() != linked) control.SetCurrentAnlModel(linked);
}

}  // namespace

// Runs the sheet and returns 1 after OK and the commit, 0 otherwise. Cancelling leaves the drawing
// untouched, because the page edits only its working entries.
int UIOptEditModel(int kind, OptModel* model, int mode) {
  AnlControl* control = CadCurrentAnlControl();
  CadInterface* cad = CadInterface::GetCurrent();
  if (!control || !cad) return 0;
  OptModel* reference = ReferenceModel(*control, model);
  if (mode == COptModelPP::kOneModel && !reference) return 0;

  ModelSheet s;
  // With no Apply button, the only commit happens after OK.
  s.sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  s.sheet.CreateTabImageList(CGenericPS::kTabIconSize);
  // Icon order fixes the indices UpdateTabImage uses: 0 for shape, 1 for concept.
  s.sheet.AddTabIcon(IDI_EXP_SHAPE_MODEL);
  s.sheet.AddTabIcon(IDI_EXP_CONCEPT_MODEL);
  s.sheet.AddPage(&s.model);
  s.sheet.AddPage(&s.check);
  s.model.m_pCheckPage = &s.check;
  s.model.m_nMode = mode;
  s.model.m_nDefaultType = kind == CaeOptConcept ? CaeOptConcept : CaeOptShape;
  s.model.m_pDefaultAnlModel = DefaultAnlModel(*control);
  FillEntries(s.model, *control, reference, kind, mode);
  // Positions of this list are the positions in the page's simulation-model combo.
  for (AnlModel* anl = control->FirstAnlModel(); anl; anl = control->NextAnlModel())
    if (!anl->IsMarkedAsErased()) s.model.m_anlModels.push_back(anl);

  if (s.sheet.DoModal() != IDOK) return 0;

  // A single-model sheet commits directly: the reference is renamed from the name box and, if an
  // entry is current, relinked to that entry's simulation model.
  if (mode == COptModelPP::kOneModel) {
    cad->RenameOptModel(reference, CaeString(static_cast<const char*>(s.model.m_strName)));
    if (s.model.m_pCurrent) reference->SetAnlModel(s.model.m_pCurrent->anlModel);
  } else {
    CommitEntries(s.model, *control, mode);
  }
  MakeCurrent(*control, s.model.m_pCurrent);
  cad->RefreshAfterCommand();
  cad->FlushGraphics();
  return 1;
}
