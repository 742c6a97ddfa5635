// Display lists: what an entity's drawing records, with which colours, and when it is redrawn.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "arx/dbdatabase.h"
#include "arx/dbsymtb.h"
#include "arx/gidisplay.h"
#include "test_solid.h"

namespace {

// Draws a polyline in the traits colour, then a green quad shell (edge colours given, face
// colour by block) and a 2 x 3 mesh; `badShell` adds a shell whose list points past its vertices.
class Sketch : public AcDbEntity {
 public:
  // The class is registered under the name given to ACRX_CONS_DEFINE_MEMBERS below.
  ACRX_DECLARE_MEMBERS(Sketch);
  bool badShell = false;
  // The primitives are emitted in the order polyline, shell, mesh, which fixes their indices 0, 1
  // and 2 in the tests.
  Adesk::Boolean worldDraw(AcGiWorldDraw* draw) override {
    AcGePoint3d line[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    draw->geometry().polyline(3, line);
    // The colour is restored after the shell, so the mesh is drawn in the entity's colour again,
    // as the first test expects at index 2.
    Adesk::UInt16 saved = draw->subEntityTraits().color();
    draw->subEntityTraits().setColor(3);
    AcGePoint3d quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The face list starts with a vertex count: 4, then indices 0 to 3 into quad.
    Adesk::Int32 faces[5] = {4, 0, 1, 2, 3};
    // Colour 0 is by block; the list records it as the entity's colour, so {1, 2, 0, 4} drawn for
    // an entity of colour 5 becomes {1, 2, 5, 4}.
    short edgeColors[4] = {1, 2, 0, 4};
    short faceColors[1] = {0};
    AcGiEdgeData edges;
    edges.setColors(edgeColors);
    AcGiFaceData face;
    face.setColors(faceColors);
    draw->geometry().shell(4, quad, 5, faces, &edges, &face);
    draw->subEntityTraits().setColor(saved);
    // Two rows of three points at z = 1, row by row, as mesh(2, 3, ...) reads them.
    AcGePoint3d grid[6] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 1, 1}, {1, 1, 1}, {2, 1, 1}};
    draw->geometry().mesh(2, 3, grid);
    if (badShell) {
      // This face names vertex 9 of a 4-vertex shell, so the list must refuse the whole shell.
      Adesk::Int32 wrong[4] = {3, 0, 1, 9};
      draw->geometry().shell(4, quad, 4, wrong);
    }
    // Returning true says the world drawing is complete, so no viewport drawing is asked for.
    return true;
  }
};
ACRX_CONS_DEFINE_MEMBERS(Sketch, AcDbEntity, "KESTRUM_TEST_SKETCH")

// Draws one line in the world and, when its world drawing says it is incomplete, a second line
// per viewport, noting the viewport it was drawn for and the colour it started with.
class ViewDependent : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(ViewDependent);
  // The value worldDraw returns; false makes the list call viewportDraw.
  bool worldComplete = false;
  // Counts and values seen by viewportDraw, which the parameterised test checks.
  int viewportDraws = 0;
  Adesk::Int32 viewportSeen = 0;
  Adesk::UInt16 colorSeen = 0;
  Adesk::Boolean worldDraw(AcGiWorldDraw* draw) override {
    AcGePoint3d line[2] = {{0, 0, 0}, {1, 0, 0}};
    draw->geometry().polyline(2, line);
    draw->subEntityTraits().setColor(4);  // left set: the viewport drawing must not inherit it
    return worldComplete;
  }
  void viewportDraw(AcGiViewportDraw* draw) override {
    ++viewportDraws;
    viewportSeen = draw->viewport().viewportId();
    // This must read the entity's colour and not the 4 that worldDraw left set.
    colorSeen = draw->subEntityTraits().color();
    AcGePoint3d line[2] = {{0, 0, 0}, {0, 1, 0}};
    draw->geometry().polyline(2, line);
  }
};
ACRX_CONS_DEFINE_MEMBERS(ViewDependent, AcDbEntity, "KESTRUM_TEST_VIEW_DEPENDENT")

class DisplayListTest : public ::testing::Test {
 protected:
  template <class T>
  AcDbObjectId add(T* entity, Adesk::UInt16 color = 256) {
    entity->setColorIndex(color);
    AcDbObjectId id;
    db_.addAcDbObject(id, entity);
    // The entity is owned by model space and closed so the display list can open and draw it.
    entity->setOwnerId(db_.modelSpaceId());
    entity->close();
    return id;
  }
  AcDbDatabase db_;
};

TEST_F(DisplayListTest, RecordsEachPrimitiveWithResolvedColours) {
  AcDbObjectId id = add(new Sketch(), 5);
  AcGiDisplayList list(&db_);
  list.regenerate();
  const std::vector<AcGiPrimitive>& primitives = list.primitivesOf(id);
  // Exactly the polyline, the shell and the mesh.
  ASSERT_EQ(primitives.size(), 3u);

  EXPECT_EQ(primitives[0].kind, AcGiPrimitive::kPolyline);
  EXPECT_EQ(primitives[0].color, 5);  // the traits start at the entity's colour
  EXPECT_EQ(primitives[0].points.size(), 3u);

  const AcGiPrimitive& shell = primitives[1];
  EXPECT_EQ(shell.kind, AcGiPrimitive::kShell);
  EXPECT_EQ(shell.color, 3);
  EXPECT_EQ(shell.faceList, (std::vector<Adesk::Int32>{4, 0, 1, 2, 3}));
  EXPECT_EQ(shell.edgeColors, (std::vector<short>{1, 2, 5, 4}));  // by block becomes the entity's colour
  EXPECT_EQ(shell.faceColors, (std::vector<short>{5}));
  // No edge visibility was given, so none is recorded.
  EXPECT_TRUE(shell.edgeVisibility.empty());

  EXPECT_EQ(primitives[2].kind, AcGiPrimitive::kMesh);
  EXPECT_EQ(primitives[2].rows, 2u);
  EXPECT_EQ(primitives[2].columns, 3u);
  EXPECT_EQ(primitives[2].color, 5);  // restored after the shell
}

TEST_F(DisplayListTest, ByLayerTakesTheLayerColourAndBadShellsAreLeftOut) {
  AcDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(acdbOpenObject(layer, db_.layerZero(), AcDb::kForWrite), Acad::eOk);
  // Layer 0 gets colour 6, which a ByLayer entity must show.
  layer->setColorIndex(6);
  layer->close();
  auto* sketch = new Sketch();
  sketch->badShell = true;
  AcDbObjectId id = add(sketch);
  AcGiDisplayList list(&db_);
  list.regenerate();
  const std::vector<AcGiPrimitive>& primitives = list.primitivesOf(id);
  ASSERT_EQ(primitives.size(), 3u);  // the shell pointing past its vertices is not recorded
  EXPECT_EQ(primitives[0].color, 6);
}

TEST_F(DisplayListTest, UpdateRedrawsOnlyNewFlaggedAndErasedEntities) {
  AcDbObjectId first = add(new Sketch(), 1);
  AcDbObjectId second = add(new Sketch(), 2);
  AcGiDisplayList list(&db_);
  list.update();
  EXPECT_EQ(list.drawCount(first), 1);
  EXPECT_EQ(list.drawCount(second), 1);

  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, second, AcDb::kForWrite), Acad::eOk);
  entity->setColorIndex(4);
  // Flagging the graphics as modified is what makes update redraw this entity.
  entity->recordGraphicsModified();
  entity->close();
  AcDbObjectId third = add(new Sketch(), 3);
  list.update();
  // first was neither flagged nor new, so update leaves its drawing as it was.
  EXPECT_EQ(list.drawCount(first), 1);
  EXPECT_EQ(list.drawCount(second), 2);
  EXPECT_EQ(list.drawCount(third), 1);
  EXPECT_EQ(list.primitivesOf(second)[0].color, 4);

  ASSERT_EQ(acdbOpenObject(entity, first, AcDb::kForWrite), Acad::eOk);
  entity->erase();
  entity->close();
  list.update();
  // An erased entity's primitives are dropped.
  EXPECT_TRUE(list.primitivesOf(first).empty());
  EXPECT_EQ(list.drawCount(second), 2);  // the flag was cleared by the last drawing
  list.regenerate();
  // regenerate redraws every entity whatever its flag.
  EXPECT_EQ(list.drawCount(second), 3);
}

TEST_F(DisplayListTest, SolidsAreRecordedAsTheirTriangulation) {
  AcDbObjectId id = addSolid(db_, BRepPrimAPI_MakeBox(10, 20, 30).Shape(), 1);
  AcGiDisplayList list(&db_);
  list.regenerate();
  const std::vector<AcGiPrimitive>& primitives = list.primitivesOf(id);
  ASSERT_EQ(primitives.size(), 1u);
  const AcGiPrimitive& shell = primitives[0];
  EXPECT_EQ(shell.kind, AcGiPrimitive::kShell);
  EXPECT_EQ(shell.color, 1);
  ASSERT_FALSE(shell.faceList.empty());
  // Triangles only, every vertex on the box's surface, the whole area covered.
  double area = 0;
  // Each triangle takes four entries: the count 3, then three vertex indices.
  for (std::size_t i = 0; i < shell.faceList.size(); i += 4) {
    ASSERT_EQ(shell.faceList[i], 3);
    const AcGePoint3d& a = shell.points[static_cast<std::size_t>(shell.faceList[i + 1])];
    const AcGePoint3d& b = shell.points[static_cast<std::size_t>(shell.faceList[i + 2])];
    const AcGePoint3d& c = shell.points[static_cast<std::size_t>(shell.faceList[i + 3])];
    area += (b - a).crossProduct(c - a).length() / 2;
  }
  // The exact surface area of the box: 2 (200 + 600 + 300) = 2200.
  EXPECT_NEAR(area, 2 * (10 * 20 + 20 * 30 + 10 * 30), 1e-6);
}

// The triangulation is bounded by the solid's own size whatever its size or proportions, and a
// solid whose placement is not a finite transform is not drawn (it would never finish).
TEST_F(DisplayListTest, SolidTriangulationIsBoundedWhateverTheSolid) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // SetValues takes the 3 x 4 matrix by rows: a is the (0,0) entry and t the x translation; with a
  // = 1 and t = 0 the placement is the identity.
  auto placedBy = [](const TopoDS_Shape& shape, double a, double t) {
    gp_Trsf move;
    move.SetValues(a, 0, 0, t, 0, 1, 0, 0, 0, 0, 1, 0);
    return shape.Moved(TopLoc_Location(move));
  };
  auto cylinder = [](double radius, double height) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), radius, height).Shape();
  };
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
  struct Case {
    const char* name;
    TopoDS_Shape shape;
    bool drawn;
  };
  const Case cases[] = {
      {"box", box, true},
      {"huge box", BRepPrimAPI_MakeBox(1e9, 1e9, 1e9).Shape(), true},
      {"small cylinder", cylinder(1e-3, 1e-3), true},
      {"huge cylinder", cylinder(1e9, 1e9), true},
      {"needle", cylinder(1e-3, 1e6), true},
      {"disc", cylinder(1e6, 1e-3), true},
      {"NaN translation", placedBy(box, 1, kNaN), false},
      {"NaN rotation", placedBy(box, kNaN, 0), false},
      {"NaN-placed cylinder", placedBy(cylinder(5, 10), 1, kNaN), false},
      {"cylinder rotated by NaN", placedBy(cylinder(5, 10), kNaN, 0), false},
      {"cylinder placed far off", placedBy(cylinder(5, 10), 1, 1e300), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbObjectId id = addSolid(db_, c.shape, 1);
    AcGiDisplayList list(&db_);
    list.regenerate();
    const std::vector<AcGiPrimitive>& primitives = list.primitivesOf(id);
    if (!c.drawn) {
      EXPECT_TRUE(primitives.empty());
      continue;
    }
    ASSERT_EQ(primitives.size(), 1u);
    const std::size_t triangles = primitives[0].faceList.size() / 4;
    // A box needs at least 12 triangles (six faces of two); the upper bound keeps the
    // triangulation bounded whether the solid is tiny, huge or thin.
    EXPECT_GE(triangles, 12u);
    EXPECT_LE(triangles, 20000u);
    for (const AcGePoint3d& p : primitives[0].points)
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
}

// A solid is triangulated again only when its shape changed: redraws, view and colour changes
// reuse the triangulation, and what is shown is what a fresh list draws of the same drawing.
TEST_F(DisplayListTest, ASolidIsTriangulatedAgainOnlyWhenItsShapeChanged) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
  gp_Trsf shift;
  shift.SetTranslation(gp_Vec(100, 0, 0));
  // Every change is followed by recordGraphicsModified, even one that changes nothing, so the
  // cases test whether a redraw that reuses the shape also reuses the triangulation.
  auto withSolid = [&](AcDbObjectId id, const std::function<void(TestSolid&)>& change) {
    TestSolid* solid = nullptr;
    ASSERT_EQ(acdbOpenObject(solid, id, AcDb::kForWrite), Acad::eOk);
    change(*solid);
    solid->recordGraphicsModified();
    solid->close();
  };
  struct Case {
    const char* name;
    std::function<void(AcDbObjectId, AcGiDisplayList&)> step;
    // Counts the triangulations since the list was built, the first regenerate included.
    int triangulations;
  };
  const Case cases[] = {
      {"regenerated again", [](AcDbObjectId, AcGiDisplayList& list) { list.regenerate(); }, 1},
      {"flagged and updated",
       [&](AcDbObjectId id, AcGiDisplayList& list) { withSolid(id, [](TestSolid&) {}), list.update(); }, 1},
      {"another view",
       [](AcDbObjectId, AcGiDisplayList& list) {
         AcGiView view = list.view();
         view.direction = AcGeVector3d(0, 0, 1);
         view.regenType = AcGi::kAcGiShadedDisplay;
         list.setView(view);
         list.update();
       },
       1},
      {"another colour",
       [&](AcDbObjectId id, AcGiDisplayList& list) {
         withSolid(id, [](TestSolid& solid) { solid.setColorIndex(3); });
         list.regenerate();
       },
       1},
      {"the same shape set again",
       [&](AcDbObjectId id, AcGiDisplayList& list) {
         // Setting an equal shape is not a change of shape, so the triangulation is kept.
         withSolid(id, [&](TestSolid& solid) { solid.setShape(box); });
         list.regenerate();
       },
       1},
      {"another shape",
       [&](AcDbObjectId id, AcGiDisplayList& list) {
         withSolid(id, [](TestSolid& solid) { solid.setShape(BRepPrimAPI_MakeBox(10, 20, 40).Shape()); });
         list.regenerate();
       },
       2},
      {"moved",
       [&](AcDbObjectId id, AcGiDisplayList& list) {
         // Moving the shape changes it, so a second triangulation is expected.
         withSolid(id, [&](TestSolid& solid) { solid.setShape(box.Moved(TopLoc_Location(shift))); });
         list.update();
       },
       2},
      {"hidden, then shown",
       [&](AcDbObjectId id, AcGiDisplayList& list) {
         // While hidden the solid draws nothing; showing it again triangulates it a second time.
         withSolid(id, [](TestSolid& solid) { solid.setVisibility(AcDb::kInvisible); });
         list.update();
         EXPECT_TRUE(list.primitivesOf(id).empty());
         withSolid(id, [](TestSolid& solid) { solid.setVisibility(AcDb::kVisible); });
         list.update();
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbDatabase db;
    AcDbObjectId id = addSolid(db, box, 1);
    AcGiDisplayList list(&db);
    list.regenerate();
    c.step(id, list);
    EXPECT_EQ(list.triangulationCount(id), c.triangulations);
    // A list built from scratch with the same view is the reference for what the reused
    // triangulation must show.
    AcGiDisplayList fresh(&db, list.view());
    fresh.regenerate();
    ASSERT_EQ(list.primitivesOf(id).size(), 1u);
    ASSERT_EQ(fresh.primitivesOf(id).size(), 1u);
    const AcGiPrimitive& shown = list.primitivesOf(id)[0];
    const AcGiPrimitive& drawn = fresh.primitivesOf(id)[0];
    EXPECT_EQ(shown.color, drawn.color);
    EXPECT_EQ(shown.faceList, drawn.faceList);
    ASSERT_EQ(shown.points.size(), drawn.points.size());
    for (std::size_t i = 0; i < shown.points.size(); ++i)
      ASSERT_TRUE(shown.points[i].isEqualTo(drawn.points[i])) << "point " << i;
  }
}

TEST_F(DisplayListTest, HolesInSolidsHaveCleanEdges) {
  // A 10 x 10 x 4 plate with a hole of radius 3 through it along z, centred at (5, 5).
  constexpr double kRadius = 3, kHeight = 4;
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(10, 10, kHeight).Shape();
  // The cylinder runs from z = -1 to 5, so it passes through both faces of the plate (z from 0 to
  // 4).
  TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), kRadius, kHeight + 2).Shape();
  AcDbObjectId id = addSolid(db_, BRepAlgoAPI_Cut(plate, hole).Shape(), 1);
  AcGiDisplayList list(&db_);
  list.regenerate();
  ASSERT_EQ(list.primitivesOf(id).size(), 1u);
  const AcGiPrimitive& shell = list.primitivesOf(id)[0];

  double area = 0;
  int cornersInHole = 0;  // no triangle may reach into the hole past its wall
  for (std::size_t i = 0; i < shell.faceList.size(); i += 4) {
    ASSERT_EQ(shell.faceList[i], 3);
    const AcGePoint3d* corner[3];
    for (int k = 0; k < 3; ++k) {
      corner[k] = &shell.points[static_cast<std::size_t>(shell.faceList[i + 1 + k])];
      // Only a corner strictly inside the hole's radius, less 1e-6, counts, so vertices on the
      // wall pass.
      if (std::hypot(corner[k]->x - 5, corner[k]->y - 5) < kRadius - 1e-6) ++cornersInHole;
    }
    area += (*corner[1] - *corner[0]).crossProduct(*corner[2] - *corner[0]).length() / 2;
  }
  EXPECT_EQ(cornersInHole, 0);
  const double pi = std::acos(-1.0);
  // Top and bottom are 2 (100 - 9 pi), the four sides are 4 x 10 x 4 = 160, and the hole's wall is
  // 2 pi x 3 x 4 = 24 pi, about 378.9 in all.
  const double exact = 2 * (10 * 10 - pi * kRadius * kRadius) + 4 * 10 * kHeight + 2 * pi * kRadius * kHeight;
  // A 1 % tolerance allows for the faceted wall, whose polygon is a little smaller than the
  // circle.
  EXPECT_NEAR(area, exact, 0.01 * exact);
}

TEST_F(DisplayListTest, ViewportDrawingSeesTheViewsTransformAndCorners) {
  AcDbObjectId id = add(new Sketch(), 2);
  AcGiView view;
  view.direction = AcGeVector3d(0, 0, 1);
  view.width = 300, view.height = 200;
  // A 300 x 200 view looking along +z, which sets the corners and transform checked below.
  AcGiDisplayList list(&db_, view);
  list.regenerate();
  AcGeMatrix3d toEye;
  AcGePoint2d lowerLeft, upperRight;
  list.drawInViewport(id, [&](AcGiViewportDraw& draw) {
    draw.viewport().getModelToEyeTransform(toEye);
    draw.viewport().getViewportDcCorners(lowerLeft, upperRight);
    AcGePoint3d corner[3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Colour 0 (by block) set inside the callback is recorded as the entity's colour 2, as the
    // check on last.color shows.
    draw.subEntityTraits().setColor(0);
    EXPECT_FALSE(draw.geometry().polyline(3, corner));
  });
  EXPECT_TRUE(toEye.isEqualTo(AcGeMatrix3d()));  // looking down z: the eye is the world
  // The display corners span the view's width and height from the origin.
  EXPECT_EQ(upperRight, AcGePoint2d(300, 200));
  EXPECT_EQ(lowerLeft, AcGePoint2d(0, 0));
  const AcGiPrimitive& last = list.primitivesOf(id).back();
  EXPECT_TRUE(last.fromViewportDraw);
  EXPECT_EQ(last.color, 2);

  // Any view direction maps to +z of the eye, and the matrix is a rotation.
  for (AcGeVector3d direction : {AcGeVector3d(1, -1, 1), AcGeVector3d(0, 0, -1), AcGeVector3d(3, 0, 0)}) {
    AcGeMatrix3d m = acgiModelToEye(direction);
    EXPECT_TRUE((m * direction.normal()).isEqualTo(AcGeVector3d(0, 0, 1), AcGeTol()));
    EXPECT_TRUE((m * m.transpose()).isEqualTo(AcGeMatrix3d()));
  }
}

struct ViewportDrawCase {
  const char* name;
  bool worldComplete;
  // Both flags together give the four cases named in the table below.
  bool regenerateAll;  // regenerate(), else update() after a change
};

class ViewportDrawTest : public DisplayListTest, public ::testing::WithParamInterface<ViewportDrawCase> {};

TEST_P(ViewportDrawTest, ViewportDrawRunsOnlyWhenTheWorldDrawingIsIncomplete) {
  const ViewportDrawCase& c = GetParam();
  auto* entity = new ViewDependent();
  entity->worldComplete = c.worldComplete;
  AcDbObjectId id = add(entity, 6);
  AcGiView view;
  // viewportDraw must see this id.
  view.viewportId = 7;
  AcGiDisplayList list(&db_, view);
  list.regenerate();
  // On the update path the entity is flagged and updated, so it is drawn a second time.
  if (!c.regenerateAll) {
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
    entity->recordGraphicsModified();
    entity->close();
    list.update();
  }
  const int draws = c.regenerateAll ? 1 : 2;
  EXPECT_EQ(list.drawCount(id), draws);

  const std::vector<AcGiPrimitive>& primitives = list.primitivesOf(id);
  // An incomplete world drawing adds the viewport's line after the world's.
  ASSERT_EQ(primitives.size(), c.worldComplete ? 1u : 2u);
  EXPECT_FALSE(primitives[0].fromViewportDraw);
  EXPECT_EQ(entity->viewportDraws, c.worldComplete ? 0 : draws);
  if (c.worldComplete) return;
  EXPECT_TRUE(primitives[1].fromViewportDraw);
  // The viewport line takes the entity's colour 6, not the 4 the world drawing left set.
  EXPECT_EQ(primitives[1].color, 6);
  // Its second point (0, 1, 0) tells it from the world line, which ends at (1, 0, 0).
  EXPECT_EQ(primitives[1].points[1], AcGePoint3d(0, 1, 0));
  EXPECT_EQ(entity->viewportSeen, 7);
  EXPECT_EQ(entity->colorSeen, 6);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewportDrawTest,
                         ::testing::Values(ViewportDrawCase{"IncompleteOnRegenerate", false, true},
                                           ViewportDrawCase{"IncompleteOnUpdate", false, false},
                                           ViewportDrawCase{"CompleteOnRegenerate", true, true},
                                           ViewportDrawCase{"CompleteOnUpdate", true, false}),
                         [](const ::testing::TestParamInfo<ViewportDrawCase>& info) {
                           // Each case's name becomes the test's suffix, so it must be a valid
                           // test name.
                           return std::string(info.param.name);
                         });

}  // namespace
