// The Concept optimisation wizard in the host program, driven by "@" lines on the shipped plate
// (its simulation model, deferred mesh, restraint and load made by the shipped solve example):
// Begin, a new model defined, the run solved; a bare @wait sits on the results page while the run
// ends and the page's poll then enables "&Results"; the command reopens the wizard there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "own_configuration.h"
#include "test_env.h"

namespace {

using kestrum::test::ProgramRun;
using kestrum::test::shownWindows;
using kestrum::test::TempDir;

using kestrum::test::has;

// The Concept wizard opened, Begin, and a new model "Lighter" defined on the current simulation
// model; the wizard then waits on its objective page.
const char* const kDefineLighter =
    "CAEP_OPT_WIZARD_TOPO\n"
    "@click IDC_OPT_WIZ_STEP\n"
    "@click IDC_OPT_WIZ_STEP\n"
    "@click ID_WIZNEXT\n"
    "@set IDC_OPT_PD_NAME Lighter\n"
    "@click ID_WIZFINISH\n";

TEST(OptWizardScript, ConceptRunSolvedFromTheWizardAndItsResultsStepEnabledByThePoll) {
  TempDir dir;
  const ProgramRun r = kestrum::test::runHostScript(
      dir, kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_ANALYZE") +
               "CAEP_OPT_WIZARD_TOPO\n"
               "@show\n"
               "@click IDC_OPT_WIZ_STEP\n"  // Begin
               "@click IDC_OPT_WIZ_STEP\n"  // Define: a new model on the current simulation model
               "@click ID_WIZNEXT\n"
               "@set IDC_OPT_PD_NAME \"\"\n"
               "@click ID_WIZFINISH\n"  // refused: an empty name
               "@click IDOK\n"
               "@set IDC_OPT_PD_NAME Lighter\n"
               "@click ID_WIZFINISH\n"
               "@show\n"
               "@click IDC_OPT_WIZ_NEXT\n"
               "@click IDC_OPT_WIZ_NEXT\n"
               "@click IDC_OPT_WIZ_STEP\n"  // Solve
               "@click ID_WIZNEXT\n"
               "@show\n"  // the result set's name
               "@click ID_WIZNEXT\n"
               "@click ID_WIZFINISH\n"
               "@show\n"
               "@wait\n"
               "@wait 3\n"
               "@show\n"
               "@click IDOK\n"
               "CAEP_OPT_WIZARD_TOPO\n"
               "@show\n"
               "@click IDOK\n"
               "QUIT\nN\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 6u) << r.output;
  // A first run: the introduction, no marks, Back disabled.
  EXPECT_TRUE(has(shown[0],
                  "[*Introduction|1. Problem Definition|2. Objective|3. Controls|4. Solve|"
                  "5. Results Processing]"))
      << shown[0];
  EXPECT_TRUE(has(shown[0], "button 1190 IDC_OPT_WIZ_BACK \"<&Back\" disabled")) << shown[0];
  EXPECT_TRUE(has(r.output, "Invalid name.")) << r.output;
  // Defined: the problem and objective steps are marked and the wizard is on the objective.
  EXPECT_TRUE(has(shown[1], "1. Problem Definition (image 0)|*2. Objective (image 0)")) << shown[1];
  // The Solve step asks for the result set's name alone.
  EXPECT_TRUE(has(shown[2], "page 918 \"General Job Information...\"")) << shown[2];
  EXPECT_TRUE(has(shown[2], "edit 1079 IDC_OPT_RESULT_NAME \"OptResults1\"")) << shown[2];
  EXPECT_TRUE(has(shown[2], "\"&Maximum number of design cycles:\" hidden")) << shown[2];
  // Solved: the run is under way, the results step waits for it.
  EXPECT_TRUE(has(r.output, "Analysis submitted")) << r.output;
  EXPECT_TRUE(has(shown[3], "4. Solve (image 0)|*5. Results Processing")) << shown[3];
  EXPECT_TRUE(has(shown[3], "button 1046 IDC_OPT_WIZ_STEP \"&Results\" default disabled")) << shown[3];
  // After the run: the poll has enabled the results step.
  EXPECT_TRUE(has(shown[4], "button 1046 IDC_OPT_WIZ_STEP \"&Results\" default focus")) << shown[4];
  // The same model is current: the wizard reopens on the results page.
  EXPECT_TRUE(has(shown[5], "*5. Results Processing")) << shown[5];
  EXPECT_TRUE(has(shown[5], "page 883 \"5. Results Processing\"\n")) << shown[5];
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
}

// The results step on a real Concept run (the shipped Concept demo): the run prints a line per
// cycle; the exit page reports how the run ended, the final volume and its share of the initial
// one; the VRML page's Finish writes the conceptual design; the wizard's Finish is then offered.
TEST(OptWizardScript, ConceptResultsStepReportsTheRunAndWritesItsDesign) {
  TempDir dir;
  const ProgramRun r =
      kestrum::test::runHostScript(dir, kestrum::test::shippedScriptUpTo("data/demo/opt_concept.scr", ""));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 2u) << r.output;
  EXPECT_TRUE(has(shown[0], "page 920 ")) << shown[0];
  EXPECT_TRUE(has(shown[0], "Number of design cycles: ")) << shown[0];
  EXPECT_TRUE(has(shown[0], "static 1099 IDC_ORW_PERCENT \" ")) << "the share of the initial volume\n" << shown[0];
  EXPECT_FALSE(has(shown[0], "static 1603 IDC_ORW_VOLUME \"\"")) << "the final volume\n" << shown[0];
  // The run changed the design: less volume than the plate has.
  std::smatch share;
  ASSERT_TRUE(std::regex_search(shown[0], share, std::regex(R"(IDC_ORW_PERCENT " ([0-9.]+) %")"))) << shown[0];
  EXPECT_GT(std::stod(share[1]), 0.0) << shown[0];
  EXPECT_LT(std::stod(share[1]), 100.0) << shown[0];
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "design.wrl")) << r.output;
  // The run said each cycle as it went, numbered from the initial design's 0 up to the cycles the
  // page counts, the last at the final volume the page reports.
  const std::regex cycleLine(
      R"(\nDesign cycle ([0-9]+): volume ([0-9.]+) % of the design space, compliance [0-9.e+-]+, )"
      R"(largest density change [0-9.e+-]+\r?\n)");
  std::vector<int> numbers;
  std::string lastVolume;
  for (auto line = std::sregex_iterator(r.output.begin(), r.output.end(), cycleLine); line != std::sregex_iterator();
       ++line) {
    numbers.push_back(std::stoi((*line)[1]));
    lastVolume = (*line)[2];
  }
  std::smatch counted;
  ASSERT_TRUE(std::regex_search(shown[0], counted, std::regex(R"(Number of design cycles: ([0-9]+))"))) << shown[0];
  ASSERT_EQ(numbers.size(), static_cast<std::size_t>(std::stoi(counted[1])) + 1) << r.output;
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int>(i)) << r.output;
  EXPECT_EQ(lastVolume, share[1].str()) << r.output;
  // Back on the wizard: Finish is offered.
  EXPECT_TRUE(has(shown[1], "*5. Results Processing (image 0)")) << shown[1];
  EXPECT_TRUE(has(shown[1], "button 1195 IDC_OPT_WIZ_NEXT \"&Finish\"")) << shown[1];
  EXPECT_FALSE(has(shown[1], "button 1195 IDC_OPT_WIZ_NEXT \"&Finish\" disabled")) << shown[1];
  EXPECT_FALSE(has(r.output, "not available yet")) << r.output;
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
  // Run from a build without its solver program, the cycles run the system's CalculiX, which the
  // command line says once; no box stops the run to say it.
  EXPECT_FALSE(has(r.output, "message box [Kestrum Inside] The analysis")) << r.output;
  if (kestrum::test::solverProgramHidden()) {
    EXPECT_EQ(kestrum::test::countOf(r.output, kestrum::test::missingSolverProgramWords()), 1) << r.output;
  }
}

// The number of the script line that is exactly `text` (the first from `from`, 1-based), or 0.
int LineOf(const std::string& script, const std::string& text, int from = 1) {
  int number = 1;
  for (std::size_t at = 0; at < script.size(); ++number) {
    const std::size_t end = std::min(script.find('\n', at), script.size());
    if (number >= from && script.compare(at, end - at, text) == 0) return number;
    at = end + 1;
  }
  return 0;
}

// A run whose solver fails fails the line that was waited on when it ended, not the wizard's
// command, and the closing report keeps the script's order: a line refused in the wizard before
// the wait comes first.
TEST(OptWizardScript, AFailedRunFailsTheLineItEndedAtInScriptOrder) {
  TempDir dir;
  const std::filesystem::path solver = dir / "solver.sh";
  std::ofstream(solver) << "#!/bin/sh\necho ' *ERROR in calinput: no solver here'\nexit 201\n";
  std::filesystem::permissions(solver, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(dir / "scratch");
  const kestrum::test::OwnConfiguration configuration(
      dir / "kestrum.ini",
      "[User]\nSolver Program=" + solver.string() + "\nScratch Directory=" + (dir / "scratch").string() + "\n");
  std::string script = kestrum::test::shippedScriptUpTo("data/demo/opt_concept.scr", "@wait 3");
  const std::size_t wait = script.find("\n@wait\n");
  ASSERT_NE(wait, std::string::npos);
  script.insert(wait + 1, "@click IDC_NO_SUCH_CONTROL\n");
  script += "QUIT\nN\n";
  const ProgramRun r = kestrum::test::runHostScript(dir, script);
  EXPECT_EQ(r.exitCode, 1) << r.output;
  const int refused = LineOf(script, "@click IDC_NO_SUCH_CONTROL");
  const int waited = LineOf(script, "@wait", refused);
  ASSERT_GT(refused, LineOf(script, "CAEP_OPT_WIZARD_TOPO"));
  const std::string report = r.output.substr(std::min(r.output.size(), r.output.rfind("cadhost: ")));
  EXPECT_EQ(report.rfind("cadhost: 2 line(s) failed:\n  line " + std::to_string(refused) +
                             ": @click IDC_NO_SUCH_CONTROL\n  line " + std::to_string(waited) + ": ",
                         0),
            0u)
      << r.output;
  EXPECT_TRUE(has(report, "exit code 201")) << report;
}

// A Concept run that ended without results, chosen on the results step's exit page: every way out
// but Finish leaves the saved drawing byte-identical; Finish removes the run and its second model.
TEST(OptWizardScript, AnEmptyRunLeavesTheDrawingOnlyWhenTheResultsStepFinishesOnIt) {
  const struct {
    const char* way;
    const char* lines;
    bool removed;
  } rows[] = {
      {"Cancel", "@click IDCANCEL\n", false},
      {"Close", "@sys close\n", false},
      {"Back", "@click ID_WIZBACK\n", false},
      {"Finish", "@click ID_WIZFINISH\n", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.way);
    TempDir dir;
    std::string script = kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_ANALYZE");
    const std::string load = "ARXLOAD " + kestrum::test::buildPath("lib/kestrum.arx").string() + "\n";
    script.replace(script.find(load), load.size(), kestrum::test::arxLoadLines({"opt_module"}));
    const ProgramRun r = kestrum::test::runHostScript(dir, script + kDefineLighter +
                                                               "@click IDOK\n"
                                                               "OPTEMPTYRUN\n"
                                                               "SAVEAS before.dwg\n"
                                                               "CAEP_OPT_WIZARD_TOPO\n"
                                                               "@select IDC_SHEET_TABS \"5. Results Processing\"\n"
                                                               "@click IDC_OPT_WIZ_STEP\n"
                                                               "@select IDC_ORW_SETS Empty\n"
                                                               "@show\n" +
                                                               row.lines +
                                                               "@click IDOK\n"
                                                               "SAVEAS after.dwg\n"
                                                               "QUIT\nN\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> shown = shownWindows(r.output);
    ASSERT_EQ(shown.size(), 1u) << r.output;
    EXPECT_TRUE(has(shown[0], "The run was stopped. There is no result data.")) << shown[0];
    EXPECT_EQ(kestrum::test::savedDrawingUnchanged(dir), !row.removed) << r.output;
    EXPECT_FALSE(has(r.output, "ignored")) << r.output;
  }
}

}  // namespace
