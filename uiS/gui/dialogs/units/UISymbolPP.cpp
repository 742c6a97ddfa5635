/*
 * Fills and reads colour combos through a list of string-id and code pairs, keeps the module-wide
 * symbol defaults, and runs the Symbol page. The page converts between a native size and its shown
 * value: Fixed shows the size in host length units, and Scaled shows the reference length divided
 * by it. StoreDefaults and LoadDefaults carry the shown size between pages through
 * UISymbolDefaults, using a part-fitted size until one is stored. OnSetActive shows and enables
 * controls from the two masks.
 */
#include "gui/dialogs/units/UISymbolPP.h"

#include <cmath>

#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadUiServices.h"
#include "gui/optwizard/UIOptWizardKind.h"
#include "mfc/services.h"

namespace {

constexpr DWORD kConceptSymbolHelp = 0x8000001B;
// Compared with UIGetOptWizardKind to choose the design template's sheet title.
constexpr int kShapeKind = 0;

// Rejects NaN and infinities as well as zero and negatives, so a value that passes can safely be
// divided by.
bool IsPositive(double value) { return std::isfinite(value) && value > 0.0; }

// Empty when no unit string table is current.
std::string ShortName(int unit) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  return table ? table->IdToShortString(unit).c_str() : std::string();
}

}  // namespace

// ---- CIdCodeList ----

void CIdCodeList::Add(UINT stringId, int code) { entries_.push_back(Entry{stringId, code}); }

int CIdCodeList::GetCount() const { return static_cast<int>(entries_.size()); }

std::string CIdCodeList::GetText(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return resLoadString(entries_[static_cast<size_t>(index)].stringId).c_str();
}

int CIdCodeList::IndexOfCode(int code) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].code == code) return static_cast<int>(i);
  return -1;
}

int CIdCodeList::CodeAtIndex(int index) const {
  if (index < 0 || index >= GetCount()) return -1;
  return entries_[static_cast<size_t>(index)].code;
}

CSymbolColorList::CSymbolColorList() {
  const UINT texts[] = {IDS_COLOR_RED,     IDS_COLOR_YELLOW, IDS_COLOR_GREEN, IDS_COLOR_LIGHT_BLUE, IDS_COLOR_BLUE,
                        IDS_COLOR_MAGENTA, IDS_COLOR_BLACK,  IDS_COLOR_GRAY,  IDS_COLOR_LIGHT_GRAY};
  // Codes start at 1 and follow the text order, so a combo index is the code minus one.
  int code = 1;
  for (UINT text : texts) Add(text, code++);
}

// ---- SymbolDefaults ----

SymbolDefaults& UISymbolDefaults() {
  static SymbolDefaults defaults;
  return defaults;
}

void UIResetSymbolDefaults() { UISymbolDefaults() = SymbolDefaults(); }

double UIModelSymbolSize(double fallback) {
  constexpr double kPartOfLength = 0.25;
  CadInterface* cad = CadInterface::GetCurrent();
  const double native = cad ? cad->GetPartLength() * kPartOfLength : 0.0;
  const double size = CaeUnit(CaeUtLength).NativeToHost(native);
  if (!IsPositive(size)) return fallback;
  // Rounds to two significant digits. For 16.3, log10 is 1.21, floor 1, digits 1, giving 16. For
  // 0.0437, floor is -2, digits 0.001, giving 0.044. Without a CAD the size is 0 and the fallback
  // is returned.
  const double digits = std::pow(10.0, std::floor(std::log10(size)) - 1.0);
  return std::round(size / digits) * digits;
}

// ---- CSymbolPP ----

BEGIN_MESSAGE_MAP(CSymbolPP, CUIPage)
ON_BN_CLICKED(IDC_SYMBOL_FIXED, OnFixed)
ON_BN_CLICKED(IDC_SYMBOL_SCALED, OnScaled)
END_MESSAGE_MAP()

// The attribute template shows the mating relation symbol's topic.
CSymbolPP::CSymbolPP(UINT templateId)
    : CUIPage(templateId, kTemplateHelpBase + (templateId == IDD_SYMBOL_ATTRIBUTE ? IDD_SYMBOL_MATE_REL : templateId)),
      m_nTemplateId(templateId) {}

// A fresh list is built on each call; the index it gives is what the colour combo selects.
void CSymbolPP::SetColor(int colorCode) { m_nColor = CSymbolColorList().IndexOfCode(colorCode); }

int CSymbolPP::GetColor() const { return CSymbolColorList().CodeAtIndex(m_nColor); }

double CSymbolPP::ReferenceInHostUnits() const {
  return std::fabs(CaeUnit(m_nRefUnitType).NativeToHost(m_refVector.Length()));
}

void CSymbolPP::SetSymbolSize(double nativeSize) {
  const double hostSize = CaeUnit(CaeUtLength).NativeToHost(nativeSize);
  if (!IsPositive(hostSize)) return;
  if (m_nSizeMode != kScaled) {
    m_dSize = hostSize;
    return;
  }
  // For example, a reference of 500 in host units and a host size of 25 show 20. A zero reference
  // gives a scale of 0, which is not taken.
  const double scale = ReferenceInHostUnits() / hostSize;
  if (IsPositive(scale)) m_dSize = scale;
}

double CSymbolPP::GetSymbolSize() const {
  // The inverse of SetSymbolSize: a shown scale of 20 with a reference of 500 gives a host size of
  // 25 before conversion to native units.
  const double hostSize = m_nSizeMode == kScaled ? ReferenceInHostUnits() / m_dSize : m_dSize;
  return CaeUnit(CaeUtLength).HostToNative(hostSize);
}

void CSymbolPP::StoreDefaults() const {
  // Only a positive size is stored. The mode is stored only by pages that allow Scaled, so a
  // Fixed-only page never overwrites the default mode.
  if (!IsPositive(m_dSize)) return;
  UISymbolDefaults().size = m_dSize;
  UISymbolDefaults().stored = true;
  if (m_bScaledAllowed) UISymbolDefaults().sizeMode = m_nSizeMode;
}

void CSymbolPP::LoadDefaults() {
  const SymbolDefaults& defaults = UISymbolDefaults();
  // Until a size is stored, the default size serves only as the fallback for the part-based size.
  m_dSize = defaults.stored ? defaults.size : UIModelSymbolSize(defaults.size);
  if (m_bScaledAllowed) m_nSizeMode = defaults.sizeMode;
}

void CSymbolPP::UpdateSizeLabel(int mode) {
  CWnd* label = GetDlgItem(IDC_SYMBOL_UNITS);
  if (!label) return;
  std::string text = ShortName(CaeUnitSystem::GetHostUnit(CaeUtLength));
  if (mode == kScaled) text = ShortName(CaeUnitSystem::GetHostUnit(m_nRefUnitType)) + "/" + text;
  label->SetWindowText(text.c_str());
}

BOOL CSymbolPP::OnInitDialog() {
  m_bShown = TRUE;
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_SYMBOL_COLOR))) {
    const CSymbolColorList colors;
    for (int i = 0; i < colors.GetCount(); ++i) combo->InsertString(i, colors.GetText(i).c_str());
    combo->SetCurSel(m_nColor);
  }
  if (CWnd* scaled = GetDlgItem(IDC_SYMBOL_SCALED)) scaled->EnableWindow(m_bScaledAllowed);
  if (!m_bScaledAllowed) m_nSizeMode = kFixed;
  UpdateSizeLabel(m_nSizeMode);
  // The base call exchanges the members into the controls, so the combo is filled and the mode
  // forced to Fixed before it runs.
  CPropertyPage::OnInitDialog();
  return TRUE;
}

void CSymbolPP::ShowControl(int id, bool enabled, bool shown) {
  CWnd* control = GetDlgItem(id);
  if (!control) return;
  control->EnableWindow(enabled);
  control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

BOOL CSymbolPP::OnSetActive() {
  const bool sizeEnabled = (m_nEnableMask & kSizeBit) != 0;
  const bool sizeShown = (m_nShowMask & kSizeBit) != 0;
  ShowControl(IDC_SYMBOL_COLOR, (m_nEnableMask & kColorBit) != 0, (m_nShowMask & kColorBit) != 0);
  for (int id : {IDC_SYMBOL_FIXED, IDC_SYMBOL_SIZE, IDC_SYMBOL_UNITS}) ShowControl(id, sizeEnabled, sizeShown);
  // Scaled is enabled only when the page allows it and the size group is enabled, but it is shown
  // whenever the size group is.
  ShowControl(IDC_SYMBOL_SCALED, m_bScaledAllowed && sizeEnabled, sizeShown);
  if (CPropertySheet* owner = sheet()) {
    if (m_nPictureId != -1) owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    if (m_nTemplateId == IDD_SYMBOL_DESIGN) {
      const int kind = UIGetOptWizardKind();
      std::string title;
      // Any other wizard kind leaves the sheet title empty.
      if (kind == kShapeKind) title = resLoadString(IDS_DESIGN_CONSTRAINT_SYMBOL).c_str();
      if (kind == kConceptOptKind) title = resLoadString(IDS_CONCEPT_CONTROL_SYMBOL).c_str();
      owner->SetTitle(title.c_str());
    }
  }
  return CPropertyPage::OnSetActive();
}

DWORD CSymbolPP::HelpContext() const {
  if (m_nTemplateId == IDD_SYMBOL_DESIGN && UIGetOptWizardKind() == kConceptOptKind) return kConceptSymbolHelp;
  return CUIPage::HelpContext();
}

// A size or scale of 0 or less would make no symbol (or divide by it): refused with a message,
// the page stays active.
void CSymbolPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBIndex(dx, IDC_SYMBOL_COLOR, m_nColor);
  DDX_Radio(dx, IDC_SYMBOL_FIXED, m_nSizeMode);
  DDX_Text(dx, IDC_SYMBOL_SIZE, m_dSize);
  // Checked only when reading the controls. The message names a scale or a size according to the
  // chosen mode.
  if (dx->m_bSaveAndValidate && !IsPositive(m_dSize)) {
    AfxMessageBox(m_nSizeMode == kScaled ? IDS_SYMBOL_SCALE_NOT_POSITIVE : IDS_SYMBOL_SIZE_NOT_POSITIVE,
                  MB_ICONEXCLAMATION);
    dx->Fail();
  }
}

// The label follows the radio at once, before any data exchange updates m_nSizeMode.
void CSymbolPP::OnFixed() { UpdateSizeLabel(kFixed); }
void CSymbolPP::OnScaled() { UpdateSizeLabel(kScaled); }
