#include "solve/Balance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "solve/BodyLoads.h"
#include "solve/PointStresses.h"
#include "solve/SolverDofs.h"

namespace fea_detail {

namespace {

// A problem of no file in particular.
kestrum::Problem Trouble(std::string message) { return {std::move(message), {}, 0}; }

using Vec = Triple3;

// Whether the balance weighs a deck: one without beams, whose result sets are told apart.
bool Checkable(const SolveModel& model, SolveFindings& findings) {
  const SolverDeck& deck = model.deck;
  if (deck.steps.empty() || model.cases.empty()) return false;
  if (deck.beams) {
    findings.Skip("the supports' balance of the loads", "the deck has beams, whose expanded nodes it does not place");
    return false;
  }
  return true;
}

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", std::abs(value) < 1e-300 ? 0.0 : value);
  return text;
}

std::string Figures(const Vec& v, const char* unit) {
  return Figure(v[0]) + ", " + Figure(v[1]) + ", " + Figure(v[2]) + " " + unit;
}

// The diagonal of the box around the deck's nodes.
double ModelSize(const SolverDeck& deck) {
  if (deck.nodes.empty()) return 0.0;
  Vec low = deck.nodes.begin()->second, high = low;
  for (const auto& [id, x] : deck.nodes)
    for (std::size_t i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], x[i]);
      high[i] = std::max(high[i], x[i]);
    }
  return std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
}

double LargestLength(const FrdReader::NodalBlock* vectors) {
  double largest = 0.0;
  if (!vectors || vectors->components < 3) return largest;
  const std::size_t width = static_cast<std::size_t>(vectors->components);
  for (std::size_t i = 0; i + 2 < vectors->values.size(); i += width)
    largest = std::max(largest, std::hypot(vectors->values[i], vectors->values[i + 1], vectors->values[i + 2]));
  return largest;
}

// The largest size of a component of a block's values (0 without the block).
double LargestComponent(const FrdReader::NodalBlock* block) {
  double largest = 0.0;
  if (block)
    for (const double value : block->values) largest = std::max(largest, std::abs(value));
  return largest;
}

// The case under loads each static or buckling step wrote, by step (a buckling step's state under
// its loads); none for another step.
const SolvedCase* CaseOfStep(const SolveModel& model, std::size_t step) {
  for (const SolvedCase& solved : model.cases)
    if (solved.step == step && model.UnderLoads(solved)) return &solved;
  return nullptr;
}

// Where the balance places a node of the results: its position and the deck's node it stands for
// (a node the solver made for a shell stands for the shell's node).
struct Placed {
  Vec x{};
  long deckNode = 0;
};

bool Place(const SolverDeck& deck, const SolvedMesh* mesh, long id, Placed& placed) {
  if (mesh) {
    const auto source = mesh->deckNode.find(id);
    const auto at = mesh->positions.find(id);
    if (source != mesh->deckNode.end() && at != mesh->positions.end()) {
      placed = {at->second, source->second};
      return true;
    }
  }
  const auto at = deck.nodes.find(id);
  if (at == deck.nodes.end()) return false;
  placed = {at->second, id};
  return true;
}

// The sums of a step's balance: the loads applied and the supports' reactions, their moments
// about the centre, what the model carries (the loads' magnitudes and their moments'), and what
// the results file's digits leave open of the reactions and their moments.
struct BalanceSums {
  Vec loads{}, reactions{}, loadMoment{}, reactionMoment{};
  double carried = 0, momentCarried = 0;
  double digits = 0, momentDigits = 0;
  double thermalScale = 0, thermalMomentScale = 0;  // of a heated step's thermal forces
};

// The step's loads against its supports' reactions, in force and in moment. Accepted: the share
// kBalanceTolerance of what the model carries, what the file's digits leave open of the support
// forces, the solver's round-off of a heated step's thermal forces, and `roundOff`, its round-off
// of the forces the model's stiffness gives at its displacements (times `size` for the moments).
kestrum::Status Weigh(const BalanceSums& sums, const Vec& centre, const std::string& which, double roundOff,
                      double size, AnlCaseTotals& totals) {
  totals.balanceChecked = true;
  totals.loads = sums.loads;
  totals.reactions = sums.reactions;
  const double forceLeft = Length(Plus(sums.loads, sums.reactions));
  const double share = kBalanceTolerance * sums.carried;
  const double forceAllowed = share + sums.digits + kThermalRoundOff * sums.thermalScale + roundOff;
  if (!(forceLeft <= forceAllowed))
    return Trouble(which + ": the supports do not balance the loads. Loads applied " + Figures(sums.loads, "N") +
                   " (x, y, z); support reactions " + Figures(sums.reactions, "N") + "; left over " +
                   Figure(forceLeft) + " N where at most " + Figure(forceAllowed) + " N is accepted (" + Figure(share) +
                   " N, " + Figure(kBalanceTolerance * 100) + "% of the " + Figure(sums.carried) +
                   " N of loads the model carries, and " + Figure(forceAllowed - share) +
                   " N for the results file's digits and the solver's round-off). The solver's answer cannot be "
                   "trusted.");
  const double momentLeft = Length(Plus(sums.loadMoment, sums.reactionMoment));
  const double momentShare = kBalanceTolerance * sums.momentCarried;
  const double momentAllowed =
      momentShare + sums.momentDigits + kThermalRoundOff * sums.thermalMomentScale + roundOff * size;
  if (!(momentLeft <= momentAllowed))
    return Trouble(which + ": the supports do not balance the moment of the loads about the centre of the model (" +
                   Figures(centre, "m") + "). Moment of the loads " + Figures(sums.loadMoment, "N m") +
                   "; of the support reactions " + Figures(sums.reactionMoment, "N m") + "; left over " +
                   Figure(momentLeft) + " N m where at most " + Figure(momentAllowed) + " N m is accepted (" +
                   Figure(momentShare) + " N m, " + Figure(kBalanceTolerance * 100) + "% of the " +
                   Figure(sums.momentCarried) + " N m of the loads' moments, and " +
                   Figure(momentAllowed - momentShare) +
                   " N m for the results file's digits and the solver's round-off). The solver's answer cannot be "
                   "trusted.");
  return kestrum::Ok();
}

// Half a unit in the last digit the results file keeps of each component of a force: how far the
// written force may lie from the solver's.
Vec ForceRounding(const Vec& force) { return {FileRounding(force[0]), FileRounding(force[1]), FileRounding(force[2])}; }

// How messages name a case whose supports are weighed, at the start of a sentence.
std::string CaseWords(const SolvedCase& solved) {
  if (solved.kind == SolvedCase::Kind::BaseState) return "The buckling step's state under its loads";
  return "Result case " + std::to_string(solved.set + 1);
}

// A free node's force against its load: the sums over the nodes of the results file that stand for
// it (itself, or those the solver made for a shell's node), the body loads' shares taken off.
struct FreeNode {
  Vec force{};
  double digits = 0.0;
};

// Every free node's force (FreeNode, by the deck's node) against its load (`loads`, none where it
// has none), each within `allowed` and its own digits. A problem names the node furthest off, its
// force and load, and how many nodes differ.
kestrum::Status FreeNodesBalance(const std::map<long, FreeNode>& free, const std::map<long, Vec>& loads, double allowed,
                                 double share, double carried, const std::string& which) {
  std::size_t differ = 0;
  double worstExcess = -1.0, worstAllowed = 0.0;
  long worst = 0;
  Vec worstForce{}, worstLoad{};
  for (const auto& [id, node] : free) {
    const auto load = loads.find(id);
    const Vec applied = load == loads.end() ? Vec{} : load->second;
    const double gap = Length(Minus(node.force, applied)), accepted = allowed + node.digits;
    if (gap <= accepted) continue;
    ++differ;
    if (!(gap - accepted > worstExcess)) continue;
    worstExcess = gap - accepted, worstAllowed = accepted, worst = id, worstForce = node.force, worstLoad = applied;
  }
  if (!differ) return kestrum::Ok();
  return Trouble(which + ": the solver's force at a free node is not its load. Node " + std::to_string(worst) +
                 " has a force of " + Figures(worstForce, "N") + " (x, y, z) where its load is " +
                 Figures(worstLoad, "N") + "; at most " + Figure(worstAllowed) + " N apart is accepted (" +
                 Figure(share) + " N, " + Figure(kBalanceTolerance * 100) + "% of the " + Figure(carried) +
                 " N of loads the model carries, and " + Figure(worstAllowed - share) +
                 " N for the results file's digits and the solver's round-off; " + std::to_string(differ) + " of the " +
                 std::to_string(free.size()) +
                 " free nodes differ). The solver's answer cannot be "
                 "trusted.");
}

kestrum::Status Balance(const SolveModel& model, const SolvedMesh* mesh, const DeckStep& step, const SolvedCase& solved,
                        AnlCaseTotals& totals, SolveFindings& findings) {
  const SolverDeck& deck = model.deck;
  const FrdReader::NodalBlock* forces = model.Block(solved, "FORC");
  const std::string which = CaseWords(solved);
  if (!forces || forces->ids.empty() || forces->components < 3)
    return Trouble(which + ": the results file holds no support forces to check the solve with.");
  const std::size_t width = static_cast<std::size_t>(forces->components);
  auto isSupport = [&](long id) { return step.restrained.count(id) || deck.ownAxes.count(id); };
  Vec centre{};
  for (const auto& [id, x] : deck.nodes) centre = Plus(centre, x);
  for (double& c : centre) c /= static_cast<double>(std::max<std::size_t>(deck.nodes.size(), 1));

  BalanceSums sums;
  const std::map<long, Vec> nodalLoads = NodalForces(deck, step);
  std::map<long, Vec> nodalCouples;
  for (const auto& [key, value] : step.loads)
    if (key.second >= kDofTurnX && key.second <= kDofTurnZ) nodalCouples[key.first][key.second - kDofTurnX] += value;
  for (const auto& [id, f] : nodalLoads) {
    const auto at = deck.nodes.find(id);
    if (at == deck.nodes.end())
      return Trouble(which + ": a load acts on node " + std::to_string(id) + ", which the model does not have.");
    const Vec r = Minus(at->second, centre);
    sums.loads = Plus(sums.loads, f);
    sums.loadMoment = Plus(sums.loadMoment, Cross(r, f));
    sums.carried += Length(f);
    sums.momentCarried += Length(r) * Length(f);
  }
  for (const auto& [id, m] : nodalCouples) {
    sums.loadMoment = Plus(sums.loadMoment, m);
    sums.momentCarried += Length(m);
  }
  // Gravity and spin, node by node as the solver spreads them; heating adds no load, only the size
  // of the thermal forces the reactions are weighed against.
  SpreadLoads spread;
  if (mesh) spread = SpreadBodyLoads(deck, step, *mesh, centre);
  if (!spread.known) {
    findings.Skip("the supports' balance of the loads in " + solved.name,
                  "its body loads or temperatures name elements the deck does not define, or lie outside a "
                  "material's table");
    return kestrum::Ok();
  }
  sums.loads = Plus(sums.loads, spread.total);
  sums.loadMoment = Plus(sums.loadMoment, spread.moment);
  sums.carried += spread.scale;
  sums.momentCarried += spread.momentScale;
  sums.thermalScale = spread.thermalScale;
  sums.thermalMomentScale = spread.thermalMomentScale;
  // The nodes a tie joins carry its constraint's forces besides their loads: they are weighed with
  // the supports' sum alone.
  std::set<long> tied;
  const bool tiesKnown = NodesOfTies(deck, tied);
  std::set<long> supportsMet;
  std::map<long, FreeNode> free;
  for (std::size_t i = 0; i < forces->ids.size() && width * i + 2 < forces->values.size(); ++i) {
    const long id = forces->ids[i];
    Placed placed;
    if (!Place(deck, mesh, id, placed)) {
      if (!isSupport(id)) continue;
      return Trouble(which + ": the results give a force at node " + std::to_string(id) +
                     ", which the model does not have.");
    }
    const Vec fn{forces->values[width * i], forces->values[width * i + 1], forces->values[width * i + 2]};
    // The solver's force at a node holds the share of the body loads spread there too.
    const auto share = spread.atNode.find(id);
    const Vec reaction = share == spread.atNode.end() ? fn : Minus(fn, share->second);
    const double rounding = Length(ForceRounding(fn));
    if (!isSupport(placed.deckNode)) {
      if (tied.count(placed.deckNode)) continue;
      FreeNode& node = free[placed.deckNode];
      node.force = Plus(node.force, reaction);
      node.digits += rounding;
      continue;
    }
    supportsMet.insert(placed.deckNode);
    const Vec r = Minus(placed.x, centre);
    sums.reactions = Plus(sums.reactions, reaction);
    sums.reactionMoment = Plus(sums.reactionMoment, Cross(r, reaction));
    sums.digits += rounding;
    sums.momentDigits += Length(r) * rounding;
  }
  // And the loads applied there: the reaction is the rest.
  for (const auto& [id, f] : nodalLoads)
    if (supportsMet.count(id)) {
      sums.reactions = Minus(sums.reactions, f);
      sums.reactionMoment = Minus(sums.reactionMoment, Cross(Minus(deck.nodes.at(id), centre), f));
    }
  for (long id : step.restrained)
    if (!supportsMet.count(id) && deck.nodes.count(id))
      return Trouble(which + ": the results give no force at the restrained node " + std::to_string(id) +
                     ", so the supports cannot be checked against the loads.");
  const double size = ModelSize(deck);
  const double roundOff = kSolverRoundOff * deck.modulus * size * LargestLength(model.Block(solved, "DISP"));
  if (kestrum::Status balanced = Weigh(sums, centre, which, roundOff, size, totals); !balanced) return balanced;
  // Away from the supports each node's force is its load: a loaded node's force ten times its load
  // leaves the supports' sum as it was. The node is weighed as the whole balance is, with its own
  // digits.
  if (!tiesKnown) {
    findings.Skip("the forces at the free nodes of " + solved.name,
                  "a tie joins nodes of a surface the checks do not list, whose forces the tie carries");
    return kestrum::Ok();
  }
  const double share = kBalanceTolerance * sums.carried;
  return FreeNodesBalance(free, nodalLoads, share + kThermalRoundOff * sums.thermalScale + roundOff, share,
                          sums.carried, which);
}

// Why the balance cannot weigh a step, or empty: loads spread through the body, heating and shells
// need the mesh the solver computed on; body loads of other kinds are not weighed.
std::string WhyNotWeighed(const SolveModel& model, const DeckStep& step, const SolvedMesh* mesh) {
  const SolverDeck& deck = model.deck;
  if (step.otherBodyLoads) return "the step has a body load of another kind than gravity or a spin";
  const bool spread = !step.bodyLoads.empty() || (deck.thermal && !step.temperatures.empty()) || deck.rotations;
  if (spread && !mesh)
    return "its body loads, temperatures or shells need the mesh the solver computed on, and " + model.mesh.notWhole;
  return {};
}

// Where the step's printed output gives the strain energy of the whole model, if it does.
enum class EnergyPrinted { No, ByElement, BySetTotals };

EnergyPrinted WholeEnergyPrinted(const SolverDeck& deck, const DeckStep& step) {
  auto coversEverySet = [&](const std::set<std::string>& printed) {
    return !printed.empty() && std::all_of(deck.elementSets.begin(), deck.elementSets.end(),
                                           [&](const std::string& set) { return printed.count(set); });
  };
  if (coversEverySet(step.energySets)) return EnergyPrinted::ByElement;
  // The totals of sets that share an element would count its energy twice.
  const bool disjoint = std::none_of(deck.elementSets.begin(), deck.elementSets.end(),
                                     [&](const std::string& set) { return deck.regrouped.count(set); });
  if (disjoint && coversEverySet(step.totalSets)) return EnergyPrinted::BySetTotals;
  return EnergyPrinted::No;
}

// Why the work of a step's loads cannot be weighed against its strain energy, or empty: couples do
// work on turns and loads along a node's own axes are not in the displacements' axes; body loads,
// temperatures and shells need the mesh the solver computed on, and a support moved by a given
// displacement the force it takes.
std::string WhyNotAllTheWork(const SolveModel& model, const DeckStep& step, const SolvedMesh* mesh) {
  const SolverDeck& deck = model.deck;
  if (step.otherBodyLoads) return "the step has a body load of another kind than gravity or a spin";
  if (deck.rotations) return "the solver spreads a shell node's loads over the nodes it makes for it";
  for (const auto& [key, value] : step.loads) {
    if (key.second < kDofMoveX || key.second > kDofMoveZ) return "a nodal couple does work on turns";
    if (deck.ownAxes.count(key.first)) return "a load acts along a node's own axes";
  }
  const bool spread = !step.bodyLoads.empty() || (deck.thermal && !step.temperatures.empty());
  if (spread && !mesh)
    return "its body loads or temperatures need the mesh the solver computed on, and " + model.mesh.notWhole;
  if (step.enforced && !step.forcesWritten)
    return "a support is moved by a given displacement, and the step writes no nodal forces to weigh its work with";
  return {};
}

// The work the loads of a step do on the displacements, the sum of the magnitudes of its terms,
// and the most the rounding of the results file's displacements may move it.
struct Work {
  double done = 0.0, scale = 0.0, digits = 0.0;

  void Add(double term, double rounding) {
    done += term;
    scale += std::abs(term);
    digits += rounding;
  }
};

// The row of each node of a block.
std::unordered_map<long, std::size_t> RowsOf(const FrdReader::NodalBlock& block) {
  std::unordered_map<long, std::size_t> rows;
  rows.reserve(block.ids.size());
  for (std::size_t i = 0; i < block.ids.size(); ++i) rows.emplace(block.ids[i], i);
  return rows;
}

// A node's three components in a block, or null.
const double* At(const FrdReader::NodalBlock& block, const std::unordered_map<long, std::size_t>& rows, long id) {
  const auto found = rows.find(id);
  const std::size_t width = static_cast<std::size_t>(std::max(block.components, 3));
  if (found == rows.end() || width * found->second + 2 >= block.values.size()) return nullptr;
  return &block.values[width * found->second];
}

// The work of a step of solids on the displacements `u`: 1/2 F.u of its nodal loads, of its body
// loads' shares at the nodes (`spread`), of the forces that hold each move it gives a value (the
// solver's force at the node, `forces`, less what it carries besides), and less half the work of
// its stresses on the thermal strain, which the strain energy does not count. `roundOff`: the
// solver's round-off of a node's force (Balance). A problem names the node whose displacement or
// force the results lack.
kestrum::Status AddWork(const SolveModel& model, const SolvedMesh* mesh, const DeckStep& step,
                        const FrdReader::NodalBlock& u, const FrdReader::NodalBlock* forces, const SpreadLoads& spread,
                        double roundOff, const std::string& which, Work& work) {
  const SolverDeck& deck = model.deck;
  const std::unordered_map<long, std::size_t> rows = RowsOf(u);
  const std::map<long, Vec> nodalLoads = NodalForces(deck, step);
  for (const auto& [key, force] : step.loads) {
    const auto [id, dof] = key;
    const double* at = At(u, rows, id);
    if (!at)
      return Trouble(which + ": the results give no displacement at the loaded node " + std::to_string(id) +
                     ", so the work of the loads cannot be checked.");
    work.Add(0.5 * force * at[dof - kDofMoveX], 0.5 * std::abs(force) * FileRounding(at[dof - kDofMoveX]));
  }
  for (const auto& [id, share] : spread.atNode) {
    const double* at = At(u, rows, id);
    if (!at)
      return Trouble(which + ": the results give no displacement at node " + std::to_string(id) +
                     ", so the work of the body loads cannot be checked.");
    work.Add(0.5 * Dot(share, {at[0], at[1], at[2]}),
             0.5 * (std::abs(share[0]) * FileRounding(at[0]) + std::abs(share[1]) * FileRounding(at[1]) +
                    std::abs(share[2]) * FileRounding(at[2])));
  }
  if (step.enforced && forces) {
    const std::unordered_map<long, std::size_t> forceRows = RowsOf(*forces);
    for (const auto& [key, value] : step.held) {
      const auto [node, dof] = key;
      if (dof < kDofMoveX || dof > kDofMoveZ || value == 0.0) continue;
      const double* f = At(*forces, forceRows, node);
      if (!f)
        return Trouble(which + ": the results give no force at the moved node " + std::to_string(node) +
                       ", so the work of the moved supports cannot be checked.");
      // The solver's force there less what it carries besides: its load and its body loads' share.
      Vec reaction{f[0], f[1], f[2]};
      if (const auto load = nodalLoads.find(node); load != nodalLoads.end()) reaction = Minus(reaction, load->second);
      if (const auto share = spread.atNode.find(node); share != spread.atNode.end())
        reaction = Minus(reaction, share->second);
      Vec axis{};
      axis[static_cast<std::size_t>(dof - kDofMoveX)] = 1.0;
      const Vec along = InGlobalAxes(deck, node, axis);
      const Vec rounding{FileRounding(f[0]), FileRounding(f[1]), FileRounding(f[2])};
      // A support that moves the body rigidly takes round-off alone, which no share of it bounds.
      work.Add(0.5 * Dot(reaction, along) * value,
               0.5 * std::abs(value) *
                   (std::abs(along[0]) * rounding[0] + std::abs(along[1]) * rounding[1] +
                    std::abs(along[2]) * rounding[2] + roundOff));
    }
  }
  if (!(deck.thermal && !step.temperatures.empty()) || !mesh) return kestrum::Ok();
  // The stress at each point from the displacements' strain less the thermal one, on the thermal
  // strain: sigma : eps_th = tr(sigma) eps_th.
  std::vector<ElementPoint> points;
  Triple3 x[kMaxElementNodes];
  const double* v[kMaxElementNodes];
  for (const SolvedElement& element : mesh->elements) {
    const int count = NodeCount(element.kind);
    for (int k = 0; k < count; ++k) {
      x[k] = mesh->positions.at(element.nodes[k]);
      v[k] = At(u, rows, element.nodes[k]);
      if (!v[k])
        return Trouble(which + ": the results give no displacement at node " + std::to_string(element.nodes[k]) +
                       ", so the work of the heating cannot be checked.");
    }
    if (!ElementPoints(element.kind, x, points)) continue;
    for (const ElementPoint& point : points) {
      IsotropicLaw law;
      if (!LawAtPoint(deck, step, *mesh, element, point, true, law) || law.thermal == 0.0) continue;
      double volume = 0.0;  // the strain's trace
      for (int k = 0; k < count; ++k)
        for (int i = 0; i < 3; ++i) volume += v[k][i] * point.gradient[k][i];
      const double trace = (3 * law.Lambda() + 2 * law.Mu()) * (volume - 3 * law.thermal);
      // The trace moves by (3 lambda + 2 mu) times each displacement's rounding times its gradient.
      double rounding = 0.0;
      for (int k = 0; k < count; ++k)
        for (int i = 0; i < 3; ++i) rounding += std::abs(point.gradient[k][i]) * FileRounding(v[k][i]);
      work.Add(-0.5 * trace * law.thermal * point.volume,
               0.5 * (3 * law.Lambda() + 2 * law.Mu()) * rounding * std::abs(law.thermal * point.volume));
    }
  }
  return kestrum::Ok();
}

// The strain energy of the elements printed one by one; an element printed in two sets counts once.
double SumOfElements(const ElementValues& energies) {
  std::map<long, double> byElement;
  for (std::size_t i = 0; i < energies.ids.size() && i < energies.values.size(); ++i)
    byElement[energies.ids[i]] = energies.values[i];
  double strain = 0.0;
  for (const auto& [id, e] : byElement) strain += e;
  return strain;
}

// The strain energy of the sets the elements are given in, or a Problem naming the one missing.
kestrum::Result<double> SumOfSets(const SolverDeck& deck, const SetTotals& totals, std::size_t number) {
  double strain = 0.0;
  for (const std::string& set : deck.elementSets) {
    const auto found = totals.find(set);
    if (found == totals.end())
      return Trouble("Result case " + std::to_string(number) + ": the solver printed no total strain energy of set " +
                     set + " to check the displacements with.");
    strain += found->second;
  }
  return strain;
}

kestrum::Status Energy(const Work& work, double strain, const std::string& which, AnlCaseTotals& totals) {
  totals.energyChecked = true;
  totals.work = work.done;
  totals.strain = strain;
  const double left = std::abs(work.done - strain);
  const double share = kEnergyTolerance * std::max(work.scale, std::abs(strain));
  const double allowed = share + kRoundingMargin * work.digits;
  if (!(left <= allowed))
    return Trouble(which + ": the work of the loads on the computed displacements (1/2 F.u = " + Figure(work.done) +
                   " J) is not the strain energy the solver reports (" + Figure(strain) + " J); they differ by " +
                   Figure(left) + " J where at most " + Figure(allowed) + " J is accepted (" + Figure(share) + " J, " +
                   Figure(kEnergyTolerance * 100) + "%, and " + Figure(allowed - share) +
                   " J for the results file's digits). The solver's answer cannot be trusted.");
  return kestrum::Ok();
}

// The strain energy step `k` prints, or a Problem when the printed output lacks it.
kestrum::Result<double> PrintedStrain(const SolverDeck& deck, EnergyPrinted printed,
                                      const std::vector<ElementValues>& elements, const std::vector<SetTotals>& sums,
                                      std::size_t elementStep, std::size_t totalStep, std::size_t number) {
  if (printed == EnergyPrinted::ByElement) {
    if (elements.size() <= elementStep)
      return Trouble("Result case " + std::to_string(number) +
                     ": the solver printed no element energies to check the displacements with.");
    return SumOfElements(elements[elementStep]);
  }
  if (sums.size() <= totalStep)
    return Trouble("Result case " + std::to_string(number) +
                   ": the solver printed no total strain energy to check the displacements with.");
  return SumOfSets(deck, sums[totalStep], number);
}

// The whole mesh of the model, or none.
const SolvedMesh* WholeMesh(const SolveModel& model) { return model.mesh.whole ? &model.mesh : nullptr; }

// The totals of every step of a checked deck, one entry each.
void SizeTotals(const SolveModel& model, SolveFindings& findings) {
  if (findings.totals.size() < model.deck.steps.size()) findings.totals.resize(model.deck.steps.size());
}

}  // namespace

kestrum::Status CheckFinite(const SolveModel& model, SolveFindings&) {
  for (std::size_t k = 0; k < model.results.sets.size(); ++k)
    for (const auto& [name, words] : {std::pair{"DISP", "displacement"}, std::pair{"FORC", "nodal force"}}) {
      const auto found = model.results.sets[k].blocks.find(name);
      if (found == model.results.sets[k].blocks.end()) continue;
      const FrdReader::NodalBlock& block = found->second;
      const std::size_t width = static_cast<std::size_t>(std::max(block.components, 1));
      for (std::size_t i = 0; i < block.values.size(); ++i)
        if (!std::isfinite(block.values[i]))
          return Trouble("The solver's results hold a " + std::string(words) + " that is not a finite number (node " +
                         std::to_string(i / width < block.ids.size() ? block.ids[i / width] : 0) + ", result case " +
                         std::to_string(k + 1) + "): the answer cannot be trusted.");
    }
  return kestrum::Ok();
}

kestrum::Status CheckHeldAgainstRigidMotion(const SolveModel& model, SolveFindings&) {
  const SolverDeck& deck = model.deck;
  const double size = ModelSize(deck);
  if (!(size > 0.0)) return kestrum::Ok();
  for (const SolvedCase& solved : model.cases) {
    if (!model.UnderLoads(solved)) continue;
    const double ratio = LargestLength(model.Block(solved, "DISP")) / size;
    if (ratio <= kRigidMotionRatio) continue;
    // A held body moves that far only strained far past any elastic solid: the linear answer to
    // loads that are far too large. A free one moves without straining.
    const double stress = LargestComponent(model.Block(solved, "STRESS"));
    if (deck.modulus > 0.0 && stress > kLinearStrainLimit * deck.modulus)
      return Trouble(CaseWords(solved) +
                     ": the loads strain the model far beyond what a linear analysis answers: its stresses reach " +
                     Figure(stress) + " Pa, " + Figure(stress / deck.modulus) +
                     " times the Young's modulus of its stiffest material (" + Figure(deck.modulus) +
                     " Pa), and its largest displacement is " + Figure(ratio) +
                     " times the model's size. Are the loads, and the material's modulus, in the units meant?");
    return Trouble(CaseWords(solved) + ": the model is not held against rigid motion. Its largest displacement is " +
                   Figure(ratio) +
                   " times the model's size, which no elastic body gives: the restraints let the model, or a part "
                   "of it, move or turn freely (a mechanism, such as a plate held along one line only). Restrain "
                   "it in every direction it can move or turn.");
  }
  return kestrum::Ok();
}

kestrum::Status CheckForceBalance(const SolveModel& model, SolveFindings& findings) {
  if (!Checkable(model, findings)) return kestrum::Ok();
  const SolvedMesh* mesh = WholeMesh(model);
  for (std::size_t k = 0; k < model.deck.steps.size(); ++k) {
    const DeckStep& step = model.deck.steps[k];
    if (!step.isStatic && step.procedure != "BUCKLE") continue;
    SizeTotals(model, findings);
    const SolvedCase* solved = CaseOfStep(model, k);
    if (!solved)
      return Trouble("The results file holds " + std::to_string(model.results.sets.size()) + " result cases where " +
                     std::to_string(model.deck.steps.size()) + " were solved.");
    if (!step.forcesWritten) {
      findings.Skip("the supports' balance of the loads", "a step of the deck writes no nodal forces");
      continue;
    }
    if (const std::string why = WhyNotWeighed(model, step, mesh); !why.empty()) {
      findings.Skip("the supports' balance of the loads in " + solved->name, why);
      continue;
    }
    if (kestrum::Status balanced = Balance(model, mesh, step, *solved, findings.totals[k], findings); !balanced)
      return balanced;
  }
  return kestrum::Ok();
}

kestrum::Status CheckEnergy(const SolveModel& model, SolveFindings& findings) {
  const SolverDeck& deck = model.deck;
  if (!Checkable(model, findings) || !model.printed ||
      std::none_of(deck.steps.begin(), deck.steps.end(), [](const DeckStep& step) { return step.isStatic; }))
    return kestrum::Ok();
  const auto& elements = model.printed->ElementEnergies();
  if (!elements) return elements.problem();
  const auto& sums = model.printed->TotalEnergies();
  if (!sums) return sums.problem();
  const SolvedMesh* mesh = WholeMesh(model);
  // The printed output's steps: those that print element energies, and those that print totals.
  std::size_t elementSteps = 0, totalSteps = 0;
  for (std::size_t k = 0; k < deck.steps.size(); ++k) {
    const DeckStep& step = deck.steps[k];
    const std::size_t elementStep = step.energySets.empty() ? elementSteps : elementSteps++;
    const std::size_t totalStep = step.totalSets.empty() ? totalSteps : totalSteps++;
    const SolvedCase* solved = CaseOfStep(model, k);
    if (!solved || !step.isStatic) continue;
    SizeTotals(model, findings);
    const std::string check = "the work of the loads against the strain energy in " + solved->name;
    const EnergyPrinted printed = WholeEnergyPrinted(deck, step);
    if (printed == EnergyPrinted::No) {
      findings.Skip(check, "the deck does not print the strain energy of every element or of every set");
      continue;
    }
    if (const std::string why = WhyNotAllTheWork(model, step, mesh); !why.empty()) {
      findings.Skip(check, why);
      continue;
    }
    const std::string which = CaseWords(*solved);
    const FrdReader::NodalBlock* displacements = model.Block(*solved, "DISP");
    if (!displacements || displacements->components < 3)
      return Trouble(which + ": the results file holds no displacements to check the work of the loads with.");
    const kestrum::Result<double> strain =
        PrintedStrain(deck, printed, *elements, *sums, elementStep, totalStep, solved->set + 1);
    if (!strain) return strain.problem();
    SpreadLoads spread;
    if (mesh && !step.bodyLoads.empty()) spread = SpreadBodyLoads(deck, step, *mesh, Vec{});
    if (!spread.known) {
      findings.Skip(check, "its body loads name elements the deck does not define, or lie outside a material's table");
      continue;
    }
    Work work;
    const double roundOff = kSolverRoundOff * deck.modulus * ModelSize(deck) * LargestLength(displacements);
    if (kestrum::Status added =
            AddWork(model, mesh, step, *displacements, model.Block(*solved, "FORC"), spread, roundOff, which, work);
        !added)
      return added;
    if (kestrum::Status same = Energy(work, *strain, which, findings.totals[k]); !same) return same;
  }
  return kestrum::Ok();
}

kestrum::Result<std::vector<StepAppliedLoads>> AppliedLoads(const SolverDeck& deck) {
  std::vector<StepAppliedLoads> steps;
  // The reader stops at the first line it cannot read, before any request further on.
  if (!deck.readable && deck.loadsAsked) return Trouble("the deck's loads cannot be read");
  if (std::none_of(deck.steps.begin(), deck.steps.end(), [](const DeckStep& s) { return s.loadsShown; })) return steps;
  for (const DeckStep& step : deck.steps) {
    StepAppliedLoads shown;
    shown.asked = step.loadsShown;
    if (shown.asked) {
      for (const auto& [id, force] : NodalForces(deck, step)) {
        shown.forces.ids.push_back(id);
        shown.forces.values.insert(shown.forces.values.end(), force.begin(), force.end());
      }
    }
    steps.push_back(std::move(shown));
  }
  return steps;
}

kestrum::Result<std::vector<ReactionRequest>> ReactionRequests(const SolverDeck& deck, const FerMesh& mesh) {
  std::vector<ReactionRequest> steps;
  if (!deck.readable && deck.reactionsAsked) return Trouble("the deck's restraints cannot be read");
  // Shells and beams: the solver writes its nodal forces at the nodes of the solids it expands them into.
  if (deck.rotations ||
      std::none_of(deck.steps.begin(), deck.steps.end(), [](const DeckStep& s) { return s.reactionsShown; }))
    return steps;
  const bool bodyLoads =
      std::any_of(deck.steps.begin(), deck.steps.end(), [](const DeckStep& s) { return !s.bodyLoads.empty(); });
  const SolvedMesh solved = bodyLoads ? ReadSolvedMesh(deck, mesh) : SolvedMesh{};
  for (const DeckStep& step : deck.steps) {
    ReactionRequest request;
    request.asked = step.reactionsShown;
    if (request.asked) {
      request.restraints = step.reactionRestraints;
      // What a held node's force holds besides its reaction: the loads applied there, and the share
      // of the body loads the solver spread there.
      SpreadLoads spread;
      if (step.reactionsShown && !step.bodyLoads.empty()) {
        if (!solved.whole) return Trouble("its body loads cannot be spread on the mesh: " + solved.notWhole);
        spread = SpreadBodyLoads(deck, step, solved, Vec{});
        if (!spread.known) return Trouble("its body loads name elements the deck does not define");
      }
      const std::map<long, Vec> loads = NodalForces(deck, step);
      for (const auto& [key, restraint] : step.heldBy) {
        const auto [node, dof] = key;
        const auto at = deck.nodes.find(node);
        if (at == deck.nodes.end())
          return Trouble("a restraint holds node " + std::to_string(node) + ", which the deck does not define");
        Vec direction{};
        direction[static_cast<std::size_t>(dof - kDofMoveX)] = 1.0;
        request.held.push_back({node, restraint, InGlobalAxes(deck, node, direction)});
        if (request.carried.count(node)) continue;
        Vec carried{};
        if (const auto load = loads.find(node); load != loads.end()) carried = load->second;
        if (const auto share = spread.atNode.find(node); share != spread.atNode.end())
          carried = Plus(carried, share->second);
        request.carried[node] = carried;
      }
    }
    steps.push_back(std::move(request));
  }
  return steps;
}

kestrum::Result<StepReactions> ReactionsOf(const ReactionRequest& request, const std::vector<long>& ids,
                                           const std::vector<double>& values) {
  std::unordered_map<long, std::size_t> row;
  row.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size() && 3 * i + 2 < values.size(); ++i) row.emplace(ids[i], i);
  StepReactions reactions;
  reactions.totals.assign(request.restraints.size(), Vec{});
  // The held moves come node by node: each node's reaction is the sum of its moves' shares.
  for (std::size_t i = 0; i < request.held.size();) {
    const long node = request.held[i].node;
    const auto found = row.find(node);
    if (found == row.end()) return Trouble("the results give no force at the restrained node " + std::to_string(node));
    const double* f = &values[3 * found->second];
    const auto carried = request.carried.find(node);
    const Vec reaction = Minus({f[0], f[1], f[2]}, carried == request.carried.end() ? Vec{} : carried->second);
    Vec atNode{};
    for (; i < request.held.size() && request.held[i].node == node; ++i) {
      const ReactionRequest::Held& held = request.held[i];
      const Vec share = Scaled(held.direction, Dot(reaction, held.direction));
      atNode = Plus(atNode, share);
      reactions.totals[held.restraint] = Plus(reactions.totals[held.restraint], share);
    }
    reactions.forces.ids.push_back(node);
    reactions.forces.values.insert(reactions.forces.values.end(), atNode.begin(), atNode.end());
  }
  return reactions;
}

}  // namespace fea_detail
