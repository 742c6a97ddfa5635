// The optimisation wizard: a tabbed sheet of step pages (problem definition, objective, design
// variables for shape, constraints or controls, solve, results). Each page explains its step,
// shows a picture and has one step button that runs the step's dialog or command inside one CAD
// transaction; tabs of completed steps carry a check mark. The wizard reopens, per kind, on the
// page where it was left while the same optimisation model stays current.
#pragma once
#include <functional>

#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/utils/UIPage.h"
#include "gui/wizard/UIPagePicture.h"
#include "mfc/afx.h"

// The sheet: remembers the index of the page last activated, whatever closes it.
class COptWizSheet : public CGenericPS {
 public:
  COptWizSheet(UINT captionId, int kind);
  // The check marks are shown from the first page on, before the sheet is first activated.
  BOOL OnInitDialog() override;
  int m_nLastPage = 0;
  int m_nKind = 0;
};

// One class serves every step page; its template id selects its behaviour.
class COptWizPP : public CUIPage {
 public:
  explicit COptWizPP(UINT templateId);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // The Concept problem page has a topic of its own.
  DWORD HelpContext() const override;

  void OnTimer(UINT_PTR id);
  void OnPaint();
  BOOL OnQueryNewPalette();
  void OnPaletteChanged(CWnd* focus);
  void OnStepButton();
  void OnBack();
  void OnNext();
  void OnStressWizard();
  // Check marks on the tabs of the steps the current optimisation model has completed.
  void UpdateStepMarks();

  UINT TemplateId() const { return m_nTemplateId; }
  UINT_PTR TimerId() const { return m_nTimer; }
  const CPagePicture& Picture() const { return m_picture; }

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  COptWizSheet* Sheet() const;
  // Runs the page's step with the sheet hidden; the step result (see UIOptRunWizard).
  int RunStep();
  void StartResultsPoll();

  UINT m_nTemplateId;
  UINT_PTR m_nTimer = 0;
  CPagePicture m_picture;
};

// UIOptWizardCommand (UIOptCommands.h), behind "CAEP_OPT_WIZARD" (kind 0) and
// "CAEP_OPT_WIZARD_TOPO" (kind 1), opens the wizard on the page it was left at, or on the
// introduction when the kind has no model or its model is not current.
// Builds and runs the wizard of the kind opened at `startPage`; the index of the page last
// activated.
int UIOptRunWizard(int startPage, int kind);
// Runs the wizard again after a step that ended it (a parked pick resumed) and remembers the page
// it is left on, as the wizard command does.
void UIOptReopenWizard(int startPage, int kind);
// The page the wizard of a kind was last left on; all back to 0 (module load and unload).
int UIOptWizardLastPage(int kind);
void UIOptResetWizardState();
// The page indices the variables and the constraints pages record when their windows are made.
int UIOptWizardVariablePage();
int UIOptWizardConstraintPage();

// Step functions: > 0 the step is done (the wizard advances), 0 stay, -2 (problem step only) the
// user chose the Stress Wizard.
int UIOptWizardObjective();
int UIOptWizardSubmit();
int UIOptWizardResults();

// The results page's poll timer is made through this; tests make it fail (answer 0).
using UIOptWizardTimerMaker = std::function<UINT_PTR(CWnd& page, UINT_PTR id, UINT elapseMs)>;
void UIOptWizardSetTimerMaker(UIOptWizardTimerMaker maker);
