// Generic lists: positions of insertion and deletion, growth of the
// handle, fixed records that are full, searches from the end, bogus
// lists and refused growth.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/lists.h"
#include "zr/memory.h"

namespace {

// A 6-byte element: not a multiple of 4, so slot arithmetic must use the
// stored size.
struct Elt {
  char tag[6];
};
constexpr int32 kSize = int32(sizeof(Elt));
static_assert(kSize == 6);

Elt E(const char *text) {
  Elt e{};
  memcpy(e.tag, text, strnlen(text, sizeof e.tag));
  return e;
}

class GenericListTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
  void TearDown() override { EXPECT_EQ(GenericListDispose(list_), kErrNone); }

  void Make(int32 capacity, std::vector<const char *> tags, int32 growBy = 1) {
    list_ = GenericListNew(capacity, kSize);
    ASSERT_NE(list_, nullptr);
    for (const char *tag : tags) {
      const Elt e = E(tag);
      ASSERT_EQ(GenericListInsert(list_, &e, kSize, growBy, 1 << 30), kErrNone);
    }
  }

  // The elements in order, as text.
  std::vector<std::string> Contents() const {
    std::vector<std::string> tags;
    for (int32 i = 0; i < GenericListNElts(list_, kSize); ++i) {
      Elt e;
      EXPECT_TRUE(GenericListRetrieveElt(list_, &e, kSize, i));
      tags.emplace_back(e.tag, strnlen(e.tag, sizeof e.tag));
    }
    return tags;
  }

  // The whole block, to show that a refused call changed nothing.
  std::vector<uInt8> Block() const {
    const UHandle h = reinterpret_cast<UHandle>(list_);
    return std::vector<uInt8>(*h, *h + DSGetHandleSize(h));
  }

  GnrcList list_ = nullptr;
};

using Tags = std::vector<std::string>;

TEST_F(GenericListTest, NewListIsZeroFilledWithCapacityAndSize) {
  list_ = GenericListNew(4, kSize);
  ASSERT_NE(list_, nullptr);
  EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(list_)), 12 + 4 * kSize);
  EXPECT_EQ((*list_)->capacity, 4);
  EXPECT_EQ((*list_)->count, 0);
  EXPECT_EQ((*list_)->eltSize, kSize);
  const std::vector<uInt8> block = Block();
  for (size_t i = 12; i < block.size(); ++i) EXPECT_EQ(block[i], 0) << i;
}

// The index is pinned into [0, count]: below 0 inserts first, past the end
// appends.
TEST_F(GenericListTest, InsertPinsTheIndex) {
  struct Case {
    int32 index;
    Tags expected;
  };
  const Case cases[] = {
      {-1, {"new", "a", "b", "c"}},   {0, {"new", "a", "b", "c"}},    {1, {"a", "new", "b", "c"}},
      {3, {"a", "b", "c", "new"}},    {1000, {"a", "b", "c", "new"}}, {INT32_MIN, {"new", "a", "b", "c"}},
  };
  for (const Case &c : cases) {
    Make(3, {"a", "b", "c"});
    const Elt e = E("new");
    EXPECT_EQ(GenericListInsert(list_, &e, kSize, 1, c.index), kErrNone) << c.index;
    EXPECT_EQ(Contents(), c.expected) << c.index;
    GenericListDispose(list_);
    list_ = nullptr;
  }
}

// A full list grows by growBy slots, and the handle to 12 + capacity x size
// rounded up to a multiple of 8; a grow-by below 1 still makes room.
TEST_F(GenericListTest, FullListGrowsByGrowBy) {
  struct Case {
    int32 growBy;
    int32 capacity;
  };
  for (const Case c : {Case{3, 5}, Case{1, 3}, Case{0, 3}, Case{-4, 3}}) {
    Make(2, {"a", "b"});
    const Elt e = E("c");
    ASSERT_EQ(GenericListInsert(list_, &e, kSize, c.growBy, 2), kErrNone) << c.growBy;
    EXPECT_EQ((*list_)->capacity, c.capacity) << c.growBy;
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(list_)), (12 + c.capacity * kSize + 7) & ~7) << c.growBy;
    EXPECT_EQ(Contents(), (Tags{"a", "b", "c"})) << c.growBy;
    GenericListDispose(list_);
    list_ = nullptr;
  }
}

TEST_F(GenericListTest, FixedInsertIntoFullRecordChangesNothing) {
  Make(2, {"a", "b"});
  const std::vector<uInt8> before = Block();
  const Elt e = E("c");
  EXPECT_EQ(FixedGenericListInsert(*list_, &e, kSize, 0), kErrMemFull);
  EXPECT_EQ(Block(), before);
}

// An element taken from the list itself is inserted intact, also when the
// insertion moves it (up one slot, or to a new block when the list grows).
TEST_F(GenericListTest, InsertCopiesAnElementOfTheListItself) {
  for (const int32 capacity : {3, 4}) {
    Make(capacity, {"a", "b", "c"});
    const Elt *c = static_cast<const Elt *>(GenericListEltPtr(list_, kSize, 2));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(GenericListInsert(list_, c, kSize, 8, 0), kErrNone) << capacity;
    EXPECT_EQ(Contents(), (Tags{"c", "a", "b", "c"})) << capacity;
    GenericListDispose(list_);
    list_ = nullptr;
  }
}

// Any index removes some element: pinned into [0, count - 1]. The vacated
// last slot is cleared and the block keeps its size.
TEST_F(GenericListTest, DeletePinsTheIndexAndClearsTheVacatedSlot) {
  struct Case {
    int32 index;
    const char *removed;
    Tags left;
  };
  const Case cases[] = {
      {99, "c", {"a", "b"}}, {-7, "a", {"b", "c"}}, {1, "b", {"a", "c"}}, {2, "c", {"a", "b"}}};
  for (const Case &c : cases) {
    Make(3, {"a", "b", "c"});
    const int32 size = DSGetHandleSize(reinterpret_cast<UHandle>(list_));
    Elt out = E("zzz");
    EXPECT_TRUE(GenericListDelete(list_, &out, kSize, c.index)) << c.index;
    EXPECT_STREQ(out.tag, c.removed) << c.index;
    EXPECT_EQ(Contents(), c.left) << c.index;
    const std::vector<uInt8> block = Block();
    for (int32 i = 12 + 2 * kSize; i < 12 + 3 * kSize; ++i) EXPECT_EQ(block[size_t(i)], 0) << c.index;
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(list_)), size);
    GenericListDispose(list_);
    list_ = nullptr;
  }
}

TEST_F(GenericListTest, DeleteFromEmptyListZeroFillsOut) {
  Make(2, {});
  Elt out = E("zzz");
  EXPECT_FALSE(GenericListDelete(list_, &out, kSize, 0));
  EXPECT_EQ(out.tag[0], 0);
  EXPECT_FALSE(FixedGenericListDelete(*list_, nullptr, kSize, 0));
}

// Retrieval and element pointers take the index as it is: no pinning.
TEST_F(GenericListTest, RetrieveOutsideTheCountZeroFillsOut) {
  Make(4, {"a", "b", "c"});
  for (const int32 index : {3, -1, 1000}) {
    Elt out = E("zzz");
    EXPECT_FALSE(GenericListRetrieveElt(list_, &out, kSize, index)) << index;
    EXPECT_EQ(out.tag[0], 0) << index;
    EXPECT_EQ(GenericListEltPtr(list_, kSize, index), nullptr) << index;
    EXPECT_EQ(FixedGenericListEltPtr(*list_, kSize, index), nullptr) << index;
  }
  EXPECT_EQ(GenericListEltPtr(list_, kSize, 1), reinterpret_cast<uInt8 *>(*list_) + 12 + kSize);
}

// Searches run from the end: the highest matching index wins, and
// search-delete removes that one.
TEST_F(GenericListTest, SearchFindsTheLastMatch) {
  Make(6, {"a", "x", "b", "c", "x", "d"});
  const Elt x = E("x");
  EXPECT_EQ(GenericListSearch(list_, &x, kSize), 4);
  EXPECT_EQ(FixedGenericListSearch(*list_, &x, kSize), 4);
  const Elt missing = E("q");
  EXPECT_EQ(GenericListSearch(list_, &missing, kSize), -1);

  // Compare on the first byte only: "c" and "cat" match.
  const auto firstByte = [](const void *element, const void *candidate) -> int32 {
    return *static_cast<const char *>(element) - *static_cast<const char *>(candidate);
  };
  const Elt cat = E("cat");
  EXPECT_EQ(GenericListSearchEx(list_, &cat, kSize, firstByte), 3);
  EXPECT_EQ(FixedGenericListSearchEx(*list_, &missing, kSize, firstByte), -1);

  EXPECT_TRUE(GenericListSearchDelete(list_, &x, kSize));
  EXPECT_EQ(Contents(), (Tags{"a", "x", "b", "c", "d"}));
  EXPECT_TRUE(FixedGenericListSearchDelete(*list_, &x, kSize));
  EXPECT_FALSE(GenericListSearchDelete(list_, &x, kSize));
  EXPECT_EQ(Contents(), (Tags{"a", "b", "c", "d"}));
}

// A NULL list, a size other than the stored one or a count outside
// 0..capacity: each call answers its neutral result and the block stays
// as it was.
TEST_F(GenericListTest, BogusListsGetTheNeutralResult) {
  Make(4, {"a", "b", "c"});
  const Elt e = E("x");
  const auto firstByte = [](const void *, const void *) -> int32 { return 0; };
  struct Call {
    const char *name;
    std::function<int64(GnrcList, int32)> run;  // list, element size
    int64 neutral;
  };
  const std::vector<Call> calls = {
      {"Insert", [&](GnrcList h, int32 n) { return GenericListInsert(h, &e, n, 1, 0); }, 1},
      {"FixedInsert", [&](GnrcList h, int32 n) { return FixedGenericListInsert(h ? *h : nullptr, &e, n, 0); }, 1},
      {"Delete", [&](GnrcList h, int32 n) { return GenericListDelete(h, nullptr, n, 0); }, 0},
      {"NElts", [&](GnrcList h, int32 n) { return GenericListNElts(h, n); }, 0},
      {"Retrieve", [&](GnrcList h, int32 n) { return GenericListRetrieveElt(h, nullptr, n, 0); }, 0},
      {"EltPtr", [&](GnrcList h, int32 n) { return int64(intptr_t(GenericListEltPtr(h, n, 0))); }, 0},
      {"Search", [&](GnrcList h, int32 n) { return GenericListSearch(h, &e, n); }, -1},
      {"SearchEx", [&](GnrcList h, int32 n) { return GenericListSearchEx(h, &e, n, firstByte); }, -1},
      {"SearchDelete", [&](GnrcList h, int32 n) { return GenericListSearchDelete(h, &e, n); }, 0},
  };
  const std::vector<uInt8> before = Block();
  for (const Call &call : calls) {
    EXPECT_EQ(call.run(nullptr, kSize), call.neutral) << call.name << " on NULL";
    EXPECT_EQ(call.run(list_, kSize + 1), call.neutral) << call.name << " with another size";
    EXPECT_EQ(Block(), before) << call.name;
  }
  // A NULL element or compare function is refused, not dereferenced.
  EXPECT_EQ(GenericListInsert(list_, nullptr, kSize, 1, 0), kErrArg);
  EXPECT_EQ(FixedGenericListSearch(*list_, nullptr, kSize), -1);
  EXPECT_EQ(GenericListSearchEx(list_, &e, kSize, nullptr), -1);
  EXPECT_EQ(Block(), before);

  // A count above the capacity: nothing reads or writes past the block.
  (*list_)->count = 9;
  Elt out = E("zzz");
  EXPECT_EQ(GenericListInsert(list_, &e, kSize, 1, 0), kErrArg);
  EXPECT_FALSE(GenericListDelete(list_, &out, kSize, 0));
  EXPECT_EQ(out.tag[0], 0);
  EXPECT_FALSE(GenericListRetrieveElt(list_, &out, kSize, 5));
  EXPECT_EQ(GenericListSearch(list_, &e, kSize), -1);
  (*list_)->count = 3;
  EXPECT_EQ(Block(), before);
}

// Growth the zone refuses, or whose size does not fit 32 bits, answers 2
// and leaves the list as it was.
TEST_F(GenericListTest, RefusedGrowthLeavesTheListUnchanged) {
  struct Case {
    const char *why;
    int32 growBy;
  };
  // 12 + 6 x (2 + growBy) rounded up to 8 is 0x7FFFFFF8, above what the
  // zone hands out; or it passes 2^31.
  const Case cases[] = {{"zone refuses", 0x1555554F}, {"size overflows", 0x7FFFFFFF}};
  for (const Case &c : cases) {
    Make(2, {"a", "b"});
    const std::vector<uInt8> before = Block();
    const Elt e = E("c");
    EXPECT_EQ(GenericListInsert(list_, &e, kSize, c.growBy, 0), kErrMemFull) << c.why;
    EXPECT_EQ(Block(), before) << c.why;
    EXPECT_EQ(Contents(), (Tags{"a", "b"})) << c.why;
    GenericListDispose(list_);
    list_ = nullptr;
  }
  MemFullClear();
}

TEST_F(GenericListTest, NewRefusesSizesItCannotHold) {
  EXPECT_EQ(GenericListNew(1, 0x7FFFFFEC), nullptr);  // the zone refuses 0x7FFFFFF8 bytes
  EXPECT_EQ(GenericListNew(0x10000, 0x10000), nullptr);
  EXPECT_EQ(GenericListNew(-1, kSize), nullptr);
  EXPECT_EQ(GenericListNew(1, -1), nullptr);
  MemFullClear();
}

}  // namespace
