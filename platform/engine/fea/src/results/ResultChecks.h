// Checks of result data against themselves, shared by the reader of the solver's results file and
// the reader of a drawing's results data file: that a quantity's values sit at the nodes of the
// mesh, and that the strain energy agrees with the displacements.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fea/FerResult.h"

namespace fea_detail {

// How the ids of a quantity's values stand against the nodes of a mesh: nodes without a value, ids
// that are no node of the mesh, and ids given more than once, each with its first id (for the
// message).
struct NodeCoverage {
  std::size_t missing = 0, unknown = 0, repeated = 0;
  long firstMissing = 0, firstUnknown = 0, firstRepeated = 0;
};

// The nodes of a mesh, sorted once for every quantity checked against them.
class MeshNodes {
 public:
  explicit MeshNodes(const std::vector<long>& nodeIds);
  std::size_t Count() const { return sorted_.size(); }
  NodeCoverage Cover(const std::vector<long>& ids) const;

 private:
  std::vector<long> sorted_;
};

// What is wrong with a quantity's coverage, in words that follow its name ("misses 12 of the
// mesh's 40 nodes (node 7 among them)"); empty when nothing is. Missing nodes count only where the
// quantity must have a value at `whole` every node of the mesh.
std::string CoverageFault(const NodeCoverage& coverage, std::size_t meshNodes, bool whole);

// Vectors by node: `stride` values per id, x y z first.
struct NodalRows {
  const std::vector<long>& ids;
  const std::vector<double>& values;
  std::size_t stride;
};

// Half the work of the solver's nodal forces on the displacements, 1/2 f.u, against the strain
// energy of the elements. The solver's nodal force is the stiffness times the displacements, so
// 1/2 f.u is 1/2 u^T K u, the strain energy of a linear elastic body without temperature loads:
// displacements doubled after the solve double the work and leave the energy as it was. The
// two are comparable when every node with a force has a displacement and every element of the
// mesh has its energy (an element listed twice counts once).
struct EnergyComparison {
  std::string notComparable;  // why not; empty when comparable
  double work = 0, strain = 0, allowed = 0;
  bool Agrees() const;
};
EnergyComparison CompareWorkWithEnergy(const NodalRows& displacements, const NodalRows& forces,
                                       const std::vector<long>& elementIds, const std::vector<double>& energies,
                                       const FerMesh& mesh);
// The words of a comparison that does not agree, for result case `number` (1-based).
std::string EnergyFault(const EnergyComparison& comparison, std::size_t number);

}  // namespace fea_detail
