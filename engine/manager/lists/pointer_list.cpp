// PtrList: an ordered list of elements in an element array. Bad indices
// are answered with 1 (insertion) or 0 (removal) and change nothing; a
// list whose array record could not be made answers 2 to insertion and is
// empty for everything else.
#include <cstring>

#include "zr/lists.h"
#include "zr/strings.h"

namespace {
// Key searches look only at this many leading bytes, whatever ops.size is, so elements and keys
// must be at least this long.
constexpr int32 kKeySize = 4;
}  // namespace

// Accepts 0 to count, or -1 to append. Errors from growing the array or from ops.copy are passed
// on unchanged.
MgErr PtrListInsert(ElementArray *array, const void *value, int32 index, const ElementOps &ops,
                    const ListMemory &memory) {
  if (!array) return kErrMemFull;
  const int32 count = ElementArrayCount(array, ops.size);
  if (index < -1 || index > count) return kErrArg;
  return ElementArrayInsert(array, ops, index == -1 ? count : index, value, memory);
}

// A NULL array counts 0 elements, so the range test refuses every index. The element is destroyed
// first because erasing overwrites its slot.
Bool32 PtrListRemoveAt(ElementArray *array, int32 index, const ElementOps &ops) {
  if (index < 0 || index >= ElementArrayCount(array, ops.size)) return false;
  if (ops.destroy) ops.destroy(ElementArraySlot(array, ops.size, index));
  ElementArrayErase(array, ops.size, index);
  return true;
}

// An index out of range yields the start of the block, the same pointer as index 0, so the result
// cannot serve as a bounds check. On an emptied list that pointer refers to no live element.
uInt8 *PtrListAt(const ElementArray *array, int32 index, const ElementOps &ops) {
  if (!array) return nullptr;
  if (index < 0 || index >= ElementArrayCount(array, ops.size)) return array->begin;
  return ElementArraySlot(array, ops.size, index);
}

// Linear search from the front: the first match wins, and -1 means none.
int32 PtrListIndexOfKey(const ElementArray *array, const void *key, const ElementOps &ops) {
  const int32 count = ElementArrayCount(array, ops.size);
  for (int32 i = 0; i < count; ++i) {
    if (BlockCmp(ElementArraySlot(array, ops.size, i), key, kKeySize) == 0) return i;
  }
  return -1;
}

// The elements must already be sorted in the order compare defines, with a negative result meaning
// that the key comes before the element. Among equal elements, whichever is probed first is
// returned.
int32 PtrListBinarySearch(const ElementArray *array, const void *key, PtrListCompareProc compare, void *userData,
                          const ElementOps &ops) {
  int32 low = 0, high = ElementArrayCount(array, ops.size) - 1;
  while (low <= high) {
    // Written this way so that low + high cannot overflow.
    const int32 mid = low + (high - low) / 2;
    const int32 order = compare(key, ElementArraySlot(array, ops.size, mid), userData);
    if (order == 0) return mid;
    if (order < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  // low is where the key would go.
  return -low - 1;
}

// Returns NULL for a NULL source or when memory or an element copy fails. An empty source gives a
// valid record without a block.
ElementArray *PtrListCopy(const ElementArray *source, const ElementOps &ops, const ListMemory &memory) {
  if (!source) return nullptr;
  ElementArray *copy = ElementArrayNew(memory);
  const int32 count = ElementArrayCount(source, ops.size);
  if (!copy || count == 0) return copy;
  // Covers the used elements only, not the spare capacity, so the copy starts full and its first
  // insertion moves to a larger block.
  const size_t bytes = size_t(source->end - source->begin);
  uInt8 *block = memory.allocate(bytes);
  if (!block) {
    ElementArrayFree(copy, memory);
    return nullptr;
  }
  if (!ops.copy) {
    memcpy(block, source->begin, bytes);
  } else {
    for (int32 i = 0; i < count; ++i) {
      // If copying element 2 fails, elements 1 and 0 are destroyed, in that order, and element 2
      // is left alone. An ops with a copy function therefore needs a destroy function too.
      if (ops.copy(block + size_t(i) * size_t(ops.size), ElementArraySlot(source, ops.size, i)) == kErrNone)
        continue;
      while (i-- > 0) ops.destroy(block + size_t(i) * size_t(ops.size));
      memory.release(block);
      ElementArrayFree(copy, memory);
      return nullptr;
    }
  }
  // The record takes the block only once every element is copied; until then the failure paths
  // release block and record separately.
  copy->begin = block;
  copy->end = copy->capacityEnd = block + bytes;
  return copy;
}

// Elements are destroyed from first to last while their block still exists; then block and record
// go.
void PtrListDispose(ElementArray *array, const ElementOps &ops, const ListMemory &memory) {
  if (!array) return;
  if (ops.destroy) {
    const int32 count = ElementArrayCount(array, ops.size);
    for (int32 i = 0; i < count; ++i) ops.destroy(ElementArraySlot(array, ops.size, i));
  }
  ElementArrayFree(array, memory);
}
