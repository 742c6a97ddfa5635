/*
 * Implements the mesh property sheet, which creates a mesh from picked geometry or edits an
 * existing one. OK and Apply Now go through OnCommand to Apply, which saves the shown pages,
 * checks the material in the library, and then runs ApplyNew or ApplyExisting. MeshTopology
 * creates and generates a mesh for one topology reference, and the first one made becomes m_pMesh
 * together with its sub-model. On failure, RecoverFromFailure undoes the last step and ends the
 * sheet with 0. m_nConstraintsAtOpen counts the refinements present at opening or at the last
 * apply, so Cancel deletes only those added since.
 */
#include "gui/dialogs/mesh/UIMeshPS.h"

#include <cmath>
#include <memory>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTopoRef.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/FerResult.h"
#include "gui/dialogs/units/UIMaterialPP.h"
#include "gui/wizard/UIWizard.h"
#include "res/ResourceIds.h"

namespace {

constexpr std::uint32_t kResultsOnMesh = 0xc0000fe7;  // "Results are associated with this mesh ..."
constexpr int kNewMeshColour = 4;                     // Light Blue
constexpr double kRemeshFraction = 0.1;               // a default size changed by this much is meshed again
constexpr double kSameAngle = 1e-9;                   // relative: an angle converted there and back is the same
// The tolerance is shown in percent and given to GenerateMesh as a fraction: 5 becomes 0.05.
constexpr double kOnePercent = 0.01;

double LengthToHost(double native) { return CaeUnit(CaeUtLength).NativeToHost(native); }
double LengthToNative(double host) { return CaeUnit(CaeUtLength).HostToNative(host); }

// Hands a library back to the CAD that made it.
using LibraryHandle = std::unique_ptr<MaterialLibrary, CadReturnLibrary>;

// The library path comes from the CAD, and the handle gives the library back through
// CadReturnLibrary when it goes. It may hold null, which both callers test.
LibraryHandle OpenLibrary(CadInterface& cad) {
  CaeString path;
  cad.MaterialLibraryLocation(path);
  return LibraryHandle(cad.OpenMaterialLibrary(path), CadReturnLibrary{&cad});
}

// The sub-model of the model that holds the mesh, or null.
AnlSubModel* SubModelOf(AnlModel* model, const AmgMesh* mesh) {
  if (!model || !mesh) return nullptr;
  // Erased sub-models are skipped.
  for (int i = 0; i < model->NumSubModels(); ++i) {
    AnlSubModel* sub = model->GetSubModel(i);
    if (sub && !sub->IsMarkedAsErased() && sub->Mesh() == mesh) return sub;
  }
  return nullptr;
}

// The first face among picked geometry; null when there is none.
CaeTopoRef* FirstFace(const CaeList<CaeTopoRef>& refs) {
  // The walk stops at the first node that holds no item.
  for (CaeList<CaeTopoRef>* node = refs.FirstNode(); node->HasItem(); node = node->Next())
    if (node->Item()->Kind() == CaeTopoRef::kFace) return node->Item();
  return nullptr;
}

}  // namespace

// ---- stepping aside for a pick ----

SheetAside::SheetAside(CWnd* sheet) : sheet_(sheet) {
  // The modal sheet leaves the main window disabled; it is re-enabled and activated so the user
  // can pick in the drawing, and then the sheet is hidden.
  CadInterface* cad = CadInterface::GetCurrent();
  if (HWND main = cad ? cad->GetMainWindow() : nullptr) {
    ::EnableWindow(main, TRUE);
    ::SetActiveWindow(main);
  }
  if (sheet_ && sheet_->GetSafeHwnd()) sheet_->ShowWindow(SW_HIDE);
}

// The sheet is shown again only while it still has a window.
SheetAside::~SheetAside() {
  if (sheet_ && sheet_->GetSafeHwnd()) sheet_->ShowWindow(SW_SHOW);
}

// ---- construction ----

CMeshPS::CMeshPS(UINT captionId) : CGenericPS(captionId), m_symbolPage(IDD_SYMBOL_MESH) {
  // Pages are added in a fixed order. ResumeSheet's start pages 1 and 2 and AfterApplyNow's test
  // of index > 1 depend on it.
  AddPage(&m_meshPage);
  AddPage(&m_elemPage);
  AddPage(&m_refinePage);
  AddPage(&m_symbolPage);
  m_refinePage.m_pSymbolPage = &m_symbolPage;
  CString name;
  AnlModel* model = CadCurrentAnlModel();
  // The default name is the resource text followed by the sub-model count plus one, so two
  // existing sub-models give suffix 3.
  name.Format("%s%d", resLoadString(IDS_SUBMODEL_NAME).Text(), (model ? model->NumSubModels() : 0) + 1);
  m_meshPage.m_strName = name;
  m_symbolPage.SetColor(kNewMeshColour);
  m_symbolPage.m_dSize = 1.0;
  m_symbolPage.m_bScaledAllowed = FALSE;
}

// This constructor is for editing: it adds only the mesh and elements pages and copies the stored
// settings into them. Without a sub-model or mesh it leaves the page defaults.
CMeshPS::CMeshPS(UINT captionId, AnlSubModel* subModel)
    : CGenericPS(captionId), m_symbolPage(IDD_SYMBOL_MESH), m_pSubModel(subModel), m_bExisting(TRUE) {
  AddPage(&m_meshPage);
  AddPage(&m_elemPage);
  m_refinePage.m_pSymbolPage = &m_symbolPage;
  m_pMesh = subModel ? subModel->Mesh() : nullptr;
  m_meshPage.m_bExisting = TRUE;
  m_elemPage.m_bExisting = TRUE;
  if (!subModel || !m_pMesh) return;
  m_meshPage.m_strName = subModel->Name().Text();
  m_meshPage.m_bDefer = m_pMesh->GetDeferred();
  if (const CaeMaterial* material = subModel->GetMaterial()) m_meshPage.m_strMaterial = material->Name().Text();
  m_elemPage.m_nCurvatureScaling = m_pMesh->GetCurvatureScaling() == CaeOn ? 1 : 0;
  m_elemPage.m_nEdgeShape = m_pMesh->GetEdgeShape() != CaeEdgeStraight ? CMeshElemPP::kCurved : CMeshElemPP::kStraight;
  // The angle is stored natively and shown in host units.
  m_elemPage.m_dAnglePerElement = CaeUnit(CaeUtAngle).NativeToHost(m_pMesh->GetAnglePerElement());
  if (IsShellMesh()) {
    m_elemPage.m_nElementType = CMeshElemPP::kShell;
    if (const CaeElemProp* prop = subModel->GetProp())
      m_elemPage.SetShellThickness(prop->GetPropValue(CaeElemProp::kThickness));
  }
}

// The pages are members and are destroyed before the base sheet's destructor runs, so they are
// detached from the sheet here first.
CMeshPS::~CMeshPS() {
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

// Returns 0 for a new mesh, which has no sub-model yet.
int CMeshPS::IsShellMesh() const { return m_pSubModel ? m_pSubModel->MeshIsShell() : 0; }

// Returns a face only for a new shell mesh; an existing mesh or a solid type gives null.
CaeTopoRef* CMeshPS::NewShellFace() const {
  if (m_bExisting || m_elemPage.m_nElementType != CMeshElemPP::kShell) return nullptr;
  return FirstFace(m_topology);
}

// Builds a throwaway mesh of the first picked face for a new shell, otherwise of the first picked
// reference. Null when nothing was picked.
std::unique_ptr<AmgMesh> CMeshPS::SizeEstimate() const {
  if (CaeTopoRef* face = NewShellFace()) {
    auto estimate = std::make_unique<AmgMesh>(face, 1);
    estimate->SetElementType(CaeElemShell);
    return estimate;
  }
  if (m_topology.IsEmpty()) return nullptr;
  return std::make_unique<AmgMesh>(m_topology.FirstNode()->Item(), 1);
}

void CMeshPS::OfferSizes() {
  // Without a picked face the choice of elements leaves the body to be meshed, and its offer stands.
  if (!FirstFace(m_topology)) return;
  const std::unique_ptr<AmgMesh> estimate = SizeEstimate();
  // A size is announced only when the mesh page accepted the offer; the message differs for shell
  // meshes.
  if (!estimate || !m_meshPage.OfferSizes(*estimate)) return;
  CString text;
  text.Format(resLoadString(NewShellFace() ? IDS_MESH_SHELL_SIZE_OFFERED : IDS_MESH_SIZE_OFFERED).Text(),
              static_cast<const char*>(m_meshPage.ShownSize()));
  CadInterface::Current().PrintMessage(("\n" + std::string(text)).c_str());
}

// Returns 0 while there is no current model.
int CMeshPS::CurrentConstraintCount() {
  AnlModel* model = CadCurrentAnlModel();
  return model ? model->NumConstraints() : 0;
}

void CMeshPS::EndSheet(int code) {
  // m_nEndCode records why the sheet ended. OnCommand reads it after Apply, and 1 means the sheet
  // is still open.
  m_nEndCode = code;
  EndDialog(code);
}

bool CMeshPS::AnyPageModified() const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i)->IsModified()) return true;
  return false;
}

BOOL CMeshPS::OnInitDialog() {
  // Reset to 1 each time the sheet opens, including when it is shown again after a pick.
  m_nEndCode = 1;
  // Counted once: a sheet brought back after a pick keeps the count it opened with, so Cancel
  // still removes every refinement made since.
  if (!counted_ && !CadInterface::Current().IsRequestPending()) {
    m_nConstraintsAtOpen = CurrentConstraintCount();
    counted_ = true;
  }
  return CGenericPS::OnInitDialog();
}

// ---- commands ----

BOOL CMeshPS::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // Only clicks of OK, Apply Now and Cancel are handled here.
  if (HIWORD(wParam) != BN_CLICKED || (id != IDOK && id != ID_APPLY_NOW && id != IDCANCEL))
    return CGenericPS::OnCommand(wParam, lParam);
  if (id == IDCANCEL) {
    // Cancel first removes the refinements made since opening or since the last apply, then closes
    // through the base sheet.
    CancelConstraints();
    return CGenericPS::OnCommand(wParam, lParam);
  }
  // OK after Apply Now applies only what changed since; an unchanged sheet just closes.
  if (id == IDOK && m_bAppliedNow && !AnyPageModified()) return CGenericPS::OnCommand(wParam, lParam);
  // The flag is set before Apply because ApplyExisting reads it to choose a constraint-only
  // update.
  if (id == ID_APPLY_NOW) m_bAppliedNow = TRUE;
  const int result = Apply();
  if (m_nEndCode != 1) return TRUE;  // a failed meshing ended the sheet
  if (!result) {
    // A refused apply clears the flag, so a later OK applies the whole sheet.
    m_bAppliedNow = FALSE;
    return TRUE;
  }
  if (id == ID_APPLY_NOW) {
    // Apply Now keeps the sheet open.
    AfterApplyNow();
    return TRUE;
  }
  return CGenericPS::OnCommand(wParam, lParam);
}

void CMeshPS::CancelConstraints() {
  const int count = CurrentConstraintCount();
  AnlModel* model = CadCurrentAnlModel();
  if (model && count > m_nConstraintsAtOpen) {
    // Indices from the mark up to the current count are deleted, skipping erased ones: 3 at open
    // and 5 now deletes indices 3 and 4.
    for (int i = m_nConstraintsAtOpen; i < count; ++i)
      if (AmgConstraint* constraint = model->GetConstraint(i); constraint && !constraint->IsMarkedAsErased())
        model->DeleteConstraint(constraint);
    CadInterface::Current().FlushGraphics();
  }
  m_nConstraintsAtOpen = count;
}

void CMeshPS::AfterApplyNow() {
  // Cancel becomes Close, the shown flags are cleared so hidden pages are not read, and the active
  // mesh or elements page is marked initialised. The refinement and symbol pages leave the sheet.
  if (CPropertyPage* active = GetActivePage()) active->CancelToClose();
  m_meshPage.m_bShown = FALSE;
  m_adaptPage.m_bShown = FALSE;
  m_elemPage.m_bShown = FALSE;
  m_refinePage.m_bShown = FALSE;
  if (GetActivePage() == &m_meshPage)
    m_meshPage.MarkInitialised();
  else
    m_meshPage.SetModified(FALSE);
  if (GetActivePage() == &m_elemPage)
    m_elemPage.MarkInitialised();
  else
    m_elemPage.SetModified(FALSE);
  // An index above 1 is the refinement or symbol page, which is removed next, so the mesh page is
  // activated first.
  if (GetActiveIndex() > 1) SetActivePage(&m_meshPage);
  m_refinePage.SetModified(FALSE);
  m_symbolPage.SetModified(FALSE);
  RemovePage(&m_refinePage);
  RemovePage(&m_symbolPage);
}

// ---- applying ----

bool CMeshPS::MaterialFound() const {
  CadInterface& cad = CadInterface::Current();
  const LibraryHandle library = OpenLibrary(cad);
  // Returns false when there is no library, the material name is empty, or the library does not
  // find the name.
  return library && !m_meshPage.m_strMaterial.IsEmpty() &&
         library->Find(CaeString(static_cast<const char*>(m_meshPage.m_strMaterial))) != nullptr;
}

bool CMeshPS::SavePages() {
  struct Shown {
    CPropertyPage* page;
    bool (*save)(CMeshPS&);
  };
  // Pages are saved in this order, and the first refusal stops the loop and shows that page.
  const Shown pages[] = {
      {&m_meshPage, [](CMeshPS& s) { return s.m_meshPage.SaveIfInitialised(); }},
      {&m_adaptPage, [](CMeshPS& s) { return s.m_adaptPage.SaveIfInitialised(); }},
      {&m_elemPage, [](CMeshPS& s) { return s.m_elemPage.SaveIfInitialised(); }},
      {&m_refinePage, [](CMeshPS& s) { return s.m_refinePage.SaveIfInitialised(); }},
  };
  for (const Shown& shown : pages)
    if (!shown.save(*this)) {
      // The page is activated only if it is in this sheet; the edit sheet lacks refinement, and
      // Apply Now removes it.
      if (GetPageIndex(shown.page) >= 0) SetActivePage(shown.page);
      return false;
    }
  return true;
}

int CMeshPS::Apply() {
  // A value the platform refused keeps the sheet open before anything is looked at or made.
  if (!SavePages()) return 0;
  if (!MaterialFound()) {
    CadMessageBoxId(IDS_PICK_MESH_MATERIAL, MB_TASKMODAL);
    return 0;
  }
  const int result = m_bExisting ? ApplyExisting() : ApplyNew();
  // What was made is kept now: a later Cancel removes only refinements made after this.
  if (result) m_nConstraintsAtOpen = CurrentConstraintCount();
  // The mesh information is refreshed even when applying failed.
  m_meshPage.ShowMeshInfo();
  return result;
}

int CMeshPS::ApplyNew() {
  // While a pick is pending nothing is meshed, yet the sheet still switches to editing and reports
  // success.
  if (!cmdIsPickPending()) {
    bool shell = m_elemPage.m_nElementType == CMeshElemPP::kShell;
    bool hasFace = false;
    for (CaeTopoRef* ref : m_topology) hasFace = hasFace || ref->Kind() == CaeTopoRef::kFace;
    // For a shell with no face picked, Yes switches to solid and any other answer refuses the
    // apply.
    if (shell && !hasFace) {
      if (CadMessageBoxId(IDS_SHELL_WITHOUT_FACE, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) != IDYES) return 0;
      m_elemPage.m_nElementType = CMeshElemPP::kSolid;
      shell = false;
    }
    std::vector<CaeTopoRef*> refs;
    for (CaeTopoRef* ref : m_topology) refs.push_back(ref);
    for (CaeTopoRef* ref : refs) {
      // A shell meshes only faces and a solid only bodies; any other kind is skipped.
      const bool meshed = shell ? ref->Kind() == CaeTopoRef::kFace : ref->Kind() == CaeTopoRef::kBody;
      // The first failure stops: its undo takes back the whole command, later meshes with it.
      if (meshed && !MeshTopology(ref)) return 0;
    }
    // m_pMesh is set by the first successful MeshTopology, so no reference meshed means failure.
    if (!m_pMesh) return 0;
    NameSubModel();
    // Once any sub-model exists, the guide's Analyze step is enabled and the material is
    // remembered.
    if (CadCurrentSubModelCount() > 0) {
      UISetWizardTabState(GuideStep::Analyze, 1);
      UICurrentMaterialName = m_meshPage.m_strMaterial;
    }
  }
  // After the first apply the sheet counts as editing, so the next Apply Now goes to
  // ApplyExisting.
  m_meshPage.m_bExisting = TRUE;
  m_elemPage.m_bExisting = TRUE;
  m_bExisting = TRUE;
  return 1;
}

// Returns true when the default size, angle, edge shape or curvature scaling changed enough to
// need a new mesh.
bool CMeshPS::RemeshRuleMet() const {
  const AmgMesh& mesh = *m_pMesh;
  const double current = LengthToHost(mesh.GetDefaultSize());
  const double typed = m_meshPage.m_dDefaultSize;
  // The size test is relative to the current size: with 10, a typed 9 or 11 remeshes and 9.5 does
  // not. The factor keeps exactly 10 percent inside the rule despite rounding.
  if (std::fabs(current - typed) >= kRemeshFraction * current * (1.0 - 1e-12)) return true;
  const double angle = CaeUnit(CaeUtAngle).NativeToHost(mesh.GetAnglePerElement());
  if (std::fabs(angle - m_elemPage.m_dAnglePerElement) > kSameAngle * std::fabs(angle)) return true;
  const bool curved = mesh.GetEdgeShape() != CaeEdgeStraight;
  if (curved != (m_elemPage.m_nEdgeShape == CMeshElemPP::kCurved)) return true;
  const bool scaling = mesh.GetCurvatureScaling() == CaeOn;
  return scaling != (m_elemPage.m_nCurvatureScaling == 1);
}

int CMeshPS::ApplyExisting() {
  if (!m_pModel) m_pModel = CadCurrentAnlModel();
  if (!m_pMesh || !m_pSubModel) return 0;
  // Constraints are updated alone only after Apply Now on a mesh that needs an update. A remesh
  // clears this and any thickness-only change, since the new mesh takes everything.
  bool constraintsOnly = m_pMesh->NeedsUpdate() && m_bAppliedNow;
  bool remesh = m_pMesh->GetRemeshRequired() != 0;
  CaeElemProp* prop = m_pSubModel->GetProp();
  const double thickness = m_elemPage.GetShellThickness();
  bool thicknessChanged = IsShellMesh() && prop && prop->GetPropValue(CaeElemProp::kThickness) != thickness;
  if (RemeshRuleMet()) {
    remesh = true;
    constraintsOnly = thicknessChanged = false;
  }
  // Turning deferral off for a deferred mesh that was never generated forces meshing.
  if (m_pMesh->GetDeferred() && !m_pMesh->Generated() && !m_meshPage.m_bDefer) {
    remesh = true;
    constraintsOnly = false;
  }
  if (constraintsOnly && !UpdateMesh()) return 0;
  if (thicknessChanged) prop->SetPropValue(CaeElemProp::kThickness, thickness);
  AssignMaterial();
  if (remesh) {
    if (!ResultsAllowChange()) return 0;
    int index = 0;
    while (index < m_pModel->NumSubModels() && m_pModel->GetSubModel(index) != m_pSubModel) ++index;
    CaeTopoRef* ref = m_pMesh->GetTopoRef();
    // The sub-model is removed by a 1-based index found by walking the model.
    CadInterface::Current().RemoveSubModel(m_pModel, index + 1);
    // Both are cleared so that MeshTopology records the new mesh and its sub-model.
    m_pMesh = nullptr;
    m_pSubModel = nullptr;
    if (!ref || !MeshTopology(ref)) return 0;
  }
  NameSubModel();
  return 1;
}

void CMeshPS::AssignMaterial() {
  CadInterface& cad = CadInterface::Current();
  const LibraryHandle library = OpenLibrary(cad);
  const CaeMaterial* found =
      library ? library->Find(CaeString(static_cast<const char*>(m_meshPage.m_strMaterial))) : nullptr;
  // Nothing changes when the library lacks the material.
  if (!found || !m_pSubModel) return;
  auto copy = std::make_unique<CaeMaterial>(*found);
  // The sub-model is given a copy of the library material, and its previous material is deleted
  // first.
  delete m_pSubModel->GetMaterial();
  m_pSubModel->AssignMaterial(copy.release());
}

void CMeshPS::NameSubModel() {
  if (m_pSubModel) m_pSubModel->Name(CaeString(static_cast<const char*>(m_meshPage.m_strName)));
}

bool CMeshPS::ResultsAllowChange() {
  AnlModel* model = m_pModel;
  bool results = false;
  // Any job or result set that is not erased blocks the change, after a message.
  for (int i = 0; model && i < model->NumJobs(); ++i)
    if (AnlJob* job = model->GetJob(i); job && !job->IsMarkedAsErased()) results = true;
  for (int i = 0; model && i < model->NumResultSets(); ++i)
    if (FerResultSet* set = model->GetResultSet(i); set && !set->IsMarkedAsErased()) results = true;
  if (!results) return true;
  CadMessageBoxText(CaeMsgTxt::GetMessage(kResultsOnMesh).Text(), MB_TASKMODAL);
  return false;
}

void CMeshPS::RecoverFromFailure() {
  UIProgressClose();
  // Closes the progress display, ends the sheet with 0 so OnCommand sees the failure, and undoes
  // the last step.
  EndSheet(0);
  DeleteTabImageList();
  CadInterface& cad = CadInterface::Current();
  cad.PrepareUndo(0);
  cad.UndoLastStep();
  cad.PrepareUndo(1);
}

bool CMeshPS::MeshTopology(CaeTopoRef* ref) {
  CadInterface& cad = CadInterface::Current();
  AmgMesh* mesh = nullptr;
  // Until GenerateMesh the entity belongs to this method and is deleted on an exception.
  bool handedOver = false;  // from GenerateMesh on, the drawing holds the mesh
  try {
    mesh = cad.CreateMeshEntity(ref);
    if (!mesh) CAE_GENERAL_ERROR();
    StoreMeshSettings(mesh);
    handedOver = true;
    cad.GenerateMesh(mesh, m_meshPage.m_strMaterial, m_adaptPage.m_nStartOrder, m_adaptPage.m_nMaxOrder,
                     m_adaptPage.m_dErrorTolerance * kOnePercent, m_elemPage.GetShellThickness());
    cad.FlushGraphics();
    // The first mesh becomes m_pMesh and only its sub-model is recorded, but every sub-model made
    // here gets the page's name.
    if (!m_pMesh) m_pMesh = mesh;
    m_pModel = CadCurrentAnlModel();
    if (AnlSubModel* sub = SubModelOf(m_pModel, mesh)) {
      if (mesh == m_pMesh) m_pSubModel = sub;
      sub->Name(CaeString(static_cast<const char*>(m_meshPage.m_strName)));
    }
  } catch (const CaeExcept&) {
    m_pModel = CadCurrentAnlModel();
    // The sub-model is found again from m_pMesh, and m_pMesh is dropped when its sub-model is
    // gone.
    m_pSubModel = SubModelOf(m_pModel, m_pMesh);
    if (!handedOver) delete mesh;
    if (!m_pSubModel) m_pMesh = nullptr;
    RecoverFromFailure();
    return false;
  }
  if (m_pMesh) return true;
  // The meshing failed and the CAD removed what it made; an edited mesh comes back by undo.
  EndSheet(0);
  if (m_bExisting) cad.UndoLastStep();
  return false;
}

// Checks results, selects the current model keeping its analysis type, and looks up the mesh's
// sub-model. A mesh with no sub-model ends the sheet with IDCANCEL.
bool CMeshPS::UpdateMesh() {
  if (!ResultsAllowChange()) return false;
  CadWaitCursor wait;
  CadInterface& cad = CadInterface::Current();
  if (m_pModel) cad.SelectOrCreateModel(m_pModel->Name().Text(), kKeepAnalysisType);
  // The update state is read before the lookup; the explorer is rebuilt only if it was set and
  // Apply Now was used on an existing mesh.
  const int needsUpdate = m_pMesh->NeedsUpdate();
  try {
    AnlSubModel* sub = nullptr;
    if (!cad.FindSubModelOfMesh(m_pMesh, sub)) {
      EndSheet(IDCANCEL);
      return false;
    }
    if (sub) m_pSubModel = sub;
  } catch (const CaeExcept&) {
    RecoverFromFailure();
    return false;
  }
  if (m_bExisting && m_bAppliedNow && needsUpdate) cad.RebuildExplorer();
  cad.FlushGraphics();
  return true;
}

std::string CMeshPS::SizeRefusal(double hostSize) const {
  // An existing mesh of the page's element type answers itself; otherwise an estimate of the
  // picked geometry, set to that type, answers. An empty string is returned when nothing was
  // picked.
  const CaeElemType type = m_elemPage.m_nElementType == CMeshElemPP::kShell ? CaeElemShell : CaeElemSolid;
  if (m_pMesh) {
    if (m_pMesh->GetElementType() == type) return m_pMesh->SizeRefusal(LengthToNative(hostSize));
  }
  // Asked of the engine as the Mesh page asks it for the sizes to offer: shells of the picked face.
  const std::unique_ptr<AmgMesh> estimate = SizeEstimate();
  if (!estimate) return {};
  estimate->SetElementType(type);
  return estimate->SizeRefusal(LengthToNative(hostSize));
}

void CMeshPS::StoreMeshSettings(AmgMesh* mesh) {
  if (!mesh) return;
  const bool shell = m_elemPage.m_nElementType == CMeshElemPP::kShell;
  // The page sizes are in host length and are converted to native here.
  mesh->SetDefaultSize(LengthToNative(m_meshPage.m_dDefaultSize));
  mesh->SetMaxSize(LengthToNative(m_meshPage.m_dMaxSize));
  mesh->SetMinSize(LengthToNative(m_meshPage.m_dMinSize));
  // Shells too are quadratic: the solver's linear shell triangles lock in bending (a cantilever
  // strip of them came out a fifth too stiff).
  mesh->SetElementOrder(m_adaptPage.m_bPElements ? 1 : 2);
  mesh->SetElementType(shell ? CaeElemShell : CaeElemSolid);
  mesh->SetMeshPElements(m_adaptPage.m_bPElements ? CaeOn : CaeOff);
  mesh->SetCurvatureScaling(m_elemPage.m_nCurvatureScaling == 1 ? CaeOn : CaeOff);
  mesh->SetAnglePerElement(CaeUnit(CaeUtAngle).HostToNative(m_elemPage.m_dAnglePerElement));
  mesh->SetEdgeShape(m_elemPage.m_nEdgeShape == CMeshElemPP::kCurved ? CaeEdgeCurved : CaeEdgeStraight);
  mesh->SetAutoconstraints(m_refinePage.m_bAutoConstraints ? CaeOn : CaeOff);
  mesh->SetDeferred(m_meshPage.m_bDefer);
}
