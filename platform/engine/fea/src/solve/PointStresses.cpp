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

PointStressChecks::PointStressChecks(const SolvedMesh& mesh, const FieldGeometry& geometry)
    : mesh_(mesh), geometry_(geometry) {
  const std::size_t nodes = geometry.Mesh().nodeIds.size();
  fromFile_.reserve(nodes);
  for (std::size_t row = 0; row < nodes; ++row) {
    const Triple3& rounding = geometry.Rounding(row);
    fromFile_.push_back(rounding[0] != 0.0 || rounding[1] != 0.0 || rounding[2] != 0.0);
  }
  elementIds_.reserve(mesh.elements.size());
  for (const SolvedElement& element : mesh.elements) elementIds_.push_back(element.id);
}

kestrum::Status PointStressChecks::CompareNodalStresses(const PointTensors& printed, const FrdReader::NodalBlock& nodal,
                                                        const StressSource& source) {
  if (nodal.components != kTensorComponents) return kestrum::Ok();
  const std::vector<std::size_t>& rows = printedRows_.Of(elementIds_, printed.ids);
  // The means by node number.
  std::vector<NodeMean> means(geometry_.Mesh().nodeIds.size());
  double atNodes[kMaxElementNodes * kTensorComponents];
  for (std::size_t e = 0; e < mesh_.elements.size(); ++e) {
    CaeLongStep::Tick();
    const SolvedElement& element = mesh_.elements[e];
    const int count = NodeCount(element.kind);
    const GlobalPoints points = PrintedPoints(element, printed, rows[e]);
    if (points.values.empty()) {
      for (int k = 0; k < count; ++k) means[geometry_.Rows(e)[k]].whole = false;
      continue;
    }
    ExtrapolateToNodes(element.kind, points.values.data(), atNodes);
    const double error = ExtrapolationGrowth(element.kind) * points.rounding *
                         LargestMagnitude(points.values.data(), points.values.size());
    for (int k = 0; k < count; ++k) {
      NodeMean& mean = means[geometry_.Rows(e)[k]];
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
    const std::size_t number = geometry_.Row(nodal.ids[i]);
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
struct LameLaw {
  double lambda = 0.0, mu = 0.0, thermal = 0.0;
};

// The material's law at a point of `element`, at the temperatures of `step` when the deck gives
// any; its thermal strain counted when `heated`.
bool LawAt(const SolvedMesh& mesh, const SolverDeck& deck, const DeckStep& step, const SolvedElement& element,
           const ElementPoint& point, bool heated, LameLaw& law) {
  IsotropicLaw at;
  if (!LawAtPoint(deck, step, mesh, element, point, heated, at)) return false;
  law = {at.Lambda(), at.Mu(), at.thermal};
  return true;
}

// The stress of a displacement gradient `g` (g[i][j] = d u_i / d x_j) under `law`, the thermal
// strain taken off when `withThermal`.
Tensor StressOf(const double (&g)[3][3], const LameLaw& law, bool withThermal) {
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
                      const double (&g)[3][3], const LameLaw& law) {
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
  const std::vector<std::size_t>& rows = displacementRows_.Of(geometry_.Mesh().nodeIds, displacements.ids);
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
    const auto& nodes = geometry_.Rows(e);
    const bool hasPoints = geometry_.HasPoints(e);
    const GlobalPoints shown = PrintedPoints(element, printed, printedRows[e]);
    if (shown.values.empty()) continue;
    const int count = NodeCount(element.kind);
    const double* u[kMaxElementNodes];
    bool whole = true;
    for (int k = 0; k < count && whole; ++k) {
      const std::size_t row = rows[nodes[k]];
      whole = row != IdRows::kNone;
      if (whole) u[k] = &displacements.values[row * displacements.components];
    }
    if (!whole || !hasPoints) continue;
    NodeRoundings roundings;
    for (int k = 0; k < count; ++k) {
      const std::size_t node = nodes[k];
      for (int i = 0; i < 3; ++i) roundings.displacement[k][i] = FileRounding(u[k][i]);
      roundings.fromFile[k] = fromFile_[node];
      for (int d = 0; d < 3; ++d) roundings.position[k][d] = geometry_.Rounding(node)[d];
    }
    const ElementPoint* points = geometry_.Points(e);
    const std::size_t pointCount = static_cast<std::size_t>(PointCount(element.kind));
    for (std::size_t p = 0; p < pointCount; ++p) {
      LameLaw law;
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

namespace {

std::string ForceFigures(const double* f) {
  return "(" + StressFigure(f[0]) + ", " + StressFigure(f[1]) + ", " + StressFigure(f[2]) + ") N";
}

}  // namespace

kestrum::Status PointStressChecks::CompareNodalForces(const PointTensors& printed, const FrdReader::NodalBlock& forces,
                                                      const StressSource& source, FrdReader::NodalVectors& made) {
  made = {};
  if (forces.components < 3) return kestrum::Ok();
  const std::vector<std::size_t>& printedRows = printedRows_.Of(elementIds_, printed.ids);
  // By node number: the force, the bound of its rounding and the sum of the magnitudes of its terms
  // (the solver's round-off is a share of that), and whether every element at it is weighed.
  const std::size_t nodeCount = geometry_.Mesh().nodeIds.size();
  std::vector<std::array<double, 3>> force(nodeCount, {0, 0, 0}), bound(nodeCount, {0, 0, 0}),
      gross(nodeCount, {0, 0, 0});
  std::vector<bool> whole(nodeCount, true);
  for (std::size_t e = 0; e < mesh_.elements.size(); ++e) {
    CaeLongStep::Tick();
    const SolvedElement& element = mesh_.elements[e];
    const auto& nodes = geometry_.Rows(e);
    const bool hasPoints = geometry_.HasPoints(e);
    const int count = NodeCount(element.kind);
    const GlobalPoints shown = PrintedPoints(element, printed, printedRows[e]);
    if (shown.values.empty() || !hasPoints) {
      for (int k = 0; k < count; ++k) whole[nodes[k]] = false;
      continue;
    }
    const ElementPoint* points = geometry_.Points(e);
    bool moved = false;
    for (int k = 0; k < count; ++k) moved = moved || fromFile_[nodes[k]];
    for (int p = 0; p < PointCount(element.kind); ++p) {
      const ElementPoint& point = points[p];
      const double* at = &shown.values[static_cast<std::size_t>(p) * kTensorComponents];
      const double sigma[3][3] = {{at[0], at[3], at[5]}, {at[3], at[1], at[4]}, {at[5], at[4], at[2]}};
      const double rounding = shown.rounding * LargestMagnitude(at, kTensorComponents);
      for (int k = 0; k < count; ++k) {
        const std::size_t node = nodes[k];
        const Triple3& g = point.gradient[k];
        const double spread = std::abs(g[0]) + std::abs(g[1]) + std::abs(g[2]);
        for (int i = 0; i < 3; ++i) {
          for (int j = 0; j < 3; ++j) {
            const double term = point.volume * sigma[i][j] * g[j];
            force[node][i] += term;
            gross[node][i] += std::abs(term);
          }
          bound[node][i] += std::abs(point.volume) * spread * rounding;
        }
        if (!moved) continue;
        // A position the file gives moves the point's volume and gradients: node m moved by d along
        // l changes the volume times node k's gradient by the volume times
        // (g_k (d . g_m) - g_m (d . g_k)).
        for (int m = 0; m < count; ++m) {
          const std::size_t other = nodes[m];
          if (!fromFile_[other]) continue;
          const Triple3& gm = point.gradient[m];
          for (int l = 0; l < 3; ++l) {
            const double d = geometry_.Rounding(other)[l];
            if (d == 0.0) continue;
            for (int i = 0; i < 3; ++i) {
              double change = 0.0;
              for (int j = 0; j < 3; ++j) change += sigma[i][j] * (g[j] * gm[l] - gm[j] * g[l]);
              bound[node][i] += std::abs(point.volume * change) * d;
            }
          }
        }
      }
    }
  }
  std::size_t compared = 0, differ = 0;
  long worst = 0;
  double worstExcess = -1.0, worstAllowed = 0.0;
  std::array<double, 3> worstFile{}, worstMade{};
  const std::size_t width = static_cast<std::size_t>(forces.components);
  for (std::size_t i = 0; i < forces.ids.size() && width * i + 2 < forces.values.size(); ++i) {
    const std::size_t node = geometry_.Row(forces.ids[i]);
    if (node == IdRows::kNone || !whole[node]) continue;
    ++compared;
    const double* file = &forces.values[width * i];
    made.ids.push_back(forces.ids[i]);
    made.values.insert(made.values.end(), force[node].begin(), force[node].end());
    double excess = -INFINITY, allowed = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double accepted =
          kRoundingMargin * (bound[node][c] + FileRounding(file[c])) + kSolverForceRoundOff * gross[node][c];
      const double over = std::abs(file[c] - force[node][c]) - accepted;
      if (over > excess) excess = over, allowed = accepted;
    }
    if (!(excess > 0.0)) continue;
    ++differ;
    if (excess > worstExcess)
      worstExcess = excess, worstAllowed = allowed, worst = forces.ids[i], worstFile = {file[0], file[1], file[2]},
      worstMade = force[node];
  }
  if (!differ) return kestrum::Ok();
  return StressesDisagree("the nodal forces of " + source.frdName + " are not those the stresses printed in " +
                          source.datName + " give: in " + source.where + " node " + std::to_string(worst) + " has " +
                          ForceFigures(worstFile.data()) +
                          " where the printed stresses on its elements, times their points' volumes and its shape "
                          "functions' gradients, give " +
                          ForceFigures(worstMade.data()) + "; at most " + StressFigure(worstAllowed) +
                          " N along an axis is accepted there (" + std::to_string(differ) + " of the " +
                          std::to_string(compared) + " nodes differ)");
}

}  // namespace fea_detail
