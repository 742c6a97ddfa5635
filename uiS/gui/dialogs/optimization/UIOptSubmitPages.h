// The pages of the optimisation parameter sheets: "General" (result-set name, sensitivity only or
// optimisation, design cycles), the shape "Options" page (convergence criteria and constraint
// tolerances, fractions shown as percentages) and the Concept "Options" page (first-iteration
// change and convergence speed). Each page fills itself from an OptParameters record and writes
// its fields back into one.
#pragma once
#include <string>

#include "fea/OptModel.h"
#include "gui/utils/UIPage.h"
#include "gui/wizard/UIPagePicture.h"
#include "mfc/afx.h"
#include "mfc/propsheet.h"
#include "res/ResourceIds.h"

// The wizard's template (IDD_SUBMIT_OPT_GENERAL_WIZARD) shows a picture; on a wizard's first page
// Back leaves the wizard (the sheet ends with -1).
class CSubmitOptOverviewPP : public CUIPage {
 public:
  // Radio order of the optimisation type; kNameOnly hides the type and the design cycles (a
  // Concept run asks for the result set's name only).
  enum Kind : int { kNameOnly = -1, kSensitivityOnly = 0, kOptimize = 1 };
  static constexpr int kMinCycles = 1;
  static constexpr int kMaxCycles = 50;

  explicit CSubmitOptOverviewPP(UINT templateId = IDD_SUBMIT_OPT_GENERAL);

  // Leaves m_nKind at kNameOnly when it is so.
  void FromParameters(const OptParameters& parameters);
  void ToParameters(OptParameters& parameters) const;

  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  void DoDataExchange(CDataExchange* dx) override;

  UINT m_nTemplateId;
  CString m_strResultName;
  int m_nKind = kOptimize;
  int m_nMaxCycles = 0;
  // The model the result set is for: its simulation model's name shortens the names allowed.
  OptModel* m_pOptModel = nullptr;

 protected:
  void OnNameChange();
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  bool IsWizardTemplate() const { return m_nTemplateId == IDD_SUBMIT_OPT_GENERAL_WIZARD; }
  CPagePicture m_picture;
  // The refusal of `name` (a string id and the length allowed), 0 when it can be the new set's.
  UINT NameRefusal(const std::string& name, long& allowed) const;
  void Refuse(UINT id, long allowed);
};

class CSubmitConvergePP : public CUIPage {
 public:
  CSubmitConvergePP();

  // The fractions are shown x 100; the absolute change in objective as stored. ToParameters
  // takes the record the page was filled from: an unchanged percentage keeps its fraction.
  void FromParameters(const OptParameters& parameters);
  void ToParameters(OptParameters& parameters) const;

  void DoDataExchange(CDataExchange* dx) override;

  double m_dActive = 0.0;
  double m_dViolated = 0.0;
  double m_dRelObjective = 0.0;
  double m_dAbsObjective = 0.0;
  double m_dRelVariables = 0.0;
  double m_dMaxViolation = 0.0;
};

class CSubmitConvergeTopoPP : public CUIPage {
 public:
  // Radio order of the change mode; the record keeps 2 - index (relative 2, absolute 1, default 0).
  // kSwitching only while the person moves between relative and absolute.
  enum Change : int { kSwitching = -1, kRelative = 0, kAbsolute = 1, kDefault = 2 };
  static constexpr int kSlowest = 5;

  CSubmitConvergeTopoPP();

  // The first change is shown x 100 when it is relative.
  void FromParameters(const OptParameters& parameters);
  void ToParameters(OptParameters& parameters) const;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_nChange = kRelative;
  int m_nShownMode = kDefault;  // the mode the value field was last shown in
  double m_dFirstChange = 0.0;
  int m_nSpeed = 3;
  // The model whose objective bounds the first change (null: the current optimisation model).
  OptModel* m_pOptModel = nullptr;

 protected:
  void OnRelative();
  void OnAbsolute();
  void OnDefault();
  DECLARE_MESSAGE_MAP()

 private:
  // Shows the field in `mode`: a switch the person makes between relative and absolute converts
  // the value with the part volume.
  void ShowMode(int mode);
  void Switch(int id, int mode);
};
