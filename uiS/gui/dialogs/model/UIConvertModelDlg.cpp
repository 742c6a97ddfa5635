/*
 * Fills and answers the "Convert Simulation Model" dialog. OnInitDialog labels the current type,
 * the target type and the target guide from string resources. Convert opens the current model's
 * name under the target type and resets the guide tabs. New closes the model, load case and
 * restraint case and restarts the guide. Both end with IDOK.
 */
#include "gui/dialogs/model/UIConvertModelDlg.h"

#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "gui/dialogs/model/UIModelTypes.h"
#include "gui/wizard/UIWizard.h"

namespace {

// A zero id gives an empty string without loading any resource, so that label is left blank.
CaeString Text(UINT id) { return id ? resLoadString(id) : CaeString(); }

}  // namespace

BEGIN_MESSAGE_MAP(CConvertModelDlg, CDialog)
ON_BN_CLICKED(IDC_CONVERT, OnConvert)
ON_BN_CLICKED(IDC_CONVERT_NEW, OnNew)
ON_BN_CLICKED(IDC_MODEL_HELP, OnHelp)
END_MESSAGE_MAP()

CConvertModelDlg::CConvertModelDlg(CWnd* parent) : CDialog(kTemplateId, parent) {}

BOOL CConvertModelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_CONVERT_CURRENT_TYPE, Text(UIModelTypeNameId(currentType)).c_str());
  SetDlgItemText(IDC_CONVERT_TARGET_TYPE, Text(UIModelTypeNameId(targetType)).c_str());
  SetDlgItemText(IDC_CONVERT_TARGET_GUIDE, Text(UIGuideNameId(targetType)).c_str());
  return TRUE;
}

void CConvertModelDlg::OnConvert() {
  // targetType goes to the engine as AnlType directly, so the caller's 0 to 3 numbering must match
  // the engine's.
  CadOpenModel(CadCurrentModelName(), static_cast<AnlType>(targetType));
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->ShowResultsWindow(0);
  // Loads and Restraints follow whether the now-current cases hold any; Analyze and Results are
  // set to 0 whatever they were.
  UISetWizardTabState(GuideStep::Loads, CadLoadCaseHasLoads());
  UISetWizardTabState(GuideStep::Restraints, CadRestraintCaseHasRestraints());
  UISetWizardTabState(GuideStep::Analyze, 0);
  UISetWizardTabState(GuideStep::Results, 0);
  EndDialog(IDOK);
}

void CConvertModelDlg::OnNew() {
  CadCloseModel();
  CadCloseLoadCase();
  CadCloseRestraintCase();
  // Unlike Convert, every step is reset and only Introduction is set, so the guide starts over.
  UIResetWizardSteps(0);
  UISetWizardTabState(GuideStep::Introduction, 0);
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->FlushGraphics();
  EndDialog(IDOK);
}

void CConvertModelDlg::OnHelp() { UIShowHelp(kHelpContext, HELP_CONTEXT); }
