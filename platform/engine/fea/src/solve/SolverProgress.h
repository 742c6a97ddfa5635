/* The lines the solver program prints about its equation solver as it goes, defined once for the
   program that prints them (tools/solver/cholmod_hooks.c and amg_solve.c) and for the engine that
   reads them from a job's log (SolverActivity.cpp, the job's progress; AnlJob.cpp, its note on a
   factor too large). Each line is a printf format made of the words a reader finds it by, so that
   the two cannot drift apart.

   The solver's own lines (its step headings, "Calculating the eigenvalues ...") are CalculiX's and
   are read as it prints them (SolverActivity.cpp).

   Plain C, so that the solver's own build (tools/solver/build-solver.sh) compiles it as it is. */
#ifndef KESTRUM_SOLVER_PROGRESS_H
#define KESTRUM_SOLVER_PROGRESS_H

/* The analysis (ordering) of a symmetric system starts; its factorisation follows. */
#define SOLVER_ANALYSIS_WORDS "Factoring the system of equations using the symmetric CHOLMOD solver"
#define SOLVER_ANALYSIS_LINE " " SOLVER_ANALYSIS_WORDS "\n\n"

/* The factorisation's needs as analysed, weighed before it starts: the MB it needs, the MB free
   (megabytes of SOLVER_BYTES_PER_MEGABYTE bytes). */
#define SOLVER_BYTES_PER_MEGABYTE (1024.0 * 1024.0)
#define SOLVER_FACTOR_NEEDS_WORDS "the factorisation needs "
#define SOLVER_FACTOR_NEEDS_LINE " CHOLMOD: " SOLVER_FACTOR_NEEDS_WORDS "%.1f MB; %.1f MB are free to the program\n\n"

/* A factor that would not fit, its size as SolverMemoryText gives it ("6.8 GB") after
   SOLVER_FACTOR_ABOUT (as analysed) or SOLVER_FACTOR_AT_LEAST (the least it can be, weighed before
   the equations are ordered, SolverLeastFactorBytes), and the memory free as SolverFreeMemoryText
   gives it, naming the limit that set it: "the factor needs about 6.8 GB; this machine has 5.9 GB
   free under the solver's address-space limit (ulimit -v) of 7.6 GB". What follows it on its line
   starts with SOLVER_TOO_LARGE_END_WORDS. A single solve is then made iteratively instead; any
   other stops the program. */
#define SOLVER_TOO_LARGE_WORDS "the factor needs "
#define SOLVER_FACTOR_ABOUT "about"
#define SOLVER_FACTOR_AT_LEAST "at least"
#define SOLVER_TOO_LARGE_END_WORDS ": "
#define SOLVER_TOO_LARGE SOLVER_TOO_LARGE_WORDS "%s %s; this machine has %s"
#define SOLVER_ITERATIVE_INSTEAD_WORDS "the system is solved with the iterative solver instead"
#define SOLVER_ITERATIVE_INSTEAD_LINE \
  " CHOLMOD: " SOLVER_TOO_LARGE SOLVER_TOO_LARGE_END_WORDS SOLVER_ITERATIVE_INSTEAD_WORDS "\n\n"
/* What a designer can do about a solve that does not fit in the memory free. */
#define SOLVER_MEMORY_REMEDY "Mesh the model coarser or solve on a machine with more memory"
#define SOLVER_NEEDS_THE_FACTOR_LINE                                            \
  " *ERROR in the CHOLMOD solver: " SOLVER_TOO_LARGE SOLVER_TOO_LARGE_END_WORDS \
  "this step needs the factor. " SOLVER_MEMORY_REMEDY "\n\n"

/* The iterative solve's needs, weighed before it allocates anything: the MB it needs, the MB free.
   When they would not fit, the program stops saying "the iterative solve needs about 1.4 GB; this
   machine has 600 MB free", the memory free naming the limit that set it when one did
   (SolverFreeMemoryText), then the remedy. */
#define SOLVER_ITERATIVE_NEEDS_LINE " iterative solver: the solve needs %.1f MB; %.1f MB are free to the program\n"
#define SOLVER_ITERATIVE_TOO_LARGE "the iterative solve needs about %s; this machine has %s"

/* The iterative solver's progress, every few iterations and at its end: the Euclidean norm of the
   residual over that of the loads, "iteration 40, residual 2.1e-05 of the loads", then "68
   iterations, residual 6.8e-11 of the loads". */
#define SOLVER_ITERATIVE_WORDS "iterative solver: "
#define SOLVER_ITERATION_WORDS SOLVER_ITERATIVE_WORDS "iteration "
#define SOLVER_ITERATIONS_WORDS " iterations"
#define SOLVER_RESIDUAL_WORDS ", residual "
#define SOLVER_OF_THE_LOADS_WORDS " of the loads"
#define SOLVER_ITERATION_LINE \
  " " SOLVER_ITERATION_WORDS "%d" SOLVER_RESIDUAL_WORDS "%.1e" SOLVER_OF_THE_LOADS_WORDS "\n"
#define SOLVER_ITERATIONS_LINE \
  " " SOLVER_ITERATIVE_WORDS "%d" SOLVER_ITERATIONS_WORDS SOLVER_RESIDUAL_WORDS "%.1e" SOLVER_OF_THE_LOADS_WORDS "\n"

/* Each step of the iterative solver's preparation as it starts, before its iterations: "iterative
   solver: preparing, building the multigrid preconditioner". Building the preconditioner of a
   large system takes the longest, and says nothing as it goes. */
#define SOLVER_ITERATIVE_PREPARING_WORDS SOLVER_ITERATIVE_WORDS "preparing, "
#define SOLVER_ITERATIVE_PREPARING_LINE " " SOLVER_ITERATIVE_PREPARING_WORDS "%s\n"

/* How far the iterative answer leaves the system out of balance, worked out on the solver's own
   matrix: the residual's magnitudes over the loads'. */
#define SOLVER_BALANCE_LINE " " SOLVER_ITERATIVE_WORDS "the residual is %.1e" SOLVER_OF_THE_LOADS_WORDS "\n\n"

#endif
