/*
 * Runs the "Current Model" dialog for the model, the load set and the restraint set. The three
 * groups share one table of control ids, member pointers and service functions, so exchange,
 * filling, showing and name taking loop over or index that table. The file-scope closed flags
 * outlive each run: OnOK sets them and FillGroup reads them to decide whether a group preselects
 * its first entry. OnInitDialog fills the groups, exchanges, then collapses or fills the unit row.
 * OnOK takes and checks every name, ends the dialog and only then opens, creates or closes each
 * object and applies a first-time unit.
 */
#include "gui/dialogs/model/UIModDlg.h"

#include <array>
#include <memory>
#include <vector>

#include "amg/CaeMsgCall.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttLbcCase.h"
#include "gui/dialogs/model/UIModelLists.h"
#include "gui/dialogs/model/UIModelTypes.h"
#include "gui/dialogs/units/UIDrawingUnitDlg.h"

namespace {

// Set by OnOK, read by FillGroup and the static accessors, cleared only by ResetClosedFlags.
bool modelClosed = false;
bool loadSetClosed = false;
bool restraintSetClosed = false;

// The unit row lists every id from meter through foot, so these ids are taken as one contiguous
// range.
constexpr int kFirstLengthUnit = CaeMeter;
constexpr int kLastLengthUnit = CaeFoot;

CaeString LongUnitName(int unit) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  return table ? table->IdToLongString(unit) : CaeString();
}

// kNoType when there is no CAD, the name is empty or no model bears it; else the type ModelExists
// wrote.
int ModelTypeByName(const CString& name) {
  CadInterface* cad = CadInterface::GetCurrent();
  AnlType type = AnlStress;
  if (!cad || name.IsEmpty() || !cad->ModelExists(CaeString(static_cast<const char*>(name)), &type))
    return CModelDlg::kNoType;
  return type;
}

}  // namespace

// One of the three object groups: its controls, members, flag and services.
struct CModelDlg::Group {
  // Ids of the list, the edit and the Open and New radios; openId starts the radio pair exchanged
  // into choice.
  int listId, editId, openId, newId;
  // Member pointers used with this->*, so one loop serves all three groups.
  CString CModelDlg::*name;
  CString CModelDlg::*newName;
  int CModelDlg::*choice;
  // Points at the group's file-scope closed flag.
  bool* closed;
  std::vector<CString> (*liveNames)();
  CString (*uniqueName)();
  CString (*currentName)();
  // Message ids handed to CadNameRefusal for an empty and for an overlong name.
  UINT requiredMessage;
  UINT tooLongMessage;
};

// The order is fixed and indexed by number elsewhere: 0 model, 1 load set, 2 restraint set.
const CModelDlg::Group CModelDlg::kGroups[3] = {
    {IDC_MODEL_LIST, IDC_MODEL_NAME, IDC_MODEL_OPEN, IDC_MODEL_NEW, &CModelDlg::modelName_, &CModelDlg::newModelName_,
     &CModelDlg::modelChoice_, &modelClosed, &UILiveModelNames, &CadUniqueModelName, &CadCurrentModelName,
     IDS_MODEL_NAME_REQUIRED, IDS_MODEL_NAME_TOO_LONG},
    {IDC_LOAD_SET_LIST, IDC_LOAD_SET_NAME, IDC_LOAD_SET_OPEN, IDC_LOAD_SET_NEW, &CModelDlg::loadSetName_,
     &CModelDlg::newLoadSetName_, &CModelDlg::loadSetChoice_, &loadSetClosed, &UILiveLoadSetNames,
     &CadUniqueLoadCaseName, &CadCurrentLoadCaseName, IDS_LOAD_SET_NAME_REQUIRED, IDS_LOAD_SET_NAME_TOO_LONG},
    {IDC_RESTRAINT_SET_LIST, IDC_RESTRAINT_SET_NAME, IDC_RESTRAINT_SET_OPEN, IDC_RESTRAINT_SET_NEW,
     &CModelDlg::restraintSetName_, &CModelDlg::newRestraintSetName_, &CModelDlg::restraintSetChoice_,
     &restraintSetClosed, &UILiveRestraintSetNames, &CadUniqueRestraintCaseName, &CadCurrentRestraintCaseName,
     IDS_RESTRAINT_SET_NAME_REQUIRED, IDS_RESTRAINT_SET_NAME_TOO_LONG},
};

int UICmdModel() {
  CadInterface* cad = CadInterface::GetCurrent();
  // The dialog runs only when the CAD lets command 1 start; the command answers 0 whatever the
  // dialog returns.
  if (!cad || !cad->CanStartCommand(1)) return 0;
  CModelDlg dialog;
  dialog.DoModal();
  return 0;
}

bool CModelDlg::ModelClosed() { return modelClosed; }
bool CModelDlg::LoadSetClosed() { return loadSetClosed; }
bool CModelDlg::RestraintSetClosed() { return restraintSetClosed; }
void CModelDlg::ResetClosedFlags() { modelClosed = loadSetClosed = restraintSetClosed = false; }

BEGIN_MESSAGE_MAP(CModelDlg, CDialog)
ON_CBN_SELCHANGE(IDC_MODEL_LIST, OnModelSelChange)
ON_BN_CLICKED(IDC_TYPE_STRESS, OnTypeChanged)
ON_BN_CLICKED(IDC_TYPE_VIBRATION, OnTypeChanged)
ON_BN_CLICKED(IDC_TYPE_BUCKLING, OnTypeChanged)
ON_BN_CLICKED(IDC_TYPE_HEAT, OnTypeChanged)
ON_BN_CLICKED(IDC_MODEL_OPEN, OnChoiceChanged)
ON_BN_CLICKED(IDC_MODEL_NEW, OnChoiceChanged)
ON_BN_CLICKED(IDC_LOAD_SET_OPEN, OnChoiceChanged)
ON_BN_CLICKED(IDC_LOAD_SET_NEW, OnChoiceChanged)
ON_BN_CLICKED(IDC_RESTRAINT_SET_OPEN, OnChoiceChanged)
ON_BN_CLICKED(IDC_RESTRAINT_SET_NEW, OnChoiceChanged)
ON_CBN_SELCHANGE(IDC_MODEL_UNIT, OnUnitSelChange)
ON_BN_CLICKED(IDC_MODEL_HELP, OnHelp)
END_MESSAGE_MAP()

CModelDlg::CModelDlg(CWnd* parent) : CDialog(kTemplateId, parent) {}

void CModelDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // The type radios start at IDC_TYPE_STRESS, so type_ is the group index that Type numbers.
  DDX_Radio(dx, IDC_TYPE_STRESS, type_);
  for (const Group& group : kGroups) {
    DDX_CBString(dx, group.listId, this->*group.name);
    DDX_Text(dx, group.editId, this->*group.newName);
    DDX_Radio(dx, group.openId, this->*group.choice);
  }
}

BOOL CModelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  AnlControl* control = CadCurrentAnlControl();
  // The current model's type is preselected and must be one of the four Type values.
  if (AnlModel* current = control ? control->CurrentAnlModel() : nullptr) {
    type_ = static_cast<int>(current->Type());
    CAE_CHECK(UIIsModelType(type_));
  }
  // Without live models the type falls back to stress, even over a current model's type.
  if (UILiveModelNames().empty()) type_ = kStress;

  FillModels();
  FillLoadSets();
  FillRestraintSets();
  // Pushes names, choices and type_ into the controls; ShowChoices and the load-set enabling read
  // those values afterwards.
  UpdateData(FALSE);
  ShowChoices();
  EnableLoadSetGroup(type_ != kVibration);
  PrepareUnitRow();
  return TRUE;
}

bool CModelDlg::FillGroup(const Group& group) {
  auto* list = static_cast<CComboBox*>(GetDlgItem(group.listId));
  if (!list) return false;
  list->ResetContent();
  const std::vector<CString> names = group.liveNames();
  // Open when the drawing has any live object; otherwise New, with Open disabled because there is
  // nothing to open.
  this->*group.choice = names.empty() ? kNew : kOpen;
  if (names.empty()) GetDlgItem(group.openId)->EnableWindow(FALSE);
  for (const CString& name : names) list->AddString(name);

  bool remembered = false;
  // Only when the last OK left this group open: a filled list marks its first entry for
  // preselection, while an empty list gets a fresh unique name.
  if (!*group.closed) {
    if (list->GetCount() > 0)
      remembered = true;
    else
      this->*group.name = group.uniqueName();
  }
  const CString current = group.currentName();
  // A current object always wins. Otherwise the first entry is selected only when remembered.
  // Example: the load set was closed last time, there is no current one and two sets are live;
  // then nothing is selected, the choice is Open and loadSetName_ is untouched.
  if (!current.IsEmpty()) {
    list->SelectString(-1, current);
    this->*group.name = current;
  } else if (remembered) {
    list->SetCurSel(0);
    list->GetLBText(0, this->*group.name);
  }
  // The New edit always gets a fresh unique name, whatever the list shows.
  this->*group.newName = group.uniqueName();
  return remembered;
}

void CModelDlg::FillModels() {
  // Only a remembered group looks up the chosen model's type; a current model's type was already
  // taken in OnInitDialog.
  if (!FillGroup(kGroups[0])) return;
  const int type = ModelTypeByName(modelName_);
  if (type != kNoType) type_ = type;
}

void CModelDlg::FillLoadSets() { FillGroup(kGroups[1]); }
void CModelDlg::FillRestraintSets() { FillGroup(kGroups[2]); }

void CModelDlg::ShowChoices() {
  for (const Group& group : kGroups) {
    // Any choice other than kNew, kNoChoice included, shows the list.
    const bool open = this->*group.choice != kNew;
    GetDlgItem(group.listId)->ShowWindow(open ? SW_SHOW : SW_HIDE);
    GetDlgItem(group.editId)->ShowWindow(open ? SW_HIDE : SW_SHOW);
  }
}

void CModelDlg::EnableLoadSetGroup(bool enable) {
  const Group& group = kGroups[1];
  GetDlgItem(group.listId)->EnableWindow(enable);
  GetDlgItem(group.editId)->EnableWindow(enable);
  GetDlgItem(group.newId)->EnableWindow(enable);
  // Open stays disabled without live load sets, even in an enabled group, leaving New as the only
  // choice.
  GetDlgItem(group.openId)->EnableWindow(enable && !UILiveLoadSetNames().empty());
}

// With the unit chosen the dialog ends above the unit row; otherwise the row offers the five
// length units, the first selected.
void CModelDlg::PrepareUnitRow() {
  CadInterface* cad = CadInterface::GetCurrent();
  // The row is shown only when a CAD reports no length unit; with no CAD it collapses.
  unitNotChosen_ = cad && cad->GetLengthUnit() == CaeUnitNone;
  CWnd* prompt = GetDlgItem(IDC_UNIT_PROMPT);
  auto* units = static_cast<CComboBox*>(GetDlgItem(IDC_MODEL_UNIT));
  if (!prompt || !units) return;
  if (!unitNotChosen_) {
    RECT dialogRect;
    RECT promptRect;
    GetWindowRect(&dialogRect);
    prompt->GetWindowRect(&promptRect);
    prompt->ShowWindow(SW_HIDE);
    units->ShowWindow(SW_HIDE);
    // Height is cut to the prompt's top so the dialog ends above the unit row; SWP_NOMOVE keeps
    // its position.
    SetWindowPos(nullptr, 0, 0, dialogRect.right - dialogRect.left, promptRect.top - dialogRect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    return;
  }
  units->ResetContent();
  for (int unit = kFirstLengthUnit; unit <= kLastLengthUnit; ++unit) units->AddString(LongUnitName(unit).c_str());
  units->SetCurSel(0);
}

void CModelDlg::OnModelSelChange() {
  // Reads the controls first so that edits elsewhere survive the UpdateData(FALSE) at the end.
  UpdateData(TRUE);
  auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_MODEL_LIST));
  const int index = list->GetCurSel();
  // Taken from the list itself, because during CBN_SELCHANGE the combo's edit text can still be
  // the old selection.
  if (index != CB_ERR) list->GetLBText(index, modelName_);
  const int type = ModelTypeByName(modelName_);
  if (type != kNoType) type_ = type;
  EnableLoadSetGroup(type_ != kVibration);
  UpdateData(FALSE);
}

void CModelDlg::OnTypeChanged() {
  // Reads the checked radio directly, since type_ changes only through UpdateData; vibration
  // disables the load-set group.
  EnableLoadSetGroup(GetCheckedRadioButton(IDC_TYPE_STRESS, IDC_TYPE_HEAT) != IDC_TYPE_VIBRATION);
}

void CModelDlg::OnChoiceChanged() {
  // Every click rebuilds all three choices from their New buttons, whichever group was clicked.
  for (const Group& group : kGroups) this->*group.choice = IsDlgButtonChecked(group.newId) ? kNew : kOpen;
  ShowChoices();
}

// The only place that sets unitPicked_; OnOK warns when the first unit was applied untouched.
void CModelDlg::OnUnitSelChange() { unitPicked_ = true; }

void CModelDlg::OnHelp() { UIShowHelp(kHelpContext, HELP_CONTEXT); }

// A new object's name follows the one rule for names; a refused one is told and its edit focused.
// An empty name passes: OK then closes that object and says so.
bool CModelDlg::ValidateName(const CString& name, const Group& group, int limit) {
  if (name.IsEmpty()) return true;
  const CString refusal = CadNameRefusal(name, limit, group.requiredMessage, group.tooLongMessage);
  if (refusal.IsEmpty()) return true;
  CadMessageBoxText(refusal, MB_TASKMODAL);
  GotoDlgCtrl(GetDlgItem(group.editId));
  return false;
}

bool CModelDlg::TakeName(const Group& group, int limit, CString& name) {
  // Under Open the list's name is taken as it stands, without the name check.
  if (this->*group.choice != kNew) {
    name = this->*group.name;
    return true;
  }
  name = this->*group.newName;
  return ValidateName(name, group, limit);
}

void CModelDlg::OnOK() {
  // A failed exchange keeps the dialog open.
  if (!UpdateData(TRUE)) return;
  CadInterface* cad = CadInterface::GetCurrent();
  // Without a CAD the limit is 0; models get kCadModelNameReserve fewer characters than sets.
  const int limit = cad ? cad->MaxNameLength() : 0;
  CString model, loadSet, restraintSet;
  // Names are taken as model, load set, restraint set; the first refusal returns with the dialog
  // open and nothing changed.
  if (!TakeName(kGroups[0], limit - kCadModelNameReserve, model)) return;
  // Vibration takes no loads: its load-set group is disabled and not read.
  if (type_ != kVibration && !TakeName(kGroups[1], limit, loadSet)) return;
  if (!TakeName(kGroups[2], limit, restraintSet)) return;

  CString unit;
  if (unitNotChosen_) GetDlgItemText(IDC_MODEL_UNIT, unit);
  // From here on nothing returns to the dialog: every object is changed after it has ended.
  EndDialog(IDOK);
  if (cad) cad->RefreshAfterCommand();

  if (model.IsEmpty()) {
    CadCloseModel();
    modelClosed = true;
    if (cad) cad->PrintMessage(resLoadString(IDS_MODEL_CLOSED_BY_EMPTY_NAME).Text());
  } else {
    // A type outside Type's range opens no model but still clears the model's closed flag.
    if (UIIsModelType(type_)) CadOpenModel(model, static_cast<AnlType>(type_));
    modelClosed = false;
  }
  if (restraintSet.IsEmpty()) {
    CadCloseRestraintCase();
    restraintSetClosed = true;
    if (cad) cad->PrintMessage(resLoadString(IDS_RESTRAINT_SET_CLOSED_BY_EMPTY_NAME).Text());
  } else {
    CadOpenRestraintCase(restraintSet);
    restraintSetClosed = false;
  }
  if (type_ == kVibration) {
    CadCloseLoadCase();  // vibration takes no loads; the flag keeps the user's last choice
  } else if (loadSet.IsEmpty()) {
    CadCloseLoadCase();
    loadSetClosed = true;
    if (cad) cad->PrintMessage(resLoadString(IDS_LOAD_SET_CLOSED_BY_EMPTY_NAME).Text());
  } else {
    CadOpenLoadCase(loadSet);
    loadSetClosed = false;
  }
  // The unit is applied only with a model name; a closed model leaves the drawing's unit unset
  // even though the row was shown.
  if (!model.IsEmpty() && unitNotChosen_) {
    ApplyLengthUnit(unit);
    if (!unitPicked_) CadWarnLengthUnitNotChosen(unit);
  }
  if (cad) cad->FlushGraphics();
}

void CModelDlg::ApplyLengthUnit(const CString& unitName) {
  CadInterface* cad = CadInterface::GetCurrent();
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  if (!cad || !table || unitName.IsEmpty()) return;
  // The long name from the list is mapped back to its id, which SetLengthUnit takes by pointer.
  int unit = table->StringToId(static_cast<const char*>(unitName));
  cad->SetLengthUnit(&unit);
  std::array<int, 8> host{};
  if (!CadPredefinedHostUnits(unit, host)) return;  // any other unit changes only the length unit
  // The eight predefined host unit ids fill the constructor's arguments in order.
  auto system = std::make_unique<CadUnitSystem>(host[0], host[1], host[2], host[3], host[4], host[5], host[6], host[7]);
  cad->SetHostUnitSystem(system.release());  // the interface installs it and hands it to its one owner
}
