// Shape optimisation runs against closed forms: the optimiser, its forward differences, the exit
// codes of failed and interrupted runs, the records and the history file; responses read from results.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "amg/CaeCoordSys.h"
#include "amg/CaeGraph.h"
#include "fea/FerResult.h"
#include "fea/OptBackgroundRun.h"
#include "fea/OptResponses.h"
#include "fea/OptRun.h"
#include "fea_fixture.h"
#include "test_env.h"

namespace {

// A steel cantilever of rectangular section (width b, thickness T the design variable), length L,
// tip load F; the bending stress at distance a from the clamp is 6 F (L - a) / (b T^2). Its mass
// falls with T, so the least mass meeting sigma <= s has T = sqrt(6 F (L - a) / (b s)).
struct Cantilever {
  double L = 0.2, b = 0.04, a = 0.05, F = 2000.0, density = 7850.0, s = 150e6;
  double Stress(double T) const { return 6.0 * F * (L - a) / (b * T * T); }
  double Mass(double T) const { return density * L * b * T; }
  double Optimum() const { return std::sqrt(6.0 * F * (L - a) / (b * s)); }
};

// Evaluates designs with a function; counts designs and cycles, fails or interrupts on request.
class FunctionEvaluator : public OptDesignEvaluator {
 public:
  using Function = std::function<OptEvaluation(const std::vector<double>&)>;
  explicit FunctionEvaluator(Function f) : f_(std::move(f)) {}
  std::vector<OptEvaluation> Evaluate(const std::vector<std::vector<double>>& designs, bool withSteps) override {
    std::vector<OptEvaluation> out;
    for (std::size_t d = 0; d < designs.size(); ++d) {
      const bool failHere = cycles == failAtCycle && (failStepOnly ? d > 0 : d == 0);
      if (failHere) {
        OptEvaluation broken;
        broken.reason = "the part could not be rebuilt";
        out.push_back(broken);
      } else {
        out.push_back(f_(designs[d]));
      }
    }
    stepsSeen += withSteps ? static_cast<int>(designs.size()) - 1 : 0;
    ++cycles;
    return out;
  }
  bool CanStep() const override { return canStep; }
  bool Interrupted() override { return cycles >= interruptAtCycle; }
  void CycleDone(const OptCycle& c) override { done.push_back(c.index); }

  int cycles = 0;
  int stepsSeen = 0;
  int failAtCycle = -1;
  bool failStepOnly = false;
  int interruptAtCycle = 1000;
  bool canStep = true;
  std::vector<int> done;

 private:
  Function f_;
};

OptEvaluation CantileverResponses(const Cantilever& c, const std::vector<double>& x) {
  OptEvaluation e;
  e.ok = true;
  e.objective = c.Mass(x[0]);
  e.constraints = {c.Stress(x[0])};
  return e;
}

OptParameters Settings(int cycles) {
  OptParameters p;
  p.shapeMaxCycles = cycles;
  p.relativeObjectiveChange = 1e-4;
  p.absoluteObjectiveChange = 0.0;
  p.relativeVariableChange = 1e-4;
  p.constraintViolatedTolerance = 1e-4;
  p.maxConstraintViolation = 0.003;
  return p;
}

enum class Algorithm { Mma, Slsqp, Cobyla };

TEST(OptRun, CantileverReachesTheClosedFormThickness) {
  const Cantilever c;
  const double start = 0.012;
  for (Algorithm algorithm : {Algorithm::Mma, Algorithm::Slsqp, Algorithm::Cobyla}) {
    SCOPED_TRACE(static_cast<int>(algorithm));
    FunctionEvaluator evaluator([&c](const std::vector<double>& x) { return CantileverResponses(c, x); });
    evaluator.canStep = algorithm != Algorithm::Cobyla;
    OptShapeRun run({{"T", 0.004, 0.03, start}}, {{"stress", -OptBounds::kUnbounded, c.s}},
                    Settings(algorithm == Algorithm::Cobyla ? 40 : 15));
    run.UseSlsqp(algorithm == Algorithm::Slsqp);
    const int code = run.Run(evaluator);
    EXPECT_EQ(code, OptExitConverged) << run.ExitMessage();
    ASSERT_EQ(run.FinalDesign().size(), 1u);
    EXPECT_NEAR(run.FinalDesign()[0] / c.Optimum(), 1.0, 0.003);
    EXPECT_EQ(evaluator.cycles, static_cast<int>(run.Cycles().size()));
    EXPECT_EQ(evaluator.done.size(), run.Cycles().size());
    if (algorithm == Algorithm::Cobyla) {
      EXPECT_STREQ(run.Algorithm(), "COBYLA");
      EXPECT_EQ(evaluator.stepsSeen, 0);
      EXPECT_TRUE(run.Cycles().front().objectiveSensitivity.empty());
      continue;
    }
    EXPECT_LE(run.Cycles().size(), 16u);
    EXPECT_EQ(evaluator.stepsSeen, evaluator.cycles) << "one step per variable and cycle";
    // Forward differences at cycle 0: dsigma/dT = -2 sigma / T, dm/dT = m / T.
    const OptCycle& first = run.Cycles().front();
    EXPECT_EQ(first.design[0], start);
    EXPECT_NEAR(first.constraintSensitivity[0][0] / (-2.0 * c.Stress(start) / start), 1.0, 0.01);
    EXPECT_NEAR(first.objectiveSensitivity[0] / (c.Mass(start) / start), 1.0, 1e-6);
    EXPECT_NEAR(first.LocalTrend(first.constraintSensitivity[0][0], 0, first.constraints[0]), -2.0, 0.02);
  }
}

// Two variables: least (x - 1)^2 + (y - 2)^2 with x + y <= 2 lies at (0.5, 1.5).
TEST(OptRun, TwoVariablesMeetALinearConstraint) {
  FunctionEvaluator evaluator([](const std::vector<double>& x) {
    OptEvaluation e;
    e.ok = true;
    e.objective = (x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2);
    e.constraints = {x[0] + x[1]};
    return e;
  });
  OptShapeRun run({{"x", 0.0, 3.0, 0.2}, {"y", 0.0, 3.0, 0.2}}, {{"sum", -OptBounds::kUnbounded, 2.0}}, Settings(30));
  EXPECT_EQ(run.Run(evaluator), OptExitConverged) << run.ExitMessage();
  EXPECT_NEAR(run.FinalDesign()[0], 0.5, 0.01);
  EXPECT_NEAR(run.FinalDesign()[1], 1.5, 0.01);
  EXPECT_EQ(evaluator.stepsSeen, 2 * evaluator.cycles);
}

// A plate (length 200 mm, thickness 10 mm) pulled with 20 kN, its width W and hole diameter D the
// variables: least mass with the stress at the hole, Kt(D/W) F / ((W - D) T) (Heywood's factor on
// the net section), at most the limit. Remeshing every design adds noise to that stress that a
// small forward-difference step turns into a gradient of the wrong size and sign; `noise` is its
// size relative to the stress, a fixed pseudo-random function of the design.
struct HolePlate {
  double L = 200.0, T = 10.0, F = 20000.0, density = 7.85e-6, noise = 0.0;
  double Mass(double W, double D) const { return density * T * (L * W - std::acos(-1.0) * D * D / 4.0); }
  double Stress(double W, double D) const {
    const double r = D / W;
    const double kt = 3.0 - 3.14 * r + 3.667 * r * r - 1.527 * r * r * r;
    const double hash = std::sin(12.9898 * W + 78.233 * D) * 43758.5453;
    return kt * F / ((W - D) * T) * (1.0 + noise * 2.0 * (hash - std::floor(hash) - 0.5));
  }
  OptEvaluation Responses(const std::vector<double>& x) const {
    OptEvaluation e;
    e.ok = true;
    e.objective = Mass(x[0], x[1]);
    e.constraints = {Stress(x[0], x[1])};
    return e;
  }
};

// Whatever the optimiser's last moves, the run's last recorded cycle is its final design, within
// the maximum violation whenever a cycle was (the least mass of those unless the run converged);
// with none, the cycle nearest to it.
TEST(OptRun, TheFinalDesignIsTheBestFeasibleCycleAndRecordedLast) {
  struct Case {
    const char* what;
    double noise;
    double limit;
    bool feasible;                 // some design in the bounds meets the limit
    int fewestCycles, mostCycles;  // runs with each design-cycle limit between
  };
  const Case cases[] = {
      {"exact responses", 0.0, 90.0, true, 10, 10},
      {"remeshing noise", 0.03, 90.0, true, 10, 10},
      {"strong remeshing noise", 0.08, 90.0, true, 10, 10},
      {"a limit no design meets", 0.03, 20.0, false, 10, 10},
      // Some of these end with the records' allocation full: recording the final design grows it.
      {"remeshing noise, fewer cycles", 0.03, 90.0, true, 1, 9},
  };
  for (const Case& k : cases)
    for (int maxCycles = k.fewestCycles; maxCycles <= k.mostCycles; ++maxCycles) {
      SCOPED_TRACE(std::string(k.what) + ", cycles " + std::to_string(maxCycles));
      HolePlate plate;
      plate.noise = k.noise;
      FunctionEvaluator evaluator([&plate](const std::vector<double>& x) { return plate.Responses(x); });
      OptParameters p = Settings(maxCycles);
      p.maxConstraintViolation = 0.003;
      OptShapeRun run({{"Width", 60.0, 110.0, 100.0}, {"HoleD", 20.0, 45.0, 30.0}},
                      {{"stress", -OptBounds::kUnbounded, k.limit}}, p);
      const int code = run.Run(evaluator);
      ASSERT_TRUE(code == OptExitConverged || code == OptExitNotConverged) << run.ExitMessage();
      const std::vector<OptCycle>& cycles = run.Cycles();
      const OptCycle& last = cycles.back();
      EXPECT_EQ(last.design, run.FinalDesign());
      EXPECT_EQ(evaluator.done.back(), last.index) << "the evaluator heard of the final record";
      EXPECT_EQ(last.constraints[0], plate.Stress(last.design[0], last.design[1]));
      double leastViolation = cycles.front().maxConstraint, leastFeasibleMass = 1e30;
      for (const OptCycle& c : cycles) {
        leastViolation = std::min(leastViolation, c.maxConstraint);
        if (c.maxConstraint <= p.maxConstraintViolation) leastFeasibleMass = std::min(leastFeasibleMass, c.objective);
      }
      if (k.feasible) {
        EXPECT_LE(last.maxConstraint, p.maxConstraintViolation) << run.ExitMessage();
        // A converged run ends on its converged design; else the least feasible mass is final.
        if (code != OptExitConverged) {
          EXPECT_EQ(last.objective, leastFeasibleMass);
        }
      } else {
        EXPECT_EQ(code, OptExitNotConverged);
        EXPECT_EQ(last.maxConstraint, leastViolation);
      }
      if (code == OptExitConverged) {
        EXPECT_EQ(static_cast<int>(cycles.size()), evaluator.cycles) << "nothing recorded twice";
      }
    }
}

// The objective weighs against the constraints by its relative change, as they do by theirs:
// mass in grams or in kilograms, the run visits the same designs.
TEST(OptRun, TheObjectivesUnitsDoNotChangeTheRun) {
  const HolePlate plate;
  std::vector<std::vector<OptCycle>> runs;
  for (double unit : {1.0, 1000.0}) {
    FunctionEvaluator evaluator([&plate, unit](const std::vector<double>& x) {
      OptEvaluation e = plate.Responses(x);
      e.objective *= unit;
      return e;
    });
    OptShapeRun run({{"Width", 60.0, 110.0, 100.0}, {"HoleD", 20.0, 45.0, 30.0}},
                    {{"stress", -OptBounds::kUnbounded, 90.0}}, Settings(10));
    run.Run(evaluator);
    runs.push_back(run.Cycles());
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (std::size_t k = 0; k < runs[0].size(); ++k)
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(runs[0][k].design[i], runs[1][k].design[i], 1e-6) << "cycle " << k;
}

// With remeshing noise on the stress, steps of the remeshed size end on lighter designs than tiny
// ones, over many noise patterns (each a slightly longer plate).
TEST(OptRun, RemeshedStepsOutrunTheNoise) {
  auto meanFinalMass = [](double stepFraction) {
    double sum = 0.0;
    const int patterns = 20;
    for (int k = 0; k < patterns; ++k) {
      HolePlate plate;
      plate.noise = 0.03;
      plate.L += 0.37 * k;
      FunctionEvaluator evaluator([&plate](const std::vector<double>& x) { return plate.Responses(x); });
      OptShapeRun run({{"Width", 60.0, 110.0, 100.0}, {"HoleD", 20.0, 45.0, 30.0}},
                      {{"stress", -OptBounds::kUnbounded, 90.0}}, Settings(10));
      run.SetStepFraction(stepFraction);
      run.Run(evaluator);
      sum += run.Cycles().back().objective / plate.Mass(100.0, 30.0);
    }
    return sum / patterns;
  };
  const double tiny = meanFinalMass(1e-3), remeshed = meanFinalMass(kOptRemeshedStepFraction);
  EXPECT_LT(remeshed, tiny - 0.02) << "final mass over the starting one: " << remeshed << " against " << tiny;
}

TEST(OptRun, StepsStayInsideTheBounds) {
  OptShapeRun run({{"T", 1.0, 3.0, 2.0}}, {}, Settings(5));
  EXPECT_GT(run.Step(0, 1.0), 0.0);
  EXPECT_NEAR(run.Step(0, 1.0), 2e-3, 1e-12) << "relative to the range";
  EXPECT_LT(run.Step(0, 3.0), 0.0) << "at the upper bound the step goes down";
  EXPECT_LE(3.0 - 1e-3 + run.Step(0, 3.0 - 1e-3), 3.0);
}

TEST(OptRun, EndingsAndTheirFinalDesigns) {
  const Cantilever c;
  struct Case {
    const char* what;
    int failAtCycle;
    bool failStepOnly;
    int interruptAtCycle;
    int sensitivityOnly;
    int maxCycles;
    int code;
    int recordedCycles;  // -1: not checked
    const char* message;
  };
  const Case cases[] = {
      {"a cycle fails after good ones", 3, false, 1000, 0, 15, OptExitStopped, 3, "could not be rebuilt (cycle 3)"},
      {"a step of a cycle fails", 2, true, 1000, 0, 15, OptExitStopped, 2, "a sensitivity step"},
      {"the starting design fails", 0, false, 1000, 0, 15, OptExitNothingUsable, 0, "(cycle 0)"},
      {"interrupted before the start", -1, false, 0, 0, 15, OptExitNothingUsable, 0, "interrupted"},
      {"interrupted after two cycles", -1, false, 2, 0, 15, OptExitStopped, 2, "interrupted"},
      {"sensitivity only", -1, false, 1000, 1, 15, OptExitLastDesign, 1, "last design"},
      {"one design cycle allowed", -1, false, 1000, 0, 1, OptExitNotConverged, 2, "without convergence"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FunctionEvaluator evaluator([&c](const std::vector<double>& x) { return CantileverResponses(c, x); });
    evaluator.failAtCycle = k.failAtCycle;
    evaluator.failStepOnly = k.failStepOnly;
    evaluator.interruptAtCycle = k.interruptAtCycle;
    OptParameters p = Settings(k.maxCycles);
    p.sensitivityOnly = k.sensitivityOnly;
    OptShapeRun run({{"T", 0.004, 0.03, 0.012}}, {{"stress", -OptBounds::kUnbounded, c.s}}, p);
    EXPECT_EQ(run.Run(evaluator), k.code);
    EXPECT_EQ(run.ExitCode(), k.code);
    EXPECT_NE(run.ExitMessage().find(k.message), std::string::npos) << run.ExitMessage();
    EXPECT_EQ(static_cast<int>(run.Cycles().size()), k.recordedCycles);
    if (k.code == OptExitStopped) {
      EXPECT_EQ(run.FinalDesign(), run.Cycles().back().design) << "the last good design is final";
    }
    if (k.code == OptExitNothingUsable) {
      EXPECT_EQ(run.FinalDesign(), std::vector<double>{0.012});
    }
    if (k.sensitivityOnly) {
      EXPECT_EQ(run.Cycles().front().objectiveSensitivity.size(), 1u);
    }
  }
}

// A final design over its limit says so in the exit message: by how much (its own largest scaled
// constraint) and what the run accepts. A run may converge a little over its limit, within the
// maximum violation, as one from below does here.
TEST(OptRun, AFinalDesignOverItsLimitSaysByHowMuchAndTheTolerance) {
  const Cantilever c;
  enum Side { Within = -1, Either = 0, Over = 1 };
  struct Case {
    const char* what;
    double start;  // thickness, as a fraction of the closed-form optimum
    double limit;  // stress limit, as a fraction of c.s
    int sensitivityOnly;
    int code;
    Side side;  // of the final design to its limit
  };
  const Case cases[] = {
      {"sensitivity only, the start 1 % over", 0.995, 1.0, 1, OptExitLastDesign, Over},
      {"sensitivity only, the start within", 1.2, 1.0, 1, OptExitLastDesign, Within},
      {"converged from below the limit, a little over it", 1.5, 1.0, 0, OptExitConverged, Over},
      {"converged from above the limit", 0.9, 1.0, 0, OptExitConverged, Either},
      {"a limit no design in the bounds meets", 1.0, 0.01, 0, OptExitNotConverged, Over},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FunctionEvaluator evaluator([&c](const std::vector<double>& x) { return CantileverResponses(c, x); });
    OptParameters p = Settings(15);
    p.sensitivityOnly = k.sensitivityOnly;
    OptShapeRun run({{"T", 0.004, 0.03, k.start * c.Optimum()}}, {{"stress", -OptBounds::kUnbounded, k.limit * c.s}},
                    p);
    ASSERT_EQ(run.Run(evaluator), k.code) << run.ExitMessage();
    const std::string& message = run.ExitMessage();
    const OptCycle& final = run.Cycles().back();
    ASSERT_EQ(final.design, run.FinalDesign());
    const double over = c.Stress(final.design[0]) / (k.limit * c.s) - 1.0;
    if (k.side != Either) {
      ASSERT_EQ(over > 0.0, k.side == Over) << over;
    }
    const std::string says = "; the final design exceeds a constraint limit by ";
    const std::size_t at = message.find(says);
    if (over <= 0.0) {
      EXPECT_EQ(at, std::string::npos) << message;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << message;
    const double percent = std::strtod(message.c_str() + at + says.size(), nullptr);
    EXPECT_NEAR(percent, 100.0 * over, 0.005 * 100.0 * over) << message;
    EXPECT_NE(message.find(" % (the run accepts up to 0.3 %)"), std::string::npos) << message;
  }
}

TEST(OptRun, ProblemsThatCannotRunAreNamed) {
  struct Case {
    std::vector<OptRunVariable> variables;
    std::vector<OptRunConstraint> constraints;
    const char* message;
  };
  const double inf = OptBounds::kUnbounded;
  const Case cases[] = {
      {{}, {}, "no design variables"},
      {{{"T", 1.0, inf, 2.0}}, {}, "two finite bounds"},
      {{{"T", 2.0, 1.0, 1.5}}, {}, "two finite bounds"},
      {{{"T", 1.0, 2.0, 2.5}}, {}, "outside its bounds"},
      {{{"T", 1.0, 2.0, std::nan("")}}, {}, "outside its bounds"},
      {{{"T", 1.0, 2.0, 1.5}}, {{"s", -inf, 1e-12}}, "below 1e-10"},
      {{{"T", 1.0, 2.0, 1.5}}, {{"s", -inf, inf}}, "no bound"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.message);
    FunctionEvaluator evaluator([](const std::vector<double>&) { return OptEvaluation{}; });
    OptShapeRun run(k.variables, k.constraints, Settings(5));
    EXPECT_EQ(run.Run(evaluator), OptExitNotRun);
    EXPECT_NE(run.ExitMessage().find(k.message), std::string::npos) << run.ExitMessage();
    EXPECT_EQ(evaluator.cycles, 0);
  }
}

TEST(OptRun, ScaledConstraintsUseTheLimitsSize) {
  EXPECT_DOUBLE_EQ(OptScaledConstraint({"u", -OptBounds::kUnbounded, 200.0}, 220.0), 0.1);
  EXPECT_DOUBLE_EQ(OptScaledConstraint({"l", -50.0, OptBounds::kUnbounded}, -45.0), -0.1);
  EXPECT_DOUBLE_EQ(OptScaledConstraint({"both", 10.0, 20.0}, 5.0), 0.5);
  EXPECT_EQ(OptScaledRows({{"both", 10.0, 20.0}, {"u", -OptBounds::kUnbounded, 1.0}}).size(), 3u);
}

// Evaluates on the thread that polls, remembering which threads it was called on.
class ThreadCheckingEvaluator : public FunctionEvaluator {
 public:
  using FunctionEvaluator::FunctionEvaluator;
  std::vector<OptEvaluation> Evaluate(const std::vector<std::vector<double>>& designs, bool withSteps) override {
    threads.push_back(std::this_thread::get_id());
    return FunctionEvaluator::Evaluate(designs, withSteps);
  }
  void CycleDone(const OptCycle& c) override {
    threads.push_back(std::this_thread::get_id());
    FunctionEvaluator::CycleDone(c);
  }
  std::vector<std::thread::id> threads;
};

TEST(OptBackgroundRun, StartReturnsAtOnceAndOnlyThePollingThreadEvaluates) {
  const Cantilever c;
  ThreadCheckingEvaluator evaluator([&c](const std::vector<double>& x) { return CantileverResponses(c, x); });
  OptBackgroundRun run(std::make_unique<OptShapeRun>(std::vector<OptRunVariable>{{"T", 0.004, 0.03, 0.012}},
                                                     std::vector<OptRunConstraint>{{"s", -OptBounds::kUnbounded, c.s}},
                                                     Settings(15)));
  run.Start(evaluator);
  EXPECT_EQ(evaluator.cycles, 0) << "nothing is evaluated before the host polls";
  while (!run.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(run.Run().ExitCode(), OptExitConverged) << run.Run().ExitMessage();
  EXPECT_NEAR(run.Run().FinalDesign()[0] / c.Optimum(), 1.0, 0.003);
  EXPECT_EQ(evaluator.done.size(), run.Run().Cycles().size()) << "every cycle reaches the host";
  ASSERT_FALSE(evaluator.threads.empty());
  for (std::thread::id id : evaluator.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(OptBackgroundRun, StoppingEndsTheRunWithItsLastGoodDesign) {
  const Cantilever c;
  FunctionEvaluator evaluator([&c](const std::vector<double>& x) { return CantileverResponses(c, x); });
  evaluator.interruptAtCycle = 2;
  OptBackgroundRun run(std::make_unique<OptShapeRun>(std::vector<OptRunVariable>{{"T", 0.004, 0.03, 0.012}},
                                                     std::vector<OptRunConstraint>{{"s", -OptBounds::kUnbounded, c.s}},
                                                     Settings(15)));
  run.Start(evaluator);
  while (!run.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(run.Run().ExitCode(), OptExitStopped) << run.Run().ExitMessage();
  EXPECT_EQ(run.Run().Cycles().size(), 2u);
  EXPECT_EQ(run.Run().FinalDesign(), run.Run().Cycles().back().design);
  {
    // A run destroyed while its optimiser waits for a design stops without it.
    FunctionEvaluator idle([&c](const std::vector<double>& x) { return CantileverResponses(c, x); });
    OptBackgroundRun abandoned(std::make_unique<OptShapeRun>(std::vector<OptRunVariable>{{"T", 0.004, 0.03, 0.012}},
                                                             std::vector<OptRunConstraint>{}, Settings(15)));
    abandoned.Start(idle);
  }
}

// Answers a cycle's designs over several polls, one more design ready at each call, as solver
// processes ending one by one would.
class SpreadEvaluator : public FunctionEvaluator {
 public:
  using FunctionEvaluator::FunctionEvaluator;
  bool Begin(const std::vector<std::vector<double>>& designs, bool withSteps,
             std::vector<OptEvaluation>& out) override {
    threads.push_back(std::this_thread::get_id());
    answers_ = Evaluate(designs, withSteps);
    left_ = answers_.size();
    return Continue(out);
  }
  bool Continue(std::vector<OptEvaluation>& out) override {
    threads.push_back(std::this_thread::get_id());
    ++continues;
    if (left_ > 0) --left_;
    if (left_ > 0) return false;
    out = answers_;
    return true;
  }
  std::vector<std::thread::id> threads;
  int continues = 0;

 private:
  std::vector<OptEvaluation> answers_;
  std::size_t left_ = 0;
};

// Designs answered over several polls give the cycles of designs answered at once, evaluated on
// the polling thread only; a poll hands over what is ready and returns.
TEST(OptBackgroundRun, DesignsAnsweredOverSeveralPollsGiveTheSameCycles) {
  const Cantilever c;
  const std::vector<OptRunVariable> variables{{"T", 0.004, 0.03, 0.012}, {"b", 0.02, 0.06, 0.04}};
  auto responses = [&c](const std::vector<double>& x) {
    OptEvaluation e;
    e.ok = true;
    e.objective = c.density * c.L * x[0] * x[1];
    e.constraints = {6.0 * c.F * (c.L - c.a) / (x[1] * x[0] * x[0])};
    return e;
  };
  auto run = [&](OptDesignEvaluator& evaluator) {
    OptBackgroundRun background(std::make_unique<OptShapeRun>(
        variables, std::vector<OptRunConstraint>{{"s", -OptBounds::kUnbounded, c.s}}, Settings(15)));
    background.Start(evaluator);
    while (!background.Poll()) {}
    return std::make_pair(background.Run().Cycles(), background.Run().ExitCode());
  };
  FunctionEvaluator atOnce(responses);
  SpreadEvaluator spread(responses);
  const auto [expected, expectedCode] = run(atOnce);
  const auto [cycles, code] = run(spread);
  EXPECT_EQ(code, expectedCode);
  ASSERT_GE(expected.size(), 2u);
  ASSERT_EQ(cycles.size(), expected.size());
  for (std::size_t k = 0; k < cycles.size(); ++k) {
    EXPECT_EQ(cycles[k].design, expected[k].design) << k;
    EXPECT_EQ(cycles[k].objective, expected[k].objective) << k;
    EXPECT_EQ(cycles[k].constraints, expected[k].constraints) << k;
    EXPECT_EQ(cycles[k].objectiveSensitivity, expected[k].objectiveSensitivity) << k;
    EXPECT_EQ(cycles[k].constraintSensitivity, expected[k].constraintSensitivity) << k;
  }
  // Three designs a cycle (the design and two steps), one handed over per Continue.
  EXPECT_EQ(spread.continues, 3 * spread.cycles);
  for (std::thread::id id : spread.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// The maximum shear of a stress state is half the spread of its principal values: sigma / 2 in
// uniaxial tension, tau in pure shear, none under hydrostatic pressure. The extreme over nodes
// skips nodes without values, and finds nothing when none has one.
TEST(OptResponses, MaximumShearIsHalfThePrincipalSpread) {
  struct State {
    long node;
    double vonMises, p1, p2, p3;
  };
  const State states[] = {
      {1, 100.0, 100.0, 0.0, 0.0},    // uniaxial tension sigma = 100
      {2, 69.282, 40.0, 0.0, -40.0},  // pure shear tau = 40 (von Mises sqrt(3) tau)
      {3, 0.0, -30.0, -30.0, -30.0},  // hydrostatic pressure 30
  };
  FerResult stress(FerQtyStress);
  std::vector<long> ids;
  std::vector<double> values;
  for (const State& s : states) {
    ids.push_back(s.node);
    // von Mises, P1-P3, then six components the maximum shear does not read.
    for (double v : {s.vonMises, s.p1, s.p2, s.p3, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}) values.push_back(v);
  }
  stress.SetNodalData(0, ids, values);
  const struct {
    std::vector<long> nodes;
    bool largest;
    bool found;
    double expected;
  } cases[] = {
      {{1}, true, true, 50.0},       {{2}, true, true, 40.0},       {{3}, true, true, 0.0},
      {{1, 2, 3}, true, true, 50.0}, {{1, 2, 3}, false, true, 0.0}, {{2, 99}, true, true, 40.0},
      {{99}, true, false, 0.0},      {{}, false, false, 0.0},
  };
  for (const auto& c : cases) {
    double value = -1.0;
    EXPECT_EQ(OptNodeExtreme(stress, 0, kOptMaxShear, c.nodes, c.largest, value), c.found) << c.nodes.size();
    if (c.found) {
      EXPECT_DOUBLE_EQ(value, c.expected) << c.nodes.size();
    }
  }
  double none = 0.0;
  EXPECT_FALSE(OptNodeExtreme(stress, 1, kOptMaxShear, {1}, true, none)) << "no such subset";
}

// Results read on a system's own axes turn onto them: on axes turned 45 degrees about Z a uniaxial
// stress of 100 along X is 50 along each new axis with a shear of -50, a displacement (1, 2, 3)
// reads (3/sqrt2, 1/sqrt2, 3); on a cylinder's axes a node on its Y axis has its radial axis along
// Y, so a stress of 80 along Y is radial. Components the same on any axes pass through.
TEST(OptResponses, ComponentsOnAxesOfTheirOwnAreTurned) {
  const double h = std::sqrt(0.5);
  const OptNodeAxes turned{CaeVector(h, h, 0), CaeVector(-h, h, 0), CaeVector(0, 0, 1)};
  CaeVector cylinder[3];
  CaeCoordSysCylindric().LocalAxesAt(CaeVector(0, 2, 0), cylinder);
  const OptNodeAxes radial{cylinder[0], cylinder[1], cylinder[2]};

  FerResult stress(FerQtyStress);
  // Node 1: 100 along X; node 2: 80 along Y (von Mises, P1-P3, XX, YY, ZZ, XY, YZ, ZX).
  stress.SetNodalData(0, {1, 2}, {100, 100, 0, 0, 100, 0, 0, 0, 0, 0, 80, 80, 0, 0, 0, 80, 0, 0, 0, 0});
  FerResult displacement(FerQtyDisplacement);
  displacement.SetNodalData(0, {1}, {1, 2, 3, std::sqrt(14.0)});
  const struct {
    const FerResult* result;
    long node;
    const OptNodeAxes* axes;
    int component;
    double expected;
  } cases[] = {
      {&stress, 1, &turned, 4, 50.0},
      {&stress, 1, &turned, 5, 50.0},
      {&stress, 1, &turned, 6, 0.0},
      {&stress, 1, &turned, 7, -50.0},
      {&stress, 1, &turned, 8, 0.0},
      {&stress, 1, &turned, 0, 100.0},
      {&stress, 2, &radial, 4, 80.0},
      {&stress, 2, &radial, 5, 0.0},
      {&stress, 2, &radial, 7, 0.0},
      {&displacement, 1, &turned, 0, 3 * h},
      {&displacement, 1, &turned, 1, h},
      {&displacement, 1, &turned, 2, 3.0},
      {&displacement, 1, &turned, 3, std::sqrt(14.0)},
  };
  for (const auto& c : cases) {
    double value = 0.0;
    ASSERT_TRUE(OptNodeExtremeOnAxes(*c.result, 0, c.component, {c.node}, {*c.axes}, true, value))
        << c.node << " " << c.component;
    EXPECT_NEAR(value, c.expected, 1e-12) << c.node << " " << c.component;
  }
  // The extreme over both nodes, each on its own axes; axes that do not match the nodes read nothing.
  double value = 0.0;
  EXPECT_TRUE(OptNodeExtremeOnAxes(stress, 0, 4, {1, 2}, {turned, radial}, true, value));
  EXPECT_NEAR(value, 80.0, 1e-12);
  EXPECT_TRUE(OptNodeExtremeOnAxes(stress, 0, 4, {1, 2}, {turned, radial}, false, value));
  EXPECT_NEAR(value, 50.0, 1e-12);
  EXPECT_FALSE(OptNodeExtremeOnAxes(stress, 0, 4, {1, 2}, {turned}, true, value));
}

// The run's cycles written to a result case, saved as a history file and read back into a fresh one.
TEST_F(FeaTest, OptHistorySurvivesSaveAndInitialize) {
  const Cantilever c;
  FunctionEvaluator evaluator([&c](const std::vector<double>& x) { return CantileverResponses(c, x); });
  OptShapeRun run({{"T", 0.004, 0.03, 0.012}}, {{"stress", -OptBounds::kUnbounded, c.s}}, Settings(15));
  ASSERT_EQ(run.Run(evaluator), OptExitConverged);
  auto prepared = [] {
    auto results = std::make_unique<OptResultCase>(CaeString("OptResults1"));
    results->NewObjective()->SetName(CaeString("mass"));
    results->NewMaxConstraint()->SetName(CaeString("max"));
    results->NewResVariable()->SetName(CaeString("T"));
    results->NewResConstraint()->SetName(CaeString("stress"));
    return results;
  };
  auto saved = prepared();
  for (const OptCycle& cycle : run.Cycles()) OptRecordCycle(*saved, cycle);
  // Counted after the starting design, as the cycle lists number them.
  EXPECT_EQ(saved->NumCycles(), static_cast<int>(run.Cycles().size()) - 1);
  EXPECT_TRUE(saved->HasSensitivity());
  kestrum::test::TempDir dir;
  const CaeString file((dir / "run.history").string().c_str());
  ASSERT_EQ(saved->SaveData(file), 1);

  auto read = prepared();
  ASSERT_EQ(read->InitializeData(file), 1);
  EXPECT_EQ(read->Initialized(), 1);
  ASSERT_EQ(read->NumCycles(), saved->NumCycles());
  for (int k = 0; k <= read->NumCycles(); ++k) {
    EXPECT_EQ(read->Objective(k), saved->Objective(k));
    EXPECT_EQ(read->ResultVariable(0)->Value(k), saved->ResultVariable(0)->Value(k));
    EXPECT_EQ(read->ResultConstraint(0)->Value(k), saved->ResultConstraint(0)->Value(k));
    EXPECT_EQ(read->ResultConstraint(0)->Sensitivity(k, 0), saved->ResultConstraint(0)->Sensitivity(k, 0));
    EXPECT_EQ(read->MaxConstraint(k), saved->MaxConstraint(k));
  }

  // The graphs of cycle 0's sensitivities: dsigma/dT = -2 sigma / T, its local trend -2, and dm/dT
  // times T's range (26 mm) is the mass's linearised change over the range.
  std::unique_ptr<CaeGraph> trend(read->ConstraintLocalTrendGraph(0, nullptr, 0));
  ASSERT_NE(trend, nullptr);
  double x = -1, y = 0;
  ASSERT_TRUE(trend->GetPolyLine(0)->GetPoint(x, y, 0));
  EXPECT_EQ(x, 0.0);
  EXPECT_NEAR(y, -2.0, 0.02);
  std::unique_ptr<CaeGraph> sensitivity(read->ObjectiveSensitivityGraph(nullptr, 1, 0.0));
  ASSERT_NE(sensitivity, nullptr);
  ASSERT_TRUE(sensitivity->GetPolyLine(0)->GetPoint(x, y, 0));
  read->ResultVariable(0)->lower = 0.004;
  read->ResultVariable(0)->upper = 0.03;
  std::unique_ptr<CaeGraph> ranged(read->ObjectiveSensitivityGraph(nullptr, 1, 0.0));
  ASSERT_TRUE(ranged->GetPolyLine(0)->GetPoint(x, y, 0));
  EXPECT_NEAR(y, c.Mass(0.012) / 0.012 * 0.026, 1e-6);
  std::unique_ptr<CaeGraph> byVariable(read->VariableSensitivityGraph(0, nullptr, 0));
  ASSERT_TRUE(byVariable->GetPolyLine(0)->GetPoint(x, y, 0));
  EXPECT_NEAR(y / (-2.0 * c.Stress(0.012) / 0.012), 1.0, 0.01);
  EXPECT_EQ(read->VariableSensitivityGraph(1, nullptr, 0), nullptr) << "no second variable";
  OptResultCase empty(CaeString("empty"));
  empty.NewObjective();
  EXPECT_EQ(empty.ObjectiveLocalTrendGraph(nullptr, 0, 0.0), nullptr) << "no sensitivities recorded";

  // The file says what its columns are: a case whose records the model has since changed (here a
  // constraint and a variable gone) reads the run's own.
  auto changed = std::make_unique<OptResultCase>(CaeString("changed"));
  changed->NewObjective()->SetName(CaeString("volume"));
  ASSERT_EQ(changed->InitializeData(file), 1);
  ASSERT_EQ(changed->NumResultVariable(), 1);
  ASSERT_EQ(changed->NumResultConstraint(), 1);
  EXPECT_EQ(changed->Objective()->Name(), CaeString("mass"));
  EXPECT_EQ(changed->ResultConstraint(0)->Name(), CaeString("stress"));
  EXPECT_EQ(changed->ResultConstraint(0)->Value(changed->NumCycles()),
            saved->ResultConstraint(0)->Value(saved->NumCycles()));

  // A file without them (as runs wrote before) whose counts differ from the records is refused and
  // leaves the case uninitialised.
  const auto bare = dir / "bare.history";
  ASSERT_TRUE(Succeeded(opt_history::Start(bare, 1, 1)));
  for (const OptCycle& cycle : run.Cycles()) ASSERT_TRUE(Succeeded(opt_history::Append(bare, cycle)));
  auto other = std::make_unique<OptResultCase>(CaeString("other"));
  other->NewObjective();
  EXPECT_EQ(other->InitializeData(CaeString(bare.string().c_str())), 0);
  EXPECT_EQ(other->Initialized(), 0);
  EXPECT_TRUE(Logged(1, "does not match"));
}

// What each column is goes into the file word by word, whatever the texts hold.
TEST_F(FeaTest, OptHistoryRecordsKeepTheirTextsAndBounds) {
  using Kind = opt_history::Record::Kind;
  const std::vector<opt_history::Record> written = {
      {Kind::Objective, 0, -OptBounds::kUnbounded, OptBounds::kUnbounded, "Mass of the part", "Mass", "kg", ""},
      {Kind::Max, 0, 0.0, 0.0, "Maximum constraint", "", "", ""},
      {Kind::Variable, 1, 4.0, 30.0, "T", "", "mm", ""},
      {Kind::Variable, 2, -1e-300, 1e300, "100% =width", "", "", ""},
      {Kind::Constraint, 1, -OptBounds::kUnbounded, 150.0, "Top\tface\nline", "von Mises", "MPa", "Load case 1"},
      {Kind::Constraint, 2, 0.5, 2.0, "Fr\xc3\xa9quence", "%41", "=", "%"},
  };
  kestrum::test::TempDir dir;
  const auto file = dir / "run.history";
  ASSERT_TRUE(Succeeded(opt_history::Start(file, 2, 2, written)));
  OptCycle cycle;
  cycle.design = {10.0, 1.0};
  cycle.constraints = {100.0, 1.0};
  ASSERT_TRUE(Succeeded(opt_history::Append(file, cycle)));
  const std::string text = kestrum::test::readFile(file);
  EXPECT_NE(text.find("record constraint 1 -1e+20 150 =Top%09face%0Aline =von%20Mises =MPa =Load%20case%201\n"),
            std::string::npos)
      << text;
  std::vector<opt_history::Record> read;
  auto cycles = opt_history::Read(file, &read);
  ASSERT_TRUE(cycles.ok()) << cycles.problem().Describe();
  ASSERT_EQ(cycles->size(), 1u);
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(written[i].name);
    EXPECT_EQ(read[i].kind, written[i].kind);
    EXPECT_EQ(read[i].id, written[i].id);
    EXPECT_EQ(read[i].lower, written[i].lower);
    EXPECT_EQ(read[i].upper, written[i].upper);
    EXPECT_EQ(read[i].name, written[i].name);
    EXPECT_EQ(read[i].response, written[i].response);
    EXPECT_EQ(read[i].unit, written[i].unit);
    EXPECT_EQ(read[i].resultCase, written[i].resultCase);
  }
}

TEST_F(FeaTest, DamagedHistoryFilesNameTheirLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"", 1, "not a history file"},
      {"kestrum-optimisation-history 7\n", 1, "version 7"},
      {"kestrum-optimisation-history 1\nvariables -1\n", 2, "variables N"},
      {"kestrum-optimisation-history 1\nvariables 99999999\n", 2, "variables N"},
      {"kestrum-optimisation-history 1\nvariables 1\nconstraints 1\ncycle 0 objective 1 max 0 design 2\n", 4,
       "constraints"},
      {"kestrum-optimisation-history 1\nvariables 1\nconstraints 0\ncycle 0 objective nan max 0 design 2 "
       "constraints\n",
       4, "objective"},
      {"kestrum-optimisation-history 1\nvariables 1\nconstraints 0\ncycle 1 objective 1 max 0 design 2 "
       "constraints\n",
       4, "cycle 0"},
      {"kestrum-optimisation-history 1\nvariables 1\nconstraints 0\ncycle 0 objective 1 max 0 design 2 "
       "constraints sensitivity\n",
       4, "sensitivities"},
      {"kestrum-optimisation-history 1\nvariables 1\nconstraints 0\ncycle 0 objective 1 max 0 design 2 "
       "constraints extra\n",
       4, "sensitivities"},

      // Records: a kind, three numbers and four "=" words each; as many variables and constraints
      // as the counts say; only before the cycles.
      {"kestrum-optimisation-history 2\nvariables 1\nconstraints 0\nrecord parameter 1 0 1 =T = = =\n", 4,
       "record KIND"},
      {"kestrum-optimisation-history 2\nvariables 1\nconstraints 0\nrecord variable 1 0 inf =T = = =\n", 4,
       "record KIND"},
      {"kestrum-optimisation-history 2\nvariables 1\nconstraints 0\nrecord variable 1 0 1 T = = =\n", 4, "record KIND"},
      {"kestrum-optimisation-history 2\nvariables 1\nconstraints 0\nrecord variable 1 0 1 =T%4 = = =\n", 4,
       "record KIND"},
      {"kestrum-optimisation-history 2\nvariables 1\nconstraints 0\nrecord variable 1 0 1 =T%G1 = = =\n", 4,
       "record KIND"},
      {"kestrum-optimisation-history 2\nvariables 1\nconstraints 0\nrecord variable 1 0 1 =T = = = =\n", 4,
       "record KIND"},
      {"kestrum-optimisation-history 2\nvariables 1\nconstraints 0\nrecord variable 1 0 1 =T = =\n", 4, "record KIND"},
      {"kestrum-optimisation-history 2\nvariables 1\nconstraints 0\nrecord variable 1 0 1 =T = = =\n"
       "record variable 2 0 1 =U = = =\ncycle 0 objective 1 max 0 design 2 constraints\n",
       3, "records describe"},
      {"kestrum-optimisation-history 2\nvariables 1\nconstraints 0\ncycle 0 objective 1 max 0 design 2 "
       "constraints\nrecord variable 1 0 1 =T = = =\n",
       5, "cycle 1"},
  };
  kestrum::test::TempDir dir;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    const auto file = dir / "bad.history";
    std::ofstream(file, std::ios::binary) << k.text;
    auto cycles = opt_history::Read(file);
    ASSERT_FALSE(cycles.ok());
    EXPECT_EQ(cycles.problem().line, k.line);
    EXPECT_NE(cycles.problem().message.find(k.message), std::string::npos) << cycles.problem().message;
  }
  EXPECT_FALSE(opt_history::Read(dir / "missing.history").ok());
}

}  // namespace
