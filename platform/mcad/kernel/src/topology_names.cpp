/*
 * Names the faces of a solid when constructed and, on the first request that needs them, its edges
 * and vertices, building each edge or vertex name from the names of the faces that meet it. Names
 * that would repeat are told apart by ordinals given in the order of a point on each shape,
 * compared within a tolerance scaled to the solid's size. The index maps faces_, edges_ and
 * vertices_ are 1-based while the name vectors are 0-based, so shape i+1 has name i; byName_ holds
 * the reverse lookup that resolve uses.
 */
#include "topology_names.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace mcadkernel {

namespace {

struct Named {
  std::string base;
  int index;  // in the shape map
};

// Compares x, then y, then z, skipping any axis whose difference is within tolerance; when all
// three are that close it returns false, so a stable sort keeps such points in their earlier
// order. With tolerance 1e-6, (0, 1, 0) against (1e-9, 0, 0) skips x and is not less because its y
// is larger.
bool pointLess(const gp_Pnt& a, const gp_Pnt& b, double tolerance) {
  for (int i = 1; i <= 3; ++i) {
    double d = a.Coord(i) - b.Coord(i);
    if (std::fabs(d) > tolerance) return d < 0;
  }
  return false;
}

// Gives every item its base name, with an ordinal when several share it.
template <typename PointOf>
std::vector<std::string> withOrdinals(const std::vector<std::string>& bases, const char* separator, PointOf pointOf,
                                      double tolerance) {
  std::map<std::string, std::vector<int>> groups;
  for (int i = 0; i < static_cast<int>(bases.size()); ++i) groups[bases[i]].push_back(i);
  std::vector<std::string> names(bases);
  for (auto& [base, members] : groups) {
    if (members.size() < 2) continue;
    std::vector<std::pair<gp_Pnt, int>> placed;
    for (int i : members) placed.emplace_back(pointOf(i), i);
    std::stable_sort(placed.begin(), placed.end(),
                     [&](const auto& a, const auto& b) { return pointLess(a.first, b.first, tolerance); });
    // Ordinals start at 1: three faces based on "box1/top" become "box1/top#1" to "box1/top#3" in
    // centroid order.
    for (size_t k = 0; k < placed.size(); ++k) names[placed[k].second] = base + separator + std::to_string(k + 1);
  }
  return names;
}

// The bounding box diagonal; an empty box gives 1.0 so the tolerance built from it stays positive.
// A 100 by 100 by 100 cube gives about 173.2, so a tolerance near 1.7e-4.
double sizeOf(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  if (box.IsVoid()) return 1.0;
  return std::sqrt(box.SquareExtent());
}

}  // namespace

TopologyNames::TopologyNames(const TopoDS_Shape& solid, const FaceNameMap& baseNames, const std::string& fallback)
    : solid_(solid), tolerance_(1e-6 * sizeOf(solid)) {
  TopExp::MapShapes(solid, TopAbs_FACE, faces_);
  std::vector<std::string> bases;
  for (int i = 1; i <= faces_.Extent(); ++i) {
    const std::string* base = baseNames.Seek(faces_(i));
    bases.push_back(base ? *base : fallback + "/face");
  }
  faceNames_ = withOrdinals(
      bases, "#",
      [&](int i) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(faces_(i + 1), props);
        return props.CentreOfMass();
      },
      tolerance_);
  for (int i = 0; i < faces_.Extent(); ++i) byName_.emplace(faceNames_[i], faces_(i + 1));
}

void TopologyNames::nameEdgesAndVertices() const {
  // The flag is set before the work, so later calls, including those from resolve and nameOf,
  // return at once.
  if (subshapesNamed_) return;
  subshapesNamed_ = true;
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces, vertexFaces;
  TopExp::MapShapesAndAncestors(solid_, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  TopExp::MapShapesAndAncestors(solid_, TopAbs_VERTEX, TopAbs_FACE, vertexFaces);

  std::vector<std::string> edgeBases;
  for (int i = 1; i <= edgeFaces.Extent(); ++i) {
    // edges_ is filled in the same order as edgeBases, so edge i+1 of edges_ takes edgeBases[i].
    edges_.Add(edgeFaces.FindKey(i));
    std::vector<std::string> adjacent;
    for (const TopoDS_Shape& face : edgeFaces(i)) adjacent.push_back(faceNames_[faces_.FindIndex(face) - 1]);
    std::sort(adjacent.begin(), adjacent.end());
    std::string base;
    // Sorted names joined by '|': faces b and a give "a|b"; an edge on one face gives "a|", so
    // every edge name holds '|', which resolve looks for.
    for (const std::string& name : adjacent) base += (base.empty() ? "" : "|") + name;
    if (adjacent.size() < 2) base += "|";
    edgeBases.push_back(base);
  }
  edgeNames_ = withOrdinals(
      edgeBases, ":",
      [&](int i) {
        BRepAdaptor_Curve curve(TopoDS::Edge(edges_(i + 1)));
        // The point at the middle of the parameter range, which need not be the middle by length.
        return curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
      },
      tolerance_);

  std::vector<std::string> vertexBases;
  for (int i = 1; i <= vertexFaces.Extent(); ++i) {
    vertices_.Add(vertexFaces.FindKey(i));
    // The set sorts and drops repeats, so a face meeting a vertex twice is named once; faces c, a,
    // b give "a&b&c", one face alone gives "a&".
    std::set<std::string> around;
    for (const TopoDS_Shape& face : vertexFaces(i)) around.insert(faceNames_[faces_.FindIndex(face) - 1]);
    std::string base;
    for (const std::string& name : around) base += (base.empty() ? "" : "&") + name;
    if (around.size() < 2) base += "&";
    vertexBases.push_back(base);
  }
  vertexNames_ = withOrdinals(
      vertexBases, ":", [&](int i) { return BRep_Tool::Pnt(TopoDS::Vertex(vertices_(i + 1))); }, tolerance_);

  for (int i = 0; i < edges_.Extent(); ++i) byName_.emplace(edgeNames_[i], edges_(i + 1));
  for (int i = 0; i < vertices_.Extent(); ++i) byName_.emplace(vertexNames_[i], vertices_(i + 1));
}

namespace {

// An edge's or vertex's name with its faces in the order the names give them: "b|a:2" is
// "a|b:2", "c&a&b" is "a&b&c". A person may type the faces in any order; the name made from the
// solid sorts them. An edge keeps a face named twice (a seam), a vertex names each face once; an
// edge or vertex of one face ends with its separator. Any other name is returned as it is.
std::string inNameOrder(const std::string& name) {
  const bool edge = name.find('|') != std::string::npos;
  const bool vertex = name.find('&') != std::string::npos;
  // A name with both separators or neither, such as a face name, is returned unchanged.
  if (edge == vertex) return name;
  const char separator = edge ? '|' : '&';
  std::string base = name, ordinal;
  const std::size_t colon = name.rfind(':');
  // A trailing colon and digits are split off as the ordinal only when no separator follows the
  // colon: "b|a:2" gives base "b|a" and ordinal ":2".
  if (colon != std::string::npos && colon + 1 < name.size() &&
      name.find_first_not_of("0123456789", colon + 1) == std::string::npos &&
      name.find(separator, colon) == std::string::npos) {
    base = name.substr(0, colon);
    ordinal = name.substr(colon);
  }
  std::vector<std::string> faces;
  for (std::size_t start = 0;;) {
    const std::size_t end = base.find(separator, start);
    std::string face = base.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Empty pieces are dropped, so "a|" yields the one face a, and the separator is added back
    // below.
    if (!face.empty()) faces.push_back(std::move(face));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::sort(faces.begin(), faces.end());
  // Only vertices drop repeats; an edge keeps "a|a" for a seam.
  if (vertex) faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  std::string ordered;
  for (const std::string& face : faces) ordered += (ordered.empty() ? "" : std::string(1, separator)) + face;
  if (faces.size() < 2) ordered += separator;
  return ordered + ordinal;
}

}  // namespace

TopoDS_Shape TopologyNames::resolve(const std::string& name) const {
  // Only a name holding a separator can be an edge or vertex, so face lookups never trigger
  // naming; the exact name is tried before its reordered form.
  if (name.find_first_of("|&") != std::string::npos) nameEdgesAndVertices();
  auto it = byName_.find(name);
  if (it == byName_.end()) it = byName_.find(inNameOrder(name));
  return it == byName_.end() ? TopoDS_Shape() : it->second;
}

std::string TopologyNames::nameOf(const TopoDS_Shape& shape) const {
  if (shape.IsNull()) return {};
  if (shape.ShapeType() == TopAbs_FACE) {
    int index = faces_.FindIndex(shape);
    return index ? faceNames_[index - 1] : std::string();
  }
  nameEdgesAndVertices();
  if (shape.ShapeType() == TopAbs_EDGE) {
    int index = edges_.FindIndex(shape);
    return index ? edgeNames_[index - 1] : std::string();
  }
  if (shape.ShapeType() == TopAbs_VERTEX) {
    int index = vertices_.FindIndex(shape);
    return index ? vertexNames_[index - 1] : std::string();
  }
  return {};
}

std::vector<std::string> TopologyNames::edgeNames() const {
  nameEdgesAndVertices();
  return edgeNames_;
}

std::vector<std::string> TopologyNames::vertexNames() const {
  nameEdgesAndVertices();
  return vertexNames_;
}

}  // namespace mcadkernel
