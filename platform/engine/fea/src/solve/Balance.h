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
// than kRigidMotionRatio times its size is not held by its supports, whatever its elements. The
// deck writer refuses a model its restraints leave free before the solve (solve/RigidModes.h);
// this is the last guard, for decks written elsewhere and solvers that answer singular systems.
//
// What is checked: nodal loads (the deck gives pressures and distributed forces as nodal loads too)
// and body loads (gravity, acceleration, spin), against the forces at the supports, and the
// moments of both about the centroid of the nodes. A body load is spread over the nodes as the
// solver spreads it (solve/BodyLoads.h): the force the solver gives a support holds its share
// there, which is taken off. A heating adds no load; its thermal forces give the size the
// reactions are weighed against. Enforced displacements without loads are checked too: the
// supports' forces must then balance one another. Shells are balanced at the nodes of the solids
// the solver expands them into (solve/SolvedMesh.h). Not checked: decks with beams, with body
// loads of other kinds, or with body loads, heating or shells on a mesh the checks cannot make
// again (elements or materials of other kinds). Every displacement and force of the results must
// be a finite number, always.
//
// Balance alone does not see a wrong displacement field: forces can balance while every
// displacement is twice what it should be. So the same steps are checked for energy too: on a
// linear elastic body held by fixed supports, the work of the loads on the computed displacements,
// 1/2 F.u, equals the strain energy the solver prints (*EL PRINT ... ELSE): element by element,
// or as the total of each element set (TOTALS=ONLY, which the deck writer asks for in every static
// solve of solids whose strain energies are not asked for). Checked: static steps with nodal
// loads whose deck prints the energies of every element, or the totals of the sets the elements
// are given in when no other set regroups them, where the printed output file is found beside the
// results file. Not checked: steps with an enforced displacement (the supports then do work), with
// body loads or temperatures (their work is spread through the body), with nodal couples, or with
// a load on a node that has axes of its own (its load is not in the displacements' axes): the
// displacements of every solve are checked against the printed stresses instead
// (solve/PointStresses.h).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fea/AnlSolveRecord.h"
#include "fea/FrdReader.h"
#include "kestrum/result.h"
#include "solve/DatReader.h"
#include "solve/NodeAxes.h"

namespace fea_detail {

struct SolverDeck;  // solve/DeckReader.h

// The largest imbalance accepted, as a share of the sum of the magnitudes of the loads and the
// support forces involved (of their moments, for the moment balance). The file keeps six
// significant digits, each force to 5e-6 of itself; solver round-off is far below this.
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

// The strain energies of the printed output, as its readers give them: one entry per step that
// prints them element by element, and one per step that prints the totals of sets.
struct PrintedEnergies {
  std::vector<ElementValues> elements;
  std::vector<SetTotals> totals;
};

// Ok, or a Problem whose message says, in words a designer reads, what does not balance, which
// energy does not match the work of the loads, or what is not a finite number. The balance is
// checked, against the deck as read (ReadDeck), for decks of static steps only that write nodal
// forces, on the results file's `mesh` (null: steps with body loads, heating or shells are then
// not balanced); the energy, where the deck prints it, against `energies` (null when there is no
// printed output: the energy is then not checked, but printed output that lacks a checked step's
// energies fails). With `totals`, what the checks summed, one entry per step of a checked deck
// (none otherwise), up to the first fault.
kestrum::Status CheckBalance(const SolverDeck& deck, const std::vector<FrdReader::StepVectors>& results,
                             const FerMesh* mesh = nullptr, const PrintedEnergies* energies = nullptr,
                             std::vector<AnlCaseTotals>* totals = nullptr);

// Whether the printed output (its blocks, read from `file`) holds what the deck's static steps ask
// it to print by element (*EL PRINT of energies, totals, stresses and strains): each step's block
// of each set, every element of the set once, and each element with as many integration points
// as the others of its element type. A problem, with `file` and the block's line, says what is
// missing: printed output cut short still reads line by line. Decks with other steps, or with
// requests of other kinds or parameters, are not checked.
kestrum::Status CheckPrintedWhole(const SolverDeck& deck, const std::vector<PrintedBlock>& blocks,
                                  const std::string& file);

// The printed output `text` (read from `file`) read block by block and checked to be whole against
// the deck it was printed for: what the solve's check and the results reader both ask of it. A
// job without a deck gives the deck read from no text, which asks for nothing. Its blocks, or the
// problem.
kestrum::Result<std::vector<PrintedBlock>> CheckPrintedOutput(const std::string& text, const std::string& file,
                                                              const SolverDeck& deck);

// The loads a step of a deck applies, node by node, when the step asks for them to be shown
// (kAppliedLoadsRequest): the sum of its *CLOAD values in force at each node, three forces per
// node in the deck's units and global axes. A step that does not ask has none.
struct StepAppliedLoads {
  bool asked = false;
  FrdReader::NodalVectors forces;
};
// One entry per step of `deck`, read from `text`, or none when no step asks; a Problem when the
// text asks and the deck cannot be read (a load line without numbers, a node set it does not
// define).
kestrum::Result<std::vector<StepAppliedLoads>> AppliedLoads(const SolverDeck& deck, std::string_view text);

// What a step of a deck asks of its reactions (kReactionsRequest): the restraints by number (their
// names), and each move a restraint holds: the node, the restraint's index in `restraints` and the
// move's direction in global axes (along the node's own axes where it has some). `loads` are the
// step's nodal loads at the held nodes, in the deck's units and global axes. A step that does not
// ask has none.
struct ReactionRequest {
  struct Held {
    long node;
    std::size_t restraint;
    Triple3 direction;
  };
  bool asked = false;
  std::vector<std::string> restraints;
  std::vector<Held> held;  // by node
  std::map<long, Triple3> loads;
};
// One entry per step of `deck`, read from `text`, or none when no step asks or the deck has shells
// or beams (the solver's nodal forces are then at the nodes of the solids it expands them into); a
// Problem when the text asks and the deck cannot be read (a held node or restraint number it does
// not define).
kestrum::Result<std::vector<ReactionRequest>> ReactionRequests(const SolverDeck& deck, std::string_view text);

// The reactions of a step from the solver's nodal forces (ids, x y z per id, in the deck's units):
// at each held node the force less the load applied there, taken along the moves held; the
// restraint holding a move gets that share. Body loads (gravity, spin) are no nodal loads: the
// share of them that the held nodes carry stays in their reactions.
struct StepReactions {
  FrdReader::NodalVectors forces;  // the reaction at each held node, global axes, by node
  std::vector<Triple3> totals;     // by restraint, as the request numbers them
};
// A Problem when the nodal forces miss a held node.
kestrum::Result<StepReactions> ReactionsOf(const ReactionRequest& request, const std::vector<long>& ids,
                                           const std::vector<double>& values);

}  // namespace fea_detail
