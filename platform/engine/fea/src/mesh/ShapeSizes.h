// What a body's geometry asks of an element size: how thin its walls are and how tight its curved
// faces bend. Both are measured on the solid itself, not its bounding box, so a tube or a thin web
// inside a large part is seen.
#pragma once

#include <vector>

class TopoDS_Shape;

namespace fea_detail {

// The thinnest wall of a solid: the shortest distance from a point of its surface, along the
// inward normal, to where that line leaves the material again. Points are sampled on a grid over
// each face. A tube's wall, not its diameter; 0 when nothing was found (no faces, no solid).
double ThinnestWall(const TopoDS_Shape& shape);

struct CurvedFace {
  int index;      // TopExp index among the shape's faces
  double radius;  // the smallest radius of curvature sampled on it
};

// The faces whose smallest radius of curvature is below `below` (fillets, small holes), with that
// radius.
std::vector<CurvedFace> FacesOfSmallRadius(const TopoDS_Shape& shape, double below);

// The smallest radius of curvature of any face; 0 for a shape without curved faces.
double SmallestRadius(const TopoDS_Shape& shape);

}  // namespace fea_detail
