/*
 * Runs the design doctor: the sheet holds the subject (a job or a result set), the test rows and
 * the list of tests to run, and the results page runs that list on a worker thread, filling one
 * list row per test as it goes. The worker reaches the window only through CDocExecPP::OnWindow,
 * which runs a call on the window thread and waits for it, so the list control, the adoption of a
 * result set and the parameters page are touched there. Execution comes first and turns a job
 * subject into its result set, which sets the analysis type that decides which later tests run; a
 * test that does not run loses its row. After a run a row's diagnosis can be opened, which may end
 * the doctor, and the last diagnosed test is shown again when it runs next.
 */
#include "gui/doctor/UIDocWizPS.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "amg/CaeExcept.h"
#include "amg/CaeInterupt.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/FerResult.h"
#include "gui/doctor/UIDocDiagnosis.h"
#include "gui/explorer/UICommands.h"
#include "gui/utils/UIFerSAPI.h"
#include "gui/wizard/UIPageEventAdapter.h"
#include "res/ResourceIds.h"

namespace {

// Timer id of the results page's busy animation; OnTimer hands any other id to the base page.
constexpr UINT_PTR kBusyTimer = 139;
constexpr UINT kBusyPeriodMs = 500;
constexpr int kBusyStep = 5;
constexpr int kColumnMargin = 30;
// The worker's request to run a call on the window thread (lParam: the call).
constexpr UINT kMsgDoctorCall = WM_APP + 0x139;
// Indices into the results page's image list, in the order OnInitDialog adds the icons.
constexpr int kImageRunning = 0;
constexpr int kImagePassed = 1;
constexpr int kImageFailed = 2;
// Results of a diagnosis: the doctor goes on, or ends and the analysis sheet follows.
constexpr int kDiagnosisGoOn = 37;
constexpr int kDiagnosisAnalyze = 7;

// The code a C++ exception foreign to the engine is reported with (as the platform raises it).
constexpr std::uint32_t kForeignFaultCode = 0xE06D7363;

// When true, OnSetActive runs the tests on the window thread instead of starting a worker; set
// through CDocExecPP::SetInlineRuns and shared by every results page.
bool inlineRuns = false;

// The design test of each analysis type.
int DesignTestOf(int type) {
  switch (type) {
    case 0: return kDocFactorOfSafety;
    case 1: return kDocFrequencyRange;
    case 2: return kDocLoadFactor;
    case 3: return kDocTemperatureRange;
    // Any other type has no design test, so BuildTestList adds none and RunTest leaves every
    // design kind not run.
    default: return -1;
  }
}

CListCtrl* List(CWnd& page) { return static_cast<CListCtrl*>(page.GetDlgItem(IDC_DOC_LIST)); }

// Both helpers do nothing when the control is missing.
void Enable(CWnd* window, bool enable) {
  if (window) window->EnableWindow(enable ? TRUE : FALSE);
}

void ShowItem(CWnd& page, int id, bool show) {
  if (CWnd* control = page.GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

}  // namespace

// ---- the sheet ----

CDocWizPS::CDocWizPS(const char* caption, CWnd* parent, UINT firstPage) : CGenericPS(caption, parent, firstPage) {
  // The parameters page is added first, so it comes before the results page.
  AddPage(&parameters_);
  AddPage(&results_);
}

CDocWizPS::~CDocWizPS() = default;

// BuildTestList goes by the job when one is set, else by the result set.
void CDocWizPS::SetSubject(AnlJob* job, FerResultSet* resultSet, const CaeString& name) {
  job_ = job;
  resultSet_ = resultSet;
  name_ = name;
}

void CDocWizPS::BuildTestRows() {
  // Rows are rebuilt in kind order, so a row's index equals its kind, which RowStatus and RunTest
  // rely on when they index rows_ by kind.
  rows_.clear();
  rowCounter_ = 0;
  rangeNotGivenNote_ = 0;
  for (int kind = 0; kind < kDocTestKinds; ++kind) {
    DocTestRow row;
    row.row = rowCounter_++;
    row.name = resLoadString(kDocTestNames[kind]);
    if (kind == kDocExecution && job_ && job_->AnalysisCode() == AnlCodeConcept)
      row.name = resLoadString(IDS_DOC_TEST_CONCEPT_EXECUTION);
    row.kind = kind;
    rows_.push_back(row);
  }
}

void CDocWizPS::BuildTestList() {
  // Execution is always first. A failed job gets only that test; any other job gets every kind,
  // since its analysis type is known only once execution adopts its result set, and RunTest then
  // leaves the ones that don't apply not run.
  list_.assign(1, kDocExecution);
  if (job_) {
    if (job_->Failed()) return;
    for (int kind = kDocMeshingError; kind < kDocTestKinds; ++kind) list_.push_back(kind);
    return;
  }
  if (!resultSet_) return;
  list_.push_back(kDocMeshingError);
  // Example: a set of type 0 gets execution, meshing error, yield stress and factor of safety;
  // type 2 gets execution, meshing error and load factor.
  const int type = static_cast<int>(resultSet_->AnalType());
  if (type == 0) list_.push_back(kDocYieldStress);
  if (DesignTestOf(type) >= 0) list_.push_back(DesignTestOf(type));
}

int CDocWizPS::RowStatus(int kind) const {
  // A kind without a row, such as before BuildTestRows, counts as not run.
  if (kind < 0 || kind >= static_cast<int>(rows_.size())) return kDocNotRun;
  return rows_[static_cast<size_t>(kind)].status;
}

int CDocWizPS::RunTest(int kind) {
  int status = kDocNotRun;
  const DocTestParameters& p = UIDocParameters();
  // After a job failure only execution reports; the others stay not run and RunTests drops their
  // rows.
  if (jobFailed_ && kind != kDocExecution) {
    status = kDocNotRun;
  } else if (kind == kDocExecution) {
    status = RunExecution();
  } else if (kind == kDocMeshingError) {
    status = UIDocRunTest(kind, p.maxMeshingError, 0.0, type_);
  } else if (kind == kDocYieldStress) {
    // Edited yields are written into the model first, on the window thread, so the validity test
    // sees them; for other analysis types the test stays not run.
    if (type_ == 0) {
      results_.OnWindow([this] { parameters_.UpdateMaterialStresses(0); });
      status = UIDocRunTest(kind, 0.0, 0.0, type_);
    }
  } else if (kind == DesignTestOf(type_)) {
    switch (kind) {
      case kDocFactorOfSafety: status = UIDocRunTest(kind, p.minFactorOfSafety, 0.0, type_); break;
      case kDocFrequencyRange: status = RunRangeTest(kind, p.frequencyLower, p.frequencyUpper); break;
      case kDocLoadFactor: status = UIDocRunTest(kind, p.minLoadFactor, 0.0, type_); break;
      default: status = RunRangeTest(kind, p.temperatureLower, p.temperatureUpper); break;
    }
  }
  // The stored status is what RowStatus later answers for the summary, the selection and the
  // diagnosis button.
  if (kind >= 0 && kind < static_cast<int>(rows_.size())) rows_[static_cast<size_t>(kind)].status = status;
  // A test whose diagnosis was opened before shows its finding again.
  if (kind == remembered_ && kind != kDocExecution && status != kDocNotRun)
    results_.OnWindow([this, kind] { ShowDiagnosis(kind, 0); });
  return status;
}

int CDocWizPS::RunRangeTest(int kind, double lower, double upper) {
  // Example: frequency bounds that are 0 and 0 in host units give no run and the frequency note;
  // the note kept is that of the last range test skipped, cleared by BuildTestRows.
  if (UIDocRangeGiven(kind, lower, upper)) return UIDocRunTest(kind, lower, upper, type_);
  // Nothing to judge against: the test is not run, and the summary says why.
  rangeNotGivenNote_ = kind == kDocFrequencyRange ? IDS_DOC_NO_FREQUENCY_RANGE : IDS_DOC_NO_TEMPERATURE_RANGE;
  return kDocNotRun;
}

int CDocWizPS::RunExecution() {
  if (job_) {
    // A failure recorded on the sheet or the job's own failure fails execution, and RunTests then
    // ends the run.
    if (jobFailed_ || job_->Failed()) return kDocFailed;
    // A job whose results cannot be read (the reader has said why) leaves the current set in
    // place: that set is what the results window shows, and the doctor examines it.
    FerResultSet* set = nullptr;
    // The set is produced on the window thread and captured by reference, which holds because
    // OnWindow returns only after the call has run.
    results_.OnWindow([this, &set] {
      set = LoadJobResults();
      if (!set) set = UIGetCurrentResultSet();
    });
    // Without any set there is nothing to examine.
    if (!set) return kDocFailed;
    // Adopting drops the job and takes the analysis type from the set, which decides the tests
    // that follow.
    results_.OnWindow([this, set] { AdoptResultSet(set); });
    return kDocPassed;
  }
  if (!resultSet_) return kDocFailed;
  // A result set subject is adopted the same way, opened and made the sheet's set.
  results_.OnWindow([this] { AdoptResultSet(resultSet_); });
  return kDocPassed;
}

FerResultSet* CDocWizPS::LoadJobResults() {
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  // An optimisation job's subject need not have a simulation model.
  if (!model || !job_->HaveResults()) return nullptr;
  // Null when the job's results could not be read; RunExecution then falls back to the current
  // set.
  return UIShowJobResults(job_, model, 1, 0);
}

void CDocWizPS::AdoptResultSet(FerResultSet* set) {
  // From here on the subject is the set: job_ becomes null, so a later RunExecution takes the set
  // branch, and type_ follows the set.
  resultSet_ = set;
  name_ = set->Name();
  job_ = nullptr;
  type_ = static_cast<int>(set->AnalType());
  CadOpenResultSet(set);
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->RebuildExplorer();
}

int CDocWizPS::ShowDiagnosis(int kind, int show) {
  // The kind is remembered even when the diagnosis ends the doctor, so the next run shows it again
  // after its test has run.
  remembered_ = kind;
  const DocTestParameters& p = UIDocParameters();
  switch (kind) {
    case kDocExecution:
      // A failed job gets its error help instead of a diagnosis and the doctor goes on; otherwise
      // execution's diagnosis is passed 1 whatever show is.
      if (jobFailed_) {
        UIDocShowJobErrorHelp(job_);
        return kDiagnosisGoOn;
      }
      return UIDocShowDiagnosis(kind, 0.0, 0.0, type_, 1);
    case kDocMeshingError: return UIDocShowDiagnosis(kind, p.maxMeshingError, 0.0, type_, show);
    case kDocYieldStress: return UIDocShowDiagnosis(kind, 0.0, 0.0, type_, show);
    case kDocFactorOfSafety: return UIDocShowDiagnosis(kind, p.minFactorOfSafety, 0.0, type_, show);
    case kDocFrequencyRange: return UIDocShowDiagnosis(kind, p.frequencyLower, p.frequencyUpper, type_, show);
    case kDocLoadFactor: return UIDocShowDiagnosis(kind, p.minLoadFactor, 0.0, type_, show);
    case kDocTemperatureRange: return UIDocShowDiagnosis(kind, p.temperatureLower, p.temperatureUpper, type_, show);
    default: return 0;
  }
}

// ---- the results page ----

BEGIN_MESSAGE_MAP(CDocExecPP, CWizBasePP)
ON_WM_PAINT()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_TIMER()
ON_MESSAGE(kMsgDoctorCall, OnWindowCall)
ON_BN_CLICKED(IDC_DOC_DIAGNOSIS, OnDiagnosis)
ON_NOTIFY(NM_CLICK, IDC_DOC_LIST, OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_DOC_LIST, OnListClick)
ON_NOTIFY(LVN_KEYDOWN, IDC_DOC_LIST, OnListKey)
END_MESSAGE_MAP()

CDocExecPP::CDocExecPP() : CWizBasePP(IDD_DOC_RESULTS, kTemplateHelpBase + IDD_DOC_RESULTS) {
  // PSP_HASHELP gives the page a Help button.
  m_psp.dwFlags |= PSP_HASHELP;
}

CDocExecPP::~CDocExecPP() = default;

void CDocExecPP::SetInlineRuns(bool runInline) { inlineRuns = runInline; }

void CDocExecPP::DoDataExchange(CDataExchange* dx) {
  CWizBasePP::DoDataExchange(dx);
  DDX_Control(dx, IDC_DOC_PROGRESS, progress_);
  // Binds closeResults_ to the checkbox in both directions.
  DDX_Check(dx, IDC_DOC_CLOSE_RESULTS, closeResults_);
}

BOOL CDocExecPP::OnInitDialog() {
  sheet_ = static_cast<CDocWizPS*>(sheet());
  // Recorded so OnWindow can tell the window thread from the worker.
  windowThread_ = std::this_thread::get_id();
  // Set before the base OnInitDialog, whose data exchange puts the last finished run's choice into
  // the checkbox.
  closeResults_ = UIDocParameters().closeResultsOnFinish;
  CWizBasePP::OnInitDialog();
  images_ = std::make_unique<CImageList>();
  // Three 16-by-16 masked images, added in the order of kImageRunning, kImagePassed and
  // kImageFailed.
  images_->Create(16, 16, ILC_MASK, 3, 3);
  {
    ResourceSetter resources(1);
    for (UINT icon : {IDI_DOC_RUNNING, IDI_DOC_PASSED, IDI_CHECK_ERROR}) {
      HICON handle = AfxGetApp()->LoadIcon(icon);
      images_->Add(handle);
      // The image list keeps its own copy, so each loaded icon is destroyed at once.
      DestroyIcon(handle);
    }
  }
  if (CListCtrl* list = List(*this)) {
    list->SetImageList(images_.get(), LVSIL_SMALL);
    // A single column; RunTests widens it to fit the widest test name.
    list->InsertColumn(0, "", LVCFMT_LEFT, -1);
  }
  return TRUE;
}

BOOL CDocExecPP::OnSetActive() {
  if (!sheet_) sheet_ = static_cast<CDocWizPS*>(sheet());
  sheet_->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  if (CWnd* name = GetDlgItem(IDC_DOC_SUBJECT)) name->SetWindowText(sheet_->SubjectName().c_str());
  cancel_ = 0;
  // The list is complete before the worker sees it; from now on only the worker changes it.
  sheet_->BuildTestList();
  // Set before the worker starts so clicks and keys on the list are ignored until RunEnded clears
  // it.
  running_ = true;
  const BOOL active = CWizBasePP::OnSetActive();
  if (inlineRuns) {
    RunTests();
  } else if (!AfxBeginThread(UIDocTestThread, this)) {
    running_ = false;
  }
  return active;
}

BOOL CDocExecPP::OnQueryCancel() {
  // Cancel stops the run after the running test; it never closes the sheet from here.
  cancel_ = 1;
  // RunTests reads cancel_ after each test and ends the run there.
  return FALSE;
}

BOOL CDocExecPP::OnWizardFinish() {
  // Reads the checkbox into closeResults_ so the choice is kept for the next run.
  UpdateData(TRUE);
  UIDocParameters().closeResultsOnFinish = closeResults_;
  if (closeResults_)
    if (CadInterface* cad = CadInterface::GetCurrent()) cad->ShowResultsWindow(0);
  return CWizBasePP::OnWizardFinish();
}

// The paint DC only validates the page; the controls paint themselves.
void CDocExecPP::OnPaint() { CPaintDC paint(this); }

BOOL CDocExecPP::OnQueryNewPalette() {
  // The page is repainted after the palette has been realised.
  const int realised = CPageEventAdapter::OnQueryNewPalette(this);
  SendMessage(WM_PAINT);
  return realised;
}

void CDocExecPP::OnPaletteChanged(CWnd*) { SendMessage(WM_PAINT); }

void CDocExecPP::OnWindow(const std::function<void()>& call) {
  // Without a window, or already on the window thread, the call runs directly; otherwise the
  // worker blocks in SendMessage until the window thread has run it, so locals captured by
  // reference stay valid.
  if (!m_hWnd || std::this_thread::get_id() == windowThread_) {
    call();
    return;
  }
  std::exception_ptr raised;
  // Exceptions are caught on the window thread, so none crosses the window procedure, and are
  // rethrown on the caller's thread; a CaeExcept from a call thus reaches RunTests' handler.
  std::function<void()> guarded = [&] {
    try {
      call();
    } catch (...) {
      raised = std::current_exception();
    }
  };
  ::SendMessage(m_hWnd, kMsgDoctorCall, 0, reinterpret_cast<LPARAM>(&guarded));
  if (raised) std::rethrow_exception(raised);
}

LRESULT CDocExecPP::OnWindowCall(WPARAM, LPARAM lParam) {
  (*reinterpret_cast<std::function<void()>*>(lParam))();
  return 0;
}

void CDocExecPP::StartProgress() {
  progress_.SetRange(0, 100);
  busyPosition_ = kBusyStep;
  progress_.SetPos(busyPosition_);
  busyTimer_ = SetTimer(kBusyTimer, kBusyPeriodMs);
}

void CDocExecPP::OnTimer(UINT_PTR id) {
  if (id != kBusyTimer) {
    CWizBasePP::OnTimer(id);
    return;
  }
  // Example: 90 goes to 95, then 100 wraps back to 5, so the bar loops until StopProgress fills
  // it.
  busyPosition_ += kBusyStep;
  if (busyPosition_ >= 100) busyPosition_ = kBusyStep;
  progress_.SetPos(busyPosition_);
}

void CDocExecPP::StopProgress() {
  // SetTimer answers 0 when no timer was made, so only a started one is killed; the bar ends full.
  if (busyTimer_) KillTimer(busyTimer_);
  busyTimer_ = 0;
  progress_.SetPos(100);
}

int CDocExecPP::RunTests() {
  // A reference to the sheet's own list: entries of tests that don't run are erased, so after the
  // loop it matches the list control row for row.
  std::vector<int>& tests = sheet_->TestList();
  bool allPassed = true;
  bool removed = false;
  int widest = 0;
  int position = -1;
  // Rows are rebuilt and the controls reset on the window thread before the first test; only
  // Cancel stays usable while tests run.
  OnWindow([&] {
    sheet_->BuildTestRows();
    Enable(sheet_->GetDlgItem(IDCANCEL), true);
    Enable(sheet_->GetDlgItem(ID_WIZBACK), false);
    Enable(sheet_->GetDlgItem(ID_WIZFINISH), false);
    Enable(GetDlgItem(IDC_DOC_DIAGNOSIS), false);
    ShowItem(*this, IDC_DOC_HINT, false);
    if (CWnd* status = GetDlgItem(IDC_DOC_STATUS)) status->SetWindowText("Running Tests... Click Cancel to Abort.");
    List(*this)->DeleteAllItems();
    selected_ = -1;
    StartProgress();
  });
  CaeInterupt* interrupt = CaeInterupt::GetCurrent();
  // The engine's interrupt is started for the run and closed when the loop ends without an
  // exception.
  if (interrupt) interrupt->Initialize();
  size_t i = 0;
  try {
    // position is the list row of tests[i]; both move together.
    for (; i < tests.size(); ++i) {
      const int kind = tests[i];
      ++position;
      OnWindow([&] {
        CListCtrl* list = List(*this);
        const char* name = sheet_->Row(kind).name.c_str();
        list->InsertItem(position, name, kImageRunning);
        // The column widens to the widest name so far plus a margin.
        if (list->GetStringWidth(name) > widest) {
          widest = list->GetStringWidth(name);
          list->SetColumnWidth(0, widest + kColumnMargin);
        }
      });
      // Runs on the worker; RunTest sends its window work through OnWindow.
      const int status = sheet_->RunTest(kind);
      // A test that did not run loses its row and its entry, and i and position step back so the
      // next test takes the same index; when i is 0, --i wraps the unsigned value and the loop's
      // ++i brings it back to 0.
      if (status == kDocNotRun) {
        OnWindow([&] { List(*this)->DeleteItem(position); });
        tests.erase(tests.begin() + static_cast<std::ptrdiff_t>(i));
        --position;
        --i;
        removed = true;
      } else {
        OnWindow([&] {
          List(*this)->SetItem(position, 0, LVIF_IMAGE, nullptr, status == kDocPassed ? kImagePassed : kImageFailed, 0,
                               0, 0);
        });
        if (status == kDocFailed) {
          allPassed = false;
          // The first failed row is the one selected when the run ends, unless a remembered test
          // is listed.
          if (selected_ < 0) selected_ = position;
        }
      }
      // A cancel, or a failed execution, ends the loop after this test.
      if (cancel_ || (kind == kDocExecution && status == kDocFailed)) break;
    }
    if (interrupt) interrupt->Close();
  } catch (const CaeExcept&) {
    // The engine gave up on the running test: its row goes and the run ends.
    OnWindow([&] { List(*this)->DeleteItem(position); });
    // The running test's entry goes with its row, keeping the list and the control aligned.
    if (i < tests.size()) tests.erase(tests.begin() + static_cast<std::ptrdiff_t>(i));
    removed = true;
  }
  OnWindow([&] {
    StopProgress();
    int select = -1;
    const int remembered = sheet_->RememberedTest();
    // Selection order: the remembered test's row, else the first failed row, else the last row.
    // Example: execution, meshing error and yield stress with meshing failed and nothing
    // remembered selects row 1.
    for (size_t at = 0; at < tests.size() && select < 0; ++at)
      if (tests[at] == remembered) select = static_cast<int>(at);
    if (select < 0) select = selected_ >= 0 ? selected_ : static_cast<int>(tests.size()) - 1;
    SelectRow(SelectCompletedRow(select));
    // Not completed wins over all passed, and some failed is left otherwise; a range note is
    // appended when a range test had no bounds.
    unsigned summary = IDS_DOC_SOME_FAILED;
    if (AnyTestNotCompleted())
      summary = IDS_DOC_NOT_COMPLETED;
    else if (allPassed)
      summary = IDS_DOC_ALL_PASSED;
    std::string text = resLoadString(summary).c_str();
    if (const unsigned note = sheet_->RangeNotGivenNote()) text += " " + std::string(resLoadString(note).c_str());
    if (CWnd* status = GetDlgItem(IDC_DOC_STATUS)) status->SetWindowText(text.c_str());
    if (removed) List(*this)->Invalidate();
    RunEnded();
  });
  // Answers 1 only when no test that ran failed.
  return allPassed ? 1 : 0;
}

void CDocExecPP::RunEnded() {
  // Cancel is disabled, Back and Finish come back and the diagnosis button follows the selection.
  running_ = false;
  Enable(sheet_->GetDlgItem(IDCANCEL), false);
  Enable(sheet_->GetDlgItem(ID_WIZBACK), true);
  Enable(sheet_->GetDlgItem(ID_WIZFINISH), true);
  ShowItem(*this, IDC_DOC_HINT, true);
  UpdateDiagnosisButton();
}

// Prefers the given row when its test completed, else the first completed row; an out-of-range
// position gives -1, and with no completed row the position is kept.
int CDocExecPP::SelectCompletedRow(int position) const {
  const std::vector<int>& tests = sheet_->TestList();
  if (position < 0 || position >= static_cast<int>(tests.size())) return -1;
  if (sheet_->RowStatus(tests[static_cast<size_t>(position)]) != kDocNotRun) return position;
  for (size_t at = 0; at < tests.size(); ++at)
    if (sheet_->RowStatus(tests[at]) != kDocNotRun) return static_cast<int>(at);
  return position;
}

bool CDocExecPP::AnyTestNotCompleted() const {
  for (int kind : sheet_->TestList()) {
    // The yield stress test does not count when the analysis type is not 0.
    if (kind == kDocYieldStress && sheet_->AnalysisType() != 0) continue;
    if (sheet_->RowStatus(kind) == kDocNotRun) return true;
  }
  return false;
}

void CDocExecPP::SelectRow(int position) {
  selected_ = position;
  if (position >= 0) List(*this)->SetItemState(position, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  UpdateDiagnosisButton();
}

void CDocExecPP::ReadSelection() {
  CListCtrl* list = List(*this);
  // The selected item, else the focused one; -1 when neither.
  selected_ = list->GetNextItem(-1, LVNI_SELECTED);
  if (selected_ < 0) selected_ = list->GetNextItem(-1, LVNI_FOCUSED);
}

void CDocExecPP::UpdateDiagnosisButton() {
  const std::vector<int>& tests = sheet_->TestList();
  // Usable only after a run, with a selected row whose test completed.
  const bool usable = !running_ && selected_ >= 0 && selected_ < static_cast<int>(tests.size()) &&
                      sheet_->RowStatus(tests[static_cast<size_t>(selected_)]) != kDocNotRun;
  Enable(GetDlgItem(IDC_DOC_DIAGNOSIS), usable);
}

void CDocExecPP::OnListClick(NMHDR* header, LRESULT* result) {
  *result = 0;
  // During a run the list only moves its own selection.
  if (running_) return;
  ReadSelection();
  UpdateDiagnosisButton();
  // A double click also opens the diagnosis.
  if (header->code == static_cast<UINT>(NM_DBLCLK)) OnDiagnosis();
}

void CDocExecPP::OnListKey(NMHDR* header, LRESULT* result) {
  *result = 0;
  if (running_) return;
  ReadSelection();
  // The list moves its own selection; this works out the row it reaches so selected_ and the
  // button keep in step. Example: row 15 with 10 rows per page goes to 6 on Page Up, and with 20
  // rows (last 19) to 19 on Page Down.
  const int last = List(*this)->GetItemCount() - 1;
  const int page = List(*this)->GetCountPerPage();
  int to = selected_;
  switch (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey) {
    case VK_PRIOR: to = std::max(0, selected_ - page + 1); break;
    case VK_HOME: to = 0; break;
    case VK_NEXT: to = std::min(last, selected_ + page - 1); break;
    case VK_END: to = last; break;
    case VK_UP: to = selected_ > 0 ? selected_ - 1 : selected_; break;
    case VK_DOWN: to = selected_ < last ? selected_ + 1 : selected_; break;
    default: break;
  }
  selected_ = to;
  UpdateDiagnosisButton();
}

void CDocExecPP::OnDiagnosis() {
  const std::vector<int>& tests = sheet_->TestList();
  if (running_ || selected_ < 0 || selected_ >= static_cast<int>(tests.size())) return;
  const int kind = tests[static_cast<size_t>(selected_)];
  if (sheet_->RowStatus(kind) == kDocNotRun) return;
  // The host's main window is activated and the sheet hidden while the diagnosis is shown.
  CadInterface* cad = CadInterface::GetCurrent();
  if (cad)
    if (HWND main = cad->GetMainWindow()) ::SetActiveWindow(main);
  sheet_->ShowWindow(SW_HIDE);
  const int code = sheet_->ShowDiagnosis(kind, 1);
  // Go on shows the sheet again; any other answer ends the doctor as cancelled, and the analyze
  // answer then calls UICmdAnalyze.
  if (code == kDiagnosisGoOn) {
    sheet_->ShowWindow(SW_SHOW);
    return;
  }
  sheet_->EndDialog(IDCANCEL);
  if (code == kDiagnosisAnalyze) UICmdAnalyze();
}

void CDocExecPP::EndAfterFault() {
  // Called on the window thread after a fault in the worker: the bar stops and the sheet closes as
  // cancelled.
  StopProgress();
  running_ = false;
  sheet_->EndDialog(IDCANCEL);
}

UINT UIDocTestThread(void* param) {
  // Thread entry started by OnSetActive with the results page as its parameter; the run's answer
  // is not used.
  auto* page = static_cast<CDocExecPP*>(param);
  try {
    page->RunTests();
  } catch (...) {
    // A fault foreign to the engine (RunTests takes the engine's own): reported, and the doctor
    // ends.
    page->OnWindow([page] {
      cmdReportException(kForeignFaultCode);
      page->EndAfterFault();
    });
  }
  return 0;
}
