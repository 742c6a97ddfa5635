/* The iterative solve of a single static or steady heat system whose factor would not fit in memory
   (cholmod_hooks.c sends it here): conjugate gradients preconditioned by PETSc's smoothed-aggregation
   algebraic multigrid (GAMG), whose memory grows with the matrix alone.

   Smoothed aggregation builds its coarse spaces from the motions that cost (nearly) no energy. For
   a solid those are its six rigid-body motions, made here from the coordinates of each equation's
   node; for heat the constant temperature, GAMG's own choice. The solver numbers the equations node
   by node, leaving out the held directions, so a solid's system is laid out here in whole nodes of
   three equations (the block GAMG aggregates), a held direction kept as a row of its own with the
   mean diagonal, decoupled, which the answer never sees. A system whose equations are neither all
   displacements nor all temperatures is handed over equation by equation, without modes.

   PETSc is loaded when first needed (dlopen): it brings a hundred libraries and MPI, whose loading
   would cost every solve, direct or not, some 0.3 s of CPU. It runs in one process (MPI's singleton
   start, without a launcher), its types and declarations taken from its headers; its functions are
   looked up by name in the library whose version the headers are (KESTRUM_PETSC_LIBRARY, set by
   build-solver.sh). PETSc's matrix is the only copy of the system made here: it is filled column
   by column from the solver's own arrays, in rows preallocated to their exact lengths.

   Memory: before anything of the solve is allocated, its needs are weighed from the system's size
   (SolverIterativeBytes) against the memory free to the program, PETSc loaded, by the reading the
   direct path weighs its factor by (SolverMemory.c); a solve that would not fit stops there, naming
   both figures and the limit that set the second. A solve that runs out all the same (PETSC_ERR_MEM
   from a PETSc call, or an allocation of ours failing) stops naming what ran out and the same
   figures. Any other failure of PETSc names the call that failed; PETSc prints its own account on
   the error output.

   Built without PETSc (no petsc-dev where the program was built), the program has no iterative
   solver: AmgAvailable says so, and the hooks stop where they would have used it. */

#include <stdio.h>

#include "CalculiX.h"
#include "amg_solve.h"

#ifndef KESTRUM_PETSC_LIBRARY

const char* const kAmgUnavailable = "this solver program was built without PETSc (petsc-dev)";

int AmgAvailable(void) { return 0; }

static void StopUnavailable(void) {
  printf(" *ERROR in the iterative solver: it is not available: %s\n\n", kAmgUnavailable);
  FORTRAN(stop, ());
}

void AmgWeigh(ITG neq, double lowerEntries) {
  (void)neq, (void)lowerEntries;
  StopUnavailable();
}

void AmgStopForWantOfMemory(const char* what) {
  (void)what;
  StopUnavailable();
}

void AmgSolve(const double* ad, const double* au, const ITG* icol, const ITG* irow, ITG neq, double* b,
              const AmgNodes* nodes) {
  (void)ad, (void)au, (void)icol, (void)irow, (void)neq, (void)b, (void)nodes;
  StopUnavailable();
}

#else

#include <dlfcn.h>
#include <math.h>
#include <petscksp.h>
#include <stdlib.h>
#include <string.h>

#include "SolverMemory.h"

const char* const kAmgUnavailable = "";

int AmgAvailable(void) { return 1; }

/* The relative residual, |b - K x| / |b| in the Euclidean norm, at which conjugate gradients
   stop: the residual's magnitudes then add up to some 1e-9 of the loads', where the engine's balance
   check asks 1e-4, and the answer is the direct solve's to well within 1e-4 of the largest
   displacement (solver_program_tests, accad_solve_script_tests). */
static const double kAmgRelativeResidual = 1e-10;
/* Conjugate gradients with this preconditioner took 44 iterations on a 10k-node block, 61 on
   cantilevers of 100k and 250k nodes and 86 on the sample plate at 250k: a run past this count is
   not converging. */
static const int kAmgMostIterations = 5000;
/* The levels whose aggregates are made on the squared graph (neighbours of neighbours), coarsening
   faster. Without it the Galerkin products of the coarse levels took most of the time: on a
   10k-node block of quadratic tetrahedra the program took 12 s against 3 s, for 25 iterations
   against 44. */
static const PetscInt kAggressiveLevels = 1;
/* The progress line comes every this many iterations. */
static const int kProgressEvery = 10;
/* A figure tests set as the largest index PETSc's build holds, to reach the refusal of a system
   too large for it on a small one. */
static const char* const kTestIndexLimit = "KESTRUM_SOLVER_TEST_PETSC_INT_MAX";
/* A figure in MB tests set as the iterative solve's needs, to let a solve that will not fit past the
   weighing and reach the failure for want of memory inside PETSc. */
static const char* const kTestNeedMegabytes = "KESTRUM_SOLVER_TEST_AMG_NEED_MB";
static const double kBytesPerMegabyte = 1024. * 1024.;

/* The PETSc functions used, looked up in the library when it is loaded. */
#define PETSC_FUNCTIONS(F)       \
  F(PetscMallocSet)              \
  F(PetscOptionsSetValue)        \
  F(PetscInitializeNoArguments)  \
  F(PetscFinalize)               \
  F(MatCreate)                   \
  F(MatSetSizes)                 \
  F(MatSetBlockSize)             \
  F(MatSetType)                  \
  F(MatSeqAIJSetPreallocation)   \
  F(MatSetOption)                \
  F(MatSetValues)                \
  F(MatAssemblyBegin)            \
  F(MatAssemblyEnd)              \
  F(MatSetNearNullSpace)         \
  F(MatNullSpaceCreateRigidBody) \
  F(MatNullSpaceDestroy)         \
  F(MatDestroy)                  \
  F(VecCreateSeqWithArray)       \
  F(VecDestroy)                  \
  F(KSPCreate)                   \
  F(KSPSetOperators)             \
  F(KSPSetType)                  \
  F(KSPGetPC)                    \
  F(PCSetType)                   \
  F(KSPSetTolerances)            \
  F(KSPSetNormType)              \
  F(KSPMonitorSet)               \
  F(KSPSetUp)                    \
  F(KSPSolve)                    \
  F(KSPGetConvergedReason)       \
  F(KSPGetIterationNumber)       \
  F(KSPGetResidualNorm)          \
  F(PCGAMGSetAggressiveLevels)   \
  F(KSPDestroy)

static struct {
#define PETSC_POINTER(name) __typeof__(name)* name;
  PETSC_FUNCTIONS(PETSC_POINTER)
#undef PETSC_POINTER
  MPI_Comm* world; /* PETSC_COMM_WORLD: one process, so every object is that process's alone */
} petsc;

static void Stop(const char* why) {
  printf(" *ERROR in the iterative solver: %s\n\n", why);
  fflush(stdout);
  FORTRAN(stop, ());
}

/* What the solve was weighed at before anything of it was allocated (AmgWeigh): the bytes it needs
   and the memory free to the program then; needed -1 before the weighing. */
static struct {
  double needed;
  SolverFreeMemory free;
} weighed = {-1, {-1, SOLVER_FREE_ON_THE_MACHINE, -1}};

/* What a message says of the memory free after "this machine has ". */
static void FreeText(char* text, size_t size) {
  if (weighed.free.bytes >= 0)
    SolverFreeMemoryText(&weighed.free, text, size);
  else
    snprintf(text, size, "an amount of memory free that could not be read");
}

void AmgStopForWantOfMemory(const char* what) {
  char needed[32], free[160], why[480];
  FreeText(free, sizeof free);
  if (weighed.needed >= 0) {
    SolverMemoryText(weighed.needed, needed, sizeof needed);
    snprintf(why, sizeof why,
             "%s ran out of memory: the iterative solve needs more than the %s it was weighed at; this machine had "
             "%s. " SOLVER_MEMORY_REMEDY,
             what, needed, free);
  } else {
    snprintf(why, sizeof why, "%s ran out of memory before the iterative solve was weighed. " SOLVER_MEMORY_REMEDY,
             what);
  }
  Stop(why);
}

/* The first PETSc call that failed, by name, and its error code. */
static struct {
  const char* call;
  PetscErrorCode code;
} failure;

static int Failed(const char* call, PetscErrorCode code) {
  if (code != 0 && !failure.call) {
    failure.call = call;
    failure.code = code;
  }
  return code != 0;
}

/* A call of PETSc's function `name`: nonzero when it failed, the first failure kept (Failed). */
#define PETSC(name, ...) Failed(#name, petsc.name(__VA_ARGS__))

/* PETSc's allocations are made here, so that one that fails is known for what it is: the call it
   failed in returns another error code than PETSC_ERR_MEM (the line of the failure, in Debian's
   3.18). The C library's malloc aligns as PETSc asks. */
_Static_assert(PETSC_MEMALIGN <= 2 * sizeof(size_t), "PETSc asks for a larger alignment than malloc gives");
static int petscRanOut;

static PetscErrorCode PetscAllocate(size_t bytes, PetscBool clear, int line, const char function[], const char file[],
                                    void** result) {
  (void)line, (void)function, (void)file;
  *result = bytes == 0 ? NULL : clear ? calloc(1, bytes) : malloc(bytes);
  if (*result || bytes == 0) return 0;
  petscRanOut = 1;
  return PETSC_ERR_MEM;
}

static PetscErrorCode PetscRelease(void* memory, int line, const char function[], const char file[]) {
  (void)line, (void)function, (void)file;
  free(memory);
  return 0;
}

static PetscErrorCode PetscReallocate(size_t bytes, int line, const char function[], const char file[],
                                      void** result) {
  (void)line, (void)function, (void)file;
  if (bytes == 0) {
    free(*result);
    *result = NULL;
    return 0;
  }
  void* moved = realloc(*result, bytes);
  if (!moved) {
    petscRanOut = 1;
    return PETSC_ERR_MEM;
  }
  *result = moved;
  return 0;
}

/* Stops the program after a PETSc call failed: for want of memory with the figures weighed, else
   naming the call; PETSc has printed its account on the error output. */
static void StopForPetsc(void) {
  char what[96], why[256];
  snprintf(what, sizeof what, "PETSc's %s", failure.call ? failure.call : "call");
  if (petscRanOut || failure.code == PETSC_ERR_MEM) AmgStopForWantOfMemory(what);
  snprintf(why, sizeof why, "%s failed (PETSc's error %d; its account is on the error output)", what,
           (int)failure.code);
  Stop(why);
}

static void FinalizePetsc(void) { petsc.PetscFinalize(); }

/* Loads PETSc and starts it once; stops the program, saying why, when it cannot. */
static void StartPetsc(void) {
  static int started = 0;
  if (started) return;
  void* library = dlopen(KESTRUM_PETSC_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
  if (!library) {
    printf(" *ERROR in the iterative solver: %s cannot be loaded (%s): install petsc-dev's library\n\n",
           KESTRUM_PETSC_LIBRARY, dlerror());
    FORTRAN(stop, ());
  }
#define PETSC_LOOKUP(name)                               \
  petsc.name = (__typeof__(name)*)dlsym(library, #name); \
  if (!petsc.name) Stop("the PETSc library lacks " #name);
  PETSC_FUNCTIONS(PETSC_LOOKUP)
#undef PETSC_LOOKUP
  petsc.world = (MPI_Comm*)dlsym(library, "PETSC_COMM_WORLD");
  if (!petsc.world) Stop("the PETSc library lacks PETSC_COMM_WORLD");
  /* Open MPI's singleton start spawns a daemon for processes it might start later (about a second)
     and probes the network hardware, which can warn on the output: neither is wanted by one process
     that talks to no other. A setting given in the environment is kept. */
  setenv("OMPI_MCA_ess_singleton_isolated", "1", 0);
  setenv("OMPI_MCA_btl", "self", 0);
  /* PETSc's own signal handlers would turn the engine's stop of a job (SIGTERM) into an abort with
     a page of text. */
  if (PETSC(PetscMallocSet, PetscAllocate, PetscRelease, PetscReallocate) ||
      PETSC(PetscOptionsSetValue, NULL, "-no_signal_handler", NULL) || PETSC(PetscInitializeNoArguments))
    StopForPetsc();
  atexit(FinalizePetsc);
  started = 1;
}

/* Where each equation goes in the system handed to PETSc, and the rigid-body modes' coordinates. */
typedef struct {
  PetscInt rows;       /* rows of the system handed over, held directions included */
  PetscInt blockSize;  /* 3: whole nodes of a solid; 1: equation by equation */
  PetscInt* rowOf;     /* the row of each equation */
  double* coordinates; /* 3 a block: its node's coordinates; NULL: no rigid-body modes */
} Layout;

static void FreeLayout(Layout* layout) {
  free(layout->rowOf);
  free(layout->coordinates);
}

/* The largest index PETSc's build holds (32-bit PetscInt in Debian's), or the smaller one tests give. */
static double LargestIndex(void) {
  const char* test = getenv(kTestIndexLimit);
  const double largest = (double)PETSC_MAX_INT;
  if (!test || !*test) return largest;
  char* end = NULL;
  const double given = strtod(test, &end);
  return *end == '\0' && given >= 1 && given < largest ? given : largest;
}

/* Stops the program when the rows or the entries of the whole matrix would not fit PETSc's indices:
   counted in them, they would wrap round. */
static void CheckIndices(double rows, double entries) {
  const double largest = LargestIndex();
  if (rows <= largest && entries <= largest) return;
  char why[320];
  snprintf(why, sizeof why,
           "the system has %.0f rows and %.0f entries, more than the %d-bit indices of this PETSc can count (%.0f): "
           "mesh the model coarser",
           rows, entries, (int)(8 * sizeof(PetscInt)), largest);
  Stop(why);
}

/* The node and degree of freedom of each of the neq equations from the solver's numbering; 0 when
   it does not tell them (an equation named twice or never, as in a system cut out of a larger one). */
static int EquationNodes(ITG neq, const AmgNodes* nodes, ITG* node, ITG* dof) {
  const ITG dofsPerNode = nodes->dofLimits[1] + 1;
  for (ITG e = 0; e < neq; ++e) node[e] = -1;
  for (ITG n = 0; n < *nodes->count; ++n)
    for (ITG d = 0; d < dofsPerNode; ++d) {
      const ITG equation = nodes->equationOfDof[(size_t)n * (size_t)dofsPerNode + (size_t)d];
      if (equation < 1 || equation > neq) continue;
      if (node[equation - 1] >= 0) return 0;
      node[equation - 1] = n;
      dof[equation - 1] = d;
    }
  for (ITG e = 0; e < neq; ++e)
    if (node[e] < 0) return 0;
  return 1;
}

/* The layout of a solid's system in whole nodes when every equation is a displacement (degrees of
   freedom 1 to 3), else equation by equation. */
static Layout LayOut(ITG neq, const AmgNodes* nodes) {
  Layout layout = {neq, 1, malloc((size_t)neq * sizeof(PetscInt)), NULL};
  ITG* node = malloc((size_t)neq * sizeof *node);
  ITG* dof = malloc((size_t)neq * sizeof *dof);
  if (!layout.rowOf || !node || !dof) AmgStopForWantOfMemory("the system's layout");
  for (ITG e = 0; e < neq; ++e) layout.rowOf[e] = e;
  int displacements = EquationNodes(neq, nodes, node, dof);
  for (ITG e = 0; displacements && e < neq; ++e) displacements = dof[e] >= 1 && dof[e] <= 3;
  if (displacements) {
    /* The nodes in the order of their first equations, each a block of three rows. */
    ITG* blockOf = malloc((size_t)*nodes->count * sizeof *blockOf);
    layout.coordinates = malloc((size_t)neq * 3 * sizeof(double));
    if (!blockOf || !layout.coordinates) AmgStopForWantOfMemory("the system's layout");
    for (ITG n = 0; n < *nodes->count; ++n) blockOf[n] = -1;
    ITG blocks = 0;
    for (ITG e = 0; e < neq; ++e)
      if (blockOf[node[e]] < 0) {
        for (int k = 0; k < 3; ++k)
          layout.coordinates[3 * (size_t)blocks + k] = nodes->coordinates[3 * (size_t)node[e] + k];
        blockOf[node[e]] = blocks++;
      }
    CheckIndices(3. * blocks, 0);
    for (ITG e = 0; e < neq; ++e) layout.rowOf[e] = 3 * (PetscInt)blockOf[node[e]] + dof[e] - 1;
    layout.rows = 3 * (PetscInt)blocks;
    layout.blockSize = 3;
    free(blockOf);
  }
  free(node);
  free(dof);
  return layout;
}

/* PETSc's matrix of the whole symmetric system in the layout's rows, from the solver's diagonal and
   strict lower triangle: each row preallocated to its length, then filled column by column, the
   lower part of a column and its mirror in the row. A row left empty by the layout (a held
   direction) gets the mean diagonal. Nonzero when a PETSc call failed (Failed keeps which). */
static int AssembleMatrix(const double* ad, const double* au, const ITG* icol, const ITG* irow, ITG neq,
                          const Layout* layout, Mat k) {
  const PetscInt n = layout->rows;
  PetscInt* length = calloc((size_t)n, sizeof *length);
  if (!length) AmgStopForWantOfMemory("the matrix's row lengths");
  double meanDiagonal = 0;
  ITG longest = 0;
  for (ITG e = 0; e < neq; ++e) meanDiagonal += fabs(ad[e]) / (double)neq;
  for (ITG e = 0; e < neq; ++e) length[layout->rowOf[e]] = 1;
  size_t l = 0;
  for (ITG c = 0; c < neq; ++c) {
    length[layout->rowOf[c]] += icol[c];
    for (ITG j = 0; j < icol[c]; ++j, ++l) ++length[layout->rowOf[irow[l] - 1]];
    if (icol[c] > longest) longest = icol[c];
  }
  for (PetscInt r = 0; r < n; ++r)
    if (length[r] == 0) length[r] = 1;
  const int failed = PETSC(MatSeqAIJSetPreallocation, k, 0, length);
  free(length);
  /* An entry outside the rows' lengths is a fault here, not a reason to allocate. */
  if (failed || PETSC(MatSetOption, k, MAT_NEW_NONZERO_ALLOCATION_ERR, PETSC_TRUE)) return 1;
  PetscInt* rows = malloc(((size_t)longest + 1) * sizeof *rows);
  char* taken = calloc((size_t)n, 1);
  if (!rows || !taken) AmgStopForWantOfMemory("the matrix's rows");
  for (ITG e = 0; e < neq; ++e) taken[layout->rowOf[e]] = 1;
  int fault = 0;
  for (PetscInt r = 0; r < n && !fault; ++r)
    if (!taken[r]) fault = PETSC(MatSetValues, k, 1, &r, 1, &r, &meanDiagonal, INSERT_VALUES);
  l = 0;
  for (ITG c = 0; c < neq && !fault; l += (size_t)icol[c], ++c) {
    const PetscInt rc = layout->rowOf[c];
    for (ITG j = 0; j < icol[c]; ++j) rows[j] = layout->rowOf[irow[l + (size_t)j] - 1];
    fault = PETSC(MatSetValues, k, 1, &rc, 1, &rc, &ad[c], INSERT_VALUES) ||
            (icol[c] > 0 && (PETSC(MatSetValues, k, icol[c], rows, 1, &rc, &au[l], INSERT_VALUES) ||
                             PETSC(MatSetValues, k, 1, &rc, icol[c], rows, &au[l], INSERT_VALUES)));
  }
  free(rows);
  free(taken);
  return fault || PETSC(MatAssemblyBegin, k, MAT_FINAL_ASSEMBLY) || PETSC(MatAssemblyEnd, k, MAT_FINAL_ASSEMBLY);
}

/* The progress line every kProgressEvery iterations, flushed, so that a reader of the output can
   show it while the solve runs: "iterative solver: iteration N, residual R of the loads". */
static PetscErrorCode ShowProgress(KSP ksp, PetscInt iteration, PetscReal norm, void* loads) {
  (void)ksp;
  const double share = *(const double*)loads > 0 ? norm / *(const double*)loads : 0;
  if (iteration % kProgressEvery == 0) {
    printf(SOLVER_ITERATION_LINE, (int)iteration, share);
    fflush(stdout);
  }
  return 0;
}

static double Norm(const double* v, ITG n) {
  double sum = 0;
  for (ITG i = 0; i < n; ++i) sum += v[i] * v[i];
  return sqrt(sum);
}

/* A step of the preparation starts: said at once, as the job's progress reads the log meanwhile. */
static void SayPreparing(const char* step) {
  printf(SOLVER_ITERATIVE_PREPARING_LINE, step);
  fflush(stdout);
}

/* Conjugate gradients on the matrix k of the laid-out system; x receives the answer. */
static void SolveLaidOut(Mat k, const Layout* layout, double* rhs, double* x, double loads) {
  const MPI_Comm world = *petsc.world;
  const PetscInt n = layout->rows;
  Vec bVec = NULL, xVec = NULL, coordinates = NULL;
  MatNullSpace modes = NULL;
  KSP ksp = NULL;
  PC pc = NULL;
  int failed = 0;
  if (layout->coordinates) {
    failed = PETSC(VecCreateSeqWithArray, world, 3, n, layout->coordinates, &coordinates) ||
             PETSC(MatNullSpaceCreateRigidBody, coordinates, &modes) || PETSC(MatSetNearNullSpace, k, modes);
  }
  failed = failed || PETSC(VecCreateSeqWithArray, world, layout->blockSize, n, rhs, &bVec) ||
           PETSC(VecCreateSeqWithArray, world, layout->blockSize, n, x, &xVec) || PETSC(KSPCreate, world, &ksp) ||
           PETSC(KSPSetOperators, ksp, k, k) || PETSC(KSPSetType, ksp, KSPCG) || PETSC(KSPGetPC, ksp, &pc) ||
           PETSC(PCSetType, pc, PCGAMG) || PETSC(PCGAMGSetAggressiveLevels, pc, kAggressiveLevels) ||
           PETSC(KSPSetTolerances, ksp, kAmgRelativeResidual, 0, PETSC_DEFAULT, kAmgMostIterations) ||
           PETSC(KSPSetNormType, ksp, KSP_NORM_UNPRECONDITIONED) ||
           PETSC(KSPMonitorSet, ksp, ShowProgress, &loads, NULL);
  if (!failed) {
    SayPreparing("building the multigrid preconditioner");
    failed = PETSC(KSPSetUp, ksp) || PETSC(KSPSolve, ksp, bVec, xVec);
  }
  KSPConvergedReason reason = KSP_CONVERGED_ITERATING;
  PetscInt iterations = 0;
  PetscReal residual = 0;
  if (!failed) {
    petsc.KSPGetConvergedReason(ksp, &reason);
    petsc.KSPGetIterationNumber(ksp, &iterations);
    petsc.KSPGetResidualNorm(ksp, &residual);
  }
  petsc.KSPDestroy(&ksp);
  petsc.VecDestroy(&xVec);
  petsc.VecDestroy(&bVec);
  petsc.MatNullSpaceDestroy(&modes);
  petsc.VecDestroy(&coordinates);
  if (failed) StopForPetsc();
  printf(SOLVER_ITERATIONS_LINE, (int)iterations,
         loads > 0 ? residual / loads : 0.);
  if (reason < 0) {
    char why[256];
    snprintf(why, sizeof why,
             "conjugate gradients did not converge (PETSc's reason %d) after %d iterations: the system may be "
             "singular, the model free to move as a rigid body",
             (int)reason, (int)iterations);
    Stop(why);
  }
}

/* The iterative solve's needs in bytes: the figure tests give, or SolverIterativeBytes. */
static double IterativeNeeds(double equations, double entries, int addressSpace) {
  const char* test = getenv(kTestNeedMegabytes);
  char* end = NULL;
  const double given = test && *test ? strtod(test, &end) : -1;
  if (given >= 0 && *end == '\0') return given * kBytesPerMegabyte;
  return SolverIterativeBytes(equations, entries, addressSpace);
}

void AmgWeigh(ITG neq, double lowerEntries) {
  const double entries = 2 * lowerEntries + (double)neq;
  CheckIndices((double)neq, entries);
  StartPetsc();
  /* The address space is weighed when an address-space limit sets the memory free, else the
     resident memory. A looser address-space limit that the address space would still overrun is met
     inside PETSc, whose failure names the same figures. */
  weighed.free = SolverFreeMemoryNow();
  weighed.needed = IterativeNeeds((double)neq, entries, weighed.free.setBy == SOLVER_FREE_UNDER_THE_ADDRESS_LIMIT);
  printf(SOLVER_ITERATIVE_NEEDS_LINE, weighed.needed / kBytesPerMegabyte, weighed.free.bytes / kBytesPerMegabyte);
  fflush(stdout);
  if (weighed.free.bytes < 0 || weighed.needed <= weighed.free.bytes) return;
  char needed[32], free[160], why[400];
  SolverMemoryText(weighed.needed, needed, sizeof needed);
  FreeText(free, sizeof free);
  snprintf(why, sizeof why, SOLVER_ITERATIVE_TOO_LARGE ". " SOLVER_MEMORY_REMEDY, needed, free);
  Stop(why);
}

void AmgSolve(const double* ad, const double* au, const ITG* icol, const ITG* irow, ITG neq, double* b,
              const AmgNodes* nodes) {
  if (!nodes || !nodes->coordinates || !nodes->count || !nodes->equationOfDof || !nodes->dofLimits)
    Stop("the nodes of the equations were not handed for this solve");
  size_t lower = 0;
  for (ITG c = 0; c < neq; ++c) lower += (size_t)icol[c];
  SayPreparing("laying out the equations");
  Layout layout = LayOut(neq, nodes);
  CheckIndices((double)layout.rows, 2. * (double)lower + (double)layout.rows);
  double* rhs = calloc((size_t)layout.rows, sizeof *rhs);
  double* x = calloc((size_t)layout.rows, sizeof *x);
  if (!rhs || !x) AmgStopForWantOfMemory("the loads and answer handed to PETSc");
  for (ITG e = 0; e < neq; ++e) rhs[layout.rowOf[e]] = b[e];
  printf(" iterative solver: conjugate gradients with algebraic multigrid (PETSc GAMG), %d equations%s\n", (int)neq,
         layout.coordinates ? ", the six rigid-body modes given" : "");
  fflush(stdout);
  const PetscInt n = layout.rows;
  Mat k = NULL;
  SayPreparing("assembling the matrix");
  if (PETSC(MatCreate, *petsc.world, &k) || PETSC(MatSetSizes, k, n, n, n, n) ||
      PETSC(MatSetBlockSize, k, layout.blockSize) || PETSC(MatSetType, k, MATSEQAIJ) ||
      AssembleMatrix(ad, au, icol, irow, neq, &layout, k))
    StopForPetsc();
  SolveLaidOut(k, &layout, rhs, x, Norm(b, neq));
  petsc.MatDestroy(&k);
  for (ITG e = 0; e < neq; ++e) b[e] = x[layout.rowOf[e]];
  free(rhs);
  free(x);
  FreeLayout(&layout);
}

#endif
