/*
 * Turns condition requests into drawing entities for loads, restraints, model-level loads, the
 * model temperature, convection and heat generation. Each kind follows the same path. An input
 * check prints the first refusal and answers 0 or null. A builder makes the entity open and not
 * current. An attach step joins a set, ties topology conditions to their reference and key, and
 * marks the entity current. The command then names and closes it. Pick variants ask for geometry
 * only after the input passes, and edits build a replacement in the old set on the old geometry,
 * then erase the old entity.
 */
#include "lbc/acLbcCmd.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "amg/CaeCoordSys.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeTransform.h"
#include "amg/CaeUnit.h"
#include "arx/aced.h"
#include "arx/acutads.h"
#include "arx/adscodes.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadApplication.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "db/dbBaseLbc.h"
#include "db/dbControl.h"
#include "db/dbLbc.h"
#include "db/dbLbcConv.h"
#include "db/dbLbcHtGen.h"
#include "db/dbModelLbc.h"
#include "db/dbModelTemp.h"
#include "db/dbOpen.h"
#include "fea/AttCodes.h"
#include "fea/AttValueRules.h"
#include "fea/CaeFunc.h"
#include "topo/acTopoRef.h"
#include "topo/acTopoUtil.h"
#include "util/acSelect.h"

namespace {

// ---- checks of what the user typed ----

bool acColourOk(int colour) {
  // Both ends are accepted: 0 and 256 pass, while -1 or 257 print the refusal.
  if (colour >= 0 && colour <= 256) return true;
  acutPrintf("\nInvalid condition colour %d: give a colour index from 0 to 256.", colour);
  return false;
}

bool acScaleOk(double scale) {
  // std::isfinite rejects NaN and both infinities before the sign test, so NaN, 0.0 and -1.0 are
  // all refused.
  if (std::isfinite(scale) && scale > 0.0) return true;
  acutPrintf("\nInvalid symbol scale: give a number greater than 0.");
  return false;
}

// A number the user typed and the unit type it is in (native units).
struct Typed {
  // Checked against the limit of its unit type, not compared with other numbers.
  double value;
  // A unit type code such as CaeUtTemperature or a descriptor's Dimension(), read by
  // AttConditionValueProblem.
  int unitType;
};

// The pages refuse what breaks the rule where it is typed; this is the last gate, for callers of
// the commands that typed nothing (scripts of the test modules, other programs).
bool acNumbersOk(std::initializer_list<Typed> numbers) {
  for (const Typed& number : numbers) {
    // A number with no problem reported moves on; the first one with a problem prints a single
    // message and stops the check.
    if (AttConditionValueProblem(number.unitType, number.value).empty()) continue;
    acutPrintf(
        "\nInvalid condition value: every value and temperature must be a finite number of size at most "
        "%g in SI units.",
        kAttMaxConditionValue);
    return false;
  }
  return true;
}

bool acTableOk(AttTempList* table, int valueType) {
  if (!table) return true;
  for (AttTableTempValue* row : *table)
    if (!acNumbersOk({{row->Temp(), CaeUtTemperature}, {row->Value(), valueType}})) return false;
  return true;
}

bool acCommonOk(const CaeString& name, int colour, double scale, std::initializer_list<Typed> numbers) {
  // && short-circuits: the numbers are only checked once name, colour and scale have passed, so at
  // most one refusal is printed.
  return acSymbolInputOk(name, colour, scale) && acNumbersOk(numbers);
}

// Printed for a type that has a descriptor but belongs to another operation, such as a convection
// type given to acCreateLbc.
void acRefuseType(int type) { acutPrintf("\nCondition type %d cannot be made by this operation.", type); }

// The descriptor of a type; none is a consistency check.
const AttLbcDescript* acDescriptorOf(int type) {
  // No current interface and a type the interface does not know lead to the same consistency
  // check.
  CadInterface* cad = CadInterface::GetCurrent();
  const AttLbcDescript* descriptor = cad ? cad->FindLbcDescript(type) : nullptr;
  if (!descriptor) CAE_GENERAL_ERROR();
  return descriptor;
}

// Loads, restraints and model-level loads: not the model temperature, convection or heat generation,
// which have operations of their own.
bool acIsLbcType(const AttLbcDescript& descriptor) {
  // Example: a model temperature descriptor is refused by kind, and a convection one by its type,
  // even though both have descriptors.
  return descriptor.kind != AttKindModelTemp && descriptor.type != AttCode::FaceConvection &&
         descriptor.type != AttCode::VolumetricHeatFlow;
}

// The entity of a condition's engine part: they are one object.
CaepBaseLbcEnt* acEntityOf(AttBaseLbc* condition) {
  // The cast fails only if the engine object is not part of an entity, which is treated as a
  // consistency check.
  auto* entity = dynamic_cast<CaepBaseLbcEnt*>(condition);
  if (!entity) CAE_GENERAL_ERROR();
  return entity;
}

// What an edit must not do: change the condition's kind, or act on a condition that no set holds
// (its replacement would belong nowhere) or whose geometry is missing (it would have none).
bool acEditAllowed(AttBaseLbc* old, const AttLbcDescript& descriptor) {
  // Comparing kinds, not types, lets an edit turn one load type into another of the same kind,
  // with the new type's descriptor.
  if (!old->Descriptor() || old->Descriptor()->kind != descriptor.kind) {
    acutPrintf("\nAn edit cannot change the kind of a condition (load, restraint or model-level load).");
    return false;
  }
  // The geometry test comes after the kind test, so an edit that changes kind on missing geometry
  // reports the kind first.
  if (acEntityOf(old)->GeometryMissing()) {
    acutPrintf("\nThe geometry of this condition is missing; it can be edited once the geometry is back.");
    return false;
  }
  // The set is read again by the edit operations and passed to acJoinSet; without one the
  // replacement would join the current set instead.
  if (!old->Case()) {
    acutPrintf("\nThe condition belongs to no load or restraint set and cannot be edited.");
    return false;
  }
  return true;
}

// Reads exactly three doubles; null gives the default vector.
CaeVector acValueOf(const double* values) { return values ? CaeVector(values[0], values[1], values[2]) : CaeVector(); }

// Reads exactly six flags; null keeps the default components.
AttLbcComponents acComponentsOf(const int* flags) {
  AttLbcComponents components;
  if (flags)
    for (int i = 0; i < 6; ++i) components.flag[i] = flags[i];
  return components;
}

// The condition's own copy of the caller's system; none for global axes (null or a cartesian
// system at the identity), as the entity reads them back from its record. A face system lies on
// the condition's face.
std::unique_ptr<CaeCoordSys> acOwnCoordSys(const CaeCoordSys* given, AcTopoRef* ref) {
  // A global system is not cloned, so the entity stores no system of its own and reads global axes
  // from its record.
  if (dbIsGlobalAxes(given)) return nullptr;
  std::unique_ptr<CaeCoordSys> own(given->Clone());
  // Only a face system is tied to the reference; for a model-level load the reference is null.
  if (own->GetInfo() == CaeCoordSysFace::Info)
    if (auto* face = dynamic_cast<CaeCoordSysFace*>(own.get())) face->SetTopoRef(ref);
  return own;
}

// The value function: the value vector, constant over the condition's coordinate system, in the
// unit of the type's descriptor.
std::unique_ptr<CaeFunc> acValueFunction(const AttLbcDescript& descriptor, const CaeVector& value,
                                         const CaeCoordSys* coordSys) {
  // Static so the array outlives this call; it is passed by pointer to the function.
  static const int kNoCoordinates[3] = {0, 0, 0};
  CaeString name;
  // The variable is named after the condition type and carries the descriptor's dimension, so the
  // value is in that type's unit.
  CadLbcTypeName(name, descriptor.type);
  auto function =
      std::make_unique<CaeFuncCoordLinear>(new CaeFuncVariable(name, descriptor.Dimension()), coordSys, kNoCoordinates);
  // A single defining value makes the function constant over the coordinate system.
  function->SetDefiningValuesVec(1, &value, nullptr, nullptr, nullptr);
  return function;
}

// The drawing's reference of picked or given geometry; none is a consistency check.
AcTopoRef* acReferenceOf(AcBrEntity* entity) {
  // A null entity is a consistency check too, which is how acCreateLbc answers a topology type
  // given without geometry.
  AcTopoRef* ref = entity ? acTopoRefFromBrEntity(entity) : nullptr;
  if (!ref) CAE_GENERAL_ERROR();
  return ref;
}

// A new entity joins a set (null: the current one of its kind), which posts it to the drawing.
// An entity the set did not post is not the drawing's: it is deleted here.
template <class Entity>
Entity* acJoinSet(Entity* entity, AttLbcCase* set) {
  // The unique_ptr deletes the entity on any exit until the set has posted it.
  std::unique_ptr<Entity> pending(entity);
  try {
    if (set)
      entity->Condition().AddToCase(set);
    else
      entity->Condition().AddToCurrentCase();
  } catch (...) {
    // Once posted, the drawing owns the entity, so deleting it here would leave the database with
    // a freed object.
    if (!entity->objectId().isNull()) pending.release();
    throw;
  }
  // This throws while pending still owns the entity, so an unposted entity is deleted during
  // unwinding.
  if (entity->objectId().isNull()) CAE_GENERAL_ERROR();
  return pending.release();
}

// Attaches a posted entity to its reference and binds it to the reference's key.
template <class Entity>
void acAttach(Entity* entity, AcTopoRef* ref) {
  // Called after the set has posted the entity, because binding uses the entity as a database
  // object.
  ref->AddAttribute(entity);
  acBindObjectToKey(entity->TopoKey(), entity);
}

// `add` decides which curve a row goes to: acAddFilm for convection, acAddHeat for heat
// generation; rows are added in list order.
void acCopyTable(AttTempList* table, void (*add)(AttBaseLbc&, double, double), AttBaseLbc& condition) {
  if (!table) return;
  for (AttTableTempValue* row : *table) add(condition, row->Temp(), row->Value());
}

// Names the new condition, closes it and erases the old one through the caller's open object.
template <class Entity>
void acFinishReplacement(Entity* entity, AttBaseLbc* old, const CaeString& name) {
  // The replacement takes the old condition's current mark only if the old one had it; it was
  // built not current.
  entity->Condition().Name(name);
  if (old->IsMarkedAsCurrent()) entity->Condition().MarkAsCurrent();
  // The new entity is closed before the old one is erased, so only one of them is ever open for
  // write here.
  entity->close();
  AcDbEntity* replaced = acEntityOf(old);
  dbWriteEnable(*replaced);  // listing opens conditions for read
  // erase(true) marks the old entity erased; any status other than eOk is a consistency check.
  CAE_CHECK(replaced->erase(true) == Acad::eOk);
}

// A topology condition's reference for its replacement; the old one's.
AcTopoRef* acOldReference(CaeAttrib* old) {
  // Convection, heat generation and topology loads all reuse this reference, so the replacement
  // sits on the same geometry.
  auto* ref = dynamic_cast<AcTopoRef*>(old->GetTopoRef());
  if (!ref) CAE_GENERAL_ERROR();
  return ref;
}

}  // namespace

bool acSymbolInputOk(const CaeString& name, int colour, double scale) {
  // The cast avoids a signed and unsigned comparison; the name is checked before the colour and
  // the scale.
  if (name.Length() > static_cast<std::size_t>(kDbMaxStoredNameLength)) {
    acutPrintf("\nThe name may have at most %d characters.", kDbMaxStoredNameLength);
    return false;
  }
  return acColourOk(colour) && acScaleOk(scale);
}

// ---- picking ----

int acAskPickType(int vertexAllowed, int edgeAllowed, int faceAllowed, int objectAllowed, int* pickKind) {
  // Counts the nonzero flags; with vertex and face allowed, allowed is 2 and the user is asked.
  const int allowed = (vertexAllowed != 0) + (edgeAllowed != 0) + (faceAllowed != 0) + (objectAllowed != 0);
  if (allowed == 0) CAE_GENERAL_ERROR();
  if (allowed == 1) {
    *pickKind = vertexAllowed ? kPickVertex : edgeAllowed ? kPickEdge : faceAllowed ? kPickFace : kPickSolid;
    return 1;
  }
  char prompt[128];
  // With vertex and face allowed the prompt reads "Enter Pick Type (3 = vertex, 1 = face, ): ".
  std::snprintf(prompt, sizeof prompt, "Enter Pick Type (%s%s%s%s): ", vertexAllowed ? "3 = vertex, " : "",
                edgeAllowed ? "2 = edge, " : "", faceAllowed ? "1 = face, " : "", objectAllowed ? "0 = object, " : "");
  // Any kind 0..3 is taken, offered or not; ESC or the end of the input ends the creation.
  *pickKind = -1;
  // Resetting to -1 before each ask means an answer that writes no value keeps the loop asking.
  while (*pickKind < kPickSolid || *pickKind > kPickVertex) {
    *pickKind = -1;
    if (acedGetInt(prompt, pickKind) == RTCAN) {
      *pickKind = -1;
      return 0;
    }
  }
  return 1;
}

AcBrEntity* acPickLbcTopology(int type, int* pickKind) {
  if (!CadCurrentDocControl()) CAE_GENERAL_ERROR();
  const AttLbcDescript* descriptor = acDescriptorOf(type);
  // The descriptor's four flags decide which kinds are offered.
  if (!acAskPickType(descriptor->vertexAllowed, descriptor->edgeAllowed, descriptor->faceAllowed,
                     descriptor->objectAllowed, pickKind))
    return nullptr;
  // A null answer from the pick is passed through, and the creation ends without making anything.
  return acPickTopology(*pickKind, 1);
}

// ---- loads, restraints and model-level loads ----

CaepLbcEnt* acNewLbcEnt(int colour, double scale, int type, const CaeVector& value, AcTopoRef* ref,
                        const AttLbcComponents& components, const CaeCoordSys* coordSys) {
  const AttLbcDescript* descriptor = acDescriptorOf(type);
  // The system is cloned before the function is built, because the function is defined over the
  // condition's own system.
  std::unique_ptr<CaeCoordSys> own = acOwnCoordSys(coordSys, ref);
  std::unique_ptr<CaeFunc> function = acValueFunction(*descriptor, value, own.get());
  // The entity takes the function and the system; until this line the unique_ptrs free them if a
  // step throws.
  auto* entity = new CaepLbcEnt(colour, scale, descriptor, ref, function.release(), own.release(), &components);
  // Left not current until it is posted and attached; the attach step marks it current.
  entity->Condition().MarkAsNotCurrent();
  return entity;
}

CaepModelLbcEnt* acNewModelLbcEnt(int colour, double scale, int type, const CaeVector& value,
                                  const AttLbcComponents& components, const CaeCoordSys* coordSys) {
  const AttLbcDescript* descriptor = acDescriptorOf(type);
  std::unique_ptr<CaeCoordSys> own = acOwnCoordSys(coordSys, nullptr);
  std::unique_ptr<CaeFunc> function = acValueFunction(*descriptor, value, own.get());
  auto* entity = new CaepModelLbcEnt(colour, scale, descriptor, function.release(), own.release(), &components);
  entity->Condition().MarkAsNotCurrent();
  return entity;
}

CaepLbcEnt* acAttachNewLbcEnt(int colour, double scale, int type, const CaeVector& value, AcTopoRef* ref,
                              const AttLbcComponents& components, const CaeCoordSys* coordSys) {
  // Null set: the entity joins the current set of its kind.
  CaepLbcEnt* entity = acJoinSet(acNewLbcEnt(colour, scale, type, value, ref, components, coordSys), nullptr);
  // Attaching needs the posted entity, so it follows acJoinSet.
  acAttach(entity, ref);
  entity->Condition().MarkAsCurrent();
  return entity;
}

CaepModelLbcEnt* acAttachNewModelLbcEnt(int colour, double scale, int type, const CaeVector& value,
                                        const AttLbcComponents& components, const CaeCoordSys* coordSys) {
  // A model-level load has no reference, so there is no attach or key binding.
  CaepModelLbcEnt* entity = acJoinSet(acNewModelLbcEnt(colour, scale, type, value, components, coordSys), nullptr);
  entity->Condition().MarkAsCurrent();
  return entity;
}

namespace {

// The checks every create and edit of a load, restraint or model-level load runs first.
const AttLbcDescript* acLbcInputOk(const CaeString& name, int colour, double scale, int type, const double* values) {
  // The type is tested before any number, so a refused type prints only the type message.
  const AttLbcDescript* descriptor = acDescriptorOf(type);
  if (!acIsLbcType(*descriptor)) {
    acRefuseType(type);
    return nullptr;
  }
  // Null values give a zero vector, which passes the number checks.
  const CaeVector value = acValueOf(values);
  const int unit = descriptor->Dimension();
  // All three components are checked in the descriptor's unit; the first bad one refuses all.
  if (!acCommonOk(name, colour, scale, {{value[0], unit}, {value[1], unit}, {value[2], unit}})) return nullptr;
  return descriptor;
}

void acCreateCheckedLbc(const CaeString& name, int colour, double scale, const AttLbcDescript& descriptor,
                        const int* flags, const double* values, const CaeCoordSys* coordSys, AcBrEntity* entity) {
  const CaeVector value = acValueOf(values);
  const AttLbcComponents components = acComponentsOf(flags);
  // Model-level loads ignore `entity`, so null geometry is allowed for them.
  if (descriptor.kind == AttKindModelLoad) {
    CaepModelLbcEnt* made = acAttachNewModelLbcEnt(colour, scale, descriptor.type, value, components, coordSys);
    made->Condition().Name(name);
    made->close();
    return;
  }
  // A null `entity` here is a consistency check through acReferenceOf.
  CaepLbcEnt* made =
      acAttachNewLbcEnt(colour, scale, descriptor.type, value, acReferenceOf(entity), components, coordSys);
  made->Condition().Name(name);
  made->close();
}

}  // namespace

int acCreateLbc(const CaeString& name, int colour, double scale, int type, const int* flags, const double* values,
                const CaeCoordSys* coordSys, AcBrEntity* entity) {
  // The checks run before anything is built, so a refusal leaves the drawing unchanged.
  const AttLbcDescript* descriptor = acLbcInputOk(name, colour, scale, type, values);
  if (!descriptor) return 0;
  acCreateCheckedLbc(name, colour, scale, *descriptor, flags, values, coordSys, entity);
  return 1;
}

int acCreateLbcByPick(const CaeString& name, int colour, double scale, int type, const int* flags, const double* values,
                      const CaeCoordSys* coordSys) {
  const AttLbcDescript* descriptor = acLbcInputOk(name, colour, scale, type, values);
  if (!descriptor) return 0;
  AcBrEntity* entity = nullptr;
  // Only topology types pick; pickKind is filled but not used after the pick.
  if (descriptor->kind != AttKindModelLoad) {
    int pickKind = -1;
    entity = acPickLbcTopology(type, &pickKind);
    if (!entity) return 0;
  }
  acCreateCheckedLbc(name, colour, scale, *descriptor, flags, values, coordSys, entity);
  return 1;
}

int acEditLbc(AttBaseLbc* old, const CaeString& name, int colour, double scale, int type, const int* flags,
              const double* values, const CaeCoordSys* coordSys) {
  // A null `old` is a consistency check, not a refusal.
  if (!old) CAE_GENERAL_ERROR();
  const AttLbcDescript* descriptor = acLbcInputOk(name, colour, scale, type, values);
  // The input checks run before the edit checks, so a bad value is reported even for an uneditable
  // condition.
  if (!descriptor || !acEditAllowed(old, *descriptor)) return 0;
  const CaeVector value = acValueOf(values);
  const AttLbcComponents components = acComponentsOf(flags);
  // The replacement joins the old condition's set, not the current one.
  AttLbcCase* set = old->Case();
  // The engine class decides which builder is used; any other class is a consistency check.
  if (old->GetInfo() == AttLbc::Info) {
    AcTopoRef* ref = acOldReference(dynamic_cast<AttLbc*>(old));
    // The new values are built on the old reference, so an edit cannot move a condition to other
    // geometry.
    CaepLbcEnt* made = acJoinSet(acNewLbcEnt(colour, scale, type, value, ref, components, coordSys), set);
    acAttach(made, ref);
    acFinishReplacement(made, old, name);
    return 1;
  }
  if (old->GetInfo() == AttModelLbc::Info) {
    // Model-level loads skip acAttach because they have no reference.
    CaepModelLbcEnt* made = acJoinSet(acNewModelLbcEnt(colour, scale, type, value, components, coordSys), set);
    acFinishReplacement(made, old, name);
    return 1;
  }
  CAE_GENERAL_ERROR();
}

// ---- model temperature ----

CaepModelTempEnt* acNewModelTempEnt(int colour, double scale, double modelTemperature, double referenceTemperature) {
  // The descriptor always comes from the body temperature code; the type is not a parameter.
  const AttLbcDescript* descriptor = acDescriptorOf(ToAttType(AttCode::BodyTemperature));
  // Built with no reference: the model temperature lies on no geometry.
  auto* entity = new CaepModelTempEnt(colour, scale, descriptor, nullptr, modelTemperature, referenceTemperature);
  entity->Condition().MarkAsNotCurrent();
  return entity;
}

CaepModelTempEnt* acAttachNewModelTempEnt(int colour, double scale, double modelTemperature,
                                          double referenceTemperature) {
  CaepModelTempEnt* entity =
      acJoinSet(acNewModelTempEnt(colour, scale, modelTemperature, referenceTemperature), nullptr);
  entity->Condition().MarkAsCurrent();
  return entity;
}

AttModelTemp* acCreateModelTemp(const CaeString& name, int colour, double scale, double modelTemperature,
                                double referenceTemperature, int /*extra*/) {
  // Forwards all but the last argument.
  return acCreateModelTempDefault(name, colour, scale, modelTemperature, referenceTemperature);
}

AttModelTemp* acCreateModelTempDefault(const CaeString& name, int colour, double scale, double modelTemperature,
                                       double referenceTemperature) {
  // The result is unused; the lookup only makes a missing descriptor a consistency check before
  // the input is checked.
  acDescriptorOf(ToAttType(AttCode::BodyTemperature));
  if (!acCommonOk(name, colour, scale,
                  {{modelTemperature, CaeUtTemperature}, {referenceTemperature, CaeUtTemperature}}))
    return nullptr;
  // The wait cursor is shown while the entity is built and closed.
  CadWaitCursor wait;
  CaepModelTempEnt* entity = acAttachNewModelTempEnt(colour, scale, modelTemperature, referenceTemperature);
  entity->Condition().Name(name);
  entity->close();
  return entity;
}

int acEditModelTemp(AttModelTemp* old, const CaeString& name, int colour, double scale, double modelTemperature,
                    double referenceTemperature) {
  if (!old) CAE_GENERAL_ERROR();
  const AttLbcDescript* descriptor = acDescriptorOf(ToAttType(AttCode::BodyTemperature));
  // Both temperatures are checked in temperature units; the edit checks come only after they pass.
  if (!acCommonOk(name, colour, scale,
                  {{modelTemperature, CaeUtTemperature}, {referenceTemperature, CaeUtTemperature}}) ||
      !acEditAllowed(old, *descriptor))
    return 0;
  CadWaitCursor wait;
  // The replacement joins the old condition's set.
  CaepModelTempEnt* made =
      acJoinSet(acNewModelTempEnt(colour, scale, modelTemperature, referenceTemperature), old->Case());
  // The nodal temperatures go with the condition, now owned by the new one.
  if (old->GetFDesc()) made->SetFDesc(old->GetFDesc());
  // Each nodal temperature is copied with the new entity as owner, and the copies are added before
  // the old condition is erased.
  for (AttFlbc* nodal = old->FirstFlbc(); nodal; nodal = old->NextFlbc()) made->AddFlbc(new AttFlbc(*nodal, made));
  // The source is copied too, so the replacement keeps all of the old condition's data except what
  // the user typed.
  made->SetSource(old->Source());
  acFinishReplacement(made, old, name);
  return 1;
}

// ---- convection ----

namespace {

// dynamic_cast to a reference throws std::bad_cast if the condition is not a convection.
void acAddFilm(AttBaseLbc& condition, double temperature, double value) {
  dynamic_cast<AttLbcConv&>(condition).AddFilmValue(temperature, value);
}

void acAddHeat(AttBaseLbc& condition, double temperature, double value) {
  dynamic_cast<AttLbcHgen&>(condition).AddHGenValue(temperature, value);
}

// The checks of a convection or heat generation: its own type only, then the numbers.
const AttLbcDescript* acThermalInputOk(const CaeString& name, int colour, double scale, int type, AttCode own,
                                       std::initializer_list<Typed> numbers, int tableType, AttTempList* table) {
  const AttLbcDescript* descriptor = acDescriptorOf(type);
  // The descriptor is looked up before the type test, so an unknown type is a consistency check
  // rather than a refusal.
  if (type != ToAttType(own)) {
    acRefuseType(type);
    return nullptr;
  }
  // The table rows are checked only after the scalar numbers and the name, colour and scale have
  // passed.
  if (!acCommonOk(name, colour, scale, numbers) || !acTableOk(table, tableType)) return nullptr;
  return descriptor;
}

const AttLbcDescript* acConvInputOk(const CaeString& name, int colour, double scale, int type, double film,
                                    double ambient, AttTempList* table) {
  // The film coefficient is checked in film units and the ambient in temperature units; table
  // values use film units.
  return acThermalInputOk(name, colour, scale, type, AttCode::FaceConvection,
                          {{film, CaeUtFilmCoefficient}, {ambient, CaeUtTemperature}}, CaeUtFilmCoefficient, table);
}

const AttLbcDescript* acHtGenInputOk(const CaeString& name, int colour, double scale, int type, double value,
                                     AttTempList* table) {
  // One scalar and the table values, all in heat generation units.
  return acThermalInputOk(name, colour, scale, type, AttCode::VolumetricHeatFlow, {{value, CaeUtHeatGeneration}},
                          CaeUtHeatGeneration, table);
}

}  // namespace

CaepLbcConvEnt* acNewConvEnt(int colour, double scale, int type, int constant, AcTopoRef* ref, double filmCoefficient,
                             double ambientTemperature, AttTempList* table) {
  const AttLbcDescript* descriptor = acDescriptorOf(type);
  // The constant flag and the table are set after construction and before the entity is posted.
  auto* entity = new CaepLbcConvEnt(colour, scale, descriptor, ref, filmCoefficient, ambientTemperature);
  entity->Constant(constant);
  // A null table adds no rows.
  acCopyTable(table, &acAddFilm, entity->Condition());
  entity->Condition().MarkAsNotCurrent();
  return entity;
}

CaepLbcConvEnt* acAttachNewConvEnt(int colour, double scale, int type, int constant, AcTopoRef* ref,
                                   double filmCoefficient, double ambientTemperature, AttTempList* table) {
  CaepLbcConvEnt* entity =
      acJoinSet(acNewConvEnt(colour, scale, type, constant, ref, filmCoefficient, ambientTemperature, table), nullptr);
  // Attached only after posting, as for loads.
  acAttach(entity, ref);
  entity->Condition().MarkAsCurrent();
  return entity;
}

int acCreateConv(const CaeString& name, int colour, double scale, int type, int constant, double filmCoefficient,
                 double ambientTemperature, AttTempList* table, AcBrEntity* entity) {
  // acCreateConvByPick calls this after its own check, so a picked convection is checked twice
  // before it is built.
  if (!acConvInputOk(name, colour, scale, type, filmCoefficient, ambientTemperature, table)) return 0;
  CaepLbcConvEnt* made = acAttachNewConvEnt(colour, scale, type, constant, acReferenceOf(entity), filmCoefficient,
                                            ambientTemperature, table);
  made->Condition().Name(name);
  made->close();
  return 1;
}

int acCreateConvByPick(const CaeString& name, int colour, double scale, int type, int constant, double filmCoefficient,
                       double ambientTemperature, AttTempList* table) {
  // The input is checked before the pick, so the user is not asked for geometry that would be
  // refused.
  if (!acConvInputOk(name, colour, scale, type, filmCoefficient, ambientTemperature, table)) return 0;
  int pickKind = -1;
  AcBrEntity* entity = acPickLbcTopology(type, &pickKind);
  if (!entity) return 0;
  // The picked geometry goes through the same creation as given geometry.
  return acCreateConv(name, colour, scale, type, constant, filmCoefficient, ambientTemperature, table, entity);
}

int acEditConv(AttLbcConv* old, const CaeString& name, int colour, double scale, int type, int constant,
               double filmCoefficient, double ambientTemperature, AttTempList* table) {
  if (!old) CAE_GENERAL_ERROR();
  const AttLbcDescript* descriptor =
      acConvInputOk(name, colour, scale, type, filmCoefficient, ambientTemperature, table);
  if (!descriptor || !acEditAllowed(old, *descriptor)) return 0;
  // The replacement reuses the old reference, so the convection stays on the same face.
  AcTopoRef* ref = acOldReference(old);
  // Joins the old set; the table is copied anew into the replacement.
  CaepLbcConvEnt* made = acJoinSet(
      acNewConvEnt(colour, scale, type, constant, ref, filmCoefficient, ambientTemperature, table), old->Case());
  acAttach(made, ref);
  acFinishReplacement(made, old, name);
  return 1;
}

// ---- heat generation ----

CaepLbcHtGenEnt* acNewHtGenEnt(int colour, double scale, int type, int constant, AcTopoRef* ref, double value,
                               AttTempList* table) {
  const AttLbcDescript* descriptor = acDescriptorOf(type);
  auto* entity = new CaepLbcHtGenEnt(colour, scale, descriptor, ref, value);
  entity->Constant(constant);
  // Table rows go to the heat generation curve.
  acCopyTable(table, &acAddHeat, entity->Condition());
  entity->Condition().MarkAsNotCurrent();
  return entity;
}

CaepLbcHtGenEnt* acAttachNewHtGenEnt(int colour, double scale, int type, int constant, AcTopoRef* ref, double value,
                                     AttTempList* table) {
  // Null set: the current one of its kind.
  CaepLbcHtGenEnt* entity = acJoinSet(acNewHtGenEnt(colour, scale, type, constant, ref, value, table), nullptr);
  acAttach(entity, ref);
  entity->Condition().MarkAsCurrent();
  return entity;
}

int acCreateHtGen(const CaeString& name, int colour, double scale, int type, int constant, double value,
                  AttTempList* table, AcBrEntity* entity) {
  if (!acHtGenInputOk(name, colour, scale, type, value, table)) return 0;
  CaepLbcHtGenEnt* made = acAttachNewHtGenEnt(colour, scale, type, constant, acReferenceOf(entity), value, table);
  made->Condition().Name(name);
  made->close();
  return 1;
}

int acCreateHtGenByPick(const CaeString& name, int colour, double scale, int type, int constant, double value,
                        AttTempList* table) {
  // Checked before the pick, as for convection.
  if (!acHtGenInputOk(name, colour, scale, type, value, table)) return 0;
  int pickKind = -1;
  AcBrEntity* entity = acPickLbcTopology(type, &pickKind);
  if (!entity) return 0;
  // The input checks run again inside acCreateHtGen.
  return acCreateHtGen(name, colour, scale, type, constant, value, table, entity);
}

int acEditHtGen(AttLbcHgen* old, const CaeString& name, int colour, double scale, int type, int constant, double value,
                AttTempList* table) {
  if (!old) CAE_GENERAL_ERROR();
  const AttLbcDescript* descriptor = acHtGenInputOk(name, colour, scale, type, value, table);
  if (!descriptor || !acEditAllowed(old, *descriptor)) return 0;
  // The old reference carries the replacement, so the geometry does not change.
  AcTopoRef* ref = acOldReference(old);
  CaepLbcHtGenEnt* made = acJoinSet(acNewHtGenEnt(colour, scale, type, constant, ref, value, table), old->Case());
  acAttach(made, ref);
  acFinishReplacement(made, old, name);
  return 1;
}
