/*
 * The "Model" page of the optimisation-model sheet edits a working list of entries and never the
 * drawing. AppendEntry makes each new entry current, and LiveEntries gives the entries that are
 * not removed, in the order FillModelList adds them to the model combo. The handlers change only
 * the current entry and mark it changed. FillModelList rebuilds the controls from the current
 * entry, and UpdateCheckPage hands the check page that entry's model. OnKillActive refuses invalid
 * or duplicate names, then flushes the typed name into the entry.
 */
#include "gui/dialogs/optimization/UIOptModelPP.h"

#include <algorithm>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "gui/dialogs/analysis/UICheckModelPP.h"
#include "gui/dialogs/units/UIGenericPS.h"

namespace {

CString TypeText(int type) {
  return resLoadString(type == CaeOptConcept ? IDS_OPT_KIND_CONCEPT : IDS_OPT_KIND_SHAPE).Text();
}

}  // namespace

BEGIN_MESSAGE_MAP(COptModelPP, CUIPage)
ON_CBN_SELCHANGE(IDC_OPT_MODEL_LIST, OnModelSelChange)
ON_CBN_EDITCHANGE(IDC_OPT_MODEL_LIST, OnModelEditChange)
ON_CBN_KILLFOCUS(IDC_OPT_MODEL_LIST, OnModelKillFocus)
ON_EN_CHANGE(IDC_OPT_MODEL_NAME, OnNameChange)
ON_CBN_SELCHANGE(IDC_OPT_MODEL_TYPE, OnTypeSelChange)
ON_CBN_SELCHANGE(IDC_OPT_MODEL_ANL_MODEL, OnAnlModelSelChange)
ON_BN_CLICKED(IDC_OPT_MODEL_ADD, OnAdd)
ON_BN_CLICKED(IDC_OPT_MODEL_REMOVE, OnRemove)
END_MESSAGE_MAP()

COptModelPP::COptModelPP() : CUIPage(IDD_OPT_MODEL, kTemplateHelpBase + IDD_OPT_MODEL) { m_psp.dwFlags |= PSP_HASHELP; }

COptModelPP::~COptModelPP() = default;

void COptModelPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBIndex(dx, IDC_OPT_MODEL_TYPE, m_nTypeIndex);
  DDX_Text(dx, IDC_OPT_MODEL_NAME, m_strName);
}

// CadNameRefusal returns an empty string for an acceptable name; otherwise it returns the text to
// show the user.
bool COptModelPP::CheckName(const CString& text) {
  // An empty name cannot be filed: it is refused as an invalid one.
  const CString refusal = CadNameRefusal(text, CadNameLimit(), IDS_INVALID_NAME, IDS_OPT_MODEL_NAME_TOO_LONG);
  if (refusal.IsEmpty()) return true;
  CadMessageBoxText(refusal, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  return false;
}

// Appending always moves the current entry to the new one; callers that want another current entry
// reset it afterwards.
OptModelEntry* COptModelPP::AppendEntry(std::unique_ptr<OptModelEntry> entry) {
  m_entries.push_back(std::move(entry));
  m_pCurrent = m_entries.back().get();
  return m_pCurrent;
}

// A combo position in the all-models list is taken as an index into this vector, so its order must
// match FillModelList's.
std::vector<OptModelEntry*> COptModelPP::LiveEntries() const {
  std::vector<OptModelEntry*> live;
  for (const auto& entry : m_entries)
    if (entry->state != OptModelEntry::kRemoved) live.push_back(entry.get());
  return live;
}

BOOL COptModelPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Simulation models are added in m_anlModels order, so a combo index is also an index into that
  // vector. The combo is disabled when there are none.
  if (auto* models = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_MODEL_ANL_MODEL))) {
    for (AnlModel* model : m_anlModels) models->AddString(model->Name().Text());
    models->EnableWindow(!m_anlModels.empty());
  }
  if (auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_MODEL_TYPE))) {
    // Shape is added first and concept second; OnTypeSelChange maps the choice back by its text.
    types->AddString(TypeText(CaeOptShape));
    types->AddString(TypeText(CaeOptConcept));
  }
  FillModelList();
  UpdateCheckPage();
  const bool all = m_nMode == kAllModels;
  // Only the all-models mode shows the model list and allows adding entries. The other modes edit
  // one name in the name box.
  GetDlgItem(IDC_OPT_MODEL_LIST)->ShowWindow(all ? SW_SHOW : SW_HIDE);
  GetDlgItem(IDC_OPT_MODEL_NAME)->ShowWindow(all ? SW_HIDE : SW_SHOW);
  GetDlgItem(IDC_OPT_MODEL_ADD)->EnableWindow(all);
  GetDlgItem(IDC_OPT_MODEL_REMOVE)->EnableWindow(all && m_pCurrent);
  return TRUE;
}

// A type can be chosen only for an entry not yet created. For an existing model the type shows as
// static text.
void COptModelPP::ShowTypeChoice(bool choosable) {
  GetDlgItem(IDC_OPT_MODEL_TYPE)->ShowWindow(choosable ? SW_SHOW : SW_HIDE);
  GetDlgItem(IDC_OPT_MODEL_TYPE_TEXT)->ShowWindow(choosable ? SW_HIDE : SW_SHOW);
}

void COptModelPP::EnableListControls(bool enable) {
  for (int id : {IDC_OPT_MODEL_REMOVE, IDC_OPT_MODEL_TYPE, IDC_OPT_MODEL_TYPE_TEXT, IDC_OPT_MODEL_LIST})
    GetDlgItem(id)->EnableWindow(enable);
}

// Single-model modes have no list, so only the type and link controls are set. In all-models mode
// the list is rebuilt from live entries, and a current entry that is not live is cleared.
void COptModelPP::FillModelList() {
  if (m_nMode != kAllModels) {
    if (!m_pCurrent) return;
    SelectType(m_pCurrent->type);
    SelectAnlModel(m_pCurrent->anlModel);
    ShowTypeChoice(m_pCurrent->model == nullptr);
    return;
  }
  auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_MODEL_LIST));
  list->ResetContent();
  int position = -1;
  for (OptModelEntry* entry : LiveEntries()) {
    const int added = list->AddString(entry->Name().Text());
    if (entry == m_pCurrent) position = added;
  }
  if (m_pCurrent && position >= 0) {
    list->SetCurSel(position);
    list->SetWindowText(m_pCurrent->Name().Text());
    SelectAnlModel(m_pCurrent->anlModel);
    SelectType(m_pCurrent->type);
    ShowTypeChoice(m_pCurrent->model == nullptr);
  } else {
    m_pCurrent = nullptr;
    list->SetWindowText("");
    SelectAnlModel(nullptr);
  }
  // Remove, type and list are usable only while a current entry is shown.
  EnableListControls(list->GetCount() > 0 && m_pCurrent);
}

void COptModelPP::SelectType(int type) {
  const CString text = TypeText(type);
  if (auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_MODEL_TYPE))) {
    types->SelectString(-1, text);
    // The index is kept in step for DoDataExchange.
    m_nTypeIndex = types->GetCurSel();
  }
  SetDlgItemText(IDC_OPT_MODEL_TYPE_TEXT, " " + text);
}

void COptModelPP::SelectAnlModel(AnlModel* model) {
  auto* models = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_MODEL_ANL_MODEL));
  if (!models) return;
  const auto found = std::find(m_anlModels.begin(), m_anlModels.end(), model);
  // A null model, or one not in m_anlModels, clears the selection (-1).
  models->SetCurSel(model && found != m_anlModels.end() ? static_cast<int>(found - m_anlModels.begin()) : -1);
}

void COptModelPP::OnModelSelChange() {
  auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_MODEL_LIST));
  const int position = list->GetCurSel();
  const std::vector<OptModelEntry*> live = LiveEntries();
  // A position outside the live entries, such as -1 for no selection, leaves no current entry.
  m_pCurrent = position >= 0 && position < static_cast<int>(live.size()) ? live[position] : nullptr;
  if (m_pCurrent) {
    SelectType(m_pCurrent->type);
    SelectAnlModel(m_pCurrent->anlModel);
    list->SetWindowText(m_pCurrent->Name().Text());
    ShowTypeChoice(m_pCurrent->model == nullptr);
  } else {
    SelectAnlModel(nullptr);
  }
  GetDlgItem(IDC_OPT_MODEL_REMOVE)->EnableWindow(m_pCurrent != nullptr);
  UpdateCheckPage();
  UpdateTabImage();
}

void COptModelPP::OnModelEditChange() {
  CString text;
  GetDlgItem(IDC_OPT_MODEL_LIST)->GetWindowText(text);
  // An empty text is a name still being typed: it is refused only when the page is left.
  if (!text.IsEmpty() && !CheckName(text)) SetActiveWindow();
}

void COptModelPP::OnModelKillFocus() {
  if (!m_pCurrent) return;
  CString text;
  GetDlgItem(IDC_OPT_MODEL_LIST)->GetWindowText(text);
  if (text == m_pCurrent->Name().Text()) return;
  // The typed text becomes the entry's name; a new entry stays kNew. The list is rebuilt so that
  // the new name appears in it.
  m_pCurrent->Name(CaeString(static_cast<const char*>(text)));
  m_pCurrent->MarkChanged();
  FillModelList();
}

void COptModelPP::OnNameChange() {
  CString text;
  GetDlgItem(IDC_OPT_MODEL_NAME)->GetWindowText(text);
  // Unlike the list, the name box gives no message here. The name is checked with a message on
  // leaving the page.
  if (!CadIsValidName(text)) SetActiveWindow();
}

void COptModelPP::OnTypeSelChange() {
  if (!m_pCurrent) return;
  auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_MODEL_TYPE));
  CString chosen;
  if (types->GetCurSel() >= 0) types->GetLBText(types->GetCurSel(), chosen);
  // Any text other than the concept label, including no selection, maps to shape.
  m_pCurrent->type = chosen == TypeText(CaeOptConcept) ? CaeOptConcept : CaeOptShape;
  m_pCurrent->MarkChanged();
  UpdateTabImage();
}

void COptModelPP::OnAnlModelSelChange() {
  if (!m_pCurrent) return;
  const int position = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_MODEL_ANL_MODEL))->GetCurSel();
  // An out-of-range position leaves the link unchanged.
  if (position < 0 || position >= static_cast<int>(m_anlModels.size())) return;
  m_pCurrent->anlModel = m_anlModels[position];
  m_pCurrent->MarkChanged();
}

void COptModelPP::OnAdd() {
  AnlControl* control = CadCurrentAnlControl();
  // The base name is the analysis control's name, or the default base name when that is empty,
  // followed by the optimisation-model suffix.
  CaeString base = control ? control->Name() : CaeString();
  if (base.IsEmpty()) base = resLoadString(IDS_DEFAULT_BASE_NAME);
  base = base + resLoadString(IDS_DEFAULT_SUFFIX_OPT_MODEL);
  // Removed entries keep their names until the commit, so they count as taken.
  auto taken = [this](const CaeString& name) {
    return std::any_of(m_entries.begin(), m_entries.end(), [&name](const auto& entry) {
      return CString(entry->Name().Text()).CompareNoCase(name.Text()) == 0;
    });
  };
  CaeString candidate = base;
  // Numbers are tried from 1 upward, ignoring case. If the base and base1 are taken, the entry
  // gets base2.
  for (int n = 1; taken(candidate); ++n) candidate = CaeString::Format("%s%d", base.Text(), n);
  auto entry = std::make_unique<OptModelEntry>();
  entry->Name(candidate);
  entry->anlModel = m_pDefaultAnlModel;
  entry->type = m_nDefaultType == CaeOptConcept ? CaeOptConcept : CaeOptShape;
  entry->state = OptModelEntry::kNew;
  AppendEntry(std::move(entry));
  FillModelList();
  UpdateCheckPage();
  UpdateTabImage();
}

void COptModelPP::OnRemove() {
  if (!m_pCurrent) return;
  const auto at =
      std::find_if(m_entries.begin(), m_entries.end(), [this](const auto& entry) { return entry.get() == m_pCurrent; });
  if (at == m_entries.end()) return;
  auto live = [](const auto& entry) { return entry->state != OptModelEntry::kRemoved; };
  OptModelEntry* successor = nullptr;
  // The next live entry after the removed one becomes current; when there is none, the nearest
  // live entry before it does.
  if (auto next = std::find_if(at + 1, m_entries.end(), live); next != m_entries.end()) {
    successor = next->get();
  } else {
    for (auto before = at; before != m_entries.begin();)
      if (live(*--before)) {
        successor = before->get();
        break;
      }
  }
  // A new entry never reached the drawing, so it is dropped. An existing one is marked removed so
  // that the commit deletes its model. Erasing moves only the owning pointers, so the successor's
  // address stays valid.
  if (m_pCurrent->state == OptModelEntry::kNew)
    m_entries.erase(at);
  else
    m_pCurrent->state = OptModelEntry::kRemoved;
  m_pCurrent = successor;
  FillModelList();
  UpdateCheckPage();
}

void COptModelPP::UpdateCheckPage() {
  if (!m_pCheckPage) return;
  // New entries have no model yet, so the check page runs with null for them.
  m_pCheckPage->m_pOptModel = m_pCurrent ? m_pCurrent->model : nullptr;
  if (m_pCheckPage->RunCheck(sheet()) == -1)
    m_pCheckPage->m_messages.Append(resLoadString(IDS_OPT_DEFAULT_OBJECTIVE_NOTE));
}

void COptModelPP::UpdateTabImage() {
  auto* owner = dynamic_cast<CGenericPS*>(sheet());
  // Tab 0 shows icon 1 for concept and icon 0 for shape, matching the order in which the sheet
  // added its icons.
  if (owner && m_pCurrent) owner->SetTabImage(0, m_pCurrent->type == CaeOptConcept ? 1 : 0, TRUE);
}

BOOL COptModelPP::OnSetActive() {
  UpdateTabImage();
  return CPropertyPage::OnSetActive();
}

CString COptModelPP::NameOnLeaving() const {
  // In single-model modes m_strName already holds the box's text, because the base OnKillActive
  // exchanged the data.
  if (m_nMode != kAllModels) return m_strName;
  CString text;
  GetDlgItem(IDC_OPT_MODEL_LIST)->GetWindowText(text);
  return text;
}

// Names are keys of the drawing's model dictionary, which ignores case: a name one model has
// cannot be given to another.
bool COptModelPP::NameIsTaken(const CString& name) const {
  auto same = [&name](const CaeString& other) { return CString(other.Text()).CompareNoCase(name) == 0; };
  // In all-models mode the working list is the authority, covering renames not yet committed. The
  // other modes ask the drawing, skipping the entry's own model.
  if (m_nMode == kAllModels) {
    for (OptModelEntry* entry : LiveEntries())
      if (entry != m_pCurrent && same(entry->Name())) return true;
    return false;
  }
  return UIOptModelNameTaken(name, m_pCurrent ? m_pCurrent->model : nullptr);
}

bool UIOptModelNameTaken(const CString& name, const OptModel* own) {
  AnlControl* control = CadCurrentAnlControl();
  if (!control) return false;
  // Models marked erased and `own` itself never count as clashes.
  for (OptModel* model = control->FirstOptModel(); model; model = control->NextOptModel())
    if (model != own && !model->IsMarkedAsErased() && CString(model->Name().Text()).CompareNoCase(name) == 0)
      return true;
  return false;
}

bool UIOptAcceptModelName(const CString& name, const OptModel* own) {
  // Validity and length are checked first. Only a valid name is then compared against the
  // drawing's other models.
  if (!COptModelPP::CheckName(name)) return false;
  if (!UIOptModelNameTaken(name, own)) return true;
  const CaeString message =
      CaeString::Format(resLoadString(IDS_OPT_MODEL_NAME_TAKEN).Text(), static_cast<const char*>(name));
  CadMessageBoxText(message.Text(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  return false;
}

BOOL COptModelPP::OnKillActive() {
  // Data exchange and validation by the base class must succeed before the name is checked.
  if (!CPropertyPage::OnKillActive()) return FALSE;
  if (!m_pCurrent) return TRUE;
  const CString name = NameOnLeaving();
  // An empty name cannot be filed, so it is refused here rather than at the commit.
  if (!CheckName(name)) {
    SetActiveWindow();
    return FALSE;
  }
  if (NameIsTaken(name)) {
    const CaeString message =
        CaeString::Format(resLoadString(IDS_OPT_MODEL_NAME_TAKEN).Text(), static_cast<const char*>(name));
    CadMessageBoxText(message.Text(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    SetActiveWindow();
    return FALSE;
  }
  // Writes the name typed in the list into the entry before the check page runs again.
  if (m_nMode == kAllModels) OnModelKillFocus();
  UpdateCheckPage();
  return TRUE;
}
