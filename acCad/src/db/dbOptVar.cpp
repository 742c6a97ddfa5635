/*
 * Keeps a design variable in the drawing and ties it to one part-modeller parameter through a
 * parameter key the variable owns. File writes the variable's fields and then the key, as the
 * modeller's own key data in DWG and as kind, part id and name in DXF. Read takes every field and
 * the key before applying any of them, then lists the variable with the drawing's control.
 * ApplyValue pushes a new value to the part through the CAD interface and restores the old one
 * when refused.
 */
#include "db/dbOptVar.h"

#include <new>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "arx/dbdatabase.h"
#include "cadInterface/CadInterface.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbOpen.h"
#include "mcad/amikey.h"
#include "mcad/amiparam.h"
#include "topo/acTopoUtil.h"
#include "util/acObjKey.h"
#include "util/acPost.h"

namespace {

// Records from this version on carry the unit type and text.
constexpr int kUnitRecordVersion = 300;
// DXF group of the parameter's part (null for a global); kind and name travel as Int32 and String.
constexpr int kDxfKeyPart = 330;

void releaseParamKey(AmiParamKey*& key) {
  // Unbinding comes before releasing, and the pointer is nulled, so a second call on the same
  // pointer does nothing.
  if (!key) return;
  key->unbind();
  key->release();
  key = nullptr;
}

// Writes a key that must not be null; reads one (owned by the caller) that must name something.
AmiParamKey* fileKey(DbFields& fields, AmiParamKey* key, AcDbDatabase* database) {
  // Writing returns the key it was given; reading returns a new key the caller takes over.
  if (!fields.Reading()) {
    CAE_CHECK(key != nullptr);
    if (AcDbDwgFiler* dwg = fields.DwgFiler()) {
      CAE_CHECK(amiWriteKey(dwg, key) == Ami::eOk);
      return key;
    }
    // DXF carries the key as its kind, its part id on group kDxfKeyPart (null for a global
    // parameter) and its name.
    Adesk::Int32 type = Ami::kParamKey;
    fields.Int32(type);
    CAE_CHECK(fields.DxfFiler()->writeObjectId(kDxfKeyPart, key->partId()) == Acad::eOk);
    CaeString name(key->name());
    fields.String(name);
    return key;
  }
  if (AcDbDwgFiler* dwg = fields.DwgFiler()) {
    AmiKey* read = nullptr;
    const AmiStatus status = amiReadKey(dwg, read);
    auto* paramKey = dynamic_cast<AmiParamKey*>(read);
    bool isNull = true;
    if (paramKey) amiIsKeyNull(paramKey, isNull);
    // A failed read, a key of another kind or a null key releases what was read and raises, so the
    // caller never receives such a key.
    if (status != Ami::eOk || !paramKey || isNull) {
      if (read) read->release();
      CAE_GENERAL_ERROR();
    }
    return paramKey;
  }
  Adesk::Int32 type = 0;
  fields.Int32(type);
  AcDbObjectId part;
  CAE_CHECK(fields.DxfFiler()->readObjectId(kDxfKeyPart, &part) == Acad::eOk);
  CaeString name;
  fields.String(name);
  CAE_CHECK(type == Ami::kParamKey && !name.IsEmpty());
  // The key is rebuilt from the database being read, the part and the name.
  return new AmiParamKey(database, part, name.Text());
}

}  // namespace

// Starts with the engine's unit text for the default unit type.
CaepOptVariable::CaepOptVariable() : unitText_(OptVariable::UnitText()) {}

CaepOptVariable::CaepOptVariable(const CaeString& name, CaeUnitType unitType) : CaeName(name), OptVariable(name) {
  UnitType(unitType);
  unitText_ = OptVariable::UnitText();
}

CaepOptVariable::CaepOptVariable(const CaeString& name, CaeUnitType unitType, double lower, double upper,
                                 AmiParamKey* key, int)
    : CaeName(name), OptVariable(name) {
  // The unit type is set before the text is taken, so unitText_ is the engine's text for the given
  // type.
  UnitType(unitType);
  SetBounds(lower, upper);
  paramKey_ = key;
  double value = 0.0;
  // The parameter's present value becomes the initial value; a failed read raises.
  CAE_CHECK(amiGetParamValue(key, value) == Ami::eOk);
  InitialValue(value);
  unitText_ = OptVariable::UnitText();
}

CaepOptVariable::~CaepOptVariable() { releaseParamKey(paramKey_); }

void CaepOptVariable::TakeKey(AmiParamKey* key) {
  // Taking the key already held must not release it.
  if (key == paramKey_) return;
  releaseParamKey(paramKey_);
  paramKey_ = key;
}

void CaepOptVariable::SetUnitText(const CaeString& text) {
  assertWriteEnabled();
  unitText_ = text;
}

int CaepOptVariable::ApplyValue(double value) {
  CAE_CHECK(paramKey_ != nullptr);
  CadInterface* cad = CadInterface::GetCurrent();
  CAE_CHECK(cad != nullptr);
  AcDbDatabase* db = database() ? database() : acWorkingDatabase();
  DbTransaction transaction(db);
  // The old value is kept so a refused write can be undone; the transaction spans the write to the
  // part.
  const double old = InitialValue();
  assertWriteEnabled();
  InitialValue(value);
  // The new value is set before the CAD interface is called with this variable; on refusal the old
  // value is put back and 0 is returned, else 1.
  const bool written = cad->SetDesignVariableValues(this);
  if (!written) InitialValue(old);
  return written;
}

Acad::ErrorStatus CaepOptVariable::subErase(Adesk::Boolean erasing) {
  // If the base erase fails, its status is passed on and the key's users are not told.
  if (Acad::ErrorStatus status = Stored::subErase(erasing); status != Acad::eOk) return status;
  acNotifyKeyErased(paramKey_, erasing ? 1 : 0);
  return Acad::eOk;
}

void CaepOptVariable::File(DbFields& fields) const {
  CAE_CHECK(!Name().IsEmpty());
  Adesk::UInt16 version = kDbDataVersion;
  CaeString name = Name();
  Adesk::Int16 unitType = static_cast<Adesk::Int16>(UnitType());
  CaeString unitText = unitText_;
  double lower = 0.0, upper = 0.0;
  Bounds(lower, upper);
  double value = InitialValue();
  Adesk::Int16 current = IsMarkedAsCurrent() ? 1 : 0;
  // This field order is the order Read expects; the key goes last.
  fields.UInt16(version);
  fields.String(name);
  fields.Int16(unitType);
  fields.String(unitText);
  fields.Double(lower);
  fields.Double(upper);
  fields.Double(value);
  fields.Int16(current);
  fileKey(fields, paramKey_, database());
}

void CaepOptVariable::Read(DbFields& fields) {
  Adesk::UInt16 version = 0;
  CaeString name, unitText;
  Adesk::Int16 unitType = 0, current = 0;
  double lower = 0.0, upper = 0.0, value = 0.0;
  fields.UInt16(version);
  CAE_CHECK(version <= kDbDataVersion);
  fields.String(name);
  fields.Int16(unitType);
  // Records below version 300 hold no unit text and are applied with unit type 0 and an empty
  // text; only newer ones have their unit type range-checked.
  const bool withUnit = version >= kUnitRecordVersion;
  if (withUnit) {
    CAE_CHECK(unitType >= 0 && unitType < CaeUtCount);
    fields.String(unitText);
  }
  fields.Double(lower);
  fields.Double(upper);
  fields.Double(value);
  fields.Int16(current);
  AmiParamKey* key = fileKey(fields, nullptr, database());

  // Everything was read: apply.
  Name(name);
  UnitType(withUnit ? static_cast<CaeUnitType>(unitType) : static_cast<CaeUnitType>(0));
  unitText_ = unitText;
  SetBounds(lower, upper);
  InitialValue(value);
  if (current != 0)
    MarkAsCurrent();
  else
    MarkAsNotCurrent();
  // TakeKey releases the key held before, so a second read (undo, redo) keeps only the new one.
  TakeKey(key);
  dbFollowErasedState(*this, *this);
  // Listed once, by the control of the drawing being read.
  if (CaepAnlControl* control = dbControlOf(database())) {
    // The variable must already have an id to be listed.
    CAE_CHECK(!objectId().isNull());
    control->RegisterId(DbStoredKind::OptVariable, objectId());
  }
}

// ---- services -----------------------------------------------------------------------------------

OptVariable* CaepAnlControl::NewOptVariable(const CaeString& name) {
  // A name the control refuses gives null and creates nothing; otherwise the new variable is
  // posted and the callback adds it to the control.
  if (!AcceptsNewName(DbStoredKind::OptVariable, name)) return nullptr;
  return dbPost(std::make_unique<CaepOptVariable>(name, static_cast<CaeUnitType>(0)),
                [this](OptVariable& variable) { AddOptVariable(&variable); });
}

void dbOptVarCollectUsingParts(const AmiParamKey* key, std::vector<AmiObjectKey*>& parts) {
  AmiObjectKey* part = nullptr;
  // When no containing part is found, the parts are looked for among the parameter's users
  // instead.
  if (amiGetContainingPart(key, part) != Ami::eOk || !part) {
    acReleaseKey(&part);
    int count = 0;
    AmiKey** users = nullptr;
    CAE_CHECK(amiGetParamUsers(key, count, users) == Ami::eOk);
    for (int i = 0; i < count; ++i) {
      // A user that is itself a parameter is followed recursively.
      if (auto* parameter = dynamic_cast<AmiParamKey*>(users[i])) {
        dbOptVarCollectUsingParts(parameter, parts);
      } else if (auto* user = dynamic_cast<AmiObjectKey*>(users[i])) {
        // A part that uses the parameter directly.
        bool listed = false;
        for (AmiObjectKey* collected : parts) {
          bool equivalent = false;
          CAE_CHECK(amiAreKeysEquivalent(collected, user, equivalent) == Ami::eOk);
          listed = listed || equivalent;
        }
        if (!listed) {
          parts.push_back(user);
          // Nulling the slot hands the key over to parts, so it is not released below.
          users[i] = nullptr;
        }
      }
      // Each user key not moved into parts is released when releasable, and the array itself is
      // freed.
      if (users[i] && users[i]->isReleasable()) users[i]->release();
    }
    delete[] users;
    return;
  }
  // A part already collected under an equivalent key is released rather than added twice.
  for (AmiObjectKey* collected : parts) {
    bool equivalent = false;
    CAE_CHECK(amiAreKeysEquivalent(collected, part, equivalent) == Ami::eOk);
    if (equivalent) {
      acReleaseKey(&part);
      return;
    }
  }
  parts.push_back(part);
}

void dbOptVarFillUnitText(OptVariable* variable) {
  auto* stored = dynamic_cast<CaepOptVariable*>(variable);
  // Only a stored variable with an empty text is filled; the qualified call takes the engine's
  // text for its unit type, not the stored text.
  if (!stored || !stored->UnitText().IsEmpty()) return;
  stored->SetUnitText(stored->OptVariable::UnitText());
}
