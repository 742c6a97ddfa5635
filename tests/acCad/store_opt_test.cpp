// The optimisation drawing objects with the add-in loaded into the host: registration, a study
// made through the CAD interface kept whole through save and open, DXF, undo and an erase cascade,
// the records of older versions, the filer types, and the parameter write-back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CadInterface/AcCadApplication.h"
#include "CadInterface/AcCadEntry.h"
#include "amg/CaeExcept.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbfiler.h"
#include "arx/gidisplay.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "arx/rxdlinkr.h"
#include "cadInterface/CadCommands.h"
#include "cadInterface/CadInterface.h"
#include "db/dbControl.h"
#include "db/dbDict.h"
#include "db/dbFiling.h"
#include "db/dbOpen.h"
#include "db/dbOptCon.h"
#include "db/dbOptModel.h"
#include "db/dbOptObj.h"
#include "db/dbOptResult.h"
#include "db/dbOptVar.h"
#include "fea/AnlResltCase.h"
#include "fea/OptModel.h"
#include "frame_support.h"
#include "gui/dialogs/optimization/UIOptResults.h"
#include "mcad/amiapp.h"
#include "mcad/amiparam.h"
#include "mcad/amipart.h"
#include "mfc/driver.h"
#include "test_env.h"
#include "util/acObjKey.h"

namespace {

// Holds the body that runWork runs. command() stores it just before typing the command, because
// the replaced handler is a plain function with no arguments. If it is empty when the handler
// fires, std::function throws std::bad_function_call.
std::function<void()> work;
// SetUp installs this as the handler for kCmdModel, so every CAEP_MODEL typed by command() runs
// whichever body was stored last, inside the add-in's own command.
int runWork() {
  work();
  return 1;
}

// Looks up the document manager's current document on every call, so after a close and reopen
// these helpers reach the reopened drawing, not the saved one.
AcApDocument* current() { return acDocManagerPtr()->curDocument(); }
AcDbDatabase* db() { return current()->database(); }
// Gives null when the current analysis control is not a CaepAnlControl. Callers dereference the
// result straight away.
CaepAnlControl* control() { return dynamic_cast<CaepAnlControl*>(AnlControl::GetCurrent()); }

// Each test starts a fresh host with the part modeller and loads the add-in, so no drawing, class
// or printed text carries over between tests.
class OptStoreTest : public ::testing::Test {
 protected:
  // The order matters: the module must be attached and the add-in loaded before its model
  // command's handler can be swapped for runWork.
  void SetUp() override {
    startFreshHostWithPartModeller();
    ASSERT_TRUE(acrxModuleAttach());
    // The host's printed text is streamed on failure so that a load error shows the add-in's own
    // message.
    ASSERT_TRUE(acrxDynamicLinker->loadBuiltinApplication("kestrum.arx", acrxEntryPoint)) << cadhost::printedText();
    cmdReplaceHandler(kCmdModel, runWork);
  }
  // Undoes SetUp. The run-time command entries are restored while the host still runs, and input
  // and printed text are cleared last so that the next test's checks on printed text start empty.
  void TearDown() override {
    cmdInitRunTimeEntries();
    cadhost::shutdownHost();
    acrxModuleDetach();
    mcadResetServices();
    cadhost::clearInput();
    cadhost::clearPrintedText();
  }

  // Runs `body` as one command of the add-in (one transaction, one undo step).
  static void command(std::function<void()> body) {
    // Moves the body into the shared global, which is read only when the typed command reaches
    // runWork.
    work = std::move(body);
    type("CAEP_MODEL");
  }
  // Queues the line with its newline and runs exactly one command. ASSERT_TRUE inside this helper
  // returns only from the helper, so the calling test goes on after a failure.
  static void type(const std::string& line) {
    cadhost::queueText(line + "\n");
    ASSERT_TRUE(cadhost::runNextCommand());
  }

  RecordingDriver driver;
  // Installs &driver for as long as the fixture lives. Because members are built in declaration
  // order, driver is built first and destroyed last.
  mfc::ScopedUserDriver scopedDriver{&driver};
  // A temporary folder for the saved drawings, the DXF file and the part file of each test.
  kestrum::test::TempDir dir;
};

// A shape study: a global parameter T as design variable, an analysis case, a named stress
// constraint in that case, an unnamed one, the default objective and a pending result set.
void buildStudy() {
  // W is defined as 2*T so that the write-back test can check that a dependent global follows T
  // (for example T 14 gives W 28).
  mcadDefineGlobals(db(), {{"T", "10"}, {"W", "2*T"}});
  CadInterface* cad = CadInterface::GetCurrent();
  OptModel* model = cad->CreateOptimizationModel(CaeOptShape, CaeString("Bracket"), nullptr, 0);
  ASSERT_NE(model, nullptr);
  // Made current so that later commands find the model through CurrentOptModel and
  // FirstOptVariable.
  control()->SetCurrentOptModel(model);
  // statics is only a local prototype. The constraint below is added to the stored case that
  // AddAnalysisResultCase returns.
  AnlResltCase statics(CaeString("Static"));
  AnlResltCase* stored = cad->AddAnalysisResultCase(model, &statics);
  ASSERT_NE(stored, nullptr);

  // The 128 components, the int 3 and the value 0.5 are the values the DXF check later expects in
  // the "components 128 int 3 value 0.5" row.
  OptConstraint limit(CaeString("limit"), 128, nullptr, OptStress, nullptr);
  limit.Owner(model);
  // The DXF check expects this lower bound to print as -1e+20 and the upper one as 2.5e+08.
  limit.SetBounds(-OptBounds::kUnbounded, 2.5e8);
  limit.GenericIVal(3);
  limit.GenericFVal(0.5);
  // Only limit joins the Static case, so the pending result set lists "limit@Static" and nothing
  // for the unnamed constraint.
  limit.AddToResultCase(stored);
  limit.MarkAsCurrent();
  ASSERT_NE(cad->CreateOptConstraint(&limit, nullptr, 0.5, 4), nullptr);
  // The empty name is what the save test expects to become "constraint1", with response type 6.
  OptConstraint unnamed(CaeString(), 1, nullptr, OptDisplacement, nullptr);
  unnamed.Owner(model);
  ASSERT_NE(cad->CreateOptConstraint(&unnamed, nullptr, 0.25, 1), nullptr);

  // Bounded 5..20. Its value comes from global T, so the dump shows "value 10".
  OptVariable prototype(CaeString("T"));
  prototype.SetBounds(5.0, 20.0);
  prototype.MarkAsCurrent();
  // The design variable is tied to the global parameter T. The write-back test relies on this link
  // to change T.
  AmiParamKey* key = cad->FindGlobalParam(CaeString("T"));
  ASSERT_NE(key, nullptr);
  ASSERT_NE(cad->CreateDesignVariable(&prototype, key), nullptr);
  // The empty second name yields a set that the dump shows as Bracket_OptResults1, with job job1,
  // one variable and two constraints.
  ASSERT_NE(model->NewOptResultCase(CaeString("job1"), CaeString()), nullptr);
}

// Formats with default stream output: bounds 5 and 20 give "5..20", and -1e20 and 2.5e8 give
// "-1e+20..2.5e+08".
std::string bounds(const OptBounds& b) {
  double lower = 0, upper = 0;
  b.Bounds(lower, upper);
  std::ostringstream out;
  out << lower << ".." << upper;
  return out.str();
}

// Every field the five classes file, for the drawing's live optimisation objects.
std::string dumpStudy() {
  std::ostringstream out;
  // One transaction spans the whole read, so every object opened by dbOpenLive belongs to it.
  DbTransaction transaction(db());
  for (AcDbObjectId id : control()->Ids(DbStoredKind::OptModel)) {
    auto* model = dynamic_cast<CaepOptModel*>(dbOpenLive(db(), id, AcDb::kForRead));
    // Ids that do not open live as a model are skipped, so an erased model drops out of the dump.
    // The REDO check depends on this.
    if (!model) continue;
    const OptParameters p = model->Parameters();
    out << "model " << model->Name().c_str() << " type " << model->Type() << " cycles " << p.shapeMaxCycles
        << " constraints " << model->NumConstraints() << " cases " << model->NumAnlResultCases() << " sets "
        << model->NumOptResultCases() << " jobs " << model->NumJobs() << " linked " << !model->AnlModelId().isNull()
        << "\n";
    // The objective line is written only when the model has one.
    if (OptObjective* objective = model->Objective())
      out << " objective " << objective->Name().c_str() << " type " << objective->ResponseType() << " int "
          << objective->GenericIVal() << " value " << objective->GenericFVal() << "\n";
    for (OptConstraint* c = model->FirstConstraint(1); c; c = model->NextConstraint()) {
      auto* entity = dynamic_cast<CaepOptConstraint*>(c);
      out << " constraint " << c->Name().c_str() << " type " << c->ResponseType() << " components " << c->Components()
          << " int " << c->GenericIVal() << " value " << c->GenericFVal() << " bounds " << bounds(*c) << " colour "
          << entity->Color() << " size " << entity->SymbolSize() << " current " << c->IsMarkedAsCurrent() << " system "
          << c->CoordSys()->KindName() << " cases";
      for (AnlResltCase* rc = c->FirstAnlResultCase(); rc; rc = c->NextAnlResultCase())
        out << ' ' << rc->Name().c_str();
      out << "\n";
    }
    for (OptResultCase* rc = model->FirstOptResultCase(1); rc; rc = model->NextOptResultCase()) {
      out << " set " << rc->Name().c_str() << " job " << rc->AnlJobName().c_str() << " exit " << rc->ExitCode()
          << " variables " << rc->NumResultVariable() << " constraints " << rc->NumResultConstraint();
      // Each result constraint is written as its name, then '@', then its analysis case name.
      for (int i = 0; i < rc->NumResultConstraint(); ++i)
        out << ' ' << rc->ResultConstraint(i)->Name().c_str() << '@' << rc->ResultConstraint(i)->anlRCName.c_str();
      out << "\n";
    }
  }
  // Variables come after every model line. This lets the REDO check compare against the text from
  // "variable " on.
  for (AcDbObjectId id : control()->Ids(DbStoredKind::OptVariable)) {
    auto* variable = dynamic_cast<CaepOptVariable*>(dbOpenLive(db(), id, AcDb::kForRead));
    if (!variable) continue;
    // Writes "-" for a variable with no parameter key.
    out << "variable " << variable->Name().c_str() << " value " << variable->InitialValue() << " bounds "
        << bounds(*variable) << " unit '" << variable->UnitText().c_str() << "' current "
        << variable->IsMarkedAsCurrent() << " key " << (variable->ParamKey() ? variable->ParamKey()->name() : "-")
        << "\n";
  }
  return out.str();
}

// Finds the named global and reads its value. EXPECT rather than ASSERT lets the calling test go
// on, and the key is released once it has been read.
double globalValue(const char* name) {
  AmiParamKey* key = nullptr;
  EXPECT_EQ(amiFindParam(name, key), Ami::eOk);
  double value = 0.0;
  amiGetParamValue(key, value);
  key->release();
  return value;
}

// Checks the registration order, each class record, and that unloading the add-in removes the
// classes.
TEST_F(OptStoreTest, TheFiveClassesRegisterAfterTheResultSetsInTheirOrderAndLeaveAtUnload) {
  std::vector<std::string> names;
  for (const AcCustomClassEntry& entry : acCustomClasses()) names.emplace_back(entry.name);
  // The five optimisation classes are expected in this order right after CaepResultCaseObj in the
  // custom class list.
  auto at = std::find(names.begin(), names.end(), "CaepResultCaseObj");
  ASSERT_NE(at, names.end());
  const std::vector<std::string> expected{"CaepOptModel", "CaepOptVariable", "CaepOptConstraint", "CaepOptObjective",
                                          "CaepOptResultCase"};
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 6), expected);
  // One row per class: its desc function, its DXF name and its expected parent. The variable and
  // the constraint derive from AcDbEntity, and the others from AcDbObject.
  struct Row {
    AcRxClass* (*desc)();
    const char* dxf;
    AcRxClass* parent;
  };
  for (const Row& row : {Row{&CaepOptModel::desc, "CAEPOPTMODEL", AcDbObject::desc()},
                         Row{&CaepOptVariable::desc, "CAEPOPTVARIABLE", AcDbEntity::desc()},
                         Row{&CaepOptConstraint::desc, "CAEPOPTCONSTRAINT", AcDbEntity::desc()},
                         Row{&CaepOptObjective::desc, "CAEPOPTOBJECTIVE", AcDbObject::desc()},
                         Row{&CaepOptResultCase::desc, "CAEPOPTRESULTCASE", AcDbObject::desc()}}) {
    SCOPED_TRACE(row.dxf);
    AcRxClass* record = row.desc();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(acrxFindClassByDxfName(row.dxf), record);
    EXPECT_EQ(record->myParent(), row.parent);
    EXPECT_STREQ(record->appName(), "TLXARX");
    // The record's factory must build an object whose isA is that same record. The unique_ptr
    // deletes it at the end of each row.
    std::unique_ptr<AcRxObject> made(record->create());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->isA(), record);
  }
  // Once the module is unloaded, looking up the classes by name gives null.
  ASSERT_TRUE(acrxDynamicLinker->unloadModule("kestrum.arx")) << cadhost::printedText();
  EXPECT_EQ(acrxFindClass("CaepOptModel"), nullptr);
  EXPECT_EQ(acrxFindClass("CaepOptResultCase"), nullptr);
}

// Unnamed definitions get names a save accepts; everything survives a save and a reopen (the
// pass after loading relinks at the end of the first command) and DXF out and in.
TEST_F(OptStoreTest, AStudySurvivesSaveAsOpenAndDxfAndTheNextSaveSucceeds) {
  command(buildStudy);
  const std::string before = dumpStudy();
  // The unnamed constraint got the name "constraint1" when the study was built.
  EXPECT_NE(before.find("constraint constraint1 type 6"), std::string::npos) << before;
  EXPECT_NE(before.find("objective Objective type 0 int 0"), std::string::npos) << before;
  EXPECT_NE(before.find("set Bracket_OptResults1 job job1 exit 0 variables 1 constraints 2 limit@Static"),
            std::string::npos)
      << before;
  EXPECT_NE(before.find("variable T value 10 bounds 5..20"), std::string::npos) << before;

  const std::string path = (dir / "study.dwg").string();
  // Save, close and reopen the same file, then run one empty command, because the pass after
  // loading relinks only at the end of the first command.
  ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), path, true), Acad::eOk) << cadhost::printedText();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(current()));
  cadhost::clearPrintedText();
  ASSERT_NE(acDocManagerPtr()->openDocument(path), nullptr) << cadhost::printedText();
  command([] {});
  // The reopened study must dump exactly as before, field by field.
  EXPECT_EQ(dumpStudy(), before);
  EXPECT_EQ(cadhost::printedText().find("Exception"), std::string::npos) << cadhost::printedText();

  type("DXFOUT " + (dir / "study.dxf").string());
  type("DXFIN " + (dir / "study.dxf").string());
  command([] {});
  const std::string fromDxf = dumpStudy();
  // After DXF out and in, the named constraint keeps its response type, components, generic
  // values, bounds and colour 4.
  EXPECT_NE(fromDxf.find("constraint limit type 4 components 128 int 3 value 0.5 bounds -1e+20..2.5e+08 colour 4"),
            std::string::npos)
      << fromDxf;
  // A second save after the DXF round trip must also succeed.
  EXPECT_EQ(acDocManagerPtr()->saveDocument(current(), (dir / "again.dwg").string(), true), Acad::eOk)
      << cadhost::printedText();
}

// The erase cascade takes constraints, cases and result sets but neither objective nor job; UNDO
// brings back every mark; undo's re-read lists the model once.
TEST_F(OptStoreTest, DeletingAModelCascadesAndUndoRestoresEveryPart) {
  command(buildStudy);
  // Adds a job so that JobIds()[0] exists for the check that the cascade leaves jobs alone.
  command([] { ASSERT_NE(dbOptModelCreateJob(control()->CurrentOptModel()), nullptr); });
  const std::string before = dumpStudy();
  // The delete runs as its own command, so one UNDO step takes back exactly the deletion.
  command([] { control()->DeleteOptModel(control()->CurrentOptModel()); });
  {
    DbTransaction transaction(db());
    // The model has to open after its erasure so that the erase marks of its members can be read.
    auto* model = dynamic_cast<CaepOptModel*>(
        dbOpenMember(db(), control()->Ids(DbStoredKind::OptModel)[0], AcDb::kForRead, true));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isErased());
    for (AcDbObjectId id : model->ConstraintIds()) EXPECT_TRUE(id.isErased());
    for (AcDbObjectId id : model->OptResultCaseIds()) EXPECT_TRUE(id.isErased());
    // The cascade leaves the objective and the job, while constraints and result sets are erased.
    EXPECT_FALSE(model->ObjectiveId().isErased());
    EXPECT_FALSE(model->JobIds()[0].isErased());
  }
  type("UNDO 1");
  EXPECT_EQ(dumpStudy(), before);
  type("REDO");
  // After REDO the model is erased again, so only the variable lines remain in the dump.
  EXPECT_EQ(dumpStudy(), before.substr(before.find("variable "))) << "the model erased again, the variable kept";
  type("UNDO 1");
  EXPECT_EQ(dumpStudy(), before);
  // After the repeated undo re-reads, the control still lists the model once.
  EXPECT_EQ(control()->Ids(DbStoredKind::OptModel).size(), 1u);
}

// A model record written by hand at the older versions reads by their rules.
TEST_F(OptStoreTest, OlderModelRecordsReadByTheirVersion) {
  // Each row sets the version to write and the int16 written after the name, then the expected
  // kind, sensitivity-only flag and concept cycle count, and how many null ids each member list
  // holds.
  struct Row {
    const char* name;
    int version;
    int kindField;
    int kind, sensitivity, conceptCycles;
    int nullIds = 0;  // in each member list
  };
  const OptParameters defaults;
  // At version 200 the int16 after the name decides sensitivity only (0 gives 1). At 250
  // sensitivity has its own field and the kind stays shape. From 300 on, the same int16 gives the
  // kind (1 gives concept).
  const Row rows[] = {{"V200 zero: sensitivity only", 200, 0, CaeOptShape, 1, defaults.conceptMaxCycles},
                      {"V200 non-zero: optimise", 200, 1, CaeOptShape, 0, defaults.conceptMaxCycles},
                      {"V250: own sensitivity field", 250, 0, CaeOptShape, 0, 7},
                      {"V300: the kind", 300, 1, CaeOptConcept, 0, 7},
                      {"V630", 630, 1, CaeOptConcept, 0, 7},
                      {"V630 with member ids that name no object", 630, 1, CaeOptConcept, 0, 7, 1}};
  // One model is made, and its id is re-read in place for every row.
  command([] { ASSERT_NE(control()->NewOptModel(CaeString("M")), nullptr); });
  const AcDbObjectId id = control()->Ids(DbStoredKind::OptModel)[0];
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    AcDbDwgFiler filer(AcDb::kFileFiler, db());
    // Only the AcDbObject part goes through the class's own writer; the rest of the record is
    // written by hand below.
    object->AcDbObject::dwgOutFields(&filer);
    filer.writeUInt16(static_cast<Adesk::UInt16>(row.version));
    filer.writeString("Old");
    filer.writeInt16(static_cast<Adesk::Int16>(row.kindField));
    // The shape cycle count, expected back as shapeMaxCycles 12 in every row.
    filer.writeInt16(12);
    for (int i = 0; i < 6; ++i) filer.writeDouble(0.01 * (i + 1));
    // The fields below are written only for versions after 200, the same condition the rows'
    // expectations follow.
    if (row.version > 200) {
      filer.writeInt16(0);  // sensitivity only
      filer.writeInt16(7);  // concept cycles
      filer.writeInt16(2);  // speed
      filer.writeDouble(0.2);
      filer.writeInt16(1);
      filer.writeInt16(0);
      filer.writeDouble(0.0);
      filer.writeInt16(0);
    }
    // Four member lists: one of soft pointers, then three of hard ownership ids, each holding
    // nullIds null ids. With nullIds 1 that is 4 dropped ids in the message.
    filer.writeInt32(row.nullIds);
    for (int i = 0; i < row.nullIds; ++i) filer.writeSoftPointerId(AcDbSoftPointerId());
    for (int list = 1; list < 4; ++list) {
      filer.writeInt32(row.nullIds);
      for (int i = 0; i < row.nullIds; ++i) filer.writeHardOwnershipId(AcDbHardOwnershipId());
    }
    // Two single ids close the record, both null.
    filer.writeHardOwnershipId(AcDbHardOwnershipId());
    filer.writeSoftPointerId(AcDbSoftPointerId());
    // The reader reads back exactly the bytes written above.
    const std::string bytes = filer.takeBuffer();
    AcDbDwgFiler reader(AcDb::kFileFiler, db(), bytes);
    cadhost::clearPrintedText();
    EXPECT_EQ(object->dwgInFields(&reader), Acad::eOk) << cadhost::printedText();
    const std::string dropped = "CaepOptModel " + id.handle().text() + ": " + std::to_string(4 * row.nullIds) +
                                " member id(s) name no object; they are dropped.";
    // The dropped-ids message must appear only in the row that writes null member ids.
    EXPECT_EQ(cadhost::printedText().find(dropped) != std::string::npos, row.nullIds > 0) << cadhost::printedText();
    auto* model = dynamic_cast<CaepOptModel*>(object);
    EXPECT_EQ(model->Type(), row.kind);
    EXPECT_EQ(model->Parameters().sensitivityOnly, row.sensitivity);
    EXPECT_EQ(model->Parameters().conceptMaxCycles, row.conceptCycles);
    EXPECT_EQ(model->Parameters().shapeMaxCycles, 12);
    object->close();
  }
  // Re-reading the same object six times still lists the model once.
  EXPECT_EQ(control()->Ids(DbStoredKind::OptModel).size(), 1u) << "re-reads list the model once";
}

// A variable record older than version 300 has no unit: it reads as unit type 0 with an empty
// text, which the pass after loading fills with the engine's text for that type.
TEST_F(OptStoreTest, AnOlderVariableRecordTakesTheEngineUnitTextAfterLoading) {
  command(buildStudy);
  const AcDbObjectId id = control()->Ids(DbStoredKind::OptVariable).front();
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
  auto* variable = dynamic_cast<CaepOptVariable*>(object);
  AcDbDwgFiler filer(AcDb::kFileFiler, db());
  // Writes the entity part through the class, then a version-250 variable record by hand.
  variable->AcDbEntity::dwgOutFields(&filer);
  filer.writeUInt16(250);
  filer.writeString("T");
  // The test expects UnitType 0 after the read, so this value does not become the unit type at
  // version 250.
  filer.writeInt16(5);  // a unit type older records do not carry
  filer.writeDouble(5.0);
  filer.writeDouble(20.0);
  // This 12 is expected back as InitialValue, although global T is 10.
  filer.writeDouble(12.0);
  filer.writeInt16(1);
  ASSERT_EQ(amiWriteKey(&filer, variable->ParamKey()), Ami::eOk);
  const std::string bytes = filer.takeBuffer();
  AcDbDwgFiler reader(AcDb::kFileFiler, db(), bytes);
  ASSERT_EQ(variable->dwgInFields(&reader), Acad::eOk) << cadhost::printedText();
  EXPECT_EQ(static_cast<int>(variable->UnitType()), 0);
  EXPECT_TRUE(variable->UnitText().IsEmpty());
  EXPECT_DOUBLE_EQ(variable->InitialValue(), 12.0) << "the value last applied, not the parameter's";
  object->close();
  // Runs the pass after loading directly. This fills the empty unit text from the unit type.
  dbReconcileStoredObjects();
  OptVariable engine(CaeString("x"));
  engine.UnitType(static_cast<CaeUnitType>(0));
  // The engine's text for type 0 must be non-empty, or the comparison below would pass trivially.
  ASSERT_FALSE(engine.UnitText().IsEmpty());
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
  EXPECT_STREQ(dynamic_cast<CaepOptVariable*>(object)->UnitText().c_str(), engine.UnitText().c_str());
  object->close();
}

// Copying, translating and cloning filers carry the host part only; an unnamed model cannot be
// written (53, the text printed) and nothing is allocated from a damaged count.
TEST_F(OptStoreTest, FilerTypesAndRefusedRecords) {
  command(buildStudy);
  const AcDbObjectId id = control()->Ids(DbStoredKind::OptModel)[0];
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
  // The host part alone, used as the size baseline for each filer type.
  AcDbDwgFiler hostOnly(AcDb::kFileFiler, db());
  object->AcDbObject::dwgOutFields(&hostOnly);
  for (AcDb::FilerType type : {AcDb::kCopyFiler, AcDb::kIdXlateFiler, AcDb::kDeepCloneFiler, AcDb::kPurgeFiler,
                               AcDb::kWblockCloneFiler, AcDb::kFileFiler, AcDb::kUndoFiler}) {
    AcDbDwgFiler filer(type, db());
    EXPECT_EQ(object->dwgOutFields(&filer), Acad::eOk);
    // Only file and undo filers are expected to write more than the host part. Copy,
    // id-translation, clone and purge filers write no more.
    const bool full = type == AcDb::kFileFiler || type == AcDb::kUndoFiler;
    EXPECT_EQ(std::string(filer.buffer()).size() > std::string(hostOnly.buffer()).size(), full) << type;
  }
  auto* model = dynamic_cast<CaepOptModel*>(object);
  const CaeString name = model->Name();
  // With an empty name the write fails with eFilerError and the host prints "TLX Exception". The
  // name is restored before the object is closed.
  model->Name(CaeString());
  AcDbDwgFiler unnamed(AcDb::kFileFiler, db());
  EXPECT_EQ(object->dwgOutFields(&unnamed), Acad::eFilerError);
  EXPECT_NE(cadhost::printedText().find("TLX Exception"), std::string::npos);
  model->Name(name);

  AcDbDwgFiler damaged(AcDb::kFileFiler, db());
  object->AcDbObject::dwgOutFields(&damaged);
  damaged.writeUInt16(630);
  damaged.writeString("Damaged");
  damaged.writeInt16(0);
  damaged.writeInt16(10);
  for (int i = 0; i < 6; ++i) damaged.writeDouble(0.0);
  for (int i = 0; i < 3; ++i) damaged.writeInt16(1);
  damaged.writeDouble(0.1);
  for (int i = 0; i < 2; ++i) damaged.writeInt16(0);
  damaged.writeDouble(0.0);
  damaged.writeInt16(0);
  // A count below zero must make the read fail with eFilerError.
  damaged.writeInt32(-5);  // a negative constraint count
  const std::string bytes = damaged.takeBuffer();
  AcDbDwgFiler reader(AcDb::kFileFiler, db(), bytes);
  EXPECT_EQ(object->dwgInFields(&reader), Acad::eFilerError);
  object->close();
}

// A slab whose length is the global T (in the part's own length unit).
AcDbObjectId addSlab(const std::filesystem::path& folder) {
  // The box's x size is T, so its volume scales with T: 10×10×10 at T 10 and 14×10×10 at T 14, a
  // ratio of 1.4.
  const std::filesystem::path file = folder / "slab.part";
  std::ofstream(file) << "part slab\nbox body corner=(0, 0, 0) size=(T, 10, 10)\n";
  const std::vector<AcDbObjectId> ids = mcadLoadPartFile(db(), file.string());
  // Gives a null id when loading yields no object, which the callers assert against.
  return ids.empty() ? AcDbObjectId() : ids.front();
}

// All or nothing: a design the part cannot be built with is refused and every parameter keeps its
// value; a variable without parameter writes nothing; a good design is written and rebuilt once.
TEST_F(OptStoreTest, SetDesignVariableValuesWritesAllOrNothing) {
  command(buildStudy);
  AcDbObjectId slab;
  command([&] { slab = addSlab(dir.path()); });
  ASSERT_FALSE(slab.isNull()) << cadhost::printedText();
  CadInterface* cad = CadInterface::GetCurrent();
  // The volume at T 10, the baseline for every later ratio.
  const double volumeAt10 = cad->GetPartMassProps();
  ASSERT_GT(volumeAt10, 0.0);
  struct Row {
    const char* name;
    double value;
    bool answer;
    double t;
  };
  // Order matters: the refused row expects T still at 14, the value the first row wrote.
  const Row rows[] = {{"a buildable design", 14.0, true, 14.0}, {"a zero length: refused", 0.0, false, 14.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<bool> answer;
    command([&] {
      control()->FirstOptVariable()->InitialValue(row.value);
      // Sets the variable, then writes every design variable back in one call within the same
      // command.
      answer = cad->SetDesignVariableValues(nullptr);
    });
    EXPECT_EQ(answer, row.answer);
    EXPECT_DOUBLE_EQ(globalValue("T"), row.t);
    // An empty command first, after which the variable is expected to read its parameter's value
    // again.
    command([] {});
    double variableValue = 0.0;
    command([&] { variableValue = control()->FirstOptVariable()->InitialValue(); });
    EXPECT_DOUBLE_EQ(variableValue, row.t) << "the variable follows its parameter";
    EXPECT_DOUBLE_EQ(globalValue("W"), 2 * row.t);
    // At T 14 the volume ratio must be 1.4, showing that the part was rebuilt with the new T.
    EXPECT_NEAR(cad->GetPartMassProps() / volumeAt10, row.t / 10.0, 1e-9) << "the box is T long";
  }

  // ApplyValue: a refused write keeps the variable's value.
  int applied = -1;
  double kept = 0.0;
  command([&] {
    OptVariable* t = control()->FirstOptVariable();
    // A zero length is refused (0), and the variable keeps 14 instead of taking 0.
    applied = t->ApplyValue(0.0);
    kept = t->InitialValue();
  });
  EXPECT_EQ(applied, 0);
  EXPECT_DOUBLE_EQ(kept, 14.0);

  // A keyless variable alongside: nothing is written.
  std::optional<bool> answer;
  command([&] {
    // A variable without a parameter key is added and closed. Its presence makes the whole
    // write-back return false, so T stays 14 although the first variable asks for 16.
    auto* keyless = new CaepOptVariable(CaeString("keyless"), static_cast<CaeUnitType>(0));
    control()->AddOptVariable(keyless);
    keyless->close();
    control()->FirstOptVariable()->InitialValue(16.0);
    answer = cad->SetDesignVariableValues(nullptr);
  });
  EXPECT_EQ(answer, false);
  EXPECT_DOUBLE_EQ(globalValue("T"), 14.0);
}

// Model names compare ignoring case, as the dictionary that files them does.
TEST_F(OptStoreTest, SelectOrCreateFindsAModelWhateverItsCase) {
  command(buildStudy);
  int answer = -1;
  // "bracket" finds "Bracket" and answers 1 without adding a model. "Frame" below answers 0 and
  // adds a second model.
  command([&] { answer = CadInterface::GetCurrent()->SelectOrCreateOptModel(CaeString("bracket"), nullptr); });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(control()->Ids(DbStoredKind::OptModel).size(), 1u);
  command([&] { answer = CadInterface::GetCurrent()->SelectOrCreateOptModel(CaeString("Frame"), nullptr); });
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(control()->Ids(DbStoredKind::OptModel).size(), 2u);
}

// Markers: one cube at a vertex, three along an edge, three on each edge of a face; none once the
// constraint or its model is erased.
TEST_F(OptStoreTest, ConstraintsDrawCubesOnTheirGeometry) {
  command(buildStudy);
  AcDbObjectId slab;
  command([&] { slab = addSlab(dir.path()); });
  AmiPartEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, slab, AcDb::kForRead), Acad::eOk);
  // The first vertex, edge and face of the slab, used as the geometry for the three constraints.
  const std::string vertex = entity->part()->vertexNames().front();
  const std::string edge = entity->part()->edgeNames().front();
  const std::string face = entity->part()->faceNames().front();
  entity->close();
  struct Row {
    Ami::KeyType type;
    std::string name;
    int cubes;
    AcDbObjectId id;
  };
  // Cube counts: 1 at a vertex, 3 along an edge, and 12 on a face, three on each of its four
  // edges.
  std::vector<Row> rows = {
      {Ami::kVertexKey, vertex, 1, {}}, {Ami::kEdgeKey, edge, 3, {}}, {Ami::kFaceKey, face, 12, {}}};
  command([&] {
    OptModel* model = control()->CurrentOptModel();
    for (Row& row : rows) {
      AmiObjectKey key(row.type, slab, row.name);
      OptConstraint definition(CaeString(row.name), 128, nullptr, OptStress, nullptr);
      definition.Owner(model);
      auto* created = dynamic_cast<CaepOptConstraint*>(
          CadInterface::GetCurrent()->CreateOptConstraint(&definition, acBrEntityFromKey(&key), 0.5, 3));
      ASSERT_NE(created, nullptr);
      row.id = created->objectId();
    }
  });
  AcGiDisplayList list(db());
  list.regenerate();
  // The vertex constraint draws one cube, so its primitive count is the size of one cube.
  const std::size_t perCube = list.primitivesOf(rows[0].id).size();
  ASSERT_GT(perCube, 0u) << cadhost::printedText();
  for (const Row& row : rows) EXPECT_EQ(list.primitivesOf(row.id).size(), perCube * row.cubes) << row.name;

  // Reopened, they draw nothing until the pass after loading has resolved them.
  const std::string path = (dir / "markers.dwg").string();
  ASSERT_EQ(acDocManagerPtr()->saveDocument(current(), path, true), Acad::eOk) << cadhost::printedText();
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(current()));
  ASSERT_NE(acDocManagerPtr()->openDocument(path), nullptr) << cadhost::printedText();
  {
    // The ids of the reopened drawing: after the study's two constraints without geometry.
    DbTransaction transaction(db());
    auto* model =
        dynamic_cast<CaepOptModel*>(dbOpenMember(db(), control()->Ids(DbStoredKind::OptModel).front(), AcDb::kForRead));
    ASSERT_NE(model, nullptr);
    // After reopening, the model lists the study's two constraints first, then these three at
    // positions 2 to 4.
    ASSERT_EQ(model->ConstraintIds().size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].id = model->ConstraintIds()[i + 2];
  }
  AcGiDisplayList reopened(db());
  reopened.regenerate();
  // Before any command has run, the reopened constraints draw nothing.
  for (const Row& row : rows) EXPECT_TRUE(reopened.primitivesOf(row.id).empty()) << row.name;
  // The empty command lets the pass after loading resolve the geometry, and the cubes come back.
  command([] {});
  AcGiDisplayList resolved(db());
  resolved.regenerate();
  for (const Row& row : rows) EXPECT_EQ(resolved.primitivesOf(row.id).size(), perCube * row.cubes) << row.name;
}

int buildsOf(AcDbObjectId part) {
  AmiPartEntity* entity = nullptr;
  // Gives -1 when the part cannot be opened.
  if (acdbOpenObject(entity, part, AcDb::kForRead) != Acad::eOk) return -1;
  const int builds = entity->buildCount();
  entity->close();
  return builds;
}

// Update Model builds the part once and triangulates it once for the drawing, which then shows the
// new design; a regeneration after it finds nothing to redo.
TEST_F(OptStoreTest, UpdateModelBuildsAndDrawsThePartOnce) {
  command(buildStudy);
  AcDbObjectId slab;
  command([&] { slab = addSlab(dir.path()); });
  ASSERT_FALSE(slab.isNull()) << cadhost::printedText();
  // Regenerates first so that the baseline already holds the slab's one triangulation.
  type("REGENALL");
  AcGiDisplayList& display = acgiDisplayOf(db());
  const int builds = buildsOf(slab), triangulations = display.triangulationCount(slab);
  ASSERT_EQ(triangulations, 1);
  int applied = -1;
  command([&] {
    OptResultCase* run = control()->CurrentOptModel()->NewOptResultCase(CaeString("job2"), CaeString("Run"));
    ASSERT_NE(run, nullptr);
    run->Prepare();
    ASSERT_EQ(run->NumResultVariable(), 1);
    // Cycle 0 holds T at 10 and cycle 1 at 14. Applying cycle 1 with variables only sets T to 14.
    run->ResultVariable(0)->SetValue(0, 10.0);
    run->ResultVariable(0)->SetValue(1, 14.0);
    run->NumCycles(1);
    run->SetHasHistory(1);
    run->SetInitialized(1);
    applied = UIOptApplyDesignCycle(run, 1, kOptApplyVariablesOnly);
  });
  ASSERT_EQ(applied, 1) << cadhost::printedText();
  EXPECT_DOUBLE_EQ(globalValue("T"), 14.0);
  // Exactly one build and one triangulation more than the baseline.
  EXPECT_EQ(buildsOf(slab) - builds, 1);
  EXPECT_EQ(display.triangulationCount(slab) - triangulations, 1);
  // A second full regeneration must find nothing to redo, so both counts stay one above the
  // baseline.
  type("REGENALL");
  EXPECT_EQ(buildsOf(slab) - builds, 1);
  EXPECT_EQ(display.triangulationCount(slab) - triangulations, 1) << "nothing changed since";
  ASSERT_EQ(display.primitivesOf(slab).size(), 1u);
  double longest = 0.0;
  // The box runs from x 0 to x T, so the largest x among the drawn points is 14.
  for (const AcGePoint3d& p : display.primitivesOf(slab)[0].points) longest = std::max(longest, p.x);
  EXPECT_NEAR(longest, 14.0, 1e-9) << "the slab shown is T long";
}

}  // namespace
