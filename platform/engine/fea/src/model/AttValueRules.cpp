#include "fea/AttValueRules.h"

#include <cmath>

#include "amg/CaeUnit.h"

std::string AttTemperatureProblem(double nativeTemperature) {
  const CaeUnitSystem si;
  const double kelvin = CaeUnit::Convert(CaeUtTemperature, nativeTemperature, nullptr, &si);
  if (!std::isfinite(kelvin)) return "a temperature must be a finite number";
  if (!(kelvin > 0.0)) return "a temperature must lie above absolute zero (0 K)";
  return {};
}

std::string AttFilmCoefficientProblem(double nativeFilmCoefficient) {
  if (!std::isfinite(nativeFilmCoefficient)) return "a film coefficient must be a finite number";
  if (!(nativeFilmCoefficient > 0.0)) return "a film coefficient must lie above 0";
  return {};
}
