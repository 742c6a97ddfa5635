/*
 * Builds an optimisation run's design model: a new simulation model of the simulation's type,
 * after which the model that was current before is made current again. Each entry then gets a mesh
 * that its callback fills, a copy of its sub-model's material and a place on the optimisation
 * layer. The model ends up as the result set's second model.
 */
#include "gui/dialogs/optimization/UIOptDesignModel.h"

#include "amg/CaeMaterial.h"
#include "cadInterface/CadInterface.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/OptModel.h"

AnlModel* UIOptMakeDesignModel(OptResultCase& set, const AnlModel& simulation, const CaeString& name,
                               const std::vector<UIOptDesignMesh>& meshes) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control || meshes.empty()) return nullptr;
  // Making a model makes it current: the person's current model stays so.
  AnlModel* current = control->CurrentAnlModel();
  AnlModel* design = control->NewAnlModel(name, simulation.Type());
  if (current) control->SetCurrentAnlModel(current);
  if (!design) return nullptr;
  CadInterface* cad = CadInterface::GetCurrent();
  for (const UIOptDesignMesh& part : meshes) {
    AmgMesh* mesh = design->NewMesh(nullptr);
    // A mesh that cannot be made is skipped; the remaining entries still get theirs.
    if (!mesh) continue;
    part.fill(*mesh);
    AnlSubModel* sub = design->NumSubModels() > 0 ? design->GetSubModel(design->NumSubModels() - 1) : nullptr;
    // The material goes to the design's last sub-model, and only when that sub-model has none yet.
    // It is given a new copy rather than the simulation's own material object.
    if (part.material && part.material->GetMaterial() && sub && !sub->GetMaterial())
      sub->AssignMaterial(new CaeMaterial(*part.material->GetMaterial()));
    if (cad) cad->PutOnOptimizationLayer(mesh);
  }
  set.SetSecondAnlModel(design);
  return design;
}
