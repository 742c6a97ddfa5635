#include "solve/Balance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "solve/BodyLoads.h"
#include "solve/DeckReader.h"
#include "solve/DeckText.h"
#include "solve/NodeAxes.h"
#include "solve/SolverDofs.h"

namespace fea_detail {

namespace {

// A problem of no file in particular.
kestrum::Problem Trouble(std::string message) { return {std::move(message), {}, 0}; }

using Vec = Triple3;
using Deck = SolverDeck;
using StepLoads = DeckStep;

bool Checkable(const Deck& deck) {
  if (!deck.readable || deck.beams || deck.otherSteps || deck.steps.empty()) return false;
  for (const StepLoads& step : deck.steps)
    if (!step.isStatic || !step.forcesWritten) return false;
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

// Non-finite values anywhere in the results.
kestrum::Status Finite(const std::vector<FrdReader::StepVectors>& results) {
  for (std::size_t k = 0; k < results.size(); ++k)
    for (const auto& [what, vectors] :
         {std::pair{"displacement", &results[k].displacements}, std::pair{"nodal force", &results[k].forces}})
      for (std::size_t i = 0; i < vectors->values.size(); ++i)
        if (!std::isfinite(vectors->values[i]))
          return Trouble("The solver's results hold a " + std::string(what) + " that is not a finite number (node " +
                         std::to_string(vectors->ids[i / 3]) + ", result case " + std::to_string(k + 1) +
                         "): the answer cannot be trusted.");
  return kestrum::Ok();
}

// The diagonal of the box around the deck's nodes.
double ModelSize(const Deck& deck) {
  if (deck.nodes.empty()) return 0.0;
  Vec low = deck.nodes.begin()->second, high = low;
  for (const auto& [id, x] : deck.nodes)
    for (std::size_t i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], x[i]);
      high[i] = std::max(high[i], x[i]);
    }
  return std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]);
}

double LargestLength(const FrdReader::NodalVectors& vectors) {
  double largest = 0.0;
  for (std::size_t i = 0; i + 2 < vectors.values.size(); i += 3)
    largest = std::max(largest, std::hypot(vectors.values[i], vectors.values[i + 1], vectors.values[i + 2]));
  return largest;
}

// A static solve of a model that its supports do not hold against rigid motion has no one answer;
// the solver still gives one, and in it the free part moves by many times the model's size.
kestrum::Status HeldAgainstRigidMotion(const Deck& deck, const std::vector<FrdReader::StepVectors>& results) {
  if (!deck.readable || deck.otherSteps || deck.steps.empty() || results.size() < deck.steps.size())
    return kestrum::Ok();
  for (const StepLoads& step : deck.steps)
    if (!step.isStatic) return kestrum::Ok();
  const double size = ModelSize(deck);
  if (!(size > 0.0)) return kestrum::Ok();
  for (std::size_t k = 0; k < deck.steps.size(); ++k) {
    const double ratio = LargestLength(results[k].displacements) / size;
    if (ratio <= kRigidMotionRatio) continue;
    return Trouble("Result case " + std::to_string(k + 1) +
                   ": the model is not held against rigid motion. Its largest displacement is " + Figure(ratio) +
                   " times the model's size, which no elastic body gives: the restraints let the model, or a part "
                   "of it, move or turn freely (a mechanism, such as a plate held along one line only). Restrain "
                   "it in every direction it can move or turn.");
  }
  return kestrum::Ok();
}

// Where the balance places a node of the results: its position and the deck's node it stands for
// (a node the solver made for a shell stands for the shell's node).
struct Placed {
  Vec x{};
  long deckNode = 0;
};

bool Place(const Deck& deck, const SolvedMesh* mesh, long id, Placed& placed) {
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
// about the centre, and the sizes of the forces and moments involved.
struct BalanceSums {
  Vec loads{}, reactions{}, loadMoment{}, reactionMoment{};
  double forceScale = 0, momentScale = 0;
  double thermalScale = 0, thermalMomentScale = 0;  // of a heated step's thermal forces
};

// The step's loads against its supports' reactions, in force and in moment. Accepted: the share
// kBalanceTolerance of the forces involved, the solver's round-off of a heated step's thermal
// forces, and `roundOff`, its round-off of the forces the model's stiffness gives at its
// displacements (times `size` for the moments).
kestrum::Status Weigh(const BalanceSums& sums, const Vec& centre, const std::string& which, double roundOff,
                      double size, AnlCaseTotals& totals) {
  totals.balanceChecked = true;
  totals.loads = sums.loads;
  totals.reactions = sums.reactions;
  const double forceLeft = Length(Plus(sums.loads, sums.reactions));
  const double forceAllowed = kBalanceTolerance * sums.forceScale + kThermalRoundOff * sums.thermalScale + roundOff;
  if (forceLeft > forceAllowed)
    return Trouble(
        which + ": the supports do not balance the loads. Loads applied " + Figures(sums.loads, "N") +
        " (x, y, z); support reactions " + Figures(sums.reactions, "N") + "; left over " + Figure(forceLeft) +
        " N where at most " + Figure(forceAllowed) + " N (" + Figure(kBalanceTolerance * 100) +
        "% of the forces involved, and the solver's round-off) is accepted. The solver's answer cannot be trusted.");
  const double momentLeft = Length(Plus(sums.loadMoment, sums.reactionMoment));
  const double momentAllowed =
      kBalanceTolerance * sums.momentScale + kThermalRoundOff * sums.thermalMomentScale + roundOff * size;
  if (momentLeft > momentAllowed)
    return Trouble(
        which + ": the supports do not balance the moment of the loads about the centre of the model (" +
        Figures(centre, "m") + "). Moment of the loads " + Figures(sums.loadMoment, "N m") +
        "; of the support reactions " + Figures(sums.reactionMoment, "N m") + "; left over " + Figure(momentLeft) +
        " N m where at most " + Figure(momentAllowed) + " N m (" + Figure(kBalanceTolerance * 100) +
        "% of the moments involved, and the solver's round-off) is accepted. The solver's answer cannot be trusted.");
  return kestrum::Ok();
}

kestrum::Status Balance(const Deck& deck, const SolvedMesh* mesh, const StepLoads& step,
                        const FrdReader::StepVectors& results, std::size_t number, AnlCaseTotals& totals) {
  const FrdReader::NodalVectors& forces = results.forces;
  const std::string which = "Result case " + std::to_string(number);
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
    if (!isSupport(id)) {
      sums.forceScale += Length(f);
      sums.momentScale += Length(r) * Length(f);
    }
  }
  for (const auto& [id, m] : nodalCouples) {
    sums.loadMoment = Plus(sums.loadMoment, m);
    if (!isSupport(id)) sums.momentScale += Length(m);
  }
  // Gravity and spin, node by node as the solver spreads them; heating adds no load, only the size
  // of the thermal forces the reactions are weighed against.
  SpreadLoads spread;
  if (mesh) spread = SpreadBodyLoads(deck, step, *mesh, centre);
  if (!spread.known) return kestrum::Ok();
  sums.loads = Plus(sums.loads, spread.total);
  sums.loadMoment = Plus(sums.loadMoment, spread.moment);
  sums.forceScale += spread.scale;
  sums.momentScale += spread.momentScale;
  sums.thermalScale = spread.thermalScale;
  sums.thermalMomentScale = spread.thermalMomentScale;
  std::set<long> supportsMet;
  for (std::size_t i = 0; i < forces.ids.size(); ++i) {
    const long id = forces.ids[i];
    Placed placed;
    if (!Place(deck, mesh, id, placed)) {
      if (!isSupport(id)) continue;
      return Trouble(which + ": the results give a force at node " + std::to_string(id) +
                     ", which the model does not have.");
    }
    if (!isSupport(placed.deckNode)) continue;
    supportsMet.insert(placed.deckNode);
    const Vec fn{forces.values[3 * i], forces.values[3 * i + 1], forces.values[3 * i + 2]};
    const Vec r = Minus(placed.x, centre);
    // The solver's force at a support holds the share of the body loads spread there too.
    const auto share = spread.atNode.find(id);
    const Vec reaction = share == spread.atNode.end() ? fn : Minus(fn, share->second);
    sums.reactions = Plus(sums.reactions, reaction);
    sums.reactionMoment = Plus(sums.reactionMoment, Cross(r, reaction));
    sums.forceScale += Length(fn);
    sums.momentScale += Length(r) * Length(fn);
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
  const double roundOff = kSolverRoundOff * deck.modulus * size * LargestLength(results.displacements);
  return Weigh(sums, centre, which, roundOff, size, totals);
}

// Where the step's printed output gives the strain energy of the whole model, if it does.
enum class EnergyPrinted { No, ByElement, BySetTotals };

EnergyPrinted WholeEnergyPrinted(const Deck& deck, const StepLoads& step) {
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

// Whether the step's loads do all the work on the body: then 1/2 F.u is its strain energy.
bool LoadsDoAllTheWork(const Deck& deck, const StepLoads& step) {
  if (step.enforced || step.bodyLoad || step.loads.empty()) return false;
  for (const auto& [key, value] : step.loads)
    if (key.second < kDofMoveX || key.second > kDofMoveZ || deck.ownAxes.count(key.first)) return false;
  return true;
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
kestrum::Result<double> SumOfSets(const Deck& deck, const SetTotals& totals, std::size_t number) {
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

kestrum::Status Energy(const StepLoads& step, const FrdReader::NodalVectors& displacements, double strain,
                       std::size_t number, AnlCaseTotals& totals) {
  const std::string which = "Result case " + std::to_string(number);
  std::unordered_map<long, std::size_t> at;
  for (std::size_t i = 0; i < displacements.ids.size(); ++i) at.emplace(displacements.ids[i], i);
  double work = 0.0, workScale = 0.0;
  for (const auto& [key, force] : step.loads) {
    const auto [id, dof] = key;
    const auto found = at.find(id);
    if (found == at.end() || 3 * found->second + 2 >= displacements.values.size())
      return Trouble(which + ": the results give no displacement at the loaded node " + std::to_string(id) +
                     ", so the work of the loads cannot be checked.");
    const double term =
        0.5 * force * displacements.values[3 * found->second + static_cast<std::size_t>(dof - kDofMoveX)];
    work += term;
    workScale += std::abs(term);
  }
  totals.energyChecked = true;
  totals.work = work;
  totals.strain = strain;
  const double left = std::abs(work - strain);
  const double allowed = kEnergyTolerance * std::max(workScale, std::abs(strain));
  if (!(left <= allowed))
    return Trouble(which + ": the work of the loads on the computed displacements (1/2 F.u = " + Figure(work) +
                   " J) is not the strain energy the solver reports (" + Figure(strain) + " J); they differ by " +
                   Figure(left) + " J where at most " + Figure(allowed) + " J (" + Figure(kEnergyTolerance * 100) +
                   "%) is accepted. The solver's answer cannot be trusted.");
  return kestrum::Ok();
}

// The strain energy step `k` prints, or a Problem when the printed output lacks it.
kestrum::Result<double> PrintedStrain(const Deck& deck, EnergyPrinted printed, const PrintedEnergies& energies,
                                      std::size_t elementStep, std::size_t totalStep, std::size_t k) {
  if (printed == EnergyPrinted::ByElement) {
    if (energies.elements.size() <= elementStep)
      return Trouble("Result case " + std::to_string(k + 1) +
                     ": the solver printed no element energies to check the displacements with.");
    return SumOfElements(energies.elements[elementStep]);
  }
  if (energies.totals.size() <= totalStep)
    return Trouble("Result case " + std::to_string(k + 1) +
                   ": the solver printed no total strain energy to check the displacements with.");
  return SumOfSets(deck, energies.totals[totalStep], k + 1);
}

// Whether the balance can weigh a step: loads spread through the body, heating and shells need the
// mesh the solver computed on; body loads of other kinds are not weighed.
bool Weighable(const Deck& deck, const StepLoads& step, const SolvedMesh* mesh) {
  if (step.otherBodyLoads) return false;
  const bool spread = !step.bodyLoads.empty() || (deck.thermal && !step.temperatures.empty()) || deck.rotations;
  return !spread || mesh;
}

// One static step: its balance, and its energy where the printed output gives it.
kestrum::Status CheckStep(const Deck& deck, const SolvedMesh* mesh, const StepLoads& step,
                          const FrdReader::StepVectors& results, const PrintedEnergies* energies,
                          std::size_t elementStep, std::size_t totalStep, std::size_t k, AnlCaseTotals& totals) {
  if (!Weighable(deck, step, mesh)) return kestrum::Ok();
  if (kestrum::Status balanced = Balance(deck, mesh, step, results, k + 1, totals); !balanced) return balanced;
  const EnergyPrinted printed = WholeEnergyPrinted(deck, step);
  if (!energies || printed == EnergyPrinted::No || !LoadsDoAllTheWork(deck, step)) return kestrum::Ok();
  const kestrum::Result<double> strain = PrintedStrain(deck, printed, *energies, elementStep, totalStep, k);
  if (!strain) return strain.problem();
  return Energy(step, results.displacements, *strain, k + 1, totals);
}

}  // namespace

kestrum::Status CheckBalance(const Deck& deck, const std::vector<FrdReader::StepVectors>& results,
                             const FerMesh* fileMesh, const PrintedEnergies* energies,
                             std::vector<AnlCaseTotals>* totals) {
  if (totals) totals->clear();
  if (kestrum::Status finite = Finite(results); !finite) return finite;
  if (kestrum::Status held = HeldAgainstRigidMotion(deck, results); !held) return held;
  if (!Checkable(deck)) return kestrum::Ok();
  std::optional<SolvedMesh> solved;
  if (fileMesh) solved = ReadSolvedMesh(deck, *fileMesh);
  const SolvedMesh* mesh = solved && solved->whole ? &*solved : nullptr;
  if (results.size() < deck.steps.size())
    return Trouble("The results file holds " + std::to_string(results.size()) + " result cases where " +
                   std::to_string(deck.steps.size()) + " were solved.");
  // The printed output's steps: those that print element energies, and those that print totals.
  std::size_t elementSteps = 0, totalSteps = 0;
  for (std::size_t k = 0; k < deck.steps.size(); ++k) {
    const StepLoads& step = deck.steps[k];
    const std::size_t elementStep = step.energySets.empty() ? elementSteps : elementSteps++;
    const std::size_t totalStep = step.totalSets.empty() ? totalSteps : totalSteps++;
    if (results[k].forces.ids.empty())
      return Trouble("Result case " + std::to_string(k + 1) +
                     ": the results file holds no support forces to check the solve with.");
    AnlCaseTotals found;
    const kestrum::Status checked = CheckStep(deck, mesh, step, results[k], energies, elementStep, totalStep, k, found);
    if (totals) totals->push_back(found);
    if (!checked) return checked;
  }
  return kestrum::Ok();
}

namespace {

// Every element of the block's set once, and each with as many integration points as the other
// elements of its type: a block cut short ends before its set's last elements or within the
// points of its last one.
kestrum::Status CheckBlockWhole(const Deck& deck, const PrintedBlock& block, std::size_t number,
                                const std::string& file) {
  const std::string what = std::string("the ") + PrintedKindName(block.kind) + " of set " + block.set +
                           " for result case " + std::to_string(number);
  auto refuse = [&](const std::string& why) {
    return kestrum::Problem{what + " " + why + ": the printed output is not whole", file, static_cast<int>(block.line)};
  };
  if (block.kind == PrintedKind::Total) return kestrum::Ok();
  std::map<std::string, std::pair<long, int>> pointsOfType;  // type: its first element and points
  for (std::size_t i = 0; i < block.elements.size(); ++i) {
    const auto element = deck.elements.find(block.elements[i]);
    if (element == deck.elements.end()) continue;
    const std::string& type = element->second.type;
    const auto [first, added] = pointsOfType.try_emplace(type, block.elements[i], block.points[i]);
    if (!added && first->second.second != block.points[i])
      return refuse("give element " + std::to_string(block.elements[i]) + " " + std::to_string(block.points[i]) +
                    " integration point(s) where element " + std::to_string(first->second.first) + " of its type " +
                    type + " has " + std::to_string(first->second.second));
  }
  const auto members = deck.elementSetMembers.find(block.set);
  if (members == deck.elementSetMembers.end() || deck.membersUnknown.count(block.set)) return kestrum::Ok();
  std::set<long> missing(members->second.begin(), members->second.end());
  const std::size_t setSize = missing.size();
  for (long id : block.elements)
    if (!missing.erase(id)) return refuse("give element " + std::to_string(id) + ", which the set does not hold");
  if (!missing.empty())
    return refuse("give " + std::to_string(setSize - missing.size()) + " of the set's " + std::to_string(setSize) +
                  " elements (element " + std::to_string(*missing.begin()) + " among those missing)");
  return kestrum::Ok();
}

}  // namespace

kestrum::Status CheckPrintedWhole(const Deck& deck, const std::vector<PrintedBlock>& blocks, const std::string& file) {
  if (!deck.readable || !deck.printsKnown || deck.otherSteps || deck.steps.empty()) return kestrum::Ok();
  if (std::any_of(deck.steps.begin(), deck.steps.end(), [](const StepLoads& step) { return !step.isStatic; }))
    return kestrum::Ok();
  // The blocks of each kind and set in the file's order: the n-th is printed by the n-th step that
  // asks for it.
  std::map<std::pair<PrintedKind, std::string>, std::vector<const PrintedBlock*>> printed;
  for (const PrintedBlock& block : blocks) printed[{block.kind, block.set}].push_back(&block);
  std::map<std::pair<PrintedKind, std::string>, std::size_t> taken;
  for (std::size_t k = 0; k < deck.steps.size(); ++k)
    for (const auto& [set, kinds] : deck.steps[k].prints)
      for (PrintedKind kind : kinds) {
        const std::vector<const PrintedBlock*>& ofSet = printed[{kind, set}];
        const std::size_t n = taken[{kind, set}]++;
        if (n >= ofSet.size())
          return kestrum::Problem{"the printed output holds no " + std::string(PrintedKindName(kind)) + " of set " +
                                      set + " for result case " + std::to_string(k + 1) +
                                      ", which the deck asks for: it ends before them",
                                  file, 0};
        if (kestrum::Status whole = CheckBlockWhole(deck, *ofSet[n], k + 1, file); !whole) return whole;
      }
  return kestrum::Ok();
}

kestrum::Result<std::vector<PrintedBlock>> CheckPrintedOutput(const std::string& text, const std::string& file,
                                                              const Deck& deck) {
  kestrum::Result<std::vector<PrintedBlock>> blocks = ReadPrintedBlocks(text, file);
  if (!blocks) return blocks.problem();
  if (kestrum::Status whole = CheckPrintedWhole(deck, *blocks, file); !whole) return whole.problem();
  return blocks;
}

kestrum::Result<std::vector<StepAppliedLoads>> AppliedLoads(const Deck& deck, std::string_view text) {
  std::vector<StepAppliedLoads> steps;
  // The parser stops at the first line it cannot read, before any request further on.
  if (!deck.readable && text.find(kAppliedLoadsRequest) != std::string_view::npos)
    return Trouble("the deck's loads cannot be read");
  if (std::none_of(deck.steps.begin(), deck.steps.end(), [](const StepLoads& s) { return s.loadsShown; })) return steps;
  for (const StepLoads& step : deck.steps) {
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

kestrum::Result<std::vector<ReactionRequest>> ReactionRequests(const Deck& deck, std::string_view text) {
  std::vector<ReactionRequest> steps;
  if (!deck.readable && text.find(kReactionsRequest) != std::string_view::npos)
    return Trouble("the deck's restraints cannot be read");
  // Shells and beams: the solver writes its nodal forces at the nodes of the solids it expands them into.
  if (deck.rotations ||
      std::none_of(deck.steps.begin(), deck.steps.end(), [](const StepLoads& s) { return s.reactionsShown; }))
    return steps;
  for (const StepLoads& step : deck.steps) {
    ReactionRequest request;
    request.asked = step.reactionsShown;
    if (request.asked) {
      request.restraints = step.reactionRestraints;
      const std::map<long, Vec> loads = NodalForces(deck, step);
      for (const auto& [key, restraint] : step.heldBy) {
        const auto [node, dof] = key;
        const auto at = deck.nodes.find(node);
        if (at == deck.nodes.end())
          return Trouble("a restraint holds node " + std::to_string(node) + ", which the deck does not define");
        Vec direction{};
        direction[static_cast<std::size_t>(dof - kDofMoveX)] = 1.0;
        request.held.push_back({node, restraint, InGlobalAxes(deck, node, direction)});
        if (const auto load = loads.find(node); load != loads.end()) request.loads[node] = load->second;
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
    const auto load = request.loads.find(node);
    const Vec reaction = Minus({f[0], f[1], f[2]}, load == request.loads.end() ? Vec{} : load->second);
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
