#include "solve/MeshFactor.h"

#include <algorithm>

#include "amg/CaeMsgCall.h"
#include "amg/CaeProgress.h"
#include "fea/FeaMessages.h"
#include "solve/SolverDofs.h"
#include "solve/SolverFactor.h"
#include "solve/SolverMemory.h"

namespace {

constexpr int kEquationsPerNode = SOLVER_SOLID_NODE_EQUATIONS;
// The dofs of a node's moves, as DeckStep::heldDofs has them.
constexpr unsigned kEveryMove =
    (1u << fea_detail::kDofMoveX) | (1u << fea_detail::kDofMoveY) | (1u << fea_detail::kDofMoveZ);
// The element types of solids begin so (C3D4, C3D10, ...): the solver gives their nodes moves alone.
constexpr std::string_view kSolidElementType = "C3D";
// Each entry of the nodes' factor (or matrix) is a block of this many entries of the equations'.
constexpr double kEntriesPerBlock = kEquationsPerNode * kEquationsPerNode;
// What the deck's writer is doing while the factor is weighed.
constexpr const char* kWeighingTheFactor = "weighing the direct solver's factor";
// A diagonal block's lower triangle, its diagonal included.
constexpr double kEntriesPerDiagonalBlock = kEquationsPerNode * (kEquationsPerNode + 1) / 2;

// CHOLMOD's workspace for one analysis, started and finished with it.
class CholmodSession {
 public:
  CholmodSession() {
    cholmod_l_start(&common_);
    common_.print = 0;  // a failure answers -1; the engine prints nothing of CHOLMOD's own
    common_.error_handler = nullptr;
  }
  ~CholmodSession() { cholmod_l_finish(&common_); }
  CholmodSession(const CholmodSession&) = delete;
  CholmodSession& operator=(const CholmodSession&) = delete;
  cholmod_common* get() { return &common_; }

 private:
  cholmod_common common_;
};

// The graph's lower triangle as a CHOLMOD pattern; null when it cannot be allocated.
cholmod_sparse* GraphPattern(const fea_detail::NodeGraph& graph, cholmod_common* common) {
  std::vector<std::int64_t> start, row;
  graph.LowerTriangle(start, row);
  const auto n = static_cast<std::size_t>(graph.Nodes());
  cholmod_sparse* pattern = cholmod_l_allocate_sparse(n, n, row.size(), 1, 1, -1, CHOLMOD_PATTERN, common);
  if (!pattern) return nullptr;
  std::copy(start.begin(), start.end(), static_cast<SuiteSparse_long*>(pattern->p));
  std::copy(row.begin(), row.end(), static_cast<SuiteSparse_long*>(pattern->i));
  return pattern;
}

// The supernodal analysis of the nodes' graph in its order. A node's equations are amalgamated
// into supernodes by their count of equations: a node counts as its three.
cholmod_factor* AnalyseNodes(cholmod_sparse* pattern, SuiteSparse_long* order, cholmod_common* common) {
  const int supernodal = common->supernodal;
  size_t relax[3];
  std::copy(common->nrelax, common->nrelax + 3, relax);
  for (size_t& r : common->nrelax) r /= kEquationsPerNode;
  common->supernodal = CHOLMOD_SUPERNODAL;
  cholmod_factor* factor = SolverAnalyseInOrder(pattern, order, common);
  common->supernodal = supernodal;
  std::copy(relax, relax + 3, common->nrelax);
  return factor;
}

CaeString MemoryText(double bytes) {
  char text[32];
  SolverMemoryText(bytes, text, sizeof text);
  return CaeString(text);
}

CaeString FreeMemoryText(const SolverFreeMemory& free) {
  char text[160];
  SolverFreeMemoryText(&free, text, sizeof text);
  return CaeString(text);
}

}  // namespace

void fea_detail::NodeGraph::AddElement(const long* ids, int count) {
  for (int k = 0; k < count; ++k) {
    const auto [at, added] = index_.try_emplace(ids[k], static_cast<std::int64_t>(index_.size()));
    elementNodes_.push_back(at->second);
  }
  elementStart_.push_back(static_cast<std::int64_t>(elementNodes_.size()));
}

void fea_detail::NodeGraph::LowerTriangle(std::vector<std::int64_t>& start, std::vector<std::int64_t>& row) const {
  const std::int64_t n = Nodes();
  const std::int64_t elements = static_cast<std::int64_t>(elementStart_.size()) - 1;
  // The elements of each node, by a counting sort of the elements' nodes.
  std::vector<std::int64_t> firstElement(n + 1, 0), elementsOfNode(elementNodes_.size());
  for (const std::int64_t node : elementNodes_) ++firstElement[node + 1];
  for (std::int64_t j = 0; j < n; ++j) firstElement[j + 1] += firstElement[j];
  std::vector<std::int64_t> next(firstElement.begin(), firstElement.end() - 1);
  for (std::int64_t e = 0; e < elements; ++e)
    for (std::int64_t k = elementStart_[e]; k < elementStart_[e + 1]; ++k) elementsOfNode[next[elementNodes_[k]]++] = e;
  // Column j: the nodes from j on that share an element with j, each once.
  start.assign(1, 0);
  row.clear();
  std::vector<std::int64_t> seen(n, -1);
  for (std::int64_t j = 0; j < n; ++j) {
    CaeLongStep::Tick();
    const std::size_t columnStart = row.size();
    for (std::int64_t m = firstElement[j]; m < firstElement[j + 1]; ++m) {
      const std::int64_t e = elementsOfNode[m];
      for (std::int64_t k = elementStart_[e]; k < elementStart_[e + 1]; ++k) {
        const std::int64_t i = elementNodes_[k];
        if (i < j || seen[i] == j) continue;
        seen[i] = j;
        row.push_back(i);
      }
    }
    std::sort(row.begin() + static_cast<std::ptrdiff_t>(columnStart), row.end());
    start.push_back(static_cast<std::int64_t>(row.size()));
  }
}

double fea_detail::NodeFactorisationBytes(const NodeGraph& graph) {
  const double nodes = static_cast<double>(graph.Nodes());
  if (nodes == 0) return 0;
  const CaeLongStep step{CaeString(kWeighingTheFactor)};
  CholmodSession session;
  cholmod_sparse* pattern = GraphPattern(graph, session.get());
  // CHOLMOD orders and analyses the graph in calls that tell nothing as they go: 18 s for the
  // 250,000 nodes of a plate in a Release build. They run on a thread of their own, with the session
  // and the pattern theirs meanwhile.
  cholmod_factor* order = nullptr;
  cholmod_factor* factor = nullptr;
  if (pattern)
    step.GoOnWhile([&] {
      order = SolverOrderGraph(pattern, kEquationsPerNode, session.get());
      if (order) factor = AnalyseNodes(pattern, static_cast<SuiteSparse_long*>(order->Perm), session.get());
    });
  double bytes = -1;
  if (factor && factor->is_super) {
    const double entries = static_cast<double>(static_cast<const SuiteSparse_long*>(pattern->p)[pattern->ncol]);
    const double matrixEntries = kEntriesPerBlock * (entries - nodes) + kEntriesPerDiagonalBlock * nodes;
    bytes = SolverFactorisationBytes(kEntriesPerBlock * static_cast<double>(factor->xsize),
                                     kEntriesPerBlock * static_cast<double>(factor->maxcsize), matrixEntries,
                                     kEquationsPerNode * nodes);
  }
  cholmod_l_free_factor(&factor, session.get());
  cholmod_l_free_factor(&order, session.get());
  cholmod_l_free_sparse(&pattern, session.get());
  return bytes;
}

fea_detail::NodeGraph fea_detail::FreeNodeGraph(const SolverDeck& deck, const DeckStep& step) {
  NodeGraph graph;
  std::vector<long> free;
  for (const auto& [id, element] : deck.elements) {
    CaeLongStep::Tick();
    if (!element.type.starts_with(kSolidElementType)) continue;
    free.clear();
    for (const long node : element.nodes) {
      const auto held = step.heldDofs.find(node);
      if (held == step.heldDofs.end() || (held->second & kEveryMove) != kEveryMove) free.push_back(node);
    }
    if (!free.empty()) graph.AddElement(free.data(), static_cast<int>(free.size()));
  }
  return graph;
}

CaeString fea_detail::DeckFactorRefusal(std::string_view text, int chosenThreads) {
  const SolverDeck deck = ReadDeck(text);
  const auto step = std::find_if(deck.steps.begin(), deck.steps.end(), [](const DeckStep& s) { return s.needsFactor; });
  if (!deck.readable || step == deck.steps.end()) return CaeString();
  const double solverBytes = SolverStartedBytesBesideFactor(static_cast<double>(deck.nodes.size()), chosenThreads);
  const SolverFreeMemory free = SolverFreeMemoryToChildFactor(solverBytes);
  if (free.bytes < 0) return CaeString();
  const CaeLongStep weighing{CaeString(kWeighingTheFactor)};
  const double need = NodeFactorisationBytes(FreeNodeGraph(deck, *step));
  if (need <= 0 || free.bytes >= kRefusedBelowShareOfNeed * need) return CaeString();
  return CaeMsgTxt::GetMessage(kFeaMsgCannotAnalyse) +
         CaeMsgTxt::GetMessage(kFeaMsgMeshFactorWillNotFit,
                               {CaeString::Format("%zu", deck.nodes.size()), MemoryText(need), FreeMemoryText(free)});
}
