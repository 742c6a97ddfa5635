// How far apart two faces are: the distance from the nodes of one to the triangles of the other,
// as the solver measures it when it ties the nodes of a face to another face within a tolerance.
#pragma once

#include <vector>

#include "solve/NodeAxes.h"

namespace fea_detail {

// A triangle of a meshed face. `slack` is how far the face may lie off the flat triangle: a
// quadratic face's mid-side nodes lie on the curved face, off its corners' chords by up to that.
struct FaceTriangle {
  Triple3 a, b, c;
  double slack = 0.0;
};

// The distance from `p` to the nearest point of the triangle.
double DistanceToTriangle(const Triple3& p, const FaceTriangle& t);

// The smallest distance from any of `points` to any of `triangles`, each triangle's slack taken
// off; the first one found within `within` is enough (the answer is then at most `within`). The
// largest double when there are no points or no triangles.
double NearestDistance(const std::vector<Triple3>& points, const std::vector<FaceTriangle>& triangles, double within);

}  // namespace fea_detail
