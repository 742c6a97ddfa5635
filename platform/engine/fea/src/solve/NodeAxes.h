// The axes the solver gives the nodes of a *TRANSFORM. It reads such a node's *CLOAD and *BOUNDARY
// components along those axes (its results files stay in global axes), so a load asked in global
// axes is written turned onto them, and a deck's loads are read back turned to global axes.
#pragma once

#include <array>
#include <cmath>

namespace fea_detail {

using Triple3 = std::array<double, 3>;

// The vector arithmetic the deck's checks and the axes share.
inline Triple3 Plus(const Triple3& a, const Triple3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Triple3 Minus(const Triple3& a, const Triple3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double Dot(const Triple3& a, const Triple3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Triple3 Cross(const Triple3& a, const Triple3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Length(const Triple3& a) { return std::sqrt(Dot(a, a)); }
inline Triple3 Scaled(const Triple3& a, double factor) { return {a[0] * factor, a[1] * factor, a[2] * factor}; }

// A *TRANSFORM's definition line, as the deck writes it (SI lengths).
//   'R' rectangular: `a` along the local x axis, `b` in the local x-y plane; the axes are the same
//       at every node
//   'C' cylindrical: `a` and `b` two points of the axis; at a node local x points away from the
//       axis, z from `a` to `b`, y = z x x
struct NodeTransform {
  char type = 'R';
  Triple3 a{};
  Triple3 b{};
};

// The unit vectors of the local x, y and z axes at `point`, in global components, as the solver
// makes them. A point closer than kOnAxis to a cylindrical transform's axis has the global axes,
// as the solver gives it. False for a definition that gives no axes (a zero or parallel triple).
inline constexpr double kOnAxis = 1e-10;  // metres
bool LocalAxes(const NodeTransform& transform, const Triple3& point, std::array<Triple3, 3>& axes);

// A vector's components along `axes` (from global components), and back.
Triple3 AlongAxes(const std::array<Triple3, 3>& axes, const Triple3& global);
Triple3 FromAxes(const std::array<Triple3, 3>& axes, const Triple3& local);

}  // namespace fea_detail
