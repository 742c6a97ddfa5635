/*
 * Gives the solver's element geometry and the move of per-point tensor values to nodes for four
 * element kinds: tetrahedra of 4 and 10 nodes and wedges of 6 and 15. RuleOf picks a table of
 * integration points, and ShapeAt evaluates the matching shape functions there. ElementPoints
 * combines both with node coordinates into each point's shape values, x-y-z gradients and volume
 * weight. ExtrapolateToNodes maps point values to corners by fixed matrices and then sets each
 * mid-side node to the mean of its edge's corners. ExtrapolationGrowth bounds how much that
 * mapping can enlarge a value. Node and point order follow the solver's numbering.
 */
#include "solve/SolverElements.h"

#include <cmath>

namespace fea_detail {

namespace {

// A point of a rule in the element's own coordinates, and its weight. The figures are the
// solver's, to its 15 digits: a rule of exact thirds would round otherwise than it does.
struct RulePoint {
  // The weights of a rule add up to the element's size in its own coordinates: 1/6 for a
  // tetrahedron (0.166666666666667 here) and 1 for a wedge (triangle 1/2 times height 2).
  double xi, eta, zeta, weight;
};

// A point's three coordinates and its implicit fourth, 1 - xi - eta - zeta, always make one A and
// three B or the reverse: 1 - 3 × 0.1382 = 0.5854. The four weights add up to 4 × 0.041667 = 1/6.
constexpr double kTetA = 0.138196601125011, kTetB = 0.585410196624968, kTetW = 0.041666666666667;
constexpr RulePoint kTet4Rule[] = {{0.25, 0.25, 0.25, 0.166666666666667}};
constexpr RulePoint kTet10Rule[] = {{kTetA, kTetA, kTetA, kTetW},
                                    {kTetB, kTetA, kTetA, kTetW},
                                    {kTetA, kTetB, kTetA, kTetW},
                                    {kTetA, kTetA, kTetB, kTetW}};
constexpr double kThird = 0.333333333333333, kGauss2 = 0.577350269189626;
// The triangle's centroid, taken at two Gauss heights of ±1/√3; the weights add up to 2 × 0.5 = 1.
constexpr RulePoint kWedge6Rule[] = {{kThird, kThird, -kGauss2, 0.5}, {kThird, kThird, kGauss2, 0.5}};
constexpr double kSixth = 0.166666666666667, kTwoThirds = 0.666666666666667, kGauss3 = 0.774596669241483;
// Each triangle weight of 1/6 times a three-point Gauss weight: 1/6 × 5/9 = 0.0926 for the outer
// heights (±0.7746) and 1/6 × 8/9 = 0.1481 for the middle one. In all, 6 × 0.0926 + 3 × 0.1481 =
// 1.
constexpr double kOuterW = 0.092592592592593, kMiddleW = 0.148148148148148;
constexpr RulePoint kWedge15Rule[] = {{kSixth, kSixth, -kGauss3, kOuterW},     {kTwoThirds, kSixth, -kGauss3, kOuterW},
                                      {kSixth, kTwoThirds, -kGauss3, kOuterW}, {kSixth, kSixth, 0.0, kMiddleW},
                                      {kTwoThirds, kSixth, 0.0, kMiddleW},     {kSixth, kTwoThirds, 0.0, kMiddleW},
                                      {kSixth, kSixth, kGauss3, kOuterW},      {kTwoThirds, kSixth, kGauss3, kOuterW},
                                      {kSixth, kTwoThirds, kGauss3, kOuterW}};

// Points into one of the static tables above; nothing is owned.
struct Rule {
  const RulePoint* points;
  int count;
};

Rule RuleOf(SolverElement element) {
  switch (element) {
    case SolverElement::Tet4: return {kTet4Rule, 1};
    case SolverElement::Tet10: return {kTet10Rule, 4};
    case SolverElement::Wedge6: return {kWedge6Rule, 2};
    case SolverElement::Wedge15: return {kWedge15Rule, 9};
  }
  // A value outside the four kinds gets the one-point rule.
  return {kTet4Rule, 1};
}

// The shape functions at a point and their derivatives along the element's own coordinates.
struct Shape {
  // Entries past the element's node count stay zero. d[a][k] is node k's derivative along own
  // coordinate a.
  std::array<double, kMaxElementNodes> n{};
  std::array<std::array<double, kMaxElementNodes>, 3> d{};
};

Shape Tet4Shape(const RulePoint& p) {
  Shape s;
  // Linear: node 0 takes the remaining barycentric coordinate, so every derivative is constant.
  s.n = {1 - p.xi - p.eta - p.zeta, p.xi, p.eta, p.zeta};
  s.d[0] = {-1, 1, 0, 0};
  s.d[1] = {-1, 0, 1, 0};
  s.d[2] = {-1, 0, 0, 1};
  return s;
}

Shape Tet10Shape(const RulePoint& p) {
  // `a` is node 0's barycentric coordinate. Corners use (2L - 1)L and mid-side nodes 4 L_i L_j, in
  // kTet10Edges order: node 4 is 4 xi a, on the edge of nodes 0 and 1.
  const double xi = p.xi, et = p.eta, ze = p.zeta, a = 1.0 - xi - et - ze;
  Shape s;
  s.n = {(2 * a - 1) * a, xi * (2 * xi - 1), et * (2 * et - 1), ze * (2 * ze - 1), 4 * xi * a,
         4 * xi * et,     4 * et * a,        4 * ze * a,        4 * xi * ze,       4 * et * ze};
  s.d[0] = {1 - 4 * a, 4 * xi - 1, 0, 0, 4 * (a - xi), 4 * et, -4 * et, -4 * ze, 4 * ze, 0};
  s.d[1] = {1 - 4 * a, 0, 4 * et - 1, 0, -4 * xi, 4 * xi, 4 * (a - et), -4 * ze, 0, 4 * ze};
  s.d[2] = {1 - 4 * a, 0, 0, 4 * ze - 1, -4 * xi, 0, -4 * et, 4 * (a - ze), 4 * xi, 4 * et};
  return s;
}

Shape Wedge6Shape(const RulePoint& p) {
  // A triangle function times a linear one in zeta: nodes 0 to 2 are on the face zeta = -1, nodes
  // 3 to 5 on zeta = +1.
  const double xi = p.xi, et = p.eta, ze = p.zeta, a = 1.0 - xi - et;
  Shape s;
  s.n = {0.5 * a * (1 - ze), 0.5 * xi * (1 - ze), 0.5 * et * (1 - ze),
         0.5 * a * (1 + ze), 0.5 * xi * (1 + ze), 0.5 * et * (1 + ze)};
  s.d[0] = {-0.5 * (1 - ze), 0.5 * (1 - ze), 0, -0.5 * (1 + ze), 0.5 * (1 + ze), 0};
  s.d[1] = {-0.5 * (1 - ze), 0, 0.5 * (1 - ze), -0.5 * (1 + ze), 0, 0.5 * (1 + ze)};
  s.d[2] = {-0.5 * a, -0.5 * xi, -0.5 * et, 0.5 * a, 0.5 * xi, 0.5 * et};
  return s;
}

Shape Wedge15Shape(const RulePoint& p) {
  // Mid-side nodes 6 to 8 are on the lower edges, 9 to 11 on the upper ones and 12 to 14 on the
  // vertical ones, as in kWedge15Edges. Check at node 0 (xi = eta = 0, zeta = -1): a = 1 and lo =
  // 2, so n0 = -0.5 × 1 × 2 × (-1) = 1.
  const double xi = p.xi, et = p.eta, ze = p.zeta, a = 1.0 - xi - et, lo = 1 - ze, hi = 1 + ze, mid = 1 - ze * ze;
  Shape s;
  s.n = {-0.5 * a * lo * (2 * xi + 2 * et + ze),
         0.5 * xi * lo * (2 * xi - 2 - ze),
         0.5 * et * lo * (2 * et - 2 - ze),
         -0.5 * a * hi * (2 * xi + 2 * et - ze),
         0.5 * xi * hi * (2 * xi - 2 + ze),
         0.5 * et * hi * (2 * et - 2 + ze),
         2 * xi * a * lo,
         2 * xi * et * lo,
         2 * et * a * lo,
         2 * xi * a * hi,
         2 * xi * et * hi,
         2 * et * a * hi,
         a * mid,
         xi * mid,
         et * mid};
  s.d[0] = {0.5 * lo * (4 * xi + 4 * et + ze - 2),
            0.5 * lo * (4 * xi - ze - 2),
            0,
            0.5 * hi * (4 * xi + 4 * et - ze - 2),
            0.5 * hi * (4 * xi + ze - 2),
            0,
            2 * lo * (1 - 2 * xi - et),
            2 * et * lo,
            -2 * et * lo,
            2 * hi * (1 - 2 * xi - et),
            2 * et * hi,
            -2 * et * hi,
            -mid,
            mid,
            0};
  s.d[1] = {0.5 * lo * (4 * xi + 4 * et + ze - 2),
            0,
            0.5 * lo * (4 * et - ze - 2),
            0.5 * hi * (4 * xi + 4 * et - ze - 2),
            0,
            0.5 * hi * (4 * et + ze - 2),
            -2 * xi * lo,
            2 * xi * lo,
            2 * lo * (1 - xi - 2 * et),
            -2 * xi * hi,
            2 * xi * hi,
            2 * hi * (1 - xi - 2 * et),
            -mid,
            0,
            mid};
  s.d[2] = {a * (xi + et + ze - 0.5),
            xi * (-xi + ze + 0.5),
            et * (-et + ze + 0.5),
            a * (-xi - et + ze + 0.5),
            xi * (xi + ze - 0.5),
            et * (et + ze - 0.5),
            -2 * xi * a,
            -2 * xi * et,
            -2 * et * a,
            2 * xi * a,
            2 * xi * et,
            2 * et * a,
            -2 * a * ze,
            -2 * xi * ze,
            -2 * et * ze};
  return s;
}

Shape ShapeAt(SolverElement element, const RulePoint& p) {
  switch (element) {
    case SolverElement::Tet4: return Tet4Shape(p);
    case SolverElement::Tet10: return Tet10Shape(p);
    case SolverElement::Wedge6: return Wedge6Shape(p);
    case SolverElement::Wedge15: return Wedge15Shape(p);
  }
  // A value outside the four kinds gives all-zero functions.
  return {};
}

// The solver's extrapolation matrices, as it holds them (by column: a point's weights on each
// corner in turn): corners of a quadratic tetrahedron from its 4 points, of a quadratic wedge
// from its 9, and of a linear wedge from its 2. The last is the solver's as it is: its columns
// give the corners alternately the lower and the upper point's value, which its results file shows.
constexpr double kTet10Corners[4][4] = {{1.92705, -0.30902, -0.30902, -0.30902},
                                        {-0.30902, 1.92705, -0.30902, -0.30902},
                                        {-0.30902, -0.30902, 1.92705, -0.30902},
                                        {-0.30902, -0.30902, -0.30902, 1.92705}};
// Each column adds up to about 1, so equal point values come out unchanged at every corner:
// 1.63138 - 2 × 0.32628 + 0.55556 - 2 × 0.11111 - 0.52027 + 2 × 0.10405 ≈ 1.
constexpr double kWedge15Corners[9][6] = {{1.63138, -0.32628, -0.32628, -0.52027, 0.10405, 0.10405},
                                          {-0.32628, 1.63138, -0.32628, 0.10405, -0.52027, 0.10405},
                                          {-0.32628, -0.32628, 1.63138, 0.10405, 0.10405, -0.52027},
                                          {0.55556, -0.11111, -0.11111, 0.55556, -0.11111, -0.11111},
                                          {-0.11111, 0.55556, -0.11111, -0.11111, 0.55556, -0.11111},
                                          {-0.11111, -0.11111, 0.55556, -0.11111, -0.11111, 0.55556},
                                          {-0.52027, 0.10405, 0.10405, 1.63138, -0.32628, -0.32628},
                                          {0.10405, -0.52027, 0.10405, -0.32628, 1.63138, -0.32628},
                                          {0.10405, 0.10405, -0.52027, -0.32628, -0.32628, 1.63138}};
constexpr double kWedge6Corners[2][6] = {{1.1455, -0.1455, 1.1455, -0.1455, 1.1455, -0.1455},
                                         {-0.1455, 1.1455, -0.1455, 1.1455, -0.1455, 1.1455}};

// The corners at the ends of each mid-side node's edge, mid-side nodes in the solver's order.
constexpr int kTet10Edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
// Lower edges, upper edges, then vertical ones; with first mid-side node 6, the edge of nodes 0
// and 1 fills node 6.
constexpr int kWedge15Edges[9][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}};

// Corners from points by a matrix held by column (`weights[point][corner]`).
template <std::size_t kPoints, std::size_t kCorners>
void Corners(const double (&weights)[kPoints][kCorners], const double* atPoints, double* atNodes) {
  // Values are laid out node by node (or point by point), kTensorComponents at a time. For the
  // 10-node tetrahedron, corner 0 = 1.92705 p0 - 0.30902 (p1 + p2 + p3).
  for (std::size_t corner = 0; corner < kCorners; ++corner)
    for (int c = 0; c < kTensorComponents; ++c) {
      double sum = 0.0;
      for (std::size_t point = 0; point < kPoints; ++point)
        sum += weights[point][corner] * atPoints[point * kTensorComponents + c];
      atNodes[corner * kTensorComponents + c] = sum;
    }
}

// Reads the corner values, so it must run after Corners. It writes node firstMid + e for edge e.
template <std::size_t kEdges>
void MidSides(const int (&edges)[kEdges][2], int firstMid, double* atNodes) {
  for (std::size_t e = 0; e < kEdges; ++e)
    for (int c = 0; c < kTensorComponents; ++c)
      atNodes[(firstMid + e) * kTensorComponents + c] =
          (atNodes[edges[e][0] * kTensorComponents + c] + atNodes[edges[e][1] * kTensorComponents + c]) / 2.0;
}

// Largest absolute column sum: no corner component can exceed this times the largest point
// magnitude, and mid-side means add nothing more. For the 10-node tetrahedron, 1.92705 + 3 ×
// 0.30902 = 2.854.
template <std::size_t kPoints, std::size_t kCorners>
double Growth(const double (&weights)[kPoints][kCorners]) {
  double largest = 0.0;
  for (std::size_t corner = 0; corner < kCorners; ++corner) {
    double sum = 0.0;
    for (std::size_t point = 0; point < kPoints; ++point) sum += std::abs(weights[point][corner]);
    largest = std::max(largest, sum);
  }
  return largest;
}

}  // namespace

// 0 for a value outside the four kinds.
int NodeCount(SolverElement element) {
  switch (element) {
    case SolverElement::Tet4: return 4;
    case SolverElement::Tet10: return 10;
    case SolverElement::Wedge6: return 6;
    case SolverElement::Wedge15: return 15;
  }
  return 0;
}

// 1, 4, 2 or 9 points, by the rules' tables.
int PointCount(SolverElement element) { return RuleOf(element).count; }

int FilePositionOfNode(SolverElement element, int k) {
  // The solver's top mid-side nodes (9 to 11) come last in the file, its mid-height ones (12 to
  // 14) before them.
  if (element != SolverElement::Wedge15 || k < 9) return k;
  // A swap of the two blocks of three: node 10 sits at file position 13, and node 13 at 10.
  return k < 12 ? k + 3 : k - 3;
}

// `nodes` must hold the element's node coordinates in this code's order. On a degenerate point it
// returns false, with the points before it filled and the rest left default.
bool ElementPoints(SolverElement element, const Triple3* nodes, std::vector<ElementPoint>& points) {
  const Rule rule = RuleOf(element);
  const int count = NodeCount(element);
  points.assign(static_cast<std::size_t>(rule.count), ElementPoint{});
  for (int p = 0; p < rule.count; ++p) {
    const Shape s = ShapeAt(element, rule.points[p]);
    // j[a][i] = d x_i / d xi_a
    double j[3][3] = {};
    // One row per own coordinate: the derivatives of x, y and z along it, summed over the nodes.
    for (int a = 0; a < 3; ++a)
      for (int k = 0; k < count; ++k)
        for (int i = 0; i < 3; ++i) j[a][i] += s.d[a][k] * nodes[k][i];
    // Cofactor expansion along the first row. For a straight-sided tetrahedron it is 6 times the
    // element's volume.
    const double det = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) -
                       j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
                       j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
    // The negated test also rejects NaN, so zero, NaN and infinite determinants fail the element.
    // A negative one is kept, and its sign carries into the volume.
    if (!(std::abs(det) > 0.0) || !std::isfinite(det)) return false;
    // inverse[i][a] = d xi_a / d x_i
    double inverse[3][3];
    // Adjugate over determinant, laid out so that inverse[i][a] is the derivative of own
    // coordinate a along x_i.
    inverse[0][0] = (j[1][1] * j[2][2] - j[1][2] * j[2][1]) / det;
    inverse[0][1] = (j[0][2] * j[2][1] - j[0][1] * j[2][2]) / det;
    inverse[0][2] = (j[0][1] * j[1][2] - j[0][2] * j[1][1]) / det;
    inverse[1][0] = (j[1][2] * j[2][0] - j[1][0] * j[2][2]) / det;
    inverse[1][1] = (j[0][0] * j[2][2] - j[0][2] * j[2][0]) / det;
    inverse[1][2] = (j[0][2] * j[1][0] - j[0][0] * j[1][2]) / det;
    inverse[2][0] = (j[1][0] * j[2][1] - j[1][1] * j[2][0]) / det;
    inverse[2][1] = (j[0][1] * j[2][0] - j[0][0] * j[2][1]) / det;
    inverse[2][2] = (j[0][0] * j[1][1] - j[0][1] * j[1][0]) / det;
    ElementPoint& point = points[static_cast<std::size_t>(p)];
    point.shape = s.n;
    // Summed over points, this gives the element's volume: for a 4-node tetrahedron, 6V × 1/6 = V.
    point.volume = det * rule.points[p].weight;
    // Chain rule: each node's gradient in x, y, z from its derivatives in own coordinates.
    for (int k = 0; k < count; ++k)
      for (int i = 0; i < 3; ++i)
        point.gradient[k][i] = inverse[i][0] * s.d[0][k] + inverse[i][1] * s.d[1][k] + inverse[i][2] * s.d[2][k];
  }
  return true;
}

// `atNodes` needs room for the node count times kTensorComponents. The 15-node wedge's nodes are
// written in this code's order, not the file's.
void ExtrapolateToNodes(SolverElement element, const double* atPoints, double* atNodes) {
  switch (element) {
    // A single point, so every corner takes its value unchanged.
    case SolverElement::Tet4:
      for (int node = 0; node < 4; ++node)
        for (int c = 0; c < kTensorComponents; ++c) atNodes[node * kTensorComponents + c] = atPoints[c];
      return;
    case SolverElement::Tet10:
      Corners(kTet10Corners, atPoints, atNodes);
      MidSides(kTet10Edges, 4, atNodes);
      return;
    // Linear wedge: six corners and no mid-side nodes.
    case SolverElement::Wedge6: Corners(kWedge6Corners, atPoints, atNodes); return;
    case SolverElement::Wedge15:
      Corners(kWedge15Corners, atPoints, atNodes);
      MidSides(kWedge15Edges, 6, atNodes);
      return;
  }
}

double ExtrapolationGrowth(SolverElement element) {
  switch (element) {
    // Copying one value never enlarges it.
    case SolverElement::Tet4: return 1.0;
    case SolverElement::Tet10: return Growth(kTet10Corners);
    case SolverElement::Wedge6: return Growth(kWedge6Corners);
    case SolverElement::Wedge15: return Growth(kWedge15Corners);
  }
  return 1.0;
}

}  // namespace fea_detail
