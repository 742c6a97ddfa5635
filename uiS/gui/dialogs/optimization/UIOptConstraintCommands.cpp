// "CAEP_OPT_CONSTRAINT" and "CAEP_OPT_CONSTRAINT_TOPO", the Explorer's edit of a design constraint
// or concept control, and the default limit of a new stress constraint (the ultimate stress of
// the material the part is analysed with, else of the material library's first material, else
// 1.0). The constraint sheet outlives a run that ends for "&Change View": the prompt's OK runs
// the command again, which finds the sheet with the user's entries.
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "amg/CaeMaterial.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/OptModel.h"
#include "gui/dialogs/common/UISelectPromptDlg.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptConPS.h"
#include "gui/optwizard/UIOptWizConPS.h"

namespace {

constexpr int kStressUnitType = 15;
constexpr double kRoundAbove = 100.0;  // host values above it are shown whole
constexpr double kSmallest = 1e-10;
constexpr double kNoMaterialLimit = 1.0;

// The ultimate stress at the material's first temperature; false without a row.
bool UltimateStress(const CaeMaterial* material, double& ultimate) {
  CaeArray<double> temperatures;
  if (!material || material->GetTemps(temperatures) <= 0) return false;
  double values[CaeMaterial::kPropCount] = {};
  if (!material->GetProp(temperatures[0], values)) return false;
  ultimate = values[CaeMaterial::kUltimate];
  return std::isfinite(ultimate);
}

bool ModelUltimateStress(AnlModel* model, double& ultimate) {
  for (int i = 0; model && i < model->NumSubModels(); ++i)
    if (AnlSubModel* sub = model->GetSubModel(i); sub && UltimateStress(sub->GetMaterial(), ultimate)) return true;
  return false;
}

bool LibraryUltimateStress(double& ultimate) {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return false;
  CaeString path;
  // The CAD that handed the library out takes it back: it may keep it until then.
  const auto giveBack = [cad](MaterialLibrary* opened) { cad->DeleteObject(opened); };
  const std::unique_ptr<MaterialLibrary, decltype(giveBack)> library(
      cad->OpenMaterialLibrary(cad->MaterialLibraryLocation(path)), giveBack);
  if (!library) return false;
  CaeList<CaeString> names;
  library->ListNames(names);
  // The first material of the library, as the library lists them.
  bool found = false;
  if (auto* first = names.FirstNode(); first->HasItem())
    found = UltimateStress(library->Find(*first->Item()), ultimate);
  for (auto* node = names.FirstNode(); node->HasItem(); node = node->Next()) delete node->Item();
  return found;
}

}  // namespace

double UIOptStressLimitFromUltimate(double native) {
  double host = CaeUnit::NativeToHost(kStressUnitType, native);
  if (host > kRoundAbove) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0lf", host);
    std::sscanf(text, "%lf", &host);
  }
  if (std::fabs(host) < kSmallest) host = kNoMaterialLimit;
  return CaeUnit::HostToNative(kStressUnitType, host);
}

double UIOptDefaultStressLimit() {
  double ultimate = kNoMaterialLimit;
  AnlControl* control = AnlControl::GetCurrent();
  bool found = control && ModelUltimateStress(control->CurrentAnlModel(), ultimate);
  if (control && !found) {
    AnlModel* model = control->FirstAnlModel();
    while (model && model->IsMarkedAsErased()) model = control->NextAnlModel();
    found = ModelUltimateStress(model, ultimate);
  }
  if (!found && !LibraryUltimateStress(ultimate)) ultimate = kNoMaterialLimit;
  return UIOptStressLimitFromUltimate(ultimate);
}

namespace {

// The sheet kept between a run that ended for a pick and the run that resumes it, with the
// drawing (its analysis control) it was kept in: compared, never used.
struct KeptSheet {
  std::unique_ptr<COptConPS> sheet;
  const AnlControl* drawing = nullptr;
  AcBrEntity* geometry = nullptr;  // an edited constraint's own geometry
};

KeptSheet& Kept() {
  static KeptSheet kept;
  return kept;
}

// Deletes the sheet when the run leaves by any path, unless it was kept for a pick.
class SheetRun {
 public:
  SheetRun() = default;
  ~SheetRun() {
    if (!kept_) UIOptResetConstraintState();
  }
  SheetRun(const SheetRun&) = delete;
  SheetRun& operator=(const SheetRun&) = delete;
  void Keep() {
    kept_ = true;
    Kept().drawing = CadCurrentAnlControl();
  }

 private:
  bool kept_ = false;
};

UINT Caption(bool isConcept, bool modify) {
  if (isConcept) return modify ? IDS_OPT_MODIFY_CONTROL : IDS_OPT_ADD_CONTROL;
  return modify ? IDS_OPT_MODIFY_CONSTRAINT : IDS_OPT_ADD_CONSTRAINT;
}

// A new sheet for the constraint, kept in the module-wide place; a new constraint is the sheet's.
COptConPS& StartSheet(OptConstraint* constraint, bool modify) {
  const bool isConcept = constraint->Owner()->Type() == CaeOptConcept;
  KeptSheet& kept = Kept();
  kept.sheet.reset(new (std::nothrow)
                       COptConPS(isConcept ? IDD_OPT_CONTROL : IDD_OPT_CONSTRAINT, Caption(isConcept, modify)));
  if (!kept.sheet) {
    if (!modify) delete constraint;
    CAE_GENERAL_ERROR();
  }
  COptConPS& sheet = *kept.sheet;
  sheet.m_pConstraint = constraint;
  sheet.m_bModify = modify ? TRUE : FALSE;
  if (!modify) {
    COptSelGeomPP& page = sheet.AddGeometryPage(IDD_OPT_GEOMETRY);
    if (!sheet.m_pGeometryPage) CAE_GENERAL_ERROR();
    page.m_nResumeCommand = cmdIndex(isConcept ? CadCommand::OptConstraintTopo : CadCommand::OptConstraint);
    page.m_bShowChangeView = TRUE;
  }
  return sheet;
}

void AddTabIcons(COptConPS& sheet, bool isConcept) {
  sheet.CreateTabImageList(CGenericPS::kTabIconSize);
  sheet.AddTabIcon(isConcept ? IDI_EXP_CONTROL : IDI_EXP_CONSTRAINT);
  if (!isConcept) sheet.AddTabIcon(IDI_EXP_RESULT_CASE);
  sheet.AddTabIcon(IDI_ATT_SYMBOL_TAB);
  sheet.AddTabIcon(IDI_ATT_GEOMETRY_TAB);
  sheet.m_bShowTabIcons = TRUE;
}

// The live analysis result cases of the model, in model order: one result-set mark each.
std::vector<AnlResltCase*> LiveResultCases(OptModel& model) {
  std::vector<AnlResltCase*> cases;
  for (AnlResltCase* rc = model.FirstAnlResultCase(0); rc; rc = model.NextAnlResultCase())
    if (!rc->IsMarkedAsErased()) cases.push_back(rc);
  return cases;
}

// A first run shows the constraint's own values.
void FillSheet(COptConPS& sheet, OptConstraint& constraint, bool isConcept) {
  sheet.m_conPage.m_strName = constraint.Name().Text();
  sheet.m_nComponents = constraint.Components();
  sheet.m_nResponseType = constraint.ResponseType();
  sheet.m_nModeNumber = constraint.ModeNumber();
  if (isConcept) {
    sheet.m_conPage.m_nSense = constraint.GenericIVal() == 1 ? COptConPP::kGreaterThan : COptConPP::kLessThan;
    sheet.RemovePage(&sheet.m_respPage);
  } else {
    double lower = 0.0, upper = 0.0;
    constraint.Bounds(lower, upper);
    const bool greater = upper >= OptBounds::kUnbounded;
    sheet.m_conPage.m_nSense = greater ? COptConPP::kGreaterThan : COptConPP::kLessThan;
    sheet.m_conPage.m_dLimit = CaeUnit::NativeToHost(constraint.UnitType(), greater ? lower : upper);
    sheet.m_respPage.m_marks.clear();
    for (AnlResltCase* rc : LiveResultCases(*constraint.Owner()))
      sheet.m_respPage.m_marks.push_back(constraint.InResultCase(rc) ? 1 : 0);
  }
  CadInterface& cad = CadInterface::Current();
  if (sheet.m_bModify) {
    sheet.m_symbolPage.SetSymbolSize(cad.GetOptConstraintSymbolSize(&constraint));
    sheet.m_symbolPage.SetColor(cad.GetOptConstraintColor(&constraint));
  } else {
    sheet.m_symbolPage.SetSymbolSize(sheet.m_dDefaultSize);
    sheet.m_symbolPage.SetColor(sheet.m_nDefaultColor);
  }
}

// The geometry the sheet opens with; for a resumed pick that brought nothing, the earlier one and
// the Geometry page.
AcBrEntity* StartGeometry(COptConPS& sheet, OptConstraint& constraint) {
  CadInterface& cad = CadInterface::Current();
  sheet.m_psh.nStartPage = 0;
  if (sheet.m_bModify) return cad.GetBrepOfAttribute(&constraint);
  if (!cad.IsRequestPending()) return nullptr;  // no preselection with either CAD
  AcBrEntity* picked = nullptr;
  bool cancelled = false;
  cad.GetCommandResult(&picked, &cancelled);
  if (picked && !cancelled) return picked;
  sheet.m_psh.nStartPage = sheet.GetPageCount() - 1;
  return sheet.m_pGeometryPage ? sheet.m_pGeometryPage->m_pGeometry : nullptr;
}

// The sheet's values on the target.
void ReadSheet(const COptConPS& sheet, OptConstraint& target, AcBrEntity*& geometry, bool isConcept) {
  target.SetName(CaeString(static_cast<const char*>(sheet.m_conPage.m_strName)));
  target.Components(sheet.m_nComponents);
  target.ResponseType(static_cast<OptResponseType>(sheet.m_nResponseType));
  target.ModeNumber(sheet.m_nModeNumber);
  if (isConcept) {
    target.GenericIVal(sheet.m_conPage.m_nSense);
    return;
  }
  target.RemoveFromAllResultCases();
  const std::vector<int>& marks = sheet.m_respPage.m_marks;
  const std::vector<AnlResltCase*> cases = LiveResultCases(*target.Owner());
  for (size_t i = 0; i < cases.size() && i < marks.size(); ++i)
    if (marks[i]) target.AddToResultCase(cases[i]);
  if (!COptConPS::IsLocal(sheet.m_nResponseType)) geometry = nullptr;
  const double limit = CaeUnit::HostToNative(target.UnitType(), sheet.m_conPage.m_dLimit);
  if (sheet.m_conPage.m_nSense == COptConPP::kGreaterThan)
    target.SetBounds(limit, OptBounds::kUnbounded);
  else
    target.SetBounds(-OptBounds::kUnbounded, limit);
}

}  // namespace

void UIOptResetConstraintState() {
  const bool kept = Kept().sheet != nullptr;
  Kept() = KeptSheet();
  // A pick parked for the sheet cannot resume any more: its prompt goes with it.
  const int saved = cmdSavedIndex();
  const bool ours = saved == cmdIndex(CadCommand::OptConstraint) || saved == cmdIndex(CadCommand::OptConstraintTopo);
  if (kept && ours && cmdIsPickPending()) {
    cmdClearPickPending();
    CSelectPromptDlg::CloseOpen();
  }
}

void UIOptConstraintDrawingChanged(int closing) {
  UIOptWizardConstraintDrawingChanged(closing);
  if (Kept().sheet && (closing || Kept().drawing != CadCurrentAnlControl())) UIOptResetConstraintState();
}

int UIOptConstraintSheet(OptConstraint* constraint, int modify) {
  KeptSheet& kept = Kept();
  // A sheet kept in another drawing holds that drawing's objects: it goes, as Cancel.
  if (kept.sheet && kept.drawing != CadCurrentAnlControl()) UIOptResetConstraintState();
  if (constraint && kept.sheet) UIOptResetConstraintState();
  if (!constraint && !kept.sheet) return 0;
  const bool resumed = !constraint;
  if (!resumed && !constraint->Owner()) {
    if (!modify) delete constraint;
    CAE_GENERAL_ERROR();
  }
  SheetRun run;
  COptConPS& sheet = resumed ? *kept.sheet : StartSheet(constraint, modify != 0);
  constraint = sheet.m_pConstraint;
  modify = sheet.m_bModify;
  const bool isConcept = sheet.IsConcept();
  AddTabIcons(sheet, isConcept);

  AcBrEntity* geometry = resumed && modify ? kept.geometry : StartGeometry(sheet, *constraint);
  if (sheet.m_pGeometryPage) sheet.m_pGeometryPage->m_pGeometry = geometry;
  if (!resumed) FillSheet(sheet, *constraint, isConcept);
  sheet.m_nGeometryKind =
      geometry ? static_cast<int>(CadInterface::Current().GetTopologyKind(geometry)) : COptConPS::kAllSolids;
  sheet.UpdateGeometryPage();

  sheet.m_bAdd = FALSE;
  if (sheet.DoModal() != IDOK) return 0;
  if (sheet.m_pGeometryPage) geometry = sheet.m_pGeometryPage->m_pGeometry;
  std::unique_ptr<OptConstraint> replacement(modify ? new OptConstraint(1) : nullptr);
  OptConstraint& target = modify ? *replacement : *constraint;
  if (modify) target.Owner(constraint->Owner());
  ReadSheet(sheet, target, geometry, isConcept);

  const double size = sheet.m_symbolPage.GetSymbolSize();
  const int colour = sheet.m_symbolPage.GetColor();
  if (cmdIsPickPending()) {
    // Kept for the run the prompt's OK starts; its windows are gone.
    sheet.m_dDefaultSize = size;
    sheet.m_nDefaultColor = colour;
    sheet.Park();
    kept.geometry = geometry;
    run.Keep();
    return modify ? 1 : 0;
  }
  const int added = sheet.m_bAdd ? 1 : 0;
  if (modify)
    CadInterface::Current().UpdateOptConstraint(constraint, &target, geometry, size, colour);
  else
    CadInterface::Current().CreateOptConstraint(constraint, geometry, size, colour);
  return modify ? 1 : added;
}

int UIOptNewConstraint(int kind) {
  int again = 0;
  do {
    if (Kept().sheet) {
      again = UIOptConstraintSheet(nullptr, 0);
      continue;
    }
    OptModel* model = UIPickOptModel(kind, kPickMayAskAndMakeCurrent);
    if (!model) {
      CadMessageBoxId(IDS_OPT_MODEL_REQUIRED, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
      return 0;
    }
    auto constraint = std::make_unique<OptConstraint>(1);
    constraint->Owner(model);
    UINT word = IDS_OPT_CONTROL_WORD;
    if (model->Type() == CaeOptShape) {
      constraint->AddToAllResultCases();
      constraint->ResponseType(OptStress);
      constraint->SetBounds(-OptBounds::kUnbounded, UIOptDefaultStressLimit());
      word = IDS_OPT_CONSTRAINT_WORD;
    } else {
      constraint->GenericIVal(0);
    }
    constraint->SetName(CaeString::Format("%s%d", resLoadString(word).Text(), model->NumConstraints() + 1));
    again = UIOptConstraintSheet(constraint.release(), 0);
  } while (again);
  return 0;
}
