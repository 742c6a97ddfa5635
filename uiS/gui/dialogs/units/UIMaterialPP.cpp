/*
 * Edits one material library on a property page: a combo of material names, a combo of temperature
 * rows for the selected material, and nine value edits for the selected row, shown in host units
 * while the library holds native ones. The library comes from the CAD and is handed back by
 * ReturnLibrary when the page drops it. Value, name and temperature edits stay in the page and set
 * m_bDirty; CommitMaterial runs before every selection change, button and Apply, rebuilds the
 * material with the page's values in the selected row, stores it and saves the file. A material
 * made by NEW lives only in m_pNewMaterial until its first commit.
 */
#include "gui/dialogs/units/UIMaterialPP.h"

#include <cmath>
#include <iterator>
#include <string>

#include "amg/CaeList.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "gui/dialogs/units/UIGenericPS.h"
#include "gui/dialogs/units/UIMaterialValues.h"
#include "gui/graph2d/UIGraphMaterialDlg.h"
#include "mfc/ddx.h"
#include "mfc/services.h"
#include "res/ResourceIds.h"

// Written whenever a material is selected with a library open or committed under a new name; this
// file only writes it.
CString UICurrentMaterialName;

namespace {

constexpr DWORD_PTR kMaterialsHelp = kTemplateHelpBase + IDD_MATERIALS;
// A typed temperature this close to the shown one is no change: "20" typed over "20.0000" moves no
// row.
constexpr double kSameTemperature = 1e-5;  // host units, between a typed and a shown temperature
// Returned by SelectedTemperature when no row is selected; ListTemperatures then skips its search
// by value.
constexpr double kNoRow = -1000.0;
// The search for a free name stops after this many tries and keeps the last name formatted.
constexpr int kMaxGeneratedNames = 100000;

// One value edit: its control, unit label, unit type, shown format and the row property it holds.
struct Field {
  int editId;
  int unitId;
  int unitType;
  const char* format;
  int prop;  // CaeMaterial::Prop
};

// Entry i pairs with member i of the arrays in LoadFields and ReadFields and with m_shown[i], so
// the order here must match them.
const Field kFields[] = {
    {IDC_MAT_MODULUS, IDC_MAT_MODULUS_UNIT, CaeUtStress, "%.5e", CaeMaterial::kModulus},
    {IDC_MAT_POISSON, IDC_MAT_POISSON_UNIT, CaeUtNone, "%.4f", CaeMaterial::kPoisson},
    {IDC_MAT_SHEAR, IDC_MAT_SHEAR_UNIT, CaeUtStress, "%.5e", CaeMaterial::kShearModulus},
    {IDC_MAT_DENSITY, IDC_MAT_DENSITY_UNIT, CaeUtDensity, "%.4e", CaeMaterial::kDensity},
    {IDC_MAT_EXPANSION, IDC_MAT_EXPANSION_UNIT, CaeUtExpansion, "%.5e", CaeMaterial::kExpansion},
    {IDC_MAT_ULTIMATE, IDC_MAT_ULTIMATE_UNIT, CaeUtStress, "%.5e", CaeMaterial::kUltimate},
    {IDC_MAT_YIELD, IDC_MAT_YIELD_UNIT, CaeUtStress, "%.5e", CaeMaterial::kYield},
    {IDC_MAT_CONDUCTIVITY, IDC_MAT_CONDUCTIVITY_UNIT, CaeUtConductivity, "%.5e", CaeMaterial::kConductivity},
    {IDC_MAT_SPECIFIC_HEAT, IDC_MAT_SPECIFIC_HEAT_UNIT, CaeUtSpecificHeat, "%.5e", CaeMaterial::kSpecificHeat},
};

// What the material graph can plot, in its order: the label beside the value (without its
// '&'), the value's unit label and unit type.
struct GraphedProperty {
  const char* name;
  int unitLabelId;
  int unitType;
};
// OnGraph reads each unit from the page's label, so SetUnitLabels must have run first.
const GraphedProperty kGraphedProperties[] = {
    {"Mass Density", IDC_MAT_DENSITY_UNIT, CaeUtDensity},
    {"Young's Modulus", IDC_MAT_MODULUS_UNIT, CaeUtStress},
    {"Shear Modulus", IDC_MAT_SHEAR_UNIT, CaeUtStress},
    {"Maximum Yield Stress", IDC_MAT_YIELD_UNIT, CaeUtStress},
    {"Ultimate Stress", IDC_MAT_ULTIMATE_UNIT, CaeUtStress},
    {"Thermal Conductivity", IDC_MAT_CONDUCTIVITY_UNIT, CaeUtConductivity},
    {"Coeff. of Expansion", IDC_MAT_EXPANSION_UNIT, CaeUtExpansion},
    {"Specific Heat", IDC_MAT_SPECIFIC_HEAT_UNIT, CaeUtSpecificHeat},
};

// Printf-style formatting: "%.5e" of 210000 gives "2.10000e+05".
CString Formatted(const char* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

// Four decimals, 20 becomes "20.0000"; these texts are the temperature combo's entries and are
// compared as text by its searches.
CString TemperatureText(double host) { return Formatted("%.4f", host); }

}  // namespace

// The deleter of m_pLibrary: the library is given back rather than deleted.
void CMaterialPP::ReturnLibrary::operator()(MaterialLibrary* library) const { UIReturnMaterialLibrary(library); }

BEGIN_MESSAGE_MAP(CMaterialPP, CUIPage)
ON_BN_CLICKED(IDC_MAT_GRAPH, OnGraph)
ON_BN_CLICKED(IDC_MAT_NEW, OnNewMaterial)
ON_BN_CLICKED(IDC_MAT_DELETE, OnDeleteMaterial)
ON_BN_CLICKED(IDC_MAT_TEMP_NEW, OnNewTemperature)
ON_BN_CLICKED(IDC_MAT_TEMP_DELETE, OnDeleteTemperature)
ON_CBN_SELCHANGE(IDC_MAT_TEMPERATURE, OnSelectTemperature)
ON_CBN_EDITCHANGE(IDC_MAT_TEMPERATURE, OnEditTemperatureText)
ON_CBN_KILLFOCUS(IDC_MAT_TEMPERATURE, OnTemperatureKillFocus)
ON_CBN_SELCHANGE(IDC_MAT_NAME, OnSelectMaterial)
ON_CBN_EDITCHANGE(IDC_MAT_NAME, OnEditMaterialText)
ON_CBN_KILLFOCUS(IDC_MAT_NAME, OnMaterialKillFocus)
ON_EN_CHANGE(IDC_MAT_MODULUS, OnChangeModulus)
ON_EN_CHANGE(IDC_MAT_POISSON, OnChangeModulus)
ON_EN_CHANGE(IDC_MAT_SHEAR, OnChangeShearModulus)
ON_EN_CHANGE(IDC_MAT_DENSITY, OnChangeProperty)
ON_EN_CHANGE(IDC_MAT_EXPANSION, OnChangeProperty)
ON_EN_CHANGE(IDC_MAT_ULTIMATE, OnChangeProperty)
ON_EN_CHANGE(IDC_MAT_YIELD, OnChangeProperty)
ON_EN_CHANGE(IDC_MAT_CONDUCTIVITY, OnChangeProperty)
ON_EN_CHANGE(IDC_MAT_SPECIFIC_HEAT, OnChangeProperty)
ON_BN_CLICKED(IDC_MAT_BROWSE, OnBrowseDatabase)
END_MESSAGE_MAP()

CMaterialPP::CMaterialPP() : CUIPage(IDD_MATERIALS, kMaterialsHelp) {}

CMaterialPP::~CMaterialPP() = default;

CComboBox& CMaterialPP::MaterialCombo() { return *static_cast<CComboBox*>(GetDlgItem(IDC_MAT_NAME)); }
CComboBox& CMaterialPP::TemperatureCombo() { return *static_cast<CComboBox*>(GetDlgItem(IDC_MAT_TEMPERATURE)); }

// The window text of any control, edits included; empty when the control does not exist.
CString CMaterialPP::ComboText(int id) {
  CString text;
  if (CWnd* control = GetDlgItem(id)) control->GetWindowText(text);
  return text;
}

void CMaterialPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBString(dx, IDC_MAT_NAME, m_strMaterial);
  DDX_CBString(dx, IDC_MAT_TEMPERATURE, m_strTemperature);
  DDX_Text(dx, IDC_MAT_MODULUS, m_dModulus);
  DDX_Text(dx, IDC_MAT_POISSON, m_dPoisson);
  DDX_Text(dx, IDC_MAT_SHEAR, m_dShearModulus);
  DDX_Text(dx, IDC_MAT_DENSITY, m_dDensity);
  DDX_Text(dx, IDC_MAT_EXPANSION, m_dExpansion);
  DDX_Text(dx, IDC_MAT_ULTIMATE, m_dUltimateStress);
  DDX_Text(dx, IDC_MAT_YIELD, m_dYieldStress);
  DDX_Text(dx, IDC_MAT_CONDUCTIVITY, m_dConductivity);
  DDX_Text(dx, IDC_MAT_SPECIFIC_HEAT, m_dSpecificHeat);
}

BOOL CMaterialPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // A path set before the page is created is kept; otherwise the CAD's location is used.
  if (m_strLibraryPath.IsEmpty()) {
    CaeString path;
    if (CadInterface* cad = CadInterface::GetCurrent()) cad->MaterialLibraryLocation(path);
    m_strLibraryPath = path.c_str();
  }
  LoadLibraryList();
  m_btnNewMaterial.AutoLoad(IDC_MAT_NEW, this);
  m_btnDeleteMaterial.AutoLoad(IDC_MAT_DELETE, this);
  m_btnNewTemperature.AutoLoad(IDC_MAT_TEMP_NEW, this);
  m_btnDeleteTemperature.AutoLoad(IDC_MAT_TEMP_DELETE, this);
  // Tooltips only when the sheet is a CGenericPS whose tooltip control has been created.
  if (auto* generic = dynamic_cast<CGenericPS*>(sheet()); generic && generic->m_toolTip.m_hWnd) {
    const struct {
      int id;
      UINT text;
    } tips[] = {{IDC_MAT_BROWSE, IDS_TIP_BROWSE_FILE},
                {IDC_MAT_NEW, IDS_TIP_ADD_MATERIAL},
                {IDC_MAT_DELETE, IDS_TIP_REMOVE_MATERIAL},
                {IDC_MAT_TEMP_NEW, IDS_TIP_ADD_TEMPERATURE},
                {IDC_MAT_TEMP_DELETE, IDS_TIP_REMOVE_TEMPERATURE}};
    for (const auto& tip : tips) generic->m_toolTip.AddTool(GetDlgItem(tip.id), resLoadString(tip.text).c_str());
  }
  m_bShown = TRUE;
  return TRUE;
}

BOOL CMaterialPP::OnSetActive() {
  CPropertyPage::OnSetActive();
  // Units may have changed on another page: labels and values are shown again in the current ones.
  SetUnitLabels();
  OnSelectMaterial();
  return TRUE;
}

BOOL CMaterialPP::Apply() {
  if (!m_bShown) return TRUE;
  if (!CommitMaterial()) return FALSE;
  SetUnitLabels();
  OnSelectMaterial();
  SetModified(FALSE);
  return TRUE;
}

// ---- library and lists ----

void CMaterialPP::LoadLibraryList() {
  // m_pMaterial points into the library or at the NEW material, so it is cleared before both are
  // released.
  MaterialCombo().ResetContent();
  m_pMaterial = nullptr;
  m_pNewMaterial.reset();
  m_pLibrary.reset();  // gives the old library back, which writes its file when modified
  CadInterface* cad = CadInterface::GetCurrent();
  if (cad) m_pLibrary.reset(cad->OpenMaterialLibrary(CaeString(m_strLibraryPath)));
  ShowLibraryFile();
  if (!m_pLibrary) return;
  CaeOwningList<CaeString> names;
  m_pLibrary->ListNames(names);
  for (auto* node = names.FirstNode(); node->HasItem(); node = node->Next())
    MaterialCombo().AddString(node->Item()->c_str());
  // The remembered material is selected again when the new library has it, else the first entry.
  if (m_strMaterial.IsEmpty() || MaterialCombo().SelectString(-1, m_strMaterial) < 0)
    MaterialCombo().SetCurSel(MaterialCombo().GetCount() > 0 ? 0 : -1);
}

void CMaterialPP::SelectCurrentMaterial() {
  const int selected = MaterialCombo().GetCurSel();
  if (selected < 0) {
    m_pMaterial = nullptr;
    return;
  }
  MaterialCombo().GetLBText(selected, m_strMaterial);
  // The text the list holds for this material; TakeTypedName compares the edit part against it.
  m_strListedName = m_strMaterial;
  if (!m_pLibrary) return;
  UICurrentMaterialName = m_strMaterial;
  m_pMaterial = m_pLibrary->Find(CaeString(m_strMaterial));
}

void CMaterialPP::OnSelectMaterial() {
  // The platform reports a new selection while the edit part still shows the previous material,
  // so the commit sees what the page showed. A refused commit keeps that material selected.
  CComboBox& combo = MaterialCombo();
  CString wanted;
  // Read before the commit, which may rename the current material and re-sort the list.
  if (combo.GetCurSel() >= 0) combo.GetLBText(combo.GetCurSel(), wanted);
  if (!CommitMaterial()) {
    if (m_pMaterial) combo.SetCurSel(combo.FindStringExact(-1, m_strListedName));
    return;
  }
  // A rename during the commit re-sorts the list: find the chosen entry again by its text.
  if (!wanted.IsEmpty()) combo.SetCurSel(combo.FindStringExact(-1, wanted));
  SelectCurrentMaterial();
  ListTemperatures();
}

void CMaterialPP::ListTemperatures() {
  // The same material listed again (units changed, Apply) keeps its selected row.
  const double previous = m_pMaterial == m_pListedMaterial ? SelectedTemperature() : kNoRow;
  m_pListedMaterial = m_pMaterial;
  CComboBox& combo = TemperatureCombo();
  combo.ResetContent();
  m_rowTemperatures.clear();
  m_nSelectedRow = -1;
  if (!m_pMaterial) {
    m_strTemperature.Empty();
    LoadFields();
    return;
  }
  CaeArray<double> temperatures;
  m_pMaterial->GetTemps(temperatures);
  for (int i = 0; i < temperatures.Count(); ++i) {
    const double native = *temperatures.ItemAt(i);
    const CString text = TemperatureText(CaeUnit::NativeToHost(CaeUtTemperature, native));
    if (i == 0 && m_strTemperature.IsEmpty()) m_strTemperature = text;
    combo.AddString(text);
    m_rowTemperatures.push_back(native);
  }
  int found = -1;
  // Entries are appended and selected by position, so combo entry i and m_rowTemperatures[i]
  // always describe the same row.
  for (size_t i = 0; i < m_rowTemperatures.size() && previous != kNoRow; ++i)
    if (m_rowTemperatures[i] == previous) found = static_cast<int>(i);
  // Otherwise the row whose text equals m_strTemperature, and row 0 when neither matches.
  if (found < 0) found = combo.FindStringExact(-1, m_strTemperature);
  SelectRow(found >= 0 ? found : 0);
  LoadFields();
}

void CMaterialPP::SelectRow(int index) {
  CComboBox& combo = TemperatureCombo();
  // Covers -1 and an empty combo: no row is selected and the temperature text is cleared.
  if (index < 0 || index >= combo.GetCount()) {
    m_nSelectedRow = -1;
    combo.SetCurSel(-1);
    m_strTemperature.Empty();
    return;
  }
  combo.SetCurSel(index);
  combo.GetLBText(index, m_strTemperature);
  m_nSelectedRow = index;
}

double CMaterialPP::SelectedTemperature() const {
  if (m_nSelectedRow < 0 || m_nSelectedRow >= static_cast<int>(m_rowTemperatures.size())) return kNoRow;
  return m_rowTemperatures[static_cast<size_t>(m_nSelectedRow)];
}

void CMaterialPP::OnSelectTemperature() {
  const int chosen = TemperatureCombo().GetCurSel();
  const int previous = m_nSelectedRow;
  // A refused commit puts back the row selected before.
  if (!CommitMaterial()) {
    TemperatureCombo().SetCurSel(previous);
    return;
  }
  SelectCurrentMaterial();
  if (chosen < 0) return;
  SelectRow(chosen);
  LoadFields();
}

void CMaterialPP::LoadFields() {
  Values values{};
  // Every value shows 0 without a material or when it has no row at the selected temperature.
  if (!m_pMaterial || !m_pMaterial->GetProp(SelectedTemperature(), values))
    for (double& value : values) value = 0;
  double* members[] = {&m_dModulus,        &m_dPoisson,     &m_dShearModulus, &m_dDensity,     &m_dExpansion,
                       &m_dUltimateStress, &m_dYieldStress, &m_dConductivity, &m_dSpecificHeat};
  // Suppresses the change handlers while the edits are written, which would otherwise mark the
  // page dirty and recompute the shear modulus.
  m_bLoading = TRUE;
  for (size_t i = 0; i < std::size(kFields); ++i) {
    const Field& field = kFields[i];
    *members[i] = UIMaterialToHost(field.unitType, values[field.prop]);
    m_shown[i].text = Formatted(field.format, *members[i]);
    // Kept with the shown text so ReadFields can return the full native value of a field left
    // untouched.
    m_shown[i].native = values[field.prop];
    SetDlgItemText(field.editId, m_shown[i].text);
  }
  m_bLoading = FALSE;
}

void CMaterialPP::SetUnitLabels() {
  SetDlgItemText(IDC_MAT_TEMP_UNIT, UIMaterialUnitLabel(CaeUtTemperature).c_str());
  for (const Field& field : kFields) SetDlgItemText(field.unitId, UIMaterialUnitLabel(field.unitType).c_str());
}

// ---- edits ----

void CMaterialPP::OnChangeModulus() {
  if (m_bLoading) return;
  m_bDirty = TRUE;
  CadReadNumber(ComboText(IDC_MAT_MODULUS), m_dModulus);
  CadReadNumber(ComboText(IDC_MAT_POISSON), m_dPoisson);
  // G = E / (2(1 + ν)): E 200000 and ν 0.3 give 76923.08, shown "7.69231e+04". A text that is no
  // number leaves the old member.
  m_dShearModulus = m_dModulus * 0.5 / (m_dPoisson + 1);
  m_bLoading = TRUE;
  SetDlgItemText(IDC_MAT_SHEAR, Formatted("%.5e", m_dShearModulus));
  m_bLoading = FALSE;
  SetModified(TRUE);
}

void CMaterialPP::OnChangeProperty() {
  if (m_bLoading) return;
  m_bDirty = TRUE;
  SetModified(TRUE);
}

bool CMaterialPP::ReadFields(Values& native, bool check) {
  // Fails on an edit holding no number; CheckValues runs only when `check` is set.
  if (!UpdateData(TRUE)) return false;
  if (check && !CheckValues()) return false;
  const double host[] = {m_dModulus,        m_dPoisson,     m_dShearModulus, m_dDensity,     m_dExpansion,
                         m_dUltimateStress, m_dYieldStress, m_dConductivity, m_dSpecificHeat};
  for (size_t i = 0; i < std::size(kFields); ++i) {
    // A value left as shown keeps every digit it has; the shown text has only a few.
    const bool untouched = ComboText(kFields[i].editId) == m_shown[i].text;
    native[kFields[i].prop] = untouched ? m_shown[i].native : UIMaterialToNative(kFields[i].unitType, host[i]);
  }
  return true;
}

bool CMaterialPP::CheckValues() {
  MaterialCheck values;
  values.modulus = m_dModulus;
  values.poisson = m_dPoisson;
  values.density = m_dDensity;
  values.ultimate = m_dUltimateStress;
  values.yield = m_dYieldStress;
  values.conductivity = m_dConductivity;
  values.specificHeat = m_dSpecificHeat;
  values.expansion = m_dExpansion;
  const CString refusal = UIMaterialRefusal(values);
  if (refusal.IsEmpty()) return true;
  ShowMessage(refusal);
  return false;
}

// Returns a new material the caller owns, or null without a material or with refused values. Every
// row is copied from m_pMaterial except the one at the selected temperature, which takes the
// page's values; the name is the page's, so a rename goes along.
CaeMaterial* CMaterialPP::BuildMaterial() {
  Values page{};
  if (!m_pMaterial || !ReadFields(page, true)) return nullptr;
  const double selected = SelectedTemperature();
  auto* built = new CaeMaterial(CaeString(m_strMaterial));
  CaeArray<double> temperatures;
  m_pMaterial->GetTemps(temperatures);
  for (int i = 0; i < temperatures.Count(); ++i) {
    const double t = *temperatures.ItemAt(i);
    Values row{};
    const double* v = page;
    if (t != selected) {
      m_pMaterial->GetProp(t, row);
      v = row;
    }
    built->AddProp(t, v[CaeMaterial::kDensity], v[CaeMaterial::kModulus], v[CaeMaterial::kPoisson],
                   v[CaeMaterial::kYield], v[CaeMaterial::kUltimate], v[CaeMaterial::kConductivity],
                   v[CaeMaterial::kExpansion], v[CaeMaterial::kSpecificHeat]);
  }
  return built;
}

BOOL CMaterialPP::CommitMaterial() {
  if (!m_bShown || !m_pMaterial || !m_pLibrary) return TRUE;
  // Taken even when nothing else changed, since an accepted name or temperature sets m_bDirty
  // itself.
  if (!TakeTypedName() || !TakeTypedTemperature()) return FALSE;
  if (!m_bDirty) return TRUE;
  std::unique_ptr<CaeMaterial> built(BuildMaterial());
  if (!built) return FALSE;
  const CaeString oldName = m_pMaterial->Name();
  if (m_pNewMaterial) {
    // NEW's material, its values accepted: it reaches the library and its file now.
    if (!m_pLibrary->Store(built.release())) return FALSE;
    m_pMaterial = nullptr;
    m_pNewMaterial.reset();
    UICurrentMaterialName = m_strMaterial;
  } else if (built->Name() == oldName) {
    m_pLibrary->Replace(oldName, *built);
  } else {
    // A rename: the material goes under its new name and leaves the old one.
    const CaeString newName = built->Name();
    if (!m_pLibrary->Store(built.release())) return FALSE;
    m_pLibrary->Remove(oldName);
    UICurrentMaterialName = newName.c_str();
  }
  // The old pointer may name the NEW material just reset or the material removed under its old
  // name, so it is looked up again.
  m_pMaterial = m_pLibrary->Find(CaeString(m_strMaterial));
  SaveLibrary();
  m_bDirty = FALSE;
  // The change is already in the file, so Cancel can no longer undo it.
  CancelToClose();
  return TRUE;
}

void CMaterialPP::SaveLibrary() {
  if (m_pLibrary && m_pLibrary->IsModified()) m_pLibrary->Save();  // a failure is reported by the library
  ShowLibraryFile();  // the first save of the shipped library makes the user's copy
}

void CMaterialPP::ShowLibraryFile() {
  // The library's own file when one is open, otherwise the configured path.
  SetDlgItemText(IDC_MAT_LIBRARY_PATH, m_pLibrary ? CString(m_pLibrary->File().string().c_str()) : m_strLibraryPath);
}

bool CMaterialPP::TakeTypedName() {
  if (!m_pMaterial) return true;
  CComboBox& combo = MaterialCombo();
  const CString typed = ComboText(IDC_MAT_NAME);
  if (typed == m_strListedName) return true;
  CString trimmed = typed;
  trimmed.Trim();
  const int listed = combo.FindStringExact(-1, m_strListedName);
  // The combo's exact search ignores case, so "steel" typed over "Iron" is refused when "Steel" is
  // listed, while only changing the case of the listed name is accepted.
  const int same = combo.FindStringExact(-1, typed);
  CString refusal;
  if (trimmed.IsEmpty())
    refusal = resLoadString(IDS_MATERIAL_NAME_EMPTY).c_str();
  else if (same >= 0 && same != listed)
    refusal.Format(resLoadString(IDS_MATERIAL_NAME_TAKEN).c_str(), typed.str().c_str());
  if (!refusal.IsEmpty()) {
    ShowMessage(refusal);
    combo.SetWindowText(m_strListedName);
    return false;
  }
  m_bDirty = TRUE;
  // The list holds the new name at once; the library is renamed only by the commit.
  if (listed >= 0) combo.DeleteString(listed);
  combo.SetCurSel(combo.AddString(typed));
  m_strMaterial = typed;
  m_strListedName = typed;
  SetModified(TRUE);
  return true;
}

bool CMaterialPP::TakeTypedTemperature() {
  if (!m_pMaterial || m_nSelectedRow < 0) return true;
  CComboBox& combo = TemperatureCombo();
  CString shown;
  combo.GetLBText(m_nSelectedRow, shown);
  const CString typedText = ComboText(IDC_MAT_TEMPERATURE);
  double typed = 0;
  double before = 0;
  const bool number = CadReadNumber(typedText, typed);
  if (typedText == shown || (number && CadReadNumber(shown, before) && std::fabs(typed - before) < kSameTemperature))
    return true;
  // A text that is no number is refused as a temperature that is none.
  CString refusal = UIMaterialTemperatureRefusal(number ? typed : std::nan(""));
  const double from = SelectedTemperature();
  const double to = CaeUnit::HostToNative(CaeUtTemperature, typed);
  Values row{};
  // Another row at the temperature typed: the material would lose one of them.
  if (refusal.IsEmpty() && m_pMaterial->GetProp(to, row))
    refusal.Format(resLoadString(IDS_MATERIAL_TEMPERATURE_TAKEN).c_str(), typedText.str().c_str());
  if (!refusal.IsEmpty()) {
    // The refused text stays to be corrected and nothing is written meanwhile. It is told once: the
    // OK whose click took the focus from it is refused without a second box.
    if (typedText != m_strRefusedTemperature) ShowMessage(refusal);
    m_strRefusedTemperature = typedText;
    return false;
  }
  m_strRefusedTemperature.Empty();
  // The row keeps its stored values under the new temperature; edits in the value fields still
  // reach it, because BuildMaterial then finds it selected at `to`.
  if (!m_pMaterial->GetProp(from, row) || !m_pMaterial->DeleteProp(from)) return true;
  m_bDirty = TRUE;
  m_pMaterial->AddProp(to, row[CaeMaterial::kDensity], row[CaeMaterial::kModulus], row[CaeMaterial::kPoisson],
                       row[CaeMaterial::kYield], row[CaeMaterial::kUltimate], row[CaeMaterial::kConductivity],
                       row[CaeMaterial::kExpansion], row[CaeMaterial::kSpecificHeat]);
  // The moved row is removed and appended at the end to keep the combo and m_rowTemperatures in
  // step.
  combo.DeleteString(m_nSelectedRow);
  m_rowTemperatures.erase(m_rowTemperatures.begin() + m_nSelectedRow);
  const CString text = TemperatureText(typed);
  combo.AddString(text);
  m_rowTemperatures.push_back(to);
  SelectRow(combo.GetCount() - 1);
  SetModified(TRUE);
  return true;
}

// ---- buttons ----

void CMaterialPP::OnNewMaterial() {
  if (!m_pMaterial || !m_pLibrary) return;
  if (!CommitMaterial()) return;
  // The copy carries every row of the committed material, the page's values in the selected one.
  std::unique_ptr<CaeMaterial> copy(BuildMaterial());
  if (!copy) return;
  const CString base = resLoadString(IDS_NEW_MATERIAL_NAME).c_str();
  CString name;
  for (int n = 1; n <= kMaxGeneratedNames; ++n) {
    name.Format("%s%d", base.str().c_str(), n);
    // The combo's search matches prefixes and ignores case, so a listed "New Material12" also
    // makes "New Material1" count as taken.
    if (MaterialCombo().FindString(-1, name) < 0) break;
  }
  copy->SetName(CaeString(name));
  // Held until a commit accepts its values (OK, Apply, another material): then it is stored.
  m_pNewMaterial = std::move(copy);
  m_pMaterial = m_pNewMaterial.get();
  MaterialCombo().SetCurSel(MaterialCombo().AddString(name));
  m_strMaterial = name;
  m_strListedName = name;
  // The new material is listed with the row whose text was selected before, found by
  // m_strTemperature.
  ListTemperatures();
  m_bDirty = TRUE;
  SetModified(TRUE);
}

void CMaterialPP::OnDeleteMaterial() {
  CComboBox& combo = MaterialCombo();
  const int selected = combo.GetCurSel();
  if (selected < 0 || !m_pLibrary) return;
  if (CadMessageBoxId(IDS_MATERIAL_DELETE_QUERY, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The library's own name: a rename not yet committed must not leave the material in the file.
  const CaeString held = m_pMaterial ? m_pMaterial->Name() : CaeString(m_strMaterial);
  combo.DeleteString(selected);
  const int count = combo.GetCount();
  // The selection stays at the same index, or moves to the last entry when the deleted one was
  // last.
  combo.SetCurSel(count == 0 ? -1 : (selected < count ? selected : count - 1));
  // NEW's material not yet stored is only dropped: the library holds nothing of that name.
  if (m_pNewMaterial && m_pMaterial == m_pNewMaterial.get())
    m_pNewMaterial.reset();
  else
    m_pLibrary->Remove(held);
  m_pMaterial = nullptr;
  SaveLibrary();
  // Unsaved edits of the deleted material are dropped, and OnSelectMaterial's commit does nothing
  // with m_pMaterial null.
  m_bDirty = FALSE;
  OnSelectMaterial();
  CancelToClose();
  SetModified(TRUE);
}

void CMaterialPP::OnNewTemperature() {
  if (!m_pMaterial) return;
  // What was typed belongs to the row shown until now: it is kept there before the new row is
  // selected, as another temperature's selection keeps it. The new row starts from those values.
  if (!CommitMaterial()) return;
  // The commit may have stored a NEW material and looked it up again in the library.
  if (!m_pMaterial) return;
  CComboBox& combo = TemperatureCombo();
  // Candidates start at room temperature in host units and rise by 1 until their text is not
  // listed: with "20.0000" taken the new row is "21.0000".
  double t = UIRoomTemperatureInHostUnits() - 1;
  CString text;
  do {
    t += 1;
    text = TemperatureText(t);
  } while (combo.FindString(-1, text) >= 0);
  Values values{};
  // The new row takes the values in the edits, unchecked; they already show them, so the fields
  // are not reloaded.
  if (!ReadFields(values, false)) return;
  const double native = CaeUnit::HostToNative(CaeUtTemperature, t);
  Values existing{};
  // A row whose text differs can still sit at the same native temperature.
  if (m_pMaterial->GetProp(native, existing)) {
    CString refusal;
    refusal.Format(resLoadString(IDS_MATERIAL_TEMPERATURE_TAKEN).c_str(), text.str().c_str());
    ShowMessage(refusal);
    return;
  }
  m_pMaterial->AddProp(native, values[CaeMaterial::kDensity], values[CaeMaterial::kModulus],
                       values[CaeMaterial::kPoisson], values[CaeMaterial::kYield], values[CaeMaterial::kUltimate],
                       values[CaeMaterial::kConductivity], values[CaeMaterial::kExpansion],
                       values[CaeMaterial::kSpecificHeat]);
  combo.AddString(text);
  m_rowTemperatures.push_back(native);
  SelectRow(combo.GetCount() - 1);
  m_bDirty = TRUE;
  SetModified(TRUE);
}

void CMaterialPP::OnDeleteTemperature() {
  if (CadMessageBoxId(IDS_TEMPERATURE_DELETE_QUERY, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The last remaining row is never deleted.
  if (!m_pMaterial || m_pMaterial->NumProp() <= 1 || m_nSelectedRow < 0) return;
  m_bDirty = TRUE;
  if (!m_pMaterial->DeleteProp(SelectedTemperature())) return;
  CComboBox& combo = TemperatureCombo();
  const int index = m_nSelectedRow;
  combo.DeleteString(index);
  m_rowTemperatures.erase(m_rowTemperatures.begin() + index);
  const int count = combo.GetCount();
  // The row at the same index, or the new last one when the deleted row was last.
  SelectRow(index < count ? index : count - 1);
  LoadFields();
  SetModified(TRUE);
}

void CMaterialPP::OnGraph() {
  if (!CommitMaterial()) return;
  SelectCurrentMaterial();
  CGraphMaterialDlg dialog(this);
  for (const GraphedProperty& property : kGraphedProperties) {
    dialog.m_propertyNames.Add(property.name);
    CString unit;
    GetDlgItemText(property.unitLabelId, unit);
    dialog.m_unitLabels.Add(unit);
    dialog.m_units.Append(CaeUnit(property.unitType));
  }
  GetDlgItemText(IDC_MAT_TEMP_UNIT, dialog.m_strTempUnit);
  dialog.m_strMaterial = m_strMaterial;
  // Borrowed by the dialog only while it is modal; the page keeps ownership.
  dialog.m_pLibrary = m_pLibrary.get();
  dialog.DoModal();
}

void CMaterialPP::OnBrowseDatabase() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return;
  CaeString location;
  cad->MaterialLibraryLocation(location);
  const CaeString pattern = resLoadString(IDS_MATLIB_PATTERN);
  const CaeString extension = resLoadString(IDS_MATLIB_EXTENSION);
  const CaeString filter = resLoadString(IDS_MATLIB_FILTER);
  // The dialog opens at the CAD's stored location, or at the pattern when none is stored.
  CFileDialog dialog(TRUE, extension.c_str(), location.IsEmpty() ? pattern.c_str() : location.c_str(), OFN_HIDEREADONLY,
                     filter.c_str(), this);
  if (dialog.DoModal() != IDOK) return;
  const CString chosen = dialog.GetPathName();
  // The edits made so far belong to the library in use: they go to its file before it is left.
  if (!CommitMaterial()) return;
  if (!UIReadableFile(chosen)) {
    CString refusal;
    refusal.Format(resLoadString(IDS_MATLIB_UNREADABLE).c_str(), chosen.str().c_str());
    ShowMessage(refusal);
    return;
  }
  m_strLibraryPath = chosen;
  cad->SetMaterialLibraryLocation(m_strLibraryPath);
  // The old library is given back first, then the chosen one is opened and listed.
  LoadLibraryList();
  SelectCurrentMaterial();
  ListTemperatures();
}

void CMaterialPP::ShowMessage(const CString& text) {
  CadInterface* cad = CadInterface::GetCurrent();
  // Task modal, owned by the CAD's main window when a CAD is current.
  CadMessageBox(cad ? cad->GetMainWindow() : nullptr, text, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}
