// Our binary drawing format.
//
//   header:  8-byte magic, u32 format version, u32 CRC-32C of the payload, u64 payload length
//   payload: u64 next handle, 8 u64 root handles, u32 record count, then the records
//   record:  u32 body length, then the body: u16 class-name length, class name, u64 handle,
//            u8 flags (1 = erased), and the fields the object's dwgOutFields wrote
// Integers are little-endian.
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "arx/dbfiler.h"
#include "database_impl.h"
#include "kestrum/atomic_file.h"
#include "kestrum/open_file.h"

static_assert(std::endian::native == std::endian::little, "the drawing format is written little-endian");

namespace {

constexpr char kMagic[8] = {'K', 'E', 'S', 'T', 'D', 'W', 'G', '\x1a'};
constexpr Adesk::UInt32 kFormatVersion = 1;
constexpr std::size_t kHeaderSize = 24;
constexpr int kRootCount = 8;

using CrcTables = std::array<std::array<Adesk::UInt32, 256>, 8>;

// CRC-32C (Castagnoli).
constexpr Adesk::UInt32 kCrcPolynomial = 0x82F63B78u;

constexpr CrcTables makeCrcTables() {
  CrcTables tables{};
  for (Adesk::UInt32 i = 0; i < 256; ++i) {
    Adesk::UInt32 c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? kCrcPolynomial ^ (c >> 1) : c >> 1;
    tables[0][i] = c;
  }
  for (std::size_t t = 1; t < 8; ++t)
    for (std::size_t i = 0; i < 256; ++i) tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
  return tables;
}

// Eight bytes at a time through tables.
Adesk::UInt32 crc32cTables(const unsigned char* p, std::size_t n, Adesk::UInt32 crc) {
  static constexpr CrcTables t = makeCrcTables();
  for (; n >= 8; n -= 8, p += 8) {
    Adesk::UInt32 low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + 4, 4);
    low ^= crc;
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^ t[3][high & 0xFF] ^
          t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
  }
  for (; n > 0; --n, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc;
}

// The CRC-32C of data that arrives in pieces.
class Crc32c {
 public:
  void add(std::string_view data) {
    state_ = crc32cTables(reinterpret_cast<const unsigned char*>(data.data()), data.size(), state_);
  }
  Adesk::UInt32 value() const { return state_ ^ 0xFFFFFFFFu; }

 private:
  Adesk::UInt32 state_ = 0xFFFFFFFFu;
};

// Records go to and come from the file in pieces of about this size, so that a drawing is never
// held whole in memory while it is saved or read. A small piece stays in the processor's cache and
// in the heap: a piece of a megabyte was fresh memory, zeroed and faulted in, at each save, and a
// buffer of the whole file was the same at each OPEN of a large drawing.
constexpr std::size_t kFilePiece = std::size_t{1} << 16;

struct RecordView {
  std::string_view className;
  AcDbHandle handle;
  bool erased = false;
  std::string_view fields;
};

AcDbObjectId* rootIds(AcDbDatabase::Impl& d, int index) {
  AcDbObjectId* roots[kRootCount] = {&d.blockTable, &d.layerTable, &d.linetypeTable, &d.namedObjects,
                                     &d.modelSpace, &d.layerZero,  &d.continuous,    &d.clayer};
  return roots[index];
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

Acad::ErrorStatus damaged(const std::string& path, std::vector<std::string>* messages) {
  reportMessage(messages, "The drawing file " + quoted(path) + " is damaged (its checksum does not match).");
  return Acad::eDwgCRCError;
}

template <class T>
void putRaw(AcDbDwgFiler& out, T value) {
  AcDbFilerAccess::appendRaw(out, &value, sizeof value);
}

// The class name an object's record is filed under: a proxy's is the one it was read with.
const char* filedClassName(const AcDbObject* object) {
  AcRxClass* cls = object->isA();  // asked once: a class's record may be looked up by name
  const auto* proxy =
      cls->isDerivedFrom(AcDbProxyObject::desc()) ? dynamic_cast<const AcDbProxyObject*>(object) : nullptr;
  return proxy ? proxy->originalClassName().c_str() : cls->name();
}

std::string notWritten(const AcDbStub& stub, const std::string& why) {
  return std::string("The object ") + filedClassName(stub.object) + " (handle " + stub.handle.text() +
         ") could not be written (" + why + ").";
}

// Appends one object's record to the filer; false when the object's dwgOutFields failed.
bool appendRecord(AcDbDwgFiler& out, const AcDbStub& stub, std::string* problem) {
  AcDbObject* object = stub.object;
  const char* className = filedClassName(object);
  auto nameLength = static_cast<Adesk::UInt16>(std::strlen(className));
  std::size_t lengthAt = AcDbFilerAccess::used(out);
  putRaw(out, Adesk::UInt32{0});  // the body length, known once the fields are written
  putRaw(out, nameLength);
  AcDbFilerAccess::appendRaw(out, className, nameLength);
  putRaw(out, stub.handle.value());
  putRaw(out, static_cast<Adesk::UInt8>(object->isErased() ? 1 : 0));
  Acad::ErrorStatus status;
  {
    FilingScope filing(object);
    status = object->dwgOutFields(&out);
  }
  if (status != Acad::eOk || out.filerStatus() != Acad::eOk) {
    *problem = notWritten(stub, Acad::statusName(status != Acad::eOk ? status : out.filerStatus()));
    return false;
  }
  auto bodyLength = static_cast<Adesk::UInt32>(AcDbFilerAccess::used(out) - lengthAt - sizeof(Adesk::UInt32));
  AcDbFilerAccess::overwrite(out, lengthAt, &bodyLength, sizeof bodyLength);
  return true;
}

// Writes the drawing file into `fd`: the payload in pieces through the checksum, then the header
// over the space left for it. False when a write fails (errno) or an object cannot be written
// (`problem` says which). `writing` is the record being written, for an exception's message.
bool writeDrawing(AcDbDatabase* db, AcDbDatabase::Impl& d, int fd, std::string* problem, const AcDbStub** writing) {
  const char header[kHeaderSize] = {};
  if (!kestrum::writeAllTo(fd, std::string_view(header, kHeaderSize))) return false;
  // The count comes first in the file; a drawing that changes while it is filed is refused below.
  const std::size_t stubCount = d.stubs.size();
  Adesk::UInt32 count = 0;
  for (const AcDbStub& stub : d.stubs)
    if (stub.object) ++count;
  AcDbDwgFiler out(AcDb::kFileFiler, db);
  out.setNullsIdsNamingNoObject(true);
  AcDbFilerAccess::reserve(out, kFilePiece + kFilePiece / 4);
  putRaw(out, d.nextHandle);
  for (int i = 0; i < kRootCount; ++i) putRaw(out, rootIds(d, i)->handle().value());
  putRaw(out, count);
  Crc32c crc;
  Adesk::UInt64 length = 0;
  auto flush = [&] {
    const std::string_view piece = out.buffer();
    crc.add(piece);
    length += piece.size();
    out.clearBuffer();
    return kestrum::writeAllTo(fd, piece);
  };
  Adesk::UInt32 written = 0;
  for (std::size_t i = 0; i < stubCount; ++i) {
    const AcDbStub& stub = d.stubs[i];
    if (!stub.object) continue;
    *writing = &stub;
    if (!appendRecord(out, stub, problem)) return false;
    ++written;
    if (AcDbFilerAccess::used(out) >= kFilePiece && !flush()) return false;
  }
  *writing = nullptr;
  if (written != count || d.stubs.size() != stubCount) {
    *problem = "The drawing changed while it was being written.";
    return false;
  }
  if (!flush()) return false;
  char filled[kHeaderSize];
  const Adesk::UInt32 checksum = crc.value();
  std::memcpy(filled, kMagic, sizeof kMagic);
  std::memcpy(filled + 8, &kFormatVersion, 4);
  std::memcpy(filled + 12, &checksum, 4);
  std::memcpy(filled + 16, &length, 8);
  return ::pwrite(fd, filled, kHeaderSize, 0) == static_cast<ssize_t>(kHeaderSize);
}

// The payload read forward: from memory each view is part of it; from a file the views lie in
// one buffer of about a piece, reused from piece to piece (a record larger than a piece widens it).
// A view is valid until the next take. With a checksum, every byte taken passes through it, a
// window at a time rather than a take at a time (the checksum's cost is mostly per call).
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view payload) : window_(payload) {}
  PayloadReader(int fd, Adesk::UInt64 offset, Adesk::UInt64 length, std::string& buffer)
      : fd_(fd), fileAt_(offset), fileEnd_(offset + length), buffer_(&buffer) {}

  std::string_view take(std::size_t size) {
    if (!ok) return {};
    if (window_.size() - at_ < size && !refill(size)) {
      ok = false;
      return {};
    }
    std::string_view piece = window_.substr(at_, size);
    at_ += size;
    return piece;
  }
  template <class T>
  T get() {
    T value{};
    const std::string_view bytes = take(sizeof value);
    if (ok) std::memcpy(&value, bytes.data(), sizeof value);
    return value;
  }
  Adesk::UInt64 left() const { return (window_.size() - at_) + (fileEnd_ - fileAt_); }
  // Takes what is left, a piece at a time (through the checksum). A take past the end took
  // nothing, so the rest is still there to take.
  void drain() {
    ok = readError == 0;
    while (ok && left() > 0) take(static_cast<std::size_t>(std::min<Adesk::UInt64>(left(), kFilePiece)));
    checkTaken();
  }
  void checksum(Crc32c* crc) { crc_ = crc; }
  bool ok = true;
  int readError = 0;  // errno of a failed read of the file

 private:
  // The bytes not taken yet moved to the front of the buffer, and the buffer filled after them.
  bool refill(std::size_t size) {
    const std::size_t kept = window_.size() - at_;
    if (!buffer_ || kept + (fileEnd_ - fileAt_) < size) return false;
    checkTaken();
    std::string& buffer = *buffer_;
    if (kept) std::memmove(buffer.data(), window_.data() + at_, kept);
    if (buffer.size() < std::max(size, kFilePiece)) buffer.resize(std::max(size, kFilePiece));
    std::size_t filled = kept;
    while (filled < buffer.size() && fileAt_ < fileEnd_) {
      const auto wanted = static_cast<std::size_t>(std::min<Adesk::UInt64>(buffer.size() - filled, fileEnd_ - fileAt_));
      const ssize_t got = ::pread(fd_, buffer.data() + filled, wanted, static_cast<off_t>(fileAt_));
      if (got <= 0) {
        readError = got < 0 ? errno : EIO;
        break;
      }
      filled += static_cast<std::size_t>(got);
      fileAt_ += static_cast<Adesk::UInt64>(got);
    }
    window_ = std::string_view(buffer.data(), filled);
    at_ = checked_ = 0;
    return readError == 0 && filled >= size;
  }
  // The bytes of the window taken since the last time through the checksum.
  void checkTaken() {
    if (crc_ && at_ > checked_) crc_->add(window_.substr(checked_, at_ - checked_));
    checked_ = at_;
  }

  std::string_view window_;
  std::size_t at_ = 0;
  std::size_t checked_ = 0;  // the window's bytes before this have been through the checksum
  int fd_ = -1;
  Adesk::UInt64 fileAt_ = 0, fileEnd_ = 0;  // the part of the file not yet in the window
  std::string* buffer_ = nullptr;
  Crc32c* crc_ = nullptr;
};

// What the payload says before its records.
struct PayloadHead {
  Adesk::UInt64 nextHandle = 0;
  Adesk::UInt64 roots[kRootCount] = {};
  Adesk::UInt32 count = 0;
};

PayloadHead readHead(PayloadReader& in) {
  PayloadHead head;
  head.nextHandle = in.get<Adesk::UInt64>();
  for (Adesk::UInt64& root : head.roots) root = in.get<Adesk::UInt64>();
  head.count = in.get<Adesk::UInt32>();
  return head;
}

// The next record's frame, split; false when the framing is inconsistent. The body's head (class
// name length and name, handle, flags) is taken apart with one check of its size: every record
// is split twice.
bool nextRecord(PayloadReader& in, RecordView* record) {
  const std::string_view body = in.take(in.get<Adesk::UInt32>());
  constexpr std::size_t kHandleAndFlags = sizeof(Adesk::UInt64) + sizeof(Adesk::UInt8);
  Adesk::UInt16 nameLength = 0;
  if (!in.ok || body.size() < sizeof nameLength) return false;
  std::memcpy(&nameLength, body.data(), sizeof nameLength);
  const std::size_t headSize = sizeof nameLength + nameLength + kHandleAndFlags;
  if (body.size() < headSize) return false;
  Adesk::UInt64 handle = 0;
  std::memcpy(&handle, body.data() + sizeof nameLength + nameLength, sizeof handle);
  record->className = body.substr(sizeof nameLength, nameLength);
  record->handle = AcDbHandle(handle);
  record->erased = static_cast<Adesk::UInt8>(body[headSize - 1]) & 1;
  record->fields = body.substr(headSize);
  return !record->handle.isNull();
}

enum class Framing { kSound, kInconsistent, kHandleTwice };

// The first pass over the payload: every byte through the checksum, the records' framing checked
// and a stub made for each record's handle, in the order of the records.
Framing makeStubs(AcDbDatabase::Impl& d, PayloadReader& in, PayloadHead* head) {
  const Adesk::UInt64 length = in.left();
  *head = readHead(in);
  Framing framing = in.ok && head->count <= length ? Framing::kSound : Framing::kInconsistent;
  if (framing == Framing::kSound) {
    // Room for the handles in use, but no more than the records justify, whatever the file claims.
    d.byDenseHandle.reserve(std::min<std::size_t>(head->nextHandle, std::size_t{head->count} * 2 + 1024));
  }
  for (Adesk::UInt32 i = 0; i < head->count && framing != Framing::kInconsistent; ++i) {
    RecordView record;
    if (!nextRecord(in, &record))
      framing = Framing::kInconsistent;
    else if (framing == Framing::kSound && d.stubOf(record.handle))
      framing = Framing::kHandleTwice;
    else if (framing == Framing::kSound)
      d.newStub(record.handle);
  }
  if (framing != Framing::kInconsistent && in.left() != 0) framing = Framing::kInconsistent;
  in.drain();
  return framing;
}

// Class records by name, looked up once per name while a drawing is read. The names are kept
// here: a record's bytes last only until the reader takes the next piece of the file.
class ClassCache {
 public:
  AcRxClass* find(std::string_view name) {
    // Records of one class come together. Before the first record the entry is an empty name,
    // which names no class.
    if (recent_[0].name == name) return recent_[0].cls;
    return findOther(name);
  }

 private:
  // Records of a few classes take turns (an entity and the object that refers to it, a set and
  // its members): the classes met last are compared before the name is hashed.
  AcRxClass* findOther(std::string_view name) {
    for (std::size_t i = 1; i < recentCount_; ++i) {
      if (recent_[i].name == name) return toFront(i, recent_[i]);
    }
    auto it = classes_.find(name);
    if (it == classes_.end()) it = classes_.emplace(std::string(name), acrxFindClass(std::string(name).c_str())).first;
    if (recentCount_ < recent_.size()) ++recentCount_;
    return toFront(recentCount_ - 1, {it->first, it->second});  // the map's own copy of the name stays put
  }

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
  };
  struct Recent {
    std::string_view name;
    AcRxClass* cls = nullptr;
  };
  // Puts `found` first, the entries before place `at` one further.
  AcRxClass* toFront(std::size_t at, Recent found) {
    for (std::size_t i = at; i > 0; --i) recent_[i] = recent_[i - 1];
    recent_[0] = found;
    return found.cls;
  }
  std::unordered_map<std::string, AcRxClass*, NameHash, std::equal_to<>> classes_;
  std::array<Recent, 8> recent_{};  // the last met first, recentCount_ of them
  std::size_t recentCount_ = 0;
};

// Objects kept as proxies, counted per class in the order the classes first appear.
class ProxyCounts {
 public:
  void count(std::string_view className) {
    auto it = std::find_if(counts_.begin(), counts_.end(), [&](const auto& c) { return c.first == className; });
    if (it == counts_.end())
      counts_.emplace_back(std::string(className), 1);
    else
      ++it->second;
  }
  void report(const std::string& path, std::vector<std::string>* messages) const {
    for (const auto& [className, number] : counts_)
      ::reportMessage(messages, quoted(path) + ": " + std::to_string(number) + " object(s) of class " + className +
                                    " kept as proxies: the application that defines it is not loaded.");
  }

 private:
  std::vector<std::pair<std::string, std::size_t>> counts_;
};

// Re-creates one object from its record; false (with a message) when it cannot be read.
bool loadRecord(AcDbDatabase* db, const RecordView& record, std::size_t index, const std::string& path, AcDbStub* stub,
                ClassCache& classes, ProxyCounts* proxies, std::vector<std::string>* messages) {
  // Made only for a message: most records are read without one.
  auto where = [&] { return quoted(path) + ", record " + std::to_string(index + 1) + ": "; };
  AcRxClass* cls = classes.find(record.className);
  AcRxObject* made = cls ? cls->create() : nullptr;
  // The class record says what the object is; no need for a dynamic cast per record.
  auto* object = made && made->isKindOf(AcDbObject::desc()) ? static_cast<AcDbObject*>(made) : nullptr;
  // An object whose class cannot be made here is kept as its record, so that saving loses nothing.
  if (!made) object = AcDbProxyAccess::make(record.className, {});
  if (!object) {
    delete made;
    reportMessage(messages, where() + "Skipped an object of unknown class " + std::string(record.className) +
                                " (handle " + record.handle.text() + ").");
    return false;
  }
  stub->object = object;
  AcDbObjectAccess::attach(object, stub);
  AcDbDwgFiler filer(AcDb::kFileFiler, db, record.fields);
  Acad::ErrorStatus status;
  {
    FilingScope filing(object);
    status = object->dwgInFields(&filer);
  }
  if (status == Acad::eOk && filer.filerStatus() == Acad::eOk && filer.atEnd()) {
    AcDbObjectAccess::setErased(object, record.erased);
    if (!made) proxies->count(record.className);
    return true;
  }
  reportMessage(messages, where() + "Skipped an object of class " + std::string(record.className) + " (handle " +
                              record.handle.text() + "): its record could not be read.");
  stub->object = nullptr;
  AcDbObjectAccess::attach(object, nullptr);
  delete object;
  return false;
}

}  // namespace

Acad::ErrorStatus AcDbDatabase::saveAs(const std::string& path, std::vector<std::string>* messages) {
  const Acad::ErrorStatus status = writeCopy(path, messages);
  if (status != Acad::eOk) return status;
  impl_->filename = path;
  impl_->savedChanges = impl_->changes;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::writeCopy(const std::string& path, std::vector<std::string>* messages) {
  Impl& d = *impl_;
  std::string problem, error;
  const AcDbStub* writing = nullptr;
  bool saved = false;
  // An object's filing that throws fails the save like one that answers an error: the file writer
  // has removed its temporary file by then, and the file at `path` is as it was.
  try {
    saved = kestrum::writeFileAtomically(
        path,
        [&](int fd) {
          problem.clear();
          writing = nullptr;
          return writeDrawing(this, d, fd, &problem, &writing);
        },
        &error);
  } catch (const std::exception& thrown) {
    problem = writing ? notWritten(*writing, thrown.what())
                      : "Writing the drawing failed (" + std::string(thrown.what()) + ").";
  } catch (...) {
    problem = writing ? notWritten(*writing, "an exception") : "Writing the drawing failed.";
  }
  if (!saved && !problem.empty()) {
    reportMessage(messages, problem + " The drawing was not saved.");
    return Acad::eFilerError;
  }
  if (!saved) {
    reportMessage(messages, error);
    return Acad::eFileAccessErr;
  }
  return Acad::eOk;
}

namespace {

// The tables, blocks and entities drop their ids of the objects a read skipped, so that the drawing
// read is the one a save writes and the next read gives back.
void dropReferencesToSkipped(AcDbDatabase::Impl& d, const std::string& path, std::vector<std::string>* messages) {
  std::size_t dropped = 0;
  for (int i = 0; i < kRootCount; ++i) {
    AcDbObjectId* root = rootIds(d, i);
    if (!root->isNull() && !root->isValid()) {
      root->setNull();
      ++dropped;
    }
  }
  for (AcDbStub& stub : d.stubs)
    if (stub.object) dropped += AcDbContainerAccess::dropGone(stub.object);
  if (dropped > 0)
    reportMessage(messages,
                  quoted(path) + ": " + std::to_string(dropped) + " reference(s) to the objects skipped are dropped.");
}

// The header's checks, on the first bytes of a file of `fileSize` bytes; on success the payload's
// checksum.
Acad::ErrorStatus checkHeader(std::string_view start, Adesk::UInt64 fileSize, const std::string& path,
                              std::vector<std::string>* messages, Adesk::UInt32* checksum) {
  if (start.size() < sizeof kMagic || std::memcmp(start.data(), kMagic, sizeof kMagic) != 0) {
    reportMessage(messages, quoted(path) + " is not a drawing file.");
    return Acad::eBadDwgHeader;
  }
  PayloadReader header(start.substr(sizeof kMagic));
  auto version = header.get<Adesk::UInt32>();
  *checksum = header.get<Adesk::UInt32>();
  auto length = header.get<Adesk::UInt64>();
  if (!header.ok || length > fileSize - kHeaderSize) {
    reportMessage(messages, "The drawing file " + quoted(path) + " is truncated.");
    return Acad::eBadDwgHeader;
  }
  if (version != kFormatVersion) {
    reportMessage(messages, "The drawing file " + quoted(path) + " has format version " + std::to_string(version) +
                                ", which this program cannot read.");
    return Acad::eBadDwgHeader;
  }
  if (length != fileSize - kHeaderSize) return damaged(path, messages);
  return Acad::eOk;
}

// Reads the payload into the empty database in two passes over it, so that no more than a piece
// of it is held at a time: the first checks it whole and makes every record's id, so that
// references resolve; the second makes each record's object. `open` gives a reader at its start.
// Read, the drawing is the file `path`, with no changes to save.
Acad::ErrorStatus readPayload(AcDbDatabase* db, AcDbDatabase::Impl& d, const std::function<PayloadReader()>& open,
                              Adesk::UInt32 checksum, const std::string& path, std::vector<std::string>* messages) {
  const Adesk::UInt64 nextHandleBefore = d.nextHandle;
  PayloadHead head;
  Framing framing;
  {
    PayloadReader in = open();
    Crc32c crc;
    in.checksum(&crc);
    framing = makeStubs(d, in, &head);
    if (in.readError != 0 || crc.value() != checksum || framing != Framing::kSound) {
      d.forgetAllStubs();
      d.nextHandle = nextHandleBefore;
      if (in.readError != 0) {
        reportMessage(messages, quoted(path) + " could not be read to the end: " + std::strerror(in.readError) + ".");
        return Acad::eFileNotFound;
      }
      if (crc.value() != checksum) return damaged(path, messages);
      reportMessage(messages,
                    "The drawing file " + quoted(path) + " is damaged (" +
                        (framing == Framing::kHandleTwice ? "a handle is used twice" : "its records are inconsistent") +
                        ").");
      return Acad::eDwgCRCError;
    }
  }
  SuppressRecording quiet(d);
  d.nextHandle = std::max(d.nextHandle, head.nextHandle);
  // The root ids first, so that a record can look up the tables read before it (its layer).
  for (int i = 0; i < kRootCount; ++i) *rootIds(d, i) = d.idOf(AcDbHandle(head.roots[i]));
  PayloadReader in = open();
  readHead(in);
  ClassCache classes;
  ProxyCounts proxies;
  std::size_t skipped = 0;
  for (Adesk::UInt32 i = 0; i < head.count; ++i) {
    AcDbStub* stub = &d.stubs[i];  // the stubs were made for the records, in their order, in an empty database
    RecordView record;
    if (!nextRecord(in, &record) || record.handle.value() != stub->handle.value()) {
      reportMessage(messages, "The drawing file " + quoted(path) +
                                  " changed while it was read: the objects from record " + std::to_string(i + 1) +
                                  " on were not read.");
      break;
    }
    if (!loadRecord(db, record, i, path, stub, classes, &proxies, messages)) ++skipped;
  }
  proxies.report(path, messages);
  if (skipped > 0) dropReferencesToSkipped(d, path, messages);
  d.filename = path;
  d.savedChanges = d.changes;
  // Without a layer table no layer can be found or made and every save would file a null one.
  if (const int layers = d.remakeUnreadLayerTable(); layers >= 0)
    reportMessage(messages, quoted(path) + ": the layer table could not be read; the standard one is made anew with " +
                                std::to_string(layers) + " layer(s) and is saved with the drawing.");
  // Without a named-objects dictionary no application can find or list its dictionaries.
  if (d.remakeUnreadNamedObjects())
    reportMessage(messages, quoted(path) +
                                ": the named objects dictionary could not be read; an empty one is made anew and is "
                                "saved with the drawing.");
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus AcDbDatabase::readDwgFile(const std::string& path, std::vector<std::string>* messages) {
  if (!impl_->stubs.empty()) {
    reportMessage(messages, "A drawing can only be read into an empty database.");
    return Acad::eInvalidContext;
  }
  kestrum::OpenFile file(path);
  struct stat info {};
  if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = file.fd() >= 0 && S_ISDIR(info.st_mode) ? EISDIR : errno;
    reportMessage(messages, quoted(path) + " cannot be read: " + std::strerror(error) + ".");
    return Acad::eFileNotFound;
  }
  char start[kHeaderSize];
  const ssize_t got = ::pread(file.fd(), start, kHeaderSize, 0);
  if (got < 0) {
    reportMessage(messages, quoted(path) + " cannot be read: " + std::strerror(errno) + ".");
    return Acad::eFileNotFound;
  }
  const auto fileSize = static_cast<Adesk::UInt64>(info.st_size);
  Adesk::UInt32 checksum = 0;
  const Acad::ErrorStatus status =
      checkHeader(std::string_view(start, static_cast<std::size_t>(got)), fileSize, path, messages, &checksum);
  if (status != Acad::eOk) return status;
  std::string buffer;  // one piece of the file at a time, for both passes
  return readPayload(
      this, *impl_, [&] { return PayloadReader(file.fd(), kHeaderSize, fileSize - kHeaderSize, buffer); }, checksum,
      path, messages);
}

Acad::ErrorStatus AcDbDatabase::readDwgBytes(std::string_view file, const std::string& path,
                                             std::vector<std::string>* messages) {
  Impl& d = *impl_;
  if (!d.stubs.empty()) {
    reportMessage(messages, "A drawing can only be read into an empty database.");
    return Acad::eInvalidContext;
  }
  Adesk::UInt32 checksum = 0;
  const Acad::ErrorStatus status = checkHeader(file, file.size(), path, messages, &checksum);
  if (status != Acad::eOk) return status;
  const std::string_view payload = file.substr(kHeaderSize);
  return readPayload(
      this, d, [&] { return PayloadReader(payload); }, checksum, path, messages);
}
