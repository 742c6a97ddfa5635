/* The environment the solver program runs in: its thread counts and the C library's tunables.

   One rule for both that start the program: the engine gives it to every job it runs
   (AnlJob.cpp), and the program gives it to itself when it is run by hand without it
   (tools/solver/solver_start.c). The figures behind each choice are in SolverEnvironment.c.

   Plain C, so that the solver's own build (tools/solver/build-solver.sh) compiles it as it is. */
#ifndef KESTRUM_SOLVER_ENVIRONMENT_H
#define KESTRUM_SOLVER_ENVIRONMENT_H

#ifdef __cplusplus
extern "C" {
#endif

/* One thread setting: an environment variable and its value. */
typedef struct {
  const char* name;
  int value;
} SolverSetting;

enum {
  /* The thread settings, in the order SolverThreadSettings gives them. */
  SOLVER_SETTING_COUNT = 11,
  /* The most threads the factorisation's BLAS gets. */
  SOLVER_MOST_BLAS_THREADS = 4,
  /* The most threads a count chosen by hand may give: "Solver Threads" or OMP_NUM_THREADS. */
  SOLVER_MOST_CHOSEN_THREADS = 4096
};

/* When the free cores are watched: at once, as the engine does (its host may have work of its own
   going on beside the solve, which is not free), or once this process's own threads have settled
   (used less than a tenth of a core for 40 ms; 1 s at most), as the solver program does before it
   starts itself again with its settings: OpenBLAS starts its threads as the program loads, and they
   spin for about 0.14 s on the cores the program may run on before they sleep, which would be read
   as other work. */
typedef enum { SOLVER_WATCH_AT_ONCE = 0, SOLVER_WATCH_ONCE_SETTLED = 1 } SolverWatch;

/* The thread settings of a solve on `threads` threads; 0 when nobody chose a count: the cores the
   process may run on, and for the BLAS the cores free now (which takes a tenth of a second to
   see, after this process's threads have settled when `watch` says so). */
void SolverThreadSettings(int threads, SolverWatch watch, SolverSetting settings[SOLVER_SETTING_COUNT]);

/* The thread count a text gives, as OMP_NUM_THREADS gives one to the solver program: a whole
   number from 1 to SOLVER_MOST_CHOSEN_THREADS; 0 when the text is NULL or no such count. */
int SolverGivenThreads(const char* text);

/* Whether an environment entry ("NAME=value") is one of the thread settings. */
int SolverIsThreadSetting(const char* entry);

/* The cores this process may run on: its CPU affinity, which a container or `taskset` may make
   fewer than the machine's; the online cores when the affinity cannot be read. */
int SolverUsableCores(void);

/* The BLAS threads when no count was chosen, from two readings of the kernel's CPU times (the
   text of /proc/stat) taken a moment apart and the `count` cores the process may run on, by
   number: the cores free between them (the sum of each core's idle share, idle or waiting for a
   disk, rounded down, at least 1), no more than SOLVER_MOST_BLAS_THREADS or the cores. Texts that
   cannot tell (a core missing, a short or garbled line, a counter gone backwards, no time passed)
   give the count without them: SOLVER_MOST_BLAS_THREADS, or the cores when fewer. */
int SolverBlasThreads(const char* before, const char* after, const int* cores, int count);

#ifdef __cplusplus
}
#endif

#endif
