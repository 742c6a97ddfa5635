/*
 * Builds and runs the design doctor's diagnosis sheets. UIDocShowDiagnosis asks a FerDoctor for
 * the status of one test, writes the finding into a passed, failed or Refine page, and runs the
 * pages as a modal DiagnosisSheet; the design tests also get an Animate page. Pressing Refine ends
 * the sheet with kRefinePressed, which leads to UIDocRefine: it adapts the meshes with the
 * adaptive engine switched in and deletes the jobs and result sets that no longer match. The text
 * pages save the results display when left and put it back when shown again. The Animate page
 * drives FerState's animation from two sliders.
 */
#include "gui/doctor/UIDocDiagnosis.h"

#include <clocale>
#include <cstdio>
#include <string>

#include "amg/CaeConfig.h"
#include "amg/CaeMsgCall.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlTypes.h"
#include "fea/FerDoctor.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"
#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/doctor/UIDocTests.h"
#include "gui/utils/UIFerSAPI.h"
#include "gui/wizard/UIPageEventAdapter.h"
#include "res/ResourceIds.h"

namespace {

// kGoOn and kAnalyze are the results that UIDocShowDiagnosis and UIDocRefine return.
// kRefinePressed is the DoModal result that OnRefine forces through EndDialog.
constexpr int kGoOn = 37;
constexpr int kAnalyze = 7;
constexpr int kRefinePressed = 1111;
constexpr int kDiagnosisPositionKey = 910;
// kHelpFailed is the help context of the failed page. kHelpConceptFailure is the topic opened for
// a concept job that failed with kConceptFailure.
constexpr DWORD kHelpFailed = 0x80000010;
constexpr DWORD kHelpConceptFailure = 0x80000015;
constexpr int kConceptFailure = -1;
// Mesh engines around an adaptive pass (the engine's numbers).
constexpr int kAdaptMeshEngine = 2;
constexpr int kDefaultMeshEngine = 4;
// These are the slider ranges of the Animate page: speed runs from 1 to 19 and frames per step
// from 3 to 36.
constexpr int kSpeedMin = 1, kSpeedMax = 19, kFramesMin = 3, kFramesMax = 36;

// "%g" in the C locale, whatever the host's: the texts read the same everywhere.
CString Format(unsigned stringId, double first, double second) {
  const CaeString pattern = resLoadString(stringId);
  // The locale name is copied into a std::string because a later setlocale call may overwrite the
  // buffer it returned. For example, 1.5 prints as "1,5" under a comma locale but always as "1.5"
  // here. Output longer than 1023 characters is cut.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "C");
  char text[1024];
  std::snprintf(text, sizeof text, pattern.c_str(), first, second);
  std::setlocale(LC_NUMERIC, saved.c_str());
  return CString(text);
}

CString Text(unsigned stringId) { return CString(resLoadString(stringId).c_str()); }

// The meshing error's finding; on modes it also says what the error measures, since the figure is
// that of the mode shapes' stresses, not of the frequencies or load factors the study reports.
CString ErrorDiagnosis(unsigned stringId, double error, double allowed, int type) {
  CString text = Format(stringId, error, allowed);
  // The note on what the error measures is added only for vibration and buckling types.
  if (type == AnlVibration || type == AnlBuckling) text += CString("\n") + Text(IDS_DOC_ERROR_OF_MODES);
  return text;
}

// The source and line are passed to GeneralError so that the report says where the state was
// missing.
FerState& StateAt(const char* source, int line) {
  FerState* state = FerState::GetState();
  if (!state) CaeMsgCall::GeneralError(source, line);
  return *state;
}

CaeFerInterface& InterfaceAt(const char* source, int line) {
  CaeFerInterface* ferInterface = StateAt(source, line).GetInterface();
  if (!ferInterface) CaeMsgCall::GeneralError(source, line);
  return *ferInterface;
}

// This does nothing when there is no current CAD interface.
void ShowResultsWindow(int show) {
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->ShowResultsWindow(show);
}

void ActivateMainWindow() {
  if (CadInterface* cad = CadInterface::GetCurrent())
    if (HWND main = cad->GetMainWindow()) ::SetActiveWindow(main);
}

// The texts of the design tests by analysis type: pass, fail diagnosis, fail recommendation.
struct DesignTexts {
  unsigned pass, fail, advice;
};
// The array is indexed by the design type: 0 is factor of safety, 1 frequency, 2 load factor and 3
// temperature. DesignDiagnosis treats types 1 and 3 as ranges, so the order must stay as it is.
const DesignTexts kDesignTexts[] = {
    {IDS_DOC_FOS_PASS, IDS_DOC_FOS_FAIL, IDS_DOC_FOS_ADVICE},
    {IDS_DOC_FREQ_PASS, IDS_DOC_FREQ_FAIL, IDS_DOC_FREQ_ADVICE},
    {IDS_DOC_LOAD_PASS, IDS_DOC_LOAD_FAIL, IDS_DOC_LOAD_ADVICE},
    {IDS_DOC_TEMP_PASS, IDS_DOC_TEMP_FAIL, IDS_DOC_TEMP_ADVICE},
};

// Every live mesh of the model.
template <class Each>
void ForEachMesh(AnlModel& model, Each each) {
  for (int i = 0; i < model.NumSubModels(); ++i)
    if (AnlSubModel* sub = model.GetSubModel(i))
      if (AmgMesh* mesh = sub->Mesh()) each(*mesh);
}

// The mesh engines go back to the default on every way out of the Refine road.
struct MeshEngineGuard {
  // The constructor switches every mesh to the adaptive engine. The destructor switches it back
  // when the scope ends, on early returns and exceptions too.
  explicit MeshEngineGuard(AnlModel& m) : model(m) {
    ForEachMesh(model, [](AmgMesh& mesh) { mesh.SetMeshEngine(kAdaptMeshEngine); });
  }
  ~MeshEngineGuard() {
    ForEachMesh(model, [](AmgMesh& mesh) { mesh.SetMeshEngine(kDefaultMeshEngine); });
  }
  MeshEngineGuard(const MeshEngineGuard&) = delete;
  MeshEngineGuard& operator=(const MeshEngineGuard&) = delete;
  AnlModel& model;
};

// Jobs and sets are first collected and only then deleted, so deleting cannot disturb the indices
// of the loops. Sets are collected by name because DeleteResultSet takes a name. Entries already
// marked as erased are skipped.
void DeleteStaleJobsAndSets(AnlModel& model) {
  std::vector<AnlJob*> jobs;
  for (int i = 0; i < model.NumJobs(); ++i)
    if (AnlJob* job = model.GetJob(i); job && !job->IsMarkedAsErased()) jobs.push_back(job);
  for (AnlJob* job : jobs) model.DeleteJob(job);
  std::vector<CaeString> sets;
  for (int i = 0; i < model.NumResultSets(); ++i)
    if (FerResultSet* set = model.GetResultSet(i); set && !set->IsMarkedAsErased()) sets.push_back(set->Name());
  for (const CaeString& name : sets) model.DeleteResultSet(name);
}

}  // namespace

// ---- pages ----

BEGIN_MESSAGE_MAP(CDocTextPP, CWizBasePP)
ON_WM_PAINT()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_BN_CLICKED(IDC_DOC_REFINE, OnRefine)
END_MESSAGE_MAP()

CDocTextPP::CDocTextPP(UINT templateId, int textId, DWORD helpContext, bool keepsDisplay)
    : CWizBasePP(templateId, helpContext), textId_(textId), keepsDisplay_(keepsDisplay) {
  // PSP_HASHELP gives the page a Help button.
  m_psp.dwFlags |= PSP_HASHELP;
}

void CDocTextPP::DoDataExchange(CDataExchange* dx) {
  CWizBasePP::DoDataExchange(dx);
  DDX_Text(dx, textId_, diagnosis_);
  // Only the failed templates carry the advice control. A page without it exchanges just the
  // diagnosis.
  if (GetDlgItem(IDC_DOC_ADVICE_TEXT)) DDX_Text(dx, IDC_DOC_ADVICE_TEXT, recommendation_);
}

BOOL CDocTextPP::OnInitDialog() {
  CWizBasePP::OnInitDialog();
  // CancelToClose turns the sheet's Cancel button into Close, because the page only reports.
  CancelToClose();
  return TRUE;
}

BOOL CDocTextPP::OnSetActive() {
  // Nothing happens until the page has been left once. After that, the saved settings replace the
  // current ones and UpdateImage redraws.
  if (keepsDisplay_ && saved_) {
    FerState& state = StateAt("uiS/gui/doctor/UIDocDiagnosis", __LINE__);
    CaeFerInterface& view = InterfaceAt("uiS/gui/doctor/UIDocDiagnosis", __LINE__);
    FerDisplay* display = nullptr;
    FerDispSettings current;
    view.GetFerSettings(display, current);
    view.SetFerSettings(display, *saved_);
    state.UpdateImage();
  }
  return CWizBasePP::OnSetActive();
}

BOOL CDocTextPP::OnKillActive() {
  // A snapshot is taken only on the first leave, so every later return shows the display as it was
  // when the page was first left, for example before Animate changed it.
  if (keepsDisplay_ && !saved_) {
    CaeFerInterface& view = InterfaceAt("uiS/gui/doctor/UIDocDiagnosis", __LINE__);
    FerDisplay* display = nullptr;
    saved_ = std::make_unique<FerDispSettings>();
    view.GetFerSettings(display, *saved_);
  }
  return CWizBasePP::OnKillActive();
}

// The paint DC validates the update region. Nothing is drawn.
void CDocTextPP::OnPaint() { CPaintDC paint(this); }

BOOL CDocTextPP::OnQueryNewPalette() {
  const int realised = CPageEventAdapter::OnQueryNewPalette(this);
  // The page is repainted once the palette has been realised.
  SendMessage(WM_PAINT);
  return realised;
}

void CDocTextPP::OnPaletteChanged(CWnd*) { SendMessage(WM_PAINT); }

void CDocTextPP::OnRefine() {
  // The main window is made active before the sheet closes. DoModal then returns kRefinePressed to
  // the caller.
  ActivateMainWindow();
  if (CPropertySheet* owner = sheet()) owner->EndDialog(kRefinePressed);
}

BEGIN_MESSAGE_MAP(CDocAnimatePP, CWizBasePP)
ON_BN_CLICKED(IDC_DOC_PLAY, OnPlay)
ON_BN_CLICKED(IDC_DOC_STOP, OnStop)
ON_BN_CLICKED(IDC_DOC_BACK, OnBack)
ON_BN_CLICKED(IDC_DOC_FORWARD, OnForward)
END_MESSAGE_MAP()

CDocAnimatePP::CDocAnimatePP() : CWizBasePP(IDD_DOC_ANIMATE, kTemplateHelpBase + IDD_DOC_ANIMATE) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CDocAnimatePP::DoDataExchange(CDataExchange* dx) {
  CWizBasePP::DoDataExchange(dx);
  DDX_Check(dx, IDC_DOC_FORWARD_ONLY, forwardOnly_);
}

// The animation is initialised once per visit; OnKillActive clears the flag. Forward only is
// unchecked on each entry. The sliders are set from the stored settings, with the speed cut to an
// int.
BOOL CDocAnimatePP::OnSetActive() {
  if (CWizBasePP::OnSetActive()) {
    if (!initialised_) {
      StateAt("uiS/gui/doctor/UIDocAnmPP", 103).AnimateInit();
      initialised_ = true;
    }
    forwardOnly_ = 0;
    CheckDlgButton(IDC_DOC_FORWARD_ONLY, 0);
    int repetitions = 0, frames = 0, kind = 0, modal = 0;
    double speed = 0.0;
    UIGetAnimationSettings(repetitions, frames, speed, kind, modal);
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_DOC_SPEED))) {
      slider->SetRange(kSpeedMin, kSpeedMax);
      slider->SetPos(static_cast<int>(speed));
    }
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_DOC_STEP_SIZE))) {
      slider->SetRange(kFramesMin, kFramesMax);
      slider->SetPos(frames);
    }
  }
  // DefaultDisplay runs and gives the result even when the base class refused activation.
  return StateAt("uiS/gui/doctor/UIDocAnmPP", 132).DefaultDisplay(1);
}

BOOL CDocAnimatePP::OnKillActive() {
  // When the base class keeps the page active, the animation is neither stopped nor finished.
  if (!CWizBasePP::OnKillActive()) return FALSE;
  OnStop();
  StateAt("uiS/gui/doctor/UIDocAnmPP", 148).AnimateDone();
  initialised_ = false;
  return TRUE;
}

void CDocAnimatePP::ApplySliders() {
  auto* frames = static_cast<CSliderCtrl*>(GetDlgItem(IDC_DOC_STEP_SIZE));
  auto* speed = static_cast<CSliderCtrl*>(GetDlgItem(IDC_DOC_SPEED));
  // The settings are written only when both sliders exist.
  if (frames && speed) UISetAnimationSettings(-1, frames->GetPos(), speed->GetPos());
}

void CDocAnimatePP::OnForward() {
  ApplySliders();
  StateAt("uiS/gui/doctor/UIDocAnmPP", 166).AnimateStep(1);
}

void CDocAnimatePP::OnBack() {
  ApplySliders();
  StateAt("uiS/gui/doctor/UIDocAnmPP", 176).AnimateStep(-1);
}

void CDocAnimatePP::OnPlay() {
  // The active window is noted before animating and restored afterwards. Play stays disabled until
  // OnStop enables it again. UpdateData reads the check box, and checked means UIAnimate(0).
  CadWaitCursor wait;
  ApplySliders();
  const HWND active = ::GetActiveWindow();
  if (CWnd* play = GetDlgItem(IDC_DOC_PLAY)) play->EnableWindow(FALSE);
  UpdateData(TRUE);
  UIAnimate(forwardOnly_ ? 0 : 1);
  if (active) ::SetActiveWindow(active);
}

void CDocAnimatePP::OnStop() {
  StateAt("uiS/gui/doctor/UIDocAnmPP", 208).AnimateStop();
  if (CWnd* play = GetDlgItem(IDC_DOC_PLAY)) play->EnableWindow(TRUE);
}

// ---- the diagnosis ----

namespace {

// The sheet of one diagnosis: its pages, tab icons and caption.
class DiagnosisSheet {
 public:
  explicit DiagnosisSheet(int kind) : sheet_(Caption(kind).c_str(), nullptr, 0) {
    // PSH_NOAPPLYNOW removes the Apply button. The position key and tab icons are set before any
    // page is added.
    sheet_.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet_.m_nPositionKey = kDiagnosisPositionKey;
    sheet_.m_bShowTabIcons = TRUE;
    sheet_.CreateTabImageList(16);
  }
  void Add(CPropertyPage& page, UINT icon) {
    sheet_.AddPage(&page);
    sheet_.AddTabIcon(icon);
  }
  INT_PTR Run() { return sheet_.DoModal(); }

 private:
  static CaeString Caption(int kind) {
    // A kind outside the test table falls back to the first test name.
    const int name = kind >= 0 && kind < kDocTestKinds ? kind : 0;
    return resLoadString(IDS_DOC_DIAGNOSIS_CAPTION) + resLoadString(IDS_DOC_CAPTION_SEPARATOR) +
           resLoadString(kDocTestNames[name]);
  }
  CGenericPS sheet_;
};

// Frequency and temperature (types 1 and 3) are judged on the range first..second; the other types
// are judged on first alone. A status other than 0 or 1, or a type outside 0..3, gives no sheet.
// For example, type 2 with status 1 shows the load-factor failure formatted from MinFOS() and
// first, together with its advice.
int DesignDiagnosis(FerDoctor& doctor, int kind, double first, double second, int type, int show) {
  ShowResultsWindow(1);
  const bool range = type == 1 || type == 3;
  const int status = range ? doctor.DiagnoseDesign(type, first, second) : doctor.DiagnoseDesign(type, first);
  if ((status != 0 && status != 1) || type < 0 || type > 3) return kGoOn;
  const DesignTexts& texts = kDesignTexts[type];
  CDocTextPP pass(IDD_DOC_PASS, IDC_DOC_PASS_TEXT, kTemplateHelpBase + IDD_DOC_PASS, true);
  CDocTextPP fail(IDD_DOC_FAIL, IDC_DOC_FAIL_TEXT, kHelpFailed, true);
  CDocAnimatePP animate;
  DiagnosisSheet sheet(kind);
  if (status == 0) {
    pass.SetDiagnosis(Format(texts.pass, doctor.MinFOS(), first));
    sheet.Add(pass, IDI_DOC_PASSED);
  } else {
    fail.SetDiagnosis(Format(texts.fail, doctor.MinFOS(), first));
    fail.SetRecommendation(Text(texts.advice));
    sheet.Add(fail, IDI_CHECK_ERROR);
  }
  sheet.Add(animate, IDI_SUBMIT_MODES);
  // The sheet's result is ignored, so the doctor always goes on.
  if (show) sheet.Run();
  return kGoOn;
}

}  // namespace

// All three text pages exist up front, but each case adds only the one it needs. A status other
// than 0 or 1 shows no sheet. Only the meshing-error Refine page can end the doctor, through
// UIDocRefine's 0 or 7.
int UIDocShowDiagnosis(int kind, double first, double second, int type, int show) {
  FerDoctor doctor(1);
  CDocTextPP pass(IDD_DOC_PASS, IDC_DOC_PASS_TEXT, kTemplateHelpBase + IDD_DOC_PASS, true);
  CDocTextPP fail(IDD_DOC_FAIL, IDC_DOC_FAIL_TEXT, kHelpFailed, true);
  CDocTextPP refine(IDD_DOC_FAIL_REFINE, IDC_DOC_PASS_TEXT, kTemplateHelpBase + IDD_DOC_FAIL_REFINE, false);
  switch (kind) {
    case kDocExecution: {
      DiagnosisSheet sheet(kind);
      pass.SetDiagnosis(Text(IDS_DOC_EXECUTION_PASS));
      sheet.Add(pass, IDI_DOC_PASSED);
      if (show) sheet.Run();
      return kGoOn;
    }
    case kDocMeshingError: {
      ShowResultsWindow(1);
      const int status = doctor.DiagnoseQuality(type, first);
      DiagnosisSheet sheet(kind);
      if (status == 0) {
        pass.SetDiagnosis(ErrorDiagnosis(IDS_DOC_ERROR_PASS, doctor.MaxError(), first, type));
        sheet.Add(pass, IDI_DOC_PASSED);
        if (show) sheet.Run();
      } else if (status == 1) {
        refine.SetDiagnosis(ErrorDiagnosis(IDS_DOC_ERROR_FAIL, doctor.MaxError(), first, type));
        refine.SetRecommendation(Text(IDS_DOC_ERROR_ADVICE));
        sheet.Add(refine, IDI_CHECK_ERROR);
        if (show && sheet.Run() == kRefinePressed) return UIDocRefine(doctor, first);
      }
      return kGoOn;
    }
    case kDocYieldStress: {
      ShowResultsWindow(1);
      const int status = doctor.DiagnoseValidity(type);
      DiagnosisSheet sheet(kind);
      if (status == 0) {
        pass.SetDiagnosis(Format(IDS_DOC_YIELD_PASS, doctor.MinFOS(), 0.0));
        sheet.Add(pass, IDI_DOC_PASSED);
      } else if (status == 1) {
        fail.SetDiagnosis(Text(IDS_DOC_YIELD_FAIL));
        fail.SetRecommendation(Text(IDS_DOC_YIELD_ADVICE));
        sheet.Add(fail, IDI_CHECK_ERROR);
      } else {
        return kGoOn;
      }
      if (show) sheet.Run();
      return kGoOn;
    }
    case kDocFactorOfSafety:
    case kDocFrequencyRange:
    case kDocLoadFactor:
    case kDocTemperatureRange: return DesignDiagnosis(doctor, kind, first, second, type, show);
    default: return kGoOn;
  }
}

// Without a current model and result set, the function returns 0 and changes nothing. The
// engine-switching scope closes before RegenAll, so regeneration sees the default engines. Any
// message from the engine is shown and gives 0, as does a nonzero stop; otherwise the result is
// kAnalyze.
int UIDocRefine(FerDoctor& doctor, double maxError) {
  CadWaitCursor wait;
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  FerResultSet* set = control ? control->CurrentResultSet() : nullptr;
  if (!model || !set) return 0;
  ShowResultsWindow(0);
  doctor.ResetDisplay();
  model->SetAdaptTargetError(maxError);
  CaeString message;
  int stop = 0;
  {
    MeshEngineGuard engines(*model);
    // All or nothing: the engine remakes every mesh or none, so the stale jobs and sets go only
    // when the meshes changed.
    if (model->AdaptMeshes(set, doctor.QuantityType(), message, stop) == 0) DeleteStaleJobsAndSets(*model);
  }
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->RegenAll();
  if (!message.IsEmpty()) {
    CadMessageBoxText(message.c_str(), MB_TASKMODAL);
    return 0;
  }
  return stop ? 0 : kAnalyze;
}

// A concept job that fails with -1 gets its own help topic. A job error without a diagnosis gets a
// message instead. Any other job opens the analysis help file under the configured root directory,
// with the job's error number as the context. When that fails, the message names the file and the
// number.
void UIDocShowJobErrorHelp(AnlJob* job) {
  if (!job) return;
  const int number = job->GetErrMsgNum();
  if (job->AnalysisCode() == AnlCodeConcept && number == kConceptFailure) {
    UIShowHelp(kHelpConceptFailure, HELP_CONTEXT);
    return;
  }
  if (!HasDiagnosis(job->Error())) {
    CadMessageBoxId(IDS_DOC_NO_DIAGNOSTIC, MB_TASKMODAL);
    return;
  }
  CaeString root;
  CaeConfig::GetValue(1, CaeString("Root Directory"), root);
  const CaeString file = root + CaeString("\\help_ana.hlp");
  if (!::WinHelp(nullptr, file.c_str(), HELP_CONTEXT, static_cast<DWORD_PTR>(number)))
    CadMessageBoxText(CaeString::Format(resLoadString(IDS_DOC_NO_HELP_FILE).Text(), file.Text(), number).c_str(),
                      MB_TASKMODAL);
}
