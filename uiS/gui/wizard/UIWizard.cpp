/*
 * Keeps the guide's state in one file-scope GuideState and exposes it through free functions: a
 * sheet pointer set and cleared by the sheet itself, the remembered step, a 0 or 1 mark per step,
 * and the kind. Mark changes are stored first and then shown on the open sheet. Save and restore
 * copy the step, marks and material name to and from a drawing's GuideDocState.
 */
#include "gui/wizard/UIWizard.h"

#include "gui/dialogs/units/UIMaterialPP.h"
#include "gui/wizard/UIWizPS.h"

namespace {

struct GuideState {
  CAnlWizPS* sheet = nullptr;
  int step = 0;
  int states[kGuideSteps] = {};
  int kind = -1;
};
GuideState guide;

bool IsStep(int step) { return step >= 0 && step < kGuideSteps; }

constexpr int kProblemStep = GuideStepNumber(GuideStep::ProblemDefinition);
constexpr int kLoadsStep = GuideStepNumber(GuideStep::Loads);  // the vibration guide has no tab for it

}  // namespace

int UIWizardTabIndex(int step, int kind) {
  if (kind != kGuideKindVibration || step < kLoadsStep) return step;
  // For vibration, step 2 stays tab 2, step 3 has no tab (-1) and step 5 is tab 4.
  return step == kLoadsStep ? -1 : step - 1;
}
int UIWizardTabIndex(int step) { return UIWizardTabIndex(step, guide.kind); }

// Vibration tab 3 shows step 4.
int UIWizardStepOfTab(int tab, int kind) { return kind == kGuideKindVibration && tab >= kLoadsStep ? tab + 1 : tab; }

int UIGetWizardKind() { return guide.kind; }
int UIGetWizardKind(const CAnlWizPS* sheet) { return sheet ? sheet->Kind() : guide.kind; }
void UISetWizardKind(int kind) { guide.kind = kind; }

int UIGetWizardStep() { return guide.step; }
void UISetWizardStep(int step) {
  if (IsStep(step)) guide.step = step;
}

int UISetWizardTabState(int step, int done, int) {
  if (!IsStep(step)) return 0;
  // Stored even without a sheet, so a guide built later shows it.
  guide.states[step] = done ? 1 : 0;
  // The vibration Loads step has no tab to mark.
  if (!guide.sheet || (guide.kind == kGuideKindVibration && step == kLoadsStep)) return 0;
  guide.sheet->ShowStepMark(step, guide.states[step] != 0);
  guide.sheet->RequestPageRefresh();
  return 0;
}

int UIGetWizardTabState(int step) { return IsStep(step) ? guide.states[step] : 0; }

void UIRecordWizardStepState(int step, int done) {
  if (!IsStep(step)) return;
  guide.states[step] = done ? 1 : 0;
  if (step != kProblemStep) return;
  // A changed problem definition voids every later step; no window is touched.
  for (int later = kProblemStep + 1; later < kGuideSteps; ++later) guide.states[later] = 0;
  if (guide.step != GuideStepNumber(GuideStep::Introduction)) guide.step = kProblemStep;
}

void UIResetWizardSteps(int problemDefinitionState) {
  UISetWizardTabState(GuideStep::ProblemDefinition, problemDefinitionState);
  if (guide.step != GuideStepNumber(GuideStep::Introduction)) guide.step = kProblemStep;
  // The sheet moves to the step before the marks of steps 2 to 7 are cleared on its tabs.
  if (guide.sheet) guide.sheet->ShowStep(guide.step);
  for (int step = kProblemStep + 1; step < kGuideSteps; ++step) UISetWizardTabState(step, 0);
}

void UISaveWizardState(GuideDocState& state) {
  state.page = guide.step;
  state.partName = UICurrentMaterialName;
  for (int step = 0; step < kGuideSteps; ++step) state.steps[step] = guide.states[step];
}

void UIRestoreWizardState(const GuideDocState& state) {
  // An invalid saved page falls back to the introduction.
  guide.step = IsStep(state.page) ? state.page : 0;
  UICurrentMaterialName = state.partName;
  for (int step = 0; step < kGuideSteps; ++step) guide.states[step] = state.steps[step] ? 1 : 0;
  if (guide.sheet) {
    // Images come first so that the marks applied next have images to show.
    guide.sheet->RenewTabImages();
    UIApplyWizardState(*guide.sheet);
  }
}

void UIApplyWizardState(CAnlWizPS& sheet) {
  for (int step = 0; step < kGuideSteps; ++step) UISetWizardTabState(step, guide.states[step]);
  sheet.ShowStep(guide.step);
}

void UIClearWizardState() {
  UIDestroyWizardSheet();
  // The reset drops the pointer even when destruction did not delete the sheet.
  guide = GuideState();
  UICurrentMaterialName.Empty();
}

CAnlWizPS* UIGetGuideSheet() { return guide.sheet; }
CPropertySheet* UIGetWizardSheet() { return guide.sheet; }

void UIEnterGuideSheet(CAnlWizPS* sheet) { guide.sheet = sheet; }
void UILeaveGuideSheet(const CAnlWizPS* sheet) {
  // A sheet other than the registered one leaving does not clear the pointer.
  if (guide.sheet == sheet) guide.sheet = nullptr;
}

void UIDestroyWizardSheet() {
  if (CAnlWizPS* sheet = guide.sheet) sheet->Destroy();
}

int UIShowWizardSheet(int show) {
  CAnlWizPS* sheet = guide.sheet;
  if (!sheet || !sheet->m_hWnd) return 0;
  const int wasVisible = sheet->IsWindowVisible() ? 1 : 0;
  sheet->ShowWindow(show ? SW_SHOW : SW_HIDE);
  // Answers the visibility from before the change, and 0 when there is no window.
  return wasVisible;
}

bool UIIsWizardModeless() { return guide.sheet && guide.sheet->IsModeless(); }
