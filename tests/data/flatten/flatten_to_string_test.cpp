// String arrays and arrays of clusters {I32, String, DBL, String}
// flattened into a long string, against bytes written by hand: into no
// string, into one the size of the bytes (as a loop flattening into the
// same string again has), into one with room to spare and into one with
// too little; with strings of every way of copying them (0, 1, 15, 16,
// 255 bytes and around), absent handles, and arrays of 0, 1 and more
// elements than the writer asks memory ahead for; clusters of the shapes
// near those records, which the writer puts a value at a time or step by
// step.
#include <cstring>
#include <string>
#include <vector>

#include "data/flatten/flatten_internal.h"
#include "fixtures/flat_builder.h"
#include "tests/data/data_fixture.h"
#include "zr/flatten.h"
#include "zr/output_buf.h"

namespace {

using namespace tdb;
using FlattenIntoLStrTest = DataTest;

// A text of length letters, or no handle at all (written as empty).
struct StringCase {
  int32 length;
  bool absent = false;
};
std::string CaseLetters(int32 length, int32 seed) {
  std::string s(size_t(length), ' ');
  for (int32 i = 0; i < length; ++i) s[size_t(i)] = char('a' + (seed + i) % 26);
  return s;
}
UHandle CaseHandle(const StringCase &t, int32 seed) {
  return t.absent ? nullptr : StringHandle(CaseLetters(t.length, seed));
}
std::string CaseWritten(const StringCase &t, int32 seed) {
  return t.absent ? std::string() : CaseLetters(t.length, seed);
}

// Every way the writer copies a string, and absent handles among them.
const std::vector<StringCase> kCases = {{0},  {1},  {2},  {3},  {4},  {7},   {8},   {11},      {12}, {15}, {16},
                                        {17}, {28}, {29}, {31}, {32}, {33}, {255}, {0, true}, {5},  {256}};

// The texts of n elements, element i with the edge i falls on.
std::vector<StringCase> CasesOf(int32 n) {
  std::vector<StringCase> out;
  for (int32 i = 0; i < n; ++i) out.push_back(kCases[size_t(i) % kCases.size()]);
  return out;
}

// The bytes FlattenToLStr leaves in a string holding room bytes after its
// count beforehand (no string for a negative room), which must succeed.
flat::Bytes FlattenedInto(int32 room, const TypeDesc *td, const void *value) {
  LStrHandle h = nullptr;
  if (room >= 0) {
    h = reinterpret_cast<LStrHandle>(DSNewHClr(size_t(4 + room)));
    (*h)->cnt = room;
  }
  EXPECT_EQ(FlattenToLStr(&h, td, value, 0), kErrNone);
  flat::Bytes out;
  if (h) {
    out.assign(LStrBuf(*h), LStrBuf(*h) + (*h)->cnt);
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), 4 + (*h)->cnt) << "the string cut to its bytes";
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
  }
  return out;
}

// The rooms tried for bytes of the given size: none, too little, exact,
// to spare.
std::vector<int32> RoomsFor(size_t bytes) {
  const int32 n = int32(bytes);
  return {-1, 0, n - 1, n, n + 100};
}

// A few edges of both kinds of value, their bytes written out in full.
TEST_F(FlattenIntoLStrTest, EdgesAgainstLiteralBytes) {
  const Bytes strings = Array({-1}, Str()).Native();
  UHandle array = DSNewHClr(4 + 3 * 4);
  Store<int32>(*array, 3);
  Store(*array + 4, StringHandle("a"));
  Store(*array + 8, UHandle(nullptr));
  Store(*array + 12, StringHandle(std::string(16, 'q')));
  const flat::Bytes expected = {0, 0, 0, 3, 0, 0, 0, 1, 'a', 0, 0, 0, 0, 0, 0, 0, 16,
                                'q', 'q', 'q', 'q', 'q', 'q', 'q', 'q', 'q', 'q', 'q', 'q', 'q', 'q', 'q', 'q'};
  for (int32 room : RoomsFor(expected.size())) {
    SCOPED_TRACE(room);
    EXPECT_EQ(FlattenedInto(room, TD(strings), &array), expected);
  }
  DeflateData(TD(strings), &array, &array + 1);

  const Bytes entries = Array({-1}, Cluster({Scalar(0x03), Str(), Scalar(0x0A), Str()})).Native();
  UHandle one = DSNewHClr(4 + 20);
  Store<int32>(*one, 1);
  Store<int32>(*one + 4, 0x01020304);
  Store(*one + 8, UHandle(nullptr));
  Store(*one + 12, 1.0);
  Store(*one + 20, StringHandle("xy"));
  const flat::Bytes entry = {0, 0, 0, 1, 1, 2, 3, 4, 0, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 'x', 'y'};
  for (int32 room : RoomsFor(entry.size())) {
    SCOPED_TRACE(room);
    EXPECT_EQ(FlattenedInto(room, TD(entries), &one), entry);
  }
  DeflateData(TD(entries), &one, &one + 1);
}

// String arrays of 0, 1 and many elements, every edge at many places
// among them, against the bytes built element by element.
TEST_F(FlattenIntoLStrTest, StringArrays) {
  const Bytes td = Array({-1}, Str()).Native();
  for (int32 n : {0, 1, 2, 31, 32, 33, 300, 700}) {
    SCOPED_TRACE(n);
    const std::vector<StringCase> texts = CasesOf(n);
    UHandle array = DSNewHClr(size_t(4 + 4 * n));
    Store<int32>(*array, n);
    flat::Builder expected;
    expected.I32(n);
    for (int32 i = 0; i < n; ++i) {
      Store(*array + 4 + 4 * i, CaseHandle(texts[size_t(i)], i));
      expected.Str(CaseWritten(texts[size_t(i)], i));
    }
    const flat::Bytes bytes = expected.Done();
    for (int32 room : RoomsFor(bytes.size())) {
      SCOPED_TRACE(room);
      EXPECT_EQ(FlattenedInto(room, TD(td), &array), bytes);
    }
    DeflateData(TD(td), &array, &array + 1);
  }
}

// String arrays written with their counts in the processor's order, as
// the writer's table says, into a block of their size, one with room to
// spare and one a byte short, which fails.
TEST_F(FlattenIntoLStrTest, StringArraysInProcessorOrder) {
  const Bytes td = Array({-1}, Str()).Native();
  for (int32 n : {0, 1, 33, 300}) {
    SCOPED_TRACE(n);
    const std::vector<StringCase> texts = CasesOf(n);
    UHandle array = DSNewHClr(size_t(4 + 4 * n));
    Store<int32>(*array, n);
    flat::Bytes expected;
    const auto count = [&](int32 v) {
      for (int32 b = 0; b < 4; ++b) expected.push_back(uInt8(uInt32(v) >> (8 * b)));
    };
    count(n);
    for (int32 i = 0; i < n; ++i) {
      Store(*array + 4 + 4 * i, CaseHandle(texts[size_t(i)], i));
      const std::string letters = CaseWritten(texts[size_t(i)], i);
      count(int32(letters.size()));
      expected.insert(expected.end(), letters.begin(), letters.end());
    }
    const int32 size = int32(expected.size());
    for (int32 room : {size, size + 100, size - 1}) {
      SCOPED_TRACE(room);
      std::vector<uInt8> block(size_t(room) + 1, 0xEE);
      StaticOutputBuf sink(block.data(), room);
      ZRDataWriter writer(&sink, kFlattenVersion, &kNativeEndianizer);
      writer.WriteData(TD(td), &array, 1);
      if (room < size) {
        EXPECT_NE(writer.Error(), kErrNone);
        continue;
      }
      EXPECT_EQ(writer.Error(), kErrNone);
      ASSERT_EQ(sink.Position(), size);
      EXPECT_EQ(flat::Bytes(block.begin(), block.begin() + size), expected);
      EXPECT_EQ(block[size_t(room)], 0xEE) << "nothing written past the room";
    }
    DeflateData(TD(td), &array, &array + 1);
  }
}

// Arrays of clusters {I32, String, DBL, String}, as string arrays are.
TEST_F(FlattenIntoLStrTest, ClustersOfStrings) {
  const Bytes td = Array({-1}, Cluster({Scalar(0x03), Str(), Scalar(0x0A), Str()})).Native();
  ASSERT_EQ(DataSize(TD(Cluster({Scalar(0x03), Str(), Scalar(0x0A), Str()}).Native())), 20);
  for (int32 n : {0, 1, 2, 31, 32, 33, 64, 65, 300, 700}) {
    SCOPED_TRACE(n);
    const std::vector<StringCase> texts = CasesOf(2 * n + 1);
    UHandle array = DSNewHClr(size_t(4 + 20 * n));
    Store<int32>(*array, n);
    flat::Builder expected;
    expected.I32(n);
    for (int32 i = 0; i < n; ++i) {
      uInt8 *at = *array + 4 + 20 * i;
      const StringCase &name = texts[size_t(2 * i)], &unit = texts[size_t(2 * i + 1)];
      Store<int32>(at, i * 977 - 5000);
      Store(at + 4, CaseHandle(name, i));
      Store(at + 8, i * -0.375);
      Store(at + 16, CaseHandle(unit, i + 3));
      expected.I32(i * 977 - 5000).Str(CaseWritten(name, i)).F64(i * -0.375).Str(CaseWritten(unit, i + 3));
    }
    const flat::Bytes bytes = expected.Done();
    for (int32 room : RoomsFor(bytes.size())) {
      SCOPED_TRACE(room);
      EXPECT_EQ(FlattenedInto(room, TD(td), &array), bytes);
    }
    DeflateData(TD(td), &array, &array + 1);
  }
}

// Arrays of clusters of the shapes the writer puts a value at a time
// (pairs of one 4- or 8-byte number and a string: one, two or three of
// them) and of shapes beside them that it writes step by step (a string
// first, two numbers in one run, a number after the last string, numbers
// of 2 and 1 bytes), against the bytes built field by field, with every
// edge of a string among their values and into every room.
TEST_F(FlattenIntoLStrTest, ClustersOfNumbersAndStrings) {
  enum Field { kI32, kDBL, kSGL, kI64, kI16, kU8, kString };
  struct Shape {
    const char *what;
    std::vector<Field> fields;
    size_t pairs;  // of a number and a string, as the plan finds them
  };
  const std::vector<Shape> shapes = {
      {"I32, String", {kI32, kString}, 1},
      {"DBL, String, I32, String", {kDBL, kString, kI32, kString}, 2},
      {"SGL, String, I64, String", {kSGL, kString, kI64, kString}, 2},
      {"three pairs", {kI32, kString, kDBL, kString, kI32, kString}, 3},
      {"a string first", {kString, kI32, kString}, 0},
      {"two numbers in one run", {kI32, kI32, kString}, 0},
      {"a number after the last string", {kI32, kString, kI32}, 0},
      {"numbers of 2 and 1 bytes", {kI16, kString, kU8, kString}, 0},
  };
  const auto descOf = [](Field f) {
    switch (f) {
      case kI32: return Scalar(0x03);
      case kDBL: return Scalar(0x0A);
      case kSGL: return Scalar(0x09);
      case kI64: return Scalar(0x04);
      case kI16: return Scalar(0x02);
      case kU8: return Scalar(0x05);
      default: return Str();
    }
  };
  const auto bytesOf = [](Field f) { return f == kDBL || f == kI64 ? 8 : f == kI16 ? 2 : f == kU8 ? 1 : 4; };
  for (const Shape &shape : shapes) {
    SCOPED_TRACE(shape.what);
    std::vector<Desc> elements;
    int32 size = 0, strings = 0;
    for (Field f : shape.fields) {
      elements.push_back(descOf(f));
      size += bytesOf(f);
      strings += f == kString;
    }
    const Bytes element = Cluster(elements).Native();
    ASSERT_EQ(DataSize(TD(element)), size) << "the memory layout";
    const auto plan = FlatPlanOf(TD(element));
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->numberedStrings.size(), shape.pairs);
    const Bytes td = Array({-1}, Cluster(elements)).Native();
    for (int32 n : {0, 1, 2, 33, 65, 300}) {
      SCOPED_TRACE(n);
      const std::vector<StringCase> texts = CasesOf(strings * n + 1);
      UHandle array = DSNewHClr(size_t(4 + size * n));
      Store<int32>(*array, n);
      flat::Builder expected;
      expected.I32(n);
      for (int32 i = 0, text = 0; i < n; ++i) {
        uInt8 *at = *array + 4 + size * i;
        for (Field f : shape.fields) {
          const int32 v = i * 131 - 7000 + int32(at - *array);
          switch (f) {
            case kI32: Store<int32>(at, v), expected.I32(v); break;
            case kDBL: Store(at, v * 0.125), expected.F64(v * 0.125); break;
            case kSGL: Store(at, float(v) * 0.5f), expected.F32(float(v) * 0.5f); break;
            case kI64: Store<int64>(at, int64(v) << 20), expected.I64(int64(v) << 20); break;
            case kI16: Store<uInt16>(at, uInt16(v)), expected.U16(uInt16(v)); break;
            case kU8: *at = uInt8(v), expected.U8(uInt8(v)); break;
            default:
              Store(at, CaseHandle(texts[size_t(text)], i + text));
              expected.Str(CaseWritten(texts[size_t(text)], i + text));
              ++text;
          }
          at += bytesOf(f);
        }
      }
      const flat::Bytes bytes = expected.Done();
      for (int32 room : RoomsFor(bytes.size())) {
        SCOPED_TRACE(room);
        EXPECT_EQ(FlattenedInto(room, TD(td), &array), bytes);
      }
      DeflateData(TD(td), &array, &array + 1);
    }
  }
}

}  // namespace
