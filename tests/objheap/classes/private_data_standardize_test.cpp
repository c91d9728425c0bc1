// The byte-order converters of control private-data records: each layout
// against its fields typed from the format, the records converted both
// ways going to stored order and back unchanged (counts read before they
// are converted), and records whose counts, string lengths or read places
// reach past their end refused with 74 without a byte beyond touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/objheap/heap/stored_fields.h"
#include "zr/obj_class.h"

namespace {

using namespace heaptest;

struct Record {
  int32 converter;
  Bytes stored;
  Fields fields;
  bool bothWays;
};

// Each record in stored order, its counts and lengths set, every other
// byte distinct.
std::vector<Record> Records() {
  return {
      {1, With(Distinct(28), 10, {0, 2}), Span(0, 4, 1) + Span(4, 2, 4) + Span(12, 4, 1) + Span(16, 2, 2) +
                                               Span(20, 4, 1) + Span(24, 2, 2), false},
      {2, Distinct(36), Span(0, 4, 1) + Span(4, 2, 8) + Span(20, 4, 4), false},
      {3, With(Distinct(48), 28, {0, 0, 0, 2}), Span(0, 4, 1) + Span(4, 2, 8) + Span(20, 4, 7), false},
      {4, With(Distinct(40), 12, {0, 0, 0, 1}),
       Span(0, 4, 1) + Span(4, 2, 4) + Span(12, 4, 1) + Span(16, 2, 4) + Span(24, 4, 4), false},
      {5, Distinct(8), Span(0, 4, 2), false},
      {6, Distinct(8), Span(0, 4, 2), true},
      {7, Distinct(8), Span(0, 2, 2) + Span(4, 4, 1), true},
      {8, With(Distinct(56), 12, {0, 0, 0, 1}), Span(0, 4, 14), true},
      {9, Distinct(4), Span(0, 4, 1), true},
      // The byte at 52 (5, rounded down to 4) places the last word at 60.
      {10, With(Distinct(64), 52, {5}),
       Span(0, 4, 1) + Span(4, 2, 8) + Span(20, 4, 5) + Span(40, 2, 4) + Span(48, 4, 1) + Span(60, 4, 1), false},
      // Four strings of 1, 0, 3 and 4 bytes at 4, 12, 16 and 24.
      {11,
       With(With(With(With(Distinct(32), 4, {0, 0, 0, 1}), 12, {0, 0, 0, 0}), 16, {0, 0, 0, 3}), 24, {0, 0, 0, 4}),
       Span(0, 2, 2) + Span(4, 4, 1) + Span(12, 4, 2) + Span(24, 4, 1), false},
      {12, With(Distinct(112), 102, {0, 1}),
       Span(0, 4, 1) + Span(12, 4, 1) + Span(4, 2, 4) + Span(16, 8, 9) + Span(88, 2, 6) + Span(102, 2, 1) +
           Span(104, 4, 1) + Span(108, 2, 2), true},
  };
}

TEST(PrivateDataStandardizeTest, EachRecordConvertsItsFields) {
  for (const Record &r : Records()) {
    SCOPED_TRACE("converter " + std::to_string(r.converter));
    Bytes record = r.stored;
    ASSERT_EQ(StandardizePrivateData(r.converter, record.data(), int32(record.size()), 0), kErrNone);
    EXPECT_EQ(record, Reversed(r.stored, r.fields));
    const Bytes machine = record;
    // Back to stored order where the record converts both ways; refused,
    // the record unchanged, where it is only ever read.
    EXPECT_EQ(StandardizePrivateData(r.converter, record.data(), int32(record.size()), 1),
              r.bothWays ? kErrNone : kErrArg);
    EXPECT_EQ(record, r.bothWays ? r.stored : machine);
  }
}

TEST(PrivateDataStandardizeTest, ShortRecordsKeepTheBytesTheyLack) {
  // Converter 2 over 22 bytes: the i32 at 20 is cut off and stays as it is.
  Bytes record = Distinct(24);
  ASSERT_EQ(StandardizePrivateData(2, record.data(), 22, 0), kErrNone);
  EXPECT_EQ(record, Reversed(Distinct(24), Span(0, 4, 1) + Span(4, 2, 8)));
}

TEST(PrivateDataStandardizeTest, CountsPastTheEndAreRefused) {
  struct Row {
    const char *what;
    int32 converter;
    Bytes record;
    int32 direction;
  };
  const Row rows[] = {
      {"1: entries past the end", 1, With(Bytes(20), 10, {0, 2}), 0},
      {"1: a negative count", 1, With(Bytes(20), 10, {0x80, 0}), 0},
      {"3: pairs past the end", 3, With(Bytes(40), 28, {0, 0, 0, 2}), 0},
      {"4: a huge count", 4, With(Bytes(40), 12, {0x7F, 0xFF, 0xFF, 0xFF}), 0},
      {"8: blocks past the end", 8, With(Bytes(56), 12, {0, 0, 0, 2}), 0},
      {"8 towards stored order: blocks past the end", 8, With(Bytes(56), 12, {2, 0, 0, 0}), 1},
      {"10: a place past the end", 10, With(Bytes(64), 52, {0xFC}), 0},
      {"11: a string past the end", 11, With(Bytes(16), 4, {0, 0, 0, 9}), 0},
      {"11: a string length cut off", 11, Bytes(14), 0},
      {"12: entries past the end", 12, With(Bytes(112), 102, {0, 2}), 0},
      {"12 towards stored order: entries past the end", 12, With(Bytes(112), 102, {2, 0}), 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // The record sits in a larger buffer whose tail must not change.
    Bytes buffer = row.record;
    buffer.insert(buffer.end(), 64, 0xEE);
    EXPECT_EQ(StandardizePrivateData(row.converter, buffer.data(), int32(row.record.size()), row.direction),
              kErrBadData);
    EXPECT_TRUE(std::all_of(buffer.begin() + long(row.record.size()), buffer.end(), [](uInt8 b) { return b == 0xEE; }));
  }
}

TEST(PrivateDataStandardizeTest, BadArguments) {
  Bytes record(8);
  EXPECT_EQ(StandardizePrivateData(0, record.data(), 8, 0), kErrArg);
  EXPECT_EQ(StandardizePrivateData(13, record.data(), 8, 0), kErrArg);
  EXPECT_EQ(StandardizePrivateData(6, nullptr, 8, 0), kErrArg);
  EXPECT_EQ(StandardizePrivateData(6, record.data(), -1, 0), kErrArg);
  EXPECT_EQ(StandardizePrivateData(6, record.data(), 0, 0), kErrNone);
}

}  // namespace
