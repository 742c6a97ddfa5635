/*
 * Checks result data against itself. MeshNodes sorts and de-duplicates a mesh's node ids once, and
 * Cover searches that list for each value's id. Cover counts ids the mesh does not hold and ids
 * given twice, then sweeps the list for nodes left without a value; CoverageFault words those
 * counts. CompareWorkWithEnergy matches forces to displacements by node id, sums 1/2 f.u, sums
 * element energies once per id and sets its tolerance from the larger side, and EnergyFault words
 * a disagreement.
 */
#include "results/ResultChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "amg/CaeProgress.h"
#include "solve/Balance.h"

namespace fea_detail {

namespace {

std::string CheckedFigure(double value) {
  char text[32];
  // Magnitudes below 1e-300 print as 0, so a residue such as 3e-310 shows "0"; %.4g keeps four
  // significant digits.
  std::snprintf(text, sizeof text, "%.4g", std::abs(value) < 1e-300 ? 0.0 : value);
  return text;
}

std::string Count(std::size_t count, const char* one, const char* many) {
  // Count(1, "node", "nodes") gives "1 node", and Count(3, ...) gives "3 nodes".
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

MeshNodes::MeshNodes(const std::vector<long>& nodeIds) : sorted_(nodeIds) {
  std::sort(sorted_.begin(), sorted_.end());
  // Duplicates are dropped so each mesh node has exactly one slot among Cover's marks.
  sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
}

NodeCoverage MeshNodes::Cover(const std::vector<long>& ids) const {
  NodeCoverage coverage;
  // One mark per distinct mesh node, at the same index as in sorted_.
  std::vector<unsigned char> seen(sorted_.size(), 0);
  for (long id : ids) {
    CaeLongStep::Tick();
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), id);
    if (at == sorted_.end() || *at != id) {
      // The post-increment test records the id only while the count is still zero, so it keeps the
      // first unknown id.
      if (coverage.unknown++ == 0) coverage.firstUnknown = id;
      continue;
    }
    unsigned char& mark = seen[static_cast<std::size_t>(at - sorted_.begin())];
    // Only the second and later appearances count: ids {5, 5, 5} give repeated 2 and firstRepeated
    // 5.
    if (mark && coverage.repeated++ == 0) coverage.firstRepeated = id;
    mark = 1;
  }
  // The sweep runs in sorted order, so firstMissing is the smallest node that got no value.
  for (std::size_t i = 0; i < sorted_.size(); ++i)
    if (!seen[i] && coverage.missing++ == 0) coverage.firstMissing = sorted_[i];
  return coverage;
}

// Only one fault is worded, taken in the order unknown, repeated, then missing.
std::string CoverageFault(const NodeCoverage& coverage, std::size_t meshNodes, bool whole) {
  if (coverage.unknown)
    return "gives values at " + Count(coverage.unknown, "node", "nodes") + " the mesh does not hold (node " +
           std::to_string(coverage.firstUnknown) + " among them)";
  if (coverage.repeated)
    return "gives " + Count(coverage.repeated, "node", "nodes") + " a second value (node " +
           std::to_string(coverage.firstRepeated) + " among them)";
  if (whole && coverage.missing)
    return "misses " + std::to_string(coverage.missing) + " of the mesh's " + Count(meshNodes, "node", "nodes") +
           " (node " + std::to_string(coverage.firstMissing) + " among them)";
  return {};
}

// A comparison that could not be made never agrees, whatever its figures.
bool EnergyComparison::Agrees() const { return notComparable.empty() && std::abs(work - strain) <= allowed; }

EnergyComparison CompareWorkWithEnergy(const NodalRows& displacements, const NodalRows& forces,
                                       const std::vector<long>& elementIds, const std::vector<double>& energies,
                                       const FerMesh& mesh) {
  EnergyComparison made;
  // Mismatched id and energy counts, or rows with fewer than three values, give this same message,
  // since x, y and z are needed.
  if (forces.ids.empty() || elementIds.empty() || elementIds.size() != energies.size() || displacements.stride < 3 ||
      forces.stride < 3) {
    made.notComparable = "there are no nodal forces or no element energies";
    return made;
  }
  // If a displacement id repeats, emplace keeps its first row.
  std::unordered_map<long, std::size_t> row;
  for (std::size_t i = 0; i < displacements.ids.size(); ++i) {
    CaeLongStep::Tick();
    row.emplace(displacements.ids[i], i);
  }
  // Summing magnitudes gives a scale that terms of opposite sign cannot cancel.
  double scale = 0.0;
  for (std::size_t i = 0; i < forces.ids.size(); ++i) {
    CaeLongStep::Tick();
    const auto found = row.find(forces.ids[i]);
    if (found == row.end()) {
      made.notComparable = "node " + std::to_string(forces.ids[i]) + " has a force but no displacement";
      return made;
    }
    const double* u = &displacements.values[found->second * displacements.stride];
    const double* f = &forces.values[i * forces.stride];
    for (int k = 0; k < 3; ++k) {
      // With f = (2, 0, 0) and u = (0.5, 0, 0), the term is 0.5.
      const double term = 0.5 * f[k] * u[k];
      made.work += term;
      scale += std::abs(term);
    }
  }
  std::map<long, double> byElement;
  for (std::size_t i = 0; i < elementIds.size(); ++i) {
    CaeLongStep::Tick();
    // A repeated element id keeps its last energy, so it is summed only once.
    byElement[elementIds[i]] = energies[i];
  }
  // Energies of ids that are not mesh elements are still summed; only mesh elements without an
  // energy stop the comparison.
  for (long id : mesh.elementIds) {
    CaeLongStep::Tick();
    if (!byElement.count(id)) {
      made.notComparable = "element " + std::to_string(id) + " has no energy";
      return made;
    }
  }
  for (const auto& [id, energy] : byElement) made.strain += energy;
  // The same share of the larger side as the solve's own check of the loads' work.
  made.allowed = kEnergyTolerance * std::max(scale, std::abs(made.strain));
  return made;
}

std::string EnergyFault(const EnergyComparison& comparison, std::size_t number) {
  // The accepted share is shown as a percentage by scaling kEnergyTolerance by 100.
  return "result case " + std::to_string(number) +
         ": half the work of the solver's nodal forces on the displacements (1/2 f.u = " +
         CheckedFigure(comparison.work) + ") is not the strain energy of the elements (" +
         CheckedFigure(comparison.strain) + "); they differ by " +
         CheckedFigure(std::abs(comparison.work - comparison.strain)) + " where at most " +
         CheckedFigure(comparison.allowed) + " (" + CheckedFigure(kEnergyTolerance * 100) +
         "%) is accepted, so the displacements are not those the solver found";
}

}  // namespace fea_detail
