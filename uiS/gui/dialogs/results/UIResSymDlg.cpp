/*
 * The symbol page of the results sheet: LoadSettings fills the controls from the stored view's
 * symbol setting, and StoreControls reads them back into a setting that Apply writes to the view.
 * Choosing a dataset refreshes the location radios and the averaging box, then the component list
 * through OnTypeChange. m_average carries the averaging choice across quantities that cannot be
 * averaged, so the box shows it again when one that can returns. The advanced options reach the
 * setting only after their dialog has once closed with OK; from then on every store copies its
 * size, scale and colour.
 */
#include "gui/dialogs/results/UIResSymDlg.h"

#include "amg/CaeUnit.h"
#include "fea/FerResult.h"
#include "res/ResourceIds.h"

namespace {

constexpr DWORD kSymbolHelp = 0x200A7;
// Entry i is the radio for location i + 1, so a setting's location and a button index differ by
// one in both directions.
constexpr int kLocationRadios[] = {IDC_SYM_NODES, IDC_SYM_CENTROID, IDC_SYM_FACES};  // locations 1, 2, 3
// The size methods the options dialog also uses; StoreControls maps its size mode onto them.
constexpr int kMethodFixed = 0, kMethodPercent = 2;
constexpr int kPercentUnit = 17;

CButton* Button(CWnd& page, int id) { return static_cast<CButton*>(page.GetDlgItem(id)); }

}  // namespace

BEGIN_MESSAGE_MAP(CResSymDlg, CUIPage)
ON_CBN_SELCHANGE(IDC_RES_DATASET, OnDatasetChange)
ON_CBN_SELCHANGE(IDC_RES_TYPE, OnTypeChange)
ON_BN_CLICKED(IDC_RES_ADVANCED, OnAdvanced)
END_MESSAGE_MAP()

CResSymDlg::CResSymDlg() : CUIPage(IDD_RES_SYMBOL, kSymbolHelp) { ResInterface(); }

FerResult* CResSymDlg::GetSelectedResult() {
  // Resolves the dataset combo's selection against the interface's current result set.
  return ResSelectedResult(*this, IDC_RES_DATASET, ResInterface().GetResultSet());
}

void CResSymDlg::ShowLocation(const FerSymbolSetting& setting) {
  // All three are cleared first, so at most one ends checked and a location outside 1 to 3 leaves
  // none checked.
  for (int id : kLocationRadios) Button(*this, id)->SetCheck(BST_UNCHECKED);
  // A nodal-only setting checks the nodes radio and disables the other two; the early return keeps
  // them disabled.
  if (setting.NodalOnly()) {
    Button(*this, IDC_SYM_NODES)->SetCheck(BST_CHECKED);
    GetDlgItem(IDC_SYM_CENTROID)->EnableWindow(FALSE);
    GetDlgItem(IDC_SYM_FACES)->EnableWindow(FALSE);
    return;
  }
  // Re-enabled here because an earlier nodal-only quantity may have disabled them.
  GetDlgItem(IDC_SYM_CENTROID)->EnableWindow(TRUE);
  GetDlgItem(IDC_SYM_FACES)->EnableWindow(TRUE);
  const int location = setting.GetLocation();
  // For example, location 2 checks kLocationRadios[1], the centroid radio.
  if (location >= 1 && location <= 3) Button(*this, kLocationRadios[location - 1])->SetCheck(BST_CHECKED);
}

void CResSymDlg::LoadSettings() {
  const ResView view = ResGetView();
  const FerSymbolSetting symbol = view.settings.GetSymbolSettings();
  FerResultSet* set = ResDisplayedSet(view.settings);
  // The stored result may be missing from the displayed set; a null result then shows the
  // averaging box cleared and disabled.
  const FerResult* result = set->FindResult(symbol.GetResult());
  ShowLocation(symbol);
  // Must come before ShowAverageChoice, which reads m_average.
  m_average = symbol.IsAveraged() != 0;
  ShowAverageChoice(result && result->CanAverage());
  Button(*this, IDC_RES_SHOW)->SetCheck(symbol.IsVisible() ? BST_CHECKED : BST_UNCHECKED);
  // Only results for which CanShowAsSymbol holds are listed, with the stored result preselected.
  ResFillDatasets(*this, IDC_RES_DATASET, set, &FerResult::CanShowAsSymbol, symbol.GetResult());
  ResShowCS(*this, IDC_RES_FRAME, IDC_RES_TYPE, symbol);
  // The components depend on both the dataset and the type, so they are rebuilt after both are
  // filled and only then is the stored component selected.
  ResRebuildComponents(*this, IDC_RES_DATASET, IDC_RES_COMPONENT, IDC_RES_TYPE, set);
  ResSelectComponent(*this, IDC_RES_COMPONENT, symbol.GetComponent());
}

void CResSymDlg::StoreControls(FerSymbolSetting& setting) {
  FerResultSet* set = ResInterface().GetResultSet();
  CaeTransform transform;
  int cylindrical = 0;
  // The coordinate system is read here but written last, through SetCS.
  ResReadCS(*this, IDC_RES_FRAME, IDC_RES_TYPE, transform, cylindrical);
  setting.SetResult(ResSelectedQuantity(*this, IDC_RES_DATASET, set, setting.GetResult()));
  setting.Visible(Button(*this, IDC_RES_SHOW)->GetCheck() == BST_CHECKED);
  // A quantity that cannot be averaged keeps the designer's choice for those that can.
  const FerResult* chosen = set ? set->FindResult(setting.GetResult()) : nullptr;
  // The box updates m_average only for a quantity that can be averaged; otherwise the earlier
  // choice is stored unchanged.
  if (chosen && chosen->CanAverage()) TakeAverageChoice();
  setting.Average(m_average);
  setting.SetComponent(ResSelectedComponentBit(*this, IDC_RES_COMPONENT, setting.GetComponent()));
  setting.SetCS(transform, cylindrical);
  // No location chosen keeps the setting's own.
  for (int i = 0; i < 3; ++i)
    if (Button(*this, kLocationRadios[i])->GetCheck() == BST_CHECKED) setting.SetLocation(i + 1);
  // Until the options dialog is confirmed, the setting keeps its own method, factor, sizes and
  // colour.
  if (!m_bOptionsConfirmed) return;
  // Any size mode other than kFixed stores the percentage method.
  setting.SetMethod(m_optionsDlg.m_nSizeMode == CResSymOptDlg::kFixed ? kMethodFixed : kMethodPercent);
  setting.SetFactor(m_optionsDlg.m_dFactor);
  // The dialog holds host units; percentage and fixed size are converted to native units before
  // storing.
  setting.SetPercent(CaeUnit::HostToNative(kPercentUnit, m_optionsDlg.m_dPercent));
  setting.SetFixedSize(CaeUnit::HostToNative(CaeUtLength, m_optionsDlg.m_dFixedSize));
  // A colour outside the list keeps the setting's own.
  const int code = CColorNameList().CodeAtIndex(m_optionsDlg.m_nColor);
  if (code >= 0) setting.SetColor(static_cast<FerColor>(code));
}

void CResSymDlg::Apply() {
  ResView view = ResGetView();
  // Read, change, write back: fields that StoreControls leaves alone keep their stored values.
  FerSymbolSetting symbol = view.settings.GetSymbolSettings();
  StoreControls(symbol);
  view.settings.SetSymbolSettings(symbol);
  ResStoreView(view);
}

BOOL CResSymDlg::OnApply() {
  // A page whose window was never created stores nothing, and TRUE still lets the sheet go on.
  if (m_hWnd) Apply();
  return TRUE;
}

void CResSymDlg::OnAdvanced() {
  const ResView view = ResGetView();
  FerSymbolSetting symbol = view.settings.GetSymbolSettings();
  // The controls go into a copy, so the options dialog starts from what the page shows while the
  // view itself stays unchanged.
  StoreControls(symbol);
  m_optionsDlg.SetSymbolSetting(symbol);
  // Cancel leaves the flag as it was; once set it stays set for this page.
  if (m_optionsDlg.DoModal() == IDOK) m_bOptionsConfirmed = 1;
}

BOOL CResSymDlg::OnInitDialog() {
  // The frame and type lists are filled before the base initialisation and before LoadSettings
  // selects in them.
  ResFillFrameAndType(*this, IDC_RES_FRAME, IDC_RES_TYPE);
  CPropertyPage::OnInitDialog();
  LoadSettings();
  m_nInitialized = 1;
  return TRUE;
}

void CResSymDlg::OnDatasetChange() {
  FerResult* result = GetSelectedResult();
  // A copy carrying the newly chosen quantity lets ShowLocation judge nodal-only for it without
  // touching the view.
  FerSymbolSetting copy = ResGetView().settings.GetSymbolSettings();
  if (result) copy.SetResult(result->QuantityType());
  ShowLocation(copy);
  // The box holds the choice while it is enabled: keep it before it changes.
  if (GetDlgItem(IDC_RES_AVERAGE)->IsWindowEnabled()) TakeAverageChoice();
  ShowAverageChoice(result && result->CanAverage());
  // Rebuilds the component list for the new dataset.
  OnTypeChange();
}

// A quantity that cannot be averaged shows the box cleared and disabled; one that can shows what
// the designer chose for such quantities, which a quantity of the other kind in between leaves as
// it was.
void CResSymDlg::ShowAverageChoice(bool canAverage) {
  Button(*this, IDC_RES_AVERAGE)->SetCheck(canAverage && m_average ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDC_RES_AVERAGE)->EnableWindow(canAverage ? TRUE : FALSE);
}

void CResSymDlg::TakeAverageChoice() { m_average = Button(*this, IDC_RES_AVERAGE)->GetCheck() == BST_CHECKED; }

void CResSymDlg::OnTypeChange() {
  // Uses the interface's current result set, as GetSelectedResult does.
  ResRebuildComponents(*this, IDC_RES_DATASET, IDC_RES_COMPONENT, IDC_RES_TYPE, ResInterface().GetResultSet());
}
