/*
 * Carries out the document services over the current analysis control and CAD interface, both
 * looked up again on every call, so nothing is cached between calls. Load and restraint sets share
 * one group of helpers driven by a SetKind table of member-function pointers. The three deletes
 * share the DeleteByName template, with lambdas for each kind. Opening, closing and deleting set
 * the guide's step marks through MarkStep after the selection has changed, so a mark follows the
 * state the operation left. Mesh generation holds engine warnings back with a scoped guard and
 * hands any failure to CadReportMeshFailure, which also reports the text to the CAD as failed
 * work.
 */
#include "cadInterface/CadDocServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "amg/CaeCoordSys.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTransform.h"
#include "amg/CaeVector.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadTransactionScope.h"
#include "cadInterface/UIDefaultNames.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/FerResult.h"
#include "fev/FerWndOGLDisp.h"
#include "gui/utils/UIFerSAPI.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/ddx.h"
#include "mfc/services.h"
#include "mfc/win32_files.h"
#include "mfc/wnd.h"
#include "res/ResourceIds.h"

namespace {

// Truncated toward zero, as the decimals count: log10(0.0123) = -1.9 counts as -1.
int TruncatedLog10(double magnitude) { return static_cast<int>(std::trunc(std::log10(magnitude))); }

CString FormatWithDecimals(double value, int decimals) {
  CString format;
  format.Format("%%.%dlf", decimals);
  CString text;
  text.Format(format, value);
  return text;
}

// Passes 1 for a done step and 0 otherwise to the guide's tab state.
void MarkStep(GuideStep step, bool done) { UISetWizardTabState(step, done ? 1 : 0); }

// Compares each pair of bytes after tolower on the unsigned char value. The loop stops at the
// first end, and the final test passes only when both strings ended together, so "Load" matches
// "LOAD" but not "LOADS".
bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// Null gives an empty text, which is what the name queries below answer when nothing is current.
CString NameOf(const CaeName* object) { return object ? CString(object->Name().Text()) : CString(); }

// Load and restraint sets share every service over their own control and interface operations.
struct SetKind {
  // Member-function pointers into AnlControl, called through ->* on whichever control is current
  // at the time. first and next walk the list together; current and clearCurrent read and drop the
  // selection.
  AttLbcCase* (AnlControl::*first)();
  AttLbcCase* (AnlControl::*next)();
  AttLbcCase* (AnlControl::*current)();
  void (AnlControl::*clearCurrent)();
  bool (CadInterface::*selectOrCreate)(const char*);
  // A free function rather than a member, because it reads the current set and model itself. Only
  // an answer of 1 marks the step done after an open.
  int (*hasConditions)();
  GuideStep step;
};

// Declared ahead because the SetKind tables below take their addresses before they are defined.
int LoadSetHasLoads();
int RestraintSetHasRestraints();

const SetKind kLoadSets = {&AnlControl::FirstLoadCase,
                           &AnlControl::NextLoadCase,
                           &AnlControl::CurrentLoadCase,
                           &AnlControl::ClearCurrentLoadCase,
                           &CadInterface::SelectOrCreateLoadCase,
                           &LoadSetHasLoads,
                           GuideStep::Loads};
const SetKind kRestraintSets = {&AnlControl::FirstRestraintCase,
                                &AnlControl::NextRestraintCase,
                                &AnlControl::CurrentRestraintCase,
                                &AnlControl::ClearCurrentRestraintCase,
                                &CadInterface::SelectOrCreateRestraintCase,
                                &RestraintSetHasRestraints,
                                GuideStep::Restraints};

// Answers null when no analysis control is current, so callers need not check the control
// themselves.
AttLbcCase* CurrentSet(const SetKind& kind) {
  AnlControl* control = AnlControl::GetCurrent();
  return control ? (control->*kind.current)() : nullptr;
}

// The first live set of the kind, optionally of a name (ignoring case, as the drawing keys sets).
AttLbcCase* FirstLiveSet(const SetKind& kind, const char* name = nullptr) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return nullptr;
  // Erased sets are walked over but skipped, so the first live set of the name wins even when an
  // erased one of the same name comes earlier.
  for (AttLbcCase* set = (control->*kind.first)(); set; set = (control->*kind.next)())
    if (!set->IsMarkedAsErased() && (!name || SameIgnoringCase(set->Name().Text(), name))) return set;
  return nullptr;
}

AnlModel* FirstLiveModel(const char* name = nullptr) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return nullptr;
  // Same walk as for sets: erased models are passed over, and the name is matched without regard
  // to case.
  for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel())
    if (!model->IsMarkedAsErased() && (!name || SameIgnoringCase(model->Name().Text(), name))) return model;
  return nullptr;
}

// Whether the set holds a live condition that counts for the current model: `thermal` tells the
// types that count for a heat-transfer model; every other type counts for the other models.
int SetHasConditions(AttLbcCase* set, bool (*thermal)(AttCode), bool vibrationCounts) {
  // Example: for a load set on a heat-transfer model, a condition counts when IsHeatLoad answers
  // true, matching heatTransfer true. On a stress model, a condition counts when IsHeatLoad
  // answers false, matching heatTransfer false.
  AnlModel* model = CadCurrentAnlModel();
  if (!set || !model) return 0;
  // Load sets pass false, so on a vibration model they answer 0 before any walk. Restraint sets
  // pass true and are walked as for any model that is not heat transfer.
  if (!vibrationCounts && model->Type() == AnlVibration) return 0;
  const bool heatTransfer = model->Type() == AnlHeatTransfer;
  for (AttBaseLbc* condition = set->FirstLbc(); condition; condition = set->NextLbc()) {
    if (condition->IsMarkedAsErased()) continue;
    // The first live condition whose thermal class matches the model decides. Erased conditions
    // never count.
    if (thermal(static_cast<AttCode>(condition->Type())) == heatTransfer) return 1;
  }
  return 0;
}

// Fixed temperatures are thermal but are taken out of the loads here. Restraint sets test them on
// their own.
bool IsHeatLoad(AttCode code) { return IsThermal(code) && !IsFixedTemperature(code); }

int LoadSetHasLoads() { return SetHasConditions(CurrentSet(kLoadSets), &IsHeatLoad, false); }
int RestraintSetHasRestraints() { return SetHasConditions(CurrentSet(kRestraintSets), &IsFixedTemperature, true); }

bool OpenSet(const SetKind& kind, const char* name) {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return false;
  // A null name is passed on as the empty name.
  const bool answer = (cad->*kind.selectOrCreate)(name ? name : "");
  // The step is marked after the selection, so hasConditions reads the set just selected or
  // created.
  MarkStep(kind.step, kind.hasConditions() == 1);
  return answer;
}

void CloseSet(const SetKind& kind) {
  // The step is marked not done even when no control is current.
  if (AnlControl* control = AnlControl::GetCurrent()) (control->*kind.clearCurrent)();
  MarkStep(kind.step, false);
}

// Delete-by-name over one kind: `current` answers the current object, `find` the first live
// object of a name, `select` makes the object of a name current and `erase` deletes and closes
// the current object. The object current before is selected again only when it was another one
// and is still live: selecting the deleted one's name again would make a new object.
template <class T>
int DeleteByName(const char* name, T* (*current)(), T* (*find)(const char*), void (*select)(const char*),
                 void (*erase)(T*), bool refresh) {
  // Both a CAD interface and a control must be current. Otherwise nothing is started and 0 is
  // answered.
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad || !AnlControl::GetCurrent()) return 0;
  const bool named = name && *name;

  // Every return after Start commits, including the early exit for an unknown name, so no
  // transaction is left open.
  CadTransactionScope transaction(*cad);
  transaction.Start();
  // An unknown name ends here before anything is selected, so a mistyped name neither deletes nor
  // creates an object.
  if (named && !find(name)) {
    transaction.Commit();
    return 0;
  }
  T* previous = current();
  // The name is copied now because select below changes the current object, and the previous one
  // may be the one erased. The pointer is kept only for comparison.
  const CString previousName = NameOf(previous);
  if (named) select(name);
  // For an empty name this is the object current on entry; for a given name, the one just
  // selected.
  T* doomed = current();
  if (doomed) erase(doomed);
  // Example: with model B current, deleting "a" selects A, erases it, then finds B still live and
  // selects it again. Deleting B itself gives previous == doomed, so nothing is reselected.
  if (named && previous && previous != doomed && find(previousName)) select(previousName);
  transaction.Commit();
  // Only the model delete asks for the refresh after the command; graphics are flushed for all
  // three kinds.
  if (refresh) cad->RefreshAfterCommand();
  cad->FlushGraphics();
  return doomed ? 1 : 0;
}

}  // namespace

// ---- mesh generation ----

namespace {

// Holds the engine's warnings back while a mesh is made: a failure is reported once, with the
// engine's reason, by CadReportMeshFailure.
class EngineWarningsHeld {
 public:
  // The level is turned off only when it was on, so the destructor restores exactly the earlier
  // state and never turns on a level that was off.
  EngineWarningsHeld() : wasSet_(CaeMsgCall::IsMsgLevelSet(kWarningLevel)) {
    if (wasSet_) CaeMsgCall::ClearMsgLevel(kWarningLevel);
  }
  // Also runs when GenerateMesh throws, so the level is restored during unwinding.
  ~EngineWarningsHeld() {
    if (wasSet_) CaeMsgCall::SetMsgLevel(kWarningLevel);
  }
  EngineWarningsHeld(const EngineWarningsHeld&) = delete;
  EngineWarningsHeld& operator=(const EngineWarningsHeld&) = delete;

 private:
  static constexpr int kWarningLevel = 1;
  bool wasSet_;
};

}  // namespace

int CadGenerateMesh(AmgMesh* mesh, AnlModel& model) {
  if (!mesh) return 0;
  if (mesh->Deferred()) return 1;
  {
    EngineWarningsHeld held;
    model.GenerateMesh(*mesh);
  }
  if (!mesh->Successful())
    return CadReportMeshFailure(static_cast<int>(mesh->ErrorCode()), mesh->ErrorLocation(), mesh->ErrorText());
  // The node and element counts go through the string-table format and are printed only when a CAD
  // interface is current. The answer is 1 either way.
  CString text;
  text.Format(resLoadString(IDS_MESH_GENERATED).Text(), mesh->NumNodes(), mesh->NumElements());
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->PrintMessage(text);
  return 1;
}

namespace {

// Codes other mesh engines give for a fault at a place in the body.
constexpr int kOtherEnginesPlacedFaults[] = {7, 8, 16};

// Whether a failure of that code says where meshing stopped.
bool FailureHasPlace(int errorCode) {
  // The engine's own placed failures are named in the enum. Codes from other engines go to the
  // table lookup, and a code in neither list has no place.
  switch (static_cast<AmgMeshError>(errorCode)) {
    case AmgMeshNoGeometry:
    case AmgMeshFailed:
    case AmgMeshBadElements:
    case AmgMeshTooFine: return true;
    default: return std::ranges::find(kOtherEnginesPlacedFaults, errorCode) != std::end(kOtherEnginesPlacedFaults);
  }
}

}  // namespace

int CadReportMeshFailure(int errorCode, const CaeVector& location, const CaeString& reason) {
  // noteFailed records the text as failed work on the current CAD. warn appends the reason as its
  // own sentence, then shows a box, prints the line and notes it as failed, in that order.
  const auto noteFailed = [](const CString& text) {
    if (CadInterface* cad = CadInterface::GetCurrent()) cad->NoteFailedWork(text);
  };
  const auto warn = [&reason, &noteFailed](CString text) {
    if (!reason.IsEmpty()) text += (" " + CadAsSentence(reason.Str())).c_str();
    CadMessageBoxText(text, MB_ICONEXCLAMATION);
    if (CadInterface* cad = CadInterface::GetCurrent()) cad->PrintMessage(text);
    noteFailed(text);
  };
  // Silent failures end first: no box, no line and nothing noted as failed work.
  if (errorCode == AmgMeshSilent) return 0;
  // Invalid geometry shows its fixed text without the engine's reason, but is still noted as
  // failed.
  if (errorCode == AmgMeshInvalidGeometry) {
    CadMessageBoxId(IDS_INVALID_GEOMETRY, MB_TASKMODAL);
    noteFailed(resLoadString(IDS_INVALID_GEOMETRY).Text());
    return 0;
  }
  CString text;
  // An all-zero location counts as unknown, so a placed failure at the origin gets the general
  // text below.
  if (FailureHasPlace(errorCode) && (location.X() != 0.0 || location.Y() != 0.0 || location.Z() != 0.0)) {
    text.Format(resLoadString(IDS_MESH_FAILED_AT).Text(), location.X(), location.Y(), location.Z());
    warn(text);
    return 0;
  }
  // The engine's reason says what failed in words; a bare code is left for failures without one.
  if (reason.IsEmpty())
    text.Format(resLoadString(IDS_MESH_FAILED_WITH_CODE).Text(), errorCode);
  else
    text = resLoadString(IDS_MESH_NOT_MADE).Text();
  // With a reason, the text is IDS_MESH_NOT_MADE followed by the reason as a sentence. Without
  // one, the text carries the code and nothing is appended, because warn appends only a non-empty
  // reason.
  warn(text);
  return 0;
}

// Edits a copy taken by value. "mesh too coarse" becomes "Mesh too coarse.", "Done." keeps its
// single full stop, and the empty string stays empty.
std::string CadAsSentence(std::string text) {
  if (!text.empty()) text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

int CadRoundToDigits(double& value, int digits) {
  const double sign = value == std::fabs(value) ? 1.0 : -1.0;
  const double magnitude = std::fabs(value);
  // The test !(magnitude > 0.0) also catches NaN, since every comparison with NaN is false.
  if (!(magnitude > 0.0) || !std::isfinite(magnitude)) return digits;
  // Rounded in floating point, not through an integer part: the scaled magnitude may be far above
  // any integer type. Double arithmetic as before keeps the results the same where they fitted;
  // the scale of the smallest values is beyond double's range, so those use long double.
  const long long decimals = static_cast<long long>(digits) - TruncatedLog10(magnitude);
  // Example: 3.14159 with 2 digits gives log10 0.497, truncated to 0, so decimals 2 and scale 100.
  // trunc(314.159 + 0.5) = 314 gives 3.14, and the answer is 2.
  long double rounded = magnitude;
  int answer = 0;
  // Negative decimals round to a power of ten and answer 0. Example: 1234 with 2 digits gives
  // decimals 2 - 3 = -1 and step 10; trunc(123.4 + 0.5) = 123 gives 1230. Halves round away from
  // zero because the sign is applied afterwards.
  if (decimals < 0) {
    const double step = std::pow(10.0, static_cast<double>(-decimals));
    rounded = step * std::trunc(magnitude / step + 0.5);
  } else {
    const double scale = std::pow(10.0, static_cast<double>(decimals));
    if (std::isfinite(scale)) {
      rounded = std::trunc(magnitude * scale + 0.5) / scale;
    } else {
      // Reached for tiny magnitudes. Example: 1e-320 with 3 digits needs 10^323, which is beyond
      // double. Where long double is no wider, wide is not finite either, so the magnitude stays
      // unrounded while the decimals are still answered.
      const long double wide = std::pow(10.0L, static_cast<long double>(decimals));
      if (std::isfinite(wide)) rounded = std::trunc(magnitude * wide + 0.5L) / wide;
    }
    answer = static_cast<int>(decimals);
  }
  // A rounded result that is not finite leaves value as it was. The decimals are answered either
  // way.
  if (std::isfinite(static_cast<double>(rounded))) value = sign * static_cast<double>(rounded);
  return answer;
}

// Rounds a copy, so the caller's value is untouched, then prints with exactly the decimals
// answered. Example: 0.5 with 3 digits stays 0.5 with 3 decimals and shows 0.500.
CString& CadFormatValue(CString& text, double value, int digits) {
  double rounded = value;
  const int decimals = CadRoundToDigits(rounded, digits);
  text = FormatWithDecimals(rounded, decimals);
  return text;
}

CString& CadSetDlgItemValue(CString& text, CWnd* dialog, int id, double value, int digits) {
  CadFormatValue(text, value, digits);
  if (dialog) dialog->SetDlgItemText(id, text);
  return text;
}

bool CadReadNumber(const char* text, double& value) {
  double read = 0;
  char rest = 0;
  // The pattern " %lf %c" returns 2 when a non-blank character follows the number, so only a
  // return of 1 means the whole text was one number. "2.5 " passes; "2.5x" and "" fail. isfinite
  // then rejects inf and nan.
  if (!text || std::sscanf(text, " %lf %c", &read, &rest) != 1 || !std::isfinite(read)) return false;
  value = read;
  return true;
}

int CadDecimalsFor(double value, int digits) {
  const double magnitude = std::fabs(value);
  if (!(magnitude > 0.0) || !std::isfinite(magnitude)) return 0;
  // Examples with 3 digits: 0.5 gives 3 - 0 = 3; 250 gives 3 - 2 = 1; 50000 gives 3 - 4 = -1 and
  // so 0; 0.012345 gives 4, which is cut to 3.
  const long long decimals = static_cast<long long>(digits) - TruncatedLog10(magnitude);
  if (decimals < 0) return 0;
  return decimals < digits ? static_cast<int>(decimals) : digits;
}

// Unlike CadSetDlgItemValue, the value is not rounded first; printf rounds it to the decimals.
// Example: 1234.7 with 3 digits gets 0 decimals and shows 1235.
CString& CadSetDlgItemDecimals(CString& text, CWnd* window, int id, double value, int digits) {
  text = FormatWithDecimals(value, CadDecimalsFor(value, digits));
  if (window) window->SetDlgItemText(id, text);
  return text;
}

int CadIsValidName(const char* name) {
  const char* text = name ? name : "";
  CadInterface* cad = CadInterface::GetCurrent();
  // A CAD that accepts free names refuses only the listed characters. Otherwise only ASCII
  // letters, digits and underscore pass, so "Load 1" fails because of its space.
  if (cad && cad->AcceptsFreeNames()) return std::strpbrk(text, "*/\\:?\"<>|") ? 0 : 1;
  for (const char* c = text; *c; ++c) {
    const unsigned char ch = static_cast<unsigned char>(*c);
    const bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    const bool digit = ch >= '0' && ch <= '9';
    if (!letter && !digit && ch != '_') return 0;
  }
  return 1;
}

CString CadNameRefusal(const CString& name, int limit, UINT required, UINT tooLong) {
  CString trimmed = name;
  trimmed.Trim();
  CString refusal;
  // Blankness is judged on the trimmed copy, but validity and length on the name as typed. So
  // surrounding spaces fail the strict rule and count toward the limit. Only the first failing
  // check is reported.
  if (trimmed.IsEmpty())
    refusal = resLoadString(required).c_str();
  else if (!CadIsValidName(name))
    refusal = resLoadString(IDS_INVALID_NAME).c_str();
  else if (name.GetLength() > limit)
    refusal.Format(resLoadString(tooLong).c_str(), limit);
  return refusal;
}

// Without a CAD the limit is 0, so any valid name that is not blank is refused as too long.
int CadNameLimit(int reserve) {
  CadInterface* cad = CadInterface::GetCurrent();
  return cad ? cad->MaxNameLength() - reserve : 0;
}

bool CadAcceptTypedName(CWnd* window, int id, const CString& name, UINT required, UINT tooLong, int reserve) {
  const CString refusal = CadNameRefusal(name, CadNameLimit(reserve), required, tooLong);
  if (refusal.IsEmpty()) return true;
  CadMessageBoxText(refusal, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  // Focus goes to the edit after the modal box closes, and only when both the window and the
  // control exist.
  if (CWnd* edit = window ? window->GetDlgItem(id) : nullptr) edit->SetFocus();
  return false;
}

// Each passes the control's name, which is empty without a control, to the default-name function
// of its kind.
CString CadUniqueOptModelName() { return UIDefaultOptModelName(CaeString(CadCurrentControlName())).Text(); }
CString CadUniqueModelName() { return UIDefaultSimModelName(CaeString(CadCurrentControlName())).Text(); }
CString CadUniqueLoadCaseName() { return UIDefaultLoadSetName(CaeString(CadCurrentControlName())).Text(); }
CString CadUniqueRestraintCaseName() { return UIDefaultRestraintSetName(CaeString(CadCurrentControlName())).Text(); }

CString CadCurrentControlName() {
  AnlControl* control = AnlControl::GetCurrent();
  return control ? CString(control->Name().Text()) : CString();
}

CString CadCurrentModelName() { return NameOf(CadCurrentAnlModel()); }
CString CadCurrentLoadCaseName() { return NameOf(CurrentSet(kLoadSets)); }
CString CadCurrentRestraintCaseName() { return NameOf(CurrentSet(kRestraintSets)); }

AnlType CadCurrentModelType() {
  CadInterface* cad = CadInterface::GetCurrent();
  // Without a CAD interface the type falls back to AnlStress.
  return cad ? cad->GetModelType(CaeString(CadCurrentModelName())) : AnlStress;
}

CString CadFirstModelName() { return NameOf(FirstLiveModel()); }
CString CadFirstLoadCaseName() { return NameOf(FirstLiveSet(kLoadSets)); }
CString CadFirstRestraintCaseName() { return NameOf(FirstLiveSet(kRestraintSets)); }

int CadCurrentSubModelCount() {
  AnlModel* model = CadCurrentAnlModel();
  // -1 tells "no model" apart from a model with zero sub-models.
  return model ? model->NumSubModels() : -1;
}

CaeMaterial* CadSubModelMaterial(int index) {
  AnlModel* model = CadCurrentAnlModel();
  // The index is 1-based: 1 reads GetSubModel(0). 0, or anything above NumSubModels, answers null
  // before any lookup.
  if (!model || index < 1 || index > model->NumSubModels()) return nullptr;
  AnlSubModel* subModel = model->GetSubModel(index - 1);
  return subModel ? subModel->GetMaterial() : nullptr;
}

int CadCurrentLoadCaseCount() {
  AttLbcCase* set = CurrentSet(kLoadSets);
  return set ? set->NumLbcs() : 0;
}

int CadCurrentRestraintCaseCount() {
  AttLbcCase* set = CurrentSet(kRestraintSets);
  return set ? set->NumLbcs() : 0;
}

// ---- opening and closing ----

bool CadOpenModel(const char* name, AnlType type) {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return false;
  AnlModel* previous = CadCurrentAnlModel();
  // The results view is made before the selection when there is no OpenGL display or it has no
  // window handle, so a view exists before the model changes.
  auto* display = dynamic_cast<FerWndOGLDisp*>(FerDisplay::GetCurrent());
  if (!display || !display->GetDisplayHandle()) cad->CreateResultsView();
  const bool answer = cad->SelectOrCreateModel(name ? name : "", type);
  // Told by the object, not by the name: the selection may ignore case or make a new model.
  AnlModel* model = CadCurrentAnlModel();
  // Comparing pointers catches a switch even when the name differed only in case or a new model
  // was made. Reselecting the same model keeps the results window and the result set.
  if (model != previous) {
    cad->ShowResultsWindow(0);
    if (AnlControl* control = AnlControl::GetCurrent()) control->ClearCurrentResultSet();
  }
  MarkStep(GuideStep::ProblemDefinition, model != nullptr);
  MarkStep(GuideStep::Analyze, CadCurrentSubModelCount() > 0);
  MarkStep(GuideStep::Analyze, model && model->NumJobs() + model->NumResultSets() > 0);
  return answer;
}

void CadCloseModel() {
  if (AnlControl* control = AnlControl::GetCurrent()) control->ClearCurrentAnlModel();
  // All three steps that depend on a model are marked not done, even when no control is current.
  for (GuideStep step : {GuideStep::ProblemDefinition, GuideStep::Analyze, GuideStep::Results}) MarkStep(step, false);
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->ShowResultsWindow(0);
}

bool CadOpenLoadCase(const char* name) { return OpenSet(kLoadSets, name); }
bool CadOpenRestraintCase(const char* name) { return OpenSet(kRestraintSets, name); }
void CadCloseLoadCase() { CloseSet(kLoadSets); }
void CadCloseRestraintCase() { CloseSet(kRestraintSets); }

void CadOpenResultSet(FerResultSet* resultSet) {
  if (!resultSet) return;
  // Current, and shown in the results window with the display it has (the design doctor reads a
  // job's results without showing them, and the guide's results step ends on what it opened).
  UISetResultSet(resultSet->Name());
  UIShowResultSubSet(UIGetResultSubSet());
  MarkStep(GuideStep::Results, true);
}

void CadCloseResultSet() {
  if (AnlControl* control = AnlControl::GetCurrent()) control->ClearCurrentResultSet();
  MarkStep(GuideStep::Results, false);
}

void CadRefreshResultTabs() {
  AnlModel* model = CadCurrentAnlModel();
  if (!model) return;
  // A current result set marks both steps done and returns without looking at the jobs.
  if (AnlControl::GetCurrent()->CurrentResultSet()) {
    MarkStep(GuideStep::Results, true);
    MarkStep(GuideStep::Analyze, true);
    return;
  }
  MarkStep(GuideStep::Results, false);
  // Each erased job marks the step not done, until the first live job marks it done and ends the
  // walk. Jobs erased then live give false, then true; when every job is erased, the step ends not
  // done.
  for (int i = 0; i < model->NumJobs(); ++i) {
    AnlJob* job = model->GetJob(i);
    const bool live = job && !job->IsMarkedAsErased();
    MarkStep(GuideStep::Analyze, live);
    if (live) return;
  }
}

int CadLoadCaseHasLoads() { return LoadSetHasLoads(); }
int CadRestraintCaseHasRestraints() { return RestraintSetHasRestraints(); }

// ---- deleting by name ----

int CadDeleteModel(const char* name) {
  // Reselection opens with kKeepAnalysisType, so a model made current again keeps its type.
  // Erasing also runs CadCloseModel, clearing the current model and its steps.
  return DeleteByName<AnlModel>(
      name, &CadCurrentAnlModel, [](const char* wanted) { return FirstLiveModel(wanted); },
      [](const char* wanted) { CadOpenModel(wanted, kKeepAnalysisType); },
      [](AnlModel* model) {
        AnlControl::GetCurrent()->DeleteAnlModel(model);
        CadCloseModel();
      },
      true);
}

int CadDeleteLoadCase(const char* name) {
  // Reselection goes through CadOpenLoadCase, which also marks the step from the reselected set's
  // conditions. No refresh after the command is asked for sets.
  return DeleteByName<AttLbcCase>(
      name, [] { return CurrentSet(kLoadSets); }, [](const char* wanted) { return FirstLiveSet(kLoadSets, wanted); },
      [](const char* wanted) { CadOpenLoadCase(wanted); },
      [](AttLbcCase* set) {
        AnlControl::GetCurrent()->DeleteLoadCase(set);
        CadCloseLoadCase();
      },
      false);
}

int CadDeleteRestraintCase(const char* name) {
  // Same as the load-set delete, over the restraint-set table and its step.
  return DeleteByName<AttLbcCase>(
      name, [] { return CurrentSet(kRestraintSets); },
      [](const char* wanted) { return FirstLiveSet(kRestraintSets, wanted); },
      [](const char* wanted) { CadOpenRestraintCase(wanted); },
      [](AttLbcCase* set) {
        AnlControl::GetCurrent()->DeleteRestraintCase(set);
        CadCloseRestraintCase();
      },
      false);
}

CaeString& CadLbcTypeName(CaeString& text, int type) {
  unsigned id = 0;
  // A code without a case leaves id at 0 and so gives an empty text.
  switch (static_cast<AttCode>(type)) {
    case AttCode::VertexForce: id = IDS_LBC_VERTEX_FORCE; break;
    case AttCode::FaceDistributedForce: id = IDS_LBC_FACE_DISTRIBUTED_FORCE; break;
    case AttCode::EdgeDistributedForce: id = IDS_LBC_EDGE_DISTRIBUTED_FORCE; break;
    case AttCode::Pressure: id = IDS_LBC_PRESSURE; break;
    case AttCode::VertexRestraint: id = IDS_LBC_VERTEX_RESTRAINT; break;
    case AttCode::EdgeRestraint: id = IDS_LBC_EDGE_RESTRAINT; break;
    case AttCode::FaceRestraint: id = IDS_LBC_FACE_RESTRAINT; break;
    case AttCode::VertexEnforcedDisplacement: id = IDS_LBC_VERTEX_ENFORCED_DISPLACEMENT; break;
    case AttCode::EdgeEnforcedDisplacement: id = IDS_LBC_EDGE_ENFORCED_DISPLACEMENT; break;
    case AttCode::FaceEnforcedDisplacement: id = IDS_LBC_FACE_ENFORCED_DISPLACEMENT; break;
    case AttCode::Spin: id = IDS_LBC_SPIN; break;
    case AttCode::Gravity: id = IDS_LBC_GRAVITY; break;
    case AttCode::Acceleration: id = IDS_LBC_ACCELERATION; break;
    case AttCode::BodyTemperature: id = IDS_LBC_TEMPERATURE; break;
    case AttCode::VertexHeatFlow: id = IDS_LBC_VERTEX_HEAT_FLOW; break;
    case AttCode::FaceHeatFlux: id = IDS_LBC_FACE_HEAT_FLUX; break;
    case AttCode::EdgeHeatFlow: id = IDS_LBC_EDGE_HEAT_FLOW; break;
    case AttCode::FaceConvection: id = IDS_LBC_FACE_CONVECTION; break;
    case AttCode::VolumetricHeatFlow: id = IDS_LBC_VOLUMETRIC_HEAT_FLOW; break;
    case AttCode::VertexFixedTemperature: id = IDS_LBC_VERTEX_FIXED_TEMPERATURE; break;
    case AttCode::FaceFixedTemperature: id = IDS_LBC_FACE_FIXED_TEMPERATURE; break;
    case AttCode::EdgeFixedTemperature: id = IDS_LBC_EDGE_FIXED_TEMPERATURE; break;
    case AttCode::FaceTotalForce: id = IDS_LBC_FACE_TOTAL_FORCE; break;
    case AttCode::EdgeTotalForce: id = IDS_LBC_EDGE_TOTAL_FORCE; break;
    case AttCode::PinnedRestraint: id = IDS_LBC_PINNED_RESTRAINT; break;
    case AttCode::Moment: id = IDS_LBC_MOMENT; break;
  }
  if (id == 0) {
    text = CaeString();
    return text;
  }
  return resLoadString(text, id);
}

CaeCoordSys* CadMakeCoordSys(const CString& kind, int relativeToUcs) {
  CaeTransform placement;
  // The UCS transform fills placement only when asked for and a CAD is current; otherwise
  // placement stays as default-constructed.
  if (relativeToUcs) {
    if (CadInterface* cad = CadInterface::GetCurrent()) cad->GetUcsTransform(placement);
  }
  // kind is matched exactly, case included, against each string-table text in turn. An unmatched
  // text falls through to Cartesian.
  const auto is = [&kind](unsigned id) { return std::strcmp(kind, resLoadString(id).Text()) == 0; };
  // A face system is made without the placement, so relativeToUcs has no effect on it.
  if (is(IDS_COORDSYS_FACE)) return new CaeCoordSysFace();
  if (is(IDS_COORDSYS_CARTESIAN)) return new CaeCoordSysCartesian(placement);
  if (is(IDS_COORDSYS_CYLINDRICAL)) return new CaeCoordSysCylindric(placement);
  if (is(IDS_COORDSYS_SPHERICAL)) return new CaeCoordSysSpheric(placement);
  return new CaeCoordSysCartesian(placement);
}

void CadDDXWritableFile(CDataExchange* dx, int id, const CString& fileName) {
  // Prepared first, so that Fail, which ends the exchange, leaves the focus on this edit.
  dx->PrepareEditCtrl(id);
  // CREATE_NEW succeeds only when no file of that name exists, so success proves a new file can be
  // made there.
  HANDLE file = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    // Only a check: the file is written later by whoever asked, if at all.
    CloseHandle(file);
    DeleteFileA(fileName);
    return;
  }
  // CREATE_NEW failed, either because the file exists or because the path cannot be used. Opening
  // it for writing tells the two apart, and a failure here is reported as an invalid name.
  file = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    CadMessageBoxText(resLoadString(IDS_INVALID_FILE_NAME).Text(), MB_TASKMODAL);
    dx->Fail();
    return;
  }
  CloseHandle(file);
  // An existing writable file passes only when the user answers yes. The file is left untouched
  // either way.
  if (CadMessageBoxText(resLoadString(IDS_FILE_EXISTS_REPLACE).Text(), MB_YESNO) == IDNO) dx->Fail();
}
