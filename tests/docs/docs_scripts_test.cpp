// The scripts shown in README.md and docs/ are quoted from shipped scripts, so that what a reader
// copies is what a test runs. A quoted block is a fenced block right below a line
// "<!-- script: data/demo/NAME.scr -->"; its lines must be a contiguous run of that file's lines.
// A fenced block that holds "@" lines or add-in commands without such a line is refused: it could
// drift from every script the tests run. A quoted script loads no test-only module (those under
// tests/modules/ are built for the tests alone, not by ./run demo): a reader could not run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "kestrum/text.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

// The lines of a text without their line ends (a pasted CR or trailing blank does not count).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (const auto& line : kestrum::SplitLines(text)) lines.emplace_back(line.text);
  return lines;
}

struct Block {
  int line = 0;        // the fence's line number in the page, from 1
  std::string script;  // the shipped file it quotes; empty when unmarked
  std::vector<std::string> body;
};

// The fenced blocks of a page, with the script each one is marked as quoting.
std::vector<Block> FencedBlocks(const std::vector<std::string>& page) {
  static const std::regex marker(R"(^<!-- script: (\S+) -->$)");
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i].rfind("```", 0) != 0) continue;
    Block block;
    block.line = static_cast<int>(i + 1);
    std::smatch m;
    if (i > 0 && std::regex_match(page[i - 1], m, marker)) block.script = m[1];
    for (++i; i < page.size() && page[i].rfind("```", 0) != 0; ++i) block.body.push_back(page[i]);
    blocks.push_back(block);
  }
  return blocks;
}

// A block is a script when a line starts with an "@" action, an add-in command or a host command
// (shell lines such as "./run test" or "build/release/bin/cadhost --script x.scr" are not).
bool LooksLikeScript(const std::vector<std::string>& body) {
  static const std::regex command(
      R"(^(@\S+|CAEP_\w+|ARXLOAD|ARXUNLOAD|PART|PARAM|PARTS|KEY|NEW|OPEN|SAVEAS|QSAVE|CLOSE|QUIT|UNDO|U|REDO|)"
      R"(LAYER|LIST|DXFOUT|DXFIN|PNGOUT|SHADEMODE|WINDOWS|WAIT|MENU|MENULOAD|BROWSERTABS)(\s.*)?$)");
  return std::any_of(body.begin(), body.end(), [](const std::string& line) { return std::regex_match(line, command); });
}

bool IsRunOf(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  return !part.empty() && std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

// Whether a test source under `tests` names the script's file.
bool NamedByATest(const fs::path& tests, const std::string& fileName) {
  for (const auto& entry : fs::recursive_directory_iterator(tests)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    if (entry.path().filename() == "docs_scripts_test.cpp") continue;
    if (kestrum::test::readFile(entry.path()).find(fileName) != std::string::npos) return true;
  }
  return false;
}

// The first line of a script that loads a module built for the tests alone; empty when none does.
std::string TestModuleLine(const std::vector<std::string>& script) {
  static const std::regex testModule(R"(^ARXLOAD\s+.*tests/modules/.*$)");
  for (const std::string& line : script)
    if (std::regex_match(line, testModule)) return line;
  return "";
}

// What is wrong with a page's script blocks, one line per fault (empty when all is well).
// `root` holds the shipped files; `tests` the test sources that must run each quoted script.
std::vector<std::string> PageFaults(const std::string& pageName, const std::string& pageText, const fs::path& root,
                                    const fs::path& tests) {
  std::vector<std::string> faults;
  for (const Block& block : FencedBlocks(Lines(pageText))) {
    const std::string at = pageName + ":" + std::to_string(block.line) + ": ";
    if (block.script.empty()) {
      if (LooksLikeScript(block.body)) faults.push_back(at + "a script block that quotes no shipped script");
      continue;
    }
    if (block.script.rfind("data/demo/", 0) != 0 || block.script.find("..") != std::string::npos) {
      faults.push_back(at + block.script + " is not a shipped script under data/demo/");
      continue;
    }
    const fs::path file = root / block.script;
    if (!fs::is_regular_file(file)) {
      faults.push_back(at + block.script + " does not exist");
      continue;
    }
    const std::vector<std::string> script = Lines(kestrum::test::readFile(file));
    if (!IsRunOf(block.body, script)) faults.push_back(at + "the block is not a contiguous part of " + block.script);
    if (const std::string line = TestModuleLine(script); !line.empty())
      faults.push_back(at + block.script + " loads a test-only module: " + line);
    if (!NamedByATest(tests, file.filename().string())) faults.push_back(at + block.script + " is run by no test");
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}

// A small tree with one shipped script and one test that runs it.
class DocsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "data/demo");
    fs::create_directories(dir_.path() / "tests/acCad");
    std::ofstream(dir_.path() / "data/demo/run.scr") << "NEW\nCAEP_MODEL\n@click IDOK\nWAIT\nQUIT\n";
    std::ofstream(dir_.path() / "data/demo/untested.scr") << "NEW\n@click IDOK\n";
    std::ofstream(dir_.path() / "data/demo/module.scr")
        << "ARXLOAD @BUILD@/lib/kestrum.arx\nARXLOAD @BUILD@/tests/modules/solve_module.so\nNEW\nSOLVESHOW\n";
    std::ofstream(dir_.path() / "tests/acCad/run_test.cpp") << "// runs data/demo/run.scr and data/demo/module.scr\n";
  }
  std::vector<std::string> Faults(const std::string& page) {
    return PageFaults("page.md", page, dir_.path(), dir_.path() / "tests");
  }
  kestrum::test::TempDir dir_;
};

TEST_F(DocsFixture, ChecksEachScriptBlockAgainstItsShippedFile) {
  struct Case {
    const char* what;
    const char* page;
    const char* fault;  // a part of the one fault expected; "" when the page is right
  };
  const Case cases[] = {
      {"a contiguous run", "<!-- script: data/demo/run.scr -->\n```\nCAEP_MODEL\n@click IDOK\n```\n", ""},
      {"the whole file", "<!-- script: data/demo/run.scr -->\n```\nNEW\nCAEP_MODEL\n@click IDOK\nWAIT\nQUIT\n```\n",
       ""},
      {"a shell block", "```\n./run test\nbuild/release/bin/cadhost --script demo.scr\n```\n", ""},
      {"host commands alone", "```\nPART plate_with_hole\nPARAM set plate/D 40\n```\n", "quotes no shipped"},
      {"an edited line", "<!-- script: data/demo/run.scr -->\n```\nCAEP_MODEL\n@click IDCANCEL\n```\n",
       "page.md:2: the block is not a contiguous part of data/demo/run.scr"},
      {"a line left out", "<!-- script: data/demo/run.scr -->\n```\nNEW\n@click IDOK\n```\n", "not a contiguous part"},
      {"an empty block", "<!-- script: data/demo/run.scr -->\n```\n```\n", "not a contiguous part"},
      {"no marker", "text\n```\nCAEP_MODEL\n@click IDOK\n```\n", "page.md:2: a script block that quotes no shipped"},
      {"marker not right above", "<!-- script: data/demo/run.scr -->\n\n```\n@click IDOK\n```\n", "quotes no shipped"},
      {"a missing file", "<!-- script: data/demo/gone.scr -->\n```\nNEW\n```\n", "data/demo/gone.scr does not exist"},
      {"outside data/demo", "<!-- script: data/demo/../demo/run.scr -->\n```\nNEW\n```\n", "not a shipped script"},
      {"a script no test runs", "<!-- script: data/demo/untested.scr -->\n```\n@click IDOK\n```\n",
       "data/demo/untested.scr is run by no test"},
      {"a test module loaded outside the block", "<!-- script: data/demo/module.scr -->\n```\nNEW\n```\n",
       "page.md:2: data/demo/module.scr loads a test-only module: ARXLOAD @BUILD@/tests/modules/solve_module.so"},
  };
  for (const Case& c : cases) {
    const auto faults = Faults(c.page);
    if (std::string(c.fault).empty()) {
      EXPECT_TRUE(faults.empty()) << c.what << ":\n" << Joined(faults);
    } else {
      ASSERT_EQ(faults.size(), 1u) << c.what << ":\n" << Joined(faults);
      EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
    }
  }
}

// The real pages: README.md and every page under docs/.
TEST(Docs, EveryShownScriptIsAPartOfAShippedTestedScript) {
  const fs::path root = kestrum::test::sourcePath("");
  std::vector<fs::path> pages = {root / "README.md"};
  for (const auto& entry : fs::directory_iterator(root / "docs"))
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  std::vector<std::string> faults;
  int quoted = 0;
  for (const auto& page : pages) {
    const std::string text = kestrum::test::readFile(page);
    ASSERT_FALSE(text.empty()) << page;
    for (const Block& block : FencedBlocks(Lines(text))) quoted += block.script.empty() ? 0 : 1;
    const auto found = PageFaults(fs::relative(page, root).string(), text, root, root / "tests");
    faults.insert(faults.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(faults.empty()) << Joined(faults);
  // The user's guide shows its scripts this way; a page set with none quoted checks nothing.
  EXPECT_GT(quoted, 0);
}

}  // namespace
