/*
 * Runs a wizard that builds one optimisation graph. A data page is followed by a variables page
 * for sensitivity or local trend, then a scaling page, and finally an output page that shows the
 * graph in a window or writes its text to a file. All five pages share one CResOptGraphPages
 * object: its context says which graph kind the wizard began with, which result set is used and
 * which pages lie before and after. The pages also read one another's fields. The scaling page
 * reads the data choice, and the output page assembles a UIOptGraphRecord from every page and
 * passes it to UIOptBuildGraph. Navigation returns the template id of the next page, or -1 to
 * stay. Nothing is written to the remembered graph records.
 */
#include "gui/dialogs/optimization/UIOptResultGraphsWizard.h"

#include <filesystem>
#include <memory>

#include "amg/CaeGraph.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptResultGraphs.h"
#include "gui/dialogs/optimization/UIOptResultPages.h"
#include "gui/utils/UIPickers.h"
#include "res/ResourceIds.h"

namespace {

// Help contexts used in place of the template-based ones when the same pages serve the local
// trend.
constexpr DWORD kTrendDataHelp = 0x80000013;
constexpr DWORD kTrendVariablesHelp = 0x80000014;
constexpr int kHistory = 0;
constexpr int kLocalTrend = 2;
// Radio index of the file choice on the output page; 0 is the graph window.
constexpr int kFileOutput = 1;

// A page not yet inside a sheet has none, and then nothing happens.
void SetSheetTitle(CPropertyPage& page, UINT title) {
  if (CPropertySheet* sheet = page.sheet()) sheet->SetTitle(resLoadString(title).Text());
}

void SetBackNext(CPropertyPage& page) {
  if (CPropertySheet* sheet = page.sheet()) sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

// Items follow result-set order, so a combo index is the position the graph record expects. A null
// combo does nothing, and a null result set leaves the combo empty.
void FillCombo(CComboBox* combo, OptResultCase* resultCase, bool variables) {
  if (!combo) return;
  combo->ResetContent();
  const int count = !resultCase ? 0 : variables ? resultCase->NumResultVariable() : resultCase->NumResultConstraint();
  for (int i = 0; i < count; ++i)
    combo->AddString((variables ? resultCase->ResultVariable(i) : resultCase->ResultConstraint(i))->Name().Text());
  combo->SetCurSel(0);
}

}  // namespace

// ---- every page -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CResOptGraphPageBase, CUIPage)
ON_WM_PAINT()
END_MESSAGE_MAP()

CResOptGraphPageBase::CResOptGraphPageBase(UINT templateId, CResOptGraphPages& pages)
    : CUIPage(templateId, kTemplateHelpBase + templateId), m_pages(pages), m_nTemplateId(templateId) {
  // Shows the Help button; the help id is the template id offset from the help base.
  m_psp.dwFlags |= PSP_HASHELP;
}

// Calls CPropertyPage's handler directly, passing over CUIPage's.
BOOL CResOptGraphPageBase::OnInitDialog() { return CPropertyPage::OnInitDialog(); }

// Every page offers Back and Next. Where each goes is decided by the page's own handlers.
BOOL CResOptGraphPageBase::OnSetActive() {
  SetBackNext(*this);
  return CPropertyPage::OnSetActive();
}

// The first call attaches the bitmap to the picture control; later calls only reload it.
void CResOptGraphPageBase::ShowPicture(UINT bitmap) {
  m_nPicture = bitmap;
  if (m_picture.HasBitmap())
    m_picture.Reload(ResourceSetter::ResourceModule(), bitmap);
  else
    m_picture.Attach(ResourceSetter::ResourceModule(), this, IDC_RES_OPT_PICTURE, bitmap);
}

void CResOptGraphPageBase::EnableControl(int id, bool on) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

LRESULT CResOptGraphPageBase::Refuse() {
  CadMessageBoxId(IDS_OPT_INSUFFICIENT_GRAPH_INPUT, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  return -1;
}

// Returns true once for each change of the context's result set and remembers the set, so the
// names are refilled once and ticks are cleared only when the set really changed.
bool CResOptGraphPageBase::TakeNewSet() {
  if (m_pFilledFrom == m_pages.context.resultCase) return false;
  m_pFilledFrom = m_pages.context.resultCase;
  return true;
}

bool CResOptGraphPageBase::LocalTrend() const { return m_pages.context.begin == kLocalTrend; }

void CResOptGraphPageBase::OnPaint() {
  // The paint DC validates the update region, and the picture draws itself afterwards.
  CPaintDC dc(this);
  m_picture.Paint();
}

// ---- history data ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CResOptHistDataPP, CResOptGraphPageBase)
ON_BN_CLICKED(IDC_RES_OPT_HIST_OBJECTIVE, OnObjective)
ON_BN_CLICKED(IDC_RES_OPT_HIST_VARIABLES, OnVariables)
ON_BN_CLICKED(IDC_RES_OPT_HIST_CONSTRAINTS, OnConstraints)
ON_BN_CLICKED(IDC_OPT_GRAPH_MAX_CONSTRAINT, OnMaxConstraint)
END_MESSAGE_MAP()

CResOptHistDataPP::CResOptHistDataPP(CResOptGraphPages& pages) : CResOptGraphPageBase(IDD_RES_OPT_HIST_DATA, pages) {}

void CResOptHistDataPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // The radios count from the objective button: 0 objective, 1 design variables, 2 design
  // constraints, 3 maximum constraint.
  DDX_Radio(dx, IDC_RES_OPT_HIST_OBJECTIVE, m_nData);
}

BOOL CResOptHistDataPP::OnInitDialog() {
  CResOptGraphPageBase::OnInitDialog();
  ShowPicture(IDB_RES_OPT_HIST_CONSTRAINTS);
  m_list.SubclassDlgItem(IDC_RES_OPT_HIST_LIST, this);
  // Recording the set here keeps the first OnSetActive from refilling the list that SelectData has
  // just filled.
  TakeNewSet();
  SelectData(m_nData);
  return TRUE;
}

BOOL CResOptHistDataPP::OnSetActive() {
  // Another set chosen on an earlier page: its own names, nothing ticked.
  if (TakeNewSet()) SelectData(m_nData);
  // The base page always sets Back and Next, after any refill.
  return CResOptGraphPageBase::OnSetActive();
}

void CResOptHistDataPP::SelectData(int choice) {
  static constexpr UINT kPictures[] = {IDB_RES_OPT_HIST_OBJECTIVE, IDB_RES_OPT_HIST_VARIABLES,
                                       IDB_RES_OPT_HIST_CONSTRAINTS, IDB_RES_OPT_HIST_MAX_CONSTRAINT};
  // An out-of-range choice changes nothing, not even the picture.
  if (choice < 0 || choice > 3) return;
  m_nData = choice;
  ShowPicture(kPictures[choice]);
  const bool listed = choice == 1 || choice == 2;
  // Only variables (1) and constraints (2) list names; other data empties the list by passing no
  // result set. The list is then disabled because nothing was listed.
  const int count = UIOptFillResultNames(m_list, listed ? m_pages.context.resultCase : nullptr, choice == 1);
  m_list.EnableWindow(count > 0 ? TRUE : FALSE);
}

LRESULT CResOptHistDataPP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  // List data needs at least one ticked line. The ticked positions are kept for the output page.
  if ((m_nData == 1 || m_nData == 2) && !UIOptAnyTicked(m_list)) return Refuse();
  m_ticked = UIOptTickedPositions(m_list);
  // History skips the sensitivity pages and goes straight to scaling.
  return IDD_RES_OPT_HIST_SCALE;
}

// Back leaves the wizard's pages for the page the context began from.
LRESULT CResOptHistDataPP::OnWizardBack() { return m_pages.context.beginPage; }

// ---- sensitivity or local trend data --------------------------------------------------------

BEGIN_MESSAGE_MAP(CResOptSensData1PP, CResOptGraphPageBase)
ON_BN_CLICKED(IDC_RES_OPT_SENS_OBJECTIVE, OnObjective)
ON_BN_CLICKED(IDC_RES_OPT_SENS_SINGLE, OnOneConstraint)
ON_BN_CLICKED(IDC_RES_OPT_SENS_SEVERAL, OnSeveralConstraints)
END_MESSAGE_MAP()

CResOptSensData1PP::CResOptSensData1PP(CResOptGraphPages& pages) : CResOptGraphPageBase(IDD_RES_OPT_SENS_DATA, pages) {}

void CResOptSensData1PP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Radio(dx, IDC_RES_OPT_SENS_OBJECTIVE, m_nChoice);
  // The radio gives 0 objective, 1 one constraint, 2 several constraints; the combo index is the
  // single constraint's position.
  DDX_CBIndex(dx, IDC_RES_OPT_SENS_CONSTRAINT, m_nConstraint);
}

BOOL CResOptSensData1PP::OnInitDialog() {
  CResOptGraphPageBase::OnInitDialog();
  ShowPicture(IDB_RES_OPT_SENS_OBJECTIVE);
  m_list.SubclassDlgItem(IDC_RES_OPT_SENS_CONSTRAINTS, this);
  // The choice is applied before the names are filled.
  SelectChoice(m_nChoice);
  TakeNewSet();
  FillNames();
  return TRUE;
}

void CResOptSensData1PP::FillNames() {
  UIOptFillResultNames(m_list, m_pages.context.resultCase, false);
  FillCombo(static_cast<CComboBox*>(GetDlgItem(IDC_RES_OPT_SENS_CONSTRAINT)), m_pages.context.resultCase, false);
  // Refilling selects the first constraint, so the stored index is reset to match.
  m_nConstraint = 0;
}

void CResOptSensData1PP::SelectChoice(int choice) {
  static constexpr UINT kPictures[] = {IDB_RES_OPT_SENS_OBJECTIVE, IDB_RES_OPT_SENS_CONSTRAINT,
                                       IDB_RES_OPT_SENS_CONSTRAINTS};
  if (choice < 0 || choice > 2) return;
  m_nChoice = choice;
  ShowPicture(kPictures[choice]);
  // The combo is used only for one constraint, and the tick list only for several.
  EnableControl(IDC_RES_OPT_SENS_CONSTRAINT, choice == 1);
  EnableControl(IDC_RES_OPT_SENS_CONSTRAINTS, choice == UIOptGraphChoice::kSeveralConstraints);
}

BOOL CResOptSensData1PP::OnSetActive() {
  if (TakeNewSet()) FillNames();
  // One page serves both sensitivity and local trend, so its title and prompt follow the kind the
  // wizard began with.
  const bool trend = LocalTrend();
  SetSheetTitle(*this, trend ? IDS_RES_OPT_TREND_DATA_TITLE : IDS_RES_OPT_SENS_DATA_TITLE);
  SetDlgItemText(IDC_RES_OPT_PROMPT,
                 resLoadString(trend ? IDS_RES_OPT_TREND_DATA_PROMPT : IDS_RES_OPT_SENS_DATA_PROMPT).Text());
  return CResOptGraphPageBase::OnSetActive();
}

LRESULT CResOptSensData1PP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  // Several constraints need at least one ticked constraint.
  if (m_nChoice == UIOptGraphChoice::kSeveralConstraints && !UIOptAnyTicked(m_list)) return Refuse();
  m_ticked = UIOptTickedPositions(m_list);
  return IDD_RES_OPT_SENS_VARIABLES;
}

LRESULT CResOptSensData1PP::OnWizardBack() { return m_pages.context.beginPage; }

DWORD CResOptSensData1PP::HelpContext() const {
  return LocalTrend() ? kTrendDataHelp : CResOptGraphPageBase::HelpContext();
}

// ---- sensitivity or local trend variables ---------------------------------------------------

BEGIN_MESSAGE_MAP(CResOptSensData2PP, CResOptGraphPageBase)
END_MESSAGE_MAP()

CResOptSensData2PP::CResOptSensData2PP(CResOptGraphPages& pages)
    : CResOptGraphPageBase(IDD_RES_OPT_SENS_VARIABLES, pages) {}

void CResOptSensData2PP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBIndex(dx, IDC_RES_OPT_SENS_VARIABLE, m_nVariable);
}

BOOL CResOptSensData2PP::OnInitDialog() {
  CResOptGraphPageBase::OnInitDialog();
  ShowPicture(IDB_RES_OPT_SENS_VARIABLES);
  m_list.SubclassDlgItem(IDC_RES_OPT_SENS_VARIABLES, this);
  TakeNewSet();
  FillNames();
  return TRUE;
}

void CResOptSensData2PP::FillNames() {
  UIOptFillResultNames(m_list, m_pages.context.resultCase, true);
  FillCombo(static_cast<CComboBox*>(GetDlgItem(IDC_RES_OPT_SENS_VARIABLE)), m_pages.context.resultCase, true);
  // Matches the combo's first item, which FillCombo selects.
  m_nVariable = 0;
}

BOOL CResOptSensData2PP::OnSetActive() {
  if (TakeNewSet()) FillNames();
  const bool trend = LocalTrend();
  SetSheetTitle(*this, trend ? IDS_RES_OPT_TREND_VARIABLES_TITLE : IDS_RES_OPT_SENS_VARIABLES_TITLE);
  SetDlgItemText(IDC_RES_OPT_PROMPT,
                 resLoadString(trend ? IDS_RES_OPT_TREND_VARIABLES_PROMPT : IDS_RES_OPT_SENS_VARIABLES_PROMPT).Text());
  // Several constraints are graphed against one variable: the combo instead of the list.
  const bool one = m_pages.data.m_nChoice == UIOptGraphChoice::kSeveralConstraints;
  // In every case the combo and the tick list, with their icons, are shown opposite to each other.
  for (int id : {IDC_RES_OPT_SENS_VARIABLE, IDC_RES_OPT_VARIABLE_ICON})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(one ? SW_SHOW : SW_HIDE);
  for (int id : {IDC_RES_OPT_SENS_VARIABLES, IDC_RES_OPT_VARIABLES_ICON})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(one ? SW_HIDE : SW_SHOW);
  // The picture follows the same choice as the controls.
  ShowPicture(one ? IDB_RES_OPT_SENS_VARIABLE : IDB_RES_OPT_SENS_VARIABLES);
  return CResOptGraphPageBase::OnSetActive();
}

LRESULT CResOptSensData2PP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  // For the objective or a single constraint at least one variable must be ticked. Several
  // constraints need only the combo's variable.
  if (m_pages.data.m_nChoice != UIOptGraphChoice::kSeveralConstraints && !UIOptAnyTicked(m_list)) return Refuse();
  m_ticked = UIOptTickedPositions(m_list);
  // Sensitivity and local trend share the history scaling page.
  return IDD_RES_OPT_HIST_SCALE;
}

LRESULT CResOptSensData2PP::OnWizardBack() { return IDD_RES_OPT_SENS_DATA; }

DWORD CResOptSensData2PP::HelpContext() const {
  return LocalTrend() ? kTrendVariablesHelp : CResOptGraphPageBase::HelpContext();
}

// ---- scaling --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CResOptHistScalePP, CResOptGraphPageBase)
ON_BN_CLICKED(IDC_RES_OPT_SCALE_NONE, OnNoScaling)
ON_BN_CLICKED(IDC_RES_OPT_SCALE_SECOND, OnSecond)
ON_BN_CLICKED(IDC_RES_OPT_SCALE_OPTIMUM, OnOptimum)
ON_BN_CLICKED(IDC_RES_OPT_SCALE_VALUE, OnValue)
END_MESSAGE_MAP()

CResOptHistScalePP::CResOptHistScalePP(CResOptGraphPages& pages)
    : CResOptGraphPageBase(IDD_RES_OPT_HIST_SCALE, pages) {}

void CResOptHistScalePP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // Radio index 0 to 3 from the "none" button; the normalization value is read only for the value
  // method's use.
  DDX_Radio(dx, IDC_RES_OPT_SCALE_NONE, m_nScaling);
  DDX_Text(dx, IDC_RES_OPT_SCALE_NORMALIZATION, m_dNormalization);
}

BOOL CResOptHistScalePP::OnInitDialog() {
  CResOptGraphPageBase::OnInitDialog();
  ShowPicture(IDB_RES_OPT_SCALE_NONE);
  return TRUE;
}

void CResOptHistScalePP::SelectScale(int method) {
  static constexpr UINT kPictures[] = {IDB_RES_OPT_SCALE_NONE, IDB_RES_OPT_SCALE_SECOND, IDB_RES_OPT_SCALE_OPTIMUM,
                                       IDB_RES_OPT_SCALE_VALUE};
  // The normalization field is enabled only for the value method.
  if (method < 0 || method > 3) return;
  ShowPicture(kPictures[method]);
  EnableControl(IDC_RES_OPT_SCALE_NORMALIZATION, method == UIOptGraphChoice::kValueScaling);
}

// Runs on every entry because the data may have changed on an earlier page. The chosen method is
// corrected to an offered one, for example history maximum constraint with "none" becomes the
// second method.
BOOL CResOptHistScalePP::OnSetActive() {
  const CResOptGraphContext& context = m_pages.context;
  const bool history = context.begin == kHistory;
  const UIOptScalingChoices choices = history ? UIOptHistoryScaling(m_pages.history.m_nData, m_nScaling)
                                              : UIOptResponseScaling(m_pages.data.m_nChoice, m_nScaling);
  m_nScaling = choices.scaling;
  UIOptShowScalingChoices(*this, choices);
  // Concept history (kind 1) relabels the optimum radio.
  if (history && context.kind == 1)
    SetDlgItemText(IDC_RES_OPT_SCALE_OPTIMUM, resLoadString(IDS_OPT_SCALE_INITIAL).Text());
  SetSheetTitle(*this, history        ? IDS_RES_OPT_HISTORY_SCALE_TITLE
                       : LocalTrend() ? IDS_RES_OPT_TREND_SCALE_TITLE
                                      : IDS_RES_OPT_SENS_SCALE_TITLE);
  // Pushes the corrected method to the radios before the picture and the field follow it.
  UpdateData(FALSE);
  SelectScale(m_nScaling);
  return CResOptGraphPageBase::OnSetActive();
}

// Stays when the normalization field does not validate.
LRESULT CResOptHistScalePP::OnWizardNext() { return UpdateData(TRUE) ? IDD_RES_OPT_GRAPH : -1; }

LRESULT CResOptHistScalePP::OnWizardBack() {
  // Only shape history returns to the history data page; every other case returns to the variables
  // page.
  const bool shapeHistory = m_pages.context.begin == kHistory && m_pages.context.kind == 0;
  return shapeHistory ? IDD_RES_OPT_HIST_DATA : IDD_RES_OPT_SENS_VARIABLES;
}

// ---- the graph or its text ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CResOptGraphPP, CResOptGraphPageBase)
ON_BN_CLICKED(IDC_RES_OPT_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_RES_OPT_GRAPH_CHOICE, OnGraphChoice)
ON_BN_CLICKED(IDC_RES_OPT_FILE_CHOICE, OnFileChoice)
END_MESSAGE_MAP()

CResOptGraphPP::CResOptGraphPP(CResOptGraphPages& pages) : CResOptGraphPageBase(IDD_RES_OPT_GRAPH, pages) {}

void CResOptGraphPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Radio(dx, IDC_RES_OPT_GRAPH_CHOICE, m_nOutput);
  DDX_Text(dx, IDC_RES_OPT_FILE, m_fileName);
}

BOOL CResOptGraphPP::OnInitDialog() {
  CResOptGraphPageBase::OnInitDialog();
  ShowPicture(IDB_RES_OPT_GRAPH_WINDOW);
  return TRUE;
}

BOOL CResOptGraphPP::OnSetActive() {
  // The picture and the file controls follow the output choice kept from the last visit.
  if (m_nOutput == kFileOutput)
    OnFileChoice();
  else
    OnGraphChoice();
  static constexpr UINT kDefaultNames[] = {IDS_OPT_HISTORY_REPORT, IDS_OPT_SENSITIVITY_REPORT,
                                           IDS_OPT_LOCAL_TREND_REPORT};
  const int begin = m_pages.context.begin;
  // The file name is reset on each entry to the default report name of the kind the wizard began
  // with; a kind out of range uses the history name.
  m_fileName = resLoadString(kDefaultNames[begin >= 0 && begin <= kLocalTrend ? begin : kHistory]).Text();
  UpdateData(FALSE);
  return CResOptGraphPageBase::OnSetActive();
}

void CResOptGraphPP::OnGraphChoice() {
  ShowPicture(IDB_RES_OPT_GRAPH_WINDOW);
  EnableControl(IDC_RES_OPT_FILE, false);
  EnableControl(IDC_RES_OPT_BROWSE, false);
  SetDlgItemText(IDC_RES_OPT_HINT, resLoadString(IDS_RES_OPT_GRAPH_HINT).Text());
}

void CResOptGraphPP::OnFileChoice() {
  ShowPicture(IDB_RES_OPT_TEXT_FILE);
  EnableControl(IDC_RES_OPT_FILE, true);
  EnableControl(IDC_RES_OPT_BROWSE, true);
  SetDlgItemText(IDC_RES_OPT_HINT, resLoadString(IDS_RES_OPT_FILE_HINT).Text());
}

void CResOptGraphPP::OnBrowse() {
  // Reads the typed name first, so the save dialog opens on it.
  if (!UpdateData(TRUE)) return;
  CFileDialog dialog(FALSE, resLoadString(IDS_GRAPH_TEXT_EXT).Text(), m_fileName, OFN_HIDEREADONLY,
                     resLoadString(IDS_GRAPH_TEXT_FILTER).Text(), this);
  if (dialog.DoModal() != IDOK) return;
  m_fileName = dialog.GetPathName();
  SetDlgItemText(IDC_RES_OPT_FILE, m_fileName);
}

// Returns the context's following page when the wizard may go on, and -1 to stay. A file choice
// without a name stays after a message. Without a result set, or when the engine has nothing to
// draw, the wizard goes on without a graph.
LRESULT CResOptGraphPP::BuildGraph() {
  if (!UpdateData(TRUE)) return -1;
  const bool saving = m_nOutput == kFileOutput;
  if (saving && m_fileName.IsEmpty()) return Refuse();
  const CResOptGraphContext& context = m_pages.context;
  const LRESULT more = context.morePage;
  if (!context.resultCase) return more;
  UIOptGraphRecord record;
  record.scaling = m_pages.scaling.m_nScaling;
  record.normalization = m_pages.scaling.m_dNormalization;
  if (context.begin == kHistory) {
    record.data = m_pages.history.m_nData;
    // For history, ticks are used only for the variables or constraints data.
    if (record.data == 1 || record.data == 2) record.marks = m_pages.history.m_ticked;
  } else {
    record.data = m_pages.data.m_nChoice;
    record.constraint = m_pages.data.m_nConstraint;
    record.variable = m_pages.variables.m_nVariable;
    // The variables page's ticks are the variable marks, and the data page's ticks are the
    // constraint marks, as UIOptBuildGraph reads them.
    record.marks = m_pages.variables.m_ticked;
    record.constraintMarks = m_pages.data.m_ticked;
  }
  // Any kind out of range builds a history graph.
  const auto page = static_cast<UIOptGraphPage>(context.begin >= 0 && context.begin <= kLocalTrend ? context.begin : 0);
  std::unique_ptr<CaeGraph> graph(UIOptBuildGraph(*context.resultCase, page, record));
  if (!graph) return more;
  // On a failed write the wizard stays; the graph is deleted in either case.
  if (saving) {
    // The engine names a file it cannot write; the page stays for another name.
    if (!graph->Report(std::filesystem::path(static_cast<const char*>(m_fileName)))) return -1;
  } else {
    // Releasing the graph gives it to the window, so it is not deleted here.
    UIShowGraphWindow(graph.release());
  }
  return more;
}

LRESULT CResOptGraphPP::OnWizardBack() { return IDD_RES_OPT_HIST_SCALE; }

// ---- the five pages -------------------------------------------------------------------------

CResOptGraphPages::CResOptGraphPages() : history(*this), data(*this), variables(*this), scaling(*this), graph(*this) {}

void CResOptGraphPages::AddTo(CPropertySheet& sheet) {
  // Pages move by template id, so this order fixes only the order in which the pages are added to
  // the sheet.
  for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&history, &data, &variables, &scaling, &graph})
    sheet.AddPage(page);
}
