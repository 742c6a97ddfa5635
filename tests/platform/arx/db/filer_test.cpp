/*
 * Tests the binary AcDbDwgFiler and the text AcDbDxfFiler. A DWG filer built without data writes
 * into a buffer; one built over a buffer reads it, and reads must come in the order and of the
 * kind of the writes. The tests cover a round trip of every kind, failure on a wrong kind or past
 * the end, failures that stick, failures planted at a given call with setFailAt, and call counts.
 * They also check that inline readScalar and string-view reads behave like the named and copying
 * reads, and that TestThing's field writers and readers report a failure at every call. The DXF
 * filer keeps (group code, text value) items, which typed reads check against the code asked for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "arx/dbdatabase.h"
#include "arx/dbdxffiler.h"
#include "arx/dbfiler.h"
#include "test_thing.h"

namespace {

TEST(DwgFiler, EveryKindRoundTrips) {
  AcDbDatabase db;
  // A filer without data writes; the database is passed so that object ids can be written.
  AcDbDwgFiler out(AcDb::kFileFiler, &db);
  out.writeBool(true);
  out.writeInt8(-5);
  out.writeInt16(-12345);
  out.writeUInt16(65000);
  out.writeInt32(-2000000000);
  out.writeUInt32(4000000000u);
  out.writeUInt64(1ull << 40);
  out.writeDouble(-0.1);
  out.writeString("naïve text");
  // A null C string is written; it is read back into a string preset to "x", which must end up
  // empty.
  out.writeString(static_cast<const char*>(nullptr));
  const char bytes[3] = {1, 0, 2};
  out.writeBytes(bytes, 3);
  out.writeHardOwnershipId(db.modelSpaceId());
  out.writeSoftOwnershipId(db.namedObjectsDictionaryId());
  out.writeHardPointerId(db.layerZero());
  // A null id is read into a variable preset to layer zero, so the check shows the null was stored
  // and read, not skipped.
  out.writeSoftPointerId(AcDbObjectId::kNull);
  out.writePoint3d(AcGePoint3d(1, 2, 3));
  out.writeVector3d(AcGeVector3d(0, 0, -1));
  ASSERT_EQ(out.filerStatus(), Acad::eOk);

  // The reader is an undo filer over bytes written by a file filer; the read must still succeed.
  AcDbDwgFiler in(AcDb::kUndoFiler, &db, out.buffer());
  EXPECT_EQ(in.filerType(), AcDb::kUndoFiler);
  bool flag = false;
  Adesk::Int8 i8 = 0;
  Adesk::Int16 i16 = 0;
  Adesk::UInt16 u16 = 0;
  Adesk::Int32 i32 = 0;
  Adesk::UInt32 u32 = 0;
  Adesk::UInt64 u64 = 0;
  double d = 0;
  std::string text, empty = "x";
  char readBytes[3] = {};
  AcDbHardOwnershipId hardOwner;
  AcDbSoftOwnershipId softOwner;
  AcDbHardPointerId hardPointer;
  AcDbSoftPointerId softPointer = db.layerZero();
  AcGePoint3d point;
  AcGeVector3d vector;
  in.readBool(&flag);
  in.readInt8(&i8);
  in.readInt16(&i16);
  in.readUInt16(&u16);
  in.readInt32(&i32);
  in.readUInt32(&u32);
  in.readUInt64(&u64);
  in.readDouble(&d);
  in.readString(&text);
  in.readString(&empty);
  in.readBytes(readBytes, 3);
  in.readHardOwnershipId(&hardOwner);
  in.readSoftOwnershipId(&softOwner);
  in.readHardPointerId(&hardPointer);
  in.readSoftPointerId(&softPointer);
  in.readPoint3d(&point);
  in.readVector3d(&vector);
  ASSERT_EQ(in.filerStatus(), Acad::eOk);
  // Every written byte was consumed by the reads above.
  EXPECT_TRUE(in.atEnd());
  EXPECT_TRUE(flag);
  EXPECT_EQ(i8, -5);
  EXPECT_EQ(i16, -12345);
  EXPECT_EQ(u16, 65000);
  EXPECT_EQ(i32, -2000000000);
  EXPECT_EQ(u32, 4000000000u);
  EXPECT_EQ(u64, 1ull << 40);
  EXPECT_EQ(d, -0.1);
  EXPECT_EQ(text, "naïve text");
  EXPECT_EQ(empty, "");
  EXPECT_EQ(std::string(readBytes, 3), std::string(bytes, 3));
  EXPECT_EQ(hardOwner, db.modelSpaceId());
  EXPECT_EQ(softOwner, db.namedObjectsDictionaryId());
  EXPECT_EQ(hardPointer, db.layerZero());
  EXPECT_TRUE(softPointer.isNull());
  EXPECT_EQ(point, AcGePoint3d(1, 2, 3));
  EXPECT_EQ(vector, AcGeVector3d(0, 0, -1));
}

TEST(DwgFiler, ReadingTheWrongKindOrPastTheEndFailsAndSticks) {
  AcDbDwgFiler out(AcDb::kFileFiler, nullptr);
  out.writeInt16(7);
  // The buffer holds an int16 followed by a hard pointer id; each case below misreads it.
  out.writeHardPointerId(AcDbObjectId::kNull);

  struct Case {
    const char* name;
    Acad::ErrorStatus (*read)(AcDbDwgFiler&);
  };
  const Case cases[] = {
      {"int32 for int16",
       [](AcDbDwgFiler& f) {
         Adesk::Int32 v;
         return f.readInt32(&v);
       }},
      {"uint16 for int16",
       [](AcDbDwgFiler& f) {
         Adesk::UInt16 v;
         return f.readUInt16(&v);
       }},
      {"string for int16",
       [](AcDbDwgFiler& f) {
         std::string v;
         return f.readString(&v);
       }},
      {"soft id for hard id",
       [](AcDbDwgFiler& f) {
         Adesk::Int16 v;
         f.readInt16(&v);
         AcDbSoftPointerId id;
         return f.readSoftPointerId(&id);
       }},
      {"past the end",
       [](AcDbDwgFiler& f) {
         Adesk::Int16 v;
         AcDbHardPointerId id;
         f.readInt16(&v);
         f.readHardPointerId(&id);
         return f.readInt16(&v);
       }},
  };
  for (const Case& c : cases) {
    // A new reader over the same bytes for each case.
    AcDbDwgFiler in(AcDb::kFileFiler, nullptr, out.buffer());
    EXPECT_EQ(c.read(in), Acad::eFilerError) << c.name;
    EXPECT_EQ(in.filerStatus(), Acad::eFilerError) << c.name;
    Adesk::Int16 v = 0;
    // The int16 is the first value in the buffer, but after any failure even this read fails.
    EXPECT_EQ(in.readInt16(&v), Acad::eFilerError) << c.name << ": a failure sticks";
  }
}

// A string read as a view is the stored bytes, in place; it fails where the copying read fails.
TEST(DwgFiler, StringViewsAreTheStoredBytesInPlace) {
  // The 100-byte text is long enough that the cuts below end inside it.
  const std::string longText(100, 'x');
  AcDbDwgFiler out(AcDb::kFileFiler, nullptr);
  out.writeString("naïve text");
  out.writeString("");
  out.writeString(longText);
  out.writeInt16(7);
  const std::string_view data = out.buffer();
  AcDbDwgFiler in(AcDb::kFileFiler, nullptr, data);
  std::string_view texts[3];
  for (std::string_view& text : texts) ASSERT_EQ(in.readString(&text), Acad::eOk);
  EXPECT_EQ(texts[0], "naïve text");
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[2], longText);
  // The view's bytes lie inside the filer's data, so no copy was made.
  EXPECT_GE(texts[2].data(), data.data());
  EXPECT_LE(texts[2].data() + texts[2].size(), data.data() + data.size());
  // Only the three string reads were counted.
  EXPECT_EQ(in.callCount(), 3);

  // A text is a C string where it goes next: one holding a NUL is damage, not a shorter text.
  AcDbDwgFiler nul(AcDb::kFileFiler, nullptr);
  // Nine bytes with a NUL after "cut"; writing accepts it, but both kinds of read must fail.
  nul.writeString(std::string("cut\0short", 9));
  // withNul holds the bytes one case's view points into, so it must outlive the loop.
  const std::string withNul = nul.takeBuffer();

  struct Case {
    const char* name;
    std::string_view data;
    int stringsBefore;  // strings read well before the failing read
    bool integerBefore;
    long failAt;
    bool failedBefore;  // an integer read where a string is, before
    bool nullView;
  };
  // failAt 0 plants no failure. "failure planted" reads one string, so call 2 fails. "earlier
  // failure" reads an int16 where a string is, then asks for the string that is there. The two cut
  // cases read two strings, and the third one's stored length runs past the shortened data.
  const Case cases[] = {
      {"int16 read as a string", data, 3, false, 0, false, false},
      {"past the end", data, 3, true, 0, false, false},
      {"text longer than the data", data.substr(0, data.size() - 10), 2, false, 0, false, false},
      {"text one byte longer than the data", data.substr(0, data.size() - 4), 2, false, 0, false, false},
      {"failure planted", data, 1, false, 2, false, false},
      {"earlier failure", data, 0, false, 0, true, false},
      {"no view to fill", data, 0, false, 0, false, true},
      {"a text holding a NUL", withNul, 0, false, 0, false, false},
  };
  // The view read and the copying read get the same data and the same planted failure. They must
  // fail alike, leave their targets as "unchanged", and count calls the same.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbDwgFiler failing(AcDb::kFileFiler, nullptr, c.data);
    AcDbDwgFiler copying(AcDb::kFileFiler, nullptr, c.data);
    failing.setFailAt(c.failAt);
    copying.setFailAt(c.failAt);
    std::string_view view;
    std::string copy;
    for (int i = 0; i < c.stringsBefore; ++i) {
      ASSERT_EQ(failing.readString(&view), Acad::eOk);
      ASSERT_EQ(copying.readString(&copy), Acad::eOk);
    }
    Adesk::Int16 v = 0;
    if (c.integerBefore) {
      ASSERT_EQ(failing.readInt16(&v), Acad::eOk);
      ASSERT_EQ(copying.readInt16(&v), Acad::eOk);
    }
    if (c.failedBefore) {
      ASSERT_EQ(failing.readInt16(&v), Acad::eFilerError);
      ASSERT_EQ(copying.readInt16(&v), Acad::eFilerError);
    }
    view = "unchanged";
    copy = "unchanged";
    EXPECT_EQ(failing.readString(c.nullView ? nullptr : &view), Acad::eFilerError);
    // The cast picks the std::string* overload; a bare nullptr would fit both readString
    // overloads.
    EXPECT_EQ(copying.readString(c.nullView ? static_cast<std::string*>(nullptr) : &copy), Acad::eFilerError);
    EXPECT_EQ(view, "unchanged");
    EXPECT_EQ(copy, "unchanged");
    EXPECT_EQ(failing.callCount(), copying.callCount());
    EXPECT_EQ(failing.readString(&view), Acad::eFilerError) << "a failure sticks";
  }
}

// The inline scalar read answers as the named read does: value, status, call count and position,
// read well or failing (wrong kind, past the end, a planted failure, an earlier failure, a
// writing filer, no value to fill).
template <class T>
void expectReadScalarAsNamed(const char* kind, Acad::ErrorStatus (AcDbDwgFiler::*write)(T),
                             Acad::ErrorStatus (AcDbDwgFiler::*read)(T*), T sample) {
  SCOPED_TRACE(kind);
  AcDbDwgFiler out(AcDb::kFileFiler, nullptr);
  (out.*write)(sample);
  (out.*write)(sample);
  // The sample is written twice: "past the end" reads both and then one more, and "one byte short"
  // loses the last byte of the second value.
  const std::string twice(out.buffer());
  AcDbDwgFiler wrong(AcDb::kFileFiler, nullptr);
  wrong.writeString("a field of another kind, long enough for any");
  const std::string other(wrong.buffer());
  struct Case {
    const char* name;
    std::string data;
    long failAt;
    int readsBefore;      // well-read values before the one compared
    bool wrongKindFirst;  // a failed read of another kind first
    bool writing;
    bool nullValue;
    Acad::ErrorStatus status;
  };
  // With failAt 3, the one read before and the compared read are calls 1 and 2, so the planted
  // failure is never reached; with failAt 2 the compared read is the one that fails.
  const Case cases[] = {
      {"read well", twice, 0, 1, false, false, false, Acad::eOk},
      {"failure planted later", twice, 3, 1, false, false, false, Acad::eOk},
      {"wrong kind", other, 0, 0, false, false, false, Acad::eFilerError},
      {"past the end", twice, 0, 2, false, false, false, Acad::eFilerError},
      {"one byte short", twice.substr(0, twice.size() - 1), 0, 1, false, false, false, Acad::eFilerError},
      {"failure planted", twice, 2, 1, false, false, false, Acad::eFilerError},
      {"earlier failure", twice, 0, 0, true, false, false, Acad::eFilerError},
      {"writing filer", "", 0, 0, false, true, false, Acad::eFilerError},
      {"no value to fill", twice, 0, 0, false, false, true, Acad::eFilerError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the writing case the filer has no data, and any read from it must fail.
    auto make = [&] {
      return c.writing ? std::make_unique<AcDbDwgFiler>(AcDb::kFileFiler, nullptr)
                       : std::make_unique<AcDbDwgFiler>(AcDb::kFileFiler, nullptr, c.data);
    };
    std::unique_ptr<AcDbDwgFiler> fast = make(), named = make();
    fast->setFailAt(c.failAt);
    named->setFailAt(c.failAt);
    // Both targets are reset before the compared read, so a failed read that leaves its target
    // alone compares equal.
    T a{}, b{};
    for (int i = 0; i < c.readsBefore; ++i) {
      ASSERT_EQ(fast->readScalar(&a), Acad::eOk);
      ASSERT_EQ(((*named).*read)(&b), Acad::eOk);
    }
    if (c.wrongKindFirst) {
      std::string text;
      ASSERT_EQ(fast->readString(&text), Acad::eFilerError);
      ASSERT_EQ(named->readString(&text), Acad::eFilerError);
    }
    a = T{}, b = T{};
    EXPECT_EQ(fast->readScalar(c.nullValue ? nullptr : &a), c.status);
    EXPECT_EQ(((*named).*read)(c.nullValue ? nullptr : &b), c.status);
    EXPECT_EQ(a, b);
    if (c.status == Acad::eOk) {
      EXPECT_EQ(a, sample);
    }
    EXPECT_EQ(fast->filerStatus(), named->filerStatus());
    EXPECT_EQ(fast->callCount(), named->callCount());
    EXPECT_EQ(fast->atEnd(), named->atEnd());
  }
}

// The samples include 65000 and 4000000000, above the signed maxima of their widths, and a
// negative value for each signed kind.
TEST(DwgFiler, InlineScalarReadsAnswerAsTheNamedReads) {
  expectReadScalarAsNamed<bool>("bool", &AcDbDwgFiler::writeBool, &AcDbDwgFiler::readBool, true);
  expectReadScalarAsNamed<Adesk::Int8>("int8", &AcDbDwgFiler::writeInt8, &AcDbDwgFiler::readInt8, -5);
  expectReadScalarAsNamed<Adesk::Int16>("int16", &AcDbDwgFiler::writeInt16, &AcDbDwgFiler::readInt16, -12345);
  expectReadScalarAsNamed<Adesk::UInt16>("uint16", &AcDbDwgFiler::writeUInt16, &AcDbDwgFiler::readUInt16, 65000);
  expectReadScalarAsNamed<Adesk::Int32>("int32", &AcDbDwgFiler::writeInt32, &AcDbDwgFiler::readInt32, -2000000000);
  expectReadScalarAsNamed<Adesk::UInt32>("uint32", &AcDbDwgFiler::writeUInt32, &AcDbDwgFiler::readUInt32, 4000000000u);
  expectReadScalarAsNamed<Adesk::UInt64>("uint64", &AcDbDwgFiler::writeUInt64, &AcDbDwgFiler::readUInt64, 1ull << 40);
  expectReadScalarAsNamed<double>("double", &AcDbDwgFiler::writeDouble, &AcDbDwgFiler::readDouble, -0.1);
}

// A thing with every field set, as the record the failure tests file.
class FailingFiler : public ::testing::Test {
 protected:
  void SetUp() override {
    TestThing::registerClass();
    // Count 17 here, plus the value and partner set below, gives the record a field of each kind
    // it files.
    id = addThing(db, "full", 17);
    TestThing* thing = nullptr;
    acdbOpenObject(thing, id, AcDb::kForWrite);
    thing->setValue(2.5);
    thing->setPartner(db.modelSpaceId());
    thing->close();
  }
  AcDbDatabase db;
  AcDbObjectId id;
};

TEST_F(FailingFiler, WritingFailsAtEveryCallOfTheRecord) {
  TestThing* thing = nullptr;
  acdbOpenObject(thing, id, AcDb::kForRead);
  AcDbDwgFiler counting(AcDb::kFileFiler, &db);
  ASSERT_EQ(thing->dwgOutFields(&counting), Acad::eOk);
  // The number of filer calls one clean write of the record makes.
  long calls = counting.callCount();
  ASSERT_GT(calls, 5);
  // Each n from 1 to calls must fail the write; n = calls + 1 is past the last call, so that write
  // must succeed.
  for (long n = 1; n <= calls + 1; ++n) {
    AcDbDwgFiler filer(AcDb::kFileFiler, &db);
    filer.setFailAt(n);
    Acad::ErrorStatus status = thing->dwgOutFields(&filer);
    EXPECT_EQ(status, n <= calls ? Acad::eFilerError : Acad::eOk) << "call " << n;
  }
  thing->close();
}

TEST_F(FailingFiler, ReadingFailsAtEveryCallOfTheRecord) {
  TestThing* thing = nullptr;
  acdbOpenObject(thing, id, AcDb::kForRead);
  AcDbDwgFiler out(AcDb::kFileFiler, &db);
  thing->dwgOutFields(&out);
  thing->close();
  long calls = out.callCount();
  for (long n = 1; n <= calls + 1; ++n) {
    // A fresh thing for each n, so no partial read carries over; only the read with n past the
    // last call must restore the count and partner.
    TestThing fresh;
    AcDbDwgFiler filer(AcDb::kFileFiler, &db, out.buffer());
    filer.setFailAt(n);
    Acad::ErrorStatus status = fresh.dwgInFields(&filer);
    EXPECT_EQ(status, n <= calls ? Acad::eFilerError : Acad::eOk) << "call " << n;
    if (n > calls) {
      EXPECT_EQ(fresh.count(), 17);
      EXPECT_EQ(fresh.partner(), db.modelSpaceId());
    }
  }
}

TEST_F(FailingFiler, DxfFilerFailsAtEveryCall) {
  TestThing* thing = nullptr;
  acdbOpenObject(thing, id, AcDb::kForRead);
  AcDbDxfFiler counting(&db);
  ASSERT_EQ(thing->dxfOutFields(&counting), Acad::eOk);
  // The loop runs n over the number of items written and expects a failure at each one; no n past
  // the end is tried.
  std::size_t items = counting.items().size();
  for (long n = 1; n <= static_cast<long>(items); ++n) {
    AcDbDxfFiler filer(&db);
    filer.setFailAt(n);
    EXPECT_EQ(thing->dxfOutFields(&filer), Acad::eFilerError) << "call " << n;
  }
  thing->close();
}

TEST(DxfFiler, ValuesUseTheCLocaleAndTypedReadsCheckCodes) {
  AcDbDxfFiler out(nullptr);
  out.writeDouble(40, 0.5);
  // The integer 3 is written as "3.0", and 0.5 as "0.5", with '.' as the decimal separator.
  out.writeDouble(41, 3);
  out.writeInt16(70, -4);
  out.writePoint3d(10, AcGePoint3d(1.25, -2, 1e-9));
  // The point takes codes 10, 20 and 30, so four writes give six items and index 4 is its Y value
  // under code 20.
  ASSERT_EQ(out.items().size(), 6u);
  EXPECT_EQ(out.items()[0].value, "0.5");
  EXPECT_EQ(out.items()[1].value, "3.0");
  EXPECT_EQ(out.items()[4].code, 20);

  // A reader over the written items; each typed read must name the code of the next item.
  AcDbDxfFiler in(nullptr, out.items());
  double half = 0, three = 0;
  Adesk::Int16 flags = 0;
  AcGePoint3d point;
  EXPECT_EQ(in.readDouble(40, &half), Acad::eOk);
  EXPECT_EQ(in.readDouble(41, &three), Acad::eOk);
  EXPECT_EQ(in.readInt16(70, &flags), Acad::eOk);
  EXPECT_EQ(in.readPoint3d(10, &point), Acad::eOk);
  EXPECT_EQ(half, 0.5);
  EXPECT_EQ(three, 3.0);
  EXPECT_EQ(flags, -4);
  EXPECT_EQ(point, AcGePoint3d(1.25, -2, 1e-9));

  AcDbDxfFiler wrong(nullptr, {{40, "0.5"}, {70, "seven"}});
  EXPECT_EQ(wrong.readDouble(41, &half), Acad::eFilerError);  // another code
  AcDbDxfFiler bad(nullptr, {{70, "seven"}});
  EXPECT_EQ(bad.readInt16(70, &flags), Acad::eFilerError);  // not a number
  std::string text;
  AcDbDxfFiler nul(nullptr, {{1, std::string("cut\0short", 9)}});
  EXPECT_EQ(nul.readString(1, &text), Acad::eFilerError);  // a C string where it goes next
}

}  // namespace
