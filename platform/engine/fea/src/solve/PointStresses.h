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

#include <string>

#include "fea/FrdReader.h"
#include "kestrum/result.h"
#include "solve/DatReader.h"
#include "solve/DeckReader.h"
#include "solve/SolvedMesh.h"

namespace fea_detail {

// The share of a printed figure its rounding may take: the printed output keeps 7 significant
// digits.
inline constexpr double kPrintedRounding = 5e-7;

// How much more than the rounding of the files' digits explains two figures may differ by: the
// rounding is bounded term by term; the margin takes what the solver's own arithmetic adds.
inline constexpr double kRoundingMargin = 2.0;

// What names a comparison in a message: the result case or mode, and the two files.
struct StressSource {
  std::string where;    // "result case 1", "mode 2"
  std::string frdName;  // the results file's name
  std::string datName;  // the printed output's name
};

// The results file's nodal stresses (`nodal`, six components a node) against those the printed
// points give, node by node; a node where an element has no printed points is passed over. A
// problem names the node of the largest printed stress that differs, the file's peak and the
// number of nodes that differ.
kestrum::Status CompareNodalStresses(const SolvedMesh& mesh, const PointTensors& printed,
                                     const FrdReader::NodalBlock& nodal, const StressSource& source);

// The stresses the results file's displacements (`displacements`, three components a node) give
// at the printed points, through each element's material at the temperatures of `step` (`deck`'s
// initial temperatures where it holds none; its thermal strain counted when `heated`), against
// those printed. A problem names the file's largest displacement, the point and component where
// the two lie furthest apart, and the number of points that differ.
kestrum::Status CompareDisplacementStresses(const SolvedMesh& mesh, const SolverDeck& deck, const DeckStep& step,
                                            bool heated, const PointTensors& printed,
                                            const FrdReader::NodalBlock& displacements, const StressSource& source);

}  // namespace fea_detail
