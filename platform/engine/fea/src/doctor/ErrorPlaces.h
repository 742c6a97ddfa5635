// Where a mesh cannot give a right answer however its error estimate reads: a peak stress at a
// sharp inner corner, which grows without end as the elements there shrink, and a wall that bends
// with fewer than three linear elements through it, which is far too stiff. Both are found on the
// body's geometry and the mesh the results were computed on.
#pragma once

#include <optional>

class AnlModel;
class FerResultSet;
class TopoDS_Shape;

namespace fea_detail {

// An edge where the material wraps round by more than this (degrees) is a sharp inner corner. The
// stress there grows as r^(lambda - 1) (Williams' wedge, opening mode): at 190 degrees lambda is
// 0.90, so each halving of the elements raises the peak by 7 %; at 270 degrees (an L's inner
// corner) lambda is 0.54, 37 % per halving. A fillet meets its faces tangent, at 180 degrees.
inline constexpr double kSharpInnerCornerDegrees = 190.0;

// How far round an edge of a solid the material reaches (degrees), at the point of the edge
// nearest `near`: 90 at a box's edge, 270 at an L's inner corner, 180 where faces meet tangent.
// `edgeIndex` is the edge's TopExp index among the solid's edges. 0 for an index that names no edge.
double MaterialAngle(const TopoDS_Shape& solid, int edgeIndex, const double near[3]);

// Whether the node `node` of the set's mesh lies on a sharp inner corner of its body, or is a
// node of an element touching one: the corner's point nearest it in `where`. False for a node of
// a shell mesh, or of a mesh whose body or nodes on its edges are not known.
bool AtSharpInnerCorner(AnlModel& model, const FerResultSet& set, long node, double where[3]);

// Where the node `node` of the set's mesh is (native lengths); false when the mesh lacks it.
bool NodePlace(const FerResultSet& set, long node, double at[3]);

// Whether the node `node` of the set's mesh, or a node of an element touching it, is held: it does
// not move at all in the set's first displacements (a clamped face's nodes; a shell's held edge,
// at the nodes the solver puts on its middle surface). Rollers, which let a node slide, are not.
bool NearHeldNode(const FerResultSet& set, long node);

// A wall that bends with fewer than kFerLinearElementsThroughBendingWall linear elements through it.
struct ThinLinearWall {
  double thickness = 0.0;    // the wall's (native length)
  double elementSize = 0.0;  // the mean edge of the elements on its faces
};

// Linear elements fewer than kFerLinearElementsThroughBendingWall through a wall are far too stiff
// where the wall bends: a sheet 2 mm thick with one through it vibrates at twice its frequency,
// with two through it 27 % above it. Linear elements in a wall that
// stretches, or bends in its own plane, are not. A wall bends where its faces move across it more
// than along it: the spread of the displacements along the face's normal is larger than the spread
// of those in its plane, in some subset of the set. The thinnest such wall of the model's linear
// solid meshes, or none.
std::optional<ThinLinearWall> ThinLinearWallInBending(AnlModel& model, const FerResultSet& set);

}  // namespace fea_detail
