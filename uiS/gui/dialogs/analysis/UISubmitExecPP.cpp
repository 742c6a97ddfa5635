/*
 * The Execution page of the analysis sheet and of the wizard: it chooses whether a deck is written
 * to a file, solved now or solved at a set time, and holds that time and the deck's file name.
 * UISubmitNow reads a replaceable clock (UISetSubmitClock), and both the page's default date and
 * its past-start check go through it, so a test can fix "now". OnInitDialog fills the date fields
 * from that clock and sets the spin ranges, then EnableForMode greys the controls that the current
 * mode does not use. The radio handlers set the mode and the delayed flag together. OnKillActive
 * checks the deck file first, which can keep the page open, and then the start time, which only
 * warns. For its single file type to appear in the combo, UseDeckType must run before
 * OnInitDialog.
 */
#include "gui/dialogs/analysis/UISubmitExecPP.h"

#include <unistd.h>

#include <filesystem>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "gui/dialogs/analysis/UISubmitAnalysis.h"
#include "mfc/controls.h"
#include "mfc/ddx.h"
#include "mfc/services.h"

namespace {

// These bounds are for what is typed; the year spin starts at the current year instead
// (OnInitDialog).
constexpr int kFirstYear = 1997;
constexpr int kLastYear = 2999;

// When null, UISubmitNow falls back to std::time.
UISubmitClock g_clock = nullptr;

// localtime_r is the reentrant POSIX form, so the result is this call's own copy and not a shared
// static buffer.
std::tm LocalNow() {
  const std::time_t now = UISubmitNow();
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// The date edits and their spins and labels are enabled only in delayed mode. The file controls
// are enabled only in manual mode and are never touched on the wizard template.
const int kDateEdits[] = {IDC_EXEC_HOUR, IDC_EXEC_MINUTE, IDC_EXEC_MONTH, IDC_EXEC_DAY, IDC_EXEC_YEAR};
const int kDateOthers[] = {IDC_EXEC_HOUR_SPIN,  IDC_EXEC_HOUR_LABEL,  IDC_EXEC_MINUTE_SPIN, IDC_EXEC_MINUTE_LABEL,
                           IDC_EXEC_MONTH_SPIN, IDC_EXEC_MONTH_LABEL, IDC_EXEC_DAY_SPIN,    IDC_EXEC_DAY_LABEL,
                           IDC_EXEC_YEAR_SPIN,  IDC_EXEC_YEAR_LABEL};
const int kFileControls[] = {IDC_EXEC_FILE_LABEL, IDC_EXEC_FILE, IDC_EXEC_BROWSE, IDC_EXEC_TYPE_LABEL, IDC_EXEC_TYPE};

// A name with a wildcard, such as the initial pattern the field shows, names no file and is
// refused as a deck name.
bool IsPattern(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

void UISetSubmitClock(UISubmitClock clock) { g_clock = clock; }

std::time_t UISubmitNow() { return g_clock ? g_clock() : std::time(nullptr); }

BEGIN_MESSAGE_MAP(CSubmitExecPP, CUIPage)
ON_BN_CLICKED(IDC_EXEC_MANUAL, OnManual)
ON_BN_CLICKED(IDC_EXEC_IMMEDIATE, OnImmediate)
ON_BN_CLICKED(IDC_EXEC_DELAYED, OnDelayed)
ON_BN_CLICKED(IDC_EXEC_BROWSE, OnBrowse)
ON_CBN_SELCHANGE(IDC_EXEC_TYPE, OnSaveAsType)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSubmitExecPP::CSubmitExecPP(UINT templateId)
    : CUIPage(templateId, kTemplateHelpBase + templateId), m_nTemplateId(static_cast<int>(templateId)) {
  m_psp.dwFlags |= PSP_HASHELP;
  m_strFileName = resLoadString(IDS_DECK_INPUT_PATTERN).Text();
}

// Converts the page's 1-based month and four-digit year to std::tm's conventions: month 1 becomes
// 0, and year Y becomes Y − 1900. Seconds are always zero.
std::tm CSubmitExecPP::StartTime() const {
  std::tm start{};
  start.tm_year = m_nYear - 1900;
  start.tm_mon = m_nMonth - 1;
  start.tm_mday = m_nDay;
  start.tm_hour = m_nHour;
  start.tm_min = m_nMinute;
  start.tm_sec = 0;
  start.tm_isdst = -1;  // the platform decides on daylight saving
  return start;
}

// The filter resource has the form "type|pattern|…". The type is the text before the first bar,
// and the pattern is the text between the first and second bars. With no bar at all, the pattern
// becomes "*." plus the extension resource.
void CSubmitExecPP::UseDeckType(UINT filterId, UINT extensionId) {
  ownFilter_ = resLoadString(filterId).Text();
  ownExtension_ = resLoadString(extensionId).Text();
  const std::size_t bar = ownFilter_.find('|');
  ownType_ = ownFilter_.substr(0, bar);
  ownPattern_ = bar == std::string::npos ? "*." + ownExtension_
                                         : ownFilter_.substr(bar + 1, ownFilter_.find('|', bar + 1) - bar - 1);
  m_strFileName = ownPattern_.c_str();
}

void CSubmitExecPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  if (!IsWizardTemplate()) {
    DDX_Text(dx, IDC_EXEC_FILE, m_strFileName);
    // After Browse the field shows the file's name; the page keeps the full path chosen.
    if (dx->m_bSaveAndValidate && !browsedPath_.empty() &&
        std::filesystem::path(browsedPath_).filename().string() == static_cast<const char*>(m_strFileName))
      m_strFileName = browsedPath_.c_str();
    DDX_CBString(dx, IDC_EXEC_TYPE, m_strSaveAsType);
  }
  // The mode and date fields are exchanged on both templates; only the command template has the
  // file name and type controls.
  DDX_Radio(dx, IDC_EXEC_MANUAL, m_nExecMode);
  DDX_Text(dx, IDC_EXEC_YEAR, m_nYear);
  DDV_MinMaxInt(dx, m_nYear, kFirstYear, kLastYear);
  DDX_Text(dx, IDC_EXEC_MONTH, m_nMonth);
  DDV_MinMaxInt(dx, m_nMonth, 1, 12);
  DDX_Text(dx, IDC_EXEC_DAY, m_nDay);
  DDV_MinMaxInt(dx, m_nDay, 1, 31);
  DDX_Text(dx, IDC_EXEC_HOUR, m_nHour);
  DDV_MinMaxInt(dx, m_nHour, 0, 24);
  DDX_Text(dx, IDC_EXEC_MINUTE, m_nMinute);
  DDV_MinMaxInt(dx, m_nMinute, 0, 59);
}

// The date members are set before the base OnInitDialog because its UpdateData(FALSE) is what
// copies them into the edits.
BOOL CSubmitExecPP::OnInitDialog() {
  const std::tm now = LocalNow();
  m_nYear = now.tm_year + 1900;
  m_nMonth = now.tm_mon + 1;
  m_nDay = now.tm_mday;
  m_nHour = now.tm_hour;
  m_nMinute = now.tm_min;
  CPropertyPage::OnInitDialog();
  struct Range {
    int id, low, high;
  };
  // The year spin cannot go below the current year.
  const Range ranges[] = {{IDC_EXEC_YEAR_SPIN, m_nYear, kLastYear},
                          {IDC_EXEC_MONTH_SPIN, 1, 12},
                          {IDC_EXEC_DAY_SPIN, 1, 31},
                          {IDC_EXEC_HOUR_SPIN, 0, 23},
                          {IDC_EXEC_MINUTE_SPIN, 0, 59}};
  for (const Range& r : ranges)
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(r.id))) spin->SetRange32(r.low, r.high);
  if (!IsWizardTemplate())
    if (auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_EXEC_TYPE))) {
      if (!ownFilter_.empty()) {
        types->InsertString(0, ownType_.c_str());
      } else {
        types->InsertString(0, resLoadString(IDS_DECK_INPUT_TYPE).Text());
        types->InsertString(1, resLoadString(IDS_DECK_NEUTRAL_TYPE).Text());
      }
      // With the page's own type there is only entry 0, so this selection relies on m_nDeckFormat
      // being kUIDeckInput.
      types->SetCurSel(m_nDeckFormat);
    }
  // The wizard's template keeps the manual radio only so that the radio group's numbering is the
  // command page's; the template's controls all start visible, so it is hidden here.
  if (IsWizardTemplate())
    if (CWnd* manual = GetDlgItem(IDC_EXEC_MANUAL)) manual->ShowWindow(SW_HIDE);
  EnableForMode();
  if (IsWizardTemplate())
    m_picture.Attach(ResourceSetter::ResourceModule(), this, IDC_EXEC_PICTURE, IDB_SUBMIT_EXEC_WIZARD);
  return TRUE;
}

void CSubmitExecPP::OnPaint() {
  CPaintDC dc(this);
  m_picture.Paint();
}

// In manual mode only the file controls are enabled, and in delayed mode only the date controls;
// immediate mode disables both.
void CSubmitExecPP::EnableForMode() {
  if (!IsWizardTemplate())
    for (int id : kFileControls)
      if (CWnd* control = GetDlgItem(id)) control->EnableWindow(m_nExecMode == kManual);
  for (int id : kDateEdits)
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(m_nExecMode == kDelayed);
  for (int id : kDateOthers)
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(m_nExecMode == kDelayed);
}

void CSubmitExecPP::OnManual() {
  m_nExecMode = kManual;
  m_bDelayed = FALSE;
  EnableForMode();
}

void CSubmitExecPP::OnImmediate() {
  m_nExecMode = kImmediate;
  m_bDelayed = FALSE;
  EnableForMode();
}

void CSubmitExecPP::OnDelayed() {
  m_nExecMode = kDelayed;
  m_bDelayed = TRUE;
  EnableForMode();
}

void CSubmitExecPP::OnSaveAsType() {
  auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_EXEC_TYPE));
  // With its own type, the combo has no neutral entry to turn away.
  if (!types || !ownFilter_.empty()) return;
  // No writer exists for the neutral file (another solver's input): the person hears so while
  // choosing, and the page goes back to the input file rather than refusing to be left later.
  if (types->GetCurSel() == kUIDeckNeutral) {
    CadMessageBoxId(IDS_NEUTRAL_FILE_UNAVAILABLE, MB_OK | MB_ICONEXCLAMATION);
    types->SetCurSel(kUIDeckInput);
  }
  // Clearing browsedPath_ keeps DoDataExchange from restoring a path chosen under the earlier
  // type.
  m_nDeckFormat = kUIDeckInput;
  m_strFileName = resLoadString(IDS_DECK_INPUT_PATTERN).Text();
  browsedPath_.clear();
  if (CWnd* field = GetDlgItem(IDC_EXEC_FILE)) field->SetWindowText(m_strFileName);
}

void CSubmitExecPP::OnBrowse() {
  // The neutral type cannot stay chosen (OnSaveAsType): the input file's type or the page's own.
  std::string extension = resLoadString(IDS_DECK_INPUT_EXTENSION).Text();
  std::string initial = resLoadString(IDS_DECK_INPUT_PATTERN).Text();
  // The filter "type|pattern||" is the file dialog's format: description and pattern pairs, ended
  // by a double bar.
  std::string filter = std::string(resLoadString(IDS_DECK_INPUT_TYPE).Text()) + "|" + initial + "||";
  if (!ownFilter_.empty()) {
    extension = ownExtension_;
    initial = ownPattern_;
    filter = ownFilter_;
  }
  m_strFileName = initial.c_str();
  CFileDialog dialog(FALSE, extension.c_str(), initial.c_str(), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter.c_str());
  if (dialog.DoModal() != IDOK) return;
  browsedPath_ = static_cast<const char*>(dialog.GetPathName());
  confirmedPath_ = browsedPath_;  // the dialog asked before an existing file
  m_strFileName = browsedPath_.c_str();
  // The field shows only the file's name; DoDataExchange puts the full path back when the name is
  // unchanged.
  if (CWnd* field = GetDlgItem(IDC_EXEC_FILE)) field->SetWindowText(dialog.GetFileName());
}

// Checks run in order and the first refusal is the only one shown: wrong format, then a pattern or
// empty name, then a folder that is missing, unwritable or is the name itself. A bare name is
// checked against the working folder ".".
bool CSubmitExecPP::DeckFileAcceptable() {
  if (m_nExecMode != kManual || IsWizardTemplate()) return true;
  const std::string name = static_cast<const char*>(m_strFileName);
  UINT refusal = 0;
  std::error_code error;
  const std::filesystem::path path(name);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (m_nDeckFormat != kUIDeckInput)
    refusal = IDS_NEUTRAL_FILE_UNAVAILABLE;
  else if (name.empty() || IsPattern(name) || path.filename().empty())
    refusal = IDS_DECK_NAME_IS_PATTERN;
  else if (!std::filesystem::is_directory(folder, error) || ::access(folder.c_str(), W_OK) != 0 ||
           std::filesystem::is_directory(path, error))
    refusal = IDS_DECK_FOLDER_UNWRITABLE;
  if (refusal) {
    CadMessageBoxId(refusal, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // confirmedPath_ remembers a name whose replacement was already accepted, either here or by the
  // file dialog, so leaving the page again does not ask a second time.
  if (std::filesystem::exists(path, error) && confirmedPath_ != name) {
    if (CadMessageBoxId(IDS_DECK_REPLACE, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    confirmedPath_ = name;
  }
  return true;
}

// Compares "now" with two instants: the chosen date and time, and the chosen date at the current
// hour and minute. Seconds come from now in both. A time earlier today leaves the second instant
// equal to now, so it is not reported. Only a date before today, at a time already past, prints
// the warning, and the page is still left.
void CSubmitExecPP::CheckStartTime() {
  if (!m_bDelayed) return;
  const std::time_t now = UISubmitNow();
  const std::tm current = LocalNow();
  std::tm t1 = StartTime();
  t1.tm_sec = current.tm_sec;
  std::tm t2 = t1;
  t2.tm_hour = current.tm_hour;
  t2.tm_min = current.tm_min;
  if (std::mktime(&t1) < now && std::mktime(&t2) < now) {
    CadInterface& cad = *CadInterface::GetCurrent();
    cad.PrintMessage(resLoadString(IDS_DELAYED_IN_PAST).Text());
    cad.PrintMessage(resLoadString(IDS_INVALID_INPUT).Text());
  }
}

BOOL CSubmitExecPP::OnSetActive() {
  if (m_bWizardButtons)
    if (CPropertySheet* owner = sheet()) {
      // On the wizard, the last page offers Finish in place of Next.
      const bool last = owner->GetPageIndex(this) == owner->GetPageCount() - 1;
      owner->SetWizardButtons(PSWIZB_BACK | (last ? PSWIZB_FINISH : PSWIZB_NEXT));
    }
  return CPropertyPage::OnSetActive();
}

BOOL CSubmitExecPP::OnKillActive() {
  // The base class runs UpdateData(TRUE) first, so the checks below see the values as typed. A
  // refused deck file keeps the page open.
  if (!CPropertyPage::OnKillActive()) return FALSE;
  if (!DeckFileAcceptable()) return FALSE;
  CheckStartTime();
  if (m_bWizardButtons)
    if (CPropertySheet* owner = sheet()) owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return TRUE;
}

BOOL CSubmitExecPP::OnWizardFinish() {
  CheckStartTime();
  // The start-time warning is printed before this exchange, so it reads the values from the last
  // exchange. A failed validation then stops Finish.
  if (!UpdateData(TRUE)) return FALSE;
  return CPropertyPage::OnWizardFinish();
}
