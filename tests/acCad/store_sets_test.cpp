// Load sets, restraint sets, analysis cases and their entries with the add-in loaded into the
// host: registration, filing at every stored version, the filer-type matrix, drawing files, DXF,
// undo, redo, transaction aborts, damaged records and the engine-side operations.
//
// Condition entities are not part of the store: two small classes joining a host entity with an
// engine condition stand in for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CadInterface/AcCadDocControl.h"
#include "CadInterface/AcCadEntry.h"
#include "amg/CaeExcept.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbdict.h"
#include "arx/dbdxffiler.h"
#include "arx/dbentity.h"
#include "arx/dbfiler.h"
#include "arx/dbsymtb.h"
#include "arx/dbtrans.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "cadInterface/CadApplication.h"
#include "db/dbCase.h"
#include "db/dbControl.h"
#include "db/dbDict.h"
#include "db/dbFiling.h"
#include "db/dbLbcSet.h"
#include "db/dbOpen.h"
#include "fea/AttLbc.h"
#include "fea/AttLbcDescript.h"
#include "frame_support.h"
#include "mcad/amiapp.h"
#include "mfc/driver.h"
#include "store_filing.h"
#include "store_sets_dump.h"
#include "test_env.h"
#include "util/acPost.h"

namespace {

using store_filing::hostPartOf;
using store_filing::readRecord;
using store_filing::writeRecord;

const AttLbcDescriptTable& descriptors() {
  static const AttLbcDescriptTable table;
  return table;
}

// The first condition code of a descriptor kind.
AttType firstOfKind(int kind) {
  // Scans condition codes 1 through 29 in order and returns the first whose descriptor has the
  // kind; 0 means no code matched, which SetUp refuses.
  for (AttType type = 1; type <= 29; ++type)
    if (const AttLbcDescript* found = descriptors().Find(type); found && found->kind == kind) return type;
  return 0;
}

// Registration is idempotent: a class already known by name is returned as it is, so desc() can
// run from SetUp, from every isA() call and from each test without registering twice.
AcRxClass* registerStandIn(const char* name, AcRxPseudoConstructor make) {
  if (AcRxClass* found = acrxFindClass(name)) return found;
  // The parent class is registered before a child that names it as parent is built.
  AcDbEntity::desc();
  AcRxClass* made = newAcRxClass(name, "AcDbEntity", 23, 6, 0, make, name, "STANDIN");
  // Rebuilds the class tree so that casts and kind tests see the new class at once.
  acrxBuildClassHierarchy();
  return made;
}

// Set to make the stand-ins' records unreadable, as a damaged drawing file would have them.
bool standInRecordsDamaged = false;

// A condition entity as far as the sets need one: a host entity that is an engine condition,
// files its type code and mirrors its erasure.
#define STAND_IN_CONDITION(CLASS, ENGINE, ...)                                                           \
  class CLASS : public AcDbEntity, public ENGINE {                                                       \
   public:                                                                                               \
    ACRX_DECLARE_MEMBERS(CLASS);                                                                         \
    CLASS() : CLASS(0) {}                                                                                \
    explicit CLASS(AttType type) : ENGINE(descriptors().Find(type), __VA_ARGS__) {}                      \
    Acad::ErrorStatus subErase(Adesk::Boolean erasing) override {                                        \
      if (erasing)                                                                                       \
        MarkAsErased();                                                                                  \
      else                                                                                               \
        MarkAsNotErased();                                                                               \
      return Acad::eOk;                                                                                  \
    }                                                                                                    \
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {                                 \
      AcDbEntity::dwgOutFields(filer);                                                                   \
      if (dbFilerWritesFields(filer->filerType())) filer->writeInt16(static_cast<Adesk::Int16>(Type())); \
      return filer->filerStatus();                                                                       \
    }                                                                                                    \
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {                                        \
      AcDbEntity::dwgInFields(filer);                                                                    \
      if (standInRecordsDamaged && filer->filerType() == AcDb::kFileFiler) return Acad::eFilerError;     \
      Adesk::Int16 type = 0;                                                                             \
      if (dbFilerReadsFields(filer->filerType()) && filer->readInt16(&type) == Acad::eOk)                \
        SetDescriptor(descriptors().Find(type));                                                         \
      return filer->filerStatus();                                                                       \
    }                                                                                                    \
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override {                                 \
      AcDbEntity::dxfOutFields(filer);                                                                   \
      filer->writeString(100, #CLASS);                                                                   \
      filer->writeInt16(70, static_cast<Adesk::Int16>(Type()));                                          \
      return filer->filerStatus();                                                                       \
    }                                                                                                    \
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override {                                        \
      AcDbEntity::dxfInFields(filer);                                                                    \
      Adesk::Int16 type = 0;                                                                             \
      if (dbReadDxfMarker(filer, #CLASS) && filer->readInt16(70, &type) == Acad::eOk)                    \
        SetDescriptor(descriptors().Find(type));                                                         \
      return filer->filerStatus();                                                                       \
    }                                                                                                    \
  };                                                                                                     \
  AcRxObject* make##CLASS() { return new (std::nothrow) CLASS(); }                                       \
  AcRxClass* CLASS::desc() { return registerStandIn(#CLASS, make##CLASS); }                              \
  AcRxClass* CLASS::isA() const { return desc(); }

STAND_IN_CONDITION(StandInLbcEnt, AttLbc, nullptr, nullptr, nullptr, nullptr)
STAND_IN_CONDITION(StandInModelLbcEnt, AttModelLbc, nullptr, nullptr, nullptr)
STAND_IN_CONDITION(StandInConvEnt, AttLbcConv, nullptr, 10.0, 293.0)

class StoreSetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startFreshHostWithPartModeller();
    ASSERT_TRUE(acrxModuleAttach());
    // The host's printed text is streamed on failure to show why the add-in did not load.
    ASSERT_TRUE(acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint)) << cadhost::printedText();
    StandInLbcEnt::desc();
    StandInModelLbcEnt::desc();
    StandInConvEnt::desc();
    // The condition codes the tests use are looked up in the descriptor table by kind rather than
    // written in as numbers.
    loadType = firstOfKind(AttKindLoad);
    restraintType = firstOfKind(AttKindRestraint);
    modelLoadType = firstOfKind(AttKindModelLoad);
    // The product is zero if any of the three lookups found no code, so one assertion covers all
    // of them.
    ASSERT_NE(loadType * restraintType * modelLoadType, 0);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the host goes down before the module detaches, then services,
    // queued input and printed text are cleared so nothing reaches the next test.
    cadhost::shutdownHost();
    acrxModuleDetach();
    mcadResetServices();
    cadhost::clearInput();
    cadhost::clearPrintedText();
  }

  static AcApDocument* current() { return acDocManagerPtr()->curDocument(); }
  static AcDbDatabase* db() { return current()->database(); }
  // With no document given, the current drawing's control is used.
  static CaepAnlControl* control(AcApDocument* doc = nullptr) {
    return dbControlOf((doc ? doc : current())->database());
  }

  // Runs `body` inside one transaction of the current drawing, as every command does.
  static void inTransaction(const std::function<void()>& body) {
    AcDbTransactionManager* transactions = db()->transactionManager();
    // If body throws, the transaction is aborted and the exception rethrown, so nothing of a
    // half-made change is kept; a failed ASSERT only returns from body, and the transaction still
    // ends.
    transactions->startTransaction();
    try {
      body();
    } catch (...) {
      transactions->abortTransaction();
      throw;
    }
    transactions->endTransaction();
  }
  // Runs `body` as one command: one undo group around one transaction.
  static void asCommand(const std::function<void()>& body) {
    // The undo group wraps the whole transaction, so one UNDO step takes back everything body did.
    db()->beginUndoGroup("command");
    inTransaction(body);
    db()->endUndoGroup();
  }

  template <class T>
  static T* open(AcDbObjectId id) {
    AcDbObject* object = nullptr;
    // Opens for write through the current transaction, erased objects included; the transaction
    // owns the result, so callers here do not close it. A null result means the object is not a T.
    EXPECT_EQ(db()->transactionManager()->getObject(object, id, AcDb::kForWrite, true), Acad::eOk);
    return dynamic_cast<T*>(object);
  }

  // Enters a set as the control does: under its name in its sub-dictionary, listed by kind.
  template <class Set>
  static AcDbObjectId addSet(const char* name) {
    AcDbDictionary* dictionary = nullptr;
    // The set type chooses both the sub-dictionary it is filed in and the kind the control lists
    // it under.
    const bool load = std::is_same_v<Set, CaepLoadCaseObj>;
    EXPECT_EQ(load ? dbGetLoadCasesDict(dictionary) : dbGetRestraintCasesDict(dictionary), Acad::eOk);
    auto* set = new Set(CaeString(name));
    AcDbObjectId id;
    // The dictionary takes the new set under its name as key and gives it its id.
    EXPECT_EQ(dictionary->setAt(name, set, id), Acad::eOk);
    // Set and dictionary were opened outside any transaction, so both are closed by hand.
    set->close();
    dictionary->close();
    // Listing the id with the control is what later tests compare against control()->Ids.
    control()->RegisterId(load ? DbStoredKind::LoadCase : DbStoredKind::RestraintCase, id);
    return id;
  }
  // A stand-in condition added to the set through its engine side.
  template <class Entity = StandInLbcEnt>
  AcDbObjectId addMember(AcDbObjectId setId, AttType type = 0) {
    AcDbObjectId id;
    inTransaction([&] {
      // A type of 0 stands for the fixture's load code.
      auto* entity = new Entity(type ? type : loadType);
      // The entity is handed to the set before it has an id; the id is read only after AddLbc has
      // put it into the drawing.
      open<CaepLbcSetObj>(setId)->AddLbc(entity);
      id = entity->objectId();
      // An entity the set added to the drawing is open and closes with eOk.
      EXPECT_EQ(entity->close(), Acad::eOk);
    });
    return id;
  }
  static void erase(AcDbObjectId id) {
    // An ASSERT failure here returns only from the lambda, and the transaction still ends.
    inTransaction([&] { ASSERT_EQ(open<AcDbObject>(id)->erase(), Acad::eOk); });
  }
  static AcDbObjectId addCase(const char* name, AnlResltType type = AnlResltModal) {
    // The case goes straight into the database with no owner, which is why dumps show its owner as
    // null.
    auto* resultCase = new CaepAnlResultCase(CaeString(name));
    resultCase->Type(type);
    AcDbObjectId id;
    EXPECT_EQ(db()->addAcDbObject(id, resultCase), Acad::eOk);
    resultCase->close();
    return id;
  }
  static AcDbObjectId addEntry(AcDbObjectId caseId, AcDbObjectId setId, double scale, long entryId = 0) {
    AcDbObjectId id;
    inTransaction([&] {
      auto* resultCase = open<CaepAnlResultCase>(caseId);
      auto* set = open<CaepLbcSetObj>(setId);
      // The set's category decides whether the new entry is a load entry or a restraint entry of
      // the case.
      AnlLbcCase* entry = set->GetCategory() == AttLbcCase::kLoadSet ? resultCase->AddLoadCase(set, scale)
                                                                     : resultCase->AddBoundaryCase(set, scale);
      // The entry id is stored as given; build() passes the 16-bit extremes to check how they are
      // filed.
      entry->Id(entryId);
      // The engine hands back its own entry type; the cast reaches the host object to get the id.
      id = dynamic_cast<AcDbObject*>(entry)->objectId();
    });
    return id;
  }
  // The stored sets and cases, then the stand-in conditions' erased states.
  static std::string dump() {
    // The store dump first, then one line per condition, because the store dump does not cover
    // conditions and tests need their erased states too.
    std::string text = dumpSetsAndCases(db());
    for (const AcDbObjectId& id : db()->objectIds(true)) {
      AcDbObject* object = nullptr;
      if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) continue;
      if (dynamic_cast<AttBaseLbc*>(object))
        text += handle(id) + " condition" + (object->isErased() ? " erased" : "") + "\n";
      object->close();
    }
    return text;
  }
  // `text` without the lines of erased objects that `reference` does not hold: undoing an
  // addition leaves the added object erased in the drawing, referenced by nothing.
  static std::string withoutUndoneAdditions(const std::string& text, const std::string& reference) {
    std::string kept;
    std::size_t start = 0;
    // Walks text one line at a time, each line taken with its newline; a trailing piece without a
    // newline is dropped.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = text.substr(start, end + 1 - start);
      // The key is the handle together with the space after it, so a handle 1A cannot match a line
      // of handle 1AB.
      const std::string handle = line.substr(0, line.find(' ') + 1);
      // A handle is known when reference starts with it or has it at the start of some line.
      const bool known = reference.rfind(handle, 0) == 0 || reference.find("\n" + handle) != std::string::npos;
      // Known lines are kept whatever their state, unknown ones only when not erased. For example,
      // after an undone AddSet the new set's line reads "... erased owner ..." and its handle is
      // not in before, so the line goes and the rest matches before.
      if (known || line.find(" erased") == std::string::npos) kept += line;
    }
    return kept;
  }
  static std::string ownerOf(AcDbObjectId id) {
    AcDbObject* object = nullptr;
    // Opened for read with erased objects allowed, since the owner of an erased object is asked
    // for too.
    EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead, true), Acad::eOk);
    const std::string owner = handle(object->ownerId());
    object->close();
    return owner;
  }
  static std::string handle(AcDbObjectId id) { return id.handle().text(); }
  static AcDbObjectId byHandle(AcDbDatabase* database, const std::string& handle) {
    AcDbObjectId id;
    // Handles are hexadecimal text, so the string is parsed in base 16; the lookup creates no id,
    // leaving the id null for a handle the database does not know. This lets handles taken before
    // saving find the objects in the reopened drawing.
    database->getAcDbObjectId(id, false, AcDbHandle(std::stoull(handle, nullptr, 16)));
    return id;
  }
  static bool noDuplicates(const std::vector<AcDbObjectId>& ids) {
    // Duplicates collapse in the std::set, so equal sizes mean each id is listed once.
    return std::set<AcDbObjectId>(ids.begin(), ids.end()).size() == ids.size();
  }

  // The drawing most tests start from: a load set of three members (the second deleted), a
  // restraint set of one, and a case with two load entries and one restraint entry.
  struct Fixture {
    // Ids of the two sets, the three load members, the restraint set's one member, the case and
    // its three entries.
    AcDbObjectId loads, restraints, members[3], restraint, resultCase, entries[3];
  };
  Fixture build() {
    Fixture f;
    f.loads = addSet<CaepLoadCaseObj>("Loads");
    f.restraints = addSet<CaepRestraintCaseObj>("Fixed");
    // Three load members, each added in its own transaction.
    for (AcDbObjectId& member : f.members) member = addMember(f.loads);
    // The second member is erased, so every test starts with an erased id still listed in the load
    // set.
    erase(f.members[1]);
    // The restraint set's member takes a restraint code rather than the load code.
    f.restraint = addMember(f.restraints, restraintType);
    f.resultCase = addCase("Case1");
    // Entry ids -3, 32767 and -32768 cover the 16-bit range entry ids are filed in, and 0.1 + 0.2
    // is a scale that differs from 0.3 in its last bits.
    f.entries[0] = addEntry(f.resultCase, f.loads, 1.5, -3);
    f.entries[1] = addEntry(f.resultCase, f.loads, 0.1 + 0.2, 32767);
    // The third entry refers to the restraint set, so addEntry files it as a restraint entry of
    // the case.
    f.entries[2] = addEntry(f.resultCase, f.restraints, 1.0, -32768);
    return f;
  }

  AttType loadType = 0, restraintType = 0, modelLoadType = 0;
  RecordingDriver driver;
  // Installs the recording driver for the life of the test; declared after driver, it is built
  // after it and destroyed before it.
  mfc::ScopedUserDriver scopedDriver{&driver};
  // A temporary directory for the drawing and DXF files the tests save and reopen.
  kestrum::test::TempDir dir;
};

// ---- records written by hand ------------------------------------------------------------------

// A filer holding the host part of `id` as a drawing file writes it, ready for the class fields.
struct SetBytes {
  // 630 is the newest of the versions EveryStoredVersionReadsTheSameFields writes.
  int version = 630;
  std::string name = "Hand";
  std::optional<int> count;  // the number of ids when not given
  std::vector<AcDbObjectId> ids;
};
// Writes a set's fields in filing order after the host part: version, name, member count, then
// each member as a soft pointer id. An explicit count lets a record claim more or fewer ids than
// follow, as damaged records do.
std::string setRecord(AcDbObjectId id, const SetBytes& fields) {
  auto filer = hostPartOf(id);
  filer->writeUInt16(static_cast<Adesk::UInt16>(fields.version));
  filer->writeString(fields.name);
  filer->writeInt32(fields.count.value_or(static_cast<int>(fields.ids.size())));
  for (const AcDbObjectId& member : fields.ids) filer->writeSoftPointerId(member);
  return filer->takeBuffer();
}

struct EntryBytes {
  int version = 630;
  int id = -2;
  double scale = 2.5;
  int category = 0;
  AcDbObjectId set;
};
// Writes an entry's fields after the host part: version, id as 16 bits, scale as a double,
// category as 16 bits, then its set as a soft pointer id.
std::string entryRecord(AcDbObjectId id, const EntryBytes& fields) {
  auto filer = hostPartOf(id);
  filer->writeUInt16(static_cast<Adesk::UInt16>(fields.version));
  filer->writeInt16(static_cast<Adesk::Int16>(fields.id));
  filer->writeDouble(fields.scale);
  filer->writeInt16(static_cast<Adesk::Int16>(fields.category));
  filer->writeSoftPointerId(fields.set);
  return filer->takeBuffer();
}

struct CaseBytes {
  int version = 630;
  std::string name = "HandCase";
  int type = 2;
  // -1 means the count of the loads given; any other value is written as it is, to make a count
  // that does not match the ids.
  int loadCount = -1;
  std::vector<AcDbObjectId> loads, restraints;
};
// Writes a case after the host part: version, name, type as 16 bits, then a count and hard
// ownership ids for the load entries, then the same for the restraint entries.
std::string caseRecord(AcDbObjectId id, const CaseBytes& fields) {
  auto filer = hostPartOf(id);
  filer->writeUInt16(static_cast<Adesk::UInt16>(fields.version));
  filer->writeString(fields.name);
  filer->writeInt16(static_cast<Adesk::Int16>(fields.type));
  filer->writeInt32(fields.loadCount >= 0 ? fields.loadCount : static_cast<int>(fields.loads.size()));
  for (const AcDbObjectId& entry : fields.loads) filer->writeHardOwnershipId(entry);
  filer->writeInt32(static_cast<int>(fields.restraints.size()));
  for (const AcDbObjectId& entry : fields.restraints) filer->writeHardOwnershipId(entry);
  return filer->takeBuffer();
}

// At most one of the three casts matches; an object of any other class gives an empty string.
std::string dumpOf(AcDbObjectId id) {
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead, true), Acad::eOk);
  std::string text;
  if (auto* set = dynamic_cast<CaepLbcSetObj*>(object)) text = dumpLbcSet(*set);
  if (auto* entry = CaepAnlLbcCase::cast(object)) text = dumpAnlLbcCase(*entry);
  if (auto* resultCase = CaepAnlResultCase::cast(object)) text = dumpAnlResultCase(*resultCase);
  object->close();
  return text;
}

// ---- registration -----------------------------------------------------------------------------

TEST_F(StoreSetsTest, ClassesAreRegisteredAsTheHostFilesThemAndLeaveAtUnload) {
  using Row = store_filing::StoredClass;
  // Each row pairs a class's C++ name with the record name it is filed under and the accessor of
  // its class descriptor.
  const Row rows[] = {{"CaepLoadCaseObj", "DBLOADCASEOBJ", &CaepLoadCaseObj::desc},
                      {"CaepRestraintCaseObj", "DBRESTRAINTCASEOBJ", &CaepRestraintCaseObj::desc},
                      {"CaepAnlResultCase", "CAEPANLRESULTCASE", &CaepAnlResultCase::desc},
                      {"CaepAnlLbcCase", "CAEPANLLBCCASE", &CaepAnlLbcCase::desc}};
  for (const Row& row : rows) store_filing::expectRegisteredAsFiled(row);
  // Deleting through the engine's base frees the same whole object.
  std::unique_ptr<AttLbcCase> set(new CaepRestraintCaseObj(CaeString("R")));
  EXPECT_EQ(set->GetCategory(), AttLbcCase::kRestraintSet);
  // A case too is deleted through its engine base at the end of the scope.
  std::unique_ptr<AnlResltCase> resultCase(new CaepAnlResultCase(CaeString("C")));
  EXPECT_EQ(CaepLoadCaseObj().GetCategory(), AttLbcCase::kLoadSet);

  // Unloading the add-in has to remove every class it registered, so no class remains pointing
  // into unloaded code.
  ASSERT_TRUE(acrxDynamicLinker->unloadModule("kestrum.arx")) << cadhost::printedText();
  for (const Row& row : rows) EXPECT_EQ(acrxFindClass(row.name), nullptr) << row.name;
}

// ---- filing -----------------------------------------------------------------------------------

TEST_F(StoreSetsTest, FilerTypesCarryTheFieldsOnlyWhereTheHostExpectsThem) {
  const Fixture f = build();
  const AcDbObjectId objects[] = {f.loads, f.restraints, f.resultCase, f.entries[0]};
  // One record per object, each differing from the object's saved state, so a read that takes the
  // fields shows as a changed dump.
  const std::string records[] = {setRecord(f.loads, {630, "Renamed", {}, {f.members[2]}}),
                                 setRecord(f.restraints, {630, "Renamed", {}, {}}),
                                 caseRecord(f.resultCase, {630, "Renamed", 0, -1, {f.entries[1]}, {}}),
                                 entryRecord(f.entries[0], {630, 9, 4.0, 0, f.loads})};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(dumpOf(objects[i]));
    // The host part alone gives the size of a record in which the class wrote none of its fields.
    const std::string hostOnly(hostPartOf(objects[i])->buffer());
    // The file filer's record of the object, read back after each row to restore it.
    const std::string saved = writeRecord(objects[i], AcDb::kFileFiler);
    const std::string original = dumpOf(objects[i]);
    // Each rule names a filer type and whether the class writes and reads its own fields through
    // it.
    for (const store_filing::FilerRule& row : store_filing::kFilerRules) {
      SCOPED_TRACE(row.type);
      // The status starts at a value other than eOk, so the check proves writeRecord set it.
      Acad::ErrorStatus status = Acad::eNotThatKindOfClass;
      EXPECT_EQ(writeRecord(objects[i], row.type, &status).size() > hostOnly.size(), row.writes);
      EXPECT_EQ(status, Acad::eOk);
      EXPECT_EQ(readRecord(objects[i], row.type, records[i]), Acad::eOk);
      EXPECT_EQ(dumpOf(objects[i]) != original, row.reads) << dumpOf(objects[i]);
      // Restoring before the next row keeps the rows independent: each is compared with the same
      // original.
      ASSERT_EQ(readRecord(objects[i], AcDb::kFileFiler, saved), Acad::eOk);
      ASSERT_EQ(dumpOf(objects[i]), original);
    }
  }
}

TEST_F(StoreSetsTest, EveryStoredVersionReadsTheSameFields) {
  const Fixture f = build();
  // Each stored version from 100 to 630 must read the same layout into the same fields.
  for (int version : {100, 200, 300, 310, 600, 629, 630}) {
    SCOPED_TRACE(version);
    const std::string name = "V" + std::to_string(version);
    ASSERT_EQ(
        readRecord(f.loads, AcDb::kFileFiler, setRecord(f.loads, {version, name, {}, {f.members[2], f.members[0]}})),
        Acad::eOk);
    // The member list keeps the order the record gives (members 2 then 0), not the order in which
    // they were added.
    EXPECT_EQ(dumpOf(f.loads), handle(f.loads) + " CaepLoadCaseObj owner " + ownerOf(f.loads) + " name '" + name +
                                   "' category 0 members [" + handle(f.members[2]) + " " + handle(f.members[0]) + "]");
    // Case id and category are 16 bits, read back sign-extended.
    ASSERT_EQ(
        readRecord(f.entries[0], AcDb::kFileFiler, entryRecord(f.entries[0], {version, -2, 0.25, 1, f.restraints})),
        Acad::eOk);
    EXPECT_EQ(
        dumpOf(f.entries[0]),
        handle(f.entries[0]) + " CaepAnlLbcCase owner null id -2 scale 0.25 category 1 set " + handle(f.restraints));
    // Load entries come in the reverse of build's order, so a read that merged lists instead of
    // replacing them would show in the dump.
    ASSERT_EQ(
        readRecord(f.resultCase, AcDb::kFileFiler,
                   caseRecord(f.resultCase, {version, name, 2, -1, {f.entries[1], f.entries[0]}, {f.entries[2]}})),
        Acad::eOk);
    EXPECT_EQ(dumpOf(f.resultCase), handle(f.resultCase) + " CaepAnlResultCase owner null name '" + name +
                                        "' type 2 loads [" + handle(f.entries[1]) + " " + handle(f.entries[0]) +
                                        "] restraints [" + handle(f.entries[2]) + "]");
  }
  // Reading again replaced the lists every time, and the set is listed once.
  EXPECT_EQ(control()->Ids(DbStoredKind::LoadCase), std::vector<AcDbObjectId>{f.loads});
}

TEST_F(StoreSetsTest, DrawingFilesKeepEveryFieldAndTheSetsRegisterWithTheOpenedDrawing) {
  const Fixture f = build();
  const std::string before = dump();
  // The count guards the comparison below: a dump that lost lines would otherwise compare equal to
  // a reopened drawing that lost the same ones.
  ASSERT_EQ(std::count(before.begin(), before.end(), '\n'), 10);  // 2 sets, 1 case, 3 entries, 4 conditions
  // Handles survive saving while ids do not, so these find the objects in the reopened drawing.
  const std::string loads = handle(f.loads), restraints = handle(f.restraints), resultCase = handle(f.resultCase);
  AcApDocument* original = current();
  const std::string path = (dir / "a.dwg").string();
  ASSERT_EQ(acDocManagerPtr()->saveDocument(original, path, true), Acad::eOk) << cadhost::printedText();
  // A new document is opened first, so the manager still has one open after closing the original.
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));

  cadhost::clearPrintedText();
  AcApDocument* opened = acDocManagerPtr()->openDocument(path);
  ASSERT_NE(opened, nullptr) << cadhost::printedText();
  ASSERT_EQ(current(), opened);
  // Neither a skipped record nor an engine exception may show while the file opens.
  EXPECT_EQ(cadhost::printedText().find("Skipped"), std::string::npos) << cadhost::printedText();
  EXPECT_EQ(cadhost::printedText().find("TLX"), std::string::npos) << cadhost::printedText();
  EXPECT_EQ(dump(), before);
  // Opening the file registers each set with the new drawing's control exactly once.
  EXPECT_EQ(control()->Ids(DbStoredKind::LoadCase), std::vector<AcDbObjectId>{byHandle(db(), loads)});
  EXPECT_EQ(control()->Ids(DbStoredKind::RestraintCase), std::vector<AcDbObjectId>{byHandle(db(), restraints)});
  inTransaction([&] {
    auto* loadSet = open<CaepLoadCaseObj>(byHandle(db(), loads));
    // The erased member is still listed: three listed, two counted.
    EXPECT_EQ(loadSet->NumLbcs(), 3);
    EXPECT_EQ(loadSet->CountLbcs(0), 2);
    auto* stored = open<CaepAnlResultCase>(byHandle(db(), resultCase));
    ASSERT_NE(stored->FirstLbcCase(0), nullptr);
    // The entry's soft pointer resolves to the reopened load set.
    EXPECT_EQ(stored->FirstLbcCase(0)->LbcCase(), static_cast<AttLbcCase*>(loadSet));
  });
}

TEST_F(StoreSetsTest, DxfKeepsEveryField) {
  const Fixture f = build();
  const std::string before = dump();
  const std::string member = handle(f.members[1]);
  AcApDocument* original = current();
  const std::string path = (dir / "b.dxf").string();
  ASSERT_EQ(original->database()->dxfOut(path), Acad::eOk);
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));

  cadhost::clearPrintedText();
  AcApDocument* opened = acDocManagerPtr()->openDocument(path, true);
  ASSERT_NE(opened, nullptr) << cadhost::printedText();
  EXPECT_EQ(cadhost::printedText().find("Skipped"), std::string::npos) << cadhost::printedText();
  EXPECT_EQ(cadhost::printedText().find("TLX"), std::string::npos) << cadhost::printedText();
  EXPECT_EQ(cadhost::printedText().find("dropped"), std::string::npos) << cadhost::printedText();
  // DXF carries no erased objects, so the deleted member leaves the list; the rest is the same.
  std::string expected = before;
  // Removes the erased member's handle, with its leading space, from the set's member list, then
  // its condition line.
  for (const std::string& gone : {" " + member, member + " condition erased\n"})
    expected.erase(expected.find(gone), gone.size());
  EXPECT_EQ(dump(), expected);
  // Each set is listed once with the control after the DXF is read.
  EXPECT_EQ(control()->Ids(DbStoredKind::LoadCase).size(), 1u);
  EXPECT_EQ(control()->Ids(DbStoredKind::RestraintCase).size(), 1u);
}

// DXF files written by earlier versions carry each value on the group code it has always had
// (counts and ids of their own beside the kinds' codes); only live members and entries are listed.
TEST_F(StoreSetsTest, DxfRecordsKeepTheirGroupCodes) {
  const Fixture f = build();
  struct Row {
    const char* name;
    AcDbObjectId id;
    const char* marker;
    std::vector<int> codes;
  };
  // Codes as they follow each record's subclass marker. The load set writes 331 twice for its two
  // live members, the erased one being left out, and the case writes 360 twice for its loads and
  // once for its restraint.
  const Row rows[] = {
      {"LoadSet", f.loads, "CaepLoadCaseObj", {90, 1, 91, 331, 331}},
      {"RestraintSet", f.restraints, "CaepRestraintCaseObj", {90, 1, 91, 331}},
      {"Case", f.resultCase, "CaepAnlResultCase", {90, 1, 70, 91, 360, 360, 92, 360}},
      {"Entry", f.entries[0], "CaepAnlLbcCase", {90, 70, 40, 71, 331}},
  };
  for (const Row& row : rows) EXPECT_EQ(store_filing::dxfCodesAfterMarker(row.id, row.marker), row.codes) << row.name;
}

// Each change runs as a command; UNDO and REDO give back the dumps from before and after, and a
// transaction abort of the same change leaves nothing of it.
TEST_F(StoreSetsTest, UndoRedoAndAbortRestoreEveryChange) {
  struct Row {
    const char* name;
    std::function<void(const Fixture&)> change;
  };
  const Row rows[] = {
      {"AddMember",
       [this](const Fixture& f) {
         // The changes open no transaction of their own: asCommand gives one, and the abort pass
         // below gives another.
         auto* entity = new StandInLbcEnt(loadType);
         open<CaepLbcSetObj>(f.loads)->AddLbc(entity);
         entity->close();
       }},
      {"DeleteMember",
       [](const Fixture& f) {
         auto* loads = open<CaepLbcSetObj>(f.loads);
         // GetLbc counts from 1, so 3 is the third listed member.
         loads->DeleteLbc(loads->GetLbc(3));
       }},
      {"RenameSet",
       [](const Fixture& f) { ASSERT_TRUE(open<CaepLbcSetObj>(f.restraints)->Rename(CaeString("Held"))); }},
      {"EraseSet", [](const Fixture& f) { ASSERT_EQ(open<AcDbObject>(f.loads)->erase(), Acad::eOk); }},
      {"AddSet", [](const Fixture&) { addSet<CaepRestraintCaseObj>("More"); }},
      {"NewSetThroughTheControl",
       [](const Fixture&) { ASSERT_NE(control()->NewLoadCase(CaeString("Snow")), nullptr); }},
      {"DeleteSetThroughTheControl", [](const Fixture& f) { control()->DeleteLoadCase(open<CaepLbcSetObj>(f.loads)); }},
      {"AddLoadEntry",
       [](const Fixture& f) { open<CaepAnlResultCase>(f.resultCase)->AddLoadCase(open<CaepLbcSetObj>(f.loads), 4.0); }},
      {"AddRestraintEntry",
       [](const Fixture& f) {
         open<CaepAnlResultCase>(f.resultCase)->AddBoundaryCase(open<CaepLbcSetObj>(f.restraints), 1.0);
       }},
      {"RemoveEntry",
       [](const Fixture& f) {
         auto* resultCase = open<CaepAnlResultCase>(f.resultCase);
         // RemoveLoadCase returns how many entries went, one here.
         ASSERT_EQ(resultCase->RemoveLoadCase(resultCase->FirstLbcCase(0)), 1);
       }},
      {"EraseCase", [](const Fixture& f) { ASSERT_EQ(open<AcDbObject>(f.resultCase)->erase(), Acad::eOk); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts in a new document, so no row sees another's changes.
    acDocManagerPtr()->newDocument();
    const Fixture f = build();
    const std::string before = dump();
    asCommand([&] { row.change(f); });
    const std::string after = dump();
    // A change that left the dump as it was would make the undo and redo checks prove nothing.
    ASSERT_NE(after, before);
    ASSERT_EQ(db()->undo(1), 1);
    // Undoing an addition leaves the added object erased, so such lines are filtered out before
    // comparing.
    EXPECT_EQ(withoutUndoneAdditions(dump(), before), before);
    ASSERT_TRUE(db()->redo());
    EXPECT_EQ(dump(), after);
    // A second undo after the redo has to land on the same state as the first.
    ASSERT_EQ(db()->undo(1), 1);
    EXPECT_EQ(withoutUndoneAdditions(dump(), before), before);

    // The same change again, in a bare transaction outside any undo group, aborted instead of
    // ended.
    AcDbTransactionManager* transactions = db()->transactionManager();
    transactions->startTransaction();
    row.change(f);
    transactions->abortTransaction();
    EXPECT_EQ(withoutUndoneAdditions(dump(), before), before);
    // Neither undo nor abort may leave a set listed twice with the control.
    for (DbStoredKind kind : {DbStoredKind::LoadCase, DbStoredKind::RestraintCase})
      EXPECT_TRUE(noDuplicates(control()->Ids(kind)));
  }
}

TEST_F(StoreSetsTest, DeletingASetErasesItsMembersAndUndoBringsAllBack) {
  const Fixture f = build();
  const std::string before = dump();
  // The group names before the command, to count that it adds exactly one.
  const std::vector<std::string> groups = db()->undoGroupNames();
  asCommand([&] { ASSERT_EQ(open<AcDbObject>(f.loads)->erase(), Acad::eOk); });
  inTransaction([&] {
    // Erasing the set cascades to all three members, the one already erased included, and leaves
    // the restraint set's member alone.
    for (AcDbObjectId member : f.members) EXPECT_TRUE(open<AcDbObject>(member)->isErased());
    EXPECT_TRUE(open<CaepLbcSetObj>(f.loads)->IsErased());
    EXPECT_FALSE(open<AcDbObject>(f.restraint)->isErased());
  });
  const std::string erased = dump();
  const std::vector<std::string> withErase = db()->undoGroupNames();
  ASSERT_EQ(withErase.size(), groups.size() + 1);
  // Two rounds show that undo after a redo gives the same state as the first undo.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(db()->undo(1), 1);
    EXPECT_EQ(dump(), before);
    inTransaction([&] {
      EXPECT_FALSE(open<AcDbObject>(f.members[0])->isErased());
      EXPECT_TRUE(open<AcDbObject>(f.members[1])->isErased());  // deleted before the set
      EXPECT_FALSE(open<CaepLbcSetObj>(f.loads)->IsErased());
    });
    ASSERT_TRUE(db()->redo());
    EXPECT_EQ(dump(), erased);
    // The cascade replayed by UNDO and REDO records nothing of its own.
    EXPECT_EQ(db()->undoGroupNames(), withErase);
  }
  // Un-erasing the set alone restores only the set.
  inTransaction([&] { ASSERT_EQ(open<AcDbObject>(f.loads)->erase(false), Acad::eOk); });
  inTransaction([&] {
    EXPECT_FALSE(open<CaepLbcSetObj>(f.loads)->IsErased());
    // The member erased by the cascade stays erased when only the set is un-erased.
    EXPECT_TRUE(open<AcDbObject>(f.members[0])->isErased());
  });
}

// An aborted transaction gives the drawing back its erased state without calling subErase; the
// set's erased test through its engine base must follow the drawing, not a stale mark.
TEST_F(StoreSetsTest, ErasedTestThroughTheEngineBaseFollowsAnAbortedErase) {
  const Fixture f = build();
  AcDbTransactionManager* transactions = db()->transactionManager();
  transactions->startTransaction();
  // The pointer is taken through the engine base and kept past the abort, as a walk over the sets
  // would hold it.
  AttLbcCase* held = open<CaepLbcSetObj>(f.loads);
  ASSERT_EQ(open<AcDbObject>(f.loads)->erase(), Acad::eOk);
  // The abort gives the set back its unerased state in the drawing.
  transactions->abortTransaction();
  // A walk that kept the pointer asks without opening the set again: it answers from the drawing.
  EXPECT_FALSE(held->IsErased());
  inTransaction([&] {
    AttLbcCase* set = open<CaepLbcSetObj>(f.loads);
    EXPECT_FALSE(set->IsErased());
    // The engine's own mark is clear as well, not only the host flag.
    EXPECT_FALSE(set->IsMarkedAsErased());
    // The control's walk, which tests the engine's mark, reaches it again.
    EXPECT_EQ(control()->FirstLoadCase(), set);
    EXPECT_EQ(control()->NumLoadCases(), 1);
    // The case's walk reaches the set again.
    auto* resultCase = open<CaepAnlResultCase>(f.resultCase);
    AnlLbcCase* entry = resultCase->FirstLbcCase(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->LbcCase(), set);
  });
  // An aborted removal of an entry leaves the entry in the walk.
  transactions->startTransaction();
  {
    auto* resultCase = open<CaepAnlResultCase>(f.resultCase);
    // The removal reports one entry taken out before the abort.
    ASSERT_EQ(resultCase->RemoveLoadCase(resultCase->FirstLbcCase(0)), 1);
  }
  transactions->abortTransaction();
  inTransaction([&] {
    auto* resultCase = open<CaepAnlResultCase>(f.resultCase);
    int walked = 0;
    for (AnlLbcCase* entry = resultCase->FirstLbcCase(0); entry; entry = resultCase->NextLbcCase()) ++walked;
    // Both load entries are walked again after the aborted removal.
    EXPECT_EQ(walked, 2);
  });
}

TEST_F(StoreSetsTest, DamagedRecordsAreRefusedOrRepairedAndReported) {
  const Fixture f = build();
  struct Row {
    const char* name;
    AcDbObjectId id;
    std::string bytes;
    Acad::ErrorStatus status;
    const char* printed;  // part of the command-line text
    const char* dumped;   // part of the dump afterwards ("" when the read is refused)
  };
  const std::string loadsLabel = "CaepLoadCaseObj " + handle(f.loads);
  const std::string caseLabel = "CaepAnlResultCase " + handle(f.resultCase);
  // Cutting the last three bytes leaves the final soft pointer id incomplete.
  std::string truncated = setRecord(f.loads, {630, "Cut", {}, {f.members[0], f.members[2]}});
  truncated.resize(truncated.size() - 3);
  // Each row gives the bytes to read, the status the read must return, text that must be printed
  // and, for accepted reads, text the dump must then contain.
  const Row rows[] = {
      {"CountBeyondTheIds", f.loads, setRecord(f.loads, {630, "Short", 3, {f.members[0]}}), Acad::eFilerError,
       "\nTLX Exception: General Error in", ""},
      {"NegativeCount", f.loads, setRecord(f.loads, {630, "Short", -1, {}}), Acad::eFilerError,
       "\nTLX Exception: General Error in", ""},
      {"CountAboveAnyRealSet", f.loads, setRecord(f.loads, {630, "Short", 0x7fffffff, {}}), Acad::eFilerError,
       "\nTLX Exception: General Error in", ""},
      {"TruncatedId", f.loads, truncated, Acad::eFilerError, "\nTLX Exception: General Error in", ""},
      {"NullMemberIds", f.loads, setRecord(f.loads, {630, "Kept", {}, {AcDbObjectId(), f.members[2], AcDbObjectId()}}),
       Acad::eOk, "2 member id(s) name no object; they are dropped", "name 'Kept' category 0 members [14]"},
      {"EmptySetName", f.loads, setRecord(f.loads, {630, "", {}, {f.members[0]}}), Acad::eOk,
       "the set has no name; it is named Drawing1_LS", "name 'Drawing1_LS' category 0 members [12]"},
      {"CaseCountBeyondTheIds", f.resultCase, caseRecord(f.resultCase, {630, "C", 1, 5, {f.entries[0]}, {}}),
       Acad::eFilerError, "\nTLX Exception: General Error in", ""},
      {"UnknownCaseType", f.resultCase, caseRecord(f.resultCase, {630, "C", 9, -1, {}, {}}), Acad::eFilerError,
       "\nTLX Exception: General Error in", ""},
      {"NullEntryIds", f.resultCase,
       caseRecord(f.resultCase, {630, "C", 0, -1, {AcDbObjectId(), f.entries[1]}, {AcDbObjectId()}}), Acad::eOk,
       "2 entry id(s) name no object; they are dropped", "name 'C' type 0 loads [18] restraints []"},
      {"EmptyCaseName", f.resultCase, caseRecord(f.resultCase, {630, "", 0, -1, {}, {}}), Acad::eOk,
       "the case has no name; it is named Case_16", "name 'Case_16'"},
      {"CategoryOutOfRange", f.entries[0], entryRecord(f.entries[0], {630, 1, 1.0, 2, f.loads}), Acad::eFilerError,
       "\nTLX Exception: General Error in", ""},
      {"NegativeCategory", f.entries[0], entryRecord(f.entries[0], {630, 1, 1.0, -1, f.loads}), Acad::eFilerError,
       "\nTLX Exception: General Error in", ""},
      {"ScaleNotFinite", f.entries[0],
       entryRecord(f.entries[0], {630, 1, std::numeric_limits<double>::quiet_NaN(), 0, f.loads}), Acad::eFilerError,
       "\nTLX Exception: General Error in", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The object's own record, read back at the end of the row to restore it for the next.
    const std::string saved = writeRecord(row.id, AcDb::kFileFiler);
    const std::string before = dumpOf(row.id);
    cadhost::clearPrintedText();
    EXPECT_EQ(readRecord(row.id, AcDb::kFileFiler, row.bytes), row.status);
    // Refused and repaired reads alike print their text.
    EXPECT_NE(cadhost::printedText().find(row.printed), std::string::npos) << cadhost::printedText();
    // A refused record changes nothing of the object.
    if (row.status != Acad::eOk) {
      EXPECT_EQ(dumpOf(row.id), before);
    }
    // Only accepted rows give dump text; an empty string marks a refused read.
    if (*row.dumped) {
      EXPECT_NE(dumpOf(row.id).find(row.dumped), std::string::npos) << dumpOf(row.id);
      // The repaired object writes and reads back as it is.
      const std::string repaired = dumpOf(row.id);
      // A round trip through the file filer must leave the repaired state unchanged, so the repair
      // is not needed again on the next open.
      ASSERT_EQ(readRecord(row.id, AcDb::kFileFiler, writeRecord(row.id, AcDb::kFileFiler)), Acad::eOk);
      EXPECT_EQ(dumpOf(row.id), repaired);
    }
    // Messages name the object by class and handle.
    if (row.status == Acad::eOk) {
      // Every accepted row reads the load set or the case, so the message names one of the two
      // labels, class then handle.
      EXPECT_NE(cadhost::printedText().find(row.id == f.loads ? loadsLabel : caseLabel), std::string::npos);
    }
    // Restores the object before the next row.
    ASSERT_EQ(readRecord(row.id, AcDb::kFileFiler, saved), Acad::eOk);
  }
  // After all the reads, the load set is still listed just once.
  EXPECT_EQ(control()->Ids(DbStoredKind::LoadCase), std::vector<AcDbObjectId>{f.loads});
}

// An object removed by an aborted transaction, or whose record was skipped on OPEN, opens with
// status 82 for ever: the sets and cases treat such ids as erased members.
TEST_F(StoreSetsTest, IdsThatNeverOpenAreTreatedAsErasedMembers) {
  const Fixture f = build();
  AcDbObjectId gone, goneEntry;
  AcDbTransactionManager* transactions = db()->transactionManager();
  // Objects added inside a transaction that is then aborted leave ids that no longer open.
  transactions->startTransaction();
  {
    auto* entity = new StandInLbcEnt(loadType);
    acPostToModelSpace(entity, gone, 1);
    auto* entry = new CaepAnlLbcCase(open<CaepLbcSetObj>(f.loads), 3.0, 0);
    ASSERT_EQ(db()->addAcDbObject(goneEntry, entry), Acad::eOk);
    entry->close();
  }
  transactions->abortTransaction();
  AcDbObject* probe = nullptr;
  // The aborted addition leaves an id that opens as permanently erased.
  ASSERT_EQ(acdbOpenObject(probe, gone, AcDb::kForRead, true), Acad::ePermanentlyErased);

  // The set's record lists the gone id between two real members, and the case's record lists the
  // gone entry first.
  ASSERT_EQ(
      readRecord(f.loads, AcDb::kFileFiler, setRecord(f.loads, {630, "Loads", {}, {f.members[0], gone, f.members[2]}})),
      Acad::eOk);
  ASSERT_EQ(readRecord(f.resultCase, AcDb::kFileFiler,
                       caseRecord(f.resultCase, {630, "Case1", 1, -1, {goneEntry, f.entries[0]}, {f.entries[2]}})),
            Acad::eOk);
  inTransaction([&] {
    auto* loads = open<CaepLoadCaseObj>(f.loads);
    // Three ids listed, two members live; CountLbcs gives 2 for both arguments.
    EXPECT_EQ(loads->NumLbcs(), 3);
    EXPECT_EQ(loads->CountLbcs(0), 2);
    EXPECT_EQ(loads->CountLbcs(1), 2);
    // GetLbc at the gone id gives null rather than throwing.
    EXPECT_EQ(loads->GetLbc(2), nullptr);
    // LiveLbc counts only live members, so its second is members[2].
    EXPECT_EQ(loads->LiveLbc(2), dynamic_cast<AttBaseLbc*>(open<AcDbObject>(f.members[2])));
    int walked = 0;
    for (AttBaseLbc* lbc = loads->FirstLbc(); lbc; lbc = loads->NextLbc()) ++walked;
    EXPECT_EQ(walked, 2);
    loads->RedrawConditions();
    cadhost::clearPrintedText();
    // Reconcile drops the gone id and prints one message naming the set by handle, without
    // treating any member as missing.
    loads->Reconcile();
    // An id that names no object would be saved as a handle that names nothing: it goes at once,
    // the erased member stays listed.
    const std::string printed = cadhost::printedText();
    const std::string named = handle(f.loads) + ": 1 member id(s) name no object; they are dropped.";
    ASSERT_NE(printed.find(named), std::string::npos) << printed;
    EXPECT_EQ(printed.find("no longer exists"), std::string::npos) << printed;
    // Three listed minus the one gone id.
    EXPECT_EQ(loads->NumLbcs(), 2);
    // The count of live members is unchanged by the drop.
    EXPECT_EQ(loads->CountLbcs(1), 2);

    auto* resultCase = open<CaepAnlResultCase>(f.resultCase);
    // The gone entry is neither counted nor walked; of the loads only entries[0] remains.
    EXPECT_EQ(resultCase->NumLoadCase(), 1);
    ASSERT_NE(resultCase->FirstLbcCase(0), nullptr);
    EXPECT_EQ(dynamic_cast<AcDbObject*>(resultCase->FirstLbcCase(0))->objectId(), f.entries[0]);
    EXPECT_EQ(resultCase->NextLbcCase(), nullptr);
    // Touching the entries also passes over the gone one.
    resultCase->TouchEntries();
  });
  // Erasing the set passes over the member that is gone and erases the others.
  cadhost::clearPrintedText();
  // Erasing the set cascades past the gone id with no engine exception printed.
  erase(f.loads);
  EXPECT_EQ(cadhost::printedText().find("TLX"), std::string::npos) << cadhost::printedText();
  // The live member after the gone one is still reached by the cascade.
  inTransaction([&] { EXPECT_TRUE(open<AcDbObject>(f.members[2])->isErased()); });
  // Saving writes the ids as they are listed, and the drawing reopens.
  const std::string path = (dir / "gone.dwg").string();
  // Saving succeeds with the ids as listed.
  EXPECT_EQ(acDocManagerPtr()->saveDocument(current(), path, true), Acad::eOk) << cadhost::printedText();
}

TEST_F(StoreSetsTest, SetOperationsCountAndWalkLiveMembersAndKeepErasedOnesListed) {
  const Fixture f = build();
  inTransaction([&] {
    auto* loads = open<CaepLoadCaseObj>(f.loads);
    auto member = [&](int i) { return dynamic_cast<AttBaseLbc*>(open<AcDbObject>(f.members[i])); };
    // The fixture's set: three listed, two live.
    EXPECT_EQ(loads->NumLbcs(), 3);
    EXPECT_EQ(loads->CountLbcs(0), 2);
    EXPECT_EQ(loads->CountLbcs(1), 2);
    std::vector<AttBaseLbc*> walked;
    for (AttBaseLbc* lbc = loads->FirstLbc(); lbc; lbc = loads->NextLbc()) walked.push_back(lbc);
    // The walk yields only live members, in list order.
    EXPECT_EQ(walked, (std::vector<AttBaseLbc*>{member(0), member(2)}));
    // GetLbc reaches erased members too; its positions count from 1.
    EXPECT_EQ(loads->GetLbc(2), member(1));
    EXPECT_EQ(loads->LiveLbc(1), member(0));
    EXPECT_EQ(loads->LiveLbc(2), member(2));
    // Index 0 and one past the list throw CaeExcept; the end of LiveLbc is 3 because only two
    // members are live.
    for (int refused : {0, 4}) EXPECT_THROW(loads->GetLbc(refused), CaeExcept) << refused;
    for (int refused : {0, 3}) EXPECT_THROW(loads->LiveLbc(refused), CaeExcept) << refused;
    // Null members are refused by add and delete alike.
    EXPECT_THROW(loads->AddLbc(nullptr), CaeExcept);
    EXPECT_THROW(loads->DeleteLbc(nullptr), CaeExcept);
    // A restraint goes on layer "CAE_LBC" exactly as a load does.
    for (AcDbObjectId id : {f.members[0], f.restraint})
      EXPECT_EQ(AcDbEntity::cast(open<AcDbObject>(id))->layer(), "CAE_LBC");
    // Redrawing marks every member, erased ones included, and changes no field; the control
    // redraws a set as it becomes current.
    const std::string before = dump();
    auto clearMarks = [&] {
      for (AcDbObjectId id : f.members) AcDbEntity::cast(open<AcDbObject>(id))->clearGraphicsModified();
    };
    auto marked = [&] {
      int count = 0;
      for (AcDbObjectId id : f.members) count += AcDbEntity::cast(open<AcDbObject>(id))->isGraphicsModified();
      return count;
    };
    clearMarks();
    loads->RedrawConditions();
    // All three members are marked, the erased one included.
    EXPECT_EQ(marked(), 3);
    // Redrawing changes none of the dumped fields.
    EXPECT_EQ(dump(), before);
    clearMarks();
    // Making the set current redraws it as well.
    control()->SetCurrentLoadCase(loads);
    EXPECT_EQ(marked(), 3);
    EXPECT_EQ(control()->CurrentLoadCase(), static_cast<AttLbcCase*>(loads));
  });
  // Model-level conditions: the live one of the type, never a deleted one.
  const AcDbObjectId deletedModelLoad = addMember<StandInModelLbcEnt>(f.loads, modelLoadType);
  erase(deletedModelLoad);
  // An erased model-level condition of the type is not returned.
  inTransaction([&] { EXPECT_EQ(open<CaepLoadCaseObj>(f.loads)->GetModelLbc(modelLoadType), nullptr); });
  const AcDbObjectId liveModelLoad = addMember<StandInModelLbcEnt>(f.loads, modelLoadType);
  inTransaction([&] {
    EXPECT_EQ(open<CaepLoadCaseObj>(f.loads)->GetModelLbc(modelLoadType),
              dynamic_cast<AttBaseLbc*>(open<AcDbObject>(liveModelLoad)));
    // The lookup matches the type code: the load code finds no model-level condition.
    EXPECT_EQ(open<CaepLoadCaseObj>(f.loads)->GetModelLbc(loadType), nullptr);
    // A restraint set has no model-level conditions.
    EXPECT_EQ(open<CaepRestraintCaseObj>(f.restraints)->GetModelLbc(modelLoadType), nullptr);
  });
  // Deleting a member erases its entity and keeps it listed.
  inTransaction([&] {
    auto* loads = open<CaepLoadCaseObj>(f.loads);
    // GetLbc(1) is members[0].
    loads->DeleteLbc(loads->GetLbc(1));
    // Listed now: three from build and two model-level loads, so five; the deleted member stays
    // listed. Live: members[2] and the live model-level load, so two.
    EXPECT_EQ(loads->NumLbcs(), 5);
    EXPECT_EQ(loads->CountLbcs(0), 2);
    EXPECT_TRUE(open<AcDbObject>(f.members[0])->isErased());
  });
}

TEST_F(StoreSetsTest, CaseOperationsCountLiveEntriesAndWalkThoseWhoseSetIsLeft) {
  const Fixture f = build();
  const AcDbObjectId otherCase = addCase("Other");
  // An entry of another case on the same set, to show removal takes only the case's own entries.
  const AcDbObjectId otherEntry = addEntry(otherCase, f.loads, 1.0);
  inTransaction([&] {
    auto* resultCase = open<CaepAnlResultCase>(f.resultCase);
    EXPECT_EQ(resultCase->NumLoadCase(), 2);
    EXPECT_EQ(resultCase->NumBoundaryCase(), 1);
    std::vector<double> scales;
    // Kind 0 walks the load entries.
    for (AnlLbcCase* entry = resultCase->FirstLbcCase(0); entry; entry = resultCase->NextLbcCase())
      scales.push_back(entry->Scale());
    // The load entries are walked in the order they were added, with their scales exact.
    EXPECT_EQ(scales, (std::vector<double>{1.5, 0.1 + 0.2}));
    // Any kind other than 0 walks the restraint entries.
    for (int kind : {1, 2}) {
      AnlLbcCase* entry = resultCase->FirstLbcCase(kind);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->LbcCase(), static_cast<AttLbcCase*>(open<CaepLbcSetObj>(f.restraints)));
      EXPECT_EQ(resultCase->NextLbcCase(), nullptr);
    }
    // Entries of another case, or of the other kind, are not removed.
    EXPECT_EQ(resultCase->RemoveLoadCase(open<CaepAnlLbcCase>(otherEntry)), 0);
    EXPECT_EQ(resultCase->RemoveBoundaryCase(open<CaepAnlLbcCase>(f.entries[0])), 0);
    EXPECT_THROW(resultCase->RemoveLoadCase(nullptr), CaeExcept);
    EXPECT_THROW(resultCase->AddLoadCase(nullptr, 1.0), CaeExcept);
    // Removal of the case's own load entry returns 1.
    ASSERT_EQ(resultCase->RemoveLoadCase(open<CaepAnlLbcCase>(f.entries[0])), 1);
    EXPECT_EQ(resultCase->NumLoadCase(), 1);
    // The removed entry's id stays listed: two ids, one counted.
    EXPECT_EQ(resultCase->LoadEntryIds().length(), 2);
    // The remaining live entry is the second one, scale 0.1 + 0.2.
    EXPECT_EQ(resultCase->FirstLbcCase(0)->Scale(), 0.1 + 0.2);
  });
  // An entry whose set was deleted reaches no set and leaves the walk, but is still counted.
  erase(f.restraints);
  inTransaction([&] {
    auto* resultCase = open<CaepAnlResultCase>(f.resultCase);
    EXPECT_EQ(open<CaepAnlLbcCase>(f.entries[2])->LbcCase(), nullptr);
    EXPECT_EQ(resultCase->NumBoundaryCase(), 1);
    EXPECT_EQ(resultCase->FirstLbcCase(1), nullptr);
    // Erasing a case leaves its entries; erasing an entry leaves its set.
    ASSERT_EQ(open<AcDbObject>(otherCase)->erase(), Acad::eOk);
    EXPECT_FALSE(open<AcDbObject>(otherEntry)->isErased());
    EXPECT_FALSE(open<CaepLbcSetObj>(f.loads)->IsErased());
  });
}

TEST_F(StoreSetsTest, ReconcileRestoresMembersByTheirEngineClassAndStopsAtAnEmptyName) {
  struct Route {
    const char* name;
    std::function<AttBaseLbc*()> make;
    DbLbcRoute load;
  };
  const Route routes[] = {
      {"Lbc", [&] { return new StandInLbcEnt(loadType); }, DbLbcRoute::Lbc},
      {"ModelLbc", [&] { return new StandInModelLbcEnt(modelLoadType); }, DbLbcRoute::ModelLbc},
      {"Convection", [&] { return new StandInConvEnt(loadType); }, DbLbcRoute::Convection},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    // The condition never enters the drawing, so unique_ptr deletes it.
    std::unique_ptr<AttBaseLbc> condition(route.make());
    // In a load set the route follows the condition's engine class; in a restraint set each goes
    // the Lbc route.
    EXPECT_EQ(dbLbcRouteOf(condition.get(), AttLbcCase::kLoadSet), route.load);
    EXPECT_EQ(dbLbcRouteOf(condition.get(), AttLbcCase::kRestraintSet), DbLbcRoute::Lbc);
  }
  const Fixture f = build();
  inTransaction([&] {
    auto* loads = open<CaepLoadCaseObj>(f.loads);
    // Marks every listed member current, so clearing by Reconcile shows.
    for (int i = 1; i <= loads->NumLbcs(); ++i) loads->GetLbc(i)->MarkAsCurrent();
    cadhost::clearPrintedText();
    loads->Reconcile();
    // A named set reconciles with nothing printed.
    EXPECT_EQ(cadhost::printedText(), "");
    for (int i = 1; i <= loads->NumLbcs(); ++i) EXPECT_FALSE(loads->GetLbc(i)->IsMarkedAsCurrent()) << i;
    // A set without a name ends its pass with the text printed; nothing escapes.
    for (int i = 1; i <= loads->NumLbcs(); ++i) loads->GetLbc(i)->MarkAsCurrent();
    // With the name emptied, Reconcile stops early with its error printed and no exception.
    loads->Name(CaeString());
    EXPECT_NO_THROW(loads->Reconcile());
    EXPECT_NE(cadhost::printedText().find("\nGeneral Error in"), std::string::npos) << cadhost::printedText();
    // The marks are left set, showing the pass ended before it cleared them.
    EXPECT_TRUE(loads->GetLbc(1)->IsMarkedAsCurrent());
  });
}

TEST_F(StoreSetsTest, RenameReKeysTheDictionaryEntryAndRefusesBadNames) {
  const Fixture f = build();
  const AcDbObjectId other = addSet<CaepLoadCaseObj>("Other");
  // Finds the key under which the load-set dictionary holds the id.
  auto keyOf = [&](AcDbObjectId id) {
    AcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(dbGetLoadCasesDict(dictionary), Acad::eOk);
    std::string key;
    dictionary->nameAt(id, key);
    dictionary->close();
    return key;
  };
  struct Row {
    const char* name;
    std::string newName;
    bool renamed;
    const char* printed;
  };
  // A name is refused when empty, longer than 255 characters or taken ignoring case by a set of
  // the same kind; a restraint set's name is free for a load set.
  const Row rows[] = {
      {"Empty", "", false, "A load set needs a name."},
      {"TooLong", std::string(256, 'a'), false, "may have at most 255 characters"},
      {"TakenIgnoringCase", "OTHER", false, "A load set named \"OTHER\" already exists."},
      {"NameOfARestraintSet", "Fixed", true, ""},
      {"LongestName", std::string(255, 'b'), true, ""},
      {"Free", "Wind", true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The key before the row, which a refused rename has to leave in place.
    const std::string before = keyOf(f.loads);
    std::string name;
    cadhost::clearPrintedText();
    inTransaction([&] {
      auto* loads = open<CaepLbcSetObj>(f.loads);
      EXPECT_EQ(loads->Rename(CaeString(row.newName.c_str())), row.renamed);
      // The name is read inside the transaction, before the set is closed.
      name = loads->GetName().Text();
    });
    EXPECT_EQ(name, row.renamed ? row.newName : before);
    // A rename re-keys the set's dictionary entry to the new name.
    EXPECT_EQ(keyOf(f.loads), row.renamed ? row.newName : before);
    // Rows that accept the name expect "", and find("") returns 0, so they pass whatever is
    // printed.
    EXPECT_NE(cadhost::printedText().find(row.printed), std::string::npos) << cadhost::printedText();
  }
  EXPECT_EQ(keyOf(other), "Other");
  // An erased set gives up its name.
  erase(other);
  // Once "Other" is erased, "other" is free, though it differs only in case from the erased set's
  // name.
  inTransaction([&] { EXPECT_TRUE(open<CaepLbcSetObj>(f.loads)->Rename(CaeString("other"))); });
}

TEST_F(StoreSetsTest, FailingWritesAnswerTheFilerErrorAndSayWhy) {
  const Fixture f = build();
  struct Row {
    AcDbObjectId id;
    long calls;  // the class's own filer calls after the host part's one
  };
  // For each object, calls is the number of filer calls after the host part's one, so failure
  // points from 2 to 1 + calls are tried; for the load set, 3 + 3 gives failAt 2 through 7.
  const Row rows[] = {{f.loads, 3 + 3}, {f.resultCase, 4 + 3}, {f.entries[0], 5}};
  for (const Row& row : rows) {
    for (long failAt = 2; failAt <= 1 + row.calls; ++failAt) {
      SCOPED_TRACE(dumpOf(row.id) + " call " + std::to_string(failAt));
      AcDbObject* object = nullptr;
      ASSERT_EQ(acdbOpenObject(object, row.id, AcDb::kForRead), Acad::eOk);
      // A file filer set to fail at the given call.
      AcDbDwgFiler filer(AcDb::kFileFiler, db());
      filer.setFailAt(failAt);
      cadhost::clearPrintedText();
      // Each failing call ends in eFilerError with the engine exception printed.
      EXPECT_EQ(object->dwgOutFields(&filer), Acad::eFilerError);
      object->close();
      EXPECT_NE(cadhost::printedText().find("\nTLX Exception: General Error in"), std::string::npos)
          << cadhost::printedText();
    }
  }
  // A case without a name cannot be written, so the drawing is not saved and the old file stays.
  const std::string path = (dir / "unnamed.dwg").string();
  // A first, good save gives the file that a failed save must leave as it was.
  ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), path, true), Acad::eOk);
  const std::string saved = kestrum::test::readFile(path);
  // An empty case name makes the case refuse to be written.
  inTransaction([&] { open<CaepAnlResultCase>(f.resultCase)->Name(CaeString()); });
  cadhost::clearPrintedText();
  EXPECT_NE(acDocManagerPtr()->saveDocument(current(), path, true), Acad::eOk);
  EXPECT_NE(cadhost::printedText().find("\nTLX Exception: "), std::string::npos) << cadhost::printedText();
  // The file on disk is the first save's bytes.
  EXPECT_EQ(kestrum::test::readFile(path), saved);
}

TEST_F(StoreSetsTest, NewMakesANamedSetInTheDrawingOrNothingAtAll) {
  // "Existing" is a load set, to test name clashes within a kind and across kinds.
  addSet<CaepLoadCaseObj>("Existing");
  struct Row {
    const char* name;
    std::string setName;
    bool restraint;
    const char* printed;  // empty when the set is made
  };
  const Row rows[] = {
      {"Load", "Wind", false, ""},
      {"Restraint", "Clamp", true, ""},
      {"SameNameOtherKind", "Existing", true, ""},
      {"Empty", "", false, "A load set needs a name."},
      {"TooLong", std::string(256, 'x'), true, "may have at most 255 characters"},
      {"TakenIgnoringCase", "EXISTING", false, "already exists"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Counts taken before the attempt, to show that a refused name adds no object and no listing.
    const int objects = db()->numObjects(true);
    const DbStoredKind kind = row.restraint ? DbStoredKind::RestraintCase : DbStoredKind::LoadCase;
    const std::size_t listed = control()->Ids(kind).size();
    cadhost::clearPrintedText();
    AttLbcCase* made = nullptr;
    inTransaction([&] {
      const CaeString name(row.setName.c_str());
      made = row.restraint ? control()->NewRestraintCase(name) : control()->NewLoadCase(name);
    });
    if (*row.printed) {
      EXPECT_EQ(made, nullptr);
      EXPECT_NE(cadhost::printedText().find(row.printed), std::string::npos) << cadhost::printedText();
      EXPECT_EQ(db()->numObjects(true), objects);
      EXPECT_EQ(control()->Ids(kind).size(), listed);
      // A refused row has nothing further to check.
      continue;
    }
    ASSERT_NE(made, nullptr) << cadhost::printedText();
    auto* stored = dynamic_cast<CaepLbcSetObj*>(made);
    ASSERT_NE(stored, nullptr);
    // The made set's class follows the kind asked for.
    EXPECT_EQ(stored->isA(), row.restraint ? CaepRestraintCaseObj::desc() : CaepLoadCaseObj::desc());
    EXPECT_EQ(made->GetName(), CaeString(row.setName.c_str()));
    // A new set is appended to the end of its kind's list.
    EXPECT_EQ(control()->Ids(kind).back(), stored->objectId());
    AcDbDictionary* dictionary = nullptr;
    ASSERT_EQ(row.restraint ? dbGetRestraintCasesDict(dictionary) : dbGetLoadCasesDict(dictionary), Acad::eOk);
    AcDbObjectId entry;
    // The dictionary key is the set's name as given.
    dictionary->getAt(row.setName.c_str(), entry);
    dictionary->close();
    EXPECT_EQ(entry, stored->objectId());
  }
}

// Members whose records are skipped on OPEN never open again: the set keeps the drawing, saves,
// and on the next OPEN the ids that name nothing are dropped with a message.
TEST_F(StoreSetsTest, MembersSkippedOnOpenAreDroppedAtOnceSoTheFirstSaveIsTheLast) {
  const Fixture f = build();
  const std::string loads = handle(f.loads), restraints = handle(f.restraints), resultCase = handle(f.resultCase);
  AcApDocument* original = current();
  const std::string path = (dir / "a.dwg").string(), again = (dir / "b.dwg").string();
  ASSERT_EQ(acDocManagerPtr()->saveDocument(original, path, true), Acad::eOk) << cadhost::printedText();
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));

  standInRecordsDamaged = true;
  cadhost::clearPrintedText();
  AcApDocument* opened = acDocManagerPtr()->openDocument(path);
  standInRecordsDamaged = false;
  ASSERT_NE(opened, nullptr) << cadhost::printedText();
  // The skipped records are reported by the host, not as an engine exception.
  EXPECT_NE(cadhost::printedText().find("Skipped an object of class StandInLbcEnt"), std::string::npos)
      << cadhost::printedText();
  EXPECT_EQ(cadhost::printedText().find("TLX"), std::string::npos) << cadhost::printedText();
  inTransaction([&] {
    // The restraint set is reconciled first, so its message is cleared before the load set's is
    // checked.
    open<CaepRestraintCaseObj>(byHandle(db(), restraints))->Reconcile();
    auto* set = open<CaepLoadCaseObj>(byHandle(db(), loads));
    // Three ids listed, none of which opens, so nothing is counted and the walk is empty.
    EXPECT_EQ(set->NumLbcs(), 3);
    EXPECT_EQ(set->CountLbcs(0), 0);
    EXPECT_EQ(set->FirstLbc(), nullptr);
    cadhost::clearPrintedText();
    set->Reconcile();
    // Saved with them, the next open would drop them: the first save must write what the second would.
    EXPECT_NE(
        cadhost::printedText().find("CaepLoadCaseObj " + loads + ": 3 member id(s) name no object; they are dropped."),
        std::string::npos)
        << cadhost::printedText();
    // All three ids are dropped at once.
    EXPECT_EQ(set->NumLbcs(), 0);
    // The case still walks its entries.
    EXPECT_EQ(open<CaepAnlResultCase>(byHandle(db(), resultCase))->NumLoadCase(), 2);
  });
  // The reconciled drawing saves to a second file.
  ASSERT_EQ(acDocManagerPtr()->saveDocument(opened, again, true), Acad::eOk) << cadhost::printedText();
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(opened));
  cadhost::clearPrintedText();
  ASSERT_NE(acDocManagerPtr()->openDocument(again), nullptr) << cadhost::printedText();
  // Nothing is left to drop on the second open: the first save wrote the reconciled list.
  EXPECT_EQ(cadhost::printedText().find("name no object"), std::string::npos) << cadhost::printedText();
  EXPECT_NE(dump().find(loads + " CaepLoadCaseObj owner D name 'Loads' category 0 members []"), std::string::npos)
      << dump();
}

}  // namespace
