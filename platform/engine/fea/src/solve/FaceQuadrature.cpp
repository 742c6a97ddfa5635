#include "solve/FaceQuadrature.h"

namespace fea_detail {

namespace {

// Area coordinates (l1, l2, l3) and weight of one point of the 7-point rule of degree 5 over a
// triangle; the weights add up to 1.
struct RulePoint {
  double l1, l2, l3, weight;
};

constexpr double kA1 = 0.059715871789770, kB1 = 0.470142064105115, kW1 = 0.132394152788506;
constexpr double kA2 = 0.797426985353087, kB2 = 0.101286507323456, kW2 = 0.125939180544827;
constexpr RulePoint kRule[] = {
    {1.0 / 3, 1.0 / 3, 1.0 / 3, 0.225},
    {kA1, kB1, kB1, kW1},
    {kB1, kA1, kB1, kW1},
    {kB1, kB1, kA1, kW1},
    {kA2, kB2, kB2, kW2},
    {kB2, kA2, kB2, kW2},
    {kB2, kB2, kA2, kW2},
};

// The shape functions at a point and their derivatives along xi (towards corner 1) and eta
// (towards corner 2), with l1 = 1 - xi - eta, l2 = xi, l3 = eta.
struct Shape {
  std::array<double, kMaxFaceNodes> n{}, dXi{}, dEta{};
};

Shape Linear(const RulePoint& p) {
  Shape s;
  s.n = {p.l1, p.l2, p.l3};
  s.dXi = {-1, 1, 0};
  s.dEta = {-1, 0, 1};
  return s;
}

Shape Quadratic(const RulePoint& p) {
  const double l1 = p.l1, l2 = p.l2, l3 = p.l3;
  Shape s;
  s.n = {l1 * (2 * l1 - 1), l2 * (2 * l2 - 1), l3 * (2 * l3 - 1), 4 * l1 * l2, 4 * l2 * l3, 4 * l3 * l1};
  s.dXi = {1 - 4 * l1, 4 * l2 - 1, 0, 4 * (l1 - l2), 4 * l3, -4 * l3};
  s.dEta = {1 - 4 * l1, 0, 4 * l3 - 1, -4 * l2, 4 * l2, 4 * (l1 - l3)};
  return s;
}

}  // namespace

std::vector<FacePoint> FaceGaussPoints(const std::vector<CaeVector>& nodes) {
  std::vector<FacePoint> points;
  const bool quadratic = nodes.size() == kMaxFaceNodes;
  if (!quadratic && nodes.size() != 3) return points;
  for (const RulePoint& p : kRule) {
    const Shape s = quadratic ? Quadratic(p) : Linear(p);
    FacePoint point;
    CaeVector alongXi, alongEta;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      point.at += nodes[i] * s.n[i];
      alongXi += nodes[i] * s.dXi[i];
      alongEta += nodes[i] * s.dEta[i];
    }
    // The reference triangle's area is 1/2.
    point.area = alongXi.Cross(alongEta) * (0.5 * p.weight);
    point.shape = s.n;
    points.push_back(point);
  }
  return points;
}

}  // namespace fea_detail
