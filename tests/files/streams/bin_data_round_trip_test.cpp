// Values written by BinDataWriter read back equal through BinDataReader,
// in both byte orders; golden bytes of the big-endian form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/files/paths/path_fixture.h"
#include "zr/bin_data.h"
#include "zr/memory.h"

namespace {
using Bytes = std::vector<uInt8>;

// The parameter is the byte-order table, which the test hands to both writer and reader, so one
// body covers both orders.
class BinDataTest : public PathTest, public ::testing::WithParamInterface<const Endianizer *> {};

// Turns a long double into the stored form ExtReal, so tests can compare values byte by byte with
// memcmp.
ExtReal Ext(long double v) {
  ExtReal x;
  ExtStore(v, &x);
  return x;
}

TEST(EndianizerTest, SixteenBitLoads) {
  const uInt8 bytes[4] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(kBigEndianizer.Get16(bytes), 0x1234);
  // The native expectations are the bytes 12 34 read least significant first, so they hold on a
  // little-endian host.
  EXPECT_EQ(kNativeEndianizer.Get16(bytes), 0x3412);
  EXPECT_EQ(kBigEndianizer.Get32(bytes), 0x12345678u);
  EXPECT_EQ(kNativeEndianizer.Get32(bytes), 0x78563412u);
  EXPECT_EQ(kBigEndianizer.ExtSize(), 16);
  EXPECT_EQ(kNativeEndianizer.ExtSize(), 10);
}

// A time stamp {u64 fraction, i64 seconds} is reversed as a whole: the
// big-endian stream holds the seconds first.
TEST(EndianizerTest, SixteenByteValuesAreReversedWhole) {
  struct Stamp {
    uInt64 fraction;
    int64 seconds;
  } stamp = {0x0102030405060708ull, 0x1112131415161718ll}, back = {};
  uInt8 stream[16];
  // In memory the fraction comes first. Swapping its two halves separately would still put 01 to
  // 08 first; reversing all 16 bytes puts the top byte of the seconds, 0x11, in front.
  kBigEndianizer.Out128(&stamp, stream);
  const uInt8 expected[16] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                              0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  EXPECT_EQ(memcmp(stream, expected, 16), 0);
  kBigEndianizer.In128(stream, &back);
  EXPECT_EQ(back.fraction, stamp.fraction);
  EXPECT_EQ(back.seconds, stamp.seconds);
  // The native table must leave the value as it lies in memory, fraction first.
  kNativeEndianizer.Out128(&stamp, stream);
  EXPECT_EQ(memcmp(stream, &stamp, 16), 0);
}

// Writes one of everything; returns the bytes, checking that the counts the
// writer returns add up to the bytes stored and to a counting pass.
Bytes WriteAll(const Endianizer *table, Path path, LStrHandle text) {
  CountingOutputBuf counter;
  BinDataWriter measure(&counter, table);
  Bytes out(4096, 0xEE);
  StaticOutputBuf sink(out.data(), int32(out.size()));
  BinDataWriter w(&sink, table);
  int32 counted = 0, measured = 0;
  // Both writers get the very same calls, so a count that depended on the kind of sink would make
  // the two sums differ.
  for (BinDataWriter *writer : {&w, &measure}) {
    int32 sum = 0;
    sum += writer->WriteInt8(-5);
    sum += writer->WriteUInt8(250);
    sum += writer->WriteInt16(-12345);
    sum += writer->WriteUInt16(0xBEEF);
    sum += writer->WriteInt32(-123456789);
    sum += writer->WriteUInt32(0xDEADBEEF);
    sum += writer->WriteInt64(-1234567890123456789ll);
    sum += writer->WriteUInt64(0xFEDCBA9876543210ull);
    // Raw values skip the table's byte order, which is why the reader expects this same number
    // back in both runs.
    sum += writer->WriteRaw32(0x04030201);
    sum += writer->WritePoint(Point{-3, 7});
    sum += writer->WriteRect(Rect{1, -2, 300, -400});
    sum += writer->WriteFloat32(3.25f);
    sum += writer->WriteFloat64(-1.0 / 3.0);
    sum += writer->WriteExtended(Ext(3.14159265358979323846264338327950288L));
    sum += writer->WriteBool(1);
    sum += writer->WritePath(path);
    // The path has a length of its own, so the position after it need not be a multiple of 4. The
    // reader makes up for this padding with Align(4) at the same point.
    sum += writer->Pad(4);
    // The literal is split because a, b and c are hex digits and would otherwise become part of
    // the escape.
    sum += writer->WritePStr(reinterpret_cast<ConstPStr>("\x03" "abc"), 2);
    sum += writer->WriteLStr(text ? *text : nullptr);
    // A null string is written as a zero count and reads back as a null handle.
    sum += writer->WriteLStr(nullptr);
    sum += writer->WriteBytes("xyz", 3);
    EXPECT_EQ(writer->Error(), kErrNone);
    (writer == &w ? counted : measured) = sum;
  }
  EXPECT_EQ(counted, sink.Position());
  EXPECT_EQ(measured, counter.Position());
  EXPECT_EQ(counted, measured);
  // Drops the unused 0xEE fill, so callers can take the vector's end as the end of the stream.
  out.resize(size_t(sink.Position()));
  return out;
}

TEST_P(BinDataTest, RoundTrip) {
  const Endianizer *table = GetParam();
  Path path = ParsePath("C:\\dir\\file.vi");
  LStrHandle text = nullptr;
  ASSERT_EQ(LStrFromPtr(&text, 5, "hello"), kErrNone);
  const Bytes bytes = WriteAll(table, path, text);

  MemInputBuf in(bytes.data(), int32(bytes.size()));
  BinDataReader r(&in, table);
  // The stream carries no tags for its fields: these reads must mirror the calls in WriteAll one
  // for one, so a field added there needs its read here at the same place.
  EXPECT_EQ(r.ReadInt8(), -5);
  EXPECT_EQ(r.ReadUInt8(), 250);
  EXPECT_EQ(r.ReadInt16(), -12345);
  EXPECT_EQ(r.ReadUInt16(), 0xBEEF);
  EXPECT_EQ(r.ReadInt32(), -123456789);
  EXPECT_EQ(r.ReadUInt32(), 0xDEADBEEFu);
  EXPECT_EQ(r.ReadInt64(), -1234567890123456789ll);
  EXPECT_EQ(r.ReadUInt64(), 0xFEDCBA9876543210ull);
  EXPECT_EQ(r.ReadRaw32(), 0x04030201u);
  Point pt = {};
  r.ReadPoint(&pt);
  EXPECT_EQ(pt.v, -3);
  EXPECT_EQ(pt.h, 7);
  Rect rc = {};
  r.ReadRect(&rc);
  EXPECT_EQ(rc.top, 1);
  EXPECT_EQ(rc.left, -2);
  EXPECT_EQ(rc.bottom, 300);
  EXPECT_EQ(rc.right, -400);
  EXPECT_EQ(r.ReadFloat32(), 3.25f);
  // Exact equality is right even for a fraction like -1/3, because the bits are moved and no
  // arithmetic is done on them.
  EXPECT_EQ(r.ReadFloat64(), -1.0 / 3.0);
  const ExtReal pi = Ext(3.14159265358979323846264338327950288L), readPi = r.ReadExtended();
  EXPECT_EQ(memcmp(&readPi, &pi, sizeof pi), 0);
  EXPECT_EQ(r.ReadBool(), 1);
  Path back = r.ReadPath();
  EXPECT_TRUE(FPathEqual(back, path));
  r.Align(4);
  uInt8 name[256] = {};
  // The 2 matches the argument WriteAll gives to WritePStr; the string's own length byte lands in
  // name[0].
  r.ReadPStr(name, 2);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "abc");
  LStrHandle textBack = r.ReadLStr();
  ASSERT_NE(textBack, nullptr);
  EXPECT_TRUE(LStrHandleEqual(textBack, text));
  EXPECT_EQ(r.ReadLStr(), nullptr);  // the empty string
  const uInt8 *tail = r.ReadBytes(nullptr, 3);
  ASSERT_NE(tail, nullptr);
  // The three bytes are the last of the stream, so the pointer must lie exactly three before its
  // end, inside the source's own memory.
  EXPECT_EQ(tail, bytes.data() + bytes.size() - 3);  // no copy
  EXPECT_EQ(r.Error(), kErrNone);
  // Ending at the full size proves that no padding or field was left unread.
  EXPECT_EQ(in.Position(), int32(bytes.size()));
  for (Path *p : {&path, &back}) FDestroyPath(p);
  for (LStrHandle h : {text, textBack}) DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

// The lambda names the two runs Big and Native, where the framework would number them 0 and 1.
INSTANTIATE_TEST_SUITE_P(BothOrders, BinDataTest, ::testing::Values(&kBigEndianizer, &kNativeEndianizer),
                         [](const auto &info) { return info.param == &kBigEndianizer ? "Big" : "Native"; });

TEST_F(PathTest, BigEndianGoldenBytes) {
  Bytes out(64, 0xEE);
  StaticOutputBuf sink(out.data(), -1);
  BinDataWriter w(&sink, &kBigEndianizer);
  w.WriteUInt16(0x1234);
  w.WriteInt32(-2);
  w.WriteUInt64(0x0102030405060708ull);
  w.WriteFloat32(1.0f);
  // Raw32 comes out as 44 33 22 11 even in a big-endian stream, unlike WriteInt32 above, whose -2
  // becomes FF FF FF FE.
  w.WriteRaw32(0x11223344);
  w.WriteLStr(nullptr);
  // The fields take 2 + 4 + 8 + 4 + 4 + 4 = 26 bytes; the closing four zeros are the count of the
  // null string.
  const Bytes expected = {0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 1, 2,    3,    4,    5, 6, 7, 8,
                          0x3F, 0x80, 0,    0,    0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0};
  out.resize(size_t(sink.Position()));
  EXPECT_EQ(out, expected);
}

// The extended real takes 16 bytes big-endian (10 native) and reads back
// bit for bit, zeros, denormals, infinities and NaNs included.
TEST_F(PathTest, ExtendedRoundTrip) {
  const long double values[] = {0.0L,
                                -0.0L,
                                1.0L,
                                -2.5L,
                                3.14159265358979323846264338327950288L,
                                std::numeric_limits<long double>::denorm_min(),
                                -std::numeric_limits<long double>::min(),
                                std::numeric_limits<long double>::max(),
                                std::numeric_limits<long double>::infinity(),
                                -std::numeric_limits<long double>::infinity(),
                                std::numeric_limits<long double>::quiet_NaN()};
  for (const Endianizer *table : {&kBigEndianizer, &kNativeEndianizer}) {
    for (long double v : values) {
      const ExtReal x = Ext(v);
      uInt8 out[16];
      memset(out, 0xEE, sizeof out);
      StaticOutputBuf sink(out, 16);
      BinDataWriter w(&sink, table);
      // The native form needs 10 bytes; the source below is limited to this size, so a reader that
      // wanted more would fail.
      const int32 size = table == &kBigEndianizer ? 16 : 10;
      EXPECT_EQ(w.WriteExtended(x), size);
      EXPECT_EQ(sink.Position(), size);
      MemInputBuf in(out, size);
      BinDataReader r(&in, table);
      const ExtReal back = r.ReadExtended();
      // Bytes are compared because == would call a NaN unequal to itself and would accept 0.0 for
      // -0.0.
      EXPECT_EQ(memcmp(&back, &x, sizeof x), 0) << double(v);
      EXPECT_EQ(r.Error(), kErrNone);
    }
  }
  // Big-endian 1.0: exponent 0x3FFF, the integer bit dropped, zero fill.
  uInt8 out[16];
  StaticOutputBuf sink(out, 16);
  BinDataWriter(&sink, &kBigEndianizer).WriteExtended(Ext(1.0L));
  // The 14 bytes not listed are zero by initialization, and they are compared as well.
  const uInt8 expected[16] = {0x3F, 0xFF};
  EXPECT_EQ(memcmp(out, expected, 16), 0);
}
}  // namespace
