// Carrying a generated solid mesh onto another design of its body: the same topology, the
// geometry changed (a parameter of the part moved). The nodes keep their ids and the elements
// their nodes, so results and node lists of one design compare with the other's without the
// noise a new mesh brings.
//
// Sub-shapes are matched by their persistent names when the caller gives the match, else by their
// index in TopExp::MapShapes, which a regenerated part keeps while its features and topology stay. Each node on a
// vertex goes onto the new vertex; each node on an edge to the same fraction of the new edge's parameter range; each
// corner node on a face follows the harmonic extension of its face's edge displacements over the face's mesh and is
// then put onto the new surface. Corner nodes inside the body follow the harmonic extension of the boundary
// displacement over the element edges. A mid-side node off the edges keeps its offset from the mid-point of its
// edge's corners (then, on a face, is put onto the new surface); one halfway between its corners and off its face
// or edge (an element straightened because curved it was inside out) stays halfway. When that would turn or flatten an
// element, the extensions are solved again with each edge weighted by 1 / length, so that a fine mesh round a feature
// moves with it nearly rigidly and the coarse mesh around takes up the change.
//
// The carry is refused ("cannot carry: ...") when the two shapes differ in topology (counts or
// kinds of vertices, edges and faces), the mesh was not generated on sub-shapes, an element would
// invert (quadratic ones: a negative Jacobian at a corner, mid-edge or centre), or an element's
// quality would fall below kCarryQualityRatio of its own, or below kCarryQualityFloor (an element
// made near the floor only when it would lose more than kCarryQualityNearFloor of its own).
#pragma once

#include <vector>

#include "amg/CaeVector.h"
#include "kestrum/result.h"

class AmgMesh;
class CaeNode;
class TopoDS_Shape;

// Least mean-ratio quality (1 for a regular tetrahedron) of a carried corner tetrahedron.
inline constexpr double kCarryQualityFloor = 0.02;
// Least fraction of its quality before the carry a carried tetrahedron keeps.
inline constexpr double kCarryQualityRatio = 0.25;
// Least fraction of its quality a tetrahedron made near the floor keeps when carried below it: a
// flat element the mesher made at 0.0207 refused the whole carry for falling 5 % to 0.0196.
inline constexpr double kCarryQualityNearFloor = 0.5;

// Which sub-shape of the new design each one of the old is, found again by a persistent name:
// for each kind (0 vertex, 1 edge, 2 face), entry i - 1 is the TopExp index in `onto` of the old
// design's sub-shape i (0: not found, which refuses the carry). Empty kinds match index for index.
struct AmgShapeMatch {
  std::vector<int> index[3];
};

// The positions of the mesh's nodes (in AmgMesh::Nodes order) carried from the body `from` (on
// which the mesh was generated) onto `onto`, sub-shapes matched by `match` when given; the mesh
// itself is not changed.
kestrum::Result<std::vector<CaeVector>> AmgCarryMesh(const AmgMesh& mesh, const TopoDS_Shape& from,
                                                     const TopoDS_Shape& onto, const AmgShapeMatch* match = nullptr);

// Whether a carried tetrahedron of quality `after` (AmgTetQuality, signed as before the carry)
// keeps its shape well enough, its quality `before` the carry.
bool AmgCarriedQualityKept(double before, double after);

// The mean-ratio quality of a tetrahedron's corners: 1 regular, 0 flat; negative when inverted
// (its signed volume negative).
double AmgTetQuality(const CaeVector& a, const CaeVector& b, const CaeVector& c, const CaeVector& d);

// Puts a mesh's nodes at carried positions for as long as it lives, then back where they were.
class AmgCarriedNodes {
 public:
  AmgCarriedNodes(const AmgMesh& mesh, const std::vector<CaeVector>& positions);
  ~AmgCarriedNodes();
  AmgCarriedNodes(const AmgCarriedNodes&) = delete;
  AmgCarriedNodes& operator=(const AmgCarriedNodes&) = delete;

 private:
  std::vector<CaeNode*> nodes_;
  std::vector<CaeVector> before_;
};
