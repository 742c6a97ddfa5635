#include "mesh/GmshMesher.h"

#include <dlfcn.h>
#include <gmsh.h>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <tuple>
#include <unordered_map>

#include "amg/CaeConfig.h"
#include "fea/MeshValidity.h"
#include "mesh/MeshEstimate.h"
#include "mesh/ShapeSizes.h"

namespace fea_detail {
namespace {

std::mutex g_gmshLock;
bool g_gmshStarted = false;

// gmsh element type numbers.
constexpr int kLine2 = 1, kTri3 = 2, kTet4 = 4, kTri6 = 9, kTet10 = 11, kLine3 = 8;

// gmsh numbers the last two mid-edge nodes of a quadratic tetrahedron the other way round from
// the solver: (2,3) then (1,3) against (1,3) then (2,3).
constexpr int kTet10FromGmsh[10] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 8};
constexpr int kTetFaceCorners[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {2, 3, 0}};
// Mesh.HighOrderOptimize: optimisation of the curved mesh's worst elements and their neighbours (the
// elastic analogy, 2, solves over the whole mesh and takes minutes).
constexpr int kOptimiseWorst = 1;

// FLTK, which gmsh is linked with, reads its option files at its first Fl::option call and writes
// both back: the system's /etc/fltk/fltk.org/fltk.prefs (a run as root rewrites it) and
// ~/.fltk/fltk.org/fltk.prefs. gmsh's initialisation makes that call (the tooltips option). FLTK
// has no switch for it but its own mark that the files were read, Fl::options_read_, a byte of
// its data that the library exports: set, the files are neither read nor written. No FLTK window
// is ever opened, so the options they hold do not matter. Without the mark (another FLTK) nothing
// changes.
void KeepFltkFromItsOptionFiles() {
  if (void* mark = ::dlsym(RTLD_DEFAULT, "_ZN2Fl13options_read_E")) *static_cast<unsigned char*>(mark) = 1;
}

// gmsh keeps its temporary file, ".gmsh-tmp" (General.TmpFileName), in its home folder: $GMSH_HOME,
// else $HOME. It removes that file whenever its model is cleared (gmsh::clear), so in the user's
// home it would remove a file of the user's. Its home is the scratch folder instead, read once when
// gmsh starts. No scratch folder: a folder that cannot exist, where its removal finds nothing.
void KeepGmshFromTheHome() {
  const std::optional<std::filesystem::path> scratch = CaeConfig::ScratchDirectory();
  const std::string home = scratch ? scratch->string() : std::string("/nonexistent/kestrum-gmsh-home");
  // Set under the gmsh lock, once per process, before gmsh reads it.
  ::setenv("GMSH_HOME", home.c_str(), 1);
}

// Starts gmsh once per process, quietly; the caller holds the lock.
void StartGmsh() {
  if (g_gmshStarted) return;
  KeepFltkFromItsOptionFiles();
  KeepGmshFromTheHome();
  gmsh::initialize(0, nullptr, false);
  gmsh::option::setNumber("General.Terminal", 0);
  gmsh::option::setNumber("General.Verbosity", 1);
  g_gmshStarted = true;
}

// An error gmsh logged while it meshed, in its words.
struct GmshError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// gmsh reports an error by throwing from where it met it (General.AbortOnError 2, its API's
// default), also from inside its OpenMP loops (the surface mesher's), where no handler can catch
// it and the program ends. For the lifetime of this object it only logs its errors.
class ErrorsLogged {
 public:
  ErrorsLogged() { gmsh::option::setNumber("General.AbortOnError", 0); }
  ~ErrorsLogged() {
    try {
      gmsh::option::setNumber("General.AbortOnError", kThrowOnError);
    } catch (...) {}
  }
  ErrorsLogged(const ErrorsLogged&) = delete;
  ErrorsLogged& operator=(const ErrorsLogged&) = delete;

 private:
  static constexpr int kThrowOnError = 2;
};

constexpr char kErrorLine[] = "Error: ";

// The errors in gmsh's log since the model was started, in its words.
std::vector<std::string> LoggedErrors() {
  std::vector<std::string> log, errors;
  try {
    gmsh::logger::get(log);
  } catch (...) {}
  for (const std::string& line : log)
    if (line.rfind(kErrorLine, 0) == 0) errors.push_back(line.substr(std::strlen(kErrorLine)));
  return errors;
}

// Meshes up to `dim` with gmsh's errors logged; the first one logged fails the mesh (GmshError).
// One call for all dimensions: made one at a time, the mesh comes out numbered, and so made,
// differently.
void GenerateUpTo(int dim) {
  const std::size_t before = LoggedErrors().size();
  const ErrorsLogged logged;
  gmsh::model::mesh::generate(dim);
  if (const std::vector<std::string> errors = LoggedErrors(); errors.size() > before) throw GmshError(errors[before]);
}

struct Measure {
  double centre[3];
  double size;  // length, area or 0 for a vertex
};

Measure OccMeasure(const TopoDS_Shape& sub, int kind) {
  Measure m{{0, 0, 0}, 0};
  if (kind == 0) {
    gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(sub));
    m = {{p.X(), p.Y(), p.Z()}, 0};
    return m;
  }
  GProp_GProps props;
  if (kind == 1)
    BRepGProp::LinearProperties(sub, props);
  else if (kind == 2)
    BRepGProp::SurfaceProperties(sub, props);
  else
    BRepGProp::VolumeProperties(sub, props);
  gp_Pnt c = props.CentreOfMass();
  return {{c.X(), c.Y(), c.Z()}, props.Mass()};
}

Measure GmshMeasure(int dim, int tag) {
  if (dim == 0) {
    double x0, y0, z0, x1, y1, z1;
    gmsh::model::getBoundingBox(0, tag, x0, y0, z0, x1, y1, z1);
    return {{(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2}, 0};
  }
  Measure m{{0, 0, 0}, 0};
  gmsh::model::occ::getMass(dim, tag, m.size);
  gmsh::model::occ::getCenterOfMass(dim, tag, m.centre[0], m.centre[1], m.centre[2]);
  return m;
}

double Mismatch(const Measure& a, const Measure& b, double scale) {
  double d = 0;
  for (int i = 0; i < 3; ++i) d += (a.centre[i] - b.centre[i]) * (a.centre[i] - b.centre[i]);
  return std::sqrt(d) / scale + std::fabs(a.size - b.size) / std::max(std::max(a.size, b.size), 1e-300);
}

// gmsh tag -> TopExp index for one kind, by nearest measure; 0 where no sub-shape fits.
std::unordered_map<int, int> MatchEntities(const TopoDS_Shape& shape, int kind, double scale) {
  static const TopAbs_ShapeEnum kTypes[3] = {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE};
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(shape, kTypes[kind], map);
  std::vector<Measure> occ;
  for (int i = 1; i <= map.Extent(); ++i) occ.push_back(OccMeasure(map(i), kind));
  std::vector<bool> used(occ.size(), false);
  gmsh::vectorpair entities;
  gmsh::model::getEntities(entities, kind);
  std::unordered_map<int, int> result;
  for (const auto& [dim, tag] : entities) {
    const Measure g = GmshMeasure(dim, tag);
    int best = -1;
    double bestMismatch = 1e-3;
    for (std::size_t i = 0; i < occ.size(); ++i) {
      if (used[i]) continue;
      const double mismatch = Mismatch(g, occ[i], scale);
      if (mismatch < bestMismatch) {
        bestMismatch = mismatch;
        best = static_cast<int>(i);
      }
    }
    if (best >= 0) {
      used[best] = true;
      result[tag] = best + 1;
    }
  }
  return result;
}

// The mesher works in metres (see MeshSettings::metresPerUnit): the shape and every length of the
// settings are scaled on the way in, the nodes (and where an error happened) on the way out.
bool ValidUnit(double metresPerUnit) { return std::isfinite(metresPerUnit) && metresPerUnit > 0.0; }

TopoDS_Shape InMetres(const TopoDS_Shape& shape, double metresPerUnit) {
  if (metresPerUnit == 1.0) return shape;
  gp_Trsf scale;
  scale.SetScale(gp_Pnt(0, 0, 0), metresPerUnit);
  BRepBuilderAPI_Transform scaled(shape, scale, true);
  if (!scaled.IsDone()) throw std::runtime_error("the body cannot be scaled to metres for meshing");
  return scaled.Shape();
}

MeshSettings InMetres(const MeshSettings& given) {
  const double f = given.metresPerUnit;
  MeshSettings s = given;
  s.metresPerUnit = 1.0;
  s.defaultSize *= f;
  s.minSize *= f;
  s.maxSize *= f;
  for (MeshSettings::LocalSize& local : s.localSizes) {
    local.size *= f;
    local.reach *= f;
    for (double& x : local.point) x *= f;
  }
  for (std::array<double, 16>& tet : s.sizeField)
    for (double& value : tet) value *= f;  // corners and sizes alike are lengths
  return s;
}

// `sub`, a sub-shape of `body`, as the same sub-shape of `copy`, a copy of `body` in metres, so that
// its faces and edges are found among the copy's; scaled on its own where `body` does not hold it.
TopoDS_Shape SubShapeInCopy(const TopoDS_Shape& sub, const TopoDS_Shape& body, const TopoDS_Shape& copy,
                            double metresPerUnit) {
  TopTools_IndexedMapOfShape original, copied;
  TopExp::MapShapes(body, sub.ShapeType(), original);
  TopExp::MapShapes(copy, sub.ShapeType(), copied);
  const int index = original.FindIndex(sub);
  if (index < 1 || original.Extent() != copied.Extent()) return InMetres(sub, metresPerUnit);
  return copied(index).Oriented(sub.Orientation());
}

void BackFromMetres(MeshOutcome& out, double metresPerUnit) {
  if (metresPerUnit == 1.0) return;
  for (std::array<double, 3>& node : out.nodes)
    for (double& x : node) x /= metresPerUnit;
}

// Every mesh follows its curved faces: at most this arc per element, whatever else it asks, so that
// a hole or round is never spanned by a few chords.
constexpr double kMostArcPerElement = M_PI / 4;
// gmsh's curvature sizing: elements per full circle, from the mesh's own angle when it scales by
// curvature, and no fewer than the curved faces need.
int ElementsPerCircle(const MeshSettings& s) {
  const int fillets = static_cast<int>(std::ceil(2 * M_PI / kMostArcPerElement));
  if (!(s.anglePerElement > 0)) return fillets;
  return std::max(fillets, static_cast<int>(std::ceil(2 * M_PI / s.anglePerElement)));
}

bool IsSolid(const TopoDS_Shape& shape) {
  TopExp_Explorer solids(shape, TopAbs_SOLID);
  return solids.More();
}

// The TopExp index in `body` of the `kind` sub-shape at `index` of `shape`, a sub-shape of it; 0
// where `body` has no such sub-shape.
int IndexInBody(const TopoDS_Shape& shape, const TopoDS_Shape& body, TopAbs_ShapeEnum kind, int index) {
  if (shape.IsSame(body)) return index;
  TopTools_IndexedMapOfShape own, theirs;
  TopExp::MapShapes(shape, kind, own);
  TopExp::MapShapes(body, kind, theirs);
  return index >= 1 && index <= own.Extent() ? theirs.FindIndex(own(index)) : 0;
}

// The settings with a local size on every curve of `shape` that elements of `size` would span by
// more than `arc` (0: kArcPerElementOnCurvedFaces), no finer than the mesh's minimum: its curved
// faces and, for a face meshed as shells, its curved edges too (a hole's rim bounds no face of such
// a mesh). Named by their indexes in `body`, the solid that `shape` is or lies on.
MeshSettings FollowingCurves(const MeshSettings& s, const TopoDS_Shape& shape, const TopoDS_Shape& body, double size,
                             double arc = 0.0) {
  if (!(arc > 0.0)) arc = kArcPerElementOnCurvedFaces;
  MeshSettings following = s;
  const double below = size / arc;
  const auto follow = [&](int kind, int index, double radius) {
    const double local = std::max(radius * arc, std::max(s.minSize, 0.0));
    if (index > 0 && local < size) following.localSizes.push_back({kind, index, local, {0, 0, 0}});
  };
  for (const CurvedFace& face : FacesOfSmallRadius(shape, below))
    follow(2, IndexInBody(shape, body, TopAbs_FACE, face.index), face.radius);
  if (!IsSolid(shape))
    for (const CurvedEdge& edge : EdgesOfSmallRadius(shape, below))
      follow(1, IndexInBody(shape, body, TopAbs_EDGE, edge.index), edge.radius);
  return following;
}

// The smallest radius of curvature of the shape's faces and, for a face meshed as shells, of its
// edges; 0 where nothing is curved.
double SmallestCurve(const TopoDS_Shape& shape) {
  double smallest = SmallestRadius(shape);
  if (!IsSolid(shape))
    for (const CurvedEdge& edge : EdgesOfSmallRadius(shape, std::numeric_limits<double>::infinity()))
      smallest = smallest > 0.0 ? std::min(smallest, edge.radius) : edge.radius;
  return smallest;
}

// The mesh's minimum bounds the sizes the mesher chooses itself (the default size, the fillets'
// sizes, the finer faces where curving would turn elements). What the mesh was given is made even
// below it: a local size, a size field from the results' error estimate, the sizes its own angle
// per element gives on its tightest curve.
double SmallestSize(const MeshSettings& s, const TopoDS_Shape& shape) {
  if (!(s.minSize > 0)) return 0.0;
  double smallest = s.minSize;
  for (const MeshSettings::LocalSize& local : s.localSizes)
    if (local.size > 0) smallest = std::min(smallest, local.size);
  for (const std::array<double, 16>& tet : s.sizeField)
    for (std::size_t corner = 12; corner < tet.size(); ++corner) smallest = std::min(smallest, tet[corner]);
  if (s.anglePerElement > 0)
    if (const double radius = SmallestCurve(shape); radius > 0)
      smallest = std::min(smallest, radius * 2 * M_PI / std::ceil(2 * M_PI / s.anglePerElement));
  return smallest;
}

void ApplySizes(const MeshSettings& s, const TopoDS_Shape& shape, double size) {
  gmsh::option::setNumber("Mesh.MeshSizeMax", size);
  gmsh::option::setNumber("Mesh.MeshSizeMin", SmallestSize(s, shape));
  gmsh::option::setNumber("Mesh.MeshSizeFromCurvature", ElementsPerCircle(s));
  // Imported points carry sizes of their own that would override the default size.
  gmsh::option::setNumber("Mesh.MeshSizeFromPoints", 0);
  gmsh::option::setNumber("Mesh.MeshSizeExtendFromBoundary", 1);
  gmsh::option::setNumber("Mesh.ElementOrder", s.order == 1 ? 1 : 2);
  gmsh::option::setNumber("Mesh.SecondOrderLinear", s.straightEdges ? 1 : 0);
  gmsh::option::setNumber("Mesh.Algorithm", 6);
  gmsh::option::setNumber("Mesh.Algorithm3D", 1);
  gmsh::option::setNumber("Mesh.Optimize", 1);
  // Untangling runs after generation (Untangle), where its failure does not fail the mesh.
  gmsh::option::setNumber("Mesh.HighOrderOptimize", 0);
}

// Curved elements near a small fillet or hole can turn inside out: gmsh's high-order optimisation
// moves the mid-side nodes of the worst to untangle them. It throws when it cannot bring every
// element above its threshold; what it leaves inverted is straightened after (MakeValid).
void Untangle(const MeshSettings& s) {
  if (s.order == 1 || s.straightEdges) return;
  gmsh::option::setNumber("Mesh.HighOrderOptimize", kOptimiseWorst);
  try {
    gmsh::model::mesh::optimize("HighOrder");
  } catch (...) {}
  gmsh::option::setNumber("Mesh.HighOrderOptimize", 0);
}

// Straightens the elements gmsh left inverted; with joined meshes, a mid-side node two bodies share
// moves in both. A mesh still inverted fails, at its first inverted element.
void MakeValid(const std::vector<MeshOutcome*>& outs) {
  std::vector<AmgValidity> found(outs.size());
  std::vector<int> straightened(outs.size(), 0);
  for (bool shareMoved = true; shareMoved;) {
    shareMoved = false;
    std::map<long, std::array<double, 3>> moved;
    for (std::size_t i = 0; i < outs.size(); ++i) {
      MeshOutcome& out = *outs[i];
      found[i] = AmgStraightenInverted(out.nodes, out.connectivity, out.nodesPerElement);
      straightened[i] += found[i].straightened;
      if (!out.nodeNumbers.empty())
        for (int node : found[i].movedNodes) moved[out.nodeNumbers[node]] = out.nodes[node];
    }
    for (MeshOutcome* out : outs)
      for (std::size_t node = 0; node < out->nodeNumbers.size(); ++node)
        if (const auto at = moved.find(out->nodeNumbers[node]); at != moved.end() && out->nodes[node] != at->second) {
          out->nodes[node] = at->second;
          shareMoved = true;
        }
  }
  for (std::size_t i = 0; i < outs.size(); ++i) {
    MeshOutcome& out = *outs[i];
    out.straightened = straightened[i];
    if (found[i].inverted == 0) continue;
    out.ok = false;
    out.error = std::to_string(found[i].inverted) +
                " elements are inside out (their Jacobian changes sign) even with straight edges";
    out.errorLocation = found[i].invertedAt;
  }
}

// Where curving onto the geometry would turn elements inside out, the elements are large against the
// curvature there: those curved faces are meshed again this many times finer, so that the elements
// follow the face instead of being straightened across it (the bracket's 4 mm fillet under 8 mm
// elements, an eighth: its peak stress as a refined fillet gives it).
constexpr double kFinerWhereTooCoarseToCurve = 8.0;

// The curved faces (TopExp indexes in `body`) holding a mid-side node that straightening would move.
std::vector<int> CurvedFacesTooCoarseToCurve(const MeshOutcome& out, const TopoDS_Shape& body) {
  std::vector<std::array<double, 3>> nodes = out.nodes;
  const AmgValidity found = AmgStraightenInverted(nodes, out.connectivity, out.nodesPerElement);
  std::vector<int> faces;
  if (found.movedNodes.empty()) return faces;
  const std::set<int> moved(found.movedNodes.begin(), found.movedNodes.end());
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(body, TopAbs_FACE, map);
  for (const auto& [key, list] : out.nodesOnShape) {
    if (key.first != 2 || key.second < 1 || key.second > map.Extent()) continue;
    if (BRepAdaptor_Surface(TopoDS::Face(map(key.second))).GetType() == GeomAbs_Plane) continue;
    if (std::any_of(list.begin(), list.end(), [&moved](int node) { return moved.count(node) > 0; }))
      faces.push_back(key.second);
  }
  return faces;
}

// The gmsh tag of a local size's entity; -1 when the entity is not in this mesh. A point in space
// is added as a point of gmsh's, joined to the model with the others (ApplyLocalSizes).
int EntityTag(const MeshSettings::LocalSize& local, const std::unordered_map<int, int> toTag[3]) {
  if (local.kind < 0) return gmsh::model::occ::addPoint(local.point[0], local.point[1], local.point[2]);
  for (const auto& [gmshTag, index] : toTag[local.kind])
    if (index == local.index) return gmshTag;
  return -1;
}

// The diagonal of an entity's bounding box (a curve's or a face's), which its point cloud spans.
double EntitySpan(int dim, int tag) {
  double x0, y0, z0, x1, y1, z1;
  gmsh::model::getBoundingBox(dim, tag, x0, y0, z0, x1, y1, z1);
  return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (z1 - z0) * (z1 - z0));
}

// Local sizes as gmsh fields: the local size within its reach of the entities (a distance field
// over each group of entities with the same size and reach), growing back to the surrounding size
// `size` at kSizeGrowthPerLength; the smallest size wins everywhere. Whether it made a field.
bool ApplyLocalSizes(const MeshSettings& s, const std::unordered_map<int, int> toTag[3], double size) {
  struct Group {
    std::vector<double> tags;
    double span = 0.0;
  };
  // Keyed by (dimension, size, reach): points, curves and faces each have a list of their own.
  std::map<std::tuple<int, double, double>, Group> groups;
  bool pointsAdded = false;
  for (const auto& local : s.localSizes) {
    if (!(local.size > 0) || !(local.size < size)) continue;
    const int tag = EntityTag(local, toTag);
    if (tag < 0) continue;
    pointsAdded = pointsAdded || local.kind < 0;
    Group& group = groups[{std::max(local.kind, 0), local.size, local.reach}];
    group.tags.push_back(tag);
  }
  // The points in space join gmsh's model together: one synchronisation for the thousands a wall's
  // samples give, not one each.
  if (pointsAdded) gmsh::model::occ::synchronize();
  for (auto& [key, group] : groups)
    if (const int dim = std::get<0>(key); dim > 0)
      for (const double tag : group.tags) group.span = std::max(group.span, EntitySpan(dim, static_cast<int>(tag)));
  std::vector<double> fields;
  for (const auto& [key, group] : groups) {
    const auto& [dim, local, reach] = key;
    static const char* const kLists[3] = {"PointsList", "CurvesList", "SurfacesList"};
    const int distance = gmsh::model::mesh::field::add("Distance");
    gmsh::model::mesh::field::setNumbers(distance, kLists[dim], group.tags);
    double spacing = 0.0;
    if (dim > 0) {
      const double points = std::min(std::ceil(group.span / (kPointSpacingPerSize * local)), kMostPointsAlongAnEntity);
      gmsh::model::mesh::field::setNumber(distance, "NumPointsPerCurve", std::max(points, 2.0) + 2.0);
      spacing = group.span / std::max(points, 1.0);
    }
    // A point between two of the cloud's is up to half their spacing further from it than from
    // the entity: the local size holds that much further.
    const double holds = std::max(reach, local) + spacing / 2.0;
    const int threshold = gmsh::model::mesh::field::add("Threshold");
    gmsh::model::mesh::field::setNumber(threshold, "InField", distance);
    gmsh::model::mesh::field::setNumber(threshold, "SizeMin", local);
    gmsh::model::mesh::field::setNumber(threshold, "SizeMax", size);
    gmsh::model::mesh::field::setNumber(threshold, "DistMin", holds);
    gmsh::model::mesh::field::setNumber(threshold, "DistMax", holds + (size - local) / kSizeGrowthPerLength);
    fields.push_back(threshold);
  }
  if (!s.sizeField.empty()) {
    const int view = gmsh::view::add("sizes");
    std::vector<double> data;
    data.reserve(s.sizeField.size() * 16);
    for (const auto& tet : s.sizeField) data.insert(data.end(), tet.begin(), tet.end());
    gmsh::view::addListData(view, "SS", static_cast<int>(s.sizeField.size()), data);
    const int field = gmsh::model::mesh::field::add("PostView");
    gmsh::model::mesh::field::setNumber(field, "ViewTag", view);
    fields.push_back(field);
  }
  if (fields.empty()) return false;
  int minimum = gmsh::model::mesh::field::add("Min");
  gmsh::model::mesh::field::setNumbers(minimum, "FieldsList", fields);
  gmsh::model::mesh::field::setAsBackgroundMesh(minimum);
  return true;
}

// Where gmsh says it failed ("surface 3", "curve 7", "volume 1"): that entity's centre.
bool LocateError(const std::string& error, std::array<double, 3>& location) {
  int dim = 0, tag = 0;
  if (!NamedEntity(error, dim, tag)) return false;
  try {
    double x0, y0, z0, x1, y1, z1;
    gmsh::model::getBoundingBox(dim, tag, x0, y0, z0, x1, y1, z1);
    location = {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
    return true;
  } catch (...) {
    return false;
  }
}

std::string LastError() {
  std::string error;
  try {
    gmsh::logger::getLastError(error);
  } catch (...) {}
  if (const std::vector<std::string> errors = LoggedErrors(); error.empty() && !errors.empty()) error = errors.back();
  return error;
}

class Collector {
 public:
  explicit Collector(MeshOutcome& out) : out_(out) {}

  // Every node of gmsh's mesh, by tag; a body keeps those its elements use.
  void ReadNodes() {
    std::vector<std::size_t> tags;
    std::vector<double> coords, params;
    gmsh::model::mesh::getNodes(tags, coords, params, -1, -1, false, false);
    for (std::size_t i = 0; i < tags.size(); ++i)
      all_[tags[i]] = {static_cast<long>(i), {coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]}};
  }

  // The elements of the given volumes (or surfaces, for shells); -1 alone: all of them. With
  // `joined`, nodes keep their number in the whole mesh so that bodies share them.
  void ReadElements(bool shell, bool quadratic, const std::vector<int>& entities, bool joined) {
    const int type = shell ? (quadratic ? kTri6 : kTri3) : (quadratic ? kTet10 : kTet4);
    const int count = shell ? (quadratic ? 6 : 3) : (quadratic ? 10 : 4);
    out_.nodesPerElement = count;
    for (int entity : entities) {
      std::vector<std::size_t> tags, nodeTags;
      gmsh::model::mesh::getElementsByType(type, tags, nodeTags, entity);
      for (std::size_t e = 0; e < tags.size(); ++e)
        for (int k = 0; k < count; ++k) {
          const int from = shell ? k : (quadratic ? kTet10FromGmsh[k] : k);
          out_.connectivity.push_back(Local(nodeTags[e * count + from], joined));
        }
    }
    if (!shell) IndexTetFaces();
  }

  void ReadShapes(const std::unordered_map<int, int> toIndex[3], bool shell, bool quadratic) {
    for (int kind = 0; kind < 3; ++kind)
      for (const auto& [tag, index] : toIndex[kind]) {
        std::vector<std::size_t> tags;
        std::vector<double> coords, params;
        gmsh::model::mesh::getNodes(tags, coords, params, kind, tag, true, false);
        std::vector<int>& list = out_.nodesOnShape[{kind, index}];
        for (std::size_t t : tags) {
          auto found = index_.find(t);
          if (found != index_.end()) list.push_back(found->second);
        }
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        if (kind == 1) ReadSegments(tag, index, quadratic);
        if (kind == 2) ReadFaces(tag, index, shell, quadratic);
      }
  }

 private:
  using Key = std::array<int, 3>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return (static_cast<std::size_t>(k[0]) * 73856093u) ^ (static_cast<std::size_t>(k[1]) * 19349663u) ^
             (static_cast<std::size_t>(k[2]) * 83492791u);
    }
  };
  static Key Sorted(int a, int b, int c) {
    Key k{a, b, c};
    std::sort(k.begin(), k.end());
    return k;
  }

  void IndexTetFaces() {
    const int n = out_.nodesPerElement;
    for (int e = 0; e < out_.NumElements(); ++e)
      for (int f = 0; f < 4; ++f) {
        const int* c = &out_.connectivity[e * n];
        tetFaces_[Sorted(c[kTetFaceCorners[f][0]], c[kTetFaceCorners[f][1]], c[kTetFaceCorners[f][2]])] = {e, f};
      }
  }

  void ReadSegments(int tag, int index, bool quadratic) {
    std::vector<std::size_t> tags, nodeTags;
    const int count = quadratic ? 3 : 2;
    gmsh::model::mesh::getElementsByType(quadratic ? kLine3 : kLine2, tags, nodeTags, tag);
    auto& segments = out_.segmentsOnEdge[index];
    for (std::size_t s = 0; s < tags.size(); ++s) {
      std::vector<int> segment;
      for (int k = 0; k < count; ++k) segment.push_back(index_.at(nodeTags[s * count + k]));
      segments.push_back(std::move(segment));
    }
  }

  void ReadFaces(int tag, int index, bool shell, bool quadratic) {
    std::vector<std::size_t> tags, nodeTags;
    const int count = quadratic ? 6 : 3;
    gmsh::model::mesh::getElementsByType(quadratic ? kTri6 : kTri3, tags, nodeTags, tag);
    auto& faces = out_.facesOnFace[index];
    for (std::size_t t = 0; t < tags.size(); ++t) {
      const int a = index_.at(nodeTags[t * count]), b = index_.at(nodeTags[t * count + 1]),
                c = index_.at(nodeTags[t * count + 2]);
      if (shell) {
        faces.push_back({ShellElement(a, b, c), 0});
        continue;
      }
      auto found = tetFaces_.find(Sorted(a, b, c));
      if (found != tetFaces_.end()) faces.push_back(found->second);
    }
  }

  // Shell elements are the surface triangles themselves; find the one with these corners.
  int ShellElement(int a, int b, int c) {
    if (shellIndex_.empty()) {
      const int n = out_.nodesPerElement;
      for (int e = 0; e < out_.NumElements(); ++e) {
        const int* k = &out_.connectivity[e * n];
        shellIndex_[Sorted(k[0], k[1], k[2])] = e;
      }
    }
    return shellIndex_.at(Sorted(a, b, c));
  }

  int Local(std::size_t tag, bool joined) {
    auto found = index_.find(tag);
    if (found != index_.end()) return found->second;
    const auto& [number, at] = all_.at(tag);
    const int local = static_cast<int>(out_.nodes.size());
    out_.nodes.push_back(at);
    if (joined) out_.nodeNumbers.push_back(number + 1);
    index_[tag] = local;
    return local;
  }

  MeshOutcome& out_;
  std::unordered_map<std::size_t, std::pair<long, std::array<double, 3>>> all_;
  std::unordered_map<std::size_t, int> index_;
  std::unordered_map<Key, ElemFace, KeyHash> tetFaces_;
  std::unordered_map<Key, int, KeyHash> shellIndex_;
};

// Meshes `shape` at `size`, finer where the settings' local sizes and size field ask; `body` names
// its sub-shapes (the shape itself, or the solid a meshed face is of).
void Generate(const TopoDS_Shape& shape, const TopoDS_Shape& body, const MeshSettings& settings, double size,
              MeshOutcome& out) {
  gmsh::vectorpair imported;
  gmsh::model::occ::importShapesNativePointer(&shape, imported, false);
  gmsh::model::occ::synchronize();
  const double extent = LargestExtent(shape);
  std::unordered_map<int, int> toIndex[3];
  for (int kind = 0; kind < 3; ++kind) toIndex[kind] = MatchEntities(body, kind, std::max(extent, 1e-300));
  ApplySizes(settings, shape, size);
  // A mesh with local sizes takes every size finer than its own from their graded fields: sizes
  // carried in from a face's or volume's boundary would spread a refined edge's size over every
  // face it bounds and through the volume behind it (a 1 mm rim on a disk of 200 mm made the whole
  // disk 1 mm).
  if (ApplyLocalSizes(settings, toIndex, size)) gmsh::option::setNumber("Mesh.MeshSizeExtendFromBoundary", 0);
  GenerateUpTo(settings.shell ? 2 : 3);
  Untangle(settings);
  Collector collect(out);
  collect.ReadNodes();
  collect.ReadElements(settings.shell, settings.order != 1, {-1}, false);
  collect.ReadShapes(toIndex, settings.shell, settings.order != 1);
  out.ok = out.NumElements() > 0;
}

// Several solids fused into one conforming mesh; each outcome holds one body's part of it.
void GenerateJoined(const std::vector<TopoDS_Shape>& shapes, const MeshSettings& settings,
                    std::vector<MeshOutcome>& outs) {
  gmsh::vectorpair all;
  std::vector<gmsh::vectorpair> volumes(shapes.size());
  double extent = 0, own = 0;
  TopoDS_Compound together;
  BRep_Builder builder;
  builder.MakeCompound(together);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    gmsh::model::occ::importShapesNativePointer(&shapes[i], volumes[i], true);
    all.insert(all.end(), volumes[i].begin(), volumes[i].end());
    extent = std::max(extent, LargestExtent(shapes[i]));
    // One size for all: the finest body's own.
    if (const double size = DefaultElementSize(shapes[i], settings.order); size > 0)
      own = own > 0 ? std::min(own, size) : size;
    builder.Add(together, shapes[i]);
  }
  gmsh::vectorpair fused;
  std::vector<gmsh::vectorpair> pieces;
  gmsh::model::occ::fragment(gmsh::vectorpair(all.begin(), all.begin() + 1),
                             gmsh::vectorpair(all.begin() + 1, all.end()), fused, pieces);
  gmsh::model::occ::synchronize();
  ApplySizes(settings, together, MeshSize(settings, own > 0 ? own : extent / kElementsAlongTheLength));
  GenerateUpTo(3);
  Untangle(settings);
  // `pieces` follows the order of the input entities: the first body's volumes, then the rest.
  std::size_t input = 0;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    std::vector<int> mine;
    for (std::size_t v = 0; v < volumes[i].size(); ++v, ++input)
      for (const auto& [dim, tag] : pieces.at(input))
        if (dim == 3) mine.push_back(tag);
    std::unordered_map<int, int> toIndex[3];
    for (int kind = 0; kind < 3; ++kind) toIndex[kind] = MatchEntities(shapes[i], kind, std::max(extent, 1e-300));
    Collector collect(outs[i]);
    collect.ReadNodes();
    collect.ReadElements(false, settings.order != 1, mine, true);
    collect.ReadShapes(toIndex, false, settings.order != 1);
    outs[i].ok = outs[i].NumElements() > 0;
  }
}

}  // namespace

double LargestExtent(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  if (box.IsVoid()) return 0.0;
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  return std::max({x1 - x0, y1 - y0, z1 - z0});
}

double DefaultElementSize(double largestExtent, double bulkWall) {
  const double size = largestExtent / kElementsAlongTheLength;
  return bulkWall > 0 ? std::min(size, bulkWall / kElementsThroughTheWall) : size;
}

namespace {

// A face meshed as shells has this many elements across its mean width.
constexpr double kElementsAcrossAShellFace = 2.0;

// A thin wall's own size where a sample measured it: its thickness over the elements through it
// (times the coarsening's scale), no finer than the mesh's minimum.
double WallSize(const WallSample& sample, const BodySizes& body, double minSize) {
  return std::max(sample.thickness * body.coarsening.wallScale / kElementsThroughTheWall, std::max(minSize, 0.0));
}

}  // namespace

BodySizes SizesAskedBy(const TopoDS_Shape& shape, int order) {
  BodySizes asked;
  asked.order = order == 1 ? 1 : 2;
  asked.extent = LargestExtent(shape);
  if (!IsSolid(shape)) {
    // A face meshed as shells: its own extent and width.
    asked.solid = false;
    asked.own = std::min(asked.extent / kElementsAlongTheLength, MeanWidth(shape) / kElementsAcrossAShellFace);
    return asked;
  }
  const double through = kElementsThroughTheWall;
  // Walls whose size would be below what the length alone gives, and twice that: a wall a little
  // thicker than the bulk still counts in it.
  asked.walls = SurveyWalls(shape, 2.0 * through * asked.extent / kElementsAlongTheLength);
  asked.own = DefaultElementSize(asked.extent, asked.walls.bulk);
  SampleThinWallsClosely(shape, asked.walls, kThinnerThanTheBulk * asked.own * through);
  return asked;
}

BodySizes Coarsened(const BodySizes& body, const Coarsening& coarsening) {
  BodySizes coarser = body;
  coarser.coarsening = coarsening;
  if (body.solid) coarser.own = DefaultElementSize(body.extent, body.walls.bulk * coarsening.wallScale);
  return coarser;
}

double DefaultElementSize(const TopoDS_Shape& shape, int order) { return SizesAskedBy(shape, order).own; }

bool IsOwnSize(const BodySizes& body, double size) { return !(size > (1.0 + kRoundedOwnSize) * body.own); }

bool IsDefaultSize(const BodySizes& body, double size) {
  return std::fabs(size - body.own) <= kRoundedOwnSize * body.own;
}

std::vector<MeshSettings::LocalSize> ThinWallSizes(const BodySizes& body, double size, double minSize) {
  std::vector<MeshSettings::LocalSize> sizes;
  if (!body.solid || !IsOwnSize(body, size)) return sizes;
  // The samples by step of size: each step takes its finest sample's size and its farthest
  // sample's reach, so that a wall of one thickness is meshed at its own size exactly.
  struct Step {
    double size = std::numeric_limits<double>::infinity();
    double reach = 0.0;
    std::vector<const WallSample*> samples;
  };
  std::map<int, Step> steps;
  for (const WallSample& sample : body.walls.samples) {
    const double own = WallSize(sample, body, minSize);
    if (!(own < kThinnerThanTheBulk * body.own && own < size)) continue;
    Step& step = steps[static_cast<int>(std::floor(std::log(own / body.own) / std::log(kWallSizeStep)))];
    step.size = std::min(step.size, own);
    step.reach = std::max(step.reach, sample.thickness + std::sqrt(sample.area) / 2.0);
    step.samples.push_back(&sample);
  }
  for (const auto& [k, step] : steps)
    for (const WallSample* sample : step.samples) sizes.push_back({-1, 0, step.size, sample->point, step.reach});
  return sizes;
}

double FinestSizeAskedBy(const TopoDS_Shape& shape, const BodySizes& body) {
  double finest = body.own;
  for (const MeshSettings::LocalSize& wall : ThinWallSizes(body, body.own, 0.0)) finest = std::min(finest, wall.size);
  for (const MeshSettings::LocalSize& curve :
       FollowingCurves(MeshSettings(), shape, shape, body.own, body.coarsening.arcPerElement).localSizes)
    finest = std::min(finest, curve.size);
  return finest;
}

double MeshSize(const MeshSettings& settings, double defaultSize) {
  double size = settings.defaultSize > 0 ? settings.defaultSize : defaultSize;
  if (settings.maxSize > 0) size = std::min(size, settings.maxSize);
  return size;
}

AppliedSizes SizesApplied(const TopoDS_Shape& shape, const TopoDS_Shape& body, const MeshSettings& settings,
                          const BodySizes& asked) {
  AppliedSizes applied;
  // The mesh is made at the size the sheet showed, also where that is the body's own as the slider
  // offers it (a step of the slider, a hair either side of the own size): the hair decides how many
  // elements an edge gets where the own size divides it evenly (a 4 mm plate's edges: 2 at its own
  // 2 mm, 3 at the sheet's 1.99).
  applied.size = MeshSize(settings, asked.own);
  // A default size follows the curved faces as the body's coarsening lets it; a size given, at 15
  // degrees.
  const double arc = IsOwnSize(asked, applied.size) ? asked.coarsening.arcPerElement : 0.0;
  applied.settings = FollowingCurves(settings, shape, body, applied.size, arc);
  if (!settings.shell)
    for (const MeshSettings::LocalSize& wall : ThinWallSizes(asked, applied.size, applied.settings.minSize))
      applied.settings.localSizes.push_back(wall);
  return applied;
}

double EstimatedElements(const TopoDS_Shape& shape, const BodySizes& asked, const MeshSettings& settings, double size) {
  if (!(size > 0.0)) return 0.0;
  if (settings.shell) return Area(shape) / (std::sqrt(3.0) / 4.0 * size * size);
  MeshSettings given = settings;
  given.defaultSize = size;
  const AppliedSizes applied = SizesApplied(shape, shape, given, asked);
  return EstimateMesh(shape, asked, applied.settings, applied.size).elements;
}

GmshSession::GmshSession(const std::string& model) : lock_(g_gmshLock) {
  // A failure to start is told in gmsh's words, read here while the lock is still held.
  try {
    StartGmsh();
    // gmsh meshes on the thread that calls it, with as many OpenMP threads as that thread is set to:
    // one, as gmsh's start sets its own thread, so that every thread makes the same mesh (a fresh
    // thread would otherwise take every core, and surfaces meshed side by side differ).
    gmsh::option::setNumber("General.NumThreads", 1);
    gmsh::clear();
    gmsh::logger::start();
    gmsh::model::add(model);
  } catch (const std::exception& e) {
    throw GmshError(LastError().empty() ? std::string(e.what()) : LastError());
  } catch (...) {
    throw GmshError(LastError().empty() ? std::string("gmsh could not be started") : LastError());
  }
}

// The model is cleared whatever happened to it, so the next session starts empty.
GmshSession::~GmshSession() {
  try {
    gmsh::logger::stop();
    gmsh::clear();
  } catch (...) {}
}

std::vector<MeshOutcome> MeshShapesJoined(const std::vector<TopoDS_Shape>& shapes, const MeshSettings& settings) {
  std::vector<MeshOutcome> outs(shapes.size());
  std::string error;
  for (const TopoDS_Shape& shape : shapes)
    if (shape.IsNull()) error = "a body has no geometry";
  if (shapes.size() < 2) error = "joining needs two bodies or more";
  if (!ValidUnit(settings.metresPerUnit)) error = "the length unit is not a positive number of metres";
  if (error.empty()) {
    std::optional<GmshSession> session;
    try {
      session.emplace("kestrum");
      std::vector<TopoDS_Shape> inMetres;
      for (const TopoDS_Shape& shape : shapes) inMetres.push_back(InMetres(shape, settings.metresPerUnit));
      GenerateJoined(inMetres, InMetres(settings), outs);
      std::vector<MeshOutcome*> made;
      for (MeshOutcome& out : outs) {
        BackFromMetres(out, settings.metresPerUnit);
        made.push_back(&out);
      }
      MakeValid(made);
      for (const MeshOutcome& out : outs)
        if (!out.ok && !out.error.empty())
          error = out.error;
        else if (!out.ok)
          error = LastError().empty() ? std::string("a body got no tetrahedra") : LastError();
    } catch (const GmshError& e) {
      error = e.what();
    } catch (const std::exception& e) {
      error = LastError().empty() ? std::string(e.what()) : LastError();
    } catch (...) {
      error = LastError().empty() ? std::string("the mesher failed") : LastError();
    }
  }
  if (!error.empty()) {
    outs.assign(shapes.size(), MeshOutcome());
    for (MeshOutcome& out : outs) out.error = error;
  }
  return outs;
}

namespace {

// MeshShape with the sizes the shape asks, surveyed here when none are given.
MeshOutcome MeshShapeAsked(const TopoDS_Shape& shape, const TopoDS_Shape& body, const MeshSettings& settings,
                           const BodySizes* given) {
  MeshOutcome out;
  if (shape.IsNull() || body.IsNull()) {
    out.error = "the body has no geometry";
    return out;
  }
  if (!ValidUnit(settings.metresPerUnit)) {
    out.error = "the length unit is not a positive number of metres";
    return out;
  }
  std::optional<GmshSession> session;
  try {
    // The sizes in the shape's own unit, applied in metres.
    const AppliedSizes applied =
        SizesApplied(shape, body, settings, given ? *given : SizesAskedBy(shape, settings.order));
    session.emplace("kestrum");
    const TopoDS_Shape named = InMetres(body, settings.metresPerUnit);
    const TopoDS_Shape meshed = body.IsSame(shape) ? named : SubShapeInCopy(shape, body, named, settings.metresPerUnit);
    const MeshSettings metric = InMetres(applied.settings);
    const double size = applied.size * settings.metresPerUnit;
    Generate(meshed, named, metric, size, out);
    if (out.ok && !metric.shell && metric.order != 1 && !metric.straightEdges)
      if (const std::vector<int> faces = CurvedFacesTooCoarseToCurve(out, named); !faces.empty()) {
        // The mesh's minimum size bounds this refinement as it bounds the others.
        const double local = std::max(size / kFinerWhereTooCoarseToCurve, std::max(metric.minSize, 0.0));
        if (local < size) {
          MeshSettings finer = metric;
          for (int face : faces) finer.localSizes.push_back({2, face, local, {0, 0, 0}});
          gmsh::clear();
          gmsh::model::add("kestrum");
          out = MeshOutcome();
          Generate(meshed, named, finer, size, out);
        }
      }
    BackFromMetres(out, settings.metresPerUnit);
    if (out.ok) MakeValid({&out});
    if (!out.ok && out.error.empty()) out.error = LastError();
    if (!out.ok && out.error.empty()) out.error = settings.shell ? "no triangles were made" : "no tetrahedra were made";
  } catch (const GmshError& e) {
    out.ok = false;
    out.error = e.what();
  } catch (const std::exception& e) {
    out.ok = false;
    out.error = LastError();
    if (out.error.empty()) out.error = e.what();
  } catch (...) {
    out.ok = false;
    out.error = LastError();
    if (out.error.empty()) out.error = "the mesher failed";
  }
  if (!out.ok) {
    if (LocateError(out.error, out.errorLocation))
      for (double& x : out.errorLocation) x /= settings.metresPerUnit;
    out.nodes.clear();
    out.connectivity.clear();
    out.nodesOnShape.clear();
    out.facesOnFace.clear();
    out.segmentsOnEdge.clear();
  }
  return out;
}

}  // namespace

MeshOutcome MeshShape(const TopoDS_Shape& shape, const MeshSettings& settings) {
  return MeshShape(shape, shape, settings);
}

MeshOutcome MeshShape(const TopoDS_Shape& shape, const TopoDS_Shape& body, const MeshSettings& settings) {
  return MeshShapeAsked(shape, body, settings, nullptr);
}

MeshOutcome MeshShape(const TopoDS_Shape& shape, const TopoDS_Shape& body, const MeshSettings& settings,
                      const BodySizes& asked) {
  return MeshShapeAsked(shape, body, settings, &asked);
}

bool NamedEntity(const std::string& error, int& dim, int& tag) {
  static const char* const kWords[] = {"point", "curve", "surface", "volume"};
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t at = 0; at < error.size(); ++at)
    for (int d = 0; d < 4; ++d) {
      const std::string_view word = kWords[d];
      if (error.size() - at < word.size()) continue;
      bool same = true;
      for (std::size_t k = 0; k < word.size() && same; ++k)
        same = std::tolower(static_cast<unsigned char>(error[at + k])) == word[k];
      std::size_t end = at + word.size();
      if (!same || end == error.size() || !blank(error[end])) continue;
      while (end < error.size() && blank(error[end])) ++end;
      const std::size_t digits = end;
      while (end < error.size() && digit(error[end])) ++end;
      if (end == digits) continue;
      if (std::from_chars(error.data() + digits, error.data() + end, tag).ec != std::errc()) return false;
      dim = d;
      return true;
    }
  return false;
}

}  // namespace fea_detail
