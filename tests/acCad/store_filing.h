// Filing an object by hand in store tests: its bytes under a filer type, reading bytes back, a
// record built field by field after the object's host part, the registration every stored class
// shares, and a saved drawing whose records are damaged behind a valid checksum.
#pragma once

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include "arx/dbfiler.h"
#include "arx/dbobject.h"
#include "arx/rxobject.h"
#include "test_env.h"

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

// Rewrites a drawing file record by record: `damage` may change the fields of each record (given
// its class name and its place among the records of that class); the framing and the checksum
// are recomputed, so the file reads as well formed and only the records themselves are damaged.
inline void damageDrawing(const std::filesystem::path& path,
                          const std::function<void(const std::string&, int, std::string&)>& damage) {
  const std::string file = kestrum::test::readFile(path);
  ASSERT_GT(file.size(), 24u);
  auto get = [&file](std::size_t at, auto value) {
    std::memcpy(&value, file.data() + at, sizeof value);
    return value;
  };
  auto put = [](std::string& out, auto value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); };
  // Header: magic, version, checksum, payload length. Payload: next handle, 8 roots, count, records.
  std::size_t at = 24;
  std::string payload = file.substr(at, 8 + 8 * 8);
  at += payload.size();
  const auto count = get(at, Adesk::UInt32{});
  put(payload, count);
  at += 4;
  std::map<std::string, int> seen;
  for (Adesk::UInt32 i = 0; i < count; ++i) {
    const auto length = get(at, Adesk::UInt32{});
    std::string body = file.substr(at + 4, length);
    at += 4 + length;
    Adesk::UInt16 nameLength = 0;
    std::memcpy(&nameLength, body.data(), 2);
    const std::string name = body.substr(2, nameLength);
    const std::size_t fieldsAt = 2 + nameLength + 8 + 1;  // name, handle, flags
    std::string fields = body.substr(fieldsAt);
    damage(name, seen[name]++, fields);
    body = body.substr(0, fieldsAt) + fields;
    put(payload, static_cast<Adesk::UInt32>(body.size()));
    payload += body;
  }
  ASSERT_EQ(at, file.size());
  Adesk::UInt32 crc = 0xFFFFFFFFu;  // CRC-32C
  for (unsigned char byte : payload) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0x82F63B78u ^ (crc >> 1) : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  std::string out = file.substr(0, 12);
  put(out, crc);
  put(out, static_cast<Adesk::UInt64>(payload.size()));
  out += payload;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

}  // namespace store_filing
