/*
 * Drives the Load page. The page takes its category from the type list, or from the attribute
 * being modified, and UpdateControls rebuilds the page from it in one pass: it forces the Geometry
 * page's kind and sets the coordinate-type list, the frame, the value fields, the spin axis point,
 * the temperature source, the units and the pick filter. It writes the sheet's component-use flags
 * and the Symbol page's scaling, size and unit fields, and it reads the current analysis's
 * temperature result. Type and coordinate-type changes rerun UpdateControls before they read its
 * outcome. DoDataExchange checks each value against the flags that UpdateControls set, so the page
 * must be updated before OK.
 */
#include "gui/dialogs/lbc/UIAttLoadPP.h"

#include "amg/CaeTransform.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcDescript.h"
#include "fea/FerResult.h"
#include "gui/dialogs/lbc/UIAttPS.h"
#include "gui/utils/UIThermalValues.h"
#include "res/ResourceIds.h"

namespace {

using Kind = COptSelGeomPP::Kind;

// Digits of the axis point's coordinates.
constexpr int kAxisPointDigits = 6;
// "Local" in the frame list, after "Global" (CAttPS::FillFrameLists).
constexpr int kLocalFrame = 1;

}  // namespace

// One value shared by every load page. OnCoordTypeChange writes it and UpdateControls reads it for
// new loads, so a choice outlives the page and the sheet that made it.
int& UIAttRememberedCoordType() {
  static int coordType = 0;
  return coordType;
}

BEGIN_MESSAGE_MAP(CAttLoadPP, CUIPage)
ON_CBN_SELCHANGE(IDC_LOAD_TYPE, OnTypeChange)
ON_CBN_SELCHANGE(IDC_ATT_COORD_TYPE, OnCoordTypeChange)
ON_CBN_SELCHANGE(IDC_ATT_FRAME, OnFrameChange)
ON_BN_CLICKED(IDC_LOAD_CONSTANT_TEMP, UpdateControls)
ON_BN_CLICKED(IDC_LOAD_RESULTS_TEMP, UpdateControls)
ON_BN_CLICKED(IDC_LOAD_VARIES, UpdateControls)
ON_EN_KILLFOCUS(IDC_ATT_NAME, OnNameKillFocus)
END_MESSAGE_MAP()

CAttLoadPP::CAttLoadPP() : CUIPage(IDD_ATT_LOAD, kTemplateHelpBase + IDD_ATT_LOAD) { m_psp.dwFlags |= PSP_HASHELP; }

CAttPS* CAttLoadPP::AttSheet() const { return dynamic_cast<CAttPS*>(sheet()); }

// Each value is checked right after its own DDX_Text, so Fail puts the focus on that edit. A
// refused value ends the exchange before the later fields and the name are read.
void CAttLoadPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBIndex(dx, IDC_LOAD_TYPE, m_nType);
  DDX_CBIndex(dx, IDC_ATT_FRAME, m_nFrame);
  DDX_CBIndex(dx, IDC_ATT_COORD_TYPE, m_nCoordType);
  DDX_Radio(dx, IDC_LOAD_CONSTANT_TEMP, m_nTempSource);
  const int valueIds[3] = {IDC_LOAD_VALUE1, IDC_LOAD_VALUE2, IDC_LOAD_VALUE3};
  for (int i = 0; i < 3; ++i) {
    DDX_Text(dx, valueIds[i], m_dValue[i]);
    if (dx->m_bSaveAndValidate && !ValueAccepted(i)) dx->Fail();
  }
  DDX_Text(dx, IDC_LOAD_REF_TEMP, m_dRefTemp);
  if (dx->m_bSaveAndValidate && !ValueAccepted(kRefTempValue)) dx->Fail();
  DDX_Check(dx, IDC_LOAD_VARIES, m_bVaries);
  DDX_Text(dx, IDC_ATT_NAME, m_strName);
  if (dx->m_bSaveAndValidate &&
      !CadAcceptTypedName(this, IDC_ATT_NAME, m_strName, IDS_CONDITION_NAME_REQUIRED, IDS_CONDITION_NAME_TOO_LONG))
    dx->Fail();
}

// A field the load does not use is accepted whatever it holds. Example: a pressure sets only flag
// 2, so junk in the hidden value 0 passes, while value 2 must pass the check for the pressure's
// unit. Without a sheet nothing can be judged, so every value passes.
bool CAttLoadPP::ValueAccepted(int index) const {
  const CAttPS* ps = AttSheet();
  if (!ps) return true;
  const int category = ps->CategoryOr(m_nType);
  const bool temperature = category == CAttPS::kTemperature;
  // The reference temperature is checked only for a body temperature; other loads ignore it.
  if (index == kRefTempValue) return !temperature || UIAcceptConditionValue(CaeUtTemperature, m_dRefTemp);
  // The components the load takes (the sheet's component-use flags); a temperature from the
  // results takes none.
  const bool used = temperature ? index == 2 && m_nTempSource == 0 : ps->m_restPage.m_bFixed[index] != 0;
  // The unit comes from the modified attribute's type, or from the type resolved against the
  // Geometry page's current kind.
  const int unitType =
      temperature ? static_cast<int>(CaeUtTemperature) : CAttPS::ValueUnitType(ps->ChosenType(category));
  return !used || UIAcceptConditionValue(unitType, m_dValue[index]);
}

double CAttLoadPP::StartValue(int category) {
  return category == CAttPS::kTemperature ? UIReferenceTemperatureInHostUnits() : 0.0;
}

BOOL CAttLoadPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CAttPS* ps = AttSheet();
  // Only a new load records its starting category, so that OnTypeChange can swap the start value;
  // a modified load keeps the values it holds.
  if (ps && !ps->m_bModify) m_nShownCategory = m_nType;
  // Categories 0 through kTemperature are listed, named as face types, so each list index equals
  // its category, which UpdateControls reads back with GetCurSel.
  if (ps) ps->FillTypeList(*this, IDC_LOAD_TYPE, 0, CAttPS::kTemperature, Kind::kFace, m_nType);
  CAttPS::FillFrameLists(*this, m_nFrame, m_nCoordType, m_strCoordType);
  // A sheet brought back after "&Change View" keeps the name typed before it was parked.
  if (ps && !m_bNameEdited) ps->CopyNameText(*this, IDC_LOAD_TYPE, IDC_ATT_NAME);
  return TRUE;
}

BOOL CAttLoadPP::OnSetActive() {
  UpdateControls();
  return CPropertyPage::OnSetActive();
}

// Functional variation is not offered: its controls stay unchecked, disabled and hidden.
void CAttLoadPP::HideVariation() {
  CheckDlgButton(IDC_LOAD_VARIES, 0);
  m_bVaries = FALSE;
  for (int id : {IDC_LOAD_VARIES, IDC_LOAD_CHART, IDC_LOAD_CHART_TEXT, IDC_LOAD_MAGIC}) {
    CAttPS::EnableControl(*this, id, false);
    CAttPS::ShowControl(*this, id, false);
  }
}

// Face is appended at the end of the list when permitted and deleted by its index kFaceCoordType
// when not, so Face must stay last in the order FillFrameLists uses. A selected Face falls back to
// Cartesian (0) in either case, also when Face was never listed.
void CAttLoadPP::ShowCoordTypes(bool facePermitted, int& coordType) {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ATT_COORD_TYPE));
  const CString face = CAttPS::Text(IDS_COORDSYS_FACE);
  const bool listed = combo->FindString(-1, face) != CB_ERR;
  if (facePermitted && !listed) combo->AddString(face);
  if (!facePermitted && listed) {
    if (coordType == CAttPS::kFaceCoordType) coordType = 0;
    combo->DeleteString(CAttPS::kFaceCoordType);
  }
  if (!facePermitted && coordType == CAttPS::kFaceCoordType) coordType = 0;
  combo->SetCurSel(coordType);
}

void CAttLoadPP::ShowAxisLabels(int coordType) {
  const int ids[3] = {IDC_LOAD_AXIS1, IDC_LOAD_AXIS2, IDC_LOAD_AXIS3};
  for (int i = 0; i < 3; ++i) SetDlgItemText(ids[i], CAttPS::Text(CAttPS::AxisLabel(coordType, i)));
}

// A scalar load shows only its third value. The temperature controls show only for a body
// temperature, and a temperature read from results greys out the value it no longer uses.
void CAttLoadPP::ShowValueControls(int category, int coordType) {
  const bool temperature = category == CAttPS::kTemperature;
  const bool scalar = category == CAttPS::kPressure || temperature || coordType == CAttPS::kFaceCoordType;
  for (int id : {IDC_LOAD_VALUE1, IDC_LOAD_AXIS1, IDC_LOAD_VALUE2, IDC_LOAD_AXIS2})
    CAttPS::ShowControl(*this, id, !scalar);
  CAttPS::ShowControl(*this, IDC_LOAD_AXIS3, !temperature);
  const bool fromResults = temperature && IsDlgButtonChecked(IDC_LOAD_RESULTS_TEMP);
  for (int id : {IDC_LOAD_VALUE3, IDC_LOAD_VALUE_UNIT}) {
    CAttPS::ShowControl(*this, id, true);
    CAttPS::EnableControl(*this, id, !fromResults);
  }
  for (int id :
       {IDC_LOAD_CONSTANT_TEMP, IDC_LOAD_RESULTS_TEMP, IDC_LOAD_REF_TEMP_LABEL, IDC_LOAD_REF_TEMP, IDC_LOAD_TEMP_UNIT})
    CAttPS::ShowControl(*this, id, temperature);
  // A scalar load uses only its third value (the pressure, the temperature, the normal component).
  if (CAttPS* ps = AttSheet()) {
    // These flags feed ValueAccepted and the sheet's nonzero check, so they must follow every
    // change of category or coordinate type.
    ps->m_restPage.m_bFixed[0] = !scalar;
    ps->m_restPage.m_bFixed[1] = !scalar;
    ps->m_restPage.m_bFixed[2] = TRUE;
  }
}

// A spin turns about the axis through its frame's origin: the world's for Global, the UCS's for
// Local (as OK makes the spin's axes).
void CAttLoadPP::ShowAxisPoint(int category) {
  const bool spin = category == CAttPS::kSpin;
  CAttPS::ShowControl(*this, IDC_LOAD_AXIS_POINT, spin);
  if (!spin) return;
  // Global keeps the transform as constructed; Local takes the UCS when a CAD interface is
  // current.
  CaeTransform placement;
  if (static_cast<CComboBox*>(GetDlgItem(IDC_ATT_FRAME))->GetCurSel() == kLocalFrame)
    if (CadInterface* cad = CadInterface::GetCurrent()) cad->GetUcsTransform(placement);
  const CaeVector origin = placement.TranslationVector();
  CString coordinates[3];
  for (int i = 0; i < 3; ++i)
    coordinates[i].Format("%.*g", kAxisPointDigits, CaeUnit::NativeToHost(CaeUtLength, origin[i]));
  const CaeUnitStrTable* units = CaeUnitStrTable::GetCurrent();
  const CString unit = units ? units->HostShortText(CaeUtLength).Text() : "";
  const CString text = CAttPS::Text(IDS_LOAD_AXIS_POINT) + " (" + coordinates[0] + ", " + coordinates[1] + ", " +
                       coordinates[2] + ") " + unit;
  SetDlgItemText(IDC_LOAD_AXIS_POINT, text);
}

void CAttLoadPP::UpdateTemperatureSource(int category) {
  CAttPS* ps = AttSheet();
  if (category != CAttPS::kTemperature) {
    ps->m_symbolPage.m_bScaledAllowed = TRUE;
    return;
  }
  const FerResult* result = UIAttTemperatureResult();
  // The results radio stays enabled while it is checked, even with no result, so a choice already
  // made stays reachable.
  CAttPS::EnableControl(*this, IDC_LOAD_RESULTS_TEMP, IsDlgButtonChecked(IDC_LOAD_RESULTS_TEMP) || result);
  // The name is kept for LoadValuesAcceptable, which looks the result up again on OK.
  if (result) m_strResultName = result->Name().Text();
  ps->m_symbolPage.m_bScaledAllowed = FALSE;
  // A temperature symbol is drawn at a fixed size, with no scaling.
  ps->m_symbolPage.m_nSizeMode = CSymbolPP::kFixed;
}

void CAttLoadPP::UpdateUnits(int category) {
  CAttPS* ps = AttSheet();
  // A copy is used because resolving may force a kind, and that forced kind must not reach the
  // Geometry page from here.
  int kind = ps->m_geomPage.m_nKind;
  const int type = ps->ResolveAttType(category, kind);
  CString unit = CAttPS::UnitText(type);
  // Per length or per area: the geometry still to be picked decides.
  if (category == CAttPS::kDistributedForce && !ps->HasGeometry()) unit += " ...";
  SetDlgItemText(IDC_LOAD_VALUE_UNIT, unit);
  SetDlgItemText(IDC_LOAD_TEMP_UNIT, unit);
  CadInterface* cad = CadInterface::GetCurrent();
  if (const AttLbcDescript* descriptor = cad ? cad->FindLbcDescript(type) : nullptr)
    ps->m_symbolPage.m_nRefUnitType = descriptor->Dimension();
}

void CAttLoadPP::UpdateControls() {
  CAttPS* ps = AttSheet();
  if (!ps || !GetSafeHwnd()) return;
  auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_LOAD_TYPE));
  // In modify mode the attribute's own type decides, because the type list then holds a single
  // entry.
  const int category =
      ps->m_bModify && ps->m_pAttribute ? CAttPS::ValueCategory(ps->m_pAttribute->Type()) : types->GetCurSel();
  HideVariation();
  ps->EnableButtons(TRUE);

  // A modified load keeps its stored type; a new one starts from the last type picked on any load
  // page.
  int coordType = ps->m_bModify ? m_nCoordType : UIAttRememberedCoordType();
  COptSelGeomPP& geometry = ps->m_geomPage;
  // Face coordinates are possible while nothing is picked or while the pick is a face.
  bool facePermitted = !(ps->HasGeometry() && geometry.m_nKind != Kind::kFace);
  // Acceleration and the body loads after it apply to solids only, in Cartesian components; a pick
  // that is not a solid is dropped and the selection taken again.
  if (category >= CAttPS::kAcceleration) {
    facePermitted = false;
    if (geometry.m_nKind != Kind::kSolid) {
      ps->ClearGeometry();
      ps->TakeCurrentSelection(TRUE, FALSE, FALSE, FALSE);
    }
    geometry.m_nKind = Kind::kSolid;
    coordType = 0;
  } else if (category == CAttPS::kPressure || category == CAttPS::kMoment) {
    coordType = category == CAttPS::kPressure ? CAttPS::kFaceCoordType : 0;
    facePermitted = true;
    if (geometry.m_nKind != Kind::kFace) {
      ps->ClearGeometry();
      ps->TakeCurrentSelection(FALSE, TRUE, FALSE, FALSE);
    }
    geometry.m_nKind = Kind::kFace;
  } else {
    // Other loads drop a solid or empty pick and fall to the first allowed of face, edge and
    // vertex.
    if (geometry.m_nKind <= Kind::kSolid || !ps->HasGeometry()) {
      ps->ClearGeometry();
      ps->TakeCurrentSelection(FALSE, TRUE, TRUE, TRUE);
      if (!ps->HasGeometry()) geometry.m_nKind = Kind::kFace;
    }
    if (geometry.m_nKind == Kind::kFace) facePermitted = true;
  }
  ShowCoordTypes(facePermitted, coordType);

  // Loads whose direction the frame cannot change are held on Global, at index 0.
  const bool fixedFrame = category == CAttPS::kTemperature || category == CAttPS::kPressure ||
                          category == CAttPS::kMoment || coordType >= CAttPS::kFaceCoordType;
  CAttPS::EnableControl(*this, IDC_ATT_FRAME_LABEL, !fixedFrame);
  CAttPS::EnableControl(*this, IDC_ATT_FRAME, !fixedFrame);
  if (fixedFrame) static_cast<CComboBox*>(GetDlgItem(IDC_ATT_FRAME))->SetCurSel(0);
  // Only categories below kPressure (distributed force, total force, enforced displacement) choose
  // a coordinate type.
  CAttPS::EnableControl(*this, IDC_ATT_COORD_LABEL, category < CAttPS::kPressure);
  CAttPS::EnableControl(*this, IDC_ATT_COORD_TYPE, category < CAttPS::kPressure);

  ShowAxisLabels(coordType);
  ShowValueControls(category, coordType);
  ShowAxisPoint(category);
  UpdateTemperatureSource(category);
  UpdateUnits(category);
  // This runs after the kind and the coordinate type are settled, because the mask depends on
  // both.
  ps->SetPickFilter(category, coordType);
  auto* coordTypes = static_cast<CComboBox*>(GetDlgItem(IDC_ATT_COORD_TYPE));
  // The text is read last because ShowCoordTypes may have moved the selection.
  if (coordTypes->GetCurSel() >= 0) coordTypes->GetLBText(coordTypes->GetCurSel(), m_strCoordType);
}

void CAttLoadPP::OnTypeChange() {
  UpdateControls();
  CAttPS* ps = AttSheet();
  if (!ps) return;
  // Only a new load takes a symbol colour and a start value from its type.
  if (!ps->m_bModify) {
    int kind = ps->m_geomPage.m_nKind;
    const int type = ps->ResolveAttType(static_cast<CComboBox*>(GetDlgItem(IDC_LOAD_TYPE))->GetCurSel(), kind);
    if (CadInterface* cad = CadInterface::GetCurrent()) ps->m_symbolPage.SetColor(cad->GetLbcDimension(type));
    const int category = static_cast<CComboBox*>(GetDlgItem(IDC_LOAD_TYPE))->GetCurSel();
    // The third value is replaced only while it still shows the previous category's start value.
    // Example: from temperature to pressure, an untouched reference temperature becomes 0, while a
    // typed 5 stays.
    if (m_nShownCategory >= 0 && m_nShownCategory != category)
      CAttPS::ReplaceStartValue(*this, IDC_LOAD_VALUE3, StartValue(m_nShownCategory), StartValue(category));
    m_nShownCategory = category;
  }
  if (!m_bNameEdited) ps->CopyNameText(*this, IDC_LOAD_TYPE, IDC_ATT_NAME);
}

void CAttLoadPP::OnCoordTypeChange() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ATT_COORD_TYPE));
  // The choice is remembered for any later new load, even when this sheet modifies one.
  UIAttRememberedCoordType() = combo->GetCurSel();
  CAttPS* ps = AttSheet();
  // UpdateControls reads a modified load's own coordinate type, so it must be stored before the
  // update.
  if (ps && ps->m_bModify) m_nCoordType = combo->GetCurSel();
  UpdateControls();
  if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), m_strCoordType);
}
