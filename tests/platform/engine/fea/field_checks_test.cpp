// The blocks the solver works out from other fields (heat flux, strains, strain energies, error
// estimates) against those fields, on small solves captured from the solver program
// (fixtures/solved, whose README says how they were made) and on elements made by hand:
// - as the solver left them they pass, and their figures are those worked out by hand: a bar
//   stretched evenly, a bar carrying heat to a film or between held ends, a strip of shells
//   carrying heat between its edges;
// - with one block of the results file or the printed output changed the way a wrong solver would
//   change it, they fail, naming the file, the place and both figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fea/AnlJob.h"
#include "fea/FrdReader.h"
#include "results_file_text.h"
#include "solve/DeckReader.h"
#include "solve/FieldAgreement.h"
#include "solve/SolvedResults.h"
#include "test_env.h"

namespace {

using kestrum::test::ScaledBlock;
using kestrum::test::TempDir;

struct Solve {
  std::string deck, results, printed;
};

Solve Captured(const std::string& name) {
  const std::string base = "tests/platform/engine/fea/fixtures/solved/" + name;
  return {kestrum::test::readFile(kestrum::test::sourcePath(base + ".inp")),
          kestrum::test::readFile(kestrum::test::sourcePath(base + ".frd")),
          kestrum::test::readFile(kestrum::test::sourcePath(base + ".dat"))};
}

// The solve laid out as a job's folder holds it, and checked as a job's end checks it.
fea_detail::SolveVerdict Verdict(const TempDir& dir, const Solve& solve) {
  std::ofstream(dir / "job.inp") << solve.deck;
  std::ofstream(dir / "job.frd") << solve.results;
  std::ofstream(dir / "job.dat") << solve.printed;
  return fea_detail::CheckSolvedResults(dir / "job");
}

kestrum::Status Check(const TempDir& dir, const Solve& solve) { return Verdict(dir, solve).status; }

// `text` with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The results file's block `block` of the first set, read back.
FrdReader::NodalBlock BlockOf(const TempDir& dir, const Solve& solve, const std::string& block) {
  std::ofstream(dir / "read.frd") << solve.results;
  auto file = FrdReader::ReadResultFile((dir / "read.frd").string());
  if (!file || file->sets.empty() || !file->sets[0].blocks.count(block)) {
    ADD_FAILURE() << "no " << block;
    return {};
  }
  return file->sets[0].blocks.at(block);
}

// The bar: 0.1 m long, 0.02 x 0.02 m across. Stretched by 10 micrometres along x, of steel.
constexpr double kBarLength = 0.1, kBarSide = 0.02, kStretch = 1e-5, kModulus = 2.1e11, kPoisson = 0.3;
constexpr double kStrain = kStretch / kBarLength;
constexpr double kEnergyDensity = 0.5 * kModulus * kStrain * kStrain;  // J/m^3
// Each of its thirty tetrahedra is a sixth of a cube of the bar's side.
constexpr double kElementEnergy = kEnergyDensity * kBarSide * kBarSide * kBarSide / 6;  // J
// Carrying heat from 373.15 K at x = 0: to air at 293.15 K through a film of 25 W/(m2 K) at its
// other end, conductivity 6.7 W/(m K), the conduction and the film in series; or to 293.15 K held
// there, its conductivity rising linearly from 6.7 to 13.4 W/(m K), the mean conductivity over the
// fall. The strip of shells (0.2 m long, conductivity 50 W/(m K)) between 373.15 K and 293.15 K.
const double kFilmFlux = 80.0 / (kBarLength / 6.7 + 1.0 / 25.0);
const double kTableFlux = 0.5 * (6.7 + 13.4) * 80.0 / kBarLength;
const double kStripFlux = 50.0 * 80.0 / 0.2;
// The fine strip of shells (10 mm elements, from x = 0.8 m to 1 m, conductivity 51.8 W/(m K)) between
// 373.15 K and 357.15 K.
const double kFineStripFlux = 51.8 * 16.0 / 0.2;

// Every node's values of a block (`components` a node) against a hand value per component.
void ExpectEverywhere(const FrdReader::NodalBlock& block, const std::vector<double>& hand, double share) {
  ASSERT_GE(block.components, static_cast<int>(hand.size()));
  ASSERT_FALSE(block.ids.empty());
  double scale = 0.0;
  for (double h : hand) scale = std::max(scale, std::abs(h));
  for (std::size_t i = 0; i < block.ids.size(); ++i)
    for (std::size_t c = 0; c < hand.size(); ++c)
      ASSERT_NEAR(block.values[i * block.components + c], hand[c], share * scale)
          << "node " << block.ids[i] << " component " << c;
}

// The solves as the solver left them pass, and hold the hand figures.
TEST(FieldChecks, CapturedSolvesPassWithTheirFiguresByHand) {
  const struct {
    const char* fixture;
    const char* block;  // empty: no hand figure
    std::vector<double> hand;
    double share;
  } rows[] = {
      // The results file keeps six digits.
      {"bar_stretched", "TOSTRAIN", {kStrain, -kPoisson * kStrain, -kPoisson * kStrain, 0, 0, 0}, 2e-5},
      {"bar_stretched", "ENER", {kEnergyDensity}, 2e-5},
      {"bar_heat_film", "FLUX", {kFilmFlux, 0, 0}, 2e-5},
      {"strip_heat_fine", "FLUX", {kFineStripFlux, 0, 0}, 2e-5},
      // The conductivity's rise bends the temperature, which five quadratic elements along the bar
      // follow to within 0.6 % at its ends.
      {"bar_heat_table", "FLUX", {kTableFlux, 0, 0}, 1e-2},
      {"strip_heat", "FLUX", {kStripFlux, 0, 0}, 2e-5},
      // Heated, spun, under its weight and pushed, with temperature tables; shells clamped and pushed.
      {"cube_fields", "", {}, 0},
      {"strip_fields", "", {}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture + std::string(" ") + row.block);
    TempDir dir;
    const Solve solve = Captured(row.fixture);
    const kestrum::Status checked = Check(dir, solve);
    EXPECT_TRUE(checked) << checked.problem().Describe();
    if (*row.block) ExpectEverywhere(BlockOf(dir, solve, row.block), row.hand, row.share);
  }
  // The bar's element energies, printed: each a sixth of a cube at the even density.
  const auto energies = fea_detail::ReadElementEnergies(Captured("bar_stretched").printed, "bar.dat");
  ASSERT_TRUE(energies) << energies.problem().Describe();
  ASSERT_EQ(energies->size(), 1u);
  ASSERT_EQ(energies->front().values.size(), 30u);
  for (double energy : energies->front().values) EXPECT_NEAR(energy, kElementEnergy, 1e-6 * kElementEnergy);
}

// Every printed value of the blocks whose head starts with `head` (" internal energy", " strains")
// times `factor`: the element (and point) columns kept, each value written as the solver writes it.
std::string PrintedScaled(const std::string& dat, const std::string& head, double factor) {
  std::string out;
  bool inBlock = false;
  std::size_t start = 0;
  while (start < dat.size()) {
    const std::size_t end = dat.find('\n', start);
    std::string line = dat.substr(start, end - start);
    start = end == std::string::npos ? dat.size() : end + 1;
    if (!line.empty() && line[0] == ' ' && line.size() > 1 && std::isalpha(static_cast<unsigned char>(line[1])))
      inBlock = line.rfind(head, 0) == 0;
    long id = 0, point = 0;
    double v[6];
    char text[128];
    if (inBlock && std::sscanf(line.c_str(), "%ld %ld %lf %lf %lf %lf %lf %lf", &id, &point, &v[0], &v[1], &v[2], &v[3],
                               &v[4], &v[5]) == 8) {
      std::snprintf(text, sizeof text, "%10ld%4ld", id, point);
      line = text;
      for (double x : v) {
        std::snprintf(text, sizeof text, "%14.6E", factor * x);
        line += text;
      }
    } else if (inBlock && std::sscanf(line.c_str(), "%ld %lf", &id, &v[0]) == 2) {
      std::snprintf(text, sizeof text, "%10ld %13.6E", id, factor * v[0]);
      line = text;
    }
    out += line + "\n";
  }
  return out;
}

// The number after `label` in `text`, or NaN.
double After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? std::nan("") : std::strtod(text.c_str() + at + label.size(), nullptr);
}

TEST(FieldChecks, ABlockThatIsNotWhatItComesFromFailsNamingTheFileAndTheFigure) {
  const Solve film = Captured("bar_heat_film"), table = Captured("bar_heat_table"), strip = Captured("strip_heat");
  const Solve bar = Captured("bar_stretched"), cube = Captured("cube_fields"), shells = Captured("strip_fields");
  auto results = [](Solve solve, std::string changed) {
    solve.results = std::move(changed);
    return solve;
  };
  auto printed = [](Solve solve, std::string changed) {
    solve.printed = std::move(changed);
    return solve;
  };
  const std::string flux =
      "the heat flux of job.frd is not what the temperatures printed in job.dat give: in "
      "result case 1 node ";
  const std::string fluxOfFile = "the heat flux of job.frd is not what the temperatures of job.frd give";
  const std::string strain = "the strain of job.frd is not what its displacements give: in result case 1 node ";
  const std::string printedStrain =
      "the strains printed in job.dat are not those the displacements of job.frd "
      "make: in result case 1 at integration point ";
  const std::string density =
      "the strain energy density of job.frd is not what the stresses printed in job.dat "
      "give: in result case 1 node ";
  const std::string energies =
      "the element energies printed in job.dat are not what the stresses printed in "
      "job.dat give: in result case 1 element ";
  const std::string estimate =
      "the error estimate of job.frd is not the one the stresses printed in job.dat give: "
      "in result case 1 node ";
  const struct {
    const char* what;
    Solve solve;
    std::string said;
    // The figures of the reason after " has " (the file's) and after `madeLabel` (the one made
    // again), each within 0.1 % of its hand value; or, without hand values, their ratio.
    const char* madeLabel;
    double file, made, ratio;
    // The work of the loads against the printed energies' sum sees the fault first (a moved end's
    // and a heating's work are weighed too): the reason is then that of the check of the block run
    // alone.
    kestrum::Status (*alone)(const fea_detail::SolveModel&, fea_detail::SolveFindings&) = nullptr;
  } rows[] = {
      {"the film's flux doubled", results(film, ScaledBlock(film.results, "FLUX", 2)), flux, " gives ", 2 * kFilmFlux,
       kFilmFlux, 0},
      {"the film's flux 5 % high", results(film, ScaledBlock(film.results, "FLUX", 1.05)), flux, " gives ",
       1.05 * kFilmFlux, kFilmFlux, 0},
      {"one node's flux 1 % high", results(film, ScaledBlock(film.results, "FLUX", 1.01, 12)), flux + "12 has",
       " gives ", 1.01 * kFilmFlux, kFilmFlux, 0},
      {"the flux of a conductivity by temperature 1 % high", results(table, ScaledBlock(table.results, "FLUX", 1.01)),
       flux, " gives ", 0, 0, 1.01},
      // The strip's temperatures at the nodes the solver made for its shells are the results file's.
      {"the shells' flux 5 % high", results(strip, ScaledBlock(strip.results, "FLUX", 1.05)), fluxOfFile, " gives ",
       1.05 * kStripFlux, kStripFlux, 0},
      {"the bar's strains doubled", results(bar, ScaledBlock(bar.results, "TOSTRAIN", 2)), strain, " gives ",
       2 * kStrain, kStrain, 0},
      {"the bar's printed strains doubled", printed(bar, PrintedScaled(bar.printed, " strains", 2)), printedStrain,
       " makes ", 0, 0, 2},
      {"the bar's energy density doubled", results(bar, ScaledBlock(bar.results, "ENER", 2)), density, " gives ",
       2 * kEnergyDensity, kEnergyDensity, 0},
      {"the bar's element energies doubled", printed(bar, PrintedScaled(bar.printed, " internal energy", 2)), energies,
       " gives ", 2 * kElementEnergy, kElementEnergy, 0, fea_detail::CheckStrainEnergy},
      {"the heated cube's strains 5 % high", results(cube, ScaledBlock(cube.results, "TOSTRAIN", 1.05)), strain,
       " gives ", 0, 0, 1.05},
      {"the heated cube's energy density 5 % high", results(cube, ScaledBlock(cube.results, "ENER", 1.05)), density,
       " gives ", 0, 0, 1.05},
      {"the heated cube's element energies 5 % high",
       printed(cube, PrintedScaled(cube.printed, " internal energy", 1.05)), energies, " gives ", 0, 0, 1.05,
       fea_detail::CheckStrainEnergy},
      {"the cube's error estimate halved", results(cube, ScaledBlock(cube.results, "ERROR", 0.5)), estimate, " gives ",
       0, 0, 0.5},
      {"the cube's error estimate a tenth", results(cube, ScaledBlock(cube.results, "ERROR", 0.1)), estimate, " gives ",
       0, 0, 0.1},
      {"one node's error estimate doubled", results(cube, ScaledBlock(cube.results, "ERROR", 2, 14)),
       estimate + "14 has", " gives ", 0, 0, 2},
      {"the shells' strains doubled", results(shells, ScaledBlock(shells.results, "TOSTRAIN", 2)), strain, " gives ", 0,
       0, 2},
      {"the shells' energy density doubled", results(shells, ScaledBlock(shells.results, "ENER", 2)), density,
       " gives ", 0, 0, 2},
      {"the shells' error estimate doubled", results(shells, ScaledBlock(shells.results, "ERROR", 2)), estimate,
       " gives ", 0, 0, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const fea_detail::SolveVerdict verdict = Verdict(dir, row.solve);
    if (verdict) {
      ADD_FAILURE() << "the changed files pass";
      continue;
    }
    std::string reason = verdict.status.problem().message;
    if (row.alone) {
      EXPECT_EQ(verdict.failure, AnlJobError::Energy) << reason;
      const auto model = fea_detail::ReadSolveModel(dir / "job");
      ASSERT_TRUE(model) << model.problem().Describe();
      fea_detail::SolveFindings findings;
      const kestrum::Status alone = row.alone(*model, findings);
      ASSERT_FALSE(alone);
      reason = alone.problem().message;
    } else {
      // A derived block that is not what it comes from is a disagreement of the results.
      EXPECT_EQ(verdict.failure, AnlJobError::Disagree);
    }
    EXPECT_NE(reason.find(row.said), std::string::npos) << reason;
    // The figure of the file checked: the results file's ("node N has F") or the printed one
    // ("the solver printed P").
    double shown = After(reason, " has ");
    if (std::isnan(shown)) shown = After(reason, "the solver printed ");
    const double made = After(reason, row.madeLabel);
    if (row.ratio == 0) {
      EXPECT_NEAR(shown, row.file, 1e-3 * std::abs(row.file)) << reason;
      EXPECT_NEAR(made, row.made, 1e-3 * std::abs(row.made)) << reason;
    } else {
      EXPECT_NEAR(shown / made, row.ratio, 1e-3 * row.ratio) << reason;
    }
    // The difference accepted is said, and is far below the one found.
    EXPECT_LT(After(reason, "; at most "), 0.05 * std::abs(shown - made)) << reason;
  }
}

// A strip of shells at 10 mm, 1 m from the origin, carrying 4144 W/m^2: the nodes the solver makes
// for its shells keep six digits of their temperatures (5e-4 K) and positions (5e-6 m), which a
// bound taken point by point and grown through the extrapolation let 245 W/m^2 apart at a node (6 %;
// on a strip of 1 m, 335 of 4145). Weighed node by node to first order, with the positions of the
// flat strip's made nodes taken whole, its flux 1 % high everywhere, 1 % or 5 % high at its peak,
// and the strip solved with its conductivity 1 % high (the deck put back) all fail; before, every
// one passed.
TEST(FieldChecks, AShellsHeatFluxIsWeighedToWhatItsOwnTemperaturesGive) {
  const Solve strip = Captured("strip_heat_fine");
  Solve stiff = strip;
  const Solve other = Captured("strip_heat_fine_k101");
  stiff.results = other.results;
  stiff.printed = other.printed;
  // The peak: the node of the largest flux along the strip.
  TempDir read;
  const FrdReader::NodalBlock flux = BlockOf(read, strip, "FLUX");
  long peak = 0;
  double largest = -1.0;
  for (std::size_t i = 0; i < flux.ids.size(); ++i)
    if (std::abs(flux.values[i * flux.components]) > largest)
      largest = std::abs(flux.values[i * flux.components]), peak = flux.ids[i];
  auto high = [&](double factor, long node) {
    Solve solve = strip;
    solve.results = ScaledBlock(strip.results, "FLUX", factor, node);
    return solve;
  };
  const struct {
    const char* what;
    Solve solve;
    double file;  // the file's figure at the node named
  } rows[] = {
      {"1 % high everywhere", high(1.01, 0), 1.01 * kFineStripFlux},
      {"1 % high at its peak", high(1.01, peak), 1.01 * kFineStripFlux},
      {"5 % high at its peak", high(1.05, peak), 1.05 * kFineStripFlux},
      {"its conductivity 1 % high", stiff, 1.01 * kFineStripFlux},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const fea_detail::SolveVerdict verdict = Verdict(dir, row.solve);
    ASSERT_FALSE(verdict);
    EXPECT_EQ(verdict.failure, AnlJobError::Disagree);
    const std::string reason = verdict.status.problem().message;
    EXPECT_NE(reason.find("the heat flux of job.frd is not what the temperatures of job.frd give: in result case 1 "),
              std::string::npos)
        << reason;
    EXPECT_NEAR(After(reason, " has "), row.file, 1e-3 * row.file) << reason;
    EXPECT_NEAR(After(reason, " gives "), kFineStripFlux, 1e-3 * kFineStripFlux) << reason;
    EXPECT_LT(After(reason, "; at most "), 0.01 * kFineStripFlux) << reason;
  }
}

// A block the checks cannot weigh passes, but never in silence: the check and its reason are in
// the findings the job records. A wrong block then goes unseen, which is why the reason is kept.
TEST(FieldChecks, ABlockThatCannotBeWeighedIsRecordedWithItsReason) {
  const Solve film = Captured("bar_heat_film"), bar = Captured("bar_stretched");
  auto changed = [](Solve solve, std::string deck, std::string results) {
    solve.deck = std::move(deck);
    solve.results = std::move(results);
    return solve;
  };
  const struct {
    const char* what;
    Solve solve;
    std::string check, reason;
  } rows[] = {
      {"a conductivity along axes of its own, the flux doubled",
       changed(film, Replaced(film.deck, "*CONDUCTIVITY\n6.7\n", "*CONDUCTIVITY, TYPE=ORTHO\n6.7,6.7,6.7\n"),
               ScaledBlock(film.results, "FLUX", 2)),
       "the heat flux against the temperatures", "has no conductivity of one value or one table by temperature"},
      {"no stresses printed, the error estimate doubled",
       changed(bar, Replaced(bar.deck, "*EL PRINT, ELSET=P1\nS,E\n", "*EL PRINT, ELSET=P1\nE\n"),
               ScaledBlock(bar.results, "ERROR", 2)),
       "the error estimate of result case 1 against the stresses printed",
       "the deck does not print the stresses at the points"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const fea_detail::SolveVerdict verdict = Verdict(dir, row.solve);
    EXPECT_TRUE(verdict) << verdict.status.problem().Describe();
    const auto& skipped = verdict.findings.skipped;
    const auto found =
        std::find_if(skipped.begin(), skipped.end(), [&](const AnlSkippedCheck& s) { return s.check == row.check; });
    ASSERT_NE(found, skipped.end()) << row.check;
    EXPECT_NE(found->reason.find(row.reason), std::string::npos) << found->reason;
  }
}

// Two quadratic tetrahedra sharing the face of corners 1, 2 and 3, their stresses at the points
// given by hand (a stress along x alone, so that it is a principal one): the first's 100, 90, 80
// and 100 spread by 0.2 of the largest; the second's -100, -50, -75 and -100, whose smallest
// principal stress reaches further from nought than its largest (0), spread by 0.5. The solver
// gives a corner 30 times the largest spread of the tetrahedra at it, in percent (6 % and 15 %,
// the shared corners 15 %), and a mid-side node the mean of its edge's corners.
TEST(FieldChecks, TheErrorEstimateIsTheSolversRuleOnTheStressesAtThePoints) {
  using fea_detail::FieldElement;
  using fea_detail::SolverElement;
  fea_detail::FieldMesh mesh;
  // Corners 1-5, then the mid-sides of the edges, numbered by their corners (12 for 1-2, ...).
  const std::vector<std::pair<long, fea_detail::Triple3>> nodes = {
      {1, {0, 0, 0}},      {2, {1, 0, 0}},      {3, {0, 1, 0}},       {4, {0, 0, 1}},      {5, {0, 0, -1}},
      {12, {0.5, 0, 0}},   {23, {0.5, 0.5, 0}}, {13, {0, 0.5, 0}},    {14, {0, 0, 0.5}},   {24, {0.5, 0, 0.5}},
      {34, {0, 0.5, 0.5}}, {15, {0, 0, -0.5}},  {25, {0.5, 0, -0.5}}, {35, {0, 0.5, -0.5}}};
  for (const auto& [id, at] : nodes) {
    mesh.nodeIds.push_back(id);
    mesh.positions.push_back(at);
    mesh.roundings.push_back({0, 0, 0});
  }
  mesh.materials.resize(1);
  mesh.elements.push_back({1, SolverElement::Tet10, {1, 2, 3, 4, 12, 23, 13, 14, 24, 34}, 0});
  mesh.elements.push_back({2, SolverElement::Tet10, {1, 3, 2, 5, 13, 23, 12, 15, 35, 25}, 0});
  fea_detail::PointTensors stresses;
  auto along = [](std::vector<double> xx) {
    std::vector<double> points;
    for (double s : xx) points.insert(points.end(), {s, 0, 0, 0, 0, 0});
    return points;
  };
  stresses.ids = {1, 2};
  stresses.points = {4, 4};
  stresses.values = {along({100, 90, 80, 100}), along({-100, -50, -75, -100})};
  stresses.ownAxes = {false, false};
  // By hand: the shared corners and the second's own corner 15 %, the first's own corner 6 %; the
  // mid-sides of the first's edges to corner 4 their corners' mean, 10.5 %.
  const std::vector<std::pair<long, double>> hand = {{1, 15},    {2, 15},  {3, 15},  {4, 6},     {5, 15},
                                                     {12, 15},   {23, 15}, {13, 15}, {14, 10.5}, {24, 10.5},
                                                     {34, 10.5}, {15, 15}, {25, 15}, {35, 15}};
  auto block = [&](long changed, double factor) {
    FrdReader::NodalBlock written;
    written.components = 1;
    for (const auto& [id, percent] : hand) {
      written.ids.push_back(id);
      written.values.push_back(id == changed || changed == 0 ? factor * percent : percent);
    }
    return written;
  };
  const fea_detail::FieldNames names{"result case 1", "job.frd", "job.dat"};
  const struct {
    const char* what;
    long node;  // 0: every node
    double factor;
    const char* said;  // empty: passes
  } rows[] = {
      {"by hand", 0, 1.0, ""},
      {"halved", 0, 0.5, "in result case 1 node 1 has 7.5 % where "},
      {"the first's own corner at the shared corners' figure", 4, 2.5, "node 4 has 15 % where "},
      {"a mid-side node at a corner's figure", 14, 15.0 / 10.5, "node 14 has 15 % where "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const kestrum::Status checked =
        fea_detail::CompareErrorEstimate(fea_detail::FieldGeometry(mesh), stresses, block(row.node, row.factor), names);
    if (!*row.said) {
      EXPECT_TRUE(checked) << checked.problem().Describe();
      continue;
    }
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.problem().message.find(row.said), std::string::npos) << checked.problem().message;
  }
}

// A quadratic tetrahedron whose temperatures rise evenly, 300 + 10 x - 20 y + 5 z K, of
// conductivity 2 W/(m K): its flux is -2 times that gradient at every point, and at every node as
// the solver's extrapolation takes it there (its matrix of five digits keeps 0.99999 of an even
// value), within what the temperatures' last written digit leaves open; a flux 1 % high at one
// node fails there.
TEST(FieldChecks, TheHeatFluxIsMinusTheConductivityTimesTheTemperatureGradient) {
  fea_detail::FieldMesh mesh;
  const std::vector<fea_detail::Triple3> at = {{0, 0, 0},     {1, 0, 0},   {0, 1, 0},   {0, 0, 1},     {0.5, 0, 0},
                                               {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
  fea_detail::WrittenValues temperatures;
  for (std::size_t k = 0; k < at.size(); ++k) {
    const long id = static_cast<long>(k) + 1;
    mesh.nodeIds.push_back(id);
    mesh.positions.push_back(at[k]);
    mesh.roundings.push_back({0, 0, 0});
    // Written with seven digits, as the solver prints them.
    char written[32];
    std::snprintf(written, sizeof written, "%.6E", 300 + 10 * at[k][0] - 20 * at[k][1] + 5 * at[k][2]);
    temperatures.ids.push_back(id);
    temperatures.values.push_back(std::stod(written));
    temperatures.roundings.push_back(5e-5);
  }
  mesh.materials.resize(1);
  mesh.materials[0].conductivity.rows = {{2.0}};
  mesh.materials[0].conductivity.columns = 1;
  mesh.elements.push_back({1, fea_detail::SolverElement::Tet10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0});
  const fea_detail::FieldNames names{"result case 1", "job.frd", "job.dat"};
  double atPoints[4 * fea_detail::kTensorComponents] = {}, atNodes[10 * fea_detail::kTensorComponents];
  for (int p = 0; p < 4; ++p)
    for (int j = 0; j < 3; ++j) atPoints[p * fea_detail::kTensorComponents + j] = -2.0 * std::array{10, -20, 5}[j];
  fea_detail::ExtrapolateToNodes(fea_detail::SolverElement::Tet10, atPoints, atNodes);
  for (const double high : {1.0, 1.01}) {
    SCOPED_TRACE(high);
    FrdReader::NodalBlock flux;
    flux.components = 3;
    for (long id = 1; id <= 10; ++id) {
      flux.ids.push_back(id);
      const double factor = id == 7 ? high : 1.0;
      const double* q = &atNodes[(id - 1) * fea_detail::kTensorComponents];
      flux.values.insert(flux.values.end(), {q[0] * factor, q[1] * factor, q[2] * factor});
    }
    const kestrum::Status checked =
        fea_detail::CompareHeatFlux(fea_detail::FieldGeometry(mesh), temperatures, "printed in job.dat", flux, names);
    if (high == 1.0) {
      EXPECT_TRUE(checked) << checked.problem().Describe();
    } else {
      ASSERT_FALSE(checked);
      EXPECT_NE(checked.problem().message.find("node 7 has 40.4 W/m^2 (Y) where -k grad T at the points"),
                std::string::npos)
          << checked.problem().message;
    }
  }
}

// A material's conductivity is read with its temperatures and taken between them as the solver
// takes it; one given along axes of its own, or in rows of other lengths, is not weighed.
TEST(FieldChecks, TheDeckGivesEachMaterialsConductivityByTemperature) {
  const std::string head = "*MATERIAL, NAME=M1\n*ELASTIC\n2e11,0.3\n";
  const struct {
    const char* what;
    std::string conductivity;
    double at333;  // NaN: not weighed
  } rows[] = {
      {"constant", "*CONDUCTIVITY\n6.7\n", 6.7},
      {"by temperature", "*CONDUCTIVITY\n6.7,293.15\n13.4,373.15\n", 10.05},
      {"orthotropic", "*CONDUCTIVITY, TYPE=ORTHO\n1,2,3\n", NAN},
      {"rows of other lengths", "*CONDUCTIVITY\n6.7,293.15\n13.4\n", NAN},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const fea_detail::SolverDeck deck = fea_detail::ReadDeck(head + row.conductivity);
    ASSERT_EQ(deck.materials.count("M1"), 1u);
    const fea_detail::DeckMaterial& material = deck.materials.at("M1");
    // The elasticity stays weighed whatever the conductivity.
    EXPECT_TRUE(material.isotropic);
    const double t = 333.15;
    const double k = material.conductivity.At(0, &t);
    if (std::isnan(row.at333)) {
      EXPECT_FALSE(material.conductivityIsotropic);
    } else {
      EXPECT_TRUE(material.conductivityIsotropic);
      EXPECT_NEAR(k, row.at333, 1e-12);
    }
  }
}

}  // namespace
