// Ordered lists of object pointers in AZ handles: {i32 count, count
// pointers}. The handle grows and shrinks in 16-byte steps so that
// inserting and deleting one pointer at a time rarely resizes it.
#include <cstring>

#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/sorting.h"
#include "zr/strings.h"

namespace {

constexpr int32 kHeaderSize = 4;
constexpr int32 kSlotSize = 4;
static_assert(sizeof(void *) == kSlotSize);

void CheckList(HObjList list) {
  if (!list || !*list) DAbort("HObjList: NULL list handle");
}

int32 Count(HObjList list) {
  int32 count;
  memcpy(&count, *list, sizeof count);
  return count;
}

void SetCount(HObjList list, int32 count) { memcpy(*list, &count, sizeof count); }

// Reads *list afresh on each call, so a slot address must not be kept across a resize, which may
// move the block.
uInt8 *Slot(HObjList list, int32 index) { return *list + kHeaderSize + size_t(index) * kSlotSize; }

void *Get(HObjList list, int32 index) {
  void *object;
  memcpy(&object, Slot(list, index), sizeof object);
  return object;
}

void Set(HObjList list, int32 index, const void *object) { memcpy(Slot(list, index), &object, sizeof object); }

}  // namespace

MgErr HObjListInsert(HObjList list, void *object, int32 index) {
  CheckList(list);
  const int32 count = Count(list);
  const int32 size = AZGetHandleSize(list);
  const int32 needed = kHeaderSize + kSlotSize * (count + 1);
  if (size < needed) {
    // The next multiple of 16 above size: a full 16-byte list of 3 pointers needs 20 and grows to
    // 32. When even that is too small, needed is used. A failed resize returns before the list is
    // changed.
    const int32 grown = (size + 16) & ~15;
    if (MgErr err = AZSetHandleSize(list, grown > needed ? grown : needed)) return err;
  }
  const int32 at = Pin(index, 0, count);
  // Opens the gap from at to the end; at equal to count moves nothing and appends.
  memmove(Slot(list, at + 1), Slot(list, at), size_t(count - at) * kSlotSize);
  Set(list, at, object);
  SetCount(list, count + 1);
  return kErrNone;
}

void *HObjListDelete(HObjList list, int32 index) {
  CheckList(list);
  const int32 count = Count(list);
  if (count <= 0) return nullptr;
  const int32 at = Pin(index, 0, count - 1);
  void *object = Get(list, at);
  memmove(Slot(list, at), Slot(list, at + 1), size_t(count - 1 - at) * kSlotSize);
  Set(list, count - 1, nullptr);
  SetCount(list, count - 1);
  const int32 size = AZGetHandleSize(list);
  // count is still the old one, so the remaining pointers need 4 * count bytes and fit after the
  // cut. With 32 bytes, deleting from 4 pointers keeps the size, and deleting from 3 cuts it to
  // 16. This slack keeps alternating inserts and deletes from resizing each time.
  if (16 + kSlotSize * count < size) {
    // Shrinking never fails; a list that stays larger is still valid.
    (void)AZSetHandleSize(list, (size & 15) ? size & ~15 : size - 16);
  }
  return object;
}

int32 HObjListSearch(HObjList list, const void *object) {
  CheckList(list);
  // Runs from the end, so of duplicates the last one is found.
  for (int32 i = Count(list) - 1; i >= 0; --i) {
    if (Get(list, i) == object) return i;
  }
  return -1;
}

int32 HObjListSearchDelete(HObjList list, const void *object) {
  const int32 at = HObjListSearch(list, object);
  if (at < 0) return 0;
  HObjListDelete(list, at);
  return 1;
}

// Returns 1 only when the order changed; an object already in front gives 0, just as a missing one
// does.
int32 HObjListBringToFront(HObjList list, const void *object) {
  const int32 at = HObjListSearch(list, object);
  if (at < 0) {
    DPrintf("HObjListBringToFront: object not found!!!");
    return 0;
  }
  if (at == 0) return 0;
  memmove(Slot(list, 1), Slot(list, 0), size_t(at) * kSlotSize);
  Set(list, 0, object);
  return 1;
}

void HCompactObjList(HObjList list) {
  CheckList(list);
  const int32 count = Count(list);
  int32 kept = 0;
  for (int32 i = 0; i < count; ++i) {
    // kept never passes i, so no unread slot is overwritten and the order stays.
    if (void *object = Get(list, i)) Set(list, kept++, object);
  }
  for (int32 i = kept; i < count; ++i) Set(list, i, nullptr);
  SetCount(list, kept);
  // Header and pointers rounded up to 16 bytes: 3 kept give 16, 4 give 32.
  const int32 size = (kSlotSize * kept + 19) & ~15;
  if (size < AZGetHandleSize(list)) (void)AZSetHandleSize(list, size);
}
