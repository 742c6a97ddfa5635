// The drawing's version and units records and the analysis control's length unit, with the
// add-in loaded into the host: registration, the filer-type matrix, drawing files, DXF, undo,
// transaction abort and damaged records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CadInterface/AcCadDocControl.h"
#include "CadInterface/AcCadEntry.h"
#include "amg/CaeEngine.h"
#include "amg/CaeExcept.h"
#include "amg/CaeUnit.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbdict.h"
#include "arx/dbdxffiler.h"
#include "arx/dbfiler.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadApplication.h"
#include "cadInterface/CadInterface.h"
#include "db/dbControl.h"
#include "db/dbDict.h"
#include "db/dbFiling.h"
#include "db/dbRecords.h"
#include "frame_support.h"
#include "kestrum/text.h"
#include "mcad/amiapp.h"
#include "mfc/log.h"
#include "store_filing.h"
#include "test_env.h"
#include "util/acDeferredPasses.h"

namespace {

using store_filing::handRecord;
using store_filing::readRecord;
using store_filing::writeRecord;

// Key in the named-objects dictionary under which addRecords files its own holder dictionary;
// recordId reads from the same key, so the test records stay apart from the add-in's dictionary
// under kCaepDictName.
constexpr char kRecordsKey[] = "RECORDS_UNDER_TEST";

// Each test runs against a freshly started host with the add-in loaded as a built-in application.
// TearDown works in the reverse order: it shuts down the host before detaching the module and
// resetting the services. It then empties queued input and printed text so that nothing carries
// into the next test.
class StoreRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startFreshHostWithPartModeller();
    ASSERT_TRUE(acrxModuleAttach());
    // The host's printed text is streamed into the failure message, so a failed load shows what
    // the host said about it.
    ASSERT_TRUE(acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint)) << cadhost::printedText();
  }
  void TearDown() override {
    cadhost::shutdownHost();
    acrxModuleDetach();
    mcadResetServices();
    cadhost::clearInput();
    cadhost::clearPrintedText();
  }

  // This is whatever the document manager has made current; newDocument switches it, as the test
  // of readers filing into their own drawing asserts.
  static AcApDocument* current() { return acDocManagerPtr()->curDocument(); }
  // Finds the doc control the application keeps for the document and casts its data. Callers
  // dereference the result directly, so they depend on the add-in having a control of this data
  // type for every open document.
  static AcCadDocData* dataOf(AcApDocument* doc) {
    return dynamic_cast<AcCadDocData*>(CadGetApplication()->FindDocControl(doc)->GetData());
  }
  static CaepAnlControl* controlOf(AcApDocument* doc) {
    return dynamic_cast<CaepAnlControl*>(dataOf(doc)->GetAnlControl());
  }
  // Answers a new heap object, which callers hand straight to SetHostUnitSystem.
  static CadUnitSystem* inchSystem() {
    return new CadUnitSystem(CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu,
                             CaeHertz);
  }
  // Gives a drawing a length unit and inch host units.
  static void giveUnits(AcApDocument* doc, int lengthUnit) {
    // A fatal assertion inside a helper returns only from the helper, not from the test, so later
    // steps in the test still run after a refusal here.
    ASSERT_TRUE(controlOf(doc)->SetLengthUnit(lengthUnit));
    // The pointer SetHostUnitSystem answers is deleted at once, so the system being replaced does
    // not leak.
    delete dataOf(doc)->SetHostUnitSystem(inchSystem());
  }

  // Adds both records to the drawing under a dictionary of the test; answers their ids.
  static std::pair<AcDbObjectId, AcDbObjectId> addRecords(AcDbDatabase* db) {
    // EXPECT rather than ASSERT is used because the helper returns a value, and gtest's fatal
    // assertions need a void function. A failed lookup therefore carries on with a null
    // dictionary.
    AcDbDictionary* named = nullptr;
    EXPECT_EQ(db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
    auto* holder = new AcDbDictionary();
    AcDbObjectId holderId;
    // The new holder passes to the database once setAt succeeds; from then on only close() is
    // called on it, never delete.
    EXPECT_EQ(named->setAt(kRecordsKey, holder, holderId), Acad::eOk);
    named->close();
    AcDbObjectId versionId, unitsId;
    auto* version = new CaepVersionObj(600, CaeString("old build"), CaeString("old platform"));
    auto* units = new CaepUnitsObj();
    EXPECT_EQ(holder->setAt("VERSION_INFO", version, versionId), Acad::eOk);
    EXPECT_EQ(holder->setAt("DWG_LENGTH_UNIT", units, unitsId), Acad::eOk);
    // As the dictionary does when it makes them, the drawing's control is given both records.
    if (CaepAnlControl* control = dbControlOf(db)) {
      control->SetVersionRecordId(version);
      control->SetLengthUnitRecordId(units);
    }
    // The records are closed only after the control has been given them, because the control reads
    // them while they are still open.
    version->close();
    units->close();
    holder->close();
    return {versionId, unitsId};
  }
  // Answers a null id whenever the named dictionary, the holder or the key is missing, because
  // getAt's status is ignored and the id starts out null.
  static AcDbObjectId recordId(AcDbDatabase* db, const char* key) {
    AcDbDictionary* named = nullptr;
    AcDbObjectId id;
    if (db->getNamedObjectsDictionary(named, AcDb::kForRead) != Acad::eOk) return id;
    AcDbObject* holder = nullptr;
    if (named->getAt(kRecordsKey, holder, AcDb::kForRead) == Acad::eOk) {
      AcDbDictionary::cast(holder)->getAt(key, id);
      holder->close();
    }
    named->close();
    return id;
  }

  // What a drawing holds for the records: control unit and record ids, host units, version fields.
  static std::string dump(AcApDocument* doc) {
    std::ostringstream out;
    CaepAnlControl* control = controlOf(doc);
    out << "length " << control->LengthUnit() << " host";
    // Eight unit types, 0 to 7, in the same order as the eight host units that unitsRecord writes.
    for (int type = 0; type < 8; ++type) out << ' ' << dataOf(doc)->HostUnitSystem()->GetUnit(type);
    AcDbDatabase* db = doc->database();
    const AcDbObjectId versionId = recordId(db, "VERSION_INFO");
    const AcDbObjectId unitsId = recordId(db, "DWG_LENGTH_UNIT");
    out << " ids " << (control->VersionRecordId() == versionId) << (control->LengthUnitRecordId() == unitsId);
    CaepVersionObj* version = nullptr;
    if (acdbOpenObject(version, versionId, AcDb::kForRead) == Acad::eOk) {
      out << " version " << version->Version() << " '" << version->BuildText().Text() << "' '"
          << version->PlatformText().Text() << "'";
      version->close();
    }
    return out.str();
  }

  // Members are destroyed in reverse order, so the recording driver outlives the guard that
  // installs it. TempDir gives each test its own directory for saved drawings.
  RecordingDriver driver;
  mfc::ScopedUserDriver scopedDriver{&driver};
  kestrum::test::TempDir dir;
};

// A units record written by hand after the host part that `prefixOf` wrote for the same object.
struct UnitsBytes {
  // Below 633, so by default no current ids are written, and the record has the layout of an older
  // file.
  int version = 630;
  int lengthUnit = 2;
  // Listed in filed order by unit type; index 2 is the time slot, which the damaged-record test
  // fills with a temperature.
  std::vector<int> hostUnits{CaeInch,      CaeDegree,     CaeSecond, CaePoundForce,
                             CaePoundMass, CaeFahrenheit, CaeHertz,  CaeBtu};
  // Written from version 633 on: model, optimisation model, load set, restraint set, result set.
  std::vector<AcDbObjectId> currentIds = std::vector<AcDbObjectId>(5);
};
// Layout after the host part: UInt16 version, Int32 length code, eight Int32 host units, then,
// from version 633 on, five soft-pointer ids.
std::string unitsRecord(AcDbObjectId id, const UnitsBytes& fields) {
  return store_filing::handRecord(id, [&](AcDbDwgFiler& filer) {
    filer.writeUInt16(static_cast<Adesk::UInt16>(fields.version));
    filer.writeInt32(fields.lengthUnit);
    for (int unit : fields.hostUnits) filer.writeInt32(unit);
    if (fields.version >= 633)
      for (AcDbObjectId current : fields.currentIds) filer.writeSoftPointerId(current);
  });
}

TEST_F(StoreRecordsTest, RecordClassesAreRegisteredAsTheHostFilesThemAndLeaveAtUnload) {
  using Row = store_filing::StoredClass;
  // Each row pairs a class name, the name the host files it under, and its descriptor accessor;
  // the shared helper checks all three against the host's registration.
  for (const Row& row : {Row{"CaepVersionObj", "CAEPVERSIONOBJ", &CaepVersionObj::desc},
                         Row{"CaepUnitsObj", "CAEPUNITSOBJ", &CaepUnitsObj::desc}})
    store_filing::expectRegisteredAsFiled(row);
  // After unloading, lookup by name fails and the descriptor accessor answers null, so no class
  // entry outlives the module.
  ASSERT_TRUE(acrxDynamicLinker->unloadModule("kestrum.arx")) << cadhost::printedText();
  EXPECT_EQ(acrxFindClass("CaepVersionObj"), nullptr);
  EXPECT_EQ(acrxFindClass("CaepUnitsObj"), nullptr);
  EXPECT_EQ(CaepUnitsObj::desc(), nullptr);
}

TEST_F(StoreRecordsTest, FilerTypesCarryTheFieldsOnlyWhereTheHostExpectsThem) {
  AcDbDatabase* db = current()->database();
  const AcDbObjectId unitsId = addRecords(db).second;
  // The bytes the host part alone writes for this object. A write that comes out longer than this
  // must have carried the record's own fields.
  const std::string hostOnly(store_filing::hostPartOf(unitsId)->buffer());
  const std::string stored = unitsRecord(unitsId, UnitsBytes{});
  for (const store_filing::FilerRule& row : store_filing::kFilerRules) {
    SCOPED_TRACE(row.type);
    Acad::ErrorStatus status = Acad::eOk;
    const std::string written = writeRecord(unitsId, row.type, &status);
    EXPECT_EQ(status, Acad::eOk);
    EXPECT_EQ(written.size() > hostOnly.size(), row.writes);

    // Reading the hand-written millimetre/inch record applies it only where the fields are read.
    ASSERT_TRUE(controlOf(current())->SetLengthUnit(CaeMeter));
    delete dataOf(current())->SetHostUnitSystem(new CadUnitSystem());
    EXPECT_EQ(readRecord(unitsId, row.type, stored), Acad::eOk);
    EXPECT_EQ(controlOf(current())->LengthUnit(), row.reads ? CaeMillimeter : CaeMeter);
    // Temperature stands in the check for all host units: the default system holds Kelvin, and the
    // hand-written record holds Fahrenheit.
    EXPECT_EQ(dataOf(current())->HostUnitSystem()->GetUnit(CaeUtTemperature), row.reads ? CaeFahrenheit : CaeKelvin);
  }
}

TEST_F(StoreRecordsTest, RecordsSurviveSaveAsAndOpenIntoTheOpenedDrawingOnly) {
  AcApDocument* original = current();
  giveUnits(original, CaeMillimeter);
  addRecords(original->database());
  const std::string before = dump(original);
  const std::string path = (dir / "a.dwg").string();
  ASSERT_EQ(acDocManagerPtr()->saveDocument(original, path, true), Acad::eOk) << cadhost::printedText();
  // The second drawing is opened before the original is closed, so that opening the saved file can
  // be shown to leave an untouched drawing as it was.
  AcApDocument* other = acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));
  const std::string otherBefore = dump(other);

  cadhost::clearPrintedText();
  AcApDocument* opened = acDocManagerPtr()->openDocument(path);
  ASSERT_NE(opened, nullptr) << cadhost::printedText();
  // No "Skipped" in the host's text means no object was skipped while the file was read.
  EXPECT_EQ(cadhost::printedText().find("Skipped"), std::string::npos) << cadhost::printedText();
  // The saved version record carries the running program's version, not the one it was made with.
  EXPECT_EQ(before, "length 2 host 3 6 11 14 20 21 27 28 ids 11 version 600 'old build' 'old platform'");
  EXPECT_EQ(dump(opened), "length 2 host 3 6 11 14 20 21 27 28 ids 11 version 630 'Oct  3 2000' 'For AutoCAD 2000'");
  EXPECT_EQ(dump(other), otherBefore);
  // The other drawing was never given a unit, so it still has no length unit after the file is
  // opened.
  EXPECT_EQ(controlOf(other)->LengthUnit(), CaeUnitNone);
}

TEST_F(StoreRecordsTest, RecordsSurviveDxfOutAndIn) {
  AcApDocument* original = current();
  giveUnits(original, CaeInch);
  addRecords(original->database());
  const std::string path = (dir / "b.dxf").string();
  ASSERT_EQ(original->database()->dxfOut(path), Acad::eOk);
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));

  cadhost::clearPrintedText();
  AcApDocument* opened = acDocManagerPtr()->openDocument(path, true);
  ASSERT_NE(opened, nullptr) << cadhost::printedText();
  EXPECT_EQ(cadhost::printedText().find("Skipped"), std::string::npos) << cadhost::printedText();
  EXPECT_EQ(dump(opened), "length 3 host 3 6 11 14 20 21 27 28 ids 11 version 630 'Oct  3 2000' 'For AutoCAD 2000'");
}

// DXF files written by earlier versions carry each value on the group code it has always had: the
// platform text on 3, the length unit, each host unit and each current object on a code of its own.
TEST_F(StoreRecordsTest, DxfRecordsKeepTheirGroupCodes) {
  // The DXF group codes follow the marker of each record's class and are compared in order, so
  // reordering or renumbering a field breaks files written earlier.
  const auto [versionId, unitsId] = addRecords(current()->database());
  EXPECT_EQ(store_filing::dxfCodesAfterMarker(versionId, "CaepVersionObj"), (std::vector<int>{90, 1, 3}));
  EXPECT_EQ(store_filing::dxfCodesAfterMarker(unitsId, "CaepUnitsObj"),
            (std::vector<int>{90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 331, 332, 333, 334, 335}));
}

TEST_F(StoreRecordsTest, DxfWithoutTheRecordFieldsStillReads) {
  AcApDocument* original = current();
  giveUnits(original, CaeInch);
  addRecords(original->database());
  const std::string path = (dir / "bare.dxf").string();
  ASSERT_EQ(original->database()->dxfOut(path), Acad::eOk);
  // Strip every item from the class's "100" marker up to the next entry ("  0").
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();
  std::ofstream out(path, std::ios::trunc);
  int stripped = 0;
  // DXF text is a run of code/value line pairs, so i steps two lines at a time. A pair coded 100
  // whose value starts "Caep" is the marker of one of the records.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const bool ours = kestrum::Trim(lines[i]) == "100" && kestrum::Trim(lines[i + 1]).rfind("Caep", 0) == 0;
    if (ours) {
      ++stripped;
      while (i + 3 < lines.size() && kestrum::Trim(lines[i + 2]) != "0") i += 2;
      continue;
    }
    out << lines[i] << '\n' << lines[i + 1] << '\n';
  }
  out.close();
  // One marker for each of the two records; any other count means the DXF layout differs from what
  // this stripping assumes.
  ASSERT_EQ(stripped, 2);
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));

  AcApDocument* opened = acDocManagerPtr()->openDocument(path, true);
  ASSERT_NE(opened, nullptr) << cadhost::printedText();
  // The units record is still made and listed in the dictionary, even though none of its fields
  // were read.
  EXPECT_FALSE(recordId(opened->database(), "DWG_LENGTH_UNIT").isNull());
  // With no fields read, the control links neither record (ids 00) and the version record holds
  // empty values.
  EXPECT_EQ(dump(opened), "length 33 host 0 5 8 12 17 21 24 28 ids 00 version 0 '' ''");
}

TEST_F(StoreRecordsTest, UndoRedoAndAbortRestoreWhatTheUnitsRecordHeld) {
  AcApDocument* doc = current();
  AcDbDatabase* db = doc->database();
  giveUnits(doc, CaeMillimeter);
  const AcDbObjectId unitsId = addRecords(db).second;
  const std::string held = dump(doc);

  // Change the units inside one undo group, the record being written to as the change is made.
  auto change = [&] {
    AcDbObject* units = nullptr;
    // An ASSERT inside the lambda only leaves the lambda, so the test would go on to compare dumps
    // after such a failure.
    ASSERT_EQ(acdbOpenObject(units, unitsId, AcDb::kForWrite), Acad::eOk);
    ASSERT_TRUE(controlOf(doc)->SetLengthUnit(CaeInch));
    delete dataOf(doc)->SetHostUnitSystem(new CadUnitSystem());
    units->close();
  };
  db->beginUndoGroup("units");
  change();
  db->endUndoGroup();
  const std::string changed = dump(doc);
  ASSERT_NE(changed, held);
  // undo answers how many steps it undid; one group was made, so exactly one is expected.
  ASSERT_EQ(db->undo(1), 1);
  EXPECT_EQ(dump(doc), held);
  ASSERT_TRUE(db->redo());
  EXPECT_EQ(dump(doc), changed);

  // This undoes back to the held state first, so that the abort below is checked against a known
  // starting point.
  ASSERT_EQ(db->undo(1), 1);
  AcDbTransactionManager* transactions = db->transactionManager();
  transactions->startTransaction();
  AcDbObject* units = nullptr;
  // Opening the record for write inside the transaction is what lets the abort roll the control's
  // length unit back to its value before the transaction.
  ASSERT_EQ(transactions->getObject(units, unitsId, AcDb::kForWrite), Acad::eOk);
  ASSERT_TRUE(controlOf(doc)->SetLengthUnit(CaeFoot));
  transactions->abortTransaction();
  EXPECT_EQ(dump(doc), held);
}

TEST_F(StoreRecordsTest, ReadersFileIntoTheDrawingOfTheRecordNotTheActiveOne) {
  AcApDocument* first = current();
  const AcDbObjectId unitsId = addRecords(first->database()).second;
  UnitsBytes fields;
  fields.version = 633;
  const std::string stored = unitsRecord(unitsId, fields);
  AcApDocument* second = acDocManagerPtr()->newDocument();
  ASSERT_EQ(current(), second);
  const std::string secondBefore = dump(second);

  // The record belongs to the first drawing while the second is active; the read must land in the
  // first drawing's control and host system.
  ASSERT_EQ(readRecord(unitsId, AcDb::kFileFiler, stored), Acad::eOk);
  EXPECT_EQ(controlOf(first)->LengthUnit(), CaeMillimeter);
  EXPECT_EQ(dataOf(first)->HostUnitSystem()->GetUnit(CaeUtLength), CaeInch);
  EXPECT_EQ(dump(second), secondBefore);
  // The engine's host system stays the active drawing's.
  EXPECT_EQ(CaeUnitSystem::GetHostSystem(), dataOf(second)->HostUnitSystem());
  // Writing takes the first drawing's units too, whichever is active.
  EXPECT_EQ(writeRecord(unitsId, AcDb::kFileFiler), stored);
}

// The current objects travel with the units record; an older record names none, and reading it
// leaves the control's current objects as they were.
TEST_F(StoreRecordsTest, TheUnitsRecordFilesTheCurrentObjectsAndAnOlderRecordNamesNone) {
  AcApDocument* doc = current();
  const auto [versionId, unitsId] = addRecords(doc->database());
  CaepAnlControl* control = controlOf(doc);
  // Ids only: the record neither opens nor checks the objects it names.
  const CaepAnlControl::CurrentIds named{versionId, AcDbObjectId(), unitsId, versionId, unitsId};
  auto same = [](const CaepAnlControl::CurrentIds& a, const CaepAnlControl::CurrentIds& b) {
    return a.anlModel == b.anlModel && a.optModel == b.optModel && a.loadSet == b.loadSet &&
           a.restraintSet == b.restraintSet && a.resultSet == b.resultSet;
  };
  // Both filer kinds must carry the ids. The ids are cleared between write and read, so only the
  // read can have put them back.
  for (AcDb::FilerType type : {AcDb::kFileFiler, AcDb::kUndoFiler}) {
    SCOPED_TRACE(type);
    control->RestoreCurrentIds(named);
    const std::string written = writeRecord(unitsId, type);
    control->RestoreCurrentIds({});
    ASSERT_EQ(readRecord(unitsId, type, written), Acad::eOk);
    EXPECT_TRUE(same(control->FiledCurrentIds(), named));
  }
  UnitsBytes filed;
  filed.version = 633;
  filed.currentIds = {unitsId, versionId, AcDbObjectId(), AcDbObjectId(), versionId};
  // A hand-written 633 record, with nulls in the middle slots, is read back slot for slot.
  ASSERT_EQ(readRecord(unitsId, AcDb::kFileFiler, unitsRecord(unitsId, filed)), Acad::eOk);
  EXPECT_TRUE(same(control->FiledCurrentIds(), {unitsId, versionId, AcDbObjectId(), AcDbObjectId(), versionId}));

  control->RestoreCurrentIds({});
  // The default record is version 630 and writes no ids, so the ids stay cleared while its length
  // code is still applied.
  ASSERT_EQ(readRecord(unitsId, AcDb::kFileFiler, unitsRecord(unitsId, UnitsBytes{})), Acad::eOk);
  EXPECT_TRUE(same(control->FiledCurrentIds(), {}));
  EXPECT_EQ(control->LengthUnit(), CaeMillimeter);
}

TEST_F(StoreRecordsTest, DamagedUnitsRecordsApplyNothingAndBadLengthCodesAreReported) {
  struct Row {
    const char* name;
    std::function<std::string(const std::string&)> damage;  // from a whole hand-written record
    UnitsBytes fields;
    Acad::ErrorStatus status;
    int lengthUnit;  // after reading
    bool hostUnitsApplied;
    const char* printed;  // part of the command-line text
  };
  auto keep = [](const std::string& bytes) { return bytes; };
  // Drops the last three bytes. In a 630 record the last field is the eighth Int32, so 1 of its 4
  // bytes is left, and the read runs out partway through a host unit.
  auto cut = [](const std::string& bytes) { return bytes.substr(0, bytes.size() - 3); };
  UnitsBytes wrongQuantity;
  wrongQuantity.hostUnits[2] = CaeKelvin;  // a temperature where time belongs
  UnitsBytes badLength;
  badLength.lengthUnit = 7;
  UnitsBytes negativeLength;
  negativeLength.lengthUnit = -1;
  UnitsBytes noneChosen;
  noneChosen.lengthUnit = CaeUnitNone;
  // Rows whose structure cannot be read answer a filer error and apply nothing. Rows with only a
  // bad length code answer eOk, apply the host units and keep no length unit.
  const Row rows[] = {
      {"Whole", keep, UnitsBytes{}, Acad::eOk, CaeMillimeter, true, ""},
      {"Truncated", cut, UnitsBytes{}, Acad::eFilerError, CaeUnitNone, false, "\nTLX Exception: "},
      {"UnitOfAnotherQuantity", keep, wrongQuantity, Acad::eFilerError, CaeUnitNone, false, "\nTLX Exception: "},
      {"LengthCodeAboveFour", keep, badLength, Acad::eOk, CaeUnitNone, true, "length unit 7 is not one of 0 to 4"},
      {"NegativeLengthCode", keep, negativeLength, Acad::eOk, CaeUnitNone, true, "length unit -1 is not one of 0 to 4"},
      {"NoLengthChosen", keep, noneChosen, Acad::eOk, CaeUnitNone, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh drawing for each row, so no row starts from another row's units.
    AcApDocument* doc = acDocManagerPtr()->newDocument();  // SI host units, no length unit
    const AcDbObjectId unitsId = addRecords(doc->database()).second;
    cadhost::clearPrintedText();
    EXPECT_EQ(readRecord(unitsId, AcDb::kFileFiler, row.damage(unitsRecord(unitsId, row.fields))), row.status);
    EXPECT_EQ(controlOf(doc)->LengthUnit(), row.lengthUnit);
    EXPECT_EQ(dataOf(doc)->HostUnitSystem()->GetUnit(CaeUtTemperature),
              row.hostUnitsApplied ? CaeFahrenheit : CaeKelvin);
    // For rows whose expected text is empty this check always passes, since find("") answers 0;
    // those rows check no message.
    EXPECT_NE(cadhost::printedText().find(row.printed), std::string::npos) << cadhost::printedText();
  }
}

// Writes with one pass over `write` and reads what it wrote with one over `read`, through a
// drawing record's filer or through DXF; answers the reading pass's status.
template <class Write, class Read>
Acad::ErrorStatus fieldsWrittenAndRead(bool dxf, Write&& write, Read&& read) {
  // Runs one body over a DbFields set to read or write inside dbGuardedFiling, answering the
  // filer's status; the guard is what turns a failure raised while filing into the status and the
  // printed message.
  auto pass = [](auto& filer, bool reading, auto&& body) {
    return dbGuardedFiling([&] {
      DbFields fields(&filer, reading);
      body(fields);
      return filer.filerStatus();
    });
  };
  if (dxf) {
    AcDbDxfFiler out(nullptr);
    EXPECT_EQ(pass(out, false, write), Acad::eOk);
    // The reader is built over the writer's items, or its buffer in the record case, so each
    // direction shares exactly what the other produced.
    AcDbDxfFiler in(nullptr, out.items());
    const Acad::ErrorStatus status = pass(in, true, read);
    // A successful read must also have consumed everything written; a reader that stops short
    // fails here, not silently.
    EXPECT_TRUE(status != Acad::eOk || in.atEnd());
    return status;
  }
  AcDbDwgFiler out(AcDb::kFileFiler, nullptr);
  EXPECT_EQ(pass(out, false, write), Acad::eOk);
  AcDbDwgFiler in(AcDb::kFileFiler, nullptr, out.buffer());
  const Acad::ErrorStatus status = pass(in, true, read);
  EXPECT_TRUE(status != Acad::eOk || in.atEnd());
  return status;
}

// Each kind of field comes back whole over a value that held something else (a longer text
// included), from a drawing record and from DXF.
TEST_F(StoreRecordsTest, FieldsReadEachKindOverWhatTheValueHeld) {
  struct Values {
    Adesk::UInt16 u16;
    Adesk::Int16 i16;
    Adesk::Int32 i32;
    Adesk::UInt32 u32;
    double real;
    CaeString longText, shortText, empty;
    Adesk::Int32 count;
  };
  // 4000000000 lies above the Int32 range, so the UInt32 field must keep unsigned values. -0.1 is
  // compared exactly, so DXF text must keep every bit of the double.
  const Values written{65000,
                       -7,
                       -2000000000,
                       4000000000u,
                       -0.1,
                       CaeString("a text longer than fifteen bytes"),
                       CaeString("short"),
                       CaeString(),
                       3};
  auto file = [](DbFields& fields, Values& v) {
    fields.UInt16(v.u16);
    fields.Int16(v.i16);
    fields.Int32(v.i32);
    fields.UInt32(v.u32);
    fields.Double(v.real);
    fields.String(v.longText);
    CaeString skipped("skipped");
    // The writer files "skipped" and the reader skips it, so the fields after it line up only if
    // SkipString consumes exactly one text field.
    if (fields.Reading())
      fields.SkipString();
    else
      fields.String(skipped);
    fields.String(v.shortText);
    fields.String(v.empty);
    fields.Count(v.count);
  };
  for (bool dxf : {false, true}) {
    SCOPED_TRACE(dxf ? "DXF" : "drawing record");
    Values out = written;
    // Each starting value differs from what is written, and the texts are longer than those read.
    // A read that only overwrote part of a text, or left a field alone, would show up in the
    // checks.
    Values in{1,
              1,
              1,
              1,
              1.0,
              CaeString("held before, and longer than the text read"),
              CaeString("held before, and longer"),
              CaeString("held"),
              1};
    ASSERT_EQ(fieldsWrittenAndRead(
                  dxf, [&](DbFields& f) { file(f, out); }, [&](DbFields& f) { file(f, in); }),
              Acad::eOk)
        << cadhost::printedText();
    EXPECT_EQ(in.u16, written.u16);
    EXPECT_EQ(in.i16, written.i16);
    EXPECT_EQ(in.i32, written.i32);
    EXPECT_EQ(in.u32, written.u32);
    EXPECT_EQ(in.real, written.real);
    EXPECT_EQ(in.longText.Str(), written.longText.Str());
    EXPECT_EQ(in.shortText.Str(), written.shortText.Str());
    EXPECT_EQ(in.empty.Str(), "");
    EXPECT_EQ(in.count, written.count);
  }
}

// A field of another kind, a missing one, a count out of bounds or a value that is not finite is
// a consistency check: the pass answers the filer error and says so.
TEST_F(StoreRecordsTest, FieldsThatCannotBeReadAreAConsistencyCheck) {
  struct Row {
    const char* name;
    std::function<void(DbFields&)> write;
    std::function<void(DbFields&)> read;
  };
  const Row rows[] = {
      {"text where an integer is",
       [](DbFields& f) {
         CaeString text("text");
         f.String(text);
       },
       [](DbFields& f) {
         Adesk::Int32 value = 0;
         f.Int32(value);
       }},
      {"integer where a text is skipped",
       [](DbFields& f) {
         Adesk::Int32 value = 5;
         f.Int32(value);
       },
       [](DbFields& f) { f.SkipString(); }},
      {"nothing left", [](DbFields&) {},
       [](DbFields& f) {
         Adesk::Int16 value = 0;
         f.Int16(value);
       }},
      {"count beyond the bound",
       [](DbFields& f) {
         // One above kMaxCount, written as a plain Int32, so only Count's bound check can refuse
         // it.
         Adesk::Int32 value = DbFields::kMaxCount + 1;
         f.Int32(value);
       },
       [](DbFields& f) {
         Adesk::Int32 count = 0;
         f.Count(count);
       }},
      {"negative count",
       [](DbFields& f) {
         Adesk::Int32 value = -1;
         f.Int32(value);
       },
       [](DbFields& f) {
         Adesk::Int32 count = 0;
         f.Count(count);
       }},
      {"value not finite",
       [](DbFields& f) {
         double value = std::numeric_limits<double>::infinity();
         f.Double(value);
       },
       [](DbFields& f) {
         double value = 0;
         f.Double(value);
       }},
      {"integer beyond a 16-bit field",
       [](DbFields& f) {
         // 70000 fits an Int32 but exceeds 65535, the largest UInt16.
         Adesk::Int32 value = 70000;
         f.Int32(value);
       },
       [](DbFields& f) {
         Adesk::UInt16 value = 0;
         f.UInt16(value);
       }},
  };
  // Every mismatch is run over both the drawing record filer and DXF, each needing the same filer
  // error and printed message.
  for (bool dxf : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(dxf ? "DXF: " : "drawing record: ") + row.name);
      cadhost::clearPrintedText();
      EXPECT_EQ(fieldsWrittenAndRead(dxf, row.write, row.read), Acad::eFilerError);
      EXPECT_NE(cadhost::printedText().find("\nTLX Exception: General Error in"), std::string::npos)
          << cadhost::printedText();
    }
  }
}

TEST_F(StoreRecordsTest, FailingWritesAnswerTheFilerErrorAndSayWhy) {
  AcDbDatabase* db = current()->database();
  const auto [versionId, unitsId] = addRecords(db);
  for (AcDbObjectId id : {versionId, unitsId}) {
    // Call 1 is the host part; the record's own calls follow.
    for (long failAt = 2; failAt <= 4; ++failAt) {
      SCOPED_TRACE(failAt);
      AcDbObject* object = nullptr;
      ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
      AcDbDwgFiler filer(AcDb::kFileFiler, db);
      // The filer fails on the given call. Calls 2 to 4 are the first three of the record's own
      // fields: UInt16, text, text for the version record, and UInt16, Int32, Int32 for the units
      // record.
      filer.setFailAt(failAt);
      cadhost::clearPrintedText();
      EXPECT_EQ(object->dwgOutFields(&filer), Acad::eFilerError);
      object->close();
      EXPECT_NE(cadhost::printedText().find("\nTLX Exception: General Error in"), std::string::npos)
          << cadhost::printedText();
    }
  }
}

TEST_F(StoreRecordsTest, VersionRecordReadKeepsTheStoredVersion) {
  AcDbDatabase* db = current()->database();
  const AcDbObjectId versionId = addRecords(db).first;
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, versionId, AcDb::kForRead), Acad::eOk);
  AcDbDwgFiler filer(AcDb::kFileFiler, db);
  // The qualified call writes only the base host part and skips the record's own override, so the
  // fields appended by hand below make up the whole body.
  object->AcDbObject::dwgOutFields(&filer);
  object->close();
  filer.writeUInt16(310);
  filer.writeString("Jan  1 1999");
  filer.writeString("elsewhere");
  // Reading keeps 310 as filed, unlike saving, which stamps the running program's version.
  ASSERT_EQ(readRecord(versionId, AcDb::kFileFiler, filer.takeBuffer()), Acad::eOk);
  CaepVersionObj* version = nullptr;
  ASSERT_EQ(acdbOpenObject(version, versionId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(version->Version(), 310);
  EXPECT_EQ(version->BuildText(), "Jan  1 1999");
  EXPECT_EQ(version->PlatformText(), "elsewhere");
  version->close();
  // Reading the record leaves the control still linked to it.
  EXPECT_EQ(controlOf(current())->VersionRecordId(), versionId);
}

TEST_F(StoreRecordsTest, LengthUnitIsRefusedOutsideTheFiveDrawingUnits) {
  CaepAnlControl* control = controlOf(current());
  EXPECT_EQ(control->LengthUnit(), CaeUnitNone);
  // Refused values cover a code below the range, one above it, the no-unit code and an angle unit.
  // None of them may change the control or the engine's native length unit.
  for (int refused : {-1, 5, int{CaeUnitNone}, int{CaeDegree}}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(control->SetLengthUnit(refused));
    EXPECT_EQ(control->LengthUnit(), CaeUnitNone);
    EXPECT_EQ(CaeUnitSystem::GetNativeUnit(CaeUtLength), CaeMeter);
  }
  // Each accepted unit is mirrored straight into the engine's native length unit.
  for (int unit = CaeMeter; unit <= 4; ++unit) {
    SCOPED_TRACE(unit);
    EXPECT_TRUE(control->SetLengthUnit(unit));
    EXPECT_EQ(control->LengthUnit(), unit);
    EXPECT_EQ(CaeUnitSystem::GetNativeUnit(CaeUtLength), unit);
  }
}

// The interface reads and writes the length unit of the current drawing's control, never the
// engine's native unit alone: a drawing that has chosen none answers 33 whatever the other chose.
TEST_F(StoreRecordsTest, TheInterfaceKeepsTheLengthUnitInTheCurrentDrawingsControl) {
  CadInterface* cad = CadInterface::GetCurrent();
  ASSERT_NE(cad, nullptr);
  EXPECT_EQ(cad->GetLengthUnit(), CaeUnitNone);
  int refused = 5;
  // A refused code and a null pointer are both ignored without changing the control.
  cad->SetLengthUnit(&refused);
  cad->SetLengthUnit(nullptr);
  EXPECT_EQ(cad->GetLengthUnit(), CaeUnitNone);
  int inch = CaeInch;
  cad->SetLengthUnit(&inch);
  EXPECT_EQ(cad->GetLengthUnit(), CaeInch);
  EXPECT_EQ(controlOf(current())->LengthUnit(), CaeInch);
  EXPECT_EQ(CaeUnitSystem::GetNativeUnit(CaeUtLength), CaeInch);
  acDocManagerPtr()->newDocument();
  // The new drawing becomes current and its control has no unit, so the interface answers none and
  // the engine falls back to metre.
  EXPECT_EQ(cad->GetLengthUnit(), CaeUnitNone);
  EXPECT_EQ(CaeUnitSystem::GetNativeUnit(CaeUtLength), CaeMeter);
}

TEST_F(StoreRecordsTest, ActivationAppliesTheDrawingsLengthUnitOrMetre) {
  AcApDocument* millimetre = current();
  ASSERT_TRUE(controlOf(millimetre)->SetLengthUnit(CaeMillimeter));
  AcApDocument* unchosen = acDocManagerPtr()->newDocument();
  EXPECT_EQ(CaeUnitSystem::GetNativeUnit(CaeUtLength), CaeMeter);
  // Activating a drawing pushes its unit to the engine, and activating one with no unit pushes
  // metre.
  ASSERT_EQ(acDocManagerPtr()->activateDocument(millimetre), Acad::eOk);
  EXPECT_EQ(CaeUnitSystem::GetNativeUnit(CaeUtLength), CaeMillimeter);
  ASSERT_EQ(acDocManagerPtr()->activateDocument(unchosen), Acad::eOk);
  EXPECT_EQ(CaeUnitSystem::GetNativeUnit(CaeUtLength), CaeMeter);
}

// The entries of "CAEP_DICT" of a drawing, in order, as "KEY=handle".
std::vector<std::string> caepEntries(AcDbDatabase* db) {
  std::vector<std::string> entries;
  AcDbDictionary* named = nullptr;
  EXPECT_EQ(db->getNamedObjectsDictionary(named, AcDb::kForRead), Acad::eOk);
  AcDbObject* found = nullptr;
  // A drawing without the dictionary answers an empty list.
  if (named->getAt(kCaepDictName, found, AcDb::kForRead) == Acad::eOk) {
    AcDbDictionary* dictionary = AcDbDictionary::cast(found);
    std::unique_ptr<AcDbDictionaryIterator> it(dictionary->newIterator());
    // The handle text is included so that recreating an entry under the same key shows up as a
    // difference.
    for (; !it->done(); it->next()) entries.push_back(std::string(it->name()) + "=" + it->objectId().handle().text());
    found->close();
  }
  named->close();
  return entries;
}

std::vector<std::string> keysOf(const std::vector<std::string>& entries) {
  std::vector<std::string> keys;
  // An entry without '=' makes find answer npos, and substr then keeps the whole text.
  for (const std::string& entry : entries) keys.push_back(entry.substr(0, entry.find('=')));
  return keys;
}

AcDbObjectId entryId(AcDbDatabase* db, const char* key) {
  // dbGetCaepDict works on the working database, so the db argument only serves to check that the
  // caller means that one.
  EXPECT_EQ(db, acdbHostApplicationServices()->workingDatabase());
  AcDbDictionary* root = nullptr;
  EXPECT_EQ(dbGetCaepDict(root), Acad::eOk);
  AcDbObjectId id;
  // getAt's status is ignored, so a missing key answers a null id.
  root->getAt(key, id);
  root->close();
  return id;
}

TEST_F(StoreRecordsTest, AskingForASubDictionaryCreatesTheWholeDictionaryOnce) {
  AcDbDatabase* db = current()->database();
  CaepAnlControl* control = controlOf(current());
  ASSERT_TRUE(caepEntries(db).empty());
  AcDbDictionary* models = nullptr;
  // Asking for one sub-dictionary creates the root with all six entries, the two records first. It
  // also links both records into the control.
  ASSERT_EQ(dbGetAnalysisModelsDict(models, AcDb::kForWrite), Acad::eOk);
  ASSERT_NE(models, nullptr);
  EXPECT_EQ(models->numEntries(), 0u);
  models->close();
  const std::vector<std::string> created = caepEntries(db);
  EXPECT_EQ(keysOf(created), (std::vector<std::string>{"VERSION_INFO", "DWG_LENGTH_UNIT", "OPTIMIZATION_MODELS",
                                                       "ANALYSIS_MODELS", "LOAD_CASES", "RESTRAINT_CASES"}));
  EXPECT_EQ(control->VersionRecordId(), entryId(db, kVersionRecordKey));
  EXPECT_EQ(control->LengthUnitRecordId(), entryId(db, kUnitsRecordKey));
  EXPECT_EQ(control->CurrentAnlModel(), nullptr);

  for (auto get : {+[](AcDbDictionary*& d) { return dbGetLoadCasesDict(d); },
                   +[](AcDbDictionary*& d) { return dbGetRestraintCasesDict(d); },
                   +[](AcDbDictionary*& d) { return dbGetOptimizationModelsDict(d, AcDb::kForWrite); }}) {
    AcDbDictionary* sub = nullptr;
    ASSERT_EQ(get(sub), Acad::eOk);
    sub->close();
  }
  // Further requests for other sub-dictionaries reuse the existing entries; keys and handles stay
  // as first created.
  EXPECT_EQ(caepEntries(db), created);
}

TEST_F(StoreRecordsTest, MissingSubDictionaryComesBackEmptyAndTheRestStays) {
  AcDbDatabase* db = current()->database();
  AcDbDictionary* sub = nullptr;
  ASSERT_EQ(dbGetLoadCasesDict(sub), Acad::eOk);
  sub->close();
  AcDbDictionary* root = nullptr;
  ASSERT_EQ(dbGetCaepDict(root), Acad::eOk);
  AcDbObjectId removed;
  ASSERT_EQ(root->remove(kLoadCasesKey, removed), Acad::eOk);
  root->close();
  std::vector<std::string> before = caepEntries(db);
  ASSERT_EQ(before.size(), 5u);

  // The removed dictionary is replaced by a new, empty one appended at the end. The other five
  // keep their keys, order and handles.
  ASSERT_EQ(dbGetLoadCasesDict(sub), Acad::eOk);
  EXPECT_EQ(sub->numEntries(), 0u);
  EXPECT_NE(sub->objectId(), removed);
  sub->close();
  std::vector<std::string> after = caepEntries(db);
  ASSERT_EQ(after.size(), 6u);
  EXPECT_EQ(keysOf(after).back(), "LOAD_CASES");
  after.pop_back();
  EXPECT_EQ(after, before);
}

TEST_F(StoreRecordsTest, UpdateRecordsKeepsRecordsOnlyWhileModelsOrSetsAreLeft) {
  struct Row {
    const char* name;
    DbStoredKind kind;
    bool listed;
    bool erased;
    bool recordsKept;
  };
  const Row rows[] = {
      {"NothingListed", DbStoredKind::AnlModel, false, false, false},
      {"LiveModel", DbStoredKind::AnlModel, true, false, true},
      {"LiveLoadSet", DbStoredKind::LoadCase, true, false, true},
      {"LiveRestraintSet", DbStoredKind::RestraintCase, true, false, true},
      {"LiveOptimisationModel", DbStoredKind::OptModel, true, false, true},
      {"ErasedModel", DbStoredKind::AnlModel, true, true, false},
      {"OnlyADesignVariable", DbStoredKind::OptVariable, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcApDocument* doc = acDocManagerPtr()->newDocument();
    AcDbDatabase* db = doc->database();
    CaepAnlControl* control = controlOf(doc);
    AcDbDictionary* models = nullptr;
    ASSERT_EQ(dbGetAnalysisModelsDict(models, AcDb::kForWrite), Acad::eOk);
    if (row.listed) {
      auto* standIn = new AcDbDictionary();  // any stored object stands for the listed one
      AcDbObjectId id;
      ASSERT_EQ(models->setAt("standIn", standIn, id), Acad::eOk);
      if (row.erased) {
        ASSERT_EQ(standIn->erase(), Acad::eOk);
      }
      standIn->close();
      // The first registration of an id answers true and a repeat answers false, so the list holds
      // it once.
      EXPECT_TRUE(control->RegisterId(row.kind, id));
      EXPECT_FALSE(control->RegisterId(row.kind, id));
      EXPECT_EQ(control->Ids(row.kind).size(), 1u);
      // An erased object stays listed, but it does not count as live.
      EXPECT_EQ(control->HasLive(row.kind), !row.erased);
    }
    models->close();
    const AcDbObjectId versionId = control->VersionRecordId();
    const AcDbObjectId unitsId = control->LengthUnitRecordId();

    // Afterwards the records remain only where a live model, load set, restraint set or
    // optimisation model is listed. Erased entries and design variables do not keep them.
    dbUpdateRecords(1);  // the frame's hook: before a save, after the post-load pass
    EXPECT_EQ(!entryId(db, kVersionRecordKey).isNull(), row.recordsKept);
    EXPECT_EQ(!entryId(db, kUnitsRecordKey).isNull(), row.recordsKept);

    // Called with 0, both entries exist afterwards: the same ids where they were kept, new ones
    // where they were removed. The control is relinked to whichever ids are present.
    control->UpdateRecords(0);
    const AcDbObjectId newVersionId = entryId(db, kVersionRecordKey);
    const AcDbObjectId newUnitsId = entryId(db, kUnitsRecordKey);
    ASSERT_FALSE(newVersionId.isNull());
    ASSERT_FALSE(newUnitsId.isNull());
    EXPECT_EQ(newVersionId == versionId, row.recordsKept);
    EXPECT_EQ(newUnitsId == unitsId, row.recordsKept);
    EXPECT_EQ(control->VersionRecordId(), newVersionId);
    EXPECT_EQ(control->LengthUnitRecordId(), newUnitsId);
  }
}

TEST_F(StoreRecordsTest, UpdateRecordsDoesNothingUntilTheControlKnowsBothRecords) {
  AcApDocument* doc = current();
  AcDbDatabase* db = doc->database();
  const auto [versionId, unitsId] = addRecords(db);
  CaepAnlControl* control = controlOf(doc);
  // With the control no longer knowing the units record, neither call touches anything.
  control->SetLengthUnitRecordId(nullptr);
  control->UpdateRecords(1);
  EXPECT_EQ(recordId(db, "VERSION_INFO"), versionId);
  EXPECT_EQ(recordId(db, "DWG_LENGTH_UNIT"), unitsId);
  control->UpdateRecords(0);
  // No CAEP dictionary appears, so the call with 0 also creates nothing while one record is
  // unknown.
  EXPECT_TRUE(caepEntries(db).empty());
}

TEST_F(StoreRecordsTest, ManyIdsAreEachListedOnceInTheOrderTheyCame) {
  AcDbDatabase* db = current()->database();
  CaepAnlControl* control = controlOf(current());
  std::vector<AcDbObjectId> ids;
  // Each dictionary is added straight to the database without an owner, which is enough to give it
  // a real id.
  for (int i = 0; i < 500; ++i) {  // enough for the membership table to grow several times
    auto* object = new AcDbDictionary();
    AcDbObjectId id;
    ASSERT_EQ(db->addAcDbObject(id, object), Acad::eOk);
    object->close();
    ids.push_back(id);
  }
  for (const AcDbObjectId& id : ids) EXPECT_TRUE(control->RegisterId(DbStoredKind::OptVariable, id));
  // Repeats arrive in reverse order and are all refused, and the list keeps the order of first
  // registration.
  for (auto id = ids.rbegin(); id != ids.rend(); ++id)
    EXPECT_FALSE(control->RegisterId(DbStoredKind::OptVariable, *id));
  EXPECT_EQ(control->Ids(DbStoredKind::OptVariable), ids);
  // Each kind keeps its own list.
  EXPECT_TRUE(control->RegisterId(DbStoredKind::OptModel, ids[250]));
  EXPECT_EQ(control->Ids(DbStoredKind::OptModel), std::vector<AcDbObjectId>{ids[250]});
}

TEST_F(StoreRecordsTest, ANullIdIsNeverListed) {
  CaepAnlControl* control = controlOf(current());
  cadhost::clearPrintedText();
  // A null id throws CaeExcept instead of answering false, and the load-case list stays empty.
  EXPECT_THROW(control->RegisterId(DbStoredKind::LoadCase, AcDbObjectId()), CaeExcept);
  EXPECT_TRUE(control->Ids(DbStoredKind::LoadCase).empty());
}

}  // namespace
