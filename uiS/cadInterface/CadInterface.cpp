/*
 * Provides the host-neutral base behaviour of the CAD interface. Most hooks answer a neutral value
 * such as false, zero, null or an empty name. The rest answer questions about the analysis and
 * optimisation models through AnlControl::GetCurrent(): model-state questions, preselection mesh
 * states, free parameters, select-or-create of models and load or restraint sets, and
 * design-variable syncing. The file also locates the material library and builds and shows the
 * results window. A file-level pointer tracks one current interface, which the constructor sets
 * and the destructor clears; static callers reach the interface through it.
 */
#include "cadInterface/CadInterface.h"

#include <functional>
#include <memory>
#include <string>

#include "amg/CaeConfig.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTopoRef.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadApplication.h"
#include "cadInterface/CadDocControl.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadTransactionScope.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AttLbcCase.h"
#include "fea/FerState.h"
#include "fea/OptModel.h"
#include "fev/FerWndOGLDisp.h"
#include "gui/dialogs/units/UIDrawingUnitDlg.h"
#include "mfc/afx.h"
#include "mfc/win32_files.h"
#include "res/ResourceIds.h"

namespace {

// The interface constructed most recently. Only the destructor of that same object clears it, so
// GetCurrent can answer null and Current asserts instead.
CadInterface* currentInterface = nullptr;

// Results window placement and styles (client edge and window edge; overlapped window).
constexpr int kResultsLeft = 50, kResultsTop = 250, kResultsWidth = 800, kResultsHeight = 400;
constexpr DWORD kResultsExStyle = 0x300, kResultsStyle = 0xCF0000;

// Runs the body inside a transaction of the interface's own.
template <class Body>
bool InOwnTransaction(CadInterface& cad, Body body) {
  // The transaction is started before the body runs and committed after it, whatever the body
  // answers; the body's answer is returned only after the commit.
  CadTransactionScope transaction(cad);
  transaction.Start();
  const bool answer = body();
  transaction.Commit();
  return answer;
}

// Relies on enumerator order: every question declared from ShapeOptimizationOffered through
// ConceptResultCycles counts as an optimisation question, so a new enumerator added inside that
// range becomes subject to SuppressesOptimization.
bool IsOptimizationQuestion(ModelQuestion question) {
  return question >= ModelQuestion::ShapeOptimizationOffered && question <= ModelQuestion::ConceptResultCycles;
}

}  // namespace

// Each new interface replaces the previous current one without touching it.
CadInterface::CadInterface() { currentInterface = this; }

CadInterface* CadInterface::GetCurrent() { return currentInterface; }

CadInterface& CadInterface::Current() {
  // For callers that cannot work without an interface; a null current pointer fails the check
  // instead of being dereferenced.
  CAE_CHECK(currentInterface != nullptr);
  return *currentInterface;
}

// --- lifetime and state --------------------------------------------------------------------------

CadInterface::~CadInterface() {
  // Nothing may reach a deleted interface: GetCurrent answers null after unload.
  if (currentInterface == this) currentInterface = nullptr;
}

// The stored mode is returned and replaced as given, with no range check.
int CadInterface::GetDocControl() { return partUpdateMode_; }
void CadInterface::SetDocControl(int mode) { partUpdateMode_ = mode; }
void CadInterface::BeforeDeckWrite() {}
void CadInterface::BeforeJobRun() {}
bool CadInterface::CanStartCommand(int) { return true; }
bool CadInterface::SuppressesOptimization() { return false; }
bool CadInterface::SupportsMateRelations() { return true; }

// True when the current model has any result set or job, for example 0 result sets and 2 jobs; no
// control or no current model answers false.
bool CadInterface::CurrentModelHasCases() {
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  if (!model) return false;
  return model->NumResultSets() + model->NumJobs() != 0;
}

// The whole question is answered inside the interface's own transaction. Optimisation questions
// answer false before the switch when the host suppresses optimisation, and a question the switch
// does not name answers true.
bool CadInterface::QueryModelState(ModelQuestion question) {
  using enum ModelQuestion;
  return InOwnTransaction(*this, [&]() -> bool {
    if (IsOptimizationQuestion(question) && SuppressesOptimization()) return false;
    switch (question) {
      // Needs a current model. A host whose preselection is not of the Selection kind is ready
      // with the model alone; otherwise the preselection decides.
      case ModelReadyForCommand: {
        AnlControl* control = AnlControl::GetCurrent();
        if (!control || !control->CurrentAnlModel()) return false;
        if (UsesPreselection() != PreselectionUse::Selection) return true;
        return QueryPreselection();
      }
      case DoctorHasSubject: {
        // The found job, result set and name are thrown away; only whether a target exists
        // matters.
        AnlJob* job = nullptr;
        FerResultSet* resultSet = nullptr;
        CaeString name;
        return UIFindDoctorTarget(job, resultSet, name);
      }
      case ShapeOptimizationOffered:
      case ConceptOptimizationOffered:
      case OptimizationOffered: return true;
      case ShapeObjectiveModel:
      case ShapeModel:
      case ShapeConstraintsModel:
      // Shape questions pick an optimisation model with first argument 0 and concept questions
      // with 1; the answer is only whether such a model exists.
      case ShapeSolveModel: return UIPickOptModel(0, 0) != nullptr;
      case FreeGlobalParameters: return QueryFreeGlobalParams();
      case ShapeResults:
      case ShapeResultCycles:
      case ConceptResults:
      case ShapeResultsOrSensitivity:
      case ConceptResultCycles: return QueryOptResults(question);
      case ConceptObjectiveModel:
      case ConceptControlsModel:
      case ConceptSolveModel: return UIPickOptModel(1, 0) != nullptr;
    }
    return true;
  });
}

// The CAD-neutral reading of a preselection: the selected topology's mesh state stands for the
// selection's (the host form of MeshOfTopology needs a host entity, which a text cannot give).
bool CadInterface::QueryPreselection() {
  using enum TopologyMeshState;
  // With no preselection text, the answer is true only when a topology is preselected and neither
  // it nor any child is meshed.
  const CaeString* text = GetPreselection();
  CaeTopoRef* topology = GetPreselectedTopology();
  if (!text) return topology && IsTopologyMeshed(topology) == Unmeshed;

  // A missing topology counts as Unmeshed, and the current model is read without a check, so
  // ModelReadyForCommand's checks come first. If the selection is meshed only through a child, or
  // the model has a shell mesh, the topology itself must exist and be unmeshed: ChildMeshed
  // therefore answers false. Likewise, with a shell mesh and no topology the answer is false,
  // while without one the answer is true.
  const TopologyMeshState selectionState = topology ? IsTopologyMeshed(topology) : Unmeshed;
  AnlModel* model = AnlControl::GetCurrent()->CurrentAnlModel();
  if (selectionState == ChildMeshed || model->HasShellMesh()) return topology && IsTopologyMeshed(topology) == Unmeshed;
  return selectionState == Unmeshed;
}

// True when at least one host global parameter has no design variable of the same name. For
// example, three parameters with variables named after two of them leave remaining at 1, so the
// answer is true.
bool CadInterface::QueryFreeGlobalParams() {
  int count = 0;
  CaeString* names = nullptr;
  GetGlobalParams(&count, &names);
  // The names array is freed with delete[] on every return. The base GetGlobalParams leaves count
  // at 0 and names null, so the base answer is false.
  std::unique_ptr<CaeString[]> ownedNames(names);
  if (count <= 0) return false;

  int remaining = count;
  AnlControl* control = AnlControl::GetCurrent();
  // The variable set is owned here. With no control the set is null, the loop never runs, and
  // every parameter counts as free.
  std::unique_ptr<OptVariableSet> variables(control ? control->GetDesignVariables(nullptr) : nullptr);
  for (OptVariable* variable = variables ? variables->FirstVariable() : nullptr; variable;
       variable = variables->NextVariable()) {
    // The break lets each variable take at most one parameter off the count.
    for (int i = 0; i < count; ++i) {
      if (variable->Name() == names[i]) {
        --remaining;
        break;
      }
    }
  }
  return remaining > 0;
}

bool CadInterface::QueryOptResults(ModelQuestion question) {
  using enum ModelQuestion;
  // Concept questions look at the model picked with argument 1, shape questions at the one picked
  // with 0.
  const bool conceptKind = question == ConceptResults || question == ConceptResultCycles;
  OptModel* model = UIPickOptModel(conceptKind ? 1 : 0, 0);
  if (!model) return false;

  // The current result case wins. Without one, the scan below stops at the first case that has a
  // nonzero exit code and is not erased. It also stops at a case with exit code 0 when
  // UINewestJob(1) finds a job, except for ShapeResultCycles.
  OptResultCase* resultCase = model->CurrentOptResultCase();
  AnlJob* job = nullptr;
  if (!resultCase) {
    for (OptResultCase* candidate = model->FirstOptResultCase(0); candidate; candidate = model->NextOptResultCase()) {
      if (candidate->ExitCode() != 0 && !candidate->IsMarkedAsErased()) {
        resultCase = candidate;
        break;
      }
      if (candidate->ExitCode() == 0 && question != ShapeResultCycles) {
        job = UINewestJob(1);
        if (job) break;
      }
    }
  }
  // When a job was found, ShapeResults and ConceptResults need the job to have results; every
  // other question accepts the job as it is.
  if (job) return (question == ShapeResults || question == ConceptResults) ? job->HaveResults() != 0 : true;
  if (!resultCase) return false;
  const bool cycles = resultCase->NumCycles() != 0;
  // ShapeResults and ShapeResultsOrSensitivity also accept sensitivity data without cycles; the
  // other questions need at least one cycle.
  if (question == ShapeResults || question == ShapeResultsOrSensitivity) return cycles || resultCase->HasSensitivity();
  return cycles;
}

// --- mesh controls and meshes ---------------------------------------------------------------------

bool CadInterface::CreateMeshConstraint(int, double, int, double, double, double, double, int, AcBrEntity*) {
  return false;
}
void CadInterface::RecreateMeshConstraint(AmgConstraint*, int, double, double, AnlModel*) {}
void CadInterface::GenerateMesh(AmgMesh*&, const char*, int, int, double, double) {}
// These hooks raise CAE_GENERAL_ERROR instead of returning a neutral value, so only a host that
// overrides them can serve them.
AmgMesh* CadInterface::CreateMeshEntity(CaeTopoRef*) { CAE_GENERAL_ERROR(); }
// The sub-model output is left untouched; the answer is UpdateMesh's, which is false in this base.
bool CadInterface::FindSubModelOfMesh(AmgMesh*& mesh, AnlSubModel*&) { return UpdateMesh(mesh); }
bool CadInterface::UpdateMesh(AmgMesh*&) { return false; }

// A reference with its own mesh attribute is Meshed. A body without one is ChildMeshed when any
// child, checked recursively, is Meshed or ChildMeshed. Any other kind is Unmeshed.
TopologyMeshState CadInterface::IsTopologyMeshed(CaeTopoRef* ref) {
  using enum TopologyMeshState;
  if (!ref) return Unmeshed;
  if (ref->FirstAttribute(AmgMesh::Info, 1)) return Meshed;
  if (ref->Kind() != CaeTopoRef::kBody) return Unmeshed;
  int flag = 0;
  // FirstChild and NextChild thread an iteration flag; each call's new flag is handed back on the
  // next call.
  for (CaeTopoRef* child = ref->FirstChild(flag); child;) {
    if (IsTopologyMeshed(child) != Unmeshed) return ChildMeshed;
    int nextFlag = 0;
    child = ref->NextChild(child, flag, nextFlag);
    flag = nextFlag;
  }
  return Unmeshed;
}

TopologyMeshState CadInterface::MeshOfTopology(AcBrEntity*) { CAE_GENERAL_ERROR(); }
int CadInterface::CollectMeshesOfTopology(CaeList<CaeTopoRef>&, AcBrEntity*) { CAE_GENERAL_ERROR(); }
bool CadInterface::PickMesh(CaeList<CaeTopoRef>&) { CAE_GENERAL_ERROR(); }
bool CadInterface::SupportsPointRefinement() { return true; }
bool CadInterface::RestrictsVertexRefinement() { return false; }

// --- mating relations, models, cases and jobs ---------------------------------------------------------

void CadInterface::CreateMateRelation(CaeString, int, double) {}
void CadInterface::RecreateMateRelation(AnlMateRelPair*, CaeString, int, double) {}

// Returns true only when the current model already has this name. Otherwise a new model is created
// and made current without searching the other models, and the answer is false, as it also is when
// there is no control.
bool CadInterface::SelectOrCreateModel(const char* name, AnlType analysisType) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return false;
  AnlModel* current = control->CurrentAnlModel();
  if (current && current->Name() == name) return true;
  AnlModel* created = control->NewAnlModel(name, analysisType);
  control->SetCurrentAnlModel(created);
  return false;
}

namespace {

// Load and restraint sets share one algorithm over their own control operations.
struct CaseOperations {
  // Member pointers let one routine serve both load sets and restraint sets.
  AttLbcCase* (AnlControl::*current)();
  AttLbcCase* (AnlControl::*first)();
  AttLbcCase* (AnlControl::*next)();
  AttLbcCase* (AnlControl::*create)(const CaeString&);
  void (AnlControl::*makeCurrent)(AttLbcCase*);
};

// True when a set of that name already existed, either as the current set or found by the scan,
// which also makes it current. False when a new set had to be created, or when there is no
// control.
bool SelectOrCreateCase(const char* name, const CaseOperations& ops) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return false;
  AttLbcCase* current = (control->*ops.current)();
  if (current && current->Name() == name) return true;
  AttLbcCase* found = nullptr;
  for (AttLbcCase* set = (control->*ops.first)(); set; set = (control->*ops.next)()) {
    if (set->Name() == name) {
      found = set;
      break;
    }
  }
  const bool existed = found != nullptr;
  if (!found) found = (control->*ops.create)(name);
  (control->*ops.makeCurrent)(found);
  return existed;
}

}  // namespace

// For example, asking for "A" while "A" is current answers true and changes nothing; asking for a
// name no load set has creates it, makes it current and answers false.
bool CadInterface::SelectOrCreateLoadCase(const char* name) {
  return SelectOrCreateCase(name, {&AnlControl::CurrentLoadCase, &AnlControl::FirstLoadCase, &AnlControl::NextLoadCase,
                                   &AnlControl::NewLoadCase, &AnlControl::SetCurrentLoadCase});
}

bool CadInterface::SelectOrCreateRestraintCase(const char* name) {
  return SelectOrCreateCase(
      name, {&AnlControl::CurrentRestraintCase, &AnlControl::FirstRestraintCase, &AnlControl::NextRestraintCase,
             &AnlControl::NewRestraintCase, &AnlControl::SetCurrentRestraintCase});
}

int CadInterface::GetLbcDimension(int) { return 0; }

AnlType CadInterface::GetModelType(const CaeString& name) {
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  // Only the current model is compared; any other name, or no current model, yields AnlStress.
  return model && model->Name() == name ? model->Type() : AnlStress;
}

bool CadInterface::ModelExists(CaeString name, AnlType* type) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return false;
  // Erased models never match, and type is written only when a match is found.
  for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel()) {
    if (model->IsMarkedAsErased() || model->Name() != name) continue;
    if (type) *type = model->Type();
    return true;
  }
  return false;
}

void CadInterface::CreateResultCaseObject(int) {}
AnlJob* CadInterface::CreateOptJob() { return nullptr; }

// --- condition builders ---------------------------------------------------------------------------------

int CadInterface::CreateLbc(CaeString, int, double, int, int*, double*, CaeCoordSys*, AcBrEntity*) { return 0; }
void CadInterface::EditLbc(AttBaseLbc*, CaeString, int, double, int, int*, double*, CaeCoordSys*) {}
int CadInterface::CreateLbc2(CaeString, int, double, int, int*, double*, CaeCoordSys*, AcBrEntity*) { return 0; }
void CadInterface::EditLbc2(AttBaseLbc*, CaeString, int, double, int, int*, double*, CaeCoordSys*) {}
AttModelTemp* CadInterface::CreatePrescribedTemperature(CaeString, int, double, double, double, int) { return nullptr; }
void CadInterface::EditPrescribedTemperature(AttModelTemp*, CaeString, int, double, double, double) {}
int CadInterface::CreateConvection(CaeString, int, double, int, int, double, double, CaeList<AttTableTempValue>&,
                                   AcBrEntity*) {
  return 0;
}
void CadInterface::EditConvection(AttLbcConv*, CaeString, int, double, int, int, double, double,
                                  CaeList<AttTableTempValue>&) {}
int CadInterface::CreateHeatGeneration(CaeString, int, double, int, int, double, CaeList<AttTableTempValue>&,
                                       AcBrEntity*) {
  return 0;
}
void CadInterface::EditHeatGeneration(AttLbcHgen*, CaeString, int, double, int, int, double,
                                      CaeList<AttTableTempValue>&) {}
void CadInterface::GetLbcColorAndScale(AttBaseLbc*, int*, double*) {}
void CadInterface::GetConstraintColorAndScale(AmgConstraint*, int*, double*) {}
void CadInterface::GetMateRelColorAndScale(AnlMateRelPair*, int*, double*) {}

// --- topology and material library ----------------------------------------------------------------------

AcBrEntity* CadInterface::PickTopology(int, int*) { return nullptr; }
CaeTopoRef* CadInterface::GetPreselectedTopology() { return nullptr; }
bool CadInterface::HasPreselectionOfKind(TopologyKind) { return false; }
TopologyKind CadInterface::GetTopologyKind(AcBrEntity*) { return TopologyKind::None; }
void CadInterface::DeleteObject(void*) {}
bool CadInterface::IsCylindricalFace(AcBrFace*) { return false; }
bool CadInterface::IsNonCylindricalFace(AcBrFace*) { return false; }
int CadInterface::ReservedTopologyQuery(int) { return 0; }

// The material library belongs to the analysis model store, which is not part of the system yet.
MaterialLibrary* CadInterface::OpenMaterialLibrary(const CaeString&) { return nullptr; }

// Live means both objects exist and neither is marked as erased.
bool CadMeshIsLive(const AmgMesh* mesh, const AnlSubModel* subModel) {
  return mesh && subModel && !mesh->IsMarkedAsErased() && !subModel->IsMarkedAsErased();
}

SubModelState CadInterface::GetSubModelState(AnlSubModel* subModel) {
  SubModelState state;
  // A null sub-model yields a default-constructed state; the material and mesh fields are filled
  // only when those objects exist.
  if (!subModel) return state;
  if (CaeMaterial* material = subModel->GetMaterial()) state.material = material->Name();
  if (AmgMesh* mesh = subModel->Mesh()) {
    state.liveMesh = CadMeshIsLive(mesh, subModel);
    // Deferred counts only while the mesh has not been generated yet.
    state.meshDeferred = mesh->Deferred() && !mesh->Generated();
    state.meshNeedsUpdate = mesh->NeedsUpdate() != 0;
  }
  return state;
}

// --- modeless pick protocol --------------------------------------------------------------------------

bool CadInterface::UsesPickRequests() { return false; }
// The pick protocol is off in this base: nothing is pending and every result query reports no
// result.
bool CadInterface::ProcessPendingRequest(bool) { return false; }
bool CadInterface::IsRequestPending() { return false; }
void CadInterface::RefreshModelessPanel() {}
int CadInterface::RequestLoadPick(LoadPickRequest*) { return 0; }
int CadInterface::RequestRestraintPick(RestraintPickRequest*) { return 0; }
int CadInterface::RequestMeshPick(MeshPickRequest*) { return 0; }
int CadInterface::RequestCommand(int) { return 0; }
int CadInterface::RequestParameterPick(int) { return 0; }
bool CadInterface::GetLoadPickResult(LoadPickRequest*, bool*) { return false; }
bool CadInterface::GetRestraintPickResult(RestraintPickRequest*, bool*) { return false; }
bool CadInterface::GetMeshPickResult(MeshPickRequest*, bool*) { return false; }

int CadInterface::GetCommandResult(AcBrEntity** result, bool*) {
  // Out-parameters are cleared so callers never read a stale entity or value.
  if (result) *result = nullptr;
  return 0;
}

int CadInterface::GetParameterPickResult(int* out, int) {
  if (out) *out = 0;
  return 0;
}

void CadInterface::OpenModelessPanel() {}
bool CadInterface::KeepsPickDialogPosition() { return false; }
void CadInterface::CancelCadCommand() {}
AcBrEntity* CadInterface::ExecutePendingRequest() { return nullptr; }
bool CadInterface::KeepsCurrentModelForWizard() { return true; }
int CadInterface::ReservedPickQuery() { return 0; }
void CadInterface::DiscardPickRequest(void*) {}

// --- host, windows, messages and names ----------------------------------------------------------------

CString& CadInterface::GetCadName(CString& name) {
  name = "";
  return name;
}

HWND CadInterface::GetMainWindow() {
  // Null when there is no main window; the parent window is the same window.
  CWnd* main = AfxGetMainWnd();
  return main ? main->GetSafeHwnd() : nullptr;
}

HWND CadInterface::GetParentWindow() { return GetMainWindow(); }

int CadInterface::PrintMessage(const char* text) {
  // A null text is shown as an empty message, and the result is always 0.
  CadMessageBoxText(text ? text : "", MB_OK);
  return 0;
}

void CadInterface::RefuseCommand() {}

void CadInterface::NoteFailedWork(const char*) {}

int CadInterface::FailedLineCount() const { return 0; }

void CadInterface::SetMaterialLibraryLocation(const char* path) {
  const CaeString location(path);
  // The application control, when present, takes the path, and the configuration entry is written
  // in every case.
  if (CadAppControl* app = CadGetAppControl()) app->SetMaterialLibraryPath(location);
  CaeConfig::SetValue("MatLibLoc", location, 0);
}

CaeString& CadInterface::MaterialLibraryLocation(CaeString& path) {
  // The lookup order is the application control's path, then the configured entry if the file
  // exists there (_access mode 0 tests existence only), then the default path.
  if (CadAppControl* app = CadGetAppControl()) {
    path = app->MaterialLibraryPath();
    return path;
  }
  CaeString configured;
  if (CaeConfig::GetValue(0, "MatLibLoc", configured) && _access(configured.c_str(), 0) == 0) {
    path = configured;
  } else {
    path = CadDefaultMaterialLibraryPath();
  }
  return path;
}

CaeString CadInterface::MissingMaterialLibrary() {
  // The recorded missing setting is returned only while it differs from the location now in use;
  // otherwise an empty string is returned.
  const CaeString missing = CadMissingMaterialLibrarySetting();
  if (missing.IsEmpty()) return {};
  CaeString inUse;
  return MaterialLibraryLocation(inUse) == missing ? CaeString() : missing;
}

int CadInterface::MaxNameLength() { return 9999; }
bool CadInterface::AcceptsFreeNames() { return true; }
bool CadInterface::PickPoint(double*) { return false; }
int CadInterface::FlushGraphics() { return 0; }
bool CadInterface::PutOnOptimizationLayer(AmgMesh*) { return false; }
std::unique_ptr<CadUndoStep> CadInterface::OpenUndoStep(const char*) { return nullptr; }
void CadInterface::PrepareUndo(int) {}
int CadInterface::RegenAll() { return 0; }

const AttLbcDescript* CadInterface::FindLbcDescript(int conditionType) {
  // Null when there is no application control.
  CadAppControl* app = CadGetAppControl();
  return app ? app->FindLbcDescript(conditionType) : nullptr;
}

void CadInterface::GetUcsTransform(CaeTransform&) {}

// --- transactions and command bracketing -------------------------------------------------------------

void CadInterface::StartTransaction() {}
void CadInterface::EndTransaction() {}
void CadInterface::AbortTransaction() {}
// Transaction and command hooks do nothing in this base, and the depth queries report zero.
int CadInterface::NumActiveTransactions() { return 0; }
int CadInterface::TransactionBaseDepth() { return 0; }
int CadInterface::SetTransactionBaseDepth(int) { return 0; }
void CadInterface::CommandStarting(int) {}
void CadInterface::CommandEnded() {}

// --- units, results view and part data -----------------------------------------------------------------

void CadInterface::SetLengthUnit(int* unit) {
  // A null pointer or an out-of-range unit leaves the native unit system unchanged.
  if (!unit || *unit < CaeMeter || *unit > CaeFoot) return;  // a drawing is drawn in one of five units
  CaeUnitSystem* native = CaeUnitSystem::GetNativeSystem();
  if (native) native->SetUnit(CaeUtLength, *unit);
}

int CadInterface::GetLengthUnit() { return CaeUnitSystem::GetNativeUnit(CaeUtLength); }
void CadInterface::AskLengthUnit() { CadAskDrawingUnit(); }

int CadInterface::CreateResultsView() {
  // Only an OpenGL results display can host the view; any other display, or none, answers 0.
  auto* display = dynamic_cast<FerWndOGLDisp*>(FerDisplay::GetCurrent());
  if (!display) return 0;
  const CaeString title = resLoadString(IDS_RESULTS_PROCESSOR);
  display->SetNothingDrawnHint(resLoadString(IDS_RESULTS_NOT_SHOWN).Str());
  // The window draws again on its own (the mouse turns the view): the results are read in a
  // transaction of the current drawing's.
  display->SetReadGuard([](const std::function<void()>& work) {
    // The current interface is looked up at each redraw instead of being captured, so the guard
    // never reaches a deleted interface. When none exists, the work is skipped entirely.
    CadInterface* cad = CadInterface::GetCurrent();
    if (!cad) return;
    CadTransactionScope transaction(*cad);
    transaction.Start();
    work();
    transaction.Commit();
  });
  return display->CreateResultsView(kResultsLeft, kResultsTop, kResultsWidth, kResultsHeight, title.c_str(),
                                    GetMainWindow(), kResultsExStyle, kResultsStyle);
}

CaeString* CadInterface::GetPreselection() { return nullptr; }
double CadInterface::GetPartVolume(int) { return 0.0; }
double CadInterface::GetPartMassProps() { return 0.0; }
double CadInterface::GetPartLength() { return 0.0; }
int CadInterface::ReservedPartQuery(int) { return 0; }

int CadInterface::GetProductTitle(CaeString& title) {
  title = "TLX/Ondrel";
  return 1;
}

void CadInterface::SetHostUnitSystem(CaeUnitSystem* system) {
  // A null system is ignored and not installed.
  if (!system) return;
  CaeUnitSystem::SetHostSystem(system);
  // When document data exists it keeps the new system, and the one it gives back is deleted here.
  if (CadDocData* data = CadCurrentDocData()) {
    delete data->SetHostUnitSystem(system);  // the data gives up the replaced one; nobody else owns it
    return;
  }
  // Resetting to the pointer already held would delete the system just installed, so an unchanged
  // pointer is left alone.
  if (system != hostUnits_.get()) hostUnits_.reset(system);
}

// --- display flags, local coordinate systems, toolbars and printing ----------------------------------

int CadInterface::GetLocalCoordSys(CaeString&, double*, double*, double*, int*) { return 0; }
void CadInterface::SetLocalCoordSys(CaeString&, double*, double*, double*, int*) {}
void CadInterface::ListLocalCoordSystems(CaeList<CaeString>&) {}

int CadInterface::GetSymbolVisibility(SymbolVisibility& flags) {
  // Copies the cached flags and always reports 1; the setter ignores its second argument.
  flags = displayFlags_;
  return 1;
}

void CadInterface::SetSymbolVisibility(const SymbolVisibility& flags, int) { displayFlags_ = flags; }
int CadInterface::GetToolbarVisibility(int*) { return 0; }
void CadInterface::SetToolbarVisibility(int*) {}
void CadInterface::SetPrinterContext(HDC) {}
void CadInterface::PrintResultsDisplay() {
  if (auto* display = dynamic_cast<FerWndOGLDisp*>(FerDisplay::GetCurrent())) display->PrintDisplay();
}
void CadInterface::RunResultsCommand() {}

// --- undo, refresh, results window, Explorer and host state ---------------------------------------------

void CadInterface::UndoLastStep() {}
void CadInterface::RefreshAfterCommand() {}
void CadInterface::PrepareCommand() {}
bool CadInterface::IsGeometryValid() { return true; }
int CadInterface::ReservedStateQuery() { return 0; }

void CadInterface::ShowResultsWindow(int show) {
  // Any nonzero argument becomes 1. For example, show=5 with results already 1 shows the window
  // and returns without flushing.
  const int shown = show ? 1 : 0;
  auto* display = dynamic_cast<FerWndOGLDisp*>(FerDisplay::GetCurrent());
  if (display && display->GetDisplayHandle()) ::ShowWindow(display->GetDisplayHandle(), shown ? SW_SHOW : SW_HIDE);
  SymbolVisibility flags;
  GetSymbolVisibility(flags);
  // Flags are rewritten and graphics flushed only when the results flag actually changes.
  if (flags.results == shown) return;
  flags.results = shown;
  SetSymbolVisibility(flags, 1);
  FlushGraphics();
}

bool CadInterface::ExplorerCommandRestricted() { return false; }

bool CadInterface::RemoveSubModel(AnlModel* model, int index) {
  // The index is 1-based: index 1 removes sub-model 0, and 0 or anything above NumSubModels()
  // answers false.
  if (!model || index < 1 || index > model->NumSubModels()) return false;
  AnlSubModel* subModel = model->GetSubModel(index - 1);
  if (!subModel) return false;
  model->DeleteSubModel(subModel);
  return true;
}

void CadInterface::RebuildExplorer() {}
bool CadInterface::ToggleDocumentLock() { return false; }
bool CadInterface::LockDocument() { return false; }
bool CadInterface::UnlockDocument() { return false; }
PreselectionUse CadInterface::UsesPreselection() { return PreselectionUse::Selection; }
AcBrEntity* CadInterface::PickEntity(int) { return nullptr; }

bool CadInterface::ModelReady() {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control || !control->CurrentAnlModel()) return false;
  // Unlike ModelReadyForCommand, this runs no transaction and needs only some preselection text,
  // not an unmeshed topology.
  return UsesPreselection() != PreselectionUse::Selection || GetPreselection();
}

// --- parameters and design variables -------------------------------------------------------------------

int CadInterface::GetParamDependencies(AmiParamKey*) { return 0; }
AmiParamKey* CadInterface::PickParameter() { return nullptr; }
int CadInterface::SelectParameter(int) { return 0; }
int CadInterface::ParameterMode() { return 1; }

CaeString& CadInterface::GetParamName(CaeString& name, AmiParamKey*) {
  name = "";
  return name;
}

AmiParamKey* CadInterface::FindGlobalParam(CaeString) { return nullptr; }
AmiParamKey* CadInterface::VariableParameterKey(OptVariable*) { return nullptr; }
void CadInterface::GetGlobalParams(int*, CaeString**) {}

CaeString& CadInterface::GetLengthUnitName(CaeString& name, CaeString) {
  CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  // The second argument is ignored, and the name is empty when no unit string table exists.
  name = table ? table->IdToShortString(GetLengthUnit()) : CaeString();
  return name;
}

double CadInterface::GetParamValueByName(CaeString) { return 0.0; }
double CadInterface::GetParamValue(AmiParamKey*) { return 0.0; }

namespace {

// Absolute tolerance used when checking a new value against a variable's bounds.
constexpr double kBoundTolerance = 1e-6;

// Builds a comma-separated list, for example "a" then "b" gives "a, b".
void AppendName(CaeString& list, const CaeString& name) {
  if (!list.IsEmpty()) list += ", ";
  list += name;
}

}  // namespace

// Brings every design variable in line with its host parameter, then warns once per problem list.
// The answer is true when there is no variable set, and false when any bound was violated or any
// current variable depends on other parameters.
bool CadInterface::UpdateDesignVariables() {
  AnlControl* control = AnlControl::GetCurrent();
  std::unique_ptr<OptVariableSet> variables(control ? control->GetDesignVariables(nullptr) : nullptr);
  if (!variables) return true;

  CaeString boundsViolated;
  CaeString dependent;
  for (OptVariable* variable = variables->FirstVariable(); variable; variable = variables->NextVariable()) {
    AmiParamKey* key = VariableParameterKey(variable);
    // A variable whose parameter no longer exists is marked erased instead of being removed.
    if (!key) {
      variable->MarkAsErased();
      continue;
    }
    variable->MarkAsNotErased();
    CaeString parameterName;
    // The variable takes the parameter's name whenever the two differ.
    if (GetParamName(parameterName, key) != variable->Name()) variable->Name(parameterName);
    // A current variable whose parameter has dependencies stops being current and is listed for
    // the warning.
    if (variable->IsMarkedAsCurrent() && GetParamDependencies(key)) {
      variable->MarkAsNotCurrent();
      AppendName(dependent, variable->Name());
    }
    const double value = GetParamValue(key);
    // Bounds are checked only when the value changed, so an unchanged value that is out of bounds
    // raises no warning.
    if (value == variable->InitialValue()) continue;
    variable->InitialValue(value);
    double lower = 0.0;
    double upper = 0.0;
    variable->Bounds(lower, upper);
    // For example, with bounds [1, 5], a value of 5.0000005 gives upper - value = -5e-7, which is
    // within tolerance, while 5.01 is listed as violated.
    if (lower - value > kBoundTolerance || upper - value < -kBoundTolerance)
      AppendName(boundsViolated, variable->Name());
  }

  bool answer = true;
  if (!boundsViolated.IsEmpty()) {
    const CaeString text = resLoadStringWith(IDS_DESIGN_VARIABLE_BOUNDS_INVALIDATED, boundsViolated);
    CadMessageBoxText(text.c_str(), MB_TASKMODAL);
    answer = false;
  }
  if (!dependent.IsEmpty()) {
    const CaeString text = resLoadString(IDS_DEPENDENT_PARAMETERS_NOT_ALLOWED) + ":\n  " + dependent;
    CadMessageBoxText(text.c_str(), MB_TASKMODAL);
    answer = false;
  }
  return answer;
}

bool CadInterface::SetDesignVariableValues(OptVariable*) { return false; }
OptVariable* CadInterface::CreateDesignVariable(OptVariable*, AmiParamKey*) { return nullptr; }
void CadInterface::CreateDesignVariableFromKey(OptVariable*, OptVariable*, AmiObjectKey*) {}
void CadInterface::ReplaceDesignVariable(OptVariable*, OptVariable*, AmiParamKey*) {}

// --- optimisation objects ---------------------------------------------------------------------------------

double CadInterface::GetOptConstraintSymbolSize(OptConstraint*) { return 0.0; }
int CadInterface::GetOptConstraintColor(OptConstraint*) { return 0; }
AcBrEntity* CadInterface::GetBrepOfAttribute(CaeAttrib*) { return nullptr; }
OptConstraint* CadInterface::CreateOptConstraint(OptFunction*, AcBrEntity*, double, int) { return nullptr; }
void CadInterface::UpdateOptConstraint(OptConstraint*, OptFunction*, AcBrEntity*, double, int) {}
OptObjective* CadInterface::AddObjective(OptFunction*) { return nullptr; }
void CadInterface::ReplaceObjective(OptObjective*, OptFunction*) {}
OptModel* CadInterface::CreateOptimizationModel(int, CaeString, AnlModel*, int) { return nullptr; }
int CadInterface::SelectOrCreateOptModel(CaeString, AnlModel*) { return 0; }
AnlResltCase* CadInterface::AddAnalysisResultCase(OptModel*, AnlResltCase*) { return nullptr; }
void CadInterface::ReplaceAnalysisResultCase(OptModel*, AnlResltCase*, AnlResltCase*) {}
AnlResltCase* CadInterface::GetObjectiveResultCase(OptFunction* objective) {
  // Null when there is no objective; otherwise the objective's first analysis result case.
  return objective ? objective->FirstAnlResultCase() : nullptr;
}
bool CadInterface::RenameOptModel(OptModel* model, const CaeString& name) {
  AnlControl* control = AnlControl::GetCurrent();
  // A null model, no control or an empty name answers false without renaming.
  if (!model || !control || name.IsEmpty()) return false;
  for (OptModel* other = control->FirstOptModel(); other; other = control->NextOptModel())
    if (other != model && !other->IsMarkedAsErased() && CString(other->Name().Text()).CompareNoCase(name.Text()) == 0)
      return false;
  model->Name(name);
  return true;
}

// Unlike GetProductTitle, the title comes from the resource string table.
CaeString& CadInterface::GetProductTitle2(CaeString& title) { return resLoadString(title, IDS_PRODUCT_TITLE); }
