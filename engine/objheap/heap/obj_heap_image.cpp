// Heap images read from files: the check that runs on the stored
// (big-endian) bytes before anything else reads them, and the load step
// that makes a checked image a live heap. Damage in a file is an error
// here, never a fatal report: the heap code's fatal checks are for heaps
// the engine built itself.
//
// The check walks the block chain once, following the free list and
// looking for the root as it goes: a free-list entry must be the start of
// the next free block the walk meets, so a list that points inside a
// block, backwards (which also rules out cycles), outside the heap or at
// a used block or a sliver is refused, and so is a root that is not the
// object of a used block.
#include "objheap/heap/objheap_internal.h"
#include "platform/big_endian.h"
#include "zr/memory.h"
#include "zr/panel_draw.h"
#include "zr/panel_windows.h"

namespace {
using namespace objheap;

constexpr uInt32 kMemoryOnlyFlags = kObjHeapDeferredFree | kObjHeapFreedWhileDeferred | kObjHeapUpdating;
constexpr int32 kRootMemoryOnlyWords[] = {
    kHdrExtOwnerVI,     kHdrExtWindow,          kHdrExtDataSpace,      kHdrExtBlock256,     kHdrExtLoadingFile,
    kHdrExtDeferCount,  kHdrExtRegion,          kHdrExtKeyFocusObject, kHdrExtKeyFocusText, kHdrExtStashedText,
    kHdrExtContentRect, kHdrExtContentRect + 4, kHdrExtEditedObject,   kHdrExtDialogProc,   kHdrExtDialogData};

// Whether a stored used block's size word describes a block that can hold
// an object: the header, and an object length that is not negative.
bool SoundUsedBlock(uInt32 sizeWord) {
  const int32 length = LengthOf(sizeWord);
  return length >= kBlockHeader && ObjectLength(sizeWord) >= 0;
}

void ClearRootMemoryWords(ObjHeap heap) {
  const int32 root = (*heap)->root;
  if (root == 0 || int32(Word(heap, root - kBlockHeader + kBlockClass)) != kClassObjHeapHdrExtension) return;
  for (int32 offset : kRootMemoryOnlyWords) Word(heap, root + offset) = 0;
}
}  // namespace

MgErr ObjHeapCheckImage(const uInt8 *image, int32 size) {
  if (!image || size < kHeaderSize) return kErrBadData;
  const auto word = [image](int64 offset) { return platform::LoadBig32(image + offset); };
  if (word(16) != uInt32(kHeaderSize) || uInt64(word(32)) + 1 != uInt64(size)) return kErrBadData;
  const uInt32 root = word(8);
  uInt32 nextListed = word(24);
  bool rootFound = root == 0;
  for (int64 offset = kHeaderSize; offset < size;) {
    if (size - offset < 4) return kErrBadData;
    const uInt32 sizeWord = word(offset);
    const int32 length = LengthOf(sizeWord);
    const bool free = IsFreeWord(sizeWord);
    if (length > size - offset) return kErrBadData;
    if (free ? length < 4 : !SoundUsedBlock(sizeWord)) return kErrBadData;
    // Dispatch on the object must find a class.
    if (!free && !ClassRecord(int32(word(offset + kBlockClass)))) return kErrBadData;
    if (nextListed == offset) {
      if (!free || length < 8) return kErrBadData;
      const uInt32 link = word(offset + kBlockScratch);
      if (link != 0 && link <= offset) return kErrBadData;
      nextListed = link;
    } else if (nextListed != 0 && nextListed < offset) {
      return kErrBadData;  // the entry lies inside the block before
    }
    if (offset + kBlockHeader == root) {
      if (free) return kErrBadData;
      if (int32(word(offset + kBlockClass)) == kClassObjHeapHdrExtension && ObjectLength(sizeWord) < kHdrExtSize)
        return kErrBadData;
      rootFound = true;
    }
    offset += length;
  }
  return nextListed == 0 && rootFound ? kErrNone : kErrBadData;
}

MgErr ObjHeapLoadImage(ObjHeap heap, ObjHeapStandardizeProc fn) {
  if (!heap || IsObjHeap(heap)) return kErrArg;
  ObjHeapLayoutChanged(heap);
  if (MgErr err = ObjHeapCheckImage(Bytes(heap), AZGetHandleSize(reinterpret_cast<UHandle>(heap)))) return err;
  ObjHeapHdr &header = **heap;
  header.next = nullptr;
  header.scratch = nullptr;
  header.refs = nullptr;
  platform::StoreBig32(&header.flags, platform::LoadBig32(&header.flags) & ~kMemoryOnlyFlags);
  // The check has proved every block sound, so only an object the
  // per-object conversion refuses can fail the walk.
  if (MgErr err = StandardizeObjHeap(heap, fn, 0)) return err;
  ClearRootMemoryWords(heap);
  LinkObjHeap(heap);
  return kErrNone;
}
