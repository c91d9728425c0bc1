// Resizing an object: shrinking in place, adjusting the padding, growing
// into the free block above, moving down into the free block below (with
// the one above when it touches too), or moving to a new block. Bytes the
// object gains read as zero.
#include <cstring>

#include "objheap/heap/objheap_internal.h"

#define OH_SOURCE "objheap"

namespace {
using namespace objheap;

// Frees the part of a block past its first keep bytes.
void FreeTail(ObjHeap heap, int32 block, int32 keep, int32 spanEnd) {
  const int32 tail = block + keep;
  if (tail == spanEnd) return;
  Word(heap, tail) = uInt32(spanEnd - tail);
  DisposeBlock(heap, tail);
}

void ZeroGained(ObjHeap heap, int32 object, int32 oldLength, int32 newLength) {
  if (newLength > oldLength) memset(Bytes(heap) + object + oldLength, 0, size_t(newLength - oldLength));
}

// Free space that touches the block: a free block that starts or ends at
// most 4 bytes (a sliver) away.
bool Touches(int32 lowEnd, int32 highStart) { return highStart - lowEnd >= 0 && highStart - lowEnd <= 4; }

// Steps 4 to 6 of a growth past the block: 0, 1 for a damaged free list,
// 2 when no room can be found.
MgErr GrowObject(ObjHeap heap, int32 *object, int32 newSize, const BlockNeed &need) {
  const int32 block = *object - kBlockHeader;
  const int32 cur = BlockLength(heap, block);
  const int32 oldLength = ObjectLength(Word(heap, block));
  const int32 length = int32(need.length);
  int32 below = 0, above = 0;
  if (FreeNeighbours(heap, block, &below, &above) != FreeListWalk::kSound) {
    OH_ABORT("NewOHBlock");
    OH_ABORT("SetObjSize block is outside bounds of heap");
    return kErrArg;
  }
  const int32 blockEnd = block + cur;
  const bool aboveTouches = above && Touches(blockEnd, above);
  const int32 spanEnd = aboveTouches ? above + BlockLength(heap, above) : blockEnd;
  const int32 newLength = newSize + (newSize & 1);

  if (aboveTouches && spanEnd - block >= length) {
    UnlinkFreeBlock(heap, below, above);
    Word(heap, block) = UsedSizeWord(need);
    ZeroGained(heap, *object, oldLength, newLength);
    FreeTail(heap, block, length, spanEnd);
    return kErrNone;
  }
  if (below && Touches(below + BlockLength(heap, below), block) && spanEnd - below >= length) {
    int32 beforeBelow = 0, unused = 0;
    if (FreeNeighbours(heap, below, &beforeBelow, &unused) != FreeListWalk::kSound) return kErrArg;
    if (aboveTouches) UnlinkFreeBlock(heap, below, above);
    UnlinkFreeBlock(heap, beforeBelow, below);
    memmove(Bytes(heap) + below, Bytes(heap) + block, size_t(cur));
    Word(heap, below) = UsedSizeWord(need);
    *object = below + kBlockHeader;
    ZeroGained(heap, *object, oldLength, newLength);
    FreeTail(heap, below, length, spanEnd);
    return kErrNone;
  }
  const int32 classId = int32(Word(heap, block + kBlockClass));
  const int32 moved = NewObject(heap, newLength, classId);
  if (moved == 0) return kErrMemFull;
  memcpy(Bytes(heap) + moved, Bytes(heap) + *object, size_t(oldLength));
  DisposeObject(heap, *object);
  *object = moved;
  return kErrNone;
}
}  // namespace

MgErr SetObjSize(ObjHeap heap, int32 *object, int32 newSize) {
  if (!heap || !object || *object == 0 || newSize < 0 || !PlausibleObject(heap, *object)) {
    OH_WARN("SetObjSize called with invalid parameters");
    return kErrArg;
  }
  const BlockNeed need = NeedFor(newSize);
  if (need.length > INT32_MAX) return kErrMemFull;
  // A growth may move the block down into the free space below it.
  ObjHeapLayoutChanged(heap);
  const int32 block = *object - kBlockHeader;
  const int32 cur = BlockLength(heap, block);
  const int32 oldLength = ObjectLength(Word(heap, block));
  const int32 length = int32(need.length);
  if (length < cur) {
    Word(heap, block) = UsedSizeWord(need);
    FreeTail(heap, block, length, block + cur);
  } else if (length == cur) {
    // Only the padding changes; a longer object gains zeroed bytes.
    Word(heap, block) = UsedSizeWord(need);
    ZeroGained(heap, *object, oldLength, newSize + (newSize & 1));
  } else if (MgErr err = GrowObject(heap, object, newSize, need)) {
    return err;
  }
  InitNewObjectScratch(heap, *object);
  return kErrNone;
}

#undef OH_SOURCE
