// What a deck's equations need of the solver, weighed from the deck's mesh before the deck is
// written, by the solver program's rules (SolverFactor.h, SolverMemory.h): the direct solver's
// factor, which a frequency or buckling step needs whole, and the iterative solve, which a static
// or heat step whose factor does not fit takes instead. A model that fits neither way is refused in
// seconds, not after the solver has read the deck, set its equations up and ordered them
// (AnlWriter::SetFactorWeighed).
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "amg/CaeString.h"
#include "solve/DeckReader.h"
#include "solve/SolverMemory.h"

namespace fea_detail {

// The graph of solid meshes' nodes: two nodes are neighbours when an element holds both. A node is
// known by its id, so that meshes made together, which share the nodes where their bodies touch
// (the deck writes such a node once), make one graph.
class NodeGraph {
 public:
  void AddElement(const long* ids, int count);
  std::int64_t Nodes() const { return static_cast<std::int64_t>(index_.size()); }
  // The lower triangle of the graph's symmetric pattern, diagonal included, column by column, rows
  // in increasing order: column j holds row[start[j]] up to row[start[j + 1]] (exclusive).
  void LowerTriangle(std::vector<std::int64_t>& start, std::vector<std::int64_t>& row) const;

 private:
  std::unordered_map<long, std::int64_t> index_;
  std::vector<std::int64_t> elementNodes_;
  std::vector<std::int64_t> elementStart_{0};
};

// The equations of a node in a step: its three moves, or in a heat step its temperature.
int EquationsPerNode(const DeckStep& step);

// The graph of the nodes of a deck's solid elements that have equations in the step: a node whose
// every move the step holds (in a heat step, its temperature) has none (the solver leaves it out of
// its system).
NodeGraph FreeNodeGraph(const SolverDeck& deck, const DeckStep& step);

// The bytes the solver program's factorisation of the graph's equations needs, `equations` a node,
// as the program weighs it (SolverFactorisationBytes): the graph is ordered as the program orders
// the graph of a node's equations, and each entry of the nodes' factor is a block of the equations'
// factor. 0 for an empty graph, -1 when CHOLMOD's analysis failed (memory ran short).
double NodeFactorisationBytes(const NodeGraph& graph, int equations = 3);

// The entries of the whole symmetric matrix of the graph's equations, `equations` a node: each
// pair of neighbours a block twice, each node's own block once.
double NodeMatrixEntries(const NodeGraph& graph, int equations);

// A model is refused when the memory free is below this share of the need weighed from its nodes.
// A node held along one or two directions keeps three equations here, and the program amalgamates
// a node's equations into supernodes slightly otherwise: the weighed need may exceed the
// program's, so a model goes on to the program, which weighs its exact factor, unless it cannot
// fit even so.
inline constexpr double kRefusedBelowShareOfNeed = 0.9;

// Why a deck cannot be solved on this machine, in the solver program's words with the figures: its
// frequency or buckling step needs a factor larger than the memory free to a solver started with
// `chosenThreads` (AnlJob::ChosenThreads) can take (by the share above; an address-space limit
// less the solver's own address space beside its factor, SolverStartedBytesBesideFactor), or its
// static or heat step needs more than that memory both ways: the factor, and the iterative solve
// (SolverIterativeBytes). Empty when it may fit, or when the deck has no such step, no solid
// elements or cannot be read.
CaeString DeckFactorRefusal(std::string_view deck, int chosenThreads);

// The figures the weighing says its needs in: a count to three figures as a whole number (196,512
// reads "197000"), a size as the solver program gives it ("6.8 GB", "350 MB"), and the memory
// free with what set it (SolverFreeMemoryText).
CaeString RoundCount(double count);
CaeString MemoryText(double bytes);
CaeString FreeMemoryText(const SolverFreeMemory& free);

}  // namespace fea_detail
