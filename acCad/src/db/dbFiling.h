// What every stored class of the add-in shares when it files itself: the data version, which
// filer types carry the class fields, the guarded block that turns a consistency check into the
// filer-error status, and the drawing (document data and analysis control) being filed.
#pragma once

#include <cmath>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeString.h"
#include "arx/adesk.h"
#include "arx/dbdxffiler.h"
#include "arx/dbentity.h"
#include "arx/dbfiler.h"
#include "arx/dbid.h"
#include "arx/dbobject.h"
#include "arx/rxobject.h"
#include "arx/status.h"
#include "fea/FileIdentity.h"

class AcCadDocData;
class AcDbDatabase;
class AmiObjectKey;
class CaeTransform;
class CaeVector;
class CaepAnlControl;

// Registers a stored class with the host's runtime, once: parent "AcDbObject" (or `parent`),
// drawing version 23, maintenance version 6, application "TLXARX".
void dbRegisterClass(const char* name, const char* dxfName, AcRxPseudoConstructor make,
                     const char* parent = "AcDbObject");
// The pseudo-constructor of a stored class: a default-constructed object (null when out of memory).
template <class T>
AcRxObject* dbMakeObject() {
  return new (std::nothrow) T();
}

// A filer call that fails is a consistency check; dbGuardedFiling turns it into the filer status.
#define DB_CHECK_FILER(status) CAE_CHECK((status) == Acad::eOk)

// Written first by every class with fields of its own; a class whose record grew since writes a
// later version of its own (the lost flag below, kLbcWideRecordVersion, kDbSubModelRowsVersion).
inline constexpr Adesk::UInt16 kDbDataVersion = 630;
// Refinements and mating relations end their records with the topology-lost flag from this
// version on; their records of kDbDataVersion read it as 0.
inline constexpr Adesk::UInt16 kDbLostFlagDataVersion = 631;

// Copying, id translation, cloning and wblock carry only the host part; the purge filer reads
// the fields but is never given them.
constexpr bool dbFilerWritesFields(AcDb::FilerType type) {
  return type == AcDb::kFileFiler || type == AcDb::kUndoFiler || type == AcDb::kBagFiler || type == AcDb::kPageFiler ||
         type == AcDb::kIdFiler;
}
constexpr bool dbFilerReadsFields(AcDb::FilerType type) {
  return dbFilerWritesFields(type) || type == AcDb::kPurgeFiler;
}

// Runs `body`, which answers the filer's status; an engine exception raised inside is printed as
// "\nTLX Exception: %s" and answered with eFilerError.
template <class Body>
Acad::ErrorStatus dbGuardedFiling(Body&& body);

// Prints the exception text and answers eFilerError (the catch half of dbGuardedFiling).
Acad::ErrorStatus dbReportFilingException(const char* text);

// DXF carries no parts, so a topology key read back from it may name an object the file does not
// hold. That is no consistency check (nothing is damaged): the record is refused with these words.
[[noreturn]] void dbRefuseKeyOutsideDxf();

template <class Body>
Acad::ErrorStatus dbGuardedFiling(Body&& body) {
  try {
    return body();
  } catch (const CaeExcept& error) {
    return dbReportFilingException(error.String().Text());
  }
}

// The document data and analysis control of the drawing that owns `database`, or null when no
// open document holds it (a database read outside any drawing).
AcCadDocData* dbDocDataOf(const AcDbDatabase* database);
CaepAnlControl* dbControlOf(const AcDbDatabase* database);

// "CLASS HANDLE" of a stored object, to name it in messages.
std::string dbObjectLabel(const AcDbObject* object, const char* className);

// Takes out of `ids` those naming no object (their records were skipped when the drawing was
// read); answers how many. Saved, such an id is written null and the next read drops it, so a
// member list drops it at once and the first save writes what the second would.
int dbEraseIdsNamingNoObject(std::vector<AcDbObjectId>& ids);
int dbEraseIdsNamingNoObject(AcDbObjectIdArray& ids);
// The post-load pass over `owner`'s id lists: when an id names no object, `owner` is made
// writable, every such id leaves its list and one line says "LABEL: N WHAT id(s) name no object;
// they are dropped." Answers how many were dropped.
int dbDropIdsNamingNoObject(AcDbObject& owner, const std::string& label, const char* what,
                            std::initializer_list<std::vector<AcDbObjectId>*> lists);
int dbDropIdsNamingNoObject(AcDbObject& owner, const std::string& label, const char* what,
                            std::initializer_list<AcDbObjectIdArray*> lists);

// An id list of a stored object and what its ids must name: `isMember` is dbNamesA<Member>
// (dbOpen.h); `noun` names a member in messages ("design constraint").
template <class IdList>
struct DbMemberList {
  IdList* ids;
  bool (*isMember)(AcDbObjectId);
  const char* noun;
};

// The post-load pass over `owner`'s member lists. An id naming no object, or an object the add-in
// cannot use as a member of its list (one kept as a proxy, its class not loaded; one of another
// class), leaves its list: opened, it would be a consistency check; saved, the next open would drop
// it. `owner` is made writable first, and the lines say "LABEL: N WHAT id(s) name no object; they
// are dropped." and, per list, "LABEL: N WHAT id(s) name an object that is no NOUN; they are
// dropped." Answers how many were dropped.
int dbDropUnusableIds(AcDbObject& owner, const std::string& label, const char* what,
                      std::initializer_list<DbMemberList<std::vector<AcDbObjectId>>> lists);
int dbDropUnusableIds(AcDbObject& owner, const std::string& label, const char* what,
                      std::initializer_list<DbMemberList<AcDbObjectIdArray>> lists);
// The same for one id (a null one stays): "LABEL: its WHAT id names no object; it is cleared.", or
// "... names an object that is no NOUN; ...". Answers whether it was cleared.
bool dbClearUnusableId(AcDbObject& owner, const std::string& label, const char* what, AcDbObjectId& id,
                       bool (*isMember)(AcDbObjectId), const char* noun);
// For a reader of an undo record: undo gives back the lists from before the post-load pass, whose
// drops must stay. Takes out, without a word, the ids that pass would drop; answers how many.
int dbEraseUnusableIds(std::vector<AcDbObjectId>& ids, bool (*isMember)(AcDbObjectId));
int dbEraseUnusableIds(AcDbObjectIdArray& ids, bool (*isMember)(AcDbObjectId));
// The same for one id, which is made null; answers whether it was.
bool dbEraseUnusableId(AcDbObjectId& id, bool (*isMember)(AcDbObjectId));

// DXF: each class writes its fields after a "100" marker with its class name. True when the
// marker is next (and consumed); false when the file carries no fields for the class.
Acad::ErrorStatus dbWriteDxfMarker(AcDbDxfFiler* filer, const char* className);
bool dbReadDxfMarker(AcDbDxfFiler* filer, const char* className);

// Set while a reader hands a record's values to the engine's setters: the object was made ready
// for the change once, before them, so that each setter need not ask again.
class DbRestoring {
 public:
  explicit DbRestoring(bool& flag) : flag_(flag) { flag_ = true; }
  ~DbRestoring() { flag_ = false; }
  DbRestoring(const DbRestoring&) = delete;
  DbRestoring& operator=(const DbRestoring&) = delete;

 private:
  bool& flag_;
};

// One pass over a class's fields, to or from a DWG or a DXF filer, in the same order both ways.
// Every failed filer call is a consistency check. DXF takes one group code per kind of value; a
// record that files several values of a kind side by side names codes of its own for them.
class DbFields {
 public:
  enum class Ref { HardOwner, SoftOwner, HardPointer, SoftPointer };
  static constexpr int kDxfInt16 = 70;
  static constexpr int kDxfInt32 = 90;
  static constexpr int kDxfDouble = 40;
  static constexpr int kDxfString = 1;
  static constexpr Adesk::Int32 kMaxCount = 1 << 20;

  DbFields(AcDbDwgFiler* filer, bool reading) : dwg_(filer), dwgIn_(reading ? filer : nullptr), reading_(reading) {}
  DbFields(AcDbDxfFiler* filer, bool reading) : dxf_(filer), reading_(reading) {}

  bool Reading() const { return reading_; }
  // The filer behind the pass (one of the two is null), for values the pass does not cover.
  AcDbDwgFiler* DwgFiler() const { return dwg_; }
  AcDbDxfFiler* DxfFiler() const { return dxf_; }
  // The pass reads or writes a drawing file (DXF, or DWG that is no undo, copy or paging record).
  bool FromFile() const { return !dwg_ || dwg_->filerType() == AcDb::kFileFiler; }
  // The pass reads the host's undo record.
  bool ReadingUndo() const { return dwgIn_ && dwgIn_->filerType() == AcDb::kUndoFiler; }
  // A drawing's records are read by the hundred thousand fields: that case is inline.
  void UInt16(Adesk::UInt16& value, int dxfCode = kDxfInt32) {
    dwgIn_ ? Check(dwgIn_->readScalar(&value)) : WriteOrDxf(value, dxfCode);
  }
  void Int16(Adesk::Int16& value, int dxfCode = kDxfInt16) {
    dwgIn_ ? Check(dwgIn_->readScalar(&value)) : WriteOrDxf(value, dxfCode);
  }
  void Int32(Adesk::Int32& value, int dxfCode = kDxfInt32) {
    dwgIn_ ? Check(dwgIn_->readScalar(&value)) : WriteOrDxf(value, dxfCode);
  }
  void UInt32(Adesk::UInt32& value, int dxfCode = kDxfInt32) {
    dwgIn_ ? Check(dwgIn_->readScalar(&value)) : WriteOrDxf(value, dxfCode);
  }
  // A value read must be finite.
  void Double(double& value, int dxfCode = kDxfDouble) {
    if (!dwgIn_) return WriteOrDxf(value, dxfCode);
    Check(dwgIn_->readScalar(&value));
    if (!std::isfinite(value)) Failed();
  }
  void String(CaeString& text, int dxfCode = kDxfString) {
    if (!dwgIn_) return WriteOrDxf(text, dxfCode);
    // Copied once, from the record's bytes to where the text is kept.
    std::string_view read;
    Check(dwgIn_->readString(&read));
    text.Clear();
    text.Append(read);
  }
  // Reads a string the reader has no use for, without keeping it.
  void SkipString() {
    if (!dwgIn_) return SkipDxf();
    std::string_view read;
    Check(dwgIn_->readString(&read));
  }
  // Three doubles.
  void Vector(CaeVector& value);
  // The 16 components of a transform in row order.
  void Transform(CaeTransform& transform);
  // What identifies a file's contents, or none: a flag (Int16), then size and hash as two UInt32
  // each, the high half first.
  void Identity(std::optional<FileIdentity>& identity);
  // Lines of text, or none: a flag (Int16), then the count and each line.
  void Lines(std::optional<std::vector<std::string>>& lines);
  // A topology key (in DXF: its type, its object as code 330 and its name): written it must not be
  // null; read, a non-null key of a topology type is required and the new key belongs to the
  // caller. A key read from DXF naming no object is refused (dbRefuseKeyOutsideDxf).
  void Key(AmiObjectKey*& key);
  // A record version as a UInt16 in DWG and an Int32 in DXF (code 90), where a value read is taken
  // as it stands: the reader decides what it accepts.
  void Version(Adesk::Int32& version);
  // DXF takes the kind's group code (360, 350, 340, 330), or `dxfCode`.
  void Id(AcDbObjectId& id, Ref kind);
  void Id(AcDbObjectId& id, Ref kind, int dxfCode);
  // A count read must lie in 0..maxCount.
  void Count(Adesk::Int32& count, int dxfCode = kDxfInt32, Adesk::Int32 maxCount = kMaxCount);
  // A list as a count and its ids; null ids read (handles that name no object) are dropped, and
  // their number is answered so that the reader can say so (0 when writing).
  int Ids(std::vector<AcDbObjectId>& ids, Ref kind);
  // How a record of its own files a list: the DXF codes of the count and of each id (0: the
  // kind's), and the longest list it reads.
  struct ListLayout {
    int countDxfCode = kDxfInt32;
    int idDxfCode = 0;
    Adesk::Int32 maxCount = kMaxCount;
  };
  int Ids(AcDbObjectIdArray& ids, Ref kind, const ListLayout& layout);

 private:
  // A failed filer call is a consistency check.
  static void Check(Acad::ErrorStatus status) {
    if (status != Acad::eOk) Failed();
  }
  [[noreturn]] static void Failed();
  // The other passes: writing, and DXF.
  void WriteOrDxf(Adesk::UInt16& value, int dxfCode);
  void WriteOrDxf(Adesk::Int16& value, int dxfCode);
  void WriteOrDxf(Adesk::Int32& value, int dxfCode);
  void WriteOrDxf(Adesk::UInt32& value, int dxfCode);
  void WriteOrDxf(double& value, int dxfCode);
  void WriteOrDxf(CaeString& text, int dxfCode);
  void SkipDxf();

  AcDbDwgFiler* dwg_ = nullptr;
  AcDbDwgFiler* dwgIn_ = nullptr;  // the DWG filer when reading
  AcDbDxfFiler* dxf_ = nullptr;
  bool reading_;
};

// Reads or writes a class's fields behind the filer-type test, the parent's filing, the DXF
// marker and the guarded block that turns a consistency check into the filer-error status. The
// parent is the host class (DbHostParent), or `Parent` where a record leaves out the entity part.
template <class Parent = void, class Object, class Body>
Acad::ErrorStatus dbFileDwg(const Object* object, AcDbDwgFiler* filer, bool reading, Body&& body);
template <class Object, class Body>
Acad::ErrorStatus dbFileDxf(const Object* object, AcDbDxfFiler* filer, bool reading, const char* className,
                            Body&& body);

// The host class whose filing runs first: AcDbEntity for entities, else AcDbObject.
template <class Object>
using DbHostParent = std::conditional_t<std::is_base_of_v<AcDbEntity, Object>, AcDbEntity, AcDbObject>;

template <class ChosenParent, class Object, class Body>
Acad::ErrorStatus dbFileDwg(const Object* object, AcDbDwgFiler* filer, bool reading, Body&& body) {
  using Parent = std::conditional_t<std::is_void_v<ChosenParent>, DbHostParent<Object>, ChosenParent>;
  auto* self = const_cast<Object*>(object);
  if (reading) {
    self->assertWriteEnabled();
    if (Acad::ErrorStatus status = self->Parent::dwgInFields(filer); status != Acad::eOk) return status;
    if (!dbFilerReadsFields(filer->filerType())) return filer->filerStatus();
  } else {
    object->assertReadEnabled();
    if (Acad::ErrorStatus status = object->Parent::dwgOutFields(filer); status != Acad::eOk) return status;
    if (!dbFilerWritesFields(filer->filerType())) return filer->filerStatus();
  }
  return dbGuardedFiling([&] {
    DbFields fields(filer, reading);
    body(fields);
    return filer->filerStatus();
  });
}

// A DXF record without its class's marker carries none of its fields. A class whose defaults make
// a whole record says so (`static constexpr bool kDxfFieldsOptional = true`: the drawing's version
// and units records, which files of earlier versions wrote bare, and the mesh, which has no DXF
// fields); any other such record would be one of no name or members, which no save could write
// again: it is refused, and the reader skips it with a message.
template <class Object, class = void>
struct DbDxfFieldsOptional : std::false_type {};
template <class Object>
struct DbDxfFieldsOptional<Object, std::void_t<decltype(Object::kDxfFieldsOptional)>>
    : std::bool_constant<Object::kDxfFieldsOptional> {};

template <class Object, class Body>
Acad::ErrorStatus dbFileDxf(const Object* object, AcDbDxfFiler* filer, bool reading, const char* className,
                            Body&& body) {
  using Parent = DbHostParent<Object>;
  auto* self = const_cast<Object*>(object);
  if (reading) {
    self->assertWriteEnabled();
    if (Acad::ErrorStatus status = self->Parent::dxfInFields(filer); status != Acad::eOk) return status;
    if (!dbReadDxfMarker(filer, className))
      return DbDxfFieldsOptional<Object>::value ? filer->filerStatus() : Acad::eBadDxfFile;
  } else {
    object->assertReadEnabled();
    if (Acad::ErrorStatus status = object->Parent::dxfOutFields(filer); status != Acad::eOk) return status;
  }
  return dbGuardedFiling([&] {
    if (!reading) CAE_CHECK(dbWriteDxfMarker(filer, className) == Acad::eOk);
    DbFields fields(filer, reading);
    body(fields);
    return filer->filerStatus();
  });
}
