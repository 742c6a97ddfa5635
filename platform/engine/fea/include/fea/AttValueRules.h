// The rules the values of conditions keep wherever they are typed or read: the host's condition
// pages and wizards, the drawing's condition commands, and study files. Every value is a finite
// number of size at most kAttMaxConditionValue in SI units. A temperature (fixed, ambient, body)
// is absolute and lies above absolute zero; a film coefficient lies above 0 and at most
// kAttMostFilmCoefficient. The solver takes any broken rule without complaint: it answers
// temperatures beyond every boundary value, or pins a face to its ambient through a film no fluid
// gives (25 typed in J/sec/mm^2/K for air's 25 W/(m^2 K)).
//
// Values are in native units. Each function answers the rule its value breaks, as words a
// message can show ("a temperature must lie above absolute zero (0 K)"), or an empty text when
// the value keeps it.
#pragma once

#include <string>

// The temperature a model is free of thermal stress at unless told otherwise, where the pages'
// temperatures start, and the heat solution's first guess: 20 °C, the temperature the material
// library's expansion coefficients are measured from (data/zq_fea.mat). Kelvin.
inline constexpr double kAttReferenceTemperature = 293.15;
// The film coefficient the pages start from, W/(m^2 K): a part in still air. Free convection of
// gases gives 2 to 25 (Incropera and DeWitt, Fundamentals of Heat and Mass Transfer, table 1.1).
inline constexpr double kAttStillAirFilmCoefficient = 10.0;
// The largest film coefficient, W/(m^2 K): a hundred times that of condensing water, the strongest
// of the table above (1e5). A value beyond is a slip of units, such as air's 25 typed in a
// millimetre model's J/sec/mm^2/K (2.5e7 W/(m^2 K)).
inline constexpr double kAttMostFilmCoefficient = 1e7;
// Every condition value, converted to SI, is at most this in size: far above any load, pressure,
// acceleration, displacement, temperature or heat a part takes (1e12 N, 1e12 Pa = 1000 GPa), and
// small enough that the solver's sums over a mesh stay finite.
inline constexpr double kAttMaxConditionValue = 1e12;

// Any value of a condition, of unit type `unitType` (CaeUt...; CaeUtNone and a share of the model
// are taken as they stand).
std::string AttConditionValueProblem(int unitType, double nativeValue);
std::string AttTemperatureProblem(double nativeTemperature);
std::string AttFilmCoefficientProblem(double nativeFilmCoefficient);
// What a finite value breaks when it no longer fits a double once converted to native or SI units
// (1e308 N/mm^2 is 1e314 N/m^2): "it overflows in SI units, where `what` must be of size at most
// 1e+12". Callers that convert a typed value themselves say so, where the rules above, seeing
// only the converted value, would call it not a finite number.
std::string AttOverflowProblem(const char* what);
