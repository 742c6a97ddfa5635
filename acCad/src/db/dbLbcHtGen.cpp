/*
 * Files the heat generation entity and rebuilds it on reading. The record holds a constant flag,
 * then one value or a temperature table. Reading checks the type, then sets the flag and the
 * value, refills the table and applies the descriptor and the record head.
 */
#include "db/dbLbcHtGen.h"

#include "fea/AttCodes.h"
#include "topo/acTopoRef.h"

CaepLbcHtGenEnt::CaepLbcHtGenEnt() : Runtime(DbLbcEmpty{}, nullptr, nullptr, 0.0) {}

CaepLbcHtGenEnt::CaepLbcHtGenEnt(int colorIndex, double scale, const AttLbcDescript* descriptor, AcTopoRef* ref,
                                 double heatGeneration)
    : Runtime(descriptor, colorIndex, ref ? ref->GetKey() : nullptr, scale, descriptor, ref, heatGeneration) {}

CaepLbcHtGenEnt::~CaepLbcHtGenEnt() = default;

void CaepLbcHtGenEnt::ResolveTopoRef() {
  ResolveTopology(*this);
  recordGraphicsModified(true);
}

void CaepLbcHtGenEnt::SetDescriptor(int type) { ApplyDescriptor(DescriptorOf(type)); }

void CaepLbcHtGenEnt::FileRecord(DbFields& fields, int version) {
  DbFiledKey filedKey;
  AmiObjectKey* writtenKey = TopoKey();
  Adesk::Int16 constant = static_cast<Adesk::Int16>(Constant());
  double value = HeatGeneration();
  DbTempRows rows;
  // The rows are gathered only for writing.
  if (!fields.Reading())
    for (AttTableTempValue* row = FirstHGenValue(); row; row = NextHGenValue())
      rows.emplace_back(row->Temp(), row->Value());

  const DbRecordHead head = FileRecordHead(fields, version);
  fields.Key(fields.Reading() ? filedKey.Slot() : writtenKey);
  fields.Int16(constant);
  if (constant != 0)
    fields.Double(value);
  else
    dbFileTempRows(fields, rows);
  if (!fields.Reading()) return;

  const AttLbcDescript* descriptor = DescriptorOf(head.type);
  // Any type other than volumetric heat flow fails the check.
  CAE_CHECK(descriptor->type == ToAttType(AttCode::VolumetricHeatFlow));
  Constant(constant);
  if (constant != 0) SetHeatGeneration(value);
  // The table is always cleared, so a constant record leaves it empty.
  ClearHGenValues();
  for (const auto& [temperature, row] : rows) AddHGenValue(temperature, row);
  ApplyDescriptor(descriptor);
  ApplyRecordHead(head, version, head.type);
  AdoptFiledKey(filedKey.Release());
}
