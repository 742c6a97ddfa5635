/*
 * Sets up the engine's hooks and the tables the CAD side needs, and takes them down again at
 * unload. The constructor fills the unit-name table from resource strings and installs a new
 * native unit system, deleting the one it replaces. It then creates the condition descriptor
 * table, sets the default material-library path, and registers the message text and routine, the
 * job and results failure hooks, the interrupt, the progress function and the results state. Only
 * after all that does it record itself as the living controller. The destructor clears that
 * record, closes the progress dialog before deleting the interrupt, and resets the hooks to null
 * last. The free functions send engine messages to message boxes or the command line, show message
 * boxes with the product caption, and answer queries on the current analysis control.
 */
#include "cadInterface/CadAppControl.h"

#include "amg/CaeConfig.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeProgress.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"
#include "mfc/afx.h"
#include "mfc/win32_files.h"
#include "res/ResourceIds.h"

namespace {

// Set as the constructor's last step. The destructor clears it only while it still points at that
// object, so destroying an older controller leaves a newer one in place.
CadAppControl* livingControl = nullptr;

// Unit id, long-name string id, short-name string id.
struct UnitNameIds {
  int unit;
  unsigned longName;
  unsigned shortName;
};

// FillUnitNames adds each row in this order. Each row gives the unit id, then the resource ids of
// its long name and its short name.
constexpr UnitNameIds kUnitNames[] = {
    {CaeMeter, IDS_UNIT_METER, IDS_UNIT_ABBR_M},
    {CaeCentimeter, IDS_UNIT_CENTIMETER, IDS_UNIT_ABBR_CM},
    {CaeMillimeter, IDS_UNIT_MILLIMETER, IDS_UNIT_ABBR_MM},
    {CaeInch, IDS_UNIT_INCH, IDS_UNIT_ABBR_IN},
    {CaeFoot, IDS_UNIT_FOOT, IDS_UNIT_ABBR_FT},
    {CaeRadian, IDS_UNIT_RADIAN, IDS_UNIT_ABBR_RAD},
    {CaeDegree, IDS_UNIT_DEGREE, IDS_UNIT_ABBR_DEG},
    {CaeRevolution, IDS_UNIT_REVOLUTION, IDS_UNIT_ABBR_REV},
    {CaeKelvin, IDS_UNIT_KELVIN, IDS_UNIT_ABBR_DEGK},
    {CaeCelsius, IDS_UNIT_CELSIUS, IDS_UNIT_ABBR_DEGC},
    {CaeRankine, IDS_UNIT_RANKINE, IDS_UNIT_ABBR_DEGR},
    {CaeFahrenheit, IDS_UNIT_FAHRENHEIT, IDS_UNIT_ABBR_DEGF},
    {CaeNewton, IDS_UNIT_NEWTON, IDS_UNIT_ABBR_N},
    {CaeDyne, IDS_UNIT_DYNE, IDS_UNIT_ABBR_DYNE},
    {CaePoundForce, IDS_UNIT_POUND_FORCE, IDS_UNIT_ABBR_LBF},
    {CaeKip, IDS_UNIT_KIP, IDS_UNIT_ABBR_KIP},
    {CaeKilogramForce, IDS_UNIT_KILOGRAM_FORCE, IDS_UNIT_ABBR_KGF},
    {CaeKilogram, IDS_UNIT_KILOGRAM, IDS_UNIT_ABBR_KG},
    {CaeGram, IDS_UNIT_GRAM, IDS_UNIT_ABBR_GM},
    {CaeSlug, IDS_UNIT_SLUG, IDS_UNIT_ABBR_SLUG},
    {CaePoundMass, IDS_UNIT_POUND_MASS, IDS_UNIT_ABBR_LBM},
    {CaeSecond, IDS_UNIT_SECOND, IDS_UNIT_ABBR_SEC},
    {CaeMinute, IDS_UNIT_MINUTE, IDS_UNIT_ABBR_MIN},
    {CaeHour, IDS_UNIT_HOUR, IDS_UNIT_ABBR_HR},
    {CaeJoule, IDS_UNIT_JOULE, IDS_UNIT_ABBR_J},
    {CaeCalorie, IDS_UNIT_CALORIE, IDS_UNIT_ABBR_CAL},
    {CaeKilocalorie, IDS_UNIT_KILOCALORIE, IDS_UNIT_ABBR_KCAL},
    {CaeBtu, IDS_UNIT_BTU, IDS_UNIT_ABBR_BTU},
    {CaeHertz, IDS_UNIT_HERTZ, IDS_UNIT_ABBR_HZ},
    {CaeMegahertz, IDS_UNIT_MEGAHERTZ, IDS_UNIT_ABBR_MHZ},
    {CaeRadPerSec, IDS_UNIT_RAD_SEC, IDS_UNIT_ABBR_RAD_PER_SEC},
    {CaeRevPerMin, IDS_UNIT_REV_MIN, IDS_UNIT_ABBR_RPM},
};

// A consistency report that does not raise: a destructor must finish its clean-up.
void ReportWithoutRaising(int line) {
  // Level 2 goes straight to CadEngineMessageRoutine, which shows an error box for a non-empty
  // text and does not raise. The message names this source file and the line number passed in.
  CadEngineMessageRoutine(
      2, CaeMsgTxt::GetMessage(kCaeMsgGeneralError, {CaeString(__FILE__), CaeString::Format("%d", line)}));
}

// An analysis job that failed, or results refused when opened, its box shown already: a host
// reading a script counts it as a failed line, so that the script's exit status tells of it.
void NoteFailedWork(const CaeString& reported) {
  // Without a current CadInterface the note is dropped.
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->NoteFailedWork(reported.c_str());
}

}  // namespace

CadUnitSystem::~CadUnitSystem() = default;
CadInterupt::~CadInterupt() = default;
CadFerState::~CadFerState() = default;
CadFerInterface::~CadFerInterface() = default;

// Unit names come first because their texts are loaded from the resources. Recording livingControl
// last means CadGetAppControl answers null until every hook is in place.
CadAppControl::CadAppControl() {
  FillUnitNames();
  InstallNativeSystem();
  descriptors_ = std::make_unique<AttLbcDescriptTable>();
  materialLibraryPath_ = CadDefaultMaterialLibraryPath();
  InstallEngineHooks();
  livingControl = this;
}

void CadAppControl::FillUnitNames() {
  unitNames_ = std::make_unique<CaeUnitStrTable>();  // becomes the current table
  for (const UnitNameIds& ids : kUnitNames)
    unitNames_->AddUnit(ids.unit, resLoadString(ids.longName), resLoadString(ids.shortName));
}

void CadAppControl::InstallNativeSystem() {
  // The controller owns this system through a raw pointer and deletes it in its destructor.
  // Whatever SetNativeSystem hands back is deleted at once.
  nativeSystem_ = new CadUnitSystem();
  delete CaeUnitSystem::SetNativeSystem(nativeSystem_);
  nativeSystem_->SetUnit(CaeUtLength, CaeMeter);
  nativeSystem_->SetUnit(CaeUtAngle, CaeRadian);
}

void CadAppControl::InstallEngineHooks() {
  CaeMsgTxt::SetOverrideMsgRtn(resEngineMessageText);
  CaeMsgCall::SetMsgRoutine(CadEngineMessageRoutine);
  // Levels 0, 1 and 2 are switched on and level 4 is switched off. CadEngineMessageRoutine shows
  // level 2 as an error box and level 1 as a warning box, and prints every other level.
  CaeMsgCall::SetMsgLevel(0);
  CaeMsgCall::SetMsgLevel(1);
  CaeMsgCall::SetMsgLevel(2);
  CaeMsgCall::ClearMsgLevel(4);
  // A failed job and results refused on opening both go to NoteFailedWork. The destructor sets
  // both hooks back to null.
  AnlJob::SetFailureHook(NoteFailedWork);
  FerReader::SetRefusalHook(NoteFailedWork);
  CaeInterupt::SetCurrent(new CadInterupt());
  CaeProgress::GetProgressControl()->SetControlFunction(UIProgressControl);
  // The state takes the CadFerInterface. ReleaseResultsState later detaches that interface and
  // deletes both.
  auto* state = new CadFerState();
  FerState::SetState(state);
  state->SetInterface(new CadFerInterface());
}

CadAppControl::~CadAppControl() {
  if (livingControl == this) livingControl = nullptr;
  UIProgressClose();  // the dialog holds the interrupt object deleted below
  unitNames_.reset();
  descriptors_.reset();
  delete nativeSystem_;  // unsets itself as the native system
  nativeSystem_ = nullptr;
  if (FerDisplay* display = FerDisplay::GetCurrent()) display->Close();
  UIFreePrintSetup();
  ReleaseResultsState();
  if (UIGetWizardSheet()) UIDestroyWizardSheet();
  // This comes after UIProgressClose because the progress dialog holds this object.
  delete CaeInterupt::GetCurrent();
  // The module that holds these functions is about to be unloaded: the engine must not keep them.
  CaeProgress::GetProgressControl()->SetControlFunction(nullptr);
  AnlJob::SetFailureHook(nullptr);
  FerReader::SetRefusalHook(nullptr);
  CaeMsgCall::SetMsgRoutine(nullptr);
  CaeMsgTxt::SetOverrideMsgRtn(nullptr);
}

void CadAppControl::ReleaseResultsState() {
  FerState* state = FerState::GetState();
  // Without a state, nothing is deleted. Without an interface, the state itself is not deleted
  // either; in both cases the problem is reported as an error box.
  if (!state) return ReportWithoutRaising(__LINE__);
  CaeFerInterface* ferInterface = state->GetInterface();
  if (!ferInterface) return ReportWithoutRaising(__LINE__);
  // Detached first, so the state no longer refers to the interface while that interface is being
  // destroyed.
  state->SetInterface(nullptr);
  delete ferInterface;
  delete state;
}

const AttLbcDescript* CadAppControl::FindLbcDescript(int conditionType) const {
  // Answers null before the table is created and after the destructor has reset it.
  return descriptors_ ? descriptors_->Find(static_cast<AttType>(conditionType)) : nullptr;
}

CadAppControl* CadGetAppControl() { return livingControl; }

CaeString CadDefaultMaterialLibraryPath() {
  CaeString root;
  CaeConfig::GetValue(1, "Root Directory", root);
  return root + "\\" + kMaterialLibraryFileName;
}

CaeString CadMissingMaterialLibrarySetting() {
  CaeString configured;
  // This reads scope 0, while the default path reads scope 1.
  if (!CaeConfig::GetValue(0, "MatLibLoc", configured) || configured.IsEmpty()) return {};
  // Mode 0 of _access tests only that the path exists. An existing path answers empty; a missing
  // one answers the configured text.
  return _access(configured.c_str(), 0) == 0 ? CaeString() : configured;
}

void CadEngineMessageRoutine(int level, const CaeString& text) {
  if (level == 2) {
    if (!text.IsEmpty()) CadMessageBoxText(text.c_str(), MB_ICONHAND);
    return;
  }
  if (level == 1) {
    if (!text.IsEmpty()) CadMessageBoxText(text.c_str(), MB_ICONEXCLAMATION);
    return;
  }
  // Levels other than 1 and 2 are printed even when the text is empty.
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->PrintMessage(text.c_str());
}

int CadMessageBox(HWND owner, const char* text, UINT type) {
  const CaeString caption = resLoadString(IDS_PRODUCT_NAME);
  // Without an owner, MB_TASKMODAL makes the box disable the thread's top-level windows. A null
  // text is shown as an empty box.
  if (!owner) type |= MB_TASKMODAL;
  return MessageBoxA(owner, text ? text : "", caption.c_str(), type);
}

int CadMessageBoxText(const char* text, UINT type) { return CadMessageBox(nullptr, text, type); }

int CadMessageBoxId(UINT stringId, UINT type, HWND owner) {
  char buffer[256];
  // LoadStringA answers the length without the terminator, and 0 when the string is missing, which
  // leaves the text empty. The buffer keeps at most 255 characters.
  const int length = LoadStringA(AfxGetResourceHandle(), stringId, buffer, sizeof buffer);
  const CaeString text(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
  return CadMessageBox(owner, text.c_str(), type);
}

int CadRefuseCommand(UINT stringId, UINT type) {
  // The box is shown before the CAD is told of the refusal. The button id is answered whether or
  // not a CadInterface exists.
  const int answer = CadMessageBoxId(stringId, type);
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->RefuseCommand();
  return answer;
}

int CadRefuseCommandText(const char* text, UINT type) {
  const int answer = CadMessageBoxText(text, type);
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->RefuseCommand();
  return answer;
}

struct CadWaitCursor::Guard {
  // Each guard pairs one BeginWaitCursor with one EndWaitCursor.
  Guard() { AfxGetApp()->BeginWaitCursor(); }
  ~Guard() { AfxGetApp()->EndWaitCursor(); }
};

CadWaitCursor::CadWaitCursor() : guard_(std::make_unique<Guard>()) {}
CadWaitCursor::~CadWaitCursor() = default;

int CadStripAmpersand(CString& text) {
  const std::string value(static_cast<const char*>(text));
  // Only the first ampersand is removed. For example, "Save &As" becomes "Save As" and answers 5,
  // and "A&&B" becomes "A&B" and answers 1.
  const std::size_t position = value.find('&');
  if (position == std::string::npos) return -1;
  text = (value.substr(0, position) + value.substr(position + 1)).c_str();
  return static_cast<int>(position);
}

AnlControl* CadCurrentAnlControl() { return AnlControl::GetCurrent(); }

AnlModel* CadCurrentAnlModel() {
  AnlControl* control = AnlControl::GetCurrent();
  // Answers null when there is no control, or when the control has no model.
  return control ? control->CurrentAnlModel() : nullptr;
}

bool CadHasCurrentModel() {
  AnlControl* control = AnlControl::GetCurrent();
  return control && control->CurrentAnlModel();
}

bool CadHasCurrentResultSet() {
  AnlControl* control = AnlControl::GetCurrent();
  return control && control->CurrentResultSet();
}

bool CadHasCurrentLoadCase() {
  AnlControl* control = AnlControl::GetCurrent();
  return control && control->CurrentLoadCase();
}

bool CadHasCurrentRestraintCase() {
  AnlControl* control = AnlControl::GetCurrent();
  return control && control->CurrentRestraintCase();
}

int CadCountResultSets() {
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  if (!model) return 0;
  int live = 0;
  // Null entries and erased sets are skipped. For example, three sets with one erased answer 2.
  for (int i = 0; i < model->NumResultSets(); ++i) {
    FerResultSet* resultSet = model->GetResultSet(i);
    if (resultSet && !resultSet->IsMarkedAsErased()) ++live;
  }
  return live;
}
