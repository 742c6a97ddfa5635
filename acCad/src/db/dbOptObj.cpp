/*
 * Implements the drawing-kept optimisation objective, whose owner model and linked analysis case
 * are held as object ids and opened for write on request. A lookup first uses the objective's own
 * drawing, else the working drawing, and answers null when the id is null, the object is not of
 * the asked class or it is marked erased. File writes the version, name, generic integer, response
 * type and mode, then a case link for frequency and load-factor responses and the generic value.
 * Read accepts older records and keeps the current case id and value when the record predates
 * them. Un-erasing re-registers the objective with its model.
 */
#include "db/dbOptObj.h"

#include <new>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "arx/acutads.h"
#include "arx/dbdatabase.h"
#include "cadInterface/CadInterface.h"
#include "db/dbCase.h"
#include "db/dbControl.h"
#include "db/dbFiling.h"
#include "db/dbOpen.h"
#include "fea/AnlResltCase.h"
#include "util/acPost.h"

namespace {

// Records above this version carry the case link and the generic value.
constexpr int kLinkRecordVersion = 200;

// Only these two responses carry a case link in the record; File and Read both test it, so
// changing it on one side shifts every later field.
bool needsCase(int responseType) { return responseType == OptFrequency || responseType == OptLoadFactor; }

}  // namespace

CaepOptObjective::CaepOptObjective() = default;

CaepOptObjective::CaepOptObjective(const CaeString& name, OptResponseType responseType, int)
    : CaeName(name.IsEmpty() ? CaeString(kDefaultName) : name), OptObjective(name, responseType) {}

CaepOptObjective::~CaepOptObjective() = default;

::OptModel* CaepOptObjective::Owner() const {
  if (ownerId_.isNull()) return nullptr;
  // An objective not yet added to a drawing resolves its owner through the working drawing.
  AcDbDatabase* db = database() ? database() : acWorkingDatabase();
  auto* model = dynamic_cast<::OptModel*>(dbOpenMember(db, ownerId_, AcDb::kForWrite));
  return model && !model->IsMarkedAsErased() ? model : nullptr;
}

void CaepOptObjective::Owner(::OptModel* model) {
  auto* object = dynamic_cast<AcDbObject*>(model);
  assertWriteEnabled();
  // A null model, or one that is not a drawing object, clears the owner link.
  ownerId_ = object ? object->objectId() : AcDbObjectId();
}

int CaepOptObjective::UseNativeUnits() const { return ResponseType() == OptVolume ? 0 : 1; }

AnlResltCase* CaepOptObjective::AnlResultCase() const {
  if (caseId_.isNull()) return nullptr;
  AcDbDatabase* db = database() ? database() : acWorkingDatabase();
  auto* resultCase = dynamic_cast<AnlResltCase*>(dbOpenMember(db, caseId_, AcDb::kForWrite));
  return resultCase && !resultCase->IsMarkedAsErased() ? resultCase : nullptr;
}

void CaepOptObjective::SetAnlResultCase(AnlResltCase* resultCase) {
  assertWriteEnabled();
  // Clearing first means a rejected case removes the old link: a load-factor objective given a
  // modal case ends with no case linked.
  caseId_ = AcDbObjectId();
  if (!resultCase) return;
  const bool modal = ResponseType() == OptFrequency && resultCase->Type() == AnlResltModal;
  const bool buckling = ResponseType() == OptLoadFactor && resultCase->Type() == AnlResltBuckling;
  if (!modal && !buckling) return;
  auto* object = dynamic_cast<AcDbObject*>(resultCase);
  CAE_CHECK(object != nullptr);
  caseId_ = object->objectId();
}

void CaepOptObjective::ClearUnusableCaseId() {
  dbClearUnusableId(*this, dbObjectLabel(this, kStoredName), "analysis case", caseId_, dbNamesA<CaepAnlResultCase>,
                    "analysis case");
}

double CaepOptObjective::PartVolume() const {
  CadInterface* cad = CadInterface::GetCurrent();
  return cad ? cad->GetPartMassProps() : 0.0;
}

Acad::ErrorStatus CaepOptObjective::subErase(Adesk::Boolean erasing) {
  // A failing base erase is returned as is, before any relinking.
  if (Acad::ErrorStatus status = Stored::subErase(erasing); status != Acad::eOk) return status;
  if (erasing) return Acad::eOk;
  // Undo restores the model's link with the model's own fields.
  AcDbDatabase* db = database();
  // Without a transaction manager no part can be opened, so nothing is relinked.
  if (isUndoing() || !db || !db->transactionManager()) return Acad::eOk;
  try {
    DbTransaction transaction(db);
    if (::OptModel* model = Owner()) model->SetObjective(this);
  } catch (const CaeExcept& error) {
    // An engine failure is only printed; un-erasing still succeeds.
    acutPrintf("\nTLX Exception: %s", error.String().Text());
  }
  return Acad::eOk;
}

void CaepOptObjective::File(DbFields& fields, bool dxf) const {
  // A nameless objective must not reach the record.
  CAE_CHECK(!Name().IsEmpty());
  Adesk::UInt16 version = kDbDataVersion;
  CaeString name = Name();
  Adesk::Int16 generic = static_cast<Adesk::Int16>(GenericIVal());
  Adesk::Int16 response = static_cast<Adesk::Int16>(ResponseType());
  Adesk::Int16 mode = static_cast<Adesk::Int16>(ModeNumber());
  fields.UInt16(version);
  fields.String(name);
  fields.Int16(generic);
  fields.Int16(response);
  fields.Int16(mode);
  if (needsCase(response)) {
    AnlResltCase* linked = AnlResultCase();
    // A link that no longer opens, or is marked erased, is filed as no case.
    AcDbObjectId id = linked ? caseId_ : AcDbObjectId();
    // DXF output also drops a case that is erased or no longer in the drawing.
    if (dxf && dbIsErasedOrGone(id)) id = AcDbObjectId();
    Adesk::Int16 hasCase = id.isNull() ? 0 : 1;
    fields.Int16(hasCase);
    if (hasCase) fields.Id(id, DbFields::Ref::SoftPointer);
  }
  double value = GenericFVal();
  fields.Double(value);
}

void CaepOptObjective::Read(DbFields& fields) {
  Adesk::UInt16 version = 0;
  CaeString name;
  Adesk::Int16 generic = 0, response = 0, mode = 0;
  fields.UInt16(version);
  CAE_CHECK(version <= kDbDataVersion);
  fields.String(name);
  fields.Int16(generic);
  fields.Int16(response);
  fields.Int16(mode);
  // Rejects response codes outside the engine's range before any field is set.
  CAE_CHECK(response >= OptMass && response <= OptDisplacementMagnitude);
  AcDbObjectId caseId;
  // Starts from the current value so that a record at version 200 or below leaves the generic
  // value unchanged.
  double value = GenericFVal();
  if (version > kLinkRecordVersion) {
    if (needsCase(response)) {
      Adesk::Int16 hasCase = 0;
      fields.Int16(hasCase);
      if (hasCase == 1) fields.Id(caseId, DbFields::Ref::SoftPointer);
    }
    fields.Double(value);
  }
  // Undo gives back the id from before the post-load pass cleared one naming no case it could use;
  // such an object never becomes one, so it stays cleared.
  if (fields.DwgFiler() && fields.DwgFiler()->filerType() == AcDb::kUndoFiler)
    dbEraseUnusableId(caseId, dbNamesA<CaepAnlResultCase>);
  Name(name.IsEmpty() ? CaeString(kDefaultName) : name);
  GenericIVal(generic);
  ResponseType(static_cast<OptResponseType>(response));
  ModeNumber(mode);
  // Older records carry no link, so the present case id is kept.
  if (version > kLinkRecordVersion) caseId_ = caseId;
  GenericFVal(value);
  dbFollowErasedState(*this, *this);
  // Only reads from a file are reported to the drawing's control; undo and copy reads are not.
  if (CaepAnlControl* control = fields.FromFile() ? dbControlOf(database()) : nullptr)
    control->NoteRecordRead(objectId());
}
