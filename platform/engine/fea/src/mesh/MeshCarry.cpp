#include "fea/MeshCarry.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "amg/CaeList.h"
#include "fea/AmgMesh.h"
#include "fea/CaeElem.h"
#include "fea/MeshValidity.h"

namespace {

using ShapeMaps = std::array<TopTools_IndexedMapOfShape, 3>;  // vertices, edges, faces
using Graph = std::vector<std::vector<int>>;

// The corner pairs of a quadratic tetrahedron's mid-side nodes 4 to 9.
constexpr int kTetEdges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};

// A mid-side node this close to the middle of its corners, in parts of the body's size, lies on
// its chord.
constexpr double kChordTolerance = 1e-9;
// A node further than this from its face or edge, in parts of the body's size, lies off it.
constexpr double kOffShapeTolerance = 1e-6;

kestrum::Problem CannotCarry(const std::string& why) {
  return kestrum::Problem{"cannot carry the mesh: " + why, {}, 0};
}

void MapShapes(const TopoDS_Shape& shape, ShapeMaps& maps) {
  TopExp::MapShapes(shape, TopAbs_VERTEX, maps[0]);
  TopExp::MapShapes(shape, TopAbs_EDGE, maps[1]);
  TopExp::MapShapes(shape, TopAbs_FACE, maps[2]);
}

// The new design's sub-shapes renumbered as the old design's (by the match); false when the match
// does not pair them one to one.
bool Renumber(const ShapeMaps& onto, const AmgShapeMatch& match, ShapeMaps& renumbered) {
  for (int k = 0; k < 3; ++k) {
    const std::vector<int>& index = match.index[k];
    if (index.empty()) {
      renumbered[k] = onto[k];
      continue;
    }
    if (static_cast<int>(index.size()) != onto[k].Extent()) return false;
    for (int i : index) {
      if (i < 1 || i > onto[k].Extent() || renumbered[k].Contains(onto[k](i))) return false;
      renumbered[k].Add(onto[k](i));
    }
  }
  return true;
}

// Why the two shapes cannot be matched sub-shape by sub-shape (empty when they can).
std::string TopologyDifference(const ShapeMaps& a, const ShapeMaps& b) {
  for (int k = 0; k < 3; ++k)
    if (a[k].Extent() != b[k].Extent() || a[k].Extent() == 0) return "the designs differ in topology";
  for (int i = 1; i <= a[1].Extent(); ++i) {
    const TopoDS_Edge& ea = TopoDS::Edge(a[1](i));
    const TopoDS_Edge& eb = TopoDS::Edge(b[1](i));
    if (BRep_Tool::Degenerated(ea) != BRep_Tool::Degenerated(eb)) return "the designs differ in topology";
    if (!BRep_Tool::Degenerated(ea) && BRepAdaptor_Curve(ea).GetType() != BRepAdaptor_Curve(eb).GetType())
      return "an edge changed its kind of curve";
  }
  for (int i = 1; i <= a[2].Extent(); ++i)
    if (BRepAdaptor_Surface(TopoDS::Face(a[2](i))).GetType() != BRepAdaptor_Surface(TopoDS::Face(b[2](i))).GetType())
      return "a face changed its kind of surface";
  return {};
}

double Diagonal(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
}

gp_Pnt ToPnt(const CaeVector& v) { return gp_Pnt(v.X(), v.Y(), v.Z()); }
CaeVector ToVector(const gp_Pnt& p) { return CaeVector(p.X(), p.Y(), p.Z()); }

void Connect(Graph& graph, int a, int b) {
  graph[a].push_back(b);
  graph[b].push_back(a);
}

// How the harmonic extension weighs an edge between two nodes.
enum class Stiffness {
  Uniform,            // every edge alike: each free node at the mean of its neighbours
  ShortEdgesStiffer,  // by 1 / length: a fine mesh round a feature moves with it nearly rigidly
};
using EdgeWeight = std::function<double(int, int)>;

// Solves the weighted graph Laplacian for the displacements of the free nodes, the others held
// (each free node at the weighted mean of its neighbours), by conjugate gradients with the
// weighted degree as preconditioner, one component at a time.
void Harmonic(Graph& graph, const std::vector<char>& free, const EdgeWeight& weight, std::vector<CaeVector>& d) {
  for (auto& neighbours : graph) {
    std::sort(neighbours.begin(), neighbours.end());
    neighbours.erase(std::unique(neighbours.begin(), neighbours.end()), neighbours.end());
  }
  std::vector<std::vector<double>> weights(graph.size());
  std::vector<double> degree(graph.size(), 0.0);
  for (std::size_t i = 0; i < graph.size(); ++i) {
    for (int j : graph[i]) weights[i].push_back(weight(static_cast<int>(i), j));
    for (double w : weights[i]) degree[i] += w;
  }
  std::vector<int> unknowns;
  for (std::size_t i = 0; i < graph.size(); ++i)
    if (free[i] && !graph[i].empty()) unknowns.push_back(static_cast<int>(i));
  if (unknowns.empty()) return;
  std::vector<int> slot(graph.size(), -1);
  for (std::size_t u = 0; u < unknowns.size(); ++u) slot[unknowns[u]] = static_cast<int>(u);
  const std::size_t n = unknowns.size();
  auto multiply = [&](const std::vector<double>& x, std::vector<double>& y) {
    for (std::size_t u = 0; u < n; ++u) {
      const int i = unknowns[u];
      double value = degree[i] * x[u];
      for (std::size_t k = 0; k < graph[i].size(); ++k)
        if (const int j = graph[i][k]; slot[j] >= 0) value -= weights[i][k] * x[slot[j]];
      y[u] = value;
    }
  };
  for (int c = 0; c < 3; ++c) {
    std::vector<double> b(n, 0.0), x(n, 0.0), r(n), z(n), p(n), q(n);
    double bNorm = 0.0;
    for (std::size_t u = 0; u < n; ++u) {
      const int i = unknowns[u];
      for (std::size_t k = 0; k < graph[i].size(); ++k)
        if (const int j = graph[i][k]; slot[j] < 0) b[u] += weights[i][k] * d[j][c];
      bNorm += b[u] * b[u];
    }
    if (bNorm == 0.0) {
      for (int i : unknowns) d[i][c] = 0.0;
      continue;
    }
    r = b;
    double rz = 0.0;
    for (std::size_t u = 0; u < n; ++u) {
      z[u] = r[u] / degree[unknowns[u]];
      p[u] = z[u];
      rz += r[u] * z[u];
    }
    const double tolerance = 1e-24 * bNorm;
    for (std::size_t iteration = 0; iteration < 10 * n + 100; ++iteration) {
      multiply(p, q);
      double pq = 0.0;
      for (std::size_t u = 0; u < n; ++u) pq += p[u] * q[u];
      if (!(pq > 0.0)) break;
      const double alpha = rz / pq;
      double rr = 0.0;
      for (std::size_t u = 0; u < n; ++u) {
        x[u] += alpha * p[u];
        r[u] -= alpha * q[u];
        rr += r[u] * r[u];
      }
      if (rr <= tolerance) break;
      double rzNext = 0.0;
      for (std::size_t u = 0; u < n; ++u) {
        z[u] = r[u] / degree[unknowns[u]];
        rzNext += r[u] * z[u];
      }
      const double beta = rzNext / rz;
      rz = rzNext;
      for (std::size_t u = 0; u < n; ++u) p[u] = z[u] + beta * p[u];
    }
    for (std::size_t u = 0; u < n; ++u) d[unknowns[u]][c] = x[u];
  }
}

// Where each node lies: 0 vertex, 1 edge, 2 face (with the sub-shape's index), 3 inside.
struct Placement {
  std::vector<int> dim;
  std::vector<int> shape;
};

class Carrier {
 public:
  Carrier(const AmgMesh& mesh, const ShapeMaps& from, const ShapeMaps& onto, double size)
      : mesh_(mesh), from_(from), onto_(onto), precision_(1e-12 * size) {
    CaeList<CaeNode> nodes;
    mesh.Nodes(nodes);
    for (CaeNode* node : nodes) {
      index_.emplace(node, static_cast<int>(nodes_.size()));
      nodes_.push_back(node);
      x_.push_back(node->Coordinate());
    }
    CaeList<CaeElem> elements;
    mesh.Elements(elements);
    for (CaeElem* e : elements) elements_.push_back(e);
    midOf_.assign(nodes_.size(), {-1, -1});
    for (const CaeElem* e : elements_)
      if (e->NumNodes() == 10)
        for (int m = 0; m < 6; ++m)
          midOf_[Index(e->Node(4 + m))] = {Index(e->Node(kTetEdges[m][0])), Index(e->Node(kTetEdges[m][1]))};
    onChord_.assign(nodes_.size(), 0);
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      if (MidSide(static_cast<int>(i)))
        onChord_[i] = (x_[i] - (x_[midOf_[i].first] + x_[midOf_[i].second]) * 0.5).Length() <= kChordTolerance * size;
    offShapeTolerance_ = kOffShapeTolerance * size;
    d_.assign(nodes_.size(), CaeVector());
    place_.dim.assign(nodes_.size(), 3);
    place_.shape.assign(nodes_.size(), 0);
  }

  kestrum::Result<std::vector<CaeVector>> Run() {
    if (std::string why = Classify(); !why.empty()) return CannotCarry(why);
    KeepOnChordOnlyOffTheGeometry();
    MoveVertices();
    MoveEdges();
    // Where the plain extension turns or flattens an element (a fine mesh round a feature that
    // moves further than its elements are long), the stiffer short edges leave the change to
    // the coarse mesh around it.
    std::string why;
    for (const Stiffness stiffness : {Stiffness::Uniform, Stiffness::ShortEdgesStiffer}) {
      const EdgeWeight weight = [this, stiffness](int a, int b) { return Weight(stiffness, a, b); };
      MoveFaces(weight);
      MoveInside(weight);
      KeepStraightEdgesStraight();
      std::vector<CaeVector> positions(nodes_.size());
      for (std::size_t i = 0; i < nodes_.size(); ++i) positions[i] = x_[i] + d_[i];
      why = Judge(positions);
      if (why.empty()) return positions;
    }
    return CannotCarry(why);
  }

 private:
  double Weight(Stiffness stiffness, int a, int b) const {
    if (stiffness == Stiffness::Uniform) return 1.0;
    return 1.0 / std::max((x_[a] - x_[b]).Length(), precision_);
  }

  int Index(const CaeNode* node) const {
    const auto found = index_.find(node);
    return found == index_.end() ? -1 : found->second;
  }

  std::string Classify() {
    for (const CaeElem* e : elements_)
      if (e->Type() != CaeElemSolid) return "only solid meshes can be carried";
    bool onFaces = false;
    for (int kind = 0; kind < 3; ++kind) {
      for (int s = 1; s <= from_[kind].Extent(); ++s) {
        std::vector<CaeNode*> nodes;
        mesh_.NodesOnShape(kind, s, nodes);
        for (CaeNode* node : nodes) {
          const int i = Index(node);
          if (i < 0 || node->Location() != kind) continue;
          place_.dim[i] = kind;
          place_.shape[i] = s;
          onFaces = true;
        }
      }
    }
    if (!onFaces) return "the mesh does not know which faces its nodes lie on";
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      if (nodes_[i]->Location() < 3 && place_.shape[i] == 0) return "a node lies on no face of the design";
    return {};
  }

  void MoveVertices() {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      if (place_.dim[i] == 0) d_[i] = ToVector(BRep_Tool::Pnt(TopoDS::Vertex(onto_[0](place_.shape[i])))) - x_[i];
  }

  // Whether an edge runs the other way in the new design (its ends' vertices swapped).
  bool Reversed(int edge) const {
    TopoDS_Vertex a1, a2, b1, b2;
    TopExp::Vertices(TopoDS::Edge(from_[1](edge).Oriented(TopAbs_FORWARD)), a1, a2);
    TopExp::Vertices(TopoDS::Edge(onto_[1](edge).Oriented(TopAbs_FORWARD)), b1, b2);
    if (a1.IsNull() || a2.IsNull() || b1.IsNull() || b2.IsNull()) return false;
    const int fa = from_[0].FindIndex(a1), la = from_[0].FindIndex(a2);
    return fa != la && fa == onto_[0].FindIndex(b2) && la == onto_[0].FindIndex(b1);
  }

  void MoveEdges() {
    std::vector<std::vector<int>> byEdge(from_[1].Extent() + 1);
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      if (place_.dim[i] == 1) byEdge[place_.shape[i]].push_back(static_cast<int>(i));
    ShapeAnalysis_Curve project;
    for (int edge = 1; edge < static_cast<int>(byEdge.size()); ++edge) {
      if (byEdge[edge].empty()) continue;
      const BRepAdaptor_Curve a(TopoDS::Edge(from_[1](edge)));
      const BRepAdaptor_Curve b(TopoDS::Edge(onto_[1](edge)));
      const bool reversed = Reversed(edge);
      const double span = a.LastParameter() - a.FirstParameter();
      for (int i : byEdge[edge]) {
        gp_Pnt on;
        double t = a.FirstParameter();
        project.Project(a, ToPnt(x_[i]), precision_, on, t, false);
        double s = span != 0.0 ? (t - a.FirstParameter()) / span : 0.0;
        s = std::clamp(reversed ? 1.0 - s : s, 0.0, 1.0);
        const gp_Pnt p = b.Value(b.FirstParameter() + s * (b.LastParameter() - b.FirstParameter()));
        d_[i] = ToVector(p) - x_[i];
      }
    }
  }

  bool MidSide(int node) const { return midOf_[static_cast<std::size_t>(node)].first >= 0; }

  // Only a mid-side node on its chord and off its face or edge was straightened; one on its chord
  // and on the geometry (along a straight line of the face) is put onto the new geometry as the
  // others are.
  void KeepOnChordOnlyOffTheGeometry() {
    ShapeAnalysis_Curve project;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      if (!onChord_[i] || place_.dim[i] == 3) continue;
      double gap = 0.0;
      if (place_.dim[i] == 2) {
        ShapeAnalysis_Surface surface(BRep_Tool::Surface(TopoDS::Face(from_[2](place_.shape[i]))));
        surface.ValueOfUV(ToPnt(x_[i]), precision_);
        gap = surface.Gap();
      } else if (place_.dim[i] == 1) {
        const BRepAdaptor_Curve curve(TopoDS::Edge(from_[1](place_.shape[i])));
        gp_Pnt on;
        double t = 0.0;
        gap = project.Project(curve, ToPnt(x_[i]), precision_, on, t, false);
      }
      onChord_[i] = gap > offShapeTolerance_;
    }
  }

  // A mid-side node halfway between its corners (a straight-sided element, or one straightened
  // because curved it would be inside out) stays halfway: put onto a curved face or edge it would
  // bend the edge back.
  void KeepStraightEdgesStraight() {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      if (onChord_[i]) d_[i] = (d_[midOf_[i].first] + d_[midOf_[i].second]) * 0.5;
  }

  // A mid-side node keeps its offset from the mid-point of its edge's corners: solved on its own
  // it would bend the edge, and a bent edge can turn a quadratic element inside out.
  void FollowCorners(int dim) {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      if (place_.dim[i] == dim && MidSide(static_cast<int>(i)))
        d_[i] = (d_[midOf_[i].first] + d_[midOf_[i].second]) * 0.5;
  }

  // The face nodes: the extension of their edges' displacements over the face's corner nodes,
  // then each node put onto its new surface.
  void MoveFaces(const EdgeWeight& weight) {
    Graph graph(nodes_.size());
    std::vector<char> free(nodes_.size(), 0);
    for (std::size_t i = 0; i < nodes_.size(); ++i) free[i] = place_.dim[i] == 2 && !MidSide(static_cast<int>(i));
    for (int face = 1; face <= from_[2].Extent(); ++face) {
      std::vector<CaeElemRef> refs;
      mesh_.ElemFacesOnFace(face, refs);
      for (const CaeElemRef& ref : refs)
        for (int p = 0; p < ref.NumNodes(); ++p)
          for (int q = p + 1; q < ref.NumNodes(); ++q) {
            const int a = Index(ref.Node(p)), b = Index(ref.Node(q));
            if (!MidSide(a) && !MidSide(b)) Connect(graph, a, b);
          }
    }
    Harmonic(graph, free, weight, d_);
    FollowCorners(2);
    std::vector<std::vector<int>> byFace(from_[2].Extent() + 1);
    for (std::size_t i = 0; i < nodes_.size(); ++i)
      if (place_.dim[i] == 2) byFace[place_.shape[i]].push_back(static_cast<int>(i));
    for (int face = 1; face < static_cast<int>(byFace.size()); ++face) {
      if (byFace[face].empty()) continue;
      ShapeAnalysis_Surface surface(BRep_Tool::Surface(TopoDS::Face(onto_[2](face))));
      for (int i : byFace[face]) {
        const gp_Pnt2d uv = surface.ValueOfUV(ToPnt(x_[i] + d_[i]), precision_);
        d_[i] = ToVector(surface.Value(uv)) - x_[i];
      }
    }
  }

  void MoveInside(const EdgeWeight& weight) {
    Graph graph(nodes_.size());
    std::vector<char> free(nodes_.size(), 0);
    for (const CaeElem* e : elements_) {
      int c[4];
      for (int k = 0; k < 4; ++k) c[k] = Index(e->Node(k));
      for (int k = 0; k < 4; ++k) free[c[k]] = place_.dim[c[k]] == 3;
      for (const auto& edge : kTetEdges) Connect(graph, c[edge[0]], c[edge[1]]);
    }
    Harmonic(graph, free, weight, d_);
    FollowCorners(3);
  }

  // Why the carried elements cannot be used (empty when they can).
  std::string Judge(const std::vector<CaeVector>& positions) const {
    for (const CaeElem* e : elements_) {
      int c[4];
      for (int k = 0; k < 4; ++k) c[k] = Index(e->Node(k));
      const double before = AmgTetQuality(x_[c[0]], x_[c[1]], x_[c[2]], x_[c[3]]);
      const double sign = before < 0 ? -1.0 : 1.0;
      const double after = sign * AmgTetQuality(positions[c[0]], positions[c[1]], positions[c[2]], positions[c[3]]);
      if (!(after > 0.0)) return "an element would turn inside out";
      if (!AmgCarriedQualityKept(std::fabs(before), after)) return "an element would lose its shape";
      if (e->NumNodes() == 10) {
        std::array<CaeVector, 10> x;
        for (int k = 0; k < 10; ++k) x[k] = positions[Index(e->Node(k))];
        if (!AmgQuadraticTetKeepsSign(x, sign)) return "an element would turn inside out";
      }
    }
    return {};
  }

  const AmgMesh& mesh_;
  const ShapeMaps& from_;
  const ShapeMaps& onto_;
  double precision_;
  std::vector<CaeNode*> nodes_;
  std::unordered_map<const CaeNode*, int> index_;
  std::vector<const CaeElem*> elements_;
  std::vector<CaeVector> x_;
  std::vector<CaeVector> d_;
  Placement place_;
  std::vector<std::pair<int, int>> midOf_;  // a mid-side node's corners; -1 for the others
  std::vector<char> onChord_;               // a mid-side node halfway between its corners, off its face or edge
  double offShapeTolerance_ = 0.0;
};

}  // namespace

double AmgTetQuality(const CaeVector& a, const CaeVector& b, const CaeVector& c, const CaeVector& d) {
  const double volume = (b - a).Cross(c - a).Dot(d - a) / 6.0;
  const CaeVector edges[6] = {b - a, c - a, d - a, c - b, d - b, d - c};
  double squares = 0.0;
  for (const CaeVector& edge : edges) squares += edge.Dot(edge);
  if (!(squares > 0.0)) return 0.0;
  const double quality = 12.0 * std::pow(3.0 * std::fabs(volume), 2.0 / 3.0) / squares;
  return volume < 0 ? -quality : quality;
}

bool AmgCarriedQualityKept(double before, double after) {
  const double floor = std::min(kCarryQualityFloor, kCarryQualityNearFloor * before);
  return after >= std::max(floor, kCarryQualityRatio * before);
}

kestrum::Result<std::vector<CaeVector>> AmgCarryMesh(const AmgMesh& mesh, const TopoDS_Shape& from,
                                                     const TopoDS_Shape& onto, const AmgShapeMatch* match) {
  if (mesh.NumNodes() == 0) return CannotCarry("the mesh has no nodes");
  if (from.IsNull() || onto.IsNull()) return CannotCarry("a design has no geometry");
  ShapeMaps a, b, matched;
  MapShapes(from, a);
  MapShapes(onto, b);
  if (match && !Renumber(b, *match, matched)) return CannotCarry("the designs' faces cannot be paired by their names");
  const ShapeMaps& target = match ? matched : b;
  if (std::string why = TopologyDifference(a, target); !why.empty()) return CannotCarry(why);
  return Carrier(mesh, a, target, Diagonal(onto)).Run();
}

AmgCarriedNodes::AmgCarriedNodes(const AmgMesh& mesh, const std::vector<CaeVector>& positions) {
  CaeList<CaeNode> nodes;
  mesh.Nodes(nodes);
  for (CaeNode* node : nodes) {
    if (nodes_.size() >= positions.size()) break;
    before_.push_back(node->Coordinate());
    node->Coordinate(positions[nodes_.size()]);
    nodes_.push_back(node);
  }
}

AmgCarriedNodes::~AmgCarriedNodes() {
  for (std::size_t i = 0; i < nodes_.size(); ++i) nodes_[i]->Coordinate(before_[i]);
}
