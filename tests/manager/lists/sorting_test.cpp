// Sorting and binary search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "zr/run_time_routine_table.h"
#include "zr/sorting.h"

namespace {

// Sorts and searches small integer arrays and byte records through the library's routines and
// checks the results against std::sort or written-out answers. Two tests also measure work: they
// set this counter to zero, sort with CountingI32Cmp, which only ever adds to it, and then read
// the total. Where the comparator gives no usable order, only the set of elements is compared.
int32 compareCalls = 0;

int32 CountingI32Cmp(const void *a, const void *b) {
  ++compareCalls;
  return I32Cmp(a, b);
}

// Works on its own copy, so a test can take the expected order first and still hand the unsorted
// vector to QSort.
std::vector<int32> Sorted(std::vector<int32> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(QSort, SmallCounts) {
  std::vector<int32> none;
  QSort(none.data(), 0, 4, I32Cmp);
  int32 one = 7;
  compareCalls = 0;
  QSort(&one, 1, 4, CountingI32Cmp);
  EXPECT_EQ(compareCalls, 0);
  int32 two[2] = {9, 3};
  QSort(two, 2, 4, I32Cmp);
  EXPECT_EQ(two[0], 3);
  EXPECT_EQ(two[1], 9);
  // The loop variable is a copy because elements of an initializer list are const, while QSort
  // sorts in place.
  for (auto three : {std::vector<int32>{3, 2, 1}, {1, 3, 2}, {2, 1, 3}, {2, 2, 1}}) {
    const auto expected = Sorted(three);
    QSort(three.data(), 3, 4, I32Cmp);
    EXPECT_EQ(three, expected);
  }
}

TEST(QSort, RandomDuplicateHeavyAndOrderedInputs) {
  // The fixed seed gives the same inputs on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::vector<int32>> inputs;
  for (int32 n : {4, 5, 17, 100, 1000, 20000}) {
    const size_t size = size_t(n);
    std::vector<int32> v(size), few(size), same(size, 5), up(size), down(size);
    for (int32 i = 0; i < n; ++i) {
      v[size_t(i)] = int32(random());
      // The remainder is 0, 1 or 2, so the keys are just -1, 0 and 1, and 20000 elements fall into
      // three large groups of equals.
      few[size_t(i)] = int32(random() % 3) - 1;
      up[size_t(i)] = i;
      down[size_t(i)] = n - i;
    }
    inputs.insert(inputs.end(), {v, few, same, up, down});
  }
  for (auto &v : inputs) {
    const auto expected = Sorted(v);
    QSort(v.data(), int32(v.size()), 4, I32Cmp);
    EXPECT_EQ(v, expected) << v.size();
  }
}

// Duplicates split evenly: sorting all-equal keys takes n log n compares,
// not n squared.
TEST(QSort, AllEqualKeysSortInNLogN) {
  std::vector<int32> same(4096, 1);
  compareCalls = 0;
  QSort(same.data(), int32(same.size()), 4, CountingI32Cmp);
  // 4096 is 2 to the 12th, so n log n is 49152 and the limit three times that, 147456; a quadratic
  // sort would need millions.
  EXPECT_LT(compareCalls, 4096 * 12 * 3);
}

TEST(QSort, IntegerComparatorDoesNotOverflow) {
  std::vector<int32> v = {INT32_MAX, INT32_MIN, 0, -1, 1, INT32_MIN + 1, INT32_MAX - 1};
  QSort(v.data(), int32(v.size()), 4, I32Cmp);
  EXPECT_EQ(v, Sorted(v));
  // Plain subtraction would need INT32_MIN - 1, which does not fit in 32 bits, so the comparator
  // has to order this pair some other way.
  const int32 a = INT32_MIN, b = 1;
  EXPECT_LT(I32Cmp(&a, &b), 0);
  EXPECT_GT(I32Cmp(&b, &a), 0);
}

// Records of 8 bytes sorted by a 2-byte key at their start: only the keys
// move.
int32 CompareI16(const void *a, const void *b) {
  int16 x, y;
  memcpy(&x, a, 2);
  memcpy(&y, b, 2);
  // Both keys widen to int before the subtraction, so the difference cannot overflow.
  return x - y;
}

TEST(QSort, StrideLargerThanTheElementMovesOnlyTheElement) {
  struct Record {
    int16 key;
    uInt8 payload[6];
  };
  Record records[5] = {{4, {4}}, {-2, {0xFE}}, {9, {9}}, {0, {0}}, {1, {1}}};
  // Element size 2 and stride 8 are passed separately. Key -2 moves from record 1 to record 0 and
  // ends up beside payload 4, which stays where it was.
  QSort2(records, 5, 2, sizeof(Record), CompareI16);
  const int16 keys[5] = {-2, 0, 1, 4, 9};
  const uInt8 payloads[5] = {4, 0xFE, 9, 0, 1};  // untouched
  for (int32 i = 0; i < 5; ++i) {
    EXPECT_EQ(records[i].key, keys[i]);
    EXPECT_EQ(records[i].payload[0], payloads[i]);
  }
}

TEST(QSort, OddElementSizes) {
  // 3-byte elements compared by their first byte, exchanged a byte at a
  // time.
  uInt8 triples[] = {5, 50, 51, 1, 10, 11, 3, 30, 31, 2, 20, 21, 4, 40, 41};
  // The second and third bytes follow from the first, as in 5, 50, 51, so an element torn apart by
  // the exchanges shows in the memcmp.
  QSort(triples, 5, 3, [](const void *a, const void *b) {
    return int32(*static_cast<const uInt8 *>(a)) - *static_cast<const uInt8 *>(b);
  });
  const uInt8 expected[] = {1, 10, 11, 2, 20, 21, 3, 30, 31, 4, 40, 41, 5, 50, 51};
  EXPECT_EQ(memcmp(triples, expected, sizeof expected), 0);
}

// A comparator that contradicts itself (random answers, or "always
// greater") must not take the cursors outside the array: the elements sit
// in a heap block with nothing around them, so AddressSanitizer catches any
// stray access, and the sort must still only permute the elements.
TEST(QSort, InconsistentComparatorStaysInBounds) {
  // Static storage lets the first lambda use the generator without a capture, which it needs to
  // convert to a plain function pointer.
  static std::mt19937 chaos(99);
  const CompareProcPtr comparators[] = {
      [](const void *, const void *) { return int32(chaos() % 3) - 1; },
      [](const void *, const void *) { return 1; },
      [](const void *, const void *) { return -1; },
  };
  for (CompareProcPtr compare : comparators) {
    for (int32 n : {2, 3, 4, 5, 9, 64, 1000}) {
      std::vector<int32> values(static_cast<size_t>(n));
      for (int32 i = 0; i < n; ++i) values[size_t(i)] = i % 7;
      int32 *block = new int32[size_t(n)];
      std::copy(values.begin(), values.end(), block);
      QSort(block, n, 4, compare);
      std::vector<int32> after(block, block + n);
      delete[] block;
      // The order means nothing here, so both sides are sorted first; a lost or doubled element
      // still makes them differ.
      EXPECT_EQ(Sorted(after), Sorted(values)) << n;
    }
  }
}

TEST(QSortCtx, PassesTheContext) {
  std::vector<int32> v = {3, 1, 2};
  int32 calls = 0;
  QSortCtx(v.data(), 3, 4,
           [](const void *a, const void *b, void *context) {
             ++*static_cast<int32 *>(context);
             return I32Cmp(b, a);  // descending
           },
           &calls);
  EXPECT_EQ(v, (std::vector<int32>{3, 2, 1}));
  EXPECT_GT(calls, 0);
}

TEST(QSort, IsInTheRoutineTable) {
  EXPECT_EQ(RunTimeRoutineTable()[kSlotQSort], reinterpret_cast<void *>(&QSort));
  EXPECT_EQ(RunTimeRoutineTable()[kSlotQSort2], reinterpret_cast<void *>(&QSort2));
}

TEST(BinSearch, FoundAndInsertionPlaces) {
  const int32 values[] = {1, 3, 7};
  const struct {
    int32 key;
    int32 expected;
  } cases[] = {{5, -3}, {0, -1}, {9, -4}, {1, 0}, {3, 1}, {7, 2}, {2, -2}};
  // A miss gives -(insertion point) - 1: key 5 belongs at index 2, hence -3. The extra -1 keeps a
  // miss at the front, key 0, apart from a hit at index 0.
  for (const auto &c : cases) EXPECT_EQ(BinSearch(values, 3, 4, &c.key, I32Cmp), c.expected) << c.key;
  const int32 key = 4;
  EXPECT_EQ(BinSearch(values, 0, 4, &key, I32Cmp), -1);
}

}  // namespace
