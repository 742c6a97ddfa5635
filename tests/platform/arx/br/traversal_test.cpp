// Traversal of solids' topology: faces, loops (vertex loops, inner loops), edges with their
// senses and seams, vertices; subentity paths and the statuses callers test.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <atomic>
#include <map>
#include <memory>
#include <numbers>
#include <thread>

#include "arx/brocct.h"
#include "arx/brtrav.h"
#include "arx/dbdatabase.h"
#include "test_solid.h"

namespace {

// Half-turn constant used for the full-turn parameter ranges and periods (2 * kPi) checked on
// cylinders, circles and the spline conversion below.
constexpr double kPi = std::numbers::pi;

// One edge of a loop as a traverser gives it.
struct Coedge {
  int index;  // edge subentity index
  // True when the loop runs the edge from its vertex 1 to its vertex 2, as getEdgeOrientToLoop
  // reports; from and to are set from it.
  bool alongLoop;
  AcGePoint3d from, to;  // in the loop's sense
};

// One loop of a face: either a vertex loop, holding only its point and no coedges, or a chain of
// coedges in the order the edge traverser gives them.
struct LoopSummary {
  bool vertexLoop = false;
  AcGePoint3d vertex;  // vertex loops
  std::vector<Coedge> coedges;
};

// Walks the face's loops in traverser order and returns an empty list if the face cannot be set.
// An edge traverser that refuses a loop with eDegenerateTopology marks a vertex loop, whose single
// point is then read with a vertex traverser. Any other status must be eOk, and each edge records
// its subentity index and its end points ordered by the loop's sense.
std::vector<LoopSummary> loopsOf(const AcBrFace& face) {
  std::vector<LoopSummary> loops;
  AcBrFaceLoopTraverser loopTraverser;
  if (loopTraverser.setFace(face) != AcBr::eOk) return loops;
  for (; !loopTraverser.done(); loopTraverser.next()) {
    LoopSummary summary;
    AcBrLoopEdgeTraverser edges;
    AcBr::ErrorStatus status = edges.setLoop(loopTraverser);
    // A loop with no edges, such as a sphere's pole or a cone's apex, is reported by the edge
    // traverser as degenerate rather than as an empty walk.
    if (status == AcBr::eDegenerateTopology) {
      summary.vertexLoop = true;
      AcBrLoopVertexTraverser vertices;
      EXPECT_EQ(vertices.setLoop(loopTraverser), AcBr::eOk);
      AcBrVertex vertex;
      EXPECT_EQ(vertices.getVertex(vertex), AcBr::eOk);
      vertex.getPoint(summary.vertex);
      // One step past the only vertex must end the walk; a second vertex would mean the loop was
      // not a single point.
      vertices.next();
      EXPECT_TRUE(vertices.done()) << "a vertex loop has one vertex";
    } else {
      EXPECT_EQ(status, AcBr::eOk);
      for (; !edges.done(); edges.next()) {
        AcBrEdge edge;
        EXPECT_EQ(edges.getEdge(edge), AcBr::eOk);
        Coedge coedge{};
        AcDbFullSubentPath path;
        EXPECT_EQ(edge.getSubentPath(path), AcBr::eOk);
        // Keeping the edge's subentity index lets callers count how many coedges share one edge,
        // for example a box edge used by two faces or a seam used twice by one face.
        coedge.index = path.subentId().index();
        edges.getEdgeOrientToLoop(coedge.alongLoop);
        AcBrVertex v1, v2;
        edge.getVertex1(v1);
        edge.getVertex2(v2);
        AcGePoint3d p1, p2;
        v1.getPoint(p1);
        v2.getPoint(p2);
        // Orders the end points by the loop's sense: an edge from vertex 1 at (0,0,0) to vertex 2
        // at (10,0,0) with alongLoop false gives from (10,0,0) and to (0,0,0).
        coedge.from = coedge.alongLoop ? p1 : p2;
        coedge.to = coedge.alongLoop ? p2 : p1;
        summary.coedges.push_back(coedge);
      }
    }
    loops.push_back(summary);
  }
  return loops;
}

// Collects a body's faces in traverser order; failing statuses are recorded as test failures, and
// the loop still ends when the traverser reports done.
std::vector<AcBrFace> facesOf(const AcBrBrep& brep) {
  std::vector<AcBrFace> faces;
  AcBrBrepFaceTraverser traverser;
  EXPECT_EQ(traverser.setBrep(brep), AcBr::eOk);
  for (; !traverser.done(); traverser.next()) {
    AcBrFace face;
    EXPECT_EQ(traverser.getFace(face), AcBr::eOk);
    faces.push_back(face);
  }
  return faces;
}

// Unwraps a face's surface to the native geometry type. The surface from getSurface is treated as
// an external bounded surface, its base external surface is taken, and that is asked for its
// native surface. It returns kEntity3d when the face gives no surface and kExternalSurface when
// the base has no native form. Both heap surfaces are owned by unique_ptrs, so neither leaks on an
// early return.
AcGe::EntityId nativeSurfaceType(const AcBrFace& face) {
  AcGeSurface* surface = nullptr;
  if (face.getSurface(surface) != AcBr::eOk) return AcGe::kEntity3d;
  std::unique_ptr<AcGeSurface> bounded(surface);
  AcGeExternalSurface base;
  static_cast<AcGeExternalBoundedSurface*>(surface)->getBaseSurface(base);
  AcGeSurface* native = nullptr;
  if (!base.isNativeSurface(native)) return AcGe::kExternalSurface;
  std::unique_ptr<AcGeSurface> owned(native);
  return native->type();
}

// Each test gets its own database; brepOf adds the shape as a solid and sets the brep to the whole
// solid by giving a null subentity in the path.
class BrepTest : public ::testing::Test {
 protected:
  AcBrBrep brepOf(const TopoDS_Shape& shape) {
    AcBrBrep brep;
    EXPECT_EQ(brep.setSubentPath(AcDbFullSubentPath(addSolid(db_, shape), kNullSubent)), AcBr::eOk);
    return brep;
  }
  AcDbDatabase db_;
};

// Each loop of edges is a closed chain: each coedge ends where the next begins.
void expectChained(const LoopSummary& loop) {
  // The modulo wraps the last coedge round to the first, so the chain must also close: with four
  // coedges, coedge 3 is compared with coedge 0. An empty coedge list checks nothing.
  for (std::size_t i = 0; i < loop.coedges.size(); ++i) {
    const Coedge& next = loop.coedges[(i + 1) % loop.coedges.size()];
    EXPECT_TRUE(loop.coedges[i].to.isEqualTo(next.from, AcGeTol())) << "coedge " << i;
  }
}

// A box has six faces with one four-edge loop each, and each of its 12 edges is shared by exactly
// two faces, so the 24 coedges land on 12 indices twice each.
TEST_F(BrepTest, BoxHasSixPlanarFacesOfOneLoopOfFourEdgesEachShared) {
  AcBrBrep box = brepOf(BRepPrimAPI_MakeBox(10, 20, 30).Shape());
  std::vector<AcBrFace> faces = facesOf(box);
  ASSERT_EQ(faces.size(), 6u);
  std::map<int, int> usesOfEdge;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    SCOPED_TRACE(i);
    AcDbFullSubentPath path;
    ASSERT_EQ(faces[i].getSubentPath(path), AcBr::eOk);
    // Face subentity indices are 1-based and follow traversal order, so the i-th face traversed
    // has index i + 1.
    EXPECT_EQ(path.subentId(), AcDbSubentId(AcDb::kFaceSubentType, static_cast<int>(i) + 1));
    EXPECT_EQ(nativeSurfaceType(faces[i]), AcGe::kPlane);
    std::vector<LoopSummary> loops = loopsOf(faces[i]);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(loops[0].coedges.size(), 4u);
    expectChained(loops[0]);
    for (const Coedge& c : loops[0].coedges) ++usesOfEdge[c.index];
  }
  EXPECT_EQ(usesOfEdge.size(), 12u);
  for (const auto& [edge, uses] : usesOfEdge) EXPECT_EQ(uses, 2) << "edge " << edge;
}

TEST_F(BrepTest, FaceOrientationGivesTheOutwardNormal) {
  AcBrBrep box = brepOf(BRepPrimAPI_MakeBox(10, 20, 30).Shape());
  for (const AcBrFace& face : facesOf(box)) {
    AcGeSurface* surface = nullptr;
    ASSERT_EQ(face.getSurface(surface), AcBr::eOk);
    std::unique_ptr<AcGeSurface> owned(surface);
    AcGeInterval u, v;
    surface->getEnvelope(u, v);
    // Evaluates at the middle of the surface's parameter envelope so the point lies inside the
    // face, with its first derivatives and normal.
    AcGePoint2d middle(u.lowerBound() + u.length() / 2, v.lowerBound() + v.length() / 2);
    AcGeVector3dArray derivs;
    AcGeVector3d normal;
    AcGePoint3d centre = surface->evalPoint(middle, 1, derivs, normal);
    bool oriented = false;
    ASSERT_EQ(face.getOrientToSurface(oriented), AcBr::eOk);
    // The face's orientation is false when the face runs against its surface, so the surface
    // normal is flipped to get the face's own normal.
    if (!oriented) normal.negate();
    // The face's own normal leads out of the box.
    AcGePoint3d outside = centre + normal * 1.0;
    // A step of 1.0 from a face's centre leaves the 10 by 20 by 30 box only along an outward
    // normal; since every side is at least 10 long, an inward step of 1 stays inside.
    bool isOutside =
        outside.x < 0 || outside.x > 10 || outside.y < 0 || outside.y > 20 || outside.z < 0 || outside.z > 30;
    EXPECT_TRUE(isOutside) << centre.x << "," << centre.y << "," << centre.z;
  }
}

// The cylinder's side face has one loop that uses its seam edge twice, once in each sense; its u
// range is the height 0 to 5 and its v range is the full turn of 2π.
TEST_F(BrepTest, CylinderSideHasASeamTwiceAndItsRealParameterRange) {
  AcBrBrep cylinder = brepOf(BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape());
  int sides = 0;
  for (const AcBrFace& face : facesOf(cylinder)) {
    if (nativeSurfaceType(face) != AcGe::kCylinder) continue;
    ++sides;
    std::vector<LoopSummary> loops = loopsOf(face);
    ASSERT_EQ(loops.size(), 1u);
    expectChained(loops[0]);
    std::map<int, std::vector<bool>> senses;
    for (const Coedge& c : loops[0].coedges) senses[c.index].push_back(c.alongLoop);
    int seams = 0;
    // An edge index with two senses in one loop is a seam; the two circle edges appear once each.
    for (const auto& [edge, uses] : senses)
      if (uses.size() == 2) {
        ++seams;
        EXPECT_NE(uses[0], uses[1]) << "a seam is used once each way";
      }
    EXPECT_EQ(seams, 1);

    AcGeSurface* surface = nullptr;
    ASSERT_EQ(face.getSurface(surface), AcBr::eOk);
    std::unique_ptr<AcGeSurface> owned(surface);
    AcGeInterval u, v;
    surface->getEnvelope(u, v);
    EXPECT_NEAR(u.lowerBound(), 0.0, 1e-9);  // height
    EXPECT_NEAR(u.upperBound(), 5.0, 1e-9);
    EXPECT_NEAR(v.length(), 2 * kPi, 1e-9);  // angle
    EXPECT_TRUE(surface->isClosedInV());
  }
  EXPECT_EQ(sides, 1);
}

// The cylinder's three edges are taken by index 1 to 3 without assuming which is which: the two
// circles go to one branch and the seam line to the other.
TEST_F(BrepTest, ClosedEdgesHaveOneVertexAndPeriodicCurves) {
  AcBrBrep cylinder = brepOf(BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape());
  AcDbFullSubentPath body;
  ASSERT_EQ(cylinder.getSubentPath(body), AcBr::eOk);
  for (int index = 1; index <= 3; ++index) {
    SCOPED_TRACE(index);
    AcBrEdge edge;
    ASSERT_EQ(edge.setSubentPath(AcDbFullSubentPath(body.objectIds(), AcDbSubentId(AcDb::kEdgeSubentType, index))),
              AcBr::eOk);
    AcGeCurve3d* curve = nullptr;
    ASSERT_EQ(edge.getCurve(curve), AcBr::eOk);
    std::unique_ptr<AcGeCurve3d> owned(curve);
    AcGeCurve3d* native = nullptr;
    ASSERT_TRUE(static_cast<AcGeExternalCurve3d*>(curve)->isNativeCurve(native));
    std::unique_ptr<AcGeCurve3d> ownedNative(native);
    AcBrVertex v1, v2;
    edge.getVertex1(v1);
    edge.getVertex2(v2);
    AcGePoint3d start, end;
    v1.getPoint(start);
    v2.getPoint(end);
    double period = 0;
    // A circle edge is closed at its single vertex, so vertex 1 and vertex 2 are equal and the
    // curve is periodic with period 2π.
    if (native->type() == AcGe::kCircArc3d) {
      EXPECT_TRUE(v1.isEqualTo(&v2)) << "a closed edge starts and ends at its one vertex";
      EXPECT_TRUE(curve->isClosed());
      EXPECT_TRUE(curve->isPeriodic(period));
      EXPECT_NEAR(period, 2 * kPi, 1e-12);
    } else {
      // The seam runs the cylinder's height, so its end points are 5 apart and its curve is not
      // periodic.
      EXPECT_EQ(native->type(), AcGe::kLineSeg3d);
      EXPECT_NEAR(start.distanceTo(end), 5.0, 1e-9);
      EXPECT_FALSE(curve->isPeriodic(period));
    }
    // The curve runs from vertex 1 to vertex 2.
    AcGeInterval interval;
    curve->getInterval(interval);
    // The curve's parameter interval must run in the edge's own direction: its lower end at vertex
    // 1 and its upper end at vertex 2.
    EXPECT_TRUE(curve->evalPoint(interval.lowerBound()).isEqualTo(start, AcGeTol()));
    EXPECT_TRUE(curve->evalPoint(interval.upperBound()).isEqualTo(end, AcGeTol()));
  }
}

// The 40 by 20 by 2 plate is cut by a radius 4 cylinder at (20,10) running from z = -1 to 3, so
// the hole goes right through: the top and bottom faces each get an inner loop and the hole's wall
// is one cylindrical face.
TEST_F(BrepTest, PlateWithAHoleHasAnInnerLoopOnBothSides) {
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(40, 20, 2).Shape();
  TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 10, -1), gp_Dir(0, 0, 1)), 4.0, 4.0).Shape();
  AcBrBrep brep = brepOf(BRepAlgoAPI_Cut(plate, hole).Shape());
  int facesWithHole = 0, cylinders = 0;
  for (const AcBrFace& face : facesOf(brep)) {
    std::vector<LoopSummary> loops = loopsOf(face);
    if (nativeSurfaceType(face) == AcGe::kCylinder) ++cylinders;
    if (loops.size() != 2) continue;
    ++facesWithHole;
    EXPECT_EQ(nativeSurfaceType(face), AcGe::kPlane);
    for (const LoopSummary& loop : loops) expectChained(loop);
    // The inner loop runs round the hole: its points lie 4 from the hole's axis.
    const LoopSummary& inner = loops[0].coedges.size() == 4 ? loops[1] : loops[0];
    // Each start point of the inner loop lies on the circle of radius 4 round the hole's axis at
    // (20,10).
    for (const Coedge& c : inner.coedges) EXPECT_NEAR(std::hypot(c.from.x - 20, c.from.y - 10), 4.0, 1e-7);
  }
  EXPECT_EQ(facesWithHole, 2);
  EXPECT_EQ(cylinders, 1);
}

// A sphere's poles at z = -3 and z = 3 and a cone's apex at z = 4 (base radius 2, top radius 0,
// height 4) are vertex loops that come before the face's one edge loop.
TEST_F(BrepTest, SpherePolesAndConeApexAreVertexLoopsAheadOfTheEdgeLoops) {
  struct Case {
    const char* name;
    TopoDS_Shape shape;
    AcGe::EntityId surface;
    std::vector<AcGePoint3d> points;  // the vertex loops' points
  };
  std::vector<Case> cases = {
      {"sphere", BRepPrimAPI_MakeSphere(3.0).Shape(), AcGe::kSphere, {{0, 0, -3}, {0, 0, 3}}},
      {"cone", BRepPrimAPI_MakeCone(2.0, 0.0, 4.0).Shape(), AcGe::kCone, {{0, 0, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcBrBrep brep = brepOf(c.shape);
    int found = 0;
    for (const AcBrFace& face : facesOf(brep)) {
      if (nativeSurfaceType(face) != c.surface) continue;
      ++found;
      std::vector<LoopSummary> loops = loopsOf(face);
      // Loop count is the vertex loops plus one edge loop: three for the sphere's face and two for
      // the cone's side.
      ASSERT_EQ(loops.size(), c.points.size() + 1);
      std::vector<AcGePoint3d> points;
      // The first loops must all be vertex loops; their order among themselves is not checked,
      // because the points are matched as a set below.
      for (std::size_t i = 0; i < c.points.size(); ++i) {
        ASSERT_TRUE(loops[i].vertexLoop);
        points.push_back(loops[i].vertex);
      }
      for (const AcGePoint3d& expected : c.points) {
        bool seen = false;
        for (const AcGePoint3d& p : points) seen = seen || p.isEqualTo(expected, AcGeTol());
        EXPECT_TRUE(seen) << expected.x << "," << expected.y << "," << expected.z;
      }
      EXPECT_FALSE(loops.back().vertexLoop);
      expectChained(loops.back());
    }
    EXPECT_EQ(found, 1);
  }
}

// Builds a B-spline from a cylinder trimmed to a full turn and a height of 3, then drops
// periodicity in u, so the surface is closed in u without being periodic.
TEST_F(BrepTest, ClosedFaceThatIsNotPeriodicKeepsItsRealParameterRange) {
  // A cylinder converted to a spline: closed round its angle, but not periodic.
  Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0);
  Handle(Geom_BSplineSurface) spline =
      GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(cylinder, 0.0, 2 * kPi, 0.0, 3.0));
  spline->SetUNotPeriodic();
  ASSERT_FALSE(spline->IsUPeriodic());
  double u0, u1, v0, v1;
  // The spline's own bounds are kept so the face's envelope can be compared with them rather than
  // with a periodic range.
  spline->Bounds(u0, u1, v0, v1);
  // The solid is added to the database directly and the brep is set from the object itself instead
  // of from a subentity path; the solid is closed once the brep is set.
  auto* solid = new TestSolid(BRepBuilderAPI_MakeFace(spline, 1e-7).Shape());
  AcDbObjectId id;
  db_.addAcDbObject(id, solid);
  AcBrBrep brep;
  ASSERT_EQ(brep.set(*solid), AcBr::eOk);
  solid->close();
  std::vector<AcBrFace> faces = facesOf(brep);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(nativeSurfaceType(faces[0]), AcGe::kNurbSurface);
  AcGeSurface* surface = nullptr;
  ASSERT_EQ(faces[0].getSurface(surface), AcBr::eOk);
  std::unique_ptr<AcGeSurface> owned(surface);
  AcGeInterval u, v;
  surface->getEnvelope(u, v);
  EXPECT_NEAR(u.lowerBound(), u0, 1e-9);
  EXPECT_NEAR(u.upperBound(), u1, 1e-9);
  EXPECT_GT(u.length(), 0.0);
  EXPECT_NEAR(v.upperBound(), v1, 1e-9);
  double period = 1;
  EXPECT_FALSE(surface->isPeriodicInU(period));
  EXPECT_TRUE(surface->isClosedInU(AcGeTol()));
  EXPECT_FALSE(surface->isClosedInV(AcGeTol()));

  // Its NURBS definition says closed, not periodic, rational, in u; open in v.
  AcGeExternalSurface base;
  static_cast<AcGeExternalBoundedSurface*>(surface)->getBaseSurface(base);
  AcGeSurface* native = nullptr;
  ASSERT_TRUE(base.isNativeSurface(native));
  std::unique_ptr<AcGeSurface> ownedNative(native);
  int degU, degV, propsU, propsV, nU, nV;
  AcGePoint3dArray points;
  AcGeDoubleArray weights, uKnots, vKnots;
  static_cast<AcGeNurbSurface*>(native)->getDefinition(degU, degV, propsU, propsV, nU, nV, points, weights, uKnots,
                                                       vKnots);
  // The NURBS properties must say closed and rational in u, and open and rational in v, matching
  // the checks on the surface above.
  EXPECT_EQ(propsU, AcGe::kClosed | AcGe::kRational);
  EXPECT_EQ(propsV, AcGe::kOpen | AcGe::kRational);
  // A definition of nU by nV control points has one weight per point and nU + degU + 1 knots in u.
  EXPECT_EQ(points.size(), static_cast<std::size_t>(nU * nV));
  EXPECT_EQ(weights.size(), points.size());
  EXPECT_EQ(uKnots.size(), static_cast<std::size_t>(nU + degU + 1));
}

// Subentity paths are checked against the solid's current shape, both when they are set and each
// time they are read again.
TEST_F(BrepTest, PathsAreCheckedAndRefreshedAgainstTheCurrentShape) {
  AcDbObjectId id = addSolid(db_, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
  struct Case {
    AcDbSubentId subent;
    AcBr::ErrorStatus asFace;
  };
  // Face 6 exists on a box. Face 7 is past the six faces and face 0 is below the 1-based range, so
  // both are missing. An edge path given to a face has the wrong type.
  const Case cases[] = {
      {{AcDb::kFaceSubentType, 6}, AcBr::eOk},
      {{AcDb::kFaceSubentType, 7}, AcBr::eMissingSubentity},
      {{AcDb::kFaceSubentType, 0}, AcBr::eMissingSubentity},
      {{AcDb::kEdgeSubentType, 1}, AcBr::eWrongSubentityType},
  };
  for (const Case& c : cases) {
    AcBrFace face;
    EXPECT_EQ(face.setSubentPath(AcDbFullSubentPath(id, c.subent)), c.asFace) << c.subent.index();
    // A failed setSubentPath leaves the face null, and a successful one leaves it set.
    EXPECT_EQ(face.isNull(), c.asFace != AcBr::eOk);
  }
  AcBrFace sixth;
  ASSERT_EQ(sixth.setSubentPath(AcDbFullSubentPath(id, {AcDb::kFaceSubentType, 6})), AcBr::eOk);

  // The part is regenerated as a cylinder (three faces): face 6 no longer exists.
  TestSolid* solid = nullptr;
  ASSERT_EQ(acdbOpenObject(solid, id, AcDb::kForWrite), Acad::eOk);
  // Replacing the box with a cylinder of three faces leaves the stored face 6 pointing at nothing,
  // so reading its path back now fails.
  solid->setShape(BRepPrimAPI_MakeCylinder(1.0, 1.0).Shape());
  solid->close();
  AcDbFullSubentPath path;
  EXPECT_EQ(sixth.getSubentPath(path), AcBr::eMissingSubentity);

  AcBrFace first;
  ASSERT_EQ(first.setSubentPath(AcDbFullSubentPath(id, {AcDb::kFaceSubentType, 1})), AcBr::eOk);
  EXPECT_EQ(nativeSurfaceType(first), AcGe::kCylinder);
  AcBrBrep body;
  // getBrep on a face gives the whole body, which now has the cylinder's three faces.
  ASSERT_EQ(first.getBrep(body), AcBr::eOk);
  EXPECT_EQ(facesOf(body).size(), 3u);

  // An entity without a B-rep, and an erased one, give no brep.
  auto* plain = new AcDbEntity();
  AcDbObjectId plainId;
  db_.addAcDbObject(plainId, plain);
  plain->close();
  AcBrBrep none;
  // An entity with no B-rep gives eNotInDatabase for a whole-entity path.
  EXPECT_EQ(none.setSubentPath(AcDbFullSubentPath(plainId, kNullSubent)), AcBr::eNotInDatabase);
  ASSERT_EQ(acdbOpenObject(solid, id, AcDb::kForWrite), Acad::eOk);
  // After the solid is erased, a face that was set before reports eNotInDatabase when its path is
  // read.
  solid->erase();
  solid->close();
  EXPECT_EQ(first.getSubentPath(path), AcBr::eNotInDatabase);
}

// A default traverser is already done and gives eOutOfRange when asked for an item. Setting one
// from an empty brep or face gives eUninitialisedObject, and an edge traverser set from an unset
// loop traverser gives eOutOfRange.
TEST_F(BrepTest, TraversersReportMisuse) {
  AcBrBrepFaceTraverser faces;
  AcBrFace face;
  EXPECT_TRUE(faces.done());
  EXPECT_EQ(faces.getFace(face), AcBr::eOutOfRange);
  EXPECT_EQ(faces.setBrep(AcBrBrep()), AcBr::eUninitialisedObject);
  AcBrFaceLoopTraverser loops;
  EXPECT_EQ(loops.setFace(AcBrFace()), AcBr::eUninitialisedObject);
  AcBrLoopEdgeTraverser edges;
  EXPECT_EQ(edges.setLoop(loops), AcBr::eOutOfRange);
  AcBrEdge edge;
  EXPECT_EQ(edges.getEdge(edge), AcBr::eOutOfRange);
  AcGeCurve3d* curve = nullptr;
  EXPECT_EQ(edge.getCurve(curve), AcBr::eUninitialisedObject);

  // Walked to its end, a face traverser restarts at the first face.
  AcBrBrep box = brepOf(BRepPrimAPI_MakeBox(1, 2, 3).Shape());
  ASSERT_EQ(faces.setBrep(box), AcBr::eOk);
  while (!faces.done()) faces.next();
  // Stepping past the end gives eOutOfRange, and restart returns to the first face, whose index is
  // 1.
  EXPECT_EQ(faces.next(), AcBr::eOutOfRange);
  ASSERT_EQ(faces.restart(), AcBr::eOk);
  ASSERT_EQ(faces.getFace(face), AcBr::eOk);
  AcDbFullSubentPath path;
  face.getSubentPath(path);
  EXPECT_EQ(path.subentId().index(), 1);

  // Loops taken out of a traverser walk the same edges as the traverser itself.
  ASSERT_EQ(loops.setFace(face), AcBr::eOk);
  // getLoop hands out the traverser's current loop as an object, which the edge traverser accepts
  // just as it accepts the loop traverser itself.
  AcBrLoop loop;
  ASSERT_EQ(loops.getLoop(loop), AcBr::eOk);
  EXPECT_FALSE(loop.isVertexLoop());
  ASSERT_EQ(edges.setLoop(loop), AcBr::eOk);
  int count = 0;
  for (; !edges.done(); edges.next()) ++count;
  EXPECT_EQ(count, 4);
}

// Subentity lookups from several threads at once, over more solids than a lookup could keep: each
// answer is the faces, edges and vertices of the solid asked about.
TEST(BrepSubshapes, LookupsFromSeveralThreadsEachAnswerTheirOwnSolid) {
  // Two of the six solids are boxes with equal counts at different places, so counts alone cannot
  // tell them apart; the index check on the first face can.
  const std::vector<TopoDS_Shape> solids = {
      BRepPrimAPI_MakeBox(1, 2, 3).Shape(),
      BRepPrimAPI_MakeCylinder(1, 2).Shape(),
      BRepPrimAPI_MakeSphere(1).Shape(),
      BRepPrimAPI_MakeCone(1, 0.5, 2).Shape(),
      BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(4, 4, 1).Shape(),
                      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp_Dir(0, 0, 1)), 1, 3).Shape())
          .Shape(),
      BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), 1, 1, 1).Shape()};
  struct Counts {
    int faces, edges, vertices;
  };
  // Expected counts are taken once on one thread with TopExp::MapShapes, before any lookup runs.
  std::vector<Counts> expected;
  for (const TopoDS_Shape& solid : solids) {
    TopTools_IndexedMapOfShape faces, edges, vertices;
    TopExp::MapShapes(solid, TopAbs_FACE, faces);
    TopExp::MapShapes(solid, TopAbs_EDGE, edges);
    TopExp::MapShapes(solid, TopAbs_VERTEX, vertices);
    expected.push_back({faces.Extent(), edges.Extent(), vertices.Extent()});
  }
  constexpr int kThreads = 4, kRounds = 300;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
        for (std::size_t k = 0; k < solids.size(); ++k) {
          // Offsetting by t + round makes threads visit the solids in different orders each round:
          // with six solids, thread 2 in round 3 starts at solid 5.
          const std::size_t i = (k + static_cast<std::size_t>(t + round)) % solids.size();
          const TopTools_IndexedMapOfShape& faces = acbr::subshapesOf(solids[i], AcDb::kFaceSubentType);
          const int faceCount = faces.Extent();
          // The first face of the returned map (indexed maps are 1-based) must map back to
          // subentity index 1 of the same solid.
          const bool firstFaceIsOwn = faceCount > 0 && acbr::subentIndexOf(solids[i], faces(1)) == 1;
          const int edgeCount = acbr::subshapesOf(solids[i], AcDb::kEdgeSubentType).Extent();
          const int vertexCount = acbr::subshapesOf(solids[i], AcDb::kVertexSubentType).Extent();
          // A mismatch only increments the atomic counter, so nothing is checked inside the
          // threads and the single expectation is made after all have joined.
          if (faceCount != expected[i].faces || edgeCount != expected[i].edges || vertexCount != expected[i].vertices ||
              !firstFaceIsOwn)
            ++wrong;
        }
    });
  // Every thread is joined before the counter is read, so all rounds have counted.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0) << "lookups answered another solid's subentities";
}

}  // namespace
