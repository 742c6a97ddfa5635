// Document controls and data, and the application's list of controls, without the host's
// reactors: what becomes current, and what destroying a drawing's data leaves current.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CadInterface/AcCadDocControl.h"
#include "CadInterface/AcCadEntry.h"
#include "amg/CaeEngine.h"
#include "amg/CaeExcept.h"
#include "amg/CaeUnit.h"
#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadApplication.h"
#include "cadInterface/CadEvents.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/FerState.h"
#include "test_env.h"

namespace {

// Resets the engine's state before and after each test, so current objects set by one test never
// reach the next; DrawingNameTest and ApplicationTest build on it.
class DocumentDataTest : public ::testing::Test {
 protected:
  void SetUp() override { CaeEngine::ResetState(); }
  void TearDown() override { CaeEngine::ResetState(); }
};

// Deactivating both data objects leaves no current analysis control or display; activating one
// makes its analysis control, display and host unit system the engine's current ones.
TEST_F(DocumentDataTest, ActivationSwitchesTheEngineCurrentObjects) {
  AcCadDocData first;
  AcCadDocData second;
  first.Deactivate();
  second.Deactivate();
  EXPECT_EQ(AnlControl::GetCurrent(), nullptr);
  EXPECT_EQ(FerDisplay::GetCurrent(), nullptr);

  first.Activate();
  EXPECT_EQ(AnlControl::GetCurrent(), first.GetAnlControl());
  EXPECT_EQ(FerDisplay::GetCurrent(), first.Display());
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), first.HostUnitSystem());

  // Deactivating the other drawing takes nothing from the active one.
  second.Deactivate();
  EXPECT_EQ(AnlControl::GetCurrent(), first.GetAnlControl());
  EXPECT_EQ(FerDisplay::GetCurrent(), first.Display());
}

// Data that was never activated must not clear the active data's current objects when it is
// destroyed.
TEST_F(DocumentDataTest, DestroyingABackgroundDrawingLeavesTheActiveOneCurrent) {
  AcCadDocData active;
  auto background = std::make_unique<AcCadDocData>();
  active.Activate();
  background.reset();
  EXPECT_EQ(AnlControl::GetCurrent(), active.GetAnlControl());
  EXPECT_EQ(FerDisplay::GetCurrent(), active.Display());
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), active.HostUnitSystem());
}

// Destroying the active data clears all three current pointers, so none is left pointing at the
// objects it freed.
TEST_F(DocumentDataTest, DestroyingTheActiveDrawingUnsetsItsObjectsFirst) {
  auto active = std::make_unique<AcCadDocData>();
  active->Activate();
  active.reset();
  EXPECT_EQ(AnlControl::GetCurrent(), nullptr);
  EXPECT_EQ(FerDisplay::GetCurrent(), nullptr);
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), nullptr);
}

// Each data object is built with a CadUnitSystem equal to a default CaeUnitSystem, and building it
// already makes that the host system, with no Activate call. SetHostUnitSystem keeps the new
// system and returns the one it replaces, which the caller must free.
TEST_F(DocumentDataTest, HostUnitSystemIsHandedOverAndTheReplacedOneGivenBack) {
  AcCadDocData data;
  CaeUnitSystem* initial = data.HostUnitSystem();
  EXPECT_NE(dynamic_cast<CadUnitSystem*>(initial), nullptr);
  EXPECT_EQ(*initial, CaeUnitSystem());
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), initial);

  auto* inch =
      new CadUnitSystem(CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz);
  // `replaced` frees the initial system once; `data` keeps `inch` and frees it when it is
  // destroyed.
  std::unique_ptr<CaeUnitSystem> replaced(data.SetHostUnitSystem(inch));
  EXPECT_EQ(replaced.get(), initial);
  EXPECT_EQ(data.HostUnitSystem(), inch);
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), inch);

  // Null and the system already held give nothing back and change nothing.
  EXPECT_EQ(data.SetHostUnitSystem(nullptr), nullptr);
  // Handing over the system already held returns null, so the caller frees nothing and `inch` is
  // not freed while `data` still holds it.
  EXPECT_EQ(data.SetHostUnitSystem(inch), nullptr);
  EXPECT_EQ(data.HostUnitSystem(), inch);
}

// A drawing's file path with the analysis control name and location expected from it.
struct PathCase {
  const char* path;
  const char* name;
  const char* location;
};

class DrawingNameTest : public DocumentDataTest, public ::testing::WithParamInterface<PathCase> {};

// From the table, the name is the file name with its last extension removed ("bracket.v2.dwg"
// gives "bracket.v2"). The location is the full path with that extension removed. A dot in a
// folder name ("v1.0") is not taken as an extension, and an empty path gives an empty name and
// location.
TEST_P(DrawingNameTest, AnalysisControlIsNamedFromTheFile) {
  AcCadDocControl control(nullptr);
  ASSERT_EQ(control.DrawingOpened(GetParam().path), 1);
  AnlControl* anl = control.GetData()->GetAnlControl();
  EXPECT_EQ(anl->Name(), GetParam().name);
  EXPECT_EQ(anl->Location(), GetParam().location);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrawingNameTest,
    ::testing::Values(PathCase{"C:\\parts\\bracket.dwg", "bracket", "C:\\parts\\bracket"},
                      PathCase{"/work/parts/bracket.v2.dwg", "bracket.v2", "/work/parts/bracket.v2"},
                      PathCase{"/work/v1.0/bracket", "bracket", "/work/v1.0/bracket"}, PathCase{"", "", ""}));

// A drawing never saved (a name without a folder) keeps its external files in a new folder of its
// own in the scratch folder, never in the current folder; the folder goes with the control when
// nothing was kept in it.
TEST_F(DocumentDataTest, ANeverSavedDrawingKeepsItsFilesInAScratchFolderOfItsOwn) {
  // Declared outside the block so the folder can still be checked after the control is destroyed.
  std::filesystem::path folder;
  {
    AcCadDocControl control(nullptr);
    ASSERT_EQ(control.DrawingOpened("Drawing1.dwg"), 1);
    AnlControl* anl = control.GetData()->GetAnlControl();
    EXPECT_EQ(anl->Name(), "Drawing1");
    folder = anl->Location().Str();
    EXPECT_EQ(folder, kestrum::test::unsavedDrawingFolder("Drawing1"));
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    // Opening the same name a second time must reuse the folder, not make another one.
    ASSERT_EQ(control.DrawingOpened("Drawing1.dwg"), 1);
    EXPECT_EQ(std::filesystem::path(anl->Location().Str()), folder) << "one folder for the drawing";
  }
  // The control was destroyed at the end of the block; nothing was kept in its folder, so the
  // folder is removed.
  EXPECT_FALSE(std::filesystem::exists(folder)) << "left empty, it goes";
}

// The CAD-neutral application: its base answers as a host without documents would.
class ApplicationTest : public DocumentDataTest {
 protected:
  // Clears the global application before the engine reset, because the tests delete their
  // application objects themselves.
  void TearDown() override {
    CadSetApplication(nullptr);
    DocumentDataTest::TearDown();
  }
};

// A host with two documents (opaque handles) whose controls carry data.
class TwoDocumentApplication : public CadApplication {
 public:
  // Each new control gets fresh AcCadDocData, and any document counts as usable. CurrentDocument
  // returns `current`, which these tests never set, so it stays null.
  CadDocControl* CreateDocControl(void* document) override {
    auto* control = new CadDocControl(document);
    control->SetData(new AcCadDocData());
    return control;
  }
  bool IsDocumentUsable(void*) override { return true; }
  void* CurrentDocument() override { return current; }
  void* current = nullptr;
};

// With no application set, reactivation and unloading throw CaeExcept. The destroyed, saved and
// opened events do nothing, and saved and opened return 0.
TEST_F(ApplicationTest, EventsWithoutAnApplicationAreConsistencyChecks) {
  EXPECT_THROW(CadEvents::DocumentReactivated(this), CaeExcept);
  EXPECT_THROW(CadEvents::ApplicationUnloading(), CaeExcept);
  CadEvents::DocumentDestroyed(nullptr);
  EXPECT_EQ(CadEvents::DrawingSaved(nullptr, "a.dwg"), 0);
  EXPECT_EQ(CadEvents::DrawingOpened(nullptr, "a.dwg"), 0);
}

// The base class makes no control for any document, null included. Unloading clears the global
// pointer without deleting the object, so the test deletes it.
TEST_F(ApplicationTest, BaseApplicationRefusesDocuments) {
  auto* application = new CadApplication();
  CadSetApplication(application);
  int document = 0;
  EXPECT_EQ(application->ActivateDocument(&document), nullptr);
  EXPECT_EQ(application->ActivateDocument(nullptr), nullptr);
  EXPECT_TRUE(application->DocControls().empty());
  CadEvents::ApplicationUnloading();
  EXPECT_EQ(CadGetApplication(), nullptr);
  delete application;
}

// The first activation of a document makes its control, and later ones return the same control, so
// two documents give two controls. The last activation, of `first`, decides which control is
// current.
TEST_F(ApplicationTest, ControlsAreMadeOnceAndTheCurrentFollowsActivation) {
  auto* application = new TwoDocumentApplication();
  CadSetApplication(application);
  int first = 0, second = 0;
  CadDocControl* firstControl = application->ActivateDocument(&first);
  CadDocControl* secondControl = application->ActivateDocument(&second);
  ASSERT_NE(firstControl, nullptr);
  ASSERT_NE(secondControl, nullptr);
  EXPECT_EQ(application->ActivateDocument(&first), firstControl);
  EXPECT_EQ(application->DocControls().size(), 2u);
  EXPECT_EQ(CadCurrentDocControl(), firstControl);
  EXPECT_EQ(AnlControl::GetCurrent(), firstControl->GetData()->GetAnlControl());

  // Reactivating by document pointer looks up that document's control and switches the current
  // control, its data and its analysis control.
  CadEvents::DocumentReactivated(&second);
  EXPECT_EQ(CadCurrentDocControl(), secondControl);
  EXPECT_EQ(CadCurrentDocData(), secondControl->GetData());
  EXPECT_EQ(AnlControl::GetCurrent(), secondControl->GetData()->GetAnlControl());

  // Destroying the background document keeps the active one's analysis control current.
  CadEvents::DocumentDestroyed(firstControl);
  EXPECT_EQ(application->DocControls().size(), 1u);
  EXPECT_EQ(AnlControl::GetCurrent(), secondControl->GetData()->GetAnlControl());

  // Destroying the active control leaves no current control and no current analysis control.
  CadEvents::DocumentDestroyed(secondControl);
  EXPECT_EQ(CadCurrentDocControl(), nullptr);
  EXPECT_EQ(AnlControl::GetCurrent(), nullptr);

  // A document with no control is made current as "none".
  int third = 0;
  // `third` gets a control of its own on activation, but MakeDocumentCurrent still rejects null
  // with CaeExcept.
  application->ActivateDocument(&third);
  EXPECT_THROW(application->MakeDocumentCurrent(nullptr), CaeExcept);
  CadEvents::ApplicationUnloading();
  delete application;
}

// The interface hands a new host system to the current document, which frees the one it
// replaces. Each system must be freed exactly once (the sanitizer build reports a second free).
TEST_F(ApplicationTest, InterfaceHandsTheHostUnitSystemToTheCurrentDocumentOnly) {
  // `second` is activated first and `first` last, so `first` is current and the interface's calls
  // reach only its data. `second` keeps its own system.
  CadInterface cad;
  auto* application = new TwoDocumentApplication();
  CadSetApplication(application);
  int first = 0, second = 0;
  CadDocControl* secondControl = application->ActivateDocument(&second);
  CadDocControl* firstControl = application->ActivateDocument(&first);
  CaeUnitSystem* secondUnits = secondControl->GetData()->HostUnitSystem();
  ASSERT_EQ(CadCurrentDocControl(), firstControl);

  auto* millimetre =
      new CadUnitSystem(CaeMillimeter, CaeRadian, CaeKelvin, CaeNewton, CaeKilogram, CaeSecond, CaeJoule, CaeHertz);
  cad.SetHostUnitSystem(millimetre);
  EXPECT_EQ(firstControl->GetData()->HostUnitSystem(), millimetre);
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), millimetre);
  // A null system changes nothing; `first` still holds `millimetre`.
  cad.SetHostUnitSystem(nullptr);
  EXPECT_EQ(firstControl->GetData()->HostUnitSystem(), millimetre);

  // Switching drawings brings each drawing's own system back.
  CadEvents::DocumentReactivated(&second);
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), secondUnits);
  EXPECT_EQ(secondControl->GetData()->HostUnitSystem(), secondUnits);
  CadEvents::DocumentReactivated(&first);
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), millimetre);
  // GetHostUnit reads from the current host system, so with `first` current again the length unit
  // is millimetres.
  EXPECT_EQ(CaeUnitSystem::GetHostUnit(CaeUtLength), CaeMillimeter);

  CadEvents::ApplicationUnloading();
  delete application;
  // Once the application is unloaded and deleted, no drawing's unit system is left as the host
  // system.
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), nullptr);
}

// Not a fixture test, so it resets the engine itself, then starts the scripted host and loads the
// resource module. The queued point (1, 2, 3) answers acGetPoint, which returns true, overwrites
// the 9s and prints the prompt. A queued Escape makes it return false and leaves the last accepted
// point unchanged.
TEST(PointInput, AcceptsAPointAndLeavesThePointOnCancel) {
  CaeEngine::ResetState();
  cadhost::clearPrintedText();
  cadhost::startHost(true);
  resSetModuleState(resLoadResourceModule(), nullptr);
  double point[3] = {9, 9, 9};
  cadhost::queuePoint(1, 2, 3);
  EXPECT_TRUE(acGetPoint(point));
  EXPECT_EQ(point[0], 1);
  EXPECT_EQ(point[1], 2);
  EXPECT_EQ(point[2], 3);
  EXPECT_NE(cadhost::printedText().find("Concentration point:  "), std::string::npos);
  cadhost::queueEscape();
  EXPECT_FALSE(acGetPoint(point));
  EXPECT_EQ(point[0], 1);
  // Undoes the setup in reverse order and clears the printed text, so later tests start with empty
  // output.
  resResetModuleState();
  cadhost::shutdownHost();
  cadhost::clearPrintedText();
}

}  // namespace
