// The typed binary filer: objects write their fields into it with dwgOutFields and read them
// back, in the same order, with dwgInFields. Every call returns a status. Each value is stored
// with a one-byte type tag, so reading a field as another type than it was written fails
// (eFilerError) instead of producing garbage; reading past the end fails the same way.
//
// The filer type tells objects what the filing is for (drawing file, undo, copy ...). A failing
// call sets filerStatus() and every later call fails too, so a caller may check only at the end.
// setFailAt(n) makes the n-th call (counting from 1, over reads and writes) and every later call
// fail with eFilerError, so that callers' error paths can be tested.
//
// Ids are filed as the object's handle. On reading, handles are turned back into ids of the
// filer's database; a handle that names no object there reads back as the null id.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "arx/adesk.h"
#include "arx/dbid.h"
#include "arx/gebasic.h"
#include "arx/status.h"

class AcDbDwgFiler {
 public:
  // A filer that writes into an empty buffer.
  AcDbDwgFiler(AcDb::FilerType type, AcDbDatabase* database);
  // A filer that reads `data`, which must outlive the filer (it is not copied).
  AcDbDwgFiler(AcDb::FilerType type, AcDbDatabase* database, std::string_view data);
  AcDbDwgFiler(const AcDbDwgFiler&) = delete;
  AcDbDwgFiler& operator=(const AcDbDwgFiler&) = delete;

  AcDb::FilerType filerType() const { return type_; }
  Acad::ErrorStatus filerStatus() const { return status_; }
  void resetFilerStatus() { status_ = Acad::eOk; }
  AcDbDatabase* database() const { return database_; }
  // Makes call number `callNumber` (1-based) and all later calls fail; 0 turns this off.
  void setFailAt(long callNumber) { failAt_ = callNumber; }
  long callCount() const { return calls_; }
  // Set by the drawing file's writer: an id naming no object (its record was skipped when the
  // drawing was read) is written null, as the next read would make it, so that two successive
  // saves write the same bytes. Records written by hand keep whatever handle they are given.
  void setNullsIdsNamingNoObject(bool on) { nullsIdsNamingNoObject_ = on; }

  // What a writing filer has written (valid until its next write).
  std::string_view buffer() const { return std::string_view(buffer_.data(), used_); }
  std::string takeBuffer();
  // Empties a writing filer for the next record, keeping its memory, and clears its status.
  void clearBuffer();
  // True when a reading filer has consumed every byte.
  bool atEnd() const { return position_ == input_.size(); }

  Acad::ErrorStatus writeBool(bool value);
  Acad::ErrorStatus writeInt8(Adesk::Int8 value);
  Acad::ErrorStatus writeInt16(Adesk::Int16 value);
  Acad::ErrorStatus writeUInt16(Adesk::UInt16 value);
  Acad::ErrorStatus writeInt32(Adesk::Int32 value);
  Acad::ErrorStatus writeUInt32(Adesk::UInt32 value);
  Acad::ErrorStatus writeUInt64(Adesk::UInt64 value);
  Acad::ErrorStatus writeDouble(double value);
  Acad::ErrorStatus writeString(const char* text);  // null writes an empty string
  Acad::ErrorStatus writeString(const std::string& text);
  Acad::ErrorStatus writeBytes(const void* data, Adesk::UInt32 size);
  Acad::ErrorStatus writeHardOwnershipId(const AcDbHardOwnershipId& id);
  Acad::ErrorStatus writeSoftOwnershipId(const AcDbSoftOwnershipId& id);
  Acad::ErrorStatus writeHardPointerId(const AcDbHardPointerId& id);
  Acad::ErrorStatus writeSoftPointerId(const AcDbSoftPointerId& id);
  // A soft pointer written with its handle even where ids naming no object are written null: for
  // a reference whose reader takes a stale handle (the part modeller's keys) and refuses a null one.
  Acad::ErrorStatus writeStaleSoftPointerId(const AcDbSoftPointerId& id);
  Acad::ErrorStatus writePoint3d(const AcGePoint3d& point);
  Acad::ErrorStatus writeVector3d(const AcGeVector3d& vector);

  Acad::ErrorStatus readBool(bool* value);
  Acad::ErrorStatus readInt8(Adesk::Int8* value);
  Acad::ErrorStatus readInt16(Adesk::Int16* value);
  Acad::ErrorStatus readUInt16(Adesk::UInt16* value);
  Acad::ErrorStatus readInt32(Adesk::Int32* value);
  Acad::ErrorStatus readUInt32(Adesk::UInt32* value);
  Acad::ErrorStatus readUInt64(Adesk::UInt64* value);
  Acad::ErrorStatus readDouble(double* value);
  // The caller owns the text (a std::string here, where the host would allocate a buffer).
  Acad::ErrorStatus readString(std::string* text);
  // The text as a view of the data being read, valid as long as that data: for a reader that
  // copies it straight to where it keeps it, or drops it. Inline, as readScalar below.
  Acad::ErrorStatus readString(std::string_view* text);
  // Reads bytes written by writeBytes; the stored size must equal `size`.
  Acad::ErrorStatus readBytes(void* data, Adesk::UInt32 size);
  Acad::ErrorStatus readHardOwnershipId(AcDbHardOwnershipId* id);
  Acad::ErrorStatus readSoftOwnershipId(AcDbSoftOwnershipId* id);
  Acad::ErrorStatus readHardPointerId(AcDbHardPointerId* id);
  Acad::ErrorStatus readSoftPointerId(AcDbSoftPointerId* id);
  // The reading half of writeStaleSoftPointerId: a handle that names no record is read as an id
  // naming no object (as one whose record was skipped reads), not as null.
  Acad::ErrorStatus readStaleSoftPointerId(AcDbSoftPointerId* id);
  Acad::ErrorStatus readPoint3d(AcGePoint3d* point);
  Acad::ErrorStatus readVector3d(AcGeVector3d* vector);

  // The scalar reads above (bool, Int8 to UInt64, double), inline, for readers of many small
  // fields: the same checks, call count and failures; all but a plain read go to the call.
  template <class T>
  Acad::ErrorStatus readScalar(T* value);

 private:
  friend class AcDbFilerAccess;  // the drawing writer frames records inside one filer
  friend bool wellFormedFields(std::string_view fields, Adesk::UInt64* ownerHandle);
  // One tag per stored kind, so a field read as the wrong kind is caught.
  enum Tag : Adesk::UInt8 {
    kTagBool = 1,
    kTagInt8,
    kTagInt16,
    kTagUInt16,
    kTagInt32,
    kTagUInt32,
    kTagUInt64,
    kTagDouble,
    kTagString,
    kTagBytes,
    kTagHardOwner,
    kTagSoftOwner,
    kTagHardPointer,
    kTagSoftPointer,
    kTagPoint,
    kTagVector,
  };
  // The tag and the out-of-line read of each scalar kind.
  static constexpr Tag tagOf(const bool*) { return kTagBool; }
  static constexpr Tag tagOf(const Adesk::Int8*) { return kTagInt8; }
  static constexpr Tag tagOf(const Adesk::Int16*) { return kTagInt16; }
  static constexpr Tag tagOf(const Adesk::UInt16*) { return kTagUInt16; }
  static constexpr Tag tagOf(const Adesk::Int32*) { return kTagInt32; }
  static constexpr Tag tagOf(const Adesk::UInt32*) { return kTagUInt32; }
  static constexpr Tag tagOf(const Adesk::UInt64*) { return kTagUInt64; }
  static constexpr Tag tagOf(const double*) { return kTagDouble; }
  Acad::ErrorStatus readCall(bool* value) { return readBool(value); }
  Acad::ErrorStatus readCall(Adesk::Int8* value) { return readInt8(value); }
  Acad::ErrorStatus readCall(Adesk::Int16* value) { return readInt16(value); }
  Acad::ErrorStatus readCall(Adesk::UInt16* value) { return readUInt16(value); }
  Acad::ErrorStatus readCall(Adesk::Int32* value) { return readInt32(value); }
  Acad::ErrorStatus readCall(Adesk::UInt32* value) { return readUInt32(value); }
  Acad::ErrorStatus readCall(Adesk::UInt64* value) { return readUInt64(value); }
  Acad::ErrorStatus readCall(double* value) { return readDouble(value); }
  bool beginCall();
  Acad::ErrorStatus fail();
  void putTagged(Adesk::UInt8 tag, const void* data, std::size_t size);
  void appendRaw(const void* data, std::size_t size);
  Acad::ErrorStatus writeText(std::string_view text);
  Acad::ErrorStatus getTagged(Adesk::UInt8 tag, void* data, std::size_t size);
  Acad::ErrorStatus readText(std::string_view* text);
  Acad::ErrorStatus writeId(Adesk::UInt8 tag, const AcDbObjectId& id, bool keepsStaleHandle = false);
  Acad::ErrorStatus readId(Adesk::UInt8 tag, AcDbObjectId* id);

  AcDb::FilerType type_;
  bool nullsIdsNamingNoObject_ = false;
  AcDbDatabase* database_;
  std::string buffer_;  // written data: the first used_ bytes; grown ahead in steps
  std::size_t used_ = 0;
  std::string_view input_;  // data being read
  std::size_t position_ = 0;
  bool reading_;
  Acad::ErrorStatus status_ = Acad::eOk;
  long calls_ = 0;
  long failAt_ = 0;
};

inline Acad::ErrorStatus AcDbDwgFiler::readString(std::string_view* text) {
  Adesk::UInt32 size = 0;
  if (text && failAt_ == 0 && status_ == Acad::eOk && input_.size() - position_ > sizeof size &&
      static_cast<Adesk::UInt8>(input_[position_]) == kTagString) {
    std::memcpy(&size, input_.data() + position_ + 1, sizeof size);
    const char* stored = input_.data() + position_ + 1 + sizeof size;
    // A text holding a NUL goes the named way, which refuses it.
    if (size <= input_.size() - position_ - 1 - sizeof size && std::memchr(stored, 0, size) == nullptr) {
      ++calls_;
      *text = std::string_view(stored, size);
      position_ += 1 + sizeof size + size;
      return Acad::eOk;
    }
  }
  return readText(text);
}

template <class T>
Acad::ErrorStatus AcDbDwgFiler::readScalar(T* value) {
  // A writing filer has no input, so it takes the call too.
  if (value && failAt_ == 0 && status_ == Acad::eOk && input_.size() - position_ > sizeof(T) &&
      static_cast<Adesk::UInt8>(input_[position_]) == tagOf(value)) {
    ++calls_;
    std::memcpy(value, input_.data() + position_ + 1, sizeof(T));
    position_ += 1 + sizeof(T);
    return Acad::eOk;
  }
  return readCall(value);
}
