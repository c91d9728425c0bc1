// Reading and writing byte-stream files through refnums: counts, end of
// file, line reads over CR LF, arrays made rectangular, the prepended size
// and the operation codes of open, create and replace.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "exec/files/file_prims_array_read.h"
#include "tests/support/failing_outputs.h"
#include "tests/support/live_memory.h"
#include "tests/exec/files/file_prims_fixture.h"
#include "zr/data_size.h"
#include "exec/files/file_refnum_record.h"
#include "zr/typed_data.h"

namespace {
// Shifts bytes out from the top, so the text is the stored order whatever the order of the
// machine: 0x01020304 gives 01 02 03 04, and -5 gives FF FF FF FB through the unsigned cast. The
// tests use it for stored numbers, string lengths and array sizes alike.
std::string BigEndianI32s(const std::vector<int32> &values) {
  std::string out;
  for (int32 v : values) {
    const uInt32 u = uInt32(v);
    out += {char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
  }
  return out;
}

// Slot 416's parameter block for a byte stream at (mode, offset).
FileReadParams Params(FileRefNum refnum, const TypeDesc *valueType = nullptr, int16 mode = 0, int32 offset = 0) {
  // The braces zero the block first. That keeps refnumTypeBase null, where the datalog tests set a
  // datalog type, and leaves valueTypeBase null when the caller wants text.
  FileReadParams p{};
  p.refnum = refnum;
  p.mode = mode;
  p.offset = offset;
  p.valueTypeBase = valueType;
  return p;
}

// Adds the text read shared by the byte and line tests. With the default mode 2 and offset 0 a
// read starts at the current position, so repeated calls walk through the file.
class FileIOTest : public FilePrimsTest {
 protected:
  // The text that slot 416 reads (line mode or bytes) and its answer.
  MgErr ReadText(FileRefNum r, int32 *count, bool lines, std::string *text, int32 *position, int16 mode = 2,
                 int32 offset = 0) {
    FileReadParams p = Params(r, nullptr, mode, offset);
    // Starts as null so that a read which makes no string is still handled: Text turns null into
    // "" and Keep ignores it.
    LStrHandle h = nullptr;
    const MgErr err = RTFileRead(&p, count, lines, position, &h, nullptr, 0, 0);
    *text = Text(h);
    // The caller gets a copy of the characters, so the handle can stay with the fixture, which
    // disposes it in TearDown even when an expectation fails.
    Keep(h);
    return err;
  }
};

TEST_F(FileIOTest, ReadToTheEndAnswersEndOfFileThroughTheAutoReadAndIsRefusedByTheBlockRead) {
  Write("ten", "0123456789");
  const FileRefNum r = Open("ten");
  int32 position = -1;
  ASSERT_EQ(RTFileSetPos(r, nullptr, 0, 0, 4, &position, 0), kErrNone);
  EXPECT_EQ(position, 4);

  LStrHandle text = nullptr;
  // Count -1 asks for the rest of the file. From position 4 of ten bytes that is six, and the
  // answer is kErrEOF although the text is complete.
  EXPECT_EQ(RTFileReadAuto(r, 0, -1, 0, nullptr, &text), kErrEOF);
  Keep(text);
  EXPECT_EQ(Text(text), "456789");

  struct Case {
    int32 count;
    MgErr answer;
  } cases[] = {{-1, kErrArg}, {-2, kErrArg}};
  // The same -1 is a bad argument for the block read of a byte stream, while -2 is refused by both
  // routines.
  for (const Case &c : cases) {
    int32 count = c.count;
    std::string got;
    EXPECT_EQ(ReadText(r, &count, false, &got, &position, 0, 4), c.answer) << c.count;
  }
  EXPECT_EQ(RTFileReadAuto(r, 0, -2, 0, nullptr, &text), kErrArg);
}

TEST_F(FileIOTest, ByteReadsGiveWhatIsThereAndMarkTheEnd) {
  Write("f", "abcdef");
  const FileRefNum r = Open("f");
  // End of file is answered when fewer bytes are left than were asked for: 5 bytes at offset 4 of
  // a six-byte file give "ef", kErrEOF and position 6. A count of 0 at offset 2 asks for nothing,
  // so it succeeds and stays at 2.
  struct Case {
    int32 offset, count;
    std::string text;
    MgErr answer;
    int32 position;
  } cases[] = {
      {0, 3, "abc", kErrNone, 3},
      {4, 5, "ef", kErrEOF, 6},
      {2, 0, "", kErrNone, 2},
      {6, 1, "", kErrEOF, 6},
  };
  for (const Case &c : cases) {
    // The row is const and the read takes a pointer to a writable count, so it gets a copy.
    // Position starts at -1, a value no row expects, so a position left unset shows up.
    int32 count = c.count, position = -1;
    std::string got;
    EXPECT_EQ(ReadText(r, &count, false, &got, &position, 0, c.offset), c.answer) << c.offset << "+" << c.count;
    EXPECT_EQ(got, c.text);
    EXPECT_EQ(position, c.position);
  }
}

TEST_F(FileIOTest, AnAutoReadFromAPathClosesTheFileUnlessTheRefnumIsWanted) {
  Write("f", "a\r\nb");
  LStrHandle text = nullptr;
  // With the second argument 1 the first one carries a path instead of a refnum. No place for a
  // refnum is given here, so the caller has nothing to close afterwards.
  EXPECT_EQ(RTFileReadAuto(reinterpret_cast<uintptr_t>(P("f")), 1, -1, 1, nullptr, &text), kErrEOF);
  Keep(text);
  EXPECT_EQ(Text(text), "a\nb");  // native line ends converted

  FileRefNum kept = 0;
  LStrHandle two = nullptr;
  // Two bytes without conversion end between CR and LF, so the CR comes back as stored. The refnum
  // handed out is then listed in refnums_ for TearDown to close.
  EXPECT_EQ(RTFileReadAuto(reinterpret_cast<uintptr_t>(P("f")), 1, 2, 0, &kept, &two), kErrNone);
  Keep(two);
  refnums_.push_back(kept);
  EXPECT_EQ(Text(two), "a\r");
  EXPECT_EQ(FIsARefNum(kept), 1);
  int32 position = -1;
  // Offset 0 from the current position moves nothing, which makes this call a query: the refnum
  // stands just after the two bytes read.
  EXPECT_EQ(RTFileSetPos(kept, nullptr, 0, 2, 0, &position, 0), kErrNone);
  EXPECT_EQ(position, 2);
}

TEST_F(FileIOTest, LineReadsKeepTheirLineEndAndStopJustAfterIt) {
  // With 1023 characters before it, the line end starts at byte 1024 of the file. Changing this
  // length would move the CR off the chunk border that the later rows are there to test.
  const std::string chunk(1023, 'x');
  // A count of 0 stands for no limit. CR LF, a lone LF and a lone CR each end a line, but in
  // "ab\n\rcd" the LF ends it and the CR is left for the next line. A limit of 2 on "abcdef\n"
  // stops at "ab" with kErrNone. A CR as the last byte still completes its line, so that row does
  // not answer end of file, unlike "abc".
  struct Case {
    std::string file;
    int32 count;
    std::string line;
    int32 position;
    MgErr answer;
  } cases[] = {
      {"ab\r\ncd", 0, "ab\r\n", 4, kErrNone},
      {"ab\ncd", 0, "ab\n", 3, kErrNone},
      {"ab\rcd", 0, "ab\r", 3, kErrNone},
      {"ab\n\rcd", 0, "ab\n", 3, kErrNone},
      {"abc", 0, "abc", 3, kErrEOF},
      {"", 0, "", 0, kErrEOF},
      {"abcdef\n", 2, "ab", 2, kErrNone},
      // The first chunk ends with CR: the LF after it stays in the line.
      {chunk + "\r\nz", 0, chunk + "\r\n", 1025, kErrNone},
      {chunk + "\rz", 0, chunk + "\r", 1024, kErrNone},
      {chunk + "\r", 0, chunk + "\r", 1024, kErrNone},
      // A line longer than one chunk.
      {chunk + chunk + "\nq", 0, chunk + chunk + "\n", 2047, kErrNone},
  };
  int n = 0;
  for (const Case &c : cases) {
    const std::string name = "line" + std::to_string(n++);
    Write(name, c.file);
    const FileRefNum r = Open(name);
    int32 count = c.count, position = -1;
    std::string got;
    // The table's 0 is turned into a null pointer here, which is how a line read is told to have
    // no limit.
    EXPECT_EQ(ReadText(r, c.count ? &count : nullptr, true, &got, &position, 0, 0), c.answer) << name;
    EXPECT_EQ(got, c.line) << name;
    EXPECT_EQ(position, c.position) << name;
  }
}

TEST_F(FileIOTest, SuccessiveLineReadsWalkTheLines) {
  Write("f", "one\r\ntwo\nthree");
  const FileRefNum r = Open("f");
  std::vector<std::string> lines;
  MgErr err = kErrNone;
  // The text is stored before the answer is tested, because the last line has no line end and
  // arrives together with kErrEOF. Testing first would lose "three". An error of another kind also
  // ends the loop and is caught by the check after it.
  while (err == kErrNone) {
    std::string got;
    int32 position = 0;
    err = ReadText(r, nullptr, true, &got, &position);
    lines.push_back(got);
  }
  EXPECT_EQ(err, kErrEOF);
  EXPECT_EQ(lines, (std::vector<std::string>{"one\r\n", "two\n", "three"}));
}

TEST(RectangularizeSizes, KeepsInnerSizesAndShrinksTheFirstThatReachesTheCount) {
  // The first size becomes the number of rows needed, rounded up, and a size that comes down to 1
  // passes the work on to the next one. For {2, 2, 2} and 3 elements a row holds 4, so the first
  // size is 1; the next needs 3 / 2 rounded up, which is 2, and the rest stays. For {4, 5} and 3
  // elements the first is 1 and the last shrinks to 3. With 0 elements the outer size stays 1 and
  // the last one is 0.
  struct Case {
    std::vector<int32> sizes;
    int32 have;
    std::vector<int32> expected;
  } cases[] = {
      {{2, 3}, 4, {2, 3}},
      {{2, 2, 2}, 3, {1, 2, 2}},
      {{2, 2, 2}, 5, {2, 2, 2}},
      {{4, 5}, 3, {1, 3}},
      {{4, 5}, 0, {1, 0}},
      {{10}, 7, {7}},
      {{3, 1, 4}, 9, {3, 1, 4}},
  };
  for (const Case &c : cases) {
    std::vector<int32> sizes = c.sizes;
    RectangularizeSizes(int32(sizes.size()), sizes.data(), c.have);
    EXPECT_EQ(sizes, c.expected) << c.have;
  }
}

// Adds a read of whole I32 arrays that takes the result apart into sizes and values, so that the
// tests can compare both with plain vectors.
class ArrayReadTest : public FileIOTest {
 protected:
  // Reads an I32 array of the given counts from the start of name.
  MgErr ReadI32s(const std::string &name, std::vector<int32> counts, std::vector<int32> *sizes,
                 std::vector<int32> *values) {
    const int32 dims = int32(counts.size());
    // Two descriptors are needed: the parameter block carries the type of one element, and the
    // array type, with -1 for every dimension, goes to the read separately.
    TypeBytes element(I32Type()), array(tdb::Array(std::vector<int32_t>(size_t(dims), -1), I32Type()));
    const FileRefNum r = Open(name);
    FileReadParams p = Params(r, element.td());
    UHandle h = nullptr;
    int32 position = -1;
    const MgErr err = RTFileRead(&p, counts.data(), 0, &position, &h, array.td(), 0, 0);
    // A refused read leaves no array. The caller's vectors are then untouched, so a test that
    // expects an error checks just the answer.
    if (!h) return err;
    // The block starts with one I32 size per dimension and the elements follow directly, at byte 4
    // * dims: byte 8 for two dimensions. The number of values is taken from the sizes read back,
    // not from the counts asked for, so padding is included.
    sizes->assign(reinterpret_cast<int32 *>(*h), reinterpret_cast<int32 *>(*h) + dims);
    const int32 total = ArrayNumElts(dims, sizes->data());
    values->assign(reinterpret_cast<int32 *>(*h + 4 * dims), reinterpret_cast<int32 *>(*h + 4 * dims) + total);
    // I32 elements own no memory of their own, so disposing the array's handle releases
    // everything.
    DSDisposeHandle(h);
    return err;
  }
};

TEST_F(ArrayReadTest, ShortFilesGiveRectangularArraysPaddedWithZeros) {
  // Three stored values asked for as {2, 2, 2} give {1, 2, 2}: one block of four with a single 0
  // as padding. In one dimension there is nothing to fill up, so {5} simply shrinks to the 2
  // values found. A count of -1 reads to the end and answers kErrEOF even though no element is
  // missing.
  struct Case {
    std::vector<int32> stored, counts, sizes, values;
    MgErr answer;
  } cases[] = {
      {{1, 2, 3, 4}, {2, 3}, {2, 3}, {1, 2, 3, 4, 0, 0}, kErrEOF},
      {{1, 2, 3}, {2, 2, 2}, {1, 2, 2}, {1, 2, 3, 0}, kErrEOF},
      {{1, 2, 3, 4, 5, 6}, {2, 3}, {2, 3}, {1, 2, 3, 4, 5, 6}, kErrNone},
      {{7, 8, 9}, {-1}, {3}, {7, 8, 9}, kErrEOF},
      {{7, 8}, {5}, {2}, {7, 8}, kErrEOF},
  };
  int n = 0;
  for (const Case &c : cases) {
    // The increment has already happened when the file is written, so n == 1 means the first row.
    // That file is 18 bytes long, four values and two stray bytes, and must read like one of 16.
    const std::string name = "a" + std::to_string(n++);
    // A trailing partial element is not an element.
    Write(name, BigEndianI32s(c.stored) + (n == 1 ? std::string("\1\2") : std::string()));
    std::vector<int32> sizes, values;
    EXPECT_EQ(ReadI32s(name, c.counts, &sizes, &values), c.answer) << name;
    EXPECT_EQ(sizes, c.sizes) << name;
    EXPECT_EQ(values, c.values) << name;
  }
}

TEST_F(ArrayReadTest, CountsFarBeyondTheFileAreSizedFromIt) {
  Write("f", BigEndianI32s({4, 5}));
  // These counts cannot be turned into a byte size in 32 bits: 0x7FFFFFFF elements of 4 bytes
  // overflow, and 0x10000 * 0x10000 is 2^32, which would wrap to 0. The eight bytes in the file
  // decide instead, giving two values in each row.
  struct Case {
    std::vector<int32> counts, sizes;
  } cases[] = {
      {{0x10000000}, {2}},
      {{0x7FFFFFFF}, {2}},
      {{0x10000, 0x10000}, {1, 2}},  // the product passes 30 bits
  };
  for (const Case &c : cases) {
    std::vector<int32> sizes, values;
    EXPECT_EQ(ReadI32s("f", c.counts, &sizes, &values), kErrEOF) << c.counts[0];
    EXPECT_EQ(sizes, c.sizes) << c.counts[0];
    EXPECT_EQ(values, (std::vector<int32>{4, 5})) << c.counts[0];
  }
}

TEST_F(ArrayReadTest, BadCountsAreRefused) {
  Write("f", BigEndianI32s({1, 2, 3}));
  // A zero size is refused in two dimensions, and so is -1, which stands for "to the end" in one
  // dimension but does not say how two would be divided. Lower values such as -2 have no meaning
  // in one dimension either.
  struct Case {
    std::vector<int32> counts;
  } cases[] = {{{0, 2}}, {{2, -1}}, {{-2}}};
  for (const Case &c : cases) {
    std::vector<int32> sizes, values;
    EXPECT_EQ(ReadI32s("f", c.counts, &sizes, &values), kErrArg) << c.counts[0];
  }
}

TEST_F(ArrayReadTest, VariableSizeElementsAreReadOneByOneAndPaddedWithEmptyValues) {
  std::string stored;
  // A stored string is its big-endian length and then its characters, so "bb" takes six bytes: 00
  // 00 00 02 and the two letters.
  for (const char *s : {"a", "bb", "ccc", "dddd"}) stored += BigEndianI32s({int32(strlen(s))}) + s;
  Write("s", stored + BigEndianI32s({100}) + "cut");  // the fifth string is cut short
  TypeBytes element(tdb::Str()), array(tdb::Array({-1, -1}, tdb::Str()));
  const FileRefNum r = Open("s");
  FileReadParams p = Params(r, element.td());
  // Six strings are asked for and four are whole. With three to a row that still needs two rows,
  // so the shape stays {2, 3} and two empty strings fill it up.
  int32 counts[] = {2, 3}, position = -1;
  UHandle h = nullptr;
  EXPECT_EQ(RTFileRead(&p, counts, 0, &position, &h, array.td(), 0, 0), kErrEOF);
  ASSERT_NE(h, nullptr);
  const int32 *sizes = reinterpret_cast<int32 *>(*h);
  EXPECT_EQ(sizes[0], 2);
  EXPECT_EQ(sizes[1], 3);
  std::vector<std::string> got;
  for (int32 i = 0; i < 6; ++i) {
    // Each element is a 4-byte handle placed after the two sizes. The handles are copied out and
    // given to the fixture before the array goes, since disposing the array's handle alone does
    // not release the strings.
    LStrHandle s = nullptr;
    std::memcpy(&s, *h + 8 + 4 * i, 4);
    got.push_back(Text(s));
    Keep(s);
  }
  DSDisposeHandle(h);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "bb", "ccc", "dddd", "", ""}));
  // The four strings take 4 * 4 length bytes and 10 characters, so the position is 26. The length
  // word and the three characters of the cut string are not counted as read.
  EXPECT_EQ(position, int32(stored.size()));  // just after the last whole string
}

// Damaged or short files and counts the file cannot hold, bytes written by
// hand: each read answers end of file (or bad argument for counts it
// refuses) with the whole elements the file holds, allocates no more than
// the file justifies, leaves the position after the last whole element
// and keeps nothing once the array is disposed.
TEST_F(ArrayReadTest, HostileFilesAndCountsEndInTheirAnswer) {
  // One stored "ab" is six bytes long, which is where the positions in the table come from: 6
  // after one whole string and 18 after three.
  const std::string be100 = BigEndianI32s({100}), ab = BigEndianI32s({2}) + "ab";
  // The sizes follow from the whole elements found. One string asked for as {2, 2} gives {1, 1};
  // three asked for with an inner size of 2 give {1, 2, 2} with one empty string as padding. The
  // packed Booleans are stored in 16-bit words, so three bytes hold one whole word: 16 values and
  // position 2, although 20 were asked for.
  struct Case {
    const char *what;
    tdb::Desc element;
    std::vector<int32> counts;
    std::string file;
    int32 flags;
    MgErr answer;
    std::vector<int32> sizes;
    int32 position;
    std::vector<std::string> strings;  // string elements, when the element is a string
  } cases[] = {
      {"I32 cut inside the first element", I32Type(), {1}, "\1\2\3", 0, kErrEOF, {0}, 0, {}},
      {"I32 from an empty file, three dimensions", I32Type(), {2, 2, 2}, "", 0, kErrEOF, {1, 1, 0}, 0, {}},
      {"string length past the end", tdb::Str(), {3}, ab + be100 + "cut", 0, kErrEOF, {1}, 6, {"ab"}},
      {"negative string length", tdb::Str(), {2, 2}, ab + BigEndianI32s({int32(0x80000000)}), 0, kErrEOF, {1, 1}, 6,
       {"ab"}},
      {"string length of 2 GiB", tdb::Str(), {-1}, ab + BigEndianI32s({0x7FFFFFFF}) + "x", 0, kErrEOF, {1}, 6, {"ab"}},
      {"string length word cut short", tdb::Str(), {-1}, ab + std::string(2, '\0'), 0, kErrEOF, {1}, 6, {"ab"}},
      // The product of the counts passes 32 bits: what the file holds is
      // read, as for elements of a fixed size.
      {"string counts past 32 bits", tdb::Str(), {0x10000, 0x10000}, ab + ab + ab, 0, kErrEOF, {1, 3}, 18,
       {"ab", "ab", "ab"}},
      {"string counts past 32 bits, three dimensions", tdb::Str(), {0x7FFFFFFF, 0x7FFFFFFF, 2}, ab + ab + ab, 0,
       kErrEOF, {1, 2, 2}, 18, {"ab", "ab", "ab", ""}},
      {"packed Booleans, count far past the file", tdb::Scalar(0x21), {0x7FFFFFFF}, "\xA5\x5A", kFileReadOld450,
       kErrEOF, {16}, 2, {}},
      {"packed Booleans cut inside a word", tdb::Scalar(0x21), {20}, "\xA5\x5A\xF0", kFileReadOld450, kErrEOF, {16},
       2, {}},
      {"element that is an array", tdb::Array({-1}, I32Type()), {1}, BigEndianI32s({1, 5}), 0, kErrArg, {}, 0, {}},
      {"negative count of two dimensions", tdb::Str(), {2, -1}, ab, 0, kErrArg, {}, 0, {}},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "h" + std::to_string(n++);
    Write(name, c.file);
    const int32 dims = int32(c.counts.size());
    TypeBytes element(c.element), array(tdb::Array(std::vector<int32_t>(size_t(dims), -1), c.element));
    const FileRefNum r = Open(name);
    FileReadParams p = Params(r, element.td());
    std::vector<int32> counts = c.counts;
    // Taken once the file is open and the descriptors are built, so the handle counts compared
    // later differ just by what the read itself leaves behind.
    const LiveMemory before = ReadLiveMemory();
    UHandle h = nullptr;
    int32 position = -1;
    EXPECT_EQ(RTFileRead(&p, counts.data(), 0, &position, &h, array.td(), 0, c.flags), c.answer);
    EXPECT_EQ(position, c.position);
    if (c.answer == kErrArg) {
      EXPECT_EQ(h, nullptr);
      continue;
    }
    if (!h) {  // an empty array may be no handle at all
      EXPECT_EQ(ArrayNumElts(int32(c.sizes.size()), c.sizes.data()), 0);
      // Handles only: heap bytes also count the test framework's own.
      EXPECT_EQ(ReadLiveMemory().dsHandles, before.dsHandles);
      continue;
    }
    const std::vector<int32> sizes(reinterpret_cast<int32 *>(*h), reinterpret_cast<int32 *>(*h) + dims);
    EXPECT_EQ(sizes, c.sizes);
    const int32 total = ArrayNumElts(dims, sizes.data());
    // The bound grows with the elements found and the file's length, not with the counts asked
    // for. For three strings in {1, 3} from 18 bytes it is 8 + 64 + 12 + 18 = 102 bytes, so a
    // block sized from a count like 0x7FFFFFFF would fail here.
    EXPECT_LE(DSGetHandleSize(h), 4 * dims + 64 + 4 * int64(total) + int32(c.file.size()));
    if (!c.strings.empty()) {
      std::vector<std::string> got;
      for (int32 i = 0; i < total; ++i) {
        LStrHandle s = nullptr;
        std::memcpy(&s, *h + 4 * dims + 4 * i, 4);
        got.push_back(Text(s));
      }
      EXPECT_EQ(got, c.strings);
    }
    // Walks the array by its type and releases the strings inside it as well as the array. Keep
    // would not do here: it holds handles until TearDown, and the count on the next line would
    // still include them.
    DeflateData(array.td(), &h, &h + 1);
    EXPECT_EQ(ReadLiveMemory().dsHandles, before.dsHandles);
  }
}

TEST_F(FileIOTest, OneTypedValueIsReadInTheStoredByteOrder) {
  Write("f", BigEndianI32s({0x01020304, -5}));
  TypeBytes i32(I32Type());
  const FileRefNum r = Open("f");
  int32 value = 0, position = 0;
  FileReadParams p = Params(r, i32.td(), 0, 4);
  EXPECT_EQ(RTFileRead(&p, nullptr, 0, &position, &value, nullptr, 0, 0), kErrNone);
  EXPECT_EQ(value, -5);
  EXPECT_EQ(position, 8);
  // Mode 0 counts from the start of the file, so the same block reads the same value again
  // although the position has moved to 8.
  EXPECT_EQ(RTFileRead(&p, nullptr, 0, &position, &value, nullptr, 0, 0), kErrNone);
  // From offset 6 two of the four bytes are there, which is not a whole value.
  p.offset = 6;
  EXPECT_EQ(RTFileRead(&p, nullptr, 0, &position, &value, nullptr, 0, 0), kErrEOF);
}

TEST_F(FileIOTest, WritesPrependTheBigEndianSizeOnlyWhenAsked) {
  TypeBytes str(tdb::Str()), i32Array(tdb::Array({-1}, I32Type())), i32(I32Type());
  UHandle numbers = DSNewHandle(12);
  // An array in memory is its count followed by its elements, here in machine order. The write has
  // to turn this into big-endian bytes, and whether the leading 2 is written depends on the flag.
  const int32 body[] = {2, 0x01020304, 5};
  std::memcpy(*numbers, body, 12);
  LStrHandle abc = Str("abc"), lines = Str("a\nb");
  LStrHandle none = nullptr;
  const int32 seven = 7;
  // Strings and arrays are passed as the address of the variable that holds the handle, and a null
  // handle counts as an empty string. The size goes in after line ends are converted: "a\nb" is
  // three characters but is written as 4 and "a\r\nb". For the array the size is its 2 elements,
  // not its 8 bytes. Expected texts with zero bytes need an explicit length, or they would end at
  // the first zero.
  struct Case {
    const TypeDesc *type;
    const void *data;
    int32 flags;
    std::string bytes;
  } cases[] = {
      {str.td(), &abc, 0, "abc"},
      {str.td(), &abc, kFileWritePrependSize, std::string("\0\0\0\3abc", 7)},
      {str.td(), &none, 0, ""},
      {str.td(), &none, kFileWritePrependSize, std::string(4, '\0')},
      {str.td(), &lines, kFileWriteConvertEOL, "a\r\nb"},
      {str.td(), &lines, kFileWriteConvertEOL | kFileWritePrependSize, std::string("\0\0\0\4a\r\nb", 8)},
      {i32Array.td(), &numbers, 0, BigEndianI32s({0x01020304, 5})},
      {i32Array.td(), &numbers, kFileWritePrependSize, BigEndianI32s({2, 0x01020304, 5})},
      {i32.td(), &seven, 0, BigEndianI32s({7})},
  };
  int n = 0;
  for (const Case &c : cases) {
    const std::string name = "w" + std::to_string(n++);
    // Operation 4 creates a file and refuses one that exists, so every row starts from an empty
    // file of its own.
    const FileRefNum r = Open(name, 4);
    int32 position = -1;
    EXPECT_EQ(RTFileWrite(r, nullptr, 0, 0, 0, c.type, c.data, &position, c.flags), kErrNone) << name;
    EXPECT_EQ(position, int32(c.bytes.size())) << name;
    EXPECT_EQ(RTFileClose(r), kErrNone);
    EXPECT_EQ(Read(name), c.bytes) << name;
  }
  DSDisposeHandle(numbers);
}

TEST_F(FileIOTest, WritesGoWhereThePositionModeSays) {
  Write("f", "abcdef");
  const FileRefNum r = Open("f");
  LStrHandle x = Str("X");
  TypeBytes str(tdb::Str());
  int32 position = 0;
  // The three writes replace single characters: one before the end hits index 5, offset 1 from the
  // start hits index 1 and leaves the position at 2, and one further from there hits index 3. The
  // final position is therefore 4 and the length stays 6.
  EXPECT_EQ(RTFileWrite(r, nullptr, 0, 1, -1, str.td(), &x, &position, 0), kErrNone);  // from the end
  EXPECT_EQ(RTFileWrite(r, nullptr, 0, 0, 1, str.td(), &x, &position, 0), kErrNone);   // from the start
  EXPECT_EQ(RTFileWrite(r, nullptr, 0, 2, 1, str.td(), &x, &position, 0), kErrNone);   // from here
  EXPECT_EQ(position, 4);
  EXPECT_EQ(RTFileWrite(r, nullptr, 0, 3, 0, str.td(), &x, &position, 0), kErrArg);
  EXPECT_EQ(Read("f"), "aXcXeX");
}

TEST_F(FileIOTest, EachWriteReportsItsPositionAndLeavesTheBytesInTheFile) {
  // One refnum, one write after another: where each goes, the position
  // it reports, and the file as any reader sees it at once. Writes from
  // the end and writes at a position alternate, so each must go where its
  // own mode says whatever the write before it did; a write of nothing
  // still moves to where its mode points.
  Write("f", "abcdef");
  const FileRefNum r = Open("f");
  TypeBytes str(tdb::Str()), i32(I32Type());
  // The rows build on one another and cannot be reordered. The empty write to offset 3 is what
  // puts "Q" at index 3; that leaves the position at 4, so "R" two further on lands at index 6 and
  // reports 7. A prepended size counts towards the position: "T" from the end of eight bytes
  // reports 8 + 4 + 1 = 13.
  const struct {
    int32 mode, offset;
    std::string text;
    int32 flags;
    int32 position;
    std::string file;
  } rows[] = {
      {1, 0, "XY", 0, 8, "abcdefXY"},
      {0, 1, "Z", 0, 2, "aZcdefXY"},
      {1, 0, "", 0, 8, "aZcdefXY"},
      {0, 3, "", 0, 3, "aZcdefXY"},
      {2, 0, "Q", 0, 4, "aZcQefXY"},
      {2, 2, "R", 0, 7, "aZcQefRY"},
      {1, -1, "S", 0, 8, "aZcQefRS"},
      {1, 0, "T", kFileWritePrependSize, 13, std::string("aZcQefRS\0\0\0\1T", 13)},
      {0, 0, "V", 0, 1, std::string("VZcQefRS\0\0\0\1T", 13)},
      {1, 0, "", kFileWritePrependSize, 17, std::string("VZcQefRS\0\0\0\1T\0\0\0\0", 17)},
      {2, -2, "W", 0, 16, std::string("VZcQefRS\0\0\0\1T\0\0W\0", 17)},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::to_string(row.mode) + " " + std::to_string(row.offset) + " '" + row.text + "'");
    LStrHandle text = Str(row.text);
    int32 position = -1;
    EXPECT_EQ(RTFileWrite(r, nullptr, 0, row.mode, row.offset, str.td(), &text, &position, row.flags), kErrNone);
    EXPECT_EQ(position, row.position);
    EXPECT_EQ(Read("f"), row.file);
  }
  // A flattened value from the end, then one at the start.
  const int32 seven = 7;
  int32 position = -1;
  // Four bytes after the 17 already there give position 21. The next write covers the first four
  // characters, so 13 bytes of the old text remain between the two numbers.
  EXPECT_EQ(RTFileWrite(r, nullptr, 0, 1, 0, i32.td(), &seven, &position, 0), kErrNone);
  EXPECT_EQ(position, 21);
  EXPECT_EQ(RTFileWrite(r, nullptr, 0, 0, 0, i32.td(), &seven, &position, 0), kErrNone);
  EXPECT_EQ(position, 4);
  EXPECT_EQ(Read("f"), BigEndianI32s({7}) + std::string("efRS\0\0\0\1T\0\0W\0", 13) + BigEndianI32s({7}));
  // Past the end: the seek stops there and answers 4, nothing is written.
  LStrHandle late = Str("late");
  // Offset 22 is one past the end of a 21-byte file. The position reported is the end itself, and
  // the file keeps its size.
  EXPECT_EQ(RTFileWrite(r, nullptr, 0, 0, 22, str.td(), &late, &position, 0), kErrEOF);
  EXPECT_EQ(position, 21);
  EXPECT_EQ(Read("f").size(), 21u);
}

TEST_F(FileIOTest, AWriteFromTheEndGoesAfterWhatOthersAddedMeanwhile) {
  // Two refnums of one file and a descriptor of its own (as another
  // process would hold) take turns at making it longer; each write from
  // the end lands after all of it, none over another's bytes.
  Write("f", "base");
  const FileRefNum first = Open("f"), second = Open("f");
  const int other = open(Native("f").c_str(), O_WRONLY);
  ASSERT_GE(other, 0);
  TypeBytes str(tdb::Str());
  // Returns the position the write reports, so each call can be compared directly. It uses EXPECT
  // because ASSERT returns without a value and would not compile in a lambda that returns one.
  auto write = [&](FileRefNum r, int32 mode, const std::string &bytes) {
    LStrHandle text = Str(bytes);
    int32 position = -1;
    EXPECT_EQ(RTFileWrite(r, nullptr, 0, mode, 0, str.td(), &text, &position, 0), kErrNone) << bytes;
    return position;
  };
  EXPECT_EQ(write(first, 1, "1"), 5);
  EXPECT_EQ(write(second, 1, "22"), 7);
  // pwrite names its own offset, 7, the current end of the file. The refnums get no sign of these
  // three bytes, so the next write from the end reaches 11 only if it goes by the real length: 7 +
  // 3 + 1.
  ASSERT_EQ(pwrite(other, "333", 3, 7), 3);
  EXPECT_EQ(write(first, 1, "4"), 11);
  EXPECT_EQ(Read("f"), "base1223334");
  EXPECT_EQ(write(second, 0, "B"), 1);  // at the start, not at the end
  ASSERT_EQ(pwrite(other, "55", 2, 11), 2);
  EXPECT_EQ(write(second, 1, "6"), 14);
  EXPECT_EQ(write(first, 1, "7"), 15);
  EXPECT_EQ(Read("f"), "Base12233345567");
  close(other);
}

TEST_F(FileIOTest, APipeIsWrittenAtItsEndWhateverThePositionMode) {
  // A pipe cannot seek: each write goes after the bytes written before it,
  // and the write answers as a write, not as a failed seek.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The link gives the pipe's write end a name in the scratch folder, so it can be opened by path
  // like an ordinary file. The texts written below are 41 bytes together and wait in the pipe
  // until they are read.
  ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(ends[1])).c_str(), Native("pipe").c_str()), 0);
  const FileRefNum r = Open("pipe", 0, kAccessWrite);
  TypeBytes str(tdb::Str());
  const struct {
    int32 mode, offset;
    std::string text;
  } cases[] = {{0, 0, "start "}, {0, 3, "start+3 "}, {1, -2, "end-2 "}, {1, 0, "end "}, {1, 0, ""},
               {2, 0, "here "},  {2, 5, "here+5 "},  {0, 0, "start"}};
  for (const auto &c : cases) {
    LStrHandle text = Str(c.text);
    EXPECT_EQ(RTFileWrite(r, nullptr, 0, c.mode, c.offset, str.td(), &text, nullptr, 0), kErrNone) << c.text;
  }
  LStrHandle refused = Str("refused");
  EXPECT_EQ(RTFileWrite(r, nullptr, 0, 3, 0, str.td(), &refused, nullptr, 0), kErrArg) << "the mode is still checked";
  // Both write ends, this one and the refnum's, have to be closed before the loop below. While one
  // is open, read waits for more data instead of returning 0, and the test would hang.
  close(ends[1]);
  EXPECT_EQ(RTFileClose(r), kErrNone);
  std::string got;
  char buffer[64];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
  close(ends[0]);
  EXPECT_EQ(got, "start start+3 end-2 end here here+5 start");
}

TEST_F(FileIOTest, AFailedWriteAnswersTheErrorItMapsTo) {
  // The write's error is the primitive's answer, whatever path the value
  // takes (its bytes, a prepended size, a flattened value): a full disk
  // answers 9, a pipe whose reader went away 6. The position of a file
  // that has one is still reported.
  const int closedPipe = LinkFailingOutputs(Native("full"), Native("closed"));
  ASSERT_GE(closedPipe, 0);
  TypeBytes str(tdb::Str()), i32(I32Type());
  LStrHandle text = Str("text");
  const int32 seven = 7;
  // Each kind of value is tried on each file, six writes in all, since the error has to come
  // through every way a value can be written.
  const struct {
    const char *what;
    const TypeDesc *type;
    const void *data;
    int32 flags;
  } values[] = {
      {"a string", str.td(), &text, 0},
      {"a string after its size", str.td(), &text, kFileWritePrependSize},
      {"a flattened value", i32.td(), &seven, 0},
  };
  const struct {
    const char *file;
    MgErr answer;
    int32 position;  // -1: none (a pipe has no position)
  } files[] = {{"full", kErrDiskFull, 0}, {"closed", kErrIO, -1}};
  for (const auto &f : files) {
    const FileRefNum r = Open(f.file, 0, kAccessWrite);
    for (const auto &v : values) {
      SCOPED_TRACE(std::string(f.file) + ": " + v.what);
      int32 position = -1;
      // Writing from the end with offset 0 is a valid request on both files, so the answer comes
      // from the write. The full one still reports position 0, as no byte was stored.
      EXPECT_EQ(RTFileWrite(r, nullptr, 0, 1, 0, v.type, v.data, &position, v.flags), f.answer);
      EXPECT_EQ(position, f.position);
    }
  }
  close(closedPipe);
}

TEST_F(FileIOTest, OperationCodesOpenCreateAndTruncate) {
  // Code 0 opens an existing file, 1 also creates a missing one, 2 and 3 both leave an empty file
  // whether or not there was one, and 4 creates but refuses a name in use. Where the answer is
  // kErrExists the old "hello" must survive.
  struct Case {
    uInt8 operation;
    bool exists;
    MgErr answer;
    std::string after;  // the file's bytes afterwards; "-" for none
  } cases[] = {
      {0, true, kErrNone, "hello"},  {0, false, kErrNotFound, "-"}, {1, true, kErrNone, "hello"},
      {1, false, kErrNone, ""},      {2, true, kErrNone, ""},       {2, false, kErrNone, ""},
      {3, true, kErrNone, ""},       {3, false, kErrNone, ""},      {4, true, kErrExists, "hello"},
      {4, false, kErrNone, ""},
  };
  int n = 0;
  for (const Case &c : cases) {
    const std::string name = "op" + std::to_string(n++);
    if (c.exists) Write(name, "hello");
    FileRefNum r = 0;
    EXPECT_EQ(RTFileOpenCreateReplace(P(name), c.operation, kAccessReadWrite, &r), c.answer) << name;
    // A refnum is handed out exactly when the answer is kErrNone, so a caller can test either one.
    EXPECT_EQ(r != 0, c.answer == kErrNone) << name;
    if (r) {
      EXPECT_EQ(RTFileClose(r), kErrNone);
    }
    EXPECT_EQ(Exists(name) ? Read(name) : "-", c.after) << name;
  }
  // A code past 4 does nothing at all.
  FileRefNum untouched = 77;
  // An unknown operation answers kErrNone and leaves the caller's refnum at 77. A bad access mode
  // with a known operation is different: it answers kErrArg and sets the refnum to 0.
  EXPECT_EQ(RTFileOpenCreateReplace(P("never"), 5, kAccessReadWrite, &untouched), kErrNone);
  EXPECT_EQ(untouched, 77u);
  EXPECT_FALSE(Exists("never"));
  EXPECT_EQ(RTFileOpenCreateReplace(P("never"), 1, 4, &untouched), kErrArg);
  EXPECT_EQ(untouched, 0u);
}

TEST_F(FileIOTest, ASecondCloseAnswersBadArgument) {
  Write("f", "x");
  FileRefNum r = 0;
  ASSERT_EQ(RTFileOpen(P("f"), kAccessRead, kDenyNone, nullptr, 0, &r, 0), kErrNone);
  EXPECT_EQ(RTFileClose(r), kErrNone);
  // Closing ends the refnum, so later calls with the same number are refused, a flush as well as a
  // close.
  EXPECT_EQ(RTFileClose(r), kErrArg);
  EXPECT_EQ(RTFileFlush(r), kErrArg);
}

TEST_F(FileIOTest, OpenChecksItsModes) {
  Write("f", "x");
  // Starts at a value other than 0 so that the check shows the failed open clearing it. The file
  // exists, so the first two refusals are due to the modes alone.
  FileRefNum r = 5;
  EXPECT_EQ(RTFileOpen(P("f"), 4, kDenyNone, nullptr, 0, &r, 0), kErrArg);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(RTFileOpen(P("f"), kAccessRead, 3, nullptr, 0, &r, 0), kErrArg);
  EXPECT_EQ(RTFileOpen(P("missing"), kAccessRead, kDenyNone, nullptr, 0, &r, 0), kErrNotFound);
  EXPECT_EQ(r, 0u);
}

TEST_F(FileIOTest, EndOfFileIsSetFromTheChosenBase) {
  Write("f", "0123456789");
  const FileRefNum r = Open("f");
  int32 position = 0, end = -1;
  ASSERT_EQ(RTFileSetPos(r, nullptr, 0, 0, 3, &position, 0), kErrNone);
  // Mode 1 counts from the end, 2 from the position and 0 from the start. The position is still 3
  // when the third row runs, as setting the end has not moved it, so 3 + 2 cuts the file to 5. The
  // next row grows it to 7, and the last, with offset 0 from the end, just reports that.
  struct Case {
    int32 mode, offset, end;
  } cases[] = {{1, 0, 10}, {1, -2, 8}, {2, 2, 5}, {0, 7, 7}, {1, 0, 7}};
  for (const Case &c : cases) {
    EXPECT_EQ(RTFileEOF(r, nullptr, 0, c.mode, c.offset, &end), kErrNone) << c.mode << "," << c.offset;
    EXPECT_EQ(end, c.end);
  }
  EXPECT_EQ(RTFileClose(r), kErrNone);
  EXPECT_EQ(Read("f"), std::string("01234\0\0", 7));  // cut to 5, then grown with zeros
  EXPECT_EQ(RTFileEOF(r, nullptr, 0, 1, 0, &end), kErrArg);
  EXPECT_EQ(end, 0);
}

TEST_F(FileIOTest, SettingThePositionPastAnEndClampsAndAnswersEndOfFile) {
  Write("f", "0123");
  const FileRefNum r = Open("f");
  int32 position = -1;
  EXPECT_EQ(RTFileSetPos(r, nullptr, 0, 0, 9, &position, 0), kErrEOF);
  EXPECT_EQ(position, 4);
  // The call before left the position at 4, so 6 back would be -2. It stops at 0 and answers end
  // of file, just as going past the other end does.
  EXPECT_EQ(RTFileSetPos(r, nullptr, 0, 2, -6, &position, 0), kErrEOF);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(RTFileSetPos(r, nullptr, 0, 3, 0, &position, 0), kErrArg);
}

TEST_F(FileIOTest, TheFlattenBufferIsTakenByOneWriterAtATime) {
  Write("f", "");
  const FileRefNum r = Open("f");
  FileRefNumRec *record = FileRefNumRecord(r);
  ASSERT_NE(record, nullptr);
  // The first call takes the buffer and the second finds it taken. The test now stands in for
  // another writer in the middle of a write.
  EXPECT_TRUE(FileRefNumTakeBuffer(record));
  EXPECT_FALSE(FileRefNumTakeBuffer(record));
  // A writer that finds it taken still writes, through a buffer of its own.
  TypeBytes i32(I32Type());
  const int32 value = 9;
  int32 position = 0;
  EXPECT_EQ(RTFileWrite(r, nullptr, 0, 0, 0, i32.td(), &value, &position, 0), kErrNone);
  // The record's buffer stays unset because the writer used its own; storing one here would
  // interfere with whoever holds it.
  EXPECT_EQ(record->flattenBuffer, nullptr);
  FileRefNumGiveBackBuffer(record);
  EXPECT_EQ(RTFileWrite(r, nullptr, 0, 2, 0, i32.td(), &value, &position, 0), kErrNone);
  EXPECT_NE(record->flattenBuffer, nullptr);  // kept for the next typed write
  // Succeeds because the write gave the buffer back when it was done. The test has to give it back
  // too, so that the record is not left marked as taken.
  EXPECT_TRUE(FileRefNumTakeBuffer(record));
  FileRefNumGiveBackBuffer(record);
  EXPECT_EQ(Read("f"), BigEndianI32s({9, 9}));
}

TEST_F(FileIOTest, LocksCheckTheirCountAndMode) {
  Write("f", "0123456789");
  const FileRefNum r = Open("f");
  EXPECT_EQ(RTFileLockRange(r, 0, 0, 4, 1), kErrNone);
  EXPECT_EQ(RTFileLockRange(r, 0, 0, 4, 0), kErrNone);
  // Each refused call has one bad argument: a negative count, a position mode past 2, or 0 as the
  // refnum.
  EXPECT_EQ(RTFileLockRange(r, 0, 0, -1, 1), kErrArg);
  EXPECT_EQ(RTFileLockRange(r, 3, 0, 1, 1), kErrArg);
  EXPECT_EQ(RTFileLockRange(0, 0, 0, 1, 1), kErrArg);
}
}  // namespace
