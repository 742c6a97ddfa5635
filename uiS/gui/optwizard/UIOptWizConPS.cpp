/*
 * Runs the constraint step of the optimisation wizard, filing one constraint or control per
 * Finish. Three page classes (name, response, limit) join a geometry page, a symbol page and a
 * "more" page on one sheet. The sheet is kept in function-local static state, so a pick started
 * from the geometry page can park it and a later run of the step can pick it up again. StartItem
 * fills a fresh constraint and the pages from it, ReadItem copies the pages back onto it, and
 * EndStep clears the state and may reopen the wizard. For responses that are not local, the
 * response page's Next and the limit page's Back skip the geometry and symbol pages.
 */
#include "gui/optwizard/UIOptWizConPS.h"

#include <memory>
#include <new>

#include "amg/CaeMsgCall.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "cadInterface/CadUiServices.h"
#include "fea/OptModel.h"
#include "gui/dialogs/common/UISelectPromptDlg.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptVocabulary.h"
#include "gui/optwizard/UIOptWizard.h"
#include "gui/optwizard/UIOptWizardKind.h"

namespace {

// Help context of the name page for the Concept kind; HelpContext returns it in place of the
// base's topic.
constexpr DWORD kConceptNameHelp = 0x80000019;
constexpr DWORD kConceptGeometryHelp = 0x8000001A;
// Enable mask for the Concept geometry page, whose buttons are all shown while only these are
// enabled.
constexpr int kPickedKindButtons = 28;  // face, edge, vertex

// Enables Back and Next on the owning sheet and sets its title; a titleId of 0 keeps the current
// title, and a page with no sheet yet does nothing.
void SetWizardPage(CPropertyPage& page, UINT titleId) {
  CPropertySheet* owner = page.sheet();
  if (!owner) return;
  owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  if (titleId) owner->SetTitle(resLoadString(titleId).Text());
}

}  // namespace

// ---- the name page ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConNamePP, COptConPP)
ON_WM_PAINT()
END_MESSAGE_MAP()

CConNamePP::CConNamePP() : COptConPP(IDD_OPT_WIZ_CON_NAME) {}

BOOL CConNamePP::OnInitDialog() {
  m_picture.Attach(ResourceSetter::ResourceModule(), this, IDC_OPT_WIZ_PICTURE, IDB_OPT_WIZ_CON_NAME);
  return COptConPP::OnInitDialog();
}

BOOL CConNamePP::OnSetActive() {
  // Concept runs make controls, so they take the control title; other kinds take the constraint
  // title.
  SetWizardPage(*this,
                UIGetOptWizardKind() == kConceptOptKind ? IDS_OPT_WIZ_CONTROL_NAME_TITLE : IDS_OPT_WIZ_CON_NAME_TITLE);
  return COptConPP::OnSetActive();
}

// The first page: Back leaves the step as Cancel does.
LRESULT CConNamePP::OnWizardBack() {
  // Ending the sheet with -1 makes DoModal return something other than ID_WIZFINISH, which
  // UIOptWizardConstraint treats as the end of the step; returning -1 keeps the page from moving
  // first.
  if (CPropertySheet* owner = sheet()) owner->EndDialog(-1);
  return -1;
}

DWORD CConNamePP::HelpContext() const {
  return UIGetOptWizardKind() == kConceptOptKind ? kConceptNameHelp : COptConPP::HelpContext();
}

void CConNamePP::OnPaint() {
  // The CPaintDC validates the paint region, and the picture then draws itself.
  CPaintDC dc(this);
  m_picture.Paint();
}

// ---- the response page --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConObjRespPP, COptRespPP)
ON_WM_PAINT()
END_MESSAGE_MAP()

CConObjRespPP::CConObjRespPP() : COptRespPP(IDD_OPT_WIZ_CON_RESPONSE) {}

// Displacement and displacement magnitude share one picture; stress and every type not listed fall
// through to the stress picture.
UINT CConObjRespPP::PictureOf(int responseType) {
  switch (responseType) {
    case OptMass: return IDB_OPT_WIZ_RESP_MASS;
    case OptVolume: return IDB_OPT_WIZ_RESP_VOLUME;
    case OptFrequency: return IDB_OPT_WIZ_RESP_FREQUENCY;
    case OptLoadFactor: return IDB_OPT_WIZ_RESP_LOAD_FACTOR;
    case OptStrain: return IDB_OPT_WIZ_RESP_STRAIN;
    case OptDisplacement:
    case OptDisplacementMagnitude: return IDB_OPT_WIZ_RESP_DISPLACEMENT;
    default: return IDB_OPT_WIZ_RESP_STRESS;
  }
}

BOOL CConObjRespPP::OnInitDialog() {
  // Attached first: the base's first response choice reloads it.
  m_picture.Attach(ResourceSetter::ResourceModule(), this, IDC_OPT_WIZ_PICTURE, IDB_OPT_WIZ_RESP_STRESS);
  return COptRespPP::OnInitDialog();
}

BOOL CConObjRespPP::OnSetActive() {
  SetWizardPage(*this, 0);
  return COptRespPP::OnSetActive();
}

// Called by the base when a response type is shown, so the picture follows the user's choice.
void CConObjRespPP::OnResponseShown(int type) { m_picture.Reload(ResourceSetter::ResourceModule(), PictureOf(type)); }

LRESULT CConObjRespPP::OnWizardNext() {
  // With no response chosen (index below 0) the page stays where it is.
  if (m_nResponse < 0) return -1;
  // Local responses, or a page with no sheet, return 0 and go on to the next page in order, the
  // geometry page.
  if (!m_pSheet || COptConPS::IsLocal(m_pSheet->m_nResponseType)) return 0;
  // Mass, volume, frequency and load factor act on all solids: no geometry, no symbol.
  m_pSheet->m_nGeometryKind = COptConPS::kAllSolids;
  // The geometry page's kind and pick are reset to match the sheet's all-solids kind, but only
  // when the page exists.
  if (COptSelGeomPP* geometry = m_pSheet->m_pGeometryPage.get()) {
    geometry->m_nKind = COptSelGeomPP::kAllSolids;
    geometry->m_pGeometry = nullptr;
  }
  // Returning a dialog ID jumps straight to the limit page, passing over geometry and symbol.
  return IDD_OPT_WIZ_CON_LIMIT;
}

void CConObjRespPP::OnPaint() {
  CPaintDC dc(this);
  m_picture.Paint();
}

// ---- the limit page -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CConLimitPP, COptConPP)
ON_WM_PAINT()
END_MESSAGE_MAP()

CConLimitPP::CConLimitPP() : COptConPP(IDD_OPT_WIZ_CON_LIMIT) { m_nSenseId = IDC_OPT_WIZ_CON_LESS; }

BOOL CConLimitPP::OnInitDialog() {
  m_picture.Attach(ResourceSetter::ResourceModule(), this, IDC_OPT_WIZ_PICTURE, IDB_OPT_WIZ_CON_LIMIT);
  return COptConPP::OnInitDialog();
}

BOOL CConLimitPP::OnSetActive() {
  SetWizardPage(*this, 0);
  return COptConPP::OnSetActive();
}

// Mirrors the response page's Next. A non-local response goes back to the response page, and a
// local one with all-solids geometry goes back to the geometry page. Any other case returns 0, the
// previous page in order, which is the symbol page.
LRESULT CConLimitPP::OnWizardBack() {
  if (!m_pSheet) return 0;
  if (!COptConPS::IsLocal(m_pSheet->m_nResponseType)) return IDD_OPT_WIZ_CON_RESPONSE;
  if (m_pSheet->m_nGeometryKind == COptConPS::kAllSolids) return IDD_OPT_WIZ_CON_GEOMETRY;
  return 0;
}

void CConLimitPP::OnPaint() {
  CPaintDC dc(this);
  m_picture.Paint();
}

// ---- the sheet ----------------------------------------------------------------------------------

COptWizConPS::COptWizConPS(int kind, UINT captionId, CWnd* parent)
    : COptConPS(parent, captionId, IDD_SYMBOL_DESIGN),
      m_nKind(kind),
      m_morePage(kind == kConceptOptKind ? IDD_OPT_WIZ_MORE_CONTROLS : IDD_OPT_WIZ_MORE_CONSTRAINTS) {
  // Each page reaches the sheet's shared fields through m_pSheet, so these are set before any page
  // is used.
  m_namePage.m_pSheet = this;
  m_objRespPage.m_pSheet = this;
  m_limitPage.m_pSheet = this;
  // Made before AddPages, which dereferences it.
  m_pGeometryPage = std::make_unique<COptSelGeomPP>(IDD_OPT_WIZ_CON_GEOMETRY);
  // Both kinds open where either was last left, whichever page they start on.
  m_nPositionKey = IDD_OPT_WIZ_CON_NAME;
  AddPages(kind);
}

// Pages are detached last first while the member page objects still exist.
COptWizConPS::~COptWizConPS() {
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

// Shape order is name, response, geometry, symbol, limit, more. Concept drops the response and
// limit pages.
void COptWizConPS::AddPages(int kind) {
  const bool isConcept = kind == kConceptOptKind;
  COptSelGeomPP& geometry = *m_pGeometryPage;
  geometry.m_bWizard = TRUE;
  // The command a parked pick resumes; UIOptResetWizardConstraintState compares the saved command
  // with it.
  geometry.m_nResumeCommand = cmdIndex(CadCommand::OptWizardConstraint);
  CadInterface* cad = CadInterface::GetCurrent();
  // Change View is offered only when a CAD interface exists and it does not use pick requests.
  geometry.m_bShowChangeView = cad && !cad->UsesPickRequests() ? TRUE : FALSE;
  geometry.m_strTitle =
      resLoadString(isConcept ? IDS_OPT_WIZ_CONTROL_GEOMETRY_TITLE : IDS_OPT_WIZ_CON_GEOMETRY_TITLE).Text();
  geometry.SetHelpContext(isConcept ? kConceptGeometryHelp : kTemplateHelpBase + IDD_OPT_WIZ_CON_GEOMETRY);
  // Concept shows all buttons, enables only the picked kinds, and preselects faces.
  if (isConcept) {
    geometry.m_nEnableMask = kPickedKindButtons;
    geometry.m_nShowMask = COptSelGeomPP::kAllButtons;
    geometry.m_nRadio = COptSelGeomPP::kFace;
  }
  m_symbolPage.m_nPictureId = IDB_DESIGN_CONSTRAINT_SYMBOL;
  AddPage(&m_namePage);
  if (!isConcept) AddPage(&m_objRespPage);
  AddPage(&geometry);
  AddPage(&m_symbolPage);
  if (!isConcept) AddPage(&m_limitPage);
  AddPage(&m_morePage);
  SetWizardMode();
}

void COptWizConPS::ParkPages() {
  // Cleared so the response page fills its list again when its window is rebuilt on the next run.
  m_objRespPage.m_bFilled = FALSE;
  Park();
}

// ---- the step -----------------------------------------------------------------------------------

namespace {

// The sheet kept between the run that parked a pick and the run that resumes it, and what the
// step's run has done so far.
struct WizardConstraintState {
  // Owns the kept sheet; non-null between a parked pick and the run that resumes it.
  std::unique_ptr<COptWizConPS> sheet;
  const AnlControl* drawing = nullptr;  // compared, never used
  // True once this step has filed at least one item; EndStep uses it to pick the page to reopen at
  // and the result.
  bool created = false;
  // True when this run took a parked pick; EndStep then reopens the optimisation wizard.
  bool resumed = false;
};

WizardConstraintState& State() {
  // Function-local static, so the state lasts across separate runs of the step.
  static WizardConstraintState state;
  return state;
}

// A new constraint of the model with the step's defaults, shown by the sheet's pages.
void StartItem(COptWizConPS& sheet, OptModel& model) {
  // Each new item starts the wizard on its first page.
  sheet.m_psh.nStartPage = 0;
  auto constraint = std::make_unique<OptConstraint>(1);
  constraint->Owner(&model);
  UINT word = IDS_OPT_CONTROL_WORD;
  if (sheet.m_nKind == kConceptOptKind) {
    constraint->GenericIVal(0);
  } else {
    constraint->ResponseType(OptStress);
    // Shape constraints default to stress, unbounded below, with the default stress limit above.
    constraint->SetBounds(-OptBounds::kUnbounded, UIOptDefaultStressLimit());
    word = IDS_OPT_CONSTRAINT_WORD;
  }
  // The name is the kind's word plus the next count; a model with 2 constraints gives the word
  // followed by 3.
  constraint->SetName(CaeString::Format("%s%d", resLoadString(word).Text(), model.NumConstraints() + 1));
  sheet.m_namePage.m_strName = constraint->Name().Text();
  sheet.m_nComponents = constraint->Components();
  sheet.m_nResponseType = constraint->ResponseType();
  sheet.m_nModeNumber = constraint->ModeNumber();
  sheet.m_objRespPage.m_nResponse = UIOptResponseTypeToListIndex(constraint->ResponseType());
  sheet.m_objRespPage.m_nModeNumber = constraint->ModeNumber();
  sheet.m_objRespPage.m_bFilled = FALSE;
  if (sheet.m_nKind != kConceptOptKind) {
    double lower = 0.0, upper = 0.0;
    constraint->Bounds(lower, upper);
    // The sense follows from which bound is unbounded. With the default bounds (-unbounded,
    // limit), upper is finite, so the sense is less-than and the limit shown is the upper bound in
    // host units.
    const bool greater = upper >= OptBounds::kUnbounded;
    sheet.m_limitPage.m_nSense = greater ? COptConPP::kGreaterThan : COptConPP::kLessThan;
    sheet.m_limitPage.m_dLimit = CaeUnit::NativeToHost(constraint->UnitType(), greater ? lower : upper);
  }
  sheet.m_symbolPage.SetSymbolSize(sheet.m_dDefaultSize);
  sheet.m_symbolPage.SetColor(COptConPS::kDefaultColor);
  sheet.m_nGeometryKind = COptConPS::kAllSolids;
  COptSelGeomPP& geometry = *sheet.m_pGeometryPage;
  geometry.m_pGeometry = nullptr;
  geometry.m_nKind = COptSelGeomPP::kAllSolids;
  geometry.m_nRadio = sheet.m_nKind == kConceptOptKind ? COptSelGeomPP::kFace : COptSelGeomPP::kAllSolids;
  // Any constraint left from an earlier pass is freed, and the sheet owns the new one.
  delete sheet.m_pConstraint;
  sheet.m_pConstraint = constraint.release();
}

// A parked pick has just ended: what it brought goes on the geometry page, and the wizard goes on
// at the symbol page; nothing brought keeps the earlier geometry and shows the geometry page again.
void TakeParkedPick(COptWizConPS& sheet) {
  CadInterface& cad = CadInterface::Current();
  AcBrEntity* picked = nullptr;
  bool cancelled = false;
  // The pick's entity and whether it was cancelled come from the CAD interface's command result.
  cad.GetCommandResult(&picked, &cancelled);
  COptSelGeomPP& geometry = *sheet.m_pGeometryPage;
  const int geometryIndex = sheet.GetPageIndex(&geometry);
  if (picked && !cancelled) {
    geometry.m_pGeometry = picked;
    geometry.m_nKind = static_cast<int>(cad.GetTopologyKind(picked));
    sheet.m_nGeometryKind = geometry.m_nKind;
    // Restarts one page past the geometry page, which AddPages follows with the symbol page.
    sheet.m_psh.nStartPage = static_cast<UINT>(geometryIndex + 1);
  } else {
    // A cancelled or empty pick reopens the geometry page, keeping its earlier geometry and kind.
    sheet.m_psh.nStartPage = static_cast<UINT>(geometryIndex);
  }
}

// The sheet's values on its constraint; the geometry the constraint acts on.
AcBrEntity* ReadItem(COptWizConPS& sheet) {
  OptConstraint& target = *sheet.m_pConstraint;
  AcBrEntity* geometry = sheet.m_pGeometryPage->m_pGeometry;
  target.SetName(CaeString(static_cast<const char*>(sheet.m_namePage.m_strName)));
  if (sheet.m_nKind == kConceptOptKind) {
    target.GenericIVal(0);  // the wizard makes Freeze controls
    return geometry;
  }
  target.AddToAllResultCases();
  target.ModeNumber(sheet.m_nModeNumber);
  target.Components(sheet.m_nComponents);
  target.ResponseType(static_cast<OptResponseType>(sheet.m_nResponseType));
  // Non-local responses are filed with no geometry, even if the page still holds a pick.
  if (!COptConPS::IsLocal(sheet.m_nResponseType)) geometry = nullptr;
  // The limit is converted from host to native units. Greater-than gives [limit, unbounded] and
  // less-than gives [-unbounded, limit].
  const double limit = CaeUnit::HostToNative(target.UnitType(), sheet.m_limitPage.m_dLimit);
  if (sheet.m_limitPage.m_nSense == COptConPP::kGreaterThan)
    target.SetBounds(limit, OptBounds::kUnbounded);
  else
    target.SetBounds(-OptBounds::kUnbounded, limit);
  return geometry;
}

// The step ends: the sheet goes; a run resumed from the prompt reopens the wizard after the
// constraints page when something was made.
int EndStep(int result) {
  WizardConstraintState& state = State();
  // Read before the reset, which clears the flags and destroys the sheet the kind comes from.
  const bool reopen = state.resumed;
  const int page = UIOptWizardConstraintPage() + (state.created ? 1 : 0);
  const int kind = state.sheet ? state.sheet->m_nKind : UIGetOptWizardKind();
  // The state is cleared before reopening, so the kept sheet and any pending pick are gone first.
  UIOptResetWizardConstraintState();
  if (reopen) UIOptReopenWizard(page, kind);
  return result;
}

}  // namespace

void UIOptResetWizardConstraintState() {
  WizardConstraintState& state = State();
  // Captured before the assignment, which destroys the sheet.
  const bool kept = state.sheet != nullptr;
  state = WizardConstraintState();
  // A pick parked for the step cannot resume any more: its prompt goes with it.
  if (kept && cmdSavedIndex() == cmdIndex(CadCommand::OptWizardConstraint) && cmdIsPickPending()) {
    cmdClearPickPending();
    CSelectPromptDlg::CloseOpen();
  }
}

void UIOptWizardConstraintDrawingChanged(int closing) {
  // Acts only when a sheet is kept and the drawing closes or is no longer the one the sheet was
  // made in.
  if (State().sheet && (closing || State().drawing != CadCurrentAnlControl())) UIOptResetWizardConstraintState();
}

COptWizConPS* UIOptWizardConstraintSheet() { return State().sheet.get(); }

int UIOptWizardConstraint() {
  WizardConstraintState& state = State();
  // A sheet kept in another drawing holds that drawing's objects: it goes, as Cancel.
  if (state.sheet && state.drawing != CadCurrentAnlControl()) UIOptResetWizardConstraintState();
  OptModel* model = UIPickOptModel(UIGetOptWizardKind(), kPickMayAskAndMakeCurrent);
  if (!model) {
    CadMessageBoxId(IDS_OPT_MODEL_REQUIRED, MB_OK | MB_TASKMODAL);
    return 0;
  }
  bool resume = true;
  if (!state.sheet) {
    const int kind = UIGetOptWizardKind();
    // Allocation failure leaves a null pointer, which raises the general error.
    state.sheet.reset(new (std::nothrow) COptWizConPS(kind, IDS_PD_WIZARD_CAPTION));
    if (!state.sheet) CAE_GENERAL_ERROR();
    state.drawing = CadCurrentAnlControl();
    state.created = false;
    state.resumed = false;
    // A new sheet has no entries yet, so the first pass seeds one through StartItem.
    resume = false;
  }
  COptWizConPS& sheet = *state.sheet;
  // A pending request means this run was started by a parked pick's prompt: the pick is taken, and
  // the sheet keeps the user's entries.
  if (CadInterface::Current().IsRequestPending()) {
    TakeParkedPick(sheet);
    state.resumed = true;
    resume = true;
  }
  do {
    // Cleared each pass, so the loop repeats only when "Yes" is chosen on this pass.
    sheet.m_morePage.m_bYes = FALSE;
    if (!resume) StartItem(sheet, *model);
    // Cancel or Back on the first page ends the step; the result is 1 only if an earlier pass
    // filed something.
    if (sheet.DoModal() != ID_WIZFINISH) return EndStep(state.created ? 1 : 0);
    AcBrEntity* geometry = ReadItem(sheet);
    // A pick started from the geometry page leaves the sheet parked in the state, and this run
    // returns without filing.
    if (cmdIsPickPending()) {
      // Kept for the run the prompt's OK starts; its windows are gone.
      sheet.ParkPages();
      return 0;
    }
    CadInterface& cad = CadInterface::Current();
    cad.CreateOptConstraint(sheet.m_pConstraint, geometry, sheet.m_symbolPage.GetSymbolSize(),
                            sheet.m_symbolPage.GetColor());
    cad.FlushGraphics();
    cad.RebuildExplorer();
    // The sheet drops its constraint after filing; the next pass makes a new one in StartItem.
    delete sheet.m_pConstraint;
    sheet.m_pConstraint = nullptr;
    // The next pass starts a new item instead of keeping these entries.
    resume = false;
    state.created = true;
  } while (sheet.m_morePage.m_bYes);
  return EndStep(1);
}
