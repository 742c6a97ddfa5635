/*
 * Converts values between unit systems by passing them through SI, and builds display names for
 * units. A CaeUnitSystem holds one unit id per base quantity. ToSI multiplies by each base unit's
 * scale raised to that quantity's dimension power, FromSI divides by the SI value of one unit, and
 * only the temperature type adds an offset. Process-wide pointers select the native system, the
 * host system and the current string table; a null system argument resolves to native, then to a
 * plain SI system. The destructors clear any of these pointers that name the object being
 * destroyed, and amg_state::ResetUnits nulls all three.
 */
#include "amg/CaeUnit.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "EngineMessages.h"
#include "EngineState.h"
#include "amg/CaeMsgCall.h"

namespace {

// One default unit per base type, in the same order as the columns of kDimensions; the default
// constructor copies it, so a new system is all SI.
constexpr int kSiUnits[CaeUnitSystem::kBaseCount] = {CaeMeter,    CaeRadian, CaeKelvin, CaeNewton,
                                                     CaeKilogram, CaeSecond, CaeJoule,  CaeHertz};

// How a unit relates to SI: si = value * scale + offset (offset only for temperatures).
struct UnitDef {
  // SetUnit refuses a unit whose base type differs from the slot it is put in.
  int baseType;
  // SI value of one unit: the 0.0254 entry maps 2 to 0.0508.
  double scale;
  // Used only for the temperature type: the entry with offset 273.15 maps 20 to 293.15.
  double offset;
};

constexpr double kPi = std::numbers::pi;
constexpr double kPoundForce = 4.4482216152605;
constexpr double kFoot = 0.3048;

// Indexed by unit id from 0 to 31, the range ValidUnitId accepts, and grouped by base type.
constexpr UnitDef kUnits[32] = {
    {CaeUtLength, 1.0, 0.0},
    {CaeUtLength, 0.01, 0.0},
    {CaeUtLength, 0.001, 0.0},
    {CaeUtLength, 0.0254, 0.0},
    {CaeUtLength, kFoot, 0.0},
    {CaeUtAngle, 1.0, 0.0},
    {CaeUtAngle, kPi / 180.0, 0.0},
    {CaeUtAngle, 2.0 * kPi, 0.0},
    {CaeUtTemperature, 1.0, 0.0},
    {CaeUtTemperature, 1.0, 273.15},
    {CaeUtTemperature, 5.0 / 9.0, 0.0},
    {CaeUtTemperature, 5.0 / 9.0, 459.67 * 5.0 / 9.0},
    {CaeUtForce, 1.0, 0.0},
    {CaeUtForce, 1e-5, 0.0},
    {CaeUtForce, kPoundForce, 0.0},
    {CaeUtForce, 1000.0 * kPoundForce, 0.0},
    {CaeUtForce, 9.80665, 0.0},
    {CaeUtMass, 1.0, 0.0},
    {CaeUtMass, 0.001, 0.0},
    {CaeUtMass, kPoundForce / kFoot, 0.0},
    {CaeUtMass, 0.45359237, 0.0},
    {CaeUtTime, 1.0, 0.0},
    {CaeUtTime, 60.0, 0.0},
    {CaeUtTime, 3600.0, 0.0},
    {CaeUtEnergy, 1.0, 0.0},
    {CaeUtEnergy, 4.1868, 0.0},
    {CaeUtEnergy, 4186.8, 0.0},
    {CaeUtEnergy, 1055.05585262, 0.0},
    {CaeUtFrequency, 1.0, 0.0},
    {CaeUtFrequency, 1e6, 0.0},
    {CaeUtFrequency, 1.0 / (2.0 * kPi), 0.0},
    {CaeUtFrequency, 1.0 / 60.0, 0.0},
};

// Powers of the base quantities (length, angle, temperature, force, mass, time, energy, frequency)
// that make up each quantity type.
constexpr signed char kDimensions[CaeUtCount][CaeUnitSystem::kBaseCount] = {
    {1, 0, 0, 0, 0, 0, 0, 0},     // 0 length
    {0, 1, 0, 0, 0, 0, 0, 0},     // 1 angle
    {0, 0, 1, 0, 0, 0, 0, 0},     // 2 temperature (affine, handled apart)
    {0, 0, 0, 1, 0, 0, 0, 0},     // 3 force
    {0, 0, 0, 0, 1, 0, 0, 0},     // 4 mass
    {0, 0, 0, 0, 0, 1, 0, 0},     // 5 time
    {0, 0, 0, 0, 0, 0, 1, 0},     // 6 energy
    {0, 0, 0, 0, 0, 0, 0, 1},     // 7 frequency
    {-1, 0, 0, 1, 0, 0, 0, 0},    // 8 force per length
    {1, 0, 0, 1, 0, 0, 0, 0},     // 9 moment
    {2, 0, 0, 0, 0, 0, 0, 0},     // 10 area
    {0, 1, 0, 0, 0, -1, 0, 0},    // 11 angular velocity
    {1, 0, 0, 0, 0, -2, 0, 0},    // 12 acceleration
    {3, 0, 0, 0, 0, 0, 0, 0},     // 13 volume
    {1, 0, 0, 0, 0, -1, 0, 0},    // 14 velocity
    {-2, 0, 0, 1, 0, 0, 0, 0},    // 15 stress
    {0, 0, 0, 0, 0, 0, 0, 0},     // 16 strain
    {0, 0, 0, 0, 0, 0, 0, 0},     // 17 percent of model
    {-3, 0, 0, 0, 1, 0, 0, 0},    // 18 density
    {0, 1, 0, 0, 0, -2, 0, 0},    // 19 angular acceleration
    {0, 0, -1, 0, 0, 0, 0, 0},    // 20 expansion
    {-2, 0, 0, 1, 0, 0, 0, 0},    // 21 force per area
    {-1, 0, -1, 0, 0, -1, 1, 0},  // 22 conductivity
    {0, 0, -1, 0, -1, 0, 1, 0},   // 23 specific heat
    {4, 0, 0, 0, 0, 0, 0, 0},     // 24 area moment
    {0, 0, 0, 0, 0, 0, 0, 0},     // 25 none
    {0, 0, 0, 0, 0, -1, 1, 0},    // 26 heat flow
    {-1, 0, 0, 0, 0, -1, 1, 0},   // 27 heat flow per length
    {-3, 0, 0, 0, 0, -1, 1, 0},   // 28 heat generation
    {-2, 0, 0, 0, 0, -1, 1, 0},   // 29 heat flux
    {0, 0, 1, 0, 0, 0, 0, 0},     // 30 temperature difference
    {-2, 0, -1, 0, 0, -1, 1, 0},  // 31 film coefficient
};

// Resolve falls back to this for a null system, and to SI when this is null too.
CaeUnitSystem* nativeSystem = nullptr;
// Read only by GetHostUnit, HostOrNull and HostShortText; GetHostUnit resolves a null host to
// native, then SI.
CaeUnitSystem* hostSystem = nullptr;
// Each CaeUnitStrTable constructor sets this, so the most recently built table is current.
CaeUnitStrTable* currentTable = nullptr;

bool ValidUnitId(int unit) { return unit >= 0 && unit < 32; }

// Level 1 does not throw and is filtered by the message mask.
void WarnUnknownType(int type) { CaeMsgCall::Message(1, amg_msg::kUnknownUnitType, {CaeString::FromInt(type)}); }

void WarnMismatch(int unit, int type) {
  CaeMsgCall::Message(1, amg_msg::kUnitMismatch, {CaeString::FromInt(unit), CaeString::FromInt(type)});
}

// Built on first use by the default constructor, so every unit in it is SI.
const CaeUnitSystem& SiSystem() {
  static const CaeUnitSystem si;
  return si;
}

const CaeUnitSystem& Resolve(const CaeUnitSystem* system) {
  if (system) return *system;
  if (nativeSystem) return *nativeSystem;
  return SiSystem();
}

}  // namespace

CaeUnitSystem::CaeUnitSystem() {
  for (int i = 0; i < kBaseCount; ++i) units_[i] = kSiUnits[i];
}

CaeUnitSystem::CaeUnitSystem(int length, int angle, int temperature, int force, int mass, int time, int energy,
                             int frequency)
    : CaeUnitSystem() {
  // Each unit passes through SetUnit, so CaeUnitNone keeps the SI default, and a unit of the wrong
  // base type warns and also keeps it.
  const int given[kBaseCount] = {length, angle, temperature, force, mass, time, energy, frequency};
  for (int i = 0; i < kBaseCount; ++i) SetUnit(i, given[i]);
}

CaeUnitSystem::CaeUnitSystem(const CaeUnitSystem& other) {
  for (int i = 0; i < kBaseCount; ++i) units_[i] = other.units_[i];
}

CaeUnitSystem& CaeUnitSystem::operator=(const CaeUnitSystem& other) {
  for (int i = 0; i < kBaseCount; ++i) units_[i] = other.units_[i];
  return *this;
}

// Keeps Resolve and GetHostUnit from reading a destroyed system.
CaeUnitSystem::~CaeUnitSystem() {
  if (nativeSystem == this) nativeSystem = nullptr;
  if (hostSystem == this) hostSystem = nullptr;
}

int CaeUnitSystem::BaseTypeOfUnit(int unit) { return ValidUnitId(unit) ? kUnits[unit].baseType : -1; }

bool CaeUnitSystem::SetUnit(int type, int unit) {
  if (unit == CaeUnitNone) return false;  // "no unit chosen" leaves the unit as it is
  if (type < 0 || type >= kBaseCount || BaseTypeOfUnit(unit) != type) {
    WarnMismatch(unit, type);
    return false;
  }
  units_[type] = unit;
  return true;
}

int CaeUnitSystem::GetUnit(int type) const {
  return type >= 0 && type < kBaseCount ? units_[type] : static_cast<int>(CaeUnitNone);
}

// For stress (length^-2 times force), with the 0.0254 length unit and the kPoundForce force unit,
// factor = 4.4482216 / 0.0254² ≈ 6894.76, so 1 maps to about 6894.76. Temperature difference (type
// 30) takes this power path, so it gets the scale but never the offset.
bool CaeUnitSystem::ToSI(int type, double value, double& si) const {
  if (!CaeUnit::IsKnownType(type)) return false;
  if (type == CaeUtTemperature) {
    const UnitDef& unit = kUnits[units_[CaeUtTemperature]];
    si = value * unit.scale + unit.offset;
    return true;
  }
  double factor = 1.0;
  for (int b = 0; b < kBaseCount; ++b)
    if (kDimensions[type][b] != 0) factor *= std::pow(kUnits[units_[b]].scale, kDimensions[type][b]);
  si = value * factor;
  return true;
}

bool CaeUnitSystem::FromSI(int type, double si, double& value) const {
  if (!CaeUnit::IsKnownType(type)) return false;
  if (type == CaeUtTemperature) {
    const UnitDef& unit = kUnits[units_[CaeUtTemperature]];
    value = (si - unit.offset) / unit.scale;
    return true;
  }
  double unitInSi = 0.0;
  // The SI value of one unit is the divisor, so 6894.76 in the stress example maps back to 1.
  ToSI(type, 1.0, unitInSi);
  value = si / unitInSi;
  return true;
}

// Compares unit ids only, which is what lets Convert return the value unchanged for distinct but
// equal systems.
bool CaeUnitSystem::operator==(const CaeUnitSystem& other) const {
  for (int i = 0; i < kBaseCount; ++i)
    if (units_[i] != other.units_[i]) return false;
  return true;
}

// Only the pointer is stored, and the previous one is returned so a caller can restore it.
CaeUnitSystem* CaeUnitSystem::SetNativeSystem(CaeUnitSystem* system) {
  CaeUnitSystem* previous = nativeSystem;
  nativeSystem = system;
  return previous;
}

CaeUnitSystem* CaeUnitSystem::SetHostSystem(CaeUnitSystem* system) {
  CaeUnitSystem* previous = hostSystem;
  hostSystem = system;
  return previous;
}

CaeUnitSystem* CaeUnitSystem::GetNativeSystem() { return nativeSystem; }
CaeUnitSystem* CaeUnitSystem::GetHostSystem() { return hostSystem; }

// With no native system set, this returns the SI unit for the type.
int CaeUnitSystem::GetNativeUnit(int type) { return Resolve(nullptr).GetUnit(type); }

int CaeUnitSystem::GetHostUnit(int type) { return Resolve(hostSystem).GetUnit(type); }

// An unknown type warns and passes the value through unchanged. As a worked case, temperature 32
// in a system using the (5/9, 459.67·5/9) entry converts to 17.78 + 255.37 = 273.15 in SI.
double CaeUnit::Convert(int type, double value, const CaeUnitSystem* from, const CaeUnitSystem* to) {
  if (!IsKnownType(type)) {
    WarnUnknownType(type);
    return value;
  }
  const CaeUnitSystem& source = Resolve(from);
  const CaeUnitSystem& target = Resolve(to);
  // Equal systems return the input exactly, with no rounding from the trip through SI.
  if (&source == &target || source == target) return value;
  double si = 0.0;
  double result = value;
  source.ToSI(type, value, si);
  target.FromSI(type, si, result);
  return result;
}

const CaeUnitSystem* CaeUnit::HostOrNull() { return hostSystem; }

CaeUnitStrTable::CaeUnitStrTable() { currentTable = this; }

CaeUnitStrTable::~CaeUnitStrTable() {
  if (currentTable == this) currentTable = nullptr;
}

// An id added again overwrites the earlier names.
void CaeUnitStrTable::AddUnit(int id, const CaeString& longName, const CaeString& shortName) {
  if (!ValidUnitId(id)) {
    CaeMsgCall::Message(1, amg_msg::kUnknownUnitId, {CaeString::FromInt(id)});
    return;
  }
  long_[id] = longName;
  short_[id] = shortName;
  present_[id] = true;
}

CaeString CaeUnitStrTable::IdToLongString(int id) const {
  return ValidUnitId(id) && present_[id] ? long_[id] : CaeString();
}

CaeString CaeUnitStrTable::IdToShortString(int id) const {
  return ValidUnitId(id) && present_[id] ? short_[id] : CaeString();
}

// Base types give a single unit name. Derived types join positive powers with '*' and put each
// negative power after '/'. With host names "N" and "m", stress gives "N/m^2", expansion gives
// "1/" followed by the temperature name, and the dimensionless types give an empty string.
CaeString CaeUnitStrTable::HostShortText(int type) const {
  if (!CaeUnit::IsKnownType(type)) return CaeString();
  if (type < CaeUnitSystem::kBaseCount) return IdToShortString(CaeUnitSystem::GetHostUnit(type));
  // Written as people write them: force or energy first above the line, time first below it.
  static constexpr int kAbove[] = {CaeUtForce, CaeUtEnergy,      CaeUtMass, CaeUtLength,
                                   CaeUtAngle, CaeUtTemperature, CaeUtTime, CaeUtFrequency};
  static constexpr int kBelow[] = {CaeUtTime,  CaeUtLength, CaeUtMass,   CaeUtTemperature,
                                   CaeUtAngle, CaeUtForce,  CaeUtEnergy, CaeUtFrequency};
  auto part = [&](int base) {
    const int power = std::abs(kDimensions[type][base]);
    CaeString name = IdToShortString(CaeUnitSystem::GetHostUnit(base));
    return power > 1 ? name + "^" + CaeString::FromInt(power) : name;
  };
  CaeString above, below;
  for (int base : kAbove)
    if (kDimensions[type][base] > 0) above = above.IsEmpty() ? part(base) : above + "*" + part(base);
  for (int base : kBelow)
    if (kDimensions[type][base] < 0) below = below + "/" + part(base);
  return above.IsEmpty() && !below.IsEmpty() ? CaeString("1") + below : above + below;
}

// Every long name is searched before any short name, and lower ids come first in each pass, so a
// long name wins over an equal short name of another id.
int CaeUnitStrTable::StringToId(const CaeString& text) const {
  for (int id = 0; id < kIds; ++id)
    if (present_[id] && long_[id] == text) return id;
  for (int id = 0; id < kIds; ++id)
    if (present_[id] && short_[id] == text) return id;
  return CaeUnitNone;
}

CaeUnitStrTable* CaeUnitStrTable::GetCurrent() { return currentTable; }

// Returns the previous table so a caller can restore it.
CaeUnitStrTable* CaeUnitStrTable::SetCurrent(CaeUnitStrTable* table) {
  CaeUnitStrTable* previous = currentTable;
  currentTable = table;
  return previous;
}

// Only nulls the pointers; the objects they named are not destroyed.
void amg_state::ResetUnits() {
  nativeSystem = nullptr;
  hostSystem = nullptr;
  currentTable = nullptr;
}
