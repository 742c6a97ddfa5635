/* The memory free to a solve, as the solver program weighs its factor against it: the least of
   what the machine has available, what its cgroup's limit leaves and what an address-space limit
   leaves. One reading for both that weigh it: the solver program before it factors
   (tools/solver/cholmod_hooks.c) and the engine before it meshes a model whose analysis needs the
   factor (AnlModelSubmit.cpp).

   Plain C, so that the solver's own build (tools/solver/build-solver.sh) compiles it as it is. */
#ifndef KESTRUM_SOLVER_MEMORY_H
#define KESTRUM_SOLVER_MEMORY_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What tells the memory free: the texts of /proc/meminfo and /proc/self/statm (each NULL when it
   could not be read), what the process's memory cgroups leave it in bytes (SolverCgroupBytesLeft, -1
   when none sets a limit), and the address-space limit (RLIMIT_AS) in bytes, -1 when there is none. */
typedef struct {
  const char* meminfo;
  double cgroupLeft;
  const char* statm;
  double addressLimit;
  double pageBytes;
} SolverMemoryTexts;

/* The bytes free: the least of what the machine has available, what the cgroups leave and what the
   address-space limit leaves beyond the size statm gives; a source that cannot be read (or sets no
   limit) is left out. -1 when no source says. */
double SolverFreeBytes(const SolverMemoryTexts* texts);

/* The memory free and what set it: the machine's available memory, the limit of a memory cgroup or
   the address-space limit (the limit's bytes in `limit`, -1 otherwise), so that a message can name
   the limit that applied. `bytes` is -1 when no source says. */
enum { SOLVER_FREE_ON_THE_MACHINE = 0, SOLVER_FREE_UNDER_A_CGROUP = 1, SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT = 2 };
typedef struct {
  double bytes;
  int setBy;
  double limit;
} SolverFreeMemory;
SolverFreeMemory SolverFreeMemoryOf(const SolverMemoryTexts* texts);

/* The bytes the memory cgroups of this process leave it: the least of limit less use over its own
   group and every group above it, under cgroup v2 (memory.max, memory.current) and under v1's
   memory controller (memory.limit_in_bytes, memory.usage_in_bytes); -1 when no group sets a limit.
   The groups are named by /proc/self/cgroup and found under the mounts /proc/self/mountinfo lists.
   Every path is read under `root`: "" for this machine's own files, a folder holding a copy of
   their layout in tests. */
double SolverCgroupBytesLeft(const char* root);

/* The start of a small file's text in `buffer` (cut at its size); NULL when it cannot be read. */
const char* SolverReadSmallFile(const char* path, char* buffer, size_t size);

/* The memory free to the factor of a solver about to be started, and what set it: what the machine
   and the cgroups leave (as SolverFreeMemoryOf reads them; `texts->statm` is not read), and what the
   address-space limit leaves, which the child inherits: the limit less `solverBytes`, the solver
   program's own address space beside its factor (SolverBytesBesideFactor). */
SolverFreeMemory SolverFreeMemoryOfChild(const SolverMemoryTexts* texts, double solverBytes);

/* What the solver program's address space holds beside its factor when it weighs the factor (its
   size by statm then, which it takes off an address-space limit): its program and libraries, the
   stack and allocator arena of each thread of its own parallel phases (`phaseThreads`), the buffer
   of each thread of the factorisation's BLAS (`blasThreads`), and the arrays that grow with the
   model's `nodes` (the stiffness and mass matrices, the mesh, CHOLMOD's copy of the system and its
   analysis). A least figure, measured on frequency and buckling solves (SolverMemory.c), so that
   no model that fits is refused for it. */
double SolverBytesBesideFactor(double nodes, int phaseThreads, int blasThreads);

/* SolverBytesBesideFactor for a solver started with `chosenThreads` (a job's own count or the
   configuration's "Solver Threads"; 0 when none is chosen) as the engine starts it
   (SolverEnvironment.h): a chosen count gives the phases that many threads (no more than the cores
   the process may run on, where the solver stops them) and the BLAS at most
   SOLVER_MOST_BLAS_THREADS; without one the phases take those cores and the BLAS, which takes the
   cores free when the solver starts, is counted at one thread, the least. */
double SolverStartedBytesBesideFactor(double nodes, int chosenThreads);

/* The memory free now to this process, and what set it: its own address space counts against an
   address-space limit. The limit is the process's own (RLIMIT_AS) unless the environment's
   KESTRUM_SOLVER_TEST_ADDRESS_LIMIT_MB gives one in MB: tests set it, as programs built with the
   address sanitizer cannot run under a real one (the sanitizer reserves terabytes of address
   space). */
SolverFreeMemory SolverFreeMemoryNow(void);

/* The memory free now to this process's factor, and what set it: SolverFreeMemoryNow taken down to
   the figure tests give in the environment's KESTRUM_SOLVER_TEST_FREE_MB, which counts as the
   machine's own. That figure stands for the memory a factor may take, to send a solve down the
   iterative path, which weighs its own needs against SolverFreeMemoryNow. */
SolverFreeMemory SolverFreeMemoryToFactor(void);

/* The memory free now to a solver about to be started, which will hold `solverBytes` beside what it
   allocates for its solve, and what set it: SolverFreeMemoryOfChild of this machine's files and the
   address-space limit as SolverFreeMemoryNow reads it. Not taken down to the tests' figure for a
   factor: the iterative solve is weighed against it, as the program weighs it against
   SolverFreeMemoryNow. */
SolverFreeMemory SolverFreeMemoryToChild(double solverBytes);

/* The memory free now to the factor of a solver about to be started, which will hold `solverBytes`
   beside it (SolverStartedBytesBesideFactor), and what set it: SolverFreeMemoryOfChild of this
   machine's files and the address-space limit as SolverFreeMemoryNow reads it, taken down to the
   tests' figure as SolverFreeMemoryToFactor is. */
SolverFreeMemory SolverFreeMemoryToChildFactor(double solverBytes);

/* The bytes the iterative solve (conjugate gradients with algebraic multigrid, tools/solver/amg_solve.c)
   allocates at its peak for a system of `equations` equations with `entries` entries in its whole
   symmetric matrix (each entry below the diagonal twice, and the diagonal): resident, or in address
   space (`addressSpace` nonzero), which an address-space limit counts. The program weighs its solve
   by it, and the engine a deck's before it writes the deck. */
double SolverIterativeBytes(double equations, double entries, int addressSpace);

/* A size in bytes as the solver's messages give it: "6.8 GB" from a gigabyte, "350 MB" below.
   The text is cut at `size`. */
void SolverMemoryText(double bytes, char* text, size_t size);

/* The memory free as a message names it after "this machine has ": "600 MB free", or with the limit
   that set it, "600 MB free under the solver's address-space limit (ulimit -v) of 2.0 GB" and
   "600 MB free under the limit of the solver's memory cgroup". The text is cut at `size`. */
void SolverFreeMemoryText(const SolverFreeMemory* free, char* text, size_t size);

#ifdef __cplusplus
}
#endif

#endif
