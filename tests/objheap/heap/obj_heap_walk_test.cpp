// Walks over a heap's objects: address order, the stop result, the last
// result returned, a function that allocates while the walk runs, and a
// damaged block.
#include <vector>

#include "tests/objheap/objheap_fixture.h"

namespace {
using namespace heaptest;

using ObjHeapWalkTest = ObjHeapTest;

std::vector<int32> gVisited;

int32 StopAtSecond(ObjHeap, int32 object) {
  gVisited.push_back(object);
  return gVisited.size() == 2 ? kCompactStop : 7;
}
int32 ReturnObject(ObjHeap, int32 object) {
  gVisited.push_back(object);
  return object;
}
// Allocates an object too big for the free list at the first visit, so the
// heap grows (and may move) under the walk.
int32 AllocateAtFirst(ObjHeap heap, int32 object) {
  gVisited.push_back(object);
  if (gVisited.size() == 1) {
    EXPECT_NE(NewObject(heap, 5000, 2), 0);
  }
  return 0;
}

TEST_F(ObjHeapWalkTest, StopResultEndsTheWalkAtOnce) {
  ObjHeap heap = MakeHeap(200);
  for (int i = 0; i < 3; ++i) ASSERT_NE(NewObject(heap, 8, 1), 0);
  gVisited.clear();
  EXPECT_EQ(CompactObjHeap(heap, StopAtSecond), kCompactStop);
  EXPECT_EQ(gVisited.size(), 2u);
}

TEST_F(ObjHeapWalkTest, WalkVisitsUsedBlocksInOrderAndReturnsTheLastResult) {
  ObjHeap heap = MakeHeap(200);
  gVisited.clear();
  EXPECT_EQ(CompactObjHeap(heap, ReturnObject), 0);
  EXPECT_TRUE(gVisited.empty());
  const int32 a = NewObject(heap, 8, 1), b = NewObject(heap, 8, 1), c = NewObject(heap, 8, 1);
  DisposeObject(heap, b);
  EXPECT_EQ(CompactObjHeap(heap, ReturnObject), c);
  EXPECT_EQ(gVisited, (std::vector<int32>{a, c}));
  gVisited.clear();
  EXPECT_EQ(ObjHeapForEach(heap, ReturnObject), kErrNone);
  EXPECT_EQ(gVisited, (std::vector<int32>{a, c}));
}

TEST_F(ObjHeapWalkTest, FunctionMayGrowTheHeapDuringTheWalk) {
  ObjHeap heap = MakeHeap(200);
  const int32 a = NewObject(heap, 8, 1), b = NewObject(heap, 8, 1);
  gVisited.clear();
  EXPECT_EQ(CompactObjHeap(heap, AllocateAtFirst), 0);
  ASSERT_EQ(gVisited.size(), 3u);  // the new object is met too
  EXPECT_EQ(gVisited[0], a);
  EXPECT_EQ(gVisited[1], b);
  EXPECT_EQ(GetObjSize(heap, gVisited[2]), 5000);
  EXPECT_TRUE(HeapIsSound(heap));
}

TEST_F(ObjHeapWalkTest, DamagedBlockEndsTheWalk) {
  ObjHeap heap = MakeHeap(200);
  const int32 a = NewObject(heap, 8, 1);
  const int32 b = NewObject(heap, 8, 1);
  const uInt32 saved = SizeWordOf(heap, b);
  SetWord(heap, b - 12, 0);
  gVisited.clear();
  EXPECT_EQ(ObjHeapForEach(heap, ReturnObject), kErrBadObjHeap);
  EXPECT_EQ(gVisited, std::vector<int32>{a});
  EXPECT_EXIT(CompactObjHeap(heap, ReturnObject), testing::ExitedWithCode(1),
              "objheap\\([0-9]+\\) : DAbort: CompactObjHeap:: heap has insane block");
  EXPECT_EXIT((void)StandardizeObjHeap(heap, [](ObjHeap, int32, int32) -> MgErr { return kErrNone; }, 1), testing::ExitedWithCode(1),
              "DAbort: Heap has insane block size");
  SetWord(heap, b - 12, saved);
}

}  // namespace
