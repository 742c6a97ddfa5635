/*
 * Runs the results window's animation from a page of the results sheet. The constructor starts it,
 * and the buttons write the sliders to the view before acting. Leaving, cancelling or destroying
 * the page stops and finishes it. StopAnimation sets finished_ and activation clears it, so the
 * destructor cleans up only an animation left running. With an optimisation result set and model,
 * the page first sets up that set's display.
 */
#include "gui/dialogs/results/UIResAnmDlg.h"

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlModel.h"
#include "fea/FerResult.h"
#include "gui/dialogs/results/UIResColDlg.h"
#include "gui/dialogs/results/UIResPageSupport.h"
#include "gui/dialogs/results/UIResTabPS.h"
#include "gui/utils/UIFerSAPI.h"
#include "res/ResourceIds.h"

namespace {

constexpr DWORD kAnimationHelp = kTemplateHelpBase + IDD_RES_ANIMATION;
// Passed as the repetition count.
constexpr int kEndless = -1;
// Quantities of the optimisation displays: the model's shapes and the Concept material.
constexpr int kShapeQuantity = 3, kConceptQuantity = 29, kMagnitude = 8;

CSliderCtrl* Slider(CWnd& page, int id) { return static_cast<CSliderCtrl*>(page.GetDlgItem(id)); }

}  // namespace

BEGIN_MESSAGE_MAP(CResAnmDlg, CUIPage)
ON_BN_CLICKED(IDC_ANM_PLAY, OnPlay)
ON_BN_CLICKED(IDC_ANM_STOP, OnStop)
ON_BN_CLICKED(IDC_ANM_NEXT, OnForward)
ON_BN_CLICKED(IDC_ANM_BACK, OnBack)
END_MESSAGE_MAP()

CResAnmDlg::CResAnmDlg() : CUIPage(IDD_RES_ANIMATION, kAnimationHelp) {
  ResState().AnimateInit();
  ResInterface();
}

CResAnmDlg::~CResAnmDlg() {
  // StopAnimation has already finished the animation and refreshed the image.
  if (finished_) return;
  FerState* state = FerState::GetState();
  if (!state || !state->IsAnimationInitialized()) return;
  state->AnimateStop();
  state->AnimateDone();
  state->UpdateImage();
}

void CResAnmDlg::StoreSettings() {
  if (!m_hWnd) return;
  UISetAnimationSettings(kEndless, Slider(*this, IDC_ANM_STEP)->GetPos(),
                         static_cast<double>(Slider(*this, IDC_ANM_SPEED)->GetPos()));
}

void CResAnmDlg::StopAnimation() {
  FerState& state = ResState();
  state.AnimateStop();
  StoreSettings();
  state.AnimateStop();
  const bool wasShowingAFrame = state.IsAnimationInitialized();
  state.AnimateDone();
  // A finished animation leaves the window on the static picture, not on the frame it stopped at.
  if (wasShowingAFrame) state.UpdateImage();
  // Activation clears this flag again.
  finished_ = true;
}

BOOL CResAnmDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SetupOptimisationDisplay();
  m_nActivations = 1;
  CheckRadioButton(IDC_ANM_FULL, IDC_ANM_FORWARD, IDC_ANM_FULL);
  int repetitions = 0, frames = 0, kind = 0, modal = 0;
  double speed = 0;
  // Only the frame count and speed are used; the other settings are read and dropped.
  UIGetAnimationSettings(repetitions, frames, speed, kind, modal);
  Slider(*this, IDC_ANM_SPEED)->SetRange(kMinSpeed, kMaxSpeed);
  Slider(*this, IDC_ANM_SPEED)->SetPos(static_cast<int>(speed));
  Slider(*this, IDC_ANM_STEP)->SetRange(kMinFrames, kMaxFrames);
  Slider(*this, IDC_ANM_STEP)->SetPos(frames);
  return TRUE;
}

BOOL CResAnmDlg::OnSetActive() {
  // OnInitDialog sets the counter to 1 on the first activation, so that OnSetActive skips the
  // setup just done and moves it to 2. Each later activation repeats the setup.
  if (m_nActivations >= 2) SetupOptimisationDisplay();
  if (m_nActivations >= 1) m_nActivations = 2;
  finished_ = false;
  return CPropertyPage::OnSetActive();
}

BOOL CResAnmDlg::OnKillActive() {
  StopAnimation();
  GetDlgItem(IDC_ANM_PLAY)->EnableWindow(TRUE);
  return CPropertyPage::OnKillActive();
}

// Cancel only stops the animation; the base handler is not called.
void CResAnmDlg::OnCancel() { StopAnimation(); }

void CResAnmDlg::SetupOptimisationDisplay() {
  if (!m_pResultSet || !m_pModel) return;
  UIShowResultSet(m_pResultSet, m_pModel, 0);
  ResState().AnimateInit();
  const bool shape = m_pResultSet->IsModelShape() != 0;
  // A shape set shows the deformed shape and a material set shows colours. Both settings take the
  // same quantity, and each is visible only for its own kind.
  const int quantity = shape ? kShapeQuantity : kConceptQuantity;
  ResView view = ResGetView();
  FerDeformedSetting deformed = view.settings.GetDeformedSettings();
  deformed.SetResult(quantity);
  deformed.Visible(shape ? 1 : 0);
  deformed.SetComponent(kMagnitude);
  deformed.SetMethod(FerScaleFactor);
  deformed.SetFactor(1.0);
  deformed.ShowUndeformed(0);
  view.settings.SetDeformedSettings(deformed);
  FerColorSetting color = view.settings.GetColorSettings();
  color.SetResult(quantity);
  color.Visible(m_pResultSet->IsModelConcept() ? 1 : 0);
  color.Average(0);
  color.Error(0);
  color.SetComponent(0);
  color.UseFactorOfSafety(0);
  view.settings.SetColorSettings(color);
  ResStoreView(view);
  UISetResultSubSet(m_pResultSet->NumSubSets());
  // The colour page reloads so its controls show the settings just stored.
  if (auto* sheet = dynamic_cast<CResTabPS*>(this->sheet())) {
    sheet->Redraw(0);
    sheet->m_colorPage.LoadSettings();
  }
}

void CResAnmDlg::OnPlay() {
  // The sliders go to the view first, so the run uses the shown frames and speed. Play stays
  // disabled until Stop or leaving the page.
  StoreSettings();
  const bool full = IsDlgButtonChecked(IDC_ANM_FULL) == BST_CHECKED;
  GetDlgItem(IDC_ANM_PLAY)->EnableWindow(FALSE);
  CadWaitCursor wait;
  UIAnimate(full ? 1 : 0);
}

void CResAnmDlg::OnStop() {
  ResState().AnimateStop();
  GetDlgItem(IDC_ANM_PLAY)->EnableWindow(TRUE);
}

void CResAnmDlg::OnForward() {
  StoreSettings();
  ResState().AnimateStep(1);
  ResState().UpdateImage();
}

void CResAnmDlg::OnBack() {
  StoreSettings();
  ResState().AnimateStep(-1);
  ResState().UpdateImage();
}
