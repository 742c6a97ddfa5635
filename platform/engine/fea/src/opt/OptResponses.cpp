/*
 * Computes the responses a shape optimisation reads from a model and its results. One part gives a
 * tetrahedron's volume from an element's first four nodes and sums it over a mesh. Another finds
 * the extreme nodal value of a result component over a node list. That value can be taken on the
 * global axes, or after turning displacements or tensors onto axes given per node. ValueAt and
 * TurnedValueAt read through FerResult::NodeValue, and Extreme reduces their values, skipping
 * nodes that give no value or a non-finite one. OptWaitForJobs polls analysis jobs until none is
 * pending.
 */
#include "fea/OptResponses.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/CaeElem.h"
#include "fea/FerResult.h"

// The volume is a sixth of the absolute scalar triple product u·(v×w) of the edges from node 0.
// For example, nodes (0,0,0), (1,0,0), (0,1,0) and (0,0,1) give 1/6. Elements with fewer than four
// nodes give 0, and nodes past the fourth are ignored.
double OptElementVolume(const CaeElem& element) {
  if (element.NumNodes() < 4) return 0.0;
  const CaeVector a = element.Node(0)->Coordinate();
  const CaeVector u = element.Node(1)->Coordinate() - a, v = element.Node(2)->Coordinate() - a,
                  w = element.Node(3)->Coordinate() - a;
  return std::fabs(u.X() * (v.Y() * w.Z() - v.Z() * w.Y()) - u.Y() * (v.X() * w.Z() - v.Z() * w.X()) +
                   u.Z() * (v.X() * w.Y() - v.Y() * w.X())) /
         6.0;
}

double OptMeshVolume(const AmgMesh& mesh) {
  // The mesh fills this list with its elements, and each one's tetrahedron volume is added.
  CaeList<CaeElem> elements;
  mesh.Elements(elements);
  double volume = 0.0;
  for (CaeElem* e : elements) volume += OptElementVolume(*e);
  return volume;
}

namespace {

// Components 1 and 3 of a stress or strain are its greatest and least principal values.
constexpr int kGreatestPrincipal = 1;
constexpr int kLeastPrincipal = 3;

bool ValueAt(const FerResult& result, int subset, long id, int component, double& value) {
  // Only kOptMaxShear is derived. It is half the spread of the principal values, so 300 and -100
  // give 200. Every other component is read as stored.
  if (component != kOptMaxShear) return result.NodeValue(subset, id, component, value);
  double greatest = 0.0, least = 0.0;
  if (!result.NodeValue(subset, id, kGreatestPrincipal, greatest) ||
      !result.NodeValue(subset, id, kLeastPrincipal, least))
    return false;
  value = 0.5 * (greatest - least);
  return true;
}

}  // namespace

namespace {

// The first displacement component and the first of a tensor's six (XX, YY, ZZ, XY, YZ, ZX).
constexpr int kFirstDisplacement = 0;
constexpr int kFirstTensor = 4;

// A component on the node's axes: u'_i = a_i . u, s'_ij = a_i . s a_j.
bool TurnedValueAt(const FerResult& result, int subset, long id, int component, const OptNodeAxes& a, double& value) {
  // Displacement results turn only components 0-2, and other results turn only the six tensor
  // components 4-9. Anything else is read unturned through ValueAt.
  const bool vector = result.QuantityType() == FerQtyDisplacement;
  if (vector ? component > 2 : (component < kFirstTensor || component > kFirstTensor + 5))
    return ValueAt(result, subset, id, component, value);
  if (vector) {
    double u[3];
    for (int k = 0; k < 3; ++k)
      if (!result.NodeValue(subset, id, kFirstDisplacement + k, u[k])) return false;
    // The component index picks the axis, so component 1 gives a_1 · u.
    value = a[static_cast<std::size_t>(component)].Dot(CaeVector(u[0], u[1], u[2]));
    return true;
  }
  double t[6];
  for (int k = 0; k < 6; ++k)
    if (!result.NodeValue(subset, id, kFirstTensor + k, t[k])) return false;
  // The six stored values fill the symmetric 3x3 matrix, with XY, YZ and ZX mirrored across the
  // diagonal.
  const double s[3][3] = {{t[0], t[3], t[5]}, {t[3], t[1], t[4]}, {t[5], t[4], t[2]}};
  // The pairs of axes of XX, YY, ZZ, XY, YZ, ZX.
  constexpr int kPairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {2, 0}};
  // For example, component 7 (XY) gives the pair {0, 1}, so the value is a_0 · (s a_1).
  const int* pair = kPairs[component - kFirstTensor];
  const CaeVector& ai = a[static_cast<std::size_t>(pair[0])];
  const CaeVector& aj = a[static_cast<std::size_t>(pair[1])];
  const double sa[3] = {s[0][0] * aj.X() + s[0][1] * aj.Y() + s[0][2] * aj.Z(),
                        s[1][0] * aj.X() + s[1][1] * aj.Y() + s[1][2] * aj.Z(),
                        s[2][0] * aj.X() + s[2][1] * aj.Y() + s[2][2] * aj.Z()};
  value = ai.X() * sa[0] + ai.Y() * sa[1] + ai.Z() * sa[2];
  return true;
}

// The extreme of the values `at` gives for each listed node.
template <typename At>
bool Extreme(const std::vector<long>& nodes, bool largest, double& value, At at) {
  // `value` is written only when a node gives a finite value. With none, the result is false and
  // the caller's `value` is left as it was.
  bool found = false;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    double v = 0.0;
    if (!at(i, v) || !std::isfinite(v)) continue;
    // The first finite value seeds the extreme, and later values replace it only when strictly
    // beyond it.
    if (!found || (largest ? v > value : v < value)) value = v;
    found = true;
  }
  return found;
}

}  // namespace

bool OptNodeExtreme(const FerResult& result, int subset, int component, const std::vector<long>& nodes, bool largest,
                    double& value) {
  return Extreme(nodes, largest, value,
                 [&](std::size_t i, double& v) { return ValueAt(result, subset, nodes[i], component, v); });
}

bool OptNodeExtremeOnAxes(const FerResult& result, int subset, int component, const std::vector<long>& nodes,
                          const std::vector<OptNodeAxes>& axes, bool largest, double& value) {
  // There must be one set of axes per node, paired by index. Otherwise no value is produced.
  if (axes.size() != nodes.size()) return false;
  return Extreme(nodes, largest, value, [&](std::size_t i, double& v) {
    return TurnedValueAt(result, subset, nodes[i], component, axes[i], v);
  });
}

// Every job is polled on each pass so that all of them advance, with a 5 ms sleep between passes
// while any is pending. The call blocks for as long as any job stays pending. It returns the first
// job without results, or nullptr when every job has results or the list is empty.
AnlJob* OptWaitForJobs(const std::vector<AnlJob*>& jobs) {
  for (bool pending = true; pending;) {
    pending = false;
    for (AnlJob* job : jobs) {
      job->Poll();
      pending = pending || job->IsPending();
    }
    if (pending) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (AnlJob* job : jobs)
    if (!job->HaveResults()) return job;
  return nullptr;
}
