// A design cycle of a 4-variable shape run through the add-in in an in-process host, against one
// analysis of its start design in the same run. The cantilever plate (thickness T, width B, inner
// length A, length L all "Designer" globals, quadratic tetrahedra of 5 mm, about 10,000 nodes) is
// held at its inner end and pulled down at its outer end; least mass with von Mises at most 150 MPa
// on the outer top. "CAEP_OPT_SUBMIT" runs two cycles while WAIT polls the job; a cycle is the time
// between the printed design cycles (the first from WAIT's start). One analysis: the same drawing
// with its mesh deferred, "CAEP_ANALYZE" (mesh, deck, solve) and waiting on the job. A cycle's
// designs (the cycle design and one step per variable) solved one after another would take five
// analyses. Each solver runs on one thread; run pinned to 8 cores (taskset -c 0-7). Three rounds
// alternate; medians, with the spread (slowest over fastest) and the load average reported.
// The shipped shape demo's problem (data/demo/opt_shape.scr) the same way: the plate of the
// "Designer" globals Width and HoleD, meshed at 15 mm and refined to 2 mm at the hole, least mass
// with von Mises at most 100 MPa at the hole; a cycle is its design and two steps (3 analyses one
// after another). Aim for both: a cycle within 1.5 times one analysis.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CadInterface/AcCadEntry.h"
#include "amg/CaeConfig.h"
#include "amg/CaeEngine.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadTransactionScope.h"
#include "fea/AnlJob.h"
#include "frontend.h"
#include "gui/dialogs/analysis/UISubmitAnalysis.h"
#include "mcad/amiapp.h"
#include "own_config.h"
#include "script_host.h"
#include "shape_demo_study.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kVariables = 4;
constexpr int kRounds = 3;

std::filesystem::path WorkDir() {
  static const auto dir =
      std::filesystem::temp_directory_path() / ("kestrum-bench-opt-addin-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// The plate with its four dimensions as globals, written into the current folder.
void WritePart() {
  std::ofstream("cantilever4.part") << "part cantilever\n"
                                       "box inner corner=(0, 0, 0) size=(A, B, T)\n"
                                       "box outer corner=(A, 0, 0) size=(L - A, B, T)\n";
  std::ofstream("cantilever4.asm") << "assembly cantilever4\nglobal T = 16\nglobal B = 40\nglobal A = 50\n"
                                      "global L = 200\npart cantilever4.part\n"
                                      "component cantilever cantilever at=(0, 0, 0)\n";
}

// One optimisation problem: its parts, its model, mesh and conditions (the mesh deferred or not,
// that many commands), its optimisation model (that many commands) and its variable count.
struct Problem {
  void (*writeParts)();
  std::string (*setUp)(bool deferMesh);
  int setUpCommands;
  const char* study;
  int studyCommands;
  int variables;
};

std::string SetUp(bool deferMesh) {
  return std::string(
             "PART cantilever4.asm\n"
             "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Plate\n@check IDC_TYPE_STRESS on\n"
             "@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
             "CAEP_MESH\ncantilever/inner/left|inner/top\n@select IDC_MESH_MATERIAL S275\n@set IDC_MESH_SIZE 5\n") +
         (deferMesh ? "@check IDC_MESH_DEFER on\n" : "") +
         "@click IDOK\n"
         "CAEP_REST_TAB\n@check IDC_REST_FIXED_T1 on\n@check IDC_REST_FIXED_T2 on\n@check IDC_REST_FIXED_T3 on\n"
         "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\ncantilever/inner/left\n@click IDOK\n"
         "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE1 0\n@set IDC_LOAD_VALUE2 0\n"
         "@set IDC_LOAD_VALUE3 -1000\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\ncantilever/outer/right\n"
         "@click IDOK\n";
}
constexpr int kSetUpCommands = 5;

// Objective, the four variables (each "Add"ed, the last with OK), the result set, the stress limit.
const char kStudy[] =
    "CAEP_OPT_MODEL\n@click IDOK\n"
    "CAEP_OPT_OBJECTIVE\n@select IDC_OPT_OBJ_RESPONSE mass\n@click IDOK\n"
    "CAEP_OPT_VARIABLE\n@select IDC_OPT_VAR_PARAMS T\n@set IDC_OPT_VAR_LOWER 10\n@set IDC_OPT_VAR_UPPER 20\n"
    "@click ID_APPLY_NOW\n@select IDC_OPT_VAR_PARAMS B\n@set IDC_OPT_VAR_LOWER 30\n@set IDC_OPT_VAR_UPPER 50\n"
    "@click ID_APPLY_NOW\n@select IDC_OPT_VAR_PARAMS A\n@set IDC_OPT_VAR_LOWER 40\n@set IDC_OPT_VAR_UPPER 60\n"
    "@click ID_APPLY_NOW\n@select IDC_OPT_VAR_PARAMS L\n@set IDC_OPT_VAR_LOWER 180\n@set IDC_OPT_VAR_UPPER 220\n"
    "@click IDOK\n"
    "CAEP_OPT_ANLRES_CASE\n@click IDOK\n"
    "CAEP_OPT_CONSTRAINT\n@set IDC_OPT_CON_NAME Top\n@set IDC_OPT_CON_LIMIT 150\n@select IDC_SHEET_TABS Response\n"
    "@select IDC_OPT_RESP_COMPONENT \"von Mises\"\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\n"
    "cantilever/outer/top\n@select IDC_SHEET_TABS Constraint\n@click IDOK\n";
constexpr int kStudyCommands = 5;

// The demo's plate, as data/parts/plate_designer.part and .asm ship it.
void WriteDemoParts() {
  std::ofstream("plate_designer.part") << "part plate\nparam L = 200\nparam W = Width\nparam T = 10\n"
                                          "param D = HoleD\nbox plate corner=(0, 0, 0) size=(L, W, T)\n"
                                          "hole hole1 at=(L/2, W/2, T) direction=(0, 0, -1) diameter=D\n";
  std::ofstream("plate_designer.asm") << "assembly plate_designer\nglobal Width = 100\nglobal HoleD = 30\n"
                                         "part plate_designer.part\ncomponent plate plate at=(0, 0, 0)\n";
}

std::string DemoSetUp(bool deferMesh) {
  return std::string(
             "PART plate_designer.asm\n"
             "CAEP_MODEL\n@check IDC_MODEL_NEW on\n@set IDC_MODEL_NAME Plate\n@check IDC_TYPE_STRESS on\n"
             "@select IDC_MODEL_UNIT millimeter\n@click IDOK\n"
             "CAEP_MESH\nplate/hole1/side|plate/bottom\n@select IDC_MESH_MATERIAL S275\n@set IDC_MESH_SIZE 15\n") +
         (deferMesh ? "@check IDC_MESH_DEFER on\n" : "") +
         "@select IDC_SHEET_TABS Refinement\n@set IDC_REFINE_SIZE 2\n@click IDC_REFINE_FACE\nplate/hole1/side\n"
         "@click IDOK\n"
         "CAEP_REST_TAB\n@check IDC_REST_FIXED_T1 on\n@check IDC_REST_FIXED_T2 on\n@check IDC_REST_FIXED_T3 on\n"
         "@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nplate/plate/left\n@click IDOK\n"
         "CAEP_LOAD_TAB\n@select IDC_LOAD_TYPE \"Total Force\"\n@set IDC_LOAD_VALUE1 20000\n@set IDC_LOAD_VALUE2 0\n"
         "@set IDC_LOAD_VALUE3 0\n@select IDC_SHEET_TABS Geometry\n@click IDC_GEOM_FACE\nplate/plate/right\n"
         "@click IDOK\n";
}

const Problem kPlate4{WritePart, SetUp, kSetUpCommands, kStudy, kStudyCommands, kVariables};
const Problem kDemo{WriteDemoParts, DemoSetUp, kSetUpCommands, bench::kShapeDemoStudy, kStudyCommands, 2};

const char kSubmit[] = "CAEP_OPT_SUBMIT\n@set IDC_OPT_CYCLES 2\n@click IDOK\n";
const char kCycleLine[] = "Design cycle ";

// Counts this process's child processes (the solvers) every few milliseconds while it lives.
class SolverSampler {
 public:
  struct Sample {
    Clock::time_point at;
    int solvers;
  };
  SolverSampler() : thread_([this] { Loop(); }) {}
  ~SolverSampler() { Stop(); }
  SolverSampler(const SolverSampler&) = delete;
  SolverSampler& operator=(const SolverSampler&) = delete;
  const std::vector<Sample>& Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return samples_;
  }

 private:
  static int Children() {
    int count = 0;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
      std::ifstream in(task.path() / "children");
      for (long pid = 0; in >> pid;) ++count;
    }
    return count;
  }
  void Loop() {
    while (!stop_) {
      samples_.push_back({Clock::now(), Children()});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::atomic<bool> stop_{false};
  std::vector<Sample> samples_;
  std::thread thread_;
};

// Where a cycle's time went, seen from the solvers: before the first started (the cycle design
// written, regenerated, meshed, its deck written), from the first start to the last (the steps
// written, regenerated, carried or remeshed, their decks written, one after another on the host
// thread), with at least one solver running, and with none running at all.
struct CycleSplit {
  double beforeFirst = 0, startsSpread = 0, solving = 0, noSolver = 0;
};

CycleSplit Split(const std::vector<SolverSampler::Sample>& samples, Clock::time_point from, Clock::time_point to) {
  CycleSplit split;
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  Clock::time_point first{}, last{};
  int previous = 0;
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    const SolverSampler::Sample& s = samples[i];
    if (s.at < from || s.at >= to) continue;
    const double span = seconds(samples[i + 1].at - s.at);
    (s.solvers > 0 ? split.solving : split.noSolver) += span;
    if (s.solvers > 0 && first == Clock::time_point{}) first = s.at;
    if (s.solvers > previous) last = s.at;
    previous = s.solvers;
  }
  if (first != Clock::time_point{}) {
    split.beforeFirst = seconds(first - from);
    split.startsSpread = seconds(last - first);
  }
  return split;
}

std::string Tail(const std::string& out) { return out.substr(out.size() > 3000 ? out.size() - 3000 : 0); }

void EnterFreshFolder(const std::string& name, const Problem& problem) {
  const std::filesystem::path folder = WorkDir() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  problem.writeParts();
}

// Mesh, deck and solve of the start design; seconds, 0 on failure.
double OneAnalysis(const Problem& problem, long& nodes, std::string& why) {
  EnterFreshFolder("analysis", problem);
  ScriptHost host(problem.setUp(true) + "CAEP_ANALYZE\n@click IDOK\n");
  host.Run(problem.setUpCommands);
  const auto start = Clock::now();
  host.Run(1);
  bool solved = false;
  if (CadInterface* cad = CadInterface::GetCurrent(); cad && host.Ok()) {
    CadTransactionScope scope(*cad);
    scope.Start();
    if (AnlJob* job = UISubmittedJob()) {
      job->Wait();
      solved = job->HaveResults();
    }
    scope.Commit();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string generated = "Generated ", out = host.Output();
  if (const std::size_t at = out.find(generated); at != std::string::npos)
    nodes = std::strtol(out.c_str() + at + generated.size(), nullptr, 10);
  if (solved) return seconds;
  why = Tail(host.Output());
  return 0.0;
}

// The first two cycles' wall times of the shape run and the first's split; false on failure.
bool ShapeCycles(const Problem& problem, std::vector<double>& cycles, CycleSplit& split, std::string& why) {
  EnterFreshFolder("shape", problem);
  ScriptHost host(problem.setUp(false) + problem.study + kSubmit + "WAIT\n");
  host.Run(problem.setUpCommands + problem.studyCommands + 1);
  SolverSampler sampler;
  const auto start = Clock::now();
  host.Run(1);
  const std::vector<SolverSampler::Sample>& samples = sampler.Stop();
  const std::vector<Clock::time_point> lines = host.TimesOf(kCycleLine);
  if (!host.Ok() || lines.size() < 2) {
    why = Tail(host.Output());
    return false;
  }
  cycles = {std::chrono::duration<double>(lines[0] - start).count(),
            std::chrono::duration<double>(lines[1] - lines[0]).count()};
  split = Split(samples, start, lines[0]);
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Spread(const std::vector<double>& values) {
  const auto [least, most] = std::minmax_element(values.begin(), values.end());
  return *least > 0 ? *most / *least : 0.0;
}

void ShapeCycleAgainstOneAnalysis(benchmark::State& state, const Problem& problem) {
  CaeConfig::SetValue(CaeString("Solver Threads"), CaeString("1"), 0);
  long nodes = 0;
  std::vector<double> one, first, second, beforeFirst, startsSpread, solving, noSolver;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      std::string why;
      const double analysis = OneAnalysis(problem, nodes, why);
      if (analysis <= 0) return state.SkipWithError(("the analysis failed: " + why).c_str());
      std::vector<double> cycles;
      CycleSplit split;
      if (!ShapeCycles(problem, cycles, split, why))
        return state.SkipWithError(("the shape run failed: " + why).c_str());
      one.push_back(analysis);
      first.push_back(cycles[0]);
      second.push_back(cycles[1]);
      beforeFirst.push_back(split.beforeFirst);
      startsSpread.push_back(split.startsSpread);
      solving.push_back(split.solving);
      noSolver.push_back(split.noSolver);
    }
  }
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  state.counters["cores"] = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  double load[1] = {0};
  state.counters["load1"] = getloadavg(load, 1) == 1 ? load[0] : -1.0;
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["one_analysis_s"] = Median(one);
  state.counters["cycle0_s"] = Median(first);
  state.counters["cycle1_s"] = Median(second);
  state.counters["cycle0_over_one"] = Median(first) / Median(one);
  state.counters["cycle1_over_one"] = Median(second) / Median(one);
  // The cycle design and a step per variable one after another, against one analysis.
  state.counters["one_after_another_over_one"] = 1 + problem.variables;
  state.counters["cycle0_before_first_solver_s"] = Median(beforeFirst);
  state.counters["cycle0_solver_starts_spread_s"] = Median(startsSpread);
  state.counters["cycle0_solving_s"] = Median(solving);
  state.counters["cycle0_no_solver_s"] = Median(noSolver);
  state.counters["spread_one"] = Spread(one);
  state.counters["spread_cycle0"] = Spread(first);
}
void BM_ShapeCycleThroughAddInAgainstOneAnalysis(benchmark::State& state) {
  ShapeCycleAgainstOneAnalysis(state, kPlate4);
}
BENCHMARK(BM_ShapeCycleThroughAddInAgainstOneAnalysis)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ShapeDemoCycleThroughAddInAgainstOneAnalysis(benchmark::State& state) {
  ShapeCycleAgainstOneAnalysis(state, kDemo);
}
BENCHMARK(BM_ShapeDemoCycleThroughAddInAgainstOneAnalysis)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  RunWithOwnConfig(argc, argv, "bench-opt-addin");
  std::error_code ignored;
  std::filesystem::remove_all(WorkDir(), ignored);
  return 0;
}
