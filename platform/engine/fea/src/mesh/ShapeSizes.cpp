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
#include <atomic>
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

// Calls `take` with each sample of an nu x nv grid over the face's parameters that lies on the face.
void SampleFace(const TopoDS_Face& face, int nu, int nv, const std::function<void(const Sample&)>& take) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  if (!(u1 > u0) || !(v1 > v0) || !std::isfinite(u1 - u0) || !std::isfinite(v1 - v0)) return;
  const BRepAdaptor_Surface surface(face);
  const double outward = face.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0;
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const double u = u0 + (u1 - u0) * (i + 0.5) / nu;
      const double v = v0 + (v1 - v0) * (j + 0.5) / nv;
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

void SampleFace(const TopoDS_Face& face, const std::function<void(const Sample&)>& take) {
  SampleFace(face, kSamplesPerDirection, kSamplesPerDirection, take);
}

// The lengths of a face along its two parameters, measured across its middle: how many samples a
// grid needs along each to be so far apart.
std::array<double, 2> ParameterLengths(const TopoDS_Face& face) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  if (!(u1 > u0) || !(v1 > v0) || !std::isfinite(u1 - u0) || !std::isfinite(v1 - v0)) return {0.0, 0.0};
  const BRepAdaptor_Surface surface(face);
  constexpr int kPieces = 8;
  std::array<double, 2> lengths{0.0, 0.0};
  for (int k = 0; k < kPieces; ++k) {
    const double a = static_cast<double>(k) / kPieces, b = static_cast<double>(k + 1) / kPieces;
    const double um = (u0 + u1) / 2, vm = (v0 + v1) / 2;
    lengths[0] += surface.Value(u0 + a * (u1 - u0), vm).Distance(surface.Value(u0 + b * (u1 - u0), vm));
    lengths[1] += surface.Value(um, v0 + a * (v1 - v0)).Distance(surface.Value(um, v0 + b * (v1 - v0)));
  }
  return lengths;
}

// Samples along a side of `length` no further apart than `spacing`: at least `least`, at most
// `most`.
int SamplesAlong(double length, double spacing, int least, int most) {
  if (!(spacing > 0.0) || !std::isfinite(length / spacing)) return least;
  return std::clamp(static_cast<int>(std::ceil(length / spacing)), least, most);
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

// The sub-shape of `type` with TopExp index `index` in `shape`; a null shape when there is none.
TopoDS_Shape SubShape(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, int index) {
  TopTools_IndexedMapOfShape found;
  TopExp::MapShapes(shape, type, found);
  return index >= 1 && index <= found.Extent() ? found(index) : TopoDS_Shape();
}

// A sample's share of its face's area no wider than this share of the wall it measures, so that
// a size following the wall holds between samples.
constexpr double kSampleSpacingPerWall = 1.0;

std::atomic<long> g_surveys{0};

// Measures the walls under the samples of a grid on a face, below a thickness.
class WallProbe {
 public:
  WallProbe(const TopoDS_Shape& shape, double diagonal, double within)
      : own_(kOwnFace * diagonal), within_(std::min(within, 2.0 * diagonal)) {
    crossing_.Load(shape, Precision::Confusion());
  }

  // Appends the samples of an nu x nv grid on the face that found a wall below `within`; each
  // stands for the face's area over the grid's samples on the face.
  void Sample(const TopoDS_Face& face, int index, double area, int nu, int nv, std::vector<WallSample>& out) {
    const std::size_t first = out.size();
    int samples = 0;
    SampleFace(face, nu, nv, [&](const fea_detail::Sample& s) {
      ++samples;
      if (const double wall = WallAt(crossing_, s, own_, within_); wall < within_)
        out.push_back({{s.point.X(), s.point.Y(), s.point.Z()}, wall, 0.0, index});
    });
    for (std::size_t k = first; k < out.size(); ++k) out[k].area = area / samples;
  }

 private:
  IntCurvesFace_ShapeIntersector crossing_;
  double own_, within_;
};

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
  ++g_surveys;
  Walls walls;
  const double diagonal = Diagonal(shape);
  if (!(diagonal > 0.0) || !(thinnerThan > 0.0)) return walls;
  WallProbe probe(shape, diagonal, thinnerThan);
  std::vector<WallPiece> pieces;
  ForEachFace(shape, [&](int index, const TopoDS_Face& face) {
    const std::size_t first = walls.samples.size();
    const double area = Area(face);
    probe.Sample(face, index, area, kSamplesPerDirection, kSamplesPerDirection, walls.samples);
    if (walls.samples.size() == first) return;
    double thinnest = std::numeric_limits<double>::infinity();
    for (std::size_t k = first; k < walls.samples.size(); ++k) {
      const WallSample& s = walls.samples[k];
      pieces.push_back({s.thickness, s.area * s.thickness / 2.0});
      thinnest = std::min(thinnest, s.thickness);
    }
    walls.faces.push_back({index, thinnest, area});
  });
  walls.bulk = Bulk(std::move(pieces), Volume(shape));
  return walls;
}

void SampleThinWallsClosely(const TopoDS_Shape& shape, Walls& walls, double finerThan) {
  const double diagonal = Diagonal(shape);
  if (!(diagonal > 0.0) || !(finerThan > 0.0)) return;
  // The faces' samples are replaced whole, by those below `finerThan`: the sizes they give.
  std::vector<FaceWall> thin;
  for (const FaceWall& face : walls.faces)
    if (face.thickness < finerThan) thin.push_back(face);
  if (thin.empty()) return;
  std::vector<WallSample> kept;
  for (const WallSample& s : walls.samples)
    if (std::none_of(thin.begin(), thin.end(), [&s](const FaceWall& f) { return f.index == s.face; }))
      kept.push_back(s);
  WallProbe probe(shape, diagonal, finerThan);
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  for (const FaceWall& face : thin) {
    const TopoDS_Face& f = TopoDS::Face(faces(face.index));
    const std::array<double, 2> lengths = ParameterLengths(f);
    const double spacing = kSampleSpacingPerWall * face.thickness;
    probe.Sample(f, face.index, face.area,
                 SamplesAlong(lengths[0], spacing, kSamplesPerDirection, kMostSamplesAlongAFace),
                 SamplesAlong(lengths[1], spacing, kSamplesPerDirection, kMostSamplesAlongAFace), kept);
  }
  walls.samples = std::move(kept);
}

long WallSurveysMade() { return g_surveys.load(); }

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

std::vector<std::array<double, 3>> PointsOnFace(const TopoDS_Shape& shape, int index, double spacing, int most) {
  std::vector<std::array<double, 3>> points;
  const TopoDS_Shape found = SubShape(shape, TopAbs_FACE, index);
  if (found.IsNull()) return points;
  const TopoDS_Face& face = TopoDS::Face(found);
  const std::array<double, 2> lengths = ParameterLengths(face);
  SampleFace(face, SamplesAlong(lengths[0], spacing, 1, most), SamplesAlong(lengths[1], spacing, 1, most),
             [&points](const Sample& s) {
               points.push_back({s.point.X(), s.point.Y(), s.point.Z()});
             });
  return points;
}

std::vector<std::array<double, 3>> PointsOnEdge(const TopoDS_Shape& shape, int index, double spacing, int most) {
  std::vector<std::array<double, 3>> points;
  const TopoDS_Shape found = SubShape(shape, TopAbs_EDGE, index);
  if (found.IsNull() || BRep_Tool::Degenerated(TopoDS::Edge(found))) return points;
  const TopoDS_Edge& edge = TopoDS::Edge(found);
  const BRepAdaptor_Curve curve(edge);
  GProp_GProps props;
  BRepGProp::LinearProperties(edge, props);
  const int n = SamplesAlong(std::fabs(props.Mass()), spacing, 1, most);
  const double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
  for (int k = 0; k <= n; ++k) {
    const gp_Pnt p = curve.Value(t0 + (t1 - t0) * k / n);
    points.push_back({p.X(), p.Y(), p.Z()});
  }
  return points;
}

std::array<double, 3> VertexPoint(const TopoDS_Shape& shape, int index) {
  const TopoDS_Shape found = SubShape(shape, TopAbs_VERTEX, index);
  if (found.IsNull()) return {std::nan(""), std::nan(""), std::nan("")};
  const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(found));
  return {p.X(), p.Y(), p.Z()};
}

}  // namespace fea_detail
