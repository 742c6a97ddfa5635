// Analysis jobs: one run of the solver (or of a Concept optimisation) in a folder of its own.
//
// Create(baseName) derives the job's file names from a base path (without extension): the deck
// "<base>.inp", the solver's results "<base>.frd", its printed output "<base>.dat" (the analysis
// database) and its log "<base>.log" (the error file); the analysis folder is the base's folder.
//
// Run starts the solver (CalculiX built with CHOLMOD as its direct solver, see tools/solver, else
// the system's ccx; the configuration's "Solver Program" overrides the program) as a child process
// in the analysis folder, with its printed output and errors in the error file, and returns at
// once. The solver's threads are the configuration's "Solver Threads", else the cores the process
// may run on, for every phase but the equation solver's: CHOLMOD's BLAS runs on at most four, and
// without the setting on no more than the cores found free when the solver starts; SPOOLES runs
// on one (it gives wrong answers now and then on several).
// Poll looks at the child without waiting, and reads on in its log for what it is doing (see
// ProgressText); the status queries only answer what the last poll found:
// a job is pending while the solver runs (or until its delayed start) and while the results it left
// are checked, done when the solver ended well and left complete files that passed the checks of a
// solve (solve/SolvedResults.h), and failed otherwise (solver error, killed, cancelled through the
// engine's interrupt, no or a truncated results file, a buckling solve without a positive factor, a
// check of the results that fails), with the reason at the end of its error file and in
// GetErrMsgNum, which names the check that failed. A job never claims results it does not have.
// Every end of a solver goes through one function, SolverEnded, whether this process saw the solver
// end (Poll) or the job was restored after the solver ended without a host (Check): only the exit
// status is missing in the second case. The results' checks run on a worker thread of the job's own
// (solve/SolveChecks.h), so that the host's loop goes on meanwhile; a poll takes their verdict once
// they end. Destroying a job whose solver still runs stops the solver, one whose in-process work
// still runs stops the work, and one whose checks run stops them.
#pragma once

#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "amg/CaeActive.h"
#include "amg/CaeString.h"
#include "amg/CaeUnit.h"
#include "fea/AnlJobError.h"
#include "fea/AnlSolveRecord.h"
#include "fea/AnlTypes.h"
#include "fea/SolverActivity.h"
#include "kestrum/result.h"

// Work a job does in this process instead of one solver child (a shape or Concept optimisation
// run). The job's Run starts it (a delayed job: the first status refresh at or after its time),
// once; every status refresh (Check, Poll) advances it on the caller's thread; the job is pending
// until it ends, then done when it left something usable, else failed. Done with a shortfall, it
// is reported as failed work all the same, so that a script that ran it ends non-zero. The
// engine's interrupt, seen by a refresh, stops it. Destroying the work stops it: a drawing closed
// or the add-in unloaded mid-run.
class AnlJobWork {
 public:
  virtual ~AnlJobWork() = default;
  // Advances the work without waiting for it to end; answers whether it has ended.
  virtual bool Advance() = 0;
  // Ends the work at its next step.
  virtual void Stop() = 0;
  // Once ended: whether it left something usable, and why not.
  virtual bool Usable() const = 0;
  virtual std::string Failure() const = 0;
  // Once ended with something usable: why it fell short of the work asked for (a cycle that failed,
  // leaving the last good design), or empty when it ran its course or was stopped on purpose.
  virtual std::string Shortfall() const { return {}; }
  // What the work is doing, in a few words ("cycle 3"), for the job's progress.
  virtual std::string Activity() const { return "running"; }
};

namespace fea_detail {
class SolveChecks;
}

class AnlJob : public virtual CaeActive {
 public:
  AnlJob();
  ~AnlJob() override;

  // The extension of the mark in the job's folder that names the process running the job (a
  // process mark, kestrum/process.h): a folder left by a host is kept while that process runs.
  static constexpr char kRunnerMarkExtension[] = ".runner";

  // The status as last polled (SetStatus overrides it, as a drawing does when it restores a job).
  AnlStatus GetStatus() const { return status_; }
  void SetStatus(AnlStatus status) { ChangeStatus(status); }
  // The status as last polled; they only answer.
  int IsPending() const;
  int Failed() const;
  int HaveResults() const;
  // Looks at the solver without waiting: starts a delayed job whose time has come, stops a
  // cancelled one (through the engine's interrupt), and when the solver has ended records how,
  // writing the reason of a failure to the error file.
  void Poll();
  // ---- cancelling ----
  // Stops a pending job at the user's word: its solver's process group is killed and the solver
  // reaped before this returns, its results' checks are stopped, and a delayed job never starts.
  // The job fails as cancelled (AnlJobError::Cancelled, the reason in its error file, no failure reported:
  // the user asked for it), and a mark in its folder keeps that for the job restored from a
  // drawing or brought back by an undo. In-process work is not cancelled here (the interrupt
  // stops it), nor is a job that is not pending. The engine's interrupt, seen by a poll, cancels
  // the same way and reports it.
  void Cancel();
  // Whether the job failed because it was cancelled, as last refreshed.
  bool Cancelled() const { return status_ == AnlStatusFailed && error_ == AnlJobError::Cancelled; }
  // ---- end of cancelling ----
  // Sleeps until the running solver or the results' checks end or `most` milliseconds have passed,
  // whichever is first; a job with neither just sleeps. Waiters call it between polls, so that the
  // end of a solve is seen at once while a cancel is still seen within `most`.
  void Nap(int most) const;
  // How long waiters nap between polls: the longest a cancel waits to be seen.
  static constexpr int kWaitNap = 20;
  // The cores this process may run on: its CPU affinity, which a container or `taskset` may make
  // fewer than the machine's.
  static int UsableCores();
  // The threads for the factorisation's BLAS when "Solver Threads" is not set, from two readings
  // of the kernel's CPU times (the text of /proc/stat) taken a moment apart and the cores the
  // process may run on: the cores free between them (the sum of each core's idle share, idle or
  // waiting for a disk, rounded down, at least 1), no more than four or the cores. Texts that
  // cannot tell (a core missing, a short or garbled line, a counter gone backwards, no time
  // passed) give the count without them: four, or the cores when fewer.
  static int BlasThreads(const std::string& before, const std::string& after, const std::vector<int>& cores);
  // The thread count chosen for a job's solver: `jobThreads` (a job's own, SetThreads) when
  // positive, else the configuration's "Solver Threads"; 0 when neither chooses one.
  static int ChosenThreads(int jobThreads);
  // The solver program built with the engine (tools/solver), which jobs run unless the
  // configuration's "Solver Program" names another: the build puts it beside its programs and the
  // engine finds it from the folder of its own library. Empty when there is none (the build was
  // made without it, or could not make it): jobs then run the system's CalculiX, "ccx".
  static std::string BuiltSolverProgram();
  // When the build made a solver program but it is not where the engine looks, so that the
  // system's CalculiX runs: says so at the top of the job's log (`log`, an open descriptor; none
  // when negative) and, once per process, on the command line (kFeaMsgBuiltSolverMissing, level 0),
  // never in a box that a shape optimisation's cycles or a script would have to answer.
  void SayWhenBuiltProgramMissing(int log) const;
  // Whether the solver program jobs run reads temperature tables of film coefficients and heat
  // generations: it is the program built with the engine (tools/solver), whose film and flux
  // routines read them. Another CalculiX has the source's example routines, which give other
  // values or stop the solver, so any other program (or one not found) answers no.
  static bool SolverReadsHeatTables();
  // The job's code; why it failed (fea/AnlJobErrors.def), by name and by the number the help file's
  // topics have.
  AnlCode AnalysisCode() const { return code_; }
  void SetAnalysisCode(AnlCode code) {
    AboutToChange();
    code_ = code;
  }
  AnlJobError Error() const { return error_; }
  int GetErrMsgNum() const { return AnlJobErrorNumber(error_); }
  // Why the job failed, in words: the reason recorded when this process saw it fail, else the last
  // reason line of its error file (a job restored from a drawing); empty when there is none.
  CaeString FailureReason() const;
  // How the solver fell short of its direct solver, in its words, once the job ended well or failed
  // its checks: "the factor needs about N GB; this machine has M GB free" when the factor
  // would not fit in the memory free to it and the equations were solved iteratively instead (the
  // built program, see tools/solver). Empty otherwise, and for a job restored from a drawing.
  const std::string& SolverNote() const { return solverNote_; }

  // Execution modes: write the deck only (Run then leaves the job new, without starting the
  // solver), or start at a given local time (Run then leaves the job pending until a status query
  // at or after that time starts the solver).
  void SetWriteDeckOnly(int flag) { deckOnly_ = flag != 0; }
  int WriteDeckOnly() const { return deckOnly_ ? 1 : 0; }
  void SetDelayedStart(const std::tm& when);
  // The clock a delayed start is measured against, in seconds since the epoch: the real one unless
  // a test installs one it can move, so that a delay is checked without waiting it out. One for
  // the process; null installs the real one. Answers the previous clock (null: the real one).
  using Clock = std::time_t (*)();
  static Clock SetClock(Clock clock);
  // The solver's threads for this job; 0 (the default) takes the configuration's.
  void SetThreads(int threads) { threads_ = threads > 0 ? threads : 0; }
  int Threads() const { return threads_; }
  // A job run by a worker thread (a step of a longer run) neither hears the engine's interrupt nor
  // reports its failure through the engine's messages, which belong to the host's thread: its
  // owner stops it and reads FailureReason.
  void SetOffHostThread(bool flag) { offHostThread_ = flag; }
  // Called after a job's failure was reported on the host's thread (never for a job run off it),
  // with the text reported: the add-in counts the failure as a failed line of the script that runs.
  using FailureHook = void (*)(const CaeString& reported);
  // Installs the hook (null removes it); returns the previous one.
  static FailureHook SetFailureHook(FailureHook hook);
  // A test's stand-in for checks that take long: called on the checks' worker with the job's base
  // path before the checks, it may hold them for as long as it likes, but must return once `stop`
  // is set (the job cancelled, or gone with its drawing). One for the process, installed for the
  // lifetime of a CheckHookScope: its end puts back the hook it replaced and returns only once no
  // worker is inside a hook, so that a hook's module may be unloaded right after. A hook that waits
  // for a word of its owner must have been given it before the scope ends.
  using CheckHook = void (*)(const std::string& base, const std::atomic<bool>& stop);
  class CheckHookScope {
   public:
    explicit CheckHookScope(CheckHook hook);
    ~CheckHookScope();
    CheckHookScope(const CheckHookScope&) = delete;
    CheckHookScope& operator=(const CheckHookScope&) = delete;

   private:
    CheckHook previous_;
  };
  // Whether the job's solver has ended and its results are being checked; it only answers.
  bool Checking() const { return checks_ != nullptr; }
  // Waits for the solver to end (polling it and the interrupt); answers HaveResults(). For callers that
  // have nothing else to do, such as a study run from the command line.
  int Wait();
  // The in-process work the job runs instead of the solver (see AnlJobWork); null: the solver.
  // Once it has ended the job hands it to WorkEnded.
  void SetWork(std::unique_ptr<AnlJobWork> work);
  AnlJobWork* Work() const { return work_.get(); }

  const CaeString& Name() const { return name_; }
  void SetName(const CaeString& name) {
    AboutToChange();
    name_ = name;
  }
  const CaeString& BaseName() const { return baseName_; }
  // The file names Create derives from the base name, made when asked (a job read with its drawing
  // may never need them); empty for a job never created.
  CaeString DeckName() const;
  CaeString AnalysisDB() const;
  CaeString ResultsFile() const;
  CaeString ErrorFile() const;
  CaeString AnlDir() const;
  // The deck's and database's paths can be changed (a converted job), until the next Create.
  void DeckName(const CaeString& path) {
    AboutToChange();
    deckName_ = path;
  }
  void AnalysisDB(const CaeString& path) {
    AboutToChange();
    analysisDB_ = path;
  }

  // The units the job's deck was written in.
  const CaeUnitSystem& UnitSystem() const { return units_; }
  void SetUnitSystem(const CaeUnitSystem& units) {
    AboutToChange();
    units_ = units;
  }
  void SetTime(const std::tm& when) { time_ = when; }
  const std::tm& Time() const { return time_; }

  // Pairs of result-case names (first, second) of the cases the job solves.
  int NumRCNames() const { return static_cast<int>(rcNames_.size()); }
  // 0-based; false (texts unchanged) out of range.
  bool GetResltCaseNames(int index, CaeString& first, CaeString& second) const;
  void AddResltCaseNames(const CaeString& first, const CaeString& second);
  // Drops every pair.
  void ClearResltCaseNames() {
    AboutToChange();
    rcNames_.clear();
  }
  // Replaces every pair (a drawing restoring the job's pairs).
  void SetResltCaseNames(std::vector<std::pair<CaeString, CaeString>> names) {
    AboutToChange();
    rcNames_ = std::move(names);
  }

  // What the solve left and checked (its files' identities and the checks' totals), once it ended
  // well; null before, for a job that failed, and for one restored from a drawing saved before
  // solves were recorded. A drawing restores it: a done job given a record is weighed against its
  // files at its next status refresh (Check), so that a drawing opened again lists the job as its
  // files stand (CheckSolvedFiles).
  const AnlSolveRecord* SolveRecord() const { return record_ ? &*record_ : nullptr; }
  void SetSolveRecord(std::optional<AnlSolveRecord> record);
  // Whether the files a done job's solve left and checked are still those (AnlCheckSolveRecord, in
  // the job's folder): Ok for a job without a record. Else the job fails for it
  // (AnlJobError::FilesChanged, the reason in its error file, its record dropped), unreported: the
  // caller says it (Check as a failed job, a results reader as results refused), with the problem's
  // words: which file changed and how, what the solve's check found and what the files give now.
  kestrum::Status CheckSolvedFiles();

  // The conditions the job was submitted with (AnlSolvedConditions); null for a job restored from
  // a drawing saved before jobs recorded them. A drawing restores them.
  const AnlSolvedConditions* SolvedConditions() const { return conditions_ ? &*conditions_ : nullptr; }
  void SetSolvedConditions(std::optional<AnlSolvedConditions> conditions);

  // A frequency solve that takes its modes from a range (AnlWriter's range methods): the solver
  // computes the `computed` lowest modes and writes those that lie in the range, so when it ends
  // the job keeps the `kept` lowest of those (0: all of them), and fails naming the range
  // (`range`, "between 10 and 200 Hz") when it wrote none. The deck writer sets it with the deck;
  // it is not filed with the drawing, but the start notes it in the job's folder (".modes"), so
  // that a job restored after its solver ended without a host keeps the same modes.
  struct ModeRange {
    int kept = 0;
    int computed = 0;
    std::string range;
  };
  void SetModeRange(std::optional<ModeRange> range) { modeRange_ = std::move(range); }
  const std::optional<ModeRange>& GetModeRange() const { return modeRange_; }

  // A job value that drawings file and restore as it was.
  int JobValue() const { return jobValue_; }
  void SetJobValue(int value) {
    AboutToChange();
    jobValue_ = value;
  }

  // Converts results computed elsewhere: AnalysisDB names a solver results file (".frd") and
  // DeckName the input deck it was computed from. The deck's analysis step gives the type, its
  // node and element ids must be the file's; the file is then copied to the job's ResultsFile and
  // the job's units become SI. Answers 0 on success; else nonzero with the reason in `message`
  // (nothing is copied).
  int DoConvert(CaeString& message);
  // The analysis type the last successful conversion found (an AnlType); -1 before one.
  int ConvertedType() const { return convertedType_; }

  // --- virtual operations, in the engine's order (after the destructor) ------------------
  // Called before anything a drawing files of the job changes (status, code, names, units, job
  // value, result-case names), by the setters and by the solver's progress alike: a job kept
  // elsewhere (a drawing's) makes itself ready to record the change.
  virtual void AboutToChange() {}
  virtual int Create(CaeString baseName);
  virtual CaeString AnlCommand();
  virtual CaeString ConvertCommand();
  virtual int AnlCheck();
  virtual int ConvertCheck();
  // Stops a running solver and removes the job's files (deck, results, database, log, and the
  // solver's side files); answers how many of the first four were removed.
  virtual int CleanUp();
  virtual int Run();
  // Refreshes the status: polls a running solver or the results' checks, starts a delayed one whose
  // time has come, and for a job with no solver of this process (a restored drawing) ends it as
  // a solver's end seen by a poll is (SolverEnded) once it has left a complete results file or the
  // process that ran it has ended (its host was killed), or fails it when it was cancelled or
  // stopped with the job's drawing. A done job restored with its record fails, reported, when its
  // files are no longer those its solve left and checked (CheckSolvedFiles), once per record set.
  virtual void Check();
  virtual int ExternalEvaluator() { return 0; }

  // ---- progress of a running job ----
  // What a pending job is doing and for how long, by the jobs' clock: its solver's activity as its
  // log tells (see SolverActivity.h) or its work's, "factorising (0.8 GB), 12 s", and once the
  // solver has ended "checking the results, 14 s"; for a job waiting for its delayed start, "starts
  // 2026-12-14 18:40". Empty for a job that is not pending, and for one whose start this process
  // did not see (restored from a drawing) until its results are checked (timed from then).
  std::string ProgressText() const;
  // A long run says what it does at least this often to whoever waits for it.
  static constexpr int kProgressLineSeconds = 10;
  // The line a waiter prints once per kProgressLineSeconds of a run, "PlateJob1: factorising, 20 s",
  // counted as printed; empty when none is due.
  std::string TakeProgressLine();
  // A delayed job's start in local time, "2026-12-14 18:40"; empty for a job that is not delayed.
  std::string DelayedStartText() const;

 protected:
  // Fails the job with the reason (status, number, error file), then reports it on the host's
  // thread (the engine's message and the failure hook); RecordFailure does not report.
  void FailWith(AnlJobError error, const std::string& reason);
  void RecordFailure(AnlJobError error, const std::string& reason);
  // Reports the failure recorded (FailWith's second half).
  void ReportFailure() const;
  // Reports work done with a shortfall (AnlJobWork::Shortfall) to the failure hook, on the host's
  // thread; nothing for an empty one.
  void ReportShortfall(const std::string& shortfall) const;
  // Called when a status refresh finds the job's work ended, the job's status already set; the
  // work goes unless the job keeps it.
  virtual void WorkEnded(std::unique_ptr<AnlJobWork> /*ended*/) {}

 private:
  void ChangeStatus(AnlStatus status);
  int Start();
  // Every end of the solver: its exit as seen (`waitStatus`; none for a solver that ended while
  // no host of it ran, whose job was restored), the error lines of its log, its results file; then
  // the results' checks start on their worker, or the job fails with the reason.
  void SolverEnded(std::optional<int> waitStatus);
  // A job whose name has blanks is solved under another name: its outputs take the job's names.
  void TakeSolvedFiles();
  bool ResultsComplete() const;
  // Once the checks have ended: the job is done with their record, else failed with the reason.
  void TakeCheckVerdict();
  // The mode range noted in the job's folder at the start (see ModeRange).
  std::filesystem::path ModeRangeMark() const;
  kestrum::Status NoteModeRange() const;
  // The run's mode range: the one set with the deck, else the one noted; none when neither.
  kestrum::Result<std::optional<ModeRange>> RunModeRange() const;
  // The job's name in what it tells the user; its base name when it has none.
  CaeString ShownName() const;
  void StopSolver();
  // The mark left in the job's folder when the solver or work is stopped with the job's object (its
  // drawing closed) or cancelled: a restored job then knows that no results will come, and why.
  std::filesystem::path StoppedMark() const;
  bool StoppedByCancel() const;
  // Stops the solver or the delayed start and leaves the cancel's mark; false (nothing done) for a
  // job that is not pending on a solver.
  bool StopForCancel();
  // The mark naming the process that runs the job (the solver, or this process for in-process
  // work) by its id and start time, so that a job restored after its host was killed can tell
  // whether that process still runs. RunnerGone answers true only for a mark whose process ended.
  std::filesystem::path RunnerMark() const;
  void MarkRunner(long pid) const;
  bool RunnerGone() const;
  void AdvanceWork();
  // Progress: the run's start, from which its time is counted, and its log.
  void StartProgress();
  void SayWhenItStarts() const;

  AnlStatus status_ = AnlStatusNew;
  AnlJobError error_ = AnlJobError::None;
  std::string reason_;
  std::string solverNote_;
  long pid_ = 0;
  bool deckOnly_ = false;
  int threads_ = 0;
  bool offHostThread_ = false;
  bool delayed_ = false;
  std::time_t startAt_ = 0;
  AnlCode code_ = AnlCodeSolve;
  int convertedType_ = -1;
  int jobValue_ = 0;
  CaeString name_;
  bool created_ = false;
  CaeString baseName_;
  // Set only by the path setters: Create clears them.
  std::optional<CaeString> deckName_;
  std::optional<CaeString> analysisDB_;
  CaeUnitSystem units_;
  std::tm time_{};
  std::vector<std::pair<CaeString, CaeString>> rcNames_;
  std::optional<AnlSolveRecord> record_;
  // The record is the one this job's checks made, or was weighed against the files since it was set.
  bool recordWeighed_ = false;
  std::optional<AnlSolvedConditions> conditions_;
  std::optional<ModeRange> modeRange_;
  std::unique_ptr<AnlJobWork> work_;
  // The results' checks from the solver's end until a poll takes their verdict.
  std::unique_ptr<fea_detail::SolveChecks> checks_;
  // Progress: the start by the jobs' clock (0: not seen), the solver's log as followed, and the
  // last kProgressLineSeconds mark a progress line was taken for.
  std::time_t startedAt_ = 0;
  SolverLog log_;
  long long progressMark_ = 0;
};

// A solver job (one analysis of a model). The constructor's argument is the engine's creation
// flag, 1 for every caller; it changes nothing.
class AnlDrvJob : public AnlJob {
 public:
  explicit AnlDrvJob(int = 1) {}
};

class OptConceptJobRun;

// A Concept optimisation job, sized by its node count; it carries three texts of its own.
//
// Given a run (SetConceptRun), the run is the job's work (AnlJobWork): Run starts it once and returns at once, the job
// is pending while it goes, and the Check that finds it ended (on the host's thread) makes the job done when the run
// left a usable design (exit code 1 or 3, results file written), else failed with the run's message, and then calls
// ConceptRunEnded. The interrupt and destroying the job stop it as any job's work. A pending job without a run of
// this process (a drawing saved mid-run and opened again, or closed mid-run) has ended with the cycles its history
// holds: done when it has one, else failed. Without a run, Run starts the solver on the job's deck like any job.
class AnlConstrJob : public AnlJob {
 public:
  explicit AnlConstrJob(int nodeCount = 0);
  ~AnlConstrJob() override;
  int NodeCount() const { return nodeCount_; }
  // The three texts (0 to 2) that drawings file and restore; an index out of range is ignored.
  const CaeString& Text(int index) const;
  void SetText(int index, const CaeString& text);

  void SetConceptRun(std::unique_ptr<OptConceptJobRun> run);
  // The run this job started or will start; null for a restored job.
  const OptConceptJobRun* ConceptRun() const { return run_; }
  // The run's exit code (OptExitCode) and message once the job knows the run ended; 0 before.
  int ConceptExitCode() const { return exitCode_; }
  const std::string& ConceptExitMessage() const { return exitMessage_; }

  int Run() override;
  void Check() override;
  // Stops the run before the job's files go, the cycles' files and the history with them.
  int CleanUp() override;

 protected:
  // Called on the host's thread once, when a Check finds the run ended (the status already set).
  virtual void ConceptRunEnded() {}
  void WorkEnded(std::unique_ptr<AnlJobWork> ended) override;

 private:
  void EndRestoredRun();

  int nodeCount_;
  CaeString texts_[3];
  // The run: the job's work until it ends, then kept in endedRun_.
  OptConceptJobRun* run_ = nullptr;
  std::unique_ptr<AnlJobWork> endedRun_;
  bool solverOnly_ = false;  // run without a Concept run: the solver on the deck
  int exitCode_ = 0;
  std::string exitMessage_;
};
