/*
 * Property sheet for editing an optimisation design constraint or Concept control. It has a name,
 * sense and limit page (COptConPP), a response page (COptRespPP) for the response type, component,
 * mode number and result sets, a symbol page, and optionally a geometry page. The pages share
 * state through the sheet. The response page writes the type, components, mode and geometry kind
 * into the sheet when it is left. Each page's OnSetActive calls UpdateFromPage and then
 * UpdateGeometryPage, so the geometry page's buttons, prompt and selection text follow the
 * response. A new constraint is owned by the sheet, and "&Add" sets m_bAdd so that a successful
 * apply ends the sheet with IDOK.
 */
#include "gui/dialogs/optimization/UIOptConPS.h"

#include <cmath>

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlResltCase.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptCommands.h"
#include "gui/dialogs/optimization/UIOptVarPP.h"
#include "gui/dialogs/optimization/UIOptVocabulary.h"

namespace {

// The list index passed to UIOptNumResponseTypes to size the response list.
constexpr int kConstraintList = 1;  // UIOptNumResponseTypes: the constraint's response list
// Non-displacement responses list components 0 through 10, which is 11 entries.
constexpr int kLastComponent = 10;
constexpr int kLastDisplacementComponent = 3;  // the fourth displacement entry is the magnitude
// Enable masks that UpdateGeometryPage hands to the geometry page: local responses, all solids
// only, and Concept picks.
constexpr int kShapeButtons = 31;
constexpr int kAllSolidsButton = 1;
constexpr int kPickedKindButtons = 28;  // face, edge, vertex
// Local responses enable both the colour and the size of the symbol page.
constexpr int kSymbolAll = CSymbolPP::kColorBit | CSymbolPP::kSizeBit;

// The analysis type of the result sets a response is evaluated in; -1 when it needs none.
int ResultSetTypeFor(int responseType) {
  // A frequency needs modal sets, a load factor needs buckling sets, and a local response needs
  // static sets. Any other response returns -1.
  if (responseType == OptFrequency) return AnlResltModal;
  if (responseType == OptLoadFactor) return AnlResltBuckling;
  if (COptConPS::IsLocal(responseType)) return AnlResltStatic;
  return -1;
}

bool NeedsResultSets(int responseType) { return ResultSetTypeFor(responseType) >= 0; }

}  // namespace

// ---- the "Constraint" and "Control" page ------------------------------------------------------

BEGIN_MESSAGE_MAP(COptConPP, CUIPage)
ON_EN_CHANGE(IDC_OPT_CON_NAME, OnChangeName)
END_MESSAGE_MAP()

COptConPP::COptConPP(UINT templateId) : CUIPage(templateId, kTemplateHelpBase + templateId), m_nTemplateId(templateId) {
  // Shows the sheet's Help button for this page.
  m_psp.dwFlags |= PSP_HASHELP;
}

void COptConPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // Each field is exchanged only when this page's template has it.
  if (HasName()) DDX_Text(dx, IDC_OPT_CON_NAME, m_strName);
  if (HasSense()) DDX_Radio(dx, m_nSenseId, m_nSense);
  if (HasLimit()) {
    DDX_Text(dx, IDC_OPT_CON_LIMIT, m_dLimit);
    // The toolkit reads "inf" and "nan" as numbers.
    if (dx->m_bSaveAndValidate && !OptBounds::IsBound(m_dLimit)) {
      CadMessageBoxId(IDS_OPT_LIMIT_TOO_LARGE, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
      // Fail keeps the page open, and the limit check that follows is not reached.
      dx->Fail();
    }
    if (dx->m_bSaveAndValidate && !LimitFitsResponse()) dx->Fail();
  }
}

// Concept controls, and pages without a sheet, accept any limit. Otherwise a limit of zero or
// below is refused when the response can never be negative.
bool COptConPP::LimitFitsResponse() const {
  if (!m_pSheet || m_pSheet->IsConcept()) return true;
  if (m_dLimit > 0.0 || !UIOptResponseNeverNegative(m_pSheet->m_nResponseType, m_pSheet->m_nComponents)) return true;
  CadMessageBoxId(IDS_OPT_LIMIT_NOT_POSITIVE, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  return false;
}

void COptConPP::ShowThisPage() {
  if (CPropertySheet* owner = sheet()) owner->SetActivePage(this);
}

// Returns true when the name is acceptable. When the page is being left, an empty name is refused
// as well, and any refusal brings this page to the front.
bool COptConPP::NameAccepted(bool leaving) {
  if (!HasName()) return true;
  CString name;
  GetDlgItemText(IDC_OPT_CON_NAME, name);
  // While the page stays, an empty name is still being typed; leaving, it cannot be filed.
  if (!leaving && name.IsEmpty()) return true;
  const CString refusal = CadNameRefusal(name, CadNameLimit(), IDS_INVALID_NAME, IDS_OPT_CONSTRAINT_NAME_TOO_LONG);
  if (refusal.IsEmpty()) return true;
  CadMessageBoxText(refusal, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  ShowThisPage();
  return false;
}

// Refuses a readable limit whose magnitude is below kSmallestLimit.
bool COptConPP::LimitAccepted() {
  if (!HasLimit()) return true;
  CString text;
  GetDlgItemText(IDC_OPT_CON_LIMIT, text);
  double limit = 0.0;
  // Text that is no number is refused by the data exchange that follows.
  if (!CadReadNumber(text, limit) || std::fabs(limit) >= kSmallestLimit) return true;
  CadMessageBoxId(IDS_OPT_LIMIT_TOO_SMALL, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  ShowThisPage();
  return false;
}

void COptConPP::OnChangeName() {
  // Checks the name while it is typed, once the window exists. An empty name passes here.
  if (m_hWnd) NameAccepted(false);
}

void COptConPP::UpdateResponseText() {
  if (!HasLimit() || !m_pSheet) return;
  const COptConPS& s = *m_pSheet;
  SetDlgItemText(IDC_OPT_CON_TITLE, UIOptFunctionTitle(s.m_nResponseType, s.m_nComponents, 0, s.m_nModeNumber).Text());
  SetDlgItemText(IDC_OPT_CON_RESPONSE_NAME, UIOptResponseTypeName(s.m_nResponseType).Text());
  // A temporary unnamed function of the response type, used only for its unit text.
  const OptFunction unnamed(CaeString(), static_cast<OptResponseType>(s.m_nResponseType));
  SetDlgItemText(IDC_OPT_CON_UNIT, unnamed.UnitText().Text());
}

void COptConPP::UpdateGeometryText() {
  if (!m_pSheet) return;
  CString text;
  // A control page whose geometry is still all solids shows the "geometry required" text, because
  // OnApply refuses a control without picked geometry.
  if (!HasLimit() && m_pSheet->m_pGeometryPage && m_pSheet->m_nGeometryKind == COptConPS::kAllSolids)
    text.Format("- %s", resLoadString(IDS_GEOM_REQUIRED).Text());
  else
    text.Format("- %s", UIOptComponentName(m_pSheet->m_nGeometryKind).Text());
  SetDlgItemText(IDC_OPT_CON_SCOPE, text);
}

BOOL COptConPP::OnSetActive() {
  if (m_pSheet) {
    // Takes the geometry page's kind into the sheet before the geometry page is recomputed from
    // it.
    m_pSheet->UpdateFromPage();
    m_pSheet->UpdateGeometryPage();
  }
  UpdateResponseText();
  UpdateGeometryText();
  // A new item can be added at once.
  if (m_pSheet && !m_pSheet->m_bModify) SetModified(TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL COptConPP::OnKillActive() {
  // The name and limit checks run before the base exchange, so their messages come before the
  // exchange's own.
  if (!NameAccepted(true) || !LimitAccepted()) return FALSE;
  if (!CPropertyPage::OnKillActive()) return FALSE;
  // Passes the values just taken to the geometry page.
  if (m_pSheet) m_pSheet->UpdateGeometryPage();
  return TRUE;
}

BOOL COptConPP::OnApply() {
  // The response may have changed on its own page since this page took the limit.
  if (HasLimit() && !LimitFitsResponse()) {
    ShowThisPage();
    return FALSE;
  }
  // A control page with a geometry page refuses to apply without picked geometry. It then switches
  // to the last page and clears Add, so the sheet stays open.
  if (m_nTemplateId == IDD_OPT_CONTROL && m_pSheet && m_pSheet->m_pGeometryPage) {
    // Takes the page's values before the geometry page is updated from them.
    if (m_hWnd) UpdateData(TRUE);
    m_pSheet->UpdateGeometryPage();
    if (!m_pSheet->m_pGeometryPage->m_pGeometry) {
      CadMessageBoxId(IDS_GEOM_REQUIRED, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
      m_pSheet->SetActivePage(m_pSheet->GetPageCount() - 1);
      m_pSheet->m_bAdd = FALSE;
      return FALSE;
    }
  }
  if (!CPropertyPage::OnApply()) return FALSE;
  // After "&Add", a successful apply closes the sheet with IDOK.
  if (m_pSheet && m_pSheet->m_bAdd) m_pSheet->EndDialog(IDOK);
  return TRUE;
}

BOOL COptConPP::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // "&Add" (the Apply button, not OK) sets the Add flag before the apply runs.
  if (header && static_cast<int>(header->code) == PSN_APPLY && m_pSheet &&
      !reinterpret_cast<const PSHNOTIFY*>(lParam)->lParam)
    m_pSheet->m_bAdd = TRUE;
  return CUIPage::OnNotify(wParam, lParam, result);
}

// ---- the "Response" page ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptRespPP, CUIPage)
ON_LBN_SELCHANGE(IDC_OPT_RESP_TYPE, OnResponseChanged)
ON_BN_CLICKED(IDC_OPT_RESP_DEFINE, OnDefine)
END_MESSAGE_MAP()

COptRespPP::COptRespPP(UINT templateId)
    : CUIPage(templateId, kTemplateHelpBase + templateId), m_nTemplateId(templateId) {
  m_psp.dwFlags |= PSP_HASHELP;
}

// The model that owns the sheet's constraint; null when there is no constraint.
OptModel* COptRespPP::Model() const {
  OptConstraint* constraint = m_pSheet ? m_pSheet->m_pConstraint : nullptr;
  return constraint ? constraint->Owner() : nullptr;
}

void COptRespPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_LBIndex(dx, IDC_OPT_RESP_TYPE, m_nResponse);
  DDX_CBIndex(dx, IDC_OPT_RESP_COMPONENT, m_nComponent);
  DDX_Text(dx, IDC_OPT_RESP_MODE, m_nModeNumber);
  // The mode number must lie between kMinMode and kMaxMode.
  DDV_MinMaxInt(dx, m_nModeNumber, kMinMode, kMaxMode);
}

// Adds one line per non-erased result case of the model, ticked when the constraint uses that
// case. Saved marks then override the ticks by position. With no lines, a placeholder is added and
// the list is disabled.
void COptRespPP::FillResultSets() {
  if (!HasResultSets()) return;
  m_list.ResetContent();
  OptModel* model = Model();
  OptConstraint* constraint = m_pSheet ? m_pSheet->m_pConstraint : nullptr;
  // Without a model, the list gets no case lines.
  for (AnlResltCase* rc = model ? model->FirstAnlResultCase(0) : nullptr; rc; rc = model->NextAnlResultCase()) {
    if (rc->IsMarkedAsErased()) continue;
    const int line = m_list.AddString(rc->Name().Text());
    m_list.SetCheck(line, constraint && constraint->InResultCase(rc) ? 1 : 0);
  }
  // The marks of a kept sheet (the user's ticks) win over the constraint's own.
  for (int i = 0; i < m_list.GetCount() && i < static_cast<int>(m_marks.size()); ++i) m_list.SetCheck(i, m_marks[i]);
  if (m_list.GetCount() == 0) {
    m_list.AddString(resLoadString(IDS_OPT_NO_VALID_RESULT_SETS).Text());
    m_list.EnableWindow(FALSE);
  } else {
    m_list.EnableWindow(TRUE);
  }
}

// The prefix is sigma for stress, epsilon for strain and delta otherwise. Displacement lists
// positions 0 through 3, where position 3 is the magnitude, and every other type lists 0 through
// 10. A label that UIOptResponseLabel accepts is used as it is; any other label gets the prefix.
void COptRespPP::FillComponents(int type, int coordSysKind) {
  auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_RESP_COMPONENT));
  if (!combo) return;
  unsigned prefixId = IDS_OPT_DELTA;
  if (type == OptStress) prefixId = IDS_OPT_SIGMA;
  if (type == OptStrain) prefixId = IDS_OPT_EPSILON;
  const CString prefix = resLoadString(prefixId).Text();
  // Once the page is filled, the current selection is kept across the refill.
  if (m_bFilled) m_nComponent = combo->GetCurSel();
  combo->ResetContent();
  const int last = type == OptDisplacement ? kLastDisplacementComponent : kLastComponent;
  for (int position = 0; position <= last; ++position) {
    const int kind =
        type == OptDisplacement && position == kLastDisplacementComponent ? OptDisplacementMagnitude : type;
    const int flags = UIOptListIndexToComponents(position, kind);
    CaeString label;
    if (UIOptResponseLabel(kind, flags, coordSysKind, label))
      combo->AddString(label.Text());
    else
      combo->AddString(prefix + " " + label.Text());
  }
  // An index the combo lacks falls back to the last entry. For example, index 7 on the 4
  // displacement entries selects entry 3.
  if (combo->SetCurSel(m_nComponent) < 0) combo->SetCurSel(combo->GetCount() - 1);
  m_nComponent = combo->GetCurSel();
}

// The mode number is enabled only for frequency and load factor, and components only for local
// responses. The result-set lines are then enabled by analysis type.
void COptRespPP::OnSelectResponse() {
  if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_OPT_RESP_TYPE))) m_nResponse = list->GetCurSel();
  const int type = UIOptListIndexToResponseType(m_nResponse);
  const bool modal = type == OptFrequency || type == OptLoadFactor;
  for (int id : {IDC_OPT_RESP_MODE_LABEL, IDC_OPT_RESP_MODE})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(modal);
  for (int id : {IDC_OPT_RESP_COMPONENT_LABEL, IDC_OPT_RESP_COMPONENT})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(COptConPS::IsLocal(type));
  FillComponents(type, 0);
  OnResponseShown(type);
  if (!HasResultSets()) {
    if (m_pSheet) m_pSheet->UpdateGeometryPage();
    return;
  }

  // Each set by its own line, in model order: names that share a beginning are other sets.
  bool anyValid = false;
  const int wanted = ResultSetTypeFor(type);
  OptModel* model = Model();
  // Erased cases are skipped exactly as in FillResultSets, so line i stays matched with the i-th
  // live case.
  int line = 0;
  for (AnlResltCase* rc = model ? model->FirstAnlResultCase(0) : nullptr; rc && line < m_list.GetCount();
       rc = model->NextAnlResultCase()) {
    if (rc->IsMarkedAsErased()) continue;
    // A response that needs no sets (wanted is -1) makes every line invalid.
    const bool valid = wanted >= 0 && static_cast<int>(rc->Type()) == wanted;
    m_list.Enable(line, valid);
    // Invalid sets are always unticked. On the first fill, valid sets keep the constraint's own
    // ticks, and after that every valid set is ticked.
    if (m_bFilled || !valid) m_list.SetCheck(line, valid ? 1 : 0);
    anyValid = anyValid || valid;
    ++line;
  }
  unsigned hint = IDS_OPT_NO_RESULT_SET_NEEDED;
  // The hint says whether sets are not needed, whether more can be defined, or that none exist
  // yet.
  if (NeedsResultSets(type)) hint = anyValid ? IDS_OPT_DEFINE_MORE_RESULT_SETS : IDS_OPT_NO_RESULT_SETS_HINT;
  SetDlgItemText(IDC_OPT_RESP_HINT, resLoadString(hint).Text());
  m_list.EnableWindow(NeedsResultSets(type) && anyValid);
  if (CWnd* define = GetDlgItem(IDC_OPT_RESP_DEFINE)) define->EnableWindow(NeedsResultSets(type));
  if (m_pSheet) m_pSheet->UpdateGeometryPage();
}

BOOL COptRespPP::OnInitDialog() {
  // The list control exists only on templates with result sets. It is subclassed before
  // FillResultSets uses it.
  if (HasResultSets()) m_list.SubclassDlgItem(IDC_OPT_RESP_SETS, this);
  FillResultSets();
  if (m_pSheet) {
    m_nModeNumber = m_pSheet->m_nModeNumber;
    // The sheet's component flags become a combo index for the response type.
    m_nComponent = UIOptComponentsToListIndex(m_pSheet->m_nComponents, m_pSheet->m_nResponseType);
    m_nResponse = UIOptResponseTypeToListIndex(m_pSheet->m_nResponseType);
  }
  if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_OPT_RESP_TYPE))) {
    for (int i = 0; i < UIOptNumResponseTypes(kConstraintList); ++i)
      list->AddString(UIOptResponseTypeName(UIOptListIndexToResponseType(i)).Text());
    list->SetCurSel(m_nResponse);
  }
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_OPT_RESP_COMPONENT))) combo->SetCurSel(m_nComponent);
  // Runs only on the first initialisation. Park clears m_bFilled, so a resumed kept sheet runs it
  // again.
  if (!m_bFilled) {
    OnSelectResponse();
    m_bFilled = TRUE;
  }
  return CPropertyPage::OnInitDialog();
}

BOOL COptRespPP::OnSetActive() {
  if (m_pSheet) {
    m_pSheet->UpdateFromPage();
    m_pSheet->UpdateGeometryPage();
  }
  // Refills the components for the current response, with coordinate-system kind 0.
  FillComponents(UIOptListIndexToResponseType(m_nResponse), 0);
  return CPropertyPage::OnSetActive();
}

BOOL COptRespPP::OnKillActive() {
  // The base exchange validates the mode number and selections first.
  if (!CPropertyPage::OnKillActive()) return FALSE;
  if (m_pSheet) {
    COptConPS& s = *m_pSheet;
    s.m_nModeNumber = m_nModeNumber;
    int type = UIOptListIndexToResponseType(m_nResponse);
    // The fourth displacement entry turns the response into the displacement magnitude.
    if (type == OptDisplacement && m_nComponent == kLastDisplacementComponent) type = OptDisplacementMagnitude;
    s.m_nResponseType = type;
    s.m_nComponents = UIOptListIndexToComponents(m_nComponent, type);
    // Frequency and load factor are evaluated over all solids.
    if (type == OptFrequency || type == OptLoadFactor) s.m_nGeometryKind = COptConPS::kAllSolids;
    s.UpdateGeometryPage();
  }
  m_marks.clear();
  // When the response needs sets, at least one enabled line must be ticked. Otherwise the user is
  // asked, Yes opens Define, and the page stays either way. Without a sheet, OptMass is tested in
  // place of the response.
  if (HasResultSets() && NeedsResultSets(m_pSheet ? m_pSheet->m_nResponseType : OptMass)) {
    bool ticked = false;
    for (int i = 0; i < m_list.GetCount(); ++i) ticked = ticked || (m_list.IsEnabled(i) && m_list.GetCheck(i));
    if (!ticked) {
      const int answer = CadMessageBoxId(IDS_OPT_NO_RESULT_SET_TICKED, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL);
      if (CPropertySheet* owner = sheet()) owner->SetActivePage(this);
      if (answer == IDYES) OnDefine();
      return FALSE;
    }
    // Saves the ticks by line position for a kept sheet, where FillResultSets applies them.
    for (int i = 0; i < m_list.GetCount(); ++i) m_marks.push_back(m_list.GetCheck(i) ? 1 : 0);
  }
  return TRUE;
}

// The analysis type defaults to static and becomes modal for frequency or buckling for load
// factor.
void COptRespPP::OnDefine() {
  if (auto* list = static_cast<CListBox*>(GetDlgItem(IDC_OPT_RESP_TYPE))) m_nResponse = list->GetCurSel();
  const int type = UIOptListIndexToResponseType(m_nResponse);
  int analysis = AnlResltStatic;
  if (type == OptFrequency) analysis = AnlResltModal;
  if (type == OptLoadFactor) analysis = AnlResltBuckling;
  // The result set goes to the constraint's own model, whichever model is current.
  std::vector<int> ticks;
  // The ticks are saved, because FillResultSets rebuilds every line after the new set is added.
  // They are then restored through m_marks.
  for (int i = 0; i < m_list.GetCount(); ++i) ticks.push_back(m_list.GetCheck(i));
  UIOptNewResultSetIn(Model(), analysis);
  m_marks = ticks;
  FillResultSets();
  m_marks.clear();
  OnSelectResponse();
}

// ---- the sheet --------------------------------------------------------------------------------

COptConPS::COptConPS(UINT constraintTemplate, UINT captionId, CWnd* parent, UINT selectPage)
    : CGenericPS(captionId, parent, selectPage),
      m_dDefaultSize(CaeUnit::HostToNative(CaeUtLength, kDefaultHostSize)),
      m_conPage(constraintTemplate),
      m_symbolPage(IDD_SYMBOL_MATE_REL) {
  // Both caption forms add the three member pages in the same way.
  AddMemberPages();
}

COptConPS::COptConPS(UINT constraintTemplate, const char* caption, CWnd* parent, UINT selectPage)
    : CGenericPS(caption, parent, selectPage),
      m_dDefaultSize(CaeUnit::HostToNative(CaeUtLength, kDefaultHostSize)),
      m_conPage(constraintTemplate),
      m_symbolPage(IDD_SYMBOL_MATE_REL) {
  AddMemberPages();
}

COptConPS::COptConPS(CWnd* parent, UINT captionId, UINT symbolTemplate)
    : CGenericPS(captionId, parent, 0),
      m_dDefaultSize(CaeUnit::HostToNative(CaeUtLength, kDefaultHostSize)),
      m_conPage(IDD_OPT_CONSTRAINT),
      m_symbolPage(symbolTemplate) {
  // This form links the pages to the sheet but adds no page.
  m_conPage.m_pSheet = this;
  m_respPage.m_pSheet = this;
  m_symbolPage.m_bScaledAllowed = FALSE;
}

void COptConPS::AddMemberPages() {
  // The back pointers are set before the pages are added, because the page handlers use them.
  m_conPage.m_pSheet = this;
  m_respPage.m_pSheet = this;
  m_symbolPage.m_bScaledAllowed = FALSE;
  AddPage(&m_conPage);
  AddPage(&m_respPage);
  AddPage(&m_symbolPage);
}

COptConPS::~COptConPS() {
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
  // A new constraint belongs to the sheet. An edited constraint (m_bModify) stays with its model.
  if (!m_bModify) delete m_pConstraint;
}

bool COptConPS::IsConcept() const {
  const OptModel* model = m_pConstraint ? m_pConstraint->Owner() : nullptr;
  // The constraint counts as Concept when its owning model is of the Concept type; without a
  // constraint or owner it does not.
  return model && model->Type() == CaeOptConcept;
}

COptSelGeomPP& COptConPS::AddGeometryPage(UINT templateId) {
  // The sheet owns the geometry page through the unique pointer, and the page is added after the
  // pages already present.
  m_pGeometryPage = std::make_unique<COptSelGeomPP>(templateId);
  AddPage(m_pGeometryPage.get());
  return *m_pGeometryPage;
}

void COptConPS::UpdateFromPage() {
  if (m_pGeometryPage) m_nGeometryKind = m_pGeometryPage->m_nKind;
}

void COptConPS::UpdateGeometryPage() {
  // A concept control has no response: it always marks picked geometry.
  const bool local = IsConcept() || IsLocal(m_nResponseType);
  // Local responses and Concept controls enable the symbol page's colour and size.
  m_symbolPage.m_nEnableMask = local ? kSymbolAll : 0;
  if (!local) m_nGeometryKind = kAllSolids;
  if (!m_pGeometryPage) return;
  COptSelGeomPP& page = *m_pGeometryPage;
  CString leadIn;
  if (IsConcept()) {
    // For Concept, any kind other than face, edge or vertex becomes all solids.
    if (m_nGeometryKind < kFace || m_nGeometryKind > kVertex) m_nGeometryKind = kAllSolids;
    page.m_nEnableMask = kPickedKindButtons;
    leadIn = resLoadString(IDS_OPT_CONTROL_LEAD_IN).Text();
  } else {
    page.m_nEnableMask = local ? kShapeButtons : kAllSolidsButton;
    leadIn = resLoadString(IDS_OPT_CONSTRAINT_LEAD_IN).Text();
  }
  page.m_strPrompt = resLoadString(local ? IDS_GEOM_PROMPT : IDS_OPT_ALL_SOLIDS_ONLY).Text();
  // Non-local responses get an empty selection text. A Concept control still on all solids gets
  // the "required" text. Anything else gets the lead-in and the component name.
  if (!local)
    page.m_strSelection.Empty();
  else if (!IsConcept() || m_nGeometryKind != kAllSolids)
    page.m_strSelection = leadIn + UIOptComponentName(m_nGeometryKind).Text() + ".";
  else
    page.m_strSelection = resLoadString(IDS_GEOM_REQUIRED).Text();
  page.m_nKind = m_nGeometryKind;
  // All solids drops any picked geometry from the page.
  if (m_nGeometryKind == kAllSolids) page.m_pGeometry = nullptr;
}

// Prepares a kept sheet for resumption. The response page and the symbol page are re-initialised
// when shown again, and the tab image list is dropped.
void COptConPS::Park() {
  m_respPage.m_bFilled = FALSE;
  m_symbolPage.m_bShown = FALSE;
  DeleteTabImageList();
}

BOOL COptConPS::OnInitDialog() {
  CGenericPS::OnInitDialog();
  if (CWnd* add = GetDlgItem(ID_APPLY_NOW)) {
    add->SetWindowText(resLoadString(IDS_ATT_ADD_BUTTON).Text());
    // The Apply button becomes "&Add" and is enabled only for new items.
    add->EnableWindow(!m_bModify);
  }
  return TRUE;
}
