// A module for the host program that shows the results of the last submitted analysis and prints
// their maxima, so that scripts can check a solve before the Explorer's job menus and the results
// summary lead there. It is never part of the add-in.
//   SOLVEUNIT    the drawing-unit dialog, as the simulation-model dialog asks it the first time
//   SOLVESHOW    shows the results of the job of the last submission (its state when it has none)
//                and prints "Maximum displacement: U <unit>" and "Maximum von Mises stress: S <unit>"
//                in the host's units, and with applied loads "Applied loads in all: X, Y, Z <unit>",
//                the sum of their vectors in the first subset
//   SOLVEMAXIMA  prints the same maxima of the current result set (the one the results window shows)
//   SOLVECASES   prints, for each subset (load case) of the current result set, "Case N: maximum
//                displacement U <unit>" and with applied loads ", applied loads X, Y, Z <unit>"
//   SOLVECLOCK   makes the jobs' clock stand at the second typed (since the epoch), so that a delayed
//                start comes without being waited for, and prints "Job clock at S, real time N ns",
//                N the real time it was moved, in nanoseconds since the epoch
//   SOLVEPENDING waits for the job of the last submission to end without letting the toolkit run
//                (no timer fires meanwhile) and prints "Pending work: N", N the count the host's
//                WAIT asks for at that moment
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeUnit.h"
#include "arx/accmd.h"
#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/adscodes.h"
#include "arx/hostcmds.h"
#include "arx/rxdlinkr.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadTransactionScope.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/FerResult.h"
#include "gui/dialogs/analysis/UISubmitAnalysis.h"
#include "gui/dialogs/units/UIDrawingUnitDlg.h"
#include "gui/utils/UIFerSAPI.h"

#include "../test_module_support.h"

namespace {

using kestrum::test_module::inTransaction;

constexpr char kGroup[] = "KESTRUM_SOLVE_TESTS";
constexpr int kMagnitude = 3;  // the displacement result's magnitude component

// A base or derived quantity's unit in the host's units ("mm", "N/mm^2"), as the summary writes it.
std::string HostUnit(int type) {
  const CaeUnitStrTable* table = CaeUnitStrTable::GetCurrent();
  return table ? table->HostShortText(type).Str() : std::string();
}

// A set holds native values (the drawing's length, SI otherwise); they are printed in the host's
// units, with their names.
// The sum of the applied loads' vectors in a subset, in the host's force unit.
std::array<double, 3> AppliedSum(const FerResult& applied, int subset) {
  const std::vector<double>& values = applied.NodeValues(subset);
  const auto components = static_cast<std::size_t>(applied.NumComponents());
  std::array<double, 3> sum{0, 0, 0};
  for (std::size_t row = 0; row + components <= values.size(); row += components)
    for (std::size_t k = 0; k < 3; ++k) sum[k] += CaeUnit::NativeToHost(CaeUtForce, values[row + k]);
  return sum;
}

void printMaxima(FerResultSet& set) {
  double low = 0, high = 0;
  if (FerResult* u = set.FindResult(FerQtyDisplacement); u && u->Range(0, kMagnitude, low, high))
    acutPrintf("\nMaximum displacement: %.6g %s", CaeUnit::NativeToHost(CaeUtLength, high),
               HostUnit(CaeUtLength).c_str());
  if (FerResult* stress = set.FindResult(FerQtyStress); stress && stress->Range(0, 0, low, high))
    acutPrintf("\nMaximum von Mises stress: %.6g %s", CaeUnit::NativeToHost(CaeUtStress, high),
               HostUnit(CaeUtStress).c_str());
  if (FerResult* applied = set.FindResult(FerQtyAppliedLoad)) {
    const std::array<double, 3> sum = AppliedSum(*applied, 0);
    acutPrintf("\nApplied loads in all: %.6g, %.6g, %.6g %s", sum[0], sum[1], sum[2], HostUnit(CaeUtForce).c_str());
  }
  acutPrintf("\n");
}

void printCases(FerResultSet& set) {
  FerResult* u = set.FindResult(FerQtyDisplacement);
  FerResult* applied = set.FindResult(FerQtyAppliedLoad);
  for (int subset = 0; subset < set.NumSubSets(); ++subset) {
    double low = 0, high = 0;
    acutPrintf("\nCase %d:", subset + 1);
    if (u && u->Range(subset, kMagnitude, low, high))
      acutPrintf(" maximum displacement %.6g %s", CaeUnit::NativeToHost(CaeUtLength, high),
                 HostUnit(CaeUtLength).c_str());
    if (applied) {
      const std::array<double, 3> sum = AppliedSum(*applied, subset);
      acutPrintf(", applied loads %.6g, %.6g, %.6g %s", sum[0], sum[1], sum[2], HostUnit(CaeUtForce).c_str());
    }
  }
  acutPrintf("\n");
}

void solveUnit() {
  inTransaction([] { CadAskDrawingUnitIfUnset(); });
}

void solveShow() {
  inTransaction([] {
    AnlControl* control = AnlControl::GetCurrent();
    AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
    AnlJob* job = UISubmittedJob();
    if (!model || !job) {
      acutPrintf("\nNo submitted job.\n");
      return;
    }
    if (job->Failed()) {
      acutPrintf("\nJob %s failed: %s\n", job->Name().Text(), job->FailureReason().Text());
      return;
    }
    if (job->IsPending()) {
      acutPrintf("\nJob %s is pending.\n", job->Name().Text());
      return;
    }
    acutPrintf("\nJob %s completed.", job->Name().Text());
    UIShowJobResults(job, model, 1, 0);
    if (FerResultSet* set = UIGetCurrentResultSet()) printMaxima(*set);
  });
}

void solveMaxima() {
  inTransaction([] {
    if (FerResultSet* set = UIGetCurrentResultSet())
      printMaxima(*set);
    else
      acutPrintf("\nNo current result set.\n");
  });
}

void solveCases() {
  inTransaction([] {
    if (FerResultSet* set = UIGetCurrentResultSet())
      printCases(*set);
    else
      acutPrintf("\nNo current result set.\n");
  });
}

std::atomic<std::time_t> standingSecond{0};

std::time_t standingClock() { return standingSecond.load(); }

void solveClock() {
  kestrum::test_module::Answers answers;
  const std::string typed = answers.text("\nSecond: ");
  if (!answers.ok) return;
  char* end = nullptr;
  const long long second = std::strtoll(typed.c_str(), &end, 10);
  if (typed.empty() || *end != '\0' || second <= 0) {
    acutPrintf("\nSOLVECLOCK takes a second since the epoch.\n");
    return;
  }
  standingSecond = static_cast<std::time_t>(second);
  AnlJob::SetClock(standingClock);
  const auto real =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
  acutPrintf("\nJob clock at %lld, real time %lld ns\n", second, static_cast<long long>(real.count()));
}

void solvePending() {
  inTransaction([] {
    if (AnlJob* job = UISubmittedJob()) job->Wait();
  });
  acutPrintf("\nPending work: %d\n", cadhost::pendingWork());
}

}  // namespace

// Its own attach and detach: the linker would otherwise find the add-in's through this module.
extern "C" __attribute__((visibility("default"))) int acrxModuleAttach() { return 1; }
extern "C" __attribute__((visibility("default"))) void acrxModuleDetach() {}

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int msg, void* appPkt) {
  if (msg == AcRx::kInitAppMsg) {
    acedRegCmds->addCommand(kGroup, "SOLVEUNIT", "SOLVEUNIT", ACRX_CMD_MODAL, solveUnit);
    acedRegCmds->addCommand(kGroup, "SOLVESHOW", "SOLVESHOW", ACRX_CMD_MODAL, solveShow);
    acedRegCmds->addCommand(kGroup, "SOLVEMAXIMA", "SOLVEMAXIMA", ACRX_CMD_MODAL, solveMaxima);
    acedRegCmds->addCommand(kGroup, "SOLVECASES", "SOLVECASES", ACRX_CMD_MODAL, solveCases);
    acedRegCmds->addCommand(kGroup, "SOLVECLOCK", "SOLVECLOCK", ACRX_CMD_MODAL, solveClock);
    acedRegCmds->addCommand(kGroup, "SOLVEPENDING", "SOLVEPENDING", ACRX_CMD_MODAL, solvePending);
    acrxDynamicLinker->unlockApplication(appPkt);
    acrxDynamicLinker->registerAppMDIAware(appPkt);
  } else if (msg == AcRx::kUnloadAppMsg) {
    // The clock lives in this module: the jobs go back to the real one before it goes.
    AnlJob::SetClock(nullptr);
    acedRegCmds->removeGroup(kGroup);
  }
  return AcRx::kRetOK;
}
