// The rigid-body motions that the restraints of a body (or of bodies tied together) leave free.
//
// A body moves rigidly by a translation t and a turn w about a centre c: a point x moves by
// t + w x (x - c). A node held along a direction d allows only the motions with d . (t + w x r) = 0,
// r = x - c: one linear constraint a . (t, w) = 0 with a = (d, r x d). A node held against turning
// about d (shells) allows only d . w = 0. The motions no constraint forbids are the null
// space of the 6 x 6 Gram matrix, the sum of a a' over every hold: its eigenvectors whose
// eigenvalue is nought next to its trace. A static or buckling solve of a body with a free
// motion is a singular system: its answer carries an arbitrary share of that motion.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "solve/NodeAxes.h"

namespace fea_detail {

// A direction a node is held along (a unit vector, global components): a move along it, or a turn
// about it.
struct HeldDirection {
  Triple3 point;
  Triple3 direction;
  bool turn = false;
};

// A free turn: about an axis along `axis` (a unit vector) through `through`, the axis's point
// nearest the centre of the box around the nodes (or the point where the free turns' axes meet);
// `atCentre` when the axis passes through that centre.
struct FreeTurn {
  Triple3 axis;
  Triple3 through;
  bool atCentre = false;
};

// What the holds leave free: the free translations (unit vectors spanning them: the global axes
// where those span them) and the free turns (about the global axes where those span the free
// turns' directions).
struct RigidFreedom {
  std::vector<Triple3> moves;
  std::vector<FreeTurn> turns;
  bool Held() const { return moves.empty() && turns.empty(); }
};

// The Gram matrix's eigenvalues below this share of its trace count as nought: round-off in the
// directions is far below, and a hold of one node among a million still far above.
inline constexpr double kFreeMotionTolerance = 1e-10;

// The rigid motions of the body whose nodes are `nodes` that `held` leaves free (all six with no
// hold; none for nodes that coincide, which have no size).
RigidFreedom FreeRigidMotions(const std::vector<Triple3>& nodes, const std::vector<HeldDirection>& held);

// In words: "free to move along Y and Z and to turn about X"; a direction off the global axes as
// its components ("(0.6, 0.8, 0)"), and an axis off the centre with the point it passes through,
// as `point` writes it. Empty when nothing is free.
std::string DescribeFreedom(const RigidFreedom& freedom, const std::function<std::string(const Triple3&)>& point);

}  // namespace fea_detail
