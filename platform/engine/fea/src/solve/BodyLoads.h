// The loads a step spreads through the body, node by node as the solver spreads them, so that the
// supports can be balanced against them: gravity (rho g over the volume) and a spin (rho w^2 r
// over the volume, r from the axis), each integrated with the solver's own rule on the mesh it
// computed on, so that a node's share is the one the solver added to that node's force. Heating
// puts no net force or moment on a body: its thermal forces only give the size of the forces a
// heated step's reactions are weighed against.
#pragma once

#include <unordered_map>

#include "solve/DeckReader.h"
#include "solve/SolvedMesh.h"

namespace fea_detail {

struct SpreadLoads {
  std::unordered_map<long, Triple3> atNode;  // by node of the mesh
  Triple3 total{};
  Triple3 moment{};  // about the centre asked for
  // The load the body carries: the integral of the body force's magnitude (and of its moment's
  // magnitude) over the volume, the weight of a body under gravity. Not the sum of the nodes'
  // shares, which in a quadratic element pull against one another.
  double scale = 0.0, momentScale = 0.0;
  // The same for the thermal forces of a heated step: what would hold each node still.
  double thermalScale = 0.0, thermalMomentScale = 0.0;
  // False when a body load or temperature cannot be weighed on the mesh (an element set the deck
  // does not define, a point outside the material's tables): the step is then not balanced.
  bool known = true;
};

SpreadLoads SpreadBodyLoads(const SolverDeck& deck, const DeckStep& step, const SolvedMesh& mesh,
                            const Triple3& centre);

}  // namespace fea_detail
