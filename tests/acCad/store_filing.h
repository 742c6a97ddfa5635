// Filing an object by hand in store tests: its bytes under a filer type, reading bytes back, a
// record built field by field after the object's host part, and the registration every stored
// class shares.
#pragma once

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include "arx/dbfiler.h"
#include "arx/dbobject.h"
#include "arx/rxobject.h"

namespace store_filing {

// The bytes an object writes with a filer of `type`; erased objects are opened too.
inline std::string writeRecord(AcDbObjectId id, AcDb::FilerType type, Acad::ErrorStatus* status = nullptr) {
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead, true), Acad::eOk);
  AcDbDwgFiler filer(type, object->database());
  const Acad::ErrorStatus written = object->dwgOutFields(&filer);
  if (status) *status = written;
  object->close();
  return std::string(filer.buffer());
}

inline Acad::ErrorStatus readRecord(AcDbObjectId id, AcDb::FilerType type, const std::string& bytes) {
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForWrite, true), Acad::eOk);
  AcDbDwgFiler filer(type, object->database(), bytes);
  const Acad::ErrorStatus status = object->dwgInFields(&filer);
  object->close();
  return status;
}

// A file filer holding the object's host part, ready for fields written by hand.
inline std::unique_ptr<AcDbDwgFiler> hostPartOf(AcDbObjectId id) {
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead, true), Acad::eOk);
  auto filer = std::make_unique<AcDbDwgFiler>(AcDb::kFileFiler, object->database());
  object->AcDbObject::dwgOutFields(filer.get());
  object->close();
  return filer;
}

// A record written by hand: the object's host part, then what `fields` writes.
inline std::string handRecord(AcDbObjectId id, const std::function<void(AcDbDwgFiler&)>& fields) {
  auto filer = hostPartOf(id);
  fields(*filer);
  return filer->takeBuffer();
}

// Which filer types carry a stored object's own fields, as the host expects of every stored class:
// `writes` when they go out with the host part, `reads` when they come back in.
struct FilerRule {
  AcDb::FilerType type;
  bool writes;
  bool reads;
};
inline constexpr FilerRule kFilerRules[] = {
    {AcDb::kFileFiler, true, true},         {AcDb::kCopyFiler, false, false},    {AcDb::kUndoFiler, true, true},
    {AcDb::kBagFiler, true, true},          {AcDb::kIdXlateFiler, false, false}, {AcDb::kPageFiler, true, true},
    {AcDb::kDeepCloneFiler, false, false},  {AcDb::kIdFiler, true, true},        {AcDb::kPurgeFiler, false, true},
    {AcDb::kWblockCloneFiler, false, false}};

struct StoredClass {
  const char* name;
  const char* dxfName;
  AcRxClass* (*desc)();
};

// Registered under its name and DXF name as the host files it, and creatable.
inline void expectRegisteredAsFiled(const StoredClass& stored) {
  SCOPED_TRACE(stored.name);
  AcRxClass* record = acrxFindClass(stored.name);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(stored.desc(), record);
  EXPECT_EQ(acrxFindClassByDxfName(stored.dxfName), record);
  EXPECT_STREQ(record->appName(), "TLXARX");
  EXPECT_EQ(record->myParent(), AcDbObject::desc());
  EXPECT_EQ(record->dwgVersion(), 23);
  EXPECT_EQ(record->maintenanceVersion(), 6);
  EXPECT_EQ(record->proxyFlags(), 0);
  // One object, deleted through the host's base: both parts go with one destructor.
  std::unique_ptr<AcRxObject> made(record->create());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->isA(), record);
}

}  // namespace store_filing
