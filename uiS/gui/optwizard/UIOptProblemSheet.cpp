/*
 * Runs the two-page problem step of the optimisation wizard. The first page picks a new or an
 * existing model. The second takes a new model's name, or an existing model of the wizard's kind,
 * plus the simulation model to link. The second page reads the first page's m_nChoice through
 * m_pBeginPage, and both pages keep their choices in public fields that UIOptWizardProblemSheet
 * reads after the modal loop ends; only then is the model re-linked or created, made current and
 * the explorer rebuilt.
 */
#include "gui/optwizard/UIOptProblemSheet.h"

#include <string>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptModelPP.h"
#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/optwizard/UIOptWizardKind.h"
#include "res/ResourceIds.h"

namespace {

// Sheet result when Back is pressed on the first page; UIOptWizardProblemSheet treats it like
// Cancel.
constexpr int kEndedByBack = -1;

bool SameName(const CaeString& name, const CString& text) {
  // Exact, case-sensitive comparison of the model name with the text.
  return std::string(name.Text()) == static_cast<const char*>(text);
}

// The live optimisation models of the wizard's kind, in the control's order.
template <class Visit>
void ForEachModelOfKind(Visit visit) {
  // With no current control nothing is visited.
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return;
  const int kind = UIGetOptWizardKind();
  for (OptModel* model = control->FirstOptModel(); model; model = control->NextOptModel())
    if (!model->IsMarkedAsErased() && static_cast<int>(model->Type()) == kind) visit(model);
}

OptModel* ModelOfKindNamed(const CString& name) {
  OptModel* found = nullptr;
  ForEachModelOfKind([&](OptModel* model) {
    // When several models share a name the first match wins; nullptr when none matches.
    if (!found && SameName(model->Name(), name)) found = model;
  });
  return found;
}

template <class Visit>
void ForEachLiveAnlModel(Visit visit) {
  AnlControl* control = AnlControl::GetCurrent();
  if (!control) return;
  for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel())
    if (!model->IsMarkedAsErased()) visit(model);
}

// The combo's chosen line, read from the list (the notification comes before the text changes).
CString SelectedText(CWnd* page, int id) {
  CString text;
  auto* combo = static_cast<CComboBox*>(page->GetDlgItem(id));
  // Empty when nothing is selected.
  if (combo && combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), text);
  return text;
}

}  // namespace

// ---- "Begin Model" ----

BEGIN_MESSAGE_MAP(CPD_ModelName, CWizBasePP)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_OPT_PD_START_NEW, OnStartNew)
ON_BN_CLICKED(IDC_OPT_PD_OPEN_EXISTING, OnOpenExisting)
END_MESSAGE_MAP()

CPD_ModelName::CPD_ModelName() : CWizBasePP(IDD_OPT_PD_BEGIN, kTemplateHelpBase + IDD_OPT_PD_BEGIN) {
  // PSP_HASHELP shows the Help button on this page.
  m_psp.dwFlags |= PSP_HASHELP;
}

void CPD_ModelName::DoDataExchange(CDataExchange* dx) {
  CWizBasePP::DoDataExchange(dx);
  DDX_Radio(dx, IDC_OPT_PD_START_NEW, m_nChoice);
}

BOOL CPD_ModelName::OnInitDialog() {
  bool available = false;
  if (m_bOptMode)
    ForEachModelOfKind([&](OptModel*) { available = true; });
  else
    available = !CadFirstModelName().IsEmpty();
  // Set before CWizBasePP::OnInitDialog, whose data exchange shows it on the radio buttons; Open
  // Existing is chosen whenever something is available. Outside optimisation mode, availability
  // comes from the CAD model names.
  m_nChoice = available ? kExistingModel : kNewModel;
  CWizBasePP::OnInitDialog();
  // Open Existing can be chosen only when there is something to open.
  if (CWnd* existing = GetDlgItem(IDC_OPT_PD_OPEN_EXISTING)) existing->EnableWindow(available);
  m_picture.Attach(ResourceSetter::ResourceModule(), this, IDC_OPT_PD_BEGIN_PICTURE,
                   m_nChoice == kExistingModel ? IDB_OPT_PD_EXISTING_MODEL : IDB_OPT_PD_NEW_MODEL);
  return TRUE;
}

BOOL CPD_ModelName::OnSetActive() {
  if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return CWizBasePP::OnSetActive();
}

LRESULT CPD_ModelName::OnWizardBack() {
  if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->EndDialog(kEndedByBack);
  // EndDialog with kEndedByBack closes the whole sheet; returning -1 keeps the page from changing.
  return -1;
}

void CPD_ModelName::OnStartNew() { m_picture.Reload(ResourceSetter::ResourceModule(), IDB_OPT_PD_NEW_MODEL); }
void CPD_ModelName::OnOpenExisting() { m_picture.Reload(ResourceSetter::ResourceModule(), IDB_OPT_PD_EXISTING_MODEL); }

void CPD_ModelName::OnPaint() {
  CPaintDC dc(this);
  m_picture.Paint();
}

// ---- "Model Name and Simulation Model" ----

BEGIN_MESSAGE_MAP(CPDOptInfoPP, CUIPage)
ON_WM_PAINT()
ON_CBN_SELCHANGE(IDC_OPT_PD_OPT_MODELS, OnSelectOptModel)
ON_CBN_SELCHANGE(IDC_OPT_PD_ANL_MODELS, OnSelectAnlModel)
ON_EN_CHANGE(IDC_OPT_PD_NAME, OnNameChange)
END_MESSAGE_MAP()

CPDOptInfoPP::CPDOptInfoPP()
    : CUIPage(IDD_OPT_PD_INFO, kTemplateHelpBase + IDD_OPT_PD_INFO), m_strName(CadUniqueOptModelName()) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CPDOptInfoPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_OPT_PD_NAME, m_strName);
  DDX_CBString(dx, IDC_OPT_PD_OPT_MODELS, m_strOptModel);
  DDX_CBString(dx, IDC_OPT_PD_ANL_MODELS, m_strAnlModel);
}

void CPDOptInfoPP::SelectAnlModelName() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_PD_ANL_MODELS));
  if (!combo) return;
  if (!m_pAnlModel) {
    combo->SetCurSel(-1);
    return;
  }
  // FindStringExact gives -1 for a name not in the list, which SetCurSel treats as clearing the
  // selection.
  combo->SetCurSel(combo->FindStringExact(-1, m_pAnlModel->Name().Text()));
}

BOOL CPDOptInfoPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_pOptModel = nullptr;
  m_pAnlModel = nullptr;
  auto* optModels = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_PD_OPT_MODELS));
  AnlControl* control = AnlControl::GetCurrent();
  OptModel* current = control ? control->CurrentOptModel() : nullptr;
  ForEachModelOfKind([&](OptModel* model) {
    optModels->AddString(model->Name().Text());
    m_pOptModel = model;  // the last one unless the current one is of the kind
  });
  // The control's current model wins when it is live and of the wizard's kind; m_pAnlModel then
  // follows the chosen model.
  if (current && !current->IsMarkedAsErased() && static_cast<int>(current->Type()) == UIGetOptWizardKind())
    m_pOptModel = current;
  if (m_pOptModel) {
    m_pAnlModel = m_pOptModel->AnlModel();
    optModels->SetCurSel(optModels->FindStringExact(-1, m_pOptModel->Name().Text()));
  }
  auto* anlModels = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_PD_ANL_MODELS));
  anlModels->ResetContent();
  // Every live simulation model is listed, whatever the wizard's kind.
  ForEachLiveAnlModel([&](AnlModel* model) { anlModels->AddString(model->Name().Text()); });
  SelectAnlModelName();
  m_picture.Attach(ResourceSetter::ResourceModule(), this, IDC_OPT_PD_INFO_PICTURE, IDB_OPT_PD_INFO);
  return TRUE;
}

BOOL CPDOptInfoPP::OnSetActive() {
  if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  // Read each time the page shows, since the choice on the first page may have changed.
  const bool existing = m_pBeginPage && m_pBeginPage->m_nChoice == CPD_ModelName::kExistingModel;
  GetDlgItem(IDC_OPT_PD_NAME)->ShowWindow(existing ? SW_HIDE : SW_SHOW);
  GetDlgItem(IDC_OPT_PD_OPT_MODELS)->ShowWindow(existing ? SW_SHOW : SW_HIDE);
  AnlControl* control = AnlControl::GetCurrent();
  if (existing) {
    // An existing model brings its own simulation model; a new one takes the current simulation
    // model, else the first live one.
    if (m_pOptModel) m_pAnlModel = m_pOptModel->AnlModel();
  } else {
    m_pAnlModel = control ? control->CurrentAnlModel() : nullptr;
    if (!m_pAnlModel)
      ForEachLiveAnlModel([&](AnlModel* model) {
        if (!m_pAnlModel) m_pAnlModel = model;
      });
  }
  // A null m_pAnlModel leaves the combo as it was.
  if (m_pAnlModel) SelectAnlModelName();
  return CPropertyPage::OnSetActive();
}

void CPDOptInfoPP::OnSelectOptModel() {
  const CString text = SelectedText(this, IDC_OPT_PD_OPT_MODELS);
  // Text matching no model of the kind gives null for both models and clears the simulation
  // combo's selection.
  m_pOptModel = ModelOfKindNamed(text);
  m_pAnlModel = m_pOptModel ? m_pOptModel->AnlModel() : nullptr;
  SelectAnlModelName();
}

void CPDOptInfoPP::OnSelectAnlModel() {
  const CString text = SelectedText(this, IDC_OPT_PD_ANL_MODELS);
  // With duplicate names the last match wins; no match leaves m_pAnlModel unchanged.
  ForEachLiveAnlModel([&](AnlModel* model) {
    if (SameName(model->Name(), text)) m_pAnlModel = model;
  });
}

bool CPDOptInfoPP::CheckName(const CString& name) { return COptModelPP::CheckName(name); }

void CPDOptInfoPP::OnNameChange() {
  CString text;
  GetDlgItem(IDC_OPT_PD_NAME)->GetWindowText(text);
  // An empty text is a name still being typed: Finish refuses it.
  if (!text.IsEmpty() && !CheckName(text))
    if (CWnd* sheet = GetParent()) sheet->SetActiveWindow();
}

BOOL CPDOptInfoPP::OnWizardFinish() {
  // UpdateData(TRUE) first copies the name and both combo texts into the m_str fields.
  if (!UpdateData(TRUE)) return FALSE;
  const bool existing = m_pBeginPage && m_pBeginPage->m_nChoice == CPD_ModelName::kExistingModel;
  // A new model's name is checked once more: an empty or taken name could not be filed.
  if (!existing && !UIOptAcceptModelName(m_strName, nullptr)) return FALSE;
  // Opening an existing model needs one to be picked.
  if (existing && !m_pOptModel) return FALSE;
  // With no simulation model named, Yes ends the sheet as kStressWizardChosen and FALSE stops the
  // normal finish; No carries on without one.
  if (m_strAnlModel.IsEmpty() && CadMessageBoxId(IDS_OPT_PD_NO_SIMULATION_MODEL, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->EndDialog(kStressWizardChosen);
    return FALSE;
  }
  return CPropertyPage::OnWizardFinish();
}

void CPDOptInfoPP::OnPaint() {
  CPaintDC dc(this);
  m_picture.Paint();
}

int UIOptWizardProblemSheet() {
  ResourceSetter resources(1);
  CGenericPS sheet(IDS_PD_WIZARD_CAPTION);
  sheet.m_nPositionKey = IDD_OPT_PD_INFO;
  CPD_ModelName begin;
  CPDOptInfoPP info;
  // Makes the first page count optimisation models of the wizard's kind.
  begin.m_bOptMode = 1;
  info.m_pBeginPage = &begin;
  sheet.AddPage(&begin);
  sheet.AddPage(&info);
  sheet.m_psh.dwFlags |= PSH_WIZARD;
  const INT_PTR result = sheet.DoModal();
  // The pages are declared after the sheet and so are destroyed before it; removing them first
  // detaches them from the sheet.
  sheet.RemovePage(&info);
  sheet.RemovePage(&begin);
  // Cancel and Back (kEndedByBack) change nothing.
  if (result != ID_WIZFINISH && result != kStressWizardChosen) return 0;
  AnlControl* control = AnlControl::GetCurrent();
  CadInterface* cad = CadInterface::GetCurrent();
  if (!control || !cad) return 0;
  OptModel* model = nullptr;
  if (begin.m_nChoice == CPD_ModelName::kExistingModel) {
    model = info.m_pOptModel;
    // The existing model is re-linked to the chosen simulation model, which may be null.
    if (model) model->SetAnlModel(info.m_pAnlModel);
  } else {
    // A new model gets the typed name and the chosen simulation model.
    model = cad->CreateOptimizationModel(UIGetOptWizardKind(), CaeString(static_cast<const char*>(info.m_strName)),
                                         info.m_pAnlModel, 0);
  }
  if (!model) return 0;
  control->SetCurrentOptModel(model);
  cad->RebuildExplorer();
  // The stress-wizard choice still makes the model current before reporting kStressWizardChosen.
  return result == kStressWizardChosen ? kStressWizardChosen : 1;
}
