// Shell models: triangles with a thickness, solved; a shell cantilever bends as beam theory says.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <memory>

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
#include "fea/CaeFunc.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fea_fixture.h"
#include "test_env.h"

namespace {

// Builds a flat 1 x 0.1 face as a shell model, clamps one edge and pulls 1 N across the plane at
// the other, then writes, solves and reads back the deck to compare the largest displacement with
// cantilever beam theory. Each test's solver runs on one thread, and its deck goes into a fresh
// temporary folder.
class ShellTest : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  }
  kestrum::test::TempDir dir;
};

// A 1 m x 0.1 m steel strip, 10 mm thick, clamped along one short edge, 1 N across its plane at
// the other: deflection P L^3 / (3 E b t^3 / 12).
TEST_F(ShellTest, AShellCantileverBendsAsBeamTheorySays) {
  // The default plane is z = 0, so the face spans 0..1 along x and 0..0.1 along y.
  study::ShapeBody body(BRepBuilderAPI_MakeFace(gp_Pln(), 0, 1, 0, 0.1).Shape());
  AnlModel model(CaeString("Strip"), AnlStress);
  AnlSubModel* sub = model.NewSubModelForBody(body.BodyRef());
  sub->AssignMaterial(NewSteel());
  AmgMesh* mesh = model.NewMesh(body.BodyRef());
  mesh->SetElementType(CaeElemShell);
  mesh->SetDefaultSize(0.025);
  sub->SetMesh(mesh);

  AnlResltCase rc(CaeString("Case 1"));
  AttLbcCase loads(CaeString("Loads"), AttLbcCase::kLoadSet),
      restraints(CaeString("Restraints"), AttLbcCase::kRestraintSet);
  AttLbcDescriptTable table;
  AttLbc clamp(table.Find(ToAttType(AttCode::EdgeRestraint)), body.Ref(CaeTopoRef::kEdge, EdgeAt(body.Shape(), 0.0)),
               ConstantFunc(CaeVector()), nullptr, nullptr);
  // 1 N along -z, across the strip's plane, so the strip bends about its thin direction.
  AttLbc tip(table.Find(ToAttType(AttCode::EdgeTotalForce)), body.Ref(CaeTopoRef::kEdge, EdgeAt(body.Shape(), 1.0)),
             ConstantFunc(CaeVector(0, 0, -1)), nullptr, nullptr);
  restraints.AddLbc(&clamp);
  loads.AddLbc(&tip);
  rc.AddLoadCase(&loads, 1.0);
  rc.AddBoundaryCase(&restraints, 1.0);
  std::unique_ptr<AnlWriter> writer(model.DeckWriter(AnlCodeSolve));
  writer->AddResltCase(&rc);

  CaeArray<CaeString> reasons;
  // Without a thickness the writer's check reports failure (0); the property is assigned only
  // after this so that submission can proceed.
  EXPECT_EQ(writer->Check(reasons), 0) << "a shell needs its thickness";
  auto* thickness = new CaeElemProp;
  thickness->SetPropValue(CaeElemProp::kThickness, 0.01);
  sub->AssignProp(thickness);

  CaeString message;
  AnlJob* job =
      model.SubmitAnalysis(writer.get(), CaeString((dir / "strip.inp").string()), nullptr, 0, message, AnlCodeSolve);
  ASSERT_NE(job, nullptr) << message.Str();
  // The written deck must carry the 0.01 m thickness on its shell section line.
  EXPECT_NE(kestrum::test::readFile(job->DeckName().Str()).find("*SHELL SECTION, ELSET=P1, MATERIAL=M1\n0.01\n"),
            std::string::npos);
  ASSERT_EQ(job->Wait(), 1) << kestrum::test::readFile(job->ErrorFile().Str());
  FerResultSet set(CaeString("strip"));
  ASSERT_TRUE(Succeeded(FrdReader::Read(job->ResultsFile().Str(), AnlStress, job->UnitSystem(), set)));
  double low = 0, high = 0;
  ASSERT_TRUE(set.FindResult(FerQtyDisplacement)->Range(0, 3, low, high));
  // With E = 2.1e11, b = 0.1 and t = 0.01, I = 8.33e-9 m^4 and 3EI = 5250 N m^2, so the tip should
  // move 1/5250 = 1.905e-4 m; the check allows 3 %.
  const double expected = 1.0 / (3 * 2.1e11 * 0.1 * std::pow(0.01, 3) / 12);
  EXPECT_NEAR(high, expected, 0.03 * expected);
}

}  // namespace
