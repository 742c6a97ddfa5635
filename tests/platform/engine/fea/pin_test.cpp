// A pinned restraint on a hole: the plate may turn about the pin but not move off it or along it,
// and a load on the hole's nodes acts as asked; on a face that is not a cylinder the restraint is
// refused.
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ShapeRefs.h"
#include "amg/CaeConfig.h"
#include "amg/CaeMaterial.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/CaeElem.h"
#include "fea/CaeFunc.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fea_fixture.h"
#include "test_env.h"

namespace {

// A 200 x 100 x 10 mm plate with a 30 mm hole through its middle, along z.
constexpr double kPlateLength = 0.2, kPlateWidth = 0.1, kPlateThickness = 0.01, kHoleRadius = 0.015;
constexpr double kCentreX = kPlateLength / 2, kCentreY = kPlateWidth / 2;

TopoDS_Shape PlateWithHole() {
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(kPlateLength, kPlateWidth, kPlateThickness).Shape();
  const gp_Ax2 axis(gp_Pnt(kCentreX, kCentreY, -kPlateThickness), gp::DZ());
  return BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(axis, kHoleRadius, 3 * kPlateThickness).Shape()).Shape();
}

class PinTest : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
    AnlSubModel* sub = model.NewSubModelForBody(body.BodyRef());
    sub->AssignMaterial(NewSteel());
    mesh = model.NewMesh(body.BodyRef());
    mesh->SetDefaultSize(0.01);
    sub->SetMesh(mesh);
    rc.AddLoadCase(&loads, 1.0);
    rc.AddBoundaryCase(&restraints, 1.0);
  }

  // TopExp index of the first face whose surface is of `type`, and of the plane at x = `x`.
  int FaceOfType(GeomAbs_SurfaceType type) const {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(body.Shape(), TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
      if (BRepAdaptor_Surface(TopoDS::Face(faces(i))).GetType() == type) return i;
    return 0;
  }
  int EndFace(double x) const {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(body.Shape(), TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i) {
      BRepAdaptor_Surface surface(TopoDS::Face(faces(i)));
      if (surface.GetType() != GeomAbs_Plane) continue;
      const gp_Pln plane = surface.Plane();
      if (std::abs(std::abs(plane.Axis().Direction().X()) - 1) < 1e-9 && std::abs(plane.Location().X() - x) < 1e-9)
        return i;
    }
    return 0;
  }

  void Add(AttCode code, int face, const CaeVector& value, AttLbcCase& set, const char* name = nullptr) {
    AttBaseLbc* made =
        AddCondition(conditions, table, code, body.Ref(CaeTopoRef::kFace, face), ConstantFunc(value), set);
    if (name) made->Name(CaeString(name));
  }

  // A pin alone leaves the plate free to spin about it (no static solution): the far end (x = 0)
  // is held sideways only.
  void AddSidewaysHold() {
    Add(AttCode::FaceRestraint, EndFace(0), CaeVector(), restraints);
    const int free[6] = {1, 0, 1, 1, 1, 1};
    static_cast<AttLbc*>(conditions.back().get())->SetFreeComponents(free);
  }

  bool Solve(FerResultSet& set) { return SolveAndRead(model, rc, dir / "plate.inp", set); }

  struct Motion {
    double largestRadial = 0;      // of the hole's nodes, off the pin
    double largestAxial = 0;       // of the hole's nodes, along the pin
    double largestTangential = 0;  // of the hole's nodes, around the pin
    double largest = 0;            // of any node
  };

  Motion Measure(const FerResultSet& set, int hole) const {
    Motion m;
    const FerResult* u = set.FindResult(FerQtyDisplacement);
    EXPECT_NE(u, nullptr);
    if (!u) return m;
    double low = 0;
    EXPECT_TRUE(u->Range(0, 3, low, m.largest));
    std::vector<CaeNode*> nodes;
    mesh->NodesOnShape(CaeTopoRef::kFace, hole, nodes);
    EXPECT_GT(nodes.size(), 10u);
    for (const CaeNode* n : nodes) {
      double d[3];
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(u->NodeValue(0, n->Id(), k, d[k]));
      const double rx = n->Coordinate().X() - kCentreX, ry = n->Coordinate().Y() - kCentreY;
      const double r = std::hypot(rx, ry);
      m.largestRadial = std::max(m.largestRadial, std::abs((d[0] * rx + d[1] * ry) / r));
      m.largestTangential = std::max(m.largestTangential, std::abs((-d[0] * ry + d[1] * rx) / r));
      m.largestAxial = std::max(m.largestAxial, std::abs(d[2]));
    }
    return m;
  }

  study::ShapeBody body{PlateWithHole()};
  AnlModel model{CaeString("Plate"), AnlStress};
  AmgMesh* mesh = nullptr;
  AttLbcDescriptTable table;
  AttLbcCase loads{CaeString("Loads"), AttLbcCase::kLoadSet};
  AttLbcCase restraints{CaeString("Restraints"), AttLbcCase::kRestraintSet};
  AnlResltCase rc{CaeString("Case 1")};
  std::vector<std::unique_ptr<AttBaseLbc>> conditions;
  kestrum::test::TempDir dir;
};

TEST_F(PinTest, APlatePinnedAtItsHoleCarriesARadialLoad) {
  const int hole = FaceOfType(GeomAbs_Cylinder);
  ASSERT_GT(hole, 0);
  Add(AttCode::PinnedRestraint, hole, CaeVector(), restraints);
  AddSidewaysHold();
  Add(AttCode::FaceTotalForce, EndFace(kPlateLength), CaeVector(1000, 0, 0), loads);
  FerResultSet set(CaeString("plate"));
  ASSERT_TRUE(Solve(set));
  const Motion m = Measure(set, hole);
  // Elastic stretching only: the loaded end moves by about F L / (E A) (half the plate, 1 kN),
  // more by the hole's narrowing and the pin's local give.
  const double stretch = 1000.0 * (kPlateLength / 2) / (2.1e11 * kPlateWidth * kPlateThickness);
  EXPECT_GT(m.largest, 0.5 * stretch);
  EXPECT_LT(m.largest, 10 * stretch);
  EXPECT_LT(m.largestRadial, 1e-4 * m.largest);
  EXPECT_LT(m.largestAxial, 1e-4 * m.largest);
}

// A sideways load at one end, held sideways at the other: about the pin the plate turns as a
// beam on two supports, while a hole held fast clamps it (a cantilever of half the length). Beam
// theory has the pinned end deflect twice as much; the plate's give around the clamped hole
// narrows that, so a quarter more is asked. The hole's nodes move around the pin, not off it
// (the axis is found from the mesh, a few microradians off: hence the relative 1e-4).
TEST_F(PinTest, APlatePinnedAtItsHoleTurnsAboutThePin) {
  const int hole = FaceOfType(GeomAbs_Cylinder);
  ASSERT_GT(hole, 0);
  Add(AttCode::PinnedRestraint, hole, CaeVector(), restraints);
  AddSidewaysHold();
  Add(AttCode::FaceTotalForce, EndFace(kPlateLength), CaeVector(0, 100, 0), loads);
  FerResultSet pinned(CaeString("pinned"));
  ASSERT_TRUE(Solve(pinned));
  const Motion turning = Measure(pinned, hole);
  EXPECT_LT(turning.largestRadial, 1e-4 * turning.largestTangential);
  EXPECT_LT(turning.largestAxial, 1e-4 * turning.largestTangential);

  restraints.DeleteLbc(conditions.front().get());
  Add(AttCode::FaceRestraint, hole, CaeVector(), restraints);
  FerResultSet clamped(CaeString("clamped"));
  ASSERT_TRUE(Solve(clamped));
  const Motion held = Measure(clamped, hole);
  EXPECT_LT(held.largestTangential, 1e-6 * turning.largestTangential);
  EXPECT_GT(turning.largest, 1.25 * held.largest) << "pinned " << turning.largest << ", clamped " << held.largest;
}

// A moment about the pin, put on the hole itself, turns the plate against the hold at x = 0. The
// hole's nodes have the pin's axes (radial, around, along), in which the solver reads their loads:
// the moment's nodal forces go around the pin only when given in those axes. The pin takes no
// moment about its axis, so the hold's sideways force, 0.1 m from the axis, is M / 0.1 (statics,
// whatever the mesh); the hole's nodes move around the pin, not off it.
TEST_F(PinTest, AMomentOnThePinnedHoleTurnsThePlateAgainstTheHold) {
  const int hole = FaceOfType(GeomAbs_Cylinder);
  ASSERT_GT(hole, 0);
  Add(AttCode::PinnedRestraint, hole, CaeVector(), restraints);
  AddSidewaysHold();
  const double moment = 5.0;
  Add(AttCode::Moment, hole, CaeVector(0, 0, moment), loads);
  FerResultSet set(CaeString("plate"));
  ASSERT_TRUE(Solve(set));

  // The solver's nodal forces at the hold's nodes, which carry no load: its reactions.
  const auto forces = FrdReader::ReadNodalVectors((dir / "plate.frd").string());
  ASSERT_TRUE(forces.ok()) << forces.problem().Describe();
  ASSERT_FALSE(forces.value().empty());
  const FrdReader::NodalVectors& nodal = forces.value()[0].forces;
  std::vector<CaeNode*> held;
  mesh->NodesOnShape(CaeTopoRef::kFace, EndFace(0), held);
  ASSERT_FALSE(held.empty());
  double sideways = 0;
  for (const CaeNode* node : held) {
    const auto at = std::find(nodal.ids.begin(), nodal.ids.end(), node->Id());
    ASSERT_NE(at, nodal.ids.end()) << "node " << node->Id();
    sideways += nodal.values[3 * static_cast<std::size_t>(at - nodal.ids.begin()) + 1];
  }
  EXPECT_NEAR(sideways, moment / kCentreX, 1e-3 * moment / kCentreX);
  const Motion m = Measure(set, hole);
  EXPECT_GT(m.largestTangential, 0.0);
  EXPECT_LT(m.largestRadial, 1e-3 * m.largestTangential);
}

TEST_F(PinTest, APinnedRestraintOnAFlatFaceIsRefusedByName) {
  Add(AttCode::PinnedRestraint, EndFace(0), CaeVector(), restraints, "Pin A");
  Add(AttCode::FaceTotalForce, EndFace(kPlateLength), CaeVector(1000, 0, 0), loads);
  std::unique_ptr<AnlWriter> writer(model.DeckWriter(AnlCodeSolve));
  writer->AddResltCase(&rc);
  CaeArray<CaeString> reasons;
  EXPECT_EQ(writer->Check(reasons), 0);
  bool named = false;
  for (int i = 0; i < reasons.Count(); ++i)
    named = named || (reasons[i].Str().find("Pin A") != std::string::npos &&
                      reasons[i].Str().find("cylindrical face") != std::string::npos);
  EXPECT_TRUE(named) << (reasons.Count() ? reasons[0].Str() : std::string("no reason given"));
}

}  // namespace
