/*
 * Runs the material, mesh and analysis wizard as one modal property sheet, and undoes the step
 * when the engine throws. The intro page's choice makes the sheet add either the existing-material
 * page (a tree of library materials and their temperature rows) or the new-material page (edits
 * stored into the library). Both material pages share a base that opens the library through the
 * CAD and hands it back through a custom deleter. On Next they replace every later page with the
 * geometry and element-size pages. The sheet keeps each run-time page in its own unique_ptr slot
 * and removes it from the sheet before deleting it. The last stored material's name and native
 * temperature live in globals that later pages and re-entry read.
 */
#include "gui/wizard/UIMeshWizard.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "amg/CaeExcept.h"
#include "amg/CaeList.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "gui/dialogs/units/UIMaterialPP.h"
#include "gui/dialogs/units/UIMaterialValues.h"
#include "gui/wizard/UIAnalysisPages.h"
#include "gui/wizard/UIMeshPages.h"
#include "gui/wizard/UIWizPS.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/ddx.h"
#include "mfc/services.h"
#include "mfc/win32_files.h"
#include "res/ResourceIds.h"

namespace {

// Material pages enable Back and Next only, so Finish never shows while a material is being
// chosen.
constexpr DWORD kMaterialBackNext = PSWIZB_BACK | PSWIZB_NEXT;
// Rows of one material closer than this (native temperature) are one row.
constexpr double kSameTemperature = 1e-5;

// Native temperature of the row the new-material page stored last. It starts at 0 and only
// CMat_PropsPP::OnWizardNext sets it; OnSetActive uses it to reload that row.
double currentMaterialTemperature = 0;

// The existing-material page's values: texts beside their unit labels.
const MaterialField kListFields[] = {
    {IDC_AMG_LIST_POISSON, 0, CaeUtNone, CaeMaterial::kPoisson, "%.4f"},
    {IDC_AMG_LIST_DENSITY, IDC_AMG_LIST_DENSITY_UNIT, CaeUtDensity, CaeMaterial::kDensity, "%.4e"},
    {IDC_AMG_LIST_ULTIMATE, IDC_AMG_LIST_ULTIMATE_UNIT, CaeUtStress, CaeMaterial::kUltimate, "%.5e"},
    {IDC_AMG_LIST_YIELD, IDC_AMG_LIST_YIELD_UNIT, CaeUtStress, CaeMaterial::kYield, "%.5e"},
    {IDC_AMG_LIST_SHEAR, IDC_AMG_LIST_SHEAR_UNIT, CaeUtStress, CaeMaterial::kShearModulus, "%.5e"},
    {IDC_AMG_LIST_MODULUS, IDC_AMG_LIST_MODULUS_UNIT, CaeUtStress, CaeMaterial::kModulus, "%.5e"},
    {IDC_AMG_LIST_EXPANSION, IDC_AMG_LIST_EXPANSION_UNIT, CaeUtExpansion, CaeMaterial::kExpansion, "%.5e"},
    {IDC_AMG_LIST_CONDUCTIVITY, IDC_AMG_LIST_CONDUCTIVITY_UNIT, CaeUtConductivity, CaeMaterial::kConductivity, "%.5e"},
    {IDC_AMG_LIST_SPECIFIC_HEAT, IDC_AMG_LIST_SPECIFIC_HEAT_UNIT, CaeUtSpecificHeat, CaeMaterial::kSpecificHeat,
     "%.5e"},
};

// The new-material page's edits.
const MaterialField kPropFields[] = {
    {IDC_AMG_MODULUS, IDC_AMG_MODULUS_UNIT, CaeUtStress, CaeMaterial::kModulus, "%.5e"},
    {IDC_AMG_POISSON, 0, CaeUtNone, CaeMaterial::kPoisson, "%.4f"},
    {IDC_AMG_SHEAR, IDC_AMG_SHEAR_UNIT, CaeUtStress, CaeMaterial::kShearModulus, "%.5e"},
    {IDC_AMG_DENSITY, IDC_AMG_DENSITY_UNIT, CaeUtDensity, CaeMaterial::kDensity, "%.4e"},
    {IDC_AMG_EXPANSION, IDC_AMG_EXPANSION_UNIT, CaeUtExpansion, CaeMaterial::kExpansion, "%.5e"},
    {IDC_AMG_ULTIMATE, IDC_AMG_ULTIMATE_UNIT, CaeUtStress, CaeMaterial::kUltimate, "%.5e"},
    {IDC_AMG_YIELD, IDC_AMG_YIELD_UNIT, CaeUtStress, CaeMaterial::kYield, "%.5e"},
    {IDC_AMG_CONDUCTIVITY, IDC_AMG_CONDUCTIVITY_UNIT, CaeUtConductivity, CaeMaterial::kConductivity, "%.5e"},
    {IDC_AMG_SPECIFIC_HEAT, IDC_AMG_SPECIFIC_HEAT_UNIT, CaeUtSpecificHeat, CaeMaterial::kSpecificHeat, "%.5e"},
};

// How a field of the new-material page is shown again when it loses the focus.
const struct {
  // Only edits listed here are parsed and reformatted when they lose the focus; the shear and
  // expansion edits are not listed, so their text is read only by the data exchange on Next.
  int editId;
  const char* format;
} kReshown[] = {{IDC_AMG_TEMPERATURE, "%.2f"},  {IDC_AMG_MODULUS, "%.5e"},      {IDC_AMG_POISSON, "%.4f"},
                {IDC_AMG_DENSITY, "%.4e"},      {IDC_AMG_ULTIMATE, "%.4e"},     {IDC_AMG_YIELD, "%.4e"},
                {IDC_AMG_CONDUCTIVITY, "%.5e"}, {IDC_AMG_SPECIFIC_HEAT, "%.5e"}};

// The format must consume exactly one double, as the printf-style Format call expects.
CString Formatted(const char* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

// G = E / (2(1 + nu)); for E = 200000 and nu = 0.3 this gives 200000 * 0.5 / 1.3 = 76923.08.
double ShearModulus(double modulus, double poisson) { return modulus * 0.5 / (poisson + 1); }

// Null when no CAD is current, and message boxes then have no owner window.
HWND MainWindow() {
  CadInterface* cad = CadInterface::GetCurrent();
  return cad ? cad->GetMainWindow() : nullptr;
}

// Maps the array indexed by CaeMaterial prop into AddProp's fixed argument order; the shear
// modulus entry of v is not passed.
void AddRow(CaeMaterial& material, double t, const double* v) {
  material.AddProp(t, v[CaeMaterial::kDensity], v[CaeMaterial::kModulus], v[CaeMaterial::kPoisson],
                   v[CaeMaterial::kYield], v[CaeMaterial::kUltimate], v[CaeMaterial::kConductivity],
                   v[CaeMaterial::kExpansion], v[CaeMaterial::kSpecificHeat]);
}

}  // namespace

double UICurrentMaterialTemperature() { return currentMaterialTemperature; }

// Copies the prop-indexed values (host units) into the checker's named fields, asks it to check
// the temperature too, and returns its text; the shear modulus is not copied.
CString UIMeshMaterialRefusal(const double values[CaeMaterial::kPropCount], double temperature) {
  MaterialCheck check;
  check.modulus = values[CaeMaterial::kModulus];
  check.poisson = values[CaeMaterial::kPoisson];
  check.density = values[CaeMaterial::kDensity];
  check.ultimate = values[CaeMaterial::kUltimate];
  check.yield = values[CaeMaterial::kYield];
  check.conductivity = values[CaeMaterial::kConductivity];
  check.specificHeat = values[CaeMaterial::kSpecificHeat];
  check.expansion = values[CaeMaterial::kExpansion];
  check.temperature = temperature;
  check.checkTemperature = true;
  return UIMaterialRefusal(check);
}

namespace {

// True only when a sub-model of the current analysis model uses this exact mesh object; false for
// a null mesh or when no control or model exists.
bool OwnedByCurrentModel(const AmgMesh* mesh) {
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  if (!model || !mesh) return false;
  for (int i = 0; i < model->NumSubModels(); ++i)
    if (AnlSubModel* sub = model->GetSubModel(i); sub && sub->Mesh() == mesh) return true;
  return false;
}

// The sheet decides the answer: `finished` is cleared here and only code elsewhere in the run sets
// it, so cancelling or closing from the intro page returns false.
bool RunWizard(bool analysisOnly) {
  ResourceSetter resources(1);
  CAMGWizPS sheet(resLoadString(IDS_AMG_WIZARD_CAPTION).c_str(), nullptr, 0, analysisOnly);
  sheet.SetWizardMode();
  sheet.finished = FALSE;
  INT_PTR result = IDCANCEL;
  try {
    result = sheet.DoModal();
  } catch (const CaeExcept& error) {
    // The engine gave up while meshing or submitting: nothing of the step may stay. The progress
    // goes, a mesh the drawing never took is deleted, and the step's drawing changes are undone.
    UIProgressClose();
    // Ownership is checked before deleting, so a mesh already placed in a sub-model of the current
    // model is left in place.
    if (!OwnedByCurrentModel(sheet.WorkingMesh())) sheet.DeleteWorkingMesh();
    if (CadInterface* cad = CadInterface::GetCurrent()) {
      cad->PrintMessage(error.String().Text());
      cad->PrepareUndo(0);
      cad->UndoLastStep();
      cad->PrepareUndo(1);
    }
    return false;
  }
  // A working mesh never handed to the drawing is the wizard's own.
  if (result == IDCANCEL) sheet.DeleteWorkingMesh();
  // Finish closes the sheet with ID_WIZFINISH; only a submitted study marks it finished.
  return sheet.finished != FALSE;
}

}  // namespace

// The full wizard, starting at the intro page.
bool UIRunMeshWizard() { return RunWizard(false); }

// Starts at the identification page, with no material or mesh pages.
bool UIRunAnalyzeWizard() { return RunWizard(true); }

// ---- the intro page ----

CMat_IntroPP::CMat_IntroPP()
    : CCondWizPage(IDD_AMG_MAT_INTRO, kMaterialBackNext, kTemplateHelpBase + IDD_AMG_MAT_INTRO) {}

// choice is the index of the checked button in the radio group that starts at
// IDC_AMG_EXISTING_MATERIAL: 0 for existing, 1 for new.
void CMat_IntroPP::DoDataExchange(CDataExchange* dx) {
  CWizBasePP::DoDataExchange(dx);
  DDX_Radio(dx, IDC_AMG_EXISTING_MATERIAL, choice);
}

// choice is set before the base initialization, so the group starts on the existing-material
// button when that call exchanges data.
BOOL CMat_IntroPP::OnInitDialog() {
  choice = 0;
  CWizBasePP::OnInitDialog();
  AttachPicture(IDC_AMG_INTRO_PICTURE, IDB_AMG_MATERIAL);
  return TRUE;
}

// Both removals do nothing on slots that are already empty, so coming back to this page repeatedly
// is harmless.
BOOL CMat_IntroPP::OnSetActive() {
  // Back on page 0: every run-time page goes; what they stored stays.
  if (auto* sheet = dynamic_cast<CAMGWizPS*>(this->sheet())) {
    sheet->RemoveExtraPages();
    sheet->RemoveMaterialPages();
  }
  return CCondWizPage::OnSetActive();
}

// Returning -1 keeps the page when the exchange fails. Any choice other than 1 (even -1) adds the
// existing-material page.
LRESULT CMat_IntroPP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  if (auto* sheet = dynamic_cast<CAMGWizPS*>(this->sheet())) sheet->AddMaterialPage(choice != 1);
  return CWizBasePP::OnWizardNext();
}

// Back on the first page closes the whole sheet with -1 instead of moving; finished is cleared so
// RunWizard answers false.
LRESULT CMat_IntroPP::OnWizardBack() {
  if (auto* sheet = dynamic_cast<CAMGWizPS*>(this->sheet())) {
    sheet->finished = FALSE;
    sheet->EndDialog(-1);
  }
  return -1;
}

// ---- what the material pages share ----

BEGIN_MESSAGE_MAP(CMaterialPageBase, CCondWizPage)
ON_BN_CLICKED(IDC_AMG_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CMaterialPageBase::CMaterialPageBase(UINT templateId)
    : CCondWizPage(templateId, kMaterialBackNext, kTemplateHelpBase + templateId) {}

// Destroying library_ runs ReturnLibrary, so a page being deleted hands its library back.
CMaterialPageBase::~CMaterialPageBase() = default;

// Null is ignored. Without a current CAD the library is deleted directly.
void CMaterialPageBase::ReturnLibrary::operator()(MaterialLibrary* library) const {
  if (!library) return;
  // The CAD that made it knows its real type; giving it back writes a modified file.
  if (CadInterface* cad = CadInterface::GetCurrent())
    cad->DeleteObject(library);
  else
    delete library;
}

// Library() is null afterwards until OpenLibrary succeeds.
void CMaterialPageBase::GiveBackLibrary() { library_.reset(); }

// Null when the page is not inside a CAMGWizPS.
CAMGWizPS* CMaterialPageBase::Sheet() const { return dynamic_cast<CAMGWizPS*>(sheet()); }

// A location already chosen (for example by Browse) is kept; the path text is refreshed every
// call.
void CMaterialPageBase::TakeConfiguredLocation() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (location_.IsEmpty() && cad) {
    CaeString configured;
    cad->MaterialLibraryLocation(configured);
    location_ = configured.Text();
  }
  SetDlgItemText(IDC_AMG_LIBRARY_PATH, location_);
}

// The old library is given back first, so a page holds at most one. The result is false and
// Library() null when no CAD is current or the CAD returns null.
bool CMaterialPageBase::OpenLibrary() {
  GiveBackLibrary();
  CadInterface* cad = CadInterface::GetCurrent();
  if (cad) library_.reset(cad->OpenMaterialLibrary(CaeString(location_)));
  return library_ != nullptr;
}

// Fields with unitId 0, such as Poisson's ratio, get no label.
void CMaterialPageBase::ShowUnitLabels(const MaterialField* fields, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (fields[i].unitId != 0) SetDlgItemText(fields[i].unitId, UIMaterialUnitLabel(fields[i].unitType).c_str());
}

// The dialog opens on the configured location, or on the pattern when none is configured. An
// unreadable file is reported and changes nothing.
bool CMaterialPageBase::Browse() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return false;
  CaeString configured;
  cad->MaterialLibraryLocation(configured);
  const CaeString pattern = resLoadString(IDS_MATLIB_PATTERN);
  const CaeString extension = resLoadString(IDS_MATLIB_EXTENSION);
  const CaeString filter = resLoadString(IDS_MATLIB_FILTER);
  CFileDialog dialog(TRUE, extension.c_str(), configured.IsEmpty() ? pattern.c_str() : configured.c_str(),
                     OFN_HIDEREADONLY, filter.c_str(), this);
  if (dialog.DoModal() != IDOK) return false;
  const CString chosen = dialog.GetPathName();
  if (!UIReadableFile(chosen)) {
    CString refusal;
    refusal.Format(resLoadString(IDS_MATLIB_UNREADABLE).c_str(), chosen.str().c_str());
    Ask(refusal, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The previous location is kept so a file the CAD cannot open can be rolled back.
  const CString previous = location_;
  location_ = chosen;
  if (!OpenLibrary()) {
    location_ = previous;  // the CAD could not open it: keep the library in use
    OpenLibrary();
    return false;
  }
  SetDlgItemText(IDC_AMG_LIBRARY_PATH, location_);
  return true;
}

// AfterBrowse runs only when the chosen file is now in use; the list page refills its tree there.
void CMaterialPageBase::OnBrowse() {
  if (Browse()) AfterBrowse();
}

// All mesh and analysis pages go first, so a changed material always restarts the later steps with
// new pages.
bool CMaterialPageBase::ReplaceFollowingPages() {
  CAMGWizPS* sheet = Sheet();
  if (!sheet) return false;
  sheet->RemoveExtraPages();
  return sheet->AddMeshPages();
}

// The result is the button id, for example IDYES. Reactivating the sheet returns the focus to the
// wizard after the box owned by the CAD window closes.
int CMaterialPageBase::Ask(const CString& text, UINT type) {
  const int answer = CadMessageBox(MainWindow(), text, type | MB_TASKMODAL);
  if (CPropertySheet* owner = sheet()) owner->SetActiveWindow();
  return answer;
}

// ---- the existing-material page ----

CMAT_ListPP::CMAT_ListPP() : CMaterialPageBase(IDD_AMG_MAT_LIST) {}

// Assumes the control with that id is a tree control.
CTreeCtrl* CMAT_ListPP::Tree() const { return static_cast<CTreeCtrl*>(GetDlgItem(IDC_AMG_LIST_TREE)); }

// The library is opened before the base initialization and the tree fill, so the tree lists the
// library of the configured or chosen location.
BOOL CMAT_ListPP::OnInitDialog() {
  TakeConfiguredLocation();
  OpenLibrary();
  ShowUnitLabels(kListFields, std::size(kListFields));
  CWizBasePP::OnInitDialog();
  FillMaterialTree();
  return TRUE;
}

// Builds a root, one item per material name and one child per temperature row in host units. It
// selects the item whose name equals UICurrentMaterialName, otherwise the first name. With names A
// and B and current name B, B is selected with row 0.
void CMAT_ListPP::FillMaterialTree() {
  CTreeCtrl* tree = Tree();
  if (!tree) return;
  const std::string degree = UIMaterialUnitLabel(CaeUtTemperature);
  tree->DeleteAllItems();
  root_ = tree->InsertItem(resLoadString(IDS_AMG_MATERIALS_LIBRARY).c_str(), TVI_ROOT, TVI_LAST);
  CaeOwningList<CaeString> names;
  if (MaterialLibrary* library = Library()) library->ListNames(names);
  HTREEITEM chosen = nullptr;
  HTREEITEM first = nullptr;
  for (CaeString* name : names) {
    // Library() is not null here, because names are listed only when a library exists.
    const CaeMaterial* material = Library()->Find(*name);
    HTREEITEM item = tree->InsertItem(name->Text(), root_, TVI_LAST);
    if (!first) first = item;
    if (!chosen && !UICurrentMaterialName.IsEmpty() && UICurrentMaterialName == name->Text()) chosen = item;
    // A listed name the library cannot find still gets an item, but no temperature rows.
    if (!material) continue;
    CaeArray<double> temperatures;
    material->GetTemps(temperatures);
    for (int i = 0; i < temperatures.Count(); ++i) {
      CString row;
      row.Format("%.2f %s", CaeUnit::NativeToHost(CaeUtTemperature, *temperatures.ItemAt(i)), degree.c_str());
      tree->InsertItem(row, item, TVI_LAST);
    }
  }
  tree->Expand(root_, TVE_EXPAND);
  if (!chosen) chosen = first;
  // An empty library leaves the tree with its root only and nothing chosen.
  selectedName.Empty();
  selectedRow_ = 0;
  if (chosen && tree->SelectItem(chosen)) {
    tree->EnsureVisible(chosen);
    selectedName = tree->GetItemText(chosen);
    UICurrentMaterialName = selectedName;
  }
  ShowSelectedMaterial();
}

// A child of the root is a material with row 0. A grandchild is a temperature row whose index
// counts its earlier siblings, so the third row under a material gives row 2. Deeper items, the
// root and null give false.
bool CMAT_ListPP::GetTreeSelection(HTREEITEM item, bool& materialItem, CString& name, int& row) const {
  CTreeCtrl* tree = Tree();
  if (!tree || !item || item == root_) return false;
  HTREEITEM parent = tree->GetParentItem(item);
  if (parent == root_) {
    materialItem = true;
    name = tree->GetItemText(item);
    row = 0;
    return true;
  }
  if (!parent || tree->GetParentItem(parent) != root_) return false;
  materialItem = false;
  name = tree->GetItemText(parent);
  row = 0;
  for (HTREEITEM before = tree->GetPrevSiblingItem(item); before; before = tree->GetPrevSiblingItem(before)) ++row;
  return true;
}

// Values start at zero, so a row index outside the material's rows shows zeros. An unknown name
// clears selectedName and empties every text.
void CMAT_ListPP::ShowSelectedMaterial() {
  double values[CaeMaterial::kPropCount] = {};
  const CaeMaterial* material =
      Library() && !selectedName.IsEmpty() ? Library()->Find(CaeString(selectedName)) : nullptr;
  if (material) {
    CaeArray<double> temperatures;
    material->GetTemps(temperatures);
    if (selectedRow_ >= 0 && selectedRow_ < temperatures.Count())
      material->GetProp(*temperatures.ItemAt(selectedRow_), values);
  } else {
    selectedName.Empty();
  }
  for (const MaterialField& field : kListFields)
    SetDlgItemText(field.editId,
                   material ? Formatted(field.shown, UIMaterialToHost(field.unitType, values[field.prop])) : CString());
}

// Only selection changes in the material tree are handled here. Selecting the root keeps the
// previous selection but still reports the message as handled.
BOOL CMAT_ListPP::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_AMG_LIST_TREE && header->code == static_cast<UINT>(TVN_SELCHANGED)) {
    const auto* change = reinterpret_cast<const NMTREEVIEW*>(lParam);
    bool materialItem = false;
    CString name;
    int row = 0;
    if (GetTreeSelection(change->itemNew.hItem, materialItem, name, row)) {
      selectedName = name;
      selectedRow_ = row;
      ShowSelectedMaterial();
    }
    if (result) *result = 0;
    return TRUE;
  }
  return CMaterialPageBase::OnNotify(wParam, lParam, result);
}

LRESULT CMAT_ListPP::OnWizardNext() {
  // Nothing to choose (an empty library): the page stays and says what to do.
  if (selectedName.IsEmpty() || !Library() || !Library()->Find(CaeString(selectedName))) {
    Ask(resLoadString(IDS_AMG_EMPTY_LIBRARY).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return -1;
  }
  // The location is saved on Next and Back, so a new list page's TakeConfiguredLocation starts
  // from it.
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->SetMaterialLibraryLocation(location_);
  UICurrentMaterialName = selectedName;
  // The page stays when the preselected pick yields no mesh.
  if (!ReplaceFollowingPages()) return -1;
  return CWizBasePP::OnWizardNext();
}

LRESULT CMAT_ListPP::OnWizardBack() {
  if (CadInterface* cad = CadInterface::GetCurrent()) cad->SetMaterialLibraryLocation(location_);
  return CWizBasePP::OnWizardBack();
}

// ---- the new-material page ----

CMat_PropsPP::CMat_PropsPP() : CMaterialPageBase(IDD_AMG_MAT_PROPS) {}

// The shear modulus is one of kPropFields, so a value typed into its edit is read on Next as well.
void CMat_PropsPP::DoDataExchange(CDataExchange* dx) {
  CWizBasePP::DoDataExchange(dx);
  DDX_Text(dx, IDC_AMG_NAME, name);
  DDX_Text(dx, IDC_AMG_TEMPERATURE, temperature);
  for (const MaterialField& field : kPropFields) DDX_Text(dx, field.editId, values[field.prop]);
}

// The temperature defaults to room temperature in host units and values start at zero, so
// ShowFields shows that until the user edits them.
BOOL CMat_PropsPP::OnInitDialog() {
  TakeConfiguredLocation();
  SetDlgItemText(IDC_AMG_TEMPERATURE_UNIT, UIMaterialUnitLabel(CaeUtTemperature).c_str());
  ShowUnitLabels(kPropFields, std::size(kPropFields));
  temperature = UIRoomTemperatureInHostUnits();
  CWizBasePP::OnInitDialog();
  ShowFields();
  return TRUE;
}

// The library is reopened on every activation, because a successful Next gives it back so the
// replaced material gets written.
BOOL CMat_PropsPP::OnSetActive() {
  OpenLibrary();
  const BOOL result = CCondWizPage::OnSetActive();
  if (!name.IsEmpty()) {
    // Back on the page after storing: show what the library now holds for the name.
    const CaeMaterial* material = Library() ? Library()->Find(CaeString(name)) : nullptr;
    double row[CaeMaterial::kPropCount] = {};
    // When the stored row cannot be read, the fields keep the values last typed.
    if (material && material->GetProp(currentMaterialTemperature, row)) {
      temperature = CaeUnit::NativeToHost(CaeUtTemperature, currentMaterialTemperature);
      for (const MaterialField& field : kPropFields)
        values[field.prop] = UIMaterialToHost(field.unitType, row[field.prop]);
    }
    SetDlgItemText(IDC_AMG_NAME, name);
  }
  ShowFields();
  return result;
}

// Shows the member values, not whatever text is in the edits.
void CMat_PropsPP::ShowFields() {
  SetDlgItemText(IDC_AMG_TEMPERATURE, Formatted("%.2f", temperature));
  for (const MaterialField& field : kPropFields)
    SetDlgItemText(field.editId, Formatted(field.shown, values[field.prop]));
}

// Kill-focus of any edit is routed to the reformatter; the base still handles every command.
BOOL CMat_PropsPP::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == EN_KILLFOCUS) OnFieldKillFocus(LOWORD(wParam));
  return CMaterialPageBase::OnCommand(wParam, lParam);
}

// Edits not in kReshown are ignored. Parse failures leave both the member and the text as typed.
void CMat_PropsPP::OnFieldKillFocus(int id) {
  for (const auto& reshown : kReshown) {
    if (reshown.editId != id) continue;
    CString text;
    GetDlgItemText(id, text);
    double value = 0;
    if (!CadReadNumber(text, value)) return;  // the toolkit's message comes on Next
    if (id == IDC_AMG_TEMPERATURE) temperature = value;
    for (const MaterialField& field : kPropFields)
      if (field.editId == id) values[field.prop] = value;
    SetDlgItemText(id, Formatted(reshown.format, value));
    // Editing E or nu recomputes G from the current members; E = 200000 and nu = 0.3 show
    // 7.69231e+04 in the shear edit.
    if (id == IDC_AMG_MODULUS || id == IDC_AMG_POISSON) {
      values[CaeMaterial::kShearModulus] = ShearModulus(values[CaeMaterial::kModulus], values[CaeMaterial::kPoisson]);
      SetDlgItemText(IDC_AMG_SHEAR, Formatted("%.5e", values[CaeMaterial::kShearModulus]));
    }
    return;
  }
}

// A new name becomes a material with one row. For an existing name, the material is rebuilt from
// every row not within kSameTemperature of the new temperature, and the new row is appended last.
// With rows at 20 and 100 and a new row at 100.000001, the old 100 row is dropped and rows 20 and
// 100.000001 remain.
bool CMat_PropsPP::StoreMaterial(double nativeTemperature, const double native[CaeMaterial::kPropCount]) {
  MaterialLibrary* library = Library();
  if (!library) return false;
  const CaeString materialName(name);
  const CaeMaterial* existing = library->Find(materialName);
  if (!existing) {
    auto* material = new CaeMaterial(materialName);
    AddRow(*material, nativeTemperature, native);
    return library->Store(material) != 0;  // the library refuses a name its file cannot hold
  }
  double row[CaeMaterial::kPropCount] = {};
  // The confirmation is asked only when the material answers a row for this temperature; otherwise
  // the row is added without asking.
  if (existing->GetProp(nativeTemperature, row)) {
    CString question = resLoadString(IDS_AMG_UPDATE_QUERY).c_str();
    question += name + " \n" + resLoadString(IDS_AMG_UPDATE_AT_TEMPERATURE).c_str() + "\n";
    // No and Cancel store nothing: the page stays for another name or temperature.
    if (Ask(question, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return false;
  }
  CaeMaterial rebuilt(materialName);
  CaeArray<double> temperatures;
  existing->GetTemps(temperatures);
  for (int i = 0; i < temperatures.Count(); ++i) {
    const double t = *temperatures.ItemAt(i);
    if (std::fabs(t - nativeTemperature) <= kSameTemperature) continue;
    // row is reused as the buffer for each kept row.
    existing->GetProp(t, row);
    AddRow(rebuilt, t, row);
  }
  AddRow(rebuilt, nativeTemperature, native);
  return library->Replace(materialName, rebuilt) != 0;
}

// The checks run in host units before anything is converted to native units and stored.
LRESULT CMat_PropsPP::OnWizardNext() {
  if (!UpdateData(TRUE)) return -1;
  if (name.IsEmpty()) {
    Ask(resLoadString(IDS_AMG_MATERIAL_NAME_REQUIRED).c_str(), MB_OK);
    return -1;
  }
  const CString refusal = UIMeshMaterialRefusal(values, temperature);
  if (!refusal.IsEmpty()) {
    Ask(refusal, MB_OK);
    return -1;
  }
  const double nativeTemperature = CaeUnit::HostToNative(CaeUtTemperature, temperature);
  double native[CaeMaterial::kPropCount] = {};
  for (const MaterialField& field : kPropFields)
    native[field.prop] = UIMaterialToNative(field.unitType, values[field.prop]);
  // Captured before storing, because a declined update also returns false and must not get the
  // not-stored message.
  const bool existed = Library() && Library()->Find(CaeString(name));
  if (!StoreMaterial(nativeTemperature, native)) {
    if (!existed) Ask(resLoadString(IDS_AMG_MATERIAL_NOT_STORED).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return -1;
  }
  // These globals let the list page, this page's reactivation and UICurrentMaterialTemperature
  // find the stored material.
  UICurrentMaterialName = name;
  currentMaterialTemperature = nativeTemperature;
  GiveBackLibrary();  // a replaced material is written now
  if (!ReplaceFollowingPages()) return -1;
  return CWizBasePP::OnWizardNext();
}

// ---- the sheet ----

CAMGWizPS::CAMGWizPS(const char* caption, CWnd* parent, UINT firstPage, bool analysisOnly)
    : CPropertySheet(caption, parent, firstPage), analysisOnly_(analysisOnly) {
  // Only one starting page is added here; every other page is added at run time.
  if (analysisOnly_)
    AddIdentificationPage();
  else
    AddPage(&intro_);
}

// Run-time pages are deleted in the body, before the member intro_ page is destroyed.
CAMGWizPS::~CAMGWizPS() {
  list_.reset();
  props_.reset();
  geom_.reset();
  size_.reset();
  ident_.reset();
  freq_.reset();
  exec_.reset();
}

// The page is removed from the sheet before it is deleted; an empty slot is a no-op.
template <class Page>
void CAMGWizPS::RemoveSlot(std::unique_ptr<Page>& slot) {
  if (!slot) return;
  RemovePage(slot.get());
  slot.reset();
}

// Always a fresh page object appended at the end of the sheet, so whatever a replaced page held is
// lost.
template <class Page>
void CAMGWizPS::FillSlot(std::unique_ptr<Page>& slot) {
  RemoveSlot(slot);
  slot = std::make_unique<Page>();
  AddPage(slot.get());
}

// Everything after the material pages: geometry, element size, identification, frequency and
// execution.
void CAMGWizPS::RemoveExtraPages() {
  RemoveSlot(geom_);
  RemoveSlot(size_);
  RemoveSlot(ident_);
  RemoveSlot(freq_);
  RemoveSlot(exec_);
}

void CAMGWizPS::RemoveMaterialPages() {
  RemoveSlot(list_);
  RemoveSlot(props_);
}

// The identification page stays.
void CAMGWizPS::RemoveAnalysisPages() {
  RemoveSlot(freq_);
  RemoveSlot(exec_);
}

// The sheet holds at most one material page at a time.
void CAMGWizPS::AddMaterialPage(bool existing) {
  RemoveMaterialPages();
  if (existing)
    FillSlot(list_);
  else
    FillSlot(props_);
}

// The normal geometry and size pages are used when there is no CAD, the CAD's preselection mode is
// not Selection, or nothing is preselected. Otherwise the solid is picked at once; an engine
// exception is printed on a new line, and a pick with no mesh deletes the page and returns false
// without a size page.
bool CAMGWizPS::AddMeshPages() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad || cad->UsesPreselection() != PreselectionUse::Selection || !cad->GetPreselection()) {
    FillSlot(geom_);
    FillSlot(size_);
    return true;
  }
  RemoveSlot(geom_);
  geom_ = std::make_unique<CAMG_GeomPickPP>();  // never added: it holds the working mesh
  try {
    geom_->PickGeometry();
  } catch (const CaeExcept& error) {
    cad->PrintMessage((std::string("\n") + error.String().Text()).c_str());
  }
  if (!geom_->WorkingMesh()) {
    geom_.reset();
    return false;
  }
  FillSlot(size_);
  return true;
}

void CAMGWizPS::AddIdentificationPage() { FillSlot(ident_); }
void CAMGWizPS::AddFrequencyPage() { FillSlot(freq_); }
void CAMGWizPS::AddExecutionPage() { FillSlot(exec_); }

// Null when no geometry page exists.
AmgMesh* CAMGWizPS::WorkingMesh() const { return geom_ ? geom_->WorkingMesh() : nullptr; }

void CAMGWizPS::DeleteWorkingMesh() {
  if (geom_) geom_->DeleteWorkingMesh();
}

// With a meshed model, the identification page becomes index 1 right after the intro page, and the
// wizard opens on it.
BOOL CAMGWizPS::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  if (!analysisOnly_ && model && model->NumSubModels() > 0) {
    AddIdentificationPage();
    SetActivePage(1);
  }
  // The CAD main window is activated before the sheet is centred and the guide hidden.
  if (HWND main = MainWindow()) ::SetActiveWindow(main);
  // Without a guide the sheet centres on the CAD window.
  CAnlWizPS* guide = UIGetGuideSheet();
  CenterWindow(guide && guide->m_hWnd ? guide : nullptr);
  if (guide && guide->m_hWnd) guide->ShowWindow(SW_HIDE);
  return result;
}
