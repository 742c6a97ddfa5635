/*
 * Tests unit conversion. CaeUnitSystem holds one unit for each of eight base quantities. CaeUnit
 * converts a value of a quantity type between two systems, either through the static Convert or
 * through an instance built with the type. A parameterised suite checks each conversion in both
 * directions. Other tests cover the current native and host systems, level-1 warnings for bad
 * units and types, destructors that unset the current system or current CaeUnitStrTable, and the
 * table mapping unit ids to names and composing text for derived types.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "amg/CaeUnit.h"
#include "engine_fixture.h"

namespace {

using Units = std::array<int, 8>;  // length, angle, temperature, force, mass, time, energy, frequency

constexpr Units kSI = {CaeMeter, CaeRadian, CaeKelvin, CaeNewton, CaeKilogram, CaeSecond, CaeJoule, CaeHertz};
// Differs from SI only in millimetre and degree. In this system stress comes out in megapascal
// (1e6 Pa gives 1), density in kilograms per cubic millimetre and moment in newton-millimetres.
constexpr Units kMillimetre = {CaeMillimeter, CaeDegree, CaeKelvin, CaeNewton,
                               CaeKilogram,   CaeSecond, CaeJoule,  CaeHertz};
// Calories and grams here turn a specific heat of 4186.8 J/(kg·K) into 1 per gram per Celsius
// degree.
constexpr Units kCgs = {CaeCentimeter, CaeDegree, CaeCelsius, CaeDyne, CaeGram, CaeSecond, CaeCalorie, CaeHertz};
constexpr Units kInch = {CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz};
// Hours for time and rev per min for frequency: 1 Hz is 60 rev per min.
constexpr Units kFootHour = {CaeFoot,      CaeDegree, CaeFahrenheit, CaePoundForce,
                             CaePoundMass, CaeHour,   CaeBtu,        CaeRevPerMin};

CaeUnitSystem Make(const Units& u) { return CaeUnitSystem(u[0], u[1], u[2], u[3], u[4], u[5], u[6], u[7]); }

// what names the test. type is a CaeUt quantity type. value is in the from system and expected is
// the same quantity in the to system.
struct ConversionCase {
  const char* what;
  int type;
  Units from;
  Units to;
  double value;
  double expected;
};

// gtest uses this PrintTo to show only the label when a case fails.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.what; }

class ConversionTest : public EngineTest, public testing::WithParamInterface<ConversionCase> {};

// Expected values are published conversion factors, checked to 1e-7 relative, in both directions.
TEST_P(ConversionTest, ConvertsBothWaysBetweenSystems) {
  const ConversionCase& c = GetParam();
  CaeUnitSystem from = Make(c.from), to = Make(c.to);
  // The tolerance is relative for magnitudes above 1 and an absolute 1e-7 below. For example,
  // expected 6894.757 allows about 6.9e-4.
  double tolerance = 1e-7 * std::max(1.0, std::fabs(c.expected));
  EXPECT_NEAR(CaeUnit::Convert(c.type, c.value, &from, &to), c.expected, tolerance);
  // The reverse runs expected back from to into from through an instance, so both entry points are
  // covered; its tolerance scales with value.
  EXPECT_NEAR(CaeUnit(c.type).Convert(c.expected, &to, &from), c.value, 1e-7 * std::max(1.0, std::fabs(c.value)));
  // A good conversion writes no message.
  EXPECT_TRUE(Messages().empty());
}

// Temperature converts with an offset: 300 K is 26.85 °C, 32 °F is 273.15 K, and -40 °C is -40 °F.
// The difference type and the per-degree types (expansion, conductivity, specific heat, film
// coefficient) take only the scale, so a 10 K difference is 18 °F and 1.8e-5 per K is 1.0e-5 per
// °F. The none and percent-of-model types pass the value through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Quantities, ConversionTest,
    testing::Values(ConversionCase{"metre to inch", CaeUtLength, kSI, kInch, 1.0, 39.37007874015748},
                    ConversionCase{"millimetre to inch", CaeUtLength, kMillimetre, kInch, 25.4, 1.0},
                    ConversionCase{"radian to degree", CaeUtAngle, kSI, kMillimetre, std::numbers::pi, 180.0},
                    ConversionCase{"kelvin to celsius", CaeUtTemperature, kSI, kCgs, 300.0, 26.85},
                    ConversionCase{"celsius to fahrenheit", CaeUtTemperature, kCgs, kInch, 100.0, 212.0},
                    ConversionCase{"fahrenheit to kelvin", CaeUtTemperature, kInch, kSI, 32.0, 273.15},
                    ConversionCase{"minus forty meets", CaeUtTemperature, kCgs, kInch, -40.0, -40.0},
                    ConversionCase{"temperature difference", CaeUtTemperatureDifference, kSI, kInch, 10.0, 18.0},
                    ConversionCase{"expansion per degree", CaeUtExpansion, kSI, kInch, 1.8e-5, 1.0e-5},
                    ConversionCase{"conductivity per degree", CaeUtConductivity, kSI, kFootHour, 1.0, 0.5777893},
                    ConversionCase{"specific heat per degree", CaeUtSpecificHeat, kSI, kInch, 4186.8, 1.0},
                    ConversionCase{"specific heat in calories", CaeUtSpecificHeat, kSI, kCgs, 4186.8, 1.0},
                    ConversionCase{"film coefficient", CaeUtFilmCoefficient, kSI, kFootHour, 1.0, 0.1761102},
                    ConversionCase{"pascal to megapascal", CaeUtStress, kSI, kMillimetre, 1.0e6, 1.0},
                    ConversionCase{"psi", CaeUtStress, kInch, kSI, 1.0, 6894.757293168},
                    ConversionCase{"steel density", CaeUtDensity, kSI, kMillimetre, 7850.0, 7.85e-6},
                    ConversionCase{"pound per cubic inch", CaeUtDensity, kInch, kSI, 1.0, 27679.9047102},
                    ConversionCase{"gravity", CaeUtAcceleration, kSI, kInch, 9.80665, 386.0885826771653},
                    ConversionCase{"pound force", CaeUtForce, kInch, kSI, 1.0, 4.4482216152605},
                    ConversionCase{"dyne", CaeUtForce, kCgs, kSI, 1.0e5, 1.0},
                    ConversionCase{"btu", CaeUtEnergy, kInch, kSI, 1.0, 1055.05585262},
                    ConversionCase{"hertz to rpm", CaeUtFrequency, kSI, kFootHour, 1.0, 60.0},
                    ConversionCase{"heat generation", CaeUtHeatGeneration, kSI, kMillimetre, 1.0e9, 1.0},
                    ConversionCase{"moment", CaeUtMoment, kSI, kMillimetre, 1.0, 1000.0},
                    ConversionCase{"no unit", CaeUtNone, kSI, kInch, 3.5, 3.5},
                    ConversionCase{"percent of model", CaeUtPercentOfModel, kSI, kInch, 5.0, 5.0}),
    [](const testing::TestParamInfo<ConversionCase>& info) {
      // Builds each test name by replacing every non-alphanumeric character with '_', so "metre to
      // inch" becomes metre_to_inch.
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

using UnitTest = EngineTest;

TEST_F(UnitTest, NativeAndHostConversionsFollowTheCurrentSystems) {
  // Without systems both are SI: nothing changes.
  EXPECT_EQ(CaeUnit(CaeUtTemperature).NativeToHost(300.0), 300.0);
  CaeUnitSystem native = Make(kMillimetre);
  CaeUnitSystem host = Make(kInch);
  // Each setter returns the system it replaced; none was set, so nullptr.
  EXPECT_EQ(CaeUnitSystem::SetNativeSystem(&native), nullptr);
  EXPECT_EQ(CaeUnitSystem::SetHostSystem(&host), nullptr);
  // Native is millimetre and host is inch, so 25.4 native is 1 host.
  EXPECT_NEAR(CaeUnit::NativeToHost(CaeUtLength, 25.4), 1.0, 1e-12);
  // 212 °F in the host becomes 373.15 in the native system, which keeps kelvin.
  EXPECT_NEAR(CaeUnit::HostToNative(CaeUtTemperature, 212.0), 373.15, 1e-9);
  // 1 psi is 6894.757293168 Pa, and native stress is in megapascal, hence the factor of 1e-6.
  EXPECT_NEAR(CaeUnit(CaeUtStress).HostToNative(1.0), 6894.757293168e-6, 1e-12);
  // A system whose temperature unit is kelvin, into the host system.
  CaeUnitSystem kelvin;
  // Traced: 298.15 K is 25 °C, which is 77 °F in the host.
  EXPECT_NEAR(CaeUnit(CaeUtTemperature).Convert(298.15, &kelvin, &host), 77.0, 1e-9);
  // A null system is the native one.
  EXPECT_NEAR(CaeUnit::Convert(CaeUtLength, 1.0, nullptr, &kelvin), 0.001, 1e-15);
  EXPECT_EQ(CaeUnitSystem::GetHostUnit(CaeUtTemperature), CaeFahrenheit);
  EXPECT_EQ(CaeUnitSystem::GetNativeUnit(CaeUtLength), CaeMillimeter);
  // The host system stores units only for base quantities, so a derived type such as stress reads
  // as CaeUnitNone.
  EXPECT_EQ(CaeUnitSystem::GetHostUnit(CaeUtStress), CaeUnitNone);
}

TEST_F(UnitTest, BadUnitsAndTypesWarnAndChangeNothing) {
  CaeUnitSystem system;
  // SetUnit returns false and warns when the unit belongs to another quantity (kelvin for length),
  // the type is not a base one (stress), or the unit id is out of range (40).
  EXPECT_FALSE(system.SetUnit(CaeUtLength, CaeKelvin));
  EXPECT_FALSE(system.SetUnit(CaeUtStress, CaeMeter));
  EXPECT_FALSE(system.SetUnit(CaeUtLength, 40));
  // MessagesAt(1) keeps only level-1 messages: one warning for each failed set.
  EXPECT_EQ(MessagesAt(1).size(), 3u);
  // Failed sets leave the default SI metre in place.
  EXPECT_EQ(system.GetUnit(CaeUtLength), CaeMeter);
  EXPECT_FALSE(system.SetUnit(CaeUtLength, CaeUnitNone));  // "not chosen": silently ignored
  EXPECT_EQ(MessagesAt(1).size(), 3u);
  EXPECT_TRUE(system.SetUnit(CaeUtLength, CaeFoot));
  EXPECT_EQ(system.GetUnit(CaeUtLength), CaeFoot);

  Messages().clear();
  // An unknown type (99 through the static call, -1 through an instance) returns the value
  // unchanged, with one warning each.
  EXPECT_EQ(CaeUnit::Convert(99, 5.0, &system, nullptr), 5.0);
  EXPECT_EQ(CaeUnit(-1).NativeToHost(5.0), 5.0);
  ASSERT_EQ(MessagesAt(1).size(), 2u);
  EXPECT_EQ(MessagesAt(1)[0], "Unknown unit type 99; the value was not converted.\r\n");

  // The constructor checks each argument as SetUnit does. Newton in the angle slot is rejected and
  // the default radian is kept, while the other slots take their units.
  CaeUnitSystem partly(CaeMillimeter, CaeNewton, CaeKelvin, CaeNewton, CaeKilogram, CaeSecond, CaeJoule, CaeHertz);
  EXPECT_EQ(partly.GetUnit(CaeUtLength), CaeMillimeter);
  EXPECT_EQ(partly.GetUnit(CaeUtAngle), CaeRadian);  // newton is no angle: SI kept
}

TEST_F(UnitTest, CurrentSystemsAndTablesAreUnsetByTheirDestructor) {
  // The systems are made on the heap so they can be deleted midway while still current.
  auto* first = new CaeUnitSystem();
  auto* second = new CaeUnitSystem(Make(kInch));
  CaeUnitSystem::SetNativeSystem(first);
  // SetNativeSystem returns the previous system, and the caller frees it.
  EXPECT_EQ(CaeUnitSystem::SetNativeSystem(second), first);  // the caller frees the replaced one
  delete first;
  EXPECT_EQ(CaeUnitSystem::GetNativeSystem(), second);
  CaeUnitSystem::SetHostSystem(second);
  // second is current as both native and host, so deleting it unsets both.
  delete second;
  EXPECT_EQ(CaeUnitSystem::GetNativeSystem(), nullptr);
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), nullptr);
  // With no host system, GetHostUnit falls back to the SI unit, metre.
  EXPECT_EQ(CaeUnitSystem::GetHostUnit(CaeUtLength), CaeMeter);

  {
    CaeUnitSystem copy(Make(kInch));
    CaeUnitSystem::SetHostSystem(&copy);
    // Both systems die at the closing brace; only copy's destructor unsets the host, because only
    // copy was current.
    CaeUnitSystem unrelated(copy);  // a copy is not current; its end unsets nothing
  }
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), nullptr);

  // Constructing a CaeUnitStrTable makes it current, and deleting it unsets it.
  auto* table = new CaeUnitStrTable();
  EXPECT_EQ(CaeUnitStrTable::GetCurrent(), table);
  delete table;
  EXPECT_EQ(CaeUnitStrTable::GetCurrent(), nullptr);
}

TEST_F(UnitTest, UnitNameTableMapsIdsAndNames) {
  CaeUnitStrTable table;
  table.AddUnit(CaeMeter, "meter", "m");
  table.AddUnit(CaeMillimeter, "millimeter", "mm");
  table.AddUnit(CaeKelvin, "kelvin", "degK");
  // Adding an id a second time replaces both names, so "millimeter" no longer maps to anything.
  table.AddUnit(CaeMillimeter, "millimetre", "mm");  // replaces
  // Id 32 is rejected with one level-1 warning and no entry.
  table.AddUnit(32, "bad", "bad");
  EXPECT_EQ(MessagesAt(1).size(), 1u);
  EXPECT_EQ(table.IdToLongString(CaeMillimeter).Str(), "millimetre");
  EXPECT_EQ(table.IdToShortString(CaeKelvin).Str(), "degK");
  // An id with no entry, or CaeUnitNone, gives an empty string.
  EXPECT_EQ(table.IdToShortString(CaeInch).Str(), "");
  EXPECT_EQ(table.IdToLongString(CaeUnitNone).Str(), "");
  // StringToId matches either the long or the short name, exactly as stored.
  EXPECT_EQ(table.StringToId("meter"), CaeMeter);
  EXPECT_EQ(table.StringToId("mm"), CaeMillimeter);
  EXPECT_EQ(table.StringToId("Meter"), CaeUnitNone);  // exact, case-sensitive
  EXPECT_EQ(table.StringToId("millimeter"), CaeUnitNone);
}

// Derived quantities are written from the host's base units (the host holds none of their own).
TEST_F(UnitTest, HostShortTextWritesDerivedTypesFromTheHostsBaseUnits) {
  CaeUnitStrTable table;
  const std::pair<int, const char*> names[] = {{CaeMeter, "m"},     {CaeInch, "in"},         {CaeRadian, "rad"},
                                               {CaeKelvin, "K"},    {CaeNewton, "N"},        {CaePoundForce, "lbf"},
                                               {CaeKilogram, "kg"}, {CaePoundMass, "lbm"},   {CaeSecond, "s"},
                                               {CaeJoule, "J"},     {CaeFahrenheit, "degF"}, {CaeBtu, "BTU"}};
  // The long and short names are the same text here.
  for (const auto& [id, name] : names) table.AddUnit(id, name, name);
  struct Case {
    int type;
    const char* si;
    const char* inch;
  };
  // Derived text is built from the host's base unit names: products joined with '*', each divisor
  // with '/', and powers as '^n'. Strain, which has no unit, and the unknown type 99 both give "".
  const Case cases[] = {
      {CaeUtLength, "m", "in"},
      {CaeUtForcePerArea, "N/m^2", "lbf/in^2"},
      {CaeUtMoment, "N*m", "lbf*in"},
      {CaeUtAcceleration, "m/s^2", "in/s^2"},
      {CaeUtDensity, "kg/m^3", "lbm/in^3"},
      {CaeUtExpansion, "1/K", "1/degF"},
      {CaeUtConductivity, "J/s/m/K", "BTU/s/in/degF"},
      {CaeUtHeatFlux, "J/s/m^2", "BTU/s/in^2"},
      {CaeUtFilmCoefficient, "J/s/m^2/K", "BTU/s/in^2/degF"},
      {CaeUtStrain, "", ""},
      {99, "", ""},
  };
  CaeUnitSystem inch = Make(kInch);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // With no host system the names are SI; the inch system is set next for the second check.
    CaeUnitSystem::SetHostSystem(nullptr);
    EXPECT_EQ(table.HostShortText(c.type).Str(), c.si);
    CaeUnitSystem::SetHostSystem(&inch);
    EXPECT_EQ(table.HostShortText(c.type).Str(), c.inch);
  }
  CaeUnitSystem::SetHostSystem(nullptr);
}

}  // namespace
