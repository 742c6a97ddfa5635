// CadInterface: the one way the user interface reaches the CAD host.
//
// One instance lives from start-up to unload (the host side creates an AcCadInterface, which
// derives from this class); CadInterface::GetCurrent answers it, and null before the first
// instance and after the instance is destroyed.
//
// The class is not abstract. Every operation has a base behaviour: a neutral implementation over
// the engine's current analysis control, a fixed answer telling what the CAD supports, or an empty
// default (or a consistency check for operations only a real CAD can perform). The virtual
// operations are kept in one stable order, grouped as below; a derived CAD overrides what it does
// differently.
//
// Conventions: topology kinds are TopologyKind values; "text" arguments are CaeString copies
// owned by the callee; operations that touch the drawing run inside a transaction the caller
// opened, except QueryModelState, which opens its own. A consistency check raises CaeExcept after
// its level-2 report, so callers never see the base's "result" of such an operation.
#pragma once
#include <memory>

#include "amg/CaeList.h"
#include "amg/CaeString.h"
#include "fea/AnlTypes.h"
#include "mfc/cstring.h"
#include "mfc/gdi.h"
#include "mfc/wintypes.h"

class AcBrEntity;
class AcBrFace;
class AmgConstraint;
class AmgMesh;
class AmiObjectKey;
class AmiParamKey;
class AnlJob;
class AnlMateRelPair;
class AnlModel;
class AnlResltCase;
class AnlSubModel;
class AttBaseLbc;
class AttLbcConv;
class AttLbcHgen;
class AttModelTemp;
class AttTableTempValue;
class CaeAttrib;
class CaeCoordSys;
class CaeTopoRef;
class CaeTransform;
class CaeUnitSystem;
class MaterialLibrary;
class OptConstraint;
class OptFunction;
class OptModel;
class OptObjective;
class OptVariable;
struct AttLbcDescript;
struct LoadPickRequest;
struct MeshPickRequest;
struct RestraintPickRequest;

// A topology kind as the CAD-neutral half names it. The numbers are the ones requests, pages and
// scripts hold.
enum class TopologyKind : int { None = 0, Body = 1, Face = 2, Edge = 3, Vertex = 4 };
// The number of a kind where an integer carries it (PickEntity, RequestCommand, pages, scripts).
constexpr int TopologyKindNumber(TopologyKind kind) { return static_cast<int>(kind); }

// Whether a topology carries a mesh (CadInterface::IsTopologyMeshed, MeshOfTopology).
enum class TopologyMeshState : int {
  NotBodyOrFace = -1,  // MeshOfTopology only: the entity is neither a body nor a face
  Unmeshed = 0,
  Meshed = 1,       // a live mesh is attached to the topology itself
  ChildMeshed = 2,  // a body one of whose children is meshed
};

// How a CAD takes the geometry a command works on (CadInterface::UsesPreselection).
enum class PreselectionUse : int {
  None = 0,       // commands pick their geometry themselves
  Selection = 1,  // a selection made before the command
  Parked = 2,     // a selection collected through a parked request, checked before use
};

// What the drawing shows of the simulation objects. Defaults: everything but results.
struct SymbolVisibility {
  int mesh = 1;
  int loads = 1;
  int restraints = 1;
  int localCoordSys = 1;
  int results = 0;
  int optConstraints = 1;
};

// A convection condition's values by name. The film coefficient and the ambient temperature are
// both plain doubles; passed by position they are easily given in each other's place.
struct ConvectionValues {
  CaeString name;
  int colour = 0;
  double symbolScale = 1.0;
  int conditionType = 0;  // an AttCode
  int constant = 1;       // 1: the values hold at every temperature (the table is unused)
  double filmCoefficient = 0.0;
  double ambientTemperature = 0.0;
};

// Whether a sub-model's mesh is listed: a mesh (not null) whose drawing object is not erased, of a
// sub-model that is not.
bool CadMeshIsLive(const AmgMesh* mesh, const AnlSubModel* subModel);

// A sub-model as the Explorer shows it: whether it is listed at all, the material's name ("" for
// none) and the mesh's state.
struct SubModelState {
  bool liveMesh = false;  // a mesh whose drawing object is not erased, of a sub-model that is not
  CaeString material;
  bool meshDeferred = false;  // waits to be made when next needed
  bool meshNeedsUpdate = false;
};

// The model-state questions of CadInterface::QueryModelState, by the number callers pass.
enum class ModelQuestion : int {
  ModelReadyForCommand = 11,  // a current model (and, where preselection counts, a usable one)
  DoctorHasSubject = 14,      // the design doctor has a job or result set to look at
  ShapeOptimizationOffered = 20,
  ConceptOptimizationOffered = 21,
  OptimizationOffered = 22,
  ShapeObjectiveModel = 24,        // a shape optimisation model exists (objective page)
  FreeGlobalParameters = 25,       // global parameters that are not design variables yet
  ShapeModel = 26,                 // a shape optimisation model exists
  ShapeConstraintsModel = 27,      // ... (constraints page)
  ShapeSolveModel = 28,            // ... (solve page)
  ShapeResults = 29,               // shape optimisation results with a job's results
  ShapeResultCycles = 30,          // shape optimisation results by cycles only
  ConceptObjectiveModel = 31,      // a concept optimisation model exists (objective page)
  ConceptControlsModel = 32,       // ... (controls page)
  ConceptSolveModel = 33,          // ... (solve page)
  ConceptResults = 34,             // concept optimisation results with a job's results
  ShapeResultsOrSensitivity = 35,  // shape results, sensitivity counting
  ConceptResultCycles = 36,        // concept optimisation results by cycles only
};

// A step of the drawing's undo history for as long as it lives (CadInterface::OpenUndoStep).
class CadUndoStep {
 public:
  virtual ~CadUndoStep() = default;
};

// SelectOrCreateModel's type that leaves a found model's type as it is.
constexpr AnlType kKeepAnalysisType = static_cast<AnlType>(-1);

class CadInterface {
 public:
  // Becomes the current instance; part-update mode 0, display flags at their defaults.
  CadInterface();
  CadInterface(const CadInterface&) = delete;
  CadInterface& operator=(const CadInterface&) = delete;

  // The current instance, or null when none exists (before start-up, after unload).
  static CadInterface* GetCurrent();
  // The current instance where one must exist: a consistency check fails without one.
  static CadInterface& Current();

  // --- lifetime and state -------------------------------------------------------------------
  // Unsets the current instance when it is this one.
  virtual ~CadInterface();
  // The part-update mode: 2 while an optimisation writes design-variable values or submits a
  // shape optimisation, else 0. While non-zero, topology re-resolution sends no modify notices.
  virtual int GetDocControl();
  virtual void SetDocControl(int mode);
  virtual void BeforeDeckWrite();
  virtual void BeforeJobRun();
  virtual bool CanStartCommand(int purpose);  // true
  virtual bool SuppressesOptimization();      // false: optimisation questions are answered
  virtual bool SupportsMateRelations();       // true
  // Whether the current analysis model has result sets or jobs.
  virtual bool CurrentModelHasCases();
  // Questions that enable user-interface actions (ModelQuestion); a value outside the enum
  // answers true. Runs inside a transaction of its own.
  virtual bool QueryModelState(ModelQuestion question);

  // --- mesh controls and meshes ---------------------------------------------------------------
  // False when the pick was ended or the size refused.
  virtual bool CreateMeshConstraint(int colour, double symbolScale, int pickKind, double elementSize, double locX,
                                    double locY, double locZ, int pointFlag, AcBrEntity* entity);
  // `model`: the analysis model that receives the new constraint.
  virtual void RecreateMeshConstraint(AmgConstraint* old, int colour, double symbolScale, double elementSize,
                                      AnlModel* model);
  virtual void GenerateMesh(AmgMesh*& mesh, const char* material, int pStartOrder, int pMaxOrder,
                            double pErrorTolerance, double shellThickness);
  virtual AmgMesh* CreateMeshEntity(CaeTopoRef* ref);  // base: consistency check
  // Base: UpdateMesh of the mesh.
  virtual bool FindSubModelOfMesh(AmgMesh*& mesh, AnlSubModel*& subModel);
  virtual bool UpdateMesh(AmgMesh*& mesh);  // true when regenerated; base false
  // Meshed when a live mesh is attached to the reference, ChildMeshed when it is a body one of
  // whose children is meshed, else Unmeshed.
  virtual TopologyMeshState IsTopologyMeshed(CaeTopoRef* ref);
  virtual TopologyMeshState MeshOfTopology(AcBrEntity* entity);                        // base: check
  virtual int CollectMeshesOfTopology(CaeList<CaeTopoRef>& refs, AcBrEntity* entity);  // base: check
  // False when the pick was ended or the geometry is meshed already. Base: check.
  virtual bool PickMesh(CaeList<CaeTopoRef>& refs);
  virtual bool SupportsPointRefinement();    // true
  virtual bool RestrictsVertexRefinement();  // false

  // --- mating relations, models, cases and jobs ---------------------------------------------------
  virtual void CreateMateRelation(CaeString name, int colour, double symbolScale);
  virtual void RecreateMateRelation(AnlMateRelPair* old, CaeString name, int colour, double symbolScale);
  // True when the model, load set or restraint set of that name (exact bytes) was already
  // current or found, false when it was created; either way it is current afterwards. Without a
  // current analysis control: false, nothing made. kKeepAnalysisType leaves a found model's type.
  virtual bool SelectOrCreateModel(const char* name, AnlType analysisType);
  virtual bool SelectOrCreateLoadCase(const char* name);
  virtual bool SelectOrCreateRestraintCase(const char* name);
  virtual int GetLbcDimension(int conditionType);  // default symbol colour; base 0
  // The current model's type when its name is `name`, else AnlStress.
  virtual AnlType GetModelType(const CaeString& name);
  // True and `*type` set for the first live model of that name; else false, `*type` untouched.
  virtual bool ModelExists(CaeString name, AnlType* type);
  virtual void CreateResultCaseObject(int unused);
  virtual AnlJob* CreateOptJob();

  // --- condition builders (each picks the geometry itself when the entity is null) ----------------
  virtual int CreateLbc(CaeString name, int colour, double symbolScale, int conditionType, int* freeFlags,
                        double* values, CaeCoordSys* coordSys, AcBrEntity* entity);
  virtual void EditLbc(AttBaseLbc* old, CaeString name, int colour, double symbolScale, int conditionType,
                       int* freeFlags, double* values, CaeCoordSys* coordSys);
  virtual int CreateLbc2(CaeString name, int colour, double symbolScale, int conditionType, int* freeFlags,
                         double* values, CaeCoordSys* coordSys, AcBrEntity* entity);
  virtual void EditLbc2(AttBaseLbc* old, CaeString name, int colour, double symbolScale, int conditionType,
                        int* freeFlags, double* values, CaeCoordSys* coordSys);
  virtual AttModelTemp* CreatePrescribedTemperature(CaeString name, int colour, double symbolScale,
                                                    double modelTemperature, double referenceTemperature, int extra);
  virtual void EditPrescribedTemperature(AttModelTemp* old, CaeString name, int colour, double symbolScale,
                                         double modelTemperature, double referenceTemperature);
  virtual int CreateConvection(CaeString name, int colour, double symbolScale, int conditionType, int constant,
                               double filmCoefficient, double ambientTemperature, CaeList<AttTableTempValue>& table,
                               AcBrEntity* entity);
  virtual void EditConvection(AttLbcConv* old, CaeString name, int colour, double symbolScale, int conditionType,
                              int constant, double filmCoefficient, double ambientTemperature,
                              CaeList<AttTableTempValue>& table);
  // The same two, with the values named; every caller uses these.
  int CreateConvection(const ConvectionValues& values, CaeList<AttTableTempValue>& table, AcBrEntity* entity) {
    return CreateConvection(values.name, values.colour, values.symbolScale, values.conditionType, values.constant,
                            values.filmCoefficient, values.ambientTemperature, table, entity);
  }
  void EditConvection(AttLbcConv* old, const ConvectionValues& values, CaeList<AttTableTempValue>& table) {
    EditConvection(old, values.name, values.colour, values.symbolScale, values.conditionType, values.constant,
                   values.filmCoefficient, values.ambientTemperature, table);
  }
  virtual int CreateHeatGeneration(CaeString name, int colour, double symbolScale, int conditionType, int constant,
                                   double value, CaeList<AttTableTempValue>& table, AcBrEntity* entity);
  virtual void EditHeatGeneration(AttLbcHgen* old, CaeString name, int colour, double symbolScale, int conditionType,
                                  int constant, double value, CaeList<AttTableTempValue>& table);
  virtual void GetLbcColorAndScale(AttBaseLbc* lbc, int* colour, double* scale);
  virtual void GetConstraintColorAndScale(AmgConstraint* constraint, int* colour, double* scale);
  virtual void GetMateRelColorAndScale(AnlMateRelPair* pair, int* colour, double* scale);

  // --- topology and material library ---------------------------------------------------------------
  virtual AcBrEntity* PickTopology(int conditionType, int* pickKind);
  virtual CaeTopoRef* GetPreselectedTopology();           // null
  virtual bool HasPreselectionOfKind(TopologyKind kind);  // false
  virtual TopologyKind GetTopologyKind(AcBrEntity* entity);
  virtual void DeleteObject(void* object);
  virtual bool IsCylindricalFace(AcBrFace* face);
  virtual bool IsNonCylindricalFace(AcBrFace* face);
  virtual int ReservedTopologyQuery(int unused);
  // A material library bound to the file; the caller deletes it. Null until the library type is
  // part of the system (see the source).
  virtual MaterialLibrary* OpenMaterialLibrary(const CaeString& path);
  // What the Explorer shows of a sub-model; a drawing just read answers what it filed, since its
  // materials and meshes are restored only at its first command. Base: the engine objects'.
  virtual SubModelState GetSubModelState(AnlSubModel* subModel);

  // --- modeless pick protocol --------------------------------------------------------------------
  virtual bool UsesPickRequests();  // false: pages pick directly
  virtual bool ProcessPendingRequest(bool cancel);
  virtual bool IsRequestPending();
  virtual void RefreshModelessPanel();
  virtual int RequestLoadPick(LoadPickRequest* request);
  virtual int RequestRestraintPick(RestraintPickRequest* request);
  virtual int RequestMeshPick(MeshPickRequest* request);
  virtual int RequestCommand(int pickKind);
  virtual int RequestParameterPick(int unused);
  virtual bool GetLoadPickResult(LoadPickRequest* request, bool* cancelled);
  virtual bool GetRestraintPickResult(RestraintPickRequest* request, bool* cancelled);
  virtual bool GetMeshPickResult(MeshPickRequest* request, bool* cancelled);
  // The number of entities picked. Base: `*result` null, answers 0.
  virtual int GetCommandResult(AcBrEntity** result, bool* cancelled);
  // Base: `*out` 0, answers 0.
  virtual int GetParameterPickResult(int* out, int unused);
  virtual void OpenModelessPanel();
  virtual bool KeepsPickDialogPosition();  // false
  virtual void CancelCadCommand();
  virtual AcBrEntity* ExecutePendingRequest();
  virtual bool KeepsCurrentModelForWizard();  // true
  virtual int ReservedPickQuery();            // 0
  virtual void DiscardPickRequest(void* request);

  // --- host, windows, messages and names ------------------------------------------------------------
  virtual CString& GetCadName(CString& name);  // base: empty
  virtual HWND GetMainWindow();                // the MFC main window's handle, or null
  virtual HWND GetParentWindow();              // GetMainWindow
  // Base: a task-modal message box without owner; answers 0.
  virtual int PrintMessage(const char* text);
  // The running command refused to run after its own message (no model, no results, a failed
  // submission); base: nothing. A host reading a script counts its line as failed.
  virtual void RefuseCommand();
  // Work that failed away from any command's own result (an analysis job that ended Failed while
  // the host waited or idled), with the text shown for it; base: nothing. A host reading a script
  // counts it as a failed line and goes on.
  virtual void NoteFailedWork(const char* text);
  // The failed lines counted so far (refusals and failed work); base: 0, as it counts none.
  virtual int FailedLineCount() const;
  // The material-library path kept by the application controller ("" without one).
  virtual void SetMaterialLibraryLocation(const char* path);
  virtual CaeString& MaterialLibraryLocation(CaeString& path);
  // The material library setting ("MatLibLoc") when it names a file that does not exist and
  // another library is in use in its place (MaterialLibraryLocation); empty otherwise. The other
  // library's materials are not the ones the designer chose: no job is solved with them.
  CaeString MissingMaterialLibrary();
  virtual int MaxNameLength();            // 9999
  virtual bool AcceptsFreeNames();        // true
  virtual bool PickPoint(double* point);  // false when the pick was ended
  virtual int FlushGraphics();
  virtual void PrepareUndo(int unused);
  virtual int RegenAll();
  // The application controller's descriptor of a condition type; null without one.
  virtual const AttLbcDescript* FindLbcDescript(int conditionType);
  virtual void GetUcsTransform(CaeTransform& transform);  // base: unchanged

  // --- transactions and command bracketing -----------------------------------------------------------
  virtual void StartTransaction();
  virtual void EndTransaction();
  virtual void AbortTransaction();
  virtual int NumActiveTransactions();
  virtual int TransactionBaseDepth();
  virtual int SetTransactionBaseDepth(int depth);
  virtual void CommandStarting(int commandIndex);
  virtual void CommandEnded();

  // --- units, results view and part data ---------------------------------------------------------------
  // The native system's length unit (a CaeUnitName). Only meter to foot (0 to 4) are set; null
  // and any other unit are refused and change nothing.
  virtual void SetLengthUnit(int* unit);
  virtual int GetLengthUnit();
  // Runs the "Drawing Length Unit" dialog, without an owner, in change mode.
  virtual void AskLengthUnit();
  virtual int CreateResultsView();
  virtual CaeString* GetPreselection();  // null
  virtual double GetPartVolume(int unused);
  virtual double GetPartMassProps();
  // A length typical of the drawing's part, native length units (the first part's radius of
  // gyration about its centre of mass), for defaults drawn to the model's scale; base 0, unknown.
  virtual double GetPartLength();
  virtual int ReservedPartQuery(int unused);
  virtual int GetProductTitle(CaeString& title);  // base: "TLX/Ondrel", answers 1
  // Takes ownership of a heap `system` (null is ignored) and makes it the engine's host system.
  // The current document data keeps it and the system it replaces there is freed here; without a
  // current document this interface keeps it until the next one or its own end.
  virtual void SetHostUnitSystem(CaeUnitSystem* system);

  // --- display flags, local coordinate systems, toolbars and printing ---------------------------------
  virtual int GetLocalCoordSys(CaeString& name, double* origin, double* rotation, double* size, int* colour);
  virtual void SetLocalCoordSys(CaeString& name, double* origin, double* rotation, double* size, int* colour);
  virtual void ListLocalCoordSystems(CaeList<CaeString>& names);
  virtual int GetSymbolVisibility(SymbolVisibility& flags);  // copies out, answers 1
  virtual void SetSymbolVisibility(const SymbolVisibility& flags, int applyToAll);
  virtual int GetToolbarVisibility(int* flags);  // 0: no toolbars
  virtual void SetToolbarVisibility(int* flags);
  virtual void SetPrinterContext(HDC printer);
  virtual void PrintResultsDisplay();
  virtual void RunResultsCommand();

  // --- undo, refresh, results window, Explorer and host state -------------------------------------------
  virtual void UndoLastStep();
  virtual void RefreshAfterCommand();
  virtual void PrepareCommand();
  virtual bool IsGeometryValid();    // true
  virtual int ReservedStateQuery();  // 0
  virtual void ShowResultsWindow(int show);
  virtual bool ExplorerCommandRestricted();  // false
  // Deletes sub-model `index` (1-based) of the model; false when there is none.
  virtual bool RemoveSubModel(AnlModel* model, int index);
  virtual void RebuildExplorer();
  virtual bool ToggleDocumentLock();
  // The explicit lock pair for work that changes the drawing outside a host command (the
  // guide's page route, the Explorer's actions): lock, run, unlock. Each does nothing when the
  // lock is already in that state and answers true only when it changed it, so an unlock after
  // error recovery released the lock never takes it again. Base: nothing, answers false.
  virtual bool LockDocument();
  virtual bool UnlockDocument();
  virtual PreselectionUse UsesPreselection();  // Selection
  virtual AcBrEntity* PickEntity(int kind);
  // Whether a current analysis model exists and, where preselection applies, a selection.
  virtual bool ModelReady();

  // --- parameters and design variables -----------------------------------------------------------------
  virtual int GetParamDependencies(AmiParamKey* key);
  virtual AmiParamKey* PickParameter();
  virtual int SelectParameter(int mode);                               // 0
  virtual int ParameterMode();                                         // 1: design variables come from part parameters
  virtual CaeString& GetParamName(CaeString& name, AmiParamKey* key);  // base: ""
  virtual AmiParamKey* FindGlobalParam(CaeString name);
  virtual AmiParamKey* VariableParameterKey(OptVariable* variable);
  // The part's global parameters: `*count` and a new[] array of names the caller delete[]s.
  // Base: nothing set.
  virtual void GetGlobalParams(int* count, CaeString** names);
  // The current unit-name table's short name of the native length unit.
  virtual CaeString& GetLengthUnitName(CaeString& name, CaeString unused);
  virtual double GetParamValueByName(CaeString name);
  virtual double GetParamValue(AmiParamKey* key);
  // False after a message when a value left its bounds or a parameter became dependent.
  virtual bool UpdateDesignVariables();
  virtual bool SetDesignVariableValues(OptVariable* variable);
  virtual OptVariable* CreateDesignVariable(OptVariable* prototype, AmiParamKey* key);
  virtual void CreateDesignVariableFromKey(OptVariable* old, OptVariable* prototype, AmiObjectKey* key);
  // A new drawing variable from the prototype bound to (a copy of) the parameter's key takes the
  // old one's place in the drawing's list; the old one is deleted. Base: nothing.
  virtual void ReplaceDesignVariable(OptVariable* old, OptVariable* prototype, AmiParamKey* key);

  // --- optimisation objects ------------------------------------------------------------------------------
  virtual double GetOptConstraintSymbolSize(OptConstraint* constraint);
  virtual int GetOptConstraintColor(OptConstraint* constraint);
  virtual AcBrEntity* GetBrepOfAttribute(CaeAttrib* attribute);
  virtual OptConstraint* CreateOptConstraint(OptFunction* definition, AcBrEntity* entity, double symbolSize,
                                             int colour);
  virtual void UpdateOptConstraint(OptConstraint* old, OptFunction* definition, AcBrEntity* entity, double symbolSize,
                                   int colour);
  virtual OptObjective* AddObjective(OptFunction* definition);
  virtual void ReplaceObjective(OptObjective* old, OptFunction* definition);
  virtual OptModel* CreateOptimizationModel(int optType, CaeString name, AnlModel* model, int addResultCase);
  virtual int SelectOrCreateOptModel(CaeString name, AnlModel* model);
  virtual AnlResltCase* AddAnalysisResultCase(OptModel* model, AnlResltCase* resultCase);
  virtual void ReplaceAnalysisResultCase(OptModel* model, AnlResltCase* old, AnlResltCase* replacement);
  // Renames an optimisation model under the drawing's rule for model names (no other live model
  // of the name, ignoring case); false, nothing changed, when the name is refused.
  virtual bool RenameOptModel(OptModel* model, const CaeString& name);
  // The analysis result case an objective reads its response from (null when none).
  virtual AnlResltCase* GetObjectiveResultCase(OptFunction* objective);
  // IDS_PRODUCT_TITLE, the product's full title.
  virtual CaeString& GetProductTitle2(CaeString& title);
  // Puts a mesh that shows an optimisation's design on the layer of the optimisation objects, so
  // that it can be shown apart from the meshes of the part; false when it cannot.
  virtual bool PutOnOptimizationLayer(AmgMesh* mesh);
  // Work that changes the current drawing while no command runs (a run's end at a poll of its
  // job): what changes while the answer lives is one undo step named `name`; within a command the
  // command's step holds it. Base: null, no step.
  virtual std::unique_ptr<CadUndoStep> OpenUndoStep(const char* name);

 private:
  bool QueryPreselection();
  bool QueryFreeGlobalParams();
  bool QueryOptResults(ModelQuestion question);

  int partUpdateMode_ = 0;
  SymbolVisibility displayFlags_;
  std::unique_ptr<CaeUnitSystem> hostUnits_;  // a host system given while no document was current
};

// Hands a material library the interface opened back to it (the deleter of a std::unique_ptr).
struct CadReturnLibrary {
  CadInterface* cad;
  void operator()(MaterialLibrary* library) const { cad->DeleteObject(library); }
};
