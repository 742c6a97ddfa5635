/*
 * Tests how a part names its subshapes: a face by its feature and side ("plate/top"), an edge by
 * its two faces joined with '|', and a vertex by its faces joined with '&'. Split faces get "#n"
 * ordinals and edges or vertices sharing the same faces get ":n" ordinals. Each test builds a part
 * from part-file text or a shipped file, resolves names to shapes and checks the shapes with the
 * shared bounds and centroid helpers. Several tests edit parameters or features and then check
 * that names still resolve, resolve to null once their shape is gone, or come back after the edit
 * is undone. The checks lean on two rules: resolve gives a null shape for any name that names
 * nothing, and nameOf gives back the canonical name.
 */
#include <gtest/gtest.h>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_test_helpers.h"

using kerneltest::bounds;
using kerneltest::centroid;
using kerneltest::cylinderRadius;
using kerneltest::extremeFace;
using kerneltest::kPlate;
using kerneltest::partFrom;
using kerneltest::surfaceType;

namespace {

// The box spans x 1..11, y 2..22 and z 3..33, so each low side sits at the corner coordinate and
// each high side at corner plus size; for example b/top is at 3 + 30 = 33.
TEST(Naming, BoxFacesAreNamedByTheirSide) {
  auto part = partFrom("part b\nbox b corner=(1, 2, 3) size=(10, 20, 30)\n");
  struct Case {
    const char* name;
    int axis;  // 0 x, 1 y, 2 z
    double coordinate;
  };
  const Case cases[] = {{"b/left", 0, 1},  {"b/right", 0, 11}, {"b/front", 1, 2},
                        {"b/back", 1, 22}, {"b/bottom", 2, 3}, {"b/top", 2, 33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopoDS_Shape face = part->resolve(c.name);
    ASSERT_FALSE(face.IsNull());
    auto b = bounds(face);
    // A flat face square to the axis has the same minimum (b[axis]) and maximum (b[axis + 3])
    // along it, so both must equal the side's coordinate.
    EXPECT_NEAR(b[c.axis], c.coordinate, 1e-6);
    EXPECT_NEAR(b[c.axis + 3], c.coordinate, 1e-6);
  }
  // A box has 6 faces, 12 edges and 8 vertices; the counts show that every subshape gets exactly
  // one name.
  EXPECT_EQ(part->faceNames().size(), 6u);
  EXPECT_EQ(part->edgeNames().size(), 12u);
  EXPECT_EQ(part->vertexNames().size(), 8u);
  // An edge name given in its canonical face order round-trips unchanged through resolve and
  // nameOf.
  EXPECT_EQ(part->nameOf(part->resolve("b/front|b/top")), "b/front|b/top");
  // The three faces back, right and top meet only at the far corner, (1 + 10, 2 + 20, 3 + 30) =
  // (11, 22, 33).
  auto corner = bounds(part->resolve("b/back&b/right&b/top"));
  EXPECT_NEAR(corner[0], 11, 1e-6);
  EXPECT_NEAR(corner[1], 22, 1e-6);
  EXPECT_NEAR(corner[2], 33, 1e-6);
}

TEST(Naming, EveryNameIsUniqueAndResolvesToItsOwnSubshape) {
  // The counts are compared with OpenCASCADE's own maps of distinct faces, edges and vertices, so
  // equal totals plus unique names mean one name per subshape.
  auto part = mcadkernel::readPartFile(kestrum::test::sourcePath("data/parts/bracket.part"));
  TopTools_IndexedMapOfShape faces, edges, vertices;
  TopExp::MapShapes(part->shape(), TopAbs_FACE, faces);
  TopExp::MapShapes(part->shape(), TopAbs_EDGE, edges);
  TopExp::MapShapes(part->shape(), TopAbs_VERTEX, vertices);
  std::vector<std::string> names = part->faceNames();
  // The face, edge and vertex names are gathered into one list so that the uniqueness check spans
  // all three kinds.
  for (auto list : {part->edgeNames(), part->vertexNames()}) names.insert(names.end(), list.begin(), list.end());
  EXPECT_EQ(names.size(), static_cast<size_t>(faces.Extent() + edges.Extent() + vertices.Extent()));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  for (const std::string& name : names) {
    TopoDS_Shape shape = part->resolve(name);
    ASSERT_FALSE(shape.IsNull()) << name;
    EXPECT_EQ(part->nameOf(shape), name);
    // A name containing "/face" is one the kernel gives to a face it could not trace to a feature
    // side; the bracket must have none.
    EXPECT_EQ(name.find("/face"), std::string::npos) << "a face without history: " << name;
  }
  for (const char* expected : {"base/top", "upright/right", "inner/round1", "mount/side", "bolt/side"})
    EXPECT_TRUE(std::find(names.begin(), names.end(), expected) != names.end()) << expected;
}

TEST(Naming, SurvivingFacesKeepTheirNamesAcrossEdits) {
  auto part = partFrom(kPlate);
  // The edits build on each other: after all four the plate is L 90, W 300, T 25 with a 12 mm
  // hole.
  const std::vector<std::pair<const char*, double>> edits = {{"T", 25}, {"L", 90}, {"D", 12}, {"W", 300}};
  for (const auto& [parameter, value] : edits) {
    SCOPED_TRACE(std::string(parameter) + " = " + std::to_string(value));
    part->setParameterValue(parameter, value);
    // The values are read back from the part rather than taken from the edit, because the other
    // three parameters keep their earlier edits.
    double l = part->parameters().value("L"), w = part->parameters().value("W");
    double t = part->parameters().value("T"), d = part->parameters().value("D");
    // Whatever the sizes, the faces with the highest centroid in z, x and y must still carry their
    // side names, showing that names follow the geometry's role and not its build order.
    EXPECT_EQ(extremeFace(*part, 2), "plate/top");
    EXPECT_EQ(extremeFace(*part, 0), "plate/right");
    EXPECT_EQ(extremeFace(*part, 1), "plate/back");
    EXPECT_NEAR(bounds(part->resolve("plate/top"))[5], t, 1e-6);
    TopoDS_Shape side = part->resolve("hole1/side");
    ASSERT_EQ(surfaceType(side), GeomAbs_Cylinder);
    // The hole's side is a cylinder of radius D / 2; after the D = 12 edit that is 6.
    EXPECT_NEAR(cylinderRadius(side), d / 2, 1e-9);
    // The hole's upper rim is the edge between the top and the hole.
    auto rim = bounds(part->resolve("hole1/side|plate/top"));
    EXPECT_NEAR(rim[2], t, 1e-6);
    // The hole is placed at (L/2, W/2), so the rim's bounding box is centred there; at L = 90 the
    // centre x is 45.
    EXPECT_NEAR(0.5 * (rim[0] + rim[3]), l / 2, 1e-6);
    EXPECT_NEAR(0.5 * (rim[1] + rim[4]), w / 2, 1e-6);
    // A closed cylindrical face meets itself along its seam, so that edge is named with the same
    // face twice.
    EXPECT_FALSE(part->resolve("hole1/side|hole1/side").IsNull());  // the seam
    EXPECT_TRUE(part->resolve("hole1/bottom").IsNull());            // a through hole has no floor
  }
}

TEST(Naming, RemovedFaceIsStaleAndComesBackWhenTheEditIsUndone) {
  // A cap covering the base's top completely removes base/top; a shorter cap leaves part of it.
  auto part = partFrom(R"(part capped
param C = 60
box base corner=(0, 0, 0) size=(100, 50, 10)
box cap corner=(0, 0, 10) size=(C, 50, 5)
)");
  // The cap covers x 0..60 of the 100 mm base, so base/top is left as the strip from x 60 to 100.
  TopoDS_Shape top = part->resolve("base/top");
  ASSERT_FALSE(top.IsNull());
  EXPECT_NEAR(bounds(top)[0], 60, 1e-6);
  // The cap's right wall at x = C stands on the remaining strip, giving an edge between the two
  // faces.
  ASSERT_FALSE(part->resolve("base/top|cap/right").IsNull());

  // With C = 100 the cap covers the whole base top, so the face and every edge named from it go
  // stale and resolve to null.
  part->setParameterValue("C", 100);
  EXPECT_TRUE(part->resolve("base/top").IsNull());
  EXPECT_TRUE(part->resolve("base/top|cap/right").IsNull());
  EXPECT_FALSE(part->resolve("cap/top").IsNull());

  part->setParameterValue("C", 60);  // undo
  TopoDS_Shape back = part->resolve("base/top");
  ASSERT_FALSE(back.IsNull());
  EXPECT_NEAR(bounds(back)[0], 60, 1e-6);
  // Back at C = 60 the strip is 40 by 50, area 2000, the same face as before the edit.
  EXPECT_NEAR(kerneltest::area(back), 40 * 50, 1e-6);
  EXPECT_FALSE(part->resolve("base/top|cap/right").IsNull());

  // Removing a feature makes its names stale; putting it back restores them.
  auto hole = partFrom(kPlate);
  // The feature is copied before removal, so the exact same definition can be added back and its
  // names checked to return.
  mcadkernel::Feature saved = *hole->findFeature("hole1");
  hole->removeFeature("hole1");
  EXPECT_TRUE(hole->resolve("hole1/side").IsNull());
  EXPECT_TRUE(hole->resolve("hole1/side|plate/top").IsNull());
  hole->addFeature(saved);
  // The restored hole has the kPlate diameter 30, radius 15.
  EXPECT_NEAR(cylinderRadius(hole->resolve("hole1/side")), 15, 1e-9);
}

TEST(Naming, SplitFacesGetOrdinalsInCentroidOrder) {
  // The slot spans x X..X+20, runs past both sides of the 50 mm width and cuts from z 5 to 15, so
  // it splits the 10 mm thick base's top into two pieces.
  auto part = partFrom(R"(part slotted
param X = 40
box base corner=(0, 0, 0) size=(100, 50, 10)
box slot op=cut corner=(X, -1, 5) size=(20, 52, 10)
)");
  // The X values change which piece is larger (at 40 both are 40 wide, at 10 the left piece is 10
  // and the right one 70), so ordinals must come from centroid order and not from size.
  for (double x : {40.0, 41.0, 10.0, 70.0}) {
    SCOPED_TRACE("X = " + std::to_string(x));
    part->setParameterValue("X", x);
    EXPECT_TRUE(part->resolve("base/top").IsNull());
    TopoDS_Shape first = part->resolve("base/top#1"), second = part->resolve("base/top#2");
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    // Piece #1 is the one at lower x: for X = 10 it spans 0..10 and #2 spans 30..100.
    EXPECT_NEAR(bounds(first)[0], 0, 1e-6);
    EXPECT_NEAR(bounds(first)[3], x, 1e-6);
    EXPECT_NEAR(bounds(second)[0], x + 20, 1e-6);
    EXPECT_NEAR(bounds(second)[3], 100, 1e-6);
    // Exactly two pieces exist, so a third ordinal names nothing.
    EXPECT_TRUE(part->resolve("base/top#3").IsNull());
    // The slot's walls face each other; each meets one side of the split top.
    EXPECT_FALSE(part->resolve("base/top#1|slot/left").IsNull());
    EXPECT_FALSE(part->resolve("base/top#2|slot/right").IsNull());
  }
}

TEST(Naming, EdgesAndVerticesSharingFacesGetOrdinalsInPositionOrder) {
  // A cylinder cut in half along its axis: the flat cut face meets the curved side in two lines. (The
  // half kept is the one without the cylinder's seam, so that its side stays one face.)
  auto part = partFrom(R"(part half
cylinder rod base=(0, 0, 0) axis=(0, 0, 1) radius=10 height=40
box cutter op=cut corner=(0, -20, -1) size=(20, 40, 42)
)");
  TopoDS_Shape first = part->resolve("cutter/left|rod/side:1");
  TopoDS_Shape second = part->resolve("cutter/left|rod/side:2");
  ASSERT_FALSE(first.IsNull());
  ASSERT_FALSE(second.IsNull());
  // Two edges share the same pair of faces, so the name without an ordinal is ambiguous and
  // resolves to null.
  EXPECT_TRUE(part->resolve("cutter/left|rod/side").IsNull());
  // Ordinals follow position: the edge at y = -10 is :1 and the edge at y = 10 is :2.
  EXPECT_NEAR(centroid(first).Y(), -10, 1e-6);
  EXPECT_NEAR(centroid(second).Y(), 10, 1e-6);
  // The cut face, the side and the top meet at two points, (0, -10, 40) and (0, 10, 40); the lower
  // y gets :1.
  TopoDS_Shape lowTop = part->resolve("cutter/left&rod/side&rod/top:1");
  TopoDS_Shape highTop = part->resolve("cutter/left&rod/side&rod/top:2");
  ASSERT_FALSE(lowTop.IsNull());
  ASSERT_FALSE(highTop.IsNull());
  EXPECT_NEAR(centroid(lowTop).Y(), -10, 1e-6);
  EXPECT_NEAR(centroid(highTop).Z(), 40, 1e-6);
  EXPECT_NEAR(centroid(highTop).Y(), 10, 1e-6);
}

// The name with its faces in the reverse order (a vertex's also turned by one), its ordinal kept:
// "a|b:2" gives "b|a:2", "a&b&c" gives "c&b&a" and "b&c&a".
std::vector<std::string> Reordered(const std::string& name) {
  // A name containing any '|' is taken as an edge name and split on '|'; every other name is split
  // on '&'.
  const char separator = name.find('|') != std::string::npos ? '|' : '&';
  std::string base = name, ordinal;
  // The ordinal is split at the last colon and keeps its colon, so "a|b:2" gives the base "a|b"
  // and the ordinal ":2", which are rejoined in that order.
  if (const std::size_t colon = name.rfind(':'); colon != std::string::npos) {
    base = name.substr(0, colon);
    ordinal = name.substr(colon);
  }
  std::vector<std::string> faces;
  std::stringstream in(base);
  // getline yields no empty final field after a trailing separator, so the next line adds it; "a|"
  // becomes {"a", ""} and its reversal "|a".
  for (std::string face; std::getline(in, face, separator);) faces.push_back(face);
  if (!base.empty() && base.back() == separator) faces.push_back("");
  auto joined = [&](const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? std::string(1, separator) : "") + parts[i];
    return text + ordinal;
  };
  std::vector<std::string> reordered{joined(std::vector<std::string>(faces.rbegin(), faces.rend()))};
  // Only a vertex gets the extra rotation by one, {a, b, c} to {b, c, a}; for an edge of two faces
  // the reversal already gives the only other order.
  if (separator == '&') {
    std::rotate(faces.begin(), faces.begin() + 1, faces.end());
    reordered.push_back(joined(faces));
  }
  return reordered;
}

// An edge is named by its faces, a vertex by the faces around it, in their names' order; typed in
// any other order they name the same edge or vertex (they named nothing). Every edge and vertex of
// parts with seams, ordinals and three-face corners, each face order tried.
TEST(Naming, AnEdgeOrVertexIsFoundWithItsFacesInAnyOrder) {
  // The three parts cover a seam edge (the plate's hole), multi-face corners (the bracket) and
  // ":n" ordinals (the halved rod).
  const std::unique_ptr<mcadkernel::Part> parts[] = {
      mcadkernel::readPartFile(kestrum::test::sourcePath("data/parts/plate_with_hole.part")),
      mcadkernel::readPartFile(kestrum::test::sourcePath("data/parts/bracket.part")),
      partFrom("part half\ncylinder rod base=(0, 0, 0) axis=(0, 0, 1) radius=10 height=40\n"
               "box cutter op=cut corner=(0, -20, -1) size=(20, 40, 42)\n")};
  int reorderedNames = 0;
  for (const auto& part : parts) {
    std::vector<std::string> names = part->edgeNames();
    for (const std::string& vertex : part->vertexNames()) names.push_back(vertex);
    for (const std::string& name : names) {
      const TopoDS_Shape named = part->resolve(name);
      ASSERT_FALSE(named.IsNull()) << name;
      for (const std::string& other : Reordered(name)) {
        SCOPED_TRACE(name + " as " + other);
        const TopoDS_Shape found = part->resolve(other);
        ASSERT_FALSE(found.IsNull());
        // IsSame checks that the reordered name gives the very same subshape, and nameOf that it
        // maps back to the canonical spelling.
        EXPECT_TRUE(found.IsSame(named));
        EXPECT_EQ(part->nameOf(found), name);
        // Only names whose reordering differs from the original are counted, so the final check
        // shows the loop did test some other orders.
        reorderedNames += other != name;
      }
    }
  }
  EXPECT_GT(reorderedNames, 0);
  // Faces that are not the edge's, or one face too many, still name nothing.
  const auto& plate = parts[0];
  // Top and bottom never meet; three faces are too many for an edge; no ninth rim edge exists; two
  // faces are too few for a vertex; and a trailing '|' leaves an empty face name.
  for (const char* nothing : {"plate/top|plate/bottom", "plate/front|plate/top|plate/left", "plate/top|hole1/side:9",
                              "plate/top&plate/front", "plate/top|"})
    EXPECT_TRUE(plate->resolve(nothing).IsNull()) << nothing;
}

TEST(Naming, ExtrusionSidesFollowTheProfileOrder) {
  // The profile goes (0,0) to (20,0), then an arc through (25,5) to (20,10), then to (0,10) and
  // back to (0,0); the sides are numbered in that order.
  auto part = partFrom(
      "part e\nextrude e plane=xy height=3 start=(0, 0) line=(20, 0) arc=(25, 5, 20, 10) line=(0, 10) line=(0, 0)\n");
  struct Case {
    const char* name;
    GeomAbs_SurfaceType type;
    double x, y;  // centroid in the plane
  };
  // Each straight side's centroid is its segment's midpoint, for example side1 at (10, 0); the arc
  // bulges past x = 20 and is symmetric about y = 5.
  const Case cases[] = {{"e/side1", GeomAbs_Plane, 10, 0},
                        {"e/side2", GeomAbs_Cylinder, 0, 5},  // x: beyond the straight sides
                        {"e/side3", GeomAbs_Plane, 10, 10},
                        {"e/side4", GeomAbs_Plane, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TopoDS_Shape face = part->resolve(c.name);
    ASSERT_FALSE(face.IsNull());
    EXPECT_EQ(surfaceType(face), c.type);
    EXPECT_NEAR(centroid(face).Y(), c.y, 1e-6);
    if (c.type == GeomAbs_Plane)
      EXPECT_NEAR(centroid(face).X(), c.x, 1e-6);
    else
      EXPECT_GT(centroid(face).X(), 20);
  }
  // With height 3 on the xy plane the top lies at z = 3 and the bottom at z = 0.
  EXPECT_NEAR(bounds(part->resolve("e/top"))[2], 3, 1e-6);
  EXPECT_NEAR(bounds(part->resolve("e/bottom"))[5], 0, 1e-6);
}

}  // namespace
