// Explorer actions that change what is current, create objects and delete them.
#include <strings.h>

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
#include "fea/AnlResltCase.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/FerResult.h"
#include "fea/OptModel.h"
#include "gui/commands/UICommandHandlers.h"
#include "gui/dialogs/common/UITextRetrievalDlg.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptResultGraphs.h"
#include "gui/dialogs/optimization/UIOptResults.h"
#include "gui/dialogs/units/UIDrawingUnitDlg.h"
#include "gui/explorer/CExpTreeCtl.h"
#include "gui/explorer/ExpTreeSupport.h"
#include "gui/utils/UIFerSAPI.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/services.h"
#include "res/ResourceIds.h"

namespace {

void Flush() {
  // Without a CAD interface there is nothing to flush.
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->FlushGraphics();
}

// Compares letters without regard to case, as the host's name selection does.
bool SameIgnoringCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Whether a live object of the control's list bears `name`, case ignored: the host's selection
// by name ignores case, so such a name would select that object instead of making a new one.
template <class T, class First, class Next>
bool NameTaken(AnlControl* control, First first, Next next, const CString& name) {
  // The member-function pointers walk one of the control's lists. Erased objects are skipped, so a
  // deleted object's name may be reused.
  for (T* object = (control->*first)(); object; object = (control->*next)())
    if (!object->IsMarkedAsErased() && SameIgnoringCase(object->Name().Text(), static_cast<const char*>(name)))
      return true;
  return false;
}

// Asks for a new object's name: the text dialog prefilled with `proposal`, names the control
// already has refused. Answers the empty text on Cancel.
template <class T, class First, class Next>
CString AskNewName(unsigned caption, unsigned prompt, const CString& proposal, int maxLength, First first, Next next) {
  AnlControl* control = AnlControl::GetCurrent();
  // The empty text also stands for "no control", so every caller treats an empty answer as nothing
  // to create.
  if (!control) return CString();
  CTextRetrievalDlg dialog(resLoadString(caption).Text(), resLoadString(prompt).Text());
  dialog.m_text = proposal;
  // Longer names cannot be typed, so the length check happens in the dialog.
  dialog.SetMaxLength(maxLength);
  // The dialog refuses taken names while it is open, through this check on the control's list.
  dialog.SetNameTaken([control, first, next](const CString& name) { return NameTaken<T>(control, first, next, name); },
                      CString(resLoadString(IDS_EXP_NAME_TAKEN).Text()));
  if (dialog.DoModal() != IDOK) return CString();
  // The dialog checked the name; the drawing may have changed while it was open.
  if (NameTaken<T>(control, first, next, dialog.m_text)) {
    CadMessageBoxText(resLoadString(IDS_EXP_NAME_TAKEN).Text(), MB_OK | MB_ICONEXCLAMATION);
    return CString();
  }
  return dialog.m_text;
}

}  // namespace

// ---- open and close ----

bool CExpTreeCtl::OpenModelByName(const CaeString& name) {
  CadInterface* cad = CadInterface::GetCurrent();
  AnlType type = kKeepAnalysisType;
  // The type must fall in the range AnlStress to AnlHeatTransfer. A missing CAD, a missing model
  // or a type outside that range leaves the drawing as it is and answers false.
  if (!cad || !cad->ModelExists(name, &type) || type < AnlStress || type > AnlHeatTransfer) return false;
  CadOpenModel(name.Text(), kKeepAnalysisType);
  return true;
}

// Answers bits telling FinishOpenOrClose what to do: kOpenRebuild refreshes the tree, kOpenFlush
// flushes graphics, and 0 does neither.
int CExpTreeCtl::OpenItem(HTREEITEM item) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!item || !control) return 0;
  const int kind = GetItemKind(item);
  HTREEITEM parent = GetParentItem(item);
  switch (kind) {
    case kExpModel:
    case kExpOptResultModel:
      if (AnlModel* model = ModelOfItem(item)) OpenModelByName(model->Name());
      // The bits are returned even when the model was not found, so the tree is rebuilt either
      // way.
      return kOpenFlush | kOpenRebuild;
    case kExpLoadSet: CadOpenLoadCase(GetItemName(item).Text()); return kOpenFlush | kOpenRebuild;
    case kExpRestraintSet: CadOpenRestraintCase(GetItemName(item).Text()); return kOpenFlush | kOpenRebuild;
    case kExpResultSet: {
      AnlModel* model = ModelOfItem(parent);
      // If the model cannot be opened, only the tree is rebuilt and no result set is shown.
      if (!model || !OpenModelByName(model->Name())) return kOpenRebuild;
      FerResultSet* set = model->FindResultSet(GetItemName(item));
      // Once the model is open, its result set named by the label is expected to exist; its
      // absence raises the general error.
      if (!set) CAE_GENERAL_ERROR();
      ExpShowResultSet(set, model);
      UISetWizardTabState(GuideStep::Results, 1);
      return kOpenRebuild;
    }
    case kExpJobWithResults: {
      AnlJob* job = JobOfItem(item);
      if (AnlModel* model = ModelOfItem(parent)) {
        ExpShowJobResults(job, model);
        UISetWizardTabState(GuideStep::Results, 1);
      } else if (OptModel* optModel = OptModelOfItem(parent)) {
        // The run's design (a Concept run's densities) is shown as a result set opened here is;
        // the completed dialog then says how the run ended, and a run discarded there goes.
        if (OptResultCase* resultCase = UIShowOptJobResults(job, optModel, 0)) {
          if (FerResultSet* design = UIOptFindShapeResultSet(resultCase))
            ExpShowResultSet(design, resultCase->ResultAnlModel());
          UISetWizardTabState(GuideStep::Results, 1);
          if (!UIOptCompleted(resultCase, 1)) optModel->RemoveOptResultCase(resultCase);
        }
      } else {
        CAE_GENERAL_ERROR();
      }
      return kOpenRebuild;
    }
    case kExpValueLine: {
      // A value line first opens its parent result set and ignores that call's bits. It then shows
      // the sub-set at its own 1-based place among the value lines.
      OpenItem(parent);
      ExpShowResultSubSet(PositionAmongSiblings(item, {kExpValueLine}));
      return kOpenRebuild;
    }
    case kExpShapeModel:
    case kExpConceptModel: {
      OptModel* model = OptModelOfItem(item);
      // Opening the optimisation model that is already current changes nothing.
      if (!model || model == control->CurrentOptModel()) return 0;
      control->SetCurrentOptModel(model);
      UIOptResetGraphState(static_cast<int>(model->Type()));
      return kOpenFlush | kOpenRebuild;
    }
    case kExpVariable:
      if (OptVariable* variable = VariableOfItem(item)) {
        variable->MarkAsCurrent();
        // The trailing "*" marks the current variable in its label; CloseItem writes the plain
        // name back.
        SetItemText(item, (variable->Name() + "*").Text());
      }
      return 0;
    case kExpShapeOptResult:
    case kExpConceptOptResult: return OpenOptResultCase(item);
    case kExpHistoryGraph:
    case kExpSensitivityGraph:
    case kExpLocalTrendGraph: {
      // A graph opens its parent result first and passes on that call's bits, then shows the
      // chosen graph.
      const int bits = OpenItem(parent);
      if (kind == kExpHistoryGraph)
        UIOptShowHistoryGraph(1);
      else if (kind == kExpSensitivityGraph)
        UIOptShowSensitivityGraph(1);
      else
        UIOptShowLocalTrendGraph(1);
      return bits;
    }
    case kExpOptResultMesh: {
      const int bits = OpenItem(parent);
      ExpShowPlainModel();
      return bits;
    }
    // Any other kind just toggles its expansion.
    default: Expand(item, TVE_TOGGLE); return 0;
  }
}

int CExpTreeCtl::OpenOptResultCase(HTREEITEM item) {
  AnlControl* control = AnlControl::GetCurrent();
  OptResultCase* resultCase = OptResultCaseOfItem(item);
  OptModel* model = OptModelOfItem(GetParentItem(item));
  // A case whose data cannot be initialised is not made current, and nothing is refreshed.
  if (!resultCase || !model || !resultCase->InitializeData()) return 0;
  int bits = 0;
  // Changing the current result case needs only a rebuild. Changing the current model also needs a
  // flush. For example, another case of the current model gives kOpenRebuild alone.
  if (model->CurrentOptResultCase() != resultCase) {
    model->SetCurrentOptResultCase(resultCase);
    bits |= kOpenRebuild;
  }
  if (control->CurrentOptModel() != model) {
    control->SetCurrentOptModel(model);
    bits |= kOpenFlush | kOpenRebuild;
  }
  // Another result set or model: the graph pages start afresh for it.
  if (bits & kOpenRebuild) UIOptResetGraphState(static_cast<int>(model->Type()));
  // The CAD is refreshed even when nothing changed.
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->RefreshAfterCommand();
  return bits;
}

int CExpTreeCtl::CloseItem(HTREEITEM item) {
  AnlControl* control = AnlControl::GetCurrent();
  CadInterface* cad = CadInterface::GetCurrent();
  if (!item || !control || !cad) return 0;
  // The wait cursor shows until this method returns.
  CWaitCursor wait;
  switch (GetItemKind(item)) {
    case kExpModel:
    case kExpOptResultModel: CadCloseModel(); return kOpenFlush | kOpenRebuild;
    case kExpLoadSet: CadCloseLoadCase(); return kOpenFlush | kOpenRebuild;
    case kExpRestraintSet: CadCloseRestraintCase(); return kOpenFlush | kOpenRebuild;
    case kExpResultSet:
    // Result sets and value lines are both closed by hiding the results window.
    case kExpValueLine: cad->ShowResultsWindow(0); return kOpenFlush | kOpenRebuild;
    case kExpShapeModel:
    case kExpConceptModel: control->ClearCurrentOptModel(); return kOpenFlush | kOpenRebuild;
    case kExpVariable:
      if (OptVariable* variable = VariableOfItem(item)) {
        variable->MarkAsNotCurrent();
        SetItemText(item, variable->Name().Text());
      }
      return 0;
    case kExpShapeOptResult:
    case kExpConceptOptResult: {
      int bits = 0;
      OptResultCase* resultCase = OptResultCaseOfItem(item);
      OptModel* model = OptModelOfItem(GetParentItem(item));
      // Closing a case that is not current leaves the model's current case alone.
      if (resultCase && model && model->CurrentOptResultCase() == resultCase) {
        model->SetCurrentOptResultCase(nullptr);
        UIOptResetGraphState(static_cast<int>(model->Type()));
        bits = kOpenRebuild;
      }
      cad->RefreshAfterCommand();
      return bits;
    }
    // Any other kind collapses.
    default: Expand(item, TVE_COLLAPSE); return 0;
  }
}

namespace {

void FinishOpenOrClose(CExpTreeCtl& tree, int bits) {
  // The tree is rebuilt before the graphics are flushed.
  if (bits & kOpenRebuild) tree.Refresh();
  if (bits & kOpenFlush) Flush();
}

}  // namespace

void CExpTreeCtl::DoOpen() {
  if (HTREEITEM item = GetSelectedItem()) FinishOpenOrClose(*this, OpenItem(item));
}

void CExpTreeCtl::DoClose() {
  if (HTREEITEM item = GetSelectedItem()) FinishOpenOrClose(*this, CloseItem(item));
}

// ---- new objects ----

void CExpTreeCtl::DoNewSimulationModel() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return;
  // Model names get less room than the CAD's name limit, by kCadModelNameReserve.
  const CString name = AskNewName<AnlModel>(IDS_CREATE_NEW_MODEL, IDS_NEW_MODEL_NAME, CadUniqueModelName(),
                                            cad->MaxNameLength() - kCadModelNameReserve, &AnlControl::FirstAnlModel,
                                            &AnlControl::NextAnlModel);
  if (name.IsEmpty()) return;
  // A new model opens as a stress analysis. The drawing unit is then asked for if unset, and any
  // open result set is closed before the tree refreshes.
  CadOpenModel(static_cast<const char*>(name), AnlStress);
  CadAskDrawingUnitIfUnset();
  CadCloseResultSet();
  Refresh();
  Flush();
}

void CExpTreeCtl::DoNewLoadSet() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return;
  const CString name =
      AskNewName<AttLbcCase>(IDS_CREATE_NEW_LOAD_SET, IDS_NEW_LOAD_SET_NAME, CadUniqueLoadCaseName(),
                             cad->MaxNameLength(), &AnlControl::FirstLoadCase, &AnlControl::NextLoadCase);
  if (name.IsEmpty()) return;
  CadOpenLoadCase(static_cast<const char*>(name));
  Refresh();
  Flush();
}

void CExpTreeCtl::DoNewRestraintSet() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return;
  const CString name =
      AskNewName<AttLbcCase>(IDS_CREATE_NEW_RESTRAINT_SET, IDS_NEW_RESTRAINT_SET_NAME, CadUniqueRestraintCaseName(),
                             cad->MaxNameLength(), &AnlControl::FirstRestraintCase, &AnlControl::NextRestraintCase);
  if (name.IsEmpty()) return;
  CadOpenRestraintCase(static_cast<const char*>(name));
  Refresh();
  Flush();
}

void CExpTreeCtl::DoNewOptimizationModel() {
  // The tree refreshes only when the editor reports a new model.
  if (UIOptEditModel(0, nullptr, 2)) {
    Refresh();
    Flush();
  }
}

void CExpTreeCtl::DoCreationEntry(int action) {
  switch (action) {
    case kActLoad: UICmdLoadTab(); break;
    case kActRestraint: UICmdRestTab(); break;
    case kActHeatTransfer: UICmdThermTab(); break;
    case kActMesh:
      UICmdMesh();
      // Meshing always refreshes the tree; a design variable refreshes it only when its command
      // reports a change.
      Refresh();
      break;
    case kActDesignVariable:
      if (UICmdOptVariable()) Refresh();
      break;
    case kActDesignConstraint: UICmdOptConstraint(); break;
    case kActConceptControl: UICmdOptConstraintTopo(); break;
    default: break;  // Mesh Constraint... does nothing
  }
}

// ---- cancel ----

void CExpTreeCtl::DoCancelJob() {
  AnlJob* job = JobOfItem(GetSelectedItem());
  // A job that cannot be cancelled, including when no job was found, is left alone.
  if (!ExpCancellable(job)) return;
  job->Cancel();
  Refresh();  // the item reads Cancelled
}

// ---- delete ----

void CExpTreeCtl::DoDelete() {
  HTREEITEM item = GetSelectedItem();
  if (!item) return;
  DeleteItem(item);
  Flush();
}

void CExpTreeCtl::DeleteItem(HTREEITEM item) {
  const int kind = GetItemKind(item);
  // A result-set editor deletes only what it edits: result cases and the sets inside them. A set
  // listed at the root is the drawing's, and a Delete key there must not erase it.
  const bool insideCase = GetItemKind(GetParentItem(item)) == kExpResultCase;
  // Both the item and its parent are looked up before the mode check, so the check sees where the
  // item sits.
  if ((resultSetMode_ || selectMode_) &&
      !(kind == kExpResultCase || ((kind == kExpLoadSet || kind == kExpRestraintSet) && insideCase)))
    return;
  // deleting_ reads 1 for the length of this call and is reset on every way out of it, exceptions
  // included.
  struct DeletingFlag {
    int& flag;
    explicit DeletingFlag(int& f) : flag(f) { flag = 1; }
    ~DeletingFlag() { flag = 0; }
  } deleting(deleting_);
  switch (kind) {
    case kExpModel:
    case kExpOptResultModel: DeleteModelItem(item, kind); break;
    case kExpMesh:
    case kExpMeshNeedsUpdate:
    case kExpMeshDeferred: DeleteMeshItem(item); break;
    case kExpLoadSet:
    case kExpRestraintSet: DeleteSetItem(item, kind); break;
    case kExpResultCase: DeleteResultCaseItem(item); break;
    case kExpResultSet: DeleteResultSetItem(item); break;
    case kExpJob:
    case kExpJobWithResults: DeleteJobItem(item); break;
    case kExpLoad:
    case kExpRestraint: DeleteConditionItem(item); break;
    case kExpVariableFolder:
    case kExpConstraintFolder:
    case kExpControlFolder:
    case kExpRefinementFolder:
    case kExpMateFolder: DeleteFolderChildren(item); break;
    case kExpRefinement: {
      AnlModel* model = ModelOfItem(GetParentItem(GetParentItem(item)));
      AmgConstraint* refinement = RefinementOfItem(item);
      // The tree item goes even when the model or refinement is not found.
      // RemoveItemAndEmptyFolder also drops the folder once it is empty.
      if (model && refinement) model->DeleteConstraint(refinement);
      RemoveItemAndEmptyFolder(item);
      break;
    }
    case kExpMateRelation: {
      AnlModel* model = ModelOfItem(GetParentItem(GetParentItem(item)));
      AnlMateRelPair* pair = MateRelationOfItem(item);
      if (model && pair) model->DeleteMateRelPair(pair);
      RemoveItemAndEmptyFolder(item);
      break;
    }
    case kExpVariable: DeleteVariableItem(item); break;
    case kExpConstraint:
    case kExpControl: DeleteConstraintItem(item); break;
    case kExpShapeModel:
    case kExpConceptModel: DeleteOptModelItem(item); break;
    case kExpShapeOptResult:
    case kExpConceptOptResult: DeleteOptResultCaseItem(item); break;
    default: break;
  }
}

void CExpTreeCtl::DeleteModelItem(HTREEITEM item, int kind) {
  // Only a simulation model at the root deletes its model object; any other model item just leaves
  // the tree.
  if (kind == kExpModel && GetItemKind(GetParentItem(item)) == kExpRoot) {
    AnlControl* control = AnlControl::GetCurrent();
    AnlModel* model = ModelOfItem(item);
    if (!control || !model) return;
    control->DeleteAnlModel(model);
    // When the deleted model was the current one, the CAD's open model is closed too.
    if (!control->CurrentAnlModel()) CadCloseModel();
  }
  CTreeCtrl::DeleteItem(item);
}

void CExpTreeCtl::DeleteMeshItem(HTREEITEM item) {
  HTREEITEM parent = GetParentItem(item);
  if (GetItemKind(parent) != kExpModel) return;
  AnlModel* model = ModelOfItem(parent);
  AnlSubModel* subModel = SubModelOfItem(item);
  CadInterface* cad = CadInterface::GetCurrent();
  if (!model || !subModel || !cad) return;
  for (int index = 0; index < model->NumSubModels(); ++index)
    if (model->GetSubModel(index) == subModel) cad->RemoveSubModel(model, index + 1);
  // When no sub-model is left, the Analyze guide step is switched off.
  if (CadCurrentSubModelCount() == 0) UISetWizardTabState(GuideStep::Analyze, 0);
  // The selection is cleared before the tree is rebuilt from the model, instead of this item being
  // removed alone.
  SelectItem(nullptr);
  Refresh();
}

void CExpTreeCtl::DeleteSetItem(HTREEITEM item, int kind) {
  if (GetItemKind(GetParentItem(item)) != kExpRoot) {
    // A set inside a result case only leaves that case.
    CTreeCtrl::DeleteItem(item);
    return;
  }
  AnlControl* control = AnlControl::GetCurrent();
  AttLbcCase* set = LbcCaseOfItem(item);
  if (!control || !set) return;
  // A negative answer means the user keeps the set. A positive one means optimisation models used
  // it, so the whole tree is rebuilt; with zero, only this item goes.
  const int used = UIOptReleaseLbcCase(set, 1);
  if (used < 0) return;  // the user keeps the set
  if (kind == kExpLoadSet) {
    control->DeleteLoadCase(set);
    if (!control->CurrentLoadCase()) UISetWizardTabState(GuideStep::Loads, 0);
  } else {
    control->DeleteRestraintCase(set);
    if (!control->CurrentRestraintCase()) UISetWizardTabState(GuideStep::Restraints, 0);
  }
  if (used > 0)
    Refresh();
  else
    CTreeCtrl::DeleteItem(item);
}

void CExpTreeCtl::DeleteResultCaseItem(HTREEITEM item) {
  // In select mode without optMode_, result cases stay.
  if (selectMode_ && !optMode_) return;
  HTREEITEM parent = GetParentItem(item);
  if (GetItemKind(parent) == kExpShapeModel) {
    if (optMode_) {
      // In optMode_, a result case under a shape model is an entry of ResultCaseTypes at its
      // 1-based position. For example, position 3 erases element 2, and a position past the end
      // erases nothing.
      const size_t index = static_cast<size_t>(PositionAmongSiblings(item, {kExpResultCase}) - 1);
      if (index < ResultCaseTypes.size()) ResultCaseTypes.erase(ResultCaseTypes.begin() + static_cast<long>(index));
    } else {
      OptModel* model = OptModelOfItem(parent);
      if (!model) return;
      if (AnlResltCase* resultCase = AnlResultCaseOfItem(item)) model->RemoveAnlResultCase(resultCase);
    }
  }
  CTreeCtrl::DeleteItem(item);
}

void CExpTreeCtl::DeleteResultSetItem(HTREEITEM item) {
  AnlModel* model = ModelOfItem(GetParentItem(item));
  CadInterface* cad = CadInterface::GetCurrent();
  if (model && cad) {
    // A result set on show has its results window hidden before the set is deleted.
    if (IsItemCurrent(item)) cad->ShowResultsWindow(0);
    model->DeleteResultSet(GetItemName(item));
    CadRefreshResultTabs();
  }
  CTreeCtrl::DeleteItem(item);
}

void CExpTreeCtl::DeleteJobItem(HTREEITEM item) {
  HTREEITEM parent = GetParentItem(item);
  AnlJob* job = JobOfItem(item);
  // A running job is asked about, and its solver stopped before the job goes: an erased job's
  // solver would run on beside the next solve, and an undo would bring back a job that completes.
  if (ExpCancellable(job)) {
    const CaeString text = resLoadStringWith(IDS_EXP_DELETE_RUNNING_JOB, job->Name());
    if (CadMessageBoxText(text.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    job->Cancel();
  }
  if (AnlModel* model = ModelOfItem(parent)) {
    if (job) model->DeleteJob(job);
    CadRefreshResultTabs();
  } else if (OptModel* optModel = OptModelOfItem(parent)) {
    if (job) {
      // The run's result case is matched by job name. Only the first live match is removed, before
      // the job itself goes.
      for (OptResultCase* rc = optModel->FirstOptResultCase(0); rc; rc = optModel->NextOptResultCase())
        if (!rc->IsMarkedAsErased() && rc->AnlJobName() == job->BaseName()) {
          optModel->RemoveOptResultCase(rc);
          break;
        }
      optModel->RemoveJob(job);
    }
  }
  CTreeCtrl::DeleteItem(item);
}

void CExpTreeCtl::DeleteConditionItem(HTREEITEM item) {
  AttLbcCase* set = LbcCaseOfItem(GetParentItem(item));
  AttBaseLbc* condition = LbcOfItem(item);
  if (!set || !condition) return;
  // The set stays, so the optimisation result sets that use it keep it: only a deleted set leaves them.
  set->DeleteLbc(condition);
  // After the condition is removed, a set left empty switches its guide step off.
  if (!CadRestraintCaseHasRestraints()) UISetWizardTabState(GuideStep::Restraints, 0);
  if (!CadLoadCaseHasLoads()) UISetWizardTabState(GuideStep::Loads, 0);
  CTreeCtrl::DeleteItem(item);
}

void CExpTreeCtl::DeleteFolderChildren(HTREEITEM item) {
  // Each pass deletes the folder's first child through DeleteItem, so every child goes by its own
  // kind's rules.
  while (HTREEITEM child = GetChildItem(item)) {
    const UINT before = GetCount();
    DeleteItem(child);
    // A child that stays (its object could not be found) would be met again for ever.
    if (!contains(item) || GetCount() == before) break;
  }
}

void CExpTreeCtl::RemoveItemAndEmptyFolder(HTREEITEM item) {
  HTREEITEM folder = GetParentItem(item);
  CTreeCtrl::DeleteItem(item);
  // A folder left with no children is removed with its last child.
  if (folder && !GetChildItem(folder)) CTreeCtrl::DeleteItem(folder);
}

namespace {

// The simulation models the runs made for their designs go with the runs; the CAD closes the
// model when none is current any more.
void DeleteSecondModels(AnlControl& control, const std::vector<OptResultCase*>& runs) {
  // Only live second models are deleted; runs without one are passed over.
  for (OptResultCase* run : runs)
    if (AnlModel* second = run->SecondAnlModel(); second && !second->IsMarkedAsErased()) control.DeleteAnlModel(second);
  if (!control.CurrentAnlModel()) CadCloseModel();
}

}  // namespace

void CExpTreeCtl::DeleteVariableItem(HTREEITEM item) {
  // Only a variable listed in the variable folder is deleted.
  if (GetItemKind(GetParentItem(item)) != kExpVariableFolder) return;
  AnlControl* control = AnlControl::GetCurrent();
  if (OptVariable* variable = VariableOfItem(item); variable && control) control->DeleteOptVariable(variable);
  RemoveItemAndEmptyFolder(item);
}

void CExpTreeCtl::DeleteConstraintItem(HTREEITEM item) {
  HTREEITEM folder = GetParentItem(item);
  const int folderKind = GetItemKind(folder);
  // Only constraints in a constraint or control folder are deleted; the folder's parent is the
  // optimisation model.
  if (folderKind != kExpConstraintFolder && folderKind != kExpControlFolder) return;
  OptModel* model = OptModelOfItem(GetParentItem(folder));
  if (OptConstraint* constraint = ConstraintOfItem(item); model && constraint) model->RemoveConstraint(constraint);
  RemoveItemAndEmptyFolder(item);
}

void CExpTreeCtl::DeleteOptModelItem(HTREEITEM item) {
  if (GetItemKind(GetParentItem(item)) != kExpRoot) return;
  AnlControl* control = AnlControl::GetCurrent();
  OptModel* model = OptModelOfItem(item);
  if (control && model) {
    std::vector<OptResultCase*> cases;
    // The live runs are gathered first, so their second models can be deleted before the
    // optimisation model itself.
    for (OptResultCase* rc = model->FirstOptResultCase(0); rc; rc = model->NextOptResultCase())
      if (!rc->IsMarkedAsErased()) cases.push_back(rc);
    DeleteSecondModels(*control, cases);
    control->DeleteOptModel(model);
  }
  CTreeCtrl::DeleteItem(item);
}

void CExpTreeCtl::DeleteOptResultCaseItem(HTREEITEM item) {
  AnlControl* control = AnlControl::GetCurrent();
  OptModel* model = OptModelOfItem(GetParentItem(item));
  if (control && model) {
    if (OptResultCase* resultCase = OptResultCaseOfItem(item)) {
      // The second model goes before the case is removed from its optimisation model.
      DeleteSecondModels(*control, {resultCase});
      model->RemoveOptResultCase(resultCase);
    }
  }
  CTreeCtrl::DeleteItem(item);
}
