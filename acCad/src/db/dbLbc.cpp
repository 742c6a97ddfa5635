/*
 * Files and rebuilds the load or restraint entity on one piece of topology. FileRecord gathers the
 * current value, key, flags and coordinate system, sends them through the shared record head, and
 * on reading checks the type and rebuilds the engine part with BuildValueFunction.
 * BuildValueFunction builds a constant function in a system made by dbCoordSysOfKind. Resolve runs
 * afterwards to link the topology, which a face system needs as well.
 */
#include "db/dbLbc.h"

#include <memory>

#include "amg/CaeCoordSys.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTransform.h"
#include "cadInterface/CadDocServices.h"
#include "fea/AttCodes.h"
#include "fea/CaeFunc.h"
#include "topo/acTopoRef.h"

namespace {

// The types that have entities of their own.
bool isLbcEntType(const AttLbcDescript& descriptor) {
  // Types handled by other entity classes, or by the model itself, fail the check on reading.
  return descriptor.type != ToAttType(AttCode::BodyTemperature) &&
         descriptor.type != ToAttType(AttCode::FaceConvection) &&
         descriptor.type != ToAttType(AttCode::VolumetricHeatFlow) && descriptor.kind != AttKindModelLoad &&
         descriptor.kind != AttKindModelTemp;
}

}  // namespace

bool dbIsGlobalAxes(const CaeCoordSys* coordSys) {
  // The tolerance is zero, so only an exact identity counts; a cylindric system at the identity is
  // not global.
  return !coordSys || (std::string(coordSys->KindName()) == "cartesian" && coordSys->GetTransform().IsIdentity(0.0));
}

CaeCoordSys* dbCoordSysOfKind(const CaeString& kind, const CaeTransform& transform, bool faceAllowed) {
  const std::string name = kind.Text();
  // Any unknown kind falls through to cartesian.
  if (name == "cylindric") return new CaeCoordSysCylindric(transform);
  if (name == "spheric") return new CaeCoordSysSpheric(transform);
  if (name == "face") {
    CAE_CHECK(faceAllowed);
    return new CaeCoordSysFace(transform);
  }
  // A null written as "cartesian" at the identity reads back as null again.
  if (transform.IsIdentity(0.0)) return nullptr;
  return new CaeCoordSysCartesian(transform);
}

CaeFunc* dbConstantFunction(int type, const AttLbcDescript& descriptor, const CaeCoordSys* coordSys,
                            const CaeVector& value) {
  CaeString display;
  CadLbcTypeName(display, type);
  // All-zero coordinate coefficients make the function constant; its one defining value is
  // `value`.
  const int constant[3] = {0, 0, 0};
  auto function =
      std::make_unique<CaeFuncCoordLinear>(new CaeFuncVariable(display, descriptor.Dimension()), coordSys, constant);
  function->SetDefiningValuesVec(1, &value, nullptr, nullptr, nullptr);
  // The unique_ptr frees the function if setting its values throws.
  return function.release();
}

CaepLbcEnt::CaepLbcEnt() : Runtime(DbLbcEmpty{}, nullptr, nullptr, nullptr, nullptr, nullptr) {}

CaepLbcEnt::CaepLbcEnt(int colorIndex, double scale, const AttLbcDescript* descriptor, AcTopoRef* ref,
                       CaeFunc* function, CaeCoordSys* coordSys, const AttLbcComponents* components)
    : Runtime(descriptor, colorIndex, ref ? ref->GetKey() : nullptr, scale, descriptor, ref, function, coordSys,
              components) {}

CaepLbcEnt::~CaepLbcEnt() = default;

void CaepLbcEnt::ResolveTopoRef() {
  CaeTopoRef* ref = ResolveTopology(*this);
  // The face system gets the reference only when resolution produced one.
  if (auto* face = dynamic_cast<CaeCoordSysFace*>(AttLbc::CoordSys()); face && ref) face->SetTopoRef(ref);
  recordGraphicsModified(true);
}

void CaepLbcEnt::BuildValueFunction(int type, const CaeVector& value, const int components[6], CaeCoordSys* coordSys) {
  // Owned from the start, so a failed descriptor check or function build does not leak the system.
  std::unique_ptr<CaeCoordSys> owned(coordSys);
  const AttLbcDescript* descriptor = DescriptorOf(type);
  CaeFunc* function = dbConstantFunction(type, *descriptor, owned.get(), value);
  SetCoordSys(owned.release());
  SetFreeComponents(components);
  SetDescriptor(descriptor);
  SetType(type);
  SetCategory(descriptor->kind);
  SetFunction(function);
  SetDataVersion(kLbcRecordVersion);
}

void CaepLbcEnt::FileRecord(DbFields& fields, int version) {
  // The function is constant, so its value at the origin is the value everywhere; on reading it is
  // overwritten.
  CaeVector value = EvaluateVecAtPointLocal(CaeVector());
  DbFiledKey filedKey;
  AmiObjectKey* writtenKey = TopoKey();
  Adesk::Int16 flags[6];
  for (int i = 0; i < 6; ++i) flags[i] = static_cast<Adesk::Int16>(AttLbc::FreeComponents()[i]);
  const CaeCoordSys* coordSys = AttLbc::CoordSys();
  CaeString kind = coordSys ? coordSys->KindName() : "cartesian";
  CaeTransform transform = coordSys ? coordSys->GetTransform() : CaeTransform();

  const DbRecordHead head = FileRecordHead(fields, version);
  fields.Vector(value);
  // Reading fills the filed key's slot; writing sends the entity's own key.
  fields.Key(fields.Reading() ? filedKey.Slot() : writtenKey);
  const int filedFlags = version >= kLbcVersionSixFlags ? 6 : 3;
  for (int i = 0; i < filedFlags; ++i) fields.Int16(flags[i]);
  fields.String(kind);
  fields.Transform(transform);
  if (!fields.Reading()) return;

  // Everything was read: check, then apply.
  const AttLbcDescript* descriptor = DescriptorOf(head.type);
  CAE_CHECK(isLbcEntType(*descriptor));
  int components[6];
  // For example, an older record with the three flags {1,0,1} becomes {1,0,1,1,1,1}.
  for (int i = 0; i < 6; ++i) components[i] = i < filedFlags ? flags[i] : 1;
  std::unique_ptr<CaeCoordSys> readSys(dbCoordSysOfKind(kind, transform, true));
  BuildValueFunction(head.type, value, components, readSys.release());
  ApplyRecordHead(head, version, head.type);
  AdoptFiledKey(filedKey.Release());
}

void CaepLbcEnt::MarkEngineErased(bool erasing) {
  if (erasing)
    MarkAsErased();
  else
    MarkAsNotErased();
}
