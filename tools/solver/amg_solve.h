/* The iterative solve of a single static or steady heat system whose factor would not fit in memory
   (amg_solve.c). Included after CalculiX.h, which has no include guard and gives ITG. */
#ifndef KESTRUM_AMG_SOLVE_H
#define KESTRUM_AMG_SOLVE_H
#include "SolverProgress.h" /* the progress lines it prints */

/* The nodes of the equations: the solver's node coordinates (co), its equation of each node's
   degrees of freedom (nactdof) and their count per node (mi), as they stand at the solve. The
   solver's linstatic.c defines them; it and nonlingeo.c set them before each of their direct solves
   (build-solver.sh patches both); NULL until then. */
extern double* kestrumNodeCoordinates;
extern ITG *kestrumNodeCount, *kestrumEquationOfDof, *kestrumDofLimits;

/* Solves the symmetric positive-definite K x = b (b receives x), K in the hooks' storage (diagonal
   ad, strict lower triangle au by columns, icol entries a column, 1-based rows irow), by conjugate
   gradients to a relative residual of kAmgRelativeResidual, printing its progress. Stops the
   program, saying why, when it cannot. */
void AmgSolve(const double* ad, const double* au, const ITG* icol, const ITG* irow, ITG neq, double* b);

#endif
