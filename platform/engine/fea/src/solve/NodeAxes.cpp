/*
 * Builds the local axes the solver gives a node of a *TRANSFORM, and turns vectors between those
 * axes and global components by projecting onto them (AlongAxes) or summing along them (FromAxes).
 */
#include "solve/NodeAxes.h"

#include <cmath>

namespace fea_detail {

namespace {

// Normalises `a` in place; returns false and leaves it unchanged when its length is zero, NaN or
// infinite.
bool Unit(Triple3& a) {
  const double length = Length(a);
  if (!(length > 0) || !std::isfinite(length)) return false;
  a = Scaled(a, 1.0 / length);
  return true;
}

}  // namespace

bool LocalAxes(const NodeTransform& transform, const Triple3& point, std::array<Triple3, 3>& axes) {
  Triple3 x{}, z{};
  if (transform.type == 'C') {
    z = Minus(transform.b, transform.a);
    if (!Unit(z)) return false;
    const Triple3 offset = Minus(point, transform.a);
    // The offset less its part along the axis, which points radially away from the axis.
    x = Minus(offset, Scaled(z, Dot(offset, z)));
    if (!(Length(x) >= kOnAxis)) {
      axes = {Triple3{1, 0, 0}, Triple3{0, 1, 0}, Triple3{0, 0, 1}};
      return true;
    }
  } else {
    x = transform.a;
    // Rectangular: z is normal to the x-y plane that `a` and `b` span, so parallel or zero vectors
    // give no axes.
    z = Cross(transform.a, transform.b);
    if (!Unit(z)) return false;
  }
  if (!Unit(x)) return false;
  // y = z × x completes a right-handed orthonormal triple.
  axes = {x, Cross(z, x), z};
  return true;
}

Triple3 AlongAxes(const std::array<Triple3, 3>& axes, const Triple3& global) {
  return {Dot(axes[0], global), Dot(axes[1], global), Dot(axes[2], global)};
}

Triple3 FromAxes(const std::array<Triple3, 3>& axes, const Triple3& local) {
  Triple3 global{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) global[k] += axes[i][k] * local[i];
  return global;
}

}  // namespace fea_detail
