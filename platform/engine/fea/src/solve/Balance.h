// The self-check of a static solve: the solver's nodal forces at the supports must balance the
// loads that the deck applied, in force and in moment, else the answer is not trusted.
//
// The solver writes each node's internal force. Away from the supports it equals the load applied
// there; so the supports' forces plus the loads applied elsewhere add up to nothing, whatever the
// supports hold. A node with any restrained direction or with axes of its own counts as a support.
// The loads of a node with axes of its own (*TRANSFORM) are along those axes, as the solver reads
// them: they are turned to global axes, the axes of the solver's nodal forces.
//
// Every static solve is checked for rigid motion too: a model whose largest displacement is more
// than kRigidMotionRatio times its size is not held by its supports, whatever its elements, unless
// its stresses pass kLinearStrainLimit of its modulus: then its loads are far too large. The
// deck writer refuses a model its restraints leave free before the solve (solve/RigidModes.h);
// this is the last guard, for decks written elsewhere and solvers that answer singular systems.
//
// What is checked: nodal loads (the deck gives pressures and distributed forces as nodal loads too)
// and body loads (gravity, acceleration, spin), against the forces at the supports, and the
// moments of both about the centroid of the nodes. A body load is spread over the nodes as the
// solver spreads it (solve/BodyLoads.h): the force the solver gives a support holds its share
// there, which is taken off. A heating adds no load; its thermal forces give the size the
// reactions are weighed against. Enforced displacements without loads are checked too: the
// supports' forces must then balance one another. Away from the supports, each node's force must
// be its load (and its body loads' share): a solver that gave the loaded nodes ten times their
// loads leaves the supports' sum as it was. The nodes a tie joins carry its constraint's forces
// and are weighed in the sum alone. Shells are balanced at the nodes of the solids the solver
// expands them into (solve/SolvedMesh.h). The state a buckling step starts from is weighed as a
// static step. Not checked, and recorded as such: decks with beams, with body loads of other
// kinds, or with body loads, heating or shells on a mesh the checks cannot make again (elements or
// materials of other kinds). Every displacement and force of the results must be a finite
// number, always.
//
// Balance alone does not see a wrong displacement field: forces can balance while every
// displacement is twice what it should be. So the same static steps are checked for energy too: on
// a linear elastic body, the work of the loads on the computed displacements, 1/2 F.u, equals the
// strain energy the solver prints (*EL PRINT ... ELSE): element by element, or as the total of
// each element set (TOTALS=ONLY, which the deck writer asks for in every static solve of solids
// whose strain energies are not asked for). The loads' work counts the nodal loads, the body
// loads' shares at the nodes, and the force that moves a support by a given displacement (the
// solver's force at the node less what it carries besides) times that displacement; a heated
// step's strain energy is that of the strain less its thermal part, so half the work of the
// stresses on the thermal strain is taken off. Checked: static steps of solids whose deck prints
// the energies of every element, or the totals of the sets the elements are given in when no other
// set regroups them. Not checked, and recorded: steps with nodal couples, with a load on a node
// that has axes of its own (its load is not in the displacements' axes), decks with shells (the
// solver spreads a shell node's loads over the nodes it makes), and steps whose body loads or
// heating need a mesh the checks cannot make again: the displacements of every solve are checked
// against the printed stresses too (solve/PointStresses.h).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "kestrum/result.h"
#include "solve/NodeAxes.h"
#include "solve/SolveModel.h"

namespace fea_detail {

// The largest imbalance accepted, as a share of what the model carries: the sum of the magnitudes
// of the loads applied (nodal loads, and body loads integrated over the volume), and of their
// moments for the moment balance. To it are added what the results file's digits leave open of the
// support forces (six significant digits, half a unit of the last of each) and the solver's
// round-off below. The supports' forces themselves are not counted: a clamp's forces that hold
// a part's Poisson contraction or its heating pull against one another and sum to many times the
// load, and a share of them let reactions 1 % off pass.
inline constexpr double kBalanceTolerance = 1e-4;

// The solver's round-off, as a share of the forces a model's stiffness gives at its displacements
// (its largest Young's modulus times its size times its largest displacement) or of the heat its
// conduction carries (largest conductivity times size times largest temperature). Flows that
// are all round-off (a body moved rigidly by its supports, a model held at one temperature)
// have no share of themselves that bounds them; they are accepted below this. Measured: 1.5 to
// 25 times the machine's precision (2.2e-16) of that scale on rigidly moved boxes and plates of
// 1.8k to 40k nodes; a heat model held at one temperature, far less.
inline constexpr double kSolverRoundOff = 1e-12;

// What a heated step's supports may carry besides, as a share of the step's thermal forces (those
// that would hold each node still): the solver's round-off of them. A body its supports only hold
// against rigid motion carries no reactions at all; the solve of a heated cube so held left them
// below 1e-15 of its thermal forces, and an iterative solve stops at a residual of 1e-10 of its
// loads.
inline constexpr double kThermalRoundOff = 1e-9;

// The largest difference accepted between the work of the loads and the strain energy, as a share
// of the larger of the energy and the sum of the magnitudes of the loads' work terms. The
// displacements keep six significant digits and an iterative solve stops at a small residual;
// a displacement field wrong by a factor is off by that factor's whole share.
inline constexpr double kEnergyTolerance = 1e-3;

// The largest displacement a static solve may give, as a share of the model's size (the diagonal
// of the box around its nodes). A model its supports do not hold against rigid motion (a
// mechanism) is solved as a singular system: the solver's round-off moves its free part by a
// million times its size and more, where an elastic body loaded within reason moves by a small
// share of it.
inline constexpr double kRigidMotionRatio = 1e3;
// The largest stress, as a share of the stiffest material's Young's modulus, that a model moved that
// far may have and still be taken for one its supports do not hold. A free model moves without
// straining; a held one moves that far only under loads that strain it past this (10 %, a hundred
// times the strain at which steel yields), which a linear analysis cannot answer: that is said
// instead.
inline constexpr double kLinearStrainLimit = 0.1;

// Every displacement and nodal force of the results file is a finite number.
kestrum::Status CheckFinite(const SolveModel& model, SolveFindings& findings);

// A static solve's largest displacement is within kRigidMotionRatio of the model's size.
kestrum::Status CheckHeldAgainstRigidMotion(const SolveModel& model, SolveFindings& findings);

// The supports' forces balance the loads of each static step, in force and in moment; each
// case's totals go to `findings.totals`. A problem says, in words a designer reads, what does not
// balance, with the figures and what was accepted.
kestrum::Status CheckForceBalance(const SolveModel& model, SolveFindings& findings);

// The work of each static step's loads on the computed displacements is the strain energy printed.
kestrum::Status CheckEnergy(const SolveModel& model, SolveFindings& findings);

// The loads a step of a deck applies, node by node, when the step asks for them to be shown
// (kAppliedLoadsRequest): the sum of its *CLOAD values in force at each node, three forces per
// node in the deck's units and global axes. A step that does not ask has none.
struct StepAppliedLoads {
  bool asked = false;
  FrdReader::NodalVectors forces;
};
// One entry per step of `deck`, or none when no step asks; a Problem when the deck asks and cannot
// be read (a load line without numbers, a node set it does not define).
kestrum::Result<std::vector<StepAppliedLoads>> AppliedLoads(const SolverDeck& deck);

// What a step of a deck asks of its reactions (kReactionsRequest): the restraints by number (their
// names), and each move a restraint holds: the node, the restraint's index in `restraints` and the
// move's direction in global axes (along the node's own axes where it has some). `carried` is what
// the solver's force at each held node holds besides its reaction, in the deck's units and global
// axes: the step's nodal loads there and the share of its body loads (gravity, spin) the solver
// spread there. A step that does not ask has none.
struct ReactionRequest {
  struct Held {
    long node;
    std::size_t restraint;
    Triple3 direction;
  };
  bool asked = false;
  std::vector<std::string> restraints;
  std::vector<Held> held;  // by node
  std::map<long, Triple3> carried;
};
// One entry per step of `deck`, or none when no step asks or the deck has shells or beams (the
// solver's nodal forces are then at the nodes of the solids it expands them into). `mesh` is the
// results file's, on which the body loads are spread. A Problem when the deck asks and cannot be
// read (a held node or restraint number it does not define), or when its body loads cannot be
// spread on the mesh.
kestrum::Result<std::vector<ReactionRequest>> ReactionRequests(const SolverDeck& deck, const FerMesh& mesh);

// The reactions of a step from the solver's nodal forces (ids, x y z per id, in the deck's units):
// at each held node the force less what it carries besides (ReactionRequest::carried), taken along
// the moves held; the restraint holding a move gets that share. Together they balance the loads.
struct StepReactions {
  FrdReader::NodalVectors forces;  // the reaction at each held node, global axes, by node
  std::vector<Triple3> totals;     // by restraint, as the request numbers them
};
// A Problem when the nodal forces miss a held node.
kestrum::Result<StepReactions> ReactionsOf(const ReactionRequest& request, const std::vector<long>& ids,
                                           const std::vector<double>& values);

}  // namespace fea_detail
