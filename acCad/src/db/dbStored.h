// The runtime members, erase step and filing that a stored class of the add-in would otherwise
// write out by hand, supplied from the class's own names and its one pass over its fields.
//
//   class CaepThing : public EngineThing, public DbStored<CaepThing, AcDbObject> {
//     friend Stored;
//     static constexpr char kStoredName[] = "CaepThing";    // class and DXF marker name
//     static constexpr char kStoredDxfName[] = "CAEPTHING";  // the DXF record name
//     void File(DbFields& fields, bool dxf) const;            // writes, data version first
//     void Read(DbFields& fields, bool dxf);                  // reads the same, then applies
//   };
//
// File and Read may leave out the `dxf` flag when the two file kinds carry the same fields. A
// class that files itself otherwise takes DbStoredClass, the runtime members and erase step alone;
// one below a stored base of its own takes DbStoredRuntime, the runtime members alone.
#pragma once

#include <type_traits>
#include <utility>

#include "amg/CaeActive.h"
#include "arx/dbentity.h"
#include "arx/dbobject.h"
#include "arx/rxobject.h"
#include "db/dbFiling.h"

// True for a class with the engine's erased mark.
template <class T, class = void>
struct DbHasErasedMark : std::false_type {};
template <class T>
struct DbHasErasedMark<T, std::void_t<decltype(std::declval<T&>().MarkAsErased())>> : std::true_type {};

// The runtime members alone, for a class below a stored base of its own (a load entity, a set):
// HostBase is that base, whose constructors it passes on as `Runtime`.
template <class Derived, class HostBase>
class DbStoredRuntime : public HostBase {
  static_assert(std::is_base_of_v<AcDbObject, HostBase>);

 public:
  using Runtime = DbStoredRuntime;
  using HostBase::HostBase;

  // The class dictionary is the cache: a record deleted at unload is never answered afterwards.
  static AcRxClass* desc() {
    static AcRxClassLookup record(Derived::kStoredName);
    return record.get();
  }
  static Derived* cast(const AcRxObject* object) {
    return object && object->isKindOf(desc()) ? dynamic_cast<Derived*>(const_cast<AcRxObject*>(object)) : nullptr;
  }
  AcRxClass* isA() const override { return desc(); }
  static void rxInit() {
    dbRegisterClass(Derived::kStoredName, Derived::kStoredDxfName, dbMakeObject<Derived>,
                    std::is_base_of_v<AcDbEntity, HostBase> ? "AcDbEntity" : "AcDbObject");
  }
};

template <class Derived, class HostBase>
class DbStoredClass : public DbStoredRuntime<Derived, HostBase> {
  static_assert(std::is_same_v<HostBase, AcDbObject> || std::is_same_v<HostBase, AcDbEntity>);

 public:
  using Stored = DbStoredClass;

  // The engine's erased mark, where the class has one, follows the drawing's.
  Acad::ErrorStatus subErase(Adesk::Boolean erasing) override {
    // An engine object whose mark the lookup cannot reach (two bases offering one) would lose it.
    static_assert(DbHasErasedMark<Derived>::value == std::is_base_of_v<CaeActive, Derived>);
    if (Acad::ErrorStatus status = HostBase::subErase(erasing); status != Acad::eOk) return status;
    if constexpr (DbHasErasedMark<Derived>::value) {
      if (erasing)
        self().MarkAsErased();
      else
        self().MarkAsNotErased();
    }
    return Acad::eOk;
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

template <class Derived, class HostBase>
class DbStored : public DbStoredClass<Derived, HostBase> {
 public:
  using Stored = DbStored;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
    return dbFileDwg(&self(), filer, false, [&](DbFields& fields) { FileFields(self(), fields, false); });
  }
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
    return dbFileDwg(&self(), filer, true, [&](DbFields& fields) { ReadFields(self(), fields, false); });
  }
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override {
    return dbFileDxf(&self(), filer, false, Derived::kStoredName,
                     [&](DbFields& fields) { FileFields(self(), fields, true); });
  }
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override {
    return dbFileDxf(&self(), filer, true, Derived::kStoredName,
                     [&](DbFields& fields) { ReadFields(self(), fields, true); });
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
  const Derived& self() const { return static_cast<const Derived&>(*this); }

  // Generic so that the class's own File and Read are looked up once the class is complete.
  template <class Object>
  static void FileFields(const Object& object, DbFields& fields, bool dxf) {
    if constexpr (std::is_invocable_v<decltype(&Object::File), const Object&, DbFields&, bool>)
      object.File(fields, dxf);
    else
      object.File(fields);
  }
  template <class Object>
  static void ReadFields(Object& object, DbFields& fields, bool dxf) {
    if constexpr (std::is_invocable_v<decltype(&Object::Read), Object&, DbFields&, bool>)
      object.Read(fields, dxf);
    else
      object.Read(fields);
  }
};
