// Solving in the host program, driven by scripts through the add-in's commands and "@" lines: the
// shipped solve example (simulation model, mesh, restraint and load sheets, "CAEP_ANALYZE", the
// job opened from the Explorer, the summary) against the same study run by the study tool, the
// execution modes and the failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Study.h"
#include "own_configuration.h"
#include "running_host.h"
#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::OwnConfiguration;
using kestrum::test::OwnSolver;
using kestrum::test::ProgramRun;
using kestrum::test::TempDir;
using kestrum::test::untilTheHostShows;
const auto runScript = kestrum::test::runHostScript;

// A shipped script with the build folder filled in, as ./run demo prepares it.
std::string ShippedScript(const std::string& file = "data/demo/solve_plate.scr") {
  return kestrum::test::shippedScriptUpTo(file, "");
}

// The shipped script up to (not including) the line that starts with `line`, then `tail`.
std::string ShippedUpTo(const std::string& line, const std::string& tail) {
  return kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", line) + tail;
}

// The number after `label` in `text`, or NaN.
double After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size()));
}

// The text between `from` and the next "Command:" line of the host's output, searched from `start`.
std::string Section(const std::string& output, const std::string& from, std::size_t start = 0) {
  const std::size_t at = output.find(from, start);
  if (at == std::string::npos) return "";
  const std::size_t end = output.find("Command:", at + from.size());
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The drawing is in millimetres: the summary's maxima are in mm and N/mm^2.
constexpr double kMetresPerMillimetre = 1e-3;
constexpr double kPascalsPerMegapascal = 1e6;

// The example makes the model, mesh, restraint and load with their dialogs, solves through
// "CAEP_ANALYZE" and the host's WAIT, opens the job from the Explorer and writes the summary; the
// study tool solves the same part, conditions and element size in metres. The peak stress sits
// at the hole, where it follows the mesh: it agrees only because the drawing's millimetre part
// gets the same mesh as the study's metre part. The study's mesh follows curvature at the engine's
// 0.5 rad per element, so the example turns the sheet's curvature scaling on at that angle in
// degrees (28.6479); the sheet's size bounds do not change this mesh. The solve prints the strain
// energy for its check, but the results hold only what the sheet asked for (its reaction forces
// by default).
TEST(SolveScript, TheShippedExampleMatchesTheSameStudy) {
  TempDir dir;
  const ProgramRun run = runScript(dir, ShippedUpTo("QUIT", "CAEP_RESULTS_TAB\n@show\n@click IDCANCEL\nQUIT\nN\n"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
  EXPECT_NE(
      Section(run.output, "Command: CAEP_RESULTS_TAB").find("[*Stress|Displacement|Error Estimate|Reaction Force]"),
      std::string::npos)
      << run.output;
  const std::string summary = kestrum::test::readFile(dir / "solve-plate.txt");
  ASSERT_FALSE(summary.empty()) << run.output;
  EXPECT_NE(summary.find("Young's modulus 210000 N/mm^2"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Pull: Face Total Force (1000, 0, 0) N on face"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Fixed: Face Restraint fixed X Y Z on face"), std::string::npos) << summary;
  const double displacement = kestrum::test::summaryMaximum(summary, "Magnitude:");
  const double vonMises = kestrum::test::summaryMaximum(summary, "Von Mises:");

  const auto studyFile = kestrum::test::sourcePath("data/studies/plate_hole_static.study");
  auto description = study::ParseStudy(kestrum::test::readFile(studyFile), studyFile);
  ASSERT_TRUE(description) << description.problem().Describe();
  auto solved = study::Run(*description, dir / "study");
  ASSERT_TRUE(solved) << solved.problem().Describe();
  EXPECT_NEAR(displacement * kMetresPerMillimetre, solved->maxDisplacement, 0.01 * solved->maxDisplacement) << summary;
  EXPECT_NEAR(vonMises * kPascalsPerMegapascal, solved->maxVonMises, 0.01 * solved->maxVonMises) << summary;
  EXPECT_GT(std::filesystem::file_size(dir / "solve-plate.png"), 1000u);
  EXPECT_GT(std::filesystem::file_size(dir / "solve-plate-results.png"), 1000u);
}

// After the solve nothing is drawn until results are shown: the picture of the empty results
// window is refused with the ways to show them, and the results sheet's way draws it.
TEST(SolveScript, TheResultsWindowBeforeResultsAreShownSaysHowToShowThem) {
  TempDir dir;
  const ProgramRun run = runScript(dir, ShippedUpTo("CAEP_EXPLORER",
                                                    "WINDOWS png \"Results Processor\" before.png\n"
                                                    "CAEP_RESULTS_TAB\n@click IDCANCEL\n"
                                                    "WINDOWS png \"Results Processor\" after.png\nQUIT\nN\n"));
  EXPECT_EQ(run.exitCode, 1) << run.output;  // the first picture
  const std::string refused = Section(run.output, "The picture was not saved: the results window has not been drawn");
  for (const char* way : {"Explorer (CAEP_EXPLORER)", "double-click the analysis job", "CAEP_RESULTS_TAB"})
    EXPECT_NE(refused.find(way), std::string::npos) << way << "\n" << run.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "before.png"));
  ASSERT_TRUE(std::filesystem::exists(dir / "after.png")) << run.output;
  EXPECT_GT(std::filesystem::file_size(dir / "after.png"), 1000u);
}

// The lines that open job `job` from the Explorer and write its summary to `file`.
std::string OpenAndSummarise(const std::string& job, const std::string& file) {
  return "CAEP_EXPLORER\n@dblclick IDC_EXPLORER_TREE \"Analysis Job " + job +
         ": Completed\"\n@menu Close\nCAEP_WRITE_SUMMARY\n@set IDC_SUMMARY_FILE " + file +
         "\n@check IDC_SUMMARY_HTML off\n@check IDC_SUMMARY_RESULTS Stress on\n@click IDOK\n";
}

// Editing the part and solving again: the stale mesh is made again before the model's check, the
// old job goes with the old mesh (as the user is told), and the new job's results open from the
// Explorer as the first job's did. A wider hole leaves less section beside it, so its peak stress
// rises. An edit undone leaves the part as it was meshed: the mesh stays, the first job with it,
// and the second solve gives the first answer again.
TEST(SolveScript, APartEditedAfterASolveIsMeshedAndSolvedAgain) {
  struct Row {
    const char* what;
    const char* edit;
    double lowestRatio, highestRatio;  // of the second peak von Mises to the first
    bool remeshed;
  };
  const Row rows[] = {{"hole widened", "PARAM set plate/D 40\n", 1.05, 2.0, true},
                      {"edit undone", "PARAM set plate/D 40\nUNDO 1\n", 0.99, 1.01, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const ProgramRun run = runScript(
        dir, ShippedUpTo("CAEP_EXPLORER", OpenAndSummarise("PlateJob1", "first.txt") + row.edit +
                                              "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n@click IDOK\nWAIT\n" +
                                              OpenAndSummarise("PlateJob2", "second.txt") +
                                              "CAEP_EXPLORER\n@show\n@menu Close\nQUIT\nN\n"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("No result case"), std::string::npos) << run.output;
    EXPECT_EQ(has(run.output, "the meshes of this model were made again"), row.remeshed) << run.output;
    EXPECT_EQ(has(run.output, "The jobs and results computed on the old meshes were deleted"), row.remeshed)
        << run.output;
    const std::string tree = Section(run.output, "@show", run.output.rfind("Command: CAEP_EXPLORER"));
    EXPECT_EQ(run.output.find("has no item"), std::string::npos) << "each job was listed\n" << run.output;
    EXPECT_NE(tree.find("PlateStress"), std::string::npos) << tree;  // the second job's results, opened
    EXPECT_EQ(tree.find("PlateJob1"), std::string::npos) << tree;
    // The first job's results stay beside the second's only where the mesh stayed.
    EXPECT_EQ(has(tree, "PlateStress1"), !row.remeshed) << tree;
    const double first = kestrum::test::summaryMaximum(kestrum::test::readFile(dir / "first.txt"), "Von Mises:");
    const double second = kestrum::test::summaryMaximum(kestrum::test::readFile(dir / "second.txt"), "Von Mises:");
    ASSERT_GT(first, 0) << run.output;
    EXPECT_GE(second / first, row.lowestRatio) << first << " then " << second;
    EXPECT_LE(second / first, row.highestRatio) << first << " then " << second;
  }
}

// A model the engine refuses (nothing holds the plate): the engine's reason in a box, no job.
TEST(SolveScript, AModelWithoutRestraintsIsRefusedWithTheEnginesReasonAndLeavesNoJob) {
  TempDir dir;
  std::string script = ShippedUpTo("WAIT", "@click IDOK\n@show\nQUIT\nN\n");
  const std::size_t restraint = script.find("CAEP_REST_TAB\n");
  const std::size_t load = script.find("CAEP_LOAD_TAB\n");
  ASSERT_LT(restraint, load);
  script.erase(restraint, load - restraint);
  const ProgramRun run = runScript(dir, script);
  ASSERT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("This model does not contain any restraints."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("line(s) failed:\n  line "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(": CAEP_ANALYZE\n"), std::string::npos) << run.output;
  const std::string tree = Section(run.output, "Command: @show");
  EXPECT_NE(tree.find("Plate"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("Analysis Job"), std::string::npos) << tree;
}

// The number of the script line that starts with `text` (1-based), or 0.
int LineOf(const std::string& script, const std::string& text) {
  int number = 1;
  for (std::size_t at = 0; at < script.size(); ++number) {
    if (script.compare(at, text.size(), text) == 0) return number;
    const std::size_t end = script.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return 0;
}

// A material library setting ("MatLibLoc") that names a missing file: the add-in says so as it
// loads, naming the setting, the path and the library read in its place, and the solve of a model
// whose material was picked from that other library is refused before anything is meshed, with a
// failed line in the closing report; no job. The same script with the setting naming a copy of
// the shipped library solves.
TEST(SolveScript, AMaterialLibrarySettingNamingAMissingFileRefusesTheSolve) {
  const struct {
    const char* name;
    const char* library;  // under the test's folder
    bool made;            // the file exists
  } rows[] = {{"missing", "gone.mat", false}, {"present", "mine.mat", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::filesystem::path library = dir / row.library;
    if (row.made) std::filesystem::copy_file(kestrum::test::buildPath("share/kestrum/data/zq_fea.mat"), library);
    std::filesystem::create_directories(dir / "scratch");
    const OwnConfiguration configuration(
        dir / "kestrum.ini",
        "[User]\nMatLibLoc=" + library.string() + "\nScratch Directory=" + (dir / "scratch").string() + "\n");
    const std::string script = ShippedUpTo("CAEP_EXPLORER", "CAEP_EXPLORER\n@show\nQUIT\nN\n");
    const ProgramRun run = runScript(dir, script);
    const std::string named = "setting MatLibLoc in " + (dir / "kestrum.ini").string() +
                              " names the material library " + library.string() + ", which does not exist";
    const std::string tree = Section(run.output, "\n@show\n");
    if (row.made) {
      EXPECT_EQ(run.exitCode, 0) << run.output;
      EXPECT_FALSE(has(run.output, "MatLibLoc")) << run.output;
      EXPECT_TRUE(has(tree, "Analysis Job PlateJob1: Completed")) << run.output;
      continue;
    }
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::size_t loaded = run.output.find("The " + named + ": the materials are read from ");
    const std::size_t refused =
        run.output.find("The job was not submitted: the " + named + ", and the model's materials were read from ");
    ASSERT_NE(loaded, std::string::npos) << run.output;
    EXPECT_LT(loaded, run.output.find("Command: CAEP_MODEL")) << run.output;  // as the add-in loads
    ASSERT_NE(refused, std::string::npos) << run.output;
    EXPECT_LT(refused, run.output.find("Command: WAIT")) << run.output;
    EXPECT_TRUE(has(run.output, "zq_fea.mat in its place")) << run.output;
    EXPECT_TRUE(has(run.output,
                    "line(s) failed:\n  line " + std::to_string(LineOf(script, "CAEP_ANALYZE")) + ": CAEP_ANALYZE\n"))
        << run.output;
    EXPECT_FALSE(has(run.output, "Generated ")) << run.output;  // the deferred mesh was not made either
    EXPECT_TRUE(has(tree, "Plate")) << tree;
    EXPECT_FALSE(has(tree, "Analysis Job")) << tree;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "scratch"))
      EXPECT_FALSE(entry.path().filename().string().starts_with("PlateJob")) << entry.path();  // no job folder
  }
}

// A mistyped face key answering the load sheet's pick is refused like any refused answer: the
// pick and its sheet end (the "@" lines meant for the sheet are skipped, so no load is made), the
// script goes on to its end, and the closing report names each failed line: the mistyped key's
// own line (not the load command's, lines above it), the analysis refused for want of a load, the
// summary refused for want of results, and the lines meant for the summary's dialog, which never
// opened.
TEST(SolveScript, AFaceKeyThatNamesNothingEndsItsCommandAndTheScriptGoesOn) {
  TempDir dir;
  std::string script = ShippedUpTo("CAEP_ANALYZE",
                                   "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n@click IDOK\n"
                                   "CAEP_WRITE_SUMMARY\n@click IDOK\n@set IDC_SUMMARY_TITLE x\n"
                                   "@click IDOK\nQUIT\nN\n");
  const std::size_t right = script.find("plate/plate/right\n");
  ASSERT_NE(right, std::string::npos);
  script.replace(right, 17, "plate/plate/rigth");
  const ProgramRun run = runScript(dir, script);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("Part plate has no face, edge or vertex named plate/rigth.\nThe command ends here."),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("No part named"), std::string::npos) << "later lines taken as picks\n" << run.output;
  EXPECT_NE(run.output.find("This model does not contain any loads."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("An open model with results is required prior to issuing this command"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Save changes to"), std::string::npos) << "QUIT was reached\n" << run.output;
  const std::string report = run.output.substr(std::min(run.output.size(), run.output.rfind("cadhost: ")));
  EXPECT_NE(report.find("5 line(s) failed:"), std::string::npos) << run.output;
  for (const char* line : {"plate/plate/rigth", "CAEP_ANALYZE", "CAEP_WRITE_SUMMARY", "@set IDC_SUMMARY_TITLE x"})
    EXPECT_NE(report.find("line " + std::to_string(LineOf(script, line)) + ": " + line + "\n"), std::string::npos)
        << report;
  EXPECT_LT(LineOf(script, "CAEP_LOAD_TAB"), LineOf(script, "plate/plate/rigth"));
  EXPECT_EQ(report.find(": CAEP_LOAD_TAB\n"), std::string::npos) << report;
  // The summary's OK, with no window waiting for it.
  EXPECT_NE(report.find("line " + std::to_string(LineOf(script, "@set IDC_SUMMARY_TITLE x") + 1) + ": @click IDOK\n"),
            std::string::npos)
      << report;
}

// A key of another kind than the pick asks for (an edge's key at the restraint sheet's face pick)
// fails its own line and ends the pick, as a key that names nothing does: the pick used to ask
// again and take the lines after it as picks, failing them instead (the sheet's OK, the load's
// command, the load's face). The restraint's sheet ends with its pick; the load is made as the
// script has it, and the closing report names the key's line alone. Nothing is solved.
TEST(SolveScript, AKeyOfAnotherKindFailsItsOwnLineAndTheScriptGoesOn) {
  TempDir dir;
  std::string script = ShippedUpTo("CAEP_ANALYZE", "LIST\nQUIT\nN\n");
  const std::string face = "plate/plate/left\n", edge = "plate/hole1/side|plate/bottom";
  const std::size_t left = script.find(face);
  ASSERT_NE(left, std::string::npos);
  const int keyLine = LineOf(script, face);  // the mesh's pick names the same edge, as a solid's
  script.replace(left, face.size() - 1, edge);
  const ProgramRun run = runScript(dir, script);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find(edge + " is an edge, not a face.\nThe command ends here."), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("No part named"), std::string::npos) << "later lines taken as picks\n" << run.output;
  const std::string report = run.output.substr(std::min(run.output.size(), run.output.rfind("cadhost: ")));
  EXPECT_NE(report.find("cadhost: 1 line(s) failed:\n  line " + std::to_string(keyLine) + ": " + edge + "\n"),
            std::string::npos)
      << run.output;
  // The load's sheet ran, picked its face and made the load, the one condition in the drawing.
  EXPECT_NE(Section(run.output, "Objects of ").find("CaepLbcEnt (1)"), std::string::npos) << run.output;
}

// The maxima SOLVESHOW printed for job `job` (NaN when it printed none).
struct Maxima {
  double displacement, vonMises;
};
Maxima MaximaOf(const std::string& output, const std::string& job) {
  const std::string shown = Section(output, "Job " + job + " completed.");
  return {After(shown, "Maximum displacement: "), After(shown, "Maximum von Mises stress: ")};
}

// Erasing the part takes the meshed body away: the mesh erases itself with its sub-model, both
// leave the drawing's list and the Explorer, and a solve says the model has no mesh. UNDO brings
// the part back and the mesh with it as it was (live, listed, not made again), and the model
// solves to its first answer, again after the drawing is saved and opened.
TEST(SolveScript, AMeshGoesWithItsBodyAndComesBackWithItThroughUndoAndAReopen) {
  TempDir dir;
  const std::string solve = "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n@click IDOK\nWAIT\nSOLVESHOW\n";
  const std::string look = "LIST\n@show\n";
  const std::string script = ShippedUpTo(
      "CAEP_EXPLORER", "ARXLOAD " + kestrum::test::buildPath("tests/modules/solve_module.so").string() +
                           "\nSOLVESHOW\n" + look + "ERASE plate\n" + look +
                           "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n@click IDOK\n@click IDOK\n"
                           "UNDO 2\n" +
                           look + solve + kestrum::test::reopenLines("plate.dwg") + look + solve + "QUIT\nN\n");
  const ProgramRun run = runScript(dir, script);
  ASSERT_EQ(run.exitCode, 1) << run.output;  // the solve without a mesh
  EXPECT_NE(run.output.find("1 line(s) failed:\n  line " + std::to_string(LineOf(script, "ERASE plate") + 3) +
                            ": CAEP_ANALYZE\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("This model does not contain a mesh"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ERASE undone"), std::string::npos) << run.output;
  EXPECT_EQ(kestrum::test::countOf(run.output, "Generated "), 1) << "meshed once, never again\n" << run.output;

  const std::vector<std::string> lists = kestrum::test::commandOutputs(run.output, "LIST");
  const std::vector<std::string> trees = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(lists.size(), 4u) << run.output;
  ASSERT_EQ(trees.size(), 4u) << run.output;
  const char* const states[] = {"solved", "erased", "undone", "reopened"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(states[i]);
    const bool there = i != 1;
    EXPECT_EQ(kestrum::test::has(lists[i], "CaepMeshEnt (1)"), there) << lists[i];
    EXPECT_EQ(kestrum::test::has(lists[i], "CaepAnlSubModelObj (1)"), there) << lists[i];
    // The made mesh's icon: one still to be made has another.
    EXPECT_EQ(kestrum::test::has(trees[i], "SubModel1 [icon 109]"), there) << trees[i];
    EXPECT_EQ(kestrum::test::has(trees[i], "SubModel1"), there) << trees[i];
  }

  const Maxima first = MaximaOf(run.output, "PlateJob1");
  ASSERT_GT(first.displacement, 0) << run.output;
  ASSERT_GT(first.vonMises, 0) << run.output;
  for (const char* job : {"PlateJob2", "PlateJob3"}) {
    SCOPED_TRACE(job);
    const Maxima again = MaximaOf(run.output, job);
    EXPECT_NEAR(again.displacement, first.displacement, 1e-9 * first.displacement) << run.output;
    EXPECT_NEAR(again.vonMises, first.vonMises, 1e-9 * first.vonMises) << run.output;
  }
}

// A "Solver Program" that ends well with a wrong answer, under the shipped
// example's outputs (displacements and stresses, no strain energy): the job is listed Failed, the
// box gives the reason, and no result set is made from it. A solver that doubles every
// displacement leaves the supports balancing the loads; the work of the loads is then twice the
// strain energy, which every static solve of solids prints for the check. A solver whose printed
// output is cut short (80 % kept) leaves that energy's total at its top and passes the balance and
// the energy, but the stresses printed below it are cut: the results would be refused when opened,
// so the job fails now (before, it was listed Completed and the script ended with status 0).
TEST(SolveScript, ASolverThatAnswersWronglyLeavesAFailedJobWithTheReasonAndNoResults) {
  const std::string doubling =
      "ccx \"$@\" || exit $?\n"
      "awk '/^ -4  DISP/{d=1} d&&/^ -3/{d=0} d&&/^ -1/{printf \"%s\", substr($0,1,13); "
      "for(i=0;i<3;i++) printf \"%12.5E\", 2*substr($0,14+12*i,12); print \"\"; next} {print}' \"$2.frd\" > x.tmp && "
      "mv x.tmp \"$2.frd\"\n";
  struct Row {
    const char* name;
    std::string solver;
    std::vector<std::string> said;  // in the host's output
  };
  const Row rows[] = {
      {"every displacement doubled",
       doubling,
       {"The analysis PlateJob1 failed: Result case 1: the work of the loads on the computed displacements",
        "is not the strain energy the solver reports"}},
      {"the printed output cut short",
       "ccx \"$@\" || exit $?\nhead -c $(( $(wc -c < \"$2.dat\") * 8 / 10 )) \"$2.dat\" > x.tmp && mv x.tmp "
       "\"$2.dat\"\n",
       {"The analysis PlateJob1 failed: the results cannot be checked: the solver's printed output cannot be read "
        "to its end"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    OwnSolver solver(dir.path(), r.solver);
    const ProgramRun run = runScript(dir, ShippedUpTo("CAEP_EXPLORER", "@click IDOK\n@show\nQUIT\nN\n"));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    for (const std::string& words : r.said) EXPECT_NE(run.output.find(words), std::string::npos) << run.output;
    const std::string tree = run.output.substr(run.output.rfind("Command: @show"));
    EXPECT_NE(tree.find("Analysis Job PlateJob1: Failed"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("Completed"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("[icon 105]"), std::string::npos) << "no result set\n" << tree;
  }
}

// The shipped buckling study with its column pulled up instead of pushed down: no load of that
// sense buckles it, the solver finds negative factors only, and the job fails saying so.
TEST(SolveScript, ABucklingStudyOfAPulledColumnFailsSayingNoPositiveFactorExists) {
  TempDir dir;
  std::string script = kestrum::test::shippedScriptUpTo("data/demo/study_buckling.scr", "CAEP_EXPLORER") +
                       "@click IDOK\n@show\nQUIT\nN\n";
  const std::string pushed = "@set IDC_LOAD_VALUE3 -1000\n";
  ASSERT_NE(script.find(pushed), std::string::npos);
  script.replace(script.find(pushed), pushed.size(), "@set IDC_LOAD_VALUE3 1000\n");
  const ProgramRun run = runScript(dir, script);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("The analysis ColumnJob1 failed: no positive buckling factor exists under this load"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Reverse the load"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("damaged"), std::string::npos) << run.output;
  const std::string tree = run.output.substr(run.output.rfind("Command: @show"));
  EXPECT_NE(tree.find("Analysis Job ColumnJob1: Failed"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("[icon 105]"), std::string::npos) << "no result set\n" << tree;
}

// A "Solver Program" that fails (an error and a failing exit code, or killed by a signal): the job
// is listed Failed, the box gives the reason, no result set is made from it, and the script goes
// on to its end. The failure is a failed line: the script's exit status is 1, as for any line
// that failed.
TEST(SolveScript, AFailingSolverLeavesAFailedJobWithItsReasonNoResultsAndAFailedScript) {
  const struct {
    const char* name;
    const char* solver;
    const char* reason;
  } rows[] = {
      {"an error", "echo ' *ERROR in calinput: the material STEEL is not defined'\nexit 201\n",
       "The analysis PlateJob1 failed: the solver reported an error (exit code 201): *ERROR in calinput: the material "
       "STEEL is not defined"},
      {"killed", "kill -9 $$\n", "The analysis PlateJob1 failed: the solver was stopped by signal 9."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    // Each fails once the host has read WAIT, so that WAIT is waiting and the box takes its
    // "@click IDOK" (a box shown before WAIT is read answers itself, and the "@click IDOK" finds no
    // window).
    OwnSolver solver(dir.path(), untilTheHostShows(dir, "Command: WAIT$") + row.solver);
    const std::string script = ShippedUpTo("CAEP_EXPLORER", "@click IDOK\n@show\nQUIT\nN\n");
    const ProgramRun run = runScript(dir, script);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(row.reason), std::string::npos) << run.output;
    const std::size_t shown = run.output.rfind("Command: @show");
    ASSERT_NE(shown, std::string::npos) << run.output;
    const std::string tree = run.output.substr(shown);
    EXPECT_NE(tree.find("Analysis Job PlateJob1: Failed"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("Completed"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("[icon 105]"), std::string::npos) << "no result set\n" << tree;
    EXPECT_NE(run.output.find("Save changes to"), std::string::npos) << "QUIT was reached\n" << run.output;
    // Counted at the line read last when the failure was seen: the submission's, or WAIT's when
    // the solver outlived the lines between them.
    const std::string report = run.output.substr(std::min(run.output.size(), run.output.rfind("cadhost: ")));
    const std::string failed = "cadhost: 1 line(s) failed:\n  line ";
    ASSERT_EQ(report.rfind(failed, 0), 0u) << report;
    const int line = std::atoi(report.c_str() + failed.size());
    EXPECT_GE(line, LineOf(script, "CAEP_ANALYZE")) << report;
    EXPECT_LE(line, LineOf(script, "WAIT")) << report;
    EXPECT_NE(report.find(": " + std::string(row.reason) + "\n"), std::string::npos) << report;
  }
}

// ---- execution modes ----

// The lines of "CAEP_ANALYZE" with the Execution page's `execution` lines, then the outputs asked
// by the Options page and OK.
std::string Analyze(const std::string& execution) {
  return "CAEP_ANALYZE\n@select IDC_SHEET_TABS Execution\n" + execution +
         "@select IDC_SHEET_TABS Options\n@click IDOK\n";
}

// The solver the tests run: notes the second it starts in `started`, waits `seconds`, then runs
// the real solver.
std::string NotingSolver(const std::filesystem::path& started, int seconds) {
  return "date +%s > '" + started.string() + "'\nsleep " + std::to_string(seconds) + "\nexec ccx \"$@\"\n";
}

// The file a solver of `NotingSolver` wrote; -1 when it never started.
long long StartSecond(const std::filesystem::path& started) {
  const std::string text = kestrum::test::readFile(started);
  return text.empty() ? -1 : std::stoll(text);
}

// Deck only: the deck is written at exactly the chosen path, nothing else is made and no solver
// starts; the job is listed as not run.
TEST(SolveScript, ManualExecutionWritesTheChosenDeckAndStartsNothing) {
  TempDir dir;
  OwnSolver solver(dir.path(), NotingSolver(dir / "started", 0));
  const std::string deck = (dir / "plate.dat").string();
  const ProgramRun run = runScript(
      dir, ShippedUpTo("CAEP_ANALYZE", Analyze("@check IDC_EXEC_MANUAL on\n@set IDC_EXEC_FILE " + deck + "\n") +
                                           "WAIT 4\n@show\nQUIT\nN\n"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string text = kestrum::test::readFile(deck);
  EXPECT_NE(text.find("*STATIC"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(deck + ".inp"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "scratch")) << "no job folder";
  EXPECT_EQ(StartSecond(dir / "started"), -1) << "no solver started";
  const std::string tree = Section(run.output, "Command: @show");
  EXPECT_NE(tree.find("Analysis Job PlateJob1: Not Run"), std::string::npos) << tree;
}

// What the solver cannot give is refused where it is chosen: the neutral file in "Save as &type:"
// (the input file stays chosen) and a tick on "Element &forces" (taken back, with the reason);
// Cancel submits nothing.
TEST(SolveScript, TheNeutralFileAndElementForcesAreRefusedWhereTheyAreChosen) {
  TempDir dir;
  const ProgramRun run = runScript(dir, ShippedUpTo("CAEP_ANALYZE",
                                                    "CAEP_ANALYZE\n"
                                                    "@select IDC_SHEET_TABS Execution\n"
                                                    "@check IDC_EXEC_MANUAL on\n"
                                                    "@select IDC_EXEC_TYPE \"TLX/Harlune neutral file (*.out)\"\n"
                                                    "@click IDOK\n"
                                                    "@show\n"
                                                    "@set IDC_EXEC_FILE plate.dat\n"
                                                    "@select IDC_SHEET_TABS Options\n"
                                                    "@check IDC_OUT_ELEMENT_FORCES on\n"
                                                    "@click IDOK\n"
                                                    "@show\n"
                                                    "@click IDCANCEL\n"
                                                    "QUIT\nN\n"));
  EXPECT_NE(run.output.find("A neutral file cannot be written: it is another solver's input, whose form is not "
                            "published. The input file type stays chosen."),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Element forces are not among the solver's results: it gives no forces by element for "
                            "solid elements."),
            std::string::npos)
      << run.output;
  const std::vector<std::string> shown = kestrum::test::shownWindows(run.output);
  ASSERT_EQ(shown.size(), 2u) << run.output;
  EXPECT_NE(shown[0].find("\"*.dat\""), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("\"Element &forces\" unchecked"), std::string::npos) << shown[1];
  EXPECT_NE(run.output.find("Analysis not submitted"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("; ignored"), std::string::npos) << run.output;
}

// "Applied &loads" ticked on the Options page gives the solve an "Applied Load" result: the loads
// at the nodes where they act, which add up to what was asked (the example's 1000 N pull on the
// right end, and 0.5 N/mm^2 pressing on the 200 x 10 mm front, 1000 N along +y), and which the
// summary reports with its contours like any other result.
TEST(SolveScript, AppliedLoadsAskedForAddUpToTheLoadsAndAreReported) {
  TempDir dir;
  const std::string pressure =
      "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE Pressure\n@set IDC_ATT_NAME Squeeze\n@set IDC_LOAD_VALUE3 0.5\n"
      "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nplate/plate/front\n@click IDOK\n";
  const ProgramRun run = runScript(
      dir, ShippedUpTo("CAEP_ANALYZE", pressure +
                                           "CAEP_ANALYZE\n@select IDC_SHEET_TABS Options\n"
                                           "@check IDC_OUT_APPLIED_LOADS on\n@click IDOK\nWAIT\nARXLOAD " +
                                           kestrum::test::buildPath("tests/modules/solve_module.so").string() +
                                           "\nSOLVESHOW\n"
                                           "CAEP_WRITE_SUMMARY\n@set IDC_SUMMARY_FILE loads.txt\n"
                                           "@check IDC_SUMMARY_HTML off\n"
                                           "@check IDC_SUMMARY_RESULTS \"Applied Load\" on\n@click IDOK\n"
                                           "QUIT\nN\n"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("are not among the solver's results"), std::string::npos) << run.output;
  const std::string total = Section(run.output, "Applied loads in all: ");
  ASSERT_FALSE(total.empty()) << run.output;
  double sum[3] = {};
  ASSERT_EQ(std::sscanf(total.c_str(), "Applied loads in all: %lf, %lf, %lf N", &sum[0], &sum[1], &sum[2]), 3) << total;
  EXPECT_NEAR(sum[0], 1000.0, 1e-3) << total;
  EXPECT_NEAR(sum[1], 1000.0, 1e-3) << total;
  EXPECT_NEAR(sum[2], 0.0, 1e-3) << total;
  const std::string report = kestrum::test::readFile(dir / "loads.txt");
  ASSERT_FALSE(report.empty()) << run.output;
  EXPECT_NE(report.find("Squeeze: Pressure 0.5 N/mm^2 on face plate/plate/front"), std::string::npos) << report;
  const std::size_t entry = report.find("Applied Load (N)");
  ASSERT_NE(entry, std::string::npos) << report;
  // The pull's largest nodal share is a part of its 1000 N, and no load pulls in -x.
  const double largest = After(report.substr(report.find("Magnitude:", entry)), "maximum ");
  EXPECT_GT(largest, 0.0) << report;
  EXPECT_LT(largest, 1000.0) << report;
  EXPECT_GE(After(report.substr(report.find("X:", entry)), "minimum "), 0.0) << report;
  EXPECT_GT(std::filesystem::file_size(dir / "loads-Applied_Load.png"), 1000u);
}

// Immediate: the host answers while the solver runs (LIST and "CAEP_MODEL" at once, the job
// still pending), and WAIT lasts until the Explorer shows it completed.
TEST(SolveScript, DuringAnImmediateRunTheHostAnswersAtOnce) {
  TempDir dir;
  OwnSolver solver(dir.path(), NotingSolver(dir / "started", 5));
  const ProgramRun run =
      runScript(dir, ShippedUpTo("CAEP_ANALYZE", Analyze("@check IDC_EXEC_IMMEDIATE on\n") +
                                                     "LIST\nCAEP_MODEL\n@show\n@click IDCANCEL\n@show\nWAIT\n@show\n"
                                                     "QUIT\nN\n"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::size_t submitted = run.output.find("Command: LIST");
  ASSERT_NE(submitted, std::string::npos) << run.output;
  EXPECT_NE(Section(run.output, "Command: LIST").find("Objects of "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"Current Model\"", submitted), std::string::npos) << run.output;
  const std::string during = Section(run.output, "Command: @show", submitted);
  EXPECT_NE(during.find("Analysis Job PlateJob1: Pending"), std::string::npos) << during;
  const std::size_t waited = run.output.find("Command: WAIT", submitted);
  EXPECT_NE(Section(run.output, "Command: @show", waited).find("Analysis Job PlateJob1: Completed"), std::string::npos)
      << run.output;
  EXPECT_GT(StartSecond(dir / "started"), 0);
}

// A drawing saved and closed while its solver runs stops the solver; opened again, its job has
// failed with the reason (no result set) and WAIT does not wait for results that cannot come: the
// solver, which waits for the drawing to be opened again and then notes its end, has left no note
// when the host ends. The run failed: the script goes on, and its exit status is 1.
TEST(SolveScript, AJobWhoseDrawingClosedMidRunHasFailedWhenTheDrawingIsOpenedAgain) {
  TempDir dir;
  const std::filesystem::path finished = dir / "finished";
  OwnSolver solver(dir.path(), untilTheHostShows(dir, "Command: OPEN") + "echo not stopped > '" + finished.string() +
                                   "'\nexec ccx \"$@\"\n");
  const ProgramRun run = runScript(dir, ShippedUpTo("CAEP_ANALYZE", Analyze("@check IDC_EXEC_IMMEDIATE on\n") +
                                                                        kestrum::test::reopenLines("plate.dwg") +
                                                                        "WAIT\nCAEP_EXPLORER\n@show\n"
                                                                        "@menu Close\nQUIT\n"));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::string report = run.output.substr(std::min(run.output.size(), run.output.rfind("cadhost: ")));
  EXPECT_NE(report.find("The analysis PlateJob1 failed: the analysis was stopped when its drawing was closed."),
            std::string::npos)
      << report;
  // The job found failed while the drawing is read is no change to save.
  EXPECT_NE(run.output.find("Command: QUIT"), std::string::npos) << "QUIT was reached\n" << run.output;
  EXPECT_EQ(run.output.find("Save changes to"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(finished)) << "the solver was waited for";
  const std::string tree = Section(run.output, "Command: CAEP_EXPLORER", run.output.find("Command: OPEN"));
  EXPECT_NE(tree.find("Analysis Job PlateJob1: Failed"), std::string::npos) << run.output;
  EXPECT_EQ(tree.find("[icon 105]"), std::string::npos) << "no result set\n" << tree;
}

// A drawing saved while its solver runs, then its host killed: opened again while that solver
// still runs, the job waits for it; opened once the solver has gone without results, the job has
// failed as interrupted instead of reading Pending for ever.
TEST(SolveScript, AJobWhoseHostWasKilledFailsAsInterruptedOnceItsSolverIsGone) {
  TempDir dir;
  const std::filesystem::path solverPid = dir / "solver.pid";
  // The solver notes its id, waits for the drawing to be saved (the host waiting past SAVEAS), kills
  // its host and lives on until the test kills it.
  OwnSolver solver(dir.path(), "echo $$ > '" + solverPid.string() + "'\n" + untilTheHostShows(dir, "Command: WAIT$") +
                                   "kill -9 $PPID\nsleep 600\n");
  const ProgramRun killed = runScript(dir, ShippedUpTo("CAEP_ANALYZE", Analyze("@check IDC_EXEC_IMMEDIATE on\n") +
                                                                           "SAVEAS plate.dwg\nWAIT\nQUIT\nN\n"));
  ASSERT_NE(killed.exitCode, 0) << killed.output;
  ASSERT_EQ(killed.output.find("Save changes to"), std::string::npos) << "killed before QUIT\n" << killed.output;
  long pid = 0;
  ASSERT_TRUE(std::ifstream(solverPid) >> pid) << killed.output;
  const std::string reopen = kestrum::test::arxLoadLines() + "OPEN plate.dwg\n";
  const std::string tree = "CAEP_EXPLORER\n@show\n@menu Close\n";

  const ProgramRun waiting = runScript(dir, reopen + tree + "QUIT\n");
  EXPECT_EQ(waiting.exitCode, 0) << waiting.output;
  EXPECT_NE(Section(waiting.output, "Command: CAEP_EXPLORER").find("Analysis Job PlateJob1: Pending"),
            std::string::npos)
      << waiting.output;
  EXPECT_EQ(waiting.output.find("interrupted"), std::string::npos) << waiting.output;

  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
  ASSERT_TRUE(kestrum::test::within(std::chrono::seconds(120), [&] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }))
      << "the killed solver is still there";
  const ProgramRun interrupted = runScript(dir, reopen + tree + "QUIT\n");
  EXPECT_NE(interrupted.output.find("The analysis PlateJob1 failed: the analysis was interrupted"), std::string::npos)
      << interrupted.output;
  const std::string listed = Section(interrupted.output, "Command: CAEP_EXPLORER");
  EXPECT_NE(listed.find("Analysis Job PlateJob1: Failed"), std::string::npos) << interrupted.output;
  EXPECT_EQ(listed.find("[icon 105]"), std::string::npos) << "no result set\n" << listed;
}

// A solver that prints an error line and exits 0 fails its job with its words, whether the host saw
// it end or was killed first and the drawing opened once the solver had ended: the job restored
// then ends as one seen to end, its exit code alone unknown. The solver solves the plate in full,
// so that its results are complete and only its error line tells.
TEST(SolveScript, ASolverErrorWithExitCodeZeroFailsTheJobSeenOrAfterItsHostWasKilled) {
  const std::string errorLine = " *ERROR in e_c3d: nonpositive jacobian determinant in element 7";
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "the host killed" : "seen");
    TempDir dir;
    const std::filesystem::path ended = dir / "ended";
    // Killing, the solver waits for the drawing to be saved (the host waiting past SAVEAS) and kills
    // its host before it solves.
    const std::string kill = untilTheHostShows(dir, "Command: WAIT$") + "kill -9 $PPID\n";
    OwnSolver solver(dir.path(), (killed ? kill : std::string()) + "ccx \"$@\"\necho '" + errorLine + "'\ntouch '" +
                                     ended.string() + "'\n");
    const std::string tree = "CAEP_EXPLORER\n@show\n@menu Close\n";
    // The failure's box, shown while WAIT waits, takes the line after it.
    const ProgramRun first =
        runScript(dir, ShippedUpTo("CAEP_ANALYZE", Analyze("@check IDC_EXEC_IMMEDIATE on\n") +
                                                       "SAVEAS plate.dwg\nWAIT\n@click IDOK\n" + tree + "QUIT\nN\n"));
    ProgramRun ending = first;
    if (killed) {
      ASSERT_FALSE(has(first.output, "Command: QUIT")) << "killed before QUIT\n" << first.output;
      ASSERT_TRUE(kestrum::test::within(std::chrono::seconds(120), [&] { return std::filesystem::exists(ended); }));
      ending = runScript(dir, kestrum::test::arxLoadLines() + "OPEN plate.dwg\nWAIT\n" + tree + "QUIT\n");
    }
    EXPECT_EQ(ending.exitCode, 1) << "the failed job is a failed line\n" << ending.output;
    const std::string reason =
        killed ? "the solver reported an error: " : "the solver reported an error (exit code 0): ";
    EXPECT_TRUE(has(ending.output, "The analysis PlateJob1 failed: " + reason + errorLine.substr(1))) << ending.output;
    const std::string listed = ending.output.substr(std::min(ending.output.size(), ending.output.rfind("Explorer\"")));
    EXPECT_TRUE(has(listed, "Analysis Job PlateJob1: Failed")) << ending.output;
    EXPECT_FALSE(has(listed, "[icon 105]")) << "no result set\n" << listed;
  }
}

// The folders in the scratch folder `scratch` whose names begin with `name`.
std::vector<std::filesystem::path> FoldersNamed(const std::filesystem::path& scratch, const std::string& name) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(scratch, error))
    if (entry.is_directory() && entry.path().filename().string().rfind(name, 0) == 0) found.push_back(entry.path());
  return found;
}

// A host killed while its solver runs, its drawing never saved: no drawing names the job's folder,
// and nothing will read what is in it. The next host to load the add-in keeps it while the solver
// still runs; once the solver has gone too, the next one removes it with its files and says so.
TEST(SolveScript, TheFolderOfAJobNoSavedDrawingNamesGoesOnceItsHostAndSolverHaveGone) {
  TempDir dir;
  const std::filesystem::path solverPid = dir / "solver.pid", scratch = dir / "scratch";
  // The solver notes its id, kills its host once it waits for the job and lives on until the test
  // kills it.
  OwnSolver solver(dir.path(), "echo $$ > '" + solverPid.string() + "'\n" + untilTheHostShows(dir, "Command: WAIT$") +
                                   "kill -9 $PPID\nsleep 600\n");
  const ProgramRun killed =
      runScript(dir, ShippedUpTo("CAEP_ANALYZE", Analyze("@check IDC_EXEC_IMMEDIATE on\n") + "WAIT\nQUIT\nN\n"));
  ASSERT_NE(killed.exitCode, 0) << killed.output;
  long pid = 0;
  ASSERT_TRUE(std::ifstream(solverPid) >> pid) << killed.output;
  const std::vector<std::filesystem::path> jobs = FoldersNamed(scratch, "PlateJob1-");
  ASSERT_EQ(jobs.size(), 1u) << killed.output;
  ASSERT_TRUE(std::filesystem::exists(jobs[0] / "PlateJob1.inp")) << "the deck is left";

  const std::string load = kestrum::test::arxLoadLines() + "QUIT\n";
  const ProgramRun whileSolving = runScript(dir, load);
  EXPECT_EQ(whileSolving.exitCode, 0) << whileSolving.output;
  EXPECT_TRUE(std::filesystem::exists(jobs[0] / "PlateJob1.inp")) << "its solver runs\n" << whileSolving.output;
  EXPECT_EQ(whileSolving.output.find(jobs[0].string()), std::string::npos) << whileSolving.output;

  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
  ASSERT_TRUE(kestrum::test::within(std::chrono::seconds(120), [&] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }))
      << "the killed solver is still there";
  const ProgramRun after = runScript(dir, load);
  EXPECT_EQ(after.exitCode, 0) << after.output;
  EXPECT_FALSE(std::filesystem::exists(jobs[0])) << after.output;
  // The folder's name ends with its host's process id and six letters.
  const std::string name = jobs[0].filename().string(), hostPid = name.substr(0, name.size() - 7);
  EXPECT_NE(after.output.find("Removed " + jobs[0].string() + " with its files: process " +
                              hostPid.substr(hostPid.rfind('-') + 1) +
                              " made it and no longer runs, and no saved drawing names it."),
            std::string::npos)
      << after.output;
  EXPECT_TRUE(FoldersNamed(scratch, "Drawing").empty()) << "the unsaved drawing's folder goes too";
}

// Delayed: the job says when it starts, waits, pending, for its time (a minute boundary, in local
// time as the page takes it; its Explorer item says it too) and its solver starts then, while the
// host waits for input. The jobs' clock is moved by the
// test module instead of the time being waited out: a second before the time a second of waiting
// starts nothing; at the time the solver starts, after the clock was moved and long before the
// time of day comes (an hour ahead).
TEST(SolveScript, ADelayedJobStartsAtItsTime) {
  TempDir dir;
  const std::filesystem::path started = dir / "started";
  OwnSolver solver(dir.path(), "date +%s%N > '" + started.string() + "'\nexec ccx \"$@\"\n");
  const std::time_t at = kestrum::test::minuteAnHourAhead();
  std::tm local{};
  localtime_r(&at, &local);
  const std::string execution =
      "@check IDC_EXEC_DELAYED on\n@set IDC_EXEC_YEAR " + std::to_string(local.tm_year + 1900) +
      "\n@set IDC_EXEC_MONTH " + std::to_string(local.tm_mon + 1) + "\n@set IDC_EXEC_DAY " +
      std::to_string(local.tm_mday) + "\n@set IDC_EXEC_HOUR " + std::to_string(local.tm_hour) +
      "\n@set IDC_EXEC_MINUTE " + std::to_string(local.tm_min) + "\n";
  const std::string clockTo = "SOLVECLOCK\n";
  const ProgramRun run = runScript(
      dir,
      ShippedUpTo("CAEP_ANALYZE", "ARXLOAD " + kestrum::test::buildPath("tests/modules/solve_module.so").string() +
                                      "\n" + clockTo + std::to_string(at - 1) + "\n" + Analyze(execution) +
                                      "WAIT 1\n@show\n" + clockTo + std::to_string(at) + "\nWAIT\n@show\nQUIT\nN\n"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("past history"), std::string::npos) << "the time was still to come\n" << run.output;
  const std::size_t submitted = run.output.find("Command: CAEP_ANALYZE");
  char when[32];
  ASSERT_GT(std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local), 0u);
  EXPECT_NE(run.output.find("The analysis PlateJob1 starts at " + std::string(when) + ".", submitted),
            std::string::npos)
      << "said on submission\n"
      << run.output;
  EXPECT_NE(Section(run.output, "Command: @show", submitted)
                .find("Analysis Job PlateJob1: Pending - starts " + std::string(when) + " [icon"),
            std::string::npos)
      << run.output;
  const std::string moved = "Job clock at " + std::to_string(at) + ", real time ";
  ASSERT_NE(run.output.find(moved), std::string::npos) << run.output;
  const long long movedNs = std::stoll(run.output.substr(run.output.find(moved) + moved.size()));
  const std::string noted = kestrum::test::readFile(started);
  ASSERT_FALSE(noted.empty()) << "the solver never started\n" << run.output;
  const long long startedNs = std::stoll(noted);
  EXPECT_GT(startedNs, movedNs) << "not before its time";
  EXPECT_LT(startedNs, at * 1'000'000'000LL) << "started by the jobs' clock, not by the time of day";
  const std::size_t waited = run.output.rfind("Command: WAIT");
  EXPECT_NE(Section(run.output, "Command: @show", waited).find("Analysis Job PlateJob1: Completed"), std::string::npos)
      << run.output;
}

// A long solve says what it is doing. The solver (a wrapper that prints the headings of a step and
// the built program's factorisation, then keeps the factorisation going until the host has said
// the run's 25 s, before the real solve) is followed through its log: the Explorer's item of the
// pending job names the phase, the factor's size and the time by the jobs' clock, which the test
// module moves instead of the seconds being waited out; a WAIT, timed or not, prints one line once
// the run has gone past a multiple of 10 s (at 12 s a WAIT 1, at 25 s a bare WAIT: the marks of 10
// and 20 s), and none for marks already passed (none at 0 s); the job then completes. The lines
// after the submission are typed once the solver has printed its headings.
TEST(SolveScript, ALongSolveSaysWhatItIsDoingInTheExplorerAndWhileWaitedFor) {
  TempDir dir;
  const std::filesystem::path printed = dir / "printed";
  OwnSolver solver(dir.path(),
                   "echo ' STEP            1'\n"
                   "echo ' Factoring the system of equations using the symmetric CHOLMOD solver'\n"
                   "echo ' CHOLMOD: the factorisation needs 1638.4 MB; 4000.0 MB are free to the program'\n"
                   "touch '" +
                       printed.string() + "'\n" + untilTheHostShows(dir, "PlateJob1: factorising (1\\.6 GB), 25 s$") +
                       "exec ccx \"$@\"\n");
  const long long start = std::time(nullptr) + 100000;
  const std::string clockAt = "SOLVECLOCK\n";
  const std::string explorer = "CAEP_EXPLORER\n@show\n@menu Close\n";
  kestrum::test::RunningHost host(
      dir, ShippedUpTo("CAEP_ANALYZE", "ARXLOAD " + kestrum::test::buildPath("tests/modules/solve_module.so").string() +
                                           "\n" + clockAt + std::to_string(start) + "\n" +
                                           Analyze("@check IDC_EXEC_IMMEDIATE on\n")));
  ASSERT_GE(host.waitsUntil([&] { return std::filesystem::exists(printed); }), 0)
      << "the solver never printed its headings\n"
      << host.output();
  // The first WAIT's polls read the headings from the solver's log.
  host.type("WAIT 1\n" + explorer + clockAt + std::to_string(start + 12) + "\n" + explorer + "WAIT 1\n" + clockAt +
            std::to_string(start + 25) + "\nWAIT\n" + explorer + "QUIT\nN\n");
  const int status = host.endedAfterItsWork();
  const std::string output = host.output();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << output;
  const std::size_t first = output.find("Command: CAEP_EXPLORER");
  const std::size_t second = output.find("Command: CAEP_EXPLORER", first + 1);
  const std::size_t waited = output.rfind("Command: WAIT");
  ASSERT_NE(second, std::string::npos) << output;
  EXPECT_NE(Section(output, "@show", first).find("Analysis Job PlateJob1: Pending - factorising (1.6 GB), 0 s"),
            std::string::npos)
      << output;
  EXPECT_NE(Section(output, "@show", second).find("Analysis Job PlateJob1: Pending - factorising (1.6 GB), 12 s"),
            std::string::npos)
      << output;
  const std::size_t timed = output.find("Command: WAIT", second);
  EXPECT_NE(Section(output, "Command: WAIT", timed).find("\nPlateJob1: factorising (1.6 GB), 12 s\n"),
            std::string::npos)
      << output;
  EXPECT_NE(Section(output, "Command: WAIT", waited).find("\nPlateJob1: factorising (1.6 GB), 25 s\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(kestrum::test::countOf(output, "\nPlateJob1: "), 2) << "a line a WAIT, while waited for\n" << output;
  EXPECT_NE(Section(output, "@show", waited).find("Analysis Job PlateJob1: Completed"), std::string::npos) << output;
}

// Every long step of the shipped example says what it is doing on the command line each time it
// passes another 10 s: meshing, writing the deck, reading the results, estimating their meshing
// error and drawing them, drawing the mesh (the drawing regenerated as the Explorer closes), saving
// the results and the mesh, and, in the drawing opened again, reading the results saved with it.
// The checks of the solve's files at the job's end are no step of the host's: they run beside it,
// and the job's own progress lines name them (checks_beside_host_script_test.cpp). The test
// module's STEPCLOCK makes each word of a step to the progress function take 10 s of the toolkit's
// test clock, as if its loop had taken that long, so that the lines come without waiting for them.
TEST(SolveScript, LongStepsSayWhatTheyAreDoingEveryTenSeconds) {
  TempDir dir;
  std::string script = ShippedUpTo(
      "CAEP_WRITE_SUMMARY", "SAVEAS " + (dir / "plate.dwg").string() + "\nCLOSE\nOPEN " + (dir / "plate.dwg").string() +
                                "\nCAEP_EXPLORER\n"
                                "@dblclick IDC_EXPLORER_TREE \"plate/Plate*/PlateStress*\"\n"
                                "@menu Close\nQUIT\n");
  script.insert(script.find('\n') + 1, "ARXLOAD " + kestrum::test::buildPath("tests/modules/solve_module.so").string() +
                                           "\nSTEPCLOCK\n10000\n");
  const ProgramRun run = runScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  struct Said {
    const char* command;
    const char* line;
  };
  const Said said[] = {
      {"Command: CAEP_ANALYZE", "\nmeshing, 10 s\n"},
      {"Command: CAEP_ANALYZE", "\nwriting the deck PlateJob1.inp, 10 s\n"},
      {"Command: CAEP_EXPLORER", "\nreading the results PlateJob1.frd, 10 s\n"},
      {"Command: CAEP_EXPLORER", "\nestimating the meshing error of the results PlateStress, 10 s\n"},
      {"Command: CAEP_EXPLORER", "\ndrawing the results PlateStress, 10 s\n"},
      {"Command: CAEP_EXPLORER", "\ndrawing the mesh, "},
      {"Command: SAVEAS", "\nsaving the results PlateStress_1C.kres, 10 s\n"},
      {"Command: SAVEAS", "\nsaving the mesh, 10 s\n"},
  };
  for (const Said& s : said)
    EXPECT_NE(Section(run.output, s.command).find(s.line), std::string::npos) << s.command << s.line << run.output;
  const std::string reopened = Section(run.output, "Command: CAEP_EXPLORER", run.output.find("Command: OPEN"));
  for (const char* line :
       {"\nreading the results PlateStress_1C.kres, ", "\nestimating the meshing error of the results PlateStress, "})
    EXPECT_NE(reopened.find(line), std::string::npos) << line << run.output;
}

// WAIT ends as soon as the job has ended: once no job runs, asking for the pending work brings the
// Explorer's tab up to date at once instead of leaving WAIT to its poll, up to 3 s later. The test
// module waits for the solver with no timer firing, so the tab's own poll cannot have seen the end.
TEST(SolveScript, WaitEndsWithTheJobNotAtTheExplorersNextPoll) {
  TempDir dir;
  const ProgramRun run = runScript(
      dir, ShippedUpTo("WAIT", "ARXLOAD " + kestrum::test::buildPath("tests/modules/solve_module.so").string() +
                                   "\nSOLVEPENDING\nCAEP_EXPLORER\n@show\n@menu Close\nQUIT\nN\n"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::size_t asked = run.output.find("Command: SOLVEPENDING");
  EXPECT_NE(Section(run.output, "Command: SOLVEPENDING").find("Pending work: 0"), std::string::npos) << run.output;
  EXPECT_NE(Section(run.output, "Command: CAEP_EXPLORER", asked).find("Analysis Job PlateJob1: Completed"),
            std::string::npos)
      << run.output;
}

// The tree line of the plate's mesh in a tree as text (icon 109 made, 476 waiting to be made, 472
// needing an update), or empty.
std::string MeshLine(const std::string& tree) {
  std::size_t start = 0;
  while (start < tree.size()) {
    const std::size_t end = std::min(tree.find('\n', start), tree.size());
    const std::string line = tree.substr(start, end - start);
    for (const char* icon : {"[icon 109]", "[icon 476]", "[icon 472]"})
      if (line.find(icon) != std::string::npos) return line;
    start = end + 1;
  }
  return "";
}

// WAIT lasts until the Explorer's poll has shown the job's end; a double click on the finished
// job reads its results into a set made current and shows them; U brings the job back, the set
// goes, the load and restraint sets keep their conditions in the tree and the mesh the solve made
// is still listed as made (not as a mesh waiting to be made).
TEST(SolveScript, AFinishedJobOpensFromTheExplorerAndUndoBringsItBack) {
  TempDir dir;
  const std::string script = ShippedUpTo("CAEP_EXPLORER",
                                         "@show\n"
                                         "@dblclick IDC_EXPLORER_TREE \"Analysis Job PlateJob1: Completed\"\n"
                                         "@show\n"
                                         "WINDOWS png \"Results Processor\" opened.png\n"
                                         "U\n"
                                         "@show\n"
                                         "QUIT\nN\n");
  const ProgramRun run = runScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const std::size_t waited = run.output.find("Command: WAIT");
  ASSERT_NE(waited, std::string::npos) << run.output;
  const std::string afterWait = Section(run.output, "Command: @show", waited);
  EXPECT_NE(afterWait.find("Analysis Job PlateJob1: Completed"), std::string::npos) << run.output;
  EXPECT_NE(afterWait.find("[icon 109]"), std::string::npos) << "the solve made the deferred mesh\n" << afterWait;

  const std::size_t clicked = run.output.find("Command: @dblclick");
  const std::string opened = Section(run.output, "Command: @show", clicked);
  EXPECT_EQ(opened.find("Analysis Job PlateJob1"), std::string::npos) << opened;
  EXPECT_NE(opened.find("*PlateStress*"), std::string::npos) << opened;
  EXPECT_GT(std::filesystem::file_size(dir / "opened.png"), 1000u);

  const std::size_t undone = run.output.find("Command: U");
  ASSERT_NE(undone, std::string::npos) << run.output;
  const std::string back = Section(run.output, "Command: @show", undone);
  EXPECT_NE(back.find("Analysis Job PlateJob1: Completed"), std::string::npos) << back;
  EXPECT_EQ(back.find("PlateStress"), std::string::npos) << back;
  // The sets the undo restored still list their conditions ("+": a collapsed item with children).
  EXPECT_NE(back.find("+Loads*"), std::string::npos) << back;
  EXPECT_NE(back.find("+Fixed*"), std::string::npos) << back;
  EXPECT_EQ(MeshLine(back), MeshLine(afterWait)) << back;
}

// Saving a solved drawing under one name and then another: each save writes the result data
// beside its drawing without a word (the earlier drawings keep theirs), and the last name's
// drawing opens with its results.
TEST(SolveScript, SavingUnderNewNamesTakesTheResultsAlongWithoutAWord) {
  TempDir dir;
  const std::string script =
      ShippedUpTo("CAEP_EXPLORER",
                  "CAEP_EXPLORER\n"
                  "@dblclick IDC_EXPLORER_TREE \"Analysis Job PlateJob1: Completed\"\n"
                  "@menu Close\n"
                  "SAVEAS a.dwg\nSAVEAS b.dwg\n" +
                      kestrum::test::reopenLines("c.dwg") +
                      "CAEP_EXPLORER\n@show\n@dblclick IDC_EXPLORER_TREE PlateStress*\n@menu Close\n"
                      "WINDOWS show \"Results Processor\"\nQUIT\n");
  const ProgramRun run = runScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("Could not move"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("message box"), std::string::npos) << run.output;
  const std::size_t reopened = run.output.find("Command: OPEN c.dwg");
  ASSERT_NE(reopened, std::string::npos) << run.output;
  const std::string shown = Section(run.output, "window \"Results Processor\"", reopened);
  EXPECT_NE(shown.find("Result set: PlateStress"), std::string::npos) << run.output;
  EXPECT_NE(shown.find("Stress (Von Mises)"), std::string::npos) << shown;
  // Each drawing saved keeps its own copy of the data.
  for (const char* folder : {"a", "b", "c"}) {
    int dataFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / folder))
      dataFiles += entry.path().extension() == ".kres";
    EXPECT_EQ(dataFiles, 1) << folder;
  }
}

// The number after `label` in `text` as an integer, or -1.
int IntegerAfter(const std::string& text, const std::string& label) {
  const double value = After(text, label);
  return std::isfinite(value) ? static_cast<int>(value) : -1;
}

// The number of folders in `folder` (not the hidden marks beside them).
int FolderCount(const std::filesystem::path& folder) {
  int folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) folders += entry.is_directory() ? 1 : 0;
  return folders;
}

// The first folder in `folder` (not a hidden mark beside it); empty when there is none.
std::filesystem::path FirstFolder(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_directory()) return entry.path();
  return {};
}

// The shipped h-adaptive example: the plate held by rollers as plate_hole_adaptive.study holds it,
// solved through "CAEP_ANALYZE" with adaptivity on; the script answers the box of the last pass's
// job and the run's outcome. It refines as often as the study and ends within 1 % of the study's
// error. The refinement goes below the sheet's minimum size as the study's does (the study has no
// minimum); the meshes still part in their last digits, because the drawing keeps the mesher's
// metre coordinates in millimetres, and the refinement amplifies that. Only the last pass's
// results are kept: one result set, no job, and of the passes' scratch folders only the one the
// result set still reads from.
TEST(SolveScript, TheAdaptiveExampleRefinesAsOftenAsItsStudyAndKeepsOnlyTheLastPass) {
  TempDir dir;
  std::filesystem::create_directories(dir / "scratch");
  OwnConfiguration configuration(dir / "kestrum.ini", "[User]\nScratch Directory=" + (dir / "scratch").string() + "\n");
  // Then, with the run's result set in the model, a second adaptive submission is refused.
  std::string script = ShippedScript("data/demo/solve_plate_adaptive.scr");
  const std::size_t quit = script.rfind("QUIT\n");
  ASSERT_NE(quit, std::string::npos);
  script.insert(quit, "CAEP_ANALYZE\n@click IDOK\n@click IDOK\nCAEP_EXPLORER\n@show\n@menu Close\n");
  const ProgramRun run = runScript(dir, script);
  ASSERT_EQ(run.exitCode, 1) << run.output;  // the second submission, refused: a failed line
  EXPECT_NE(run.output.find(": CAEP_ANALYZE\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("cadhost: 1 line(s) failed:"), std::string::npos) << "the run reached its target\n"
                                                                              << run.output;
  EXPECT_EQ(run.output.find("General Error"), std::string::npos) << run.output;
  EXPECT_EQ(kestrum::test::countOf(run.output, "message box [Kestrum Inside] Analysis job completed successfully"), 1)
      << run.output;
  const std::string outcome = Section(run.output, "Adaptive analysis: ");
  ASSERT_FALSE(outcome.empty()) << run.output;
  const int refinements = IntegerAfter(outcome, "the mesh refined ");
  const double error = After(outcome, "Largest estimated stress error ");
  EXPECT_EQ(IntegerAfter(outcome, "Adaptive analysis: "), refinements + 1) << outcome;

  const std::string tree = Section(run.output, "@show", run.output.find("Command: CAEP_EXPLORER"));
  EXPECT_NE(tree.find("PlateStress*"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("Analysis Job"), std::string::npos) << tree;
  const std::size_t again = run.output.rfind("Command: CAEP_ANALYZE");
  ASSERT_NE(again, std::string::npos);
  const std::string refused = run.output.substr(again);
  EXPECT_NE(refused.find("Results are associated with the mesh for this model."), std::string::npos) << refused;
  EXPECT_EQ(refused.find("Adaptive analysis: "), std::string::npos) << refused;
  // The dialog alone: a long step's line after it (drawing the mesh on a loaded machine) may come or not.
  const auto dialogOf = [](const std::string& text) { return text.substr(0, text.find("@menu Close")); };
  EXPECT_EQ(dialogOf(Section(refused, "@show")), dialogOf(tree)) << "nothing changed";
  EXPECT_EQ(FolderCount(dir / "scratch"), 1) << "the earlier passes' folders are removed";
  const std::string summary = kestrum::test::readFile(dir / "solve-plate-adaptive.txt");
  EXPECT_NE(summary.find("Rollers"), std::string::npos) << summary;
  EXPECT_GT(std::filesystem::file_size(dir / "solve-plate-adaptive.png"), 1000u);

  const auto studyFile = kestrum::test::sourcePath("data/studies/plate_hole_adaptive.study");
  auto description = study::ParseStudy(kestrum::test::readFile(studyFile), studyFile);
  ASSERT_TRUE(description) << description.problem().Describe();
  auto solved = study::Run(*description, dir / "study");
  ASSERT_TRUE(solved) << solved.problem().Describe();
  ASSERT_FALSE(solved->adaptErrors.empty());
  EXPECT_EQ(refinements, static_cast<int>(solved->adaptErrors.size()) - 1) << outcome;
  EXPECT_NEAR(error, solved->maxErrorEstimate, 0.01 * solved->maxErrorEstimate) << outcome;
}

// A "Solver Program" that counts its runs in `passes` and runs `second` (shell) before the
// solver on the second run.
std::string SecondPassSolver(const std::filesystem::path& passes, const std::string& second) {
  const std::string count = "'" + passes.string() + "'";
  return "n=$(( $(cat " + count + " 2>/dev/null || echo 0) + 1 )); echo $n > " + count + "\nif [ $n -eq 2 ]; then " +
         second + "; fi\nexec ccx \"$@\"\n";
}

// The shipped h-adaptive example up to its sheet's target, then `tail`; empty when the script changed.
std::string AdaptiveSheetThen(const std::string& tail) {
  const std::string script = ShippedScript("data/demo/solve_plate_adaptive.scr");
  const std::string target = "@set IDC_ADAPT_TARGET 8\n";
  const std::size_t at = script.find(target + "@click IDOK\n");
  return at == std::string::npos ? std::string() : script.substr(0, at + target.size()) + tail;
}

// The shipped h-adaptive example up to its submission, then `tail`; empty when the script changed.
std::string AdaptiveRunThen(const std::string& tail) { return AdaptiveSheetThen("@click IDOK\n" + tail); }

// An adaptive run whose passes are used up above its target (one refinement allowed, a target of
// 1 %) keeps its last pass's results and says how far it got, but the line that ran it fails, so
// that a script that asked for that target ends non-zero. Before, it ended 0 as a run that reached
// its target does (the shipped study at 4 %: 6.2 %).
TEST(SolveScript, AnAdaptiveRunThatEndsAboveItsTargetFailsItsLine) {
  TempDir dir;
  const std::string script = AdaptiveSheetThen(
      "@set IDC_ADAPT_ITERATIONS 1\n@set IDC_ADAPT_TARGET 1\n@click IDOK\n@click IDOK\n@click IDOK\n"
      "CAEP_EXPLORER\n@show\n@menu Close\nQUIT\nN\n");
  ASSERT_FALSE(script.empty());
  const ProgramRun run = runScript(dir, script);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::string outcome = Section(run.output, "Adaptive analysis: ");
  EXPECT_NE(outcome.find("Adaptive analysis: 2 analyses, the mesh refined 1 time."), std::string::npos) << outcome;
  EXPECT_NE(outcome.find(", above the target of 1 %."), std::string::npos) << outcome;
  const std::size_t failed = run.output.find("cadhost: 1 line(s) failed:");
  ASSERT_NE(failed, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("above the target of 1 %", failed), std::string::npos) << run.output.substr(failed);
  const std::string tree = Section(run.output, "@show", run.output.find("Command: CAEP_EXPLORER"));
  EXPECT_NE(tree.find("PlateStress*"), std::string::npos) << "the last pass's results are kept\n" << tree;
}

// An adaptive run whose second pass ends without results (its solver fails): the box gives the
// solver's reason and no outcome of the run; the first pass's job and folder go, because the
// mesh it solved was refined away; the failed pass stays as the only job, Failed and without a
// result set, in the only scratch folder left. The drawing keeps that state through a save and a
// reopen, and reading it makes no folder and no result set.
TEST(SolveScript, AnAdaptiveRunWhoseSecondPassFailsKeepsOnlyThatFailedJobThroughASaveAndReopen) {
  TempDir dir;
  const std::filesystem::path passes = dir / "passes";
  OwnSolver solver(dir.path(), SecondPassSolver(passes, "echo ' *ERROR: out of memory'; exit 3"));
  const std::string explorer = "CAEP_EXPLORER\n@show\n@menu Close\n";
  const std::string script =
      AdaptiveRunThen("@click IDOK\n" + explorer + kestrum::test::reopenLines("plate.dwg") + explorer + "QUIT\n");
  ASSERT_FALSE(script.empty());
  const ProgramRun run = runScript(dir, script);
  ASSERT_EQ(run.exitCode, 1) << run.output;  // the run that failed: a failed line
  EXPECT_NE(run.output.find(": CAEP_ANALYZE\n"), std::string::npos) << run.output;
  EXPECT_EQ(kestrum::test::readFile(passes), "2\n") << "no pass after the failed one";
  EXPECT_NE(run.output.find("The analysis PlateJob2 failed: the solver reported an error (exit code 3): *ERROR: out "
                            "of memory"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Adaptive analysis: "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Analysis job completed successfully"), std::string::npos) << run.output;

  const std::size_t reopened = run.output.find("Command: OPEN");
  ASSERT_NE(reopened, std::string::npos) << run.output;
  const std::string before = Section(run.output, "@show", run.output.find("Command: CAEP_EXPLORER"));
  const std::string after = Section(run.output, "@show", run.output.find("Command: CAEP_EXPLORER", reopened));
  for (const std::string& tree : {before, after}) {
    EXPECT_NE(tree.find("Analysis Job PlateJob2: Failed"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("PlateJob1"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("[icon 105]"), std::string::npos) << "no result set\n" << tree;
    EXPECT_NE(MeshLine(tree).find("[icon 109]"), std::string::npos) << "the refined mesh stays made\n" << tree;
  }
  ASSERT_EQ(FolderCount(dir / "scratch"), 1);
  const std::filesystem::path kept = FirstFolder(dir / "scratch");
  EXPECT_TRUE(std::filesystem::exists(kept / "PlateJob2.inp")) << kept;
  EXPECT_FALSE(std::filesystem::exists(kept / "PlateJob2.frd")) << kept;
}

// Cancel on the progress dialog of an adaptive run, pressed while the second pass's solver runs (a
// wrapper that would wait for as long as its host runs first): that solver is stopped, no pass
// follows, and the boxes say so. No results of the run are shown or kept: the first pass's job
// and folder go with its refined-away mesh; the stopped pass stays as the only job, Cancelled,
// with the deck of the refined mesh in the only scratch folder.
TEST(SolveScript, CancelDuringAnAdaptiveRunStopsItsSolverAndKeepsOnlyTheStoppedJob) {
  TempDir dir;
  const std::string finished = (dir / "finished").string(), waiting = (dir / "waiting").string();
  OwnSolver solver(dir.path(), SecondPassSolver(dir / "passes", "touch '" + waiting +
                                                                    "'; while kill -0 $PPID 2>/dev/null; do sleep 0.1; "
                                                                    "done; echo stopped too late > '" +
                                                                    finished + "'"));
  const std::string script = AdaptiveRunThen("");
  ASSERT_FALSE(script.empty());
  kestrum::test::RunningHost host(dir, script);
  // The run goes on while its dialog waits; Cancel is pressed once the second pass's solver waits.
  // Two boxes follow: the stopped job's and the run's outcome.
  ASSERT_GE(host.dialogWaitsUntil([&] { return std::filesystem::exists(waiting); }), 0) << host.output();
  host.type("@click IDCANCEL\n@click IDOK\n@click IDOK\nCAEP_EXPLORER\n@show\n@menu Close\nQUIT\nN\n");
  const int status = host.ended(std::chrono::seconds(300));
  const ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, host.output()};
  ASSERT_EQ(run.exitCode, 1) << run.output;  // the run that was cancelled: a failed line
  EXPECT_NE(run.output.find(": CAEP_ANALYZE\n"), std::string::npos) << run.output;
  EXPECT_EQ(kestrum::test::readFile(dir / "passes"), "2\n") << "no pass after the cancelled one";
  EXPECT_FALSE(std::filesystem::exists(finished)) << "the second pass's solver was stopped";
  EXPECT_NE(run.output.find("The analysis PlateJob2 failed: the analysis was cancelled."), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Adaptive analysis: "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Analysis job completed successfully"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("ignored"), std::string::npos) << "every line reached its window\n" << run.output;
  const std::string tree = Section(run.output, "@show", run.output.find("Command: CAEP_EXPLORER"));
  ASSERT_FALSE(tree.empty()) << run.output;
  EXPECT_NE(tree.find("Analysis Job PlateJob2: Cancelled"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("PlateJob1"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("[icon 105]"), std::string::npos) << "no result set\n" << tree;
  ASSERT_EQ(FolderCount(dir / "scratch"), 1);
  const std::filesystem::path kept = FirstFolder(dir / "scratch");
  EXPECT_TRUE(std::filesystem::exists(kept / "PlateJob2.inp")) << kept;
  EXPECT_FALSE(std::filesystem::exists(kept / "PlateJob2.frd")) << kept;
}

// The progress dialog of an adaptive run says what its pass's solver is doing and for how long (a
// wrapper prints the built program's factorisation and keeps it going until the dialog has been
// looked at, before the real solve); the run of one pass (a target above its error) then ends as
// usual. The look is typed once the wrapper has printed, after a wait of none that lets the run
// read what it printed.
TEST(SolveScript, TheAdaptiveRunsProgressDialogSaysWhatItsSolverIsDoing) {
  TempDir dir;
  const std::filesystem::path printed = dir / "printed";
  OwnSolver solver(dir.path(),
                   "echo ' Factoring the system of equations using the symmetric CHOLMOD solver'\n"
                   "echo ' CHOLMOD: the factorisation needs 1638.4 MB; 4000.0 MB are free to the program'\n"
                   "touch '" +
                       printed.string() + "'\n" +
                       untilTheHostShows(dir, "IDC_PROGRESS_ACTIVITY_TEXT \"Analysis 1: factorising") +
                       "exec ccx \"$@\"\n");
  const std::string script = AdaptiveSheetThen("@set IDC_ADAPT_TARGET 20\n@click IDOK\n");
  ASSERT_FALSE(script.empty());
  kestrum::test::RunningHost host(dir, script);
  ASSERT_TRUE(kestrum::test::within(std::chrono::seconds(300), [&] { return std::filesystem::exists(printed); }))
      << "the solver never started\n"
      << host.output();
  host.type("@wait 0\n@show IDC_PROGRESS_ACTIVITY_TEXT\n@click IDOK\n@click IDOK\nQUIT\nN\n");
  const int status = host.ended(std::chrono::seconds(300));
  const ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, host.output()};
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::regex_search(
      run.output, std::regex(R"(IDC_PROGRESS_ACTIVITY_TEXT "Analysis 1: factorising \(1\.6 GB\), [0-9] s")")))
      << run.output;
  EXPECT_NE(run.output.find("Adaptive analysis: 1 analyses, the mesh refined 0 times."), std::string::npos)
      << run.output;
}

// An adaptive run asked for a later time says it cannot wait and runs now: its one pass (the
// target is above the first pass's error) ends before the command does, with its result set.
TEST(SolveScript, AnAdaptiveRunAskedForLaterSaysSoAndRunsAtOnce) {
  TempDir dir;
  std::filesystem::create_directories(dir / "scratch");
  OwnConfiguration configuration(dir / "kestrum.ini", "[User]\nScratch Directory=" + (dir / "scratch").string() + "\n");
  const std::time_t later = std::time(nullptr) + 3600;
  std::tm local{};
  localtime_r(&later, &local);
  const std::string script = AdaptiveSheetThen(
      "@set IDC_ADAPT_TARGET 20\n@select IDC_SHEET_TABS Execution\n@check IDC_EXEC_DELAYED on\n@set IDC_EXEC_YEAR " +
      std::to_string(local.tm_year + 1900) + "\n@set IDC_EXEC_MONTH " + std::to_string(local.tm_mon + 1) +
      "\n@set IDC_EXEC_DAY " + std::to_string(local.tm_mday) + "\n@set IDC_EXEC_HOUR " + std::to_string(local.tm_hour) +
      "\n@set IDC_EXEC_MINUTE " + std::to_string(local.tm_min) +
      "\n@click IDOK\n@click IDOK\n@click IDOK\n@click IDOK\nCAEP_EXPLORER\n@show\n@menu Close\nQUIT\nN\n");
  ASSERT_FALSE(script.empty());
  const ProgramRun run = runScript(dir, script);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::size_t refused = run.output.find("Adaptive analysis may not be run delayed execution.");
  const std::size_t ran = run.output.find("Adaptive analysis: 1 analyses, the mesh refined 0 times.");
  ASSERT_NE(refused, std::string::npos) << run.output;
  ASSERT_NE(ran, std::string::npos) << run.output;
  EXPECT_LT(refused, ran) << "said first, then run";
  EXPECT_NE(run.output.find("Analysis job completed successfully"), std::string::npos) << run.output;
  const std::string tree = Section(run.output, "@show", run.output.find("Command: CAEP_EXPLORER"));
  EXPECT_NE(tree.find("PlateStress*"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("Analysis Job"), std::string::npos) << "nothing left pending\n" << tree;
}

}  // namespace
