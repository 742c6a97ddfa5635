#include "gui/utils/UIThermalValues.h"

#include <cmath>
#include <string>

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/AttValueRules.h"
#include "mfc/cstring.h"
#include "res/ResourceIds.h"

namespace {

bool Accept(int unitType, double host, const std::string& problem) {
  if (problem.empty()) return true;
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  CString value;
  value.Format("%g %s", host, table ? table->HostShortText(unitType).Text() : "");
  CString text;
  text.Format(resLoadString(IDS_ATT_VALUE_RULE).c_str(), value.Trim().str().c_str(), problem.c_str());
  CadMessageBoxText(text, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
  return false;
}

// The rule a value typed in host units breaks: `rule` of its native value, unless a finite typed
// value overflows on its way there (1e308 N/mm^2), which the rule would call not finite.
template <class Rule>
std::string TypedProblem(int unitType, double host, const char* what, Rule rule) {
  const double native = CaeUnit::HostToNative(unitType, host);
  if (std::isfinite(host) && !std::isfinite(native)) return AttOverflowProblem(what);
  return rule(native);
}

// An SI value in host units.
double SIToHost(int unitType, double si) {
  const CaeUnitSystem siUnits;
  return CaeUnit::NativeToHost(unitType, CaeUnit::Convert(unitType, si, &siUnits, nullptr));
}

// The body temperature that gives the model its stress-free reference: the current load set's,
// else the first load set's that has one; null when none does.
const AttModelTemp* ReferenceBodyTemperature() {
  AnlControl* control = CadCurrentAnlControl();
  if (!control) return nullptr;
  const AttType type = ToAttType(AttCode::BodyTemperature);
  AttLbcCase* current = control->CurrentLoadCase();
  if (const auto* own = current ? dynamic_cast<const AttModelTemp*>(current->GetModelLbc(type)) : nullptr) return own;
  for (AttLbcCase* set = control->FirstLoadCase(); set; set = control->NextLoadCase())
    if (const auto* found = dynamic_cast<const AttModelTemp*>(set->GetModelLbc(type))) return found;
  return nullptr;
}

}  // namespace

double UIReferenceTemperatureInHostUnits() {
  if (const AttModelTemp* temperature = ReferenceBodyTemperature())
    return CaeUnit::NativeToHost(CaeUtTemperature, temperature->RefTemp());
  return SIToHost(CaeUtTemperature, kAttReferenceTemperature);
}

double UIStillAirFilmCoefficientInHostUnits() { return SIToHost(CaeUtFilmCoefficient, kAttStillAirFilmCoefficient); }

bool UIAcceptConditionValue(int unitType, double host) {
  return Accept(unitType, host, TypedProblem(unitType, host, "a value", [unitType](double native) {
                  return AttConditionValueProblem(unitType, native);
                }));
}

bool UIAcceptTemperature(double host) {
  return Accept(CaeUtTemperature, host, TypedProblem(CaeUtTemperature, host, "a temperature", AttTemperatureProblem));
}

bool UIAcceptFilmCoefficient(double host) {
  return Accept(CaeUtFilmCoefficient, host,
                TypedProblem(CaeUtFilmCoefficient, host, "a film coefficient", AttFilmCoefficientProblem));
}
