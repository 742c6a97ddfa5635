// Every environment variable the shipped programs read (the add-in, the host, the engine, the
// platform, the study tool) is described in README.md or a page under docs/: a switch known only
// from a header or a test is one nobody can find.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

namespace fs = std::filesystem;

// The KESTRUM_ variables that sources under `folders` of `root` read with getenv.
std::set<std::string> VariablesRead(const fs::path& root, const std::vector<std::string>& folders) {
  static const std::regex read(R"re(getenv\("(KESTRUM_[A-Z0-9_]+)"\))re");
  std::set<std::string> names;
  for (const std::string& folder : folders)
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      const std::string text = kestrum::test::readFile(entry.path());
      for (std::sregex_iterator m(text.begin(), text.end(), read), end; m != end; ++m) names.insert((*m)[1]);
    }
  return names;
}

// README.md and every page under docs/, as one text.
std::string Pages(const fs::path& root) {
  std::string all = kestrum::test::readFile(root / "README.md");
  for (const auto& entry : fs::directory_iterator(root / "docs"))
    if (entry.path().extension() == ".md") all += kestrum::test::readFile(entry.path());
  return all;
}

TEST(Docs, EveryEnvironmentVariableTheProgramsReadIsDescribed) {
  const fs::path root = kestrum::test::sourcePath("");
  const std::set<std::string> read = VariablesRead(root, {"platform", "acCad", "uiS", "host", "tools"});
  // The variable of the atomic writes' fault tests is read there: the scan must find it.
  ASSERT_EQ(read.count("KESTRUM_WRITE_FAULT"), 1u);
  const std::string pages = Pages(root);
  for (const std::string& name : read)
    EXPECT_NE(pages.find("`" + name + "`"), std::string::npos) << name << " is described on no page";
}

}  // namespace
