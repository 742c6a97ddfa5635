/*
 * Shared fixture support for the UI tests. FrameTest loads the resource library, points resource
 * lookups at it and installs a RecordingDriver in place of the user; TearDown undoes this and
 * resets several add-in module states. The RecordingDriver runs one queued step each time a modal
 * loop goes idle, and it records every message box, answering with queued answers or IDOK.
 * ScriptedUser feeds numbered action lines to its own driver and collects printed text.
 * helpTopicsShownBy sends a help notification to a page and reads the help data values back from
 * the WinHelp lines in the log.
 */
#include "uis_fixture.h"

#include <strings.h>

#include "amg/CaeEngine.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttLbcCase.h"
#include "gui/dialogs/model/UIModDlg.h"
#include "gui/dialogs/units/UISetupState.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/log.h"
#include "mfc/propsheet.h"
#include "test_env.h"

namespace uistest {
namespace {

// Takes pointers to AnlControl members, so one loop serves both load cases and restraint cases.
template <class First, class Next, class Create, class MakeCurrent>
bool SelectOrCreate(const char* name, First first, Next next, Create create, MakeCurrent makeCurrent) {
  AnlControl* control = AnlControl::GetCurrent();
  for (auto* object = (control->*first)(); object; object = (control->*next)()) {
    // Erased objects are skipped, and names match regardless of case.
    if (object->IsMarkedAsErased() || strcasecmp(object->Name().Text(), name) != 0) continue;
    (control->*makeCurrent)(object);
    return true;
  }
  (control->*makeCurrent)((control->*create)(name));
  return false;
}

}  // namespace

bool DrawingCad::SelectOrCreateModel(const char* name, AnlType type) {
  AnlControl* control = AnlControl::GetCurrent();
  for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel()) {
    if (model->IsMarkedAsErased() || strcasecmp(model->Name().Text(), name) != 0) continue;
    // Types below AnlStress are not applied to an existing model.
    if (type >= AnlStress) model->SetType(type);  // the host retypes a model it selects
    control->SetCurrentAnlModel(model);
    return true;
  }
  // A new model never gets a type below AnlStress; such a type becomes AnlStress.
  control->SetCurrentAnlModel(control->NewAnlModel(name, type < AnlStress ? AnlStress : type));
  return false;
}

bool DrawingCad::SelectOrCreateLoadCase(const char* name) {
  return SelectOrCreate(name, &AnlControl::FirstLoadCase, &AnlControl::NextLoadCase, &AnlControl::NewLoadCase,
                        &AnlControl::SetCurrentLoadCase);
}

bool DrawingCad::SelectOrCreateRestraintCase(const char* name) {
  return SelectOrCreate(name, &AnlControl::FirstRestraintCase, &AnlControl::NextRestraintCase,
                        &AnlControl::NewRestraintCase, &AnlControl::SetCurrentRestraintCase);
}

bool RecordingDriver::onModalIdle(CWnd& window) {
  if (steps_.empty()) return false;
  // The step leaves the queue before it runs, so a step that opens a nested modal loop or adds
  // steps does not run again.
  Step step = std::move(steps_.front());
  steps_.pop_front();
  step(window);
  return true;
}

int RecordingDriver::onMessageBox(const mfc::MessageBoxRequest& box) {
  boxes_.push_back(box);
  // Without queued answers, every box is answered with IDOK.
  if (answers_.empty()) return IDOK;
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

ScriptedUser::ScriptedUser(std::vector<std::string> lines)
    : driver_(
          [this]() -> std::optional<mfc::ActionLine> {
            if (lines_.empty()) return std::nullopt;
            mfc::ActionLine line = lines_.front();
            lines_.pop_front();
            return line;
          },
          [this](const std::string& text) { printed += text; }) {
  int number = 0;
  // Action lines are numbered from 1 in the order given.
  for (auto& text : lines) lines_.push_back(mfc::ActionLine{std::move(text), ++number});
  // The previous driver is kept so the destructor can install it again.
  previous_ = mfc::installUserDriver(&driver_);
}

ScriptedUser::~ScriptedUser() { mfc::installUserDriver(previous_); }

std::vector<DWORD_PTR> helpTopicsShownBy(CPropertyPage& page) {
  PSHNOTIFY notify{};
  notify.hdr.code = static_cast<UINT>(PSN_HELP);
  LRESULT result = 0;
  mfc::clearLog();
  page.OnNotify(0, reinterpret_cast<LPARAM>(&notify), &result);
  std::vector<DWORD_PTR> topics;
  for (const std::string& line : mfc::logLines()) {
    const size_t data = line.find(" data ");
    // std::stoull in base 16 accepts the "0x" prefix that follows " data ".
    if (line.rfind("WinHelp ", 0) == 0 && data != std::string::npos)
      topics.push_back(static_cast<DWORD_PTR>(std::stoull(line.substr(data + 6), nullptr, 16)));
  }
  return topics;
}

void FrameTest::SetUp() {
  // The engine state is reset both here and in TearDown, so each test starts and ends clean.
  CaeEngine::ResetState();
  mfc::clearLog();
  resources_ = LoadLibraryA(kestrum::test::buildPath("res/ZqFEA_ENU").string().c_str());
  ASSERT_NE(resources_, nullptr);
  // Resource lookups are pointed at the loaded library, together with the application's own
  // resource handle.
  resSetModuleState(resources_, AfxGetResourceHandle());
  previousDriver_ = mfc::installUserDriver(&driver);
}

void FrameTest::TearDown() {
  // Steps are undone in roughly the reverse order of SetUp.
  mfc::installUserDriver(previousDriver_);
  resResetModuleState();
  UIClearWizardState();
  UISetupResetModuleState();
  CModelDlg::ResetClosedFlags();
  // resources_ can be null only if loading the library failed the assertion in SetUp.
  if (resources_) FreeLibrary(resources_);
  CaeEngine::ResetState();
}

}  // namespace uistest
