// The parts of an assembly checked for free motions part group by part group before the solve:
// two 1 m lengths of a 0.1 m square beam end to end along x, not joined. The first is clamped at
// its end x = 0; the second is held at one corner alone (a vertex held along x, y and z), so it
// is free to turn about every axis through that corner, and is named alone.
#include <BRepPrimAPI_MakeBox.hxx>

#include <memory>
#include <string>
#include <vector>

#include "ShapeRefs.h"
#include "amg/CaeMaterial.h"
#include "fea/AmgMesh.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/CaeFunc.h"
#include "fea_fixture.h"
#include "test_env.h"

namespace {

class FreePartsTest : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    for (int i = 0; i < 2; ++i) {
      AnlSubModel* sub = model.NewSubModelForBody(bodies[i]->BodyRef());
      sub->AssignMaterial(NewSteel());
      AmgMesh* mesh = model.NewMesh(bodies[i]->BodyRef());
      mesh->SetDefaultSize(0.05);
      sub->SetMesh(mesh);
    }
    AddCondition(conditions, table, AttCode::FaceRestraint, bodies[0]->Ref(CaeTopoRef::kFace, 1),
                 ConstantFunc(CaeVector()), restraints);
    AddCondition(conditions, table, AttCode::FaceTotalForce, bodies[0]->Ref(CaeTopoRef::kFace, 2),
                 ConstantFunc(CaeVector(0, 0, -1000)), loads);
    rc.AddLoadCase(&loads, 1.0);
    rc.AddBoundaryCase(&restraints, 1.0);
  }

  std::string Reasons() {
    std::unique_ptr<AnlWriter> writer(model.DeckWriter(AnlCodeSolve));
    writer->AddResltCase(&rc);
    CaeArray<CaeString> reasons;
    EXPECT_EQ(writer->Check(reasons), 0);
    std::string all;
    for (int i = 0; i < reasons.Count(); ++i) all += reasons[i].Str() + "\n";
    return all;
  }

  std::unique_ptr<study::ShapeBody> bodies[2] = {
      std::make_unique<study::ShapeBody>(BRepPrimAPI_MakeBox(1.0, 0.1, 0.1).Shape()),
      std::make_unique<study::ShapeBody>(BRepPrimAPI_MakeBox(gp_Pnt(1, 0, 0), 1.0, 0.1, 0.1).Shape())};
  AnlModel model{CaeString("Assembly"), AnlStress};
  AttLbcDescriptTable table;
  AttLbcCase loads{CaeString("Loads"), AttLbcCase::kLoadSet};
  AttLbcCase restraints{CaeString("Restraints"), AttLbcCase::kRestraintSet};
  AnlResltCase rc{CaeString("Case 1")};
  std::vector<std::unique_ptr<AttBaseLbc>> conditions;
};

TEST_F(FreePartsTest, APartHeldAtOneCornerIsNamedWithItsFreeTurns) {
  AddCondition(conditions, table, AttCode::VertexRestraint, bodies[1]->Ref(CaeTopoRef::kVertex, 1),
               ConstantFunc(CaeVector()), restraints);
  const std::string reasons = Reasons();
  EXPECT_NE(reasons.find("The restraints leave the part number 2 free to turn about X, Y and Z through ("),
            std::string::npos)
      << reasons;
  EXPECT_EQ(reasons.find("number 1"), std::string::npos) << "the clamped part is held\n" << reasons;
}

}  // namespace
