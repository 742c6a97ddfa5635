/*
 * Serializes one record's fields into a growing byte buffer as tagged values and reads them back
 * from a fixed input view. Each field is one tag byte followed by its raw bytes in host byte
 * order; strings and byte blocks add a 32-bit length before their payload. A filer is built for
 * one direction only: the data-taking constructor reads, the other writes. Every public call first
 * passes beginCall, so an error status sticks and fails each later call until clearBuffer, and
 * failAt_ makes a chosen call and all after it fail. wellFormedFields checks such a buffer without
 * a filer and yields the owner handle in its first field.
 */
#include <algorithm>
#include <cstring>

#include "arx/dbfiler.h"
#include "database_impl.h"

// Writing filer: position_, used_ and the buffer start from their declared defaults.
AcDbDwgFiler::AcDbDwgFiler(AcDb::FilerType type, AcDbDatabase* database)
    : type_(type), database_(database), reading_(false) {}

// Reading filer: the view is not copied, so the caller's bytes must outlive every readText result,
// which points into them.
AcDbDwgFiler::AcDbDwgFiler(AcDb::FilerType type, AcDbDatabase* database, std::string_view data)
    : type_(type), database_(database), input_(data), reading_(true) {}

std::string AcDbDwgFiler::takeBuffer() {
  // The buffer grows ahead of use, so only the first used_ bytes are data and the rest is cut off
  // before it is handed over.
  buffer_.resize(used_);
  used_ = 0;
  // After the move the filer holds no data; writing again starts a fresh buffer.
  return std::move(buffer_);
}

void AcDbDwgFiler::clearBuffer() {
  // Keeps the buffer's capacity for the next record and clears the sticky error and the call count
  // that failAt_ is measured against.
  used_ = 0;
  status_ = Acad::eOk;
  calls_ = 0;
}

// The helpers below are inline so that the many small calls of a record stay cheap; they are
// private and used only in this file.
inline bool AcDbDwgFiler::beginCall() {
  // Counts every call, failed ones included; with failAt_ at 3, the third call and every call
  // after it fail.
  ++calls_;
  if (failAt_ > 0 && calls_ >= failAt_) status_ = Acad::eFilerError;
  return status_ == Acad::eOk;
}

void AcDbDwgFiler::appendRaw(const void* data, std::size_t size) {
  // Grows to at least double, with 64 bytes to spare: from empty, appending 4 bytes makes the
  // buffer 68 bytes long.
  if (used_ + size > buffer_.size()) buffer_.resize(std::max<std::size_t>(2 * buffer_.size(), used_ + size + 64));
  // Skipped for zero bytes, so an empty text or block with a null data pointer never reaches
  // memcpy.
  if (size) std::memcpy(buffer_.data() + used_, data, size);
  used_ += size;
}

inline Acad::ErrorStatus AcDbDwgFiler::fail() {
  // The status is sticky: beginCall fails every later call until clearBuffer.
  status_ = Acad::eFilerError;
  return status_;
}

inline void AcDbDwgFiler::putTagged(Adesk::UInt8 tag, const void* data, std::size_t size) {
  // Growing ahead keeps the many small writes of a record to a plain copy each.
  if (used_ + 1 + size > buffer_.size())
    buffer_.resize(std::max<std::size_t>(2 * buffer_.size(), used_ + 1 + size + 64));
  // One tag byte, then the value's bytes exactly as they lie in memory.
  buffer_[used_] = static_cast<char>(tag);
  std::memcpy(buffer_.data() + used_ + 1, data, size);
  used_ += 1 + size;
}

inline Acad::ErrorStatus AcDbDwgFiler::getTagged(Adesk::UInt8 tag, void* data, std::size_t size) {
  // On any failure position_ stays put; a read on a writing filer fails here too.
  if (!reading_ || position_ + 1 + size > input_.size()) return fail();
  // A tag mismatch means the caller reads the fields in another order or of another kind than they
  // were written.
  if (static_cast<Adesk::UInt8>(input_[position_]) != tag) return fail();
  std::memcpy(data, input_.data() + position_ + 1, size);
  position_ += 1 + size;
  return Acad::eOk;
}

// Each scalar pair shares one tag, and its size is sizeof the C++ type, so writer and reader must
// use the same type.
#define KESTRUM_FILER_SCALAR(NAME, TYPE, TAG)               \
  Acad::ErrorStatus AcDbDwgFiler::write##NAME(TYPE value) { \
    if (!beginCall() || reading_) return fail();            \
    putTagged(TAG, &value, sizeof value);                   \
    return Acad::eOk;                                       \
  }                                                         \
  Acad::ErrorStatus AcDbDwgFiler::read##NAME(TYPE* value) { \
    if (!beginCall() || !value) return fail();              \
    return getTagged(TAG, value, sizeof *value);            \
  }

KESTRUM_FILER_SCALAR(Bool, bool, kTagBool)
KESTRUM_FILER_SCALAR(Int8, Adesk::Int8, kTagInt8)
KESTRUM_FILER_SCALAR(Int16, Adesk::Int16, kTagInt16)
KESTRUM_FILER_SCALAR(UInt16, Adesk::UInt16, kTagUInt16)
KESTRUM_FILER_SCALAR(Int32, Adesk::Int32, kTagInt32)
KESTRUM_FILER_SCALAR(UInt32, Adesk::UInt32, kTagUInt32)
KESTRUM_FILER_SCALAR(UInt64, Adesk::UInt64, kTagUInt64)
KESTRUM_FILER_SCALAR(Double, double, kTagDouble)
#undef KESTRUM_FILER_SCALAR

// Written straight from the caller's text: a copy into a std::string first was an allocation
// per string field of every record saved.
Acad::ErrorStatus AcDbDwgFiler::writeText(std::string_view text) {
  if (!beginCall() || reading_) return fail();
  // The length prefix is 32-bit and no terminating NUL is stored: "abc" takes 1 + 4 + 3 = 8 bytes.
  auto size = static_cast<Adesk::UInt32>(text.size());
  putTagged(kTagString, &size, sizeof size);
  appendRaw(text.data(), text.size());
  return Acad::eOk;
}

// A null pointer is written as an empty string, not as an error.
Acad::ErrorStatus AcDbDwgFiler::writeString(const char* text) { return writeText(text ? text : ""); }

Acad::ErrorStatus AcDbDwgFiler::writeString(const std::string& text) { return writeText(text); }

Acad::ErrorStatus AcDbDwgFiler::readText(std::string_view* text) {
  if (!beginCall() || !text) return fail();
  Adesk::UInt32 size = 0;
  // getTagged has already set the error status, so it is returned as it stands.
  if (getTagged(kTagString, &size, sizeof size) != Acad::eOk) return status_;
  // Compared by subtraction: position_ is within the input after getTagged, so a huge stored
  // length cannot overflow the sum.
  if (size > input_.size() - position_) return fail();
  const std::string_view stored(input_.data() + position_, size);
  // A text is a C string wherever it goes next: one holding a NUL would be cut short there, so
  // the record is damaged.
  if (stored.find('\0') != std::string_view::npos) return fail();
  *text = stored;
  // Only now is the payload consumed; on the rejected paths above the position still sits after
  // the length prefix.
  position_ += size;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDwgFiler::readString(std::string* text) {
  std::string_view read;
  // A null target is passed on as null so readText fails before text is dereferenced.
  if (readText(text ? &read : nullptr) != Acad::eOk) return status_;
  text->assign(read.data(), read.size());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDwgFiler::writeBytes(const void* data, Adesk::UInt32 size) {
  // A null pointer is accepted only with a zero size.
  if (!beginCall() || reading_ || (!data && size)) return fail();
  putTagged(kTagBytes, &size, sizeof size);
  appendRaw(data, size);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDwgFiler::readBytes(void* data, Adesk::UInt32 size) {
  if (!beginCall() || (!data && size)) return fail();
  Adesk::UInt32 stored = 0;
  if (getTagged(kTagBytes, &stored, sizeof stored) != Acad::eOk) return status_;
  // The stored length must match the caller's size exactly; a mismatch fails instead of reading
  // part or past the block.
  if (stored != size || position_ + size > input_.size()) return fail();
  std::memcpy(data, input_.data() + position_, size);
  position_ += size;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDwgFiler::writeId(Adesk::UInt8 tag, const AcDbObjectId& id, bool keepsStaleHandle) {
  if (!beginCall() || reading_) return fail();
  // With nullsIdsNamingNoObject_ set, an id that is not valid is written as handle 0, unless the
  // caller asks to keep its stale handle.
  Adesk::UInt64 handle = nullsIdsNamingNoObject_ && !keepsStaleHandle && !id.isValid() ? 0 : id.handle().value();
  putTagged(tag, &handle, sizeof handle);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDwgFiler::readId(Adesk::UInt8 tag, AcDbObjectId* id) {
  if (!beginCall() || !id) return fail();
  Adesk::UInt64 handle = 0;
  if (getTagged(tag, &handle, sizeof handle) != Acad::eOk) return status_;
  *id = database_ && handle ? database_->impl().idOf(AcDbHandle(handle)) : AcDbObjectId();
  return Acad::eOk;
}

// Each id kind has its own tag, so reading a hard owner where a soft pointer was written fails.
Acad::ErrorStatus AcDbDwgFiler::writeHardOwnershipId(const AcDbHardOwnershipId& id) {
  return writeId(kTagHardOwner, id);
}
Acad::ErrorStatus AcDbDwgFiler::writeSoftOwnershipId(const AcDbSoftOwnershipId& id) {
  return writeId(kTagSoftOwner, id);
}
Acad::ErrorStatus AcDbDwgFiler::writeHardPointerId(const AcDbHardPointerId& id) { return writeId(kTagHardPointer, id); }
Acad::ErrorStatus AcDbDwgFiler::writeSoftPointerId(const AcDbSoftPointerId& id) { return writeId(kTagSoftPointer, id); }
// Keeps the handle of an id that no longer names a valid object, so the reference survives the
// round trip.
Acad::ErrorStatus AcDbDwgFiler::writeStaleSoftPointerId(const AcDbSoftPointerId& id) {
  return writeId(kTagSoftPointer, id, true);
}
Acad::ErrorStatus AcDbDwgFiler::readHardOwnershipId(AcDbHardOwnershipId* id) { return readId(kTagHardOwner, id); }
Acad::ErrorStatus AcDbDwgFiler::readSoftOwnershipId(AcDbSoftOwnershipId* id) { return readId(kTagSoftOwner, id); }
Acad::ErrorStatus AcDbDwgFiler::readHardPointerId(AcDbHardPointerId* id) { return readId(kTagHardPointer, id); }
Acad::ErrorStatus AcDbDwgFiler::readSoftPointerId(AcDbSoftPointerId* id) { return readId(kTagSoftPointer, id); }
Acad::ErrorStatus AcDbDwgFiler::readStaleSoftPointerId(AcDbSoftPointerId* id) {
  if (!beginCall() || !id) return fail();
  Adesk::UInt64 handle = 0;
  if (getTagged(kTagSoftPointer, &handle, sizeof handle) != Acad::eOk) return status_;
  *id = AcDbObjectId();
  if (!database_ || !handle) return Acad::eOk;
  AcDbDatabase::Impl& d = database_->impl();
  AcDbStub* stub = d.stubOf(AcDbHandle(handle));
  // The handle stays taken: a later object never gets it, so the stale id never names one.
  *id = AcDbObjectId(stub ? stub : d.newStub(AcDbHandle(handle)));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDwgFiler::writePoint3d(const AcGePoint3d& point) {
  if (!beginCall() || reading_) return fail();
  // Stored as three doubles, x then y then z: 24 bytes after the tag.
  const double xyz[3] = {point.x, point.y, point.z};
  putTagged(kTagPoint, xyz, sizeof xyz);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDwgFiler::writeVector3d(const AcGeVector3d& vector) {
  if (!beginCall() || reading_) return fail();
  const double xyz[3] = {vector.x, vector.y, vector.z};
  putTagged(kTagVector, xyz, sizeof xyz);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDwgFiler::readPoint3d(AcGePoint3d* point) {
  if (!beginCall() || !point) return fail();
  double xyz[3];
  if (getTagged(kTagPoint, xyz, sizeof xyz) != Acad::eOk) return status_;
  *point = AcGePoint3d(xyz[0], xyz[1], xyz[2]);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDwgFiler::readVector3d(AcGeVector3d* vector) {
  if (!beginCall() || !vector) return fail();
  double xyz[3];
  if (getTagged(kTagVector, xyz, sizeof xyz) != Acad::eOk) return status_;
  *vector = AcGeVector3d(xyz[0], xyz[1], xyz[2]);
  return Acad::eOk;
}

// Walks the fields by tag without decoding them; false for an unknown tag, a payload running past
// the end, an empty buffer, or a first field that is not a hard pointer.
bool wellFormedFields(std::string_view fields, Adesk::UInt64* ownerHandle) {
  using enum AcDbDwgFiler::Tag;
  std::size_t at = 0;
  bool first = true;
  while (at < fields.size()) {
    auto tag = static_cast<Adesk::UInt8>(fields[at++]);
    std::size_t size = 0;
    switch (tag) {
      case kTagBool:
      case kTagInt8: size = 1; break;
      case kTagInt16:
      case kTagUInt16: size = 2; break;
      case kTagInt32:
      case kTagUInt32: size = 4; break;
      case kTagUInt64:
      case kTagDouble:
      case kTagHardOwner:
      case kTagSoftOwner:
      case kTagHardPointer:
      case kTagSoftPointer: size = 8; break;
      case kTagPoint:
      case kTagVector: size = 24; break;
      case kTagString:
      case kTagBytes: {
        Adesk::UInt32 length = 0;
        // The length prefix must fit first; a string field of length 5 spans 1 + 4 + 5 = 10 bytes.
        if (fields.size() - at < sizeof length) return false;
        std::memcpy(&length, fields.data() + at, sizeof length);
        at += sizeof length;
        size = length;
        break;
      }
      default: return false;
    }
    if (fields.size() - at < size) return false;
    if (first) {
      // The record's first field must be its owner, written as a hard pointer.
      if (tag != kTagHardPointer) return false;
      // ownerHandle is set as soon as the first field checks out, so it may hold a value even when
      // a later field makes the result false.
      std::memcpy(ownerHandle, fields.data() + at, sizeof *ownerHandle);
      first = false;
    }
    at += size;
  }
  // An empty buffer never sets first to false and so fails.
  return !first;
}
