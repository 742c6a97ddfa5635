// Shape optimisation runs on NLopt, their records and their history file.
#include "fea/OptRun.h"

#include <nlopt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <sstream>

#include "kestrum/atomic_file.h"

namespace {

// A limit smaller than this cannot scale its constraint.
constexpr double kSmallestLimit = 1e-10;

// A fraction (not negative) as a percentage, whatever the locale and with no exponent: three
// significant digits ("0.131 %"), whole from 100 on ("3233 %").
std::string Percent(double fraction) {
  // For example, a fraction of 0.00131 gives "0.131 %" and 32.33 gives "3233 %". Nonzero values
  // under 0.001 % are worded rather than printed, so that the general format never needs an
  // exponent.
  const double percent = 100.0 * fraction;
  if (percent > 0.0 && percent < 0.001) return "less than 0.001 %";
  char text[64];
  const auto written = percent < 100.0 ? std::to_chars(text, text + sizeof text, percent, std::chars_format::general, 3)
                                       : std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed, 0);
  return std::string(text, written.ptr) + " %";
}

}  // namespace

// Codes with no case here, such as OptExitNotRun, fall to "could not run".
const char* OptExitText(int code) {
  switch (code) {
    case OptExitRunning: return "running";
    case OptExitConverged: return "converged";
    case OptExitNotConverged: return "ended without convergence";
    case OptExitLastDesign: return "ended with the last design";
    case OptExitStopped: return "stopped: the last good design is final";
    case OptExitNothingUsable: return "stopped before a design was evaluated";
    default: return "could not run";
  }
}

// The elasticity (dr/dx)·x/r: for example, a sensitivity of 2 at a design value of 5 with a
// response of 20 gives 0.5. A zero response or a variable index outside the design gives 0 rather
// than dividing or indexing out of range.
double OptCycle::LocalTrend(double sensitivity, int variable, double response) const {
  if (response == 0.0 || variable < 0 || variable >= static_cast<int>(design.size())) return 0.0;
  return sensitivity * design[static_cast<std::size_t>(variable)] / response;
}

// The violation is measured as a fraction of the limit's size, positive when the limit is
// exceeded, and the larger of the two sides is kept. For example, an upper limit of 100 with a
// value of 110 gives 0.1, and a lower limit of 50 with a value of 40 gives 0.2. A constraint with
// no finite bound gives -kUnbounded.
double OptScaledConstraint(const OptRunConstraint& c, double value) {
  double scaled = -OptBounds::kUnbounded;
  if (OptBounds::HasBound(c.upper))
    scaled = std::max(scaled, (value - c.upper) / std::max(std::fabs(c.upper), kSmallestLimit));
  if (OptBounds::HasBound(c.lower))
    scaled = std::max(scaled, (c.lower - value) / std::max(std::fabs(c.lower), kSmallestLimit));
  return scaled;
}

// Each finite bound gets one row, the upper before the lower for each constraint.
// OptShapeRunCallbacks::Constraints rebuilds this list and relies on the same order for NLopt's
// result indices.
std::vector<OptScaledRow> OptScaledRows(const std::vector<OptRunConstraint>& constraints) {
  std::vector<OptScaledRow> rows;
  for (std::size_t j = 0; j < constraints.size(); ++j) {
    if (OptBounds::HasBound(constraints[j].upper)) rows.push_back({static_cast<int>(j), true, constraints[j].upper});
    if (OptBounds::HasBound(constraints[j].lower)) rows.push_back({static_cast<int>(j), false, constraints[j].lower});
  }
  return rows;
}

// The result is empty when the problem can run, and otherwise the first problem found. Limits
// below kSmallestLimit in size are refused because constraints are divided by their limit.
std::string OptCheckProblem(const std::vector<OptRunVariable>& variables,
                            const std::vector<OptRunConstraint>& constraints) {
  if (variables.empty()) return "the model has no design variables";
  for (const OptRunVariable& v : variables) {
    if (!OptBounds::HasBound(v.lower) || !OptBounds::HasBound(v.upper) || !(v.lower < v.upper))
      return "design variable \"" + v.name + "\" needs two finite bounds, the lower below the upper";
    if (!std::isfinite(v.start) || v.start < v.lower || v.start > v.upper)
      return "design variable \"" + v.name + "\" starts outside its bounds";
  }
  for (const OptRunConstraint& c : constraints) {
    for (double limit : {c.lower, c.upper})
      if (OptBounds::HasBound(limit) && std::fabs(limit) < kSmallestLimit)
        return "constraint \"" + c.name + "\" has a limit below 1e-10 in size";
    if (!OptBounds::HasBound(c.lower) && !OptBounds::HasBound(c.upper))
      return "constraint \"" + c.name + "\" has no bound";
  }
  return {};
}

// --- OptShapeRun -----------------------------------------------------------------------------

struct OptShapeRunCallbacks {
  // NLopt's objective callback. A null cycle means the run was stopped, so the largest double is
  // returned. The gradient is the evaluated sensitivity times objectiveScale_, or all zeros when
  // no sensitivities were taken.
  static double Objective(unsigned n, const double* x, double* gradient, void* data) {
    auto* run = static_cast<OptShapeRun*>(data);
    const OptCycle* cycle = run->Cycle(x);
    if (!cycle) return std::numeric_limits<double>::max();
    if (gradient)
      for (unsigned i = 0; i < n; ++i)
        gradient[i] = cycle->objectiveSensitivity.empty() ? 0.0 : cycle->objectiveSensitivity[i] * run->objectiveScale_;
    return cycle->objective * run->objectiveScale_;
  }

  // NLopt's vector constraint callback, where a result of 0 or less is satisfied. An upper row
  // gives (value - limit)/|limit| and a lower row gives (limit - value)/|limit|. The gradient is
  // row-major (r * n + i), with the same sign and scale. Without a cycle every result and gradient
  // entry is 0.
  static void Constraints(unsigned m, double* result, unsigned n, const double* x, double* gradient, void* data) {
    auto* run = static_cast<OptShapeRun*>(data);
    const OptCycle* cycle = run->Cycle(x);
    const std::vector<OptScaledRow> rows = OptScaledRows(run->constraints_);
    for (unsigned r = 0; r < m; ++r) {
      // `m` is the row count registered in Optimise, and the rows come from the same unchanged
      // constraints_, so the two lists match.
      const OptScaledRow& row = rows[r];
      const double sign = row.upperSide ? 1.0 : -1.0;
      const double scale = std::max(std::fabs(row.limit), kSmallestLimit);
      const auto j = static_cast<std::size_t>(row.constraint);
      result[r] = cycle ? sign * (cycle->constraints[j] - row.limit) / scale : 0.0;
      if (!gradient) continue;
      for (unsigned i = 0; i < n; ++i)
        gradient[r * n + i] =
            cycle && !cycle->constraintSensitivity.empty() ? sign * cycle->constraintSensitivity[j][i] / scale : 0.0;
    }
  }
};

OptShapeRun::OptShapeRun(std::vector<OptRunVariable> variables, std::vector<OptRunConstraint> constraints,
                         const OptParameters& parameters)
    : variables_(std::move(variables)), constraints_(std::move(constraints)), parameters_(parameters) {
  // final_ holds the starting design until a run chooses another.
  for (const OptRunVariable& v : variables_) final_.push_back(v.start);
}

// The forward step is stepFraction_ of the variable's range, and it becomes backward when it would
// pass the upper bound. For example, with a range of 0 to 10, a fraction of 0.01 and a value of
// 9.95, the step of 0.1 would reach 10.05, so -0.1 is returned.
double OptShapeRun::Step(int variable, double value) const {
  const OptRunVariable& v = variables_[static_cast<std::size_t>(variable)];
  const double step = stepFraction_ * (v.upper - v.lower);
  return value + step <= v.upper ? step : -step;
}

double OptShapeRun::MaxConstraint(const std::vector<double>& values) const {
  // `values` holds one entry per constraint. With no constraints the design counts as exactly at
  // its limits.
  if (constraints_.empty()) return 0.0;
  double worst = -OptBounds::kUnbounded;
  for (std::size_t j = 0; j < constraints_.size(); ++j)
    worst = std::max(worst, OptScaledConstraint(constraints_[j], values[j]));
  return worst;
}

const OptCycle* OptShapeRun::Cycle(const double* x) {
  const std::size_t n = variables_.size();
  // NLopt calls the objective and the constraints at the same x. Reusing the last cycle means each
  // design is evaluated once.
  if (!cycles_.empty() && std::equal(x, x + n, cycles_.back().design.begin())) return &cycles_.back();
  // Forcing NLopt to stop makes nlopt_optimize return, and the null cycle tells the callbacks to
  // answer neutral values meanwhile.
  auto stop = [this] {
    nlopt_force_stop(static_cast<nlopt_opt>(optimiser_));
    return nullptr;
  };
  if (failed_ || interrupted_) return stop();
  // The cycle limit is enforced here as well as through maxeval, since forced stops and repeated
  // points make the two counts differ.
  if (static_cast<int>(cycles_.size()) >= maxCycles_) return stop();
  if (evaluator_->Interrupted()) {
    interrupted_ = true;
    return stop();
  }
  OptCycle cycle;
  cycle.index = static_cast<int>(cycles_.size());
  cycle.design.assign(x, x + n);
  // The base design is first, followed by one copy per variable with only that variable stepped.
  std::vector<std::vector<double>> designs{cycle.design};
  std::vector<double> steps(n, 0.0);
  if (steps_) {
    for (std::size_t i = 0; i < n; ++i) {
      steps[i] = Step(static_cast<int>(i), x[i]);
      designs.push_back(cycle.design);
      designs.back()[i] += steps[i];
    }
  }
  const std::vector<OptEvaluation> answers = evaluator_->Evaluate(designs, steps_);
  auto broken = [&](const OptEvaluation& e) { return !e.ok || e.constraints.size() != constraints_.size(); };
  const auto bad = std::find_if(answers.begin(), answers.end(), broken);
  // The evaluator must answer once per design, in order, and each answer must give one value per
  // constraint. Any other answer ends the run.
  if (answers.size() != designs.size() || bad != answers.end()) {
    failed_ = true;
    failure_ = answers.size() != designs.size() ? std::string("the evaluator answered the wrong number of designs")
               : bad->ok                        ? std::string("the evaluator answered the wrong number of responses")
                                                : bad->reason;
    // An answer other than the first belongs to a stepped design, and the message says so.
    if (bad != answers.end() && bad != answers.begin()) failure_ = "a sensitivity step: " + failure_;
    failure_ += " (cycle " + std::to_string(cycle.index) + ")";
    return stop();
  }
  const OptEvaluation& base = answers.front();
  cycle.objective = base.objective;
  cycle.constraints = base.constraints;
  cycle.maxConstraint = MaxConstraint(base.constraints);
  if (steps_) {
    cycle.objectiveSensitivity.resize(n);
    cycle.constraintSensitivity.assign(constraints_.size(), std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
      const OptEvaluation& stepped = answers[1 + i];
      // Forward difference: for example, a base of 10, a stepped value of 10.3 and a step of 0.1
      // give 3.
      cycle.objectiveSensitivity[i] = (stepped.objective - base.objective) / steps[i];
      for (std::size_t j = 0; j < constraints_.size(); ++j)
        cycle.constraintSensitivity[j][i] = (stepped.constraints[j] - base.constraints[j]) / steps[i];
    }
  }
  cycles_.push_back(std::move(cycle));
  lastGood_ = static_cast<int>(cycles_.size()) - 1;
  // The evaluator sees each cycle once, as soon as it is recorded and before the convergence test.
  evaluator_->CycleDone(cycles_.back());
  // The run's own convergence test between successive designs: NLopt's MMA tests its criteria only
  // between outer iterations, and solver noise can keep it in inner ones for the rest of the cycles.
  if (cycles_.size() > 1 && Converged(cycles_[cycles_.size() - 2], cycles_.back())) {
    converged_ = true;
    nlopt_force_stop(static_cast<nlopt_opt>(optimiser_));
  }
  return &cycles_.back();
}

bool OptShapeRun::Converged(const OptCycle& previous, const OptCycle& current) const {
  // A design beyond the accepted violation never counts as converged. A tolerance of 0 or less
  // switches its own test off.
  if (current.maxConstraint > MaxViolation()) return false;
  const double change = std::fabs(current.objective - previous.objective);
  const bool objective = (parameters_.relativeObjectiveChange > 0 &&
                          change <= parameters_.relativeObjectiveChange * std::fabs(current.objective)) ||
                         (parameters_.absoluteObjectiveChange > 0 && change <= parameters_.absoluteObjectiveChange);
  // The variables test needs every variable to change by no more than its relative tolerance. For
  // example, with a tolerance of 1e-3, moving from 2.000 to 2.0015 passes, since 0.0015 ≤ 0.002.
  bool variables = parameters_.relativeVariableChange > 0;
  for (std::size_t i = 0; i < current.design.size() && variables; ++i)
    variables = std::fabs(current.design[i] - previous.design[i]) <=
                parameters_.relativeVariableChange * std::fabs(current.design[i]);
  return objective || variables;
}

int OptShapeRun::Run(OptDesignEvaluator& evaluator) {
  Optimise(evaluator);
  // Every usable ending records its final design last.
  if (OptExitLeftDesign(exitCode_) && !cycles_.empty()) exitMessage_ += Overshoot(cycles_.back());
  return exitCode_;
}

std::string OptShapeRun::Overshoot(const OptCycle& final) const {
  // The note is empty when the final design meets every limit. For example, a maxConstraint of
  // 0.012 reads "exceeds ... by 1.2 %".
  if (!(final.maxConstraint > 0.0)) return {};
  return "; the final design exceeds a constraint limit by " + Percent(final.maxConstraint) +
         " (the run accepts up to " + Percent(MaxViolation()) + ")";
}

int OptShapeRun::Optimise(OptDesignEvaluator& evaluator) {
  evaluator_ = &evaluator;
  // Bad variables or constraints end the run before any optimiser is created.
  if (const std::string problem = OptCheckProblem(variables_, constraints_); !problem.empty()) {
    exitCode_ = OptExitNotRun;
    exitMessage_ = problem;
    return exitCode_;
  }
  // When the evaluator can step, sensitivities come from forward differences, so gradient
  // algorithms can be used. Otherwise COBYLA needs none.
  steps_ = evaluator.CanStep();
  const auto n = static_cast<unsigned>(variables_.size());
  const bool sensitivityOnly = parameters_.sensitivityOnly != 0;
  // The starting design is one extra cycle: for example, shapeMaxCycles = 20 allows 21. A
  // sensitivity-only run allows just one.
  maxCycles_ = sensitivityOnly ? 1 : std::max(1, parameters_.shapeMaxCycles) + 1;
  const nlopt_algorithm algorithm = !steps_ ? NLOPT_LN_COBYLA : slsqp_ ? NLOPT_LD_SLSQP : NLOPT_LD_MMA;
  algorithm_ = !steps_ ? "COBYLA" : slsqp_ ? "SLSQP" : "MMA";
  nlopt_opt opt = nlopt_create(algorithm, n);
  if (!opt) {
    exitCode_ = OptExitNotRun;
    exitMessage_ = "the optimiser could not be created";
    return exitCode_;
  }
  // Cycle reads optimiser_ to force stops, so it must be set before any evaluation.
  optimiser_ = opt;
  std::vector<double> lower, upper, x;
  for (const OptRunVariable& v : variables_) {
    lower.push_back(v.lower);
    upper.push_back(v.upper);
    x.push_back(v.start);
  }
  nlopt_set_lower_bounds(opt, lower.data());
  nlopt_set_upper_bounds(opt, upper.data());
  nlopt_set_min_objective(opt, &OptShapeRunCallbacks::Objective, this);
  const std::vector<OptScaledRow> rows = OptScaledRows(constraints_);
  if (!rows.empty()) {
    const std::vector<double> tolerances(rows.size(), std::max(0.0, parameters_.constraintViolatedTolerance));
    // Every row gets the same non-negative tolerance, in the scaled units of the constraint
    // callback.
    nlopt_add_inequality_mconstraint(opt, static_cast<unsigned>(rows.size()), &OptShapeRunCallbacks::Constraints, this,
                                     tolerances.data());
  }
  nlopt_set_maxeval(opt, maxCycles_);
  if (parameters_.relativeObjectiveChange > 0) nlopt_set_ftol_rel(opt, parameters_.relativeObjectiveChange);
  // The objective as the optimiser sees it: relative to the starting design's, as the constraints
  // are relative to their limits, so that its units do not weigh it against them.
  if (!sensitivityOnly) {
    // The start is evaluated before NLopt runs so that objectiveScale_ is known before NLopt sees
    // any objective. NLopt's first call at the same x reuses this cycle. When the starting
    // objective is nearly zero, objectiveScale_ keeps its earlier value.
    const OptCycle* start = Cycle(x.data());
    if (start && std::fabs(start->objective) > kSmallestLimit) objectiveScale_ = 1.0 / std::fabs(start->objective);
  }
  if (parameters_.absoluteObjectiveChange > 0)
    nlopt_set_ftol_abs(opt, parameters_.absoluteObjectiveChange * objectiveScale_);
  if (parameters_.relativeVariableChange > 0) nlopt_set_xtol_rel(opt, parameters_.relativeVariableChange);
  if (!steps_) {
    std::vector<double> initialStep;
    // COBYLA's first moves are a tenth of each variable's range.
    for (const OptRunVariable& v : variables_) initialStep.push_back(0.1 * (v.upper - v.lower));
    nlopt_set_initial_step(opt, initialStep.data());
  }

  double best = 0.0;
  nlopt_result result = NLOPT_SUCCESS;
  if (sensitivityOnly) {
    // One evaluation at the start gives the responses, along with their sensitivities when the
    // evaluator can step.
    Cycle(x.data());
  } else if (!failed_ && !interrupted_) {  // the starting design was evaluated above
    result = nlopt_optimize(opt, x.data(), &best);
  }
  nlopt_destroy(opt);
  optimiser_ = nullptr;

  // A negative lastGood_ means no cycle was recorded.
  if (lastGood_ < 0) {
    exitCode_ = failed_ || interrupted_ || cycles_.empty() ? OptExitNothingUsable : OptExitNotRun;
    exitMessage_ = failed_ ? failure_ : interrupted_ ? std::string("interrupted (cycle 0)") : OptExitText(exitCode_);
    return exitCode_;
  }
  if (failed_ || interrupted_) {
    exitCode_ = OptExitStopped;
    // A failed or interrupted run keeps the last design it fully evaluated.
    final_ = cycles_[static_cast<std::size_t>(lastGood_)].design;
    exitMessage_ = failed_ ? failure_ : "interrupted (cycle " + std::to_string(cycles_.size()) + ")";
    return exitCode_;
  }
  if (sensitivityOnly) {
    exitCode_ = OptExitLastDesign;
    final_ = cycles_.front().design;
    exitMessage_ = OptExitText(exitCode_);
    return exitCode_;
  }
  // NLopt answers the best feasible design it met; the recorded cycle of that design decides.
  if (converged_) {
    // Cycle's own test has passed, so the newest cycle is final.
    final_ = cycles_.back().design;
    exitCode_ = OptExitConverged;
    exitMessage_ = OptExitText(exitCode_);
    return exitCode_;
  }
  // Forced stops come from Cycle, and a round-off ending still leaves usable cycles. Every other
  // negative result is a failure.
  if (result < 0 && result != NLOPT_FORCED_STOP && result != NLOPT_ROUNDOFF_LIMITED) {
    exitCode_ = OptExitNotRun;
    exitMessage_ = std::string("the optimiser failed: ") + nlopt_result_to_string(result);
    return exitCode_;
  }
  const bool criterion = result == NLOPT_FTOL_REACHED || result == NLOPT_XTOL_REACHED || result == NLOPT_SUCCESS;
  const std::size_t chosen = FinalCycle();
  const OptCycle& final = cycles_[chosen];
  final_ = final.design;
  // The run counts as converged only when NLopt met a tolerance, its returned x is the chosen
  // cycle's design, and that design is within the accepted violation.
  exitCode_ =
      criterion && final.design == x && final.maxConstraint <= MaxViolation() ? OptExitConverged : OptExitNotConverged;
  exitMessage_ = OptExitText(exitCode_);
  if (chosen + 1 != cycles_.size()) {
    // The last recorded cycle is the run's final design to whoever reads the records: the chosen
    // design is recorded again as that cycle, with the responses it had.
    exitMessage_ += "; the final design is cycle " + std::to_string(final.index) + "'s";
    // `final` refers into cycles_, which push_back may reallocate.
    OptCycle again = final;  // a copy: the push may move the cycles
    again.index = static_cast<int>(cycles_.size());
    cycles_.push_back(std::move(again));
    evaluator.CycleDone(cycles_.back());
  }
  return exitCode_;
}

double OptShapeRun::MaxViolation() const { return std::max(0.0, parameters_.maxConstraintViolation); }

// A feasible cycle beats an infeasible one. Among feasible cycles the lower objective wins, and
// among infeasible ones the smaller violation wins. For example, with cycles (objective 5,
// infeasible), (7, feasible) and (6, feasible), cycle 2 is chosen.
std::size_t OptShapeRun::FinalCycle() const {
  std::size_t best = 0;
  for (std::size_t k = 1; k < cycles_.size(); ++k) {
    const OptCycle& c = cycles_[k];
    const OptCycle& b = cycles_[best];
    const bool feasible = c.maxConstraint <= MaxViolation();
    const bool bestFeasible = b.maxConstraint <= MaxViolation();
    // Ties go to the later cycle, the optimiser's latest word on the design.
    if (feasible && bestFeasible   ? c.objective <= b.objective
        : feasible || bestFeasible ? feasible
                                   : c.maxConstraint <= b.maxConstraint)
      best = k;
  }
  return best;
}

// --- records -------------------------------------------------------------------------------

void OptRecordCycle(OptResultCase& results, const OptCycle& cycle) {
  // Values are stored at the cycle's index, and sensitivities under the variable's index. Records
  // beyond the cycle's own counts are skipped.
  const int k = cycle.index;
  if (OptResultData* objective = results.Objective()) {
    objective->SetValue(k, cycle.objective);
    for (std::size_t i = 0; i < cycle.objectiveSensitivity.size(); ++i)
      objective->SetSensitivity(k, static_cast<int>(i), cycle.objectiveSensitivity[i]);
  }
  if (OptResultData* max = results.MaxConstraintRecord()) max->SetValue(k, cycle.maxConstraint);
  for (int i = 0; i < results.NumResultVariable() && i < static_cast<int>(cycle.design.size()); ++i)
    results.ResultVariable(i)->SetValue(k, cycle.design[static_cast<std::size_t>(i)]);
  for (int j = 0; j < results.NumResultConstraint() && j < static_cast<int>(cycle.constraints.size()); ++j) {
    OptResultData* record = results.ResultConstraint(j);
    const auto jj = static_cast<std::size_t>(j);
    record->SetValue(k, cycle.constraints[jj]);
    if (jj < cycle.constraintSensitivity.size())
      for (std::size_t i = 0; i < cycle.constraintSensitivity[jj].size(); ++i)
        record->SetSensitivity(k, static_cast<int>(i), cycle.constraintSensitivity[jj][i]);
  }
  results.SetHasHistory(1);
  if (!cycle.objectiveSensitivity.empty()) results.SetHasSensitivity(1);
  // The cycle count only grows, to the largest index recorded.
  results.NumCycles(std::max(results.NumCycles(), k));
}

namespace {

// Copies the describing fields of a result record, to be written as a history "record" line.
opt_history::Record HistoryRecord(opt_history::Record::Kind kind, const OptResultData& data) {
  opt_history::Record r;
  r.kind = kind;
  r.id = data.Id();
  r.lower = data.lower;
  r.upper = data.upper;
  r.name = data.Name().Str();
  r.response = data.responseText.Str();
  r.unit = data.unitText.Str();
  r.resultCase = data.anlRCName.Str();
  return r;
}

// The reverse of HistoryRecord: it sets the fields a history record gives on a newly created
// record.
void AdoptRecord(OptResultData* data, const opt_history::Record& r) {
  data->SetId(r.id);
  data->lower = r.lower;
  data->upper = r.upper;
  data->Name(CaeString(r.name));
  data->responseText = CaeString(r.response);
  data->unitText = CaeString(r.unit);
  data->anlRCName = CaeString(r.resultCase);
}

}  // namespace

std::vector<opt_history::Record> OptHistoryRecords(const OptResultCase& results) {
  using Kind = opt_history::Record::Kind;
  // The order is the objective, the maximum constraint, the variables, then the constraints.
  std::vector<opt_history::Record> records;
  if (const OptResultData* objective = results.Objective())
    records.push_back(HistoryRecord(Kind::Objective, *objective));
  if (const OptResultData* max = results.MaxConstraintRecord()) records.push_back(HistoryRecord(Kind::Max, *max));
  for (int i = 0; i < results.NumResultVariable(); ++i)
    records.push_back(HistoryRecord(Kind::Variable, *results.ResultVariable(i)));
  for (int j = 0; j < results.NumResultConstraint(); ++j)
    records.push_back(HistoryRecord(Kind::Constraint, *results.ResultConstraint(j)));
  return records;
}

void OptAdoptHistoryRecords(OptResultCase& results, const std::vector<opt_history::Record>& records) {
  using Kind = opt_history::Record::Kind;
  // The existing records are dropped, and new ones are made in the order of the list.
  results.ClearRecords();
  for (const opt_history::Record& r : records) {
    switch (r.kind) {
      case Kind::Objective: AdoptRecord(results.NewObjective(), r); break;
      case Kind::Max: AdoptRecord(results.NewMaxConstraint(), r); break;
      case Kind::Variable: AdoptRecord(results.NewResVariable(), r); break;
      case Kind::Constraint: AdoptRecord(results.NewResConstraint(), r); break;
    }
  }
}

// --- history file --------------------------------------------------------------------------

namespace opt_history {
namespace {

constexpr const char* kMagic = "kestrum-optimisation-history";

std::string Line(const OptCycle& c) {
  std::ostringstream out;
  // The classic locale and 17 significant digits make each double read back exactly with a '.'
  // decimal point. Read parses the same word order.
  out.imbue(std::locale::classic());
  out.precision(17);
  out << "cycle " << c.index << " objective " << c.objective << " max " << c.maxConstraint << " design";
  for (double x : c.design) out << ' ' << x;
  out << " constraints";
  for (double v : c.constraints) out << ' ' << v;
  if (!c.objectiveSensitivity.empty()) {
    out << " sensitivity";
    for (double s : c.objectiveSensitivity) out << ' ' << s;
    // The n objective sensitivities come first, then each constraint's n sensitivities, row by
    // row.
    for (const auto& row : c.constraintSensitivity)
      for (double s : row) out << ' ' << s;
  }
  out << '\n';
  return out.str();
}

kestrum::Problem At(const std::filesystem::path& file, int line, const std::string& message) {
  return kestrum::Problem{message, file.string(), line};
}

constexpr const char* kKindWords[] = {"objective", "max", "variable", "constraint"};

// A text as one word: "=" then the text with '%', blanks, controls and bytes past ASCII as %XX.
std::string Encoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string word = "=";
  for (unsigned char c : text) {
    if (c > ' ' && c < 127 && c != '%') {
      word += static_cast<char>(c);
    } else {
      word += '%';
      word += kHex[c >> 4];
      word += kHex[c & 15];
    }
  }
  return word;
}

bool Decoded(const std::string& word, std::string& text) {
  // Only uppercase hex digits are accepted, and a '%' without two digits after it makes the word
  // invalid.
  if (word.empty() || word[0] != '=') return false;
  text.clear();
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (word[i] != '%') {
      text += word[i];
      continue;
    }
    if (i + 2 >= word.size()) return false;
    int value = 0;
    for (std::size_t k = i + 1; k <= i + 2; ++k) {
      const char h = word[k];
      const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    text += static_cast<char>(value);
    i += 2;
  }
  return true;
}

std::string RecordLine(const Record& r) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(17);
  // The kind word is chosen by the enum's value, so kKindWords must follow the order of
  // Record::Kind.
  out << "record " << kKindWords[static_cast<int>(r.kind)] << ' ' << r.id << ' ' << r.lower << ' ' << r.upper << ' '
      << Encoded(r.name) << ' ' << Encoded(r.response) << ' ' << Encoded(r.unit) << ' ' << Encoded(r.resultCase)
      << '\n';
  return out.str();
}

// One "record" line after its first word; false when it is not one.
bool ReadRecord(std::istringstream& in, Record& r) {
  // The kind is the position of its word in kKindWords. Bounds must be finite, and there must be
  // exactly four encoded words with nothing after them.
  std::string kind;
  if (!(in >> kind)) return false;
  const auto* found = std::find(std::begin(kKindWords), std::end(kKindWords), kind);
  if (found == std::end(kKindWords)) return false;
  r.kind = static_cast<Record::Kind>(found - std::begin(kKindWords));
  if (!(in >> r.id >> r.lower >> r.upper) || !std::isfinite(r.lower) || !std::isfinite(r.upper)) return false;
  std::string words[4];
  for (std::string& word : words)
    if (!(in >> word)) return false;
  std::string extra;
  if (in >> extra) return false;
  return Decoded(words[0], r.name) && Decoded(words[1], r.response) && Decoded(words[2], r.unit) &&
         Decoded(words[3], r.resultCase);
}

// Reads `count` finite numbers after `word`.
bool Numbers(std::istringstream& in, const char* word, std::size_t count, std::vector<double>& out) {
  // `out` is resized to `count` first, so a failure leaves it partly filled.
  std::string w;
  if (!(in >> w) || w != word) return false;
  out.assign(count, 0.0);
  for (double& v : out)
    if (!(in >> v) || !std::isfinite(v)) return false;
  return true;
}

}  // namespace

// The header is the magic word with kVersion, then the variable and constraint counts, then one
// line per record. The whole text is passed to writeFileAtomically.
kestrum::Status Start(const std::filesystem::path& file, int variables, int constraints,
                      const std::vector<Record>& records) {
  std::ostringstream out;
  out << kMagic << ' ' << kVersion << "\nvariables " << variables << "\nconstraints " << constraints << '\n';
  for (const Record& record : records) out << RecordLine(record);
  std::string error;
  if (!kestrum::writeFileAtomically(file, out.str(), &error)) return At(file, 0, error);
  return kestrum::Ok();
}

kestrum::Status Append(const std::filesystem::path& file, const OptCycle& cycle) {
  // The existing text is read whole and written back through writeFileAtomically with the new line
  // added, rather than appended in place.
  std::ifstream in(file, std::ios::binary);
  if (!in) return At(file, 0, "cannot read the history file");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text += Line(cycle);
  std::string error;
  if (!kestrum::writeFileAtomically(file, text, &error)) return At(file, 0, error);
  return kestrum::Ok();
}

// The three header lines must come in order. Records may appear only before the first cycle, and
// blank lines are skipped. Cycles must be numbered 0, 1, 2 and so on, below kMaxCycles. Every
// error names its line.
kestrum::Result<std::vector<OptCycle>> Read(const std::filesystem::path& file, std::vector<Record>* records) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return At(file, 0, "cannot open the history file");
  std::string text;
  int lineNumber = 0;
  auto next = [&](std::istringstream& line) {
    if (!std::getline(in, text)) return false;
    ++lineNumber;
    line = std::istringstream(text);
    line.imbue(std::locale::classic());
    return true;
  };
  std::istringstream line;
  std::string word;
  int version = 0, variables = -1, constraints = -1;
  if (!next(line) || !(line >> word >> version) || word != kMagic) return At(file, 1, "not a history file");
  if (version < 1 || version > kVersion) return At(file, 1, "history version " + std::to_string(version) + " unknown");
  if (!next(line) || !(line >> word >> variables) || word != "variables" || variables < 0 || variables > kMaxVariables)
    return At(file, lineNumber, "expected \"variables N\" (0 to " + std::to_string(kMaxVariables) + ")");
  if (!next(line) || !(line >> word >> constraints) || word != "constraints" || constraints < 0 ||
      constraints > kMaxConstraints)
    return At(file, lineNumber, "expected \"constraints M\" (0 to " + std::to_string(kMaxConstraints) + ")");
  const auto n = static_cast<std::size_t>(variables);
  const auto m = static_cast<std::size_t>(constraints);
  std::vector<Record> described;
  std::size_t describedVariables = 0, describedConstraints = 0;
  std::vector<OptCycle> cycles;
  while (next(line)) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    line >> word;  // the line is not blank: it has a first word
    if (cycles.empty() && word == "record") {
      Record r;
      // At most one record per variable and per constraint, plus the objective and the maximum
      // constraint.
      if (!ReadRecord(line, r) || described.size() >= n + m + 2)
        return At(file, lineNumber, "expected \"record KIND ID LOWER UPPER =NAME =RESPONSE =UNIT =CASE\"");
      describedVariables += r.kind == Record::Kind::Variable;
      describedConstraints += r.kind == Record::Kind::Constraint;
      described.push_back(std::move(r));
      continue;
    }
    OptCycle c;
    std::vector<double> one;
    if (word != "cycle" || !(line >> c.index) || c.index != static_cast<int>(cycles.size()) || c.index >= kMaxCycles)
      return At(file, lineNumber, "expected \"cycle " + std::to_string(cycles.size()) + "\"");
    if (!Numbers(line, "objective", 1, one)) return At(file, lineNumber, "expected the objective");
    c.objective = one[0];
    if (!Numbers(line, "max", 1, one)) return At(file, lineNumber, "expected the maximum constraint");
    c.maxConstraint = one[0];
    if (!Numbers(line, "design", n, c.design)) return At(file, lineNumber, "expected the design's values");
    if (!Numbers(line, "constraints", m, c.constraints)) return At(file, lineNumber, "expected the constraints");
    if (line >> word) {
      std::vector<double> all;
      // The peeked word is pushed back so that Numbers can check that it is "sensitivity".
      line.seekg(-static_cast<std::streamoff>(word.size()), std::ios::cur);
      // That is n objective values followed by m rows of n, the order Line writes.
      if (!Numbers(line, "sensitivity", n + m * n, all)) return At(file, lineNumber, "expected the sensitivities");
      c.objectiveSensitivity.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
      for (std::size_t j = 0; j < m; ++j)
        c.constraintSensitivity.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(n + j * n),
                                             all.begin() + static_cast<std::ptrdiff_t>(n + (j + 1) * n));
    }
    if (line >> word) return At(file, lineNumber, "unexpected \"" + word + "\"");
    cycles.push_back(std::move(c));
  }
  if (!described.empty() && (describedVariables != n || describedConstraints != m))
    return At(file, 3,
              "the records describe other than " + std::to_string(n) + " variables and " + std::to_string(m) +
                  " constraints");
  // The records are handed out only when the whole file has been read.
  if (records) *records = std::move(described);
  return cycles;
}

}  // namespace opt_history
