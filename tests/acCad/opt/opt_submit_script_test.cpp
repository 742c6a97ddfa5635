// "CAEP_OPT_SUBMIT_TOPO" in the host program, driven by "@" lines on the shipped plate (its
// simulation model, deferred mesh, restraint and load made by the shipped solve example): Cancel
// makes nothing; a deck to a file meshes the part, writes the static case with its restraint and
// load, and makes no job; a job is made, runs, and WAIT waits until the Explorer shows it ended.
// "CAEP_OPT_SUBMIT" of a shape run with no result set is refused before its mesh is made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cantilever_plate_study.h"
#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::shownWindows;
using kestrum::test::TempDir;

// The shipped solve example up to its analysis, with the build folder filled in.
std::string PlateModel() { return kestrum::test::shippedScriptUpTo("data/demo/solve_plate.scr", "CAEP_ANALYZE"); }

TEST(OptSubmitScript, ConceptSubmissionCancelledToAFileAndAsAJob) {
  TempDir dir;
  const ProgramRun r = kestrum::test::runHostScript(dir, PlateModel() +
                                                             "CAEP_OPT_MODEL\n"
                                                             "@select IDC_OPT_MODEL_TYPE \"Concept Optimization\"\n"
                                                             "@click IDOK\n"
                                                             "CAEP_OPT_SUBMIT_TOPO\n"
                                                             "@click IDCANCEL\n"
                                                             "CAEP_OPT_SUBMIT_TOPO\n"
                                                             "@select IDC_SHEET_TABS Execution\n"
                                                             "@check IDC_EXEC_MANUAL on\n"
                                                             "@set IDC_EXEC_FILE concept.dat\n"
                                                             "@click IDOK\n"
                                                             "CAEP_EXPLORER\n"
                                                             "@show\n"
                                                             "@menu Close\n"
                                                             "CAEP_OPT_SUBMIT_TOPO\n"
                                                             "@click IDOK\n"
                                                             "WAIT\n"
                                                             "CAEP_EXPLORER\n"
                                                             "@show\n"
                                                             "@menu Close\n"
                                                             "QUIT\nN\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  ASSERT_EQ(shown.size(), 2u) << r.output;
  // Cancel and the deck to a file made no job; the deck holds the part's static case.
  EXPECT_TRUE(has(shown[0], "Drawing1_OptModel*")) << shown[0];
  EXPECT_FALSE(has(shown[0], "Analysis Job")) << shown[0];
  EXPECT_TRUE(has(r.output, "Analysis input file created")) << r.output;
  const std::string deck = kestrum::test::readFile(dir / "concept.dat");
  for (const char* part : {"*ELEMENT, TYPE=C3D10", "*STATIC", "*BOUNDARY", "*CLOAD"})
    EXPECT_TRUE(has(deck, part)) << part;
  // The job: submitted, and ended when WAIT returns.
  EXPECT_TRUE(has(r.output, "Analysis submitted")) << r.output;
  EXPECT_TRUE(has(shown[1], "Analysis Job Drawing1_OptModelJob1: Completed")) << shown[1];
  EXPECT_FALSE(has(r.output, "General Error")) << r.output;
}

// A shape run whose optimisation model has no result set has nothing to solve: its submission is
// refused at once, saying so, and the mesh left to be made at the submission is not made for
// nothing; with a result set the same submission meshes the part and writes the deck.
TEST(OptSubmitScript, AShapeRunWithoutAResultSetIsRefusedBeforeItsMeshIsMade) {
  std::string study = kestrum::test::CantileverPlateStudy(kestrum::test::arxLoadLines());
  const std::string size = "@set IDC_MESH_SIZE 10\n", resultSet = "CAEP_OPT_ANLRES_CASE\n@click IDOK\n";
  ASSERT_NE(study.find(size), std::string::npos);
  study.insert(study.find(size) + size.size(), "@check IDC_MESH_DEFER on\n");
  ASSERT_EQ(study.substr(study.size() - resultSet.size()), resultSet);
  struct Row {
    const char* name;
    bool resultSet;
  };
  for (const Row& r : {Row{"without a result set", false}, Row{"with one", true}}) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    const ProgramRun run =
        kestrum::test::runHostScript(dir, (r.resultSet ? study : study.substr(0, study.size() - resultSet.size())) +
                                              "CAEP_OPT_SUBMIT\n"
                                              "@select IDC_SHEET_TABS Execution\n"
                                              "@check IDC_EXEC_MANUAL on\n"
                                              "@set IDC_EXEC_FILE shape.inp\n"
                                              "@click IDOK\n"
                                              "QUIT\nN\n");
    const bool refused =
        has(run.output,
            "The analysis can not be performed. There is no result set to solve: add one on the "
            "Input page (Result Set, on the model's menu) with the load and restraint sets it solves.");
    EXPECT_EQ(refused, !r.resultSet) << run.output;
    EXPECT_EQ(has(run.output, "Generated "), r.resultSet) << "meshed only with something to solve\n" << run.output;
    EXPECT_EQ(std::filesystem::exists(dir / "shape.inp"), r.resultSet) << run.output;
    EXPECT_EQ(run.exitCode, r.resultSet ? 0 : 1) << run.output;
  }
}

}  // namespace
