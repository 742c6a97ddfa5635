// What the pages list of the engine's own tables, against those tables: why an analysis job failed,
// as docs/solve.md lists it and the analysis help file explains it (fea/AnlJobErrors.def), and the
// largest value of each material property, as docs/model.md gives it (CaeMaterial::MaxValue). A
// row the page leaves out, numbers or words differently, or a failure without its help topic,
// fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "amg/CaeMaterial.h"
#include "fea/AnlJobError.h"
#include "kestrum/text.h"
#include "test_env.h"

namespace {

struct ListedFailure {
  std::string name, words;
};

// The rows "| NUMBER | `Name` | words |" of a page, by number.
std::map<int, ListedFailure> ListedFailures(const std::string& page) {
  static const std::regex row(R"(^\| (-?[0-9]+) \| `([A-Za-z]+)` \| (.*) \|$)");
  std::map<int, ListedFailure> rows;
  for (const auto& line : kestrum::SplitLines(page)) {
    const std::string text(line.text);
    std::smatch m;
    if (std::regex_match(text, m, row)) rows[std::stoi(m[1])] = {m[2], m[3]};
  }
  return rows;
}

TEST(Docs, SolvePageListsEveryFailureOfAJobAsTheEngineNamesIt) {
  const std::map<int, ListedFailure> listed =
      ListedFailures(kestrum::test::readFile(kestrum::test::sourcePath("docs/solve.md")));
  std::set<int> known;
  for (const AnlJobErrorRow& row : kAnlJobErrors) {
    const int number = AnlJobErrorNumber(row.error);
    known.insert(number);
    const auto found = listed.find(number);
    if (found == listed.end()) {
      ADD_FAILURE() << "docs/solve.md does not list failure " << number << ", " << row.name;
      continue;
    }
    EXPECT_EQ(found->second.name, row.name) << "failure " << number;
    EXPECT_EQ(found->second.words, row.words) << "failure " << number;
  }
  for (const auto& [number, row] : listed)
    EXPECT_TRUE(known.count(number)) << "docs/solve.md lists failure " << number << ", " << row.name
                                     << ", which the engine has not";
}

// The design doctor's Diagnosis opens the topic of the job's failure number.
TEST(Docs, TheAnalysisHelpFileHasATopicForEveryFailureWithADiagnosis) {
  const std::string help = kestrum::test::readFile(kestrum::test::sourcePath("data/help_ana.hlp"));
  static const std::regex topic(R"(^TOPIC (-?[0-9]+) .+$)");
  std::set<int> topics;
  for (const auto& line : kestrum::SplitLines(help)) {
    const std::string text(line.text);
    std::smatch m;
    if (std::regex_match(text, m, topic)) topics.insert(std::stoi(m[1]));
  }
  for (const AnlJobErrorRow& row : kAnlJobErrors) {
    const int number = AnlJobErrorNumber(row.error);
    EXPECT_EQ(topics.count(number), HasDiagnosis(row.error) ? 1u : 0u)
        << "data/help_ana.hlp's topic of failure " << number << ", " << row.name;
  }
  for (int number : topics) EXPECT_TRUE(AnlJobErrorOfNumber(number).has_value()) << "topic " << number;
}

// The page gives each bound in SI units, as the engine holds it and the system's own library file
// writes it.
TEST(Docs, ModelPageGivesEachMaterialBoundInSiUnitsAsTheEngineHoldsIt) {
  static const std::regex row(R"(^\| ([A-Za-z' ]+) \| ([-+.e0-9]+) ([^|]*[^ |]) \| .* \|$)");
  std::map<std::string, std::string> given;
  const std::string page = kestrum::test::readFile(kestrum::test::sourcePath("docs/model.md"));
  for (const auto& line : kestrum::SplitLines(page)) {
    const std::string text(line.text);
    std::smatch m;
    if (std::regex_match(text, m, row)) given[m[1]] = std::string(m[2]) + " " + std::string(m[3]);
  }
  for (const int prop : {CaeMaterial::kModulus, CaeMaterial::kYield, CaeMaterial::kUltimate, CaeMaterial::kDensity,
                         CaeMaterial::kConductivity, CaeMaterial::kExpansion, CaeMaterial::kSpecificHeat}) {
    char bound[64];
    std::snprintf(bound, sizeof bound, "%g %s", CaeMaterial::MaxValue(prop), CaeMaterial::SiUnit(prop));
    const auto found = given.find(CaeMaterial::PropName(prop));
    if (found == given.end()) {
      ADD_FAILURE() << "docs/model.md gives no bound of the " << CaeMaterial::PropName(prop);
      continue;
    }
    EXPECT_EQ(found->second, bound) << CaeMaterial::PropName(prop);
  }
}

}  // namespace
