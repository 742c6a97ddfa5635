/*
 * Files the face convection entity and rebuilds it on reading. Writing first gathers the flag, the
 * film coefficient, the ambient temperature and the table rows, then writes them after the shared
 * record head. Reading checks the type and applies the values to the engine.
 */
#include "db/dbLbcConv.h"

#include "fea/AttCodes.h"
#include "topo/acTopoRef.h"

CaepLbcConvEnt::CaepLbcConvEnt() : Runtime(DbLbcEmpty{}, nullptr, nullptr, 0.0, 0.0) {}

CaepLbcConvEnt::CaepLbcConvEnt(int colorIndex, double scale, const AttLbcDescript* descriptor, AcTopoRef* ref,
                               double filmCoefficient, double ambientTemperature)
    : Runtime(descriptor, colorIndex, ref ? ref->GetKey() : nullptr, scale, descriptor, ref, filmCoefficient,
              ambientTemperature) {}

CaepLbcConvEnt::~CaepLbcConvEnt() = default;

void CaepLbcConvEnt::ResolveTopoRef() {
  ResolveTopology(*this);
  recordGraphicsModified(true);
}

void CaepLbcConvEnt::SetDescriptor(int type) { ApplyDescriptor(DescriptorOf(type)); }

void CaepLbcConvEnt::FileRecord(DbFields& fields, int version) {
  DbFiledKey filedKey;
  AmiObjectKey* writtenKey = TopoKey();
  Adesk::Int16 constant = static_cast<Adesk::Int16>(Constant());
  double film = FilmCoef();
  double ambient = AmbientTemp();
  DbTempRows rows;
  // The rows are gathered only when writing; when reading they come from the record.
  if (!fields.Reading())
    for (AttTableTempValue* row = FirstFilmValue(); row; row = NextFilmValue())
      rows.emplace_back(row->Temp(), row->Value());

  const DbRecordHead head = FileRecordHead(fields, version);
  fields.Key(fields.Reading() ? filedKey.Slot() : writtenKey);
  fields.Int16(constant);
  // A nonzero flag files the two constants; zero files the table instead.
  if (constant != 0) {
    fields.Double(film);
    fields.Double(ambient);
  } else {
    // Records before 631 lost a table convection's ambient temperature.
    if (version >= kLbcWideRecordVersion) fields.Double(ambient);
    dbFileTempRows(fields, rows);
  }
  if (!fields.Reading()) return;

  const AttLbcDescript* descriptor = DescriptorOf(head.type);
  // Any type other than face convection fails the check.
  CAE_CHECK(descriptor->type == ToAttType(AttCode::FaceConvection));
  Constant(constant);
  // A table record of an old version keeps the ambient temperature the entity had.
  if (constant != 0) SetFilmCoef(film);
  if (constant != 0 || version >= kLbcWideRecordVersion) SetAmbientTemp(ambient);
  // The table is always cleared, so a constant record leaves it empty.
  ClearFilmValues();
  for (const auto& [temperature, value] : rows) AddFilmValue(temperature, value);
  ApplyDescriptor(descriptor);
  ApplyRecordHead(head, version, head.type);
  AdoptFiledKey(filedKey.Release());
}
