// Reading a CalculiX input deck back: its nodes, elements and sets, and what each step applies,
// holds and asks to be written or printed. The checks of a solve (solve/SolveModel.h), the applied
// loads and reactions shown as results, the Concept run's cycle decks and the tests read decks
// through it: it is the one reader of a deck.
//
// The deck is read line by line, keywords in any case, data lines split at commas. Reading stops at
// the first line it cannot read (a node line without three coordinates, a load line without
// numbers, a node set it does not define, a generated node set, axes that give no axes): `readable`
// is then false, `unreadLine` names that line and what comes after is not read.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solve/DatReader.h"
#include "solve/NodeAxes.h"
#include "solve/SolverElements.h"

namespace fea_detail {

// A film condition on an element face (*FILM, "element, F<face>, sink, coefficient"); films whose
// coefficient or sink comes from a table are not kept.
struct DeckFilm {
  long element = 0;
  int face = 0;
  double sink = 0.0;
  double coefficient = 0.0;
};

// A body load of a step (*DLOAD on an element set or element): gravity of `value` along
// `direction` (GRAV), or a spin (CENTRIF) of angular velocity squared `value` about the axis
// through `point` along `direction`.
struct DeckBodyLoad {
  std::string set;  // in capitals; an element's number when it names one element
  bool spin = false;
  double value = 0.0;
  Triple3 point{};
  Triple3 direction{};
};

// A material's values at temperatures, row by row as the deck gives them: the values, then the
// temperature the row holds at (none for a row without one).
struct DeckTable {
  std::vector<std::vector<double>> rows;
  std::size_t columns = 0;  // the values of a row, the temperature not counted

  // Column `column` at `temperature` as the solver takes it: linear between the rows about it,
  // the first or last row's beyond them; the first row's when there is no temperature (a deck
  // without initial temperatures is solved without them). NaN for a column no row has.
  double At(std::size_t column, const double* temperature) const;
};

// A material of the deck: isotropic elasticity, density, expansion (about `expansionZero`) and
// conductivity. `isotropic` is false when its elasticity or expansion is given in another form
// (another type, rows of other lengths), which the checks do not weigh; `conductivityIsotropic`
// likewise for its conductivity.
struct DeckMaterial {
  DeckTable elastic;  // Young's modulus, Poisson's ratio
  DeckTable density;
  DeckTable expansion;
  DeckTable conductivity;
  double expansionZero = 0.0;
  bool isotropic = true;
  bool conductivityIsotropic = true;
};

// The section of an element set: its material, and for shells their thickness.
struct DeckSection {
  std::string material;  // in capitals
  bool shell = false;
  double thickness = 0.0;
};

// What a step applies, holds and asks for; the conditions given before the first step are read
// into a step of their own, which each step starts from, as each later step starts from the one
// before it (OP=NEW clears a kind of condition).
struct DeckStep {
  // The step's procedure, the keyword after *STEP in capitals: STATIC, FREQUENCY, BUCKLE, HEAT
  // TRANSFER, ... (empty for the conditions before the first step).
  std::string procedure;
  bool isStatic = false;
  bool needsFactor = false;  // a frequency or buckling step: it needs the direct solver's factor whole
  // A frequency or buckling step's data line: the modes (eigenvalues) it asks for, and for a
  // frequency step the range of frequencies it writes (from `modeLow`, up to `modeHigh` when
  // given; none without a range).
  std::size_t modesAsked = 0;
  std::optional<double> modeLow, modeHigh;
  // Any load spread through the body (a *DLOAD or temperatures): the loads' work on the nodes is
  // then not the strain energy.
  bool bodyLoad = false;
  // The body loads the checks weigh, and whether the step has others (a *DLOAD of another kind).
  std::vector<DeckBodyLoad> bodyLoads;
  bool otherBodyLoads = false;
  // The temperatures the step holds the nodes at (*TEMPERATURE), by node; a node without one is at
  // its initial temperature.
  std::map<long, double> temperatures;
  bool forcesWritten = false;
  std::set<std::string> energySets;  // element sets whose energies the step prints (*EL PRINT ... ELSE)
  std::set<std::string> totalSets;   // element sets whose total energy it prints (TOTALS=ONLY or YES)
  bool enforced = false;             // a support moves by a given displacement
  std::set<long> restrained;
  std::map<long, unsigned> heldDofs;  // node -> the dofs held there (bit 1 << dof), as *BOUNDARY gives them
  // (node, dof) -> the value *BOUNDARY holds it at (0 where none is given; the last line's where
  // two give one), along the node's own axes where it has some: moves 1-3, turns 4-6, the
  // temperature 11.
  std::map<std::pair<long, int>, double> held;
  std::map<std::pair<long, int>, double> loads;  // (node, dof) -> value
  std::vector<DeckFilm> films;                   // in the deck's order
  // The heat a heat step brings: at nodes (*CFLUX on the temperature), by node, and over element
  // faces (*DFLUX "element, S<face>, flux"), by element and face. `heatLoadsWeighed` is false
  // when the step has a heat load these and `films` do not hold (a body flux, a table, a load
  // given on a set, a line of another form).
  std::map<long, double> heatFlows;
  std::map<std::pair<long, int>, double> surfaceFluxes;
  // The heat generated in the body (*DFLUX "set or element, BF, heat per volume"), in the deck's
  // order: the set in capitals, or an element's number.
  std::vector<std::pair<std::string, double>> bodyFluxes;
  bool heatLoadsWeighed = true;
  // The results file's blocks the step asks for (*NODE FILE, *EL FILE): the solver's output codes
  // in capitals (U, RF, NT, S, E, ENER, ERR, HFL), each once, in the deck's order; `fileOnNodeSet`
  // when one asks for them on a node set alone. A step asks for none of those of the step before.
  std::vector<std::string> fileBlocks;
  bool fileOnNodeSet = false;
  // What the step prints at nodes (*NODE PRINT): its output codes in capitals (NT, RFL, ...), each
  // once, and the node set it prints them for (in capitals).
  std::vector<std::string> nodePrints;
  std::string nodePrintSet;
  bool loadsShown = false;                             // the step asks for its loads as a result
  bool reactionsShown = false;                         // the step asks for its reactions as a result
  std::vector<std::string> reactionRestraints;         // their names, by number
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
  std::map<std::string, DeckMaterial> materials;               // by name, in capitals
  std::map<std::string, DeckSection> sections;                 // by element set, in capitals
  // Node surfaces (*SURFACE, TYPE=NODE) and element face surfaces (TYPE=ELEMENT, "element,
  // S<face>") by name, and the nodes a *TIE ties to a face: the solver may move them onto it, by
  // at most the tie's position tolerance (`tieTolerance`, the largest a *TIE gives). `tiedUnknown`
  // when a tie's tied side is a surface the reader does not list: any node may then have moved.
  // `tiedFaces` are the faces the tied nodes follow (element, face from 1); `tiedFacesUnknown`
  // when a tie names a face surface the reader does not list.
  std::map<std::string, std::vector<long>> nodeSurfaces;
  std::map<std::string, std::vector<std::pair<long, int>>> faceSurfaces;
  std::set<long> tiedNodes;
  bool tiedUnknown = false;
  std::vector<std::pair<long, int>> tiedFaces;
  bool tiedFacesUnknown = false;
  double tieTolerance = 0.0;
  // The initial temperatures (*INITIAL CONDITIONS, TYPE=TEMPERATURE), by node; `thermal` when the
  // deck gives any: the solver then takes every material at the temperatures of the step.
  std::map<long, double> initialTemperatures;
  bool thermal = false;
  bool shells = false;        // a *SHELL SECTION: the solver expands shells into solids of nodes of its own
  double conductivity = 0.0;  // the largest first value of a material's *CONDUCTIVITY lines
  // Whether the text holds the comments that ask for the applied loads and the reactions as results
  // (kAppliedLoadsRequest, kReactionsRequest), wherever they stand: read past an unreadable line too.
  bool loadsAsked = false;
  bool reactionsAsked = false;
  std::size_t unreadLine = 0;  // the first line reading stopped at (from 1); 0 when `readable`
  bool printsKnown = true;     // every *EL PRINT asks for blocks the printed output's reader knows
  bool rotations = false;      // shells or beams: the solver writes the forces of its expanded nodes
  bool beams = false;          // beams, whose expanded nodes the checks do not place
  bool readable = true;
  bool otherSteps = false;  // a step of another kind than *STATIC (frequency, buckling, heat, ...)
  double modulus = 0.0;     // the largest first value of a material's *ELASTIC lines: its stiffness
  DeckStep model;           // conditions given before the first step
  std::vector<DeckStep> steps;
};

SolverDeck ReadDeck(std::string_view text);

// Whether the deck asks the solver for printed output: an *EL PRINT or *NODE PRINT, or a frequency
// or buckling step, whose values the solver prints in a table.
bool AsksForPrintedOutput(const SolverDeck& deck);

// The temperatures a step holds the nodes at (*BOUNDARY on degree of freedom 11), by node.
std::map<long, double> HeldTemperatures(const DeckStep& step);

// A set's name as the reader keeps it: in capitals, as the solver reads names.
std::string DeckName(std::string_view name);

// A node's load as the deck gives it (along the node's own axes where it has some) in global axes.
Triple3 InGlobalAxes(const SolverDeck& deck, long id, const Triple3& load);

// The step's nodal forces (its *CLOAD values of moves in force), node by node, in global axes.
std::map<long, Triple3> NodalForces(const SolverDeck& deck, const DeckStep& step);

// The nodes a *TIE joins: those it ties and those of the faces they follow, whose forces the
// tie's constraint carries besides their loads. False when a tie names a surface the reader does
// not list, or a face of an element of another kind than a tetrahedron.
bool NodesOfTies(const SolverDeck& deck, std::set<long>& nodes);

}  // namespace fea_detail
