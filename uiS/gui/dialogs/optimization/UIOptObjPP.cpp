/*
 * Two pages for an optimisation objective. COptObjPP either picks a response from a list together
 * with a mode number, or, in its concept template, takes a target as a percentage of the part's
 * volume or as a volume, converting the typed value when the unit changes. When the chosen
 * response is read from result sets, outside a wizard it adds COptObjResCasePP to the sheet and
 * hands it a result-set name. That page lists the objective's model's result sets of the matching
 * analysis type and can define a new one. COptObjPP::OnOK flags a missing choice.
 */
#include "gui/dialogs/optimization/UIOptObjPP.h"

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlResltCase.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptCompletedDlg.h"
#include "gui/dialogs/optimization/UIOptVocabulary.h"
#include "gui/dialogs/units/UIGenericPS.h"

namespace {

constexpr int kPercentDigits = 1;
constexpr int kObjectiveList = 0;  // UIOptNumResponseTypes: the objective's response list

// The analysis type of the result sets a response is read from; -1 when it needs none.
int ResultSetTypeFor(int responseType) {
  // For example, a frequency response is read from modal result sets and a load factor from
  // buckling ones. Every other response needs no result set.
  if (responseType == OptFrequency) return AnlResltModal;
  if (responseType == OptLoadFactor) return AnlResltBuckling;
  return -1;
}

CString VolumeUnitText() {
  OptFunction volume(CaeString(), OptVolume);
  return volume.UnitText().Text();
}

// The CAD part's mass-properties value serves as the total volume. It is 0 without a CAD
// interface, and UpdateTarget then converts nothing.
double PartVolume() {
  CadInterface* cad = CadInterface::GetCurrent();
  return cad ? cad->GetPartMassProps() : 0.0;
}

// The whole text as a number in the "C" form; false when it is not one.
}  // namespace

BEGIN_MESSAGE_MAP(COptObjPP, CUIPage)
ON_LBN_SELCHANGE(IDC_OPT_OBJ_RESPONSE, OnSelectResponse)
ON_BN_CLICKED(IDC_OPT_OBJ_FIRST, OnFirstChoice)
ON_BN_CLICKED(IDC_OPT_OBJ_SECOND, OnSecondChoice)
END_MESSAGE_MAP()

COptObjPP::COptObjPP(UINT templateId)
    : CUIPage(templateId, kTemplateHelpBase + templateId),
      m_nTemplateId(templateId),
      m_bConcept(templateId == IDD_OPT_OBJECTIVE_CONCEPT) {
  m_psp.dwFlags |= PSP_HASHELP;
}

bool COptObjPP::NeedsResultSet(int responseType) { return ResultSetTypeFor(responseType) >= 0; }

int COptObjPP::ChosenResponseType() const { return UIOptListIndexToResponseType(m_nResponse); }

void COptObjPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  if (m_bConcept) {
    DDX_Text(dx, IDC_OPT_OBJ_TARGET, m_dTarget);
    // A percentage lies in 1..100; a volume has no upper bound but must be positive.
    if (m_nRadio == kSecond) {
      // A positive volume that fails OptBounds::IsBound gets the invalid-input message; a
      // non-positive one gets its own message. The radio is exchanged after the target, so the
      // check uses m_nRadio as it stood before this exchange.
      if (dx->m_bSaveAndValidate && !(m_dTarget > 0.0 && OptBounds::IsBound(m_dTarget))) {
        CadMessageBoxId(m_dTarget > 0.0 ? IDS_INVALID_INPUT : IDS_OPT_TARGET_NOT_POSITIVE, MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
      }
    } else {
      DDV_MinMaxDouble(dx, m_dTarget, kMinPercent, kMaxPercent);
    }
  }
  // While m_nRadio holds kConverting, the radio buttons are neither read nor written.
  if (m_nRadio != kConverting) DDX_Radio(dx, IDC_OPT_OBJ_FIRST, m_nRadio);
  if (!m_bConcept) {
    DDX_Text(dx, IDC_OPT_OBJ_MODE, m_nModeNumber);
    DDV_MinMaxInt(dx, m_nModeNumber, kMinMode, kMaxMode);
    DDX_LBIndex(dx, IDC_OPT_OBJ_RESPONSE, m_nResponse);
  }
}

BOOL COptObjPP::OnInitDialog() {
  if (!m_bConcept) {
    // The list is filled before the base OnInitDialog exchanges data, so that the stored index can
    // select a line. OnSelectResponse then enables the mode controls and sets up the result-set
    // page for that response.
    if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_OPT_OBJ_RESPONSE))) {
      for (int i = 0; i < UIOptNumResponseTypes(kObjectiveList); ++i)
        list->AddString(UIOptResponseTypeName(UIOptListIndexToResponseType(i)).Text());
      list->SetCurSel(m_nResponse);
    }
    OnSelectResponse();
  }
  CPropertyPage::OnInitDialog();
  UpdateTarget();
  if (m_bConcept) {
    // The concept page hides the radios, but their check state still selects the unit in
    // UpdateTarget.
    for (int id : {IDC_OPT_OBJ_FIRST, IDC_OPT_OBJ_SECOND}) GetDlgItem(id)->ShowWindow(SW_HIDE);
    CString text;
    CadSetDlgItemValue(text, this, IDC_OPT_OBJ_TARGET, m_dTarget,
                       m_nRadio == kSecond ? kOptVolumeDigits : kPercentDigits);
    SetDlgItemText(IDC_OPT_OBJ_TOTAL_UNIT, VolumeUnitText());
    CadSetDlgItemValue(text, this, IDC_OPT_OBJ_TOTAL, PartVolume(), kOptVolumeDigits);
  }
  return TRUE;
}

void COptObjPP::OnSelectResponse() {
  if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_OPT_OBJ_RESPONSE))) m_nResponse = list->GetCurSel();
  const int type = ChosenResponseType();
  const bool needs = NeedsResultSet(type);
  for (int id : {IDC_OPT_OBJ_MODE_LABEL, IDC_OPT_OBJ_MODE})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(needs);
  // A wizard, or a sheet without a result-set page, only enables or disables the mode number.
  if (m_bWizard || !m_pResultSetPage) return;

  CPropertySheet* owner = sheet();
  if (owner) {
    const bool added = owner->GetPageIndex(m_pResultSetPage) >= 0;
    if (needs && !added) {
      owner->AddPage(m_pResultSetPage);
      if (auto* generic = dynamic_cast<CGenericPS*>(owner); generic && generic->m_bShowTabIcons)
        generic->SetAllTabImages(TRUE);
    } else if (!needs && added) {
      owner->RemovePage(m_pResultSetPage);
    }
    // 1 when the response needs the result-set page, 0 otherwise.
    m_nResultSetPageState = needs ? 1 : 0;
  }

  CString chosen = m_pResultSetPage->m_strResultSet;
  if (needs) {
    OptModel* model = m_pObjective ? m_pObjective->Owner() : nullptr;
    CadInterface* cad = CadInterface::GetCurrent();
    AnlResltCase* own = cad ? cad->GetObjectiveResultCase(m_pObjective) : nullptr;
    bool anyValid = false;
    // The objective's own result set is chosen when it has the wanted type. If other sets of that
    // type exist but not its own, the previous name stays. With no set of that type, the name is
    // emptied.
    for (AnlResltCase* rc = model ? model->FirstAnlResultCase(1) : nullptr; rc; rc = model->NextAnlResultCase()) {
      if (static_cast<int>(rc->Type()) != ResultSetTypeFor(type)) continue;
      anyValid = true;
      if (rc == own) chosen = rc->Name().Text();
    }
    if (!anyValid) chosen.Empty();
  }
  m_pResultSetPage->m_strResultSet = chosen;
}

void COptObjPP::UpdateTarget() {
  if (!m_bConcept) return;
  CString text;
  GetDlgItemText(IDC_OPT_OBJ_TARGET, text);
  double target = 0.0;
  // Text that is no number is left as it is: nothing is computed from it.
  const bool isNumber = CadReadNumber(text, target);
  const double total = PartVolume();
  // Conversion happens only inside OnChoice, and only for a numeric target with a nonzero total,
  // which avoids dividing by zero.
  const bool converting = m_nRadio == kConverting && isNumber && total != 0.0;
  const auto* percent = static_cast<CButton*>(GetDlgItem(IDC_OPT_OBJ_FIRST));
  CString unit;
  if (percent && percent->GetCheck() == BST_CHECKED) {
    unit = "%";
    // The new state of the radio is read. With a total of 200, a target of 50 becomes 25.0 %, and
    // turning back to volume gives 200 * 25 / 100 = 50.
    if (converting) CadSetDlgItemValue(text, this, IDC_OPT_OBJ_TARGET, target / total * 100.0, kPercentDigits);
  } else {
    unit = VolumeUnitText();
    if (converting) CadSetDlgItemValue(text, this, IDC_OPT_OBJ_TARGET, total * target / 100.0, kOptVolumeDigits);
  }
  SetDlgItemText(IDC_OPT_OBJ_TARGET_UNIT, unit);
}

void COptObjPP::OnChoice(int choice) {
  if (choice == m_nRadio) return;
  // The sentinel makes UpdateTarget convert the typed value before m_nRadio takes the new choice.
  m_nRadio = kConverting;
  UpdateTarget();
  m_nRadio = choice;
}

void COptObjPP::OnOK() {
  CPropertyPage::OnOK();
  // Only a non-wizard, non-concept objective whose response needs a result set is checked.
  if (m_bWizard || m_bConcept || !NeedsResultSet(ChosenResponseType()) || !m_pResultSetPage) return;
  const CString& name = m_pResultSetPage->m_strResultSet;
  // The placeholder line that FillResultSets shows when no set fits counts as no choice. The page
  // records the miss in m_bMissingResultSet and does not veto the OK.
  if (name.IsEmpty() || name == resLoadString(IDS_OPT_NO_VALID_RESULT_SETS).Text()) {
    CadMessageBoxId(IDS_OPT_RESULT_SET_REQUIRED, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    m_bMissingResultSet = TRUE;
  }
}

BOOL COptObjPP::OnSetActive() {
  if (m_bWizard)
    if (CPropertySheet* owner = sheet()) owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return CPropertyPage::OnSetActive();
}

LRESULT COptObjPP::OnWizardBack() {
  if (!m_bWizard) return CPropertyPage::OnWizardBack();
  // In a wizard, Back ends the whole sheet with -1 as its result, and returning -1 keeps the page
  // from changing.
  if (CPropertySheet* owner = sheet()) owner->EndDialog(-1);
  return -1;
}

BEGIN_MESSAGE_MAP(COptObjResCasePP, CUIPage)
ON_BN_CLICKED(IDC_OPT_OBJ_DEFINE, OnDefine)
END_MESSAGE_MAP()

COptObjResCasePP::COptObjResCasePP() : CUIPage(IDD_OPT_OBJECTIVE_INPUT, kTemplateHelpBase + IDD_OPT_OBJECTIVE_INPUT) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void COptObjResCasePP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBString(dx, IDC_OPT_OBJ_RESULT_SETS, m_strResultSet);
}

void COptObjResCasePP::FillResultSets() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_OBJ_RESULT_SETS));
  if (!combo || !m_pObjectivePage) return;
  OptFunction* objective = m_pObjectivePage->m_pObjective;
  OptModel* model = objective ? objective->Owner() : nullptr;
  CadInterface* cad = CadInterface::GetCurrent();
  AnlResltCase* own = cad ? cad->GetObjectiveResultCase(objective) : nullptr;
  const int wanted = ResultSetTypeFor(m_pObjectivePage->ChosenResponseType());
  combo->ResetContent();
  int remembered = -1;
  // Only the objective's model's result sets of the wanted analysis type are listed. The
  // objective's own set is remembered by its line number.
  for (AnlResltCase* rc = model ? model->FirstAnlResultCase(1) : nullptr; rc; rc = model->NextAnlResultCase()) {
    if (static_cast<int>(rc->Type()) != wanted) continue;
    const int added = combo->AddString(rc->Name().Text());
    if (rc == own) remembered = added;
  }
  // Each set is found by its own line: names that share a beginning or differ in case are others.
  if (combo->GetCount() > 0) {
    // With no remembered set, the last line is selected.
    combo->SetCurSel(remembered >= 0 ? remembered : combo->GetCount() - 1);
    SetDlgItemText(IDC_OPT_OBJ_HINT, resLoadString(IDS_OPT_DEFINE_MORE_RESULT_SETS).Text());
    combo->EnableWindow(TRUE);
  } else {
    // With no fitting set, a disabled placeholder line is selected.
    combo->SetCurSel(combo->AddString(resLoadString(IDS_OPT_NO_VALID_RESULT_SETS).Text()));
    combo->EnableWindow(FALSE);
    SetDlgItemText(IDC_OPT_OBJ_HINT, resLoadString(IDS_OPT_NO_RESULT_SETS_HINT).Text());
  }
  // The selected line's text, including the placeholder, becomes the stored name that OnOK checks.
  combo->GetLBText(combo->GetCurSel(), m_strResultSet);
}

BOOL COptObjResCasePP::OnSetActive() {
  FillResultSets();
  return CPropertyPage::OnSetActive();
}

void COptObjResCasePP::OnDefine() {
  if (!m_pObjectivePage) return;
  // The result set goes to the objective's own model, whichever model is current.
  OptFunction* objective = m_pObjectivePage->m_pObjective;
  UIOptNewResultSetIn(objective ? objective->Owner() : nullptr,
                      ResultSetTypeFor(m_pObjectivePage->ChosenResponseType()));
  FillResultSets();
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_OBJ_RESULT_SETS));
  // After a new set is defined, the last line is selected; nothing changes while only the disabled
  // placeholder is listed.
  if (combo && combo->IsWindowEnabled()) {
    combo->SetCurSel(combo->GetCount() - 1);
    combo->GetLBText(combo->GetCurSel(), m_strResultSet);
  }
}
