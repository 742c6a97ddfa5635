// The solid elements the solver computes on, as it computes them: the linear and quadratic
// tetrahedra of solid parts (C3D4, C3D10), and the wedges it expands the linear and quadratic
// triangles of shells into (C3D6, C3D15). For each: its nodes in the solver's order, its
// integration points with their shape functions, gradients and volumes (the solver's own rule and
// constants, so that a sum over them is the solver's to its round-off), and the rule by which the
// solver extrapolates the values at the points to the nodes for its results file.
#pragma once

#include <array>
#include <vector>

#include "solve/NodeAxes.h"

namespace fea_detail {

enum class SolverElement { Tet4, Tet10, Wedge6, Wedge15 };

inline constexpr int kMaxElementNodes = 15;
inline constexpr int kTensorComponents = 6;  // XX YY ZZ XY YZ ZX

// The nodes of each face of a tetrahedron (face 1 to 4 as the solver numbers them, here from 0):
// its corners, then for a quadratic one the mid-side nodes of the face's edges 0-1, 1-2 and 2-0.
// Positions within the element's nodes (corners 0-3; mid-sides 4: 0-1, 5: 1-2, 6: 2-0, 7: 0-3,
// 8: 1-3, 9: 2-3).
inline constexpr int kTetFaceNodes[4][6] = {
    {0, 1, 2, 4, 5, 6}, {0, 3, 1, 7, 8, 4}, {1, 3, 2, 8, 9, 5}, {2, 3, 0, 9, 7, 6}};

int NodeCount(SolverElement element);
int PointCount(SolverElement element);

// The position in the results file's list of an element's nodes of the solver's node `k`: the
// file lists a quadratic wedge's top mid-side nodes after its mid-height ones.
int FilePositionOfNode(SolverElement element, int k);

// One integration point: the shape function of each node there, its gradient in global axes, and
// the volume the point stands for (the rule's weight times the Jacobian's determinant).
struct ElementPoint {
  std::array<double, kMaxElementNodes> shape{};
  std::array<Triple3, kMaxElementNodes> gradient{};
  double volume = 0.0;
};

// The element's points for the positions of its nodes (solver order). False for an element whose
// Jacobian is singular at a point.
bool ElementPoints(SolverElement element, const Triple3* nodes, std::vector<ElementPoint>& points);

// The values at the element's nodes (kTensorComponents each, solver order) that the solver
// extrapolates from those at its points (kTensorComponents each): the corners from the points by
// its own matrix, each mid-side node the mean of the corners at the ends of its edge.
void ExtrapolateToNodes(SolverElement element, const double* atPoints, double* atNodes);

// The sum of the magnitudes of the weights that carry the points' values onto a node: how much
// a rounding of the points' values can grow on the way.
double ExtrapolationGrowth(SolverElement element);

}  // namespace fea_detail
