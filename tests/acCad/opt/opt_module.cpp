// A module for the host program that gives the current optimisation model's first design
// constraint a coordinate system of its own, as a constraint made through the CAD interface with
// one has: the sheets do not set one yet. It is never part of the add-in.
//   OPTCONAXES   turns the constraint's axes about Z: x along the global y, y along -x
//   OPTEMPTYRUN  gives the current optimisation model two runs: "Kept", of two design cycles and
//                made current, and "Empty", which ended without result data (exit 5 for Concept,
//                4 for shape) and whose second simulation model is "Empty shape"
//   OPTCONPRIORITY  makes the model's last live constraint a Priority control, as a control made
//                through the CAD interface with that kind is: the Concept command's sheet and the
//                wizard make Freeze controls only.
//   OPTDESIGN    lists the drawing's simulation models, then each run of the current optimisation
//                model: whether it is initialised, its exit code, its second simulation model and
//                the node count and extent (least and greatest x, y and z) of each of its meshes
//   OPTMESHES    counts the meshes in the drawing's model space, erased ones included: how many
//                are live, how many erased, and how many of the erased still hold nodes
#include <algorithm>
#include <limits>
#include <vector>

#include "amg/CaeCoordSys.h"
#include "amg/CaeTransform.h"
#include "arx/accmd.h"
#include "arx/dbdatabase.h"
#include "arx/dbsymtb.h"
#include "arx/rxdlinkr.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/OptModel.h"

#include "../test_module_support.h"

namespace {

constexpr char kGroup[] = "KESTRUM_OPT_TESTS";

void optConAxes() {
  kestrum::test_module::inTransaction([] {
    AnlControl* control = AnlControl::GetCurrent();
    OptModel* model = control ? control->CurrentOptModel() : nullptr;
    OptConstraint* constraint = model ? model->FirstConstraint(1) : nullptr;
    if (!constraint) {
      acutPrintf("\nNo design constraint.\n");
      return;
    }
    const CaeTransform turned(CaeVector(0, 1, 0), CaeVector(-1, 0, 0), CaeVector(0, 0, 1), CaeVector(0, 0, 0));
    constraint->CoordSys(new CaeCoordSysCartesian(turned));
    acutPrintf("\nThe axes of %s are turned.\n", constraint->Name().Str().c_str());
  });
}

void optEmptyRun() {
  kestrum::test_module::inTransaction([] {
    AnlControl* control = AnlControl::GetCurrent();
    OptModel* model = control ? control->CurrentOptModel() : nullptr;
    if (!model) {
      acutPrintf("\nNo optimisation model.\n");
      return;
    }
    OptResultCase* kept = model->NewOptResultCase(CaeString("job1"), CaeString("Kept"));
    kept->SetExitCode(1);
    kept->SetExitMessage(CaeString("Converged."));
    kept->NumCycles(2);
    model->SetCurrentOptResultCase(kept);
    OptResultCase* empty = model->NewOptResultCase(CaeString("job2"), CaeString("Empty"));
    empty->SetExitCode(model->Type() == CaeOptConcept ? 5 : 4);
    empty->SetExitMessage(CaeString("The run was stopped."));
    empty->SetSecondAnlModel(control->NewAnlModel(CaeString("Empty shape"), AnlStress));
    acutPrintf("\nThe runs Kept and Empty are filed.\n");
  });
}

void optConPriority() {
  kestrum::test_module::inTransaction([] {
    AnlControl* control = AnlControl::GetCurrent();
    OptModel* model = control ? control->CurrentOptModel() : nullptr;
    OptConstraint* last = nullptr;
    for (OptConstraint* c = model ? model->FirstConstraint(1) : nullptr; c; c = model->NextConstraint()) last = c;
    if (!last) {
      acutPrintf("\nNo concept control.\n");
      return;
    }
    last->GenericIVal(OptConstraint::kPriority);
    acutPrintf("\n%s is a Priority control.\n", last->Name().Str().c_str());
  });
}

void printExtent(const AnlModel& model, AmgMesh& mesh) {
  CaeList<CaeNode> nodes;
  mesh.Nodes(nodes);
  constexpr double kHuge = std::numeric_limits<double>::max();
  double least[3] = {kHuge, kHuge, kHuge}, greatest[3] = {-kHuge, -kHuge, -kHuge};
  for (CaeNode* node : nodes)
    for (int k = 0; k < 3; ++k) {
      least[k] = std::min(least[k], node->Coordinate()[k]);
      greatest[k] = std::max(greatest[k], node->Coordinate()[k]);
    }
  acutPrintf("\nMesh of %s: %d nodes, x %.6g to %.6g, y %.6g to %.6g, z %.6g to %.6g\n", model.Name().Str().c_str(),
             nodes.Count(), least[0], greatest[0], least[1], greatest[1], least[2], greatest[2]);
}

void optDesign() {
  kestrum::test_module::inTransaction([] {
    AnlControl* control = AnlControl::GetCurrent();
    if (!control) return;
    for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel())
      acutPrintf("\nSimulation model %s\n", model->Name().Str().c_str());
    OptModel* model = control->CurrentOptModel();
    for (OptResultCase* set = model ? model->FirstOptResultCase(1) : nullptr; set; set = model->NextOptResultCase()) {
      AnlModel* second = set->SecondAnlModel();
      acutPrintf("\nRun %s: initialized %d, exit %d, second model %s\n", set->Name().Str().c_str(), set->Initialized(),
                 set->ExitCode(), second ? second->Name().Str().c_str() : "none");
      if (second)
        for (AmgMesh* mesh : second->LiveMeshes()) printExtent(*second, *mesh);
    }
  });
}

void optMeshes() {
  kestrum::test_module::inTransaction([] {
    AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTableRecord* space = nullptr;
    if (!db || acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return;
    const std::vector<AcDbObjectId> ids = space->entityIds();
    space->close();
    int live = 0, erased = 0, erasedWithNodes = 0;
    for (AcDbObjectId id : ids) {
      AcDbEntity* entity = nullptr;
      if (acdbOpenObject(entity, id, AcDb::kForRead, true) != Acad::eOk) continue;
      if (auto* mesh = dynamic_cast<AmgMesh*>(entity)) {
        (entity->isErased() ? erased : live) += 1;
        if (entity->isErased() && mesh->NumNodes() > 0) ++erasedWithNodes;
      }
      entity->close();
    }
    acutPrintf("\nMeshes: %d live, %d erased, %d erased holding nodes\n", live, erased, erasedWithNodes);
  });
}

}  // namespace

// Its own attach and detach: the linker would otherwise find the add-in's through this module.
extern "C" __attribute__((visibility("default"))) int acrxModuleAttach() { return 1; }
extern "C" __attribute__((visibility("default"))) void acrxModuleDetach() {}

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int msg, void* appPkt) {
  if (msg == AcRx::kInitAppMsg) {
    acedRegCmds->addCommand(kGroup, "OPTCONAXES", "OPTCONAXES", ACRX_CMD_MODAL, optConAxes);
    acedRegCmds->addCommand(kGroup, "OPTEMPTYRUN", "OPTEMPTYRUN", ACRX_CMD_MODAL, optEmptyRun);
    acedRegCmds->addCommand(kGroup, "OPTCONPRIORITY", "OPTCONPRIORITY", ACRX_CMD_MODAL, optConPriority);
    acedRegCmds->addCommand(kGroup, "OPTDESIGN", "OPTDESIGN", ACRX_CMD_MODAL, optDesign);
    acedRegCmds->addCommand(kGroup, "OPTMESHES", "OPTMESHES", ACRX_CMD_MODAL, optMeshes);
    acrxDynamicLinker->unlockApplication(appPkt);
    acrxDynamicLinker->registerAppMDIAware(appPkt);
  } else if (msg == AcRx::kUnloadAppMsg) {
    acedRegCmds->removeGroup(kGroup);
  }
  return AcRx::kRetOK;
}
