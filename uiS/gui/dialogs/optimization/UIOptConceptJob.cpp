#include "gui/dialogs/optimization/UIOptConceptJob.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AmgMesh.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/OptConceptJob.h"
#include "fea/OptModel.h"
#include "fea/OptRun.h"
#include "gui/dialogs/optimization/UIOptDesignModel.h"
#include "kestrum/atomic_file.h"
#include "kestrum/text.h"
#include "res/ResourceIds.h"

namespace {

constexpr int kMaxCycles = 200;
constexpr int kFastest = 1, kSlowest = 5;
// The largest density change per cycle at the slowest speed; each faster step adds as much.
constexpr double kMoveStep = 0.05;

// The page's settings as the optimiser's: cycles, speed (1 fastest to 5 slowest) as the move
// limit, and the first change unless the engine's default is asked for.
OptConceptSettings Settings(const OptParameters& parameters, double targetFraction) {
  OptConceptSettings settings;
  settings.method = OptConceptMethod::Simp;
  settings.targetFraction = targetFraction;
  settings.maxCycles = std::clamp(parameters.conceptMaxCycles, 1, kMaxCycles);
  const int speed = std::clamp(parameters.conceptConvergenceSpeed, kFastest, kSlowest);
  settings.moveLimit = kMoveStep * (kSlowest + 2 - speed);
  if (parameters.conceptChangeMode != 0 && parameters.conceptFirstChange > 0 && parameters.conceptFirstChange <= 1)
    settings.firstChange = parameters.conceptFirstChange;
  return settings;
}

std::filesystem::path PathOf(const CaeString& text) {
  std::string s = text.Str();
  std::replace(s.begin(), s.end(), '\\', '/');
  return std::filesystem::path(s);
}

// The optimisation result set that receives the job's run, in whichever model of the drawing.
OptResultCase* ResultSetOf(const AnlConstrJob& job, OptModel*& owner) {
  AnlControl* control = AnlControl::GetCurrent();
  for (OptModel* model = control ? control->FirstOptModel() : nullptr; model; model = control->NextOptModel())
    for (OptResultCase* set = model->FirstOptResultCase(1); set; set = model->NextOptResultCase())
      if (set->AnlJobName() == job.BaseName()) return owner = model, set;
  return nullptr;
}

// The run's history kept where the drawing keeps its external files, so that it moves with the
// drawing and outlives the job's folder; the history where it is when it cannot be copied.
std::filesystem::path KeptHistory(const std::filesystem::path& history) {
  const AnlControl* control = AnlControl::GetCurrent();
  if (!control || control->Location().IsEmpty()) return history;
  const std::filesystem::path folder = PathOf(control->Location());
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path kept = folder / history.filename();
  auto text = kestrum::ReadWholeFile(history);
  if (error || !text || !kestrum::writeFileAtomically(kept, *text)) return history;
  return kept;
}

// The final design as a drawing object: one mesh of the elements the run kept, on no geometry,
// in the material of the simulation's first live sub-model (the design elements share the
// deck's). Nothing when the run kept none or the name is taken.
void MakeDesignModel(OptResultCase& set, AnlModel& simulation, const std::vector<long>& kept) {
  if (kept.empty()) return;
  AnlSubModel* source = nullptr;
  for (int i = 0; i < simulation.NumSubModels() && !source; ++i)
    if (AnlSubModel* candidate = simulation.GetSubModel(i); candidate && !candidate->IsMarkedAsErased())
      source = candidate;
  const UIOptDesignMesh mesh{[&](AmgMesh& design) { OptConceptCopyKept(simulation, kept, design); }, source};
  UIOptMakeDesignModel(set, simulation, UIOptConceptDesignModelName(set), {mesh});
}

// The run's end in its set: its records, history, result and design models, exit code and message.
void RecordEnd(AnlConstrJob& job, OptModel& owner, OptResultCase& set) {
  // The records are those a reopened drawing prepares again before reading the kept history.
  set.Prepare();
  const std::filesystem::path history = KeptHistory(OptConceptHistoryFile(PathOf(job.BaseName())));
  if (auto cycles = opt_history::Read(history))
    for (const OptCycle& cycle : *cycles) OptRecordCycle(set, cycle);
  set.SetResultAnlModel(owner.AnlModel());
  const OptConceptJobRun* run = job.ConceptRun();
  if (run && owner.AnlModel() && job.ConceptExitCode() >= OptExitConverged && run->Usable())
    MakeDesignModel(set, *owner.AnlModel(), run->Run().KeptElements());
  set.SetFileName(CaeString(history.string()));
  set.SetExitMessage(CaeString(job.ConceptExitMessage()));
  set.SetExitCode(job.ConceptExitCode());
  set.SetInitialized(1);
}

}  // namespace

CaeString UIOptConceptDesignModelName(const OptResultCase& set) { return CaeString("Concept_") + set.Name(); }

bool UIOptGiveConceptRun(OptModel& model, AnlJob& job, double targetFraction, CaeString& reason) {
  auto* conceptJob = dynamic_cast<AnlConstrJob*>(&job);
  ::AnlModel* simulation = model.AnlModel();
  if (!conceptJob || !simulation) {
    reason = "the job is not a Concept job of a simulation model";
    return false;
  }
  OptConceptJobSetup setup;
  setup.elements = OptConceptElements(*simulation);
  if (setup.elements.empty()) {
    reason = "the model has no solid elements to optimise";
    return false;
  }
  OptConceptApplyControls(model, *simulation, setup.elements);
  setup.settings = Settings(model.Parameters(), targetFraction);
  setup.settings.filterRadius = OptConceptFilterRadius(setup.elements);
  // Refused here, the run leaves no job behind.
  if (const std::string refusal = OptConceptRefusal(setup.elements, setup.settings); !refusal.empty()) {
    reason = CaeString(refusal);
    return false;
  }
  auto deck = kestrum::ReadWholeFile(PathOf(job.DeckName()));
  if (!deck) {
    reason = CaeString(deck.problem().Describe());
    return false;
  }
  setup.deck = std::move(deck).value();
  setup.base = PathOf(job.BaseName());
  conceptJob->SetConceptRun(std::make_unique<OptConceptJobRun>(std::move(setup)));
  return true;
}

void UIOptConceptRunEnded(AnlConstrJob& job) {
  CadInterface* cad = CadInterface::GetCurrent();
  if (cad) {
    const CaeString name = job.Name().IsEmpty() ? CaeString(PathOf(job.BaseName()).filename().string()) : job.Name();
    CString text;
    text.Format(resLoadString(IDS_OPT_CONCEPT_ENDED).Text(), name.Text(), job.ConceptExitMessage().c_str(),
                job.ResultsFile().Text());
    cad->PrintMessage(static_cast<const char*>(text));
  }
  OptModel* owner = nullptr;
  if (OptResultCase* set = ResultSetOf(job, owner)) RecordEnd(job, *owner, *set);
}

bool UIOptConceptProcessEnd(AnlJob& job, OptModel& model, OptResultCase& set) {
  auto* conceptJob = dynamic_cast<AnlConstrJob*>(&job);
  if (conceptJob && conceptJob->ConceptRun() && conceptJob->ConceptExitCode() != OptExitRunning) {
    RecordEnd(*conceptJob, model, set);
    return true;
  }
  return set.ProcessResults() != 0;
}
