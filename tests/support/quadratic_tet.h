// A ten-node tetrahedron in the solver's order (corners 0-3, then the mid-edge nodes of 01, 12, 20,
// 03, 13, 23), checked apart from the engine: its position from the shape functions and its
// Jacobian by central differences of that position.
#pragma once

#include <array>

#include "amg/CaeVector.h"

namespace kestrum::test {

inline constexpr int kQuadraticTetEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};

inline CaeVector QuadraticTetPosition(const std::array<CaeVector, 10>& x, double xi, double eta, double zeta) {
  const double l[4] = {1 - xi - eta - zeta, xi, eta, zeta};
  CaeVector p;
  for (int k = 0; k < 4; ++k) p += x[k] * (l[k] * (2 * l[k] - 1));
  for (int e = 0; e < 6; ++e) p += x[4 + e] * (4 * l[kQuadraticTetEdges[e][0]] * l[kQuadraticTetEdges[e][1]]);
  return p;
}

inline double QuadraticTetJacobianByDifferences(const std::array<CaeVector, 10>& x, double xi, double eta,
                                                double zeta) {
  const double h = 1e-5;
  auto along = [&](int axis) {
    double plus[3] = {xi, eta, zeta}, minus[3] = {xi, eta, zeta};
    plus[axis] += h;
    minus[axis] -= h;
    return (QuadraticTetPosition(x, plus[0], plus[1], plus[2]) -
            QuadraticTetPosition(x, minus[0], minus[1], minus[2])) *
           (0.5 / h);
  };
  return along(0).Cross(along(1)).Dot(along(2));
}

// Whether that Jacobian is positive at the corners, mid-edges and centre.
inline bool QuadraticTetValid(const std::array<CaeVector, 10>& x) {
  const double points[11][3] = {{0, 0, 0},     {1, 0, 0},     {0, 1, 0},         {0, 0, 1},
                                {0.5, 0, 0},   {0.5, 0.5, 0}, {0, 0.5, 0},       {0, 0, 0.5},
                                {0.5, 0, 0.5}, {0, 0.5, 0.5}, {0.25, 0.25, 0.25}};
  for (const auto& p : points)
    if (!(QuadraticTetJacobianByDifferences(x, p[0], p[1], p[2]) > 0.0)) return false;
  return true;
}

}  // namespace kestrum::test
