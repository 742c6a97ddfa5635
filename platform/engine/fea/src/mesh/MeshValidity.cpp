#include "fea/MeshValidity.h"

#include <set>

namespace {

// The corner pairs of the mid-side nodes, in the solver's order.
constexpr int kQuadraticTetEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
constexpr int kQuadraticTriangleEdges[3][2] = {{0, 1}, {1, 2}, {2, 0}};

// The points the sign is checked at, in barycentric coordinates: corners, mid-edges, centre.
template <std::size_t N, std::size_t E>
std::vector<std::array<double, N>> CheckPoints(const int (&edges)[E][2]) {
  std::vector<std::array<double, N>> points;
  for (std::size_t k = 0; k < N; ++k) {
    std::array<double, N> l{};
    l[k] = 1.0;
    points.push_back(l);
  }
  for (const auto& edge : edges) {
    std::array<double, N> l{};
    l[edge[0]] = l[edge[1]] = 0.5;
    points.push_back(l);
  }
  std::array<double, N> centre{};
  centre.fill(1.0 / N);
  points.push_back(centre);
  return points;
}

// The derivatives of a quadratic element's position along its parametric axes at `l`: with
// l0 = 1 - sum of the others and l_m the m-th axis, d(l_k)/d(xi_m) is -1 for k = 0, 1 for k = m + 1.
template <std::size_t N, std::size_t E, std::size_t Nodes>
std::array<CaeVector, N - 1> Tangents(const std::array<CaeVector, Nodes>& x, const std::array<double, N>& l,
                                      const int (&edges)[E][2]) {
  std::array<CaeVector, N - 1> t{};
  auto add = [&](const CaeVector& point, std::size_t k, double dNdLk) {
    if (k > 0) {
      t[k - 1] += point * dNdLk;
      return;
    }
    for (CaeVector& axis : t) axis -= point * dNdLk;
  };
  for (std::size_t k = 0; k < N; ++k) add(x[k], k, 4.0 * l[k] - 1.0);
  for (std::size_t e = 0; e < E; ++e) {
    const int a = edges[e][0], b = edges[e][1];
    add(x[N + e], a, 4.0 * l[b]);
    add(x[N + e], b, 4.0 * l[a]);
  }
  return t;
}

CaeVector NodeAt(const std::vector<std::array<double, 3>>& nodes, int i) {
  return CaeVector(nodes[i][0], nodes[i][1], nodes[i][2]);
}

template <std::size_t Nodes>
std::array<CaeVector, Nodes> GatherNodes(const std::vector<std::array<double, 3>>& nodes, const int* element) {
  std::array<CaeVector, Nodes> x;
  for (std::size_t k = 0; k < Nodes; ++k) x[k] = NodeAt(nodes, element[k]);
  return x;
}

double CornerVolume(const CaeVector& a, const CaeVector& b, const CaeVector& c, const CaeVector& d) {
  return (b - a).Cross(c - a).Dot(d - a);
}

// Whether one element of the mesh is valid; linear elements by their corners alone.
bool ElementValid(const std::vector<std::array<double, 3>>& nodes, const int* element, int nodesPerElement) {
  switch (nodesPerElement) {
    case 4:
      return CornerVolume(NodeAt(nodes, element[0]), NodeAt(nodes, element[1]), NodeAt(nodes, element[2]),
                          NodeAt(nodes, element[3])) > 0.0;
    case 10: {
      const auto x = GatherNodes<10>(nodes, element);
      return CornerVolume(x[0], x[1], x[2], x[3]) > 0.0 && AmgQuadraticTetKeepsSign(x, 1.0);
    }
    case 3: {
      const CaeVector a = NodeAt(nodes, element[0]), b = NodeAt(nodes, element[1]), c = NodeAt(nodes, element[2]);
      return (b - a).Cross(c - a).Length() > 0.0;
    }
    case 6: return AmgQuadraticTriangleKeepsSide(GatherNodes<6>(nodes, element));
    default: return false;
  }
}

// Puts an element's mid-side nodes at the middle of their corners; answers whether one moved.
bool Straighten(std::vector<std::array<double, 3>>& nodes, const int* element, int nodesPerElement,
                std::set<int>& moved) {
  const bool tet = nodesPerElement == 10;
  const int corners = tet ? 4 : 3;
  const int edges = tet ? 6 : 3;
  bool any = false;
  for (int e = 0; e < edges; ++e) {
    const int a = element[tet ? kQuadraticTetEdges[e][0] : kQuadraticTriangleEdges[e][0]];
    const int b = element[tet ? kQuadraticTetEdges[e][1] : kQuadraticTriangleEdges[e][1]];
    std::array<double, 3>& mid = nodes[element[corners + e]];
    const std::array<double, 3> chord{(nodes[a][0] + nodes[b][0]) / 2, (nodes[a][1] + nodes[b][1]) / 2,
                                      (nodes[a][2] + nodes[b][2]) / 2};
    if (mid == chord) continue;
    mid = chord;
    moved.insert(element[corners + e]);
    any = true;
  }
  return any;
}

}  // namespace

double AmgQuadraticTetJacobian(const std::array<CaeVector, 10>& x, const std::array<double, 4>& l) {
  const auto t = Tangents(x, l, kQuadraticTetEdges);
  return t[0].Cross(t[1]).Dot(t[2]);
}

bool AmgQuadraticTetKeepsSign(const std::array<CaeVector, 10>& x, double sign) {
  static const auto points = CheckPoints<4>(kQuadraticTetEdges);
  for (const auto& l : points)
    if (!(sign * AmgQuadraticTetJacobian(x, l) > 0.0)) return false;
  return true;
}

bool AmgQuadraticTriangleKeepsSide(const std::array<CaeVector, 6>& x) {
  static const auto points = CheckPoints<3>(kQuadraticTriangleEdges);
  const CaeVector side = (x[1] - x[0]).Cross(x[2] - x[0]);
  for (const auto& l : points) {
    const auto t = Tangents(x, l, kQuadraticTriangleEdges);
    if (!(t[0].Cross(t[1]).Dot(side) > 0.0)) return false;
  }
  return true;
}

AmgValidity AmgStraightenInverted(std::vector<std::array<double, 3>>& nodes, const std::vector<int>& connectivity,
                                  int nodesPerElement) {
  AmgValidity outcome;
  if (nodesPerElement <= 0) return outcome;
  const int count = static_cast<int>(connectivity.size()) / nodesPerElement;
  const bool quadratic = nodesPerElement == 10 || nodesPerElement == 6;
  std::set<int> straightened, moved;
  // Each pass straightens every element still inverted; one whose edges are all straight already
  // cannot be helped, so the passes end. The last pass moved nothing, so the elements it found
  // inverted are the mesh's.
  std::vector<int> inverted;
  for (bool changed = true; changed;) {
    changed = false;
    inverted.clear();
    for (int e = 0; e < count; ++e) {
      const int* element = &connectivity[static_cast<std::size_t>(e) * nodesPerElement];
      if (ElementValid(nodes, element, nodesPerElement)) continue;
      if (quadratic && Straighten(nodes, element, nodesPerElement, moved)) {
        straightened.insert(e);
        changed = true;
      } else {
        inverted.push_back(e);
      }
    }
  }
  for (int e : inverted) {
    const int* element = &connectivity[static_cast<std::size_t>(e) * nodesPerElement];
    if (outcome.inverted++ > 0) continue;
    const int corners = nodesPerElement == 10 || nodesPerElement == 4 ? 4 : 3;
    for (int k = 0; k < corners; ++k)
      for (int axis = 0; axis < 3; ++axis) outcome.invertedAt[axis] += nodes[element[k]][axis] / corners;
  }
  outcome.straightened = static_cast<int>(straightened.size());
  outcome.movedNodes.assign(moved.begin(), moved.end());
  return outcome;
}
