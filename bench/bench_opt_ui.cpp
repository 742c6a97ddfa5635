// The optimisation wizard on a large current shape model (1,000 constraints, 200 design variables,
// 100 optimisation result sets): a page activation (step button state, results question, check
// marks) and a tick of the results page's poll, each against one transaction that opens those
// objects once (every variable, constraint and result set read). Aim: each at most 3 times the
// yardstick. The counters give the times and the ratios; run with --benchmark_counters_tabular=true.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_resources.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "fea/AnlControl.h"
#include "fea/OptModel.h"
#include "gui/optwizard/UIOptWizard.h"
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

}  // namespace

BENCHMARK_MAIN();
