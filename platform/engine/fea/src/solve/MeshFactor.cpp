#include "solve/MeshFactor.h"

#include <algorithm>
#include <cmath>

#include "amg/CaeMsgCall.h"
#include "amg/CaeProgress.h"
#include "fea/FeaMessages.h"
#include "solve/SolverDofs.h"
#include "solve/SolverFactor.h"
#include "solve/SolverMemory.h"

namespace {

// The dofs of a node's moves, as DeckStep::heldDofs has them, and of its temperature.
constexpr unsigned kEveryMove =
    (1u << fea_detail::kDofMoveX) | (1u << fea_detail::kDofMoveY) | (1u << fea_detail::kDofMoveZ);
constexpr unsigned kTemperature = 1u << fea_detail::kDofTemperature;
// The procedure of a heat step, as DeckStep::procedure has it.
constexpr std::string_view kHeatStep = "HEAT TRANSFER";
// The element types of solids begin so (C3D4, C3D10, ...): the solver gives their nodes moves alone
// (in a heat step, their temperature).
constexpr std::string_view kSolidElementType = "C3D";
// What the deck's writer is doing while the factor is weighed.
constexpr const char* kWeighingTheFactor = "weighing the direct solver's factor";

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
// into supernodes by their count of equations: a node counts as its `equations`.
cholmod_factor* AnalyseNodes(cholmod_sparse* pattern, SuiteSparse_long* order, int equations, cholmod_common* common) {
  const int supernodal = common->supernodal;
  size_t relax[3];
  std::copy(common->nrelax, common->nrelax + 3, relax);
  for (size_t& r : common->nrelax) r /= static_cast<size_t>(equations);
  common->supernodal = CHOLMOD_SUPERNODAL;
  cholmod_factor* factor = SolverAnalyseInOrder(pattern, order, common);
  common->supernodal = supernodal;
  std::copy(relax, relax + 3, common->nrelax);
  return factor;
}

}  // namespace

CaeString fea_detail::RoundCount(double count) {
  const double unit = count >= 1000.0 ? std::pow(10.0, std::floor(std::log10(count)) - 2.0) : 1.0;
  return CaeString::Format("%.0f", std::round(count / unit) * unit);
}

CaeString fea_detail::MemoryText(double bytes) {
  char text[32];
  SolverMemoryText(bytes, text, sizeof text);
  return CaeString(text);
}

CaeString fea_detail::FreeMemoryText(const SolverFreeMemory& free) {
  char text[160];
  SolverFreeMemoryText(&free, text, sizeof text);
  return CaeString(text);
}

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

double fea_detail::NodeFactorisationBytes(const NodeGraph& graph, int equations) {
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
      order = SolverOrderGraph(pattern, equations, session.get());
      if (order) factor = AnalyseNodes(pattern, static_cast<SuiteSparse_long*>(order->Perm), equations, session.get());
    });
  double bytes = -1;
  if (factor && factor->is_super) {
    // Each entry of the nodes' factor (or matrix) is a block of the equations'; a diagonal block
    // counts its lower triangle, its diagonal included.
    const double block = static_cast<double>(equations) * equations;
    const double diagonalBlock = equations * (equations + 1) / 2.0;
    const double entries = static_cast<double>(static_cast<const SuiteSparse_long*>(pattern->p)[pattern->ncol]);
    const double matrixEntries = block * (entries - nodes) + diagonalBlock * nodes;
    bytes = SolverFactorisationBytes(block * static_cast<double>(factor->xsize),
                                     block * static_cast<double>(factor->maxcsize), matrixEntries, equations * nodes);
  }
  cholmod_l_free_factor(&factor, session.get());
  cholmod_l_free_factor(&order, session.get());
  cholmod_l_free_sparse(&pattern, session.get());
  return bytes;
}

double fea_detail::NodeMatrixEntries(const NodeGraph& graph, int equations) {
  std::vector<std::int64_t> start, row;
  graph.LowerTriangle(start, row);
  const double nodes = static_cast<double>(graph.Nodes());
  const double neighbours = static_cast<double>(row.size()) - nodes;
  return static_cast<double>(equations) * equations * (2.0 * neighbours + nodes);
}

int fea_detail::EquationsPerNode(const DeckStep& step) {
  return step.procedure == kHeatStep ? 1 : SOLVER_SOLID_NODE_EQUATIONS;
}

fea_detail::NodeGraph fea_detail::FreeNodeGraph(const SolverDeck& deck, const DeckStep& step) {
  NodeGraph graph;
  const unsigned every = step.procedure == kHeatStep ? kTemperature : kEveryMove;
  std::vector<long> free;
  for (const auto& [id, element] : deck.elements) {
    CaeLongStep::Tick();
    if (!element.type.starts_with(kSolidElementType)) continue;
    free.clear();
    for (const long node : element.nodes) {
      const auto held = step.heldDofs.find(node);
      if (held == step.heldDofs.end() || (held->second & every) != every) free.push_back(node);
    }
    if (!free.empty()) graph.AddElement(free.data(), static_cast<int>(free.size()));
  }
  return graph;
}

namespace {

// A static or heat step, whose system the solver program solves iteratively when its factor does
// not fit.
bool SolvedEitherWay(const fea_detail::DeckStep& step) { return step.isStatic || step.procedure == kHeatStep; }

// The most entries a node's row of the whole matrix may hold, its neighbours through the elements
// around it: an element's node has (nodes - 1) neighbours in it, each counted once per element.
double MostMatrixEntries(const fea_detail::SolverDeck& deck, int equations) {
  double entries = 0;
  for (const auto& [id, element] : deck.elements) {
    const double n = static_cast<double>(element.nodes.size());
    entries += n * n;
  }
  return static_cast<double>(equations) * equations * entries;
}

}  // namespace

CaeString fea_detail::DeckFactorRefusal(std::string_view text, int chosenThreads) {
  const SolverDeck deck = ReadDeck(text);
  const auto step = std::find_if(deck.steps.begin(), deck.steps.end(),
                                 [](const DeckStep& s) { return s.needsFactor || SolvedEitherWay(s); });
  if (!deck.readable || step == deck.steps.end()) return CaeString();
  const double nodes = static_cast<double>(deck.nodes.size());
  const double solverBytes = SolverStartedBytesBesideFactor(nodes, chosenThreads);
  const SolverFreeMemory free = SolverFreeMemoryToChildFactor(solverBytes);
  if (free.bytes < 0) return CaeString();
  const int equations = EquationsPerNode(*step);
  const CaeString count = CaeString::Format("%zu", deck.nodes.size());
  if (step->needsFactor) {
    const CaeLongStep weighing{CaeString(kWeighingTheFactor)};
    const double need = NodeFactorisationBytes(FreeNodeGraph(deck, *step), equations);
    if (need <= 0 || free.bytes >= kRefusedBelowShareOfNeed * need) return CaeString();
    return CaeMsgTxt::GetMessage(kFeaMsgCannotAnalyse) +
           CaeMsgTxt::GetMessage(kFeaMsgMeshFactorWillNotFit, {count, MemoryText(need), FreeMemoryText(free)});
  }
  // Either way: a system that fits the iterative solve is solved, whatever its factor. That is
  // weighed against the memory as it is (the program weighs it so), and most decks fit it by their
  // elements' count alone, with no graph to make.
  const SolverFreeMemory machine = SolverFreeMemoryToChild(solverBytes);
  const bool addressSpace = machine.setBy == SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT;
  if (machine.bytes < 0 ||
      SolverIterativeBytes(equations * nodes, MostMatrixEntries(deck, equations), addressSpace) <= machine.bytes)
    return CaeString();
  const CaeLongStep weighing{CaeString(kWeighingTheFactor)};
  const NodeGraph graph = FreeNodeGraph(deck, *step);
  const double iterative = SolverIterativeBytes(equations * static_cast<double>(graph.Nodes()),
                                                NodeMatrixEntries(graph, equations), addressSpace);
  if (machine.bytes >= kRefusedBelowShareOfNeed * iterative) return CaeString();
  // The least factor the graph can give is known before it is ordered: when even that does not fit,
  // the ordering, the longest of the weighing, is spared.
  const double least = SolverLeastFactorBytes(static_cast<double>(graph.Nodes()), equations, 1.0);
  CaeString factor;
  if (least > free.bytes) {
    factor = CaeString("at least ") + MemoryText(least);
  } else {
    const double need = NodeFactorisationBytes(graph, equations);
    if (need <= 0 || free.bytes >= kRefusedBelowShareOfNeed * need) return CaeString();
    factor = CaeString("about ") + MemoryText(need);
  }
  return CaeMsgTxt::GetMessage(kFeaMsgCannotAnalyse) +
         CaeMsgTxt::GetMessage(kFeaMsgMeshSolveWillNotFit,
                               {count, factor, MemoryText(iterative), FreeMemoryText(machine)});
}
