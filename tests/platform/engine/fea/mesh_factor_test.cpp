// The factor of a deck's equations weighed from its mesh's node graph, against hand counts on meshes
// whose factor is dense: every node of a tetrahedron neighbours every other, so its factor is one dense
// block. CHOLMOD keeps a supernode's columns as a full square (3n x 3n values for n nodes), the
// solver program adds the matrix's lower triangle twice (8 bytes a value, 8 an index, and n + 1
// column starts), the largest update matrix and 8 values of workspace an equation. A dense factor
// has no update; CHOLMOD's bookkeeping may still count one value a node's block, 72 bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "own_configuration.h"
#include "solve/MeshFactor.h"

namespace {

using fea_detail::NodeGraph;

// At most one update value in each of a block's nine entries, 8 bytes each.
constexpr double kUpdateBookkeeping = 9 * 8;

NodeGraph GraphOf(const std::vector<std::vector<long>>& elements) {
  NodeGraph graph;
  for (const std::vector<long>& ids : elements) graph.AddElement(ids.data(), static_cast<int>(ids.size()));
  return graph;
}

const std::vector<long> kQuadraticTet = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const std::vector<long> kOtherQuadraticTet = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

TEST(MeshFactor, DenseFactorsWeighAsCountedByHand) {
  struct Row {
    const char* name;
    std::vector<std::vector<long>> elements;
    std::int64_t nodes;
    double bytes;
  };
  const Row rows[] = {
      // 12 equations: 144 values, 78 entries: 1152 + 2 (78 x 16 + 13 x 8) + 12 x 64.
      {"a linear tetrahedron", {{1, 2, 3, 4}}, 4, 4624},
      // 30 equations: 900 values, 465 entries: 7200 + 2 (465 x 16 + 31 x 8) + 30 x 64.
      {"a quadratic tetrahedron", {kQuadraticTet}, 10, 24496},
      // Meshes made together name a node they share by one id: it is one node.
      {"a tetrahedron named twice", {kQuadraticTet, kQuadraticTet}, 10, 24496},
      // Two bodies meshed apart: two dense blocks, 1800 values, 930 entries, 60 equations:
      // 14400 + 2 (930 x 16 + 61 x 8) + 60 x 64.
      {"two tetrahedra apart", {kQuadraticTet, kOtherQuadraticTet}, 20, 48976},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const NodeGraph graph = GraphOf(r.elements);
    EXPECT_EQ(graph.Nodes(), r.nodes);
    const double bytes = fea_detail::NodeFactorisationBytes(graph);
    EXPECT_GE(bytes, r.bytes);
    EXPECT_LE(bytes, r.bytes + kUpdateBookkeeping);
  }
}

// Two linear tetrahedra on one face (ids 10, 20, 30 shared; 40 and 50 their tips): every pair of
// nodes are neighbours but the tips. Nodes are numbered as first met.
TEST(MeshFactor, NeighboursAreTheNodesThatShareAnElement) {
  const NodeGraph graph = GraphOf({{10, 20, 30, 40}, {30, 20, 10, 50}});
  EXPECT_EQ(graph.Nodes(), 5);
  std::vector<std::int64_t> start, row;
  graph.LowerTriangle(start, row);
  EXPECT_EQ(start, (std::vector<std::int64_t>{0, 5, 9, 12, 13, 14}));
  EXPECT_EQ(row, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 1, 2, 3, 4, 2, 3, 4, 3, 4}));
}

TEST(MeshFactor, NoNodesNeedNothing) {
  const NodeGraph graph;
  EXPECT_EQ(graph.Nodes(), 0);
  EXPECT_EQ(fea_detail::NodeFactorisationBytes(graph), 0);
}

// One quadratic tetrahedron, nodes 1-10, and a shell triangle of nodes 11-16 beside it, in a step
// of `kind` ("FREQUENCY", "STATIC") with `holds` (*BOUNDARY lines: node, first dof, last dof).
std::string Deck(const std::string& kind, const std::string& holds) {
  std::string deck = "*NODE, NSET=NALL\n";
  for (int id = 1; id <= 16; ++id) deck += std::to_string(id) + ", " + std::to_string(id) + ", 0, 0\n";
  return deck +
         "*ELEMENT, TYPE=C3D10, ELSET=P1\n1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10\n"
         "*ELEMENT, TYPE=S6, ELSET=P2\n2, 11, 12, 13, 14, 15, 16\n"
         "*STEP\n*" +
         kind + "\n*BOUNDARY\n" + holds + "*END STEP\n";
}

// Nodes 1 and 2 held along x, y and z at once, node 3 by three lines of one move each, node 4
// along x and y alone.
const std::string kHolds = "1, 1, 3\n2, 1, 3, 0\n3, 1\n3, 2, 2\n3, 3, 3, 0.\n4, 1, 2\n";

// The nodes a step leaves equations: those of solids, less the ones whose every move it holds.
TEST(MeshFactor, TheGraphHoldsTheSolidsNodesThatKeepEquations) {
  struct Row {
    const char* name;
    std::string holds;
    std::int64_t nodes;
  };
  const Row rows[] = {
      {"nothing held", "", 10},
      {"three nodes held whole, one along two axes", kHolds, 7},
      {"a shell's node held", "11, 1, 6\n", 10},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const fea_detail::SolverDeck deck = fea_detail::ReadDeck(Deck("FREQUENCY", r.holds));
    ASSERT_TRUE(deck.readable);
    ASSERT_EQ(deck.steps.size(), 1u);
    EXPECT_TRUE(deck.steps[0].needsFactor);
    EXPECT_EQ(fea_detail::FreeNodeGraph(deck, deck.steps[0]).Nodes(), r.nodes);
  }
}

// A frequency step whose seven free nodes need 21 equations' dense factor: 441 values, 231
// entries: 3528 + 2 (231 x 16 + 22 x 8) + 21 x 64 = 12616 bytes. Refused with no memory free, not
// with 1 MB; a static step needs no factor whole and is never refused.
TEST(MeshFactor, ADeckIsRefusedWhenItsFactorCannotFit) {
  const fea_detail::SolverDeck deck = fea_detail::ReadDeck(Deck("FREQUENCY", kHolds));
  const double bytes = fea_detail::NodeFactorisationBytes(fea_detail::FreeNodeGraph(deck, deck.steps[0]));
  EXPECT_GE(bytes, 12616);
  EXPECT_LE(bytes, 12616 + kUpdateBookkeeping);
  struct Row {
    const char* name;
    const char* kind;
    int freeMegabytes;
    bool refused;
  };
  const Row rows[] = {
      {"frequency, nothing free", "FREQUENCY", 0, true},
      {"buckling, nothing free", "BUCKLE", 0, true},
      {"frequency, 1 MB free", "FREQUENCY", 1, false},
      {"static, nothing free", "STATIC", 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    kestrum::test::TestFreeMemory free(r.freeMegabytes);
    const std::string refusal = fea_detail::DeckFactorRefusal(Deck(r.kind, kHolds), 1).Str();
    EXPECT_EQ(!refusal.empty(), r.refused) << refusal;
    if (r.refused) {
      EXPECT_NE(refusal.find("For the 16 nodes of its meshes, the factor needs about 0 MB; this machine has 0 MB free"),
                std::string::npos)
          << refusal;
    }
  }
}

// Under an address-space limit the solver's own address space beside its factor counts too: the
// smallest solve measured held 138 MB at its weighing, so under a limit of 100 MB no solver has room
// for even this deck's few kilobytes of factor, and it is refused naming the limit; under 2000 MB it
// fits. The limit is the tests' figure: the sanitized engine cannot run under a real one.
TEST(MeshFactor, TheSolversOwnAddressSpaceComesOffTheLimit) {
  struct Row {
    const char* name;
    long limitMegabytes;
    bool refused;
  };
  const Row rows[] = {{"a limit below the solver's own size", 100, true}, {"a roomy limit", 2000, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    kestrum::test::TestAddressLimit limit(r.limitMegabytes);
    const std::string refusal = fea_detail::DeckFactorRefusal(Deck("FREQUENCY", kHolds), 1).Str();
    EXPECT_EQ(!refusal.empty(), r.refused) << refusal;
    if (r.refused) {
      EXPECT_NE(refusal.find("this machine has 0 MB free under the solver's address-space limit (ulimit -v) of 100 MB"),
                std::string::npos)
          << refusal;
    }
  }
}

}  // namespace
