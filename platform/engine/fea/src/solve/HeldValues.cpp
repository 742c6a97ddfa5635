#include "solve/HeldValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "solve/PrintedAgreement.h"
#include "solve/SolverDofs.h"

namespace fea_detail {

namespace {

std::string HeldFigure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", std::abs(value) < 1e-300 ? 0.0 : value);
  return text;
}

// The row of each node of a block.
std::unordered_map<long, std::size_t> RowsOf(const FrdReader::NodalBlock& block) {
  std::unordered_map<long, std::size_t> rows;
  rows.reserve(block.ids.size());
  for (std::size_t i = 0; i < block.ids.size(); ++i) rows.emplace(block.ids[i], i);
  return rows;
}

// The nodes of the results file that stand for a node of the deck: the node itself where the file
// has it, and the nodes the solver made for it where it is a shell's.
std::vector<long> NodesFor(const SolveModel& model, long node) {
  const auto made = model.mesh.madeFor.find(node);
  if (made != model.mesh.madeFor.end()) return made->second;
  return {node};
}

// A deck node's move as the results file gives it (three components, global axes), and half a
// unit of the last digit of each: the node's own, or the mean of the moves of the nodes the solver
// made for a shell's node, which is the shell node's move. False when the file has none.
bool MoveOf(const SolveModel& model, const FrdReader::NodalBlock& block,
            const std::unordered_map<long, std::size_t>& rows, long node, Triple3& move, Triple3& rounding) {
  const std::vector<long> nodes = NodesFor(model, node);
  const std::size_t width = static_cast<std::size_t>(block.components);
  move = rounding = Triple3{};
  for (long id : nodes) {
    const auto row = rows.find(id);
    if (row == rows.end() || width * row->second + 2 >= block.values.size()) return false;
    for (std::size_t i = 0; i < 3; ++i) {
      const double u = block.values[width * row->second + i];
      move[i] += u / static_cast<double>(nodes.size());
      rounding[i] += FileRounding(u) / static_cast<double>(nodes.size());
    }
  }
  return true;
}

double LargestLength(const FrdReader::NodalBlock& block) {
  double largest = 0.0;
  const std::size_t width = static_cast<std::size_t>(block.components);
  for (std::size_t i = 0; i + 2 < block.values.size(); i += width)
    largest = std::max(largest, std::hypot(block.values[i], block.values[i + 1], block.values[i + 2]));
  return largest;
}

// "along z", or along a node's own axis by its components.
std::string AlongWords(const Triple3& direction) {
  constexpr const char* kAxes[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i)
    if (std::abs(direction[i]) == 1.0) return std::string("along ") + (direction[i] < 0 ? "-" : "") + kAxes[i];
  return "along (" + HeldFigure(direction[0]) + ", " + HeldFigure(direction[1]) + ", " + HeldFigure(direction[2]) + ")";
}

// The held moves of one case: each along its direction at its value (nought in a mode).
kestrum::Status MovesHeld(const SolveModel& model, const SolvedCase& solved, const FrdReader::NodalBlock& block,
                          bool mode) {
  const DeckStep& step = model.Step(solved);
  const std::unordered_map<long, std::size_t> rows = RowsOf(block);
  const double largest = LargestLength(block);
  std::size_t held = 0, differ = 0;
  double worstGap = -1.0, worstGot = 0.0, worstValue = 0.0, worstAllowed = 0.0;
  long worstNode = 0;
  Triple3 worstDirection{};
  for (const auto& [key, value] : step.held) {
    const auto [node, dof] = key;
    if (dof < kDofMoveX || dof > kDofMoveZ) continue;
    Triple3 move{}, rounding{};
    if (!MoveOf(model, block, rows, node, move, rounding)) continue;
    Triple3 axis{};
    axis[static_cast<std::size_t>(dof - kDofMoveX)] = 1.0;
    const Triple3 direction = InGlobalAxes(model.deck, node, axis);
    const double wanted = mode ? 0.0 : value;
    const double got = Dot(move, direction);
    const bool turnedShell = direction != axis && model.mesh.madeFor.count(node) != 0;
    const double floor = (turnedShell ? kTurnedShellHeldRoundOff : kHeldRoundOff) * largest;
    const double allowed = std::abs(direction[0]) * rounding[0] + std::abs(direction[1]) * rounding[1] +
                           std::abs(direction[2]) * rounding[2] + floor;
    ++held;
    const double gap = std::abs(got - wanted);
    if (gap <= allowed) continue;
    ++differ;
    if (gap > worstGap)
      worstGap = gap, worstGot = got, worstValue = wanted, worstAllowed = allowed, worstNode = node,
      worstDirection = direction;
  }
  if (!differ) return kestrum::Ok();
  return kestrum::Problem{
      "the displacements of " + model.frdName + " do not hold where the deck holds them: in " + solved.name + " node " +
          std::to_string(worstNode) + " moves " + HeldFigure(worstGot) + " m " + AlongWords(worstDirection) +
          " where the deck holds it at " + HeldFigure(worstValue) + " m (at most " + HeldFigure(worstAllowed) +
          " m apart accepted; " + std::to_string(differ) + " of the " + std::to_string(held) + " held moves differ)",
      {},
      0};
}

// The held temperatures of one heat case, at every node of the results file that stands for a
// held node, within kTemperatureAgreement of the largest held.
kestrum::Status TemperaturesHeld(const SolveModel& model, const SolvedCase& solved,
                                 const FrdReader::NodalBlock& block) {
  const std::map<long, double> held = HeldTemperatures(model.Step(solved));
  double scale = 0.0;
  for (const auto& [node, value] : held) scale = std::max(scale, std::abs(value));
  const std::unordered_map<long, std::size_t> rows = RowsOf(block);
  std::size_t differ = 0, weighed = 0;
  std::string first;
  for (const auto& [node, value] : held) {
    std::vector<long> nodes = NodesFor(model, node);
    if (nodes.size() > 1 || nodes.front() != node) nodes.push_back(node);
    for (long id : nodes) {
      const auto row = rows.find(id);
      // A node of no element may have no value: the blocks' wholeness is checked over the elements' nodes.
      if (row == rows.end() || row->second >= block.values.size()) continue;
      ++weighed;
      const double got = block.values[row->second * static_cast<std::size_t>(block.components)];
      if (std::abs(got - value) <= kTemperatureAgreement * scale) continue;
      if (differ++ == 0)
        first = "node " + std::to_string(id) + (id == node ? "" : " (made for node " + std::to_string(node) + ")") +
                " has " + HeldFigure(got) + " where the deck holds it at " + HeldFigure(value);
    }
  }
  if (!differ) return kestrum::Ok();
  return kestrum::Problem{"the temperatures of " + model.frdName + " are not those the deck prescribes: in " +
                              solved.name + " " + first + " (" + std::to_string(differ) + " of the " +
                              std::to_string(weighed) + " nodes differ)",
                          {},
                          0};
}

std::string Position(const Triple3& x) {
  return "(" + HeldFigure(x[0]) + ", " + HeldFigure(x[1]) + ", " + HeldFigure(x[2]) + ") m";
}

// The node of the file furthest from where the deck puts it, and how many lie off.
struct OffDeck {
  std::size_t weighed = 0, off = 0;
  double worstExcess = -1.0;
  std::string worst;

  // `written` against `placed`, each coordinate within `allowed`; `what` names the node.
  void Weigh(const Triple3& written, const Triple3& placed, const Triple3& allowed, const std::string& what) {
    ++weighed;
    double excess = 0.0;
    for (int i = 0; i < 3; ++i) excess = std::max(excess, std::abs(written[i] - placed[i]) - allowed[i]);
    if (!(excess > 0.0) && std::isfinite(excess)) return;
    ++off;
    if (!(excess > worstExcess) && std::isfinite(worstExcess)) return;
    worstExcess = std::isfinite(excess) ? excess : INFINITY;
    worst = what + " " + Position(written) + ", " + HeldFigure(Length(Minus(written, placed))) + " m from the deck's " +
            Position(placed) + ", where at most " + HeldFigure(std::max({allowed[0], allowed[1], allowed[2]})) +
            " m along an axis is accepted";
  }
};

}  // namespace

kestrum::Status CheckNodePositions(const SolveModel& model, SolveFindings& findings) {
  const FerMesh& file = model.results.mesh;
  const SolverDeck& deck = model.deck;
  if (deck.tiedUnknown) {
    findings.Skip("the positions of the results file's nodes",
                  "a tie names a surface the checks do not list, whose nodes the solver may move");
    return kestrum::Ok();
  }
  std::unordered_map<long, Triple3> written;
  written.reserve(file.nodeIds.size());
  OffDeck found;
  for (std::size_t n = 0; n < file.nodeIds.size() && 3 * n + 2 < file.coordinates.size(); ++n) {
    const long id = file.nodeIds[n];
    const Triple3 at{file.coordinates[3 * n], file.coordinates[3 * n + 1], file.coordinates[3 * n + 2]};
    written.emplace(id, at);
    const auto placed = deck.nodes.find(id);
    if (placed == deck.nodes.end()) continue;
    // The solver moves a tied node onto the face it follows: 1.8e-5 m along the face on the sample
    // assembly.
    if (deck.tiedNodes.count(id)) continue;
    Triple3 allowed{};
    for (int i = 0; i < 3; ++i) allowed[i] = WrittenRounding(placed->second[i], at[i]);
    found.Weigh(at, placed->second, allowed, "node " + std::to_string(id) + " lies at");
  }
  // The solver places a shell node's own nodes on either face, at half the thickness along its
  // normal, and in a quadratic shell's corner one in the middle: their mean is the shell node.
  for (const auto& [id, made] : model.mesh.madeFor) {
    const auto placed = deck.nodes.find(id);
    if (placed == deck.nodes.end() || made.empty()) continue;
    Triple3 mean{}, allowed{};
    bool all = true;
    for (long node : made) {
      const auto at = written.find(node);
      all = all && at != written.end();
      if (!all) break;
      for (int i = 0; i < 3; ++i) {
        mean[i] += at->second[i] / static_cast<double>(made.size());
        allowed[i] += WrittenRounding(at->second[i], at->second[i]) / static_cast<double>(made.size());
      }
    }
    if (all)
      found.Weigh(mean, placed->second, allowed,
                  "the nodes the solver made for shell node " + std::to_string(id) + " lie about");
  }
  if (!found.off) return kestrum::Ok();
  return kestrum::Problem{"the nodes of " + model.frdName + " are not where the deck " + model.deckName +
                              " puts them: " + found.worst + " (" + std::to_string(found.off) + " of the " +
                              std::to_string(found.weighed) + " nodes lie elsewhere)",
                          {},
                          0};
}

kestrum::Status CheckHeldValues(const SolveModel& model, SolveFindings& findings) {
  if (model.deck.shells && !model.mesh.placed) {
    findings.Skip("the values held at the shells' nodes",
                  "the nodes the solver makes for a shell are placed on its mesh, and " + model.mesh.notWhole);
    return kestrum::Ok();
  }
  for (const SolvedCase& solved : model.cases) {
    const DeckStep& step = model.Step(solved);
    if (step.procedure == "HEAT TRANSFER") {
      const FrdReader::NodalBlock* temperatures = model.Block(solved, "NDTEMP");
      if (!temperatures || temperatures->components < 1) continue;
      if (kestrum::Status same = TemperaturesHeld(model, solved, *temperatures); !same) return same;
      continue;
    }
    const FrdReader::NodalBlock* displacements = model.Block(solved, "DISP");
    if (!displacements || displacements->components < 3) continue;
    // A mode's shape is nought at every held move, an enforced one's too; a state under loads is at
    // the value held.
    const bool mode = solved.IsMode();
    if (!mode && !model.UnderLoads(solved)) {
      findings.Skip("the values held in " + solved.name, "the checks do not know a " + step.procedure + " step");
      continue;
    }
    if (kestrum::Status same = MovesHeld(model, solved, *displacements, mode); !same) return same;
  }
  return kestrum::Ok();
}

}  // namespace fea_detail
