// The part commands end to end: a script run by the cadhost program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "test_env.h"

namespace {

using kestrum::test::TempDir;

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

ProgramRun runScript(const TempDir& dir, const std::string& script) {
  std::ofstream(dir / "test.scr") << script;
  std::string outFile = (dir / "output.txt").string();
  std::string command = "cd '" + dir.path().string() + "' && '" + kestrum::test::buildPath("bin/cadhost").string() +
                        "' --script test.scr > '" + outFile + "' 2>&1";
  int status = std::system(command.c_str());
  return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, kestrum::test::readFile(outFile)};
}

// What the command typed as `marker` printed (up to the next command prompt).
std::string answerOf(const std::string& output, const std::string& marker, int occurrence = 1) {
  std::size_t at = 0;
  for (int i = 0; i < occurrence; ++i) {
    at = output.find("Command: " + marker, i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "";
  }
  std::size_t end = output.find("Command: ", at + 1);
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PartScript, KeysFollowEditsUndoAndASavedDrawing) {
  TempDir dir;
  std::string pocket = kestrum::test::sourcePath("tests/platform/mcad/fixtures/pocket_block.part").string();
  ProgramRun run = runScript(dir,
                             "PART plate_with_hole\n"
                             "PART \"" +
                                 pocket +
                                 "\"\n"
                                 "KEY plate/hole1/side\n"
                                 "PARAM set plate/D 40\n"
                                 "KEY plate/hole1/side\n"
                                 "PARAM set plate/D 500\n"
                                 "KEY block/pocket/bottom\n"
                                 "PARAM set block/Depth 12\n"
                                 "KEY block/pocket/bottom\n"
                                 "KEY block/pocket/side\n"
                                 "UNDO 1\n"
                                 "KEY block/pocket/bottom\n" +
                                 kestrum::test::reopenLines("parts.dwg") +
                                 "KEY plate/hole1/side\n"
                                 "KEY block/pocket/bottom\n"
                                 "PARAM list\n"
                                 "PARTS\n");
  ASSERT_EQ(run.exitCode, 1) << run.output;  // the refused PARAM set plate/D 500 failed its line
  const std::string& out = run.output;
  EXPECT_TRUE(contains(answerOf(out, "PART plate_with_hole"), "Part plate: 7 faces, 15 edges, 10 vertices")) << out;
  EXPECT_TRUE(contains(answerOf(out, "KEY plate/hole1/side", 1), "cylinder radius 15,")) << out;
  EXPECT_TRUE(contains(answerOf(out, "KEY plate/hole1/side", 2), "cylinder radius 20,")) << out;
  std::string refused = answerOf(out, "PARAM set plate/D 500");
  EXPECT_TRUE(contains(refused, "does not fit")) << out;
  EXPECT_TRUE(contains(refused, "The parameter was not changed.")) << out;
  EXPECT_TRUE(contains(answerOf(out, "KEY block/pocket/bottom", 1), "face, plane, area 50.26")) << out;
  EXPECT_TRUE(contains(answerOf(out, "KEY block/pocket/bottom", 2), "stale")) << out;
  EXPECT_TRUE(contains(answerOf(out, "KEY block/pocket/side"), "area 251.32")) << out;  // through: 8 * pi * 10
  EXPECT_TRUE(contains(answerOf(out, "KEY block/pocket/bottom", 3), "face, plane, area 50.26")) << out;
  // After reopening: the edited plate and the pocket as UNDO left it.
  EXPECT_TRUE(contains(answerOf(out, "KEY plate/hole1/side", 3), "cylinder radius 20,")) << out;
  EXPECT_TRUE(contains(answerOf(out, "KEY block/pocket/bottom", 4), "centre (20, 15, 6")) << out;
  std::string listed = answerOf(out, "PARAM list");
  EXPECT_TRUE(contains(listed, "plate/D = 40 (40)")) << out;
  EXPECT_TRUE(contains(listed, "block/Depth = 4 (4)")) << out;
  std::string parts = answerOf(out, "PARTS");
  EXPECT_TRUE(contains(parts, "feature hole1 hole")) << out;
  EXPECT_TRUE(contains(parts, "face block/pocket/bottom")) << out;
}

// ERASE takes a part and its keys away as one undo step; a name that names no part changes nothing.
TEST(PartScript, EraseTakesAPartAndItsKeysAwayUntilUndo) {
  TempDir dir;
  ProgramRun run = runScript(dir,
                             "PART plate_and_bracket.asm\n"
                             "ERASE nothing\n"
                             "ERASE base\n"
                             "KEY base/plate/top\n"
                             "KEY arm\n"
                             "PARTS\n"
                             "ERASE base\n"
                             "UNDO 1\n"
                             "KEY base/plate/top\n"
                             "PARTS\n");
  ASSERT_EQ(run.exitCode, 1) << run.output;  // the two names that named no part failed their lines
  const std::string& out = run.output;
  EXPECT_TRUE(contains(answerOf(out, "ERASE nothing"), "No part named nothing. Nothing was erased.")) << out;
  EXPECT_TRUE(contains(answerOf(out, "ERASE base", 1), "Part base erased.")) << out;
  EXPECT_TRUE(contains(answerOf(out, "KEY base/plate/top", 1), "stale")) << out;
  EXPECT_TRUE(contains(answerOf(out, "KEY arm"), "body, volume")) << out;
  EXPECT_TRUE(contains(answerOf(out, "PARTS", 1), "Parts in the drawing: 1")) << out;
  EXPECT_TRUE(contains(answerOf(out, "ERASE base", 2), "No part named base.")) << out;
  EXPECT_TRUE(contains(answerOf(out, "KEY base/plate/top", 2), "face, plane")) << out;
  EXPECT_TRUE(contains(answerOf(out, "PARTS", 2), "Parts in the drawing: 2")) << out;
}

// The z of the centre a KEY answer gives ("centre (x, y, z)"); NaN when it gives none.
double centreZ(const std::string& answer) {
  const std::size_t at = answer.find("centre (");
  if (at == std::string::npos) return std::nan("");
  const std::size_t z = answer.find(", ", answer.find(", ", at) + 2);
  return z == std::string::npos ? std::nan("") : std::atof(answer.c_str() + z + 2);
}

// The sample assembly places the bracket at (20, 30, Lift) on the plate whose thickness is Lift:
// PARAM set Lift moves the bracket's faces with the plate's top, UNDO moves them back, a value the
// plate cannot be built with changes nothing, and a reopened drawing keeps the last placement.
TEST(PartScript, TheAssemblysGlobalMovesTheBracket) {
  TempDir dir;
  const std::string keys = "KEY arm/base/bottom\nKEY arm/upright/top\nKEY base/plate/top\n";
  const ProgramRun run = runScript(dir, "PART plate_and_bracket.asm\n" + keys + "PARAM set Lift 40\n" + keys +
                                            "UNDO 1\n" + keys + "PARAM set Lift 0\n" + keys + "PARAM set Lift 25\n" +
                                            kestrum::test::reopenLines("lift.dwg") + keys);
  const std::string& out = run.output;
  EXPECT_TRUE(contains(answerOf(out, "PARAM set Lift 40"), "Designer Lift = 40: parts regenerated.")) << out;
  EXPECT_TRUE(contains(answerOf(out, "PARAM set Lift 0"), "The parameter was not changed.")) << out;
  const struct {
    const char* step;
    double lift;
  } steps[] = {{"as read", 10}, {"Lift 40", 40}, {"undone", 10}, {"Lift 0 refused", 10}, {"reopened at 25", 25}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(steps[i].step);
    const double lift = steps[i].lift;
    EXPECT_NEAR(centreZ(answerOf(out, "KEY arm/base/bottom", i + 1)), lift, 1e-6) << out;
    EXPECT_NEAR(centreZ(answerOf(out, "KEY arm/upright/top", i + 1)), lift + 60, 1e-6) << out;
    EXPECT_NEAR(centreZ(answerOf(out, "KEY base/plate/top", i + 1)), lift, 1e-6) << out;
  }
}

TEST(PartScript, AssemblyGlobalsAndBadCommands) {
  TempDir dir;
  std::ofstream(dir / "broken.part") << "part p\nwedge w corner=(0,0,0)\n";
  ProgramRun run = runScript(dir,
                             "PART plate_and_bracket.asm\n"
                             "PARAM set Lift 20\n"
                             "PARAM set base/T -1\n"
                             "PARAM set arm/Nope 3\n"
                             "PART broken.part\n"
                             "PART no_such_part\n"
                             "PARTS\n" +
                                 kestrum::test::reopenLines("pair.dwg") + "PARAM list\n");
  ASSERT_EQ(run.exitCode, 1) << run.output;  // the bad commands failed their lines
  const std::string& out = run.output;
  EXPECT_TRUE(contains(answerOf(out, "PART plate_and_bracket.asm"), "Part arm: 14 faces")) << out;
  std::string reopened = answerOf(out, "PARAM list");
  EXPECT_TRUE(contains(reopened, "Designer Lift = 20 (20)")) << out;
  EXPECT_TRUE(contains(reopened, "base/T = 20 (Lift)")) << out;
  EXPECT_TRUE(contains(answerOf(out, "PARAM set Lift 20"), "Designer Lift = 20")) << out;
  std::string refused = answerOf(out, "PARAM set base/T -1");
  EXPECT_TRUE(contains(refused, "must be positive")) << out;
  EXPECT_FALSE(contains(refused, "regenerated")) << out;
  EXPECT_TRUE(contains(answerOf(out, "PARAM set arm/Nope 3"), "The parameter was not changed.")) << out;
  std::string broken = answerOf(out, "PART broken.part");
  EXPECT_TRUE(contains(broken, "broken.part:2")) << out;
  EXPECT_TRUE(contains(broken, "Nothing was added.")) << out;
  EXPECT_TRUE(contains(answerOf(out, "PART no_such_part"), "No part file no_such_part")) << out;
  EXPECT_TRUE(contains(answerOf(out, "PARTS"), "Parts in the drawing: 2")) << out;
}

// PART reads every size before the modeller builds it: a part file with a size or a place beyond
// the lengths the modeller builds, or cut short before its features, adds nothing and names the
// file, the line and the value; PARAM set refuses a value out of that range and changes nothing.
// The huge side was refused without its value, the box at 1e300 and the file of no feature (a part
// of 0 faces) were added.
TEST(PartScript, SizesBeyondTheModellerAndFilesCutShortAddNothing) {
  TempDir dir;
  std::ofstream(dir / "huge.part") << "part huge\nparam L = 1e308\nbox b corner=(0, 0, 0) size=(L, 1, 1)\n";
  std::ofstream(dir / "far.part") << "part far\nbox b corner=(1e300, 0, 0) size=(1, 1, 1)\n";
  std::ofstream(dir / "cut.part") << "part cut\nparam L = 200\nparam D = 3";
  // An assembly cut short before its components added nothing without a word.
  std::ofstream(dir / "cut.asm") << "assembly cut\nglobal G = 1\n";
  const ProgramRun run = runScript(dir,
                                   "PART huge.part\nPART far.part\nPART cut.part\nPART cut.asm\nPART plate_with_hole\n"
                                   "PARAM set plate/T 1e-9\nKEY plate/plate/top\nPARTS\n");
  ASSERT_EQ(run.exitCode, 1) << run.output;  // the refused lines failed
  const std::string& out = run.output;
  const struct {
    const char* command;
    const char* says;
  } refusals[] = {
      {"PART huge.part", "huge.part:3: b: the size along x is 1e+308, above the largest length the modeller builds"},
      {"PART far.part", "far.part:2: b: the corner's x is 1e+300, farther out than the modeller builds"},
      {"PART cut.part", "cut.part:3: the file ends with no feature"},
      {"PART cut.asm", "cut.asm:2: the file ends with no component"},
  };
  for (const auto& refused : refusals) {
    const std::string answer = answerOf(out, refused.command);
    EXPECT_TRUE(contains(answer, refused.says)) << answer;
    EXPECT_TRUE(contains(answer, "Nothing was added.")) << answer;
  }
  const std::string param = answerOf(out, "PARAM set plate/T 1e-9");
  EXPECT_TRUE(contains(param, "plate: the size along z is 1e-09, below the smallest size the modeller builds")) << out;
  EXPECT_TRUE(contains(param, "The parameter was not changed.")) << out;
  EXPECT_TRUE(contains(answerOf(out, "KEY plate/plate/top"), "centre (100, 50, 10)")) << out;  // T is still 10
  EXPECT_TRUE(contains(answerOf(out, "PARTS"), "Parts in the drawing: 1")) << out;
}

}  // namespace
