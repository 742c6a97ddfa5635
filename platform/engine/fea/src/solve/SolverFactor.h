/* How the direct solver's factor is ordered and weighed: one rule for both that weigh it. The
   solver program orders the graph of its equations' groups (the three equations of a solid's
   node) and weighs the factor of the equations it set up before it factors them
   (tools/solver/cholmod_hooks.c); the engine orders the graph of the mesh's nodes and weighs the
   same factor before it writes the deck (MeshFactor.cpp), so that a model whose factor cannot fit
   is refused in seconds.

   Plain C on CHOLMOD, so that the solver's own build (tools/solver/build-solver.sh) compiles it as
   it is. */
#ifndef KESTRUM_SOLVER_FACTOR_H
#define KESTRUM_SOLVER_FACTOR_H

#include <cholmod.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The order of a graph's vertices (the lower triangle of its symmetric pattern, diagonal
   included), each vertex a group of `equationsPerVertex` equations: CHOLMOD's analysis of the
   graph by AMD and by its nested dissection (METIS's separators, CAMD on the parts), the one with
   the smaller factor kept, as its default strategy keeps the better of AMD and METIS. Both are
   always tried: the graph's flops per entry understate the system's and would stop the default
   strategy at AMD. The dissection rather than METIS's own order, which on a graph that does not
   compress further tries one separator per level instead of two and left factors 2 % larger; its
   smallest part is counted in equations, as on the whole system. Simplicial: only the order
   (Perm) is wanted. NULL when it failed. */
cholmod_factor* SolverOrderGraph(cholmod_sparse* graph, double equationsPerVertex, cholmod_common* common);

/* CHOLMOD's analysis (postordering, supernodes) of a symmetric pattern in the given order; NULL
   when it failed. */
cholmod_factor* SolverAnalyseInOrder(cholmod_sparse* a, SuiteSparse_long* order, cholmod_common* common);

/* The bytes the numeric factorisation of a system of `equations` equations, with `matrixEntries`
   entries in its lower triangle (diagonal included), allocates beyond what the analysis holds: the
   factor's `factorValues`, the largest update matrix's `largestUpdate` values, the permuted copies
   of the matrix CHOLMOD makes (the matrix and its transpose) and the workspace of a few values per
   equation. */
double SolverFactorisationBytes(double factorValues, double largestUpdate, double matrixEntries, double equations);

/* The equations of a solid's node: its moves along x, y and z, which share one pattern. */
enum { SOLVER_SOLID_NODE_EQUATIONS = 3 };

/* The least bytes the factorisation of a system may take, known before its equations are ordered:
   `vertices` groups of `equationsPerVertex` equations each (a solid's node and its three
   equations), over a body `thicknessInElements` elements thick (its mean thickness over the
   element size; 1 when unknown, the least). The factor of a mesh refined evenly grows as nodes x
   log2(nodes) x thickness in elements, thin plates, slender columns and cubes alike: measured from
   267 to 784 bytes per unit of that product for quadratic tetrahedra, three equations a node. A
   vertex of fewer equations counts the square of its share of three (a heat system's one equation
   a node factors to a ninth of the values), one of more counts as three. Never above the dense
   factor of the equations, which no factor exceeds. The engine weighs it before it meshes a model
   whose analysis needs the factor (AnlModelSubmit.cpp), the solver program before it orders a
   system (tools/solver/cholmod_hooks.c). */
double SolverLeastFactorBytes(double vertices, double equationsPerVertex, double thicknessInElements);

#ifdef __cplusplus
}
#endif

#endif
