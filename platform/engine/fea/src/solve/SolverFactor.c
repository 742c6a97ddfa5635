/* How the direct solver's factor is ordered and weighed (see SolverFactor.h). */
#include "SolverFactor.h"

#include <math.h>

/* The values CHOLMOD's numeric factorisation keeps a few of per equation as workspace. */
static const double kWorkspaceValuesPerEquation = 8.;

cholmod_factor* SolverOrderGraph(cholmod_sparse* graph, double equationsPerVertex, cholmod_common* common) {
  const int methods = common->nmethods, supernodal = common->supernodal;
  const struct cholmod_method_struct first = common->method[0], second = common->method[1];
  common->nmethods = 2;
  common->method[0].ordering = CHOLMOD_AMD;
  common->method[1].ordering = CHOLMOD_NESDIS;
  common->method[1].nd_small = (size_t)((double)second.nd_small / equationsPerVertex);
  common->supernodal = CHOLMOD_SIMPLICIAL;
  cholmod_factor* order = cholmod_l_analyze(graph, common);
  common->nmethods = methods;
  common->method[0] = first;
  common->method[1] = second;
  common->supernodal = supernodal;
  return order;
}

cholmod_factor* SolverAnalyseInOrder(cholmod_sparse* a, SuiteSparse_long* order, cholmod_common* common) {
  const int methods = common->nmethods;
  const struct cholmod_method_struct first = common->method[0];
  common->nmethods = 1;
  common->method[0].ordering = CHOLMOD_GIVEN;
  cholmod_factor* factor = cholmod_l_analyze_p(a, order, NULL, 0, common);
  common->nmethods = methods;
  common->method[0] = first;
  return factor;
}

double SolverFactorisationBytes(double factorValues, double largestUpdate, double matrixEntries, double equations) {
  const double matrixCopies =
      2 * (matrixEntries * (sizeof(double) + sizeof(SuiteSparse_long)) + (equations + 1) * sizeof(SuiteSparse_long));
  return (factorValues + largestUpdate) * sizeof(double) + matrixCopies +
         kWorkspaceValuesPerEquation * equations * sizeof(double);
}

/* Below the least measured, 267 bytes (a 20 mm column at 679k nodes), so that the bound stays under
   every factor: plates, brackets, columns, cubes and finned blocks, 10k to 754k nodes. */
static const double kLeastBytesPerNodeLevel = 200.;

double SolverLeastFactorBytes(double vertices, double equationsPerVertex, double thicknessInElements) {
  if (!(vertices >= 2) || !isfinite(vertices) || !(equationsPerVertex > 0) || !isfinite(equationsPerVertex)) return 0.;
  const double thickness = isfinite(thicknessInElements) && thicknessInElements > 1 ? thicknessInElements : 1.;
  const double share = equationsPerVertex < SOLVER_SOLID_NODE_EQUATIONS ? equationsPerVertex / SOLVER_SOLID_NODE_EQUATIONS : 1.;
  const double least = share * share * kLeastBytesPerNodeLevel * vertices * log2(vertices) * thickness;
  const double equations = vertices * equationsPerVertex;
  const double dense = equations * (equations + 1) / 2 * sizeof(double);
  return least < dense ? least : dense;
}
