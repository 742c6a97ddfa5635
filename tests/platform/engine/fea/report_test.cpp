// The summary report: the system's title line and picture, the displayed result set, the
// details asked for, HTML and plain text, and a file that cannot be written.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "amg/CaeUnit.h"
#include "fea/AnlControl.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"
#include "fea/AttLbcDescript.h"
#include "fea/FerReport.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"
#include "fea_fixture.h"
#include "test_env.h"

namespace {

class SystemReport : public CaeFerReport {
 public:
  using CaeFerReport::CaeFerReport;
  CaeString picture;
  int titleCalls = 0;
  void AddTitleLine(CaeTextLine& line) override {
    ++titleCalls;
    line.Add(CaeText(CaeString("Kestrum Inside"), 2, CaeString("#FF0000"), CaeString("#F8F098")));
  }
  void GetPicturePath(CaeString& path) override {
    if (!picture.IsEmpty()) path = picture;
  }
};

class DisplayedSet : public CaeFerInterface {
 public:
  FerResultSet* set = nullptr;
  FerResultSet* GetResultSet() override { return set; }
};

class ReportTest : public FeaTest {
 protected:
  void SetUp() override {
    FeaTest::SetUp();
    set_.SetAnlTypName(CaeString("Vibration"));
    set_.SetSubSetName(CaeString("Mode"));
    set_.AddSubSet(new FerResultSubSet(120.5));
    set_.AddResult(new FerResult(FerQtyDisplacement));
    displayed_.set = &set_;
    state_.SetInterface(&displayed_);
    FerState::SetState(&state_);
    control_.SetCurrent();
  }
  FerResultSet set_{CaeString("VibrationResultSet")};
  DisplayedSet displayed_;
  FerState state_;
  AnlControl control_{CaeString("bracket")};
  kestrum::test::TempDir dir_;
};

TEST_F(ReportTest, HtmlReportHasTheSystemsPartsAndTheDetailsAskedFor) {
  SystemReport report(CaeString("Bracket <rev A>"), CaeString("Ann"), CaeString("Acme"), CaeString(""),
                      CaeString("first run"));
  // The picture lives in another folder (the shipped data): the report gets a copy beside it.
  std::filesystem::create_directories(dir_ / "shared");
  std::ofstream(dir_ / "shared" / "logo.jpg", std::ios::binary) << "jpeg bytes";
  report.picture = CaeString((dir_ / "shared" / "logo.jpg").string());
  report.ShowDetails(FerQtyDisplacement);
  report.ShowDetails(FerQtyStress);
  report.ShowDetails(FerQtyDisplacement);  // asked twice, shown once
  std::filesystem::create_directories(dir_ / "out");
  const auto file = dir_ / "out" / "summary.htm";
  ASSERT_EQ(report.Generate(CaeString(file.string()), FerReport::kHtml), 1);
  EXPECT_EQ(report.titleCalls, 1);
  EXPECT_EQ(kestrum::test::readFile(dir_ / "out" / "logo.jpg"), "jpeg bytes");
  const std::string html = kestrum::test::readFile(file);
  for (const char* part :
       {"<!DOCTYPE html>", "<meta charset=\"utf-8\">", "Bracket &lt;rev A&gt;",
        "color:#FF0000;background-color:#F8F098;", "Kestrum Inside", "<img src=\"logo.jpg\" alt=\"Product picture\">",
        "Engineer: Ann", "Notes: first run", "Part: bracket", "Result set: VibrationResultSet", "Analysis: Vibration",
        "Mode 1: 120.5", "Displacement", "No values.", "Quantity 1: no results of this quantity.",
        "No picture: there is no results display"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(html.find("Client:"), std::string::npos) << "empty texts are left out";
  EXPECT_EQ(html.find("Displacement"), html.rfind("Displacement"));
}

TEST_F(ReportTest, PlainTextWithoutPictureOrDetails) {
  SystemReport report(CaeString("Bracket"), CaeString(), CaeString(), CaeString(), CaeString());
  const auto file = dir_ / "summary.txt";
  ASSERT_EQ(report.Generate(CaeString(file.string()), FerReport::kText), 1);
  const std::string text = kestrum::test::readFile(file);
  EXPECT_EQ(text.find('<'), std::string::npos);
  EXPECT_EQ(text.find("Picture:"), std::string::npos);
  EXPECT_EQ(text.find("Results"), std::string::npos);
  EXPECT_NE(text.find("Bracket"), std::string::npos);
  EXPECT_NE(text.find("Result set: VibrationResultSet"), std::string::npos);
}

TEST_F(ReportTest, WithoutDisplayedResultsTheModelSectionSaysSo) {
  displayed_.set = nullptr;
  FerReport report;
  const auto file = dir_ / "empty.txt";
  ASSERT_EQ(report.Generate(CaeString(file.string()), FerReport::kText), 1);
  EXPECT_NE(kestrum::test::readFile(file).find("No results are displayed."), std::string::npos);
}

TEST_F(ReportTest, AFileThatCannotBeWrittenLeavesNothingBehind) {
  std::filesystem::create_directories(dir_ / "taken");  // a folder where the file should go
  FerReport report(CaeString("T"), CaeString(), CaeString(), CaeString(), CaeString());
  EXPECT_EQ(report.Generate(CaeString((dir_ / "taken").string()), FerReport::kHtml), 0);
  EXPECT_EQ(report.Generate(CaeString((dir_ / "missing" / "r.htm").string()), FerReport::kHtml), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "taken"));
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    entries += entry.path().filename() != "taken";
  EXPECT_EQ(entries, 0) << "no temporary file is left";
  EXPECT_EQ(Messages().size(), 2u);
}

// A film coefficient or a heat generation given by a temperature table is summarised by the
// table's range of values over its range of temperatures, not by the unused constant beside it; a
// constant one is its value.
TEST_F(ReportTest, ConditionsGivenByTemperatureTablesShowTheTablesRange) {
  AttLbcDescriptTable table;
  AttLbcCase* loads = control_.NewLoadCase(CaeString("Heat"));
  AttLbcConv film(table.Find(ToAttType(AttCode::FaceConvection)), nullptr, 0.0, 293.15);
  film.SetName(CaeString("Air"));
  film.Constant(0);
  for (const auto& [temperature, value] : {std::pair{400.0, 60.0}, {300.0, 10.0}, {350.0, 25.0}})
    film.AddFilmValue(temperature, value);
  AttLbcHgen heat(table.Find(ToAttType(AttCode::VolumetricHeatFlow)), nullptr, 0.0);
  heat.SetName(CaeString("Coil"));
  heat.Constant(0);
  heat.AddHGenValue(300.0, 2000.0);
  heat.AddHGenValue(500.0, -500.0);
  AttLbcHgen steady(table.Find(ToAttType(AttCode::VolumetricHeatFlow)), nullptr, 750.0);
  steady.SetName(CaeString("Steady"));
  for (AttBaseLbc* condition : std::initializer_list<AttBaseLbc*>{&film, &heat, &steady}) loads->AddLbc(condition);

  FerReport report;
  const auto file = dir_ / "conditions.txt";
  ASSERT_EQ(report.Generate(CaeString(file.string()), FerReport::kText), 1);
  const std::string text = kestrum::test::readFile(file);
  const auto lineOf = [&text](const std::string& start) {
    const std::size_t at = text.find(start);
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  // This report has no unit system: the values stand without their units.
  EXPECT_EQ(lineOf("Load set Heat, Air: "),
            "Load set Heat, Air: Face Convection film coefficient 10 to 60 over 300 to 400, ambient 293.15");
  EXPECT_EQ(lineOf("Load set Heat, Coil: "), "Load set Heat, Coil: Volumetric Heat Flow -500 to 2000 over 300 to 500");
  EXPECT_EQ(lineOf("Load set Heat, Steady: "), "Load set Heat, Steady: Volumetric Heat Flow 750");
}

// The conditions section of a displayed set lists what its solve recorded, never a condition added
// since; a set without a record says so before the model's current conditions; with no set shown
// the report is of the model and lists its current conditions without a note.
TEST_F(ReportTest, TheConditionsAreTheSolvesWhenTheSetRecordedThem) {
  AttLbcDescriptTable table;
  AttLbcCase* loads = control_.NewLoadCase(CaeString("Heat"));
  AttLbcHgen added(table.Find(ToAttType(AttCode::VolumetricHeatFlow)), nullptr, 750.0);
  added.SetName(CaeString("Added"));
  loads->AddLbc(&added);
  const std::string solved = "Load set Heat, Coil: Volumetric Heat Flow 500";
  const std::string current = "Load set Heat, Added: Volumetric Heat Flow 750";
  struct Row {
    const char* what;
    bool shown;
    std::optional<AnlSolvedConditions> record;
    bool note, listsSolved, listsCurrent;
  };
  const Row rows[] = {
      {"recorded", true, AnlSolvedConditions{solved}, false, true, false},
      {"recorded as none", true, AnlSolvedConditions{}, false, false, false},
      {"not recorded", true, std::nullopt, true, false, true},
      {"no set shown", false, AnlSolvedConditions{solved}, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    set_.SetSolvedConditions(row.record);
    displayed_.set = row.shown ? &set_ : nullptr;
    FerReport report;
    const auto file = dir_ / "conditions.txt";
    ASSERT_EQ(report.Generate(CaeString(file.string()), FerReport::kText), 1);
    const std::string text = kestrum::test::readFile(file);
    const std::size_t section = text.find("Loads, restraints and thermal conditions");
    ASSERT_NE(section, std::string::npos) << text;
    const std::string conditions = text.substr(section, text.find("Meshes") - section);
    EXPECT_EQ(conditions.find(FerReport::kConditionsNotRecorded) != std::string::npos, row.note) << conditions;
    EXPECT_EQ(conditions.find(solved) != std::string::npos, row.listsSolved) << conditions;
    EXPECT_EQ(conditions.find(current) != std::string::npos, row.listsCurrent) << conditions;
    EXPECT_EQ(conditions.find("none") != std::string::npos, !row.listsSolved && !row.listsCurrent) << conditions;
  }
}

// Each component's extremes over many rows: the first of equal extremes is named also when they lie
// in rows far apart, NaN and infinities are no extremes, 0 is found before a later -0, the last
// row counts, and a component without a finite value has no line.
TEST_F(ReportTest, ExtremesAreTheFirstRowsWithTheFiniteSmallestAndLargestValues) {
  constexpr int kRows = 200;
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  std::vector<long> ids;
  std::vector<double> values;
  for (int i = 0; i < kRows; ++i) {
    ids.push_back(1000 + i);
    const double nothing = i % 3 == 0 ? std::nan("") : (i % 3 == 1 ? kInfinity : -kInfinity);
    values.insert(values.end(), {1.0 + i % 50, 1.0 + 0.5 * i, nothing, 2.0});
  }
  auto at = [&](int row, int component) -> double& { return values[static_cast<std::size_t>(row) * 4 + component]; };
  for (int row : {70, 150}) at(row, 0) = -5;
  for (int row : {130, 140, 199}) at(row, 0) = 80;
  for (auto [row, v] : {std::pair{5, -kInfinity}, {6, kInfinity}, {7, std::nan("")}}) at(row, 0) = v;
  at(10, 1) = 0.0, at(100, 1) = -0.0;
  FerResultSet set(CaeString("Rows"));
  set.AddSubSet(new FerResultSubSet(1.0));
  auto* displacement = new FerResult(FerQtyDisplacement);
  displacement->SetNodalData(0, ids, values);
  set.AddResult(displacement);
  displayed_.set = &set;
  FerReport report(CaeString("Rows"), CaeString(), CaeString(), CaeString(), CaeString());
  report.ShowDetails(FerQtyDisplacement);
  const auto file = dir_ / "rows.txt";
  ASSERT_EQ(report.Generate(CaeString(file.string()), FerReport::kText), 1);
  const std::string text = kestrum::test::readFile(file);
  for (const char* line :
       {"X: minimum -5 at node 1070, maximum 80 at node 1130", "Y: minimum 0 at node 1010, maximum 100.5 at node 1199",
        "Magnitude: minimum 2 at node 1000, maximum 2 at node 1000"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("Z:"), std::string::npos) << text;
}

// A vibration set's displacement is the shape of the mode shown, scaled by the solver: the report
// names the mode and "normalised", and gives its values without a length unit (it read
// "Displacement (mm)", maximum 1128.98 mm, whichever mode was shown). The stress the shape makes
// is as relative: it read "Stress (N/m^2)", maximum 5000 N/m^2.
TEST_F(ReportTest, AModeShapeNamesItsModeAndHasNoLengthUnit) {
  FerResultSet set(CaeString("Modes"));
  set.SetAnlTypName(CaeString("Vibration"));
  set.Modal(1);
  set.SetSubSetName(CaeString("Mode"));
  set.SetSubSetUnits(CaeUtFrequency);
  set.AddSubSet(new FerResultSubSet(120.5));
  set.AddSubSet(new FerResultSubSet(250.0));
  auto* shape = new FerResult(FerQtyDisplacement);
  shape->SetNodalData(0, {1, 2}, {0, 0, 0, 0, 1.0, 0, 0, 1.0});
  shape->SetNodalData(1, {1, 2}, {0, 0, 0, 0, 0, 1128.98, 0, 1128.98});
  set.AddResult(shape);
  auto* stress = new FerResult(FerQtyStress);
  stress->SetNodalData(0, {1, 2}, std::vector<double>(20, 1.0));
  std::vector<double> secondMode(20, 0.0);
  secondMode[10] = 5000;  // node 2's von Mises
  stress->SetNodalData(1, {1, 2}, secondMode);
  set.AddResult(stress);
  displayed_.set = &set;
  CaeUnitStrTable names;  // current while it lives
  names.AddUnit(CaeMeter, CaeString("meter"), CaeString("m"));
  names.AddUnit(CaeHertz, CaeString("hertz"), CaeString("Hz"));
  names.AddUnit(CaeNewton, CaeString("newton"), CaeString("N"));
  FerDisplay display;
  FerDisplay::SetCurrent(&display);
  FerDispSettings second;
  second.SetResultSubSet(2);
  display.SetSettings(second);
  FerReport report(CaeString("Modes"), CaeString(), CaeString(), CaeString(), CaeString());
  report.ShowDetails(FerQtyDisplacement);
  report.ShowDetails(FerQtyStress);
  const auto file = dir_ / "modes.txt";
  const int written = report.Generate(CaeString(file.string()), FerReport::kText);
  FerDisplay::UnSetCurrent(&display);
  ASSERT_EQ(written, 1);
  const std::string text = kestrum::test::readFile(file);
  for (const char* line :
       {"Mode shape (normalised) of Mode 2: 250 Hz\n", "Magnitude: minimum 0 at node 1, maximum 1128.98 at node 2\n",
        "Stress (normalised mode) of Mode 2: 250 Hz\n", "Von Mises: minimum 0 at node 1, maximum 5000 at node 2\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("Displacement ("), std::string::npos) << text;
  EXPECT_EQ(text.find(" m "), std::string::npos) << "no length unit\n" << text;
  EXPECT_EQ(text.find("N/m^2"), std::string::npos) << "no stress unit\n" << text;
}

}  // namespace
