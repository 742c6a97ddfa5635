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
   build-solver.sh). */

#include <dlfcn.h>
#include <math.h>
#include <petscksp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "CalculiX.h"
#include "amg_solve.h"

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

/* The PETSc functions used, looked up in the library when it is loaded. */
#define PETSC_FUNCTIONS(F)                                                                                            \
  F(PetscOptionsSetValue)                                                                                             \
  F(PetscInitializeNoArguments)                                                                                       \
  F(PetscFinalize)                                                                                                    \
  F(MatCreate)                                                                                                        \
  F(MatSetSizes)                                                                                                      \
  F(MatSetBlockSize)                                                                                                  \
  F(MatSetType)                                                                                                       \
  F(MatSeqAIJSetPreallocationCSR)                                                                                     \
  F(MatSetNearNullSpace)                                                                                              \
  F(MatNullSpaceCreateRigidBody)                                                                                      \
  F(MatNullSpaceDestroy)                                                                                              \
  F(MatDestroy)                                                                                                       \
  F(VecCreateSeqWithArray)                                                                                            \
  F(VecDestroy)                                                                                                       \
  F(KSPCreate)                                                                                                        \
  F(KSPSetOperators)                                                                                                  \
  F(KSPSetType)                                                                                                       \
  F(KSPGetPC)                                                                                                         \
  F(PCSetType)                                                                                                        \
  F(KSPSetTolerances)                                                                                                 \
  F(KSPSetNormType)                                                                                                   \
  F(KSPMonitorSet)                                                                                                    \
  F(KSPSolve)                                                                                                         \
  F(KSPGetConvergedReason)                                                                                            \
  F(KSPGetIterationNumber)                                                                                            \
  F(KSPGetResidualNorm)                                                                                               \
  F(PCGAMGSetAggressiveLevels)                                                                                        \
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
#define PETSC_LOOKUP(name)                                      \
  petsc.name = (__typeof__(name)*)dlsym(library, #name);        \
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

/* The node and degree of freedom of each of the neq equations from the solver's numbering; 0 when
   it does not tell them (not set, or an equation named twice or never, as in a system cut out of a
   larger one). */
static int EquationNodes(ITG neq, ITG* node, ITG* dof) {
  if (!kestrumNodeCoordinates || !kestrumNodeCount || !kestrumEquationOfDof || !kestrumDofLimits) return 0;
  const ITG dofsPerNode = kestrumDofLimits[1] + 1;
  for (ITG e = 0; e < neq; ++e) node[e] = -1;
  for (ITG n = 0; n < *kestrumNodeCount; ++n)
    for (ITG d = 0; d < dofsPerNode; ++d) {
      const ITG equation = kestrumEquationOfDof[(size_t)n * (size_t)dofsPerNode + (size_t)d];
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
static Layout LayOut(ITG neq) {
  Layout layout = {neq, 1, malloc((size_t)neq * sizeof(PetscInt)), NULL};
  ITG* node = malloc((size_t)neq * sizeof *node);
  ITG* dof = malloc((size_t)neq * sizeof *dof);
  if (!layout.rowOf || !node || !dof) Stop("no memory for the system's layout");
  for (ITG e = 0; e < neq; ++e) layout.rowOf[e] = e;
  int displacements = EquationNodes(neq, node, dof);
  for (ITG e = 0; displacements && e < neq; ++e) displacements = dof[e] >= 1 && dof[e] <= 3;
  if (displacements) {
    /* The nodes in the order of their first equations, each a block of three rows. */
    ITG* blockOf = malloc((size_t)*kestrumNodeCount * sizeof *blockOf);
    layout.coordinates = malloc((size_t)neq * 3 * sizeof(double));
    if (!blockOf || !layout.coordinates) Stop("no memory for the system's layout");
    for (ITG n = 0; n < *kestrumNodeCount; ++n) blockOf[n] = -1;
    ITG blocks = 0;
    for (ITG e = 0; e < neq; ++e) {
      if (blockOf[node[e]] < 0) {
        for (int k = 0; k < 3; ++k)
          layout.coordinates[3 * (size_t)blocks + k] = kestrumNodeCoordinates[3 * (size_t)node[e] + k];
        blockOf[node[e]] = blocks++;
      }
      layout.rowOf[e] = 3 * blockOf[node[e]] + dof[e] - 1;
    }
    layout.rows = 3 * blocks;
    layout.blockSize = 3;
    free(blockOf);
  }
  free(node);
  free(dof);
  return layout;
}

/* A compressed-row matrix; each row's columns in increasing order. */
typedef struct {
  PetscInt* start;
  PetscInt* column;
  PetscScalar* value;
} Rows;

static Rows AllocateRows(PetscInt rows, size_t entries) {
  Rows r = {calloc((size_t)rows + 1, sizeof(PetscInt)), malloc(entries * sizeof(PetscInt)),
            malloc(entries * sizeof(PetscScalar))};
  if (!r.start || !r.column || !r.value) Stop("no memory for the matrix handed to the iterative solver");
  return r;
}

static void FreeRows(Rows* r) {
  free(r->start);
  free(r->column);
  free(r->value);
  *r = (Rows){NULL, NULL, NULL};
}

/* The whole symmetric matrix in the layout's rows, from its diagonal and strict lower triangle. A
   row left empty by the layout (a held direction) gets the mean diagonal. The entries are gathered
   row by row in any order, then transposed, which sorts each row by column (the matrix being
   symmetric, the transpose is itself). */
static Rows WholeMatrix(const double* ad, const double* au, const ITG* icol, const ITG* irow, ITG neq,
                        const Layout* layout) {
  double meanDiagonal = 0;
  for (ITG e = 0; e < neq; ++e) meanDiagonal += fabs(ad[e]) / (double)neq;
  size_t lower = 0;
  for (ITG c = 0; c < neq; ++c) lower += (size_t)icol[c];
  const PetscInt n = layout->rows;
  const size_t entries = 2 * lower + (size_t)n;
  Rows gathered = AllocateRows(n, entries);
  char* taken = calloc((size_t)n, 1);
  if (!taken) Stop("no memory for the matrix handed to the iterative solver");
  for (ITG e = 0; e < neq; ++e) taken[layout->rowOf[e]] = 1;
  /* Count, place, fill: start[r + 1] counts row r, then becomes its next free place. */
  for (PetscInt r = 0; r < n; ++r) gathered.start[r + 1] = 1;
  size_t l = 0;
  for (ITG c = 0; c < neq; ++c)
    for (ITG j = 0; j < icol[c]; ++j, ++l) {
      ++gathered.start[layout->rowOf[c] + 1];
      ++gathered.start[layout->rowOf[irow[l] - 1] + 1];
    }
  for (PetscInt r = 0; r < n; ++r) gathered.start[r + 1] += gathered.start[r];
  PetscInt* next = malloc((size_t)n * sizeof *next);
  if (!next) Stop("no memory for the matrix handed to the iterative solver");
  memcpy(next, gathered.start, (size_t)n * sizeof *next);
#define PLACE(row, col, val)                     \
  do {                                           \
    const PetscInt place_ = next[row]++;         \
    gathered.column[place_] = (col);             \
    gathered.value[place_] = (val);              \
  } while (0)
  for (PetscInt r = 0; r < n; ++r)
    if (!taken[r]) PLACE(r, r, meanDiagonal);
  for (ITG e = 0; e < neq; ++e) PLACE(layout->rowOf[e], layout->rowOf[e], ad[e]);
  l = 0;
  for (ITG c = 0; c < neq; ++c)
    for (ITG j = 0; j < icol[c]; ++j, ++l) {
      const PetscInt rc = layout->rowOf[c], rr = layout->rowOf[irow[l] - 1];
      PLACE(rr, rc, au[l]);
      PLACE(rc, rr, au[l]);
    }
#undef PLACE
  free(taken);
  /* The transpose, rows taken in increasing order, so every row of it fills in column order. */
  Rows sorted = AllocateRows(n, entries);
  for (size_t k = 0; k < entries; ++k) ++sorted.start[gathered.column[k] + 1];
  for (PetscInt r = 0; r < n; ++r) sorted.start[r + 1] += sorted.start[r];
  memcpy(next, sorted.start, (size_t)n * sizeof *next);
  for (PetscInt r = 0; r < n; ++r)
    for (PetscInt k = gathered.start[r]; k < gathered.start[r + 1]; ++k) {
      const PetscInt place = next[gathered.column[k]]++;
      sorted.column[place] = r;
      sorted.value[place] = gathered.value[k];
    }
  free(next);
  FreeRows(&gathered);
  return sorted;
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

/* Conjugate gradients on the laid-out system; x receives the answer. The matrix is released once
   PETSc holds its copy. */
static void SolveLaidOut(Rows* matrix, const Layout* layout, double* rhs, double* x, double loads) {
  const MPI_Comm world = *petsc.world;
  const PetscInt n = layout->rows;
  Mat k = NULL;
  Vec bVec = NULL, xVec = NULL, coordinates = NULL;
  MatNullSpace modes = NULL;
  KSP ksp = NULL;
  PC pc = NULL;
  int failed = petsc.MatCreate(world, &k) || petsc.MatSetSizes(k, n, n, n, n) ||
               petsc.MatSetBlockSize(k, layout->blockSize) || petsc.MatSetType(k, MATSEQAIJ) ||
               petsc.MatSeqAIJSetPreallocationCSR(k, matrix->start, matrix->column, matrix->value);
  FreeRows(matrix);
  if (!failed && layout->coordinates) {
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
  petsc.MatDestroy(&k);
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

void AmgSolve(const double* ad, const double* au, const ITG* icol, const ITG* irow, ITG neq, double* b) {
  StartPetsc();
  Layout layout = LayOut(neq);
  Rows matrix = WholeMatrix(ad, au, icol, irow, neq, &layout);
  double* rhs = calloc((size_t)layout.rows, sizeof *rhs);
  double* x = calloc((size_t)layout.rows, sizeof *x);
  if (!rhs || !x) Stop("no memory for the iterative solver");
  for (ITG e = 0; e < neq; ++e) rhs[layout.rowOf[e]] = b[e];
  printf(" iterative solver: conjugate gradients with algebraic multigrid (PETSc GAMG), %d equations%s\n",
         (int)neq, layout.coordinates ? ", the six rigid-body modes given" : "");
  fflush(stdout);
  SolveLaidOut(&matrix, &layout, rhs, x, Norm(b, neq));
  for (ITG e = 0; e < neq; ++e) b[e] = x[layout.rowOf[e]];
  free(rhs);
  free(x);
  FreeLayout(&layout);
}
