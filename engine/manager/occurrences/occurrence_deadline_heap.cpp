// Deadline heaps: binary min-heaps of records due at a time, for the timed
// occurrences and for the handlers' time-outs. Each record knows its
// position in the heap, so putting it in, moving it and taking it out cost
// O(log n) in the number of entries, wherever its deadline falls.
#include <cstring>

#include "manager/occurrences/occurrence_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/time.h"

namespace {
constexpr int32 kFirstCapacity = 16;

void Place(OccDeadlineHeap *heap, int32 position, const OccDeadline &e) {
  heap->entries[position] = e;
  e.slot->position = position;
}

// Moves the entry up from the position while it comes before its parent,
// then down while a child comes before it.
void Settle(OccDeadlineHeap *heap, int32 position, const OccDeadline &e) {
  while (position > 1 && OccDeadlineBefore(e, heap->entries[position / 2])) {
    Place(heap, position, heap->entries[position / 2]);
    position /= 2;
  }
  for (;;) {
    int32 child = 2 * position;
    if (child > heap->count) break;
    if (child < heap->count && OccDeadlineBefore(heap->entries[child + 1], heap->entries[child])) ++child;
    if (!OccDeadlineBefore(heap->entries[child], e)) break;
    Place(heap, position, heap->entries[child]);
    position = child;
  }
  Place(heap, position, e);
}
}  // namespace

bool OccDeadlineBefore(const OccDeadline &a, const OccDeadline &b) {
  const int32 c = MillisecCmp(a.deadline, b.deadline);
  return c < 0 || (c == 0 && a.order < b.order);
}

MgErr OccHeapReserve(OccDeadlineHeap *heap) {
  if (heap->reserved == heap->capacity) {
    const int32 capacity = heap->capacity ? 2 * heap->capacity : kFirstCapacity;
    auto *entries = reinterpret_cast<OccDeadline *>(AZNewPtr(size_t(capacity + 1) * sizeof(OccDeadline)));
    if (!entries) return kErrMemFull;
    if (heap->entries) {
      std::memcpy(entries + 1, heap->entries + 1, size_t(heap->count) * sizeof(OccDeadline));
      AZDisposePtr(reinterpret_cast<UPtr>(heap->entries));
    }
    heap->entries = entries;
    heap->capacity = capacity;
  }
  ++heap->reserved;
  return kErrNone;
}

void OccHeapRelease(OccDeadlineHeap *heap) { --heap->reserved; }

void OccHeapSet(OccDeadlineHeap *heap, OccHeapSlot *slot, uInt32 deadline, int64 order) {
  const OccDeadline e = {deadline, order, slot};
  if (slot->position) {
    Settle(heap, slot->position, e);
    return;
  }
  if (heap->count >= heap->reserved) DAbort("more deadlines set than were reserved");
  Settle(heap, ++heap->count, e);
}

void OccHeapRemove(OccDeadlineHeap *heap, OccHeapSlot *slot) {
  const int32 position = slot->position;
  if (!position) return;
  slot->position = 0;
  const OccDeadline last = heap->entries[heap->count--];
  if (position <= heap->count) Settle(heap, position, last);
}

void OccHeapFree(OccDeadlineHeap *heap) {
  if (heap->entries) AZDisposePtr(reinterpret_cast<UPtr>(heap->entries));
  *heap = {};
}
