// (b) The optimisation wizard on a large current shape model (1,000 constraints, 200 design
// variables, 100 optimisation result sets): a page activation (step button state, results
// question, check marks) and a tick of the results page's poll, each against one transaction that
// opens those objects once (every variable, constraint and result set read). Aim: each at most 3
// times the yardstick.
// (a) Update Model of a plate whose eight holes follow eight "Designer" globals, each a design
// variable: a design cycle applied to the part (variables only) against the eight values set
// through the part modeller's API and one host regeneration. A regeneration in the host brings the
// drawing's display up to date (it triangulates the rebuilt part), and so does Update Model's last
// step, so the yardstick is the eight writes, the part regenerated and the display updated:
// row BM_UpdateModelVsWritesAndHostRegen, aim at most 1.3 times. The modeller's writes and the
// part's regeneration alone, display not counted, are reported beside it (BM_UpdateModelVsModellerOnly).
// The counters give the times and the ratios; run with --benchmark_counters_tabular=true.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CadInterface/AcCadEntry.h"
#include "amg/CaeEngine.h"
#include "arx/acdocman.h"
#include "arx/gidisplay.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "bench_resources.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadTransactionScope.h"
#include "db/dbOptVar.h"
#include "fea/AnlControl.h"
#include "fea/OptModel.h"
#include "gui/dialogs/optimization/UIOptResults.h"
#include "gui/optwizard/UIOptWizard.h"
#include "mcad/amiapp.h"
#include "mcad/amiparam.h"
#include "mfc/afx.h"
#include "mfc/driver.h"
#include "res/ResourceIds.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kConstraints = 1000;
constexpr int kVariables = 200;
constexpr int kResultSets = 100;
constexpr int kResultsPage = 6;
constexpr int kConstraintsPage = 4;

// The CAD's transactions counted, nothing else.
class BenchCad : public CadInterface {
 public:
  void StartTransaction() override { ++depth; }
  void EndTransaction() override { --depth; }
  void AbortTransaction() override { --depth; }
  int NumActiveTransactions() override { return depth; }
  int depth = 0;
};

// Runs the one step queued on the wizard when it waits.
class Person : public mfc::UserDriver {
 public:
  bool onModalIdle(CWnd& window) override {
    if (!step) return false;
    auto run = std::move(step);
    step = nullptr;
    run(window);
    return true;
  }
  int onMessageBox(const mfc::MessageBoxRequest&) override { return IDOK; }
  std::optional<std::string> onFileDialog(const mfc::FileDialogRequest&) override { return std::nullopt; }
  UINT onPopupMenu(const CMenu&, CWnd*) override { return 0; }
  std::function<void(CWnd&)> step;
};

struct Setup {
  Setup() {
    appControl = std::make_unique<CadAppControl>();
    control.SetCurrent();
    model = control.NewOptModel(CaeString("Study"));
    control.SetCurrentOptModel(model);
    for (int i = 0; i < kVariables; ++i) control.NewOptVariable(CaeString(("T" + std::to_string(i)).c_str()));
    for (int i = 0; i < kConstraints; ++i) {
      constraints.push_back(std::make_unique<OptConstraint>(("limit" + std::to_string(i)).c_str(), 1, nullptr,
                                                            OptResponseType{}, nullptr));
      model->AddConstraint(constraints.back().get());
    }
    for (int i = 0; i < kResultSets; ++i)
      model->NewOptResultCase(CaeString(("job" + std::to_string(i)).c_str()),
                              CaeString(("A" + std::to_string(i)).c_str()));
    previous = mfc::installUserDriver(&person);
  }
  ~Setup() {
    mfc::installUserDriver(previous);
    appControl.reset();
  }
  // Declared first: the model's lists refer to them until it goes.
  std::vector<std::unique_ptr<OptConstraint>> constraints;
  BenchResources resources;
  std::unique_ptr<CadAppControl> appControl;
  AnlControl control{"plate"};
  BenchCad cad;
  OptModel* model = nullptr;
  Person person;
  mfc::UserDriver* previous = nullptr;
};

// One transaction opening every object the pages look at once. Answers how many it read.
int OpenOnce(Setup& s) {
  s.cad.StartTransaction();
  int read = 0;
  std::unique_ptr<OptVariableSet> variables(s.control.GetDesignVariables(nullptr));
  for (OptVariable* v = variables->FirstVariable(); v; v = variables->NextVariable()) read += !v->IsMarkedAsErased();
  for (OptConstraint* c = s.model->FirstConstraint(1); c; c = s.model->NextConstraint()) ++read;
  for (OptResultCase* r = s.model->FirstOptResultCase(0); r; r = s.model->NextOptResultCase())
    read += r->ExitCode() == 0 ? 1 : 0;
  s.cad.EndTransaction();
  return read;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_WizardPageAndPollVsOneTransaction(benchmark::State& state) {
  Setup s;
  double activation = 0, tick = 0, yardstick = 0;
  int n = 0;
  s.person.step = [&](CWnd& window) {
    auto& sheet = dynamic_cast<COptWizSheet&>(window);
    for (auto _ : state) {
      const auto t0 = Clock::now();
      sheet.SetActivePage(n % 2 == 0 ? kConstraintsPage : kResultsPage - 1);
      const auto t1 = Clock::now();
      sheet.SetActivePage(kResultsPage);
      auto& results = dynamic_cast<COptWizPP&>(*sheet.GetActivePage());
      const auto t2 = Clock::now();
      results.OnTimer(results.TemplateId());
      const auto t3 = Clock::now();
      const int read = OpenOnce(s);
      const auto t4 = Clock::now();
      if (read != kVariables + kConstraints + kResultSets || s.cad.depth != 0) {
        state.SkipWithError("the yardstick did not read every object, or a transaction was left open");
        break;
      }
      activation += Ms(t1 - t0);
      tick += Ms(t3 - t2);
      yardstick += Ms(t4 - t3);
      ++n;
    }
    sheet.EndDialog(IDOK);
  };
  UIOptRunWizard(0, 0);
  if (n == 0) return;
  state.counters["activation_ms"] = activation / n;
  state.counters["poll_tick_ms"] = tick / n;
  state.counters["one_transaction_ms"] = yardstick / n;
  state.counters["activation_ratio"] = yardstick > 0 ? activation / yardstick : 0;
  state.counters["poll_ratio"] = yardstick > 0 ? tick / yardstick : 0;
}
BENCHMARK(BM_WizardPageAndPollVsOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(50);

// ---- (a) Update Model against the modeller's own writes --------------------------------------

constexpr int kGlobals = 8;

// The plate and its assembly of eight globals, written to a scratch folder.
std::filesystem::path WriteEightHolePlate() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kestrum-bench-opt-ui";
  std::filesystem::create_directories(dir);
  std::ofstream part(dir / "holes.part");
  part << "part holes\nparam L = 420\nparam W = 100\nparam T = 10\n";
  for (int i = 0; i < kGlobals; ++i) part << "param D" << i << " = G" << i << "\n";
  part << "box plate corner=(0, 0, 0) size=(L, W, T)\n";
  for (int i = 0; i < kGlobals; ++i)
    part << "hole h" << i << " at=(" << 35 + 50 * i << ", W/2, T) direction=(0, 0, -1) diameter=D" << i << "\n";
  std::ofstream assembly(dir / "holes.asm");
  assembly << "assembly holes\n";
  for (int i = 0; i < kGlobals; ++i) assembly << "global G" << i << " = 20\n";
  assembly << "part holes.part\ncomponent holes holes at=(0, 0, 0)\n";
  return dir / "holes.asm";
}

struct EightGlobals {
  std::vector<AmiParamKey*> keys;
  std::vector<AmiObjectKey*> parts;
  OptResultCase* run = nullptr;
};

// The host with the add-in, the plate, an optimisation model with the eight globals as design
// variables and a run of one cycle; false when any of it could not be made.
bool OpenEightGlobals(EightGlobals& g) {
  CaeEngine::ResetState();
  cadhost::startHost(true);
  if (!mcadLoadApiModule() || !acrxModuleAttach() ||
      !acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint))
    return false;
  cadhost::queueText("PART " + WriteEightHolePlate().string());
  cadhost::runNextCommand();
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return false;
  CadTransactionScope transaction(*cad);
  transaction.Start();
  OptModel* model = cad->CreateOptimizationModel(0, CaeString("Holes"), nullptr, 0);
  if (!model) return false;
  for (int i = 0; i < kGlobals; ++i) {
    const CaeString name(("G" + std::to_string(i)).c_str());
    AmiParamKey* key = cad->FindGlobalParam(name);
    if (!key) return false;
    OptVariable prototype(name);
    prototype.SetBounds(10.0, 30.0);
    prototype.InitialValue(20.0);
    if (!cad->CreateDesignVariable(&prototype, key)) return false;
    g.keys.push_back(key);
    dbOptVarCollectUsingParts(key, g.parts);
  }
  g.run = model->NewOptResultCase(CaeString("job"), CaeString("Run"));
  if (!g.run) return false;
  g.run->Prepare();
  if (g.run->NumResultVariable() != kGlobals) return false;
  for (int i = 0; i < kGlobals; ++i) {
    g.run->ResultVariable(i)->SetValue(0, 20.0);
    g.run->ResultVariable(i)->SetValue(1, 15.0 + i);
  }
  g.run->NumCycles(1);
  g.run->SetHasHistory(1);
  g.run->SetInitialized(1);
  transaction.Commit();
  return !g.parts.empty();
}

// Times Update Model to cycle 1 against the modeller writing cycle 0 back and regenerating the
// part; the yardstick takes in the display update when `withDisplay` (the host's regeneration).
void UpdateModelAgainst(benchmark::State& state, bool withDisplay) {
  // Made once per process: both rows and their repetitions reuse the host, the plate and the run.
  static EightGlobals g;
  static const bool ready = OpenEightGlobals(g);
  if (!ready) {
    state.SkipWithError("the plate with eight globals could not be set up");
    return;
  }
  CadInterface* cad = CadInterface::GetCurrent();
  double update = 0, yardstick = 0;
  int n = 0;
  for (auto _ : state) {
    // Each write changes the part: Update Model to cycle 1, the modeller back to cycle 0.
    const auto t0 = Clock::now();
    {
      CadTransactionScope transaction(*cad);
      transaction.Start();
      if (!UIOptApplyDesignCycle(g.run, 1, kOptApplyVariablesOnly)) {
        state.SkipWithError("Update Model did not write the cycle");
        break;
      }
      transaction.Commit();
    }
    const auto t1 = Clock::now();
    for (int i = 0; i < kGlobals; ++i)
      if (amiSetParamValue(g.keys[i], g.run->ResultVariable(i)->Value(0), Ami::kParamNoRegen) != Ami::eOk)
        state.SkipWithError("the modeller refused a value");
    for (AmiObjectKey* part : g.parts)
      if (amiRegen(part, 0) != Ami::eOk) state.SkipWithError("the part did not regenerate");
    const auto t2 = Clock::now();
    // Both rows leave the display up to date, so each Update Model starts from the same state.
    acgiDisplayOf(acDocManagerPtr()->curDocument()->database()).update();
    const auto t3 = Clock::now();
    update += Ms(t1 - t0);
    yardstick += Ms((withDisplay ? t3 : t2) - t1);
    ++n;
  }
  if (n == 0) return;
  state.counters["update_model_ms"] = update / n;
  state.counters["yardstick_ms"] = yardstick / n;
  state.counters["ratio"] = yardstick > 0 ? update / yardstick : 0;
}

// The aim's row: the eight writes and one host regeneration, display brought up to date.
void BM_UpdateModelVsWritesAndHostRegen(benchmark::State& state) { UpdateModelAgainst(state, true); }
BENCHMARK(BM_UpdateModelVsWritesAndHostRegen)->Unit(benchmark::kMillisecond)->Iterations(20);

// Reported beside it: the modeller's writes and the part's regeneration alone.
void BM_UpdateModelVsModellerOnly(benchmark::State& state) { UpdateModelAgainst(state, false); }
BENCHMARK(BM_UpdateModelVsModellerOnly)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
