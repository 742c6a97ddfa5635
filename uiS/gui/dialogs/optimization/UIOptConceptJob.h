// The Concept job's run: what the submission hands the job, and what the run's end leaves in the
// drawing.
#pragma once
#include "amg/CaeString.h"

class AnlConstrJob;
class AnlJob;
class OptModel;
class OptResultCase;

// Gives the model's Concept job (its deck written) the optimiser's run over the design elements
// of the model's meshes: target fraction `targetFraction` of their volume, the model's run
// settings. False with the reason when the job cannot take one.
bool UIOptGiveConceptRun(OptModel& model, AnlJob& job, double targetFraction, CaeString& reason);

// The run of `job` has ended (on the host's thread): the optimisation result set of the job
// records its history, exit code and message, and the message goes to the command line. A usable
// run's final design becomes the set's second model (see UIOptConceptDesignModelName).
void UIOptConceptRunEnded(AnlConstrJob& job);

// Records the end of the ended run of `job` in its optimisation result set `set` of `model`, for a
// set that does not hold it (UNDO took the end back): as the run's end records it while the job
// holds its run, else from what the run left (OptResultCase::ProcessResults: no design model
// then). False, with the reason reported, when the run's history cannot be read.
bool UIOptConceptProcessEnd(AnlJob& job, OptModel& model, OptResultCase& set);

// The simulation model that holds a Concept run's final design: "Concept_" and the name of its
// optimisation result set.
CaeString UIOptConceptDesignModelName(const OptResultCase& set);
