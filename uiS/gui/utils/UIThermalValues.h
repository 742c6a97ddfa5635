// The rules of condition values (fea/AttValueRules.h) where a person types them: the condition
// pages and wizards. A value in host units that breaks its rule is refused with a message box
// naming the value and the rule; the caller then changes nothing and keeps its page.
#pragma once

// Where the pages' temperature fields start: the model's reference temperature, in host units
// (the stress-free reference of the body temperature of the current load set, else of the first
// load set that has one, else kAttReferenceTemperature).
double UIReferenceTemperatureInHostUnits();
// Where the pages' film coefficient fields start: still air, in host units.
double UIStillAirFilmCoefficientInHostUnits();

// True when any condition value typed in host units of `unitType` is finite and within the bound
// of every condition value; else the box and false.
bool UIAcceptConditionValue(int unitType, double host);
// True when a temperature typed in host units lies above absolute zero; else the box and false.
bool UIAcceptTemperature(double host);
// True when a film coefficient typed in host units lies above 0; else the box and false.
bool UIAcceptFilmCoefficient(double host);
