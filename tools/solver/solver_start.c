/* The solver program run by hand gets the thread settings and tunables that the engine gives every
   job (SolverEnvironment.h, the engine's), chosen by the same rule, when its environment lacks them: without
   them OpenBLAS spins on every core and CHOLMOD's OpenMP loops wait for each other, and a 35k-node
   deck that a job solves in 8 s took 98 s on four cores.

   OpenBLAS and the OpenMP runtime read their settings in their libraries' initialisers, which run
   before this one, and the C library reads its tunables before any: so the program puts the
   missing settings into its environment, says so, and starts itself again. A setting given in the
   environment is kept; a count given as OMP_NUM_THREADS is the count the others follow, as the
   configuration's "Solver Threads" is for a job. The engine gives every setting, so its jobs start
   once. The program's printed output is written line by line, also for a job. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "SolverEnvironment.h"

static int MissesAThreadSetting(void) {
  SolverSetting settings[SOLVER_SETTING_COUNT];
  SolverThreadSettings(1, SOLVER_WATCH_AT_ONCE, settings); /* for the names: a given count takes no look at the cores */
  for (int i = 0; i < SOLVER_SETTING_COUNT; ++i)
    if (!getenv(settings[i].name)) return 1;
  return 0;
}

/* The C library calls the program's initialisers with its arguments. Not static: the solver's
   build names it to the linker (build-solver.sh), which would otherwise leave this file out of the
   program, as nothing else calls into it. */
void SolverStartWithThreadSettings(int argc, char** argv);
__attribute__((constructor)) void SolverStartWithThreadSettings(int argc, char** argv) {
  /* A job's log is a file, which the C library would write in blocks: line by line, the job
     follows the program's phases as they come (the engine's SolverActivity.h). */
  setvbuf(stdout, NULL, _IOLBF, 0);
  if (argc < 1 || !argv || !argv[0] || !MissesAThreadSetting()) return;
  SolverSetting settings[SOLVER_SETTING_COUNT];
  SolverThreadSettings(SolverGivenThreads(getenv("OMP_NUM_THREADS")), SOLVER_WATCH_ONCE_SETTLED, settings);
  fprintf(stderr, "%s: started without the thread settings of a job; running with", argv[0]);
  for (int i = 0; i < SOLVER_SETTING_COUNT; ++i) {
    if (getenv(settings[i].name)) continue;
    char value[16];
    snprintf(value, sizeof value, "%d", settings[i].value);
    if (setenv(settings[i].name, value, 0) != 0) {
      fprintf(stderr, "\n%s: the setting %s could not be made: running as started\n", argv[0], settings[i].name);
      return;
    }
    fprintf(stderr, " %s=%s", settings[i].name, value);
  }
  fprintf(stderr, "\n");
  execv("/proc/self/exe", argv);
  fprintf(stderr, "%s: could not start again with them (%s): running as started\n", argv[0], strerror(errno));
}
