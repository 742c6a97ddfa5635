// The fewest nodes a solid's mesh can have, known before the mesh is made: with the least factor
// of that many nodes (SolverLeastFactorBytes, SolverFactor.h), a model whose frequency or buckling
// analysis needs a factor that cannot fit is refused before it is meshed
// (AnlModel::DirectFactorRefusal).
#pragma once

namespace fea_detail {

// The fewest nodes a mesh of quadratic tetrahedra has for the elements estimated from the body's
// volume (AmgMesh::EstimateElementCount).
double FewestQuadraticNodes(double estimatedElements);

}  // namespace fea_detail
