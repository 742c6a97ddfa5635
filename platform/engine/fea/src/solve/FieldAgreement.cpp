#include "solve/FieldAgreement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <unordered_set>

#include "amg/CaeProgress.h"
#include "solve/PointStresses.h"
#include "solve/SolvedMesh.h"

namespace fea_detail {

namespace {

using FieldTensor = std::array<double, kTensorComponents>;

// Figures of no weight against the largest of a field: the solver's round-off.
constexpr double kFieldRoundOff = 1e-12;

// How much more than a node's first-order bound (ExactFluxBounds) its figure may differ by: what the
// first order leaves out, the terms of second order in the positions' rounding (2.5e-7 of the flux
// for 5e-6 m across 10 mm) and the conductivity's slope taken over a millikelvin, and the solver's
// arithmetic. The flux is linear in the temperatures.
constexpr double kExactBoundMargin = 1.25;

// Below this second invariant of its deviator (in the deck's units) the solver takes a tensor's
// principal values to be its mean.
constexpr double kSolverHydrostatic = 1e-10;

std::string FieldFigure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5g", std::abs(value) < 1e-300 ? 0.0 : value);
  return text;
}

kestrum::Problem FieldProblem(std::string why) { return {std::move(why), {}, 0}; }

// "2 of the 45 nodes differ"
std::string Counted(std::size_t differ, std::size_t compared, const char* what) {
  return std::to_string(differ) + " of the " + std::to_string(compared) + " " + what + " differ";
}

constexpr std::size_t kNoRow = FieldGeometry::kNoRow;

// The most integration points an element has (a quadratic wedge's).
constexpr int kMostPoints = 9;

// The values the solver takes from the points to the nodes, node by node: the sum of the
// elements' extrapolated values at a node, their count, and the largest bound of an element's
// value there (each extrapolated value is off by at most the extrapolation's growth times the
// largest bound at the points). A node of an element whose points cannot be made is not known.
class NodalMeans {
 public:
  NodalMeans(std::size_t nodes, int components)
      : components_(components),
        sums_(nodes * components, 0.0),
        bounds_(nodes * components, 0.0),
        counts_(nodes, 0),
        unknown_(nodes, false) {}

  // `values` and `bounds`: `components` a point, point after point.
  void Add(SolverElement kind, const std::array<std::size_t, kMaxElementNodes>& rows, const double* values,
           const double* bounds) {
    const int points = PointCount(kind), nodes = NodeCount(kind);
    double padded[kMostPoints * kTensorComponents] = {};
    double atNodes[kMaxElementNodes * kTensorComponents];
    double largest[kTensorComponents] = {};
    for (int p = 0; p < points; ++p)
      for (int c = 0; c < components_; ++c) {
        padded[p * kTensorComponents + c] = values[p * components_ + c];
        largest[c] = std::max(largest[c], bounds[p * components_ + c]);
      }
    ExtrapolateToNodes(kind, padded, atNodes);
    const double growth = ExtrapolationGrowth(kind);
    for (int k = 0; k < nodes; ++k) {
      const std::size_t row = rows[k];
      ++counts_[row];
      for (int c = 0; c < components_; ++c) {
        sums_[row * components_ + c] += atNodes[k * kTensorComponents + c];
        bounds_[row * components_ + c] = std::max(bounds_[row * components_ + c], growth * largest[c]);
      }
    }
  }

  void Leave(SolverElement kind, const std::array<std::size_t, kMaxElementNodes>& rows) {
    for (int k = 0; k < NodeCount(kind); ++k)
      if (rows[k] != kNoRow) unknown_[rows[k]] = true;
  }

  bool Known(std::size_t row) const { return !unknown_[row] && counts_[row] > 0; }
  int Count(std::size_t row) const { return counts_[row]; }
  void SetBound(std::size_t row, int c, double bound) { bounds_[row * components_ + c] = bound; }
  double Mean(std::size_t row, int c) const { return sums_[row * components_ + c] / counts_[row]; }
  double Bound(std::size_t row, int c) const { return bounds_[row * components_ + c]; }

 private:
  int components_;
  std::vector<double> sums_, bounds_;
  std::vector<int> counts_;
  std::vector<bool> unknown_;
};

// What a block's comparison names: the block in words, its components and unit, and how the
// figures it is compared with were made.
struct NodalWords {
  const char* block;               // "heat flux"
  std::vector<const char*> names;  // per component; one empty name for a single value
  const char* unit;                // " W/m^2"
  std::string madeFrom;            // "the temperatures printed in job.dat give"
  const char* rule;                // "-k grad T at the points"
  // How much more than the bound the figures may differ by: kRoundingMargin for a bound taken
  // point by point, kExactBoundMargin for one taken node by node to first order.
  double margin = kRoundingMargin;
};

// The results file's `block` against the means, node by node: every component within twice the
// means' bound and the file's rounding, and the solver's round-off of the largest mean.
kestrum::Status CompareNodal(const NodalMeans& means, const FieldGeometry& geometry, const FrdReader::NodalBlock& block,
                             int components, const NodalWords& words, const FieldNames& names) {
  if (block.components < components) return kestrum::Ok();
  double peak = 0.0;
  for (std::size_t i = 0; i < block.ids.size(); ++i)
    if (const std::size_t row = geometry.Row(block.ids[i]); row != kNoRow && means.Known(row))
      for (int c = 0; c < components; ++c) peak = std::max(peak, std::abs(means.Mean(row, c)));
  const double floor = kFieldRoundOff * peak;
  std::size_t compared = 0, differ = 0;
  long worst = 0;
  int worstComponent = 0;
  double worstGap = -1.0, worstFile = 0.0, worstMade = 0.0, worstAllowed = 0.0;
  for (std::size_t i = 0; i < block.ids.size(); ++i) {
    const std::size_t row = geometry.Row(block.ids[i]);
    if (row == kNoRow || !means.Known(row)) continue;
    ++compared;
    bool same = true;
    for (int c = 0; c < components; ++c) {
      const double file = block.values[i * block.components + c], made = means.Mean(row, c);
      const double allowed = words.margin * (means.Bound(row, c) + FileRounding(file)) + floor;
      const double gap = std::abs(file - made);
      if (gap <= allowed) continue;
      same = false;
      if (gap > worstGap)
        worstGap = gap, worst = block.ids[i], worstComponent = c, worstFile = file, worstMade = made,
        worstAllowed = allowed;
    }
    if (!same) ++differ;
  }
  if (!differ) return kestrum::Ok();
  const std::string component =
      words.names[worstComponent][0] ? std::string(" (") + words.names[worstComponent] + ")" : std::string();
  return FieldProblem("the " + std::string(words.block) + " of " + names.frdName + " is not what " + words.madeFrom +
                      ": in " + names.where + " node " + std::to_string(worst) + " has " + FieldFigure(worstFile) +
                      words.unit + component + " where " + words.rule +
                      ", extrapolated to the nodes and averaged as the solver makes it, gives " +
                      FieldFigure(worstMade) + words.unit + "; at most " + FieldFigure(worstAllowed) + words.unit +
                      " apart is accepted there (" + Counted(differ, compared, "nodes") + ")");
}

// A table's slope at `t`: how much its value moves per kelvin there.
double Slope(const DeckTable& table, std::size_t column, double t) {
  constexpr double kStep = 1e-3;  // K
  const double up = t + kStep, down = t - kStep;
  return (table.At(column, &up) - table.At(column, &down)) / (2 * kStep);
}

// The weight of each point's value in the value the solver takes to each node of an element
// (ExtrapolateToNodes): weights[node][point].
std::array<std::array<double, kMostPoints>, kMaxElementNodes> ExtrapolationWeights(SolverElement kind) {
  std::array<std::array<double, kMostPoints>, kMaxElementNodes> weights{};
  double atPoints[kMostPoints * kTensorComponents], atNodes[kMaxElementNodes * kTensorComponents];
  for (int p = 0; p < PointCount(kind); ++p) {
    std::fill(std::begin(atPoints), std::end(atPoints), 0.0);
    atPoints[p * kTensorComponents] = 1.0;
    ExtrapolateToNodes(kind, atPoints, atNodes);
    for (int k = 0; k < NodeCount(kind); ++k) weights[k][p] = atNodes[k * kTensorComponents];
  }
  return weights;
}

// The temperature at a point of an element, as its shape functions take it from the nodes'
// (`value` by row), and its gradient there.
double TemperatureAtPoint(const ElementPoint& point, const std::array<std::size_t, kMaxElementNodes>& rows, int count,
                          const std::vector<double>& value, Triple3& gradient) {
  double t = 0.0;
  for (int k = 0; k < count; ++k) {
    t += point.shape[k] * value[rows[k]];
    for (int j = 0; j < 3; ++j) gradient[j] += value[rows[k]] * point.gradient[k][j];
  }
  return t;
}

// How far each node's heat flux, the mean over the elements at it of the values extrapolated from
// their points, may move for the rounding of the temperatures (`rounding`, by row) and positions it
// is made from: its first-order change with each temperature and coordinate, summed over the
// elements and points that carry it, bounded term by term. A bound taken point by point and grown
// by the extrapolation's weights counts each temperature once for every point and element it
// reaches, with their signs lost: on a strip of shells at 10 mm, 245 W/m^2 of 4144 against this
// bound's.
void ExactFluxBounds(const FieldGeometry& geometry, const std::vector<double>& value,
                     const std::vector<double>& rounding, const std::vector<bool>& weighed, NodalMeans& means) {
  const FieldMesh& mesh = geometry.Mesh();
  const std::size_t nodes = mesh.nodeIds.size();
  // The elements at each node, in rows.
  std::vector<std::size_t> first(nodes + 1, 0), at;
  for (std::size_t e = 0; e < mesh.elements.size(); ++e)
    if (weighed[e])
      for (int k = 0; k < NodeCount(mesh.elements[e].kind); ++k) ++first[geometry.Rows(e)[k] + 1];
  for (std::size_t r = 0; r < nodes; ++r) first[r + 1] += first[r];
  at.resize(first[nodes]);
  std::vector<std::size_t> filled(first.begin(), first.end() - 1);
  for (std::size_t e = 0; e < mesh.elements.size(); ++e)
    if (weighed[e])
      for (int k = 0; k < NodeCount(mesh.elements[e].kind); ++k) at[filled[geometry.Rows(e)[k]]++] = e;
  std::array<std::array<std::array<double, kMostPoints>, kMaxElementNodes>, 4> weights;
  for (SolverElement kind : {SolverElement::Tet4, SolverElement::Tet10, SolverElement::Wedge6, SolverElement::Wedge15})
    weights[static_cast<std::size_t>(kind)] = ExtrapolationWeights(kind);
  // The change of the node's flux with each temperature (dT) and coordinate (dx, by direction), by
  // the node it belongs to (slot).
  struct Change {
    std::size_t row;
    Triple3 dT{};
    std::array<Triple3, 3> dx{};
  };
  std::vector<Change> changes;
  std::vector<std::size_t> slot(nodes, kNoRow);
  for (std::size_t r = 0; r < nodes; ++r) {
    if (!means.Known(r)) continue;
    CaeLongStep::Tick();
    for (std::size_t a = first[r]; a < first[r + 1]; ++a) {
      const std::size_t e = at[a];
      const FieldElement& element = mesh.elements[e];
      const auto& rows = geometry.Rows(e);
      const int count = NodeCount(element.kind);
      int local = 0;
      while (local < count && rows[local] != r) ++local;
      const DeckTable& conductivity = mesh.materials[element.material].conductivity;
      for (int p = 0; p < PointCount(element.kind); ++p) {
        const double w = weights[static_cast<std::size_t>(element.kind)][local][p];
        if (w == 0.0) continue;
        const ElementPoint& point = geometry.Points(e)[p];
        Triple3 gradient{};
        const double t = TemperatureAtPoint(point, rows, count, value, gradient);
        const double k = conductivity.At(0, &t), slope = Slope(conductivity, 0, t);
        for (int n = 0; n < count; ++n) {
          std::size_t& s = slot[rows[n]];
          if (s == kNoRow) s = changes.size(), changes.push_back({rows[n]});
          Change& change = changes[s];
          // q = -k grad T: a temperature moves the gradient and, through the point's temperature, k;
          // a node moved by d changes the gradient by -grad N_n (d . grad T).
          for (int j = 0; j < 3; ++j) {
            change.dT[j] -= w * (k * point.gradient[n][j] + slope * point.shape[n] * gradient[j]);
            for (int d = 0; d < 3; ++d) change.dx[d][j] += w * k * gradient[d] * point.gradient[n][j];
          }
        }
      }
    }
    const double elements = std::max(means.Count(r), 1);
    for (int j = 0; j < 3; ++j) {
      double bound = 0.0;
      for (const Change& change : changes) {
        bound += std::abs(change.dT[j]) * rounding[change.row];
        const Triple3& moved = geometry.Rounding(change.row);
        for (int d = 0; d < 3; ++d) bound += std::abs(change.dx[d][j]) * moved[d];
      }
      means.SetBound(r, j, bound / elements);
    }
    for (const Change& change : changes) slot[change.row] = kNoRow;
    changes.clear();
  }
}

}  // namespace

kestrum::Status CompareHeatFlux(const FieldGeometry& geometry, const WrittenValues& temperatures,
                                const std::string& temperaturesFrom, const FrdReader::NodalBlock& flux,
                                const FieldNames& names) {
  const FieldMesh& mesh = geometry.Mesh();
  std::vector<double> value(mesh.nodeIds.size(), NAN), rounding(mesh.nodeIds.size(), 0.0);
  for (std::size_t i = 0; i < temperatures.ids.size(); ++i)
    if (const std::size_t row = geometry.Row(temperatures.ids[i]); row != kNoRow)
      value[row] = temperatures.values[i], rounding[row] = temperatures.roundings[i];
  NodalMeans means(mesh.nodeIds.size(), 3);
  std::vector<bool> weighed(mesh.elements.size(), false);
  // The bounds are the nodes' own (ExactFluxBounds), not the points'.
  double atPoints[kMostPoints * 3];
  const double bounds[kMostPoints * 3] = {};
  for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
    CaeLongStep::Tick();
    const FieldElement& element = mesh.elements[e];
    const auto& rows = geometry.Rows(e);
    const int count = NodeCount(element.kind);
    bool known = geometry.HasPoints(e) && element.material < mesh.materials.size();
    for (int k = 0; known && k < count; ++k) known = std::isfinite(value[rows[k]]);
    const DeckTable* conductivity = known ? &mesh.materials[element.material].conductivity : nullptr;
    for (int p = 0; known && p < PointCount(element.kind); ++p) {
      // The solver's rule: the gradient of the temperatures at the point, and the conductivity at
      // the point's temperature, the nodes' taken by the shape functions.
      const ElementPoint& point = geometry.Points(e)[p];
      Triple3 gradient{};
      const double t = TemperatureAtPoint(point, rows, count, value, gradient);
      const double k = conductivity->At(0, &t);
      known = std::isfinite(k);
      if (!known) break;
      for (int j = 0; j < 3; ++j) atPoints[p * 3 + j] = -k * gradient[j];
    }
    if (known)
      means.Add(element.kind, rows, atPoints, bounds);
    else
      means.Leave(element.kind, rows);
    weighed[e] = known;
  }
  ExactFluxBounds(geometry, value, rounding, weighed, means);
  const NodalWords words{"heat flux",
                         {"X", "Y", "Z"},
                         " W/m^2",
                         "the temperatures " + temperaturesFrom + " give",
                         "-k grad T at the points",
                         kExactBoundMargin};
  return CompareNodal(means, geometry, flux, 3, words, names);
}

namespace {

// The strain (XX YY ZZ XY YZ ZX, tensor shears) of a displacement gradient g[i][j] = du_i/dx_j.
FieldTensor StrainOf(const double (&g)[3][3]) {
  return {g[0][0], g[1][1], g[2][2], 0.5 * (g[0][1] + g[1][0]), 0.5 * (g[1][2] + g[2][1]), 0.5 * (g[2][0] + g[0][2])};
}

// The displacements of an element's nodes, by their row in the block; false when one is missing.
bool ElementDisplacements(const std::array<std::size_t, kMaxElementNodes>& rows, int count,
                          const std::vector<std::size_t>& blockRow, const FrdReader::NodalBlock& block,
                          const double* (&u)[kMaxElementNodes]) {
  for (int k = 0; k < count; ++k) {
    const std::size_t row = blockRow[rows[k]];
    if (row == kNoRow) return false;
    u[k] = &block.values[row * block.components];
  }
  return true;
}

// The strain at a point from the displacements, and how far each component may be off for the
// rounding of the file's displacements and of the positions it gives, bounded term by term.
void StrainAt(const ElementPoint& point, int count, const double* const* u, const FieldGeometry& geometry,
              const std::array<std::size_t, kMaxElementNodes>& rows, FieldTensor& strain, FieldTensor& bound) {
  double g[3][3] = {};
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) g[i][j] += u[k][i] * point.gradient[k][j];
  strain = StrainOf(g);
  bound = {};
  auto add = [&](const double(&dg)[3][3]) {
    const FieldTensor change = StrainOf(dg);
    for (int c = 0; c < kTensorComponents; ++c) bound[c] += std::abs(change[c]);
  };
  for (int k = 0; k < count; ++k) {
    const Triple3& gradient = point.gradient[k];
    for (int i = 0; i < 3; ++i) {
      double dg[3][3] = {};
      for (int j = 0; j < 3; ++j) dg[i][j] = gradient[j] * FileRounding(u[k][i]);
      add(dg);
    }
    const Triple3& moved = geometry.Rounding(rows[k]);
    for (int d = 0; d < 3; ++d) {
      if (moved[d] == 0.0) continue;
      // Node k moved along d changes the gradient by -(column d of g) times the node's gradient.
      double dg[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) dg[i][j] = -g[i][d] * gradient[j] * moved[d];
      add(dg);
    }
  }
}

double LargestMagnitude(const double* values, std::size_t count) {
  double largest = 0.0;
  for (std::size_t i = 0; i < count; ++i) largest = std::max(largest, std::abs(values[i]));
  return largest;
}

constexpr const char* kTensorNames[kTensorComponents] = {"XX", "YY", "ZZ", "XY", "YZ", "ZX"};

}  // namespace

kestrum::Status CompareStrains(const FieldGeometry& geometry, const FrdReader::NodalBlock& displacements,
                               const FrdReader::NodalBlock* strains, const PointTensors* printed,
                               const FieldNames& names) {
  if (displacements.components < 3 || (!strains && !printed)) return kestrum::Ok();
  const FieldMesh& mesh = geometry.Mesh();
  std::vector<std::size_t> blockRow(mesh.nodeIds.size(), kNoRow);
  for (std::size_t i = 0; i < displacements.ids.size(); ++i)
    if (const std::size_t row = geometry.Row(displacements.ids[i]); row != kNoRow) blockRow[row] = i;
  const IdRows printedRow(printed ? printed->ids : std::vector<long>());
  double printedPeak = 0.0;
  if (printed)
    for (const std::vector<double>& values : printed->values)
      printedPeak = std::max(printedPeak, LargestMagnitude(values.data(), values.size()));
  const double printedFloor = kFieldRoundOff * printedPeak;
  NodalMeans means(mesh.nodeIds.size(), kTensorComponents);
  std::vector<double> atPoints, bounds;
  std::size_t compared = 0, differ = 0;
  long worstElement = 0;
  int worstPoint = 0, worstComponent = 0;
  double worstGap = -1.0, worstPrinted = 0.0, worstMade = 0.0, worstAllowed = 0.0;
  for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
    CaeLongStep::Tick();
    const FieldElement& element = mesh.elements[e];
    const auto& rows = geometry.Rows(e);
    const int count = NodeCount(element.kind), points = PointCount(element.kind);
    const double* u[kMaxElementNodes];
    if (!geometry.HasPoints(e) || !ElementDisplacements(rows, count, blockRow, displacements, u)) {
      means.Leave(element.kind, rows);
      continue;
    }
    atPoints.assign(static_cast<std::size_t>(points) * kTensorComponents, 0.0);
    bounds.assign(atPoints.size(), 0.0);
    for (int p = 0; p < points; ++p) {
      FieldTensor strain, bound;
      StrainAt(geometry.Points(e)[p], count, u, geometry, rows, strain, bound);
      std::copy(strain.begin(), strain.end(), atPoints.begin() + p * kTensorComponents);
      std::copy(bound.begin(), bound.end(), bounds.begin() + p * kTensorComponents);
    }
    means.Add(element.kind, rows, atPoints.data(), bounds.data());
    // The strains printed at the element's points, where they are along global axes.
    const std::size_t shown = printedRow.Of(element.id);
    if (shown == kNoRow || printed->ownAxes[shown] || printed->points[shown] != points) continue;
    const std::vector<double>& values = printed->values[shown];
    for (int p = 0; p < points; ++p) {
      const double* at = &values[p * kTensorComponents];
      const double printedRounding = kPrintedRounding * LargestMagnitude(at, kTensorComponents);
      bool same = true;
      for (int c = 0; c < kTensorComponents; ++c) {
        const double made = atPoints[p * kTensorComponents + c], gap = std::abs(made - at[c]);
        const double allowed = kRoundingMargin * (bounds[p * kTensorComponents + c] + printedRounding) + printedFloor;
        if (gap <= allowed) continue;
        same = false;
        if (gap > worstGap)
          worstGap = gap, worstElement = element.id, worstPoint = p + 1, worstComponent = c, worstPrinted = at[c],
          worstMade = made, worstAllowed = allowed;
      }
      ++compared;
      if (!same) ++differ;
    }
  }
  if (differ)
    return FieldProblem("the strains printed in " + names.datName + " are not those the displacements of " +
                        names.frdName + " make: in " + names.where + " at integration point " +
                        std::to_string(worstPoint) + " of element " + std::to_string(worstElement) +
                        " the solver printed " + FieldFigure(worstPrinted) + " (" + kTensorNames[worstComponent] +
                        ") where the displacements' gradient makes " + FieldFigure(worstMade) + "; at most " +
                        FieldFigure(worstAllowed) + " apart is accepted there (" + Counted(differ, compared, "points") +
                        ")");
  if (!strains) return kestrum::Ok();
  const NodalWords words{"strain",
                         {kTensorNames, kTensorNames + kTensorComponents},
                         "",
                         "its displacements give",
                         "the symmetric part of their gradient at the points"};
  return CompareNodal(means, geometry, *strains, kTensorComponents, words, names);
}

namespace {

// The isotropic law at a point, and its thermal strain.
struct PointLaw {
  double modulus = 0.0, poisson = 0.0, thermal = 0.0;

  // The strain of a stress (XX YY ZZ XY YZ ZX, tensor shears), its thermal strain left out.
  FieldTensor StrainOf(const double* s) const {
    const double a = 1.0 / modulus, b = -poisson / modulus, shear = (1.0 + poisson) / modulus;
    return {a * s[0] + b * (s[1] + s[2]),
            a * s[1] + b * (s[0] + s[2]),
            a * s[2] + b * (s[0] + s[1]),
            shear * s[3],
            shear * s[4],
            shear * s[5]};
  }
  // The stress of a mechanical strain.
  FieldTensor StressOf(const FieldTensor& e) const {
    const double lambda = modulus * poisson / ((1 + poisson) * (1 - 2 * poisson)), mu = modulus / (2 * (1 + poisson));
    const double volume = lambda * (e[0] + e[1] + e[2]);
    return {volume + 2 * mu * e[0], volume + 2 * mu * e[1], volume + 2 * mu * e[2],
            2 * mu * e[3],          2 * mu * e[4],          2 * mu * e[5]};
  }
};

// A temperature at a point from its element's nodes, by the shape functions (the solver's rule).
bool PointTemperature(const std::unordered_map<long, double>& temperatures, const FieldElement& element,
                      const ElementPoint& point, double& t) {
  t = 0.0;
  for (int k = 0; k < NodeCount(element.kind); ++k) {
    const auto found = temperatures.find(element.nodes[k]);
    if (found == temperatures.end()) return false;
    t += point.shape[k] * found->second;
  }
  return true;
}

// The material's law at a point: its modulus and Poisson's ratio at the point's temperature (at
// its first row without temperatures) and, in a heated step, its secant expansion about the
// material's zero from the start's temperature to the step's.
bool LawAtPoint(const DeckMaterial& material, const FieldTemperatures& temperatures, const FieldElement& element,
                const ElementPoint& point, PointLaw& law) {
  const bool thermal = !temperatures.now.empty();
  double t1 = 0.0, t0 = 0.0;
  if (thermal && !PointTemperature(temperatures.now, element, point, t1)) return false;
  law.modulus = material.elastic.At(0, thermal ? &t1 : nullptr);
  law.poisson = material.elastic.At(1, thermal ? &t1 : nullptr);
  law.thermal = 0.0;
  if (thermal && temperatures.heated && !material.expansion.rows.empty()) {
    if (!PointTemperature(temperatures.initial, element, point, t0)) return false;
    const double zero = material.expansionZero;
    law.thermal = material.expansion.At(0, &t1) * (t1 - zero) - material.expansion.At(0, &t0) * (t0 - zero);
  }
  return std::isfinite(law.modulus) && std::isfinite(law.poisson) && std::isfinite(law.thermal) && law.modulus != 0.0;
}

// The strain energy density of a stress and the mechanical strain it comes from, 1/2 sigma : eps
// (the solver sums its mechanical strain times its stress so), and how far it may be off for
// `stressBound` and `strainBound`, each component's rounding: by the other factor of its term.
double EnergyDensity(const FieldTensor& s, const FieldTensor& e, const FieldTensor& stressBound,
                     const FieldTensor& strainBound, double& bound) {
  double density = 0.0;
  bound = 0.0;
  for (int c = 0; c < kTensorComponents; ++c) {
    const double share = c < 3 ? 0.5 : 1.0;  // each shear counts twice in sigma : eps
    density += share * s[c] * e[c];
    // The density's derivative along a stress component is the strain's (and the other way),
    // a shear's twice.
    const double weight = c < 3 ? 1.0 : 2.0;
    bound += weight * (std::abs(e[c]) * stressBound[c] + std::abs(s[c]) * strainBound[c]);
  }
  return density;
}

}  // namespace

kestrum::Status CompareStrainEnergy(const FieldGeometry& geometry, const FieldTemperatures& temperatures,
                                    const PointTensors* stresses, const FrdReader::NodalBlock& displacements,
                                    const FrdReader::NodalBlock* densities, const ElementValues* energies,
                                    const FieldNames& names) {
  if (!densities && !energies) return kestrum::Ok();
  const FieldMesh& mesh = geometry.Mesh();
  const IdRows printedRow(stresses ? stresses->ids : std::vector<long>());
  std::vector<std::size_t> displacementRow(mesh.nodeIds.size(), kNoRow);
  if (displacements.components >= 3)
    for (std::size_t i = 0; i < displacements.ids.size(); ++i)
      if (const std::size_t row = geometry.Row(displacements.ids[i]); row != kNoRow) displacementRow[row] = i;
  const IdRows energyRow(energies ? energies->ids : std::vector<long>());
  NodalMeans means(mesh.nodeIds.size(), 1);
  double atPoints[kMostPoints], bounds[kMostPoints];
  struct Summed {
    long element;
    double printed, made, bound;
  };
  std::vector<Summed> summed;
  double largest = 0.0;
  for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
    CaeLongStep::Tick();
    const FieldElement& element = mesh.elements[e];
    const auto& rows = geometry.Rows(e);
    const int points = PointCount(element.kind), count = NodeCount(element.kind);
    const std::size_t shown = printedRow.Of(element.id);
    const double* u[kMaxElementNodes];
    bool known = geometry.HasPoints(e) && element.material < mesh.materials.size();
    if (stresses)
      known = known && shown != kNoRow && stresses->points[shown] == points;
    else
      known = known && displacements.components >= 3 &&
              ElementDisplacements(rows, count, displacementRow, displacements, u);
    double made = 0.0, madeBound = 0.0;
    for (int p = 0; known && p < points; ++p) {
      const ElementPoint& point = geometry.Points(e)[p];
      PointLaw law;
      known = LawAtPoint(mesh.materials[element.material], temperatures, element, point, law);
      if (!known) break;
      FieldTensor stress, strain, stressBound{}, strainBound{};
      if (stresses) {
        const double* printed = &stresses->values[shown][p * kTensorComponents];
        std::copy(printed, printed + kTensorComponents, stress.begin());
        strain = law.StrainOf(printed);
        stressBound.fill(kPrintedRounding * LargestMagnitude(printed, kTensorComponents));
      } else {
        StrainAt(point, count, u, geometry, rows, strain, strainBound);
        for (int c = 0; c < 3; ++c) strain[c] -= law.thermal;
        stress = law.StressOf(strain);
      }
      atPoints[p] = EnergyDensity(stress, strain, stressBound, strainBound, bounds[p]);
      // The point's volume moves with each position the file gives: by the volume times the
      // shape function's gradient along the move.
      double volumeBound = 0.0;
      for (int k = 0; k < count; ++k) {
        const Triple3& moved = geometry.Rounding(rows[k]);
        for (int d = 0; d < 3; ++d) volumeBound += std::abs(point.volume * point.gradient[k][d]) * moved[d];
      }
      made += atPoints[p] * point.volume;
      madeBound += bounds[p] * std::abs(point.volume) + std::abs(atPoints[p]) * volumeBound;
    }
    if (!known) {
      means.Leave(element.kind, rows);
      continue;
    }
    means.Add(element.kind, rows, atPoints, bounds);
    if (const std::size_t at = energyRow.Of(element.id); at != kNoRow && at < energies->values.size()) {
      summed.push_back({element.id, energies->values[at], made, madeBound});
      largest = std::max(largest, std::abs(made));
    }
  }
  const std::string madeFrom = stresses ? "the stresses printed in " + names.datName + " give"
                                        : "the displacements of " + names.frdName + " give";
  std::size_t differ = 0;
  const Summed* worst = nullptr;
  double worstGap = -1.0, worstAllowed = 0.0;
  for (const Summed& element : summed) {
    const double allowed =
        kRoundingMargin * (element.bound + kPrintedRounding * std::abs(element.printed)) + kFieldRoundOff * largest;
    const double gap = std::abs(element.printed - element.made);
    if (gap <= allowed) continue;
    ++differ;
    if (gap > worstGap) worstGap = gap, worst = &element, worstAllowed = allowed;
  }
  if (worst)
    return FieldProblem("the element energies printed in " + names.datName + " are not what " + madeFrom + ": in " +
                        names.where + " element " + std::to_string(worst->element) + " has " +
                        FieldFigure(worst->printed) + " J where 1/2 sigma : eps over its points' volumes gives " +
                        FieldFigure(worst->made) + " J; at most " + FieldFigure(worstAllowed) +
                        " J apart is accepted there (" + Counted(differ, summed.size(), "elements") + ")");
  if (!densities) return kestrum::Ok();
  const NodalWords words{"strain energy density", {""}, " J/m^3", madeFrom, "1/2 sigma : eps at the points"};
  return CompareNodal(means, geometry, *densities, 1, words, names);
}

namespace {

// The solver's principal stresses of a tensor (XX YY ZZ XY YZ ZX), smallest first, by its own rule:
// from the invariants, the tensor taken as hydrostatic where the second invariant of its deviator
// is below its fixed 1e-10 (in the deck's units); `hydrostatic` picks the branch. NaN where the
// solver's rule gives none (the cube root of a negative figure).
std::array<double, 3> SolverPrincipals(const double* s, bool hydrostatic) {
  const double c11 = s[0], c22 = s[1], c33 = s[2], c12 = s[3], c23 = s[4], c13 = s[5];
  const double v1 = c11 + c22 + c33;
  const double v2 = c22 * c33 + c11 * c33 + c11 * c22 - (c23 * c23 + c13 * c13 + c12 * c12);
  const double v3 = c11 * (c22 * c33 - c23 * c23) - c12 * (c12 * c33 - c13 * c23) + c13 * (c12 * c23 - c13 * c22);
  const double bb = v2 - v1 * v1 / 3.0;
  const double cc = -2.0 * v1 * v1 * v1 / 27.0 + v1 * v2 / 3.0 - v3;
  std::array<double, 3> al{};
  if (hydrostatic) {
    al.fill(std::abs(cc) > kSolverHydrostatic ? -std::pow(cc, 1.0 / 3.0) : 0.0);
  } else {
    const double cm = 2.0 * std::sqrt(-bb / 3.0);
    const double cn = std::clamp(3.0 * cc / (cm * bb), -1.0, 1.0);
    const double tt = std::atan2(std::sqrt(1.0 - cn * cn), cn) / 3.0;
    for (int k = 0; k < 3; ++k) al[k] = cm * std::cos(tt + k * 2.0 * std::numbers::pi / 3.0);
  }
  for (double& a : al) a += v1 / 3.0;
  std::sort(al.begin(), al.end());
  return al;
}

// The second invariant the solver's rule branches on.
double DeviatorInvariant(const double* s) {
  const double v1 = s[0] + s[1] + s[2];
  const double v2 = s[1] * s[2] + s[0] * s[2] + s[0] * s[1] - (s[4] * s[4] + s[5] * s[5] + s[3] * s[3]);
  return v2 - v1 * v1 / 3.0;
}

// The factor by which the solver turns the spread of an element's principal stress into its
// percentage of error; nought for the elements its rule leaves at nought (one point, or no factor).
double ErrorFactor(SolverElement kind) {
  switch (kind) {
    case SolverElement::Tet10: return 30.0;
    case SolverElement::Wedge15: return 46.189;
    case SolverElement::Tet4:
    case SolverElement::Wedge6: return 0.0;
  }
  return 0.0;
}

// The corners of each mid-side node (solver order), after the corners: a quadratic tetrahedron's
// and a quadratic wedge's.
constexpr int kTet10MidSides[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
constexpr int kWedge15MidSides[9][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}};

int CornerCount(SolverElement kind) { return kind == SolverElement::Tet4 || kind == SolverElement::Tet10 ? 4 : 6; }

// An element's spread, relative, with how far it may be off for the printed stresses' rounding.
struct Spread {
  double value = 0.0, bound = 0.0;
};

// The solver's rule: over the element's points, the largest and smallest of the principal stress
// of larger magnitude (the largest principal stress unless the smallest reaches further below
// nought), their difference over the larger of their magnitudes.
Spread ElementSpread(const double* points, int count) {
  double lowMin = INFINITY, lowMax = -INFINITY, highMin = INFINITY, highMax = -INFINITY, shift = 0.0;
  for (int p = 0; p < count; ++p) {
    const double* s = &points[p * kTensorComponents];
    const double bb = DeviatorInvariant(s);
    const std::array<double, 3> l = SolverPrincipals(s, std::abs(bb) <= kSolverHydrostatic);
    if (!std::isfinite(l[0]) || !std::isfinite(l[2])) return {NAN, NAN};
    lowMin = std::min(lowMin, l[0]), lowMax = std::max(lowMax, l[0]);
    highMin = std::min(highMin, l[2]), highMax = std::max(highMax, l[2]);
    // A principal stress moves by at most the largest row sum of the change of the tensor; near
    // the solver's branch, by as much as the other branch gives too.
    double moved = 3.0 * kPrintedRounding * LargestMagnitude(s, kTensorComponents);
    if (std::abs(bb) > 0.1 * kSolverHydrostatic && std::abs(bb) < 10 * kSolverHydrostatic && bb < 0) {
      const std::array<double, 3> other = SolverPrincipals(s, std::abs(bb) > kSolverHydrostatic);
      if (std::isfinite(other[0]) && std::isfinite(other[2]))
        moved += std::max(std::abs(other[0] - l[0]), std::abs(other[2] - l[2]));
    }
    shift = std::max(shift, moved);
  }
  auto relative = [&](double low, double high) {
    const double size = std::max(std::abs(low), std::abs(high));
    Spread spread;
    if (size < 1e-30) return spread;
    spread.value = (high - low) / size;
    spread.bound = size > shift ? (2 * shift + spread.value * shift) / (size - shift) : 2.0;
    return spread;
  };
  const Spread high = relative(highMin, highMax), low = relative(lowMin, lowMax);
  const bool useHigh = highMax >= -lowMin;
  Spread spread = useHigh ? high : low;
  // Where the two magnitudes lie within the rounding of each other, the solver may take either.
  if (std::abs(highMax + lowMin) <= 2 * shift) spread.bound += std::abs(high.value - low.value);
  return spread;
}

}  // namespace

kestrum::Status CompareErrorEstimate(const FieldGeometry& geometry, const PointTensors& stresses,
                                     const FrdReader::NodalBlock& estimate, const FieldNames& names) {
  if (estimate.components < 1) return kestrum::Ok();
  const FieldMesh& mesh = geometry.Mesh();
  const IdRows printedRow(stresses.ids);
  const std::size_t nodes = mesh.nodeIds.size();
  // At each corner the largest spread of the elements there, and how high and how low that largest
  // may lie for the rounding; then the percentage and its bound.
  std::vector<double> spread(nodes, 0.0), highest(nodes, 0.0), lowest(nodes, 0.0);
  std::vector<double> percent(nodes, 0.0), bound(nodes, 0.0);
  std::vector<bool> unknown(nodes, false), weighed(nodes, false);
  for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
    CaeLongStep::Tick();
    const FieldElement& element = mesh.elements[e];
    const auto& rows = geometry.Rows(e);
    const std::size_t shown = printedRow.Of(element.id);
    const int points = PointCount(element.kind);
    bool placed = true;
    for (int k = 0; k < NodeCount(element.kind); ++k) placed = placed && rows[k] != kNoRow;
    if (!placed) continue;
    if (shown == kNoRow || stresses.points[shown] != points) {
      for (int k = 0; k < NodeCount(element.kind); ++k) unknown[rows[k]] = true;
      continue;
    }
    const Spread s = ElementSpread(stresses.values[shown].data(), points);
    if (!std::isfinite(s.value)) {
      for (int k = 0; k < NodeCount(element.kind); ++k) unknown[rows[k]] = true;
      continue;
    }
    for (int k = 0; k < CornerCount(element.kind); ++k) {
      const std::size_t row = rows[k];
      weighed[row] = true;
      spread[row] = std::max(spread[row], s.value);
      highest[row] = std::max(highest[row], s.value + s.bound);
      lowest[row] = std::max(lowest[row], s.value - s.bound);
    }
  }
  for (const FieldElement& element : mesh.elements) {
    const double factor = ErrorFactor(element.kind);
    for (int k = 0; k < CornerCount(element.kind); ++k) {
      const std::size_t row = geometry.Row(element.nodes[k]);
      if (row == kNoRow || !weighed[row] || factor * spread[row] < percent[row]) continue;
      percent[row] = factor * spread[row];
      bound[row] = factor * std::max(highest[row] - spread[row], spread[row] - lowest[row]);
    }
  }
  // Each mid-side node the mean of its edge's corners.
  for (const FieldElement& element : mesh.elements) {
    const bool tet = element.kind == SolverElement::Tet10;
    if (!tet && element.kind != SolverElement::Wedge15) continue;
    const int count = tet ? 6 : 9;
    for (int m = 0; m < count; ++m) {
      const int* ends = tet ? kTet10MidSides[m] : kWedge15MidSides[m];
      const std::size_t row = geometry.Row(element.nodes[CornerCount(element.kind) + m]);
      const std::size_t a = geometry.Row(element.nodes[ends[0]]), b = geometry.Row(element.nodes[ends[1]]);
      if (row == kNoRow || a == kNoRow || b == kNoRow) continue;
      percent[row] = 0.5 * (percent[a] + percent[b]);
      bound[row] = std::max(bound[a], bound[b]);
      unknown[row] = unknown[row] || unknown[a] || unknown[b];
      weighed[row] = weighed[a] && weighed[b];
    }
  }
  std::size_t compared = 0, differ = 0;
  long worst = 0;
  double worstGap = -1.0, worstFile = 0.0, worstMade = 0.0, worstAllowed = 0.0;
  for (std::size_t i = 0; i < estimate.ids.size(); ++i) {
    const std::size_t row = geometry.Row(estimate.ids[i]);
    if (row == kNoRow || unknown[row] || !weighed[row]) continue;
    ++compared;
    const double file = estimate.values[i * estimate.components];
    const double allowed = kRoundingMargin * (bound[row] + FileRounding(file));
    const double gap = std::abs(file - percent[row]);
    if (gap <= allowed) continue;
    ++differ;
    if (gap > worstGap)
      worstGap = gap, worst = estimate.ids[i], worstFile = file, worstMade = percent[row], worstAllowed = allowed;
  }
  if (!differ) return kestrum::Ok();
  return FieldProblem("the error estimate of " + names.frdName + " is not the one the stresses printed in " +
                      names.datName + " give: in " + names.where + " node " + std::to_string(worst) + " has " +
                      FieldFigure(worstFile) +
                      " % where the spread of the principal stress over the points of the elements at it gives " +
                      FieldFigure(worstMade) + " %; at most " + FieldFigure(worstAllowed) +
                      " % apart is accepted there (" + Counted(differ, compared, "nodes") + ")");
}

namespace {

// Why the heat flux cannot be weighed on the solved mesh (a shell as the wedge the solver expands it
// into), which must be placed: an element of a material without a plain conductivity. Empty when
// it can.
std::string WhyNoConductivity(const SolvedMesh& solved) {
  for (const SolvedElement& element : solved.elements)
    if (!element.material || element.material->conductivity.rows.empty() || !element.material->conductivityIsotropic)
      return "the material of element " + std::to_string(element.id) +
             " has no conductivity of one value or one table by temperature, which the checks weigh";
  return {};
}

// Half a unit of the last of the seven significant digits the solver prints a value with.
double PrintedRoundingOf(double value) {
  if (value == 0.0 || !std::isfinite(value)) return 0.0;
  const double decade = std::floor(std::log10(std::abs(value)) + 1e-12);
  return 0.5 * std::pow(10.0, decade - 6);
}

// The temperatures of a heat set: the results file's, each replaced by the printed one where the
// printed output gives it (it keeps a digit more). `replaced`: how many were.
WrittenValues HeatTemperatures(const FrdReader::NodalBlock& file, const ElementValues* printed,
                               std::unordered_set<long>& replaced) {
  std::unordered_map<long, std::size_t> row;
  WrittenValues written;
  for (std::size_t i = 0; i < file.ids.size() && i * file.components < file.values.size(); ++i) {
    const double value = file.values[i * file.components];
    row.emplace(file.ids[i], written.ids.size());
    written.ids.push_back(file.ids[i]);
    written.values.push_back(value);
    written.roundings.push_back(FileRounding(value));
  }
  if (printed)
    for (std::size_t i = 0; i < printed->ids.size() && i < printed->values.size(); ++i)
      if (const auto at = row.find(printed->ids[i]); at != row.end()) {
        written.values[at->second] = printed->values[i];
        written.roundings[at->second] = PrintedRoundingOf(printed->values[i]);
        replaced.insert(printed->ids[i]);
      }
  return written;
}

// The temperatures of the nodes the step holds (a shell's node through the nodes the solver made
// for it) are the deck's whole: the solver holds them there, and the check of the held values
// weighs the file's against them (solve/HeldValues.h).
void TakeHeldTemperatures(const SolveModel& model, const DeckStep& step, WrittenValues& written) {
  const std::map<long, double> held = HeldTemperatures(step);
  if (held.empty()) return;
  for (std::size_t i = 0; i < written.ids.size(); ++i) {
    const auto source = model.mesh.deckNode.find(written.ids[i]);
    const auto value = held.find(source == model.mesh.deckNode.end() ? written.ids[i] : source->second);
    if (value == held.end()) continue;
    written.values[i] = value->second;
    written.roundings[i] = 0.0;
  }
}

// The temperatures of a structural case at the solved mesh's nodes, now and at its start; none
// where the deck gives no temperatures. Its thermal strain counts in a state under loads, not in a
// mode's shape.
FieldTemperatures StepTemperatures(const SolveModel& model, const SolvedCase& solved) {
  const SolverDeck& deck = model.deck;
  const DeckStep& step = model.Step(solved);
  FieldTemperatures temperatures;
  if (!deck.thermal) return temperatures;
  temperatures.heated = model.UnderLoads(solved);
  for (const auto& [id, position] : model.mesh.positions) {
    double now = 0.0, initial = 0.0;
    if (NodeTemperature(deck, step, model.mesh, id, false, now)) temperatures.now[id] = now;
    if (NodeTemperature(deck, step, model.mesh, id, true, initial)) temperatures.initial[id] = initial;
  }
  return temperatures;
}

// Where the temperatures of the nodes of the mesh's elements come from, in words: the printed
// output where it gives every one (a solid's), the results file where it gives none (the nodes the
// solver made for shells), else both.
std::string TemperaturesFrom(const FieldMesh& mesh, const std::unordered_set<long>& printed, const std::string& frdName,
                             const std::string& datName) {
  bool all = true, none = true;
  for (const FieldElement& element : mesh.elements)
    for (int k = 0; k < NodeCount(element.kind); ++k) {
      const bool given = printed.count(element.nodes[k]) > 0;
      all = all && given, none = none && !given;
    }
  if (all) return "printed in " + datName;
  if (none) return "of " + frdName;
  return "printed in " + datName + " and of " + frdName;
}

// Whether a step prints a kind of block by element (*EL PRINT).
bool Prints(const DeckStep& step, PrintedKind kind) {
  for (const auto& [set, kinds] : step.prints)
    if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) return true;
  return false;
}

// The printed steps of a kind, each given to the next case of the model whose step prints it
// (`prints`); none for a case beyond them.
template <typename T>
std::vector<const T*> GivenToCases(const SolveModel& model, const std::vector<T>& printed,
                                   const std::function<bool(const SolvedCase&)>& prints) {
  std::vector<const T*> given(model.cases.size(), nullptr);
  std::size_t next = 0;
  for (std::size_t k = 0; k < model.cases.size(); ++k)
    if (prints(model.cases[k]) && next < printed.size()) given[k] = &printed[next++];
  return given;
}

// The printed output's tensors of a kind at the points, case by case: one printed step (or mode)
// each case whose step prints them, in order (a buckling step's state under its loads, then each
// mode).
const kestrum::Result<std::vector<PointTensors>>& PrintedTensors(const SolveModel& model, ElementTensor tensor) {
  static const kestrum::Result<std::vector<PointTensors>> kNone = std::vector<PointTensors>();
  return model.printed ? model.printed->Tensors(tensor) : kNone;
}

// The printed output's values of a kind, or none without a printed output.
const kestrum::Result<std::vector<ElementValues>>& PrintedValues(
    const SolveModel& model, const kestrum::Result<std::vector<ElementValues>>& (PrintedOutput::*read)() const) {
  static const kestrum::Result<std::vector<ElementValues>> kNone = std::vector<ElementValues>();
  return model.printed ? ((*model.printed).*read)() : kNone;
}

std::function<bool(const SolvedCase&)> PrintsOf(const SolveModel& model, PrintedKind kind) {
  return [&model, kind](const SolvedCase& solved) {
    const DeckStep& step = model.Step(solved);
    return step.procedure != "HEAT TRANSFER" && Prints(step, kind);
  };
}

FieldNames NamesOf(const SolveModel& model, const SolvedCase& solved) {
  return {solved.name, model.frdName, model.datName};
}

}  // namespace

kestrum::Status CheckHeatFlux(const SolveModel& model, SolveFindings& findings) {
  std::vector<std::size_t> weighed;
  for (std::size_t k = 0; k < model.cases.size(); ++k) {
    if (!model.Block(model.cases[k], "FLUX")) continue;
    if (!model.Block(model.cases[k], "NDTEMP")) {
      findings.Skip("the heat flux of " + model.cases[k].name + " against the temperatures",
                    "the deck does not ask the results file for the temperatures");
      continue;
    }
    weighed.push_back(k);
  }
  if (weighed.empty()) return kestrum::Ok();
  const std::string check = "the heat flux against the temperatures";
  if (!model.mesh.placed) {
    findings.Skip(check, model.mesh.notWhole);
    return kestrum::Ok();
  }
  if (const std::string why = WhyNoConductivity(model.mesh); !why.empty()) {
    findings.Skip(check, why);
    return kestrum::Ok();
  }
  // The printed temperatures are the heat cases' when there are as many: each heat step prints them.
  const auto& read = PrintedValues(model, &PrintedOutput::NodeTemperatures);
  if (!read) return read.problem();
  const std::vector<ElementValues>& temperatures = *read;
  std::size_t heatCases = 0;
  for (const SolvedCase& solved : model.cases) heatCases += model.Block(solved, "NDTEMP") ? 1 : 0;
  const auto temperaturesOf = GivenToCases<ElementValues>(model, temperatures, [&](const SolvedCase& solved) {
    return temperatures.size() == heatCases && model.Block(solved, "NDTEMP");
  });
  const FieldGeometry& geometry = model.Geometry();
  for (std::size_t k : weighed) {
    const SolvedCase& solved = model.cases[k];
    std::unordered_set<long> printedNodes;
    WrittenValues written = HeatTemperatures(*model.Block(solved, "NDTEMP"), temperaturesOf[k], printedNodes);
    TakeHeldTemperatures(model, model.Step(solved), written);
    const std::string from = TemperaturesFrom(geometry.Mesh(), printedNodes, model.frdName, model.datName);
    if (kestrum::Status same =
            CompareHeatFlux(geometry, written, from, *model.Block(solved, "FLUX"), NamesOf(model, solved));
        !same)
      return same;
  }
  return kestrum::Ok();
}

namespace {

// The displacements of a case that fields are made again from, on a whole mesh; null, the check
// `check` recorded as not run and why, when the results file has none or the mesh is not whole.
const FrdReader::NodalBlock* DisplacementsToCheckBy(const SolveModel& model, const SolvedCase& solved,
                                                    const std::string& check, SolveFindings& findings) {
  const FrdReader::NodalBlock* displacements = model.Block(solved, "DISP");
  if (!displacements) {
    findings.Skip(check, "the deck does not ask the results file for the displacements");
    return nullptr;
  }
  if (!model.mesh.whole) {
    findings.Skip(check, model.mesh.notWhole);
    return nullptr;
  }
  return displacements;
}

}  // namespace

kestrum::Status CheckStrains(const SolveModel& model, SolveFindings& findings) {
  const auto& strains = PrintedTensors(model, ElementTensor::Strain);
  if (!strains) return strains.problem();
  const auto strainsOf = GivenToCases(model, *strains, PrintsOf(model, PrintedKind::Strains));
  for (std::size_t k = 0; k < model.cases.size(); ++k) {
    const SolvedCase& solved = model.cases[k];
    const FrdReader::NodalBlock* fileStrains = model.Block(solved, "TOSTRAIN");
    if (!fileStrains && !strainsOf[k]) continue;
    const std::string check = "the strains of " + solved.name + " against the displacements";
    const FrdReader::NodalBlock* displacements = DisplacementsToCheckBy(model, solved, check, findings);
    if (!displacements) continue;
    if (kestrum::Status same =
            CompareStrains(model.Geometry(), *displacements, fileStrains, strainsOf[k], NamesOf(model, solved));
        !same)
      return same;
  }
  return kestrum::Ok();
}

kestrum::Status CheckStrainEnergy(const SolveModel& model, SolveFindings& findings) {
  const bool any = std::any_of(model.cases.begin(), model.cases.end(), [&](const SolvedCase& solved) {
    return model.Block(solved, "ENER") || !model.Step(solved).energySets.empty();
  });
  if (!any) return kestrum::Ok();
  const auto& stresses = PrintedTensors(model, ElementTensor::Stress);
  if (!stresses) return stresses.problem();
  const auto& read = PrintedValues(model, &PrintedOutput::ElementEnergies);
  if (!read) return read.problem();
  const std::vector<ElementValues>& energies = *read;
  const auto stressesOf = GivenToCases(model, *stresses, PrintsOf(model, PrintedKind::Stresses));
  const auto energiesOf = GivenToCases<ElementValues>(
      model, energies, [&](const SolvedCase& solved) { return !model.Step(solved).energySets.empty(); });
  for (std::size_t k = 0; k < model.cases.size(); ++k) {
    const SolvedCase& solved = model.cases[k];
    const FrdReader::NodalBlock* densities = model.Block(solved, "ENER");
    if (!densities && !energiesOf[k]) continue;
    const std::string check = "the strain energy of " + solved.name + " against the stresses and displacements";
    const FrdReader::NodalBlock* displacements = DisplacementsToCheckBy(model, solved, check, findings);
    if (!displacements) continue;
    const FieldTemperatures at = StepTemperatures(model, solved);
    if (kestrum::Status same = CompareStrainEnergy(model.Geometry(), at, stressesOf[k], *displacements, densities,
                                                   energiesOf[k], NamesOf(model, solved));
        !same)
      return same;
  }
  return kestrum::Ok();
}

kestrum::Status CheckErrorEstimate(const SolveModel& model, SolveFindings& findings) {
  const auto& stresses = PrintedTensors(model, ElementTensor::Stress);
  if (!stresses) return stresses.problem();
  const auto stressesOf = GivenToCases(model, *stresses, PrintsOf(model, PrintedKind::Stresses));
  for (std::size_t k = 0; k < model.cases.size(); ++k) {
    const SolvedCase& solved = model.cases[k];
    const FrdReader::NodalBlock* estimate = model.Block(solved, "ERROR");
    if (!estimate) continue;
    const std::string check = "the error estimate of " + solved.name + " against the stresses printed";
    if (!stressesOf[k]) {
      findings.Skip(check, "the deck does not print the stresses at the points");
      continue;
    }
    if (!model.mesh.whole) {
      findings.Skip(check, model.mesh.notWhole);
      continue;
    }
    if (kestrum::Status same =
            CompareErrorEstimate(model.Geometry(), *stressesOf[k], *estimate, NamesOf(model, solved));
        !same)
      return same;
  }
  return kestrum::Ok();
}

}  // namespace fea_detail
