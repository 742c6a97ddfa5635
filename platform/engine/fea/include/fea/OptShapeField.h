// The model-shape field a shape optimisation run leaves in its job's results file: on the result
// model's meshes (the starting design), for each node the vector that carries it onto the final
// design (see AmgCarryMesh). The file is a solver results file in SI units: the meshes' nodes and
// elements, then one displacement block (quantity FerQtyDisplacement) holding the vectors, so
// that the results reader makes it a result set the results window shows as a deformed shape.
#pragma once

#include <filesystem>
#include <vector>

#include "amg/CaeVector.h"
#include "kestrum/result.h"

class AmgMesh;

// One mesh and the position of each of its nodes on the final design (AmgMesh::Nodes order).
struct OptShapeFieldPart {
  const AmgMesh* mesh = nullptr;
  std::vector<CaeVector> carried;
};

// Writes the field (replacing the file, atomically); the meshes' coordinates are native lengths.
// A node shared by two meshes is written once. Refused: no part, a position count that does not
// match its mesh, an element that is not a tetrahedron or triangle, a value that is not finite.
kestrum::Status OptWriteShapeField(const std::filesystem::path& file, const std::vector<OptShapeFieldPart>& parts);
