#include "mesh/MeshEstimate.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepLProp_SLProps.hxx>
#include <Bnd_Box.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mesh/ShapeSizes.h"

namespace fea_detail {
namespace {

// A regular tetrahedron's volume over its edge cubed, a regular triangle's area over its edge
// squared: the elements a size makes of a volume and the faces it makes of a surface.
const double kTetrahedronPerEdgeCubed = 1.0 / (6.0 * std::sqrt(2.0));
const double kTrianglePerEdgeSquared = std::sqrt(3.0) / 4.0;
// Lines through the body along each axis: enough that a wall a few elements thick is crossed by
// many, few enough that a body is weighed in well under a second.
constexpr double kLinesPerDirection = 3000.0;
// Along a line the size is taken this share of itself apart, but in no more than this many steps
// across a stretch inside the body: a size far too fine for the body (0.1 mm on a column 1000 long)
// is weighed in a moment all the same, its count no less than the limit it is refused by.
constexpr double kStepPerSize = 0.5;
constexpr double kMostStepsAcrossAStretch = 2000.0;
// gmsh's elements against the regular tetrahedra the sizes give of the volume and the regular
// triangles they give of the surface (its elements outnumber the volume's share where a wall is an
// element or two thick), its faces on the surface against those triangles, and the nodes of its
// meshes by their elements and boundary faces. Fitted to gmsh's meshes of thin-walled and solid
// parts, 2,900 to 222,000 nodes (docs/mesh.md, "What a mesh costs"): the nodes so counted from the
// mesh's own elements and faces came within 1 % of its nodes.
constexpr double kElementsPerVolumeEstimate = 0.588;
constexpr double kElementsPerSurfaceEstimate = 0.520;
constexpr double kBoundaryFacesPerEstimate = 1.12;
constexpr double kQuadraticNodesPerElement = 1.325;
constexpr double kQuadraticNodesPerFace = 1.033;
constexpr double kLinearNodesPerElement = 0.168;
constexpr double kLinearNodesPerFace = 0.251;
// The factor of a static step's equations (three a node), in bytes: this times nodes^1.12 times the
// body's mean thickness in elements (at least one) to the 0.3, fitted to the factors the engine
// weighs (NodeFactorisationBytes) for the same meshes.
constexpr double kFactorBytesPerNodePower = 3365.0;
constexpr double kFactorNodePower = 1.12;
constexpr double kFactorThicknessPower = 0.3;

double FactorBytesOf(const MeshEstimate& e) {
  if (!(e.nodes >= 2.0) || !(e.elements > 0.0) || !(e.area > 0.0)) return 0.0;
  const double meanSize = std::cbrt(e.volume / (kTetrahedronPerEdgeCubed * e.elements));
  const double thickness = std::max(1.0, 2.0 * e.volume / e.area / meanSize);
  return kFactorBytesPerNodePower * std::pow(e.nodes, kFactorNodePower) * std::pow(thickness, kFactorThicknessPower);
}

using Point = std::array<double, 3>;

double Distance(const Point& a, const Point& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A cell of a grid of cubes by its indexes along x, y and z (21 bits each, wrapping): the key the
// point clouds below are looked up by.
long long CellKey(long long i, long long j, long long k) {
  return ((i & 0x1fffff) << 42) | ((j & 0x1fffff) << 21) | (k & 0x1fffff);
}

// The sizes a mesh's local sizes give at a point, as the mesher's fields give them: each size
// holds within its reach of its points and grows back to the mesh's size at kSizeGrowthPerLength.
class SizeField {
 public:
  explicit SizeField(double size) : size_(size) {}

  // A cloud of points whose size is `local` within `holds` of them.
  void Add(const std::vector<Point>& points, double local, double holds) {
    if (points.empty() || !(local > 0.0) || !(local < size_)) return;
    Group& group = groups_[{local, holds}];
    group.local = local;
    group.holds = holds;
    group.cell = std::max(holds + (size_ - local) / kSizeGrowthPerLength, local);
    for (const Point& p : points) group.cells[Key(p, group.cell)].push_back(p);
  }

  double At(const Point& x) const {
    double size = size_;
    for (const auto& [key, group] : groups_) {
      if (!(group.local < size)) continue;
      // Only points nearer than where the group's size grows to the size found so far count.
      const double within = group.holds + (size - group.local) / kSizeGrowthPerLength;
      const double nearest = Nearest(group, x, within);
      if (!(nearest < within)) continue;
      size = std::min(
          size, nearest <= group.holds ? group.local : group.local + kSizeGrowthPerLength * (nearest - group.holds));
    }
    return size;
  }

 private:
  struct Group {
    double local = 0.0, holds = 0.0, cell = 0.0;
    std::unordered_map<long long, std::vector<Point>> cells;
  };

  static long long Key(const Point& p, double cell) {
    return CellKey(static_cast<long long>(std::floor(p[0] / cell)), static_cast<long long>(std::floor(p[1] / cell)),
                   static_cast<long long>(std::floor(p[2] / cell)));
  }

  // The distance to the group's nearest point, when below `within` (infinite otherwise).
  static double Nearest(const Group& group, const Point& x, double within) {
    double nearest = std::numeric_limits<double>::infinity();
    const long long i = static_cast<long long>(std::floor(x[0] / group.cell));
    const long long j = static_cast<long long>(std::floor(x[1] / group.cell));
    const long long k = static_cast<long long>(std::floor(x[2] / group.cell));
    const long long reach = static_cast<long long>(std::ceil(within / group.cell));
    for (long long a = i - reach; a <= i + reach; ++a)
      for (long long b = j - reach; b <= j + reach; ++b)
        for (long long c = k - reach; c <= k + reach; ++c) {
          const auto cell = group.cells.find(CellKey(a, b, c));
          if (cell == group.cells.end()) continue;
          for (const Point& p : cell->second) nearest = std::min(nearest, Distance(p, x));
        }
    return nearest;
  }

  double size_;
  std::map<std::pair<double, double>, Group> groups_;
};

// The walls' thickness near a point, from the survey's samples: where a size is coarser than the
// wall, its elements are as many through the wall as one, the wall's thickness over their size more
// than the size alone gives.
class WallField {
 public:
  explicit WallField(const Walls& walls) {
    for (const WallSample& s : walls.samples) reach_ = std::max(reach_, Reach(s));
    if (!(reach_ > 0.0)) return;
    for (const WallSample& s : walls.samples) cells_[Key(s.point)].push_back(&s);
  }

  // The thickness of the wall a point lies in: of the nearest sample that reaches it; infinite
  // where none does.
  double At(const Point& x) const {
    double wall = std::numeric_limits<double>::infinity(), nearest = std::numeric_limits<double>::infinity();
    if (cells_.empty()) return wall;
    const long long i = Index(x[0]), j = Index(x[1]), k = Index(x[2]);
    for (long long a = i - 1; a <= i + 1; ++a)
      for (long long b = j - 1; b <= j + 1; ++b)
        for (long long c = k - 1; c <= k + 1; ++c) {
          const auto cell = cells_.find(CellKey(a, b, c));
          if (cell == cells_.end()) continue;
          for (const WallSample* s : cell->second)
            if (const double d = Distance(s->point, x); d <= Reach(*s) && d < nearest) {
              nearest = d;
              wall = s->thickness;
            }
        }
    return wall;
  }

 private:
  // A sample stands for its wall as far as the wall is thick and half the way to the next sample.
  static double Reach(const WallSample& s) { return s.thickness + std::sqrt(s.area) / 2.0; }
  long long Index(double v) const { return static_cast<long long>(std::floor(v / reach_)); }
  long long Key(const Point& p) const { return CellKey(Index(p[0]), Index(p[1]), Index(p[2])); }

  double reach_ = 0.0;
  std::unordered_map<long long, std::vector<const WallSample*>> cells_;
};

// The field of the settings' local sizes (those below `size`) on `body`, their points as the
// mesher's distance fields take them.
SizeField FieldOf(const TopoDS_Shape& body, const MeshSettings& settings, double size) {
  SizeField field(size);
  for (const MeshSettings::LocalSize& local : settings.localSizes) {
    if (!(local.size > 0.0) || !(local.size < size)) continue;
    const double spacing = kPointSpacingPerSize * local.size;
    const double holds = std::max(local.reach, local.size) + (local.kind > 0 ? spacing / 2.0 : 0.0);
    const int most = static_cast<int>(kMostPointsAlongAnEntity);
    switch (local.kind) {
      case 2: field.Add(PointsOnFace(body, local.index, spacing, most), local.size, holds); break;
      case 1: field.Add(PointsOnEdge(body, local.index, spacing, most), local.size, holds); break;
      case 0: field.Add({VertexPoint(body, local.index)}, local.size, holds); break;
      default: field.Add({local.point}, local.size, holds); break;
    }
  }
  return field;
}

struct Crossing {
  double along;
  double weight;  // the surface a crossing stands for, over the lines' spacing squared
};

// Where a line crosses the body's faces, in order, with the inverse of the sum of the face's
// normal's components there (a crossing along an axis stands for the surface over that sum); the
// stretches inside the body between them. Crossings within `merge` of each other are one (a line
// through an edge meets both faces).
void CrossingsAlong(IntCurvesFace_ShapeIntersector& crossing, const TopoDS_Shape& body, const gp_Lin& line,
                    double length, double merge, std::vector<Crossing>& crossings,
                    std::vector<std::pair<double, double>>& inside) {
  crossings.clear();
  inside.clear();
  crossing.Perform(line, 0.0, length);
  if (!crossing.IsDone()) return;
  for (int k = 1; k <= crossing.NbPnt(); ++k) {
    const BRepAdaptor_Surface surface(crossing.Face(k));
    BRepLProp_SLProps props(surface, crossing.UParameter(k), crossing.VParameter(k), 1, Precision::Confusion());
    double weight = 1.0;
    if (props.IsNormalDefined()) {
      const gp_Dir n = props.Normal();
      weight = 1.0 / std::max(std::fabs(n.X()) + std::fabs(n.Y()) + std::fabs(n.Z()), 1.0);
    }
    crossings.push_back({crossing.WParameter(k), weight});
  }
  std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.along < b.along; });
  std::vector<Crossing> merged;
  for (const Crossing& c : crossings)
    if (merged.empty() || c.along - merged.back().along > merge) merged.push_back(c);
  crossings = std::move(merged);
  // The line starts and ends outside: stretches alternate, unless it grazes the body somewhere,
  // when each stretch is asked.
  const bool alternate = crossings.size() % 2 == 0;
  for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
    const double a = crossings[k].along, b = crossings[k + 1].along;
    bool in = k % 2 == 0;
    if (!alternate) {
      BRepClass3d_SolidClassifier classify(body, line.Location().Translated(gp_Vec(line.Direction()) * ((a + b) / 2.0)),
                                           Precision::Confusion());
      in = classify.State() == TopAbs_IN;
    }
    if (in) inside.emplace_back(a, b);
  }
}

}  // namespace

MeshEstimate EstimateMesh(const TopoDS_Shape& body, const BodySizes& asked, const MeshSettings& settings, double size) {
  const int order = asked.order;
  MeshEstimate estimate;
  if (!(size > 0.0) || !std::isfinite(size)) return estimate;
  if (TopExp_Explorer solids(body, TopAbs_SOLID); !solids.More()) return estimate;
  Bnd_Box box;
  BRepBndLib::Add(body, box);
  if (box.IsVoid()) return estimate;
  double lo[3], hi[3];
  box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  const double diagonal = std::sqrt(box.SquareExtent());
  for (int a = 0; a < 3; ++a) {
    lo[a] -= 1e-3 * diagonal;
    hi[a] += 1e-3 * diagonal;
  }
  const SizeField field = FieldOf(body, settings, size);
  const WallField walls(asked.walls);
  IntCurvesFace_ShapeIntersector intersector;
  intersector.Load(body, Precision::Confusion());
  double volumeIntegral = 0.0, surfaceIntegral = 0.0, volume = 0.0, area = 0.0;
  std::vector<Crossing> crossings;
  std::vector<std::pair<double, double>> inside;
  for (int axis = 0; axis < 3; ++axis) {
    const int b = (axis + 1) % 3, c = (axis + 2) % 3;
    const double width = hi[b] - lo[b], depth = hi[c] - lo[c], length = hi[axis] - lo[axis];
    const double spacing = std::sqrt(width * depth / kLinesPerDirection);
    const int nb = std::max(1, static_cast<int>(std::ceil(width / spacing)));
    const int nc = std::max(1, static_cast<int>(std::ceil(depth / spacing)));
    const double hb = width / nb, hc = depth / nc, share = hb * hc;
    gp_Dir along(axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0);
    for (int i = 0; i < nb; ++i)
      for (int j = 0; j < nc; ++j) {
        // Off the grid's regular places by a low-discrepancy sequence, so that no line runs along a
        // face or an edge that lies on a round figure.
        const double k = static_cast<double>(i) * nc + j;
        const double ub = std::fmod(0.5 + k * 0.7548776662466927, 1.0);
        const double uc = std::fmod(0.5 + k * 0.5698402909980532, 1.0);
        Point start{};
        start[axis] = lo[axis];
        start[b] = lo[b] + (i + ub) * hb;
        start[c] = lo[c] + (j + uc) * hc;
        const gp_Lin line(gp_Pnt(start[0], start[1], start[2]), along);
        CrossingsAlong(intersector, body, line, length, 1e-9 * diagonal, crossings, inside);
        for (const Crossing& crossing : crossings) {
          Point at = start;
          at[axis] += crossing.along;
          const double s = field.At(at);
          surfaceIntegral += share * crossing.weight / (kTrianglePerEdgeSquared * s * s);
          area += share * crossing.weight;
        }
        for (const auto& [from, to] : inside)
          for (double w = from; w < to;) {
            Point at = start;
            at[axis] += w;
            const double step =
                std::min(std::max(kStepPerSize * field.At(at), (to - from) / kMostStepsAcrossAStretch), to - w);
            at[axis] = start[axis] + w + step / 2.0;
            const double s = field.At(at);
            volumeIntegral += share / 3.0 * step / (kTetrahedronPerEdgeCubed * s * s * std::min(s, walls.At(at)));
            volume += share / 3.0 * step;
            w += step;
          }
      }
  }
  estimate.volume = volume;
  estimate.area = area;
  estimate.elements = kElementsPerVolumeEstimate * volumeIntegral + kElementsPerSurfaceEstimate * surfaceIntegral;
  estimate.boundaryFaces = kBoundaryFacesPerEstimate * surfaceIntegral;
  estimate.nodes =
      order == 1 ? kLinearNodesPerElement * estimate.elements + kLinearNodesPerFace * estimate.boundaryFaces
                 : kQuadraticNodesPerElement * estimate.elements + kQuadraticNodesPerFace * estimate.boundaryFaces;
  estimate.factorBytes = FactorBytesOf(estimate);
  return estimate;
}

}  // namespace fea_detail

namespace fea_detail {
namespace {

// The steps a default mesh is made coarser by to fit, least costly first: its walls at up to twice
// their own size, one quadratic element through them, which still reads a wall's bending within a
// percent (the open box and the channel of docs/mesh.md); then its curved faces spanned by more of
// their arc per element, which reads the peak on a fillet or at a hole low (10 % at 43 degrees).
const Coarsening kCoarsenings[] = {{0.0, 1.5}, {0.0, 2.0}, {M_PI / 8, 2.0}, {M_PI / 6, 2.0}, {M_PI / 4, 2.0}};
constexpr const char* kTestFactorMegabytes = "KESTRUM_MESH_TEST_DEFAULT_FACTOR_MB";

MeshEstimate EstimateAt(const TopoDS_Shape& body, const BodySizes& asked, const MeshSettings& settings, double size) {
  MeshSettings given = settings;
  given.defaultSize = size;
  const AppliedSizes applied = SizesApplied(body, body, given, asked);
  return EstimateMesh(body, asked, applied.settings, applied.size);
}

}  // namespace

double DefaultMeshFactorBytes() {
  const char* text = std::getenv(kTestFactorMegabytes);
  char* end = nullptr;
  const double megabytes = text && *text ? std::strtod(text, &end) : -1.0;
  return megabytes >= 0.0 && std::isfinite(megabytes) && end && *end == '\0' ? megabytes * 1024.0 * 1024.0
                                                                             : kDefaultMeshFactorBytes;
}

DefaultFit FitTheDirectSolver(const TopoDS_Shape& body, const BodySizes& asked, const MeshSettings& settings) {
  DefaultFit fit;
  fit.surveyed = fit.asked = asked;
  if (!asked.solid || settings.shell) return fit;
  const double budget = DefaultMeshFactorBytes();
  // The default's own sizes, whatever size the settings hold: the mesh sheet gives the size it
  // offered, which is the default's, and each step is weighed at its own (a size held would weigh
  // every step at the first's and find none fits where the walls set the body's size).
  MeshSettings byDefault = settings;
  byDefault.defaultSize = 0.0;
  fit.estimate = EstimateAt(body, asked, byDefault, MeshSize(byDefault, asked.own));
  if (fit.estimate.factorBytes <= budget) return fit;
  fit.uncoarsened = fit.estimate;
  for (const Coarsening& step : kCoarsenings) {
    const BodySizes coarser = Coarsened(asked, step);
    fit.coarsestStep = step;
    fit.coarsest = EstimateAt(body, coarser, byDefault, MeshSize(byDefault, coarser.own));
    if (fit.coarsest.factorBytes <= budget) {
      fit.asked = coarser;
      fit.estimate = fit.coarsest;
      fit.coarsened = true;
      return fit;
    }
  }
  fit.fits = false;
  return fit;
}

}  // namespace fea_detail

namespace fea_detail {
namespace {

// The bodies whose sizes are kept: a drawing's few meshed bodies, the last asked first.
constexpr std::size_t kBodiesKept = 4;

struct Surveyed {
  TopoDS_Shape shape;
  int order;
  std::shared_ptr<const BodySizes> sizes;
};
struct Fitted {
  TopoDS_Shape shape;
  std::string settings;
  std::shared_ptr<const DefaultFit> fit;
};

std::mutex g_keptLock;
std::deque<Surveyed> g_surveyed;
std::deque<Fitted> g_fitted;

// What a default's fit depends on beside the shape: the settings, but the size given, and the
// factor it is fitted to.
std::string FitKey(const MeshSettings& s) {
  std::ostringstream key;
  key.precision(17);
  key << DefaultMeshFactorBytes() << ' ' << s.minSize << ' ' << s.maxSize << ' ' << s.order << ' ' << s.shell << ' '
      << s.anglePerElement << ' ' << s.metresPerUnit << ' ' << s.sizeField.size();
  for (const MeshSettings::LocalSize& local : s.localSizes)
    key << '|' << local.kind << ' ' << local.index << ' ' << local.size << ' ' << local.point[0] << ' '
        << local.point[1] << ' ' << local.point[2] << ' ' << local.reach;
  return key.str();
}

template <class Kept>
void Keep(std::deque<Kept>& kept, Kept item) {
  kept.push_front(std::move(item));
  if (kept.size() > kBodiesKept) kept.pop_back();
}

}  // namespace

std::shared_ptr<const BodySizes> SurveyedSizes(const TopoDS_Shape& shape, int order) {
  {
    const std::lock_guard<std::mutex> lock(g_keptLock);
    for (const Surveyed& s : g_surveyed)
      if (s.order == order && s.shape.IsSame(shape)) return s.sizes;
  }
  // Surveyed outside the lock: another body may be asked meanwhile (two asking for one body at
  // once survey it twice, and keep either).
  auto sizes = std::make_shared<const BodySizes>(SizesAskedBy(shape, order));
  const std::lock_guard<std::mutex> lock(g_keptLock);
  Keep(g_surveyed, Surveyed{shape, order, sizes});
  return sizes;
}

std::shared_ptr<const DefaultFit> FittedDefault(const TopoDS_Shape& shape, const MeshSettings& settings) {
  const std::string key = FitKey(settings);
  {
    const std::lock_guard<std::mutex> lock(g_keptLock);
    for (const Fitted& f : g_fitted)
      if (f.settings == key && f.shape.IsSame(shape)) return f.fit;
  }
  const std::shared_ptr<const BodySizes> asked = SurveyedSizes(shape, settings.order);
  auto fit = std::make_shared<const DefaultFit>(FitTheDirectSolver(shape, *asked, settings));
  const std::lock_guard<std::mutex> lock(g_keptLock);
  Keep(g_fitted, Fitted{shape, key, fit});
  return fit;
}

}  // namespace fea_detail
