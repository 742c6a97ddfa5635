/*
 * Looks up and counts the live analysis jobs of the current simulation and optimisation models,
 * and prints their progress lines. Each search walks a model's job list in order, refreshing each
 * job's status in Matches, and returns the first live match. UIPrintJobProgress reports each
 * printed line to the progress dialog's stretch clock.
 */
#include "gui/utils/UIResults.h"

#include <string>

#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadInterface.h"
#include "fea/AnlControl.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/OptModel.h"
#include "gui/utils/UIProgressDlg.h"

namespace {

// Refreshes the status with Check before testing, so the flags see the current state. Flags of 0
// never match. For example, kUIJobPending | kUIJobHasResults matches a running job or a finished
// one with results.
bool Matches(AnlJob& job, int flags) {
  job.Check();
  return ((flags & kUIJobFailed) && job.Failed()) || ((flags & kUIJobPending) && job.IsPending()) ||
         ((flags & kUIJobHasResults) && job.HaveResults());
}

// A null job or one marked erased is not live.
bool Live(const AnlJob* job) { return job && !job->IsMarkedAsErased(); }

}  // namespace

AnlJob* UIFindModelJob(int flags) {
  AnlModel* model = CadCurrentAnlModel();
  if (!model) return nullptr;
  for (int i = 0; i < model->NumJobs(); ++i) {
    AnlJob* job = model->GetJob(i);
    if (Live(job) && Matches(*job, flags)) return job;
  }
  return nullptr;
}

AnlJob* UIFindOptModelJob(int flags) {
  AnlControl* control = AnlControl::GetCurrent();
  OptModel* model = control ? control->CurrentOptModel() : nullptr;
  if (!model) return nullptr;
  for (int i = 0; i < model->NumJobs(); ++i) {
    AnlJob* job = model->Job(i);
    if (Live(job) && Matches(*job, flags)) return job;
  }
  return nullptr;
}

int UICountModelJobs() {
  AnlModel* model = CadCurrentAnlModel();
  if (!model) return 0;
  int count = 0;
  for (int i = 0; i < model->NumJobs(); ++i)
    if (Live(model->GetJob(i))) ++count;
  return count;
}

void UIPrintJobProgress() {
  CadInterface* cad = CadInterface::GetCurrent();
  if (!cad) return;
  auto say = [cad](AnlJob* job) {
    if (!Live(job) || !job->IsPending()) return;
    // Only a non-empty line is printed. UIProgressLineSaid then restarts the quiet count, so a
    // long step's line does not follow straight after.
    if (const std::string line = job->TakeProgressLine(); !line.empty()) {
      cad->PrintMessage(("\n" + line + "\n").c_str());
      UIProgressLineSaid();
    }
  };
  if (AnlModel* model = CadCurrentAnlModel())
    for (int i = 0; i < model->NumJobs(); ++i) say(model->GetJob(i));
  AnlControl* control = AnlControl::GetCurrent();
  if (OptModel* model = control ? control->CurrentOptModel() : nullptr)
    for (int i = 0; i < model->NumJobs(); ++i) say(model->Job(i));
}
