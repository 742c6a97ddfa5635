// The results file of a solve (.frd) against the solver's printed output (.dat): the nodal
// stresses are those the solver makes from the stresses it printed at the integration points and
// the displacements give those printed stresses (solve/PointStresses.h), a heat solve's
// temperatures are those printed and its heat balances, and the frequencies and buckling factors
// are those printed.
#pragma once

#include "kestrum/result.h"
#include "solve/SolveModel.h"

namespace fea_detail {

// The most a frequency or buckling factor of the results file may differ from the printed one, as
// a share of it: the results file keeps the value to 6 significant digits or more, the printed
// output to 7.
inline constexpr double kModeValueAgreement = 2e-5;

// The most a temperature of the results file may differ from the one the deck prescribes, as a
// share of it: the file keeps 6 significant digits.
inline constexpr double kTemperatureAgreement = 1e-5;

// The significant digits the solver writes a value with: in the results file ("%12.5E") and in
// its printed output ("%13.6E"). A value written is the solver's to half a unit of the last.
inline constexpr int kResultsFileDigits = 6;
inline constexpr int kPrintedDigits = 7;

// The most the heat the held nodes of a heat solve take and the heat its loads bring may differ,
// as a share of the heat the model carries (the larger of the heat that flows in and the heat that
// flows out): the solver ends its heat iterations at a residual of half a percent of the mean flux.
// To it are added what the written temperatures' last digit leaves open of the films' heat (a film
// of h = 1e6 W/(m2 K) on 4 cm2 gives off 0.02 W per 0.00005 K, half the last printed digit of
// 293.1505 K) and the solver's round-off (kSolverRoundOff).
inline constexpr double kHeatBalanceTolerance = 0.01;
// The same for a linear step (no conductivity that changes with temperature): the solver ends it at
// its first solve, whose residual is its round-off; as for the supports' forces (Balance.h).
inline constexpr double kLinearHeatBalanceTolerance = 1e-4;

// A heat solve's temperatures are those the solver printed at the nodes (*NODE PRINT with NT): at
// a node of a solid its own, at a node of a shell the mean through the thickness of the
// temperatures of the nodes the solver made for it. A problem names the file, the case, the node
// and both temperatures.
kestrum::Status CheckPrintedTemperatures(const SolveModel& model, SolveFindings& findings);

// A heat solve's heat balances: the heat the held nodes take (printed, *NODE PRINT with RFL) and
// the heat its loads bring (concentrated, films and surface fluxes integrated over each face of a
// tetrahedron at the printed temperatures, and heat generated in the body integrated over each
// element's volume) add up to nothing within kHeatBalanceTolerance of the heat the model carries
// (kLinearHeatBalanceTolerance in a linear step), what the temperatures' digits leave open of the
// films' heat and the solver's round-off. Steps with loads of other kinds (tables, loads on the
// faces of shells) are recorded as not weighed.
kestrum::Status CheckHeatBalance(const SolveModel& model, SolveFindings& findings);

// The frequencies of a vibration solve are a run of those printed in its eigenvalue table, the
// factors of a buckling solve those of its table, each to kModeValueAgreement of itself.
kestrum::Status CheckModeValues(const SolveModel& model, SolveFindings& findings);

// The results file's nodal stresses and displacements against the stresses printed at the
// integration points, case by case and mode by mode, on the mesh the solver computed on
// (solve/PointStresses.h).
kestrum::Status CheckStresses(const SolveModel& model, SolveFindings& findings);

}  // namespace fea_detail
