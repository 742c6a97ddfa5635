/*
 * Implements the model-level load entity, whose constructors hand everything to the runtime base.
 * FileRecord runs the same field calls for writing and reading. On writing it files the value, the
 * first three component flags, the coordinate-system kind and its transform. On reading those
 * fields fill the locals, and BuildValueFunction turns them back into a constant function in a new
 * coordinate system. Resolving only clears the unresolved mark and asks for a redraw.
 */
#include "db/dbModelLbc.h"

#include <memory>

#include "amg/CaeCoordSys.h"
#include "amg/CaeTransform.h"
#include "db/dbLbc.h"
#include "fea/CaeFunc.h"

namespace {}  // namespace

CaepModelLbcEnt::CaepModelLbcEnt() : Runtime(DbLbcEmpty{}, nullptr, nullptr, nullptr, nullptr) {}

CaepModelLbcEnt::CaepModelLbcEnt(int colorIndex, double scale, const AttLbcDescript* descriptor, CaeFunc* function,
                                 CaeCoordSys* coordSys, const AttLbcComponents* components)
    : Runtime(descriptor, colorIndex, nullptr, scale, descriptor, function, coordSys, components) {}

CaepModelLbcEnt::~CaepModelLbcEnt() = default;

void CaepModelLbcEnt::ResolveTopoRef() {
  // With no topology to look up, resolving amounts to clearing the unresolved mark and requesting
  // a redraw.
  SetUnresolved(0);
  recordGraphicsModified(true);
}

void CaepModelLbcEnt::BuildValueFunction(int type, const CaeVector& value, const int components[6],
                                         CaeCoordSys* coordSys) {
  // The unique_ptr deletes the coordinate system if a step before SetCoordSys leaves by exception;
  // afterwards the entity owns it.
  std::unique_ptr<CaeCoordSys> owned(coordSys);
  const AttLbcDescript* descriptor = DescriptorOf(type);
  CaeFunc* function = dbConstantFunction(type, *descriptor, owned.get(), value);
  SetCoordSys(owned.release());
  SetFreeComponents(components);
  SetFunction(function);
  ApplyDescriptor(descriptor);
}

CaeVector CaepModelLbcEnt::SymbolPoint() const {
  const CaeCoordSys* coordSys = AttModelLbc::CoordSys();
  // Without a coordinate system the symbol stands at the zero vector.
  return coordSys ? coordSys->GetTransform().TranslationVector() : CaeVector();
}

void CaepModelLbcEnt::FileRecord(DbFields& fields, int version) {
  // On writing, the value filed is the function evaluated at the local origin; on reading, the
  // fields overwrite these locals.
  CaeVector value = EvaluateVecAtPointLocal(CaeVector());
  Adesk::Int16 flags[3];
  for (int i = 0; i < 3; ++i) flags[i] = static_cast<Adesk::Int16>(AttModelLbc::FreeComponents()[i]);
  const CaeCoordSys* coordSys = AttModelLbc::CoordSys();
  // A condition with no coordinate system is filed as "cartesian" with a default-constructed
  // transform.
  CaeString kind = coordSys ? coordSys->KindName() : "cartesian";
  CaeTransform transform = coordSys ? coordSys->GetTransform() : CaeTransform();

  const DbRecordHead head = FileRecordHead(fields, version);
  fields.Vector(value);
  for (Adesk::Int16& flag : flags) fields.Int16(flag);
  fields.String(kind);
  fields.Transform(transform);
  // Writing stops here; when reading, every local now holds its filed value.
  if (!fields.Reading()) return;

  const AttLbcDescript* descriptor = DescriptorOf(head.type);
  CAE_CHECK(descriptor->kind == AttKindModelLoad);
  // Only three flags are filed, so the last three components are always set to 1.
  const int components[6] = {flags[0], flags[1], flags[2], 1, 1, 1};
  std::unique_ptr<CaeCoordSys> readSys(dbCoordSysOfKind(kind, transform, false));
  BuildValueFunction(head.type, value, components, readSys.release());
  // The record head is applied only after the value function has been rebuilt.
  ApplyRecordHead(head, version, head.type);
}

void CaepModelLbcEnt::DrawCondition(AcGiWorldDraw* mode) { DrawSymbolAtOrigin(mode); }
