// The options sheet in-process: its tabs, the Materials page against a real library file in a
// temporary folder, the Units page against the engine's host system, and the Display and Local
// Coordinate System pages against a CAD that reports a local system. Each case drives the running
// sheet the way a person would and then looks at the file, the host units and what the CAD got.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "amg/CaeGraph.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "gui/dialogs/units/UISetupPS.h"
#include "gui/graph2d/UIGraphDlg.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/user_actions.h"
#include "res/ResourceIds.h"
#include "test_env.h"
#include "uis_fixture.h"

namespace {

namespace fs = std::filesystem;

// Converts the stored SI modulus into the psi value the page shows once English units are host:
// 6.9e10 / 6894.757… is about 1.0008e7 psi.
constexpr double kPascalsPerPsi = 6894.757293168361;

// Two materials, SI: E nu rho alpha ultimate yield k c T.
const char* const kLibrary =
    "# test library\n"
    "Material: Aluminium\n"
    " 7.000000e+10 0.330000 2.700000e+03 2.300000e-05 3.100000e+08 2.700000e+08 1.670000e+02 8.960000e+02 "
    "298.150000\n"
    "Material: Steel\n"
    " 2.000000e+11 0.300000 7.850000e+03 1.200000e-05 4.000000e+08 2.500000e+08 4.500000e+01 4.600000e+02 "
    "298.150000\n"
    "Material: Steel\n"
    " 1.900000e+11 0.300000 7.850000e+03 1.250000e-05 3.800000e+08 2.300000e+08 4.300000e+01 4.800000e+02 "
    "373.150000\n";

// Reads in binary so a byte-for-byte comparison before and after a refused or cancelled run
// catches any rewrite of the library, line endings included; an unreadable path gives an empty
// string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Truncates, so each case that rewrites the library starts from exactly the given text, whatever
// an earlier case or run left in the file.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A CAD whose library location, local system, symbols and toolbars are the test's.
class OptionsCad : public uistest::RecordingCad {
 public:
  // Each open hands out a fresh heap library and counts it; DeleteObject counts the return, and
  // the Materials test compares the two counts to check that the sheet gave back every library it
  // opened.
  MaterialLibrary* OpenMaterialLibrary(const CaeString& path) override {
    ++libraryOpens;
    return new MaterialLibrary(path);
  }
  // The object is deleted as a MaterialLibrary, matching what OpenMaterialLibrary hands out.
  void DeleteObject(void* object) override {
    ++libraryReturns;
    delete static_cast<MaterialLibrary*>(object);
  }
  // location is the only store for the library path: the fixture points it at the temporary file,
  // and the Browse test reads it to see whether a chosen file was taken.
  void SetMaterialLibraryLocation(const char* path) override { location = path; }
  CaeString& MaterialLibraryLocation(CaeString& path) override {
    path = location.c_str();
    return path;
  }
  // Counts and then forwards to the base class, so the host system really changes; refusal tests
  // expect the count to stay 0 to show that a refused OK applied no units.
  void SetHostUnitSystem(CaeUnitSystem* system) override {
    ++unitSystemsSet;
    CadInterface::SetHostUnitSystem(system);
  }
  // Reports no local system unless hasLocalSystem is set, and the tab test shows the sheet then
  // offers only Materials and Units. Otherwise it gives plane "Front" and the test's origin,
  // rotation, size and colour, all native: metres and radians.
  int GetLocalCoordSys(CaeString& name, double* origin, double* rotation, double* size, int* colour) override {
    if (!hasLocalSystem) return 0;
    name = "Front";
    for (int i = 0; i < 3; ++i) {
      origin[i] = localOrigin[i];
      rotation[i] = localRotation[i];
    }
    *size = localSize;
    *colour = localColour;
    return 1;
  }
  // Records what the sheet hands back, so the Local Coordinate System test can check that values
  // typed in host units arrive converted to native.
  void SetLocalCoordSys(CaeString& name, double* origin, double* rotation, double* size, int* colour) override {
    sentPlane = name.c_str();
    for (int i = 0; i < 3; ++i) {
      sentOrigin[i] = origin[i];
      sentRotation[i] = rotation[i];
    }
    sentSize = *size;
    sentColour = *colour;
  }
  void ListLocalCoordSystems(CaeList<CaeString>& names) override {
    for (const char* plane : {"Front", "Top"}) names.Append(new CaeString(plane));
  }
  // With toolbars, i % 2 fills 0,1,0,1,0,1; the Display test expects exactly that sequence back,
  // so an untouched toolbar box sends on what it read.
  int GetToolbarVisibility(int* flags) override {
    if (!hasToolbars) return 0;
    for (int i = 0; i < 6; ++i) flags[i] = i % 2;
    return 1;
  }
  // Copies six flags. sentToolbars stays empty when this is never called, which is what the
  // no-toolbars case expects.
  void SetToolbarVisibility(int* flags) override { sentToolbars.assign(flags, flags + 6); }
  // Forwards to the base class so that GetSymbolVisibility afterwards returns what the sheet sent,
  // then records the send and its apply-to-all flag.
  void SetSymbolVisibility(const SymbolVisibility& flags, int applyToAll) override {
    CadInterface::SetSymbolVisibility(flags, applyToAll);
    ++symbolSends;
    sentToAll = applyToAll;
  }

  std::string location;
  int libraryOpens = 0;
  int libraryReturns = 0;
  int unitSystemsSet = 0;
  bool hasLocalSystem = false;
  bool hasToolbars = false;
  // An inch host shows 0.0254 m and 0.0508 m as 1 and 2, shows the rotation of pi/2 as 90 degrees,
  // and shows 0.254 m as 10.
  double localOrigin[3] = {0.0254, 0.0508, 0.0};
  double localRotation[3] = {0.0, 0.0, M_PI / 2};
  double localSize = 0.254;
  int localColour = 5;  // Blue
  std::string sentPlane;
  double sentOrigin[3] = {};
  double sentRotation[3] = {};
  double sentSize = 0;
  int sentColour = 0;
  std::vector<int> sentToolbars;
  int symbolSends = 0;
  // Starts at -1 so a send with applyToAll 0 can be told from no send at all.
  int sentToAll = -1;
};

// The host units of one test, restored afterwards.
class HostUnits {
 public:
  // Builds a system from the five given units plus degree, second and hertz and makes it the host,
  // keeping the system it replaced. system_ is declared before previous_, so it is fully built
  // before its address is installed.
  HostUnits(int length, int temperature, int force, int mass, int energy)
      : system_(length, CaeDegree, temperature, force, mass, CaeSecond, energy, CaeHertz),
        previous_(CaeUnitSystem::SetHostSystem(&system_)) {}
  // Restores the earlier system only while this one is still host; if the sheet has installed
  // another one meanwhile, that one stays.
  ~HostUnits() {
    if (CaeUnitSystem::GetHostSystem() == &system_) CaeUnitSystem::SetHostSystem(previous_);
  }
  // The host holds the address of system_, so a copy would own a system that was never installed
  // and would never match in the destructor.
  HostUnits(const HostUnits&) = delete;
  HostUnits& operator=(const HostUnits&) = delete;

 private:
  CaeUnitSystem system_;
  CaeUnitSystem* previous_;
};

class OptionsSheetTest : public uistest::FrameTest {
 protected:
  // Order matters: the frame comes first, then product resources, app control and the CAD. The
  // library is written into the temporary folder and the CAD pointed at it, so each test starts
  // from Aluminium with one row and Steel with rows at 298.15 and 373.15 K.
  void SetUp() override {
    FrameTest::SetUp();
    productResources_.emplace(1);
    appControl_ = std::make_unique<CadAppControl>();  // unit names and the native system
    cad_ = std::make_unique<OptionsCad>();
    library_ = dir_ / "lib.mat";
    WriteFile(library_, kLibrary);
    cad_->location = library_.string();
  }
  // Tears down in the reverse order of SetUp, after the host system pointer is cleared.
  void TearDown() override {
    CaeUnitSystem::SetHostSystem(nullptr);  // a system the CAD may free with itself
    cad_.reset();
    appControl_.reset();
    productResources_.reset();
    FrameTest::TearDown();
  }

  using Step = std::function<void(CSetupPS&)>;
  // Runs the sheet; each step acts on it while it waits for the user.
  INT_PTR Run(std::vector<Step> steps) {
    // The sheet lives on this stack frame and each queued step holds a reference to it. The driver
    // runs one step each time the modal loop waits, so the steps must end with the sheet closed; a
    // step still queued after DoModal returns would refer to a destroyed sheet.
    CSetupPS sheet("Options");
    for (Step& step : steps) driver.add([step, &sheet](CWnd&) { step(sheet); });
    return sheet.DoModal();
  }
  // Takes whichever page is active when the step runs, so Set, Select and Click act on the tab
  // last chosen, not on a fixed page.
  static CWnd& Page(CSetupPS& sheet) { return *sheet.GetActivePage(); }
  // Dereferences the control without a check, so the id must exist on the page given.
  static std::string Text(CWnd& page, int id) {
    CString text;
    page.GetDlgItem(id)->GetWindowText(text);
    return text.str();
  }
  static Step Set(int id, std::string text) {
    // The user helpers return an empty string on success and a message otherwise; streaming the id
    // makes a failure name the control.
    return [id, text](CSetupPS& s) { EXPECT_EQ(mfc::userSetText(Page(s).m_hWnd, id, text), "") << id; };
  }
  static Step Select(int id, std::string text) {
    return [id, text](CSetupPS& s) { EXPECT_EQ(mfc::userSelect(Page(s).m_hWnd, id, text), "") << id; };
  }
  static Step Click(int id) {
    return [id](CSetupPS& s) { EXPECT_EQ(mfc::userClick(Page(s).m_hWnd, id), "") << id; };
  }
  static Step Tab(std::string name) {
    // Chooses a page by its caption in the sheet's own tab strip, the way a person switches pages.
    return [name](CSetupPS& s) { EXPECT_EQ(mfc::userSelect(s.m_hWnd, AFX_IDC_TAB_CONTROL, name), "") << name; };
  }
  static Step Press(int id) {
    // Sends BN_CLICKED to the sheet itself rather than to a page, which is how IDOK, IDCANCEL and
    // ID_APPLY_NOW reach the sheet's buttons.
    return [id](CSetupPS& s) { s.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  }
  static Step Check(std::function<void(CSetupPS&)> check) { return check; }

  // The rows of a material in the library file as it is on disk now.
  std::vector<std::vector<double>> Rows(const std::string& name) {
    // Reopens the file on every call, so it sees what is on disk and not the sheet's copy in
    // memory. Each row is the temperature followed by kPropCount properties, so property p sits at
    // index 1 + p; an unknown name gives no rows.
    MaterialLibrary library(CaeString(library_.string().c_str()));
    std::vector<std::vector<double>> rows;
    const CaeMaterial* material = library.Find(CaeString(name.c_str()));
    if (!material) return rows;
    CaeArray<double> temperatures;
    material->GetTemps(temperatures);
    for (int i = 0; i < temperatures.Count(); ++i) {
      double values[CaeMaterial::kPropCount];
      material->GetProp(*temperatures.ItemAt(i), values);
      std::vector<double> row{*temperatures.ItemAt(i)};
      row.insert(row.end(), values, values + CaeMaterial::kPropCount);
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string> Names() {
    MaterialLibrary library(CaeString(library_.string().c_str()));
    CaeOwningList<CaeString> names;
    library.ListNames(names);
    std::vector<std::string> out;
    // Walks the owning list from its first node until a node with no item, giving names in library
    // order.
    for (auto* node = names.FirstNode(); node->HasItem(); node = node->Next()) out.push_back(node->Item()->Str());
    return out;
  }
  // Gives an empty string when no message box has been shown yet.
  std::string LastBox() const { return driver.boxes().empty() ? std::string() : driver.boxes().back().text; }

  kestrum::test::TempDir dir_;
  fs::path library_;
  std::unique_ptr<OptionsCad> cad_;

 private:
  std::optional<ResourceSetter> productResources_;
  std::unique_ptr<CadAppControl> appControl_;
};

// ---- the sheet ----

TEST_F(OptionsSheetTest, TabsFollowWhetherTheHostHasALocalSystem) {
  const struct {
    bool local;
    std::vector<std::string> tabs;
  } cases[] = {{false, {"Materials", "Units"}}, {true, {"Materials", "Units", "Display", "Local Coordinate System"}}};
  // hasLocalSystem alone decides the tab set: two tabs without a local system, four with one.
  for (const auto& c : cases) {
    cad_->hasLocalSystem = c.local;
    std::vector<std::string> tabs;
    EXPECT_EQ(Run({[&](CSetupPS& s) {
                     CTabCtrl* strip = s.GetTabControl();
                     for (int i = 0; i < strip->GetItemCount(); ++i) {
                       // The caption buffer starts zeroed and its size is passed as cchTextMax, so
                       // a long caption is cut off rather than overrunning.
                       char text[64] = {};
                       TCITEM item;
                       item.mask = TCIF_TEXT;
                       item.pszText = text;
                       item.cchTextMax = sizeof text;
                       strip->GetItem(i, &item);
                       tabs.push_back(text);
                     }
                   },
                   Press(IDCANCEL)}),
              IDCANCEL);
    EXPECT_EQ(tabs, c.tabs);
  }
}

TEST_F(OptionsSheetTest, TheLastPageIsRememberedButApplyNowDoesNotMoveIt) {
  // UISetupActivePage keeps the index of the page the sheet closed on; a cancel on Units leaves 1.
  EXPECT_EQ(Run({Tab("Units"), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(UISetupActivePage, 1);
  int opened = -1;
  // The first step reads the page the reopened sheet starts on. The run then ends on Materials, so
  // the remembered index becomes 0 despite the Apply Now pressed while Units was showing.
  EXPECT_EQ(Run({[&](CSetupPS& s) { opened = s.GetActiveIndex(); }, Tab("Materials"), Press(ID_APPLY_NOW), Tab("Units"),
                 Press(ID_APPLY_NOW), Tab("Materials"), Press(IDOK)}),
            IDOK);
  EXPECT_EQ(opened, 1) << "reopened on the Units page";
  EXPECT_EQ(UISetupActivePage, 0);
}

// ---- Materials ----

TEST_F(OptionsSheetTest, AnEditedModulusReachesTheFileInSIAndCancelLeavesItAlone) {
  const std::string before = ReadFile(library_);
  // Selecting Steel shows its first row, the one at 298.15 K.
  EXPECT_EQ(Run({Select(IDC_MAT_NAME, "Steel"), Set(IDC_MAT_MODULUS, "2.1e11"), Press(IDCANCEL)}), IDCANCEL);
  EXPECT_EQ(ReadFile(library_), before) << "Cancel while it reads Cancel";

  std::string shear;
  EXPECT_EQ(Run({Select(IDC_MAT_NAME, "Steel"), Set(IDC_MAT_MODULUS, "2.6e11"),
                 [&](CSetupPS& s) { shear = Text(Page(s), IDC_MAT_SHEAR); }, Press(IDOK)}),
            IDOK);
  // With nu 0.3, G = 2.6e11 / (2 × 1.3) = 1.00000e+11, shown with five decimals.
  EXPECT_EQ(shear, "1.00000e+11") << "G = E / 2 (1 + nu)";
  const auto rows = Rows("Steel");
  ASSERT_EQ(rows.size(), 2u);
  // rows[0] is Steel's 298.15 K row, the one that was on the page.
  EXPECT_DOUBLE_EQ(rows[0][1 + CaeMaterial::kModulus], 2.6e11);
  EXPECT_DOUBLE_EQ(rows[1][1 + CaeMaterial::kModulus], 1.9e11) << "the other row is copied unchanged";
  EXPECT_DOUBLE_EQ(Rows("Aluminium")[0][1 + CaeMaterial::kModulus], 7e10);
  EXPECT_EQ(UICurrentMaterialName, "Steel");
  EXPECT_EQ(cad_->libraryOpens, cad_->libraryReturns) << "every library given back";
}

// "&Graph..." commits the material first, so the graph shows the modulus just typed; the graph
// dialog lists the eight properties with their host units and has the material ticked.
TEST_F(OptionsSheetTest, GraphPlotsTheMaterialWithTheEditJustTyped) {
  std::vector<std::string> properties;
  std::string checkedMaterial;
  // Built by hand instead of through Run because one step works on the graph dialog the driver
  // passes in, not on the sheet.
  CSetupPS sheet("Options");
  driver.add([&](CWnd&) { EXPECT_EQ(mfc::userSelect(Page(sheet).m_hWnd, IDC_MAT_NAME, "Steel"), ""); });
  driver.add([&](CWnd&) { EXPECT_EQ(mfc::userSetText(Page(sheet).m_hWnd, IDC_MAT_MODULUS, "2.6e11"), ""); });
  driver.add([&](CWnd&) { EXPECT_EQ(mfc::userClick(Page(sheet).m_hWnd, IDC_MAT_GRAPH), ""); });
  // This step runs while the graph dialog is modal, and that dialog is the window it receives.
  driver.add([&](CWnd& dialog) {
    auto* list = static_cast<CListBox*>(dialog.GetDlgItem(IDC_GRAPH_PROPERTIES));
    for (int i = 0; i < list->GetCount(); ++i) {
      CString text;
      list->GetText(i, text);
      properties.push_back(text.str());
    }
    auto* materials = static_cast<CCheckListBox*>(dialog.GetDlgItem(IDC_GRAPH_MATERIALS));
    for (int i = 0; i < materials->GetCount(); ++i)
      if (materials->GetCheck(i) == BST_CHECKED) {
        CString text;
        materials->GetText(i, text);
        checkedMaterial = text.str();
      }
    // Young's modulus only.
    for (const char* other : {"Mass Density", "Shear Modulus", "Maximum Yield Stress", "Ultimate Stress"})
      EXPECT_EQ(mfc::userCheckEntry(dialog.m_hWnd, IDC_GRAPH_PROPERTIES, other, false), "") << other;
    // After OK the graph window stays open; it is checked once the sheet has closed and then
    // closed by CloseAll.
    dialog.SendMessage(WM_COMMAND, IDOK);
  });
  driver.add([&](CWnd&) { sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
  sheet.DoModal();
  const std::vector<std::string> expected = {"Mass Density",         "Young's Modulus", "Shear Modulus",
                                             "Maximum Yield Stress", "Ultimate Stress", "Thermal Conductivity",
                                             "Coeff. of Expansion",  "Specific Heat"};
  EXPECT_EQ(properties, expected);
  EXPECT_EQ(checkedMaterial, "Steel");
  const std::vector<CGraphDlg*> windows = CGraphDlg::OpenWindows();
  ASSERT_EQ(windows.size(), 1u);
  const CaeGraph* modulus = windows[0]->m_graph;
  // One polyline, since Young's Modulus is the only property left ticked and Steel the only
  // material.
  ASSERT_EQ(modulus->NumPolyLine(), 1);
  EXPECT_STREQ(modulus->YAxis().Name().c_str(), "Young's Modulus N/m^2");
  double x = 0, y = 0;
  ASSERT_TRUE(modulus->GetPolyLine(0)->GetPoint(x, y, 0));
  // The first point is Steel's first temperature, 298.15 K, with the modulus in N/m^2 as the host
  // is SI.
  EXPECT_DOUBLE_EQ(x, 298.15);
  EXPECT_DOUBLE_EQ(y, 2.6e11) << "the edit reached the library before the graph";
  CGraphDlg::CloseAll();
}

TEST_F(OptionsSheetTest, ShearModulusFollowsModulusAndPoisson) {
  std::string shear;
  // No material is chosen, so the edits land on whatever the page shows first, and the sheet is
  // cancelled, so nothing is written.
  Run({Set(IDC_MAT_MODULUS, "200000"), Set(IDC_MAT_POISSON, "0.3"),
       [&](CSetupPS& s) { shear = Text(Page(s), IDC_MAT_SHEAR); }, Press(IDCANCEL)});
  // 200000 / (2 × 1.3) = 76923.08, shown as 7.69231e+04.
  EXPECT_EQ(shear, "7.69231e+04");
}

TEST_F(OptionsSheetTest, RefusedValuesKeepTheSheetOpenWithTheEditsAndTheFileUnchanged) {
  // Each refusal names the rule the value breaks: its limits, the largest in the host's units.
  const std::string modulus = "Young's Modulus (above 0, at most 1e+13 N/m^2)\n";
  const std::string poisson =
      "Poisson's Ratio (above 0 and below 0.499: nearly incompressible materials lock the solid elements and give "
      "wrong answers)\n";
  const std::string density = "Mass Density (above 0, at most 100000 kg/m^3)\n";
  const std::string yield = "Maximum Yield Stress (above 0, at most 1e+13 N/m^2)\n";
  const struct {
    const char* name;
    int id;
    const char* value;
    std::string line;
  } cases[] = {{"Poisson 0.5", IDC_MAT_POISSON, "0.5", poisson},
               // A nearly incompressible solid locks: 0.4999999 solved with a 2,812 % error estimate.
               {"Poisson 0.4999999", IDC_MAT_POISSON, "0.4999999", poisson},
               {"Poisson 0.499", IDC_MAT_POISSON, "0.499", poisson},
               {"density 0", IDC_MAT_DENSITY, "0", density},
               {"modulus -1", IDC_MAT_MODULUS, "-1", modulus},
               {"yield 0", IDC_MAT_YIELD, "0", yield},
               {"ultimate 0", IDC_MAT_ULTIMATE, "0", "Allowable Stress (above 0, at most 1e+13 N/m^2)\n"},
               // Nothing beyond what a real material has: such a value would poison the library.
               {"modulus inf", IDC_MAT_MODULUS, "inf", modulus},
               {"modulus 1e308", IDC_MAT_MODULUS, "1e+308", modulus},
               {"density nan", IDC_MAT_DENSITY, "nan", density},
               {"yield 1e300", IDC_MAT_YIELD, "1e+300", yield},
               {"conductivity 1e308", IDC_MAT_CONDUCTIVITY, "1e+308",
                "Thermal Conductivity (above 0, at most 100000 J/sec/m/K)\n"},
               {"specific heat -inf", IDC_MAT_SPECIFIC_HEAT, "-inf", "Specific Heat (above 0, at most 1e+06 J/kg/K)\n"},
               {"expansion 1e308", IDC_MAT_EXPANSION, "1e+308",
                "Thermal Coefficient of Expansion (size at most 0.01 per kelvin)\n"}};
  // One snapshot for all cases: none of them may write anything.
  const std::string before = ReadFile(library_);
  // Each case types one bad value, switches to Units and picks English, then presses OK. The step
  // after OK only runs if the refusal kept the sheet open; it reads the value from page 0, which
  // is no longer the active page.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t boxes = driver.boxes().size();
    std::string kept;
    bool open = false;
    // Choosing English on the Units page must not be applied either.
    EXPECT_EQ(Run({Set(c.id, c.value), Tab("Units"), Click(IDC_UNITS_ENGLISH), Press(IDOK),
                   [&](CSetupPS& s) {
                     open = s.m_hWnd != nullptr;
                     kept = Text(*s.GetPage(0), c.id);
                   },
                   Press(IDCANCEL)}),
              IDCANCEL);
    // Exactly one box per case: the refusal is shown once.
    ASSERT_EQ(driver.boxes().size(), boxes + 1);
    // The box is the heading resource followed by the line naming the broken rule. The cases show
    // 0.499 itself is refused, so Poisson must stay below it.
    EXPECT_EQ(LastBox(), std::string(resLoadString(IDS_MATERIAL_VALUES_HEAD).c_str()) + c.line);
    EXPECT_TRUE(open);
    EXPECT_EQ(kept, c.value);
    // Units unchanged and no unit system sent: the refusal on Materials stopped the whole OK,
    // English included.
    EXPECT_EQ(CaeUnitSystem::GetHostUnit(CaeUtLength), CaeMeter);
    EXPECT_EQ(cad_->unitSystemsSet, 0);
  }
  EXPECT_EQ(ReadFile(library_), before);
}

TEST_F(OptionsSheetTest, ANonNumberOnAnyPageIsRefusedByTheToolkitAndNothingIsApplied) {
  const std::string before = ReadFile(library_);
  int activeAfterOk = -1;
  // The modulus is valid and density is not; the toolkit's number check refuses "heavy" and keeps
  // the sheet on page 0, so neither edit is written and no units are applied.
  EXPECT_EQ(Run({Set(IDC_MAT_MODULUS, "2.2e11"), Set(IDC_MAT_DENSITY, "heavy"), Press(IDOK),
                 [&](CSetupPS& s) { activeAfterOk = s.GetActiveIndex(); }, Press(IDCANCEL)}),
            IDCANCEL);
  ASSERT_FALSE(driver.boxes().empty());
  EXPECT_EQ(LastBox(), "Please enter a number.");
  EXPECT_EQ(activeAfterOk, 0);
  EXPECT_EQ(ReadFile(library_), before);
  EXPECT_EQ(cad_->unitSystemsSet, 0);
}

// A modulus typed while the host shows SI is stored as typed, even when English is chosen in the
// same OK.
TEST_F(OptionsSheetTest, PendingEditsKeepTheUnitsTheyWereTypedIn) {
  EXPECT_EQ(Run({Select(IDC_MAT_NAME, "Aluminium"), Set(IDC_MAT_MODULUS, "6.9e10"), Tab("Units"),
                 Click(IDC_UNITS_ENGLISH), Press(IDOK)}),
            IDOK);
  // The value is stored as typed in pascals, although the same OK then made pound force the host
  // unit.
  EXPECT_DOUBLE_EQ(Rows("Aluminium")[0][1 + CaeMaterial::kModulus], 6.9e10);
  EXPECT_EQ(CaeUnitSystem::GetHostUnit(CaeUtForce), CaePoundForce);
  // Shown again, the value reads in psi.
  std::string shown;
  // The previous run ended on Units and the sheet reopens on the remembered page, so Materials
  // must be chosen again.
  EXPECT_EQ(Run({Tab("Materials"), Select(IDC_MAT_NAME, "Aluminium"),
                 [&](CSetupPS& s) { shown = Text(Page(s), IDC_MAT_MODULUS); }, Press(IDCANCEL)}),
            IDCANCEL);
  // The tolerance is relative, 1e-5 of the expected psi value, which allows for the rounding of
  // the text shown.
  EXPECT_NEAR(std::stod(shown), 6.9e10 / kPascalsPerPsi, 1e-5 * 6.9e10 / kPascalsPerPsi);
}

// A row whose temperature the shown text cannot give back exactly (fahrenheit to 4 decimals) still
// takes the edits made on it.
TEST_F(OptionsSheetTest, TheRowEditedIsTheRowSelectedInAnyTemperatureUnit) {
  // 293.123456 K is 67.9522208 °F; shown as 67.9522, it converts back to about 293.123444 K. The
  // 1e-9 check below shows the row kept its exact stored temperature instead of taking that
  // rounded one.
  WriteFile(library_,
            "Material: Odd\n"
            " 1.000000e+11 0.300000 5.000000e+03 1.000000e-05 3.000000e+08 2.000000e+08 1.000000e+01 "
            "4.000000e+02 293.123456\n");
  HostUnits english(CaeInch, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeBtu);
  EXPECT_EQ(Run({Set(IDC_MAT_POISSON, "0.25"), Press(IDOK)}), IDOK);
  const auto rows = Rows("Odd");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NEAR(rows[0][0], 293.123456, 1e-9);
  EXPECT_DOUBLE_EQ(rows[0][1 + CaeMaterial::kPoisson], 0.25);
}

// The cases show the rule: start at 298.15 K (25 °C) in host units and step up one host unit while
// that temperature is taken. Kelvin with 298.15 and 299.15 taken gives 300.15; Celsius with 0 °C
// listed gives 25; Celsius with 25 °C listed gives 26.
TEST_F(OptionsSheetTest, NewTemperaturesStartAtRoomTemperatureInHostUnits) {
  const struct {
    const char* name;
    int temperatureUnit;
    const char* library;
    const char* added;
  } cases[] = {
      {"kelvin after 298.15 and 299.15", CaeKelvin,
       "Material: M\n 1e11 0.3 5e3 1e-5 3e8 2e8 10 400 298.15\nMaterial: M\n 1e11 0.3 5e3 1e-5 3e8 2e8 10 400 299.15\n",
       "300.1500"},
      {"celsius", CaeCelsius, "Material: M\n 1e11 0.3 5e3 1e-5 3e8 2e8 10 400 273.15\n", "25.0000"},
      {"celsius with 25 listed", CaeCelsius, "Material: M\n 1e11 0.3 5e3 1e-5 3e8 2e8 10 400 298.15\n", "26.0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(library_, c.library);
    // Made inside the loop so each case installs its own temperature unit and restores the
    // previous one at the end of the iteration.
    HostUnits units(CaeMeter, c.temperatureUnit, CaeNewton, CaeKilogram, CaeJoule);
    std::string shown;
    EXPECT_EQ(
        Run({Click(IDC_MAT_TEMP_NEW), [&](CSetupPS& s) { shown = Text(Page(s), IDC_MAT_TEMPERATURE); }, Press(IDOK)}),
        IDOK);
    EXPECT_EQ(shown, c.added);
    const auto rows = Rows("M");
    ASSERT_FALSE(rows.empty());
    // The text shown is converted from host to native and compared with the last row on disk,
    // where the new temperature was appended.
    EXPECT_NEAR(rows.back()[0], CaeUnit::HostToNative(CaeUtTemperature, std::stod(c.added)), 1e-9);
  }
}

// A refused temperature is told once (when the focus leaves it, the OK that took the focus adds no
// second box), stays to be corrected, and nothing is written: not the row at its old temperature,
// nor the values typed beside it.
TEST_F(OptionsSheetTest, ATypedTemperatureMovesTheRowUnlessAnotherRowIsThere) {
  const struct {
    const char* name;
    const char* typed;
    std::vector<double> temperatures;
    bool refused;
  } cases[] = {{"hair's breadth", "298.150001", {298.15, 373.15}, false},
               {"moved", "298.16", {373.15, 298.16}, false},
               {"onto the other row", "373.15", {298.15, 373.15}, true},
               {"beyond any material", "1e308", {298.15, 373.15}, true},
               {"below absolute zero", "-5", {298.15, 373.15}, true},
               {"absolute zero", "0", {298.15, 373.15}, true},
               {"not a number", "nan", {298.15, 373.15}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(library_, kLibrary);
    const size_t boxes = driver.boxes().size();
    std::string kept;
    // The modulus is typed after the temperature, so the temperature is checked when focus leaves
    // it.
    std::vector<Step> steps = {Select(IDC_MAT_NAME, "Steel"), Set(IDC_MAT_TEMPERATURE, c.typed),
                               Set(IDC_MAT_MODULUS, "2.2e11"), Press(IDOK)};
    // Only refused cases queue more steps; after an accepted OK the sheet is gone, and a queued
    // step would still refer to it.
    if (c.refused) {
      steps.push_back([&](CSetupPS& s) { kept = Text(Page(s), IDC_MAT_TEMPERATURE); });
      steps.push_back(Press(IDCANCEL));
    }
    EXPECT_EQ(Run(steps), c.refused ? IDCANCEL : IDOK);
    EXPECT_EQ(driver.boxes().size(), boxes + (c.refused ? 1 : 0));
    std::vector<double> temperatures;
    for (const auto& row : Rows("Steel")) temperatures.push_back(row[0]);
    ASSERT_EQ(temperatures.size(), c.temperatures.size());
    // "hair's breadth" leaves the row at 298.15 within 1e-9, and "moved" puts 298.16 after 373.15:
    // rows keep their file order and are not sorted.
    for (size_t i = 0; i < temperatures.size(); ++i) EXPECT_NEAR(temperatures[i], c.temperatures[i], 1e-9);
    // Taken, the edit went to the row the page showed, wherever it is now; refused, nowhere.
    bool edited = false;
    // Exact comparison is intended: the page writes 2.2e11 as typed, with no unit conversion,
    // since the host is SI.
    for (const auto& row : Rows("Steel")) edited = edited || row[1 + CaeMaterial::kModulus] == 2.2e11;
    EXPECT_EQ(edited, !c.refused);
    if (c.refused) {
      EXPECT_EQ(kept, c.typed);
      EXPECT_EQ(ReadFile(library_), kLibrary);
    }
  }
}

// A name is refused if any entry begins with it: NewMaterial1 is a prefix of NewMaterial10, so
// with only 10 present the first free name is NewMaterial2.
TEST_F(OptionsSheetTest, NewMaterialsTakeTheFirstNameNoEntryBeginsWith) {
  const struct {
    const char* name;
    std::vector<const char*> present;
    const char* expected;
  } cases[] = {{"1 and 2 taken", {"NewMaterial1", "NewMaterial2"}, "NewMaterial3"},
               {"only 10 taken", {"NewMaterial10"}, "NewMaterial2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = kLibrary;
    for (const char* name : c.present)
      text += std::string("Material: ") + name + "\n 1e11 0.3 5e3 1e-5 3e8 2e8 10 400 298.15\n";
    WriteFile(library_, text);
    // The modulus edit is pending when NEW is clicked; both the copy and Steel end up with 2.4e11.
    EXPECT_EQ(Run({Select(IDC_MAT_NAME, "Steel"), Set(IDC_MAT_MODULUS, "2.4e11"), Click(IDC_MAT_NEW), Press(IDOK)}),
              IDOK);
    const auto copy = Rows(c.expected);
    ASSERT_EQ(copy.size(), 2u) << "all of Steel's rows";
    EXPECT_DOUBLE_EQ(copy[0][1 + CaeMaterial::kModulus], 2.4e11);
    EXPECT_DOUBLE_EQ(Rows("Steel")[0][1 + CaeMaterial::kModulus], 2.4e11) << "committed before the copy";
  }
}

// NEW's copy reaches the file only with the commit that accepts its values: Cancel after NEW, or
// after its values were refused, leaves the file as it was; a copy deleted before any commit
// leaves nothing behind.
TEST_F(OptionsSheetTest, ANewMaterialIsWrittenOnlyWhenItsValuesAreAccepted) {
  const std::string before = ReadFile(library_);
  const struct {
    const char* name;
    std::vector<Step> afterNew;
  } cases[] = {
      {"cancelled", {Press(IDCANCEL)}},
      // One step, so that an OK that closed the sheet leaves no step behind for the next one.
      {"refused, then cancelled",
       {Set(IDC_MAT_POISSON, "0.4999999"),
        [](CSetupPS& s) {
          // Press(IDOK) is called directly inside this step; if the refusal kept the sheet open,
          // Cancel closes it in the same step.
          Press(IDOK)(s);
          if (s.m_hWnd) Press(IDCANCEL)(s);
        }}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Step> steps = {Select(IDC_MAT_NAME, "Steel"), Click(IDC_MAT_NEW)};
    steps.insert(steps.end(), c.afterNew.begin(), c.afterNew.end());
    // Both cases end by cancelling, and the file must match the snapshot taken before them.
    EXPECT_EQ(Run(steps), IDCANCEL);
    EXPECT_EQ(ReadFile(library_), before);
  }
  // Answers the delete confirmation with Yes.
  driver.answer(IDYES);
  EXPECT_EQ(Run({Select(IDC_MAT_NAME, "Steel"), Click(IDC_MAT_NEW), Click(IDC_MAT_DELETE), Press(IDOK)}), IDOK);
  // The copy never reached the file, so deleting it leaves the original two names.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Aluminium", "Steel"}));
  // Accepted on OK: the copy holds every row of the material it was made from.
  EXPECT_EQ(Run({Select(IDC_MAT_NAME, "Steel"), Click(IDC_MAT_NEW), Set(IDC_MAT_POISSON, "0.45"), Press(IDOK)}), IDOK);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Aluminium", "Steel", "NewMaterial1"}));
  const auto copy = Rows("NewMaterial1");
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_DOUBLE_EQ(copy[0][1 + CaeMaterial::kPoisson], 0.45);
  EXPECT_DOUBLE_EQ(Rows("Steel")[0][1 + CaeMaterial::kPoisson], 0.3);
}

TEST_F(OptionsSheetTest, RenamesAreRefusedWhenEmptyOrTakenAndDeleteRemovesWhatTheLibraryHolds) {
  const struct {
    const char* name;
    const char* typed;
    UINT refusal;
  } refused[] = {{"empty", "", IDS_MATERIAL_NAME_EMPTY}, {"taken", "Aluminium", IDS_MATERIAL_NAME_TAKEN}};
  const std::string before = ReadFile(library_);
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const size_t boxes = driver.boxes().size();
    // The rename must be refused before Cancel: one box is shown even though the run ends by
    // cancelling.
    EXPECT_EQ(Run({Select(IDC_MAT_NAME, "Steel"), Set(IDC_MAT_NAME, c.typed), Set(IDC_MAT_MODULUS, "2.2e11"),
                   Press(IDCANCEL)}),
              IDCANCEL);
    ASSERT_EQ(driver.boxes().size(), boxes + 1);
    // Only the first 20 characters of the refusal text are looked for, so the box may hold more
    // than that string.
    EXPECT_NE(LastBox().find(std::string(resLoadString(c.refusal).c_str()).substr(0, 20)), std::string::npos)
        << LastBox();
  }
  EXPECT_EQ(ReadFile(library_), before);

  EXPECT_EQ(Run({Select(IDC_MAT_NAME, "Steel"), Set(IDC_MAT_NAME, "Carbon steel"), Set(IDC_MAT_MODULUS, "2.2e11"),
                 Press(IDOK)}),
            IDOK);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Aluminium", "Carbon steel"}));
  // The rename carries both of Steel's rows.
  EXPECT_EQ(Rows("Carbon steel").size(), 2u);

  // Renamed and deleted before any commit: the material the library holds goes.
  driver.answer(IDYES);
  // Aluminium is renamed to Alloy and deleted in the same run, so neither name is left in the
  // file.
  EXPECT_EQ(Run({Select(IDC_MAT_NAME, "Aluminium"), Set(IDC_MAT_NAME, "Alloy"), Set(IDC_MAT_MODULUS, "7.1e10"),
                 Click(IDC_MAT_DELETE), Press(IDOK)}),
            IDOK);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Carbon steel"}));
}

TEST_F(OptionsSheetTest, BrowseKeepsTheLibraryWhenTheChosenOneCannotBeRead) {
  const fs::path other = dir_ / "other.mat";
  WriteFile(other, "Material: Copper\n 1.1e11 0.34 8.9e3 1.7e-5 2.2e8 7e7 400 385 298.15\n");
  // Answers every file dialog with the path of the case, standing in for a person choosing it.
  struct FileUser : uistest::RecordingDriver {
    std::optional<std::string> onFileDialog(const mfc::FileDialogRequest&) override { return path; }
    std::string path;
  };
  const struct {
    const char* name;
    fs::path chosen;
    bool taken;
  } cases[] = {{"a folder", dir_.path(), false}, {"missing", dir_ / "none.mat", false}, {"readable", other, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(library_, kLibrary);
    // Reset on every case, since the readable case moves the location to the other file.
    cad_->location = library_.string();
    FileUser user;
    user.path = c.chosen.string();
    // Installed in place of the fixture's driver, so the steps below are queued on user and its
    // boxes are counted; the previous driver is put back after DoModal.
    mfc::UserDriver* previous = mfc::installUserDriver(&user);
    std::vector<std::string> listed;
    CSetupPS sheet("Options");
    user.add([&sheet](CWnd&) { mfc::userSelect(Page(sheet).m_hWnd, IDC_MAT_NAME, "Steel"); });
    user.add([&sheet](CWnd&) { mfc::userSetText(Page(sheet).m_hWnd, IDC_MAT_MODULUS, "2.3e11"); });
    user.add([&sheet](CWnd&) { mfc::userClick(Page(sheet).m_hWnd, IDC_MAT_BROWSE); });
    user.add([&sheet, &listed](CWnd&) {
      auto* combo = static_cast<CComboBox*>(Page(sheet).GetDlgItem(IDC_MAT_NAME));
      for (int i = 0; i < combo->GetCount(); ++i) {
        CString text;
        combo->GetLBText(i, text);
        listed.push_back(text.str());
      }
      sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    sheet.DoModal();
    mfc::installUserDriver(previous);
    // In every case the pending edit is written to the old library before the browse.
    EXPECT_DOUBLE_EQ(Rows("Steel")[0][1 + CaeMaterial::kModulus], 2.3e11) << "the edit went to the old file first";
    EXPECT_EQ(cad_->location, c.taken ? other.string() : library_.string());
    const std::vector<std::string> expected =
        c.taken ? std::vector<std::string>{"Copper"} : std::vector<std::string>{"Aluminium", "Steel"};
    EXPECT_EQ(listed, expected);
    // A file that cannot be read gives exactly one box and leaves the list and location as they
    // were; a readable one gives none.
    EXPECT_EQ(user.boxes().size(), c.taken ? 0u : 1u);
  }
}

// ---- Apply Now and OK ----

TEST_F(OptionsSheetTest, OkAfterApplyNowAppliesWhatChangedSinceAndOnlyThat) {
  // A refused Apply Now, then the value mended: OK applies it.
  EXPECT_EQ(Run({Set(IDC_MAT_POISSON, "0.7"), Press(ID_APPLY_NOW), Set(IDC_MAT_POISSON, "0.28"), Press(IDOK)}), IDOK);
  // No material is chosen, so the edits go to Aluminium, the first shown.
  EXPECT_DOUBLE_EQ(Rows("Aluminium")[0][1 + CaeMaterial::kPoisson], 0.28);

  // A successful Apply Now, then nothing changed: OK closes without a second apply.
  const int before = cad_->unitSystemsSet;
  // CGS is applied once by Apply Now; OK with nothing changed since sends no second system.
  EXPECT_EQ(Run({Tab("Units"), Click(IDC_UNITS_CGS), Press(ID_APPLY_NOW), Press(IDOK)}), IDOK);
  EXPECT_EQ(cad_->unitSystemsSet, before + 1);

  // A successful Apply Now, then a change: OK applies it.
  EXPECT_EQ(Run({Tab("Units"), Click(IDC_UNITS_ENGLISH), Press(ID_APPLY_NOW), Tab("Materials"),
                 Set(IDC_MAT_POISSON, "0.29"), Press(IDOK)}),
            IDOK);
  // English was applied by Apply Now, and OK still writes the later Poisson edit.
  EXPECT_DOUBLE_EQ(Rows("Aluminium")[0][1 + CaeMaterial::kPoisson], 0.29);
}

// ---- Units ----

TEST_F(OptionsSheetTest, UnitsApplyMakesTheChosenSystemTheHostsAndMarksTheGuide) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> units;  // length, angle, temperature, force, mass, time, energy, frequency
  } cases[] = {
      {"English",
       {Click(IDC_UNITS_ENGLISH)},
       {CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz}},
      {"custom",
       {Click(IDC_UNITS_CUSTOM), Select(IDC_UNITS_LENGTH, "millimeter"), Select(IDC_UNITS_FORCE, "kip")},
       {CaeMillimeter, CaeDegree, CaeKelvin, CaeKip, CaeKilogram, CaeSecond, CaeJoule, CaeHertz}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that the guide mark checked below comes from this run alone.
    UIClearWizardState();
    std::vector<Step> steps{Tab("Units")};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    steps.push_back(Press(IDOK));
    EXPECT_EQ(Run(steps), IDOK);
    // Host unit types 0 to 7 are read in the order the comment on units gives.
    for (int type = 0; type < 8; ++type)
      EXPECT_EQ(CaeUnitSystem::GetHostUnit(type), c.units[static_cast<size_t>(type)]) << type;
    EXPECT_EQ(UIGetWizardTabState(2), 1);
    // Back to SI for the next case, through the page again.
    EXPECT_EQ(Run({Tab("Units"), Click(IDC_UNITS_SI_M), Press(IDOK)}), IDOK);
    EXPECT_EQ(CaeUnitSystem::GetHostUnit(CaeUtLength), CaeMeter);
  }
}

// ---- Display and Local Coordinate System ----

TEST_F(OptionsSheetTest, DisplayPageSendsTheSymbolFlagsAndToolbarsWhenTheHostHasThem) {
  // Needed for the Display tab to exist.
  cad_->hasLocalSystem = true;
  for (bool toolbars : {false, true}) {
    SCOPED_TRACE(toolbars ? "toolbars" : "no toolbars");
    cad_->hasToolbars = toolbars;
    cad_->sentToolbars.clear();
    // Both start at the opposite of the expected value, so the checks fail if the step never ran.
    bool resultsEnabled = true;
    bool toolbarBoxEnabled = false;
    EXPECT_EQ(Run({Tab("Display"),
                   [&](CSetupPS& s) {
                     resultsEnabled = Page(s).GetDlgItem(IDC_DISPLAY_RESULTS)->IsWindowEnabled();
                     toolbarBoxEnabled = Page(s).GetDlgItem(IDC_DISPLAY_TB_ADD)->IsWindowEnabled();
                   },
                   Click(IDC_DISPLAY_LOADS), Select(IDC_DISPLAY_APPLY_TO, "All Views"), Press(IDOK)}),
              IDOK);
    EXPECT_FALSE(resultsEnabled) << "no current result set";
    EXPECT_EQ(toolbarBoxEnabled, toolbars);
    SymbolVisibility flags;
    cad_->GetSymbolVisibility(flags);
    EXPECT_EQ(flags.loads, 0) << "unticked";
    // Mesh was not touched and stays 1.
    EXPECT_EQ(flags.mesh, 1);
    EXPECT_EQ(cad_->sentToAll, 1);
    const std::vector<int> expected = toolbars ? std::vector<int>{0, 1, 0, 1, 0, 1} : std::vector<int>{};
    EXPECT_EQ(cad_->sentToolbars, expected);
    // Resets the CAD's flags with a default-constructed value and applyToAll 0, so the second
    // iteration starts like the first.
    CadInterface::GetCurrent()->SetSymbolVisibility(SymbolVisibility(), 0);
  }
}

TEST_F(OptionsSheetTest, LocalSystemIsShownInHostUnitsAndHandedBackNative) {
  cad_->hasLocalSystem = true;
  // Inch host: lengths show in inches and rotations in degrees.
  HostUnits english(CaeInch, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeBtu);
  std::string originX, rotationZ, lengthUnit, colour;
  EXPECT_EQ(Run({Tab("Local Coordinate System"),
                 [&](CSetupPS& s) {
                   originX = Text(Page(s), IDC_LCS_ORIGIN_X);
                   rotationZ = Text(Page(s), IDC_LCS_ROTATION_Z);
                   lengthUnit = Text(Page(s), IDC_LCS_LENGTH_UNIT);
                   colour = Text(Page(s), IDC_LCS_COLOR);
                 },
                 Set(IDC_LCS_ORIGIN_Y, "3"), Select(IDC_LCS_COLOR, "Red"), Press(IDOK)}),
            IDOK);
  // 0.0254 m reads as 1 inch and pi/2 as 90 degrees.
  EXPECT_DOUBLE_EQ(std::stod(originX), 1.0);
  EXPECT_NEAR(std::stod(rotationZ), 90.0, 1e-9);
  EXPECT_EQ(lengthUnit, "inch");
  EXPECT_EQ(colour, "Blue");
  EXPECT_EQ(cad_->sentPlane, "Front");
  EXPECT_NEAR(cad_->sentOrigin[0], 0.0254, 1e-12);
  // The 3 typed in inches comes back as 3 × 0.0254 = 0.0762 m; the untouched values return
  // unchanged.
  EXPECT_NEAR(cad_->sentOrigin[1], 3 * 0.0254, 1e-12);
  EXPECT_NEAR(cad_->sentRotation[2], M_PI / 2, 1e-12);
  EXPECT_NEAR(cad_->sentSize, 0.254, 1e-12);
  // Choosing Red sends colour 1, where the CAD reported 5, shown as Blue.
  EXPECT_EQ(cad_->sentColour, 1);
}

}  // namespace
