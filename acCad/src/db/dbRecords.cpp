/*
 * Files the drawing's version record and its units record. The version record writes the running
 * program's version when known, else what it read, and on read keeps the values and registers
 * itself with the drawing's control. The units record gathers the control's length unit and
 * current ids and the host units of the drawing being filed. One routine does both writing and
 * reading, and on read the host units are validated before any value goes back into that drawing.
 */
#include "db/dbRecords.h"

#include <array>
#include <new>
#include <utility>

#include "CadInterface/AcCadDocControl.h"
#include "CadInterface/AcCadEntry.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeUnit.h"
#include "arx/acutads.h"
#include "arx/dbdxffiler.h"
#include "arx/dbfiler.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"

// ---- CaepVersionObj ---------------------------------------------------------------------------

CaepVersionObj::CaepVersionObj(unsigned short version, const CaeString& buildText, const CaeString& platformText)
    : version_(version), buildText_(buildText), platformText_(platformText) {}

void CaepVersionObj::Stamped(unsigned short& version, CaeString& build, CaeString& platform) const {
  // Saving with a running program restamps the record with that program's version; without one the
  // values read are written back unchanged.
  if (const AcCadVersionInfo* running = acCurrentVersionInfo()) {
    version = running->version;
    build = running->buildText;
    platform = running->platformText;
    return;
  }
  version = version_;
  build = buildText_;
  platform = platformText_;
}

void CaepVersionObj::Adopt(unsigned short version, CaeString build, CaeString platform) {
  version_ = version;
  buildText_ = std::move(build);
  platformText_ = std::move(platform);
  // The control notes this object as the drawing's version record; without a control nothing is
  // registered.
  if (CaepAnlControl* control = dbControlOf(database())) control->SetVersionRecordId(this);
}

void CaepVersionObj::File(DbFields& fields) const {
  unsigned short version = 0;
  CaeString build, platform;
  Stamped(version, build, platform);
  fields.UInt16(version);
  fields.String(build);
  // In DXF the platform text goes under group kDxfPlatformText.
  fields.String(platform, kDxfPlatformText);
}

void CaepVersionObj::Read(DbFields& fields) {
  Adesk::UInt16 version = 0;
  CaeString build, platform;
  fields.UInt16(version);
  fields.String(build);
  fields.String(platform, kDxfPlatformText);
  Adopt(version, std::move(build), std::move(platform));
}

// ---- CaepUnitsObj -----------------------------------------------------------------------------

CaepUnitsObj::Values CaepUnitsObj::Gather() const {
  Values values;
  AcCadDocData* data = dbDocDataOf(database());
  // Without a control the length unit keeps its default and no current ids are gathered, so
  // hasCurrentIds stays false.
  if (auto* control = data ? dynamic_cast<CaepAnlControl*>(data->GetAnlControl()) : nullptr) {
    values.lengthUnit = control->LengthUnit();
    values.hasCurrentIds = true;
    values.currentIds = control->FiledCurrentIds();
  }
  const CaeUnitSystem* host = data ? data->HostUnitSystem() : nullptr;
  // The drawing's own host unit system is used when it has one, else the default host units, in
  // kStoredTypes order.
  for (int i = 0; i < 8; ++i)
    values.hostUnits[i] = host ? host->GetUnit(kStoredTypes[i]) : CaeUnitSystem::GetHostUnit(kStoredTypes[i]);
  return values;
}

void CaepUnitsObj::Apply(const Values& values) {
  // All eight units are checked before anything is applied, so a damaged record changes nothing.
  for (int i = 0; i < 8; ++i)
    if (CaeUnitSystem::BaseTypeOfUnit(values.hostUnits[i]) != kStoredTypes[i]) {
      acutPrintf("\n%s: host unit %d does not measure quantity type %d.", dbObjectLabel(this, kStoredName).c_str(),
                 values.hostUnits[i], kStoredTypes[i]);
      CAE_GENERAL_ERROR();
    }
  AcCadDocData* data = dbDocDataOf(database());
  // A drawing with no document data is checked but not applied.
  if (!data) return;
  CaeUnitSystem* host = data->HostUnitSystem();
  CAE_CHECK(host != nullptr);
  auto* control = dynamic_cast<CaepAnlControl*>(data->GetAnlControl());
  // A refused length unit only prints a message; the host units are still applied.
  if (control && values.lengthUnit != CaeUnitNone && !control->SetLengthUnit(values.lengthUnit))
    acutPrintf("\n%s: length unit %d is not one of 0 to 4; no length unit is chosen.",
               dbObjectLabel(this, kStoredName).c_str(), values.lengthUnit);
  for (int i = 0; i < 8; ++i) host->SetUnit(kStoredTypes[i], values.hostUnits[i]);
  if (!control) return;
  control->SetLengthUnitRecordId(this);
  // Records older than kUnitsCurrentIdsRecordVersion restore no current ids.
  if (values.hasCurrentIds) control->RestoreCurrentIds(values.currentIds);
}

namespace {

// The current ids in their filed order.
std::array<AcDbObjectId*, 5> filedOrder(CaepAnlControl::CurrentIds& ids) {
  return {&ids.anlModel, &ids.optModel, &ids.loadSet, &ids.restraintSet, &ids.resultSet};
}

// DXF group codes: the length unit, then the host units and the current ids (soft pointers), each
// on a code of its own.
constexpr int kDxfLengthUnit = 91;
constexpr int kDxfFirstHostUnit = 92;
constexpr int kDxfFirstCurrentId = 331;

// The record's values in their filed order, written or read; records before
// kUnitsCurrentIdsRecordVersion end before the current ids.
void fileValues(DbFields& fields, CaepUnitsObj::Values& values) {
  // Written, the version is kUnitsCurrentIdsRecordVersion; read, it becomes the record's own
  // version.
  Adesk::Int32 version = kUnitsCurrentIdsRecordVersion;
  fields.Version(version);
  Adesk::Int32 lengthUnit = values.lengthUnit;
  fields.Int32(lengthUnit, kDxfLengthUnit);
  values.lengthUnit = lengthUnit;
  // Group codes: the length unit on 91, the eight host units on 92 to 99, the five current ids on
  // 331 to 335.
  int code = kDxfFirstHostUnit;
  for (int& unit : values.hostUnits) {
    Adesk::Int32 filed = unit;
    fields.Int32(filed, code++);
    unit = filed;
  }
  // An older record ends after the host units, so reading stops there.
  if (fields.Reading()) values.hasCurrentIds = version >= kUnitsCurrentIdsRecordVersion;
  if (fields.Reading() && !values.hasCurrentIds) return;
  code = kDxfFirstCurrentId;
  for (AcDbObjectId* id : filedOrder(values.currentIds)) fields.Id(*id, DbFields::Ref::SoftPointer, code++);
}

}  // namespace

void CaepUnitsObj::File(DbFields& fields) const {
  Values values = Gather();
  fileValues(fields, values);
}

void CaepUnitsObj::Read(DbFields& fields) {
  Values values;
  // Reading starts from the defaults of Values and applies them only once the whole record has
  // been read.
  fileValues(fields, values);
  Apply(values);
}
