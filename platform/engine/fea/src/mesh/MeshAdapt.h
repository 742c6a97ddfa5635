// A size field from an error estimate: where the estimated stress error at a node exceeds the
// target, the elements there are asked to shrink so that the error (which falls as the size to
// the power of the element order) would fall below the target by a margin; elements within that
// margin of the target shrink to it too. From there the sizes grow back at the rate every local
// size grows back at; beyond that the field asks nothing, and the mesh is made there as it was
// (its default size, local sizes and curved faces), or as a size field of an earlier refinement
// asked.
#pragma once

class AmgMesh;
class FerResult;

namespace fea_detail {

// Gives `mesh` a size field over its current tetrahedra from the error at its nodes (component 0
// of the first subset of `errors`, in percent). Answers how many tetrahedra have a node above
// `targetPercent` (0: nothing to refine, and the mesh is left as it was). The mesh is not regenerated.
int SetSizesFromError(AmgMesh& mesh, const FerResult& errors, double targetPercent);

}  // namespace fea_detail
