/*
 * Checks every property a material gives, at each of its tabulated temperatures. Properties the
 * analysis type uses must pass CaeMaterial's own rule; any other property need only be finite. A
 * problem is reported once per temperature, and the temperature is named only when the material
 * has more than one.
 */
#include "model/MaterialProblems.h"

#include <algorithm>
#include <cmath>

#include "amg/CaeArray.h"
#include "amg/CaeMaterial.h"

namespace fea_detail {

// Each value the analysis uses must keep its rule; every value must be finite.
std::vector<CaeString> MaterialProblems(const CaeMaterial& material, AnlType type) {
  std::vector<int> used;
  if (type != AnlHeatTransfer)  // structural analyses
    used = {CaeMaterial::kModulus, CaeMaterial::kPoisson};
  else
    used = {CaeMaterial::kConductivity};
  // Vibration is structural, so density is added to the modulus and Poisson's ratio.
  if (type == AnlVibration) used.push_back(CaeMaterial::kDensity);
  std::vector<CaeString> problems;
  CaeArray<double> temps;
  material.GetTemps(temps);
  for (int i = 0; i < temps.Count(); ++i) {
    double v[CaeMaterial::kPropCount];
    material.GetProp(temps[i], v);
    for (int prop = 0; prop < CaeMaterial::kPropCount; ++prop) {
      const bool ruled = std::find(used.begin(), used.end(), prop) != used.end();
      CaeString problem = CaeMaterial::ValueProblem(prop, v[prop]);
      // For a property the analysis does not use, a problem is kept only when the value is not
      // finite.
      if (problem.IsEmpty() || (!ruled && std::isfinite(v[prop]))) continue;
      if (temps.Count() > 1) problem += CaeString::Format(" (at temperature %g)", temps[i]);
      problems.push_back(problem);
    }
  }
  return problems;
}

}  // namespace fea_detail
