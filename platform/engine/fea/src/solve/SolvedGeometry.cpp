/*
 * Prepares the solver's mesh once for every check. FieldMeshOf flattens a SolvedMesh into vectors:
 * node ids sorted, with positions and roundings in the same order, and materials shared by
 * pointer. FieldGeometry is built from that FieldMesh, which must outlive it. For each element it
 * stores the node rows and the offset of the element's integration points in one shared vector.
 * IdRows turns node ids into rows for both.
 */
#include "solve/SolvedGeometry.h"

#include <algorithm>

#include "amg/CaeProgress.h"

namespace fea_detail {

IdRows::IdRows(const std::vector<long>& ids) {
  // Room for twice the ids: a file of ours numbers them 1..N.
  const long bound = static_cast<long>(2 * ids.size() + 16);
  long largest = -1;
  for (long id : ids)
    if (id >= 0 && id < bound) largest = std::max(largest, id);
  // The table covers only the in-bound ids. With ids {1,2,3}, the bound is 22 and largest is 3, so
  // the table has four slots and slot 0 stays kNone. An empty list gives an empty table.
  table_.assign(static_cast<std::size_t>(largest + 1), kNone);
  for (std::size_t row = 0; row < ids.size(); ++row) {
    const long id = ids[row];
    if (id >= 0 && id < bound) {
      std::size_t& held = table_[static_cast<std::size_t>(id)];
      // A repeated id keeps its first row; emplace into others_ likewise keeps the first.
      if (held == kNone) held = row;
    } else {
      others_.emplace(id, row);
    }
  }
}

std::size_t IdRows::Of(long id) const {
  // Negative ids and ids at or past the table's end are looked up in the map.
  if (id >= 0 && static_cast<std::size_t>(id) < table_.size()) return table_[static_cast<std::size_t>(id)];
  const auto found = others_.find(id);
  return found == others_.end() ? kNone : found->second;
}

namespace {

Triple3 RoundingsOf(const Triple3& position, bool fromFile) {
  if (!fromFile) return {0.0, 0.0, 0.0};
  return {FileRounding(position[0]), FileRounding(position[1]), FileRounding(position[2])};
}

}  // namespace

FieldMesh FieldMeshOf(const SolvedMesh& solved) {
  FieldMesh mesh;
  // An element without a material takes one without values: no check weighs it.
  std::unordered_map<const DeckMaterial*, std::size_t> materialRow;
  mesh.elements.reserve(solved.elements.size());
  for (const SolvedElement& element : solved.elements) {
    // Elements with the same material pointer share one row; every null-material element shares
    // one default material.
    const auto [at, added] = materialRow.emplace(element.material, mesh.materials.size());
    if (added) mesh.materials.push_back(element.material ? *element.material : DeckMaterial{});
    mesh.elements.push_back({element.id, element.kind, element.nodes, at->second});
  }
  mesh.nodeIds.reserve(solved.positions.size());
  for (const auto& [id, position] : solved.positions) mesh.nodeIds.push_back(id);
  // Sorting makes the rows follow id order, not the hash map's iteration order.
  std::sort(mesh.nodeIds.begin(), mesh.nodeIds.end());
  mesh.positions.reserve(mesh.nodeIds.size());
  mesh.roundings.reserve(mesh.nodeIds.size());
  for (long id : mesh.nodeIds) {
    const Triple3& position = solved.positions.at(id);
    const auto fromFile = solved.fromFile.find(id);
    mesh.positions.push_back(position);
    mesh.roundings.push_back(RoundingsOf(position, fromFile != solved.fromFile.end() && fromFile->second));
  }
  return mesh;
}

FieldGeometry::FieldGeometry(const FieldMesh& mesh) : mesh_(mesh), rowOf_(mesh.nodeIds) {
  work_.reserve(mesh.elements.size());
  std::size_t pointCount = 0;
  for (const FieldElement& element : mesh.elements) pointCount += static_cast<std::size_t>(PointCount(element.kind));
  points_.reserve(pointCount);
  std::vector<ElementPoint> points;
  for (const FieldElement& element : mesh.elements) {
    CaeLongStep::Tick();
    Work work;
    Triple3 at[kMaxElementNodes];
    bool placed = true;
    for (int k = 0; k < NodeCount(element.kind); ++k) {
      work.rows[k] = Row(element.nodes[k]);
      // Once a node has no row, placed stays false and no later position is read.
      placed = placed && work.rows[k] != kNoRow && work.rows[k] < mesh.positions.size();
      if (placed) at[k] = mesh.positions[work.rows[k]];
    }
    // The element's points start here in points_.
    work.first = points_.size();
    work.hasPoints = placed && ElementPoints(element.kind, at, points);
    if (work.hasPoints) points_.insert(points_.end(), points.begin(), points.end());
    work_.push_back(work);
  }
}

}  // namespace fea_detail
