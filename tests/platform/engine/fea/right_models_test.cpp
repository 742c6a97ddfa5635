// Right models pass the checks a solve ends with (the supports' balance of the loads, the heat
// balance, the results file against the deck and the printed output), however far their flows lie
// below the solver's round-off or their films' heat below the last printed digit of the
// temperatures: a table of coarse models, each solved through the engine (deck, solver program,
// the job's checks) and held to a figure worked out by hand. Where the checks weigh a row's heat
// or forces, the same files with a fault of a stated size fail them.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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
#include "fea/AttLbcDescript.h"
#include "fea/CaeElem.h"
#include "fea/FrdReader.h"
#include "fea_fixture.h"
#include "solve/DatReader.h"
#include "solve/DeckReader.h"
#include "solve/SolvedResults.h"
#include "test_env.h"

namespace {

// The column: a titanium bar (Ti-6Al-4V of the shipped library) 20 x 20 mm and 1 m long along x.
// Its faces: 1 the base (x = 0), 2 the top (x = 1 m).
constexpr double kLength = 1.0, kSide = 0.02, kArea = kSide * kSide;
constexpr double kConductivity = 6.7, kTitaniumModulus = 1.14e11;
constexpr int kBase = 1, kTop = 2;
constexpr double kBaseTemperature = 373.15, kAir = 293.15;
// The strip of shells: the column's side face, 1 m x 20 mm, 10 mm thick, of steel (NewSteel).
constexpr double kThickness = 0.01, kSteelModulus = 2.1e11, kSteelDensity = 7850.0;
constexpr double kAcross = kSide * kThickness * kThickness * kThickness / 12.0;  // m^4, bent across its thickness
// Its clamped end's hand values: the deflection under 1 N across it at the free end, its first
// bending frequency (beta L = 1.8751) and Euler's load pi^2 E I / (4 L^2), all bent across.
const double kStripDeflection = kLength * kLength * kLength / (3 * kSteelModulus * kAcross);
const double kStripFrequency = 1.8751 * 1.8751 / (2 * std::numbers::pi * kLength * kLength) *
                               std::sqrt(kSteelModulus * kAcross / (kSteelDensity * kSide * kThickness));
const double kStripEuler = std::numbers::pi * std::numbers::pi * kSteelModulus * kAcross / (4 * kLength * kLength);

// The heat the column carries from its base to air through a film h on its top: the conduction and
// the film in series.
double ThroughFilm(double h) {
  return (kBaseTemperature - kAir) / (kLength / (kConductivity * kArea) + 1.0 / (h * kArea));
}

// A model being made and, once solved, its job's files (base: their path without extension).
class Bench {
 public:
  Bench(const TopoDS_Shape& shape, AnlType type, bool shell) : body(shape), model(CaeString("Check"), type) {
    AnlSubModel* sub = model.NewSubModelForBody(body.BodyRef());
    if (shell) {
      sub->AssignMaterial(NewSteel());
      auto* thickness = new CaeElemProp;
      thickness->SetPropValue(CaeElemProp::kThickness, kThickness);
      sub->AssignProp(thickness);
    } else {
      auto* titanium = new CaeMaterial(CaeString("Ti-6Al-4V"));
      titanium->AddProp(293.15, 4430, kTitaniumModulus, 0.34, 8.8e8, 9.5e8, kConductivity, 8.6e-6, 526);
      sub->AssignMaterial(titanium);
    }
    AmgMesh* mesh = model.NewMesh(body.BodyRef());
    if (shell) mesh->SetElementType(CaeElemShell);
    mesh->SetDefaultSize(kSide / 2);
    mesh->SetElementOrder(shell ? 2 : 1);
    sub->SetMesh(mesh);
    rc.AddLoadCase(&loads, 1.0);
    rc.AddBoundaryCase(&restraints, 1.0);
  }

  CaeTopoRef* Face(int face) { return body.Ref(CaeTopoRef::kFace, face); }
  CaeTopoRef* EdgeAtX(double x) { return body.Ref(CaeTopoRef::kEdge, EdgeAt(body.Shape(), x)); }

  void Hold(CaeTopoRef* where, AttCode code, const CaeVector& value) {
    AddCondition(conditions, table, code, where, ConstantFunc(value), restraints);
  }
  void Load(CaeTopoRef* where, AttCode code, const CaeVector& value) {
    AddCondition(conditions, table, code, where, ConstantFunc(value), loads);
  }
  // A film of coefficient `h` to `ambient` on a face, or of the table's coefficients when it has rows.
  void Film(int face, double ambient, double h, const std::vector<std::pair<double, double>>& rows = {}) {
    auto* film = new AttLbcConv(table.Find(ToAttType(AttCode::FaceConvection)), Face(face), h, ambient);
    film->Constant(rows.empty() ? 1 : 0);
    for (const auto& [temperature, value] : rows) film->AddFilmValue(temperature, value);
    conditions.emplace_back(film);
    loads.AddLbc(film);
  }
  // A heat generation through the body, or the table's generations when it has rows.
  void Generation(double q, const std::vector<std::pair<double, double>>& rows = {}) {
    auto* heat = new AttLbcHgen(table.Find(ToAttType(AttCode::VolumetricHeatFlow)), body.BodyRef(), q);
    heat->Constant(rows.empty() ? 1 : 0);
    for (const auto& [temperature, value] : rows) heat->AddHGenValue(temperature, value);
    conditions.emplace_back(heat);
    loads.AddLbc(heat);
  }

  // Solves the model in `dir`; whether the job completed, its checks passed (its reason added as
  // a test failure when not).
  bool Solve(const std::filesystem::path& dir) {
    std::unique_ptr<AnlWriter> writer(model.DeckWriter(AnlCodeSolve));
    writer->AddResltCase(&rc);
    CaeString message;
    AnlJob* job =
        model.SubmitAnalysis(writer.get(), CaeString((dir / "check.inp").string()), nullptr, 0, message, AnlCodeSolve);
    if (!job) {
      ADD_FAILURE() << message.Str();
      return false;
    }
    const std::string results = job->ResultsFile().Str();
    base = results.substr(0, results.size() - 4);
    if (job->Wait() == 1) return true;
    ADD_FAILURE() << kestrum::test::readFile(job->ErrorFile().Str());
    return false;
  }

  std::string File(const char* extension) const { return kestrum::test::readFile(base + extension); }

  study::ShapeBody body;
  AnlModel model;
  AttLbcDescriptTable table;
  AttLbcCase loads{CaeString("Loads"), AttLbcCase::kLoadSet};
  AttLbcCase restraints{CaeString("Restraints"), AttLbcCase::kRestraintSet};
  AnlResltCase rc{CaeString("Case 1")};
  std::vector<std::unique_ptr<AttBaseLbc>> conditions;
  std::string base;
};

// The nodes the deck's last step holds.
std::set<long> HeldNodes(const Bench& bench) {
  const fea_detail::SolverDeck deck = fea_detail::ReadDeck(bench.File(".inp"));
  return deck.steps.empty() ? std::set<long>{} : deck.steps.back().restrained;
}

// The heat the held nodes take, as the solver printed it (W).
double HeldHeat(const Bench& bench) {
  const auto flows = fea_detail::ReadNodeHeatFlows(bench.File(".dat"), "check.dat");
  if (!flows || flows->empty()) {
    ADD_FAILURE() << "no printed heat flows";
    return NAN;
  }
  const std::set<long> held = HeldNodes(bench);
  double heat = 0.0;
  for (std::size_t i = 0; i < flows->back().ids.size(); ++i)
    if (held.count(flows->back().ids[i])) heat += flows->back().values[i];
  return heat;
}

// The job's results file; none (with a test failure) when it cannot be read.
FrdReader::ResultFile Results(const Bench& bench) {
  auto file = FrdReader::ReadResultFile(bench.base + ".frd");
  if (file) return std::move(*file);
  ADD_FAILURE() << file.problem().Describe();
  return {};
}

// The first block named `block` of the file's result sets: its values node by node, each with
// the node's x. Empty (with a test failure) when no set has it.
std::vector<std::pair<double, const double*>> Along(const FrdReader::ResultFile& file, const char* block) {
  std::map<long, double> x;
  for (std::size_t n = 0; n < file.mesh.nodeIds.size() && 3 * n < file.mesh.coordinates.size(); ++n)
    x[file.mesh.nodeIds[n]] = file.mesh.coordinates[3 * n];
  std::vector<std::pair<double, const double*>> values;
  for (const auto& set : file.sets)
    if (const auto found = set.blocks.find(block); found != set.blocks.end()) {
      const FrdReader::NodalBlock& nodal = found->second;
      for (std::size_t i = 0; i < nodal.ids.size(); ++i)
        values.emplace_back(x.at(nodal.ids[i]), &nodal.values[i * nodal.components]);
      return values;
    }
  ADD_FAILURE() << "no " << block << " block";
  return values;
}

double LargestDisplacement(const Bench& bench) {
  const FrdReader::ResultFile file = Results(bench);
  double largest = 0.0;
  for (const auto& [x, u] : Along(file, "DISP")) largest = std::max(largest, std::hypot(u[0], u[1], u[2]));
  return largest;
}

double FirstFrequency(const Bench& bench) {
  const auto frequencies = fea_detail::ReadFrequencies(bench.File(".dat"), "check.dat");
  return frequencies && !frequencies->empty() ? frequencies->front() : NAN;
}

double FirstBucklingFactor(const Bench& bench) {
  const auto factors = fea_detail::ReadBucklingFactors(bench.File(".dat"), "check.dat");
  return factors && !factors->empty() ? factors->front() : NAN;
}

double HighestTemperature(const Bench& bench) {
  const FrdReader::ResultFile file = Results(bench);
  double highest = -INFINITY;
  for (const auto& [x, t] : Along(file, "NDTEMP")) highest = std::max(highest, *t);
  return highest;
}

// The most a node's temperature departs from a straight fall from the base's at x = 0 to the
// air's at x = 1 m.
double DepartureFromStraightFall(const Bench& bench) {
  const FrdReader::ResultFile file = Results(bench);
  double largest = 0.0;
  for (const auto& [x, t] : Along(file, "NDTEMP"))
    largest = std::max(largest, std::abs(*t - (kBaseTemperature - (kBaseTemperature - kAir) * x / kLength)));
  return largest;
}

// The printed output's heat flows at the held nodes raised together by `watts`, as a solver whose
// held nodes took that much more heat would print them.
void RaiseHeldHeat(Bench& bench, double watts) {
  const std::set<long> held = HeldNodes(bench);
  std::istringstream in(bench.File(".dat"));
  std::string out, line;
  bool flows = false;
  while (std::getline(in, line)) {
    long node = 0;
    double heat = 0.0;
    if (line.find(" heat generation for set ") == 0) flows = true;
    if (flows && std::sscanf(line.c_str(), "%ld %lf", &node, &heat) == 2 && held.count(node)) {
      char raised[64];
      std::snprintf(raised, sizeof raised, "%10ld %13.6E", node, heat + watts / static_cast<double>(held.size()));
      line = raised;
    }
    out += line + "\n";
  }
  std::ofstream(bench.base + ".dat") << out;
}

// The results file's force at the first held node pushed by `newtons` along x, as a solver whose
// supports took that much more would write it.
void PushSupport(Bench& bench, double newtons) {
  const long node = *HeldNodes(bench).begin();
  char id[16];
  std::snprintf(id, sizeof id, " -1%10ld", node);
  std::istringstream in(bench.File(".frd"));
  std::string out, line;
  bool forces = false;
  while (std::getline(in, line)) {
    if (line.rfind(" -4  FORC", 0) == 0) forces = true;
    if (line.rfind(" -3", 0) == 0) forces = false;
    if (forces && line.rfind(id, 0) == 0) {
      char pushed[16];
      std::snprintf(pushed, sizeof pushed, "%12.5E", std::stod(line.substr(13, 12)) + newtons);
      line.replace(13, 12, pushed);
    }
    out += line + "\n";
  }
  std::ofstream(bench.base + ".frd") << out;
}

struct Row {
  const char* name;
  std::function<std::unique_ptr<Bench>()> make;  // the model
  std::function<double(const Bench&)> figure;    // what is held to the hand value
  double expected, within;                       // the hand value and the difference accepted
  // The fault the checks must see: the files changed by `fault` (with its size) and the words
  // of the refusal. None where a check does not weigh the row or the printed digits cannot.
  std::function<void(Bench&, double)> fault = nullptr;
  double faultSize = 0.0;
  const char* refused = "";
};

std::unique_ptr<Bench> Column(AnlType type) {
  return std::make_unique<Bench>(BRepPrimAPI_MakeBox(kLength, kSide, kSide).Shape(), type, false);
}
std::unique_ptr<Bench> Strip(AnlType type) {
  return std::make_unique<Bench>(BRepBuilderAPI_MakeFace(gp_Pln(), 0, kLength, 0, kSide).Shape(), type, true);
}

// The column's base held at kBaseTemperature.
std::unique_ptr<Bench> HeldColumn() {
  auto bench = Column(AnlHeatTransfer);
  bench->Hold(bench->Face(kBase), AttCode::FaceFixedTemperature, CaeVector(kBaseTemperature, 0, 0));
  return bench;
}

// The column cooled on its top by a film h to the air.
Row FilmRow(const char* name, double h, double faultShare) {
  auto make = [h] {
    auto bench = HeldColumn();
    bench->Film(kTop, kAir, h);
    return bench;
  };
  return {name,
          make,
          HeldHeat,
          ThroughFilm(h),
          1e-4 * ThroughFilm(h),
          faultShare > 0 ? RaiseHeldHeat : nullptr,
          faultShare * ThroughFilm(h),
          "does not balance"};
}

// A film coefficient rising from 10 W/(m2 K) at the air's temperature to 60 at the base's: the top
// sits where the conduction brings what the film takes, h(T) A (T - air) = k A (base - T) / L.
constexpr double kFilmLow = 10.0, kFilmHigh = 60.0;
double ThroughFilmTable() {
  auto film = [](double t) { return kFilmLow + (kFilmHigh - kFilmLow) * (t - kAir) / (kBaseTemperature - kAir); };
  auto excess = [&](double t) {
    return film(t) * kArea * (t - kAir) - kConductivity * kArea * (kBaseTemperature - t) / kLength;
  };
  double low = kAir, high = kBaseTemperature;  // the excess rises from below nought to above
  for (int i = 0; i < 100; ++i) (excess(0.5 * (low + high)) > 0 ? high : low) = 0.5 * (low + high);
  return film(low) * kArea * (low - kAir);
}

// A generation q(T) = q0 + b (T - base): k T'' + q(T) = 0, held at the base, its top insulated.
// With m = sqrt(b / k) the top rises (q0 / b) (1 / cos(m L) - 1) above the base; a constant q0
// raises it q0 L^2 / (2 k) (50 K).
constexpr double kGenerated = 670.0, kGenerationSlope = 6.7;  // W/m3, W/(m3 K): m L = 1
double RiseUnderGenerationTable() {
  const double m = std::sqrt(kGenerationSlope / kConductivity);
  return kGenerated / kGenerationSlope * (1.0 / std::cos(m * kLength) - 1.0);
}
constexpr double kRiseUnderGeneration = kGenerated * kLength * kLength / (2 * kConductivity);

// The solver's forces and heat flows of models that are all round-off must pass; a fault of a
// microwatt or a newton in them is a real one, if small: 1/200000 of the heat this column carries
// under a film of 1e5 W/(m2 K), 1/45600 of the force that stretches it by a millimetre.
const Row kRows[] = {
    {"FixedTemperatureAlone", HeldColumn, HeldHeat, 0.0, 1e-9, RaiseHeldHeat, 1e-6, "does not balance"},
    {"AmbientAtTheFixedTemperature",
     [] {
       auto bench = HeldColumn();
       bench->Film(kTop, kBaseTemperature, 25.0);
       return bench;
     },
     HeldHeat, 0.0, 1e-9, RaiseHeldHeat, 1e-6, "does not balance"},
    // Films up to 1e5 W/(m2 K) are weighed to a tenth of their heat; 1e6 to its whole (the top
    // sits 0.0005 K above the air, the last printed digit of 293.1505); 1e7 not at all.
    FilmRow("Film1e0", 1e0, 0.1),
    FilmRow("Film1e1", 1e1, 0.1),
    FilmRow("Film1e2", 1e2, 0.1),
    FilmRow("Film1e3", 1e3, 0.1),
    FilmRow("Film1e4", 1e4, 0.1),
    FilmRow("Film1e5", 1e5, 0.1),
    FilmRow("Film1e6", 1e6, 1.0),
    FilmRow("Film1e7", 1e7, 0.0),
    {"BodyHeatGeneration",
     [] {
       auto bench = HeldColumn();
       bench->Generation(kGenerated);
       return bench;
     },
     HighestTemperature, kBaseTemperature + kRiseUnderGeneration, 1e-3 * kRiseUnderGeneration},
    {"FilmByTemperatureTable",
     [] {
       auto bench = HeldColumn();
       bench->Film(kTop, kAir, 99.0, {{kAir, kFilmLow}, {kBaseTemperature, kFilmHigh}});
       return bench;
     },
     HeldHeat, ThroughFilmTable(), 1e-3 * ThroughFilmTable()},
    {"GenerationByTemperatureTable",
     [] {
       auto bench = HeldColumn();
       bench->Generation(
           99.0, {{kBaseTemperature, kGenerated}, {kBaseTemperature + 1000.0, kGenerated + 1000.0 * kGenerationSlope}});
       return bench;
     },
     HighestTemperature, kBaseTemperature + RiseUnderGenerationTable(), 1e-3 * RiseUnderGenerationTable()},
    // Moved 1 mm along x by its base and held nowhere else: every support force is round-off.
    {"ColumnMovedRigidly",
     [] {
       auto bench = Column(AnlStress);
       bench->Hold(bench->Face(kBase), AttCode::FaceEnforcedDisplacement, CaeVector(1e-3, 0, 0));
       return bench;
     },
     LargestDisplacement, 1e-3, 1e-8, PushSupport, 1.0, "the supports do not balance the loads"},
    // The strip clamped along its edge at x = 0, its other end pushed 1 N across it.
    {"ShellsInStress",
     [] {
       auto bench = Strip(AnlStress);
       bench->Hold(bench->EdgeAtX(0.0), AttCode::EdgeRestraint, CaeVector());
       bench->Load(bench->EdgeAtX(kLength), AttCode::EdgeTotalForce, CaeVector(0, 0, -1));
       return bench;
     },
     LargestDisplacement, kStripDeflection, 0.01 * kStripDeflection},
    {"ShellsInVibration",
     [] {
       auto bench = Strip(AnlVibration);
       bench->Hold(bench->EdgeAtX(0.0), AttCode::EdgeRestraint, CaeVector());
       return bench;
     },
     FirstFrequency, kStripFrequency, 0.01 * kStripFrequency},
    // Pushed 1 N along its length: its factor is Euler's load.
    {"ShellsInBuckling",
     [] {
       auto bench = Strip(AnlBuckling);
       bench->Hold(bench->EdgeAtX(0.0), AttCode::EdgeRestraint, CaeVector());
       bench->Load(bench->EdgeAtX(kLength), AttCode::EdgeTotalForce, CaeVector(-1, 0, 0));
       return bench;
     },
     FirstBucklingFactor, kStripEuler, 0.01 * kStripEuler},
    // Its ends held at the base's and the air's temperatures: the temperature falls straight.
    {"ShellsInHeat",
     [] {
       auto bench = Strip(AnlHeatTransfer);
       bench->Hold(bench->EdgeAtX(0.0), AttCode::EdgeFixedTemperature, CaeVector(kBaseTemperature, 0, 0));
       bench->Hold(bench->EdgeAtX(kLength), AttCode::EdgeFixedTemperature, CaeVector(kAir, 0, 0));
       return bench;
     },
     DepartureFromStraightFall, 0.0, 0.01},
};

class SolveChecks : public FeaTest, public testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  }
  kestrum::test::TempDir dir;
};

TEST_P(SolveChecks, ARightModelPassesAndAFaultInItsFilesFails) {
  if (AnlJob::BuiltSolverProgram().empty()) GTEST_SKIP() << kestrum::test::kNoBuiltSolverProgram;
  const Row& row = GetParam();
  const std::unique_ptr<Bench> bench = row.make();
  ASSERT_TRUE(bench->Solve(dir.path()));
  EXPECT_NEAR(row.figure(*bench), row.expected, row.within);
  if (!row.fault) return;
  row.fault(*bench, row.faultSize);
  const fea_detail::SolveVerdict checked = fea_detail::CheckSolvedResults(bench->base);
  ASSERT_FALSE(checked) << "a fault of " << row.faultSize << " passed";
  EXPECT_NE(checked.status.problem().message.find(row.refused), std::string::npos) << checked.status.problem().message;
}

INSTANTIATE_TEST_SUITE_P(Rows, SolveChecks, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
