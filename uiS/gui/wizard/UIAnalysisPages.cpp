/*
 * The analysis wizard's pages. The identification page collects result cases and adds the
 * frequency page (vibration, buckling) and the execution page. The frequency page collects
 * mode-extraction settings. The execution page checks the start time, meshes when needed and
 * submits. Result cases move from the tree into the identification page's list on Next, and the
 * submission takes them. The free functions give the output requests of a type, the start-time
 * check and the radio-to-method mapping.
 */
#include "gui/wizard/UIAnalysisPages.h"

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "gui/dialogs/analysis/UISubmitExecPP.h"
#include "gui/dialogs/units/UIMaterialPP.h"
#include "gui/wizard/UIAnalysisWizard.h"
#include "gui/wizard/UIMeshPages.h"
#include "gui/wizard/UIMeshWizard.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/ddx.h"
#include "res/ResourceIds.h"

namespace {

// The frequency page's help id in vibration; other kinds use the template's help id.
constexpr DWORD kHelpVibrationModes = 0x8000000C;
// These match the cast AnlModel::Type() values and index kParameterTitles.
constexpr int kStress = 0;
constexpr int kVibration = 1;
constexpr int kBuckling = 2;
constexpr int kHeat = 3;
// A deferred start may lie this far in the past and still run.
constexpr std::time_t kStartGraceSeconds = 120;
// The temperature convergence passed with every submission.
constexpr double kTempConvergence = 0.1;
// Typed mode counts may reach kMaxModes, while the spin button only reaches kSpinModes.
constexpr int kMaxModes = 1000000;
constexpr int kSpinModes = 300;
constexpr int kFirstYear = 1997;
constexpr int kLastYear = 2999;
constexpr int kMaxIterations = 10;
constexpr double kMaxTargetError = 10000;

// Falls back to stress when there is no current model.
int CurrentType() {
  AnlModel* model = CadCurrentAnlModel();
  return model ? static_cast<int>(model->Type()) : kStress;
}

void Enable(CWnd& page, int id, bool on) {
  if (CWnd* control = page.GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

// The control at `id` is taken to be a spin button.
void SetSpin(CWnd& page, int id, int low, int high) {
  if (auto* spin = static_cast<CSpinButtonCtrl*>(page.GetDlgItem(id))) spin->SetRange32(low, high);
}

bool Checked(CWnd& page, int id) {
  auto* button = static_cast<CButton*>(page.GetDlgItem(id));
  return button && button->GetCheck() == BST_CHECKED;
}

// The page's own title, which the wizard's title bar shows while the page is active.
void UseTitle(CPropertyPage& page, unsigned stringId) {
  page.m_psp.dwFlags |= PSP_USETITLE;
  page.m_psp.pszTitle = resLoadString(stringId).c_str();
}

// The simulation-parameters caption of each analysis type, in type order.
constexpr unsigned kParameterTitles[] = {IDS_SHEET_STRESS, IDS_SHEET_VIBRATION, IDS_SHEET_BUCKLING, IDS_SHEET_HEAT};

// The deck writer's method code of each radio index.
constexpr int kMethodCodes[] = {AnlWriter::kModesLowest, AnlWriter::kModesAllInRange, AnlWriter::kModesAbove,
                                AnlWriter::kModesLowestInRange};

}  // namespace

// Heat requests applied loads, reactions, temperature and flux. Every other type requests
// displacements and stress, and stress adds reactions; for example, vibration gives displacements
// | stress.
CaeFlags UIWizardOutputRequests(int type) {
  CaeFlags flags;
  if (type == kHeat) {
    flags.Set(kUIOutAppliedLoads | kUIOutReactionForces | kUIOutTemperature | kUIOutFlux);
    return flags;
  }
  flags.Set(kUIOutDisplacements | kUIOutStress);
  if (type == kStress) flags.Set(kUIOutReactionForces);
  return flags;
}

// Drops the seconds and lets mktime choose daylight saving; mktime also normalises out-of-range
// fields. The start is accepted when it lies at most 120 s in the past: a start 90 s before now
// passes, one 150 s before is refused. A failed mktime (−1) refuses.
bool UIStartTimeAccepted(const std::tm& start, std::time_t now) {
  std::tm local = start;
  local.tm_sec = 0;
  local.tm_isdst = -1;  // the system decides daylight saving
  const std::time_t when = std::mktime(&local);
  return when != static_cast<std::time_t>(-1) && when + kStartGraceSeconds >= now;
}

// An index outside the table falls back to the lowest-modes method; index 1 gives
// kModesAllInRange.
int UIWizardModeMethod(int radioIndex) {
  return radioIndex >= 0 && radioIndex < static_cast<int>(std::size(kMethodCodes)) ? kMethodCodes[radioIndex]
                                                                                   : AnlWriter::kModesLowest;
}

// ---- the identification page ----

CANL_IdentPP::CANL_IdentPP()
    : CCondWizPage(IDD_AMG_ANAL_IDENT, PSWIZB_NEXT, kTemplateHelpBase + IDD_AMG_ANAL_IDENT),
      analysisType(CurrentType()) {
  // analysisType is fixed here. A type outside 0–3 keeps the template's title.
  if (analysisType >= kStress && analysisType <= kHeat) UseTitle(*this, kParameterTitles[analysisType]);
}

// Frees both the committed cases and any the tree still holds, so neither list leaks when the
// wizard closes without submitting.
CANL_IdentPP::~CANL_IdentPP() {
  DeleteResultCases();
  // The tree commits its result cases once more when its window goes.
  for (AnlResltCase* resultCase : tree.ResultCases) delete resultCase;
  tree.ResultCases.clear();
}

void CANL_IdentPP::DeleteResultCases() {
  for (AnlResltCase* resultCase : cases_) delete resultCase;
  cases_.RemoveAll();
}

void CANL_IdentPP::DoDataExchange(CDataExchange* dx) {
  CWizBasePP::DoDataExchange(dx);
  DDX_Control(dx, IDC_AMG_IDENT_TREE, tree);
}

// The tree is configured before the base OnInitDialog, whose data exchange attaches it. The
// default result set can only be added after that.
BOOL CANL_IdentPP::OnInitDialog() {
  tree.SetResultSetMode(1).EnableDrag(1).EnableContextMenu(1);
  tree.ShowOptModels = 0;
  tree.ShowDesignVariables = 0;
  CWizBasePP::OnInitDialog();
  tree.AddDefaultResultSet();
  return TRUE;
}

// Removes the pages a previous Next added, so going Back and then Next does not add them twice.
// The note shows for vibration or when no model is current.
BOOL CANL_IdentPP::OnSetActive() {
  if (auto* sheet = dynamic_cast<CAMGWizPS*>(this->sheet())) {
    sheet->RemoveAnalysisPages();
    if (CWnd* cancel = sheet->GetDlgItem(IDCANCEL)) cancel->SetWindowText(resLoadString(IDS_RESULTS_CLOSE).c_str());
  }
  AnlModel* model = CadCurrentAnlModel();
  if (CWnd* note = GetDlgItem(IDC_AMG_IDENT_NOTE))
    note->ShowWindow(model && static_cast<int>(model->Type()) != kVibration ? SW_HIDE : SW_SHOW);
  return CCondWizPage::OnSetActive();
}

// Returning −1 keeps the page. Earlier cases are freed, and ownership of the committed cases moves
// from the tree into cases_. The tree's list is emptied so that no case is deleted twice. Without
// any case the page refuses.
LRESULT CANL_IdentPP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  DeleteResultCases();
  tree.CommitResultCases();
  for (AnlResltCase* resultCase : tree.ResultCases) cases_.Append(resultCase);
  tree.ResultCases.clear();
  if (cases_.IsEmpty()) {
    CadMessageBoxId(IDS_AMG_RESULT_SET_REQUIRED, MB_OK | MB_TASKMODAL);
    return -1;
  }
  if (auto* sheet = dynamic_cast<CAMGWizPS*>(this->sheet())) {
    if (analysisType == kVibration || analysisType == kBuckling) sheet->AddFrequencyPage();
    sheet->AddExecutionPage();
  }
  return CWizBasePP::OnWizardNext();
}

// ---- the frequency page ----

BEGIN_MESSAGE_MAP(CANL_FreqPP, CCondWizPage)
ON_BN_CLICKED(IDC_AMG_FREQ_LOWEST, OnMethodChange)
ON_BN_CLICKED(IDC_AMG_FREQ_ALL_IN_RANGE, OnMethodChange)
ON_BN_CLICKED(IDC_AMG_FREQ_ABOVE, OnMethodChange)
ON_BN_CLICKED(IDC_AMG_FREQ_LOWEST_IN_RANGE, OnMethodChange)
END_MESSAGE_MAP()

CANL_FreqPP::CANL_FreqPP()
    : CCondWizPage(IDD_AMG_ANAL_FREQ, PSWIZB_BACK | PSWIZB_NEXT,
                   UIGetWizardKind() == kVibration ? kHelpVibrationModes : kTemplateHelpBase + IDD_AMG_ANAL_FREQ) {
  // The title follows the wizard's kind at construction.
  UseTitle(*this, UIGetWizardKind() == kVibration ? IDS_AMG_FREQUENCY_PARAMETERS : IDS_AMG_LOAD_FACTOR_PARAMETERS);
}

void CANL_FreqPP::DoDataExchange(CDataExchange* dx) {
  CWizBasePP::DoDataExchange(dx);
  // The radio index 0–3 maps through kMethodCodes; modes must lie within 1 to kMaxModes.
  DDX_Radio(dx, IDC_AMG_FREQ_LOWEST, method);
  DDX_Text(dx, IDC_AMG_FREQ_COUNT, modes);
  DDV_MinMaxInt(dx, modes, 1, kMaxModes);
  DDX_Text(dx, IDC_AMG_FREQ_LOWER, lower);
  DDX_Text(dx, IDC_AMG_FREQ_UPPER, upper);
}

// The values are set before the base OnInitDialog pushes them into the controls. The default is 3
// modes for vibration and 2 otherwise.
BOOL CANL_FreqPP::OnInitDialog() {
  SetSpin(*this, IDC_AMG_FREQ_COUNT_SPIN, 1, kSpinModes);
  method = 0;
  modes = CurrentType() == kVibration ? 3 : 2;
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  const CaeString unit = table ? table->IdToShortString(CaeUnitSystem::GetHostUnit(CaeUtFrequency)) : CaeString();
  SetDlgItemText(IDC_AMG_FREQ_LOWER_UNIT, unit.c_str());
  SetDlgItemText(IDC_AMG_FREQ_UPPER_UNIT, unit.c_str());
  CWizBasePP::OnInitDialog();
  EnableForMethod(method);
  return TRUE;
}

// The labels are reworded on each activation. The frequency units show only for vibration.
BOOL CANL_FreqPP::OnSetActive() {
  const bool vibration = CurrentType() == kVibration;
  SetDlgItemText(IDC_AMG_FREQ_GROUP,
                 resLoadString(vibration ? IDS_AMG_FREQUENCY_PARAMETERS : IDS_AMG_LOAD_FACTOR_PARAMETERS).c_str());
  SetDlgItemText(IDC_AMG_FREQ_ABOVE,
                 resLoadString(vibration ? IDS_AMG_ABOVE_FREQUENCY : IDS_AMG_ABOVE_LOAD_FACTOR).c_str());
  SetDlgItemText(IDC_AMG_FREQ_LOWER_LABEL,
                 resLoadString(vibration ? IDS_AMG_LOWER_FREQUENCY : IDS_AMG_LOWER_LOAD_FACTOR).c_str());
  SetDlgItemText(IDC_AMG_FREQ_UPPER_LABEL,
                 resLoadString(vibration ? IDS_AMG_UPPER_FREQUENCY : IDS_AMG_UPPER_LOAD_FACTOR).c_str());
  for (int id : {IDC_AMG_FREQ_LOWER_UNIT, IDC_AMG_FREQ_UPPER_UNIT})
    if (CWnd* unit = GetDlgItem(id)) unit->ShowWindow(vibration ? SW_SHOW : SW_HIDE);
  return CCondWizPage::OnSetActive();
}

// The radio ids are taken as consecutive from IDC_AMG_FREQ_LOWEST in kMethodCodes order. The last
// checked button wins.
void CANL_FreqPP::OnMethodChange() {
  for (int i = 0; i < static_cast<int>(std::size(kMethodCodes)); ++i)
    if (Checked(*this, IDC_AMG_FREQ_LOWEST + i)) method = i;
  EnableForMethod(method);
}

// Method 0 (lowest) uses the count only. Method 1 (all in range) uses the lower and upper bounds.
// Method 2 (above) uses the count and the lower bound. Method 3 (lowest in range) uses all three.
void CANL_FreqPP::EnableForMethod(int chosen) {
  const bool count = chosen != 1;
  const bool low = chosen != 0;
  const bool high = chosen == 1 || chosen == 3;
  Enable(*this, IDC_AMG_FREQ_COUNT, count);
  Enable(*this, IDC_AMG_FREQ_COUNT_LABEL, count);
  Enable(*this, IDC_AMG_FREQ_LOWER, low);
  Enable(*this, IDC_AMG_FREQ_LOWER_LABEL, low);
  Enable(*this, IDC_AMG_FREQ_UPPER, high);
  Enable(*this, IDC_AMG_FREQ_UPPER_LABEL, high);
}

// Only the bounds the method uses are checked. Method 3 with a lower and upper of 10 is refused
// because lower >= upper, while method 0 ignores both bounds.
BOOL CANL_FreqPP::OnKillActive() {
  if (!UpdateData(TRUE)) return FALSE;
  const bool low = method != 0;
  const bool range = method == 1 || method == 3;
  // The bounds a method uses: not negative, and the lower below the upper.
  if ((low && lower < 0) || (range && (upper < 0 || lower >= upper))) {
    CadMessageBoxId(IDS_AMG_BOUNDS_REFUSED, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, m_hWnd);
    return FALSE;
  }
  return TRUE;
}

// Vibration bounds are host frequencies converted to native units. Buckling load factors pass as
// typed.
UIModeSettings CANL_FreqPP::Settings(bool vibration) const {
  UIModeSettings settings;
  settings.numModes = modes;
  settings.lower = vibration ? CaeUnit::HostToNative(CaeUtFrequency, lower) : lower;
  settings.upper = vibration ? CaeUnit::HostToNative(CaeUtFrequency, upper) : upper;
  settings.method = UIWizardModeMethod(method);
  return settings;
}

// ---- the execution page ----

BEGIN_MESSAGE_MAP(CANL_ExecPP, CCondWizPage)
ON_BN_CLICKED(IDC_AMG_EXEC_ADAPT, OnHAdaptivity)
ON_BN_CLICKED(IDC_AMG_EXEC_NOW, OnStartMode)
ON_BN_CLICKED(IDC_AMG_EXEC_DEFERRED, OnStartMode)
END_MESSAGE_MAP()

CANL_ExecPP::CANL_ExecPP()
    : CCondWizPage(IDD_AMG_ANAL_EXEC, PSWIZB_BACK | PSWIZB_FINISH, kTemplateHelpBase + IDD_AMG_ANAL_EXEC) {}

CAMGWizPS* CANL_ExecPP::Sheet() const { return dynamic_cast<CAMGWizPS*>(sheet()); }

void CANL_ExecPP::DoDataExchange(CDataExchange* dx) {
  CWizBasePP::DoDataExchange(dx);
  DDX_Text(dx, IDC_AMG_EXEC_DAY, day);
  DDV_MinMaxInt(dx, day, 1, 31);
  DDX_Text(dx, IDC_AMG_EXEC_HOUR, hour);
  DDV_MinMaxInt(dx, hour, 0, 23);
  DDX_Text(dx, IDC_AMG_EXEC_MINUTE, minute);
  DDV_MinMaxInt(dx, minute, 0, 59);
  DDX_Text(dx, IDC_AMG_EXEC_MONTH, month);
  DDV_MinMaxInt(dx, month, 1, 12);
  DDX_Text(dx, IDC_AMG_EXEC_YEAR, year);
  DDV_MinMaxInt(dx, year, kFirstYear, kLastYear);
  DDX_Radio(dx, IDC_AMG_EXEC_NOW, startMode);
  DDX_Text(dx, IDC_AMG_EXEC_ITERATIONS, iterations);
  DDV_MinMaxInt(dx, iterations, 1, kMaxIterations);
  DDX_Text(dx, IDC_AMG_EXEC_TARGET, targetError);
  DDV_MinMaxDouble(dx, targetError, 1, kMaxTargetError);
  // DDX_Check needs an int, so the bool is passed through one.
  int adapt = useAdaptivity ? 1 : 0;
  DDX_Check(dx, IDC_AMG_EXEC_ADAPT, adapt);
  useAdaptivity = adapt != 0;
}

// The date fields start at UISubmitNow in local time, and the year spin runs from the current
// year. Without a model the adaptivity fields keep their member defaults. OnHAdaptivity runs after
// the base init so that it can read the checkbox.
BOOL CANL_ExecPP::OnInitDialog() {
  const std::time_t now = UISubmitNow();
  std::tm local{};
  localtime_r(&now, &local);
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
  hour = local.tm_hour;
  minute = local.tm_min;
  SetSpin(*this, IDC_AMG_EXEC_YEAR_SPIN, year, kLastYear);
  SetSpin(*this, IDC_AMG_EXEC_MONTH_SPIN, 1, 12);
  SetSpin(*this, IDC_AMG_EXEC_DAY_SPIN, 1, 31);
  SetSpin(*this, IDC_AMG_EXEC_HOUR_SPIN, 0, 23);
  SetSpin(*this, IDC_AMG_EXEC_MINUTE_SPIN, 0, 59);
  SetSpin(*this, IDC_AMG_EXEC_ITERATIONS_SPIN, 1, kMaxIterations);
  SetSpin(*this, IDC_AMG_EXEC_TARGET_SPIN, 1, static_cast<int>(kMaxTargetError));
  startMode = 0;
  if (AnlModel* model = CadCurrentAnlModel()) {
    useAdaptivity = model->GetHAdaptivity() == CaeOn;
    iterations = model->GetAdaptIterations();
    targetError = model->GetAdaptTargetError();
  }
  CWizBasePP::OnInitDialog();
  OnHAdaptivity();
  return TRUE;
}

BOOL CANL_ExecPP::OnSetActive() {
  if (CPropertySheet* owner = sheet()) {
    const CaeString cancel = resLoadString(IDS_AMG_CANCEL);
    // Falls back to "Cancel" when the string resource is empty.
    if (CWnd* button = owner->GetDlgItem(IDCANCEL)) button->SetWindowText(cancel.IsEmpty() ? "Cancel" : cancel.c_str());
  }
  return CCondWizPage::OnSetActive();
}

// Adaptivity forces an immediate start and disables the deferred choice. OnStartMode then
// refreshes the date fields.
void CANL_ExecPP::OnHAdaptivity() {
  const bool adapt = Checked(*this, IDC_AMG_EXEC_ADAPT);
  Enable(*this, IDC_AMG_EXEC_ITERATIONS, adapt);
  Enable(*this, IDC_AMG_EXEC_TARGET, adapt);
  if (adapt) {
    CheckRadioButton(IDC_AMG_EXEC_NOW, IDC_AMG_EXEC_DEFERRED, IDC_AMG_EXEC_NOW);
    startMode = 0;
  }
  Enable(*this, IDC_AMG_EXEC_DEFERRED, !adapt);
  OnStartMode();
}

void CANL_ExecPP::OnStartMode() {
  const bool deferred = Checked(*this, IDC_AMG_EXEC_DEFERRED);
  for (int id : {IDC_AMG_EXEC_DAY, IDC_AMG_EXEC_HOUR, IDC_AMG_EXEC_MINUTE, IDC_AMG_EXEC_MONTH, IDC_AMG_EXEC_YEAR})
    Enable(*this, id, deferred);
}

// std::tm counts years from 1900 and months from 0. tm_isdst −1 leaves daylight saving to mktime.
std::tm CANL_ExecPP::StartTime() const {
  std::tm start{};
  start.tm_year = year - 1900;
  start.tm_mon = month - 1;
  start.tm_mday = day;
  start.tm_hour = hour;
  start.tm_min = minute;
  start.tm_isdst = -1;
  return start;
}

// Only a deferred start is checked against the clock.
bool CANL_ExecPP::Validate() {
  if (!UpdateData(TRUE)) return false;
  if (startMode == 1 && !UIStartTimeAccepted(StartTime(), UISubmitNow())) {
    CadMessageBoxId(IDS_DELAYED_IN_PAST, MB_OK | MB_TASKMODAL);
    return false;
  }
  return true;
}

// A model with submodels needs no meshing. Otherwise the sheet's working mesh is meshed with the
// current material, and the geometry page forgets it whether meshing succeeded or not.
bool CANL_ExecPP::MeshIfNeeded() {
  AnlModel* model = CadCurrentAnlModel();
  CAMGWizPS* sheet = Sheet();
  if (!model || !sheet) return false;
  if (model->NumSubModels() > 0) return true;
  AmgMesh* mesh = sheet->WorkingMesh();
  if (!mesh) {
    CadMessageBoxId(IDS_AMG_NO_WORKING_MESH, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    return false;
  }
  const int meshed = UIGenerateWizardMesh(mesh, CString(UICurrentMaterialName));
  // The drawing owns the entity now, or removed it when meshing failed: never pass it again.
  if (CAMG_GeomPickPP* geom = sheet->GeomPage()) geom->ForgetWorkingMesh();
  return meshed != 0;
}

// The type comes from the identification page. Mode settings go only to vibration and buckling,
// and stay default when there is no frequency page. The model's adaptivity settings are written
// before submitting. The case list is emptied even when the submission fails.
void CANL_ExecPP::Submit() {
  CAMGWizPS* sheet = Sheet();
  AnlModel* model = CadCurrentAnlModel();
  CANL_IdentPP* ident = sheet ? sheet->IdentPage() : nullptr;
  if (!sheet || !model || !ident) return;
  const int type = ident->analysisType;
  UIModeSettings modes;
  const bool extracts = type == kVibration || type == kBuckling;
  if (extracts && sheet->FreqPage()) modes = sheet->FreqPage()->Settings(type == kVibration);
  std::tm start = StartTime();
  model->SetHAdaptivity(useAdaptivity ? CaeOn : CaeOff);
  model->SetAdaptIterations(iterations);
  model->SetAdaptTargetError(targetError);
  CaeString jobName;
  const int submitted =
      UISubmitAnalysis(model, jobName, 0, extracts ? &modes : nullptr, ident->ResultCases(),
                       UIWizardOutputRequests(type), startMode == 1 ? &start : nullptr, kTempConvergence);
  ident->ResultCases().RemoveAll();  // the submission took them
  if (submitted) {
    sheet->finished = TRUE;
    UISetWizardTabState(GuideStep::Analyze, 1);
  }
}

// Returning FALSE keeps the wizard.
BOOL CANL_ExecPP::OnWizardFinish() {
  // Entries first: a refusal keeps the page with the sheet in view.
  if (!Validate()) return FALSE;
  CAMGWizPS* sheet = Sheet();
  if (!sheet) return FALSE;
  if (CadInterface* cad = CadInterface::GetCurrent())
    if (HWND main = cad->GetMainWindow()) ::SetActiveWindow(main);
  // The sheet stays hidden while meshing and comes back only when meshing fails.
  sheet->ShowWindow(SW_HIDE);
  if (!MeshIfNeeded()) {
    sheet->ShowWindow(SW_SHOW);
    return FALSE;
  }
  Submit();  // a failed submission is reported by the submission and closes the wizard unfinished
  return CWizBasePP::OnWizardFinish();
}
