// Whether quadratic elements are valid: a quadratic tetrahedron's Jacobian keeps the sign of its
// corner tetrahedron's volume, and a quadratic triangle's normal keeps the side of its corner
// triangle's, at the corners, the mid-edges and the centre. Mid-side nodes curved onto the geometry
// can turn an element inside out near a small fillet or hole; straightening its edges (each mid-side
// node back to the middle of its corners) makes it a straight-sided element, valid whenever its
// corners are.
#pragma once

#include <array>
#include <vector>

#include "amg/CaeVector.h"

// The determinant of a quadratic tetrahedron's Jacobian (nodes in the solver's order: corners,
// then the mid-side nodes of edges 0-1, 1-2, 2-0, 0-3, 1-3, 2-3) at barycentric coordinates `l`.
double AmgQuadraticTetJacobian(const std::array<CaeVector, 10>& x, const std::array<double, 4>& l);
// Whether that Jacobian has the sign `sign` at the corners, mid-edges and centre.
bool AmgQuadraticTetKeepsSign(const std::array<CaeVector, 10>& x, double sign);
// Whether a quadratic triangle's normal (corners, then the mid-side nodes of edges 0-1, 1-2, 2-0)
// points to the side of its corner triangle's at the corners, mid-edges and centre.
bool AmgQuadraticTriangleKeepsSide(const std::array<CaeVector, 6>& x);

// What making a mesh's elements valid did.
struct AmgValidity {
  int straightened = 0;                       // elements whose edges were straightened
  int inverted = 0;                           // elements still inverted (their corners alone are)
  std::array<double, 3> invertedAt{0, 0, 0};  // the first of them: its corners' centre
  std::vector<int> movedNodes;                // node indexes put back on their chords
};

// Checks every element (4 or 10 nodes: tetrahedra; 3 or 6: triangles; linear ones by their corners
// alone) and straightens the edges of each quadratic one that is inverted, then of the neighbours
// that straightening inverts in turn, until none is.
AmgValidity AmgStraightenInverted(std::vector<std::array<double, 3>>& nodes, const std::vector<int>& connectivity,
                                  int nodesPerElement);
