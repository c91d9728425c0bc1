// Where the data of large DS handles lies in its page. The system's copy
// of a file's bytes between its cache and memory is slow on some
// processors when the destination lies 1 to 31 bytes past the source's
// place in a page, and faster the farther apart the two lie, so a large
// handle's data starts 64 bytes past the middle of a page (68 when the
// placement rule adds its 4 bytes): reads and writes at the file's start,
// to and from the data or a few bytes into it, find it half a page away.
// Handles keep their contents, size and placement rule through every
// resize, and blocks placed this way are freed and reused soundly. Where
// the pool checks each block's bounds (the sanitizer build) blocks are
// not placed, and only the contents are checked there.
#include <cstdint>
#include <vector>

#include "platform/memory/pool.h"
#include "tests/manager/memory/memory_fixture.h"

namespace {

using MemoryPagePlaceTest = MemoryTest;

constexpr uintptr_t kPage = 4096;
constexpr int32 kKiB = 1024;

bool Placing() { return !platform::PoolChecksBounds(); }

// The data's place in its page of a handle of the size's placement rule.
uintptr_t PlaceOfSize(int32 size) { return size % 8 == 4 ? 2116 : 2112; }

TEST_F(MemoryPagePlaceTest, LargeHandlesStartJustBeforeAPage) {
  const struct {
    const char *what;
    int32 size;
  } rows[] = {
      {"a 1 MiB string's handle", (1 << 20) + 4},
      {"a size of no rule", (1 << 20) + 1},
      {"the smallest placed block", 64 * kKiB - 8},
      {"one past what the pool keeps when freed", 3 << 20},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    for (const bool clear : {false, true}) {
      UHandle h = clear ? DSNewHClr(size_t(row.size)) : DSNewHandle(size_t(row.size));
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(uintptr_t(*h) % 8, uintptr_t(row.size % 8 == 4 ? 4 : 0));
      if (Placing()) {
        EXPECT_EQ(uintptr_t(*h) % kPage, PlaceOfSize(row.size));
      }
      EXPECT_EQ(DSGetHandleSize(h), row.size);
      int32 nonZero = 0;
      for (int32 i = 0; clear && i < row.size; ++i) nonZero += (*h)[i] != 0;
      EXPECT_EQ(nonZero, 0);
      FillPattern(*h, row.size, 9);
      EXPECT_TRUE(HasPattern(*h, row.size, 9));
      EXPECT_EQ(DSDisposeHandle(h), kErrNone);
    }
  }
  EXPECT_EQ(DSHeapCheck(0), kErrNone);
}

// Each sequence starts from a handle of the first size and resizes it to
// the others; placed says where the data must lie in its page after the
// last resize (the place of the first size's rule), or nothing.
TEST_F(MemoryPagePlaceTest, ResizesKeepTheContentsAndPlaceWhatMoves) {
  const struct {
    const char *what;
    std::vector<int32> sizes;
    bool clear, placed;
  } rows[] = {
      {"a small handle grown large", {100, 200 * kKiB}, false, true},
      {"a small string's handle grown large, clearing", {12, 300 * kKiB + 4}, true, true},
      {"a placed handle grown far", {100 * kKiB + 4, 2 << 20}, false, true},
      {"a placed handle grown a little", {1 << 20, (1 << 20) + 8}, true, true},
      {"a placed handle shrunk a little", {1 << 20, (1 << 20) - 4 * kKiB}, false, false},
      {"a placed handle shrunk to nothing, then grown large", {1 << 20, 0, 90 * kKiB}, false, false},
      {"a placed handle shrunk small and grown again", {256 * kKiB, 40, 512 * kKiB}, true, false},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    UHandle h = DSNewHandle(size_t(row.sizes[0]));
    ASSERT_NE(h, nullptr);
    const uintptr_t rule = uintptr_t(*h) % 8;
    std::vector<uInt8> model(size_t(row.sizes[0]));
    for (size_t i = 0; i < model.size(); ++i) model[i] = (*h)[i] = uInt8(i * 13 + i / 4099);
    for (size_t step = 1; step < row.sizes.size(); ++step) {
      const int32 size = row.sizes[step];
      const size_t kept = model.size();
      ASSERT_EQ(row.clear ? DSSetHSzClr(h, size) : DSSetHandleSize(h, size), kErrNone) << size;
      ASSERT_EQ(DSGetHandleSize(h), size);
      EXPECT_EQ(uintptr_t(*h) % 8, rule) << size;
      model.resize(size_t(size), 0);
      for (size_t i = kept; i < model.size() && !row.clear; ++i) model[i] = (*h)[i] = uInt8(i * 5 + 1);
      size_t wrong = 0;
      for (size_t i = 0; i < model.size(); ++i) wrong += (*h)[i] != model[i];
      EXPECT_EQ(wrong, 0u) << "at size " << size;
    }
    if (Placing() && row.placed) {
      EXPECT_EQ(uintptr_t(*h) % kPage, PlaceOfSize(row.sizes[0]));
    }
    EXPECT_EQ(DSDisposeHandle(h), kErrNone);
  }
  EXPECT_EQ(DSHeapCheck(0), kErrNone);
}

TEST_F(MemoryPagePlaceTest, HandlesMadeTogetherArePlacedAlike) {
  const int32 sizes[] = {200 * kKiB + 4, 16, 300 * kKiB, 24, 70 * kKiB};
  constexpr int32 kCount = int32(sizeof sizes / sizeof sizes[0]);
  UHandle handles[kCount] = {};
  // A batch may be refused (memory checking, an armed fault); the single
  // allocations place their blocks as well.
  if (!DSNewHandles(kCount, sizes, handles)) {
    for (int32 i = 0; i < kCount; ++i) {
      ASSERT_NE(handles[i] = DSNewHandle(size_t(sizes[i])), nullptr);
    }
  }
  for (int32 i = 0; i < kCount; ++i) FillPattern(*handles[i], sizes[i], i);
  for (int32 i = 0; i < kCount; ++i) {
    SCOPED_TRACE(sizes[i]);
    EXPECT_EQ(DSGetHandleSize(handles[i]), sizes[i]);
    EXPECT_TRUE(HasPattern(*handles[i], sizes[i], i));
    if (Placing() && sizes[i] > 64 * kKiB) {
      EXPECT_EQ(uintptr_t(*handles[i]) % kPage, PlaceOfSize(sizes[i]));
    }
  }
  for (UHandle h : handles) EXPECT_EQ(DSDisposeHandle(h), kErrNone);
}

// Placed blocks sit inside larger pool blocks, a distance into them that
// frees and moves must take into account. Handles of many sizes are made,
// freed in an interleaved order, made again, grown past their blocks and
// shrunk back, and each must keep its own bytes.
TEST_F(MemoryPagePlaceTest, PlacedBlocksAreFreedAndReusedSoundly) {
  constexpr int kHandles = 24;
  std::vector<UHandle> handles(kHandles);
  std::vector<int32> sizes(kHandles);
  std::vector<int> seeds(kHandles);
  auto make = [&](int i, int round) {
    sizes[size_t(i)] = (64 + (i * 37 + round * 11) % 200) * kKiB + (i % 2 ? 4 : 0);
    seeds[size_t(i)] = i + 31 * round;
    handles[size_t(i)] = DSNewHandle(size_t(sizes[size_t(i)]));
    if (handles[size_t(i)]) FillPattern(*handles[size_t(i)], sizes[size_t(i)], seeds[size_t(i)]);
  };
  for (int i = 0; i < kHandles; ++i) make(i, 0);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    for (int i = round % 2; i < kHandles; i += 2) ASSERT_EQ(DSDisposeHandle(handles[size_t(i)]), kErrNone);
    for (int i = round % 2; i < kHandles; i += 2) make(i, round);
    // Grown past their blocks and back, which moves them.
    for (int i = round; i < kHandles; i += 3) {
      UHandle h = handles[size_t(i)];
      ASSERT_NE(h, nullptr);
      const int32 size = sizes[size_t(i)];
      ASSERT_EQ(DSSetHandleSize(h, size + 150 * kKiB), kErrNone);
      FillPattern(*h + size, 150 * kKiB, 0);
      ASSERT_EQ(DSSetHandleSize(h, size), kErrNone);
    }
    for (int i = 0; i < kHandles; ++i) {
      ASSERT_NE(handles[size_t(i)], nullptr) << i;
      EXPECT_TRUE(HasPattern(*handles[size_t(i)], sizes[size_t(i)], seeds[size_t(i)])) << "handle " << i;
    }
  }
  EXPECT_EQ(DSHeapCheck(0), kErrNone);
  for (UHandle h : handles) EXPECT_EQ(DSDisposeHandle(h), kErrNone);
}

}  // namespace
