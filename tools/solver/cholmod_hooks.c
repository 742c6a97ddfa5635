/* The solver program's direct-solver entry points (pardiso_factor, pardiso_solve, pardiso_cleanup,
   pardiso_main and their _cp twins), answered by CHOLMOD's supernodal Cholesky factorisation.

   The solver's build copies this file over src/pardiso.c and compiles with -DPARDISO, which makes
   these entry points its default direct solver. A symmetric positive-definite system is factored
   as L L' by CHOLMOD. Everything else goes to the solver's own SPOOLES routines, exactly as the
   stock program does it: unsymmetric systems, and a shifted eigen system K - sigma M that turns out
   indefinite (CHOLMOD stops at the first non-positive pivot). The _cp twins keep a factorisation of
   their own beside the main one (contact and radiation solve both at once) and hand over to
   SPOOLES's second instance, the _rad routines.

   Storage handed in: for a symmetric system the diagonal in ad, the strict lower triangle column
   by column in au, with icol[i] entries in column i and their 1-based rows in irow. That is a
   compressed-column lower triangle, which CHOLMOD takes as it is (stype -1).

   The BLAS thread count is the caller's business (OPENBLAS_NUM_THREADS in the environment). */

#ifdef PARDISO

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <cholmod.h>

#include "CalculiX.h"
#include "pardiso.h"
#include "spooles.h"

/* One factorisation: CHOLMOD's, or SPOOLES's when CHOLMOD was not fit for the system. */
typedef struct {
  cholmod_common common;
  int started;
  cholmod_factor* factor;
  int bySpooles;
} Factorisation;

static Factorisation mainSystem, secondSystem;

static void ReleaseFactor(Factorisation* f) {
  if (f->factor) cholmod_l_free_factor(&f->factor, &f->common);
}

static void StartCholmod(Factorisation* f) {
  if (f->started) return;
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

/* Factors a symmetric system as L L'; 0 when it is not positive definite or CHOLMOD failed. */
static int FactorByCholmod(Factorisation* f, double* ad, double* au, double* adb, double* aub, double sigma, ITG* icol,
                           ITG* irow, ITG neq, ITG nzs, int talk) {
  StartCholmod(f);
  cholmod_sparse* a = LowerTriangle(ad, au, adb, aub, sigma, icol, irow, neq, nzs, &f->common);
  if (!a) return 0;
  const double start = Seconds();
  f->factor = cholmod_l_analyze(a, &f->common);
  const double analysed = Seconds();
  const int factored = f->factor && cholmod_l_factorize(a, f->factor, &f->common) && f->common.status == CHOLMOD_OK &&
                       f->factor->minor == (size_t)neq;
  cholmod_l_free_sparse(&a, &f->common);
  if (factored && talk)
    printf(" CHOLMOD: %" ITGFORMAT " equations, %.0f entries in the factor; analysis %.2f s, factorisation %.2f s\n\n",
           neq, f->common.lnz, analysed - start, Seconds() - analysed);
  if (!factored) ReleaseFactor(f);
  return factored;
}

static void Factor(Factorisation* f, double* ad, double* au, double* adb, double* aub, double* sigma, ITG* icol,
                   ITG* irow, ITG* neq, ITG* nzs, ITG* symmetryflag, ITG* inputformat, ITG* nzs3, ITG* iexpl) {
  const int talk = iexpl == NULL || *iexpl <= 1;
  ReleaseFactor(f);
  f->bySpooles = 0;
  if (*symmetryflag == 0 && *neq > 0) {
    if (talk) printf(" Factoring the system of equations using the symmetric CHOLMOD solver\n\n");
    if (FactorByCholmod(f, ad, au, adb, aub, *sigma, icol, irow, *neq, *nzs, talk)) return;
    if (talk) printf(" The system is not positive definite: it goes to the spooles solver\n");
  }
  f->bySpooles = 1;
  if (iexpl)
    spooles_factor_rad(ad, au, adb, aub, sigma, icol, irow, neq, nzs, symmetryflag, inputformat, iexpl);
  else
    spooles_factor(ad, au, adb, aub, sigma, icol, irow, neq, nzs, symmetryflag, inputformat, nzs3);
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
  Factor(&mainSystem, ad, au, adb, aub, sigma, icol, irow, neq, nzs, symmetryflag, inputformat, nzs3, NULL);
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

void pardiso_main(double* ad, double* au, double* adb, double* aub, double* sigma, double* b, ITG* icol, ITG* irow,
                  ITG* neq, ITG* nzs, ITG* symmetryflag, ITG* inputformat, ITG* jq, ITG* nzs3, ITG* nrhs) {
  if (*neq == 0) return;
  pardiso_factor(ad, au, adb, aub, sigma, icol, irow, neq, nzs, symmetryflag, inputformat, jq, nzs3);
  pardiso_solve(b, neq, symmetryflag, inputformat, nrhs);
  pardiso_cleanup(neq, symmetryflag, inputformat);
}

void pardiso_factor_cp(double* ad, double* au, double* adb, double* aub, double* sigma, ITG* icol, ITG* irow, ITG* neq,
                       ITG* nzs, ITG* symmetryflag, ITG* inputformat, ITG* jq, ITG* nzs3, ITG* iexpl) {
  (void)jq;
  Factor(&secondSystem, ad, au, adb, aub, sigma, icol, irow, neq, nzs, symmetryflag, inputformat, nzs3, iexpl);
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
