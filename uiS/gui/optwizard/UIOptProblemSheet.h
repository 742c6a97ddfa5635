// The problem-definition step of the optimisation wizard: a new or an existing optimisation
// model of the wizard's kind, its name and the simulation model it optimises. Nothing is made or
// changed before Finish.
#pragma once
#include "gui/wizard/UIPagePicture.h"
#include "gui/wizard/UIWizBasePP.h"
#include "mfc/afx.h"

class AnlModel;
class OptModel;

// The problem sheet's answer when the user chose the stress wizard instead.
inline constexpr int kStressWizardChosen = -2;

// "Begin Model": start a new model or open an existing one.
class CPD_ModelName : public CWizBasePP {
 public:
  enum Choice : int { kNone = -1, kNewModel = 0, kExistingModel = 1 };
  CPD_ModelName();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardBack() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnStartNew();
  void OnOpenExisting();
  void OnPaint();

  int m_bOptMode = 0;  // 1 when the optimisation wizard builds the page
  int m_nChoice = kNone;
  CPagePicture m_picture;

 protected:
  DECLARE_MESSAGE_MAP()
};

// "Model Name and Simulation Model".
class CPDOptInfoPP : public CUIPage {
 public:
  CPDOptInfoPP();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnSelectOptModel();
  void OnSelectAnlModel();
  void OnNameChange();
  void OnPaint();
  // Whether the name may be given; says why not (invalid, too long).
  static bool CheckName(const CString& name);

  OptModel* m_pOptModel = nullptr;
  AnlModel* m_pAnlModel = nullptr;
  CString m_strName;
  CString m_strOptModel;
  CString m_strAnlModel;
  CPD_ModelName* m_pBeginPage = nullptr;
  CPagePicture m_picture;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void SelectAnlModelName();
};

// Runs the step: 1 after Finish (the model made or re-linked and current), -2 when the user
// chose the Stress Wizard (the model too), 0 when cancelled (nothing changed).
int UIOptWizardProblemSheet();
