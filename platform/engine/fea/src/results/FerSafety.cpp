/*
 * Works out the allowable stress a factor of safety is measured against, and the factor itself.
 * FerAllowables looks an allowable up by node or element id and falls back to `elsewhere`.
 * FerSafetyBasis uses those per-body allowables when the color setting asks for material yield,
 * and one fixed value otherwise; it also describes its basis in host units. FerSafetyFactor
 * divides the allowable by the von Mises stress.
 */
#include "fea/FerSafety.h"

#include <cstdio>
#include <limits>

#include "amg/CaeUnit.h"
#include "fea/FerSettings.h"
#include "results/UnitText.h"

namespace {

double AllowableOf(const std::unordered_map<long, double>& allowables, long id, double elsewhere) {
  const auto found = allowables.find(id);
  return found == allowables.end() ? elsewhere : found->second;
}

// A stress in host units with its unit, as the legend writes values: "430 N/mm^2".
std::string HostStressText(double native) {
  char number[32];
  std::snprintf(number, sizeof number, "%.4g", CaeUnit::NativeToHost(CaeUtStress, native));
  return std::string(number) + " " + fea_detail::UnitTypeText(CaeUtStress).Str();
}

}  // namespace

double FerAllowables::AtNode(long id) const { return AllowableOf(byNode, id, elsewhere); }

double FerAllowables::AtElement(long id) const { return AllowableOf(byElement, id, elsewhere); }

FerSafetyBasis::FerSafetyBasis(const FerColorSetting& color, const FerAllowables& bodies)
    : perBody_(color.FactorOfSafetyUsed() == FerSafetyMaterialYield),
      value_(color.GetFactorOfSafetyValue()),
      valueIs_(color.FactorOfSafetyValueIs().Str()),
      bodies_(bodies) {}

double FerSafetyBasis::AtNode(long id) const { return perBody_ ? bodies_.AtNode(id) : value_; }

double FerSafetyBasis::AtElement(long id) const { return perBody_ ? bodies_.AtElement(id) : value_; }

std::string FerSafetyBasis::Text() const {
  // A fixed basis is shown with the note of what the value is, when one is given.
  if (!perBody_) return "against " + HostStressText(value_) + (valueIs_.empty() ? "" : ", " + valueIs_);
  if (bodies_.materials.empty()) return "against each body's yield stress: no body's material gives one";
  if (bodies_.materials.size() == 1)
    return "against " + HostStressText(bodies_.materials[0].second) + ", yield stress of " + bodies_.materials[0].first;
  std::string text = "against each body's yield stress:";
  for (std::size_t i = 0; i < bodies_.materials.size(); ++i)
    text += (i ? ", " : " ") + bodies_.materials[i].first + " " + HostStressText(bodies_.materials[i].second);
  return text;
}

// An allowable of 250 against a stress of 100 gives 2.5. A non-positive or NaN allowable gives
// NaN, a zero stress gives infinity, and a negative or NaN stress is returned as it is.
double FerSafetyFactor(double allowable, double vonMises) {
  if (!(allowable > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  if (vonMises > 0.0) return allowable / vonMises;
  return vonMises == 0.0 ? std::numeric_limits<double>::infinity() : vonMises;
}
