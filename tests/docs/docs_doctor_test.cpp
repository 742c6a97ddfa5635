// docs/doctor.md names every test the design doctor can list, each as the string table spells it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

// The page's text with each run of blanks and line ends as one space: a name may wrap.
std::string OneLine(const std::string& text) { return std::regex_replace(text, std::regex(R"(\s+)"), " "); }

TEST(Docs, DoctorPageNamesEveryTestTheDoctorLists) {
  const std::string table = kestrum::test::readFile(kestrum::test::sourcePath("res/ENU/doctor.txt"));
  const std::string page = OneLine(kestrum::test::readFile(kestrum::test::sourcePath("docs/doctor.md")));
  static const std::regex name(R"re(STRING IDS_DOC_TEST_\w+ "([^"]+)")re");
  std::vector<std::string> names;
  for (std::sregex_iterator m(table.begin(), table.end(), name), end; m != end; ++m) names.push_back((*m)[1]);
  // Execution, its Concept form, meshing error, yield, and the four design tests.
  ASSERT_GE(names.size(), 8u) << "the doctor's test names were not found in res/ENU/doctor.txt";
  for (const std::string& test : names)
    EXPECT_TRUE(page.find("\"" + test + "\"") != std::string::npos)
        << "docs/doctor.md does not name \"" << test << "\"";
}

}  // namespace
