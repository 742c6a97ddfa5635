/* The solver program's direct-solver entry points (pardiso_factor, pardiso_solve, pardiso_cleanup,
   pardiso_main and their _cp twins), answered by CHOLMOD's supernodal Cholesky factorisation.

   The solver's build copies this file over src/pardiso.c and compiles with -DPARDISO, which makes
   these entry points its default direct solver. A symmetric positive-definite system is factored
   as L L' by CHOLMOD. Everything else goes to the solver's own SPOOLES routines, exactly as the
   stock program does it: unsymmetric systems, and a shifted eigen system K - sigma M that turns out
   indefinite (CHOLMOD stops at the first non-positive pivot). The one exception is a static or
   steady step's system that is not positive definite: it is singular, and the program stops. The
   _cp twins keep a factorisation of their own beside the main one (contact and radiation solve
   both at once) and hand over to SPOOLES's second instance, the _rad routines.

   Storage handed in: for a symmetric system the diagonal in ad, the strict lower triangle column
   by column in au, with icol[i] entries in column i and their 1-based rows in irow. That is a
   compressed-column lower triangle, which CHOLMOD takes as it is (stype -1).

   Ordering: the equations of a node of a solid share one pattern (their columns, diagonal
   included, are identical), so the equations are ordered through the graph of those groups, the
   supervariables, a third of the vertices and a ninth of the edges, each group's equations kept
   together: about the fill of ordering every equation, for half the analysis time. A pattern that
   hardly compresses is ordered by CHOLMOD itself, as are systems where this fails.

   The BLAS thread count is the caller's business (OPENBLAS_NUM_THREADS in the environment). The
   large blocks CHOLMOD allocates (the factor, its copies of the matrix) are touched as they are
   allocated on the threads of the solver's own parallel phases (OMP_NUM_THREADS), which serve their
   page faults at once, where the factorisation would meet them one by one (first_touch.h).

   Memory: before the analysis, whose ordering takes long on a large system, the least factor the
   system can give is weighed against the memory free to the process (SolverLeastFactorBytes, the
   engine's); after it, which knows the factor's size, the factorisation's needs are. A factor that
   does not fit is not attempted, and one whose least does not is not even analysed: a single
   solve of a static or steady heat step goes to conjugate gradients with algebraic multigrid
   (amg_solve.c), whose memory grows with the matrix alone; every other caller needs the factor many
   times (frequency, buckling) and the program stops, saying so. The memory free is read as the
   engine reads it before meshing such a step (SolverMemory.c, the engine's).

   The static and nonlinear drivers hand the nodes of their equations (kestrum_hand_nodes) right
   before each of their single solves and take them back right after (kestrum_forget_nodes), as
   build-solver.sh patches them: the solver frees its numbering of the equations at the end of every
   step, so nodes kept past the call would be read freed by the next step's solve. A single solve
   without nodes handed for it is one of another driver (a buckling step's preload): it needs the
   factor, as the step does after it. */

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifdef PARDISO

#include <cholmod.h>

#include "CalculiX.h"
#include "SolverEnvironment.h"
#include "SolverFactor.h"
#include "SolverMemory.h"
#include "SolverProgress.h"
#include "amg_solve.h"
#include "first_touch.h"
#include "pardiso.h"
#include "spooles.h"

static const double kBytesPerMegabyte = 1024. * 1024.;

/* One factorisation: CHOLMOD's, or SPOOLES's when CHOLMOD was not fit for the system. */
typedef struct {
  cholmod_common common;
  int started;
  cholmod_factor* factor;
  int bySpooles;
} Factorisation;

static Factorisation mainSystem, secondSystem;

/* The nodes of the equations of the solve about to be made; all NULL outside the patched calls. */
static AmgNodes handedNodes;

void kestrum_hand_nodes(double* co, ITG* nk, ITG* nactdof, ITG* mi) { handedNodes = (AmgNodes){co, nk, nactdof, mi}; }

void kestrum_forget_nodes(void) { handedNodes = (AmgNodes){NULL, NULL, NULL, NULL}; }

static int NodesHanded(void) {
  return handedNodes.coordinates && handedNodes.count && handedNodes.equationOfDof && handedNodes.dofLimits;
}

static void ReleaseFactor(Factorisation* f) {
  if (f->factor) cholmod_l_free_factor(&f->factor, &f->common);
}

static void StartCholmod(Factorisation* f) {
  if (f->started) return;
  const int threads = SolverGivenThreads(getenv("OMP_NUM_THREADS"));
  FirstTouchCholmodBlocks(threads > 0 ? threads : 1);
  cholmod_l_start(&f->common);
  f->common.supernodal = CHOLMOD_SUPERNODAL;
  f->common.print = 1; /* errors only: a non-positive pivot is an answer here, not an error */
  f->started = 1;
}

/* The lower triangle of K - sigma M as a CHOLMOD matrix; NULL when it cannot be allocated. */
static cholmod_sparse* LowerTriangle(const double* ad, const double* au, const double* adb, const double* aub,
                                     double sigma, const ITG* icol, const ITG* irow, ITG neq, ITG nzs,
                                     cholmod_common* common) {
  cholmod_sparse* a =
      cholmod_l_allocate_sparse((size_t)neq, (size_t)neq, (size_t)neq + (size_t)nzs, 1, 1, -1, CHOLMOD_REAL, common);
  if (!a) return NULL;
  SuiteSparse_long *start = a->p, *row = a->i;
  double* value = a->x;
  SuiteSparse_long k = 0, l = 0;
  for (ITG i = 0; i < neq; ++i) {
    start[i] = k;
    row[k] = i;
    value[k++] = sigma == 0. ? ad[i] : ad[i] - sigma * adb[i];
    for (ITG j = 0; j < icol[i]; ++j, ++l) {
      row[k] = irow[l] - 1;
      value[k++] = sigma == 0. ? au[l] : au[l] - sigma * aub[l];
    }
  }
  start[neq] = k;
  return a;
}

static double Seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

/* Fewer equations per supervariable than this and the compressed graph saves too little: CHOLMOD
   orders the equations itself. */
static const double kMinEquationsPerSupervariable = 1.5;

/* The equations grouped by supervariable: group[i] is equation i's supervariable, numbered in the
   order of their first equations; the equations of supervariable g are member[first[g]] up to
   member[first[g + 1]] (exclusive), in increasing order. */
typedef struct {
  SuiteSparse_long count;
  SuiteSparse_long* group;
  SuiteSparse_long* first;
  SuiteSparse_long* member;
} Supervariables;

static void FreeSupervariables(Supervariables* s) {
  free(s->group);
  free(s->first);
  free(s->member);
}

/* A 64-bit mix of an equation's number (SplitMix64's finaliser). Summed over the rows of a column
   it hashes the column's pattern: two different patterns have the same sum by a chance of 2^-64. */
static uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15u;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

/* The hash and the entry count of every column of the symmetric pattern (diagonal included), from
   its lower triangle: an entry (r, c) below the diagonal is in columns r and c. */
static void HashColumns(const cholmod_sparse* lower, uint64_t* hash, SuiteSparse_long* size) {
  const SuiteSparse_long n = (SuiteSparse_long)lower->ncol;
  const SuiteSparse_long *start = lower->p, *row = lower->i;
  for (SuiteSparse_long i = 0; i < n; ++i) {
    hash[i] = 0;
    size[i] = 0;
  }
  for (SuiteSparse_long c = 0; c < n; ++c) {
    for (SuiteSparse_long k = start[c]; k < start[c + 1]; ++k) {
      const SuiteSparse_long r = row[k];
      hash[c] += Mix((uint64_t)r);
      ++size[c];
      if (r == c) continue;
      hash[r] += Mix((uint64_t)c);
      ++size[r];
    }
  }
}

/* Groups the equations of a symmetric system (its lower triangle) into supervariables, the
   equations whose columns of the symmetric pattern are identical, known by equal hashes and sizes.
   Equations of one group are neighbours (a column holds its own diagonal), so the later ones are in
   the lower column of the first. Were two patterns to share a hash, their equations would only be
   ordered together: the order stays valid, only its fill could suffer. Returns 0 when memory runs
   short. */
static int FindSupervariables(const cholmod_sparse* lower, Supervariables* s) {
  const SuiteSparse_long n = (SuiteSparse_long)lower->ncol;
  const SuiteSparse_long *start = lower->p, *row = lower->i;
  uint64_t* hash = malloc((size_t)n * sizeof *hash);
  SuiteSparse_long* size = malloc((size_t)n * sizeof *size);
  s->group = malloc((size_t)n * sizeof *s->group);
  s->first = malloc(((size_t)n + 1) * sizeof *s->first);
  s->member = malloc((size_t)n * sizeof *s->member);
  const int allocated = hash && size && s->group && s->first && s->member;
  if (allocated) {
    HashColumns(lower, hash, size);
    for (SuiteSparse_long i = 0; i < n; ++i) s->group[i] = -1;
    s->count = 0;
    for (SuiteSparse_long i = 0; i < n; ++i) {
      if (s->group[i] >= 0) continue;
      s->group[i] = s->count;
      for (SuiteSparse_long k = start[i]; k < start[i + 1]; ++k) {
        const SuiteSparse_long j = row[k];
        if (s->group[j] < 0 && hash[j] == hash[i] && size[j] == size[i]) s->group[j] = s->count;
      }
      ++s->count;
    }
    /* The members of each group, by a counting sort of the equations on their group. */
    for (SuiteSparse_long g = 0; g <= s->count; ++g) s->first[g] = 0;
    for (SuiteSparse_long i = 0; i < n; ++i) ++s->first[s->group[i] + 1];
    for (SuiteSparse_long g = 0; g < s->count; ++g) s->first[g + 1] += s->first[g];
    SuiteSparse_long* next = size; /* reused: the next free place of each group */
    for (SuiteSparse_long g = 0; g < s->count; ++g) next[g] = s->first[g];
    for (SuiteSparse_long i = 0; i < n; ++i) s->member[next[s->group[i]]++] = i;
  }
  free(hash);
  free(size);
  return allocated;
}

/* The graph of the supervariables as the lower triangle of a symmetric pattern, diagonal included,
   like the system's. A group's neighbours numbered after it have all their equations after its
   first one, so that equation's lower column names them all. NULL when memory runs short. */
static cholmod_sparse* CompressedGraph(const cholmod_sparse* lower, const Supervariables* s, cholmod_common* common) {
  const SuiteSparse_long *start = lower->p, *row = lower->i;
  size_t bound = 0; /* the lower columns of the groups' first equations, before merging */
  for (SuiteSparse_long g = 0; g < s->count; ++g) {
    const SuiteSparse_long i = s->member[s->first[g]];
    bound += (size_t)(start[i + 1] - start[i]);
  }
  cholmod_sparse* graph =
      cholmod_l_allocate_sparse((size_t)s->count, (size_t)s->count, bound, 0, 1, -1, CHOLMOD_PATTERN, common);
  SuiteSparse_long* seen = malloc((size_t)s->count * sizeof *seen);
  if (!graph || !seen) {
    cholmod_l_free_sparse(&graph, common);
    free(seen);
    return NULL;
  }
  SuiteSparse_long *graphStart = graph->p, *graphRow = graph->i;
  SuiteSparse_long entries = 0;
  for (SuiteSparse_long g = 0; g < s->count; ++g) seen[g] = -1;
  for (SuiteSparse_long g = 0; g < s->count; ++g) {
    graphStart[g] = entries;
    const SuiteSparse_long i = s->member[s->first[g]];
    for (SuiteSparse_long k = start[i]; k < start[i + 1]; ++k) {
      const SuiteSparse_long neighbour = s->group[row[k]];
      if (neighbour < g || seen[neighbour] == g) continue;
      seen[neighbour] = g;
      graphRow[entries++] = neighbour;
    }
  }
  graphStart[s->count] = entries;
  free(seen);
  return graph;
}

/* The order of the equations from the order of their supervariables, each group's equations
   together. */
static void ExpandOrder(const Supervariables* s, const SuiteSparse_long* groupOrder, SuiteSparse_long* order) {
  SuiteSparse_long next = 0;
  for (SuiteSparse_long k = 0; k < s->count; ++k) {
    const SuiteSparse_long g = groupOrder[k];
    for (SuiteSparse_long m = s->first[g]; m < s->first[g + 1]; ++m) order[next++] = s->member[m];
  }
}

/* CHOLMOD's analysis of the system with the equations ordered through the graph of their
   supervariables `s`; NULL when the pattern hardly compresses (or memory ran short), for CHOLMOD
   to order the equations itself. */
static cholmod_factor* AnalyseBySupervariables(cholmod_sparse* a, const Supervariables* s, cholmod_common* common) {
  if ((double)a->ncol < kMinEquationsPerSupervariable * (double)s->count) return NULL;
  cholmod_factor* factor = NULL;
  cholmod_sparse* graph = CompressedGraph(a, s, common);
  cholmod_factor* graphOrder = graph ? SolverOrderGraph(graph, (double)a->ncol / (double)s->count, common) : NULL;
  SuiteSparse_long* order = malloc(a->ncol * sizeof *order);
  if (graphOrder && order) {
    ExpandOrder(s, graphOrder->Perm, order);
    factor = SolverAnalyseInOrder(a, order, common);
  }
  free(order);
  cholmod_l_free_factor(&graphOrder, common);
  cholmod_l_free_sparse(&graph, common);
  return factor;
}

/* The least the factorisation of the system can take (SolverLeastFactorBytes, the engine's): its
   supervariables (a solid's node and its equations) counted with their mean equations, or each
   equation alone when they could not be found (`s` NULL). The body's thickness is not known here,
   so it counts as one element, the least. */
static double LeastFactorisationBytes(const cholmod_sparse* a, const Supervariables* s) {
  const double equations = (double)a->ncol;
  const double vertices = s && s->count > 0 ? (double)s->count : equations;
  return SolverLeastFactorBytes(vertices, equations / vertices, 1.);
}

/* The bytes the numeric factorisation allocates beyond what the analysis holds, by the rule the
   engine weighs a mesh's factor by before it writes the deck (SolverFactor.c, the engine's). */
static double FactorisationBytes(const cholmod_factor* factor, const cholmod_sparse* a, const cholmod_common* common) {
  const double values = factor->is_super ? (double)factor->xsize : common->lnz;
  const double updates = factor->is_super ? (double)factor->maxcsize : 0;
  const double entries = (double)((const SuiteSparse_long*)a->p)[a->ncol];
  return SolverFactorisationBytes(values, updates, entries, (double)a->ncol);
}

typedef enum { kFactored, kNotPositiveDefinite, kTooLarge, kFailed } Outcome;

/* Said when a single solve's system is singular; the engine names the free motions before the
   solve, so this is the last word on a model it could not see (a deck written elsewhere). */
static const char* const kSingularSystem =
    "the system of equations is singular: the model is free to move as a rigid body (or a part of it is), "
    "and is not solved";

/* What the factorisation needed in bytes and what was free (its bytes -1 when nothing said), with
   the limit that set it; `least` when the need is the least the factor can be, weighed before the
   equations were ordered. */
typedef struct {
  double needed;
  int least;
  SolverFreeMemory free;
} MemoryWeighed;

/* Factors a symmetric system as L L' when the factorisation fits in the memory free to the
   process; kNotPositiveDefinite when the system is not positive definite, kTooLarge when it would
   not fit (`memory` says by how much) and kFailed when CHOLMOD failed otherwise. The analysis
   (ordering) that tells the factor's size takes long on a large system: a system whose least factor
   does not fit is refused before it. */
static Outcome FactorByCholmod(Factorisation* f, double* ad, double* au, double* adb, double* aub, double sigma,
                               ITG* icol, ITG* irow, ITG neq, ITG nzs, int talk, MemoryWeighed* memory) {
  StartCholmod(f);
  cholmod_sparse* a = LowerTriangle(ad, au, adb, aub, sigma, icol, irow, neq, nzs, &f->common);
  if (!a) return kFailed;
  Supervariables s = {0};
  const int grouped = FindSupervariables(a, &s);
  memory->needed = LeastFactorisationBytes(a, grouped ? &s : NULL);
  memory->free = SolverFreeMemoryToFactor();
  if (memory->free.bytes >= 0 && memory->needed > memory->free.bytes) {
    memory->least = 1;
    FreeSupervariables(&s);
    cholmod_l_free_sparse(&a, &f->common);
    return kTooLarge;
  }
  if (talk) printf(SOLVER_ANALYSIS_LINE);
  const double start = Seconds();
  f->factor = grouped ? AnalyseBySupervariables(a, &s, &f->common) : NULL;
  FreeSupervariables(&s);
  if (!f->factor) f->factor = cholmod_l_analyze(a, &f->common);
  const double analysed = Seconds();
  if (f->factor) {
    memory->needed = FactorisationBytes(f->factor, a, &f->common);
    memory->free = SolverFreeMemoryToFactor();
    if (talk)
      printf(SOLVER_FACTOR_NEEDS_LINE, memory->needed / kBytesPerMegabyte, memory->free.bytes / kBytesPerMegabyte);
    if (memory->free.bytes >= 0 && memory->needed > memory->free.bytes) {
      cholmod_l_free_sparse(&a, &f->common);
      ReleaseFactor(f);
      return kTooLarge;
    }
  }
  const int factored = f->factor && cholmod_l_factorize(a, f->factor, &f->common) && f->common.status == CHOLMOD_OK &&
                       f->factor->minor == (size_t)neq;
  const int notPositive = !factored && f->factor && f->common.status == CHOLMOD_NOT_POSDEF;
  cholmod_l_free_sparse(&a, &f->common);
  if (factored && talk)
    printf(" CHOLMOD: %" ITGFORMAT " equations, %.0f entries in the factor; analysis %.2f s, factorisation %.2f s\n\n",
           neq, f->common.lnz, analysed - start, Seconds() - analysed);
  if (!factored) ReleaseFactor(f);
  return factored ? kFactored : notPositive ? kNotPositiveDefinite : kFailed;
}

/* What a caller of Factor does with the system: needs its factor (for many solves, or a shifted or
   unsymmetric one), solves a static or steady system once (one that is not positive definite is
   singular), or solves it once and may solve it iteratively instead (its nodes handed). */
typedef enum { kNeedsTheFactor, kSolvesOnce, kMaySolveIteratively } Caller;

/* Factors the system; 0 when its factor would not fit in memory and the caller, who may, solves it
   otherwise (the reason said). Any other caller is stopped there. */
static int Factor(Factorisation* f, double* ad, double* au, double* adb, double* aub, double* sigma, ITG* icol,
                  ITG* irow, ITG* neq, ITG* nzs, ITG* symmetryflag, ITG* inputformat, ITG* nzs3, ITG* iexpl,
                  Caller caller) {
  const int talk = iexpl == NULL || *iexpl <= 1;
  ReleaseFactor(f);
  f->bySpooles = 0;
  if (*symmetryflag == 0 && *neq > 0) {
    MemoryWeighed memory = {0, 0, {-1, SOLVER_FREE_ON_THE_MACHINE, -1}};
    const Outcome outcome = FactorByCholmod(f, ad, au, adb, aub, *sigma, icol, irow, *neq, *nzs, talk, &memory);
    if (outcome == kFactored) return 1;
    if (outcome == kTooLarge) {
      /* Said whether or not the caller talks: the reason of what follows. */
      char needed[32], free[160];
      const char* how = memory.least ? SOLVER_FACTOR_AT_LEAST : SOLVER_FACTOR_ABOUT;
      SolverMemoryText(memory.needed, needed, sizeof needed);
      SolverFreeMemoryText(&memory.free, free, sizeof free);
      if (caller == kMaySolveIteratively && AmgAvailable()) {
        printf(SOLVER_ITERATIVE_INSTEAD_LINE, how, needed, free);
        return 0;
      }
      if (caller == kMaySolveIteratively) {
        printf(" *ERROR in the CHOLMOD solver: " SOLVER_TOO_LARGE
               ", and the iterative solver is not available: %s. " SOLVER_MEMORY_REMEDY "\n\n",
               how, needed, free, kAmgUnavailable);
        FORTRAN(stop, ());
      }
      printf(SOLVER_NEEDS_THE_FACTOR_LINE, how, needed, free);
      FORTRAN(stop, ());
    }
    /* A static or steady step's system (one solved once) that is not positive definite is
       singular: a body free to move rigidly, or a part joined to nothing.
       SPOOLES would still answer it, with an arbitrary share of the free motion in the answer. */
    if (outcome == kNotPositiveDefinite && caller != kNeedsTheFactor) {
      printf(" *ERROR in the CHOLMOD solver: %s\n\n", kSingularSystem);
      FORTRAN(stop, ());
    }
    if (talk) printf(" The system is not positive definite: it goes to the spooles solver\n");
  }
  f->bySpooles = 1;
  if (iexpl)
    spooles_factor_rad(ad, au, adb, aub, sigma, icol, irow, neq, nzs, symmetryflag, inputformat, iexpl);
  else
    spooles_factor(ad, au, adb, aub, sigma, icol, irow, neq, nzs, symmetryflag, inputformat, nzs3);
  return 1;
}

static void Solve(Factorisation* f, int second, double* b, ITG* neq, ITG* nrhs) {
  if (f->bySpooles) {
    for (ITG k = 0; k < *nrhs; ++k) {
      if (second)
        spooles_solve_rad(b + (size_t)k * (size_t)*neq, neq);
      else
        spooles_solve(b + (size_t)k * (size_t)*neq, neq);
    }
    return;
  }
  if (!f->factor) return;
  cholmod_dense given = {0};
  given.nrow = (size_t)*neq;
  given.ncol = (size_t)*nrhs;
  given.nzmax = given.nrow * given.ncol;
  given.d = given.nrow;
  given.x = b;
  given.xtype = CHOLMOD_REAL;
  given.dtype = CHOLMOD_DOUBLE;
  cholmod_dense* x = cholmod_l_solve(CHOLMOD_A, f->factor, &given, &f->common);
  if (!x) {
    printf(" *ERROR in the CHOLMOD solver: the system could not be solved (status %d)\n", f->common.status);
    FORTRAN(stop, ());
  }
  const double* solution = x->x;
  for (size_t i = 0; i < given.nzmax; ++i) b[i] = solution[i];
  cholmod_l_free_dense(&x, &f->common);
}

static void Cleanup(Factorisation* f, int second) {
  if (f->bySpooles) {
    if (second)
      spooles_cleanup_rad();
    else
      spooles_cleanup();
    f->bySpooles = 0;
  }
  ReleaseFactor(f);
}

void pardiso_factor(double* ad, double* au, double* adb, double* aub, double* sigma, ITG* icol, ITG* irow, ITG* neq,
                    ITG* nzs, ITG* symmetryflag, ITG* inputformat, ITG* jq, ITG* nzs3) {
  (void)jq;
  Factor(&mainSystem, ad, au, adb, aub, sigma, icol, irow, neq, nzs, symmetryflag, inputformat, nzs3, NULL,
         kNeedsTheFactor);
}

void pardiso_solve(double* b, ITG* neq, ITG* symmetryflag, ITG* inputformat, ITG* nrhs) {
  (void)symmetryflag;
  (void)inputformat;
  Solve(&mainSystem, 0, b, neq, nrhs);
}

void pardiso_cleanup(ITG* neq, ITG* symmetryflag, ITG* inputformat) {
  (void)neq;
  (void)symmetryflag;
  (void)inputformat;
  Cleanup(&mainSystem, 0);
}

/* The residual r = b - K x of the symmetric system in the hooks' storage. */
static void Residual(const double* ad, const double* au, const ITG* icol, const ITG* irow, ITG neq, const double* b,
                     const double* x, double* r) {
  for (ITG i = 0; i < neq; ++i) r[i] = b[i] - ad[i] * x[i];
  size_t l = 0;
  for (ITG column = 0; column < neq; ++column)
    for (ITG j = 0; j < icol[column]; ++j, ++l) {
      const ITG row = irow[l] - 1;
      r[row] -= au[l] * x[column];
      r[column] -= au[l] * x[row];
    }
}

static double SumOfMagnitudes(const double* v, ITG n) {
  double sum = 0;
  for (ITG i = 0; i < n; ++i) sum += fabs(v[i]);
  return sum;
}

/* Solves K x = b (b receives x) iteratively (amg_solve.c), then says how far the answer leaves the
   system out of balance, worked out here on the solver's own matrix: the magnitudes of the
   residual over those of the loads. */
static void SolveIteratively(const double* ad, const double* au, double* b, const ITG* icol, const ITG* irow, ITG neq,
                             const AmgNodes* nodes) {
  double lower = 0;
  for (ITG c = 0; c < neq; ++c) lower += (double)icol[c];
  AmgWeigh(neq, lower);
  double* loads = malloc((size_t)neq * sizeof *loads);
  double* left = malloc((size_t)neq * sizeof *left);
  if (!loads || !left) AmgStopForWantOfMemory("the copy of the loads for the balance check");
  memcpy(loads, b, (size_t)neq * sizeof *loads);
  AmgSolve(ad, au, icol, irow, neq, b, nodes);
  Residual(ad, au, icol, irow, neq, loads, b, left);
  const double magnitude = SumOfMagnitudes(loads, neq);
  printf(SOLVER_BALANCE_LINE, magnitude > 0 ? SumOfMagnitudes(left, neq) / magnitude : 0.);
  fflush(stdout);
  free(loads);
  free(left);
}

/* One solve: a system whose factor would not fit in memory is solved iteratively instead, when it
   can be (symmetric, one right-hand side, no shift, its nodes handed for this call); such a system
   that is not positive definite stops the program (Factor). */
void pardiso_main(double* ad, double* au, double* adb, double* aub, double* sigma, double* b, ITG* icol, ITG* irow,
                  ITG* neq, ITG* nzs, ITG* symmetryflag, ITG* inputformat, ITG* jq, ITG* nzs3, ITG* nrhs) {
  (void)jq;
  if (*neq == 0) return;
  const AmgNodes nodes = handedNodes;
  const int once = *symmetryflag == 0 && *nrhs == 1 && *sigma == 0.;
  const Caller caller = !once ? kNeedsTheFactor : NodesHanded() ? kMaySolveIteratively : kSolvesOnce;
  if (!Factor(&mainSystem, ad, au, adb, aub, sigma, icol, irow, neq, nzs, symmetryflag, inputformat, nzs3, NULL,
              caller)) {
    SolveIteratively(ad, au, b, icol, irow, *neq, &nodes);
    return;
  }
  pardiso_solve(b, neq, symmetryflag, inputformat, nrhs);
  pardiso_cleanup(neq, symmetryflag, inputformat);
}

void pardiso_factor_cp(double* ad, double* au, double* adb, double* aub, double* sigma, ITG* icol, ITG* irow, ITG* neq,
                       ITG* nzs, ITG* symmetryflag, ITG* inputformat, ITG* jq, ITG* nzs3, ITG* iexpl) {
  (void)jq;
  Factor(&secondSystem, ad, au, adb, aub, sigma, icol, irow, neq, nzs, symmetryflag, inputformat, nzs3, iexpl,
         kNeedsTheFactor);
}

void pardiso_solve_cp(double* b, ITG* neq, ITG* symmetryflag, ITG* inputformat, ITG* nrhs) {
  (void)symmetryflag;
  (void)inputformat;
  Solve(&secondSystem, 1, b, neq, nrhs);
}

void pardiso_cleanup_cp(ITG* neq, ITG* symmetryflag, ITG* inputformat) {
  (void)neq;
  (void)symmetryflag;
  (void)inputformat;
  Cleanup(&secondSystem, 1);
}

void pardiso_main_cp(double* ad, double* au, double* adb, double* aub, double* sigma, double* b, ITG* icol, ITG* irow,
                     ITG* neq, ITG* nzs, ITG* symmetryflag, ITG* inputformat, ITG* jq, ITG* nzs3, ITG* nrhs) {
  ITG implicit = 0;
  if (*neq == 0) return;
  pardiso_factor_cp(ad, au, adb, aub, sigma, icol, irow, neq, nzs, symmetryflag, inputformat, jq, nzs3, &implicit);
  pardiso_solve_cp(b, neq, symmetryflag, inputformat, nrhs);
  pardiso_cleanup_cp(neq, symmetryflag, inputformat);
}

#endif
