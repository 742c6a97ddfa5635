// A static solve of a cantilever of quadratic tetrahedra (1 m x 0.1 m x 0.1 m, steel, 1 kN at its
// free end) at about 10, 35, 100 and 300 thousand nodes, through the engine's job with the default
// settings: the solver program built with the engine (CalculiX with CHOLMOD, tools/solver) against
// the yardstick, the system's CalculiX (SPOOLES on one thread), on the same deck in the same run.
// Aim: 100k nodes in at most 20 s of wall time on 8 cores, the largest displacement the same as
// the yardstick's within 1e-6. Counters: nodes, the wall seconds of each program, their ratio and
// the relative difference of the largest displacement.
// The second benchmark solves the same cantilever at about 100 and 250 thousand nodes with the
// solver program made to solve iteratively (conjugate gradients with algebraic multigrid, told that
// 1 MB is free, as a factor that will not fit tells it) against the yardstick, the same program's
// direct solve (CHOLMOD) of the same deck in the same run. Aim: the iterative solve within 3 times
// the direct one's wall time, its largest displacement the direct one's within 1e-4. Run by
// ./run bench only: they take minutes and, at 250k nodes, some 10 GB for the direct solve.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Study.h"
#include "amg/CaeConfig.h"
#include "fea/AnlJob.h"
#include "fea/FrdReader.h"
#include "own_config.h"

namespace {

std::filesystem::path WorkDir() {
  static const auto dir =
      std::filesystem::temp_directory_path() / ("kestrum-bench-solver-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// The element size that gives about `thousands` thousand nodes on the cantilever (measured: 13.4k
// nodes at 18.8 mm, 41.4k at 12.4 mm, 109k at 8.7 mm).
double ElementSize(int thousands) {
  switch (thousands) {
    case 10: return 0.0208;
    case 35: return 0.0132;
    case 100: return 0.00896;
    case 250: return 0.0064;
    default: return 0.00604;
  }
}

struct Deck {
  std::filesystem::path base;
  int nodes = 0;
};

// The deck, made by a study of the cantilever (its own solve is not timed).
Deck MakeDeck(int thousands) {
  const std::filesystem::path made = WorkDir() / ("made" + std::to_string(thousands));
  const std::string text = "geometry box 1.0 0.1 0.1\nmaterial steel 2.1e11 0.3 7850\nanalysis static\nmesh " +
                           std::to_string(ElementSize(thousands)) +
                           " quadratic\nrestrain x=min\nforce x=max 0 0 -1000\n";
  const kestrum::Result<study::Description> description = study::ParseStudy(text, "cantilever.study");
  if (!description) return {};
  const kestrum::Result<study::Summary> summary = study::Run(*description, made);
  if (!summary) return {};
  return {made / "study", summary->nodes};
}

struct Solve {
  bool done = false;
  double seconds = 0.0;
  double maxDisplacement = 0.0;
};

// One run of the deck, in a folder of its own, with `program`.
Solve SolveWith(const Deck& deck, const std::string& program, const std::string& folder) {
  const std::filesystem::path dir = WorkDir() / folder;
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(deck.base.string() + ".inp", dir / "deck.inp",
                             std::filesystem::copy_options::overwrite_existing);
  CaeConfig::SetValue(CaeString("Solver Program"), CaeString(program), 0);
  AnlDrvJob job;
  job.Create(CaeString((dir / "deck").string()));
  Solve solve;
  const auto start = std::chrono::steady_clock::now();
  if (job.Run()) job.Wait();
  solve.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  solve.done = job.HaveResults() != 0;
  const auto read = FrdReader::ReadNodalVectors(job.ResultsFile().Str());
  if (read && !read->empty()) {
    const auto& u = read->front().displacements.values;
    for (std::size_t i = 0; i + 2 < u.size(); i += 3)
      solve.maxDisplacement =
          std::max(solve.maxDisplacement, std::sqrt(u[i] * u[i] + u[i + 1] * u[i + 1] + u[i + 2] * u[i + 2]));
  }
  std::filesystem::remove_all(dir);
  return solve;
}

void BM_StaticSolve(benchmark::State& state) {
  const std::string built = AnlJob::BuiltSolverProgram();
  if (built.empty()) return state.SkipWithError("this build has no solver program of its own (KESTRUM_SOLVER_PROGRAM)");
  const int thousands = static_cast<int>(state.range(0));
  const Deck deck = MakeDeck(thousands);
  if (deck.nodes == 0) return state.SkipWithError("the deck could not be made");
  Solve ours, system;
  for (auto _ : state) {
    ours = SolveWith(deck, built, "ours");
    system = SolveWith(deck, "ccx", "system");
  }
  if (!ours.done || !system.done) state.SkipWithError("a solve failed");
  const double difference = std::fabs(ours.maxDisplacement - system.maxDisplacement) / system.maxDisplacement;
  state.counters["nodes"] = deck.nodes;
  state.counters["ours_s"] = ours.seconds;
  state.counters["system_s"] = system.seconds;
  state.counters["ratio"] = ours.seconds / system.seconds;
  state.counters["max_u_m"] = ours.maxDisplacement;
  state.counters["max_u_rel_diff"] = difference;
  std::filesystem::remove_all(deck.base.parent_path());
}
BENCHMARK(BM_StaticSolve)->Arg(10)->Arg(35)->Arg(100)->Arg(300)->Unit(benchmark::kSecond)->Iterations(1);

// The built program told that only 1 MB is free, by a script in the work folder.
std::string Iterative(const std::string& built) {
  const std::filesystem::path script = WorkDir() / "iterative.sh";
  std::ofstream(script) << "#!/bin/sh\nKESTRUM_SOLVER_TEST_FREE_MB=1 exec '" << built << "' \"$@\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script.string();
}

void BM_IterativeAgainstDirect(benchmark::State& state) {
  const std::string built = AnlJob::BuiltSolverProgram();
  if (built.empty()) return state.SkipWithError("this build has no solver program of its own (KESTRUM_SOLVER_PROGRAM)");
  const int thousands = static_cast<int>(state.range(0));
  const Deck deck = MakeDeck(thousands);
  if (deck.nodes == 0) return state.SkipWithError("the deck could not be made");
  Solve iterative, direct;
  for (auto _ : state) {
    iterative = SolveWith(deck, Iterative(built), "iterative");
    direct = SolveWith(deck, built, "direct");
  }
  if (!iterative.done || !direct.done) state.SkipWithError("a solve failed");
  state.counters["nodes"] = deck.nodes;
  state.counters["iterative_s"] = iterative.seconds;
  state.counters["direct_s"] = direct.seconds;
  state.counters["ratio"] = iterative.seconds / direct.seconds;
  state.counters["max_u_rel_diff"] =
      std::fabs(iterative.maxDisplacement - direct.maxDisplacement) / direct.maxDisplacement;
  std::filesystem::remove_all(deck.base.parent_path());
}
BENCHMARK(BM_IterativeAgainstDirect)->Arg(100)->Arg(250)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  RunWithOwnConfig(argc, argv, "solver-program");
  std::filesystem::remove_all(WorkDir());
  return 0;
}
