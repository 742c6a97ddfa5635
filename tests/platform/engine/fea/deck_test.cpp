// Writing solver decks: what Check refuses, units at the boundary, loads turned into nodal values
// that add up to what was asked, result cases and analysis steps.
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ShapeRefs.h"
#include "amg/CaeConfig.h"
#include "amg/CaeCoordSys.h"
#include "amg/CaeInterupt.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeProgress.h"
#include "amg/CaeUnit.h"
#include "fake_topo_ref.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/CaeElem.h"
#include "fea/CaeFunc.h"
#include "fea/FerDoctor.h"
#include "fea/FerResult.h"
#include "fea/FerResultData.h"
#include "fea/FerState.h"
#include "fea/FrdReader.h"
#include "fea/OptModel.h"
#include "fea_fixture.h"
#include "running_host.h"
#include "test_env.h"

namespace {

// A deck read back: node places, and the nodal values of each step's keyword blocks.
struct Deck {
  std::string text;
  std::map<long, CaeVector> nodes;
  // steps[i]["*CLOAD"] -> (node, dof) -> value
  std::vector<std::map<std::string, std::map<std::pair<long, int>, double>>> steps;

  explicit Deck(const std::string& deck) : text(deck) {
    std::istringstream in(deck);
    std::string line, block;
    while (std::getline(in, line)) {
      if (line.rfind("**", 0) == 0) continue;
      if (line[0] == '*') {
        block = line.substr(0, line.find(','));
        if (block == "*STEP") steps.emplace_back();
        continue;
      }
      std::vector<double> v;
      std::istringstream fields(line);
      for (std::string f; std::getline(fields, f, ',');) v.push_back(std::atof(f.c_str()));
      if (block == "*NODE") nodes[static_cast<long>(v[0])] = CaeVector(v[1], v[2], v[3]);
      if ((block == "*CLOAD" || block == "*CFLUX") && !steps.empty())
        steps.back()[block][{static_cast<long>(v[0]), static_cast<int>(v[1])}] = v[2];
      if (block == "*BOUNDARY" && !steps.empty())
        steps.back()[block][{static_cast<long>(v[0]), static_cast<int>(v[1])}] = v[3];
    }
  }
  CaeVector Force(int step) const {
    CaeVector sum;
    for (const auto& [key, value] : steps.at(step).count("*CLOAD") ? steps[step].at("*CLOAD") : Empty())
      if (key.second <= 3) sum[key.second - 1] += value;
    return sum;
  }
  CaeVector Moment(int step, const CaeVector& about) const {
    CaeVector sum;
    for (const auto& [key, value] : steps.at(step).count("*CLOAD") ? steps[step].at("*CLOAD") : Empty()) {
      CaeVector f;
      f[key.second - 1] = value;
      sum += (nodes.at(key.first) - about).Cross(f);
    }
    return sum;
  }
  static const std::map<std::pair<long, int>, double>& Empty() {
    static const std::map<std::pair<long, int>, double> none;
    return none;
  }
  bool Has(const std::string& fragment) const { return text.find(fragment) != std::string::npos; }
};

// value + gradient * (coordinate k - 0) of `system` (global without one); the condition given the
// function must own `system`.
CaeFunc* Varying(const CaeVector& value, int k, const CaeVector& gradient, const CaeCoordSys* system = nullptr) {
  int flags[3] = {0, 0, 0};
  flags[k] = 1;
  CaeVector gradients[3];
  gradients[k] = gradient;
  auto* f = new CaeFuncCoordLinear(new CaeFuncVariable(CaeString("Load"), CaeUtNone), system, flags);
  f->SetDefiningValuesVec(1, &value, nullptr, gradients, nullptr);
  return f;
}

// A 2 x 1 x 1 box (faces: 1 x=0, 2 x=2, 3 y=0, 4 y=1, 5 z=0, 6 z=1), coarse linear mesh, steel.
class DeckTest : public FeaTest {
 protected:
  explicit DeckTest(double scale = 1.0)
      : body(BRepPrimAPI_MakeBox(2.0 * scale, 1.0 * scale, 1.0 * scale).Shape()), model(CaeString("Beam"), AnlStress) {}

  void SetUp() override {
    FeaTest::SetUp();
    sub = model.NewSubModelForBody(body.BodyRef());
    sub->AssignMaterial(NewSteel());
    mesh = model.NewMesh(body.BodyRef());
    mesh->SetDefaultSize(0.5);
    mesh->SetElementOrder(2);
    sub->SetMesh(mesh);
    rc.AddLoadCase(&loads, 1.0);
    rc.AddBoundaryCase(&restraints, 1.0);
  }

  AttBaseLbc* Add(AttCode code, int face, const CaeVector& value, AttLbcCase& set) {
    return Add(code, face, ConstantFunc(value), nullptr, set);
  }
  AttBaseLbc* Add(AttCode code, int face, CaeFunc* function, CaeCoordSys* system, AttLbcCase& set) {
    return AddCondition(conditions, table, code, body.Ref(CaeTopoRef::kFace, face), function, set, system);
  }
  void Clamp() { Add(AttCode::FaceRestraint, 1, CaeVector(), restraints); }

  // Writes the deck of the case(s); fails the test when it cannot.
  Deck Write(std::vector<AnlResltCase*> cases = {}) {
    if (cases.empty()) cases.push_back(&rc);
    AnlWriter writer(&model);
    for (AnlResltCase* c : cases) writer.AddResltCase(c);
    CaeString message;
    const auto path = dir / "deck.inp";
    EXPECT_EQ(writer.Write(CaeString(path.string()), message), 1) << message.Str();
    lastMessage = message.Str();
    return Deck(kestrum::test::readFile(path));
  }

  // The reasons Check gives (empty when it passes).
  std::string Reasons() {
    AnlWriter writer(&model);
    writer.AddResltCase(&rc);
    CaeArray<CaeString> report;
    const int ok = writer.Check(report);
    std::string all;
    for (int i = 0; i < report.Count(); ++i) all += report[i].Str();
    EXPECT_EQ(ok != 0, all.empty());
    return all;
  }

  study::ShapeBody body;
  AnlModel model;
  AnlSubModel* sub = nullptr;
  AmgMesh* mesh = nullptr;
  AttLbcDescriptTable table;
  AttLbcCase loads{CaeString("Loads"), AttLbcCase::kLoadSet};
  AttLbcCase restraints{CaeString("Restraints"), AttLbcCase::kRestraintSet};
  AnlResltCase rc{CaeString("Case 1")};
  std::vector<std::unique_ptr<AttBaseLbc>> conditions;
  kestrum::test::TempDir dir;
  std::string lastMessage;
};

TEST_F(DeckTest, CheckSaysWhatTheSolverWouldRefuse) {
  EXPECT_NE(Reasons().find("restraints"), std::string::npos);
  EXPECT_NE(Reasons().find("loads"), std::string::npos);
  Clamp();
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  EXPECT_EQ(Reasons(), "");

  model.SetType(AnlVibration);
  loads.DeleteLbc(conditions.back().get());
  EXPECT_EQ(Reasons(), "") << "modes need no load";
  model.SetType(AnlStress);
  EXPECT_NE(Reasons().find("loads"), std::string::npos);

  FakeTopoRef elsewhere;
  conditions.push_back(std::make_unique<AttLbc>(table.Find(ToAttType(AttCode::VertexForce)), &elsewhere,
                                                ConstantFunc(CaeVector(1, 0, 0)), nullptr, nullptr));
  loads.AddLbc(conditions.back().get());
  EXPECT_NE(Reasons().find("lies on nothing of the mesh"), std::string::npos);
  loads.DeleteLbc(conditions.back().get());

  CaeMaterial* steel = sub->GetMaterial();
  sub->AssignMaterial(nullptr);
  EXPECT_NE(Reasons().find("material has not been specified"), std::string::npos);
  sub->AssignMaterial(new CaeMaterial(CaeString("Putty")));
  delete steel;
  sub->GetMaterial()->AddProp(293.15, 1000, 1e6, 0.7, 0, 0, 0, 0, 0);
  EXPECT_NE(Reasons().find("Putty"), std::string::npos) << "a Poisson's ratio of 0.7 is refused";

  sub->SetMesh(nullptr);
  EXPECT_NE(Reasons().find("does not contain a mesh"), std::string::npos);
}

// A support moved by a given displacement loads the model: with it alone there is something to
// solve, statically or for buckling. Held at nought it is only a restraint.
TEST_F(DeckTest, AnEnforcedDisplacementIsALoadUnlessItHoldsStill) {
  Clamp();
  AttBaseLbc* moved = Add(AttCode::FaceEnforcedDisplacement, 2, CaeVector(0.001, 0, 0), restraints);
  EXPECT_EQ(Reasons(), "");
  restraints.DeleteLbc(moved);
  Add(AttCode::FaceEnforcedDisplacement, 2, CaeVector(), restraints);
  EXPECT_NE(Reasons().find("does not contain any loads"), std::string::npos);
  // A buckling model compressed by a moved support has its preload.
  restraints.DeleteLbc(conditions.back().get());
  Add(AttCode::FaceEnforcedDisplacement, 2, CaeVector(-0.001, 0, 0), restraints);
  model.SetType(AnlBuckling);
  EXPECT_EQ(Reasons(), "");
}

TEST_F(DeckTest, AMaterialValueIsRefusedWithThePropertyItsValueAndTheRule) {
  Clamp();
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Row {
    AnlType type;
    double density, modulus, poisson, expansion;
    const char* said;  // empty: accepted
  };
  const Row rows[] = {
      {AnlStress, 7850, 2.1e11, 0.5, 1.2e-5, "The material Steel: Poisson's ratio 0.5 must be below 0.5."},
      {AnlStress, 7850, 2.1e11, 0.0, 1.2e-5, "Poisson's ratio 0 must be above 0"},
      {AnlStress, 7850, -1.0, 0.3, 1.2e-5, "Young's modulus -1 N/m^2 must be above 0"},
      {AnlStress, 7850, inf, 0.3, 1.2e-5, "Young's modulus inf N/m^2 must be a finite number"},
      {AnlStress, 7850, 2.1e11, 0.3, nan, "expansion coefficient nan 1/K must be a finite number"},
      {AnlStress, 0.0, 2.1e11, 0.3, 1.2e-5, ""},  // a static solve needs no mass
      {AnlVibration, 0.0, 2.1e11, 0.3, 1.2e-5, "density 0 kg/m^3 must be above 0"},
      {AnlStress, 7850, 1e15, 0.3, 1.2e-5, "Young's modulus 1e+15 N/m^2 must be at most 1e+13 N/m^2 in size"},
  };
  for (const Row& r : rows) {
    model.SetType(r.type);
    auto* steel = new CaeMaterial(CaeString("Steel"));
    steel->AddProp(293.15, r.density, r.modulus, r.poisson, 2.5e8, 4e8, 50, r.expansion, 450);
    // The sub-model keeps the material it is given and leaves the one it had to its owner.
    std::unique_ptr<CaeMaterial> previous(sub->GetMaterial());
    sub->AssignMaterial(steel);
    const std::string reasons = Reasons();
    if (std::string(r.said).empty()) {
      EXPECT_EQ(reasons, "");
    } else {
      EXPECT_NE(reasons.find(r.said), std::string::npos) << reasons;
    }
    EXPECT_EQ(reasons.find("invalid value"), std::string::npos) << reasons;
  }
}

// A nearly incompressible material read from a library or drawing (no one may type one) still
// solves, with a warning naming it; a plain one gets none.
TEST_F(DeckTest, ANearlyIncompressibleMaterialIsWarnedOfAndStillWritten) {
  Clamp();
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  const struct {
    double poisson;
    bool warned;
  } rows[] = {{0.3, false}, {0.4989, false}, {0.499, true}, {0.4999999, true}};
  int number = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.poisson);
    const std::string name = "Rubber " + std::to_string(++number);
    auto* rubber = new CaeMaterial(CaeString(name.c_str()));
    rubber->AddProp(293.15, 1100, 5e6, row.poisson, 1e7, 2e7, 0.2, 2e-4, 1900);
    std::unique_ptr<CaeMaterial> previous(sub->GetMaterial());
    sub->AssignMaterial(rubber);
    EXPECT_EQ(Reasons(), "") << "a warning, not a refusal";
    std::ostringstream said;
    said << "The material " << name << " is nearly incompressible (Poisson's ratio " << std::setprecision(7)
         << row.poisson << ")";
    EXPECT_EQ(Logged(1, said.str()), row.warned) << said.str();
    EXPECT_TRUE(Write().Has("*ELASTIC"));
  }
}

TEST_F(DeckTest, ValuesThatAreNotFiniteAreRefusedByName) {
  Clamp();
  AttBaseLbc* load = Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  load->Name(CaeString("Tip load"));
  EXPECT_EQ(Reasons(), "");
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const CaeVector& bad : {CaeVector(0, 0, nan), CaeVector(inf, 0, 0)}) {
    loads.DeleteLbc(load);
    load = Add(AttCode::FaceTotalForce, 2, bad, loads);
    load->Name(CaeString("Tip load"));
    EXPECT_NE(Reasons().find("The condition Tip load cannot be applied: its value is not a finite number"),
              std::string::npos)
        << Reasons();
  }
  loads.DeleteLbc(load);
  conditions.push_back(std::make_unique<AttModelLbc>(table.Find(ToAttType(AttCode::Gravity)),
                                                     ConstantFunc(CaeVector(0, 0, -nan)), nullptr, nullptr));
  loads.AddLbc(conditions.back().get());
  EXPECT_NE(Reasons().find("of type Gravity cannot be applied: its value is not a finite number"), std::string::npos)
      << Reasons();
  loads.DeleteLbc(conditions.back().get());
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  EXPECT_EQ(Reasons(), "");

  mesh->SetDefaultSize(nan);
  mesh->Clear();
  EXPECT_NE(Reasons().find("has an element size that is not a finite number"), std::string::npos) << Reasons();
}

TEST_F(DeckTest, ALoadOnARestrainedFaceIsWarnedOfAndStillWritten) {
  Clamp();
  AttBaseLbc* misplaced = Add(AttCode::FaceTotalForce, 1, CaeVector(0, 0, -100), loads);
  misplaced->Name(CaeString("Misplaced load"));
  AttBaseLbc* tip = Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  tip->Name(CaeString("Tip load"));
  EXPECT_EQ(Reasons(), "") << "a warning, not a refusal";
  EXPECT_TRUE(Logged(1, "The load Misplaced load acts where the model is restrained"));
  EXPECT_FALSE(Logged(1, "The load Tip load acts"));
  const Deck deck = Write();
  EXPECT_TRUE(deck.Has("*CLOAD"));
}

TEST_F(DeckTest, AHeatModelCooledByConvectionNeedsNoFixedTemperature) {
  model.SetType(AnlHeatTransfer);
  EXPECT_NE(Reasons().find("restraints"), std::string::npos);
  conditions.push_back(std::make_unique<AttLbcConv>(table.Find(ToAttType(AttCode::FaceConvection)),
                                                    body.Ref(CaeTopoRef::kFace, 2), 25.0, 293.15));
  loads.AddLbc(conditions.back().get());
  Add(AttCode::FaceHeatFlux, 1, CaeVector(1000, 0, 0), loads);
  EXPECT_EQ(Reasons(), "");
  const Deck deck = Write();
  EXPECT_TRUE(deck.Has("*HEAT TRANSFER, STEADY STATE"));
  EXPECT_TRUE(deck.Has(",F")) << "film on element faces";
  EXPECT_TRUE(deck.Has(",S")) << "flux on element faces";
  EXPECT_TRUE(deck.Has("*CONDUCTIVITY\n50\n"));
  EXPECT_TRUE(deck.Has("*NODE FILE\nNT\n"));
  EXPECT_TRUE(deck.Has("*EL FILE\nHFL\n"));
}

// The temperature convergence reaches the deck where the heat step iterates: a conductivity given
// by temperature; a constant one gives a linear step, solved in one go.
TEST_F(DeckTest, TheTemperatureConvergenceIsWrittenWhereTheHeatStepIterates) {
  model.SetType(AnlHeatTransfer);
  Add(AttCode::FaceFixedTemperature, 1, CaeVector(373.15, 0, 0), restraints);
  Add(AttCode::FaceHeatFlux, 2, CaeVector(1000, 0, 0), loads);
  struct Row {
    const char* name;
    bool byTemperature;
    double percent;
    const char* controls;  // null: none written
  };
  const Row rows[] = {
      {"ConductivityByTemperature", true, 0.5, "*CONTROLS, PARAMETERS=FIELD\n0.005,0.005\n"},
      {"DefaultPercent", true, 0.1, "*CONTROLS, PARAMETERS=FIELD\n0.005,0.001\n"},
      {"ConstantConductivity", false, 0.5, nullptr},
      {"NoCriterionGiven", true, 0.0, nullptr},
      {"NotANumber", true, std::nan(""), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CaeMaterial* material = NewSteel();
    if (row.byTemperature) material->AddProp(573.15, 7850, 1.9e11, 0.3, 2e8, 3.5e8, 40, 1.3e-5, 500);
    delete sub->GetMaterial();
    sub->AssignMaterial(material);
    AnlWriter writer(&model);
    writer.AddResltCase(&rc);
    writer.SetTempConv(row.percent);
    CaeString message;
    const auto path = dir / "heat.inp";
    ASSERT_EQ(writer.Write(CaeString(path.string()), message), 1) << message.Str();
    const std::string deck = kestrum::test::readFile(path);
    if (row.controls) {
      // Inside the heat step, after its increment line.
      const std::size_t step = deck.find("*HEAT TRANSFER, STEADY STATE\n1.,1.\n");
      ASSERT_NE(step, std::string::npos) << deck;
      EXPECT_EQ(deck.find(row.controls), step + std::string("*HEAT TRANSFER, STEADY STATE\n1.,1.\n").size()) << deck;
    } else {
      EXPECT_EQ(deck.find("*CONTROLS"), std::string::npos) << deck;
    }
  }
}

TEST_F(DeckTest, DistributedLoadsAddUpToWhatWasAsked) {
  Clamp();
  struct Row {
    AttCode code;
    int face;
    CaeVector value, total;
  };
  // Face 2 (x = 2) is 1 x 1; face 6 (z = 1) is 2 x 1.
  const Row rows[] = {
      {AttCode::FaceTotalForce, 2, {0, 0, -100}, {0, 0, -100}},   // total force
      {AttCode::FaceDistributedForce, 6, {0, 5, 0}, {0, 10, 0}},  // force per area
      {AttCode::Pressure, 2, {1000, 0, 0}, {-1000, 0, 0}},        // pressure pushes into the face
  };
  for (const Row& r : rows) {
    AttBaseLbc* load = Add(r.code, r.face, r.value, loads);
    const CaeVector total = Write().Force(0);
    EXPECT_TRUE(total.Equal(r.total, 1e-9))
        << "code " << r.code << ": " << total.X() << " " << total.Y() << " " << total.Z();
    loads.DeleteLbc(load);
  }
}

// TopExp's 1-based index of the first face of `shape` whose surface `wanted` accepts; 0 for none.
int FaceIndex(const TopoDS_Shape& shape, const std::function<bool(const BRepAdaptor_Surface&)>& wanted) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  for (int i = 1; i <= faces.Extent(); ++i)
    if (wanted(BRepAdaptor_Surface(TopoDS::Face(faces(i))))) return i;
  return 0;
}

// The plane's normal points along `axis` (either way) at `level` of that coordinate.
std::function<bool(const BRepAdaptor_Surface&)> PlaneAt(int axis, double level) {
  return [axis, level](const BRepAdaptor_Surface& s) {
    if (s.GetType() != GeomAbs_Plane) return false;
    const gp_Pln plane = s.Plane();
    return std::fabs(std::fabs(plane.Axis().Direction().Coord(axis + 1)) - 1) < 1e-9 &&
           std::fabs(plane.Location().Coord(axis + 1) - level) < 1e-9;
  };
}

bool Cylindrical(const BRepAdaptor_Surface& s) { return s.GetType() == GeomAbs_Cylinder; }

// A face load on a curved or holed face of a quadratic mesh (held at another face) adds up to the
// value integrated over the true face: a pressure to p times the face's area vector, a force per
// area to the value times the area. The flat triangles of the element faces' corners added the
// hole's segments (0.14 % here) and lost the cylinder's slices between chord and arc (0.5 %); the
// quadratic faces leave 4e-6 and 2e-5.
class CurvedFaceDeck : public FeaTest {};

TEST_F(CurvedFaceDeck, FaceLoadsAddUpOverTheTrueFace) {
  const double pi = std::numbers::pi;
  const double radius = 1.0, height = 2.0, p = 1000.0, q = 10.0;
  const TopoDS_Shape halfCylinder = BRepPrimAPI_MakeCylinder(gp_Ax2(), radius, height, pi).Shape();
  const double hole = 0.15;
  const TopoDS_Shape plate =
      BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(2.0, 1.0, 0.1).Shape(),
                      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(1.0, 0.5, -1.0), gp::DZ()), hole, 2.0).Shape())
          .Shape();
  struct Row {
    const char* what;
    const TopoDS_Shape& shape;
    std::function<bool(const BRepAdaptor_Surface&)> loaded, held;
    AttCode code;
    CaeVector value, total;
    double size;
  };
  const Row rows[] = {
      {"pressure on the plate's top around its hole",
       plate,
       PlaneAt(2, 0.1),
       PlaneAt(0, 0.0),
       AttCode::Pressure,
       {p, 0, 0},
       {0, 0, -p * (2.0 - pi * hole * hole)},
       0.1},
      // The half cylinder's side faces +y: its area vector is 2 r h along +y.
      {"pressure on a half cylinder's side",
       halfCylinder,
       Cylindrical,
       PlaneAt(2, 0.0),
       AttCode::Pressure,
       {p, 0, 0},
       {0, -p * 2 * radius * height, 0},
       0.5},
      {"force per area on a half cylinder's side",
       halfCylinder,
       Cylindrical,
       PlaneAt(2, 0.0),
       AttCode::FaceDistributedForce,
       {0, 0, -q},
       {0, 0, -q * pi * radius * height},
       0.5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    study::ShapeBody body(r.shape);
    const int loaded = FaceIndex(r.shape, r.loaded), held = FaceIndex(r.shape, r.held);
    ASSERT_GT(loaded, 0);
    ASSERT_GT(held, 0);
    AnlModel model(CaeString("Curved"), AnlStress);
    AnlSubModel* sub = model.NewSubModelForBody(body.BodyRef());
    sub->AssignMaterial(NewSteel());
    AmgMesh* mesh = model.NewMesh(body.BodyRef());
    mesh->SetDefaultSize(r.size);
    mesh->SetElementOrder(2);
    sub->SetMesh(mesh);
    AttLbcDescriptTable table;
    AttLbcCase loads{CaeString("Loads"), AttLbcCase::kLoadSet};
    AttLbcCase restraints{CaeString("Restraints"), AttLbcCase::kRestraintSet};
    AnlResltCase rc{CaeString("Case 1")};
    rc.AddLoadCase(&loads, 1.0);
    rc.AddBoundaryCase(&restraints, 1.0);
    std::vector<std::unique_ptr<AttBaseLbc>> conditions;
    AddCondition(conditions, table, AttCode::FaceRestraint, body.Ref(CaeTopoRef::kFace, held), ConstantFunc({}),
                 restraints);
    AddCondition(conditions, table, r.code, body.Ref(CaeTopoRef::kFace, loaded), ConstantFunc(r.value), loads);
    kestrum::test::TempDir dir;
    AnlWriter writer(&model);
    writer.AddResltCase(&rc);
    CaeString message;
    ASSERT_EQ(writer.Write(CaeString((dir / "deck.inp").string()), message), 1) << message.Str();
    const CaeVector total = Deck(kestrum::test::readFile(dir / "deck.inp")).Force(0);
    const double scale = r.total.Length();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(total[k], r.total[k], 1e-4 * scale) << "component " << k;
  }
}

// On a flat face a uniform pressure's consistent shares of the quadratic element faces leave the
// corners without load: every loaded node is a mid-side node.
TEST_F(DeckTest, APressureOnAFlatFaceLoadsTheMidSideNodesOnly) {
  Clamp();
  Add(AttCode::Pressure, 6, CaeVector(1000, 0, 0), loads);
  const Deck deck = Write();
  std::set<long> corners;
  CaeList<CaeElem> elements;
  mesh->Elements(elements);
  for (CaeElem* e : elements)
    for (int k = 0; k < 4; ++k) corners.insert(e->Node(k)->Id());
  ASSERT_FALSE(deck.steps.at(0).at("*CLOAD").empty());
  for (const auto& [key, value] : deck.steps.at(0).at("*CLOAD")) EXPECT_EQ(corners.count(key.first), 0u) << key.first;
  EXPECT_TRUE(deck.Force(0).Equal(CaeVector(0, 0, -2000), 1e-9));
}

TEST_F(DeckTest, APressureInFaceAxesWritesTheDeckOfTheStudyForm) {
  Clamp();
  // Face 2 (x = 2, 1 x 1, outward +x): a positive pressure pushes into the material, along -x.
  for (double p : {1000.0, -1000.0}) {
    SCOPED_TRACE(p);
    AttBaseLbc* global = Add(AttCode::Pressure, 2, CaeVector(p, 0, 0), loads);
    const Deck studyForm = Write();
    loads.DeleteLbc(global);
    auto* axes = new CaeCoordSysFace();
    axes->SetTopoRef(body.Ref(CaeTopoRef::kFace, 2));
    AttBaseLbc* local = Add(AttCode::Pressure, 2, ConstantFunc(CaeVector(0, 0, p)), axes, loads);
    const Deck pageForm = Write();
    loads.DeleteLbc(local);
    EXPECT_EQ(pageForm.text, studyForm.text);
    EXPECT_TRUE(pageForm.Force(0).Equal(CaeVector(-p, 0, 0), 1e-9))
        << pageForm.Force(0).X() << " " << pageForm.Force(0).Y() << " " << pageForm.Force(0).Z();
  }
}

TEST_F(DeckTest, LoadsVaryingLinearlyGiveTheirResultantAndMoment) {
  Clamp();
  struct Row {
    const char* what;
    AttCode code;
    int face;
    CaeVector value;
    int coordinate;
    CaeVector gradient;
    bool raised;  // in a system whose origin is at (0, 0, 1)
    CaeVector force, about, moment;
  };
  // Face 2 (x = 2) is 1 x 1; face 6 (z = 1) is 2 x 1. Closed forms: integrals of the value and
  // of (r - about) x value over the face.
  const Row rows[] = {
      {"pressure 1000 + 600 z",
       AttCode::Pressure,
       2,
       {1000, 0, 0},
       2,
       {600, 0, 0},
       false,
       {-1300, 0, 0},
       {2, 0.5, 0.5},
       {0, -50, 0}},
      {"pressure 1300 + 600 (z - 1)",
       AttCode::Pressure,
       2,
       {1300, 0, 0},
       2,
       {600, 0, 0},
       true,
       {-1000, 0, 0},
       {2, 0.5, 0.5},
       {0, -50, 0}},
      {"force per area -10 - 3 x",
       AttCode::FaceDistributedForce,
       6,
       {0, 0, -10},
       0,
       {0, 0, -3},
       false,
       {0, 0, -26},
       {1, 0.5, 1},
       {0, 2, 0}},
      {"total force -100 - 40 y",
       AttCode::FaceTotalForce,
       2,
       {0, 0, -100},
       1,
       {0, 0, -40},
       false,
       {0, 0, -120},
       {2, 0.5, 0.5},
       {-10.0 / 3, 0, 0}},
  };
  for (const Row& r : rows) {
    CaeCoordSys* system = r.raised ? new CaeCoordSysCartesian(CaeTransform(CaeVector(0, 0, 1), CaeVector())) : nullptr;
    AttBaseLbc* load = Add(r.code, r.face, Varying(r.value, r.coordinate, r.gradient, system), system, loads);
    const Deck deck = Write();
    const CaeVector force = deck.Force(0), moment = deck.Moment(0, r.about);
    EXPECT_TRUE(force.Equal(r.force, 1e-9)) << r.what << ": " << force.X() << " " << force.Y() << " " << force.Z();
    EXPECT_TRUE(moment.Equal(r.moment, 1e-9)) << r.what << ": " << moment.X() << " " << moment.Y() << " " << moment.Z();
    loads.DeleteLbc(load);
  }
}

TEST_F(DeckTest, AVaryingHeatFluxIsTakenAtEachElementFacesCentre) {
  model.SetType(AnlHeatTransfer);
  Add(AttCode::VertexFixedTemperature, 1, CaeVector(293.15, 0, 0), restraints);
  Add(AttCode::FaceHeatFlux, 2, Varying({1000, 0, 0}, 2, {500, 0, 0}), nullptr, loads);
  const Deck deck = Write();
  // Element face -> (centre, area), from the mesh of face 2 (x = 2).
  int kind = 0, index = 0;
  ASSERT_TRUE(mesh->LocateRef(body.Ref(CaeTopoRef::kFace, 2), kind, index));
  std::vector<CaeElemRef> faces;
  mesh->ElemFacesOnFace(index, faces);
  std::map<std::string, std::pair<CaeVector, double>> shapes;
  for (const CaeElemRef& f : faces) {
    const CaeVector a = f.Node(0)->Coordinate(), b = f.Node(1)->Coordinate(), c = f.Node(2)->Coordinate();
    shapes[std::to_string(f.Element()->Id()) + ",S" + std::to_string(f.Face() + 1)] = {
        (a + b + c) * (1.0 / 3), (b - a).Cross(c - a).Length() / 2};
  }
  std::istringstream lines(deck.text.substr(deck.text.find("*DFLUX\n") + 7));
  double heat = 0;
  int count = 0;
  for (std::string line; std::getline(lines, line) && line[0] != '*'; ++count) {
    const std::size_t value = line.rfind(',');
    const auto shape = shapes.find(line.substr(0, value));
    ASSERT_NE(shape, shapes.end()) << line;
    const double q = std::atof(line.c_str() + value + 1);
    EXPECT_NEAR(q, 1000 + 500 * shape->second.first.Z(), 1e-9) << line;
    heat += q * shape->second.second;
  }
  EXPECT_EQ(count, static_cast<int>(faces.size()));
  EXPECT_NEAR(heat, 1250.0, 1e-9) << "the flux integrated over the 1 x 1 face";
}

TEST_F(DeckTest, ConditionsThatCannotVaryAreRefusedWhenTheyDo) {
  Clamp();
  AttBaseLbc* moment = Add(AttCode::Moment, 2, Varying({50, 0, 0}, 2, {10, 0, 0}), nullptr, loads);
  moment->SetName(CaeString("Twist"));
  conditions.push_back(std::make_unique<AttModelLbc>(table.Find(ToAttType(AttCode::Gravity)),
                                                     Varying({0, 0, -9.81}, 0, {0, 0, 1}), nullptr, nullptr));
  conditions.back()->SetName(CaeString("Gravity"));
  loads.AddLbc(conditions.back().get());
  const std::string reasons = Reasons();
  for (const char* name : {"Twist", "Gravity"})
    EXPECT_NE(reasons.find(std::string("The condition ") + name + " cannot be applied"), std::string::npos) << reasons;
  EXPECT_NE(reasons.find("cannot vary with position"), std::string::npos) << reasons;
}

// A film coefficient or heat generation given by temperature: rows of one value are that value,
// whatever the solver program. Rows that differ go to the solver program built with the engine as
// tables (sorted by temperature) that its film and flux routines read, named by the loads' labels,
// and the heat step iterates on the temperature correction alone; another solver program has no
// routine to read them, and Check says so, naming the condition.
TEST_F(DeckTest, TemperatureTablesOfHeatConditionsGoToTheBuiltSolverProgramOnly) {
  const std::string built = AnlJob::BuiltSolverProgram();
  if (built.empty()) GTEST_SKIP() << kestrum::test::kNoBuiltSolverProgram;
  model.SetType(AnlHeatTransfer);
  Add(AttCode::VertexFixedTemperature, 1, CaeVector(293.15, 0, 0), restraints);
  auto* film =
      new AttLbcConv(table.Find(ToAttType(AttCode::FaceConvection)), body.Ref(CaeTopoRef::kFace, 2), 99.0, 300.0);
  film->SetName(CaeString("Air"));
  auto* heat = new AttLbcHgen(table.Find(ToAttType(AttCode::VolumetricHeatFlow)), body.BodyRef(), 99.0);
  heat->SetName(CaeString("Coil"));
  for (AttBaseLbc* c : {static_cast<AttBaseLbc*>(film), static_cast<AttBaseLbc*>(heat)}) {
    conditions.emplace_back(c);
    loads.AddLbc(c);
  }
  film->Constant(0);
  heat->Constant(0);
  struct Program {
    const char* name;
    const char* configured;  // the "Solver Program"; null: none, the built program runs
    bool readsTables;
  };
  // In this order: each case starts with a configuration of its own, which has none.
  const Program programs[] = {{"none configured", nullptr, true},
                              {"the built program named", built.c_str(), true},
                              {"the system's CalculiX", "/usr/bin/ccx", false}};
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    if (program.configured) CaeConfig::SetValue(CaeString("Solver Program"), CaeString(program.configured), 0);
    EXPECT_EQ(AnlJob::SolverReadsHeatTables(), program.readsTables);
    film->ClearFilmValues();
    heat->ClearHGenValues();
    film->AddFilmValue(300.0, 25.0);
    film->AddFilmValue(400.0, 25.0);
    heat->AddHGenValue(300.0, 5000.0);
    EXPECT_EQ(Reasons(), "") << "rows of one value are that value";
    const Deck constant = Write();
    EXPECT_TRUE(constant.Has(",300,25\n")) << "the table's film coefficient, not the constant one";
    EXPECT_TRUE(constant.Has("P1,BF,5000\n"));
    EXPECT_FALSE(constant.Has("NU")) << constant.text;
    EXPECT_FALSE(constant.Has("*CONTROLS")) << "a linear heat step";

    film->AddFilmValue(250.0, 40.0);
    heat->AddHGenValue(400.0, 6000.0);
    if (!program.readsTables) {
      const std::string reasons = Reasons();
      for (const char* refused :
           {"The condition Air cannot be applied: a film coefficient that changes with temperature needs the solver "
            "program built with Kestrum Inside",
            "The condition Coil cannot be applied: a heat generation that changes with temperature needs the solver "
            "program built with Kestrum Inside"})
        EXPECT_NE(reasons.find(refused), std::string::npos) << reasons;
      continue;
    }
    EXPECT_EQ(Reasons(), "");
    const Deck tables = Write();
    EXPECT_TRUE(std::regex_search(tables.text, std::regex("\n[0-9]+,F[1-4]NU1\n"))) << tables.text;
    EXPECT_FALSE(std::regex_search(tables.text, std::regex("\n[0-9]+,F[1-4],"))) << "no constant film is left";
    EXPECT_TRUE(tables.Has("*DFLUX\nP1,BFNU2\n"));
    EXPECT_TRUE(tables.Has("**HEAT TABLE,1,300\n**HEAT ROW,250,40\n**HEAT ROW,300,25\n**HEAT ROW,400,25\n"))
        << "rows ascending, one per temperature: " << tables.text;
    EXPECT_TRUE(tables.Has("**HEAT TABLE,2,0\n**HEAT ROW,300,5000\n**HEAT ROW,400,6000\n"));
    EXPECT_TRUE(tables.Has("*HEAT TRANSFER, STEADY STATE\n1.,1.\n*CONTROLS, PARAMETERS=FIELD\n0.005,0.001,,,,,,-1\n"));
  }
}

// A table row that is no number, or two rows at one temperature that differ, cannot be read as a
// value by temperature: Check names the condition and says why.
TEST_F(DeckTest, TemperatureTablesThatCannotBeReadAreRefused) {
  model.SetType(AnlHeatTransfer);
  Add(AttCode::VertexFixedTemperature, 1, CaeVector(293.15, 0, 0), restraints);
  auto* heat = new AttLbcHgen(table.Find(ToAttType(AttCode::VolumetricHeatFlow)), body.BodyRef(), 99.0);
  heat->SetName(CaeString("Coil"));
  heat->Constant(0);
  conditions.emplace_back(heat);
  loads.AddLbc(heat);
  struct Row {
    const char* name;
    std::vector<std::pair<double, double>> rows;
    const char* why;
  };
  const Row cases[] = {
      {"NotANumber", {{300.0, 5000.0}, {400.0, std::nan("")}}, "a row of its heat generation table is not a finite"},
      {"Infinite",
       {{std::numeric_limits<double>::infinity(), 5000.0}, {400.0, 6000.0}},
       "a row of its heat generation table is not a finite"},
      {"TwoValuesAtOneTemperature",
       {{300.0, 5000.0}, {400.0, 6000.0}, {300.0, 7000.0}},
       "two rows of its heat generation table differ at one temperature"},
  };
  for (const Row& c : cases) {
    SCOPED_TRACE(c.name);
    heat->ClearHGenValues();
    for (const auto& [temperature, value] : c.rows) heat->AddHGenValue(temperature, value);
    const std::string reasons = Reasons();
    EXPECT_NE(reasons.find(std::string("The condition Coil cannot be applied: ") + c.why), std::string::npos)
        << reasons;
  }
}

TEST_F(DeckTest, AHydrostaticPressureSolves) {
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  Clamp();
  // Water-like pressure on the side y = 0, nought at the top (z = 1): g (1 - z). With g z added
  // it is a uniform g, and the solution is linear in the load.
  const double g = 1e6;
  struct Part {
    const char* name;
    CaeFunc* pressure;
  };
  const Part parts[] = {
      {"hydrostatic", Varying({g, 0, 0}, 2, {-g, 0, 0})},
      {"rising", Varying({0, 0, 0}, 2, {g, 0, 0})},
      {"uniform", ConstantFunc({g, 0, 0})},
  };
  std::vector<std::unique_ptr<FerResultSet>> results;
  for (const Part& part : parts) {
    AttBaseLbc* load = Add(AttCode::Pressure, 3, part.pressure, nullptr, loads);
    std::unique_ptr<AnlWriter> writer(model.DeckWriter(AnlCodeSolve));
    writer->AddResltCase(&rc);
    CaeString message;
    AnlJob* job = model.SubmitAnalysis(writer.get(), CaeString((dir / (std::string(part.name) + ".inp")).string()),
                                       nullptr, 0, message, AnlCodeSolve);
    ASSERT_NE(job, nullptr) << part.name << ": " << message.Str();
    ASSERT_EQ(job->Wait(), 1) << kestrum::test::readFile(job->ErrorFile().Str());
    results.push_back(std::make_unique<FerResultSet>(CaeString(part.name)));
    ASSERT_TRUE(Succeeded(FrdReader::Read(job->ResultsFile().Str(), AnlStress, job->UnitSystem(), *results.back())));
    ASSERT_NE(results.back()->FindResult(FerQtyDisplacement), nullptr) << part.name;
    loads.DeleteLbc(load);
  }
  const FerResult& hydrostatic = *results[0]->FindResult(FerQtyDisplacement);
  const FerResult& rising = *results[1]->FindResult(FerQtyDisplacement);
  const FerResult& uniform = *results[2]->FindResult(FerQtyDisplacement);
  double largest = 0;
  for (double v : uniform.NodeValues(0)) largest = std::max(largest, std::fabs(v));
  ASSERT_GT(largest, 0.0);
  ASSERT_FALSE(uniform.NodeIds(0).empty());
  for (long id : uniform.NodeIds(0))
    for (int k = 0; k < 3; ++k) {
      double a = 0, b = 0, sum = 0;
      ASSERT_TRUE(hydrostatic.NodeValue(0, id, k, a) && rising.NodeValue(0, id, k, b) &&
                  uniform.NodeValue(0, id, k, sum));
      EXPECT_NEAR(a + b, sum, 1e-4 * largest) << "node " << id << " component " << k;
    }

  // At the free end the heavier bottom of the side is pushed further than its top, which a
  // uniform pressure pushes alike.
  long bottom = 0, top = 0;
  CaeList<CaeNode> nodes;
  mesh->Nodes(nodes);
  for (CaeNode* n : nodes) {
    if (n->Coordinate().Equal(CaeVector(2, 0, 0), 1e-9)) bottom = n->Id();
    if (n->Coordinate().Equal(CaeVector(2, 0, 1), 1e-9)) top = n->Id();
  }
  double atBottom = 0, atTop = 0, uniformBottom = 0, uniformTop = 0;
  ASSERT_TRUE(hydrostatic.NodeValue(0, bottom, 1, atBottom) && hydrostatic.NodeValue(0, top, 1, atTop));
  ASSERT_TRUE(uniform.NodeValue(0, bottom, 1, uniformBottom) && uniform.NodeValue(0, top, 1, uniformTop));
  EXPECT_GT(atTop, 0.0) << "pushed into the body";
  EXPECT_GT(atBottom, 1.05 * atTop);
  EXPECT_NEAR(uniformBottom, uniformTop, 1e-3 * largest);
}

TEST_F(DeckTest, APressurePushesIntoTheMaterialInEitherForm) {
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  Clamp();
  // The bar clamped at x = 0 and pressed on its end x = 2 shortens by about p L / E.
  const double p = 1e6, shortening = p * 2.0 / 2.1e11;
  auto* axes = new CaeCoordSysFace();
  axes->SetTopoRef(body.Ref(CaeTopoRef::kFace, 2));
  struct Form {
    const char* name;
    CaeFunc* value;
    CaeCoordSys* axes;
  };
  const Form forms[] = {{"face axes", ConstantFunc(CaeVector(0, 0, p)), axes},
                        {"global", ConstantFunc(CaeVector(p, 0, 0)), nullptr}};
  std::vector<std::unique_ptr<FerResultSet>> results;
  for (const Form& form : forms) {
    AttBaseLbc* load = Add(AttCode::Pressure, 2, form.value, form.axes, loads);
    results.push_back(std::make_unique<FerResultSet>(CaeString(form.name)));
    ASSERT_TRUE(SolveAndRead(model, rc, dir / (std::string(form.name) + ".inp"), *results.back()));
    loads.DeleteLbc(load);
  }
  const FerResult* faceAxes = results[0]->FindResult(FerQtyDisplacement);
  const FerResult* global = results[1]->FindResult(FerQtyDisplacement);
  ASSERT_TRUE(faceAxes && global);
  CaeList<CaeNode> nodes;
  mesh->Nodes(nodes);
  double sum = 0;
  int count = 0;
  for (CaeNode* n : nodes) {
    double a = 0, b = 0;
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(faceAxes->NodeValue(0, n->Id(), k, a) && global->NodeValue(0, n->Id(), k, b));
      EXPECT_NEAR(a, b, 1e-9 * shortening) << "node " << n->Id() << " component " << k;
    }
    if (std::fabs(n->Coordinate().X() - 2.0) < 1e-9) {
      faceAxes->NodeValue(0, n->Id(), 0, a);
      sum += a;
      ++count;
    }
  }
  ASSERT_GT(count, 0);
  // The clamp also holds the end's contraction, so the bar is a little stiffer than p L / E says.
  EXPECT_LT(sum / count, -0.85 * shortening) << "pushed in: the end moves towards the clamp";
  EXPECT_GT(sum / count, -1.0 * shortening);
}

// The applied loads of a solve add up to the load asked: a total force on the free end, and a
// pressure on the top (2 x 1, pushing down), whose nodes along the clamped edge are supports too.
// Not asked, there is no such result.
TEST_F(DeckTest, TheAppliedLoadsOfASolveAddUpToTheLoadAsked) {
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  Clamp();
  struct Row {
    const char* name;
    AttCode code;
    int face;
    CaeVector value, total;
    std::uint32_t outputs;
  };
  const std::uint32_t asked = AnlWriter::kOutDisplacement | AnlWriter::kOutAppliedLoads;
  const Row rows[] = {
      {"total force", AttCode::FaceTotalForce, 2, {0, 30, -100}, {0, 30, -100}, asked},
      {"pressure", AttCode::Pressure, 6, {1000, 0, 0}, {0, 0, -2000}, asked},
      {"not asked", AttCode::Pressure, 6, {1000, 0, 0}, {}, AnlWriter::kOutDisplacement},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AttBaseLbc* load = Add(r.code, r.face, r.value, loads);
    FerResultSet set{CaeString(r.name)};
    ASSERT_TRUE(SolveAndRead(model, rc, dir / (std::string(r.name) + ".inp"), set, r.outputs));
    loads.DeleteLbc(load);
    ASSERT_NE(set.FindResult(FerQtyDisplacement), nullptr);
    const FerResult* applied = set.FindResult(FerQtyAppliedLoad);
    if (r.outputs == AnlWriter::kOutDisplacement) {
      EXPECT_EQ(applied, nullptr);
      continue;
    }
    ASSERT_NE(applied, nullptr);
    ASSERT_EQ(applied->NumNodalSubsets(), 1);
    EXPECT_EQ(applied->UnitType(), CaeUtForce);
    CaeVector sum;
    const std::vector<double>& values = applied->NodeValues(0);
    for (std::size_t i = 0; i + 3 < values.size(); i += 4) sum += CaeVector(values[i], values[i + 1], values[i + 2]);
    EXPECT_TRUE(sum.Equal(r.total, 1e-9 * r.total.Length())) << sum.X() << " " << sum.Y() << " " << sum.Z();
    // Every value sits at a node of the loaded face.
    for (long id : applied->NodeIds(0)) {
      const auto place = std::find(set.Mesh()->nodeIds.begin(), set.Mesh()->nodeIds.end(), id);
      ASSERT_NE(place, set.Mesh()->nodeIds.end()) << "node " << id;
      const double* x = &set.Mesh()->coordinates[3 * static_cast<std::size_t>(place - set.Mesh()->nodeIds.begin())];
      EXPECT_NEAR(r.face == 2 ? x[0] : x[2], r.face == 2 ? 2.0 : 1.0, 1e-9) << "node " << id;
    }
  }
}

TEST_F(DeckTest, AMomentOnAFaceIsAPureCouple) {
  Clamp();
  Add(AttCode::Moment, 2, CaeVector(50, 0, 0), loads);
  const Deck deck = Write();
  EXPECT_TRUE(deck.Force(0).Equal(CaeVector(), 1e-9));
  const CaeVector moment = deck.Moment(0, CaeVector(2.0, 0.5, 0.5));
  EXPECT_TRUE(moment.Equal(CaeVector(50, 0, 0), 1e-9)) << moment.X() << " " << moment.Y() << " " << moment.Z();
}

TEST_F(DeckTest, RestraintsFixOnlyTheirComponents) {
  AttLbcComponents slide;
  slide.flag[1] = slide.flag[2] = 1;  // free in y and z
  conditions.push_back(std::make_unique<AttLbc>(table.Find(ToAttType(AttCode::FaceRestraint)),
                                                body.Ref(CaeTopoRef::kFace, 1), ConstantFunc(CaeVector()), nullptr,
                                                &slide));
  restraints.AddLbc(conditions.back().get());
  Add(AttCode::FaceEnforcedDisplacement, 2, CaeVector(0.001, 0, 0), restraints);
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -1), loads);
  const Deck deck = Write();
  std::map<int, int> dofs;
  for (const auto& [key, value] : deck.steps[0].at("*BOUNDARY")) {
    const CaeVector& at = deck.nodes.at(key.first);
    if (std::fabs(at.X()) < 1e-12) {
      EXPECT_EQ(key.second, 1);
      EXPECT_EQ(value, 0.0);
    } else {
      EXPECT_NEAR(at.X(), 2.0, 1e-12);
      EXPECT_EQ(value, key.second == 1 ? 0.001 : 0.0);
    }
    ++dofs[key.second];
  }
  EXPECT_GT(dofs[1], 0);
  EXPECT_GT(dofs[2], 0) << "the enforced displacement fixes y and z at x = 2";
}

TEST_F(DeckTest, RestraintsInTheirOwnAxesTransformTheirNodes) {
  // Local axes turned a quarter turn about z: local x is global y. Free along local y.
  AttLbcComponents slide;
  slide.flag[1] = 1;
  const CaeTransform quarter(CaeVector(0, 1, 0), CaeVector(-1, 0, 0), CaeVector(0, 0, 1), CaeVector(0, 0, 0));
  conditions.push_back(std::make_unique<AttLbc>(table.Find(ToAttType(AttCode::FaceRestraint)),
                                                body.Ref(CaeTopoRef::kFace, 1), ConstantFunc(CaeVector()),
                                                new CaeCoordSysCartesian(quarter), &slide));
  restraints.AddLbc(conditions.back().get());
  conditions.push_back(std::make_unique<AttLbc>(table.Find(ToAttType(AttCode::FaceEnforcedDisplacement)),
                                                body.Ref(CaeTopoRef::kFace, 2), ConstantFunc(CaeVector(0, 0, 0.001)),
                                                new CaeCoordSysCylindric(CaeTransform()), nullptr));
  restraints.AddLbc(conditions.back().get());
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -1), loads);
  const Deck deck = Write();
  EXPECT_TRUE(deck.Has("*TRANSFORM, NSET=TR1, TYPE=R\n0,1,0,-1,0,0\n"));
  EXPECT_TRUE(deck.Has("*TRANSFORM, NSET=TR2, TYPE=C\n0,0,0,0,0,1\n"));
  for (const auto& [key, value] : deck.steps[0].at("*BOUNDARY")) {
    if (std::fabs(deck.nodes.at(key.first).X()) < 1e-12)
      EXPECT_NE(key.second, 2) << "local y stays free";
    else
      EXPECT_EQ(value, key.second == 3 ? 0.001 : 0.0) << "axial, in the cylinder's own axes";
  }
}

// The solver reads a node's loads in the node's own axes where a restraint gives it some: a load
// there must still act as asked, in global axes. A box stands on its clamped bottom (z = 0), its end
// x = 0 held along x only: in global axes, or in axes a quarter turn about z (local y along global
// -x). A force on the top, whose edge at x = 0 has held nodes, is the same load in both: the box
// moves alike, the clamp takes the force's y and z in full (the end holds x only), and the applied
// loads add up to the force.
// The solver fixes a node's components along the node's axes, one set per node. Two restraints
// meeting on an edge, each holding along axes of its own (global, turned, spherical), hold the
// edge's nodes along both: solved, no node of either face moves along the direction its restraint
// holds. The box stands on its clamped bottom; a force on its top pushes it about.
TEST_F(DeckTest, RestraintsMeetingAlongDifferentAxesHoldTheirSharedNodesAlongBoth) {
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  Add(AttCode::FaceRestraint, 5, CaeVector(), restraints);
  Add(AttCode::FaceTotalForce, 6, CaeVector(300, 1000, -500), loads);
  const CaeTransform quarter(CaeVector(0, 1, 0), CaeVector(-1, 0, 0), CaeVector(0, 0, 1), CaeVector(0, 0, 0));
  // A sphere centred off the box: its radial direction differs from node to node of a face.
  const CaeTransform offCentre(CaeVector(1, 0, 0), CaeVector(0, 1, 0), CaeVector(0, 0, 1), CaeVector(-1, 3, 2));
  enum Axes { kGlobal, kTurned, kSpherical };
  auto system = [&](Axes axes) -> CaeCoordSys* {
    if (axes == kTurned) return new CaeCoordSysCartesian(quarter);
    if (axes == kSpherical) return new CaeCoordSysSpheric(offCentre);
    return nullptr;
  };
  struct Row {
    const char* name;
    Axes end, side;         // the axes of the restraints on x = 0 and on y = 0
    int endHeld, sideHeld;  // the component each holds
  };
  const Row rows[] = {{"global beside turned", kTurned, kGlobal, 1, 1},
                      {"both turned", kTurned, kTurned, 1, 0},
                      {"spherical beside global", kSpherical, kGlobal, 0, 0},
                      {"spherical beside turned", kSpherical, kTurned, 2, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<AttBaseLbc*> made;
    for (auto [face, axes, held] : {std::tuple{1, r.end, r.endHeld}, std::tuple{3, r.side, r.sideHeld}}) {
      AttLbcComponents one;
      for (int& free : one.flag) free = 1;
      one.flag[held] = 0;
      conditions.push_back(std::make_unique<AttLbc>(table.Find(ToAttType(AttCode::FaceRestraint)),
                                                    body.Ref(CaeTopoRef::kFace, face), ConstantFunc(CaeVector()),
                                                    system(axes), &one));
      restraints.AddLbc(conditions.back().get());
      made.push_back(conditions.back().get());
    }
    FerResultSet set(CaeString(r.name));
    const bool solved = SolveAndRead(model, rc, dir / "shared.inp", set);
    for (AttBaseLbc* c : made) restraints.DeleteLbc(c);
    ASSERT_TRUE(solved);
    const FerResult* u = set.FindResult(FerQtyDisplacement);
    ASSERT_NE(u, nullptr);
    double low = 0, largest = 0;
    ASSERT_TRUE(u->Range(0, 3, low, largest));
    ASSERT_GT(largest, 0.0);
    for (std::size_t k = 0; k < made.size(); ++k) {
      const int held = k == 0 ? r.endHeld : r.sideHeld;
      std::vector<CaeNode*> nodes;
      mesh->NodesOnShape(CaeTopoRef::kFace, k == 0 ? 1 : 3, nodes);
      ASSERT_FALSE(nodes.empty());
      for (const CaeNode* n : nodes) {
        CaeVector axes[3] = {CaeVector(1, 0, 0), CaeVector(0, 1, 0), CaeVector(0, 0, 1)};
        if (const CaeCoordSys* own = made[k]->CoordSys()) own->LocalAxesAt(n->Coordinate(), axes);
        CaeVector moved;
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(u->NodeValue(0, n->Id(), c, moved[c]));
        // The results file has five digits.
        EXPECT_NEAR(moved.Dot(axes[held]), 0.0, 1e-4 * largest) << "node " << n->Id() << " of face " << k;
      }
    }
  }
}

// A node has one set of axes for all result cases: a case holding it along a direction that no
// axes share with another case's is refused, naming both restraints once.
TEST_F(DeckTest, ResultCasesHoldingANodeAlongDirectionsNoAxesShareAreRefused) {
  Clamp();
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  const double c = std::sqrt(0.5);
  const CaeTransform eighth(CaeVector(c, c, 0), CaeVector(-c, c, 0), CaeVector(0, 0, 1), CaeVector(0, 0, 0));
  AttLbcComponents alongX;
  for (int& free : alongX.flag) free = 1;
  alongX.flag[0] = 0;
  AttLbcCase turnedSet(CaeString("Turned"), AttLbcCase::kRestraintSet);
  conditions.push_back(std::make_unique<AttLbc>(table.Find(ToAttType(AttCode::FaceRestraint)),
                                                body.Ref(CaeTopoRef::kFace, 3), ConstantFunc(CaeVector()),
                                                new CaeCoordSysCartesian(eighth), &alongX));
  conditions.back()->Name(CaeString("Turned hold"));
  turnedSet.AddLbc(conditions.back().get());
  AttLbcCase globalSet(CaeString("Global"), AttLbcCase::kRestraintSet);
  conditions.push_back(std::make_unique<AttLbc>(table.Find(ToAttType(AttCode::FaceRestraint)),
                                                body.Ref(CaeTopoRef::kFace, 3), ConstantFunc(CaeVector()), nullptr,
                                                &alongX));
  conditions.back()->Name(CaeString("Global hold"));
  globalSet.AddLbc(conditions.back().get());
  rc.AddBoundaryCase(&turnedSet, 1.0);
  AnlResltCase other(CaeString("Case 2"));
  other.AddLoadCase(&loads, 1.0);
  other.AddBoundaryCase(&restraints, 1.0);
  other.AddBoundaryCase(&globalSet, 1.0);
  AnlWriter writer(&model);
  writer.AddResltCase(&rc);
  writer.AddResltCase(&other);
  CaeArray<CaeString> report;
  EXPECT_EQ(writer.Check(report), 0);
  std::string all;
  for (int i = 0; i < report.Count(); ++i) all += report[i].Str();
  EXPECT_NE(all.find("The restraints Turned hold, Global hold hold node"), std::string::npos) << all;
  EXPECT_NE(all.find("no one set of axes"), std::string::npos) << all;
  EXPECT_EQ(kestrum::test::countOf(all, "The restraints"), 1) << "once, not once per node";

  // Directions that one set of axes has (the turned z is the global z) pass.
  AttLbcComponents alongZ;
  for (int& free : alongZ.flag) free = 1;
  alongZ.flag[2] = 0;
  static_cast<AttLbc*>(conditions[conditions.size() - 2].get())->SetFreeComponents(alongZ.flag);
  CaeArray<CaeString> none;
  EXPECT_EQ(writer.Check(none), 1) << (none.Count() ? none[0].Str() : "");
}

TEST_F(DeckTest, ALoadOnNodesWithAxesOfTheirOwnActsInGlobalAxes) {
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  Add(AttCode::FaceRestraint, 5, CaeVector(), restraints);
  const CaeVector force(30, 100, -50);
  Add(AttCode::FaceTotalForce, 6, force, loads);
  const CaeTransform quarter(CaeVector(0, 1, 0), CaeVector(-1, 0, 0), CaeVector(0, 0, 1), CaeVector(0, 0, 0));
  struct Row {
    const char* name;
    bool turned;
  };
  const Row rows[] = {{"global", false}, {"turned", true}};
  std::vector<std::unique_ptr<FerResultSet>> sets;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AttLbcComponents alongX;
    for (int& free : alongX.flag) free = 1;
    alongX.flag[r.turned ? 1 : 0] = 0;
    conditions.push_back(std::make_unique<AttLbc>(table.Find(ToAttType(AttCode::FaceRestraint)),
                                                  body.Ref(CaeTopoRef::kFace, 1), ConstantFunc(CaeVector()),
                                                  r.turned ? new CaeCoordSysCartesian(quarter) : nullptr, &alongX));
    restraints.AddLbc(conditions.back().get());
    sets.push_back(std::make_unique<FerResultSet>(CaeString(r.name)));
    const auto deck = dir / (std::string(r.name) + ".inp");
    ASSERT_TRUE(SolveAndRead(model, rc, deck, *sets.back(), AnlWriter::kOutDisplacement | AnlWriter::kOutAppliedLoads));
    restraints.DeleteLbc(conditions.back().get());
    EXPECT_EQ(Deck(kestrum::test::readFile(deck)).Has("*TRANSFORM"), r.turned);

    // The solver's nodal forces at the clamp's nodes, which carry no load: its reactions.
    const auto forces = FrdReader::ReadNodalVectors(std::filesystem::path(deck).replace_extension(".frd").string());
    ASSERT_TRUE(forces.ok()) << forces.problem().Describe();
    ASSERT_FALSE(forces.value().empty());
    const FrdReader::NodalVectors& nodal = forces.value()[0].forces;
    std::vector<CaeNode*> bottom;
    mesh->NodesOnShape(CaeTopoRef::kFace, 5, bottom);
    ASSERT_FALSE(bottom.empty());
    CaeVector clamp;
    for (const CaeNode* node : bottom) {
      const auto at = std::find(nodal.ids.begin(), nodal.ids.end(), node->Id());
      ASSERT_NE(at, nodal.ids.end()) << "node " << node->Id();
      const std::size_t i = 3 * static_cast<std::size_t>(at - nodal.ids.begin());
      clamp += CaeVector(nodal.values[i], nodal.values[i + 1], nodal.values[i + 2]);
    }
    EXPECT_NEAR(clamp.Y(), -force.Y(), 1e-4 * force.Length());
    EXPECT_NEAR(clamp.Z(), -force.Z(), 1e-4 * force.Length());

    const FerResult* applied = sets.back()->FindResult(FerQtyAppliedLoad);
    ASSERT_NE(applied, nullptr);
    CaeVector sum;
    const std::vector<double>& values = applied->NodeValues(0);
    for (std::size_t i = 0; i + 3 < values.size(); i += 4) sum += CaeVector(values[i], values[i + 1], values[i + 2]);
    EXPECT_TRUE(sum.Equal(force, 1e-9 * force.Length())) << sum.X() << " " << sum.Y() << " " << sum.Z();
  }
  ASSERT_EQ(sets.size(), 2u);
  const FerResult* global = sets[0]->FindResult(FerQtyDisplacement);
  const FerResult* turned = sets[1]->FindResult(FerQtyDisplacement);
  ASSERT_TRUE(global && turned);
  double low = 0, largest = 0;
  ASSERT_TRUE(global->Range(0, 3, low, largest));
  ASSERT_GT(largest, 0.0);
  for (long id : global->NodeIds(0))
    for (int k = 0; k < 3; ++k) {
      double a = 0, b = 0;
      ASSERT_TRUE(global->NodeValue(0, id, k, a) && turned->NodeValue(0, id, k, b));
      EXPECT_NEAR(a, b, 1e-4 * largest) << "node " << id << " component " << k;
    }
}

// Each restraint's reactions are the solver's nodal forces at the nodes it holds, along the moves
// it holds there. A box on its clamped bottom (z = 0), its end x = 0 held along x only (in global
// axes, or along local y of axes a quarter turn about z, global -x), pushed on its top: the end
// takes force along x alone, the clamp the rest, and together they balance the load. The end's
// edge on the clamp is held along x by both: its reaction there is the end's, the later restraint,
// whose value the solver takes. Not asked, there is no such result.
TEST_F(DeckTest, EachRestraintsReactionsBalanceTheLoadWithTheOthers) {
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  Add(AttCode::FaceRestraint, 5, CaeVector(), restraints)->Name(CaeString("Clamp"));
  const CaeVector force(30, 100, -50);
  Add(AttCode::FaceTotalForce, 6, force, loads);
  const CaeTransform quarter(CaeVector(0, 1, 0), CaeVector(-1, 0, 0), CaeVector(0, 0, 1), CaeVector(0, 0, 0));
  struct Row {
    const char* name;
    bool turned;
    std::uint32_t outputs;
  };
  const std::uint32_t asked = AnlWriter::kOutDisplacement | AnlWriter::kOutReaction;
  const Row rows[] = {{"global", false, asked},
                      {"turned", true, asked},
                      {"by default", false, 0},
                      {"not asked", false, AnlWriter::kOutDisplacement}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AttLbcComponents alongX;
    for (int& free : alongX.flag) free = 1;
    alongX.flag[r.turned ? 1 : 0] = 0;
    conditions.push_back(std::make_unique<AttLbc>(table.Find(ToAttType(AttCode::FaceRestraint)),
                                                  body.Ref(CaeTopoRef::kFace, 1), ConstantFunc(CaeVector()),
                                                  r.turned ? new CaeCoordSysCartesian(quarter) : nullptr, &alongX));
    conditions.back()->Name(CaeString("End"));
    restraints.AddLbc(conditions.back().get());
    FerResultSet set{CaeString(r.name)};
    const auto deck = dir / (std::string(r.name) + ".inp");
    ASSERT_TRUE(SolveAndRead(model, rc, deck, set, r.outputs));
    restraints.DeleteLbc(conditions.back().get());
    // The mesh is made with the first deck.
    std::vector<CaeNode*> clamped, end;
    mesh->NodesOnShape(CaeTopoRef::kFace, 5, clamped);
    mesh->NodesOnShape(CaeTopoRef::kFace, 1, end);
    ASSERT_FALSE(clamped.empty() || end.empty());
    if (!r.turned && r.outputs == asked) {
      const Deck written(kestrum::test::readFile(deck));
      const CaeNode* edge = *std::find_if(end.begin(), end.end(), [&](const CaeNode* n) {
        return std::find(clamped.begin(), clamped.end(), n) != clamped.end();
      });
      const std::string id = std::to_string(edge->Id());
      EXPECT_TRUE(written.Has("\n**REACTION HELD,1," + id + ",2,3\n")) << "node " << id;
      EXPECT_TRUE(written.Has("\n**REACTION HELD,2," + id + ",1\n")) << "node " << id;
    }
    const FerResult* reactions = set.FindResult(FerQtyReactionForce);
    if (r.outputs == AnlWriter::kOutDisplacement) {
      EXPECT_EQ(reactions, nullptr);
      EXPECT_EQ(set.NumReactionSubsets(), 0);
      continue;
    }
    ASSERT_NE(reactions, nullptr);
    EXPECT_EQ(reactions->UnitType(), CaeUtForce);
    ASSERT_EQ(reactions->NumNodalSubsets(), 1);

    const std::vector<FerResultSet::RestraintReaction>& totals = set.ReactionTotals(0);
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].restraint.Str(), "Clamp");
    EXPECT_EQ(totals[1].restraint.Str(), "End");
    const CaeVector clamp(totals[0].force[0], totals[0].force[1], totals[0].force[2]);
    const CaeVector held(totals[1].force[0], totals[1].force[1], totals[1].force[2]);
    const double tolerance = 1e-4 * force.Length();
    EXPECT_TRUE((clamp + held + force).Equal(CaeVector(), tolerance))
        << "left over " << (clamp + held + force).Length();
    EXPECT_NEAR(held.Y(), 0.0, 1e-12 * force.Length()) << "the end holds x alone";
    EXPECT_NEAR(held.Z(), 0.0, 1e-12 * force.Length());
    EXPECT_LT(held.X(), -0.01 * force.X()) << "the end takes a share of x";
    EXPECT_NEAR(clamp.Y(), -force.Y(), tolerance);
    EXPECT_NEAR(clamp.Z(), -force.Z(), tolerance);

    // The result has a value at every held node and nowhere else; the values add up to the totals.
    std::set<long> heldNodes;
    for (const std::vector<CaeNode*>* face : {&clamped, &end})
      for (const CaeNode* n : *face) heldNodes.insert(n->Id());
    const std::vector<long>& ids = reactions->NodeIds(0);
    EXPECT_EQ(std::set<long>(ids.begin(), ids.end()), heldNodes);
    const std::vector<double>& values = reactions->NodeValues(0);
    CaeVector sum;
    double largest = 0;
    for (std::size_t i = 0; i + 3 < values.size(); i += 4) {
      sum += CaeVector(values[i], values[i + 1], values[i + 2]);
      EXPECT_NEAR(values[i + 3], CaeVector(values[i], values[i + 1], values[i + 2]).Length(), 1e-12 * force.Length());
      largest = std::max(largest, values[i + 3]);
    }
    EXPECT_TRUE(sum.Equal(clamp + held, 1e-9 * force.Length()));
    EXPECT_GT(largest, 0.0);
    EXPECT_LT(largest, force.Length());
  }
}

TEST_F(DeckTest, ResultCasesBecomeScaledSteps) {
  Clamp();
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  AnlResltCase doubled(CaeString("Case 2"));
  doubled.AddLoadCase(&loads, 2.0);
  doubled.AddBoundaryCase(&restraints, 1.0);
  const Deck deck = Write({&rc, &doubled});
  ASSERT_EQ(deck.steps.size(), 2u);
  EXPECT_NEAR(deck.Force(0).Z(), -100, 1e-9);
  EXPECT_NEAR(deck.Force(1).Z(), -200, 1e-9);
  EXPECT_TRUE(deck.Has("*CLOAD, OP=NEW")) << "the second step replaces the first one's loads";
}

TEST_F(DeckTest, EachAnalysisTypeWritesItsStep) {
  Clamp();
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  struct Row {
    AnlType type;
    const char* step;
    const char* output;
  };
  const Row rows[] = {
      {AnlStress, "*STATIC\n", "*NODE FILE\nU,RF\n*EL FILE\nS,ENER,ERR\n"},
      {AnlVibration, "*FREQUENCY\n5\n", "*NODE FILE\nU\n"},
      // A buckling solve's nodal forces too: its state under the loads is balanced as a static one.
      {AnlBuckling, "*BUCKLE\n1\n", "*NODE FILE\nU,RF\n"},
  };
  for (const Row& r : rows) {
    model.SetType(r.type);
    const Deck deck = Write();
    EXPECT_TRUE(deck.Has(r.step)) << r.step;
    EXPECT_TRUE(deck.Has(r.output)) << r.step;
    EXPECT_TRUE(deck.Has("*ELEMENT, TYPE=C3D10, ELSET=P1"));
    EXPECT_TRUE(deck.Has("*ELASTIC\n2.1e+11,0.3\n"));
    EXPECT_EQ(deck.Has("*CLOAD"), r.type != AnlVibration) << r.step;
    EXPECT_EQ(lastMessage.find("were ignored") != std::string::npos, r.type == AnlVibration)
        << "loads left out of a modal deck are reported";
  }
}

// A shape optimisation whose responses need a static and a modal analysis (a stress limit and a
// frequency limit, as the wizard's default result sets give them: the modal set holds no loads)
// is checked and written as one deck per analysis, each of its own type.
TEST_F(DeckTest, AnOptimisationWritesOneDeckPerAnalysisItsResultSetsNeed) {
  Clamp();
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  AnlResltCase modal(CaeString("VibrationResultSet"));
  modal.Type(AnlResltModal);
  modal.AddBoundaryCase(&restraints, 1.0);
  OptModel study;
  study.SetAnlModel(&model);
  study.AddAnlResultCase(&rc);
  study.AddAnlResultCase(&modal);
  std::unique_ptr<AnlWriter> writer(study.DeckWriter(0));
  study.SetWriterOptions(writer.get());
  CaeArray<CaeString> report;
  EXPECT_EQ(writer->Check(report), 1);
  EXPECT_EQ(report.Count(), 0) << (report.Count() ? report[0].Str() : "");
  CaeString message;
  ASSERT_EQ(writer->Write(CaeString((dir / "study.inp").string()), message), 1) << message.Str();
  const Deck statics(kestrum::test::readFile(dir / "study.inp"));
  const Deck modes(kestrum::test::readFile(dir / "study_vibration.inp"));
  EXPECT_TRUE(statics.Has("*STATIC\n"));
  EXPECT_FALSE(statics.Has("*FREQUENCY"));
  EXPECT_TRUE(statics.Has("*CLOAD"));
  EXPECT_TRUE(modes.Has("*FREQUENCY\n5\n"));
  EXPECT_FALSE(modes.Has("*STATIC"));
  EXPECT_FALSE(modes.Has("*CLOAD"));
  EXPECT_EQ(statics.steps.size(), 1u);
  EXPECT_EQ(modes.steps.size(), 1u);
  // The modal set alone still needs no load; a static set without one is refused as before.
  OptModel modalOnly;
  modalOnly.SetAnlModel(&model);
  modalOnly.AddAnlResultCase(&modal);
  std::unique_ptr<AnlWriter> modalWriter(modalOnly.DeckWriter(0));
  modalOnly.SetWriterOptions(modalWriter.get());
  CaeArray<CaeString> none;
  EXPECT_EQ(modalWriter->Check(none), 1);
  loads.DeleteLbc(conditions.back().get());
  CaeArray<CaeString> refused;
  EXPECT_EQ(writer->Check(refused), 0);
  ASSERT_GT(refused.Count(), 0);
  EXPECT_NE(std::string(refused[0].Str()).find("loads"), std::string::npos);
}

// A run's deck computes every mode its limits read: a frequency limit on mode 7 asks the modal deck
// for seven modes, a load-factor limit on factor 3 the buckling deck for three (the run read "the
// results have no mode 7" of a deck of five); a mode within the default leaves the default.
TEST_F(DeckTest, ARunsDeckComputesTheModesItsLimitsRead) {
  Clamp();
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  struct Row {
    const char* name;
    AnlResltType caseType;
    OptResponseType response;
    int mode;
    const char* step;  // the step line and its count
  };
  const Row rows[] = {
      {"frequency beyond the default", AnlResltModal, OptFrequency, 7, "*FREQUENCY\n7\n"},
      {"frequency within the default", AnlResltModal, OptFrequency, 2, "*FREQUENCY\n5\n"},
      {"load factor beyond the default", AnlResltBuckling, OptLoadFactor, 3, "*BUCKLE\n3\n"},
      {"load factor within the default", AnlResltBuckling, OptLoadFactor, 1, "*BUCKLE\n1\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AnlResltCase modes(CaeString("Modes"));
    modes.Type(row.caseType);
    modes.AddBoundaryCase(&restraints, 1.0);
    modes.AddLoadCase(&loads, 1.0);
    OptConstraint limit(CaeString("Limit"), 0, nullptr, row.response, nullptr);
    limit.ModeNumber(row.mode);
    OptModel study;
    study.SetAnlModel(&model);
    study.AddAnlResultCase(&modes);
    study.AddConstraint(&limit);
    std::unique_ptr<AnlWriter> writer(study.DeckWriter(0));
    study.SetWriterOptions(writer.get());
    CaeString message;
    ASSERT_EQ(writer->Write(CaeString((dir / "run.inp").string()), message), 1) << message.Str();
    EXPECT_TRUE(Deck(kestrum::test::readFile(dir / "run.inp")).Has(row.step))
        << kestrum::test::readFile(dir / "run.inp");
  }
}

// Which cases a constraint is read in: those whose analysis gives its response, unless none does.
TEST_F(DeckTest, AConstraintIsReadInTheCasesWhoseAnalysisGivesItsResponse) {
  AnlResltCase modal(CaeString("Modes"));
  modal.Type(AnlResltModal);
  const std::vector<AnlResltCase*> cases{&rc, &modal};
  struct Row {
    const char* name;
    OptResponseType type;
    std::vector<AnlResltCase*> expected;
  };
  const Row rows[] = {
      {"stress", OptStress, {&rc}},
      {"frequency", OptFrequency, {&modal}},
      {"mass", OptMass, {&rc, &modal}},
      {"load factor, which no case gives", OptLoadFactor, {&rc, &modal}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OptConstraint constraint(CaeString("Limit"), 0, nullptr, row.type, nullptr);
    EXPECT_EQ(OptConstraintCases(&model, constraint, cases), row.expected);
  }
  // A heat model runs every case as its own analysis.
  model.SetType(AnlHeatTransfer);
  const std::vector<OptAnalysis> analyses = OptAnalysesOf(&model, cases);
  ASSERT_EQ(analyses.size(), 1u);
  EXPECT_EQ(analyses[0].type, -1);
  EXPECT_EQ(analyses[0].cases, cases);
  EXPECT_EQ(OptAnalysisDeckName("/tmp/a.b/deck.inp", AnlBuckling), "/tmp/a.b/deck_buckling.inp");
  EXPECT_EQ(OptAnalysisDeckName("/tmp/a.b/deck", AnlVibration), "/tmp/a.b/deck_vibration");
}

TEST_F(DeckTest, TemperaturesStressTheModelFromItsReference) {
  Clamp();
  conditions.push_back(
      std::make_unique<AttModelTemp>(table.Find(ToAttType(AttCode::BodyTemperature)), nullptr, 373.15, 293.15));
  loads.AddLbc(conditions.back().get());
  const Deck deck = Write();
  EXPECT_TRUE(deck.Has("*EXPANSION, ZERO=293.15\n1.2e-05\n"));
  EXPECT_TRUE(deck.Has("*INITIAL CONDITIONS, TYPE=TEMPERATURE\nNALL,293.15\n"));
  EXPECT_TRUE(deck.Has("*TEMPERATURE\nNALL,373.15\n"));
}

TEST_F(DeckTest, ADeferredMeshIsMadeWhenTheDeckNeedsIt) {
  Clamp();
  Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
  mesh->SetDeferred(1);
  EXPECT_EQ(mesh->NumNodes(), 0);
  const Deck deck = Write();
  EXPECT_GT(mesh->NumNodes(), 0);
  EXPECT_EQ(static_cast<int>(deck.nodes.size()), mesh->NumNodes());
}

// Modes: the method decides what the solver is asked for; a buckling deck takes no range. The
// solver computes the lowest modes it is asked for and writes those in the range: for the n
// lowest in a range or above a value it computes 100 more than wanted.
TEST_F(DeckTest, TheModeMethodDecidesTheExtractionLine) {
  Clamp();
  Add(AttCode::FaceTotalForce, 2, CaeVector(-100, 0, 0), loads);
  struct Row {
    AnlType type;
    int method, count;
    double low, high;
    const char* line;     // the step line and its data line; null: refused
    const char* refusal;  // part of the reason when refused
  };
  const Row rows[] = {
      {AnlVibration, AnlWriter::kModesLowest, 4, 10, 100, "*FREQUENCY\n4\n", nullptr},
      {AnlVibration, AnlWriter::kModesLowestInRange, 4, 10, 100, "*FREQUENCY\n104,10,100\n", nullptr},
      {AnlVibration, AnlWriter::kModesAllInRange, 4, 10, 100, "*FREQUENCY\n100,10,100\n", nullptr},
      {AnlVibration, AnlWriter::kModesAbove, 4, 10, 100, "*FREQUENCY\n104,10\n", nullptr},
      {AnlVibration, AnlWriter::kModesLowestInRange, 4, 100, 100, nullptr, "upper bound"},
      {AnlVibration, AnlWriter::kModesAllInRange, 4, 100, 10, nullptr, "upper bound"},
      {AnlVibration, AnlWriter::kModesAbove, 4, -5, 0, nullptr, "below zero"},
      {AnlVibration, 7, 4, 0, 0, nullptr, "method 7"},
      {AnlBuckling, AnlWriter::kModesLowest, 3, 1, 9, "*BUCKLE\n3\n", nullptr},
      {AnlBuckling, AnlWriter::kModesLowestInRange, 3, 1, 9, nullptr, "from the lowest on"},
      {AnlBuckling, AnlWriter::kModesAllInRange, 3, 1, 9, nullptr, "from the lowest on"},
      {AnlBuckling, AnlWriter::kModesAbove, 3, 1, 9, nullptr, "from the lowest on"},
      {AnlStress, AnlWriter::kModesAllInRange, 3, 9, 1, "*STATIC\n", nullptr},
  };
  for (const Row& r : rows) {
    model.SetType(r.type);
    AnlWriter writer(&model);
    writer.AddResltCase(&rc);
    writer.SetModeMethod(r.method);
    writer.SetNumModes(r.count);
    writer.SetLowMode(r.low);
    writer.SetHighMode(r.high);
    CaeString message;
    const auto path = dir / "modes.inp";
    std::filesystem::remove(path);
    const int written = writer.Write(CaeString(path.string()), message);
    EXPECT_EQ(written, r.line ? 1 : 0) << r.type << "/" << r.method << ": " << message.Str();
    if (r.line) {
      EXPECT_NE(kestrum::test::readFile(path).find(r.line), std::string::npos) << r.line;
    } else {
      EXPECT_NE(std::string(message.Str()).find(r.refusal), std::string::npos) << message.Str();
      EXPECT_FALSE(std::filesystem::exists(path)) << "a refused deck is not written";
    }
  }
}

// Submission: a job named in the model with its own folder under the scratch directory, a deck
// written exactly where asked without a solver, and a solver that cannot start is no submission.
class SubmitTest : public DeckTest {
 protected:
  void SetUp() override {
    DeckTest::SetUp();
    Clamp();
    Add(AttCode::FaceTotalForce, 2, CaeVector(0, 0, -100), loads);
    CaeConfig::SetValue(CaeString("Scratch Directory"), CaeString((dir / "scratch").string()), 0);
    std::filesystem::create_directories(dir / "scratch");
    writer.reset(model.DeckWriter(AnlCodeSolve));
    writer->AddResltCase(&rc);
  }
  void TearDown() override {
    CaeConfig::SetValue(CaeString("Solver Program"), CaeString("ccx"), 0);
    CaeConfig::SetValue(CaeString("Scratch Directory"), CaeString(""), 0);
    writer.reset();
    DeckTest::TearDown();
  }
  void Solver(const std::string& body) {
    const std::filesystem::path script = dir / "solver.sh";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    CaeConfig::SetValue(CaeString("Solver Program"), CaeString(script.string()), 0);
  }
  int LiveJobs() {
    int live = 0;
    for (int i = 0; i < model.NumJobs(); ++i) live += !model.GetJob(i)->IsMarkedAsErased();
    return live;
  }
  std::unique_ptr<AnlWriter> writer;
  CaeString message;
};

// Stands in for the progress function as long steps talk to it (codes 19 and 20): what it heard,
// each run of calls with one text as that text and how many calls, a step's end as "(end)"; and
// whether any call came on another thread than the one that made the recorder (the host's). Where
// `part` is set, what it answers at each call is added to the step's text, to tell parts of one
// step apart.
class StepRecorder {
 public:
  struct Heard {
    std::string text;
    int calls = 0;
  };
  StepRecorder() : thread_(std::this_thread::get_id()) {
    current_ = this;
    previous_ = CaeProgress::GetProgressControl()->SetControlFunction(&Control);
  }
  ~StepRecorder() {
    CaeProgress::GetProgressControl()->SetControlFunction(previous_);
    current_ = nullptr;
  }
  StepRecorder(const StepRecorder&) = delete;
  StepRecorder& operator=(const StepRecorder&) = delete;
  std::vector<Heard> heard;
  bool otherThread = false;
  std::function<std::string()> part;
  // The calls heard by any recorder so far, to be read on any thread.
  static int Calls() { return calls_.load(); }

 private:
  static int Control(int code, void* argument) {
    StepRecorder& self = *current_;
    ++calls_;
    if (std::this_thread::get_id() != self.thread_) self.otherThread = true;
    std::string text;
    if (code == CaeProgress::kLongStep)
      text = static_cast<CaeString*>(argument)->Str() + (self.part ? self.part() : std::string());
    else if (code == CaeProgress::kLongStepEnded)
      text = "(end)";
    else
      return 0;
    if (self.heard.empty() || self.heard.back().text != text) self.heard.push_back({text});
    ++self.heard.back().calls;
    return 0;
  }
  static inline StepRecorder* current_ = nullptr;
  static inline std::atomic<int> calls_{0};
  std::thread::id thread_;
  CaeProgress::ControlFunction previous_ = nullptr;
};

// The long steps of a solve each say what they do when they start, go on saying it from their
// loops (once per CaeLongStep::kTicksPerGo lines read or written, nodes or elements taken in, or
// every 100 ms while gmsh meshes) and end: writing the deck, within it meshing the deferred mesh,
// then taking its nodes and elements in, reading the results, also while the set read is filled
// with their values, filing them, reading them back as a drawing opened again does, and estimating
// the mesh's error, as opening them does. The checks of the solve's files at the job's end run
// beside the host's thread, not as a step of it: the job's progress names them instead
// (job_test.cpp). A 0.2 m mesh of the 2 x 1 x 1 m box has some 2,500 nodes, so that every file,
// the mesh's nodes and each field's values have lines or entries enough for their step to go on
// twice; the mesher is held until its step has gone on twice (two minutes at most), which it does
// only if it goes on while the mesher works.
TEST_F(SubmitTest, LongStepsSayWhatTheyDoFromTheirLoops) {
  mesh->SetDefaultSize(0.2);
  StepRecorder recorder;
  struct Hold {
    static void UntilTheStepGoesOnTwice() {
      const int from = StepRecorder::Calls();
      kestrum::test::within(std::chrono::seconds(120), [&] { return StepRecorder::Calls() >= from + 2; });
    }
  };
  AmgMesh::SetMesherHook(&Hold::UntilTheStepGoesOnTwice);
  AnlJob* job = model.SubmitAnalysis(writer.get(), CaeString(), nullptr, 0, message, AnlCodeSolve);
  AmgMesh::SetMesherHook(nullptr);
  ASSERT_TRUE(job) << message.Str();
  ASSERT_GT(mesh->NumNodes(), 2 * static_cast<int>(CaeLongStep::kTicksPerGo));
  ASSERT_EQ(job->Wait(), 1) << job->FailureReason().Str();
  ASSERT_EQ(job->GetStatus(), AnlStatusDone) << job->FailureReason().Str();
  FerReader reader(job->ResultsFile());
  reader.SetModel(&model);
  recorder.part = [&] { return model.FindResultSet(CaeString("BeamJob1")) ? " (filling the set)" : ""; };
  ASSERT_EQ(reader.Read(CaeUnitSystem()), 1);
  recorder.part = nullptr;
  FerResultSet& set = *reader.ResultSet();
  ASSERT_TRUE(FerResultData::Write(dir / "case.kres", set));
  ASSERT_TRUE(FerResultData::Read(dir / "case.kres", set));
  ASSERT_NE(FerDoctor(&set, &model).TestQuality(AnlStress, 10.0), kFerNotJudged);

  const StepRecorder::Heard expected[] = {
      {"writing the deck BeamJob1.inp", 1},
      {"meshing", 3},
      {"writing the deck BeamJob1.inp", 1},
      {"meshing", 3},
      {"writing the deck BeamJob1.inp", 2},
      {"(end)", 1},
      {"reading the results BeamJob1.frd", 3},
      {"reading the results BeamJob1.frd (filling the set)", 2},
      {"(end)", 1},
      {"saving the results case.kres", 3},
      {"(end)", 1},
      {"reading the results case.kres", 3},
      {"(end)", 1},
      {"estimating the meshing error of the results BeamJob1", 3},
      {"(end)", 1},
  };
  ASSERT_EQ(recorder.heard.size(), std::size(expected)) << [&] {
    std::string all;
    for (const StepRecorder::Heard& h : recorder.heard) all += h.text + " x" + std::to_string(h.calls) + "\n";
    return all;
  }();
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(recorder.heard[i].text, expected[i].text) << i;
    EXPECT_GE(recorder.heard[i].calls, expected[i].calls) << i << ": " << recorder.heard[i].text;
  }
  EXPECT_FALSE(recorder.otherThread) << "the progress function is called on the host's thread only";
}

// Results are opened only when their files are those the solve left and checked, each read and
// hashed whole first: 170 MB for a 250k-node job, which took 4.5 to 7 s in the sanitized build.
// The step under way goes on as they are read and as they are hashed: 12 MiB is 3,072 blocks of
// 4 KiB, read and then hashed, six times CaeLongStep::kTicksPerGo in all, so that the step is heard
// six times besides its start.
TEST(LongSteps, TheCheckOfASolvesFilesGoesOnAsItHashesThem) {
  kestrum::test::TempDir dir;
  std::ofstream(dir / "Job1.frd", std::ios::binary) << std::string(std::size_t{12} << 20, 'x');
  const kestrum::Result<FileIdentity> identity = IdentityOfFile(dir / "Job1.frd");
  ASSERT_TRUE(identity) << identity.problem().message;
  AnlSolveRecord record;
  record.files = {{"Job1.frd", *identity}};
  StepRecorder recorder;
  {
    const CaeLongStep step(CaeString("reading the results Job1.frd"));
    const kestrum::Status same = AnlCheckSolveRecord(record, dir.path(), "Job1");
    EXPECT_TRUE(same) << same.problem().message;
  }
  ASSERT_EQ(recorder.heard.size(), 2u);
  EXPECT_EQ(recorder.heard[0].text, "reading the results Job1.frd");
  EXPECT_GE(recorder.heard[0].calls, 7);
  EXPECT_EQ(recorder.heard[1].text, "(end)");
}

TEST_F(SubmitTest, AJobWithoutADeckNameIsNamedInTheModelInAFreshScratchFolder) {
  Solver("printf '    1C\\n 9999\\n' > $2.frd");
  AnlJob* first = model.SubmitAnalysis(writer.get(), CaeString(), nullptr, 0, message, AnlCodeSolve);
  AnlJob* second = model.SubmitAnalysis(writer.get(), CaeString(), nullptr, 0, message, AnlCodeSolve);
  ASSERT_TRUE(first && second) << message.Str();
  EXPECT_EQ(first->Name(), "BeamJob1");
  EXPECT_EQ(second->Name(), "BeamJob2");
  const std::filesystem::path a(first->AnlDir().Str()), b(second->AnlDir().Str());
  EXPECT_NE(a, b) << "each job has a folder of its own";
  EXPECT_EQ(a.parent_path(), dir / "scratch");
  EXPECT_EQ(b.parent_path(), dir / "scratch");
  EXPECT_TRUE(std::filesystem::exists(first->DeckName().Str()));
  first->Wait();
  second->Wait();
  model.DeleteJob(first);
  AnlJob* third = model.SubmitAnalysis(writer.get(), CaeString(), nullptr, 0, message, AnlCodeSolve);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->Name(), "BeamJob3") << "an erased job's name is not given again";
  third->Wait();
}

TEST_F(SubmitTest, ADeckOnlyIsWrittenExactlyWhereAskedAndNothingRuns) {
  Solver("touch ran; printf '    1C\\n 9999\\n' > $2.frd");
  const std::filesystem::path deck = dir / "out" / "x.dat";
  std::filesystem::create_directories(deck.parent_path());
  AnlJob* job = model.SubmitAnalysis(writer.get(), CaeString(deck.string()), nullptr, 1, message, AnlCodeSolve);
  ASSERT_TRUE(job) << message.Str();
  EXPECT_TRUE(std::filesystem::exists(deck));
  EXPECT_NE(kestrum::test::readFile(deck).find("*STATIC"), std::string::npos);
  EXPECT_EQ(job->DeckName(), CaeString(deck.string()));
  EXPECT_EQ(job->GetStatus(), AnlStatusNew);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(deck.parent_path()))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"x.dat"}) << "no \"x.dat.inp\", no solver files";
  EXPECT_FALSE(std::filesystem::exists(deck.parent_path() / "ran"));
  EXPECT_EQ(model.SubmitAnalysis(writer.get(), CaeString(), nullptr, 1, message, AnlCodeSolve), nullptr)
      << "a deck alone needs a file name";
}

TEST_F(SubmitTest, ASolverThatCannotStartLeavesNoJobAndSaysWhy) {
  CaeConfig::SetValue(CaeString("Solver Program"), CaeString((dir / "no-such-solver").string()), 0);
  EXPECT_EQ(model.SubmitAnalysis(writer.get(), CaeString(), nullptr, 0, message, AnlCodeSolve), nullptr);
  EXPECT_NE(std::string(message.Str()).find("could not be run"), std::string::npos) << message.Str();
  EXPECT_EQ(LiveJobs(), 0);

  Solver("echo '*ERROR in calinput'; exit 201");  // starts, then fails: a failed job, with its reason
  AnlJob* job = model.SubmitAnalysis(writer.get(), CaeString(), nullptr, 0, message, AnlCodeSolve);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Wait(), 0);
  EXPECT_EQ(job->Failed(), 1);
  EXPECT_NE(std::string(job->FailureReason().Str()).find("exit code 201"), std::string::npos);
}

// A scratch directory where no job's folder can be made refuses the submission with the folder and
// the system's reason, and leaves no job.
TEST_F(SubmitTest, AScratchDirectoryWithoutRoomForAJobsFolderIsNamedWithTheReason) {
  std::ofstream(dir / "a-file") << "not a folder\n";
  const struct {
    const char* what;
    std::filesystem::path scratch;
    const char* reason;
  } cases[] = {
      {"missing", dir / "missing" / "scratch", "No such file or directory"},
      {"a file", dir / "a-file", "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CaeConfig::SetValue(CaeString("Scratch Directory"), CaeString(c.scratch.string()), 0);
    EXPECT_EQ(model.SubmitAnalysis(writer.get(), CaeString(), nullptr, 0, message, AnlCodeSolve), nullptr);
    EXPECT_EQ(message.Str(), "No folder for the job could be made in the scratch directory " + c.scratch.string() +
                                 " (the setting Scratch Directory): " + c.reason + ".");
    EXPECT_EQ(LiveJobs(), 0);
  }
}

TEST_F(SubmitTest, AdaptiveAnalysisRefusesMeshesWithoutAnErrorEstimateAndReportsAFailedSolve) {
  mesh->SetElementOrder(1);
  EXPECT_EQ(model.SubmitHAdaptiveAnalysis(writer.get(), message, AnlCodeSolve), 0);
  EXPECT_NE(std::string(message.Str()).find("quadratic solid elements"), std::string::npos);
  EXPECT_EQ(LiveJobs(), 0);

  mesh->SetElementOrder(2);
  Solver("echo '*ERROR: out of memory'; exit 3");
  EXPECT_EQ(model.SubmitHAdaptiveAnalysis(writer.get(), message, AnlCodeSolve), 0);
  EXPECT_NE(std::string(message.Str()).find("exit code 3"), std::string::npos) << message.Str();
}

// The real solver: each pass refines where the error estimate is high, one job stays.
TEST_F(SubmitTest, AdaptiveAnalysisKeepsOnlyTheLastPassesJob) {
  model.SetAdaptTargetError(1.0);
  model.SetAdaptIterations(2);
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  ASSERT_EQ(model.SubmitHAdaptiveAnalysis(writer.get(), message, AnlCodeSolve), 1) << message.Str();
  EXPECT_EQ(model.AdaptPasses(), 2);
  // The run tells how it ended: three analyses, two refinements, the error left against the target.
  const std::string outcome = message.Str();
  EXPECT_NE(outcome.find("Adaptive analysis: 3 analyses, the mesh refined 2 times."), std::string::npos) << outcome;
  EXPECT_NE(outcome.find("above the target of 1 %"), std::string::npos) << outcome;
  ASSERT_EQ(model.NumJobs(), 3);
  EXPECT_EQ(LiveJobs(), 1);
  AnlJob* last = model.GetJob(2);
  EXPECT_FALSE(last->IsMarkedAsErased());
  EXPECT_EQ(last->HaveResults(), 1);
  EXPECT_TRUE(std::filesystem::exists(last->ResultsFile().Str()));
  for (int i = 0; i < 2; ++i)
    EXPECT_FALSE(std::filesystem::exists(model.GetJob(i)->ResultsFile().Str())) << "pass " << i + 1 << "'s files go";
}

// Stands in for the progress dialog: Cancel is pressed (the current interrupt told, as the
// dialog's button does) once `press` says so for a progress call; its answer is the cancel state,
// as the dialog's is.
class CancellingProgress {
 public:
  using Press = std::function<bool(int code, void* argument)>;
  explicit CancellingProgress(Press press) {
    press_ = std::move(press);
    previous_ = CaeProgress::GetProgressControl()->SetControlFunction(&Control);
  }
  ~CancellingProgress() {
    CaeProgress::GetProgressControl()->SetControlFunction(previous_);
    press_ = nullptr;
  }
  CancellingProgress(const CancellingProgress&) = delete;
  CancellingProgress& operator=(const CancellingProgress&) = delete;

 private:
  static int Control(int code, void* argument) {
    CaeInterupt* interrupt = CaeInterupt::GetCurrent();
    if (interrupt && press_(code, argument)) interrupt->Cancel();
    return interrupt ? interrupt->Check() : 0;
  }
  static inline Press press_;
  CaeProgress::ControlFunction previous_ = nullptr;
};

// Cancel while the second pass solves: the solver is stopped and no further pass starts; the
// first pass's job and files go (its results belong to the meshes it replaced); the stopped pass
// stays as a failed job saying it was cancelled, with no results, and the meshes are those the
// stopped pass was solving. The stand-in solver solves the first pass and, in the second, notes
// its process and waits for a release file the test writes at its end.
TEST_F(SubmitTest, CancelDuringTheSecondPassStopsTheSolverAndKeepsNoEarlierPass) {
  model.SetAdaptTargetError(1.0);
  model.SetAdaptIterations(2);
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  const std::filesystem::path count = dir / "passes", second = dir / "second-pid", release = dir / "release";
  std::string solver = R"(n=$(( $(cat 'COUNT' 2>/dev/null || echo 0) + 1 )); echo $n > 'COUNT'
if [ $n -eq 2 ]; then
  echo $$ > 'PID.part' && mv 'PID.part' 'PID'
  i=0; while [ ! -f 'RELEASE' ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done
fi
exec ccx "$@")";
  solver = std::regex_replace(solver, std::regex("COUNT"), count.string());
  solver = std::regex_replace(solver, std::regex("PID"), second.string());
  Solver(std::regex_replace(solver, std::regex("RELEASE"), release.string()));
  {
    CancellingProgress progress(
        [&](int code, void*) { return code == CaeProgress::kPump && std::filesystem::exists(second); });
    EXPECT_EQ(model.SubmitHAdaptiveAnalysis(writer.get(), message, AnlCodeSolve), 0);
  }
  EXPECT_NE(std::string(message.Str()).find("cancelled"), std::string::npos) << message.Str();
  EXPECT_EQ(kestrum::test::readFile(count), "2\n") << "no pass after the cancelled one";
  const pid_t stoppedSolver = static_cast<pid_t>(std::stol(kestrum::test::readFile(second)));
  EXPECT_EQ(::kill(stoppedSolver, 0), -1) << "the second pass's solver still runs";
  std::ofstream(release) << "go\n";  // a solver left running ends soon

  ASSERT_EQ(model.NumJobs(), 2);
  AnlJob* first = model.GetJob(0);
  EXPECT_TRUE(first->IsMarkedAsErased());
  EXPECT_FALSE(std::filesystem::exists(first->AnlDir().Str())) << "the first pass's folder goes";
  AnlJob* stopped = model.GetJob(1);
  ASSERT_EQ(LiveJobs(), 1);
  EXPECT_FALSE(stopped->IsMarkedAsErased());
  EXPECT_EQ(stopped->Failed(), 1);
  EXPECT_EQ(stopped->HaveResults(), 0);
  EXPECT_NE(std::string(stopped->FailureReason().Str()).find("cancelled"), std::string::npos);
  EXPECT_EQ(model.NumResultSets(), 0);
  // Beside a folder lies its hidden mark: the first pass's goes with its folder.
  const std::string firstFolder = std::filesystem::path(first->AnlDir().Str()).filename().string();
  std::size_t folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "scratch")) {
    folders += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(entry.path().filename().string().find(firstFolder), std::string::npos) << entry.path();
  }
  EXPECT_EQ(folders, 1u) << "only the stopped job's own folder";
  EXPECT_EQ(std::filesystem::path(stopped->AnlDir().Str()).parent_path(), dir / "scratch");
  EXPECT_TRUE(mesh->HasSizeField()) << "the mesh keeps the first pass's refinement";
  EXPECT_TRUE(std::filesystem::exists(stopped->DeckName().Str())) << "the deck of those meshes";
}

// Cancel pressed while the first pass's results refine the meshes is seen when the second
// analysis is announced: no further solver starts, and nothing of the run is left but the refined
// meshes (the first pass's results belong to the meshes they replaced).
TEST_F(SubmitTest, CancelBetweenPassesStartsNoFurtherSolverAndLeavesNoJob) {
  model.SetAdaptTargetError(1.0);
  model.SetAdaptIterations(2);
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  const std::filesystem::path count = dir / "passes";
  Solver("echo x >> '" + count.string() + "'\nexec ccx \"$@\"");
  {
    CancellingProgress progress([](int code, void* argument) {
      return code == CaeProgress::kNextActivity && *static_cast<CaeString*>(argument) == CaeString("Analysis 2");
    });
    EXPECT_EQ(model.SubmitHAdaptiveAnalysis(writer.get(), message, AnlCodeSolve), 0);
  }
  EXPECT_NE(std::string(message.Str()).find("cancelled"), std::string::npos) << message.Str();
  EXPECT_EQ(kestrum::test::readFile(count), "x\n") << "one solver only";
  EXPECT_EQ(LiveJobs(), 0);
  EXPECT_EQ(model.NumResultSets(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "scratch"));
  EXPECT_TRUE(mesh->HasSizeField()) << "the mesh keeps the first pass's refinement";
}

// The same box drawn in millimetres: the deck is in metres and newtons all the same.
class MillimetreDeckTest : public DeckTest {
 protected:
  MillimetreDeckTest() : DeckTest(1000.0) {}
  void SetUp() override {
    DeckTest::SetUp();
    millimetres.SetUnit(CaeUtLength, CaeMillimeter);
    CaeUnitSystem::SetNativeSystem(&millimetres);
    mesh->SetDefaultSize(500.0);
    CaeMaterial* steel = sub->GetMaterial();
    sub->AssignMaterial(nullptr);
    delete steel;
    auto* native = new CaeMaterial(CaeString("Steel"));
    native->AddProp(293.15, 7.85e-6, 2.1e5, 0.3, 250, 400, 0.05, 1.2e-5, 450);
    sub->AssignMaterial(native);
  }
  void TearDown() override {
    CaeUnitSystem::SetNativeSystem(nullptr);
    DeckTest::TearDown();
  }
  CaeUnitSystem millimetres;
};

TEST_F(MillimetreDeckTest, NativeUnitsAreConvertedAtTheBoundary) {
  Clamp();
  Add(AttCode::FaceDistributedForce, 6, CaeVector(0, 5e-6, 0), loads);  // 5 N/m2 in N/mm2
  const Deck deck = Write();
  double largest = 0;
  for (const auto& [id, at] : deck.nodes) largest = std::max(largest, at.X());
  EXPECT_NEAR(largest, 2.0, 1e-12) << "coordinates in metres";
  const std::size_t elastic = deck.text.find("*ELASTIC\n");
  ASSERT_NE(elastic, std::string::npos);
  EXPECT_NEAR(std::atof(deck.text.c_str() + elastic + 9), 2.1e11, 1e-3) << "N/mm2 written as Pa";
  EXPECT_NEAR(deck.Force(0).Y(), 10.0, 1e-9) << "5 N/m2 over 2 m2";
}

}  // namespace
