#include "doctor/ErrorEstimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <unordered_map>

#include "amg/CaeMaterial.h"
#include "amg/CaeProgress.h"
#include "fea/AnlModel.h"
#include "fea/AnlTypes.h"
#include "fea/FerResult.h"

namespace fea_detail {

namespace {

// Which component carries the field's size: the equivalent stress, a vector's magnitude, the
// temperature itself.
int FieldComponent(int quantityType) {
  return quantityType == FerQtyDisplacement || quantityType == FerQtyHeatFlux ? 3 : 0;
}

// Positions of a subset's values by node id.
std::unordered_map<long, std::size_t> IndexOf(const std::vector<long>& ids) {
  std::unordered_map<long, std::size_t> index;
  index.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    CaeLongStep::Tick();
    index.emplace(ids[i], i);
  }
  return index;
}

bool AnyNonZero(const FerResult& result) {
  for (int s = 0; s < result.NumNodalSubsets(); ++s)
    for (double v : result.NodeValues(s))
      if (v != 0.0) return true;
  return false;
}

void Centroid(const FerMesh& mesh, const std::unordered_map<long, std::size_t>& index, int element, double centre[3],
              double& size) {
  const std::size_t first = mesh.elementStarts[element];
  const int corners = std::max(1, CornersOf(mesh.elementTypes[element]));
  centre[0] = centre[1] = centre[2] = 0.0;
  std::vector<const double*> points;
  for (int k = 0; k < corners; ++k) {
    const auto found = index.find(mesh.elementNodes[first + k]);
    if (found == index.end()) continue;
    points.push_back(&mesh.coordinates[found->second * 3]);
  }
  for (const double* p : points)
    for (int a = 0; a < 3; ++a) centre[a] += p[a] / static_cast<double>(points.size());
  double total = 0.0;
  int edges = 0;
  for (std::size_t i = 0; i < points.size(); ++i)
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      const double dx = points[i][0] - points[j][0], dy = points[i][1] - points[j][1], dz = points[i][2] - points[j][2];
      total += std::sqrt(dx * dx + dy * dy + dz * dz);
      ++edges;
    }
  size = edges ? total / edges : 0.0;
}

// Where each node sits in the mesh's coordinates.
const double* At(const FerMesh& mesh, const std::unordered_map<long, std::size_t>& index, long node) {
  const auto found = index.find(node);
  return found == index.end() ? nullptr : &mesh.coordinates[found->second * 3];
}

double Det(const double* a, const double* b, const double* c, const double* d) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

double TriangleArea(const double* a, const double* b, const double* c) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// An element's volume from its corners (its area for a shell, its length for a beam): the weight
// of its error in the figure over the body. Straight-sided: curved edges move it by far less than
// the weights need.
double Measure(const FerMesh& mesh, const std::unordered_map<long, std::size_t>& index, int element) {
  const int corners = CornersOf(mesh.elementTypes[element]);
  const std::size_t first = mesh.elementStarts[element];
  if (corners == 0 || mesh.elementStarts[element + 1] - first < static_cast<std::size_t>(corners)) return 0.0;
  std::vector<const double*> p;
  for (int k = 0; k < corners; ++k) {
    p.push_back(At(mesh, index, mesh.elementNodes[first + k]));
    if (!p.back()) return 0.0;
  }
  auto tets = [&](std::initializer_list<std::array<int, 4>> list) {
    double total = 0.0;
    for (const auto& t : list) total += std::fabs(Det(p[t[0]], p[t[1]], p[t[2]], p[t[3]])) / 6.0;
    return total;
  };
  switch (mesh.elementTypes[element]) {
    case FerMesh::kTet4:
    case FerMesh::kTet10: return tets({{0, 1, 2, 3}});
    case FerMesh::kWedge6:
    case FerMesh::kWedge15: return tets({{0, 1, 2, 3}, {1, 2, 3, 4}, {2, 3, 4, 5}});
    case FerMesh::kHex8:
    case FerMesh::kHex20: return tets({{0, 1, 3, 4}, {1, 2, 3, 6}, {1, 4, 5, 6}, {3, 4, 6, 7}, {1, 3, 4, 6}});
    case FerMesh::kTri3:
    case FerMesh::kTri6: return TriangleArea(p[0], p[1], p[2]);
    case FerMesh::kQuad4:
    case FerMesh::kQuad8: return TriangleArea(p[0], p[1], p[2]) + TriangleArea(p[0], p[2], p[3]);
    default: {
      const double dx = p[1][0] - p[0][0], dy = p[1][1] - p[0][1], dz = p[1][2] - p[0][2];
      return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
  }
}

// The figure over the body of one subset: each element's error relative to the field there,
// weighted by the field's energy in it (its measure times the mean square of the field at its
// nodes); the error within which the elements holding `fraction` of that energy lie. Or, for a
// stress judged by its midside values alone (a shell's), the root mean square of the errors over
// the body against that of the field, each weighted by the element's measure (OverAll).
struct BodyErrors {
  std::vector<std::pair<double, double>> errorAndWeight;
  double error2 = 0.0, field2 = 0.0;  // sums over the body, weighted by measure
  void Add(double error, double field2OfElement, double measure) {
    if (!(field2OfElement > 0.0 && measure > 0.0)) return;
    errorAndWeight.emplace_back(100.0 * error / std::sqrt(field2OfElement), measure * field2OfElement);
    error2 += measure * error * error;
    field2 += measure * field2OfElement;
  }
  double OverAll() const { return field2 > 0.0 ? 100.0 * std::sqrt(error2 / field2) : 0.0; }
  double Within(double fraction) {
    std::sort(errorAndWeight.begin(), errorAndWeight.end());
    double total = 0.0;
    for (const auto& [error, weight] : errorAndWeight) total += weight;
    double below = 0.0;
    for (const auto& [error, weight] : errorAndWeight) {
      below += weight;
      if (below >= fraction * total) return error;
    }
    return errorAndWeight.empty() ? 0.0 : errorAndWeight.back().first;
  }
};

// The error of each element from the solver's nodal estimate: the largest at its nodes.
void FromSolver(const FerMesh& mesh, const FerResult& estimate, std::vector<double>& percent) {
  for (int s = 0; s < estimate.NumNodalSubsets(); ++s) {
    const std::vector<long>& ids = estimate.NodeIds(s);
    const std::vector<double>& values = estimate.NodeValues(s);
    const auto index = IndexOf(ids);
    for (int e = 0; e < mesh.NumElements(); ++e) {
      CaeLongStep::Tick();
      for (std::size_t k = mesh.elementStarts[e]; k < mesh.elementStarts[e + 1]; ++k) {
        const auto found = index.find(mesh.elementNodes[k]);
        if (found != index.end()) percent[e] = std::max(percent[e], values[found->second]);
      }
    }
  }
}

// An element's error for the figure over the body, where the solver gives none. Against the
// solver's own value of the element (the mean at its integration points), the mean of the
// averaged field at its nodes: the two agree where averaging changed nothing, however steeply the
// field rises across the element. Without one, on an element with midside nodes, how far each
// midside value departs from the straight line between its corners: the part of the field a
// straight-sided element would miss, which falls with the square of the size (a smooth mode shape
// reads little where the largest jump, first order in the size, reads tens of percent). A shell's
// stresses go that way too: the solver gives its element values in the shell's own axes, which
// are not compared. Either way a tensor or vector is judged by its components: an equivalent
// stress or a magnitude is no straight line where the field changes sign (a bending stress across
// a shell's thickness, straight from +s to -s, has a von Mises stress of s, 0, s).
// Otherwise the largest jump of the nodes from their mean.
double BodyError(const FerMesh& mesh, const std::unordered_map<long, std::size_t>& meshIndex, int element,
                 const std::vector<const double*>& nodeValues, const std::vector<long>& nodes, int components,
                 int component, const double* own) {
  double mean = 0.0;
  for (const double* v : nodeValues) mean += v[component];
  mean /= static_cast<double>(nodeValues.size());
  const int first = components == 10 ? 4 : components == 4 ? 0 : component;
  const int count = components == 10 ? 6 : components == 4 ? 3 : 1;
  if (own) {
    double d2 = 0.0;
    for (int c = first; c < first + count; ++c) {
      double m = 0.0;
      for (const double* v : nodeValues) m += v[c];
      m /= static_cast<double>(nodeValues.size());
      d2 += (own[c] - m) * (own[c] - m);
    }
    return std::sqrt(d2);
  }
  const int corners = CornersOf(mesh.elementTypes[element]);
  double worst = 0.0;
  bool midsides = false;
  if (corners > 0 && static_cast<int>(nodes.size()) > corners) {
    for (std::size_t m = corners; m < nodes.size(); ++m) {
      const double* pm = At(mesh, meshIndex, nodes[m]);
      if (!pm) continue;
      // The midside node's corners: the pair whose midpoint lies nearest to it.
      int a = -1, b = -1;
      double nearest = 0.0;
      for (int i = 0; i < corners; ++i)
        for (int j = i + 1; j < corners; ++j) {
          const double* pi = At(mesh, meshIndex, nodes[i]);
          const double* pj = At(mesh, meshIndex, nodes[j]);
          if (!pi || !pj) continue;
          double d = 0.0;
          for (int x = 0; x < 3; ++x) d += std::pow(0.5 * (pi[x] + pj[x]) - pm[x], 2);
          if (a < 0 || d < nearest) a = i, b = j, nearest = d;
        }
      if (a < 0) continue;
      midsides = true;
      double d2 = 0.0;
      for (int c = first; c < first + count; ++c) {
        const double d = nodeValues[m][c] - 0.5 * (nodeValues[a][c] + nodeValues[b][c]);
        d2 += d * d;
      }
      worst = std::max(worst, std::sqrt(d2));
    }
  }
  if (midsides) return worst;
  for (const double* v : nodeValues) worst = std::max(worst, std::fabs(v[component] - mean));
  return worst;
}

// The error of each element from the field: the largest difference between the averaged value at
// a node and the element's own value (the solver's element value where it gives one, else the
// mean at its nodes), in percent of the subset's peak. Answers false when the field is zero.
bool FromField(const FerMesh& mesh, const FerResult& field, std::vector<double>& percent, double& bodyPercent) {
  const int components = field.NumComponents();
  const int component = FieldComponent(field.QuantityType());
  const auto meshIndex = IndexOf(mesh.nodeIds);
  bool judged = false;
  for (int s = 0; s < field.NumNodalSubsets(); ++s) {
    const std::vector<double>& values = field.NodeValues(s);
    double peak = 0.0;
    for (std::size_t i = component; i < values.size(); i += components) peak = std::max(peak, std::fabs(values[i]));
    if (!(peak > 0.0)) continue;
    judged = true;
    const auto index = IndexOf(field.NodeIds(s));
    const bool byElement = s < field.NumElementSubsets() && !field.ElementIds(s).empty();
    const std::unordered_map<long, std::size_t> elementIndex =
        byElement ? IndexOf(field.ElementIds(s)) : std::unordered_map<long, std::size_t>();
    std::vector<const double*> atNodes;
    std::vector<long> nodes;
    BodyErrors body;
    int ownCount = 0;  // elements with the solver's own value
    for (int e = 0; e < mesh.NumElements(); ++e) {
      CaeLongStep::Tick();
      atNodes.clear();
      nodes.clear();
      bool complete = true;
      for (std::size_t k = mesh.elementStarts[e]; k < mesh.elementStarts[e + 1]; ++k) {
        const auto found = index.find(mesh.elementNodes[k]);
        if (found == index.end()) {
          complete = false;
          continue;
        }
        atNodes.push_back(&values[found->second * components]);
        nodes.push_back(mesh.elementNodes[k]);
      }
      if (atNodes.empty()) continue;
      double own = 0.0;
      const auto found = byElement ? elementIndex.find(mesh.elementIds[e]) : elementIndex.end();
      const bool haveOwn = found != elementIndex.end();
      ownCount += haveOwn ? 1 : 0;
      if (haveOwn) {
        own = field.ElementValues(s)[found->second * components + component];
      } else {
        for (const double* v : atNodes) own += v[component];
        own /= static_cast<double>(atNodes.size());
      }
      double jump = 0.0, field2 = 0.0;
      for (const double* v : atNodes) {
        jump = std::max(jump, std::fabs(v[component] - own));
        field2 += v[component] * v[component];
      }
      percent[e] = std::max(percent[e], 100.0 * jump / peak);
      // Midside nodes are found by position only in an element whose every node has a value.
      const std::vector<long>& bodyNodes = complete ? nodes : std::vector<long>();
      const double error = BodyError(mesh, meshIndex, e, atNodes, bodyNodes, components, component,
                                     haveOwn ? &field.ElementValues(s)[found->second * components] : nullptr);
      body.Add(error, field2 / static_cast<double>(atNodes.size()), Measure(mesh, meshIndex, e));
    }
    // A shell's stresses, judged by their midside values, read the elements beside a simply
    // supported edge, where the bending stresses fall to nothing, at 13 to 45 % of the field there
    // on a plate whose centre is within 0.5 % of its closed form: over the body they are small.
    const bool shellStress = field.QuantityType() == FerQtyStress && ownCount == 0;
    bodyPercent = std::max(bodyPercent, shellStress ? body.OverAll() : body.Within(kBodyEnergyFraction));
  }
  return judged;
}

// The largest magnitude of a component over every subset of a result.
double PeakOf(const FerResult& result, int component) {
  double peak = 0.0;
  const int components = result.NumComponents();
  for (int s = 0; s < result.NumNodalSubsets(); ++s) {
    const std::vector<double>& values = result.NodeValues(s);
    for (std::size_t i = component; i < values.size(); i += components) peak = std::max(peak, std::fabs(values[i]));
  }
  return peak;
}

// The diagonal of the box around the mesh's nodes.
double MeshSize(const FerMesh& mesh) {
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  for (std::size_t i = 0; i + 2 < mesh.coordinates.size(); i += 3)
    for (int a = 0; a < 3; ++a) {
      low[a] = i == 0 ? mesh.coordinates[a] : std::min(low[a], mesh.coordinates[i + a]);
      high[a] = i == 0 ? mesh.coordinates[a] : std::max(high[a], mesh.coordinates[i + a]);
    }
  return std::sqrt((high[0] - low[0]) * (high[0] - low[0]) + (high[1] - low[1]) * (high[1] - low[1]) +
                   (high[2] - low[2]) * (high[2] - low[2]));
}

// Whether the set's field is zero or uniform to round-off (see EstimateErrors).
bool FieldIsRoundOff(const FerResultSet& set, int quantityType, const FerMesh& mesh, double modulus) {
  if (set.AnalType() == AnlHeatTransfer) {
    const FerResult* temperature = set.FindResult(FerQtyTemperature);
    if (!temperature) return false;
    double low = 0.0, high = 0.0;
    bool any = false;
    for (int s = 0; s < temperature->NumNodalSubsets(); ++s) {
      double lo = 0.0, hi = 0.0;
      if (!temperature->Range(s, 0, lo, hi)) continue;
      low = any ? std::min(low, lo) : lo;
      high = any ? std::max(high, hi) : hi;
      any = true;
    }
    return any && IsRoundOff(high - low, std::max(std::fabs(low), std::fabs(high)));
  }
  if (set.AnalType() != AnlStress || quantityType != FerQtyStress || !(modulus > 0.0)) return false;
  const FerResult* stress = set.FindResult(FerQtyStress);
  const FerResult* displacement = set.FindResult(FerQtyDisplacement);
  const double size = MeshSize(mesh);
  if (!stress || !displacement || !(size > 0.0)) return false;
  return IsRoundOff(PeakOf(*stress, 0), modulus * PeakOf(*displacement, 3) / size);
}

}  // namespace

bool IsRoundOff(double size, double scale) { return !(std::fabs(size) > kRoundOffFraction * scale); }

double LargestModulus(AnlModel* model) {
  double largest = 0.0;
  if (!model) return largest;
  for (int i = 0; i < model->NumSubModels(); ++i) {
    AnlSubModel* sub = model->GetSubModel(i);
    const CaeMaterial* material = sub && !sub->IsMarkedAsErased() ? sub->GetMaterial() : nullptr;
    CaeArray<double> temperatures;
    if (!material || material->GetTemps(temperatures) < 1) continue;
    for (int t = 0; t < temperatures.Count(); ++t) {
      double values[CaeMaterial::kPropCount] = {};
      if (material->GetProp(temperatures[t], values)) largest = std::max(largest, values[CaeMaterial::kModulus]);
    }
  }
  return largest;
}

int CornersOf(int elementType) {
  switch (elementType) {
    case FerMesh::kTet4:
    case FerMesh::kTet10: return 4;
    case FerMesh::kHex8:
    case FerMesh::kHex20: return 8;
    case FerMesh::kWedge6:
    case FerMesh::kWedge15: return 6;
    case FerMesh::kTri3:
    case FerMesh::kTri6: return 3;
    case FerMesh::kQuad4:
    case FerMesh::kQuad8: return 4;
    case FerMesh::kBeam2:
    case FerMesh::kBeam3: return 2;
    default: return 0;
  }
}

bool QuadraticSolids(const FerMesh& mesh) {
  if (mesh.NumElements() == 0) return false;
  for (int type : mesh.elementTypes)
    if (type != FerMesh::kTet10 && type != FerMesh::kHex20 && type != FerMesh::kWedge15) return false;
  return true;
}

int ErrorQuantity(const FerResultSet& set) {
  // Modes are judged by their shapes: a mode's stresses peak at the restraints' edges, where they
  // never settle, while its frequency follows the shape (a column's first frequency settles to
  // 0.05 % on a mesh whose mode stresses still show a 58 % averaging jump).
  const int order[3][2] = {
      {FerQtyStress, FerQtyDisplacement}, {FerQtyHeatFlux, FerQtyTemperature}, {FerQtyDisplacement, 0}};
  const bool modes = set.AnalType() == AnlVibration || set.AnalType() == AnlBuckling;
  const int* wanted = order[modes ? 2 : set.AnalType() == AnlHeatTransfer ? 1 : 0];
  for (int i = 0; i < 2 && wanted[i] != 0; ++i)
    if (const FerResult* r = set.FindResult(wanted[i]); r && r->NumNodalSubsets() > 0) return wanted[i];
  return 0;
}

bool EstimateErrors(const FerResultSet& set, int quantityType, ElementErrors& out, double modulus) {
  out = ElementErrors();
  out.quantityType = quantityType;
  const FerMesh* mesh = set.Mesh();
  const FerResult* field = set.FindResult(quantityType);
  if (!mesh || mesh->NumElements() == 0 || !field || field->NumNodalSubsets() == 0) return false;
  // 5 to 7 s for a 250k-node set in a sanitized build on a busy machine: a step of its own.
  const CaeLongStep step(CaeString("estimating the meshing error of the results ") + set.Name());
  std::vector<double> percent(mesh->NumElements(), 0.0);
  // The solver's estimate is zero throughout for linear elements: no estimate then.
  const FerResult* estimate = quantityType == FerQtyStress ? set.FindResult(FerQtyErrorEstimate) : nullptr;
  if (FieldIsRoundOff(set, quantityType, *mesh, modulus)) {
    // Judged, and every error 0: the jumps of a round-off field are as large as the field.
    out.roundOff = true;
  } else if (estimate && set.AnalType() == AnlStress && AnyNonZero(*estimate)) {
    out.fromSolver = true;
    FromSolver(*mesh, *estimate, percent);
    // The figure over the body compares the stress tensors themselves (BodyError): the solver's
    // nodal spread reads 15 to 30 % of the local stress on a cantilever at any size.
    std::vector<double> fromField(mesh->NumElements(), 0.0);
    FromField(*mesh, *field, fromField, out.bodyPercent);
  } else if (!FromField(*mesh, *field, percent, out.bodyPercent)) {
    return false;
  }
  out.elementIds = mesh->elementIds;
  out.percent = std::move(percent);
  const auto worst = std::max_element(out.percent.begin(), out.percent.end());
  out.worst = static_cast<int>(worst - out.percent.begin());
  out.maxPercent = *worst;
  const auto nodeIndex = IndexOf(mesh->nodeIds);
  Centroid(*mesh, nodeIndex, out.worst, out.worstPlace, out.worstSize);
  // Each node takes the largest error of the elements around it (what a size field needs).
  out.nodeIds = mesh->nodeIds;
  out.nodePercent.assign(mesh->nodeIds.size(), 0.0);
  for (int e = 0; e < mesh->NumElements(); ++e) {
    CaeLongStep::Tick();
    for (std::size_t k = mesh->elementStarts[e]; k < mesh->elementStarts[e + 1]; ++k)
      if (const auto found = nodeIndex.find(mesh->elementNodes[k]); found != nodeIndex.end())
        out.nodePercent[found->second] = std::max(out.nodePercent[found->second], out.percent[e]);
  }
  // The peak and its own estimate.
  {
    const int components = field->NumComponents();
    const int component = FieldComponent(quantityType);
    const std::vector<long>& ids = field->NodeIds(0);
    const std::vector<double>& values = field->NodeValues(0);
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (const double v = std::fabs(values[i * components + component]); v > out.peakValue || out.peakNode == 0)
        out.peakValue = v, out.peakNode = ids[i];
    double atNode = 0.0;
    if (out.fromSolver && estimate->NodeValue(0, out.peakNode, 0, atNode)) {
      out.peakPercent = atNode;
    } else {
      for (int e = 0; e < mesh->NumElements(); ++e)
        for (std::size_t k = mesh->elementStarts[e]; k < mesh->elementStarts[e + 1]; ++k)
          if (mesh->elementNodes[k] == out.peakNode) out.peakPercent = std::max(out.peakPercent, out.percent[e]);
    }
  }
  // The field's size at the worst element, to tell a singular point from a region the mesh resolves.
  const int components = field->NumComponents();
  const int component = FieldComponent(quantityType);
  for (int s = 0; s < field->NumNodalSubsets(); ++s) {
    const auto index = IndexOf(field->NodeIds(s));
    for (std::size_t k = mesh->elementStarts[out.worst]; k < mesh->elementStarts[out.worst + 1]; ++k)
      if (const auto found = index.find(mesh->elementNodes[k]); found != index.end())
        out.worstField =
            std::max(out.worstField, std::fabs(field->NodeValues(s)[found->second * components + component]));
  }
  return true;
}

}  // namespace fea_detail
