// Stored analysis models, sub-models, jobs and result sets with the add-in loaded into the host:
// registration, drawing files, DXF, undo and redo, transaction aborts, historic record versions,
// the filer-type matrix, damaged records, the erase cascades, the version-100 data-file
// relocation and the post-load material lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CadInterface/AcCadEntry.h"
#include "amg/CaeConfig.h"
#include "amg/CaeCoordSys.h"
#include "amg/CaeEngine.h"
#include "amg/CaeExcept.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeTransform.h"
#include "amg/CaeUnit.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbdict.h"
#include "arx/dbdxffiler.h"
#include "arx/dbentity.h"
#include "arx/dbfiler.h"
#include "arx/dbtrans.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "cadInterface/CadInterface.h"
#include "db/dbControl.h"
#include "db/dbDict.h"
#include "db/dbFiling.h"
#include "db/dbJob.h"
#include "db/dbMatLib.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "db/dbResultSet.h"
#include "db/dbSubModel.h"
#include "fea/AmgMesh.h"
#include "frame_support.h"
#include "mcad/amiapp.h"
#include "store_drawing_build.h"
#include "store_dump.h"
#include "store_filing.h"
#include "store_host.h"
#include "store_standins.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using store_filing::damageDrawing;
using store_filing::handRecord;
using store_filing::readRecord;
using store_filing::writeRecord;

// One command: an undo group and a transaction.
class Command {
 public:
  // Opens the undo group before the transaction, and the destructor closes them in reverse order,
  // so every change made while a Command lives falls in one named group that a single db->undo(1)
  // takes back; the rows of the undo test are named after their Command.
  Command(AcDbDatabase* db, const char* name) : db_(db) {
    db_->beginUndoGroup(name);
    db_->transactionManager()->startTransaction();
  }
  // Ending the transaction first commits its changes while the undo group is still open, so they
  // are recorded under this group before it closes.
  ~Command() {
    db_->transactionManager()->endTransaction();
    db_->endUndoGroup();
  }

 private:
  // Not owned: the database must outlive the Command, which holds it only to close the group and
  // the transaction again.
  AcDbDatabase* db_;
};

// dbOpenMember throws outside an active transaction, as the consistency-check test shows, so every
// caller keeps a DbTransaction or Command open around this call; `erased` set to true also opens
// erased members.
template <class T>
T* openForWrite(AcDbDatabase* db, AcDbObjectId id, bool erased = false) {
  // T::cast of whatever dbOpenMember opened; for a null id dbOpenMember answers nullptr.
  return T::cast(dbOpenMember(db, id, AcDb::kForWrite, erased));
}

// A model made as the user interface makes it: through the drawing's control.
AcDbObjectId addModel(AcDbDatabase* db, const char* name, AnlType type) {
  // A transaction of its own, so callers may call this with or without one open; the model is made
  // and committed before it returns.
  DbTransaction transaction(db);
  // NewAnlModel answers nullptr for a refused name (empty, taken in any case, or over 255
  // characters); the refusal then fails this EXPECT and a null id is returned.
  auto* model = dynamic_cast<CaepAnlModelObj*>(dbControlOf(db)->NewAnlModel(CaeString(name), type));
  EXPECT_NE(model, nullptr) << name;
  return model ? model->objectId() : AcDbObjectId();
}

// Fills a model with two sub-models, a solver job, a constrained job and a result set.
void populate(AcDbDatabase* db, AcDbObjectId modelId, const fs::path& folder) {
  // Needs the caller's transaction, as buildDrawing's Command gives it; populate opens no
  // transaction of its own.
  CaepAnlModelObj* model = openForWrite<CaepAnlModelObj>(db, modelId);
  model->SetId(7);
  model->SetMateRelTolerance(2.5e-4);
  // The first sub-model: a quadratic triangular shell element, a cylindrical system and one row of
  // "Steel S275" at 293.15 K whose yield is 2.75e8, the first value the yields lambda reads back.
  CaepAnlSubModelObj* shell = storeAddSubModel(db, model, "");
  shell->AssignElement(DbElemDesc{CaeElemQuadratic, CaeShapeTri, CaeElemShell, 0}, 2.5);
  shell->AssignCoordSys(new CaeCoordSysCylindric(storePlacement(0.0)));
  auto* steel = new CaeMaterial(CaeString("Steel S275"));
  // AddProp's order is temperature, density, modulus, Poisson ratio, yield, ultimate,
  // conductivity, expansion and specific heat, the order FiledRow mirrors.
  steel->AddProp(293.15, 7850, 2.1e11, 0.3, 2.75e8, 4.3e8, 53, 1.2e-5, 440);
  shell->AssignMaterial(steel);
  // The second sub-model gets an empty element description and a spherical system, so the two
  // sub-models differ in every field the dumps compare.
  CaepAnlSubModelObj* solid = storeAddSubModel(db, model, "");
  solid->AssignElement(DbElemDesc{}, 0.0);
  solid->AssignCoordSys(new CaeCoordSysSpheric(storePlacement(1.0)));
  // Files the job's deck under `folder` as run1.inp, which FindJobByDeck later finds by that full
  // path.
  storeAddJob(model, folder, "run1");
  // The constrained job is built and filled before AddJob, so the model lists it with its three
  // texts and job value -3 already set.
  auto* constrained = new CaepAnlConstrJobObj(100);
  constrained->Create(CaeString((folder / "concept").string()));
  constrained->SetText(0, CaeString("first"));
  constrained->SetText(1, CaeString("second"));
  constrained->SetText(2, CaeString("third"));
  constrained->SetJobValue(-3);
  model->AddJob(constrained);
  // The result set "Modes" is the one DeleteResultSet and the result-set record tests look up by
  // name or as sets[0].
  storeAddResultSet(model, "Modes");
}

class StoreModelTest : public ::testing::Test {
 protected:
  void SetUp() override { startStoreHost(); }
  void TearDown() override { stopStoreHost(); }

  // The current document changes as tests open and close drawings, so db() always answers the
  // database of whichever document is current now.
  static AcApDocument* current() { return acDocManagerPtr()->curDocument(); }
  static AcDbDatabase* db() { return current()->database(); }

  // Reads a sub-model record as a file holds it: the material named, no material or rows held
  // yet; `rest` writes what follows the mesh.
  static void readSubModelNaming(AcDbObjectId subId, const std::string& material,
                                 const std::function<void(AcDbDwgFiler&)>& rest) {
    // The mesh id is read first, in a transaction of its own, so the record points at the
    // sub-model's real mesh; a null mesh would make the read refuse the record.
    AcDbObjectId mesh;
    {
      DbTransaction transaction(db());
      mesh = openForWrite<CaepAnlSubModelObj>(db(), subId)->MeshId();
    }
    // Version 630, then name "Body", id 3 and the int16 flag 1 before the material name; every
    // field after the mesh pointer is left to `rest`.
    const std::string record = handRecord(subId, [&](AcDbDwgFiler& filer) {
      filer.writeUInt16(630);
      filer.writeString("Body");
      filer.writeInt32(3);
      filer.writeInt16(1);
      filer.writeString(material);
      filer.writeHardPointerId(AcDbHardPointerId(mesh));
      rest(filer);
    });
    // ASSERT inside a helper only returns from the helper, so callers check HasFatalFailure after
    // calling it.
    ASSERT_EQ(readRecord(subId, AcDb::kFileFiler, record), Acad::eOk);
  }

  // Two models of different types, the stress one populated.
  AcDbObjectId buildDrawing() {
    // Both models are made outside the Command, each by addModel's own transaction; only the
    // populate step is one undo group named BUILD.
    const AcDbObjectId stress = addModel(db(), "Bracket", AnlStress);
    // The second model keeps no id: tests find it through the control or by its name "Bracket
    // modes".
    addModel(db(), "Bracket modes", AnlVibration);
    Command command(db(), "BUILD");
    // `dir` is the test's temporary folder, so the job files and deck paths land under it.
    populate(db(), stress, dir.path());
    return stress;
  }

  // The recording driver collects the message boxes the store shows; tests clear driver.boxes
  // before a step and count what that step raised.
  RecordingDriver driver;
  // Installed for the fixture's lifetime, so every box raised between SetUp and TearDown goes to
  // `driver`.
  mfc::ScopedUserDriver scopedDriver{&driver};
  kestrum::test::TempDir dir;
};

std::string dumpOf(AcDbObjectId id) {
  // Works on the host's working database, not on db(), so it follows whichever drawing was opened
  // last.
  DbTransaction transaction(acdbHostApplicationServices()->workingDatabase());
  // Opens erased objects too, so a member erased by a cascade still dumps rather than answering
  // "not opened".
  AcDbObject* object = dbOpenMember(acdbHostApplicationServices()->workingDatabase(), id, AcDb::kForRead, true);
  // The casts are tried in turn and the first match decides the dump; an id of none of these
  // classes, or a null one, gives "not opened".
  if (auto* model = CaepAnlModelObj::cast(object)) return dumpModel(model);
  if (auto* sub = CaepAnlSubModelObj::cast(object)) return dumpSubModel(sub);
  if (auto* job = CaepAnlDrvJobObj::cast(object)) return dumpDrvJob(job);
  if (auto* job = CaepAnlConstrJobObj::cast(object)) return dumpConstrJob(job);
  if (auto* set = CaepResultCaseObj::cast(object)) return dumpResultSet(set);
  return "not opened";
}

// The id of each member list of a model.
struct Members {
  // The ids in list order, erased members included: index 0 of each list is the first member the
  // model filed.
  std::vector<AcDbObjectId> subs, jobs, sets;
};
Members membersOf(AcDbObjectId modelId) {
  CaepAnlModelObj* model = nullptr;
  // Opened with erased set to true, so the lists of an erased model can still be read; the open is
  // outside any transaction and is closed again before returning.
  EXPECT_EQ(acdbOpenObject(model, modelId, AcDb::kForRead, true), Acad::eOk);
  // The three lists are copied while the model is open; the Members value stays valid after close.
  Members members{model->SubModelIds(), model->JobIds(), model->ResultSetIds()};
  model->close();
  return members;
}

bool isErased(AcDbObjectId id) {
  AcDbObject* object = nullptr;
  // True only when the open answers eWasErased: a permanently erased id, or one that opens live,
  // both give false.
  return acdbOpenObject(object, id, AcDb::kForRead) == Acad::eWasErased;
}

// ---- registration -----------------------------------------------------------------------------

TEST_F(StoreModelTest, ClassesAreRegisteredAsTheHostFilesThemAndLeaveAtUnload) {
  using Row = store_filing::StoredClass;
  // Each row pairs a C++ class name with the DXF name the host files it under; the job class is
  // filed as CAEPANLJOBOBJ and the result set as DBRESULTCASEOBJ, not under their own names.
  const Row rows[] = {{"CaepAnlModelObj", "CAEPANLMODELOBJ", &CaepAnlModelObj::desc},
                      {"CaepAnlSubModelObj", "CAEPANLSUBMODELOBJ", &CaepAnlSubModelObj::desc},
                      {"CaepAnlDrvJobObj", "CAEPANLJOBOBJ", &CaepAnlDrvJobObj::desc},
                      {"CaepAnlConstrJobObj", "CAEPANLCONSTRJOBOBJ", &CaepAnlConstrJobObj::desc},
                      {"CaepResultCaseObj", "DBRESULTCASEOBJ", &CaepResultCaseObj::desc}};
  // Each registration is checked against its row before the unload, so the later null lookups
  // prove the unload removed exactly these classes.
  for (const Row& row : rows) store_filing::expectRegisteredAsFiled(row);
  ASSERT_TRUE(acrxDynamicLinker->unloadModule("kestrum.arx")) << cadhost::printedText();
  // After kestrum.arx unloads, no class name of the add-in can be found any more.
  for (const Row& row : rows) EXPECT_EQ(acrxFindClass(row.name), nullptr) << row.name;
}

TEST_F(StoreModelTest, NewModelsNeedAFreeNameOfAtMost255Characters) {
  buildDrawing();
  CaepAnlControl* control = dbControlOf(db());
  // Taken before the refused names, so the dump can prove that no refusal left a model or a member
  // behind.
  const std::string before = dumpDrawingModels(db());
  struct Row {
    const char* name;
    std::string text;
    const char* printed;
  };
  // "BRACKET MODES" differs from the existing "Bracket modes" only in case, so names are compared
  // without regard to case; 256 is one past the longest name allowed.
  const Row rows[] = {{"Empty", "", "needs a name"},
                      {"Taken", "Bracket", "already exists"},
                      {"TakenInAnotherCase", "BRACKET MODES", "already exists"},
                      {"TooLong", std::string(256, 'm'), "at most 255 characters"}};
  // Each row clears the printed text first, so the message it looks for comes from its own refusal
  // only.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cadhost::clearPrintedText();
    // Each refusal runs inside a Command as a user's command would; the dump check after the loop
    // shows the refused calls left nothing for undo to take back.
    Command command(db(), "NEW");
    EXPECT_EQ(control->NewAnlModel(CaeString(row.text), AnlStress), nullptr);
    EXPECT_NE(cadhost::printedText().find(row.printed), std::string::npos) << cadhost::printedText();
  }
  EXPECT_EQ(dumpDrawingModels(db()), before);
  // Still the two models buildDrawing made: no refusal registered a model with the control.
  EXPECT_EQ(control->Ids(DbStoredKind::AnlModel).size(), 2u);
  // 255 characters are enough.
  Command command(db(), "NEW");
  // Exactly 255 characters, the limit itself, is accepted, and the new model takes the buckling
  // type it was asked for.
  auto* made = dynamic_cast<CaepAnlModelObj*>(control->NewAnlModel(CaeString(std::string(255, 'm')), AnlBuckling));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Type(), AnlBuckling);
  // The control lists a new model last, after the two from buildDrawing.
  EXPECT_EQ(control->Ids(DbStoredKind::AnlModel).back(), made->objectId());
}

// ---- drawing files, DXF, undo and aborts -------------------------------------------------------

TEST_F(StoreModelTest, EveryFieldSurvivesSaveAsAndOpen) {
  // Unlike the DXF case, this one goes through saveDocument and openDocument without the DXF flag,
  // so the drawing file path is what is compared.
  buildDrawing();
  const std::string before = dumpDrawingModels(db());
  // These two checks make sure the dump really holds a result and the constrained job, so the
  // equality after reopening is not met by two near-empty dumps.
  ASSERT_NE(before.find("result \"Displacement\""), std::string::npos) << before;
  ASSERT_NE(before.find("constrained job"), std::string::npos) << before;
  const std::string path = (dir / "a.dwg").string();
  AcApDocument* original = current();
  // The last argument true saves under the new name; the abort checks print the host's messages
  // when it fails.
  ASSERT_EQ(acDocManagerPtr()->saveDocument(original, path, true), Acad::eOk) << cadhost::printedText();
  // A new document is made current before the original closes; the opened drawing then becomes
  // current in its place.
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));

  cadhost::clearPrintedText();
  AcApDocument* opened = acDocManagerPtr()->openDocument(path);
  ASSERT_NE(opened, nullptr) << cadhost::printedText();
  // Any "Skipped" message would mean a record failed to read back and was dropped from the
  // drawing.
  EXPECT_EQ(cadhost::printedText().find("Skipped"), std::string::npos) << cadhost::printedText();
  EXPECT_EQ(dumpDrawingModels(opened->database()), before);
}

TEST_F(StoreModelTest, EveryFieldSurvivesDxfOutAndIn) {
  buildDrawing();
  const std::string before = dumpDrawingModels(db());
  const std::string path = (dir / "b.dxf").string();
  AcApDocument* original = current();
  // dxfOut writes the whole drawing, the stored models and members included, as text to `path`.
  ASSERT_EQ(db()->dxfOut(path), Acad::eOk);
  // A standard reader audits the file without errors.
  const fs::path script = dir / "audit.py";
  // The script reads the file with ezdxf, audits it, prints each audit error and fails its
  // assertion when there are any, so its exit status is the audit's verdict.
  std::ofstream(script) << "import sys, ezdxf\n"
                           "doc = ezdxf.readfile(sys.argv[1])\n"
                           "auditor = doc.audit()\n"
                           "for e in auditor.errors: print(e.message)\n"
                           "assert not auditor.has_errors\n";
  // Both output streams go to audit.txt, which the failure message shows, so an audit error can be
  // read without running the script again.
  const std::string audit =
      "/usr/bin/python3 " + script.string() + " " + path + " > " + (dir / "audit.txt").string() + " 2>&1";
  // A zero exit status from the shell means the script ran through and the audit found no errors.
  EXPECT_EQ(std::system(audit.c_str()), 0) << kestrum::test::readFile(dir / "audit.txt");
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));

  cadhost::clearPrintedText();
  // The second argument true opens `path` as a DXF file, as the Way rows pass it.
  AcApDocument* opened = acDocManagerPtr()->openDocument(path, true);
  ASSERT_NE(opened, nullptr) << cadhost::printedText();
  EXPECT_EQ(cadhost::printedText().find("Skipped"), std::string::npos) << cadhost::printedText();
  EXPECT_EQ(dumpDrawingModels(opened->database()), before);
}

// A model record whose class marker is damaged carries none of its fields: read with its defaults
// it was a model of no name, which every later save refused to write. It is skipped and named, and
// the drawing saves and writes DXF again.
TEST_F(StoreModelTest, ADxfModelRecordWithoutItsClassMarkerIsSkippedAndTheDrawingSavesAgain) {
  buildDrawing();
  const std::string path = (dir / "marker.dxf").string();
  AcApDocument* original = current();
  ASSERT_EQ(db()->dxfOut(path), Acad::eOk);
  std::string text = kestrum::test::readFile(path);
  // Group code 100 followed by the class name is the subclass marker DXF writes for the model's
  // own fields; find locates the first such marker in the file.
  const std::string marker = "100\nCaepAnlModelObj\n";
  const std::size_t at = text.find(marker);
  ASSERT_NE(at, std::string::npos);
  // The damaged marker keeps the same length, so only the marker changes and every byte around it
  // stays in place.
  text.replace(at, marker.size(), "100\nCaepAnlModelObX\n");
  // The damaged text is written back over the file, truncating what was there.
  std::ofstream(path, std::ios::trunc) << text;
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));

  cadhost::clearPrintedText();
  AcApDocument* opened = acDocManagerPtr()->openDocument(path, true);
  ASSERT_NE(opened, nullptr) << cadhost::printedText();
  // The damaged model record is reported as skipped rather than read with its defaults.
  EXPECT_NE(cadhost::printedText().find("Skipped"), std::string::npos) << cadhost::printedText();
  // With the unnamed model skipped, nothing is left in the drawing that a save or a DXF write
  // would refuse.
  EXPECT_EQ(acDocManagerPtr()->saveDocument(opened, (dir / "marker.dwg").string(), true), Acad::eOk)
      << cadhost::printedText();
  EXPECT_EQ(opened->database()->dxfOut((dir / "again.dxf").string()), Acad::eOk) << cadhost::printedText();
}

// A material's rows changed in place (the design doctor's yield) belong to the drawing: a drawing
// file and DXF keep every row, though no library holds the material, and undo gives the rows back.
TEST_F(StoreModelTest, AMaterialEditedInPlaceKeepsEveryRowThroughFilesDxfAndUndo) {
  const fs::path library = dir / "lib" / "zq_fea.mat";
  fs::create_directories(library.parent_path());
  fs::copy_file(kestrum::test::sourcePath("data/zq_fea.mat"), library);
  // The library copy in the temporary folder is used, so nothing the lookup stores reaches the
  // shipped data file.
  CadInterface::GetCurrent()->SetMaterialLibraryLocation(library.string().c_str());
  struct Way {
    const char* name;
    std::function<Acad::ErrorStatus(AcApDocument*, const std::string&)> save;
    const char* file;
    bool dxf;
  };
  // Each way saves the same edited drawing, one as a drawing file and one as DXF; `dxf` is passed
  // on to openDocument when reading it back.
  const Way ways[] = {
      {"drawing",
       [](AcApDocument* doc, const std::string& path) { return acDocManagerPtr()->saveDocument(doc, path, true); },
       "rows.dwg", false},
      {"dxf", [](AcApDocument* doc, const std::string& path) { return doc->database()->dxfOut(path); }, "rows.dxf",
       true},
  };
  // Each row's yield, in row order, of the shell sub-model's material ("Steel S275", rows at 293.15
  // and 373.15 K with different yields before the edit).
  auto yields = [](AcDbDatabase* database) {
    // Reads through dbControlOf, so it finds the material in any database passed, the reopened one
    // included.
    std::vector<double> out;
    DbTransaction transaction(database);
    for (AcDbObjectId modelId : dbControlOf(database)->Ids(DbStoredKind::AnlModel)) {
      auto* model = openForWrite<CaepAnlModelObj>(database, modelId);
      for (int i = 0; i < model->NumSubModels(); ++i) {
        const CaeMaterial* material = model->GetSubModel(i)->GetMaterial();
        // Only the shell sub-model holds "Steel S275"; the solid sub-model's material is passed
        // over.
        if (!material || material->Name() != "Steel S275") continue;
        CaeArray<double> temperatures;
        material->GetTemps(temperatures);
        // GetTemps lists the row temperatures in row order, so the yields come out in that order
        // too.
        for (int t = 0; t < temperatures.Count(); ++t) {
          double values[CaeMaterial::kPropCount] = {};
          material->GetProp(temperatures[t], values);
          out.push_back(values[CaeMaterial::kYield]);
        }
      }
    }
    return out;
  };
  // Each way starts with a fresh document and buildDrawing, so the first way's saved file cannot
  // feed the second.
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    acDocManagerPtr()->newDocument();
    const AcDbObjectId stress = buildDrawing();
    // subs[0] is the shell sub-model populate made first.
    const AcDbObjectId shell = membersOf(stress).subs[0];
    {
      DbTransaction transaction(db());
      // Done in a bare transaction with no undo group, so this second row at 373.15 K belongs to
      // the baseline the later undo returns to.
      openForWrite<CaepAnlSubModelObj>(db(), shell)
          ->GetMaterial()
          ->AddProp(373.15, 7850, 2.1e11, 0.3, 2.6e8, 4.3e8, 50, 1.25e-5, 490);
    }
    // Two rows now: 2.75e8 at 293.15 K from populate and 2.6e8 at 373.15 K from the line above.
    ASSERT_EQ(yields(db()), (std::vector<double>{2.75e8, 2.6e8}));
    {
      Command command(db(), "YIELD");
      auto* sub = openForWrite<CaepAnlSubModelObj>(db(), shell);
      // AboutToChange comes before the material is touched, so the change to its rows is recorded
      // for the YIELD undo group.
      sub->AboutToChange();
      CaeMaterial* material = sub->GetMaterial();
      // AddProp at a temperature already held replaces that row: the count stays at two, as the
      // next check shows, and both yields become 9e8.
      material->AddProp(293.15, 7850, 2.1e11, 0.3, 9e8, 4.3e8, 53, 1.2e-5, 440);
      material->AddProp(373.15, 7850, 2.1e11, 0.3, 9e8, 4.3e8, 50, 1.25e-5, 490);
    }
    ASSERT_EQ(yields(db()), (std::vector<double>{9e8, 9e8}));
    const std::string path = (dir / way.file).string();
    AcApDocument* original = current();
    // The file is written while the rows hold 9e8, before undo, so the reopened drawing must show
    // 9e8 twice.
    ASSERT_EQ(way.save(original, path), Acad::eOk) << cadhost::printedText();
    // Undo takes back the whole YIELD group, which gives back the rows recorded by AboutToChange.
    ASSERT_EQ(db()->undo(1), 1);
    EXPECT_EQ(yields(db()), (std::vector<double>{2.75e8, 2.6e8})) << "undo gives the rows back";
    acDocManagerPtr()->newDocument();
    ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));

    driver.boxes.clear();
    AcApDocument* opened = acDocManagerPtr()->openDocument(path, way.dxf);
    ASSERT_NE(opened, nullptr) << cadhost::printedText();
    // The reopened drawing's sub-models get their materials through this pass; the rows from the
    // file must win over any library lookup.
    dbReconcileStoredObjects();  // the post-load pass
    EXPECT_EQ(yields(opened->database()), (std::vector<double>{9e8, 9e8}));
    // A box naming 'Steel S275' would be a report that the material was looked up and not found;
    // none may come, since no library holds it.
    for (const std::string& box : driver.boxes) EXPECT_EQ(box.find("'Steel S275'"), std::string::npos) << box;
  }
}

TEST_F(StoreModelTest, UndoAndRedoGiveTheDumpsFromBeforeAndAfterEachCommand) {
  // Each row's change runs on this one drawing; the final undo in each pass puts the drawing back
  // to its built state, so every row starts from the same dump.
  const AcDbObjectId stress = buildDrawing();
  struct Row {
    const char* name;
    std::function<void()> change;  // runs inside a command
  };
  // A fresh open in each call, since every row runs inside its own Command and transaction.
  auto model = [&] { return openForWrite<CaepAnlModelObj>(db(), stress); };
  const Row rows[] = {
      {"AddSubModel", [&] { storeAddSubModel(db(), model(), ""); }},
      {"AddJob", [&] { storeAddJob(model(), dir.path(), "run2"); }},
      {"AddResultSet", [&] { storeAddResultSet(model(), "Second modes"); }},
      {"ChangeSubModel",
       [&] {
         // Opens the first sub-model's id afresh each time, since the rows before have been undone
         // and the open from an earlier Command is gone.
         auto* sub = openForWrite<CaepAnlSubModelObj>(db(), membersOf(stress).subs[0]);
         sub->AssignCoordSys(new CaeCoordSysCartesian(storePlacement(9.0)));
         sub->AssignElement(DbElemDesc{CaeElemLinear, CaeShapeTri, CaeElemShell, 0}, 4.0);
       }},
      {"ChangeJob",
       [&] {
         auto* job = openForWrite<CaepAnlDrvJobObj>(db(), membersOf(stress).jobs[0]);
         job->SetStatus(AnlStatusFailed);
         // Adds a third pair to the two run1 already holds, so the dump after differs from the one
         // before.
         job->AddResltCaseNames(CaeString("Loads C"), CaeString("Supports C"));
       }},
      {"DeleteResultSet", [&] { EXPECT_EQ(model()->DeleteResultSet(CaeString("Modes")), 1); }},
      {"DeleteSubModel", [&] { model()->DeleteSubModel(model()->GetSubModel(1)); }},
      {"EraseMesh",
       [&] {
         auto* sub = openForWrite<CaepAnlSubModelObj>(db(), membersOf(stress).subs[0]);
         // Erasing the mesh cascades to the sub-model and members, so undo and redo must replay
         // that cascade too.
         openForWrite<StoreMeshStandIn>(db(), sub->MeshId())->erase();
       }},
      {"EraseModel", [&] { model()->erase(); }},
      {"DeleteModelThroughTheControl", [&] { dbControlOf(db())->DeleteAnlModel(model()); }},
      {"AddModel", [&] { populate(db(), addModel(db(), "Another", AnlBuckling), dir.path()); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string before = dumpDrawingModels(db());
    {
      Command command(db(), row.name);
      row.change();
    }
    const std::string after = dumpDrawingModels(db());
    // A row whose change left the dump alone would make the undo and redo checks vacuous.
    ASSERT_NE(after, before);
    // Taken after the command and before undo, to compare with the list after redo.
    const std::vector<std::string> history = db()->undoGroupNames();
    ASSERT_EQ(db()->undo(1), 1);
    EXPECT_EQ(dumpDrawingModels(db()), before);
    // Redo must bring back exactly the dump the command left.
    ASSERT_TRUE(db()->redo());
    EXPECT_EQ(dumpDrawingModels(db()), after);
    // Cascades replayed by undo and redo record nothing of their own.
    EXPECT_EQ(db()->undoGroupNames(), history);
    // After redo, nothing is left to redo, so the redo consumed the single step undone.
    EXPECT_FALSE(db()->canRedo());
    // The last undo returns the drawing to `before`, the state the next row starts from.
    ASSERT_EQ(db()->undo(1), 1);
    EXPECT_EQ(dumpDrawingModels(db()), before);
  }
}

TEST_F(StoreModelTest, TransactionAbortLeavesTheDumpUnchanged) {
  const AcDbObjectId stress = buildDrawing();
  const std::string before = dumpDrawingModels(db());
  AcDbTransactionManager* transactions = db()->transactionManager();
  // The transaction is started by hand, without an undo group, so only the abort can take the
  // changes back.
  transactions->startTransaction();
  CaepAnlModelObj* model = openForWrite<CaepAnlModelObj>(db(), stress);
  storeAddSubModel(db(), model, "");
  storeAddJob(model, dir.path(), "aborted");
  // jobs[0] is run1; the change to its job value is one of the four changes the abort must take
  // back.
  openForWrite<CaepAnlDrvJobObj>(db(), membersOf(stress).jobs[0])->SetJobValue(99);
  // The first sub-model is deleted from a model that also gained a sub-model and a job in this
  // transaction, so the abort has additions and a deletion to undo together.
  model->DeleteSubModel(model->GetSubModel(0));
  ASSERT_NE(dumpDrawingModels(db()), before);
  transactions->abortTransaction();
  EXPECT_EQ(dumpDrawingModels(db()), before);
  // What the abort removed never opens again; the model passes over it.
  transactions->startTransaction();
  // The job added as "aborted" is gone after the abort; the model still counts run1 and the
  // constrained job, and passes over the id the abort removed without throwing.
  EXPECT_EQ(openForWrite<CaepAnlModelObj>(db(), stress)->CountLiveJobs(0), 2);
  transactions->endTransaction();
}

TEST_F(StoreModelTest, AnAbortedModelOrResultSetThatWasCurrentIsLetGo) {
  const AcDbObjectId stress = buildDrawing();
  CaepAnlControl* control = dbControlOf(db());
  AcDbTransactionManager* transactions = db()->transactionManager();
  transactions->startTransaction();
  // addModel opens its transaction inside this outer one, so the model exists only until the outer
  // abort.
  const AcDbObjectId added = addModel(db(), "Aborted", AnlStress);
  auto* model = openForWrite<CaepAnlModelObj>(db(), added);
  // The control holds the model and the result set as current while they exist only in the aborted
  // transaction.
  control->SetCurrentAnlModel(model);
  control->SetCurrentResultSet(storeAddResultSet(model, "Aborted results"));
  // Erased as well before the abort, so the abort must undo both the erase and the creation.
  model->erase();
  transactions->abortTransaction();
  // After the abort the control answers nullptr for both rather than pointing at objects the abort
  // removed.
  EXPECT_EQ(control->CurrentAnlModel(), nullptr);
  EXPECT_EQ(control->CurrentResultSet(), nullptr);
  // Making another current touches nothing of what the abort removed.
  DbTransaction transaction(db());
  auto* other = openForWrite<CaepAnlModelObj>(db(), stress);
  control->SetCurrentAnlModel(other);
  // Setting a new current set must not touch the aborted one it replaces.
  control->SetCurrentResultSet(other->GetResultSet(0));
  EXPECT_EQ(control->CurrentAnlModel(), other);
  // Clears both current objects while `other` is still open in this transaction.
  control->ClearCurrentObjects();
}

// ---- filer types, historic versions and damage ------------------------------------------------

TEST_F(StoreModelTest, FilerTypesCarryTheFieldsOnlyWhereTheHostExpectsThem) {
  const AcDbObjectId stress = buildDrawing();
  const Members members = membersOf(stress);
  // One record of each stored class: the model, a sub-model, both job classes and the result set.
  for (AcDbObjectId id : {stress, members.subs[0], members.jobs[0], members.jobs[1], members.sets[0]}) {
    // The file-filer record is the reference: every other filer's output is compared with it by
    // size, and it is read back with each filer type.
    const std::string full = writeRecord(id, AcDb::kFileFiler);
    const std::string original = dumpOf(id);
    for (const store_filing::FilerRule& row : store_filing::kFilerRules) {
      SCOPED_TRACE(original.substr(0, 20) + " filer " + std::to_string(row.type));
      Acad::ErrorStatus status = Acad::eOk;
      // A writer that carries the fields gives a record of the full size; one that skips them
      // gives a shorter record, and row.writes says which the host expects.
      const std::string written = writeRecord(id, row.type, &status);
      EXPECT_EQ(status, Acad::eOk);
      EXPECT_EQ(written.size() == full.size(), row.writes);
      // Reading the file record into a changed object restores it only where fields are read.
      {
        DbTransaction transaction(db());
        AcDbObject* object = dbOpenMember(db(), id, AcDb::kForWrite);
        // One field per class is set to a value populate never gives, so a read that restores the
        // fields is visible in the dump.
        if (auto* model = CaepAnlModelObj::cast(object)) model->SetId(-1);
        if (auto* sub = CaepAnlSubModelObj::cast(object)) sub->Id(-1);
        // Both job classes derive from AnlJob, so one cast covers the solver job and the
        // constrained job.
        if (auto* job = dynamic_cast<AnlJob*>(object)) job->SetJobValue(-1);
        if (auto* set = CaepResultCaseObj::cast(object)) set->Modal(0);
      }
      const std::string changed = dumpOf(id);
      ASSERT_NE(changed, original);
      EXPECT_EQ(readRecord(id, row.type, full), Acad::eOk);
      // With row.reads the record puts the original fields back; otherwise the changed value must
      // survive the read.
      EXPECT_EQ(dumpOf(id), row.reads ? original : changed);
      // Reading the full record again with the file filer restores the object before the next
      // filer type.
      EXPECT_EQ(readRecord(id, AcDb::kFileFiler, full), Acad::eOk);
    }
  }
}

TEST_F(StoreModelTest, RereadingARecordReplacesTheListsAndRegistersOnce) {
  const AcDbObjectId stress = buildDrawing();
  const std::string before = dumpDrawingModels(db());
  // The record is written once with the file filer and read three times with the undo filer, so
  // the model's lists and the control's registration face repeated reads of one record.
  const std::string record = writeRecord(stress, AcDb::kFileFiler);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(readRecord(stress, AcDb::kUndoFiler, record), Acad::eOk);
  EXPECT_EQ(dumpDrawingModels(db()), before);
  // Still two sub-models: each read replaced the list rather than appending to it.
  EXPECT_EQ(membersOf(stress).subs.size(), 2u);
  // The control still lists two models: the rereads did not register the model a second time.
  EXPECT_EQ(dbControlOf(db())->Ids(DbStoredKind::AnlModel).size(), 2u);
  const AcDbObjectId job = membersOf(stress).jobs[0];
  const std::string jobRecord = writeRecord(job, AcDb::kFileFiler);
  ASSERT_EQ(readRecord(job, AcDb::kUndoFiler, jobRecord), Acad::eOk);
  // The job's pairs come back in order, each once, after the same kind of undo read.
  EXPECT_NE(dumpOf(job).find("pairs \"Loads\"=\"Fixed\" \"Snow\"=\"Pinned\""), std::string::npos) << dumpOf(job);
  const AcDbObjectId set = membersOf(stress).sets[0];
  const std::string before2 = dumpOf(set);
  ASSERT_EQ(readRecord(set, AcDb::kUndoFiler, writeRecord(set, AcDb::kFileFiler)), Acad::eOk);
  // A result set read back by the undo filer dumps exactly as before.
  EXPECT_EQ(dumpOf(set), before2);
}

TEST_F(StoreModelTest, HistoricModelRecordsReadWhatTheirVersionHeld) {
  const AcDbObjectId stress = buildDrawing();
  const Members members = membersOf(stress);
  // A fresh AnlModel's tolerance, the value a record without one must leave; the 0.125 written
  // below differs from it.
  const double defaultTolerance = AnlModel().GetMateRelTolerance();
  struct Row {
    int version;
    bool pairsRead;
    bool toleranceRead;
  };
  // Each row says what its version holds: pairs from 300 on, the tolerance from 630 on; 629 checks
  // the last version before the tolerance.
  for (const Row& row : {Row{200, false, false}, Row{300, true, false}, Row{629, true, false}, Row{630, true, true}}) {
    SCOPED_TRACE(row.version);
    // A new model per version, named by its version so the names stay distinct and NewAnlModel
    // accepts each.
    const AcDbObjectId id = addModel(db(), ("Old " + std::to_string(row.version)).c_str(), AnlStress);
    const std::string record = handRecord(id, [&](AcDbDwgFiler& filer) {
      // Version, type, an int16 0, name and id 31, then count-and-id lists: one sub-model, an
      // empty list, one job, another empty list.
      filer.writeUInt16(static_cast<Adesk::UInt16>(row.version));
      filer.writeInt16(AnlHeatTransfer);
      filer.writeInt16(0);
      filer.writeString("Old model");
      filer.writeInt32(31);
      filer.writeInt32(1);
      filer.writeHardOwnershipId(AcDbHardOwnershipId(members.subs[0]));
      filer.writeInt32(0);
      filer.writeInt32(1);
      filer.writeHardOwnershipId(AcDbHardOwnershipId(members.jobs[0]));
      filer.writeInt32(0);
      // The result-set list exists only after version 200; a 200 record ends with the job list.
      if (row.version > 200) {
        filer.writeInt32(1);
        filer.writeSoftOwnershipId(AcDbSoftOwnershipId(members.sets[0]));
      }
      // 0.125 is written only from 630 on, so the tolerance check tells the versions apart.
      if (row.version >= 630) filer.writeDouble(0.125);
    });
    ASSERT_EQ(readRecord(id, AcDb::kFileFiler, record), Acad::eOk) << cadhost::printedText();
    CaepAnlModelObj* model = nullptr;
    ASSERT_EQ(acdbOpenObject(model, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(model->Name(), "Old model");
    EXPECT_EQ(model->Type(), AnlHeatTransfer);
    EXPECT_EQ(model->Id(), 31);
    EXPECT_EQ(model->NumSubModels(), 1);
    EXPECT_EQ(model->NumJobs(), 1);
    // The record writes no pair; row.pairsRead says whether the read model reports one.
    EXPECT_EQ(model->NumMateRelPairs(), row.pairsRead ? 1 : 0);
    EXPECT_EQ(model->GetMateRelTolerance(), row.toleranceRead ? 0.125 : defaultTolerance);
    model->close();
  }
}

// A material row as filed after its temperature, in AddProp's order.
struct FiledRow {
  // Nine doubles: the temperature and then the eight further values in the order AddProp takes
  // them.
  double temperature, density, modulus, poisson, yield, ultimate, conductivity, expansion, specificHeat;
};
// Two rows of an aluminium material at 293.15 K and 373.15 K; each row's yield is overwritten when
// written, so a record can carry any yield, NaN included.
const FiledRow kFiledRows[] = {{293.15, 2700, 6.9e10, 0.33, 9.0e8, 3.1e8, 167, 2.3e-5, 896},
                               {373.15, 2700, 6.6e10, 0.33, 9.0e8, 2.9e8, 170, 2.4e-5, 920}};

// Writes the rows of a record from kDbSubModelRowsVersion on: the flag, the count and each row.
void writeFiledRows(AcDbDwgFiler& filer, Adesk::Int32 count, double yield) {
  // The int16 1 first flags that rows follow; then the row count, which may claim more rows than
  // are written.
  filer.writeInt16(1);
  filer.writeInt32(count);
  // Always writes both rows of kFiledRows, whatever `count` claims, so count 3 claims one more row
  // than the record holds.
  for (FiledRow row : kFiledRows) {
    // `row` is a copy, so the yield written never changes kFiledRows itself.
    row.yield = yield;
    for (double value : {row.temperature, row.density, row.modulus, row.poisson, row.yield, row.ultimate,
                         row.conductivity, row.expansion, row.specificHeat})
      filer.writeDouble(value);
  }
}

// Writes a sub-model record of `version` holding a cylindrical system and a shell element; from
// kDbSubModelRowsVersion on, with kFiledRows (`count` claimed, each yield `yield`).
std::string subModelRecord(AcDbObjectId id, int version, AcDbObjectId mesh, int kind = kDbCoordCylindric,
                           Adesk::Int32 count = 2, double yield = 9.0e8) {
  // Version first, then fields from the oldest layout outwards: the name from 310, the element and
  // system from 201, the placement from 601, the rows from kDbSubModelRowsVersion.
  return handRecord(id, [&](AcDbDwgFiler& filer) {
    filer.writeUInt16(static_cast<Adesk::UInt16>(version));
    if (version >= 310) filer.writeString("Body");
    // Id 55, the int16 flag 1 and the material name are written in every version, so every row
    // expects them back.
    filer.writeInt32(55);
    filer.writeInt16(1);
    filer.writeString("Aluminium 6061-T6");
    filer.writeHardPointerId(AcDbHardPointerId(mesh));
    // An element block written only after version 200: flag 1, shape, order, kind, 0, the double
    // 3.5, then the coordinate-system kind.
    if (version > 200) {
      filer.writeInt16(1);
      filer.writeInt16(CaeShapeTri);
      filer.writeInt16(CaeElemLinear);
      filer.writeInt16(CaeElemShell);
      filer.writeInt16(0);
      filer.writeDouble(3.5);
      filer.writeInt16(static_cast<Adesk::Int16>(kind));
      // Kind 0 writes no placement even from 601 on; the other kinds write all 16 values of the
      // 4x4 transform from storePlacement(4.0).
      if (version > 600 && kind != 0) {
        double values[16];
        storePlacement(4.0).ToArray(values);
        for (double value : values) filer.writeDouble(value);
      }
    }
    if (version >= kDbSubModelRowsVersion) writeFiledRows(filer, count, yield);
  });
}

TEST_F(StoreModelTest, HistoricSubModelRecordsReadWhatTheirVersionHeld) {
  const AcDbObjectId stress = buildDrawing();
  // subs[1] is the solid sub-model; its mesh is the one every record below points at.
  const AcDbObjectId subId = membersOf(stress).subs[1];
  AcDbObjectId mesh;
  {
    DbTransaction transaction(db());
    mesh = openForWrite<CaepAnlSubModelObj>(db(), subId)->MeshId();
  }
  struct Row {
    int version;
    const char* name;
    bool element;
    int kind;
    bool placed;
    bool rows;  // the material's rows come from the record, not the libraries
  };
  // Row 200 keeps the spherical system the sub-model had; from 300 the record's cylindrical kind
  // wins, placed only from 630, with filed rows only at kDbSubModelRowsVersion.
  for (const Row& row :
       {Row{200, "", false, kDbCoordSpheric, false, false}, Row{300, "", true, kDbCoordCylindric, false, false},
        Row{310, "Body", true, kDbCoordCylindric, false, false},
        Row{600, "Body", true, kDbCoordCylindric, false, false}, Row{630, "Body", true, kDbCoordCylindric, true, false},
        Row{kDbSubModelRowsVersion, "Body", true, kDbCoordCylindric, true, true}}) {
    SCOPED_TRACE(row.version);
    // A fresh sub-model for each record, in the drawing beside the others.
    AcDbObjectId id;
    {
      Command command(db(), "SUB");
      // A fresh sub-model per row, so what one version read cannot leak into the next.
      id = storeAddSubModel(db(), openForWrite<CaepAnlModelObj>(db(), stress), "")->objectId();
      auto* sub = openForWrite<CaepAnlSubModelObj>(db(), id);
      // The name is cleared and a spherical system at placement 0.0 set before the read, so a
      // version that writes no name or no system shows what it left untouched.
      sub->Name(CaeString(""));
      sub->AssignCoordSys(new CaeCoordSysSpheric(storePlacement(0.0)));
    }
    ASSERT_EQ(readRecord(id, AcDb::kFileFiler, subModelRecord(id, row.version, mesh)), Acad::eOk)
        << cadhost::printedText();
    DbTransaction transaction(db());
    auto* sub = openForWrite<CaepAnlSubModelObj>(db(), id);
    EXPECT_EQ(sub->Name(), row.name);
    EXPECT_EQ(sub->Id(), 55);
    EXPECT_EQ(sub->MaterialName(), "Aluminium 6061-T6");
    EXPECT_EQ(sub->MeshId(), mesh);
    EXPECT_EQ(sub->ElementDesc().has_value(), row.element);
    if (row.element) {
      EXPECT_EQ(*sub->ElementDesc(), (DbElemDesc{CaeElemLinear, CaeShapeTri, CaeElemShell, 0}));
    }
    EXPECT_EQ(CaepAnlSubModelObj::CoordSysKind(sub->GetCoordSys()), row.kind);
    ASSERT_NE(sub->GetCoordSys(), nullptr);
    // Per these expectations, storePlacement(4.0) places the origin at 5.5 and the spherical
    // system set before the read, from storePlacement(0.0), at 1.5; so 5.5 means the record's
    // placement, 1.5 the old system kept, 0.0 the identity.
    EXPECT_EQ(sub->GetCoordSys()->GetTransform().Component(0, 3), row.placed ? 5.5 : (row.version <= 200 ? 1.5 : 0.0));
    // A kind filed without its placement stands at the origin, unturned.
    if (!row.placed && row.version > 200) {
      // Every entry is checked, so a kind read from 300 or 600 without its placement must give
      // exactly the 4x4 identity.
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          EXPECT_EQ(sub->GetCoordSys()->GetTransform().Component(r, c), r == c ? 1.0 : 0.0) << r << " " << c;
        }
    }
    // LoadMaterial comes after the read; only a record from kDbSubModelRowsVersion on gives the
    // material its two filed rows.
    sub->LoadMaterial(openForWrite<CaepAnlModelObj>(db(), stress));
    ASSERT_NE(sub->GetMaterial(), nullptr);
    EXPECT_EQ(sub->GetMaterial()->Name(), "Aluminium 6061-T6");
    // The libraries have no such material: an older record's material is an empty one.
    ASSERT_EQ(sub->GetMaterial()->NumProp(), row.rows ? 2 : 0);
    // Runs over the two filed rows only when the record carried them; for older versions the loop
    // ends at once.
    for (const FiledRow& filed : kFiledRows) {
      if (!row.rows) break;
      double values[CaeMaterial::kPropCount] = {};
      ASSERT_EQ(sub->GetMaterial()->GetProp(filed.temperature, values), 1);
      // Each row reads back with the yield 9.0e8 the record wrote, not kFiledRows' own yields
      // 9.0e8 kept by chance; ultimate and specific heat come back as in kFiledRows.
      EXPECT_EQ(values[CaeMaterial::kYield], 9.0e8);
      EXPECT_EQ(values[CaeMaterial::kUltimate], filed.ultimate);
      EXPECT_EQ(values[CaeMaterial::kSpecificHeat], filed.specificHeat);
    }
  }
}

// A job filed before its solve's record was kept (630 and older) reads without one, as a job
// whose results open as their files stand; from 631 on the record comes back as filed. Before 632
// it reads without the conditions it was submitted with (its summary says so); from 632 on they
// come back as filed. Before 633 its record lists no checks that could not run; from 633 on they
// come back as filed.
TEST_F(StoreModelTest, HistoricJobRecordsReadWhatTheirVersionHeld) {
  const AcDbObjectId stress = buildDrawing();
  const AcDbObjectId jobId = membersOf(stress).jobs[0];
  // The solve record each version from 631 on files: one results file, one case with totals and a
  // balance check.
  AnlSolveRecord filed;
  // The identity pair: size 1153347 and a 64-bit hash, which the record writes as two high and low
  // 32-bit halves each.
  filed.files = {{"job.frd", {1153347, 0x0123456789abcdefull}}};
  AnlCaseTotals totals;
  totals.balanceChecked = true;
  totals.loads = {1000, 0, 0};
  totals.reactions = {-1000, 4.29e-06, -2.7e-06};
  filed.cases = {totals};
  // One line of conditions, written only from 632 on.
  const AnlSolvedConditions conditions = {"Load set Loads, Pull: Face Total Force (1000, 0, 0) N on face 7"};
  const AnlSkippedCheck skipped{"the heat balance of result case 1", "the step has a body flux"};
  // 630 and 631 bracket the solve record, 632 the conditions and 633 the skipped checks.
  for (int version : {200, 630, 631, 632, 633}) {
    SCOPED_TRACE(version);
    {
      DbTransaction transaction(db());
      auto* job = openForWrite<CaepAnlDrvJobObj>(db(), jobId);
      // Name "kept" and value 5 are set before each read, so a version-200 record, which carries
      // neither, leaves them for the checks.
      job->SetName(CaeString("kept"));
      job->SetJobValue(5);
    }
    const std::string base = (dir / "old" / "job").string();
    const std::string record = handRecord(jobId, [&](AcDbDwgFiler& filer) {
      filer.writeUInt16(static_cast<Adesk::UInt16>(version));
      filer.writeInt16(AnlStatusFailed);
      filer.writeInt16(AnlCodeSolve);
      // Five stale strings where deck and result names were once filed; the read derives those
      // names from `base`, as the checks below show.
      for (const char* stale : {"deck", "db", "frd", "log", "dir"}) filer.writeString(stale);
      filer.writeString(base);
      // Eight unit codes; the checks read back length millimetre, mass gram and frequency hertz
      // from this list.
      for (int unit : {CaeMillimeter, CaeRadian, CaeSecond, CaeNewton, CaeGram, CaeKelvin, CaeHertz, CaeJoule})
        filer.writeInt32(unit);
      if (version > 200) {
        filer.writeString("Run A");
        filer.writeInt32(1234);
        filer.writeInt32(2);
        // Two pairs written as L1/R1 and L2/R2; GetResltCaseNames(1, ...) then reads the second
        // pair, L2 and R2.
        for (const char* text : {"L1", "R1", "L2", "R2"}) filer.writeString(text);
      }
      if (version >= 631) {
        filer.writeInt16(1);
        filer.writeInt32(1);
        filer.writeString("job.frd");
        filer.writeInt16(1);
        // The size 1153347 splits into halves 0 and 1153347; the hash 0x0123456789abcdef into
        // 0x01234567 and 0x89abcdef, high half first.
        for (Adesk::UInt32 half : {0u, 1153347u, 0x01234567u, 0x89abcdefu}) filer.writeUInt32(half);
        filer.writeInt32(1);
        filer.writeInt16(1);
        // The first three doubles are the loads (1000, 0, 0) and the next three the reactions
        // (-1000, 4.29e-06, -2.7e-06) of `totals`, followed by two zeros.
        for (double v : {1000.0, 0.0, 0.0, -1000.0, 4.29e-06, -2.7e-06, 0.0, 0.0}) filer.writeDouble(v);
        // The skipped checks sit inside the solve record, after its case totals.
        if (version >= 633) {
          filer.writeInt32(1);
          filer.writeString(skipped.check.c_str());
          filer.writeString(skipped.reason.c_str());
        }
      }
      // The conditions come after the whole solve record in the record; any version from 632 on
      // writes both.
      if (version >= 632) {
        filer.writeInt16(1);
        filer.writeInt32(1);
        filer.writeString(conditions[0]);
      }
    });
    ASSERT_EQ(readRecord(jobId, AcDb::kFileFiler, record), Acad::eOk) << cadhost::printedText();
    DbTransaction transaction(db());
    auto* job = openForWrite<CaepAnlDrvJobObj>(db(), jobId);
    EXPECT_EQ(job->GetStatus(), AnlStatusFailed);
    // The deck name comes from `base` plus ".inp", not from the stale "deck" string.
    EXPECT_EQ(job->DeckName(), base + ".inp");  // derived from the base name, not the stale text
    EXPECT_EQ(job->UnitSystem().GetUnit(CaeUtLength), CaeMillimeter);
    EXPECT_EQ(job->UnitSystem().GetUnit(CaeUtMass), CaeGram);
    EXPECT_EQ(job->UnitSystem().GetUnit(CaeUtFrequency), CaeHertz);
    EXPECT_EQ(job->Name(), version > 200 ? "Run A" : "kept");
    EXPECT_EQ(job->JobValue(), version > 200 ? 1234 : 5);
    EXPECT_EQ(job->NumRCNames(), version > 200 ? 2 : 2);  // version 200 leaves the pairs it had
    CaeString first, second;
    ASSERT_TRUE(job->GetResltCaseNames(1, first, second));
    // Version 200 carries no pairs, so the second pair stays "Snow"/"Pinned", the one run1 had
    // before the read.
    EXPECT_EQ(first, version > 200 ? "L2" : "Snow");
    EXPECT_EQ(second, version > 200 ? "R2" : "Pinned");
    EXPECT_EQ(job->ResultsFile(), base + ".frd");
    // The analysis folder is the parent of `base`, dir/old.
    EXPECT_EQ(job->AnlDir(), (dir / "old").string());
    if (version >= 631) {
      ASSERT_NE(job->SolveRecord(), nullptr);
      AnlSolveRecord expected = filed;
      // Versions from 633 on also read back the skipped check; 631 and 632 expect an empty list of
      // skipped checks.
      if (version >= 633) expected.skipped = {skipped};
      EXPECT_EQ(*job->SolveRecord(), expected);
    } else {
      EXPECT_EQ(job->SolveRecord(), nullptr) << "the record the job had before is not kept";
    }
    if (version >= 632) {
      ASSERT_NE(job->SolvedConditions(), nullptr);
      EXPECT_EQ(*job->SolvedConditions(), conditions);
    } else {
      EXPECT_EQ(job->SolvedConditions(), nullptr) << "the conditions the job had before are not kept";
    }
  }
}

// A job record that fails at any of its calls changes nothing of the job; read whole it restores
// the job, whose setters afterwards still make it ready for a change (a job opened for read is
// write-enabled, and undo takes the change back).
TEST_F(StoreModelTest, AJobRecordFailingAtAnyCallChangesNothing) {
  const AcDbObjectId stress = buildDrawing();
  const Members members = membersOf(stress);
  for (AcDbObjectId id : {members.jobs[0], members.jobs[1]}) {
    // The dump before any change, the value a full read must restore.
    const std::string original = dumpOf(id);
    SCOPED_TRACE(original.substr(0, 20));
    // The out filer counts its calls, so callCount says how many calls a full read of this record
    // makes.
    AcDbDwgFiler out(AcDb::kFileFiler, db());
    {
      AcDbObject* object = nullptr;
      ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
      ASSERT_EQ(object->dwgOutFields(&out), Acad::eOk);
      object->close();
    }
    // The record is the bytes the filer holds after dwgOutFields.
    const std::string record(out.buffer());
    {
      DbTransaction transaction(db());
      auto* job = dynamic_cast<AnlJob*>(dbOpenMember(db(), id, AcDb::kForWrite));
      ASSERT_NE(job, nullptr);
      // Changes every field the record carries, so a partial read would show in the dump.
      job->Create(CaeString((dir / "elsewhere").string()));
      job->SetStatus(AnlStatusPending);
      job->SetName(CaeString("changed"));
      job->SetJobValue(-1);
      job->SetResltCaseNames({});
    }
    const std::string changed = dumpOf(id);
    ASSERT_NE(changed, original);
    // failAt runs through every call of the read and one past: the last pass does not fail and
    // must restore the job.
    for (long failAt = 1; failAt <= out.callCount() + 1; ++failAt) {
      SCOPED_TRACE(failAt);
      AcDbObject* object = nullptr;
      ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
      // A fresh filer over the same record each pass, set to fail at call `failAt`.
      AcDbDwgFiler in(AcDb::kFileFiler, db(), record);
      in.setFailAt(failAt);
      const Acad::ErrorStatus status = object->dwgInFields(&in);
      object->close();
      // Up to callCount every read fails with eFilerError and leaves the changed dump as it was;
      // callCount+1 never fails and gives eOk.
      EXPECT_EQ(status, failAt <= out.callCount() ? Acad::eFilerError : Acad::eOk);
      EXPECT_EQ(dumpOf(id), failAt <= out.callCount() ? changed : original);
    }
    {
      Command command(db(), "LISTED");
      // Opened for read, as a listing would open it: SetJobValue write-enables the job itself, so
      // the change is recorded in LISTED.
      auto* job = dynamic_cast<AnlJob*>(dbOpenMember(db(), id, AcDb::kForRead));
      ASSERT_NE(job, nullptr);
      job->SetJobValue(77);
    }
    EXPECT_NE(dumpOf(id), original);
    // Undo takes the change made through the read-opened job back to the restored job.
    ASSERT_EQ(db()->undo(1), 1);
    EXPECT_EQ(dumpOf(id), original);
  }
}

TEST_F(StoreModelTest, DamagedRecordsAreRefusedAndNamedByClassAndHandle) {
  const AcDbObjectId stress = buildDrawing();
  const Members members = membersOf(stress);
  struct Row {
    const char* name;
    AcDbObjectId id;
    std::function<std::string()> record;
    const char* printed;
  };
  // Written once from the model as built; the first row cuts its tail.
  const std::string modelRecord = writeRecord(stress, AcDb::kFileFiler);
  const Row rows[] = {
      // The sub-model count claims one more id than the record holds.
      {"CountBeyondIds", stress, [&] { return modelRecord.substr(0, modelRecord.size() - 30); }, "TLX Exception"},
      {"UnknownCoordinateSystem", members.subs[0],
       [&] { return subModelRecord(members.subs[0], 630, AcDbObjectId(members.subs[1]), 3); },
       "coordinate-system kind 3 is not 0, 1, 2 or 4"},
      {"NullMesh", members.subs[0], [&] { return subModelRecord(members.subs[0], 630, AcDbObjectId()); },
       "the sub-model has no mesh"},
      // Material rows: more than any record may hold, more than this one holds, a value not finite.
      {"RowCountBeyondTheLimit", members.subs[0],
       [&] {
         // One above DbFields::kMaxCount, the most rows any record may claim.
         return subModelRecord(members.subs[0], kDbSubModelRowsVersion, AcDbObjectId(members.subs[1]),
                               kDbCoordCylindric, DbFields::kMaxCount + 1);
       },
       "TLX Exception"},
      {"RowCountBeyondTheRows", members.subs[0],
       [&] {
         // Claims 3 rows while writeFiledRows writes 2.
         return subModelRecord(members.subs[0], kDbSubModelRowsVersion, AcDbObjectId(members.subs[1]),
                               kDbCoordCylindric, 3);
       },
       "TLX Exception"},
      {"YieldNotFinite", members.subs[0],
       [&] {
         // Every row's yield is NaN, which the read refuses as not finite.
         return subModelRecord(members.subs[0], kDbSubModelRowsVersion, AcDbObjectId(members.subs[1]),
                               kDbCoordCylindric, 2, std::numeric_limits<double>::quiet_NaN());
       },
       "TLX Exception"},
  };
  // Each damaged record is read in turn into the same objects; none may change its object, so the
  // dump before equals the dump after.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string before = dumpOf(row.id);
    cadhost::clearPrintedText();
    // Every damaged record answers eFilerError and prints the message of its row.
    EXPECT_EQ(readRecord(row.id, AcDb::kFileFiler, row.record()), Acad::eFilerError);
    EXPECT_NE(cadhost::printedText().find(row.printed), std::string::npos) << cadhost::printedText();
    EXPECT_EQ(dumpOf(row.id), before);
  }
  cadhost::clearPrintedText();
  // The null-mesh record again, to check that the message also names the class and the handle of
  // the refused object.
  readRecord(members.subs[0], AcDb::kFileFiler, subModelRecord(members.subs[0], 630, AcDbObjectId()));
  EXPECT_NE(cadhost::printedText().find("CaepAnlSubModelObj " + members.subs[0].handle().text()), std::string::npos)
      << cadhost::printedText();
}

TEST_F(StoreModelTest, AModelReadWithoutANameGetsADefaultNameAndSaysSo) {
  const AcDbObjectId stress = buildDrawing();
  // A version-630 record with an empty name, id 1, five empty lists and tolerance 1e-5.
  std::string record = handRecord(stress, [](AcDbDwgFiler& filer) {
    filer.writeUInt16(630);
    filer.writeInt16(AnlStress);
    filer.writeInt16(0);
    filer.writeString("");
    filer.writeInt32(1);
    for (int list = 0; list < 5; ++list) filer.writeInt32(0);
    filer.writeDouble(1e-5);
  });
  cadhost::clearPrintedText();
  ASSERT_EQ(readRecord(stress, AcDb::kFileFiler, record), Acad::eOk);
  CaepAnlModelObj* model = nullptr;
  ASSERT_EQ(acdbOpenObject(model, stress, AcDb::kForRead), Acad::eOk);
  const CaeString name = model->Name();
  model->close();
  // The read gives a non-empty default name that differs from the other model's name.
  EXPECT_FALSE(name.IsEmpty());
  EXPECT_NE(name, "Bracket modes");
  // The message quotes the new name in full, so a user can find the renamed model.
  EXPECT_NE(cadhost::printedText().find("the model had no name; it is now called \"" + name.Str() + "\""),
            std::string::npos)
      << cadhost::printedText();
  // It can be written again.
  Acad::ErrorStatus status = Acad::eOk;
  // Writing the model after the default name was given succeeds.
  writeRecord(stress, AcDb::kFileFiler, &status);
  EXPECT_EQ(status, Acad::eOk);
}

TEST_F(StoreModelTest, FailingWritesAnswerTheFilerErrorAndSayWhy) {
  const AcDbObjectId stress = buildDrawing();
  const Members members = membersOf(stress);
  for (AcDbObjectId id : {stress, members.subs[0], members.jobs[0], members.jobs[1], members.sets[0]}) {
    // Calls 2 to 4 of each writer fail in turn; each failure must answer eFilerError and print the
    // exception message.
    for (long failAt = 2; failAt <= 4; ++failAt) {
      SCOPED_TRACE(dumpOf(id).substr(0, 20) + " call " + std::to_string(failAt));
      AcDbObject* object = nullptr;
      ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
      AcDbDwgFiler filer(AcDb::kFileFiler, db());
      filer.setFailAt(failAt);
      cadhost::clearPrintedText();
      EXPECT_EQ(object->dwgOutFields(&filer), Acad::eFilerError);
      object->close();
      // The message starts on a line of its own.
      EXPECT_NE(cadhost::printedText().find("\nTLX Exception: General Error in"), std::string::npos)
          << cadhost::printedText();
    }
  }
  // A model without a name cannot be written.
  {
    DbTransaction transaction(db());
    // A model renamed to the empty name cannot be written: the writer answers eFilerError.
    openForWrite<CaepAnlModelObj>(db(), stress)->Name(CaeString(""));
  }
  Acad::ErrorStatus status = Acad::eOk;
  writeRecord(stress, AcDb::kFileFiler, &status);
  EXPECT_EQ(status, Acad::eFilerError);
}

TEST_F(StoreModelTest, ADamagedDrawingNamesWhatItSkipsAndKeepsTheRest) {
  const AcDbObjectId stress = buildDrawing();
  const std::string path = (dir / "a.dwg").string();
  // The handle of the second sub-model, the one damaged below, taken before the save.
  const std::string lostHandle = membersOf(stress).subs[1].handle().text();
  const AcDbHandle stressHandle = stress.handle();
  std::string modesHandle;
  {
    DbTransaction transaction(db());
    // The control lists both models; the one that is not `stress` is "Bracket modes", whose handle
    // the skip message must name.
    for (AcDbObjectId id : dbControlOf(db())->Ids(DbStoredKind::AnlModel))
      if (id != stress) modesHandle = id.handle().text();
  }
  AcApDocument* original = current();
  ASSERT_EQ(acDocManagerPtr()->saveDocument(original, path, true), Acad::eOk);
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));
  // Called for each stored record of the saved file with its class name, its place among records
  // of that class and its fields, which the callback may change.
  damageDrawing(path, [&](const std::string& name, int place, std::string& fields) {
    // The second model loses its tail, the second sub-model its transform, the units record its units.
    if (name == "CaepAnlModelObj" && fields.find("Bracket modes") != std::string::npos)
      fields.resize(fields.size() - 5);
    if (name == "CaepAnlSubModelObj" && place == 1) fields.resize(fields.size() - 20);
    if (name == "CaepUnitsObj") fields.resize(fields.size() / 2);
  });

  cadhost::clearPrintedText();
  AcApDocument* opened = acDocManagerPtr()->openDocument(path);
  ASSERT_NE(opened, nullptr) << cadhost::printedText();
  const std::string printed = cadhost::printedText();
  // Each skip names the class and the handle, so a user can tell which object was lost.
  EXPECT_NE(printed.find("Skipped an object of class CaepAnlModelObj (handle " + modesHandle + ")"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("Skipped an object of class CaepAnlSubModelObj (handle " + lostHandle + ")"),
            std::string::npos)
      << printed;
  // The units record is skipped too; the host's length unit is expected back at metre below.
  EXPECT_NE(printed.find("Skipped an object of class CaepUnitsObj"), std::string::npos) << printed;
  // The post-load pass drops the lost sub-model's id at once, so the first save writes what the
  // second would.
  cadhost::clearPrintedText();
  dbReconcileStoredObjects();
  // The pass reports the id of the skipped sub-model as naming no object and drops it.
  EXPECT_NE(cadhost::printedText().find("CaepAnlModelObj " + stressHandle.text() +
                                        ": 1 member id(s) name no object; they are dropped."),
            std::string::npos)
      << cadhost::printedText();
  const std::string kept = dumpDrawingModels(opened->database());
  // The dump starts with one model, "Bracket": the skipped model is gone.
  EXPECT_EQ(kept.rfind("models 1\nmodel \"Bracket\"", 0), 0u) << kept;
  // The skipped sub-model is gone; SubModel1 and run1 survive.
  EXPECT_EQ(kept.find("SubModel2"), std::string::npos) << kept;
  EXPECT_NE(kept.find("SubModel1"), std::string::npos) << kept;
  EXPECT_NE(kept.find("job \"run1\""), std::string::npos) << kept;
  EXPECT_EQ(CaeUnitSystem::GetHostSystem()->GetUnit(CaeUtLength), CaeMeter);
  {
    DbTransaction transaction(opened->database());
    AcDbObjectId reread;
    // The model is found again by its handle in the opened database, since the ids belong to the
    // old one.
    ASSERT_EQ(opened->database()->getAcDbObjectId(reread, false, stressHandle), Acad::eOk);
    auto* model = openForWrite<CaepAnlModelObj>(opened->database(), reread);
    // One sub-model listed and one live: the pass dropped the lost id rather than keeping it as
    // erased.
    EXPECT_EQ(model->NumSubModels(), 1);
    EXPECT_EQ(model->NumLiveSubModels(), 1);
  }

  // What is left saves and opens again whole.
  const std::string again = (dir / "b.dwg").string();
  // The second save holds no damaged records, so it reopens without skips or dropped ids.
  ASSERT_EQ(acDocManagerPtr()->saveDocument(opened, again, true), Acad::eOk) << cadhost::printedText();
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(opened));
  cadhost::clearPrintedText();
  AcApDocument* reopened = acDocManagerPtr()->openDocument(again);
  ASSERT_NE(reopened, nullptr) << cadhost::printedText();
  EXPECT_EQ(cadhost::printedText().find("Skipped"), std::string::npos) << cadhost::printedText();
  EXPECT_EQ(cadhost::printedText().find("name no object"), std::string::npos) << cadhost::printedText();
  // The reopened drawing dumps as the kept one did.
  EXPECT_EQ(dumpDrawingModels(reopened->database()), kept);
}

// ---- engine operations ------------------------------------------------------------------------

TEST_F(StoreModelTest, EngineOperationsCountLiveMembersAndTestTheirIndexes) {
  const AcDbObjectId stress = buildDrawing();
  Command command(db(), "OPS");
  CaepAnlModelObj* model = openForWrite<CaepAnlModelObj>(db(), stress);
  // The two sub-models from populate are named SubModel1 and SubModel2 by their place.
  EXPECT_EQ(model->NumSubModels(), 2);
  EXPECT_EQ(model->GetSubModel(0)->Name(), "SubModel1");
  EXPECT_EQ(model->GetSubModel(1)->Name(), "SubModel2");
  // -1 and 2 lie outside the two sub-models; the same values less one, -2 and 1, are checked on
  // the pairs.
  for (int outside : {-1, 2}) {
    EXPECT_THROW(model->GetSubModel(outside), CaeExcept) << outside;
    EXPECT_THROW(model->GetMateRelPair(outside - 1), CaeExcept) << outside;
  }
  // The model holds two jobs, so index 2 is one past the last.
  EXPECT_THROW(model->LiveJob(2), CaeExcept);
  EXPECT_EQ(model->CountLiveJobs(0), 2);
  EXPECT_EQ(model->CountLiveResultSets(1), 1);
  // The deck was filed under `dir` by storeAddJob, so the full path finds run1 and a bare name
  // finds nothing.
  EXPECT_NE(model->FindJobByDeck(CaeString((dir / "run1.inp").string())), nullptr);
  EXPECT_EQ(model->FindJobByDeck(CaeString("elsewhere.inp")), nullptr);

  // DeleteResultSet: an unknown name changes nothing; of two sets of one name only the first goes.
  storeAddResultSet(model, "Modes");
  // An unknown name deletes nothing and answers 0.
  EXPECT_EQ(model->DeleteResultSet(CaeString("Nothing")), 0);
  EXPECT_EQ(model->CountLiveResultSets(0), 2);
  // Only the first set of that name is erased; the list keeps both entries, so NumResultSets stays
  // 2 while the live count falls to 1.
  EXPECT_EQ(model->DeleteResultSet(CaeString("Modes")), 1);
  EXPECT_EQ(model->NumResultSets(), 2);
  EXPECT_EQ(model->CountLiveResultSets(0), 1);
  // Either the id opens as erased or the object is marked erased, whichever the set's state shows
  // first.
  EXPECT_TRUE(isErased(membersOf(stress).sets[0]) || model->GetResultSet(0)->IsMarkedAsErased());
  EXPECT_FALSE(model->GetResultSet(1)->IsMarkedAsErased());
  // The live index skips the erased set, so live set 0 is list entry 1.
  EXPECT_EQ(model->LiveResultSet(0), model->GetResultSet(1));

  // The erased job stays in the list: NumJobs stays 2.
  model->DeleteJob(model->GetJob(0));
  EXPECT_EQ(model->NumJobs(), 2);
  EXPECT_EQ(model->CountLiveJobs(0), 1);
  EXPECT_EQ(model->CountLiveJobs(1), 1);
  // The deleted sub-model leaves one live sub-model.
  model->DeleteSubModel(model->GetSubModel(0));
  EXPECT_EQ(model->NumLiveSubModels(), 1);
  // The erased members are passed over, not reported.
  EXPECT_NO_THROW(model->MarkGraphicsModified());
  EXPECT_EQ(model->FirstLiveMateRelPair(), nullptr);
}

// The pass can meet sub-models made in this session (before the drawing's first command end):
// they keep the material they were given, and nobody is told it is missing.
TEST_F(StoreModelTest, ReconcileKeepsTheMaterialsOfSubModelsMadeInThisSession) {
  const fs::path library = dir / "lib" / "zq_fea.mat";
  fs::create_directories(library.parent_path());
  fs::copy_file(kestrum::test::sourcePath("data/zq_fea.mat"), library);
  // The library copy is in use, so any lookup the pass makes reads and writes the copy.
  CadInterface::GetCurrent()->SetMaterialLibraryLocation(library.string().c_str());
  const AcDbObjectId stress = buildDrawing();
  // Reconcile runs inside a Command, as the drawing's pass would.
  Command command(db(), "RECONCILE");
  CaepAnlModelObj* model = openForWrite<CaepAnlModelObj>(db(), stress);
  std::vector<std::string> before;
  for (int i = 0; i < model->NumSubModels(); ++i)
    before.push_back(model->GetSubModel(i)->GetMaterial() ? model->GetSubModel(i)->GetMaterial()->Name().Str() : "");
  driver.boxes.clear();
  // The pass runs on sub-models that already hold their materials, as ones made in this session
  // do.
  model->Reconcile();
  int held = 0;
  for (int i = 0; i < model->NumSubModels(); ++i) {
    const std::string& name = before[static_cast<std::size_t>(i)];
    if (name.empty()) continue;  // none held: looked up as after reading
    ++held;
    ASSERT_NE(model->GetSubModel(i)->GetMaterial(), nullptr);
    EXPECT_EQ(model->GetSubModel(i)->GetMaterial()->Name().Str(), name);
    EXPECT_GT(model->GetSubModel(i)->GetMaterial()->NumProp(), 0) << "the held rows are kept";
    // No box may name a material that was held, which would mean it was looked up and not found.
    for (const std::string& box : driver.boxes) EXPECT_EQ(box.find("'" + name + "'"), std::string::npos) << box;
  }
  // At least one sub-model held a material, so the checks above really ran.
  EXPECT_GT(held, 0);
}

TEST_F(StoreModelTest, ReconcileNamesUnnamedSubModelsByTheirPlaceAndLeavesTheOthers) {
  const AcDbObjectId stress = buildDrawing();
  Command command(db(), "RECONCILE");
  CaepAnlModelObj* model = openForWrite<CaepAnlModelObj>(db(), stress);
  // The first sub-model gets a name of its own, which the pass must leave.
  model->GetSubModel(0)->Name(CaeString("Shell"));
  // A third sub-model with an empty name.
  storeAddSubModel(db(), model, "")->Name(CaeString(""));
  // The second sub-model is erased before the pass.
  model->DeleteSubModel(model->GetSubModel(1));
  model->Reconcile();
  EXPECT_EQ(model->GetSubModel(0)->Name(), "Shell");
  EXPECT_EQ(model->GetSubModel(1)->Name(), "SubModel2");  // erased: passed over
  // The unnamed third is named by its place, index 2, as SubModel3.
  EXPECT_EQ(model->GetSubModel(2)->Name(), "SubModel3");
  // Every live sub-model has its element property back; the erased one is left alone.
  EXPECT_NE(model->GetSubModel(2)->GetProp(), nullptr);
  EXPECT_TRUE(model->GetSubModel(1)->IsMarkedAsErased());
}

TEST_F(StoreModelTest, ResultSetsMadeApartJoinTheCurrentModelOnly) {
  const AcDbObjectId stress = buildDrawing();
  CaepAnlControl* control = dbControlOf(db());
  // All ids before the new set is made, so the set is found as the one id not among them.
  const std::vector<AcDbObjectId> before = db()->objectIds();
  ASSERT_EQ(CaepResultCaseObj::CreateInDatabase(), Acad::eOk);
  AcDbObjectId made;
  // The id that is new after CreateInDatabase is the set it made.
  for (AcDbObjectId id : db()->objectIds())
    if (std::find(before.begin(), before.end(), id) == before.end()) made = id;
  ASSERT_FALSE(made.isNull());
  Command command(db(), "ATTACH");
  auto* set = openForWrite<CaepResultCaseObj>(db(), made);
  ASSERT_NE(set, nullptr);
  // A set made apart has no owner until it is attached.
  EXPECT_TRUE(set->ownerId().isNull());
  // Without a current model there is nothing to attach to.
  control->ClearCurrentAnlModel();
  // Without a current model, attaching throws.
  EXPECT_THROW(set->AttachToCurrentModel(), CaeExcept);
  auto* model = openForWrite<CaepAnlModelObj>(db(), stress);
  control->SetCurrentAnlModel(model);
  set->AttachToCurrentModel();
  // Attaching again leaves the model's list as it was.
  set->AttachToCurrentModel();  // listed once
  // Two sets: "Modes" from populate and the one made apart, listed last.
  EXPECT_EQ(model->NumResultSets(), 2);
  EXPECT_EQ(model->ResultSetIds().back(), made);
  // Cleared before the Command ends.
  control->ClearCurrentAnlModel();
}

TEST_F(StoreModelTest, SubModelsKeepAMeshIdAndEraseOnce) {
  const AcDbObjectId stress = buildDrawing();
  Command command(db(), "SUB");
  auto* model = openForWrite<CaepAnlModelObj>(db(), stress);
  // The second sub-model, the one kept live below.
  auto* sub = dynamic_cast<CaepAnlSubModelObj*>(model->GetSubModel(1));
  const AcDbObjectId mesh = sub->MeshId();
  // A null mesh id is refused with eInvalidInput and the mesh id stays.
  EXPECT_EQ(sub->SetMeshId(AcDbObjectId()), Acad::eInvalidInput);
  EXPECT_EQ(sub->MeshId(), mesh);
  EXPECT_EQ(sub->FindOwnerModel(), model);
  // Mesh() answers the same object an open of the mesh id gives.
  EXPECT_EQ(dynamic_cast<StoreMeshStandIn*>(sub->Mesh()), openForWrite<StoreMeshStandIn>(db(), mesh));
  // Erasing the sub-model through the model also erases its mesh.
  model->EraseSubModel(sub);
  EXPECT_TRUE(sub->IsMarkedAsErased());
  EXPECT_TRUE(sub->isErased());
  EXPECT_TRUE(isErased(mesh));
  EXPECT_NO_THROW(model->EraseSubModel(sub));  // already erased: nothing more
  // A null sub-model throws.
  EXPECT_THROW(model->EraseSubModel(nullptr), CaeExcept);
  EXPECT_EQ(model->NumLiveSubModels(), 1);
  // With the first sub-model erased, live sub-model 0 is list entry 0, the first sub-model's
  // entry.
  EXPECT_EQ(model->LiveSubModel(0), model->GetSubModel(0));
}

TEST_F(StoreModelTest, MembersThatNeverOpenCountAsErased) {
  const AcDbObjectId stress = buildDrawing();
  const AcDbObjectId job = membersOf(stress).jobs[0];
  const AcDbObjectId sub = membersOf(stress).subs[0];
  const AcDbObjectId liveJob = membersOf(stress).jobs[1], liveSub = membersOf(stress).subs[1];
  // As when a member's record could not be read: the object is gone, its id opens with 82.
  for (AcDbObjectId id : {job, sub}) {
    AcDbObject* object = nullptr;
    // Opened for write, closed and deleted, so the id no longer names an object.
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    object->close();
    delete object;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::ePermanentlyErased);
  }
  cadhost::clearPrintedText();
  {
    Command command(db(), "GONE");
    CaepAnlModelObj* model = openForWrite<CaepAnlModelObj>(db(), stress);
    // The model still lists two jobs, but one does not open.
    EXPECT_EQ(model->NumJobs(), 2);
    EXPECT_EQ(model->CountLiveJobs(0), 1);
    EXPECT_EQ(model->NumLiveSubModels(), 1);
    // The job that never opens answers nullptr rather than throwing.
    EXPECT_EQ(model->GetJob(0), nullptr);
    EXPECT_NO_THROW(model->MarkGraphicsModified());
    // The pass drops both ids that name nothing, one job and one sub-model, and keeps the live
    // ones.
    EXPECT_NO_THROW(model->Reconcile());
    // Saved, the ids would name nothing: the reconcile drops them and keeps the live members.
    EXPECT_EQ(model->NumJobs(), 1);
    EXPECT_EQ(model->NumSubModels(), 1);
    // Erasing the model then cascades only to the live members that remain.
    model->erase();
  }
  // The pass prints no exception, only the dropped-ids message.
  EXPECT_EQ(cadhost::printedText().find("Exception"), std::string::npos) << cadhost::printedText();
  EXPECT_NE(cadhost::printedText().find(": 2 member id(s) name no object; they are dropped."), std::string::npos)
      << cadhost::printedText();
  // The cascade reached the live job and sub-model.
  EXPECT_TRUE(isErased(liveJob));
  EXPECT_TRUE(isErased(liveSub));
}

// ---- erase cascades ---------------------------------------------------------------------------

TEST_F(StoreModelTest, ErasingAMeshTakesItsSubModelAndTheModelsJobsAndResultSetsAndBringsThemBack) {
  const AcDbObjectId stress = buildDrawing();
  const Members members = membersOf(stress);
  AcDbObjectId mesh;
  {
    Command command(db(), "ERASE MESH");
    // The first sub-model's mesh, erased in the same Command.
    mesh = openForWrite<CaepAnlSubModelObj>(db(), members.subs[0])->MeshId();
    ASSERT_EQ(openForWrite<StoreMeshStandIn>(db(), mesh)->erase(), Acad::eOk);
  }
  EXPECT_TRUE(isErased(mesh));
  EXPECT_TRUE(isErased(members.subs[0]));
  // The second sub-model has a mesh of its own and survives.
  EXPECT_FALSE(isErased(members.subs[1]));
  // Every job and the result set of the model go with the erased sub-model.
  for (AcDbObjectId id : {members.jobs[0], members.jobs[1], members.sets[0]}) EXPECT_TRUE(isErased(id));
  {
    DbTransaction transaction(db());
    // Opened with erased set to true, since these objects are erased now.
    EXPECT_TRUE(openForWrite<CaepAnlDrvJobObj>(db(), members.jobs[0], true)->ErasedWithSubModel());
    EXPECT_TRUE(openForWrite<CaepResultCaseObj>(db(), members.sets[0], true)->ErasedWithSubModel());
    EXPECT_TRUE(openForWrite<CaepAnlSubModelObj>(db(), members.subs[0], true)->IsMarkedAsErased());
  }
  // The mesh comes back: so do the sub-model and exactly what its erase took.
  {
    Command command(db(), "UNERASE MESH");
    // erase(false) unerases the mesh, and the cascade brings back what it took.
    ASSERT_EQ(openForWrite<StoreMeshStandIn>(db(), mesh, true)->erase(false), Acad::eOk);
  }
  for (AcDbObjectId id : {mesh, members.subs[0], members.jobs[0], members.jobs[1], members.sets[0]})
    EXPECT_FALSE(isErased(id));
  DbTransaction transaction(db());
  // Once brought back, the job no longer reports being erased with its sub-model.
  EXPECT_FALSE(openForWrite<CaepAnlDrvJobObj>(db(), members.jobs[0])->ErasedWithSubModel());
  EXPECT_FALSE(openForWrite<CaepAnlSubModelObj>(db(), members.subs[0])->ErasedWithMesh());
}

TEST_F(StoreModelTest, ErasingAModelErasesItsMembersAndUndoRestoresThem) {
  const AcDbObjectId stress = buildDrawing();
  const Members members = membersOf(stress);
  {
    Command command(db(), "ERASE MODEL");
    ASSERT_EQ(openForWrite<CaepAnlModelObj>(db(), stress)->erase(), Acad::eOk);
  }
  std::vector<AcDbObjectId> all{stress};
  // The model and every member of its three lists.
  for (const auto* ids : {&members.subs, &members.jobs, &members.sets}) all.insert(all.end(), ids->begin(), ids->end());
  for (AcDbObjectId id : all) EXPECT_TRUE(isErased(id));
  // One undo takes back the whole ERASE MODEL group.
  ASSERT_EQ(db()->undo(1), 1);
  for (AcDbObjectId id : all) EXPECT_FALSE(isErased(id));
  DbTransaction transaction(db());
  EXPECT_FALSE(openForWrite<CaepAnlModelObj>(db(), stress)->IsMarkedAsErased());
  EXPECT_FALSE(openForWrite<CaepAnlSubModelObj>(db(), members.subs[1])->IsMarkedAsErased());
}

// ---- result set records -----------------------------------------------------------------------

// A result set's record written by hand, in the order the set files it.
struct StoredResult {
  // The result's name, as filed.
  std::string name;
  Adesk::UInt16 quantity = 0;
  // The entity count, filed as a 32-bit unsigned value; 0x80000000 lies past the largest signed
  // 32-bit int.
  Adesk::UInt32 entities = 10;
  std::string file = "r.kres";
};
struct StoredSet {
  // The analysis type; the rows file 1, and 4 is refused.
  Adesk::Int32 analType = 1;
  double kind = 0.0;
  std::vector<double> values;
  // -1 writes the number of values held; any other value is written as the count regardless.
  Adesk::Int32 valueCount = -1;  // the count filed; -1: as many as there are
  std::vector<StoredResult> results;
  // -1 writes the number of results held, like valueCount.
  Adesk::Int32 resultCount = -1;
};

std::string resultSetRecord(AcDbObjectId id, const StoredSet& set) {
  return handRecord(id, [&](AcDbDwgFiler& filer) {
    // Written at the current data version kDbDataVersion, so this record takes the newest layout.
    filer.writeUInt16(kDbDataVersion);
    filer.writeString("Read");
    // 1 when the set has values, 0 otherwise.
    filer.writeInt32(set.values.empty() ? 0 : 1);
    filer.writeInt32(1);
    filer.writeInt32(set.analType);
    filer.writeString("Vibration");
    filer.writeInt32(CaeUtFrequency);
    filer.writeString("Mode");
    filer.writeString("");
    filer.writeDouble(set.kind);
    // The count written may differ from the values that follow, which the damaged rows use.
    filer.writeInt32(set.valueCount >= 0 ? set.valueCount : static_cast<Adesk::Int32>(set.values.size()));
    // Each value is followed by an empty string.
    for (double value : set.values) {
      filer.writeDouble(value);
      filer.writeString("");
    }
    // Likewise, the results count may claim more than the results written.
    filer.writeInt32(set.resultCount >= 0 ? set.resultCount : static_cast<Adesk::Int32>(set.results.size()));
    for (const StoredResult& result : set.results) {
      // Each result: name, file, then fixed fields, its entity count and its quantity.
      filer.writeString(result.name);
      filer.writeString(result.file);
      filer.writeUInt16(1);
      filer.writeUInt32(result.entities);
      filer.writeUInt32(1);
      filer.writeUInt16(result.quantity);
      filer.writeInt32(0);
      filer.writeString("X");
      for (int i = 0; i < 3; ++i) filer.writeUInt16(0);
      filer.writeUInt16(1);
      filer.writeUInt32(100);
      filer.writeUInt16(1);
      filer.writeUInt32(9);
    }
  });
}

// Runs `use` on the result set opened for write in a transaction of its own.
void withSet(AcDbObjectId id, const std::function<void(CaepResultCaseObj&)>& use) {
  // The working database, so this follows the document opened last.
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  DbTransaction transaction(db);
  auto* set = CaepResultCaseObj::cast(dbOpenMember(db, id, AcDb::kForWrite));
  // ASSERT returns only from this helper on a null set.
  ASSERT_NE(set, nullptr);
  use(*set);
}

// What a set holds in memory only: a mesh of two nodes, values of each result at both, and the
// folder its data file is in.
void giveMemory(CaepResultCaseObj& set) {
  // A mesh of two nodes at (0,0,0) and (1,0,0).
  auto mesh = std::make_shared<FerMesh>();
  mesh->nodeIds = {1, 2};
  mesh->coordinates = {0, 0, 0, 1, 0, 0};
  set.SetMesh(mesh);
  for (FerResult* result = set.FirstResult(); result; result = set.NextResult())
    result->SetNodalData(0, {1, 2}, std::vector<double>(2 * result->NumComponents(), 0.5));
  // A data folder that no read would give, so a check can tell whether a read replaced it.
  set.SetDataFolder(std::string("/kept/"));
}

// The results of the set that hold values, by name.
std::string resultsWithValues(CaepResultCaseObj& set) {
  std::string names;
  for (FerResult* result = set.FirstResult(); result; result = set.NextResult())
    if (result->NumNodalSubsets() > 0) names += (names.empty() ? "" : " ") + result->Name().Str();
  return names;
}

// A damaged record is refused before anything of the set changes: its filed fields, and its mesh,
// values and data folder too.
TEST_F(StoreModelTest, ADamagedResultSetRecordChangesNothingOfTheSet) {
  const AcDbObjectId set = membersOf(buildDrawing()).sets[0];
  // Written and read back first, so the set holds the current record's layout before the damaged
  // reads.
  ASSERT_EQ(readRecord(set, AcDb::kFileFiler, writeRecord(set, AcDb::kFileFiler)), Acad::eOk);
  // The set now holds a mesh, values and a folder in memory only.
  withSet(set, giveMemory);
  // The data file run1.disp, the name the checks expect after each refused read.
  const StoredResult displacement{"Displacement", FerQtyDisplacement, 10, "run1.disp"};
  struct Row {
    const char* name;
    StoredSet stored;
  };
  const Row rows[] = {
      {"AnalysisTypeOutOfRange", {4, 0.0, {12.5}, -1, {displacement}, -1}},
      {"UnknownKind", {1, 3.0, {12.5}, -1, {displacement}, -1}},
      {"ValueCountAboveAnyRealSet", {1, 0.0, {}, DbFields::kMaxCount + 1, {}, -1}},
      {"ValueCountBeyondTheValues", {1, 0.0, {12.5}, 3, {}, -1}},
      {"ResultCountBeyondTheResults", {1, 0.0, {12.5}, -1, {displacement}, 2}},
      // The first result was made before the second was found damaged.
      {"EntityCountBeyondAnInt",
       {1, 0.0, {12.5}, -1, {displacement, {"Stress", FerQtyStress, 0x80000000u, "s.kres"}}, -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string before = dumpOf(set);
    cadhost::clearPrintedText();
    // Each damaged record answers eFilerError and prints the exception.
    EXPECT_EQ(readRecord(set, AcDb::kFileFiler, resultSetRecord(set, row.stored)), Acad::eFilerError);
    EXPECT_NE(cadhost::printedText().find("TLX Exception"), std::string::npos) << cadhost::printedText();
    EXPECT_EQ(dumpOf(set), before);
    // Mesh, values and folder stay as giveMemory left them.
    withSet(set, [](CaepResultCaseObj& read) {
      EXPECT_NE(read.Mesh(), nullptr);
      EXPECT_EQ(resultsWithValues(read), "Displacement");
      EXPECT_EQ(read.DataFolder(), "/kept/");
      EXPECT_EQ(read.DataFile(), "run1.disp");
    });
  }
}

// An undo record gives the set its filed fields back and each result, by its place, the values it
// had when it has the same name there; the mesh stays. A record read from a file brings neither:
// the set's data are in the drawing's folder.
TEST_F(StoreModelTest, AnUndoRecordKeepsTheValuesOfResultsByPlaceAndNameAndAFileRecordNone) {
  const AcDbObjectId set = membersOf(buildDrawing()).sets[0];
  // A stress result beside the displacement result, so the written record holds two.
  withSet(set, [](CaepResultCaseObj& added) { added.AddResult(new FerFileResult(FerQtyStress)); });
  const std::string written = writeRecord(set, AcDb::kFileFiler);
  const StoredResult displacement{"Displacement", FerQtyDisplacement, 10, "d.kres"},
      stress{"Stress", FerQtyStress, 10, "s.kres"}, temperature{"Temperature", FerQtyTemperature, 10, "t.kres"};
  struct Row {
    const char* name;
    AcDb::FilerType type;
    std::string record;
    const char* withValues;
    bool meshKept;
  };
  // Undo rows keep values by place and name: renaming a result drops its values, one result less
  // drops the second's; a file record keeps no value and no mesh.
  const Row rows[] = {
      {"UndoOfTheSameResults", AcDb::kUndoFiler, written, "Displacement Stress", true},
      {"UndoWithTheSecondRenamed", AcDb::kUndoFiler,
       resultSetRecord(set, {1, 0.0, {}, -1, {displacement, temperature}, -1}), "Displacement", true},
      {"UndoWithTheFirstRenamed", AcDb::kUndoFiler, resultSetRecord(set, {1, 0.0, {}, -1, {temperature, stress}, -1}),
       "Stress", true},
      {"UndoWithOneResultLess", AcDb::kUndoFiler, resultSetRecord(set, {1, 0.0, {}, -1, {displacement}, -1}),
       "Displacement", true},
      {"FileRecord", AcDb::kFileFiler, written, "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // In memory: the two results as written, each with values.
    ASSERT_EQ(readRecord(set, AcDb::kFileFiler, written), Acad::eOk);
    withSet(set, giveMemory);
    ASSERT_EQ(readRecord(set, row.type, row.record), Acad::eOk) << cadhost::printedText();
    withSet(set, [&](CaepResultCaseObj& read) {
      EXPECT_EQ(resultsWithValues(read), row.withValues);
      EXPECT_EQ(read.Mesh() != nullptr, row.meshKept);
      // Only an undo record keeps the folder /kept/; a file record tells the set another folder.
      EXPECT_EQ(read.DataFolder() == "/kept/", row.type == AcDb::kUndoFiler) << read.DataFolder();
    });
  }
}

// The set's data file is its first result's; a result's name decides its quantity where the
// engine knows the name, and the stored quantity counts for any other name (an empty name then
// becomes the quantity's).
TEST_F(StoreModelTest, AReadSetNamesItsFirstResultsFileAndKnownResultNamesDecideTheQuantity) {
  const AcDbObjectId set = membersOf(buildDrawing()).sets[0];
  struct Row {
    StoredResult stored;
    const char* name;
    int quantity;
  };
  // Known name decides: "Stress" is read with the stress quantity though the record filed
  // displacement.
  const Row rows[] = {
      {{"Stress", FerQtyDisplacement, 10, "a.kres"}, "Stress", FerQtyStress},
      {{"Custom", FerQtyTemperature, 10, "b.kres"}, "Custom", FerQtyTemperature},
      {{"", FerQtyDisplacement, 10, "c.kres"}, "Displacement", FerQtyDisplacement},
      {{"", 0, 10, "d.kres"}, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored.file);
    // The second result is always Temperature, so its quantity is checked as a control.
    const StoredResult second{"Temperature", FerQtyTemperature, 10, "second.kres"};
    ASSERT_EQ(readRecord(set, AcDb::kFileFiler, resultSetRecord(set, {1, 0.0, {}, -1, {row.stored, second}, -1})),
              Acad::eOk);
    withSet(set, [&](CaepResultCaseObj& read) {
      // The set's data file is its first result's file.
      EXPECT_EQ(read.DataFile(), row.stored.file.c_str());
      ASSERT_EQ(read.NumResults(), 2);
      FerResult* first = read.FirstResult();
      EXPECT_EQ(first->Name(), row.name);
      EXPECT_EQ(first->QuantityType(), row.quantity);
      EXPECT_EQ(read.NextResult()->QuantityType(), FerQtyTemperature);
    });
  }
  // A record with no result gives the set no data file.
  ASSERT_EQ(readRecord(set, AcDb::kFileFiler, resultSetRecord(set, {1, 0.0, {12.5}, -1, {}, -1})), Acad::eOk);
  withSet(set, [](CaepResultCaseObj& read) { EXPECT_TRUE(read.DataFile().IsEmpty()) << "no result, no file"; });
}

// A set read is write-enabled once for the whole read; what it read still tells it of changes
// afterwards: a set opened for read through a listing becomes writable before its header, a
// subset or a result changes.
TEST_F(StoreModelTest, ChangesToWhatASetReadWriteEnableTheSetOpenedForRead) {
  const AcDbObjectId set = membersOf(buildDrawing()).sets[0];
  struct Row {
    const char* name;
    std::function<void(CaepResultCaseObj&)> change;
  };
  const Row rows[] = {
      {"Header", [](CaepResultCaseObj& read) { read.SetAnalType(2); }},
      {"Name", [](CaepResultCaseObj& read) { read.Name(CaeString("Renamed")); }},
      {"Subset", [](CaepResultCaseObj& read) { read.GetSubSet(1)->SetValue(41.0); }},
      {"Result", [](CaepResultCaseObj& read) { read.FirstResult()->SetMaxEnt(5); }},
      {"FileResult",
       [](CaepResultCaseObj& read) {
         dynamic_cast<FerFileResult*>(read.FirstResult())->SetDataFileFromDB(CaeString("moved.kres"));
       }},
  };
  // One record, read before each row, so every row starts from the same set.
  const std::string record = writeRecord(set, AcDb::kFileFiler);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(readRecord(set, AcDb::kFileFiler, record), Acad::eOk);
    DbTransaction transaction(db());
    // Opened for read, as a listing would open it.
    auto* read = CaepResultCaseObj::cast(dbOpenMember(db(), set, AcDb::kForRead));
    ASSERT_NE(read, nullptr);
    ASSERT_FALSE(read->isWriteEnabled());
    // The change write-enables the set on its own.
    row.change(*read);
    EXPECT_TRUE(read->isWriteEnabled());
  }
}

// ---- version-100 result sets ------------------------------------------------------------------

std::string dataFileOf(AcDbObjectId id) {
  std::string file;
  // Read inside withSet's own transaction and copied out.
  withSet(id, [&](CaepResultCaseObj& set) { file = set.DataFile().Str(); });
  return file;
}

// A result set's record of `version` naming `dataFiles`; from 631 on it ends with `identity`, from
// 632 on then with `conditions`.
std::string resultSetOfVersion(AcDbObjectId id, Adesk::UInt16 version, const std::vector<std::string>& dataFiles,
                               const std::optional<FileIdentity>& identity = std::nullopt,
                               const std::optional<AnlSolvedConditions>& conditions = std::nullopt) {
  return handRecord(id, [&](AcDbDwgFiler& filer) {
    // Version, then the set's header fields, a zero value count, then one result per data file.
    filer.writeUInt16(version);
    filer.writeString("Old results");
    filer.writeInt32(0);
    filer.writeInt32(0);
    filer.writeInt32(0);
    filer.writeString("Static");
    filer.writeInt32(CaeUtNone);
    filer.writeString("");
    filer.writeString("");
    filer.writeDouble(0.0);
    filer.writeInt32(0);
    filer.writeInt32(static_cast<Adesk::Int32>(dataFiles.size()));
    for (const std::string& file : dataFiles) {
      filer.writeString("Stress");
      filer.writeString(file);
      filer.writeUInt16(1);
      filer.writeUInt32(10);
      filer.writeUInt32(1);
      filer.writeUInt16(FerQtyStress);
      filer.writeInt32(0);
      filer.writeString("VM");
      for (int i = 0; i < 3; ++i) filer.writeUInt16(0);
      filer.writeUInt16(1);
      filer.writeUInt32(100);
      filer.writeUInt16(1);
      filer.writeUInt32(9);
    }
    // Older versions end after the results.
    if (version < 631) return;
    // From 631 on a flag and, when set, the size and hash, each as high then low 32-bit halves.
    filer.writeInt16(identity ? 1 : 0);
    if (identity)
      for (std::uint64_t wide : {identity->size, identity->hash}) {
        filer.writeUInt32(static_cast<Adesk::UInt32>(wide >> 32));
        filer.writeUInt32(static_cast<Adesk::UInt32>(wide));
      }
    // From 632 on a flag and, when set, a count and each condition line.
    if (version < 632) return;
    filer.writeInt16(conditions ? 1 : 0);
    if (!conditions) return;
    filer.writeInt32(static_cast<Adesk::Int32>(conditions->size()));
    for (const std::string& line : *conditions) filer.writeString(line);
  });
}

std::string resultSet100(AcDbObjectId id, const std::vector<std::string>& dataFiles) {
  // Version 100 records, whose data files are relocated on read.
  return resultSetOfVersion(id, 100, dataFiles);
}

// A set filed before it recorded its data file (630 and older) reads without an identity, and its
// data file is read as it stands; from 631 on the identity comes back as filed.
TEST_F(StoreModelTest, ResultSetRecordsIdentifyTheirDataFileFrom631On) {
  const AcDbObjectId set = membersOf(buildDrawing()).sets[0];
  // Size 0x1'0000'0005 is 2^32 + 5 = 4294967301, the number the dump prints; the hash is printed
  // as abcdef in hex.
  const FileIdentity identity{0x1'0000'0005ull, 0xabcdef};
  struct Row {
    Adesk::UInt16 version;
    std::optional<FileIdentity> filed;
    const char* dumped;
  };
  for (const Row& row : {Row{630, std::nullopt, " data unidentified"}, Row{631, identity, " data 4294967301/abcdef"},
                         Row{631, std::nullopt, " data unidentified"}}) {
    SCOPED_TRACE(row.version);
    ASSERT_EQ(readRecord(set, AcDb::kFileFiler, resultSetOfVersion(set, row.version, {"N.kres"}, row.filed)), Acad::eOk)
        << cadhost::printedText();
    const std::string dump = dumpOf(set);
    EXPECT_NE(dump.find(row.dumped), std::string::npos) << dump;
    withSet(set, [&](CaepResultCaseObj& read) { EXPECT_EQ(read.DataIdentity(), row.filed); });
  }
}

// A set filed before it kept its solve's conditions (631 and older) reads without them, so that its
// summary says they were not recorded; from 632 on they come back as filed, none as none.
TEST_F(StoreModelTest, ResultSetRecordsKeepTheirSolvesConditionsFrom632On) {
  const AcDbObjectId set = membersOf(buildDrawing()).sets[0];
  const AnlSolvedConditions two = {"Load set Loads, Pull: Face Total Force (1000, 0, 0) N on face 7",
                                   "Restraint set Fixed, Clamp: Face Restraint fixed X Y Z on face 9"};
  struct Row {
    Adesk::UInt16 version;
    std::optional<AnlSolvedConditions> filed, read;
  };
  for (const Row& row :
       {Row{631, two, std::nullopt}, Row{632, two, two}, Row{632, AnlSolvedConditions{}, AnlSolvedConditions{}},
        Row{632, std::nullopt, std::nullopt}}) {
    SCOPED_TRACE(row.version);
    ASSERT_EQ(
        readRecord(set, AcDb::kFileFiler, resultSetOfVersion(set, row.version, {"N.kres"}, std::nullopt, row.filed)),
        Acad::eOk)
        << cadhost::printedText();
    withSet(set, [&](CaepResultCaseObj& read) {
      // A set without conditions answers nullptr.
      ASSERT_EQ(read.SolvedConditions() != nullptr, row.read.has_value());
      if (row.read) {
        EXPECT_EQ(*read.SolvedConditions(), *row.read);
      }
    });
  }
}

TEST_F(StoreModelTest, Version100ResultSetsCopyTheirDataFilesNextToTheDrawing) {
  const fs::path root = dir / "root";
  // The work area J under the root directory holds the source file.
  const fs::path work = root / "workarea" / "J";
  fs::create_directories(work);
  std::string big(5000, '\0');
  // Bytes i*7 over 5000 bytes, a pattern whose copies compare byte for byte.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  std::ofstream(work / "N.dat", std::ios::binary) << big;
  // A file directly in the work area, for the name without a backslash.
  std::ofstream(root / "workarea" / "loose.dat", std::ios::binary) << "loose";
  // The root directory from which the work area is found.
  ASSERT_TRUE(CaeConfig::SetValue("Root Directory", CaeString(root.string()), 1));
  // The drawing being read is dir/drawing.dwg: its files go to dir/drawing/.
  const AcDbObjectId stress = buildDrawing();
  const std::string path = (dir / "drawing.dwg").string();
  // Saving as dir/drawing.dwg gives the read its folder, dir/drawing.
  ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), path, true), Acad::eOk);
  const fs::path target = dir / "drawing";
  fs::create_directories(target);
  // N.dat is taken in the target folder, so the copies must take numbered names.
  std::ofstream(target / "N.dat") << "taken";
  const AcDbObjectId set = membersOf(stress).sets[0];

  cadhost::clearPrintedText();
  driver.boxes.clear();
  // Three results: two named by folder and file, one without a folder that does not exist.
  ASSERT_EQ(readRecord(set, AcDb::kFileFiler, resultSet100(set, {"J\\N.dat", "K\\N.dat", "missing.dat"})), Acad::eOk)
      << cadhost::printedText();
  // The first name was taken, so were the first two numbers once the second result came.
  EXPECT_EQ(kestrum::test::readFile(target / "N.dat1"), big);
  EXPECT_EQ(kestrum::test::readFile(target / "N.dat2"), big);  // both from the first result's folder
  EXPECT_EQ(kestrum::test::readFile(target / "N.dat"), "taken");
  // The missing file is never created.
  EXPECT_FALSE(fs::exists(target / "missing.dat"));
  const std::string dump = dumpOf(set);
  EXPECT_NE(dump.find("file \"N.dat1\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("file \"N.dat2\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("file \"missing.dat\""), std::string::npos) << dump;
  // The set names its first result's copy, N.dat1.
  EXPECT_EQ(dataFileOf(set), "N.dat1") << "the set names its first result's copy";
  // One box only, for the missing file.
  ASSERT_EQ(driver.boxes.size(), 1u);
  EXPECT_NE(driver.boxes[0].find("Could not open file"), std::string::npos) << driver.boxes[0];
  // The box names the missing file with the first result's folder J.
  EXPECT_NE(driver.boxes[0].find("J\\missing.dat"), std::string::npos) << driver.boxes[0];
  // No file with "partial" in its name is left.
  for (const auto& entry : fs::directory_iterator(target))
    EXPECT_EQ(entry.path().filename().string().find("partial"), std::string::npos) << entry.path();

  // A string without a backslash is all file name, taken from the work area itself.
  ASSERT_EQ(readRecord(set, AcDb::kFileFiler, resultSet100(set, {"loose.dat"})), Acad::eOk);
  EXPECT_EQ(kestrum::test::readFile(target / "loose.dat"), "loose");
  EXPECT_EQ(dataFileOf(set), "loose.dat");
  // Later versions touch no file.
  ASSERT_EQ(readRecord(set, AcDb::kFileFiler, writeRecord(set, AcDb::kFileFiler)), Acad::eOk);
  EXPECT_FALSE(fs::exists(target / "loose.dat1"));
  EXPECT_EQ(dataFileOf(set), "loose.dat");
}

TEST_F(StoreModelTest, ACopyThatCannotBeWrittenIsWarnedAndLeavesNoPartialFile) {
  const fs::path root = dir / "root";
  fs::create_directories(root / "workarea" / "J");
  std::ofstream(root / "workarea" / "J" / "N.dat") << "data";
  ASSERT_TRUE(CaeConfig::SetValue("Root Directory", CaeString(root.string()), 1));
  const AcDbObjectId stress = buildDrawing();
  ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), (dir / "drawing.dwg").string(), true), Acad::eOk);
  // A file where the drawing's folder belongs: the folder cannot be made, nor the copy written.
  std::ofstream(dir / "drawing") << "in the way";
  const AcDbObjectId set = membersOf(stress).sets[0];
  driver.boxes.clear();
  EXPECT_EQ(readRecord(set, AcDb::kFileFiler, resultSet100(set, {"J\\N.dat"})), Acad::eOk);
  // The file in the way keeps its contents.
  EXPECT_EQ(kestrum::test::readFile(dir / "drawing"), "in the way");
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find("partial"), std::string::npos) << entry.path();
  // One box reports the copy that failed.
  ASSERT_EQ(driver.boxes.size(), 1u);
  EXPECT_NE(driver.boxes[0].find("Could not open file"), std::string::npos) << driver.boxes[0];
  EXPECT_NE(driver.boxes[0].find("N.dat"), std::string::npos) << driver.boxes[0];
  // The set keeps the name N.dat, with no number added.
  EXPECT_NE(dumpOf(set).find("file \"N.dat\""), std::string::npos);
}

// ---- the post-load material lookup ------------------------------------------------------------

TEST_F(StoreModelTest, LoadMaterialReadsAMeshItDoesNotChange) {
  const AcDbObjectId stress = buildDrawing();
  DbTransaction transaction(db());
  auto* sub = openForWrite<CaepAnlSubModelObj>(db(), membersOf(stress).subs[0]);
  AcDbObject* mesh = nullptr;
  ASSERT_EQ(acdbOpenObject(mesh, sub->MeshId(), AcDb::kForWrite), Acad::eOk);
  // The mesh's engine part, marked current before the lookup.
  auto* engine = dynamic_cast<CaeActive*>(mesh);
  ASSERT_NE(engine, nullptr);
  engine->MarkAsCurrent();
  // Closed before LoadMaterial opens the mesh.
  mesh->close();

  // A mesh with nothing to restore is only made not current: no write-open, so no copy of it is
  // kept for undo or for an abort.
  sub->LoadMaterial(openForWrite<CaepAnlModelObj>(db(), stress));
  // Reopened for read through the transaction to check its write state.
  ASSERT_EQ(db()->transactionManager()->getObject(mesh, sub->MeshId(), AcDb::kForRead), Acad::eOk);
  EXPECT_FALSE(mesh->isWriteEnabled());
  EXPECT_FALSE(engine->IsMarkedAsCurrent());
}

// Copies of the shipped libraries in the test's folder, in use: the document's and the part
// modeller's under "Root Directory"; names of the first, and one only the second has.
struct Libraries {
  fs::path document;
  std::vector<std::string> documentNames;
  std::string onlyInModeller;
};

Libraries useLibraryCopies(const fs::path& folder) {
  Libraries libraries;
  // The document's library copy in `folder`; the part modeller's copy goes under root/MDT.
  libraries.document = folder / "lib" / "zq_fea.mat";
  fs::create_directories(libraries.document.parent_path());
  fs::copy_file(kestrum::test::sourcePath("data/zq_fea.mat"), libraries.document);
  const fs::path root = folder / "root";
  fs::create_directories(root / "MDT");
  fs::copy_file(kestrum::test::sourcePath("data/MDT/zq_fea.mat"), root / "MDT" / "zq_fea.mat");
  // The part modeller's file is found under "Root Directory".
  EXPECT_TRUE(CaeConfig::SetValue("Root Directory", CaeString(root.string()), 1));
  CadInterface::GetCurrent()->SetMaterialLibraryLocation(libraries.document.string().c_str());

  std::vector<std::string> modellerNames;
  MaterialLibrary document(CaeString(libraries.document.string()));
  CaeList<CaeString> names;
  document.ListNames(names);
  // The names from the document library.
  for (CaeString* name : names) libraries.documentNames.push_back(name->Str());
  AcMatLibrary modeller(CaeString((root / "MDT" / "zq_fea.mat").string()));
  CaeList<CaeString> more;
  modeller.ListNames(more);
  for (CaeString* name : more) modellerNames.push_back(name->Str());
  // ListNames hands out pointers that the caller deletes.
  for (CaeString* name : names) delete name;
  for (CaeString* name : more) delete name;
  // The last modeller name absent from the document library.
  for (const std::string& name : modellerNames)
    if (std::find(libraries.documentNames.begin(), libraries.documentNames.end(), name) ==
        libraries.documentNames.end())
      libraries.onlyInModeller = name;
  return libraries;
}

TEST_F(StoreModelTest, LoadMaterialLooksInTheDocumentLibraryThenThePartModellersFile) {
  // A material of the part modeller's file that the document library lacks.
  const Libraries libraries = useLibraryCopies(dir.path());
  const fs::path& library = libraries.document;
  const std::vector<std::string>& documentNames = libraries.documentNames;
  const std::string& onlyInModeller = libraries.onlyInModeller;
  ASSERT_FALSE(onlyInModeller.empty());
  ASSERT_FALSE(documentNames.empty());

  const AcDbObjectId stress = buildDrawing();
  struct Row {
    std::string material;
    bool found;
  };
  for (const Row& row :
       {Row{documentNames.front(), true}, Row{onlyInModeller, true}, Row{"Unobtainium", false}, Row{"", false}}) {
    SCOPED_TRACE(row.material);
    const AcDbObjectId subId = membersOf(stress).subs[0];
    // No element property is held yet either: only the one the record names.
    readSubModelNaming(subId, row.material, [](AcDbDwgFiler& filer) {
      filer.writeInt16(1);
      filer.writeInt16(CaeShapeTri);
      filer.writeInt16(CaeElemQuadratic);
      filer.writeInt16(CaeElemShell);
      filer.writeInt16(0);
      filer.writeDouble(1.75);
      filer.writeInt16(0);
    });
    // Stops if readSubModelNaming's ASSERT failed.
    if (HasFatalFailure()) return;
    driver.boxes.clear();
    {
      DbTransaction transaction(db());
      auto* sub = openForWrite<CaepAnlSubModelObj>(db(), subId);
      sub->LoadMaterial(openForWrite<CaepAnlModelObj>(db(), stress));
      ASSERT_NE(sub->GetMaterial(), nullptr);
      EXPECT_EQ(sub->GetMaterial()->Name(), row.material);
      // A found material has rows; an unfound one has none.
      EXPECT_EQ(sub->GetMaterial()->NumProp() > 0, row.found);
      ASSERT_NE(sub->GetProp(), nullptr);
      // The element property comes from the record, with thickness 1.75.
      EXPECT_EQ(sub->GetProp()->GetPropValue(CaeElemProp::kThickness), 1.75);
    }
    if (row.found) {
      EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front();
    } else {
      // Exactly one box for a material found nowhere.
      ASSERT_EQ(driver.boxes.size(), 1u);
      EXPECT_NE(driver.boxes[0].find("The material '" + row.material + "' used in this model was not found."),
                std::string::npos)
          << driver.boxes[0];
    }
  }
  // What only the part modeller's file had is now in the document library.
  MaterialLibrary document(CaeString(library.string()));
  // The lookup stored the modeller-only material into the document library.
  EXPECT_NE(document.Find(CaeString(onlyInModeller)), nullptr);
  EXPECT_EQ(document.Find(CaeString("Unobtainium")), nullptr);
}

// Every temperature of a material with its nine values, in row order.
std::vector<double> rowsOf(const CaeMaterial& material) {
  std::vector<double> out;
  CaeArray<double> temperatures;
  material.GetTemps(temperatures);
  for (int t = 0; t < temperatures.Count(); ++t) {
    double values[CaeMaterial::kPropCount] = {};
    // Each temperature answers exactly one row.
    EXPECT_EQ(material.GetProp(temperatures[t], values), 1);
    out.push_back(temperatures[t]);
    // Each row adds its temperature followed by kPropCount values.
    out.insert(out.end(), std::begin(values), std::end(values));
  }
  return out;
}

// One pass asks for the same names again and again, in any order: each answer is the material of
// the name asked, as a lookup of its own finds it, and is a copy whose rows are its own.
TEST_F(StoreModelTest, OneSourceAnswersEachNameAsAFreshLookupAndHandsOutCopiesOfTheirOwn) {
  const Libraries libraries = useLibraryCopies(dir.path());
  ASSERT_GE(libraries.documentNames.size(), 2u);
  ASSERT_FALSE(libraries.onlyInModeller.empty());
  const std::string first = libraries.documentNames[0], second = libraries.documentNames[1],
                    modeller = libraries.onlyInModeller;
  // One source for the whole sequence of asks.
  DbMaterialSource shared;
  // The same names asked again and in other orders, the unknown one among them.
  for (const std::string& name : {first, first, modeller, second, modeller, std::string("Unobtainium"), first,
                                  std::string("Unobtainium"), second, modeller}) {
    SCOPED_TRACE(name);
    std::unique_ptr<CaeMaterial> got = shared.Find(CaeString(name));
    // A lookup of its own reads the library file, where the part modeller's material went as text.
    std::unique_ptr<CaeMaterial> alone = DbMaterialSource().Find(CaeString(name));
    ASSERT_EQ(got != nullptr, name != "Unobtainium");
    ASSERT_EQ(alone != nullptr, got != nullptr);
    if (!got) continue;
    EXPECT_EQ(got->Name().Str(), name);
    const std::vector<double> want = rowsOf(*alone), have = rowsOf(*got);
    ASSERT_EQ(have.size(), want.size());
    ASSERT_FALSE(have.empty());
    // Values compared within a relative tolerance of 1e-6.
    for (std::size_t i = 0; i < have.size(); ++i) EXPECT_NEAR(have[i], want[i], 1e-6 * std::abs(want[i])) << i;
  }
  // Stored into the document library once, whatever the number of asks.
  MaterialLibrary document(CaeString(libraries.document.string()));
  CaeList<CaeString> names;
  document.ListNames(names);
  int stored = 0;
  for (CaeString* name : names) {
    // The modeller-only material is stored once.
    stored += name->Str() == modeller ? 1 : 0;
    delete name;
  }
  EXPECT_EQ(stored, 1);

  // Two copies of one name: an edit of one changes neither the other nor what the source hands out.
  std::unique_ptr<CaeMaterial> edited = shared.Find(CaeString(first)), kept = shared.Find(CaeString(first));
  const std::vector<double> before = rowsOf(*kept);
  CaeArray<double> temperatures;
  ASSERT_GT(edited->GetTemps(temperatures), 0);
  // Replaces the first row of `edited`.
  edited->AddProp(temperatures[0], 1, 2, 0.25, 3, 4, 5, 6, 7);
  EXPECT_NE(rowsOf(*edited), before);
  EXPECT_EQ(rowsOf(*kept), before);
  EXPECT_EQ(rowsOf(*shared.Find(CaeString(first))), before);
}

// Sub-models that a pass gives one library material edit their own rows: the design doctor's
// yield written into one stays out of the others.
TEST_F(StoreModelTest, SubModelsGivenOneLibraryMaterialEachEditTheirOwnRows) {
  const Libraries libraries = useLibraryCopies(dir.path());
  ASSERT_FALSE(libraries.documentNames.empty());
  const std::string name = libraries.documentNames.front();
  const AcDbObjectId stress = buildDrawing();
  const std::vector<AcDbObjectId> subs = membersOf(stress).subs;
  ASSERT_GE(subs.size(), 2u);
  for (AcDbObjectId subId : subs) {
    // Each sub-model is read naming the same material, with element flag 0 and coordinate-system
    // kind 0.
    readSubModelNaming(subId, name, [](AcDbDwgFiler& filer) {
      filer.writeInt16(0);
      filer.writeInt16(0);
    });
    if (HasFatalFailure()) return;
  }
  Command command(db(), "YIELD");
  CaepAnlModelObj* model = openForWrite<CaepAnlModelObj>(db(), stress);
  // The pass gives each sub-model its material from the library.
  model->Reconcile();
  std::vector<CaepAnlSubModelObj*> opened;
  for (AcDbObjectId subId : subs) opened.push_back(openForWrite<CaepAnlSubModelObj>(db(), subId));
  ASSERT_NE(opened[0]->GetMaterial(), nullptr);
  const std::vector<double> before = rowsOf(*opened[0]->GetMaterial());
  ASSERT_FALSE(before.empty());
  // AboutToChange before the edit, as in the undo test.
  opened[0]->AboutToChange();
  CaeArray<double> temperatures;
  opened[0]->GetMaterial()->GetTemps(temperatures);
  // Yield 9e8 in the first row of the first sub-model's material.
  opened[0]->GetMaterial()->AddProp(temperatures[0], 7850, 2.1e11, 0.3, 9e8, 4.3e8, 53, 1.2e-5, 440);
  EXPECT_NE(rowsOf(*opened[0]->GetMaterial()), before);
  for (std::size_t i = 1; i < opened.size(); ++i) {
    ASSERT_NE(opened[i]->GetMaterial(), nullptr) << i;
    // Every other sub-model keeps the rows from before.
    EXPECT_EQ(rowsOf(*opened[i]->GetMaterial()), before) << i;
  }
  std::unique_ptr<CaeMaterial> library = DbMaterialSource().Find(CaeString(name));
  ASSERT_NE(library, nullptr);
  // The library still answers the rows from before.
  EXPECT_EQ(rowsOf(*library), before);
}

// A member is opened only through an active transaction: outside one, any open of a real id is a
// consistency check; a null id is passed over quietly either way.
TEST_F(StoreModelTest, OpeningAMemberOutsideATransactionIsAConsistencyCheck) {
  const AcDbObjectId stress = buildDrawing();
  const AcDbObjectId sub = membersOf(stress).subs[0];
  // No transaction is active at the start.
  ASSERT_EQ(db()->transactionManager()->numActiveTransactions(), 0);
  struct Row {
    const char* name;
    std::function<AcDbObject*(AcDbObjectId)> open;
  };
  const Row rows[] = {
      {"for read", [&](AcDbObjectId id) { return dbOpenMember(db(), id, AcDb::kForRead); }},
      {"for write", [&](AcDbObjectId id) { return dbOpenMember(db(), id, AcDb::kForWrite); }},
      {"erased too", [&](AcDbObjectId id) { return dbOpenMember(db(), id, AcDb::kForRead, true); }},
      {"live", [&](AcDbObjectId id) { return dbOpenLive(db(), id, AcDb::kForRead); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each open of a real id throws outside a transaction.
    EXPECT_THROW(row.open(sub), CaeExcept);
    // A null id answers nullptr without throwing.
    EXPECT_EQ(row.open(AcDbObjectId()), nullptr);
  }
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, sub, AcDb::kForRead), Acad::eOk) << "no open was left behind";
  object->close();
}

// The pass leaves each live sub-model's mesh not current and its erased mark as the drawing has
// it (an aborted transaction puts back only the drawing's); an erased sub-model's mesh is left.
TEST_F(StoreModelTest, ReconcileBringsTheMarksOfLiveSubModelsMeshesInLineWithTheDrawing) {
  const AcDbObjectId stress = buildDrawing();
  {
    // A third sub-model, so three meshes can take three rows.
    Command command(db(), "THIRD");
    storeAddSubModel(db(), openForWrite<CaepAnlModelObj>(db(), stress), "");
  }
  const std::vector<AcDbObjectId> subs = membersOf(stress).subs;
  ASSERT_EQ(subs.size(), 3u);
  struct Row {
    const char* name;
    std::size_t sub;
    bool staleErased;
    bool eraseSubModel;
    bool erasedAfter, currentAfter;
  };
  // A live mesh marked erased and current, a live one marked current, and an erased sub-model's
  // mesh marked current.
  const Row rows[] = {
      {"live, marked erased and current", 0, true, false, false, false},
      {"live, marked current", 1, false, false, false, false},
      {"erased with its sub-model, marked current", 2, false, true, true, true},
  };
  auto meshOf = [&](AcDbObjectId subId) {
    CaepAnlSubModelObj* sub = nullptr;
    // Opened with erased set to true, so an erased sub-model's mesh id can be read.
    EXPECT_EQ(acdbOpenObject(sub, subId, AcDb::kForRead, true), Acad::eOk);
    const AcDbObjectId mesh = sub->MeshId();
    sub->close();
    return mesh;
  };
  // The engine part's marks, read without a member open, which would bring them in line itself.
  auto withMarks = [&](AcDbObjectId mesh, const std::function<void(CaeActive&)>& use) {
    AcDbObject* object = nullptr;
    // Opened directly for write, erased included, outside any member open.
    ASSERT_EQ(acdbOpenObject(object, mesh, AcDb::kForWrite, true), Acad::eOk);
    auto* marks = dynamic_cast<CaeActive*>(object);
    if (marks) use(*marks);
    object->close();
    ASSERT_NE(marks, nullptr);
  };
  // The erase comes before the marks are set.
  for (const Row& row : rows)
    if (row.eraseSubModel) {
      Command command(db(), "ERASE");
      CaepAnlModelObj* model = openForWrite<CaepAnlModelObj>(db(), stress);
      model->DeleteSubModel(model->GetSubModel(static_cast<int>(row.sub)));
    }
  for (const Row& row : rows)
    withMarks(meshOf(subs[row.sub]), [&](CaeActive& marks) {
      if (row.staleErased) marks.MarkAsErased();
      marks.MarkAsCurrent();
    });
  {
    Command command(db(), "RECONCILE");
    // The pass runs inside a Command.
    openForWrite<CaepAnlModelObj>(db(), stress)->Reconcile();
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    withMarks(meshOf(subs[row.sub]), [&](CaeActive& marks) {
      // A live mesh ends not erased and not current; the erased one keeps both marks.
      EXPECT_EQ(marks.IsMarkedAsErased(), row.erasedAfter);
      EXPECT_EQ(marks.IsMarkedAsCurrent(), row.currentAfter);
    });
  }
}

// The results data files in a drawing's folder, by name, with their bytes.
std::map<std::string, std::string> dataFilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  // The error_code overload, so a missing folder gives an empty map rather than throwing.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".kres")
      files[entry.path().filename().string()] = kestrum::test::readFile(entry.path());
  return files;
}

// Replaces each 8-byte handle of `from` in a record's fields by `to`.
void replaceHandle(std::string& fields, AcDbHandle from, Adesk::UInt64 to) {
  // The handle's 8-byte value in memory order, as a record's fields hold it.
  const Adesk::UInt64 value = from.value();
  const std::string old(reinterpret_cast<const char*>(&value), sizeof value);
  const std::string replacement(reinterpret_cast<const char*>(&to), sizeof to);
  // Each match is replaced; the search continues after the replaced bytes.
  for (std::size_t at = fields.find(old); at != std::string::npos; at = fields.find(old, at + sizeof value))
    fields.replace(at, sizeof value, replacement);
}

// A model record, checksum consistent, whose member ids name no object (another writer, an edit):
// the model says so, and its result set, listed by no model now, keeps its data file through the
// next save.
TEST_F(StoreModelTest, AModelWhoseMemberIdsNameNoObjectSaysSoAndTheNextSaveKeepsTheirDataFiles) {
  const AcDbObjectId stress = buildDrawing();
  const Members members = membersOf(stress);
  // The set holds data, so a save writes a data file.
  withSet(members.sets[0], giveMemory);
  const AcDbHandle set = members.sets[0].handle(), sub = members.subs[1].handle();
  const std::string label = "CaepAnlModelObj " + stress.handle().text();
  const std::string path = (dir / "a.dwg").string();
  AcApDocument* original = current();
  ASSERT_EQ(acDocManagerPtr()->saveDocument(original, path, true), Acad::eOk) << cadhost::printedText();
  // One data file is written with the save.
  const std::map<std::string, std::string> saved = dataFilesIn(dir / "a");
  ASSERT_EQ(saved.size(), 1u);
  acDocManagerPtr()->newDocument();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(original));
  damageDrawing(path, [&](const std::string& name, int, std::string& fields) {
    // Only the "Bracket" model record is changed.
    if (name != "CaepAnlModelObj" || fields.find("Bracket modes") != std::string::npos) return;
    // The set and the second sub-model ids are replaced with handles the drawing does not hold.
    replaceHandle(fields, set, 0x7ffffff0);
    replaceHandle(fields, sub, 0x7ffffff1);
  });

  cadhost::clearPrintedText();
  AcApDocument* opened = acDocManagerPtr()->openDocument(path);
  ASSERT_NE(opened, nullptr) << cadhost::printedText();
  // Both ids are reported and dropped.
  EXPECT_NE(cadhost::printedText().find(label + ": 2 member id(s) name no object; they are dropped."),
            std::string::npos)
      << cadhost::printedText();
  // The next save keeps the data file of the set no model lists.
  ASSERT_EQ(acDocManagerPtr()->saveDocument(opened, path, false), Acad::eOk) << cadhost::printedText();
  EXPECT_EQ(dataFilesIn(dir / "a"), saved);
}

// Every set read from a drawing's file is told the folder beside that drawing; after a save under
// another name, the sets read are told the new drawing's folder, not the one the last read used.
TEST_F(StoreModelTest, ResultSetsReadFromAFileAreToldTheFolderOfTheirDrawing) {
  const AcDbObjectId stress = buildDrawing();
  const AcDbObjectId set = membersOf(stress).sets[0];
  auto folderAfterRead = [&] {
    // Writes and reads a file record, as a file read does.
    EXPECT_EQ(readRecord(set, AcDb::kFileFiler, writeRecord(set, AcDb::kFileFiler)), Acad::eOk);
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, set, AcDb::kForRead), Acad::eOk);
    auto* read = dynamic_cast<FerResultSet*>(object);
    const std::string folder = read ? read->DataFolder() : std::string();
    if (object) object->close();
    return folder;
  };
  // Saved as first, second, then first again.
  for (const char* name : {"first", "second", "first"}) {
    const fs::path drawing = dir / (std::string(name) + ".dwg");
    ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), drawing.string(), true), Acad::eOk);
    // The folder is the new drawing's, with a trailing slash.
    EXPECT_EQ(folderAfterRead(), (dir / name).string() + "/") << name;
    // A second read gives the same folder.
    EXPECT_EQ(folderAfterRead(), (dir / name).string() + "/") << name << ", read again";
  }
}

}  // namespace
