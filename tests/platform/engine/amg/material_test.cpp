/*
 * Tests CaeMaterial's per-temperature property table. Rows are added with AddProp, read back with
 * GetTemps and GetProp, and removed with DeleteProp. Copies share rows until one side changes its
 * own. The Temps helper flattens GetTemps into a vector so that whole row orders can be compared
 * at once. The last two tests cover the static Verify checks and ValueProblem, including bounds
 * applied in SI after conversion from a native unit system that the test swaps in and then puts
 * back.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "amg/CaeMaterial.h"
#include "amg/CaeUnit.h"

namespace {

// Returns the row temperatures in the order GetTemps gives them, and checks that the count
// GetTemps returns matches the array it filled.
std::vector<double> Temps(const CaeMaterial& m) {
  CaeArray<double> temps;
  int n = m.GetTemps(temps);
  EXPECT_EQ(n, temps.Count());
  return std::vector<double>(temps.Data(), temps.Data() + temps.Count());
}

// density, E, nu, yield, ultimate, k, alpha, c at a temperature
void AddSteel(CaeMaterial& m, double t, double modulus) {
  // Only the temperature and the modulus vary between calls, so a differing modulus is what tells
  // two rows apart.
  m.AddProp(t, 7850.0, modulus, 0.3, 250e6, 400e6, 50.0, 1.2e-5, 460.0);
}

// Re-adding 293.15 replaces that row's values in its original second position rather than
// appending a fourth row, so the count stays 3 and the modulus read back is the new 205e9.
TEST(MaterialTest, RowsKeepInsertionOrderAndAnExistingTemperatureIsReplaced) {
  CaeMaterial steel("Steel");
  AddSteel(steel, 400.0, 190e9);
  AddSteel(steel, 293.15, 200e9);
  AddSteel(steel, 600.0, 170e9);
  EXPECT_EQ(Temps(steel), (std::vector<double>{400.0, 293.15, 600.0}));
  AddSteel(steel, 293.15, 205e9);
  EXPECT_EQ(steel.NumProp(), 3);
  EXPECT_EQ(Temps(steel), (std::vector<double>{400.0, 293.15, 600.0}));
  double values[CaeMaterial::kPropCount] = {};
  // GetProp returns 1 when a row exists at exactly that temperature.
  ASSERT_EQ(steel.GetProp(293.15, values), 1);
  EXPECT_EQ(values[CaeMaterial::kModulus], 205e9);
}

// The nine values come out as density, modulus, shear modulus, Poisson's ratio, yield, ultimate,
// conductivity, expansion and specific heat. The shear modulus is not passed to AddProp; it is
// expected as E / (2(1 + nu)), here 70e9 / (2 × 1.33) = 70e9 / 2.66 ≈ 2.63e10.
TEST(MaterialTest, GetPropAnswersNineValuesWithTheDerivedShearModulus) {
  CaeMaterial m("Aluminium");
  m.AddProp(300.0, 2700.0, 70e9, 0.33, 95e6, 110e6, 237.0, 2.3e-5, 897.0);
  double v[CaeMaterial::kPropCount] = {};
  ASSERT_EQ(m.GetProp(300.0, v), 1);
  const double expected[] = {2700.0, 70e9, 70e9 / 2.66, 0.33, 95e6, 110e6, 237.0, 2.3e-5, 897.0};
  for (int i = 0; i < CaeMaterial::kPropCount; ++i) EXPECT_DOUBLE_EQ(v[i], expected[i]) << "value " << i;
  EXPECT_EQ(v[5], 110e6);  // the sixth value is the ultimate stress

  // With no row at the asked temperature, GetProp returns 0 and writes none of the output slots,
  // which the -1 sentinels show.
  double untouched[CaeMaterial::kPropCount];
  for (double& x : untouched) x = -1.0;
  EXPECT_EQ(m.GetProp(-1000.0, untouched), 0);
  for (double x : untouched) EXPECT_EQ(x, -1.0);
}

// DeleteProp returns 1 for a removed row and 0 once no row is left at that temperature. Copying
// and assignment carry the name as well as the rows, and editing the copy leaves its source
// untouched.
TEST(MaterialTest, DeletingAndCopyingRows) {
  CaeMaterial m("Steel");
  AddSteel(m, 1.0, 1.0);
  AddSteel(m, 2.0, 2.0);
  AddSteel(m, 3.0, 3.0);
  EXPECT_EQ(m.DeleteProp(2.0), 1);
  EXPECT_EQ(m.DeleteProp(2.0), 0);
  EXPECT_EQ(Temps(m), (std::vector<double>{1.0, 3.0}));
  CaeMaterial copy = m;
  copy.Name("Copy");
  copy.DeleteProp(1.0);
  EXPECT_EQ(m.Name().Str(), "Steel");
  EXPECT_EQ(m.NumProp(), 2);
  EXPECT_EQ(copy.NumProp(), 1);
  m = copy;
  EXPECT_EQ(m.Name().Str(), "Copy");
  EXPECT_EQ(Temps(m), (std::vector<double>{3.0}));
}

// Copies share rows until one changes its own: whichever of the two is changed, and however,
// the other keeps every row it had, also once the changed one is gone.
TEST(MaterialTest, ACopyAndItsOriginalChangeOnlyTheirOwnRows) {
  // Each edit is a captureless lambda held as a plain function pointer, and the loop below applies
  // it once to the copy and once to the original.
  struct Edit {
    const char* name;
    void (*apply)(CaeMaterial&);
  };
  const Edit edits[] = {
      {"a row at a new temperature", [](CaeMaterial& m) { AddSteel(m, 500.0, 180e9); }},
      {"a row replaced in place", [](CaeMaterial& m) { AddSteel(m, 293.15, 1.0); }},
      {"a row deleted", [](CaeMaterial& m) { EXPECT_EQ(m.DeleteProp(400.0), 1); }},
      {"every row assigned from another", [](CaeMaterial& m) { m = CaeMaterial("Other"); }},
  };
  // Lists the temperatures followed by each row's modulus, so an in-place replacement, which
  // leaves the temperature list unchanged, still changes the result.
  auto rows = [](const CaeMaterial& m) {
    std::vector<double> out = Temps(m);
    for (double t : Temps(m)) {
      double v[CaeMaterial::kPropCount] = {};
      EXPECT_EQ(m.GetProp(t, v), 1);
      out.push_back(v[CaeMaterial::kModulus]);
    }
    return out;
  };
  for (const Edit& edit : edits) {
    for (bool editCopy : {true, false}) {
      SCOPED_TRACE(std::string(edit.name) + (editCopy ? " in the copy" : " in the original"));
      // Both materials live on the heap so that the edited one can be destroyed while the kept one
      // is still in use.
      auto original = std::make_unique<CaeMaterial>("Steel");
      AddSteel(*original, 293.15, 200e9);
      AddSteel(*original, 400.0, 190e9);
      const std::vector<double> before = rows(*original);
      auto copy = std::make_unique<CaeMaterial>(*original);
      CaeMaterial& changed = editCopy ? *copy : *original;
      std::unique_ptr<CaeMaterial>& kept = editCopy ? original : copy;
      edit.apply(changed);
      // Each edit must visibly change the edited material; otherwise the check on the other one
      // would pass without testing anything.
      EXPECT_NE(rows(changed), before);
      EXPECT_EQ(rows(*kept), before);
      // The kept one, alone with its rows now, changes them without touching the other's.
      const std::vector<double> changedRows = rows(changed);
      AddSteel(*kept, 600.0, 170e9);
      EXPECT_EQ(rows(changed), changedRows);
      (editCopy ? copy : original).reset();
      // After the changed material is destroyed, the kept one still takes new rows: 293.15 and 400
      // plus 600 and 700 make four.
      AddSteel(*kept, 700.0, 160e9);
      EXPECT_EQ(kept->NumProp(), 4);
    }
  }
  // A copy of a copy, and of a material without rows.
  CaeMaterial empty("Empty");
  // A copy of a material without rows must also detach on its first change, leaving the empty
  // source at zero rows.
  CaeMaterial second = empty;
  AddSteel(second, 300.0, 1.0);
  EXPECT_EQ(empty.NumProp(), 0);
  // third and fourth both descend from second by copying; deleting from third must reach neither
  // second nor fourth.
  CaeMaterial third = second, fourth = third;
  EXPECT_EQ(third.DeleteProp(300.0), 1);
  EXPECT_EQ(second.NumProp(), 1);
  EXPECT_EQ(fourth.NumProp(), 1);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// Holds a static check function, one sample value and whether that value should pass; name only
// labels a failure.
struct CheckCase {
  bool (*check)(double);
  const char* name;
  double value;
  bool valid;
};

// Taken together, the cases bound Poisson's ratio to strictly between 0 and 0.5 and allow zero and
// negative expansion. They reject zero modulus, density, conductivity and temperature, a negative
// modulus or specific heat, infinities, NaN, and values as large as 1e308.
TEST(MaterialTest, TheFiveChecks) {
  const CheckCase cases[] = {
      {&CaeMaterial::VerifyModulus, "modulus", 200e9, true},
      {&CaeMaterial::VerifyModulus, "modulus", 0.0, false},
      {&CaeMaterial::VerifyModulus, "modulus", -1.0, false},
      {&CaeMaterial::VerifyPoisson, "poisson", 0.3, true},
      {&CaeMaterial::VerifyPoisson, "poisson", 0.0, false},
      {&CaeMaterial::VerifyPoisson, "poisson", 0.5, false},
      {&CaeMaterial::VerifyPoisson, "poisson", 0.4999, true},
      {&CaeMaterial::VerifyPoisson, "poisson", -0.1, false},
      {&CaeMaterial::VerifyDensity, "density", 1e-9, true},
      {&CaeMaterial::VerifyDensity, "density", 0.0, false},
      {&CaeMaterial::VerifyConductivity, "conductivity", 50.0, true},
      {&CaeMaterial::VerifyConductivity, "conductivity", 0.0, false},
      {&CaeMaterial::VerifySpecificHeat, "specific heat", 460.0, true},
      {&CaeMaterial::VerifySpecificHeat, "specific heat", -460.0, false},
      // Every value finite and within what a real material has (SI native units here).
      {&CaeMaterial::VerifyModulus, "modulus", kInf, false},
      {&CaeMaterial::VerifyModulus, "modulus", 1e308, false},
      {&CaeMaterial::VerifyModulus, "modulus", 1.2e12, true},
      {&CaeMaterial::VerifyPoisson, "poisson", kNan, false},
      {&CaeMaterial::VerifyDensity, "density", 1e308, false},
      {&CaeMaterial::VerifyDensity, "density", 22600, true},
      {&CaeMaterial::VerifyConductivity, "conductivity", kNan, false},
      {&CaeMaterial::VerifySpecificHeat, "specific heat", kInf, false},
      {&CaeMaterial::VerifyExpansion, "expansion", -1.2e-5, true},
      {&CaeMaterial::VerifyExpansion, "expansion", 0.0, true},
      {&CaeMaterial::VerifyExpansion, "expansion", 1.0, false},
      {&CaeMaterial::VerifyTemperature, "temperature", 1500, true},
      {&CaeMaterial::VerifyTemperature, "temperature", 0, false},
      {&CaeMaterial::VerifyTemperature, "temperature", 1e308, false},
  };
  // On a failure, the output shows the check's name and the value tried.
  for (const CheckCase& c : cases) EXPECT_EQ(c.check(c.value), c.valid) << c.name << " " << c.value;
}

// The bounds hold in SI whatever the native units: 1e308 N/mm^2 overflows once taken to N/m^2,
// while a steel modulus in N/mm^2 is fine.
TEST(MaterialTest, BoundsHoldInSiUnitsWhateverTheNativeUnits) {
  // Switching the length unit to millimetres makes the native stress unit N/mm^2, per the comment
  // above. Each modulus below is therefore scaled by 1e6 before the SI bound of 1e13 N/m^2 is
  // applied: 2e5 becomes 2e11 and passes, while 2e10 becomes 2e16 and fails.
  CaeUnitSystem millimetre;
  millimetre.SetUnit(CaeUtLength, CaeMillimeter);
  // SetNativeSystem returns the previous native system, which is kept so it can be put back at the
  // end. Only non-fatal EXPECTs come in between, so the restore always runs.
  CaeUnitSystem* before = CaeUnitSystem::SetNativeSystem(&millimetre);
  EXPECT_TRUE(CaeMaterial::VerifyModulus(2e5));
  EXPECT_FALSE(CaeMaterial::VerifyModulus(1e308));
  EXPECT_FALSE(CaeMaterial::VerifyModulus(2e10));  // 2e16 Pa
  // Named in SI, whatever the native units: before, "Young's modulus 2e+10 must be at most 1e+07 in
  // size", figures in N/mm^2 without their unit.
  EXPECT_EQ(CaeMaterial::ValueProblem(CaeMaterial::kModulus, 2e10).Str(),
            "Young's modulus 2e+16 N/m^2 must be at most 1e+13 N/m^2 in size");
  // A non-finite value is reported as not finite, with its SI unit, rather than compared against
  // the bound.
  EXPECT_EQ(CaeMaterial::ValueProblem(CaeMaterial::kDensity, kInf).Str(), "density inf kg/m^3 must be a finite number");
  EXPECT_EQ(CaeMaterial::ValueProblem(CaeMaterial::kModulus, 2e5).Str(), "");
  CaeUnitSystem::SetNativeSystem(before);
}

}  // namespace
