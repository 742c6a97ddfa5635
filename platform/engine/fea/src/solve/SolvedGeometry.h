// The mesh the solver computed on as the checks weigh fields on it, made once for every check of a
// solve (solve/SolveModel.h): each node's row, position and the rounding of a position the
// results file gives, each element's nodes by row, its material, and its integration points (the
// solver's rule, solve/SolverElements.h) where its Jacobian is regular at each.
#pragma once

#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "solve/DeckReader.h"
#include "solve/SolvedMesh.h"
#include "solve/SolverElements.h"

namespace fea_detail {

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

struct FieldElement {
  long id = 0;
  SolverElement kind = SolverElement::Tet4;
  std::array<long, kMaxElementNodes> nodes{};  // in the solver's order
  std::size_t material = 0;                    // in FieldMesh::materials (isotropic)
};

// The mesh the solver computed on. A position the results file gives (a node the solver made) is
// that file's rounding of the solver's: `roundings` says how far each coordinate may lie from it
// (nought where the deck gives the position whole).
struct FieldMesh {
  std::vector<long> nodeIds;
  std::vector<Triple3> positions;  // per node
  std::vector<Triple3> roundings;  // per node
  std::vector<FieldElement> elements;
  std::vector<DeckMaterial> materials;
};

// The field mesh of a solved mesh (solve/SolvedMesh.h), which must be placed: its elements in the
// same order, each node once.
FieldMesh FieldMeshOf(const SolvedMesh& solved);

// What the checks work out from a mesh alone, once for all of them: each node's row in the mesh,
// and each element's nodes by row and its integration points (the solver's rule,
// solve/SolverElements.h) where its Jacobian is regular at each. The mesh must outlive it.
class FieldGeometry {
 public:
  static constexpr std::size_t kNoRow = IdRows::kNone;

  explicit FieldGeometry(const FieldMesh& mesh);

  const FieldMesh& Mesh() const { return mesh_; }
  std::size_t Row(long id) const { return rowOf_.Of(id); }  // or kNoRow
  bool HasPoints(std::size_t element) const { return work_[element].hasPoints; }
  const ElementPoint* Points(std::size_t element) const { return &points_[work_[element].first]; }
  const std::array<std::size_t, kMaxElementNodes>& Rows(std::size_t element) const { return work_[element].rows; }
  const Triple3& Rounding(std::size_t row) const { return mesh_.roundings[row]; }

 private:
  struct Work {
    std::array<std::size_t, kMaxElementNodes> rows{};
    std::size_t first = 0;
    bool hasPoints = false;
  };
  const FieldMesh& mesh_;
  IdRows rowOf_;
  std::vector<Work> work_;
  std::vector<ElementPoint> points_;
};

}  // namespace fea_detail
