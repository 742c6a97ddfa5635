/*
 * The Mesh page: the default element size, deferred generation, the name and the material. The
 * size range comes from the existing mesh or from the estimate the sheet makes of what is picked;
 * it is widened to hold the size and shown on a logarithmic slider. m_dOffered records the size
 * the page offered, so a new estimate replaces the size only while the designer has not changed
 * it. On save, the sheet checks that the body can be meshed at the size, and the name is checked.
 */
#include "gui/dialogs/mesh/UIMeshingPP.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "amg/CaeList.h"
#include "amg/CaeString.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "fea/AmgMesh.h"
#include "gui/dialogs/mesh/UIMeshPS.h"
#include "gui/dialogs/units/UIMaterialPP.h"
#include "res/ResourceIds.h"

namespace {

// Node and element counts show only for a generated existing mesh.
constexpr int kCountControls[] = {IDC_MESH_NODES_LABEL, IDC_MESH_ELEMENTS_LABEL, IDC_MESH_NODES, IDC_MESH_ELEMENTS};

double ToHost(double native) { return CaeUnit(CaeUtLength).NativeToHost(native); }

// Hands a library back to the CAD that made it (its DeleteObject knows the real type).
CString HostLengthName() {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  return table ? CString(table->IdToShortString(CaeUnitSystem::GetHostUnit(CaeUtLength)).Text()) : CString();
}

}  // namespace

// A function-local static: the defer choice lasts for the process, starts TRUE, and each new page
// takes it when constructed.
BOOL& UIMeshDeferDefault() {
  static BOOL defer = TRUE;
  return defer;
}

BEGIN_MESSAGE_MAP(CMeshingPP, CUIPage)
ON_WM_HSCROLL()
ON_EN_KILLFOCUS(IDC_MESH_SIZE, OnSizeKillFocus)
ON_EN_CHANGE(IDC_MESH_SIZE, OnChanged)
ON_EN_CHANGE(IDC_MESH_NAME, OnChanged)
ON_BN_CLICKED(IDC_MESH_DEFER, OnDefer)
ON_CBN_SELCHANGE(IDC_MESH_MATERIAL, OnMaterialChange)
END_MESSAGE_MAP()

CMeshingPP::CMeshingPP()
    : CUIPage(IDD_MESH_MESHING, kTemplateHelpBase + IDD_MESH_MESHING), m_bDefer(UIMeshDeferDefault()) {
  m_psp.dwFlags |= PSP_HASHELP;
}

CMeshPS* CMeshingPP::MeshSheet() const { return dynamic_cast<CMeshPS*>(sheet()); }

void CMeshingPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_MESH_SIZE, m_dDefaultSize);
  // A size must be positive (and finite): the mesher has nothing to make of any other.
  DDV_MinMaxDouble(dx, m_dDefaultSize, CShellPropDlg::kThinnest, CShellPropDlg::kThickest);
  DDX_Check(dx, IDC_MESH_DEFER, m_bDefer);
  DDX_Text(dx, IDC_MESH_NAME, m_strName);
}

void CMeshingPP::TakeSizeRange() {
  CMeshPS* ps = MeshSheet();
  // An existing mesh gives its own sizes in host length; with no mesh the current values stay. A
  // new mesh uses the estimate when there is one.
  if (m_bExisting) {
    AmgMesh* mesh = ps ? ps->m_pMesh : nullptr;
    if (mesh) {
      m_dSliderValue = ToHost(mesh->GetDefaultSize());
      m_dMaxSize = ToHost(mesh->GetMaxSize());
      m_dMinSize = ToHost(mesh->GetMinSize());
    }
  } else if (const std::unique_ptr<AmgMesh> estimate = ps ? ps->SizeEstimate() : nullptr) {
    TakeEstimate(*estimate);
    return;
  }
  // Widening, e.g. a value of 12 with a range of 1 to 10 gives a range of 1 to 12.
  if (m_dSliderValue > m_dMaxSize) m_dMaxSize = m_dSliderValue;
  if (m_dSliderValue < m_dMinSize) m_dMinSize = m_dSliderValue;
}

void CMeshingPP::TakeEstimate(const AmgMesh& estimate) {
  double size = 0.0, low = 0.0, high = 0.0;
  // EstimateSize fills the size and its range in native length; each is converted to host length
  // here.
  estimate.EstimateSize(size, low, high);
  m_dSliderValue = ToHost(size);
  m_dMinSize = ToHost(low);
  m_dMaxSize = ToHost(high);
  if (m_dSliderValue > m_dMaxSize) m_dMaxSize = m_dSliderValue;
  if (m_dSliderValue < m_dMinSize) m_dMinSize = m_dSliderValue;
}

void CMeshingPP::ShowSizeRange(bool typed) {
  auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_MESH_SIZE_SLIDER));
  m_slider.Init(slider, m_dSliderValue, m_dMinSize, m_dMaxSize);
  // A new mesh starts at the slider's rounded size; an existing mesh's size stays exactly its own,
  // so that an untouched size goes back unchanged.
  if (!typed) m_dDefaultSize = m_slider.ready && !m_bExisting ? m_slider.At(slider->GetPos()) : m_dSliderValue;
  if (CWnd* label = GetDlgItem(IDC_MESH_SIZE_MIN)) label->SetWindowText(m_slider.Show(m_dMinSize));
  if (CWnd* label = GetDlgItem(IDC_MESH_SIZE_MAX)) label->SetWindowText(m_slider.Show(m_dMaxSize));
}

bool CMeshingPP::OfferSizes(const AmgMesh& estimate) {
  // Only a new mesh, only after a size was offered, and only while the size still equals the
  // offered one exactly; a typed or slid size is kept.
  if (m_bExisting || m_dOffered == 0.0 || m_dDefaultSize != m_dOffered) return false;
  const double before = m_dDefaultSize;
  TakeEstimate(estimate);
  // With a window, the slider's rounded size is shown; without one, the nearest slider size is
  // computed directly, so either way the size is a slider step.
  if (GetSafeHwnd()) {
    ShowSizeRange(false);
    UpdateData(FALSE);
  } else {
    m_dDefaultSize = UISizeSlider::Nearest(m_dSliderValue, m_dMinSize, m_dMaxSize);
  }
  m_dOffered = m_dDefaultSize;
  // True only when the size actually moved.
  return m_dDefaultSize != before;
}

CString CMeshingPP::ShownSize() const {
  char text[512];
  // The format follows the range's low end, so the precision suits the smallest size.
  std::snprintf(text, sizeof text, UISizeFormat(m_dMinSize).c_str(), m_dDefaultSize);
  const CString unit = HostLengthName();
  return unit.IsEmpty() ? CString(text) : CString(text) + " " + unit;
}

void CMeshingPP::FillMaterials() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_MESH_MATERIAL));
  CadInterface* cad = CadInterface::GetCurrent();
  if (!combo || !cad) return;
  combo->ResetContent();
  CaeString path;
  cad->MaterialLibraryLocation(path);
  // The deleter hands the library back to the CAD on every exit from this function.
  const std::unique_ptr<MaterialLibrary, CadReturnLibrary> library(cad->OpenMaterialLibrary(path),
                                                                   CadReturnLibrary{cad});
  if (library) {
    CaeOwningList<CaeString> names;
    library->ListNames(names);
    for (CaeString* name : names) combo->AddString(name->Text());
  }
  // A new mesh with no material yet takes the current material's name.
  if (!m_bExisting && m_strMaterial.IsEmpty()) m_strMaterial = UICurrentMaterialName;
  int selected = CB_ERR;
  if (!m_strMaterial.IsEmpty()) {
    selected = combo->FindString(-1, m_strMaterial);
    // A remembered material missing from the library is reported, the combo is left without a
    // selection, and the name is kept.
    if (selected == CB_ERR) {
      CString text;
      text.Format(resLoadString(IDS_MATERIAL_NOT_FOUND).Text(), static_cast<const char*>(m_strMaterial));
      CadMessageBoxText(text, MB_TASKMODAL);
    }
  } else if (!m_bExisting && combo->GetCount() > 0) {
    selected = 0;
  }
  combo->SetCurSel(selected);
  // FindString matches a prefix, so the entry's full text replaces the remembered name.
  if (selected != CB_ERR) combo->GetLBText(selected, m_strMaterial);
}

BOOL CMeshingPP::OnInitDialog() {
  const double typed = m_dDefaultSize;
  // All three at zero means no range yet; a page shown again after a pick keeps its range.
  if (m_dMinSize == 0.0 && m_dMaxSize == 0.0 && m_dSliderValue == 0.0) TakeSizeRange();
  // Shown again after a pick: the size the user had is kept.
  if (typed != 0.0) m_dSliderValue = typed;
  ShowSizeRange(typed != 0.0);
  // Only the first showing of a new mesh records its size as the offered one.
  if (typed == 0.0 && !m_bExisting) m_dOffered = m_dDefaultSize;
  FillMaterials();
  if (CWnd* unit = GetDlgItem(IDC_MESH_SIZE_UNIT)) unit->SetWindowText(HostLengthName());
  ShowMeshInfo();
  m_bShown = TRUE;
  return CPropertyPage::OnInitDialog();
}

void CMeshingPP::ShowMeshInfo() {
  if (!GetSafeHwnd()) return;
  CMeshPS* ps = MeshSheet();
  AmgMesh* mesh = ps ? ps->m_pMesh : nullptr;
  // Once an existing mesh is generated, deferring no longer applies.
  const bool counts = m_bExisting && mesh && mesh->Generated();
  if (counts) {
    CString text;
    text.Format("%ld", mesh->NumberElements());
    GetDlgItem(IDC_MESH_ELEMENTS)->SetWindowText(text);
    text.Format("%ld", mesh->NumberNodes());
    GetDlgItem(IDC_MESH_NODES)->SetWindowText(text);
    if (CWnd* defer = GetDlgItem(IDC_MESH_DEFER)) defer->EnableWindow(FALSE);
  }
  for (int id : kCountControls)
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(counts ? SW_SHOW : SW_HIDE);
}

void CMeshingPP::ShowNote(bool shown) {
  if (CWnd* note = GetDlgItem(IDC_MESH_NOTE)) note->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

BOOL CMeshingPP::OnSetActive() {
  m_bShown = TRUE;
  bool needsUpdate = false;
  if (m_bExisting) {
    CMeshPS* ps = MeshSheet();
    // An existing mesh that needs an update shows the note and counts as modified, so Apply stays
    // enabled.
    needsUpdate = ps && ps->m_pMesh && ps->m_pMesh->NeedsUpdate();
  }
  ShowNote(needsUpdate);
  if (!m_bExisting || needsUpdate) SetModified(TRUE);
  return CPropertyPage::OnSetActive();
}

void CMeshingPP::MarkInitialised() {
  m_bShown = TRUE;
  ShowNote(false);
  SetModified(FALSE);
}

bool CMeshingPP::SaveIfInitialised() {
  if (!m_bShown || !GetSafeHwnd()) return true;
  // The name and the element count are checked here, not in every exchange: leaving the size
  // field exchanges the page too.
  return UpdateData(TRUE) && SizeAccepted() &&
         CadAcceptTypedName(this, IDC_MESH_NAME, m_strName, IDS_MESH_NAME_REQUIRED, IDS_MESH_NAME_TOO_LONG);
}

bool CMeshingPP::SizeAccepted() {
  CMeshPS* ps = MeshSheet();
  // The sheet tests the size in host units; an empty answer, or no sheet, accepts it.
  const std::string refused = ps ? ps->SizeRefusal(m_dDefaultSize) : std::string();
  if (refused.empty()) return true;
  // Refused here, where it was typed, rather than when the mesh is made at the solve.
  CadMessageBoxText(CadAsSentence(refused).c_str(), MB_ICONEXCLAMATION);
  if (CWnd* size = GetDlgItem(IDC_MESH_SIZE)) size->SetFocus();
  return false;
}

void CMeshingPP::OnHScroll(UINT, UINT, CScrollBar*) {
  auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_MESH_SIZE_SLIDER));
  if (!slider || !m_slider.ready) return;
  // A text that is not a number in another field must not stop the slider.
  UpdateData(TRUE);
  m_dDefaultSize = m_slider.At(slider->GetPos());
  SetModified(TRUE);
  UpdateData(FALSE);
}

void CMeshingPP::OnSizeKillFocus() {
  if (!UpdateData(TRUE) || !m_slider.ready) return;
  if (!(m_dMinSize < m_dDefaultSize && m_dDefaultSize < m_dMaxSize)) return;  // kept as typed
  // The step in log space: with the slider spanning ln(max/min), a size of 10 in a range of 1 to
  // 100 lands halfway, and +0.5 rounds to the nearest position.
  const double step = (std::log(m_dMaxSize) - std::log(m_dMinSize)) / (UISizeSlider::kPositions - 1);
  // A step that is not positive, NaN included, leaves the slider where it is.
  if (!(step > 0.0)) return;
  if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_MESH_SIZE_SLIDER)))
    slider->SetPos(static_cast<int>((std::log(m_dDefaultSize) - std::log(m_dMinSize)) / step + 0.5));
}

void CMeshingPP::OnChanged() { SetModified(TRUE); }

void CMeshingPP::OnDefer() {
  BOOL& remembered = UIMeshDeferDefault();
  // The click toggles the remembered default; m_bDefer takes the box's state at the next exchange.
  remembered = !remembered;
  SetModified(TRUE);
}

void CMeshingPP::OnMaterialChange() {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_MESH_MATERIAL));
  // No selection (CB_ERR) leaves the material as it was.
  if (combo && combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), m_strMaterial);
  SetModified(TRUE);
}
