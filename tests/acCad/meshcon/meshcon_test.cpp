// Mesh-size constraints on the sample plate: their markers, their record (round trips, an entity
// without data, filer failures, a key that no longer resolves), the local sizes they give the
// mesher, and the interface rows that make and replace them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CadInterface/AcCadInterface.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbfiler.h"
#include "arx/hostinput.h"
#include "db/dbCon.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "fea/AmgMesh.h"
#include "lost_flag_table.h"
#include "meshcon_fixture.h"
#include "test_env.h"
#include "topo/acTopoMarkers.h"
#include "topo/acTopoRef.h"
#include "util/acObjKey.h"

namespace meshcontest {
namespace {

using symboltest::Near;
using symboltest::RingsOf;

// The centre of each diamond drawn: the mean of its rings' centres.
std::vector<CaeVector> diamondCentres(const std::vector<AcGiPrimitive>& drawn) {
  std::vector<CaeVector> centres;
  for (const AcGiPrimitive& shell : drawn) {
    // Only shell primitives carry diamonds; lines and any other kinds drawn with them are skipped,
    // so the result has one centre per shell drawn.
    if (shell.kind != AcGiPrimitive::kShell) continue;
    CaeVector sum;
    const std::vector<symboltest::Ring> rings = RingsOf(shell);
    for (const symboltest::Ring& ring : rings) sum = sum + ring.centre;
    // The centre is the plain mean of the ring centres: two rings centred at (0,0,10) and (2,0,10)
    // give (1,0,10).
    centres.push_back(sum * (1.0 / static_cast<double>(rings.size())));
  }
  return centres;
}

// A linear scan that returns on the first point within 1e-6 of `point`; an empty list always
// answers false.
bool contains(const std::vector<CaeVector>& points, const CaeVector& point) {
  for (const CaeVector& p : points)
    if (Near(p, point, 1e-6)) return true;
  return false;
}

// Writes the entity into a fresh filer of the given type and hands back the buffer, so two records
// can be compared byte for byte; a failed write is recorded as a test failure but whatever was
// buffered is still returned.
std::string written(const CaepConEnt& entity, AcDbDatabase* db, AcDb::FilerType type = AcDb::kFileFiler) {
  AcDbDwgFiler filer(type, db);
  EXPECT_EQ(entity.dwgOutFields(&filer), Acad::eOk);
  return filer.takeBuffer();
}

TEST_F(MeshConTest, MarkersStandOnTheGeometryByKindAndType) {
  AcTopoRef* edge = named(Ami::kEdgeKey, "plate/front|plate/top");  // (0,0,10) to (200,0,10)
  AcTopoRef* top = named(Ami::kFaceKey, "plate/top");
  const CaeVector corner(0, 0, 10);
  const CaeVector onEdge(50, 0, 10);

  // A spread constraint on an edge: three markers at 1/6, 1/2 and 5/6 of its parameter range.
  std::vector<CaeVector> edgeThirds;
  // Three parameters are asked for, matching the three markers a spread constraint puts on an
  // edge.
  double t[3];
  acEdgeMarkerParameters(edge, t, 3);
  for (double ti : t) {
    CaeVector p;
    // The edge is evaluated at a parameter carried in the X component of the vector; Y and Z are
    // zero.
    edge->Feval(CaeVector(ti, 0, 0), p);
    edgeThirds.push_back(p);
  }
  // The middle marker sits at half the parameter range, which on this straight edge from (0,0,10)
  // to (200,0,10) is its midpoint (100,0,10).
  EXPECT_TRUE(Near(edgeThirds[1], CaeVector(100, 0, 10), 1e-6));
  // A face: the same along every edge of the face (a point constraint: one per edge, at its location).
  int topEdges = 0;
  // Counts the children whose first member is set, taken here as the edges of the top face; the
  // face cases scale their expected marker counts by it.
  for (const auto& child : topotest::childrenOf(top)) topEdges += child.first ? 1 : 0;

  struct Case {
    const char* name;
    Ami::KeyType type;
    const char* geometry;
    bool point;
    CaeVector location;
    // `markers` is the exact number of diamonds expected, while `at` lists points that must be
    // among their centres; other centres may appear as long as the count holds.
    std::size_t markers;
    std::vector<CaeVector> at;
  };
  const Case cases[] = {
      {"vertex", Ami::kVertexKey, "plate/front&plate/left&plate/top", true, corner, 1, {corner}},
      {"edge point", Ami::kEdgeKey, "plate/front|plate/top", true, onEdge, 1, {onEdge}},
      {"edge spread", Ami::kEdgeKey, "plate/front|plate/top", false, onEdge, 3, edgeThirds},
      {"face spread", Ami::kFaceKey, "plate/top", false, CaeVector(), static_cast<std::size_t>(3 * topEdges),
       edgeThirds},
      {"face point", Ami::kFaceKey, "plate/top", true, onEdge, static_cast<std::size_t>(topEdges), {onEdge}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses size 2.0, and a null id means the constraint was not made, so the case stops
    // there.
    const AcDbObjectId id = constrain(c.type, c.geometry, 2.0, c.point, c.location);
    ASSERT_FALSE(id.isNull());
    const std::vector<CaeVector> centres = diamondCentres(drawnBy(id));
    EXPECT_EQ(centres.size(), c.markers);
    for (const CaeVector& p : c.at) EXPECT_TRUE(contains(centres, p)) << p.X() << "," << p.Y() << "," << p.Z();
  }
}

TEST_F(MeshConTest, HiddenPartErasedOrUnresolvedConstraintDrawsNothing) {
  const AcDbObjectId id = constrain(Ami::kFaceKey, "plate/top", 2.0, false);
  // It must draw before the round trip, so the empty drawing checked after the read-back comes
  // from the read.
  ASSERT_FALSE(drawnBy(id).empty());

  // Read back from its record, it waits for its resolution and draws nothing meanwhile.
  std::string record;
  // The record is taken in one command and read back into the same entity in another, which leaves
  // it unresolved until `dbResolveConstraint` runs.
  asCommand([&] { record = written(*openConstraint(id), db()); });
  asCommand([&] {
    CaepConEnt* entity = openConstraint(id);
    AcDbDwgFiler in(AcDb::kFileFiler, db(), record);
    ASSERT_EQ(entity->dwgInFields(&in), Acad::eOk);
    EXPECT_TRUE(entity->IsUnresolved());
  });
  EXPECT_TRUE(drawnBy(id).empty());
  asCommand([&] { dbResolveConstraint(openConstraint(id)); });
  EXPECT_FALSE(drawnBy(id).empty());

  asCommand([&] { openConstraint(id)->erase(); });
  EXPECT_TRUE(drawnBy(id).empty());
  // `erase(false)` unerases, and the markers return with it.
  asCommand([&] { openConstraint(id)->erase(false); });
  EXPECT_FALSE(drawnBy(id).empty());

  // Hiding the plate the constraint stands on is enough to stop it drawing; the constraint itself
  // is left untouched.
  asCommand([&] { AcDbEntity::cast(dbOpenMember(db(), plate, AcDb::kForWrite))->setVisibility(AcDb::kInvisible); });
  EXPECT_TRUE(drawnBy(id).empty());
}

TEST_F(MeshConTest, RecordRoundTripsAndAnEntityWithoutDataWritesVersionZero) {
  struct Case {
    const char* name;
    Ami::KeyType type;
    const char* geometry;
    bool point;
    CaeVector location;
  };
  const Case cases[] = {
      {"vertex point", Ami::kVertexKey, "plate/front&plate/left&plate/top", true, CaeVector(0, 0, 10)},
      {"edge spread", Ami::kEdgeKey, "plate/front|plate/top", false, CaeVector(50, 0, 10)},
      {"face spread", Ami::kFaceKey, "hole1/side", false, CaeVector(115, 50, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId id = constrain(c.type, c.geometry, 1.5, c.point, c.location);
    ASSERT_FALSE(id.isNull());
    asCommand([&] {
      CaepConEnt* original = openConstraint(id);
      // The copy is default-constructed and filled only from this record, so every check below
      // comes from what was written.
      const std::string record = written(*original, db());
      CaepConEnt copy;
      AcDbDwgFiler in(AcDb::kFileFiler, db(), record);
      ASSERT_EQ(copy.dwgInFields(&in), Acad::eOk);
      EXPECT_EQ(copy.DataVersion(), CaepConEnt::kDataVersion);
      // Colour 3 and symbol scale 2.0 are not in the case table; they are the values every
      // constraint made by `constrain` carries.
      EXPECT_EQ(copy.Color(), 3);
      EXPECT_EQ(copy.SymbolScale(), 2.0);
      EXPECT_EQ(copy.Size(), 1.5);
      EXPECT_EQ(copy.Type(), c.point ? AmgConstrPoint : AmgConstrSpread);
      EXPECT_TRUE(Near(copy.Location(), c.location));
      EXPECT_TRUE(acKeyNotNull(copy.TopoRef()));
      // Writing the copy again must give the same bytes, so no field is dropped or changed in the
      // round trip.
      EXPECT_EQ(written(copy, db()), record);
    });
  }

  // Made by the default constructor: the version word 0 and nothing more, read back empty.
  CaepConEnt empty;
  AcDbDwgFiler out(AcDb::kFileFiler, db());
  ASSERT_EQ(empty.dwgOutFields(&out), Acad::eOk);
  // The number of filer calls for an entity without data is the baseline for the length check at
  // the end.
  const long calls = out.callCount();
  const std::string record = out.takeBuffer();
  CaepConEnt read;
  AcDbDwgFiler in(AcDb::kFileFiler, db(), record);
  ASSERT_EQ(read.dwgInFields(&in), Acad::eOk);
  EXPECT_EQ(read.DataVersion(), 0);
  EXPECT_EQ(written(read, db()), record);
  // The parent's fields and one version word: a record with data is longer by its nine fields.
  const AcDbObjectId id = constraintIds().front();
  asCommand([&] {
    AcDbDwgFiler full(AcDb::kFileFiler, db());
    ASSERT_EQ(openConstraint(id)->dwgOutFields(&full), Acad::eOk);
    // Greater than the baseline plus eight means at least nine more filer calls than the version
    // word alone.
    EXPECT_GT(full.callCount(), calls + 8);
  });
}

TEST_F(MeshConTest, FilerFailureAtAnyCallIsAFilerErrorAndAppliesNothing) {
  const AcDbObjectId id = constrain(Ami::kEdgeKey, "plate/front|plate/top", 1.5, false, CaeVector(50, 0, 10));
  asCommand([&] {
    CaepConEnt* original = openConstraint(id);
    const std::string record = written(*original, db());
    AcDbDwgFiler counter(AcDb::kFileFiler, db());
    ASSERT_EQ(original->dwgOutFields(&counter), Acad::eOk);
    // A successful write is counted first, so the loop below can fail each call in turn, from the
    // first to the last.
    const long calls = counter.callCount();
    ASSERT_GT(calls, 8);
    for (long n = 1; n <= calls; ++n) {
      SCOPED_TRACE(n);
      AcDbDwgFiler out(AcDb::kFileFiler, db());
      // The filer fails at the nth call, counted from 1, so every field in turn is made to fail
      // once.
      out.setFailAt(n);
      EXPECT_NE(original->dwgOutFields(&out), Acad::eOk);
      CaepConEnt copy;
      AcDbDwgFiler in(AcDb::kFileFiler, db(), record);
      // Reading fails at the same call position while the full record is available, so the failure
      // never comes from running out of data.
      in.setFailAt(n);
      EXPECT_NE(copy.dwgInFields(&in), Acad::eOk);
      EXPECT_EQ(copy.DataVersion(), 0);
      // Version 0 and size 0.0 are what the default constructor leaves, which shows a failed read
      // applied none of the fields it had already read.
      EXPECT_EQ(copy.Size(), 0.0);
    }
  });
}

TEST_F(MeshConTest, KeyThatNoLongerResolvesIsKeptAndWrittenBackUnchanged) {
  const AcDbObjectId block = loadPart(kestrum::test::sourcePath("tests/platform/mcad/fixtures/pocket_block.part"));
  AcTopoRef* bottom = refOf(block, Ami::kFaceKey, "pocket/bottom");
  bool made = false;
  // The fourth argument is the element size, which the invalid-size cases below vary; the face is
  // passed directly, so no pick is needed.
  asCommand([&] { made = cad().CreateMeshConstraint(3, 1.0, 1, 1.0, 0, 0, 0, 0, bottom->GetBrEntity()); });
  ASSERT_TRUE(made);
  // The newest constraint is last in the list.
  const AcDbObjectId id = constraintIds().back();
  std::string record;
  asCommand([&] { record = written(*openConstraint(id), db()); });

  command("PARAM set block/Depth 12");  // the pocket goes through: its bottom face is gone
  asCommand([&] {
    CaepConEnt copy;
    AcDbDwgFiler in(AcDb::kFileFiler, db(), record);
    ASSERT_EQ(copy.dwgInFields(&in), Acad::eOk);
    // Resolution finishes, so the copy is no longer unresolved, yet it finds no face: it gets a
    // null reference and marks itself erased.
    copy.ResolveTopoRef();
    EXPECT_FALSE(copy.IsUnresolved());
    EXPECT_EQ(copy.GetTopoRef(), nullptr);
    EXPECT_TRUE(copy.IsMarkedAsErased());
    // The key that no longer resolves is kept as it was read, so writing the copy back reproduces
    // the original record exactly.
    EXPECT_EQ(written(copy, db()), record);
  });
}

// ---- listing and changing through listed objects ------------------------------------------------

// Walking the model's members opens them for read: no undo step. A change made through a listed
// model still records its undo state and its abort state.
TEST_F(MeshConTest, ListingIsNoUndoStepAndAChangeThroughTheListedModelIsUndoneAndAborted) {
  ASSERT_FALSE(constrain(Ami::kFaceKey, "plate/top", 2.0, false).isNull());
  // The undo group count is taken after the constraint exists, so only the listing and the change
  // below can add to it.
  const std::size_t groups = db()->undoGroupNames().size();
  asCommand([&] {
    CaepAnlModelObj* listed = model();
    ASSERT_NE(listed, nullptr);
    // The listed model is open for read only, and reading its constraints must not make an undo
    // group.
    EXPECT_FALSE(listed->isWriteEnabled());
    ASSERT_EQ(listed->NumConstraints(), 1);
    EXPECT_NE(listed->GetConstraint(0), nullptr);
    EXPECT_EQ(listed->NumLiveConstraints(), 1);
  });
  EXPECT_EQ(db()->undoGroupNames().size(), groups) << "listing made an undo step";

  const double tolerance = model()->GetMateRelTolerance();
  asCommand([&] {
    // Both changes are made in one command, so they form a single undo group and one `UNDO 1`
    // takes back both.
    model()->SetType(AnlVibration);
    model()->SetMateRelTolerance(2 * tolerance);
  });
  EXPECT_EQ(db()->undoGroupNames().size(), groups + 1);
  inspect([&] { EXPECT_EQ(model()->Type(), AnlVibration); });
  command("UNDO 1");
  inspect([&] {
    // `AnlStress` is the type the model had before the change.
    EXPECT_EQ(model()->Type(), AnlStress);
    EXPECT_EQ(model()->GetMateRelTolerance(), tolerance);
  });
  // A command that fails after the change leaves the model as it was.
  EXPECT_THROW(asCommand([&] {
                 model()->SetType(AnlHeatTransfer);
                 throw std::runtime_error("failed after the change");
               }),
               std::runtime_error);
  inspect([&] { EXPECT_EQ(model()->Type(), AnlStress); });
}

// ---- the topology-lost flag in the record -----------------------------------------------------

// A constraint record written by hand: the entity's own fields as the drawing file writes them,
// then the class fields of `version`, the flag only from 631.
std::string constraintRecord(int version, AcDbObjectId part, long lost) {
  AcDbDwgFiler filer(AcDb::kFileFiler, MeshConTest::db());
  // The helper writes the entity's own head for `version` and `part`; the class fields follow in
  // this order.
  kestrum::test::writeAttributeRecordHead(filer, CaepConEnt(), version, part);
  // The fourth double is the size, which the check passed to the table reads back as 1.5.
  for (double value : {10.0, 20.0, 10.0, 1.5}) EXPECT_EQ(filer.writeDouble(value), Acad::eOk);
  EXPECT_EQ(filer.writeInt32(7), Acad::eOk);
  EXPECT_EQ(filer.writeInt16(AmgConstrSpread), Acad::eOk);
  // Records older than `kDataVersion` end after the type word, with no flag; from that version on,
  // the flag follows as a 32-bit word.
  if (version >= CaepConEnt::kDataVersion) {
    EXPECT_EQ(filer.writeInt32(static_cast<Adesk::Int32>(lost)), Acad::eOk);
  }
  return filer.takeBuffer();
}

TEST_F(MeshConTest, TheTopologyLostFlagIsReadFromVersion631AndBoundedToZeroOrOne) {
  // The table helper builds records for a range of versions and flag values and checks what is
  // read; the last lambda confirms the size, written before the flag, still reads as 1.5.
  kestrum::test::expectTheLostFlagTable<CaepConEnt>(
      db(), [&](int version, long lost) { return constraintRecord(version, plate, lost); }, "dbCon",
      [](const CaepConEnt& read) { EXPECT_EQ(read.Size(), 1.5); });
}

// A constraint its face took is saved so: reopened, it comes back when the face does. One the
// user erased stays erased.
TEST_F(MeshConTest, AConstraintItsFaceTookComesBackAfterAReopenWhenTheFaceReturns) {
  const AcDbObjectId block = loadPart(kestrum::test::sourcePath("tests/platform/mcad/fixtures/pocket_block.part"));
  AcTopoRef* bottom = refOf(block, Ami::kFaceKey, "pocket/bottom");
  const AcDbHandle blockHandle = block.handle();  // the id goes with the drawing at CLOSE
  // Each round makes its own constraint on the block's pocket floor and takes it through a save,
  // close and reopen.
  for (bool userErased : {false, true}) {
    SCOPED_TRACE(userErased ? "erased by the user" : "taken by its face");
    asCommand([&] { cad().CreateMeshConstraint(3, 1.0, 1, 1.0, 0, 0, 0, 0, bottom->GetBrEntity()); });
    const AcDbHandle handle = constraintIds().back().handle();
    // When the user erases it before the face goes, it must come back still erased rather than as
    // one its face took.
    if (userErased) asCommand([&] { openConstraint(constraintIds().back())->erase(); });
    command("PARAM set block/Depth 12");  // the pocket goes through: its floor is gone
    kestrum::test::TempDir dir;
    const std::string path = (dir / "gone.dwg").string();
    command("SAVEAS " + path);
    command("CLOSE");
    command("OPEN " + path);
    asCommand([] { cad().SelectOrCreateModel("Plate", AnlStress); });  // which model is current is not filed
    AcDbObjectId reopened;
    // Only the handle survives the reopen, so the constraint is found again through it.
    ASSERT_EQ(db()->getAcDbObjectId(reopened, false, handle), Acad::eOk);
    inspect([&] {
      const CaepConEnt* entity = readConstraint(reopened);
      ASSERT_NE(entity, nullptr);
      EXPECT_TRUE(entity->isErased());
      // Both are erased after the reopen, but only the one its face took carries the lost flag; in
      // both the key still names the face.
      EXPECT_EQ(entity->TopologyLost(), !userErased);
      ASSERT_NE(entity->TopoKey(), nullptr);
      EXPECT_EQ(entity->TopoKey()->name(), "pocket/bottom");
    });

    cadhost::clearPrintedText();
    command("PARAM set block/Depth 6");  // the floor returns
    // Bringing the floor back must print no error while erased constraints are revived.
    EXPECT_EQ(cadhost::printedText().find("General Error"), std::string::npos) << cadhost::printedText();
    AcDbObjectId part;
    // The block's old id went with the closed drawing, so it is looked up again by handle before
    // its body is meshed.
    ASSERT_EQ(db()->getAcDbObjectId(part, false, blockHandle), Acad::eOk);
    AmgMesh blockMesh(bodyOf(part));
    inspect([&] {
      const CaepConEnt* entity = readConstraint(reopened);
      ASSERT_NE(entity, nullptr);
      EXPECT_EQ(entity->isErased(), userErased);
      EXPECT_FALSE(entity->TopologyLost());
      // Only the revived constraint gives the mesher a size; the one the user erased gives none.
      EXPECT_EQ(dbApplyMeshConstraints(blockMesh, *model()), userErased ? 0 : 1);
      if (userErased) return;
      auto* face = dynamic_cast<AcTopoRef*>(entity->GetTopoRef());
      ASSERT_NE(face, nullptr);
      EXPECT_EQ(face->GetKey()->name(), "pocket/bottom");
    });
    EXPECT_EQ(drawnBy(reopened).empty(), userErased);
    // The next round starts from the reopened drawing: its constraint out of the way.
    if (!userErased) asCommand([&] { openConstraint(reopened)->erase(); });
    // The next round needs the floor of the reopened part, since the old reference belonged to the
    // closed drawing.
    bottom = refOf(part, Ami::kFaceKey, "pocket/bottom");
  }
}

// The local sizes of constraints reach the mesher: on a constrained face, edge or point the median
// element edge is at most 1.5 times the size, and it stays near the default size elsewhere.
TEST_F(MeshConTest, LiveConstraintsOnTheBodyRefineTheMeshWhereTheyStand) {
  constexpr double kDefault = 10.0;
  // The size bounds follow from these values: a constrained entity must reach a median of 1.5 ×
  // 2.5 = 3.75 or less, and the far face must stay between 6 and 14.
  constexpr double kSize = 2.5;
  struct Case {
    const char* name;
    Ami::KeyType type;
    const char* geometry;
    bool point;
    CaeVector location;
    bool erased;
    // `taken` is the number `dbApplyMeshConstraints` must return: one live constraint, or none
    // when it is erased.
    int taken;
  };
  const Case cases[] = {
      {"face", Ami::kFaceKey, "hole1/side", false, CaeVector(), false, 1},
      {"edge", Ami::kEdgeKey, "plate/front|plate/top", false, CaeVector(), false, 1},
      {"point at a vertex", Ami::kVertexKey, "plate/front&plate/left&plate/top", true, CaeVector(0, 0, 10), false, 1},
      {"erased face", Ami::kFaceKey, "hole1/side", false, CaeVector(), true, 0},
  };
  AcTopoRef* far = named(Ami::kFaceKey, "plate/back");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asCommand([&] {
      // The constraints of earlier cases are erased first, so each mesh carries only the
      // constraint of its own case.
      for (AcDbObjectId old : model()->ConstraintIds())
        if (CaepConEnt* entity = openConstraint(old); entity && !entity->isErased()) entity->erase();
    });
    const AcDbObjectId id = constrain(c.type, c.geometry, kSize, c.point, c.location);
    ASSERT_FALSE(id.isNull());
    if (c.erased) asCommand([&] { openConstraint(id)->erase(); });
    AcTopoRef* ref = named(c.type, c.geometry);

    AmgMesh mesh(bodyOf(plate));
    mesh.SetDefaultSize(kDefault);
    mesh.SetElementOrder(1);
    int taken = -1;
    asCommand([&] { taken = dbApplyMeshConstraints(mesh, *model()); });
    EXPECT_EQ(taken, c.taken);
    // `MeshIt` must return 1; on any other result, the mesher's error text is shown.
    ASSERT_EQ(mesh.MeshIt(), 1) << mesh.ErrorText().Text();

    int kind = 0, index = 0;
    // `LocateRef` gives the kind and index the mesh uses for that reference, which `edgeLengthsOn`
    // needs.
    ASSERT_TRUE(mesh.LocateRef(ref, kind, index));
    const double there = median(edgeLengthsOn(mesh, kind, index));
    ASSERT_TRUE(mesh.LocateRef(far, kind, index));
    const double elsewhere = median(edgeLengthsOn(mesh, kind, index));
    EXPECT_GT(elsewhere, 0.6 * kDefault);
    EXPECT_LT(elsewhere, 1.4 * kDefault);
    if (c.erased) {
      // An erased constraint must give no refinement, so the median stays above 3.75.
      EXPECT_GT(there, 1.5 * kSize);
    } else {
      EXPECT_LE(there, 1.5 * kSize);
    }
  }
}

TEST_F(MeshConTest, ConstraintsOfAnotherBodyOrWithoutGeometryGiveNoSize) {
  const AcDbObjectId block = loadPart(kestrum::test::sourcePath("tests/platform/mcad/fixtures/pocket_block.part"));
  AcTopoRef* bottom = refOf(block, Ami::kFaceKey, "pocket/bottom");
  asCommand([&] { cad().CreateMeshConstraint(3, 1.0, 1, 1.0, 0, 0, 0, 0, bottom->GetBrEntity()); });
  const AcDbObjectId onBlock = constraintIds().back();
  AmgMesh plateMesh(bodyOf(plate));
  AmgMesh blockMesh(bodyOf(block));
  asCommand([&] {
    // The plate's mesh takes no size from a constraint that stands on the block.
    EXPECT_EQ(dbApplyMeshConstraints(plateMesh, *model()), 0);
    EXPECT_EQ(dbApplyMeshConstraints(blockMesh, *model()), 1);
  });
  // The bottom goes with the parameter edit; the constraint erases itself and gives no size.
  command("PARAM set block/Depth 12");
  inspect([&] {
    const CaepConEnt* entity = readConstraint(onBlock);
    EXPECT_TRUE(entity->isErased());
    // The parameter edit both erases the constraint and sets its lost flag.
    EXPECT_TRUE(entity->TopologyLost());
    EXPECT_EQ(dbApplyMeshConstraints(blockMesh, *model()), 0);
  });
  EXPECT_TRUE(drawnBy(onBlock).empty());
  // One undo takes back the edit, and with it the erasure and the flag, so the size is given
  // again.
  command("UNDO 1");
  inspect([&] {
    const CaepConEnt* entity = readConstraint(onBlock);
    EXPECT_FALSE(entity->isErased());
    EXPECT_FALSE(entity->TopologyLost());
    EXPECT_EQ(dbApplyMeshConstraints(blockMesh, *model()), 1);
  });
  EXPECT_FALSE(drawnBy(onBlock).empty());
}

// ---- the interface rows ----------------------------------------------------------------------------

TEST_F(MeshConTest, SizeThatIsNotPositiveOrACancelledPickMakesNothing) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  AcBrEntity* top = named(Ami::kFaceKey, "plate/top")->GetBrEntity();
  struct Case {
    const char* name;
    double size;
    AcBrEntity* entity;
    const char* printed;
  };
  const Case cases[] = {
      {"zero", 0.0, top, "Invalid element size"},
      {"negative", -2.0, top, "Invalid element size"},
      {"not a number", kNaN, top, "Invalid element size"},
      {"infinite", std::numeric_limits<double>::infinity(), top, "Invalid element size"},
      {"beyond any part", 1e308, top, "from 1e-09 m to 1e+06 m"},
      {"below any mesher's reach", 1e-300, top, "Invalid element size"},
      {"cancelled pick", 2.0, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cadhost::clearInput();
    cadhost::clearPrintedText();
    // A null entity makes the call ask for a pick, and the queued escape cancels it.
    if (!c.entity) cadhost::queueEscape();
    // An optional tells a call that never returned apart from one that returned false.
    std::optional<bool> made;
    asCommand([&] { made = cad().CreateMeshConstraint(3, 1.0, 1, c.size, 0, 0, 0, 0, c.entity); });
    EXPECT_EQ(made, false);
    // No case may make a constraint, so the list stays empty through the whole loop.
    EXPECT_TRUE(constraintIds().empty());
    // An empty expected text means nothing about the printed output is checked.
    if (*c.printed) {
      EXPECT_NE(cadhost::printedText().find(c.printed), std::string::npos) << cadhost::printedText();
    }
  }
  // Picked by name, it is made.
  cadhost::clearInput();
  // With no entity given, the queued name answers the pick and the constraint is made.
  cadhost::queueText("plate/plate/top");
  bool made = false;
  asCommand([&] { made = cad().CreateMeshConstraint(3, 1.0, 1, 2.0, 0, 0, 0, 0, nullptr); });
  EXPECT_TRUE(made) << cadhost::printedText();
  EXPECT_EQ(constraintIds().size(), 1u);
}

TEST_F(MeshConTest, RecreateErasesTheOldConstraintOnlyOnceTheNewOneExists) {
  const AcDbObjectId old = constrain(Ami::kEdgeKey, "plate/front|plate/top", 2.0, true, CaeVector(50, 0, 10));
  ASSERT_FALSE(old.isNull());
  int colour = 0;
  double scale = 0.0;
  asCommand([&] {
    // The old constraint's colour and scale are read before it is replaced: 3 and 2.0.
    cad().GetConstraintColorAndScale(openConstraint(old), &colour, &scale);
    // Colour 5, scale 4.0 and size 1.25 go to the replacement, which keeps the old point type and
    // location.
    cad().RecreateMeshConstraint(openConstraint(old), 5, 4.0, 1.25, model());
  });
  EXPECT_EQ(colour, 3);
  EXPECT_EQ(scale, 2.0);
  std::vector<AcDbObjectId> ids = constraintIds();
  // The erased old constraint stays in the list, so the count is two: the old one and its
  // replacement.
  ASSERT_EQ(ids.size(), 2u);
  asCommand([&] {
    EXPECT_TRUE(openConstraint(old)->isErased());
    CaepConEnt* replacement = openConstraint(ids.back());
    EXPECT_FALSE(replacement->isErased());
    EXPECT_EQ(replacement->Type(), AmgConstrPoint);
    EXPECT_TRUE(Near(replacement->Location(), CaeVector(50, 0, 10)));
    EXPECT_EQ(replacement->Size(), 1.25);
    cad().GetConstraintColorAndScale(replacement, &colour, &scale);
  });
  EXPECT_EQ(colour, 5);
  EXPECT_EQ(scale, 4.0);

  // A constraint without geometry asks for a face; a cancelled pick keeps it as it was.
  AcDbObjectId lost;
  asCommand([&] {
    // This constraint has no topology reference, so recreating it must ask for a face.
    auto* entity = new CaepConEnt(3, 1.0, 1.0, 0, 0, 0, false, nullptr);
    model()->AddConstraint(entity);
    lost = entity->objectId();
  });
  cadhost::clearInput();
  cadhost::queueEscape();
  asCommand([&] { cad().RecreateMeshConstraint(openConstraint(lost), 5, 4.0, 1.25, model()); });
  // The cancelled pick adds nothing: the two earlier constraints and this one make three.
  EXPECT_EQ(constraintIds().size(), 3u);
  // The old constraint is erased only once a replacement exists, so after the cancel it stays
  // live.
  asCommand([&] { EXPECT_FALSE(openConstraint(lost)->isErased()); });
}

TEST_F(MeshConTest, TopologyKindsAndCylinderFilters) {
  AcCadInterface* ac = AcCadInterface::GetCurrentAc();
  ASSERT_NE(ac, nullptr);
  struct Case {
    const char* name;
    Ami::KeyType type;
    const char* geometry;
    TopologyKind kind;
    TopologyMeshState meshState;  // MeshOfTopology
    bool cylindrical;             // faces only
    bool nonCylindrical;
  };
  using enum TopologyKind;
  using enum TopologyMeshState;
  // Vertices and edges pass both face filters, which only test faces.
  const Case cases[] = {
      {"vertex", Ami::kVertexKey, "plate/front&plate/left&plate/top", Vertex, NotBodyOrFace, true, true},
      {"edge", Ami::kEdgeKey, "plate/front|plate/top", Edge, NotBodyOrFace, true, true},
      {"planar face", Ami::kFaceKey, "plate/top", Face, Unmeshed, false, true},
      {"cylindrical face", Ami::kFaceKey, "hole1/side", Face, Unmeshed, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcBrEntity* entity = named(c.type, c.geometry)->GetBrEntity();
    asCommand([&] {
      EXPECT_EQ(ac->GetTopologyKind(entity), c.kind);
      EXPECT_EQ(ac->MeshOfTopology(entity), c.meshState);
      // The cast and the filters are checked only for faces; the other kinds were checked through
      // the true values in their rows.
      if (c.kind == Face) {
        auto* face = dynamic_cast<AcBrFace*>(entity);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(ac->IsCylindricalFace(face), c.cylindrical);
        EXPECT_EQ(ac->IsNonCylindricalFace(face), c.nonCylindrical);
      }
    });
  }
  asCommand([&] {
    // A null entity is of no kind, yet it passes both filters, like anything that is not a face.
    EXPECT_EQ(ac->GetTopologyKind(nullptr), None);
    // Anything but a face passes both filters.
    EXPECT_TRUE(ac->IsCylindricalFace(nullptr));
    EXPECT_TRUE(ac->IsNonCylindricalFace(nullptr));
    EXPECT_EQ(ac->GetTopologyKind(bodyOf(plate)->GetBrEntity()), Body);
  });
}

TEST_F(MeshConTest, PickPointAnswersThePointOrNothing) {
  cadhost::clearInput();
  // The queued point answers the prompt; the first and last coordinates are checked.
  cadhost::queuePoint(1, 2, 3);
  double point[3] = {0, 0, 0};
  EXPECT_TRUE(cad().PickPoint(point));
  EXPECT_EQ(point[0], 1.0);
  EXPECT_EQ(point[2], 3.0);
  // The prompt text must be printed when the pick is asked for.
  EXPECT_NE(cadhost::printedText().find("Concentration point:"), std::string::npos);
  cadhost::queueEscape();
  EXPECT_FALSE(cad().PickPoint(point));
  // A cancelled pick answers false and leaves the array as it was, still holding the earlier
  // point.
  EXPECT_EQ(point[0], 1.0);
}

}  // namespace
}  // namespace meshcontest
