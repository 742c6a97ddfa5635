/*
 * Formats the values of an optimisation result case at one design cycle, and runs the two dialogs
 * that show them. The free functions turn a cycle's objective, maximum-constraint fraction, design
 * variables and Concept volume into text. COptCompletedDlg sets up its Keep/Discard/Update radios
 * from the run's exit code and cycle count in OnInitDialog, and OnOK replaces any action whose
 * radio is not enabled with Keep. CUpdateModelDlg lists the initial design and each cycle, shows
 * the values of the selected one and hands back its index. Callers set m_pResultCase, and for the
 * completed dialog m_nChoice, before running a dialog; without a result case nothing is filled in.
 */
#include "gui/dialogs/optimization/UIOptCompletedDlg.h"

#include "amg/CaeUnit.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlModel.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptSubmit.h"
#include "res/ResourceIds.h"

namespace {

// Digits for objective, constraint and percentage values; design variables use kVariableDigits.
constexpr int kValueDigits = 2;
constexpr int kVariableDigits = 3;
constexpr double kPerCent = 100.0;
// Exit codes of a run: 0 not ended, 1-3 usable, 4 usable (update and discard), 5-6 not usable.
constexpr int kLastUsableExit = 4;
// Exit code 4 is both the last usable code and the code that presets Update and Discard.
constexpr int kUpdateAndDiscardExit = 4;
constexpr int kLastDefinedExit = 6;

// Returns a leading space, the formatted number, one space and the unit name.
CString ValueText(double value, int digits, const CaeString& unit) {
  CString number, text;
  CadFormatValue(number, value, digits);
  text.Format(" %s %s", static_cast<const char*>(number), unit.Text());
  return text;
}

// A control that is missing from the template is ignored, so both dialog templates can share these
// helpers.
void Enable(CWnd& dialog, int id, bool on) {
  if (CWnd* control = dialog.GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
}

// Replaces the list's contents with one line per result variable. A template without the list is
// left alone.
void FillVariables(CWnd& dialog, const OptResultCase& resultCase, int cycle) {
  auto* list = static_cast<CListBox*>(dialog.GetDlgItem(IDC_OPT_DONE_VARIABLES));
  if (!list) return;
  list->ResetContent();
  for (int i = 0; i < resultCase.NumResultVariable(); ++i) list->AddString(UIOptVariableLine(resultCase, i, cycle));
}

void ShowCycleValues(CWnd& dialog, const OptResultCase& resultCase, int cycle) {
  dialog.SetDlgItemText(IDC_OPT_DONE_OBJECTIVE, UIOptObjectiveText(resultCase, cycle));
  dialog.SetDlgItemText(IDC_OPT_DONE_MAX_CONSTRAINT, UIOptMaxConstraintText(resultCase, cycle));
  FillVariables(dialog, resultCase, cycle);
}

// The unit name is empty when no unit string table is current.
CaeString HostUnitName(int unitType) {
  CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  return table ? table->HostShortText(unitType) : CaeString();
}

}  // namespace

// Matches a constraint record by name only, and returns the first record that has the Concept
// volume name.
const OptResultData* UIOptConceptVolumeRecord(const OptResultCase& resultCase) {
  for (int i = 0; i < resultCase.NumResultConstraint(); ++i)
    if (const OptResultData* record = resultCase.ResultConstraint(i); record->Name() == kOptConceptVolumeName)
      return record;
  return nullptr;
}

bool UIOptConceptVolumeTexts(OptResultCase& resultCase, int cycle, CString& volume, CString& percent) {
  const OptResultData* record = UIOptConceptVolumeRecord(resultCase);
  if (!record) return false;
  // Once a volume record exists, both texts are cleared. Every later early return therefore leaves
  // them empty rather than untouched.
  volume = CString();
  percent = CString();
  AnlModel* model = resultCase.ResultAnlModel();
  if (!model) return true;
  // The record holds a fraction. For example, 0.4 at this cycle times a meshed volume of 500 gives
  // 200.
  const double kept = record->Value(cycle) * UIOptMeshedVolume(*model);
  volume = ValueText(kept, kOptVolumeDigits, HostUnitName(CaeUtVolume));
  // The share of the part's volume, not of the meshed one: a target in per cent is of the part's
  // volume, and a mesh's faceted holes and fillets differ from it by tenths of a per cent.
  CadInterface* cad = CadInterface::GetCurrent();
  const double part = cad ? cad->GetPartMassProps() : 0.0;
  // This also rejects NaN, zero and negative part volumes, which leaves the percent text empty.
  if (!(part > 0.0)) return true;
  CString number;
  // For example, a kept volume of 200 and a part volume of 400 give 50 %.
  CadFormatValue(number, kPerCent * kept / part, kValueDigits);
  percent.Format(" %s %%", static_cast<const char*>(number));
  return true;
}

CString UIOptObjectiveText(const OptResultCase& resultCase, int cycle) {
  const OptResultData* record = resultCase.Objective();
  // The text is empty when the case has no objective record.
  return record ? ValueText(record->Value(cycle), kValueDigits, record->unitText) : CString();
}

// The record holds the largest constraint's value over its bound as a fraction (negative while
// every constraint holds): shown in per cent, whatever the constraints' own units are.
CString UIOptMaxConstraintText(const OptResultCase& resultCase, int cycle) {
  const OptResultData* record = resultCase.MaxConstraintRecord();
  // For example, a record value of -0.05 is shown as -5 %.
  return record ? ValueText(kPerCent * record->Value(cycle), kValueDigits, CaeString("%")) : CString();
}

CString UIOptVariableLine(const OptResultCase& resultCase, int variable, int cycle) {
  const OptResultData* record = resultCase.ResultVariable(variable);
  if (!record) return CString();
  CString number, line;
  CadFormatValue(number, record->Value(cycle), kVariableDigits);
  // The line holds the variable's name, two spaces, then the value and its unit.
  line.Format("%s  %s %s", record->Name().Text(), static_cast<const char*>(number), record->unitText.Text());
  return line;
}

// ---- the completed dialog ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptCompletedDlg, CDialog)
ON_BN_CLICKED(IDHELP, OnHelp)
END_MESSAGE_MAP()

COptCompletedDlg::COptCompletedDlg(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_nTemplate(templateId) {}

void COptCompletedDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // The index of the checked radio, in the group that starts at Keep, is the action. The order of
  // the radios in the group must match the Action enum and the table in Offers.
  DDX_Radio(dx, IDC_OPT_DONE_KEEP, m_nAction);
}

// Usable exit codes are 1 through 4. Update is enabled only on the shape template, and only when
// the user has a choice. Discard is enabled whenever a choice exists, even for usable runs.
bool COptCompletedDlg::PresetByExitCode(int exitCode) {
  const bool usable = exitCode >= 1 && exitCode <= kLastUsableExit;
  const bool shape = m_nTemplate == IDD_OPT_COMPLETED;
  Enable(*this, IDC_OPT_DONE_UPDATE, shape && usable && m_nChoice);
  // Concept offers no update: its dialog keeps the results unless the user picks Discard.
  if (m_nChoice && exitCode == kUpdateAndDiscardExit && shape) m_nAction = kUpdateAndDiscard;
  // Exit codes 5 and 6 preset Discard. Code 0 and codes above 6 keep the Keep preset from
  // OnInitDialog.
  if (m_nChoice && exitCode > kLastUsableExit && exitCode <= kLastDefinedExit) m_nAction = kDiscard;
  Enable(*this, IDC_OPT_DONE_KEEP, usable && m_nChoice);
  Enable(*this, IDC_OPT_DONE_DISCARD, m_nChoice != 0);
  return usable;
}

// When the run is not usable, the value fields are still filled but are disabled.
void COptCompletedDlg::ShowShapeValues(int cycle, bool usable) {
  ShowCycleValues(*this, *m_pResultCase, cycle);
  for (int id : {IDC_OPT_DONE_OBJECTIVE, IDC_OPT_DONE_MAX_CONSTRAINT, IDC_OPT_DONE_VARIABLES})
    Enable(*this, id, usable);
}

// A Concept run records its volume as a fraction of the design elements' volume: the final
// volume is that share of the result model's meshed volume, in the host's volume unit, and its
// percentage is of the part's volume.
void COptCompletedDlg::ShowConceptValues(int cycle) {
  CString volume, percent;
  // Without a volume record, both fields keep their template text.
  if (!UIOptConceptVolumeTexts(*m_pResultCase, cycle, volume, percent)) return;
  // Without a result model the volume field keeps its text, while the percent field is always set,
  // possibly to empty.
  if (!volume.IsEmpty()) SetDlgItemText(IDC_OPT_DONE_VOLUME, volume);
  SetDlgItemText(IDC_OPT_DONE_PERCENT, percent);
}

// Runs after PresetByExitCode and can override its presets. For example, 5 cycles with exit 1
// gives the exit message plus the cycles text and "5."; exit 0 or 3 shows the message alone. With
// no cycles, a sensitivity-only run shows its own text and disables Update. Otherwise the no-data
// text is shown, Keep and Update are disabled, and a Keep or update preset becomes Discard.
void COptCompletedDlg::ShowMessage(int cycles, int exitCode) {
  const CaeString& exitMessage = m_pResultCase->ExitMessage();
  CString text;
  if (cycles > 0 && exitCode != 0 && exitCode != 3) {
    text.Format("%s %s %d.", exitMessage.Text(), resLoadString(IDS_OPT_NUMBER_OF_CYCLES).Text(), cycles);
  } else if (cycles > 0) {
    text = exitMessage.Text();
  } else if (m_pResultCase->HasSensitivity()) {
    text = resLoadString(IDS_OPT_ONLY_SENSITIVITY).Text();
    Enable(*this, IDC_OPT_DONE_UPDATE, false);
  } else {
    text.Format("%s %s", exitMessage.Text(), resLoadString(IDS_OPT_NO_RESULT_DATA).Text());
    if (exitCode == kUpdateAndDiscardExit || m_nAction == kKeep) m_nAction = kDiscard;
    Enable(*this, IDC_OPT_DONE_KEEP, false);
    Enable(*this, IDC_OPT_DONE_UPDATE, false);
  }
  SetDlgItemText(IDC_OPT_DONE_MESSAGE, text);
}

BOOL COptCompletedDlg::OnInitDialog() {
  // Without a choice, OK becomes the Close button.
  if (!m_nChoice)
    if (CWnd* ok = GetDlgItem(IDOK)) ok->SetWindowText(resLoadString(IDS_RESULTS_CLOSE).Text());
  if (!m_pResultCase) return CDialog::OnInitDialog();
  // The action is reset to Keep before the presets, so a value left from an earlier run does not
  // carry over.
  m_nAction = kKeep;
  const int exitCode = m_pResultCase->ExitCode();
  const bool usable = PresetByExitCode(exitCode);
  const int cycles = m_pResultCase->NumCycles();
  // The last cycle's values are shown: objective, constraint and variables on the shape template,
  // the volume on any other.
  if (m_nTemplate == IDD_OPT_COMPLETED)
    ShowShapeValues(cycles, usable);
  else
    ShowConceptValues(cycles);
  CString name;
  name.Format(" %s", m_pResultCase->Name().Text());
  SetDlgItemText(IDC_OPT_DONE_NAME, name);
  ShowMessage(cycles, exitCode);
  // The base OnInitDialog runs the data exchange, which checks the preset action's radio. It must
  // therefore come after the presets.
  return CDialog::OnInitDialog();
}

// An action whose radio this dialog does not offer (absent, disabled, none checked) is Keep.
bool COptCompletedDlg::Offers(int action) {
  // Indexed by action value, in the same order as the Action enum.
  static const int radios[] = {IDC_OPT_DONE_KEEP, IDC_OPT_DONE_DISCARD, IDC_OPT_DONE_UPDATE};
  // Out-of-range actions are refused before the table is indexed.
  if (action < kKeep || action > kUpdateAndDiscard) return false;
  CWnd* radio = GetDlgItem(radios[action]);
  return radio && radio->IsWindowEnabled();
}

void COptCompletedDlg::OnOK() {
  // If the exchange fails, the dialog stays open.
  if (!UpdateData(TRUE)) return;
  if (!Offers(m_nAction)) m_nAction = kKeep;
  EndDialog(IDOK);
}

// The help context is the template id offset by the help base.
void COptCompletedDlg::OnHelp() { UIShowHelp(kTemplateHelpBase + m_nTemplate, HELP_CONTEXT); }

// ---- Update Model --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUpdateModelDlg, CDialog)
ON_LBN_SELCHANGE(IDC_OPT_UPDATE_CYCLES, OnSelectCycle)
ON_BN_CLICKED(IDHELP, OnHelp)
END_MESSAGE_MAP()

CUpdateModelDlg::CUpdateModelDlg(CWnd* parent) : CDialog(IDD_OPT_UPDATE_MODEL, parent) {}

void CUpdateModelDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, IDC_OPT_UPDATE_MESH, m_nUpdateMesh);
}

BOOL CUpdateModelDlg::OnInitDialog() {
  if (!m_pResultCase) return CDialog::OnInitDialog();
  auto* cycles = static_cast<CListBox*>(GetDlgItem(IDC_OPT_UPDATE_CYCLES));
  const int n = m_pResultCase->NumCycles();
  cycles->AddString(resLoadString(IDS_OPT_INITIAL_DESIGN).Text());
  for (int i = 1; i <= n; ++i) {
    CString line;
    line.Format("%s %d", resLoadString(IDS_OPT_DESIGN_CYCLE).Text(), i);
    cycles->AddString(line);
  }
  cycles->SetCurSel(n);
  // Shows the values of the preselected last cycle before the dialog appears.
  OnSelectCycle();
  const bool withModel = m_pResultCase->ResultAnlModel() != nullptr;
  // Without a result model, mesh updating is cleared and disabled. This happens before the base
  // OnInitDialog pushes the check box state.
  if (!withModel) m_nUpdateMesh = 0;
  Enable(*this, IDC_OPT_UPDATE_MESH, withModel);
  return CDialog::OnInitDialog();
}

void CUpdateModelDlg::OnSelectCycle() {
  const auto* cycles = static_cast<CListBox*>(GetDlgItem(IDC_OPT_UPDATE_CYCLES));
  m_nCycle = cycles ? cycles->GetCurSel() : -1;
  // No selection (-1) or no result case disables the value fields, and nothing is shown.
  const bool chosen = m_nCycle >= 0 && m_pResultCase;
  for (int id : {IDC_OPT_DONE_OBJECTIVE, IDC_OPT_DONE_MAX_CONSTRAINT, IDC_OPT_DONE_VARIABLES})
    Enable(*this, id, chosen);
  if (chosen) ShowCycleValues(*this, *m_pResultCase, m_nCycle);
}

void CUpdateModelDlg::OnOK() {
  const auto* cycles = static_cast<CListBox*>(GetDlgItem(IDC_OPT_UPDATE_CYCLES));
  // The selection is read again at OK, so m_nCycle holds the final choice even without a
  // selection-change notification.
  m_nCycle = cycles ? cycles->GetCurSel() : -1;
  CDialog::OnOK();
}

void CUpdateModelDlg::OnHelp() { UIShowHelp(kTemplateHelpBase + IDD_OPT_UPDATE_MODEL, HELP_CONTEXT); }
