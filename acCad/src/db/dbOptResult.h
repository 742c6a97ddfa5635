// The optimisation result set of one run kept in the drawing: the engine's OptResultCase and a
// drawing object in one. It keeps its model (owner), the simulation model that receives the run's
// results and a second model of the run by object id.
//
// Record (after the host object's fields): UInt16 version (630), String name, the result model
// and second model (soft pointers), Int16 initialised, has history, has sensitivity and exit code.
// An ended run (exit code not 0) then files only its results file's last component (the run's
// data lives in that file; it is found again under the analysis control's location). A pending
// run files its job name, the objective record (above version 200 behind a presence flag, with the
// objective scale), the maximum-constraint record (likewise), and the counted result variables and
// result constraints. An empty unit text is filed as "**".
#pragma once

#include "arx/dbid.h"
#include "arx/dbobject.h"
#include "db/dbStored.h"
#include "fea/OptModel.h"

class CaepAnlControl;
class DbFields;

class CaepOptResultCase : public OptResultCase, public DbStored<CaepOptResultCase, AcDbObject> {
  friend Stored;

 public:
  static constexpr char kStoredName[] = "CaepOptResultCase";
  static constexpr char kStoredDxfName[] = "CAEPOPTRESULTCASE";

  // The longest count of result records a record may announce.
  static constexpr int kMaxRecords = 10000;

  CaepOptResultCase();
  explicit CaepOptResultCase(const CaeString& name);
  ~CaepOptResultCase() override;

  AcDbObjectId OwnerId() const { return ownerId_; }
  AcDbObjectId ResultModelId() const { return resultModelId_; }
  AcDbObjectId SecondModelId() const { return secondModelId_; }

  // ---- engine side ----
  ::AnlModel* ResultAnlModel() override;
  void SetResultAnlModel(::AnlModel* model) override;
  ::AnlModel* SecondAnlModel() override;
  void SetSecondAnlModel(::AnlModel* model) override;
  ::OptModel* Owner() override;
  void SetOwner(::OptModel* model) override;

  // The post-load pass: a model id naming no analysis model the set can use (the open skipped its
  // record, or kept it as a proxy, or it is of another class) is cleared, with a message.
  void ClearUnusableModelIds();
  // The post-load pass notes whether the drawing held this run discarded (erased) when opened.
  void NoteOpened() { erasedWhenOpened_ = isErased(); }
  // Discarded before the drawing was opened, and still: no undo of this session can bring the
  // run back, so nothing needs its kept history any more.
  bool DiscardedBeforeOpening() const { return erasedWhenOpened_ && isErased(); }

  // ---- host side ----

 private:
  template <class Engine>
  Engine* OpenLink(AcDbObjectId id) const;
  void File(DbFields& fields, bool dxf) const;
  void Read(DbFields& fields);

  AcDbObjectId ownerId_;
  AcDbObjectId resultModelId_;
  AcDbObjectId secondModelId_;
  bool erasedWhenOpened_ = false;  // not filed: it is the session's
};

// Removes the kept histories of the Concept runs the drawing's optimisation models hold
// discarded before the drawing was opened, from the folder of the drawing's external files (a
// save calls it: until then a discarded run's history stays, so that UNDO brings the run back
// whole). Answers how many files went.
int dbOptPurgeDiscardedHistories(AcDbDatabase* db, CaepAnlControl& control);

// The last component of a file name: the text after its last "\" or "/" (the whole name when it
// has neither).
CaeString dbOptFileLeaf(const CaeString& fileName);
