// Analysis cases kept in the drawing: a case (CaepAnlResultCase, the engine's AnlResltCase)
// combines load sets, each with a scale factor, with restraint sets. Each set taking part is one
// entry object (CaepAnlLbcCase, the engine's AnlLbcCase) that refers to its set by a soft
// pointer. The case lists its entries' ids, one list per kind, as hard ownership on file.
//
// Removing an entry erases it and leaves its id listed; counts and walks pass over erased
// entries and over ids that never open again. Entries are opened in the innermost transaction of
// the case's drawing; the operations that open them need one to be active.
#pragma once

#include <string>
#include <vector>

#include "arx/dbid.h"
#include "arx/dbobject.h"
#include "db/dbStored.h"
#include "fea/AnlResltCase.h"

class CaepAnlLbcCase : public AnlLbcCase, public DbStored<CaepAnlLbcCase, AcDbObject> {
  friend Stored;

 public:
  static constexpr char kStoredName[] = "CaepAnlLbcCase";
  static constexpr char kStoredDxfName[] = "CAEPANLLBCCASE";

  // Scale 1, no set and no category (-1) until read.
  CaepAnlLbcCase();
  // An entry for `set`, a set kept in a drawing (its id is stored), of category 0 (load set) or
  // 1 (restraint set).
  CaepAnlLbcCase(AttLbcCase* set, double scale, int category);

  AcDbObjectId SetId() const { return setId_; }
  int CaseCategory() const { return category_; }
  // The post-load pass: a set id naming no set the entry can use (the open skipped its record, or
  // kept it as a proxy, or it is of another class) is cleared, with a message; the entry is then
  // passed over, as one whose set is gone.
  void ClearUnusableSet();

  // The referenced set, open for write in the innermost transaction; null when there is none or
  // it is erased.
  AttLbcCase* LbcCase() const override;

  // Every open brings the engine's erased mark in step with the drawing (see the sets).
  Acad::ErrorStatus subOpen(AcDb::OpenMode mode) override;

 private:
  void File(DbFields& fields) const;
  void Read(DbFields& fields);
  void Adopt(int id, double scale, int category, AcDbObjectId setId);

  AcDbObjectId setId_;
  int category_ = -1;
};

class CaepAnlResultCase : public AnlResltCase, public DbStored<CaepAnlResultCase, AcDbObject> {
  friend Stored;

 public:
  static constexpr char kStoredName[] = "CaepAnlResultCase";
  static constexpr char kStoredDxfName[] = "CAEPANLRESULTCASE";

  CaepAnlResultCase() = default;
  explicit CaepAnlResultCase(const CaeString& name) : AnlResltCase(name) {}
  ~CaepAnlResultCase() override;

  const AcDbObjectIdArray& LoadEntryIds() const { return loadIds_; }
  const AcDbObjectIdArray& RestraintEntryIds() const { return restraintIds_; }

  // --- engine side -----------------------------------------------------------------------
  // Makes an entry for the set, adds it to the case's drawing without an owner and lists it.
  AnlLbcCase* AddLoadCase(AttLbcCase* set, double scale) override;
  AnlLbcCase* AddBoundaryCase(AttLbcCase* set, double scale) override;
  // Erases the entry, which stays listed; 0 when it is not one of this case's of that kind. A
  // null entry is a consistency check.
  int RemoveLoadCase(AnlLbcCase* entry) override;
  int RemoveBoundaryCase(AnlLbcCase* entry) override;
  // The listed entries that open (erased ones not counted).
  int NumLoadCase() override;
  int NumBoundaryCase() override;
  // Kind 0 walks the load entries, any other kind the restraint entries: the live entries,
  // rebuilt from the ids, whose set still opens.
  AnlLbcCase* FirstLbcCase(int kind) override;
  AnlLbcCase* NextLbcCase() override;

  // Opens every entry for write in one transaction (the optimisation model's relink); an engine
  // exception is printed, not raised.
  void TouchEntries();
  // The post-load pass: entry ids naming no entry the case can use (the open skipped its record,
  // or kept it as a proxy, or it is of another class) are dropped with a message (saved, the next
  // open would drop them); the entries left clear their own unusable set ids.
  void DropUnusableEntries();

  // --- host side -------------------------------------------------------------------------
  Acad::ErrorStatus subOpen(AcDb::OpenMode mode) override;

 private:
  // DXF carries the live entries alone.
  void File(DbFields& fields, bool dxf) const;
  void Read(DbFields& fields);
  AnlLbcCase* AddEntry(AttLbcCase* set, double scale, int category, AcDbObjectIdArray& ids);
  int RemoveEntry(AnlLbcCase* entry, const AcDbObjectIdArray& ids);
  int CountEntries(const AcDbObjectIdArray& ids);
  AnlLbcCase* Advance();
  // Takes the lists read (no copies).
  void Adopt(std::string name, int type, AcDbObjectIdArray loads, AcDbObjectIdArray restraints, int nullIds);

  AcDbObjectIdArray loadIds_{0, 8};
  AcDbObjectIdArray restraintIds_{0, 8};
  // The engine's view, rebuilt by FirstLbcCase; entries are the drawing's, never owned here.
  std::vector<AnlLbcCase*> walked_;
  std::size_t position_ = 0;
};
