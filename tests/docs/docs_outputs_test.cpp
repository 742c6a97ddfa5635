// A page that shows what a shipped study prints marks the block with the study it quotes; the
// shipped-study tests compare every quoted figure with their own run of it (OutputFaults). Here:
// the comparison itself on small texts, and the marks of the real pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quoted_output.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

std::string FaultLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

const char kPrinted[] =
    "Analysis: static\n"
    "Mesh: 6606 nodes, 3430 elements\n"
    "Maximum displacement: 0.000758119 m\n"
    "Maximum von Mises stress: 5.93883e+07 Pa\n"
    "Largest estimated stress error: 28.0859 %\n"
    "Frequencies: 834.177 834.247 5008.88 Hz\n";

TEST(QuotedOutput, EachQuotedFigureIsTheRunsWithinItsLastDigit) {
  struct Case {
    const char* what;
    const char* block;  // the quoted lines
    const char* fault;  // a part of the one fault expected; "" when the quote is right
  };
  const Case cases[] = {
      {"as printed",
       "$ build/release/bin/study data/studies/a.study\nWork folder: /tmp/x/a.study.work\nAnalysis: static\n"
       "Mesh: 6606 nodes, 3430 elements\nMaximum displacement: 0.000758119 m\n",
       ""},
      {"rounded to fewer digits", "Maximum von Mises stress: 5.94e+07 Pa\nLargest estimated stress error: 28.1 %\n",
       ""},
      {"one unit off in the last digit", "Frequencies: 834.178 834.246 5008.89 Hz\n", ""},
      {"a stale figure", "Largest estimated stress error: 27.1665 %\n",
       "page.md:3: 27.1665 is quoted on \"Largest estimated stress error: 27.1665 %\"; the run prints 28.0859"},
      {"two units off", "Maximum displacement: 0.000758121 m\n", "the run prints 0.000758119"},
      {"a count off by two", "Mesh: 6608 nodes, 3430 elements\n", "6608 is quoted"},
      {"an exponent off", "Maximum von Mises stress: 5.93883e+06 Pa\n", "the run prints 5.93883e+07"},
      {"a line the run does not print", "Maximum principal stress: 5.9e+07 Pa\n",
       "\"Maximum principal stress: 5.9e+07 Pa\" is not a line the run of data/studies/a.study prints"},
      {"one frequency too few", "Frequencies: 834.177 834.247 Hz\n", "is not a line the run"},
      {"another study run",
       "$ build/release/bin/study data/studies/b.study\nAnalysis: static\nMesh: 6606 nodes, 3430 elements\n",
       "runs another study than data/studies/a.study"},
      {"no figure quoted", "$ build/release/bin/study data/studies/a.study\nAnalysis: static\n",
       "quotes no figure of data/studies/a.study"},
  };
  for (const Case& c : cases) {
    const std::string page = "text\n<!-- output: data/studies/a.study -->\n```\n" + std::string(c.block) + "```\n";
    const std::vector<docs::QuotedOutput> blocks = docs::QuotedOutputs(page);
    ASSERT_EQ(blocks.size(), 1u) << c.what;
    EXPECT_EQ(blocks[0].study, "data/studies/a.study") << c.what;
    const std::vector<std::string> faults = docs::OutputFaults("page.md", blocks[0], kPrinted);
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.empty()) << c.what << ":\n" << FaultLines(faults);
    } else {
      ASSERT_EQ(faults.size(), 1u) << c.what << ":\n" << FaultLines(faults);
      EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
    }
  }
}

TEST(QuotedOutput, ARunShownIsMarkedWithAShippedStudy) {
  kestrum::test::TempDir root;
  fs::create_directories(root.path() / "data/studies");
  std::ofstream(root.path() / "data/studies/a.study") << "geometry box 1 1 1\n";
  struct Case {
    const char* what;
    const char* page;
    const char* fault;
  };
  const Case cases[] = {
      {"marked", "<!-- output: data/studies/a.study -->\n```sh\n$ build/release/bin/study data/studies/a.study\n```\n",
       ""},
      {"a shell block that runs no study", "```sh\n$ ./run test\n```\n", ""},
      {"unmarked", "```sh\n$ build/release/bin/study data/studies/a.study\nAnalysis: static\n```\n",
       "page.md:1: a run of the study program that quotes no shipped study's output"},
      {"marked with a missing study", "<!-- output: data/studies/gone.study -->\n```\nAnalysis: static\n```\n",
       "page.md:2: data/studies/gone.study is not a shipped study"},
      {"marked outside data/studies", "<!-- output: data/studies/../studies/a.study -->\n```\nAnalysis: static\n```\n",
       "is not a shipped study"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> faults = docs::OutputMarkFaults("page.md", c.page, root.path().string());
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.empty()) << c.what << ":\n" << FaultLines(faults);
    } else {
      ASSERT_EQ(faults.size(), 1u) << c.what << ":\n" << FaultLines(faults);
      EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
    }
  }
}

// The real pages: README.md and every page under docs/.
TEST(Docs, EveryShownStudyRunIsMarkedWithTheShippedStudyItQuotes) {
  const fs::path root = kestrum::test::sourcePath("");
  std::vector<fs::path> pages = {root / "README.md"};
  for (const auto& entry : fs::directory_iterator(root / "docs"))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  std::vector<std::string> faults;
  for (const auto& page : pages) {
    const auto found =
        docs::OutputMarkFaults(fs::relative(page, root).string(), kestrum::test::readFile(page), root.string());
    faults.insert(faults.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(faults.empty()) << FaultLines(faults);
}

}  // namespace
