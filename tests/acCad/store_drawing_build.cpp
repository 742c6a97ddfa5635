/*
 * Builds the drawing that the store's drawing-wide tests start from, using the same model,
 * sub-model, job, result-set and condition calls the store exposes. buildStoreDrawing runs one
 * undo group split into two transactions. The first sets the units and creates both models with
 * their sub-models, jobs and result sets, plus the two still-empty condition sets. The second
 * fills those sets, removes one load and adds an analysis case that refers to both sets. The
 * smaller store* builders are exposed too, so other tests can rebuild single pieces inside their
 * own transaction. The ids a test needs come back in a StoreDrawing.
 */
#include "store_drawing_build.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include "CadInterface/AcCadDocControl.h"
#include "amg/CaeCoordSys.h"
#include "amg/CaeMaterial.h"
#include "amg/CaeTransform.h"
#include "amg/CaeUnit.h"
#include "arx/acdocman.h"
#include "arx/dbdatabase.h"
#include "arx/dbtrans.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadApplication.h"
#include "db/dbCase.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbJob.h"
#include "db/dbLbcSet.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "db/dbResultSet.h"
#include "db/dbSubModel.h"
#include "fea/AttTypes.h"
#include "fea/FileIdentity.h"
#include "store_standins.h"

namespace {

template <class T>
T* openMemberForWrite(AcDbDatabase* db, AcDbObjectId id) {
  // Opens the member for write through dbOpenMember and casts it to T; an object of another class
  // gives null, and the callers here use the result at once, so the id must name a T.
  return dynamic_cast<T*>(dbOpenMember(db, id, AcDb::kForWrite));
}

}  // namespace

// Starts from the default (identity) transform, sets the x translation to 1.5 + shift and the y
// translation to -2.25, and adds a 0.125 term at (0,1); with shift 2.0 the x translation is 3.5,
// so each sub-model's placement differs from the others.
CaeTransform storePlacement(double shift) {
  CaeTransform transform;
  transform.Set(0, 3, 1.5 + shift);
  transform.Set(1, 3, -2.25);
  transform.Set(0, 1, 0.125);
  return transform;
}

CaepAnlSubModelObj* storeAddSubModel(AcDbDatabase* db, CaepAnlModelObj* model, const char* material) {
  auto* mesh = new StoreMeshStandIn();
  auto* sub = dynamic_cast<CaepAnlSubModelObj*>(model->NewSubModelFor(mesh));
  openMemberForWrite<StoreMeshStandIn>(db, sub->MeshId())->subModel = sub->objectId();
  // Testing the first character skips an empty name, so "" leaves the sub-model without any
  // material.
  if (*material) sub->AssignMaterial(new CaeMaterial(CaeString(material)));
  return sub;
}

AnlSolvedConditions storeSolvedConditions() {
  return {"Load set Loads, Pull: Face Total Force (1000, 0, 0) N on face plate/plate/right",
          "Restraint set Fixed, Clamp: Face Restraint fixed X Y Z on face plate/plate/left"};
}

// Makes a finished solver job named `name` under `folder`, with inch-based units, two result-case
// name pairs, a solve record whose files really exist on disk, and the shared solved conditions.
AnlJob* storeAddJob(CaepAnlModelObj* model, const std::filesystem::path& folder, const char* name) {
  AnlJob* job = model->NewJob();
  job->Create(CaeString((folder / name).string()));
  job->SetStatus(AnlStatusDone);
  job->SetName(CaeString(name));
  job->SetJobValue(42);
  // The system holds eight unit kinds in a fixed order; the dump reads them back by index 0 to 7.
  job->SetUnitSystem(
      CaeUnitSystem(CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz));
  job->AddResltCaseNames(CaeString("Loads"), CaeString("Fixed"));
  job->AddResltCaseNames(CaeString("Snow"), CaeString("Pinned"));
  // What its solve left and checked: every value of the record differs from its neighbours'. The
  // files are written as recorded, so that a drawing opened again lists the job Completed: a job
  // whose recorded files are gone fails as it is first listed.
  AnlSolveRecord record;
  for (const auto& [extension, bytes] :
       {std::pair<const char*, std::string>{".frd", "    1C results of " + std::string(name) + "\n 9999\n"},
        {".dat", " displacements (vx,vy,vz) for set NALL and time  0.1000000E+01\n"}}) {
    // Each file is named after the job, e.g. run1.frd and run1.dat for job run1.
    const std::string file = std::string(name) + extension;
    // The temporary stream writes, flushes and closes within this statement, so the file is
    // complete before its identity is recorded.
    std::ofstream(folder / file, std::ios::binary) << bytes;
    // The identity is taken from exactly the bytes written, so the record matches the file on
    // disk.
    record.files.push_back({file, IdentityOfBytes(bytes)});
  }
  AnlCaseTotals totals;
  totals.balanceChecked = true;
  totals.loads = {1000, -2.5, 0.125};
  totals.reactions = {-999.875, 2.5, -0.0625};
  totals.energyChecked = true;
  totals.work = 5.289545e-04;
  totals.strain = 5.2897e-04;
  // The second case keeps default-built totals, so the record files one case that was checked and
  // one that was left as built.
  record.cases = {totals, AnlCaseTotals{}};
  record.skipped = {{"the heat balance of result case 1", "the step has a heat load the checks do not integrate"},
                    {"the supports' balance of the loads in result case 2", "the deck has beams"}};
  job->SetSolveRecord(record);
  job->SetSolvedConditions(storeSolvedConditions());
  return job;
}

// Fills a modal vibration result set with two frequency subsets (12.5 and 40.75), one displacement
// file result, a fixed data identity and the shared conditions.
FerResultSet* storeAddResultSet(CaepAnlModelObj* model, const char* name) {
  FerResultSet* set = model->NewResultSet(CaeString(name));
  set->Modal(1);
  set->SetAnalType(1);
  set->SetAnlTypName(CaeString("Vibration"));
  set->SetSubSetUnits(CaeUtFrequency);
  set->SetSubSetName(CaeString("Mode"));
  set->AddSubSet(new FerResultSubSet(12.5));
  set->AddSubSet(new FerResultSubSet(40.75));
  auto* result = new FerFileResult(FerQtyDisplacement);
  result->SetDataFileFromDB(CaeString("run1.disp"));
  result->SetFieldValue(1);
  result->SetEntityCount(120);
  result->SetEntityType(2);
  result->SetDataType(3);
  result->SetDataCount(480);
  // Two, to match the two subsets added above.
  result->SetSubSetCount(2);
  result->SetMaxEnt(77);
  set->AddResult(result);
  set->SetDataIdentity(FileIdentity{0x8000'0000'0000'0001ull, 0x7fff'ffff'0000'ffffull});
  set->SetSolvedConditions(storeSolvedConditions());
  return set;
}

AcDbObjectId storeAddCondition(AcDbDatabase* db, AcDbObjectId set, int type) {
  auto* entity = new StoreLbcStandIn(type);
  openMemberForWrite<CaepLbcSetObj>(db, set)->AddLbc(entity);
  const AcDbObjectId id = entity->objectId();
  entity->close();
  return id;
}

StoreDrawing buildStoreDrawing(AcApDocument* document, const std::filesystem::path& folder) {
  // Only reported: the build goes on even when another document is current.
  EXPECT_EQ(acDocManagerPtr()->curDocument(), document);
  AcDbDatabase* db = document->database();
  CaepAnlControl* control = dbControlOf(db);
  StoreDrawing d;
  // One undo group spans both transactions, so the whole build is a single undo step.
  db->beginUndoGroup("BUILD");
  {
    DbTransaction transaction(db);
    EXPECT_TRUE(control->SetLengthUnit(2));  // millimetre
    CadDocData* data = CadGetApplication()->FindDocControl(document)->GetData();
    // SetHostUnitSystem answers the system it replaces, and that one is deleted here.
    delete data->SetHostUnitSystem(
        new CadUnitSystem(CaeInch, CaeDegree, CaeFahrenheit, CaePoundForce, CaePoundMass, CaeSecond, CaeBtu, CaeHertz));

    auto* stress = dynamic_cast<CaepAnlModelObj*>(control->NewAnlModel(CaeString("Bracket"), AnlStress));
    auto* modal = dynamic_cast<CaepAnlModelObj*>(control->NewAnlModel(CaeString("Housing modes"), AnlVibration));
    d.stress = stress->objectId();
    d.modal = modal->objectId();
    stress->SetId(7);
    stress->SetMateRelTolerance(2.5e-4);
    CaepAnlSubModelObj* shell = storeAddSubModel(db, stress, "S275");
    // The 2.5 is the sub-model's property value; the dump prints it only for shell elements.
    shell->AssignElement(DbElemDesc{CaeElemQuadratic, CaeShapeTri, CaeElemShell, 0}, 2.5);
    // The three sub-models get a cylindric, a spheric and a Cartesian system, with shifts 0, 1 and
    // 2, so each system's kind and its matrix both differ.
    shell->AssignCoordSys(new CaeCoordSysCylindric(storePlacement(0.0)));
    CaepAnlSubModelObj* solid = storeAddSubModel(db, stress, "Al_6061-T6");
    solid->AssignElement(DbElemDesc{}, 0.0);
    solid->AssignCoordSys(new CaeCoordSysSpheric(storePlacement(1.0)));
    storeAddJob(stress, folder, "run1");
    // A constrained job is built by hand and handed over with AddJob, unlike solver jobs made by
    // NewJob. Its texts fill indices 0 to 2, the three the dump reads back.
    auto* constrained = new CaepAnlConstrJobObj(100);
    constrained->Create(CaeString((folder / "concept").string()));
    constrained->SetText(0, CaeString("first"));
    constrained->SetText(1, CaeString("second"));
    constrained->SetText(2, CaeString("third"));
    constrained->SetJobValue(-3);
    stress->AddJob(constrained);
    // A Concept run's design beside a plain analysis set: what the run made of a set is filed.
    storeAddResultSet(stress, "Stresses")->SetModelConcept(1);

    modal->SetId(8);
    CaepAnlSubModelObj* body = storeAddSubModel(db, modal, "S275");
    body->AssignElement(DbElemDesc{CaeElemLinear, CaeShapeTri, CaeElemSolid, 0}, 0.0);
    body->AssignCoordSys(new CaeCoordSysCartesian(storePlacement(2.0)));
    storeAddJob(modal, folder, "modes");
    storeAddResultSet(modal, "Modes");

    // Both sets start empty here; the second transaction fills them after this one has ended.
    d.loads = dynamic_cast<AcDbObject*>(control->NewLoadCase(CaeString("Loads")))->objectId();
    d.restraints = dynamic_cast<AcDbObject*>(control->NewRestraintCase(CaeString("Fixed")))->objectId();
  }
  {
    DbTransaction transaction(db);
    const AttType load = storeFirstTypeOfKind(AttKindLoad);
    // Every slot of d.loadMembers gets a condition of the first load type.
    for (AcDbObjectId& member : d.loadMembers) member = storeAddCondition(db, d.loads, load);
    d.restraint = storeAddCondition(db, d.restraints, storeFirstTypeOfKind(AttKindRestraint));
    auto* loads = openMemberForWrite<CaepLbcSetObj>(db, d.loads);
    // Removes the set's entry at index 2 of the three just added, while d.loadMembers still holds
    // all three ids.
    loads->DeleteLbc(loads->GetLbc(2));

    auto* resultCase = new CaepAnlResultCase(CaeString("Case1"));
    resultCase->Type(AnlResltModal);
    // The case gets its id from the database before any entries are attached to it.
    EXPECT_EQ(db->addAcDbObject(d.resultCase, resultCase), Acad::eOk);
    // The ids -3, 32767 and -32768 sit at and near the edges of the signed 16-bit range. The
    // factor 0.1 + 0.2 is not exactly 0.3 in binary, so only a full-precision round trip keeps it
    // unchanged.
    resultCase->AddLoadCase(loads, 1.5)->Id(-3);
    resultCase->AddLoadCase(loads, 0.1 + 0.2)->Id(32767);
    resultCase->AddBoundaryCase(openMemberForWrite<CaepLbcSetObj>(db, d.restraints), 1.0)->Id(-32768);
    resultCase->close();
  }
  db->endUndoGroup();
  return d;
}
