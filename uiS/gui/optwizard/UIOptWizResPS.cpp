/*
 * Runs the results step of the optimisation wizard: it picks the result set to show, then runs a
 * modal sheet whose first page reports how the run ended. For shape runs, the begin page leads to
 * history or sensitivity graph pages, whose shared context the sheet fills first, or to an update
 * page that applies a chosen design cycle. After those, the more page can loop back to the begin
 * page. Concept runs get only the exit page and a VRML page. Every page works through the sheet's
 * m_pResultCase, and the exit page may mark an empty set that is removed only when the wizard
 * finishes on it.
 */
#include "gui/optwizard/UIOptWizResPS.h"

#include <memory>
#include <new>

#include "amg/CaeMsgCall.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptCompletedDlg.h"
#include "gui/dialogs/optimization/UIOptResults.h"
#include "gui/optwizard/UIOptWizard.h"
#include "gui/optwizard/UIOptWizardKind.h"
#include "gui/utils/UIFerSAPI.h"

namespace {

constexpr int kLiveJobs = 1;  // UINewestJob flag
// With no cycles and no sensitivity, this exit code lets the empty set be finished on and removed.
constexpr int kUpdateAndDiscardExit = 4;
constexpr int kPlainMessageExit = 3;  // its message already says how many cycles ran
// The help of each exit code 0..6, shape and Concept (0: none).
constexpr DWORD_PTR kShapeExitHelp[] = {0x8000001C, 0x8000001D, 0x8000001E, 0x8000001F,
                                        0x80000020, 0x80000021, 0x80000022};
// ExitHelpContext indexes these tables by exit code; a zero entry gives no help, so OnInfo does
// nothing for that code.
constexpr DWORD_PTR kConceptExitHelp[] = {0x80000023, 0x80000024, 0, 0x80000025, 0, 0x80000026, 0x80000027};

// Null when there is no current analysis control.
OptModel* CurrentModel() {
  AnlControl* control = AnlControl::GetCurrent();
  return control ? control->CurrentOptModel() : nullptr;
}

// A set is listed only when it exists, is not erased and has a nonzero exit code; the combo, the
// search and HasEndedSet all filter with this.
bool Shown(OptResultCase* set) { return set && !set->IsMarkedAsErased() && set->ExitCode() != 0; }

void SetButtons(CPropertyPage& page, DWORD buttons) {
  if (CPropertySheet* owner = page.sheet()) owner->SetWizardButtons(buttons);
}

void Show(CWnd& page, int id, bool shown) {
  if (CWnd* control = page.GetDlgItem(id)) control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// The objective and one line per design variable at a cycle.
void ShowCycle(CWnd& page, const OptResultCase& set, int cycle) {
  // Sets with no objective show an empty objective line.
  page.SetDlgItemText(IDC_ORW_OBJECTIVE, set.Objective() ? UIOptObjectiveText(set, cycle) : CString());
  auto* list = static_cast<CListBox*>(page.GetDlgItem(IDC_ORW_VARIABLES));
  if (!list) return;
  list->ResetContent();
  for (int i = 0; i < set.NumResultVariable(); ++i) list->AddString(UIOptVariableLine(set, i, cycle));
}

}  // namespace

// The shape result set goes first, then the set's second analysis model from the current control,
// and last the set is taken off its owning model.
void UIOptRemoveEmptyResultSet(OptResultCase* resultCase) {
  if (!resultCase) return;
  UIOptDeleteShapeResultSet(resultCase);
  if (AnlModel* second = resultCase->SecondAnlModel())
    if (AnlControl* control = AnlControl::GetCurrent()) control->DeleteAnlModel(second);
  if (OptModel* owner = resultCase->Owner()) owner->RemoveOptResultCase(resultCase);
}

// ---- the exit-status page -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CResOptExitCodePP, CUIPage)
ON_CBN_SELCHANGE(IDC_ORW_SETS, OnSelectResultSet)
ON_BN_CLICKED(IDC_ORW_INFO, OnInfo)
END_MESSAGE_MAP()

CResOptExitCodePP::CResOptExitCodePP(UINT templateId, COptWizResPS& sheet)
    : CUIPage(templateId, kTemplateHelpBase + templateId), m_nTemplateId(templateId), m_sheet(sheet) {
  // Turns on the Help button for the page.
  m_psp.dwFlags |= PSP_HASHELP;
}

// Sets are listed by name, and OnSelectResultSet finds the chosen set again by matching that name.
void CResOptExitCodePP::FillResultCaseCombo() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ORW_SETS));
  if (!combo) return;
  combo->ResetContent();
  OptModel* model = CurrentModel();
  for (OptResultCase* set = model ? model->FirstOptResultCase(1) : nullptr; set; set = model->NextOptResultCase())
    if (Shown(set)) combo->AddString(set->Name().Text());
}

CResOptExitCodePP::~CResOptExitCodePP() {
  // Frees the icon OnInitDialog loaded.
  if (m_hInfo) ::DestroyIcon(m_hInfo);
}

BOOL CResOptExitCodePP::OnInitDialog() {
  FillResultCaseCombo();
  // The icon is loaded only once, even if the page's window is built again.
  if (auto* info = static_cast<CButton*>(GetDlgItem(IDC_ORW_INFO)); info && !m_hInfo) {
    m_hInfo = ::LoadIcon(AfxFindResourceHandle(IDI_ORW_INFO, RT_GROUP_ICON), IDI_ORW_INFO);
    if (m_hInfo) info->SetIcon(m_hInfo);
  }
  return CPropertyPage::OnInitDialog();
}

BOOL CResOptExitCodePP::OnSetActive() {
  ShowReport();
  return CPropertyPage::OnSetActive();
}

// With cycles and an exit code other than 0 or 3, the message gets the cycle count appended. For
// example, 5 cycles with exit code 1 gives the exit message, the cycles text and "5.". Code 3
// shows the exit message alone. With no cycles, a set that has sensitivity shows the
// sensitivity-only text. Otherwise the no-data text is shown, and for code 4 or a Concept run the
// page offers Finish and marks the set as empty.
void CResOptExitCodePP::ShowReport() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ORW_SETS));
  DWORD buttons = PSWIZB_BACK;
  // Cleared on each report, so a set marked earlier is not removed once another set is chosen.
  m_sheet.m_pEmptySet = nullptr;
  OptResultCase* set = m_sheet.m_pResultCase;
  bool hint = false;
  CString message;
  if (set) {
    if (combo) combo->SelectString(-1, set->Name().Text());
    buttons = PSWIZB_BACK | PSWIZB_NEXT;
    hint = true;
    const int cycles = set->NumCycles();
    if (!IsConcept()) {
      ShowCycle(*this, *set, cycles);
    } else {
      // A Concept run's objective is its compliance: the page shows its volume and that volume's
      // share of the part's, as the completed dialog does.
      CString volume, percent;
      UIOptConceptVolumeTexts(*set, cycles, volume, percent);
      SetDlgItemText(IDC_ORW_VOLUME, volume);
      SetDlgItemText(IDC_ORW_PERCENT, percent);
    }
    const CaeString& exitMessage = set->ExitMessage();
    // Cycle count 0 with exit code 0 falls through to the later branches.
    if (cycles > 0 && set->ExitCode() != 0 && set->ExitCode() != kPlainMessageExit) {
      message.Format("%s %s %d.", exitMessage.Text(), resLoadString(IDS_OPT_NUMBER_OF_CYCLES).Text(), cycles);
    } else if (cycles > 0) {
      message = exitMessage.Text();
    } else if (set->HasSensitivity()) {
      message = resLoadString(IDS_OPT_ONLY_SENSITIVITY).Text();
    } else {
      message = resLoadString(IDS_OPT_NO_RESULT_DATA).Text();
      if (set->ExitCode() == kUpdateAndDiscardExit || IsConcept()) {
        // Replaces the plain text from just before with the exit message followed by it.
        message.Format("%s %s", exitMessage.Text(), resLoadString(IDS_OPT_NO_RESULT_DATA).Text());
        buttons = PSWIZB_BACK | PSWIZB_FINISH;
        // Removed when the wizard finishes on it: Cancel, or another set chosen, keeps it.
        m_sheet.m_pEmptySet = set;
        hint = false;
      }
    }
  } else {
    // With no set, the combo shows nothing, and Back and Finish are offered.
    if (combo) combo->SetCurSel(-1);
    buttons = PSWIZB_BACK | PSWIZB_FINISH;
  }
  SetDlgItemText(IDC_ORW_MESSAGE, message);
  Show(*this, IDC_ORW_HINT, hint);
  SetButtons(*this, buttons);
}

void CResOptExitCodePP::OnSelectResultSet() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ORW_SETS));
  CString chosen;
  // With nothing selected, the name stays empty, nothing matches, and the report falls to its
  // no-set branch.
  if (combo && combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), chosen);
  OptResultCase* found = nullptr;
  OptModel* model = CurrentModel();
  for (OptResultCase* set = model ? model->FirstOptResultCase(1) : nullptr; set && !found;
       set = model->NextOptResultCase())
    if (Shown(set) && chosen == set->Name().Text()) found = set;
  // Only a found set becomes the model's current set; the sheet's set may still become null.
  if (found) model->SetCurrentOptResultCase(found);
  m_sheet.m_pResultCase = found;
  ShowReport();
}

DWORD_PTR CResOptExitCodePP::ExitHelpContext(int kind, int exitCode) {
  // The tables hold exit codes 0 to 6; any other code has no help.
  if (exitCode < 0 || exitCode > 6) return 0;
  return kind == kConceptOptKind ? kConceptExitHelp[exitCode] : kShapeExitHelp[exitCode];
}

void CResOptExitCodePP::OnInfo() {
  OptResultCase* set = m_sheet.m_pResultCase;
  if (!set) return;
  const OptModel* owner = set->Owner();
  // The kind comes from the set's own model type, not from the sheet's kind.
  const int kind = owner && owner->Type() == CaeOptConcept ? kConceptOptKind : 0;
  if (const DWORD_PTR context = ExitHelpContext(kind, set->ExitCode())) UIShowHelp(context, HELP_CONTEXT);
}

LRESULT CResOptExitCodePP::OnWizardBack() {
  // Back on the first page closes the sheet as Cancel; -1 keeps the page in place meanwhile.
  if (CPropertySheet* owner = sheet()) owner->EndDialog(-1);
  return -1;
}

BOOL CResOptExitCodePP::OnWizardFinish() {
  if (OptResultCase* empty = m_sheet.m_pEmptySet) {
    // Both pointers are cleared before removal, so the sheet holds no removed set when
    // UIOptWizardResults checks it.
    m_sheet.m_pEmptySet = nullptr;
    m_sheet.m_pResultCase = nullptr;
    UIOptRemoveEmptyResultSet(empty);
  }
  return CPropertyPage::OnWizardFinish();
}

// ---- the begin page -----------------------------------------------------------------------------

CResOptBeginPP::CResOptBeginPP(COptWizResPS& sheet)
    : CUIPage(IDD_OPT_WIZ_RES_BEGIN, kTemplateHelpBase + IDD_OPT_WIZ_RES_BEGIN), m_sheet(sheet) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CResOptBeginPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Radio(dx, IDC_ORW_HISTORY, m_nChoice);
}

BOOL CResOptBeginPP::OnInitDialog() {
  // A set with no cycles starts on the sensitivity choice.
  if (m_sheet.m_pResultCase && m_sheet.m_pResultCase->NumCycles() <= 0) m_nChoice = kSensitivity;
  return CPropertyPage::OnInitDialog();
}

BOOL CResOptBeginPP::OnSetActive() {
  SetButtons(*this, PSWIZB_BACK | PSWIZB_NEXT);
  const OptResultCase* set = m_sheet.m_pResultCase;
  const bool history = set && set->HasHistory();
  const bool sensitivity = set && set->HasSensitivity();
  const bool cycles = set && set->NumCycles() > 0;
  // Matches ids by position; local trend also needs sensitivity, and update needs at least one
  // cycle.
  const bool enabled[] = {history, sensitivity, sensitivity, cycles};
  const int ids[] = {IDC_ORW_HISTORY, IDC_ORW_SENSITIVITY, IDC_ORW_LOCAL_TREND, IDC_ORW_UPDATE};
  for (int i = 0; i < 4; ++i)
    if (CWnd* button = GetDlgItem(ids[i])) button->EnableWindow(enabled[i]);
  // A history or update choice with no history is moved to sensitivity.
  if (!history && (m_nChoice == kHistory || m_nChoice == kUpdate)) m_nChoice = kSensitivity;
  return CPropertyPage::OnSetActive();
}

LRESULT CResOptBeginPP::OnWizardNext() {
  // Update goes to its own page. Any other choice first hands the set and choice to the graph
  // pages, then jumps to the matching graph page, or stays when there is none.
  if (m_nChoice == kUpdate) return IDD_OPT_WIZ_RES_UPDATE;
  m_sheet.ShareWithGraphs();
  const UINT graph = m_sheet.GraphPageFor(m_nChoice);
  return graph ? static_cast<LRESULT>(graph) : -1;
}

// ---- the update page ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CResOptUpdatePP, CUIPage)
ON_WM_PAINT()
ON_LBN_SELCHANGE(IDC_ORW_CYCLES, OnSelectCycle)
ON_BN_CLICKED(IDC_ORW_UPDATE_MESH, OnUpdateMeshClicked)
END_MESSAGE_MAP()

CResOptUpdatePP::CResOptUpdatePP(COptWizResPS& sheet)
    : CUIPage(IDD_OPT_WIZ_RES_UPDATE, kTemplateHelpBase + IDD_OPT_WIZ_RES_UPDATE), m_sheet(sheet) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CResOptUpdatePP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_LBIndex(dx, IDC_ORW_CYCLES, m_nCycle);
  DDX_Check(dx, IDC_ORW_UPDATE_MESH, m_nUpdateMesh);
}

BOOL CResOptUpdatePP::OnInitDialog() {
  OptResultCase* set = m_sheet.m_pResultCase;
  if (auto* cycles = static_cast<CListBox*>(GetDlgItem(IDC_ORW_CYCLES))) {
    cycles->ResetContent();
    // Index 0 is the initial design, and cycles 1 to N follow. With 3 cycles there are 4 lines,
    // and the last one, index 3, is selected.
    cycles->AddString(resLoadString(IDS_OPT_INITIAL_DESIGN).Text());
    for (int c = 1; set && c <= set->NumCycles(); ++c) {
      CString line;
      line.Format("%s %d", resLoadString(IDS_OPT_DESIGN_CYCLE).Text(), c);
      cycles->AddString(line);
    }
    m_nCycle = cycles->GetCount() - 1;
    cycles->SetCurSel(m_nCycle);
  }
  // A mesh update is possible only when the set has a result analysis model; otherwise the box is
  // unchecked and disabled.
  const bool mesh = set && set->ResultAnlModel();
  if (!mesh) m_nUpdateMesh = 0;
  if (CWnd* box = GetDlgItem(IDC_ORW_UPDATE_MESH)) box->EnableWindow(mesh);
  const BOOL result = CPropertyPage::OnInitDialog();
  // Run after the base init, so the objective and variables show the selected line.
  OnSelectCycle();
  m_picture.Attach(ResourceSetter::ResourceModule(), this, IDC_ORW_PICTURE,
                   m_nUpdateMesh ? IDB_ORW_UPDATE_MESH : IDB_ORW_UPDATE_NO_MESH);
  return result;
}

void CResOptUpdatePP::OnSelectCycle() {
  auto* cycles = static_cast<CListBox*>(GetDlgItem(IDC_ORW_CYCLES));
  // The list index is the cycle number, with 0 for the initial design; no selection disables both
  // controls.
  const int cycle = cycles ? cycles->GetCurSel() : -1;
  for (int id : {IDC_ORW_OBJECTIVE, IDC_ORW_VARIABLES})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(cycle >= 0);
  if (cycle >= 0 && m_sheet.m_pResultCase) ShowCycle(*this, *m_sheet.m_pResultCase, cycle);
}

void CResOptUpdatePP::ShowMeshPicture() {
  auto* box = static_cast<CButton*>(GetDlgItem(IDC_ORW_UPDATE_MESH));
  // Reads the box's live state, since m_nUpdateMesh changes only through data exchange.
  const bool mesh = box && box->GetCheck() == BST_CHECKED;
  m_picture.Reload(ResourceSetter::ResourceModule(), mesh ? IDB_ORW_UPDATE_MESH : IDB_ORW_UPDATE_NO_MESH);
}

void CResOptUpdatePP::OnUpdateMeshClicked() { ShowMeshPicture(); }

BOOL CResOptUpdatePP::OnSetActive() {
  SetButtons(*this, PSWIZB_BACK | PSWIZB_NEXT);
  const BOOL result = CPropertyPage::OnSetActive();
  ShowMeshPicture();
  return result;
}

LRESULT CResOptUpdatePP::OnWizardNext() {
  if (m_nCycle < 0) return -1;
  // A checked mesh box asks about the mesh; otherwise only the variables are applied. Returning 0
  // moves on to the more page.
  UIOptApplyDesignCycle(m_sheet.m_pResultCase, m_nCycle, m_nUpdateMesh ? kOptApplyAskMesh : kOptApplyVariablesOnly);
  return 0;
}

// Back goes straight to the begin page, passing over the graph pages between them.
LRESULT CResOptUpdatePP::OnWizardBack() { return IDD_OPT_WIZ_RES_BEGIN; }

void CResOptUpdatePP::OnPaint() {
  CPaintDC dc(this);
  m_picture.Paint();
}

// ---- the "more" page ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CResOptMorePP, COptMorePP)
ON_BN_CLICKED(IDC_ORW_MORE_YES, OnYesAgain)
END_MESSAGE_MAP()

CResOptMorePP::CResOptMorePP(COptWizResPS& sheet) : COptMorePP(IDD_OPT_WIZ_RES_MORE), m_sheet(sheet) {}

void CResOptMorePP::OnYesAgain() {
  // "Yes" returns to the begin page for another view of the same set.
  if (CPropertySheet* owner = sheet()) owner->SetActivePage(&m_sheet.m_beginPage);
}

LRESULT CResOptMorePP::OnWizardBack() {
  // Goes back to whichever page the begin choice led to.
  return m_sheet.m_beginPage.m_nChoice == CResOptBeginPP::kUpdate ? IDD_OPT_WIZ_RES_UPDATE : IDD_RES_OPT_GRAPH;
}

// ---- the sheet and the step ---------------------------------------------------------------------

COptWizResPS::COptWizResPS(int kind, UINT captionId, CWnd* parent)
    : CGenericPS(captionId, parent, 0),
      m_nKind(kind),
      m_exitPage(kind == kConceptOptKind ? IDD_OPT_WIZ_RES_EXIT_TOPO : IDD_OPT_WIZ_RES_EXIT, *this),
      m_beginPage(*this),
      m_updatePage(*this),
      m_vrmlPage(IDD_VRML_WIZARD_PAGE),
      m_morePage(*this) {
  AddPages(kind);
}

COptWizResPS::~COptWizResPS() {
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

// Concept gets the exit page then VRML. Shape gets exit, begin, the graph pages, update and more,
// and the graph pages are told which pages come before and after them.
void COptWizResPS::AddPages(int kind) {
  AddPage(&m_exitPage);
  if (kind == kConceptOptKind) {
    AddPage(&m_vrmlPage);
  } else {
    AddPage(&m_beginPage);
    m_graphs.context.kind = kind;
    m_graphs.context.beginPage = IDD_OPT_WIZ_RES_BEGIN;
    m_graphs.context.morePage = IDD_OPT_WIZ_RES_MORE;
    m_graphs.AddTo(*this);
    m_nHistoryPage = IDD_RES_OPT_HIST_DATA;
    m_nResponsePage = IDD_RES_OPT_SENS_DATA;
    AddPage(&m_updatePage);
    AddPage(&m_morePage);
  }
  SetWizardMode();
}

UINT COptWizResPS::GraphPageFor(int choice) const {
  // Sensitivity and local trend share the response page; update has no graph page and gives 0.
  if (choice == CResOptBeginPP::kHistory) return m_nHistoryPage;
  if (choice == CResOptBeginPP::kSensitivity || choice == CResOptBeginPP::kLocalTrend) return m_nResponsePage;
  return 0;
}

// Called from the begin page's Next, so the graph pages see the current set and choice.
void COptWizResPS::ShareWithGraphs() {
  m_graphs.context.resultCase = m_pResultCase;
  m_graphs.context.begin = m_beginPage.m_nChoice;
}

namespace {

// The set the step shows: a finished job's results read now, else the model's current set, else
// its first ended one (which becomes current).
OptResultCase* ResultSetToShow(OptModel& model) {
  // A live job with results is read first; if reading gives no set, the model's current set is
  // tried.
  if (AnlJob* job = UINewestJob(kLiveJobs); job && job->HaveResults())
    if (OptResultCase* read = UIShowOptJobResults(job, &model, 0)) return read;
  if (OptResultCase* current = model.CurrentOptResultCase()) return current;
  OptResultCase* found = nullptr;
  for (OptResultCase* set = model.FirstOptResultCase(1); set && !found; set = model.NextOptResultCase())
    if (Shown(set)) found = set;
  // The first ended set, or null when none, becomes current.
  model.SetCurrentOptResultCase(found);
  return found;
}

bool HasEndedSet(OptModel& model) {
  for (OptResultCase* set = model.FirstOptResultCase(1); set; set = model.NextOptResultCase())
    if (Shown(set)) return true;
  return false;
}

}  // namespace

int UIOptWizardResults() {
  OptModel* model = UIPickOptModel(UIGetOptWizardKind(), kPickMayAskAndMakeCurrent);
  if (!model) {
    CadMessageBoxId(IDS_OPT_MODEL_REQUIRED, MB_OK | MB_TASKMODAL);
    return 0;
  }
  OptResultCase* set = ResultSetToShow(*model);
  // With no set to show, the step ends without opening a sheet.
  if (!set) return 0;
  // Titled after the kind of run it shows: the sheet's pages have no titles of their own.
  const int kind = UIGetOptWizardKind();
  COptWizResPS sheet(kind, kind == kConceptOptKind ? IDS_RESULTS_CONCEPT_OPT : IDS_RESULTS_SHAPE_OPT);
  sheet.m_nPositionKey = IDD_OPT_WIZ_RES_BEGIN;  // remembered under the begin page, not the exit page
  sheet.m_pResultCase = set;
  // The Concept VRML page opens the run's second model; the step ends with the model shown before
  // open again.
  UIOptKeepShownModel([&] {
    // The result is ignored; the closing code below looks at the sheet's set instead.
    sheet.DoModal();
    return false;
  });
  // The result is 1 if the sheet still holds a set, a live job exists, or an ended set remains.
  // For example, if the only set was removed as empty and no job is live, the result is 0.
  return sheet.m_pResultCase || UINewestJob(kLiveJobs) || HasEndedSet(*model) ? 1 : 0;
}
