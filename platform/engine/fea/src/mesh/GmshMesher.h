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

// The largest extent of the shape's bounding box; 0 for an empty shape.
double LargestExtent(const TopoDS_Shape& shape);
// The element size when none is given (MeshSettings::defaultSize 0), the body's own: a tenth of its
// largest extent, but no more than half the wall that holds most of the body (Walls::bulk), so that
// its walls have two elements through them. Walls thinner than that get sizes of their own where
// they are (see MeshShape), so a part with one thin wall costs about what its wall costs. A face
// meshed as shells: a tenth of its largest extent, but no more than half its mean width (the
// thickness of a shell is no mesh dimension). The mesher takes it, and the size estimate offers it.
constexpr double kElementsAlongTheLength = 10.0;
constexpr double kElementsThroughTheWall = 2.0;
double DefaultElementSize(double largestExtent, double bulkWall);
double DefaultElementSize(const TopoDS_Shape& shape);
// What a body asks of its mesh before anything is given: its own element size and its walls
// thinner than twice the size its length alone would give.
struct BodySizes {
  double own = 0.0;
  Walls walls;
};
BodySizes SizesAskedBy(const TopoDS_Shape& shape);
// A wall gets a size of its own (half its thickness, graded back over a few elements) where it is
// at most this share of the body's own size's wall: a web or fin among thicker parts.
constexpr double kThinnerThanTheBulk = 0.8;
// A mesh size within this share above the body's own is the body's own (the sheet offers it
// rounded to the decimals it shows).
constexpr double kRoundedOwnSize = 0.01;
// The walls' own sizes: a local size on every face of a wall thinner than the body's bulk, where
// that size is below `size` (the size the mesher takes), reaching through the wall, never below the
// mesh's minimum size. None when `size` is coarser than the body's own: a size chosen coarser than
// the sheet offers is a designer's trade of resolution for speed, taken everywhere, walls included.
std::vector<MeshSettings::LocalSize> ThinWallSizes(const BodySizes& body, double size, double minSize);
// The finest size the mesher itself asks of the body at its own size: its thin walls' sizes and the
// sizes that follow its curved faces, or a face's curved edges where the face is meshed as shells
// (a mesh's minimum size is to leave them be).
double FinestSizeAskedBy(const TopoDS_Shape& shape, const BodySizes& body);
// The element size the mesher takes: the given default size, or `defaultSize` (the shape's
// DefaultElementSize) when none is given, capped by the maximum size.
double MeshSize(const MeshSettings& settings, double defaultSize);
double MeshSize(const MeshSettings& settings, const TopoDS_Shape& shape);
// About how many elements a mesh of the body at `size` holds, its thin walls at their own sizes.
double EstimatedElements(const TopoDS_Shape& shape, bool shell, double size, double minSize);

// Quadratic elements that curving onto the geometry turns inside out are untangled by gmsh's
// high-order optimisation, and those it leaves inverted get straight edges (MeshOutcome::
// straightened); a mesh that still has an inverted element fails, saying where.
MeshOutcome MeshShape(const TopoDS_Shape& shape, const MeshSettings& settings);
// Meshes `shape`, a sub-shape of `body` (one face of a solid, for shells), naming its sub-shapes
// by their TopExp indexes in `body`: the outcome's faces, edges and vertices are the body's.
MeshOutcome MeshShape(const TopoDS_Shape& shape, const TopoDS_Shape& body, const MeshSettings& settings);
// Meshes solids together so that they share nodes where they touch (gmsh's boolean fragments);
// one outcome per shape, in order. All fail together.
std::vector<MeshOutcome> MeshShapesJoined(const std::vector<TopoDS_Shape>& shapes, const MeshSettings& settings);

// How fast a local size grows back to the surrounding size: this much size per length away from
// its reach, an element up to 1.8 times its neighbour nearer the entity, so the size is back within
// a few elements. Against 0.4, a 1.5 mm wall on a 20 x 40 x 6 base meshed into 95,624 nodes rather
// than 122,389, and read its root's peak stress 160.5 N/mm^2 rather than 160.7 (163 converged).
// A size field from the results' error estimate grows back at the same rate.
constexpr double kSizeGrowthPerLength = 0.8;

// The first entity a gmsh message names ("surface 3", "Curve 7", "volume 1": the word in any case,
// blanks, digits): its dimension and tag; false when it names none.
bool NamedEntity(const std::string& error, int& dim, int& tag);

}  // namespace fea_detail
