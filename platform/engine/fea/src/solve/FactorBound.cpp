#include "solve/FactorBound.h"

#include <cmath>

namespace {

// Measured nodes per estimated element of gmsh's quadratic tetrahedra: 0.77 (a cube at 176k
// nodes) to 1.7 (a sheet one element thick); fewer nodes than elements estimated as the mesh grows.
constexpr double kFewestNodesPerEstimatedElement = 0.7;

}  // namespace

double fea_detail::FewestQuadraticNodes(double estimatedElements) {
  return std::isfinite(estimatedElements) && estimatedElements > 0 ? kFewestNodesPerEstimatedElement * estimatedElements
                                                                   : 0.0;
}
