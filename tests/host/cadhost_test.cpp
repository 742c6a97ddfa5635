// The host program end to end: scripts run by the real cadhost binary.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "running_host.h"
#include "test_env.h"

namespace {

using kestrum::test::TempDir;

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

// Runs a command line in `dir`, capturing standard output and error.
ProgramRun runIn(const TempDir& dir, const std::string& commandLine) {
  std::string outFile = (dir / "output.txt").string();
  std::string full = "cd '" + dir.path().string() + "' && " + commandLine + " > '" + outFile + "' 2>&1";
  int status = std::system(full.c_str());
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, kestrum::test::readFile(outFile)};
}

ProgramRun runScript(const TempDir& dir, const std::string& script) {
  std::ofstream(dir / "test.scr") << script;
  return runIn(dir, "'" + kestrum::test::buildPath("bin/cadhost").string() + "' --script test.scr");
}

// The text printed after the first occurrence of `marker` (empty when it is absent).
std::string after(const std::string& text, const std::string& marker) {
  std::size_t at = text.find(marker);
  return at == std::string::npos ? "" : text.substr(at + marker.size());
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The drawing's layers as LAYER list shows them after `marker`, up to the next command.
std::string layersAfter(const std::string& output, const std::string& marker) {
  std::string rest = after(after(output, marker), "Layers of ");
  return rest.substr(0, rest.find("Command:"));
}

TEST(CadhostProgram, LayerSurvivesSaveCloseAndReopen) {
  TempDir dir;
  ProgramRun run = runScript(dir, "LAYER new Walls\n" + kestrum::test::reopenLines("plan.dwg") +
                                      "LAYER list\n"
                                      "LIST\n"
                                      "QUIT\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::string reopened = after(run.output, "Command: OPEN plan.dwg");
  EXPECT_TRUE(contains(after(reopened, "Layers of plan.dwg:"), "Walls")) << run.output;
  EXPECT_TRUE(contains(after(reopened, "Objects of plan.dwg:"), "name \"Walls\"")) << run.output;
}

TEST(CadhostProgram, UndoAfterNewLayerRemovesIt) {
  TempDir dir;
  ProgramRun run = runScript(dir,
                             "LAYER new Kept\n"
                             "LAYER new Temporary\n"
                             "UNDO 1\n"
                             "LAYER list\n"
                             "QUIT\n"
                             "No\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::string listed = after(run.output, "Layers of Drawing1.dwg:");
  EXPECT_TRUE(contains(listed, "Kept")) << run.output;
  EXPECT_FALSE(contains(listed, "Temporary")) << run.output;
}

// Every handle in the file must resolve: objects without a DXF form (parts, their parameters)
// are left out together with every reference to them.
TEST(CadhostProgram, DxfOutPassesAStandardReadersAudit) {
  struct Case {
    const char* name;
    const char* script;
  };
  const Case cases[] = {
      {"layers", "LAYER new Walls\nLAYER off Walls\n"},
      {"parts", "LAYER new Walls\nPART plate_with_hole\nPART plate_and_bracket\nPARAM set plate/D 40\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ProgramRun run = runScript(dir, std::string(c.script) + "DXFOUT plan.dxf\nQUIT\nNo\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(contains(run.output, "DXF file written")) << run.output;
    ProgramRun audit = runIn(dir,
                             "/usr/bin/python3 -c \"import ezdxf; doc = ezdxf.readfile('plan.dxf'); "
                             "a = doc.audit(); a.print_error_report(); a.print_fixed_errors(); "
                             "assert not a.has_errors and not a.has_fixes; "
                             "assert 'Walls' in doc.layers; print('audit ok')\"");
    EXPECT_EQ(audit.exitCode, 0) << audit.output;
    EXPECT_TRUE(contains(audit.output, "audit ok")) << audit.output;
  }
}

TEST(CadhostProgram, DxfOutThenDxfInKeepsTheLayers) {
  TempDir dir;
  ProgramRun run = runScript(dir,
                             "LAYER new Walls\n"
                             "DXFOUT plan.dxf\n"
                             "DXFIN plan.dxf\n"
                             "LAYER list\n"
                             "QUIT\n"
                             "No\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(contains(after(run.output, "Layers of plan.dxf:"), "Walls")) << run.output;
}

TEST(CadhostProgram, BadLinesAreExplainedAndTheScriptGoesOn) {
  TempDir dir;
  std::ofstream(dir / "odd.dxf") << "0\nSECTION\n2\nGADGETS\n0\nENDSEC\n0\nEOF\n";
  std::ofstream(dir / "junk.dwg") << "this is not a drawing";
  ProgramRun run = runScript(dir,
                             "FROBNICATE all\n"
                             "OPEN missing.dwg\n"
                             "OPEN junk.dwg\n"
                             "DXFIN odd.dxf\n"
                             "@click 1001\n"
                             "LAYER new Still\n"
                             "LAYER list\n"
                             "QUIT\n"
                             "No\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;  // the unknown command and the failed opens
  EXPECT_TRUE(contains(run.output, "Unknown command \"FROBNICATE\".")) << run.output;
  EXPECT_TRUE(contains(run.output, "Cannot find the file \"missing.dwg\"")) << run.output;
  EXPECT_TRUE(contains(run.output, "Cannot open \"junk.dwg\"")) << run.output;
  EXPECT_TRUE(contains(run.output, "line 5: no window is waiting; ignored")) << run.output;
  EXPECT_TRUE(contains(after(run.output, "Command: LAYER list"), "Still")) << run.output;
  std::string afterDxf = after(run.output, "Command: DXFIN odd.dxf");
  EXPECT_TRUE(contains(afterDxf.substr(0, afterDxf.find("Command:")), "GADGETS")) << run.output;
}

// Only a regular file is a script: each other kind is refused by its path with what it is, before
// any command runs. A pipe would run what its writer sends (or hang with none) and a device would
// read as an empty script or never end.
TEST(CadhostProgram, ScriptThatCannotBeReadIsRefused) {
  struct Case {
    const char* name;
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"missing", "--script nowhere.scr", "cannot read the script \"nowhere.scr\": No such file or directory"},
      {"folder", "--script scripts", "cannot read the script \"scripts\": it is a folder, not a file"},
      {"named pipe", "--script pipe.scr", "cannot read the script \"pipe.scr\": it is a named pipe (FIFO), not a file"},
      {"device", "--script /dev/null", "cannot read the script \"/dev/null\": it is a device, not a file"},
      {"empty name", "--script ''", "--script names no file (an empty name)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directory(dir / "scripts");
    kestrum::test::PipeWithAWriter pipe(dir, "pipe.scr", "LAYER new FromThePipe\nLAYER list\n");
    // Read from the standard input instead, the script would make this layer.
    ProgramRun run = runIn(dir, "echo 'LAYER new FromInput' | timeout 60 '" +
                                    kestrum::test::buildPath("bin/cadhost").string() + "' " + c.arguments);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(contains(run.output, "cadhost: " + c.message)) << run.output;
    EXPECT_FALSE(contains(run.output, "Command:")) << run.output;
  }
}

// A host runs one script and opens one drawing at its start: a second of either was taken in the
// first's place without a word. Refused, naming both, before anything runs.
TEST(CadhostProgram, ASecondScriptOrDrawingOnTheCommandLineIsRefused) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"two scripts", "--script a.scr --script b.scr",
       "cadhost: --script is given twice (\"a.scr\" and \"b.scr\"); a host runs one script"},
      {"two drawings", "--script a.scr one.dwg two.dwg",
       "cadhost: two drawings are named (\"one.dwg\" and \"two.dwg\"); a host opens one at its start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::ofstream(dir / "a.scr") << "LAYER new FromA\nSAVEAS a.dwg\n";
    std::ofstream(dir / "b.scr") << "LAYER new FromB\nSAVEAS b.dwg\n";
    ProgramRun made = runScript(dir, "SAVEAS one.dwg\nSAVEAS two.dwg\n");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    ProgramRun run = runIn(dir, "timeout 60 '" + kestrum::test::buildPath("bin/cadhost").string() + "' " + c.arguments);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_TRUE(contains(run.output, c.message)) << run.output;
    EXPECT_FALSE(contains(run.output, "Command:")) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "a.dwg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "b.dwg"));
  }
}

// A drawing named on the command line is opened before the script runs; one that cannot be opened
// is refused with its path and the reason, and nothing runs in its place (not the script on a new
// drawing).
TEST(CadhostProgram, ADrawingNamedOnTheCommandLineThatCannotBeOpenedIsRefused) {
  struct Case {
    const char* name;
    const char* drawing;
    const char* message;
  };
  const Case cases[] = {
      {"missing", "nowhere.dwg", "cannot open the drawing \"nowhere.dwg\": No such file or directory"},
      {"folder", "folder.dwg", "cannot open the drawing \"folder.dwg\": it is a folder, not a file"},
      {"named pipe", "pipe.dwg", "cannot open the drawing \"pipe.dwg\": it is a named pipe (FIFO), not a file"},
      {"damaged", "junk.dwg", "the drawing \"junk.dwg\" was not opened; nothing was run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directory(dir / "folder.dwg");
    ASSERT_EQ(::mkfifo((dir / "pipe.dwg").c_str(), 0600), 0);
    std::ofstream(dir / "junk.dwg") << "this is not a drawing";
    std::ofstream(dir / "test.scr") << "LAYER new Walls\nSAVEAS made.dwg\n";
    ProgramRun run = runIn(
        dir, "timeout 60 '" + kestrum::test::buildPath("bin/cadhost").string() + "' --script test.scr " + c.drawing);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(contains(run.output, std::string("cadhost: ") + c.message)) << run.output;
    EXPECT_FALSE(contains(run.output, "Command:")) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "made.dwg"));
  }
}

// OPEN and DXFIN of a folder or a pipe say what it is instead of that it cannot be found.
TEST(CadhostProgram, OpeningWhatIsNoFileSaysWhatItIs) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.dwg");
  ASSERT_EQ(::mkfifo((dir / "pipe.dxf").c_str(), 0600), 0);
  std::ofstream(dir / "test.scr") << "OPEN folder.dwg\nDXFIN pipe.dxf\nOPEN nowhere.dwg\n";
  ProgramRun run =
      runIn(dir, "timeout 60 '" + kestrum::test::buildPath("bin/cadhost").string() + "' --script test.scr");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(contains(run.output, "Cannot open \"folder.dwg\": it is a folder, not a file; nothing was opened."))
      << run.output;
  EXPECT_TRUE(
      contains(run.output, "Cannot open \"pipe.dxf\": it is a named pipe (FIFO), not a file; nothing was opened."))
      << run.output;
  EXPECT_TRUE(contains(run.output, "Cannot find the file \"nowhere.dwg\".")) << run.output;
  const std::string report = after(run.output, "cadhost: 3 line(s) failed:");
  for (const char* line : {"line 1: OPEN folder.dwg", "line 2: DXFIN pipe.dxf", "line 3: OPEN nowhere.dwg"})
    EXPECT_TRUE(contains(report, line)) << line << "\n" << run.output;
}

// A file whose read fails (the kernel's /proc/self/mem fails at its first byte, with an I/O error)
// is told of with the system's reason, never as an empty or cut file, and the line fails; a named
// pipe given as a part file is said to be one. A script whose read fails ends there, the run failed
// (it had ended in an uncaught exception), and so does a settings file's.
TEST(CadhostProgram, AFileWhoseReadFailsSaysSoWithTheReason) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.part").c_str(), 0600), 0);
  for (const char* link : {"mem.mnu", "mem.asm"}) std::filesystem::create_symlink("/proc/self/mem", dir / link);
  const ProgramRun run = runScript(dir,
                                   "OPEN /proc/self/mem\nDXFIN /proc/self/mem\nMENULOAD mem.mnu\nPART /proc/self/mem\n"
                                   "PART mem.asm\nPART pipe.part\nQUIT\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  for (const char* said : {"\"/proc/self/mem\" cannot be read: Input/output error.",
                           "\"/proc/self/mem\" could not be read: Input/output error.",
                           "mem.mnu: could not be read: Input/output error; nothing was loaded.",
                           "Cannot read the file /proc/self/mem (could not be read: Input/output error).",
                           "cannot read mem.asm (could not be read: Input/output error)",
                           "Cannot read the part file pipe.part: it is a named pipe (FIFO), not a file."})
    EXPECT_TRUE(contains(run.output, said)) << said << "\n" << run.output;
  for (const char* wrong : {"is empty", "truncated", "No part file"})
    EXPECT_FALSE(contains(run.output, wrong)) << wrong << "\n" << run.output;
  EXPECT_TRUE(contains(run.output, "cadhost: 6 line(s) failed:")) << run.output;

  const ProgramRun script =
      runIn(dir, "timeout 60 '" + kestrum::test::buildPath("bin/cadhost").string() + "' --script /proc/self/mem");
  EXPECT_EQ(script.exitCode, 1) << script.output;
  EXPECT_TRUE(contains(after(script.output, "line(s) failed:"),
                       "line 1: (the script \"/proc/self/mem\" could not be read: Input/output error: the input ends "
                       "here)"))
      << script.output;

  // Settings whose file cannot be read leave the add-in to the defaults: said as it loads, and the
  // run fails at the line that loaded it.
  std::ofstream(dir / "load.scr") << kestrum::test::arxLoadLines() << "QUIT\n";
  const ProgramRun settings = runIn(dir, "KESTRUM_CONFIG=/proc/self/mem timeout 120 '" +
                                             kestrum::test::buildPath("bin/cadhost").string() + "' --script load.scr");
  EXPECT_EQ(settings.exitCode, 1) << settings.output;
  EXPECT_TRUE(contains(settings.output,
                       "The configuration file /proc/self/mem (named by KESTRUM_CONFIG) is not read: "
                       "it could not be read: Input/output error"))
      << settings.output;
  EXPECT_TRUE(contains(after(settings.output, "line(s) failed:"),
                       "line 1: the configuration file /proc/self/mem was not read: it could not be read: "
                       "Input/output error"))
      << settings.output;
}

// A line has a bound: one longer ends the input there, told of and failed, so that an endless line
// (a pipe from a device) is not read into memory; the lines after it are not run. A line of
// exactly the bound is read.
TEST(CadhostProgram, ALineLongerThanTheBoundEndsTheInput) {
  constexpr std::size_t kBound = 65536;
  struct Case {
    const char* name;
    std::string firstLine;
    int exitCode;
    bool readOn;  // the next line ran
  };
  const std::string regen = "REGENALL";
  const Case cases[] = {
      {"at the bound", regen + std::string(kBound - regen.size(), ' '), 0, true},
      {"one byte over", regen + std::string(kBound + 1 - regen.size(), ' '), 1, false},
      {"a megabyte of zero bytes", std::string(1 << 20, '\0'), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::ofstream(dir / "input.txt", std::ios::binary) << c.firstLine << "\nLAYER new After\nQUIT\nNo\n";
    // Through a pipe, as the standard input: no file size to go by.
    ProgramRun run =
        runIn(dir, "cat input.txt | timeout 60 '" + kestrum::test::buildPath("bin/cadhost").string() + "'");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output.substr(0, 2000);
    const std::string told = "line 1 is longer than " + std::to_string(kBound) + " bytes: the input ends here";
    EXPECT_EQ(contains(run.output, told), !c.readOn) << run.output.substr(0, 2000);
    EXPECT_EQ(contains(run.output, "Layer \"After\" made."), c.readOn) << run.output.substr(0, 2000);
    if (c.readOn) continue;
    EXPECT_LT(run.output.size(), kBound) << "the long line is not echoed";
    EXPECT_TRUE(contains(after(run.output, "line(s) failed:"), "line 1: (longer than " + std::to_string(kBound)))
        << run.output;
  }
}

TEST(CadhostProgram, PartModellerModuleIsLoadedAtStart) {
  TempDir dir;
  ProgramRun run = runScript(dir, "BROWSERTABS\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(contains(run.output, "Browser tabs of Drawing1.dwg: 0")) << run.output;
}

// CLOSE and QUIT on a changed drawing ask "Save changes to NAME?"; the next script line answers.
TEST(CadhostProgram, ClosingAChangedDrawingAsksToSaveIt) {
  struct Case {
    const char* name;
    const char* script;
    int exitCode;
    std::vector<const char*> shown;   // in the output, in this order
    std::vector<const char*> absent;  // nowhere in the output
    const char* savedFile;            // written by the run, or null
  };
  const Case cases[] = {
      {"yes saves, asking for a name",
       "LAYER new Walls\nCLOSE\nYes\nplan.dwg\nOPEN plan.dwg\nLAYER list\n",
       0,
       {"Save changes to Drawing1.dwg? [Yes/No/Cancel]: Yes", "Enter file name", "Drawing saved as", "Opened", "Walls"},
       {},
       "plan.dwg"},
      {"no discards",
       "LAYER new Walls\nCLOSE\nNo\nNEW\nLAYER list\n",
       0,
       {"Save changes to Drawing1.dwg?"},
       {"Walls                    on", "Drawing saved"},
       nullptr},
      {"cancel keeps the drawing open",
       "LAYER new Walls\nCLOSE\nCancel\nLAYER list\nQUIT\nNo\n",
       0,
       {"Save changes to Drawing1.dwg?", "Walls                    on"},
       {},
       nullptr},
      {"a saved drawing closes without asking",
       "LAYER new Walls\nSAVEAS plan.dwg\nCLOSE\nNEW\n",
       0,
       {"Drawing saved"},
       {"Save changes"},
       "plan.dwg"},
      {"a drawing changed after saving asks again",
       "SAVEAS plan.dwg\nLAYER new Walls\nQUIT\nyes\n",
       0,
       {"Save changes to plan.dwg? [Yes/No/Cancel]: yes", "Drawing saved"},
       {},
       "plan.dwg"},  // no name asked: the script has no line left to give one
      {"cancel stops quitting",
       "LAYER new Walls\nQUIT\nCancel\nLAYER list\nQUIT\nNo\n",
       0,
       {"Save changes", "Command: LAYER list", "Walls                    on", "Command: QUIT", "Save changes"},
       {},
       nullptr},
      {"a refused answer ends CLOSE and the script goes on",
       "LAYER new Walls\nCLOSE\nMaybe\nLAYER list\nQUIT\nNo\n",
       1,
       {"Answer Yes, No or Cancel.", "Command: LAYER list", "Walls                    on", "Command: QUIT"},
       {},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ProgramRun run = runScript(dir, c.script);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    std::size_t from = 0;
    for (const char* text : c.shown) {
      std::size_t at = run.output.find(text, from);
      ASSERT_NE(at, std::string::npos) << "missing (in order): " << text << "\n" << run.output;
      from = at + 1;
    }
    for (const char* text : c.absent) EXPECT_FALSE(contains(run.output, text)) << text << "\n" << run.output;
    if (c.savedFile) {
      EXPECT_TRUE(std::filesystem::exists(dir / c.savedFile)) << run.output;
    }
  }
}

// A drawing opened through a symbolic link is the file the link names: OPEN says that file, its
// lock lies beside it (not beside the link), and QSAVE replaces it, the link kept, so that the next
// reader of that file sees the save. SAVEAS through a link to the same file saves it too.
TEST(CadhostProgram, ASaveThroughASymbolicLinkWritesTheFileItNames) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  ASSERT_EQ(runScript(dir, "LAYER new Walls\nSAVEAS real/plan.dwg\nQUIT\n").exitCode, 0);
  std::filesystem::create_symlink("real/plan.dwg", dir / "plan.dwg");
  std::filesystem::create_symlink("plan.dwg", dir / "again.dwg");
  kestrum::test::RunningHost host(dir, "OPEN plan.dwg\n");
  ASSERT_TRUE(host.waitsAfter("OPEN plan.dwg", 1)) << host.output();
  const std::string real = (dir / "real" / "plan.dwg").string();
  EXPECT_TRUE(contains(host.output(), "Opened " + real)) << host.output();
  EXPECT_TRUE(std::filesystem::exists(dir / "real" / "plan.dwl"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / "plan.dwl")));
  host.type("LAYER new Doors\nQSAVE\nLAYER new Roof\nSAVEAS again.dwg\nQUIT\n");
  const int status = host.ended();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << host.output();
  EXPECT_EQ(kestrum::test::countOf(host.output(), "Drawing saved as " + real + "\n"), 2) << host.output();
  for (const char* link : {"plan.dwg", "again.dwg"}) EXPECT_TRUE(std::filesystem::is_symlink(dir / link)) << link;
  std::error_code error;
  EXPECT_EQ(std::filesystem::read_symlink(dir / "plan.dwg", error), "real/plan.dwg");
  EXPECT_FALSE(std::filesystem::exists(dir / "real" / "plan.dwl")) << "the lock goes with the drawing";
  const ProgramRun next = runScript(dir, "OPEN real/plan.dwg\nLAYER list\nQUIT\n");
  ASSERT_EQ(next.exitCode, 0) << next.output;
  const std::string layers = layersAfter(next.output, "Command: LAYER list");
  for (const char* layer : {"Walls", "Doors", "Roof"}) EXPECT_TRUE(contains(layers, layer)) << layer << "\n" << layers;
}

// A save onto what is no file, or onto a link that names nothing, is refused naming it and what is
// there, before anything is written: no drawing, no lock beside it, the pipe, folder and links as
// they were (the file a dangling link names is not made: it may lie on a drive not mounted). An
// empty name names no file, and is not Enter: it is refused too. DXFOUT's file goes by the same
// rule. The line fails; a save under a name that is free then works.
TEST(CadhostProgram, ASaveOntoWhatIsNoFileIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.dwg").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.dwg");
  std::filesystem::create_symlink("/dev/null", dir / "null.dwg");
  std::filesystem::create_symlink("gone/plan.dwg", dir / "dangling.dwg");
  const std::string script =
      "LAYER new Walls\nSAVEAS pipe.dwg\nSAVEAS folder.dwg\nSAVEAS null.dwg\nSAVEAS dangling.dwg\nSAVEAS \"\"\n"
      "QSAVE \"  \"\nSAVEAS\n\"\"\nDXFOUT pipe.dwg\nDXFOUT null.dwg\nDXFOUT \"\"\nSAVEAS kept.dwg\nQUIT\n";
  const ProgramRun run = runScript(dir, script);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  for (const std::string& said : {
           std::string("Cannot save \"pipe.dwg\": it is a named pipe (FIFO), not a file; nothing was written."),
           std::string("Cannot write \"pipe.dwg\": it is a named pipe (FIFO), not a file."),
           std::string("Cannot write \"null.dwg\": it is a symbolic link to /dev/null, which is a device, not a file."),
           std::string("Cannot save \"folder.dwg\": it is a folder, not a file; nothing was written."),
           std::string("Cannot save \"null.dwg\": it is a symbolic link to /dev/null, which is a device, not a file; "
                       "nothing was written."),
           "Cannot save \"dangling.dwg\": it is a symbolic link to " + (dir / "gone" / "plan.dwg").string() +
               ", which does not exist; nothing was written.",
       })
    EXPECT_TRUE(contains(run.output, said)) << said << "\n" << run.output;
  EXPECT_EQ(kestrum::test::countOf(run.output, "An empty name names no file"), 4) << run.output;
  const std::string report = after(run.output, "cadhost: 10 line(s) failed:");
  for (const char* line : {"line 2: SAVEAS pipe.dwg", "line 3: SAVEAS folder.dwg", "line 4: SAVEAS null.dwg",
                           "line 5: SAVEAS dangling.dwg", "line 6: SAVEAS \"\"", "line 7: QSAVE \"  \"", "line 9: \"\"",
                           "line 10: DXFOUT pipe.dwg", "line 11: DXFOUT null.dwg", "line 12: DXFOUT \"\""})
    EXPECT_TRUE(contains(report, line)) << line << "\n" << run.output;
  EXPECT_EQ(kestrum::test::countOf(run.output, "Drawing saved as"), 1) << run.output;
  EXPECT_TRUE(contains(run.output, "Drawing saved as " + (dir / "kept.dwg").string())) << run.output;
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.dwg"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder.dwg"));
  std::error_code error;
  EXPECT_EQ(std::filesystem::read_symlink(dir / "null.dwg", error), "/dev/null");
  EXPECT_EQ(std::filesystem::read_symlink(dir / "dangling.dwg", error), "gone/plan.dwg");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_FALSE(contains(run.output, "DXF file written")) << run.output;
  for (const char* made :
       {"gone", "Drawing1.dwg", "Drawing1.dxf", "pipe.dwl", "folder.dwl", "null.dwl", "dangling.dwl", ".dwg"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / made))) << made;
}

// A script that ends with a drawing changed since it was last saved, or at an unanswered "Save
// changes?", loses those changes: each such drawing is named, and the run fails. Saved, unchanged
// or discarded on purpose (No), nothing is lost and the run passes: a drawing answered No at a
// QUIT that did not end the run is told of as discarded, unless it changed after the answer.
TEST(CadhostProgram, AScriptThatEndsWithUnsavedChangesSaysSoAndFails) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<const char*> lost;       // the drawings named as lost
    std::vector<std::string> discarded;  // the drawings told of as discarded, with the No's line
  };
  const Case cases[] = {
      {"ends after a change", "LAYER new Walls\n", {"Drawing1.dwg"}, {}},
      {"ends at an unanswered prompt", "LAYER new Walls\nQUIT\n", {"Drawing1.dwg"}, {}},
      {"ends after a CLOSE asked", "LAYER new Walls\nCLOSE\n", {"Drawing1.dwg"}, {}},
      {"a saved drawing changed again", "SAVEAS plan.dwg\nLAYER new Walls\n", {"plan.dwg"}, {}},
      {"two drawings, one saved", "LAYER new Walls\nNEW\nLAYER new Doors\nSAVEAS doors.dwg\n", {"Drawing1.dwg"}, {}},
      {"two drawings changed", "LAYER new Walls\nNEW\nLAYER new Doors\n", {"Drawing1.dwg", "Drawing2.dwg"}, {}},
      {"a change undone (CLOSE would still ask)", "LAYER new Walls\nU\n", {"Drawing1.dwg"}, {}},
      {"saved", "LAYER new Walls\nSAVEAS plan.dwg\n", {}, {}},
      {"unchanged", "LAYER list\n", {}, {}},
      {"discarded with QUIT and No", "LAYER new Walls\nQUIT\nNo\n", {}, {}},
      {"discarded with CLOSE and No", "LAYER new Walls\nCLOSE\nNo\n", {}, {}},
      {"two discarded", "LAYER new Walls\nNEW\nLAYER new Doors\nQUIT\nNo\nNo\n", {}, {}},
      {"the first discarded, the input ended at the second",
       "LAYER new Walls\nNEW\nLAYER new Doors\nQUIT\nNo\n",
       {"Drawing2.dwg"},
       {"Drawing1.dwg were discarded: No was answered to \"Save changes?\" on line 5."}},
      {"the first discarded, the second cancelled",
       "LAYER new Walls\nNEW\nLAYER new Doors\nQUIT\nNo\nCancel\n",
       {"Drawing2.dwg"},
       {"Drawing1.dwg were discarded: No was answered to \"Save changes?\" on line 5."}},
      // Made current again by OPEN and changed after its No: that change was never answered.
      {"changed after the No",
       "SAVEAS plan.dwg\nLAYER new Walls\nNEW\nLAYER new Doors\nQUIT\nNo\nCancel\nOPEN plan.dwg\nLAYER new More\n",
       {"plan.dwg", "Drawing2.dwg"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ProgramRun run = runScript(dir, c.script);
    EXPECT_EQ(run.exitCode, c.lost.empty() ? 0 : 1) << run.output;
    EXPECT_EQ(kestrum::test::countOf(run.output, "The input ended with the changes to "),
              static_cast<int>(c.lost.size()))
        << run.output;
    EXPECT_EQ(kestrum::test::countOf(run.output, " were discarded: "), static_cast<int>(c.discarded.size()))
        << run.output;
    for (const std::string& drawing : c.discarded)
      EXPECT_TRUE(contains(run.output, "The changes to " + drawing)) << drawing << "\n" << run.output;
    const std::string report = after(run.output, "line(s) failed:");
    for (const char* drawing : c.lost) {
      EXPECT_TRUE(contains(run.output, std::string("The input ended with the changes to ") + drawing +
                                           " neither saved nor discarded: they are lost."))
          << drawing << "\n"
          << run.output;
      EXPECT_TRUE(contains(report, std::string("the input ended with unsaved changes to ") + drawing)) << run.output;
    }
  }
}

// A signal ends the host at once: it reads no line typed after it, so it neither asks "Save
// changes?" nor saves, and ends by that signal. The drawing's lock is left as by a crash, and the
// next host takes it over.
TEST(CadhostProgram, ASignalEndsTheRunWithoutReadingAnotherLine) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  // Each signal twice: before the host held its reading, it read the lines typed after the signal
  // in most runs, not all.
  for (int round = 0; round < 2; ++round) {
    for (const int number : signals) {
      SCOPED_TRACE(std::string(strsignal(number)) + ", round " + std::to_string(round + 1));
      TempDir dir;
      kestrum::test::RunningHost host(dir, "LAYER new Walls\nSAVEAS plan.dwg\nLAYER new Doors\n");
      ASSERT_TRUE(host.waitsAfter("LAYER new Doors", 1)) << host.output();
      const std::string saved = kestrum::test::readFile(dir / "plan.dwg");
      ASSERT_FALSE(saved.empty());
      host.signal(number);
      host.type("QUIT\nYes\nLAYER new Late\n");
      const int status = host.ended();
      ASSERT_NE(status, -1) << "the host did not end\n" << host.output();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "status " << status << "\n" << host.output();
      const std::string output = host.output();
      const std::string afterSignal = after(output, "Command: LAYER new Doors");
      for (const char* text : {"QUIT", "Save changes", "Drawing saved", "Late"})
        EXPECT_FALSE(contains(afterSignal, text)) << text << "\n" << output;
      EXPECT_EQ(kestrum::test::readFile(dir / "plan.dwg"), saved) << "the drawing was written after the signal";
      const ProgramRun next = runScript(dir, "OPEN plan.dwg\nLAYER list\nQUIT\n");
      EXPECT_EQ(next.exitCode, 0) << next.output;
      EXPECT_TRUE(contains(next.output, " is taken over: that process no longer runs.")) << next.output;
      EXPECT_FALSE(contains(layersAfter(next.output, "Command: LAYER list"), "Doors")) << next.output;
    }
  }
}

// Whether no process has the id: ended and reaped (a zombie still answers kill(pid, 0)).
bool gone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// A host that has started a program, as the add-in starts a solver: a child in a process group of
// its own, which the signals sent to the host's group do not reach. Its process id, once noted.
struct HostWithAChild {
  explicit HostWithAChild(const TempDir& dir,
                          kestrum::test::RunningHost::Output to = kestrum::test::RunningHost::Output::kFile)
      : host(dir,
             "ARXLOAD " + kestrum::test::buildPath("tests/modules/child_module.so").string() +
                 "\nCHILDSTART child.pid\n",
             to),
        where(dir.path()) {
    kestrum::test::within(std::chrono::seconds(60), [&] {
      return static_cast<bool>(std::ifstream(dir / "child.pid") >> child) && host.waitsAfter("CHILDSTART child.pid", 1);
    });
  }
  // A child that outlived a host which failed to stop it is not left to sleep on; a process that
  // has taken its id since (it works in another folder) is left alone.
  ~HostWithAChild() {
    std::error_code error;
    const auto folder = std::filesystem::path("/proc") / std::to_string(child) / "cwd";
    if (child > 0 && !gone(child) && std::filesystem::equivalent(folder, where, error))
      ::kill(static_cast<pid_t>(child), SIGKILL);
  }
  kestrum::test::RunningHost host;
  std::filesystem::path where;
  long child = 0;
};

// Every signal sent to end the host, whatever it is, stops the programs it started first, and the
// host then ends by that signal, running no line typed after it. SIGPIPE ends nothing by itself
// (a closed output does: below).
TEST(CadhostProgram, EverySignalThatEndsTheHostStopsTheProgramsItStarted) {
  const int signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,   SIGUSR2, SIGALRM,      SIGVTALRM,
                         SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL, SIGSTKFLT, SIGPWR,  SIGRTMIN + 3, SIGRTMAX};
  for (const int number : signals) {
    SCOPED_TRACE(strsignal(number));
    TempDir dir;
    HostWithAChild running(dir);
    ASSERT_GT(running.child, 0) << running.host.output();
    ASSERT_FALSE(gone(running.child));
    running.host.signal(number);
    running.host.type("LAYER new Late\nQUIT\n");
    const int status = running.host.ended();
    ASSERT_NE(status, -1) << "the host did not end\n" << running.host.output();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << "status " << status;
    EXPECT_TRUE(gone(running.child)) << "the child outlived its host";
    EXPECT_FALSE(contains(running.host.output(), "Late")) << running.host.output();
  }
  TempDir dir;
  HostWithAChild running(dir);
  ASSERT_GT(running.child, 0) << running.host.output();
  running.host.signal(SIGPIPE);
  running.host.type("LAYER new After\nQUIT\nNo\n");
  const int status = running.host.ended();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << running.host.output();
  EXPECT_TRUE(contains(running.host.output(), "Layer \"After\" made.")) << running.host.output();
  EXPECT_TRUE(gone(running.child)) << "the child outlived its host";
}

// A closed output (its reader has seen enough: `cadhost | sed '/Drawing saved/q'`) ends the run
// as the end of its input would, not as a death: the line whose echo found it closed is not run,
// the programs the host started are stopped, and the host exits 1 with the reason on its errors.
TEST(CadhostProgram, AClosedOutputEndsTheRunAndStopsTheProgramsItStarted) {
  TempDir dir;
  HostWithAChild running(dir, kestrum::test::RunningHost::Output::kPipe);
  ASSERT_GT(running.child, 0) << running.host.output();
  running.host.closeOutput();
  running.host.type("LAYER new Late\nSAVEAS late.dwg\nQUIT\n");
  const int status = running.host.ended();
  ASSERT_NE(status, -1) << "the host did not end\n" << running.host.output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << "\n" << running.host.output();
  EXPECT_TRUE(gone(running.child)) << "the child outlived its host";
  EXPECT_TRUE(contains(running.host.output(),
                       "line 3: (the standard output was closed (Broken pipe): the run ends before this line)"))
      << running.host.output();
  EXPECT_FALSE(std::filesystem::exists(dir / "late.dwg"));
}

// In a script, a refused answer ends its command with the message rather than taking the lines
// after it as further answers; any failed line makes the exit status non-zero.
TEST(CadhostProgram, ScriptsStopNoCommandOnABadAnswerAndReportFailures) {
  struct Case {
    const char* name;
    const char* script;
    int exitCode;
    const char* message;
    const char* reported;  // the closing report's line: the line that held the bad answer
  };
  const Case cases[] = {
      {"clean run", "LAYER new Walls\nLAYER list\nQUIT\nNo\n", 0, nullptr, nullptr},
      {"not a number", "UNDO\nmany\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 1, "Requires an integer value.",
       "line 2: many"},
      {"not a number after a change", "LAYER new Walls\nUNDO\nmany\nLAYER list\nQUIT\nNo\n", 1,
       "Requires an integer value.", "line 3: many"},  // UNDO ends: it does not go on with its default
      {"not a number on the command's line", "LAYER new Walls\nUNDO many\nLAYER list\nQUIT\nNo\n", 1,
       "Requires an integer value.", "line 2: UNDO many"},
      {"unknown command", "FROBNICATE\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 1, "Unknown command",
       "line 1: FROBNICATE"},
      {"failed command", "LAYER new Walls\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 1, "already exists",
       "line 2: LAYER new Walls"},
      {"ESC cancels a prompt", "LAYER\n\x1b\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 0, "*Cancel*", nullptr},
      {"ESC typed as ^[", "LAYER\n ^[ \nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 0, "*Cancel*", nullptr},
      // A name a command works on, given empty, named nothing and ended the command without a word.
      {"an empty menu file", "MENULOAD \"\"\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 1,
       "An empty answer names no menu file.", "line 1: MENULOAD \"\""},
      {"an empty menu file on a line of its own", "MENULOAD\n\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 1,
       "An empty answer names no menu file.", "line 2: (no text)"},
      {"an empty drawing", "OPEN \"\"\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 1, "An empty answer names no drawing.",
       "line 1: OPEN \"\""},
      {"an empty layer", "LAYER new \"\"\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 1,
       "An empty answer names no layer.", "line 1: LAYER new \"\""},
      // A turn beyond a whole turn either way, or none at all, was taken: inf left the axes NaN.
      {"an endless turn", "UCS Z inf\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 1,
       "The angle inf must be a number of degrees between -360 and 360.", "line 1: UCS Z inf"},
      {"a turn that is no number", "UCS X nan\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 1,
       "The angle nan must be a number of degrees", "line 1: UCS X nan"},
      {"a turn past a whole one", "UCS Y -361\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 1,
       "The angle -361 must be a number of degrees", "line 1: UCS Y -361"},
      {"a whole turn", "UCS Y -360\nUCS Z 360\nLAYER new Walls\nLAYER list\nQUIT\nNo\n", 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ProgramRun run = runScript(dir, c.script);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    if (c.message) {
      EXPECT_TRUE(contains(run.output, c.message)) << run.output;
    }
    if (c.reported) {
      EXPECT_TRUE(contains(after(run.output, "cadhost: 1 line(s) failed:\n"), std::string("  ") + c.reported + "\n"))
          << run.output;
    }
    // The lines after the bad one still ran, QUIT included.
    EXPECT_TRUE(contains(layersAfter(run.output, "Command: LAYER list"), "Walls")) << run.output;
    EXPECT_TRUE(contains(run.output, "Save changes to Drawing1.dwg? [Yes/No/Cancel]: No")) << run.output;
  }
}

// The shipped demo, run as ./run demo runs it: from an empty folder, the script given by path.
TEST(CadhostProgram, TheDemoScriptListsItsDrawingAndWritesDxf) {
  TempDir dir;
  ProgramRun run = runIn(dir, "'" + kestrum::test::buildPath("bin/cadhost").string() + "' --script '" +
                                  kestrum::test::sourcePath("data/demo/demo.scr").string() + "'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string reopened = after(run.output, "Command: OPEN demo.dwg");
  const std::string layers = layersAfter(reopened, "Command: LAYER list");
  EXPECT_TRUE(contains(layers, "Walls                    on")) << run.output;
  EXPECT_TRUE(contains(layers, "Doors                    off")) << run.output;
  const std::string objects = after(reopened, "Objects of demo.dwg:");
  EXPECT_TRUE(contains(objects, "AcDbLayerTableRecord (3)")) << run.output;
  EXPECT_TRUE(contains(objects, "name \"Doors\"")) << run.output;
  EXPECT_TRUE(contains(after(run.output, "Command: DXFOUT demo.dxf"), "DXF file written: demo.dxf")) << run.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "demo.dxf"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "demo.dwg"));
  EXPECT_FALSE(contains(run.output, "Save changes")) << run.output;  // saved before it closes
}

// The lines of `output` that start with `prefix`, in order.
std::vector<std::string> linesStartingWith(const std::string& output, const std::string& prefix) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < output.size()) {
    std::size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// A drawing made with a module, opened and saved by a host that does not load it, and opened
// again with the module: the objects of its class come back as they were, references included.
TEST(CadhostProgram, ObjectsOfAnUnloadedModuleSurviveOpenAndSave) {
  TempDir dir;
  const std::string load = "ARXLOAD " + kestrum::test::buildPath("tests/modules/note_module.so").string() + "\n";
  ProgramRun made = runScript(dir, load + "NOTES\nNOTEDUMP\nSAVEAS a.dwg\nQUIT\n");
  ASSERT_EQ(made.exitCode, 0) << made.output;
  const std::vector<std::string> original = linesStartingWith(made.output, "NOTE_");
  ASSERT_EQ(original.size(), 2u) << made.output;
  EXPECT_TRUE(contains(original[0], "text \"first\" weight 1.5 partner NOTE_B owner named-objects")) << made.output;

  ProgramRun kept = runScript(dir, "OPEN a.dwg\nLIST\nSAVEAS d.dwg\nQUIT\n");
  ASSERT_EQ(kept.exitCode, 0) << kept.output;
  const std::string opened = after(kept.output, "Command: OPEN a.dwg");
  const std::string notice =
      "2 object(s) of class KestrumNote kept as proxies: the application that defines it is not loaded.";
  ASSERT_TRUE(contains(opened, notice)) << kept.output;
  EXPECT_FALSE(contains(after(opened, notice), notice)) << kept.output;  // once for the class
  EXPECT_TRUE(contains(after(kept.output, "Objects of a.dwg:"), "Proxy of KestrumNote (2)")) << kept.output;
  EXPECT_EQ(kestrum::test::readFile(dir / "d.dwg"), kestrum::test::readFile(dir / "a.dwg"));

  ProgramRun restored = runScript(dir, load + "OPEN d.dwg\nNOTEDUMP\nLIST\nQUIT\n");
  ASSERT_EQ(restored.exitCode, 0) << restored.output;
  EXPECT_FALSE(contains(restored.output, "proxies")) << restored.output;
  EXPECT_EQ(linesStartingWith(after(restored.output, "Command: NOTEDUMP"), "NOTE_"), original) << restored.output;
  EXPECT_TRUE(contains(after(restored.output, "Objects of d.dwg:"), "KestrumNote (2)")) << restored.output;
}

// A module linked against another application has only its own entry points called: the other's
// attach and detach belong to that application, not to this load.
TEST(CadhostProgram, AModuleLinkedAgainstAnotherApplicationRunsOnlyItsOwnEntryPoints) {
  TempDir dir;
  const std::string borrowing = kestrum::test::buildPath("tests/modules/borrowing_module.so").string();
  const std::string own = kestrum::test::buildPath("tests/modules/attach_module.so").string();
  ProgramRun run = runScript(dir, "ARXLOAD " + borrowing + "\nARXUNLOAD borrowing_module.so\nQUIT\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(contains(run.output, "borrowing_module loaded")) << run.output;
  EXPECT_FALSE(contains(run.output, "attach_module attached")) << run.output;
  EXPECT_FALSE(contains(run.output, "attach_module detached")) << run.output;

  ProgramRun direct = runScript(dir, "ARXLOAD " + own + "\nQUIT\n");
  ASSERT_EQ(direct.exitCode, 0) << direct.output;
  EXPECT_TRUE(contains(direct.output, "attach_module attached")) << direct.output;
}

}  // namespace
