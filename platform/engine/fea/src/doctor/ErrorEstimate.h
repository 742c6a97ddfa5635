// How good a solved mesh is: an estimated error for each element of a result set's mesh, in
// percent of the peak of the field judged.
//
// Static stress results of quadratic solids carry the solver's estimate at the nodes (rescaled to
// the peak von Mises stress when read); an element's error is the largest at its nodes. Where the
// solver writes none (modes, buckling, heat flux, linear elements), an estimate of the same kind
// compares each element's own value of the field with the averaged nodal field at its nodes: the
// jump that averaging smooths away, which shrinks as the elements do.
//
// Two figures come of it. The largest element error (the doctor's meshing-error test, and what
// the adaptive run refines by) sits where the field is sharpest, at the edges of held faces too,
// where no mesh converges. The error over the body (the warning beside the results) is the error
// within which the elements holding nine tenths of the field's energy lie, each element's error
// taken relative to the field there: a singular edge's few small elements hold little of it, so a
// converged answer reads a few percent, while a mesh too coarse for the part reads its error
// wherever the part is loaded. Both are 0 for a field that is zero or uniform to round-off: its
// jumps are noise divided by noise.
#pragma once

#include <vector>

class AnlModel;
class FerResultSet;
struct FerMesh;

namespace fea_detail {

struct ElementErrors {
  int quantityType = 0;  // the quantity judged
  bool fromSolver = false;
  std::vector<long> elementIds;  // the set's mesh's elements, in mesh order
  std::vector<double> percent;   // one per element
  // Every node of the mesh with the largest error of the elements around it.
  std::vector<long> nodeIds;
  std::vector<double> nodePercent;
  double maxPercent = 0.0;
  int worst = -1;                          // index of the element with the largest error
  double worstPlace[3] = {0.0, 0.0, 0.0};  // its centroid (native lengths)
  double worstSize = 0.0;                  // its mean corner-to-corner edge length
  double worstField = 0.0;                 // the largest magnitude of the field at its nodes
  // The error over the body (percent): each element's error relative to the root mean square of
  // the field at its nodes, weighted by its volume (area for shells, length for beams) times that
  // mean square; the error within which kBodyEnergyFraction of the weight lies; the largest over
  // the subsets (modes). A shell's stresses, judged by their midside values, read instead the root
  // mean square of the errors over the body against that of the field, each weighted by measure. An element's error
  // here: for a field the solver also gives by element (stresses, heat flux), how far the element's own tensor or
  // vector is from the mean of the averaged field at its nodes; for one it gives only at nodes (a mode shape), how far
  // each midside value departs from the straight line between its corners.
  double bodyPercent = 0.0;
  bool roundOff = false;  // the field is zero or uniform to round-off: every error is 0
  // The peak of the field (the node of the first subset where the magnitude of its size component
  // is largest) and the peak's own estimate: the solver's estimate at that node where it gives one
  // (the jump there, percent of the peak), else the largest error of the elements around it.
  long peakNode = 0;
  double peakValue = 0.0;
  double peakPercent = 0.0;
};

// A field is zero or uniform to round-off when its size is at most this fraction of the scale
// it would have from the body's own state. A column moved rigidly by its base reads von Mises
// stresses of 2e-9 of that scale; a real field sits near the scale itself, and a millionth of it
// still leaves room for a body whose rigid move is a thousand times its straining.
inline constexpr double kRoundOffFraction = 1e-6;

// The share of the field's energy whose elements the figure over the body reads: the rest,
// a tenth, is left to singular edges and corners (a cantilever's clamped end holds 6 % of its
// energy within one 4 mm element of the clamp).
inline constexpr double kBodyEnergyFraction = 0.9;

// Whether a field of size `size` is round-off against `scale`, the size a real field of its kind
// would have here (see EstimateErrors). A zero size is round-off whatever the scale.
bool IsRoundOff(double size, double scale);

// The largest Young's modulus among the model's live materials (native units), 0 without one:
// it turns the body's displacements into the stress they would make.
double LargestModulus(AnlModel* model);

// The quantity a set's error is judged by: stress for static sets, else the displacement; the
// displacement (the mode shape) for vibration and buckling modes; heat flux for heat transfer,
// else the temperature. 0 when the set holds none of them. On a mode shape the estimate is how
// much the shape changes across one element, in percent of its largest displacement: how finely
// the mesh resolves the shape its frequency or load factor comes from.
int ErrorQuantity(const FerResultSet& set);

// Estimates the error of every element of the set's mesh by `quantityType` (as ErrorQuantity
// answers). False when there is nothing to judge: no mesh, no values of the quantity, a field
// that is zero everywhere. The floor against round-off: a heat set whose temperatures are uniform
// to round-off of their own size has no flux to judge; a static stress whose peak is round-off of
// `modulus` times the largest displacement over the body's size (a body moved rigidly, or heated
// free of its supports) has none either (0 for `modulus`: not known, no floor for the stress).
bool EstimateErrors(const FerResultSet& set, int quantityType, ElementErrors& out, double modulus = 0.0);

// Corner nodes of a solver element type (corners come first in every type); 0 for an unknown type.
int CornersOf(int elementType);

// Whether every element of the mesh is a quadratic solid.
bool QuadraticSolids(const FerMesh& mesh);

}  // namespace fea_detail
