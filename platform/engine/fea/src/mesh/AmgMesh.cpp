/*
 * Holds a body's finite-element mesh and drives how it is made: sizing controls and local sizes
 * become generator settings, the mesher runs on a worker thread while a long step reports
 * progress, and the outcome becomes owned nodes and elements plus lookup tables per face and edge.
 * Geometry comes from a shape set on the mesh or from the process-wide current AmgShapeSource,
 * which must be set before references are located, sizes estimated or meshes made. A mesh is made
 * at once (MeshIt, Update), in two phases (PrepareMesh, then CommitPrepared or DiscardPrepared),
 * or with other bodies (MeshJoined). Topology queries merge what the generator placed on a face or
 * edge with what AddNodes and AddElements recorded.
 */
#include "fea/AmgMesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <set>
#include <utility>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <cmath>

#include "amg/CaeMsgCall.h"
#include "amg/CaeProgress.h"
#include "amg/CaeTopoRef.h"
#include "amg/CaeUnit.h"
#include "fea/FeaMessages.h"
#include "mesh/AmgMeshItems.h"
#include "mesh/GmshMesher.h"
#include "mesh/MeshEstimate.h"

CAE_DEFINE_TYPE_INFO(AmgMesh, CaeAttrib)
CAE_DEFINE_TYPE_INFO(AmgMeshUse, CaeAttrib)
CAE_DEFINE_TYPE_INFO(AmgConstraint, CaeAttrib)

namespace {

// Unlinks the first item without deleting it, whatever kind of list hands it over.
template <class T>
T* TakeFirst(CaeList<T>& list) {
  // The list must not be empty, since its first node is used unchecked; both callers test IsEmpty
  // first.
  CaeList<T>* node = list.FirstNode();
  T* item = node->Item();
  node->RemoveNode();
  return item;
}

// The one current shape source shared by every mesh; LocateRef, MeshedShape, EstimateShape and
// MeshJoined read it at call time.
AmgShapeSource* g_shapeSource = nullptr;

CaeString Number(double value) { return CaeString::Format("%g", value); }

}  // namespace

// Returns the source it replaces so a caller can put it back once its work is done.
AmgShapeSource* AmgShapeSource::SetCurrent(AmgShapeSource* source) {
  AmgShapeSource* previous = g_shapeSource;
  g_shapeSource = source;
  return previous;
}

AmgShapeSource* AmgShapeSource::GetCurrent() { return g_shapeSource; }

// The size is in the current length unit and is converted to metres before the bounds are
// compared; an infinite or NaN size is refused by the isfinite test.
bool AmgMesh::SizeInRange(double size) {
  static const CaeUnitSystem si;
  const double metres = CaeUnit::Convert(CaeUtLength, size, nullptr, &si);
  return std::isfinite(size) && metres >= kSmallestSizeMetres && metres <= kLargestSizeMetres;
}

AmgMesh::AmgMesh() = default;

AmgMesh::AmgMesh(CaeTopoRef* ref) : CaeAttrib(ref) {}

AmgMesh::AmgMesh(CaeTopoRef* ref, int) : CaeAttrib(ref) {}

// Uses are unlinked and the shape tables dropped before the nodes and elements they point into are
// freed.
AmgMesh::~AmgMesh() {
  uses_.RemoveAll();
  shapeItems_.reset();
  // Elements refer to nodes: they go first.
  elements_.clear();
  nodes_.clear();
}

// Copies only the sizing and element controls; geometry, local sizes, nodes and elements stay as
// they are.
void AmgMesh::SetControlValues(const AmgMesh& other) {
  defaultSize_ = other.defaultSize_;
  minSize_ = other.minSize_;
  maxSize_ = other.maxSize_;
  anglePerElement_ = other.anglePerElement_;
  elementShape_ = other.elementShape_;
  edgeShape_ = other.edgeShape_;
  autoconstraints_ = other.autoconstraints_;
  curvatureScaling_ = other.curvatureScaling_;
  msnRefinement_ = other.msnRefinement_;
  geometryAssociativity_ = other.geometryAssociativity_;
  pElements_ = other.pElements_;
  elementOrder_ = other.elementOrder_;
  meshEngine_ = other.meshEngine_;
  elementType_ = other.elementType_;
}

void AmgMesh::SetShape(const TopoDS_Shape& shape) { shape_ = std::make_unique<TopoDS_Shape>(shape); }

bool AmgMesh::HasShape() const { return shape_ && !shape_->IsNull(); }

void AmgMesh::SetFirstIds(long node, long element) {
  firstNodeId_ = node;
  firstElementId_ = element;
}

// Sizes on topology take kinds 0 to 2 only; a size that is not positive (NaN included) is dropped.
void AmgMesh::AddLocalSize(int kind, int index, double size) {
  if (size > 0 && kind >= 0 && kind <= 2) localSizes_.push_back({kind, index, size, CaeVector()});
}

void AmgMesh::AddPointSize(const CaeVector& point, double size) {
  // Point sizes use kind -1 so GenerationSettings can pass them alongside topology sizes in one
  // list.
  if (size > 0) localSizes_.push_back({-1, 0, size, point});
}

// Returns 1 when a size was added and 0 when the constraint is erased, has no positive size or
// lies on another body. A spread constraint whose reference can be located sizes that face, edge
// or vertex; any other, or one that cannot be located, sizes the point at its location.
int AmgMesh::AddConstraint(const AmgConstraint& constraint) {
  if (constraint.IsMarkedAsErased() || !(constraint.Size() > 0)) return 0;
  if (LiesOnOtherBody(constraint.GetTopoRef())) return 0;
  int kind = 0, index = 0;
  if (constraint.Type() == AmgConstrSpread && LocateRef(constraint.GetTopoRef(), kind, index)) {
    AddLocalSize(kind, index, constraint.Size());
    return 1;
  }
  AddPointSize(constraint.Location(), constraint.Size());
  return 1;
}

void AmgMesh::ClearLocalSizes() {
  localSizes_.clear();
  sizeField_.clear();
}

void AmgMesh::CopyLocalSizes(const AmgMesh& other) {
  localSizes_ = other.localSizes_;
  sizeField_ = other.sizeField_;
}

void AmgMesh::SetSizeField(std::vector<SizeTet> tets) { sizeField_ = std::move(tets); }

// Fails when there is no reference, no current source, or the reference belongs to a different
// body than this mesh.
bool AmgMesh::LocateRef(CaeTopoRef* ref, int& kind, int& index) const {
  AmgShapeSource* source = AmgShapeSource::GetCurrent();
  return ref && source && !LiesOnOtherBody(ref) && source->Locate(ref, kind, index);
}

CaeTopoRef* AmgMesh::BodyOf(CaeTopoRef* ref) {
  if (!ref) return nullptr;
  return ref->Kind() == CaeTopoRef::kBody ? ref : ref->Body();
}

// True only when this mesh has a body and the reference belongs to that same body.
bool AmgMesh::LiesOnBody(CaeTopoRef* ref) const {
  CaeTopoRef* body = Body();
  return body && BodyOf(ref) == body;
}

// False when either body is unknown, so a reference with no body is never counted as foreign.
bool AmgMesh::LiesOnOtherBody(CaeTopoRef* ref) const {
  CaeTopoRef* body = Body();
  CaeTopoRef* its = BodyOf(ref);
  return body && its && its != body;
}

// Appends rather than replaces, so several shapes can be gathered into one vector; the return is
// only this shape's count, and 0 before any mesh is adopted.
int AmgMesh::NodesOnShape(int kind, int index, std::vector<CaeNode*>& nodes) const {
  if (!shapeItems_) return 0;
  auto found = shapeItems_->nodes.find({kind, index});
  if (found == shapeItems_->nodes.end()) return 0;
  nodes.insert(nodes.end(), found->second.begin(), found->second.end());
  return static_cast<int>(found->second.size());
}

int AmgMesh::ElemFacesOnFace(int index, std::vector<CaeElemRef>& faces) const {
  if (!shapeItems_) return 0;
  auto found = shapeItems_->faces.find(index);
  if (found == shapeItems_->faces.end()) return 0;
  for (const auto& [element, face] : found->second) faces.emplace_back(element, face);
  return static_cast<int>(found->second.size());
}

int AmgMesh::SegmentsOnEdge(int index, std::vector<std::vector<CaeNode*>>& segments) const {
  if (!shapeItems_) return 0;
  auto found = shapeItems_->segments.find(index);
  if (found == shapeItems_->segments.end()) return 0;
  segments.insert(segments.end(), found->second.begin(), found->second.end());
  return static_cast<int>(found->second.size());
}

// A mesh given its topology this way counts as successful before anything is generated.
void AmgMesh::SetTopology(CaeTopoRef* ref, int) {
  SetTopoRef(ref);
  if (ref) ref->AddAttribute(this);
  successful_ = 1;
}

// Only items given with a reference are recorded; AddNodes and AddElements without one still take
// ownership but leave no entry.
void AmgMesh::Record(CaeTopoRef* ref, bool isNode, void* item) {
  if (ref) onTopo_.push_back({ref, isNode, item});
}

void AmgMesh::AddNodes(CaeList<CaeNode>& nodes) { AddNodes(nullptr, nodes); }

// Each node is unlinked from the caller's list and owned by this mesh from then on, so the list is
// empty on return.
void AmgMesh::AddNodes(CaeTopoRef* ref, CaeList<CaeNode>& nodes) {
  while (!nodes.IsEmpty()) {
    CaeNode* node = TakeFirst(nodes);
    nodes_.emplace_back(node);
    Record(ref, true, node);
  }
}

void AmgMesh::AddElements(CaeList<CaeElem>& elements) { AddElements(nullptr, elements); }

void AmgMesh::AddElements(CaeTopoRef* ref, CaeList<CaeElem>& elements) {
  while (!elements.IsEmpty()) {
    CaeElem* element = TakeFirst(elements);
    elements_.emplace_back(element);
    Record(ref, false, element);
  }
}

// Appends borrowed pointers; the mesh keeps ownership and the caller must not delete them.
int AmgMesh::Nodes(CaeList<CaeNode>& list) const {
  for (const auto& node : nodes_) list.Append(node.get());
  return NumNodes();
}

int AmgMesh::Elements(CaeList<CaeElem>& list) const {
  for (const auto& element : elements_) list.Append(element.get());
  return NumElements();
}

// The walk lists what the generator put on the reference (each node on the topology it lies on,
// its closure excluded; the elements touching a face or edge, all elements on the body), then
// what was recorded on it by AddNodes and AddElements.
void* AmgMesh::FirstOnTopo(CaeTopoRef* ref, bool isNode) {
  // The walk is a snapshot kept in topoWalk_ with a cursor, so only one walk can run at a time:
  // starting another resets it.
  topoWalk_.clear();
  topoCursor_ = 0;
  if (ref && shapeItems_) CollectGenerated(ref, isNode, topoWalk_);
  for (const OnTopo& entry : onTopo_)
    if (entry.ref == ref && entry.isNode == isNode) topoWalk_.push_back(entry.item);
  return NextOnTopo(ref, isNode);
}

void* AmgMesh::NextOnTopo(CaeTopoRef*, bool) {
  // Arguments are ignored; the walk started by FirstOnTopo decides what comes next, and nullptr
  // ends it.
  return topoCursor_ < topoWalk_.size() ? topoWalk_[topoCursor_++] : nullptr;
}

void AmgMesh::CollectGenerated(CaeTopoRef* ref, bool isNode, std::vector<void*>& items) const {
  // A body yields items only when it is this mesh's own reference: the nodes whose location is the
  // body, or every element.
  if (ref->Kind() == CaeTopoRef::kBody) {
    if (ref != GetTopoRef()) return;
    if (isNode) {
      for (const auto& node : nodes_)
        if (node->Location() == CaeTopoRef::kBody) items.push_back(node.get());
    } else {
      for (const auto& element : elements_) items.push_back(element.get());
    }
    return;
  }
  int kind = 0, index = 0;
  if (!LocateRef(ref, kind, index)) return;
  std::vector<CaeNode*> nodes;
  NodesOnShape(kind, index, nodes);
  if (isNode) {
    for (CaeNode* node : nodes)
      if (node->Location() == kind) items.push_back(node);
    return;
  }
  // An element is listed once when any of its nodes lies on the shape, closure nodes included.
  std::set<const CaeNode*> onShape(nodes.begin(), nodes.end());
  for (const auto& element : elements_)
    for (int i = 0; i < element->NumNodes(); ++i)
      if (onShape.count(element->Node(i))) {
        items.push_back(element.get());
        break;
      }
}

CaeNode* AmgMesh::FirstNodeOnTopo(CaeTopoRef* ref) { return static_cast<CaeNode*>(FirstOnTopo(ref, true)); }

CaeNode* AmgMesh::NextNodeOnTopo(CaeTopoRef* ref) { return static_cast<CaeNode*>(NextOnTopo(ref, true)); }

int AmgMesh::NodesOnTopo(CaeTopoRef* ref, CaeList<CaeNode>& list, int) const {
  int count = 0;
  int kind = 0, index = 0;
  // Unlike the walk, this lists every node the generator put on the shape, closure included, with
  // no filter on location.
  if (shapeItems_ && LocateRef(ref, kind, index)) {
    std::vector<CaeNode*> nodes;
    NodesOnShape(kind, index, nodes);
    for (CaeNode* node : nodes) list.Append(node);
    count = static_cast<int>(nodes.size());
  }
  for (const OnTopo& entry : onTopo_) {
    if (entry.ref == ref && entry.isNode) {
      list.Append(static_cast<CaeNode*>(entry.item));
      ++count;
    }
  }
  return count;
}

CaeElem* AmgMesh::FirstElementOnTopo(CaeTopoRef* ref) { return static_cast<CaeElem*>(FirstOnTopo(ref, false)); }

CaeElem* AmgMesh::NextElementOnTopo(CaeTopoRef* ref) { return static_cast<CaeElem*>(NextOnTopo(ref, false)); }

int AmgMesh::ExteriorElemRefs(CaePrimaryList<CaeElemRef>& list, int, int) const {
  // A face is exterior when no other solid element has the same three corners.
  using Key = std::array<const CaeNode*, 3>;
  // Each face key is its three first face nodes sorted, so two elements sharing a face match
  // whatever order they list it in.
  std::map<Key, int> uses;
  auto keyOf = [](const CaeElem& e, int face) {
    Key key{e.FaceNode(face, 0), e.FaceNode(face, 1), e.FaceNode(face, 2)};
    std::sort(key.begin(), key.end());
    return key;
  };
  for (const auto& e : elements_)
    if (e->Type() == CaeElemSolid)
      for (int f = 0; f < e->NumFaces(); ++f) ++uses[keyOf(*e, f)];
  int count = 0;
  for (const auto& e : elements_) {
    if (e->Type() != CaeElemSolid) continue;
    for (int f = 0; f < e->NumFaces(); ++f) {
      // A face used once has no neighbour; one used twice is interior. The new refs are allocated
      // here and handed to the list.
      if (uses[keyOf(*e, f)] == 1) {
        list.Append(new CaeElemRef(e.get(), f));
        ++count;
      }
    }
  }
  return count;
}

// Local sizes, controls and the reference are kept; only generated and recorded items go.
void AmgMesh::Clear() {
  shapeItems_.reset();
  onTopo_.clear();
  elements_.clear();
  nodes_.clear();
  generated_ = 0;
}

void AmgMesh::Create(const AmgMesh& other, int) {
  Clear();
  SetTopoRef(other.GetTopoRef());
  SetControlValues(other);
  CopyLocalSizes(other);
  associated_ = other.associated_;
  // Maps each source node to its copy so copied elements point at this mesh's nodes, not the
  // other's; recorded topology and shape tables are not copied.
  std::map<const CaeNode*, CaeNode*> copies;
  for (const auto& node : other.nodes_) {
    auto copy = std::make_unique<CaeNode>(node->Coordinate(), node->Id());
    copy->Location(node->Location());
    copies[node.get()] = copy.get();
    nodes_.push_back(std::move(copy));
  }
  for (const auto& element : other.elements_) {
    CaeNode* nodes[CaeElem::kMaxNodes];
    for (int i = 0; i < element->NumNodes(); ++i) nodes[i] = copies[element->Node(i)];
    elements_.emplace_back(CaeElem::Create(nodes, element->NumNodes(), element->Type(), element->Shape(),
                                           element->Order(), element->Id()));
  }
  generated_ = other.generated_;
  successful_ = other.successful_;
}

int AmgMesh::Update(int) {
  const int ok = MeshIt();
  // needsUpdate_ is cleared only on success, so a failed mesh is still flagged for another try.
  if (ok) needsUpdate_ = 0;
  return ok;
}

void AmgMesh::UponTopoRefDelete() {
  CaeAttrib::UponTopoRefDelete();
  onTopo_.clear();
}

// Marks the mesh failed and reports the location's coordinates and the text in one message of
// severity 1.
void AmgMesh::Fail(AmgMeshError code, const std::string& text, const CaeVector& location) {
  successful_ = 0;
  errorCode_ = code;
  errorText_ = CaeString(text);
  errorLocation_ = location;
  CaeMsgCall::Message(1, kFeaMsgMeshFailed,
                      {Number(location.X()), Number(location.Y()), Number(location.Z()), CaeString(text)});
}

namespace {

fea_detail::MeshSettings SettingsOf(const AmgMesh& mesh) {
  fea_detail::MeshSettings settings;
  settings.defaultSize = mesh.GetDefaultSize();
  settings.minSize = mesh.GetMinSize();
  settings.maxSize = mesh.GetMaxSize();
  // Any order but 1 is meshed as quadratic.
  settings.order = mesh.GetElementOrder() == 1 ? 1 : 2;
  settings.shell = mesh.GetElementType() != CaeElemSolid;
  // The edge shape is a solid's choice (the mesh sheet marks shells "Straight", offering nothing
  // else): a shell's mid-side nodes lie on its face and on the face's edges, so that a hole through
  // it is a circle rather than a polygon of chords, which read its peak stress a fifth low.
  settings.straightEdges = !settings.shell && mesh.GetEdgeShape() == CaeEdgeStraight;
  // Curvature sizing is on only when scaling is switched on; otherwise the angle stays at the
  // settings' default.
  if (mesh.GetCurvatureScaling() == CaeOn) settings.anglePerElement = mesh.GetAnglePerElement();
  static const CaeUnitSystem si;
  // Converting 1.0 gives how many metres one model unit is, for the mesher's own limits.
  settings.metresPerUnit = CaeUnit::Convert(CaeUtLength, 1.0, nullptr, &si);
  return settings;
}

}  // namespace

bool AmgMesh::MeshedShape(TopoDS_Shape& meshed, TopoDS_Shape& body) const {
  // A shape set on the mesh is both what is meshed and the body, whatever the reference is.
  if (HasShape()) {
    meshed = body = *shape_;
    return !body.IsNull();
  }
  AmgShapeSource* source = AmgShapeSource::GetCurrent();
  CaeTopoRef* ref = GetTopoRef();
  if (!source || !ref) return false;
  // A body or other reference that is not a face is meshed as its whole body.
  if (ref->Kind() != CaeTopoRef::kFace) {
    if (!source->BodyShape(ref, body) || body.IsNull()) return false;
    meshed = body;
    return true;
  }
  // A shell mesh lies on one face of a solid: that face is meshed, named by the solid's indexes.
  CaeTopoRef* solid = ref->Body();
  int kind = 0, index = 0;
  if (!solid || !source->BodyShape(solid, body) || body.IsNull() || !source->Locate(ref, kind, index) ||
      kind != CaeTopoRef::kFace)
    return false;
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(body, TopAbs_FACE, faces);
  // Face indexes from the source are 1-based, matching TopTools_IndexedMapOfShape; an index
  // outside the map fails rather than throwing.
  if (index < 1 || index > faces.Extent()) return false;
  meshed = faces(index);
  return true;
}

bool AmgMesh::BodyShape(TopoDS_Shape& body) const {
  TopoDS_Shape meshed;
  return MeshedShape(meshed, body);
}

bool AmgMesh::EstimateShape(TopoDS_Shape& shape) const {
  // Shells are sized by the face they lie on, solids by their body.
  if (elementType_ != CaeElemSolid)
    if (TopoDS_Shape body; MeshedShape(shape, body)) return true;
  // A solid, or a shell whose face cannot be found, is sized by the set shape or else by the body
  // of its reference.
  if (HasShape()) {
    shape = *shape_;
    return !shape.IsNull();
  }
  AmgShapeSource* source = AmgShapeSource::GetCurrent();
  CaeTopoRef* ref = GetTopoRef();
  if (!source || !ref) return false;
  CaeTopoRef* body = ref->Kind() == CaeTopoRef::kBody ? ref : ref->Body();
  return body && source->BodyShape(body, shape) && !shape.IsNull();
}

namespace {

constexpr double kSmallestPerDefault = 0.1;
constexpr double kLargestPerDefault = 5.0;

// The sizes a mesh of the body takes at `size`: its default (the body's own size as fitted, to the
// sheet's rounding) takes the default's fit; any other size the body's sizes as surveyed.
const fea_detail::BodySizes& SizesAt(const fea_detail::DefaultFit& fit, double size) {
  // Telling the default apart uses the fit's own rounding test, so a size typed to the sheet's
  // rounding still counts as the default.
  return fea_detail::IsDefaultSize(fit.asked, size) ? fit.asked : fit.surveyed;
}

// A size and a count as the solver's weighing says them (fea_detail::MemoryText, RoundCount), which
// lie in solve/, above this layer.
CaeString Megabytes(double bytes) {
  constexpr double kMegabyte = 1024.0 * 1024.0;
  // At 1 GiB or more it switches to gigabytes: 3.5e9 bytes reads "3.3 GB", 5e8 bytes reads "477
  // MB".
  return bytes >= 1024.0 * kMegabyte ? CaeString::Format("%.1f GB", bytes / (1024.0 * kMegabyte))
                                     : CaeString::Format("%.0f MB", bytes / kMegabyte);
}

// A count to three figures: 196,512 reads "197000".
CaeString Count(double count) {
  // Below 1000 the count is rounded to a whole number; above, to three figures: 1234 gives a unit
  // of 10 and reads "1230".
  const double unit = count >= 1000.0 ? std::pow(10.0, std::floor(std::log10(count)) - 2.0) : 1.0;
  return CaeString::Format("%.0f", std::round(count / unit) * unit);
}

// What a coarsening gave up, in words: "its walls at 2 times their own size and its curved faces
// followed at 30 degrees per element".
CaeString CoarseningText(const fea_detail::Coarsening& step) {
  CaeString text;
  // A scale of 1 or less and an angle of 0 or less are not mentioned, so a step that gave up
  // nothing gives an empty text.
  if (step.wallScale > 1.0) text = CaeString::Format("its walls at %g times their own size", step.wallScale);
  if (step.arcPerElement > 0.0) {
    if (!text.IsEmpty()) text += " and ";
    text += CaeString::Format("its curved faces followed at %g degrees per element",
                              std::round(step.arcPerElement * 180.0 / M_PI * 10) / 10);
  }
  return text;
}

// Says, before a default mesh is made, when it was made coarser to fit the direct solver of an 8 GB
// machine, and when even that does not fit, with the figures.
void SayHowTheDefaultFits(const fea_detail::DefaultFit& fit) {
  const CaeString budget = Megabytes(fea_detail::DefaultMeshFactorBytes());
  // Only one message at most: a coarsened default says what was given up, otherwise a default that
  // still does not fit says how far the coarsest step would go.
  if (fit.coarsened)
    CaeMsgCall::Message(
        0, kFeaMsgDefaultMeshCoarsened,
        {budget, Count(fit.uncoarsened.nodes), Megabytes(fit.uncoarsened.factorBytes),
         CoarseningText(fit.asked.coarsening), Count(fit.estimate.nodes), Megabytes(fit.estimate.factorBytes)});
  else if (!fit.fits)
    CaeMsgCall::Message(
        0, kFeaMsgDefaultMeshTooLarge,
        {Count(fit.estimate.nodes), Megabytes(fit.estimate.factorBytes), budget, CoarseningText(fit.coarsestStep),
         Count(fit.coarsest.nodes), Megabytes(fit.coarsest.factorBytes)});
}

}  // namespace

int AmgMesh::EstimateSize(double& defaultSize, double& minSize, double& maxSize) const {
  // All three are zeroed first so a failure returns 0 with no stale sizes.
  defaultSize = minSize = maxSize = 0.0;
  TopoDS_Shape shape;
  if (!EstimateShape(shape)) return 0;
  const double extent = fea_detail::LargestExtent(shape);
  if (!(extent > 0.0) || !std::isfinite(extent)) return 0;
  const std::shared_ptr<const fea_detail::DefaultFit> fit = fea_detail::FittedDefault(shape, GenerationSettings());
  defaultSize = fit->asked.own;
  // The minimum bounds the sizes the mesher picks itself: never above those the body asks at its
  // own size (a thin wall's, a small fillet's), which the body's size no longer sets.
  minSize = std::min(kSmallestPerDefault * defaultSize, fea_detail::FinestSizeAskedBy(shape, fit->asked));
  maxSize = kLargestPerDefault * defaultSize;
  return 1;
}

double AmgMesh::EstimateElementCount(double size) const {
  TopoDS_Shape shape;
  // Returns 0 for a size that is not positive or NaN, or when there is no shape to estimate.
  if (!(size > 0.0) || !EstimateShape(shape)) return 0.0;
  const fea_detail::MeshSettings settings = GenerationSettings();
  const std::shared_ptr<const fea_detail::DefaultFit> fit = fea_detail::FittedDefault(shape, settings);
  // The default's own estimate was made with its fit.
  if (!settings.shell && fea_detail::IsDefaultSize(fit->asked, size)) return fit->estimate.elements;
  return fea_detail::EstimatedElements(shape, SizesAt(*fit, size), settings, size);
}

std::string AmgMesh::SizeRefusal(double size) const {
  const double count = EstimateElementCount(size);
  // An empty string means the size is accepted; a NaN count is accepted by the same test.
  if (!(count > kMostElements)) return {};
  return CaeString::Format(
             "an element size of %g gives about %.3g elements, more than the %.3g a mesh may hold; "
             "choose a larger size",
             size, count, kMostElements)
      .Str();
}

double AmgMesh::EstimateMeshSize() const {
  TopoDS_Shape shape;
  if (!EstimateShape(shape)) return 0.0;
  const fea_detail::MeshSettings settings = GenerationSettings();
  // The size the mesher will actually take, given the settings and the body's own fitted default.
  return fea_detail::MeshSize(settings, fea_detail::FittedDefault(shape, settings)->asked.own);
}

// Twice the volume over the surface area: a 100 by 100 by 2 plate has volume 20000 and area 20800,
// giving about 1.92. Shells return 0.
double AmgMesh::EstimateMeanThickness() const {
  TopoDS_Shape shape;
  if (elementType_ != CaeElemSolid || !EstimateShape(shape)) return 0.0;
  GProp_GProps volume, surface;
  BRepGProp::VolumeProperties(shape, volume);
  BRepGProp::SurfaceProperties(shape, surface);
  const double area = std::fabs(surface.Mass());
  return area > 0.0 ? 2.0 * std::fabs(volume.Mass()) / area : 0.0;
}

namespace {

// How often a step waiting on the mesher says it goes on: well within the 10 s of its lines.
constexpr std::chrono::milliseconds kGoOnEvery{100};

// Read on the worker thread just before meshing, so it is atomic; nullptr means no hook.
std::atomic<void (*)()> mesherHook{nullptr};

// Runs `work` on a thread of its own while the calling thread has the step go on every
// kGoOnEvery: the mesher makes a body's mesh in one call of gmsh's, which tells nothing as it
// goes. The mesher holds its own lock; nothing else touches what it is given meanwhile.
template <class Work>
auto GoingOnWhile(const CaeLongStep& step, Work work) {
  // The work is moved into a thread of its own; std::async with launch::async starts it at once.
  auto done = std::async(std::launch::async, [work = std::move(work)]() mutable {
    if (void (*hook)() = mesherHook.load()) hook();
    return work();
  });
  while (done.wait_for(kGoOnEvery) != std::future_status::ready) step.Go();
  // get returns the mesher's result or rethrows what it threw, on the calling thread.
  return done.get();
}

}  // namespace

void AmgMesh::SetMesherHook(void (*hook)()) { mesherHook.store(hook); }

fea_detail::MeshSettings AmgMesh::GenerationSettings() const {
  fea_detail::MeshSettings settings = SettingsOf(*this);
  for (const LocalSize& local : localSizes_)
    settings.localSizes.push_back(
        {local.kind, local.index, local.size, {local.point[0], local.point[1], local.point[2]}});
  // Each tetrahedron packs into 16 values: x of the four corners in 0 to 3, y in 4 to 7, z in 8 to
  // 11, sizes in 12 to 15; corner 2's y lands at 1*4+2 = 6.
  for (const SizeTet& tet : sizeField_) {
    std::array<double, 16>& data = settings.sizeField.emplace_back();
    for (int corner = 0; corner < 4; ++corner) {
      for (int axis = 0; axis < 3; ++axis) data[axis * 4 + corner] = tet.corners[corner][axis];
      data[12 + corner] = tet.sizes[corner];
    }
  }
  return settings;
}

bool AmgMesh::Generate(fea_detail::MeshOutcome& outcome) {
  TopoDS_Shape shape, body;
  // Every failure below goes through Fail, so successful_ and the error fields say why no mesh
  // came.
  if (!MeshedShape(shape, body)) {
    Fail(AmgMeshNoGeometry, "the body has no geometry", CaeVector());
    return false;
  }
  const fea_detail::MeshSettings settings = GenerationSettings();
  const std::shared_ptr<const fea_detail::DefaultFit> fit = fea_detail::FittedDefault(shape, settings);
  // The size the mesher will take; a count beyond what a mesh may hold is refused before it runs.
  const double size = fea_detail::MeshSize(settings, fit->asked.own);
  // The refusal is checked before the mesher runs, so an over-large count never reaches it.
  if (const std::string refused = SizeRefusal(size); !refused.empty()) {
    Fail(AmgMeshTooFine, refused, CaeVector());
    return false;
  }
  const fea_detail::BodySizes& asked = SizesAt(*fit, size);
  // Only a mesh sized by the default's fit reports how the default fits; explicit sizes say
  // nothing.
  if (&asked == &fit->asked) SayHowTheDefaultFits(*fit);
  const CaeLongStep step(CaeString("meshing"));
  outcome = GoingOnWhile(step, [&] { return fea_detail::MeshShape(shape, body, settings, asked); });
  // The mesher's error location becomes the reported location of the failure.
  if (!outcome.ok) {
    const auto& at = outcome.errorLocation;
    Fail(AmgMeshFailed, outcome.error, CaeVector(at[0], at[1], at[2]));
    return false;
  }
  return true;
}

int AmgMesh::MeshIt() {
  fea_detail::MeshOutcome outcome;
  // Adopt replaces the current mesh only after a successful generation; a failure leaves the old
  // mesh in place.
  if (!Generate(outcome)) return 0;
  return Adopt(outcome);
}

int AmgMesh::PrepareMesh() {
  // Dropped first, so a failed PrepareMesh leaves nothing to commit.
  prepared_.reset();
  auto outcome = std::make_unique<fea_detail::MeshOutcome>();
  if (!Generate(*outcome)) return 0;
  prepared_ = std::move(outcome);
  return 1;
}

int AmgMesh::CommitPrepared() {
  if (!prepared_) return 0;
  // Moved out before adopting, so a second commit returns 0 and the outcome is freed whether Adopt
  // succeeds or not.
  const std::unique_ptr<fea_detail::MeshOutcome> outcome = std::move(prepared_);
  return Adopt(*outcome);
}

void AmgMesh::DiscardPrepared() { prepared_.reset(); }

std::string AmgMesh::JoinRefusal(const std::vector<AmgMesh*>& meshes) {
  // Meshes must not be empty; every mesh is compared against the first, which therefore always
  // passes, and the first that differs is named 1-based.
  const AmgMesh& first = *meshes.front();
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    const AmgMesh& m = *meshes[i];
    const std::string which = "mesh " + std::to_string(i + 1) + " of " + std::to_string(meshes.size());
    if (!m.localSizes_.empty())
      return which + " has local sizes, which joined meshing cannot honour; mesh the parts apart or remove them.";
    if (!m.sizeField_.empty()) return which + " has a size field (adaptive sizes), which joined meshing cannot honour.";
    if (m.elementType_ != CaeElemSolid) return which + " asks for shell elements; joined meshing makes solids only.";
    // Sizes and angles are compared exactly, so values differing in the last digit still refuse.
    if (m.defaultSize_ != first.defaultSize_ || m.minSize_ != first.minSize_ || m.maxSize_ != first.maxSize_ ||
        m.elementOrder_ != first.elementOrder_ || m.curvatureScaling_ != first.curvatureScaling_ ||
        m.anglePerElement_ != first.anglePerElement_ || m.edgeShape_ != first.edgeShape_)
      return which +
             " has element sizes or an element order of its own; joined meshes take one set of sizes, so give "
             "every mesh the first one's.";
  }
  return {};
}

int AmgMesh::MeshJoined(const std::vector<AmgMesh*>& meshes) {
  CAE_CHECK_GE(meshes.size(), 2u);
  std::vector<TopoDS_Shape> shapes;
  for (AmgMesh* mesh : meshes) {
    CAE_CHECK(mesh);
    TopoDS_Shape shape;
    // A mesh with no shape and no source adds a null shape, kept in order so outcomes still line
    // up with meshes.
    if (mesh->HasShape())
      shape = *mesh->shape_;
    else if (AmgShapeSource* source = AmgShapeSource::GetCurrent(); source && mesh->GetTopoRef())
      source->BodyShape(mesh->GetTopoRef(), shape);
    shapes.push_back(shape);
  }
  // Shapes are gathered first; a refusal marks every mesh failed and reports once.
  if (const std::string refused = JoinRefusal(meshes); !refused.empty()) {
    for (AmgMesh* mesh : meshes) {
      mesh->successful_ = 0;
      mesh->errorCode_ = AmgMeshFailed;
      mesh->errorText_ = CaeString(refused);
    }
    CaeMsgCall::Message(1, kFeaMsgCannotJoinMeshes, {CaeString(refused)});
    return 0;
  }
  // The first mesh's settings stand for all, which JoinRefusal has just made sure of.
  fea_detail::MeshSettings settings = SettingsOf(*meshes.front());
  const CaeLongStep step(CaeString("meshing " + std::to_string(meshes.size()) + " bodies joined"));
  const std::vector<fea_detail::MeshOutcome> outcomes =
      GoingOnWhile(step, [&] { return fea_detail::MeshShapesJoined(shapes, settings); });
  // Only the first outcome's status is read; when it fails, every mesh gets its error.
  if (!outcomes.front().ok) {
    for (AmgMesh* mesh : meshes) mesh->Fail(AmgMeshFailed, outcomes.front().error, CaeVector());
    return 0;
  }
  // Node ids all start from the first mesh's first node id; element ids run on from mesh to mesh:
  // if the first starts at 1 and gets 1200 elements, the second starts at 1201.
  long element = meshes.front()->firstElementId_;
  for (std::size_t i = 0; i < meshes.size(); ++i) {
    AmgMesh& mesh = *meshes[i];
    mesh.elementType_ = CaeElemSolid;
    mesh.firstNodeId_ = meshes.front()->firstNodeId_;
    mesh.firstElementId_ = element;
    if (!mesh.Adopt(outcomes[i])) return 0;
    element += mesh.NumElements();
  }
  return 1;
}

int AmgMesh::Adopt(const fea_detail::MeshOutcome& outcome) {
  // Taking in 250,000 nodes took 0.9 s in a Release build and 1.7 s sanitized.
  const CaeLongStep step(CaeString("meshing"));
  const bool shell = elementType_ != CaeElemSolid;
  const CaeElemOrder order =
      (outcome.nodesPerElement == 10 || outcome.nodesPerElement == 6) ? CaeElemQuadratic : CaeElemLinear;
  std::vector<std::unique_ptr<CaeNode>> nodes;
  nodes.reserve(outcome.nodes.size());
  for (std::size_t i = 0; i < outcome.nodes.size(); ++i) {
    const auto& p = outcome.nodes[i];
    // With mesher numbers given they are 1-based and shifted to 0; otherwise the position is used.
    // With firstNodeId_ 1 and number 5 the id is 5.
    const long number = outcome.nodeNumbers.empty() ? static_cast<long>(i) : outcome.nodeNumbers[i] - 1;
    nodes.push_back(std::make_unique<CaeNode>(CaeVector(p[0], p[1], p[2]), firstNodeId_ + number));
    // A node starts at the element kind's own location and is lowered below, by the shape lists it
    // appears in.
    nodes.back()->Location(shell ? CaeTopoRef::kFace : CaeTopoRef::kBody);
    CaeLongStep::Tick();
  }
  std::vector<std::unique_ptr<CaeElem>> elements;
  elements.reserve(outcome.NumElements());
  const int n = outcome.nodesPerElement;
  for (int e = 0; e < outcome.NumElements(); ++e) {
    CaeNode* corners[CaeElem::kMaxNodes];
    // Connectivity indexes the mesher's node order, so it must be read before SortNodesById
    // reorders the vector.
    for (int k = 0; k < n; ++k) corners[k] = nodes[outcome.connectivity[e * n + k]].get();
    CaeElem* element =
        CaeElem::Create(corners, n, shell ? CaeElemShell : CaeElemSolid, CaeShapeTri, order, firstElementId_ + e);
    // Returning here, before Clear, keeps the previous mesh intact; the nodes built so far are
    // freed with the local vectors.
    if (!element) {
      Fail(AmgMeshBadElements, "the mesher's elements do not fit the element kind", CaeVector());
      return 0;
    }
    elements.emplace_back(element);
    CaeLongStep::Tick();
  }
  auto items = std::make_unique<ShapeItems>();
  for (const auto& [key, list] : outcome.nodesOnShape) {
    auto& out = items->nodes[key];
    for (int i : list) {
      out.push_back(nodes[i].get());
      // A node on several shapes keeps the smallest kind among them.
      if (key.first < nodes[i]->Location()) nodes[i]->Location(key.first);
    }
  }
  for (const auto& [face, list] : outcome.facesOnFace)
    for (const auto& ef : list) items->faces[face].emplace_back(elements[ef.element].get(), ef.face);
  for (const auto& [edge, list] : outcome.segmentsOnEdge)
    for (const auto& segment : list) {
      std::vector<CaeNode*> out;
      for (int i : segment) out.push_back(nodes[i].get());
      items->segments[edge].push_back(std::move(out));
    }
  items->Canonicalise();
  // Shape tables hold pointers rather than indexes, so sorting the nodes afterwards does not
  // disturb them.
  SortNodesById(nodes);
  // Only now is the old mesh released, after everything new has been built.
  Clear();
  nodes_ = std::move(nodes);
  elements_ = std::move(elements);
  shapeItems_ = std::move(items);
  generated_ = 1;
  successful_ = 1;
  needsUpdate_ = 0;
  straightened_ = outcome.straightened;
  // The count of straightened edges is reported as a note, with severity 0.
  if (straightened_ > 0) CaeMsgCall::Message(0, kFeaMsgEdgesStraightened, {Number(straightened_)});
  errorCode_ = AmgMeshOk;
  errorText_ = CaeString();
  errorLocation_ = CaeVector();
  return 1;
}

// A deferred mesh not made yet is made from the part as it is then: nothing of it is out of date.
void AmgMesh::UponTopoRefModify() {
  // A mesh already generated, or one not deferred, is flagged out of date on any change of its
  // topology.
  if (!deferred_ || generated_) needsUpdate_ = 1;
}

void AmgMesh::UponTopoRefErase() { CaeAttrib::UponTopoRefErase(); }

void AmgMesh::CopyTopology(const AmgMesh& other) { SetTopoRef(other.GetTopoRef()); }

// The copy shares the reference and controls only; nodes, elements and local sizes are not copied.
AmgMesh* AmgMesh::CreateCopy() const {
  auto* copy = new AmgMesh(GetTopoRef());
  copy->SetControlValues(*this);
  return copy;
}

AmgMeshUse* AmgMesh::NewMeshUse(CaeAttrib* user) {
  AmgMeshUse factory;
  // The mesh owns each use made here; AddMeshUse registers it and points it back at this mesh.
  ownedUses_.emplace_back(factory.Create(user));
  AmgMeshUse* use = ownedUses_.back().get();
  AddMeshUse(use);
  return use;
}

void AmgMesh::AddMeshUse(AmgMeshUse* use) {
  CAE_CHECK(use);
  // A use already in the list is not appended again, but its mesh is still set.
  if (!uses_.Head().Find(use)->HasItem()) uses_.Append(use);
  use->SetMesh(this);
}

void AmgMesh::DeleteMeshUse(AmgMeshUse* use) {
  CAE_CHECK(use);
  // Only marks the use erased; it stays in the list and is skipped by the counts and walks below.
  use->Erase();
}

int AmgMesh::NumMeshUses() {
  int count = 0;
  for (AmgMeshUse* use : uses_.Head())
    if (!use->IsMarkedAsErased()) ++count;
  return count;
}

// The index counts non-erased uses only, from 0; past the end gives nullptr.
AmgMeshUse* AmgMesh::GetMeshUse(int index) {
  int i = 0;
  for (AmgMeshUse* use : uses_.Head()) {
    if (use->IsMarkedAsErased()) continue;
    if (i++ == index) return use;
  }
  return nullptr;
}

AmgMeshUse* AmgMesh::FirstMeshUse() {
  AmgMeshUse* use = uses_.First();
  while (use && use->IsMarkedAsErased()) use = uses_.NextAfter(nullptr);
  return use;
}

AmgMeshUse* AmgMesh::NextMeshUse() {
  if (!uses_.Current()) return nullptr;
  AmgMeshUse* use = uses_.NextAfter(nullptr);
  while (use && use->IsMarkedAsErased()) use = uses_.NextAfter(nullptr);
  return use;
}

AmgMeshUse* AmgMeshUse::Create(CaeAttrib* user) { return new AmgMeshUse(user ? user->GetTopoRef() : nullptr); }

void AmgMesh::SetMaterialGroups(std::vector<double> scales, std::unordered_map<long, int> groups) {
  // One scale that is not finite or not positive drops every scale and group; an empty scale list
  // passes.
  const bool valid = std::all_of(scales.begin(), scales.end(), [](double s) { return std::isfinite(s) && s > 0; });
  groupScales_ = valid ? std::move(scales) : std::vector<double>();
  elementGroups_ = valid ? std::move(groups) : std::unordered_map<long, int>();
}

int AmgMesh::MaterialGroup(long element) const {
  const auto found = elementGroups_.find(element);
  const int group = found == elementGroups_.end() ? 0 : found->second;
  // Elements not in the map, or whose group has no scale, fall back to group 0.
  return group >= 0 && group < static_cast<int>(groupScales_.size()) ? group : 0;
}

int AmgMesh::CopyElements(const std::vector<AmgMesh*>& meshes, const std::function<bool(const CaeElem&)>& take,
                          const std::function<CaeVector(const CaeNode&)>& at) {
  // Shared across all the meshes, so a node used by elements of several meshes is copied once.
  std::map<const CaeNode*, CaeNode*> copies;
  CaeList<CaeNode> nodes;
  CaeList<CaeElem> elements;
  for (const AmgMesh* mesh : meshes) {
    CaeList<CaeElem> own;
    mesh->Elements(own);
    for (CaeElem* element : own) {
      if (!element || !take(*element)) continue;
      CaeNode* corners[CaeElem::kMaxNodes];
      for (int i = 0; i < element->NumNodes(); ++i) {
        CaeNode*& copy = copies[element->Node(i)];
        if (!copy) {
          // The copy keeps the source node's id but takes its position from `at`.
          copy = new CaeNode(at(*element->Node(i)), element->Node(i)->Id());
          nodes.Append(copy);
        }
        corners[i] = copy;
      }
      // An element the factory refuses is left out and not counted.
      if (CaeElem* copy = CaeElem::Create(corners, element->NumNodes(), element->Type(), element->Shape(),
                                          element->Order(), element->Id()))
        elements.Append(copy);
    }
  }
  const int copied = elements.Count();
  // The copies are appended to whatever this mesh already holds, marked generated but not
  // associated with geometry.
  SetAssociated(0);
  AddNodes(nodes);
  AddElements(elements);
  SetGenerated(1);
  return copied;
}
