// What the native curves and surfaces share when they build their OpenCASCADE geometry.
#pragma once

#include <gp_Ax3.hxx>

#include <cmath>
#include <vector>

#include "arx/geocct.h"

namespace acge {

// Axes with `axis` as z and `ref` (made perpendicular to it) as x.
inline gp_Ax3 axesOf(const AcGePoint3d& origin, const AcGeVector3d& axis, const AcGeVector3d& ref) {
  AcGeVector3d z = axis.isZeroLength() ? AcGeVector3d::kZAxis : axis.normal();
  AcGeVector3d x = ref - z * ref.dotProduct(z);
  if (x.isZeroLength(AcGeTol())) x = z.perpVector();
  return gp_Ax3(toOcct(origin), gp_Dir(toOcct(z)), gp_Dir(toOcct(x)));
}

// Collapses a flat knot list into distinct knots and multiplicities.
inline void splitKnots(const AcGeDoubleArray& flat, std::vector<double>& knots, std::vector<int>& mults) {
  for (double knot : flat) {
    if (!knots.empty() && std::fabs(knot - knots.back()) <= 1e-12) {
      ++mults.back();
    } else {
      knots.push_back(knot);
      mults.push_back(1);
    }
  }
}

}  // namespace acge
