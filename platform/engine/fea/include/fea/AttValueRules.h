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

std::string AttTemperatureProblem(double nativeTemperature);
std::string AttFilmCoefficientProblem(double nativeFilmCoefficient);
