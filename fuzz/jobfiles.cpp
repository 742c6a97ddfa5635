// A job's status and error files as a drawing opened again finds them: the solver's log (the
// error file, whose last "*** " line is the reason of a failure), its results file (complete or
// not), the mark a stopped run leaves, and a Concept run's history. Whatever they hold, a job
// restored as pending settles without a crash, and a job that settles as failed always says why,
// in its error file and in a message.
// The input holds the files one after another (see kestrum::fuzz::Files): log, results, history,
// and the stop mark when a fourth part is there.
#include <filesystem>
#include <string>

#include "engine_messages.h"
#include "fea/AnlJob.h"
#include "fea/OptConceptJob.h"
#include "fuzz_support.h"

namespace {

void Lay(const std::filesystem::path& base, const std::vector<std::string>& files, bool stopped) {
  kestrum::fuzz::WriteText(files[0], base.filename().string() + ".log");
  kestrum::fuzz::WriteText(files[1], base.filename().string() + ".frd");
  kestrum::fuzz::WriteText(files[2], OptConceptHistoryFile(base).filename().string());
  std::error_code ignored;
  std::filesystem::remove(base.string() + ".stopped", ignored);
  if (stopped) kestrum::fuzz::WriteText("", base.filename().string() + ".stopped");
}

// Restores the job as a drawing does (created, pending, with no solver of this process) and lets
// it look at its files, until the checks of complete results, which run beside, have ended.
void Settle(AnlJob& job, const std::filesystem::path& base) {
  job.Create(CaeString(base.string()));
  job.SetStatus(AnlStatusPending);
  kestrum::fuzz::HearEngineMessages();  // a failed job's message goes there, not to a log
  job.Check();
  while (job.Checking()) {
    job.Nap(AnlJob::kWaitNap);
    job.Poll();
  }
  if (job.Failed() && job.FailureReason().IsEmpty()) kestrum::fuzz::Fail("a failed job gives no reason");
  if (job.Failed() && kestrum::fuzz::Heard().last.empty()) kestrum::fuzz::Fail("a job failed without a message");
  if (job.IsPending() && job.HaveResults()) kestrum::fuzz::Fail("a job is pending and done at once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrum::fuzz::HearEngineMessages();
  const std::vector<std::string> files = kestrum::fuzz::Files(data, size, 4);
  const bool stopped = size > 0 && !files[3].empty();
  const std::filesystem::path solve = kestrum::fuzz::ScratchDir() / "job";
  const std::filesystem::path conceptBase = kestrum::fuzz::ScratchDir() / "conceptBase";
  Lay(solve, files, stopped);
  Lay(conceptBase, files, stopped);
  {
    // The reason a person reads from the error file alone.
    AnlDrvJob job;
    job.Create(CaeString(solve.string()));
    (void)job.FailureReason();
  }
  AnlDrvJob job;
  Settle(job, solve);
  AnlConstrJob run;
  Settle(run, conceptBase);
  if (run.IsPending()) kestrum::fuzz::Fail("a restored Concept run stays pending");
  return 0;
}
