/*
 * Writes the results view to a VRML file through FerState::ExportVRML and opens the file when it
 * was written. The full template (IDD_VRML_PAGE) has a frames spin, a view check and a hint, while
 * the wizard template shows a picture instead; Full() guards every access to those controls. Two
 * bit masks choose which of the four export choices are enabled and shown, and the chosen radio
 * index decides version, animation and frame method. In optimisation-model mode, OnSetActive opens
 * the result's second model, and Export makes it current only while writing, with
 * CurrentModelKeeper restoring the drawing afterwards.
 */
#include "gui/optwizard/results/UIResOptVRMLPP.h"

#include <algorithm>
#include <cstdlib>

#include "amg/CaeMsgCall.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/FerState.h"
#include "fea/OptModel.h"
#include "gui/dialogs/results/UIVrmlDlg.h"
#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/utils/UIFerSAPI.h"
#include "mfc/services.h"

namespace {

// Shared by every instance: the constructor seeds each page's check from it, so a toggle carries
// over to pages made later.
bool g_view = true;

constexpr int kChoiceIds[] = {IDC_VRML_VERSION1, IDC_VRML_VERSION2, IDC_VRML_INTERPOLATED, IDC_VRML_FRAMES_METHOD};
// The fourth choice's bit also governs the frames label, edit and spin.
constexpr int kFramesBit = 8;

// The drawing's current model and result set, put back when the object goes.
class CurrentModelKeeper {
 public:
  // A null control makes the keeper do nothing. A model or set that was absent is cleared again
  // rather than left as the export set it.
  explicit CurrentModelKeeper(AnlControl* control)
      : control_(control),
        model_(control ? control->CurrentAnlModel() : nullptr),
        set_(control ? control->CurrentResultSet() : nullptr) {}
  ~CurrentModelKeeper() {
    if (!control_) return;
    if (model_)
      control_->SetCurrentAnlModel(model_);
    else
      control_->ClearCurrentAnlModel();
    if (set_)
      control_->SetCurrentResultSet(set_);
    else
      control_->ClearCurrentResultSet();
  }
  CurrentModelKeeper(const CurrentModelKeeper&) = delete;
  CurrentModelKeeper& operator=(const CurrentModelKeeper&) = delete;

 private:
  AnlControl* control_;
  AnlModel* model_;
  FerResultSet* set_;
};

}  // namespace

BEGIN_MESSAGE_MAP(CResOptVRMLPP, CUIPage)
ON_BN_CLICKED(IDC_VRML_VERSION1, OnChoice)
ON_BN_CLICKED(IDC_VRML_VERSION2, OnChoice)
ON_BN_CLICKED(IDC_VRML_INTERPOLATED, OnChoice)
ON_BN_CLICKED(IDC_VRML_FRAMES_METHOD, OnChoice)
ON_BN_CLICKED(IDC_VRML_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_VRML_VIEW, OnViewCheck)
END_MESSAGE_MAP()

CResOptVRMLPP::CResOptVRMLPP(UINT templateId)
    : CUIPage(templateId, kTemplateHelpBase + templateId), m_templateId(templateId), m_view(g_view ? TRUE : FALSE) {
  m_psp.dwFlags |= PSP_HASHELP;
}

bool CResOptVRMLPP::ViewFlag() { return g_view; }

void CResOptVRMLPP::ResetModuleState() { g_view = true; }

void CResOptVRMLPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // The spin and the view check exist only on the full template. m_version is the radio index, 0
  // to 3, counted from IDC_VRML_VERSION1.
  if (Full()) DDX_Control(dx, IDC_VRML_FRAMES_SPIN, m_spin);
  DDX_Text(dx, IDC_VRML_FILE, m_file);
  DDX_Radio(dx, IDC_VRML_VERSION1, m_version);
  if (Full()) DDX_Check(dx, IDC_VRML_VIEW, m_view);
}

BOOL CResOptVRMLPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (auto* generic = dynamic_cast<CGenericPS*>(sheet()); generic && generic->m_toolTip.m_hWnd)
    generic->m_toolTip.AddTool(GetDlgItem(IDC_VRML_BROWSE), resLoadString(IDS_TIP_BROWSE_FILE).c_str());
  if (Full()) {
    EnableFrames();
    SetHint();
    m_spin.SetBuddy(GetDlgItem(IDC_VRML_FRAMES));
    // The spin starts at m_frames, 10 by default.
    m_spin.SetRange(kVrmlMinFrames, kVrmlMaxFrames);
    m_spin.SetPos(m_frames);
  } else if (auto* picture = dynamic_cast<CStatic*>(GetDlgItem(IDC_VRML_PICTURE))) {
    if (m_picture.Attach(LoadBitmap(ResourceSetter::ResourceModule(), IDB_VRML_WIZARD))) picture->SetBitmap(m_picture);
  }
  // Until this is set, UpdateIfInitialised skips UpdateData, because the controls do not exist
  // yet.
  m_initialised = true;
  return TRUE;
}

AnlModel* CResOptVRMLPP::SecondModel() {
  AnlControl* control = CadCurrentAnlControl();
  OptModel* optModel = control ? control->CurrentOptModel() : nullptr;
  OptResultCase* resultCase = optModel ? optModel->CurrentOptResultCase() : nullptr;
  return resultCase ? resultCase->SecondAnlModel() : nullptr;
}

BOOL CResOptVRMLPP::OnSetActive() {
  if (CPropertySheet* owner = sheet()) owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  AnlControl* control = CadCurrentAnlControl();
  AnlModel* second = SecondModel();
  AnlModel* model = second ? second : control ? control->CurrentAnlModel() : nullptr;
  // The name is rebuilt on each activation from the model name plus the extension, replacing any
  // path chosen before.
  if (model) m_file = CString(model->Name().Text()) + "." + resLoadString(IDS_VRML_EXTENSION).c_str();
  UpdateData(FALSE);
  const int choices = Full() ? 4 : 2;
  // Bit i of each mask controls kChoiceIds[i]. For example, a mask of 5 affects the first and
  // third choices. The wizard template handles only the first two.
  for (int i = 0; i < choices; ++i) {
    if (CWnd* choice = GetDlgItem(kChoiceIds[i])) {
      choice->EnableWindow((m_enableMask >> i) & 1);
      choice->ShowWindow((m_showMask >> i) & 1 ? SW_SHOW : SW_HIDE);
    }
  }
  if (Full()) {
    for (int id : {IDC_VRML_FRAMES_LABEL, IDC_VRML_FRAMES, IDC_VRML_FRAMES_SPIN})
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(m_showMask & kFramesBit ? SW_SHOW : SW_HIDE);
    EnableFrames();
  }
  // Opens the result's shape, so the page shows what will be exported.
  if (m_optModelMode && second) {
    CadOpenModel(second->Name().Text(), second->Type());
    UIShowPlainModel(0);
  }
  return CPropertyPage::OnSetActive();
}

void CResOptVRMLPP::EnableFrames() {
  if (!Full()) return;
  // The frames controls are enabled only when the fourth choice is allowed and the frame-method
  // radio is checked.
  const bool frames = (m_enableMask & kFramesBit) && IsDlgButtonChecked(IDC_VRML_FRAMES_METHOD) == BST_CHECKED;
  for (int id : {IDC_VRML_FRAMES_LABEL, IDC_VRML_FRAMES, IDC_VRML_FRAMES_SPIN})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(frames);
}

void CResOptVRMLPP::SetHint() {
  if (Full()) SetDlgItemText(IDC_VRML_HINT, resLoadString(g_view ? IDS_VRML_HINT_VIEW : IDS_VRML_HINT_SAVE).c_str());
}

void CResOptVRMLPP::OnChoice() { EnableFrames(); }

void CResOptVRMLPP::OnBrowse() {
  UpdateData(TRUE);
  CFileDialog dialog(FALSE, resLoadString(IDS_VRML_EXTENSION).c_str(), m_file, OFN_HIDEREADONLY,
                     resLoadString(IDS_VRML_FILTER).c_str(), this);
  if (dialog.DoModal() != IDOK) return;
  m_file = dialog.GetPathName();
  SetDlgItemText(IDC_VRML_FILE, m_file);
}

void CResOptVRMLPP::OnViewCheck() {
  // Each click flips both the flag and the member, which keeps the check and the flag in step.
  g_view = !g_view;
  m_view = g_view ? TRUE : FALSE;
  SetHint();
}

void CResOptVRMLPP::UpdateIfInitialised() {
  if (m_initialised) UpdateData(TRUE);
}

int CResOptVRMLPP::TypedFrames() const {
  // The frames edit is the spin's buddy: a number typed over it counts (the engine refuses one
  // outside 1 to 100); other text leaves the spin's position.
  CString typed;
  GetDlgItemText(IDC_VRML_FRAMES, typed);
  char* end = nullptr;
  const long frames = std::strtol(typed, &end, 10);
  if (typed.IsEmpty() || !end || *end != '\0') return m_spin.GetPos();
  return static_cast<int>(std::clamp<long>(frames, kVrmlMinFrames - 1, kVrmlMaxFrames + 1));
}

int CResOptVRMLPP::Export() {
  UpdateIfInitialised();
  VrmlChoice choice;
  // Index 0 sets the last export argument to 1; index 1 keeps VrmlChoice's defaults; 2 animates; 3
  // animates with the frame method.
  if (m_version == 2) choice.animate = 1;
  if (m_version == 3) choice.animate = 1, choice.frameMethod = 1;
  // The typed frames are read only from an initialised full page; otherwise the stored m_frames is
  // used.
  if (Full() && m_initialised) m_frames = TypedFrames();
  AnlControl* control = CadCurrentAnlControl();
  // Outside optimisation mode the keeper gets null and restores nothing.
  CurrentModelKeeper keep(m_optModelMode ? control : nullptr);
  if (m_optModelMode && control) {
    if (AnlModel* second = SecondModel()) control->SetCurrentAnlModel(second);
    // The export runs with the second model current and no result set.
    if (control->CurrentResultSet()) control->ClearCurrentResultSet();
  }
  CadWaitCursor wait;
  FerState* state = FerState::GetState();
  // The keeper's destructor still restores the drawing while this error unwinds.
  if (!state) CAE_GENERAL_ERROR();
  return state->ExportVRML(CaeString(static_cast<const char*>(m_file)), choice.animate, choice.frameMethod, m_frames,
                           m_version == 0 ? 1 : 0);
}

int CResOptVRMLPP::ExportAndView() {
  const int written = Export();
  // The engine has said why nothing was written: there is nothing to open.
  if (written) ShellExecute(nullptr, nullptr, m_file, nullptr, nullptr, SW_SHOWNORMAL);
  return written;
}

LRESULT CResOptVRMLPP::OnWizardNext() {
  ExportAndView();
  // The export answer is ignored, so the wizard moves on whether or not a file was written.
  return CPropertyPage::OnWizardNext();
}

BOOL CResOptVRMLPP::OnWizardFinish() {
  ExportAndView();
  return CPropertyPage::OnWizardFinish();
}
