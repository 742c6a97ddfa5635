#include "fev/FerRender.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "FerText.h"
#include "amg/CaeProgress.h"
#include "amg/CaeUnit.h"

using kestrum::raster::Bands;
using kestrum::raster::Canvas;
using kestrum::raster::Image;
using kestrum::raster::Point;
using kestrum::raster::Rgb;

namespace {

constexpr Rgb kBackground{33, 40, 48};
constexpr Rgb kText{235, 235, 235};
constexpr Rgb kEdge{20, 20, 20};
constexpr Rgb kUndeformed{150, 150, 150};
constexpr Rgb kPlain{170, 185, 205};
constexpr Rgb kNoValue{110, 110, 110};
constexpr int kLegendWidth = 250;
constexpr int kLegendMargin = 4;  // kept free at the picture's right edge
constexpr int kLineHeight = 16;
constexpr int kMinBands = 2;
constexpr int kMaxBands = 150;
// The top of the factor-of-safety scale: twice the factor at which the part yields.
constexpr double kSafetyScaleTop = 2.0;
constexpr int kSmoothSteps = 256;  // colour by value: a ramp too fine to see steps in
constexpr double kFrameInset = 50.0, kFrameLength = 36.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- the view ----------------------------------------------------------------------------

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// Scales `v` to length 1; false (and `v` unchanged) when it has no length or is not finite.
bool Normalise(double v[3]) {
  const double length = std::sqrt(Dot(v, v));
  if (!std::isfinite(length) || length < 1e-12) return false;
  for (int i = 0; i < 3; ++i) v[i] /= length;
  return true;
}

// The screen's right and up for a view from `toward` (unit length): model z up, or model y up
// when looking along z.
void ScreenAxes(const double toward[3], double right[3], double up[3]) {
  const double zUp[3] = {0, 0, 1}, yUp[3] = {0, 1, 0};
  Cross(std::fabs(toward[2]) > 0.999 ? yUp : zUp, toward, right);
  Normalise(right);
  Cross(toward, right, up);
}

// ---- the mesh's outer faces -----------------------------------------------------------------

// Corner positions within an element of each face, by element type (-1 ends a triangle).
struct FaceTable {
  int count;
  std::array<std::array<int, 4>, 6> faces;
};

const FaceTable* FacesOf(int type) {
  static const FaceTable kHex = {
      6, {{{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}}};
  static const FaceTable kWedge = {5, {{{0, 2, 1, -1}, {3, 4, 5, -1}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}}}};
  static const FaceTable kTet = {4, {{{0, 2, 1, -1}, {0, 1, 3, -1}, {1, 2, 3, -1}, {2, 0, 3, -1}}}};
  static const FaceTable kTri = {1, {{{0, 1, 2, -1}}}};
  static const FaceTable kQuad = {1, {{{0, 1, 2, 3}}}};
  switch (type) {
    case FerMesh::kHex8:
    case FerMesh::kHex20: return &kHex;
    case FerMesh::kWedge6:
    case FerMesh::kWedge15: return &kWedge;
    case FerMesh::kTet4:
    case FerMesh::kTet10: return &kTet;
    case FerMesh::kTri3:
    case FerMesh::kTri6: return &kTri;
    case FerMesh::kQuad4:
    case FerMesh::kQuad8: return &kQuad;
    default: return nullptr;
  }
}

bool IsShell(int type) { return type >= FerMesh::kTri3 && type <= FerMesh::kQuad8; }
bool IsBeam(int type) { return type == FerMesh::kBeam2 || type == FerMesh::kBeam3; }

// A face by node indexes; the fourth is -1 for a triangle.
using Face = std::array<int, 4>;

struct Outline {
  std::vector<Face> faces;                   // outer faces, in element order
  std::vector<int> faceElements;             // the element of each outer face
  std::vector<std::array<int, 2>> segments;  // beams
};

// Which of the faces (by sorted corners) occur more than once. Faces are grouped by their
// highest corner, a node index, and each small group sorted: a hash map of all the faces cost
// most of a scene build.
std::vector<char> SharedFaces(const std::vector<Face>& keys, int nodes) {
  std::vector<int> start(static_cast<std::size_t>(nodes) + 2, 0);
  for (const Face& key : keys) ++start[static_cast<std::size_t>(key[3]) + 2];
  for (std::size_t n = 2; n < start.size(); ++n) start[n] += start[n - 1];
  std::vector<int> order(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    order[static_cast<std::size_t>(start[static_cast<std::size_t>(keys[i][3]) + 1]++)] = static_cast<int>(i);
  std::vector<char> shared(keys.size(), 0);
  auto byKey = [&](int a, int b) { return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)]; };
  for (std::size_t n = 0; n + 1 < start.size(); ++n) {
    const auto first = order.begin() + start[n], last = order.begin() + start[n + 1];
    std::sort(first, last, byKey);
    for (auto it = first; it + 1 < last; ++it)
      if (keys[static_cast<std::size_t>(*it)] == keys[static_cast<std::size_t>(*(it + 1))])
        shared[static_cast<std::size_t>(*it)] = shared[static_cast<std::size_t>(*(it + 1))] = 1;
  }
  return shared;
}

// Node ids to node indexes. Ids that run from zero to a few times the node count (as meshers and
// solvers number them) are looked up in a table: a hash map lookup per corner and per value was
// most of the time of a scene's frame.
class NodeIndex {
 public:
  explicit NodeIndex(const std::vector<long>& ids) {
    if (ids.empty()) return;
    const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    dense_ = *low >= 0 && static_cast<std::size_t>(*high) < kDenseFactor * ids.size() + kDenseSlack;
    if (dense_) table_.assign(static_cast<std::size_t>(*high) + 1, -1);
    // The first of repeated ids keeps it.
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (!dense_) {
        map_.emplace(ids[i], static_cast<int>(i));
      } else if (int& slot = table_[static_cast<std::size_t>(ids[i])]; slot < 0) {
        slot = static_cast<int>(i);
      }
    }
  }
  // The node's index, or -1 when the mesh has no node with that id.
  int Find(long id) const {
    if (dense_)
      return id >= 0 && static_cast<std::size_t>(id) < table_.size() ? table_[static_cast<std::size_t>(id)] : -1;
    const auto found = map_.find(id);
    return found == map_.end() ? -1 : found->second;
  }
  // The node's index; an id the mesh lacks is an error, as a map's at() makes it.
  int At(long id) const {
    const int node = Find(id);
    if (node < 0) throw std::out_of_range("node id not in the mesh");
    return node;
  }

 private:
  static constexpr std::size_t kDenseFactor = 4, kDenseSlack = 1024;
  bool dense_ = false;
  std::vector<int> table_;
  std::unordered_map<long, int> map_;
};

// Outer faces: the faces of solid elements that no other element shares, and every shell face.
Outline OuterFaces(const FerMesh& mesh, const NodeIndex& index) {
  Outline outline;
  if (mesh.elementStarts.size() != mesh.elementIds.size() + 1) return outline;
  std::vector<Face> candidates, keys;  // keys: the corners sorted
  std::vector<int> owners;
  for (int e = 0; e < mesh.NumElements(); ++e) {
    CaeLongStep::Tick();
    const int type = mesh.elementTypes[e];
    const long* nodes = &mesh.elementNodes[mesh.elementStarts[e]];
    auto at = [&](int corner) { return index.At(nodes[corner]); };
    if (IsBeam(type)) {
      outline.segments.push_back({at(0), at(1)});
      continue;
    }
    const FaceTable* table = FacesOf(type);
    if (!table) continue;
    for (int f = 0; f < table->count; ++f) {
      const std::array<int, 4>& corners = table->faces[f];
      Face face = {at(corners[0]), at(corners[1]), at(corners[2]), corners[3] < 0 ? -1 : at(corners[3])};
      if (IsShell(type)) {
        outline.faces.push_back(face);
        outline.faceElements.push_back(e);
        continue;
      }
      Face key = face;
      std::sort(key.begin(), key.end());
      keys.push_back(key);
      candidates.push_back(face);
      owners.push_back(e);
    }
  }
  const std::vector<char> shared = SharedFaces(keys, mesh.NumNodes());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (shared[i]) continue;
    outline.faces.push_back(candidates[i]);
    outline.faceElements.push_back(owners[i]);
  }
  return outline;
}

// The outer faces over the vertices they use: `nodeOfVertex` maps a vertex to its mesh node index.
struct SceneTopology {
  std::vector<FerSceneFace> faces;
  std::vector<int> nodeOfVertex;
};

SceneTopology SceneFaces(const FerMesh& mesh, const Outline& outline) {
  SceneTopology topology;
  std::vector<int> vertexOfNode(static_cast<std::size_t>(mesh.NumNodes()), -1);
  for (const Face& face : outline.faces) {
    FerSceneFace mapped = {-1, -1, -1, -1};
    for (int k = 0; k < 4 && face[k] >= 0; ++k) {
      int& vertex = vertexOfNode[static_cast<std::size_t>(face[k])];
      if (vertex < 0) {
        vertex = static_cast<int>(topology.nodeOfVertex.size());
        topology.nodeOfVertex.push_back(face[k]);
      }
      mapped[k] = vertex;
    }
    topology.faces.push_back(mapped);
  }
  return topology;
}

// The length of the diagonal of the box round the mesh's nodes.
double DiagonalOf(const FerMesh& mesh) {
  double low[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::max()};
  double high[3] = {-low[0], -low[1], -low[2]};
  for (std::size_t i = 0; i + 2 < mesh.coordinates.size(); i += 3)
    for (int k = 0; k < 3; ++k)
      low[k] = std::min(low[k], mesh.coordinates[i + k]), high[k] = std::max(high[k], mesh.coordinates[i + k]);
  double sum = 0;
  for (int k = 0; k < 3; ++k) sum += (high[k] - low[k]) * (high[k] - low[k]);
  return std::sqrt(sum);
}

// ---- values ---------------------------------------------------------------------------------

int LowestBit(int mask) {
  for (int bit = 0; bit < FerResult::kMaxComponents; ++bit)
    if (mask & (1 << bit)) return bit;
  return 0;
}

// Results with these component counts are vectors (x, y, z, magnitude) and symmetric tensors
// (equivalent, three principal values, xx, yy, zz, xy, yz, zx).
constexpr int kVectorComponents = 4;
constexpr int kTensorComponents = 10;
constexpr int kFirstTensorEntry = 4;

// The axes components are taken along at a point: the frame's own (Cartesian), or radial,
// tangential and axial about the frame's z axis (cylindrical). Rows are unit vectors in global
// coordinates.
struct Axes {
  double e[3][3];
};

// The coordinate system of a setting: the identity with kind 0 or -1 needs no rotation.
class ComponentFrame {
 public:
  explicit ComponentFrame(const FerDispSetting& setting) {
    CaeTransform transform;
    setting.GetCS(transform, kind_);
    cylindrical_ = kind_ != 0 && kind_ != -1;
    local_ = !transform.IsIdentity();
    for (int i = 0; i < 3; ++i) {
      const CaeVector axis = transform.UnitVector(i);
      axes_.e[i][0] = axis.X(), axes_.e[i][1] = axis.Y(), axes_.e[i][2] = axis.Z();
    }
    const CaeVector origin = transform.TranslationVector();
    origin_[0] = origin.X(), origin_[1] = origin.Y(), origin_[2] = origin.Z();
  }
  bool Rotates() const { return cylindrical_ || local_; }
  bool Local() const { return local_; }
  bool Cylindrical() const { return cylindrical_; }
  const Axes& FrameAxes() const { return axes_; }

  Axes At(const double* xyz) const {
    if (!cylindrical_) return axes_;
    const double p[3] = {xyz[0] - origin_[0], xyz[1] - origin_[1], xyz[2] - origin_[2]};
    const double lx = Dot(p, axes_.e[0]), ly = Dot(p, axes_.e[1]);
    const double r = std::hypot(lx, ly);
    Axes axes;
    const double c = r > 0 ? lx / r : 1.0, s = r > 0 ? ly / r : 0.0;
    for (int k = 0; k < 3; ++k) {
      axes.e[0][k] = c * axes_.e[0][k] + s * axes_.e[1][k];   // radial
      axes.e[1][k] = -s * axes_.e[0][k] + c * axes_.e[1][k];  // tangential
      axes.e[2][k] = axes_.e[2][k];                           // axial
    }
    return axes;
  }

 private:
  int kind_ = 0;
  bool cylindrical_ = false;
  bool local_ = false;
  Axes axes_{};
  double origin_[3] = {0, 0, 0};
};

// One component of one node's (or element's) row of values, in the frame's axes.
double ComponentOf(const double* row, int components, int component, const Axes* axes) {
  if (!axes) return row[component];
  if (components == kVectorComponents && component < 3) return Dot(row, axes->e[component]);
  if (components == kTensorComponents && component >= kFirstTensorEntry) {
    const double s[3][3] = {{row[4], row[7], row[9]}, {row[7], row[5], row[8]}, {row[9], row[8], row[6]}};
    static constexpr int kPairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {2, 0}};
    const int a = kPairs[component - kFirstTensorEntry][0], b = kPairs[component - kFirstTensorEntry][1];
    double sum = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) sum += axes->e[a][i] * s[i][j] * axes->e[b][j];
    return sum;
  }
  return row[component];
}

// The smallest and largest finite value (infinity and its negative when there is none).
std::pair<double, double> FiniteRange(const std::vector<double>& values) {
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (double v : values)
    if (std::isfinite(v)) low = v < low ? v : low, high = high < v ? v : high;
  return {low, high};
}

std::string Format(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", value);
  return buffer;
}

std::string SubsetText(const FerResultSet& set, int subset) {
  std::string text = set.SubSetName().IsEmpty() ? std::string("Load Case") : set.SubSetName().Str();
  text += " " + std::to_string(subset + 1);
  const FerResultSubSet* sub = set.GetSubSet(subset);
  if (sub && set.IsModal()) {
    const double value =
        set.SubSetUnits() == CaeUtNone ? sub->GetValue() : CaeUnit::NativeToHost(set.SubSetUnits(), sub->GetValue());
    text += ": " + Format(value);
    const std::string unit = FerUnitText(set.SubSetUnits()).Str();
    if (!unit.empty()) text += " " + unit;
  }
  return text;
}

// The stored range of a colour setting by its range type; false for the full range or a stored
// range that is empty.
bool StoredRange(const FerColorSetting& color, int count, double& minimum, double& maximum) {
  double low = 0, high = 0, increment = 0;
  color.GetRange(low, high, increment);
  switch (color.GetRangeType()) {
    case FerRangeMinMax: break;
    case FerRangeMaxIncrement: low = high - count * increment; break;
    case FerRangeMinIncrement: high = low + count * increment; break;
    default: return false;
  }
  if (!std::isfinite(low) || !std::isfinite(high) || !(low < high)) return false;
  minimum = low, maximum = high;
  return true;
}

// ---- drawing ----------------------------------------------------------------------------------

class Drawing {
 public:
  Drawing(const FerDispSettings& settings, const FerResultSet& set, FerPicture& picture, double deformFactor = 1.0,
          const FerAllowables* bodies = nullptr)
      : settings_(settings),
        set_(set),
        picture_(picture),
        mesh_(*set.Mesh()),
        deformFactor_(deformFactor),
        bodies_(bodies ? bodies : &kNoBodies) {}

  void Draw() {
    LoadOutline();
    Prepare();
    PlaceNodes();
    ComputeSymbols();
    std::vector<double> fitted = deformed_;
    if (showUndeformed_) fitted.insert(fitted.end(), mesh_.coordinates.begin(), mesh_.coordinates.end());
    for (const FerSymbol& symbol : picture_.symbols) fitted.insert(fitted.end(), symbol.tip, symbol.tip + 3);
    picture_.mapping.Fit(fitted, picture_.image.width - kLegendWidth, picture_.image.height);
    Canvas canvas(picture_.image);
    DrawFaces(canvas);
    DrawLines(canvas);
    DrawSymbols(canvas);
    DrawFrame(canvas);
    picture_.nodesDrawn = mesh_.NumNodes();
  }

  // The outer faces; a scene's later frames share the first's.
  void LoadOutline() { outline_ = OuterFaces(mesh_, Index()); }
  // The displacement and the values and colours, without placing or drawing. With `vertexNodes`
  // (a scene's vertices' nodes, kept by the caller while the drawing lives) they are kept for
  // those nodes only, in that order: a scene shows a small part of the nodes, and the rows of the
  // rest are not read when the result's own extremes give the view's range and scale.
  void Prepare(const std::vector<int>* vertexNodes = nullptr) {
    only_ = vertexNodes;
    subset_ = std::clamp(settings_.GetResultSubSet() - 1, 0, std::max(0, set_.NumSubSets() - 1));
    ComputeDisplacements();
    ComputeColours();
    if (only_) vertexCoordinates_ = VertexCoordinates();
  }
  const Outline& OuterOutline() const { return outline_; }
  // The positions of the scene's vertices (x, y, z each) in a swing of the view: the frame's
  // factor times the scale and displacement this drawing found, as the picture places them.
  std::vector<double> VertexPositions(double deformFactor) const {
    std::vector<double> positions = vertexCoordinates_;
    const double scale = unitScale_ * deformFactor;
    if (displacement_[0].empty() || !std::isfinite(scale)) return positions;
    for (std::size_t v = 0; v < only_->size(); ++v) Displace(v, scale, &positions[v * 3]);
    return positions;
  }

  bool Banded() const { return banded_; }
  // The scale of the whole displacement (a frame of an animation shows a share of it); 0 undeformed.
  double UnitScale() const { return unitScale_; }
  // The colours the picture gives the scene's vertices.
  std::vector<Rgb> VertexColors() const {
    std::vector<Rgb> colors(only_->size(), kPlain);
    if (!banded_) return colors;
    for (std::size_t v = 0; v < colors.size(); ++v)
      colors[v] = std::isnan(values_[v]) ? kNoValue : bands_.ColorOf(values_[v]);
    return colors;
  }

 private:
  Point At(const std::vector<double>& positions, int node) const {
    return picture_.mapping.ToPixel(&positions[static_cast<std::size_t>(node) * 3]);
  }
  const double* Position(int node) const { return &deformed_[static_cast<std::size_t>(node) * 3]; }

  // The mesh's node ids to node indexes, made on first use: a scene whose results list the nodes
  // in the mesh's order and whose outer faces are known has no use for it.
  const NodeIndex& Index() const {
    if (!index_) index_.emplace(mesh_.nodeIds);
    return *index_;
  }

  // The index of the node with `id` (-1 when the mesh has none); `position` is where the id stands in
  // the result's list: results usually list the nodes in the mesh's order, which needs no lookup.
  int NodeOfId(long id, std::size_t position) const {
    if (position < mesh_.nodeIds.size() && mesh_.nodeIds[position] == id) return static_cast<int>(position);
    return Index().Find(id);
  }

  // Whether the result's rows are the mesh's nodes in the mesh's order, row i node i: then the
  // rows are copied without a look at each row's id, and the result's extremes are the view's.
  bool RowsAreNodes(const FerResult& result) const { return result.RowsAreMeshNodes(subset_, set_.SharedMesh()); }

  // The extremes of the result's subset when its rows are the mesh's nodes; null otherwise.
  const FerResult::NodalExtremes* ExtremesOf(const FerResult& result) const {
    if (subset_ >= result.NumNodalSubsets() || !RowsAreNodes(result)) return nullptr;
    return result.NodeExtremes(subset_);
  }

  // A component of the rows of the scene's vertices' nodes, in global axes; the rows are the nodes.
  std::vector<double> VertexRows(const FerResult& result, int component) const {
    const std::vector<double>& data = result.NodeValues(subset_);
    const auto components = static_cast<std::size_t>(result.NumComponents());
    std::vector<double> values(only_->size());
    for (std::size_t v = 0; v < values.size(); ++v)
      values[v] = data[static_cast<std::size_t>((*only_)[v]) * components + static_cast<std::size_t>(component)];
    return values;
  }

  // The undeformed positions of the scene's vertices (x, y, z each): gathered from the mesh's
  // once, where each frame's gathering read the whole mesh's coordinates again.
  std::vector<double> VertexCoordinates() const {
    std::vector<double> positions(only_->size() * 3);
    for (std::size_t v = 0; v < only_->size(); ++v) {
      const double* at = &mesh_.coordinates[static_cast<std::size_t>((*only_)[v]) * 3];
      std::copy(at, at + 3, &positions[v * 3]);
    }
    return positions;
  }

  // Per-node values taken to the scene's vertices.
  std::vector<double> ToVertices(const std::vector<double>& byNode) const {
    if (byNode.empty()) return {};
    std::vector<double> values(only_->size());
    for (std::size_t v = 0; v < values.size(); ++v) values[v] = byNode[static_cast<std::size_t>((*only_)[v])];
    return values;
  }

  // A component of the result's subset at each node (NaN where the result has no value), in the
  // frame's axes when it rotates.
  std::vector<double> NodeValues(const FerResult& result, int component, const ComponentFrame& frame) const {
    std::vector<double> values(static_cast<std::size_t>(mesh_.NumNodes()), kNaN);
    if (subset_ >= result.NumNodalSubsets()) return values;
    const std::vector<long>& ids = result.NodeIds(subset_);
    const std::vector<double>& data = result.NodeValues(subset_);
    const int components = result.NumComponents();
    if (component >= components) return values;
    const bool rotates = frame.Rotates();
    if (!rotates && RowsAreNodes(result)) {
      for (std::size_t i = 0; i < ids.size(); ++i) values[i] = data[i * components + component];
      return values;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const int node = NodeOfId(ids[i], i);
      if (node < 0) continue;
      const std::size_t at = static_cast<std::size_t>(node);
      if (!rotates) {
        values[at] = ComponentOf(&data[i * components], components, component, nullptr);
        continue;
      }
      const Axes axes = frame.At(&mesh_.coordinates[at * 3]);
      values[at] = ComponentOf(&data[i * components], components, component, &axes);
    }
    return values;
  }

  // The first three components of the result's subset at each node (NaN where it has no value),
  // in global axes: one pass over the result's rows. `byVertex` (the rows are the nodes): at the
  // scene's vertices only.
  void NodeVectors(const FerResult& result, std::vector<double> (&u)[3], bool byVertex) const {
    if (byVertex) {
      // One pass over the rows: a row's three components are read together.
      const std::vector<double>& data = result.NodeValues(subset_);
      const auto components = static_cast<std::size_t>(result.NumComponents());
      for (std::vector<double>& component : u) component.resize(only_->size());
      for (std::size_t v = 0; v < only_->size(); ++v) {
        const double* row = &data[static_cast<std::size_t>((*only_)[v]) * components];
        for (std::size_t k = 0; k < 3; ++k) u[k][v] = row[k];
      }
      return;
    }
    for (std::vector<double>& component : u) component.assign(static_cast<std::size_t>(mesh_.NumNodes()), kNaN);
    if (subset_ >= result.NumNodalSubsets() || result.NumComponents() < 3) return;
    const std::vector<long>& ids = result.NodeIds(subset_);
    const std::vector<double>& data = result.NodeValues(subset_);
    const std::size_t components = static_cast<std::size_t>(result.NumComponents());
    if (RowsAreNodes(result)) {
      for (std::size_t i = 0; i < ids.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k) u[k][i] = data[i * components + k];
      return;
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const int node = NodeOfId(ids[i], i);
      if (node < 0) continue;
      for (int k = 0; k < 3; ++k)
        u[k][static_cast<std::size_t>(node)] = data[i * components + static_cast<std::size_t>(k)];
    }
  }

  // A component by element (in element order) from the result's own element values; empty when
  // the result has none for the subset.
  std::vector<double> ElementValues(const FerResult& result, int component, const ComponentFrame& frame) const {
    if (subset_ >= result.NumElementSubsets() || result.ElementIds(subset_).empty()) return {};
    std::unordered_map<long, int> elements;
    for (int e = 0; e < mesh_.NumElements(); ++e) elements.emplace(mesh_.elementIds[e], e);
    std::vector<double> values(static_cast<std::size_t>(mesh_.NumElements()), kNaN);
    const std::vector<long>& ids = result.ElementIds(subset_);
    const std::vector<double>& data = result.ElementValues(subset_);
    const int components = result.NumComponents();
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const auto found = elements.find(ids[i]);
      if (found == elements.end()) continue;
      const Axes axes = frame.At(CentroidOf(found->second, mesh_.coordinates).data());
      values[static_cast<std::size_t>(found->second)] =
          ComponentOf(&data[i * components], components, component, frame.Rotates() ? &axes : nullptr);
    }
    return values;
  }

  // The centroid of an element's corner nodes in `positions`.
  std::array<double, 3> CentroidOf(int element, const std::vector<double>& positions) const {
    std::array<double, 3> centre = {0, 0, 0};
    const std::size_t begin = mesh_.elementStarts[element], end = mesh_.elementStarts[element + 1];
    const int corners = std::min<int>(static_cast<int>(end - begin), CornerCount(mesh_.elementTypes[element]));
    for (int k = 0; k < corners; ++k) {
      const int node = Index().At(mesh_.elementNodes[begin + k]);
      for (int c = 0; c < 3; ++c) centre[c] += positions[static_cast<std::size_t>(node) * 3 + c] / corners;
    }
    return centre;
  }

  static int CornerCount(int type) {
    switch (type) {
      case FerMesh::kHex8:
      case FerMesh::kHex20: return 8;
      case FerMesh::kWedge6:
      case FerMesh::kWedge15: return 6;
      case FerMesh::kTet4:
      case FerMesh::kTet10:
      case FerMesh::kQuad4:
      case FerMesh::kQuad8: return 4;
      case FerMesh::kTri3:
      case FerMesh::kTri6: return 3;
      default: return 2;
    }
  }

  // A scene's values are those of its vertices.
  void ComputeColours() {
    if (!ColourValues() && only_) values_ = ToVertices(values_);
  }

  // Whether the view's range of a result's nodal values is the range of its rows: values in global
  // axes, by node, taken as they are.
  bool RangeIsResults(const FerColorSetting& color, const FerResult& result, const ComponentFrame& frame,
                      bool safety) const {
    const bool elementValues = result.CanAverage() && !color.IsAveraged() && subset_ < result.NumElementSubsets() &&
                               !result.ElementIds(subset_).empty();
    return !frame.Rotates() && !safety && !elementValues;
  }

  // The values, legend and bands; true when the values were read for the scene's vertices only.
  bool ColourValues() {
    FerLegend& legend = picture_.legend;
    legend.setName = set_.Name().Str();
    legend.subset = SubsetText(set_, subset_);
    const FerColorSetting color = settings_.GetColorSettings();
    if (!color.IsVisible()) return false;
    const FerResult* result = set_.FindResult(color.GetResult());
    if (!result) {
      picture_.status =
          std::string("The result set has no ") + FerQuantityName(color.GetResult()) + ": the mesh is shown.";
      return false;
    }
    const ComponentFrame frame(color);
    NoteFrame(frame);
    const int component = LowestBit(color.GetComponent());
    const bool safety = color.FactorOfSafetyUsed() != FerSafetyOff && result->QuantityType() == FerQtyStress;
    extremes_ = component < result->NumComponents() && RangeIsResults(color, *result, frame, safety)
                    ? ExtremesOf(*result)
                    : nullptr;
    component_ = component;
    midSideColours_ = result->QuantityType() == FerQtyReactionForce;
    const bool byVertex = only_ && extremes_;
    values_ = byVertex ? VertexRows(*result, component) : NodeValues(*result, component, frame);
    PerElementValues(color, *result, component, frame);
    CaeUnitType unit = result->UnitType();
    if (safety) {
      const FerSafetyBasis basis(color, *bodies_);
      for (std::size_t n = 0; n < values_.size(); ++n)
        values_[n] = FerSafetyFactor(basis.AtNode(mesh_.nodeIds[n]), values_[n]);
      for (std::size_t e = 0; e < elementValues_.size(); ++e)
        elementValues_[e] = FerSafetyFactor(basis.AtElement(mesh_.elementIds[e]), elementValues_[e]);
      legend.against = basis.Text();
      legend.quantity = "Factor of Safety";
      unit = CaeUtNone;
    } else {
      legend.quantity = FerQuantityName(result->QuantityType());
      CaeString names[FerResult::kMaxComponents];
      result->GetComponentNames(names, frame.Cylindrical() ? 1 : 0);
      legend.component = names[component].IsEmpty() ? result->CompName(component).Str() : names[component].Str();
      if (errorValues_) legend.component += " error";
      // A mode shape is scaled by the solver, and the stresses it makes with it: they are no
      // displacement and no stress the part takes, and have no unit.
      if (set_.IsModal() && FerScalesWithModeShape(result->QuantityType())) {
        legend.quantity = FerModeQuantityName(result->QuantityType());
        unit = CaeUtNone;
      }
    }
    double minimum = 0, maximum = 0;
    if (!DataRange(minimum, maximum)) return byVertex;
    // An unstressed point is as safe as the safest one drawn.
    if (safety) {
      for (double& v : values_)
        if (std::isinf(v) && v > 0) v = maximum;
      for (double& v : elementValues_)
        if (std::isinf(v) && v > 0) v = maximum;
    }
    const bool byValue = color.GetMethod() == FerColorByValue;
    int count = byValue ? kSmoothSteps : std::clamp(color.GetNumberIntervals(), kMinBands, kMaxBands);
    auto host = [&](double v) { return unit == CaeUtNone ? v : CaeUnit::NativeToHost(unit, v); };
    // The legend's minimum and maximum are the data's; the bands may span a stored range.
    legend.minimum = host(minimum);
    legend.maximum = host(maximum);
    const double dataMinimum = minimum, dataMaximum = maximum;
    if (safety && !byValue) {
      // Factors of safety are banded on a fixed scale, 0 to 2 with 1 on a band edge, so that a
      // factor below 1 takes the warm colours whatever the part's range, and two parts of
      // different safety do not look alike.
      minimum = 0.0;
      maximum = kSafetyScaleTop;
      count = std::min(count + count % 2, kMaxBands);
    }
    StoredRange(color, count, minimum, maximum);
    // Bands in native units; the legend tells them in host units. The edges come first: the
    // factor-of-safety colours follow them.
    legend.lowIsWarm = safety;
    legend.banded = !byValue;
    legend.byValue = byValue;
    legend.unit = result->QuantityType() == FerQtyErrorEstimate ? "%" : FerUnitText(unit).Str();
    if (!byValue) {
      const Bands layout(minimum, maximum, std::vector<Rgb>(static_cast<std::size_t>(count)));
      for (int i = 0; i <= count; ++i) legend.edges.push_back(host(layout.Edge(i)));
      legend.openBelow = dataMinimum < minimum;
      legend.openAbove = dataMaximum > maximum;
    }
    bands_ = Bands(minimum, maximum, FerLegendColors(legend, color.GetColorStyle(), count));
    banded_ = true;
    if (HasShells())
      picture_.notes.push_back("Shell surfaces: the results hold one value per node, the same on top and bottom.");
    return byVertex;
  }

  // Unaveraged colours take the result's own element values, one colour per element; error
  // values are, per element, the largest difference between the averaged value at one of its
  // corners and the element's own value. Without element values the averaged ones are drawn.
  void PerElementValues(const FerColorSetting& color, const FerResult& result, int component,
                        const ComponentFrame& frame) {
    if (!result.CanAverage() || color.IsAveraged()) return;
    elementValues_ = ElementValues(result, component, frame);
    if (elementValues_.empty()) return;
    errorValues_ = color.IsError() != 0;
    if (!errorValues_) return;
    for (int e = 0; e < mesh_.NumElements(); ++e) {
      const std::size_t begin = mesh_.elementStarts[e];
      const int corners =
          std::min<int>(static_cast<int>(mesh_.elementStarts[e + 1] - begin), CornerCount(mesh_.elementTypes[e]));
      double largest = 0;
      for (int k = 0; k < corners; ++k) {
        const double nodal = values_[static_cast<std::size_t>(Index().At(mesh_.elementNodes[begin + k]))];
        if (std::isfinite(nodal)) largest = std::max(largest, std::fabs(nodal - elementValues_[e]));
      }
      if (std::isfinite(elementValues_[e])) elementValues_[e] = largest;
    }
  }

  // The range of what is drawn: the element values when they are drawn, else the nodal ones
  // (the result's own extremes when they are those of the view).
  bool DataRange(double& minimum, double& maximum) const {
    const auto [low, high] = extremes_ ? std::pair(extremes_->low[static_cast<std::size_t>(component_)],
                                                   extremes_->high[static_cast<std::size_t>(component_)])
                                       : FiniteRange(elementValues_.empty() ? values_ : elementValues_);
    minimum = low, maximum = high;
    return low <= high;
  }

  bool HasShells() const {
    return std::any_of(mesh_.elementTypes.begin(), mesh_.elementTypes.end(), [](int t) { return IsShell(t); });
  }

  void NoteFrame(const ComponentFrame& frame) {
    if (!frame.Rotates()) return;
    std::string text = std::string("Frame: ") + (frame.Local() ? "Local" : "Global");
    if (frame.Cylindrical()) text += ", cylindrical";
    if (std::find(picture_.notes.begin(), picture_.notes.end(), text) == picture_.notes.end())
      picture_.notes.push_back(text);
    if (frame.Local()) {
      picture_.frameShown = true;
      frameAxes_ = frame.FrameAxes();
    }
  }

  // The displacement of every node and the scale the view puts on it.
  void ComputeDisplacements() {
    const FerDeformedSetting deformed = settings_.GetDeformedSettings();
    const FerResult* displacement =
        set_.FindResult(deformed.GetResult() > 0 ? deformed.GetResult() : static_cast<int>(FerQtyDisplacement));
    if (!deformed.IsVisible() || !displacement || displacement->NumComponents() < 3) return;
    // The magnitude (or no component) moves along the whole vector; x, y or z along that one.
    const int component = LowestBit(deformed.GetComponent());
    const bool oneDirection = deformed.GetComponent() != 0 && component < 3;
    std::vector<double>* u = displacement_;
    const FerResult::NodalExtremes* extremes = ExtremesOf(*displacement);
    NodeVectors(*displacement, displacement_, only_ && extremes);
    if (oneDirection)
      for (int k = 0; k < 3; ++k)
        if (k != component) std::fill(u[k].begin(), u[k].end(), 0.0);
    unitScale_ = deformed.GetFactor();
    if (deformed.GetMethod() == FerScalePercent) {
      // The root of the largest square: the root keeps their order, and one root is cheaper than
      // one per node.
      const double largest =
          std::sqrt(extremes ? LargestSquare(*extremes, oneDirection ? component : -1) : LargestSquare(displacement_));
      unitScale_ = largest > 0 ? deformed.GetPercent() / 100.0 * ModelSize() / largest : 0.0;
    }
    if (only_ && !extremes)
      for (int k = 0; k < 3; ++k) u[k] = ToVertices(u[k]);
    const double scale = unitScale_ * deformFactor_;
    if (!std::isfinite(scale)) return;
    picture_.deformationScale = scale;
    showUndeformed_ = deformed.UndeformedShown() != 0;
    undeformedColor_ = FerColorRgb(deformed.GetUndeformedColor());
  }

  // The largest square length of the displacement at the nodes where it is finite.
  double LargestSquare(const std::vector<double> (&u)[3]) const {
    double largestSquare = 0;
    for (std::size_t i = 0; i < u[0].size(); ++i)
      if (std::isfinite(u[0][i]) && std::isfinite(u[1][i]) && std::isfinite(u[2][i])) {
        const double square = u[0][i] * u[0][i] + u[1][i] * u[1][i] + u[2][i] * u[2][i];
        largestSquare = largestSquare < square ? square : largestSquare;
      }
    return largestSquare;
  }
  // The same from the result's extremes, along one axis when `axis` is 0 to 2: the largest square
  // of one component is that of its smallest or largest value.
  static double LargestSquare(const FerResult::NodalExtremes& extremes, int axis) {
    if (axis < 0) return extremes.largestSquare;
    const double low = extremes.low[static_cast<std::size_t>(axis)],
                 high = extremes.high[static_cast<std::size_t>(axis)];
    if (!(low <= high)) return 0;
    return std::max(low * low, high * high);
  }

  // The drawn position of every node.
  void PlaceNodes() {
    deformed_ = mesh_.coordinates;
    const double scale = unitScale_ * deformFactor_;
    if (displacement_[0].empty() || !std::isfinite(scale)) return;
    for (std::size_t i = 0; i < static_cast<std::size_t>(mesh_.NumNodes()); ++i) Displace(i, scale, &deformed_[i * 3]);
  }

  // Moves a position (x, y, z at `xyz`) by the displacement at `slot` (a node, or a scene's
  // vertex) times `scale`, each component the displacement has.
  void Displace(std::size_t slot, double scale, double* xyz) const {
    for (std::size_t k = 0; k < 3; ++k)
      if (std::isfinite(displacement_[k][slot])) xyz[k] += scale * displacement_[k][slot];
  }

  double ModelSize() const { return DiagonalOf(mesh_); }

  // ---- symbols ----

  // Where symbols sit (a FerSymbolPlace), each place with the nodes it averages.
  struct Place {
    double at[3];
    std::vector<int> nodes;
    int element = -1;
  };

  std::vector<Place> Places(int location) const {
    std::vector<Place> places;
    auto centre = [&](const std::vector<int>& nodes) {
      Place place{{0, 0, 0}, nodes, -1};
      for (int n : nodes)
        for (int c = 0; c < 3; ++c) place.at[c] += Position(n)[c] / static_cast<double>(nodes.size());
      return place;
    };
    if (location == FerSymbolAtFaces) {
      for (const Face& f : outline_.faces)
        places.push_back(
            centre(f[3] >= 0 ? std::vector<int>{f[0], f[1], f[2], f[3]} : std::vector<int>{f[0], f[1], f[2]}));
      return places;
    }
    if (location == FerSymbolAtElements) {
      std::vector<int> elements(outline_.faceElements.begin(), outline_.faceElements.end());
      std::sort(elements.begin(), elements.end());
      elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
      for (int e : elements) {
        const std::size_t begin = mesh_.elementStarts[e];
        std::vector<int> nodes;
        const int corners =
            std::min<int>(static_cast<int>(mesh_.elementStarts[e + 1] - begin), CornerCount(mesh_.elementTypes[e]));
        for (int k = 0; k < corners; ++k) nodes.push_back(Index().At(mesh_.elementNodes[begin + k]));
        Place place = centre(nodes);
        place.element = e;
        places.push_back(place);
      }
      return places;
    }
    std::vector<char> onSurface(static_cast<std::size_t>(mesh_.NumNodes()), 0);
    for (const Face& f : outline_.faces)
      for (int n : f)
        if (n >= 0) onSurface[static_cast<std::size_t>(n)] = 1;
    for (int n = 0; n < mesh_.NumNodes(); ++n)
      if (onSurface[static_cast<std::size_t>(n)]) places.push_back(centre({n}));
    return places;
  }

  // The nodes a result given at some nodes only has values at: those an applied load acts on, or
  // the restrained ones. They are not all corners of the outer faces: a quadratic face's loads sit
  // at its mid-side nodes alone.
  std::vector<Place> NodesWithValues(const FerResult& result) const {
    std::vector<Place> places;
    if (subset_ >= result.NumNodalSubsets()) return places;
    const std::vector<long>& ids = result.NodeIds(subset_);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const int node = NodeOfId(ids[i], i);
      if (node >= 0) places.push_back({{Position(node)[0], Position(node)[1], Position(node)[2]}, {node}, -1});
    }
    return places;
  }

  void ComputeSymbols() {
    const FerSymbolSetting symbol = settings_.GetSymbolSettings();
    if (!symbol.IsVisible()) return;
    const FerResult* result = set_.FindResult(symbol.GetResult());
    if (!result) return;
    const ComponentFrame frame(symbol);
    NoteFrame(frame);
    const int location =
        symbol.NodalOnly() || symbol.GetLocation() < FerSymbolAtNodes || symbol.GetLocation() > FerSymbolAtFaces
            ? FerSymbolAtNodes
            : symbol.GetLocation();
    const int component = LowestBit(symbol.GetComponent());
    const bool vector = result->NumComponents() == kVectorComponents;
    const ComponentFrame global(FerDispSetting{});
    std::vector<double> columns[3];
    const int wanted = vector ? 3 : 1;
    for (int k = 0; k < wanted; ++k) columns[k] = NodeValues(*result, vector ? k : component, vector ? global : frame);
    const bool someNodes = result->QuantityType() == FerQtyAppliedLoad || result->QuantityType() == FerQtyReactionForce;
    std::vector<Place> places = someNodes ? NodesWithValues(*result) : Places(location);
    // Each symbol's value: the mean over its place's nodes.
    struct Raw {
      double at[3];
      double v[3];
    };
    std::vector<Raw> raws;
    double largest = 0;
    for (const Place& place : places) {
      Raw raw{{place.at[0], place.at[1], place.at[2]}, {0, 0, 0}};
      bool complete = true;
      for (int k = 0; k < wanted; ++k) {
        double sum = 0;
        for (int n : place.nodes) sum += columns[k][static_cast<std::size_t>(n)];
        raw.v[k] = sum / static_cast<double>(place.nodes.size());
        complete = complete && std::isfinite(raw.v[k]);
      }
      if (!complete) continue;
      if (vector && component < 3) {
        // One component: along that axis of the frame only.
        const Axes axes = frame.At(place.at);
        const double along = Dot(raw.v, axes.e[component]);
        for (int k = 0; k < 3; ++k) raw.v[k] = along * axes.e[component][k];
      }
      const double size = vector ? std::sqrt(Dot(raw.v, raw.v)) : std::fabs(raw.v[0]);
      largest = std::max(largest, size);
      raws.push_back(raw);
    }
    // The largest symbol is the setting's size: a fixed length, or a percentage of the model.
    const double length =
        symbol.GetMethod() == FerSymbolFixedSize ? symbol.GetFixedSize() : symbol.GetPercent() / 100.0 * ModelSize();
    if (!(largest > 0) || !(length > 0) || !std::isfinite(length)) return;
    symbolColor_ = FerColorRgb(symbol.GetColor());
    for (const Raw& raw : raws) {
      FerSymbol drawn;
      std::copy(raw.at, raw.at + 3, drawn.at);
      drawn.arrow = vector;
      if (vector) {
        for (int k = 0; k < 3; ++k) drawn.tip[k] = raw.at[k] + raw.v[k] / largest * length;
      } else {
        // A mark: a cross whose half-width grows with the value, in the view's plane.
        drawn.size = std::fabs(raw.v[0]) / largest * length;
        std::copy(raw.at, raw.at + 3, drawn.tip);
      }
      picture_.symbols.push_back(drawn);
    }
    static const char* const kPlaces[] = {"nodes", "centroids", "faces"};
    picture_.notes.push_back("Symbols: " + std::to_string(picture_.symbols.size()) + " at " +
                             kPlaces[location - FerSymbolAtNodes]);
  }

  // ---- painting ----

  void DrawTriangle(Canvas& canvas, int a, int b, int c, double elementValue) const {
    const Point pa = At(deformed_, a), pb = At(deformed_, b), pc = At(deformed_, c);
    if (banded_) {
      const double values[3] = {std::isnan(elementValue) ? values_[a] : elementValue,
                                std::isnan(elementValue) ? values_[b] : elementValue,
                                std::isnan(elementValue) ? values_[c] : elementValue};
      if (!std::isnan(values[0]) && !std::isnan(values[1]) && !std::isnan(values[2])) {
        canvas.Triangle(pa, pb, pc, values, bands_);
        return;
      }
      canvas.Triangle(pa, pb, pc, kNoValue);
      return;
    }
    // The bare mesh, lit from the viewer.
    const double* p = Position(a);
    const double* q = Position(b);
    const double* r = Position(c);
    const double e1[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, e2[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double length = std::sqrt(Dot(n, n));
    const double light = length > 0 ? 0.3 + 0.7 * std::fabs(Dot(n, picture_.mapping.Toward())) / length : 1.0;
    canvas.Triangle(pa, pb, pc, kPlain, light);
  }

  void DrawFaces(Canvas& canvas) const {
    for (std::size_t i = 0; i < outline_.faces.size(); ++i) {
      CaeLongStep::Tick();
      const Face& f = outline_.faces[i];
      const int element = outline_.faceElements[i];
      const double elementValue = elementValues_.empty() ? kNaN : elementValues_[static_cast<std::size_t>(element)];
      if (midSideColours_ && f[3] < 0 && DrawQuadraticTriangle(canvas, f, element)) continue;
      DrawTriangle(canvas, f[0], f[1], f[2], elementValue);
      if (f[3] >= 0) DrawTriangle(canvas, f[0], f[2], f[3], elementValue);
    }
  }

  // A triangle face of a quadratic tetrahedron or triangle drawn as four, through the mid-side
  // nodes of its edges, so that their values show. False (nothing drawn) for another element.
  bool DrawQuadraticTriangle(Canvas& canvas, const Face& f, int element) const {
    const int type = mesh_.elementTypes[static_cast<std::size_t>(element)];
    if (type != FerMesh::kTet10 && type != FerMesh::kTri6) return false;
    const int corners = type == FerMesh::kTet10 ? 4 : 3;
    // The mid-side node of the edge between two corners, by their places in the element.
    static constexpr int kTetMidSide[4][4] = {{-1, 4, 6, 7}, {4, -1, 5, 8}, {6, 5, -1, 9}, {7, 8, 9, -1}};
    static constexpr int kTriMidSide[3][3] = {{-1, 3, 5}, {3, -1, 4}, {5, 4, -1}};
    const std::size_t begin = mesh_.elementStarts[static_cast<std::size_t>(element)];
    auto node = [&](int place) { return Index().At(mesh_.elementNodes[begin + static_cast<std::size_t>(place)]); };
    int places[3] = {-1, -1, -1};
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < corners; ++c)
        if (node(c) == f[k]) places[k] = c;
    if (places[0] < 0 || places[1] < 0 || places[2] < 0) return false;
    int mid[3];
    for (int k = 0; k < 3; ++k) {
      const int a = places[k], b = places[(k + 1) % 3];
      mid[k] = node(type == FerMesh::kTet10 ? kTetMidSide[a][b] : kTriMidSide[a][b]);
    }
    DrawTriangle(canvas, f[0], mid[0], mid[2], kNaN);
    DrawTriangle(canvas, mid[0], f[1], mid[1], kNaN);
    DrawTriangle(canvas, mid[2], mid[1], f[2], kNaN);
    DrawTriangle(canvas, mid[0], mid[1], mid[2], kNaN);
    return true;
  }

  void DrawLines(Canvas& canvas) const {
    const double bias = 1e-6 + 1.5 / std::max(1e-12, PixelScale());
    const bool edges = settings_.EdgesShown() != 0;
    auto faceEdges = [&](const std::vector<double>& positions, Rgb color, double lift) {
      for (const Face& f : outline_.faces) {
        const int corners = f[3] >= 0 ? 4 : 3;
        for (int k = 0; k < corners; ++k)
          canvas.Line(At(positions, f[k]), At(positions, f[(k + 1) % corners]), color, lift);
      }
    };
    if (showUndeformed_) faceEdges(mesh_.coordinates, undeformedColor_, bias);
    if (edges) faceEdges(deformed_, kEdge, bias);
    for (const auto& s : outline_.segments) canvas.Line(At(deformed_, s[0]), At(deformed_, s[1]), kPlain, bias);
  }

  // Symbols are drawn over the faces: arrows with a head in the view's plane, marks as crosses.
  void DrawSymbols(Canvas& canvas) const {
    const double lift = 1e6;
    for (const FerSymbol& symbol : picture_.symbols) {
      const Point from = picture_.mapping.ToPixel(symbol.at);
      if (!symbol.arrow) {
        const double half = std::max(2.0, symbol.size * PixelScale());
        canvas.Line({from.x - half, from.y - half, from.z}, {from.x + half, from.y + half, from.z}, symbolColor_, lift);
        canvas.Line({from.x - half, from.y + half, from.z}, {from.x + half, from.y - half, from.z}, symbolColor_, lift);
        continue;
      }
      const Point to = picture_.mapping.ToPixel(symbol.tip);
      canvas.Line(from, to, symbolColor_, lift);
      const double dx = to.x - from.x, dy = to.y - from.y, span = std::hypot(dx, dy);
      if (span < 3) continue;
      const double head = std::min(8.0, span / 3), ux = dx / span, uy = dy / span;
      canvas.Line(to, {to.x - head * (ux + 0.5 * uy), to.y - head * (uy - 0.5 * ux), to.z}, symbolColor_, lift);
      canvas.Line(to, {to.x - head * (ux - 0.5 * uy), to.y - head * (uy + 0.5 * ux), to.z}, symbolColor_, lift);
    }
  }

  // The local frame the components are taken in, as a small triad at the lower left: x red, y
  // green, z blue, each axis's direction as the view shows it.
  void DrawFrame(Canvas& canvas) const {
    if (!picture_.frameShown) return;
    const double origin[3] = {0, 0, 0};
    const Point o = picture_.mapping.ToPixel(origin);
    const Point base{kFrameInset, static_cast<double>(picture_.image.height) - kFrameInset, 0};
    static constexpr Rgb kAxisColors[3] = {{230, 40, 40}, {40, 200, 40}, {60, 90, 255}};
    for (int i = 0; i < 3; ++i) {
      const Point tip = picture_.mapping.ToPixel(frameAxes_.e[i]);
      const double dx = tip.x - o.x, dy = tip.y - o.y, span = std::hypot(dx, dy);
      Point end = base;
      if (span > 1e-9) end = {base.x + dx / span * kFrameLength, base.y + dy / span * kFrameLength, 0};
      canvas.Line(base, end, kAxisColors[i], 1e9);
      picture_.frameTips[i] = end;
    }
  }

  // Model units per pixel, for the lines' depth bias.
  double PixelScale() const {
    const double origin[3] = {0, 0, 0};
    const double* unit = picture_.mapping.Right();
    return std::fabs(picture_.mapping.ToPixel(unit).x - picture_.mapping.ToPixel(origin).x);
  }

  const FerDispSettings& settings_;
  const FerResultSet& set_;
  FerPicture& picture_;
  const FerMesh& mesh_;
  double deformFactor_ = 1.0;
  static inline const FerAllowables kNoBodies{};
  const FerAllowables* bodies_;
  mutable std::optional<NodeIndex> index_;  // made when first asked for
  Outline outline_;
  int subset_ = 0;
  const std::vector<int>* only_ = nullptr;  // a scene's vertices' nodes
  // The colours' component and its extremes over the result's rows when they are the view's range.
  int component_ = 0;
  const FerResult::NodalExtremes* extremes_ = nullptr;
  std::vector<double> values_;
  std::vector<double> elementValues_;  // by element when element values are drawn
  bool errorValues_ = false;
  // Quadratic faces drawn through their mid-side nodes: the reactions of a held face sit mostly
  // there, its corners carrying little of them.
  bool midSideColours_ = false;
  std::vector<double> deformed_;
  // The displacement (x, y and z by node; empty when the shape is not deformed) and the scale of
  // a factor of one.
  std::vector<double> displacement_[3];
  std::vector<double> vertexCoordinates_;  // a scene's vertices' undeformed positions
  double unitScale_ = 0.0;
  Bands bands_;
  bool banded_ = false;
  bool showUndeformed_ = false;
  Rgb undeformedColor_ = kUndeformed;
  Rgb symbolColor_{255, 0, 0};
  Axes frameAxes_{};
};

// The longest start of `text` (at least one character) that fits in `width` pixels, ended
// before a blank where one lies within it.
std::size_t FittingLength(const std::string& text, int width) {
  std::size_t fits = 1, beyond = text.size() + 1;  // a start's width grows with its length
  while (fits + 1 < beyond) {
    const std::size_t middle = fits + (beyond - fits) / 2;
    (fev_detail::TextWidth(text.substr(0, middle)) <= width ? fits : beyond) = middle;
  }
  if (fits == text.size()) return fits;
  const std::size_t blank = text.rfind(' ', fits);
  return blank != std::string::npos && blank > 0 ? blank : fits;
}

// A legend line in pieces that each fit `width` pixels, broken at blanks where it can be.
std::vector<std::string> WrapLine(std::string text, int width) {
  std::vector<std::string> pieces;
  while (fev_detail::TextWidth(text) > width) {
    const std::size_t length = FittingLength(text, width);
    pieces.push_back(text.substr(0, length));
    const std::size_t next = text.find_first_not_of(' ', length);
    text = next == std::string::npos ? std::string() : text.substr(next);
  }
  if (!text.empty() || pieces.empty()) pieces.push_back(text);
  return pieces;
}

void DrawLegend(FerPicture& picture, const std::vector<Rgb>& colors) {
  Image& image = picture.image;
  const int left = image.width - kLegendWidth + 10;
  const int textWidth = image.width - kLegendMargin - left;
  int y = 20;
  for (const std::string& line : picture.Describe()) {
    if (line.rfind("Bands:", 0) == 0) continue;
    for (const std::string& piece : WrapLine(line, textWidth)) {
      fev_detail::DrawText(image, left, y, piece, kText);
      y += kLineHeight;
    }
  }
  const FerLegend& legend = picture.legend;
  if (legend.byValue && !colors.empty()) {
    // A ramp from the maximum at the top to the minimum at the bottom.
    constexpr int kRampHeight = 200;
    y += 6;
    fev_detail::DrawText(image, left + 30, y + 10, Format(legend.maximum), kText);
    for (int dy = 0; dy < kRampHeight; ++dy) {
      const std::size_t i =
          static_cast<std::size_t>((kRampHeight - 1 - dy) * static_cast<int>(colors.size()) / kRampHeight);
      for (int dx = 0; dx < 22; ++dx) image.Set(left + dx, y + dy, colors[i]);
    }
    fev_detail::DrawText(image, left + 30, y + kRampHeight, Format(legend.minimum), kText);
    return;
  }
  if (!legend.banded) return;
  const int count = static_cast<int>(colors.size());
  constexpr int kBox = 16;
  // Half a label's height below the boundary it names: each value sits on the line between the
  // two bands it separates, the maximum on the top of the highest band, the minimum on the bottom
  // of the lowest.
  constexpr int kLabelBaseline = 5;
  y += 6 + kLabelBaseline;
  // Highest band on top; edge i is the bottom of band i.
  for (int i = count - 1; i >= 0; --i, y += kBox) {
    for (int dy = 0; dy < kBox; ++dy)
      for (int dx = 0; dx < 22; ++dx) image.Set(left + dx, y + dy, colors[static_cast<std::size_t>(i)]);
    fev_detail::DrawText(image, left + 30, y + kLabelBaseline, legend.EdgeLabel(static_cast<std::size_t>(i) + 1),
                         kText);
  }
  fev_detail::DrawText(image, left + 30, y + kLabelBaseline, legend.EdgeLabel(0), kText);
}

}  // namespace

// ---- public -----------------------------------------------------------------------------------

void FerView::Turn(double right, double up) {
  double t[3] = {toward[0], toward[1], toward[2]};
  if (!Normalise(t)) return;
  double r[3], u[3];
  ScreenAxes(t, r, u);
  // About the screen's vertical, then about its horizontal; short of the pole, where "up" flips.
  double turned[3];
  for (int i = 0; i < 3; ++i) turned[i] = std::cos(right) * t[i] - std::sin(right) * r[i];
  for (int i = 0; i < 3; ++i) t[i] = std::cos(up) * turned[i] - std::sin(up) * u[i];
  if (!Normalise(t)) return;
  for (int i = 0; i < 3; ++i) toward[i] = t[i];
}

void FerView::TurnAboutZ(double right) {
  const double x = toward[0], y = toward[1];
  toward[0] = std::cos(right) * x + std::sin(right) * y;
  toward[1] = -std::sin(right) * x + std::cos(right) * y;
}

void FerViewMapping::SetView(const FerView& view) {
  double t[3] = {view.toward[0], view.toward[1], view.toward[2]};
  if (Normalise(t)) {
    for (int i = 0; i < 3; ++i) toward_[i] = t[i];
    ScreenAxes(toward_, right_, up_);
  }
  zoom_ = std::isfinite(view.zoom) && view.zoom > 0 ? view.zoom : 1.0;
  panX_ = std::isfinite(view.panX) ? view.panX : 0.0;
  panY_ = std::isfinite(view.panY) ? view.panY : 0.0;
}

Point FerViewMapping::ToPixel(const double xyz[3]) const {
  const double scale = scale_ * zoom_;
  return {width_ / 2.0 + panX_ + (Dot(xyz, right_) - centerX_) * scale,
          height_ / 2.0 + panY_ - (Dot(xyz, up_) - centerY_) * scale, Dot(xyz, toward_)};
}

void FerViewMapping::Fit(const std::vector<double>& points, int width, int height) {
  width_ = std::max(1, width), height_ = std::max(1, height);
  double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
  for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
    const double x = Dot(&points[i], right_), y = Dot(&points[i], up_);
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  if (minX > maxX) return;
  const double spanX = std::max(maxX - minX, 1e-12), spanY = std::max(maxY - minY, 1e-12);
  scale_ = 0.9 * std::min(width_ / spanX, height_ / spanY);
  centerX_ = (minX + maxX) / 2, centerY_ = (minY + maxY) / 2;
}

std::vector<std::string> FerPicture::Describe() const {
  std::vector<std::string> lines;
  if (!legend.setName.empty()) lines.push_back("Result set: " + legend.setName);
  if (!legend.subset.empty()) lines.push_back(legend.subset);
  if (!legend.quantity.empty()) {
    std::string line = legend.quantity;
    if (!legend.component.empty() && legend.component != legend.quantity) line += " (" + legend.component + ")";
    if (!legend.unit.empty()) line += " [" + legend.unit + "]";
    lines.push_back(line);
  }
  if (legend.banded) {
    lines.push_back("Min " + Format(legend.minimum) + "  Max " + Format(legend.maximum));
    std::string bands = "Bands:";
    for (std::size_t i = 0; i < legend.edges.size(); ++i) bands += " " + legend.EdgeLabel(i);
    lines.push_back(bands);
  }
  if (legend.byValue)
    lines.push_back("Color by value: Min " + Format(legend.minimum) + "  Max " + Format(legend.maximum));
  if (!legend.against.empty() && (legend.banded || legend.byValue)) lines.push_back(legend.against);
  if (deformationScale != 0.0) lines.push_back("Deformed x " + Format(deformationScale));
  lines.insert(lines.end(), notes.begin(), notes.end());
  if (!status.empty()) lines.push_back(status);
  return lines;
}

Rgb FerColorRgb(int code) {
  switch (code) {
    case FerBlue: return {0, 0, 255};
    case FerGreen: return {0, 200, 0};
    case FerLightBlue: return {110, 180, 255};
    case FerRed: return {255, 0, 0};
    case FerMagenta: return {255, 0, 255};
    case FerYellow: return {255, 255, 0};
    case FerBrown: return {150, 90, 40};
    default: return {150, 150, 150};  // grey, and any code the display does not know
  }
}

std::string FerLegend::EdgeLabel(std::size_t i) const {
  if (i >= edges.size()) return "";
  std::string label = Format(edges[i]);
  if (i == 0 && openBelow) label += " and below";
  if (i + 1 == edges.size() && openAbove) label += " and above";
  return label;
}

namespace {

std::uint8_t Channel(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// The spectrum's colour at hue position h: 0 red, 1 yellow, 2 green, 3 cyan, 4 blue.
Rgb SpectrumColor(double h) {
  const double r = std::clamp(2.0 - h, 0.0, 1.0);
  const double g = h < 2.0 ? std::clamp(h, 0.0, 1.0) : std::clamp(4.0 - h, 0.0, 1.0);
  const double b = std::clamp(h - 2.0, 0.0, 1.0);
  return {Channel(r), Channel(g), Channel(b)};
}

// Factor-of-safety bands by their edges: a band that holds factors below 1 is unsafe and warm,
// red at the lowest to orange at the highest of them (never yellow, which reads as a warning
// only); the bands above 1 run from green to blue.
std::vector<Rgb> SafetyColors(const std::vector<double>& edges) {
  constexpr double kWarmestToOrange = 0.6;  // hue position of the last unsafe band
  constexpr double kSafe = 1.0 - 1e-9;      // an edge computed as 0.9999999999 is 1
  const std::size_t count = edges.size() - 1;
  std::size_t unsafe = 0;
  while (unsafe < count && edges[unsafe] < kSafe) ++unsafe;
  std::vector<Rgb> colors;
  auto ramp = [](std::size_t k, std::size_t n) {
    return n > 1 ? static_cast<double>(k) / static_cast<double>(n - 1) : 0.0;
  };
  for (std::size_t k = 0; k < unsafe; ++k) colors.push_back(SpectrumColor(kWarmestToOrange * ramp(k, unsafe)));
  const std::size_t safe = count - unsafe;
  for (std::size_t k = 0; k < safe; ++k) colors.push_back(SpectrumColor(2.0 + 2.0 * (safe > 1 ? ramp(k, safe) : 1.0)));
  return colors;
}

}  // namespace

std::vector<Rgb> FerLegendColors(const FerLegend& legend, int style, int count) {
  if (legend.lowIsWarm && style == FerStyleRedBlue && count > 0 &&
      legend.edges.size() == static_cast<std::size_t>(count) + 1)
    return SafetyColors(legend.edges);
  std::vector<Rgb> colors = FerBandColors(style, count);
  if (legend.lowIsWarm) std::reverse(colors.begin(), colors.end());
  return colors;
}

std::vector<Rgb> FerBandColors(int style, int count) {
  std::vector<Rgb> colors;
  for (int i = 0; i < count; ++i) {
    const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 1.0;
    switch (style) {
      case FerStyleWhiteBlue: colors.push_back({Channel(1 - t), Channel(1 - t), 255}); break;  // white to blue
      case FerStyleGrey:
        colors.push_back({Channel(0.2 + 0.7 * t), Channel(0.2 + 0.7 * t), Channel(0.2 + 0.7 * t)});
        break;
      case FerStyleBlackWhite: colors.push_back({Channel(t), Channel(t), Channel(t)}); break;  // black to white
      default: colors.push_back(SpectrumColor(4.0 * (1.0 - t)));  // blue through green to red
    }
  }
  return colors;
}

FerPicture FerRenderView(const FerDispSettings& settings, const FerResultSet* set, const std::string& missingName,
                         int width, int height, double deformFactor, const FerAllowables& bodies, const FerView& view) {
  FerPicture picture;
  picture.image = Image(width, height, kBackground);
  picture.mapping.SetView(view);
  if (!set) {
    picture.status = missingName.empty() ? "No result set is displayed."
                                         : "The result set \"" + missingName + "\" is not available.";
  } else if (!set->Mesh() || set->Mesh()->NumNodes() == 0) {
    picture.legend.setName = set->Name().Str();
    picture.status = set->DataProblem().empty() ? "The result set has no mesh to draw." : set->DataProblem();
  } else {
    const CaeLongStep step(CaeString("drawing the results ") + set->Name());
    Drawing(settings, *set, picture, deformFactor, &bodies).Draw();
  }
  if (set)
    for (std::string& warning : FerMeshingErrorWarnings(*set)) picture.notes.push_back(std::move(warning));
  const FerColorSetting color = settings.GetColorSettings();
  const FerLegend& legend = picture.legend;
  const int count = legend.byValue            ? kSmoothSteps
                    : legend.edges.size() > 1 ? static_cast<int>(legend.edges.size()) - 1
                                              : std::clamp(color.GetNumberIntervals(), kMinBands, kMaxBands);
  DrawLegend(picture, legend.banded || legend.byValue ? FerLegendColors(legend, color.GetColorStyle(), count)
                                                      : std::vector<Rgb>());
  return picture;
}

bool FerShowsNoResult(const FerDispSettings& settings) {
  return !settings.GetColorSettings().IsVisible() && !settings.GetDeformedSettings().IsVisible() &&
         !settings.GetSymbolSettings().IsVisible();
}

FerPicture FerRenderModel(const FerDispSettings& settings, const FerMesh* mesh, const std::string& modelName, int width,
                          int height, const FerView& view) {
  FerPicture picture;
  picture.image = Image(width, height, kBackground);
  picture.mapping.SetView(view);
  if (!mesh || mesh->NumNodes() == 0) {
    picture.status = "The model \"" + modelName + "\" has no mesh to draw.";
  } else {
    // A set of no results carries the mesh through the drawing, which then shows it bare.
    FerResultSet bare;
    bare.SetMesh(std::shared_ptr<const FerMesh>(mesh, [](const FerMesh*) {}));
    Drawing(settings, bare, picture).Draw();
    picture.legend.setName.clear();
    picture.legend.subset.clear();
    picture.status = "Model: " + modelName;
  }
  DrawLegend(picture, {});
  return picture;
}

// ---- the view as geometry -------------------------------------------------------------------

namespace {

FerSceneFrame SceneFrame(const Drawing& drawing, double deformFactor) {
  FerSceneFrame frame;
  frame.positions = drawing.VertexPositions(deformFactor);
  frame.colors = drawing.VertexColors();
  return frame;
}

}  // namespace

FerScene FerBuildScene(const FerDispSettings& settings, const FerResultSet& set, const std::vector<FerSceneView>& views,
                       const FerAllowables& bodies) {
  FerScene scene;
  if (!set.Mesh() || set.Mesh()->NumNodes() == 0 || views.empty()) return scene;
  FerDispSettings firstSettings = settings;
  if (views[0].subset > 0) firstSettings.SetResultSubSet(views[0].subset);
  FerPicture firstPicture;
  Drawing first(firstSettings, set, firstPicture, views[0].deformFactor, &bodies);
  first.LoadOutline();
  const SceneTopology topology = SceneFaces(*set.Mesh(), first.OuterOutline());
  first.Prepare(&topology.nodeOfVertex);
  scene.faces = topology.faces;
  scene.contoured = first.Banded();
  // An animation swings through the whole displacement at the window's scale: its first frame's
  // share of it would name a smaller one.
  if (views.size() > 1 && first.UnitScale() != 0.0 && std::isfinite(first.UnitScale()))
    firstPicture.deformationScale = first.UnitScale();
  scene.description = firstPicture.Describe();
  scene.frames.push_back(SceneFrame(first, views[0].deformFactor));
  for (std::size_t i = 1; i < views.size(); ++i) {
    // A swing of the first frame's subset has its colours and only moves: the values are not
    // looked up again, and only the scene's vertices are placed.
    if (views[i].subset == views[0].subset) {
      scene.frames.push_back({first.VertexPositions(views[i].deformFactor), scene.frames[0].colors});
      continue;
    }
    FerDispSettings frameSettings = settings;
    if (views[i].subset > 0) frameSettings.SetResultSubSet(views[i].subset);
    FerPicture picture;
    Drawing drawing(frameSettings, set, picture, views[i].deformFactor, &bodies);
    drawing.Prepare(&topology.nodeOfVertex);
    scene.frames.push_back(SceneFrame(drawing, views[i].deformFactor));
  }
  return scene;
}

FerScene FerBuildModelScene(const FerMesh& mesh) {
  FerResultSet bare;
  bare.SetMesh(std::shared_ptr<const FerMesh>(&mesh, [](const FerMesh*) {}));
  FerDispSettings plain;
  FerColorSetting color = plain.GetColorSettings();
  color.Visible(0);
  plain.SetColorSettings(color);
  FerDeformedSetting deformed = plain.GetDeformedSettings();
  deformed.Visible(0);
  plain.SetDeformedSettings(deformed);
  return FerBuildScene(plain, bare, {FerSceneView{}});
}
