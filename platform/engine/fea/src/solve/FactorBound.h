// The least memory the direct solver's factor of a solid's equations takes, known before the mesh
// is made: frequency and buckling steps need the factor whole, so a model whose factor cannot fit
// is refused before it is meshed (AnlModel::DirectFactorRefusal). A lower bound, so that no model
// that would fit is refused; the solver program weighs the exact factor after its analysis.
#pragma once

namespace fea_detail {

// The fewest nodes a mesh of quadratic tetrahedra has for the elements estimated from the body's
// volume (AmgMesh::EstimateElementCount).
double FewestQuadraticNodes(double estimatedElements);

// The least bytes the factorisation of a quadratic tetrahedral mesh of `nodes` nodes takes, whose
// body is `thicknessInElements` elements thick (mean thickness over element size). The factor of a
// mesh refined evenly grows as nodes x log2(nodes) x thickness in elements, thin plates, slender
// columns and cubes alike: measured from 267 to 784 bytes per unit of that product. Never above the
// dense factor of the nodes' unknowns, which no factor exceeds.
double LeastFactorBytes(double nodes, double thicknessInElements);

}  // namespace fea_detail
