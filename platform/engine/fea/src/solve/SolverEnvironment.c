/* The environment the solver program runs in (see SolverEnvironment.h).

   "Threads", chosen or not, govern the phases the solver runs in parallel itself (stiffness,
   results and the rest). The built program factors with CHOLMOD, whose work is the BLAS's:
   OpenBLAS, which waits at every call for each of its threads, so one thread whose core is taken
   by other work holds up the whole factorisation. On quiet cores four threads save a little (a
   101,634-node static solve: 36.1 s on one, 30.3 s on four; a 35k-node one 8-11 s on one, 7-10 s
   on four); on busy ones they cost far more (the 35k-node solve on four cores each running a
   spinner: 18-23 s on one thread, 89-95 s on four). So when no count is chosen the BLAS gets no
   more threads than the cores found free when the solver starts (their idle share over a
   tenth of a second), at most SOLVER_MOST_BLAS_THREADS: the busy 35k-node solve took 18.7-19.4 s on
   the one it chose, with two cores of four busy 8.1-9.4 s on its one or two against 7.8-34.8 s on
   four, and quiet it chose four. The program run by hand watched them while the threads OpenBLAS
   had just started spun (0.16-0.22 s of CPU in the 0.1 s, under a load of 15), and read them
   busy: it now watches once its own threads have settled (SolverWatch). The thread count changes
   the last digit of some answers, so a chosen count gives the fixed min(threads,
   SOLVER_MOST_BLAS_THREADS): a chosen count is how a designer gets runs that repeat to the last
   digit. OPENBLAS_THREAD_TIMEOUT lets an idle BLAS thread sleep almost at once instead of spinning:
   the quiet 35k-node solve on four threads took 10-13 s of CPU (user and system) with it against
   16-20 s without, in 7.4-8.9 s of wall time against 6.8-8.5 s; CPU the CAD host, on the same
   machine, keeps.
   SPOOLES (the system's solver, and the built one's for unsymmetric or indefinite systems) gives
   different, sometimes wrong, answers to one deck on several threads, so it always runs on one. */
#define _GNU_SOURCE
#include "SolverEnvironment.h"

#include <errno.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

/* The phases the solver runs on the chosen threads. */
static const char* const kPhaseThreads[] = {"OMP_NUM_THREADS",        "CCX_NPROC_STIFFNESS", "CCX_NPROC_RESULTS",
                                            "CCX_NPROC_VIEWFACTOR",   "CCX_NPROC_SENS",      "CCX_NPROC_CFD",
                                            "CCX_NPROC_INTERPOLSTATE"};
enum { kPhaseCount = sizeof kPhaseThreads / sizeof kPhaseThreads[0] };
static const char kBlasThreadsName[] = "OPENBLAS_NUM_THREADS";
/* How long an idle BLAS thread spins before it sleeps: 2^4 cycles, about none. */
static const char kBlasTimeoutName[] = "OPENBLAS_THREAD_TIMEOUT";
enum { kBlasTimeout = 4 };
/* CHOLMOD's own parallel loops (copying the matrix into the factor) ask for four OpenMP threads
   whatever the setting; on a busy machine they wait for each other far longer than they save (a
   41k-node solve took 500 s with them, 62 s without), so they run on one thread. */
static const char kOpenMpLimit[] = "OMP_THREAD_LIMIT";
static const char kEquationSolverThreads[] = "CCX_NPROC_EQUATION_SOLVER";
/* How long the free cores are watched before the BLAS threads are chosen. */
static const long kCpuTimesWindowNanoseconds = 100L * 1000 * 1000;
/* How this process's own threads are seen to settle before the cores are watched, when they are to
   be: their CPU time below this share of one core over each of two steps in a row, waited for 1 s
   at most. OpenBLAS's threads spin for 0.12-0.14 s after it loads, taking 35-43 ms of CPU every
   20 ms on a loaded machine, and 0.1 ms every 20 ms once asleep. */
static const long kSettleStepNanoseconds = 20L * 1000 * 1000;
static const double kSettledShare = 0.1;
enum { kSettledSteps = 2 };
static const double kSettleMostSeconds = 1.0;

static int IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

/* The CPU times of one core in the kernel's ticks: idle (or waiting for a disk), and in all. */
typedef struct {
  unsigned long long idle;
  unsigned long long total;
} CoreTimes;

/* A whole field of decimal digits [start, end) as a number; 0 when it is not one (or overflows). */
static int ReadTicks(const char* start, const char* end, unsigned long long* ticks) {
  unsigned long long value = 0;
  if (start == end) return 0;
  for (const char* c = start; c < end; ++c) {
    if (*c < '0' || *c > '9') return 0;
    const unsigned digit = (unsigned)(*c - '0');
    if (value > (~0ULL - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  *ticks = value;
  return 1;
}

/* The times of a core from the rest of its line [at, end), after its label: "user nice system
   idle iowait irq softirq steal guest guest_nice" (the guests are counted in user and nice
   already); 0 when the line is short or garbled. */
static int ReadCoreLine(const char* at, const char* end, CoreTimes* times) {
  enum { kIdle = 3, kIowait = 4, kCounted = 8 };
  int field = 0;
  times->idle = times->total = 0;
  while (at < end) {
    while (at < end && IsBlank(*at)) ++at;
    if (at == end) break;
    const char* stop = at;
    while (stop < end && !IsBlank(*stop)) ++stop;
    if (field < kCounted) {
      unsigned long long ticks = 0;
      if (!ReadTicks(at, stop, &ticks)) return 0;
      if (field == kIdle || field == kIowait) times->idle += ticks;
      times->total += ticks;
    }
    ++field;
    at = stop;
  }
  return field > kIowait;
}

/* The times of core `core` in a text of /proc/stat, from its first line; 0 when there is none or
   it is short or garbled. */
static int TimesOfCore(const char* stat, int core, CoreTimes* times) {
  char label[32];
  snprintf(label, sizeof label, "cpu%d", core);
  const size_t labelLength = strlen(label);
  for (const char* line = stat; line && *line;) {
    const char* lineEnd = strchr(line, '\n');
    if (!lineEnd) lineEnd = line + strlen(line);
    const char* at = line;
    while (at < lineEnd && IsBlank(*at)) ++at;
    const char* stop = at;
    while (stop < lineEnd && !IsBlank(*stop)) ++stop;
    if ((size_t)(stop - at) == labelLength && memcmp(at, label, labelLength) == 0)
      return ReadCoreLine(stop, lineEnd, times);
    line = *lineEnd ? lineEnd + 1 : lineEnd;
  }
  return 0;
}

int SolverBlasThreads(const char* before, const char* after, const int* cores, int count) {
  int most = count < SOLVER_MOST_BLAS_THREADS ? count : SOLVER_MOST_BLAS_THREADS;
  if (most < 1) most = 1;
  double freeCores = 0;
  for (int i = 0; i < count; ++i) {
    CoreTimes start, end;
    if (!TimesOfCore(before ? before : "", cores[i], &start) || !TimesOfCore(after ? after : "", cores[i], &end) ||
        end.total <= start.total || end.idle < start.idle || end.total - end.idle < start.total - start.idle)
      return most;
    freeCores += (double)(end.idle - start.idle) / (double)(end.total - start.total);
  }
  const int threads = (int)freeCores;
  return threads < 1 ? 1 : threads > most ? most : threads;
}

/* The cores this process may run on, by number, into `cores` (room for CPU_SETSIZE); how many,
   0 when the system cannot say. */
static int UsableCoreNumbers(int* cores) {
  cpu_set_t usable;
  int count = 0;
  if (sched_getaffinity(0, sizeof usable, &usable) != 0) return 0;
  for (int core = 0; core < CPU_SETSIZE; ++core)
    if (CPU_ISSET(core, &usable)) cores[count++] = core;
  return count;
}

int SolverUsableCores(void) {
  int cores[CPU_SETSIZE];
  const int usable = UsableCoreNumbers(cores);
  if (usable > 0) return usable;
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? (int)online : 1;
}

/* The kernel's CPU times now, a new text the caller frees; NULL when they cannot be read. */
static char* KernelCpuTimes(void) {
  FILE* in = fopen("/proc/stat", "r");
  if (!in) return NULL;
  size_t size = 0, room = 8192;
  char* text = malloc(room);
  while (text) {
    size += fread(text + size, 1, room - 1 - size, in);
    if (size < room - 1) break;
    char* larger = realloc(text, room * 2);
    if (!larger) {
      free(text);
      text = NULL;
      break;
    }
    text = larger;
    room *= 2;
  }
  fclose(in);
  if (text) text[size] = '\0';
  return text;
}

/* This process's CPU time so far, all its threads, in seconds; -1 when it cannot be read. */
static double OwnCpuSeconds(void) {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
  return (double)usage.ru_utime.tv_sec + 1e-6 * (double)usage.ru_utime.tv_usec + (double)usage.ru_stime.tv_sec +
         1e-6 * (double)usage.ru_stime.tv_usec;
}

static double MonotonicSeconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

/* Waits until this process's own threads have settled: less than kSettledShare of a core over
   kSettledSteps steps in a row, for kSettleMostSeconds at most. */
static void WaitForOwnThreadsToSettle(void) {
  const struct timespec step = {0, kSettleStepNanoseconds};
  const double stop = MonotonicSeconds() + kSettleMostSeconds;
  double before = OwnCpuSeconds();
  for (int settled = 0; settled < kSettledSteps && before >= 0 && MonotonicSeconds() < stop;) {
    const double start = MonotonicSeconds();
    nanosleep(&step, NULL);
    const double after = OwnCpuSeconds();
    settled = after >= 0 && after - before < kSettledShare * (MonotonicSeconds() - start) ? settled + 1 : 0;
    before = after;
  }
}

/* The BLAS threads when no count was chosen: as many as the cores free now can run, watched when
   `watch` says. */
static int FreeBlasThreads(SolverWatch watch) {
  int cores[CPU_SETSIZE];
  const int count = UsableCoreNumbers(cores);
  if (count == 0) {
    const int usable = SolverUsableCores();
    return usable < SOLVER_MOST_BLAS_THREADS ? usable : SOLVER_MOST_BLAS_THREADS;
  }
  if (watch == SOLVER_WATCH_ONCE_SETTLED) WaitForOwnThreadsToSettle();
  char* before = KernelCpuTimes();
  const struct timespec window = {0, kCpuTimesWindowNanoseconds};
  nanosleep(&window, NULL);
  char* after = KernelCpuTimes();
  const int threads = SolverBlasThreads(before, after, cores, count);
  free(before);
  free(after);
  return threads;
}

void SolverThreadSettings(int threads, SolverWatch watch, SolverSetting settings[SOLVER_SETTING_COUNT]) {
  const int phases = threads > 0 ? threads : SolverUsableCores();
  const int blas =
      threads > 0 ? (threads < SOLVER_MOST_BLAS_THREADS ? threads : SOLVER_MOST_BLAS_THREADS) : FreeBlasThreads(watch);
  int i = 0;
  for (int p = 0; p < kPhaseCount; ++p) settings[i++] = (SolverSetting){kPhaseThreads[p], phases};
  settings[i++] = (SolverSetting){kBlasThreadsName, blas};
  settings[i++] = (SolverSetting){kBlasTimeoutName, kBlasTimeout};
  settings[i++] = (SolverSetting){kOpenMpLimit, 1};
  settings[i++] = (SolverSetting){kEquationSolverThreads, 1};
}

int SolverGivenThreads(const char* text) {
  if (!text || !*text) return 0;
  char* end = NULL;
  errno = 0;
  const long threads = strtol(text, &end, 10);
  return errno == 0 && *end == '\0' && threads > 0 && threads <= SOLVER_MOST_CHOSEN_THREADS ? (int)threads : 0;
}

/* Whether `entry` is "NAME=..." for the given name. */
static int Names(const char* entry, const char* name) {
  const size_t length = strlen(name);
  return strncmp(entry, name, length) == 0 && entry[length] == '=';
}

int SolverIsThreadSetting(const char* entry) {
  for (int p = 0; p < kPhaseCount; ++p)
    if (Names(entry, kPhaseThreads[p])) return 1;
  return Names(entry, kBlasThreadsName) || Names(entry, kBlasTimeoutName) || Names(entry, kOpenMpLimit) ||
         Names(entry, kEquationSolverThreads);
}
