// Converting a heap image between its stored big-endian form and the
// machine's order, in place. The header's kind stays as it is (its four
// characters are in reading order in both forms) and the words that only
// mean something in memory (next, scratch, refs) are not touched. Each
// block's size word is converted, its word 4 (scratch or free link) when
// the block is longer than 4 bytes, and its class id when it is used;
// every object's own fields are left to the function called per object,
// whose error ends the conversion.
#include "objheap/heap/objheap_internal.h"
#include "zr/byte_order.h"

#define OH_SOURCE "objheap"

namespace {
using namespace objheap;

constexpr int32 kSwappedHeaderWords[] = {0, 8, 16, 20, 24, 32};

void SwapHeader(ObjHeap heap) {
  for (int32 offset : kSwappedHeaderWords) RevBL(&Word(heap, offset));
}

// A block the walk cannot step over or whose words lie outside the heap.
bool Insane(ObjHeap heap, int32 offset, uInt32 sizeWord) {
  const int32 length = LengthOf(sizeWord);
  return length < 4 || int64(offset) + length > HeapEnd(heap) || (!IsFreeWord(sizeWord) && length < kBlockHeader);
}

// Converts the block headers; false at a damaged block.
bool SwapBlocks(ObjHeap heap, bool toMachine) {
  for (int32 offset = kHeaderSize; offset < (*heap)->last;) {
    if (toMachine) RevBL(&Word(heap, offset));
    const uInt32 sizeWord = Word(heap, offset);
    if (Insane(heap, offset, sizeWord)) {
      OH_ABORT("Heap has insane block size");
      return false;
    }
    if (!IsFreeWord(sizeWord)) RevBL(&Word(heap, offset + kBlockClass));
    if (LengthOf(sizeWord) > 4) RevBL(&Word(heap, offset + kBlockScratch));
    if (!toMachine) RevBL(&Word(heap, offset));
    offset += LengthOf(sizeWord);
  }
  return true;
}

// Calls fn for every used object: 0, kErrBadObjHeap at a damaged block,
// or fn's first error, which stops the walk.
MgErr CallForObjects(ObjHeap heap, ObjHeapStandardizeProc fn, int32 direction) {
  for (int32 offset = kHeaderSize; offset < (*heap)->last;) {
    const uInt32 sizeWord = Word(heap, offset);
    if (Insane(heap, offset, sizeWord)) {
      OH_ABORT("Heap has insane block size");
      return kErrBadObjHeap;
    }
    if (!IsFreeWord(sizeWord))
      if (MgErr err = fn(heap, offset + kBlockHeader, direction)) return err;
    offset += BlockLength(heap, offset);
  }
  return kErrNone;
}
}  // namespace

MgErr StandardizeObjHeap(ObjHeap heap, ObjHeapStandardizeProc fn, int32 direction) {
  // The block words change order: what was known of the blocks is dropped
  // before and after (fn may ask about objects in between).
  ObjHeapLayoutChanged(heap);
  if (direction == 0) {
    SwapHeader(heap);
    const bool sound = SwapBlocks(heap, true);
    ObjHeapLayoutChanged(heap);
    if (!sound) return kErrBadObjHeap;
    return CallForObjects(heap, fn, direction);
  }
  if (MgErr err = CallForObjects(heap, fn, direction)) return err;
  const bool sound = SwapBlocks(heap, false);
  ObjHeapLayoutChanged(heap);
  if (!sound) return kErrBadObjHeap;
  SwapHeader(heap);
  return kErrNone;
}

#undef OH_SOURCE
