#include "db/dbResultSet.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "amg/CaeConfig.h"
#include "amg/CaeMsgCall.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "arx/dbtrans.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbModel.h"
#include "db/dbOpen.h"
#include "fea/AnlModel.h"
#include "fea/FeaMessages.h"
#include "fea/FerResultData.h"
#include "kestrum/process.h"
#include "mfc/win32_files.h"

namespace fs = std::filesystem;

namespace {

constexpr Adesk::UInt16 kWorkAreaVersion = 100;
// From this version on the record ends with what identifies its data file (DataIdentity);
// records of kDbDataVersion read as sets without it.
constexpr Adesk::UInt16 kDataIdentityVersion = 631;
// From this version on it ends with the conditions of the solve the set was read from (a set of an
// older drawing reads without them).
constexpr Adesk::UInt16 kSolvedConditionsVersion = 632;

// What an optimisation run made of a set, filed in the header's reserved number (older drawings
// wrote 0: an analysis set).
enum class SetKind : int { Analysis = 0, ModelShape = 1, ModelConcept = 2 };

// A count or code filed as unsigned, kept by the engine as int.
int boundedInt(Adesk::UInt32 value) {
  CAE_CHECK(value <= static_cast<Adesk::UInt32>(INT_MAX));
  return static_cast<int>(value);
}

// Subsets or results a record read makes room for before it holds them: a damaged count, though
// bounded, takes no more memory up front than a set of usual size.
constexpr Adesk::Int32 kReservedAtMost = 256;

void warnCannotOpen(const std::string& path) { CaeMsgCall::Message(1, kCaeMsgCannotOpenFile, {CaeString(path)}); }

// Copies `source` to `target` whole or not at all: the bytes go to a temporary file in the target's
// folder, in blocks of 1024, which is renamed over the target only once everything was written.
bool copyWhole(const fs::path& source, const fs::path& target) {
  std::FILE* in = std::fopen(source.c_str(), "rb");
  if (!in) return false;
  const fs::path partial = target.string() + ".partial";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  bool whole = out != nullptr;
  char block[1024];
  while (whole) {
    const std::size_t read = std::fread(block, 1, sizeof block, in);
    if (read > 0 && std::fwrite(block, 1, read, out) != read) whole = false;
    if (read < sizeof block) {
      if (std::ferror(in)) whole = false;
      break;
    }
  }
  std::fclose(in);
  if (out && std::fclose(out) != 0) whole = false;
  std::error_code error;
  if (whole) fs::rename(partial, target, error);
  if (!whole || error) {
    fs::remove(partial, error);
    return false;
  }
  return true;
}

// The drawing file a database was read from or saved to: its document's name, else its own; empty
// for a drawing never saved.
std::string_view drawingPathOf(AcDbDatabase* database) {
  if (!database) return {};
  if (AcApDocument* document = acDocManagerPtr()->document(database); document && *document->fileName())
    return document->fileName();
  return database->filename();
}

// dbResultTargetFolder as the engine opens it.
std::shared_ptr<const std::string> readDataFolder(AcDbDatabase* database) {
  return std::make_shared<const std::string>(mfc::posixPath(dbResultTargetFolder(database).Str().c_str()));
}

}  // namespace

Acad::ErrorStatus CaepResultCaseObj::CreateInDatabase() {
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  CAE_CHECK(db != nullptr);
  auto* set = new CaepResultCaseObj();
  AcDbObjectId id;
  if (db->addAcDbObject(id, set) != Acad::eOk) {
    delete set;
    CAE_GENERAL_ERROR();
  }
  return set->close();
}

void CaepResultCaseObj::AttachToCurrentModel() {
  auto* control = dynamic_cast<CaepAnlControl*>(AnlControl::GetCurrent());
  CAE_CHECK(control != nullptr);
  auto* model = dynamic_cast<CaepAnlModelObj*>(control->CurrentAnlModel());
  CAE_CHECK(model != nullptr);
  model->AddResultSet(this);
}

void CaepResultCaseObj::AboutToChange() {
  if (!restoring_ && database()) dbWriteEnable(*this);
}

Acad::ErrorStatus CaepResultCaseObj::subErase(Adesk::Boolean erasing) {
  if (Acad::ErrorStatus status = Stored::subErase(erasing); status != Acad::eOk) return status;
  if (!erasing) erasedWithSubModel_ = false;
  return Acad::eOk;
}

// ---- filing -----------------------------------------------------------------------------------

void CaepResultCaseObj::File(DbFields& fields) const {
  Adesk::UInt16 version = kSolvedConditionsVersion;
  fields.UInt16(version);
  auto* self = const_cast<CaepResultCaseObj*>(this);
  CaeString name = Name();
  Adesk::Int32 hasSubSets = HasSubSets(), modal = IsModal(), analType = AnalType();
  CaeString typeName = AnalTypeName(), subSetName = SubSetName(), reservedText;
  Adesk::Int32 subSetUnits = SubSetUnits();
  double kind = static_cast<double>(IsModelConcept() ? SetKind::ModelConcept
                                    : IsModelShape() ? SetKind::ModelShape
                                                     : SetKind::Analysis);
  fields.String(name);
  fields.Int32(hasSubSets);
  fields.Int32(modal);
  fields.Int32(analType);  // reserved by older drawings, which wrote 0 (stress)
  fields.String(typeName);
  fields.Int32(subSetUnits);
  fields.String(subSetName);
  fields.String(reservedText);
  fields.Double(kind);
  Adesk::Int32 count = NumSubSets();
  fields.Count(count);
  for (int i = 0; i < count; ++i) {
    double value = GetSubSet(i)->GetValue();
    fields.Double(value);
    fields.String(reservedText);
  }
  Adesk::Int32 results = NumResults();
  fields.Count(results);
  for (FerResult* result = self->FirstResult(); result; result = self->NextResult()) {
    auto* file = dynamic_cast<FerFileResult*>(result);
    // Every result names the set's data file once the set has one.
    CaeString resultName = result->Name(),
              dataFile = !DataFile().IsEmpty() ? DataFile()
                         : file                ? file->GetDataFileForDB()
                                               : CaeString(),
              compName = result->CompName(0);
    Adesk::UInt16 field = static_cast<Adesk::UInt16>(result->IsField()),
                  quantity = static_cast<Adesk::UInt16>(result->QuantityType()), reserved = 0,
                  dataType = static_cast<Adesk::UInt16>(result->DataType()),
                  subSets = static_cast<Adesk::UInt16>(result->SubSetCount());
    Adesk::UInt32 entities = static_cast<Adesk::UInt32>(result->EntityCount()),
                  entityType = static_cast<Adesk::UInt32>(result->EntityType()),
                  dataCount = static_cast<Adesk::UInt32>(result->DataCount()),
                  maxEnt = static_cast<Adesk::UInt32>(result->MaxEnt());
    Adesk::Int32 unitType = result->UnitType();
    fields.String(resultName);
    fields.String(dataFile);
    fields.UInt16(field);
    fields.UInt32(entities);
    fields.UInt32(entityType);
    fields.UInt16(quantity);
    fields.Int32(unitType);
    fields.String(compName);
    for (int i = 0; i < 3; ++i) fields.UInt16(reserved);
    fields.UInt16(dataType);
    fields.UInt32(dataCount);
    fields.UInt16(subSets);
    fields.UInt32(maxEnt);
  }
  std::optional<FileIdentity> identity = DataIdentity();
  fields.Identity(identity);
  std::optional<AnlSolvedConditions> conditions;
  if (SolvedConditions()) conditions = *SolvedConditions();
  fields.Lines(conditions);
}

void CaepResultCaseObj::Read(DbFields& fields) {
  // From a drawing file (DXF, or DWG that is no undo record): the data folder is the drawing's.
  const bool fromFile = fields.FromFile();
  Adesk::UInt16 version = 0;
  fields.UInt16(version);
  CaeString name, typeName, subSetName;
  Adesk::Int32 hasSubSets = 0, modal = 0, analType = 0, subSetUnits = 0;
  double kind = 0.0;
  fields.String(name);
  fields.Int32(hasSubSets);
  fields.Int32(modal);
  fields.Int32(analType);
  fields.String(typeName);
  fields.Int32(subSetUnits);
  fields.String(subSetName);
  fields.SkipString();
  fields.Double(kind);
  CAE_CHECK(analType >= 0 && analType <= 3 && subSetUnits >= 0 && subSetUnits < 256);
  CAE_CHECK(kind == static_cast<double>(SetKind::Analysis) || kind == static_cast<double>(SetKind::ModelShape) ||
            kind == static_cast<double>(SetKind::ModelConcept));
  // Subsets and results are made as the set keeps them, and handed over whole once the record was
  // read: a damaged record changes nothing. Room for them up front, as far as a set of usual size.
  Adesk::Int32 count = 0;
  fields.Count(count);
  std::vector<FerResultSubSet> subSets;
  subSets.reserve(static_cast<std::size_t>(std::min(count, kReservedAtMost)));
  for (Adesk::Int32 i = 0; i < count; ++i) {
    double value = 0.0;
    fields.Double(value);
    fields.SkipString();
    subSets.emplace_back(value);
  }
  Adesk::Int32 resultCount = 0;
  fields.Count(resultCount);
  std::vector<std::unique_ptr<FerResult>> results;
  results.reserve(static_cast<std::size_t>(std::min(resultCount, kReservedAtMost)));
  FerFileResult* first = nullptr;
  std::string sourceFolder;
  for (Adesk::Int32 r = 0; r < resultCount; ++r) {
    CaeString resultName, dataFile;
    Adesk::UInt16 field = 0, quantity = 0, reserved = 0, dataType = 0, subSetCount = 0;
    Adesk::UInt32 entities = 0, entityType = 0, dataCount = 0, maxEnt = 0;
    Adesk::Int32 unitType = 0;
    fields.String(resultName);
    fields.String(dataFile);
    fields.UInt16(field);
    fields.UInt32(entities);
    fields.UInt32(entityType);
    fields.UInt16(quantity);
    fields.Int32(unitType);
    fields.SkipString();  // the component names follow from the quantity
    for (int i = 0; i < 3; ++i) fields.UInt16(reserved);
    fields.UInt16(dataType);
    fields.UInt32(dataCount);
    fields.UInt16(subSetCount);
    fields.UInt32(maxEnt);
    if (version == kWorkAreaVersion) {
      // The folder of the first result holds every file; a string without a backslash is all name.
      const std::string text = dataFile.Str();
      const std::size_t slash = text.rfind('\\');
      if (r == 0 && slash != std::string::npos) sourceFolder = text.substr(0, slash);
      dataFile = CaeString(slash == std::string::npos ? text : text.substr(slash + 1));
    }
    // The name decides the quantity; the stored one counts only for a name the engine does not know.
    const int named = FerResult::NameToType(resultName);
    auto result = std::make_unique<FerFileResult>(named, std::move(resultName));
    result->SetDataFileFromDB(std::move(dataFile));
    result->SetFieldValue(field);
    result->SetEntityCount(boundedInt(entities));
    result->SetEntityType(boundedInt(entityType));
    if (named == 0) result->SetQuantityType(quantity);
    result->SetDataType(dataType);
    result->SetDataCount(boundedInt(dataCount));
    result->SetSubSetCount(subSetCount);
    result->SetMaxEnt(boundedInt(maxEnt));
    if (!first) first = result.get();
    results.push_back(std::move(result));
  }
  std::optional<FileIdentity> identity;
  if (version >= kDataIdentityVersion) fields.Identity(identity);
  std::optional<AnlSolvedConditions> conditions;
  if (version >= kSolvedConditionsVersion) fields.Lines(conditions);
  if (version == kWorkAreaVersion) Relocate(sourceFolder, results);

  // The record was read whole: the set changes from here on, write-enabled once.
  AboutToChange();
  const DbRestoring restoring(restoring_);
  // An undo record carries the same results as the set in memory: their values and mesh stay.
  std::shared_ptr<const FerMesh> keptMesh = fromFile ? nullptr : SharedMesh();
  if (keptMesh) {
    std::size_t r = 0;
    for (FerResult* old = FirstResult(); old && r < results.size(); old = NextResult(), ++r)
      if (old->Name() == results[r]->Name()) results[r]->TakeValues(*old);
  }
  Restore(std::move(subSets), std::move(results));
  Name(name);
  Modal(modal);
  SetModelShape(kind == static_cast<double>(SetKind::ModelShape) ? 1 : 0);
  SetModelConcept(kind == static_cast<double>(SetKind::ModelConcept) ? 1 : 0);
  SetAnalType(analType);
  SetAnlTypName(std::move(typeName));
  SetSubSetUnits(static_cast<CaeUnitType>(subSetUnits));
  SetSubSetName(std::move(subSetName));
  SetDataFile(first ? first->GetDataFileForDB() : CaeString());
  SetDataIdentity(identity);
  SetSolvedConditions(std::move(conditions));
  if (keptMesh) SetMesh(std::move(keptMesh));
  if (fromFile) SetDataFolder(readDataFolder(database()));
}

std::string dbResultDataFolder(const std::string& drawingPath) {
  std::string path = drawingPath;
  const std::size_t slash = path.find_last_of("\\/");
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path;
}

CaeString dbResultTargetFolder(AcDbDatabase* database) {
  const std::string path(drawingPathOf(database));
  if (path.empty()) {
    const CaepAnlControl* control = dbControlOf(database);
    return control ? control->Location() + "\\" : CaeString("\\");
  }
  return CaeString(dbResultDataFolder(path) + "\\");
}

namespace {

// A data file name of the set's own: its name's letters, digits, '-' and '_' (others become '_'),
// and its handle, which no other object of the drawing has.
std::string dataFileNameOf(const CaepResultCaseObj& set) {
  std::string name;
  for (char c : set.Name().Str().substr(0, 64))
    name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return name + "_" + set.objectHandle().text() + FerResultData::kFileExtension;
}

void warnNotFiled(const FerResultSet& set, const std::string& path, const std::string& why) {
  CaeMsgCall::Message(1, kFeaMsgCannotWrite,
                      {CaeString(path), CaeString("the result set \"" + set.Name().Str() + "\": " + why)});
}

// What a save under way filed, from beginSave to its end: the sets whose data are now in the
// folder, which take it as theirs once the drawing is written, and what the save made, which goes
// again when the drawing is not written.
struct ResultFiling {
  std::shared_ptr<const std::string> folder;  // which every set filed there shares
  std::vector<AcDbObjectId> filed;
  std::vector<AcDbObjectId> named;  // sets this save gave a data file name
  // The sets whose data this save wrote, with the identity each had before.
  std::vector<std::pair<AcDbObjectId, std::optional<FileIdentity>>> identified;
  std::vector<fs::path> made;  // files and folders that were not there before, in order made
  bool madeFolder = false;
  fs::path mark;  // names this save while it makes the folder; none when the folder was there
};

std::map<const AcDbDatabase*, ResultFiling>& filings() {
  static std::map<const AcDbDatabase*, ResultFiling> saves;
  return saves;
}

// False when the data could not be written, or when a data file there is could not be read to
// copy it into a new folder.
bool fileSetData(CaepResultCaseObj& set, ResultFiling& filing) {
  const std::string& folder = *filing.folder;
  // Data neither in memory nor in another drawing's folder: there is nothing to file, and the
  // names the record carries stay as they are.
  const bool elsewhere = !set.DataFolder().empty() && set.DataFolder() != folder;
  if (!set.Mesh() && !elsewhere) return true;
  if (set.DataFile().IsEmpty()) {
    set.SetDataFile(CaeString(dataFileNameOf(set)));
    filing.named.push_back(set.objectId());
  }
  const fs::path path = fs::path(folder) / set.DataFile().Str();
  std::error_code error;
  if (set.DataFolder() == folder && fs::is_regular_file(path, error)) return true;
  if (!set.LoadData()) {
    warnNotFiled(set, path.string(), set.DataProblem());
    // Saved in its own folder, the drawing names the file as before, and a missing file is missing
    // whatever the save does; a file there is that was changed since cannot be copied elsewhere, and
    // the new drawing would name a copy that is not there.
    return !elsewhere || !fs::exists(fs::path(set.DataFolder()) / set.DataFile().Str(), error);
  }
  if (fs::create_directory(folder, error)) filing.madeFolder = true;
  const bool existed = fs::exists(path, error);
  const kestrum::Result<FileIdentity> written = FerResultData::Write(path, set);
  if (!written) {
    warnNotFiled(set, path.string(), written.problem().message);
    return false;
  }
  filing.identified.emplace_back(set.objectId(), set.DataIdentity());
  set.SetDataIdentity(*written);
  if (!existed) filing.made.push_back(path);
  filing.filed.push_back(set.objectId());
  return true;
}

}  // namespace

namespace {

// A save that makes a drawing's data folder marks it, beside the drawing, until the save ends: a
// host killed in between leaves the mark, and the folder beside a drawing that was never written.
constexpr const char* kSaveMarkExtension = ".saving";

fs::path saveMarkOf(const std::string& drawingPath) {
  return fs::path(mfc::posixPath(drawingPath.c_str()) + kSaveMarkExtension);
}

void markSaveUnderWay(ResultFiling& filing, const std::string& drawingPath) {
  std::error_code error;
  if (fs::exists(*filing.folder, error)) return;
  filing.mark = saveMarkOf(drawingPath);
  (void)kestrum::WriteProcessMark(filing.mark, static_cast<long>(::getpid()));
}

// The folders of saves in the drawing's folder that ended with their host before the drawing was
// written: the folder was made by the save alone, so it goes, and the person is told. A mark whose
// drawing was written only lost its last step; a mark of a host still saving is left alone.
void removeFoldersOfInterruptedSaves(const std::string& drawingPath) {
  std::error_code error;
  const fs::path here = fs::path(mfc::posixPath(drawingPath.c_str())).parent_path();
  for (const fs::directory_entry& entry : fs::directory_iterator(here.empty() ? "." : here, error)) {
    const fs::path mark = entry.path();
    if (mark.extension() != kSaveMarkExtension || !entry.is_regular_file(error)) continue;
    if (kestrum::ProcessOfMark(mark) == kestrum::MarkedProcess::kRuns) continue;
    const fs::path drawing = fs::path(mark).replace_extension();
    const fs::path folder = dbResultDataFolder(drawing.string());
    if (!fs::exists(drawing, error) && folder != drawing && fs::is_directory(folder, error)) {
      fs::remove_all(folder, error);
      acutPrintf("\nRemoved %s: a save of %s made it and ended before the drawing was written.", folder.c_str(),
                 drawing.filename().c_str());
    }
    fs::remove(mark, error);
  }
}

}  // namespace

bool dbFileResultData(AcDbDatabase* database, const std::string& drawingPath) {
  filings().erase(database);
  CaepAnlControl* control = dbControlOf(database);
  if (!control || drawingPath.empty()) return true;
  removeFoldersOfInterruptedSaves(drawingPath);
  ResultFiling& filing = filings()[database];
  filing.folder = std::make_shared<const std::string>(mfc::posixPath((dbResultDataFolder(drawingPath) + "\\").c_str()));
  markSaveUnderWay(filing, drawingPath);
  for (AnlModel* model = control->FirstAnlModel(); model; model = control->NextAnlModel()) {
    for (int i = 0; i < model->NumResultSets(); ++i) {
      auto* set = dynamic_cast<CaepResultCaseObj*>(model->GetResultSet(i));
      if (set && !set->IsMarkedAsErased() && !fileSetData(*set, filing)) return false;
    }
  }
  // A drawing on disk under its old name keeps its other external files (optimisation histories,
  // job folders): the new drawing is written only with copies of them beside it.
  const std::string oldPath(drawingPathOf(database));
  std::error_code error;
  if (oldPath.empty() || control->Location().IsEmpty() || !fs::is_regular_file(mfc::posixPath(oldPath.c_str()), error))
    return true;
  // Without an extension the new folder would be the drawing file itself: the files stay put.
  if (dbResultDataFolder(drawingPath) == drawingPath) return true;
  return control->CopyExternalFilesAhead(control->Location(), CaeString(dbResultDataFolder(drawingPath)),
                                         filing.made) != 0;
}

void dbEndResultFiling(AcDbDatabase* database, bool saved) {
  const auto found = filings().find(database);
  if (found == filings().end()) return;
  const ResultFiling filing = std::move(found->second);
  filings().erase(found);
  std::error_code error;
  if (!filing.mark.empty()) fs::remove(filing.mark, error);
  if (saved) {
    for (AcDbObjectId id : filing.filed)
      if (auto* set = CaepResultCaseObj::cast(dbOpenMember(database, id, AcDb::kForRead, true)))
        set->SetDataFolder(filing.folder);
    return;
  }
  // Last made first: a folder the save made is empty by the time its turn comes.
  for (auto made = filing.made.rbegin(); made != filing.made.rend(); ++made) fs::remove(*made, error);
  if (filing.madeFolder) fs::remove(*filing.folder, error);  // only when nothing else is in it
  for (AcDbObjectId id : filing.named)
    if (auto* set = CaepResultCaseObj::cast(dbOpenMember(database, id, AcDb::kForWrite, true)))
      set->SetDataFile(CaeString());
  // The files go: each set identifies the file it had before, if any.
  for (const auto& [id, identity] : filing.identified)
    if (auto* set = CaepResultCaseObj::cast(dbOpenMember(database, id, AcDb::kForWrite, true)))
      set->SetDataIdentity(identity);
}

namespace {

// The sets of every model of the drawing, deleted ones and those of deleted models included.
struct FolderUse {
  std::set<std::string> live;               // data file names live sets use
  std::vector<CaepResultCaseObj*> deleted;  // deleted sets with a data file
  std::set<AcDbObjectId> listed;            // every set a model lists
};

FolderUse useOfDataFiles(AcDbDatabase* database, const CaepAnlControl& control) {
  FolderUse use;
  for (AcDbObjectId modelId : control.Ids(DbStoredKind::AnlModel)) {
    AcDbObject* modelObject = dbOpenMember(database, modelId, AcDb::kForRead, true);
    auto* model = dynamic_cast<CaepAnlModelObj*>(modelObject);
    if (!model) continue;
    for (AcDbObjectId setId : model->ResultSetIds()) {
      AcDbObject* setObject = dbOpenMember(database, setId, AcDb::kForRead, true);
      auto* set = dynamic_cast<CaepResultCaseObj*>(setObject);
      if (!set) continue;
      use.listed.insert(setId);
      if (set->DataFile().IsEmpty()) continue;
      if (modelObject->isErased() || setObject->isErased())
        use.deleted.push_back(set);
      else
        use.live.insert(set->DataFile().Str());
    }
  }
  return use;
}

// The data file names of the sets no model lists (a model record whose member ids were damaged
// drops them): they are still records of the drawing, and nothing took their data into memory.
// The save just wrote every object, so each one opens for read; only its class is asked.
std::set<std::string> namesOfUnlistedSets(AcDbDatabase* database, const std::set<AcDbObjectId>& listed) {
  std::set<std::string> names;
  for (AcDbObjectId id : database->objectIds(true)) {
    AcDbObject* object = nullptr;
    if (listed.count(id) || database->transactionManager()->getObject(object, id, AcDb::kForRead, true) != Acad::eOk)
      continue;
    if (auto* set = CaepResultCaseObj::cast(object); set && !set->DataFile().IsEmpty())
      names.insert(set->DataFile().Str());
  }
  return names;
}

}  // namespace

void dbRemoveUnusedResultData(AcDbDatabase* database, const std::string& drawingPath) {
  CaepAnlControl* control = dbControlOf(database);
  if (!control || drawingPath.empty()) return;
  const std::string folder = mfc::posixPath((dbResultDataFolder(drawingPath) + "\\").c_str());
  std::error_code error;
  if (!fs::is_directory(folder, error)) return;
  const FolderUse use = useOfDataFiles(database, *control);
  std::set<std::string> held;  // files a deleted set could not take into memory
  for (CaepResultCaseObj* set : use.deleted) {
    const std::string name = set->DataFile().Str();
    if (use.live.count(name) || set->DataFolder() != folder) continue;
    if (!fs::is_regular_file(fs::path(folder) / name, error)) continue;
    if (!set->LoadData()) held.insert(name);
  }
  std::vector<fs::path> unused;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == FerResultData::kFileExtension && !use.live.count(name) && !held.count(name))
      unused.push_back(entry.path());
  }
  // Only a file no listed set keeps is worth the walk over the whole drawing.
  if (unused.empty()) return;
  const std::set<std::string> unlisted = namesOfUnlistedSets(database, use.listed);
  for (const fs::path& file : unused)
    if (!unlisted.count(file.filename().string())) fs::remove(file, error);
}

void CaepResultCaseObj::Relocate(const std::string& sourceFolder,
                                 const std::vector<std::unique_ptr<FerResult>>& results) const {
  const std::string target = dbResultTargetFolder(database()).Str();
  CaeString root;
  CaeConfig::GetValue(1, "Root Directory", root);
  std::string source = root.Str() + "\\workarea\\";
  if (!sourceFolder.empty()) source += sourceFolder + "\\";
  const fs::path targetFolder = mfc::posixPath(target.c_str());
  for (const auto& result : results) {
    auto* file = dynamic_cast<FerFileResult*>(result.get());
    if (!file) continue;
    const std::string name = file->GetDataFileForDB().Str();
    std::string chosen = name;
    std::error_code error;
    for (int n = 1; fs::exists(mfc::posixPath((target + chosen).c_str()), error); ++n)
      chosen = name + std::to_string(n);
    file->SetDataFileFromDB(CaeString(chosen));
    const std::string sourcePath = source + name;
    const fs::path from = mfc::posixPath(sourcePath.c_str());
    if (!fs::is_regular_file(from, error)) {
      warnCannotOpen(sourcePath);
      continue;
    }
    if (!fs::is_directory(targetFolder, error)) fs::create_directory(targetFolder, error);
    if (!copyWhole(from, mfc::posixPath((target + chosen).c_str()))) warnCannotOpen(target + chosen);
  }
}
