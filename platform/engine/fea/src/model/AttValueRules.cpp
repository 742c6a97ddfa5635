#include "fea/AttValueRules.h"

#include <cmath>
#include <cstdio>

#include "amg/CaeUnit.h"

namespace {

double ToSI(int unitType, double native) {
  if (unitType == CaeUtNone || unitType == CaeUtPercentOfModel) return native;
  const CaeUnitSystem si;
  return CaeUnit::Convert(unitType, native, nullptr, &si);
}

std::string TooLarge(const char* what, const char* siUnit) {
  char text[128];
  std::snprintf(text, sizeof text, "%s must be of size at most %g%s", what, kAttMaxConditionValue, siUnit);
  return text;
}

}  // namespace

std::string AttConditionValueProblem(int unitType, double nativeValue) {
  if (!std::isfinite(nativeValue)) return "a value must be a finite number";
  if (!(std::fabs(ToSI(unitType, nativeValue)) <= kAttMaxConditionValue)) return TooLarge("a value", " in SI units");
  return {};
}

std::string AttTemperatureProblem(double nativeTemperature) {
  const double kelvin = ToSI(CaeUtTemperature, nativeTemperature);
  if (!std::isfinite(nativeTemperature) || !std::isfinite(kelvin)) return "a temperature must be a finite number";
  if (!(kelvin > 0.0)) return "a temperature must lie above absolute zero (0 K)";
  if (!(kelvin <= kAttMaxConditionValue)) return TooLarge("a temperature", " K");
  return {};
}

std::string AttFilmCoefficientProblem(double nativeFilmCoefficient) {
  if (!std::isfinite(nativeFilmCoefficient)) return "a film coefficient must be a finite number";
  if (!(nativeFilmCoefficient > 0.0)) return "a film coefficient must lie above 0";
  return AttConditionValueProblem(CaeUtFilmCoefficient, nativeFilmCoefficient);
}
