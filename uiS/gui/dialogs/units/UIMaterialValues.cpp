#include "gui/dialogs/units/UIMaterialValues.h"

#include <unistd.h>

#include <filesystem>

#include "amg/CaeMaterial.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "kestrum/text.h"
#include "mfc/win32_files.h"
#include "res/ResourceIds.h"

namespace {

constexpr double kRoomTemperatureKelvin = 298.15;

}  // namespace

std::string UIMaterialUnitLabel(int type) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  return table ? table->HostShortText(type).Str() : std::string();
}

double UIMaterialToNative(int type, double host) {
  return type == CaeUtNone ? host : CaeUnit::HostToNative(type, host);
}
double UIMaterialToHost(int type, double native) {
  return type == CaeUtNone ? native : CaeUnit::NativeToHost(type, native);
}

// The host's units copied, so that no current system is needed.
double UIRoomTemperatureInHostUnits() {
  CaeUnitSystem kelvin;
  kelvin.SetUnit(CaeUtTemperature, CaeKelvin);
  CaeUnitSystem host;
  for (int type = 0; type < CaeUnitSystem::kBaseCount; ++type) host.SetUnit(type, CaeUnitSystem::GetHostUnit(type));
  return CaeUnit(CaeUtTemperature).Convert(kRoomTemperatureKelvin, &kelvin, &host);
}

namespace {

// The largest value of a property in host units with the unit's label ("1e+13 N/m^2").
CString HostMaximum(int prop, int unitType) {
  CString text;
  text.Format("%g %s", UIMaterialToHost(unitType, CaeMaterial::MaxNativeValue(prop)),
              UIMaterialUnitLabel(unitType).c_str());
  return text;
}

// A line of the refusal: its text, with the limit it names put in.
CString RefusalLine(UINT id, const CString& limit) {
  const CaeString pattern = resLoadString(id);
  if (limit.IsEmpty()) return pattern.c_str();
  CString line;
  line.Format(pattern.c_str(), limit.str().c_str());
  return line;
}

}  // namespace

CString UIMaterialRefusal(const MaterialCheck& v) {
  // The engine's bounds are in native units: a typed value that is fine in its own unit may
  // overflow once converted (1e308 N/mm^2 is infinite in N/m^2).
  const auto stress = [](double host) { return UIMaterialToNative(CaeUtStress, host); };
  // The library is shared by every study: a heat transfer study may take any material of it, so the
  // thermal values are held to its rule whatever study the material is typed in.
  const auto heat = [](int prop, int type, double host) {
    const double native = UIMaterialToNative(type, host);
    return prop == CaeMaterial::kConductivity ? CaeMaterial::VerifyConductivity(native)
                                              : CaeMaterial::VerifySpecificHeat(native);
  };
  CString poissonLimit;
  poissonLimit.Format("%g", CaeMaterial::kTypedPoissonLimit);
  // Each line names the limits its value must keep; expansion and temperature name theirs in the text.
  const struct {
    bool ok;
    UINT line;
    CString limit;
  } checks[] = {
      {CaeMaterial::VerifyModulus(stress(v.modulus)), IDS_MATERIAL_BAD_MODULUS,
       HostMaximum(CaeMaterial::kModulus, CaeUtStress)},
      {CaeMaterial::VerifyTypedPoisson(v.poisson), IDS_MATERIAL_BAD_POISSON, poissonLimit},
      {CaeMaterial::VerifyDensity(UIMaterialToNative(CaeUtDensity, v.density)), IDS_MATERIAL_BAD_DENSITY,
       HostMaximum(CaeMaterial::kDensity, CaeUtDensity)},
      {CaeMaterial::VerifyModulus(stress(v.ultimate)), IDS_MATERIAL_BAD_ULTIMATE,
       HostMaximum(CaeMaterial::kUltimate, CaeUtStress)},
      {CaeMaterial::VerifyModulus(stress(v.yield)), IDS_MATERIAL_BAD_YIELD,
       HostMaximum(CaeMaterial::kYield, CaeUtStress)},
      {heat(CaeMaterial::kConductivity, CaeUtConductivity, v.conductivity), IDS_MATERIAL_BAD_CONDUCTIVITY,
       HostMaximum(CaeMaterial::kConductivity, CaeUtConductivity)},
      {heat(CaeMaterial::kSpecificHeat, CaeUtSpecificHeat, v.specificHeat), IDS_MATERIAL_BAD_SPECIFIC_HEAT,
       HostMaximum(CaeMaterial::kSpecificHeat, CaeUtSpecificHeat)},
      {CaeMaterial::VerifyExpansion(UIMaterialToNative(CaeUtExpansion, v.expansion)), IDS_MATERIAL_BAD_EXPANSION,
       CString()},
      {!v.checkTemperature || CaeMaterial::VerifyTemperature(UIMaterialToNative(CaeUtTemperature, v.temperature)),
       IDS_MATERIAL_BAD_TEMPERATURE, CString()}};
  CString lines;
  for (const auto& c : checks)
    if (!c.ok) lines += RefusalLine(c.line, c.limit);
  if (lines.IsEmpty()) return lines;
  CString text = resLoadString(IDS_MATERIAL_VALUES_HEAD).c_str();
  text += lines;
  return text;
}

CString UIMaterialTemperatureRefusal(double temperature) {
  if (CaeMaterial::VerifyTemperature(UIMaterialToNative(CaeUtTemperature, temperature))) return CString();
  CString text = resLoadString(IDS_MATERIAL_VALUES_HEAD).c_str();
  text += resLoadString(IDS_MATERIAL_BAD_TEMPERATURE).c_str();
  return text;
}

void UIReturnMaterialLibrary(MaterialLibrary* library) {
  if (!library) return;
  if (CadInterface* cad = CadInterface::GetCurrent())
    cad->DeleteObject(library);
  else
    delete library;
}

bool UIReadableFile(const CString& path) {
  // Looked at, not opened: opening a named pipe would wait for a writer.
  const std::string file = mfc::posixPath(path);
  return kestrum::NotAFileReason(file).empty() && ::access(file.c_str(), R_OK) == 0;
}
