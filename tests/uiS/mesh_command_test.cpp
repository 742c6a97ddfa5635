// "CAEP_MESH": the checks before a mesh is added, the material library's among them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "gui/commands/UICommandHandlers.h"
#include "mfc/win32_files.h"
#include "test_env.h"
#include "uis_fixture.h"

namespace {

using uistest::FrameTest;
using uistest::RecordingCad;

// A CAD that opens real libraries at a chosen path and counts what it hands out and gets back.
class LibraryCad : public RecordingCad {
 public:
  CaeString& MaterialLibraryLocation(CaeString& path) override {
    path = CaeString(location.string());
    return path;
  }
  MaterialLibrary* OpenMaterialLibrary(const CaeString& path) override {
    ++opened;
    return new MaterialLibrary(path);
  }
  void DeleteObject(void* object) override {
    ++returned;
    delete static_cast<MaterialLibrary*>(object);
  }
  bool IsGeometryValid() override { return geometryValid; }
  // The pick of "Add Mesh", abandoned: the sheet was reached and nothing is made.
  bool PickMesh(CaeList<CaeTopoRef>&) override {
    ++meshPicks;
    return false;
  }

  std::filesystem::path location;
  bool geometryValid = true;
  int opened = 0;
  int returned = 0;
  int meshPicks = 0;
};

constexpr char kModelRequired[] = "An open model without results is required prior to issuing this command";
constexpr char kLibraryRequired[] =
    "A valid materials library, containing at least 1 material is required before executing this command.";

class MeshCommandTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Set before the current model is chosen and reset first in TearDown, so it is released before
    // the frame fixture's own teardown.
    resources.emplace(1);  // as the command dispatcher does
    control.SetCurrent();
    model = control.NewAnlModel("Beam", AnlStress);
    control.SetCurrentAnlModel(model);
    // The last two cases read this copy of the shipped library; the final check confirms the
    // command leaves it in place.
    std::filesystem::copy_file(kestrum::test::sourcePath("data/zq_fea.mat"), folder / "shipped.mat");
    // A library file whose only line is a comment, which the "a library without materials" case
    // expects to be read as holding none.
    std::ofstream(folder / "empty.mat") << "# Material library: no materials yet.\n";
  }

  // Collects the text of every box the driver has recorded in the whole test, so callers must
  // slice off the boxes shown earlier.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : driver.boxes()) texts.push_back(box.text);
    return texts;
  }

  void TearDown() override {
    resources.reset();
    FrameTest::TearDown();
  }

  std::optional<ResourceSetter> resources;
  kestrum::test::TempDir folder;
  AnlControl control{"bracket"};
  AnlModel* model = nullptr;
};

// The refusal names the library's file and why it holds no material.
TEST_F(MeshCommandTest, TheLibraryMustHoldAMaterial) {
  // A directory that carries a library's name, for the "a folder" case.
  std::filesystem::create_directory(folder / "folder.mat");
  std::ofstream(folder / "damaged.mat") << "Material: Steel\n2.1e11 0.3 7850\n";
  // The shared prefix of each library refusal; every case appends its own file name and reason.
  const std::string inUse = std::string(kLibraryRequired) + "\n\nThe library in use, " + folder.path().string() + "/";
  struct Case {
    const char* name;
    const char* file;  // in the test's folder
    bool geometryValid;
    // No value means no box is expected and the mesh pick must be reached.
    std::optional<std::string> box;
    bool meshAdded;
  };
  const Case cases[] = {
      {"no library file", "missing.mat", true,
       inUse + "missing.mat, holds no material: it did not exist (No such file or directory), and an empty one was "
               "made.",
       false},
      {"a library without materials", "empty.mat", true, inUse + "empty.mat, holds no material.", false},
      {"a folder", "folder.mat", true, inUse + "folder.mat, holds no material: it is a folder, not a material library.",
       false},
      {"no block read", "damaged.mat", true,
       inUse + "damaged.mat, holds no material: none of its 1 material block(s) could be read, the first at " +
           folder.path().string() + "/damaged.mat:2: ",
       false},
      {"materials but invalid geometry", "shipped.mat", false, "Invalid Geometry", false},
      {"materials and valid geometry", "shipped.mat", true, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryCad cad;
    cad.location = folder / c.file;
    cad.geometryValid = c.geometryValid;
    // Counting the boxes first lets each case compare only its own: with 3 before and 4 after,
    // shown holds just the newest.
    const std::size_t before = driver.boxes().size();
    EXPECT_EQ(UICmdMesh(), 0);
    // Each case opens the library exactly once, the invalid-geometry case included.
    EXPECT_EQ(cad.opened, 1);
    EXPECT_EQ(cad.returned, 1) << "the library goes back to the CAD on every path";
    const std::vector<std::string> boxes = BoxTexts();
    const std::vector<std::string> shown(boxes.begin() + static_cast<long>(before), boxes.end());
    if (c.box) {
      ASSERT_FALSE(shown.empty());
      // A block's reason is the library reader's own, after where it is.
      if (std::string_view(c.file) == "damaged.mat")
        EXPECT_EQ(shown.back().substr(0, c.box->size()), *c.box);
      else
        EXPECT_EQ(shown.back(), *c.box);
      // The refusal must be task-modal, not just any box.
      EXPECT_NE(driver.boxes().back().type & MB_TASKMODAL, 0u);
    } else {
      EXPECT_TRUE(shown.empty());
    }
    // PickMesh is reached only when the library holds materials and the geometry is valid.
    EXPECT_EQ(cad.meshPicks, c.meshAdded ? 1 : 0);
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "shipped.mat"));
}

TEST_F(MeshCommandTest, WithoutALibraryTypeTheNeutralCadRefuses) {
  // Its location is still asked below, so the expected text follows whatever path this CAD
  // reports, in posix form.
  RecordingCad cad;  // the neutral interface opens no library
  EXPECT_EQ(UICmdMesh(), 0);
  ASSERT_EQ(driver.boxes().size(), 1u);
  CaeString path;
  cad.MaterialLibraryLocation(path);
  EXPECT_EQ(driver.boxes()[0].text, std::string(kLibraryRequired) + "\n\nThe library in use, " +
                                        mfc::posixPath(path.c_str()) +
                                        ", holds no material: no library can be opened here.");
  // The refusal goes only to a box: nothing is printed to the command line.
  EXPECT_TRUE(cad.printed.empty());
}

TEST_F(MeshCommandTest, AModelWithResultsIsRefusedBeforeTheLibraryIsOpened) {
  LibraryCad cad;
  cad.location = folder / "shipped.mat";
  // A result set on the current model is enough for the model check to refuse.
  model->NewResultSet("Static");
  EXPECT_EQ(UICmdMesh(), 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kModelRequired});
  // The model check comes first, so no library is opened and none needs returning.
  EXPECT_EQ(cad.opened, 0);
  // With no current model at all, the same refusal is shown a second time and the library is still
  // never opened.
  control.ClearCurrentAnlModel();
  EXPECT_EQ(UICmdMesh(), 0);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kModelRequired, kModelRequired}));
  EXPECT_EQ(cad.opened, 0);
}

}  // namespace
