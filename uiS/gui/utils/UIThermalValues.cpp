#include "gui/utils/UIThermalValues.h"

#include <string>

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadResources.h"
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

// An SI value in host units.
double SIToHost(int unitType, double si) {
  const CaeUnitSystem siUnits;
  return CaeUnit::NativeToHost(unitType, CaeUnit::Convert(unitType, si, &siUnits, nullptr));
}

}  // namespace

double UIReferenceTemperatureInHostUnits() { return SIToHost(CaeUtTemperature, kAttReferenceTemperature); }

double UIStillAirFilmCoefficientInHostUnits() { return SIToHost(CaeUtFilmCoefficient, kAttStillAirFilmCoefficient); }

bool UIAcceptTemperature(double host) {
  return Accept(CaeUtTemperature, host, AttTemperatureProblem(CaeUnit::HostToNative(CaeUtTemperature, host)));
}

bool UIAcceptFilmCoefficient(double host) {
  return Accept(CaeUtFilmCoefficient, host,
                AttFilmCoefficientProblem(CaeUnit::HostToNative(CaeUtFilmCoefficient, host)));
}
