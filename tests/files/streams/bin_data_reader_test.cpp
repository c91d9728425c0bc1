// BinDataReader on short and malformed input: the first failure is kept,
// later reads yield zeros and leave the source alone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/files/file_manager/file_fixture.h"
#include "zr/bin_data.h"
#include "zr/memory.h"

namespace {
using Bytes = std::vector<uInt8>;

// Three bytes cannot fill a four-byte read, so the first call fails. Each read after it must
// return its zero or null value, and the error must still be the first one at the end.
TEST_F(PathTest, ShortSourceFailsAndStaysFailed) {
  const uInt8 bytes[3] = {1, 2, 3};
  MemInputBuf in(bytes, 3);
  BinDataReader r(&in, &kBigEndianizer);
  EXPECT_EQ(r.ReadUInt32(), 0u);
  EXPECT_EQ(r.Error(), kErrBadData);
  EXPECT_EQ(r.ReadUInt16(), 0);
  EXPECT_EQ(in.Position(), 0);  // the later read did not touch the source
  uInt8 buffer[8];
  // The 0xEE fill shows that a failed ReadBytes clears the caller's buffer itself as well as
  // returning null.
  memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(r.ReadBytes(buffer, 8), nullptr);
  EXPECT_EQ(memcmp(buffer, Bytes(8, 0).data(), 8), 0);
  EXPECT_EQ(r.ReadLStr(), nullptr);
  EXPECT_EQ(r.ReadPath(), nullptr);
  const ExtReal x = r.ReadExtended(), zero = {};
  EXPECT_EQ(memcmp(&x, &zero, sizeof x), 0);
  // The length byte starts at 5, so a ReadPStr that left the buffer alone would be noticed.
  uInt8 name[256] = {5, 'x'};
  r.ReadPStr(name, 2);
  EXPECT_EQ(name[0], 0);
  EXPECT_EQ(r.Error(), kErrBadData);
}

// A source that is already in error is reported before anything is read from it, and a null source
// gives the same kErrArg while reads still yield zero.
TEST_F(PathTest, ErrorPicksUpTheSourceError) {
  MemInputBuf empty(nullptr, 0);
  BinDataReader r(&empty, &kBigEndianizer);
  EXPECT_EQ(r.Error(), kErrArg);
  BinDataReader noSource(nullptr, &kNativeEndianizer);
  EXPECT_EQ(noSource.ReadUInt8(), 0);
  EXPECT_EQ(noSource.Error(), kErrArg);
}

// Every prefix of a record read as the whole record ends in 74 with zeros,
// never a crash or a read past the input (the sanitizers watch).
TEST_F(PathTest, EveryTruncationOfARecordIsRefused) {
  Bytes record(256, 0);
  StaticOutputBuf sink(record.data(), int32(record.size()));
  BinDataWriter w(&sink, &kBigEndianizer);
  Path path = ParsePath("/a/bc");
  LStrHandle text = nullptr;
  ASSERT_EQ(LStrFromPtr(&text, 3, "xyz"), kErrNone);
  w.WriteUInt32(7);
  // The second argument has to agree with the one given to ReadPStr below, or the fields after the
  // string would be read from the wrong place.
  w.WritePStr(reinterpret_cast<ConstPStr>("\x02" "pq"), 1);
  w.WriteLStr(*text);
  w.WritePath(path);
  w.WriteExtended(ExtReal{});
  w.WriteUInt64(9);
  ASSERT_EQ(w.Error(), kErrNone);
  // Cut to the bytes really written; otherwise the zero fill would count as part of the record,
  // and short prefixes of it would not be short at all.
  record.resize(size_t(sink.Position()));

  // The bound is inclusive: the last pass reads the whole record and shows that the same sequence
  // of reads succeeds when nothing is missing.
  for (size_t length = 0; length <= record.size(); ++length) {
    // A copy of exactly that length, so reading past it is a sanitizer error.
    std::unique_ptr<uInt8[]> prefix(new uInt8[length ? length : 1]);
    memcpy(prefix.get(), record.data(), length);
    MemInputBuf in(prefix.get(), int32(length));
    BinDataReader r(&in, &kBigEndianizer);
    // The reads follow the order of the writes and go on without looking at the error, relying on
    // the first failure being kept to the end.
    const uInt32 first = r.ReadUInt32();
    uInt8 name[256];
    r.ReadPStr(name, 1);
    LStrHandle s = r.ReadLStr();
    Path p = r.ReadPath();
    r.ReadExtended();
    // This is the last field written, so a cut anywhere in the record leaves it incomplete and it
    // must come back as 0.
    const uInt64 last = r.ReadUInt64();
    if (length == record.size()) {
      EXPECT_EQ(r.Error(), kErrNone);
      EXPECT_EQ(last, 9u);
      EXPECT_TRUE(FPathEqual(p, path));
    } else {
      // Length 0 differs from the other cuts: an empty memory source is in error from the start
      // with kErrArg, while a source that runs out midway gives kErrBadData.
      EXPECT_EQ(r.Error(), length ? kErrBadData : kErrArg) << length;
      EXPECT_EQ(last, 0u);
      // From four bytes on, the first field is complete and keeps its value 7 even though a later
      // read fails.
      if (length < 4) {
        EXPECT_EQ(first, 0u);
      }
    }
    // When the cut lies behind the string or the path, those were read in full and belong to this
    // loop, so they are freed on failing passes too.
    if (s) DSDisposeHandle(reinterpret_cast<UHandle>(s));
    FDestroyPath(&p);
  }
  FDestroyPath(&path);
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

TEST_F(PathTest, LongStringCounts) {
  struct Case {
    Bytes bytes;
    MgErr err;
    int32 count;  // -1: no handle
  };
  // The first four bytes are the big-endian count. In the last case it claims 3 while two bytes
  // follow, so no handle may come back, not even one holding the two.
  const Case cases[] = {
      {{0, 0, 0, 0}, kErrNone, -1},                        // count 0 reads back as no handle
      {{0, 0, 0, 2, 'a', 'b'}, kErrNone, 2},
      {{0xFF, 0xFF, 0xFF, 0xFF, 'a'}, kErrBadData, -1},    // negative count
      {{0x7F, 0xFF, 0xFF, 0xFF, 'a', 'b'}, kErrBadData, -1},  // far more than the input holds
      {{0, 0, 0, 3, 'a', 'b'}, kErrBadData, -1},
  };
  for (const Case &c : cases) {
    MemInputBuf in(c.bytes.data(), int32(c.bytes.size()));
    BinDataReader r(&in, &kBigEndianizer);
    LStrHandle h = r.ReadLStr();
    EXPECT_EQ(r.Error(), c.err);
    if (c.count < 0) {
      EXPECT_EQ(h, nullptr);
    } else {
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(LStrLen(*h), c.count);
      EXPECT_EQ(memcmp(LStrBuf(*h), c.bytes.data() + 4, size_t(c.count)), 0);
      DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
  }
}

// Flat paths from a stream get the checks of the flat-path reader.
TEST_F(PathTest, HostileFlatPaths) {
  struct Case {
    const char *name;
    Bytes bytes;
    MgErr err;
  };
  // After the magic come a four-byte length and the body, which starts with a two-byte kind and a
  // two-byte component count. "length past input" claims 9 where 6 bytes follow; "length 2" cannot
  // hold kind and count; "component overruns" names a component of 5 bytes with one left in the
  // body.
  const Case cases[] = {
      {"bad magic", {'P', 'T', 'H', '1', 0, 0, 0, 4, 0, 0, 0, 0}, kErrBadData},
      {"short header", {'P', 'T', 'H', '0', 0, 0}, kErrBadData},
      {"huge length", {'P', 'T', 'H', '0', 0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0}, kErrBadData},
      {"length past input", {'P', 'T', 'H', '0', 0, 0, 0, 9, 0, 0, 0, 1, 3, 'a'}, kErrBadData},
      {"length 2", {'P', 'T', 'H', '0', 0, 0, 0, 2, 0, 0, 0, 0}, kErrBadData},
      {"bad kind", {'P', 'T', 'H', '0', 0, 0, 0, 4, 0, 9, 0, 0}, kErrBadData},
      {"component overruns", {'P', 'T', 'H', '0', 0, 0, 0, 6, 0, 1, 0, 1, 5, 'a'}, kErrBadData},
      {"null path", {'P', 'T', 'H', '0', 0, 0, 0, 0, 0, 0, 0, 0}, kErrNone},
  };
  for (const Case &c : cases) {
    MemInputBuf in(c.bytes.data(), int32(c.bytes.size()));
    BinDataReader r(&in, &kBigEndianizer);
    Path p = r.ReadPath();
    EXPECT_EQ(r.Error(), c.err) << c.name;
    // A valid null path also reads as nullptr, so the error alone tells it from a refused one.
    EXPECT_EQ(p, nullptr) << c.name;
    FDestroyPath(&p);
  }
}

TEST_F(PathTest, AlignSkipsToAMultiple) {
  const uInt8 bytes[8] = {1, 0, 0, 0, 0x11, 0x22, 0, 0};
  MemInputBuf in(bytes, 8);
  BinDataReader r(&in, &kBigEndianizer);
  EXPECT_EQ(r.ReadUInt8(), 1);
  // One byte has been read, so Align(4) skips three to reach 4. Repeated at 4 it must not move.
  // After the two-byte read the position is 6, and Align(8) skips two.
  r.Align(4);
  EXPECT_EQ(in.Position(), 4);
  r.Align(4);
  EXPECT_EQ(in.Position(), 4);
  EXPECT_EQ(r.ReadUInt16(), 0x1122);
  r.Align(8);
  EXPECT_EQ(in.Position(), 8);
  r.Align(16);  // past the end
  EXPECT_EQ(r.Error(), kErrBadData);
}

TEST_F(PathTest, ReadBytesWithoutDestinationPointsIntoTheSource) {
  const uInt8 bytes[4] = {9, 8, 7, 6};
  MemInputBuf in(bytes, 4);
  BinDataReader r(&in, &kNativeEndianizer);
  EXPECT_EQ(r.ReadBytes(nullptr, 2), bytes);
  uInt8 copy[2];
  EXPECT_EQ(r.ReadBytes(copy, 2), copy);
  // The call without a destination also consumed its two bytes, 9 and 8, so this copy begins at 7.
  EXPECT_EQ(copy[0], 7);
  // A negative count is an argument error, distinct from the kErrBadData of a source that runs
  // out.
  EXPECT_EQ(r.ReadBytes(copy, -1), nullptr);
  EXPECT_EQ(r.Error(), kErrArg);
}

// A reader over a file: values that straddle the file buffer's refills
// read back whole, and a truncated file is refused with end of file.
TEST_F(FileTest, ReaderOverAFile) {
  Path path = ParsePath("/some/folder/name.txt");
  Bytes record(100000, 0);
  StaticOutputBuf sink(record.data(), int32(record.size()));
  BinDataWriter w(&sink, &kBigEndianizer);
  const std::string filler(4090, 'f');
  // The filler is one byte shorter in each round, 4090 down to 4085, which shifts where the path
  // and the number fall in the file. The reading loop has to repeat the same lengths.
  for (int32 i = 0; i < 6; ++i) {
    w.WriteBytes(filler.data(), int32(filler.size()) - i);
    w.WritePath(path);
    w.WriteUInt32(uInt32(i));
  }
  ASSERT_EQ(w.Error(), kErrNone);
  record.resize(size_t(sink.Position()));
  for (bool truncated : {false, true}) {
    // Dropping two bytes cuts the last four-byte number in half, so everything before it still
    // reads well.
    Write("data", std::string(record.begin(), record.end() - (truncated ? 2 : 0)));
    FileInputBuf in(P("data"));
    BinDataReader r(&in, &kBigEndianizer);
    for (int32 i = 0; i < 6; ++i) {
      ASSERT_NE(r.ReadBytes(nullptr, int32(filler.size()) - i), nullptr);
      Path back = r.ReadPath();
      EXPECT_TRUE(FPathEqual(back, path)) << i;
      FDestroyPath(&back);
      const uInt32 n = r.ReadUInt32();
      // Half a number is not handed out: in the truncated file the last round gives 0 instead of
      // 5.
      EXPECT_EQ(n, truncated && i == 5 ? 0u : uInt32(i));
    }
    // A file that ends early reports kErrEOF, where a memory source reports kErrBadData.
    EXPECT_EQ(r.Error(), truncated ? kErrEOF : kErrNone);
  }
  FDestroyPath(&path);
}
}  // namespace
