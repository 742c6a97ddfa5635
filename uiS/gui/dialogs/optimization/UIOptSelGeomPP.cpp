/*
 * The page's geometry buttons go through Choose. Outside a wizard a button calls PickGeometry at
 * once. In a wizard it only stores m_nRadio and shows the hint, and OnWizardNext does the pick.
 * The enable mask and the show mask each hold one bit per Kind, and OnSetActive applies them to
 * every button and its picture. OnChangeView saves the resume command, ends the sheet and leaves a
 * self-deleting select prompt open.
 */
#include "gui/dialogs/optimization/UIOptSelGeomPP.h"

#include <memory>

#include "cadInterface/CadCommands.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "gui/dialogs/common/UISelectPromptDlg.h"

namespace {

// Added to the help base, giving this page's help context.
constexpr UINT kGeometryHelpTemplate = 300;

// The bit of a kind: a face (2) is tested with mask & 4. kAllButtons, 31, sets all five bits.
bool HasBit(int mask, int kind) { return (mask & (1 << kind)) != 0; }

// The wizard page's hint per geometry kind.
constexpr UINT kHints[] = {IDS_OPT_WIZ_GEOM_HINT_NONE, IDS_OPT_WIZ_GEOM_HINT_SOLID, IDS_OPT_WIZ_GEOM_HINT_FACE,
                           IDS_OPT_WIZ_GEOM_HINT_EDGE, IDS_OPT_WIZ_GEOM_HINT_VERTEX};

}  // namespace

BEGIN_MESSAGE_MAP(COptSelGeomPP, CUIPage)
ON_BN_CLICKED(IDC_GEOM_ALL_SOLIDS, OnAllSolids)
ON_BN_CLICKED(IDC_GEOM_SOLID, OnSolid)
ON_BN_CLICKED(IDC_GEOM_FACE, OnFace)
ON_BN_CLICKED(IDC_GEOM_EDGE, OnEdge)
ON_BN_CLICKED(IDC_GEOM_VERTEX, OnVertex)
ON_BN_CLICKED(IDC_GEOM_CHANGE_VIEW, OnChangeView)
END_MESSAGE_MAP()

COptSelGeomPP::COptSelGeomPP(UINT templateId)
    : CUIPage(templateId, kTemplateHelpBase + kGeometryHelpTemplate), m_nTemplateId(templateId) {
  // Makes the sheet offer Help on this page.
  m_psp.dwFlags |= PSP_HASHELP;
}

BOOL COptSelGeomPP::PickGeometry(int kind) {
  CadInterface* cad = CadInterface::GetCurrent();
  if (kind == kAllSolids) {
    // All Solids needs no CAD: a null geometry stands for every solid.
    m_pGeometry = nullptr;
  } else {
    // Without a CAD, FALSE is returned with the kind and the geometry unchanged.
    if (!cad) return FALSE;
    // The sheet steps aside while the user picks in the CAD window.
    if (HWND main = cad->GetMainWindow()) {
      ::EnableWindow(main, TRUE);
      ::SetActiveWindow(main);
    }
    CPropertySheet* owner = sheet();
    // The sheet is shown again before the result is checked, so it comes back after an empty pick
    // too.
    if (owner) owner->ShowWindow(SW_HIDE);
    AcBrEntity* picked = cad->PickEntity(kind);
    if (owner) owner->ShowWindow(SW_SHOW);
    // An empty pick leaves the earlier kind and geometry in place.
    if (!picked) return FALSE;
    m_pGeometry = picked;
  }
  m_nKind = kind;
  // Outside a wizard, a successful pick returns the sheet to its first page.
  if (CPropertySheet* owner = sheet(); owner && !m_bWizard) owner->SetActivePage(0);
  return TRUE;
}

void COptSelGeomPP::Choose(int kind) {
  if (!m_bWizard) {
    PickGeometry(kind);
    return;
  }
  m_nRadio = kind;
  ShowHint(kind);
}

void COptSelGeomPP::ShowHint(int kind) {
  // Also screens out the −1 of an unchosen radio, which would index outside kHints.
  if (kind < kAllSolids || kind > kVertex) return;
  SetDlgItemText(IDC_OPT_WIZ_GEOM_HINT, resLoadString(kHints[kind]).Text());
}

void COptSelGeomPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // The radio group starts at All Solids, so a radio's index is its Kind.
  if (m_bWizard) DDX_Radio(dx, IDC_GEOM_ALL_SOLIDS, m_nRadio);
}

LRESULT COptSelGeomPP::OnWizardNext() {
  if (!m_bWizard) return CPropertyPage::OnWizardNext();
  // −1 (nothing chosen) and 0 both mean All Solids. Returning the limit page's id jumps straight
  // to it.
  if (m_nRadio <= kAllSolids) {
    m_nKind = kAllSolids;
    m_pGeometry = nullptr;
    return IDD_OPT_WIZ_CON_LIMIT;
  }
  // 0 moves to the next page; −1 keeps the wizard on this one when the pick failed.
  return PickGeometry(m_nRadio) ? 0 : -1;
}

BOOL COptSelGeomPP::OnInitDialog() {
  // The Change View button and its text are shown or hidden together.
  for (int id : {IDC_GEOM_CHANGE_VIEW, IDC_OPT_WIZ_GEOM_CHANGE_VIEW_TEXT})
    if (CWnd* changeView = GetDlgItem(id)) changeView->ShowWindow(m_bShowChangeView ? SW_SHOW : SW_HIDE);
  return CPropertyPage::OnInitDialog();
}

void COptSelGeomPP::ShowButton(int id, int pictureId, int kind) {
  if (CWnd* button = GetDlgItem(id)) {
    // Enabling follows the enable mask and visibility the show mask, so a kind can show but be
    // disabled.
    button->EnableWindow(HasBit(m_nEnableMask, kind));
    button->ShowWindow(HasBit(m_nShowMask, kind) ? SW_SHOW : SW_HIDE);
  }
  if (CWnd* picture = GetDlgItem(pictureId)) picture->ShowWindow(HasBit(m_nShowMask, kind) ? SW_SHOW : SW_HIDE);
}

BOOL COptSelGeomPP::OnSetActive() {
  // Template 926 has no All Solids button: GetDlgItem finds none there.
  ShowButton(IDC_GEOM_ALL_SOLIDS, IDC_GEOM_ALL_SOLIDS_PICTURE, kAllSolids);
  ShowButton(IDC_GEOM_SOLID, IDC_GEOM_SOLID_PICTURE, kSolid);
  ShowButton(IDC_GEOM_FACE, IDC_GEOM_FACE_PICTURE, kFace);
  ShowButton(IDC_GEOM_EDGE, IDC_GEOM_EDGE_PICTURE, kEdge);
  ShowButton(IDC_GEOM_VERTEX, IDC_GEOM_VERTEX_PICTURE, kVertex);
  if (CWnd* prompt = GetDlgItem(IDC_GEOM_PROMPT)) prompt->SetWindowText(m_strPrompt);
  if (CWnd* selection = GetDlgItem(IDC_GEOM_SELECTION)) selection->SetWindowText(m_strSelection);
  if (m_bWizard) {
    if (CPropertySheet* owner = sheet()) {
      owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
      if (!m_strTitle.IsEmpty()) owner->SetTitle(m_strTitle);
    }
    // The radio of a kind that cannot be picked here is not offered.
    if (m_nRadio >= 0 && !HasBit(m_nEnableMask, m_nRadio)) m_nRadio = -1;
  }
  const BOOL result = CPropertyPage::OnSetActive();
  // Shown after the base call with the radio that may just have been cleared; −1 shows no hint.
  if (m_bWizard) ShowHint(m_nRadio);
  return result;
}

// The sheet ends as if OK was pressed; its command keeps it for the run the prompt's OK starts.
void COptSelGeomPP::OnChangeView() {
  // Saves the page's controls, the wizard radio included, before the sheet ends.
  UpdateData(TRUE);
  CadInterface* cad = CadInterface::GetCurrent();
  CWnd* main = cad ? CWnd::FromHandle(cad->GetMainWindow()) : nullptr;
  // The resume command is saved and a pick marked pending before the sheet closes.
  cmdSaveIndex(m_nResumeCommand);
  cmdSetPickPending();
  if (CPropertySheet* owner = sheet()) owner->EndDialog(m_bWizard ? ID_WIZFINISH : IDOK);
  auto prompt = std::make_unique<CSelectPromptDlg>(main);
  // Released only when Show succeeds; otherwise the unique_ptr deletes the prompt.
  if (prompt->Show()) prompt.release();  // it deletes itself with its window
}
