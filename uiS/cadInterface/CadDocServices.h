// Document services that every dialog uses without knowing the host: mesh generation with its
// report, number formatting for dialog fields, default names and the name rule, the current and
// first objects of the drawing's analysis control, opening and closing the model and the sets
// with the guide's step marks, deleting by name, condition type names, coordinate systems by kind
// name and the check that a file named in a dialog can be written.
//
// Everything goes through the current analysis control (AnlControl::GetCurrent) and the current
// CAD interface; without a control the queries answer an empty text, 0, -1 or null and the
// operations do nothing. Objects marked erased are passed over wherever objects are walked or
// counted by name.
//
// Guide steps are marked through UISetWizardTabState (GuideStep, UIWizard.h).
#pragma once
#include <string>

#include "amg/CaeString.h"
#include "fea/AnlTypes.h"
#include "mfc/cstring.h"

class AmgMesh;
class AnlModel;
class CaeCoordSys;
class CaeMaterial;
class CaeVector;
class CDataExchange;
class CWnd;
class FerResultSet;

// ---- mesh generation ----

// Generates a mesh of `model` and tells the user how it went: the node and element counts on the
// command line, or the failure by CadReportMeshFailure with the engine's reason (the engine's own
// warning is held back meanwhile, so that the failure is told once). The mesh numbers its nodes and
// elements above the model's other meshes (AnlModel::NumberAfterOtherMeshes). A deferred mesh is
// left for later. Answers 1 on success or for a deferred mesh, 0 on failure (the caller disposes of
// the mesh) or for null.
int CadGenerateMesh(AmgMesh* mesh, AnlModel& model);
// The report of a failed generation, by the mesh's error code (AmgMeshError; codes of other mesh
// engines arrive as numbers too). The engine's own failures 1-4 and the placed faults 7, 8 and 16
// with a known (non-zero) location: the location in a warning box and on the command line;
// AmgMeshSilent: nothing; AmgMeshInvalidGeometry: "Invalid Geometry" in a box; any other code (and
// those with a zero location): "The mesh could not be made." with the engine's reason, or the code
// when it gave none, in a warning box and on the command line. The warnings end with the engine's
// reason, when it gave one, as a sentence of its own. Every failure reported is
// failed work for the CAD (CadInterface::NoteFailedWork), so that a script whose mesh failed ends
// failed. Answers 0.
int CadReportMeshFailure(int errorCode, const CaeVector& location, const CaeString& reason = CaeString());
// The engine's reason as a sentence of its own: its first letter in capitals, a full stop at its end.
std::string CadAsSentence(std::string text);

// ---- numbers ----

// Rounds `value` for display with `digits` digits and answers the decimals to show. Zero (and a
// value that is not finite) stays as it is and answers `digits`. 0.012345 with 3 digits becomes
// 0.0123 (4 decimals); 654.3 with 1 digit becomes 650 (0 decimals).
int CadRoundToDigits(double& value, int digits);
// The value rounded by CadRoundToDigits, printed with the decimals it answers.
CString& CadFormatValue(CString& text, double value, int digits);
// CadFormatValue, also set as the text of the dialog's control `id`.
CString& CadSetDlgItemValue(CString& text, CWnd* dialog, int id, double value, int digits);
// The decimals that show `digits` digits of `value`: 0 for zero; never above `digits`.
int CadDecimalsFor(double value, int digits);
// The value unrounded with CadDecimalsFor's decimals, also set as the text of control `id`.
CString& CadSetDlgItemDecimals(CString& text, CWnd* window, int id, double value, int digits);

// Reads a whole text (spaces around it allowed) as a finite number into `value`; answers false,
// leaving `value` as it was, for anything else.
bool CadReadNumber(const char* text, double& value);

// ---- names ----

// 1 when `name` may name a model, set or other object under the current CAD's rule (without a
// CAD interface, the strict rule: ASCII letters, digits and underscores). The empty name passes;
// the length limit is the callers' check.
int CadIsValidName(const char* name);
// The one rule for a name typed for a model, a set, a condition or a mesh: more than blanks, valid
// (CadIsValidName) and at most `limit` characters. Empty when the name may be taken; else why
// not: string `required` for a blank name, the invalid-name text, or string `tooLong` with the
// limit put in.
CString CadNameRefusal(const CString& name, int limit, UINT required, UINT tooLong);
// Room a model's name leaves for the suffixes of the names the drawing makes from it (its result
// sets are the name and the analysis type).
constexpr int kCadModelNameReserve = 6;
// The longest name the current CAD files, less `reserve` characters kept for what is appended
// to the name later (a model's names its result sets "NAME" + analysis type); 0 without a CAD.
int CadNameLimit(int reserve = 0);
// The same rule for a name typed in the edit `id` of `window`, with CadNameLimit(reserve) as the
// limit: false when refused, the reason told in a box and the focus on the edit. Every entry point
// that takes a typed name checks it so, and none cuts it short (no LimitText): a name too long is
// refused whole, never filed cut.
bool CadAcceptTypedName(class CWnd* window, int id, const CString& name, UINT required, UINT tooLong, int reserve = 0);
// Proposals for new objects: the current control's name given to the default-name functions
// (UIDefaultNames.h), so unique among the live objects of the kind, ignoring case.
CString CadUniqueOptModelName();
CString CadUniqueModelName();
CString CadUniqueLoadCaseName();
CString CadUniqueRestraintCaseName();

// The current control's name (the drawing's base name).
CString CadCurrentControlName();
// The names of the current analysis model, load set and restraint set.
CString CadCurrentModelName();
CString CadCurrentLoadCaseName();
CString CadCurrentRestraintCaseName();
// CadInterface::GetModelType of the current model's name.
AnlType CadCurrentModelType();
// The first live object of each kind in the control's lists. Sets marked erased are passed over
// like models: selecting an erased set's name would make a new set.
CString CadFirstModelName();
CString CadFirstLoadCaseName();
CString CadFirstRestraintCaseName();
// The current model's sub-model count (AnlModel::NumSubModels); -1 without a control or model.
int CadCurrentSubModelCount();
// The material of the current model's sub-model at a 1-based index; null without one.
CaeMaterial* CadSubModelMaterial(int index);
// The live conditions of the current load or restraint set; 0 without one.
int CadCurrentLoadCaseCount();
int CadCurrentRestraintCaseCount();

// ---- opening and closing ----

// Selects or creates the model of that name (CadInterface::SelectOrCreateModel; kKeepAnalysisType
// keeps an existing model's type) and answers its result: true existed, false created. When another model becomes
// current the results window is hidden and the current result set cleared. Marks step 1 done
// when a model is then current, and step 6 by whether the model has sub-models, then jobs or
// result sets.
bool CadOpenModel(const char* name, AnlType type);
// No current model; steps 1, 6 and 7 not done; the results window hidden.
void CadCloseModel();
// Select or create the set of that name; step 3 (4) done when it holds conditions that count for
// the current model. Answer the selection's result: true when the set existed.
bool CadOpenLoadCase(const char* name);
bool CadOpenRestraintCase(const char* name);
// No current set; step 3 (4) not done.
void CadCloseLoadCase();
void CadCloseRestraintCase();
// Shows the current model's result set of that set's name; step 7 done. Null does nothing.
void CadOpenResultSet(FerResultSet* resultSet);
// No current result set; step 7 not done.
void CadCloseResultSet();
// Steps 6 and 7 from the current model: a current result set marks both done; else step 7 is not
// done and step 6 follows the first job that is not erased (not done while the jobs before it
// are erased). A model without jobs leaves step 6.
void CadRefreshResultTabs();
// 1 when the current load set holds a live condition that loads the current model: a heat load
// (types 15-19) for a heat-transfer model, any other type otherwise; always 0 for a vibration
// model. The same for restraints, with the fixed temperatures (20-22) as the thermal ones.
int CadLoadCaseHasLoads();
int CadRestraintCaseHasRestraints();

// ---- deleting by name ----

// Deletes the live object of that name (ignoring case), or the current object for an empty name,
// inside one transaction. The object that was current before becomes current again when it was
// another object and still exists; deleting the current object leaves none current. A name that
// no live object bears changes nothing. Answers 1 when an object was deleted.
int CadDeleteModel(const char* name);
int CadDeleteLoadCase(const char* name);
int CadDeleteRestraintCase(const char* name);

// The display name of a condition type from the string table; empty for a type without one.
CaeString& CadLbcTypeName(CaeString& text, int type);

// ---- coordinate systems ----

// A new coordinate system of the kind named by a string-table text ("Face", "Cartesian",
// "Cylindrical", "Spherical"; any other text gives a Cartesian one), placed on the current UCS
// when `relativeToUcs` is non-zero, else on the world. The caller owns it; a face system gets
// its face from the caller.
CaeCoordSys* CadMakeCoordSys(const CString& kind, int relativeToUcs);

// ---- dialog data checks ----

// Fails the data exchange, with a message, unless `fileName` can be written: a new file can be
// made there, or an existing one opened for writing and the user agrees to replace it. Leaves
// no file behind.
void CadDDXWritableFile(CDataExchange* dx, int id, const CString& fileName);
