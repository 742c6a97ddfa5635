/*
 * Starts a host with the add-in loaded for the topology tests and gives them helpers to run
 * commands, load parts, add test solids and build keys and topology references. SetUp resets the
 * engine, installs the quiet driver, starts the host, loads the API module, attaches the module,
 * loads the built-in application and registers TestSolid. TearDown undoes these steps, and it
 * clears the kept keys while the host is still running. Every key made through keep is owned by
 * keys_, so key and reference pointers from faceKey, refOf and expectedEntity stay valid until
 * TearDown. Every helper works on the database of the document manager's current document.
 */
#include "topo_fixture.h"

#include "CadInterface/AcCadEntry.h"
#include "amg/CaeActive.h"
#include "amg/CaeEngine.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/brtrav.h"
#include "arx/dbdatabase.h"
#include "arx/dbsymtb.h"
#include "arx/dbtrans.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "db/dbOpen.h"
#include "mcad/amiapp.h"
#include "mcad/amipart.h"
#include "mfc/afx.h"
#include "topo/acTopoNav.h"
#include "topo/acTopoRef.h"
#include "util/acBrEnt.h"

namespace topotest {

ACRX_CONS_DEFINE_MEMBERS(TestSolid, AcDbEntity, "TESTSOLID")

bool QuietDriver::onModalIdle(CWnd& window) {
  if (auto* dialog = dynamic_cast<CDialog*>(&window)) {
    dialog->EndDialog(IDOK);
    return true;
  }
  return false;
}

void TopoTest::SetUp() {
  CaeEngine::ResetState();
  cadhost::clearPrintedText();
  // Allocated here and deleted at the end of TearDown, so the driver is installed for the host's
  // whole life.
  driverScope_ = new mfc::ScopedUserDriver(&driver_);
  cadhost::startHost(true);
  ASSERT_TRUE(mcadLoadApiModule());
  ASSERT_TRUE(acrxModuleAttach());
  ASSERT_TRUE(acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint)) << cadhost::printedText();
  // Registers the TestSolid class so addSolid can append it.
  TestSolid::desc();
}

void TopoTest::TearDown() {
  // Kept keys are dropped before the host shuts down.
  keys_.clear();
  cadhost::shutdownHost();
  acrxModuleDetach();
  mcadResetServices();
  cadhost::clearInput();
  cadhost::clearPrintedText();
  delete driverScope_;
  driverScope_ = nullptr;
}

AcDbDatabase* TopoTest::db() { return acDocManagerPtr()->curDocument()->database(); }

void TopoTest::command(const std::string& line) {
  cadhost::queueText(line);
  ASSERT_TRUE(cadhost::runNextCommand()) << line;
}

void TopoTest::eraseThroughAPlainOpen(AcDbObjectId id) {
  // Requires no active transaction, so the erase goes through a plain open; the undo group makes
  // it one undo step.
  ASSERT_EQ(db()->transactionManager()->numActiveTransactions(), 0);
  db()->beginUndoGroup("plain erase");
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(object->erase(), Acad::eOk);
  EXPECT_EQ(object->close(), Acad::eOk);
  db()->endUndoGroup();
}

// Two flags per id, erased then marked as erased: three ids give six flags, and an id that cannot
// be opened gives false, false.
std::vector<bool> TopoTest::erasedFlags(const std::vector<AcDbObjectId>& ids) {
  std::vector<bool> flags;
  DbTransaction transaction(db());
  for (AcDbObjectId id : ids) {
    AcDbObject* object = dbOpenMember(db(), id, AcDb::kForRead, true);
    auto* marks = dynamic_cast<CaeActive*>(object);
    flags.push_back(object && object->isErased());
    flags.push_back(marks && marks->IsMarkedAsErased());
  }
  return flags;
}

std::string TopoTest::fixturePath(const std::string& file) {
  return kestrum::test::sourcePath("tests/acCad/topo/fixtures/" + file).string();
}

AcDbObjectId TopoTest::loadPart(const std::string& nameOrPath) {
  // The part count before the command lets the check require exactly one new part.
  const std::size_t before = mcadPartIds(db()).size();
  command("PART \"" + nameOrPath + "\"");
  std::vector<AcDbObjectId> parts = mcadPartIds(db());
  EXPECT_EQ(parts.size(), before + 1) << cadhost::printedText();
  // Returns the last part id, or a null id when the drawing has no part.
  return parts.empty() ? AcDbObjectId() : parts.back();
}

AcDbObjectId TopoTest::addSolid(const TopoDS_Shape& shape) {
  // The new solid is owned by the database once appended, and it is closed along with model space.
  auto* solid = new TestSolid();
  solid->shape = shape;
  AcDbBlockTableRecord* modelSpace = nullptr;
  EXPECT_EQ(acdbOpenObject(modelSpace, db()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(modelSpace->appendAcDbEntity(id, solid), Acad::eOk);
  modelSpace->close();
  solid->close();
  return id;
}

AmiObjectKey* TopoTest::keep(AmiObjectKey* key) {
  keys_.emplace_back(key);
  return key;
}

AmiObjectKey* TopoTest::faceKey(AcDbObjectId part, const std::string& name) {
  return keep(new AmiObjectKey(Ami::kFaceKey, part, name));
}

AcTopoRef* TopoTest::refOf(AcDbObjectId part, Ami::KeyType type, const std::string& name) {
  AcTopoRef* reference = acTopoRefFromKey(keep(new AmiObjectKey(type, part, name)));
  EXPECT_NE(reference, nullptr) << name;
  return reference;
}

namespace {
// Points the probe at the subentity, then turns its canonical entity into a reference; each step
// is checked but still returns its result.
AcTopoRef* refAtPath(AcDbObjectId solid, AcBrEntity& probe, AcDb::SubentType type, int index) {
  EXPECT_EQ(probe.setSubentPath(AcDbFullSubentPath(solid, AcDbSubentId(type, index))), AcBr::eOk);
  AcTopoRef* reference = acTopoRefFromBrEntity(acCanonicalBrEntity(&probe));
  EXPECT_NE(reference, nullptr);
  return reference;
}
}  // namespace

AcTopoRef* TopoTest::bodyOf(AcDbObjectId solid) {
  AcBrBrep body;
  // The body is addressed with the null subentity type and index 0.
  return refAtPath(solid, body, AcDb::kNullSubentType, 0);
}

AcTopoRef* TopoTest::faceOf(AcDbObjectId solid, int index) {
  AcBrFace face;
  return refAtPath(solid, face, AcDb::kFaceSubentType, index);
}

AcTopoRef* TopoTest::edgeOf(AcDbObjectId solid, int index) {
  AcBrEdge edge;
  return refAtPath(solid, edge, AcDb::kEdgeSubentType, index);
}

std::vector<std::pair<AcTopoRef*, int>> childrenOf(AcTopoRef* parent) {
  std::vector<std::pair<AcTopoRef*, int>> children;
  int flag = 0;
  // flag is both passed to NextChild and set by it; each child is stored with the flag value from
  // its own step.
  for (CaeTopoRef* child = parent->FirstChild(flag); child; child = parent->NextChild(child, flag, flag))
    children.emplace_back(static_cast<AcTopoRef*>(child), flag);
  return children;
}

}  // namespace topotest
