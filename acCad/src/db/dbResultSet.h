// A result set kept in the drawing: the engine's result set, with file results whose bulk data
// stay in data files beside the drawing. The whole set is filed: header, subsets and results.
//
// The bulk data (mesh and values, FerResultData.h) go into one file per set in the drawing's
// folder (the drawing's path without its extension) when the drawing is saved; every result of
// the set names that file. A drawing read from a file gives its sets that folder, and a set brings
// its data in when it is first shown. An undo restoring the set's fields keeps the data in memory.
//
// A set filed at data version 100 names data files in the old work area; reading it copies each
// file next to the drawing being read (the folder named after the drawing) under a free name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "amg/CaeString.h"
#include "arx/dbobject.h"
#include "db/dbStored.h"
#include "fea/FerResult.h"

class DbFields;

class CaepResultCaseObj : public DbStored<CaepResultCaseObj, AcDbObject>, public FerResultSet {
  friend Stored;

 public:
  static constexpr char kStoredName[] = "CaepResultCaseObj";
  static constexpr char kStoredDxfName[] = "DBRESULTCASEOBJ";

  CaepResultCaseObj() = default;
  ~CaepResultCaseObj() override = default;

  // Adds a new set to the working drawing without an owner and closes it; the status of the close.
  static Acad::ErrorStatus CreateInDatabase();
  // Lists the set with the current control's current analysis model; without one, a consistency
  // check.
  void AttachToCurrentModel();

  // Set by a sub-model whose erase took the set with it; cleared when the set is un-erased.
  void SetErasedWithSubModel(bool mark) { erasedWithSubModel_ = mark; }
  bool ErasedWithSubModel() const { return erasedWithSubModel_; }

  // A job or set opened for read through a listing is write-enabled before it changes; a set
  // being read is write-enabled once, before the fields it read replace its own.
  void AboutToChange() override;
  // Un-erasing also clears the sub-model's mark.
  Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;

 private:
  void File(DbFields& fields) const;
  void Read(DbFields& fields);
  // Copies the data files of a version-100 set's results from `sourceFolder` of the work area and
  // names each result's copy.
  void Relocate(const std::string& sourceFolder, const std::vector<std::unique_ptr<FerResult>>& results) const;

  bool erasedWithSubModel_ = false;
  bool restoring_ = false;  // Read is replacing the fields: already write-enabled
};

// Where a version-100 set's files go: the folder of the drawing being read (its path without the
// extension) followed by "\".
CaeString dbResultTargetFolder(AcDbDatabase* database);

// The folder beside a drawing file that holds its result data: the path without its extension.
std::string dbResultDataFolder(const std::string& drawingPath);

// Files the data of every live result set of the drawing's models in the folder of the drawing
// about to be written to `drawingPath`, where that folder does not hold them yet (a set read from
// another drawing's folder brings them in first). A set whose data cannot be had is named in a
// warning; the drawing is saved all the same and the set shows why when reopened, unless its data
// file is there but no longer the one its save recorded and the save goes to another folder
// (SAVEAS under a new name): that copy is refused and the answer is false. Data that were had but
// could not be written (a full disk) are named in a warning and answer false too: the drawing must
// not be written then, or it would name files that are not there. The sets keep the folder
// they had until dbEndResultFiling. A drawing on disk saved under a new name also gets copies of
// its other external files there (AnlControl::CopyExternalFilesAhead), with the same answer when
// one cannot be copied: the drawing under the old name keeps every file it names.
bool dbFileResultData(AcDbDatabase* database, const std::string& drawingPath);

// Ends the filing dbFileResultData began for the drawing. Once the drawing was written (`saved`),
// the sets filed take the new folder as theirs. Otherwise the files the filing wrote or copied
// where there were none are removed (and the folders it made, when nothing else is in them), and the sets
// lose the data file names it gave them: the failed save changed nothing.
void dbEndResultFiling(AcDbDatabase* database, bool saved);

// After the drawing was written to `drawingPath`: removes the data files in its folder that no live
// result set names any more (deleted sets', and files no set of the drawing names). A deleted set
// may come back by undo, so it takes its data into memory first and is filed again by the next
// save; its file stays when the data cannot be read. A set that no model lists (a damaged model
// record dropped it) keeps its file.
void dbRemoveUnusedResultData(AcDbDatabase* database, const std::string& drawingPath);
