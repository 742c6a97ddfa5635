// CaeMaterial: a named material with property rows by temperature.
//
// Each row holds, at one temperature (native units), the density, Young's modulus, Poisson's ratio,
// yield and ultimate stress, thermal conductivity, expansion and specific heat. Rows stay in the
// order they were added; adding a row at a temperature that already has one replaces that row in
// place. Temperatures match when they differ by at most 1e-9 of their size (at least 1e-9).
// GetProp answers nine values in the order of the Prop enumeration: the shear modulus is derived,
// G = E / (2 (1 + nu)).
//
// Copies share their rows until one of them changes its own: a drawing gives each of its many
// sub-models a copy of one library material, and most are never edited.
#pragma once
#include <memory>
#include <vector>

#include "amg/CaeArray.h"
#include "amg/CaeName.h"
#include "amg/CaeString.h"

class CaeMaterial : public CaeName {
 public:
  enum Prop {
    kDensity = 0,
    kModulus = 1,
    kShearModulus = 2,
    kPoisson = 3,
    kYield = 4,
    kUltimate = 5,
    kConductivity = 6,
    kExpansion = 7,
    kSpecificHeat = 8,
    kPropCount = 9,
  };

  CaeMaterial() = default;
  explicit CaeMaterial(const CaeString& name) : CaeName(name) {}
  CaeMaterial(const CaeMaterial&) = default;
  CaeMaterial(CaeMaterial&&) = default;
  CaeMaterial& operator=(const CaeMaterial&) = default;
  CaeMaterial& operator=(CaeMaterial&&) = default;
  ~CaeMaterial() override = default;

  void AddProp(double temperature, double density, double modulus, double poisson, double yield, double ultimate,
               double conductivity, double expansion, double specificHeat);
  // Fills values[0 .. 8] from the row at `temperature` and answers 1; answers 0 and leaves `values`
  // untouched when there is no such row.
  int GetProp(double temperature, double values[kPropCount]) const;
  // Removes the row at `temperature`; 1 when there was one, else 0.
  int DeleteProp(double temperature);
  int NumProp() const { return rows_ ? static_cast<int>(rows_->size()) : 0; }
  // The row temperatures in row order; returns their number.
  int GetTemps(CaeArray<double>& temperatures) const;

  // The largest size a property may have, in SI units: well above the largest any solid has
  // (modulus 1e13 Pa against diamond's 1.2e12, density 1e5 kg/m3 against osmium's 22,600,
  // conductivity 1e5 W/(m K), expansion 1e-2 /K, specific heat 1e6 J/(kg K)), so that every real
  // material fits and the unit conversions of a value stay finite. Stresses share the modulus
  // bound; Poisson's ratio's size is at most 1. A value may be 0 or negative here: the Verify
  // checks below add the signs.
  static double MaxValue(int prop);
  // The unit of MaxValue: "N/m^2" for the modulus and the stresses; empty for Poisson's ratio.
  static const char* SiUnit(int prop);
  // The same in native units.
  static double MaxNativeValue(int prop);
  // Whether `value` (native units) is finite and its size at most MaxValue in SI units.
  static bool InRange(int prop, double value);
  // Row temperatures (native units) lie above 0 K and at most kMaxTemperature K.
  static constexpr double kMaxTemperature = 1e4;
  static bool VerifyTemperature(double value);

  // Value checks for input, native units: modulus (also yield and ultimate), density,
  // conductivity and specific heat must be > 0; Poisson's ratio must lie strictly between 0 and
  // 0.5; each within its range above.
  static bool VerifyModulus(double value) { return value > 0.0 && InRange(kModulus, value); }
  static bool VerifyPoisson(double value) { return value > 0.0 && value < 0.5; }
  static bool VerifyDensity(double value) { return value > 0.0 && InRange(kDensity, value); }
  static bool VerifyConductivity(double value) { return value > 0.0 && InRange(kConductivity, value); }
  static bool VerifySpecificHeat(double value) { return value > 0.0 && InRange(kSpecificHeat, value); }
  static bool VerifyExpansion(double value) { return InRange(kExpansion, value); }
  // Poisson's ratio typed by a person (the host's material editors, study files) lies below this:
  // a nearly incompressible material locks the solid elements, which then give wrong answers
  // (0.4999999 solved with a 2,812 % estimated stress error). A library or drawing that holds a
  // value up to 0.5 is still read; VerifyPoisson is the rule for what is read.
  static constexpr double kTypedPoissonLimit = 0.499;
  static bool VerifyTypedPoisson(double value) { return VerifyPoisson(value) && value < kTypedPoissonLimit; }
  // The name of a property ("Poisson's ratio").
  static const char* PropName(int prop);
  // What makes `value` (native units) unfit for `prop`, naming the property, the value in SI units
  // and the rule it breaks ("Poisson's ratio 0.5 must be below 0.5", "Young's modulus 1e+15 N/m^2
  // must be at most 1e+13 N/m^2 in size"); empty when it is fit. Every value must be finite and
  // within its range; the Verify rules above apply to their properties.
  static CaeString ValueProblem(int prop, double value);
  // Only the range: what makes `value` (native units) not finite or too large for `prop`.
  static CaeString RangeProblem(int prop, double value);
  // The range of `value` given in another unit, `unit` ("GPa"), of which one SI unit makes
  // `unitsPerSi` (1e-9): the value and the bound in that unit ("Young's modulus 1e+06 GPa must be
  // at most 10000 GPa in size"); empty when it is within.
  static CaeString SizeProblem(int prop, double value, const char* unit, double unitsPerSi);
  // The same for a row temperature (native units).
  static CaeString TemperatureProblem(double value);

 private:
  struct Row {
    double temperature;
    double density, modulus, poisson, yield, ultimate, conductivity, expansion, specificHeat;
  };
  int FindRow(double temperature) const;
  // The rows for a change: this material's alone from here on.
  std::vector<Row>& OwnRows();

  // Null while there are none. Never changed while another material shares it.
  std::shared_ptr<std::vector<Row>> rows_;
};
