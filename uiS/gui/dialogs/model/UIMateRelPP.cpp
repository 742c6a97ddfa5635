/*
 * Builds and runs the mating-relation sheet, a name page plus a symbol page, for creating a
 * relation through UICmdMateRel or editing one through UIEditMateRelation. Creation first passes
 * UICheckMateRelSelection. Under parked preselection, its first call parks a selection request and
 * stops the command. The returning call accepts a pick of two entities that includes a preselected
 * face, edge or body. The colour accepted at creation is kept across runs in a function-local
 * static.
 */
#include "gui/dialogs/model/UIMateRelPP.h"

#include <cstdio>
#include <string>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlMateRel.h"
#include "fea/AnlModel.h"
#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/dialogs/units/UISymbolPP.h"
#include "res/ResourceIds.h"

namespace {

constexpr int kMatingCheckRequest = 0;
// The remembered colour before any sheet has been accepted.
constexpr int kFirstColor = 1;

CString LoadText(UINT id) { return CString(resLoadString(id).Text()); }

// Exact std::string comparison with each live pair's name; case counts.
bool NameTaken(AnlModel& model, const std::string& name) {
  for (AnlMateRelPair* pair = model.FirstLiveMateRelPair(); pair; pair = model.NextLiveMateRelPair())
    if (name == pair->Name().Text()) return true;
  return false;
}

// Asks the CAD for a selection, records the MateRel command index and opens the modeless panel;
// callers then answer 0 so the command stops for now.
void ParkSelectionRequest(CadInterface& cad) {
  cad.RequestCommand(kMatingCheckRequest);
  cmdSaveIndex(cmdIndex(CadCommand::MateRel));
  cad.OpenModelessPanel();
}

}  // namespace

// Function-local static living as long as the module; callers assign through the returned
// reference.
int& UIMateRelRememberedColor() {
  static int color = kFirstColor;
  return color;
}

CAMRSelectPP::CAMRSelectPP()
    : CUIPage(IDD_MATE_RELATION, kTemplateHelpBase + IDD_MATE_RELATION), m_strName("Mating Relation") {
  m_psp.dwFlags |= PSP_HASHELP;
}

// Delegates to the default constructor; a null pair keeps the default name.
CAMRSelectPP::CAMRSelectPP(AnlMateRelPair* pair) : CAMRSelectPP() {
  if (pair) m_strName = pair->Name().Text();
}

void CAMRSelectPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_MATE_NAME, m_strName);
  // Only when saving: an empty name shows a box and Fail aborts the exchange, so the sheet stays
  // open.
  if (dx->m_bSaveAndValidate && m_strName.IsEmpty()) {
    AfxMessageBox(IDS_MATE_NAME_REQUIRED, MB_ICONEXCLAMATION);
    dx->Fail();
  }
}

BOOL CAMRSelectPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CadInterface* cad = CadInterface::GetCurrent();
  // The modify hint takes precedence; with no CAD and no modify mode, or no preselection, the
  // template's own text stays.
  if (m_bModify)
    SetDlgItemText(IDC_MATE_HINT, LoadText(IDS_MODIFY_HINT));
  else if (cad && cad->UsesPreselection() != PreselectionUse::None)
    SetDlgItemText(IDC_MATE_HINT, LoadText(IDS_MATE_PRESELECTED_HINT));
  return TRUE;
}

CString UIProposedMateRelName() {
  AnlControl* control = CadCurrentAnlControl();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  // Counts up from 1 to the first free name. Example: relations 1 and 3 exist, n=1 is taken, n=2
  // is free, giving "Mating Relation 2". With no current model, "Mating Relation 1" is returned at
  // once.
  for (int n = 1;; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "Mating Relation %d", n);
    if (!model || !NameTaken(*model, name)) return CString(name);
  }
}

int UICheckMateRelSelection() {
  CadInterface* cad = CadInterface::GetCurrent();
  // Without a CAD, or unless preselection is Parked, there is nothing to check and the command
  // goes on.
  if (!cad || cad->UsesPreselection() != PreselectionUse::Parked) return 1;
  // First pass: nothing is pending yet, so a request is parked and the command stops.
  if (!cad->IsRequestPending()) {
    ParkSelectionRequest(*cad);
    return 0;
  }
  AcBrEntity* selection = nullptr;
  bool cancelled = false;
  const int count = cad->GetCommandResult(&selection, &cancelled);
  // A cancelled pick ends the command without a message and without parking again.
  if (cancelled) return 0;
  using enum TopologyKind;
  // Any other result shows the message and parks a new request.
  if (count == 2 &&
      (cad->HasPreselectionOfKind(Face) || cad->HasPreselectionOfKind(Edge) || cad->HasPreselectionOfKind(Body)))
    return 1;
  CadMessageBoxId(IDS_MATE_PRESELECTION_REQUIRED, MB_TASKMODAL);
  ParkSelectionRequest(*cad);
  return 0;
}

int UICmdMateRel() {
  if (!CadHasCurrentModel()) {
    CadMessageBoxId(IDS_OPEN_MODEL_REQUIRED, MB_TASKMODAL);
    return 0;
  }
  if (!UICheckMateRelSelection()) return 0;
  // The pages outlive the sheet that refers to them.
  CAMRSelectPP select;
  CSymbolPP symbol(IDD_SYMBOL_MATE_REL);
  CGenericPS sheet(IDS_ADD_MATE_RELATION, nullptr, 0);
  sheet.AddPage(&select);
  sheet.AddPage(&symbol);
  sheet.CreateTabImageList(16);
  sheet.AddTabIcon(IDI_EXP_MATE_RELATION);
  sheet.AddTabIcon(IDI_ATT_SYMBOL_TAB);
  sheet.m_bShowTabIcons = TRUE;
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  // Set before DoModal so the page's exchange shows the proposed name.
  select.SetName(UIProposedMateRelName());
  symbol.m_bScaledAllowed = FALSE;
  symbol.LoadDefaults();
  symbol.SetColor(UIMateRelRememberedColor());
  if (sheet.DoModal() != IDOK) return 0;
  // The colour is remembered only on OK; Cancel keeps the previous one for the next run.
  UIMateRelRememberedColor() = symbol.GetColor();
  const double size = symbol.GetSymbolSize();
  symbol.StoreDefaults();
  CadInterface& cad = *CadInterface::GetCurrent();
  cad.CreateMateRelation(CaeString(select.GetName()), symbol.GetColor(), size);
  cad.FlushGraphics();
  return 1;
}

void UIEditMateRelation(AnlMateRelPair* pair) {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!pair || !cad) return;
  CAMRSelectPP select(pair);
  // Must precede DoModal so that OnInitDialog shows the modify hint.
  select.SetModifyMode();
  CSymbolPP symbol(IDD_SYMBOL_MATE_REL);
  CGenericPS sheet(IDS_MODIFY, nullptr, 0);
  symbol.m_bScaledAllowed = FALSE;
  sheet.AddPage(&select);
  sheet.AddPage(&symbol);
  sheet.CreateTabImageList(16);
  sheet.AddTabIcon(IDI_EXP_MATE_RELATION);
  sheet.AddTabIcon(IDI_ATT_SYMBOL_TAB);
  sheet.m_bShowTabIcons = TRUE;
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  int color = 0;
  double size = 0.0;
  // Editing starts from the pair's own colour and scale, not the remembered colour, and never
  // updates the remembered colour.
  cad->GetMateRelColorAndScale(pair, &color, &size);
  symbol.SetColor(color);
  symbol.SetSymbolSize(size);
  if (sheet.DoModal() != IDOK) return;
  symbol.StoreDefaults();
  // The relation is recreated with the edited name, colour and size rather than changed in place.
  cad->RecreateMateRelation(pair, CaeString(select.GetName()), symbol.GetColor(), symbol.GetSymbolSize());
  cad->FlushGraphics();
}
