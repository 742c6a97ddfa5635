// The stresses the solver printed at the integration points (*EL PRINT with S), against what the
// results file holds of the same solve, on the mesh the solver computed on (solve/SolvedMesh.h):
// - its nodal stresses: the solver extrapolates each element's points to its nodes and takes the
//   mean over the elements at a node. Made again so from the printed points, they must be the
//   file's at every node, within the rounding of the two files' digits;
// - its displacements: the strains they make at each point, through the material's law at the
//   point's temperature (less its thermal strain), give the stresses the solver printed there,
//   within what the rounding of the file's displacements and positions explains. A displacement
//   field wrong by any factor, or wrong in one place, fails whatever loads made it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "fea/FrdReader.h"
#include "kestrum/result.h"
#include "solve/DatReader.h"
#include "solve/DeckReader.h"
#include "solve/SolvedGeometry.h"
#include "solve/SolvedMesh.h"

namespace fea_detail {

// The share of a printed figure its rounding may take: the printed output keeps 7 significant
// digits.
inline constexpr double kPrintedRounding = 5e-7;

// The solver's round-off of a sum of many terms, as a share of the sum of their magnitudes: the
// nodal forces it adds up over the points of the elements at a node.
inline constexpr double kSolverForceRoundOff = 1e-12;

// How much more than the rounding of the files' digits explains two figures may differ by: the
// rounding is bounded term by term; the margin takes what the solver's own arithmetic adds.
inline constexpr double kRoundingMargin = 2.0;

// What names a comparison in a message: the result case or mode, and the two files.
struct StressSource {
  std::string where;    // "result case 1", "mode 2"
  std::string frdName;  // the results file's name
  std::string datName;  // the printed output's name
};

// The comparisons of the stresses printed at the points of each result case or mode with the
// results file's, on one mesh. What depends on the mesh alone (each element's points at the
// positions of its nodes, each node's position and rounding) is worked out once for all of them;
// the rows of a case's printed elements and of its nodes are worked out again only where its list
// of ids is not the last case's.
class PointStressChecks {
 public:
  // `geometry`: the mesh's (SolveModel::Geometry), its elements in the mesh's order.
  PointStressChecks(const SolvedMesh& mesh, const FieldGeometry& geometry);

  // The results file's nodal stresses (`nodal`, six components a node) against those the printed
  // points give, node by node; a node where an element has no printed points is passed over. A
  // problem names the node of the largest printed stress that differs, the file's peak and the
  // number of nodes that differ.
  kestrum::Status CompareNodalStresses(const PointTensors& printed, const FrdReader::NodalBlock& nodal,
                                       const StressSource& source);

  // The stresses the results file's displacements (`displacements`, three components a node) give
  // at the printed points, through each element's material at the temperatures of `step` (`deck`'s
  // initial temperatures where it holds none; its thermal strain counted when `heated`), against
  // those printed. A problem names the file's largest displacement, the point and component where
  // the two lie furthest apart, and the number of points that differ.
  kestrum::Status CompareDisplacementStresses(const SolverDeck& deck, const DeckStep& step, bool heated,
                                              const PointTensors& printed, const FrdReader::NodalBlock& displacements,
                                              const StressSource& source);

  // The results file's nodal forces (`forces`, three components a node: the force each node's
  // elements take from it, which at a support is its reaction) against those the printed stresses
  // make, the sum over the elements at the node and their points of the point's volume times the
  // stress times the node's shape function's gradient, node by node; a node where an element has
  // no printed points is passed over. Each within twice what the rounding of the printed stresses,
  // of the positions the file gives and of the file's forces explains, bounded term by term. The
  // forces the printed stresses make go to `made` (every node weighed, by id). A problem names the
  // node furthest off, both forces and the difference accepted there, and how many nodes differ.
  kestrum::Status CompareNodalForces(const PointTensors& printed, const FrdReader::NodalBlock& forces,
                                     const StressSource& source, FrdReader::NodalVectors& made);

 private:
  // The row in `ids` of each of `keys`, kept from the last call while `ids` stays the same list.
  class RowsOfIds {
   public:
    const std::vector<std::size_t>& Of(const std::vector<long>& keys, const std::vector<long>& ids);

   private:
    bool made_ = false;
    std::vector<long> ids_;
    std::vector<std::size_t> rows_;
  };

  const SolvedMesh& mesh_;
  const FieldGeometry& geometry_;  // its nodes by row, each element's points
  std::vector<bool> fromFile_;     // by row: the file gives the node's position
  std::vector<long> elementIds_;
  RowsOfIds printedRows_, displacementRows_;
};

}  // namespace fea_detail
