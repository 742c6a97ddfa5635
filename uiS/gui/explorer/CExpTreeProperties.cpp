// Explorer actions: properties, export, design doctor, mesh generation and update, view, solve.
#include "amg/CaeExcept.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlMateRel.h"
#include "fea/AnlModel.h"
#include "fea/AttLbc.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"
#include "fea/OptModel.h"
#include "gui/commands/UICommandHandlers.h"
#include "gui/dialogs/common/UIScaleFactorDlg.h"
#include "gui/dialogs/lbc/UIAttCommands.h"
#include "gui/dialogs/mesh/UIMeshPS.h"
#include "gui/dialogs/model/UIMateRelPP.h"
#include "gui/dialogs/model/UIModTypeDlg.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptResults.h"
#include "gui/dialogs/units/UIDrawingUnitDlg.h"
#include "gui/doctor/UIDoctor.h"
#include "gui/explorer/CExpTreeCtl.h"
#include "gui/explorer/ExpTreeSupport.h"
#include "mfc/services.h"
#include "res/ResourceIds.h"

namespace {

// Does nothing when there is no current CAD interface.
void FlushGraphics() {
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->FlushGraphics();
}

// The attribute sheet's entry point for the condition's engine class.
void ModifyCondition(AttBaseLbc* condition) {
  if (!condition) return;
  // Temperature, convection and heat generation conditions each get their own sheet, chosen by the
  // condition's dynamic type. Every other condition goes to the generic UIAttModify.
  if (auto* temperature = dynamic_cast<AttModelTemp*>(condition))
    UIAttModifyModelTemp(temperature);
  else if (auto* convection = dynamic_cast<AttLbcConv*>(condition))
    UIAttModifyConvection(convection);
  else if (auto* generation = dynamic_cast<AttLbcHgen*>(condition))
    UIAttModifyHeatGeneration(generation);
  else
    UIAttModify(condition);
}

}  // namespace

// ---- properties ----

double CExpTreeCtl::ScaleFactorOf(HTREEITEM item) const {
  // A linear search of the recorded factors. An item never edited reads as 1.0, the same value a
  // new record starts from.
  for (const ScaleFactor& record : ScaleFactors)
    if (record.item == item) return record.factor;
  return 1.0;
}

// Keeps at most one record per item. An existing record is edited starting from its own factor;
// otherwise a record is added with the factor asked for starting from 1.0. Always answers true,
// whether or not the factor changed.
bool CExpTreeCtl::EditScaleFactor(HTREEITEM item) {
  for (ScaleFactor& record : ScaleFactors)
    if (record.item == item) {
      record.factor = UIGetScaleFactor(record.factor);
      return true;
    }
  ScaleFactors.push_back({item, UIGetScaleFactor(1.0)});
  return true;
}

namespace {

// Flags that end a Properties action.
struct PropertiesEnd {
  // Set when DoProperties must call Refresh after the action.
  bool rebuild;
  // Set when DoProperties must flush the CAD graphics after the action, and after any Refresh.
  bool flush;
};

// A null model counts as having no result cases, so its before and after counts compare equal and
// no rebuild follows.
int AnlResultCaseCount(OptModel* model) { return model ? model->NumAnlResultCases() : 0; }

// An analysis result set of a shape model: its model made current first, when the tree does not
// mark it so.
bool EditAnlResultSet(CExpTreeCtl& tree, HTREEITEM item) {
  HTREEITEM parent = tree.GetParentItem(item);
  OptModel* model = tree.OptModelOfItem(parent);
  AnlResltCase* resultCase = tree.AnlResultCaseOfItem(item);
  AnlControl* control = AnlControl::GetCurrent();
  // A missing model, result case or current analysis control ends the action with no rebuild.
  if (!model || !resultCase || !control) return false;
  bool changed = false;
  // Making the model current counts as a change, so the tree is rebuilt even when the dialog then
  // returns 0.
  if (!tree.IsItemCurrent(parent)) {
    control->SetCurrentOptModel(model);
    changed = true;
  }
  return UIOptResultSetDialog(model, resultCase, 1) != 0 || changed;
}

// A drawing just read links its objectives and constraints to their models before its first
// command; an Explorer action may come first, and the item's model is the part's owner.
template <class Part>
Part* OwnedBy(Part* part, OptModel* model) {
  // Sets the owner only when none is set yet and never replaces one. A null part or model passes
  // through unchanged.
  if (part && model && !part->Owner()) part->Owner(model);
  return part;
}

// The sheet replaces the variable by a new one in its place; an open (marked) variable stays open.
void EditVariable(CExpTreeCtl& tree, HTREEITEM item) {
  OptVariable* edited = tree.VariableOfItem(item);
  const bool open = edited && edited->IsMarkedAsCurrent();
  // A cancelled or failed sheet leaves the item's text untouched.
  if (!UIOptEditParameterVariable(edited, nullptr, 1)) return;
  // The variable is looked up again because the sheet replaced it; the pointer read before the
  // sheet is not used after it.
  OptVariable* variable = tree.VariableOfItem(item);
  if (!variable) return;
  if (open) variable->MarkAsCurrent();
  // A current variable's label gets a trailing asterisk: a marked variable named Thickness shows
  // as Thickness*.
  tree.SetItemText(item, (variable->IsMarkedAsCurrent() ? variable->Name() + "*" : variable->Name()).Text());
}

// A result set added through the sheet has an item of its own: only then is the tree rebuilt.
PropertiesEnd EditConstraint(CExpTreeCtl& tree, HTREEITEM item) {
  // The constraint item sits two levels below its model item, so the model is found from the
  // grandparent.
  OptModel* model = tree.OptModelOfItem(tree.GetParentItem(tree.GetParentItem(item)));
  const int cases = AnlResultCaseCount(model);
  if (!UIOptConstraintSheet(OwnedBy(tree.ConstraintOfItem(item), model), 1)) return {false, false};
  // A changed result case count means the sheet added a set, which needs a full rebuild. Otherwise
  // only this item's label is renewed, and a flush is still asked for.
  if (AnlResultCaseCount(model) != cases) return {true, true};
  if (OptConstraint* constraint = tree.ConstraintOfItem(item)) tree.SetItemText(item, constraint->Name().Text());
  return {false, true};
}

bool EditObjective(CExpTreeCtl& tree, HTREEITEM item) {
  OptModel* model = tree.OptModelOfItem(tree.GetParentItem(item));
  const int cases = AnlResultCaseCount(model);
  OptObjective* objective = OwnedBy(tree.ObjectiveOfItem(item), model);
  // True only when the sheet is accepted and the model's result case count changed, for example
  // from 2 before to 3 after. A renamed objective alone needs no rebuild.
  return objective && UIOptObjectiveSheet(objective, 1, 0) && AnlResultCaseCount(model) != cases;
}

// The graph sheet opens on the entry's page over its (now current) optimisation result set.
void RunGraphSheet(CExpTreeCtl& tree, HTREEITEM item) {
  switch (tree.GetItemKind(item)) {
    case kExpHistoryGraph: {
      OptModel* model = tree.OptModelOfItem(tree.GetParentItem(tree.GetParentItem(item)));
      // The history graph needs the model's optimisation type; with no model it falls back to the
      // shape type.
      UIOptHistoryGraphCommand(model ? static_cast<int>(model->Type()) : static_cast<int>(CaeOptShape));
      break;
    }
    case kExpSensitivityGraph: UIOptSensitivityGraphCommand(); break;
    default: UIOptLocalTrendGraphCommand(); break;
  }
}

}  // namespace

// Each item kind picks its own dialog and decides whether the tree is rebuilt and the graphics
// flushed. Rebuild starts true, so a case that leaves it alone always refreshes. Nothing happens
// without a selection or a current CAD interface.
void CExpTreeCtl::DoProperties() {
  HTREEITEM item = GetSelectedItem();
  CadInterface* cad = CadInterface::GetCurrent();
  if (!item || !cad) return;
  bool rebuild = true;
  bool flush = false;
  switch (GetItemKind(item)) {
    case kExpModel:
      UISetModelType(ModelOfItem(item));
      flush = true;
      break;
    case kExpMesh:
    case kExpMeshNeedsUpdate:
    case kExpMeshDeferred: UIMeshModify(SubModelOfItem(item), ModelOfItem(GetParentItem(item))); break;
    case kExpLoadSet:
      rebuild = false;
      // Only a load set under an analysis result case has a scale factor; elsewhere the action
      // does nothing.
      if (GetItemKind(GetParentItem(item)) == kExpResultCase) EditScaleFactor(item);
      break;
    case kExpLoad:
    case kExpRestraint:
      ModifyCondition(LbcOfItem(item));
      flush = true;
      break;
    case kExpShapeModel:
    case kExpConceptModel: {
      OptModel* model = OptModelOfItem(item);
      // Rebuilds only when the model dialog reports a change. A null model rebuilds nothing.
      rebuild = model && UIOptEditModel(static_cast<int>(model->Type()), model, 1);
      break;
    }
    case kExpRoot:
      // The drawing unit is asked for only when the CAD does not restrict Explorer commands.
      if (!cad->ExplorerCommandRestricted()) CadAskDrawingUnit();
      break;
    case kExpRefinement:
      UIMeshEditRefinement(RefinementOfItem(item), ModelOfItem(GetParentItem(GetParentItem(item))));
      break;
    case kExpMateRelation:
      // A flush follows even when the item has no mate relation pair.
      if (AnlMateRelPair* pair = MateRelationOfItem(item)) UIEditMateRelation(pair);
      flush = true;
      break;
    case kExpResultCase: rebuild = EditAnlResultSet(*this, item); break;
    case kExpVariable:
      rebuild = false;
      EditVariable(*this, item);
      break;
    case kExpConstraint:
    case kExpControl: {
      const PropertiesEnd end = EditConstraint(*this, item);
      rebuild = end.rebuild;
      flush = end.flush;
      break;
    }
    case kExpShapeObjective:
    case kExpConceptObjective: rebuild = EditObjective(*this, item); break;
    case kExpShapeOptResult:
    case kExpConceptOptResult:
      rebuild = false;
      UIOptCompleted(OptResultCaseOfItem(item), 0);
      break;
    case kExpHistoryGraph:
    case kExpSensitivityGraph:
    case kExpLocalTrendGraph: {
      // The parent is opened first, and its bits tell whether that opening needs a rebuild or a
      // flush. They are read before the graph sheet runs.
      const int bits = OpenItem(GetParentItem(item));
      rebuild = (bits & kOpenRebuild) != 0;
      flush = (bits & kOpenFlush) != 0;
      RunGraphSheet(*this, item);
      break;
    }
    default: rebuild = false; break;
  }
  if (rebuild) Refresh();
  if (flush) FlushGraphics();
}

// ---- export ----

void CExpTreeCtl::DoWriteVrml() { UIWriteVrml(); }

void CExpTreeCtl::DoWriteNeutralFile() {
  HTREEITEM item = GetSelectedItem();
  // Only a result set item can be written; any other selection does nothing.
  if (!item || GetItemKind(item) != kExpResultSet) return;
  AnlControl* control = AnlControl::GetCurrent();
  FerResultSet* current = control ? control->CurrentResultSet() : nullptr;
  // The file name offered is the current result set's name, or empty when there is none. The
  // dialog adds the .anf extension and asks before overwriting.
  const CString initial = current ? CString(current->Name().Text()) : CString();
  CFileDialog dialog(FALSE, "anf", static_cast<const char*>(initial), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Results File(*.anf)|*.anf|*.anf;||");
  if (dialog.DoModal() != IDOK) return;
  CWaitCursor wait;
  FerState* state = FerState::GetState();
  // Without a results state, CAE_GENERAL_ERROR is invoked instead of exporting.
  if (!state) CAE_GENERAL_ERROR();
  state->ExportNF(CaeString(static_cast<const char*>(dialog.GetPathName())), 0);
}

// ---- design doctor, mesh, view, solve ----

void CExpTreeCtl::DoDesignDoctor() {
  HTREEITEM item = GetSelectedItem();
  if (!item) return;
  // The parent item's model is opened by name first, and if that fails the doctor does not run. An
  // item with no model goes on without opening one.
  AnlModel* model = ModelOfItem(GetParentItem(item));
  if (model && !OpenModelByName(model->Name())) return;
  // A result set item runs the doctor on that set; any other item runs it on its job, when it has
  // one.
  if (GetItemKind(item) == kExpResultSet) {
    if (FerResultSet* set = ResultSetOfItem(item)) UIRunDoctorOnResultSet(set);
  } else if (AnlJob* job = JobOfItem(item)) {
    UIRunDoctorOnJob(job);
  }
  // The tree is refreshed even when no doctor ran.
  Refresh();
}

void CExpTreeCtl::DoGenerate() {
  HTREEITEM item = GetSelectedItem();
  AnlControl* control = AnlControl::GetCurrent();
  CadInterface* cad = CadInterface::GetCurrent();
  // Only a deferred-mesh item, with a current analysis control and CAD, can be generated.
  if (!item || GetItemKind(item) != kExpMeshDeferred || !control || !cad) return;
  AnlModel* model = ModelOfItem(GetParentItem(item));
  if (!model || !OpenModelByName(model->Name())) return;
  AnlSubModel* subModel = SubModelOfItem(item);
  AmgMesh* mesh = subModel ? subModel->Mesh() : nullptr;
  if (!mesh) return;
  // Generation runs only for a mesh that is still deferred and not yet generated. Otherwise the
  // method goes straight to making the model current and redrawing.
  if (mesh->Deferred() && !mesh->Generated()) {
    mesh->SetDeferred(0);
    if (!CadGenerateMesh(mesh, *model)) {
      // The mesh stays, still to be made, with the reason said: its settings can be mended.
      mesh->SetDeferred(1);
      return;
    }
  }
  // The model is made current before the regeneration. The Explorer is rebuilt through the CAD
  // only when this tree is not docked, and the tree itself is refreshed either way.
  control->SetCurrentAnlModel(model);
  cad->RegenAll();
  if (!Docked) cad->RebuildExplorer();
  Refresh();
}

namespace {

// True as soon as one job or result set of the model is not marked erased. Erased ones do not
// block a mesh update.
bool HasLiveResults(AnlModel& model) {
  for (int index = 0; index < model.NumJobs(); ++index)
    if (AnlJob* job = model.GetJob(index); job && !job->IsMarkedAsErased()) return true;
  for (int index = 0; index < model.NumResultSets(); ++index)
    if (FerResultSet* set = model.GetResultSet(index); set && !set->IsMarkedAsErased()) return true;
  return false;
}

}  // namespace

void CExpTreeCtl::DoUpdate() {
  HTREEITEM item = GetSelectedItem();
  AnlControl* control = AnlControl::GetCurrent();
  CadInterface* cad = CadInterface::GetCurrent();
  // Only an item marked as needing an update is handled, and only with a current analysis control
  // and CAD.
  if (!item || GetItemKind(item) != kExpMeshNeedsUpdate || !control || !cad) return;
  AnlModel* model = ModelOfItem(GetParentItem(item));
  if (!model || !OpenModelByName(model->Name())) return;
  AnlSubModel* subModel = SubModelOfItem(item);
  AmgMesh* mesh = subModel ? subModel->Mesh() : nullptr;
  if (!mesh) return;
  CaeMaterial* material = subModel->GetMaterial();
  // One library read serves this check. A sub-model without a material, or with one the library
  // lacks, stops the update with a message naming that material or giving the no-material text.
  ExpMaterialCache library;
  if (!material || !library.Has(material->Name())) {
    const CaeString name = material ? material->Name() : resLoadString(IDS_EXP_NO_MATERIAL);
    CadMessageBoxText(ExpFormat(resLoadString(IDS_EXP_MATERIAL_NOT_FOUND).Text(), name.Text()).Text(),
                      MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A model with any live job or result set refuses the update with the engine's message, before
  // any change is made.
  if (HasLiveResults(*model)) {
    CadMessageBoxText(ExpEngineMessage(kExpResultsOnMeshMessage).Text(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  try {
    CWaitCursor wait;
    // The model becomes current and the views are rebuilt only when the mesh was updated and its
    // sub-model found again; otherwise nothing further happens.
    if (cad->UpdateMesh(mesh) && cad->FindSubModelOfMesh(mesh, subModel)) {
      control->SetCurrentAnlModel(model);
      cad->RegenAll();
      if (!Docked) cad->RebuildExplorer();
      Refresh();
    }
  } catch (const CaeExcept&) {
    // The failed update is one undo step of its own (the Explorer's actions are undo steps), so
    // undoing it never reaches the user's previous command.
    UIProgressClose();
    cad->PrepareUndo(0);
    cad->UndoLastStep();
    cad->PrepareUndo(1);
  }
}

void CExpTreeCtl::DoView() {
  HTREEITEM item = GetSelectedItem();
  if (!item) return;
  // The parent item is opened first. When any of its bits are set, the tree is refreshed after the
  // plain model is shown.
  const int bits = OpenItem(GetParentItem(item));
  ExpShowPlainModel();
  if (bits) Refresh();
}

void CExpTreeCtl::DoSolve() {
  HTREEITEM item = GetSelectedItem();
  if (!item) return;
  // Docked is read before the command runs, so whether the tree refreshes follows its state on
  // entry.
  const int docked = Docked;
  const int kind = GetItemKind(item);
  // The item is opened for every kind, even a kind with no solve command below.
  OpenItem(item);
  if (kind == kExpModel)
    UICmdAnalyze();
  else if (kind == kExpShapeModel)
    UICmdOptSubmit();
  else if (kind == kExpConceptModel)
    UICmdOptSubmitTopo();
  if (!docked) Refresh();
}
