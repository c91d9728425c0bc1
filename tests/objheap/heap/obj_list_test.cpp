// Object lists: clamped insertion, growth in 16-byte steps, deletion with
// shrinking, searching from the end, replacement, compaction, a failed
// growth that leaves the list as it was, and lists whose count does not
// fit their length (from a damaged file) left alone.
#include <vector>

#include "manager/memory/memory_fault.h"
#include "tests/objheap/objheap_fixture.h"
#include "tests/support/debug_capture.h"

namespace {
using namespace heaptest;

using ObjListTest = ObjHeapTest;

constexpr int32 kListClass = 20;

std::vector<int32> Entries(ObjHeap heap, int32 list) {
  const int32 count = int32(Word(heap, list));
  std::vector<int32> entries;
  for (int32 i = 0; i < count; ++i) entries.push_back(int32(Word(heap, list + 4 + 4 * i)));
  return entries;
}

TEST_F(ObjListTest, InsertClampsIndexAndGrowsBySixteenBytes) {
  ObjHeap heap = MakeHeap(400);
  int32 list = NewObject(heap, 8, kListClass);
  ASSERT_EQ(ObjListInsert(heap, &list, 100, 0), kErrNone);
  EXPECT_EQ(GetObjSize(heap, list), 8);
  ASSERT_EQ(ObjListInsert(heap, &list, 200, 99), kErrNone);  // past the end: appended
  EXPECT_EQ(GetObjSize(heap, list), 16);
  ASSERT_EQ(ObjListInsert(heap, &list, 300, -1), kErrNone);  // before the start: first
  EXPECT_EQ(GetObjSize(heap, list), 16);
  ASSERT_EQ(ObjListInsert(heap, &list, 400, 1), kErrNone);
  EXPECT_EQ(GetObjSize(heap, list), 32);
  EXPECT_EQ(Entries(heap, list), (std::vector<int32>{300, 400, 100, 200}));
  EXPECT_TRUE(HeapIsSound(heap));
}

TEST_F(ObjListTest, DeleteShrinksAndZeroesTheVacatedSlot) {
  ObjHeap heap = MakeHeap(400);
  int32 list = NewObject(heap, 40, kListClass);
  for (int32 e : {10, 20, 30}) ASSERT_EQ(ObjListInsert(heap, &list, e, 99), kErrNone);
  EXPECT_EQ(ObjListDelete(heap, list, 99), 30);  // clamped to the last; 4 x 3 + 16 < 40: down to 32
  EXPECT_EQ(Word(heap, list + 4 + 4 * 2), 0u);
  EXPECT_EQ(GetObjSize(heap, list), 32);
  EXPECT_EQ(ObjListDelete(heap, list, -5), 10);  // 4 x 2 + 16 < 32: by 16 bytes
  EXPECT_EQ(GetObjSize(heap, list), 16);
  EXPECT_EQ(Word(heap, list + 4 + 4 * 1), 0u);
  EXPECT_EQ(ObjListDelete(heap, list, 0), 20);  // 4 + 16 is not below 16: kept
  EXPECT_EQ(GetObjSize(heap, list), 16);
  EXPECT_EQ(ObjListDelete(heap, list, 0), 0);  // empty
  EXPECT_TRUE(Entries(heap, list).empty());
  EXPECT_TRUE(HeapIsSound(heap));
}

TEST_F(ObjListTest, SearchReplaceAndIndexWorkFromTheEnd) {
  ObjHeap heap = MakeHeap(400);
  int32 list = NewObject(heap, 4, kListClass);
  for (int32 e : {5, 6, 5, 7}) ASSERT_EQ(ObjListInsert(heap, &list, e, 99), kErrNone);
  EXPECT_EQ(ObjListIndexOf(heap, list, 5), 2);
  EXPECT_EQ(ObjListIndexOf(heap, list, 8), -1);
  EXPECT_EQ(ObjListReplace(heap, list, 5, 9), 2);
  EXPECT_EQ(ObjListReplace(heap, list, 8, 9), -1);
  EXPECT_TRUE(ObjListSearch(heap, list, 9));
  EXPECT_FALSE(ObjListSearch(heap, list, 9));
  EXPECT_EQ(Entries(heap, list), (std::vector<int32>{5, 6, 7}));
  const std::string log = CaptureDebugOutput([&] { EXPECT_FALSE(ObjListSearch(heap, list, 0)); });
  EXPECT_NE(log.find("objlist("), std::string::npos) << log;
  EXPECT_NE(log.find("ObjListSearch: not a list or no e, h=0x"), std::string::npos) << log;
  EXPECT_NE(log.find(", e= 0x0"), std::string::npos) << log;
}

TEST_F(ObjListTest, CompactDropsZeroEntriesKeepingOrderAndShrinks) {
  ObjHeap heap = MakeHeap(400);
  int32 list = NewObject(heap, 4, kListClass);
  for (int32 e : {1, 0, 2, 0, 0, 3, 0, 4, 0}) ASSERT_EQ(ObjListInsert(heap, &list, e, 99), kErrNone);
  ASSERT_EQ(GetObjSize(heap, list), 48);
  ObjListCompact(heap, &list);
  EXPECT_EQ(Entries(heap, list), (std::vector<int32>{1, 2, 3, 4}));
  EXPECT_EQ(GetObjSize(heap, list), 32);  // (4 x 4 + 19) rounded down to 16
  EXPECT_EQ(Word(heap, list + 4 + 4 * 4), 0u);
  EXPECT_TRUE(HeapIsSound(heap));
}

TEST_F(ObjListTest, FailedGrowthLeavesTheListUnchanged) {
  ObjHeap heap = HeapWithBlockRoom(40);
  int32 list = NewObject(heap, 8, kListClass);  // 20 bytes
  ASSERT_NE(NewObject(heap, 8, 1), 0);          // fills the heap
  ASSERT_EQ(ObjListInsert(heap, &list, 11, 0), kErrNone);
  const int32 before = list;
  MemFaultArm(1, 3);
  EXPECT_EQ(ObjListInsert(heap, &list, 22, 0), kErrMemFull);
  MemFaultDisarm();
  MemFullClear();
  EXPECT_EQ(list, before);
  EXPECT_EQ(Entries(heap, list), std::vector<int32>{11});
  EXPECT_TRUE(HeapIsSound(heap));
}

// A count beyond what the list's length holds (a damaged stored list) is
// never used to read or move entries.
TEST_F(ObjListTest, ListWhoseCountExceedsItsLengthIsLeftAlone) {
  ObjHeap heap = MakeHeap(400);
  int32 list = NewObject(heap, 8, kListClass);
  for (uInt32 count : {2u, 0x40000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(count);
    SetWord(heap, list, count);
    EXPECT_EQ(ObjListInsert(heap, &list, 5, 0), kErrBadData);
    EXPECT_EQ(ObjListDelete(heap, list, 0), 0);
    EXPECT_EQ(ObjListIndexOf(heap, list, 0), -1);
    ObjListCompact(heap, &list);
    EXPECT_EQ(Word(heap, list), count);
    EXPECT_EQ(GetObjSize(heap, list), 8);
  }
  EXPECT_TRUE(HeapIsSound(heap));
}

}  // namespace
