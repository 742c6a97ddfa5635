/*
 * Keeps a material's property rows, one per temperature, in a vector shared between copies through
 * a shared_ptr and copied only when a copy is about to change it. Rows are found by temperature
 * with a relative tolerance, in the order they were added. The static helpers check single values
 * against fixed limits held in SI units, converting native values through CaeUnit, and build the
 * messages that say what is wrong, with an empty string meaning nothing is.
 */
#include "amg/CaeMaterial.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "amg/CaeUnit.h"

namespace {

bool SameTemperature(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Each property's unit type, largest size and unit in SI units, in the order of CaeMaterial::Prop.
struct Range {
  int unitType;
  double max;
  const char* unit;
};
// Indexed by the property number, so the entries must stay in the order of CaeMaterial::Prop.
constexpr Range kRanges[CaeMaterial::kPropCount] = {{CaeUtDensity, 1e5, "kg/m^3"},          // density
                                                    {CaeUtStress, 1e13, "N/m^2"},           // Young's modulus
                                                    {CaeUtStress, 1e13, "N/m^2"},           // shear modulus
                                                    {CaeUtNone, 1.0, ""},                   // Poisson's ratio
                                                    {CaeUtStress, 1e13, "N/m^2"},           // yield stress
                                                    {CaeUtStress, 1e13, "N/m^2"},           // ultimate stress
                                                    {CaeUtConductivity, 1e5, "W/(m K)"},    // conductivity
                                                    {CaeUtExpansion, 1e-2, "1/K"},          // expansion coefficient
                                                    {CaeUtSpecificHeat, 1e6, "J/(kg K)"}};  // specific heat

// A function-local static, built once on first use; initialisation is thread-safe, and each
// conversion shares the one object.
const CaeUnitSystem& Si() {
  static const CaeUnitSystem si;
  return si;
}

// Native values in SI units and back; Poisson's ratio has none.
double ToSi(int unitType, double value) {
  // ToSi and FromSi make the same call and differ only in which side is given the SI system.
  return unitType == CaeUtNone ? value : CaeUnit::Convert(unitType, value, nullptr, &Si());
}
double FromSi(int unitType, double value) {
  return unitType == CaeUtNone ? value : CaeUnit::Convert(unitType, value, &Si(), nullptr);
}

}  // namespace

// With no rows allocated yet there is nothing to search; otherwise the first row within the
// tolerance wins.
int CaeMaterial::FindRow(double temperature) const {
  if (!rows_) return -1;
  const std::vector<Row>& rows = *rows_;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (SameTemperature(rows[i].temperature, temperature)) return static_cast<int>(i);
  return -1;
}

// Copy on write: no vector yet gives a new empty one, and a vector shared with another material is
// copied, so the other keeps its rows unchanged.
std::vector<CaeMaterial::Row>& CaeMaterial::OwnRows() {
  if (!rows_) {
    rows_ = std::make_shared<std::vector<Row>>();
  } else if (rows_.use_count() > 1) {
    rows_ = std::make_shared<std::vector<Row>>(*rows_);
  } else {
    // The last other sharer let go on another thread: what it read comes before what is written now.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *rows_;
}

void CaeMaterial::AddProp(double temperature, double density, double modulus, double poisson, double yield,
                          double ultimate, double conductivity, double expansion, double specificHeat) {
  Row row{temperature, density, modulus, poisson, yield, ultimate, conductivity, expansion, specificHeat};
  // Looked up before OwnRows, which is safe because the copy keeps the row order, so the index
  // stays valid. A row at the same temperature is replaced, and rows are never sorted.
  int existing = FindRow(temperature);
  std::vector<Row>& rows = OwnRows();
  if (existing >= 0)
    rows[static_cast<std::size_t>(existing)] = row;
  else
    rows.push_back(row);
}

int CaeMaterial::GetProp(double temperature, double values[kPropCount]) const {
  int index = FindRow(temperature);
  if (index < 0) return 0;
  // The caller's array must hold kPropCount values.
  const Row& row = (*rows_)[static_cast<std::size_t>(index)];
  values[kDensity] = row.density;
  values[kModulus] = row.modulus;
  // Shear modulus is not stored but derived as E / (2(1 + ν)): E = 2e11 with ν = 0.25 gives 8e10.
  values[kShearModulus] = row.modulus / (2.0 * (1.0 + row.poisson));
  values[kPoisson] = row.poisson;
  values[kYield] = row.yield;
  values[kUltimate] = row.ultimate;
  values[kConductivity] = row.conductivity;
  values[kExpansion] = row.expansion;
  values[kSpecificHeat] = row.specificHeat;
  return 1;
}

int CaeMaterial::DeleteProp(double temperature) {
  // Returns 0 before OwnRows, so a missing temperature never copies a shared vector.
  int index = FindRow(temperature);
  if (index < 0) return 0;
  std::vector<Row>& rows = OwnRows();
  rows.erase(rows.begin() + index);
  return 1;
}

int CaeMaterial::GetTemps(CaeArray<double>& temperatures) const {
  // Built in a separate array and moved in, so the caller's array is replaced whole with the
  // temperatures in row order.
  CaeArray<double> result(NumProp());
  for (int i = 0; i < NumProp(); ++i) result[i] = (*rows_)[static_cast<std::size_t>(i)].temperature;
  temperatures = std::move(result);
  return NumProp();
}

const char* CaeMaterial::PropName(int prop) {
  static const char* const kNames[kPropCount] = {"density",         "Young's modulus",       "shear modulus",
                                                 "Poisson's ratio", "yield stress",          "ultimate stress",
                                                 "conductivity",    "expansion coefficient", "specific heat"};
  // A number outside the table gets the generic word, so messages still read.
  return prop >= 0 && prop < kPropCount ? kNames[prop] : "property";
}

double CaeMaterial::MaxValue(int prop) { return prop >= 0 && prop < kPropCount ? kRanges[prop].max : 0.0; }

const char* CaeMaterial::SiUnit(int prop) { return prop >= 0 && prop < kPropCount ? kRanges[prop].unit : ""; }

// The SI limit turned into native units, for showing to the user.
double CaeMaterial::MaxNativeValue(int prop) {
  return prop >= 0 && prop < kPropCount ? FromSi(kRanges[prop].unitType, kRanges[prop].max) : 0.0;
}

bool CaeMaterial::InRange(int prop, double value) {
  // The check is made in SI, and both the input and its conversion must be finite: a Poisson's
  // ratio of 0.3 passes because 0.3 ≤ 1.0.
  if (prop < 0 || prop >= kPropCount || !std::isfinite(value)) return false;
  const double si = ToSi(kRanges[prop].unitType, value);
  return std::isfinite(si) && std::fabs(si) <= kRanges[prop].max;
}

bool CaeMaterial::VerifyTemperature(double value) {
  const double kelvin = ToSi(CaeUtTemperature, value);
  // Strictly above absolute zero, compared in kelvin whatever the native unit is.
  return std::isfinite(value) && kelvin > 0.0 && kelvin <= kMaxTemperature;
}

namespace {

// A figure with its unit, when it has one: "2e+11 N/m^2", "0.3".
CaeString WithUnit(double value, const char* unit) {
  return *unit ? CaeString::Format("%g %s", value, unit) : CaeString::Format("%g", value);
}

// The property and its value (native units) in SI units: "Young's modulus 1e+15 N/m^2".
CaeString PropInSi(int prop, double value) {
  const double si = prop >= 0 && prop < CaeMaterial::kPropCount ? ToSi(kRanges[prop].unitType, value) : value;
  return CaeString(CaeMaterial::PropName(prop)) + " " +
         WithUnit(std::isfinite(si) ? si : value, CaeMaterial::SiUnit(prop));
}

}  // namespace

CaeString CaeMaterial::SizeProblem(int prop, double value, const char* unit, double unitsPerSi) {
  const CaeString what = CaeString(PropName(prop)) + " " + WithUnit(value, unit);
  if (!std::isfinite(value)) return what + " must be a finite number";
  // Compared in the caller's own unit: with unitsPerSi = 1e-6, a Young's modulus limit of 1e13
  // N/m^2 becomes 1e7.
  if (std::fabs(value) <= MaxValue(prop) * unitsPerSi) return CaeString();
  return what + " must be at most " + WithUnit(MaxValue(prop) * unitsPerSi, unit) + " in size";
}

CaeString CaeMaterial::ValueProblem(int prop, double value) {
  const CaeString what = PropInSi(prop, value);
  if (!std::isfinite(value)) return what + " must be a finite number";
  // The checks run in order: finite, then sign, then Poisson's ratio below 0.5, then the size
  // limit, and the first failure is the one reported.
  const bool positive = prop == kDensity || prop == kModulus || prop == kConductivity || prop == kSpecificHeat;
  if ((positive || prop == kPoisson) && !(value > 0.0)) return what + " must be above 0";
  if (prop == kPoisson && !VerifyPoisson(value)) return what + " must be below 0.5";
  return RangeProblem(prop, value);
}

CaeString CaeMaterial::RangeProblem(int prop, double value) {
  if (InRange(prop, value)) return CaeString();
  const CaeString what = PropInSi(prop, value);
  if (!std::isfinite(value)) return what + " must be a finite number";
  return what + " must be at most " + WithUnit(MaxValue(prop), SiUnit(prop)) + " in size";
}

CaeString CaeMaterial::TemperatureProblem(double value) {
  if (VerifyTemperature(value)) return CaeString();
  // Shows the value in kelvin, the unit the limits are stated in.
  return CaeString::Format("temperature %g must lie above 0 K and at most %g K", ToSi(CaeUtTemperature, value),
                           kMaxTemperature);
}
