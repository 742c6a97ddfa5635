// AcCadInterface: the CAD interface for the AutoCAD host with Mechanical Desktop.
//
// Start-up makes exactly one; it is CadInterface::GetCurrent until unload. It overrides the host
// services: transactions of the current document and the saved base depth, graphics flush and
// regeneration, undo, the document lock, the command line, the product's names, the part-update
// mode and the Explorer tab. Everything else keeps the base behaviour.
//
// Document lock: LockDocument and UnlockDocument are the explicit pair (each does nothing when
// the lock is already in that state); ToggleDocumentLock flips it; AbortTransaction releases a
// held lock before it aborts, so error recovery never leaves the drawing locked.
#pragma once

#include <memory>
#include <set>

#include "amg/CaeString.h"
#include "arx/status.h"
#include "cadInterface/CadInterface.h"
#include "util/acPost.h"

// The name of the undo step of an Explorer action (the document lock it runs under).
constexpr char kExplorerUndoStep[] = "FEA_EXPLORER";

class AcCadInterface : public CadInterface {
 public:
  AcCadInterface();
  ~AcCadInterface() override;

  // The current instance when it is an AcCadInterface, else null.
  static AcCadInterface* GetCurrentAc();

  void SetDocControl(int mode) override;        // mode > 0 also raises the scene-changed flag
  CString& GetCadName(CString& name) override;  // "MDT"
  int PrintMessage(const char* text) override;
  void RefuseCommand() override;                   // "\n" then the text, never as a format
  void NoteFailedWork(const char* text) override;  // a failed line at the line the host read last
  int FailedLineCount() const override;
  int MaxNameLength() override;                    // kDbMaxStoredNameLength
  bool AcceptsFreeNames() override;                // false
  PreselectionUse UsesPreselection() override;     // None
  int GetProductTitle(CaeString& title) override;  // IDS_PRODUCT_TITLE
  int FlushGraphics() override;
  bool PutOnOptimizationLayer(AmgMesh* mesh) override;
  std::unique_ptr<CadUndoStep> OpenUndoStep(const char* name) override;  // on the current document
  int RegenAll() override;  // runs IDS_REGENALL_COMMAND "_.REGENALL"; an empty text is a consistency check
  void GetUcsTransform(CaeTransform& transform) override;

  // The drawing's length unit lives in its analysis control: Set refuses all but metre .. foot (and
  // does nothing without a control); Get answers 33 while none is chosen.
  void SetLengthUnit(int* unit) override;
  int GetLengthUnit() override;

  // A library on the file (see db/dbMatLib.h); the caller frees it with DeleteObject.
  MaterialLibrary* OpenMaterialLibrary(const CaeString& path) override;
  // A filed sub-model answers the material name it read and its mesh's filed state before the
  // post-load pass restores them, so a drawing just opened shows its meshes as they were saved.
  SubModelState GetSubModelState(AnlSubModel* subModel) override;
  // Frees an object this interface handed out (a material library); null and anything else it
  // did not hand out are ignored.
  void DeleteObject(void* object) override;

  // A null transaction from the host is a consistency check. Graphics flushing is enabled.
  void StartTransaction() override;
  void EndTransaction() override;
  void AbortTransaction() override;
  int NumActiveTransactions() override;  // 0 without a document
  int TransactionBaseDepth() override;
  int SetTransactionBaseDepth(int depth) override;

  // The first live model (case) whose name equals `name` ignoring letter case becomes current;
  // without one a new one is made current. A model's type is set when `analysisType` is one of
  // the four AnlType values (kKeepAnalysisType keeps it; a new model takes AnlStress for anything
  // else); the drawing is then refreshed. Each answers true when it existed, false when it was
  // created or there is no analysis control.
  bool SelectOrCreateModel(const char* name, AnlType analysisType) override;
  bool SelectOrCreateLoadCase(const char* name) override;
  bool SelectOrCreateRestraintCase(const char* name) override;

  // The type of the model filed under `name` in the drawing's "ANALYSIS_MODELS" (keys compare
  // ignoring case). An empty name answers AnlStress without touching the drawing; a name that is
  // missing or erased, or whose entry is not a model, answers AnlStress quietly. Without a
  // working drawing the dictionary cannot be opened: a consistency check.
  AnlType GetModelType(const CaeString& name) override;
  // The same lookup: true and `*type` set when found; else false with `*type` AnlStress (an
  // empty name too, without touching the drawing). Without a working drawing: false and `*type`
  // untouched.
  bool ModelExists(CaeString name, AnlType* type) override;
  // Makes a stored result set without owner in the working drawing.
  void CreateResultCaseObject(int unused) override;

  // ---- conditions (lbc/acLbcCmd.h does the work; bad input is refused there) ----
  // Without an entity the user picks (not for a model-level type); 0 when the pick was ended or
  // the input refused.
  int CreateLbc(CaeString name, int colour, double symbolScale, int conditionType, int* freeFlags, double* values,
                CaeCoordSys* coordSys, AcBrEntity* entity) override;
  int CreateLbc2(CaeString name, int colour, double symbolScale, int conditionType, int* freeFlags, double* values,
                 CaeCoordSys* coordSys, AcBrEntity* entity) override;
  void EditLbc(AttBaseLbc* old, CaeString name, int colour, double symbolScale, int conditionType, int* freeFlags,
               double* values, CaeCoordSys* coordSys) override;
  void EditLbc2(AttBaseLbc* old, CaeString name, int colour, double symbolScale, int conditionType, int* freeFlags,
                double* values, CaeCoordSys* coordSys) override;
  AttModelTemp* CreatePrescribedTemperature(CaeString name, int colour, double symbolScale, double modelTemperature,
                                            double referenceTemperature, int extra) override;
  void EditPrescribedTemperature(AttModelTemp* old, CaeString name, int colour, double symbolScale,
                                 double modelTemperature, double referenceTemperature) override;
  using CadInterface::CreateConvection;  // the named-values form
  using CadInterface::EditConvection;
  int CreateConvection(CaeString name, int colour, double symbolScale, int conditionType, int constant,
                       double filmCoefficient, double ambientTemperature, CaeList<AttTableTempValue>& table,
                       AcBrEntity* entity) override;
  void EditConvection(AttLbcConv* old, CaeString name, int colour, double symbolScale, int conditionType, int constant,
                      double filmCoefficient, double ambientTemperature, CaeList<AttTableTempValue>& table) override;
  int CreateHeatGeneration(CaeString name, int colour, double symbolScale, int conditionType, int constant,
                           double value, CaeList<AttTableTempValue>& table, AcBrEntity* entity) override;
  void EditHeatGeneration(AttLbcHgen* old, CaeString name, int colour, double symbolScale, int conditionType,
                          int constant, double value, CaeList<AttTableTempValue>& table) override;
  AcBrEntity* PickTopology(int conditionType, int* pickKind) override;
  // The default symbol colour of a new condition of the type; -1 for a type without descriptor.
  int GetLbcDimension(int conditionType) override;
  // The entity's symbol colour and scale; another engine type leaves both untouched.
  void GetLbcColorAndScale(AttBaseLbc* lbc, int* colour, double* scale) override;

  // ---- mesh-size constraints and meshes (AcCadMeshRows.cpp; amg/acConCmd.h does the work) ----
  // False when the pick was cancelled or the size refused (not positive).
  bool CreateMeshConstraint(int colour, double symbolScale, int pickKind, double elementSize, double locX, double locY,
                            double locZ, int pointFlag, AcBrEntity* entity) override;
  // A new constraint of the old one's type and location on its geometry, in `model`; the old one
  // is erased only once the new one exists.
  void RecreateMeshConstraint(AmgConstraint* old, int colour, double symbolScale, double elementSize,
                              AnlModel* model) override;
  void GetConstraintColorAndScale(AmgConstraint* constraint, int* colour, double* scale) override;
  // A new mesh entity on the reference, not yet in the drawing (null when memory runs out).
  AmgMesh* CreateMeshEntity(CaeTopoRef* ref) override;
  // Stores the p-values and the thickness and meshes; `mesh` becomes null when the generation
  // failed and the mesh was removed. An engine exception is printed and `mesh` kept.
  void GenerateMesh(AmgMesh*& mesh, const char* material, int pStartOrder, int pMaxOrder, double pErrorTolerance,
                    double shellThickness) override;
  // Regenerates the meshes of the mesh's model (CaepMeshEnt::Regenerate); true and the
  // replacement, or false with `mesh` unchanged when its replacement failed.
  bool UpdateMesh(AmgMesh*& mesh) override;
  // UpdateMesh, then the sub-model that holds the (new) mesh; false when the update failed.
  bool FindSubModelOfMesh(AmgMesh*& mesh, AnlSubModel*& subModel) override;
  // IsTopologyMeshed of the entity's reference for a body or face, else NotBodyOrFace.
  TopologyMeshState MeshOfTopology(AcBrEntity* entity) override;
  // A face that is not meshed is appended to `refs` (answers 0); else the face's mesh state, or
  // the entity's topology kind when it is not a face, as a number.
  int CollectMeshesOfTopology(CaeList<CaeTopoRef>& refs, AcBrEntity* entity) override;
  // Picks the body (a face in a model with shell meshes) to mesh; false when cancelled or meshed.
  bool PickMesh(CaeList<CaeTopoRef>& refs) override;
  // None for null or anything else.
  TopologyKind GetTopologyKind(AcBrEntity* entity) override;
  bool PickPoint(double* point) override;  // "Concentration point:  "; false when cancelled
  // Pick filters: anything but a face passes both.
  bool IsCylindricalFace(AcBrFace* face) override;
  bool IsNonCylindricalFace(AcBrFace* face) override;
  // ---- end of mesh rows ----
  // ---- mating relations (AcCadMateRows.cpp) ----
  // Two picks (faces, or edges when the current model has shell meshes; the same one twice is
  // refused with a box and picked again); an ended pick or an empty name makes nothing.
  void CreateMateRelation(CaeString name, int colour, double symbolScale) override;
  // A new pair on the old pair's two sides, then the old pair is deleted; refused, the old pair
  // kept, when a side lost its geometry.
  void RecreateMateRelation(AnlMateRelPair* old, CaeString name, int colour, double symbolScale) override;
  // The pair's colour and scale; another object leaves both untouched.
  void GetMateRelColorAndScale(AnlMateRelPair* pair, int* colour, double* scale) override;
  // A new pair on the two entities' references, added to the current model.
  void CreateMateRelPair(AcBrEntity* first, AcBrEntity* second, const CaeString& name, int colour, double symbolScale);

  // ---- design parameters, mass properties and optimisation objects (AcCadOptRows.cpp) ----
  // Parameters of the "Designer" scope; every failing part-modeller status but the pick's own is
  // a consistency check. A picked or found parameter with dependencies is refused with 738.
  int GetParamDependencies(AmiParamKey* key) override;
  AmiParamKey* PickParameter() override;  // 737; 736 and ask again; null when the pick was ended
  void GetGlobalParams(int* count, CaeString** names) override;
  CaeString& GetParamName(CaeString& name, AmiParamKey* key) override;
  AmiParamKey* FindGlobalParam(CaeString name) override;  // byte for byte
  AmiParamKey* VariableParameterKey(OptVariable* variable) override;
  double GetParamValue(AmiParamKey* key) override;
  double GetParamValueByName(CaeString name) override;
  // All or nothing: a live variable without parameter writes nothing (0); the values are written
  // together, each part using them rebuilt once; a refused rebuild puts the values back (false).
  bool SetDesignVariableValues(OptVariable* variable) override;
  OptVariable* CreateDesignVariable(OptVariable* prototype, AmiParamKey* key) override;
  void CreateDesignVariableFromKey(OptVariable* old, OptVariable* prototype, AmiObjectKey* key) override;
  void ReplaceDesignVariable(OptVariable* old, OptVariable* prototype, AmiParamKey* key) override;
  double GetPartMassProps() override;  // the volume of every part in the drawing; 0.0 without one
  double GetPartVolume(int unused) override;
  double GetPartLength() override;
  AnlJob* CreateOptJob() override;
  double GetOptConstraintSymbolSize(OptConstraint* constraint) override;
  int GetOptConstraintColor(OptConstraint* constraint) override;
  AcBrEntity* GetBrepOfAttribute(CaeAttrib* attribute) override;
  // An unnamed definition gets "constraint<n>" ("control<n>" in Concept); a face coordinate system
  // is refused (null) since the record cannot carry it.
  OptConstraint* CreateOptConstraint(OptFunction* definition, AcBrEntity* entity, double symbolSize,
                                     int colour) override;
  void UpdateOptConstraint(OptConstraint* old, OptFunction* definition, AcBrEntity* entity, double symbolSize,
                           int colour) override;
  OptObjective* AddObjective(OptFunction* definition) override;  // unnamed: the engine's name
  void ReplaceObjective(OptObjective* old, OptFunction* definition) override;
  // An empty name takes the default unique name; a name the dictionary refuses makes nothing.
  OptModel* CreateOptimizationModel(int optType, CaeString name, AnlModel* model, int addResultCase) override;
  // Names compare ignoring case, as the dictionary that files the models does.
  int SelectOrCreateOptModel(CaeString name, AnlModel* model) override;
  AnlResltCase* AddAnalysisResultCase(OptModel* model, AnlResltCase* resultCase) override;
  void ReplaceAnalysisResultCase(OptModel* model, AnlResltCase* old, AnlResltCase* replacement) override;
  // Re-keys the model's dictionary entry with the name.
  bool RenameOptModel(OptModel* model, const CaeString& name) override;
  AnlResltCase* GetObjectiveResultCase(OptFunction* objective) override;
  // ---- end of optimisation rows ----

  void UndoLastStep() override;  // "_.UNDO 1\n" as typed input to the host's main window
  void RebuildExplorer() override;
  bool ToggleDocumentLock() override;  // answers true

  // The explicit pair: a write lock of the current control's document under kExplorerUndoStep,
  // released on that same document even when another one became current meanwhile.
  bool LockDocument() override;
  bool UnlockDocument() override;
  bool HoldsDocumentLock() const { return documentLocked_; }

  // The current document control's Explorer tab: shown inside a transaction, or removed.
  void ShowExplorerTab();
  void RemoveExplorerTab();

  // --- picks -------------------------------------------------------------------------------------
  // The blocking pick: CAD-neutral kind 1 body .. 4 vertex, picked on the command line (kind 0 or
  // -1: null without asking). Without a current document control: a consistency check.
  AcBrEntity* PickEntity(int kind) override;
  // The modeless protocol, for an interface whose UsesPickRequests answers true (this one
  // answers false and pages pick directly): a page parks a copy of its request, the pick panel
  // runs it (ExecutePendingRequest) and completes it (ProcessPendingRequest), and the resumed
  // command collects the result. Parking answers 1 and resets the other requests' flags; the busy flag
  // (IsRequestPending) is set on completion and cleared on collection.
  int RequestLoadPick(LoadPickRequest* request) override;
  int RequestRestraintPick(RestraintPickRequest* request) override;
  int RequestMeshPick(MeshPickRequest* request) override;
  int RequestCommand(int pickKind) override;
  void OpenModelessPanel() override;
  void RefreshModelessPanel() override;  // the open panel cancels itself unless it has ended
  void CancelCadCommand() override;      // ESC to the host's main window, as copy-data
  AcBrEntity* ExecutePendingRequest() override;
  bool ProcessPendingRequest(bool cancel) override;
  bool IsRequestPending() override;
  bool GetLoadPickResult(LoadPickRequest* request, bool* cancelled) override;
  bool GetRestraintPickResult(RestraintPickRequest* request, bool* cancelled) override;
  bool GetMeshPickResult(MeshPickRequest* request, bool* cancelled) override;
  int GetCommandResult(AcBrEntity** result, bool* cancelled) override;
  void DiscardPickRequest(void* request) override;  // nothing to discard
  // Closes the open pick panel without resuming its command and forgets every parked request and
  // the picked entity, when `document` (null: any) is the drawing the panel was opened in: the
  // drawing is closing or the add-in unloads, and nothing may be left pointing into it.
  void AbandonPickRequest(const void* document);

 private:
  struct PickProtocol;
  bool ParkedRequestPicked() const;
  std::unique_ptr<PickProtocol> picks_;
  int transactionBaseDepth_ = 0;
  bool documentLocked_ = false;
  void* lockedDocument_ = nullptr;
  std::set<MaterialLibrary*> libraries_;  // handed out by OpenMaterialLibrary, not yet deleted
};

// 1 when the texts are equal byte for byte.
int acStrEqual(const CaeString& text, const char* other);
int acStrEqualCae(const CaeString& a, const CaeString& b);
// Byte-wise and case-insensitive (ASCII letters) comparisons: <0, 0, >0.
int acMbsCmp(const char* a, const char* b);
int acMbsICmp(const char* a, const char* b);
// Replaces `transform` with the current user coordinate system (axes and origin in world terms).
void acUcsTransform(CaeTransform& transform);
