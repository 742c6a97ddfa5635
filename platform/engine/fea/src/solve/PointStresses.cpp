#include "solve/PointStresses.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "amg/CaeProgress.h"

namespace fea_detail {

namespace {

using Tensor = std::array<double, kTensorComponents>;

kestrum::Problem StressesDisagree(std::string why) { return {std::move(why), {}, 0}; }

std::string StressFigure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", std::abs(value) < 1e-300 ? 0.0 : value);
  return text;
}

double VonMises(const double* s) {
  const double d = (s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) + (s[2] - s[0]) * (s[2] - s[0]);
  return std::sqrt(0.5 * d + 3 * (s[3] * s[3] + s[4] * s[4] + s[5] * s[5]));
}

double LargestMagnitude(const double* values, std::size_t count) {
  double largest = 0.0;
  for (std::size_t i = 0; i < count; ++i) largest = std::max(largest, std::abs(values[i]));
  return largest;
}

// The printed points of `element` in global axes (six components a point), and the share of
// their largest component their rounding may take; none when the element has no printed points,
// has other points than the solver computes it with, or axes the mesh does not know.
struct GlobalPoints {
  std::vector<double> values;
  double rounding = kPrintedRounding;
};

// `row`: the element's in `printed`, or IdRows::kNone.
GlobalPoints PrintedPoints(const SolvedElement& element, const PointTensors& printed, std::size_t row) {
  GlobalPoints global;
  if (row == IdRows::kNone || printed.points[row] != PointCount(element.kind)) return global;
  const std::vector<double>& values = printed.values[row];
  if (!printed.ownAxes[row]) {
    global.values = values;
    return global;
  }
  if (!element.shell) return global;
  // Turned to global axes, each component sums three of the local ones' roundings.
  global.rounding = 3 * kPrintedRounding;
  for (std::size_t p = 0; p + kTensorComponents <= values.size(); p += kTensorComponents) {
    const Tensor turned = TensorFromAxes(element.axes, &values[p]);
    global.values.insert(global.values.end(), turned.begin(), turned.end());
  }
  return global;
}

// A node's stresses as the solver makes them from the points: the sum of the elements' values at
// it, how many elements, and how far their printed rounding may carry the mean.
struct NodeMean {
  Tensor sum{};
  int elements = 0;
  double printedError = 0.0;
  bool whole = true;
};

}  // namespace

IdRows::IdRows(const std::vector<long>& ids) {
  // Room for twice the ids: a file of ours numbers them 1..N.
  const long bound = static_cast<long>(2 * ids.size() + 16);
  long largest = -1;
  for (long id : ids)
    if (id >= 0 && id < bound) largest = std::max(largest, id);
  table_.assign(static_cast<std::size_t>(largest + 1), kNone);
  for (std::size_t row = 0; row < ids.size(); ++row) {
    const long id = ids[row];
    if (id >= 0 && id < bound) {
      std::size_t& held = table_[static_cast<std::size_t>(id)];
      if (held == kNone) held = row;
    } else {
      others_.emplace(id, row);
    }
  }
}

std::size_t IdRows::Of(long id) const {
  if (id >= 0 && static_cast<std::size_t>(id) < table_.size()) return table_[static_cast<std::size_t>(id)];
  const auto found = others_.find(id);
  return found == others_.end() ? kNone : found->second;
}

const std::vector<std::size_t>& PointStressChecks::RowsOfIds::Of(const std::vector<long>& keys,
                                                                 const std::vector<long>& ids) {
  if (made_ && ids == ids_) return rows_;
  const IdRows rows(ids);
  rows_.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) rows_[i] = rows.Of(keys[i]);
  ids_ = ids;
  made_ = true;
  return rows_;
}

namespace {

// Each node of the mesh's elements once, by id.
std::vector<long> NodesOfElements(const SolvedMesh& mesh) {
  std::vector<long> nodes;
  for (const SolvedElement& element : mesh.elements)
    nodes.insert(nodes.end(), element.nodes.begin(), element.nodes.begin() + NodeCount(element.kind));
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  return nodes;
}

}  // namespace

PointStressChecks::PointStressChecks(const SolvedMesh& mesh)
    : mesh_(mesh), nodeIds_(NodesOfElements(mesh)), nodeNumbers_(nodeIds_) {
  positions_.reserve(nodeIds_.size());
  positionRoundings_.reserve(nodeIds_.size());
  fromFile_.reserve(nodeIds_.size());
  for (long id : nodeIds_) {
    const Triple3& at = mesh.positions.at(id);
    const bool written = mesh.fromFile.at(id);
    positions_.push_back(at);
    fromFile_.push_back(written);
    positionRoundings_.push_back({written ? FileRounding(at[0]) : 0.0, written ? FileRounding(at[1]) : 0.0,
                                  written ? FileRounding(at[2]) : 0.0});
  }
  elementIds_.reserve(mesh.elements.size());
  elements_.reserve(mesh.elements.size());
  std::vector<ElementPoint> points;
  for (const SolvedElement& element : mesh.elements) {
    CaeLongStep::Tick();
    ElementWork work;
    Triple3 at[kMaxElementNodes];
    for (int k = 0; k < NodeCount(element.kind); ++k) {
      work.nodes[k] = nodeNumbers_.Of(element.nodes[k]);
      at[k] = positions_[work.nodes[k]];
    }
    work.firstPoint = points_.size();
    work.hasPoints = ElementPoints(element.kind, at, points);
    if (work.hasPoints) points_.insert(points_.end(), points.begin(), points.end());
    elementIds_.push_back(element.id);
    elements_.push_back(work);
  }
}

kestrum::Status PointStressChecks::CompareNodalStresses(const PointTensors& printed, const FrdReader::NodalBlock& nodal,
                                                        const StressSource& source) {
  if (nodal.components != kTensorComponents) return kestrum::Ok();
  const std::vector<std::size_t>& rows = printedRows_.Of(elementIds_, printed.ids);
  // The means by node number.
  std::vector<NodeMean> means(nodeIds_.size());
  double atNodes[kMaxElementNodes * kTensorComponents];
  for (std::size_t e = 0; e < mesh_.elements.size(); ++e) {
    CaeLongStep::Tick();
    const SolvedElement& element = mesh_.elements[e];
    const int count = NodeCount(element.kind);
    const GlobalPoints points = PrintedPoints(element, printed, rows[e]);
    if (points.values.empty()) {
      for (int k = 0; k < count; ++k) means[elements_[e].nodes[k]].whole = false;
      continue;
    }
    ExtrapolateToNodes(element.kind, points.values.data(), atNodes);
    const double error = ExtrapolationGrowth(element.kind) * points.rounding *
                         LargestMagnitude(points.values.data(), points.values.size());
    for (int k = 0; k < count; ++k) {
      NodeMean& mean = means[elements_[e].nodes[k]];
      for (int c = 0; c < kTensorComponents; ++c) mean.sum[c] += atNodes[k * kTensorComponents + c];
      ++mean.elements;
      mean.printedError = std::max(mean.printedError, error);
    }
  }
  std::size_t compared = 0, differ = 0;
  long worst = 0, peak = 0;
  Tensor worstMade{}, peakMade{};
  double worstFile = -1.0, peakFile = -1.0, worstPrinted = -1.0;
  for (std::size_t i = 0; i < nodal.ids.size(); ++i) {
    const std::size_t number = nodeNumbers_.Of(nodal.ids[i]);
    if (number == IdRows::kNone) continue;
    const NodeMean& mean = means[number];
    if (!mean.whole || mean.elements == 0) continue;
    const double* file = &nodal.values[i * kTensorComponents];
    Tensor made;
    bool same = true;
    for (int c = 0; c < kTensorComponents; ++c) {
      made[c] = mean.sum[c] / mean.elements;
      const double allowed = kRoundingMargin * (FileRounding(file[c]) + mean.printedError);
      same = same && std::abs(made[c] - file[c]) <= allowed;
    }
    ++compared;
    const double fileVonMises = VonMises(file);
    if (fileVonMises > peakFile) peakFile = fileVonMises, peak = nodal.ids[i], peakMade = made;
    if (same) continue;
    ++differ;
    if (VonMises(made.data()) > worstPrinted)
      worstPrinted = VonMises(made.data()), worst = nodal.ids[i], worstMade = made, worstFile = fileVonMises;
  }
  if (!differ) return kestrum::Ok();
  std::string why = "the stresses of " + source.frdName + " are not those the solver printed in " + source.datName +
                    ": in " + source.where + " node " + std::to_string(worst) + " has a von Mises stress of " +
                    StressFigure(worstFile) +
                    " N/m^2 where the printed stresses, extrapolated to the nodes and averaged " +
                    "as the solver makes them, give " + StressFigure(VonMises(worstMade.data())) + " N/m^2 (" +
                    std::to_string(differ) + " of the " + std::to_string(compared) + " nodes differ)";
  why += "; the file's largest, " + StressFigure(peakFile) + " N/m^2 at node " + std::to_string(peak) +
         ", is printed as " + StressFigure(VonMises(peakMade.data())) + " N/m^2";
  return StressesDisagree(why);
}

namespace {

// The isotropic law at a point: Lame's constants and the thermal strain.
struct PointLaw {
  double lambda = 0.0, mu = 0.0, thermal = 0.0;
};

// The material's law at a point of `element`, at the temperatures of `step` when the deck gives
// any; its thermal strain counted when `heated`.
bool LawAt(const SolvedMesh& mesh, const SolverDeck& deck, const DeckStep& step, const SolvedElement& element,
           const ElementPoint& point, bool heated, PointLaw& law) {
  const DeckMaterial& material = *element.material;
  const bool thermal = deck.thermal;
  double t1 = 0.0, t0 = 0.0;
  if (thermal && !PointTemperatures(deck, step, mesh, element, point, t1, t0)) return false;
  const double modulus = material.elastic.At(0, thermal ? &t1 : nullptr);
  const double poisson = material.elastic.At(1, thermal ? &t1 : nullptr);
  if (!std::isfinite(modulus) || !std::isfinite(poisson)) return false;
  law.lambda = modulus * poisson / ((1 + poisson) * (1 - 2 * poisson));
  law.mu = modulus / (2 * (1 + poisson));
  if (thermal && heated && !material.expansion.rows.empty()) {
    const double zero = material.expansionZero;
    law.thermal = material.expansion.At(0, &t1) * (t1 - zero) - material.expansion.At(0, &t0) * (t0 - zero);
  }
  return std::isfinite(law.thermal);
}

// The stress of a displacement gradient `g` (g[i][j] = d u_i / d x_j) under `law`, the thermal
// strain taken off when `withThermal`.
Tensor StressOf(const double (&g)[3][3], const PointLaw& law, bool withThermal) {
  const double thermal = withThermal ? law.thermal : 0.0;
  const double strains[3] = {g[0][0] - thermal, g[1][1] - thermal, g[2][2] - thermal};
  const double volume = strains[0] + strains[1] + strains[2];
  return {law.lambda * volume + 2 * law.mu * strains[0],
          law.lambda * volume + 2 * law.mu * strains[1],
          law.lambda * volume + 2 * law.mu * strains[2],
          law.mu * (g[0][1] + g[1][0]),
          law.mu * (g[1][2] + g[2][1]),
          law.mu * (g[2][0] + g[0][2])};
}

// What the results file's rounding may move at each node of an element, the same at each of its
// points: each displacement component, and each coordinate where the file gives the node's position.
struct NodeRoundings {
  double displacement[kMaxElementNodes][3];
  double position[kMaxElementNodes][3];
  bool fromFile[kMaxElementNodes];
};

// How far the stress at a point may lie from the solver's for the rounding of the results file:
// of each displacement, and of each position the file gives.
Tensor RoundingOfFile(const SolvedElement& element, const ElementPoint& point, const NodeRoundings& roundings,
                      const double (&g)[3][3], const PointLaw& law) {
  Tensor bound{};
  auto add = [&](const double(&dg)[3][3]) {
    const Tensor change = StressOf(dg, law, false);
    for (int c = 0; c < kTensorComponents; ++c) bound[c] += std::abs(change[c]);
  };
  for (int k = 0; k < NodeCount(element.kind); ++k) {
    const Triple3& gradient = point.gradient[k];
    for (int i = 0; i < 3; ++i) {
      // A displacement along i at node k moves row i of the gradient.
      double dg[3][3] = {};
      for (int j = 0; j < 3; ++j) dg[i][j] = gradient[j] * roundings.displacement[k][i];
      add(dg);
    }
    if (!roundings.fromFile[k]) continue;
    for (int d = 0; d < 3; ++d) {
      // Node k moved along d changes the gradient by -(column d of g) times the node's gradient.
      double dg[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) dg[i][j] = -g[i][d] * gradient[j] * roundings.position[k][d];
      add(dg);
    }
  }
  return bound;
}

// The largest displacement of a block, in words: its length and its node.
std::string LargestDisplacement(const FrdReader::NodalBlock& displacements) {
  double largest = -1.0;
  long node = 0;
  for (std::size_t i = 0; i < displacements.ids.size(); ++i) {
    const double* u = &displacements.values[i * displacements.components];
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (length > largest) largest = length, node = displacements.ids[i];
  }
  return StressFigure(std::max(largest, 0.0)) + " m, at node " + std::to_string(node);
}

}  // namespace

kestrum::Status PointStressChecks::CompareDisplacementStresses(const SolverDeck& deck, const DeckStep& step,
                                                               bool heated, const PointTensors& printed,
                                                               const FrdReader::NodalBlock& displacements,
                                                               const StressSource& source) {
  if (displacements.components < 3) return kestrum::Ok();
  const std::vector<std::size_t>& printedRows = printedRows_.Of(elementIds_, printed.ids);
  const std::vector<std::size_t>& rows = displacementRows_.Of(nodeIds_, displacements.ids);
  double peak = 0.0;
  for (const std::vector<double>& values : printed.values)
    peak = std::max(peak, LargestMagnitude(values.data(), values.size()));
  // Figures of no weight against the largest stress printed: the solver's round-off.
  const double floor = 1e-12 * peak;
  std::size_t compared = 0, differ = 0;
  // The point and component where the displacements' stress lies furthest from the printed one.
  long worstElement = 0;
  int worstPoint = 0, worstComponent = 0;
  double worstGap = -1.0, worstMade = 0.0, worstPrinted = 0.0;
  for (std::size_t e = 0; e < mesh_.elements.size(); ++e) {
    CaeLongStep::Tick();
    const SolvedElement& element = mesh_.elements[e];
    const ElementWork& work = elements_[e];
    const GlobalPoints shown = PrintedPoints(element, printed, printedRows[e]);
    if (shown.values.empty()) continue;
    const int count = NodeCount(element.kind);
    const double* u[kMaxElementNodes];
    bool whole = true;
    for (int k = 0; k < count && whole; ++k) {
      const std::size_t row = rows[work.nodes[k]];
      whole = row != IdRows::kNone;
      if (whole) u[k] = &displacements.values[row * displacements.components];
    }
    if (!whole || !work.hasPoints) continue;
    NodeRoundings roundings;
    for (int k = 0; k < count; ++k) {
      const std::size_t node = work.nodes[k];
      for (int i = 0; i < 3; ++i) roundings.displacement[k][i] = FileRounding(u[k][i]);
      roundings.fromFile[k] = fromFile_[node];
      for (int d = 0; d < 3; ++d) roundings.position[k][d] = positionRoundings_[node][d];
    }
    const ElementPoint* points = &points_[work.firstPoint];
    const std::size_t pointCount = static_cast<std::size_t>(PointCount(element.kind));
    for (std::size_t p = 0; p < pointCount; ++p) {
      PointLaw law;
      if (!LawAt(mesh_, deck, step, element, points[p], heated, law)) continue;
      double g[3][3] = {};
      for (int k = 0; k < count; ++k)
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) g[i][j] += u[k][i] * points[p].gradient[k][j];
      const Tensor made = StressOf(g, law, true);
      const Tensor rounding = RoundingOfFile(element, points[p], roundings, g, law);
      const double* shownAt = &shown.values[p * kTensorComponents];
      const double printedRounding = shown.rounding * LargestMagnitude(shownAt, kTensorComponents);
      bool same = true;
      for (int c = 0; c < kTensorComponents; ++c) {
        const double gap = std::abs(made[c] - shownAt[c]);
        if (gap <= kRoundingMargin * (rounding[c] + printedRounding) + floor) continue;
        same = false;
        if (gap > worstGap)
          worstGap = gap, worstMade = made[c], worstPrinted = shownAt[c], worstElement = element.id,
          worstPoint = static_cast<int>(p) + 1, worstComponent = c;
      }
      ++compared;
      if (!same) ++differ;
    }
  }
  if (!differ) return kestrum::Ok();
  constexpr const char* kComponentNames[kTensorComponents] = {"XX", "YY", "ZZ", "XY", "YZ", "ZX"};
  return StressesDisagree(
      "the displacements of " + source.frdName + " (the largest " + LargestDisplacement(displacements) +
      ") do not give the stresses the solver printed in " + source.datName + ": in " + source.where +
      " at integration point " + std::to_string(worstPoint) + " of element " + std::to_string(worstElement) +
      " they give a stress of " + StressFigure(worstMade) + " N/m^2 (" + kComponentNames[worstComponent] +
      ") where the solver printed " + StressFigure(worstPrinted) + " N/m^2 (" + std::to_string(differ) + " of the " +
      std::to_string(compared) + " points differ)");
}

}  // namespace fea_detail
