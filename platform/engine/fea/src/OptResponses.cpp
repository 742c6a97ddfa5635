/*
 * Computes optimisation responses from meshes and results: the volume of an element or a whole
 * mesh, and the extreme value of a nodal component, or of the maximum shear, over a set of nodes.
 * It also waits for a batch of analysis jobs to finish.
 */
#include "fea/OptResponses.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/CaeElem.h"
#include "fea/FerResult.h"

// Returns the volume of the tetrahedron on the element's first four nodes (the triple product of
// the edges from node 0, divided by six); an element with fewer than four nodes counts as zero.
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

// Maximum shear is half the spread of the principal values: 100 and -20 give 60.
bool ValueAt(const FerResult& result, int subset, long id, int component, double& value) {
  if (component != kOptMaxShear) return result.NodeValue(subset, id, component, value);
  double greatest = 0.0, least = 0.0;
  if (!result.NodeValue(subset, id, kGreatestPrincipal, greatest) ||
      !result.NodeValue(subset, id, kLeastPrincipal, least))
    return false;
  value = 0.5 * (greatest - least);
  return true;
}

}  // namespace

bool OptNodeExtreme(const FerResult& result, int subset, int component, const std::vector<long>& nodes, bool largest,
                    double& value) {
  bool found = false;
  for (long id : nodes) {
    double at = 0.0;
    // Nodes with no value or a non-finite one are skipped; if none remain, value is left untouched
    // and false is returned.
    if (!ValueAt(result, subset, id, component, at) || !std::isfinite(at)) continue;
    if (!found || (largest ? at > value : at < value)) value = at;
    found = true;
  }
  return found;
}

AnlJob* OptWaitForJobs(const std::vector<AnlJob*>& jobs) {
  // Polls every job each round, sleeping 5 ms between rounds, until none is pending; then returns
  // the first job without results, or null if all have them.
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
