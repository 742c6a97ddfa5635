// The axes of a node that restraints hold along directions of their own (a face's normal, a
// sphere's radius, turned Cartesian axes, or several of these where restraints meet on an edge).
// The solver fixes components of a node along the node's axes, and a node has one set of axes for
// the whole deck (its *TRANSFORM): every result case's holds must be components of it.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "solve/NodeAxes.h"

namespace fea_detail {

using Axes3 = std::array<Triple3, 3>;

// A direction (unit vector, global components) a node is held along, and the value of its move
// (or turn) along it.
struct DirectedHold {
  Triple3 direction;
  double value;
};

// One result case's holds of a node, moves and turns apart. Where two holds of a kind share a
// direction (or one lies in the span of those before it), the one listed first counts.
struct StepHolds {
  std::vector<DirectedHold> moves, turns;
};

// The node's axes and, per result case, the components held along them: 0-2 moves, 3-5 turns.
struct NodeHoldAxes {
  Axes3 axes;
  std::vector<std::map<int, double>> held;
};

// Axes in which every case's holds are components, tried in this order: `preferred` (the axes of
// the restraint that gave the node axes first), the global axes, then axes built from the holds'
// own directions. False when none of them does (cases that hold the node along directions that
// no one set of axes has).
bool ResolveNodeHolds(const std::vector<StepHolds>& steps, const Axes3& preferred, NodeHoldAxes& out);

// Whether two sets of axes are the same within `tolerance` on each axis's direction cosine.
bool SameAxes(const Axes3& a, const Axes3& b, double tolerance = 1e-12);

inline const Axes3 kGlobalAxes = {Triple3{1, 0, 0}, Triple3{0, 1, 0}, Triple3{0, 0, 1}};

}  // namespace fea_detail
