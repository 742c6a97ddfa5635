#include "mesh/ShapeSizes.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_CLProps.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace fea_detail {
namespace {

// Samples along an edge that is neither a line nor a circle.
constexpr int kSamplesAlongAnEdge = 16;
// Samples per face along each parameter: enough to find a web between two holes, few enough that
// a part of a few hundred faces is measured in well under a second.
constexpr int kSamplesPerDirection = 6;
// A hit nearer than this share of the body's size is the face the line starts on.
constexpr double kOwnFace = 1e-6;

struct Sample {
  gp_Pnt point;
  gp_Dir inward;
  double radius;  // smallest radius of curvature there; infinite on a plane
};

double Diagonal(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  if (box.IsVoid()) return 0.0;
  return std::sqrt(box.SquareExtent());
}

// Calls `take` with each sample of a grid over the face's parameters that lies on the face.
void SampleFace(const TopoDS_Face& face, const std::function<void(const Sample&)>& take) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  if (!(u1 > u0) || !(v1 > v0) || !std::isfinite(u1 - u0) || !std::isfinite(v1 - v0)) return;
  const BRepAdaptor_Surface surface(face);
  const double outward = face.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0;
  for (int i = 0; i < kSamplesPerDirection; ++i)
    for (int j = 0; j < kSamplesPerDirection; ++j) {
      const double u = u0 + (u1 - u0) * (i + 0.5) / kSamplesPerDirection;
      const double v = v0 + (v1 - v0) * (j + 0.5) / kSamplesPerDirection;
      if (BRepClass_FaceClassifier(face, gp_Pnt2d(u, v), Precision::Confusion()).State() != TopAbs_IN) continue;
      BRepLProp_SLProps props(surface, u, v, 2, Precision::Confusion());
      if (!props.IsNormalDefined()) continue;
      double radius = std::numeric_limits<double>::infinity();
      if (props.IsCurvatureDefined()) {
        const double bend = std::max(std::fabs(props.MaxCurvature()), std::fabs(props.MinCurvature()));
        if (bend > Precision::Confusion()) radius = 1.0 / bend;
      }
      gp_Dir inward = props.Normal();
      if (outward > 0) inward.Reverse();
      take({props.Value(), inward, radius});
    }
}

void ForEachFace(const TopoDS_Shape& shape, const std::function<void(int, const TopoDS_Face&)>& take) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  for (int i = 1; i <= faces.Extent(); ++i) take(i, TopoDS::Face(faces(i)));
}

// The wall under a sample: the distance along its inward normal to where the line leaves the
// material, when that is below `within`; infinite otherwise.
double WallAt(IntCurvesFace_ShapeIntersector& crossing, const Sample& s, double own, double within) {
  crossing.Perform(gp_Lin(s.point, s.inward), own, within);
  double wall = std::numeric_limits<double>::infinity();
  for (int k = 1; k <= crossing.NbPnt(); ++k)
    if (crossing.WParameter(k) > own) wall = std::min(wall, crossing.WParameter(k));
  return wall;
}

// Of the walls holding most of a body: the share of its volume they hold between them.
constexpr double kBulkShareOfVolume = 0.5;

struct WallPiece {
  double thickness;
  double volume;  // the prism from the sample's share of its face to the middle of the wall
};

double Bulk(std::vector<WallPiece> pieces, double volume) {
  std::sort(pieces.begin(), pieces.end(),
            [](const WallPiece& a, const WallPiece& b) { return a.thickness < b.thickness; });
  double held = 0.0;
  for (const WallPiece& piece : pieces) {
    held += piece.volume;
    if (held >= kBulkShareOfVolume * volume) return piece.thickness;
  }
  return 0.0;
}

}  // namespace

double Area(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(shape, props);
  return std::fabs(props.Mass());
}

double Volume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return std::fabs(props.Mass());
}

Walls SurveyWalls(const TopoDS_Shape& shape, double thinnerThan) {
  Walls walls;
  const double diagonal = Diagonal(shape);
  if (!(diagonal > 0.0) || !(thinnerThan > 0.0)) return walls;
  IntCurvesFace_ShapeIntersector crossing;
  crossing.Load(shape, Precision::Confusion());
  const double own = kOwnFace * diagonal;
  const double within = std::min(thinnerThan, 2.0 * diagonal);
  std::vector<WallPiece> pieces;
  ForEachFace(shape, [&](int index, const TopoDS_Face& face) {
    std::vector<double> found;
    int samples = 0;
    SampleFace(face, [&](const Sample& s) {
      ++samples;
      if (const double wall = WallAt(crossing, s, own, within); wall < within) found.push_back(wall);
    });
    if (found.empty()) return;
    const double area = Area(face);
    for (double wall : found) pieces.push_back({wall, area / samples * wall / 2.0});
    walls.faces.push_back({index, *std::min_element(found.begin(), found.end()), area});
  });
  walls.bulk = Bulk(std::move(pieces), Volume(shape));
  return walls;
}

double MeanWidth(const TopoDS_Shape& face) {
  GProp_GProps perimeter;
  BRepGProp::LinearProperties(face, perimeter);
  const double length = std::fabs(perimeter.Mass());
  return length > 0.0 ? 2.0 * Area(face) / length : 0.0;
}

std::vector<CurvedFace> FacesOfSmallRadius(const TopoDS_Shape& shape, double below) {
  std::vector<CurvedFace> found;
  ForEachFace(shape, [&](int index, const TopoDS_Face& face) {
    double radius = std::numeric_limits<double>::infinity();
    SampleFace(face, [&radius](const Sample& s) { radius = std::min(radius, s.radius); });
    if (radius < below) found.push_back({index, radius});
  });
  return found;
}

double SmallestRadius(const TopoDS_Shape& shape) {
  double smallest = 0.0;
  for (const CurvedFace& face : FacesOfSmallRadius(shape, std::numeric_limits<double>::infinity()))
    smallest = smallest > 0.0 ? std::min(smallest, face.radius) : face.radius;
  return smallest;
}

std::vector<CurvedEdge> EdgesOfSmallRadius(const TopoDS_Shape& shape, double below) {
  std::vector<CurvedEdge> found;
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
    if (BRep_Tool::Degenerated(edge)) continue;
    const BRepAdaptor_Curve curve(edge);
    double radius = std::numeric_limits<double>::infinity();
    if (curve.GetType() == GeomAbs_Circle) {
      radius = curve.Circle().Radius();
    } else if (curve.GetType() != GeomAbs_Line) {
      const double u0 = curve.FirstParameter(), u1 = curve.LastParameter();
      if (!std::isfinite(u0) || !std::isfinite(u1) || !(u1 > u0)) continue;
      for (int k = 0; k < kSamplesAlongAnEdge; ++k) {
        BRepLProp_CLProps props(curve, u0 + (u1 - u0) * (k + 0.5) / kSamplesAlongAnEdge, 2, Precision::Confusion());
        if (!props.IsTangentDefined()) continue;
        if (const double bend = std::fabs(props.Curvature()); bend > Precision::Confusion())
          radius = std::min(radius, 1.0 / bend);
      }
    }
    if (radius < below) found.push_back({i, radius});
  }
  return found;
}

}  // namespace fea_detail
