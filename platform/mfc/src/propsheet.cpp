/*
 * Runs a tabbed property sheet or a wizard over a list of CPropertyPage objects that the caller
 * owns. The sheet builds its window, tab strip and right-aligned button bar once, from the pages'
 * templates. It creates each page's window only when that page is first activated, and it talks to
 * pages by sending WM_NOTIFY codes that CPropertyPage::OnNotify turns into virtual calls. Pages
 * and sheet point at each other through sheet_ and pages_, and each side's destructor unlinks
 * itself from the other. Any page callback may end or destroy the sheet, so each step that
 * notifies a page checks ended() before going on.
 */
#include "mfc/propsheet.h"

#include <algorithm>

#include "mfc/log.h"
#include "mfc/resources.h"
#include "mfc/winapi.h"
#include "window_internal.h"

using namespace mfc::detail;

namespace {

// Height in pixels kept under the page area for the button row; the buttons sit 8 pixels below its
// top and are 22 pixels tall.
constexpr int kButtonBar = 40;
// Space around the tab strip or wizard page, and between the bar's rightmost button and the
// sheet's right edge.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonGap = 6;

// A command id and its label. The two tables list the bar's buttons left to right, and barButtons
// walks them from the right.
struct SheetButton {
  int id;
  const char* text;
};

const SheetButton kTabbedButtons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {ID_APPLY_NOW, "&Apply"}, {IDHELP, "Help"}};
const SheetButton kWizardButtons[] = {
    {ID_WIZBACK, "< &Back"}, {ID_WIZNEXT, "&Next >"}, {ID_WIZFINISH, "Finish"}, {IDCANCEL, "Cancel"}, {IDHELP, "Help"}};

// A button of the bar and its left edge, counted from the bar's right end (the sheet's right edge
// less the margin).
struct PlacedButton {
  SheetButton button;
  bool visible;
  int fromRight;
};

// The bar right-aligned: a hidden Help leaves its place to the buttons before it and lies under
// the last of them; Finish takes Next's place, which follows Back without a gap.
std::vector<PlacedButton> barButtons(bool wizard, bool hasHelp, bool noApply) {
  std::vector<PlacedButton> bar;
  int width = 0;  // of the places taken so far, right to left
  // place widens the running width by a gap and one button, unless the button shares the previous
  // place. The first place takes no gap, and max() puts a shared first place (a hidden Help) in
  // the rightmost slot. Wizard without Help: Help 75, Cancel 75, Finish 75+6+75=156, Next 156,
  // Back 156+0+75=231.
  auto place = [&](const SheetButton& b, bool visible, bool sharesPlace, int gap) {
    if (!sharesPlace) width += (width > 0 ? gap : 0) + kButtonWidth;
    bar.push_back({b, visible, std::max(width, kButtonWidth)});
  };
  if (wizard) {
    for (int i = 4; i >= 0; --i) {
      const SheetButton& b = kWizardButtons[i];
      const bool shares = (b.id == IDHELP && !hasHelp) || b.id == ID_WIZNEXT;
      place(b, b.id != ID_WIZFINISH && (b.id != IDHELP || hasHelp), shares, b.id == ID_WIZBACK ? 0 : kButtonGap);
    }
    return bar;
  }
  // Tabbed, without Help and with Apply: Help 75 (hidden, under Apply), Apply 75, Cancel 156, OK
  // 237. With Help, each of the others moves one place left: Apply 156, Cancel 237, OK 318.
  for (int i = 3; i >= 0; --i) {
    const SheetButton& b = kTabbedButtons[i];
    // With PSH_NOAPPLYNOW no Apply button is created at all.
    if (b.id == ID_APPLY_NOW && noApply) continue;
    place(b, b.id != IDHELP || hasHelp, b.id == IDHELP && !hasHelp, kButtonGap);
  }
  return bar;
}

// Entries are placed right to left, so the bar's width is the largest fromRight, which belongs to
// the leftmost button.
int barWidth(const std::vector<PlacedButton>& bar) {
  int width = 0;
  for (const PlacedButton& b : bar) width = std::max(width, b.fromRight);
  return width;
}

}  // namespace

// ---- CPropertyPage ----

CPropertyPage::CPropertyPage() = default;

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) { Construct(templateId, captionId); }

// The help id follows the template id. A nonzero caption id takes precedence over the template's
// caption in caption().
void CPropertyPage::Construct(UINT templateId, UINT captionId) {
  m_nIDTemplate = templateId;
  m_nIDHelp = templateId;
  captionId_ = captionId;
}

// A page built from in-memory template bytes (PSP_DLGINDIRECT) goes through useTemplateBytes, and
// on success the template is read from indirectTemplate_; the const_cast lets this const getter do
// that. Bytes that fail give nullptr. Any other page looks its template up by m_nIDTemplate.
const mfc::DialogTemplate* CPropertyPage::pageTemplate() const {
  if ((m_psp.dwFlags & PSP_DLGINDIRECT) && m_psp.pResource) {
    auto* self = const_cast<CPropertyPage*>(this);
    return self->useTemplateBytes(m_psp.pResource) ? indirectTemplate_.get() : nullptr;
  }
  return mfc::findDialogTemplate(m_nIDTemplate);
}

// Tab text, by priority: an explicit PSP_USETITLE title, then the caption string id, then the
// template's caption, else an empty string.
std::string CPropertyPage::caption() const {
  if (m_psp.dwFlags & PSP_USETITLE) return m_psp.pszTitle;
  if (captionId_) return mfc::loadResourceString(AfxGetResourceHandle(), captionId_, nullptr);
  const mfc::DialogTemplate* t = pageTemplate();
  return t ? t->caption : std::string();
}

// Called when a page is first activated. A fresh window resets firstSetActive_ and modified_, and
// is then stretched over the sheet's page area, whatever size its template gave.
bool CPropertyPage::createWindow(CPropertySheet& sheet) {
  if ((m_psp.dwFlags & PSP_DLGINDIRECT) && !pageTemplate()) return false;
  firstSetActive_ = true;
  modified_ = false;
  HWND hwnd = createFromTemplate(sheet.m_hWnd, true);
  if (!hwnd) return false;
  hwnd->rect = sheet.pageArea();
  return true;
}

void CPropertyPage::SetModified(BOOL changed) {
  modified_ = changed;
  if (sheet_) sheet_->pageModified();
}

void CPropertyPage::CancelToClose() {
  if (sheet_ && sheet_->m_hWnd) ::SendMessage(sheet_->m_hWnd, PSM_CANCELTOCLOSE, 0, 0);
}

// The first activation after createWindow skips UpdateData(FALSE); each later one reloads the
// controls from member data. Returning FALSE makes OnNotify answer -1, which activate() takes as a
// refusal, and it moves on to the next page.
BOOL CPropertyPage::OnSetActive() {
  if (firstSetActive_)
    firstSetActive_ = false;
  else
    UpdateData(FALSE);
  return TRUE;
}

// A FALSE from UpdateData answers TRUE to PSN_KILLACTIVE, which killActive() reads as the page
// refusing to let go.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// The default apply runs OnOK. Returning FALSE maps to PSNRET_INVALID_NOCHANGEPAGE, which stops
// applyAll without changing pages.
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// Only notifications sent by this page's own sheet are handled here. The BOOL hooks are mapped to
// the answers the sheet expects: 0 means go ahead for PSN_KILLACTIVE, PSN_QUERYCANCEL and
// PSN_WIZFINISH, and -1 refuses PSN_SETACTIVE.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header || !sheet_ || header->hwndFrom != sheet_->m_hWnd) return CDialog::OnNotify(wParam, lParam, result);
  switch (static_cast<int>(header->code)) {
    case PSN_SETACTIVE: *result = OnSetActive() ? 0 : -1; return TRUE;
    case PSN_KILLACTIVE: *result = OnKillActive() ? FALSE : TRUE; return TRUE;
    case PSN_APPLY: *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; return TRUE;
    case PSN_RESET:
      OnReset();
      *result = 0;
      return TRUE;
    case PSN_QUERYCANCEL: *result = OnQueryCancel() ? FALSE : TRUE; return TRUE;
    // Wizard steps pass the hook's value straight through: 0 moves to the neighbour, -1 stays, and
    // any other value is a template id that onWizardStep looks up.
    case PSN_WIZBACK: *result = OnWizardBack(); return TRUE;
    case PSN_WIZNEXT: *result = OnWizardNext(); return TRUE;
    case PSN_WIZFINISH: *result = OnWizardFinish() ? FALSE : TRUE; return TRUE;
    default: return CDialog::OnNotify(wParam, lParam, result);
  }
}

// ---- CPropertySheet ----

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) {
  Construct(captionId, parent, selectPage);
}

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage) {
  Construct(caption, parent, selectPage);
}

// pszCaption is a std::string (showTitle calls c_str on it), so the loaded text is copied in
// before the temporary string dies.
void CPropertySheet::Construct(UINT captionId, CWnd* parent, UINT selectPage) {
  Construct(mfc::loadResourceString(AfxGetResourceHandle(), captionId, nullptr).c_str(), parent, selectPage);
}

void CPropertySheet::Construct(const char* caption, CWnd* parent, UINT selectPage) {
  m_psh.pszCaption = caption ? caption : "";
  m_pParentWnd = parent;
  m_psh.nStartPage = selectPage;
}

// Takes the page out of a sheet that still lists it, so the sheet's list and tabs no longer
// include a destroyed page.
CPropertyPage::~CPropertyPage() {
  if (sheet_) sheet_->forgetPage(this);
}

// Removes a page that is being destroyed, without RemovePage's handover: no neighbour is activated
// and the page window is not touched. active_ moves down by one when an earlier page goes, and
// becomes -1 when the active page goes.
void CPropertySheet::forgetPage(CPropertyPage* page) {
  const int index = GetPageIndex(page);
  if (index < 0) return;
  pages_.erase(pages_.begin() + index);
  if (CTabCtrl* tab = isLive(m_hWnd) ? GetTabControl() : nullptr) tab->DeleteItem(index);
  followTabRows();
  if (active_ > index)
    --active_;
  else if (active_ == index)
    active_ = -1;
}

// Clearing sheet_ keeps the pages' later SetModified, CancelToClose and destructor from calling
// into this sheet. The check leaves alone pages that another sheet has since claimed.
CPropertySheet::~CPropertySheet() {
  for (CPropertyPage* page : pages_)
    if (page->sheet_ == this) page->sheet_ = nullptr;
}

// Before the window exists, a page only joins the list, and createSheetWindow adds all the tabs
// later. On a live sheet the tab is added at once, and the pages' tops follow if the strip gains a
// row.
void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  page->sheet_ = this;
  pages_.push_back(page);
  if (!isLive(m_hWnd)) return;
  addTab(static_cast<int>(pages_.size()) - 1, page);
  followTabRows();
}

void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

// Example: four pages with page 2 active. Page 3 is activated first, making active_ 3; erasing
// page 2 shifts active_ to 2, which is page 3's new index.
void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  CPropertyPage* page = pages_[static_cast<size_t>(index)];
  if (isLive(m_hWnd) && index == active_) {
    // A neighbour takes over before the page goes; the removed page is not asked to let go.
    int next = index + 1 < GetPageCount() ? index + 1 : index - 1;
    // activate walks away from the removed page; if every page in that direction refuses, no page
    // stays active.
    if (next >= 0 && !activate(next, next > index ? 1 : -1)) active_ = -1;
  }
  // The page window goes before the list entry, and sheet_ is cleared last. showActive then shows
  // or hides the remaining page windows to match active_.
  if (page->m_hWnd) page->DestroyWindow();
  pages_.erase(pages_.begin() + index);
  if (CTabCtrl* tab = GetTabControl()) tab->DeleteItem(index);
  if (active_ > index)
    --active_;
  else if (active_ == index)
    active_ = -1;
  page->sheet_ = nullptr;
  showActive();
}

int CPropertySheet::GetPageCount() const { return static_cast<int>(pages_.size()); }

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

// Before the sheet runs, the start page stands in for the active one, unchecked against the page
// count.
int CPropertySheet::GetActiveIndex() const { return isLive(m_hWnd) ? active_ : static_cast<int>(m_psh.nStartPage); }

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

// On a live sheet the current page must agree to leave. The target's direction from the current
// page decides which way activate() looks past pages that refuse. Choosing the active page again
// sends no notifications.
BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  if (!isLive(m_hWnd)) {
    m_psh.nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  if (index == active_) return TRUE;
  if (!killActive()) return FALSE;
  return activate(index, index >= active_ ? 1 : -1) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

CTabCtrl* CPropertySheet::GetTabControl() const {
  return static_cast<CTabCtrl*>(CWnd::FromHandle(::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL)));
}

void CPropertySheet::SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }

// The flags are kept so that OnInitDialog can apply them to a wizard created later. Finish and
// Next share one place on the bar, so either finish flag hides Next and shows Finish, and
// PSWIZB_DISABLEDFINISH shows it disabled.
void CPropertySheet::SetWizardButtons(DWORD flags) {
  wizardButtons_ = flags;
  if (!isLive(m_hWnd) || !IsWizard()) return;
  bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, ID_WIZBACK), (flags & PSWIZB_BACK) ? TRUE : FALSE);
  ::ShowWindow(::GetDlgItem(m_hWnd, ID_WIZNEXT), finish ? SW_HIDE : SW_SHOW);
  ::EnableWindow(::GetDlgItem(m_hWnd, ID_WIZNEXT), (flags & PSWIZB_NEXT) ? TRUE : FALSE);
  ::ShowWindow(::GetDlgItem(m_hWnd, ID_WIZFINISH), finish ? SW_SHOW : SW_HIDE);
  ::EnableWindow(::GetDlgItem(m_hWnd, ID_WIZFINISH), (flags & PSWIZB_FINISH) ? TRUE : FALSE);
}

void CPropertySheet::SetTitle(const char* title, UINT) {
  m_psh.pszCaption = title ? title : "";
  showTitle();
}

// A modeless sheet only hides and marks itself ended; its window stays until DestroyWindow is
// called.
void CPropertySheet::EndDialog(int result) {
  if (!isLive(m_hWnd)) return;
  if (modeless_) {
    endedModeless_ = true;
    ::ShowWindow(m_hWnd, SW_HIDE);
    return;
  }
  EndModalLoop(result);
}

// A sheet without a live window counts as ended, so a page handler that destroys the sheet also
// stops the loops that check this.
bool CPropertySheet::ended() const {
  if (!isLive(m_hWnd)) return true;
  return modeless_ ? endedModeless_ : m_hWnd->modalEnded;
}

// The table is indexed by the PSBTN_ values, in order from Back to Help. Only an existing, enabled
// button is pressed, and it goes through the same WM_COMMAND path as a click.
BOOL CPropertySheet::PressButton(int button) {
  static const int ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
  if (button < 0 || button > PSBTN_HELP || !isLive(m_hWnd)) return FALSE;
  HWND control = ::GetDlgItem(m_hWnd, ids[button]);
  if (!control || !::IsWindowEnabled(control)) return FALSE;
  ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ids[button]), BN_CLICKED),
                reinterpret_cast<LPARAM>(control));
  return TRUE;
}

// The width comes from the widest page template and from the button bar. The height needs the tab
// rows, which depend on that width, so the window is made with zero height and without WS_VISIBLE,
// and is sized once the tabs are in. Pages without a template do not count towards the size.
HWND CPropertySheet::createSheetWindow(HWND owner, DWORD style, bool child) {
  int pageWidth = 0;
  int pageHeight = 0;
  for (CPropertyPage* page : pages_) {
    const mfc::DialogTemplate* t = page->pageTemplate();
    if (!t) continue;
    pageWidth = std::max(pageWidth, dialogUnitsToPixelsX(t->cx));
    pageHeight = std::max(pageHeight, dialogUnitsToPixelsY(t->cy));
  }
  bool hasHelp = (m_psh.dwFlags & PSH_HASHELP) != 0;
  for (CPropertyPage* page : pages_) hasHelp = hasHelp || (page->m_psp.dwFlags & PSP_HASHELP);
  const std::vector<PlacedButton> bar = barButtons(IsWizard(), hasHelp, (m_psh.dwFlags & PSH_NOAPPLYNOW) != 0);
  // Never narrower than its buttons need.
  const int width = std::max(pageWidth, barWidth(bar)) + 2 * kMargin;
  HWND hwnd = createWindow("#32770", m_psh.pszCaption, style & ~WS_VISIBLE, 0, RECT{0, 0, width, 0}, owner, 0, this);
  hwnd->kind = WindowKind::Dialog;
  // Stacked tabs wrap into rows (TCS_MULTILINE) until a sheet turns them off.
  const DWORD tabStyle =
      WS_CHILD | (IsWizard() ? DWORD{0} : DWORD{WS_VISIBLE}) | (stackedTabs_ ? DWORD{TCS_MULTILINE} : 0);
  HWND tabs = createWindow("SysTabControl32", "", tabStyle, 0, RECT{kMargin, kMargin, width - kMargin, kMargin}, hwnd,
                           AFX_IDC_TAB_CONTROL, nullptr);
  // The tabs are inserted before AdjustRect so that the strip knows how many rows it wraps into.
  for (int i = 0; i < GetPageCount(); ++i) addTab(i, pages_[static_cast<size_t>(i)]);
  // The tallest page fits under the tab rows, as many as the sheet's width makes.
  RECT area{kMargin, kMargin, width - kMargin, kMargin + pageHeight};
  // AdjustRect(TRUE) grows the page rectangle to the tab control's full rectangle. The next two
  // lines move it back down so its top sits at the margin, keeping its height: if AdjustRect gives
  // a top of -15 and a bottom of 210, the strip spans 7 to 232.
  if (!IsWizard()) {
    GetTabControl()->AdjustRect(TRUE, &area);
    area.bottom += kMargin - area.top;
    area.top = kMargin;
  }
  tabs->rect = area;
  // A top-level sheet is centred on a 1024 by 768 area; a child sheet sits at its parent's origin.
  const int height = area.bottom + kButtonBar;
  hwnd->rect = child ? RECT{0, 0, width, height}
                     : RECT{(1024 - width) / 2, (768 - height) / 2, (1024 + width) / 2, (768 + height) / 2};
  for (const PlacedButton& b : bar) {
    // A button's left edge is the sheet's right edge, less the margin, less fromRight. In a
    // 300-pixel sheet, OK at fromRight 237 starts at 56.
    const int left = width - kMargin - b.fromRight;
    DWORD buttonStyle = WS_CHILD | WS_TABSTOP | (b.visible ? DWORD{WS_VISIBLE} : DWORD{0}) |
                        (b.button.id == IDOK ? DWORD{BS_DEFPUSHBUTTON} : DWORD{BS_PUSHBUTTON});
    createWindow("Button", b.button.text, buttonStyle, 0,
                 RECT{left, height - kButtonBar + 8, left + kButtonWidth, height - kButtonBar + 30}, hwnd, b.button.id,
                 nullptr);
  }
  // Apply starts disabled on a tabbed sheet; pageModified enables it once a page reports a change.
  if (!IsWizard()) ::EnableWindow(::GetDlgItem(hwnd, ID_APPLY_NOW), FALSE);
  return hwnd;
}

// Where a page shows: under the tab rows (in a wizard, under the margin) down to the button bar.
RECT CPropertySheet::pageArea() const {
  RECT client{};
  GetClientRect(&client);
  RECT area{kMargin, kMargin, client.right - kMargin, client.bottom - kButtonBar};
  CTabCtrl* tabs = IsWizard() ? nullptr : GetTabControl();
  if (!tabs) return area;
  RECT shown = tabs->m_hWnd->rect;  // a child's rectangle is in its parent's client coordinates
  tabs->AdjustRect(FALSE, &shown);
  area.top = shown.top;
  return area;
}

// Tabs come and go while the sheet runs, and a sheet may unstack them: the pages' tops follow the
// tab rows when a tab is added or removed and when a page is activated.
void CPropertySheet::followTabRows() {
  if (!isLive(m_hWnd) || IsWizard()) return;
  const int top = pageArea().top;
  for (CPropertyPage* page : pages_) {
    if (!isLive(page->m_hWnd) || page->m_hWnd->rect.top == top) continue;
    const RECT r = page->m_hWnd->rect;
    // Each page keeps its left, right and bottom edges. Only its top moves, and its height stops
    // at zero.
    page->MoveWindow(r.left, top, r.right - r.left, std::max(0, static_cast<int>(r.bottom) - top));
  }
}

// The selection is reset after each insertion so that it stays on the active page, or on the first
// tab while no page is active.
void CPropertySheet::addTab(int index, CPropertyPage* page) {
  if (CTabCtrl* tab = GetTabControl()) {
    tab->InsertItem(index, page->caption().c_str());
    tab->SetCurSel(active_ >= 0 ? active_ : 0);
  }
}

// The PSHNOTIFY names the sheet as its sender, which is what CPropertyPage::OnNotify checks. A
// missing page, or one without a live window, answers 0, which callers read as consent.
LRESULT CPropertySheet::notifyPage(CPropertyPage* page, int code, LPARAM lParam) {
  if (!page || !isLive(page->m_hWnd)) return 0;
  PSHNOTIFY notify;
  notify.hdr.hwndFrom = m_hWnd;
  notify.hdr.idFrom = 0;
  notify.hdr.code = static_cast<UINT>(code);
  notify.lParam = lParam;
  return ::SendMessage(page->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// Leaving needs a 0 answer from the active page, and the sheet must still be running after its
// handler. With no active page there is nothing to ask.
bool CPropertySheet::killActive() {
  CPropertyPage* page = GetPage(active_);
  if (!page) return true;
  return notifyPage(page, PSN_KILLACTIVE) == 0 && !ended();
}

// Tries index first, then pages further in direction, until one is created and accepts
// PSN_SETACTIVE. Pages whose window cannot be created, or that answer nonzero, are skipped. false
// means no page accepted or the sheet ended. The index is looked up again because handlers may add
// or remove pages.
bool CPropertySheet::activate(int index, int direction) {
  for (int candidate = index; candidate >= 0 && candidate < GetPageCount() && !ended(); candidate += direction) {
    CPropertyPage* page = pages_[static_cast<size_t>(candidate)];
    if (!page->m_hWnd && !page->createWindow(*this)) continue;
    if (ended()) return false;
    if (notifyPage(page, PSN_SETACTIVE) != 0) continue;
    if (ended()) return false;
    active_ = GetPageIndex(page);
    showActive();
    return true;
  }
  return false;
}

// Shows only the active page's window and moves the tab selection to it; in a wizard the title
// follows too. Pages never activated have no window and are skipped.
void CPropertySheet::showActive() {
  if (!isLive(m_hWnd)) return;
  followTabRows();
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = pages_[static_cast<size_t>(i)];
    if (page->m_hWnd) ::ShowWindow(page->m_hWnd, i == active_ ? SW_SHOW : SW_HIDE);
  }
  if (CTabCtrl* tab = GetTabControl(); tab && active_ >= 0) tab->SetCurSel(active_);
  if (IsWizard()) showTitle();
}

void CPropertySheet::showTitle() {
  if (!isLive(m_hWnd)) return;
  // A wizard's title bar reads the active page's own title, or the sheet's caption when it has none.
  const CPropertyPage* page = IsWizard() ? GetPage(active_) : nullptr;
  const bool titled = page && (page->m_psp.dwFlags & PSP_USETITLE);
  ::SetWindowText(m_hWnd, titled ? page->m_psp.pszTitle.c_str() : m_psh.pszCaption.c_str());
}

// Leaving the active page must succeed first. Then each page that has a window gets PSN_APPLY,
// with lParam TRUE when OK was pressed. PSNRET_INVALID moves to the failing page and stops;
// PSNRET_INVALID_NOCHANGEPAGE only stops. When all pages agree, the modified flags are cleared and
// Apply is disabled again.
bool CPropertySheet::applyAll(bool fromOK) {
  if (!killActive()) return false;
  for (size_t i = 0; i < pages_.size(); ++i) {
    CPropertyPage* page = pages_[i];
    if (!page->m_hWnd) continue;
    LRESULT result = notifyPage(page, PSN_APPLY, fromOK ? TRUE : FALSE);
    if (ended()) return false;
    if (result == PSNRET_INVALID) {
      activate(static_cast<int>(i), 1);
      return false;
    }
    if (result == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  for (CPropertyPage* page : pages_) page->modified_ = false;
  pageModified();
  return true;
}

void CPropertySheet::onOK() {
  if (!applyAll(true)) return;
  if (modeless_) {
    DestroyWindow();
    return;
  }
  EndDialog(IDOK);
}

// After an apply the active page is set active again, so its default OnSetActive reloads its
// controls.
void CPropertySheet::onApplyNow() {
  if (!applyAll(false)) return;
  if (CPropertyPage* page = GetPage(active_)) notifyPage(page, PSN_SETACTIVE);
}

// The active page can veto by answering PSN_QUERYCANCEL with a nonzero value. Each created page
// then gets PSN_RESET. The loop walks a copy of the list because a reset handler may add or remove
// pages.
void CPropertySheet::onCancel() {
  CPropertyPage* page = GetPage(active_);
  if (page && notifyPage(page, PSN_QUERYCANCEL) != 0) return;
  if (ended()) return;
  for (CPropertyPage* p : std::vector<CPropertyPage*>(pages_)) {
    if (p->m_hWnd) notifyPage(p, PSN_RESET);
    if (ended()) return;
  }
  if (modeless_) {
    DestroyWindow();
    return;
  }
  EndDialog(IDCANCEL);
}

// Example: with page 1 active, PSN_WIZNEXT answered 0 goes to page 2. An answer equal to page 4's
// template id jumps to page 4. An answer of -1, or an id that no page has, keeps page 1. A target
// page that refuses hands over to the pages beyond it.
void CPropertySheet::onWizardStep(int code) {
  CPropertyPage* page = GetPage(active_);
  if (!page || !killActive()) return;
  LRESULT result = notifyPage(page, code);
  if (ended() || result == -1) return;
  int direction = code == PSN_WIZNEXT ? 1 : -1;
  int target = result == 0 ? active_ + direction : indexOfTemplate(static_cast<UINT>(result));
  if (target < 0 || target >= GetPageCount()) return;
  activate(target, target >= active_ ? 1 : -1);
}

// A nonzero PSN_WIZFINISH answer, which OnWizardFinish gives by returning FALSE, keeps the wizard
// open. Otherwise a modal wizard ends with ID_WIZFINISH.
void CPropertySheet::onFinish() {
  CPropertyPage* page = GetPage(active_);
  if (!page || !killActive()) return;
  if (notifyPage(page, PSN_WIZFINISH) != 0 || ended()) return;
  if (modeless_) {
    DestroyWindow();
    return;
  }
  EndDialog(ID_WIZFINISH);
}

// Apply's state is worked out from the flags of all pages, so one page clearing its flag leaves
// Apply on while another page is still modified.
void CPropertySheet::pageModified() {
  if (!isLive(m_hWnd)) return;
  bool any = std::any_of(pages_.begin(), pages_.end(), [](CPropertyPage* p) { return p->modified_; });
  ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), any ? TRUE : FALSE);
}

// Returns the first page with this template id, or -1 if none has it.
int CPropertySheet::indexOfTemplate(UINT templateId) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (pages_[static_cast<size_t>(i)]->m_nIDTemplate == templateId) return i;
  return -1;
}

// The start page is clamped to the pages there are: a start of 9 with three pages becomes 2. If
// neither the start page nor any page after it accepts, the pages before it are tried backwards.
// Wizard buttons saved before the window existed are applied here.
BOOL CPropertySheet::OnInitDialog() {
  int start = std::clamp(static_cast<int>(m_psh.nStartPage), 0, std::max(0, GetPageCount() - 1));
  if (GetPageCount() > 0 && !activate(start, 1)) activate(start - 1, -1);
  if (IsWizard()) SetWizardButtons(wizardButtons_);
  return TRUE;
}

// Only button clicks are handled here. Help goes to the active page as PSN_HELP, and with no
// active page notifyPage does nothing.
BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CWnd::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case IDOK: onOK(); return TRUE;
    case IDCANCEL: onCancel(); return TRUE;
    case ID_APPLY_NOW: onApplyNow(); return TRUE;
    case ID_WIZBACK: onWizardStep(PSN_WIZBACK); return TRUE;
    case ID_WIZNEXT: onWizardStep(PSN_WIZNEXT); return TRUE;
    case ID_WIZFINISH: onFinish(); return TRUE;
    case IDHELP: notifyPage(GetPage(active_), PSN_HELP); return TRUE;
    default: return CWnd::OnCommand(wParam, lParam);
  }
}

// PSM_CHANGED and PSM_UNCHANGED both work Apply's state out again from the pages' flags. WM_CLOSE
// takes the same path as Cancel, vetoes included.
LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PSM_SETWIZBUTTONS: SetWizardButtons(static_cast<DWORD>(lParam)); return 0;
    case PSM_CHANGED: pageModified(); return 0;
    case PSM_UNCHANGED: pageModified(); return 0;
    // After CancelToClose the OK button reads Close and Cancel is disabled; OK still applies every
    // page.
    case PSM_CANCELTOCLOSE:
      ::SetWindowText(::GetDlgItem(m_hWnd, IDOK), "Close");
      ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
      return 0;
    case PSM_SETCURSEL: return SetActivePage(static_cast<int>(wParam));
    case PSM_PRESSBUTTON: return PressButton(static_cast<int>(wParam));
    case PSM_GETTABCONTROL: return reinterpret_cast<LRESULT>(::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL));
    case PSM_GETCURRENTPAGEHWND:
      return reinterpret_cast<LRESULT>(GetPage(active_) ? GetPage(active_)->m_hWnd : nullptr);
    case PSM_SETTITLE: SetTitle(reinterpret_cast<const char*>(lParam)); return 0;
    case WM_CLOSE: onCancel(); return 0;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
  }
}

namespace {

// Disables the owner for as long as a modal sheet runs. EnableWindow returns nonzero when the
// window was already disabled, so the owner is re-enabled only if this guard disabled it. The
// window that was active before is activated again.
class SheetOwnerGuard {
 public:
  explicit SheetOwnerGuard(HWND owner) : owner_(owner), previousActive_(GetActiveWindow()) {
    if (isLive(owner_)) wasEnabled_ = !::EnableWindow(owner_, FALSE);
  }
  ~SheetOwnerGuard() {
    if (isLive(owner_) && wasEnabled_) ::EnableWindow(owner_, TRUE);
    if (isLive(previousActive_)) ::SetActiveWindow(previousActive_);
  }
  SheetOwnerGuard(const SheetOwnerGuard&) = delete;
  SheetOwnerGuard& operator=(const SheetOwnerGuard&) = delete;

 private:
  HWND owner_;
  HWND previousActive_;
  bool wasEnabled_ = false;
};

// Destroys the sheet window on every return from DoModal, including the early ones.
class SheetWindowGuard {
 public:
  explicit SheetWindowGuard(CWnd& sheet) : sheet_(sheet) {}
  ~SheetWindowGuard() {
    if (isLive(sheet_.m_hWnd)) sheet_.DestroyWindow();
  }
  SheetWindowGuard(const SheetWindowGuard&) = delete;
  SheetWindowGuard& operator=(const SheetWindowGuard&) = delete;

 private:
  CWnd& sheet_;
};

// Climbs from a child window to its top-level ancestor, so the owner that gets disabled is a
// top-level window. A dead handle gives nullptr.
HWND topLevel(HWND hwnd) {
  while (isLive(hwnd) && (hwnd->style & WS_CHILD) && hwnd->parent) hwnd = hwnd->parent;
  return isLive(hwnd) ? hwnd : nullptr;
}

}  // namespace

// Returns -1 when the sheet already has a window, or when it lost its window during OnInitDialog.
// The owner guard is declared first, so on return the sheet window is destroyed before the owner
// is re-enabled and reactivated. If a handler ended the dialog during OnInitDialog, its result is
// returned at once and the window is never shown.
INT_PTR CPropertySheet::DoModal() {
  if (m_hWnd) return -1;
  modeless_ = false;
  HWND owner = topLevel(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
  if (!owner && AfxGetMainWnd()) owner = topLevel(AfxGetMainWnd()->m_hWnd);
  SheetOwnerGuard ownerGuard(owner);
  SheetWindowGuard windowGuard(*this);
  active_ = -1;
  HWND hwnd = createSheetWindow(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU, false);
  hwnd->modalEnded = false;
  OnInitDialog();
  if (!isLive(hwnd)) return -1;
  if (hwnd->modalEnded) return hwnd->modalResult;
  ::ShowWindow(hwnd, SW_SHOW);
  ::SetActiveWindow(hwnd);
  int result = RunModalLoop();
  return result;
}

// A style of -1 selects a visible popup with a caption and a system menu. A WS_CHILD style places
// the sheet at its parent's origin instead of centring it. FALSE means the window already existed
// or was destroyed during OnInitDialog.
BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD) {
  if (m_hWnd) return FALSE;
  if (style == static_cast<DWORD>(-1)) style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  modeless_ = true;
  endedModeless_ = false;
  if (parent) m_pParentWnd = parent;
  bool child = (style & WS_CHILD) != 0;
  active_ = -1;
  HWND hwnd = createSheetWindow(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, style, child);
  OnInitDialog();
  if (!isLive(hwnd)) return FALSE;
  if (style & WS_VISIBLE) ::ShowWindow(hwnd, SW_SHOW);
  return TRUE;
}
