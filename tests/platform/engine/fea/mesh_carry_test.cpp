// Carrying a plate-with-a-hole mesh onto other designs of the plate: every boundary node on its
// own face of the new design, the new volume, no element turned, and refusals.
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "amg/CaeTopoRef.h"
#include "amg/CaeUnit.h"
#include "fea/AmgMesh.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fea/MeshCarry.h"
#include "fea/OptResponses.h"
#include "fea/OptShapeField.h"
#include "fea_fixture.h"

namespace {

constexpr double kLength = 200.0;
constexpr double kWidth = 100.0;

// A kLength x kWidth plate of a thickness with a hole of a radius at its centre.
TopoDS_Shape Plate(double radius, double thickness) {
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(kLength, kWidth, thickness).Shape();
  if (radius <= 0) return plate;
  const gp_Ax2 axis(gp_Pnt(kLength / 2, kWidth / 2, -1), gp_Dir(0, 0, 1));
  return BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(axis, radius, thickness + 2).Shape()).Shape();
}

double Volume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return std::fabs(props.Mass());
}

// How far a point is from a face: from its surface, and "outside" when the face's boundary leaves
// it out.
double DistanceToFace(const TopoDS_Face& face, const CaeVector& v, double tolerance) {
  const gp_Pnt p(v.X(), v.Y(), v.Z());
  GeomAPI_ProjectPointOnSurf project(p, BRep_Tool::Surface(face));
  if (project.NbPoints() == 0) return 1e30;
  double u = 0, w = 0;
  project.LowerDistanceParameters(u, w);
  BRepClass_FaceClassifier inside(face, gp_Pnt2d(u, w), tolerance);
  return inside.State() == TopAbs_OUT ? 1e30 : project.LowerDistance();
}

class MeshCarryTest : public FeaTest {
 protected:
  // A mesh of the plate (about 6 mm elements), quadratic unless asked.
  void MeshPlate(double radius, double thickness, int order = 2) {
    from = Plate(radius, thickness);
    mesh.SetShape(from);
    mesh.SetDefaultSize(6.0);
    mesh.SetElementOrder(order);
    ASSERT_EQ(mesh.MeshIt(), 1);
  }
  TopoDS_Shape from;
  AmgMesh mesh;
};

struct Carried {
  const char* name;
  double radius;
  double thickness;
  int order = 2;
};

class MeshCarryDesigns : public MeshCarryTest, public testing::WithParamInterface<Carried> {};

// The mesh at its carried positions: every boundary node on its own face of the new design, the
// new design's volume, no element turned; afterwards the mesh is back where it was generated.
void ExpectCarriedOnto(AmgMesh& mesh, const TopoDS_Shape& onto, const std::vector<CaeVector>& carried) {
  ASSERT_EQ(carried.size(), static_cast<std::size_t>(mesh.NumNodes()));
  CaeList<CaeNode> nodes;
  mesh.Nodes(nodes);
  std::vector<CaeVector> before;
  for (CaeNode* n : nodes) before.push_back(n->Coordinate());
  {
    AmgCarriedNodes moved(mesh, carried);
    const double tolerance = 1e-9 * std::hypot(kLength, kWidth);
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(onto, TopAbs_FACE, faces);
    for (int f = 1; f <= faces.Extent(); ++f) {
      std::vector<CaeNode*> on;
      ASSERT_GT(mesh.NodesOnShape(CaeTopoRef::kFace, f, on), 0) << "face " << f;
      for (CaeNode* n : on)
        ASSERT_LT(DistanceToFace(TopoDS::Face(faces(f)), n->Coordinate(), tolerance), tolerance)
            << "node " << n->Id() << " of face " << f;
    }
    EXPECT_NEAR(OptMeshVolume(mesh), Volume(onto), 0.005 * Volume(onto));
    CaeList<CaeElem> elements;
    mesh.Elements(elements);
    for (CaeElem* e : elements) {
      const double q = AmgTetQuality(e->Node(0)->Coordinate(), e->Node(1)->Coordinate(), e->Node(2)->Coordinate(),
                                     e->Node(3)->Coordinate());
      ASSERT_GT(q, 0.0) << "element " << e->Id();
    }
  }
  // The mesh itself is back where it was generated.
  int i = 0;
  for (CaeNode* n : nodes) EXPECT_EQ(n->Coordinate(), before[i++]);
}

TEST_P(MeshCarryDesigns, BoundaryNodesOnTheNewFacesVolumeKeptNothingTurned) {
  MeshPlate(15.0, 10.0, GetParam().order);
  const TopoDS_Shape onto = Plate(GetParam().radius, GetParam().thickness);
  auto carried = AmgCarryMesh(mesh, from, onto);
  ASSERT_TRUE(carried) << carried.problem().message;
  ExpectCarriedOnto(mesh, onto, *carried);
}

INSTANTIATE_TEST_SUITE_P(Plate, MeshCarryDesigns,
                         testing::Values(Carried{"LargerHole", 18.0, 10.0}, Carried{"SmallerHole", 12.0, 10.0},
                                         Carried{"ThickerPlate", 15.0, 12.0}, Carried{"ThinnerPlate", 15.0, 8.5},
                                         Carried{"BothAtOnce", 17.0, 11.0}, Carried{"LinearLargerHole", 18.0, 10.0, 1}),
                         [](const testing::TestParamInfo<Carried>& info) { return std::string(info.param.name); });

// The shape demo's plate: kLength long, 10 mm thick, of a width, with a hole of a diameter at its
// centre, so that a narrower plate moves the hole across. Meshed as the demo meshes it: 15 mm
// elements, 2 mm on the hole's side, so the hole sits in a fine mesh inside a coarse one.
TopoDS_Shape DemoPlate(double width, double diameter) {
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(kLength, width, 10.0).Shape();
  const gp_Ax2 axis(gp_Pnt(kLength / 2, width / 2, -1), gp_Dir(0, 0, 1));
  return BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(axis, diameter / 2, 12.0).Shape()).Shape();
}

struct Reached {
  const char* name;
  double width, diameter;
};

class MeshCarryGraded : public MeshCarryTest, public testing::WithParamInterface<Reached> {};

// From the demo's starting design (width 100, hole 30) to designs its run reaches: each hole moves
// 15 mm across, further than the fine elements round it are long.
TEST_P(MeshCarryGraded, AHoleInAFineMeshMovesFarAcrossACoarseOne) {
  from = DemoPlate(kWidth, 30.0);
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(from, TopAbs_FACE, faces);
  for (int f = 1; f <= faces.Extent(); ++f)
    if (BRepAdaptor_Surface(TopoDS::Face(faces(f))).GetType() == GeomAbs_Cylinder) mesh.AddLocalSize(2, f, 2.0);
  mesh.SetShape(from);
  mesh.SetDefaultSize(15.0);
  mesh.SetElementOrder(2);
  ASSERT_EQ(mesh.MeshIt(), 1);
  const TopoDS_Shape onto = DemoPlate(GetParam().width, GetParam().diameter);
  auto carried = AmgCarryMesh(mesh, from, onto);
  ASSERT_TRUE(carried) << carried.problem().message;
  ExpectCarriedOnto(mesh, onto, *carried);
}

// The demo's final design: mid-side nodes on the flat faces, once solved as nodes of their own,
// bent their edges until quadratic elements above the hole turned inside out. A larger hole leaves
// 15 mm ligaments beside it, and the plain extension squeezes the fine elements there flat.
INSTANTIATE_TEST_SUITE_P(Plate, MeshCarryGraded,
                         testing::Values(Reached{"TheHoleFollowsANarrowerPlate", 70.0, 23.5},
                                         Reached{"ALargerHoleInANarrowerPlate", 70.0, 40.0}),
                         [](const testing::TestParamInfo<Reached>& info) { return std::string(info.param.name); });

struct Refused {
  const char* name;
  double radius;
  double thickness;
  const char* why;
};

class MeshCarryRefusals : public MeshCarryTest, public testing::WithParamInterface<Refused> {};

TEST_P(MeshCarryRefusals, SaysWhyAndLeavesTheMesh) {
  MeshPlate(15.0, 10.0);
  CaeList<CaeNode> nodes;
  mesh.Nodes(nodes);
  std::vector<CaeVector> before;
  for (CaeNode* n : nodes) before.push_back(n->Coordinate());
  auto carried = AmgCarryMesh(mesh, from, Plate(GetParam().radius, GetParam().thickness));
  ASSERT_FALSE(carried);
  EXPECT_NE(carried.problem().message.find("cannot carry the mesh: "), std::string::npos);
  EXPECT_NE(carried.problem().message.find(GetParam().why), std::string::npos) << carried.problem().message;
  int i = 0;
  for (CaeNode* n : nodes) EXPECT_EQ(n->Coordinate(), before[i++]);
}

INSTANTIATE_TEST_SUITE_P(Plate, MeshCarryRefusals,
                         testing::Values(Refused{"HoleNearlyToTheEdges", 48.0, 10.0, "an element would"},
                                         Refused{"HoleShrunkToAPin", 1.0, 10.0, "an element would"},
                                         Refused{"PlateFlattened", 15.0, 1.0, "an element would"},
                                         Refused{"NoHole", 0.0, 10.0, "differ in topology"}),
                         [](const testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// The same design with its faces listed in the opposite order (so its TopExp numbering differs
// throughout): sub-shapes then pair by the match a persistent naming gives, not by index.
TopoDS_Shape Renumbered(const TopoDS_Shape& shape) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  BRep_Builder builder;
  TopoDS_Shell shell;
  builder.MakeShell(shell);
  for (int f = faces.Extent(); f >= 1; --f) builder.Add(shell, faces(f));
  TopoDS_Solid solid;
  builder.MakeSolid(solid);
  builder.Add(solid, shell);
  return solid;
}

TEST_F(MeshCarryTest, SubShapesPairByTheGivenMatchWhenTheirNumberingDiffers) {
  MeshPlate(15.0, 10.0);
  const TopoDS_Shape onto = Plate(18.0, 10.0);
  const TopoDS_Shape renumbered = Renumbered(onto);
  AmgShapeMatch match;
  const TopAbs_ShapeEnum kinds[3] = {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE};
  for (int k = 0; k < 3; ++k) {
    TopTools_IndexedMapOfShape original, other;
    TopExp::MapShapes(onto, kinds[k], original);
    TopExp::MapShapes(renumbered, kinds[k], other);
    ASSERT_EQ(original.Extent(), other.Extent());
    for (int i = 1; i <= original.Extent(); ++i) match.index[k].push_back(other.FindIndex(original(i)));
  }
  ASSERT_NE(match.index[2].front(), 1) << "the faces are numbered otherwise";

  auto expected = AmgCarryMesh(mesh, from, onto);
  ASSERT_TRUE(expected) << expected.problem().message;
  auto matched = AmgCarryMesh(mesh, from, renumbered, &match);
  ASSERT_TRUE(matched) << matched.problem().message;
  ASSERT_EQ(matched->size(), expected->size());
  for (std::size_t i = 0; i < expected->size(); ++i)
    ASSERT_LT(((*matched)[i] - (*expected)[i]).Length(), 1e-9 * kLength) << "node " << i;

  EXPECT_FALSE(AmgCarryMesh(mesh, from, renumbered)) << "paired by index, the faces do not fit";
  AmgShapeMatch short_ = match;
  short_.index[2].pop_back();
  auto refused = AmgCarryMesh(mesh, from, renumbered, &short_);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.problem().message.find("cannot be paired"), std::string::npos) << refused.problem().message;
}

TEST_F(MeshCarryTest, AShellMeshIsRefused) {
  from = Plate(15.0, 10.0);
  mesh.SetShape(from);
  mesh.SetDefaultSize(6.0);
  mesh.SetElementType(CaeElemShell);
  ASSERT_EQ(mesh.MeshIt(), 1);
  auto carried = AmgCarryMesh(mesh, from, Plate(16.0, 10.0));
  ASSERT_FALSE(carried);
  EXPECT_NE(carried.problem().message.find("only solid meshes"), std::string::npos) << carried.problem().message;
}

TEST_F(MeshCarryTest, AMeshThatDoesNotKnowItsFacesIsRefused) {
  MeshPlate(15.0, 10.0);
  AmgMesh copy;
  copy.Create(mesh, 0);  // nodes and elements only: nothing on the sub-shapes
  auto carried = AmgCarryMesh(copy, from, Plate(16.0, 10.0));
  ASSERT_FALSE(carried);
  EXPECT_NE(carried.problem().message.find("does not know which faces"), std::string::npos)
      << carried.problem().message;
}

// The field a shape run leaves: read back by the results reader, each node's vector is the way
// from the starting mesh onto the larger hole's design.
TEST_F(MeshCarryTest, TheShapeFieldReadsBackAsEachNodesWayOntoTheNewDesign) {
  MeshPlate(15.0, 10.0);
  auto carried = AmgCarryMesh(mesh, from, Plate(18.0, 11.0));
  ASSERT_TRUE(carried) << carried.problem().message;
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "shape-field.frd";
  const kestrum::Status written = OptWriteShapeField(file, {{&mesh, *carried}});
  ASSERT_TRUE(written) << written.problem().message;
  FerResultSet set(CaeString("Shape"));
  const kestrum::Status read = FrdReader::Read(file.string(), AnlStress, CaeUnitSystem(), set);
  ASSERT_TRUE(read) << read.problem().Describe();
  FerResult* field = set.FindResult(FerQtyDisplacement);
  ASSERT_NE(field, nullptr);
  CaeList<CaeNode> nodes;
  mesh.Nodes(nodes);
  std::size_t i = 0;
  double largest = 0.0;
  for (CaeNode* n : nodes) {
    const CaeVector way = (*carried)[i++] - n->Coordinate();
    for (int k = 0; k < 3; ++k) {
      double value = 0.0;
      ASSERT_TRUE(field->NodeValue(0, n->Id(), k, value)) << "node " << n->Id();
      EXPECT_NEAR(value, way[k], 1e-5 * (1.0 + std::fabs(way[k]))) << "node " << n->Id() << " component " << k;
    }
    largest = std::max(largest, way.Length());
  }
  // The hole's edge moves 3 mm out and the top face 1 mm up.
  EXPECT_NEAR(largest, std::hypot(3.0, 1.0), 0.05);
  std::filesystem::remove(file);
}

TEST_F(MeshCarryTest, AShapeFieldThatDoesNotFitItsMeshIsNotWritten) {
  MeshPlate(15.0, 10.0);
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "shape-field-refused.frd";
  std::filesystem::remove(file);
  std::vector<CaeVector> tooFew(static_cast<std::size_t>(mesh.NumNodes()) - 1);
  std::vector<CaeVector> notFinite(static_cast<std::size_t>(mesh.NumNodes()), CaeVector(0, 0, 0));
  notFinite[3] = CaeVector(std::nan(""), 0, 0);
  struct Row {
    const char* name;
    std::vector<OptShapeFieldPart> parts;
  };
  const Row rows[] = {{"no mesh", {}}, {"too few positions", {{&mesh, tooFew}}}, {"not finite", {{&mesh, notFinite}}}};
  for (const Row& row : rows) {
    EXPECT_FALSE(OptWriteShapeField(file, row.parts)) << row.name;
    EXPECT_FALSE(std::filesystem::exists(file)) << row.name;
  }
}

TEST(TetQuality, RegularIsOneFlatIsZeroInvertedIsNegative) {
  const CaeVector a(1, 1, 1), b(1, -1, -1), c(-1, 1, -1), d(-1, -1, 1);
  EXPECT_NEAR(std::fabs(AmgTetQuality(a, b, c, d)), 1.0, 1e-12);
  EXPECT_NEAR(AmgTetQuality(a, b, c, d), -AmgTetQuality(b, a, c, d), 1e-12);
  EXPECT_NEAR(AmgTetQuality(CaeVector(0, 0, 0), CaeVector(1, 0, 0), CaeVector(0, 1, 0), CaeVector(1, 1, 0)), 0.0,
              1e-12);
  const double sliver =
      AmgTetQuality(CaeVector(0, 0, 0), CaeVector(1, 0, 0), CaeVector(0, 1, 0), CaeVector(0.5, 0.5, 0.01));
  EXPECT_GT(sliver, 0.0);
  EXPECT_LT(sliver, 0.1);
}

// A carried element keeps a quarter of its quality and stays above the floor; one the mesher made
// near the floor may go below it while it keeps half its quality.
TEST(TetQuality, ACarriedElementKeepsItsShapeByItsOwnQualityAndTheFloor) {
  const struct {
    double before, after;
    bool kept;
  } rows[] = {
      {0.8, 0.8, true},       {0.8, 0.2, true},       {0.8, 0.19, false},  // a quarter of its own
      {0.06, 0.021, true},    {0.06, 0.019, false},                        // the floor, 0.02
      {0.0207, 0.0196, true}, {0.0207, 0.0104, true}, {0.0207, 0.0103, false},
      {0.03, 0.015, true},    {0.03, 0.0149, false},  {0.01, 0.005, true},
      {0.01, 0.0049, false},  {0.5, 0.0, false},      {0.5, -0.3, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(AmgCarriedQualityKept(row.before, row.after), row.kept) << row.before << " -> " << row.after;
}

}  // namespace
