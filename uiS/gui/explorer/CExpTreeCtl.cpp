// Building the Explorer tree: the image list and kind table, the rebuild and the item subtrees.
#include "gui/explorer/CExpTreeCtl.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadMaterialLibrary.h"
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
#include "gui/explorer/ExpTreeSupport.h"
#include "mfc/gdi.h"
#include "mfc/resources.h"
#include "res/ResourceIds.h"

namespace {

constexpr int kIconSize = 16;

// The icon resource of each kind 1 to 37 (index = kind).
constexpr int kKindIcons[kExpKindCount] = {
    0,
    IDI_EXP_MODEL,
    IDI_EXP_MESH,
    IDI_EXP_LOAD_SET,
    IDI_EXP_RESTRAINT_SET,
    IDI_EXP_RESULT_CASE,
    IDI_EXP_RESULT_CASE_READONLY,
    IDI_EXP_RESULT_SET,
    IDI_EXP_JOB,
    IDI_EXP_JOB_RESULTS,
    IDI_EXP_VALUE_LINE,
    IDI_ATT_LOAD,
    IDI_ATT_RESTRAINT,
    IDI_EXP_SHAPE_MODEL,
    IDI_EXP_CONCEPT_MODEL,
    IDI_EXP_VARIABLE_FOLDER,
    IDI_EXP_VARIABLE,
    IDI_EXP_CONSTRAINT_FOLDER,
    IDI_EXP_CONTROL_FOLDER,
    IDI_EXP_CONSTRAINT,
    IDI_EXP_CONTROL,
    IDI_EXP_SHAPE_OBJECTIVE,
    IDI_EXP_CONCEPT_OBJECTIVE,
    IDI_EXP_SHAPE_OPT_RESULT,
    IDI_EXP_CONCEPT_OPT_RESULT,
    IDI_EXP_UNUSED_KIND,
    IDI_EXP_HISTORY_GRAPH,
    IDI_EXP_SENSITIVITY_GRAPH,
    IDI_EXP_LOCAL_TREND_GRAPH,
    IDI_EXP_ROOT,
    IDI_EXP_REFINEMENT_FOLDER,
    IDI_EXP_REFINEMENT,
    IDI_EXP_MATE_FOLDER,
    IDI_EXP_MATE_RELATION,
    IDI_EXP_OPT_RESULT_MODEL,
    IDI_EXP_OPT_RESULT_MESH,
    IDI_EXP_MESH_NEEDS_UPDATE,
    IDI_EXP_MESH_DEFERRED,
    0,
};

// "JOB NAME: STATE" into `label`, joined rather than formatted: a drawing's fill labels every job.
// A pending job adds what it is doing after the state, which stays first for whoever reads it:
// "Analysis Job PlateJob1: Pending - factorising (0.8 GB), 12 s".
void JobLabel(const AnlJob& job, unsigned stateId, ExpTextCache& texts, std::string& label) {
  label.assign(texts.Text(IDS_EXP_ANALYSIS_JOB).View());
  label += ' ';
  label += job.Name().View();
  label += ": ";
  label += texts.Text(stateId).View();
  if (stateId != IDS_EXP_JOB_PENDING) return;
  if (const std::string progress = job.ProgressText(); !progress.empty()) label += " - " + progress;
}

// The state of a job without results, as its item says it.
unsigned JobStateId(const AnlJob& job) {
  return job.IsPending()   ? IDS_EXP_JOB_PENDING
         : job.Cancelled() ? IDS_EXP_JOB_CANCELLED
         : job.Failed()    ? IDS_EXP_JOB_FAILED
                           : IDS_EXP_JOB_NOT_RUN;
}

// The short name of the host unit of a base quantity; empty for other unit types.
CaeString HostUnitName(int unitType) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  if (!table || unitType < 0 || unitType >= CaeUnitSystem::kBaseCount) return CaeString();
  return table->IdToShortString(CaeUnitSystem::GetHostUnit(unitType));
}

}  // namespace

namespace {

// The label of a set's value line at `position` (1-based) into `label`.
void ValueLineLabel(const FerResultSet& set, int position, std::string& label) {
  if (set.IsModelShape() || set.IsModelConcept()) {
    if (position == 1)
      label.assign(resLoadString(IDS_EXP_INITIAL_DESIGN).View());
    else
      label.assign(ExpFormat("%s %d", resLoadString(IDS_EXP_DESIGN_CYCLE).Text(), position - 1).View());
    return;
  }
  // The subset by its name and number, so that modes of the same frequency (a symmetric part's
  // pairs) are told apart; its value after it where it has one: a mode's frequency or load
  // factor, a step's time. A static load case's value (1, no unit) says nothing.
  label.assign(set.SubSetName().IsEmpty() ? std::string_view("Load Case") : set.SubSetName().View());
  label += ' ';
  label += std::to_string(position);
  const int unitType = static_cast<int>(set.SubSetUnits());
  if (!set.IsModal() && unitType == CaeUtNone) return;
  const FerResultSubSet* subSet = set.GetSubSet(position - 1);
  const double native = subSet ? subSet->GetValue() : 0.0;
  const double host = CaeUnit::IsKnownType(unitType) ? CaeUnit::NativeToHost(unitType, native) : native;
  // The digits of "%.3e" without a format to parse: a fill labels every value line of every set.
  char digits[32];
  const std::to_chars_result written =
      std::to_chars(digits, digits + sizeof digits, host, std::chars_format::scientific, 3);
  label += ": ";
  label.append(digits, written.ptr);
  label += ' ';
  label += HostUnitName(unitType).View();
  label += ' ';
}

}  // namespace

CExpTreeCtl::CExpTreeCtl() { KindTable.fill(-1); }

CExpTreeCtl::~CExpTreeCtl() = default;

CExpTreeCtl& CExpTreeCtl::SetResultSetMode(int on) {
  resultSetMode_ = on;
  return *this;
}
CExpTreeCtl& CExpTreeCtl::SetSelectMode(int on) {
  selectMode_ = on;
  return *this;
}
CExpTreeCtl& CExpTreeCtl::SetOptMode(int on) {
  optMode_ = on;
  return *this;
}
CExpTreeCtl& CExpTreeCtl::EnableDrag(int on) {
  dragEnabled_ = on;
  return *this;
}
CExpTreeCtl& CExpTreeCtl::EnableDoubleClick(int on) {
  doubleClickEnabled_ = on;
  return *this;
}
CExpTreeCtl& CExpTreeCtl::EnableContextMenu(int on) {
  contextMenuEnabled_ = on;
  return *this;
}
CExpTreeCtl& CExpTreeCtl::DeferFill() {
  fillDeferred_ = 1;
  return *this;
}

void CExpTreeCtl::PreSubclassWindow() {
  imageList_ = std::make_unique<CImageList>();
  imageList_->Create(kIconSize, kIconSize, ILC_MASK, 4, 4);
  {
    ResourceSetter resources(1);
    for (int kind = kExpModel; kind <= kExpMeshDeferred; ++kind) {
      HICON icon = ::LoadIcon(AfxGetResourceHandle(), static_cast<UINT>(kKindIcons[kind]));
      KindTable[static_cast<size_t>(kind)] = imageList_->Add(icon);
      if (icon) ::DestroyIcon(icon);  // the list keeps its own copy
    }
  }
  kindOfImage_.clear();
  for (int kind = kExpKindCount - 1; kind > 0; --kind) {
    const int image = KindTable[static_cast<size_t>(kind)];
    if (image < 0) continue;
    if (static_cast<size_t>(image) >= kindOfImage_.size())
      kindOfImage_.resize(static_cast<size_t>(image) + 1, kExpNone);
    kindOfImage_[static_cast<size_t>(image)] = kind;
  }
  SetImageList(imageList_.get(), TVSIL_NORMAL);
  if (!fillDeferred_) Refresh();
  CTreeCtrl::PreSubclassWindow();
}

int CExpTreeCtl::ImageOfKind(int kind) const {
  return kind > 0 && kind < kExpKindCount ? KindTable[static_cast<size_t>(kind)] : -1;
}

int CExpTreeCtl::GetItemKind(HTREEITEM item) const {
  int image = -1;
  int selected = -1;
  if (!item || !GetItemImage(item, image, selected) || image < 0) return kExpNone;
  return static_cast<size_t>(image) < kindOfImage_.size() ? kindOfImage_[static_cast<size_t>(image)] : kExpNone;
}

CaeString CExpTreeCtl::GetItemName(HTREEITEM item) const {
  std::string text = static_cast<const char*>(GetItemText(item));
  if (!text.empty() && text.back() == '*') text.pop_back();
  return CaeString(text.c_str());
}

bool CExpTreeCtl::IsItemCurrent(HTREEITEM item) const {
  CString text = GetItemText(item);
  return text.GetLength() > 0 && text[text.GetLength() - 1] == '*';
}

HTREEITEM CExpTreeCtl::InsertKindItem(const char* label, int kind, HTREEITEM parent, HTREEITEM after) {
  const int image = ImageOfKind(kind);
  return InsertItem(label, image, image, parent, after);
}

// The name, with the current mark when `marked`, joined in the label room every item reuses.
HTREEITEM CExpTreeCtl::InsertMarkedItem(const CaeString& name, bool marked, int kind, HTREEITEM parent) {
  if (!marked) return InsertKindItem(name.Text(), kind, parent);
  label_.assign(name.View());
  label_ += '*';
  return InsertKindItem(label_.c_str(), kind, parent);
}

// ---- the rebuild ----

std::vector<int> CExpTreeCtl::SelectionPath() const {
  std::vector<int> path;
  for (HTREEITEM item = GetSelectedItem(); item; item = GetParentItem(item))
    path.insert(path.begin(), PositionAmongSiblings(item, {}));
  return path;
}

// Walks the recorded positions down from the root, stopping at the last sibling when there are
// fewer, and selects the item reached: the selected item's own place, so that a rebuild between
// a selection and an action leaves the action on the same object.
void CExpTreeCtl::RestoreSelection(const std::vector<int>& path) {
  HTREEITEM item = GetRootItem();
  for (size_t level = 0; item && level < path.size(); ++level) {
    for (int position = 1; position < path[level]; ++position) {
      HTREEITEM next = GetNextSiblingItem(item);
      if (!next) break;
      item = next;
    }
    if (level + 1 == path.size()) break;
    HTREEITEM child = GetChildItem(item);
    if (!child) break;
    Expand(item, TVE_EXPAND);
    item = child;
  }
  if (item) SelectItem(item);
}

void CExpTreeCtl::Refresh() {
  fillDeferred_ = 0;
  const std::vector<int> path = SelectionPath();
  // Factors are kept per item; a handle of the old tree may come back for another item.
  ScaleFactors.clear();
  DeleteAllItems();
  rootItem_ = nullptr;
  currentModelItem_ = nullptr;
  currentOptModelItem_ = nullptr;
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return;
  {
    ExpMaterialCache materials;
    ExpTextCache texts;
    // What a rebuild reads once and keeps, let go however the rebuild ends.
    struct RebuildScope {
      CExpTreeCtl& tree;
      RebuildScope(CExpTreeCtl& tree, ExpMaterialCache& materials, ExpTextCache& texts) : tree(tree) {
        tree.materials_ = &materials;
        tree.texts_ = &texts;
        tree.rebuilding_ = true;
        tree.displayedKnown_ = false;
      }
      ~RebuildScope() {
        tree.materials_ = nullptr;
        tree.texts_ = nullptr;
        tree.rebuilding_ = false;
        tree.displayedKnown_ = false;
      }
    } scope(*this, materials, texts);

    rootItem_ = InsertKindItem(control->Name(), kExpRoot, TVI_ROOT);
    if (ShowLoadSets) {
      AttLbcCase* current = control->CurrentLoadCase();
      for (AttLbcCase* set = control->FirstLoadCase(); set; set = control->NextLoadCase())
        AddLoadSetItem(set, rootItem_, set == current);
    }
    if (ShowRestraintSets) {
      AttLbcCase* current = control->CurrentRestraintCase();
      for (AttLbcCase* set = control->FirstRestraintCase(); set; set = control->NextRestraintCase())
        AddRestraintSetItem(set, rootItem_, set == current);
    }
    if (ShowDesignVariables) {
      std::unique_ptr<OptVariableSet> variables(control->GetDesignVariables());
      AddDesignVariableItems(variables.get(), rootItem_);
    }
    if (ShowSimulationModels) {
      AnlModel* current = control->CurrentAnlModel();
      std::vector<AnlModel*> models;
      for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel())
        if (!model->IsMarkedAsErased()) models.push_back(model);
      for (AnlModel* model : models)
        if (!IsSecondModelOfOptResult(model)) AddModelItem(model, current, rootItem_);
    }
    if (ShowOptModels) {
      OptModel* current = control->CurrentOptModel();
      std::vector<OptModel*> models;
      for (OptModel* model = control->FirstOptModel(); model; model = control->NextOptModel())
        if (!model->IsMarkedAsErased()) models.push_back(model);
      for (OptModel* model : models) AddOptModelItems(model, current, control->CurrentAnlModel(), rootItem_);
    }
    Expand(rootItem_, TVE_EXPAND);
  }
  if (!path.empty()) RestoreSelection(path);
}

bool CExpTreeCtl::IsSecondModelOfOptResult(AnlModel* model) {
  AnlControl* control = AnlControl::GetCurrent();
  std::vector<OptModel*> optModels;
  for (OptModel* optModel = control->FirstOptModel(); optModel; optModel = control->NextOptModel())
    optModels.push_back(optModel);
  for (OptModel* optModel : optModels)
    for (OptResultCase* rc = optModel->FirstOptResultCase(0); rc; rc = optModel->NextOptResultCase())
      if (rc->SecondAnlModel() == model) return true;
  return false;
}

// ---- set items ----

void CExpTreeCtl::AddSetItem(AttLbcCase* set, HTREEITEM parent, int marked, int setKind, int conditionKind) {
  if (!set) return;
  HTREEITEM item = InsertMarkedItem(set->Name(), marked != 0, setKind, parent);
  for (const CaeString& name : set->LiveLbcNames()) InsertKindItem(name, conditionKind, item);
}

void CExpTreeCtl::AddLoadSetItem(AttLbcCase* set, HTREEITEM parent, int marked) {
  AddSetItem(set, parent, marked, kExpLoadSet, kExpLoad);
}

void CExpTreeCtl::AddRestraintSetItem(AttLbcCase* set, HTREEITEM parent, int marked) {
  AddSetItem(set, parent, marked, kExpRestraintSet, kExpRestraint);
}

void CExpTreeCtl::AddDesignVariableItems(OptVariableSet* set, HTREEITEM parent) {
  if (!set || set->Count() == 0) return;
  HTREEITEM folder = nullptr;
  for (OptVariable* variable = set->FirstVariable(); variable; variable = set->NextVariable()) {
    if (variable->IsMarkedAsErased()) continue;
    if (!folder) folder = InsertKindItem(set->Name(), kExpVariableFolder, parent);
    InsertMarkedItem(variable->Name(), variable->IsMarkedAsCurrent(), kExpVariable, folder);
  }
}

// ---- result cases ----

HTREEITEM CExpTreeCtl::AddResultCaseItems(AnlResltCase* resultCase, HTREEITEM parent) {
  if (!resultCase) return parent;
  const bool edited = resultCase == EditedResultCase;
  const int kind = (!selectMode_ || edited || optMode_) ? kExpResultCase : kExpResultCaseReadOnly;
  HTREEITEM after = TVI_LAST;
  if (edited) {
    SimulationType = static_cast<int>(resultCase->Type());
    after = TVI_FIRST;
    for (HTREEITEM child = GetChildItem(parent); child; child = GetNextSiblingItem(child)) {
      const int childKind = GetItemKind(child);
      if (childKind != kExpResultCase && childKind != kExpResultCaseReadOnly) break;
      after = child;
    }
  }
  HTREEITEM item = InsertKindItem(resultCase->Name(), kind, parent, after);
  for (AnlLbcCase* entry = resultCase->FirstLbcCase(AttLbcCase::kLoadSet); entry; entry = resultCase->NextLbcCase())
    AddLoadSetItem(entry->LbcCase(), item, 0);
  for (AnlLbcCase* entry = resultCase->FirstLbcCase(AttLbcCase::kRestraintSet); entry;
       entry = resultCase->NextLbcCase())
    AddRestraintSetItem(entry->LbcCase(), item, 0);
  if (edited || optMode_) {
    Expand(item, TVE_EXPAND);
    SelectItem(item);
  }
  return item;
}

// ---- optimisation models ----

void CExpTreeCtl::AddOptModelItems(OptModel* model, OptModel* current, AnlModel* currentModel, HTREEITEM root) {
  if ((selectMode_ || optMode_) && model != current) return;
  const bool isConcept = static_cast<int>(model->Type()) == 1;
  HTREEITEM item =
      InsertMarkedItem(model->Name(), model == current, isConcept ? kExpConceptModel : kExpShapeModel, root);
  if (model == current) currentOptModelItem_ = item;
  if (optMode_) {
    ResultCaseTypes.clear();
    for (AnlResltCase* resultCase : ResultCases) {
      AddResultCaseItems(resultCase, item);
      ResultCaseTypes.push_back(static_cast<int>(resultCase->Type()));
    }
  } else {
    for (AnlResltCase* rc = model->FirstAnlResultCase(0); rc; rc = model->NextAnlResultCase())
      if (!rc->IsMarkedAsErased()) AddResultCaseItems(rc, item);
  }
  if (!selectMode_) {
    HTREEITEM folder = nullptr;
    for (OptConstraint* constraint = model->FirstConstraint(0); constraint; constraint = model->NextConstraint()) {
      if (constraint->IsMarkedAsErased()) continue;
      if (!folder)
        folder = InsertKindItem(resLoadString(isConcept ? IDS_EXP_CONCEPT_CONTROLS : IDS_EXP_DESIGN_CONSTRAINTS),
                                isConcept ? kExpControlFolder : kExpConstraintFolder, item);
      InsertKindItem(constraint->Name(), isConcept ? kExpControl : kExpConstraint, folder);
    }
    OptObjective* objective = model->Objective();
    if (objective && !objective->IsMarkedAsErased())
      InsertKindItem(objective->Name(), isConcept ? kExpConceptObjective : kExpShapeObjective, item);
    AddOptResultCaseItems(model, currentModel, item);
  }
  for (int index = 0; index < model->NumJobs(); ++index) AddJobItem(model->Job(index), item);
  if (model == current) Expand(item, TVE_EXPAND);
}

void CExpTreeCtl::AddOptResultCaseItems(OptModel* model, AnlModel* currentModel, HTREEITEM modelItem) {
  const bool isConcept = static_cast<int>(model->Type()) == 1;
  for (OptResultCase* rc = model->FirstOptResultCase(0); rc; rc = model->NextOptResultCase()) {
    if (rc->IsMarkedAsErased() || rc->ExitCode() == 0) continue;
    HTREEITEM item = InsertMarkedItem(rc->Name(), rc->IsMarkedAsCurrent(),
                                      isConcept ? kExpConceptOptResult : kExpShapeOptResult, modelItem);
    if (rc->HasHistory() && !isConcept) InsertKindItem(ExpEngineMessage(kExpHistoryMessage), kExpHistoryGraph, item);
    if (rc->HasSensitivity()) {
      InsertKindItem(ExpEngineMessage(kExpSensitivityMessage), kExpSensitivityGraph, item);
      InsertKindItem(ExpEngineMessage(kExpLocalTrendMessage), kExpLocalTrendGraph, item);
    }
    AddModelItem(rc->SecondAnlModel(), currentModel, item);
    if (rc->IsMarkedAsCurrent() && !resultSetMode_ && !selectMode_) Expand(item, TVE_EXPAND);
  }
}

// ---- model subtree ----

int CExpTreeCtl::MeshKind(const SubModelState& state) const {
  if (state.material.IsEmpty() || !materials_ || !materials_->Has(state.material) || state.meshNeedsUpdate)
    return kExpMeshNeedsUpdate;
  if (state.meshDeferred) return kExpMeshDeferred;
  return kExpMesh;
}

void CExpTreeCtl::AddMeshItems(AnlModel* model, HTREEITEM modelItem, bool underOptResult) {
  // Asked through the CAD, which tells in one question whether the sub-model is listed and how: a
  // drawing just opened has not restored its sub-models yet.
  CadInterface* cad = underOptResult ? nullptr : CadInterface::GetCurrent();
  const int count = model->NumSubModels();
  for (int index = 0; index < count; ++index) {
    AnlSubModel* subModel = model->GetSubModel(index);
    int kind = underOptResult ? kExpOptResultMesh : kExpMeshNeedsUpdate;
    if (cad) {
      const SubModelState state = cad->GetSubModelState(subModel);
      if (!state.liveMesh) continue;
      kind = MeshKind(state);
    } else if (!ExpHasLiveMesh(subModel)) {
      continue;
    }
    InsertKindItem(subModel->Name(), kind, modelItem);
  }
}

void CExpTreeCtl::AddRefinementItems(AnlModel* model, HTREEITEM modelItem) {
  const int count = model->NumConstraints();
  if (count <= 0) return;
  HTREEITEM folder = InsertKindItem(resLoadString(IDS_EXP_MESH_REFINEMENTS), kExpRefinementFolder, modelItem);
  for (int position = 1; position <= count; ++position) {
    // One that does not open is passed over, as in AddModelItem.
    AmgConstraint* refinement = model->GetConstraint(position - 1);
    if (!refinement || refinement->IsMarkedAsErased()) continue;
    InsertKindItem(ExpFormat("%s %d", resLoadString(IDS_EXP_MESH_REFINEMENT).Text(), position), kExpRefinement, folder);
  }
}

void CExpTreeCtl::AddMateItems(AnlModel* model, HTREEITEM modelItem) {
  const int count = model->NumMateRelPairs();
  if (count <= 0) return;
  HTREEITEM folder = InsertKindItem(resLoadString(IDS_EXP_MATING_RELATIONS), kExpMateFolder, modelItem);
  for (int index = 0; index < count; ++index) {
    AnlMateRelPair* pair = model->GetMateRelPair(index);
    if (pair && !pair->IsMarkedAsErased()) InsertKindItem(pair->Name(), kExpMateRelation, folder);
  }
}

void CExpTreeCtl::AddModelItem(AnlModel* model, AnlModel* current, HTREEITEM parent) {
  if (!model) return;
  const int parentKind = GetItemKind(parent);
  const bool underOptResult = parentKind == kExpShapeOptResult || parentKind == kExpConceptOptResult;
  const bool marked = model == current;
  HTREEITEM item = InsertMarkedItem(model->Name(), marked, underOptResult ? kExpOptResultModel : kExpModel, parent);
  if (marked) currentModelItem_ = item;
  AddMeshItems(model, item, underOptResult);
  AddRefinementItems(model, item);
  AddMateItems(model, item);
  // A member that does not open is one of a damaged drawing whose post-load pass is still to run:
  // its record was skipped, or kept as a proxy. The pass drops its id and rebuilds the tree.
  for (int index = 0; index < model->NumResultSets(); ++index)
    if (FerResultSet* set = model->GetResultSet(index)) AddResultSetItem(set, item);
  for (int index = 0; index < model->NumJobs(); ++index)
    if (AnlJob* job = model->GetJob(index)) AddJobItem(job, item);
  if (marked && !selectMode_) Expand(item, TVE_EXPAND);
}

// Asked once and kept while a rebuild lists result sets; a job's status check forgets it (a job that
// ends may change what is displayed).
const CaeString& CExpTreeCtl::DisplayedResultSetName() {
  if (!displayedKnown_) {
    displayed_ = ExpDisplayedResultSetName();
    displayedKnown_ = rebuilding_;
  }
  return displayed_;
}

void CExpTreeCtl::AddResultSetItem(FerResultSet* set, HTREEITEM parent) {
  if (!set || set->IsMarkedAsErased()) return;
  const CaeString& displayed = DisplayedResultSetName();
  const bool isDisplayed = !displayed.IsEmpty() && set->Name() == displayed;
  HTREEITEM item = InsertMarkedItem(set->Name(), isDisplayed, kExpResultSet, parent);
  const int displayedSubSet = isDisplayed ? ExpDisplayedSubSet() : 0;
  for (int position = 1; position <= set->NumSubSets(); ++position) {
    ValueLineLabel(*set, position, label_);
    if (position == displayedSubSet) label_ += '*';
    InsertKindItem(label_.c_str(), kExpValueLine, item);
  }
  if (isDisplayed && !resultSetMode_ && !selectMode_) Expand(item, TVE_EXPAND);
}

void CExpTreeCtl::AddJobItem(AnlJob* job, HTREEITEM parent) {
  if (!job || job->IsMarkedAsErased()) return;
  // A status check that fails is reported; the job is listed as last known and the fill goes on.
  ExpRunGuarded([job] { job->Check(); });
  displayedKnown_ = false;
  ExpTextCache ownTexts;
  ExpTextCache& texts = texts_ ? *texts_ : ownTexts;
  if (job->HaveResults()) {
    JobLabel(*job, IDS_EXP_JOB_COMPLETED, texts, label_);
    HTREEITEM item = InsertKindItem(label_.c_str(), kExpJobWithResults, parent);
    if (!resultSetMode_ && !selectMode_) SelectItem(item);
    return;
  }
  JobLabel(*job, JobStateId(*job), texts, label_);
  InsertKindItem(label_.c_str(), kExpJob, parent);
}

void CExpTreeCtl::RefreshJobLabels() {
  ExpTextCache texts;
  RefreshJobLabels(GetRootItem(), texts);
}

// Walks the items below `item` (the tree is a few levels deep); a pending job's item takes its
// label anew from the job as last polled.
void CExpTreeCtl::RefreshJobLabels(HTREEITEM item, ExpTextCache& texts) {
  for (HTREEITEM child = item ? GetChildItem(item) : nullptr; child; child = GetNextSiblingItem(child)) {
    RefreshJobLabels(child, texts);
    if (GetItemKind(child) != kExpJob) continue;
    const AnlJob* job = JobOfItem(child);
    if (!job || !job->IsPending()) continue;
    JobLabel(*job, IDS_EXP_JOB_PENDING, texts, label_);
    if (GetItemText(child) != label_.c_str()) SetItemText(child, label_.c_str());
  }
}
