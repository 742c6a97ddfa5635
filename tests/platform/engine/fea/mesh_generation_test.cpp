// Meshing OpenCASCADE bodies with gmsh: element kinds, numbering, what lies on each sub-shape,
// local sizes and failures.
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <vector>

#include "ShapeRefs.h"
#include "amg/CaeUnit.h"
#include "fea/AmgMesh.h"
#include "fea_fixture.h"
#include "mesh/GmshMesher.h"
#include "mesh/MeshEstimate.h"
#include "mesh/ShapeSizes.h"
#include "own_configuration.h"
#include "solve/MeshFactor.h"

namespace {

class MeshGenerationTest : public FeaTest {
 protected:
  // A 2 x 1 x 1 box: TopExp numbers its faces x=0, x=2, y=0, y=1, z=0, z=1.
  TopoDS_Shape box = BRepPrimAPI_MakeBox(2.0, 1.0, 1.0).Shape();

  static AmgMesh* Mesh(AmgMesh& mesh, const TopoDS_Shape& shape, double size, int order) {
    mesh.SetShape(shape);
    mesh.SetDefaultSize(size);
    mesh.SetElementOrder(order);
    return &mesh;
  }

  static double FaceArea(const AmgMesh& mesh, int face) {
    std::vector<CaeElemRef> faces;
    mesh.ElemFacesOnFace(face, faces);
    double area = 0;
    for (const CaeElemRef& f : faces)
      area += 0.5 * (f.Node(1)->Coordinate() - f.Node(0)->Coordinate())
                        .Cross(f.Node(2)->Coordinate() - f.Node(0)->Coordinate())
                        .Length();
    return area;
  }

  // A size field on the mesh's tetrahedra: 0.1 at corners beyond x = 1.5, 0.5 elsewhere.
  static std::vector<AmgMesh::SizeTet> SmallNearTheFarEnd(const AmgMesh& mesh) {
    std::vector<AmgMesh::SizeTet> field;
    CaeList<CaeElem> elements;
    mesh.Elements(elements);
    for (CaeElem* e : elements) {
      AmgMesh::SizeTet& tet = field.emplace_back();
      for (int i = 0; i < 4; ++i) {
        tet.corners[i] = e->Node(i)->Coordinate();
        tet.sizes[i] = tet.corners[i][0] > 1.5 ? 0.1 : 0.5;
      }
    }
    return field;
  }

  // The mean length of the element edges on a face.
  static double MeanEdge(const AmgMesh& mesh, int face) {
    std::vector<CaeElemRef> faces;
    mesh.ElemFacesOnFace(face, faces);
    double total = 0;
    for (const CaeElemRef& f : faces)
      for (int k = 0; k < 3; ++k) total += (f.Node((k + 1) % 3)->Coordinate() - f.Node(k)->Coordinate()).Length();
    return faces.empty() ? 0.0 : total / (3.0 * faces.size());
  }
};

// The solver's quadratic tetrahedron: corners 0-3, then the mid-edge nodes of 01, 12, 20, 03, 13, 23.
constexpr int kTet10Edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};

TEST_F(MeshGenerationTest, QuadraticTetrahedraUseTheSolversNodeOrderAndTheGivenIds) {
  AmgMesh mesh;
  Mesh(mesh, box, 0.5, 2)->SetFirstIds(101, 51);
  ASSERT_EQ(mesh.MeshIt(), 1);
  EXPECT_EQ(mesh.Successful(), 1);
  EXPECT_EQ(mesh.Generated(), 1);
  EXPECT_EQ(mesh.ErrorCode(), AmgMeshOk);
  CaeList<CaeElem> elements;
  mesh.Elements(elements);
  std::set<long> elementIds;
  for (CaeElem* e : elements) {
    ASSERT_EQ(e->NumNodes(), 10);
    EXPECT_EQ(e->Order(), CaeElemQuadratic);
    elementIds.insert(e->Id());
    for (int k = 0; k < 6; ++k) {
      const CaeVector middle =
          (e->Node(kTet10Edges[k][0])->Coordinate() + e->Node(kTet10Edges[k][1])->Coordinate()) * 0.5;
      EXPECT_TRUE(e->Node(4 + k)->Coordinate().Equal(middle, 1e-9)) << "element " << e->Id() << " edge " << k;
    }
    // Positive volume in the solver's orientation.
    const CaeVector a = e->Node(0)->Coordinate();
    EXPECT_GT((e->Node(1)->Coordinate() - a).Cross(e->Node(2)->Coordinate() - a).Dot(e->Node(3)->Coordinate() - a), 0);
  }
  EXPECT_EQ(*elementIds.begin(), 51);
  EXPECT_EQ(*elementIds.rbegin(), 50 + mesh.NumElements());
  CaeList<CaeNode> nodes;
  mesh.Nodes(nodes);
  long lowest = 1 << 30, highest = 0;
  for (CaeNode* n : nodes) lowest = std::min(lowest, n->Id()), highest = std::max(highest, n->Id());
  EXPECT_EQ(lowest, 101);
  EXPECT_EQ(highest, 100 + mesh.NumNodes());
}

TEST_F(MeshGenerationTest, LinearTetrahedraHaveFourNodes) {
  AmgMesh mesh;
  ASSERT_EQ(Mesh(mesh, box, 0.5, 1)->MeshIt(), 1);
  CaeList<CaeElem> elements;
  mesh.Elements(elements);
  for (CaeElem* e : elements) ASSERT_EQ(e->NumNodes(), 4);
}

TEST_F(MeshGenerationTest, EachFaceListsItsNodesAndElementFaces) {
  struct Row {
    int face, axis;
    double at, area;
  };
  const Row rows[] = {{1, 0, 0.0, 1.0}, {2, 0, 2.0, 1.0}, {3, 1, 0.0, 2.0},
                      {4, 1, 1.0, 2.0}, {5, 2, 0.0, 2.0}, {6, 2, 1.0, 2.0}};
  AmgMesh mesh;
  ASSERT_EQ(Mesh(mesh, box, 0.4, 2)->MeshIt(), 1);
  double allFaces = 0;
  for (const Row& r : rows) {
    std::vector<CaeNode*> nodes;
    ASSERT_GT(mesh.NodesOnShape(CaeTopoRef::kFace, r.face, nodes), 0) << r.face;
    for (CaeNode* n : nodes) EXPECT_NEAR(n->Coordinate()[r.axis], r.at, 1e-9) << "face " << r.face;
    std::vector<CaeElemRef> faces;
    mesh.ElemFacesOnFace(r.face, faces);
    for (const CaeElemRef& f : faces)
      for (int k = 0; k < f.NumNodes(); ++k) EXPECT_NEAR(f.Node(k)->Coordinate()[r.axis], r.at, 1e-9);
    EXPECT_NEAR(FaceArea(mesh, r.face), r.area, 1e-9) << "face " << r.face;
    allFaces += faces.size();
  }
  CaePrimaryList<CaeElemRef> exterior;
  EXPECT_EQ(mesh.ExteriorElemRefs(exterior, 0, 0), allFaces) << "every exterior element face lies on a face";
}

TEST_F(MeshGenerationTest, VerticesAndEdgesListTheirNodesAndSegments) {
  AmgMesh mesh;
  ASSERT_EQ(Mesh(mesh, box, 0.4, 2)->MeshIt(), 1);
  for (int vertex = 1; vertex <= 8; ++vertex) {
    std::vector<CaeNode*> nodes;
    ASSERT_EQ(mesh.NodesOnShape(CaeTopoRef::kVertex, vertex, nodes), 1);
    EXPECT_EQ(nodes[0]->Location(), CaeTopoRef::kVertex);
  }
  double total = 0;
  for (int edge = 1; edge <= 12; ++edge) {
    std::vector<std::vector<CaeNode*>> segments;
    ASSERT_GT(mesh.SegmentsOnEdge(edge, segments), 0);
    for (const auto& s : segments) {
      ASSERT_EQ(s.size(), 3u);
      total += (s[1]->Coordinate() - s[0]->Coordinate()).Length();
    }
  }
  EXPECT_NEAR(total, 4 * (2.0 + 1.0 + 1.0), 1e-9);
}

TEST_F(MeshGenerationTest, LocalSizesRefineTheMeshWhereAsked) {
  AmgMesh coarse, refined, point;
  ASSERT_EQ(Mesh(coarse, box, 0.5, 1)->MeshIt(), 1);
  Mesh(refined, box, 0.5, 1)->AddLocalSize(CaeTopoRef::kFace, 2, 0.1);
  ASSERT_EQ(refined.MeshIt(), 1);
  EXPECT_GT(MeanEdge(coarse, 2), 0.3);
  EXPECT_LT(MeanEdge(refined, 2), 0.15) << "the face gets its own size";
  EXPECT_GT(MeanEdge(refined, 1), 0.3) << "the far face keeps the default size";

  Mesh(point, box, 0.5, 1)->AddPointSize(CaeVector(2.0, 0.5, 0.5), 0.05);
  ASSERT_EQ(point.MeshIt(), 1);
  EXPECT_GT(point.NumNodes(), coarse.NumNodes());
}

// A size field on an earlier mesh's tetrahedra (what h-adaptation gives): small at the corners near
// x = 2, the default elsewhere; clearing the local sizes clears it.
TEST_F(MeshGenerationTest, ASizeFieldOnTetrahedraRefinesWhereItIsSmall) {
  AmgMesh mesh;
  ASSERT_EQ(Mesh(mesh, box, 0.5, 1)->MeshIt(), 1);
  mesh.SetSizeField(SmallNearTheFarEnd(mesh));
  EXPECT_TRUE(mesh.HasSizeField());
  ASSERT_EQ(mesh.MeshIt(), 1);
  EXPECT_LT(MeanEdge(mesh, 2), 0.2) << "x = 2 follows the field";
  EXPECT_GT(MeanEdge(mesh, 1), 0.3) << "x = 0 keeps the default size";
  mesh.ClearLocalSizes();
  EXPECT_FALSE(mesh.HasSizeField());
  ASSERT_EQ(mesh.MeshIt(), 1);
  EXPECT_GT(MeanEdge(mesh, 2), 0.3);
}

// An L-block, legs 25 thick, 120 long and 10 deep, with a 2 mm fillet in its inner corner: its
// sheet would offer 12.5 (half a leg, a tenth of its length) and a minimum of 1.25.
struct FilletedCorner {
  TopoDS_Shape shape;
  int fillet = 0;      // TopExp index of the fillet face
  int filletEdge = 0;  // TopExp index of a straight edge of it
  static constexpr double kRadius = 2.0, kSheetMinimum = 1.25;

  FilletedCorner() {
    const TopoDS_Shape base = BRepPrimAPI_MakeBox(120.0, 10.0, 25.0).Shape();
    const TopoDS_Shape upright = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 25), 25.0, 10.0, 100.0).Shape();
    const TopoDS_Shape block = BRepAlgoAPI_Fuse(base, upright).Shape();
    BRepFilletAPI_MakeFillet round(block);
    for (TopExp_Explorer e(block, TopAbs_EDGE); e.More(); e.Next()) {
      const BRepAdaptor_Curve curve(TopoDS::Edge(e.Current()));
      const gp_Pnt mid = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
      if (std::fabs(mid.X() - 25) < 1e-6 && std::fabs(mid.Z() - 25) < 1e-6)
        round.Add(kRadius, TopoDS::Edge(e.Current()));
    }
    shape = round.Shape();
    TopTools_IndexedMapOfShape faces, edges;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= faces.Extent(); ++i) {
      const BRepAdaptor_Surface surface(TopoDS::Face(faces(i)));
      if (surface.GetType() != GeomAbs_Cylinder) continue;
      fillet = i;
      for (TopExp_Explorer e(faces(i), TopAbs_EDGE); e.More(); e.Next())
        if (BRepAdaptor_Curve(TopoDS::Edge(e.Current())).GetType() == GeomAbs_Line)
          filletEdge = edges.FindIndex(e.Current());
    }
  }
};

// The mean length of the segments on an edge.
double MeanSegment(const AmgMesh& mesh, int edge) {
  std::vector<std::vector<CaeNode*>> segments;
  mesh.SegmentsOnEdge(edge, segments);
  double total = 0;
  for (const auto& s : segments) total += (s[1]->Coordinate() - s[0]->Coordinate()).Length();
  return segments.empty() ? 0.0 : total / segments.size();
}

// Sizes a designer gives are made, below the mesh's minimum (the slider's, a tenth of the offered
// size) too: a face or edge refinement, or an angle per element on the 2 mm fillet. Each is
// measured on the fillet against the size asked (r times the angle for curvature). With the
// minimum as gmsh's floor they all came out as the minimum's 1.25 mm.
TEST_F(MeshGenerationTest, GivenSizesBelowTheMinimumAreMadeOnAFillet) {
  const FilletedCorner part;
  ASSERT_GT(part.fillet, 0);
  ASSERT_GT(part.filletEdge, 0);
  struct Row {
    const char* name;
    int kind;      // -1: curvature scaling by `angle`
    double asked;  // size on the fillet (for curvature, the radius times the angle)
    double angle;
  };
  const double tenDegrees = M_PI / 18;
  const Row rows[] = {
      {"face 0.5", CaeTopoRef::kFace, 0.5, 0},
      {"face 0.3", CaeTopoRef::kFace, 0.3, 0},
      {"edge 0.3", CaeTopoRef::kEdge, 0.3, 0},
      {"curvature 10 degrees", -1, FilletedCorner::kRadius * tenDegrees, tenDegrees},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AmgMesh mesh;
    Mesh(mesh, part.shape, 12.5, 1)->SetMinSize(FilletedCorner::kSheetMinimum);
    mesh.SetCurvatureScaling(r.kind < 0 ? CaeOn : CaeOff);
    mesh.SetAnglePerElement(r.angle);
    if (r.kind == CaeTopoRef::kFace) mesh.AddLocalSize(r.kind, part.fillet, r.asked);
    if (r.kind == CaeTopoRef::kEdge) mesh.AddLocalSize(r.kind, part.filletEdge, r.asked);
    ASSERT_EQ(mesh.MeshIt(), 1);
    const double made = r.kind == CaeTopoRef::kEdge ? MeanSegment(mesh, part.filletEdge) : MeanEdge(mesh, part.fillet);
    EXPECT_NEAR(made, r.asked, 0.3 * r.asked);
  }
}

// Every mesh follows a curved face at no more than 15 degrees of arc per element where its size
// would span more (pi r / 12, 0.52 mm on the 2 mm fillet), but no finer than a minimum above that.
// Measured along the fillet's 10 mm straight edge, which the 12.5 mm size alone leaves whole.
TEST_F(MeshGenerationTest, TheMeshFollowsAFilletDownToItsMinimum) {
  const FilletedCorner part;
  const double followed = M_PI * FilletedCorner::kRadius / 12;
  struct Row {
    const char* name;
    double size, minimum, lowest, highest;  // the edge's mean segment between lowest and highest
  };
  const Row rows[] = {
      {"a size of 12.5, a minimum below", 12.5, 0.2, 0.7 * followed, 1.3 * followed},
      {"a size of 12.5, a minimum of 1", 12.5, 1.0, 0.8 * 1.0, 2.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AmgMesh mesh;
    Mesh(mesh, part.shape, r.size, 1)->SetMinSize(r.minimum);
    mesh.SetCurvatureScaling(CaeOff);
    ASSERT_EQ(mesh.MeshIt(), 1);
    EXPECT_GT(MeanSegment(mesh, part.filletEdge), r.lowest);
    EXPECT_LT(MeanSegment(mesh, part.filletEdge), r.highest);
  }
}

// A hole of radius 2 through a 10 x 10 x 4 block: its side is meshed at 15 degrees of arc per
// element (0.52) wherever the size would span more. A radius of 1.25 to 3.8 sizes used to keep the
// size (46 and 29 degrees per element below; a finer size then read the bracket's fillet peak
// worse than a coarser one, 9.8 % low at 3 mm against 1.8 % at 4). Where the size spans less it is
// kept. Measured by the mean edge of the hole's face.
TEST_F(MeshGenerationTest, EveryMeshFollowsACurvedFaceAtFifteenDegreesPerElement) {
  const TopoDS_Shape block =
      BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(10.0, 10.0, 4.0).Shape(),
                      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, 0), gp::DZ()), 2.0, 4.0).Shape())
          .Shape();
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(block, TopAbs_FACE, faces);
  int hole = 0;
  for (int i = 1; i <= faces.Extent(); ++i)
    if (BRepAdaptor_Surface(TopoDS::Face(faces(i))).GetType() == GeomAbs_Cylinder) hole = i;
  ASSERT_GT(hole, 0);
  const double followed = 2.0 * M_PI / 12;
  const struct {
    const char* name;
    double size, edge;  // the hole's mean edge, within 30 %
  } rows[] = {{"a radius of 1.25 sizes", 1.6, followed},
              {"a radius of 2 sizes", 1.0, followed},
              {"a radius of 5 sizes", 0.4, 0.4}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    AmgMesh mesh;
    Mesh(mesh, block, r.size, 1)->SetCurvatureScaling(CaeOff);
    ASSERT_EQ(mesh.MeshIt(), 1);
    EXPECT_NEAR(MeanEdge(mesh, hole), r.edge, 0.3 * r.edge);
  }
}

// An error-estimate field is made below the minimum too, and leaves the rest at the default size.
TEST_F(MeshGenerationTest, ASizeFieldIsMadeBelowTheMinimum) {
  AmgMesh fielded;
  ASSERT_EQ(Mesh(fielded, box, 0.5, 1)->MeshIt(), 1);
  fielded.SetSizeField(SmallNearTheFarEnd(fielded));
  fielded.SetMinSize(0.3);
  ASSERT_EQ(fielded.MeshIt(), 1);
  EXPECT_LT(MeanEdge(fielded, 2), 0.2) << "x = 2 follows the field below the minimum";
  EXPECT_GT(MeanEdge(fielded, 1), 0.3) << "x = 0 keeps the default size";
}

// At 0.25 an element spans 14 degrees of the cylinder's radius of 1, as finely as every mesh
// follows a curved face; scaling at 5.6 degrees per element refines its side.
TEST_F(MeshGenerationTest, CurvatureScalingRefinesCurvedFaces) {
  const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1.0, 0.5).Shape();
  AmgMesh plain, scaled;
  Mesh(plain, cylinder, 0.25, 1)->SetCurvatureScaling(CaeOff);
  Mesh(scaled, cylinder, 0.25, 1)->SetCurvatureScaling(CaeOn);
  scaled.SetAnglePerElement(M_PI / 32);
  ASSERT_EQ(plain.MeshIt(), 1);
  ASSERT_EQ(scaled.MeshIt(), 1);
  EXPECT_GT(scaled.NumNodes(), 2 * plain.NumNodes());
}

TEST_F(MeshGenerationTest, ShellMeshesAreTrianglesOnTheFaces) {
  AmgMesh mesh;
  Mesh(mesh, box, 0.5, 2)->SetElementType(CaeElemShell);
  ASSERT_EQ(mesh.MeshIt(), 1);
  CaeList<CaeElem> elements;
  mesh.Elements(elements);
  for (CaeElem* e : elements) {
    ASSERT_EQ(e->Type(), CaeElemShell);
    ASSERT_EQ(e->NumNodes(), 6);
  }
  EXPECT_NEAR(FaceArea(mesh, 3), 2.0, 1e-9);
  std::vector<CaeElemRef> faces;
  mesh.ElemFacesOnFace(3, faces);
  for (const CaeElemRef& f : faces) EXPECT_EQ(f.Face(), 0);
}

TEST_F(MeshGenerationTest, TheShapeSourceGivesGeometryAndLocatesReferences) {
  study::ShapeBody body(box);
  AmgMesh mesh(body.BodyRef());
  mesh.SetDefaultSize(0.5);
  ASSERT_EQ(mesh.MeshIt(), 1) << "no shape was set: the source gives it";
  CaeList<CaeNode> onFace;
  EXPECT_GT(mesh.NodesOnTopo(body.Ref(CaeTopoRef::kFace, 2), onFace, 0), 0);
  for (CaeNode* n : onFace) EXPECT_NEAR(n->Coordinate().X(), 2.0, 1e-9);
}

TEST_F(MeshGenerationTest, JoinedMeshingRefusesSettingsItCannotHonourByName) {
  struct Row {
    const char* name;
    void (*set)(AmgMesh& second);
    const char* said;
  };
  const Row rows[] = {
      {"local size", [](AmgMesh& m) { m.AddLocalSize(2, 1, 0.1); }, "mesh 2 of 2 has local sizes"},
      {"point size", [](AmgMesh& m) { m.AddPointSize(CaeVector(1.5, 0.5, 0.5), 0.1); }, "mesh 2 of 2 has local sizes"},
      {"size field",
       [](AmgMesh& m) {
         AmgMesh::SizeTet tet{{CaeVector(1, 0, 0), CaeVector(2, 0, 0), CaeVector(1, 1, 0), CaeVector(1, 0, 1)},
                              {0.1, 0.1, 0.1, 0.1}};
         m.SetSizeField({tet});
       },
       "mesh 2 of 2 has a size field"},
      {"shell", [](AmgMesh& m) { m.SetElementType(CaeElemShell); }, "mesh 2 of 2 asks for shell elements"},
      {"own size", [](AmgMesh& m) { m.SetDefaultSize(0.2); },
       "mesh 2 of 2 has element sizes or an element order of its own"},
      {"own order", [](AmgMesh& m) { m.SetElementOrder(1); },
       "mesh 2 of 2 has element sizes or an element order of its own"},
  };
  for (const Row& r : rows) {
    AmgMesh left, right;
    Mesh(left, BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(), 0.4, 2);
    Mesh(right, BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 0), 1.0, 1.0, 1.0).Shape(), 0.4, 2);
    r.set(right);
    EXPECT_EQ(AmgMesh::MeshJoined({&left, &right}), 0) << r.name;
    EXPECT_EQ(left.NumElements() + right.NumElements(), 0) << r.name << ": nothing meshed without the setting";
    EXPECT_NE(right.ErrorText().Str().find(r.said), std::string::npos) << r.name << ": " << right.ErrorText().Str();
    EXPECT_TRUE(Logged(1, std::string("The meshes cannot be made together: ") + r.said)) << r.name;
  }
}

TEST_F(MeshGenerationTest, JoinedBodiesShareTheNodesWhereTheyTouch) {
  // Two unit cubes side by side: the first one's face x=1 (index 2) is the second one's x=1
  // (index 1).
  AmgMesh left, right;
  Mesh(left, BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(), 0.4, 2)->SetFirstIds(11, 21);
  Mesh(right, BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 0), 1.0, 1.0, 1.0).Shape(), 0.4, 2);
  ASSERT_EQ(AmgMesh::MeshJoined({&left, &right}), 1);
  std::vector<CaeNode*> leftFace, rightFace;
  left.NodesOnShape(CaeTopoRef::kFace, 2, leftFace);
  right.NodesOnShape(CaeTopoRef::kFace, 1, rightFace);
  ASSERT_FALSE(leftFace.empty());
  std::map<long, CaeVector> shared;
  for (CaeNode* n : leftFace) shared[n->Id()] = n->Coordinate();
  ASSERT_EQ(rightFace.size(), leftFace.size());
  for (CaeNode* n : rightFace) {
    ASSERT_EQ(shared.count(n->Id()), 1u) << "node " << n->Id();
    EXPECT_TRUE(shared[n->Id()].Equal(n->Coordinate(), 1e-12));
  }
  // Elsewhere the ids differ, and elements number on from the left mesh to the right one.
  std::set<long> leftIds, rightIds;
  CaeList<CaeNode> nodes;
  left.Nodes(nodes);
  for (CaeNode* n : nodes) leftIds.insert(n->Id());
  EXPECT_EQ(*leftIds.begin(), 11);
  CaeList<CaeNode> others;
  right.Nodes(others);
  int common = 0;
  for (CaeNode* n : others) common += leftIds.count(n->Id());
  EXPECT_EQ(common, static_cast<int>(rightFace.size()));
  long leftLast = 0, rightFirst = 1 << 30;
  CaeList<CaeElem> a, b;
  left.Elements(a);
  right.Elements(b);
  for (CaeElem* e : a) leftLast = std::max(leftLast, e->Id());
  for (CaeElem* e : b) rightFirst = std::min(rightFirst, e->Id());
  EXPECT_EQ(rightFirst, leftLast + 1);
  EXPECT_EQ(leftLast, 20 + left.NumElements());
}

// A 200 x 100 x 10 plate with a hole of radius 15 at its centre.
TopoDS_Shape PlateWithHole() {
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(200, 100, 10).Shape();
  const gp_Ax2 axis(gp_Pnt(100, 50, -1), gp_Dir(0, 0, 1));
  return BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(axis, 15, 12).Shape()).Shape();
}

// The shape with every length multiplied by `factor`, the way a part read in one unit is taken to
// another.
TopoDS_Shape Scaled(const TopoDS_Shape& shape, double factor) {
  gp_Trsf scale;
  scale.SetScale(gp_Pnt(0, 0, 0), factor);
  return BRepBuilderAPI_Transform(shape, scale, true).Shape();
}

// Every node's coordinates times `scale`, in micrometres, rounded and sorted: nodes a rounding
// error apart compare equal.
std::vector<std::array<long long, 3>> SortedMicrometres(const AmgMesh& mesh, double scale) {
  CaeList<CaeNode> nodes;
  mesh.Nodes(nodes);
  std::vector<std::array<long long, 3>> at;
  for (CaeNode* n : nodes) {
    std::array<long long, 3>& p = at.emplace_back();
    for (int k = 0; k < 3; ++k) p[k] = std::llround(n->Coordinate()[k] * scale * 1e6);
  }
  std::sort(at.begin(), at.end());
  return at;
}

// gmsh's surface meshing depends on the size of the numbers it is given, so the mesher works in
// metres: the same plate taken to metres and kept in millimetres (then the native unit) gets the
// same mesh, node for node, and a local size given in millimetres refines the same way.
TEST_F(MeshGenerationTest, TheSameBodyGetsTheSameMeshInMetresAndInMillimetres) {
  AmgMesh inMetres;
  Mesh(inMetres, Scaled(PlateWithHole(), 1e-3), 0.012, 2)->AddLocalSize(CaeTopoRef::kFace, 7, 0.004);
  ASSERT_EQ(inMetres.MeshIt(), 1);

  CaeUnitSystem millimetres;
  millimetres.SetUnit(CaeUtLength, CaeMillimeter);
  CaeUnitSystem::SetNativeSystem(&millimetres);
  AmgMesh inMillimetres;
  Mesh(inMillimetres, PlateWithHole(), 12.0, 2)->AddLocalSize(CaeTopoRef::kFace, 7, 4.0);
  const int made = inMillimetres.MeshIt();
  CaeUnitSystem::SetNativeSystem(nullptr);
  ASSERT_EQ(made, 1);

  ASSERT_EQ(inMillimetres.NumNodes(), inMetres.NumNodes());
  EXPECT_EQ(inMillimetres.NumElements(), inMetres.NumElements());
  EXPECT_EQ(SortedMicrometres(inMillimetres, 1e-3), SortedMicrometres(inMetres, 1.0))
      << "the nodes are the same, handed back in millimetres";
}

// Where a failed mesh is shown comes from the first entity gmsh's message names, as gmsh writes
// it (any case, any blanks before the number).
TEST(GmshMessages, NameTheFirstEntityTheySpeakOf) {
  struct Row {
    const char* message;
    bool named;
    int dim, tag;
  };
  const Row rows[] = {
      {"Invalid boundary mesh (overlapping facets) on surface 3 surface 4", true, 2, 3},
      {"Unable to recover the edge 12 (3/5) on Curve 7", true, 1, 7},
      {"No elements in volume   12 ", true, 3, 12},
      {"POINT 5 is not meshed", true, 0, 5},
      {"surfaces 3 and curve 9 failed", true, 1, 9},  // "surfaces" names no entity
      {"surface x, then volume 2", true, 3, 2},
      {"the surface mesh failed", false, 0, 0},
      {"volume", false, 0, 0},
      {"surface 99999999999999999999", false, 0, 0},  // no tag that large
      {"", false, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.message);
    int dim = -1, tag = -1;
    ASSERT_EQ(fea_detail::NamedEntity(r.message, dim, tag), r.named);
    if (!r.named) continue;
    EXPECT_EQ(dim, r.dim);
    EXPECT_EQ(tag, r.tag);
  }
}

TEST_F(MeshGenerationTest, AFailedMeshSaysWhyAndKeepsWhatWasThere) {
  AmgMesh mesh;
  ASSERT_EQ(Mesh(mesh, box, 0.5, 1)->MeshIt(), 1);
  const int nodes = mesh.NumNodes();
  // A lone face has no volume to fill with tetrahedra.
  mesh.SetShape(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 1, 0, 1).Shape());
  EXPECT_EQ(mesh.MeshIt(), 0);
  EXPECT_EQ(mesh.Successful(), 0);
  EXPECT_EQ(mesh.ErrorCode(), AmgMeshFailed);
  EXPECT_FALSE(mesh.ErrorText().IsEmpty());
  EXPECT_EQ(mesh.NumNodes(), nodes);
  EXPECT_TRUE(Logged(1, "could not be generated"));
  // The mesher is usable again afterwards.
  mesh.SetShape(box);
  EXPECT_EQ(mesh.MeshIt(), 1);
}

// A face whose boundary does not close: gmsh's surface mesher meets the error inside its parallel
// loop, where a thrown error ended the program (std::terminate). The mesh fails with gmsh's words
// instead, keeps what it had, and the mesher goes on.
TEST_F(MeshGenerationTest, AnErrorInsideTheSurfaceMesherFailsTheMeshInGmshsWords) {
  AmgMesh mesh;
  Mesh(mesh, box, 0.5, 2)->SetElementType(CaeElemShell);
  ASSERT_EQ(mesh.MeshIt(), 1);
  const int nodes = mesh.NumNodes();
  BRep_Builder builder;
  TopoDS_Face open;
  builder.MakeFace(open, new Geom_Plane(gp_Pln()), Precision::Confusion());
  BRepBuilderAPI_MakeWire threeSides;
  threeSides.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge());
  threeSides.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)).Edge());
  threeSides.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(1, 1, 0), gp_Pnt(0, 1, 0)).Edge());
  builder.Add(open, threeSides.Wire());
  mesh.SetShape(open);
  EXPECT_EQ(mesh.MeshIt(), 0);
  EXPECT_EQ(mesh.ErrorCode(), AmgMeshFailed);
  EXPECT_NE(mesh.ErrorText().Str().find("not to be forming a closed loop"), std::string::npos)
      << mesh.ErrorText().Str();
  EXPECT_EQ(mesh.NumNodes(), nodes);
  mesh.SetShape(box);
  EXPECT_EQ(mesh.MeshIt(), 1);
}

}  // namespace

namespace {

// A tube along z: outer and inner radius, length.
TopoDS_Shape Tube(double outer, double inner, double length) {
  return BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(outer, length).Shape(),
                         BRepPrimAPI_MakeCylinder(inner, length).Shape())
      .Shape();
}

// The face of `shape` whose centre of area is nearest `near`, as a shape of its own.
TopoDS_Shape Face(const TopoDS_Shape& shape, const gp_Pnt& near);
// The TopExp index of that face among the shape's faces.
int FaceIndexAt(const TopoDS_Shape& shape, const gp_Pnt& near) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  int nearest = 0;
  double distance = 0.0;
  for (int i = 1; i <= faces.Extent(); ++i) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(faces(i), props);
    const double d = props.CentreOfMass().Distance(near);
    if (nearest == 0 || d < distance) nearest = i, distance = d;
  }
  return nearest;
}

TopoDS_Shape Face(const TopoDS_Shape& shape, const gp_Pnt& near) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  return faces(FaceIndexAt(shape, near));
}

// The mean length of the element edges on a face, of the element faces whose centre `where` takes.
double MeanEdgeWhere(const AmgMesh& mesh, int face, const std::function<bool(const CaeVector&)>& where) {
  std::vector<CaeElemRef> faces;
  mesh.ElemFacesOnFace(face, faces);
  double total = 0;
  int edges = 0;
  for (const CaeElemRef& f : faces) {
    const CaeVector centre = (f.Node(0)->Coordinate() + f.Node(1)->Coordinate() + f.Node(2)->Coordinate()) * (1.0 / 3);
    if (!where(centre)) continue;
    for (int k = 0; k < 3; ++k) total += (f.Node((k + 1) % 3)->Coordinate() - f.Node(k)->Coordinate()).Length();
    edges += 3;
  }
  return edges ? total / edges : 0.0;
}

// A fin 40 long (along x) and 40 high (along z), `root` thick at z = 0 and `tip` thick at z = 40,
// its middle plane y = 0.
TopoDS_Shape TaperedFin(double root, double tip) {
  BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, -root / 2, 0), gp_Pnt(0, root / 2, 0), gp_Pnt(0, tip / 2, 40),
                                     gp_Pnt(0, -tip / 2, 40), true);
  return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(40, 0, 0)).Shape();
}

// A channel `length` long (along x), `width` wide (y) and `height` high (z) as a solid: walls `wall`
// thick, bent at `bend` inside and `bend` + `wall` outside.
TopoDS_Shape Channel(double length, double width, double height, double wall, double bend) {
  const double outer = bend + wall, c = std::sqrt(0.5);
  const auto at = [](double y, double z) { return gp_Pnt(0, y, z); };
  const auto arc = [](const gp_Pnt& a, const gp_Pnt& through, const gp_Pnt& b) {
    return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(a, through, b).Value()).Edge();
  };
  BRepBuilderAPI_MakeWire outline;
  outline.Add(BRepBuilderAPI_MakeEdge(at(0, height), at(0, outer)).Edge());
  outline.Add(arc(at(0, outer), at(outer - outer * c, outer - outer * c), at(outer, 0)));
  outline.Add(BRepBuilderAPI_MakeEdge(at(outer, 0), at(width - outer, 0)).Edge());
  outline.Add(arc(at(width - outer, 0), at(width - outer + outer * c, outer - outer * c), at(width, outer)));
  outline.Add(BRepBuilderAPI_MakeEdge(at(width, outer), at(width, height)).Edge());
  outline.Add(BRepBuilderAPI_MakeEdge(at(width, height), at(width - wall, height)).Edge());
  outline.Add(BRepBuilderAPI_MakeEdge(at(width - wall, height), at(width - wall, outer)).Edge());
  outline.Add(arc(at(width - wall, outer), at(width - outer + bend * c, outer - bend * c), at(width - outer, wall)));
  outline.Add(BRepBuilderAPI_MakeEdge(at(width - outer, wall), at(outer, wall)).Edge());
  outline.Add(arc(at(outer, wall), at(outer - bend * c, outer - bend * c), at(wall, outer)));
  outline.Add(BRepBuilderAPI_MakeEdge(at(wall, outer), at(wall, height)).Edge());
  outline.Add(BRepBuilderAPI_MakeEdge(at(wall, height), at(0, height)).Edge());
  return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(outline.Wire()).Face(), gp_Vec(length, 0, 0)).Shape();
}

// A box open at its top: `side` square, `height` high, walls and floor `wall` thick.
TopoDS_Shape OpenBox(double side, double height, double wall) {
  return BRepAlgoAPI_Cut(
             BRepPrimAPI_MakeBox(side, side, height).Shape(),
             BRepPrimAPI_MakeBox(gp_Pnt(wall, wall, wall), side - 2 * wall, side - 2 * wall, height).Shape())
      .Shape();
}

// A 40 x 40 x 10 block with a web 40 long, 30 high and `thick` thick standing on its middle.
TopoDS_Shape WebOnABlock(double thick) {
  const TopoDS_Shape block = BRepPrimAPI_MakeBox(40.0, 40.0, 10.0).Shape();
  const TopoDS_Shape web = BRepPrimAPI_MakeBox(gp_Pnt(20 - thick / 2, 0, 10), thick, 40.0, 30.0).Shape();
  return BRepAlgoAPI_Fuse(block, web).Shape();
}

// The sizes a mesh sheet starts from, and a tenth of that to five times it; nothing without
// geometry. A body's own size is a tenth of its largest extent, but at most half the wall that holds
// most of it (measured through the solid: a tube's wall, a plate's thickness), two elements through
// the wall of either order. A web that is a small
// part of its body does not set the body's size (it is meshed finer where it is, below). A face
// meshed as shells takes a tenth of its extent, but at most half its mean width (twice its area
// over its perimeter), whatever the thickness of the solid it lies on.
TEST_F(MeshGenerationTest, EstimatedSizesFollowThePartsExtents) {
  AmgMesh mesh(nullptr, 1);
  double size = -1.0, smallest = -1.0, largest = -1.0;
  EXPECT_EQ(mesh.EstimateSize(size, smallest, largest), 0);
  EXPECT_EQ(size, 0.0);
  struct Row {
    const char* name;
    TopoDS_Shape shape;
    CaeElemType type;
    int order;
    double size;
  };
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(200.0, 100.0, 10.0).Shape();
  const Row rows[] = {
      {"2 x 1 x 1 box: a tenth of its length", box, CaeElemSolid, 2, 0.2},
      {"20 x 20 x 1000 column: half its section", BRepPrimAPI_MakeBox(20.0, 20.0, 1000.0).Shape(), CaeElemSolid, 2,
       10.0},
      {"200 x 100 x 10 plate: half its thickness", plate, CaeElemSolid, 2, 5.0},
      {"the plate of linear elements: half its thickness", plate, CaeElemSolid, 1, 5.0},
      {"tube 40 across, 5 wall, 100 long: half its wall", Tube(20.0, 15.0, 100.0), CaeElemSolid, 2, 2.5},
      {"1.5 web on a 40 x 40 x 10 block: a tenth of its length", WebOnABlock(1.5), CaeElemSolid, 2, 4.0},
      {"300 x 200 face of a 3 mm plate as shells: a tenth of its length",
       Face(BRepPrimAPI_MakeBox(300.0, 200.0, 3.0).Shape(), gp_Pnt(150, 100, 3)), CaeElemShell, 2, 30.0},
      {"1000 x 20 face of a column as shells: half its mean width, 2 x 20000 / 2040",
       Face(BRepPrimAPI_MakeBox(20.0, 20.0, 1000.0).Shape(), gp_Pnt(10, 0, 500)), CaeElemShell, 2, 20000.0 / 2040.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    mesh.SetShape(r.shape);
    mesh.SetElementType(r.type);
    mesh.SetElementOrder(r.order);
    ASSERT_EQ(mesh.EstimateSize(size, smallest, largest), 1);
    // The bounding box carries the shape's tolerance (1e-7) on each side.
    EXPECT_NEAR(size, r.size, 1e-5 * r.size);
    EXPECT_NEAR(smallest, 0.1 * r.size, 1e-5 * r.size);
    EXPECT_NEAR(largest, 5.0 * r.size, 1e-5 * r.size);
  }
}

// A 1.5 mm web 40 long and 30 high on a 40 x 40 x 10 block (see WebOnABlock): the block offers 4 mm,
// a tenth of its length, and the web holds a tenth of the volume. Given no size, or the size the
// sheet offers, the web is meshed at half its thickness, two elements through it of either order,
// and the block at its own 4 mm a few elements away: under a quarter of the elements of the web's
// size everywhere, which is what the whole body used to get (its 17800 mm^3 over a regular
// tetrahedron of edge 0.75, 358,000). A size typed coarser
// than the offer is taken everywhere, web included. Measured by the mean edge of the element faces
// on the web's side and on the block's bottom.
TEST_F(MeshGenerationTest, AThinWebIsMeshedFineWhereItIsAndTheBlockAtItsOwnSize) {
  const TopoDS_Shape part = WebOnABlock(1.5);
  const int web = FaceIndexAt(part, gp_Pnt(19.25, 20, 25)), bottom = FaceIndexAt(part, gp_Pnt(20, 20, 0));
  ASSERT_GT(web, 0);
  ASSERT_GT(bottom, 0);
  const double volume = 40.0 * 40.0 * 10.0 + 40.0 * 30.0 * 1.5;
  const struct {
    const char* name;
    int order;
    double webSize;
  } rows[] = {{"quadratic", 2, 0.75}, {"linear", 1, 0.75}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const double everywhere = volume / (std::pow(r.webSize, 3) / (6.0 * std::sqrt(2.0)));
    AmgMesh unsized, offered, coarser;
    ASSERT_EQ(Mesh(unsized, part, 0.0, r.order)->MeshIt(), 1);
    ASSERT_EQ(Mesh(offered, part, 4.0, r.order)->MeshIt(), 1);
    ASSERT_EQ(Mesh(coarser, part, 6.0, r.order)->MeshIt(), 1);
    for (const AmgMesh* mesh : {&unsized, &offered}) {
      EXPECT_NEAR(MeanEdge(*mesh, web), r.webSize, 0.15 * r.webSize);
      EXPECT_NEAR(MeanEdge(*mesh, bottom), 4.0, 0.25 * 4.0) << "the block's own size under the web";
      EXPECT_LT(mesh->NumElements(), everywhere / 4) << "against " << everywhere;
    }
    // The offer is the body's own size to the shape's tolerance, so the two meshes are alike.
    EXPECT_NEAR(unsized.NumNodes(), offered.NumNodes(), 0.01 * unsized.NumNodes());
    EXPECT_GT(MeanEdge(coarser, web), 3.0) << "a coarser size is the designer's, web included";
  }
}

// A fin 40 high and 40 long tapering from 6 at its root to 0.6 at its tip (see TaperedFin), given
// no size, is meshed as thick as it is place by place: near its tip at about the tip's thickness,
// near its root at the body's own size. It used to take its thinnest wall's size over each face
// whole: 206,108 nodes against 13,013 for a uniform fin of the same volume (3.3 thick), each at its
// default (measured in the host). By hand, elements a fixed share of a wall of thickness t(z) give
// about L / t(z)^2 elements per height, so the tapered fin, integrated over its height, holds
// 40 / 5.4 x (1 / 0.6 - 1 / 6) = 11.1 where the uniform fin holds 40 / 3.3^2 = 3.7: three times
// its elements; at most four and a half are allowed for the grading between sizes.
TEST_F(MeshGenerationTest, ATaperedFinIsMeshedAsThickAsItIsPlaceByPlace) {
  const TopoDS_Shape tapered = TaperedFin(6.0, 0.6), uniform = TaperedFin(3.3, 3.3);
  AmgMesh taperedMesh, uniformMesh;
  ASSERT_EQ(Mesh(taperedMesh, tapered, 0.0, 2)->MeshIt(), 1);
  ASSERT_EQ(Mesh(uniformMesh, uniform, 0.0, 2)->MeshIt(), 1);
  EXPECT_LT(taperedMesh.NumElements(), 4.5 * uniformMesh.NumElements())
      << taperedMesh.NumNodes() << " nodes against " << uniformMesh.NumNodes();
  EXPECT_GT(taperedMesh.NumElements(), 2.0 * uniformMesh.NumElements()) << "its thin part finer than the uniform fin";
  // A side of the fin: near the tip (above 36, at most 1.14 thick) against near the root (below 8).
  const int side = FaceIndexAt(tapered, gp_Pnt(20, 1.65, 20));
  ASSERT_GT(side, 0);
  const double tip = MeanEdgeWhere(taperedMesh, side, [](const CaeVector& at) { return at[2] > 36.0; });
  const double root = MeanEdgeWhere(taperedMesh, side, [](const CaeVector& at) { return at[2] < 8.0; });
  EXPECT_LT(tip, 1.0) << "the tip at about half its thickness";
  EXPECT_GT(root, 2.5 * tip) << "the root at its own size, " << root << " against the tip's " << tip;
}

// The walls of a body are surveyed once for its mesh, whatever asks the sizes they give: the size
// the sheet offers (its mesh made to estimate), the element-count check and the mesher. They were
// surveyed four or five times for one mesh. A body changed is a new body, surveyed anew.
TEST_F(MeshGenerationTest, ABodysWallsAreSurveyedOnceForItsMesh) {
  const TopoDS_Shape part = WebOnABlock(1.5);
  const long before = fea_detail::WallSurveysMade();
  AmgMesh offer(nullptr, 1);
  offer.SetShape(part);
  double size = 0.0, smallest = 0.0, largest = 0.0;
  ASSERT_EQ(offer.EstimateSize(size, smallest, largest), 1);
  AmgMesh mesh;
  Mesh(mesh, part, size, 2)->SetMinSize(smallest);
  EXPECT_TRUE(mesh.SizeRefusal(size).empty());
  ASSERT_EQ(mesh.MeshIt(), 1);
  EXPECT_EQ(fea_detail::WallSurveysMade() - before, 1);
  mesh.SetShape(WebOnABlock(1.0));
  ASSERT_EQ(mesh.MeshIt(), 1);
  EXPECT_EQ(fea_detail::WallSurveysMade() - before, 2) << "the web made thinner is surveyed again";
}

// What a mesh costs is known before it is made: its elements and nodes from its sizes (its own,
// its thin walls', its curved faces') integrated over the body, and the direct solver's factor
// from those, against the mesh made and the factor the engine weighs from the mesh's node graph.
// The element count used to be the body's volume over a regular tetrahedron of its size, which
// knew nothing of the curved faces: a third of the small channel's, whose bends are most of its
// mesh.
TEST_F(MeshGenerationTest, AMeshsCostIsEstimatedBeforeItIsMade) {
  const TopoDS_Shape block =
      BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(10.0, 10.0, 4.0).Shape(),
                      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, 0), gp::DZ()), 2.0, 4.0).Shape())
          .Shape();
  const struct {
    const char* name;
    TopoDS_Shape shape;
  } rows[] = {{"open box 40 square, 16 high, walls 2", OpenBox(40.0, 16.0, 2.0)},
              {"channel 12 long, 12 x 6, walls 1 bent at 1", Channel(12.0, 12.0, 6.0, 1.0, 1.0)},
              {"1.5 web on a 40 x 40 x 10 block", WebOnABlock(1.5)},
              {"block with a hole of radius 2", block}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    AmgMesh mesh;
    Mesh(mesh, r.shape, 0.0, 2);
    double size = 0.0, smallest = 0.0, largest = 0.0;
    ASSERT_EQ(mesh.EstimateSize(size, smallest, largest), 1);
    const double elements = mesh.EstimateElementCount(size);
    fea_detail::MeshSettings settings;
    const std::shared_ptr<const fea_detail::DefaultFit> fit = fea_detail::FittedDefault(r.shape, settings);
    ASSERT_EQ(mesh.MeshIt(), 1);
    EXPECT_NEAR(elements, mesh.NumElements(), 0.2 * mesh.NumElements());
    EXPECT_NEAR(fit->estimate.nodes, mesh.NumNodes(), 0.2 * mesh.NumNodes());
    fea_detail::NodeGraph graph;
    CaeList<CaeElem> list;
    mesh.Elements(list);
    for (CaeElem* e : list) {
      std::vector<long> ids;
      for (int k = 0; k < e->NumNodes(); ++k) ids.push_back(e->Node(k)->Id());
      graph.AddElement(ids.data(), static_cast<int>(ids.size()));
    }
    const double weighed = fea_detail::NodeFactorisationBytes(graph);
    EXPECT_NEAR(fit->estimate.factorBytes, weighed, 0.35 * weighed);
  }
}

// A default mesh whose factor would not fit what the direct solver of an 8 GB machine has for it is
// made coarser where that costs the answer least, its walls up to twice their own size (one
// quadratic element through them) before its curved faces are followed more coarsely, and the
// designer is told with the figures before it is meshed; one that no coarsening fits is made as it
// is, and the figures say so. The machine's share is the tests' figure here: the small channel's
// default (walls 1 thick at 0.5, bends at 15 degrees per element: 32,800 nodes, 440 MB of factor
// estimated) against 1 MB and 250 MB, where its walls at twice their size fit (20,400 nodes and 250
// MB estimated, measured in the release build). The fitted mesh is made as the sheet makes it, at
// the size the sheet offered: that size held in the settings once had each step weighed at it, so
// that no step fitted where the walls set the body's size and the mesh came out at the size offered
// without a word. Each mesh holds the nodes the note says to within a fifth.
TEST_F(MeshGenerationTest, ADefaultMeshTooLargeForTheDirectSolverIsMadeCoarserOrSaysSo) {
  const TopoDS_Shape channel = Channel(12.0, 12.0, 6.0, 1.0, 1.0);
  fea_detail::MeshSettings settings;
  EXPECT_FALSE(fea_detail::FittedDefault(channel, settings)->coarsened) << "it fits the machine's own share";
  AmgMesh asItIs, fitted;
  {
    const kestrum::test::TestMegabytesSetting share("KESTRUM_MESH_TEST_DEFAULT_FACTOR_MB", 1);
    ASSERT_EQ(Mesh(asItIs, channel, 0.0, 2)->MeshIt(), 1);
    EXPECT_TRUE(Logged(0, "At its default sizes the mesh has about "));
    EXPECT_TRUE(Logged(0,
                       "more than the 1 MB the direct solver has on an 8 GB machine, and even with its walls at 2 "
                       "times their own size and its curved faces followed at 45 degrees per element it would"));
  }
  {
    const kestrum::test::TestMegabytesSetting share("KESTRUM_MESH_TEST_DEFAULT_FACTOR_MB", 250);
    AmgMesh offer(nullptr, 1);
    offer.SetShape(channel);
    double size = 0.0, smallest = 0.0, largest = 0.0;
    ASSERT_EQ(offer.EstimateSize(size, smallest, largest), 1);
    EXPECT_NEAR(size, 1.0, 1e-6) << "the walls' thickness offered";
    Mesh(fitted, channel, size, 2)->SetMinSize(smallest);
    fitted.SetMaxSize(largest);
    ASSERT_EQ(fitted.MeshIt(), 1);
  }
  EXPECT_LT(fitted.NumNodes(), 0.8 * asItIs.NumNodes());
  std::smatch said;
  const std::regex note(R"(The default mesh was made coarser, so that its factor fits the 250 MB .*: at its own )"
                        R"(sizes it would have about (\d+) nodes and a factor of about \d+ MB; with its walls at 2 )"
                        R"(times their own size it has about (\d+) nodes)");
  ASSERT_TRUE(std::any_of(Messages().begin(), Messages().end(), [&](const LoggedMessage& m) {
    return m.level == 0 && std::regex_search(m.text, said, note);
  }));
  EXPECT_NEAR(std::stod(said[1]), asItIs.NumNodes(), 0.2 * asItIs.NumNodes());
  EXPECT_NEAR(std::stod(said[2]), fitted.NumNodes(), 0.2 * fitted.NumNodes());
}

// A 1 mm refinement on the rim of a disk 100 across and 5 thick (meshed at 2.5 mm, half its
// thickness): the rim's edges are the only boundary of the top and bottom faces, and sizes carried
// in from a face's boundary made the whole disk 1 mm (a disk 200 across went from 102,228 nodes to
// 580,314). The refinement grades back within a few elements: at most twice the unrefined nodes,
// and the elements at the disk's middle as large as without it.
TEST_F(MeshGenerationTest, ARefinementStaysWhereItWasAskedWhateverTheFacesAroundIt) {
  const TopoDS_Shape disk = BRepPrimAPI_MakeCylinder(50.0, 5.0).Shape();
  const int rim = FaceIndexAt(disk, gp_Pnt(50, 0, 2.5)), top = FaceIndexAt(disk, gp_Pnt(0, 0, 5));
  ASSERT_GT(rim, 0);
  ASSERT_GT(top, 0);
  AmgMesh unrefined, refined;
  ASSERT_EQ(Mesh(unrefined, disk, 2.5, 2)->MeshIt(), 1);
  Mesh(refined, disk, 2.5, 2)->AddLocalSize(CaeTopoRef::kFace, rim, 1.0);
  ASSERT_EQ(refined.MeshIt(), 1);
  EXPECT_NEAR(MeanEdge(unrefined, rim), 2.5, 0.2 * 2.5);
  EXPECT_NEAR(MeanEdge(refined, rim), 1.0, 0.2 * 1.0);
  EXPECT_LE(refined.NumNodes(), 2 * unrefined.NumNodes()) << "unrefined " << unrefined.NumNodes();
  const auto middle = [](const CaeVector& at) { return std::hypot(at[0], at[1]) < 25.0; };
  EXPECT_NEAR(MeanEdgeWhere(refined, top, middle), MeanEdgeWhere(unrefined, top, middle),
              0.1 * MeanEdgeWhere(unrefined, top, middle));
}

// A mesh given no size is meshed at the size the estimate offers: a box whose length sets it, and
// a tube (3 outside, 2 inside, 12 long) whose wall does: half its 1 mm wall, not a tenth of 12.
TEST_F(MeshGenerationTest, AMeshWithoutASizeTakesTheEstimatedDefault) {
  const struct {
    const char* name;
    TopoDS_Shape shape;
    double size;
  } rows[] = {{"box", box, 0.2}, {"tube", Tube(3.0, 2.0, 12.0), 0.5}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    AmgMesh estimate(nullptr, 1);
    estimate.SetShape(r.shape);
    estimate.SetElementOrder(1);
    double size = 0.0, smallest = 0.0, largest = 0.0;
    ASSERT_EQ(estimate.EstimateSize(size, smallest, largest), 1);
    EXPECT_NEAR(size, r.size, 1e-5 * r.size);
    AmgMesh unsized, sized;
    ASSERT_EQ(Mesh(unsized, r.shape, 0.0, 1)->MeshIt(), 1);
    ASSERT_EQ(Mesh(sized, r.shape, size, 1)->MeshIt(), 1);
    EXPECT_EQ(unsized.NumNodes(), sized.NumNodes());
    EXPECT_EQ(unsized.NumElements(), sized.NumElements());
    EXPECT_NEAR(MeanEdge(unsized, 1), MeanEdge(sized, 1), 1e-12);
  }
}

// A mesh is made at the size it is given, a hair from the body's own too: the sheet offers the own
// size at a step of its slider (1.99 for a 4 mm plate, whose own size is half its thickness). Made
// at the own 2 instead, a plate 40 x 12 x 4 held 20 segments of 2 on its 40 mm edges, longer than
// the size the sheet showed (at 1.99 they need at least 40 / 1.99 = 20.1, so 21), and 2 on its 4 mm
// edges, where a size a little further below the own gives 3.
TEST_F(MeshGenerationTest, AMeshIsMadeAtTheSizeGivenAHairFromTheBodysOwn) {
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(40.0, 12.0, 4.0).Shape();
  AmgMesh estimate(nullptr, 1);
  estimate.SetShape(plate);
  double own = 0.0, smallest = 0.0, largest = 0.0;
  ASSERT_EQ(estimate.EstimateSize(own, smallest, largest), 1);
  ASSERT_NEAR(own, 2.0, 1e-6);
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(plate, TopAbs_EDGE, edges);
  const auto edgeOf = [&edges](double length) {
    for (int i = 1; i <= edges.Extent(); ++i) {
      GProp_GProps props;
      BRepGProp::LinearProperties(edges(i), props);
      if (std::fabs(props.Mass() - length) < 1e-9) return i;
    }
    return 0;
  };
  const int along = edgeOf(40.0), through = edgeOf(4.0);
  ASSERT_GT(along, 0);
  ASSERT_GT(through, 0);
  const struct {
    double size;
    int along, through;  // the fewest segments on each edge: its length over the size, rounded up
                         // (through: 0 where 4 / size is within gmsh's rounding of a whole number)
  } rows[] = {{2.0, 20, 2}, {1.99, 21, 0}, {1.98, 21, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.size);
    AmgMesh mesh;
    ASSERT_EQ(Mesh(mesh, plate, r.size, 1)->MeshIt(), 1);
    std::vector<std::vector<CaeNode*>> alongSegments, throughSegments;
    mesh.SegmentsOnEdge(along, alongSegments);
    mesh.SegmentsOnEdge(through, throughSegments);
    EXPECT_GE(static_cast<int>(alongSegments.size()), r.along);
    if (r.through > 0) {
      EXPECT_GE(static_cast<int>(throughSegments.size()), r.through);
    }
    EXPECT_LE(MeanSegment(mesh, along), r.size + 1e-9);
  }
}

// A plate 300 x 200 x 3 mm with a hole of radius 10 mm through its middle (in metres, the engine's
// unit here), its top face meshed as shells as the mesh sheet makes them: quadratic, "Straight"
// edges (the sheet's only choice for shells), at the size and minimum the sheet offers for the face
// (a tenth of its 300 mm length). The hole's rim is followed as a solid's curved faces are: no
// element spans more than 15 degrees of it, 24 segments round it where the size alone gave 8, and
// every node on the rim, the mid-side nodes included, lies on the circle (8 chords put them at
// 10 cos 22.5 = 9.2388 mm, 24 at 9.914). Away from the hole the face keeps its size: its 200 mm
// edge holds about 200 / 30 segments.
TEST_F(MeshGenerationTest, AShellFollowsTheRimOfAHoleThroughItsFace) {
  constexpr double kMm = 1e-3, kRadius = 10 * kMm, kLength = 300 * kMm, kWidth = 200 * kMm, kTop = 3 * kMm;
  const gp_Pnt centre(150 * kMm, 100 * kMm, kTop);
  const TopoDS_Shape plate =
      BRepAlgoAPI_Cut(
          BRepPrimAPI_MakeBox(kLength, kWidth, kTop).Shape(),
          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(centre.X(), centre.Y(), -kTop), gp_Dir(0, 0, 1)), kRadius, 3 * kTop)
              .Shape())
          .Shape();
  study::ShapeBody body(plate);
  const int top = FaceIndexAt(plate, centre);
  ASSERT_GT(top, 0);
  AmgMesh mesh(body.Ref(CaeTopoRef::kFace, top));
  mesh.SetElementType(CaeElemShell);
  double size = 0.0, smallest = 0.0, largest = 0.0;
  ASSERT_EQ(mesh.EstimateSize(size, smallest, largest), 1);
  EXPECT_NEAR(size, kLength / 10.0, 1e-5 * size);
  mesh.SetDefaultSize(size);
  mesh.SetMinSize(smallest);
  mesh.SetMaxSize(largest);
  mesh.SetElementOrder(2);
  mesh.SetEdgeShape(CaeEdgeStraight);
  ASSERT_EQ(mesh.MeshIt(), 1) << mesh.ErrorText().Text();

  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(plate, TopAbs_EDGE, edges);
  int rimSegments = 0, sideSegments = 0;
  for (int i = 1; i <= edges.Extent(); ++i) {
    const BRepAdaptor_Curve curve(TopoDS::Edge(edges(i)));
    const gp_Pnt middle = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
    const bool onTop = std::fabs(middle.Z() - kTop) < 1e-9;
    std::vector<std::vector<CaeNode*>> segments;
    mesh.SegmentsOnEdge(i, segments);
    if (curve.GetType() == GeomAbs_Circle && onTop) {
      rimSegments += static_cast<int>(segments.size());
      for (const auto& segment : segments)
        for (const CaeNode* node : segment) {
          const CaeVector at = node->Coordinate();
          EXPECT_NEAR(std::hypot(at[0] - centre.X(), at[1] - centre.Y()), kRadius, 1e-6 * kRadius)
              << "a node of the rim";
        }
    }
    if (std::fabs(middle.X() - kLength) < 1e-9 && onTop) sideSegments = static_cast<int>(segments.size());
  }
  EXPECT_GE(rimSegments, 24);
  EXPECT_LE(rimSegments, 30) << "the rim at 15 degrees, not finer";
  EXPECT_GE(sideSegments, 6);
  EXPECT_LE(sideSegments, 9) << "the face away from the hole at its own 30 mm";
}

// A size that would exhaust the memory is refused before the mesher runs, with the reason; the
// mesh keeps no items.
TEST_F(MeshGenerationTest, ASizeGivingTooManyElementsIsRefusedBeforeMeshing) {
  AmgMesh mesh;
  Mesh(mesh, box, 1e-3, 1);
  EXPECT_GT(mesh.EstimateElementCount(1e-3), AmgMesh::kMostElements);
  EXPECT_EQ(mesh.MeshIt(), 0);
  EXPECT_EQ(mesh.ErrorCode(), AmgMeshTooFine);
  EXPECT_NE(std::string(mesh.ErrorText().Text()).find("choose a larger size"), std::string::npos);
  EXPECT_EQ(mesh.NumberNodes(), 0);
  EXPECT_EQ(mesh.NumberElements(), 0);
}

}  // namespace
