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

// The row of each id in a list of ids; the first row where an id comes twice. Our decks number
// nodes and elements 1..N: ids up to a bound set by the list's length are held in a table indexed
// by the id, any others in a hash map, so that no id read from a file sizes an allocation.
class IdRows {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  explicit IdRows(const std::vector<long>& ids);
  // The row of `id`, or kNone.
  std::size_t Of(long id) const;

 private:
  std::vector<std::size_t> table_;  // by id, below the bound
  std::unordered_map<long, std::size_t> others_;
};

// The comparisons of the stresses printed at the points of each result case or mode with the
// results file's, on one mesh. What depends on the mesh alone (each element's points at the
// positions of its nodes, each node's position and rounding) is worked out once for all of them;
// the rows of a case's printed elements and of its nodes are worked out again only where its list
// of ids is not the last case's.
class PointStressChecks {
 public:
  explicit PointStressChecks(const SolvedMesh& mesh);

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

 private:
  // An element's nodes by their number in `nodeIds_`, and its points in `points_` when its
  // Jacobian is regular at each.
  struct ElementWork {
    std::array<std::size_t, kMaxElementNodes> nodes{};
    std::size_t firstPoint = 0;
    bool hasPoints = false;
  };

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
  std::vector<long> nodeIds_;  // each node of the elements once
  IdRows nodeNumbers_;         // id -> number in nodeIds_
  std::vector<Triple3> positions_;
  std::vector<std::array<double, 3>> positionRoundings_;  // none where the deck gives the position
  std::vector<bool> fromFile_;
  std::vector<long> elementIds_;
  std::vector<ElementWork> elements_;
  std::vector<ElementPoint> points_;
  RowsOfIds printedRows_, displacementRows_;
};

}  // namespace fea_detail
