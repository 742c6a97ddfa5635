// AnlModel's adaptive analysis: the meshes refined by the error estimate of their results, and the
// run that solves, estimates and refines until the target is met. Here rather than with the rest
// of AnlModel because it judges results and runs jobs.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "FeaPath.h"
#include "amg/CaeInterupt.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeProgress.h"
#include "doctor/ErrorEstimate.h"
#include "fea/AmgMesh.h"
#include "fea/AnlJob.h"
#include "fea/AnlModel.h"
#include "fea/FeaMessages.h"
#include "fea/FerResult.h"
#include "fea/FrdReader.h"
#include "kestrum/process.h"
#include "mesh/MeshAdapt.h"

namespace {

// Why the meshes cannot be refined by their error estimate, or empty when they can.
CaeString AdaptRefusal(AnlModel& model, const std::vector<AmgMesh*>& meshes) {
  const bool linear = std::any_of(meshes.begin(), meshes.end(), [](AmgMesh* m) { return m->GetElementOrder() == 1; });
  if (model.Type() != AnlStress || linear || model.HasShellMesh() || meshes.empty())
    return CaeString(
        "The results hold no error estimate to refine the mesh by: it comes with a static analysis of quadratic "
        "solid elements.");
  return CaeString();
}

// What an adaptive run that ended after `analyses` analyses tells: the refinements and the
// largest error the solver estimated for the kept results, against the target.
CaeString AdaptiveRunOutcome(int analyses, const FerResultSet& results, double target) {
  double lowest = 0.0, highest = 0.0;
  FerResult* error = results.FindResult(FerQtyErrorEstimate);
  const bool estimated = error && error->Range(0, 0, lowest, highest);
  const int refinements = analyses - 1;
  CaeString text = CaeString::Format("Adaptive analysis: %d analyses, the mesh refined %d time%s.", analyses,
                                     refinements, refinements == 1 ? "" : "s");
  if (!estimated) return text;
  if (highest > target)
    return text +
           CaeString::Format(" Largest estimated stress error %g %%, above the target of %g %%.", highest, target);
  return text + CaeString::Format(" Largest estimated stress error %g %% (target %g %%).", highest, target);
}

// Removes a job of an adaptive run that is not kept: its files, then the job itself.
void DropJob(AnlModel& model, AnlJob* job) {
  job->CleanUp();
  (void)kestrum::RemoveProcessFolder(FeaPath(job->AnlDir()));  // the job's own folder, once empty
  model.DeleteJob(job);
}

// Waits for a job, pumping the progress dialog so that its Cancel reaches the interrupt; the
// dialog's activity text says what the job is doing: "Analysis 2: factorising (0.8 GB), 12 s".
void WaitPumping(AnlJob& job, const CaeString& step) {
  CaeProgress* progress = CaeProgress::GetProgressControl();
  std::string shown;
  for (job.Poll(); job.IsPending(); job.Poll()) {
    if (std::string doing = step.Str() + ": " + job.ProgressText(); doing != shown) {
      progress->DoProgressCommand(CaeProgress::kActivityText, CaeString(doing));
      shown = std::move(doing);
    }
    progress->DoProgressCommand(CaeProgress::kPump, 0);
    job.Nap(AnlJob::kWaitNap);
  }
}

// The interrupt the solver waits poll: the current one, else one of our own for the run.
class RunInterrupt {
 public:
  RunInterrupt() {
    if (!CaeInterupt::GetCurrent()) {
      own_ = std::make_unique<CaeInterupt>();
      CaeInterupt::SetCurrent(own_.get());
    }
    CaeInterupt::GetCurrent()->Initialize();
  }
  ~RunInterrupt() {
    if (CaeInterupt* current = CaeInterupt::GetCurrent()) current->Close();
    if (own_) CaeInterupt::SetCurrent(nullptr);
  }
  RunInterrupt(const RunInterrupt&) = delete;
  RunInterrupt& operator=(const RunInterrupt&) = delete;

 private:
  std::unique_ptr<CaeInterupt> own_;
};

// The progress dialog of a run, open while the object lives.
class RunProgress {
 public:
  explicit RunProgress(const CaeString& title) : progress_(CaeProgress::GetProgressControl()) {
    CaeString text = title;
    progress_->DoProgressCommand(CaeProgress::kEnableCancel, 1);
    progress_->DoProgressCommand(CaeProgress::kShowCancel, 1);
    progress_->DoProgressCommand(CaeProgress::kOpen, &text);
  }
  ~RunProgress() { progress_->DoProgressCommand(CaeProgress::kClose, 0); }
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;
  // Shows the step; nonzero when Cancel was pressed.
  int Say(const CaeString& text) { return progress_->DoProgressCommand(CaeProgress::kNextActivity, text); }
  // Says what the step is doing now.
  void Doing(const CaeString& step, const char* what) {
    progress_->DoProgressCommand(CaeProgress::kActivityText, step + CaeString(": ") + CaeString(what));
  }

 private:
  CaeProgress* progress_;
};

}  // namespace

int AnlModel::SubmitHAdaptiveAnalysis(AnlWriter* writer, CaeString& message, AnlCode code) {
  CAE_CHECK(writer);
  message = CaeString();
  if (CaeString why = AdaptRefusal(*this, LiveMeshes()); !why.IsEmpty()) {
    message = why;
    return 0;
  }
  RunInterrupt interrupt;
  RunProgress progress(CaeString("Adaptive analysis"));
  std::vector<AnlJob*> earlier;
  auto fail = [&](const CaeString& why) {
    message = why;
    for (AnlJob* job : earlier) DropJob(*this, job);
    return 0;
  };
  for (int pass = 1;; ++pass) {
    // A cancel pressed while the meshes were refined ends the run before another solver starts.
    const CaeString step = CaeString::Format("Analysis %d", pass);
    if (progress.Say(step)) return fail(CaeString("The adaptive analysis was cancelled."));
    progress.Doing(step, "writing the deck");
    AnlJob* job = SubmitAnalysis(writer, CaeString(), nullptr, 0, message, code);
    if (!job) return fail(message);
    WaitPumping(*job, step);
    if (!job->HaveResults())
      return fail(CaeMsgTxt::GetMessage(kFeaMsgAnalysisFailed, {job->Name(), job->FailureReason()}));
    progress.Doing(step, "reading the results");
    FerResultSet results(job->Name());
    if (const kestrum::Status read = FrdReader::Read(job->ResultsFile().Str(), Type(), job->UnitSystem(), results);
        !read)
      return fail(CaeString(read.problem().Describe()));
    CaeString why;
    int stop = 1;
    progress.Doing(step, "refining the mesh");
    AdaptMeshes(&results, FerQtyStress, why, stop);
    // Used-up passes and a singular point end the run with the last results, as a reached target does.
    if (LastAdaptOutcome() == kAdaptNoEstimate || LastAdaptOutcome() == kAdaptMeshFailed ||
        LastAdaptOutcome() == kAdaptNothingChosen)
      return fail(why);
    if (stop) {
      message = AdaptiveRunOutcome(pass, results, adaptTargetError_);
      if (LastAdaptOutcome() == kAdaptSingular) message = message + CaeString(" ") + why;
      break;
    }
    // The meshes changed: this pass's results no longer belong to them.
    earlier.push_back(job);
  }
  for (AnlJob* job : earlier) DropJob(*this, job);
  return 1;
}

namespace {

// A singular point: the largest error does not fall although the elements where it sits shrank,
// while the field there keeps growing (a resolved concentration converges instead).
bool StaysSingular(double size, double error, double field, const fea_detail::ElementErrors& now) {
  return now.worstSize < size && now.maxPercent >= 0.9 * error && now.worstField >= 1.15 * field;
}

}  // namespace

int AnlModel::AdaptMeshes(FerResultSet* results, int quantityType, CaeString& message, int& stop) {
  message = CaeString();
  stop = 1;
  auto end = [&](AdaptOutcome outcome, const CaeString& why) {
    lastAdapt_ = outcome;
    message = why;
    return 1;
  };
  const CaeString noEstimate(
      "The results hold no error estimate to refine the mesh by: it comes with the stresses, modes or heat flux of "
      "quadratic solid elements.");
  if (!results) return end(kAdaptNoEstimate, noEstimate);
  if (!results->Mesh()) results->LoadData();
  const int quantity = results->FindResult(quantityType) ? quantityType : fea_detail::ErrorQuantity(*results);
  fea_detail::ElementErrors errors;
  if (!fea_detail::EstimateErrors(*results, quantity, errors, fea_detail::LargestModulus(this))) {
    // Without the mesh the solver's estimate still tells whether the error is within the target.
    const FerResult* solver = results->FindResult(FerQtyErrorEstimate);
    double lowest = 0.0, highest = 0.0;
    if (solver && solver->Range(0, 0, lowest, highest) && highest > 0.0 && highest <= adaptTargetError_)
      return end(kAdaptWithinTarget, CaeString());
    return end(kAdaptNoEstimate, noEstimate);
  }
  if (errors.maxPercent <= adaptTargetError_) return end(kAdaptWithinTarget, CaeString());
  const std::vector<AmgMesh*> meshes = LiveMeshes();
  const bool linear = std::any_of(meshes.begin(), meshes.end(), [](AmgMesh* m) { return m->GetElementOrder() == 1; });
  if (meshes.empty() || linear || HasShellMesh()) return end(kAdaptNoEstimate, noEstimate);
  if (adaptPasses_ >= adaptIterations_)
    return end(kAdaptPassesUsed,
               CaeString::Format("The mesh was refined %d times, as many times as this model allows; the largest "
                                 "estimated error is still %g %%, above the target of %g %%.",
                                 adaptPasses_, errors.maxPercent, adaptTargetError_));
  if (lastWorst_.set && StaysSingular(lastWorst_.size, lastWorst_.error, lastWorst_.field, errors))
    return end(kAdaptSingular,
               CaeString::Format("The largest estimated error, %g %%, at (%g, %g, %g) does not fall as the elements "
                                 "there shrink while the %s there keeps growing. That is a singular point "
                                 "(a sharp inner corner, a point load or a restrained edge), which no mesh resolves: "
                                 "round the corner or spread the load or restraint there.",
                                 errors.maxPercent, errors.worstPlace[0], errors.worstPlace[1], errors.worstPlace[2],
                                 FerQuantityName(quantity)));
  // The solver's own estimate drives a static refinement; other results refine by the doctor's.
  const FerResult* solver = errors.fromSolver ? results->FindResult(FerQtyErrorEstimate) : nullptr;
  FerResult estimated(FerQtyErrorEstimate);
  if (!solver) {
    estimated.SetNodalData(0, errors.nodeIds, errors.nodePercent);
    solver = &estimated;
  }
  std::vector<AmgMesh*> chosen;
  std::vector<std::vector<AmgMesh::SizeTet>> earlierFields;
  for (AmgMesh* mesh : meshes) {
    std::vector<AmgMesh::SizeTet> earlier = mesh->SizeField();
    if (fea_detail::SetSizesFromError(*mesh, *solver, adaptTargetError_) > 0) {
      chosen.push_back(mesh);
      earlierFields.push_back(std::move(earlier));
    }
  }
  if (chosen.empty())
    return end(kAdaptNothingChosen,
               CaeString::Format("No element of the meshes was chosen for refinement although the largest estimated "
                                 "error, %g %%, is above the target of %g %%: the results were not computed on "
                                 "these meshes.",
                                 errors.maxPercent, adaptTargetError_));
  // Every mesh is made aside first: one that fails leaves all of them as they were.
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (chosen[i]->PrepareMesh()) continue;
    const CaeString why = CaeString("The refined mesh could not be made: ") + chosen[i]->ErrorText();
    for (std::size_t j = 0; j < chosen.size(); ++j) {
      chosen[j]->DiscardPrepared();
      chosen[j]->SetSizeField(std::move(earlierFields[j]));
    }
    return end(kAdaptMeshFailed, why);
  }
  // A refined mesh grows: it numbers on above the others, which keep their ids.
  for (AmgMesh* mesh : chosen) CommitPreparedMesh(*mesh);
  ++adaptPasses_;
  lastWorst_.set = true;
  lastWorst_.size = errors.worstSize;
  lastWorst_.error = errors.maxPercent;
  lastWorst_.field = errors.worstField;
  lastAdapt_ = kAdaptRefined;
  stop = 0;
  return 0;
}
