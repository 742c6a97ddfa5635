// Optimisation models: defaults, the objective's name, walks over constraints and result cases,
// jobs, checks, and the operations that wait for the solver.
#include <fstream>
#include <string>

#include "amg/CaeExcept.h"
#include "amg/CaeGraph.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeUnit.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/OptConceptJob.h"
#include "fea/OptModel.h"
#include "fea/OptRun.h"
#include "fea_fixture.h"
#include "test_env.h"
#include "topo_ref_stub.h"

namespace {

using OptModelTest = FeaTest;

TEST_F(OptModelTest, NewModelDefaults) {
  OptModel unnamed;
  OptModel named(CaeString("Study"));
  // Both constructors are held to the same defaults in one loop, so a default that only one
  // constructor sets fails here; after the loop only the name differs between the two models.
  for (OptModel* m : {&unnamed, &named}) {
    EXPECT_EQ(m->Type(), CaeOptShape);
    EXPECT_FALSE(m->IsMarkedAsCurrent());
    EXPECT_EQ(m->Parameters(), OptParameters());
    EXPECT_EQ(m->AnlModel(), nullptr);
    EXPECT_EQ(m->Objective(), nullptr);
    EXPECT_EQ(m->NumConstraints(), 0);
    EXPECT_EQ(m->NumJobs(), 0);
  }
  EXPECT_TRUE(unnamed.Name().IsEmpty());
  EXPECT_EQ(named.Name(), "Study");
}

TEST_F(OptModelTest, ParameterDefaultsAreUsableRunSettings) {
  const OptParameters p;
  EXPECT_GE(p.shapeMaxCycles, 1);
  EXPECT_LE(p.shapeMaxCycles, 50);
  // The active tolerance is the one default that must be negative, because it is entered as a
  // negative percentage; the violated tolerance and both objective-change limits must be positive.
  EXPECT_LT(p.constraintActiveTolerance, 0.0) << "entered as a negative percentage";
  EXPECT_GT(p.constraintViolatedTolerance, 0.0);
  EXPECT_GT(p.relativeObjectiveChange, 0.0);
  EXPECT_GT(p.absoluteObjectiveChange, 0.0);
  EXPECT_GE(p.conceptConvergenceSpeed, 1);
  EXPECT_LE(p.conceptConvergenceSpeed, 5);
  EXPECT_EQ(p.conceptChangeMode, 0);
}

// The spare fields are set along with the named ones, so the round trip through Parameters()
// covers them as far as OptParameters' equality compares them. The type is then switched to
// Concept to show that Type() also sets as well as reads.
TEST_F(OptModelTest, ParametersTravelWhole) {
  OptModel model;
  OptParameters p;
  p.shapeMaxCycles = 25;
  p.constraintActiveTolerance = -0.5;
  p.sensitivityOnly = 1;
  p.conceptFirstChange = 0.2;
  p.conceptChangeMode = 2;
  p.spareInt = 7;
  p.spareValue = 1.5;
  p.spareFlag = 1;
  model.Parameters(p);
  EXPECT_EQ(model.Parameters(), p);
  model.Type(CaeOptConcept);
  EXPECT_EQ(model.Type(), CaeOptConcept);
}

// The system never names objectives: an objective without a name must still have one.
TEST_F(OptModelTest, ObjectiveNameIsNeverEmpty) {
  // The default constructor and an empty name passed in must both still give a non-empty name. A
  // name that is given is kept as it is.
  OptObjective byDefault;
  OptObjective unnamed(CaeString(), OptVolume);
  OptObjective named(CaeString("Weight"), OptMass);
  EXPECT_FALSE(byDefault.Name().IsEmpty());
  EXPECT_FALSE(unnamed.Name().IsEmpty());
  EXPECT_EQ(unnamed.ResponseType(), OptVolume);
  EXPECT_EQ(named.Name(), "Weight");
}

// One row per response type: the type passed to OptFunction, the text ResponseText() must give,
// and the unit type UnitType() must give.
struct ResponseCase {
  OptResponseType type;
  const char* text;
  CaeUnitType unit;
};

class ResponseTexts : public testing::TestWithParam<ResponseCase> {};

TEST_P(ResponseTexts, TextAndUnitOfEachResponseType) {
  OptFunction f(CaeString(), GetParam().type);
  EXPECT_EQ(f.ResponseText(), GetParam().text);
  EXPECT_EQ(f.UnitType(), GetParam().unit);
}

// OptDisplacementMagnitude shares the text "displacement" and the length unit with
// OptDisplacement. The load factor is the only type here with no unit.
INSTANTIATE_TEST_SUITE_P(AllTypes, ResponseTexts,
                         testing::Values(ResponseCase{OptMass, "mass", CaeUtMass},
                                         ResponseCase{OptVolume, "volume", CaeUtVolume},
                                         ResponseCase{OptFrequency, "frequency", CaeUtFrequency},
                                         ResponseCase{OptLoadFactor, "load factor", CaeUtNone},
                                         ResponseCase{OptStress, "stress", CaeUtStress},
                                         ResponseCase{OptStrain, "strain", CaeUtStrain},
                                         ResponseCase{OptDisplacement, "displacement", CaeUtLength},
                                         ResponseCase{OptDisplacementMagnitude, "displacement", CaeUtLength}));

TEST_F(OptModelTest, UnitTextComesFromTheCurrentUnitNames) {
  OptFunction volume(CaeString(), OptVolume);
  // Before any CaeUnitStrTable exists UnitText() is empty. Building the table below is all it
  // takes for later calls to find the names.
  EXPECT_TRUE(volume.UnitText().IsEmpty()) << "no unit-name table yet";
  CaeUnitStrTable table;
  table.AddUnit(CaeMeter, CaeString("meter"), CaeString("m"));
  table.AddUnit(CaeKilogram, CaeString("kilogram"), CaeString("kg"));
  // Volume's unit text is built from the length unit's short name, so "m" becomes "m^3". Mass uses
  // the kilogram's short name, and the load factor stays empty even with a table.
  EXPECT_EQ(volume.UnitText(), "m^3");
  EXPECT_EQ(OptFunction(CaeString(), OptMass).UnitText(), "kg");
  EXPECT_TRUE(OptFunction(CaeString(), OptLoadFactor).UnitText().IsEmpty());
}

TEST_F(OptModelTest, ObjectiveLinkSetsItsOwner) {
  OptModel model;
  OptObjective objective;
  // SetObjective links both ways: the model reads the objective, and the objective's Owner() reads
  // the model.
  model.SetObjective(&objective);
  EXPECT_EQ(model.Objective(), &objective);
  EXPECT_EQ(objective.Owner(), &model);
  objective.MarkAsErased();
  // Once the objective is marked erased, the model's Objective() reads null.
  EXPECT_EQ(model.Objective(), nullptr);
}

TEST_F(OptModelTest, ConstraintWalksSkipErasedAndOptionallyInactive) {
  OptModel model;
  OptConstraint a(CaeString("a"), 0, nullptr, OptStress, nullptr);
  OptConstraint b(CaeString("b"), 0, nullptr, OptStress, nullptr);
  OptConstraint c(CaeString("c"), 0, nullptr, OptDisplacement, nullptr);
  OptConstraint d(CaeString("d"), 0, nullptr, OptDisplacement, nullptr);
  for (OptConstraint* k : {&a, &b, &c, &d}) model.AddConstraint(k);
  EXPECT_EQ(a.Owner(), &model);
  model.RemoveConstraint(&b);
  c.Deactivate();
  // b was removed and c only deactivated, so three remain. The count keeps inactive constraints
  // but not removed ones. Result cases differ: an erased result case is still counted.
  EXPECT_EQ(model.NumConstraints(), 3);

  // Each walk uses the model's own cursor through FirstConstraint/NextConstraint. A nonzero
  // activeOnly also skips c, which was deactivated.
  auto walk = [&](int activeOnly) {
    std::vector<OptConstraint*> seen;
    for (OptConstraint* k = model.FirstConstraint(activeOnly); k; k = model.NextConstraint()) seen.push_back(k);
    return seen;
  };
  EXPECT_EQ(walk(0), (std::vector<OptConstraint*>{&a, &c, &d}));
  EXPECT_EQ(walk(1), (std::vector<OptConstraint*>{&a, &d}));

  // Moved to the position the other one had: from after it ends up before it, from before it
  // ends up after it.
  EXPECT_EQ(model.MoveConstraint(&d, &a), 1);
  EXPECT_EQ(walk(0), (std::vector<OptConstraint*>{&d, &a, &c}));
  EXPECT_EQ(model.MoveConstraint(&d, &c), 1);
  EXPECT_EQ(walk(0), (std::vector<OptConstraint*>{&a, &c, &d}));
  // A constraint the model does not hold fails the move as either argument, returning 0 and
  // leaving the order as it was.
  OptConstraint stranger;
  EXPECT_EQ(model.MoveConstraint(&stranger, &a), 0);
  EXPECT_EQ(model.MoveConstraint(&a, &stranger), 0);
  EXPECT_EQ(walk(0), (std::vector<OptConstraint*>{&a, &c, &d}));

  // A move during a walk ends the walk instead of leaving it on a moved node.
  EXPECT_EQ(model.FirstConstraint(0), &a);
  model.MoveConstraint(&a, &d);
  EXPECT_EQ(model.NextConstraint(), nullptr);
}

TEST_F(OptModelTest, ResultCasesAreNamedOwnedAndPrepared) {
  AnlControl control;
  // The control must be current for NewOptVariable to register "width", which then becomes the
  // case's only result variable.
  control.SetCurrent();
  control.NewOptVariable(CaeString("width"));
  OptModel model(CaeString("Study"));
  OptObjective objective(CaeString(), OptMass);
  model.SetObjective(&objective);
  OptConstraint limit(CaeString("limit"), 0, nullptr, OptStress, nullptr);
  // A lower bound of -kUnbounded with an upper bound of 2.5e8 is a one-sided stress limit. Only
  // the upper value is checked in the record.
  limit.SetBounds(-OptBounds::kUnbounded, 2.5e8);
  model.AddConstraint(&limit);
  AnlResltCase statics(CaeString("Static"));
  model.AddAnlResultCase(&statics);

  // NewOptResultCase takes the analysis job's name first and the result case's name second. The
  // case is owned by the model.
  OptResultCase* first = model.NewOptResultCase(CaeString("job1"), CaeString("Run1"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->AnlJobName(), "job1");
  EXPECT_EQ(first->Owner(), &model);
  EXPECT_EQ(first->ExitCode(), 0) << "a run that has not ended";
  EXPECT_EQ(first->Initialized(), 0) << "nothing has been read from a results file";
  ASSERT_NE(first->Objective(), nullptr);
  EXPECT_EQ(first->Objective()->Name(), objective.Name());
  EXPECT_EQ(first->Objective()->responseText, "mass");
  ASSERT_EQ(first->NumResultVariable(), 1);
  EXPECT_EQ(first->ResultVariable(0)->Name(), "width");
  ASSERT_EQ(first->NumResultConstraint(), 1);
  EXPECT_EQ(first->ResultConstraint(0)->upper, 2.5e8);
  // limit was never added to a result case. Its record therefore names the model's only analysis
  // case, "Static".
  EXPECT_EQ(first->ResultConstraint(0)->anlRCName, "Static") << "a constraint in no case is evaluated on all";
  EXPECT_EQ(first->ResultConstraint(0)->responseText, "stress");
  double lower = 0, upper = 0;
  limit.Bounds(lower, upper);
  EXPECT_EQ(upper, 2.5e8) << "preparing a result case leaves the constraint's bounds alone";
  // An index past the one constraint record reads null rather than failing.
  EXPECT_EQ(first->ResultConstraint(1), nullptr);

  OptResultCase* second = model.NewOptResultCase(CaeString("job2"), CaeString("Run2"));
  EXPECT_EQ(model.FindOptResultCase(CaeString("Run2")), second);
  // "run2" differs from "Run2" only in case, and the lookup does not find it.
  EXPECT_EQ(model.FindOptResultCase(CaeString("run2")), nullptr) << "names compare exactly";
  model.SetCurrentOptResultCase(second);
  // Removing the current case also clears CurrentOptResultCase().
  model.RemoveOptResultCase(second);
  EXPECT_EQ(model.CurrentOptResultCase(), nullptr);
  EXPECT_EQ(model.NumOptResultCases(), 2) << "erased result cases are still counted";
  // The count still includes the erased second case, but the walk begun with FirstOptResultCase(1)
  // returns only first and then null.
  EXPECT_EQ(model.FirstOptResultCase(1), first);
  EXPECT_EQ(model.NextOptResultCase(), nullptr);
}

// A Concept run's records are what its history file holds, whatever the model's objective and
// controls: the compliance as the objective and the volume fraction as the one constraint. A case
// read back from a drawing, which keeps no records of an ended run, prepares the same ones and
// reads the run's history into them.
TEST_F(OptModelTest, ConceptResultCasesRecordComplianceAndVolume) {
  OptModel model(CaeString("Concept"));
  model.Type(CaeOptConcept);
  OptObjective objective(CaeString("Target"), OptVolume);
  model.SetObjective(&objective);
  OptConstraint freeze(CaeString("control1"), 0, nullptr, OptVolume, nullptr);
  OptConstraint priority(CaeString("control2"), 0, nullptr, OptVolume, nullptr);
  model.AddConstraint(&freeze);
  model.AddConstraint(&priority);
  AnlResltCase statics(CaeString("Static"));
  model.AddAnlResultCase(&statics);

  OptResultCase* run = model.NewOptResultCase(CaeString("job1"), CaeString("Run1"));
  ASSERT_NE(run, nullptr);
  ASSERT_NE(run->Objective(), nullptr);
  // The objective record takes the Concept name, not the model's "Target" objective.
  EXPECT_EQ(run->Objective()->Name(), kOptConceptObjectiveName);
  EXPECT_FALSE(run->Objective()->responseText.IsEmpty()) << "a pending run's records are filed";
  // There are no design-variable records, and the two volume controls give one volume-fraction
  // record between them.
  EXPECT_EQ(run->NumResultVariable(), 0);
  ASSERT_EQ(run->NumResultConstraint(), 1) << "the controls are not responses of the run";
  const OptResultData& volume = *run->ResultConstraint(0);
  EXPECT_EQ(volume.Name(), kOptConceptVolumeName);
  EXPECT_FALSE(volume.responseText.IsEmpty());
  EXPECT_FALSE(volume.anlRCName.IsEmpty());

  kestrum::test::TempDir dir;
  const std::filesystem::path history = dir / "job1_history.txt";
  // The history is started with zero variables and one constraint, matching the records the case
  // prepared: one objective and one constraint.
  ASSERT_TRUE(Succeeded(opt_history::Start(history, 0, 1)));
  const double compliance[] = {3.0, 2.0, 1.5}, fraction[] = {0.5, 0.5, 0.49};
  for (int k = 0; k < 3; ++k) {
    OptCycle cycle;
    cycle.index = k;
    cycle.objective = compliance[k];
    cycle.constraints = {fraction[k]};
    ASSERT_TRUE(Succeeded(opt_history::Append(history, cycle)));
  }
  // The records are cleared so that InitializeData has to rebuild them from the file. On failure,
  // the last logged message is shown.
  run->ClearRecords();
  ASSERT_EQ(run->InitializeData(CaeString(history.string())), 1) << (Messages().empty() ? "" : Messages().back().text);
  EXPECT_EQ(run->Initialized(), 1);
  // Three cycles were written, indexed 0 to 2, and NumCycles() is 2 because cycles are counted
  // after the starting design. Objective(2) is the last compliance, 1.5, and constraint value 2 is
  // 0.49.
  EXPECT_EQ(run->NumCycles(), 2);
  EXPECT_EQ(run->Objective()->Name(), kOptConceptObjectiveName);
  EXPECT_EQ(run->Objective(2), 1.5);
  ASSERT_EQ(run->NumResultConstraint(), 1);
  EXPECT_EQ(run->ResultConstraint(0)->Value(2), 0.49);
}

// Processing a finished Concept run builds its end from what the run left: the history beside its
// job's files (or the one the case names) read into the records, the file name, the simulation
// model as the result model and an exit code from the cycles when the case had none. A history
// that is missing or damaged is reported and changes neither the exit code, the file nor a link.
TEST_F(OptModelTest, ProcessingAFinishedConceptRunRecordsItsEndFromItsHistory) {
  // Cycles: two good cycles. NoCycles: a header only. Damaged: a bad line appended. OtherProblem:
  // two constraint columns against the Concept case's one.
  enum class History { None, Cycles, NoCycles, Damaged, OtherProblem };
  struct Row {
    const char* what;
    History history;
    bool named;  // the case names the file (else it is found beside the job's files)
    int exitBefore;
    int answer;
    int exitAfter;
  };
  const Row rows[] = {
      {"cycles, found beside the job", History::Cycles, false, OptExitRunning, 1, OptExitLastDesign},
      {"cycles, named by the case", History::Cycles, true, OptExitRunning, 1, OptExitLastDesign},
      {"an exit already recorded", History::Cycles, false, OptExitConverged, 1, OptExitConverged},
      {"no cycles", History::NoCycles, false, OptExitRunning, 1, OptExitNothingUsable},
      {"no history", History::None, false, OptExitRunning, 0, OptExitRunning},
      {"a damaged history", History::Damaged, false, OptExitRunning, 0, OptExitRunning},
      {"a history of another problem", History::OtherProblem, false, OptExitRunning, 0, OptExitRunning},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    kestrum::test::TempDir dir;
    OptModel model(CaeString("Concept"));
    model.Type(CaeOptConcept);
    AnlModel simulation(CaeString("Beam"), AnlStress);
    model.SetAnlModel(&simulation);
    const std::string base = (dir / "job1").string();
    // A named row writes kept.txt and passes it to the case below; otherwise the file goes where
    // OptConceptHistoryFile(base) says, for ProcessResults to find beside the job.
    const std::filesystem::path history = row.named ? dir / "kept.txt" : OptConceptHistoryFile(base);
    // Two constraint columns do not match the single volume record, so that history is refused.
    const int constraints = row.history == History::OtherProblem ? 2 : 1;
    if (row.history != History::None) {
      ASSERT_TRUE(Succeeded(opt_history::Start(history, 0, constraints)));
    }
    if (row.history == History::Cycles || row.history == History::OtherProblem) {
      const double compliance[] = {3.0, 2.0}, fraction[] = {0.5, 0.49};
      for (int k = 0; k < 2; ++k) {
        OptCycle cycle;
        cycle.index = k;
        cycle.objective = compliance[k];
        cycle.constraints.assign(static_cast<std::size_t>(constraints), fraction[k]);
        ASSERT_TRUE(Succeeded(opt_history::Append(history, cycle)));
      }
    }
    // Appending "cycle x" after the header leaves a line the reader cannot parse.
    if (row.history == History::Damaged) std::ofstream(history, std::ios::app) << "cycle x\n";
    OptResultCase* run = model.NewOptResultCase(CaeString(base), CaeString("Run1"));
    ASSERT_NE(run, nullptr);
    if (row.named) run->SetFileName(CaeString(history.string()));
    // The exit code set before processing decides the row. A run still recorded as running gets
    // its exit from the cycles; an exit already recorded is kept.
    run->SetExitCode(row.exitBefore);
    const std::size_t messagesBefore = Messages().size();
    ASSERT_EQ(run->ProcessResults(), row.answer);
    EXPECT_EQ(run->ExitCode(), row.exitAfter);
    // Whatever the row, no second analysis model is set.
    EXPECT_EQ(run->SecondAnlModel(), nullptr) << "the design model is the add-in's";
    if (row.answer == 1) {
      // A successful run logs nothing. If it did log, the newest message is printed.
      EXPECT_EQ(Messages().size(), messagesBefore) << Messages().back().text;
      EXPECT_EQ(run->FileName(), CaeString(history.string()));
      EXPECT_EQ(run->ResultAnlModel(), &simulation);
      EXPECT_EQ(run->Initialized(), 1);
      EXPECT_FALSE(run->ExitMessage().IsEmpty());
      if (row.history == History::Cycles) {
        // Two cycles, 0 and 1, count as one cycle after the start. Cycle 1 holds compliance 2.0
        // and fraction 0.49.
        EXPECT_EQ(run->NumCycles(), 1);
        EXPECT_EQ(run->Objective(1), 2.0);
        EXPECT_EQ(run->ResultConstraint(0)->Value(1), 0.49);
      }
    } else {
      // Each failing row logs exactly one message, and it names the history's path. File name,
      // result model and initialised flag all stay unset.
      ASSERT_EQ(Messages().size(), messagesBefore + 1);
      EXPECT_NE(Messages().back().text.find(history.string()), std::string::npos) << Messages().back().text;
      EXPECT_TRUE(run->FileName().IsEmpty());
      EXPECT_EQ(run->ResultAnlModel(), nullptr);
      EXPECT_EQ(run->Initialized(), 0);
    }
  }
}

TEST_F(OptModelTest, FunctionResultCasesAreListedOnce) {
  OptObjective objective;
  AnlResltCase stress(CaeString("Stress")), modal(CaeString("Modal"));
  objective.AddAnlResultCase(&stress);
  objective.AddAnlResultCase(&modal);
  // stress is added a second time. The walk below still meets it only once, followed by modal.
  objective.AddAnlResultCase(&stress);
  EXPECT_EQ(objective.FirstAnlResultCase(), &stress);
  // Removing the case the walk rests on ends the walk. A fresh walk starts from modal alone.
  objective.RemoveAnlResultCase(&stress);  // during the walk
  EXPECT_EQ(objective.NextAnlResultCase(), nullptr);
  EXPECT_EQ(objective.FirstAnlResultCase(), &modal);
  EXPECT_EQ(objective.NextAnlResultCase(), nullptr);
}

TEST_F(OptModelTest, ResultRecordsByCycle) {
  OptResultCase rc(CaeString("Run"));
  OptResultData* objective = rc.NewObjective();
  // Only cycles 0 and 3 are set. Cycle 2, the gap, reads 0, and so does cycle 99, which is past
  // the end.
  objective->SetValue(0, 10.0);
  objective->SetValue(3, 7.0);
  EXPECT_EQ(rc.Objective(0), 10.0);
  EXPECT_EQ(rc.Objective(2), 0.0);
  EXPECT_EQ(rc.Objective(3), 7.0);
  EXPECT_EQ(rc.Objective(99), 0.0);
  // Without a NewMaxConstraint record, MaxConstraint reads 0 rather than failing.
  EXPECT_EQ(rc.MaxConstraint(0), 0.0) << "no maximum-constraint record";
}

// Values of one series of a graph.
std::vector<double> SeriesValues(const CaeGraph& graph, int series) {
  // A missing polyline gives an empty vector instead of failing. Each point's x must equal its
  // index, the design cycle.
  std::vector<double> ys;
  const CaePolyLine* line = graph.GetPolyLine(series);
  for (int i = 0; line && i < line->NumPoints(); ++i) {
    double x = 0, y = 0;
    line->GetPoint(x, y, i);
    EXPECT_EQ(x, i) << "x is the design cycle";
    ys.push_back(y);
  }
  return ys;
}

TEST_F(OptModelTest, HistoryGraphsScaleTheRecordedValues) {
  OptResultCase rc(CaeString("Run"));
  // A case without an objective record gives no graph; the graph is null.
  EXPECT_EQ(rc.ObjectiveHistory(0, 1.0), nullptr) << "no records, no graph";
  OptResultData* objective = rc.NewObjective();
  objective->Name(CaeString("Objective"));
  objective->unitText = CaeString("kg");
  // The objective is 8, 6 and 4 over cycles 0 to 2. The width is 1 and 3 between bounds 1 and 5,
  // and the stress is 100 and 300 against an upper bound of 200.
  for (int c = 0; c < 3; ++c) objective->SetValue(c, 8.0 - 2.0 * c);  // 8, 6, 4
  OptResultData* width = rc.NewResVariable();
  width->Name(CaeString("width"));
  width->unitText = CaeString("mm");
  width->lower = 1.0;
  width->upper = 5.0;
  width->SetValue(0, 1.0);
  width->SetValue(1, 3.0);
  OptResultData* height = rc.NewResVariable();
  height->Name(CaeString("height"));
  height->unitText = CaeString("mm");
  height->SetValue(0, 2.0);  // unbounded: range scaling cannot apply
  OptResultData* stress = rc.NewResConstraint();
  stress->upper = 200.0;
  stress->SetValue(0, 100.0);
  stress->SetValue(1, 300.0);

  // Each graph's y axis says what its values are: the quantity and its unit, or what it was
  // divided by.
  struct Case {
    const char* what;
    std::unique_ptr<CaeGraph> graph;
    int series;
    std::vector<double> ys;
    std::string yAxis;
  };
  // second holds the index 1, which selects height, the second result variable, for the "selected
  // variable" graph.
  CaeArray<int> second{1};
  // Mode 2 divides by the optimum, the last value 4: 8/4 = 2, 6/4 = 1.5, 4/4 = 1. Mode 3 divides
  // by the given 2.0, giving 4, 3, 2; with 0.0 it falls back to the true values. Variables between
  // bounds map width 1 to (1-1)/(5-1) = 0 and 3 to 0.5. Unbounded height stays at 2. The
  // constraint is divided by its bound: 100/200 = 0.5, 300/200 = 1.5.
  Case cases[] = {
      {"objective, true", std::unique_ptr<CaeGraph>(rc.ObjectiveHistory(0, 0.0)), 0, {8, 6, 4}, "Objective [kg]"},
      {"objective, to optimum",
       std::unique_ptr<CaeGraph>(rc.ObjectiveHistory(2, 0.0)),
       0,
       {2, 1.5, 1},
       "Objective / optimum"},
      {"objective, to a value", std::unique_ptr<CaeGraph>(rc.ObjectiveHistory(3, 2.0)), 0, {4, 3, 2}, "Objective / 2"},
      {"objective, to zero", std::unique_ptr<CaeGraph>(rc.ObjectiveHistory(3, 0.0)), 0, {8, 6, 4}, "Objective [kg]"},
      {"variables, in bounds",
       std::unique_ptr<CaeGraph>(rc.VariableHistory(nullptr, 1, 0.0)),
       0,
       {0, 0.5},
       "Design variables between bounds (0 lower, 1 upper)"},
      {"unbounded variable",
       std::unique_ptr<CaeGraph>(rc.VariableHistory(nullptr, 1, 0.0)),
       1,
       {2},
       "Design variables between bounds (0 lower, 1 upper)"},
      {"selected variable", std::unique_ptr<CaeGraph>(rc.VariableHistory(&second, 0, 0.0)), 0, {2}, "height [mm]"},
      {"constraint feasibility",
       std::unique_ptr<CaeGraph>(rc.ConstraintHistory(nullptr, 1)),
       0,
       {0.5, 1.5},
       "Design constraints / bound"},
      {"variables, true",
       std::unique_ptr<CaeGraph>(rc.VariableHistory(nullptr, 0, 0.0)),
       0,
       {1, 3},
       "Design variables [mm]"},
  };
  for (Case& c : cases) {
    ASSERT_NE(c.graph, nullptr) << c.what;
    EXPECT_EQ(SeriesValues(*c.graph, c.series), c.ys) << c.what;
    EXPECT_EQ(std::string(c.graph->YAxis().Name().Str()), c.yAxis) << c.what;
    EXPECT_EQ(std::string(c.graph->XAxis().Name().Str()), "Design Cycle") << c.what;
  }
  // The graph of the selected variable holds only height's line, which carries the variable's
  // name.
  EXPECT_EQ(cases[6].graph->NumPolyLine(), 1);
  EXPECT_EQ(cases[6].graph->GetPolyLine(0)->Name(), "height");
  EXPECT_EQ(rc.MaxConstraintHistory(), nullptr) << "no maximum-constraint record";
  // Sensitivity graphs need read results. A case built by hand gives null even when asked for with
  // a non-zero scale.
  EXPECT_EQ(rc.ObjectiveSensitivityGraph(nullptr, 0, 1.0), nullptr) << "no sensitivities before results are read";
}

// Membership is in the model's analysis result cases; erased cases drop out of the rebuild, and
// removing all ends even though the walk passes over erased cases.
TEST_F(OptModelTest, ConstraintMembershipInAnalysisResultCases) {
  OptModel model;
  OptConstraint k(CaeString("k"), 0, nullptr, OptStress, nullptr);
  model.AddConstraint(&k);
  AnlResltCase a(CaeString("a")), b(CaeString("b")), other(CaeString("other"));
  model.AddAnlResultCase(&a);
  model.AddAnlResultCase(&b);
  EXPECT_EQ(k.InAnyResultCase(), 0);
  // After AddToAllResultCases, adding a again changes nothing, and b counts as a member without
  // being added on its own.
  k.AddToAllResultCases();
  k.AddToResultCase(&a);
  EXPECT_EQ(k.InResultCase(&a), 1);
  EXPECT_EQ(k.InResultCase(&b), 1);
  k.AddToResultCase(&other);
  // other does not belong to the owner model, so rebuilding the list drops it.
  k.BuildResultCaseList();
  EXPECT_EQ(k.InResultCase(&other), 0) << "not a case of the owner model";
  // b is erased from the model, and the next rebuild drops it while keeping a.
  model.RemoveAnlResultCase(&b);
  k.BuildResultCaseList();
  EXPECT_EQ(k.InResultCase(&b), 0) << "erased result cases drop out";
  EXPECT_EQ(k.InResultCase(&a), 1);
  // Removing from all ends with no membership, even though the model's walk passes over the erased
  // b.
  k.RemoveFromAllResultCases();
  EXPECT_EQ(k.InAnyResultCase(), 0);
}

TEST_F(OptModelTest, JobsByDeckAndIndex) {
  OptModel model;
  AnlDrvJob first, second;
  first.Create(CaeString("/tmp/study/job1"));
  second.Create(CaeString("/tmp/study/job2"));
  model.AddJob(&first);
  model.AddJob(&second);
  // A job is found by its full deck path: the Create path with ".inp" added. The bare file name
  // "job2.inp" finds nothing.
  EXPECT_EQ(model.FindJob(CaeString("/tmp/study/job2.inp")), &second);
  EXPECT_EQ(model.FindJob(CaeString("job2.inp")), nullptr);
  model.RemoveJob(&first);
  // Removing a job keeps its slot. The count stays at 2, and Job(0) reads null.
  EXPECT_EQ(model.NumJobs(), 2);
  EXPECT_EQ(model.Job(0), nullptr) << "an erased job reads as none";
  EXPECT_EQ(model.Job(1), &second);
  // An index past the last slot, or a negative one, throws CaeExcept instead of returning null.
  EXPECT_THROW(model.Job(2), CaeExcept);
  EXPECT_THROW(model.Job(-1), CaeExcept);
}

TEST_F(OptModelTest, CheckModelHeadingThenFindings) {
  AnlControl control;
  control.SetCurrent();
  OptModel shape;
  CaeArray<CaeString> messages;
  CaeArray<std::uint32_t> codes;
  // An empty shape model fails the check, and the messages follow the order of the codes. The
  // first entry is the heading and the rest are findings, so messages[2] is the text for the third
  // code.
  EXPECT_EQ(shape.CheckModel(messages, &codes), 0);
  EXPECT_EQ(std::vector<std::uint32_t>(codes.Data(), codes.Data() + codes.Count()),
            (std::vector<std::uint32_t>{0xc0001002, 0xc000101b, 0xc0001003, 0xc0001012}));
  EXPECT_EQ(messages.Count(), 4);
  EXPECT_EQ(messages[2], CaeMsgTxt::GetMessage(0xc0001003));

  // The Concept model passes with only an analysis model and an objective, because no design
  // variable is needed.
  OptModel concept_;  // Concept runs need no design variables
  concept_.Type(CaeOptConcept);
  AnlModel anl(CaeString("m"), AnlStress);
  OptObjective objective;
  concept_.SetAnlModel(&anl);
  concept_.SetObjective(&objective);
  CaeArray<CaeString> passed;
  EXPECT_EQ(concept_.CheckModel(passed), 1);
  // A passing check adds no heading and no messages.
  EXPECT_EQ(passed.Count(), 0) << "a passed check says nothing";

  shape.SetAnlModel(&anl);
  shape.SetObjective(&objective);
  control.NewOptVariable(CaeString("width"));
  CaeArray<CaeString> again;
  CaeArray<std::uint32_t> againCodes;
  // The shape model passes once it has the same analysis model and objective plus a current
  // variable. No messages and no codes come back.
  EXPECT_EQ(shape.CheckModel(again, &againCodes), 1);
  EXPECT_EQ(again.Count(), 0);
  EXPECT_EQ(againCodes.Count(), 0);
}

// A constraint whose geometry a part edit took: erased like one a person erased, but known lost.
class LostConstraint : public OptConstraint {
 public:
  // Overriding GeometryLost is the only change. It turns an erasure into a check finding.
  bool GeometryLost() const override { return true; }
};

// A Concept run needs every live control on geometry: a control without geometry, or one whose
// geometry is gone (erased with it), is named; one a person erased or made inactive is not.
TEST_F(OptModelTest, CheckModelNamesTheControlsWithoutGeometry) {
  AnlControl control;
  control.SetCurrent();
  AnlModel anl(CaeString("m"), AnlStress);
  OptObjective objective;
  kestrum::test::TopoRefStub face;
  enum State { kLive, kErased, kInactive };
  struct Row {
    const char* what;
    bool lost;
    bool geometry;
    State state;
    bool named;
  };
  const Row rows[] = {
      {"on geometry", false, true, kLive, false},
      {"without geometry", false, false, kLive, true},
      {"lost with its geometry", true, false, kErased, true},
      {"erased by a person", false, false, kErased, false},
      {"inactive", false, false, kInactive, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<OptConstraint> made =
        row.lost ? std::make_unique<LostConstraint>() : std::make_unique<OptConstraint>();
    made->Name(CaeString("control7"));
    if (row.geometry) made->SetTopoRef(&face);
    OptModel model;
    model.Type(CaeOptConcept);
    model.SetAnlModel(&anl);
    model.SetObjective(&objective);
    model.AddConstraint(made.get());
    // Erasing or deactivating comes after AddConstraint, so the model holds the constraint in the
    // state under test.
    if (row.state == kErased) made->MarkAsErased();
    if (row.state == kInactive) made->Deactivate();
    CaeArray<CaeString> messages;
    CaeArray<std::uint32_t> codes;
    EXPECT_EQ(model.CheckModel(messages, &codes), row.named ? 0 : 1);
    if (row.named) {
      // A named control yields two messages: the heading, then a single finding whose code and
      // text sit at index 1.
      ASSERT_EQ(messages.Count(), 2);
      EXPECT_EQ(codes[1], 0xc000100cu);
      EXPECT_EQ(messages[1].Str(), "The control control7 does not apply to any geometry.\r\n");
    } else {
      EXPECT_EQ(messages.Count(), 0);
    }
  }
}

TEST_F(OptModelTest, SolverOperationsReportThatTheyAreNotAvailable) {
  OptModel model;
  // DeckWriter(0) must give a writer, but writing fails with a non-empty message instead of
  // producing a deck.
  std::unique_ptr<AnlWriter> writer(model.DeckWriter(0));
  ASSERT_NE(writer, nullptr);
  CaeString message;
  EXPECT_EQ(writer->Write(CaeString("study.inp"), message), 0) << "an optimisation deck has no model to write";
  EXPECT_FALSE(message.IsEmpty());
  OptResultCase rc(CaeString("Run"));
  // ProcessResults fails on a case without a run, and the exit code stays 0.
  EXPECT_EQ(rc.ProcessResults(), 0);
  EXPECT_EQ(rc.ExitCode(), 0) << "nothing pretends that the run ended";
  EXPECT_EQ(rc.InitializeData(), 0) << "no history file";
  EXPECT_EQ(rc.Initialized(), 0);
  EXPECT_EQ(rc.SaveData(CaeString("/nonexistent-folder/x.opt")), 0) << "an unwritable history file";
  // Across these calls exactly three messages are logged, each at level 1.
  EXPECT_EQ(Messages().size(), 3u);
  for (const LoggedMessage& m : Messages()) EXPECT_EQ(m.level, 1);
}

}  // namespace
