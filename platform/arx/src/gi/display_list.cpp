/*
 * Keeps, for each database, a list of drawing primitives for every shown model-space entity, and
 * brings that list up to date after changes. draw records one entity by running its worldDraw, and
 * then its viewportDraw when worldDraw returns false, through recording draw contexts that append
 * primitives to the entity's entry. A solid that records nothing is drawn from a triangulated
 * shell of its B-rep shape, kept until the shape changes or the entity stops being shown.
 * regenerate redraws everything. update redraws only new entities and those marked
 * graphics-modified, and drops entries of objects no longer in the database, unless setView has
 * made the list stale. Each pass gets a number that drawing code can read while it runs.
 */
#include <TopoDS_Shape.hxx>

#include <map>

#include "arx/dbbrep.h"
#include "arx/dbdatabase.h"
#include "arx/dbentity.h"
#include "arx/dbsymtb.h"
#include "recorder.h"

namespace {

// Hands the entity the recording geometry, the shared traits and the regen type. geometry_ is
// mutable because the draw interface returns it from a const method.
class RecordingWorldDraw : public AcGiWorldDraw {
 public:
  RecordingWorldDraw(acgi::Recording& recording, acgi::Traits& traits, AcGi::RegenType type)
      : geometry_(recording), traits_(traits), type_(type) {}
  AcGi::RegenType regenType() const override { return type_; }
  AcGiSubEntityTraits& subEntityTraits() const override { return traits_; }
  AcGiWorldGeometry& geometry() const override { return geometry_; }

 private:
  mutable acgi::RecordingGeometry<AcGiWorldGeometry> geometry_;
  acgi::Traits& traits_;
  AcGi::RegenType type_;
};

// Answers viewport questions from a copy of the view. The eye transform depends only on the view
// direction, and the device corners span the view's width and height.
class ViewportOfView : public AcGiViewport {
 public:
  explicit ViewportOfView(const AcGiView& view) : view_(view) {}
  void getModelToEyeTransform(AcGeMatrix3d& matrix) const override { matrix = acgiModelToEye(view_.direction); }
  void getEyeToModelTransform(AcGeMatrix3d& matrix) const override {
    matrix = acgiModelToEye(view_.direction).transpose();  // a rotation: its inverse is its transpose
  }
  void getViewportDcCorners(AcGePoint2d& lowerLeft, AcGePoint2d& upperRight) const override {
    lowerLeft = {0.0, 0.0};
    upperRight = {static_cast<double>(view_.width), static_cast<double>(view_.height)};
  }
  Adesk::Int32 viewportId() const override { return view_.viewportId; }

 private:
  AcGiView view_;
};

class RecordingViewportDraw : public AcGiViewportDraw {
 public:
  RecordingViewportDraw(acgi::Recording& recording, acgi::Traits& traits, const AcGiView& view)
      : geometry_(recording), traits_(traits), viewport_(view), type_(view.regenType) {}
  AcGi::RegenType regenType() const override { return type_; }
  AcGiSubEntityTraits& subEntityTraits() const override { return traits_; }
  AcGiViewportGeometry& geometry() const override { return geometry_; }
  const AcGiViewport& viewport() const override { return viewport_; }

 private:
  mutable acgi::RecordingGeometry<AcGiViewportGeometry> geometry_;
  acgi::Traits& traits_;
  ViewportOfView viewport_;
  AcGi::RegenType type_;
};

// The colour an entity draws in: its own, or its layer's when by layer (or by block: model
// space has no block reference to inherit from).
Adesk::UInt16 entityColor(const AcDbEntity& entity) {
  // Indices 1 to 255 are colours of their own. Any other value is resolved through the layer, and
  // 7 is used when the layer cannot be opened or has no plain colour either.
  Adesk::UInt16 color = entity.colorIndex();
  if (color >= 1 && color <= 255) return color;
  AcDbLayerTableRecord* layer = nullptr;
  // An entity with no layer yet is taken to be on the database's layer zero.
  AcDbObjectId layerId =
      entity.layerId().isNull() && entity.database() ? entity.database()->layerZero() : entity.layerId();
  if (acdbOpenObject(layer, layerId, AcDb::kForRead) != Acad::eOk) return 7;
  int layerColor = layer->colorIndex();
  layer->close();
  return layerColor >= 1 && layerColor <= 255 ? static_cast<Adesk::UInt16>(layerColor) : 7;
}

bool layerIsOff(const AcDbEntity& entity) {
  AcDbLayerTableRecord* layer = nullptr;
  // An entity whose layer cannot be opened is still drawn. A frozen layer hides its entities just
  // as an off one does.
  if (entity.layerId().isNull() || acdbOpenObject(layer, entity.layerId(), AcDb::kForRead) != Acad::eOk) return false;
  bool off = layer->isOff() || layer->isFrozen();
  layer->close();
  return off;
}

}  // namespace

// The rows are the eye's x, y and z axes in model terms, so the matrix turns model vectors into
// eye coordinates. For a direction of (0, −1, 0): z = (0, −1, 0), x = Z × z = (1, 0, 0), and y = z
// × x = (0, 0, 1).
AcGeMatrix3d acgiModelToEye(const AcGeVector3d& direction) {
  AcGeVector3d z = direction.isZeroLength() ? AcGeVector3d::kZAxis : direction.normal();
  AcGeVector3d x = AcGeVector3d::kZAxis.crossProduct(z);
  if (x.length() < 1e-9) x = AcGeVector3d::kXAxis;  // looking along the world z axis
  x.normalize();
  AcGeVector3d y = z.crossProduct(x);
  AcGeMatrix3d matrix;
  const AcGeVector3d rows[3] = {x, y, z};
  for (int r = 0; r < 3; ++r)
    matrix.entry[r][0] = rows[r].x, matrix.entry[r][1] = rows[r].y, matrix.entry[r][2] = rows[r].z;
  return matrix;
}

AcGiDisplayList::AcGiDisplayList(AcDbDatabase* database, const AcGiView& view) : database_(database), view_(view) {}

// Only marks the list stale, so the next update regenerates everything.
void AcGiDisplayList::setView(const AcGiView& view) {
  view_ = view;
  stale_ = true;
}

void AcGiDisplayList::draw(const AcDbObjectId& id) {
  // The old entry goes first, so an entity that can no longer be opened or is now hidden leaves
  // nothing behind.
  entries_.erase(id);
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return;  // erased or busy: nothing shown
  // Only visible entities in model space on layers that are on get drawn. The graphics-modified
  // flag is cleared either way, so update does not redraw a skipped entity until it changes again.
  if (entity->blockId() != database_->modelSpaceId() || entity->visibility() != AcDb::kVisible || layerIsOff(*entity)) {
    entity->clearGraphicsModified();
    entity->close();
    return;
  }
  std::vector<AcGiPrimitive>& primitives = entries_[id];
  acgi::ColorContext colors{entityColor(*entity)};
  acgi::Traits traits(colors.entityColor);
  acgi::Recording world(primitives, traits, colors, false);
  RecordingWorldDraw worldDraw(world, traits, view_.regenType);
  // Counted for each draw and reported by drawCount.
  ++drawCounts_[id];
  if (!entity->worldDraw(&worldDraw)) {
    // The viewport part starts from the entity's own colour, not from what worldDraw left set.
    acgi::Traits viewportTraits(colors.entityColor);
    acgi::Recording viewport(primitives, viewportTraits, colors, true);
    RecordingViewportDraw viewportDraw(viewport, viewportTraits, view_);
    entity->viewportDraw(&viewportDraw);
  }
  // A solid is triangulated only when its own drawing recorded nothing.
  const auto* solid = dynamic_cast<const AcDbBrepSource*>(entity);
  if (primitives.empty() && solid && solid->brepShape()) {
    AcGiPrimitive shell;
    if (solidShellOf(id, *solid->brepShape(), colors.entityColor, shell)) primitives.push_back(std::move(shell));
  }
  entity->clearGraphicsModified();
  entity->close();
}

// The shape a triangulation was made of, held so that its identity cannot pass to another shape.
struct AcGiDisplayList::SolidShell {
  TopoDS_Shape shape;
  AcGiPrimitive shell;
  bool drawn = false;  // false: the shape gives nothing to draw
};

bool AcGiDisplayList::solidShellOf(const AcDbObjectId& id, const TopoDS_Shape& shape, Adesk::UInt16 color,
                                   AcGiPrimitive& shell) {
  // IsEqual holds only for the same underlying shape with the same location and orientation. Any
  // other shape causes a new triangulation, which is counted in triangulationCounts_.
  std::shared_ptr<const SolidShell>& kept = solidShells_[id];
  if (!kept || !kept->shape.IsEqual(shape)) {
    auto made = std::make_shared<SolidShell>();
    made->shape = shape;
    made->drawn = acgi::solidShell(shape, color, made->shell);
    ++triangulationCounts_[id];
    kept = std::move(made);
  }
  if (!kept->drawn) return false;
  shell = kept->shell;
  // The colour is set on each use, because the entity's colour can change while its shape stays
  // the same.
  shell.color = color;
  return true;
}

// Triangulations of solids no longer shown are let go with their shapes.
void AcGiDisplayList::forgetHiddenSolids() {
  // Runs after every pass, so a solid that was hidden or removed loses its triangulation, and it
  // is made again if the solid is shown later.
  for (auto it = solidShells_.begin(); it != solidShells_.end();)
    it = entries_.count(it->first) ? std::next(it) : solidShells_.erase(it);
}

namespace {
std::uint64_t lastRegeneration = 0;
std::uint64_t regenerationUnderWay = 0;

// Numbers a regeneration for its length; an inner one gets its own and the outer one resumes.
class RegenerationScope {
 public:
  // lastRegeneration only grows, so each scope, nested or not, gets a number not used before. A
  // value of 0 means no regeneration is under way.
  RegenerationScope() : outer_(regenerationUnderWay) { regenerationUnderWay = ++lastRegeneration; }
  ~RegenerationScope() { regenerationUnderWay = outer_; }
  RegenerationScope(const RegenerationScope&) = delete;
  RegenerationScope& operator=(const RegenerationScope&) = delete;

 private:
  std::uint64_t outer_;
};
}  // namespace

std::uint64_t acgiRegenerationNumber() { return regenerationUnderWay; }

void AcGiDisplayList::regenerate() {
  RegenerationScope numbered;
  entries_.clear();
  for (const AcDbObjectId& id : database_->objectIds()) draw(id);
  forgetHiddenSolids();
  stale_ = false;
}

void AcGiDisplayList::update() {
  // A changed view makes every entry out of date, so a full regeneration replaces the incremental
  // pass.
  if (stale_) return regenerate();
  RegenerationScope numbered;
  std::vector<AcDbObjectId> live = database_->objectIds();
  std::map<AcDbObjectId, bool> isLive;
  for (const AcDbObjectId& id : live) isLive[id] = true;
  for (auto it = entries_.begin(); it != entries_.end();)
    it = isLive.count(it->first) ? std::next(it) : entries_.erase(it);
  for (const AcDbObjectId& id : live) {
    bool known = entries_.count(id) > 0;
    AcDbEntity* entity = nullptr;
    // An object that cannot be opened keeps whatever entry it already had.
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
    bool modified = entity->isGraphicsModified();
    entity->close();
    if (!known || modified) draw(id);
  }
  forgetHiddenSolids();
}

void AcGiDisplayList::drawInViewport(const AcDbObjectId& id, const std::function<void(AcGiViewportDraw&)>& drawing) {
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return;
  acgi::ColorContext colors{entityColor(*entity)};
  entity->close();
  acgi::Traits traits(colors.entityColor);
  // Appends to the entity's existing entry, creating one if there is none, instead of replacing
  // it. The traits start from the entity's resolved colour.
  acgi::Recording recording(entries_[id], traits, colors, true);
  RecordingViewportDraw viewportDraw(recording, traits, view_);
  drawing(viewportDraw);
}

const std::vector<AcGiPrimitive>& AcGiDisplayList::primitivesOf(const AcDbObjectId& entity) const {
  // An entity with no entry gets an empty list that lives for the whole program, so the returned
  // reference never dangles.
  static const std::vector<AcGiPrimitive> none;
  auto found = entries_.find(entity);
  return found == entries_.end() ? none : found->second;
}

int AcGiDisplayList::drawCount(const AcDbObjectId& entity) const {
  auto found = drawCounts_.find(entity);
  return found == drawCounts_.end() ? 0 : found->second;
}

int AcGiDisplayList::triangulationCount(const AcDbObjectId& entity) const {
  auto found = triangulationCounts_.find(entity);
  return found == triangulationCounts_.end() ? 0 : found->second;
}

namespace {
std::map<AcDbDatabase*, AcGiDisplayList>& displays() {
  static std::map<AcDbDatabase*, AcGiDisplayList> lists;
  return lists;
}
}  // namespace

AcGiDisplayList& acgiDisplayOf(AcDbDatabase* database) {
  // try_emplace builds a list, from the database alone, only for a database not seen before.
  // Because entries of a std::map stay where they are, the reference stays valid until
  // acgiForgetDisplay erases it.
  return displays().try_emplace(database, database).first->second;
}

void acgiForgetDisplay(AcDbDatabase* database) { displays().erase(database); }
