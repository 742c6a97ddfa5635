// The results file holds what the deck holds: its nodes where the deck puts them, and at every
// degree of freedom a *BOUNDARY holds, the
// results give the value held there. A static step's displacement is nought where a restraint
// holds a node and the enforced displacement where one moves it (along the node's own axes where
// it has some); a mode of a frequency or buckling step is nought there; a heat step's temperature
// is the one the deck holds the node at. A shell's node is held in the solver's solids through the
// nodes it makes for it: their mean is the shell node's move, and each has its temperature.
//
// Stresses and strains do not see a displacement field moved or turned as a rigid body: every
// displacement moved 1 mm, or turned 1e-3 rad about the load, the clamped face with the rest,
// still gives the printed stresses. The held values do.
#pragma once

#include "kestrum/result.h"
#include "solve/SolveModel.h"

namespace fea_detail {

// The most a held move may differ from its value beyond the rounding of the results file's digits,
// as a share of the case's largest displacement: the solver takes a held degree of freedom out of
// its equations, so it writes the value held, but for the round-off of the solids it makes of a
// shell (3e-19 m where the strip's tip moves 6e-5 m).
inline constexpr double kHeldRoundOff = 1e-9;
// The same for the node of a shell held along its own axes (a *TRANSFORM): the solver holds the
// solids it makes of the shell's node together, not each one, and their mean strays. Measured on a
// tube of shells, 1 mm wall, held radially and tangentially at its loaded rim: 7.4e-7 of the
// largest move at 3.5 mm elements and 3.3e-6 at 20 mm in the buckling step's state under its load,
// 2.7e-4 in its second mode at 3.5 mm.
inline constexpr double kTurnedShellHeldRoundOff = 1e-3;

// Every node of the results file that is a node of the deck lies where the deck puts it, to the
// rounding of the file's digits (not weighed: a node a tie may move onto a face; no node when a
// tie names a surface the checks do not list, which is recorded); the nodes the solver made for a shell's node lie
// about it, their mean its position to their rounding. A mesh moved off the part gives the stresses and heat of the
// part all the same, and shows them where the part is not. A problem names the file, the node furthest off, both
// positions, the distance accepted and how many nodes lie elsewhere.
kestrum::Status CheckNodePositions(const SolveModel& model, SolveFindings& findings);

// Ok, or a problem that names the file, the case, the node, the direction, the value the file gives
// and the one held, and how many held degrees of freedom differ.
kestrum::Status CheckHeldValues(const SolveModel& model, SolveFindings& findings);

}  // namespace fea_detail
