// Integrals over one triangular element face, linear (3 nodes) or quadratic (6 nodes: corners,
// then the mid-side nodes of edges 0-1, 1-2 and 2-0). A quadratic face follows a curved surface
// through its mid-side nodes, so its area and its area vector are those of that curved triangle,
// not of the flat triangle of its corners.
#pragma once

#include <array>
#include <vector>

#include "amg/CaeVector.h"

namespace fea_detail {

inline constexpr int kMaxFaceNodes = 6;

// One point of the face's Gauss rule.
struct FacePoint {
  CaeVector at;                               // where it lies
  CaeVector area;                             // the share of the face's area vector it stands for
  std::array<double, kMaxFaceNodes> shape{};  // each node's shape function there
};

// The points of a Gauss rule of degree 5 over the face of `nodes` (3 or 6 places). Their area
// vectors turn as the corners do (right hand) and add up to the face's area vector; a uniform
// value times `shape[i]` times the area, summed over the points, is node i's consistent share.
// That rule integrates a quadratic face's shape functions times its surface Jacobian exactly.
std::vector<FacePoint> FaceGaussPoints(const std::vector<CaeVector>& nodes);

}  // namespace fea_detail
