// A shape optimisation job run in the add-in: the engine's optimiser works on a thread of its own
// and hands each design cycle's designs (the design and its forward-difference steps) to the
// host's thread. There, at a poll of the job, this evaluator writes each design's values in turn
// to the part with one SetDesignVariableValues (the part rebuilt once, conditions and mesh
// controls re-resolved), remakes the live meshes for the cycle's design and carries them onto
// each step design (remade only when a carry is refused, so that the differences hold no mesh
// noise), takes what the responses need from them, writes
// one deck for every analysis case of the model and starts its solver; the designs' solvers run
// side by side (up to the machine's cores, one thread each) while the host answers between polls,
// and each is read as soon as a poll sees it end. The job polls it: its status in the Explorer,
// WAIT waiting for it; stopping it (interrupt, drawing closed) stops every solver. Each cycle is
// recorded on the result set, appended to its history file and printed on the command line; a
// failed cycle ends the run with its reason, the last good design final. At the end the part and
// meshes are back at the starting design, and a usable run's final design is the result set's
// second model (see UIOptShapeDesignModelName): a copy of each live mesh carried onto the final
// design's bodies. The end is one undo step of its own.
#pragma once

#include <string>

#include "amg/CaeString.h"

class AnlJob;
class OptModel;
class OptResultCase;

// The history file of a run: the job's base name with this ending.
inline constexpr const char* kUIOptHistoryEnding = ".hst";

// Makes the job run the model's shape optimisation into the result set (its records prepared):
// Run then starts it and returns at once. Empty when it can start, else why not (nothing set): a
// variable outside its bounds, or a bound the part cannot be rebuilt at (each is written to the
// part, the others at their starting values, and the part written back).
std::string UIOptAttachShapeRun(OptModel& model, AnlJob& job, OptResultCase& resultSet);

// Whether `set` is the run `job` made: by the job's name, or, for an ended run read back from a
// drawing (which files its history's name, not its job's), by that history's name.
bool UIOptIsRunOfJob(const OptResultCase& set, const AnlJob& job);

// The simulation model that holds a shape run's final design: "Shape_" and the name of its
// optimisation result set.
CaeString UIOptShapeDesignModelName(const OptResultCase& set);
