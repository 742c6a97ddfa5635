// Reading a CalculiX input deck back: its nodes, elements and sets, and what each step applies,
// holds and asks to be written or printed. The balance and energy checks, the printed output's
// wholeness, the applied loads and reactions shown as results, the Concept run's cycle decks and
// the tests read decks through it.
//
// The deck is read line by line, keywords in any case, data lines split at commas. Reading stops at
// the first line it cannot read (a node line without three coordinates, a load line without
// numbers, a node set it does not define, a generated node set, axes that give no axes): `readable`
// is then false and what comes after is not read.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solve/DatReader.h"
#include "solve/NodeAxes.h"

namespace fea_detail {

// A film condition on an element face (*FILM, "element, F<face>, sink, coefficient"); films whose
// coefficient or sink comes from a table are not kept.
struct DeckFilm {
  long element = 0;
  int face = 0;
  double sink = 0.0;
  double coefficient = 0.0;
};

// What a step applies, holds and asks for; the conditions given before the first step are read
// into a step of their own, which each step starts from, as each later step starts from the one
// before it (OP=NEW clears a kind of condition).
struct DeckStep {
  bool isStatic = false;
  bool needsFactor = false;  // a frequency or buckling step: it needs the direct solver's factor whole
  // A load spread through the body (gravity, rotation, temperatures): its share of the balance is
  // not known from the deck, so the step is not checked. A statically determinate body heated
  // carries no reactions at all, only the solver's round-off, which no share of them bounds.
  bool bodyLoad = false;
  bool forcesWritten = false;
  std::set<std::string> energySets;  // element sets whose energies the step prints (*EL PRINT ... ELSE)
  std::set<std::string> totalSets;   // element sets whose total energy it prints (TOTALS=ONLY or YES)
  bool enforced = false;             // a support moves by a given displacement
  std::set<long> restrained;
  std::map<long, unsigned> heldDofs;             // node -> the dofs held there (bit 1 << dof), as *BOUNDARY gives them
  std::map<std::pair<long, int>, double> loads;  // (node, dof) -> value
  std::vector<DeckFilm> films;                   // in the deck's order
  bool loadsShown = false;                       // the step asks for its loads as a result
  bool reactionsShown = false;                   // the step asks for its reactions as a result
  std::vector<std::string> reactionRestraints;   // their names, by number
  std::map<std::pair<long, int>, std::size_t> heldBy;  // (node, dof) -> index in reactionRestraints
  // What the step prints by element (*EL PRINT): the set and the kinds of block, in the deck's order.
  std::vector<std::pair<std::string, std::vector<PrintedKind>>> prints;
};

// An element: its type (C3D10, S8R, ...), the set it is given in ("" for none) and its nodes.
struct DeckElement {
  std::string type;
  std::string set;
  std::vector<long> nodes;
};

struct SolverDeck {
  std::unordered_map<long, Triple3> nodes;
  std::size_t nodeLines = 0;                      // the *NODE data lines: more than the nodes when an id is given twice
  std::map<std::string, std::vector<long>> sets;  // node sets, in capitals
  std::set<long> ownAxes;                         // nodes given axes of their own
  std::map<long, NodeTransform> axes;             // each such node's axes: the last *TRANSFORM naming it
  std::map<long, DeckElement> elements;           // by id
  std::set<std::string> elementSets;              // the sets elements are given in; "" for none
  std::set<std::string> regrouped;                // sets that *ELSET names: they may share elements
  std::map<std::string, std::vector<long>> elementSetMembers;  // the elements of each set
  std::set<std::string> membersUnknown;                        // sets the deck generates
  bool printsKnown = true;  // every *EL PRINT asks for blocks the printed output's reader knows
  bool rotations = false;   // shells or beams: the solver writes the forces of its expanded nodes
  bool readable = true;
  bool otherSteps = false;  // a step of another kind than *STATIC (frequency, buckling, heat, ...)
  DeckStep model;           // conditions given before the first step
  std::vector<DeckStep> steps;
};

SolverDeck ReadDeck(std::string_view text);

// A set's name as the reader keeps it: in capitals, as the solver reads names.
std::string DeckName(std::string_view name);

// A node's load as the deck gives it (along the node's own axes where it has some) in global axes.
Triple3 InGlobalAxes(const SolverDeck& deck, long id, const Triple3& load);

// The step's nodal forces (its *CLOAD values of moves in force), node by node, in global axes.
std::map<long, Triple3> NodalForces(const SolverDeck& deck, const DeckStep& step);

}  // namespace fea_detail
