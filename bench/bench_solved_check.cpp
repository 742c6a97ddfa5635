// What the host does with a solved job once its solver has ended: it checks the job's files
// (balance, energy, the printed output whole and in agreement with the results) and reads the
// results as the results window shows them. The static job is a cantilever of quadratic tetrahedra
// (1 m x 0.1 m x 0.1 m, about 41 thousand nodes) solved once by a study; its deck asks for printed
// energies and stresses and for the reactions, as the add-in's decks do. The yardstick, run
// alongside, is a plain read of the results file alone. Aim: checking and reading within 5 times
// that read, about what the two must read between them (the results file, the printed output and
// the deck, each twice). Counters and the last lines give the medians of 5 rounds; "deck_read_s"
// is one parse of the deck, which the check and the read each need once.
// The vibration job is the same cantilever's first 10 modes, whose printed stresses and results
// the check weighs mode by mode: "vibration_check_s" is its check, against a read of its results
// file ("vibration_read_s"). Aim: the check within 5 times that read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Study.h"
#include "amg/CaeString.h"
#include "amg/CaeUnit.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "kestrum/text.h"
#include "own_config.h"
#include "solve/DeckReader.h"
#include "solve/SolvedResults.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

std::filesystem::path g_jobDir;  // removed at the end, when a benchmark made it

// The base path (base.inp, base.frd, base.dat) of a job solved once by a study in its own folder
// of `g_jobDir`.
std::filesystem::path Solved(const std::string& name, const std::string& text) {
  if (g_jobDir.empty())
    g_jobDir = std::filesystem::temp_directory_path() / ("kestrum-bench-solved-" + std::to_string(::getpid()));
  const kestrum::Result<study::Description> description = study::ParseStudy(text, name + ".study");
  if (!description || !study::Run(*description, g_jobDir / name)) std::abort();
  return g_jobDir / name / "study";
}

// The cantilever at 12.4 mm elements, held at x = 0.
constexpr const char* kCantilever =
    "geometry box 1.0 0.1 0.1\nmaterial steel 2.1e11 0.3 7850\nmesh 0.0124\nrestrain x=min\n";

std::filesystem::path Job() {
  static const std::filesystem::path base =
      Solved("static", std::string(kCantilever) + "analysis static\nforce x=max 0 0 -1000\n");
  return base;
}

std::filesystem::path VibrationJob() {
  static const std::filesystem::path base =
      Solved("vibration", std::string(kCantilever) + "analysis frequency\nmodes 10\n");
  return base;
}

std::string Path(const char* extension) { return Job().string() + extension; }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

template <class Work>
double Seconds(const Work& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double g_readSeconds = 0, g_checkSeconds = 0, g_resultsSeconds = 0;

// The yardstick: the results file read alone.
void BM_ReadResultsFile(benchmark::State& state) {
  const std::string frd = Path(".frd");
  std::vector<double> seconds;
  for (auto _ : state)
    seconds.push_back(Seconds([&] {
      const auto file = FrdReader::ReadResultFile(frd);
      if (!file) state.SkipWithError("the results file cannot be read");
      benchmark::DoNotOptimize(file->sets.size());
    }));
  g_readSeconds = Median(seconds);
  state.counters["read_s"] = g_readSeconds;
}

// The solve's check of the job, then the results read into a result set.
void BM_CheckAndRead(benchmark::State& state) {
  const std::string frd = Path(".frd");
  std::vector<double> checks, reads, decks;
  const kestrum::Result<std::string> deck = kestrum::ReadWholeFile(Path(".inp"));
  if (!deck) state.SkipWithError("the deck cannot be read");
  for (auto _ : state) {
    checks.push_back(Seconds([&] {
      if (!fea_detail::CheckSolvedResults(Job())) state.SkipWithError("the solved job fails its check");
    }));
    reads.push_back(Seconds([&] {
      FerResultSet set(CaeString("cantilever"));
      if (!FrdReader::Read(frd, AnlStress, CaeUnitSystem(), set)) state.SkipWithError("the results cannot be read");
      benchmark::DoNotOptimize(set.Mesh());
    }));
    decks.push_back(Seconds([&] { benchmark::DoNotOptimize(fea_detail::ReadDeck(*deck).nodes.size()); }));
  }
  g_checkSeconds = Median(checks);
  g_resultsSeconds = Median(reads);
  state.counters["check_s"] = g_checkSeconds;
  state.counters["results_read_s"] = g_resultsSeconds;
  state.counters["deck_read_s"] = Median(decks);
}

double g_vibrationCheckSeconds = 0, g_vibrationReadSeconds = 0;

// The check of the vibration job against a plain read of its results file.
void BM_CheckVibration(benchmark::State& state) {
  const std::string frd = VibrationJob().string() + ".frd";
  std::vector<double> checks, reads;
  for (auto _ : state) {
    checks.push_back(Seconds([&] {
      if (!fea_detail::CheckSolvedResults(VibrationJob())) state.SkipWithError("the modes fail their check");
    }));
    reads.push_back(Seconds([&] {
      const auto file = FrdReader::ReadResultFile(frd);
      if (!file || file->sets.size() < 10) state.SkipWithError("the results file holds no 10 modes");
      benchmark::DoNotOptimize(file->sets.size());
    }));
  }
  g_vibrationCheckSeconds = Median(checks);
  g_vibrationReadSeconds = Median(reads);
  state.counters["vibration_check_s"] = g_vibrationCheckSeconds;
  state.counters["vibration_read_s"] = g_vibrationReadSeconds;
}

BENCHMARK(BM_ReadResultsFile)->Unit(benchmark::kMillisecond)->Iterations(kRounds);
BENCHMARK(BM_CheckAndRead)->Unit(benchmark::kMillisecond)->Iterations(kRounds);
BENCHMARK(BM_CheckVibration)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

}  // namespace

int main(int argc, char** argv) {
  RunWithOwnConfig(argc, argv, "bench-solved");
  std::error_code ignored;
  if (!g_jobDir.empty()) std::filesystem::remove_all(g_jobDir, ignored);
  if (g_readSeconds > 0)
    std::printf("check %.3f s + read %.3f s = %.3f s, results file read %.3f s, ratio %.2f (aim <= 5)\n",
                g_checkSeconds, g_resultsSeconds, g_checkSeconds + g_resultsSeconds, g_readSeconds,
                (g_checkSeconds + g_resultsSeconds) / g_readSeconds);
  if (g_vibrationReadSeconds > 0)
    std::printf("vibration check %.3f s, its results file read %.3f s, ratio %.2f (aim <= 5)\n",
                g_vibrationCheckSeconds, g_vibrationReadSeconds, g_vibrationCheckSeconds / g_vibrationReadSeconds);
  return 0;
}
