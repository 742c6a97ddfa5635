/*
 * Moves the host's local coordinate system between the CAD interface and this page. OnInitDialog
 * fills the colour list and then LoadSystemList fills the plane list, marks the page shown and
 * calls Load. Load reads the CAD's system into the members, converts it from native to host units
 * and pushes it to the controls. Apply pulls the controls back through DoDataExchange, converts
 * host to native, turns the colour index back into the CAD's code and hands everything to the CAD.
 * Every edit or selection only marks the page modified, and Load and Apply do nothing until the
 * page has been shown.
 */
#include "gui/dialogs/units/UILocalCSysPP.h"

#include "amg/CaeList.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "gui/dialogs/units/UISymbolPP.h"
#include "mfc/ddx.h"
#include "res/ResourceIds.h"

namespace {

// Entries 0, 1 and 2 are x, y and z; DoDataExchange pairs entry i of each array with m_origin[i]
// and m_rotation[i].
const int kOriginIds[3] = {IDC_LCS_ORIGIN_X, IDC_LCS_ORIGIN_Y, IDC_LCS_ORIGIN_Z};
const int kRotationIds[3] = {IDC_LCS_ROTATION_X, IDC_LCS_ROTATION_Y, IDC_LCS_ROTATION_Z};

// The host's name for a unit type, long for the labels beside the values and short for building
// the size unit; empty when no unit string table is current.
CaeString HostName(int type, bool longName) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  if (!table) return CaeString();
  const int unit = CaeUnitSystem::GetHostUnit(type);
  return longName ? table->IdToLongString(unit) : table->IdToShortString(unit);
}

}  // namespace

BEGIN_MESSAGE_MAP(CLocalCSysPP, CUIPage)
ON_CBN_SELCHANGE(IDC_LCS_PLANE, OnChange)
ON_CBN_SELCHANGE(IDC_LCS_COLOR, OnChange)
ON_EN_CHANGE(IDC_LCS_ORIGIN_X, OnChange)
ON_EN_CHANGE(IDC_LCS_ORIGIN_Y, OnChange)
ON_EN_CHANGE(IDC_LCS_ORIGIN_Z, OnChange)
ON_EN_CHANGE(IDC_LCS_ROTATION_X, OnChange)
ON_EN_CHANGE(IDC_LCS_ROTATION_Y, OnChange)
ON_EN_CHANGE(IDC_LCS_ROTATION_Z, OnChange)
ON_EN_CHANGE(IDC_LCS_SIZE, OnChange)
ON_BN_CLICKED(IDC_LCS_FIXED, OnChange)
ON_BN_CLICKED(IDC_LCS_SCALED, OnChange)
END_MESSAGE_MAP()

CLocalCSysPP::CLocalCSysPP() : CUIPage(IDD_LOCAL_CSYS, kTemplateHelpBase + IDD_LOCAL_CSYS) {}

void CLocalCSysPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_CBString(dx, IDC_LCS_PLANE, m_strPlane);
  for (int i = 0; i < 3; ++i) {
    DDX_Text(dx, kOriginIds[i], m_origin[i]);
    DDX_Text(dx, kRotationIds[i], m_rotation[i]);
  }
  DDX_Text(dx, IDC_LCS_SIZE, m_dSize);
  DDX_Radio(dx, IDC_LCS_FIXED, m_nSizeMode);
  DDX_CBIndex(dx, IDC_LCS_COLOR, m_nColor);
}

BOOL CLocalCSysPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The colour list is filled before LoadSystemList, which ends by selecting m_nColor in it, and
  // before Load's UpdateData exchanges it by index.
  auto* colours = static_cast<CComboBox*>(GetDlgItem(IDC_LCS_COLOR));
  const CSymbolColorList list;
  for (int i = 0; i < list.GetCount(); ++i) colours->AddString(list.GetText(i).c_str());
  LoadSystemList();
  return TRUE;
}

void CLocalCSysPP::LoadSystemList() {
  auto* planes = static_cast<CComboBox*>(GetDlgItem(IDC_LCS_PLANE));
  planes->ResetContent();
  CaeOwningList<CaeString> names;
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->ListLocalCoordSystems(names);
  for (auto* node = names.FirstNode(); node->HasItem(); node = node->Next()) planes->AddString(node->Item()->c_str());
  // A remembered plane the list lacks falls back to the first entry; a list left empty is hidden
  // instead.
  if (planes->SelectString(-1, m_strPlane) < 0) planes->SetCurSel(0);
  if (planes->GetCount() == 0) planes->ShowWindow(SW_HIDE);
  // Set before Load, which returns at once while it is FALSE.
  m_bShown = TRUE;
  Load();
  static_cast<CComboBox*>(GetDlgItem(IDC_LCS_COLOR))->SetCurSel(m_nColor);
}

void CLocalCSysPP::Load() {
  if (!m_bShown) return;
  CadInterface* cad = CadInterface::GetCurrent();
  CaeString name;
  double origin[3] = {};
  double rotation[3] = {};
  double size = 0;
  int colour = 0;
  const CSymbolColorList list;
  // Without a CAD or a system from it, the members keep their values and only the unit labels are
  // refreshed.
  if (cad && cad->GetLocalCoordSys(name, origin, rotation, &size, &colour)) {
    m_strPlane = name.c_str();
    for (int i = 0; i < 3; ++i) {
      m_origin[i] = CaeUnit::NativeToHost(CaeUtLength, origin[i]);
      m_rotation[i] = CaeUnit::NativeToHost(CaeUtAngle, rotation[i]);
    }
    m_dSize = CaeUnit::NativeToHost(CaeUtLength, size);
    m_nColor = list.IndexOfCode(colour);
    m_nSizeMode = kFixed;
  }
  SetDlgItemText(IDC_LCS_LENGTH_UNIT, HostName(CaeUtLength, true).c_str());
  SetDlgItemText(IDC_LCS_ANGLE_UNIT, HostName(CaeUtAngle, true).c_str());
  std::string sizeUnit = HostName(CaeUtLength, false).Str();
  // A scaled size is shown as a ratio: a short length unit "mm" becomes "mm/mm".
  if (m_nSizeMode == kScaled) sizeUnit += "/" + sizeUnit;
  SetDlgItemText(IDC_LCS_SIZE_UNIT, sizeUnit.c_str());
  UpdateData(FALSE);
}

BOOL CLocalCSysPP::Apply() {
  if (!m_bShown) return TRUE;
  // Fails when a value edit holds no number, and the CAD is then left untouched.
  if (!UpdateData(TRUE)) return FALSE;
  double origin[3];
  double rotation[3];
  for (int i = 0; i < 3; ++i) {
    origin[i] = CaeUnit::HostToNative(CaeUtLength, m_origin[i]);
    rotation[i] = CaeUnit::HostToNative(CaeUtAngle, m_rotation[i]);
  }
  double size = CaeUnit::HostToNative(CaeUtLength, m_dSize);
  // The combo index goes back to the CAD's colour code.
  int colour = CSymbolColorList().CodeAtIndex(m_nColor);
  CaeString plane(m_strPlane);
  if (CadInterface* cad = CadInterface::GetCurrent()) {
    cad->SetLocalCoordSys(plane, origin, rotation, &size, &colour);
    cad->FlushGraphics();
  }
  // Cleared also when no CAD is current.
  SetModified(FALSE);
  return TRUE;
}
