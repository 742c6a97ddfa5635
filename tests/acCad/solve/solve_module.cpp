// A module for the host program that shows the results of the last submitted analysis and prints
// their maxima, so that scripts can check a solve before the Explorer's job menus and the results
// summary lead there. It is never part of the add-in.
//   SOLVEUNIT    the drawing-unit dialog, as the simulation-model dialog asks it the first time
//   SOLVESHOW    shows the results of the job of the last submission (its state when it has none)
//                and prints "Maximum displacement: U <unit>" and "Maximum von Mises stress: S <unit>"
//                in the host's units, and with applied loads "Applied loads in all: X, Y, Z <unit>",
//                the sum of their vectors in the first subset
//   SOLVEMAXIMA  prints the same maxima of the current result set (the one the results window shows);
//                with two parts or more, also "Maximum von Mises stress in MATERIAL: S <unit>" per
//                part, the largest nodal value among the nodes of the part's mesh; once the design
//                doctor has judged the set, "Meshing error: largest element E %, over the body B %" and,
//                for static stresses, ", at the peak P %"
//   SOLVESYMBOLS prints where the results window's symbols sit, one "Symbol at X Y Z" line each
//                (host length units), after "Symbols shown: N"
//   SOLVECASES   prints, for each subset (load case) of the current result set, "Case N: maximum
//                displacement U <unit>" and with applied loads ", applied loads X, Y, Z <unit>"
//   SOLVECLOCK   makes the jobs' clock stand at the second typed (since the epoch), so that a delayed
//                start comes without being waited for, and prints "Job clock at S, real time N ns",
//                N the real time it was moved, in nanoseconds since the epoch
//   STEPCLOCK    makes the toolkit's clock the test clock and has every word of a long step to the
//                engine's progress function (code 19: meshing, writing the deck, checking and
//                reading results, drawing, saving) move it the milliseconds typed, as if the step's
//                loop had taken that long, so that its command-line lines come without the seconds
//                being waited for
//   SOLVEPENDING waits for the job of the last submission to end without letting the toolkit run
//                (no timer fires meanwhile) and prints "Pending work: N", N the count the host's
//                WAIT asks for at that moment
//   SOLVEFORCES  asks for an axis (x, y or z) and a coordinate (host length) and prints the sum of
//                the solver's nodal forces at the nodes of the completed job's results that lie in
//                that plane: "Nodal forces at x = 0: X, Y, Z <unit>", in host units. At a support
//                away from the loads that is the support's reaction. Shells count as the solver
//                wrote them, at the nodes of the solids it expanded them into
//   SOLVECHECKHOLD asks for a file: from then on the results' checks of every job wait, before they
//                begin, until that file exists or the job stops them (cancelled, gone with its
//                drawing), so that a test acts while checks run without making them take long. A
//                check that waits adds its job's base path as a line of FILE.checking first
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeProgress.h"
#include "amg/CaeUnit.h"
#include "arx/accmd.h"
#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/adscodes.h"
#include "arx/hostcmds.h"
#include "arx/rxdlinkr.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadTransactionScope.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/FerResult.h"
#include "fea/FerState.h"
#include "fea/FrdReader.h"
#include "fev/FerRender.h"
#include "gui/dialogs/analysis/UISubmitAnalysis.h"
#include "gui/dialogs/units/UIDrawingUnitDlg.h"
#include "gui/utils/UIFerSAPI.h"
#include "mfc/winapi.h"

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

// Per part of the current model with a mesh, the largest von Mises stress at its mesh's nodes.
void printPartMaxima(const FerResult& stress) {
  AnlControl* control = AnlControl::GetCurrent();
  AnlModel* model = control ? control->CurrentAnlModel() : nullptr;
  if (!model || model->NumSubModels() < 2 || stress.NumNodalSubsets() == 0) return;
  const std::vector<long>& ids = stress.NodeIds(0);
  const std::vector<double>& values = stress.NodeValues(0);
  const auto components = static_cast<std::size_t>(stress.NumComponents());
  for (int i = 0; i < model->NumSubModels(); ++i) {
    AnlSubModel* sub = model->GetSubModel(i);
    AmgMesh* mesh = sub ? sub->Mesh() : nullptr;
    if (!mesh || !sub->GetMaterial()) continue;
    CaeList<CaeNode> nodes;
    mesh->Nodes(nodes);
    std::set<long> own;
    for (CaeNode* node : nodes) own.insert(node->Id());
    double peak = 0;
    for (std::size_t k = 0; k < ids.size() && k * components < values.size(); ++k)
      if (own.count(ids[k])) peak = std::max(peak, values[k * components]);
    acutPrintf("\nMaximum von Mises stress in %s: %.6g %s", sub->GetMaterial()->Name().Text(),
               CaeUnit::NativeToHost(CaeUtStress, peak), HostUnit(CaeUtStress).c_str());
  }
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
  if (FerResult* stress = set.FindResult(FerQtyStress); stress && stress->Range(0, 0, low, high)) {
    acutPrintf("\nMaximum von Mises stress: %.6g %s", CaeUnit::NativeToHost(CaeUtStress, high),
               HostUnit(CaeUtStress).c_str());
    printPartMaxima(*stress);
  }
  if (const std::optional<FerResultSet::MeshingError>& error = set.GetMeshingError()) {
    acutPrintf("\nMeshing error: largest element %.6g %%, over the body %.6g %%", error->percent, error->body);
    if (!std::isnan(error->peak)) acutPrintf(", at the peak %.6g %%", error->peak);
  }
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

// The symbols of the view the results window shows, as its picture places them.
void solveSymbols() {
  inTransaction([] {
    FerDisplay* display = FerDisplay::GetCurrent();
    FerResultSet* set = UIGetCurrentResultSet();
    if (!display || !set) {
      acutPrintf("\nNo results are shown.\n");
      return;
    }
    const FerPicture picture = FerRenderView(display->Settings(), set, "", 800, 600);
    acutPrintf("\nSymbols shown: %zu", picture.symbols.size());
    for (const FerSymbol& symbol : picture.symbols)
      acutPrintf("\nSymbol at %.6g %.6g %.6g", CaeUnit::NativeToHost(CaeUtLength, symbol.at[0]),
                 CaeUnit::NativeToHost(CaeUtLength, symbol.at[1]), CaeUnit::NativeToHost(CaeUtLength, symbol.at[2]));
    acutPrintf("\n");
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

// The whole number above 0 that was typed; nothing when it is not one.
std::optional<long long> PositiveWhole(const std::string& typed) {
  char* end = nullptr;
  const long long value = std::strtoll(typed.c_str(), &end, 10);
  if (typed.empty() || *end != '\0' || value <= 0) return std::nullopt;
  return value;
}

void solveClock() {
  kestrum::test_module::Answers answers;
  const std::string typed = answers.text("\nSecond: ");
  if (!answers.ok) return;
  const std::optional<long long> second = PositiveWhole(typed);
  if (!second) {
    acutPrintf("\nSOLVECLOCK takes a second since the epoch.\n");
    return;
  }
  standingSecond = static_cast<std::time_t>(*second);
  AnlJob::SetClock(standingClock);
  const auto real =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
  acutPrintf("\nJob clock at %lld, real time %lld ns\n", *second, static_cast<long long>(real.count()));
}

// STEPCLOCK: the add-in's progress function, called on by the one that moves the clock first.
CaeProgress::ControlFunction addInProgress = nullptr;
std::atomic<std::uint64_t> stepMs{0};

int slowedProgress(int code, void* argument) {
  if (code == CaeProgress::kLongStep) mfc::advanceClock(stepMs.load());
  return addInProgress ? addInProgress(code, argument) : 0;
}

void stepClock() {
  kestrum::test_module::Answers answers;
  const std::string typed = answers.text("\nMilliseconds a step's word takes: ");
  if (!answers.ok) return;
  const std::optional<long long> ms = PositiveWhole(typed);
  if (!ms) {
    acutPrintf("\nSTEPCLOCK takes a number of milliseconds.\n");
    return;
  }
  stepMs = static_cast<std::uint64_t>(*ms);
  mfc::useTestClock(true);
  CaeProgress* progress = CaeProgress::GetProgressControl();
  if (progress->GetControlFunction() != slowedProgress) addInProgress = progress->SetControlFunction(slowedProgress);
}

// The plane's tolerance, a share of the results mesh's largest extent.
constexpr double kPlaneTolerance = 1e-6;

void solveForces() {
  kestrum::test_module::Answers answers;
  const std::string axisText = answers.text("\nAxis (x, y or z): ");
  const double at = answers.real("\nCoordinate: ");
  if (!answers.ok) return;
  const int axis = axisText == "x" ? 0 : axisText == "y" ? 1 : axisText == "z" ? 2 : -1;
  if (axis < 0) {
    acutPrintf("\nSOLVEFORCES takes the axis x, y or z.\n");
    return;
  }
  inTransaction([&] {
    AnlJob* job = UISubmittedJob();
    if (!job || job->IsPending() || job->Failed()) {
      acutPrintf("\nNo completed job.\n");
      return;
    }
    const std::string file = job->ResultsFile().Str();
    const auto mesh = FrdReader::ReadMesh(file);
    const auto steps = FrdReader::ReadNodalVectors(file);
    if (!mesh || !steps || steps->empty()) {
      acutPrintf("\nThe results file %s cannot be read.\n", file.c_str());
      return;
    }
    // The file is in the job's units; the plane is typed in the host's.
    const CaeUnitSystem& units = job->UnitSystem();
    const double plane = CaeUnit::Convert(CaeUtLength, CaeUnit::HostToNative(CaeUtLength, at), nullptr, &units);
    double low = 1e300, high = -1e300;
    std::map<long, double> coordinate;
    for (int n = 0; n < mesh->NumNodes(); ++n) {
      const double c = mesh->coordinates[3 * n + axis];
      coordinate[mesh->nodeIds[n]] = c;
      low = std::min(low, c);
      high = std::max(high, c);
    }
    const double tolerance = kPlaneTolerance * std::max(high - low, 1e-300);
    const FrdReader::NodalVectors& forces = steps->front().forces;
    double sum[3] = {0, 0, 0};
    for (std::size_t i = 0; i < forces.ids.size(); ++i) {
      const auto found = coordinate.find(forces.ids[i]);
      if (found == coordinate.end() || std::fabs(found->second - plane) > tolerance) continue;
      for (int k = 0; k < 3; ++k) sum[k] += forces.values[3 * i + k];
    }
    for (double& value : sum)
      value = CaeUnit::NativeToHost(CaeUtForce, CaeUnit::Convert(CaeUtForce, value, &units, nullptr));
    acutPrintf("\nNodal forces at %s = %g: %.6g, %.6g, %.6g %s\n", axisText.c_str(), at, sum[0], sum[1], sum[2],
               HostUnit(CaeUtForce).c_str());
  });
}

void solvePending() {
  inTransaction([] {
    if (AnlJob* job = UISubmittedJob()) job->Wait();
  });
  acutPrintf("\nPending work: %d\n", cadhost::pendingWork());
}

// SOLVECHECKHOLD: the file the checks wait for, and the word that lets them all go (the module
// unloading).
std::mutex holdMutex;
std::string holdFile;
std::atomic<bool> holdsReleased{false};

void holdChecks(const std::string& base, const std::atomic<bool>& stop) {
  std::string file;
  {
    const std::lock_guard lock(holdMutex);
    file = holdFile;
  }
  std::ofstream(file + ".checking", std::ios::app) << base << "\n";
  std::error_code none;
  while (!stop && !holdsReleased && !std::filesystem::exists(file, none))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The hold's hook lives in this module: installed by SOLVECHECKHOLD, it is removed when the module
// unloads (or its statics go), every held check let go first, and the removal returns once no
// check is inside it, so that the module's code may go.
class CheckHold {
 public:
  CheckHold() = default;
  CheckHold(const CheckHold&) = delete;
  CheckHold& operator=(const CheckHold&) = delete;
  ~CheckHold() { Release(); }
  void Install() {
    holdsReleased = false;
    if (!scope_) scope_.emplace(holdChecks);
  }
  void Release() {
    holdsReleased = true;
    scope_.reset();
  }

 private:
  std::optional<AnlJob::CheckHookScope> scope_;
};
CheckHold checkHold;

void solveCheckHold() {
  kestrum::test_module::Answers answers;
  const std::string typed = answers.text("\nFile the checks wait for: ");
  if (!answers.ok) return;
  if (typed.empty()) {
    acutPrintf("\nSOLVECHECKHOLD takes a file.\n");
    return;
  }
  {
    const std::lock_guard lock(holdMutex);
    holdFile = typed;
  }
  checkHold.Install();
  acutPrintf("\nResults' checks wait for %s\n", typed.c_str());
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
    acedRegCmds->addCommand(kGroup, "SOLVESYMBOLS", "SOLVESYMBOLS", ACRX_CMD_MODAL, solveSymbols);
    acedRegCmds->addCommand(kGroup, "SOLVECASES", "SOLVECASES", ACRX_CMD_MODAL, solveCases);
    acedRegCmds->addCommand(kGroup, "SOLVECLOCK", "SOLVECLOCK", ACRX_CMD_MODAL, solveClock);
    acedRegCmds->addCommand(kGroup, "STEPCLOCK", "STEPCLOCK", ACRX_CMD_MODAL, stepClock);
    acedRegCmds->addCommand(kGroup, "SOLVEPENDING", "SOLVEPENDING", ACRX_CMD_MODAL, solvePending);
    acedRegCmds->addCommand(kGroup, "SOLVEFORCES", "SOLVEFORCES", ACRX_CMD_MODAL, solveForces);
    acedRegCmds->addCommand(kGroup, "SOLVECHECKHOLD", "SOLVECHECKHOLD", ACRX_CMD_MODAL, solveCheckHold);
    acrxDynamicLinker->unlockApplication(appPkt);
    acrxDynamicLinker->registerAppMDIAware(appPkt);
  } else if (msg == AcRx::kUnloadAppMsg) {
    // The clocks live in this module: the jobs and the toolkit go back to the real ones before it goes.
    AnlJob::SetClock(nullptr);
    checkHold.Release();
    if (CaeProgress* progress = CaeProgress::GetProgressControl(); progress->GetControlFunction() == slowedProgress)
      progress->SetControlFunction(addInProgress);
    mfc::useTestClock(false);
    acedRegCmds->removeGroup(kGroup);
  }
  return AcRx::kRetOK;
}
