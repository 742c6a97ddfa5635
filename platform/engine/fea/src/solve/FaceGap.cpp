#include "solve/FaceGap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fea_detail {

namespace {

// The distance from `p` to the box around the triangle grown by its slack: never more than the
// distance to the triangle less its slack, so a triangle whose box is farther than the best found
// cannot be nearer.
double DistanceToBox(const Triple3& p, const FaceTriangle& t) {
  double squared = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    const double low = std::min({t.a[i], t.b[i], t.c[i]}) - t.slack;
    const double high = std::max({t.a[i], t.b[i], t.c[i]}) + t.slack;
    const double out = p[i] < low ? low - p[i] : p[i] > high ? p[i] - high : 0.0;
    squared += out * out;
  }
  return std::sqrt(squared);
}

}  // namespace

// The nearest point by the triangle's regions (its corners, edges and inside), as in Ericson,
// Real-Time Collision Detection, 5.1.5.
double DistanceToTriangle(const Triple3& p, const FaceTriangle& t) {
  const Triple3 ab = Minus(t.b, t.a), ac = Minus(t.c, t.a), ap = Minus(p, t.a);
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return Length(ap);
  const Triple3 bp = Minus(p, t.b);
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return Length(bp);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return Length(Minus(ap, Scaled(ab, d1 / (d1 - d3))));
  const Triple3 cp = Minus(p, t.c);
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return Length(cp);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return Length(Minus(ap, Scaled(ac, d2 / (d2 - d6))));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return Length(Minus(bp, Scaled(Minus(t.c, t.b), (d4 - d3) / ((d4 - d3) + (d5 - d6)))));
  const double denominator = va + vb + vc;
  if (denominator == 0) return Length(ap);  // a triangle of no area: its corner
  const Triple3 inside = Plus(Scaled(ab, vb / denominator), Scaled(ac, vc / denominator));
  return Length(Minus(ap, inside));
}

double NearestDistance(const std::vector<Triple3>& points, const std::vector<FaceTriangle>& triangles, double within) {
  double best = std::numeric_limits<double>::max();
  for (const Triple3& p : points) {
    for (const FaceTriangle& t : triangles) {
      if (DistanceToBox(p, t) >= best) continue;
      best = std::min(best, std::max(0.0, DistanceToTriangle(p, t) - t.slack));
    }
    if (best <= within) return best;
  }
  return best;
}

}  // namespace fea_detail
