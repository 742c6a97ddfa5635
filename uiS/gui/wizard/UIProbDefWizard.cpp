/*
 * Runs the first guide step's problem-definition wizard. The model page lists the models of the
 * guide's kind and opens the chosen one on Finish. When the drawing has no length unit yet, Next
 * adds a length page whose Finish sets the unit and then applies the model page. CPDWizPS owns the
 * length page and rebuilds it on each Next; returning to the model page deletes it. CPicturePagePP
 * paints one bitmap per page and repaints when the system palette changes.
 */
#include "gui/wizard/UIProbDefWizard.h"

#include <array>
#include <memory>

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "gui/dialogs/units/UIDrawingUnitDlg.h"
#include "gui/wizard/UIWizPS.h"
#include "gui/wizard/UIWizard.h"
#include "res/ResourceIds.h"

namespace {

// The drawing's length unit has not been chosen yet.
constexpr int kLengthUnitNotChosen = CaeUnitNone;
// The length page offers meter to foot; inch is preselected.
constexpr int kFirstLengthUnit = CaeMeter;
constexpr int kLastLengthUnit = CaeFoot;
// This is a position in the list that OnSetActive fills from kFirstLengthUnit upward, counted from
// 0, not a unit id.
constexpr int kPreselectedLengthPosition = 3;

int DrawingLengthUnit() {
  CadInterface* cad = CadInterface::GetCurrent();
  // Without a current CAD interface the unit counts as not chosen, so the length page will be
  // offered.
  return cad ? cad->GetLengthUnit() : kLengthUnitNotChosen;
}

CaeString LongUnitName(int unit) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  return table ? table->IdToLongString(unit) : CaeString();
}

UINT ModelPicture(int kind) {
  switch (kind) {
    case 1: return IDB_PD_VIBRATION;
    case 2: return IDB_PD_BUCKLING;
    case kGuideKindHeat: return IDB_PD_HEAT;
    // Unlisted kinds, including -1 before initialisation, show the stress picture.
    default: return IDB_PD_STRESS;
  }
}

}  // namespace

void UIOpenStepWizardOverGuide(CPropertySheet& sheet) {
  if (CadInterface* cad = CadInterface::GetCurrent())
    if (CWnd* main = CWnd::FromHandle(cad->GetMainWindow())) main->SetActiveWindow();
  CAnlWizPS* guide = UIGetGuideSheet();
  // The guide counts only when its window exists. Otherwise the sheet is centred without it and
  // nothing is hidden.
  CWnd* over = guide && guide->m_hWnd ? guide : nullptr;
  sheet.CenterWindow(over);
  if (over) over->ShowWindow(SW_HIDE);
}

// ---- pages with a picture ----

BEGIN_MESSAGE_MAP(CPicturePagePP, CWizBasePP)
ON_WM_PAINT()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
END_MESSAGE_MAP()

void CPicturePagePP::AttachPicture(int placeholderId, UINT bitmapId) {
  // The page itself becomes the picture's owner, so Paint draws into this page's window.
  picture_.Attach(ResourceSetter::ResourceModule(), this, placeholderId, bitmapId);
}

void CPicturePagePP::OnPaint() {
  // The CPaintDC only validates the update region; the picture draws through its own DC.
  CPaintDC paint(this);
  picture_.Paint();
}

BOOL CPicturePagePP::OnQueryNewPalette() {
  if (!m_hWnd) return FALSE;
  int realised = 0;
  if (const HDC dc = GetDC(m_hWnd)) {
    // The number of entries realised is returned, so nonzero tells Windows that this window
    // changed the palette.
    realised = static_cast<int>(RealizePalette(dc));
    ReleaseDC(m_hWnd, dc);
  }
  // The message is sent, not posted, so the picture is repainted before this handler returns.
  SendMessage(WM_PAINT);
  return realised;
}

void CPicturePagePP::OnPaletteChanged(CWnd* changedBy) {
  // The page's own realisation produces this message too. Answering it would realise the palette
  // again, without end.
  if (changedBy == this) return;
  OnQueryNewPalette();
}

// ---- the model page ----

CPD_AnalTypePP::CPD_AnalTypePP() : CPicturePagePP(IDD_PD_MODEL_NAME, kTemplateHelpBase + IDD_PD_MODEL_NAME) {
  m_psp.dwFlags |= PSP_HASHELP;
}

CPDWizPS* CPD_AnalTypePP::Sheet() const { return dynamic_cast<CPDWizPS*>(sheet()); }

void CPD_AnalTypePP::FillModelNames() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PD_MODEL_NAME));
  if (!combo) return;
  combo->ResetContent();
  CString initial;
  if (AnlControl* control = AnlControl::GetCurrent()) {
    for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel()) {
      // Erased models and models of other kinds are skipped, so the list holds only models the
      // wizard can open for this guide kind.
      if (model->IsMarkedAsErased() || static_cast<int>(model->Type()) != kind) continue;
      combo->AddString(model->Name().Text());
      if (initial.IsEmpty()) initial = model->Name().Text();
    }
    AnlModel* current = control->CurrentAnlModel();
    // The current model wins over the first listed one, but only when it has the guide's kind.
    if (current && static_cast<int>(current->Type()) == kind) initial = current->Name().Text();
  }
  // With no suitable model, a new unique name is offered. It is not in the list, so
  // FindStringExact returns -1 and no entry is selected.
  if (initial.IsEmpty()) initial = CadUniqueModelName();
  // The whole name, case ignored: "Beam" must not select "Beam2".
  combo->SetCurSel(combo->FindStringExact(-1, initial));
  name = initial;
}

BOOL CPD_AnalTypePP::OnInitDialog() {
  // kind is read first, because FillModelNames filters by it and ModelPicture chooses the picture
  // by it.
  kind = UIGetWizardKind();
  FillModelNames();
  CWizBasePP::OnInitDialog();
  AttachPicture(IDC_PD_MODEL_PICTURE, ModelPicture(kind));
  return TRUE;
}

BOOL CPD_AnalTypePP::OnSetActive() {
  if (CPDWizPS* sheet = Sheet()) {
    // Coming back to this page drops the length page, so the next Next adds a fresh one.
    sheet->RemoveExtraPage();
    // Finish appears only when the drawing already has a length unit; otherwise Next leads to the
    // length page.
    sheet->SetWizardButtons(PSWIZB_BACK | (DrawingLengthUnit() == kLengthUnitNotChosen ? PSWIZB_NEXT : PSWIZB_FINISH));
  }
  return CWizBasePP::OnSetActive();
}

void CPD_AnalTypePP::DoDataExchange(CDataExchange* dx) {
  CWizBasePP::DoDataExchange(dx);
  DDX_CBStringExact(dx, IDC_PD_MODEL_NAME, name);
  // On save, a refused name fails the exchange, so the page stays and focus returns to the combo
  // box.
  if (dx->m_bSaveAndValidate && !CadAcceptTypedName(this, IDC_PD_MODEL_NAME, name, IDS_MODEL_NAME_REQUIRED,
                                                    IDS_MODEL_NAME_TOO_LONG, kCadModelNameReserve))
    dx->Fail();
}

bool CPD_AnalTypePP::Validate() {
  // Leaving the page has exchanged and checked the name already (CadAcceptTypedName); a second
  // check would say the same refusal twice.
  acceptedName = name;
  return true;
}

void CPD_AnalTypePP::Apply() {
  // The controls are copied into name, but the model is opened under acceptedName, which Validate
  // set.
  UpdateData(TRUE);
  // While kind is -1 (before OnInitDialog), Apply opens nothing.
  if (kind == -1) return;
  CadOpenModel(acceptedName, static_cast<AnlType>(kind));
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->FlushGraphics();
}

LRESULT CPD_AnalTypePP::OnWizardNext() {
  if (!Validate()) return -1;
  CPDWizPS* sheet = Sheet();
  if (!sheet) return -1;
  // Returning 0 moves the sheet on, and the page it moves to is the one just added.
  sheet->AddLengthPage();
  return 0;
}

LRESULT CPD_AnalTypePP::OnWizardBack() {
  if (CPDWizPS* sheet = Sheet()) {
    sheet->finished = FALSE;
    endedByBack_ = TRUE;
    // Back on the first page leaves the whole wizard. finished stays FALSE, and endedByBack_ is
    // checked in OnNotify.
    sheet->EndDialog(-1);
  }
  return -1;
}

BOOL CPD_AnalTypePP::OnWizardFinish() {
  if (!Validate()) return FALSE;
  Apply();
  if (CPDWizPS* sheet = Sheet()) sheet->finished = TRUE;
  // finished is set before the base finish runs, so the caller can tell Finish apart from Back.
  return CWizBasePP::OnWizardFinish();
}

BOOL CPD_AnalTypePP::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Once Back has ended the sheet, a following PSN_WIZFINISH is answered with 1 here. The base
  // handler is skipped, so OnWizardFinish and Apply do not run.
  if (header && header->code == static_cast<UINT>(PSN_WIZFINISH) && endedByBack_) {
    *result = 1;
    return TRUE;
  }
  return CWizBasePP::OnNotify(wParam, lParam, result);
}

// ---- the length page ----

CPD_UnitsPP::CPD_UnitsPP() : CPicturePagePP(IDD_PD_LENGTH_UNIT, kTemplateHelpBase + IDD_PD_LENGTH_UNIT) {
  m_psp.dwFlags |= PSP_HASHELP;
}

BOOL CPD_UnitsPP::OnInitDialog() {
  CWizBasePP::OnInitDialog();
  AttachPicture(IDC_PD_LENGTH_PICTURE, IDB_PD_LENGTH_UNIT);
  return TRUE;
}

BOOL CPD_UnitsPP::OnSetActive() {
  // The length page is always last, so it offers only Back and Finish.
  if (CPropertySheet* owner = sheet()) owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  auto* list = static_cast<CListBox*>(GetDlgItem(IDC_PD_LENGTH_UNIT));
  if (list) {
    // The list is refilled on every activation, so it follows the drawing's current unit.
    list->ResetContent();
    const int unit = DrawingLengthUnit();
    const bool choose = unit == kLengthUnitNotChosen;
    // Once a unit is chosen, the list is disabled and shows only that unit.
    list->EnableWindow(choose ? TRUE : FALSE);
    if (choose) {
      for (int u = kFirstLengthUnit; u <= kLastLengthUnit; ++u) list->AddString(LongUnitName(u).c_str());
      list->SetCurSel(kPreselectedLengthPosition);
    } else {
      list->AddString(LongUnitName(unit).c_str());
      list->SetCurSel(0);
    }
  }
  return CWizBasePP::OnSetActive();
}

void CPD_UnitsPP::SetChosenUnit() {
  CadInterface* cad = CadInterface::GetCurrent();
  auto* list = static_cast<CListBox*>(GetDlgItem(IDC_PD_LENGTH_UNIT));
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  if (!cad || !list || !table || list->GetCurSel() < 0) return;
  CString text;
  list->GetText(list->GetCurSel(), text);
  // The selected text is turned back into a unit id through the same string table that named the
  // entries.
  int unit = table->StringToId(CaeString(text));
  cad->SetLengthUnit(&unit);
  std::array<int, 8> host{};
  // When no predefined host system matches the unit, only the length unit is set.
  if (!CadPredefinedHostUnits(unit, host)) return;
  // The drawing's data owns the new system and frees the one it replaces.
  cad->SetHostUnitSystem(new CadUnitSystem(host[0], host[1], host[2], host[3], host[4], host[5], host[6], host[7]));
}

BOOL CPD_UnitsPP::OnWizardFinish() {
  // The unit is set only while still unchosen, so a unit chosen elsewhere in the meantime is kept.
  if (DrawingLengthUnit() == kLengthUnitNotChosen) SetChosenUnit();
  if (auto* sheet = dynamic_cast<CPDWizPS*>(this->sheet())) {
    // The model page's Apply opens the model here, because Finish on this page never reaches the
    // model page's OnWizardFinish.
    sheet->ModelPage().Apply();
    sheet->finished = TRUE;
  }
  return CWizBasePP::OnWizardFinish();
}

// ---- the sheet ----

CPDWizPS::CPDWizPS(const char* caption, CWnd* parent, UINT firstPage) : CPropertySheet(caption, parent, firstPage) {
  // Only the model page is added at first; AddLengthPage adds the length page on demand.
  AddPage(&modelPage_);
}

CPDWizPS::~CPDWizPS() { lengthPage_.reset(); }

BOOL CPDWizPS::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  UIOpenStepWizardOverGuide(*this);
  return result;
}

void CPDWizPS::AddLengthPage() {
  // Any earlier length page is removed first, so the sheet holds at most one, and each one starts
  // fresh.
  RemoveExtraPage();
  lengthPage_ = std::make_unique<CPD_UnitsPP>();
  AddPage(lengthPage_.get());
}

void CPDWizPS::RemoveExtraPage() {
  // Let go of the page before removing it: removing the active page activates the model page,
  // whose activation comes back here and must find nothing left to remove.
  std::unique_ptr<CPD_UnitsPP> page = std::move(lengthPage_);
  // page deletes the length page when it goes out of scope, after RemovePage has taken it out of
  // the sheet.
  if (page) RemovePage(page.get());
}
