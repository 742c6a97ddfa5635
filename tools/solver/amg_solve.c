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

   Built without PETSc (no petsc-dev where the program was built), the program has no iterative
   solver: AmgAvailable says so, and the hooks stop where they would have used it. */

#include <stdio.h>

#include "CalculiX.h"
#include "amg_solve.h"

#ifndef KESTRUM_PETSC_LIBRARY

const char* const kAmgUnavailable = "this solver program was built without PETSc (petsc-dev)";

int AmgAvailable(void) { return 0; }

void AmgSolve(const double* ad, const double* au, const ITG* icol, const ITG* irow, ITG neq, double* b,
              const AmgNodes* nodes) {
  (void)ad, (void)au, (void)icol, (void)irow, (void)neq, (void)b, (void)nodes;
  printf(" *ERROR in the iterative solver: it is not available: %s\n\n", kAmgUnavailable);
  FORTRAN(stop, ());
}

#else

#include <dlfcn.h>
#include <math.h>
#include <petscksp.h>
#include <stdlib.h>
#include <string.h>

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

/* The PETSc functions used, looked up in the library when it is loaded. */
#define PETSC_FUNCTIONS(F)       \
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
  if (petsc.PetscOptionsSetValue(NULL, "-no_signal_handler", NULL) != 0 || petsc.PetscInitializeNoArguments() != 0)
    Stop("PETSc could not be started");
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
  if (!layout.rowOf || !node || !dof) Stop("no memory for the system's layout");
  for (ITG e = 0; e < neq; ++e) layout.rowOf[e] = e;
  int displacements = EquationNodes(neq, nodes, node, dof);
  for (ITG e = 0; displacements && e < neq; ++e) displacements = dof[e] >= 1 && dof[e] <= 3;
  if (displacements) {
    /* The nodes in the order of their first equations, each a block of three rows. */
    ITG* blockOf = malloc((size_t)*nodes->count * sizeof *blockOf);
    layout.coordinates = malloc((size_t)neq * 3 * sizeof(double));
    if (!blockOf || !layout.coordinates) Stop("no memory for the system's layout");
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

/* Fails (returns nonzero) as soon as a call does: PETSc has printed why on the error output. */
#define TRY(call) \
  if ((call) != 0) return 1

/* PETSc's matrix of the whole symmetric system in the layout's rows, from the solver's diagonal and
   strict lower triangle: each row preallocated to its length, then filled column by column, the
   lower part of a column and its mirror in the row. A row left empty by the layout (a held
   direction) gets the mean diagonal. Nonzero when PETSc failed. */
static int AssembleMatrix(const double* ad, const double* au, const ITG* icol, const ITG* irow, ITG neq,
                          const Layout* layout, Mat k) {
  const PetscInt n = layout->rows;
  PetscInt* length = calloc((size_t)n, sizeof *length);
  if (!length) Stop("no memory for the matrix handed to the iterative solver");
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
  const int failed = petsc.MatSeqAIJSetPreallocation(k, 0, length) != 0;
  free(length);
  if (failed) return 1;
  /* An entry outside the rows' lengths is a fault here, not a reason to allocate. */
  TRY(petsc.MatSetOption(k, MAT_NEW_NONZERO_ALLOCATION_ERR, PETSC_TRUE));
  PetscInt* rows = malloc(((size_t)longest + 1) * sizeof *rows);
  char* taken = calloc((size_t)n, 1);
  if (!rows || !taken) Stop("no memory for the matrix handed to the iterative solver");
  for (ITG e = 0; e < neq; ++e) taken[layout->rowOf[e]] = 1;
  int fault = 0;
  for (PetscInt r = 0; r < n && !fault; ++r)
    if (!taken[r]) fault = petsc.MatSetValues(k, 1, &r, 1, &r, &meanDiagonal, INSERT_VALUES) != 0;
  l = 0;
  for (ITG c = 0; c < neq && !fault; l += (size_t)icol[c], ++c) {
    const PetscInt rc = layout->rowOf[c];
    for (ITG j = 0; j < icol[c]; ++j) rows[j] = layout->rowOf[irow[l + (size_t)j] - 1];
    fault = petsc.MatSetValues(k, 1, &rc, 1, &rc, &ad[c], INSERT_VALUES) != 0 ||
            (icol[c] > 0 && (petsc.MatSetValues(k, icol[c], rows, 1, &rc, &au[l], INSERT_VALUES) != 0 ||
                             petsc.MatSetValues(k, 1, &rc, icol[c], rows, &au[l], INSERT_VALUES) != 0));
  }
  free(rows);
  free(taken);
  if (fault) return 1;
  TRY(petsc.MatAssemblyBegin(k, MAT_FINAL_ASSEMBLY));
  TRY(petsc.MatAssemblyEnd(k, MAT_FINAL_ASSEMBLY));
  return 0;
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
    failed = petsc.VecCreateSeqWithArray(world, 3, n, layout->coordinates, &coordinates) ||
             petsc.MatNullSpaceCreateRigidBody(coordinates, &modes) || petsc.MatSetNearNullSpace(k, modes);
  }
  failed = failed || petsc.VecCreateSeqWithArray(world, layout->blockSize, n, rhs, &bVec) ||
           petsc.VecCreateSeqWithArray(world, layout->blockSize, n, x, &xVec) || petsc.KSPCreate(world, &ksp) ||
           petsc.KSPSetOperators(ksp, k, k) || petsc.KSPSetType(ksp, KSPCG) || petsc.KSPGetPC(ksp, &pc) ||
           petsc.PCSetType(pc, PCGAMG) || petsc.PCGAMGSetAggressiveLevels(pc, kAggressiveLevels) ||
           petsc.KSPSetTolerances(ksp, kAmgRelativeResidual, 0, PETSC_DEFAULT, kAmgMostIterations) ||
           petsc.KSPSetNormType(ksp, KSP_NORM_UNPRECONDITIONED) ||
           petsc.KSPMonitorSet(ksp, ShowProgress, &loads, NULL) || petsc.KSPSolve(ksp, bVec, xVec);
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
  if (failed) Stop("PETSc failed (its error is on the error output)");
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

void AmgSolve(const double* ad, const double* au, const ITG* icol, const ITG* irow, ITG neq, double* b,
              const AmgNodes* nodes) {
  if (!nodes || !nodes->coordinates || !nodes->count || !nodes->equationOfDof || !nodes->dofLimits)
    Stop("the nodes of the equations were not handed for this solve");
  StartPetsc();
  size_t lower = 0;
  for (ITG c = 0; c < neq; ++c) lower += (size_t)icol[c];
  Layout layout = LayOut(neq, nodes);
  CheckIndices((double)layout.rows, 2. * (double)lower + (double)layout.rows);
  double* rhs = calloc((size_t)layout.rows, sizeof *rhs);
  double* x = calloc((size_t)layout.rows, sizeof *x);
  if (!rhs || !x) Stop("no memory for the iterative solver");
  for (ITG e = 0; e < neq; ++e) rhs[layout.rowOf[e]] = b[e];
  printf(" iterative solver: conjugate gradients with algebraic multigrid (PETSc GAMG), %d equations%s\n", (int)neq,
         layout.coordinates ? ", the six rigid-body modes given" : "");
  fflush(stdout);
  const PetscInt n = layout.rows;
  Mat k = NULL;
  if (petsc.MatCreate(*petsc.world, &k) || petsc.MatSetSizes(k, n, n, n, n) ||
      petsc.MatSetBlockSize(k, layout.blockSize) || petsc.MatSetType(k, MATSEQAIJ) ||
      AssembleMatrix(ad, au, icol, irow, neq, &layout, k))
    Stop("PETSc failed (its error is on the error output)");
  SolveLaidOut(k, &layout, rhs, x, Norm(b, neq));
  petsc.MatDestroy(&k);
  for (ITG e = 0; e < neq; ++e) b[e] = x[layout.rowOf[e]];
  free(rhs);
  free(x);
  FreeLayout(&layout);
}

#endif
