#include "solve/FactorBound.h"

#include <algorithm>
#include <cmath>

namespace {

// Measured nodes per estimated element of gmsh's quadratic tetrahedra: 0.77 (a cube at 176k
// nodes) to 1.7 (a sheet one element thick); fewer nodes than elements estimated as the mesh grows.
constexpr double kFewestNodesPerEstimatedElement = 0.7;

// Below the least measured, 267 bytes (a 20 mm column at 679k nodes), so that the bound stays
// under every factor: plates, brackets, columns, cubes and finned blocks, 10k to 754k nodes.
constexpr double kLeastBytesPerNodeLevel = 200.0;

// No factor is larger than the dense one of its unknowns, three per node: a small mesh, whose
// nodes nearly all share elements, is no bigger than that.
double DenseFactorBytes(double nodes) {
  const double unknowns = 3 * nodes;
  return unknowns * (unknowns + 1) / 2 * sizeof(double);
}

}  // namespace

double fea_detail::FewestQuadraticNodes(double estimatedElements) {
  return std::isfinite(estimatedElements) && estimatedElements > 0 ? kFewestNodesPerEstimatedElement * estimatedElements
                                                                   : 0.0;
}

double fea_detail::LeastFactorBytes(double nodes, double thicknessInElements) {
  if (!(nodes >= 2) || !std::isfinite(nodes)) return 0.0;
  const double thickness = std::isfinite(thicknessInElements) ? std::max(1.0, thicknessInElements) : 1.0;
  return std::min(kLeastBytesPerNodeLevel * nodes * std::log2(nodes) * thickness, DenseFactorBytes(nodes));
}
