/*
 * A one-page units wizard: CUnitWizPS owns CUnit_SetPP and adds it when constructed, and the
 * page's radio clicks apply a unit system through OnSystemChosen. Finish copies the controls into
 * the eight unit names, sets the sheet's finished flag, marks the Units step done and makes those
 * names the host unit system. Back ends the sheet with -1 instead and makes Finish skip that work.
 */
#include "gui/wizard/UIUnitWizard.h"

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "gui/dialogs/units/UIUnitsDlg.h"
#include "gui/wizard/UIProbDefWizard.h"
#include "gui/wizard/UIWizard.h"
#include "res/ResourceIds.h"

namespace {}  // namespace

BEGIN_MESSAGE_MAP(CUnit_SetPP, CWizBasePP)
ON_BN_CLICKED(IDC_UNITWIZ_SI_M, OnSIm)
ON_BN_CLICKED(IDC_UNITWIZ_CGS, OnCgs)
ON_BN_CLICKED(IDC_UNITWIZ_ENGLISH, OnEnglish)
ON_BN_CLICKED(IDC_UNITWIZ_SI_CM, OnSIcm)
ON_BN_CLICKED(IDC_UNITWIZ_CUSTOM, OnCustom)
END_MESSAGE_MAP()

CUnit_SetPP::CUnit_SetPP() : CWizBasePP(IDD_UNIT_WIZARD, kTemplateHelpBase + IDD_UNIT_WIZARD) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CUnit_SetPP::DoDataExchange(CDataExchange* dx) {
  CWizBasePP::DoDataExchange(dx);
  // The index counts buttons in tab order from IDC_UNITWIZ_SI_M, so the group must keep the order
  // 0 to 4 that OnSIm to OnCustom pass.
  DDX_Radio(dx, IDC_UNITWIZ_SI_M, system);
  DDX_CBString(dx, IDC_UNITWIZ_ANGLE, angle);
  DDX_CBString(dx, IDC_UNITWIZ_ENERGY, energy);
  DDX_CBString(dx, IDC_UNITWIZ_FORCE, force);
  DDX_CBString(dx, IDC_UNITWIZ_LENGTH, length);
  DDX_CBString(dx, IDC_UNITWIZ_MASS, mass);
  DDX_CBString(dx, IDC_UNITWIZ_TEMPERATURE, temperature);
  DDX_CBString(dx, IDC_UNITWIZ_TIME, time);
  DDX_CBString(dx, IDC_UNITWIZ_FREQUENCY, frequency);
}

BOOL CUnit_SetPP::OnInitDialog() {
  CWizBasePP::OnInitDialog();
  UIUnitsFillCombos(this);
  UIUnitsSelectSystem(this, UIUnitsHost, FALSE);
  system = UIUnitsDetectHostSystem();
  UIUnitsSelectSystem(this, system, FALSE);
  UpdateData(FALSE);
  return TRUE;
}

void CUnit_SetPP::OnSystemChosen(int chosen) {
  // Set before UpdateData(FALSE), which writes `system` back to the buttons and would otherwise
  // re-check the previous one.
  system = chosen;
  UIUnitsSelectSystem(this, chosen, FALSE);
  UpdateData(FALSE);
}

BOOL CUnit_SetPP::OnSetActive() {
  if (CPropertySheet* owner = sheet()) owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  // Cleared on every activation so that a later Finish does its work again.
  endedByBack_ = FALSE;
  return CWizBasePP::OnSetActive();
}

LRESULT CUnit_SetPP::OnWizardBack() {
  endedByBack_ = TRUE;
  if (CPropertySheet* owner = sheet()) owner->EndDialog(-1);
  // Answering -1 keeps the sheet from moving to another page while it closes.
  return -1;
}

void CUnit_SetPP::MakeHostSystem() {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  CadInterface* cad = CadInterface::GetCurrent();
  if (!table || !cad) return;
  auto id = [table](const CString& text) { return table->StringToId(CaeString(text)); };
  // The drawing's data owns the new system and frees the one it replaces: nothing is freed here.
  cad->SetHostUnitSystem(new CadUnitSystem(id(length), id(angle), id(temperature), id(force), id(mass), id(time),
                                           id(energy), id(frequency)));
}

BOOL CUnit_SetPP::OnWizardFinish() {
  if (!endedByBack_) {
    if (auto* owner = dynamic_cast<CUnitWizPS*>(sheet())) owner->finished = TRUE;
    UISetWizardTabState(GuideStep::Units, 1);
    // Must come before MakeHostSystem so that the unit names hold the combos' current text.
    UpdateData(TRUE);
    MakeHostSystem();
  }
  return CWizBasePP::OnWizardFinish();
}

CUnitWizPS::CUnitWizPS(const char* caption, CWnd* parent, UINT firstPage) : CPropertySheet(caption, parent, firstPage) {
  AddPage(&page_);
}

BOOL CUnitWizPS::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  UIOpenStepWizardOverGuide(*this);
  return result;
}
