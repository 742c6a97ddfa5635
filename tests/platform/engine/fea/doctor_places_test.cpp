// What the design doctor finds on a body's geometry and mesh where its error estimate is no guide:
// how far round an edge the material reaches, a peak at a sharp inner corner, a peak where the part
// is held, and a wall that bends with fewer than two linear elements through it. Meshes and results
// made here, no solve: the studies that solve them are tests/tools/study/meshing_error_test.cpp.
#include <BRepAdaptor_Curve.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShapeRefs.h"
#include "amg/CaeList.h"
#include "doctor/ErrorPlaces.h"
#include "fea/AmgMesh.h"
#include "fea/AnlModel.h"
#include "fea/FerDoctor.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fea_fixture.h"
#include "mcadkernel/partfile.h"
#include "test_env.h"

namespace {

class DoctorPlacesTest : public FeaTest {};

// An angle of two legs 5 thick, 60 long and 40 wide (metres, as the engine's native lengths
// here), its inner corner sharp or rounded.
TopoDS_Shape Angle(double filletRadius) {
  std::string text =
      "part angle\nbox base corner=(0, 0, 0) size=(0.06, 0.04, 0.005)\n"
      "box leg corner=(0, 0, 0.005) size=(0.005, 0.04, 0.055)\n";
  if (filletRadius > 0) text += "fillet root radius=" + std::to_string(filletRadius) + " edges=(base/top|leg/right)\n";
  auto part = mcadkernel::parsePart(text, "angle");
  EXPECT_TRUE(part) << (part ? "" : part.problem().Describe());
  return part ? (*part)->shape() : TopoDS_Shape();
}

// The TopExp index of the edge of `shape` whose middle is nearest `point`.
int EdgeNear(const TopoDS_Shape& shape, double x, double y, double z) {
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  int best = 0;
  double nearest = 0.0;
  for (int i = 1; i <= edges.Extent(); ++i) {
    const BRepAdaptor_Curve curve(TopoDS::Edge(edges(i)));
    const gp_Pnt middle = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
    const double d = middle.Distance(gp_Pnt(x, y, z));
    if (best == 0 || d < nearest) best = i, nearest = d;
  }
  return best;
}

// How far round an edge the material reaches: a box's edge, the angle's sharp inner corner, the
// edges where its fillet meets its legs (tangent), and the outer corner of the angle's base.
TEST_F(DoctorPlacesTest, TheMaterialRoundAnEdgeTellsASharpInnerCornerFromTheRest) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(0.02, 0.01, 0.01).Shape();
  const TopoDS_Shape sharp = Angle(0.0), rounded = Angle(0.002);
  const struct {
    const char* name;
    const TopoDS_Shape& shape;
    double at[3];  // a point on the edge
    double degrees;
  } rows[] = {
      {"a box's edge", box, {0.01, 0.0, 0.0}, 90.0},
      {"the angle's inner corner", sharp, {0.005, 0.02, 0.005}, 270.0},
      {"the angle's outer corner", sharp, {0.06, 0.02, 0.005}, 90.0},
      {"a fillet meeting the base", rounded, {0.007, 0.02, 0.005}, 180.0},
      {"a fillet meeting the leg", rounded, {0.005, 0.02, 0.007}, 180.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int edge = EdgeNear(row.shape, row.at[0], row.at[1], row.at[2]);
    // Sampled every 5 degrees.
    EXPECT_NEAR(fea_detail::MaterialAngle(row.shape, edge, row.at), row.degrees, 5.0);
    const bool sharpInside = row.degrees > fea_detail::kSharpInnerCornerDegrees;
    EXPECT_EQ(fea_detail::MaterialAngle(row.shape, edge, row.at) > fea_detail::kSharpInnerCornerDegrees, sharpInside);
  }
  EXPECT_EQ(fea_detail::MaterialAngle(box, 0, rows[0].at), 0.0) << "no edge 0";
}

// A static set on a mesh: each node's displacement from its place, the von Mises stress 1 and
// every other component 0.
void ResultsOn(AmgMesh& mesh, const std::function<CaeVector(const CaeVector&)>& moved, FerResultSet& results) {
  const std::shared_ptr<FerMesh> solved = SolvedMeshOf({&mesh});
  std::vector<double> displacements, stresses;
  for (std::size_t i = 0; i < solved->nodeIds.size(); ++i) {
    const double* at = &solved->coordinates[i * 3];
    const CaeVector u = moved(CaeVector(at[0], at[1], at[2]));
    displacements.insert(displacements.end(), {u[0], u[1], u[2], u.Length()});
    stresses.insert(stresses.end(), {1.0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  }
  const std::vector<long>& ids = solved->nodeIds;
  results.SetMesh(solved);
  auto* displacement = new FerResult(FerQtyDisplacement);
  displacement->SetNodalData(0, ids, displacements);
  results.AddResult(displacement);
  auto* stress = new FerResult(FerQtyStress);
  stress->SetNodalData(0, ids, stresses);
  results.AddResult(stress);
}

// The mesh node nearest a point.
long NodeNear(AmgMesh& mesh, const CaeVector& at) {
  CaeList<CaeNode> nodes;
  mesh.Nodes(nodes);
  long best = 0;
  double nearest = 0.0;
  for (CaeNode* n : nodes)
    if (const double d = (n->Coordinate() - at).Length(); best == 0 || d < nearest) best = n->Id(), nearest = d;
  return best;
}

// A node of an element that holds `node`, off the line through `node` along y.
long NeighbourOffTheLine(AmgMesh& mesh, long node) {
  CaeList<CaeElem> elements;
  mesh.Elements(elements);
  for (CaeElem* e : elements) {
    CaeVector at;
    bool holds = false;
    for (int k = 0; k < e->NumNodes(); ++k)
      if (e->Node(k)->Id() == node) holds = true, at = e->Node(k)->Coordinate();
    if (!holds) continue;
    for (int k = 0; k < e->NumNodes(); ++k) {
      const CaeVector d = e->Node(k)->Coordinate() - at;
      if (std::hypot(d[0], d[2]) > 1e-4) return e->Node(k)->Id();
    }
  }
  return 0;
}

// A node at the sharp angle's inner corner is at a sharp inner corner; so is one of an element
// that touches it; nodes at the same places on the rounded angle (on its fillet) are not, nor are
// nodes at the outer corner or far away. Where the part does not move at all (the leg's top,
// here), a node is held; nodes away from it are not.
TEST_F(DoctorPlacesTest, APeakIsPlacedAtASharpInnerCornerOrWhereThePartIsHeld) {
  for (double radius : {0.0, 0.002}) {
    SCOPED_TRACE(radius > 0 ? "rounded" : "sharp");
    study::ShapeBody body(Angle(radius));
    AnlModel model(CaeString("Angle"), AnlStress);
    AnlSubModel* sub = model.NewSubModelForBody(body.BodyRef());
    AmgMesh* mesh = model.NewMesh(body.BodyRef());
    mesh->SetDefaultSize(0.008);
    ASSERT_TRUE(mesh->MeshIt());
    sub->SetMesh(mesh);
    FerResultSet results(CaeString("Case 1"));
    ResultsOn(
        *mesh,
        [](const CaeVector& at) { return CaeVector(std::fabs(at[2] - 0.06) < 1e-9 ? 0.0 : 0.06 - at[2], 0.0, 0.0); },
        results);
    const long corner = NodeNear(*mesh, {0.005 + radius, 0.02, 0.005});
    const struct {
      const char* name;
      long node;
      bool corner, held;
    } nodes[] = {
        {"at the inner corner", corner, radius == 0.0, false},
        {"of an element at the inner corner", NeighbourOffTheLine(*mesh, corner), radius == 0.0, false},
        {"at the outer corner", NodeNear(*mesh, {0.06, 0.02, 0.005}), false, false},
        {"on the base's underside", NodeNear(*mesh, {0.03, 0.02, 0.0}), false, false},
        {"at the leg's top", NodeNear(*mesh, {0.0025, 0.02, 0.06}), false, true},
    };
    for (const auto& n : nodes) {
      SCOPED_TRACE(n.name);
      ASSERT_NE(n.node, 0);
      double where[3] = {0, 0, 0};
      EXPECT_EQ(fea_detail::AtSharpInnerCorner(model, results, n.node, where), n.corner);
      if (n.corner) {
        EXPECT_NEAR(where[0], 0.005, 1e-9) << "the corner's point nearest the node";
        EXPECT_NEAR(where[2], 0.005, 1e-9);
      }
      EXPECT_EQ(fea_detail::NearHeldNode(results, n.node), n.held);
    }
  }
}

// A sheet 60 x 60 x 2 mm meshed with linear tetrahedra 10 mm across has one through its
// thickness: bent across its thickness (displacements along z growing with x squared) it is
// named; stretched in its plane, or bent in its own plane (a beam's bending along y), it is not;
// nor is the sheet of quadratic elements, nor a block 40 mm thick of the same linear elements. A
// sheet 20 x 20 x 2 mm meshed at 1 mm has two through it, still far too stiff in bending (a sheet
// 300 x 300 x 2 mm so meshed, clamped along one edge, vibrates at 24.47 Hz against 19.33): named.
TEST_F(DoctorPlacesTest, AWallBendingWithFewerThanThreeLinearElementsThroughItIsNamed) {
  const auto bending = [](const CaeVector& at) { return CaeVector(0.0, 0.0, at[0] * at[0]); };
  const auto stretching = [](const CaeVector& at) { return CaeVector(1e-3 * at[0], -3e-4 * at[1], 0.0); };
  const auto inPlane = [](const CaeVector& at) { return CaeVector(-at[0] * at[1], 0.5 * at[0] * at[0], 0.0); };
  const struct {
    const char* name;
    double width, thickness, size;
    int order;
    std::function<CaeVector(const CaeVector&)> moved;
    bool named;
  } rows[] = {
      {"a linear sheet bent across", 0.06, 0.002, 0.01, 1, bending, true},
      {"a linear sheet stretched", 0.06, 0.002, 0.01, 1, stretching, false},
      {"a linear sheet bent in its plane", 0.06, 0.002, 0.01, 1, inPlane, false},
      {"a quadratic sheet bent across", 0.06, 0.002, 0.01, 2, bending, false},
      {"a linear block bent", 0.06, 0.04, 0.01, 1, bending, false},
      {"a linear sheet two elements through, bent across", 0.02, 0.002, 0.001, 1, bending, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    study::ShapeBody body(BRepPrimAPI_MakeBox(row.width, row.width, row.thickness).Shape());
    AnlModel model(CaeString("Sheet"), AnlStress);
    AnlSubModel* sub = model.NewSubModelForBody(body.BodyRef());
    AmgMesh* mesh = model.NewMesh(body.BodyRef());
    mesh->SetDefaultSize(row.size);
    mesh->SetElementOrder(row.order);
    ASSERT_TRUE(mesh->MeshIt());
    sub->SetMesh(mesh);
    FerResultSet results(CaeString("Case 1"));
    ResultsOn(*mesh, row.moved, results);
    const std::optional<fea_detail::ThinLinearWall> wall = fea_detail::ThinLinearWallInBending(model, results);
    EXPECT_EQ(wall.has_value(), row.named);
    if (wall) {
      EXPECT_NEAR(wall->thickness, row.thickness, 1e-6);
      EXPECT_GT(wall->elementSize, row.thickness / 3) << "fewer than three through it";
    }
  }
}

// A plate 300 x 200 mm with a 20 mm hole at its centre, meshed as shells 3 mm thick at the sheet's
// default for the face (29.92 mm, eight elements round the hole, its mid-side nodes on the chords),
// held by rollers along two edges and pulled with 6000 N along the third, as the host solved it
// (fixtures/doctor/shell_hole_octagon.frd, the solver's results file with its nodal forces left
// out). Its peak, 24.02 N/mm^2, is 20 % below the hole's: Heywood's Kt = 2 + (1 - d/W)^3 = 2.729
// on the net section, 6000 N / (180 mm * 3 mm), gives 30.3, and the same plate meshed at 2 mm
// reads 29.85. Over the body the error is small (the hole is a small part of the plate), so only
// the peak's own estimate, the solver's jump there, tells it: it is warned of.
TEST_F(DoctorPlacesTest, AShellHoleEightElementsRoundIsWarnedOfByItsPeak) {
  FerResultSet set(CaeString("Octagon"));
  const CaeUnitSystem si;  // the host writes its decks in SI
  const kestrum::Status read = FrdReader::Read(
      kestrum::test::sourcePath("tests/platform/engine/fea/fixtures/doctor/shell_hole_octagon.frd").string(), AnlStress,
      si, set);
  ASSERT_TRUE(read) << read.problem().Describe();
  const double heywood = (2.0 + std::pow(1.0 - 20.0 / 200.0, 3)) * 6000.0 / (180.0 * 3.0) * 1e6;  // Pa
  double low = 0, peak = 0;
  ASSERT_TRUE(set.FindResult(FerQtyStress)->Range(0, 0, low, peak));
  EXPECT_LT(peak, 0.85 * heywood) << "Pa: the octagon reads the hole's peak low";

  FerDoctor doctor(&set, nullptr);
  doctor.TestQuality(AnlStress, kFerDefaultMaxMeshingError);
  ASSERT_TRUE(set.GetMeshingError());
  const FerResultSet::MeshingError& judged = *set.GetMeshingError();
  EXPECT_LT(judged.body, kFerDefaultMaxMeshingError) << "the body's figure alone does not tell it";
  EXPECT_EQ(judged.peakPlace, FerResultSet::MeshingError::Peak::Judged);
  EXPECT_GT(judged.peak, kFerPeakErrorPerAllowed * kFerDefaultMaxMeshingError);
  const std::vector<std::string> warnings = FerMeshingErrorWarnings(set);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Warning: the design doctor estimates the error of the peak von Mises stress at ", 0), 0u)
      << warnings[0];
  // At the hole's edge, across the pull (the shell's nodes lie 1.5 mm below its face, z = 3 mm).
  EXPECT_NEAR(std::hypot(judged.peakAt[0] - 0.15, judged.peakAt[1] - 0.1), 0.01, 0.001) << "m from the centre";
}

// A plate 300 x 200 mm as shells 3 mm thick, its four edges held against moving but free to turn,
// under 0.01 N/mm^2, meshed at 29.92 mm (190 elements), as the host solved it
// (fixtures/doctor/shell_plate_simply_supported.frd, its nodal forces left out). Its centre sinks
// alpha q a^4 / D, alpha = 0.00772 for b / a = 1.5 (Timoshenko and Woinowsky-Krieger, 30),
// D = E t^3 / (12 (1 - nu^2)) with E = 195 GPa and nu = 0.29: 0.2579 mm, which the mesh reads within
// 1 %. Its stresses fall to nothing along the held edges, where a small jump is large against them
// but no error of the answer: the figure over the body reads the plate converged, and the doctor
// says nothing of it.
TEST_F(DoctorPlacesTest, AConvergedShellPlateIsNotWarnedOf) {
  FerResultSet set(CaeString("Plate"));
  const CaeUnitSystem si;
  const kestrum::Status read = FrdReader::Read(
      kestrum::test::sourcePath("tests/platform/engine/fea/fixtures/doctor/shell_plate_simply_supported.frd").string(),
      AnlStress, si, set);
  ASSERT_TRUE(read) << read.problem().Describe();
  constexpr double q = 1e4, a = 0.2, t = 0.003, modulus = 195e9, poisson = 0.29, alpha = 0.00772;
  const double centre = alpha * q * std::pow(a, 4) / (modulus * t * t * t / (12.0 * (1.0 - poisson * poisson)));
  double low = 0, largest = 0;
  ASSERT_TRUE(set.FindResult(FerQtyDisplacement)->Range(0, 3, low, largest));
  EXPECT_NEAR(largest, centre, 0.01 * centre) << "m: the mesh is converged";

  FerDoctor doctor(&set, nullptr);
  doctor.TestQuality(AnlStress, kFerDefaultMaxMeshingError);
  ASSERT_TRUE(set.GetMeshingError());
  EXPECT_LT(set.GetMeshingError()->body, kFerDefaultMaxMeshingError);
  const std::vector<std::string> warnings = FerMeshingErrorWarnings(set);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
