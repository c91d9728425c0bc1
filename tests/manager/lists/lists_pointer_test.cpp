// Pointer lists: index checks, doubling growth, keys, binary search,
// records by value, owned sub-lists, copies, and every allocation failing
// in turn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/manager/lists/lists_failing_memory.h"
#include "tests/support/engine_setup.h"
#include "zr/lists.h"

namespace {

int gObjects[10];
void *Obj(int i) { return &gObjects[i]; }

using Pointers = PtrList<void *, kFailingMemory>;
using Nested = PtrList<Pointers, kFailingMemory>;

std::vector<void *> Contents(const Pointers &list) {
  std::vector<void *> contents;
  for (int32 i = 0; i < list.Count(); ++i) contents.push_back(*list.At(i));
  return contents;
}

Pointers Filled(int n) {
  Pointers list;
  for (int i = 0; i < n; ++i) EXPECT_EQ(list.Insert(Obj(i), -1), kErrNone);
  return list;
}

class PtrListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    failing_memory::GrantAll();
    liveBefore_ = failing_memory::gLiveBlocks;
  }
  // Every list a test made is gone: no block of the test memory is left.
  void TearDown() override {
    failing_memory::GrantAll();
    EXPECT_EQ(failing_memory::gLiveBlocks, liveBefore_);
  }
  int liveBefore_ = 0;
};

// -1 means the end; anything below -1 or beyond the count is refused.
TEST_F(PtrListTest, InsertChecksTheIndex) {
  struct Case {
    int32 index;
    MgErr result;
    std::vector<void *> expected;
  };
  const Case cases[] = {
      {-1, kErrNone, {Obj(0), Obj(1), Obj(9)}}, {0, kErrNone, {Obj(9), Obj(0), Obj(1)}},
      {1, kErrNone, {Obj(0), Obj(9), Obj(1)}},  {2, kErrNone, {Obj(0), Obj(1), Obj(9)}},
      {3, kErrArg, {Obj(0), Obj(1)}},           {-2, kErrArg, {Obj(0), Obj(1)}},
  };
  for (const Case &c : cases) {
    Pointers list = Filled(2);
    EXPECT_EQ(list.Insert(Obj(9), c.index), c.result) << c.index;
    EXPECT_EQ(Contents(list), c.expected) << c.index;
  }
  Pointers empty;
  EXPECT_EQ(empty.Insert(Obj(0), 1), kErrArg);
  EXPECT_EQ(empty.Insert(Obj(0), -2), kErrArg);
  EXPECT_EQ(empty.Insert(Obj(0), -1), kErrNone);
  EXPECT_EQ(Contents(empty), std::vector<void *>{Obj(0)});
}

// Capacity doubles, starting at one slot.
TEST_F(PtrListTest, AppendsDoubleTheCapacity) {
  Pointers list;
  std::vector<int32> capacities;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(list.Insert(Obj(i), -1), kErrNone);
    capacities.push_back(list.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int32>{1, 2, 4, 4, 8}));
  EXPECT_EQ(Contents(list), (std::vector<void *>{Obj(0), Obj(1), Obj(2), Obj(3), Obj(4)}));
}

TEST_F(PtrListTest, RemoveAtTakesOnlyIndicesInsideTheList) {
  Pointers list = Filled(3);
  EXPECT_FALSE(list.RemoveAt(3));
  EXPECT_FALSE(list.RemoveAt(-1));
  EXPECT_TRUE(list.RemoveAt(1));
  EXPECT_EQ(Contents(list), (std::vector<void *>{Obj(0), Obj(2)}));
  EXPECT_EQ(list.Capacity(), 4);  // the storage does not shrink

  Pointers one = Filled(1);
  EXPECT_TRUE(one.RemoveAt(0));
  EXPECT_EQ(one.Count(), 0);
}

// Outside 0..n-1, At answers the start of the storage.
TEST_F(PtrListTest, AtOutsideTheListGivesTheFirstSlot) {
  Pointers list = Filled(3);
  EXPECT_EQ(list.At(7), list.At(0));
  EXPECT_EQ(list.At(-1), list.At(0));
  EXPECT_EQ(list.At(2), list.At(0) + 2);
  Pointers empty;
  EXPECT_EQ(empty.At(0), nullptr);
}

// Keys are the first four bytes; the first match counts.
TEST_F(PtrListTest, KeysFindTheFirstMatch) {
  Pointers list;
  for (int i : {1, 2, 1, 3}) ASSERT_EQ(list.Insert(Obj(i), -1), kErrNone);
  EXPECT_EQ(list.IndexOfKey(Obj(1)), 0);
  EXPECT_EQ(list.IndexOfKey(Obj(3)), 3);
  EXPECT_EQ(list.IndexOfKey(Obj(7)), -1);
  EXPECT_TRUE(list.RemoveKey(Obj(1)));
  EXPECT_EQ(Contents(list), (std::vector<void *>{Obj(2), Obj(1), Obj(3)}));
  EXPECT_FALSE(list.RemoveKey(Obj(7)));
}

int32 CompareInts(const void *key, const void *element, void *userData) {
  ++*static_cast<int *>(userData);
  return *static_cast<const int32 *>(key) - *static_cast<const int32 *>(element);
}

// A match gives its index; a miss gives -(insertion point) - 1.
TEST_F(PtrListTest, BinarySearchGivesIndexOrInsertionPoint) {
  PtrList<int32, kFailingMemory> list;
  for (int32 v : {10, 20, 30}) ASSERT_EQ(list.Insert(v, -1), kErrNone);
  struct Case {
    int32 key;
    int32 result;
  };
  for (const Case c : {Case{5, -1}, Case{10, 0}, Case{15, -2}, Case{20, 1}, Case{25, -3}, Case{30, 2},
                       Case{35, -4}}) {
    int calls = 0;
    EXPECT_EQ(list.BinarySearch(&c.key, CompareInts, &calls), c.result) << c.key;
    EXPECT_GT(calls, 0);  // the user data reaches the comparison
  }
  PtrList<int32, kFailingMemory> empty;
  const int32 key = 1;
  int calls = 0;
  EXPECT_EQ(empty.BinarySearch(&key, CompareInts, &calls), -1);
}

// Records are copied in and out by value.
TEST_F(PtrListTest, RecordsAreStoredByValue) {
  struct Record {
    uInt8 bytes[50];
  };
  static_assert(sizeof(Record) == 50);
  PtrList<Record, kFailingMemory> list;
  Record r;
  for (int i = 0; i < 3; ++i) {
    memset(r.bytes, 'a' + i, sizeof r.bytes);
    ASSERT_EQ(list.Insert(r, 0), kErrNone);
  }
  memset(r.bytes, 0, sizeof r.bytes);  // the list keeps its own copies
  for (int i = 0; i < 3; ++i) {
    for (uInt8 byte : list.At(i)->bytes) ASSERT_EQ(byte, 'c' - i) << i;
  }
  // A record taken from the list itself: first one that moves up a slot
  // to make room, then one read while the list grows to a new block.
  ASSERT_EQ(list.Capacity(), 4);
  ASSERT_EQ(list.Insert(*list.At(2), 0), kErrNone);
  ASSERT_EQ(list.Capacity(), 4);
  ASSERT_EQ(list.Insert(*list.At(1), 0), kErrNone);
  std::string firstBytes;
  for (int32 i = 0; i < list.Count(); ++i) firstBytes += char(list.At(i)->bytes[0]);
  EXPECT_EQ(firstBytes, "cacba");
  EXPECT_EQ(list.At(0)->bytes[49], 'c');
}

// Copies hold the same pointers; assignment to itself changes nothing.
TEST_F(PtrListTest, CopiesAndAssignmentHoldTheSameElements) {
  const Pointers list = Filled(3);
  Pointers copy(list);
  EXPECT_EQ(Contents(copy), Contents(list));
  ASSERT_EQ(copy.Insert(Obj(9), 0), kErrNone);
  EXPECT_EQ(list.Count(), 3);

  Pointers other = Filled(1);
  other = list;
  EXPECT_EQ(Contents(other), Contents(list));
  Pointers &same = other;
  other = same;
  EXPECT_EQ(Contents(other), Contents(list));
}

// A list of lists owns its sub-lists: Insert stores a copy, removal and
// destruction end it (TearDown checks that no block is left).
TEST_F(PtrListTest, SubListsAreCopiedAndOwned) {
  Nested nested;
  Pointers source = Filled(2);
  ASSERT_EQ(nested.Insert(source, -1), kErrNone);
  ASSERT_EQ(source.Insert(Obj(7), -1), kErrNone);
  ASSERT_EQ(nested.Insert(source, 0), kErrNone);
  EXPECT_EQ(Contents(*nested.At(0)), (std::vector<void *>{Obj(0), Obj(1), Obj(7)}));
  EXPECT_EQ(Contents(*nested.At(1)), (std::vector<void *>{Obj(0), Obj(1)}));
  EXPECT_TRUE(nested.RemoveAt(0));

  Nested copy(nested);
  ASSERT_EQ(copy.Insert(source, -1), kErrNone);
  EXPECT_NE(copy.At(0)->At(0), nested.At(0)->At(0));  // the sub-list itself was copied
  EXPECT_EQ(Contents(*copy.At(0)), Contents(*nested.At(0)));
  nested = copy;
  EXPECT_EQ(nested.Count(), 2);
}

// Every allocation of a series of operations fails in turn: the failing
// call answers 2 (a copy comes out without an array), the list holds what
// it held, and no block is left behind.
TEST_F(PtrListTest, EachFailedAllocationChangesNothing) {
  for (int granted = 0;; ++granted) {
    ASSERT_LT(granted, 100);
    failing_memory::RefuseAfter(granted);
    {
      Nested nested;
      Pointers source;
      std::vector<void *> expected;
      for (int i = 0; i < 5; ++i) {
        const bool front = i == 2;
        const MgErr err = source.Insert(Obj(i), front ? 0 : -1);
        if (err == kErrNone)
          expected.insert(front ? expected.begin() : expected.end(), Obj(i));
        else
          EXPECT_EQ(err, kErrMemFull) << granted;
        EXPECT_EQ(Contents(source), expected) << granted;
      }
      for (const int32 index : {-1, 0}) {
        const int32 count = nested.Count();
        const MgErr err = nested.Insert(source, index);
        if (err == kErrNone) {
          EXPECT_EQ(Contents(*nested.At(index == -1 ? count : 0)), expected) << granted;
        } else {
          EXPECT_EQ(err, kErrMemFull) << granted;
          EXPECT_EQ(nested.Count(), count) << granted;
        }
      }
      Nested copy(nested);
      if (copy.Count() == nested.Count()) {
        for (int32 i = 0; i < copy.Count(); ++i) EXPECT_EQ(Contents(*copy.At(i)), expected) << granted;
      } else {
        EXPECT_EQ(copy.Count(), 0) << granted;
        EXPECT_EQ(copy.Insert(source, -1), kErrMemFull) << granted;
      }
    }
    const bool refused = failing_memory::gRefusals > 0;
    failing_memory::GrantAll();
    EXPECT_EQ(failing_memory::gLiveBlocks, liveBefore_) << granted;
    if (!refused) break;
  }
}

// A list whose record could not be made refuses insertion with 2 and is
// empty for everything else.
TEST_F(PtrListTest, ListWithoutArrayIsEmpty) {
  failing_memory::RefuseAfter(0);
  Pointers list;
  failing_memory::GrantAll();
  EXPECT_EQ(list.Insert(Obj(0), -1), kErrMemFull);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.At(0), nullptr);
  EXPECT_FALSE(list.RemoveAt(0));
  EXPECT_EQ(list.IndexOfKey(Obj(0)), -1);
  Pointers copy(list);
  EXPECT_EQ(copy.Insert(Obj(0), -1), kErrMemFull);
}

}  // namespace
