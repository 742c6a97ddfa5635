// Film coefficients and heat generations given by temperature tables, solved by the solver program
// built with the engine (its film and flux routines read the tables): a fin and a slab against
// their one-dimensional answers, and a table of one value against the constant value.
#include <BRepPrimAPI_MakeBox.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ShapeRefs.h"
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
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fea_fixture.h"
#include "test_env.h"

namespace {

using Table = std::vector<std::pair<double, double>>;  // (temperature K, value)

// The value of a table at a temperature: linear between rows, the end rows' values outside them.
double Interpolated(const Table& table, double temperature) {
  if (temperature <= table.front().first) return table.front().second;
  if (temperature >= table.back().first) return table.back().second;
  std::size_t i = 1;
  while (table[i].first < temperature) ++i;
  const double share = (temperature - table[i - 1].first) / (table[i].first - table[i - 1].first);
  return table[i - 1].second + share * (table[i].second - table[i - 1].second);
}

// Solves the tridiagonal system lower[i] x[i-1] + diagonal[i] x[i] + upper[i] x[i+1] = right[i].
std::vector<double> SolveTridiagonal(std::vector<double> lower, std::vector<double> diagonal, std::vector<double> upper,
                                     std::vector<double> right) {
  const std::size_t n = diagonal.size();
  for (std::size_t i = 1; i < n; ++i) {
    const double factor = lower[i] / diagonal[i - 1];
    diagonal[i] -= factor * upper[i - 1];
    right[i] -= factor * right[i - 1];
  }
  std::vector<double> x(n);
  x[n - 1] = right[n - 1] / diagonal[n - 1];
  for (std::size_t i = n - 1; i-- > 0;) x[i] = (right[i] - upper[i] * x[i + 1]) / diagonal[i];
  return x;
}

// A fin of conductivity k, section `area` and perimeter `perimeter`, held at `base` at x = 0 and
// insulated at its tip x = length, loses heat to `ambient` through a film coefficient h(T):
// k A T'' = h(T) P (T - ambient). Finite differences on `intervals` intervals, h taken at each
// point's temperature and the linear system solved again until the temperatures settle.
std::vector<double> FinByFiniteDifferences(double k, double area, double perimeter, double length, double base,
                                           double ambient, const std::function<double(double)>& film, int intervals) {
  const std::size_t n = static_cast<std::size_t>(intervals) + 1;
  const double step = length / intervals;
  std::vector<double> temperature(n, base);
  for (int pass = 0; pass < 500; ++pass) {
    std::vector<double> lower(n, 1.0), diagonal(n), upper(n, 1.0), right(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double beta = film(temperature[i]) * perimeter * step * step / (k * area);
      diagonal[i] = -(2.0 + beta);
      right[i] = -beta * ambient;
    }
    diagonal[0] = 1.0, upper[0] = 0.0, right[0] = base;  // held
    lower[n - 1] = 2.0;                                  // insulated: the point beyond mirrors the one before
    const std::vector<double> next = SolveTridiagonal(lower, diagonal, upper, right);
    double change = 0.0;
    for (std::size_t i = 0; i < n; ++i) change = std::max(change, std::fabs(next[i] - temperature[i]));
    temperature = next;
    if (change < 1e-8) return temperature;  // the solve's rounding on 2000 intervals is about 1e-9 K
  }
  ADD_FAILURE() << "the finite-difference fin did not settle";
  return temperature;
}

double AtPlace(const std::vector<double>& profile, double length, double x) {
  const double place = std::clamp(x / length, 0.0, 1.0) * static_cast<double>(profile.size() - 1);
  const std::size_t i = std::min(static_cast<std::size_t>(place), profile.size() - 2);
  return profile[i] + (place - static_cast<double>(i)) * (profile[i + 1] - profile[i]);
}

// A bar along x (faces: 1 x = 0, 2 x = length, 3 to 6 its sides) of a material of conductivity
// kConductivity, meshed in quadratic tetrahedra, as a heat model held at kBase on face 1.
class HeatTableTest : public FeaTest {
 protected:
  static constexpr double kLength = 1.0, kSide = 0.05, kConductivity = 400.0, kBase = 400.0;

  HeatTableTest()
      : body(BRepPrimAPI_MakeBox(kLength, kSide, kSide).Shape()), model(CaeString("Bar"), AnlHeatTransfer) {}

  void SetUp() override {
    FeaTest::SetUp();
    AnlSubModel* sub = model.NewSubModelForBody(body.BodyRef());
    auto* material = new CaeMaterial(CaeString("Conductor"));
    material->AddProp(293.15, 8900, 1.1e11, 0.34, 7e7, 2e8, kConductivity, 1.7e-5, 385);
    sub->AssignMaterial(material);
    mesh = model.NewMesh(body.BodyRef());
    mesh->SetDefaultSize(kSide / 2);
    mesh->SetElementOrder(2);
    sub->SetMesh(mesh);
    rc.AddLoadCase(&loads, 1.0);
    rc.AddBoundaryCase(&restraints, 1.0);
    Hold(1);
  }

  void Hold(int face) {
    AddCondition(conditions, table, AttCode::FaceFixedTemperature, body.Ref(CaeTopoRef::kFace, face),
                 ConstantFunc(CaeVector(kBase, 0, 0)), restraints);
  }

  // A convection on `face` to `ambient`: a constant film coefficient, or the table when it has rows.
  AttBaseLbc* Cool(int face, double ambient, double constant, const Table& rows) {
    auto* film = new AttLbcConv(table.Find(ToAttType(AttCode::FaceConvection)), body.Ref(CaeTopoRef::kFace, face),
                                constant, ambient);
    film->Constant(rows.empty() ? 1 : 0);
    for (const auto& [temperature, value] : rows) film->AddFilmValue(temperature, value);
    conditions.emplace_back(film);
    loads.AddLbc(film);
    return film;
  }

  AttBaseLbc* Generate(double constant, const Table& rows) {
    auto* heat = new AttLbcHgen(table.Find(ToAttType(AttCode::VolumetricHeatFlow)), body.BodyRef(), constant);
    heat->Constant(rows.empty() ? 1 : 0);
    for (const auto& [temperature, value] : rows) heat->AddHGenValue(temperature, value);
    conditions.emplace_back(heat);
    loads.AddLbc(heat);
    return heat;
  }

  // Solves the model; node id -> (x, temperature). Empty (with a test failure) when it fails.
  std::map<long, std::pair<double, double>> Solve(const std::string& name) {
    std::unique_ptr<AnlWriter> writer(model.DeckWriter(AnlCodeSolve));
    writer->AddResltCase(&rc);
    CaeString message;
    AnlJob* job = model.SubmitAnalysis(writer.get(), CaeString((dir / (name + ".inp")).string()), nullptr, 0, message,
                                       AnlCodeSolve);
    if (!job) {
      ADD_FAILURE() << message.Str();
      return {};
    }
    if (job->Wait() != 1) {
      ADD_FAILURE() << kestrum::test::readFile(job->ErrorFile().Str());
      return {};
    }
    FerResultSet set{CaeString(name)};
    if (!Succeeded(FrdReader::Read(job->ResultsFile().Str(), AnlHeatTransfer, job->UnitSystem(), set))) return {};
    const FerResult* temperatures = set.FindResult(FerQtyTemperature);
    if (!temperatures) {
      ADD_FAILURE() << "no temperatures";
      return {};
    }
    std::map<long, std::pair<double, double>> solved;
    CaeList<CaeNode> nodes;
    mesh->Nodes(nodes);
    for (CaeNode* n : nodes) {
      double value = 0.0;
      if (!temperatures->NodeValue(0, n->Id(), 0, value)) ADD_FAILURE() << "no temperature at node " << n->Id();
      solved[n->Id()] = {n->Coordinate().X(), value};
    }
    return solved;
  }

  // The largest difference between the solved temperatures and `expected` at the nodes' places.
  static double LargestDifference(const std::map<long, std::pair<double, double>>& solved,
                                  const std::function<double(double)>& expected) {
    double largest = 0.0;
    for (const auto& [id, place] : solved) largest = std::max(largest, std::fabs(place.second - expected(place.first)));
    return largest;
  }

  study::ShapeBody body;
  AnlModel model;
  AmgMesh* mesh = nullptr;
  AttLbcDescriptTable table;
  AttLbcCase loads{CaeString("Loads"), AttLbcCase::kLoadSet};
  AttLbcCase restraints{CaeString("Restraints"), AttLbcCase::kRestraintSet};
  AnlResltCase rc{CaeString("Case 1")};
  std::vector<std::unique_ptr<AttBaseLbc>> conditions;
  kestrum::test::TempDir dir;
};

// A fin held at 400 K at its base and cooled on its four sides by air at 300 K, its film
// coefficient rising from 10 W/m2K at 300 K to 60 at 400 K: every node within 1 % of the base's
// excess over the air of the fin's finite-difference temperatures, which a constant film
// coefficient of either end row misses by far more.
TEST_F(HeatTableTest, AFinCooledByAFilmThatFollowsTheTemperature) {
  if (AnlJob::BuiltSolverProgram().empty()) GTEST_SKIP() << kestrum::test::kNoBuiltSolverProgram;
  const double ambient = 300.0;
  const Table film = {{300.0, 10.0}, {400.0, 60.0}};
  for (int side = 3; side <= 6; ++side) Cool(side, ambient, 99.0, film);
  const auto solved = Solve("fin");
  ASSERT_FALSE(solved.empty());
  auto fin = [&](const std::function<double(double)>& h) {
    return FinByFiniteDifferences(kConductivity, kSide * kSide, 4 * kSide, kLength, kBase, ambient, h, 2000);
  };
  const std::vector<double> expected = fin([&](double t) { return Interpolated(film, t); });
  const double scale = kBase - ambient;
  EXPECT_LT(LargestDifference(solved, [&](double x) { return AtPlace(expected, kLength, x); }), 0.01 * scale);
  for (double constant : {10.0, 60.0}) {
    const std::vector<double> unlike = fin([&](double) { return constant; });
    EXPECT_GT(LargestDifference(solved, [&](double x) { return AtPlace(unlike, kLength, x); }), 0.05 * scale)
        << "the check tells a film coefficient of " << constant << " apart";
  }
}

// A slab held at 400 K on both faces, its heat generation q(T) = a + b (T - 400), from a table of
// 96 kW/m3 at 400 K and 198.4 kW/m3 at 500 K: T = 400 - a/b + (a/b) cos(m (x - L/2)) / cos(m L/2)
// with m = sqrt(b/k). Every node within 1 % of the largest rise, which the constant a misses by far
// more (a rise of a L^2 / 8k, 30 K against 40.8 K).
TEST_F(HeatTableTest, ASlabWhoseHeatGenerationFollowsTheTemperature) {
  if (AnlJob::BuiltSolverProgram().empty()) GTEST_SKIP() << kestrum::test::kNoBuiltSolverProgram;
  Hold(2);
  const double a = 96000.0, b = 1024.0;
  Generate(99.0, {{kBase, a}, {kBase + 100.0, a + 100.0 * b}});
  const auto solved = Solve("slab");
  ASSERT_FALSE(solved.empty());
  const double m = std::sqrt(b / kConductivity);
  auto expected = [&](double x) {
    return kBase - a / b + (a / b) * std::cos(m * (x - kLength / 2)) / std::cos(m * kLength / 2);
  };
  const double rise = expected(kLength / 2) - kBase;
  EXPECT_LT(LargestDifference(solved, expected), 0.01 * rise);
  auto constant = [&](double x) { return kBase + a * x * (kLength - x) / (2 * kConductivity); };
  EXPECT_GT(LargestDifference(solved, constant), 0.2 * rise) << "the check tells the constant generation apart";
}

// A table of one value is that value: the same temperatures at every node as the constant, for a
// film coefficient and a heat generation alike.
TEST_F(HeatTableTest, ATableOfOneValueGivesTheConstantValuesAnswer) {
  const double ambient = 300.0;
  struct Form {
    const char* name;
    Table rows;  // none: the constant value
  };
  const Form forms[] = {{"constant", {}}, {"table", {{300.0, 35.0}, {350.0, 35.0}, {400.0, 35.0}}}};
  std::vector<std::map<long, std::pair<double, double>>> solved;
  for (const Form& form : forms) {
    AttBaseLbc* made[] = {Cool(2, ambient, 35.0, form.rows),
                          Generate(5000.0, form.rows.empty() ? Table{} : Table{{300.0, 5000.0}, {400.0, 5000.0}})};
    solved.push_back(Solve(form.name));
    ASSERT_FALSE(solved.back().empty()) << form.name;
    for (AttBaseLbc* c : made) loads.DeleteLbc(c);
  }
  ASSERT_EQ(solved[0].size(), solved[1].size());
  for (const auto& [id, place] : solved[0]) EXPECT_EQ(solved[1].at(id).second, place.second) << "node " << id;
}

}  // namespace
