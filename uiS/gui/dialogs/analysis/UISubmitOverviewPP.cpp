/*
 * Sets up the Explorer tree's modes before the page's controls exist. Afterwards it adds a default
 * result set unless the page is in select mode, where m_bSelect is above zero; OnInitDialog then
 * leaves m_bSelect at -1. Back ends the whole sheet with -1.
 */
#include "gui/dialogs/analysis/UISubmitOverviewPP.h"

#include "cadInterface/CadResources.h"
#include "mfc/ddx.h"

CSubmitOverviewPP::CSubmitOverviewPP(UINT templateId)
    : CUIPage(templateId, kTemplateHelpBase + templateId), m_nTemplateId(static_cast<int>(templateId)) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CSubmitOverviewPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_SUBMIT_TREE, m_tree);
}

BOOL CSubmitOverviewPP::OnInitDialog() {
  const bool select = m_bSelect > 0;
  if (!select && !m_bOptimization) m_tree.SetResultSetMode(1);
  m_tree.EnableDrag(1).EnableContextMenu(1);
  if (select) {
    m_tree.SetSelectMode(1);
    if (m_bOptimization) m_tree.SetOptMode(1);
    m_tree.ShowSimulationModels = 0;
  } else {
    m_tree.ShowOptModels = 0;
  }
  m_tree.ShowDesignVariables = 0;
  CPropertyPage::OnInitDialog();
  // Runs after the base call, whose exchange binds m_tree to its control.
  if (!select) m_tree.AddDefaultResultSet();
  m_bSelect = -1;
  return TRUE;
}

BOOL CSubmitOverviewPP::OnSetActive() {
  if (m_bOptimization)
    if (CPropertySheet* owner = sheet()) owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

LRESULT CSubmitOverviewPP::OnWizardBack() {
  if (CPropertySheet* owner = sheet()) owner->EndDialog(-1);
  // Returning -1 keeps the wizard on this page while the sheet ends.
  return -1;
}
