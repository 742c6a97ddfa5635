/*
 * Implements the Elements page of the mesh sheet and its small shell-thickness dialog. The page
 * exchanges edge shape, curvature scaling, angle per element and element type with its controls.
 * UpdateElementTypes decides which of solid and shell may be chosen, from whether the mesh already
 * exists, whether the current model has a solid mesh and what kind the first picked geometry is. A
 * change of type updates the dependent controls and asks the owning CMeshPS to offer sizes again.
 * Picking a face either parks the sheet and hands the pick to the CAD, or hides the sheet and
 * picks in place.
 */
#include "gui/dialogs/mesh/UIMeshElemPP.h"

#include <cmath>
#include <memory>

#include "amg/CaeExcept.h"
#include "amg/CaeTopoRef.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "gui/dialogs/common/UISelectPromptDlg.h"
#include "gui/dialogs/mesh/UIMeshPS.h"
#include "res/ResourceIds.h"

namespace {

constexpr int kSpinDigits = 2;
constexpr int kAngleControls[] = {IDC_ELEM_ANGLE, IDC_ELEM_ANGLE_LABEL, IDC_ELEM_ANGLE_UNIT};

// Returns the host's short text for a unit type, such as the length unit shown beside the
// thickness, or an empty string when no unit table is current.
CString HostUnitName(int unitType) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  return table ? CString(table->HostShortText(unitType).Text()) : CString();
}

}  // namespace

// ---- Shell Element Properties ----

BEGIN_MESSAGE_MAP(CShellPropDlg, CDialog)
ON_BN_CLICKED(IDC_SHELL_HELP, OnHelp)
END_MESSAGE_MAP()

CShellPropDlg::CShellPropDlg() : CDialog(IDD_MESH_SHELL) {}

void CShellPropDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_SHELL_THICKNESS, m_dThickness);
  // The thickness must lie between 1e-11 and 1e10 in host length units.
  DDV_MinMaxDouble(dx, m_dThickness, kThinnest, kThickest);
  DDX_Text(dx, IDC_SHELL_UNIT, m_strUnit);
}

BOOL CShellPropDlg::OnInitDialog() {
  // Set before the base OnInitDialog, whose data exchange copies it into the unit control.
  m_strUnit = HostUnitName(CaeUtLength);
  const BOOL result = CDialog::OnInitDialog();
  // The arrows step the edit's thickness (Step) and the control keeps no value of its own: its
  // range is empty, so that it claims no range of thicknesses, and the up arrow sends +1.
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SHELL_SPIN))) spin->SetRange32(0, 0);
  return result;
}

// Catches the spin control's delta-position notification and turns it into a step of the edit's
// text; every other notification goes to CDialog.
BOOL CShellPropDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && static_cast<int>(header->idFrom) == IDC_SHELL_SPIN && static_cast<int>(header->code) == UDN_DELTAPOS) {
    Step(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
    if (result) *result = 0;  // the control's own step goes on
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

void CShellPropDlg::Step(int delta) {
  CWnd* edit = GetDlgItem(IDC_SHELL_THICKNESS);
  if (!edit) return;
  CString text;
  edit->GetWindowText(text);
  double value = 0;
  // Only a whole number moves: text the edit holds that is not one is left for OK to refuse.
  if (!CadReadNumber(text, value)) return;
  CString shown;
  // The value moves by kSpinStep and is written back with 2 decimals: 1.5 becomes 1.52 on the up
  // arrow and 1.48 on the down arrow.
  CadSetDlgItemValue(shown, this, IDC_SHELL_THICKNESS, delta > 0 ? value + kSpinStep : value - kSpinStep, kSpinDigits);
}

// The help topic is the template help base plus the dialog's own id.
void CShellPropDlg::OnHelp() { UIShowHelp(kTemplateHelpBase + IDD_MESH_SHELL, HELP_CONTEXT); }

// ---- Elements page ----

BEGIN_MESSAGE_MAP(CMeshElemPP, CUIPage)
ON_BN_CLICKED(IDC_ELEM_SCALING_NO, OnScalingNo)
ON_BN_CLICKED(IDC_ELEM_SCALING_YES, OnScalingYes)
ON_BN_CLICKED(IDC_ELEM_STRAIGHT, OnChanged)
ON_BN_CLICKED(IDC_ELEM_CURVED, OnChanged)
ON_EN_CHANGE(IDC_ELEM_ANGLE, OnChanged)
ON_BN_CLICKED(IDC_ELEM_SOLID, OnSolid)
ON_BN_CLICKED(IDC_ELEM_SHELL, OnShell)
ON_BN_CLICKED(IDC_ELEM_CHANGE_VIEW, OnChangeView)
ON_BN_CLICKED(IDC_ELEM_PICK_FACE, OnPickFace)
ON_BN_CLICKED(IDC_ELEM_PROPERTIES, OnShellProperties)
END_MESSAGE_MAP()

CMeshElemPP::CMeshElemPP() : CUIPage(IDD_MESH_ELEMENTS, kTemplateHelpBase + IDD_MESH_ELEMENTS) {
  // With this flag the sheet enables its Help button while this page is active.
  m_psp.dwFlags |= PSP_HASHELP;
}

// Null when the page sits in a sheet that is not a CMeshPS, so every caller checks the result.
CMeshPS* CMeshElemPP::MeshSheet() const { return dynamic_cast<CMeshPS*>(sheet()); }

void CMeshElemPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Radio(dx, IDC_ELEM_SCALING_NO, m_nCurvatureScaling);
  DDX_Radio(dx, IDC_ELEM_STRAIGHT, m_nEdgeShape);
  DDX_Text(dx, IDC_ELEM_ANGLE, m_dAnglePerElement);
  // The angle must lie between 0 and 180 host angle units; the check below additionally refuses 0
  // while scaling is on.
  DDV_MinMaxDouble(dx, m_dAnglePerElement, 0.0, kLargestAngle);
  // An angle of 0 has no elements per arc: refused while curvature scaling is on.
  if (dx->m_bSaveAndValidate && m_nCurvatureScaling == 1 && !(m_dAnglePerElement > 0.0)) {
    CadMessageBoxText(resLoadString(IDS_ANGLE_MUST_BE_POSITIVE).Text(), MB_TASKMODAL | MB_ICONEXCLAMATION);
    dx->PrepareEditCtrl(IDC_ELEM_ANGLE);
    // Fail aborts the exchange, so UpdateData(TRUE) returns FALSE and focus goes to the angle
    // edit.
    dx->Fail();
  }
  DDX_Text(dx, IDC_ELEM_ANGLE_UNIT, m_strAngleUnit);
  DDX_Radio(dx, IDC_ELEM_SOLID, m_nElementType);
}

// m_dThickness is kept in host length units; these two methods convert it to and from native
// length.
double CMeshElemPP::GetShellThickness() const { return CaeUnit(CaeUtLength).HostToNative(m_shellDlg.m_dThickness); }

void CMeshElemPP::SetShellThickness(double nativeThickness) {
  m_shellDlg.m_dThickness = CaeUnit(CaeUtLength).NativeToHost(nativeThickness);
}

BOOL CMeshElemPP::OnInitDialog() {
  // Set before the base OnInitDialog so that its data exchange shows the unit text.
  m_strAngleUnit = HostUnitName(CaeUtAngle);
  CPropertyPage::OnInitDialog();
  // The angle controls are enabled only when curvature scaling is Yes (1).
  EnableAngle(m_nCurvatureScaling == 1);
  CadInterface* cad = CadInterface::GetCurrent();
  if (CWnd* changeView = GetDlgItem(IDC_ELEM_CHANGE_VIEW))
    changeView->ShowWindow(cad && !cad->UsesPickRequests() ? SW_SHOW : SW_HIDE);
  m_bShown = TRUE;
  return TRUE;
}

// The allowed types are re-evaluated on every activation, because picks or the current model may
// have changed since. A new mesh is marked modified so that Apply Now is enabled.
BOOL CMeshElemPP::OnSetActive() {
  m_bShown = TRUE;
  UpdateElementTypes();
  if (!m_bExisting) SetModified(TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CMeshElemPP::OnKillActive() {
  // Refuses to leave the page while a value fails validation.
  if (!UpdateData(TRUE)) return FALSE;
  return CPropertyPage::OnKillActive();
}

bool CMeshElemPP::SaveIfInitialised() { return !m_bShown || !GetSafeHwnd() || UpdateData(TRUE); }

// Used after a successful Apply Now while this page is active.
void CMeshElemPP::MarkInitialised() {
  m_bShown = TRUE;
  UpdateElementTypes();
  SetModified(FALSE);
}

void CMeshElemPP::Enable(int id, bool enabled) {
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enabled);
}

void CMeshElemPP::EnableAngle(bool enabled) {
  for (int id : kAngleControls) Enable(id, enabled);
}

// For an existing mesh, the sheet's shell test fixes the type and the other type is disabled. For
// a new mesh, a model that already has a solid mesh forces solid; otherwise a face picked first
// forces shell; otherwise both stay allowed and the type is unchanged.
void CMeshElemPP::UpdateElementTypes() {
  CMeshPS* ps = MeshSheet();
  bool solidAllowed = true;
  bool shellAllowed = true;
  if (m_bExisting) {
    if (ps && ps->IsShellMesh()) {
      m_nElementType = kShell;
      solidAllowed = false;
    } else {
      shellAllowed = false;
    }
  } else {
    AnlControl* control = CadCurrentAnlControl();
    AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
    CaeTopoRef* first = ps ? ps->m_topology.FirstNode()->Item() : nullptr;
    if (model && model->HasSolidMesh()) {
      m_nElementType = kSolid;
      shellAllowed = false;
    } else if (first && first->Kind() == CaeTopoRef::kFace) {
      m_nElementType = kShell;
      solidAllowed = false;
    }
  }
  // The radio buttons are checked directly, because the member changed here would otherwise reach
  // the controls only at the next exchange into them.
  if (GetSafeHwnd()) {
    if (auto* solid = static_cast<CButton*>(GetDlgItem(IDC_ELEM_SOLID))) solid->SetCheck(m_nElementType == kSolid);
    if (auto* shell = static_cast<CButton*>(GetDlgItem(IDC_ELEM_SHELL))) shell->SetCheck(m_nElementType == kShell);
  }
  Enable(IDC_ELEM_SOLID, solidAllowed);
  Enable(IDC_ELEM_SHELL, shellAllowed);
  UpdateTypeControls();
}

void CMeshElemPP::UpdateTypeControls() {
  const bool shell = m_nElementType == kShell;
  // Change View and Pick Face are enabled only for a new shell mesh, the thickness properties for
  // any shell, and curved edges only for solids.
  Enable(IDC_ELEM_CHANGE_VIEW, shell && !m_bExisting);
  Enable(IDC_ELEM_PICK_FACE, shell && !m_bExisting);
  Enable(IDC_ELEM_PROPERTIES, shell);
  Enable(IDC_ELEM_CURVED, !shell);
  // An existing mesh keeps its stored edge shape.
  if (m_bExisting || !GetSafeHwnd()) return;
  // Shells have straight edges; a solid starts curved again. The member follows at the next read.
  if (auto* straight = static_cast<CButton*>(GetDlgItem(IDC_ELEM_STRAIGHT))) straight->SetCheck(shell);
  if (auto* curved = static_cast<CButton*>(GetDlgItem(IDC_ELEM_CURVED))) curved->SetCheck(!shell);
}

void CMeshElemPP::OnScalingNo() {
  EnableAngle(false);
  SetModified(TRUE);
}

void CMeshElemPP::OnScalingYes() {
  EnableAngle(true);
  SetModified(TRUE);
}

void CMeshElemPP::OnChanged() { SetModified(TRUE); }

void CMeshElemPP::OnSolid() {
  // The member is set at once, rather than at the next exchange, because OfferSizes reads the type
  // through NewShellFace.
  m_nElementType = kSolid;
  UpdateTypeControls();
  if (CMeshPS* ps = MeshSheet()) ps->OfferSizes();
}

void CMeshElemPP::OnShell() {
  m_nElementType = kShell;
  UpdateTypeControls();
  if (CMeshPS* ps = MeshSheet()) ps->OfferSizes();
}

void CMeshElemPP::OnChangeView() {
  // Reading the controls first keeps the typed values in the members for the run that resumes the
  // sheet.
  if (!UpdateData(TRUE)) return;
  CMeshPS* ps = MeshSheet();
  if (!ps) return;
  ps->m_bFacePickPending = TRUE;
  // Parking takes four steps: flag a face pick, end the sheet with kSheetParked, show a prompt
  // that is not modal, and record the Mesh command. A pending pick then lets UIMeshAdd keep the
  // sheet for ResumeSheet.
  ps->EndSheet(kSheetParked);
  CadInterface* cad = CadInterface::GetCurrent();
  CWnd* main = cad ? CWnd::FromHandle(cad->GetMainWindow()) : nullptr;
  auto prompt = std::make_unique<CSelectPromptDlg>(main);
  // Ownership is released only when Show succeeds; otherwise the unique_ptr deletes the prompt.
  if (prompt->Show()) prompt.release();  // it deletes itself with its window
  cmdSaveIndex(cmdIndex(CadCommand::Mesh));
  cmdSetPickPending();
}

void CMeshElemPP::OnPickFace() {
  if (!UpdateData(TRUE)) return;
  CMeshPS* ps = MeshSheet();
  CadInterface* cad = CadInterface::GetCurrent();
  if (!ps || !cad) return;
  // With pick requests and a preselection, the pick is handed to the CAD as a face request and the
  // sheet is parked as in Change View.
  if (cad->UsesPickRequests() && cad->GetPreselection()) {
    ps->m_bFacePickPending = TRUE;
    ps->EndSheet(kSheetParked);
    cmdSaveIndex(cmdIndex(CadCommand::Mesh));
    cmdSetPickPending();
    cad->RequestCommand(TopologyKindNumber(TopologyKind::Face));
    cad->OpenModelessPanel();
    return;
  }
  // The sheet is hidden and the main window activated for as long as aside lives, including when
  // an exception leaves the block.
  SheetAside aside(ps);
  try {
    // The loop repeats until an unmeshed face is picked or nothing is picked; an already meshed
    // face prints a message and asks again.
    for (;;) {
      AcBrEntity* face = cad->PickEntity(TopologyKindNumber(TopologyKind::Face));
      if (!face) break;
      if (cad->MeshOfTopology(face) != TopologyMeshState::Unmeshed) {
        cad->PrintMessage(resLoadString(IDS_FACE_ALREADY_MESHED).Text());
        continue;
      }
      cad->CollectMeshesOfTopology(ps->m_topology, face);
      ps->OfferSizes();
      break;
    }
    cad->FlushGraphics();
    cad->RebuildExplorer();
  } catch (const CaeExcept& error) {
    // A meshing error is printed on a new line and the sheet stays open.
    cad->PrintMessage((CaeString("\n") + error.String()).Text());
  }
}

void CMeshElemPP::OnShellProperties() {
  // Both values are native thicknesses; a dialog closed with Cancel leaves the member unchanged,
  // so the page stays unmodified.
  const double before = GetShellThickness();
  m_shellDlg.DoModal();
  if (GetShellThickness() != before) SetModified(TRUE);
}
