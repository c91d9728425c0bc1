// BinDataWriter: counts, padding, a sink that fills up, sizing passes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/files/paths/path_fixture.h"
#include "zr/bin_data.h"
#include "zr/memory.h"

namespace {
using Bytes = std::vector<uInt8>;

// Exercises BinDataWriter against a counting sink, fixed blocks and no sink at all. Writes return
// the number of bytes they took, and the sink's Position adds these up. Once a write fails, the
// error stays in the writer and later writes return 0. Blocks start out as 0xEE, so a byte the
// writer left alone can be told from a zero it wrote.
TEST_F(PathTest, PascalStringRoundsItsOwnLength) {
  // The literal is in two parts because a hex escape takes in every hex digit after it, and a to d
  // are hex digits.
  const ConstPStr four = reinterpret_cast<ConstPStr>("\x04" "abcd");
  CountingOutputBuf counter;
  BinDataWriter w(&counter, &kBigEndianizer);
  // Length byte plus four characters make 5, rounded up to a multiple of the second argument: 6, 5
  // and 8. Null goes out as an empty string, one length byte rounded to 2, so the total is 21.
  EXPECT_EQ(w.WritePStr(four, 2), 6);
  EXPECT_EQ(w.WritePStr(four, 1), 5);
  EXPECT_EQ(w.WritePStr(four, 4), 8);
  EXPECT_EQ(w.WritePStr(nullptr, 2), 2);
  EXPECT_EQ(counter.Position(), 21);

  // The rounding bytes are zeros, never what the block held before.
  Bytes out(8, 0xEE);
  StaticOutputBuf sink(out.data(), 8);
  BinDataWriter s(&sink, &kBigEndianizer);
  EXPECT_EQ(s.WritePStr(four, 4), 8);
  EXPECT_EQ(out, Bytes({4, 'a', 'b', 'c', 'd', 0, 0, 0}));
}

TEST_F(PathTest, PadWritesZerosToTheNextMultiple) {
  Bytes out(8, 0xEE);
  StaticOutputBuf sink(out.data(), 8);
  BinDataWriter w(&sink, &kBigEndianizer);
  EXPECT_EQ(w.Pad(4), 0);
  EXPECT_EQ(w.WriteUInt8(1), 1);
  // One byte is in the sink, so three zeros reach 4. A result of 0 from Pad here means already
  // aligned, not failed.
  EXPECT_EQ(w.Pad(4), 3);
  EXPECT_EQ(w.Pad(4), 0);
  EXPECT_EQ(w.Pad(1), 0);
  EXPECT_EQ(sink.Position(), 4);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes({1, 0, 0, 0}));
}

TEST_F(PathTest, FullSinkStopsTheWriter) {
  Bytes out(10, 0xEE);
  StaticOutputBuf sink(out.data(), 10);
  BinDataWriter w(&sink, &kBigEndianizer);
  EXPECT_EQ(w.WriteUInt32(0x01020304), 4);
  EXPECT_EQ(w.WriteUInt32(0x05060708), 4);
  // Eight of the ten bytes are taken and four do not fit in the last two. Nothing is written in
  // part, which the 0xEE bytes at the end confirm.
  EXPECT_EQ(w.WriteUInt32(0x090A0B0C), 0);
  EXPECT_EQ(w.Error(), kErrBadData);
  EXPECT_EQ(w.WriteUInt8(1), 0);  // would fit, but the writer is in error
  EXPECT_EQ(w.WriteLStr(nullptr), 0);
  EXPECT_EQ(w.WritePath(nullptr), 0);
  EXPECT_EQ(w.Pad(4), 0);
  EXPECT_EQ(Bytes(out.begin() + 8, out.end()), Bytes({0xEE, 0xEE}));
}

TEST_F(PathTest, LongStrings) {
  Bytes out(16, 0xEE);
  StaticOutputBuf sink(out.data(), 16);
  BinDataWriter w(&sink, &kBigEndianizer);
  // Null is written as a bare count of zero, four bytes.
  EXPECT_EQ(w.WriteLStr(nullptr), 4);
  LStrHandle text = nullptr;
  ASSERT_EQ(LStrFromPtr(&text, 2, "hi"), kErrNone);
  EXPECT_EQ(w.WriteLStr(*text), 6);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), Bytes({0, 0, 0, 0, 0, 0, 0, 2, 'h', 'i'}));
  (*text)->cnt = -1;
  // A negative count is refused as a bad argument, although the sink still has six bytes free.
  EXPECT_EQ(w.WriteLStr(*text), 0);
  EXPECT_EQ(w.Error(), kErrArg);
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

// Without a sink, or on a counting sink, writes count but store nothing;
// SetSink swaps the sink for a sizing pass and back.
TEST_F(PathTest, SizingWithoutStoring) {
  Path path = ParsePath("/x/yz");
  BinDataWriter none(nullptr, &kBigEndianizer);
  EXPECT_EQ(none.WriteUInt64(1), 8);
  EXPECT_EQ(none.WritePath(path), FFlattenPath(path, nullptr));
  EXPECT_EQ(none.WritePath(nullptr), 12);
  EXPECT_EQ(none.Error(), kErrNone);

  Bytes out(4, 0xEE);
  StaticOutputBuf sink(out.data(), 4);
  BinDataWriter w(&sink, &kBigEndianizer);
  CountingOutputBuf counter;
  EXPECT_EQ(w.SetSink(&counter), &sink);
  // Eight bytes would overflow the four-byte block, so success shows that the counter took them.
  // The block's own position stays at 0 for the write after the swap back.
  EXPECT_EQ(w.WriteBytes("abcdefgh", 8), 8);
  EXPECT_EQ(w.SetSink(&sink), &counter);
  EXPECT_EQ(counter.Position(), 8);
  EXPECT_EQ(w.WriteUInt16(0x0102), 2);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), Bytes({1, 2, 0xEE}));
  FDestroyPath(&path);
}

// The flat path through the writer matches the flat form, and through the
// native table carries its numbers little-endian.
TEST_F(PathTest, FlatPathOnAStream) {
  Path path = ParsePath("C:\\a\\bc");
  // The length 11 covers two 16-bit numbers (4 bytes) and the names with their length bytes (2 + 2
  // + 3). With the tag and the length itself that makes 19.
  const Bytes big = {'P', 'T', 'H', '0', 0, 0, 0, 11, 0, 0, 0, 3, 1, 'C', 1, 'a', 2, 'b', 'c'};
  const Bytes native = {'P', 'T', 'H', '0', 11, 0, 0, 0, 0, 0, 3, 0, 1, 'C', 1, 'a', 2, 'b', 'c'};
  for (const Endianizer *table : {&kBigEndianizer, &kNativeEndianizer}) {
    Bytes out(32, 0xEE);
    StaticOutputBuf sink(out.data(), 32);
    BinDataWriter w(&sink, table);
    EXPECT_EQ(w.WritePath(path), 19);
    out.resize(19);
    EXPECT_EQ(out, table == &kBigEndianizer ? big : native);
  }
  Bytes out(12, 0xEE);
  StaticOutputBuf sink(out.data(), 12);
  BinDataWriter w(&sink, &kNativeEndianizer);
  EXPECT_EQ(w.WritePath(nullptr), 12);
  EXPECT_EQ(out, Bytes({'P', 'T', 'H', '0', 0, 0, 0, 0, 0, 0, 0, 0}));
  FDestroyPath(&path);
}
}  // namespace
