#include "gui/dialogs/optimization/UIOptShapeJob.h"

#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "amg/CaeCoordSys.h"
#include "amg/CaeMaterial.h"
#include "cadInterface/CadInterface.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/AnlResltCase.h"
#include "fea/AnlWriter.h"
#include "fea/CaeElem.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "fea/MeshCarry.h"
#include "fea/OptBackgroundRun.h"
#include "fea/OptConceptJob.h"
#include "fea/OptModel.h"
#include "fea/OptResponses.h"
#include "fea/OptRun.h"
#include "fea/OptShapeField.h"
#include "gui/dialogs/optimization/UIOptDesignModel.h"
#include "gui/dialogs/optimization/UIOptResults.h"
#include "mfc/win32_files.h"

namespace {

// The undo step of a run's end.
constexpr char kEndStep[] = "CAEP_OPT_SHAPE_END";

// One constrained response of the run: a constraint on one analysis case (its subset in the
// results), in the order the result set records them.
struct ConstraintRow {
  OptConstraint* constraint;
  int subset;
};

// Density times meshed volume over the live sub-models.
double MeshedMass(AnlModel& model) {
  double mass = 0.0;
  for (int i = 0; i < model.NumSubModels(); ++i) {
    AnlSubModel* sub = model.GetSubModel(i);
    AmgMesh* mesh = sub && !sub->IsMarkedAsErased() ? sub->Mesh() : nullptr;
    if (!mesh || mesh->IsMarkedAsErased()) continue;
    // The density at the material's first temperature row.
    double props[CaeMaterial::kPropCount] = {};
    CaeArray<double> temperatures;
    const CaeMaterial* material = sub->GetMaterial();
    if (material && material->GetTemps(temperatures) > 0 && material->GetProp(temperatures[0], props))
      mass += props[CaeMaterial::kDensity] * OptMeshVolume(*mesh);
  }
  return mass;
}

double MeshedVolume(AnlModel& model) {
  double volume = 0.0;
  for (AmgMesh* mesh : model.LiveMeshes()) volume += OptMeshVolume(*mesh);
  return volume;
}

// The result component a response's flags name (global axes): stress and strain components are
// von Mises, P1-P3, XX, YY, ZZ, XY, YZ, ZX, and the maximum shear read from P1 and P3;
// displacements X, Y, Z, magnitude. -1: none.
int ResultComponent(OptResponseType type, int flags) {
  if (type == OptDisplacementMagnitude) return 3;
  if (type == OptDisplacement) {
    switch (flags) {
      case 1: return 0;
      case 2: return 1;
      case 4: return 2;
      default: return -1;
    }
  }
  switch (flags) {
    case 128: return 0;
    case 8: return 1;
    case 16: return 2;
    case 32: return 3;
    case 64: return kOptMaxShear;
    case 1: return 4;
    case 2: return 5;
    case 4: return 6;
    case 1 | 2: return 7;
    case 2 | 4: return 8;
    case 1 | 4: return 9;
    default: return -1;
  }
}

// Whether a component read on global axes is the function's: without a system, in an unmoved
// Cartesian one (what a constraint made without one keeps), or for a component the same on any
// axes (von Mises, principal values, maximum shear, displacement magnitude). Else it is read on
// the system's axes at each node.
bool OnGlobalAxes(const OptFunction& function, int component) {
  const CaeCoordSys* system = function.CoordSys();
  if (!system) return true;
  const OptResponseType type = function.ResponseType();
  if (type == OptDisplacementMagnitude) return true;
  if ((type == OptStress || type == OptStrain) && (component == kOptMaxShear || (component >= 0 && component <= 3)))
    return true;
  return std::string(system->KindName()) == "cartesian" && system->GetTransform().IsIdentity();
}

// Where the drawing keeps its external files (else beside the job's own files), so that the
// history moves with the drawing and is found again there when the drawing is opened.
std::string HistoryFile(const AnlJob& job) {
  const std::filesystem::path base(job.BaseName().Str());
  const AnlControl* control = AnlControl::GetCurrent();
  if (!control || control->Location().IsEmpty()) return base.string() + kUIOptHistoryEnding;
  const std::filesystem::path folder(control->Location().Str());
  std::error_code ignored;  // a folder that cannot be made fails the history's first write
  std::filesystem::create_directories(folder, ignored);
  return (folder / base.filename()).string() + kUIOptHistoryEnding;
}

FerQuantityType ResultQuantity(OptResponseType type) {
  switch (type) {
    case OptStress: return FerQtyStress;
    case OptStrain: return FerQtyStrain;
    default: return FerQtyDisplacement;
  }
}

// What reading one response of a solved design needs, taken from the design's own mesh before
// the next design replaces it: a value known at once (mass, volume), or the extreme of a result
// component over the nodes of the function's geometry.
struct ResponsePlan {
  const OptFunction* function = nullptr;
  bool known = false;
  bool readable = true;  // false: a response shape runs do not read
  int mode = 0;          // 1 and up: the value of that mode (a frequency or load factor)
  double value = 0.0;
  int analysis = 0;  // which of the run's analyses it is read from
  int subset = 0;    // the result case among that analysis' cases
  int component = 0;
  bool largest = true;
  std::vector<long> nodes;
  std::vector<OptNodeAxes> axes;  // one per node when read off the global axes
};

// One design of a cycle on its way: a solver job per analysis while they run, then its evaluation.
struct DesignSolve {
  std::vector<std::unique_ptr<AnlDrvJob>> jobs;
  std::vector<ResponsePlan> plans;  // the objective's, then one per constraint row
  OptEvaluation result;
  bool ended = false;
};

std::string NotRead(const OptFunction& function) {
  return "the response " + std::string(function.ResponseText().Str()) + " of " + function.Name().Str() +
         " is not read by shape runs";
}

// As many solver processes side by side as the process has cores, one equation-solver thread each.
int SolverSlots() { return AnlJob::UsableCores(); }

class ShapeWork : public AnlJobWork, public OptDesignEvaluator {
 public:
  ShapeWork(OptModel& model, AnlJob& job, OptResultCase& results, std::vector<UIOptVariableValue> start,
            std::vector<AnlResltCase*> cases, std::vector<ConstraintRow> rows, std::unique_ptr<OptShapeRun> run)
      : background_(std::make_unique<OptBackgroundRun>(std::move(run))),
        model_(model),
        simulation_(*model.AnlModel()),
        subModelsAtStart_(simulation_.NumSubModels()),
        meshesAtStart_(simulation_.LiveMeshes()),
        results_(results),
        base_(job.BaseName().Str()),
        resultsFile_(job.ResultsFile().Str()),
        history_(HistoryFile(job)),
        start_(std::move(start)),
        cases_(std::move(cases)),
        analyses_(OptRunAnalyses(model, cases_)),
        rows_(std::move(rows)),
        slots_(SolverSlots()) {}
  ~ShapeWork() override { StopSolvers(); }

  // --- AnlJobWork: on the host's thread, from the job's status refresh ---
  bool Advance() override {
    if (ended_) return true;
    if (!started_) {
      started_ = true;
      background_->Start(*this);
    }
    if (!background_->Poll()) return false;
    Finish();
    return true;
  }
  void Stop() override {
    stopped_ = true;
    background_->Stop();
    StopSolvers();
  }
  bool Usable() const override { return OptExitLeftDesign(exitCode_); }
  std::string Failure() const override { return exitMessage_; }
  // A cycle that failed, not a stop asked for: the last good design stands, and the run fell short.
  std::string Shortfall() const override {
    return exitCode_ == OptExitStopped && !stopped_ ? exitMessage_ : std::string();
  }
  // The cycle under way, numbered as its line will be ("Design cycle 2: ..."; 0 is the start), and
  // how many of its designs have their results checked: a large design's checks take a while.
  std::string Activity() const override {
    std::string activity = "cycle " + std::to_string(cyclesRecorded_);
    const auto checking = std::count_if(solves_.begin(), solves_.end(), [](const DesignSolve& solve) {
      return std::any_of(solve.jobs.begin(), solve.jobs.end(), [](const auto& job) { return job->Checking(); });
    });
    if (checking > 0)
      activity += ", checking the results of " + std::to_string(checking) + (checking == 1 ? " design" : " designs");
    return activity;
  }

  // --- OptDesignEvaluator: designs arrive on the host's thread ---
  std::vector<OptEvaluation> Evaluate(const std::vector<std::vector<double>>& designs, bool withSteps) override {
    std::vector<OptEvaluation> out;
    for (bool done = Begin(designs, withSteps, out); !done; done = Continue(out))
      std::this_thread::sleep_for(std::chrono::milliseconds(AnlJob::kWaitNap));
    return out;
  }
  // Each design is written to the part, remeshed and its deck written on this thread, and its
  // solver started; the solvers of a cycle's designs run side by side while the host goes on
  // between calls.
  bool Begin(const std::vector<std::vector<double>>& designs, bool, std::vector<OptEvaluation>& out) override {
    designs_ = designs;
    solves_.clear();
    solves_.resize(designs.size());
    next_ = 0;
    cycle_ = cycles_++;
    return Continue(out);
  }
  bool Continue(std::vector<OptEvaluation>& out) override {
    for (DesignSolve& solve : solves_)
      if (!solve.jobs.empty() && !solve.ended) Collect(solve);
    // Every design a slot is free for starts at once: the job may be polled seldom (the
    // Explorer's timer) while its solvers take far longer than a design's preparation.
    while (next_ < designs_.size() && FirstFailed() == solves_.size() && Running() < slots_) StartDesign(next_++);
    const std::size_t failed = FirstFailed();
    for (std::size_t d = 0; d < failed; ++d)
      if (!solves_[d].ended) return false;
    // Everything before the first failure is in, as a design-by-design run would have it: the
    // rest share its reason, and their solvers stop.
    StopSolvers();
    out.clear();
    for (std::size_t d = 0; d < solves_.size(); ++d) {
      out.push_back(d < failed ? solves_[d].result : OptEvaluation{});
      if (d >= failed) out.back().reason = solves_[failed].result.reason;
    }
    solves_.clear();
    return true;
  }
  bool Interrupted() override { return stopped_; }
  void CycleDone(const OptCycle& cycle) override {
    cyclesRecorded_ = cycle.index + 1;
    OptRecordCycle(results_, cycle);
    if (cycle.index == 0) {
      // The set's records describe the history's columns when they are the run's.
      const bool described = results_.NumResultVariable() == static_cast<int>(cycle.design.size()) &&
                             results_.NumResultConstraint() == static_cast<int>(cycle.constraints.size());
      (void)opt_history::Start(history_, static_cast<int>(cycle.design.size()),
                               static_cast<int>(cycle.constraints.size()),
                               described ? OptHistoryRecords(results_) : std::vector<opt_history::Record>());
    }
    (void)opt_history::Append(history_, cycle);
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << "\nDesign cycle " << cycle.index << ":";
    for (std::size_t i = 0; i < cycle.design.size() && i < start_.size(); ++i)
      line << " " << start_[i].variable->Name().Text() << " = " << std::setprecision(6) << cycle.design[i];
    line << ", objective " << cycle.objective << ", maximum constraint " << cycle.maxConstraint;
    Print(line.str());
  }

 private:
  // First, so that it is destroyed last: its worker is stopped and joined before anything it
  // could still hand designs to goes.
  std::unique_ptr<OptBackgroundRun> background_;

  static void Print(const std::string& text) {
    if (CadInterface* cad = CadInterface::GetCurrent()) cad->PrintMessage(text.c_str());
  }

  // The first design that ended without an evaluation; the design count when none did.
  std::size_t FirstFailed() const {
    for (std::size_t d = 0; d < solves_.size(); ++d)
      if (solves_[d].ended && !solves_[d].result.ok) return d;
    return solves_.size();
  }

  // The solver processes of the designs on their way.
  int Running() const {
    int running = 0;
    for (const DesignSolve& solve : solves_) running += solve.ended ? 0 : static_cast<int>(solve.jobs.size());
    return running;
  }

  // Stops every solver still running and removes its files.
  static void StopJobs(DesignSolve& solve) {
    for (std::unique_ptr<AnlDrvJob>& job : solve.jobs) job->CleanUp();
    solve.jobs.clear();
  }
  void StopSolvers() {
    for (DesignSolve& solve : solves_) StopJobs(solve);
  }

  static void Fail(DesignSolve& solve, std::string reason) {
    solve.result = OptEvaluation{};
    solve.result.reason = std::move(reason);
    solve.ended = true;
  }

  // Writes the design, takes what its responses need and starts its solver. Every design takes
  // the run's reference meshes carried onto it (their nodes moved for as long as its responses
  // are planned and its deck written): a mesh made anew for each design would differ with any
  // change of it, a millionth of a millimetre too, and scatter a peak stress by more than the
  // run's allowance. The starting design's meshes are the reference; a design they cannot be
  // carried onto is meshed anew, and a cycle's design so meshed gives the reference from then on.
  void StartDesign(std::size_t index) {
    DesignSolve& solve = solves_[index];
    CadInterface* cad = CadInterface::GetCurrent();
    if (!cad) return Fail(solve, "the drawing was closed");
    const bool step = index > 0;
    if (!WriteDesign(*cad, designs_[index], false))
      return Fail(solve, "the part could not be rebuilt with this design");
    std::vector<std::unique_ptr<AmgCarriedNodes>> carried;
    if (!CarryReferenceMeshes(carried)) {
      RemakeMeshes(*cad);
      if (!step) KeepReferenceMeshes();
    }
    for (AmgMesh* mesh : simulation_.LiveMeshes())
      if (mesh->NumNodes() == 0) return Fail(solve, "the part could not be meshed with this design");
    std::string why;
    if (!Plan(solve.plans, why)) return Fail(solve, why);
    if (analyses_.empty()) return Fail(solve, "the optimization model has no analysis result set");
    std::unique_ptr<AnlWriter> settings(model_.DeckWriter(AnlCodeSolve));
    model_.SetWriterOptions(settings.get());
    // One solver per analysis the responses need, side by side: a deck runs one kind of step.
    const std::string name = base_ + "_c" + std::to_string(cycle_) + "_" + std::to_string(index);
    for (std::size_t k = 0; k < analyses_.size(); ++k) {
      auto& job = solve.jobs.emplace_back(std::make_unique<AnlDrvJob>());
      job->Create(CaeString(k == 0 ? name : name + "_" + std::to_string(k)));
      CaeString message;
      if (!OptAnalysisWriter(*settings, analyses_[k])->CreateDeck(job.get(), CaeString(), message, 1)) {
        StopJobs(solve);
        return Fail(solve, "the deck could not be written: " + std::string(message.Str()));
      }
    }
    for (std::unique_ptr<AnlDrvJob>& job : solve.jobs) {
      job->SetThreads(1);
      job->Run();
    }
  }

  // The live meshes and the bodies they were made on, for the designs after to carry.
  void KeepReferenceMeshes() {
    referenceMeshes_.clear();
    const std::vector<AmgMesh*> meshes = simulation_.LiveMeshes();
    const std::vector<TopoDS_Shape> bodies = LiveBodies();
    if (bodies.size() != meshes.size()) return;
    for (std::size_t m = 0; m < meshes.size(); ++m)
      referenceMeshes_.push_back({meshes[m], FirstSerial(*meshes[m]), bodies[m]});
  }

  // Every live mesh, still the reference, carried onto the design now in the drawing; false
  // (nothing moved) when there is none, a mesh changed or a carry is refused.
  bool CarryReferenceMeshes(std::vector<std::unique_ptr<AmgCarriedNodes>>& carried) {
    const std::vector<AmgMesh*> live = simulation_.LiveMeshes();
    if (referenceMeshes_.empty() || live.size() != referenceMeshes_.size()) return false;
    std::vector<TopoDS_Shape> from;
    for (std::size_t m = 0; m < live.size(); ++m) {
      if (live[m] != referenceMeshes_[m].mesh || FirstSerial(*live[m]) != referenceMeshes_[m].firstSerial) return false;
      from.push_back(referenceMeshes_[m].body);
    }
    std::vector<std::vector<CaeVector>> positions;
    std::string why;
    if (!CarryLiveMeshes(from, LiveBodies(), positions, why)) return false;
    for (std::size_t m = 0; m < live.size(); ++m)
      carried.push_back(std::make_unique<AmgCarriedNodes>(*live[m], positions[m]));
    return true;
  }

  // The live meshes, made on the bodies `from`, carried onto the bodies `onto` (one each): their
  // node positions; false with the reason when a mesh has no body or a carry is refused.
  bool CarryLiveMeshes(const std::vector<TopoDS_Shape>& from, const std::vector<TopoDS_Shape>& onto,
                       std::vector<std::vector<CaeVector>>& positions, std::string& why) {
    const std::vector<AmgMesh*> meshes = simulation_.LiveMeshes();
    if (meshes.empty() || from.size() != meshes.size() || onto.size() != meshes.size())
      return why = "a mesh has no body to be carried from or onto", false;
    for (std::size_t m = 0; m < meshes.size(); ++m) {
      kestrum::Result<std::vector<CaeVector>> moved = AmgCarryMesh(*meshes[m], from[m], onto[m]);
      if (!moved) return why = moved.problem().message, false;
      positions.push_back(std::move(moved).value());
    }
    return true;
  }

  // Tells a mesh from a later one made at the same address.
  static std::uint64_t FirstSerial(const AmgMesh& mesh) {
    CaeList<CaeNode> nodes;
    mesh.Nodes(nodes);
    for (CaeNode* node : nodes) return node->Serial();
    return 0;
  }

  // Looks at a design's solvers without waiting; once all have ended, reads its responses.
  void Collect(DesignSolve& solve) {
    bool pending = false;
    for (std::unique_ptr<AnlDrvJob>& job : solve.jobs) {
      job->Poll();
      pending = pending || job->IsPending();
    }
    if (pending) return;
    const auto failed = std::find_if(solve.jobs.begin(), solve.jobs.end(),
                                     [](const std::unique_ptr<AnlDrvJob>& job) { return !job->HaveResults(); });
    if (failed != solve.jobs.end())
      Fail(solve, "the solver failed: " + std::string((*failed)->FailureReason().Str()));
    else
      solve.result = Responses(solve), solve.ended = true;
    StopJobs(solve);
  }

  bool WriteDesign(CadInterface& cad, const std::vector<double>& design, bool remesh) {
    std::vector<UIOptVariableValue> values = start_;
    for (std::size_t i = 0; i < values.size() && i < design.size(); ++i) values[i].value = design[i];
    if (!UIOptWriteVariableValues(cad, values, true)) return false;
    if (remesh) RemakeMeshes(cad);
    return true;
  }

  // Meshes the part anew. Each remesh erases the meshes it replaces, and the drawing keeps an
  // erased object for as long as it is open: a mesh the run made is dropped (its nodes and
  // elements) once replaced, else every cycle would leave one behind. No undo step brings it
  // back, as no cycle is one. The meshes of the submission stay whole for UNDO.
  void RemakeMeshes(CadInterface& cad) {
    const std::vector<AmgMesh*> replaced = simulation_.LiveMeshes();
    UIOptRemakeMeshes(cad, simulation_);
    for (AmgMesh* mesh : replaced)
      if (mesh->IsMarkedAsErased() &&
          std::find(meshesAtStart_.begin(), meshesAtStart_.end(), mesh) == meshesAtStart_.end())
        mesh->Clear();
  }

  // The plans of the objective and of every constraint row, on the design now in the drawing.
  bool Plan(std::vector<ResponsePlan>& plans, std::string& why) {
    plans.clear();
    OptObjective* objective = model_.Objective();
    if (!objective) return why = "the optimization model has no objective", false;
    plans.push_back(PlanOf(*objective, ObjectiveCase(*objective)));
    for (const ConstraintRow& row : rows_) plans.push_back(PlanOf(*row.constraint, row.subset));
    for (const ResponsePlan& plan : plans)
      if (!plan.known && !plan.readable) return why = NotRead(*plan.function), false;
    return true;
  }

  // The case the objective is read in: its own, else the first whose analysis gives its response.
  int ObjectiveCase(OptObjective& objective) const {
    const auto at = [this](const AnlResltCase* rc) {
      return static_cast<int>(std::find(cases_.begin(), cases_.end(), rc) - cases_.begin());
    };
    if (AnlResltCase* own = objective.FirstAnlResultCase(); own && at(own) < static_cast<int>(cases_.size()))
      return at(own);
    const int needed = OptAnalysisNeeded(objective.ResponseType());
    for (std::size_t i = 0; i < cases_.size(); ++i)
      if (AnalysisOf(cases_[i]) == needed) return static_cast<int>(i);
    return 0;
  }

  // The analysis type of one of the run's analyses.
  int TypeOf(const OptAnalysis& analysis) const {
    return analysis.type >= 0 ? analysis.type : static_cast<int>(simulation_.Type());
  }
  int AnalysisOf(const AnlResltCase* rc) const {
    for (const OptAnalysis& analysis : analyses_)
      if (std::find(analysis.cases.begin(), analysis.cases.end(), rc) != analysis.cases.end()) return TypeOf(analysis);
    return -1;
  }

  // A response over the function's geometry (else every node): the largest where an upper bound
  // (or the objective) reads it, the least where only a lower bound does. Component -1: not read.
  // `index` is the case among the model's; the plan names its analysis and the case within it.
  ResponsePlan PlanOf(const OptFunction& function, int index) {
    ResponsePlan plan;
    plan.function = &function;
    const AnlResltCase* rc = index >= 0 && index < static_cast<int>(cases_.size()) ? cases_[index] : nullptr;
    for (std::size_t k = 0; k < analyses_.size() && rc; ++k) {
      const std::vector<AnlResltCase*>& cases = analyses_[k].cases;
      const auto found = std::find(cases.begin(), cases.end(), rc);
      if (found == cases.end()) continue;
      plan.analysis = static_cast<int>(k);
      plan.subset = static_cast<int>(found - cases.begin());
    }
    const OptResponseType type = function.ResponseType();
    if (type == OptMass || type == OptVolume) {
      plan.known = true;
      plan.value = type == OptMass ? MeshedMass(simulation_) : MeshedVolume(simulation_);
      return plan;
    }
    plan.component = ResultComponent(type, function.Components());
    if (type == OptFrequency || type == OptLoadFactor) {
      // A mode's value, from a model whose analysis gives it: vibration frequencies, buckling factors.
      plan.mode = function.ModeNumber();
      plan.readable = plan.mode >= 1 && plan.analysis < static_cast<int>(analyses_.size()) &&
                      TypeOf(analyses_[plan.analysis]) == OptAnalysisNeeded(type);
      return plan;
    }
    if (plan.component == -1) {
      plan.readable = false;
      return plan;
    }
    // Off the global axes, each node's own axes in the function's system, taken from this mesh.
    const CaeCoordSys* system = OnGlobalAxes(function, plan.component) ? nullptr : function.CoordSys();
    for (AmgMesh* mesh : simulation_.LiveMeshes()) {
      CaeList<CaeNode> nodes;
      if (function.GetTopoRef())
        mesh->NodesOnTopo(function.GetTopoRef(), nodes, 0);
      else
        mesh->Nodes(nodes);
      for (CaeNode* node : nodes) {
        plan.nodes.push_back(node->Id());
        if (!system) continue;
        OptNodeAxes axes;
        system->LocalAxesAt(node->Coordinate(), axes.data());
        plan.axes.push_back(axes);
      }
    }
    double lower = 0.0, upper = 0.0;
    function.Bounds(lower, upper);
    plan.largest = upper < OptBounds::kUnbounded || lower <= -OptBounds::kUnbounded;
    return plan;
  }

  OptEvaluation Responses(DesignSolve& solve) {
    OptEvaluation e;
    std::vector<std::unique_ptr<FerResultSet>> sets;
    for (std::size_t k = 0; k < solve.jobs.size(); ++k) {
      AnlJob& job = *solve.jobs[k];
      sets.push_back(std::make_unique<FerResultSet>(CaeString("design")));
      const auto type = static_cast<AnlType>(TypeOf(analyses_[k]));
      if (kestrum::Status read = FrdReader::ReadNodal(job.ResultsFile().Str(), type, job.UnitSystem(), *sets.back());
          !read)
        return e.reason = read.problem().Describe(), e;
    }
    std::vector<double> values;
    for (const ResponsePlan& plan : solve.plans) {
      double value = plan.value;
      if (!plan.known && plan.analysis >= static_cast<int>(sets.size())) return e.reason = NotRead(*plan.function), e;
      if (plan.known) {
        values.push_back(value);
        continue;
      }
      FerResultSet& set = *sets[static_cast<std::size_t>(plan.analysis)];
      if (plan.mode > 0) {
        FerResultSubSet* mode = plan.mode <= set.NumSubSets() ? set.GetSubSet(plan.mode - 1) : nullptr;
        if (!mode) return e.reason = "the results have no mode " + std::to_string(plan.mode), e;
        value = mode->GetValue();
      } else {
        FerResult* result = set.FindResult(ResultQuantity(plan.function->ResponseType()));
        if (!result) return e.reason = NotRead(*plan.function), e;
        const bool found = plan.axes.empty()
                               ? OptNodeExtreme(*result, plan.subset, plan.component, plan.nodes, plan.largest, value)
                               : OptNodeExtremeOnAxes(*result, plan.subset, plan.component, plan.nodes, plan.axes,
                                                      plan.largest, value);
        if (!found) return e.reason = "no result at the geometry of " + std::string(plan.function->Name().Str()), e;
      }
      values.push_back(value);
    }
    e.objective = values.front();
    e.constraints.assign(values.begin() + 1, values.end());
    e.ok = true;
    return e;
  }

  // The part and meshes back at the starting design; the run's end on the result set.
  void Finish() {
    ended_ = true;
    const OptShapeRun& run = background_->Run();
    exitCode_ = run.ExitCode();
    exitMessage_ = run.ExitMessage();
    CadInterface* cad = CadInterface::GetCurrent();
    std::vector<std::vector<CaeVector>> finalShape;
    std::vector<std::unique_ptr<AmgMesh>> meshedAnew;
    if (cad) {
      // The final design's bodies, then the part and meshes back at the start, carried onto them.
      std::vector<TopoDS_Shape> finalBodies;
      if (Usable() && WriteDesign(*cad, run.FinalDesign(), false)) finalBodies = LiveBodies();
      WriteDesign(*cad, Starting(), true);
      std::string why;
      if (Usable()) finalShape = FinalShape(finalBodies, why);
      // A design the starting meshes cannot reach still gets its model, on meshes of its own.
      if (!why.empty() && !finalBodies.empty()) meshedAnew = MeshedAnew(*cad, run.FinalDesign());
      if (!why.empty())
        Print("\nShape optimization " + std::string(results_.Name().Str()) + ": no final shape (" + why + ")" +
              (meshedAnew.empty() ? "" : "; its design model is meshed anew"));
    }
    // Each cycle's remesh replaced the meshes: the model keeps the live ones and what was listed before.
    simulation_.ForgetErasedSubModels(subModelsAtStart_);
    // The run's records and its final design are one undo step, so that UNDO takes them back
    // before the submission that made the result set and no design model outlives its set. The
    // part and meshes, back as they were at the submission, are no step of it, as no cycle is.
    const std::unique_ptr<CadUndoStep> step = cad ? cad->OpenUndoStep(kEndStep) : nullptr;
    // The set's links write-enable it: linked first, it is kept for UNDO as the cycles left it.
    results_.SetResultAnlModel(&simulation_);
    if (!finalShape.empty()) {
      MakeDesignModel(simulation_.LiveMeshes(), finalShape);
    } else if (!meshedAnew.empty()) {
      std::vector<AmgMesh*> sources;
      for (const std::unique_ptr<AmgMesh>& mesh : meshedAnew) sources.push_back(mesh.get());
      MakeDesignModel(sources, std::vector<std::vector<CaeVector>>(sources.size()));
    }
    results_.SetExitCode(exitCode_);
    results_.SetExitMessage(CaeString(exitMessage_));
    results_.SetFileName(CaeString(history_));
    results_.SetInitialized(1);
    // Its own line: what the command line prints next (a script's next line) starts a new one.
    Print("\nShape optimization " + std::string(results_.Name().Str()) + " ended: " + exitMessage_ + "\n");
  }

  // The bodies the live meshes lie on, as the part is now; empty when one has none.
  std::vector<TopoDS_Shape> LiveBodies() {
    std::vector<TopoDS_Shape> bodies;
    AmgShapeSource* source = AmgShapeSource::GetCurrent();
    for (AmgMesh* mesh : simulation_.LiveMeshes()) {
      TopoDS_Shape body;
      if (!source || !source->BodyShape(mesh->GetTopoRef(), body)) return {};
      bodies.push_back(body);
    }
    return bodies;
  }

  // The live meshes (the starting design's) carried onto the final design's bodies: their node
  // positions, written as the model-shape field into the job's results file. Without them the run
  // still stands. Empty, with the reason in `why`, when the carry fails or the field is not written.
  std::vector<std::vector<CaeVector>> FinalShape(const std::vector<TopoDS_Shape>& finalBodies, std::string& why) {
    std::vector<std::vector<CaeVector>> positions;
    if (CarryLiveMeshes(LiveBodies(), finalBodies, positions, why)) {
      std::vector<OptShapeFieldPart> parts;
      const std::vector<AmgMesh*> meshes = simulation_.LiveMeshes();
      for (std::size_t m = 0; m < meshes.size(); ++m) parts.push_back({meshes[m], positions[m]});
      if (kestrum::Status written = OptWriteShapeField(resultsFile_, parts); !written) {
        why = written.problem().Describe();
        positions.clear();
      }
    } else {
      positions.clear();
    }
    return positions;
  }

  // The final design meshed on its own, kept apart from the drawing: a copy of each live mesh as
  // made on it, one per live mesh, or none when one cannot be made. The part and meshes are left
  // back at the starting design.
  std::vector<std::unique_ptr<AmgMesh>> MeshedAnew(CadInterface& cad, const std::vector<double>& design) {
    std::vector<std::unique_ptr<AmgMesh>> copies;
    if (WriteDesign(cad, design, true)) {
      for (AmgMesh* mesh : simulation_.LiveMeshes()) {
        auto copy = std::make_unique<AmgMesh>();
        if (mesh->NumNodes() == 0 || CopyCarried(*mesh, {}, *copy) == 0) {
          copies.clear();
          break;
        }
        copies.push_back(std::move(copy));
      }
    }
    WriteDesign(cad, Starting(), true);
    return copies;
  }

  // The final design as a drawing object: a copy of each of `sources` (one per live mesh) with its
  // nodes where `positions` puts them (where they are, without positions), in the live mesh's
  // sub-model's material.
  void MakeDesignModel(const std::vector<AmgMesh*>& sources, const std::vector<std::vector<CaeVector>>& positions) {
    const std::vector<AmgMesh*> meshes = simulation_.LiveMeshes();
    if (meshes.size() != sources.size() || sources.size() != positions.size()) return;
    std::vector<UIOptDesignMesh> parts;
    for (std::size_t m = 0; m < meshes.size(); ++m)
      parts.push_back(
          {[&, m](AmgMesh& design) { CopyCarried(*sources[m], positions[m], design); }, SubModelOf(*meshes[m])});
    UIOptMakeDesignModel(results_, simulation_, UIOptShapeDesignModelName(results_), parts);
  }

  // Every element of the mesh into `design`, each node at its carried position (Nodes order; where
  // it is past the positions given); the number of elements copied.
  static int CopyCarried(AmgMesh& mesh, const std::vector<CaeVector>& carried, AmgMesh& design) {
    CaeList<CaeNode> nodes;
    mesh.Nodes(nodes);
    std::unordered_map<const CaeNode*, CaeVector> at;
    std::size_t index = 0;
    for (CaeNode* node : nodes) at[node] = index < carried.size() ? carried[index++] : node->Coordinate();
    return design.CopyElements(
        {&mesh}, [](const CaeElem&) { return true; },
        [&](const CaeNode& node) {
          const auto found = at.find(&node);
          return found == at.end() ? node.Coordinate() : found->second;
        });
  }

  // The live sub-model whose mesh it is; null when none.
  AnlSubModel* SubModelOf(AmgMesh& mesh) {
    for (int i = 0; i < simulation_.NumSubModels(); ++i)
      if (AnlSubModel* sub = simulation_.GetSubModel(i); sub && !sub->IsMarkedAsErased() && sub->Mesh() == &mesh)
        return sub;
    return nullptr;
  }

  std::vector<double> Starting() const {
    std::vector<double> values;
    for (const UIOptVariableValue& v : start_) values.push_back(v.value);
    return values;
  }

  OptModel& model_;
  AnlModel& simulation_;
  int subModelsAtStart_;
  std::vector<AmgMesh*> meshesAtStart_;  // live at the submission
  OptResultCase& results_;
  std::string base_;
  std::string resultsFile_;
  std::string history_;
  std::vector<UIOptVariableValue> start_;
  std::vector<AnlResltCase*> cases_;   // the model's live analysis result cases
  std::vector<OptAnalysis> analyses_;  // the analyses they need, one solver job each per design
  std::vector<ConstraintRow> rows_;
  int slots_;
  // The cycle being evaluated: its designs, their solves, the next to start.
  std::vector<std::vector<double>> designs_;
  std::vector<DesignSolve> solves_;
  std::size_t next_ = 0;
  // The reference meshes as made, which the designs carry.
  struct ReferenceMesh {
    AmgMesh* mesh;
    std::uint64_t firstSerial;
    TopoDS_Shape body;
  };
  std::vector<ReferenceMesh> referenceMeshes_;
  int cycle_ = 0;
  int cycles_ = 0;
  int cyclesRecorded_ = 0;  // by the optimiser, the start included
  bool started_ = false;
  bool stopped_ = false;
  bool ended_ = false;
  int exitCode_ = OptExitRunning;
  std::string exitMessage_;
};

// A variable's value as the pages show it: "-1 mm".
std::string ValueText(const OptVariable& variable, double value) {
  char figure[32];
  std::snprintf(figure, sizeof figure, "%g", value);
  const CaeString unit = variable.UnitText();
  return unit.IsEmpty() ? std::string(figure) : std::string(figure) + " " + unit.Str();
}

// Every variable written at each of its bounds, the others at their starting values: the first
// bound the part cannot be rebuilt at, as the refusal of the run; empty when it takes every one.
// Checked before the first cycle, so that a run never ends at the cycle that reaches such a
// bound. The part is written back at the starting design, its meshes left as they were.
std::string UnbuildableBound(const std::vector<UIOptVariableValue>& start) {
  CadInterface* cad = CadInterface::GetCurrent();
  // A CAD that cannot write the starting design either cannot judge a bound: the run's first
  // cycle says why it cannot go on.
  if (!cad || start.empty() || !UIOptWriteVariableValues(*cad, start, true)) return {};
  std::string refusal;
  for (std::size_t i = 0; i < start.size() && refusal.empty(); ++i) {
    const OptVariable& variable = *start[i].variable;
    double lower = 0.0, upper = 0.0;
    variable.Bounds(lower, upper);
    for (const auto& [which, bound] : {std::pair{"lower", lower}, std::pair{"upper", upper}}) {
      std::vector<UIOptVariableValue> values = start;
      values[i].value = bound;
      if (UIOptWriteVariableValues(*cad, values, true)) continue;
      refusal = "The part cannot be rebuilt with the design variable " + std::string(variable.Name().Str()) +
                " at its " + which + " bound, " + ValueText(variable, bound) + ": change the bound.";
      break;
    }
  }
  UIOptWriteVariableValues(*cad, start, true);
  return refusal;
}

}  // namespace

std::string UIOptAttachShapeRun(OptModel& model, AnlJob& job, OptResultCase& resultSet) {
  if (!model.AnlModel()) return "the optimization model has no simulation model";
  std::vector<UIOptVariableValue> start;
  std::vector<OptRunVariable> variables;
  std::unique_ptr<OptVariableSet> set(model.Variables());
  for (OptVariable* v = set ? set->FirstVariable() : nullptr; v; v = set->NextVariable()) {
    OptRunVariable run{v->Name().Str(), 0.0, 0.0, v->InitialValue()};
    v->Bounds(run.lower, run.upper);
    variables.push_back(run);
    start.push_back({v, v->InitialValue()});
  }
  // The rows as the result set records them: each constraint on its cases, else on all.
  std::vector<AnlResltCase*> modelCases;
  for (AnlResltCase* rc = model.FirstAnlResultCase(1); rc; rc = model.NextAnlResultCase()) modelCases.push_back(rc);
  std::vector<OptConstraint*> constraints;
  for (OptConstraint* c = model.FirstConstraint(1); c; c = model.NextConstraint()) constraints.push_back(c);
  std::vector<ConstraintRow> rows;
  std::vector<OptRunConstraint> bounds;
  for (OptConstraint* c : constraints) {
    for (AnlResltCase* rc : OptConstraintCases(model.AnlModel(), *c, modelCases)) {
      int subset = 0;
      while (subset < static_cast<int>(modelCases.size()) && modelCases[subset] != rc) ++subset;
      rows.push_back({c, subset});
      OptRunConstraint bound{c->Name().Str()};
      c->Bounds(bound.lower, bound.upper);
      bounds.push_back(bound);
    }
  }
  if (std::string problem = OptCheckProblem(variables, bounds); !problem.empty()) return problem;
  if (std::string problem = UnbuildableBound(start); !problem.empty()) return problem;
  auto run = std::make_unique<OptShapeRun>(variables, bounds, model.Parameters());
  run->SetStepFraction(kOptCarriedStepFraction);  // the steps carry their cycle's meshes
  job.SetWork(std::make_unique<ShapeWork>(model, job, resultSet, std::move(start), std::move(modelCases),
                                          std::move(rows), std::move(run)));
  return {};
}

bool UIOptIsRunOfJob(const OptResultCase& set, const AnlJob& job) {
  if (set.AnlJobName() == job.BaseName()) return true;
  if (!set.AnlJobName().IsEmpty() || set.ExitCode() == OptExitRunning || set.FileName().IsEmpty()) return false;
  const auto leafOf = [](const CaeString& path) {
    return std::filesystem::path(mfc::posixPath(path.c_str())).filename().string();
  };
  const std::string history = leafOf(set.FileName()), base = leafOf(job.BaseName());
  return history == base + kUIOptHistoryEnding || history == OptConceptHistoryFile(base).string();
}

CaeString UIOptShapeDesignModelName(const OptResultCase& set) { return CaeString("Shape_") + set.Name(); }
