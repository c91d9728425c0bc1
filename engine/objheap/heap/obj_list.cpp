// Object lists: heap objects whose data is {i32 count; count x i32 object
// offsets}. The capacity is what the object's length holds; a list grows
// by about 16 bytes at a time (which may move it, so growing operations
// take the list's offset by reference) and shrinks in place.
//
// Lists come from stored heaps too, so every operation first checks that
// the count fits the object's length: a list that claims more entries
// than it holds is left alone and answered with the operation's neutral
// result (74 for an insertion).
#include <cstdint>
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/strings.h"

#define OH_SOURCE "objlist"

namespace {
using namespace objheap;

int32 *Entries(ObjHeap heap, int32 list) { return reinterpret_cast<int32 *>(Bytes(heap) + list + 4); }
int32 &Count(ObjHeap heap, int32 list) { return reinterpret_cast<int32 &>(Word(heap, list)); }

// The list's count, or -1 when the list is no sound list.
int32 SoundCount(ObjHeap heap, int32 list) {
  const int32 length = GetObjSize(heap, list);
  if (length < 4) return -1;
  const int32 count = Count(heap, list);
  return count >= 0 && count <= (length - 4) / 4 ? count : -1;
}
}  // namespace

MgErr ObjListInsert(ObjHeap heap, int32 *list, int32 object, int32 index) {
  const int32 count = SoundCount(heap, *list);
  if (count < 0) return kErrBadData;
  index = Pin(index, 0, count);
  const int32 length = GetObjSize(heap, *list);
  if (length < 4 * count + 8) {
    if (MgErr err = SetObjSize(heap, list, (length + 16) & ~15)) return err;
  }
  int32 *entries = Entries(heap, *list);
  memmove(entries + index + 1, entries + index, size_t(count - index) * 4);
  entries[index] = object;
  Count(heap, *list) = count + 1;
  return kErrNone;
}

int32 ObjListDelete(ObjHeap heap, int32 list, int32 index) {
  const int32 count = SoundCount(heap, list);
  if (count <= 0) return 0;
  index = Pin(index, 0, count - 1);
  int32 *entries = Entries(heap, list);
  const int32 removed = entries[index];
  memmove(entries + index, entries + index + 1, size_t(count - 1 - index) * 4);
  entries[count - 1] = 0;
  Count(heap, list) = count - 1;
  const int32 length = GetObjSize(heap, list);
  if (4 * count + 16 < length) {
    const int32 shrunk = length % 16 != 0 ? length & ~15 : length - 16;
    // Shrinking happens in place and cannot fail.
    (void)SetObjSize(heap, &list, shrunk);
  }
  return removed;
}

int32 ObjListIndexOf(ObjHeap heap, int32 list, int32 object) {
  const int32 *entries = Entries(heap, list);
  for (int32 i = SoundCount(heap, list) - 1; i >= 0; --i)
    if (entries[i] == object) return i;
  return -1;
}

Bool32 ObjListSearch(ObjHeap heap, int32 list, int32 object) {
  if (object == 0 || list == 0) {
    OH_WARN("ObjListSearch: not a list or no e, h=0x%lx, l=0x%lx, e= 0x%lx", long(uintptr_t(heap)), long(list),
            long(object));
    return false;
  }
  const int32 index = ObjListIndexOf(heap, list, object);
  if (index < 0) return false;
  ObjListDelete(heap, list, index);
  return true;
}

int32 ObjListReplace(ObjHeap heap, int32 list, int32 oldObject, int32 newObject) {
  const int32 index = ObjListIndexOf(heap, list, oldObject);
  if (index >= 0) Entries(heap, list)[index] = newObject;
  return index;
}

void ObjListCompact(ObjHeap heap, int32 *list) {
  const int32 count = SoundCount(heap, *list);
  if (count < 0) return;
  int32 *entries = Entries(heap, *list);
  int32 kept = 0;
  for (int32 i = 0; i < count; ++i)
    if (entries[i] != 0) entries[kept++] = entries[i];
  memset(entries + kept, 0, size_t(count - kept) * 4);
  Count(heap, *list) = kept;
  const int32 compact = (4 * kept + 19) & ~15;
  if (compact < GetObjSize(heap, *list)) (void)SetObjSize(heap, list, compact);
}

#undef OH_SOURCE
