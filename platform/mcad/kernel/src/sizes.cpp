/*
 * Checks one length or one coordinate against what the modeller builds: each function returns an
 * empty string when the value fits and otherwise a phrase to follow the value's name, such as
 * "must be positive (it is 0)".
 */
#include "mcadkernel/sizes.h"

#include <cmath>

#include "mcadkernel/expression.h"

namespace mcadkernel {

std::string sizeProblem(double size) {
  // The negated test also catches NaN, which fails every comparison and would otherwise pass all
  // three checks.
  if (!(size > 0)) return "must be positive (it is " + formatNumber(size) + ")";
  if (size < kSmallestSize)
    return "is " + formatNumber(size) + ", below the smallest size the modeller builds (" +
           formatNumber(kSmallestSize) + ")";
  if (size > kLargestLength)
    return "is " + formatNumber(size) + ", above the largest length the modeller builds (" +
           formatNumber(kLargestLength) + ")";
  return {};
}

std::string coordinateProblem(double coordinate) {
  if (!(std::fabs(coordinate) <= kLargestLength))
    return "is " + formatNumber(coordinate) + ", farther out than the modeller builds (" +
           formatNumber(-kLargestLength) + " to " + formatNumber(kLargestLength) + ")";
  return {};
}

}  // namespace mcadkernel
