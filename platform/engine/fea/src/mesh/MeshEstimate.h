// What a body's mesh will cost, known before it is made: its elements, nodes and the direct
// solver's factor, from its sizes (the size it is meshed at, and the local sizes its walls, curved
// faces and refinements ask, each graded back as the mesher grades it) integrated over the body.
#pragma once

#include <memory>

#include "mesh/GmshMesher.h"

class TopoDS_Shape;

namespace fea_detail {

struct MeshEstimate {
  double volume = 0.0, area = 0.0;  // the body's, as the lines found them
  double elements = 0.0;
  double boundaryFaces = 0.0;  // element faces on the body's surface
  double nodes = 0.0;
  // The bytes the direct solver's factorisation of a static step on the mesh needs, three
  // equations a node, as the solver program weighs them (SolverFactorisationBytes).
  double factorBytes = 0.0;
};

// The mesh of a solid `body` at `size` with the settings' local sizes (as SizesApplied gives
// them; in the body's unit), of the element order the body's sizes were asked for. The size at a
// point is the smallest the sizes give there, each holding within its reach and growing back at
// the mesher's rate; it is integrated along lines through the body in each direction (the lines'
// crossings of the body's faces give its surface). Where the size is coarser than a wall the
// survey measured, the wall still has an element through it. An empty estimate for a shape
// without solids or a size that is not positive.
MeshEstimate EstimateMesh(const TopoDS_Shape& body, const BodySizes& asked, const MeshSettings& settings, double size);

// The factor a default mesh may need: what the direct solver of an 8 GB machine has for it. Such a
// machine leaves some 5 GB to a solver beside the system and the CAD host with its drawing, and
// the solver's own address space beside its factor takes 1 to 2 GB of that at 100,000 to 300,000
// nodes (SolverBytesBesideFactor: its program, threads and the arrays of 5 KB a node). Tests give
// another figure, in MB, as KESTRUM_MESH_TEST_DEFAULT_FACTOR_MB.
constexpr double kDefaultMeshFactorBytes = 3.0 * 1024 * 1024 * 1024;
double DefaultMeshFactorBytes();

// How a default mesh's sizes were fitted to kDefaultMeshFactorBytes. A body whose default mesh's
// factor would not fit is meshed coarser where that costs the answer least, a step at a time
// (kCoarsenings): its walls at up to twice their own size, then its curved faces followed at up
// to 45 degrees per element; the first step that fits is taken. When none fits, the default is
// left as it is, and the figures say so.
struct DefaultFit {
  BodySizes surveyed;        // the body's own sizes, which any other size than the default takes
  BodySizes asked;           // the sizes the default takes: the body's own, or coarsened
  MeshEstimate estimate;     // the default mesh as it will be made
  MeshEstimate uncoarsened;  // the default at the body's own sizes, when they were coarsened
  bool coarsened = false;
  bool fits = true;
  // When even the coarsest step does not fit: that step and its estimate.
  Coarsening coarsestStep;
  MeshEstimate coarsest;
};
// `settings` as the mesh has them (its local sizes, minimum, order), whatever default size they
// hold: the fit is the default's.
DefaultFit FitTheDirectSolver(const TopoDS_Shape& body, const BodySizes& asked, const MeshSettings& settings);

}  // namespace fea_detail

namespace fea_detail {

// The sizes a body asks (SizesAskedBy: its walls surveyed) and the fit of its default mesh, made
// once for a body however often they are asked: by the size the mesh sheet offers, the element-count
// check, the weighing of a model's factor before it is meshed and the mesher itself. Kept for the
// last few bodies asked, by their shape (the same shape, not an equal one: a part changed is a
// new shape) and element order, and the fit by the settings it was made for too.
std::shared_ptr<const BodySizes> SurveyedSizes(const TopoDS_Shape& shape, int order);
std::shared_ptr<const DefaultFit> FittedDefault(const TopoDS_Shape& shape, const MeshSettings& settings);

}  // namespace fea_detail
