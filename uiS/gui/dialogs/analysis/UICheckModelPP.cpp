/*
 * A property page that runs the model check and shows what it found. RunCheck takes messages and
 * codes from the optimisation model when one is set, else from the simulation model, then marks
 * the page's tab with a not-checked, failed or passed image. OnInitDialog runs the check once and
 * sets m_bAdvance on a pass, so the first OnSetActive refuses and the sheet moves on. The next
 * activation after a check rebuilds the list, and ShowHelp shows the help string that kHelp maps
 * from the chosen item's code. Tab images go into the sheet's list when it has one, else into a
 * list the page owns.
 */
#include "gui/dialogs/analysis/UICheckModelPP.h"

#include <algorithm>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlModel.h"
#include "fea/FeaMessages.h"
#include "fea/OptModel.h"
#include "gui/dialogs/units/UIGenericPS.h"

namespace {

// Pixels of this colour become transparent when the check bitmaps are added to the masked list.
constexpr COLORREF kLightGreyMask = RGB(192, 192, 192);
constexpr int kIconSize = 16;
constexpr int kColumnMargin = 30;
// Messages with this code get list image 0 instead of the default 1.
constexpr std::uint32_t kMsgControlNotApplied = 0xc000101a;

struct HelpEntry {
  std::uint32_t code;
  UINT text;
};

// Searched in order and the first match wins; several codes share one help string.
constexpr HelpEntry kHelp[] = {
    {0xc0000faa, IDS_HELP_NO_MATERIAL},
    {0xc0000fab, IDS_HELP_BAD_MATERIAL},
    {0xc0000fac, IDS_HELP_NO_MESH},
    {0xc0000fb2, IDS_HELP_NO_ELEMENT_PROPS},
    {0xc0000fb3, IDS_HELP_BAD_ELEMENT_PROPS},
    {0xc0000fe6, IDS_CHECK_SELECT_MESSAGE},
    {0xc0001002, IDS_CHECK_SELECT_MESSAGE},
    {0xc0000fe8, IDS_HELP_MESH_STALE_RESULTS},
    {0xc0000fe9, IDS_HELP_MESH_STALE},
    {0xc0001003, IDS_HELP_NO_OBJECTIVE},
    {0xc0001004, IDS_HELP_OBJECTIVE_NO_SET},
    {0xc0001005, IDS_HELP_OBJECTIVE_RESPONSE},
    {0xc0001006, IDS_HELP_OBJECTIVE_MODE},
    {0xc0001007, IDS_HELP_TARGET_VOLUME},
    {0xc0001008, IDS_HELP_TARGET_VOLUME},
    {0xc0001009, IDS_HELP_OBJECTIVE_WRONG},
    {0xc000100a, IDS_HELP_NO_CONSTRAINTS},
    {0xc000100b, IDS_HELP_CONSTRAINT_NO_SET},
    {0xc000100c, IDS_HELP_CONTROL_GEOMETRY},
    {0xc000100d, IDS_HELP_CONSTRAINT_RESPONSE},
    {0xc000100e, IDS_HELP_CONSTRAINT_DATA},
    {0xc000100f, IDS_HELP_CONSTRAINT_DATA},
    {0xc0001010, IDS_HELP_CONSTRAINT_DATA},
    {0xc0001011, IDS_HELP_NO_ACTIVE_CONSTRAINTS},
    {0xc0001012, IDS_HELP_NO_VARIABLES},
    {0xc0001013, IDS_HELP_VARIABLE_BOUNDS},
    {0xc0001014, IDS_HELP_VARIABLE_UNITS},
    {0xc0001015, IDS_HELP_NO_ACTIVE_VARIABLES},
    {0xc0001016, IDS_HELP_NO_RESULT_SETS},
    {0xc0001017, IDS_HELP_RESULT_SET_UNUSED},
    {0xc0001018, IDS_HELP_RESULT_SET_NO_SETS},
    {0xc0001019, IDS_HELP_CONSTRAINT_WRONG},
    {0xc000101a, IDS_HELP_SIMULATION_TYPE},
    {0xc000101b, IDS_HELP_NO_SIMULATION_MODEL},
    {0xc000101c, IDS_HELP_OPT_SHELLS},
    {0xc00010d3, IDS_HELP_MATE_REL_MESH},
};

// The list's item that a key makes current, from item `at` of `count`, `perPage` to a page.
int ItemAfterKey(UINT key, int at, int count, int perPage) {
  // E.g. with at 10, count 50 and perPage 8, Page Up gives 3 and Page Down gives 17; Up at item 0
  // and Down at the last item stay put.
  switch (key) {
    case VK_PRIOR: return std::max(at + 1 - perPage, 0);
    case VK_HOME: return 0;
    case VK_NEXT: return std::min(at + perPage - 1, count - 1);
    case VK_END: return count - 1;
    case VK_UP: return at == 0 ? at : at - 1;
    case VK_DOWN: return at == count - 1 ? at : at + 1;
    default: return at;
  }
}

void AddIcon(CImageList& list, UINT iconId) {
  // The icon is looked up in whichever module of MFC's resource chain holds it; the image list
  // keeps its own copy, so the handle is destroyed at once.
  if (HICON icon = ::LoadIcon(AfxFindResourceHandle(iconId, RT_GROUP_ICON), iconId)) {
    list.Add(icon);
    ::DestroyIcon(icon);
  }
}

void AddBitmap(CImageList& list, UINT bitmapId) {
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(bitmapId)) return;
  // The list copies the bitmap, so the local one is freed straight after.
  list.Add(&bitmap, kLightGreyMask);
  bitmap.DeleteObject();
}

}  // namespace

UINT UICheckHelpString(std::uint32_t code) {
  for (const HelpEntry& entry : kHelp)
    if (entry.code == code) return entry.text;
  return IDS_CHECK_NO_HELP;
}

BEGIN_MESSAGE_MAP(CCheckModelPP, CUIPage)
ON_NOTIFY(NM_CLICK, IDC_CHECK_MESSAGES, OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_CHECK_MESSAGES, OnListNothing)
ON_NOTIFY(NM_RCLICK, IDC_CHECK_MESSAGES, OnListNothing)
ON_NOTIFY(LVN_KEYDOWN, IDC_CHECK_MESSAGES, OnListKeyDown)
END_MESSAGE_MAP()

CCheckModelPP::CCheckModelPP() : CUIPage(kTemplateId, kTemplateHelpBase + kTemplateId) { m_psp.dwFlags |= PSP_HASHELP; }

CCheckModelPP::~CCheckModelPP() {
  // Only lists the page made are deleted; a shared list held in tabImages_ belongs to the sheet.
  if (m_pTabImages && m_pTabImages->GetSafeHandle()) m_pTabImages->DeleteImageList();
  if (m_pListImages && m_pListImages->GetSafeHandle()) m_pListImages->DeleteImageList();
}

int CCheckModelPP::RunCheck(CPropertySheet* sheet) {
  // Both arrays are emptied first, so messages from an earlier run never mix with this one.
  m_messages.RemoveAll();
  m_codes.RemoveAll();
  // Stays -1 when neither model is set, which selects the not-checked tab image.
  int result = -1;
  {
    // The wait cursor lasts only for the check, ending at the close of the block before any images
    // are touched.
    CadWaitCursor wait;
    if (m_pOptModel)
      result = m_pOptModel->CheckModel(m_messages, &m_codes);
    else if (m_pAnlModel)
      result = m_pAnlModel->CheckModel(m_messages, m_codes);
  }
  m_bChecked = TRUE;
  PrepareTabImages(sheet);
  CTabCtrl* tabs = sheet ? sheet->GetTabControl() : nullptr;
  if (tabImages_ && tabs) {
    // The page's images may sit in a list the tab control does not show yet, so that list is
    // installed when the control has none.
    if (!tabs->GetImageList()) tabs->SetImageList(tabImages_);
    const int index = sheet->GetPageIndex(this);
    TCITEM item;
    item.mask = TCIF_IMAGE;
    tabs->GetItem(index, &item);
    item.mask = TCIF_IMAGE;
    // E.g. with m_nFirstImage 4 (the shared list already held 4 images), a failed check (result 0)
    // selects image 5.
    item.iImage = m_nFirstImage + (result == -1 ? kTabNotChecked : result == 0 ? kTabFailed : kTabPassed);
    tabs->SetItem(index, &item);
  }
  return result;
}

void CCheckModelPP::PrepareTabImages(CPropertySheet* sheet) {
  // Runs once per page, so a second RunCheck reuses the images already added instead of appending
  // three more.
  if (tabImages_) return;
  CTabCtrl* tabs = sheet ? sheet->GetTabControl() : nullptr;
  auto* generic = dynamic_cast<CGenericPS*>(sheet);
  // The sheet's list (on its tab control, or not installed yet) is used, never taken over: the
  // sheet destroys it once. Only a sheet without a list gets one of the page's own.
  CImageList* shared = tabs && tabs->GetImageList()       ? tabs->GetImageList()
                       : generic && generic->m_pTabImages ? generic->m_pTabImages.get()
                                                          : nullptr;
  if (shared && shared->GetSafeHandle()) {
    tabImages_ = shared;
    // The three images are appended after the existing ones, so their first index is the count
    // before adding.
    m_nFirstImage = shared->GetImageCount();
  } else {
    m_pTabImages = std::make_unique<CImageList>();
    m_pTabImages->Create(kIconSize, kIconSize, ILC_MASK, 3, 3);
    tabImages_ = m_pTabImages.get();
    m_nFirstImage = 0;
  }
  AddBitmap(*tabImages_, IDB_CHECK_NOT_RUN);
  AddBitmap(*tabImages_, IDB_CHECK_FAILED);
  AddBitmap(*tabImages_, IDB_CHECK_PASSED);
  // Without a tab control the list is kept, and a later RunCheck installs it.
  if (!tabs) return;
  tabs->SetImageList(tabImages_);
  // Only when this page is the sheet's first does it set the sheet's m_nFirstIconTab to 1 and ask
  // the sheet to set all tab images.
  if (generic && sheet->GetPageIndex(this) == 0) {
    generic->m_nFirstIconTab = 1;
    generic->SetAllTabImages(TRUE);
  }
}

int CCheckModelPP::MessageImage(int index) const {
  // Outside the code array, including when a check gave messages but no codes, the default image 1
  // is used.
  if (index < 0 || m_codes.Count() == 0 || index >= m_codes.Count()) return 1;
  const std::uint32_t code = m_codes[index];
  // In the list's icon order, the check-failed summary lines show the info icon,
  // kMsgControlNotApplied the warning icon, and all others the error icon.
  if (code == kFeaMsgSimCheckFailed || code == kFeaMsgOptCheckFailed) return 2;
  if (code == kMsgControlNotApplied) return 0;
  return 1;
}

CaeString CCheckModelPP::HelpText(int index) const {
  // With codes present, an index past them answers empty; with no codes, a lone message gets the
  // new-model help, and index -1 (no current item) answers empty.
  if (index >= 0 && m_codes.Count() > 0)
    return index < m_codes.Count() ? resLoadString(UICheckHelpString(m_codes[index])) : CaeString();
  if (index >= 0 && m_messages.Count() == 1) return resLoadString(IDS_CHECK_NEW_MODEL);
  return CaeString();
}

CListCtrl* CCheckModelPP::List() const { return static_cast<CListCtrl*>(GetDlgItem(IDC_CHECK_MESSAGES)); }

int CCheckModelPP::CurrentItem() const {
  CListCtrl* list = List();
  if (!list) return -1;
  const int selected = list->GetNextItem(-1, LVNI_SELECTED);
  // Falls back to the focused item, which FillList sets to item 0, so help for the first message
  // shows before any click.
  return selected >= 0 ? selected : list->GetNextItem(-1, LVNI_FOCUSED);
}

void CCheckModelPP::ShowHelp(int index) {
  if (CWnd* help = GetDlgItem(IDC_CHECK_HELP)) help->SetWindowText(HelpText(index).Text());
}

BOOL CCheckModelPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_pListImages = std::make_unique<CImageList>();
  m_pListImages->Create(kIconSize, kIconSize, ILC_MASK, 3, 3);
  // This order fixes the indices MessageImage answers: warning 0, error 1, info 2.
  for (UINT icon : {IDI_CHECK_WARNING, IDI_CHECK_ERROR, IDI_CHECK_INFO}) AddIcon(*m_pListImages, icon);
  if (CListCtrl* list = List()) {
    list->SetImageList(m_pListImages.get(), LVSIL_SMALL);
    list->InsertColumn(0, "", LVCFMT_LEFT, LVSCW_AUTOSIZE);
  }
  // The check runs here only when none is recorded yet; a pass sets m_bAdvance so the first
  // activation is skipped.
  if (!m_bChecked && RunCheck(sheet()) == 1) m_bAdvance = TRUE;
  return TRUE;
}

void CCheckModelPP::FillList() {
  CListCtrl* list = List();
  if (!list) return;
  list->DeleteAllItems();
  // Starting at 1 keeps the column at least one pixel wider than the margin.
  int widest = 1;
  auto add = [&](const CaeString& text, int image) {
    list->InsertItem(list->GetItemCount(), text.Text(), image);
    widest = std::max(widest, list->GetStringWidth(text.Text()));
  };
  if (m_messages.Count() > 0) {
    for (int i = 0; i < m_messages.Count(); ++i)
      add(i == 0 ? m_messages[i] : CaeString::Format("%d. %s", i, m_messages[i].Text()), MessageImage(i));
  } else {
    // With no messages, one passed line with image 2 is shown; with neither model set, that line
    // is empty.
    add(m_pOptModel   ? resLoadString(IDS_CHECK_OPT_PASSED)
        : m_pAnlModel ? resLoadString(IDS_CHECK_SIM_PASSED)
                      : CaeString(),
        2);
  }
  list->SetColumnWidth(0, widest + kColumnMargin);
  if (m_messages.Count() > 0) list->SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
}

BOOL CCheckModelPP::OnSetActive() {
  // Refusing the activation makes the sheet go on to the page after this one.
  if (m_bAdvance) {
    m_bAdvance = FALSE;
    return FALSE;
  }
  if (!m_bChecked) return CPropertyPage::OnSetActive();
  // Cleared so that the list is rebuilt once per check rather than on every return to the page.
  m_bChecked = FALSE;
  FillList();
  ShowHelp(CurrentItem());
  return CPropertyPage::OnSetActive();
}

// A click updates the help from the selection; double and right clicks go to OnListNothing, which
// only marks them handled.
void CCheckModelPP::OnListClick(NMHDR*, LRESULT* result) {
  ShowHelp(CurrentItem());
  if (result) *result = 0;
}

void CCheckModelPP::OnListNothing(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
}

void CCheckModelPP::OnListKeyDown(NMHDR* header, LRESULT* result) {
  const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
  CListCtrl* list = List();
  // The help follows the item the key leads to, which ItemAfterKey computes from the current item,
  // the item count and the page size.
  if (list && key) ShowHelp(ItemAfterKey(key->wVKey, CurrentItem(), list->GetItemCount(), list->GetCountPerPage()));
  if (result) *result = 0;
}
