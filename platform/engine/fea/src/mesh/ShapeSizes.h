// What a body's geometry asks of an element size: how thin its walls are and how tight its curved
// faces bend. Both are measured on the solid itself, not its bounding box, so a tube or a thin web
// inside a large part is seen.
#pragma once

#include <array>
#include <vector>

class TopoDS_Shape;

namespace fea_detail {

struct FaceWall {
  int index;         // TopExp index among the shape's faces
  double thickness;  // the thinnest wall sampled on the face
  double area;       // the face's
};

// One point where a wall was measured: on a face, with the wall under it.
struct WallSample {
  std::array<double, 3> point;
  double thickness;
  double area;  // the share of its face's area the sample stands for
  int face;     // TopExp index
};

// The walls of a solid thinner than `thinnerThan`. A wall is measured from a grid of points on each
// face: along the inward normal to where the line leaves the material again. A tube's wall, not its
// diameter; a web between two holes.
struct Walls {
  // The wall that holds most of the body: the smallest thickness such that the walls no thicker
  // than it hold half the body's volume or more (a sample stands for the prism from its face to
  // the middle of the wall). 0 when the walls below `thinnerThan` hold less than that: a chunky
  // body, or one whose thin walls are a small part of it.
  double bulk = 0.0;
  // Every face with a wall sampled on it, with its thinnest.
  std::vector<FaceWall> faces;
  // Every sample that found a wall, where it was found: a wall's thickness place by place, so that
  // a fin thick at its root and thin at its tip is known as both.
  std::vector<WallSample> samples;
};
Walls SurveyWalls(const TopoDS_Shape& shape, double thinnerThan);

// Measures again, more closely, the faces whose walls are thinner than `finerThan` somewhere: their
// samples are replaced by a grid about as far apart as the thinnest wall found on the face (at
// least the survey's own grid, at most kMostSamplesAlongAFace along each side), so that a size
// that follows the wall from place to place holds between the samples. `walls` is a survey of
// `shape` at least that fine.
constexpr int kMostSamplesAlongAFace = 96;
void SampleThinWallsClosely(const TopoDS_Shape& shape, Walls& walls, double finerThan);

// How many wall surveys this process has made: the survey is made once for a mesh, whatever asks
// for the sizes it gives (the size offered, the element-count check, the mesher).
long WallSurveysMade();

// The area of a shape's faces and the volume of its solids.
double Area(const TopoDS_Shape& shape);
double Volume(const TopoDS_Shape& shape);

// A face's mean width, twice its area over its perimeter: a long strip's width, half a square's
// side. 0 for a face without area or edges.
double MeanWidth(const TopoDS_Shape& face);

struct CurvedFace {
  int index;      // TopExp index among the shape's faces
  double radius;  // the smallest radius of curvature sampled on it
};

// The faces whose smallest radius of curvature is below `below` (fillets, small holes), with that
// radius.
std::vector<CurvedFace> FacesOfSmallRadius(const TopoDS_Shape& shape, double below);

// The smallest radius of curvature of any face; 0 for a shape without curved faces.
double SmallestRadius(const TopoDS_Shape& shape);

struct CurvedEdge {
  int index;      // TopExp index among the shape's edges
  double radius;  // the smallest radius of curvature sampled along it
};

// The edges whose smallest radius of curvature is below `below` (the rim of a hole through a face
// meshed as shells), with that radius.
std::vector<CurvedEdge> EdgesOfSmallRadius(const TopoDS_Shape& shape, double below);

// Points on a face (TopExp index in `shape`) or an edge, no further apart than `spacing` (but at
// most `most` along each side): where a size given on it is measured from.
std::vector<std::array<double, 3>> PointsOnFace(const TopoDS_Shape& shape, int face, double spacing, int most);
std::vector<std::array<double, 3>> PointsOnEdge(const TopoDS_Shape& shape, int edge, double spacing, int most);
std::array<double, 3> VertexPoint(const TopoDS_Shape& shape, int vertex);

}  // namespace fea_detail
