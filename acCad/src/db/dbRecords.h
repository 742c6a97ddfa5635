// The two records about the drawing as a whole, kept in "CAEP_DICT": which program version saved
// it ("VERSION_INFO") and which length unit and host units it uses ("DWG_LENGTH_UNIT").
//
// Both file through the drawing that is being filed, never the active one: the units record
// writes that drawing's control length unit and host units and restores them into it.
#pragma once

#include "amg/CaeString.h"
#include "arx/dbobject.h"
#include "db/dbControl.h"
#include "db/dbStored.h"

// The units record files the drawing's current objects from this data version on; older records
// carry none, and nothing is current after reading them.
inline constexpr Adesk::UInt16 kUnitsCurrentIdsRecordVersion = 633;

class CaepVersionObj : public DbStored<CaepVersionObj, AcDbObject> {
  friend Stored;

 public:
  static constexpr char kStoredName[] = "CaepVersionObj";
  static constexpr char kStoredDxfName[] = "CAEPVERSIONOBJ";
  static constexpr bool kDxfFieldsOptional = true;  // earlier versions wrote the record bare

  CaepVersionObj() = default;
  CaepVersionObj(unsigned short version, const CaeString& buildText, const CaeString& platformText);

  unsigned short Version() const { return version_; }
  const CaeString& BuildText() const { return buildText_; }
  const CaeString& PlatformText() const { return platformText_; }

  static constexpr int kDxfPlatformText = 3;

 private:
  // Written from the running program's version record when it exists, else from the fields.
  void File(DbFields& fields) const;
  void Read(DbFields& fields);
  void Stamped(unsigned short& version, CaeString& build, CaeString& platform) const;
  void Adopt(unsigned short version, CaeString build, CaeString platform);

  unsigned short version_ = 0;
  CaeString buildText_;
  CaeString platformText_;
};

class CaepUnitsObj : public DbStored<CaepUnitsObj, AcDbObject> {
  friend Stored;

 public:
  static constexpr char kStoredName[] = "CaepUnitsObj";
  static constexpr char kStoredDxfName[] = "CAEPUNITSOBJ";
  static constexpr bool kDxfFieldsOptional = true;  // earlier versions wrote the record bare

  // Quantity types in the order the record stores their host units.
  static constexpr int kStoredTypes[8] = {0, 1, 5, 3, 4, 2, 7, 6};

  // What the record holds for a drawing: its length unit and the host units in stored order.
  struct Values {
    int lengthUnit = 33;
    int hostUnits[8] = {};
    bool hasCurrentIds = false;
    CaepAnlControl::CurrentIds currentIds;
  };

 private:
  void File(DbFields& fields) const;
  void Read(DbFields& fields);
  Values Gather() const;
  // Checks what was read and applies it to the drawing being filed; a damaged record (a host unit
  // that does not measure its quantity) applies nothing and raises.
  void Apply(const Values& values);
};
