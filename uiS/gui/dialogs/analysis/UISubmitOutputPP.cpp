/*
 * Builds the solver-option pages around one table of output requests: each entry ties a check box
 * to a BOOL member and a request bit, and says by analysis type whether the request is offered and
 * ticked by default. SetAnalysisType sets the defaults from the table, OnInitDialog clears and
 * disables requests the type does not offer, and RequestWord folds the ticked members into the
 * sheet's bit word. Two click handlers take back ticks as they are made, and OnKillActive refuses
 * an unusable request set. The Adaptivity and Temperature pages reuse the same limits and enabling
 * helper on their own.
 */
#include "gui/dialogs/analysis/UISubmitOutputPP.h"

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlModel.h"
#include "gui/dialogs/analysis/UISubmitAnalysis.h"
#include "mfc/controls.h"
#include "mfc/ddx.h"

namespace {

constexpr int kMaxIterations = 10;
constexpr double kMaxTargetError = 10000.0;
// Typed target errors are accepted up to kMaxTargetError, but the spin arrows only step from 1 to
// this value.
constexpr int kTargetErrorSpinTop = 25;
constexpr double kMaxMateTolerance = 10000.0;
// The temperature convergence is a percentage of the temperature change.
constexpr double kMaxTempConvergence = 100.0;

// One output request: its check box, its member and, by type (stress, vibration, buckling,
// heat transfer), whether it is offered and whether it starts checked.
struct Request {
  int control;
  // A pointer to member lets the one table drive defaults, data exchange, enabling and the request
  // word.
  BOOL CSubmitOutputPP::*member;
  unsigned bit;
  // Both arrays are indexed by analysis type 0 to 3, which KnownType guards.
  bool offered[4];
  bool byDefault[4];
};

// Stress (type 0) starts with displacements, reaction forces and stress ticked; heat transfer
// (type 3) starts with flux, reaction forces and temperature.
const Request kRequests[] = {
    {IDC_OUT_DISPLACEMENTS, &CSubmitOutputPP::m_bDisplacements, kUIOutDisplacements, {1, 1, 1, 0}, {1, 1, 1, 0}},
    {IDC_OUT_ELEMENT_FORCES, &CSubmitOutputPP::m_bElementForces, kUIOutElementForces, {1, 1, 1, 0}, {0, 0, 0, 0}},
    {IDC_OUT_FLUX, &CSubmitOutputPP::m_bFlux, kUIOutFlux, {0, 0, 0, 1}, {0, 0, 0, 1}},
    // Applied loads are shown for stress and buckling, never by default; heat transfer refuses them.
    {IDC_OUT_APPLIED_LOADS, &CSubmitOutputPP::m_bAppliedLoads, kUIOutAppliedLoads, {1, 0, 1, 1}, {0, 0, 0, 0}},
    {IDC_OUT_REACTION_FORCES, &CSubmitOutputPP::m_bReactionForces, kUIOutReactionForces, {1, 1, 1, 1}, {1, 0, 0, 1}},
    {IDC_OUT_STRAIN, &CSubmitOutputPP::m_bStrain, kUIOutStrain, {1, 1, 1, 0}, {0, 0, 0, 0}},
    {IDC_OUT_STRAIN_ENERGY, &CSubmitOutputPP::m_bStrainEnergy, kUIOutStrainEnergy, {1, 0, 0, 0}, {0, 0, 0, 0}},
    {IDC_OUT_STRESS, &CSubmitOutputPP::m_bStress, kUIOutStress, {1, 1, 1, 0}, {1, 1, 1, 0}},
    {IDC_OUT_TEMPERATURE, &CSubmitOutputPP::m_bTemperature, kUIOutTemperature, {0, 0, 0, 1}, {0, 0, 0, 1}},
};

bool KnownType(int type) { return type >= 0 && type <= 3; }

void Enable(CWnd& page, int id, bool on) {
  if (CWnd* control = page.GetDlgItem(id)) control->EnableWindow(on);
}

void SetSpin(CWnd& page, int id, int low, int high) {
  if (auto* spin = static_cast<CSpinButtonCtrl*>(page.GetDlgItem(id))) spin->SetRange32(low, high);
}

void EnableAdaptivityFields(CWnd& page, bool on) {
  for (int id : {IDC_ADAPT_ITERATIONS, IDC_ADAPT_ITERATIONS_SPIN, IDC_ADAPT_ITERATIONS_LABEL, IDC_ADAPT_TARGET,
                 IDC_ADAPT_TARGET_SPIN, IDC_ADAPT_TARGET_LABEL, IDC_ADAPT_TARGET_PERCENT})
    Enable(page, id, on);
}

std::string ShortUnitName(int unit) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  // Empty when no unit table is current.
  return table ? table->IdToShortString(unit).c_str() : std::string();
}

}  // namespace

// ---- CSubmitOutputPP ----

BEGIN_MESSAGE_MAP(CSubmitOutputPP, CUIPage)
ON_BN_CLICKED(IDC_ADAPT_USE, OnUseAdaptivity)
ON_BN_CLICKED(IDC_OUT_APPLIED_LOADS, OnAppliedLoads)
ON_BN_CLICKED(IDC_OUT_ELEMENT_FORCES, OnElementForces)
END_MESSAGE_MAP()

CSubmitOutputPP::CSubmitOutputPP() : CUIPage(IDD_SUBMIT_OUTPUT, kTemplateHelpBase + IDD_SUBMIT_OUTPUT) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CSubmitOutputPP::SetAnalysisType(int type) {
  m_nAnalysisType = type;
  // An unknown type stores only the type: the members keep their values, and OnInitDialog later
  // leaves every request enabled.
  if (!KnownType(type)) return;
  for (const Request& r : kRequests) this->*r.member = r.byDefault[type] ? TRUE : FALSE;
}

unsigned CSubmitOutputPP::RequestWord() const {
  unsigned word = 0;
  for (const Request& r : kRequests)
    if (this->*r.member) word |= r.bit;
  return word;
}

void CSubmitOutputPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  for (const Request& r : kRequests) DDX_Check(dx, r.control, this->*r.member);
  DDX_Check(dx, IDC_ADAPT_USE, m_bUseHAdaptivity);
  DDX_Text(dx, IDC_ADAPT_ITERATIONS, m_nMaxIterations);
  DDV_MinMaxInt(dx, m_nMaxIterations, 1, kMaxIterations);
  DDX_Text(dx, IDC_ADAPT_TARGET, m_dTargetError);
  DDV_MinMaxDouble(dx, m_dTargetError, 1.0, kMaxTargetError);
  DDX_Text(dx, IDC_OUT_MATE_TOLERANCE, m_dMateTolerance);
  DDV_MinMaxDouble(dx, m_dMateTolerance, 0.0, kMaxMateTolerance);
  DDX_Text(dx, IDC_OUT_TEMP_CONVERGENCE, m_dTempConvergence);
  DDV_MinMaxDouble(dx, m_dTempConvergence, 0.0, kMaxTempConvergence);
}

BOOL CSubmitOutputPP::OnInitDialog() {
  if (KnownType(m_nAnalysisType))
    for (const Request& r : kRequests) {
      // Cleared before the base OnInitDialog, so its data exchange shows an unoffered request
      // unticked as well as disabled.
      if (!r.offered[m_nAnalysisType]) this->*r.member = FALSE;
      Enable(*this, r.control, r.offered[m_nAnalysisType]);
    }
  SetSpin(*this, IDC_ADAPT_ITERATIONS_SPIN, 1, kMaxIterations);
  SetSpin(*this, IDC_ADAPT_TARGET_SPIN, 1, kTargetErrorSpinTop);
  CPropertyPage::OnInitDialog();
  // Runs after the exchange, so the fields follow m_bUseHAdaptivity as it now shows in the check
  // box.
  EnableAdaptivity();
  // Temperature convergence is shown only for heat transfer.
  if (m_nAnalysisType != 3)
    for (int id : {IDC_OUT_TEMP_GROUP, IDC_OUT_TEMP_CONVERGENCE, IDC_OUT_TEMP_PERCENT})
      if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  if (CWnd* unit = GetDlgItem(IDC_OUT_MATE_UNIT))
    unit->SetWindowText(ShortUnitName(CaeUnitSystem::GetHostUnit(CaeUtLength)).c_str());
  return TRUE;
}

void CSubmitOutputPP::EnableAdaptivity() {
  // Reads the check box rather than the member, so a click takes effect before any data exchange.
  auto* check = static_cast<CButton*>(GetDlgItem(IDC_ADAPT_USE));
  EnableAdaptivityFields(*this, check && check->GetCheck() == BST_CHECKED);
}

void CSubmitOutputPP::OnUseAdaptivity() { EnableAdaptivity(); }

// A request that cannot be given is refused as it is ticked, so that the person is not told only
// after the submission: the tick is taken back with `reason`.
void CSubmitOutputPP::Refuse(int control, BOOL& member, UINT reason) {
  // The member is cleared even when the box was not ticked; the message appears only when a tick
  // is taken back.
  member = FALSE;
  auto* box = static_cast<CButton*>(GetDlgItem(control));
  if (!box || box->GetCheck() != BST_CHECKED) return;
  box->SetCheck(BST_UNCHECKED);
  CadMessageBoxId(reason, MB_OK | MB_ICONEXCLAMATION);
}

// The solver gives no forces by element for solid elements.
void CSubmitOutputPP::OnElementForces() { Refuse(IDC_OUT_ELEMENT_FORCES, m_bElementForces, IDS_OUTPUT_UNAVAILABLE); }

// The applied loads are the nodal loads of the deck; a heat transfer deck gives its fluxes and
// convection on element faces, which have no values by node.
void CSubmitOutputPP::OnAppliedLoads() {
  if (m_nAnalysisType == 3) Refuse(IDC_OUT_APPLIED_LOADS, m_bAppliedLoads, IDS_HEAT_APPLIED_LOADS_UNAVAILABLE);
}

BOOL CSubmitOutputPP::OnKillActive() {
  // The exchange runs first so RequestWord reads the current ticks. An empty word, or element
  // forces alone outside heat transfer, keeps the page.
  if (!UpdateData(TRUE)) return FALSE;
  const unsigned word = RequestWord();
  if (word == 0 || (word == kUIOutElementForces && m_nAnalysisType != 3)) {
    CadMessageBoxId(IDS_OUTPUT_INVALID, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return CPropertyPage::OnKillActive();
}

// ---- CSubmitAdaptivityPP ----

BEGIN_MESSAGE_MAP(CSubmitAdaptivityPP, CUIPage)
ON_BN_CLICKED(IDC_ADAPT_USE, OnUseAdaptivity)
END_MESSAGE_MAP()

CSubmitAdaptivityPP::CSubmitAdaptivityPP() : CUIPage(IDD_SUBMIT_ADAPTIVITY, kTemplateHelpBase + IDD_SUBMIT_ADAPTIVITY) {
  m_psp.dwFlags |= PSP_HASHELP;
}

CSubmitAdaptivityPP::CSubmitAdaptivityPP(AnlModel* model) : CSubmitAdaptivityPP() {
  // Without a model the member defaults stay: adaptivity off, 10 iterations, target error 10.
  if (!model) return;
  // Any setting other than CaeOn reads as off.
  m_bUseHAdaptivity = model->GetHAdaptivity() == CaeOn ? TRUE : FALSE;
  m_nMaxIterations = model->GetAdaptIterations();
  m_dTargetError = model->GetAdaptTargetError();
}

void CSubmitAdaptivityPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Check(dx, IDC_ADAPT_USE, m_bUseHAdaptivity);
  DDX_Text(dx, IDC_ADAPT_ITERATIONS, m_nMaxIterations);
  DDV_MinMaxInt(dx, m_nMaxIterations, 1, kMaxIterations);
  DDX_Text(dx, IDC_ADAPT_TARGET, m_dTargetError);
  DDV_MinMaxDouble(dx, m_dTargetError, 1.0, kMaxTargetError);
}

BOOL CSubmitAdaptivityPP::OnInitDialog() {
  // Unlike the Options page, the base OnInitDialog runs here before the spins are ranged and the
  // fields enabled.
  CPropertyPage::OnInitDialog();
  SetSpin(*this, IDC_ADAPT_ITERATIONS_SPIN, 1, kMaxIterations);
  SetSpin(*this, IDC_ADAPT_TARGET_SPIN, 1, kTargetErrorSpinTop);
  EnableAdaptivity();
  return TRUE;
}

void CSubmitAdaptivityPP::EnableAdaptivity() {
  auto* check = static_cast<CButton*>(GetDlgItem(IDC_ADAPT_USE));
  EnableAdaptivityFields(*this, check && check->GetCheck() == BST_CHECKED);
}

void CSubmitAdaptivityPP::OnUseAdaptivity() { EnableAdaptivity(); }

// ---- CSubmitTemperaturePP ----

CSubmitTemperaturePP::CSubmitTemperaturePP()
    : CUIPage(IDD_SUBMIT_TEMPERATURE, kTemplateHelpBase + IDD_SUBMIT_TEMPERATURE) {
  m_psp.dwFlags |= PSP_HASHELP;
}

void CSubmitTemperaturePP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, IDC_OUT_TEMP_CONVERGENCE, m_dTempConvergence);
  DDV_MinMaxDouble(dx, m_dTempConvergence, 0.0, kMaxTempConvergence);
}
