// The yardstick the results benches run alongside: the block's ".frd" read as the add-in reads it.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "amg/CaeString.h"
#include "amg/CaeUnit.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"

namespace bench {

// Reads `frd` once per iteration; `seconds` keeps the last read's time.
inline void ReadBlockFrd(benchmark::State& state, const std::filesystem::path& frd, double& seconds) {
  for (auto _ : state) {
    FerResultSet set(CaeString("block"));
    const auto start = std::chrono::steady_clock::now();
    const kestrum::Status read = FrdReader::Read(frd.string(), AnlStress, CaeUnitSystem(), set);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!read) state.SkipWithError("the results file cannot be read");
    benchmark::DoNotOptimize(set.Mesh());
  }
}

}  // namespace bench
