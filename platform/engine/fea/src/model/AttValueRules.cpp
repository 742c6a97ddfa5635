/*
 * Checks values typed in native units before they are used as condition values. Each check answers
 * an empty string when the value is usable, or a full sentence saying what is wrong. Every check
 * first converts the value to SI. It then rejects input that is not finite or that overflows on
 * conversion, and only then applies its own bound. The bounds are a magnitude limit for general
 * values, above 0 K and at most that limit for temperatures, and above zero and at most a fixed
 * ceiling for film coefficients.
 */
#include "fea/AttValueRules.h"

#include <cmath>
#include <cstdio>

#include "amg/CaeUnit.h"

namespace {

double ToSI(int unitType, double native) {
  // Unitless values and percentages of the model are passed through without conversion.
  if (unitType == CaeUtNone || unitType == CaeUtPercentOfModel) return native;
  const CaeUnitSystem si;
  // Converts into a default-constructed unit system, which the messages below treat as SI.
  return CaeUnit::Convert(unitType, native, nullptr, &si);
}

std::string TooLarge(const char* what, const char* siUnit) {
  char text[128];
  std::snprintf(text, sizeof text, "%s must be of size at most %g%s", what, kAttMaxConditionValue, siUnit);
  return text;
}

// What makes a native value and its SI value unusable before any bound: not a number as given, or
// too large to hold once converted.
std::string NotFinite(const char* what, double native, double si) {
  if (!std::isfinite(native)) return std::string(what) + " must be a finite number";
  if (!std::isfinite(si)) return AttOverflowProblem(what);
  return {};
}

}  // namespace

std::string AttOverflowProblem(const char* what) {
  return TooLarge((std::string("it overflows in SI units, where ") + what).c_str(), "");
}

std::string AttConditionValueProblem(int unitType, double nativeValue) {
  const double si = ToSI(unitType, nativeValue);
  if (std::string problem = NotFinite("a value", nativeValue, si); !problem.empty()) return problem;
  // The comparison is negated, so any value the bound does not hold for is refused.
  if (!(std::fabs(si) <= kAttMaxConditionValue)) return TooLarge("a value", " in SI units");
  return {};
}

std::string AttTemperatureProblem(double nativeTemperature) {
  const double kelvin = ToSI(CaeUtTemperature, nativeTemperature);
  if (std::string problem = NotFinite("a temperature", nativeTemperature, kelvin); !problem.empty()) return problem;
  // Checked in kelvin, so the bound is the same whatever temperature unit was typed. 0 K itself is
  // refused.
  if (!(kelvin > 0.0)) return "a temperature must lie above absolute zero (0 K)";
  if (!(kelvin <= kAttMaxConditionValue)) return TooLarge("a temperature", " K");
  return {};
}

std::string AttFilmCoefficientProblem(double nativeFilmCoefficient) {
  const double si = ToSI(CaeUtFilmCoefficient, nativeFilmCoefficient);
  if (std::string problem = NotFinite("a film coefficient", nativeFilmCoefficient, si); !problem.empty())
    return problem;
  if (!(nativeFilmCoefficient > 0.0)) return "a film coefficient must lie above 0";
  // The message reports the converted value, so the user sees W/(m^2 K) whatever unit was typed.
  if (!(si <= kAttMostFilmCoefficient)) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "a film coefficient must be at most %g W/(m^2 K), a hundred times condensing water's, and this "
                  "one is %g W/(m^2 K)",
                  kAttMostFilmCoefficient, si);
    return text;
  }
  return {};
}
