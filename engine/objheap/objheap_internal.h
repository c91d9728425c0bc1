// What the object-heap files share: block layout, the free-list and block
// primitives, the scratch hooks of object creation and disposal, and the
// report macros that name each file's source.
#pragma once

#include "zr/debug.h"
#include "zr/objheap.h"

// Reports name their source as "objheap", "objlist", "objscratch" or
// "oheapmgr" (a file defines kSource), with the reporting line.
#define OH_PRINTF(...) DbgMsg(kSource, __LINE__, "", kDbgPrintf).Printf(__VA_ARGS__)
#define OH_INTERNAL(...) DbgMsg(kSource, __LINE__, "", kDbgInternal).Printf(__VA_ARGS__)
#define OH_WARN(...) DbgMsg(kSource, __LINE__, "", kDbgWarn).Printf(__VA_ARGS__)
#define OH_ABORT(...) DbgMsg(kSource, __LINE__, "", kDbgAbort).Printf(__VA_ARGS__)

namespace objheap {

static_assert(sizeof(void *) == 4, "scratch words hold handles: the heap code is for i386");

constexpr int32 kHeaderSize = 56;
constexpr int32 kBlockHeader = 12;
// Block words: size, scratch (a free block's link), class id.
constexpr int32 kBlockScratch = 4;
constexpr int32 kBlockClass = 8;
constexpr uInt32 kFreeBit = 1;  // `objFreeMask`
constexpr uInt32 kPadBit = 2;   // the object is 2 bytes shorter than the data area
constexpr uInt32 kSliverWord = 5;

inline uInt8 *Bytes(ObjHeap heap) { return reinterpret_cast<uInt8 *>(*heap); }
inline uInt32 &Word(ObjHeap heap, int32 offset) { return *reinterpret_cast<uInt32 *>(Bytes(heap) + offset); }
inline int32 LengthOf(uInt32 sizeWord) { return int32(sizeWord & ~3u); }
inline int32 BlockLength(ObjHeap heap, int32 block) { return LengthOf(Word(heap, block)); }
inline bool IsFreeWord(uInt32 sizeWord) { return (sizeWord & kFreeBit) != 0; }
inline int32 HeapEnd(ObjHeap heap) { return (*heap)->last + 1; }

// The block that holds a request of size bytes: size rounded up to even,
// plus the header, rounded up to 4; padded when the last rounding added 2.
// 64-bit, so that no request overflows.
struct BlockNeed {
  int64 length;
  bool padded;
};
inline BlockNeed NeedFor(int64 size) {
  const int64 c = size + (size & 1) + kBlockHeader;
  const int64 length = (c + 3) & ~int64(3);
  return {length, length != c};
}
inline uInt32 UsedSizeWord(const BlockNeed &need) { return uInt32(need.length) | (need.padded ? kPadBit : 0); }
// The object length a used block's size word records.
inline int32 ObjectLength(uInt32 sizeWord) { return LengthOf(sizeWord) - int32(sizeWord & kPadBit) - kBlockHeader; }

// True for an offset that can name an object of the heap: past the header,
// on a 4-byte boundary, inside the heap.
inline bool PlausibleObject(ObjHeap heap, int32 object) {
  return object >= kHeaderSize + kBlockHeader && (object & 3) == 0 && object <= HeapEnd(heap);
}

// `ObjHeapP` and `ObjHeapV`: the updating mark around rewrites of block
// headers and the free list.
void ObjHeapP(ObjHeap heap);
void ObjHeapV(ObjHeap heap);

// The global heap list.
void LinkObjHeap(ObjHeap heap);

// Takes a block for a request of size bytes from the free list (first
// fit): the block's offset, its data cleared, or 0 when nothing fits.
int32 NewOHBlock(ObjHeap heap, int32 size);
// Grows the heap so that a request of size bytes can be taken: 0 or 2.
MgErr GrowObjHeap(ObjHeap heap, int32 size);
// Marks a block free and returns it to the free list (unless the heap
// defers frees).
void DisposeBlock(ObjHeap heap, int32 block);
// Inserts a block (marked free) into the free list, merging it with free
// neighbours and slivers: 0, or 1 for a block that does not fit the heap.
int32 InsertFreeOHBlock(ObjHeap heap, int32 block);
// Unlinks a listed free block whose list predecessor is prev (0: the
// head).
void UnlinkFreeBlock(ObjHeap heap, int32 prev, int32 block);
// The listed free blocks just below and just above block (0 when none),
// walking the list from its head. The walk stops at an entry outside the
// heap (kOutside) or at a link that does not ascend (kDisordered), keeping
// what it found before.
enum class FreeListWalk { kSound, kOutside, kDisordered };
FreeListWalk FreeNeighbours(ObjHeap heap, int32 block, int32 *below, int32 *above);

// Scratch hooks of object creation and disposal.
// Sets a new (or moved) object's scratch cell when the heap's flags ask.
void InitNewObjectScratch(ObjHeap heap, int32 object);
// Frees the object's value stack when the heap holds two or more levels.
void ReleaseObjectScratch(ObjHeap heap, int32 object);
// Frees the heap's reservation stack and every value stack (a heap
// disposed while reservations are open).
void DisposeScratchStacks(ObjHeap heap);

}  // namespace objheap
