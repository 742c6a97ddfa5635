// An optimisation run's final design as a drawing object: a simulation model beside the run's,
// named after the run's result set, whose meshes show the design on the optimisation objects'
// layer; the set's second model, so that the Explorer lists it under the set and discarding the
// set's results takes it.
#pragma once

#include <functional>
#include <vector>

#include "amg/CaeString.h"

class AmgMesh;
class AnlModel;
class AnlSubModel;
class OptResultCase;

// One mesh of a design model: what fills it (a new mesh that holds nothing yet) and the
// simulation's sub-model whose material it takes (null: none).
struct UIOptDesignMesh {
  std::function<void(AmgMesh&)> fill;
  AnlSubModel* material = nullptr;
};

// Makes the design model `name` of `simulation`'s type with one mesh per entry and makes it the
// set's second model; the current model stays current. Null, nothing made, without meshes or
// when the model cannot be made (its name taken).
AnlModel* UIOptMakeDesignModel(OptResultCase& set, const AnlModel& simulation, const CaeString& name,
                               const std::vector<UIOptDesignMesh>& meshes);
