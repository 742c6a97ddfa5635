// The engine's one reader of the solver's files, on small hand-written texts: an input deck read
// back (nodes, elements over continued lines, node and element sets, what each step applies and
// holds, films, axes of their own, materials, sections, temperatures and body loads), the result
// blocks of a results file found and cut, and a running solver's log read for what it is doing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fea/FrdReader.h"
#include "fea/SolverActivity.h"
#include "solve/DeckReader.h"
#include "solve/FrdModes.h"
#include "test_env.h"

namespace {

using fea_detail::ReadDeck;
using fea_detail::SolverDeck;

// Two twenty-node bricks side by side (the first one's nodes on two lines), a node given twice,
// the left face held through a node set, and two static steps: the first pulls two nodes of a
// node set along x, the second replaces the loads (OP=NEW) by one push along z and adds a film.
constexpr char kTwoBricks[] =
    "*HEADING\n"
    "two bricks\n"
    "*NODE\n"
    "1, 0, 0, 0\n"
    "2, 1, 0, 0\n"
    "3, 2, 0, 0\n"
    "3, 2, 0, 0\n"
    "*NSET, NSET=Left\n"
    "1\n"
    "*NSET, NSET=PULLED\n"
    "2, 3\n"
    "*ELEMENT, TYPE=C3D20, ELSET=P1\n"
    "1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,\n"
    "16, 17, 18, 19, 20\n"
    "2, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,\n"
    "36, 37, 38, 39, 40\n"
    "*ELSET, ELSET=EALL\n"
    "P1\n"
    "*BOUNDARY\n"
    "LEFT, 1, 3\n"
    "*STEP\n"
    "*STATIC\n"
    "*CLOAD\n"
    "PULLED, 1, 250.5\n"
    "3, 2, -10\n"
    "*NODE FILE\n"
    "U, RF\n"
    "*END STEP\n"
    "*STEP\n"
    "*STATIC\n"
    "*CLOAD, OP=NEW\n"
    "3, 3, -40\n"
    "*FILM\n"
    "2, F4, 293.15, 25\n"
    "2, F5NU1, 293.15, 25\n"
    "*END STEP\n";

TEST(SolverDeckReader, ReadsNodesElementsSetsAndWhatEachStepAppliesAndHolds) {
  const SolverDeck deck = ReadDeck(kTwoBricks);
  ASSERT_TRUE(deck.readable);
  EXPECT_EQ(deck.nodes.size(), 3u);
  EXPECT_EQ(deck.nodeLines, 4u) << "node 3 is given twice";
  EXPECT_EQ(deck.nodes.at(3)[0], 2.0);

  ASSERT_EQ(deck.elements.size(), 2u);
  const fea_detail::DeckElement& first = deck.elements.at(1);
  EXPECT_EQ(first.type, "C3D20");
  EXPECT_EQ(first.set, "P1");
  ASSERT_EQ(first.nodes.size(), 20u) << "its nodes go on over the next line";
  EXPECT_EQ(first.nodes.front(), 1);
  EXPECT_EQ(first.nodes.back(), 20);
  EXPECT_EQ(deck.elements.at(2).nodes.back(), 40);
  EXPECT_EQ(deck.elementSetMembers.at("P1"), (std::vector<long>{1, 2}));
  EXPECT_EQ(deck.elementSetMembers.at("EALL"), (std::vector<long>{1, 2})) << "a set regrouped by name";

  ASSERT_EQ(deck.steps.size(), 2u);
  EXPECT_FALSE(deck.otherSteps);
  for (const fea_detail::DeckStep& step : deck.steps) {
    EXPECT_TRUE(step.isStatic);
    EXPECT_EQ(step.restrained, (std::set<long>{1})) << "held through a set named in another case";
  }
  EXPECT_TRUE(deck.steps[0].forcesWritten);
  EXPECT_FALSE(deck.steps[1].forcesWritten) << "each step asks for its own output";

  // The first step: 250.5 along x at nodes 2 and 3 (through the set) and -10 along y at node 3.
  const std::map<long, fea_detail::Triple3> pulled = fea_detail::NodalForces(deck, deck.steps[0]);
  ASSERT_EQ(pulled.size(), 2u);
  EXPECT_EQ(pulled.at(2), (fea_detail::Triple3{250.5, 0, 0}));
  EXPECT_EQ(pulled.at(3), (fea_detail::Triple3{250.5, -10, 0}));
  EXPECT_TRUE(deck.steps[0].films.empty());

  // The second: OP=NEW leaves only its own push.
  const std::map<long, fea_detail::Triple3> pushed = fea_detail::NodalForces(deck, deck.steps[1]);
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed.at(3), (fea_detail::Triple3{0, 0, -40}));
  ASSERT_EQ(deck.steps[1].films.size(), 1u) << "the film of a table is not kept";
  EXPECT_EQ(deck.steps[1].films[0].element, 2);
  EXPECT_EQ(deck.steps[1].films[0].face, 4);
  EXPECT_EQ(deck.steps[1].films[0].sink, 293.15);
  EXPECT_EQ(deck.steps[1].films[0].coefficient, 25.0);
}

// A node with axes of its own (*TRANSFORM, rectangular, its x along global y and its y along
// global -x): a load along its own x is a load along global y, and one along its own y is along -x.
TEST(SolverDeckReader, TurnsTheLoadsOfANodeWithAxesOfItsOwnToGlobalAxes) {
  const SolverDeck deck = ReadDeck(
      "*NODE\n1, 0, 0, 0\n2, 1, 0, 0\n*NSET, NSET=TURNED\n2\n*TRANSFORM, NSET=TURNED, TYPE=R\n0, 1, 0, -1, 0, 0\n"
      "*STEP\n*STATIC\n*CLOAD\n2, 1, 3\n2, 2, 4\n1, 1, 5\n*END STEP\n");
  ASSERT_TRUE(deck.readable);
  EXPECT_EQ(deck.ownAxes, (std::set<long>{2}));
  const std::map<long, fea_detail::Triple3> forces = fea_detail::NodalForces(deck, deck.steps.at(0));
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(forces.at(2)[k], (fea_detail::Triple3{-4, 3, 0})[k], 1e-12) << "component " << k;
    EXPECT_EQ(forces.at(1)[k], (fea_detail::Triple3{5, 0, 0})[k]) << "component " << k;
  }
}

// A material whose tables change with temperature, a shell section, initial temperatures and two
// steps: the first heats every node but one, weighs the body down and spins it; the second drops
// the body loads (OP=NEW) for a pressure the checks do not weigh, and keeps the temperatures.
TEST(SolverDeckReader, ReadsMaterialsSectionsTemperaturesAndBodyLoads) {
  const SolverDeck deck = ReadDeck(
      "*NODE, NSET=NALL\n1, 0, 0, 0\n2, 1, 0, 0\n3, 0, 1, 0\n"
      "*ELEMENT, TYPE=S3, ELSET=P1\n1, 1, 2, 3\n*ELSET, ELSET=EALL\nP1\n"
      "*MATERIAL, NAME=Steel\n*ELASTIC\n2.1e11, 0.3, 300\n1.9e11, 0.32, 500\n*DENSITY\n7850\n"
      "*EXPANSION, ZERO=293.15\n1.2e-5, 300\n1.4e-5, 500\n"
      "*SHELL SECTION, ELSET=P1, MATERIAL=Steel\n0.01\n"
      "*INITIAL CONDITIONS, TYPE=TEMPERATURE\nNALL, 293.15\n"
      "*STEP\n*STATIC\n*TEMPERATURE\nNALL, 400\n3, 350\n"
      "*DLOAD\nEALL, GRAV, 9.81, 0, 0, -1\n1, CENTRIF, 100, 0, 0.5, 0, 1, 0, 0\n*END STEP\n"
      "*STEP\n*STATIC\n*DLOAD, OP=NEW\n1, P2, 1000\n*END STEP\n");
  ASSERT_TRUE(deck.readable);
  EXPECT_EQ(deck.sets.at("NALL"), (std::vector<long>{1, 2, 3})) << "the set the nodes are given in";
  const fea_detail::DeckSection& section = deck.sections.at("P1");
  EXPECT_EQ(section.material, "STEEL");
  EXPECT_TRUE(section.shell);
  EXPECT_EQ(section.thickness, 0.01);
  const fea_detail::DeckMaterial& steel = deck.materials.at("STEEL");
  EXPECT_TRUE(steel.isotropic);
  EXPECT_EQ(steel.expansionZero, 293.15);
  // Linear between the rows, the end rows' beyond them, the first row's without temperatures.
  const double cases[][3] = {{400, 2.0e11, 0.31}, {250, 2.1e11, 0.3}, {600, 1.9e11, 0.32}};
  for (const auto& c : cases) {
    EXPECT_NEAR(steel.elastic.At(0, &c[0]), c[1], 1e-3) << c[0] << " K";
    EXPECT_NEAR(steel.elastic.At(1, &c[0]), c[2], 1e-12) << c[0] << " K";
  }
  EXPECT_EQ(steel.elastic.At(0, nullptr), 2.1e11);
  EXPECT_EQ(steel.density.At(0, &cases[0][0]), 7850) << "a table of one row holds at every temperature";
  EXPECT_NEAR(steel.expansion.At(0, &cases[0][0]), 1.3e-5, 1e-18);
  EXPECT_TRUE(deck.thermal);
  EXPECT_EQ(deck.initialTemperatures, (std::map<long, double>{{1, 293.15}, {2, 293.15}, {3, 293.15}}));

  ASSERT_EQ(deck.steps.size(), 2u);
  const fea_detail::DeckStep& first = deck.steps[0];
  EXPECT_EQ(first.temperatures, (std::map<long, double>{{1, 400}, {2, 400}, {3, 350}}))
      << "a node's line after the set's";
  ASSERT_EQ(first.bodyLoads.size(), 2u);
  EXPECT_FALSE(first.otherBodyLoads);
  EXPECT_EQ(first.bodyLoads[0].set, "EALL");
  EXPECT_FALSE(first.bodyLoads[0].spin);
  EXPECT_EQ(first.bodyLoads[0].value, 9.81);
  EXPECT_EQ(first.bodyLoads[0].direction, (fea_detail::Triple3{0, 0, -1}));
  EXPECT_EQ(first.bodyLoads[1].set, "1") << "one element by its number";
  EXPECT_TRUE(first.bodyLoads[1].spin);
  EXPECT_EQ(first.bodyLoads[1].value, 100);
  EXPECT_EQ(first.bodyLoads[1].point, (fea_detail::Triple3{0, 0.5, 0}));
  EXPECT_EQ(first.bodyLoads[1].direction, (fea_detail::Triple3{1, 0, 0}));
  const fea_detail::DeckStep& second = deck.steps[1];
  EXPECT_TRUE(second.bodyLoads.empty());
  EXPECT_TRUE(second.otherBodyLoads) << "a pressure is no load the checks weigh";
  EXPECT_EQ(second.temperatures, first.temperatures) << "temperatures hold on into the next step";
}

// Elasticity the checks do not weigh: of another type, or a table whose rows do not all give a
// temperature; the material is kept, marked so.
TEST(SolverDeckReader, MarksMaterialsItsChecksCannotWeigh) {
  const struct {
    const char* what;
    const char* rows;
    bool weighed;
  } cases[] = {
      {"isotropic by temperature", "*ELASTIC\n2.1e11, 0.3, 300\n1.9e11, 0.32, 500\n", true},
      {"orthotropic", "*ELASTIC, TYPE=ORTHO\n1, 2, 3, 4, 5, 6, 7, 8, 9, 300\n", false},
      {"a row without its temperature", "*ELASTIC\n2.1e11, 0.3, 300\n1.9e11, 0.32\n", false},
      {"an expansion of three values", "*ELASTIC\n2.1e11, 0.3\n*EXPANSION, TYPE=ORTHO\n1e-5, 2e-5, 3e-5\n", false},
  };
  for (const auto& c : cases) {
    const SolverDeck deck = ReadDeck(std::string("*MATERIAL, NAME=M\n") + c.rows);
    ASSERT_TRUE(deck.readable) << c.what;
    EXPECT_EQ(deck.materials.at("M").isotropic, c.weighed) << c.what;
  }
}

// What the reader cannot read stops it there: nothing after the line is taken.
TEST(SolverDeckReader, StopsAtTheFirstLineItCannotRead) {
  struct Case {
    const char* what;
    const char* line;
  };
  const Case cases[] = {
      {"a load on a node set the deck does not define", "*CLOAD\nNOSUCHSET, 1, 5\n"},
      {"a load value that is no number", "*CLOAD\n1, 1, five\n"},
      {"a node with two coordinates", "*NODE\n7, 0, 0\n"},
      {"an element node that is no number", "*ELEMENT, TYPE=C3D4, ELSET=P1\n1, 1, 2, x, 4\n"},
  };
  for (const Case& c : cases) {
    const SolverDeck deck = ReadDeck(std::string("*NODE\n1, 0, 0, 0\n") + c.line + "*NODE\n9, 1, 1, 1\n");
    EXPECT_FALSE(deck.readable) << c.what;
    EXPECT_EQ(deck.nodes.count(9), 0u) << c.what << ": read on past it";
  }
}

// A results file of three modes, each a displacement block with its parameter lines before its
// header, between the mesh and the end record.
constexpr char kThreeModes[] =
    "    1C\n"
    "    2C                             1                                     1\n"
    " -1         1 0.00000E+00 0.00000E+00 0.00000E+00\n"
    " -3\n"
    "    1PMODE         1\n"
    "  100CL  101 1.000000000            1                     0    1           1\n"
    " -4  DISP        4    1\n"
    " -1         1 1.00000E+00 0.00000E+00 0.00000E+00\n"
    " -3\n"
    "    1PMODE         2\n"
    "  100CL  102 2.000000000            1                     0    2           1\n"
    " -4  DISP        4    1\n"
    " -1         1 2.00000E+00 0.00000E+00 0.00000E+00\n"
    " -3\n"
    "    1PMODE         3\n"
    "  100CL  103 3.000000000            1                     0    3           1\n"
    " -4  DISP        4    1\n"
    " -1         1 3.00000E+00 0.00000E+00 0.00000E+00\n"
    " -3\n"
    " 9999\n";

TEST(ResultBlockSpans, FindEachBlockWithItsParameterLinesAndSetNumber) {
  const std::string text = kThreeModes;
  const std::vector<FrdReader::BlockSpan> blocks = FrdReader::ResultBlockSpans(text);
  ASSERT_EQ(blocks.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string n = std::to_string(k + 1);
    EXPECT_EQ(blocks[k].setNumber, "10" + n);
    EXPECT_EQ(text.substr(blocks[k].begin, 15), "    1PMODE     ") << k;
    EXPECT_EQ(text.substr(blocks[k].header, 12), "  100CL  10" + n) << k;
    EXPECT_EQ(text.substr(blocks[k].end - 4, 4), " -3\n") << k;
  }
  EXPECT_EQ(text.substr(blocks.back().end), " 9999\n");
  // A file cut within its last block: that block runs to the end of the text.
  const std::string cut = text.substr(0, text.find(" -1         1 3.0"));
  const std::vector<FrdReader::BlockSpan> cutBlocks = FrdReader::ResultBlockSpans(cut);
  ASSERT_EQ(cutBlocks.size(), 3u);
  EXPECT_EQ(cutBlocks.back().end, cut.size());
}

TEST(ResultBlockSpans, KeepTheFirstModesWholeAndEveryOtherLine) {
  const std::string text = kThreeModes;
  const fea_detail::KeptResultSets kept = fea_detail::KeepFirstResultSets(text, 2);
  EXPECT_EQ(kept.found, 3);
  const std::size_t third = text.find("    1PMODE         3");
  const std::size_t end = text.find(" 9999");
  EXPECT_EQ(kept.text, text.substr(0, third) + text.substr(end));
  EXPECT_EQ(fea_detail::KeepFirstResultSets(text, 0).text, text) << "0 keeps them all";
}

// ---- a running solver's log ----

// The lines the solver prints, in the order it prints them, and what a reader of its log makes of
// each run of them: the built program's equation solver, the solver's own SPOOLES, the iterative
// path of a factor that does not fit, a frequency step and a heat step's iterations.
TEST(SolverActivity, FollowsTheSolversPrintedPhases) {
  struct Case {
    const char* name;
    std::vector<const char*> lines;
    const char* expected;
  };
  const Case cases[] = {
      {"nothing printed yet", {}, "starting"},
      {"banner only", {"CalculiX Version 2.20, Copyright(C) 1998-2022 Guido Dhondt", "  number of:"}, "starting"},
      {"step heading", {" STEP            1", " Static analysis was selected"}, "setting up the equations"},
      {"initial stress calculation is not the results",
       {" Determining the structure of the matrix:", " Using up to 8 cpu(s) for the stress calculation."},
       "setting up the equations"},
      {"CHOLMOD orders first",
       {" Determining the structure of the matrix:",
        " Factoring the system of equations using the symmetric CHOLMOD solver"},
       "analysing the equations"},
      {"factor size in MB",
       {" Factoring the system of equations using the symmetric CHOLMOD solver",
        " CHOLMOD: the factorisation needs 26.1 MB; 20095.3 MB are free to the program"},
       "factorising (26 MB)"},
      {"factor size in GB",
       {" CHOLMOD: the factorisation needs 819.2 MB; 400.0 MB are free to the program",
        " CHOLMOD: the factorisation needs 3276.8 MB; 20095.3 MB are free to the program"},
       "factorising (3.2 GB)"},
      {"SPOOLES factorises at once",
       {" Factoring the system of equations using the symmetric spooles solver"},
       "factorising"},
      {"results after the solve",
       {" CHOLMOD: the factorisation needs 26.1 MB; 20095.3 MB are free to the program",
        " CHOLMOD: 10311 equations, 1481493 entries in the factor; analysis 0.05 s, factorisation 0.15 s",
        " Using up to 8 cpu(s) for the stress calculation."},
       "computing the results"},
      {"iterative instead of a factor too large",
       {" CHOLMOD: the factor needs about 3.2 GB; this machine has 1.0 GB free: the system is solved with the "
        "iterative solver instead"},
       "iterating"},
      {"iterative at once, its least factor too large",
       {" Determining the structure of the matrix:",
        " CHOLMOD: the factor needs at least 486 MB; this machine has 400 MB free: the system is solved with the "
        "iterative solver instead"},
       "iterating"},
      {"a step of the iterative solver's preparation",
       {" CHOLMOD: the factor needs about 3.2 GB; this machine has 1.0 GB free: the system is solved with the "
        "iterative solver instead",
        " iterative solver: preparing, building the multigrid preconditioner"},
       "iterating (preparing, building the multigrid preconditioner)"},
      {"residual of the iterative solver's last progress line",
       {" iterative solver: iteration 0, residual 1.0e+00 of the loads",
        " iterative solver: iteration 10, residual 4.5e-02 of the loads"},
       "iterating (residual 4.5e-02)"},
      {"the iterative solver's balance after its end is no new residual",
       {" iterative solver: 68 iterations, residual 6.8e-11 of the loads",
        " iterative solver: the residual is 1.1e-08 of the loads"},
       "iterating (residual 6.8e-11)"},
      {"a residual that is no number is not shown",
       {" iterative solver: iteration 10, residual 4.5e-02 of the loads",
        " iterative solver: iteration 20, residual nan of the loads"},
       "iterating"},
      {"modes",
       {" Frequency analysis was selected", " Calculating the eigenvalues and the eigenmodes"},
       "extracting the modes"},
      {"buckling factors", {" Calculating the buckling factors and buckling modes:"}, "extracting the modes"},
      {"heat step iterations", {" increment 1 attempt 1 ", " iteration 1", " iteration 2"}, "iterating (iteration 2)"},
      {"finished", {" Using up to 8 cpu(s) for the stress calculation.", " Job finished"}, "writing the results"},
  };
  for (const Case& c : cases) {
    SolverActivity activity;
    for (const char* line : c.lines) ReadSolverLine(line, activity);
    EXPECT_EQ(DescribeSolverActivity(activity), c.expected) << c.name;
  }
}

// Logs of real solves, each the job's NAME.log as the solver program wrote it (kept in
// fixtures/solver_logs), and what the job shows as it reads them line by line: every change of
// what it says, in order, the residual figures as the log gives them. The models are a 200 x 20 x
// 10 mm steel bar of 5 mm quadratic tetrahedra held at one end (3958 nodes): pulled down at the
// other (direct_static), the same told that 20 MB are free (KESTRUM_SOLVER_TEST_FREE_MB=20: above
// its least factor, 9 MB, so that it is analysed, but below its factor, 29 MB: iterative_static) and
// that 1 MB is free (below its least factor, so that it goes iterative without the analysis:
// unordered_static), its first three modes (vibration), the same bar as an
// aluminium-like heat conductor held at 373.15 K at one end and cooled by air at the other, told
// 1 MB is free (iterative_heat), and a 10 x 10 x 200 mm steel column pushed down on its top
// (buckling, 1864 nodes).
TEST(SolverActivity, ReadsTheLogsOfRealSolvesStageByStage) {
  struct Case {
    const char* log;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"direct_static.log",
       {"starting", "setting up the equations", "analysing the equations", "factorising (29 MB)",
        "computing the results", "writing the results"}},
      {"iterative_static.log",
       {"starting", "setting up the equations", "analysing the equations", "factorising (29 MB)", "iterating",
        "iterating (preparing, laying out the equations)", "iterating (preparing, assembling the matrix)",
        "iterating (preparing, building the multigrid preconditioner)", "iterating (residual 1.0e+00)",
        "iterating (residual 1.0e+01)", "iterating (residual 2.0e-01)", "iterating (residual 1.2e-03)",
        "iterating (residual 2.1e-05)", "iterating (residual 3.5e-07)", "iterating (residual 4.7e-09)",
        "iterating (residual 6.8e-11)", "computing the results", "writing the results"}},
      {"unordered_static.log",
       {"starting", "setting up the equations", "iterating", "iterating (preparing, laying out the equations)",
        "iterating (preparing, assembling the matrix)", "iterating (preparing, building the multigrid preconditioner)",
        "iterating (residual 1.0e+00)", "iterating (residual 1.0e+01)", "iterating (residual 2.0e-01)",
        "iterating (residual 1.2e-03)", "iterating (residual 2.1e-05)", "iterating (residual 3.5e-07)",
        "iterating (residual 4.7e-09)", "iterating (residual 6.8e-11)", "computing the results",
        "writing the results"}},
      {"iterative_heat.log",
       {"starting", "setting up the equations", "iterating (iteration 1)", "analysing the equations",
        "factorising (4 MB)", "iterating", "iterating (residual 1.0e+00)", "iterating (residual 1.5e-03)",
        "iterating (residual 1.5e-07)", "iterating (residual 8.5e-11)", "iterating (iteration 2)",
        "analysing the equations", "factorising (4 MB)", "iterating", "iterating (residual 1.0e+00)",
        "iterating (residual 1.1e-04)", "iterating (residual 9.2e-09)", "iterating (residual 7.9e-11)",
        "writing the results"}},
      {"vibration.log",
       {"starting", "setting up the equations", "analysing the equations", "factorising (29 MB)",
        "extracting the modes", "computing the results", "writing the results"}},
      {"buckling.log",
       {"starting", "setting up the equations", "analysing the equations", "factorising (10 MB)",
        "computing the results", "analysing the equations", "factorising (10 MB)", "extracting the modes",
        "computing the results", "writing the results"}},
  };
  for (const Case& c : cases) {
    std::ifstream in(kestrum::test::sourcePath("tests/platform/engine/fea/fixtures/solver_logs") / c.log);
    ASSERT_TRUE(in) << c.log;
    SolverActivity activity;
    std::vector<std::string> said = {DescribeSolverActivity(activity)};
    for (std::string line; std::getline(in, line);) {
      ReadSolverLine(line, activity);
      if (std::string now = DescribeSolverActivity(activity); said.back() != now) said.push_back(std::move(now));
    }
    EXPECT_EQ(said, c.said) << c.log;
  }
}

// The log is read as it grows, a line only once it has ended; a log written anew is read from its
// start.
TEST(SolverActivity, FollowsALogAsItGrowsLineByLine) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("solver_activity_" + std::to_string(::getpid()) + ".log");
  SolverLog log;
  FollowSolverLog(file, log);  // no log yet
  EXPECT_EQ(DescribeSolverActivity(log.activity), "starting");
  std::ofstream(file) << " Determining the structure of the matrix:\n Factoring the system of equations using the sym";
  FollowSolverLog(file, log);
  EXPECT_EQ(DescribeSolverActivity(log.activity), "setting up the equations") << "half a line is not read";
  std::ofstream(file, std::ios::app) << "metric CHOLMOD solver\n\n CHOLMOD: the factorisation needs 1536.0 MB; 9";
  FollowSolverLog(file, log);
  EXPECT_EQ(DescribeSolverActivity(log.activity), "analysing the equations");
  std::ofstream(file, std::ios::app) << "000.0 MB are free to the program\n";
  FollowSolverLog(file, log);
  EXPECT_EQ(DescribeSolverActivity(log.activity), "factorising (1.5 GB)");
  std::ofstream(file) << " STEP            1\n";  // a new run's log
  FollowSolverLog(file, log);
  EXPECT_EQ(DescribeSolverActivity(log.activity), "setting up the equations");
  std::filesystem::remove(file);
}

TEST(SolverActivity, ElapsedTimeReadsInSecondsMinutesOrHours) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0 s"}, {59, "59 s"}, {60, "1 min 00 s"}, {185, "3 min 05 s"}, {3599, "59 min 59 s"}, {3720, "1 h 02 min"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(ElapsedText(seconds), text) << seconds;
}

}  // namespace
