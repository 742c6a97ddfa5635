/*
 * Finds, on the model's solid bodies and the meshes they carry, the places where an error estimate
 * cannot be trusted. MaterialAngle probes a small circle round one edge of a solid with a point
 * classifier and counts the directions that land in material. AtSharpInnerCorner matches a result
 * node's neighbours to the live meshes' edge nodes, by id and then by place, and asks that angle
 * of each edge they touch, stopping at the first one past kSharpInnerCornerDegrees. NearHeldNode
 * reads the first displacement subset for nodes that do not move. ThinLinearWallInBending sizes
 * each face's elements, surveys wall thickness on the body and compares how each thin face moves
 * across against how it moves along.
 */
#include "doctor/ErrorPlaces.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "amg/CaeList.h"
#include "fea/AmgMesh.h"
#include "fea/AnlModel.h"
#include "fea/CaeElem.h"
#include "fea/FerResult.h"
#include "mesh/ShapeSizes.h"

namespace fea_detail {

namespace {

// Directions round an edge at which the material is looked for: 5 degrees apart.
constexpr int kDirectionsRound = 72;
// The circle round the edge, in parts of the body's size: small against any face beside it.
constexpr double kCircleOfBody = 1e-4;
// The ends of an edge are left out (another face meets it there): its middle nine tenths are searched.
constexpr double kEdgeEnds = 0.05;
// Points of the edge tried for the one nearest a node.
constexpr int kPointsAlongEdge = 64;

// Length of the shape's bounding-box diagonal, 0 for a shape with no extent; it scales both the
// probe circle and the node-matching tolerance.
double Diagonal(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
}

// Squared distance is enough for finding the nearest point: it keeps the order of distances
// without a square root.
double Distance2(const gp_Pnt& a, const double b[3]) {
  const double dx = a.X() - b[0], dy = a.Y() - b[1], dz = a.Z() - b[2];
  return dx * dx + dy * dy + dz * dz;
}

// The parameter of the edge's point nearest `near`, within its middle.
double NearestParameter(const BRepAdaptor_Curve& curve, const double near[3]) {
  // Samples kPointsAlongEdge + 1 evenly spaced parameters between 5 % and 95 % of the range and
  // keeps the nearest. For a range of 0 to 1 they run 0.05, 0.064, ..., 0.95, so the result is
  // always one of these samples and never an end of the edge.
  const double first = curve.FirstParameter(), last = curve.LastParameter();
  const double from = first + kEdgeEnds * (last - first), to = last - kEdgeEnds * (last - first);
  double best = from, bestDistance = std::numeric_limits<double>::infinity();
  for (int i = 0; i <= kPointsAlongEdge; ++i) {
    const double u = from + (to - from) * i / kPointsAlongEdge;
    if (const double d = Distance2(curve.Value(u), near); d < bestDistance) best = u, bestDistance = d;
  }
  return best;
}

// The solid meshes of the model with their bodies.
struct SolidMesh {
  AmgMesh* mesh;
  TopoDS_Shape body;
};
// Keeps each live mesh of solid elements that can give its body shape; with `linearOnly`, only
// those of order 1. Meshes without a body are left out, so no corner or wall is ever found on
// them.
std::vector<SolidMesh> SolidMeshes(AnlModel& model, bool linearOnly) {
  std::vector<SolidMesh> found;
  for (AmgMesh* mesh : model.LiveMeshes()) {
    if (mesh->GetElementType() != CaeElemSolid || (linearOnly && mesh->GetElementOrder() != 1)) continue;
    TopoDS_Shape body;
    if (mesh->BodyShape(body)) found.push_back({mesh, body});
  }
  return found;
}

// Where each node of the set's mesh is.
std::unordered_map<long, const double*> Places(const FerMesh& mesh) {
  // The pointers point into `mesh.coordinates` and are good only while that mesh is alive and
  // unchanged; an id seen twice keeps its first place.
  std::unordered_map<long, const double*> at;
  at.reserve(mesh.nodeIds.size());
  for (std::size_t i = 0; i < mesh.nodeIds.size(); ++i) at.emplace(mesh.nodeIds[i], &mesh.coordinates[i * 3]);
  return at;
}

// Whether a mesh node is the set's node of its id: the same place (the mesh may have been made
// again since the solve).
bool SameNode(const CaeNode& node, const double* place, double tolerance) {
  // Each coordinate is tested on its own against `tolerance`, so the match region is a box rather
  // than a sphere.
  const CaeVector& c = node.Coordinate();
  return std::fabs(c.X() - place[0]) <= tolerance && std::fabs(c.Y() - place[1]) <= tolerance &&
         std::fabs(c.Z() - place[2]) <= tolerance;
}

// The node and the nodes of every element it belongs to.
std::unordered_set<long> Neighbours(const FerMesh& mesh, long node) {
  // Scans every element's range in the flat elementNodes array (elementStarts[e] to
  // elementStarts[e + 1]), so each call costs a pass over the whole mesh. A node that belongs to
  // no element returns just itself.
  std::unordered_set<long> near{node};
  for (int e = 0; e < mesh.NumElements(); ++e) {
    const auto begin = mesh.elementNodes.begin() + static_cast<std::ptrdiff_t>(mesh.elementStarts[e]);
    const auto end = mesh.elementNodes.begin() + static_cast<std::ptrdiff_t>(mesh.elementStarts[e + 1]);
    if (std::find(begin, end, node) != end) near.insert(begin, end);
  }
  return near;
}

}  // namespace

double MaterialAngle(const TopoDS_Shape& solid, int edgeIndex, const double near[3]) {
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(solid, TopAbs_EDGE, edges);
  // Indices are TopExp's, 1-based, and must be taken on the same solid the caller mapped.
  if (edgeIndex < 1 || edgeIndex > edges.Extent()) return 0.0;
  const TopoDS_Edge& edge = TopoDS::Edge(edges(edgeIndex));
  if (BRep_Tool::Degenerated(edge)) return 0.0;
  const BRepAdaptor_Curve curve(edge);
  gp_Pnt point;
  gp_Vec along;
  // Takes the tangent at the point nearest `near`; a zero tangent gives no plane to turn the probe
  // in, so the angle is 0.
  curve.D1(NearestParameter(curve, near), point, along);
  if (along.Magnitude() <= Precision::Confusion()) return 0.0;
  along.Normalize();
  // Two directions square to the edge and to each other.
  gp_Vec across = std::fabs(along.X()) < 0.9 ? gp_Vec(1, 0, 0) : gp_Vec(0, 1, 0);
  // Removes the part of the axis that lies along the edge and normalises. The y axis replaces x
  // when the edge runs within about 26 degrees of x, where the remainder would be too short to
  // normalise well.
  across = (across - along * (across * along)).Normalized();
  const gp_Vec third = along ^ across;
  // Probe radius is a ten-thousandth of the solid's diagonal, but at least a thousand times the
  // modelling tolerance so the probe points stay clear of the edge itself. A part with a 100 mm
  // diagonal is probed at 0.01 mm.
  const double radius = std::max(kCircleOfBody * Diagonal(solid), 1e3 * Precision::Confusion());
  BRepClass3d_SolidClassifier classifier(solid);
  int inside = 0;
  for (int k = 0; k < kDirectionsRound; ++k) {
    const double angle = 2.0 * M_PI * k / kDirectionsRound;
    const gp_Pnt at = point.Translated(radius * (std::cos(angle) * across + std::sin(angle) * third));
    // The tolerance is a thousandth of the radius. Points that land on the boundary are not IN, so
    // they count as outside.
    classifier.Perform(at, 1e-3 * radius);
    if (classifier.State() == TopAbs_IN) ++inside;
  }
  // Each direction stands for 360/72 = 5 degrees: 18 inside reads 90 at a box's edge, and 54 reads
  // 270 at an L's inner corner.
  return 360.0 * inside / kDirectionsRound;
}

bool NodePlace(const FerResultSet& set, long node, double at[3]) {
  const FerMesh* mesh = set.Mesh();
  if (!mesh) return false;
  // A linear scan over the ids; the first match wins.
  for (std::size_t i = 0; i < mesh->nodeIds.size(); ++i)
    if (mesh->nodeIds[i] == node) {
      for (int a = 0; a < 3; ++a) at[a] = mesh->coordinates[i * 3 + a];
      return true;
    }
  return false;
}

bool NearHeldNode(const FerResultSet& set, long node) {
  const FerMesh* mesh = set.Mesh();
  const FerResult* displacement = set.FindResult(FerQtyDisplacement);
  // Without three displacement components in a first subset, no node counts as held.
  if (!mesh || !displacement || displacement->NumNodalSubsets() == 0 || displacement->NumComponents() < 3) return false;
  for (long near : Neighbours(*mesh, node)) {
    bool still = true;
    for (int k = 0; k < 3 && still; ++k) {
      double u = 0.0;
      // All three components of subset 0 must be exactly zero. A node whose value cannot be read
      // counts as moving.
      still = displacement->NodeValue(0, near, k, u) && u == 0.0;
    }
    if (still) return true;
  }
  return false;
}

bool AtSharpInnerCorner(AnlModel& model, const FerResultSet& set, long node, double where[3]) {
  const FerMesh* mesh = set.Mesh();
  if (!mesh) return false;
  // Built once, because every edge's nodes below are matched against it.
  const std::unordered_map<long, const double*> places = Places(*mesh);
  const auto self = places.find(node);
  if (self == places.end()) return false;
  const std::unordered_set<long> near = Neighbours(*mesh, node);
  for (const SolidMesh& solid : SolidMeshes(model, false)) {
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(solid.body, TopAbs_EDGE, edges);
    // Tolerance for matching a live-mesh node to the result node of the same id: a millionth of
    // the body's diagonal.
    const double tolerance = 1e-6 * Diagonal(solid.body);
    for (int index = 1; index <= edges.Extent(); ++index) {
      std::vector<CaeNode*> onEdge;
      // Gets the live mesh's nodes on edge `index`. A node counts only if its id is among the
      // node's neighbours and it still sits where the results put it, so ids reused after a remesh
      // do not match.
      solid.mesh->NodesOnShape(1, index, onEdge);
      const bool touches = std::any_of(onEdge.begin(), onEdge.end(), [&](const CaeNode* n) {
        const auto place = places.find(n->Id());
        return near.count(n->Id()) && place != places.end() && SameNode(*n, place->second, tolerance);
      });
      // Edges whose angle at the node's own place is below kSharpInnerCornerDegrees are passed
      // over. The first edge past it ends the search, across the solid meshes in order.
      if (!touches || MaterialAngle(solid.body, index, self->second) < kSharpInnerCornerDegrees) continue;
      const BRepAdaptor_Curve curve(TopoDS::Edge(edges(index)));
      // The reported place lies on the edge: the sampled point of its middle nearest the node, not
      // the node itself.
      const gp_Pnt corner = curve.Value(NearestParameter(curve, self->second));
      where[0] = corner.X(), where[1] = corner.Y(), where[2] = corner.Z();
      return true;
    }
  }
  return false;
}

std::optional<ThinLinearWall> ThinLinearWallInBending(AnlModel& model, const FerResultSet& set) {
  const FerResult* displacement = set.FindResult(FerQtyDisplacement);
  if (!displacement || displacement->NumNodalSubsets() == 0 || displacement->NumComponents() < 3) return std::nullopt;
  std::optional<ThinLinearWall> thinnest;
  for (const SolidMesh& solid : SolidMeshes(model, true)) {
    // Each face's element size: the mean edge of the element faces on it.
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(solid.body, TopAbs_FACE, faces);
    // Indexed by the face's 1-based TopExp index, so slot 0 stays unused; a face with no element
    // faces keeps 0.
    std::vector<double> faceSize(faces.Extent() + 1, 0.0);
    double largest = 0.0;
    for (int f = 1; f <= faces.Extent(); ++f) {
      std::vector<CaeElemRef> onFace;
      solid.mesh->ElemFacesOnFace(f, onFace);
      double total = 0.0;
      int count = 0;
      for (const CaeElemRef& face : onFace)
        for (int i = 0; i < 3; ++i) {
          // Only the first three nodes (the corners) are used, so midside nodes do not halve the
          // edge lengths.
          total += (face.Node(i)->Coordinate() - face.Node((i + 1) % 3)->Coordinate()).Length();
          ++count;
        }
      faceSize[f] = count ? total / count : 0.0;
      largest = std::max(largest, faceSize[f]);
    }
    // A mesh with no element faces on any face gives no size to compare a wall to.
    if (!(largest > 0.0)) continue;
    // SurveyWalls is given twice the largest face size as its reach.
    for (const FaceWall& wall : SurveyWalls(solid.body, 2.0 * largest).faces) {
      const double size = faceSize[wall.index];
      // A wall counts as thin only when its thickness is below
      // kFerLinearElementsThroughBendingWall element sizes of its own face. At three elements
      // through, a 2 mm wall with 1 mm elements qualifies, since 2 < 3 × 1.
      if (!(size > 0.0) || !(wall.thickness < kFerLinearElementsThroughBendingWall * size)) continue;
      // Only walls thinner than the thinnest bending wall found so far are checked further.
      if (thinnest && thinnest->thickness <= wall.thickness) continue;
      // The outward normal at each node of the face, from the element faces on it.
      std::vector<CaeElemRef> onFace;
      solid.mesh->ElemFacesOnFace(wall.index, onFace);
      std::unordered_map<long, CaeVector> normal;
      for (const CaeElemRef& face : onFace) {
        const CaeVector a = face.Node(0)->Coordinate(), b = face.Node(1)->Coordinate(), c = face.Node(2)->Coordinate();
        // The cross product of two corner edges is left unscaled: its length weights the node sums
        // below, so larger element faces count for more.
        CaeVector n = (b - a).Cross(c - a);
        // Outward: away from the element's corner off the face.
        const CaeElem& element = *face.Element();
        // Scans the element's four corners for the one not on this face, and flips the normal if
        // it points toward that corner.
        for (int k = 0; k < 4; ++k) {
          const CaeNode* corner = element.Node(k);
          if (corner == face.Node(0) || corner == face.Node(1) || corner == face.Node(2)) continue;
          if (n.Dot(corner->Coordinate() - a) > 0) n = -n;
        }
        // Every node of the face, midside nodes included, sums the normals of the element faces
        // round it; each sum is normalised when it is used.
        for (int i = 0; i < face.NumNodes(); ++i) normal[face.Node(i)->Id()] = normal[face.Node(i)->Id()] + n;
      }
      bool bends = false;
      for (int s = 0; s < displacement->NumNodalSubsets() && !bends; ++s) {
        double acrossLow = 0.0, acrossHigh = 0.0, alongLow[3] = {0, 0, 0}, alongHigh[3] = {0, 0, 0};
        bool any = false;
        for (const auto& [id, summed] : normal) {
          double u[3];
          if (!displacement->NodeValue(s, id, 0, u[0]) || !displacement->NodeValue(s, id, 1, u[1]) ||
              !displacement->NodeValue(s, id, 2, u[2]) || !(summed.Length() > 0.0))
            continue;
          // Splits each node's displacement into its part along the node's unit normal (across)
          // and the remainder (along).
          const CaeVector n = summed * (1.0 / summed.Length());
          const double across = u[0] * n.X() + u[1] * n.Y() + u[2] * n.Z();
          const double along[3] = {u[0] - across * n.X(), u[1] - across * n.Y(), u[2] - across * n.Z()};
          // Tracks the range of the across part and the bounding box of the along part over the
          // face's nodes; `any` seeds both from the first node that can be read.
          acrossLow = any ? std::min(acrossLow, across) : across;
          acrossHigh = any ? std::max(acrossHigh, across) : across;
          for (int k = 0; k < 3; ++k) {
            alongLow[k] = any ? std::min(alongLow[k], along[k]) : along[k];
            alongHigh[k] = any ? std::max(alongHigh[k], along[k]) : along[k];
          }
          any = true;
        }
        double alongSpread = 0.0;
        for (int k = 0; k < 3; ++k) alongSpread += (alongHigh[k] - alongLow[k]) * (alongHigh[k] - alongLow[k]);
        // Bending moves the face across more than along. A face sagging from -1 to +1 across while
        // sliding 0.1 along bends (2 > 0.1); one stretching 0.5 along without moving across does
        // not. One subset that bends is enough.
        bends = any && acrossHigh - acrossLow > std::sqrt(alongSpread);
      }
      // The wall kept carries its own face's mean element size.
      if (bends) thinnest = ThinLinearWall{wall.thickness, size};
    }
  }
  return thinnest;
}

}  // namespace fea_detail
