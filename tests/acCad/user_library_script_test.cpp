// A new user (settings and user folder of their own, the material library left where it starts)
// adds a material on the options sheet: the shipped library of the build tree stays as it was, the
// material goes to the user's own copy, made in their user folder, and a second session of the same
// user finds it there. The page names the file in use: the shipped one until the copy is made, then
// the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::TempDir;

// The Materials page's line for the library file it names.
std::string libraryPathLine(const fs::path& file) { return "IDC_MAT_LIBRARY_PATH \"" + file.string() + "\""; }

TEST(UserLibraryScript, ANewUsersMaterialGoesToTheirOwnCopyOfTheShippedLibrary) {
  const fs::path shipped = kestrum::test::buildPath("share/kestrum/data/zq_fea.mat");
  const std::string shippedBytes = kestrum::test::readFile(shipped);
  ASSERT_TRUE(has(shippedBytes, "Material: S275")) << shipped;
  const char* userFolder = std::getenv("KESTRUM_USER_DIR");
  ASSERT_TRUE(userFolder && *userFolder);
  const fs::path copy = fs::path(userFolder) / "zq_fea.mat";
  ASSERT_FALSE(fs::exists(copy)) << "a new user has no library of their own";

  TempDir first;
  const ProgramRun added = runHostScript(first, kestrum::test::arxLoadLines() +
                                                    "CAEP_SETUP_TAB\n"
                                                    "@select IDC_MAT_NAME S275\n"
                                                    "@show\n"
                                                    "@click IDC_MAT_NEW\n"
                                                    "@set IDC_MAT_NAME TravelAlloy\n"
                                                    "@set IDC_MAT_MODULUS 7.1e10\n"
                                                    "@click ID_APPLY_NOW\n"
                                                    "@show\n"
                                                    "@click IDOK\n"
                                                    "QUIT\n");
  EXPECT_EQ(added.exitCode, 0) << added.output;
  const std::vector<std::string> pages = kestrum::test::shownWindows(added.output);
  ASSERT_EQ(pages.size(), 2u) << added.output;
  EXPECT_TRUE(has(pages[0], libraryPathLine(shipped))) << "before any change the shipped library is read:\n"
                                                       << pages[0];
  EXPECT_TRUE(has(pages[1], libraryPathLine(copy))) << "the change made the user's copy:\n" << pages[1];
  EXPECT_TRUE(kestrum::test::readFile(shipped) == shippedBytes) << "the shipped library was written";
  const std::string own = kestrum::test::readFile(copy);
  EXPECT_TRUE(has(own, "Material: TravelAlloy")) << copy << ":\n" << own;
  EXPECT_TRUE(has(own, "Material: S275")) << "the copy holds the shipped materials too:\n" << own;

  TempDir second;
  const ProgramRun found = runHostScript(second, kestrum::test::arxLoadLines() +
                                                     "CAEP_SETUP_TAB\n"
                                                     "@select IDC_MAT_NAME TravelAlloy\n"
                                                     "@show\n"
                                                     "@click IDCANCEL\n"
                                                     "QUIT\n");
  EXPECT_EQ(found.exitCode, 0) << found.output;
  const std::vector<std::string> shown = kestrum::test::shownWindows(found.output);
  ASSERT_EQ(shown.size(), 1u) << found.output;
  EXPECT_TRUE(has(shown[0], "IDC_MAT_NAME \"TravelAlloy\"")) << shown[0];
  EXPECT_TRUE(has(shown[0], libraryPathLine(copy))) << "the copy is the library read and written:\n" << shown[0];
  EXPECT_TRUE(has(shown[0], "IDC_MAT_MODULUS \"7.10000e+10\"")) << "the modulus typed in the first session:\n"
                                                                << shown[0];
  EXPECT_TRUE(kestrum::test::readFile(shipped) == shippedBytes) << "the shipped library was written";
}

// A row of the user's library that breaks a bound (a modulus typed in N/mm^2 where the file holds
// N/m^2, say) is refused by name with its line, its figure and bound in the file's units, once: the
// Materials page, the mesh sheet and the Explorer each open the library again (the Explorer for
// every mesh it lists), and the other materials are offered every time. Before, each opening raised
// its box again, in a script taking the lines meant for the windows, and its figures were in the
// drawing's units without them ("Young's modulus 1e+09 must be at most 1e+07 in size").
TEST(UserLibraryScript, ARowTheLibraryRefusesIsToldOnceAndTheOtherMaterialsStayOffered) {
  const char* userFolder = std::getenv("KESTRUM_USER_DIR");
  ASSERT_TRUE(userFolder && *userFolder);
  const fs::path copy = fs::path(userFolder) / "zq_fea.mat";
  std::string library = kestrum::test::readFile(kestrum::test::buildPath("share/kestrum/data/zq_fea.mat"));
  library += "Material: Typo\n 2.1e+15 0.3 7850 1.2e-5 4.3e8 2.75e8 50 440\n";
  const int typoLine = static_cast<int>(std::count(library.begin(), library.end(), '\n'));
  fs::create_directories(copy.parent_path());
  { std::ofstream(copy) << library; }
  ASSERT_EQ(kestrum::test::readFile(copy), library);
  TempDir dir;
  const std::string explorer = "CAEP_EXPLORER\n@show\n@menu Close\n";
  const ProgramRun run =
      runHostScript(dir, kestrum::test::arxLoadLines() +
                             "CAEP_SETUP_TAB\n@click IDOK\n@select IDC_MAT_NAME S275\n@show\n@click IDCANCEL\n"
                             "PART plate_with_hole\nCAEP_MODEL\n@check IDC_MODEL_NEW on\n"
                             "@set IDC_MODEL_NAME Plate\n@check IDC_TYPE_STRESS on\n"
                             "@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
                             "CAEP_MESH\nplate/hole1/side|plate/bottom\n"
                             "@select IDC_MESH_MATERIAL S275\n@set IDC_MESH_SIZE 20\n@click IDOK\n" +
                             explorer + explorer + "QUIT\nN\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The one box, answered by the line after the command that opened the library first.
  EXPECT_EQ(kestrum::test::countOf(run.output, "message box ["), 1) << run.output;
  EXPECT_TRUE(has(run.output, copy.string() + ":" + std::to_string(typoLine) +
                                  ": Young's modulus 2.1e+15 N/m^2 must be at most 1e+13 N/m^2 in size"))
      << run.output;
  const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(shown.size(), 3u) << run.output;
  EXPECT_TRUE(has(shown[0], "IDC_MAT_NAME \"S275\"")) << shown[0];
  for (int i = 1; i <= 2; ++i) {
    EXPECT_TRUE(has(shown[i], "SubModel1 [icon ")) << shown[i];
    EXPECT_FALSE(has(shown[i], "SubModel1 [icon 472]")) << "the mesh's material is in the library\n" << shown[i];
  }
}

}  // namespace
