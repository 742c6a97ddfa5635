/* The iterative solve of a single static or steady heat system whose factor would not fit in memory
   (amg_solve.c). Included after CalculiX.h, which has no include guard and gives ITG. */
#ifndef KESTRUM_AMG_SOLVE_H
#define KESTRUM_AMG_SOLVE_H
#include "SolverProgress.h" /* the progress lines it prints */

/* The nodes of the equations of one solve, as the solver's driver hands them for it: the node
   coordinates (co), the node count (nk), the equation of each node's degrees of freedom (nactdof)
   and their count per node (mi). */
typedef struct {
  double* coordinates;
  ITG* count;
  ITG* equationOfDof;
  ITG* dofLimits;
} AmgNodes;

/* The static and nonlinear drivers hand the nodes of their equations right before each single
   solve and take them back right after it (build-solver.sh patches both; cholmod_hooks.c keeps
   them): the numbering is freed at the end of every step. */
void kestrum_hand_nodes(double* co, ITG* nk, ITG* nactdof, ITG* mi);
void kestrum_forget_nodes(void);

/* 1 when the program was built with PETSc, which the iterative solve needs; 0 when not, and
   kAmgUnavailable says so. */
int AmgAvailable(void);
extern const char* const kAmgUnavailable;

/* Weighs the iterative solve of a system of `neq` equations with `lowerEntries` entries below its
   diagonal against the memory free to the program (PETSc loaded first), printing both; stops the
   program, naming both and the limit that set the memory free, when it would not fit. Called
   before anything of the solve is allocated, its caller's copies included. */
void AmgWeigh(ITG neq, double lowerEntries);

/* Stops the program for want of memory: `what` ran out, with the figures of the last weighing. */
void AmgStopForWantOfMemory(const char* what);

/* Solves the symmetric positive-definite K x = b (b receives x), K in the hooks' storage (diagonal
   ad, strict lower triangle au by columns, icol entries a column, 1-based rows irow), by conjugate
   gradients to a relative residual of kAmgRelativeResidual, printing its progress. `nodes` are
   those handed for this solve, which AmgWeigh has weighed. Stops the program, saying why, when it
   cannot. */
void AmgSolve(const double* ad, const double* au, const ITG* icol, const ITG* irow, ITG neq, double* b,
              const AmgNodes* nodes);

#endif
