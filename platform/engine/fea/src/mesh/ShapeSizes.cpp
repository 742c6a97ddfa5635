#include "mesh/ShapeSizes.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepTools.hxx>
#include <Bnd_Box.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace fea_detail {
namespace {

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

}  // namespace

double ThinnestWall(const TopoDS_Shape& shape) {
  const double diagonal = Diagonal(shape);
  if (!(diagonal > 0.0)) return 0.0;
  IntCurvesFace_ShapeIntersector crossing;
  crossing.Load(shape, Precision::Confusion());
  const double own = kOwnFace * diagonal;
  double thinnest = std::numeric_limits<double>::infinity();
  ForEachFace(shape, [&](int, const TopoDS_Face& face) {
    SampleFace(face, [&](const Sample& s) {
      crossing.Perform(gp_Lin(s.point, s.inward), own, std::min(thinnest, 2.0 * diagonal));
      for (int k = 1; k <= crossing.NbPnt(); ++k)
        if (crossing.WParameter(k) > own) thinnest = std::min(thinnest, crossing.WParameter(k));
    });
  });
  return std::isfinite(thinnest) ? thinnest : 0.0;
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

}  // namespace fea_detail
