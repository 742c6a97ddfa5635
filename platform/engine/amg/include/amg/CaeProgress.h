// CaeProgress: the engine's one progress control, which hands progress commands to the function
// the application installs.
//
// Codes: 0 open (argument: CaeString* title), 2 close, 4 enable Cancel, 6 show Cancel, 7 show
// activity, 8 activity count, 9 next activity (argument: CaeString* text), 10 activity percent,
// 12 overall percent, 14 wait (milliseconds), 15 query cancel, 16 pump, 17 iteration caption, 18
// activity text (argument: CaeString* text; the bars stay), 19 long step (argument: CaeString*
// text, what a step that may take long is doing; the first starts the step, see CaeLongStep), 20
// long step ended. For every code but 0, 9, 18 and 19 the argument points to an int; a null
// argument reads as 0.
#pragma once
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "amg/CaeString.h"

class CaeProgress {
 public:
  enum Code {
    kOpen = 0,
    kClose = 2,
    kEnableCancel = 4,
    kShowCancel = 6,
    kShowActivity = 7,
    kActivityCount = 8,
    kNextActivity = 9,
    kActivityPercent = 10,
    kOverallPercent = 12,
    kWait = 14,
    kQueryCancel = 15,
    kPump = 16,
    kIterationCaption = 17,
    kActivityText = 18,
    kLongStep = 19,
    kLongStepEnded = 20,
  };
  using ControlFunction = int (*)(int code, void* arg);

  static CaeProgress* GetProgressControl();

  // Installs the function (null removes it); returns the previous one. The function is the host's
  // thread's, the one that installs it.
  ControlFunction SetControlFunction(ControlFunction function);
  ControlFunction GetControlFunction() const { return function_; }
  bool OnFunctionThread() const { return std::this_thread::get_id() == functionThread_.load(); }
  // Calls the function with the code and argument; 0 when none is installed.
  int DoProgressCommand(int code, void* arg = nullptr);
  int DoProgressCommand(int code, int value);
  int DoProgressCommand(int code, const CaeString& text);

 private:
  CaeProgress() = default;
  ControlFunction function_ = nullptr;
  std::atomic<std::thread::id> functionThread_;
};

// A step a designer may wait on for long (meshing, reading or drawing results, saving), for its
// lifetime: it tells the progress function what it is doing when it starts and again at every Go
// from its loop (code 19), and that it ended (code 20); the function says so on the command line
// every 10 s of the step (UIProgressControl). Steps nest: an inner step's text stands while it
// lives, within the outer step's time. Only a step made on the function's thread talks to it: one
// made on another thread (a run off the host's thread) says nothing.
class CaeLongStep {
 public:
  explicit CaeLongStep(const CaeString& what);
  ~CaeLongStep();
  CaeLongStep(const CaeLongStep&) = delete;
  CaeLongStep& operator=(const CaeLongStep&) = delete;
  // From the step's loop, as often as it goes on: the function hears what the innermost step is
  // doing.
  void Go() const;
  // From a long loop that has no step at hand (a reader, a writer), at every item: the innermost
  // step under way goes on every kTicksPerGo items of the function's thread; nothing on another
  // thread or when no step is under way, but on a thread whose stoppable run was told to stop
  // (CaeStoppableRun), where it throws CaeRunStopped.
  static void Tick();
  static constexpr unsigned kTicksPerGo = 1024;
  // Runs `work` on a thread of its own while this step goes on every kGoOnEvery, and answers what
  // it answers: for work done in one call that tells nothing as it goes (gmsh's meshing of a body,
  // CHOLMOD's ordering of a graph). The work must touch nothing the caller's thread uses meanwhile.
  template <class Work>
  auto GoOnWhile(Work work) const {
    auto done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(kGoOnEvery) != std::future_status::ready) Go();
    return done.get();
  }
  // Well within the 10 s between the lines that say a step goes on.
  static constexpr std::chrono::milliseconds kGoOnEvery{100};

 private:
  CaeString what_;
  bool live_;  // made on the function's thread
  const CaeLongStep* outer_;
};

// What Tick throws on a thread whose stoppable run was told to stop. Not a std::exception, so that
// no handler of the loops' own errors takes it for one of them.
struct CaeRunStopped {};

// A run off the host's thread whose owner may stop it before it ends (a job's checks, when the job
// is cancelled or goes with its drawing), for the object's lifetime on the thread that makes it:
// once `stop` is set, the next CaeLongStep::Tick of the run's loops (every kTicksPerLook items at
// most) throws CaeRunStopped, so that the run ends within a few items read instead of running its
// course. The run catches it at its top. `stop` must outlive the object.
class CaeStoppableRun {
 public:
  explicit CaeStoppableRun(const std::atomic<bool>& stop);
  ~CaeStoppableRun();
  CaeStoppableRun(const CaeStoppableRun&) = delete;
  CaeStoppableRun& operator=(const CaeStoppableRun&) = delete;
  // How many ticks off the function's thread pass between two looks at the runs' stops.
  static constexpr unsigned kTicksPerLook = 64;

 private:
  std::thread::id thread_;
  const std::atomic<bool>* stop_;
};
