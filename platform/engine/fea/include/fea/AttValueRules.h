// The rules the values of thermal conditions keep wherever they are typed or read: the host's
// condition pages and wizards, and study files. A temperature (fixed, ambient, body) is absolute
// and lies above absolute zero; a film coefficient lies above 0. The solver takes either broken
// rule without complaint and answers temperatures beyond every boundary value.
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

std::string AttTemperatureProblem(double nativeTemperature);
std::string AttFilmCoefficientProblem(double nativeFilmCoefficient);
