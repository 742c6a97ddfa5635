// The host's memory over a shape optimisation's design cycles: the shipped shape demo (data/demo/
// opt_shape.scr: the plate of the "Designer" globals Width and HoleD, meshed at 15 mm and refined
// to 2 mm at the hole, least mass with von Mises at most 100 MPa at the hole) in the cadhost
// program as a designer runs it, submitted with the tightest convergence the sheet takes. A run
// converges after 10 cycles, so two runs one after the other make 20. The host's resident memory
// is read from /proc as each design cycle is printed. Each cycle remeshes the part and solves
// three designs. The yardstick is the memory after cycle 5; within a run, from its cycle 5 on,
// a cycle makes nothing that outlives it. Aim: growth per cycle within the runs under 0.1 MB
// (0.1 % of the yardstick), the last cycle within 10 % of the yardstick (the second run's start
// adds its own result set and design model).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shape_demo_study.h"

namespace {

// Each run converges after 10 cycles (its design stops changing): two runs, one after the other
// in the same host, make the 20 cycles.
constexpr int kRuns = 2;
constexpr int kCycles = 20;
constexpr int kYardstickCycle = 5;

const std::filesystem::path kSource = KESTRUM_BENCH_SOURCE_DIR;
const std::filesystem::path kBuild = KESTRUM_BENCH_BUILD_DIR;

// The shipped demo's part, model, mesh, restraint and load, up to its optimisation wizard.
std::string DemoSetUp() {
  std::ostringstream text;
  text << std::ifstream(kSource / "data/demo/opt_shape.scr").rdbuf();
  std::string script = text.str().substr(0, text.str().find("CAEP_OPT_WIZARD"));
  const std::string build = "@BUILD@";
  for (std::size_t at = script.find(build); at != std::string::npos; at = script.find(build, at))
    script.replace(at, build.size(), kBuild.string());
  return script;
}

// One run of the study with the tightest convergence the sheet takes, waited for.
const char kRun[] =
    "CAEP_OPT_SUBMIT\n@set IDC_OPT_CYCLES 50\n@select IDC_SHEET_TABS Options\n@set IDC_CONV_REL_OBJECTIVE 0.0001\n"
    "@set IDC_CONV_ABS_OBJECTIVE 0.000001\n@set IDC_CONV_REL_VARIABLES 0.0001\n@click IDOK\nWAIT\n";

// The resident memory of process `pid` in MB; 0 when it cannot be read.
double ResidentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0.0;
}

// A printed design cycle: its number in its run and the host's resident memory once it was printed.
struct CycleMemory {
  int index;
  double megabytes;
};

// Runs the host on `script` in `folder` (its output into output.txt there) and reads its resident
// memory each time another design cycle has been printed: one per cycle, in order.
std::vector<CycleMemory> MemoryPerCycle(const std::filesystem::path& folder, const std::string& script,
                                        std::string& out) {
  std::ofstream(folder / "opt.scr") << script;
  const std::filesystem::path output = folder / "output.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    const std::string host = (kBuild / "bin/cadhost").string();
    execl(host.c_str(), host.c_str(), "--script", "opt.scr", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::regex cycle(R"(Design cycle (\d+):)");
  std::vector<CycleMemory> memory;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    std::ostringstream text;
    text << std::ifstream(output).rdbuf();
    out = text.str();
    std::vector<int> printed;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), cycle); it != std::sregex_iterator(); ++it)
      printed.push_back(std::stoi((*it)[1]));
    const double megabytes = ResidentMegabytes(pid);
    while (memory.size() < printed.size()) memory.push_back({printed[memory.size()], megabytes});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ostringstream text;
  text << std::ifstream(output).rdbuf();
  out = text.str();
  return memory;
}

void BM_HostMemoryOverShapeCycles(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrum-bench-opt-memory-" + std::to_string(::getpid()));
  std::vector<CycleMemory> memory;
  std::string out;
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string script = DemoSetUp() + bench::kShapeDemoStudy;
    for (int run = 0; run < kRuns; ++run) script += kRun;
    memory = MemoryPerCycle(folder, script + "QUIT\nN\n", out);
  }
  std::filesystem::remove_all(folder);
  if (memory.size() < static_cast<std::size_t>(kCycles))
    return state.SkipWithError(("the run printed " + std::to_string(memory.size()) +
                                " cycles: " + out.substr(out.size() > 2000 ? out.size() - 2000 : 0))
                                   .c_str());
  // Over the whole: the last cycle against the yardstick. Within each run: from its cycle 5 to its
  // last, where nothing new is made (a run's start makes its result set and its first meshes).
  const double yardstick = memory[kYardstickCycle - 1].megabytes, last = memory.back().megabytes;
  double inRuns = 0;
  int inRunCycles = 0;
  std::ostringstream each;
  each.imbue(std::locale::classic());
  for (std::size_t i = 0; i < memory.size(); ++i) {
    each << (memory[i].index == 0 && i > 0 ? "| " : "") << static_cast<int>(memory[i].megabytes + 0.5) << ' ';
    if (memory[i].index > kYardstickCycle - 1 && i > 0) {
      inRuns += memory[i].megabytes - memory[i - 1].megabytes;
      ++inRunCycles;
    }
  }
  state.counters["cycles"] = static_cast<double>(memory.size());
  state.counters["rss_cycle1_MB"] = memory.front().megabytes;
  state.counters["rss_cycle5_MB"] = yardstick;
  state.counters["rss_last_MB"] = last;
  state.counters["last_over_cycle5"] = last / yardstick;
  state.counters["growth_per_cycle_in_runs_MB"] = inRunCycles > 0 ? inRuns / inRunCycles : 0.0;
  state.SetLabel("MB per cycle: " + each.str());
}
BENCHMARK(BM_HostMemoryOverShapeCycles)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
