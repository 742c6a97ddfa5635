#include "fea/AnlJob.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "FeaPath.h"
#include "amg/CaeAtomicFile.h"
#include "amg/CaeConfig.h"
#include "amg/CaeInterupt.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeProgress.h"
#include "fea/FeaMessages.h"
#include "fea/FrdReader.h"
#include "fea/OptConceptJob.h"
#include "fea/OptRun.h"
#include "kestrum/process.h"
#include "kestrum/text.h"
#include "solve/SolveChecks.h"
#include "solve/SolverEnvironment.h"
#include "solve/SolverProgress.h"

extern char** environ;

namespace {

std::atomic<AnlJob::FailureHook> failureHook{nullptr};
std::atomic<AnlJob::Clock> jobClock{nullptr};

// Now, by the jobs' clock.
std::time_t JobNow() {
  const AnlJob::Clock clock = jobClock.load();
  return clock ? clock() : std::time(nullptr);
}

// The folder of a base name, as the path library's parent gives it. The common "folder/name" is
// cut at its last slash; the rest (a root, doubled or trailing separators, backslashes) goes
// through the library.
CaeString FolderOf(const CaeString& baseName) {
  const std::string& text = baseName.Str();
  const std::size_t slash = text.rfind('/');
  if (slash != std::string::npos && slash > 0 && slash + 1 < text.size() && text[slash - 1] != '/' &&
      text.find('\\') == std::string::npos)
    return CaeString(text.substr(0, slash));
  return CaeString(FeaPath(baseName).parent_path().string());
}

// A problem of no file in particular.
kestrum::Problem Trouble(std::string message) { return {std::move(message), {}, 0}; }

// Whether the program can be run: a path must name an executable file, a bare name must be one
// on the PATH. Checked before the solver is started, so that a missing solver fails at once.
bool Runnable(const std::string& program) {
  auto executable = [](const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
  };
  if (program.find('/') != std::string::npos) return executable(program);
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (executable(std::filesystem::path(folder.empty() ? "." : folder) / program)) return true;
    start = end + 1;
  }
  return false;
}

// Any object of the engine library: the loader says which file its address lies in.
const char kEngineMark = 0;

// The folder of the engine library as it was loaded; empty when the loader cannot say.
std::filesystem::path EngineFolder() {
  Dl_info info{};
  if (::dladdr(&kEngineMark, &info) == 0 || !info.dli_fname || !*info.dli_fname) return {};
  std::error_code error;
  const std::filesystem::path library = std::filesystem::absolute(info.dli_fname, error);
  return error ? std::filesystem::path() : library.parent_path();
}

// Where the engine looks for the solver program built with it: beside its own library's folder, at
// the path the build gives from there. Empty when the build made none (or the loader cannot say
// where the engine lies).
std::string ExpectedBuiltProgram() {
  const std::string fromEngine = KESTRUM_SOLVER_FROM_ENGINE;
  if (fromEngine.empty()) return {};
  const std::filesystem::path folder = EngineFolder();
  if (folder.empty()) return {};
  return (folder / fromEngine).lexically_normal().string();
}

// The program built with the engine when jobs would run it but cannot, so that the system's
// CalculiX runs instead: nothing configured in its place, and nothing runnable where the engine
// looks (the program removed, or a build copied without it). Empty otherwise.
std::string MissingBuiltProgram() {
  if (CaeConfig::GetValue(CaeString("Solver Program"), 0)) return {};
  const std::string expected = ExpectedBuiltProgram();
  return expected.empty() || Runnable(expected) ? std::string() : expected;
}

// Whether this process has said already that the built program is missing: the job's log says it
// for every job, the message once, not once per job of a shape optimisation.
std::atomic<bool> toldBuiltProgramMissing{false};

// The configuration's "Solver Program", else the one built with the engine (CalculiX with CHOLMOD
// as its direct solver, see tools/solver), else the system's CalculiX.
std::string SolverProgram() {
  if (auto configured = CaeConfig::GetValue(CaeString("Solver Program"), 0)) return configured->Str();
  const std::string built = AnlJob::BuiltSolverProgram();
  return built.empty() ? "ccx" : built;
}

// "Solver Threads" as a count; 0 when it gives none. The ceiling is the one the solver program puts
// on a count it is given by hand (tools/solver/solver_start.c).
int ConfiguredSolverThreads() {
  constexpr CaeConfigNumber kThreads{1, SOLVER_MOST_CHOSEN_THREADS, "the cores found free when the solver starts"};
  return static_cast<int>(CaeConfig::GetNumber(CaeString("Solver Threads"), 0, kThreads).value_or(0));
}

// The solver's thread settings and tunables follow one rule, which the solver program also applies
// to itself when it is run by hand (solve/SolverEnvironment.c, with the figures behind
// it): "Solver Threads" (or a job's own count) is the count chosen; without it the phases get the
// cores the process may run on and the BLAS the cores found free when the solver starts.

// Read by the solver as its core count; left to the solver to find.
constexpr const char* kSolverCores = "NUMBER_OF_CPUS";
// The solver's Fortran part prints its step headings through a buffer of its own, which would
// reach the log only when the solver ends: unbuffered, a job's progress follows them as they come.
constexpr const char* kUnbufferedFortran = "GFORTRAN_UNBUFFERED_PRECONNECTED";
// The log the solver's equation solver writes in the folder the solver runs in.
constexpr const char* kEquationSolverLog = "spooles.out";

// The folder the solver runs in: the job's own, else the current one.
std::filesystem::path SolverFolder(const CaeString& anlDir) {
  return anlDir.IsEmpty() ? std::filesystem::path(".") : FeaPath(anlDir);
}

// The solver cuts a job's name at its first blank for some of its outputs (the printed values,
// the status and convergence files) but not for others: a job whose name has blanks is solved in
// its folder under the name with each blank made '_' (and a prefix, so that no job's own files are
// touched), and its outputs take the job's names when the solver ends.
constexpr const char* kSolvedPrefix = "solving_";
constexpr const char* kSolverOutputs[] = {".frd", ".dat", ".sta", ".cvg", ".12d"};

std::string SolvedName(const std::filesystem::path& base) {
  std::string name = base.filename().string();
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  if (std::none_of(name.begin(), name.end(), blank)) return name;
  std::replace_if(name.begin(), name.end(), blank, '_');
  return kSolvedPrefix + name;
}

// Removes the files of a solve under another name than the job's (none when the two are one).
void RemoveSolvedFiles(const std::filesystem::path& folder, const std::filesystem::path& base) {
  const std::string solved = SolvedName(base);
  if (solved == base.filename().string()) return;
  std::error_code error;
  std::filesystem::remove(folder / (solved + ".inp"), error);
  for (const char* extension : kSolverOutputs) std::filesystem::remove(folder / (solved + extension), error);
}

// Removes the sets of nodes the solver warns of beside a solve ("NAME_WarnNodeMissTiedContact.nam":
// the tied nodes that met no face), under the job's name and the name it was solved under.
void RemoveWarnedNodeSets(const std::filesystem::path& folder, const std::filesystem::path& base) {
  std::vector<std::filesystem::path> sets;
  std::error_code error;
  for (const std::string& name : {base.filename().string(), SolvedName(base)}) {
    const std::string prefix = name + "_Warn";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string file = entry.path().filename().string();
      if (file.rfind(prefix, 0) == 0 && entry.path().extension() == ".nam") sets.push_back(entry.path());
    }
  }
  for (const std::filesystem::path& set : sets) std::filesystem::remove(set, error);
}

bool Named(const char* entry, const char* name) {
  const std::size_t length = std::strlen(name);
  return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}

// The environment of the solver: ours, with its thread settings.
std::vector<std::string> SolverEnvironment(int threadCount) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e)
    if (!SolverIsThreadSetting(*e) && !Named(*e, kSolverCores) && !Named(*e, kUnbufferedFortran)) env.emplace_back(*e);
  env.push_back(std::string(kUnbufferedFortran) + "=y");
  SolverSetting settings[SOLVER_SETTING_COUNT];
  SolverThreadSettings(AnlJob::ChosenThreads(threadCount), SOLVER_WATCH_AT_ONCE, settings);
  for (const SolverSetting& setting : settings)
    env.push_back(std::string(setting.name) + "=" + std::to_string(setting.value));
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the solver in its own process group, in `dir`, reading nothing and writing to `log`;
// 0, or the error number. posix_spawn shares the host's memory until the exec instead of copying
// its page tables as fork does, which for a large host cost more than a small solve.
int SpawnSolver(std::vector<char*>& argv, std::vector<char*>& envp, const std::string& dir, int log, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (const int failed = ::posix_spawn_file_actions_init(&actions)) return failed;
  if (const int failed = ::posix_spawnattr_init(&attributes)) {
    ::posix_spawn_file_actions_destroy(&actions);
    return failed;
  }
  // A setting that could not be recorded stops the start: a solver in the wrong folder or group
  // would write its files elsewhere or outlive a stop.
  int failed = ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  if (!failed) failed = ::posix_spawnattr_setpgroup(&attributes, 0);
  if (!failed) failed = ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  if (!failed) failed = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!failed) failed = ::posix_spawn_file_actions_adddup2(&actions, log, 1);
  if (!failed) failed = ::posix_spawn_file_actions_adddup2(&actions, log, 2);
  if (!failed) failed = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  return failed;
}

}  // namespace

int AnlJob::UsableCores() { return SolverUsableCores(); }

int AnlJob::ChosenThreads(int jobThreads) { return jobThreads > 0 ? jobThreads : ConfiguredSolverThreads(); }

int AnlJob::BlasThreads(const std::string& before, const std::string& after, const std::vector<int>& cores) {
  return SolverBlasThreads(before.c_str(), after.c_str(), cores.data(), static_cast<int>(cores.size()));
}

std::string AnlJob::BuiltSolverProgram() {
  // Found from the engine's own place, never from a path of the machine that built it, so that a
  // build copied elsewhere or run by another user runs its own program.
  const std::string program = ExpectedBuiltProgram();
  return !program.empty() && Runnable(program) ? program : std::string();
}

void AnlJob::SayWhenBuiltProgramMissing(int log) const {
  const std::string missing = MissingBuiltProgram();
  if (missing.empty()) return;
  const CaeArray<CaeString> args = {ShownName(), CaeString(missing)};
  const CaeString text = CaeMsgTxt::GetMessage(kFeaMsgBuiltSolverMissing, args);
  if (log >= 0) (void)!::write(log, text.Text(), text.Length());
  // On the command line, not in a box: an optimisation's loop or a script has no one to answer one.
  if (!offHostThread_ && !toldBuiltProgramMissing.exchange(true))
    CaeMsgCall::Message(0, kFeaMsgBuiltSolverMissing, args);
}

bool AnlJob::SolverReadsHeatTables() {
  // The built program is named after the files it is made from, the routines among them: the
  // configured program is it when both name one file (the build tree's program is a link to the
  // machine's cached one where they share a file system). A bare name on the PATH is another program.
  const std::string program = SolverProgram();
  const std::string built = BuiltSolverProgram();
  if (built.empty() || program.find('/') == std::string::npos) return false;
  std::error_code error;
  return std::filesystem::equivalent(program, built, error) && !error;
}

AnlJob::AnlJob() = default;

AnlJob::~AnlJob() {
  // Checks stopped here leave no mark: the solve ended well, and the job restored from its drawing
  // checks its results again.
  checks_.reset();
  const bool running = pid_ > 0 || (work_ && status_ == AnlStatusPending);
  work_.reset();
  StopSolver();
  if (running && !baseName_.IsEmpty()) std::ofstream(StoppedMark()) << "stopped with its drawing\n";
}

CaeString AnlJob::ShownName() const { return name_.IsEmpty() ? baseName_ : name_; }

std::filesystem::path AnlJob::StoppedMark() const { return FeaPath(baseName_ + ".stopped"); }

// ---- cancelling ----

// The first word of the stopped mark of a cancelled job; a job stopped with its drawing has another.
constexpr const char* kCancelledMark = "cancelled";
constexpr const char* kCancelledReason = "the analysis was cancelled.";

bool AnlJob::StoppedByCancel() const {
  std::string word;
  return std::ifstream(StoppedMark()) >> word && word == kCancelledMark;
}

bool AnlJob::StopForCancel() {
  if (status_ != AnlStatusPending || work_) return false;
  delayed_ = false;
  StopSolver();
  checks_.reset();
  if (!baseName_.IsEmpty()) std::ofstream(StoppedMark()) << kCancelledMark << '\n';
  return true;
}

// The user asked for it: recorded, not reported as a failure.
void AnlJob::Cancel() {
  if (StopForCancel()) RecordFailure(AnlJobError::Cancelled, kCancelledReason);
}

// ---- end of cancelling ----

std::filesystem::path AnlJob::RunnerMark() const { return FeaPath(baseName_ + kRunnerMarkExtension); }

void AnlJob::MarkRunner(long pid) const { (void)kestrum::WriteProcessMark(RunnerMark(), pid); }

// Without a mark (a job of an older drawing) nothing is known: the job keeps waiting.
bool AnlJob::RunnerGone() const { return kestrum::ProcessOfMark(RunnerMark()) == kestrum::MarkedProcess::kEnded; }

void AnlJob::SetWork(std::unique_ptr<AnlJobWork> work) { work_ = std::move(work); }

// The work has its step; once it ends, the job is done or failed with its reason, and the work
// (which holds the run's state) goes to WorkEnded.
void AnlJob::AdvanceWork() {
  if (CaeInterupt::Poll()) work_->Stop();
  if (!work_->Advance()) return;
  std::unique_ptr<AnlJobWork> ended = std::move(work_);
  if (!ended->Usable()) {
    FailWith(AnlJobError::Solver, ended->Failure());
  } else {
    ChangeStatus(AnlStatusDone);
    error_ = AnlJobError::None;
    reason_.clear();
    ReportShortfall(ended->Shortfall());
  }
  WorkEnded(std::move(ended));
}

int AnlJob::IsPending() const { return status_ == AnlStatusPending; }

int AnlJob::Failed() const { return status_ == AnlStatusFailed; }

int AnlJob::HaveResults() const { return status_ == AnlStatusDone; }

void AnlJob::SetDelayedStart(const std::tm& when) {
  std::tm copy = when;
  startAt_ = std::mktime(&copy);
  delayed_ = true;
  time_ = when;
}

void AnlJob::ChangeStatus(AnlStatus status) {
  if (status == status_) return;
  AboutToChange();
  status_ = status;
}

void AnlJob::RecordFailure(AnlJobError error, const std::string& reason) {
  ChangeStatus(AnlStatusFailed);
  error_ = error;
  reason_ = reason;
  // The reason goes to the end of the error file, which is what a person opens to see why.
  if (const CaeString errorFile = ErrorFile(); !errorFile.IsEmpty()) {
    std::ofstream log(FeaPath(errorFile), std::ios::app);
    log << "\n*** " << reason << "\n";
  }
}

void AnlJob::FailWith(AnlJobError error, const std::string& reason) {
  RecordFailure(error, reason);
  ReportFailure();
}

void AnlJob::ReportFailure() const {
  if (offHostThread_) return;
  const CaeArray<CaeString> args = {ShownName(), CaeString(reason_)};
  CaeMsgCall::Message(1, kFeaMsgAnalysisFailed, args);
  if (const FailureHook hook = failureHook.load()) hook(CaeMsgTxt::GetMessage(kFeaMsgAnalysisFailed, args));
}

void AnlJob::ReportShortfall(const std::string& shortfall) const {
  if (shortfall.empty() || offHostThread_) return;
  const std::string text =
      "The run " + std::string(ShownName().Str()) + " stopped short: " + shortfall + "; its last good design stands.";
  if (const FailureHook hook = failureHook.load()) hook(CaeString(text));
}

AnlJob::FailureHook AnlJob::SetFailureHook(FailureHook hook) { return failureHook.exchange(hook); }

AnlJob::Clock AnlJob::SetClock(Clock clock) { return jobClock.exchange(clock); }

AnlJob::CheckHookScope::CheckHookScope(CheckHook hook) : previous_(fea_detail::InstallCheckHook(hook)) {}

AnlJob::CheckHookScope::~CheckHookScope() { fea_detail::RemoveCheckHook(previous_); }

// A results file is complete when the solver wrote its closing record.
static bool CompleteResults(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0) return false;
  const std::streamoff tail = std::min<std::streamoff>(size, 64);
  in.seekg(size - tail);
  std::string end(static_cast<std::size_t>(tail), '\0');
  in.read(end.data(), tail);
  return end.find("9999") != std::string::npos;
}

bool AnlJob::ResultsComplete() const { return CompleteResults(FeaPath(ResultsFile())); }

// The most of a solver's error line the job's reason shows: the longest of the built program's own,
// a failure for want of memory that names its figures and the limit that set them, takes some 300.
constexpr std::size_t kMostErrorCharacters = 400;

// The solver's first error line in its log (trimmed, at most kMostErrorCharacters), or empty.
static std::string SolverError(const CaeString& errorFile) {
  std::ifstream in(FeaPath(errorFile));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t at = line.find("*ERROR");
    if (at == std::string::npos) continue;
    std::string text = line.substr(at, kMostErrorCharacters);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
  }
  return {};
}

// How the built solver program says that the factor would not fit in the memory free to it
// (SOLVER_TOO_LARGE): "the factor needs about N GB; this machine has M GB free", with the limit that
// set it when one did, then what it does instead, on one line of its log.
constexpr std::string_view kFactorNeeds = SOLVER_TOO_LARGE_WORDS;
constexpr std::string_view kFreeMemory = SOLVER_TOO_LARGE_END_WORDS;

// The solver's words on a factor too large for its memory, up to the memory it had free; empty
// when its log has none.
static std::string FactorTooLarge(const CaeString& errorFile) {
  std::ifstream in(FeaPath(errorFile));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t at = line.find(kFactorNeeds);
    if (at == std::string::npos) continue;
    const std::size_t end = line.find(kFreeMemory, at);
    if (end != std::string::npos) return line.substr(at, std::min<std::size_t>(end - at, 200));
  }
  return {};
}

// The mode range as noted: "kept computed" on its first line, the range in words on its second.
constexpr int kMostModes = 100000;
constexpr std::size_t kLongestRangeText = 200;

std::filesystem::path AnlJob::ModeRangeMark() const { return FeaPath(baseName_ + ".modes"); }

kestrum::Status AnlJob::NoteModeRange() const {
  std::error_code error;
  if (!modeRange_) {
    std::filesystem::remove(ModeRangeMark(), error);
    return kestrum::Ok();
  }
  const std::string text = std::to_string(modeRange_->kept) + " " + std::to_string(modeRange_->computed) + "\n" +
                           modeRange_->range.substr(0, kLongestRangeText) + "\n";
  std::string failure;
  if (!CaeFile::WriteAtomically(ModeRangeMark(), text, failure))
    return Trouble("the modes wanted cannot be noted beside the job: " + failure);
  return kestrum::Ok();
}

kestrum::Result<std::optional<AnlJob::ModeRange>> AnlJob::RunModeRange() const {
  if (modeRange_) return modeRange_;
  const std::filesystem::path mark = ModeRangeMark();
  std::error_code error;
  if (!std::filesystem::exists(mark, error)) return std::optional<ModeRange>();
  const kestrum::Result<std::string> text = kestrum::ReadWholeFile(mark, 1024);
  if (!text) return Trouble("the modes wanted cannot be read: " + text.problem().Describe());
  const std::vector<kestrum::TextLine> lines = kestrum::SplitLines(*text);
  ModeRange range;
  std::istringstream counts(lines.empty() ? std::string() : std::string(lines[0].text));
  std::string extra;
  const bool read = lines.size() == 2 && counts >> range.kept >> range.computed && !(counts >> extra) &&
                    range.kept >= 0 && range.kept <= kMostModes && range.computed >= 1 &&
                    range.computed <= kMostModes && !lines[1].text.empty() && lines[1].text.size() <= kLongestRangeText;
  if (!read)
    return kestrum::Problem{"the modes wanted are not noted as \"kept computed\" (0 to " + std::to_string(kMostModes) +
                                ") over a range in words: \"" + text->substr(0, 80) + "\"",
                            mark.string(), 1};
  range.range = std::string(lines[1].text);
  return std::optional<ModeRange>(std::move(range));
}

// Below this much room a disk is full to a solver: its writes are a buffer or more.
constexpr std::uintmax_t kFullDiskRoom = 1 << 20;

// What to add to the reason a solve failed when the disk that holds its folder is full (the solver
// could not write its files there); empty when it has room or cannot be asked.
static std::string FullDiskNote(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  // The blocks kept for the system are this process's too when it runs as root.
  const std::uintmax_t room = ::geteuid() == 0 ? space.free : space.available;
  if (error || room >= kFullDiskRoom) return {};
  return " The disk that holds " + folder.string() + " is full (" + std::to_string(room / 1024) +
         " KB left), so the solver could not write its files: make room on it, or have the analysis run on "
         "another disk, and run it again.";
}

void AnlJob::SolverEnded(std::optional<int> waitStatus) {
  pid_ = 0;
  solverNote_.clear();
  TakeSolvedFiles();
  // A solver whose disk filled fails by a signal, with an error or without its results.
  const auto fail = [this](AnlJobError error, std::string reason) {
    if (const std::string full = FullDiskNote(SolverFolder(AnlDir())); !full.empty())
      reason += (reason.ends_with('.') ? "" : ".") + full;
    FailWith(error, reason);
  };
  if (waitStatus && WIFSIGNALED(*waitStatus))
    return fail(AnlJobError::Solver, "the solver was stopped by signal " + std::to_string(WTERMSIG(*waitStatus)) + ".");
  // Unknown for a solver that ended while no host of it ran: what it wrote tells all there is.
  std::optional<int> code;
  if (waitStatus) code = WIFEXITED(*waitStatus) ? WEXITSTATUS(*waitStatus) : -1;
  if (code == 127)
    return FailWith(AnlJobError::NotStarted, "the solver program " + SolverProgram() + " could not be run.");
  if (const std::string error = SolverError(ErrorFile()); (code && *code != 0) || !error.empty())
    return fail(AnlJobError::Solver, "the solver reported an error" +
                                         (code ? " (exit code " + std::to_string(*code) + ")" : std::string()) +
                                         (error.empty() ? std::string(".") : ": " + error));
  if (!ResultsComplete())
    return waitStatus ? fail(AnlJobError::NoResults, "the solver wrote no complete results file.")
                      : FailWith(AnlJobError::Stopped,
                                 "the analysis was interrupted: the process that ran it ended without results.");
  kestrum::Result<std::optional<ModeRange>> modes = RunModeRange();
  if (!modes) return FailWith(AnlJobError::Incomplete, modes.problem().Describe());
  solverNote_ = FactorTooLarge(ErrorFile());
  if (startedAt_ == 0) StartProgress();  // restored: the checks are timed from now
  checks_ = std::make_unique<fea_detail::SolveChecks>(FeaPath(baseName_), std::move(*modes));
}

// A solve checks itself (SolveChecks.h, SolvedResults.h): a failed check fails the job with that
// check's reason code. What was checked, and what could not be, is recorded, so that results
// opened later can be refused when their files are no longer those.
void AnlJob::TakeCheckVerdict() {
  if (!checks_->Ended()) return;
  fea_detail::SolveOutcome verdict = checks_->Take();
  checks_.reset();
  if (verdict.error != AnlJobError::None) {
    // An iterative solve stops at a small residual, not at the exact answer: the way back to the
    // direct solver is a factor that fits.
    if (IsWrongFigures(verdict.error) && !solverNote_.empty())
      verdict.reason +=
          " The equations were solved iteratively, as the direct solver's factor would not fit in memory (" +
          solverNote_ + "): mesh the model coarser, or solve it on a machine with more memory.";
    return FailWith(verdict.error, verdict.reason);
  }
  SetSolveRecord(std::move(verdict.record));
  recordWeighed_ = true;
  ChangeStatus(AnlStatusDone);
  error_ = AnlJobError::None;
  if (!solverNote_.empty() && !offHostThread_)
    CaeMsgCall::Message(1, kFeaMsgSolvedIteratively, {ShownName(), CaeString(solverNote_)});
}

void AnlJob::TakeSolvedFiles() {
  const std::filesystem::path folder = SolverFolder(AnlDir()), base = FeaPath(baseName_);
  const std::string solved = SolvedName(base);
  if (baseName_.IsEmpty() || solved == base.filename().string()) return;
  for (const char* extension : kSolverOutputs) {
    std::error_code error;
    const std::filesystem::path made = folder / (solved + extension);
    if (std::filesystem::exists(made, error))
      std::filesystem::rename(made, folder / (base.filename().string() + extension), error);
  }
  RemoveSolvedFiles(folder, base);
}

void AnlJob::StopSolver() {
  if (pid_ <= 0) return;
  // The solver leads a process group of its own: a wrapper script's children stop with it.
  if (::kill(-static_cast<pid_t>(pid_), SIGKILL) != 0) ::kill(static_cast<pid_t>(pid_), SIGKILL);
  int waitStatus = 0;
  ::waitpid(static_cast<pid_t>(pid_), &waitStatus, 0);
  pid_ = 0;
}

void AnlJob::Poll() {
  if (status_ != AnlStatusPending) return;
  if (delayed_ && pid_ == 0) {
    if (JobNow() >= startAt_) Start();
    return;
  }
  if (work_) return AdvanceWork();
  if (pid_ <= 0 && !checks_) return;
  // The interrupt stops a longer run (its progress dialog's Cancel), whose end is reported.
  if (!offHostThread_ && CaeInterupt::Poll()) {
    if (StopForCancel()) FailWith(AnlJobError::Cancelled, kCancelledReason);
    return;
  }
  if (checks_) return TakeCheckVerdict();
  FollowSolverLog(FeaPath(ErrorFile()), log_);
  int waitStatus = 0;
  const pid_t done = ::waitpid(static_cast<pid_t>(pid_), &waitStatus, WNOHANG);
  if (done == static_cast<pid_t>(pid_))
    SolverEnded(waitStatus);
  else if (done < 0) {
    pid_ = 0;
    FailWith(AnlJobError::Solver, "the solver process was lost.");
  }
}

int AnlJob::Start() {
  delayed_ = false;
  if (work_) {
    // The work runs the solver for each of its analyses: a missing solver fails it at once.
    if (const std::string program = SolverProgram(); !Runnable(program)) {
      FailWith(AnlJobError::NotStarted, "the solver program " + program + " could not be run.");
      return 0;
    }
    SayWhenBuiltProgramMissing(-1);
    MarkRunner(static_cast<long>(::getpid()));
    ChangeStatus(AnlStatusPending);
    error_ = AnlJobError::None;
    StartProgress();
    return 1;
  }
  std::error_code error;
  std::filesystem::remove(FeaPath(ResultsFile()), error);
  std::filesystem::remove(StoppedMark(), error);
  SetSolveRecord(std::nullopt);
  if (const std::string program = SolverProgram(); !Runnable(program)) {
    FailWith(AnlJobError::NotStarted, "the solver program " + program + " could not be run.");
    return 0;
  }
  if (kestrum::Status noted = NoteModeRange(); !noted) {
    FailWith(AnlJobError::NotStarted, noted.problem().message);
    return 0;
  }
  const CaeString errorFile = ErrorFile();
  const int log = ::open(FeaPath(errorFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) {
    FailWith(AnlJobError::NotStarted, "the error file " + std::string(errorFile.Str()) + " could not be made.");
    return 0;
  }
  SayWhenBuiltProgramMissing(log);
  const std::filesystem::path folder = SolverFolder(AnlDir()), base = FeaPath(baseName_);
  const std::string solved = SolvedName(base);
  if (solved != base.filename().string()) {
    RemoveSolvedFiles(folder, base);
    const std::filesystem::path deck = folder / (base.filename().string() + ".inp"), link = folder / (solved + ".inp");
    std::error_code linkError;
    std::filesystem::create_hard_link(deck, link, linkError);
    if (linkError) {  // a file system without links
      linkError.clear();
      std::filesystem::copy_file(deck, link, linkError);
    }
    if (linkError) {
      ::close(log);
      FailWith(AnlJobError::NotStarted, "the deck " + deck.string() + " could not be given the name " + link.string() +
                                            " to solve: " + linkError.message() + ".");
      return 0;
    }
  }
  std::vector<std::string> args = {SolverProgram(), "-i", solved};
  std::vector<std::string> env = SolverEnvironment(threads_);
  std::vector<char*> argv = Pointers(args), envp = Pointers(env);
  pid_t pid = 0;
  const int failed = SpawnSolver(argv, envp, folder.string(), log, pid);
  ::close(log);
  if (failed != 0) {
    FailWith(AnlJobError::NotStarted, std::string("the solver process could not be made: ") + std::strerror(failed));
    return 0;
  }
  pid_ = pid;
  MarkRunner(pid_);
  ChangeStatus(AnlStatusPending);
  error_ = AnlJobError::None;
  StartProgress();
  return 1;
}

CaeString AnlJob::FailureReason() const {
  if (!reason_.empty()) return CaeString(reason_);
  const CaeString errorFile = ErrorFile();
  if (errorFile.IsEmpty()) return CaeString();
  std::ifstream log(FeaPath(errorFile));
  std::string line, last;
  while (std::getline(log, line))
    if (line.rfind("*** ", 0) == 0) last = line.substr(4);
  return CaeString(last);
}

void AnlJob::Nap(int most) const {
  if (checks_) return checks_->Nap(most);
  // A process descriptor becomes readable when the process ends (Linux 5.3 on); without one the
  // nap is a plain sleep.
  const int process = pid_ > 0 ? static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid_), 0)) : -1;
  if (process < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(most));
    return;
  }
  pollfd ended{process, POLLIN, 0};
  ::poll(&ended, 1, most);
  ::close(process);
}

int AnlJob::Wait() {
  for (Poll(); IsPending(); Poll()) Nap(kWaitNap);
  return HaveResults();
}

bool AnlJob::GetResltCaseNames(int index, CaeString& first, CaeString& second) const {
  if (index < 0 || index >= NumRCNames()) return false;
  first = rcNames_[index].first;
  second = rcNames_[index].second;
  return true;
}

void AnlJob::SetSolveRecord(std::optional<AnlSolveRecord> record) {
  recordWeighed_ = false;
  if (!record && !record_) return;
  AboutToChange();
  record_ = std::move(record);
}

kestrum::Status AnlJob::CheckSolvedFiles() {
  if (!record_) return kestrum::Ok();
  recordWeighed_ = true;
  kestrum::Status same = AnlCheckSolveRecord(*record_, SolverFolder(AnlDir()), ShownName().Str());
  if (same) return same;
  RecordFailure(AnlJobError::FilesChanged, "its results can no longer be read: " + same.problem().message);
  SetSolveRecord(std::nullopt);
  return same;
}

void AnlJob::SetSolvedConditions(std::optional<AnlSolvedConditions> conditions) {
  if (conditions == conditions_) return;
  AboutToChange();
  conditions_ = std::move(conditions);
}

void AnlJob::AddResltCaseNames(const CaeString& first, const CaeString& second) {
  AboutToChange();
  rcNames_.emplace_back(first, second);
}

int AnlJob::DoConvert(CaeString& message) {
  const CaeString analysisDB = AnalysisDB(), resultsFile = ResultsFile();
  const kestrum::Result<AnlType> type = FrdReader::CheckAgainstDeck(analysisDB.Str(), DeckName().Str());
  if (!type) {
    message = CaeString(type.problem().Describe());
    return 1;
  }
  if (resultsFile.IsEmpty()) {
    message = CaeString("the job has no results file");
    return 1;
  }
  std::error_code error;
  const std::filesystem::path from = FeaPath(analysisDB), to = FeaPath(resultsFile);
  if (!std::filesystem::equivalent(from, to, error) &&
      !std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error)) {
    message = CaeString("the results cannot be copied to " + to.string() + ": " + error.message());
    return 1;
  }
  AboutToChange();
  units_ = CaeUnitSystem();
  convertedType_ = *type;
  return 0;
}

int AnlJob::Create(CaeString baseName) {
  AboutToChange();
  created_ = true;
  baseName_ = std::move(baseName);
  deckName_.reset();
  analysisDB_.reset();
  return 1;
}

CaeString AnlJob::DeckName() const {
  if (deckName_) return *deckName_;
  return created_ ? baseName_ + ".inp" : CaeString();
}

CaeString AnlJob::AnalysisDB() const {
  if (analysisDB_) return *analysisDB_;
  return created_ ? baseName_ + ".dat" : CaeString();
}

CaeString AnlJob::ResultsFile() const { return created_ ? baseName_ + ".frd" : CaeString(); }

CaeString AnlJob::ErrorFile() const { return created_ ? baseName_ + ".log" : CaeString(); }

CaeString AnlJob::AnlDir() const { return created_ ? FolderOf(baseName_) : CaeString(); }

CaeString AnlJob::AnlCommand() { return CaeString(); }

CaeString AnlJob::ConvertCommand() { return CaeString(); }

int AnlJob::AnlCheck() { return 0; }

int AnlJob::ConvertCheck() { return 0; }

int AnlJob::CleanUp() {
  work_.reset();
  StopSolver();
  checks_.reset();
  int removed = 0;
  for (const CaeString& file : {DeckName(), ResultsFile(), AnalysisDB(), ErrorFile()}) {
    if (file.IsEmpty()) continue;
    std::error_code error;
    if (std::filesystem::remove(FeaPath(file), error)) ++removed;
  }
  // The solver's own side files; its equation solver's log has a fixed name in the folder the
  // solver ran in, and a job's scratch folder is only removed once it is empty.
  if (!baseName_.IsEmpty()) {
    for (const char* extension : {".sta", ".cvg", ".12d", ".stopped", kRunnerMarkExtension, ".modes"}) {
      std::error_code error;
      std::filesystem::remove(FeaPath(baseName_ + extension), error);
    }
    std::error_code error;
    std::filesystem::remove(SolverFolder(AnlDir()) / kEquationSolverLog, error);
    RemoveSolvedFiles(SolverFolder(AnlDir()), FeaPath(baseName_));
    RemoveWarnedNodeSets(SolverFolder(AnlDir()), FeaPath(baseName_));
  }
  return removed;
}

int AnlJob::Run() {
  // One start: a running solver, or work already started or waiting for its time.
  if (pid_ > 0 || checks_ || (work_ && status_ == AnlStatusPending)) return 0;
  if (baseName_.IsEmpty()) {
    FailWith(AnlJobError::NotStarted, "the job has no files.");
    return 0;
  }
  if (deckOnly_) {
    ChangeStatus(AnlStatusNew);
    return 1;
  }
  if (delayed_ && JobNow() < startAt_) {
    ChangeStatus(AnlStatusPending);
    SayWhenItStarts();
    return 1;
  }
  return Start();
}

void AnlJob::Check() {
  if (status_ == AnlStatusPending && pid_ == 0 && !delayed_ && !work_ && !checks_ && created_) {
    std::error_code error;
    // A solver under another name than the job's (a name with blanks) may have ended meanwhile.
    const std::filesystem::path solved = SolverFolder(AnlDir()) / (SolvedName(FeaPath(baseName_)) + ".frd");
    if (!ResultsComplete() && CompleteResults(solved)) TakeSolvedFiles();
    // Cancelled while its results were checked, they are complete: the cancel stands all the same.
    if (StoppedByCancel()) RecordFailure(AnlJobError::Cancelled, kCancelledReason);  // told when it was cancelled
    // A solver that ended while no host of it ran: it ends as one seen to end.
    else if (ResultsComplete())
      SolverEnded(std::nullopt);
    else if (std::filesystem::exists(StoppedMark(), error))
      FailWith(AnlJobError::Stopped, "the analysis was stopped when its drawing was closed.");
    else if (RunnerGone())
      SolverEnded(std::nullopt);
    return;
  }
  // A done job restored from a drawing: what it shows is what its files give now.
  if (status_ == AnlStatusDone && record_ && !recordWeighed_) {
    const CaeLongStep step(CaeString("checking the files of ") + ShownName());
    if (!CheckSolvedFiles()) ReportFailure();
    return;
  }
  // A failed job restored from a drawing knows no reason number until its marks are read.
  if (status_ == AnlStatusFailed && error_ == AnlJobError::None && created_ && StoppedByCancel())
    error_ = AnlJobError::Cancelled;
  Poll();
}

// ---- progress of a running job ----

// What a job does while its results are checked, with the check under way once one is:
// "checking the results (the balance of forces)".
static std::string CheckingActivity(const char* step) {
  std::string doing = "checking the results";
  if (step) doing += std::string(" (") + step + ")";
  return doing;
}

void AnlJob::StartProgress() {
  startedAt_ = JobNow();
  log_ = SolverLog{};
  progressMark_ = 0;
}

std::string AnlJob::DelayedStartText() const {
  if (!delayed_) return {};
  std::tm local{};
  if (!localtime_r(&startAt_, &local)) return {};
  char text[32];
  return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) ? text : std::string();
}

void AnlJob::SayWhenItStarts() const {
  if (offHostThread_) return;
  CaeMsgCall::Message(0, kFeaMsgStartsLater, {ShownName(), CaeString(DelayedStartText())});
}

std::string AnlJob::ProgressText() const {
  if (status_ != AnlStatusPending) return {};
  if (delayed_ && pid_ == 0) return "starts " + DelayedStartText();
  if (startedAt_ == 0) return {};
  const std::string doing = work_     ? work_->Activity()
                            : checks_ ? CheckingActivity(checks_->Doing())
                                      : DescribeSolverActivity(log_.activity);
  return doing + ", " + ElapsedText(JobNow() - startedAt_);
}

std::string AnlJob::TakeProgressLine() {
  if (status_ != AnlStatusPending || startedAt_ == 0 || (delayed_ && pid_ == 0)) return {};
  const long long mark = (JobNow() - startedAt_) / kProgressLineSeconds;
  if (mark <= progressMark_) return {};
  progressMark_ = mark;
  return std::string(ShownName().Str()) + ": " + ProgressText();
}

AnlConstrJob::AnlConstrJob(int nodeCount) : nodeCount_(nodeCount) { SetAnalysisCode(AnlCodeConcept); }

AnlConstrJob::~AnlConstrJob() = default;

void AnlConstrJob::SetConceptRun(std::unique_ptr<OptConceptJobRun> run) {
  endedRun_.reset();
  run_ = run.get();
  SetWork(std::move(run));
}

int AnlConstrJob::Run() {
  if (run_ && Work() != run_) return 0;  // the run has ended: it starts once
  solverOnly_ = run_ == nullptr;
  return AnlJob::Run();
}

void AnlConstrJob::WorkEnded(std::unique_ptr<AnlJobWork> ended) {
  if (ended.get() != run_) return;
  endedRun_ = std::move(ended);
  exitCode_ = run_->Run().ExitCode();
  exitMessage_ = run_->Run().ExitMessage();
  ConceptRunEnded();
}

// A run of another process, or of this one stopped with the drawing: its finished cycles stay, the
// last of them in the results file.
void AnlConstrJob::EndRestoredRun() {
  const auto cycles = opt_history::Read(OptConceptHistoryFile(FeaPath(BaseName())));
  const int done = cycles ? static_cast<int>(cycles->size()) : 0;
  exitCode_ = done > 0 ? OptExitLastDesign : OptExitNothingUsable;
  exitMessage_ = "the run ended with its drawing after " + std::to_string(done) + " cycle(s)";
  if (OptConceptUsable(exitCode_, FeaPath(BaseName()).string()))
    SetStatus(AnlStatusDone);
  else
    FailWith(AnlJobError::Solver, OptConceptFailure(exitMessage_));
  ConceptRunEnded();
}

void AnlConstrJob::Check() {
  if (!solverOnly_ && !run_ && GetStatus() == AnlStatusPending && exitCode_ == 0) return EndRestoredRun();
  AnlJob::Check();
}

int AnlConstrJob::CleanUp() {
  SetWork(nullptr);
  endedRun_.reset();
  run_ = nullptr;
  if (!BaseName().IsEmpty()) {
    AnlJob cycles;
    cycles.Create(CaeString(OptConceptCycleBase(FeaPath(BaseName())).string()));
    cycles.CleanUp();
    std::error_code error;
    std::filesystem::remove(OptConceptHistoryFile(FeaPath(BaseName())), error);
  }
  return AnlJob::CleanUp();
}

const CaeString& AnlConstrJob::Text(int index) const {
  static const CaeString empty;
  return index >= 0 && index < 3 ? texts_[index] : empty;
}

void AnlConstrJob::SetText(int index, const CaeString& text) {
  if (index < 0 || index >= 3) return;
  AboutToChange();
  texts_[index] = text;
}
