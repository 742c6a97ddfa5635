/*
 * Lets the person choose how modes or load factors are extracted: the lowest n, all within a
 * range, n above a lower bound, or the lowest n within a range. SetAnalysisType must be called
 * before the page is shown, because OnInitDialog reads the type to pick the texts, the unit labels
 * and the initial enabling. Each radio click re-enables the fields for the ticked choice, and
 * OnKillActive refuses a ranged choice whose bounds are out of order. MethodOf turns the stored
 * choice into the deck writer's constant.
 */
#include "gui/dialogs/analysis/UISubmitModesPP.h"

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlWriter.h"
#include "mfc/controls.h"
#include "mfc/ddx.h"

namespace {

constexpr DWORD kVibrationHelp = 0x8000000c;
// The analysis type that means vibration; any other type gets the load-factor texts, hidden unit
// labels and a default of 2 modes.
constexpr int kVibration = 1;
constexpr int kMaxModes = 1000000;
// Typed counts are accepted up to kMaxModes, while the spin arrows only step from 1 to this value.
constexpr int kModesSpinTop = 300;
// Radio controls in Choice order, so an index into this array is a Choice value (kChoices[2] is
// the Above radio).
const int kChoices[] = {IDC_MODES_LOWEST, IDC_MODES_ALL_IN_RANGE, IDC_MODES_ABOVE, IDC_MODES_LOWEST_IN_RANGE};

void SetText(CWnd& page, int id, UINT stringId) {
  if (CWnd* control = page.GetDlgItem(id)) control->SetWindowText(resLoadString(stringId).Text());
}

}  // namespace

BEGIN_MESSAGE_MAP(CSubmitModesPP, CUIPage)
ON_BN_CLICKED(IDC_MODES_LOWEST, OnChoice)
ON_BN_CLICKED(IDC_MODES_ALL_IN_RANGE, OnChoice)
ON_BN_CLICKED(IDC_MODES_ABOVE, OnChoice)
ON_BN_CLICKED(IDC_MODES_LOWEST_IN_RANGE, OnChoice)
END_MESSAGE_MAP()

CSubmitModesPP::CSubmitModesPP() : CUIPage(IDD_SUBMIT_MODES, kTemplateHelpBase + IDD_SUBMIT_MODES) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CSubmitModesPP::SetAnalysisType(int type) {
  m_nAnalysisType = type;
  // The choice is reset too: type 1 gives kLowest with 3 modes, any other type kLowest with 2.
  m_nMethod = kLowest;
  m_nNumModes = type == kVibration ? 3 : 2;
}

int CSubmitModesPP::MethodOf(int choice) {
  switch (choice) {
    case kAllInRange: return AnlWriter::kModesAllInRange;
    case kAbove: return AnlWriter::kModesAbove;
    case kLowestInRange: return AnlWriter::kModesLowestInRange;
    // Any other value, including the -1 of an m_nMethod never set, maps to kModesLowest.
    default: return AnlWriter::kModesLowest;
  }
}

void CSubmitModesPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Radio(dx, IDC_MODES_LOWEST, m_nMethod);
  DDX_Text(dx, IDC_MODES_COUNT, m_nNumModes);
  DDV_MinMaxInt(dx, m_nNumModes, 1, kMaxModes);
  DDX_Text(dx, IDC_MODES_LOWER, m_dLower);
  DDX_Text(dx, IDC_MODES_UPPER, m_dUpper);
}

BOOL CSubmitModesPP::OnInitDialog() {
  const bool vibration = m_nAnalysisType == kVibration;
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  const std::string unit =
      table ? table->IdToShortString(CaeUnitSystem::GetHostUnit(CaeUtFrequency)).c_str() : std::string();
  // The unit is the host's frequency unit, empty when no unit table is current; it is shown only
  // for vibration.
  for (int id : {IDC_MODES_LOWER_UNIT, IDC_MODES_UPPER_UNIT})
    if (CWnd* label = GetDlgItem(id)) {
      label->SetWindowText(unit.c_str());
      label->ShowWindow(vibration ? SW_SHOW : SW_HIDE);
    }
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_MODES_COUNT_SPIN))) spin->SetRange32(1, kModesSpinTop);
  SetText(*this, IDC_MODES_GROUP, vibration ? IDS_MODES_FREQUENCY_GROUP : IDS_MODES_FACTOR_GROUP);
  SetText(*this, IDC_MODES_ABOVE, vibration ? IDS_MODES_ABOVE_FREQUENCY : IDS_MODES_ABOVE_FACTOR);
  SetText(*this, IDC_MODES_LOWER_LABEL, vibration ? IDS_MODES_LOWER_FREQUENCY : IDS_MODES_LOWER_FACTOR);
  SetText(*this, IDC_MODES_UPPER_LABEL, vibration ? IDS_MODES_UPPER_FREQUENCY : IDS_MODES_UPPER_FACTOR);
  // Uses the stored choice, since the radios are only ticked by the data exchange in the base
  // OnInitDialog below.
  EnableForChoice(m_nMethod);
  CPropertyPage::OnInitDialog();
  // The spin steps the count shown beside it: it starts where the count does.
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_MODES_COUNT_SPIN))) {
    spin->SetBuddy(GetDlgItem(IDC_MODES_COUNT));
    spin->SetPos(m_nNumModes);
  }
  return TRUE;
}

int CSubmitModesPP::CheckedChoice() const {
  // The first ticked radio's index; with none ticked the stored choice, which itself changes only
  // at the next data exchange.
  for (int i = 0; i < 4; ++i)
    if (auto* radio = static_cast<CButton*>(GetDlgItem(kChoices[i])); radio && radio->GetCheck() == BST_CHECKED)
      return i;
  return m_nMethod;
}

void CSubmitModesPP::EnableForChoice(int choice) {
  // Lowest enables only the count; AllInRange both bounds; Above the count and the lower bound;
  // LowestInRange all three.
  const bool count = choice == kLowest || choice == kAbove || choice == kLowestInRange;
  const bool lower = choice == kAllInRange || choice == kAbove || choice == kLowestInRange;
  const bool upper = choice == kAllInRange || choice == kLowestInRange;
  auto enable = [this](std::initializer_list<int> ids, bool on) {
    for (int id : ids)
      if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
  };
  enable({IDC_MODES_COUNT, IDC_MODES_COUNT_SPIN, IDC_MODES_COUNT_LABEL}, count);
  enable({IDC_MODES_LOWER, IDC_MODES_LOWER_UNIT, IDC_MODES_LOWER_LABEL}, lower);
  enable({IDC_MODES_UPPER, IDC_MODES_UPPER_UNIT, IDC_MODES_UPPER_LABEL}, upper);
}

void CSubmitModesPP::OnChoice() { EnableForChoice(CheckedChoice()); }

// A range whose upper bound is not above its lower one finds nothing: refused, the page stays.
BOOL CSubmitModesPP::OnKillActive() {
  // The base call runs the data exchange, so m_nMethod and the bounds reflect the page. Lower 50
  // with upper 50 is refused; the bounds are not compared for Lowest or Above.
  if (!CPropertyPage::OnKillActive()) return FALSE;
  const bool ranged = m_nMethod == kAllInRange || m_nMethod == kLowestInRange;
  if (ranged && !(m_dUpper > m_dLower)) {
    CadMessageBoxId(IDS_MODES_RANGE_INVALID, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

DWORD CSubmitModesPP::HelpContext() const {
  return m_nAnalysisType == kVibration ? kVibrationHelp : CUIPage::HelpContext();
}
