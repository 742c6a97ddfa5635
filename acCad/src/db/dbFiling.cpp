#include "db/dbFiling.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>

#include "CadInterface/AcCadDocControl.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbdxffiler.h"
#include "arx/dbobject.h"
#include "cadInterface/CadApplication.h"
#include "db/dbControl.h"
#include "db/dbOpen.h"

Acad::ErrorStatus dbReportFilingException(const char* text) {
  acutPrintf("\nTLX Exception: %s", text ? text : "");
  return Acad::eFilerError;
}

void dbRefuseKeyOutsideDxf() {
  throw CaeExcept(CaeString("The part this object is attached to is not in the DXF file."));
}

AcCadDocData* dbDocDataOf(const AcDbDatabase* database) {
  if (!database) return nullptr;
  CadApplication* application = CadGetApplication();
  if (!application) return nullptr;
  AcApDocument* document = acDocManagerPtr()->document(database);
  if (!document) return nullptr;
  CadDocControl* control = application->FindDocControl(document);
  return control ? dynamic_cast<AcCadDocData*>(control->GetData()) : nullptr;
}

CaepAnlControl* dbControlOf(const AcDbDatabase* database) {
  AcCadDocData* data = dbDocDataOf(database);
  return data ? dynamic_cast<CaepAnlControl*>(data->GetAnlControl()) : nullptr;
}

std::string dbObjectLabel(const AcDbObject* object, const char* className) {
  return std::string(className) + " " + object->objectHandle().text();
}

namespace {

bool namesNoObject(const AcDbObjectId& id) { return !id.isValid(); }

template <class IdList>
int dropIdsNamingNoObject(AcDbObject& owner, const std::string& label, const char* what,
                          std::initializer_list<IdList*> lists) {
  int dropped = 0;
  for (const IdList* ids : lists) dropped += static_cast<int>(std::count_if(ids->begin(), ids->end(), namesNoObject));
  if (dropped == 0) return 0;
  dbWriteEnable(owner);
  for (IdList* ids : lists) dbEraseIdsNamingNoObject(*ids);
  acutPrintf("\n%s: %d %s id(s) name no object; they are dropped.", label.c_str(), dropped, what);
  return dropped;
}

// Takes out of `ids` those `drops` answers true for; answers how many.
template <class Drops>
int eraseIdsWhere(std::vector<AcDbObjectId>& ids, Drops&& drops) {
  const auto kept = std::remove_if(ids.begin(), ids.end(), drops);
  const auto erased = static_cast<int>(ids.end() - kept);
  ids.erase(kept, ids.end());
  return erased;
}

template <class Drops>
int eraseIdsWhere(AcDbObjectIdArray& ids, Drops&& drops) {
  int erased = 0;
  for (int i = ids.length() - 1; i >= 0; --i)
    if (drops(ids[i])) ids.removeAt(i), ++erased;
  return erased;
}

template <class IdList>
int dropUnusableIds(AcDbObject& owner, const std::string& label, const char* what,
                    std::initializer_list<DbMemberList<IdList>> lists) {
  int gone = 0;
  std::vector<int> others;
  for (const DbMemberList<IdList>& list : lists) {
    int other = 0;
    for (const AcDbObjectId& id : *list.ids) {
      if (namesNoObject(id))
        ++gone;
      else if (!list.isMember(id))
        ++other;
    }
    others.push_back(other);
  }
  const int dropped = gone + static_cast<int>(std::accumulate(others.begin(), others.end(), 0));
  if (dropped == 0) return 0;
  dbWriteEnable(owner);
  for (const DbMemberList<IdList>& list : lists) dbEraseUnusableIds(*list.ids, list.isMember);
  if (gone > 0) acutPrintf("\n%s: %d %s id(s) name no object; they are dropped.", label.c_str(), gone, what);
  auto other = others.begin();
  for (const DbMemberList<IdList>& list : lists)
    if (const int count = *other++; count > 0)
      acutPrintf("\n%s: %d %s id(s) name an object that is no %s; they are dropped.", label.c_str(), count, what,
                 list.noun);
  return dropped;
}

}  // namespace

int dbEraseIdsNamingNoObject(std::vector<AcDbObjectId>& ids) { return eraseIdsWhere(ids, namesNoObject); }

int dbEraseIdsNamingNoObject(AcDbObjectIdArray& ids) { return eraseIdsWhere(ids, namesNoObject); }

int dbDropIdsNamingNoObject(AcDbObject& owner, const std::string& label, const char* what,
                            std::initializer_list<std::vector<AcDbObjectId>*> lists) {
  return dropIdsNamingNoObject(owner, label, what, lists);
}

int dbDropIdsNamingNoObject(AcDbObject& owner, const std::string& label, const char* what,
                            std::initializer_list<AcDbObjectIdArray*> lists) {
  return dropIdsNamingNoObject(owner, label, what, lists);
}

int dbDropUnusableIds(AcDbObject& owner, const std::string& label, const char* what,
                      std::initializer_list<DbMemberList<std::vector<AcDbObjectId>>> lists) {
  return dropUnusableIds(owner, label, what, lists);
}

int dbDropUnusableIds(AcDbObject& owner, const std::string& label, const char* what,
                      std::initializer_list<DbMemberList<AcDbObjectIdArray>> lists) {
  return dropUnusableIds(owner, label, what, lists);
}

bool dbClearUnusableId(AcDbObject& owner, const std::string& label, const char* what, AcDbObjectId& id,
                       bool (*isMember)(AcDbObjectId), const char* noun) {
  if (id.isNull()) return false;
  const bool gone = namesNoObject(id);
  if (!gone && isMember(id)) return false;
  dbWriteEnable(owner);
  id = AcDbObjectId();
  if (gone)
    acutPrintf("\n%s: its %s id names no object; it is cleared.", label.c_str(), what);
  else
    acutPrintf("\n%s: its %s id names an object that is no %s; it is cleared.", label.c_str(), what, noun);
  return true;
}

int dbEraseUnusableIds(std::vector<AcDbObjectId>& ids, bool (*isMember)(AcDbObjectId)) {
  return eraseIdsWhere(ids, [isMember](const AcDbObjectId& id) { return namesNoObject(id) || !isMember(id); });
}

int dbEraseUnusableIds(AcDbObjectIdArray& ids, bool (*isMember)(AcDbObjectId)) {
  return eraseIdsWhere(ids, [isMember](const AcDbObjectId& id) { return namesNoObject(id) || !isMember(id); });
}

bool dbEraseUnusableId(AcDbObjectId& id, bool (*isMember)(AcDbObjectId)) {
  if (id.isNull() || (!namesNoObject(id) && isMember(id))) return false;
  id = AcDbObjectId();
  return true;
}

Acad::ErrorStatus dbWriteDxfMarker(AcDbDxfFiler* filer, const char* className) {
  return filer->writeString(100, className);
}

bool dbReadDxfMarker(AcDbDxfFiler* filer, const char* className) {
  AcDbDxfItem item;
  if (!filer->peek(&item) || item.code != 100 || item.value != className) return false;
  filer->readItem(&item);
  return true;
}

void dbRegisterClass(const char* name, const char* dxfName, AcRxPseudoConstructor make, const char* parent) {
  constexpr int kDrawingVersion = 23;
  constexpr int kMaintenanceVersion = 6;
  if (!acrxFindClass(name))
    newAcRxClass(name, parent, kDrawingVersion, kMaintenanceVersion, 0, make, dxfName, "TLXARX");
}

// ---- DbFields ---------------------------------------------------------------------------------

namespace {

constexpr int kDxfInt16 = 70;
constexpr int kDxfInt32 = 90;
constexpr int kDxfDouble = 40;
constexpr int kDxfString = 1;

int dxfIdCode(DbFields::Ref kind) {
  switch (kind) {
    case DbFields::Ref::HardOwner: return 360;
    case DbFields::Ref::SoftOwner: return 350;
    case DbFields::Ref::HardPointer: return 340;
    case DbFields::Ref::SoftPointer: return 330;
  }
  return 340;
}

}  // namespace

void DbFields::Failed() { CAE_GENERAL_ERROR(); }

void DbFields::WriteOrDxf(Adesk::UInt16& value) {
  if (dwg_) {
    DB_CHECK_FILER(dwg_->writeUInt16(value));
    return;
  }
  Adesk::Int32 wide = value;
  DB_CHECK_FILER(reading_ ? dxf_->readInt32(kDxfInt32, &wide) : dxf_->writeInt32(kDxfInt32, wide));
  CAE_CHECK(wide >= 0 && wide <= 0xffff);
  value = static_cast<Adesk::UInt16>(wide);
}

void DbFields::WriteOrDxf(Adesk::Int16& value) {
  if (dwg_)
    DB_CHECK_FILER(dwg_->writeInt16(value));
  else
    DB_CHECK_FILER(reading_ ? dxf_->readInt16(kDxfInt16, &value) : dxf_->writeInt16(kDxfInt16, value));
}

void DbFields::WriteOrDxf(Adesk::Int32& value) {
  if (dwg_)
    DB_CHECK_FILER(dwg_->writeInt32(value));
  else
    DB_CHECK_FILER(reading_ ? dxf_->readInt32(kDxfInt32, &value) : dxf_->writeInt32(kDxfInt32, value));
}

void DbFields::WriteOrDxf(Adesk::UInt32& value) {
  if (dwg_) {
    DB_CHECK_FILER(dwg_->writeUInt32(value));
    return;
  }
  // DXF has no unsigned 32-bit code: the bits travel as the signed value.
  auto bits = static_cast<Adesk::Int32>(value);
  DB_CHECK_FILER(reading_ ? dxf_->readInt32(kDxfInt32, &bits) : dxf_->writeInt32(kDxfInt32, bits));
  value = static_cast<Adesk::UInt32>(bits);
}

void DbFields::WriteOrDxf(double& value) {
  if (dwg_)
    DB_CHECK_FILER(dwg_->writeDouble(value));
  else
    DB_CHECK_FILER(reading_ ? dxf_->readDouble(kDxfDouble, &value) : dxf_->writeDouble(kDxfDouble, value));
  if (reading_) CAE_CHECK(std::isfinite(value));
}

void DbFields::WriteOrDxf(CaeString& text) {
  if (!reading_) {
    DB_CHECK_FILER(dwg_ ? dwg_->writeString(text.Text()) : dxf_->writeString(kDxfString, text.Text()));
    return;
  }
  std::string read;
  DB_CHECK_FILER(dxf_->readString(kDxfString, &read));
  text = CaeString(read);
}

void DbFields::SkipDxf() {
  CAE_CHECK(reading_);
  std::string read;
  DB_CHECK_FILER(dxf_->readString(kDxfString, &read));
}

void DbFields::Id(AcDbObjectId& id, Ref kind) {
  if (dxf_) {
    DB_CHECK_FILER(reading_ ? dxf_->readObjectId(dxfIdCode(kind), &id) : dxf_->writeObjectId(dxfIdCode(kind), id));
    return;
  }
  switch (kind) {
    case Ref::HardOwner: {
      AcDbHardOwnershipId typed(id);
      DB_CHECK_FILER(reading_ ? dwg_->readHardOwnershipId(&typed) : dwg_->writeHardOwnershipId(typed));
      id = typed;
      break;
    }
    case Ref::SoftOwner: {
      AcDbSoftOwnershipId typed(id);
      DB_CHECK_FILER(reading_ ? dwg_->readSoftOwnershipId(&typed) : dwg_->writeSoftOwnershipId(typed));
      id = typed;
      break;
    }
    case Ref::HardPointer: {
      AcDbHardPointerId typed(id);
      DB_CHECK_FILER(reading_ ? dwg_->readHardPointerId(&typed) : dwg_->writeHardPointerId(typed));
      id = typed;
      break;
    }
    case Ref::SoftPointer: {
      AcDbSoftPointerId typed(id);
      DB_CHECK_FILER(reading_ ? dwg_->readSoftPointerId(&typed) : dwg_->writeSoftPointerId(typed));
      id = typed;
      break;
    }
  }
}

void DbFields::Count(Adesk::Int32& count) {
  Int32(count);
  CAE_CHECK(count >= 0 && count <= kMaxCount);
}

int DbFields::Ids(std::vector<AcDbObjectId>& ids, Ref kind) {
  Adesk::Int32 count = static_cast<Adesk::Int32>(ids.size());
  Count(count);
  if (!reading_) {
    for (AcDbObjectId id : ids) Id(id, kind);
    return 0;
  }
  // Room for the ids up front, but no more than a list of usual size: a damaged count, though
  // bounded, must not take memory before the ids are there to fill it.
  constexpr Adesk::Int32 kIdsReservedAtMost = 4096;
  std::vector<AcDbObjectId> read;
  read.reserve(static_cast<std::size_t>(std::min(count, kIdsReservedAtMost)));
  int nullIds = 0;
  for (Adesk::Int32 i = 0; i < count; ++i) {
    AcDbObjectId id;
    Id(id, kind);
    if (id.isNull())
      ++nullIds;
    else
      read.push_back(id);
  }
  ids = std::move(read);
  return nullIds;
}
