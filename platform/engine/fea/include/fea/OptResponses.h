// The pieces of a shape design's responses that every evaluator of a run needs: the volume of
// its mesh, the extreme of a result over a set of nodes, and waiting for the analyses of a cycle.
#pragma once

#include <array>
#include <vector>

#include "amg/CaeVector.h"

class AmgMesh;
class AnlJob;
class CaeElem;
class FerResult;

// The volume of a tetrahedron from its four corners (a quadratic one lists them first); 0 for an
// element with fewer than four nodes.
double OptElementVolume(const CaeElem& element);
// The summed volume of the mesh's solid elements.
double OptMeshVolume(const AmgMesh& mesh);

// The component OptNodeExtreme reads as the maximum shear of a stress or strain: half the spread
// of the principal values, (P1 - P3) / 2, the same on any axes.
inline constexpr int kOptMaxShear = -2;

// The largest (or, `largest` false, the least) value of a component of a result's subset at the
// listed nodes (kOptMaxShear: the maximum shear); false when none of them has a value.
bool OptNodeExtreme(const FerResult& result, int subset, int component, const std::vector<long>& nodes, bool largest,
                    double& value);

// The local axes at a node (unit vectors in global components), for a response read in a
// coordinate system of its own.
using OptNodeAxes = std::array<CaeVector, 3>;

// As OptNodeExtreme, each node's value on its own axes (`axes`, one per node): displacement
// components 0-2 and stress or strain components 4-9 (XX, YY, ZZ, XY, YZ, ZX, tensor shears) are
// turned onto them; the others are the same on any axes.
bool OptNodeExtremeOnAxes(const FerResult& result, int subset, int component, const std::vector<long>& nodes,
                          const std::vector<OptNodeAxes>& axes, bool largest, double& value);

// Polls the jobs together until none is pending; answers the first that ended without results,
// or null when every one has them.
AnlJob* OptWaitForJobs(const std::vector<AnlJob*>& jobs);
