// 2,000 loads (pressures on the faces of the grid-of-holes plate) erased in one command and then
// restored by U, with the guide open on its Loads page, against the same with no guide, in one run
// (alternating; medians). Each erase and restore clears and sets the Loads step's mark, so with
// the guide open every load touches the guide's tab strip. Aim: the guided run at most 1.2 times
// the other. The run also checks that the mark follows the loads and that every load comes back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "arx/acdocman.h"
#include "arx/adscodes.h"
#include "arx/dbdatabase.h"
#include "arx/dbtrans.h"
#include "arx/hostcmds.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadUiServices.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbLbc.h"
#include "fea/AttCodes.h"
#include "grid_loads.h"
#include "gui/wizard/UIAnalysisWizard.h"
#include "gui/wizard/UIWizPS.h"
#include "gui/wizard/UIWizard.h"
#include "mfc/winapi.h"

namespace {

constexpr int kLoads = 2000;
constexpr int kLoadsStep = 3;  // the guide's step whose mark the loads keep

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<AcDbObjectId> loads;

AcDbDatabase* db() { return acDocManagerPtr()->curDocument()->database(); }

// The plate and one pressure per face, more than one on the first faces to make up the count.
bool buildDrawing() {
  const AcDbObjectId part = bench::startWithGridPlate();
  if (part.isNull()) return false;
  const std::vector<AcTopoRef*> faces = bench::facesOf(part);
  if (faces.empty()) return false;
  const AttLbcDescript* descriptor = CadInterface::GetCurrent()->FindLbcDescript(ToAttType(AttCode::Pressure));
  AcDbTransactionManager* transactions = db()->transactionManager();
  transactions->startTransaction();
  CaepAnlControl* control = dbControlOf(db());
  control->SetCurrentLoadCase(control->NewLoadCase("Loads"));
  for (int i = 0; i < kLoads; ++i) {
    AcTopoRef* face = faces[static_cast<std::size_t>(i) % faces.size()];
    CaepLbcEnt* entity = bench::newFacePressure(face, *descriptor);
    bench::putOnFace(face, entity);
    loads.push_back(entity->objectId());
    entity->close();
  }
  transactions->endTransaction();
  return true;
}

// The one command that erases every load, in one transaction as the add-in's own commands do.
int eraseLoads() {
  AcDbTransactionManager* transactions = db()->transactionManager();
  transactions->startTransaction();
  bool erased = true;
  for (const AcDbObjectId& id : loads) {
    AcDbObject* object = nullptr;
    erased =
        erased && transactions->getObject(object, id, AcDb::kForWrite) == Acad::eOk && object->erase() == Acad::eOk;
  }
  transactions->endTransaction();
  return erased ? RTNORM : RTERROR;
}

int liveLoads() {
  int live = 0;
  for (const AcDbObjectId& id : loads) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
    live += entity->isErased() ? 0 : 1;
    entity->close();
  }
  return live;
}

// The guide opened on its Loads page, or closed.
bool openGuideOnLoads() {
  if (cadhost::runCommand("CAEP_STRESS_WIZARD") != RTNORM) return false;
  CAnlWizPS* guide = UIGetGuideSheet();
  if (!guide || !guide->m_hWnd) return false;
  guide->ShowStep(kLoadsStep);
  mfc::pumpMessages();
  return UIWizardStepOfTab(guide->GetActiveIndex(), guide->Kind()) == kLoadsStep && guide->IsWindowVisible();
}

void closeGuide() {
  UIDestroyWizardSheet();
  mfc::pumpMessages();
}

struct Samples {
  std::vector<double> erase, restore, both;
};
Samples guided, bare;

// One erase and one U, each followed by the host's idle (the guide's refresh runs there); false
// when the loads or the Loads mark did not follow.
bool eraseAndRestore(Samples& samples, std::string& why) {
  auto start = Clock::now();
  const int erased = cadhost::runCommand("ERASELOADS");
  mfc::pumpMessages();
  const double erase = secondsSince(start);
  if (erased != RTNORM || liveLoads() != 0 || UIGetWizardTabState(kLoadsStep) != 0) {
    why = "the loads were not all erased (" + std::to_string(erased) + ", " + std::to_string(liveLoads()) +
          " left), or the Loads step kept its mark";
    return false;
  }
  start = Clock::now();
  const int restored = cadhost::runCommand("U");
  mfc::pumpMessages();
  const double restore = secondsSince(start);
  if (restored != RTNORM || liveLoads() != kLoads || UIGetWizardTabState(kLoadsStep) != 1) {
    why = "U did not bring every load back, or the Loads step lost its mark";
    return false;
  }
  samples.erase.push_back(erase);
  samples.restore.push_back(restore);
  samples.both.push_back(erase + restore);
  return true;
}

void BM_EraseAndRestoreLoadsGuideOpenAgainstNoGuide(benchmark::State& state) {
  std::string why;
  for (auto _ : state) {
    closeGuide();
    if (!eraseAndRestore(bare, why)) {
      state.SkipWithError(why.c_str());
      break;
    }
    if (!openGuideOnLoads()) {
      state.SkipWithError("the guide did not open on its Loads page");
      break;
    }
    if (!eraseAndRestore(guided, why)) {
      state.SkipWithError(why.c_str());
      break;
    }
  }
  closeGuide();
  state.counters["loads"] = kLoads;
}
BENCHMARK(BM_EraseAndRestoreLoadsGuideOpenAgainstNoGuide)->Unit(benchmark::kMillisecond)->Iterations(9);

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples.empty() ? 0 : samples[samples.size() / 2];
}

void printRatio(const char* what, const std::vector<double>& measured, const std::vector<double>& baseline) {
  if (measured.empty() || baseline.empty()) return;
  const double m = median(measured), b = median(baseline);
  const auto [low, high] = std::minmax_element(measured.begin(), measured.end());
  const auto [baseLow, baseHigh] = std::minmax_element(baseline.begin(), baseline.end());
  std::printf("%s: %.1f ms [%.1f..%.1f] / %.1f ms [%.1f..%.1f] = %.2f (aim <= 1.2)\n", what, m * 1e3, *low * 1e3,
              *high * 1e3, b * 1e3, *baseLow * 1e3, *baseHigh * 1e3, b > 0 ? m / b : 0);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!buildDrawing()) {
    std::fprintf(stderr, "The drawing could not be built.\n");
    return 1;
  }
  cadhost::addHostCommand("ERASELOADS", cadhost::CommandContext::kDocument, eraseLoads);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("loads: %d; guide open on Loads / no guide, medians [range]:\n", kLoads);
  printRatio("  erase", guided.erase, bare.erase);
  printRatio("  U", guided.restore, bare.restore);
  printRatio("  erase and U", guided.both, bare.both);
  loads.clear();
  cadhost::shutdownHost();
  acrxModuleDetach();
  benchmark::Shutdown();
  return 0;
}
