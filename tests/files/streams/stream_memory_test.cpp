// Byte streams and input buffers over memory and long strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/streams.h"

namespace {
// Checks MemByteStream, which reads and writes a block through one cursor, and the input buffers
// MemInputBuf and LStrInputBuf, which hand out pointers to runs of bytes. The two differ in how
// they fail. A stream asked to read, write, fill or skip too far does what fits, reports kErrEOF
// and stays usable. An input buffer that cannot meet an exact request stays in error, while a
// request with a count pointer accepts fewer bytes.
class MemoryStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
};

// Builds a long string handle holding a 32-bit count and then the text, with no terminator. The
// caller must dispose of it or give it to an LStrInputBuf.
LStrHandle MakeLStr(const std::string &text) {
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + text.size()));
  (*h)->cnt = int32(text.size());
  memcpy(LStrBuf(*h), text.data(), text.size());
  return h;
}

TEST_F(MemoryStreamTest, ReadPastTheEndCopiesWhatIsLeft) {
  uInt8 data[3] = {1, 2, 3};
  MemByteStream s(data, 3);
  uInt8 out[5] = {};
  int32 actual = -1;
  EXPECT_EQ(s.Read(5, &actual, out), kErrEOF);
  EXPECT_EQ(actual, 3);
  EXPECT_EQ(memcmp(out, data, 3), 0);
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(s.Position(), 3);
}

// Skips that run past either end stop at that end; Position and Remaining
// still add up to the length afterwards (a skip past the end that left the
// cursor behind would let a later backward skip expose the wrong bytes).
TEST_F(MemoryStreamTest, SkipTable) {
  // start is reached by a first skip from 0, then skip is tried. position and remaining must add
  // up to 7.
  struct Case {
    int32 start, skip;
    MgErr err;
    int32 position, remaining;
  };
  // From 4, a skip of 3 lands exactly on the end and is no error, while 10 is cut to 3 and gives
  // kErrEOF.
  const Case cases[] = {
      {4, -10, kErrEOF, 0, 7}, {4, 10, kErrEOF, 7, 0}, {4, 3, kErrNone, 7, 0}, {4, -4, kErrNone, 0, 7},
      {4, 0, kErrNone, 4, 3},  {0, -1, kErrEOF, 0, 7}, {7, 1, kErrEOF, 7, 0},  {2, 2, kErrNone, 4, 3},
  };
  uInt8 data[7] = {10, 11, 12, 13, 14, 15, 16};
  for (const Case &c : cases) {
    MemByteStream s(data, 7);
    ASSERT_EQ(s.Skip(c.start), kErrNone);
    EXPECT_EQ(s.Skip(c.skip), c.err) << c.start << " " << c.skip;
    EXPECT_EQ(s.Position(), c.position) << c.start << " " << c.skip;
    EXPECT_EQ(s.Remaining(), c.remaining) << c.start << " " << c.skip;
  }
  MemByteStream s(data, 7);
  // The skip of 20 stops at 7, so one step back lands on index 6, which holds 16.
  ASSERT_EQ(s.Skip(20), kErrEOF);
  ASSERT_EQ(s.Skip(-1), kErrNone);
  uInt8 b = 0;
  EXPECT_EQ(s.ReadByte(&b), kErrNone);
  EXPECT_EQ(b, 16);
}

TEST_F(MemoryStreamTest, ByteReadsAndWritesAtTheEnd) {
  uInt8 data[2] = {0xAA, 0xBB};
  MemByteStream s(data, 2);
  uInt8 b = 0;
  EXPECT_EQ(s.PeekByte(&b), kErrNone);
  EXPECT_EQ(b, 0xAA);
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.ReadByte(&b), kErrNone);
  // Reads and writes share the cursor: the read moved it to 1, so this replaces the second byte.
  EXPECT_EQ(s.WriteByte(0xCC), kErrNone);
  EXPECT_EQ(data[1], 0xCC);
  // A value other than zero shows that the failing call itself stores the 0.
  b = 0x55;
  EXPECT_EQ(s.PeekByte(&b), kErrEOF);
  EXPECT_EQ(b, 0);
  b = 0x55;
  EXPECT_EQ(s.ReadByte(&b), kErrEOF);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(s.WriteByte(1), kErrEOF);
  EXPECT_EQ(s.Position(), 2);
}

TEST_F(MemoryStreamTest, WritesAndFillsStopAtTheEnd) {
  uInt8 data[6] = {};
  MemByteStream s(data, 5);  // the sixth byte guards against overrun
  EXPECT_EQ(s.Write("abc", 3), kErrNone);
  // Only two bytes are free, so "xy" goes in and the z is dropped.
  EXPECT_EQ(s.Write("xyz", 3), kErrEOF);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(data), 6), std::string("abcxy\0", 6));
  EXPECT_EQ(s.Remaining(), 0);

  MemByteStream f(data, 5);
  // A negative fill count succeeds and writes nothing, whereas a negative count to Write is
  // kErrArg.
  EXPECT_EQ(f.Fill(7, -1), kErrNone);
  EXPECT_EQ(f.Remaining(), 5);
  EXPECT_EQ(data[0], 'a');
  EXPECT_EQ(f.Fill(7, 2), kErrNone);
  // Three of the nine bytes fit after the two sevens.
  EXPECT_EQ(f.Fill(8, 9), kErrEOF);
  const uInt8 expected[6] = {7, 7, 8, 8, 8, 0};
  EXPECT_EQ(memcmp(data, expected, 6), 0);
  EXPECT_EQ(f.Write("q", -1), kErrArg);
}

// Formatting stops at the end of the block; the cursor moves past what was
// written.
TEST_F(MemoryStreamTest, PrintfWritesAtTheCursorUpToTheEnd) {
  char block[8];
  memset(block, '.', sizeof block);
  MemByteStream s(block, sizeof block);
  EXPECT_EQ(s.Printf("%d-%s", 42, "ab"), 5);
  EXPECT_EQ(s.Position(), 5);
  // Three bytes are left, so "wxy" is written and counted, not the four characters of the full
  // text. No terminator takes the last byte.
  EXPECT_EQ(s.Printf("%s", "wxyz"), 3);
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(std::string(block, sizeof block), "42-abwxy");
  EXPECT_EQ(s.Printf("more"), 0);
}

TEST_F(MemoryStreamTest, BadCountsAndEmptyStreams) {
  uInt8 data[4] = {1, 2, 3, 4};
  MemByteStream s(data, 4);
  uInt8 out[4];
  int32 actual = -1;
  EXPECT_EQ(s.Read(-1, &actual, out), kErrArg);
  // The count is set to 0 even when the call is refused.
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(s.Read(0, &actual, out), kErrNone);
  EXPECT_EQ(s.Remaining(), 4);

  MemByteStream empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.Skip(1), kErrArg);
  EXPECT_EQ(empty.Read(1, nullptr, out), kErrArg);
  // Without a block a single-byte write reports no room, while Skip and Read report a bad
  // argument.
  EXPECT_EQ(empty.WriteByte(1), kErrEOF);
  EXPECT_EQ(empty.GetPtr(1), nullptr);

  MemByteStream negative(data, -5);
  EXPECT_EQ(negative.Remaining(), 0);
}

TEST_F(MemoryStreamTest, GetPtrHandsOutTheBytesInPlace) {
  uInt8 data[5] = {1, 2, 3, 4, 5};
  MemByteStream s(data, 5);
  EXPECT_EQ(s.GetPtr(2), data);
  // GetPtr is all or nothing: four bytes are not left, so the cursor stays at 2 and the next call
  // can still take the last three.
  EXPECT_EQ(s.GetPtr(4), nullptr);
  EXPECT_EQ(s.Remaining(), 3);
  EXPECT_EQ(s.GetPtr(3), data + 2);
  s.ReleasePtr();
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(s.GetPtr(-1), nullptr);
}

TEST_F(MemoryStreamTest, OverALongString) {
  LStrHandle h = MakeLStr("hello");
  MemByteStream s(h);
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(s.Remaining(), 5);
  uInt8 out[5];
  EXPECT_EQ(s.Read(5, nullptr, out), kErrNone);
  EXPECT_EQ(memcmp(out, "hello", 5), 0);
  // Attaching replaces what the stream was over. The handle itself is untouched and is attached
  // again below.
  s.AttachLStr(nullptr);
  EXPECT_FALSE(s.IsValid());
  EXPECT_EQ(s.Remaining(), 0);
  (*h)->cnt = -3;
  s.AttachLStr(h);
  EXPECT_EQ(s.Remaining(), 0);
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(MemoryStreamTest, MemInputBufExactAndPartial) {
  uInt8 data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  {
    MemInputBuf in(data, 10);
    MgErr err = -1;
    EXPECT_EQ(in.GetBytes(8, &err, nullptr), data);
    EXPECT_EQ(err, kErrNone);
    EXPECT_EQ(in.Position(), 8);
    // Without a count pointer the request is exact: 8 + 4 is beyond 10, so it fails.
    EXPECT_EQ(in.GetBytes(4, &err, nullptr), nullptr);
    EXPECT_EQ(err, kErrBadData);
    // In error for good: even the two bytes left and a request of none.
    int32 actual = -1;
    EXPECT_EQ(in.GetBytes(2, &err, &actual), nullptr);
    EXPECT_EQ(err, kErrBadData);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(in.GetBytes(0, &err, nullptr), nullptr);
    EXPECT_EQ(err, kErrBadData);
    EXPECT_EQ(in.Size(), -1);
  }
  {
    MemInputBuf in(data, 10);
    MgErr err = -1;
    int32 actual = -1;
    EXPECT_EQ(in.Size(), 10);
    ASSERT_NE(in.GetBytes(8, &err, nullptr), nullptr);
    // With a count pointer the same request gives the two bytes left.
    EXPECT_EQ(in.GetBytes(4, &err, &actual), data + 8);
    EXPECT_EQ(actual, 2);
    EXPECT_EQ(err, kErrNone);
    // At the end such a request returns null with kErrNone and a count of 0. The buffer is not in
    // error, so Size still answers 10.
    EXPECT_EQ(in.GetBytes(4, &err, &actual), nullptr);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(err, kErrNone);
    EXPECT_EQ(in.Position(), 10);
    EXPECT_EQ(in.Size(), 10);
  }
  {
    // A request near the top of the u32 range must not wrap the position.
    MemInputBuf in(data, 10);
    MgErr err = 0;
    // Moves the position to 2 first: 2 + 0xFFFFFFFF would wrap to 1 in 32 bits and seem to lie
    // within the data.
    ASSERT_NE(in.GetBytes(2, &err, nullptr), nullptr);
    EXPECT_EQ(in.GetBytes(0xFFFFFFFFu, &err, nullptr), nullptr);
    EXPECT_EQ(err, kErrBadData);
  }
}

TEST_F(MemoryStreamTest, MemInputBufWithoutData) {
  uInt8 byte = 0;
  // Null data, a zero size and a negative size each leave the buffer in error from the start.
  for (auto [data, size] : {std::pair<const void *, int32>{nullptr, 4}, {&byte, 0}, {&byte, -1}}) {
    MemInputBuf in(data, size);
    MgErr err = 0;
    EXPECT_EQ(in.GetBytes(1, &err, nullptr), nullptr);
    EXPECT_EQ(err, kErrArg);
    EXPECT_EQ(in.Size(), -1);
  }
}

TEST_F(MemoryStreamTest, LStrInputBufTakesTheHandle) {
  LStrHandle h = MakeLStr("abcdef");
  LStrInputBuf in(&h);
  // The buffer took the handle and cleared the variable, so the test must not dispose of it.
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(in.Size(), 6);
  MgErr err = -1;
  const uInt8 *p = in.GetBytes(4, &err, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(memcmp(p, "abcd", 4), 0);
  int32 actual = 0;
  p = in.GetBytes(9, &err, &actual);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(actual, 2);
  EXPECT_EQ(in.GetBytes(1, &err, nullptr), nullptr);
  EXPECT_EQ(err, kErrBadData);
}

TEST_F(MemoryStreamTest, LStrInputBufBadCounts) {
  LStrHandle none = nullptr;
  LStrInputBuf missing(&none);
  MgErr err = 0;
  EXPECT_EQ(missing.GetBytes(1, &err, nullptr), nullptr);
  EXPECT_EQ(err, kErrArg);

  // A negative count is too few bytes.
  for (bool partial : {false, true}) {
    LStrHandle h = MakeLStr("abc");
    (*h)->cnt = -2;
    LStrInputBuf in(&h);
    int32 actual = -1;
    err = -1;
    EXPECT_EQ(in.GetBytes(1, &err, partial ? &actual : nullptr), nullptr);
    // The exact request fails, while the partial one succeeds with nothing to give.
    EXPECT_EQ(err, partial ? kErrNone : kErrBadData);
  }

  // A count beyond the handle's bytes is read no further than the handle.
  LStrHandle h = MakeLStr("abc");
  (*h)->cnt = 1000;
  LStrInputBuf in(&h);
  const int32 size = in.Size();
  // The handle may be larger than the 7 bytes asked for, so the size is held between bounds and
  // not to exactly 3.
  EXPECT_GE(size, 3);
  EXPECT_LT(size, 1000);
  int32 actual = 0;
  EXPECT_NE(in.GetBytes(1000, &err, &actual), nullptr);
  EXPECT_EQ(actual, size);
}
}  // namespace
