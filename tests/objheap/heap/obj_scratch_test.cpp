// Per-object scratch: reservation counts and levels, values of level 0
// kept in value stacks while higher levels run, cells made on demand,
// value stacks freed when objects and heaps go (the zones' live handles
// unchanged), the loader's reservation, markers of new objects under two
// levels, and the fatal reports of unbalanced use.
#include "manager/memory/memory_fault.h"
#include "tests/objheap/objheap_fixture.h"
#include "tests/support/leak_check.h"

namespace {
using namespace heaptest;

using ObjScratchTest = ObjHeapTest;

TEST_F(ObjScratchTest, SameReasonTwiceCountsAndReleasesInOrder) {
  ObjHeap heap = MakeHeap(200);
  EXPECT_EQ(ObjScratchReserve(heap, 5), 1);
  EXPECT_EQ(ObjScratchReserve(heap, 5), 0);
  EXPECT_EQ(ObjScratchReason(heap), 5);
  EXPECT_EQ(ObjScratchRelease(heap, 5), 0);
  EXPECT_EQ(ObjScratchRelease(heap, 5), 1);
  EXPECT_EQ((*heap)->scratch, nullptr);
  EXPECT_EQ(ObjScratchReason(heap), 0);
}

TEST_F(ObjScratchTest, FirstLevelClearsEveryObjectsWord) {
  ObjHeap heap = MakeHeap(200);
  const int32 a = NewObject(heap, 8, 1);
  *ObjGetScratch(heap, a) = 77;
  EXPECT_EQ(Word(heap, a - 8), 77u);
  ASSERT_EQ(ObjScratchReserve(heap, 3), 1);
  EXPECT_EQ(*ObjGetScratch(heap, a), 0);
  EXPECT_EQ(ObjScratchRelease(heap, 3), 1);
}

// Reserving 5 then 7: level 0 values wait in value stacks, level 1 cells
// start at 0, and releasing 7 brings the level 0 values back.
TEST_F(ObjScratchTest, SecondLevelKeepsFirstLevelValues) {
  ObjHeap heap = MakeHeap(200);
  const int32 a = NewObject(heap, 8, 1), b = NewObject(heap, 8, 1), c = NewObject(heap, 8, 1);
  ASSERT_EQ(ObjScratchReserve(heap, 5), 1);
  *ObjGetScratch(heap, a) = 11;
  *ObjGetScratch(heap, c) = 33;
  ASSERT_EQ(ObjScratchReserve(heap, 7), 1);
  EXPECT_EQ(ObjScratchReason(heap), 7);
  EXPECT_EQ(*ObjGetScratch(heap, a), 0);
  EXPECT_EQ(*ObjGetScratch(heap, b), 0);
  *ObjGetScratch(heap, a) = 101;
  *ObjGetScratch(heap, b) = 202;
  ASSERT_EQ(ObjScratchReserve(heap, 9), 1);  // a third level, cells on demand
  *ObjGetScratch(heap, c) = 303;
  EXPECT_EQ(ObjScratchRelease(heap, 9), 1);
  EXPECT_EQ(*ObjGetScratch(heap, a), 101);
  EXPECT_EQ(*ObjGetScratch(heap, c), 0);  // its level 1 cell was never set
  ASSERT_EQ(ObjScratchReserve(heap, 9), 1);
  EXPECT_EQ(*ObjGetScratch(heap, c), 0);  // a level opened again starts at 0
  EXPECT_EQ(ObjScratchRelease(heap, 9), 1);
  EXPECT_EQ(ObjScratchRelease(heap, 7), 1);
  EXPECT_EQ(Word(heap, a - 8), 11u);
  EXPECT_EQ(Word(heap, b - 8), 0u);
  EXPECT_EQ(Word(heap, c - 8), 33u);
  EXPECT_EQ(ObjScratchRelease(heap, 5), 1);
  EXPECT_EQ(Word(heap, a - 8), 11u);  // the last release leaves the words
}

// Value stacks are zone handles: disposing objects frees theirs, and a
// heap disposed with reservations open frees all of them.
TEST_F(ObjScratchTest, ValueStacksAreFreedWithTheirObjectsAndHeaps) {
  ExpectNoLeak("objects disposed under two levels", [] {
    ObjHeap heap = NewObjHeap(200, kObjHeapFrontPanel, 0, 0);
    int32 objects[4];
    for (int32 &o : objects) o = NewObject(heap, 8, 1);
    ASSERT_EQ(ObjScratchReserve(heap, 5), 1);
    for (int32 o : objects) *ObjGetScratch(heap, o) = o;
    ASSERT_EQ(ObjScratchReserve(heap, 7), 1);
    for (int32 o : objects) *ObjGetScratch(heap, o) = -o;
    for (int32 o : objects) DisposeObject(heap, o);
    EXPECT_EQ(ObjScratchRelease(heap, 7), 1);
    EXPECT_EQ(ObjScratchRelease(heap, 5), 1);
    EXPECT_EQ(DisposeObjHeap(heap), kErrNone);
  });
  ExpectNoLeak("heap disposed under two levels", [] {
    ObjHeap heap = NewObjHeap(200, kObjHeapFrontPanel, 0, 0);
    const int32 a = NewObject(heap, 8, 1);
    ASSERT_EQ(ObjScratchReserve(heap, 5), 1);
    *ObjGetScratch(heap, a) = 1;
    ASSERT_EQ(ObjScratchReserve(heap, 7), 1);
    *ObjGetScratch(heap, a) = 2;
    EXPECT_EQ(DisposeObjHeap(heap), kErrNone);
  });
}

// The loader's reservation keeps the load ids in the words.
TEST_F(ObjScratchTest, BeginLoadReservesForLoadingWithoutClearing) {
  ObjHeap heap = MakeHeap(200);
  const int32 a = NewObject(heap, 8, 1);
  SetWord(heap, a - 8, 42);
  ASSERT_EQ(ObjScratchBeginLoad(heap), kErrNone);
  EXPECT_EQ(ObjScratchReason(heap), 16);
  EXPECT_EQ(*ObjGetScratch(heap, a), 42);
  EXPECT_EQ(ObjScratchRelease(heap, 16), 1);
  EXPECT_EQ((*heap)->scratch, nullptr);
}

// Without memory for its reservation the load is refused, the process
// goes on and the heap is left as it was: no reservation, the words kept.
TEST_F(ObjScratchTest, BeginLoadWithoutMemoryFailsTheLoadAndReservesNothing) {
  ObjHeap heap = MakeHeap(200);
  const int32 a = NewObject(heap, 8, 1);
  SetWord(heap, a - 8, 42);
  for (int32 refused : {1, 2}) {  // the stack itself, then its first cell
    MemFaultArm(refused, 1);
    EXPECT_EQ(ObjScratchBeginLoad(heap), kErrMemFull) << refused;
    MemFaultDisarm();
    EXPECT_EQ((*heap)->scratch, nullptr) << refused;
    EXPECT_EQ(ObjScratchReason(heap), 0) << refused;
    EXPECT_EQ(Word(heap, a - 8), 42u) << refused;
  }
  ASSERT_EQ(ObjScratchBeginLoad(heap), kErrNone);
  EXPECT_EQ(ObjScratchRelease(heap, 16), 1);
}

// Under two levels the block word holds the value stack, so a new
// object's marker goes into its current cell.
TEST_F(ObjScratchTest, NewObjectMarkerUnderTwoLevelsGoesToTheCurrentCell) {
  ObjHeap heap = MakeHeap(200);
  (*heap)->flags |= kObjHeapScratchSelf;
  ASSERT_EQ(ObjScratchReserve(heap, 5), 1);
  ASSERT_EQ(ObjScratchReserve(heap, 7), 1);
  const int32 a = NewObject(heap, 8, 1);
  EXPECT_EQ(*ObjGetScratch(heap, a), a);
  EXPECT_EQ(ObjScratchRelease(heap, 7), 1);
  EXPECT_EQ(*ObjGetScratch(heap, a), 0);
  EXPECT_EQ(ObjScratchRelease(heap, 5), 1);
}

TEST_F(ObjScratchTest, UnbalancedUseEndsTheProcess) {
  ObjHeap heap = MakeHeap(200);
  ASSERT_NE(NewObject(heap, 8, 1), 0);
  EXPECT_EXIT(ObjScratchRelease(heap, 5), testing::ExitedWithCode(1),
              "objscratch\\([0-9]+\\) : DAbort: Releasing an unreserved scratch field");
  ASSERT_EQ(ObjScratchReserve(heap, 5), 1);
  EXPECT_EXIT(ObjScratchRelease(heap, 6), testing::ExitedWithCode(1),
              "DAbort: Releasing a scratch field reserved for something else");
  for (int32 reason : {22, 0x8005, 0})
    EXPECT_EXIT(ObjScratchReserve(heap, reason), testing::ExitedWithCode(1),
                "DAbort: Reserving scratch for unknown reason");
  const int32 a = NewObject(heap, 8, 1);
  *ObjGetScratch(heap, a) = 9;
  EXPECT_EXIT(
      {
        MemFaultArm(1);
        ObjScratchReserve(heap, 6);
      },
      testing::ExitedWithCode(1), "objscratch\\([0-9]+\\) : DAbort: out of memory");
  EXPECT_EQ(ObjScratchRelease(heap, 5), 1);
}

}  // namespace
