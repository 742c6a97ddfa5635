// "CAEP_OPT_UPDATE_MODEL" and the graph commands in the host program, driven by "@" lines: without
// a model, or with one that has no finished run, each says so and the drawing is left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_env.h"

namespace {

using kestrum::test::has;
using kestrum::test::ProgramRun;
using kestrum::test::runHostScript;
using kestrum::test::shownWindows;
using kestrum::test::TempDir;

// Both calls of the update command are expected to show the same "no active results" box: the
// first comes right after CAEP_MODEL, before CAEP_OPT_MODEL has made an optimisation model, and
// the second after it.
TEST(OptResultsScript, UpdateModelWithoutResultsSaysSoAndChangesNothing) {
  TempDir dir;
  // Only the second call sits between the two saves, so the byte comparison covers the call made
  // with an optimisation model; the first call is checked by its box alone.
  const ProgramRun r = runHostScript(dir, kestrum::test::arxLoadLines() +
                                              "PART plate_with_hole\n"
                                              "CAEP_MODEL\n"
                                              "@click IDOK\n"
                                              "CAEP_OPT_UPDATE_MODEL\n"
                                              "@show\n"
                                              "@click IDOK\n"
                                              "CAEP_OPT_MODEL\n"
                                              "@click IDOK\n"
                                              "SAVEAS before.dwg\n"
                                              "CAEP_OPT_UPDATE_MODEL\n"
                                              "@show\n"
                                              "@click IDOK\n"
                                              "SAVEAS after.dwg\n"
                                              "QUIT\nNo\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  // One window per "@show" line in the script; ASSERT stops the test here so the loop below never
  // reads a short list.
  ASSERT_EQ(shown.size(), 2u) << r.output;
  for (const std::string& box : shown)
    EXPECT_TRUE(has(box, "There are no active optimization results in the current optimization model.")) << box;
  // The words "not available yet" must not appear anywhere in the output, whether in a box or on
  // the command line.
  EXPECT_FALSE(has(r.output, "not available yet")) << r.output;
  EXPECT_EQ(kestrum::test::readFile(dir.path() / "before.dwg"), kestrum::test::readFile(dir.path() / "after.dwg"))
      << "the drawing is byte-identical";
}

// The history graph is issued before CAEP_OPT_MODEL, so its box asks for an open model; the
// sensitivity and local-trend graphs come after it and report that there are no results.
TEST(OptResultsScript, GraphCommandsWithoutResultsSaySoAndChangeNothing) {
  TempDir dir;
  const ProgramRun r = runHostScript(dir, kestrum::test::arxLoadLines() +
                                              "PART plate_with_hole\n"
                                              "CAEP_MODEL\n"
                                              "@click IDOK\n"
                                              "CAEP_OPT_HISTORY_GRAPH\n"
                                              "@show\n"
                                              "@click IDOK\n"
                                              "CAEP_OPT_MODEL\n"
                                              "@click IDOK\n"
                                              "SAVEAS before.dwg\n"
                                              "CAEP_OPT_SENSITIVITY_GRAPH\n"
                                              "@show\n"
                                              "@click IDOK\n"
                                              "CAEP_OPT_LOCALTREND_GRAPH\n"
                                              "@show\n"
                                              "@click IDOK\n"
                                              "SAVEAS after.dwg\n"
                                              "QUIT\nNo\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::vector<std::string> shown = shownWindows(r.output);
  // There are three "@show" lines: shown[0] belongs to the history graph, and shown[1] and
  // shown[2] to the sensitivity and local-trend graphs, in script order.
  ASSERT_EQ(shown.size(), 3u) << r.output;
  EXPECT_TRUE(has(shown[0], "An open optimization model is required before issuing this command.")) << shown[0];
  for (int i = 1; i < 3; ++i)
    EXPECT_TRUE(has(shown[i], "There are no active optimization results in the current optimization model."))
        << shown[i];
  EXPECT_FALSE(has(r.output, "not available yet")) << r.output;
  // The saves come before and after the two graphs issued with a model present, so this comparison
  // shows that neither graph wrote anything to the drawing.
  EXPECT_EQ(kestrum::test::readFile(dir.path() / "before.dwg"), kestrum::test::readFile(dir.path() / "after.dwg"));
}

}  // namespace
