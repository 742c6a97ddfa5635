// Filing an object by hand in store tests: its bytes under a filer type, reading bytes back, a
// record built field by field after the object's host part, the registration every stored class
// shares, and a saved drawing whose records are damaged behind a valid checksum.
#pragma once

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "arx/dbdxffiler.h"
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

// The DXF group codes an object writes after its class marker (100 and `className`), in order;
// none when it writes no marker.
inline std::vector<int> dxfCodesAfterMarker(AcDbObjectId id, const std::string& className) {
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead, true), Acad::eOk);
  AcDbDxfFiler filer(object->database());
  EXPECT_EQ(object->dxfOutFields(&filer), Acad::eOk);
  object->close();
  const std::vector<AcDbDxfItem>& items = filer.items();
  auto marker = std::find_if(items.begin(), items.end(),
                             [&](const AcDbDxfItem& item) { return item.code == 100 && item.value == className; });
  std::vector<int> codes;
  if (marker != items.end())
    for (auto item = marker + 1; item != items.end(); ++item) codes.push_back(item->code);
  return codes;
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

// A drawing file's payload, record by record (the fields are what the object's dwgOutFields wrote).
struct FiledRecord {
  std::string className;
  std::string handle;  // as the host prints it
  std::string head;    // the handle and flags as filed
  std::string fields;
};
struct FiledDrawing {
  std::string roots;  // next handle and the root ids
  std::vector<FiledRecord> records;
};

inline FiledDrawing readFiledDrawing(const std::filesystem::path& path) {
  const std::string file = kestrum::test::readFile(path);
  FiledDrawing drawing;
  EXPECT_GT(file.size(), 24u) << path;
  if (file.size() <= 24) return drawing;
  auto get = [&file](std::size_t at, auto value) {
    std::memcpy(&value, file.data() + at, sizeof value);
    return value;
  };
  // Header: magic, version, checksum, payload length. Payload: next handle, 8 roots, count, records.
  std::size_t at = 24;
  drawing.roots = file.substr(at, 8 + 8 * 8);
  at += drawing.roots.size();
  const auto count = get(at, Adesk::UInt32{});
  at += 4;
  for (Adesk::UInt32 i = 0; i < count; ++i) {
    const auto length = get(at, Adesk::UInt32{});
    const std::string body = file.substr(at + 4, length);
    at += 4 + length;
    Adesk::UInt16 nameLength = 0;
    std::memcpy(&nameLength, body.data(), 2);
    FiledRecord record;
    record.className = body.substr(2, nameLength);
    record.head = body.substr(2 + nameLength, 8 + 1);  // handle, flags
    Adesk::UInt64 handle = 0;
    std::memcpy(&handle, record.head.data(), sizeof handle);
    record.handle = AcDbHandle(handle).text();
    record.fields = body.substr(2 + nameLength + record.head.size());
    drawing.records.push_back(std::move(record));
  }
  EXPECT_EQ(at, file.size()) << path;
  return drawing;
}

// Writes `drawing` to `path` with its framing and checksum made right.
inline void writeFiledDrawing(const std::filesystem::path& path, const FiledDrawing& drawing) {
  auto put = [](std::string& out, auto value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); };
  std::string payload = drawing.roots;
  put(payload, static_cast<Adesk::UInt32>(drawing.records.size()));
  for (const FiledRecord& record : drawing.records) {
    std::string body;
    put(body, static_cast<Adesk::UInt16>(record.className.size()));
    body += record.className + record.head + record.fields;
    put(payload, static_cast<Adesk::UInt32>(body.size()));
    payload += body;
  }
  Adesk::UInt32 crc = 0xFFFFFFFFu;  // CRC-32C
  for (unsigned char byte : payload) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0x82F63B78u ^ (crc >> 1) : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  std::string out = kestrum::test::readFile(path).substr(0, 12);  // magic and version as they were
  ASSERT_EQ(out.size(), 12u) << path;
  put(out, crc);
  put(out, static_cast<Adesk::UInt64>(payload.size()));
  out += payload;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

// Rewrites a drawing file record by record: `damage` may change the class name and the fields of
// each record (given its class name and its place among the records of that class); the framing
// and the checksum are recomputed, so the file reads as well formed and only the records
// themselves are damaged.
inline void damageDrawing(const std::filesystem::path& path,
                          const std::function<void(std::string&, int, std::string&)>& damage) {
  FiledDrawing drawing = readFiledDrawing(path);
  ASSERT_FALSE(drawing.records.empty()) << path;
  std::map<std::string, int> seen;
  for (FiledRecord& record : drawing.records) {
    const int place = seen[record.className]++;
    damage(record.className, place, record.fields);
  }
  writeFiledDrawing(path, drawing);
}

}  // namespace store_filing
