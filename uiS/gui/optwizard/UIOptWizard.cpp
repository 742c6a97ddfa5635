/*
 * Builds and runs the optimisation wizard for shape (kind 0) or concept (kind 1). UIOptRunWizard
 * makes one COptWizPP for each kSteps row whose template for that kind is non-zero, runs the sheet
 * modally and answers the page index last activated. Each page looks up its row by template id to
 * get its picture, the model question that enables its step button, and its step function. The
 * step button runs that function inside one CAD transaction with the sheet hidden, refreshes the
 * tab check marks from CompletedSteps and advances on a positive result. Module-wide state (the
 * last page per kind, the variable and constraint page indices, the timer maker) is shared by
 * pages and commands, and UIOptResetWizardState resets it.
 */
#include "gui/optwizard/UIOptWizard.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadTransactionScope.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptResults.h"
#include "gui/optwizard/UIOptProblemSheet.h"
#include "gui/optwizard/UIOptWizConPS.h"
#include "gui/optwizard/UIOptWizardKind.h"
#include "gui/wizard/UIAnalysisWizard.h"
#include "gui/wizard/UIPageEventAdapter.h"
#include "res/ResourceIds.h"

namespace {

constexpr int kKinds = 3;              // shape, concept, any
constexpr UINT kResultsPollMs = 3000;  // how often the results page asks for results
constexpr DWORD kConceptProblemHelp = 0x80000016;
constexpr std::uint32_t kLowResources = 0xc0000fbd;

using Step = int (*)();
// A question of value 0 means "no question": Ask answers true for it without consulting the CAD
// side.
constexpr ModelQuestion kAlways = static_cast<ModelQuestion>(0);

// One row per step page; a concept template of 0: the page is not in the concept wizard.
struct StepPage {
  UINT shapeTemplate, conceptTemplate;
  UINT shapeBitmap, conceptBitmap;
  // The question that must answer yes for the step button to be enabled, one for each wizard kind.
  ModelQuestion shapeEnabled, conceptEnabled;
  Step run;
};

int NoStep() { return 1; }

// The row order is the page order. The concept wizard drops the variables row, so its controls
// page is index 3 where the shape constraints page is 4; CompletedSteps mirrors this with n.
const StepPage kSteps[] = {
    {IDD_OPT_WIZ_INTRO, IDD_OPT_WIZ_INTRO_TOPO, IDB_OPT_WIZ_INTRO, IDB_OPT_WIZ_INTRO_TOPO, kAlways, kAlways, NoStep},
    {IDD_OPT_WIZ_PROBLEM, IDD_OPT_WIZ_PROBLEM, IDB_OPT_WIZ_PROBLEM, IDB_OPT_WIZ_PROBLEM, kAlways, kAlways,
     UIOptWizardProblemSheet},
    {IDD_OPT_WIZ_OBJECTIVE, IDD_OPT_WIZ_OBJECTIVE_TOPO, IDB_OPT_WIZ_OBJECTIVE, IDB_OPT_WIZ_OBJECTIVE_TOPO,
     ModelQuestion::ShapeObjectiveModel, ModelQuestion::ConceptObjectiveModel, UIOptWizardObjective},
    {IDD_OPT_WIZ_VARIABLES, 0, IDB_OPT_WIZ_VARIABLES, 0, kAlways, kAlways, UIOptWizardVariable},
    {IDD_OPT_WIZ_CONSTRAINTS, IDD_OPT_WIZ_CONTROLS, IDB_OPT_WIZ_CONSTRAINTS, IDB_OPT_WIZ_CONTROLS,
     ModelQuestion::ShapeConstraintsModel, ModelQuestion::ConceptControlsModel, UIOptWizardConstraint},
    {IDD_OPT_WIZ_SOLVE, IDD_OPT_WIZ_SOLVE_TOPO, IDB_OPT_WIZ_SOLVE, IDB_OPT_WIZ_SOLVE_TOPO,
     ModelQuestion::ShapeSolveModel, ModelQuestion::ConceptSolveModel, UIOptWizardSubmit},
    {IDD_OPT_WIZ_RESULTS, IDD_OPT_WIZ_RESULTS_TOPO, IDB_OPT_WIZ_RESULTS, IDB_OPT_WIZ_RESULTS_TOPO,
     ModelQuestion::ShapeResults, ModelQuestion::ConceptResults, UIOptWizardResults},
};

// The shape column is checked before the concept column in each row. The problem row has the same
// id in both columns, so it always yields kind 0; its bitmaps and questions are identical in both
// columns, so this changes nothing.
const StepPage* StepOf(UINT templateId, int& kind) {
  for (const StepPage& step : kSteps) {
    if (step.shapeTemplate == templateId) {
      kind = 0;
      return &step;
    }
    if (step.conceptTemplate == templateId) {
      kind = 1;
      return &step;
    }
  }
  // For an unknown id, OnSetActive disables the step button and RunStep answers 1 without running
  // anything.
  return nullptr;
}

bool IsResultsPage(UINT id) { return id == IDD_OPT_WIZ_RESULTS || id == IDD_OPT_WIZ_RESULTS_TOPO; }
bool IsIntroPage(UINT id) { return id == IDD_OPT_WIZ_INTRO || id == IDD_OPT_WIZ_INTRO_TOPO; }
bool IsConstraintPage(UINT id) { return id == IDD_OPT_WIZ_CONSTRAINTS || id == IDD_OPT_WIZ_CONTROLS; }

// The module-wide state: the page each kind was left on, the variables and constraints pages.
std::unique_ptr<std::array<int, kKinds>> lastPage;
// These are defaults until the variables and constraints pages record their real indices in
// OnInitDialog; the reset function restores them.
int variablePage = 3;
int constraintPage = 5;
// When this is empty, StartResultsPoll falls back to the page's own SetTimer.
UIOptWizardTimerMaker timerMaker;

bool Ask(ModelQuestion question) {
  if (question == kAlways) return true;
  CadInterface* cad = CadInterface::GetCurrent();
  // With no current CAD interface, every real question answers no.
  return cad && cad->QueryModelState(question);
}

void Refuse(UINT message) { CadMessageBoxId(message, MB_OK | MB_TASKMODAL); }

bool HasLiveVariable(AnlControl& control) {
  // The set is owned here and deleted on return. A set holding only erased variables counts as
  // having none.
  std::unique_ptr<OptVariableSet> set(control.GetDesignVariables(nullptr));
  if (!set) return false;
  for (OptVariable* v = set->FirstVariable(); v; v = set->NextVariable())
    if (!v->IsMarkedAsErased()) return true;
  return false;
}

bool HasEndedRun(OptModel& model) {
  // Any result case with a non-zero exit code marks the results tab.
  for (OptResultCase* run = model.FirstOptResultCase(1); run; run = model.NextOptResultCase())
    if (run->ExitCode() != 0) return true;
  return false;
}

// The step marks of the drawing's current model as the wizard of `kind` shows them: one flag
// per tab.
std::vector<bool> CompletedSteps(int kind, int pages) {
  std::vector<bool> marks(static_cast<size_t>(pages), false);
  AnlControl* control = AnlControl::GetCurrent();
  OptModel* model = control ? control->CurrentOptModel() : nullptr;
  // A model of the other kind, or no current model at all, leaves every tab unmarked.
  if (!model || static_cast<int>(model->Type()) != kind) return marks;
  // Tabs past the page count are ignored, so a shorter sheet is never indexed out of range.
  auto mark = [&](int tab, bool done) {
    if (tab < pages) marks[static_cast<size_t>(tab)] = done;
  };
  // Problem and objective count as done whenever a model of this kind is current; tab 0, the
  // introduction, is never marked.
  mark(1, true);
  mark(2, true);
  if (kind == 0) mark(3, HasLiveVariable(*control));
  // Shape: n = 4 marks constraints at 4, solve at 5 and results at 6. Concept has no variables
  // tab: n = 3 marks controls at 3, solve at 4 and results at 5.
  const int n = kind == 0 ? 4 : 3;
  mark(n, model->FirstConstraint(1) != nullptr);
  // Solve counts as done once the model has a job or any result case.
  mark(n + 1, model->NumJobs() != 0 || model->FirstOptResultCase(1) != nullptr);
  mark(n + 2, HasEndedRun(*model));
  return marks;
}

// Answers the model of the kind the steps work on, or null after message 743.
OptModel* StepModel() {
  // The kind comes from UISetOptWizardKind, which UIOptRunWizard calls before any page exists.
  OptModel* model = UIPickOptModel(UIGetOptWizardKind(), 3);
  if (!model) Refuse(IDS_OPT_MODEL_REQUIRED);
  return model;
}

}  // namespace

COptWizSheet::COptWizSheet(UINT captionId, int kind) : CGenericPS(captionId), m_nKind(kind) {}

BOOL COptWizSheet::OnInitDialog() {
  const BOOL result = CGenericPS::OnInitDialog();
  CTabCtrl* tabs = GetTabControl();
  // The base class must run first so the tab control exists. The image list is attached only if
  // the tabs have none yet.
  if (tabs && m_pTabImages && !tabs->GetImageList()) tabs->SetImageList(m_pTabImages.get());
  if (auto* page = dynamic_cast<COptWizPP*>(GetActivePage())) page->UpdateStepMarks();
  return result;
}

BEGIN_MESSAGE_MAP(COptWizPP, CUIPage)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_BN_CLICKED(IDC_OPT_WIZ_STRESS_WIZARD, OnStressWizard)
ON_BN_CLICKED(IDC_OPT_WIZ_BACK, OnBack)
ON_BN_CLICKED(IDC_OPT_WIZ_STEP, OnStepButton)
ON_BN_CLICKED(IDC_OPT_WIZ_NEXT, OnNext)
END_MESSAGE_MAP()

COptWizPP::COptWizPP(UINT templateId) : CUIPage(templateId, kTemplateHelpBase + templateId), m_nTemplateId(templateId) {
  // The help context is kTemplateHelpBase plus the template id, except where HelpContext overrides
  // it.
  m_psp.dwFlags |= PSP_HASHELP;
}

COptWizSheet* COptWizPP::Sheet() const { return dynamic_cast<COptWizSheet*>(GetParent()); }

BOOL COptWizPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  COptWizSheet* sheet = Sheet();
  const int index = sheet ? sheet->GetPageIndex(this) : 0;
  // The index is stored module-wide, so UIOptWizardVariable and the page getters use the sheet's
  // real position.
  if (IsConstraintPage(m_nTemplateId)) constraintPage = index;
  if (m_nTemplateId == IDD_OPT_WIZ_VARIABLES) variablePage = index;
  int kind = 0;
  if (const StepPage* step = StepOf(m_nTemplateId, kind))
    m_picture.Attach(ResourceSetter::ResourceModule(), this, IDC_OPT_WIZ_PICTURE,
                     kind == 0 ? step->shapeBitmap : step->conceptBitmap);
  // Turns Cancel into Close for the whole sheet.
  CancelToClose();
  return TRUE;
}

BOOL COptWizPP::OnSetActive() {
  int kind = 0;
  const StepPage* step = StepOf(m_nTemplateId, kind);
  bool enabled = step && Ask(kind == 0 ? step->shapeEnabled : step->conceptEnabled);
  if (IsResultsPage(m_nTemplateId)) {
    // On the results page, Finish is enabled only while UINewestJob(1) answers null and the
    // results question answers yes.
    if (CWnd* finish = GetDlgItem(IDC_OPT_WIZ_NEXT)) finish->EnableWindow(!UINewestJob(1) && enabled);
    // If results are not ready yet but the second question answers yes, polling starts and the
    // step button is enabled once results appear.
    if (!enabled && Ask(kind == 0 ? ModelQuestion::ShapeResultsOrSensitivity : ModelQuestion::ConceptResultCycles))
      StartResultsPoll();
  }
  if (CWnd* button = GetDlgItem(IDC_OPT_WIZ_STEP)) {
    button->EnableWindow(enabled);
    if (enabled) button->SetFocus();
  }
  // Recorded on every activation, so UIOptRunWizard answers the page last shown however the sheet
  // closes.
  if (COptWizSheet* sheet = Sheet()) sheet->m_nLastPage = sheet->GetPageIndex(this);
  UpdateStepMarks();
  return CPropertyPage::OnSetActive();
}

void COptWizPP::StartResultsPoll() {
  // The timer id is the template id, so the results pages of the two kinds never share one.
  m_nTimer = timerMaker ? timerMaker(*this, m_nTemplateId, kResultsPollMs) : SetTimer(m_nTemplateId, kResultsPollMs);
  if (!m_nTimer) CaeMsgCall::Error(kLowResources);
  // The immediate check enables the button at once when results already exist, rather than waiting
  // 3 s, and it still runs if no timer could be made.
  OnTimer(m_nTemplateId);
}

void COptWizPP::OnTimer(UINT_PTR) {
  const ModelQuestion question = m_nTemplateId == IDD_OPT_WIZ_RESULTS        ? ModelQuestion::ShapeResults
                                 : m_nTemplateId == IDD_OPT_WIZ_RESULTS_TOPO ? ModelQuestion::ConceptResults
                                                                             : kAlways;
  // Only the two results pages poll. Until their question answers yes, the timer keeps firing and
  // nothing changes.
  if (question == kAlways || !Ask(question)) return;
  if (CWnd* button = GetDlgItem(IDC_OPT_WIZ_STEP)) {
    button->EnableWindow(TRUE);
    button->SetFocus();
  }
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
}

void COptWizPP::UpdateStepMarks() {
  COptWizSheet* sheet = Sheet();
  if (!sheet) return;
  const std::vector<bool> marks = CompletedSteps(sheet->m_nKind, sheet->GetPageCount());
  // Each tab's image is set from its flag in the marks.
  for (int tab = 0; tab < sheet->GetPageCount(); ++tab) sheet->SetTabImage(tab, 0, marks[static_cast<size_t>(tab)]);
}

int COptWizPP::RunStep() {
  int kind = 0;
  const StepPage* step = StepOf(m_nTemplateId, kind);
  // The introduction has no step; answering 1 makes OnStepButton move to the next page.
  if (!step || IsIntroPage(m_nTemplateId)) return 1;
  CWnd* sheet = GetParent();
  if (CadInterface* cad = CadInterface::GetCurrent())
    if (HWND main = cad->GetMainWindow()) ::SetActiveWindow(main);
  if (sheet) sheet->ShowWindow(SW_HIDE);
  int result = step->run();
  const bool parksPicks = IsConstraintPage(m_nTemplateId) || m_nTemplateId == IDD_OPT_WIZ_VARIABLES;
  // A variables or constraints step can leave a pick pending. The sheet then closes and 0 is
  // answered, so OnStepButton does not advance.
  if (parksPicks && cmdIsPickPending()) {
    if (COptWizSheet* wizard = Sheet()) wizard->EndDialog(1);
    return 0;
  }
  if (sheet) sheet->ShowWindow(SW_SHOW);
  if (IsResultsPage(m_nTemplateId)) {
    // Success enables Finish; a zero result disables the step button until the page is shown
    // again.
    if (result != 0) {
      if (CWnd* finish = GetDlgItem(IDC_OPT_WIZ_NEXT)) finish->EnableWindow(TRUE);
    } else if (CWnd* button = GetDlgItem(IDC_OPT_WIZ_STEP)) {
      button->EnableWindow(FALSE);
    }
    result = 0;  // the results page never advances by itself
  }
  return result;
}

void COptWizPP::OnStepButton() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return;
  // The depth before the step lets every failure path abort back to exactly this level, nested
  // transactions the step left open included.
  const int depth = cad->NumActiveTransactions();
  try {
    cad->StartTransaction();
    const int result = RunStep();
    // The marks are refreshed before advancing, so the next page shows the step just done.
    UpdateStepMarks();
    if (result > 0) OnNext();
    cad->EndTransaction();
    // A step that leaves the transaction depth unbalanced is raised as an error and handled by the
    // catches below.
    if (cad->NumActiveTransactions() != depth) CAE_GENERAL_ERROR();
    // The Stress Wizard is started only after the step's transaction has ended, because it closes
    // this sheet and runs its own command.
    if (result == kStressWizardChosen) OnStressWizard();
  } catch (const CaeExcept& error) {
    // The sheet is shown again, since RunStep may have hidden it. Engine errors are printed to the
    // CAD prompt and swallowed; anything else is rethrown after the same cleanup.
    CadTransactionScope::AbortDownTo(*cad, depth);
    if (CWnd* sheet = GetParent()) sheet->ShowWindow(SW_SHOW);
    cad->PrintMessage((std::string("\n") + error.String().Text()).c_str());
  } catch (...) {
    CadTransactionScope::AbortDownTo(*cad, depth);
    if (CWnd* sheet = GetParent()) sheet->ShowWindow(SW_SHOW);
    throw;
  }
}

void COptWizPP::OnBack() { CPageEventAdapter::PrevPage(Sheet()); }

void COptWizPP::OnNext() {
  COptWizSheet* sheet = Sheet();
  // On the results page, Next acts as Finish and ends the sheet with 1.
  if (IsResultsPage(m_nTemplateId)) {
    if (sheet) sheet->EndDialog(1);
    return;
  }
  CPageEventAdapter::NextPage(sheet);
}

void COptWizPP::OnStressWizard() {
  COptWizSheet* sheet = Sheet();
  // The kind is read before EndDialog, because the caption of the closing message depends on it.
  const int kind = sheet ? sheet->m_nKind : UIGetOptWizardKind();
  if (sheet) sheet->EndDialog(1);
  UICmdStressWizard();
  const CaeString text = resLoadStringWith(
      IDS_OPT_WIZARD_AFTER_STRESS, resLoadString(kind == 1 ? IDS_OPT_WIZARD_TOPO_CAPTION : IDS_OPT_WIZARD_CAPTION));
  CadMessageBoxText(text.c_str(), MB_OK | MB_TASKMODAL);
}

DWORD COptWizPP::HelpContext() const {
  // The problem template is shared by both kinds, so only the wizard kind can tell the concept
  // problem page apart.
  const bool conceptProblem = m_nTemplateId == IDD_OPT_WIZ_PROBLEM && UIGetOptWizardKind() == 1;
  return conceptProblem ? kConceptProblemHelp : CUIPage::HelpContext();
}

void COptWizPP::OnPaint() {
  // The paint DC validates the update region; the picture draws itself.
  CPaintDC dc(this);
  m_picture.Paint();
}

BOOL COptWizPP::OnQueryNewPalette() { return CPageEventAdapter::OnQueryNewPalette(this); }
void COptWizPP::OnPaletteChanged(CWnd*) { CPageEventAdapter::OnPaletteChanged(this); }

int UIOptRunWizard(int startPage, int kind) {
  ResourceSetter resources(1);
  COptWizSheet sheet(kind == 1 ? IDS_OPT_WIZARD_TOPO_CAPTION : IDS_OPT_WIZARD_CAPTION, kind);
  sheet.CreateTabImageList(16);
  sheet.AddTabBitmap(IDB_CHECK_PASSED, TRUE);
  UISetOptWizardKind(kind);
  // The pages live in this vector until after DoModal and are removed from the sheet, last first,
  // before the vector deletes them.
  std::vector<std::unique_ptr<COptWizPP>> pages;
  for (const StepPage& step : kSteps) {
    const UINT templateId = kind == 1 ? step.conceptTemplate : step.shapeTemplate;
    if (!templateId) continue;
    pages.push_back(std::make_unique<COptWizPP>(templateId));
    sheet.AddPage(pages.back().get());
  }
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  // An out-of-range start opens page 0, and that page's OnSetActive then overwrites the stored
  // start with 0.
  if (startPage > 0 && startPage < sheet.GetPageCount()) sheet.SetActivePage(startPage);
  sheet.m_nLastPage = startPage;
  sheet.DoModal();
  for (int i = sheet.GetPageCount() - 1; i >= 0; --i) sheet.RemovePage(i);
  return sheet.m_nLastPage;
}

int UIOptWizardCommand(int kind) {
  if (!lastPage) lastPage = std::make_unique<std::array<int, kKinds>>();
  // Any kind other than 1 is treated as shape, so index 2 of lastPage is never written here.
  const int k = kind == 1 ? 1 : 0;
  OptModel* model = UIPickOptModel(k, 0);
  AnlControl* control = AnlControl::GetCurrent();
  // The remembered page falls back to the introduction unless the picked model is the current
  // optimisation model.
  if (!model || !control || control->CurrentOptModel() != model) (*lastPage)[k] = 0;
  (*lastPage)[k] = UIOptRunWizard((*lastPage)[k], k);
  return 0;
}

void UIOptReopenWizard(int startPage, int kind) {
  if (!lastPage) lastPage = std::make_unique<std::array<int, kKinds>>();
  const int k = kind == 1 ? 1 : 0;
  (*lastPage)[k] = UIOptRunWizard(startPage, k);
}

// Answers 0 before any wizard has run or for a kind outside 0 to 2.
int UIOptWizardLastPage(int kind) { return lastPage && kind >= 0 && kind < kKinds ? (*lastPage)[kind] : 0; }

void UIOptResetWizardState() {
  UIOptResetWizardConstraintState();
  lastPage.reset();
  variablePage = 3;
  constraintPage = 5;
  // With no maker, polling uses the page's own SetTimer again.
  timerMaker = nullptr;
}

int UIOptWizardVariablePage() { return variablePage; }
int UIOptWizardConstraintPage() { return constraintPage; }
void UIOptWizardSetTimerMaker(UIOptWizardTimerMaker maker) { timerMaker = std::move(maker); }

int UIOptWizardObjective() {
  OptModel* model = StepModel();
  if (!model) return 0;
  const int result = UIOptObjectiveSheet(model->Objective(), 1, 1);
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->RebuildExplorer();
  return result;
}

int UIOptWizardVariable() { return UIOptDefineVariable(variablePage, 1); }

int UIOptWizardSubmit() {
  OptModel* model = StepModel();
  if (!model) return 0;
  CadInterface* cad = CadInterface::GetCurrent();
  int result = 0;
  if (UIGetOptWizardKind() == 0) {
    // Only a shape submission runs inside the part update scope; the explorer is rebuilt for
    // either kind.
    UIOptPartUpdateScope writing(cad, true);
    result = UIOptSubmitShape(model, 1);
  } else {
    result = UIOptSubmitConcept(model, 1);
  }
  if (cad) cad->RebuildExplorer();
  return result;
}
