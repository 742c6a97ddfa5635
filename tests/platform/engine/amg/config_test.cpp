#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "amg/CaeConfig.h"
#include "amg/CaeConfigSettings.h"
#include "engine_fixture.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

// Each case gets its own configuration file; the program's own setting comes back afterwards.
class ConfigTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    saved_ = std::getenv("KESTRUM_CONFIG");
    UseFile(dir_ / "kestrum.ini");
  }
  void TearDown() override {
    setenv("KESTRUM_CONFIG", saved_.c_str(), 1);
    EngineTest::TearDown();
  }
  void UseFile(const fs::path& file) {
    file_ = file;
    setenv("KESTRUM_CONFIG", file.c_str(), 1);
    CaeConfig::Reset();
  }
  void Write(const std::string& content) {
    std::ofstream(file_, std::ios::binary) << content;
    CaeConfig::Reset();
  }
  static std::string Value(const char* name, int scope = 1) {
    std::optional<CaeString> value = CaeConfig::GetValue(name, scope);
    return value ? value->Str() : "<absent>";
  }

  kestrum::test::TempDir dir_;
  fs::path file_;
  std::string saved_;
};

TEST_F(ConfigTest, EmbeddedDefaultsWithoutAFile) {
  EXPECT_EQ(CaeConfig::FilePath(), file_);
  // Both from the tree the engine was loaded from, never the source tree: said as plain folders.
  EXPECT_EQ(fs::path(Value("Root Directory")), kestrum::test::buildPath("share/kestrum/data"));
  EXPECT_EQ(fs::path(Value("Common Directory")), kestrum::test::buildPath("lib").parent_path());
  EXPECT_TRUE(fs::is_regular_file(fs::path(Value("Root Directory")) / "zq_fea.mat"));
  fs::path scratch = Value("Scratch Directory");
  EXPECT_EQ(scratch, fs::path(std::getenv("KESTRUM_USER_DIR")) / "scratch");
  EXPECT_TRUE(fs::is_directory(scratch));
  EXPECT_EQ(Value("Graph Font"), "Arial");
  EXPECT_EQ(Value("Graph Axes Font"), "<absent>") << "graphs then take the Graph Font for their axes";
  EXPECT_EQ(Value("MatLibLoc", 0), "<absent>");
  EXPECT_EQ(Value("EnableBrowserRebuild", 0), "<absent>");
  EXPECT_EQ(CaeConfig::GetOndrelLocale().Str(), "ENU");
  EXPECT_FALSE(fs::exists(file_));  // reading never writes
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ConfigTest, SetValuePersistsAndScopesFallBack) {
  ASSERT_TRUE(CaeConfig::SetValue("MatLibLoc", "/home/u/my.mat", 0));
  ASSERT_TRUE(CaeConfig::SetValue(1, "Graph Font", "Courier New"));
  ASSERT_TRUE(CaeConfig::SetValue("MatLibLoc", "/home/u/other.mat", 0));  // replaced in place
  CaeConfig::Reset();                                                     // read back from the file
  EXPECT_EQ(Value("MatLibLoc", 0), "/home/u/other.mat");
  EXPECT_EQ(Value("MatLibLoc", 1), "<absent>");      // a user setting is not an installation one
  EXPECT_EQ(Value("Graph Font", 0), "Courier New");  // user scope falls back to common
  EXPECT_EQ(Value("graph font", 1), "Courier New");
  EXPECT_EQ(kestrum::test::readFile(file_),
            "[User]\nMatLibLoc=/home/u/other.mat\n\n[Common]\nGraph Font=Courier New\n");
  for (const auto& entry : fs::directory_iterator(dir_.path())) EXPECT_EQ(entry.path(), file_);  // no temporary left
}

TEST_F(ConfigTest, ReadingAnswersTextsIntegersAndLeavesMissingOnesAlone) {
  Write("[User]\nEnableBrowserRebuild = 0\nMatLibLoc=two words \n[Common]\nSolver Threads=+12\n");
  EXPECT_EQ(CaeConfig::GetNumber("EnableBrowserRebuild", 0, {0, 1, "on"}), 0L);
  EXPECT_EQ(CaeConfig::GetNumber("Solver Threads", 1, {1, 12, "none"}), 12L);  // the range's ends are in it
  EXPECT_EQ(CaeConfig::GetNumber("Missing", 0, {1, 12, "none"}), std::nullopt);
  CaeString text = "unchanged";
  EXPECT_FALSE(CaeConfig::GetValue(1, "Missing", text));
  EXPECT_EQ(text.Str(), "unchanged");
  EXPECT_TRUE(CaeConfig::GetValue(0, "MatLibLoc", text));
  EXPECT_EQ(text.Str(), "two words");
  EXPECT_TRUE(MessagesAt(1).empty());
}

// A whole-number setting that holds anything else is not read, and the warning names the file,
// the line, the setting, the value (cut when long) and what is used instead, once per file read.
TEST_F(ConfigTest, NumbersOutsideTheirRangeWarnOnceWithTheValue) {
  struct Case {
    const char* name;
    std::string value;
    std::string shown;  // the value as the warning gives it
  };
  const std::string digits(10000, '7');
  const Case cases[] = {
      {"a word", "many", "= many is not"},
      {"negative", "-5", "= -5 is not"},
      {"zero, below the range", "0", "= 0 is not"},
      {"above the range", "4097", "= 4097 is not"},
      {"in exponent form", "1e308", "= 1e308 is not"},
      {"a fraction", "2.5", "= 2.5 is not"},
      {"too long for any number", digits, "= " + digits.substr(0, 40) + "... (10000 characters) is not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages().clear();
    Write("[User]\nSolver Program=/opt/ccx\nSolver Threads = " + c.value + "\n");
    for (int read = 0; read < 2; ++read)
      EXPECT_EQ(CaeConfig::GetNumber("Solver Threads", 0, {1, 4096, "the cores found free"}), std::nullopt);
    const std::vector<std::string> warnings = MessagesAt(1);
    ASSERT_EQ(warnings.size(), 1u);
    for (const std::string& part : {file_.string() + ", line 3: Solver Threads " + c.shown,
                                    std::string("from 1 to 4096"), std::string("the cores found free is used")})
      EXPECT_NE(warnings[0].find(part), std::string::npos) << part << " in " << warnings[0].substr(0, 300);
    EXPECT_LT(warnings[0].size(), 400u);
  }
  // Read from [Common] when [User] lacks it, with the line it is on.
  Messages().clear();
  Write("[User]\n[Common]\nSolver Threads=lots\n");
  EXPECT_EQ(CaeConfig::GetNumber("Solver Threads", 0, {1, 4096, "the cores found free"}), std::nullopt);
  ASSERT_EQ(MessagesAt(1).size(), 1u);
  EXPECT_NE(MessagesAt(1)[0].find("line 3: Solver Threads = lots"), std::string::npos) << MessagesAt(1)[0];
  // A file read again tells again.
  CaeConfig::Reset();
  EXPECT_EQ(CaeConfig::GetNumber("Solver Threads", 0, {1, 4096, "the cores found free"}), std::nullopt);
  EXPECT_EQ(MessagesAt(1).size(), 2u);
}

// A settings file that is no regular file is said to be what it is, and neither read nor
// replaced: a folder reads nothing, a named pipe would wait for a writer (or read what one sends)
// and a device may never end. The defaults still answer.
TEST_F(ConfigTest, ASettingsPathThatIsNoFileIsToldOfAndLeftAsItIs) {
  struct Case {
    const char* name;
    fs::path path;
    const char* what;
    bool tryAWrite;  // never on the machine's own device
  };
  // What a program at the pipe's other end would have the reader take.
  kestrum::test::PipeWithAWriter writer(dir_, "pipe.ini", "[Common]\nGraph Font=FromThePipe\n");
  const fs::path& pipe = writer.path();
  const Case cases[] = {
      {"folder", dir_.path(), "it is a folder, not a file", true},
      {"named pipe", pipe, "it is a named pipe (FIFO), not a file", true},
      {"device", "/dev/null", "it is a device, not a file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages().clear();
    UseFile(c.path);
    EXPECT_EQ(Value("Graph Font"), "Arial");
    EXPECT_EQ(Value("MatLibLoc", 0), "<absent>");
    std::vector<std::string> warnings = MessagesAt(1);
    ASSERT_EQ(warnings.size(), 1u) << (warnings.empty() ? "" : warnings.back());
    EXPECT_NE(
        warnings[0].find("The configuration file " + c.path.string() +
                         " (named by KESTRUM_CONFIG) is not read: " + c.what + "; only the default settings are used."),
        std::string::npos)
        << warnings[0];
    if (c.tryAWrite) {
      EXPECT_FALSE(CaeConfig::SetValue(1, "Graph Font", "Courier New"));
      warnings = MessagesAt(1);
      EXPECT_NE(warnings.back().find("Could not write the configuration file " + c.path.string() + ": " + c.what),
                std::string::npos)
          << warnings.back();
    }
    EXPECT_TRUE(fs::is_directory(dir_.path()));  // each left as it was
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
}

// A settings file whose read fails (the kernel's /proc/self/mem fails at its first byte) is told of
// with the system's reason, never taken for an empty file: only the defaults answer, the file is not
// replaced (which would lose every setting it holds), and a program asks for the failure to end
// its run non-zero. What is no file is told of as before, and is no failed read.
TEST_F(ConfigTest, ASettingsFileWhoseReadFailsIsToldOfAndNeverReplaced) {
  const std::string why = "it could not be read: Input/output error";
  UseFile("/proc/self/mem");
  EXPECT_EQ(Value("Graph Font"), "Arial");
  EXPECT_EQ(CaeConfig::ReadFailure(), why);
  std::vector<std::string> warnings = MessagesAt(1);
  ASSERT_EQ(warnings.size(), 1u) << (warnings.empty() ? "" : warnings.back());
  EXPECT_NE(warnings[0].find("The configuration file /proc/self/mem (named by KESTRUM_CONFIG) is not read: " + why +
                             "; only the default settings are used."),
            std::string::npos)
      << warnings[0];
  EXPECT_FALSE(CaeConfig::SetValue(1, "Graph Font", "Courier New"));
  warnings = MessagesAt(1);
  EXPECT_NE(warnings.back().find("Could not write the configuration file /proc/self/mem: " + why), std::string::npos)
      << warnings.back();
  UseFile(dir_.path());
  EXPECT_EQ(CaeConfig::ReadFailure(), "");
  UseFile(dir_ / "kestrum.ini");
  Write("[Common]\nGraph Font=Courier New\n");
  EXPECT_EQ(CaeConfig::ReadFailure(), "");
  EXPECT_EQ(Value("Graph Font"), "Courier New");
}

TEST_F(ConfigTest, MalformedLinesWarnButLoseNothing) {
  using namespace std::string_literals;
  Write("; settings\r\n[User]\r\nMatLibLoc=/a.mat\r\n=no name\r\ngarbage line\r\n[Common\r\nRoot Directory=/r\r\n"s +
        "\xff\xfe\x00\x01\n"s + "Graph Axes Font=Helvetica");
  EXPECT_EQ(Value("MatLibLoc", 0), "/a.mat");
  EXPECT_EQ(Value("Root Directory", 0), "/r");          // after "[Common" still in [User]
  EXPECT_EQ(Value("Graph Axes Font", 0), "Helvetica");  // after binary junk, without a final line break
  std::vector<std::string> warnings = MessagesAt(1);
  // The two installation settings in [User] are told of too, and still read at the user's scope.
  ASSERT_EQ(warnings.size(), 6u);
  EXPECT_NE(warnings[1].find("line 5"), std::string::npos);
  EXPECT_NE(warnings[1].find("garbage line"), std::string::npos);
  EXPECT_NE(warnings[3].find("line 7: Root Directory is read from [Common] only"), std::string::npos) << warnings[3];
  EXPECT_NE(warnings[5].find("Graph Axes Font is read from [Common] only"), std::string::npos) << warnings[5];
  // A write keeps every line it does not change, the unreadable ones included.
  ASSERT_TRUE(CaeConfig::SetValue("Graph Font", "Mono", 0));
  EXPECT_EQ(kestrum::test::readFile(file_),
            "; settings\n[User]\nMatLibLoc=/a.mat\n=no name\ngarbage line\n[Common\nRoot Directory=/r\n"s +
                "\xff\xfe\x00\x01\n"s + "Graph Axes Font=Helvetica\nGraph Font=Mono\n");
}

// A setting where the program never reads it warns with the file, the line and the setting's
// name, is not read, and stays in the file.
TEST_F(ConfigTest, SettingsOutsideTheirSectionWarnAndAreNotRead) {
  struct Case {
    const char* name;
    const char* file;
    const char* key;
    int scope;         // the scope the program reads it at
    const char* line;  // in the warning
    const char* why;
  };
  const Case cases[] = {
      {"above every section", "Solver Program = /opt/ccx\n[User]\nSolver Threads=2\n", "Solver Program", 0,
       "line 1:", "is outside the [User] and [Common] sections"},
      {"in a section of another name", "[User]\nMatLibLoc=/a.mat\n[Solver]\nSolver Program=/opt/ccx\n",
       "Solver Program", 0, "line 4:", "is outside the [User] and [Common] sections"},
      {"an installation setting in [User]", "[Common]\nGraph Font=Mono\n[User]\nRoot Directory=/r\n", "Root Directory",
       1, "line 4:", "is read from [Common] only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages().clear();
    Write(c.file);
    const std::string read = Value(c.key, c.scope);  // the default, or nothing
    EXPECT_NE(read, "/opt/ccx");
    EXPECT_NE(read, "/r");
    const std::vector<std::string> warnings = MessagesAt(1);
    ASSERT_EQ(warnings.size(), 1u) << c.file;
    for (const std::string& part : {file_.string(), std::string(c.line), std::string(c.key), std::string(c.why)})
      EXPECT_NE(warnings[0].find(part), std::string::npos) << part << " in " << warnings[0];
    EXPECT_EQ(kestrum::test::readFile(file_), c.file) << "nothing is rewritten";
  }
  // Where they belong, the same settings are read without a word; a user setting may also be
  // given for the whole installation.
  Messages().clear();
  Write("[User]\nSolver Program=/opt/ccx\n[Common]\nRoot Directory=/r\nMatLibLoc=/a.mat\n");
  EXPECT_EQ(Value("Solver Program", 0), "/opt/ccx");
  EXPECT_EQ(Value("Root Directory", 1), "/r");
  EXPECT_EQ(Value("MatLibLoc", 0), "/a.mat");
  EXPECT_TRUE(MessagesAt(1).empty());
}

// A setting the program never reads (a name mistyped) and one given twice in its section are told
// of with the file, the line, the name and the value; a mistyped name gets the setting it is near.
// The first value given is the one read.
TEST_F(ConfigTest, UnknownAndRepeatedSettingsAreToldOf) {
  struct Case {
    const char* name;
    const char* file;
    const char* key;  // read at the user's scope
    const char* read;
    std::vector<std::string> warnings;  // each warning's text after "Configuration file FILE, "
  };
  const Case cases[] = {
      {"one letter short",
       "[User]\nSolver Thread = 2\n",
       "Solver Threads",
       "<absent>",
       {"line 2: Solver Thread = 2 is no setting the program reads and was ignored; did you mean Solver Threads?"}},
      {"letters swapped, another case",
       "[Common]\nmatlibolc=/a.mat\n",
       "MatLibLoc",
       "<absent>",
       {"line 2: matlibolc = /a.mat is no setting the program reads and was ignored; did you mean MatLibLoc?"}},
      {"nothing near",
       "[User]\nColour = red\n",
       "Solver Program",
       "<absent>",
       {"line 2: Colour = red is no setting the program reads and was ignored."}},
      {"given twice",
       "[User]\nSolver Threads = 2\nMatLibLoc=/a.mat\nsolver threads = 8\n",
       "Solver Threads",
       "2",
       {"line 4: solver threads = 8 was ignored: line 2 gives solver threads already (2), and the first one given is "
        "used."}},
      {"twice in two [User] sections",
       "[User]\nMatLibLoc=/a.mat\n[Common]\n[User]\nMatLibLoc=/b.mat\n",
       "MatLibLoc",
       "/a.mat",
       {"line 5: MatLibLoc = /b.mat was ignored: line 2 gives MatLibLoc already (/a.mat), and the first one given is "
        "used."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages().clear();
    Write(c.file);
    EXPECT_EQ(Value(c.key, 0), c.read);
    const std::vector<std::string> warnings = MessagesAt(1);
    ASSERT_EQ(warnings.size(), c.warnings.size()) << c.file;
    for (std::size_t i = 0; i < warnings.size(); ++i)
      EXPECT_NE(warnings[i].find("Configuration file " + file_.string() + ", " + c.warnings[i]), std::string::npos)
          << warnings[i];
    EXPECT_EQ(kestrum::test::readFile(file_), c.file) << "nothing is rewritten";
  }
  // One setting for the user and one for the whole installation is no repetition, and every name
  // the program reads, in any case, is read without a word.
  Messages().clear();
  std::string every = "[User]\nMatLibLoc=/u.mat\n[Common]\nMatLibLoc=/c.mat\n";
  for (const CaeConfigSetting& setting : CaeConfigSettings()) {
    std::string upper = setting.name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (upper != "MATLIBLOC") every += upper + "=\n";
  }
  Write(every);
  EXPECT_EQ(Value("MatLibLoc", 0), "/u.mat");
  EXPECT_TRUE(MessagesAt(1).empty()) << MessagesAt(1).front();
}

// The settings file's documentation lists every setting the program reads, each in its section,
// and nothing else.
TEST(ConfigSettings, TheDocumentationListsEverySettingInItsSection) {
  const std::string text = kestrum::test::readFile(kestrum::test::sourcePath("docs/host-and-scripts.md"));
  const std::size_t start = text.find("\n## The settings file\n");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = text.find("\n## ", start + 1);
  std::istringstream section(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
  std::set<std::pair<std::string, std::string>> documented;
  const std::regex row(R"(^\| `([^`]+)` \| \[(User|Common)\] \|)");
  for (std::string line; std::getline(section, line);) {
    std::smatch match;
    if (std::regex_search(line, match, row)) documented.insert({match[1], match[2]});
  }
  std::set<std::pair<std::string, std::string>> known;
  for (const CaeConfigSetting& setting : CaeConfigSettings()) known.insert({setting.name, setting.section});
  EXPECT_EQ(documented, known);
}

TEST_F(ConfigTest, RefusedWritesChangeNothing) {
  Write("[User]\nMatLibLoc=/a.mat\n");
  EXPECT_FALSE(CaeConfig::SetValue("Bad=Name", "v", 0));
  EXPECT_FALSE(CaeConfig::SetValue("MatLibLoc", "two\nlines", 0));
  EXPECT_FALSE(CaeConfig::SetValue("", "v", 0));
  EXPECT_EQ(MessagesAt(1).size(), 3u);
  EXPECT_EQ(kestrum::test::readFile(file_), "[User]\nMatLibLoc=/a.mat\n");

  Messages().clear();
  UseFile(dir_ / "missing-folder" / "kestrum.ini");
  EXPECT_EQ(Value("Graph Font"), "Arial");  // defaults still answer
  EXPECT_EQ(MessagesAt(1).size(), 1u);
  EXPECT_FALSE(CaeConfig::SetValue("MatLibLoc", "/x.mat", 0));
  EXPECT_EQ(Value("MatLibLoc", 0), "<absent>");
  EXPECT_EQ(MessagesAt(1).size(), 2u);
}

// Where the file is when KESTRUM_CONFIG does not say.
TEST_F(ConfigTest, PerUserFileLocation) {
  struct Case {
    const char* userDir;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {{"/u", "/x", "/h", "/u/kestrum.ini"},
                        {"", "/x", "/h", "/x/kestrum/kestrum.ini"},
                        {"", "", "/h", "/h/.config/kestrum/kestrum.ini"}};
  const char* names[] = {"KESTRUM_USER_DIR", "XDG_CONFIG_HOME", "HOME"};
  std::string saved[3];
  for (int i = 0; i < 3; ++i) saved[i] = std::getenv(names[i]) ? std::getenv(names[i]) : "";
  unsetenv("KESTRUM_CONFIG");
  for (const Case& c : cases) {
    setenv("KESTRUM_USER_DIR", c.userDir, 1);
    setenv("XDG_CONFIG_HOME", c.xdg, 1);
    setenv("HOME", c.home, 1);
    CaeConfig::Reset();
    EXPECT_EQ(CaeConfig::FilePath(), fs::path(c.expected));
  }
  for (int i = 0; i < 3; ++i) setenv(names[i], saved[i].c_str(), 1);
  CaeConfig::Reset();
}

}  // namespace
