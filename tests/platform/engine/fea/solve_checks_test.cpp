// The checks of a solve on small solves captured from the solver program (fixtures/solved, whose
// README says how they were made): a cube of quadratic tetrahedra held at its base under its own
// weight, a spin, a heating and a push, its elements in one section or in two groups of their own;
// the same cube held against rigid motion alone and heated, pulled by its top, and carrying heat
// from its base to a film; a strip of quadratic shells clamped along one edge, pushed at the other
// and under its weight, and carrying heat along itself or through its thickness to a film.
// As the solver left them they pass, their loads those worked out by hand; with one block of the
// results file or the printed output changed the way a wrong solver would change it, they fail,
// naming the files and the figure that is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "fea/AnlJob.h"

#include "results_file_text.h"
#include "solve/Balance.h"
#include "solve/DatReader.h"
#include "solve/FrdModes.h"
#include "solve/PointStresses.h"
#include "solve/PrintedAgreement.h"
#include "solve/SolvedResults.h"
#include "solve/SolverElements.h"
#include "test_env.h"

// A check not run, as a test's failure shows it.
void PrintTo(const AnlSkippedCheck& skipped, std::ostream* out) { *out << skipped.check << ": " << skipped.reason; }

namespace {

using kestrum::test::ScaledBlock;
using kestrum::test::TempDir;

// The fixtures' material, SI: density at 293.15 K and 473.15 K, expansion likewise.
constexpr double kDensityCold = 7850, kDensityHot = 7800, kExpansionCold = 1.2e-5, kExpansionHot = 1.3e-5;
constexpr double kCold = 293.15, kHot = 473.15, kHeated = 343.15;  // K
constexpr double kGravity = 9.81;                                  // m/s^2
constexpr double kSide = 0.1;                                      // the cube's, m

// A property of the tables at the heated cube's temperature, linear between the rows.
double AtHeated(double cold, double hot) { return cold + (hot - cold) * (kHeated - kCold) / (kHot - kCold); }

struct Solve {
  std::string deck, results, printed;
  bool deckThere = true, printedThere = true;  // false: the job's folder lacks the file
};

Solve Captured(const std::string& name) {
  const std::string base = "tests/platform/engine/fea/fixtures/solved/" + name;
  return {kestrum::test::readFile(kestrum::test::sourcePath(base + ".inp")),
          kestrum::test::readFile(kestrum::test::sourcePath(base + ".frd")),
          kestrum::test::readFile(kestrum::test::sourcePath(base + ".dat"))};
}

// The solve laid out as a job's folder holds it, and checked.
fea_detail::SolveVerdict Verdict(const TempDir& dir, const Solve& solve) {
  if (solve.deckThere) std::ofstream(dir / "job.inp") << solve.deck;
  std::ofstream(dir / "job.frd") << solve.results;
  if (solve.printedThere) std::ofstream(dir / "job.dat") << solve.printed;
  return fea_detail::CheckSolvedResults(dir / "job");
}

kestrum::Status Check(const TempDir& dir, const Solve& solve, std::vector<AnlCaseTotals>* totals) {
  fea_detail::SolveVerdict verdict = Verdict(dir, solve);
  if (totals) *totals = verdict.findings.totals;
  return verdict.status;
}

// The results file with node `node`'s values in block `block` moved by `by` (first component).
std::string Moved(const std::string& frd, const std::string& block, long node, double by) {
  const std::string marker = " -4  " + block + " ";
  std::size_t at = frd.find(marker);
  char head[16];
  std::snprintf(head, sizeof head, " -1%10ld", node);
  at = frd.find(head, at);
  if (at == std::string::npos) return frd;
  char value[16];
  std::snprintf(value, sizeof value, "%12.5E", std::stod(frd.substr(at + 13, 12)) + by);
  return frd.substr(0, at + 13) + value + frd.substr(at + 25);
}

// The printed stresses of element `element` times `factor`.
std::string PrintedScaled(const std::string& dat, long element, double factor) {
  std::string out;
  bool inStresses = false;
  std::size_t start = 0;
  while (start < dat.size()) {
    const std::size_t end = dat.find('\n', start);
    std::string line = dat.substr(start, end - start);
    start = end == std::string::npos ? dat.size() : end + 1;
    if (line.rfind(" stresses (elem", 0) == 0) inStresses = true;
    long id = 0, point = 0;
    double v[6];
    if (inStresses &&
        std::sscanf(line.c_str(), "%ld %ld %lf %lf %lf %lf %lf %lf", &id, &point, &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5]) == 8 &&
        id == element) {
      char text[128];
      std::snprintf(text, sizeof text, "%10ld%4ld", id, point);
      line = text;
      for (double x : v) {
        std::snprintf(text, sizeof text, "%14.6E", factor * x);
        line += text;
      }
    }
    out += line + "\n";
  }
  return out;
}

// The cube's loads and the strip's, worked out by hand from the decks: a push of 1000 N along x;
// gravity 9.81 down; a spin of w^2 = 10000 about the x axis through (0, 0.3, 0), whose resultant
// is rho w^2 V times the centroid's offset from the axis; and on the strip (0.2 x 0.1 x 0.01 m,
// 7850 kg/m^3 without temperatures) 60 N down and its weight.
TEST(SolveChecks, TheLoadsOfCapturedSolvesAreThoseByHandAndTheirSupportsBalanceThem) {
  const double rho = AtHeated(kDensityCold, kDensityHot), volume = kSide * kSide * kSide;
  const double spin = rho * 1e4 * volume, weight = rho * kGravity * volume;
  const double stripWeight = kDensityCold * kGravity * 0.2 * 0.1 * 0.01;
  const struct {
    const char* fixture;
    double loads[3];
  } rows[] = {
      {"cube_loaded", {1000, spin * (kSide / 2 - 0.3), spin * kSide / 2 - weight}},
      // Its elements' sections in groups of their own change no load.
      {"cube_grouped", {1000, spin * (kSide / 2 - 0.3), spin * kSide / 2 - weight}},
      // Heating alone: no load, and supports held against rigid motion alone carry nothing.
      {"cube_free", {0, 0, 0}},
      {"shell_strip", {0, 0, -60 - stripWeight}},
      // The solver moves the tied base's nodes onto the face below by less than the file rounds
      // their positions to: the displacements still give the printed stresses.
      {"cubes_tied", {1000, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    TempDir dir;
    std::vector<AnlCaseTotals> totals;
    const kestrum::Status checked = Check(dir, Captured(row.fixture), &totals);
    ASSERT_TRUE(checked) << checked.problem().Describe();
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_TRUE(totals[0].balanceChecked);
    double largest = 1.0;
    for (double load : row.loads) largest = std::max(largest, std::abs(load));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(totals[0].loads[k], row.loads[k], 1e-6 * largest) << "component " << k;
      // The solver's forces at the nodes it makes for shells add up to their loads within 1.1e-4.
      EXPECT_NEAR(totals[0].reactions[k], -row.loads[k], 2e-4 * largest) << "component " << k;
    }
  }
}

// The number after `label` in `text`, or NaN.
double After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + label.size(), nullptr);
}

TEST(SolveChecks, AResultsFileThatIsNotTheSolversAnswerFailsNamingTheFilesAndTheFigure) {
  const Solve loaded = Captured("cube_loaded"), free = Captured("cube_free"), strip = Captured("shell_strip");
  const Solve grouped = Captured("cube_grouped"), tied = Captured("cubes_tied");
  auto with = [](Solve solve, std::string results, std::string printed = "") {
    solve.results = std::move(results);
    if (!printed.empty()) solve.printed = std::move(printed);
    return solve;
  };
  // The free cube grows by alpha dT along each side: its far corner by that times the diagonal.
  const double corner = AtHeated(kExpansionCold, kExpansionHot) * (kHeated - kCold) * kSide * std::sqrt(3.0);
  const std::string nodal = "the stresses of job.frd are not those the solver printed in job.dat: in result case 1 ";
  const std::string given = "do not give the stresses the solver printed in job.dat: in result case 1 at integration";
  const std::string stressRatio[2] = {"has a von Mises stress of ", "averaged as the solver makes them, give "};
  const std::string givenRatio[2] = {"they give a stress of ", "where the solver printed "};
  const struct {
    const char* what;
    Solve solve;
    std::vector<std::string> said;
    double ratio;  // of the stress figures of the reason; 0 when not weighed
    std::string figureLabel;
    double figure;  // after the label, within `share` of itself; ignored without a label
    double share = 0.01;
    // The work of the loads on the displacements sees the fault first (a heating's work is weighed
    // too): the reason is then that of the comparison with the printed stresses run alone.
    bool energyFirst = false;
  } rows[] = {
      {"every stress 1.15 times", with(loaded, ScaledBlock(loaded.results, "STRESS", 1.15)), {nodal}, 1.15, "", 0},
      {"one node's stresses 3 times",
       with(loaded, ScaledBlock(loaded.results, "STRESS", 3, 27)),
       {nodal + "node 27 has", "(1 of the 27 nodes differ)"},
       3,
       "",
       0},
      {"one element's printed stresses 1.15 times",
       with(loaded, loaded.results, PrintedScaled(loaded.printed, 1, 1.15)),
       {nodal},
       0,
       "",
       0},
      {"the heated cube's displacements doubled",
       with(free, ScaledBlock(free.results, "DISP", 2)),
       {"the displacements of job.frd (the largest ", given},
       0,
       "the displacements of job.frd (the largest ",
       2 * corner,
       0.01,
       true},
      {"one node's displacement moved by a micrometre",
       with(loaded, Moved(loaded.results, "DISP", 14, 1e-6)),
       {"the displacements of job.frd (the largest ", given},
       0,
       "",
       0},
      // Weighed with each group's own modulus.
      {"the grouped cube's displacements 15 % high",
       with(grouped, ScaledBlock(grouped.results, "DISP", 1.15)),
       {"the displacements of job.frd (the largest ", given},
       0,
       "",
       0,
       0.01,
       true},
      {"the loaded cube's nodal forces doubled",
       with(loaded, ScaledBlock(loaded.results, "FORC", 2)),
       {"Result case 1: the supports do not balance the loads."},
       0,
       "support reactions ",
       -2000},
      {"a force of 100 N at a support of the freely heated cube",
       with(free, Moved(free.results, "FORC", 1, 100)),
       {"Result case 1: the supports do not balance the loads."},
       0,
       "left over ",
       100},
      // The tied nodes' positions are taken as uncertain by the file's rounding, no more.
      {"the tied cubes' displacements 1 % high",
       with(tied, ScaledBlock(tied.results, "DISP", 1.01)),
       {"the displacements of job.frd (the largest ", given},
       1.01,
       "",
       0},
      // Moved a trillion times as far: with its stresses as they were, as a body its supports do not
      // hold moves (freely, without straining); with its stresses grown alike, as the linear answer
      // to loads a trillion times as large, which was reported as not held too.
      {"the loaded cube moved as a body its supports do not hold",
       with(loaded, ScaledBlock(loaded.results, "DISP", 1e12)),
       {"Result case 1: the model is not held against rigid motion."},
       0,
       "",
       0},
      {"the loaded cube under loads a trillion times as large",
       with(loaded, ScaledBlock(ScaledBlock(loaded.results, "DISP", 1e12), "STRESS", 1e12)),
       {"Result case 1: the loads strain the model far beyond what a linear analysis answers: its stresses reach "},
       0,
       "",
       0},
      {"the shells' stresses doubled", with(strip, ScaledBlock(strip.results, "STRESS", 2)), {nodal}, 2, "", 0},
      {"the shells' displacements doubled", with(strip, ScaledBlock(strip.results, "DISP", 2)), {given}, 2, "", 0},
      // The reactions doubled less the weight's share at the clamp, which the check takes off once.
      {"the shells' nodal forces doubled",
       with(strip, ScaledBlock(strip.results, "FORC", 2)),
       {"Result case 1: the supports do not balance the loads."},
       0,
       "left over ",
       75.4,
       0.05},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const fea_detail::SolveVerdict verdict = Verdict(dir, row.solve);
    ASSERT_FALSE(verdict);
    std::string reason = verdict.status.problem().message;
    if (row.energyFirst) {
      EXPECT_EQ(verdict.failure, AnlJobError::Energy) << reason;
      const auto model = fea_detail::ReadSolveModel(dir / "job");
      ASSERT_TRUE(model) << model.problem().Describe();
      fea_detail::SolveFindings findings;
      const kestrum::Status alone = fea_detail::CheckStresses(*model, findings);
      ASSERT_FALSE(alone);
      reason = alone.problem().message;
    }
    for (const std::string& words : row.said)
      EXPECT_NE(reason.find(words), std::string::npos) << words << "\n" << reason;
    if (row.ratio > 0) {
      const bool fromDisplacements = reason.find(given) != std::string::npos;
      const double made = After(reason, fromDisplacements ? givenRatio[0] : stressRatio[0]);
      const double printed = After(reason, fromDisplacements ? givenRatio[1] : stressRatio[1]);
      EXPECT_NEAR(made / printed, row.ratio, 1e-3 * row.ratio) << reason;
    }
    if (!row.figureLabel.empty()) {
      EXPECT_NEAR(After(reason, row.figureLabel), row.figure, row.share * std::abs(row.figure)) << reason;
    }
  }
}

// The results file with the `mode`-th block `block` (counting from 1) changed by `change`, which
// is given the block's value lines.
std::string InMode(const std::string& frd, const std::string& block, int mode,
                   void (*change)(std::vector<std::string>&)) {
  std::size_t at = 0;
  for (int k = 0; k < mode && at != std::string::npos; ++k) at = frd.find(" -4  " + block + " ", at + 1);
  if (at == std::string::npos) return frd;
  const std::size_t first = frd.find("\n -1", at) + 1, end = frd.find("\n -3", first) + 1;
  std::vector<std::string> lines;
  for (std::size_t start = first; start < end;) {
    const std::size_t stop = frd.find('\n', start);
    lines.push_back(frd.substr(start, stop - start));
    start = stop + 1;
  }
  change(lines);
  std::string values;
  for (const std::string& line : lines) values += line + "\n";
  return frd.substr(0, first) + values + frd.substr(end);
}

void Reversed(std::vector<std::string>& lines) { std::reverse(lines.begin(), lines.end()); }

void TimesOnePointOneFive(std::vector<std::string>& lines) {
  // Each line as a block of its own: its values scaled, the head and the line's end taken off.
  const std::string head = " -4  X \n";
  for (std::string& line : lines) {
    line = kestrum::test::ScaledBlock(head + line, "X", 1.15).substr(head.size());
    line.pop_back();
  }
}

// The cube's first three modes, its nodes numbered 1000 apart and its elements 100 apart (no table
// by id holds them): as solved they pass, with a mode's nodes listed in another order than the
// other modes' too; a mode's displacements 15 % high fail naming that mode, whatever the order of
// its nodes or of the mode before.
TEST(SolveChecks, ModesOfSparseIdsListedInAnyOrderAreCheckedModeByMode) {
  const Solve modes = Captured("cube_modes");
  const std::string given = "do not give the stresses the solver printed in job.dat: in mode ";
  const struct {
    const char* what;
    std::string results;
    std::string said;  // empty: passes
  } rows[] = {
      {"as solved", modes.results, ""},
      {"mode 2's nodes reversed", InMode(modes.results, "DISP", 2, Reversed), ""},
      {"mode 2's displacements 15 % high", InMode(modes.results, "DISP", 2, TimesOnePointOneFive), given + "2 "},
      {"mode 2's nodes reversed and its displacements 15 % high",
       InMode(InMode(modes.results, "DISP", 2, Reversed), "DISP", 2, TimesOnePointOneFive), given + "2 "},
      {"mode 2's nodes reversed and mode 3's displacements 15 % high",
       InMode(InMode(modes.results, "DISP", 2, Reversed), "DISP", 3, TimesOnePointOneFive), given + "3 "},
      {"mode 3's stresses 15 % high", InMode(modes.results, "STRESS", 3, TimesOnePointOneFive),
       "the stresses of job.frd are not those the solver printed in job.dat: in mode 3 "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    Solve solve = modes;
    solve.results = row.results;
    ASSERT_EQ(row.results == modes.results, std::string(row.what) == "as solved");
    const kestrum::Status checked = Check(dir, solve, nullptr);
    if (row.said.empty()) {
      EXPECT_TRUE(checked) << checked.problem().Describe();
    } else {
      ASSERT_FALSE(checked);
      EXPECT_NE(checked.problem().message.find(row.said), std::string::npos) << checked.problem().message;
    }
  }
}

// Rows of ids by hand: the first row of an id given twice, none for an id not given, and ids far
// beyond the list's length or below zero found without a table as long as the id.
TEST(SolveChecks, IdRowsGiveTheFirstRowOfEachIdDenseOrNot) {
  constexpr std::size_t kNone = fea_detail::IdRows::kNone;
  const struct {
    const char* what;
    std::vector<long> ids;
    std::vector<std::pair<long, std::size_t>> found;
  } rows[] = {
      {"numbered from 1", {1, 2, 3}, {{1, 0}, {3, 2}, {0, kNone}, {4, kNone}}},
      {"given twice", {4, 9, 4}, {{4, 0}, {9, 1}, {5, kNone}}},
      {"far apart", {5, 1000000000000, 1000000000000}, {{5, 0}, {1000000000000, 1}, {999999999999, kNone}}},
      {"below zero", {-7, 3, -1}, {{-7, 0}, {3, 1}, {-1, 2}, {-2, kNone}}},
      {"none", {}, {{0, kNone}, {1, kNone}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const fea_detail::IdRows ids(row.ids);
    for (const auto& [id, found] : row.found) EXPECT_EQ(ids.Of(id), found) << "id " << id;
  }
}

// The stresses at the points taken from the blocks of the printed output are those read from its
// text, and where the text's reader refuses it (a block ended by the head of another kind of
// block, with no blank line between) they refuse it at the same line.
TEST(SolveChecks, PrintedBlocksGiveTheStressesTheTextGives) {
  using fea_detail::ElementTensor;
  const std::string modes = Captured("cube_modes").printed;
  // Mode 1's stresses followed at once by a block of element energies, the blank line after them
  // coming after that block.
  const std::size_t head = modes.find("\n\n", modes.find(" stresses (elem"));
  const std::size_t blank = modes.find("\n\n", head + 2) + 1;
  const std::string cut = modes.substr(0, blank) +
                          " internal energy (element, energy) for set P1 and time  1\n\n       100  1.0E+00\n" +
                          modes.substr(blank);
  const struct {
    const char* what;
    std::string text;
  } rows[] = {{"three modes", modes}, {"a strip of shells", Captured("shell_strip").printed}, {"cut", cut}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto read = fea_detail::ReadPointTensors(row.text, ElementTensor::Stress, "job.dat");
    const auto blocks = fea_detail::ReadPrintedBlocks(row.text, "job.dat");
    ASSERT_TRUE(blocks) << blocks.problem().Describe();
    const auto taken = fea_detail::PointTensorsOf(*blocks, ElementTensor::Stress, "job.dat");
    ASSERT_EQ(bool(read), bool(taken));
    if (!read) {
      EXPECT_EQ(taken.problem().Describe(), read.problem().Describe());
      continue;
    }
    ASSERT_EQ(taken->size(), read->size());
    for (std::size_t k = 0; k < read->size(); ++k) {
      EXPECT_EQ((*taken)[k].ids, (*read)[k].ids);
      EXPECT_EQ((*taken)[k].points, (*read)[k].points);
      EXPECT_EQ((*taken)[k].values, (*read)[k].values);
      EXPECT_EQ((*taken)[k].ownAxes, (*read)[k].ownAxes);
    }
  }
}

// The strip's printed stresses, as the solver printed them: each of its four shells at the nine
// points of the quadratic wedge it becomes, every line ending with the name of the shell's axes.
// Read point by point they keep those axes; the element means the results show leave them out,
// as means along axes of their own would not be global stresses.
TEST(SolveChecks, AShellsPrintedStressesAreReadPointByPointAlongItsOwnAxes) {
  const std::string printed = Captured("shell_strip").printed;
  const auto points = fea_detail::ReadPointTensors(printed, fea_detail::ElementTensor::Stress, "strip.dat");
  ASSERT_TRUE(points) << points.problem().Describe();
  ASSERT_EQ(points->size(), 1u);
  const fea_detail::PointTensors& step = points->front();
  EXPECT_EQ(step.ids, (std::vector<long>{1, 2, 3, 4}));
  for (std::size_t i = 0; i < step.ids.size(); ++i) {
    EXPECT_EQ(step.points[i], 9);
    EXPECT_EQ(step.values[i].size(), 9u * 6u);
    EXPECT_TRUE(step.ownAxes[i]);
  }
  const auto means = fea_detail::ReadElementTensors(printed, fea_detail::ElementTensor::Stress, "strip.dat");
  ASSERT_TRUE(means) << means.problem().Describe();
  ASSERT_EQ(means->size(), 1u);
  EXPECT_TRUE(means->front().ids.empty());
}

// The solver's rule on each element it computes with: the points' volumes add up to the element's
// (a corner tetrahedron of unit edges, 1/6; a wedge on it of height 2, 1), the shape functions to
// one at each point, and the gradients of a linear field to its gradient.
TEST(SolveChecks, TheSolversElementRulesWeighVolumesAndGradientsExactly) {
  using fea_detail::SolverElement;
  using fea_detail::Triple3;
  const std::vector<Triple3> tet10 = {{0, 0, 0},     {1, 0, 0},   {0, 1, 0},   {0, 0, 1},     {0.5, 0, 0},
                                      {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
  const std::vector<Triple3> wedge15 = {{0, 0, -1},    {1, 0, -1},   {0, 1, -1},     {0, 0, 1},    {1, 0, 1},
                                        {0, 1, 1},     {0.5, 0, -1}, {0.5, 0.5, -1}, {0, 0.5, -1}, {0.5, 0, 1},
                                        {0.5, 0.5, 1}, {0, 0.5, 1},  {0, 0, 0},      {1, 0, 0},    {0, 1, 0}};
  const struct {
    const char* what;
    SolverElement kind;
    std::vector<Triple3> nodes;
    double volume;
  } rows[] = {
      {"linear tetrahedron", SolverElement::Tet4, {tet10.begin(), tet10.begin() + 4}, 1.0 / 6},
      {"quadratic tetrahedron", SolverElement::Tet10, tet10, 1.0 / 6},
      {"linear wedge", SolverElement::Wedge6, {wedge15.begin(), wedge15.begin() + 6}, 1.0},
      {"quadratic wedge", SolverElement::Wedge15, wedge15, 1.0},
  };
  const Triple3 slope{2, -3, 5};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<fea_detail::ElementPoint> points;
    ASSERT_TRUE(fea_detail::ElementPoints(row.kind, row.nodes.data(), points));
    ASSERT_EQ(points.size(), static_cast<std::size_t>(fea_detail::PointCount(row.kind)));
    double volume = 0.0;
    for (const fea_detail::ElementPoint& point : points) {
      volume += point.volume;
      double shapes = 0.0;
      Triple3 gradient{};
      for (std::size_t k = 0; k < row.nodes.size(); ++k) {
        shapes += point.shape[k];
        for (int i = 0; i < 3; ++i) gradient[i] += fea_detail::Dot(slope, row.nodes[k]) * point.gradient[k][i];
      }
      EXPECT_NEAR(shapes, 1.0, 1e-12);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(gradient[i], slope[i], 1e-12);
    }
    // The solver's weights have 15 digits.
    EXPECT_NEAR(volume, row.volume, 1e-14);
  }
}

// The printed output with its block of values at the nodes headed `head` (" temperatures for
// set", " heat generation for set") left out, head, blank line and values.
std::string PrintedWithout(const std::string& dat, const std::string& head) {
  const std::size_t at = dat.find("\n" + head);
  if (at == std::string::npos) return dat;
  const std::size_t values = dat.find("\n\n", at + 1);
  const std::size_t end = dat.find("\n\n", values + 2);
  return dat.substr(0, at + 1) + (end == std::string::npos ? std::string() : dat.substr(end + 2));
}

// The heat the printed output says `nodes` take (*NODE PRINT RFL: a node and its value a line)
// times `factor`.
std::string PrintedFlowsScaled(const std::string& dat, const std::set<long>& nodes, double factor) {
  std::string out;
  bool flows = false;
  std::size_t start = 0;
  while (start < dat.size()) {
    const std::size_t end = dat.find('\n', start);
    std::string line = dat.substr(start, end - start);
    start = end == std::string::npos ? dat.size() : end + 1;
    if (line.rfind(" heat generation for set", 0) == 0) flows = true;
    long node = 0;
    double heat = 0.0;
    if (flows && std::sscanf(line.c_str(), "%ld %lf", &node, &heat) == 2 && nodes.count(node)) {
      char text[64];
      std::snprintf(text, sizeof text, "%10ld %13.6E", node, factor * heat);
      line = text;
    }
    out += line + "\n";
  }
  return out;
}

// Every value of the results file's block `block` passed through `change`, given the node's
// position and its values.
Solve Changed(Solve solve, const std::string& block, const kestrum::test::NodeChange& change) {
  solve.results = kestrum::test::ChangedBlock(solve.results, block, change);
  return solve;
}

Solve WithResults(Solve solve, std::string results) {
  solve.results = std::move(results);
  return solve;
}

// A mode's value lines (InMode), each node moved 1 mm along x.
void MovedOneMillimetreAlongX(std::vector<std::string>& lines) {
  for (std::string& line : lines) {
    char value[16];
    std::snprintf(value, sizeof value, "%12.5E", std::stod(line.substr(13, 12)) + 1e-3);
    line.replace(13, 12, value);
  }
}

// Every node moved by `by` (x, y, z), as a solver that moved the whole body would write it.
kestrum::test::NodeChange MovedBy(double x, double y, double z) {
  return [=](long, const std::array<double, 3>&, std::vector<double>& u) { u[0] += x, u[1] += y, u[2] += z; };
}

// The strip's far edge (x = 0.2 m, the nodes the solver makes for its shells' nodes too) moved by
// `by` along (cos 30, sin 30, 0), the axis it is held along in shell_strip_turned.
kestrum::test::NodeChange FarEdgeMovedAlongItsTurnedHold(double by) {
  return [=](long, const std::array<double, 3>& at, std::vector<double>& u) {
    if (at[0] < 0.19) return;
    u[0] += by * std::sqrt(3.0) / 2;
    u[1] += by / 2;
  };
}

// Every displacement turned by `angle` about the x axis through (0, cy, cz): the rigid turn's move
// (0, -(z - cz), y - cy) times the angle added.
kestrum::test::NodeChange TurnedAboutX(double angle, double cy, double cz) {
  return [=](long, const std::array<double, 3>& at, std::vector<double>& u) {
    u[1] -= angle * (at[2] - cz);
    u[2] += angle * (at[1] - cy);
  };
}

// Every temperature but the held one (`held`, to the file's digits) passed through `change`.
kestrum::test::NodeChange FreeTemperatures(double held, double (*change)(double)) {
  return [=](long, const std::array<double, 3>&, std::vector<double>& t) {
    if (std::abs(t[0] - held) > 1e-3) t[0] = change(t[0]);
  };
}
double OnePercentHigh(double t) { return 1.01 * t; }
double AtThreeHundred(double) { return 300.0; }

// The heat through the heated cube: from its base at 373.15 K through 0.1 m of conductivity 50
// W/(m K) and a film of 25 W/(m2 K) to air at 293.15 K, over its 0.01 m2.
constexpr double kCubeHeat = (373.15 - 293.15) / (kSide / (50 * kSide * kSide) + 1 / (25 * kSide * kSide));
// The heat drawn from the far edge of the strip of shells, and the temperature it falls to there:
// 10 W through 0.1 m x 10 mm of conductivity 50 W/(m K) over 0.2 m.
constexpr double kStripHeat = 10.0, kStripFarTemperature = 373.15 - kStripHeat * 0.2 / (50 * 0.1 * 0.01);

struct FailingRow {
  const char* what;
  Solve solve;
  std::vector<std::string> said;  // in the reason; none: the solve passes
  AnlJobError failure = AnlJobError::None;
  std::string figureLabel = "";  // a figure of the reason after this label, within 1 % of `figure`
  double figure = 0.0;
};

void CheckEachRow(const std::vector<FailingRow>& rows) {
  for (const FailingRow& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const fea_detail::SolveVerdict verdict = Verdict(dir, row.solve);
    if (row.said.empty()) {
      EXPECT_TRUE(verdict) << verdict.status.problem().Describe();
      continue;
    }
    ASSERT_FALSE(verdict);
    const std::string reason = verdict.status.problem().Describe();
    for (const std::string& words : row.said)
      EXPECT_NE(reason.find(words), std::string::npos) << words << "\n" << reason;
    EXPECT_EQ(verdict.failure, row.failure) << reason;
    if (!row.figureLabel.empty()) {
      EXPECT_NEAR(std::abs(After(reason, row.figureLabel)), row.figure, 0.01 * row.figure) << reason;
    }
  }
}

// A solve whose files are not all there, or not whole, is not checked on what is left: it fails,
// naming the file. Before, a missing printed output left the results to the deck alone (the
// loaded cube's stresses doubled, the heated cube's temperatures all 300 K, both passed), a missing
// deck passed everything, and a heat solve's printed temperatures or heat flows left out were
// passed over.
TEST(SolveChecks, AMissingInputFailsTheCheckNamingTheFile) {
  const Solve loaded = Captured("cube_loaded"), heat = Captured("cube_heat");
  Solve doubledUnprinted = loaded;
  doubledUnprinted.results = ScaledBlock(loaded.results, "STRESS", 2);
  doubledUnprinted.printedThere = false;
  Solve noDeck = loaded;
  noDeck.deckThere = false;
  Solve coldUnprinted = Changed(heat, "NDTEMP", FreeTemperatures(373.15, AtThreeHundred));
  coldUnprinted.printedThere = false;
  Solve noTemperatures = heat, noFlows = heat, unreadable = loaded;
  noTemperatures.printed = PrintedWithout(heat.printed, " temperatures for set");
  noFlows.printed = PrintedWithout(heat.printed, " heat generation for set");
  unreadable.deck.insert(unreadable.deck.find("*ELEMENT"), "*NSET, NSET=SOME, GENERATE\n1,9,1\n");
  CheckEachRow({
      {"the loaded cube as solved", loaded, {}},
      {"the heated cube as solved", heat, {}},
      {"the loaded cube's stresses doubled and its printed output gone",
       doubledUnprinted,
       {"job.dat: the solver's printed output is missing, though the deck asks for it"},
       AnlJobError::Incomplete},
      {"the loaded cube's deck gone",
       noDeck,
       {"job.inp: the deck the solver was given is missing"},
       AnlJobError::Incomplete},
      {"the heated cube's free temperatures all 300 K and its printed output gone",
       coldUnprinted,
       {"job.dat: the solver's printed output is missing"},
       AnlJobError::Incomplete},
      {"the heated cube's printed temperatures left out",
       noTemperatures,
       {"the printed output holds no temperatures at the nodes for result case 1, which the deck asks for"},
       AnlJobError::Incomplete},
      {"the heated cube's printed heat flows left out",
       noFlows,
       {"the printed output holds no heat flows at the nodes for result case 1, which the deck asks for"},
       AnlJobError::Incomplete},
      {"a deck the checks cannot read back",
       unreadable,
       {"job.inp:", "the deck cannot be read back from this line on"},
       AnlJobError::Incomplete},
  });
}

// Stresses do not see a displacement field moved or turned as a rigid body: the held values do. A
// held move is nought in the results, an enforced one its value, also in a mode and at a shell's
// node (the mean of the nodes the solver makes for it). Before, every one of these passed but the
// pulled cube's displacements 15 % high, which the printed stresses see too.
TEST(SolveChecks, HeldAndEnforcedMovesHoldInTheResults) {
  const Solve loaded = Captured("cube_loaded"), strip = Captured("shell_strip"), modes = Captured("cube_modes");
  const Solve pulled = Captured("cube_pulled"), turned = Captured("shell_strip_turned");
  const std::string moved = "the displacements of job.frd do not hold where the deck holds them: in ";
  Solve secondModeMoved = modes;
  secondModeMoved.results = InMode(modes.results, "DISP", 2, MovedOneMillimetreAlongX);
  CheckEachRow({
      {"the cube pulled by its top as solved", pulled, {}},
      // The push acts along x through the top corner at (0.1, 0.1, 0.1): the base's far edges
      // turn 0.1 m times 1e-3 rad.
      {"the loaded cube moved 1 mm along z",
       Changed(loaded, "DISP", MovedBy(0, 0, 1e-3)),
       {moved + "result case 1 node ", " along z where the deck holds it at 0 m"},
       AnlJobError::HeldMoved,
       " moves ",
       1e-3},
      {"the loaded cube moved 10 m along z",
       Changed(loaded, "DISP", MovedBy(0, 0, 10)),
       {moved + "result case 1 node "},
       AnlJobError::HeldMoved,
       " moves ",
       10},
      {"the loaded cube turned 1e-3 rad about its push",
       Changed(loaded, "DISP", TurnedAboutX(1e-3, 0.1, 0.1)),
       {moved + "result case 1 node "},
       AnlJobError::HeldMoved,
       " moves ",
       1e-4},
      {"the strip of shells moved 1 mm along z",
       Changed(strip, "DISP", MovedBy(0, 0, 1e-3)),
       {moved + "result case 1 node "},
       AnlJobError::HeldMoved,
       " moves ",
       1e-3},
      // A shell's node held along turned axes may stray by 1e-3 of the largest move (8.65e-5 m
      // here): 1 micrometre, 1.2 % of it, does not pass.
      {"the strip held along turned axes at its far edge as solved", turned, {}},
      {"the strip's far edge moved 1 micrometre along its turned hold",
       Changed(turned, "DISP", FarEdgeMovedAlongItsTurnedHold(1e-6)),
       {moved + "result case 1 node ", " along (0.866025, 0.5, 0) where the deck holds it at 0 m"},
       AnlJobError::HeldMoved,
       " moves ",
       1e-6},
      {"the second mode moved 1 mm along x",
       secondModeMoved,
       {moved + "mode 2 node ", " along x"},
       AnlJobError::HeldMoved,
       " moves ",
       1e-3},
      {"the pulled cube moved 0.01 mm along z",
       Changed(pulled, "DISP", MovedBy(0, 0, 1e-5)),
       {moved + "result case 1 node ", " along z where the deck holds it at "},
       AnlJobError::HeldMoved,
       " moves ",
       1e-5},
      // This one the stresses see too; the held moves name it first.
      {"the pulled cube's displacements 15 % high",
       WithResults(pulled, ScaledBlock(pulled.results, "DISP", 1.15)),
       {moved + "result case 1 node ", " along z where the deck holds it at 0.0001 m"},
       AnlJobError::HeldMoved,
       " moves ",
       1.15e-4},
  });
}

// A balance is weighed against what the model carries, not against the forces its supports pull
// with against one another: the loaded cube's clamp holds its heating with forces far above its
// loads. Before, its reactions 0.3 % and 0.7 % high passed (0.01 % of the support forces' sum was
// accepted), and so did the heated cube's held heat 2.02 % high (1 % of the heat in and the heat
// out together), and a strip of shells' any heat at all. The figures the reasons give are the
// ones applied: the load the model carries by hand, the push, the weight and the spin's fling
// (rho w^2 times the distance from the axis, summed over a fine grid of the cube).
TEST(SolveChecks, BalancesAreWeighedAgainstWhatTheModelCarries) {
  const Solve loaded = Captured("cube_loaded"), heat = Captured("cube_heat"), strip = Captured("shell_heat");
  const double rho = AtHeated(kDensityCold, kDensityHot);
  double fling = 0.0;
  constexpr int kCells = 200;
  for (int i = 0; i < kCells; ++i)
    for (int j = 0; j < kCells; ++j) {
      const double y = (i + 0.5) * kSide / kCells, z = (j + 0.5) * kSide / kCells;
      fling += std::hypot(y - 0.3, z) * kSide * (kSide / kCells) * (kSide / kCells);
    }
  const double carried = 1000 + rho * kGravity * kSide * kSide * kSide + rho * 1e4 * fling;
  Solve flows = heat, stripFlows = strip;
  flows.printed = PrintedFlowsScaled(heat.printed, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1.0202);
  stripFlows.printed = PrintedFlowsScaled(strip.printed, {1, 6, 11}, 1.0202);
  const std::string unbalanced = "Result case 1: the supports do not balance the loads.";
  const std::string heatUnbalanced = "the heat of job.frd does not balance: in result case 1 the held nodes take ";
  CheckEachRow({
      {"the loaded cube's reactions 0.3 % high",
       WithResults(loaded, ScaledBlock(loaded.results, "FORC", 1.003)),
       {unbalanced},
       AnlJobError::Unbalanced,
       "% of the ",
       carried},
      {"the loaded cube's reactions 0.7 % high",
       WithResults(loaded, ScaledBlock(loaded.results, "FORC", 1.007)),
       {unbalanced},
       AnlJobError::Unbalanced,
       "% of the ",
       carried},
      {"the heated cube's held heat 2.02 % high",
       flows,
       {heatUnbalanced, " W the model carries"},
       AnlJobError::Unbalanced,
       "% of the ",
       1.0202 * kCubeHeat},
      {"the strip of shells as solved", strip, {}},
      {"the strip's held heat 2.02 % high",
       stripFlows,
       {heatUnbalanced},
       AnlJobError::Unbalanced,
       "% of the ",
       1.0202 * kStripHeat},
  });
}

// A strip of shells carrying heat: its temperatures in the results file are at the nodes the solver
// makes for each shell node, and each printed one is their mean through the thickness (of the
// two faces', or with the middle's by Simpson's rule where the film on one face bends the
// temperature through it). Before, shells' printed temperatures and heat were not checked: the
// free temperatures 1 % high passed, the hottest 376.6 K where the held edge is at 373.15 K.
TEST(SolveChecks, AShellsTemperaturesAreThosePrintedAndItsHeldOnesHold) {
  const Solve strip = Captured("shell_heat"), film = Captured("shell_film");
  const std::string printed =
      "the temperatures of job.frd are not those the solver printed in job.dat: in result case 1 node ";
  Solve hotHeld = film;
  hotHeld.results = kestrum::test::ChangedBlock(film.results, "NDTEMP",
                                                [](long node, const std::array<double, 3>&, std::vector<double>& t) {
                                                  if (node == 16) t[0] = 380;
                                                });
  Solve hotMiddle = film;
  hotMiddle.results = kestrum::test::ChangedBlock(film.results, "NDTEMP",
                                                  [](long, const std::array<double, 3>& at, std::vector<double>& t) {
                                                    if (at[2] == 0.0 && std::abs(t[0] - 373.15) > 1e-3) t[0] *= 1.01;
                                                  });
  CheckEachRow({
      {"the strip as solved", strip, {}},
      {"the strip under a film as solved", film, {}},
      {"the strip's free temperatures 1 % high",
       Changed(strip, "NDTEMP", FreeTemperatures(373.15, OnePercentHigh)),
       {printed, "(the mean through the shell of the nodes made for it) has "},
       AnlJobError::Disagree},
      {"the middle of the filmed strip 1 % hot", hotMiddle, {printed}, AnlJobError::Disagree},
      {"a node made for a held shell node at 380 K",
       hotHeld,
       {"the temperatures of job.frd are not those the deck prescribes: in result case 1 node 16 (made for node 1) "
        "has 380 where the deck holds it at 373.15"},
       AnlJobError::HeldMoved},
  });
  // The strip's far edge sits where the heat drawn from it takes it.
  TempDir dir;
  ASSERT_TRUE(Verdict(dir, strip));
  const auto file = FrdReader::ReadResultFile((dir / "job.frd").string());
  ASSERT_TRUE(file) << file.problem().Describe();
  const FrdReader::NodalBlock& temperatures = file->sets.at(0).blocks.at("NDTEMP");
  double coldest = 1e9;
  for (double t : temperatures.values) coldest = std::min(coldest, t);
  EXPECT_NEAR(coldest, kStripFarTemperature, 1e-3);
}

// What a check cannot weigh for a reason the design allows is said, with the reason, for the job's
// record; a check that weighs everything says nothing.
TEST(SolveChecks, TheChecksThatCannotRunAreRecordedWithTheirReasons) {
  const struct {
    const char* fixture;
    std::vector<AnlSkippedCheck> skipped;
  } rows[] = {
      {"cube_heat", {}},
      {"shell_heat", {}},
      // The work of body loads, a heating and a moved support is weighed now.
      {"cube_loaded", {}},
      {"cube_pulled", {}},
      {"shell_film",
       {{"the heat balance of result case 1",
         "a heat load lies on a face of an element other than a tetrahedron, on a node the printed output does not "
         "give, or in elements the checks cannot make again"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    TempDir dir;
    const fea_detail::SolveVerdict verdict = Verdict(dir, Captured(row.fixture));
    ASSERT_TRUE(verdict) << verdict.status.problem().Describe();
    EXPECT_EQ(verdict.findings.skipped, row.skipped);
  }
}

// The files of `name`'s deck as solved, with the results and printed output of a solve of the same
// deck with one value changed (`changed`, fixtures/solved/README.md): what a solver that took the
// deck otherwise would leave beside the engine's deck.
Solve SolvedOtherwise(const std::string& name, const std::string& changed) {
  Solve solve = Captured(name);
  const Solve other = Captured(changed);
  solve.results = other.results;
  solve.printed = other.printed;
  return solve;
}

// Every node of the results file's mesh moved by (x, y, z).
Solve MeshMovedBy(Solve solve, double x, double y, double z) {
  solve.results = kestrum::test::ChangedBlock(
      solve.results, "2C",
      [=](long, const std::array<double, 3>&, std::vector<double>& at) { at[0] += x, at[1] += y, at[2] += z; });
  return solve;
}

// A mesh the solver computed on is the deck's: every node of the results file moved by a constant
// gives the same stresses, heat and modes, and shows them where the part is not (a plate spanning 0
// to 200 mm showed its peak at x = 10100 mm). Each fixture moved 1 mm along x fails naming a node
// and the distance; the loaded cube moved along its net reaction (which leaves the reactions'
// moment as it was), 1 mm and 10 m, too. Before, every one of these passed.
TEST(SolveChecks, AMeshMovedOffThePartFailsNamingTheNodeAndTheDistance) {
  // The loaded cube's loads, and so its reactions' direction, by hand (as in the test of its loads).
  const double rho = AtHeated(kDensityCold, kDensityHot), volume = kSide * kSide * kSide;
  const double spin = rho * 1e4 * volume, weight = rho * kGravity * volume;
  const double loads[3] = {1000, spin * (kSide / 2 - 0.3), spin * kSide / 2 - weight};
  const double length = std::hypot(loads[0], loads[1], loads[2]);
  const std::string off = "the nodes of job.frd are not where the deck job.inp puts them: ";
  std::vector<FailingRow> rows;
  // The heat solve of shells writes the held shells' own nodes too; the static one only the nodes
  // the solver made for them.
  const struct {
    const char* fixture;
    const char* node;
  } moved[] = {{"cube_heat", "node "},
               {"shell_heat", "node "},
               {"cube_modes", "node "},
               {"column_buckle", "node "},
               {"shell_strip", "the nodes the solver made for shell node "}};
  for (const auto& [fixture, node] : moved) {
    const Solve solve = Captured(fixture);
    rows.push_back({fixture, solve, {}});
    rows.push_back(
        {fixture, MeshMovedBy(solve, 1e-3, 0, 0), {off + node, " of the "}, AnlJobError::Disagree, ") m, ", 1e-3});
  }
  for (const double by : {1e-3, 10.0})
    rows.push_back({"the loaded cube along its reaction",
                    MeshMovedBy(Captured("cube_loaded"), -by * loads[0] / length, -by * loads[1] / length,
                                -by * loads[2] / length),
                    {off + "node "},
                    AnlJobError::Disagree,
                    ") m, ",
                    by});
  CheckEachRow(rows);
}

// The total reaction of each named restraint, as the summary of the reactions makes it from the
// solver's nodal forces (ReactionsOf), and the sum of the loads the checks weighed.
std::vector<fea_detail::Triple3> RestraintTotals(const Solve& solve) {
  TempDir dir;
  Verdict(dir, solve);
  const fea_detail::SolverDeck deck = fea_detail::ReadDeck(solve.deck);
  const auto file = FrdReader::ReadResultFile((dir / "job.frd").string());
  if (!file) {
    ADD_FAILURE() << file.problem().Describe();
    return {};
  }
  const auto requests = fea_detail::ReactionRequests(deck, file->mesh);
  if (!requests || requests->empty()) {
    ADD_FAILURE() << "the deck asks for no reactions";
    return {};
  }
  const auto forces = FrdReader::NodalVectorsOf(*file).front().forces;
  const auto reactions = fea_detail::ReactionsOf(requests->front(), forces.ids, forces.values);
  if (!reactions) {
    ADD_FAILURE() << reactions.problem().Describe();
    return {};
  }
  return reactions->totals;
}

// A self-balanced solve's reactions sum to nothing whatever their size: a bar stretched by moving
// its end (E A d / L = 8400 N at each end, by hand) and a bar clamped at both ends and heated.
// Every reaction 1 % high or doubled passed before (the sum is still nought, and the energy was
// not weighed with moved supports or heating); so did 500 N moved from a node of one restraint to
// a node of the other along the line joining them (no net force, no moment), and every free
// node's force ten times its load. Now the work of the moved end is weighed against the strain
// energy, each node's force against the one the printed stresses give on its elements, and each
// free node's force against its load; the reason names the restraint whose total is off.
TEST(SolveChecks, ReactionsThatBalanceOneAnotherAreWeighedNodeByNode) {
  const Solve pulled = Captured("bar_pulled"), heated = Captured("bar_clamped_heated");
  const Solve supports = Captured("bar_two_supports"), tied = Captured("cubes_tied"), strip = Captured("shell_strip");
  // By hand: E A d / L, and half its work on the end's move.
  constexpr double kPull = 2.1e11 * 0.02 * 0.02 * 1e-5 / 0.1, kPullWork = 0.5 * kPull * 1e-5;
  const std::vector<fea_detail::Triple3> totals = RestraintTotals(pulled);
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_NEAR(totals[0][0], -kPull, 1e-4 * kPull);
  EXPECT_NEAR(totals[1][0], kPull, 1e-4 * kPull);
  // 500 N from the Fixed node at the origin to the Pin node at (0.1, 0, 0) m, along x.
  const fea_detail::SolverDeck twoDeck = fea_detail::ReadDeck(supports.deck);
  long origin = 0, far = 0;
  for (const auto& [id, x] : twoDeck.nodes) {
    if (x == fea_detail::Triple3{0, 0, 0}) origin = id;
    if (x == fea_detail::Triple3{0.1, 0, 0}) far = id;
  }
  ASSERT_TRUE(origin && far);
  const Solve moved = WithResults(supports, Moved(Moved(supports.results, "FORC", origin, 500), "FORC", far, -500));
  // The free nodes: off the clamp of the tied cubes (z > 9.5 m) and the strip (x > 0).
  auto freeTimesTen = [](double least, int axis) {
    return [=](long, const std::array<double, 3>& at, std::vector<double>& f) {
      if (at[axis] > least)
        for (double& v : f) v *= 10;
    };
  };
  const std::string nodal = "the nodal forces of job.frd are not those the stresses printed in job.dat give: ";
  const std::string free = "Result case 1: the solver's force at a free node is not its load. Node ";
  CheckEachRow({
      {"the pulled bar as solved", pulled, {}},
      {"the heated bar as solved", heated, {}},
      {"the bar on two supports as solved", supports, {}},
      {"the pulled bar's reactions 1 % high",
       WithResults(pulled, ScaledBlock(pulled.results, "FORC", 1.01)),
       {"Result case 1: the work of the loads on the computed displacements (1/2 F.u = "},
       AnlJobError::Energy,
       "1/2 F.u = ",
       1.01 * kPullWork},
      {"the pulled bar's reactions doubled",
       WithResults(pulled, ScaledBlock(pulled.results, "FORC", 2)),
       {"is not the strain energy the solver reports"},
       AnlJobError::Energy,
       "1/2 F.u = ",
       2 * kPullWork},
      {"the heated bar's reactions 1 % high",
       WithResults(heated, ScaledBlock(heated.results, "FORC", 1.01)),
       {nodal + "in result case 1 node ", "; the total of restraint "},
       AnlJobError::Disagree},
      {"the heated bar's reactions doubled",
       WithResults(heated, ScaledBlock(heated.results, "FORC", 2)),
       {nodal, "; the total of restraint "},
       AnlJobError::Disagree},
      {"500 N moved from the fixed end to the pin",
       moved,
       {nodal + "in result case 1 node ", "; the total of restraint "},
       AnlJobError::Disagree},
      {"the tied cubes' free nodes ten times their loads",
       WithResults(tied, kestrum::test::ChangedBlock(tied.results, "FORC", freeTimesTen(9.5, 2))),
       {free, " (x, y, z) where its load is 1000, 0, 0 N"},
       AnlJobError::Unbalanced,
       "has a force of ",
       10000},
      {"the strip's free nodes ten times their loads",
       WithResults(strip, kestrum::test::ChangedBlock(strip.results, "FORC", freeTimesTen(1e-9, 0))),
       {free + "10 has", " where its load is 0, 0, -40 N"},
       AnlJobError::Unbalanced},
  });
  // The restraint the moved 500 N is off by: the results file's total against the printed
  // stresses' along x.
  TempDir dir;
  const fea_detail::SolveVerdict verdict = Verdict(dir, moved);
  ASSERT_FALSE(verdict);
  const std::string reason = verdict.status.problem().message;
  const double file = After(reason, " reads ("), made = After(reason, "where the printed stresses give (");
  EXPECT_NEAR(std::abs(file - made), 500, 0.5) << reason;
  const double heatedShare = After(
      Verdict(dir, WithResults(heated, ScaledBlock(heated.results, "FORC", 2))).status.problem().message, " reads (");
  EXPECT_GT(std::abs(heatedShare), 2 * 0.9 * 50400) << "the heated bar's end pushes about E alpha dT A = 50400 N";
}

// The printed output's factor table and the frequency table with every frequency (in radians and
// cycles) times `factor` and each eigenvalue times its square.
std::string PrintedModeValuesScaled(const std::string& dat, double factor) {
  std::string out;
  bool table = false;
  std::size_t start = 0;
  while (start < dat.size()) {
    const std::size_t end = dat.find('\n', start);
    std::string line = dat.substr(start, end - start);
    start = end == std::string::npos ? dat.size() : end + 1;
    if (line.find("E I G E N V A L U E   O U T P U T") != std::string::npos ||
        line.find("B U C K L I N G   F A C T O R   O U T P U T") != std::string::npos)
      table = true;
    if (line.find("P A R T I C I P A T I O N") != std::string::npos || line.find("N U M B E R") != std::string::npos)
      table = false;
    long mode = 0;
    double v[4];
    char text[128];
    const int read = std::sscanf(line.c_str(), "%ld %lf %lf %lf %lf", &mode, &v[0], &v[1], &v[2], &v[3]);
    if (table && read == 5) {
      std::snprintf(text, sizeof text, "%7ld   %.7E   %.7E   %.7E   %.7E", mode, factor * factor * v[0], factor * v[1],
                    factor * v[2], v[3]);
      line = text;
    } else if (table && read == 2) {
      std::snprintf(text, sizeof text, "%7ld   %.7E", mode, factor * v[0]);
      line = text;
    }
    out += line + "\n";
  }
  return out;
}

// The printed output without its last `lines` lines.
std::string WithoutLastLines(const std::string& dat, int lines) {
  std::size_t end = dat.size();
  for (int k = 0; k <= lines && end > 0; ++k) end = dat.rfind('\n', end - 1);
  return end == std::string::npos ? std::string() : dat.substr(0, end + 1);
}

// Buckling is checked as every other solve: its state under the loads as a static one (the
// supports against the loads), its blocks against the printed ones, its table whole, and each
// factor against its mode's energies with the shape scaled as the solver scales it. A column of
// solids (its first factor Euler's, pi^2 E I / (4 L^2) over 1000 N, by hand) with its stresses
// printed and with its shapes alone, and a strip of shells. Before, every changed one passed: the
// stress checks and the printed blocks' check passed over a buckling step.
TEST(SolveChecks, BucklingIsCheckedFromItsStateUnderTheLoadsToEachMode) {
  const Solve column = Captured("column_buckle"), plain = Captured("column_buckle_plain");
  const Solve strip = Captured("strip_buckle");
  const double inertia = 0.01 * 0.01 * 0.01 * 0.01 / 12;
  const double euler = std::numbers::pi * std::numbers::pi * 2.1e11 * inertia / (4 * 0.06 * 0.06) / 1000;
  const auto factors = fea_detail::ReadBucklingFactors(column.printed, "job.dat");
  ASSERT_TRUE(factors && factors->size() == 2);
  EXPECT_NEAR(factors->front(), euler, 0.01 * euler);
  auto modesTimes = [](const Solve& solve, const char* block, double factor, long node = 0) {
    return WithResults(solve, kestrum::test::ChangedBlock(
                                  solve.results, block,
                                  [=](long id, const std::array<double, 3>&, std::vector<double>& v) {
                                    if (node == 0 || id == node)
                                      for (double& x : v) x *= factor;
                                  },
                                  2));
  };
  Solve cut = column, cutPlain = plain, valuesHigh = plain;
  cut.printed = WithoutLastLines(column.printed, 2);
  cutPlain.printed = WithoutLastLines(plain.printed, 2);
  valuesHigh.results = kestrum::test::ScaledSetValues(plain.results, 1.01);
  valuesHigh.printed = PrintedModeValuesScaled(plain.printed, 1.01);
  const std::string given = "do not give the stresses the solver printed in job.dat: in mode 1 at integration point";
  const std::string stresses = "the stresses of job.frd are not those the solver printed in job.dat: in mode 1 ";
  const std::string unscaled = "the shape of mode 1 in job.frd is not scaled as the solver scales a buckled shape";
  const std::string unbalanced = "The buckling step's state under its loads: the supports do not balance the loads.";
  CheckEachRow({
      {"the column as solved", column, {}},
      {"the column's shapes alone as solved", plain, {}},
      {"the strip as solved", strip, {}},
      {"the shapes 1 % high", modesTimes(column, "DISP", 1.01), {given}, AnlJobError::Disagree},
      {"one node's shape doubled", modesTimes(column, "DISP", 2, 84), {given}, AnlJobError::Disagree},
      {"the stresses 1 % high", modesTimes(column, "STRESS", 1.01), {stresses}, AnlJobError::Disagree},
      {"the stresses doubled", modesTimes(column, "STRESS", 2), {stresses}, AnlJobError::Disagree},
      {"the printed output without its last 2 lines",
       cut,
       {"the printed output is not whole"},
       AnlJobError::Incomplete},
      {"the strip's shapes 1 % high", modesTimes(strip, "DISP", 1.01), {given}, AnlJobError::Disagree},
      {"the strip given twice the load",
       SolvedOtherwise("strip_buckle", "strip_buckle_load2"),
       {unbalanced},
       AnlJobError::Unbalanced,
       "support reactions ",
       120},
      {"the shapes alone 1 % high",
       modesTimes(plain, "DISP", 1.01),
       {unscaled},
       AnlJobError::Energy,
       "materials is ",
       0.5 * 1.01 * 1.01},
      {"one node's shape alone doubled", modesTimes(plain, "DISP", 2, 84), {" in job.frd "}, AnlJobError::Energy},
      {"the shapes' printed table without its last 2 lines",
       cutPlain,
       {"the printed output holds no table of buckling factors"},
       AnlJobError::Incomplete},
      {"the column given twice the load",
       SolvedOtherwise("column_buckle_plain", "column_buckle_plain_load2"),
       {unbalanced},
       AnlJobError::Unbalanced,
       "support reactions ",
       2000},
      {"the column's modulus 1 % high",
       SolvedOtherwise("column_buckle_plain", "column_buckle_plain_stiff"),
       {unscaled},
       AnlJobError::Energy,
       "materials is ",
       0.5 / 1.01},
      {"every factor 1 % high in both files",
       valuesHigh,
       {"the buckling factor of mode 1 in job.frd is ", " where its shape's strain energy over the work"},
       AnlJobError::Energy,
       " gives ",
       factors->front()},
  });
}

// A vibration solve holds the modes its deck asks for, and each frequency is Rayleigh's quotient of
// its own shape with the deck's density and moduli. Before, the third of three modes left out of
// the results file passed, and so did the cube solved with its density 2 % high (its frequencies
// 1/sqrt(1.02) of the right ones in both files) and every frequency 1 % high in both files.
TEST(SolveChecks, EachModeOfAVibrationIsItsShapesQuotient) {
  const Solve modes = Captured("cube_modes");
  const auto frequencies = fea_detail::ReadFrequencies(modes.printed, "job.dat");
  ASSERT_TRUE(frequencies && frequencies->size() == 3);
  Solve twoModes = modes, high = modes;
  twoModes.results = fea_detail::KeepFirstResultSets(modes.results, 2).text;
  high.results = kestrum::test::ScaledSetValues(modes.results, 1.01);
  high.printed = PrintedModeValuesScaled(modes.printed, 1.01);
  const std::string quotient = "the frequency of mode 1 in job.frd is ";
  CheckEachRow({
      {"as solved", modes, {}},
      {"the third mode left out",
       twoModes,
       {"job.frd holds 2 mode(s) where the deck asks for 3: the results file is not whole"},
       AnlJobError::Incomplete},
      {"solved with its density 2 % high",
       SolvedOtherwise("cube_modes", "cube_modes_dense"),
       {quotient, " Hz where its shape's strain energy over its kinetic energy (Rayleigh's quotient) gives "},
       AnlJobError::Energy,
       quotient,
       frequencies->front() / std::sqrt(1.02)},
      {"every frequency 1 % high in both files",
       high,
       {quotient},
       AnlJobError::Energy,
       "quotient) gives ",
       frequencies->front()},
  });
}

// The heat generated in the body is weighed in the balance: a bar held at one end and generating
// 1e5 W/m3, insulated elsewhere, whose far end rises q L^2 / (2 k) = 74.63 K above the held one
// (by hand). The solver prints the heat a held node takes net of its own share of the generation:
// the held nodes take what the free nodes generate. Solved with its generation 1 % high or doubled
// and the deck put back, every file agrees with every other but the held heat is 1.01 or 2 times
// what the deck's generation brings; before, both passed (the balance passed over a body flux).
TEST(SolveChecks, HeatGeneratedInTheBodyIsWeighedInTheBalance) {
  const Solve bar = Captured("bar_generated");
  const double rise = 1e5 * 0.1 * 0.1 / (2 * 6.7);
  TempDir dir;
  ASSERT_TRUE(Verdict(dir, bar));
  const auto file = FrdReader::ReadResultFile((dir / "job.frd").string());
  ASSERT_TRUE(file) << file.problem().Describe();
  const std::vector<double>& t = file->sets.at(0).blocks.at("NDTEMP").values;
  EXPECT_NEAR(*std::max_element(t.begin(), t.end()) - 373.15, rise, 1e-3 * rise);
  // The held end's heat as the solver printed it (the nodes at x = 0, held at 373.15 K).
  const fea_detail::SolverDeck deck = fea_detail::ReadDeck(bar.deck);
  const auto flows = fea_detail::ReadNodeHeatFlows(bar.printed, "job.dat");
  ASSERT_TRUE(flows && flows->size() == 1);
  double held = 0.0;
  for (std::size_t i = 0; i < flows->front().ids.size(); ++i)
    if (deck.nodes.at(flows->front().ids[i])[0] == 0.0) held += flows->front().values[i];
  const std::string unbalanced = "the heat of job.frd does not balance: in result case 1 the held nodes take ";
  CheckEachRow({
      {"as solved", bar, {}},
      {"generating 1 % more",
       SolvedOtherwise("bar_generated", "bar_generated_q101"),
       {unbalanced, " W (printed in job.dat) where the loads bring "},
       AnlJobError::Unbalanced,
       "the held nodes take ",
       1.01 * std::abs(held)},
      {"generating twice as much",
       SolvedOtherwise("bar_generated", "bar_generated_q200"),
       {unbalanced},
       AnlJobError::Unbalanced,
       "the held nodes take ",
       2 * std::abs(held)},
      {"generating twice as much, what the deck brings",
       SolvedOtherwise("bar_generated", "bar_generated_q200"),
       {unbalanced},
       AnlJobError::Unbalanced,
       "where the loads bring ",
       std::abs(held)},
  });
}

}  // namespace
