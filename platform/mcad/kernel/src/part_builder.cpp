/*
 * Turns a part's feature list into one solid with its faces named by role; TopologyNames then
 * derives the edge and vertex names from those face names. buildSolid walks the features in order.
 * The first must add a box, a cylinder or an extrusion; later solid features are fused or cut
 * through applyBoolean, each run of consecutive holes is cut in one operation by applyHoles, and
 * fillets round edges found by name. A Body carries the solid and its face names, and carryNames
 * moves the names through each OpenCASCADE operation's history. Every refusal is a FeatureError
 * naming the feature, including OpenCASCADE exceptions.
 */
#include "part_builder.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrim_Cylinder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <cmath>

#include "mcadkernel/error.h"
#include "mcadkernel/sizes.h"

namespace mcadkernel {

namespace {

// A solid feature's tool shape with its faces named by role.
struct Tool {
  TopoDS_Shape shape;
  FaceNameMap names;
};

// Each message starts with the feature's name ("slot: the radius ..."), and the error also carries
// the name so callers can tell which feature failed.
[[noreturn]] void fail(const Feature& feature, const std::string& what) {
  throw FeatureError(feature.name, feature.name + ": " + what);
}

// Evaluates one feature's expressions against the part's parameters and turns any KernelError into
// a FeatureError for that feature. The checked getters hand back only values the modeller can
// build. It holds references, so it must not outlive the parameters or the feature.
class Evaluator {
 public:
  Evaluator(const ParameterSet& parameters, const Feature& feature) : parameters_(parameters), feature_(feature) {}

  double operator()(const Expression& e) const {
    try {
      return parameters_.evaluate(e);
    } catch (const KernelError& error) {
      // fail is [[noreturn]], so no value needs returning after it.
      fail(feature_, error.what());
    }
  }
  // A coordinate of a point, within the lengths the modeller builds (mcadkernel/sizes.h).
  double coordinate(const Expression& e, const std::string& what) const {
    double value = (*this)(e);
    if (const std::string problem = coordinateProblem(value); !problem.empty()) fail(feature_, what + " " + problem);
    return value;
  }
  // Each coordinate is checked on its own, so a message names the axis, for example "the corner's
  // x ...".
  gp_Pnt point(const std::array<Expression, 3>& e, const std::string& what) const {
    return gp_Pnt(coordinate(e[0], what + "'s x"), coordinate(e[1], what + "'s y"), coordinate(e[2], what + "'s z"));
  }
  // Components are not bounded here; in this file only direction() uses this, and it keeps just
  // the direction.
  gp_Vec vector(const std::array<Expression, 3>& e) const {
    return gp_Vec((*this)(e[0]), (*this)(e[1]), (*this)(e[2]));
  }
  // A size: positive and within the lengths the modeller builds.
  double positive(const Expression& e, const char* what) const {
    double value = (*this)(e);
    if (const std::string problem = sizeProblem(value); !problem.empty())
      fail(feature_, std::string(what) + " " + problem);
    return value;
  }
  gp_Dir direction(const std::array<Expression, 3>& e, const char* what) const {
    gp_Vec v = vector(e);
    // Anything shorter than Precision::Confusion (1e-7) is refused before gp_Dir, which cannot
    // normalise a null vector. Otherwise the length does not matter: (0, 0, -5) gives the same
    // axis as (0, 0, -1).
    if (v.Magnitude() <= Precision::Confusion()) fail(feature_, std::string(what) + " is a zero vector");
    return gp_Dir(v);
  }

 private:
  const ParameterSet& parameters_;
  const Feature& feature_;
};

std::string roleName(const Feature& feature, const std::string& role) { return feature.name + "/" + role; }

Tool makeBox(const Feature& feature, const BoxFeature& box, const Evaluator& eval) {
  gp_Pnt corner = eval.point(box.corner, "the corner");
  BRepPrimAPI_MakeBox maker(corner, eval.positive(box.size[0], "the size along x"),
                            eval.positive(box.size[1], "the size along y"),
                            eval.positive(box.size[2], "the size along z"));
  Tool tool{maker.Shape(), {}};
  static const char* const kRoles[3][2] = {{"left", "right"}, {"front", "back"}, {"bottom", "top"}};
  for (TopExp_Explorer it(tool.shape, TopAbs_FACE); it.More(); it.Next()) {
    const TopoDS_Face& face = TopoDS::Face(it.Current());
    // The plane's normal is reversed for reversed faces to get the outward normal. Its dominant
    // axis picks the role pair and its sign picks the side: outward (0, 0, -1) gives axis 2,
    // "bottom", and (1, 0, 0) gives "right". Box faces are axis-aligned, so exactly one coordinate
    // passes 0.5.
    gp_Dir normal = BRepAdaptor_Surface(face).Plane().Axis().Direction();
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    for (int axis = 0; axis < 3; ++axis)
      if (std::fabs(normal.Coord(axis + 1)) > 0.5)
        tool.names.Bind(face, roleName(feature, kRoles[axis][normal.Coord(axis + 1) > 0 ? 1 : 0]));
  }
  return tool;
}

// A cylinder with its lateral, bottom and top faces named.
Tool makeCylinder(const Feature& feature, const gp_Ax2& axes, double radius, double height, const char* bottomRole,
                  const char* topRole) {
  // The faces are named from the primitive itself, not by exploration order. The hole tool reuses
  // this function with the roles "mouth" and "bottom".
  BRepPrimAPI_MakeCylinder maker(axes, radius, height);
  Tool tool{maker.Shape(), {}};
  BRepPrim_Cylinder& cylinder = maker.Cylinder();
  tool.names.Bind(cylinder.LateralFace(), roleName(feature, "side"));
  tool.names.Bind(cylinder.BottomFace(), roleName(feature, bottomRole));
  tool.names.Bind(cylinder.TopFace(), roleName(feature, topRole));
  return tool;
}

Tool makeCylinderFeature(const Feature& feature, const CylinderFeature& cylinder, const Evaluator& eval) {
  gp_Ax2 axes(eval.point(cylinder.base, "the base"), eval.direction(cylinder.axis, "the axis"));
  return makeCylinder(feature, axes, eval.positive(cylinder.radius, "the radius"),
                      eval.positive(cylinder.height, "the height"), "bottom", "top");
}

// Places plane coordinates (u, v) in 3D with offset along the normal: XY gives (u, v, offset), YZ
// gives (offset, u, v), and anything else is ZX, giving (v, offset, u). So (1, 2) at offset 10 on
// ZX is (2, 10, 1). In each case u crossed with v equals profileNormal.
gp_Pnt profilePoint(ProfilePlane plane, double offset, double u, double v) {
  switch (plane) {
    case ProfilePlane::XY: return gp_Pnt(u, v, offset);
    case ProfilePlane::YZ: return gp_Pnt(offset, u, v);
    default: return gp_Pnt(v, offset, u);
  }
}

gp_Dir profileNormal(ProfilePlane plane) {
  switch (plane) {
    case ProfilePlane::XY: return gp_Dir(0, 0, 1);
    case ProfilePlane::YZ: return gp_Dir(1, 0, 0);
    default: return gp_Dir(0, 1, 0);
  }
}

// Builds a closed wire from the profile segments, makes a planar face from it, and sweeps the face
// along the plane's normal by the signed height.
Tool makeExtrusion(const Feature& feature, const ExtrudeFeature& extrude, const Evaluator& eval) {
  if (extrude.segments.empty()) fail(feature, "the profile has no segments");
  double offset = eval.coordinate(extrude.offset, "the offset");
  double height = eval(extrude.height);
  // Zero height is refused first, with its own message; the size check then bounds its magnitude.
  if (std::fabs(height) <= Precision::Confusion()) fail(feature, "the height must not be zero");
  // Negative along the plane's normal, a size all the same.
  if (const std::string problem = sizeProblem(std::fabs(height)); !problem.empty())
    fail(feature, "the height's length " + problem);
  auto at = [&](const std::array<Expression, 2>& uv) {
    return profilePoint(extrude.plane, offset, eval.coordinate(uv[0], "the profile's u"),
                        eval.coordinate(uv[1], "the profile's v"));
  };
  gp_Pnt start = at(extrude.start);
  // The last segment ends on this same vertex, so the wire closes topologically and not only
  // within tolerance.
  TopoDS_Vertex first = BRepBuilderAPI_MakeVertex(start);
  TopoDS_Vertex previous = first;
  gp_Pnt previousPoint = start;
  BRepBuilderAPI_MakeWire wire;
  std::vector<TopoDS_Edge> edges;
  for (size_t k = 0; k < extrude.segments.size(); ++k) {
    const ProfileSegment& segment = extrude.segments[k];
    gp_Pnt end = at(segment.end);
    bool last = k + 1 == extrude.segments.size();
    // Closure is tested only on the last segment, whose end must lie within 1e-7 of the start.
    if (last && end.Distance(start) > Precision::Confusion())
      fail(feature, "the profile is not closed: its last segment does not end at its start");
    if (end.Distance(previousPoint) <= Precision::Confusion())
      fail(feature, "segment " + std::to_string(k + 1) + " of the profile has no length");
    TopoDS_Vertex next = last ? first : TopoDS_Vertex(BRepBuilderAPI_MakeVertex(end));
    TopoDS_Edge edge;
    if (segment.kind == ProfileSegment::Kind::Line) {
      edge = BRepBuilderAPI_MakeEdge(previous, next);
    } else {
      // A three-point arc from the previous end, through the through point, to the segment's end.
      // Collinear points leave it not done.
      GC_MakeArcOfCircle arc(previousPoint, at(segment.through), end);
      if (!arc.IsDone()) fail(feature, "arc " + std::to_string(k + 1) + " of the profile is a straight line");
      BRepBuilderAPI_MakeEdge maker(arc.Value(), previous, next);
      if (!maker.IsDone()) fail(feature, "arc " + std::to_string(k + 1) + " of the profile cannot be built");
      edge = maker.Edge();
    }
    wire.Add(edge);
    if (!wire.IsDone()) fail(feature, "segment " + std::to_string(k + 1) + " does not join the profile");
    // The last edge as the wire now holds it is kept, rather than edge, so that prism.Generated
    // can find its side face later.
    edges.push_back(wire.Edge());
    previous = next;
    previousPoint = end;
  }
  // true restricts the face to a plane. The validity check then refuses outlines that cross
  // themselves.
  BRepBuilderAPI_MakeFace face(wire.Wire(), true);
  if (!face.IsDone() || !BRepCheck_Analyzer(face.Face()).IsValid())
    fail(feature, "the profile is not a simple closed outline in its plane");
  // The sign of height picks the direction: height -4 on XY sweeps toward -z.
  BRepPrimAPI_MakePrism prism(face.Face(), gp_Vec(profileNormal(extrude.plane)) * height);
  Tool tool{prism.Shape(), {}};
  // FirstShape is the profile face and LastShape its swept copy, whatever the height's sign. With
  // a negative height, "top" therefore lies below "bottom".
  tool.names.Bind(prism.FirstShape(), roleName(feature, "bottom"));
  tool.names.Bind(prism.LastShape(), roleName(feature, "top"));
  // Side faces follow segment order, so the first segment's face is "side1".
  for (size_t k = 0; k < edges.size(); ++k)
    for (const TopoDS_Shape& side : prism.Generated(edges[k]))
      if (side.ShapeType() == TopAbs_FACE) tool.names.Bind(side, roleName(feature, "side" + std::to_string(k + 1)));
  return tool;
}

// The bounding box's diagonal, or 0 for an empty shape. Hole tolerances, default depths and
// backing-off distances all scale with it.
double diagonalOf(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box);
  return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
}

// The face of solid that the point lies on, or a null face.
TopoDS_Face faceAt(const TopoDS_Shape& solid, const gp_Pnt& point, double tolerance) {
  // Three filters run from cheapest to dearest: the enlarged bounding box, projection onto the
  // surface within tolerance, then classification in the face's bounds. The first face that passes
  // wins, so a point on an edge shared by two faces returns whichever face the explorer reaches
  // first.
  for (TopExp_Explorer it(solid, TopAbs_FACE); it.More(); it.Next()) {
    const TopoDS_Face& face = TopoDS::Face(it.Current());
    Bnd_Box box;
    BRepBndLib::Add(face, box);
    box.Enlarge(tolerance);
    if (box.IsOut(point)) continue;
    GeomAPI_ProjectPointOnSurf projection(point, BRep_Tool::Surface(face));
    if (projection.NbPoints() == 0 || projection.LowerDistance() > tolerance) continue;
    double u = 0, v = 0;
    projection.LowerDistanceParameters(u, v);
    TopAbs_State state = BRepClass_FaceClassifier(face, gp_Pnt2d(u, v), tolerance).State();
    if (state == TopAbs_IN || state == TopAbs_ON) return face;
  }
  return TopoDS_Face();
}

// The point's parameters on the face's surface: exact and cheap on a plane, a projection elsewhere.
gp_Pnt2d parametersOn(const TopoDS_Face& face, const gp_Pnt& point) {
  BRepAdaptor_Surface surface(face, false);
  double u = 0, v = 0;
  if (surface.GetType() == GeomAbs_Plane) {
    ElSLib::Parameters(surface.Plane(), point, u, v);
  } else {
    GeomAPI_ProjectPointOnSurf projection(point, BRep_Tool::Surface(face));
    // When the projection finds no point, the parameters stay (0, 0).
    if (projection.NbPoints() > 0) projection.LowerDistanceParameters(u, v);
  }
  return gp_Pnt2d(u, v);
}

// True when direction goes into the material at a point of a face of a solid (against the face's
// outward normal).
bool pointsInto(const TopoDS_Face& face, const gp_Pnt& point, const gp_Dir& direction) {
  gp_Pnt2d uv = parametersOn(face, point);
  gp_Pnt onSurface;
  gp_Vec du, dv;
  BRepAdaptor_Surface(face, false).D1(uv.X(), uv.Y(), onSurface, du, dv);
  // du crossed with dv is the surface normal at the point; it is reversed below for reversed faces
  // to face outward.
  gp_Vec normal = du.Crossed(dv);
  if (normal.Magnitude() <= Precision::Confusion()) return true;  // degenerate point: leave it to the cut
  if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
  // The direction must point strictly against the normal: a direction tangent to the face has a
  // dot of 0 and is refused. For a top face with normal (0, 0, 1) and direction (0, 0, -1), the
  // dot is -|n|, so the answer is true.
  return normal.Dot(gp_Vec(direction)) < -1e-9 * normal.Magnitude();
}

// Samples the hole's rim at 24 points, one every 15 degrees, in the plane perpendicular to the
// hole's direction. Each sample is taken onto the face's surface by parametersOn and must classify
// strictly inside the face; a point on the boundary fails.
bool circleInsideFace(const TopoDS_Face& face, const gp_Ax2& mouth, double radius, double tolerance) {
  constexpr int kSamples = 24;
  for (int i = 0; i < kSamples; ++i) {
    double angle = 2 * M_PI * i / kSamples;
    gp_Pnt p = mouth.Location().Translated(gp_Vec(mouth.XDirection()) * (radius * std::cos(angle)) +
                                           gp_Vec(mouth.YDirection()) * (radius * std::sin(angle)));
    if (BRepClass_FaceClassifier(face, parametersOn(face, p), tolerance).State() != TopAbs_IN) return false;
  }
  return true;
}

// The cutting cylinder of a hole; it starts a little outside the face so that it never shares the
// face's surface.
Tool makeHoleTool(const Feature& feature, const HoleFeature& hole, const Evaluator& eval, const TopoDS_Shape& solid) {
  gp_Pnt at = eval.point(hole.at, "the point");
  gp_Dir direction = eval.direction(hole.direction, "the direction");
  double diameter = eval.positive(hole.diameter, "the diameter");
  double size = diagonalOf(solid);
  // The tolerance scales with the part: a diagonal of 100 gives 1e-4 + 1e-7.
  double tolerance = 1e-6 * size + Precision::Confusion();
  // Without a depth the hole is a through hole. Twice the diagonal is longer than any path across
  // the part from a point on it.
  double depth = hole.depth ? eval.positive(*hole.depth, "the depth") : 2 * size;
  TopoDS_Face face = faceAt(solid, at, tolerance);
  if (face.IsNull())
    fail(feature, "the point (" + formatNumber(at.X()) + ", " + formatNumber(at.Y()) + ", " + formatNumber(at.Z()) +
                      ") is not on a face of the part");
  if (!pointsInto(face, at, direction)) fail(feature, "the direction does not point into the part");
  if (!circleInsideFace(face, gp_Ax2(at, direction), diameter / 2, tolerance))
    fail(feature, "the hole (diameter " + formatNumber(diameter) + ") does not fit inside its face");
  // The tool starts 1% of the part's size plus one diameter before the point. For a diagonal of
  // 150 and a diameter of 8, backOff is 9.5 and the cylinder is 9.5 + depth long, so the hole
  // bottom still lies depth past the point.
  double backOff = 0.01 * size + diameter;
  gp_Ax2 axes(at.Translated(gp_Vec(direction) * -backOff), direction);
  return makeCylinder(feature, axes, diameter / 2, backOff + depth, "mouth", "bottom");
}

// The one solid of a boolean result, or a clear refusal.
TopoDS_Shape singleSolid(const TopoDS_Shape& result, const std::string& who, const std::string& featureName,
                         Operation operation) {
  std::vector<TopoDS_Shape> solids;
  for (TopExp_Explorer it(result, TopAbs_SOLID); it.More(); it.Next()) solids.push_back(it.Current());
  if (solids.empty()) throw FeatureError(featureName, who + ": leaves no solid");
  if (solids.size() > 1) {
    std::string count = std::to_string(solids.size()) + " separate solids";
    throw FeatureError(featureName, who + (operation == Operation::Union ? ": does not touch the part (" + count + ")"
                                                                         : ": splits the part into " + count));
  }
  return solids.front();
}

using NamedFaces = std::vector<std::pair<TopoDS_Shape, std::string>>;

// The named faces of a shape in the shape's own (deterministic) order.
void appendNamedFaces(NamedFaces& out, const TopoDS_Shape& shape, const FaceNameMap& names) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  // Faces with no name are left out, so they stay unnamed in the result.
  for (int i = 1; i <= faces.Extent(); ++i)
    if (const std::string* name = names.Seek(faces(i))) out.emplace_back(faces(i), *name);
}

// Carries face names from the inputs of an operation to its result, using the operation's history:
// a deleted face drops out, a modified face passes its name to every face it became, and a face the
// operation kept is still in the result under the same name. When two input faces become one (a union
// of touching solids), the earlier input's name wins.
FaceNameMap carryNames(const NamedFaces& before, BRepBuilderAPI_MakeShape& operation, const TopoDS_Shape& result) {
  TopTools_IndexedMapOfShape resultFaces;
  TopExp::MapShapes(result, TopAbs_FACE, resultFaces);
  FaceNameMap after;
  for (const auto& [face, name] : before) {
    // A face that was only modified passes its name to each of its images that is still in the
    // result. The IsBound checks let the earlier entry in before keep a face claimed by two
    // inputs.
    if (operation.IsDeleted(face)) continue;
    const TopTools_ListOfShape& modified = operation.Modified(face);
    if (modified.IsEmpty()) {
      if (resultFaces.Contains(face) && !after.IsBound(face)) after.Bind(face, name);
      continue;
    }
    for (const TopoDS_Shape& image : modified)
      if (image.ShapeType() == TopAbs_FACE && resultFaces.Contains(image) && !after.IsBound(image))
        after.Bind(image, name);
  }
  return after;
}

struct Body {
  TopoDS_Shape solid;
  FaceNameMap names;
};

// The body is the argument and the tools are the tools. Because before lists the body's faces
// first and then each tool's in order, the body's names win where faces merge.
void applyBoolean(Body& body, std::vector<Tool>& tools, Operation operation, const std::string& who,
                  const std::string& featureName) {
  TopTools_ListOfShape arguments, toolShapes;
  arguments.Append(body.solid);
  NamedFaces before;
  appendNamedFaces(before, body.solid, body.names);
  for (Tool& tool : tools) {
    toolShapes.Append(tool.shape);
    appendNamedFaces(before, tool.shape, tool.names);
  }
  std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
  if (operation == Operation::Union)
    op = std::make_unique<BRepAlgoAPI_Fuse>();
  else
    op = std::make_unique<BRepAlgoAPI_Cut>();
  op->SetArguments(arguments);
  op->SetTools(toolShapes);
  op->SetRunParallel(false);
  op->Build();
  // Every throw comes before body is assigned, so a failed operation leaves the body as it was.
  if (!op->IsDone() || op->HasErrors()) throw FeatureError(featureName, who + ": the boolean operation failed");
  TopoDS_Shape solid = singleSolid(op->Shape(), who, featureName, operation);
  body.names = carryNames(before, *op, solid);
  body.solid = solid;
}

// Resolves the edge names against the body as it stands before this fillet, using TopologyNames,
// so "body/right|body/top#2" means an edge of the current solid.
void applyFillet(Body& body, const Feature& feature, const FilletFeature& fillet, const Evaluator& eval) {
  double radius = eval.positive(fillet.radius, "the radius");
  if (fillet.edges.empty()) fail(feature, "no edges to round");
  TopologyNames current(body.solid, body.names, feature.name);
  BRepFilletAPI_MakeFillet maker(body.solid);
  std::vector<TopoDS_Shape> edges;
  for (const std::string& name : fillet.edges) {
    TopoDS_Shape edge = current.resolve(name);
    if (edge.IsNull() || edge.ShapeType() != TopAbs_EDGE) fail(feature, "no edge " + name + " on the part");
    maker.Add(radius, TopoDS::Edge(edge));
    edges.push_back(edge);
  }
  // OpenCASCADE exceptions from Build are swallowed; the IsDone check just after reports every
  // failure the same way, naming the radius.
  try {
    maker.Build();
  } catch (const Standard_Failure&) {}
  if (!maker.IsDone()) fail(feature, "the edges cannot be rounded with radius " + formatNumber(radius));
  TopoDS_Shape solid = singleSolid(maker.Shape(), feature.name, feature.name, Operation::Cut);
  NamedFaces before;
  appendNamedFaces(before, body.solid, body.names);
  FaceNameMap names = carryNames(before, maker, solid);
  // Faces generated from the k-th listed edge become "round<k>", counting from 1, and faces
  // generated at vertices become "corner". Names carried from before take precedence because of
  // the IsBound check.
  for (size_t k = 0; k < edges.size(); ++k)
    for (const TopoDS_Shape& face : maker.Generated(edges[k]))
      if (face.ShapeType() == TopAbs_FACE && !names.IsBound(face))
        names.Bind(face, roleName(feature, "round" + std::to_string(k + 1)));
  TopTools_IndexedMapOfShape vertices;
  TopExp::MapShapes(body.solid, TopAbs_VERTEX, vertices);
  for (int i = 1; i <= vertices.Extent(); ++i)
    for (const TopoDS_Shape& face : maker.Generated(vertices(i)))
      if (face.ShapeType() == TopAbs_FACE && !names.IsBound(face)) names.Bind(face, roleName(feature, "corner"));
  body.solid = solid;
  body.names = std::move(names);
}

bool isSolidFeature(const Feature& feature) {
  return std::holds_alternative<BoxFeature>(feature.shape) || std::holds_alternative<CylinderFeature>(feature.shape) ||
         std::holds_alternative<ExtrudeFeature>(feature.shape);
}

// The caller must ensure isSolidFeature(feature); std::get throws for any other alternative.
Tool makeSolidTool(const Feature& feature, const Evaluator& eval) {
  if (auto* box = std::get_if<BoxFeature>(&feature.shape)) return makeBox(feature, *box, eval);
  if (auto* cylinder = std::get_if<CylinderFeature>(&feature.shape))
    return makeCylinderFeature(feature, *cylinder, eval);
  return makeExtrusion(feature, std::get<ExtrudeFeature>(feature.shape), eval);
}

// A single hole gives "h1"; a group gives "holes h1 to h4".
std::string holeGroupName(const std::vector<const Feature*>& holes) {
  if (holes.size() == 1) return holes.front()->name;
  return "holes " + holes.front()->name + " to " + holes.back()->name;
}

// Consecutive holes are cut in one boolean operation: far cheaper than one operation per hole on a
// part with many holes. Each hole is checked against the solid as it was before the group; a hole that
// starts on a face made by an earlier hole of the group ends the group there.
size_t applyHoles(Body& body, const std::vector<Feature>& features, size_t first, const ParameterSet& parameters) {
  std::vector<Tool> tools;
  std::vector<const Feature*> holes;
  size_t k = first;
  for (; k < features.size(); ++k) {
    const auto* hole = std::get_if<HoleFeature>(&features[k].shape);
    if (!hole) break;
    Evaluator eval(parameters, features[k]);
    try {
      tools.push_back(makeHoleTool(features[k], *hole, eval, body.solid));
    } catch (const KernelError&) {
      // An error on the group's first hole propagates. On a later hole the group stops there and
      // that hole starts the next group, checked against the solid with this group cut, where its
      // error, if it remains, is reported.
      if (holes.empty()) throw;
      break;  // checked again against the solid with the group cut
    }
    holes.push_back(&features[k]);
  }
  // holes is not empty here, since the first hole either succeeded or rethrew. A failed cut is
  // reported under the first hole's name. Returns the index of the first feature not yet applied.
  applyBoolean(body, tools, Operation::Cut, holeGroupName(holes), holes.front()->name);
  return k;
}

}  // namespace

// With no features the loop does not run, and the result holds a null solid.
BuiltSolid buildSolid(const std::vector<Feature>& features, const ParameterSet& parameters) {
  Body body;
  size_t k = 0;
  try {
    while (k < features.size()) {
      const Feature& feature = features[k];
      Evaluator eval(parameters, feature);
      if (body.solid.IsNull()) {
        // The first feature must add a box, a cylinder or an extrusion with op union; a hole or
        // fillet has nothing to work on yet.
        if (!isSolidFeature(feature) || feature.operation != Operation::Union)
          fail(feature, "the first feature of a part must add a box, a cylinder or an extrusion");
        Tool tool = makeSolidTool(feature, eval);
        body.solid = tool.shape;
        body.names = tool.names;
        ++k;
      } else if (isSolidFeature(feature)) {
        std::vector<Tool> tools{makeSolidTool(feature, eval)};
        applyBoolean(body, tools, feature.operation, feature.name, feature.name);
        ++k;
      } else if (std::holds_alternative<HoleFeature>(feature.shape)) {
        // applyHoles moves k past the whole group itself.
        k = applyHoles(body, features, k, parameters);
      } else {
        // Any other feature is taken as a fillet; std::get throws if it is not one.
        applyFillet(body, feature, std::get<FilletFeature>(feature.shape), eval);
        ++k;
      }
    }
  } catch (const Standard_Failure& failure) {
    // k names the feature being built when OpenCASCADE threw. Inside a hole group this is the
    // group's first hole, because applyHoles returns k only when it finishes.
    std::string name = k < features.size() ? features[k].name : std::string("part");
    throw FeatureError(name, name + ": the geometry cannot be built (" + failure.GetMessageString() + ")");
  }
  BuiltSolid built;
  built.solid = body.solid;
  // Only the final face names are passed on; TopologyNames derives the edge and vertex names from
  // them and from the solid.
  built.names = std::make_shared<const TopologyNames>(body.solid, body.names, "part");
  return built;
}

}  // namespace mcadkernel
