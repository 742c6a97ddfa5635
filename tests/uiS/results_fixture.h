// The result set the results tests build on: one linear tetrahedron, nodes 1..4 at the origin and
// the unit points of x, y and z, so values per node are easy to write by hand.
#pragma once
#include <memory>

#include "amg/CaeString.h"
#include "fea/AnlModel.h"
#include "fea/FerResult.h"

namespace uistest {

// A new set `name` of `model` for an analysis of `type`, meshed with the one tetrahedron and
// holding no results yet.
inline FerResultSet* AddTetSet(AnlModel& model, const char* name, AnlType type) {
  FerResultSet* set = model.NewResultSet(CaeString(name));
  auto mesh = std::make_shared<FerMesh>();
  mesh->nodeIds = {1, 2, 3, 4};
  mesh->coordinates = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  mesh->elementIds = {1};
  mesh->elementTypes = {FerMesh::kTet4};
  mesh->elementStarts = {0, 4};
  mesh->elementNodes = {1, 2, 3, 4};
  set->SetMesh(mesh);
  set->SetAnalType(type);
  return set;
}

}  // namespace uistest
