// docs/studies.md lists every statement of a study file in its "Statements" table; the list is
// the study tool's own: a statement the page leaves out or names wrongly fails here, as does one the
// parser lists but does not read.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Study.h"
#include "kestrum/text.h"
#include "test_env.h"

namespace {

// The first word of each statement in the first column of the page's "## Statements" table.
std::set<std::string> DocumentedStatements(const std::string& page) {
  static const std::regex row(R"(^\| `([a-z-]+)[^`]*` \|.*$)");
  std::set<std::string> words;
  bool inSection = false;
  for (const auto& line : kestrum::SplitLines(page)) {
    const std::string text(line.text);
    if (text.rfind("## ", 0) == 0) inSection = text == "## Statements";
    std::smatch m;
    if (inSection && std::regex_match(text, m, row)) words.insert(m[1]);
  }
  return words;
}

std::string Listed(const std::set<std::string>& words) {
  std::string all;
  for (const auto& word : words) all += " " + word;
  return all;
}

TEST(Docs, StudiesPageListsEveryStatementTheParserReads) {
  const std::set<std::string> documented =
      DocumentedStatements(kestrum::test::readFile(kestrum::test::sourcePath("docs/studies.md")));
  const std::set<std::string> parsed(std::begin(study::kStatements), std::end(study::kStatements));
  std::set<std::string> missing, extra;
  for (const auto& word : parsed)
    if (!documented.count(word)) missing.insert(word);
  for (const auto& word : documented)
    if (!parsed.count(word)) extra.insert(word);
  EXPECT_TRUE(missing.empty()) << "docs/studies.md leaves out:" << Listed(missing);
  EXPECT_TRUE(extra.empty()) << "docs/studies.md lists statements the parser refuses:" << Listed(extra);
}

// Each listed statement is read by the parser (a faulty line gets its own message, never
// "unknown statement"), and a word outside the list is refused.
TEST(StudyStatements, TheParserReadsEachListedStatementAndNoOther) {
  for (std::string_view word : study::kStatements) {
    const auto parsed = study::ParseStudy("geometry box 1 1 1\n" + std::string(word) + "\n", "a.study");
    if (parsed.ok()) continue;  // "analysis" alone, say, is refused on another ground or read
    EXPECT_EQ(parsed.problem().message.find("unknown statement"), std::string::npos)
        << word << ": " << parsed.problem().message;
  }
  const auto unknown = study::ParseStudy("geometry box 1 1 1\nbolt x=min\n", "a.study");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.problem().message, "unknown statement \"bolt\"");
}

}  // namespace
