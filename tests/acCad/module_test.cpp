// The add-in linked into the test and listed with the host as an application: start-up,
// per-drawing load, the reactors over the host's document sequences, and shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CadInterface/AcCadApplication.h"
#include "CadInterface/AcCadDocControl.h"
#include "CadInterface/AcCadEntry.h"
#include "amg/CaeEngine.h"
#include "amg/CaeGraph.h"
#include "arx/accmd.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "cadInterface/CadApplication.h"
#include "cadInterface/CadDocControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "chart/chart.h"
#include "fea/AnlControl.h"
#include "frame_support.h"
#include "gui/graph2d/UIGraphDlg.h"
#include "gui/utils/UIPickers.h"
#include "gui/wizard/UIWizard.h"
#include "mcad/amiapp.h"
#include "mfc/log.h"
#include "test_env.h"
#include "util/acDeferredPasses.h"
#include "util/acEditor.h"
#include "util/acLayer.h"

namespace {

// Every pass name the add-in reports through the observer, in the order heard. It is shared by all
// tests here and cleared in SetUp, after the fresh host starts and before the add-in loads.
std::vector<std::string> passes;
void recordPass(const char* pass) { passes.emplace_back(pass); }

// The global names of the commands in the add-in's group, in the order commandsOfGroup returns
// them. After an unload it is empty, which the unload tests use to show nothing stays registered.
std::vector<std::string> commandNames() {
  std::vector<std::string> names;
  for (const AcEdCommand* command : acedRegCmds->commandsOfGroup(kAcCommandGroup))
    names.emplace_back(command->globalName());
  return names;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Counts matches by resuming the search one character after each hit, so overlapping matches count
// too. For example, "aa" in "aaa" is found at 0 and at 1, giving 2.
int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Each test starts with a fresh host that has the part modeller and the add-in loaded as a
// built-in application. TearDown undoes this in reverse: host shut down, module detached, observer
// removed, services reset, queued input and printed text cleared.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startFreshHostWithPartModeller();
    passes.clear();
    // The observer goes in before the attach and load, so passes run during start-up are recorded.
    // Tests that need a clean list clear it themselves.
    acSetPassObserver(recordPass);
    ASSERT_TRUE(acrxModuleAttach());
    // On failure the host's printed text is shown, since start-up errors are reported there.
    ASSERT_TRUE(acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint)) << cadhost::printedText();
  }
  void TearDown() override {
    cadhost::shutdownHost();
    acrxModuleDetach();
    acSetPassObserver(nullptr);
    mcadResetServices();
    cadhost::clearInput();
    cadhost::clearPrintedText();
  }

  static AcApDocument* current() { return acDocManagerPtr()->curDocument(); }
  static CadDocControl* controlOf(AcApDocument* doc) { return CadGetApplication()->FindDocControl(doc); }
  // This dereferences controlOf's result, so it may only be called for a document the add-in
  // follows; a closed or unfollowed drawing would give a null control.
  static AnlControl* anlControlOf(AcApDocument* doc) { return controlOf(doc)->GetData()->GetAnlControl(); }

  // The driver is declared before scopedDriver, so it is built first and destroyed last;
  // scopedDriver holds its address for the whole test.
  RecordingDriver driver;
  mfc::ScopedUserDriver scopedDriver{&driver};
  kestrum::test::TempDir dir;
};

TEST_F(ModuleTest, StartUpRegistersTheCommandGroupControlsAndTab) {
  const auto names = commandNames();
  // The group holds exactly 40 commands; the checks below pin the order at both ends and at index
  // 9.
  ASSERT_EQ(names.size(), 40u);
  EXPECT_EQ(names.front(), "CAEP_STRESS_WIZARD");
  EXPECT_EQ(names[9], "CAEP_ABOUT");
  EXPECT_EQ(names[37], "CAEP_SIM_DOCTOR");
  EXPECT_EQ(names[38], "CAEP_RESET_MENUS");
  EXPECT_EQ(names[39], "CAEP_INSTALL_MENUS");

  EXPECT_NE(CadInterface::GetCurrent(), nullptr);
  EXPECT_TRUE(acIsInitialised());
  ASSERT_NE(acCurrentVersionInfo(), nullptr);
  EXPECT_EQ(acCurrentVersionInfo()->version, 630);
  EXPECT_EQ(acCurrentVersionInfo()->buildText, "Oct  3 2000");
  EXPECT_TRUE(acReactorsAttached());

  CadDocControl* control = controlOf(current());
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(CadCurrentDocControl(), control);
  EXPECT_EQ(AnlControl::GetCurrent(), anlControlOf(current()));
  const auto tabs = amiBrowserTabs();
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].title, "kS.Inside");
  EXPECT_EQ(tabs[0].group, "MApiSys");
}

TEST_F(ModuleTest, UnloadResetsMenusFirstAndLeavesNothingRegistered) {
  // The flag is a static so the lambda captures nothing, like recordPass, and can stand in as the
  // observer.
  static bool interfaceAliveAtReset = false;
  acSetPassObserver([](const char* pass) {
    // This records whether the interface still existed at the moment of the menus reset. The
    // assertion below then proves the reset runs before the interface is torn down.
    if (std::string(pass) == "menus-reset") interfaceAliveAtReset = CadInterface::GetCurrent() != nullptr;
    passes.emplace_back(pass);
  });
  ASSERT_TRUE(acrxDynamicLinker->unloadModule("kestrum.arx"));
  EXPECT_TRUE(contains(passes, "menus-reset"));
  EXPECT_TRUE(interfaceAliveAtReset);
  EXPECT_TRUE(commandNames().empty());
  EXPECT_EQ(CadInterface::GetCurrent(), nullptr);
  EXPECT_EQ(CadGetApplication(), nullptr);
  EXPECT_EQ(CadCurrentDocControl(), nullptr);
  EXPECT_EQ(AnlControl::GetCurrent(), nullptr);
  EXPECT_FALSE(acReactorsAttached());
  EXPECT_EQ(acCurrentVersionInfo(), nullptr);
  EXPECT_TRUE(amiBrowserTabs().empty());

  // A drawing opened now is not followed by the add-in.
  cadhost::clearPrintedText();
  // The unloaded add-in must not react to a new drawing; its reinitialised message is the sign it
  // would have.
  acDocManagerPtr()->newDocument();
  EXPECT_EQ(cadhost::printedText().find("Control object reinitialized"), std::string::npos);

  // A second unload message destroys nothing and does not fail.
  EXPECT_EQ(acrxEntryPoint(AcRx::kUnloadAppMsg, nullptr), AcRx::kRetOK);
}

TEST_F(ModuleTest, DetachForgetsTheResourceLibraryAndTheGuideState) {
  // A non-zero tab state is set first, so that reading 0 after the detach shows the detach reset
  // it.
  UISetWizardTabState(3, 1);
  ASSERT_NE(ResourceSetter::ResourceModule(), nullptr);
  ASSERT_TRUE(acrxDynamicLinker->unloadModule("kestrum.arx"));
  acrxModuleDetach();
  EXPECT_EQ(ResourceSetter::ResourceModule(), nullptr);
  EXPECT_EQ(ResourceSetter::NestingCount(), 0);
  EXPECT_EQ(UIGetWizardTabState(3), 0);
}

TEST_F(ModuleTest, UnloadWhileQuittingLeavesTheMenus) {
  // After the quit message the unload below must skip the menus reset, yet still tear down the
  // interface.
  acrxEntryPoint(AcRx::kQuitMsg, nullptr);
  ASSERT_TRUE(acrxDynamicLinker->unloadModule("kestrum.arx"));
  EXPECT_FALSE(contains(passes, "menus-reset"));
  EXPECT_EQ(CadInterface::GetCurrent(), nullptr);
}

// Two Graph windows open over the drawing.
std::vector<HWND> openGraphWindows() {
  // The chart control is registered before any graph window is created.
  chart::RegisterChartControl();
  std::vector<HWND> windows;
  for (const char* name : {"Young's Modulus vs. Temperature", "Conductivity vs. Temperature"}) {
    // The test does not delete the graph; the leak check relies on closing the window to free it.
    auto* graph = new CaeGraph(0);
    graph->SetName(CaeString(name));
    graph->AddPoint(0, 1);
    graph->AddPoint(1, 2);
    UIShowGraphWindow(graph);
    // The handle is taken from the newest open window. If a window fails to open, the list comes
    // back short, and the callers' size assertion reports it.
    if (!CGraphDlg::OpenWindows().empty()) windows.push_back(CGraphDlg::OpenWindows().back()->GetSafeHwnd());
  }
  return windows;
}

// Graph windows run the add-in's code: unloading it closes them (LSan: with their graphs).
TEST_F(ModuleTest, UnloadClosesTheOpenGraphWindows) {
  // The handles are kept before the unload, so IsWindow can prove each window was really destroyed
  // and not just dropped from the list.
  const std::vector<HWND> windows = openGraphWindows();
  ASSERT_EQ(CGraphDlg::OpenWindows().size(), 2u);
  ASSERT_TRUE(acrxDynamicLinker->unloadModule("kestrum.arx"));
  EXPECT_TRUE(CGraphDlg::OpenWindows().empty());
  for (HWND window : windows) EXPECT_FALSE(::IsWindow(window));
}

// The same when the host quits.
TEST_F(ModuleTest, QuitClosesTheOpenGraphWindows) {
  const std::vector<HWND> windows = openGraphWindows();
  ASSERT_EQ(CGraphDlg::OpenWindows().size(), 2u);
  acrxEntryPoint(AcRx::kQuitMsg, nullptr);
  ASSERT_TRUE(acrxDynamicLinker->unloadModule("kestrum.arx"));
  EXPECT_TRUE(CGraphDlg::OpenWindows().empty());
  for (HWND window : windows) EXPECT_FALSE(::IsWindow(window));
}

TEST_F(ModuleTest, FailedStartUpUndoesEverythingAndRefusesTheLoad) {
  ASSERT_TRUE(acrxDynamicLinker->unloadModule("kestrum.arx"));
  // The reactors' installed flag outlives an unload in the same module instance, so a second
  // start-up fails after the application object exists.
  cadhost::clearPrintedText();
  // The failed start-up must print a General Error and leave no commands, interface, application,
  // reactors or initialised flag behind.
  EXPECT_FALSE(acOnInitApp());
  EXPECT_NE(cadhost::printedText().find("General Error"), std::string::npos) << cadhost::printedText();
  EXPECT_TRUE(commandNames().empty());
  EXPECT_EQ(CadInterface::GetCurrent(), nullptr);
  EXPECT_EQ(CadGetApplication(), nullptr);
  EXPECT_FALSE(acReactorsAttached());
  EXPECT_FALSE(acIsInitialised());

  // Clean module state starts again.
  acResetModuleState();
  ASSERT_TRUE(acOnInitApp());
  EXPECT_EQ(commandNames().size(), 40u);
  acOnUnloadApp();
  EXPECT_EQ(CadInterface::GetCurrent(), nullptr);
}

TEST_F(ModuleTest, LaterDrawingLoadsAddTheirTabWithoutRegisteringAgain) {
  AcApDocument* first = current();
  AcApDocument* second = acDocManagerPtr()->newDocument();
  ASSERT_NE(second, first);
  EXPECT_EQ(amiBrowserTabs(second).size(), 1u);
  EXPECT_EQ(amiBrowserTabs(first).size(), 1u);
  // eAlreadyExists shows the application was registered once, by the first load, and not again for
  // the second drawing.
  AmiAppId id = 0;
  EXPECT_EQ(amiRegisterApp("TLXARX", id), Ami::eAlreadyExists);
}

// Documents: each has its own control and analysis control; the current follows activation.
TEST_F(ModuleTest, DocumentsHaveTheirOwnControlsAndTheCurrentFollowsActivation) {
  AcApDocument* first = current();
  AcApDocument* second = acDocManagerPtr()->newDocument();
  ASSERT_NE(controlOf(second), nullptr);
  EXPECT_NE(controlOf(second), controlOf(first));
  EXPECT_NE(anlControlOf(second), anlControlOf(first));
  EXPECT_EQ(CadCurrentDocControl(), controlOf(second));
  EXPECT_EQ(AnlControl::GetCurrent(), anlControlOf(second));

  // newDocument left the second drawing current, so this is a real switch back to the first.
  acDocManagerPtr()->activateDocument(first);
  EXPECT_EQ(CadCurrentDocControl(), controlOf(first));
  EXPECT_EQ(AnlControl::GetCurrent(), anlControlOf(first));

  // Closing the other drawing leaves the active one's analysis control current.
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(second));
  EXPECT_EQ(current(), first);
  EXPECT_EQ(CadCurrentDocControl(), controlOf(first));
  EXPECT_EQ(AnlControl::GetCurrent(), anlControlOf(first));
  // Closing a drawing removes its document control, leaving only the open drawing's.
  EXPECT_EQ(CadGetApplication()->DocControls().size(), 1u);

  // Closing the last one leaves no control and no current analysis control.
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(first));
  EXPECT_TRUE(CadGetApplication()->DocControls().empty());
  EXPECT_EQ(CadCurrentDocControl(), nullptr);
  EXPECT_EQ(AnlControl::GetCurrent(), nullptr);
}

// A switch is announced as became-current then activated: the current control follows, and the
// Explorer tab of the drawing switched to is rebuilt once.
TEST_F(ModuleTest, SwitchingDrawingsRebuildsTheExplorerOnce) {
  AcApDocument* first = current();
  AcApDocument* second = acDocManagerPtr()->newDocument();
  // Each target differs from the drawing then current, so every step is a real switch, and each
  // must give exactly one Explorer rebuild.
  for (AcApDocument* target : {first, second, first}) {
    passes.clear();
    acDocManagerPtr()->activateDocument(target);
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "explorer-rebuild"), 1);
    EXPECT_EQ(CadCurrentDocControl(), controlOf(target));
    EXPECT_EQ(AnlControl::GetCurrent(), anlControlOf(target));
  }
}

TEST_F(ModuleTest, OpenedDrawingNamesItsAnalysisControlAndOwnsTheDatabase) {
  // The name keeps its inner dot: only the last extension is dropped. So "bracket.v2.dwg" gives
  // the name "bracket.v2" and the folder dir/bracket.v2.
  const std::string path = (dir / "bracket.v2.dwg").string();
  AcApDocument* saved = current();
  ASSERT_EQ(acDocManagerPtr()->saveDocument(saved, path, true), Acad::eOk);
  // A new drawing is opened before the saved one is closed, so a document stays open. The saved
  // file is then read back as a fresh document.
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(saved));
  cadhost::clearPrintedText();
  AcApDocument* opened = acDocManagerPtr()->openDocument(path);
  ASSERT_NE(opened, nullptr);
  AnlControl* control = anlControlOf(opened);
  EXPECT_EQ(control->Name(), "bracket.v2");
  EXPECT_EQ(control->Location(), (dir / "bracket.v2").string());
  EXPECT_EQ(control->Owner(), opened->database());
  EXPECT_EQ(AnlControl::GetCurrent(), control);
  // Opening the drawing must print the reinitialised message exactly once.
  EXPECT_EQ(countOf(cadhost::printedText(), "\nControl object reinitialized\n"), 1) << cadhost::printedText();
}

struct Step {
  const char* command;
  // Only a file name is joined to the test folder; other answers are queued as typed.
  const char* answer;  // typed at the command's prompt; a file name is made a path in the test folder
  bool isFile;
};

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
  // When true, the last command before the steps is the add-in's own, so UNDO takes back one of
  // its commands.
  bool afterOurCommand;               // a "CAEP_" command runs first
  std::vector<std::string> expected;  // passes heard, in order
  int reinitialized;                  // "\nControl object reinitialized\n" printed
};

// The fixture's load and teardown are reused, with one SequenceCase per instantiation.
class SequenceTest : public ModuleTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SequenceTest, CommandsTriggerTheirPasses) {
  const SequenceCase& c = GetParam();
  // The first command end after loading runs the post-load pass; take it out of the way.
  cadhost::runCommand("LIST");
  // CAEP_TOPICS is run only for cases that need the add-in's command to be the last one, before
  // the pass list is cleared.
  if (c.afterOurCommand) cadhost::runCommand("CAEP_TOPICS");
  passes.clear();
  cadhost::clearPrintedText();
  for (const Step& step : c.steps) {
    // The answer is queued before the command runs, so the command's prompt reads it as typed
    // input.
    if (step.answer) cadhost::queueText(step.isFile ? (dir / step.answer).string() : step.answer);
    cadhost::runCommand(step.command);
  }
  EXPECT_EQ(passes, c.expected);
  EXPECT_EQ(countOf(cadhost::printedText(), "\nControl object reinitialized\n"), c.reinitialized)
      << cadhost::printedText();
}

// Every ordinary command yields two resolve passes. A SAVEAS adds records and prints the
// reinitialised message, and it adds an Explorer rebuild only when the name or place changes. So
// saving onto the same file twice gives the rebuild once but the message twice. Tests are named
// after each case's name.
INSTANTIATE_TEST_SUITE_P(
    Table, SequenceTest,
    ::testing::Values(
        SequenceCase{"OtherCommand", {{"LIST", nullptr, false}}, false, {"resolve", "resolve"}, 0},
        SequenceCase{
            "SaveAs", {{"SAVEAS", "part.dwg", true}}, false, {"resolve", "records", "resolve", "explorer-rebuild"}, 1},
        // Onto its own file the drawing keeps its name and place: the tab stays as it is.
        SequenceCase{"SaveAsOntoItsOwnFile",
                     {{"SAVEAS", "part.dwg", true}, {"SAVEAS", "part.dwg", true}},
                     false,
                     {"resolve", "records", "resolve", "explorer-rebuild", "resolve", "records", "resolve"},
                     2},
        SequenceCase{"QuickSaveAfterSaveAs",
                     {{"SAVEAS", "part.dwg", true}, {"QSAVE", nullptr, false}},
                     false,
                     {"resolve", "records", "resolve", "explorer-rebuild", "resolve", "records", "resolve"},
                     2},
        SequenceCase{
            "UndoAfterOurCommand", {{"UNDO", "1", false}}, true, {"resolve", "explorer-rebuild", "revalidate"}, 0},
        SequenceCase{"UndoAfterOtherCommand",
                     {{"LIST", nullptr, false}, {"UNDO", "1", false}},
                     false,
                     {"resolve", "resolve", "resolve", "explorer-rebuild"},
                     0}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// Before the command runs, so that a first command that draws or saves sees the drawing restored.
TEST_F(ModuleTest, NewDrawingRunsThePostLoadPassBeforeItsFirstCommand) {
  // This first LIST consumes the post-load pass of the start-up drawing, so the list then holds
  // only the new drawing's passes.
  cadhost::runCommand("LIST");
  passes.clear();
  acDocManagerPtr()->newDocument();
  // After the new drawing opens, one reconcile waits for its first command; the LIST below runs it
  // and brings the count back to 0.
  EXPECT_EQ(acReconcilePending(), 1);
  cadhost::runCommand("LIST");
  // The reconcile comes first, before the menus, the Explorer and the records, and the command's
  // own two resolve passes come last.
  EXPECT_EQ(passes, (std::vector<std::string>{"reconcile", "menus-install", "explorer-rebuild", "records", "resolve",
                                              "resolve"}));
  EXPECT_TRUE(AnlControl::GetCurrent()->IsLoaded());
  EXPECT_EQ(acReconcilePending(), 0);
}

TEST_F(ModuleTest, SaveAsMovesTheExternalFilesOnlyToARealNewLocation) {
  namespace fs = std::filesystem;
  AnlControl* control = anlControlOf(current());
  // Saving as plate.dwg puts the external folder beside the drawing, named by its stem: dir/plate.
  ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), (dir / "plate.dwg").string(), true), Acad::eOk);
  EXPECT_EQ(control->Location(), (dir / "plate").string());
  EXPECT_TRUE(control->IsSaved());
  fs::create_directories(dir / "plate");
  // A results file in the external folder lets each save below show whether the folder's files
  // moved, were copied or stayed.
  std::ofstream(dir / "plate" / "job1.frd") << "results";

  // Same name: nothing moves.
  ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), (dir / "plate.dwg").string(), true), Acad::eOk);
  EXPECT_TRUE(fs::exists(dir / "plate" / "job1.frd"));

  // No extension: renamed, but the files keep their folder (it would be the drawing file itself).
  ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), (dir / "plate_copy").string(), true), Acad::eOk);
  EXPECT_EQ(control->Name(), "plate_copy");
  EXPECT_EQ(control->Location(), (dir / "plate").string());
  EXPECT_TRUE(fs::exists(dir / "plate" / "job1.frd"));

  // A new name: the files follow as copies; the drawing still on disk under its old name keeps its own.
  ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), (dir / "bracket.dwg").string(), true), Acad::eOk);
  EXPECT_EQ(control->Name(), "bracket");
  EXPECT_EQ(control->Location(), (dir / "bracket").string());
  EXPECT_TRUE(fs::exists(dir / "bracket" / "job1.frd"));
  EXPECT_TRUE(fs::exists(dir / "plate" / "job1.frd"));
}

TEST_F(ModuleTest, SceneEventsMarkTheSceneChangedAndSwitchTheAnalysisLayers) {
  // Both analysis layers are looked up by name before the events; the id filled in is not used
  // afterwards.
  AcDbObjectId id;
  acGetLayer("CAE_MESH", id);
  acGetLayer("CAE_OPT", id);
  // The flags are cleared, so the changed flag read below can only come from the event just sent.
  acTopoResetFlags();
  AmiSceneKey sceneKey;
  AmiSceneKey* scene = &sceneKey;
  // Leaving a scene hides the layers, entering one shows them again.
  EXPECT_EQ(amiSendEvent(Ami::kSceneEvent, scene, nullptr), 1);
  EXPECT_EQ(acTopoSceneChanged(), 1);
  EXPECT_EQ(acShowCaeLayer(kCaeLayerMesh, 0), 0);
  acTopoResetFlags();
  amiSendEvent(Ami::kSceneEvent, nullptr, scene);
  EXPECT_EQ(acTopoSceneChanged(), 1);
  EXPECT_EQ(acShowCaeLayer(kCaeLayerOpt, 1), 1);
  // Neither key a scene: nothing.
  acTopoResetFlags();
  // With both keys null, no scene is left or entered, and the changed flag stays down.
  amiSendEvent(Ami::kSceneEvent, nullptr, nullptr);
  EXPECT_EQ(acTopoSceneChanged(), 0);
}

TEST_F(ModuleTest, RegenAllEndingKeepsTheSceneChangedFlagForTheNextCommand) {
  acTopoSetSceneChanged();
  // The flag set before REGENALL survives its end; the following LIST then clears it.
  cadhost::runCommand("REGENALL");
  EXPECT_EQ(acTopoSceneChanged(), 1);
  cadhost::runCommand("LIST");
  EXPECT_EQ(acTopoSceneChanged(), 0);
}

TEST_F(ModuleTest, PartUpdateModeRaisesTheSceneChangedFlag) {
  acTopoResetFlags();
  // Mode 0 must leave the flag down, while mode 2 raises it and is kept as the current mode.
  CadInterface::GetCurrent()->SetDocControl(0);
  EXPECT_EQ(acTopoSceneChanged(), 0);
  CadInterface::GetCurrent()->SetDocControl(2);
  EXPECT_EQ(acTopoSceneChanged(), 1);
  EXPECT_EQ(CadInterface::GetCurrent()->GetDocControl(), 2);
}

}  // namespace

namespace {

// This runs without the fixture, so the engine state is reset here and the host is started and
// shut down by hand.
TEST(ModuleAttach, RefusedWithoutThePartModellerAndLeavesNothing) {
  CaeEngine::ResetState();
  cadhost::clearPrintedText();
  cadhost::startHost(true);
  // Attaching returns 0 when the part modeller is absent. It prints exactly this one line and
  // leaves no commands, interface or reactors.
  EXPECT_EQ(acrxModuleAttach(), 0);
  EXPECT_EQ(cadhost::printedText(),
            "Mechanical Desktop does not appear to be loaded.  Kestrum Inside cannot be used.\n");
  EXPECT_TRUE(acedRegCmds->commandsOfGroup(kAcCommandGroup).empty());
  EXPECT_EQ(CadInterface::GetCurrent(), nullptr);
  EXPECT_FALSE(acReactorsAttached());
  cadhost::shutdownHost();
  cadhost::clearPrintedText();
}

}  // namespace
