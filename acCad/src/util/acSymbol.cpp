/*
 * Builds a table of named unit-size load symbols, each made of point grids, outlines or segment
 * pairs, and draws them scaled and placed through the graphics interface. acSymbolInit builds the
 * table once and acSymbolTerm frees it; both advance a generation counter. acFindSymbolName and
 * acListSymbolNames see symbols only while the table exists. acDrawSymbol draws shells, optionally
 * once per placement axis, and segment lists. acDrawViewportSymbol draws shells as meshes at a
 * viewport corner found by acViewportSymbolCorner, which sizes the corner against the largest
 * model-level load scale of the current load case.
 */
#include "util/acSymbol.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "amg/CaeMsgCall.h"
#include "arx/gi.h"
#include "db/dbLbcVis.h"
#include "fea/AnlControl.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcCase.h"

namespace {

// Null until acSymbolInit and again after acSymbolTerm; pointers from acFindSymbolName point into
// this vector and are invalid once it is deleted.
std::vector<AcSymbol>* symbolTable = nullptr;
// Advances on every init and every term, so a caller that remembers the value can tell the table
// was rebuilt or dropped.
std::uint64_t symbolTableGeneration = 0;

// The square ring (x, r): five points around the x axis at distance r, the first repeated; a
// ring of radius 0 is its centre five times.
struct Ring {
  double x, r;
};

// Each ring yields exactly five points, one grid row, so n rings give an n by 5 grid; the arrow's
// four rings give 20 points and 3 times 4 faces.
std::vector<AcGePoint3d> ringPoints(std::initializer_list<Ring> rings) {
  std::vector<AcGePoint3d> points;
  for (const Ring& ring : rings) {
    points.emplace_back(ring.x, ring.r, 0.0);
    points.emplace_back(ring.x, 0.0, ring.r);
    points.emplace_back(ring.x, -ring.r, 0.0);
    points.emplace_back(ring.x, 0.0, -ring.r);
    points.emplace_back(ring.x, ring.r, 0.0);
  }
  return points;
}

AcSymbol ringShell(const char* name, std::initializer_list<Ring> rings) {
  // Rows are the ring count and columns are always 5, matching the five points ringPoints emits
  // per ring.
  return AcSymbol(name, AcSymbol::Form::kShell, ringPoints(rings), static_cast<int>(rings.size()), 5);
}

// Points in the z = 0 plane.
std::vector<AcGePoint3d> planePoints(std::initializer_list<std::pair<double, double>> xy) {
  std::vector<AcGePoint3d> points;
  for (const auto& [x, y] : xy) points.emplace_back(x, y, 0.0);
  return points;
}

std::vector<AcGePoint3d> tubePoints() {
  // Nine points around the x axis at radius 0.15 with the first repeated to close the loop, used
  // as one row at x = 0.5 and another at x = -0.5.
  const std::pair<double, double> yz[9] = {{0.15, 0},       {0.106, 0.106},  {0, 0.15},
                                           {-0.106, 0.106}, {-0.15, 0},      {-0.106, -0.106},
                                           {0, -0.15},      {0.106, -0.106}, {0.15, 0}};
  std::vector<AcGePoint3d> points;
  for (double x : {0.5, -0.5})
    for (const auto& [y, z] : yz) points.emplace_back(x, y, z);
  return points;
}

std::vector<AcGePoint3d> pyramidPoints() {
  // The first row is the apex four times, and the second row is three base corners with the first
  // repeated, so the 2 by 4 grid gives three triangular faces that meet at the apex.
  std::vector<AcGePoint3d> points(4, AcGePoint3d(0, 0.67, 0));
  for (const AcGePoint3d& p : {AcGePoint3d(0.5, -0.33, 0.5), AcGePoint3d(0, -0.33, -0.5), AcGePoint3d(-0.5, -0.33, 0.5),
                               AcGePoint3d(0.5, -0.33, 0.5)})
    points.push_back(p);
  return points;
}

std::vector<AcGePoint3d> starPoints() {
  const double d = 0.353;
  // Fourteen points read in pairs by the kSegments form: three axis lines followed by four
  // diagonals through the origin.
  return {{-0.5, 0, 0}, {0.5, 0, 0}, {0, -0.5, 0}, {0, 0.5, 0}, {0, 0, -0.5}, {0, 0, 0.5},  {-d, -d, d},
          {d, d, -d},   {d, -d, d},  {-d, d, -d},  {d, -d, -d}, {-d, d, d},   {-d, -d, -d}, {d, d, d}};
}

std::vector<AcSymbol> buildTable() {
  std::vector<AcSymbol> table;
  table.push_back(ringShell("arrow", {{1, 0}, {0.8, 0.1}, {0.8, 0.05}, {0, 0.05}}));
  table.push_back(ringShell("backArrow", {{0, 0}, {0.2, 0.1}, {0.2, 0.05}, {1, 0.05}}));
  table.push_back(ringShell("doubleArrow", {{0.5, 0}, {0.3, 0.2}, {0.3, 0.1}, {-0.3, 0.1}, {-0.3, 0.2}, {-0.5, 0}}));
  table.push_back(ringShell("bowtie", {{0.5, 0.25}, {0, 0}, {-0.5, 0.25}}));
  table.push_back(ringShell("thinBowtie", {{0.5, 0.1}, {0, 0}, {-0.5, 0.1}}));
  table.push_back(ringShell("cube", {{0.5, 0}, {0.5, 0.5}, {-0.5, 0.5}, {-0.5, 0}}));
  // Built directly rather than through ringShell because its rows have nine points, not five.
  table.emplace_back("tube", AcSymbol::Form::kShell, tubePoints(), 2, 9);
  table.push_back(ringShell("diamond", {{0.5, 0}, {0, 0.5}, {-0.5, 0}}));
  table.emplace_back("pyramid", AcSymbol::Form::kShell, pyramidPoints(), 2, 4);
  // Drawn as line pairs, so the constructor requires an even point count.
  table.emplace_back("scalarSym", AcSymbol::Form::kSegments, starPoints());
  table.emplace_back("thinBowtie2d", AcSymbol::Form::kOutline,
                     planePoints({{0.5, 0.1}, {0, 0}, {-0.5, 0.1}, {-0.5, -0.1}, {0, 0}, {0.5, -0.1}, {0.5, 0.1}}));
  table.emplace_back(
      "arrow2d", AcSymbol::Form::kOutline,
      planePoints({{1, 0}, {0.8, 0.1}, {0.8, 0.05}, {0, 0.05}, {0, -0.05}, {0.8, -0.05}, {0.8, -0.1}, {1, 0}}));
  table.push_back(ringShell("pressurearrow", {{0, 0}, {-0.2, 0.1}, {-0.2, 0.05}, {-1, 0.05}}));
  table.push_back(ringShell("momentarrow", {{1, 0}, {0.8, 0.1}, {0.8, 0}, {0.6, 0.1}, {0.6, 0.05}, {0, 0.05}}));
  return table;
}

// Face (i, j) joins points i*nv+j+1, i*nv+j, (i+1)*nv+j and (i+1)*nv+j+1.
std::vector<Adesk::Int32> gridFaceList(int rows, int columns) {
  // For rows 2 and columns 5 this gives four faces; face j is {4, j+1, j, j+5, j+6}. Each face
  // takes five entries, the leading 4 being the vertex count the shell call reads.
  std::vector<Adesk::Int32> faces;
  for (int i = 0; i + 1 < rows; ++i)
    for (int j = 0; j + 1 < columns; ++j) {
      const int at = i * columns + j;
      faces.insert(faces.end(), {4, at + 1, at, at + columns, at + columns + 1});
    }
  return faces;
}

AcGePoint3d placed(const CaeTransform& placement, double size, const AcGePoint3d& p) {
  // Points are scaled by size about the symbol's own origin before the placement transform, so
  // size also scales distances from that origin.
  const CaeVector world = placement.TransformPoint(CaeVector(p.x * size, p.y * size, p.z * size));
  return {world[0], world[1], world[2]};
}

// The placement with its axes turned so that a shape along +x lies along the placement's axis k.
CaeTransform axisPlacement(const CaeTransform& placement, int k) {
  CaeTransform turned(placement);
  // For k = 1 the new axis 0 is the old axis 1, axis 1 is the old axis 2 and axis 2 is the old
  // axis 0, so a shape along +x lies along the placement's y axis.
  for (int i = 0; i < 3; ++i) turned.SetUnitVector(i, placement.UnitVector((i + k) % 3));
  return turned;
}

// Colour arrays for the largest shape, every entry the symbol's colour.
struct SymbolColors {
  // Four edges per face suits quad faces; the constructor caps faces at kAcSymbolMaxFaces, so
  // these arrays cover any shell.
  std::array<short, 4 * kAcSymbolMaxFaces> edges;
  std::array<short, kAcSymbolMaxFaces> faces;
  explicit SymbolColors(Adesk::UInt16 color) {
    edges.fill(static_cast<short>(color));
    faces.fill(static_cast<short>(color));
  }
};

}  // namespace

AcSymbol::AcSymbol(const char* name, Form form, std::vector<AcGePoint3d> points, int rows, int columns) : name_(name) {
  switch (form) {
    case Form::kShell: {
      // The grid limits checked here let the draw methods copy points into fixed arrays of
      // kAcSymbolMaxPoints without further checks.
      CAE_CHECK_GE(rows, 2);
      CAE_CHECK_GE(columns, 2);
      CAE_CHECK_EQ(static_cast<std::size_t>(rows) * columns, points.size());
      CAE_CHECK_LE(static_cast<int>(points.size()), kAcSymbolMaxPoints);
      AcSymbolGrid grid{rows, columns, std::move(points), gridFaceList(rows, columns)};
      CAE_CHECK_LE(grid.FaceCount(), kAcSymbolMaxFaces);
      shells_.push_back(std::move(grid));
      break;
    }
    // Outline points are stored without any count check.
    case Form::kOutline: outlines_.push_back(std::move(points)); break;
    case Form::kSegments:
      CAE_CHECK_EQ(points.size() % 2, 0u);
      segmentLists_.push_back(std::move(points));
      break;
  }
}

void AcSymbol::acDrawSymbol(Adesk::UInt16 color, double size, AcGiWorldDraw* draw, const CaeVector& /*point*/,
                            const CaeTransform& placement, int perAxis, const int* freeComponents) const {
  // With perAxis set, each shell is drawn three times: along the placement's x, y and z axes.
  const int axes = perAxis ? 3 : 1;
  CaeTransform placements[3] = {placement, placement, placement};
  for (int k = 1; k < axes; ++k) placements[k] = axisPlacement(placement, k);

  const SymbolColors colors(color);
  AcGiEdgeData edgeData;
  edgeData.setColors(colors.edges.data());
  AcGiFaceData faceData;
  faceData.setColors(colors.faces.data());

  std::array<AcGePoint3d, kAcSymbolMaxPoints> points;
  for (const AcSymbolGrid& grid : shells_) {
    for (int k = 0; k < axes; ++k) {
      // An axis copy is skipped only when both freeComponents[k] and freeComponents[k+3] are
      // nonzero, so with perAxis the array needs six entries.
      if (perAxis && freeComponents && freeComponents[k] && freeComponents[k + 3]) continue;
      const std::size_t n = grid.points.size();
      for (std::size_t i = 0; i < n; ++i) points[i] = placed(placements[k], size, grid.points[i]);
      draw->geometry().shell(static_cast<Adesk::UInt32>(n), points.data(),
                             static_cast<Adesk::UInt32>(grid.faceList.size()), grid.faceList.data(), &edgeData,
                             &faceData, nullptr);
    }
  }
  // Segment lists are drawn once, with the unturned placement, even when perAxis is set.
  for (const std::vector<AcGePoint3d>& segments : segmentLists_) {
    for (std::size_t i = 0; i + 1 < segments.size(); i += 2) {
      const AcGePoint3d ends[2] = {placed(placement, size, segments[i]), placed(placement, size, segments[i + 1])};
      draw->geometry().polyline(2, ends, nullptr, -1);
    }
  }
}

void AcSymbol::acDrawViewportSymbol(Adesk::UInt16 color, double size, AcGiViewportDraw* draw,
                                    const CaeTransform& placement) const {
  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  const Adesk::UInt16 previousColor = traits.color();
  const AcGi::FillType previousFill = traits.fillType();
  // Puts the traits back on every way out, an engine exception included.
  struct TraitsGuard {
    AcGiSubEntityTraits& traits;
    Adesk::UInt16 color;
    AcGi::FillType fill;
    ~TraitsGuard() {
      traits.setColor(color);
      traits.setFillType(fill);
    }
  } guard{traits, previousColor, previousFill};

  const AcGePoint3d corner = acViewportSymbolCorner(draw, placement, size);
  // The axes are normalised, so any scale in the placement is dropped and only size sets the
  // symbol's extent; the translation is replaced by the corner point.
  CaeTransform pinned(placement);
  for (int i = 0; i < 3; ++i) {
    CaeVector axis = placement.UnitVector(i);
    axis.Normalize();
    pinned.SetUnitVector(i, axis);
  }
  pinned.SetTranslation(CaeVector(corner.x, corner.y, corner.z));
  traits.setColor(color);

  // Sized four per point, which is at least as many edges as a mesh of at most kAcSymbolMaxPoints
  // points has.
  std::array<short, 4 * kAcSymbolMaxPoints> edgeColors;
  edgeColors.fill(static_cast<short>(color));
  AcGiEdgeData edgeData;
  edgeData.setColors(edgeColors.data());
  std::array<AcGePoint3d, kAcSymbolMaxPoints> points;
  for (const AcSymbolGrid& grid : shells_) {
    for (std::size_t i = 0; i < grid.points.size(); ++i) points[i] = placed(pinned, size, grid.points[i]);
    draw->geometry().mesh(static_cast<Adesk::UInt32>(grid.rows), static_cast<Adesk::UInt32>(grid.columns),
                          points.data(), &edgeData, nullptr, nullptr);
  }
}

AcGePoint3d acViewportSymbolCorner(AcGiViewportDraw* draw, const CaeTransform& /*placement*/, double size) {
  AcGePoint2d lower, upper;
  draw->viewport().getViewportDcCorners(lower, upper);
  // The margin is a fiftieth of the smaller viewport side in display coordinates, for example 10
  // for a 500 by 800 viewport.
  const double margin = std::min(upper.x - lower.x, upper.y - lower.y) / 50.0;
  const double largest = acModelLoadSymbolSize();
  // Using the larger of this symbol's size and the largest model load scale makes every corner
  // symbol share the same offset.
  const double q = std::max(size, largest);
  AcGeMatrix3d modelToEye;
  draw->viewport().getModelToEyeTransform(modelToEye);
  const AcGePoint3d display(upper.x - q - margin, lower.y + q + margin, 0.0);
  // The display point is mapped back through the transpose of the model-to-eye matrix, not its
  // general inverse.
  const AcGePoint3d p = modelToEye.transpose() * display;
  // The axis triad is drawn only when no model load scale is larger than size, that is, for the
  // largest corner symbol.
  if (!(largest > size)) {
    AcGiSubEntityTraits& traits = draw->subEntityTraits();
    const Adesk::UInt16 previous = traits.color();
    traits.setColor(0);
    const AcGePoint3d axes[3] = {{p.x + q, p.y, p.z}, p, {p.x, p.y + q, p.z}};
    const AcGePoint3d head[3] = {
        {p.x + 0.9 * q, p.y + 0.08 * q, p.z}, {p.x + q, p.y, p.z}, {p.x + 0.9 * q, p.y - 0.08 * q, p.z}};
    // A nonzero polyline result counts as failure; the arrowhead is not drawn when the axis lines
    // fail, and the colour is restored before the check raises.
    const bool failed = draw->geometry().polyline(3, axes) || draw->geometry().polyline(3, head);
    traits.setColor(previous);
    CAE_CHECK(!failed);
  }
  return p;
}

void acSymbolInit() {
  // Repeated calls keep the existing table and leave the generation unchanged.
  if (symbolTable) return;
  symbolTable = new std::vector<AcSymbol>(buildTable());
  ++symbolTableGeneration;
}

void acSymbolTerm() {
  // Also runs when no table exists, and the generation still advances.
  delete symbolTable;
  symbolTable = nullptr;
  ++symbolTableGeneration;
}

std::uint64_t acSymbolTableGeneration() { return symbolTableGeneration; }

const AcSymbol* acFindSymbolName(const char* name) {
  if (!symbolTable || !name) return nullptr;
  // A linear search that returns the first symbol whose name matches exactly and case-sensitively.
  for (const AcSymbol& symbol : *symbolTable)
    if (std::strcmp(symbol.Name().Text(), name) == 0) return &symbol;
  return nullptr;
}

double acModelLoadSymbolSize() {
  AnlControl* control = AnlControl::GetCurrent();
  AttLbcCase* loads = control ? control->CurrentLoadCase() : nullptr;
  // A current load case is required; a missing control or load case is a consistency check.
  CAE_CHECK(loads);
  double largest = 0.0;
  for (AttCode code : {AttCode::Gravity, AttCode::Acceleration, AttCode::Spin}) {
    AttBaseLbc* load = loads->GetModelLbc(ToAttType(code));
    // The drawing's model-level loads carry their visual part beside the engine's condition.
    const auto* visual = dynamic_cast<const CaepLbcVis*>(load);
    // Loads that are absent or have no visual part are ignored, so the result is 0 when none of
    // the three loads has one.
    if (visual && visual->Scale() > largest) largest = visual->Scale();
  }
  return largest;
}

void acListSymbolNames(CaeList<CaeString>& names) {
  if (!symbolTable) return;
  // Prepending puts the names into the list in reverse table order, after any names the list
  // already held.
  for (const AcSymbol& symbol : *symbolTable) names.Prepend(new CaeString(symbol.Name()));
}
