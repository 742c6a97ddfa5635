// Meshing an OpenCASCADE shape with gmsh, into plain arrays that AmgMesh turns into its nodes and
// elements.
//
// gmsh keeps one global model: every call here takes a process-wide lock, starts gmsh once and
// clears its model afterwards, so meshes are made one at a time whatever thread asks. The shape is
// handed to gmsh in memory (importShapesNativePointer: gmsh links the same OpenCASCADE libraries),
// which keeps the exact geometry and avoids a file round trip.
//
// Sub-shapes are identified the way TopExp::MapShapes indexes them (1-based, per kind). gmsh's own
// entity tags are matched to those indexes by position and measure (centre and length or area), not
// assumed to coincide.
#pragma once

#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "mesh/ShapeSizes.h"

class TopoDS_Shape;

namespace fea_detail {

// gmsh's one global model, held for the lifetime of the object: the process-wide lock taken, gmsh
// started once per process (quiet, with FLTK kept from its option files, which a start would
// otherwise rewrite: /etc/fltk/fltk.org/fltk.prefs as root, and the home's .fltk), and the model
// empty at the start and at the end. Every program uses gmsh through it: the mesher, and the
// benchmarks that mesh with gmsh alone. gmsh is never finalised, so it starts once.
class GmshSession {
 public:
  explicit GmshSession(const std::string& model);
  ~GmshSession();
  GmshSession(const GmshSession&) = delete;
  GmshSession& operator=(const GmshSession&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
};

struct MeshSettings {
  double defaultSize = 0.0;  // 0: DefaultElementSize
  // 0: no minimum. It bounds the sizes the mesher picks itself (the default, the fillets'), not the
  // local sizes, the size field or the sizes the angle per element gives.
  double minSize = 0.0;
  double maxSize = 0.0;          // 0: no maximum besides the default size
  int order = 2;                 // 1 linear, 2 quadratic
  bool straightEdges = false;    // quadratic: mid-side nodes on the chords, not on the geometry
  bool shell = false;            // triangles on the faces instead of tetrahedra in the solids
  double anglePerElement = 0.0;  // > 0: curvature scaling, radians of arc per element
  // A size near an entity, graded back to the surrounding size over a few elements.
  struct LocalSize {
    int kind;  // 0 vertex, 1 edge, 2 face (TopExp index), -1 a point in space
    int index;
    double size;
    std::array<double, 3> point;
    // How far from the entity the size holds before it grades; 0: the size itself. A thin wall's
    // faces reach through the wall.
    double reach = 0.0;
  };
  std::vector<LocalSize> localSizes;
  // Sizes given on tetrahedra, as gmsh's list data takes them: x1..x4, y1..y4, z1..z4, then the
  // size at each corner; interpolated inside each tetrahedron.
  std::vector<std::array<double, 16>> sizeField;
  // Metres in one length unit of the shape, the sizes and the points above. gmsh's surface
  // algorithm is not scale-invariant, so the mesher works in metres and hands back nodes in the
  // caller's unit: the same part gives the same mesh whatever unit its drawing uses.
  double metresPerUnit = 1.0;
};

// One element face on a sub-shape face: the element's index in `elements` and its face (0-based in
// CaeElem's face numbering; always 0 for shells).
struct ElemFace {
  int element;
  int face;
};

struct MeshOutcome {
  bool ok = false;
  // Elements whose edges were straightened: curved onto the geometry they were inside out.
  int straightened = 0;
  std::string error;  // gmsh's words, when !ok
  std::array<double, 3> errorLocation{0, 0, 0};
  std::vector<std::array<double, 3>> nodes;
  // Joined meshes: each node's number in the whole mesh (1-based), shared by the bodies that
  // touch there; empty for a single body (numbers follow the positions).
  std::vector<long> nodeNumbers;
  int nodesPerElement = 0;        // 4 or 10 (tetrahedra), 3 or 6 (triangles)
  std::vector<int> connectivity;  // node indexes, nodesPerElement per element, CalculiX order
  // Node indexes on each sub-shape, closure included, keyed by (kind, TopExp index).
  std::map<std::pair<int, int>, std::vector<int>> nodesOnShape;
  // Element faces on each face (TopExp index).
  std::map<int, std::vector<ElemFace>> facesOnFace;
  // Segments (2 or 3 node indexes, ends first) on each edge (TopExp index).
  std::map<int, std::vector<std::vector<int>>> segmentsOnEdge;
  int NumElements() const { return nodesPerElement ? static_cast<int>(connectivity.size()) / nodesPerElement : 0; }
};

// How fast a local size grows back to the surrounding size: this much size per length away from
// its reach, an element up to 1.8 times its neighbour nearer the entity, so the size is back within
// a few elements. Against 0.4, a 1.5 mm wall on a 20 x 40 x 6 base meshed into 95,624 nodes rather
// than 122,389, and read its root's peak stress 160.5 N/mm^2 rather than 160.7 (163 converged).
// A size field from the results' error estimate grows back at the same rate.
constexpr double kSizeGrowthPerLength = 0.8;
// A face or edge is measured by a cloud of points no further apart than this share of its size, so
// that a distance is at most a quarter of the size too long; but never more points along a side of
// the entity's box than kMostPointsAlongAnEntity.
constexpr double kPointSpacingPerSize = 0.5;
constexpr double kMostPointsAlongAnEntity = 1000.0;

// A fillet or hole is where a peak stress sits: no element spans more of its arc than this where
// the element size alone would span more. Against the fillet or hole refined, the bracket's 4 mm
// fillet read its peak 9.8 % low spanned by 3 mm elements (43 degrees each) and 1.4 % low at 15;
// the sample plate's 30 mm hole 3.5 % low at its 5 mm (19 degrees) and 1.2 % at 15.
constexpr double kArcPerElementOnCurvedFaces = M_PI / 12;

// The largest extent of the shape's bounding box; 0 for an empty shape.
double LargestExtent(const TopoDS_Shape& shape);
// The element size when none is given (MeshSettings::defaultSize 0), the body's own: a tenth of its
// largest extent, but no more than the wall that holds most of the body (Walls::bulk) over
// kElementsThroughTheWall. Walls thinner than that get sizes of their own where they are (see
// ThinWallSizes), so a part with one thin wall costs about what its wall costs. A face meshed as
// shells: a tenth of its largest extent, but no more than half its mean width (the thickness of a
// shell is no mesh dimension). The mesher takes it, and the size estimate offers it.
constexpr double kElementsAlongTheLength = 10.0;
// The elements a wall has through its thickness, of either order. One quadratic element reads a
// wall's bending within a percent (an open box of 2 mm walls, a channel of 1.5 mm), but not the
// peaks of solid parts whose bulk is a wall (a ribbed bracket's back read 1.7 % from converged
// against 0.1 % with two, a 3 mm hole near a plate's edge 1.4 against 0.8 %): one element through
// is a coarsening a default takes only to fit (see FitTheDirectSolver); docs/mesh.md has the table.
constexpr double kElementsThroughTheWall = 2.0;
double DefaultElementSize(double largestExtent, double bulkWall);
double DefaultElementSize(const TopoDS_Shape& shape, int order);
// How the default sizes were made coarser so that a mesh's factor fits (see FitTheDirectSolver):
// the arc of a curved face an element may span, and how many times its own size a wall takes.
struct Coarsening {
  double arcPerElement = 0.0;  // 0: kArcPerElementOnCurvedFaces
  double wallScale = 1.0;
  bool operator==(const Coarsening&) const = default;
};
// What a body asks of its mesh before anything is given: its own element size and its walls
// thinner than twice the size its length alone would give, surveyed once.
struct BodySizes {
  double own = 0.0;
  double extent = 0.0;  // LargestExtent
  int order = 2;
  bool solid = true;
  Walls walls;
  Coarsening coarsening;  // what the default sizes below give up to fit
};
BodySizes SizesAskedBy(const TopoDS_Shape& shape, int order);
// The body's sizes made coarser: its own size with its walls at `wallScale` times their size.
BodySizes Coarsened(const BodySizes& body, const Coarsening& coarsening);
// A wall gets a size of its own (its thickness over the elements through it, graded back over a
// few elements) where that is at most this share of the body's own size: a web or fin among
// thicker parts.
constexpr double kThinnerThanTheBulk = 0.8;
// A mesh size within this share above the body's own is the body's own (the sheet offers it
// rounded to the decimals it shows).
constexpr double kRoundedOwnSize = 0.01;
bool IsOwnSize(const BodySizes& body, double size);
// Whether a size is the body's own, to that share either way: a mesh at its default.
bool IsDefaultSize(const BodySizes& body, double size);
// The walls' own sizes, place by place: at every sample of a wall thinner than the body's bulk, a
// local size around the sample's point, reaching through the wall and half the way to the next
// sample, where that size is below `size` (the size the mesher takes), never below the mesh's
// minimum size. The samples are taken in steps of size kWallSizeStep apart, each step a field of
// gmsh's at its finest sample's size: no place is meshed more than a step finer than its wall
// asks. None when `size` is coarser than the body's own: a size chosen coarser than the sheet
// offers is a designer's trade of resolution for speed, taken everywhere, walls included.
constexpr double kWallSizeStep = 0.9;
std::vector<MeshSettings::LocalSize> ThinWallSizes(const BodySizes& body, double size, double minSize);
// The finest size the mesher itself asks of the body at its own size: its thin walls' sizes and the
// sizes that follow its curved faces, or a face's curved edges where the face is meshed as shells
// (a mesh's minimum size is to leave them be).
double FinestSizeAskedBy(const TopoDS_Shape& shape, const BodySizes& body);
// The element size the mesher takes: the given default size, or `defaultSize` (the shape's
// DefaultElementSize) when none is given, capped by the maximum size.
double MeshSize(const MeshSettings& settings, double defaultSize);
// The settings as the mesher applies them to `shape`, a sub-shape of `body` or `body` itself: the
// size it takes and, besides the local sizes given, a local size on each curved face (and, for
// shells, each curved edge) named by its index in `body`, and at each thin wall (none for shells).
// In the settings' own unit.
struct AppliedSizes {
  MeshSettings settings;
  double size = 0.0;
};
AppliedSizes SizesApplied(const TopoDS_Shape& shape, const TopoDS_Shape& body, const MeshSettings& settings,
                          const BodySizes& asked);
// About how many elements a mesh of the body at `size` holds, its thin walls and curved faces at
// their own sizes (EstimateMesh).
double EstimatedElements(const TopoDS_Shape& shape, const BodySizes& asked, const MeshSettings& settings, double size);

// Quadratic elements that curving onto the geometry turns inside out are untangled by gmsh's
// high-order optimisation, and those it leaves inverted get straight edges (MeshOutcome::
// straightened); a mesh that still has an inverted element fails, saying where.
MeshOutcome MeshShape(const TopoDS_Shape& shape, const MeshSettings& settings);
// Meshes `shape`, a sub-shape of `body` (one face of a solid, for shells), naming its sub-shapes
// by their TopExp indexes in `body`: the outcome's faces, edges and vertices are the body's. The
// sizes `shape` asks (SizesAskedBy) are surveyed here, or given.
MeshOutcome MeshShape(const TopoDS_Shape& shape, const TopoDS_Shape& body, const MeshSettings& settings);
MeshOutcome MeshShape(const TopoDS_Shape& shape, const TopoDS_Shape& body, const MeshSettings& settings,
                      const BodySizes& asked);
// Meshes solids together so that they share nodes where they touch (gmsh's boolean fragments);
// one outcome per shape, in order. All fail together.
std::vector<MeshOutcome> MeshShapesJoined(const std::vector<TopoDS_Shape>& shapes, const MeshSettings& settings);

// The first entity a gmsh message names ("surface 3", "Curve 7", "volume 1": the word in any case,
// blanks, digits): its dimension and tag; false when it names none.
bool NamedEntity(const std::string& error, int& dim, int& tag);

}  // namespace fea_detail
