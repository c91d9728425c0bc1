// Resizing objects along every path: shrinking (the tail freed, or left
// as a sliver), a change of padding only, growing into the free block
// above, moving down into the free block below (alone, and together with
// the free block above), moving to a new block, and a failure that leaves
// the object as it was. Every path keeps the object's bytes and class and
// gives the bytes it gains as zero.
#include "manager/memory/memory_fault.h"
#include "tests/objheap/objheap_fixture.h"

namespace {
using namespace heaptest;

using ObjHeapResizeTest = ObjHeapTest;

constexpr int32 kClass = 9;

void Fill(ObjHeap heap, int32 object, int32 n, uInt8 seed) {
  for (int32 i = 0; i < n; ++i) At(heap, object)[i] = uInt8(seed + i);
}
testing::AssertionResult Holds(ObjHeap heap, int32 object, int32 n, uInt8 seed) {
  for (int32 i = 0; i < n; ++i)
    if (At(heap, object)[i] != uInt8(seed + i)) return testing::AssertionFailure() << "byte " << i << " changed";
  return testing::AssertionSuccess();
}
testing::AssertionResult ZeroFrom(ObjHeap heap, int32 object, int32 from, int32 to) {
  for (int32 i = from; i < to; ++i)
    if (At(heap, object)[i] != 0) return testing::AssertionFailure() << "byte " << i << " not zero";
  return testing::AssertionSuccess();
}
// Writes a pattern over a free block's data so that a growth into it
// shows whether the gained bytes were cleared.
void Soil(ObjHeap heap, int32 object, int32 n) { memset(At(heap, object), 0xEE, size_t(n)); }

TEST_F(ObjHeapResizeTest, ShrinkFreesTheTailIntoTheFreeBlockAfter) {
  ObjHeap heap = HeapWithBlockRoom(200);
  int32 a = NewObject(heap, 40, kClass);  // 56..108
  Fill(heap, a, 40, 1);
  ASSERT_EQ(SetObjSize(heap, &a, 8), kErrNone);
  EXPECT_EQ(a, 68);
  EXPECT_EQ(SizeWordOf(heap, a), 20u);
  EXPECT_TRUE(Holds(heap, a, 8, 1));
  EXPECT_EQ(FreeList(heap), std::vector<int32>{76});
  EXPECT_EQ(Word(heap, 76), uInt32(256 - 76) | 1);
  EXPECT_TRUE(HeapIsSound(heap));
}

TEST_F(ObjHeapResizeTest, ShrinkByFourBytesBeforeAUsedBlockLeavesASliver) {
  ObjHeap heap = HeapWithBlockRoom(200);
  int32 a = NewObject(heap, 40, kClass);  // 56..108
  const int32 b = NewObject(heap, 4, kClass);
  ASSERT_EQ(b, 120);
  ASSERT_EQ(SetObjSize(heap, &a, 36), kErrNone);
  EXPECT_EQ(SizeWordOf(heap, a), 48u);
  EXPECT_EQ(Word(heap, 104), 5u);
  EXPECT_EQ(FreeList(heap), std::vector<int32>{124});
  EXPECT_TRUE(HeapIsSound(heap));
}

// 8 -> 6 -> 8 stays in a 20-byte block: only bit 1 changes, and the two
// bytes regained read as zero.
TEST_F(ObjHeapResizeTest, PaddingOnlyChangesBitOneAndClearsRegainedBytes) {
  ObjHeap heap = HeapWithBlockRoom(200);
  int32 a = NewObject(heap, 8, kClass);
  Fill(heap, a, 8, 1);
  ASSERT_EQ(SetObjSize(heap, &a, 6), kErrNone);
  EXPECT_EQ(SizeWordOf(heap, a), 20u | 2);
  EXPECT_EQ(GetObjSize(heap, a), 6);
  ASSERT_EQ(SetObjSize(heap, &a, 7), kErrNone);
  EXPECT_EQ(SizeWordOf(heap, a), 20u);
  EXPECT_EQ(GetObjSize(heap, a), 8);
  EXPECT_TRUE(Holds(heap, a, 6, 1));
  EXPECT_TRUE(ZeroFrom(heap, a, 6, 8));
  EXPECT_EQ(a, 68);
}

TEST_F(ObjHeapResizeTest, GrowIntoTheFreeBlockAbove) {
  ObjHeap heap = HeapWithBlockRoom(200);
  int32 a = NewObject(heap, 20, kClass);         // 56..88
  const int32 f = NewObject(heap, 40, kClass);   // 88..140
  const int32 b = NewObject(heap, 20, kClass);   // 140..172
  Fill(heap, a, 20, 1);
  Soil(heap, f, 40);
  DisposeObject(heap, f);
  ASSERT_EQ(SetObjSize(heap, &a, 60), kErrNone);  // 72 of the 84 bytes up to b
  EXPECT_EQ(a, 68);
  EXPECT_EQ(SizeWordOf(heap, a), 72u);
  EXPECT_EQ(Word(heap, a - 4), uInt32(kClass));
  EXPECT_TRUE(Holds(heap, a, 20, 1));
  EXPECT_TRUE(ZeroFrom(heap, a, 20, 60));
  EXPECT_EQ(FreeList(heap), (std::vector<int32>{128, 172}));
  EXPECT_EQ(GetObjSize(heap, b), 20);
  EXPECT_TRUE(HeapIsSound(heap));
}

TEST_F(ObjHeapResizeTest, MoveDownIntoTheFreeBlockBelow) {
  ObjHeap heap = HeapWithBlockRoom(200);
  const int32 f = NewObject(heap, 40, kClass);  // 56..108
  int32 a = NewObject(heap, 20, kClass);        // 108..140
  ASSERT_NE(NewObject(heap, 20, kClass), 0);  // 140..172
  Fill(heap, a, 20, 1);
  *reinterpret_cast<uInt32 *>(At(heap, a - 8)) = 0x1234;
  Soil(heap, f, 40);
  DisposeObject(heap, f);
  ASSERT_EQ(SetObjSize(heap, &a, 60), kErrNone);
  EXPECT_EQ(a, 68);
  EXPECT_EQ(SizeWordOf(heap, a), 72u);
  EXPECT_EQ(Word(heap, a - 8), 0x1234u);
  EXPECT_EQ(Word(heap, a - 4), uInt32(kClass));
  EXPECT_TRUE(Holds(heap, a, 20, 1));
  EXPECT_TRUE(ZeroFrom(heap, a, 20, 60));
  EXPECT_EQ(FreeList(heap), (std::vector<int32>{128, 172}));
  EXPECT_TRUE(HeapIsSound(heap));
}

// Neither free neighbour is enough alone; together with the block they
// are, and the object moves down across all three.
TEST_F(ObjHeapResizeTest, MoveDownAcrossBothFreeNeighbours) {
  ObjHeap heap = HeapWithBlockRoom(200);
  const int32 f = NewObject(heap, 12, kClass);  // 56..80
  int32 a = NewObject(heap, 20, kClass);        // 80..112
  const int32 g = NewObject(heap, 12, kClass);  // 112..136
  ASSERT_NE(NewObject(heap, 20, kClass), 0);  // 136..168
  Fill(heap, a, 20, 1);
  DisposeObject(heap, f);
  DisposeObject(heap, g);
  ASSERT_EQ(SetObjSize(heap, &a, 56), kErrNone);  // 68 of 80 bytes
  EXPECT_EQ(a, 68);
  EXPECT_EQ(SizeWordOf(heap, a), 68u);
  EXPECT_TRUE(Holds(heap, a, 20, 1));
  EXPECT_TRUE(ZeroFrom(heap, a, 20, 56));
  EXPECT_EQ(FreeList(heap), (std::vector<int32>{124, 168}));
  EXPECT_TRUE(HeapIsSound(heap));
}

TEST_F(ObjHeapResizeTest, MoveToANewBlockWhenNoNeighbourIsFree) {
  ObjHeap heap = HeapWithBlockRoom(200);
  int32 a = NewObject(heap, 20, kClass);  // 56..88
  ASSERT_NE(NewObject(heap, 20, kClass), 0);  // 88..120
  Fill(heap, a, 20, 1);
  ASSERT_EQ(SetObjSize(heap, &a, 60), kErrNone);
  EXPECT_EQ(a, 132);
  EXPECT_EQ(GetObjSize(heap, a), 60);
  EXPECT_EQ(Word(heap, a - 4), uInt32(kClass));
  EXPECT_TRUE(Holds(heap, a, 20, 1));
  EXPECT_TRUE(ZeroFrom(heap, a, 20, 60));
  EXPECT_EQ(Word(heap, 56), 32u | 1);  // the old block is free
  EXPECT_TRUE(HeapIsSound(heap));
}

// No room and every growth refused: 2, and the object is as it was.
TEST_F(ObjHeapResizeTest, FailureLeavesTheObjectIntact) {
  ObjHeap heap = HeapWithBlockRoom(64);
  int32 a = NewObject(heap, 20, kClass);
  ASSERT_NE(NewObject(heap, 20, kClass), 0);
  Fill(heap, a, 20, 1);
  const uInt32 sizeWord = SizeWordOf(heap, a);
  MemFaultArm(1, 3);
  EXPECT_EQ(SetObjSize(heap, &a, 60), kErrMemFull);
  EXPECT_TRUE(MemFaultDisarm());
  MemFullClear();
  EXPECT_EQ(a, 68);
  EXPECT_EQ(SizeWordOf(heap, a), sizeWord);
  EXPECT_EQ(Word(heap, a - 4), uInt32(kClass));
  EXPECT_TRUE(Holds(heap, a, 20, 1));
  EXPECT_EQ(HandleSize(heap), 56 + 64);
  EXPECT_TRUE(HeapIsSound(heap));
}

// Heaps whose flags mark new objects mark a resized one again, with its
// new offset.
TEST_F(ObjHeapResizeTest, ResizedObjectsScratchIsMarkedAgain) {
  for (uInt32 flag : {kObjHeapScratchSelf, kObjHeapScratchComplement}) {
    SCOPED_TRACE(flag);
    ObjHeap heap = HeapWithBlockRoom(200);
    (*heap)->flags |= flag;
    const int32 f = NewObject(heap, 40, kClass);
    int32 a = NewObject(heap, 20, kClass);
    ASSERT_NE(NewObject(heap, 20, kClass), 0);
    EXPECT_EQ(int32(Word(heap, a - 8)), flag == kObjHeapScratchSelf ? a : (~a & ~1));
    DisposeObject(heap, f);
    ASSERT_EQ(SetObjSize(heap, &a, 60), kErrNone);
    ASSERT_EQ(a, 68);
    EXPECT_EQ(int32(Word(heap, a - 8)), flag == kObjHeapScratchSelf ? 68 : ~68 & ~1);
    EXPECT_LT(int32(~68 & ~1), 0);
  }
}

}  // namespace
