// The summary report's line for each condition says what the deck solves: a restraint's held
// directions in the restraint's own axes, a spin's axis point, and a body temperature taken from
// heat results as those results (not the uniform value the sheet keeps beside them).
#include <memory>
#include <string>
#include <vector>

#include "amg/CaeCoordSys.h"
#include "amg/CaeTransform.h"
#include "amg/CaeUnit.h"
#include "fea/AnlControl.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/AttLbcDescript.h"
#include "fea/AttTypes.h"
#include "fea/CaeElem.h"
#include "fea/CaeFunc.h"
#include "fea/FerReport.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"
#include "fea_fixture.h"
#include "test_env.h"

namespace {

const AttLbcDescript* Descriptor(AttCode code) {
  static const AttLbcDescriptTable table;
  return table.Find(ToAttType(code));
}

CaeFunc* Constant(const CaeVector& value) {
  static const int kConstant[3] = {0, 0, 0};
  auto* f = new CaeFuncCoordLinear(new CaeFuncVariable(CaeString("Value"), CaeUtNone), nullptr, kConstant);
  f->SetDefiningValuesVec(1, &value, nullptr, nullptr, nullptr);
  return f;
}

// The components a restraint holds: 0 held, 1 free, translations then rotations.
AttLbcComponents Holding(std::initializer_list<int> held) {
  AttLbcComponents components{{1, 1, 1, 1, 1, 1}};
  for (int i : held) components.flag[i] = 0;
  return components;
}

class NoResults : public CaeFerInterface {
 public:
  FerResultSet* GetResultSet() override { return nullptr; }
};

class ReportConditionsTest : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    units_ = std::make_unique<CaeUnitStrTable>();
    for (const auto& [id, name] :
         {std::pair{CaeMeter, "m"}, std::pair{CaeKelvin, "K"}, std::pair{CaeRadian, "rad"}, std::pair{CaeSecond, "s"}})
      units_->AddUnit(id, CaeString(name), CaeString(name));
    state_.SetInterface(&none_);
    FerState::SetState(&state_);
    control_.SetCurrent();
    loads_ = control_.NewLoadCase(CaeString("Loads"));
    restraints_ = control_.NewRestraintCase(CaeString("Supports"));
  }
  void TearDown() override {
    FerState::SetState(nullptr);
    FeaTest::TearDown();
  }

  AttBaseLbc* Restraint(const char* name, CaeCoordSys* axes, std::initializer_list<int> held) {
    const AttLbcComponents components = Holding(held);
    conditions_.push_back(
        std::make_unique<AttLbc>(Descriptor(AttCode::FaceRestraint), nullptr, nullptr, axes, &components));
    conditions_.back()->SetName(CaeString(name));
    restraints_->AddLbc(conditions_.back().get());
    return conditions_.back().get();
  }

  // The report's text form.
  std::string Report() {
    CaeFerReport report(CaeString("Conditions"), CaeString(), CaeString(), CaeString(), CaeString());
    const auto file = dir_ / "report.txt";
    EXPECT_EQ(report.Generate(CaeString(file.string()), FerReport::kText), 1);
    return kestrum::test::readFile(file);
  }

  std::unique_ptr<CaeUnitStrTable> units_;  // current while it lives
  NoResults none_;
  FerState state_;
  AnlControl control_{CaeString("disk")};
  AttLbcCase* loads_ = nullptr;
  AttLbcCase* restraints_ = nullptr;
  std::vector<std::unique_ptr<AttBaseLbc>> conditions_;
  kestrum::test::TempDir dir_;
};

// Each restraint named in the axes its sheet gave it; the global axes keep their capitals.
TEST_F(ReportConditionsTest, HeldDirectionsAreNamedInTheRestraintsOwnAxes) {
  const CaeTransform moved(CaeVector(1, 0, 0), CaeVector(0, 1, 0), CaeVector(0, 0, 1), CaeVector(0.3, 0, 0));
  Restraint("Clamp", nullptr, {0, 1, 2});
  Restraint("Plain", new CaeCoordSysCartesian(), {2});
  Restraint("Roller", new CaeCoordSysFace(), {2});
  Restraint("Sleeve", new CaeCoordSysCylindric(), {1, 2});
  Restraint("Ball", new CaeCoordSysSpheric(moved), {1, 2});
  Restraint("Turned", new CaeCoordSysCartesian(moved), {0, 5});
  Restraint("Loose", new CaeCoordSysCylindric(), {});
  const std::string text = Report();
  for (const char* line :
       {"Clamp: Face Restraint fixed X Y Z\n", "Plain: Face Restraint fixed Z\n",
        "Roller: Face Restraint fixed normal\n", "Sleeve: Face Restraint fixed theta z in cylindrical axes\n",
        "Ball: Face Restraint fixed theta phi in spherical axes\n", "Turned: Face Restraint fixed x rz in local axes\n",
        "Loose: Face Restraint all free\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

// A spin about the z axis through (0.3, 0, 0) m says so; one in the global frame turns about the
// origin.
TEST_F(ReportConditionsTest, ASpinNamesThePointItsAxisPassesThrough) {
  const CaeTransform moved(CaeVector(1, 0, 0), CaeVector(0, 1, 0), CaeVector(0, 0, 1), CaeVector(0.3, 0, 0));
  conditions_.push_back(std::make_unique<AttModelLbc>(Descriptor(AttCode::Spin), Constant({0, 0, 100}),
                                                      new CaeCoordSysCartesian(moved), nullptr));
  conditions_.back()->SetName(CaeString("Turn"));
  loads_->AddLbc(conditions_.back().get());
  EXPECT_NE(Report().find("Turn: Spin (0, 0, 100) rad/s about the axis through (0.3, 0, 0) m"), std::string::npos)
      << Report();

  conditions_.back()->SetCoordSys(new CaeCoordSysCartesian());
  EXPECT_NE(Report().find("Turn: Spin (0, 0, 100) rad/s about the axis through (0, 0, 0) m"), std::string::npos)
      << Report();
}

// A body temperature based on heat results is those results at their nodes; a uniform one is the
// model's value.
TEST_F(ReportConditionsTest, ABodyTemperatureFromResultsIsReportedAsThoseResults) {
  auto temperature = std::make_unique<AttModelTemp>(Descriptor(AttCode::BodyTemperature), nullptr, 0.0, 293.15);
  temperature->SetName(CaeString("Warm"));
  loads_->AddLbc(temperature.get());
  EXPECT_NE(Report().find("Warm: Temperature model 0 K, reference 293.15 K"), std::string::npos) << Report();

  static const AttFlbcDescriptTable nodalTable;
  const AttFlbcDescript* nodal = nodalTable.Find(AttFlbcTemperature);
  std::vector<std::unique_ptr<CaeNode>> nodes;
  temperature->SetFDesc(nodal);
  for (const double value : {350.0, 310.0, 402.5}) {
    nodes.push_back(std::make_unique<CaeNode>(CaeVector(value, 0, 0), static_cast<long>(nodes.size() + 1)));
    temperature->AddFlbc(
        new AttFlbc(nodes.back().get(), nodal, temperature.get(), CaeVector(value, 0, 0), AttLbcComponents()));
  }
  std::string text = Report();
  EXPECT_NE(text.find("Warm: Temperature from the heat results at 3 nodes, 310 K to 402.5 K, reference 293.15 K"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("model 0 K"), std::string::npos) << text;
  // Made from a result set, the line names it.
  temperature->SetSource(CaeString("PlateHeat"));
  text = Report();
  EXPECT_NE(text.find("Warm: Temperature from the heat results PlateHeat at 3 nodes, 310 K to 402.5 K"),
            std::string::npos)
      << text;
  loads_->DeleteLbc(temperature.get());
}

}  // namespace
