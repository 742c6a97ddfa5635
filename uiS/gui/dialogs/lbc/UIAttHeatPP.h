// The "Heat Transfer" page of the attribute sheet: type, name, the environment's value and, for
// a convection or a volumetric heat flow, a constant or temperature-dependent film coefficient
// or heat generation (a graph of native values against native temperatures).
#pragma once

#include <memory>

#include "amg/CaeGraph.h"
#include "gui/utils/UIPage.h"
#include "mfc/afx.h"
#include "mfc/propsheet.h"

class CAttPS;

class CAttHeatPP : public CUIPage {
 public:
  CAttHeatPP();

  void UpdateControls();
  // Sets a title static's text and makes the static as wide as the text; the new width.
  int SetTitleText(int titleId, const CString& text);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

  // The values a new environment of a category starts from, host units: its temperature at the
  // model's reference temperature, a film coefficient of still air, 0 for what only the designer
  // can give (a heat flow, flux or generation).
  static double StartValue(int category);
  static double StartConstantValue(int category);

  BOOL m_bNameEdited = FALSE;
  std::unique_ptr<CaeGraph> m_pFilmGraph;
  std::unique_ptr<CaeGraph> m_pHeatGenGraph;
  double m_dValue = 0.0;
  int m_bTempDependent = 0;  // radio: 0 constant, 1 temperature dependent
  double m_dConstantValue = 0.0;
  int m_nType = 0;
  CString m_strName;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnTypeChange();
  void OnTable();
  void OnNameKillFocus() { m_bNameEdited = TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  CAttPS* AttSheet() const;
  int Category() const;
  void UpdateGeometry(int category);
  void UpdateGroups(int category);
  void UpdateTexts(int category);
  // The unit types of the upper value (a temperature, flux or flow) and of the constant value (a
  // film coefficient or heat generation) of a category.
  int ValueUnitType(int category) const;
  int ConstantUnitType(int category) const;

  int m_nShownCategory = -1;  // the category whose start values the edits may show (new environments)
};
