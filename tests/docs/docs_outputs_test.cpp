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

// Joins the faults one to a line, so a failed expectation prints every fault at once; an empty
// list gives an empty string.
std::string FaultLines(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

// The run's printed output that every quoted block below is checked against. The two "Generated"
// lines have the same shape, so a case can show that a quote is matched to the later one. The
// reaction's last two figures are round-off.
const char kPrinted[] =
    "Total reaction: (-1000, 1.137e-09, -2.727e-06) N\n"
    "Analysis: static\n"
    "Mesh: 6606 nodes, 3430 elements\n"
    "Maximum displacement: 0.000758119 m\n"
    "Maximum von Mises stress: 5.93883e+07 Pa\n"
    "Largest estimated stress error: 28.0859 %\n"
    "Frequencies: 834.177 834.247 5008.88 Hz\n"
    "Generated 12 nodes and 3 elements.\n"
    "Generated 40 nodes and 9 elements.\n";

// Each case puts its block under an output mark for a.study and compares it with kPrinted. A
// figure passes within one unit of its own last digit: 834.178 against 834.177 passes, while
// 0.000758121 against 0.000758119 is two units off and fails. A figure rounded to fewer digits
// passes at its own precision: 5.94e+07 against 5.93883e+07. Quoted lines must also come in the
// run's order.
TEST(QuotedOutput, EachQuotedFigureIsTheRunsWithinItsLastDigit) {
  struct Case {
    const char* what;
    const char* block;  // the quoted lines
    // Left empty, the case expects no fault; otherwise it expects exactly one fault that contains
    // this text.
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
      {"lines in the run's order", "Mesh: 6606 nodes, 3430 elements\nFrequencies: 834.177 834.247 5008.88 Hz\n", ""},
      {"lines out of the run's order", "Frequencies: 834.177 834.247 5008.88 Hz\nMesh: 6606 nodes, 3430 elements\n",
       "\"Mesh: 6606 nodes, 3430 elements\" is not a line the run of data/studies/a.study prints"},
      {"the second of two lines alike", "Generated 12 nodes and 3 elements.\nGenerated 40 nodes and 9 elements.\n", ""},
      {"a stale count of the second of two", "Generated 12 nodes and 3 elements.\nGenerated 38 nodes and 9 elements.\n",
       "38 is quoted on \"Generated 38 nodes and 9 elements.\"; the run prints 40"},
      // Round-off is quoted as printed, or marked as round-off; a nought in fixed digits stood for it
      // before, within its last digit.
      {"round-off as printed", "Total reaction: (-1000, 1.1e-09, -2.7e-06) N\n", ""},
      {"round-off marked", "Total reaction: (-1000, ~, ~) N\n", ""},
      {"round-off shown as a nought", "Total reaction: (-1000, ~, 0.00000) N\n",
       "0.00000 is quoted on \"Total reaction: (-1000, ~, 0.00000) N\"; the run prints -2.727e-06"},
      {"a figure with an exponent for one without", "Maximum displacement: 7.58119e-04 m\n",
       "the run prints 0.000758119"},
  };
  for (const Case& c : cases) {
    // The page is built again for each case, so its one mark and fence hold only this case's
    // block.
    const std::string page = "text\n<!-- output: data/studies/a.study -->\n```\n" + std::string(c.block) + "```\n";
    const std::vector<docs::QuotedOutput> blocks = docs::QuotedOutputs(page);
    // An ASSERT here ends the whole test, not just this case, when the mark and fence do not parse
    // into exactly one block.
    ASSERT_EQ(blocks.size(), 1u) << c.what;
    EXPECT_EQ(blocks[0].study, "data/studies/a.study") << c.what;
    const std::vector<std::string> faults = docs::OutputFaults("page.md", blocks[0], kPrinted);
    // An empty expected fault means the quote must be found right.
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.empty()) << c.what << ":\n" << FaultLines(faults);
    } else {
      // The size is asserted before faults[0] is read, so a case that finds no fault cannot index
      // past the end.
      ASSERT_EQ(faults.size(), 1u) << c.what << ":\n" << FaultLines(faults);
      EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
    }
  }
}

// Only these two files exist under the temporary root, so marks naming them count as shipped, and
// gone.study and gone.scr do not. The cases show the rules: a shell block that runs the study
// program needs a mark, and any other shell block does not. A script's mark may name a file the
// script writes; a study's mark may not.
TEST(QuotedOutput, ARunShownIsMarkedWithAShippedStudy) {
  kestrum::test::TempDir root;
  fs::create_directories(root.path() / "data/studies");
  // Only the existence of these files matters to the marks below.
  std::ofstream(root.path() / "data/studies/a.study") << "geometry box 1 1 1\n";
  fs::create_directories(root.path() / "data/demo");
  std::ofstream(root.path() / "data/demo/a.scr") << "QUIT\n";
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
      {"a shipped script", "<!-- output: data/demo/a.scr -->\n```\nGenerated 12 nodes and 3 elements.\n```\n", ""},
      {"a file a shipped script writes", "<!-- output: data/demo/a.scr a.txt -->\n```\nTotal: 3 N\n```\n", ""},
      {"a missing script", "<!-- output: data/demo/gone.scr -->\n```\nTotal: 3 N\n```\n",
       "page.md:2: data/demo/gone.scr is not a shipped study under data/studies/ or script under data/demo/"},
      {"a study with a file", "<!-- output: data/studies/a.study a.txt -->\n```\nAnalysis: static\n```\n",
       "page.md:2: a study's block quotes its printed output, not the file a.txt"},
  };
  for (const Case& c : cases) {
    // Mark paths are resolved against this root. The "../" case shows that a path stepping out of
    // data/studies is refused even though it lands back on a.study.
    const std::vector<std::string> faults = docs::OutputMarkFaults("page.md", c.page, root.path().string());
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.empty()) << c.what << ":\n" << FaultLines(faults);
    } else {
      ASSERT_EQ(faults.size(), 1u) << c.what << ":\n" << FaultLines(faults);
      EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
    }
  }
}

// The pages of a tree, each block against the output its mark names: the printed output or a file
// the script writes; a block whose output the run did not give is a fault too.
TEST(QuotedOutput, EveryPageIsComparedWithTheOutputsOfTheRun) {
  // README.md quotes a.scr's printed output. docs/results.md quotes the file a.txt that a.scr
  // writes, and also b.scr. Each call below passes only a.scr's outputs, as pairs of a file name
  // ("" for the printed output) and its text.
  kestrum::test::TempDir root;
  fs::create_directories(root.path() / "docs");
  std::ofstream(root.path() / "README.md")
      << "<!-- output: data/demo/a.scr -->\n```\nGenerated 12 nodes and 3 elements.\n```\n";
  std::ofstream(root.path() / "docs/results.md")
      << "<!-- output: data/demo/a.scr a.txt -->\n```\nTotal: -127.4 N\n```\n"
         "<!-- output: data/demo/b.scr -->\n```\nTotal: 1 N\n```\n";
  const std::string printed = "Generated 12 nodes and 3 elements.\n";
  // -127.369 printed to one decimal is -127.4, so the quote passes. README's block matches too,
  // and b.scr's block is not checked against a run of a.scr.
  EXPECT_TRUE(docs::QuotedOutputFaultsOnPages(root.path().string(), "data/demo/a.scr",
                                              {{"", printed}, {"a.txt", "Total: -127.369 N\n"}})
                  .empty());
  // -127.777 is more than one unit from -127.4 in the last digit, so the one fault names the
  // results page and its marked block.
  const std::vector<std::string> stale = docs::QuotedOutputFaultsOnPages(
      root.path().string(), "data/demo/a.scr", {{"", printed}, {"a.txt", "Total: -127.777 N\n"}});
  ASSERT_EQ(stale.size(), 1u) << FaultLines(stale);
  EXPECT_EQ(stale[0], "docs/results.md:2: -127.4 is quoted on \"Total: -127.4 N\"; the run prints -127.777");
  // Leaving a.txt out of the run's outputs turns the block that quotes it into a fault rather than
  // a block that is skipped.
  const std::vector<std::string> missing =
      docs::QuotedOutputFaultsOnPages(root.path().string(), "data/demo/a.scr", {{"", printed}});
  ASSERT_EQ(missing.size(), 1u) << FaultLines(missing);
  EXPECT_EQ(missing[0], "docs/results.md:2: the run of data/demo/a.scr has no file a.txt to compare with");
}

// The real pages: README.md and every page under docs/.
TEST(Docs, EveryShownStudyRunIsMarkedWithTheShippedStudyItQuotes) {
  // The empty path gives the source tree's root. Pages are named relative to it, so faults read as
  // "docs/name.md:line".
  const fs::path root = kestrum::test::sourcePath("");
  std::vector<fs::path> pages = {root / "README.md"};
  for (const auto& entry : fs::directory_iterator(root / "docs"))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  std::vector<std::string> faults;
  for (const auto& page : pages) {
    // Marks are checked against the real data/studies and data/demo under the same root.
    const auto found =
        docs::OutputMarkFaults(fs::relative(page, root).string(), kestrum::test::readFile(page), root.string());
    faults.insert(faults.end(), found.begin(), found.end());
  }
  // All the pages' faults are gathered before this one check, so one run reports every unmarked or
  // wrongly marked block.
  EXPECT_TRUE(faults.empty()) << FaultLines(faults);
}

}  // namespace
