// Sizes, element counts and the array resizers as compiled code calls them
// through the routine table: a block written with the code-block builder
// pushes the arguments and calls the slot; answers and the handles left
// behind are checked against values worked out by hand.
#include <cstring>
#include <vector>

#include "tests/data/data_fixture.h"
#include "tests/support/leak_check.h"
#include "tests/support/slot_call_block.h"
#include "zr/data_size.h"
#include "zr/memory.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"
#include "zr/typed_data.h"

namespace {

using namespace tdb;
using LayoutResizeCompiledCallsTest = DataTest;

int32 Answer(int32 slot, const std::vector<uint32_t> &words) {
  const SlotCallResult r = CallSlotFromCompiledCode(slot, words);
  EXPECT_TRUE(r.ran) << "slot " << slot;
  return int32(r.eax);
}

// A handle holding the given i32 words (a count or dimension-size handle).
UHandle WordsHandle(const std::vector<int32> &words) {
  UHandle h = DSNewHClr(4 * words.size());
  if (h && !words.empty()) std::memcpy(*h, words.data(), 4 * words.size());
  return h;
}

std::vector<int32> HeaderOf(UHandle h, int32 dims) {
  std::vector<int32> out(size_t(dims), 0);
  std::memcpy(out.data(), *h, 4 * size_t(dims));
  return out;
}

TEST_F(LayoutResizeCompiledCallsTest, AlignDatumLeavesOffsetsUnpaddedOnThisTarget) {
  // The target's maximum alignment is 1: every datum lies where it falls.
  const struct {
    const char *what;
    Bytes td;
    int32 offset;
  } cases[] = {
      {"I32 at 3", Scalar(3).Native(), 3},
      {"DBL at 5", Scalar(10).Native(), 5},
      {"cluster {I8, DBL} at 7", Cluster({Scalar(1), Scalar(10)}).Native(), 7},
      {"string at 1", Str().Native(), 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Answer(kSlotAlignDatum, {Word(TD(c.td)), uint32_t(c.offset)}), c.offset);
    EXPECT_EQ(AlignDatum(TD(c.td), c.offset), c.offset);
  }
}

TEST_F(LayoutResizeCompiledCallsTest, ElementCountsOfSizesAndOfSubArrayPairs) {
  const struct {
    std::vector<int32> sizes;
    int32 count;
  } cases[] = {
      {{}, 1},         {{7}, 7}, {{3, 4}, 12}, {{2, 0, 5}, 0}, {{-1, 3}, -1},
      {{0x10000, 0x10000}, -1},  // 2^32 elements
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sizes));
    const int32 dims = int32(c.sizes.size());
    EXPECT_EQ(Answer(kSlotArrayNumElts, {uint32_t(dims), Word(c.sizes.data())}), c.count);
    // The same counts as {count, stride} pairs: the strides do not matter.
    std::vector<int32> pairs;
    for (int32 s : c.sizes) pairs.insert(pairs.end(), {s, 40});
    EXPECT_EQ(Answer(kSlotSubArrayNumElts, {uint32_t(dims), Word(pairs.data())}), c.count);
  }
}

TEST_F(LayoutResizeCompiledCallsTest, FlatResizersRoundCapacityAndWriteCounts) {
  // Bytes to 33: capacity 64 after the count word; to 0: disposed.
  UHandle h = nullptr;
  UHandle count = WordsHandle({33});
  ASSERT_EQ(Answer(kSlotFlatVectorResize, {1, 4, Word(&h), Word(count)}), kErrNone);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DSGetHandleSize(h), 4 + 64);
  EXPECT_EQ(HeaderOf(h, 1), std::vector<int32>{33});
  **reinterpret_cast<int32 **>(count) = 0;
  ASSERT_EQ(Answer(kSlotFlatVectorResize, {1, 4, Word(&h), Word(count)}), kErrNone);
  EXPECT_EQ(h, nullptr);
  DSDisposeHandle(count);

  // Two dimensions {0, 7}: no elements, but the handle stays with its sizes.
  UHandle dims = WordsHandle({0, 7});
  ASSERT_EQ(Answer(kSlotFlatArrayResize, {4, 8, 2, Word(&h), Word(dims)}), kErrNone);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(HeaderOf(h, 2), (std::vector<int32>{0, 7}));
  DSDisposeHandle(h);
  h = nullptr;
  DSDisposeHandle(dims);

  // -1 makes a header-only handle; 3 elements of 4 bytes round to 32; no
  // count is written; a count past the byte limit is refused.
  ASSERT_EQ(Answer(kSlotFlatHandleResize, {4, 4, Word(&h), uint32_t(-1)}), kErrNone);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DSGetHandleSize(h), 4);
  ASSERT_EQ(Answer(kSlotFlatHandleResize, {4, 4, Word(&h), 3}), kErrNone);
  EXPECT_EQ(DSGetHandleSize(h), 4 + 4 * 32);
  EXPECT_EQ(HeaderOf(h, 1), std::vector<int32>{0});
  EXPECT_EQ(Answer(kSlotFlatHandleResize, {4, 4, Word(&h), 0x10000000}), kErrMemFull);
  EXPECT_EQ(DSGetHandleSize(h), 4 + 4 * 32) << "a refused resize leaves the handle";
  DSDisposeHandle(h);
}

TEST_F(LayoutResizeCompiledCallsTest, ResizersByDescriptorDefaultAndFreeElements) {
  ExpectNoLeak("resizing by descriptor from compiled code", [&] {
    // By descriptor pointer: 0 on a null handle leaves it null, -1 makes a
    // header-only handle, and the sizes are not written.
    const Bytes dbl = Scalar(10).Native();
    UHandle h = nullptr;
    EXPECT_EQ(Answer(kSlotSetArraySizeFromTDPtr, {Word(TD(dbl)), 1, Word(&h), 0}), kErrNone);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(Answer(kSlotSetArraySizeFromTDPtr, {Word(TD(dbl)), 1, Word(&h), uint32_t(-1)}), kErrNone);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DSGetHandleSize(h), 4);
    DSDisposeHandle(h);
    h = nullptr;

    // From a handle of sizes {2, 3}: six empty strings, the sizes copied.
    const Bytes str = Str().Native();
    UHandle dims = WordsHandle({2, 3});
    ASSERT_EQ(Answer(kSlotArraySetDimsFromHandle, {Word(TD(str)), 2, Word(&h), Word(dims)}), kErrNone);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DSGetHandleSize(h), 8 + 6 * 4);
    EXPECT_EQ(HeaderOf(h, 2), (std::vector<int32>{2, 3}));
    DSDisposeHandle(dims);
    DSDisposeHandle(h);
    h = nullptr;

    // By descriptor handle and offset: strings of fixed length 8 come
    // preallocated; shrinking from 5 to 2 frees three of them.
    Bytes block = Cluster({Scalar(3), Str(int32(0x80000008))}).Native();
    TypeDesc *base = block.data();
    const int32 elementOffset = int32(NthTDPtr(base, 1) - base);
    ASSERT_EQ(Answer(kSlotSetArraySize, {Word(&base), uint32_t(elementOffset), 1, Word(&h), 5}), kErrNone);
    ASSERT_NE(h, nullptr);
    for (int32 i = 0; i < 5; ++i) {
      LStrHandle s;
      std::memcpy(&s, *h + 4 + 4 * i, 4);
      ASSERT_NE(s, nullptr) << i;
      EXPECT_EQ((*s)->cnt, 8) << i;
    }
    // The sizes are the caller's to write; the shrink reads them.
    std::memcpy(*h, "\x05\0\0\0", 4);
    ASSERT_EQ(Answer(kSlotSetArraySize, {Word(&base), uint32_t(elementOffset), 1, Word(&h), 2}), kErrNone);
    EXPECT_EQ(DSGetHandleSize(h), 4 + 2 * 4);
    const Bytes fixedStrings = Array({-1}, Str(int32(0x80000008))).Native();
    std::memcpy(*h, "\x02\0\0\0", 4);
    DeflateData(TD(fixedStrings), &h, &h + 1);

    // The inflating form gives paths, which are no size constraint, their
    // default handles; the plain form leaves them null.
    Bytes withPath = Cluster({Scalar(3), Str(-1, 0x32)}).Native();
    TypeDesc *pathBase = withPath.data();
    ASSERT_EQ(Answer(kSlotSetArraySzAndInflateNewElt, {Word(&pathBase), 0, 1, Word(&h), 2}), kErrNone);
    ASSERT_NE(h, nullptr);
    for (int32 i = 0; i < 2; ++i) {
      UHandle path;
      std::memcpy(&path, *h + 4 + 8 * i + 4, 4);
      EXPECT_NE(path, nullptr) << i;
    }
    std::memcpy(*h, "\x02\0\0\0", 4);
    const Bytes paths = Array({-1}, Cluster({Scalar(3), Str(-1, 0x32)})).Native();
    DeflateData(TD(paths), &h, &h + 1);
  });
}

}  // namespace
