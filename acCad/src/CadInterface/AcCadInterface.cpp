/*
 * Implements the host-specific CAD interface by routing transactions, undo, the document lock,
 * graphics flushing, analysis-model and case lookups and condition creation to the host's
 * document, database and command functions. A private PickProtocol holds the modeless pick state.
 * Each Request call parks a copy of a page's request and raises one flag. ExecutePendingRequest
 * turns the flagged request into a CAD-neutral topology kind and picks, ProcessPendingRequest
 * marks completion and decides whether a result exists, and the Get*Result calls copy it out and
 * clear the marker. The instance also tracks the material libraries it handed out and the document
 * it locked, and releases both when destroyed.
 */
#include "CadInterface/AcCadInterface.h"

#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "CadInterface/AcCadDocControl.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTransform.h"
#include "amg/CaeVector.h"
#include "arx/acdocman.h"
#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbdict.h"
#include "arx/dbtrans.h"
#include "arx/hostinput.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadApplication.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadPickRequests.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadTransactionScope.h"
#include "db/dbBaseLbc.h"
#include "db/dbControl.h"
#include "db/dbDict.h"
#include "db/dbMatLib.h"
#include "db/dbMesh.h"
#include "db/dbOpen.h"
#include "db/dbResultSet.h"
#include "db/dbSubModel.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttCodes.h"
#include "fea/AttLbcCase.h"
#include "fea/AttLbcDescript.h"
#include "gui/dialogs/common/UIPickDlg.h"
#include "lbc/acLbcCmd.h"
#include "res/ResourceIds.h"
#include "util/acDeferredPasses.h"
#include "util/acDocStep.h"
#include "util/acLayer.h"
#include "util/acSelect.h"

namespace {

// The trailing newline ends the typed command, and sizeof counts the terminating zero as well, so
// UndoLastStep sends both bytes with the copy-data.
constexpr char kUndoOneStep[] = "_.UNDO 1\n";

// The current control's document; the host's current one while no control is current.
AcApDocument* currentControlDocument() {
  CadDocControl* control = CadCurrentDocControl();
  // A control without a document falls back to the host's current document, just as a missing
  // control does.
  if (control && control->GetDocument()) return static_cast<AcApDocument*>(control->GetDocument());
  return acDocManagerPtr()->curDocument();
}

// Looks `name` up in "ANALYSIS_MODELS" of the open dictionary and answers the model's type, or
// nothing when there is no live model under that name. The dictionary stays open.
std::optional<AnlType> filedModelType(const AcDbDictionary& models, const char* name) {
  AcDbObject* object = nullptr;
  // When the lookup fails nothing was opened, so returning here leaves nothing to close.
  if (models.getAt(name, object, AcDb::kForRead) != Acad::eOk) return std::nullopt;
  const auto* model = dynamic_cast<const AnlModel*>(object);
  const std::optional<AnlType> type = model ? std::optional<AnlType>(model->Type()) : std::nullopt;
  // The entry is closed whether or not it is a model, so a non-model entry is never left open.
  object->close();
  return type;
}

// Relies on the enumerators from AnlStress to AnlHeatTransfer forming one contiguous range, so any
// value outside it is rejected.
bool isAnalysisType(AnlType type) { return type >= AnlStress && type <= AnlHeatTransfer; }

// Walks the control's model cursor and returns at the first live match, so erased models with the
// same name are skipped and any later duplicate is never reached.
AnlModel* findModel(AnlControl& control, const char* name) {
  for (AnlModel* model = control.FirstAnlModel(); model; model = control.NextAnlModel())
    if (!model->IsMarkedAsErased() && acMbsICmp(model->Name().Text(), name) == 0) return model;
  return nullptr;
}

// Load and restraint sets share one algorithm over their own control operations.
struct CaseOperations {
  AttLbcCase* (AnlControl::*first)();
  AttLbcCase* (AnlControl::*next)();
  AttLbcCase* (AnlControl::*create)(const CaeString&);
  AttLbcCase* (AnlControl::*current)();
  void (AnlControl::*makeCurrent)(AttLbcCase*);
};

// Answers true only when a live case with the name existed; a null name or a missing control
// answers false and changes nothing.
bool selectOrCreateCase(const char* name, const CaseOperations& ops) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control || !name) return false;
  AttLbcCase* found = nullptr;
  // The `!found` test stops the walk at the first live case whose name matches ignoring letter
  // case.
  for (AttLbcCase* set = (control->*ops.first)(); set && !found; set = (control->*ops.next)())
    if (!set->IsMarkedAsErased() && acMbsICmp(set->GetName().Text(), name) == 0) found = set;
  const bool existed = found != nullptr;
  if (!found) found = (control->*ops.create)(CaeString(name));
  // makeCurrent is called only when the case is not already current, whether it was found or newly
  // created.
  if ((control->*ops.current)() != found) (control->*ops.makeCurrent)(found);
  return existed;
}

}  // namespace

// --- the pick protocol's state -------------------------------------------------------------------
// Markers: -1 nothing parked. Exactly one request flag is set by the latest parking operation.
struct AcCadInterface::PickProtocol {
  // Each marker is -1 while nothing is parked; otherwise it holds the value written when parking
  // (the load or mesh pick kind, or the restraint pick kind plus one), and only its sign is tested
  // afterwards.
  int loadPending = -1;
  int restraintPending = -1;
  int meshPending = -1;
  // The neutral kind parked by RequestCommand; 0 means none, and only values above 0 count as
  // parked.
  int parkedKind = 0;
  LoadPickRequest load;
  RestraintPickRequest restraint;
  MeshPickRequest mesh;
  // Exactly one of these four flags is 1 after any parking call, and ExecutePendingRequest and
  // ParkedRequestPicked test them in this order.
  int loadFlag = 0;
  int restraintFlag = 0;
  int meshFlag = 0;
  int kindFlag = 0;
  // Set by ProcessPendingRequest and cleared by the collection calls; IsRequestPending reports it.
  bool busy = false;
  // The cancel argument of the latest completion, handed back to the collector as `*cancelled`.
  bool cancel = false;
  const void* document = nullptr;  // the drawing the panel was opened in

  // Parking overwrites all four flags, so the latest request wins, while markers parked earlier
  // keep their values until collected or abandoned.
  void SetFlags(int forLoad, int forRestraint, int forMesh, int forKind) {
    loadFlag = forLoad;
    restraintFlag = forRestraint;
    meshFlag = forMesh;
    kindFlag = forKind;
  }
};

// picks_ is never null afterwards, because AbandonPickRequest resets the object in place, so no
// member checks it.
AcCadInterface::AcCadInterface() : picks_(std::make_unique<PickProtocol>()) {}

AcCadInterface::~AcCadInterface() {
  // The panel's code lives in this module: it must not outlive the unload.
  AbandonPickRequest(nullptr);
  // Releases a lock still held on the document it was taken on; does nothing when no lock is held.
  UnlockDocument();
  // A caller that never gave its library back still gets its changes saved.
  for (MaterialLibrary* library : libraries_) delete library;
}

void AcCadInterface::SetLengthUnit(int* unit) {
  auto* control = dynamic_cast<CaepAnlControl*>(AnlControl::GetCurrent());
  // A null pointer, or a current control that is not a CaepAnlControl, leaves the unit untouched.
  if (unit && control) control->SetLengthUnit(*unit);
}

int AcCadInterface::GetLengthUnit() {
  const auto* control = dynamic_cast<const CaepAnlControl*>(AnlControl::GetCurrent());
  // CaeUnitNone is returned both without a control and when the control is of another class.
  return control ? control->LengthUnit() : CaeUnitNone;
}

MaterialLibrary* AcCadInterface::OpenMaterialLibrary(const CaeString& path) {
  // nothrow makes an allocation failure answer null, and in that case nothing is recorded.
  auto* library = new (std::nothrow) MaterialLibrary(path);
  // Recording the library lets DeleteObject accept only pointers handed out here, and lets the
  // destructor free the ones never returned.
  if (library) libraries_.insert(library);
  return library;
}

SubModelState AcCadInterface::GetSubModelState(AnlSubModel* subModel) {
  // Asked for every sub-model each time the Explorer is filled: the casts are found once per class,
  // and the mesh is opened once.
  auto* filed = dbCrossCast<CaepAnlSubModelObj>(subModel);
  // A sub-model that is not a filed object answers the base class's state.
  if (!filed) return CadInterface::GetSubModelState(subModel);
  SubModelState state;
  state.material = filed->MaterialName();
  AmgMesh* mesh = filed->Mesh();
  // Without a mesh the state carries only the material name.
  if (!mesh) return state;
  state.liveMesh = CadMeshIsLive(mesh, subModel);
  // A mesh entity still awaiting restore answers from its filed flags: it is deferred unless it
  // restores as generated, and needs an update when it was modified. Any other mesh answers from
  // its live flags.
  if (auto* entity = dbCrossCast<CaepMeshEnt>(mesh); entity && entity->AwaitingRestore()) {
    state.meshDeferred = !entity->RestoresAsGenerated();
    state.meshNeedsUpdate = entity->Modified() != 0;
  } else {
    state.meshDeferred = mesh->Deferred() && !mesh->Generated();
    state.meshNeedsUpdate = mesh->NeedsUpdate() != 0;
  }
  return state;
}

void AcCadInterface::DeleteObject(void* object) {
  auto* library = static_cast<MaterialLibrary*>(object);
  // erase returns 1 only for a recorded pointer, so null, foreign pointers and a second delete of
  // the same library are all ignored.
  if (libraries_.erase(library) == 1) delete library;
}

AcCadInterface* AcCadInterface::GetCurrentAc() { return dynamic_cast<AcCadInterface*>(CadInterface::GetCurrent()); }

// --- picks ---------------------------------------------------------------------------------------

namespace {

// CAD-neutral kinds of the load and restraint wizards' geometry lists (index 0 to 3).
constexpr int kLoadPickKinds[] = {1, 2, 3, 4};
// The restraint wizard orders its list differently: index 0 maps to neutral 2 and index 3 to
// neutral 1, while for the load wizard index 3 maps to 4.
constexpr int kRestraintPickKinds[] = {2, 3, 4, 1};

// An index outside 0..3 yields 0, which PickEntity turns into null without asking; for example,
// index 4 gives 0.
int neutralKind(const int (&kinds)[4], int index) { return index >= 0 && index < 4 ? kinds[index] : 0; }

// The mesh wizard's kinds 1 face, 2 edge, 3 vertex.
int meshNeutralKind(int kind) { return kind >= 1 && kind <= 3 ? kind + 1 : 0; }

// Copies the parked request out and, unless cancelled, hands it the picked entity.
template <class Request>
bool collectPick(const Request& parked, int& marker, bool& busy, bool cancel, Request* out, bool* cancelled) {
  // The request is copied out even when nothing is parked, so the caller always receives the last
  // parked copy.
  CAE_CHECK(out != nullptr && cancelled != nullptr);
  *out = parked;
  *cancelled = cancel;
  // A negative marker means the request was never parked or was already collected: the answer is
  // false, and busy is left as it is.
  if (marker < 0) return false;
  // Clearing the marker makes a second collection of the same request answer false.
  marker = -1;
  busy = false;
  // A cancelled completion answers true and leaves pickedEntity as it was in the parked copy.
  if (cancel) return true;
  // The entity comes from the panel's shared PickedEntity; false when the panel picked nothing.
  out->pickedEntity = CPickDlg::PickedEntity;
  return out->pickedEntity != nullptr;
}

// Used for a cancelled completion: it succeeds only when the current control's document is
// quiescent, meaning no command is in progress.
bool currentDocumentQuiescent() {
  AcApDocument* document = currentControlDocument();
  return document && document->isQuiescent();
}

}  // namespace

AcBrEntity* AcCadInterface::PickEntity(int kind) {
  // 0 and -1 both mean no pick; other values are passed on without a range check.
  if (kind == 0 || kind == -1) return nullptr;
  CAE_CHECK(CadCurrentDocControl() != nullptr);
  // Converts neutral 1..4 to a zero-based index; for example, neutral 4 becomes 3.
  return acPickTopology(kind - 1, 1);
}

int AcCadInterface::RequestLoadPick(LoadPickRequest* request) {
  CAE_CHECK(request != nullptr);
  // A pickKind of -1 leaves the marker at -1, so the request counts as not parked.
  picks_->loadPending = request->pickKind;
  picks_->load = *request;
  picks_->SetFlags(1, 0, 0, 0);
  return 1;
}

int AcCadInterface::RequestRestraintPick(RestraintPickRequest* request) {
  CAE_CHECK(request != nullptr);
  // Storing pickKind plus one makes a pickKind of -1 park with marker 0.
  picks_->restraintPending = request->pickKind + 1;
  picks_->restraint = *request;
  picks_->SetFlags(0, 1, 0, 0);
  return 1;
}

int AcCadInterface::RequestMeshPick(MeshPickRequest* request) {
  CAE_CHECK(request != nullptr);
  picks_->meshPending = request->pickKind;
  picks_->mesh = *request;
  picks_->SetFlags(0, 0, 1, 0);
  return 1;
}

int AcCadInterface::RequestCommand(int pickKind) {
  // No marker is used: the kind itself is both the parked value and the neutral kind passed to
  // PickEntity.
  picks_->parkedKind = pickKind;
  picks_->SetFlags(0, 0, 0, 1);
  return 1;
}

void AcCadInterface::OpenModelessPanel() {
  if (CPickDlg::OpenPanel()) return;  // one panel at a time: the open one runs the new request
  auto panel = std::make_unique<CPickDlg>(CWnd::FromHandle(GetMainWindow()));
  panel->SetMode(CPickDlg::kViewChange);
  // When the window cannot be created, the unique_ptr deletes the panel and neither the document
  // nor the pending state is recorded.
  if (!panel->Create()) return;
  CPickDlg* open = panel.release();  // the panel deletes itself with its window
  // Remembered so that AbandonPickRequest for a closing drawing matches only the panel opened in
  // it.
  picks_->document = currentControlDocument();
  cmdSetPickPending();
  // The first OK click starts the pick as soon as the host handles the panel's messages.
  if (HWND ok = ::GetDlgItem(open->GetSafeHwnd(), IDOK))
    ::PostMessage(open->GetSafeHwnd(), WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(ok));
}

void AcCadInterface::RefreshModelessPanel() { CPickDlg::CancelUnlessDone(); }

void AcCadInterface::CancelCadCommand() {
  // The escape byte and its terminating zero; cbData counts both bytes.
  static const char kEscape[2] = {27, 0};
  HWND main = GetMainWindow();
  // Without a main window nothing is sent.
  if (!main) return;
  COPYDATASTRUCT data;
  data.dwData = 1;
  data.cbData = sizeof kEscape;
  data.lpData = kEscape;
  ::SendMessage(main, WM_COPYDATA, reinterpret_cast<WPARAM>(main), reinterpret_cast<LPARAM>(&data));
}

// Translates the flagged request into a neutral kind. For example, a parked restraint with
// pickKind 0 gives kRestraintPickKinds[0] = 2, and PickEntity then asks for index 1. An unparked
// marker gives 0, so the result is null without a prompt.
AcBrEntity* AcCadInterface::ExecutePendingRequest() {
  const PickProtocol& p = *picks_;
  int kind = 0;
  if (p.loadFlag)
    kind = p.loadPending >= 0 ? neutralKind(kLoadPickKinds, p.load.pickKind) : 0;
  else if (p.restraintFlag)
    kind = p.restraintPending >= 0 ? neutralKind(kRestraintPickKinds, p.restraint.pickKind) : 0;
  else if (p.meshFlag)
    kind = p.meshPending >= 0 ? meshNeutralKind(p.mesh.pickKind) : 0;
  else if (p.kindFlag)
    kind = p.parkedKind;
  return PickEntity(kind);
}

bool AcCadInterface::ParkedRequestPicked() const {
  const PickProtocol& p = *picks_;
  bool parked = false;
  if (p.loadFlag)
    parked = p.loadPending >= 0;
  else if (p.restraintFlag)
    parked = p.restraintPending >= 0;
  else if (p.meshFlag)
    parked = p.meshPending >= 0;
  else if (p.kindFlag)
    parked = p.parkedKind > 0;
  // True only when the flagged request is parked and the panel holds a picked entity.
  return parked && CPickDlg::PickedEntity;
}

bool AcCadInterface::ProcessPendingRequest(bool cancel) {
  // busy is set before the answer is evaluated, so IsRequestPending reports true even when the
  // completion fails.
  picks_->busy = true;
  picks_->cancel = cancel;
  bool answer = false;
  try {
    // Cancelling asks whether the document is idle; otherwise the question is whether the parked
    // request got an entity.
    answer = cancel ? currentDocumentQuiescent() : ParkedRequestPicked();
  } catch (const CadFault& fault) {
    // A CadFault is reported through the command layer and turns the answer into false.
    cmdReportException(fault.Code());
    answer = false;
  }
  // The panel completes outside any command, where MFC's resource handle is not the library's.
  if (!cancel && !answer) CadMessageBoxText(resLoadString(IDS_GEOMETRY_SELECTION_FAILED).Text(), MB_OK);
  return answer;
}

bool AcCadInterface::IsRequestPending() { return picks_->busy; }

bool AcCadInterface::GetLoadPickResult(LoadPickRequest* request, bool* cancelled) {
  return collectPick(picks_->load, picks_->loadPending, picks_->busy, picks_->cancel, request, cancelled);
}

bool AcCadInterface::GetRestraintPickResult(RestraintPickRequest* request, bool* cancelled) {
  return collectPick(picks_->restraint, picks_->restraintPending, picks_->busy, picks_->cancel, request, cancelled);
}

bool AcCadInterface::GetMeshPickResult(MeshPickRequest* request, bool* cancelled) {
  return collectPick(picks_->mesh, picks_->meshPending, picks_->busy, picks_->cancel, request, cancelled);
}

int AcCadInterface::GetCommandResult(AcBrEntity** result, bool* cancelled) {
  CAE_CHECK(result != nullptr && cancelled != nullptr);
  PickProtocol& p = *picks_;
  *cancelled = p.cancel;
  p.busy = false;
  if (p.cancel) return 1;
  int answer = 0;
  // Without a parked kind the answer is 0 and *result is untouched. Resetting parkedKind makes a
  // second collection answer 0.
  if (p.parkedKind > 0) {
    *result = CPickDlg::PickedEntity;
    answer = *result ? 1 : 0;
  }
  p.parkedKind = 0;
  return answer;
}

void AcCadInterface::DiscardPickRequest(void*) {}

void AcCadInterface::AbandonPickRequest(const void* document) {
  // A null document matches any drawing; otherwise only the drawing the panel was opened in is
  // abandoned.
  if (document && document != picks_->document) return;
  CPickDlg::Abandon();
  *picks_ = PickProtocol();
  cmdClearPickPending();
}

void AcCadInterface::SetDocControl(int mode) {
  // The base class is updated first, and then the scene-changed flag is raised only for positive
  // modes.
  CadInterface::SetDocControl(mode);
  if (mode > 0) acTopoSetSceneChanged();
}

CString& AcCadInterface::GetCadName(CString& name) {
  name = "MDT";
  return name;
}

int AcCadInterface::PrintMessage(const char* text) {
  acutPrintf("\n");
  // Passing the text as a "%s" argument keeps any percent signs literal, and null prints nothing.
  // The return value is that of the text's print, not of the newline.
  return acutPrintf("%s", text ? text : "");
}

void AcCadInterface::RefuseCommand() { cadhost::refuseCommand(); }

void AcCadInterface::NoteFailedWork(const char* text) {
  // A null text is noted as an empty line, at the host's current line number.
  cadhost::noteFailedLine(text ? text : "", cadhost::currentLineNumber());
}

int AcCadInterface::FailedLineCount() const { return cadhost::failedLines(); }

int AcCadInterface::MaxNameLength() { return kDbMaxStoredNameLength; }
bool AcCadInterface::AcceptsFreeNames() { return false; }
PreselectionUse AcCadInterface::UsesPreselection() { return PreselectionUse::None; }

int AcCadInterface::GetProductTitle(CaeString& title) {
  resLoadString(title, IDS_PRODUCT_TITLE);
  return 1;
}

bool AcCadInterface::PutOnOptimizationLayer(AmgMesh* mesh) {
  auto* entity = dynamic_cast<AcDbEntity*>(mesh);
  // Only a mesh that is an entity already in a database can be moved; anything else answers false.
  if (!entity || !entity->database()) return false;
  AcDbObjectId layer;
  acGetLayer(acCaeLayerName(kCaeLayerOpt), layer);
  DbTransaction transaction(entity->database());
  auto* open = AcDbEntity::cast(dbOpenMember(entity->database(), entity->objectId(), AcDb::kForWrite));
  // True only when the write-open succeeded and the host accepted the layer.
  return open && open->setLayer(layer, true) == Acad::eOk;
}

std::unique_ptr<CadUndoStep> AcCadInterface::OpenUndoStep(const char* name) {
  return std::make_unique<DocumentStep>(currentControlDocument(), name);
}

int AcCadInterface::FlushGraphics() {
  if (AcDbTransactionManager* transactions = acCurrentTransactionManager()) {
    // The flush and display update run only when the manager accepted the queue request; the
    // answer is 1 in every case.
    if (transactions->queueForGraphicsFlush() == Acad::eOk) {
      transactions->flushGraphics();
      acedUpdateDisplay();
    }
  }
  return 1;
}

int AcCadInterface::RegenAll() {
  CaeString command;
  resLoadString(command, IDS_REGENALL_COMMAND);
  CAE_CHECK(!command.IsEmpty());
  // The command's own status is not checked; RegenAll always answers 1.
  acedCommand(RTSTR, command.Text(), RTNONE);
  return 1;
}

void AcCadInterface::GetUcsTransform(CaeTransform& transform) { acUcsTransform(transform); }

void AcCadInterface::StartTransaction() {
  AcDbTransactionManager* transactions = acCurrentTransactionManager();
  CAE_CHECK(transactions != nullptr);
  CAE_CHECK(transactions->startTransaction() != nullptr);
  transactions->enableGraphicsFlush(true);
}

void AcCadInterface::EndTransaction() {
  if (AcDbTransactionManager* transactions = acCurrentTransactionManager()) transactions->endTransaction();
}

void AcCadInterface::AbortTransaction() {
  UnlockDocument();
  if (AcDbTransactionManager* transactions = acCurrentTransactionManager()) transactions->abortTransaction();
}

int AcCadInterface::NumActiveTransactions() {
  AcDbTransactionManager* transactions = acCurrentTransactionManager();
  return transactions ? transactions->numActiveTransactions() : 0;
}

int AcCadInterface::TransactionBaseDepth() { return transactionBaseDepth_; }

int AcCadInterface::SetTransactionBaseDepth(int depth) {
  // The value is only stored and echoed back; nothing here compares it with the live transaction
  // count.
  transactionBaseDepth_ = depth;
  return depth;
}

bool AcCadInterface::SelectOrCreateModel(const char* name, AnlType analysisType) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control || !name) return false;
  AnlModel* model = findModel(*control, name);
  const bool existed = model != nullptr;
  if (model) {
    if (control->CurrentAnlModel() != model) control->SetCurrentAnlModel(model);
    // An existing model keeps its type unless a valid analysis type is passed.
    if (isAnalysisType(analysisType)) model->SetType(analysisType);
  } else {
    // A new model takes AnlStress whenever the requested type lies outside the analysis range.
    model = control->NewAnlModel(CaeString(name), isAnalysisType(analysisType) ? analysisType : AnlStress);
    control->SetCurrentAnlModel(model);
  }
  // The refresh and the flush run on both paths, but not when the early return fired.
  RefreshAfterCommand();
  FlushGraphics();
  return existed;
}

bool AcCadInterface::SelectOrCreateLoadCase(const char* name) {
  return selectOrCreateCase(name, {&AnlControl::FirstLoadCase, &AnlControl::NextLoadCase, &AnlControl::NewLoadCase,
                                   &AnlControl::CurrentLoadCase, &AnlControl::SetCurrentLoadCase});
}

bool AcCadInterface::SelectOrCreateRestraintCase(const char* name) {
  return selectOrCreateCase(
      name, {&AnlControl::FirstRestraintCase, &AnlControl::NextRestraintCase, &AnlControl::NewRestraintCase,
             &AnlControl::CurrentRestraintCase, &AnlControl::SetCurrentRestraintCase});
}

AnlType AcCadInterface::GetModelType(const CaeString& name) {
  if (name.IsEmpty()) return AnlStress;
  AcDbDictionary* models = nullptr;
  // Opened for write although it is only read; a failure to open is a consistency check rather
  // than an answer.
  CAE_CHECK(dbGetAnalysisModelsDict(models, AcDb::kForWrite) == Acad::eOk && models);
  const std::optional<AnlType> type = filedModelType(*models, name.Text());
  models->close();
  // A miss, an erased entry or a non-model entry all yield AnlStress.
  return type.value_or(AnlStress);
}

bool AcCadInterface::ModelExists(CaeString name, AnlType* type) {
  if (name.IsEmpty()) {
    if (type) *type = AnlStress;
    return false;
  }
  // Without a working database the answer is false and `*type` is left as it was.
  if (!acdbHostApplicationServices()->workingDatabase()) return false;
  AcDbDictionary* models = nullptr;
  if (dbGetAnalysisModelsDict(models, AcDb::kForWrite) != Acad::eOk || !models) return false;
  // Set before the lookup, so a miss leaves `*type` at AnlStress.
  if (type) *type = AnlStress;
  const std::optional<AnlType> found = filedModelType(*models, name.Text());
  models->close();
  if (!found) return false;
  if (type) *type = *found;
  return true;
}

void AcCadInterface::CreateResultCaseObject(int /*unused*/) { CaepResultCaseObj::CreateInDatabase(); }

// ---- conditions ----

int AcCadInterface::CreateLbc(CaeString name, int colour, double symbolScale, int conditionType, int* freeFlags,
                              double* values, CaeCoordSys* coordSys, AcBrEntity* entity) {
  // With an entity the condition is placed on it; without one the user picks the geometry.
  if (entity) return acCreateLbc(name, colour, symbolScale, conditionType, freeFlags, values, coordSys, entity);
  return acCreateLbcByPick(name, colour, symbolScale, conditionType, freeFlags, values, coordSys);
}

int AcCadInterface::CreateLbc2(CaeString name, int colour, double symbolScale, int conditionType, int* freeFlags,
                               double* values, CaeCoordSys* coordSys, AcBrEntity* entity) {
  // Identical to CreateLbc, including the pick when there is no entity.
  return CreateLbc(name, colour, symbolScale, conditionType, freeFlags, values, coordSys, entity);
}

void AcCadInterface::EditLbc(AttBaseLbc* old, CaeString name, int colour, double symbolScale, int conditionType,
                             int* freeFlags, double* values, CaeCoordSys* coordSys) {
  acEditLbc(old, name, colour, symbolScale, conditionType, freeFlags, values, coordSys);
}

void AcCadInterface::EditLbc2(AttBaseLbc* old, CaeString name, int colour, double symbolScale, int conditionType,
                              int* freeFlags, double* values, CaeCoordSys* coordSys) {
  // Forwards to the same edit function as EditLbc.
  acEditLbc(old, name, colour, symbolScale, conditionType, freeFlags, values, coordSys);
}

AttModelTemp* AcCadInterface::CreatePrescribedTemperature(CaeString name, int colour, double symbolScale,
                                                          double modelTemperature, double referenceTemperature,
                                                          int extra) {
  // A nonzero `extra` selects the form that takes it; zero uses the default form.
  if (extra) return acCreateModelTemp(name, colour, symbolScale, modelTemperature, referenceTemperature, extra);
  return acCreateModelTempDefault(name, colour, symbolScale, modelTemperature, referenceTemperature);
}

void AcCadInterface::EditPrescribedTemperature(AttModelTemp* old, CaeString name, int colour, double symbolScale,
                                               double modelTemperature, double referenceTemperature) {
  acEditModelTemp(old, name, colour, symbolScale, modelTemperature, referenceTemperature);
}

int AcCadInterface::CreateConvection(CaeString name, int colour, double symbolScale, int conditionType, int constant,
                                     double filmCoefficient, double ambientTemperature,
                                     CaeList<AttTableTempValue>& table, AcBrEntity* entity) {
  if (entity)
    return acCreateConv(name, colour, symbolScale, conditionType, constant, filmCoefficient, ambientTemperature, &table,
                        entity);
  return acCreateConvByPick(name, colour, symbolScale, conditionType, constant, filmCoefficient, ambientTemperature,
                            &table);
}

void AcCadInterface::EditConvection(AttLbcConv* old, CaeString name, int colour, double symbolScale, int conditionType,
                                    int constant, double filmCoefficient, double ambientTemperature,
                                    CaeList<AttTableTempValue>& table) {
  acEditConv(old, name, colour, symbolScale, conditionType, constant, filmCoefficient, ambientTemperature, &table);
}

int AcCadInterface::CreateHeatGeneration(CaeString name, int colour, double symbolScale, int conditionType,
                                         int constant, double value, CaeList<AttTableTempValue>& table,
                                         AcBrEntity* entity) {
  if (entity) return acCreateHtGen(name, colour, symbolScale, conditionType, constant, value, &table, entity);
  return acCreateHtGenByPick(name, colour, symbolScale, conditionType, constant, value, &table);
}

void AcCadInterface::EditHeatGeneration(AttLbcHgen* old, CaeString name, int colour, double symbolScale,
                                        int conditionType, int constant, double value,
                                        CaeList<AttTableTempValue>& table) {
  acEditHtGen(old, name, colour, symbolScale, conditionType, constant, value, &table);
}

AcBrEntity* AcCadInterface::PickTopology(int conditionType, int* pickKind) {
  int kind = -1;
  // A null pickKind is replaced by a local, so the callee always has somewhere to write; that
  // value is then discarded.
  return acPickLbcTopology(conditionType, pickKind ? pickKind : &kind);
}

// Special types are tested before the descriptor's kind and dimension. For example, Spin answers 6
// whatever its dimension, a restraint answers 4, a load measured in force per area answers 3, and
// an unlisted dimension answers -1.
int AcCadInterface::GetLbcDimension(int conditionType) {
  const AttLbcDescriptTable table;
  const AttLbcDescript* descriptor = table.Find(conditionType);
  if (!descriptor) return -1;
  if (conditionType == AttCode::Gravity) return 8;
  // Spin loads the body as an acceleration does, and looks like one.
  if (conditionType == AttCode::Acceleration || conditionType == AttCode::Spin) return 6;
  if (conditionType == AttCode::FaceConvection) return 3;
  if (descriptor->kind == AttKindRestraint) return 4;
  if (descriptor->kind == AttKindModelTemp) return 1;
  switch (descriptor->Dimension()) {
    case CaeUtForce:
    case CaeUtForcePerLength:
    case CaeUtStress:
    case CaeUtForcePerArea: return 3;
    case CaeUtLength: return 5;
    case CaeUtMoment:
    case CaeUtAcceleration:
    case CaeUtHeatFlow:
    case CaeUtHeatFlowPerLength:
    case CaeUtHeatFlux: return 2;
    case CaeUtHeatGeneration: return 1;
    default: return -1;
  }
}

void AcCadInterface::GetLbcColorAndScale(AttBaseLbc* lbc, int* colour, double* scale) {
  if (!lbc) return;
  const CaeTypeId type = lbc->GetInfo();
  // Only these five engine types are accepted, and each must also be a CaepBaseLbcEnt; either out
  // pointer may be null.
  if (type != AttLbc::Info && type != AttModelLbc::Info && type != AttModelTemp::Info && type != AttLbcConv::Info &&
      type != AttLbcHgen::Info)
    return;
  const auto* entity = dynamic_cast<const CaepBaseLbcEnt*>(lbc);
  if (!entity) return;
  if (colour) *colour = entity->colorIndex();
  if (scale) *scale = entity->Scale();
}

void AcCadInterface::UndoLastStep() {
  // PrepareUndo runs first, then the undo command is sent to the main window as copy-data of type
  // 1, the same form CancelCadCommand uses.
  PrepareUndo(0);
  adsw_acadMainWnd()->copyData(1, kUndoOneStep, sizeof kUndoOneStep);
}

void AcCadInterface::RebuildExplorer() {
  auto* control = dynamic_cast<AcCadDocControl*>(CadCurrentDocControl());
  // Nothing happens unless the current control is an AcCadDocControl with an Explorer tab.
  if (!control || !control->HasExplorerTab()) return;
  CadTransactionScope transaction(*this);
  transaction.Start();
  control->RefreshExplorerTab();
  transaction.Commit();
  acNotePass("explorer-rebuild");
}

bool AcCadInterface::ToggleDocumentLock() {
  if (documentLocked_)
    UnlockDocument();
  else
    LockDocument();
  return true;
}

bool AcCadInterface::LockDocument() {
  // A second lock is refused with false; use UnlockDocument or ToggleDocumentLock instead.
  if (documentLocked_) return false;
  AcApDocument* document = currentControlDocument();
  documentLocked_ = true;
  lockedDocument_ = document;
  // The flag follows the calls, not the host's answer, so a failed lock is still released.
  acDocManagerPtr()->lockDocument(document, AcAp::kWrite, kExplorerUndoStep, nullptr, true);
  return true;
}

bool AcCadInterface::UnlockDocument() {
  if (!documentLocked_) return false;
  // The flag is cleared before the host call, so a repeated call returns false and does not unlock
  // twice.
  documentLocked_ = false;
  // The lock belongs to the document it was taken on, even if another one became current since.
  acDocManagerPtr()->unlockDocument(static_cast<AcApDocument*>(lockedDocument_));
  lockedDocument_ = nullptr;
  return true;
}

void AcCadInterface::ShowExplorerTab() {
  if (!CadCurrentDocControl()) return;
  CadTransactionScope transaction(*this);
  transaction.Start();
  acAddExplorerTab();
  transaction.Commit();
}

void AcCadInterface::RemoveExplorerTab() {
  if (CadCurrentDocControl()) acRemoveExplorerTab();
}

// A null `other` is compared as an empty text; the result is 1 or 0.
int acStrEqual(const CaeString& text, const char* other) { return std::strcmp(text.Text(), other ? other : "") == 0; }
int acStrEqualCae(const CaeString& a, const CaeString& b) { return std::strcmp(a.Text(), b.Text()) == 0; }

int acMbsCmp(const char* a, const char* b) { return std::strcmp(a, b); }

// Only A..Z are folded; other bytes, including those above 127, compare as unsigned values. For
// example, "Abc" against "abD" stops at c (99) and d (100) and answers -1.
int acMbsICmp(const char* a, const char* b) {
  auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
  for (;; ++a, ++b) {
    const int ca = lower(static_cast<unsigned char>(*a));
    const int cb = lower(static_cast<unsigned char>(*b));
    // The loop ends at the first difference or at the shared terminating zero.
    if (ca != cb || ca == 0) return ca - cb;
  }
}

void acUcsTransform(CaeTransform& transform) {
  resbuf fromUcs;
  fromUcs.restype = RTSHORT;
  // In the ADS conventions 1 selects the UCS as the source and 0 the world system as the target.
  fromUcs.resval.rint = 1;
  resbuf toWorld;
  toWorld.restype = RTSHORT;
  toWorld.resval.rint = 0;
  auto convert = [&](double x, double y, double z, int displacement) {
    const ads_point in = {x, y, z};
    ads_point out = {0, 0, 0};
    acedTrans(in, &fromUcs, &toWorld, displacement, out);
    return CaeVector(out[0], out[1], out[2]);
  };
  // The origin is converted as a point (displacement 0), but the axes as displacements (1), so the
  // UCS origin is not added and they stay unit direction vectors. For example, a UCS moved to
  // (10,0,0) without rotation gives origin (10,0,0) and x axis (1,0,0).
  const CaeVector origin = convert(0, 0, 0, 0);
  const CaeVector xAxis = convert(1, 0, 0, 1);
  const CaeVector yAxis = convert(0, 1, 0, 1);
  const CaeVector zAxis = convert(0, 0, 1, 1);
  transform = CaeTransform(xAxis, yAxis, zAxis, origin);
}
