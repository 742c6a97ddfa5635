// Analysis jobs kept in the drawing: a solver job (made by analysis models and shape
// optimisation) and the constrained job of Concept optimisation. The engine job holds the state;
// these classes file it. Of the stored file names only the base name reaches the engine, which
// derives the others from it.
#pragma once

#include "arx/dbobject.h"
#include "db/dbStored.h"
#include "fea/AnlJob.h"

class DbFields;

class CaepAnlDrvJobObj : public DbStored<CaepAnlDrvJobObj, AcDbObject>, public AnlDrvJob {
  friend Stored;

 public:
  static constexpr char kStoredName[] = "CaepAnlDrvJobObj";
  static constexpr char kStoredDxfName[] = "CAEPANLJOBOBJ";

  CaepAnlDrvJobObj() = default;
  ~CaepAnlDrvJobObj() override = default;

  // Set by a sub-model whose erase took the job with it; cleared when the job is un-erased.
  void SetErasedWithSubModel(bool mark) { erasedWithSubModel_ = mark; }
  bool ErasedWithSubModel() const { return erasedWithSubModel_; }

  // A job or set opened for read through a listing is write-enabled before it changes.
  void AboutToChange() override;
  // Un-erasing also clears the sub-model's mark.
  Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;

 private:
  void File(DbFields& fields) const;
  void Read(DbFields& fields);

  bool erasedWithSubModel_ = false;
  // True while Read hands a record's values to the engine's setters (see AboutToChange).
  bool restoring_ = false;
};

class CaepAnlConstrJobObj : public DbStored<CaepAnlConstrJobObj, AcDbObject>, public AnlConstrJob {
  friend Stored;

 public:
  static constexpr char kStoredName[] = "CaepAnlConstrJobObj";
  static constexpr char kStoredDxfName[] = "CAEPANLCONSTRJOBOBJ";

  explicit CaepAnlConstrJobObj(int nodeCount = 0) : AnlConstrJob(nodeCount) {}
  ~CaepAnlConstrJobObj() override = default;

 protected:
  // The drawing's records of the run (its optimisation result set) follow its end.
  void ConceptRunEnded() override;

 public:
  // As the solver job's: a sub-model's erase takes a model's constrained jobs too and must be able
  // to bring them back.
  void SetErasedWithSubModel(bool mark) { erasedWithSubModel_ = mark; }
  bool ErasedWithSubModel() const { return erasedWithSubModel_; }

  // A job or set opened for read through a listing is write-enabled before it changes.
  void AboutToChange() override;
  // Un-erasing also clears the sub-model's mark.
  Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;

 private:
  void File(DbFields& fields) const;
  void Read(DbFields& fields);

  bool erasedWithSubModel_ = false;
  // True while Read hands a record's values to the engine's setters (see AboutToChange).
  bool restoring_ = false;
};

// The unit system a job's record holds, in stored order (types 0, 1, 5, 3, 4, 2, 7, 6); a unit
// that does not measure its quantity is a consistency check.
inline constexpr int kDbJobUnitOrder[8] = {0, 1, 5, 3, 4, 2, 7, 6};

// Before a save: the scratch folders the drawing names (its jobs' folders, and its own folder while
// it was never saved) are kept from then on (kestrum::KeepProcessFolder): once written, the drawing
// on disk names them, and a host that ends without tidying up must not take them with it.
void dbKeepNamedScratchFolders(AcDbDatabase* database);
