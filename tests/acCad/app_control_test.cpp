// The host's application controller: which material library it starts with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CadInterface/AcCadAppControl.h"
#include "amg/CaeConfig.h"
#include "amg/CaeEngine.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "frame_support.h"
#include "mfc/driver.h"
#include "test_env.h"

namespace {

// Folders under the case's temporary folder. "lib/mine.mat" and "mcad/support/mcad.mat" exist;
// "root/zq_fea.mat" never does; "empty" holds nothing.
struct LibraryCase {
  const char* name;
  const char* matLibLoc;     // "" for none; "<tmp>" stands for the temporary folder
  const char* installation;  // "MCAD Installation Directory", same convention
  const char* expected;      // the chosen path, same convention
  bool warned;               // MatLibLoc names a file that does not exist: told once, jobs refused
};

class MaterialLibraryChoiceTest : public ::testing::TestWithParam<LibraryCase> {
 protected:
  void SetUp() override {
    CaeEngine::ResetState();
    resSetModuleState(resLoadResourceModule(), nullptr);
    std::filesystem::create_directories(dir / "lib");
    std::filesystem::create_directories(dir / "mcad/support");
    std::filesystem::create_directories(dir / "empty");
    std::ofstream(dir / "lib/mine.mat") << "materials\n";
    std::ofstream(dir / "mcad/support/mcad.mat") << "materials\n";
    savedRoot = CaeConfig::GetValue("Root Directory", 1).value_or("");
    ASSERT_TRUE(CaeConfig::SetValue("Root Directory", expand("<tmp>/root"), 1));
  }
  void TearDown() override {
    // This program's configuration file outlives the case: empty values choose nothing.
    CaeConfig::SetValue("MatLibLoc", "", 0);
    CaeConfig::SetValue("MCAD Installation Directory", "", 1);
    CaeConfig::SetValue("Root Directory", savedRoot, 1);
    resResetModuleState();
    CaeEngine::ResetState();
  }
  CaeString expand(const std::string& text) const {
    std::string out = text;
    const std::string tmp = dir.path().string();
    for (std::size_t at = out.find("<tmp>"); at != std::string::npos; at = out.find("<tmp>", at + tmp.size()))
      out.replace(at, 5, tmp);
    return CaeString(out);
  }

  kestrum::test::TempDir dir;
  CaeString savedRoot;
  RecordingDriver driver;
  mfc::ScopedUserDriver scopedDriver{&driver};
};

TEST_P(MaterialLibraryChoiceTest, FirstExistingFileWinsElseTheRootLibrary) {
  const LibraryCase& c = GetParam();
  ASSERT_TRUE(CaeConfig::SetValue("MatLibLoc", expand(c.matLibLoc), 0));
  ASSERT_TRUE(CaeConfig::SetValue("MCAD Installation Directory", expand(c.installation), 1));
  const CaeString expected = expand(c.expected);
  EXPECT_EQ(acChooseMaterialLibraryPath(), expected);

  // The controller starts with that choice, and the interface reports it.
  AcCadAppControl control;
  EXPECT_EQ(control.MaterialLibraryPath(), expected);
  CadInterface cad;
  CaeString path;
  EXPECT_EQ(cad.MaterialLibraryLocation(path), expected);

  // A missing file named is told of as the controller chooses, with the setting, the settings
  // file, the path and the library read in its place; a job is then refused.
  const CaeString named = expand(c.matLibLoc);
  EXPECT_EQ(cad.MissingMaterialLibrary(), c.warned ? named : CaeString());
  if (!c.warned) {
    EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front();
    return;
  }
  ASSERT_EQ(driver.boxes.size(), 1u);
  const std::string& box = driver.boxes[0];
  for (const std::string& part :
       {"The setting MatLibLoc in " + CaeConfig::FilePath().string(),
        "the material library " + named.Str() + ", which does not exist",
        "the materials are read from " + expected.Str() + " in its place", std::string("no job is solved with them")})
    EXPECT_NE(box.find(part), std::string::npos) << part << "\n in " << box;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MaterialLibraryChoiceTest,
    ::testing::Values(
        LibraryCase{"ConfiguredFileBeforeMechanicalDesktop", "<tmp>/lib/mine.mat", "<tmp>/mcad", "<tmp>/lib/mine.mat",
                    false},
        LibraryCase{"ConfiguredFileWithBackslashes", "<tmp>\\lib\\mine.mat", "", "<tmp>\\lib\\mine.mat", false},
        LibraryCase{"MissingConfiguredFileFallsToMechanicalDesktop", "<tmp>/lib/gone.mat", "<tmp>/mcad",
                    "<tmp>/mcad\\support\\mcad.mat", true},
        LibraryCase{"MissingConfiguredFileWithBackslashes", "<tmp>\\lib\\gone.mat", "", "<tmp>/root\\zq_fea.mat", true},
        LibraryCase{"MechanicalDesktopWithBackslashes", "", "<tmp>\\mcad", "<tmp>\\mcad\\support\\mcad.mat", false},
        LibraryCase{"NoMechanicalDesktopLibraryFallsToRoot", "<tmp>/lib/gone.mat", "<tmp>/empty",
                    "<tmp>/root\\zq_fea.mat", true},
        // A folder is chosen: opening it says it is no library.
        LibraryCase{"ConfiguredFolder", "<tmp>/lib", "<tmp>/mcad", "<tmp>/lib", false},
        LibraryCase{"NothingConfigured", "", "", "<tmp>/root\\zq_fea.mat", false}),
    [](const ::testing::TestParamInfo<LibraryCase>& info) { return std::string(info.param.name); });

}  // namespace
