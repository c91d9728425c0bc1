// Blocks of an object heap: the block each request takes, slivers, merges
// of adjacent frees, growth when the free list has no room (with growth
// attempts refused), and the heap list and its references.
#include <algorithm>
#include <array>

#include "manager/memory/memory_fault.h"
#include "tests/objheap/objheap_fixture.h"
#include "tests/support/debug_capture.h"

namespace {
using namespace heaptest;

using ObjHeapBlocksTest = ObjHeapTest;

// A new heap's header and its single free block, by the bytes.
TEST_F(ObjHeapBlocksTest, NewHeapHasHeaderRootAndOneFreeBlock) {
  ObjHeap heap = MakeHeap(2000, kObjHeapFrontPanel, 148, kClassObjHeapHdrExtension);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(HandleSize(heap), 56 + 2000 + 148 + 24);
  EXPECT_EQ(memcmp(At(heap, 4), "FPHP", 4), 0);
  EXPECT_EQ(Word(heap, 8), 68u);    // root
  EXPECT_EQ(Word(heap, 16), 56u);   // first
  EXPECT_EQ(Word(heap, 20), 56u);   // firstCopy
  EXPECT_EQ(Word(heap, 24), 216u);  // free list: the rest after the 160-byte root block
  EXPECT_EQ(Word(heap, 32), uInt32(HandleSize(heap) - 1));
  EXPECT_EQ(Word(heap, 56), 160u);
  EXPECT_EQ(Word(heap, 64), 126u);
  EXPECT_EQ(Word(heap, 216), uInt32(HandleSize(heap) - 216) | 1);
  EXPECT_EQ(GetObjSize(heap, 68), 148);
  EXPECT_TRUE(IsObjHeap(heap));
  EXPECT_TRUE(HeapIsSound(heap));
}

TEST_F(ObjHeapBlocksTest, NegativeSizesMakeNoHeap) {
  EXPECT_EQ(NewObjHeap(-4, kObjHeapPrint, 0, 0), nullptr);
  EXPECT_EQ(NewObjHeap(100, kObjHeapPrint, -1, 5), nullptr);
}

// The block a request takes: size rounded to even, plus 12, rounded to 4,
// bit 1 recording the 2 bytes that rounding added.
TEST_F(ObjHeapBlocksTest, RequestSizesGiveTheirBlocks) {
  struct Case {
    int32 size;
    uInt32 sizeWord;
    int32 objSize;
  };
  const Case cases[] = {{0, 12, 0}, {1, 16 | 2, 2}, {2, 16 | 2, 2}, {4, 16, 4},
                        {5, 20 | 2, 6}, {6, 20 | 2, 6}, {8, 20, 8}, {148, 160, 148}};
  ObjHeap heap = MakeHeap(1000);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    const int32 object = NewObject(heap, c.size, 3);
    ASSERT_NE(object, 0);
    EXPECT_EQ(SizeWordOf(heap, object), c.sizeWord);
    EXPECT_EQ(GetObjSize(heap, object), c.objSize);
    EXPECT_EQ(Word(heap, object - 8), 0u);  // scratch
    EXPECT_EQ(Word(heap, object - 4), 3u);  // class id
  }
  EXPECT_TRUE(HeapIsSound(heap));
}

// A new object's bytes are zero even where an earlier object wrote.
TEST_F(ObjHeapBlocksTest, NewObjectsAreZeroed) {
  ObjHeap heap = MakeHeap(200);
  const int32 first = NewObject(heap, 40, 2);
  memset(At(heap, first), 0xAB, 40);
  DisposeObject(heap, first);
  const int32 second = NewObject(heap, 40, 2);
  ASSERT_EQ(second, first);
  EXPECT_EQ(std::count(At(heap, second), At(heap, second) + 40, 0), 40);
}

TEST_F(ObjHeapBlocksTest, BadArgumentsAreWarnedAndRefused) {
  ObjHeap heap = MakeHeap(200);
  int32 object = 0;
  const std::string log = CaptureDebugOutput([&] {
    EXPECT_EQ(NewObject(nullptr, 4, 1), 0);
    EXPECT_EQ(NewObject(heap, -1, 1), 0);
    EXPECT_EQ(NewObject(heap, 4, 0), 0);
    DisposeObject(heap, 0);
    EXPECT_EQ(ObjToObj(nullptr, 68, heap), 0);
    EXPECT_EQ(GetObjSize(heap, 0), 0);
    ClearObj(nullptr, 68);
    EXPECT_EQ(SetObjSize(heap, &object, 4), kErrArg);
  });
  for (const char *message :
       {"objheap(", "DWarn: Invalid arguments passed to NewObject", "DWarn: DisposeObject called with invalid parameters",
        "DWarn: ObjToObj called with invalid parameters", "DWarn: GetObjSize called with invalid parameters",
        "DWarn: ClearObj called with invalid parameters", "DWarn: SetObjSize called with invalid parameters"})
    EXPECT_NE(log.find(message), std::string::npos) << message << " in " << log;
  EXPECT_TRUE(HeapIsSound(heap));
}

TEST_F(ObjHeapBlocksTest, DisposingAFreeBlockIsWarnedAndChangesNothing) {
  ObjHeap heap = MakeHeap(200);
  const int32 a = NewObject(heap, 20, 1);
  const int32 b = NewObject(heap, 20, 1);
  DisposeObject(heap, a);
  const std::vector<Block> before = Blocks(heap);
  const std::string log = CaptureDebugOutput([&] { DisposeObject(heap, a); });
  EXPECT_NE(log.find("DisposeBlock: tBlock has objFreeMask"), std::string::npos) << log;
  EXPECT_EQ(Blocks(heap).size(), before.size());
  EXPECT_EQ(FreeList(heap).front(), a - 12);
  EXPECT_EQ(GetObjSize(heap, b), 20);
  EXPECT_TRUE(HeapIsSound(heap));
}

// A free block 4 bytes longer than the request is taken whole; its last
// 4 bytes become a sliver that no list holds, until the block before it is
// freed and takes it in.
TEST_F(ObjHeapBlocksTest, SliverIsLeftUnlistedAndAbsorbedWhenTheBlockBeforeIsFreed) {
  ObjHeap heap = HeapWithBlockRoom(64);
  const int32 object = NewObject(heap, 48, 1);  // a 60-byte block
  ASSERT_EQ(object, 68);
  EXPECT_EQ(Word(heap, 56), 60u);
  EXPECT_EQ(Word(heap, 116), 5u);
  EXPECT_TRUE(FreeList(heap).empty());
  EXPECT_TRUE(HeapIsSound(heap));
  DisposeObject(heap, object);
  EXPECT_EQ(Word(heap, 56), 64u | 1);
  EXPECT_EQ(FreeList(heap), std::vector<int32>{56});
  EXPECT_TRUE(HeapIsSound(heap));
}

// A sliver between a freed block and the free block after it disappears
// into the merged block.
TEST_F(ObjHeapBlocksTest, SliverBetweenFreedBlocksIsMergedIn) {
  ObjHeap heap = HeapWithBlockRoom(100);
  const int32 a = NewObject(heap, 20, 1);  // 56..88
  const int32 b = NewObject(heap, 20, 1);  // 88..120
  const int32 c = NewObject(heap, 12, 1);  // 120..144, 12 bytes left free
  ASSERT_TRUE(a && b && c);
  DisposeObject(heap, b);
  const int32 d = NewObject(heap, 16, 1);  // 28 of b's 32 bytes: a sliver at 116
  ASSERT_EQ(d, b);
  EXPECT_EQ(Word(heap, 116), 5u);
  DisposeObject(heap, c);
  EXPECT_EQ(FreeList(heap), std::vector<int32>{120});
  DisposeObject(heap, d);
  EXPECT_EQ(Word(heap, 88), 68u | 1);
  EXPECT_EQ(FreeList(heap), std::vector<int32>{88});
  EXPECT_EQ(GetObjSize(heap, a), 20);
  EXPECT_TRUE(HeapIsSound(heap));
}

// Three adjacent blocks freed in each of the 6 orders leave one free block
// and one list entry; the block after them is untouched.
TEST_F(ObjHeapBlocksTest, ThreeAdjacentBlocksMergeInEveryOrder) {
  std::array<int, 3> order = {0, 1, 2};
  do {
    SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
    ObjHeap heap = HeapWithBlockRoom(128);
    int32 objects[4];
    for (int32 &object : objects) object = NewObject(heap, 20, 7);
    ASSERT_EQ(objects[3], 56 + 96 + 12);
    memset(At(heap, objects[3]), 0x5A, 20);
    for (int i : order) {
      DisposeObject(heap, objects[i]);
      EXPECT_TRUE(HeapIsSound(heap));
    }
    EXPECT_EQ(Word(heap, 56), 96u | 1);
    EXPECT_EQ(FreeList(heap), std::vector<int32>{56});
    EXPECT_EQ(std::count(At(heap, objects[3]), At(heap, objects[3]) + 20, 0x5A), 20);
    EXPECT_EQ(Word(heap, objects[3] - 4), 7u);
  } while (std::next_permutation(order.begin(), order.end()));
}

// Growth of a full heap: size + min(heap size, 64 KiB), then with that
// amount halved, then the block alone, each attempt refused in turn. A
// later attempt that succeeds forgets the memory-full record the refused
// ones left; when all are refused, nothing changes and the record stays.
TEST_F(ObjHeapBlocksTest, FullHeapGrowsByItsSizeCappedThenHalvedThenTheBlockAlone) {
  struct Case {
    int32 handleSize;
    int32 refused;
    int32 growth;  // 0: the allocation fails
  };
  constexpr int32 kRequest = 100;  // a 112-byte block
  const Case cases[] = {
      {2080, 0, 2180}, {2080, 1, 1140}, {2080, 2, 112}, {2080, 3, 0},
      {1 << 20, 0, 65636}, {1 << 20, 1, 32868}, {1 << 20, 2, 112},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.handleSize << " with " << c.refused << " refused");
    ObjHeap heap = MakeHeap(c.handleSize - 80);
    ASSERT_EQ(HandleSize(heap), c.handleSize);
    ASSERT_NE(NewObject(heap, c.handleSize - 68, 1), 0);  // fills the heap
    ASSERT_TRUE(FreeList(heap).empty());
    MemFullClear();
    if (c.refused) MemFaultArm(1, c.refused);
    const int32 object = NewObject(heap, kRequest, 1);
    MemFaultDisarm();
    EXPECT_EQ(HandleSize(heap), c.handleSize + c.growth);
    EXPECT_EQ(object, c.growth ? c.handleSize + 12 : 0);
    EXPECT_EQ(MemFullGet(nullptr), c.growth == 0);
    EXPECT_TRUE(HeapIsSound(heap));
    MemFullClear();
  }
}

// The new bytes join a free block that ended the heap.
TEST_F(ObjHeapBlocksTest, GrowthMergesWithAFreeBlockAtTheEnd) {
  ObjHeap heap = HeapWithBlockRoom(64);
  ASSERT_NE(NewObject(heap, 40, 1), 0);  // 52 bytes, 12 left free
  ASSERT_EQ(FreeList(heap), std::vector<int32>{108});
  const int32 object = NewObject(heap, 40, 1);
  ASSERT_EQ(object, 120);
  EXPECT_EQ(HandleSize(heap), 120 + 40 + 120);  // grown by 40 + 120
  EXPECT_EQ(FreeList(heap), std::vector<int32>{160});
  EXPECT_TRUE(HeapIsSound(heap));
}

// A heap in deferred-free mode marks freed blocks free, keeps them off the
// list and records that it did; allocating then is warned about.
TEST_F(ObjHeapBlocksTest, DeferredFreeModeKeepsFreedBlocksOffTheList) {
  ObjHeap heap = MakeHeap(200);
  const int32 a = NewObject(heap, 20, 1);
  const std::vector<int32> list = FreeList(heap);
  (*heap)->flags |= kObjHeapDeferredFree;
  DisposeObject(heap, a);
  EXPECT_EQ(Word(heap, a - 12) & 1, 1u);
  EXPECT_EQ(FreeList(heap), list);
  EXPECT_NE((*heap)->flags & kObjHeapFreedWhileDeferred, 0u);
  const std::string log = CaptureDebugOutput([&] { EXPECT_NE(NewObject(heap, 4, 1), 0); });
  EXPECT_NE(log.find("Allocating while free list may be stale."), std::string::npos) << log;
  (*heap)->flags &= ~uInt32(kObjHeapDeferredFree);
}

TEST_F(ObjHeapBlocksTest, DisposingAHandleThatIsNoHeapLeavesItAllocated) {
  UHandle other = AZNewHClr(100);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(DisposeObjHeap(nullptr), kErrNone);
  EXPECT_FALSE(IsObjHeap(reinterpret_cast<ObjHeap>(other)));
  const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(DisposeObjHeap(reinterpret_cast<ObjHeap>(other)), kErrNone); });
  EXPECT_NE(log.find("DisposeObjHeap: unknown heap"), std::string::npos) << log;
  EXPECT_EQ(AZGetHandleSize(other), 100);
  EXPECT_EQ(AZDisposeHandle(other), kErrNone);
}

TEST_F(ObjHeapBlocksTest, HeapListHoldsLiveHeapsOnly) {
  ObjHeap a = NewObjHeap(100, kObjHeapLinks, 0, 0);
  ObjHeap b = NewObjHeap(100, kObjHeapNames, 3004, 6);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(GetObjSize(b, (*b)->root), 3004);
  EXPECT_TRUE(IsObjHeap(a) && IsObjHeap(b));
  EXPECT_EQ(DisposeObjHeap(a), kErrNone);
  EXPECT_FALSE(IsObjHeap(a));
  EXPECT_TRUE(IsObjHeap(b));
  EXPECT_EQ(DisposeObjHeap(b), kErrNone);
  EXPECT_FALSE(IsObjHeap(b));
}

// Disposing a heap clears every reference still attached; a detached one
// (not at the head of the chain) is left as it is.
TEST_F(ObjHeapBlocksTest, DisposingClearsAttachedReferences) {
  ObjHeap heap = NewObjHeap(100, kObjHeapFrontPanel, 0, 0);
  ObjHeapRef first, second, third;
  ObjHeapRefAttach(&first, heap);
  ObjHeapRefAttach(&second, heap);
  ObjHeapRefAttach(&third, heap);
  ObjHeapRefDetach(&second);
  EXPECT_EQ(second.heap, nullptr);
  EXPECT_EQ(third.next, &first);
  EXPECT_EQ(DisposeObjHeap(heap), kErrNone);
  EXPECT_EQ(first.heap, nullptr);
  EXPECT_EQ(third.heap, nullptr);
  EXPECT_EQ(third.next, nullptr);
  ObjHeapRefDetach(&first);  // already cleared: nothing to do
}

// Growing and freeing hold the updating mark: a heap found with it set
// (re-entry) is warned about.
TEST_F(ObjHeapBlocksTest, UpdatingMarkFoundSetIsWarned) {
  ObjHeap heap = MakeHeap(200);
  (*heap)->flags |= kObjHeapUpdating;
  const std::string log = CaptureDebugOutput([&] { EXPECT_NE(NewObject(heap, 4, 1), 0); });
  EXPECT_NE(log.find("ObjHeapP: ohUpdatingStructure already set"), std::string::npos) << log;
  EXPECT_EQ((*heap)->flags & kObjHeapUpdating, 0u);
}

}  // namespace
