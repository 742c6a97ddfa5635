// The lengths the modeller builds. It has no unit of its own (a part file's lengths are in its
// unit, millimetres as a rule; a study's geometry is in metres) but one tolerance, OpenCASCADE's
// Precision::Confusion(), 1e-7: points closer than that are one point to it.
//
// kSmallestSize: a box side at or below the tolerance makes OpenCASCADE throw
// Standard_DomainError, and a cylinder that small is built as an invalid solid of one face. Ten
// times the tolerance keeps every edge of the smallest feature clear of it.
//
// kLargestLength: a double holds a coordinate of 1e6 to 1.2e-10 (its spacing there), about a
// thousandth of the tolerance. Measured with OpenCASCADE 7.6: a cylinder of radius and height
// 5.6e8 fails OpenCASCADE's own shape check, cutting a hole from a plate of 1e10 throws
// Standard_NullObject or leaves the hole out, and a box of 1e100 throws "Infinite parameter". A
// coordinate is bounded alike: the rounding that spoils a large size spoils a feature placed far out.
#pragma once
#include <string>

namespace mcadkernel {

inline constexpr double kSmallestSize = 1e-6;
inline constexpr double kLargestLength = 1e6;

// Why a size (a side, radius, height, diameter, depth) cannot be built, said of the size
// ("is 1e+308, above the largest length the modeller builds (1e+06)"); empty when it can.
std::string sizeProblem(double size);
// Why a coordinate (a corner, a base point, a placement) cannot be built; empty when it can.
std::string coordinateProblem(double coordinate);

}  // namespace mcadkernel
