// Ordered lists of object pointers in AZ handles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/sorting.h"

namespace {

// Checks an ordered list of object pointers kept in one AZ handle: a 4-byte count, then 4-byte
// pointers packed from offset 4. Each test starts from a fresh 4-byte handle whose zero count
// makes an empty list. Fill appends through the insert call under test, while Entries decodes the
// raw block itself, so contents are checked without relying on the list's own search.
class HObjListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    list_ = AZNewHClr(4);
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override { AZDisposeHandle(list_); }

  std::vector<void *> Entries() const {
    int32 count;
    memcpy(&count, *list_, 4);
    std::vector<void *> entries(static_cast<size_t>(count));
    memcpy(entries.data(), *list_ + 4, size_t(count) * 4);
    return entries;
  }

  void Fill(std::vector<void *> objects) {
    // An index far past the end is clamped to the count, so each object is appended in order.
    for (void *object : objects) ASSERT_EQ(HObjListInsert(list_, object, 1 << 30), kErrNone);
  }

  HObjList list_ = nullptr;
  int a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

TEST_F(HObjListTest, InsertClampsTheIndex) {
  Fill({&a_, &b_});
  EXPECT_EQ(HObjListInsert(list_, &c_, 99), kErrNone);
  EXPECT_EQ(HObjListInsert(list_, &d_, -5), kErrNone);
  EXPECT_EQ(Entries(), (std::vector<void *>{&d_, &a_, &b_, &c_}));
  // An index in range inserts before the entry now there, and a pointer already listed is kept
  // twice.
  EXPECT_EQ(HObjListInsert(list_, &a_, 2), kErrNone);
  EXPECT_EQ(Entries(), (std::vector<void *>{&d_, &a_, &a_, &b_, &c_}));
}

TEST_F(HObjListTest, HandleGrowsAndShrinksInSixteenByteSteps) {
  EXPECT_EQ(AZGetHandleSize(list_), 4);
  Fill({&a_});
  // One pointer needs 4 + 4 = 8 bytes, rounded up to 16; four need 20, rounded up to 32.
  EXPECT_EQ(AZGetHandleSize(list_), 16);
  Fill({&a_, &a_, &a_});
  EXPECT_EQ(AZGetHandleSize(list_), 32);
  for (int32 i = 0; i < 12; ++i) Fill({&b_});
  EXPECT_EQ(AZGetHandleSize(list_), 80);  // 16 pointers need 68 bytes
  while (Entries().size() > 1) HObjListDelete(list_, 0);
  EXPECT_EQ(Entries(), (std::vector<void *>{&b_}));
  // One entry needs 8 bytes; the upper bound leaves room for a shrink that lags behind the count.
  EXPECT_LE(AZGetHandleSize(list_), 32);
  EXPECT_GE(AZGetHandleSize(list_), 8);
}

TEST_F(HObjListTest, DeleteClampsTheIndexAndClearsTheFreedSlot) {
  EXPECT_EQ(HObjListDelete(list_, 0), nullptr);  // empty
  Fill({&a_, &b_, &c_});
  EXPECT_EQ(HObjListDelete(list_, 99), &c_);
  EXPECT_EQ(HObjListDelete(list_, -3), &a_);
  EXPECT_EQ(Entries(), (std::vector<void *>{&b_}));
  void *freed;
  // One entry remains at offset 4, so offset 8 is the slot just vacated.
  memcpy(&freed, *list_ + 8, 4);
  EXPECT_EQ(freed, nullptr);
}

TEST_F(HObjListTest, SearchFindsTheLastOccurrence) {
  Fill({&a_, &b_, &a_, &c_});
  EXPECT_EQ(HObjListSearch(list_, &a_), 2);
  EXPECT_EQ(HObjListSearch(list_, &d_), -1);
  // Removes index 2, the later duplicate, so the first one keeps its place.
  EXPECT_EQ(HObjListSearchDelete(list_, &a_), 1);
  EXPECT_EQ(Entries(), (std::vector<void *>{&a_, &b_, &c_}));
  EXPECT_EQ(HObjListSearchDelete(list_, &d_), 0);
}

TEST_F(HObjListTest, BringToFront) {
  Fill({&a_, &b_, &c_});
  EXPECT_EQ(HObjListBringToFront(list_, &c_), 1);
  EXPECT_EQ(Entries(), (std::vector<void *>{&c_, &a_, &b_}));
  // The result is 1 only when something moved: an object already in front or not listed gives 0.
  EXPECT_EQ(HObjListBringToFront(list_, &c_), 0);
  EXPECT_EQ(HObjListBringToFront(list_, &d_), 0);
  EXPECT_EQ(Entries(), (std::vector<void *>{&c_, &a_, &b_}));
}

TEST_F(HObjListTest, CompactRemovesNullEntriesInOrder) {
  Fill({nullptr, &a_, nullptr, &b_});
  for (int32 i = 0; i < 8; ++i) Fill({nullptr});
  EXPECT_EQ(AZGetHandleSize(list_), 64);  // 12 entries
  HCompactObjList(list_);
  EXPECT_EQ(Entries(), (std::vector<void *>{&a_, &b_}));
  EXPECT_EQ(AZGetHandleSize(list_), 16);
}

using HObjListDeathTest = HObjListTest;

TEST_F(HObjListDeathTest, NullListAborts) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_DEATH((void)HObjListInsert(nullptr, &a_, 0), "HObjList");
  EXPECT_DEATH(HObjListDelete(nullptr, 0), "HObjList");
  EXPECT_DEATH(HCompactObjList(nullptr), "HObjList");
}

}  // namespace
