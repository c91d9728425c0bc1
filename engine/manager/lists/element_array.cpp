// The growable element array under PtrList and ParamList: a record
// {begin, end, capacity end} over one block of packed elements.
//
// A full array moves to a new block of twice the slots (one to start
// with), so n insertions copy O(n) elements in all; the block never
// shrinks. Growth copies the elements before the position, the new one and
// the elements after it into the new block and frees the old block only
// then, so a value taken from the array itself stays readable, and a
// failed allocation or copy leaves the old block untouched.
#include <cstring>

#include "zr/lists.h"

namespace {

int32 SlotsBetween(const uInt8 *from, const uInt8 *to, int32 size) { return int32((to - from) / size); }

void CopyElement(const ElementOps &ops, void *slot, const void *value, MgErr *err) {
  if (ops.copy)
    *err = ops.copy(slot, value);
  else
    memcpy(slot, value, size_t(ops.size));
}

// Inserts into a block that has room: the tail moves up one slot first.
MgErr InsertInPlace(ElementArray *array, const ElementOps &ops, int32 position, const void *value) {
  const size_t size = size_t(ops.size);
  uInt8 *slot = ElementArraySlot(array, ops.size, position);
  const size_t tail = size_t(array->end - slot);
  memmove(slot + size, slot, tail);
  // A value inside the tail has moved with it.
  const uInt8 *source = static_cast<const uInt8 *>(value);
  if (source >= slot && source < array->end) source += size;
  MgErr err = kErrNone;
  CopyElement(ops, slot, source, &err);
  if (err) {
    memmove(slot, slot + size, tail);
    return err;
  }
  array->end += size;
  return kErrNone;
}

// Inserts by moving everything to a block of count + max(count, 1) slots.
MgErr InsertGrowing(ElementArray *array, const ElementOps &ops, int32 position, const void *value,
                    const ListMemory &memory) {
  const int32 count = ElementArrayCount(array, ops.size);
  const uInt64 slots = uInt64(count) + uInt64(count > 0 ? count : 1);
  const uInt64 bytes = slots * uInt64(ops.size);
  if (slots > uInt64(INT32_MAX) || bytes > uInt64(SIZE_MAX)) return kErrMemFull;
  uInt8 *block = memory.allocate(size_t(bytes));
  if (!block) return kErrMemFull;
  const size_t size = size_t(ops.size);
  const size_t head = size_t(position) * size;
  const size_t tail = size_t(count - position) * size;
  MgErr err = kErrNone;
  CopyElement(ops, block + head, value, &err);
  if (err) {
    memory.release(block);
    return err;
  }
  if (count > 0) {
    memcpy(block, array->begin, head);
    memcpy(block + head + size, array->begin + head, tail);
    memory.release(array->begin);
  }
  array->begin = block;
  array->end = block + size_t(count + 1) * size;
  array->capacityEnd = block + size_t(bytes);
  return kErrNone;
}

}  // namespace

ElementArray *ElementArrayNew(const ListMemory &memory) {
  void *record = memory.allocate(sizeof(ElementArray));
  return record ? new (record) ElementArray{} : nullptr;
}

void ElementArrayFree(ElementArray *array, const ListMemory &memory) {
  if (!array) return;
  if (array->begin) memory.release(array->begin);
  memory.release(reinterpret_cast<UPtr>(array));
}

int32 ElementArrayCount(const ElementArray *array, int32 size) {
  return array ? SlotsBetween(array->begin, array->end, size) : 0;
}

int32 ElementArrayCapacity(const ElementArray *array, int32 size) {
  return array ? SlotsBetween(array->begin, array->capacityEnd, size) : 0;
}

MgErr ElementArrayInsert(ElementArray *array, const ElementOps &ops, int32 position, const void *value,
                         const ListMemory &memory) {
  if (array->end < array->capacityEnd) return InsertInPlace(array, ops, position, value);
  return InsertGrowing(array, ops, position, value, memory);
}

void ElementArrayErase(ElementArray *array, int32 size, int32 position) {
  uInt8 *slot = ElementArraySlot(array, size, position);
  memmove(slot, slot + size, size_t(array->end - slot) - size_t(size));
  array->end -= size;
}
