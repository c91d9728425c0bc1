// Blocks of an object heap: taking one from the free list (first fit over
// a list kept in ascending address order), growing the heap when nothing
// fits, and freeing blocks back into the list.
//
// Every block is a multiple of 4 bytes. A free block of 8 bytes or more
// holds the offset of the next free block in its word 4; a free block of
// exactly 4 bytes (a sliver, size word 5) has no room for a link, is never
// listed, and disappears into the next free block that reaches it: the
// list never holds two blocks that touch or that only a sliver separates.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "objheap/heap/objheap_internal.h"
#include "zr/memory.h"

#define OH_SOURCE "objheap"

namespace {
// Growth adds the request plus the heap's size, at most this much.
constexpr int32 kGrowthCap = 65536;

using namespace objheap;

int32 &FreeLink(ObjHeap heap, int32 block) { return reinterpret_cast<int32 &>(Word(heap, block + kBlockScratch)); }
// The word that points at block: its list predecessor's link, or the head.
int32 &LinkTo(ObjHeap heap, int32 prev) { return prev ? FreeLink(heap, prev) : (*heap)->freeHead; }

// A listed entry that a walk may follow: inside the heap, long enough to
// hold its link, above the entry before it.
bool InsideHeap(ObjHeap heap, int32 entry) {
  return entry >= kHeaderSize && entry < HeapEnd(heap) && int64(entry) + BlockLength(heap, entry) <= HeapEnd(heap) &&
         BlockLength(heap, entry) >= 8;
}

// Adds amount bytes (a multiple of 4) to the heap as one free block.
MgErr ExtendBy(ObjHeap heap, int32 amount) {
  const int32 oldEnd = HeapEnd(heap);
  if (int64(oldEnd) + amount > INT32_MAX) return kErrMemFull;
  if (MgErr err = AZSetHSzClr(reinterpret_cast<UHandle>(heap), oldEnd + amount)) return err;
  ObjHeapP(heap);
  Word(heap, oldEnd) = uInt32(amount) | kFreeBit;
  (*heap)->last = oldEnd + amount - 1;
  InsertFreeOHBlock(heap, oldEnd);
  ObjHeapV(heap);
  return kErrNone;
}
}  // namespace

namespace objheap {

void UnlinkFreeBlock(ObjHeap heap, int32 prev, int32 block) { LinkTo(heap, prev) = FreeLink(heap, block); }

FreeListWalk FreeNeighbours(ObjHeap heap, int32 block, int32 *below, int32 *above) {
  *below = *above = 0;
  int32 prev = 0;
  for (int32 entry = (*heap)->freeHead; entry; entry = FreeLink(heap, entry)) {
    if (!InsideHeap(heap, entry)) return FreeListWalk::kOutside;
    if (prev && entry <= prev) return FreeListWalk::kDisordered;
    if (entry > block) {
      *above = entry;
      break;
    }
    if (entry < block) *below = entry;
    prev = entry;
  }
  return FreeListWalk::kSound;
}

int32 NewOHBlock(ObjHeap heap, int32 size) {
  const BlockNeed need = NeedFor(size);
  if ((*heap)->flags & kObjHeapDeferredFree) OH_INTERNAL("Allocating while free list may be stale.");
  if ((*heap)->freeHead == 0 || need.length > INT32_MAX) return 0;
  const int32 length = int32(need.length);
  ObjHeapP(heap);
  int32 prev = 0, block = 0;
  for (int32 entry = (*heap)->freeHead; entry; prev = entry, entry = FreeLink(heap, entry)) {
    if (!InsideHeap(heap, entry) || (prev && entry <= prev)) {
      OH_ABORT("NewOHBlock heap is insane");
      ObjHeapV(heap);
      return 0;
    }
    if (BlockLength(heap, entry) >= length) {
      block = entry;
      break;
    }
  }
  if (block == 0) {
    ObjHeapV(heap);
    return 0;
  }
  const int32 rest = BlockLength(heap, block) - length;
  if (rest <= 4) {
    UnlinkFreeBlock(heap, prev, block);
    if (rest == 4) Word(heap, block + length) = kSliverWord;
  } else {
    const int32 tail = block + length;
    Word(heap, tail) = uInt32(rest) | kFreeBit;
    FreeLink(heap, tail) = FreeLink(heap, block);
    LinkTo(heap, prev) = tail;
  }
  Word(heap, block) = UsedSizeWord(need);
  ObjHeapV(heap);
  Word(heap, block + kBlockScratch) = 0;
  Word(heap, block + kBlockClass) = 0;
  ClearObj(heap, block + kBlockHeader);
  return block;
}

MgErr GrowObjHeap(ObjHeap heap, int32 size) {
  const int64 g = std::min(HeapEnd(heap), kGrowthCap);
  // The last attempt asks for the block itself: growing by the bare
  // request would leave no room for the block's header.
  const int64 amounts[] = {size + g, size + g / 2, NeedFor(size).length};
  for (size_t i = 0; i < std::size(amounts); ++i) {
    const int64 amount = (amounts[i] + 3) & ~int64(3);
    if (amount > INT32_MAX || ExtendBy(heap, int32(amount)) != kErrNone) continue;
    if (i > 0) MemFullClear();
    return kErrNone;
  }
  return kErrMemFull;
}

void DisposeBlock(ObjHeap heap, int32 block) {
  if (block == 0) {
    OH_WARN("DisposeBlock: invalid tBlock");
    return;
  }
  if (IsFreeWord(Word(heap, block))) {
    OH_WARN("DisposeBlock: tBlock has objFreeMask");
    return;
  }
  ObjHeapP(heap);
  Word(heap, block) = (Word(heap, block) & ~kPadBit) | kFreeBit;
  if ((*heap)->flags & kObjHeapDeferredFree)
    (*heap)->flags |= kObjHeapFreedWhileDeferred;
  else
    InsertFreeOHBlock(heap, block);
  ObjHeapV(heap);
}

int32 InsertFreeOHBlock(ObjHeap heap, int32 block) {
  Word(heap, block) = (Word(heap, block) & ~kPadBit) | kFreeBit;
  int32 length = BlockLength(heap, block);
  const int32 heapEnd = HeapEnd(heap);
  if (length < 4 || block < kHeaderSize || int64(block) + length > heapEnd) {
    OH_ABORT("InsertFreeOHBlock heap appears to be insane");
    return 1;
  }
  int32 end = block + length;
  if (end < heapEnd && Word(heap, end) == kSliverWord) {
    length += 4;
    end += 4;
    Word(heap, block) = uInt32(length) | kFreeBit;
  }
  if ((*heap)->freeHead == 0) {
    if (length > 4) {
      FreeLink(heap, block) = 0;
      (*heap)->freeHead = block;
    }
    return 0;
  }
  int32 below = 0, above = 0;
  switch (FreeNeighbours(heap, block, &below, &above)) {
    case FreeListWalk::kOutside: OH_ABORT("InsertFreeOHBlock heap appears to be insane"); return 1;
    case FreeListWalk::kDisordered: OH_INTERNAL("InsertFreeOHBlock block sizes are not what we expect"); break;
    case FreeListWalk::kSound: break;
  }
  const int32 belowEnd = below ? below + BlockLength(heap, below) : 0;
  if (below && belowEnd > block) OH_INTERNAL("InsertFreeOHBlock::block sizes not what we expect");
  if (above && end > above) OH_INTERNAL("InsertFreeOHBlock:: Internal sizes not what we expect");
  // A gap of up to 4 bytes between two free blocks is a sliver.
  const bool joinsBelow = below && block - belowEnd <= 4;
  const bool joinsAbove = above && above - end <= 4;
  const int32 aboveEnd = above ? above + BlockLength(heap, above) : 0;
  if (joinsBelow) {
    if (joinsAbove) FreeLink(heap, below) = FreeLink(heap, above);
    Word(heap, below) = uInt32((joinsAbove ? aboveEnd : end) - below) | kFreeBit;
  } else if (joinsAbove) {
    Word(heap, block) = uInt32(aboveEnd - block) | kFreeBit;
    FreeLink(heap, block) = FreeLink(heap, above);
    LinkTo(heap, below) = block;
  } else if (length > 4) {
    FreeLink(heap, block) = above;
    LinkTo(heap, below) = block;
  }
  return 0;
}

}  // namespace objheap

#undef OH_SOURCE
