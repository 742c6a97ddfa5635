// A new user (settings and user folder of their own, the material library left where it starts)
// adds a material on the options sheet: the shipped library of the build tree stays as it was, the
// material goes to the user's own copy, made in their user folder, and a second session of the same
// user finds it there. The page names the file in use: the shipped one until the copy is made, then
// the copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
