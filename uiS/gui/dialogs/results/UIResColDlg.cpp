/*
 * Links the colour-display controls with the view's colour setting. LoadSettings fills the
 * controls from the view, StoreControls reads them back into a setting, and Apply writes that
 * setting into the view. Once the Contour Range dialog is confirmed with OK, each later
 * StoreControls applies its range, colour style and factor of safety whenever the dataset's unit
 * type matches. The averaging boxes are backed by a remembered choice, so quantities that cannot
 * be averaged don't erase it. In optimisation mode the page switches the display between the
 * sheet's result sets.
 */
#include "gui/dialogs/results/UIResColDlg.h"

#include <cmath>

#include "amg/CaeMsgCall.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlModel.h"
#include "fea/FerResult.h"
#include "gui/dialogs/results/UIResPageSupport.h"
#include "gui/dialogs/results/UIResTabPS.h"
#include "gui/utils/UIFerSAPI.h"
#include "res/ResourceIds.h"

namespace {

constexpr DWORD kColorHelp = kTemplateHelpBase + IDD_RES_COLOR;
constexpr int kByValue = 4, kContours = 0;
constexpr int kTop = 0, kBottom = 2;
// Allowables this close are one value: the field may show fewer digits than the value holds.
constexpr double kSameAllowable = 1e-5;

CButton* Button(CWnd& page, int id) { return static_cast<CButton*>(page.GetDlgItem(id)); }
bool Checked(CWnd& page, int id) { return Button(page, id)->GetCheck() == BST_CHECKED; }

}  // namespace

BEGIN_MESSAGE_MAP(CResColDlg, CUIPage)
ON_CBN_SELCHANGE(IDC_RES_DATASET, OnDatasetChange)
ON_CBN_SELCHANGE(IDC_RES_TYPE, OnTypeChange)
ON_CBN_SELCHANGE(IDC_RES_SETS, OnResultSetChange)
ON_BN_CLICKED(IDC_RES_AVERAGE, OnAverage)
ON_BN_CLICKED(IDC_RES_ERROR, OnError)
ON_BN_CLICKED(IDC_RES_ADVANCED, OnAdvanced)
END_MESSAGE_MAP()

CResColDlg::CResColDlg() : CUIPage(IDD_RES_COLOR, kColorHelp) { ResInterface(); }

FerResultSet* CResColDlg::DisplayedSet() const { return ResInterface().GetResultSet(); }

void CResColDlg::LoadSettings() {
  // Runs only after OnInitDialog has set m_nInitialized and while the window exists.
  if (!m_nInitialized || !m_hWnd) return;
  const ResView view = ResGetView();
  const FerColorSetting color = view.settings.GetColorSettings();
  FerResultSet* set = ResDisplayedSet(view.settings);
  const FerResult* result = set->FindResult(color.GetResult());
  // The view's flags become the remembered choice before the boxes show it.
  m_averageChoice = {color.IsAveraged() != 0, color.IsError() != 0};
  ShowAverageChoice(result && result->CanAverage());
  Button(*this, IDC_RES_SHOW)->SetCheck(color.IsVisible() ? BST_CHECKED : BST_UNCHECKED);
  Button(*this, IDC_RES_BY_VALUE)->SetCheck(color.GetMethod() == kByValue ? BST_CHECKED : BST_UNCHECKED);
  Button(*this, IDC_RES_CONTOURS)->SetCheck(color.GetMethod() == kByValue ? BST_UNCHECKED : BST_CHECKED);
  ResFillDatasets(*this, IDC_RES_DATASET, set, &FerResult::CanShowAsColors, color.GetResult());
  const bool shells = ResAnyShells();
  GetDlgItem(IDC_RES_TOP)->EnableWindow(shells ? TRUE : FALSE);
  GetDlgItem(IDC_RES_BOTTOM)->EnableWindow(shells ? TRUE : FALSE);
  // Any other surface value leaves both radio buttons as they were.
  if (shells && (color.GetSurface() == kTop || color.GetSurface() == kBottom)) {
    Button(*this, IDC_RES_TOP)->SetCheck(color.GetSurface() == kTop ? BST_CHECKED : BST_UNCHECKED);
    Button(*this, IDC_RES_BOTTOM)->SetCheck(color.GetSurface() == kBottom ? BST_CHECKED : BST_UNCHECKED);
  }
  ResShowCS(*this, IDC_RES_FRAME, IDC_RES_TYPE, color);
  // Components are rebuilt once the dataset combo is filled, since the rebuild reads that combo.
  ResRebuildComponents(*this, IDC_RES_DATASET, IDC_RES_COMPONENT, IDC_RES_TYPE, set);
  ResSelectComponent(*this, IDC_RES_COMPONENT, color.GetComponent());
}

void CResColDlg::StoreControls(FerColorSetting& setting) {
  FerResultSet* set = DisplayedSet();
  const int quantity = ResSelectedQuantity(*this, IDC_RES_DATASET, set, setting.GetResult());
  CaeTransform transform;
  int cylindrical = 0;
  ResReadCS(*this, IDC_RES_FRAME, IDC_RES_TYPE, transform, cylindrical);
  // The old quantity and factor-of-safety use are kept before being overwritten; the rules below
  // compare against them.
  const int oldQuantity = setting.GetResult();
  const int oldSafety = setting.FactorOfSafetyUsed();
  setting.SetResult(quantity);
  setting.Visible(Checked(*this, IDC_RES_SHOW));
  // A quantity that cannot be averaged keeps the designer's choice for those that can.
  const FerResult* chosen = set ? set->FindResult(quantity) : nullptr;
  if (chosen && chosen->CanAverage()) TakeAverageChoice();
  setting.Average(m_averageChoice.average);
  setting.Error(m_averageChoice.error);
  setting.SetComponent(ResSelectedComponentBit(*this, IDC_RES_COMPONENT, setting.GetComponent()));
  setting.SetCS(transform, cylindrical);
  setting.SetMethod(Checked(*this, IDC_RES_BY_VALUE) ? kByValue : kContours);
  if (ResAnyShells()) setting.SetSurface(Checked(*this, IDC_RES_TOP) ? kTop : kBottom);
  if (quantity != oldQuantity && oldSafety) setting.UseFactorOfSafety(0);
  // A range and a factor of safety hold for results of the unit type they were typed for: a
  // dataset of another type shows its full range without a factor of safety.
  const FerResult* result = set ? set->FindResult(quantity) : nullptr;
  const FerResult* previous = set ? set->FindResult(oldQuantity) : nullptr;
  // The range's unit is the dialog's once confirmed, else the previous quantity's. Unconfirmed,
  // moving from a stress to a displacement changes the unit. That gives the full range and no
  // factor of safety; range types are stored one above the dialog's index.
  const CaeUnitType rangeUnit = m_bRangeConfirmed ? m_rangeDlg.m_nUnitType
                                : previous        ? previous->UnitType()
                                                  : CaeUtNone;
  if (!result || result->UnitType() != rangeUnit) {
    setting.SetRangeType(CResColOptDlg::kFullRange + 1);
    setting.UseFactorOfSafety(0);
  }
  // Without a confirmed dialog, or for a dataset of another unit type, the dialog's values stay
  // unused and a colour style above 3 falls back to 0.
  if (!m_bRangeConfirmed || !result || result->UnitType() != m_rangeDlg.m_nUnitType) {
    if (setting.GetColorStyle() > 3) setting.SetColorStyle(0);
    return;
  }
  const CaeUnit unit(m_rangeDlg.m_nUnitType);
  setting.SetRangeType(m_rangeDlg.m_nRangeType + 1);
  // The dialog's values are in host units and are stored in native units.
  setting.SetRange(unit.HostToNative(m_rangeDlg.m_dMinimum), unit.HostToNative(m_rangeDlg.m_dMaximum),
                   unit.HostToNative(m_rangeDlg.m_dIncrement));
  setting.SetNumberIntervals(m_rangeDlg.m_nIncrements);
  setting.SetColorStyle(m_rangeDlg.m_nColorStyle);
  // Off gives 0, a material-based factor 2, and any other kind 1.
  const int safety = !m_rangeDlg.m_bSafety ? 0 : m_rangeDlg.m_nSafetyKind == CResColOptDlg::kMaterialBased ? 2 : 1;
  setting.UseFactorOfSafety(safety);
  // A value typed over the one the display chose is the user's own: what it was no longer holds.
  const double allowable = unit.HostToNative(m_rangeDlg.m_dAllowable);
  const double before = setting.GetFactorOfSafetyValue();
  // The test is relative. With 250 stored, 250.001 differs by 0.001, below 0.0025, so the text
  // stays; with 0 stored, any change clears it.
  if (std::abs(allowable - before) > kSameAllowable * std::abs(before)) setting.SetFactorOfSafetyValueIs(CaeString());
  setting.SetFactorOfSafetyValue(allowable);
}

void CResColDlg::Apply() {
  ResView view = ResGetView();
  FerColorSetting color = view.settings.GetColorSettings();
  StoreControls(color);
  view.settings.SetColorSettings(color);
  ResStoreView(view);
}

BOOL CResColDlg::OnApply() {
  // Returns TRUE even before the window exists, so applying this page cannot fail.
  if (m_hWnd) Apply();
  return TRUE;
}

void CResColDlg::ShowSelectedResultSet(int applyDefaults) {
  // Only the optimisation results command fills the sets and model.
  if (!m_pModel || m_resultSets.empty()) return;
  const int selected = static_cast<CComboBox*>(GetDlgItem(IDC_RES_SETS))->GetCurSel();
  // With no selection, the first set is shown.
  FerResultSet* set = m_resultSets[static_cast<std::size_t>(selected < 0 ? 0 : selected)];
  UIShowResultSet(set, m_pModel, 0);
  if (applyDefaults) ResState().DefaultDisplay(0);
  if (auto* sheet = dynamic_cast<CResTabPS*>(this->sheet())) sheet->Redraw(0);
  LoadSettings();
}

BOOL CResColDlg::OnInitDialog() {
  ResFillFrameAndType(*this, IDC_RES_FRAME, IDC_RES_TYPE);
  CPropertyPage::OnInitDialog();
  auto* sets = static_cast<CComboBox*>(GetDlgItem(IDC_RES_SETS));
  for (FerResultSet* set : m_resultSets) sets->AddString(set->Name().Str().c_str());
  if (!m_resultSets.empty()) sets->SetCurSel(0);
  // The set combo is shown only when there are at least two sets.
  sets->ShowWindow(m_resultSets.size() >= 2 ? SW_SHOW : SW_HIDE);
  // This runs while m_nInitialized is still 0, so its own LoadSettings returns early; the call
  // below fills the controls once.
  ShowSelectedResultSet(1);
  m_nInitialized = 1;
  LoadSettings();
  return TRUE;
}

BOOL CResColDlg::OnSetActive() {
  // Other pages (animation) change the display: from the second activation on, show again.
  if (m_nInitialized == 2) ShowSelectedResultSet(1);
  // The first activation only moves 1 to 2; from then on each activation shows the set again.
  if (m_nInitialized) m_nInitialized = 2;
  return CPropertyPage::OnSetActive();
}

// A quantity that cannot be averaged shows both boxes cleared and disabled; one that can shows
// what the designer chose for such quantities, which a quantity of the other kind in between
// leaves as it was.
void CResColDlg::ShowAverageChoice(bool canAverage) {
  // Unavailable boxes are only shown cleared; the remembered choice itself is left as it was.
  const bool average = canAverage && m_averageChoice.average;
  const bool error = canAverage && m_averageChoice.error;
  Button(*this, IDC_RES_AVERAGE)->SetCheck(average ? BST_CHECKED : BST_UNCHECKED);
  Button(*this, IDC_RES_ERROR)->SetCheck(error ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDC_RES_AVERAGE)->EnableWindow(canAverage ? TRUE : FALSE);
  GetDlgItem(IDC_RES_ERROR)->EnableWindow(canAverage ? TRUE : FALSE);
}

void CResColDlg::TakeAverageChoice() {
  m_averageChoice = {Checked(*this, IDC_RES_AVERAGE), Checked(*this, IDC_RES_ERROR)};
}

void CResColDlg::UpdateAverageEnables() {
  // The boxes hold the choice while they are enabled: keep it before they change.
  if (GetDlgItem(IDC_RES_AVERAGE)->IsWindowEnabled()) TakeAverageChoice();
  FerResult* result = ResSelectedResult(*this, IDC_RES_DATASET, DisplayedSet());
  ShowAverageChoice(result && result->CanAverage());
}

void CResColDlg::OnDatasetChange() {
  UpdateAverageEnables();
  ResRebuildComponents(*this, IDC_RES_DATASET, IDC_RES_COMPONENT, IDC_RES_TYPE, DisplayedSet());
}

void CResColDlg::OnTypeChange() {
  ResRebuildComponents(*this, IDC_RES_DATASET, IDC_RES_COMPONENT, IDC_RES_TYPE, DisplayedSet());
}

void CResColDlg::OnAverage() {
  // Average and Error exclude each other: checking one clears the other.
  if (Checked(*this, IDC_RES_AVERAGE)) Button(*this, IDC_RES_ERROR)->SetCheck(BST_UNCHECKED);
}

void CResColDlg::OnError() {
  if (Checked(*this, IDC_RES_ERROR)) Button(*this, IDC_RES_AVERAGE)->SetCheck(BST_UNCHECKED);
}

void CResColDlg::OnAdvanced() {
  const ResView view = ResGetView();
  // The controls are stored into a copy that seeds the dialog; the view is not changed.
  FerColorSetting color = view.settings.GetColorSettings();
  StoreControls(color);
  m_rangeDlg.SetColorSetting(color);
  // Cancel keeps any earlier confirmation.
  if (m_rangeDlg.DoModal() == IDOK) m_bRangeConfirmed = 1;
}

// Switching sets keeps the current display settings; no defaults are applied.
void CResColDlg::OnResultSetChange() { ShowSelectedResultSet(0); }
