/*
 * Lets the user edit a restraint's type, name, coordinate frame, coordinate type and six
 * fixed-component flags. DoDataExchange moves these between the controls and the members, and
 * refuses a name that CadAcceptTypedName rejects. OnInitDialog seeds the rotation flags from the
 * model's mesh, fills the combos through the owning CAttPS and appends the restraint kinds that
 * have no type code. UpdateControls runs on activation and after each combo change. It brings the
 * category, the coordinate type and the Geometry page's kind into agreement, relabels the
 * component boxes and hands the result to the sheet's pick filter.
 */
#include "gui/dialogs/lbc/UIAttRestPP.h"

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttLbc.h"
#include "gui/dialogs/lbc/UIAttPS.h"
#include "res/ResourceIds.h"

namespace {

using Kind = COptSelGeomPP::Kind;
// Translation box i exchanges m_bFixed[i], and rotation box i exchanges m_bFixed[3 + i].
constexpr int kTranslationIds[3] = {IDC_REST_FIXED_T1, IDC_REST_FIXED_T2, IDC_REST_FIXED_T3};
constexpr int kRotationIds[3] = {IDC_REST_FIXED_R1, IDC_REST_FIXED_R2, IDC_REST_FIXED_R3};
// These are appended after the coded categories, so their combo index is above kPinnedRestraint;
// UpdateControls reads any such index as a kind that cannot be made.
constexpr UINT kRestraintKindsWithoutCode[] = {IDS_ATT_BOLTED_RESTRAINT, IDS_ATT_WELDED_RESTRAINT,
                                               IDS_ATT_CLAMPED_RESTRAINT, IDS_ATT_SLIDING_RESTRAINT};

}  // namespace

BEGIN_MESSAGE_MAP(CAttRestPP, CUIPage)
ON_CBN_SELCHANGE(IDC_ATT_COORD_TYPE, OnCoordTypeChange)
ON_CBN_SELCHANGE(IDC_REST_TYPE, OnTypeChange)
ON_EN_KILLFOCUS(IDC_ATT_NAME, OnNameKillFocus)
END_MESSAGE_MAP()

CAttRestPP::CAttRestPP() : CUIPage(IDD_ATT_RESTRAINT, kTemplateHelpBase + IDD_ATT_RESTRAINT) {
  m_psp.dwFlags |= PSP_HASHELP;
}

// Null when the page sits in a sheet that is not a CAttPS.
CAttPS* CAttRestPP::AttSheet() const { return dynamic_cast<CAttPS*>(sheet()); }

// False when there is no analysis control or no current model.
bool CAttRestPP::IsShellModel() const {
  AnlControl* control = CadCurrentAnlControl();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  return model && model->HasShellMesh();
}

void CAttRestPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBIndex(dx, IDC_ATT_FRAME, m_nFrame);
  DDX_CBIndex(dx, IDC_ATT_COORD_TYPE, m_nCoordType);
  for (int i = 0; i < 3; ++i) {
    DDX_Check(dx, kTranslationIds[i], m_bFixed[i]);
    DDX_Check(dx, kRotationIds[i], m_bFixed[3 + i]);
  }
  DDX_CBIndex(dx, IDC_REST_TYPE, m_nType);
  DDX_Text(dx, IDC_ATT_NAME, m_strName);
  // Fail ends the exchange here, so a refused name also skips the Face-coordinate adjustment
  // below.
  if (dx->m_bSaveAndValidate &&
      !CadAcceptTypedName(this, IDC_ATT_NAME, m_strName, IDS_CONDITION_NAME_REQUIRED, IDS_CONDITION_NAME_TOO_LONG))
    dx->Fail();
  // Components the Face coordinates hide are not restrained, whatever their boxes held before.
  if (dx->m_bSaveAndValidate && m_nCoordType == CAttPS::kFaceCoordType) {
    // Only the normal component stays restrained: the flags become {F, F, T, F, F, F}.
    for (int i : {0, 1, 3, 4, 5}) m_bFixed[i] = FALSE;
    m_bFixed[2] = TRUE;
  }
}

BOOL CAttRestPP::OnInitDialog() {
  CAttPS* ps = AttSheet();
  const bool modify = ps && ps->m_bModify;
  const bool shell = IsShellModel();
  // A new shell restraint starts with its rotations fixed; a solid has none to restrain.
  if (!modify)
    for (int i = 3; i < 6; ++i) m_bFixed[i] = shell;
  for (int id : kRotationIds) CAttPS::EnableControl(*this, id, shell);
  CAttPS::EnableControl(*this, IDC_REST_ROTATION_LABEL, shell);
  // The base OnInitDialog performs the initial data exchange, so the flags set above reach the
  // check boxes; the combos are filled only afterwards and get their selections from FillTypeList
  // and FillFrameLists.
  CPropertyPage::OnInitDialog();

  // In modify mode this lists only the attribute's own type; otherwise entries are named as on
  // face geometry.
  ps->FillTypeList(*this, IDC_REST_TYPE, CAttPS::kCustomRestraint, CAttPS::kPinnedRestraint, Kind::kFace, m_nType);
  if (!modify) {
    auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_REST_TYPE));
    for (UINT text : kRestraintKindsWithoutCode) types->AddString(CAttPS::Text(text));
    types->EnableWindow(FALSE);
    types->SetCurSel(m_nType);
  }
  CAttPS::FillFrameLists(*this, m_nFrame, m_nCoordType, m_strCoordType);
  // A sheet brought back after "&Change View" keeps the name typed before it was parked.
  if (ps && !m_bNameEdited) ps->CopyNameText(*this, IDC_REST_TYPE, IDC_ATT_NAME);
  return TRUE;
}

BOOL CAttRestPP::OnSetActive() {
  UpdateControls();
  return CPropertyPage::OnSetActive();
}

void CAttRestPP::UpdateControls() {
  CAttPS* ps = AttSheet();
  if (!ps || !GetSafeHwnd()) return;
  auto* types = static_cast<CComboBox*>(GetDlgItem(IDC_REST_TYPE));
  // While modifying, the category comes from the attribute's type; otherwise it comes from the
  // combo selection.
  int category =
      ps->m_bModify && ps->m_pAttribute ? CAttPS::ValueCategory(ps->m_pAttribute->Type()) : types->GetCurSel();
  // Example: selecting the bolted entry (index 2) is treated as custom, and the Add/OK buttons are
  // disabled.
  if (!ps->m_bModify && category > CAttPS::kPinnedRestraint) {
    category = CAttPS::kCustomRestraint;  // the kinds without a type code cannot be made
    ps->EnableButtons(FALSE);
  } else {
    ps->EnableButtons(TRUE);
  }

  auto* coordTypes = static_cast<CComboBox*>(GetDlgItem(IDC_ATT_COORD_TYPE));
  int coordType = coordTypes->GetCurSel();
  COptSelGeomPP& geometry = ps->m_geomPage;
  // Face coordinates are allowed unless a non-face geometry is chosen; while modifying a geometry
  // always counts as chosen, so only its kind decides.
  bool facePermitted = !(ps->HasGeometry() && geometry.m_nKind != Kind::kFace);
  // A pinned restraint forces face coordinates and face geometry, and any pick of another kind is
  // dropped.
  if (category == CAttPS::kPinnedRestraint) {
    facePermitted = true;
    coordType = CAttPS::kFaceCoordType;
    if (geometry.m_nKind != Kind::kFace) ps->ClearGeometry();
    geometry.m_nKind = Kind::kFace;
  }
  const CString face = CAttPS::Text(IDS_COORDSYS_FACE);
  // When the Face entry is present it is last, at index kFaceCoordType, which is what DeleteString
  // relies on. Example: with a vertex pick and coordType 3, the selection falls to 0 and the entry
  // is removed.
  const bool listed = coordTypes->FindString(-1, face) != CB_ERR;
  if (facePermitted && !listed) coordTypes->AddString(face);
  if (!facePermitted && listed) {
    if (coordType == CAttPS::kFaceCoordType) coordType = 0;
    coordTypes->DeleteString(CAttPS::kFaceCoordType);
  }
  coordTypes->SetCurSel(coordType);

  // The frame applies only to coordinate types below Face.
  CAttPS::EnableControl(*this, IDC_ATT_FRAME_LABEL, coordType < CAttPS::kFaceCoordType);
  CAttPS::EnableControl(*this, IDC_ATT_FRAME, coordType < CAttPS::kFaceCoordType);
  CAttPS::EnableControl(*this, IDC_ATT_COORD_LABEL, category != CAttPS::kPinnedRestraint);
  CAttPS::EnableControl(*this, IDC_ATT_COORD_TYPE, category != CAttPS::kPinnedRestraint);

  for (int i = 0; i < 3; ++i) {
    SetDlgItemText(kTranslationIds[i], CAttPS::Text(CAttPS::AxisLabel(coordType, i)));
    SetDlgItemText(kRotationIds[i], CAttPS::Text(CAttPS::AxisLabel(coordType, i)));
  }
  // Under Face axes only T3 stays visible, checked and disabled, which matches the flags
  // DoDataExchange stores.
  const bool faceAxes = coordType == CAttPS::kFaceCoordType;
  for (int id : {IDC_REST_FIXED_T1, IDC_REST_FIXED_T2, IDC_REST_FIXED_R1, IDC_REST_FIXED_R2, IDC_REST_FIXED_R3,
                 IDC_REST_ROTATION_LABEL})
    CAttPS::ShowControl(*this, id, !faceAxes);
  if (faceAxes) CheckDlgButton(IDC_REST_FIXED_T3, 1);
  CAttPS::EnableControl(*this, IDC_REST_FIXED_T3, !faceAxes);
  // Runs last, once the category and coordinate type are settled.
  ps->SetPickFilter(category, coordType);
}

void CAttRestPP::OnTypeChange() {
  UpdateControls();
  CAttPS* ps = AttSheet();
  // The name follows the type until the user has left the name edit.
  if (ps && !m_bNameEdited) ps->CopyNameText(*this, IDC_REST_TYPE, IDC_ATT_NAME);
}

void CAttRestPP::OnCoordTypeChange() {
  UpdateControls();
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_ATT_COORD_TYPE));
  // Keeps the chosen coordinate type's text; nothing is copied when no entry is selected.
  if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), m_strCoordType);
}
