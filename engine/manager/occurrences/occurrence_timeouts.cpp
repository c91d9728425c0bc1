// Handler time-outs: a binary min-heap of deadlines, so that arming and
// taking off a time-out cost O(log n) in the number armed, wherever the
// deadline falls. Each handler record knows its position in the heap, and
// every move inside the heap updates it.
#include <cstring>

#include "manager/occurrences/occurrence_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/time.h"

namespace {
constexpr int32 kFirstCapacity = 16;

OccTimeoutHeap &Heap() { return gOcc.timeouts; }

// Whether a times out before b: the earlier deadline, or for the same
// deadline the earlier arming.
bool Before(const OccTimeout &a, const OccTimeout &b) {
  const int32 c = MillisecCmp(a.deadline, b.deadline);
  return c < 0 || (c == 0 && a.arming < b.arming);
}

void Place(int32 position, const OccTimeout &t) {
  Heap().entries[position] = t;
  t.handler->timeoutPosition = position;
}

// Moves the time-out up from the position while it comes before its
// parent, then down while a child comes before it.
void Settle(int32 position, const OccTimeout &t) {
  OccTimeoutHeap &heap = Heap();
  while (position > 1 && Before(t, heap.entries[position / 2])) {
    Place(position, heap.entries[position / 2]);
    position /= 2;
  }
  for (;;) {
    int32 child = 2 * position;
    if (child > heap.count) break;
    if (child < heap.count && Before(heap.entries[child + 1], heap.entries[child])) ++child;
    if (!Before(heap.entries[child], t)) break;
    Place(position, heap.entries[child]);
    position = child;
  }
  Place(position, t);
}

// Takes the time-out at the position out of the heap.
void RemoveAt(int32 position) {
  OccTimeoutHeap &heap = Heap();
  heap.entries[position].handler->timeoutPosition = 0;
  const OccTimeout last = heap.entries[heap.count--];
  if (position <= heap.count) Settle(position, last);
}
}  // namespace

MgErr OccReserveTimeout(void) {
  ThMutexLock hold(gOcc.timeoutMutex);
  OccTimeoutHeap &heap = Heap();
  if (heap.reserved == heap.capacity) {
    const int32 capacity = heap.capacity ? 2 * heap.capacity : kFirstCapacity;
    auto *entries = reinterpret_cast<OccTimeout *>(AZNewPtr(size_t(capacity + 1) * sizeof(OccTimeout)));
    if (!entries) return kErrMemFull;
    if (heap.entries) {
      std::memcpy(entries + 1, heap.entries + 1, size_t(heap.count) * sizeof(OccTimeout));
      AZDisposePtr(reinterpret_cast<UPtr>(heap.entries));
    }
    heap.entries = entries;
    heap.capacity = capacity;
  }
  ++heap.reserved;
  return kErrNone;
}

void OccReleaseTimeout(void) {
  ThMutexLock hold(gOcc.timeoutMutex);
  --Heap().reserved;
}

bool OccArmTimeout(OccHdlrRecord *r, uInt32 deadline) {
  ThMutexLock hold(gOcc.timeoutMutex);
  OccTimeoutHeap &heap = Heap();
  const OccTimeout t = {deadline, r, heap.nextArming++};
  if (r->timeoutPosition) {
    Settle(r->timeoutPosition, t);
  } else {
    if (heap.count >= heap.reserved) DAbort("more time-outs armed than handlers");
    Settle(++heap.count, t);
  }
  return r->timeoutPosition == 1;
}

void OccDropTimeout(OccHdlrRecord *r) {
  if (!r->timeoutPosition) return;
  ThMutexLock hold(gOcc.timeoutMutex);
  RemoveAt(r->timeoutPosition);
}

uInt32 OccEarliestTimeout(void) { return Heap().count ? Heap().entries[1].deadline : 0; }

void OccFreeTimeouts(void) {
  OccTimeoutHeap &heap = Heap();
  if (heap.entries) AZDisposePtr(reinterpret_cast<UPtr>(heap.entries));
  heap = {};
}

// Takes due time-outs off the heap one at a time and queues each handler
// as timed out; the occurrence lock is held across each removal and its
// queueing, so a handler that is disarmed and armed again meanwhile is not
// timed out by its old deadline.
void OccurProcessTimeouts(void) {
  bool any = false;
  for (;;) {
    ThMutexLock hold(gOcc.occMutex);
    OccurHdlr due = 0;
    {
      ThMutexLock timeouts(gOcc.timeoutMutex);
      OccTimeoutHeap &heap = Heap();
      if (heap.count && MillisecCmp(heap.entries[1].deadline, MilliSecs()) <= 0) {
        due = heap.entries[1].handler->occLink.cookie;
        RemoveAt(1);
      }
    }
    if (!due) break;
    if (OccFireHdlr(due, true) != kErrNone)
      DPrintf("Bad occhandler in the time-out heap");
    else
      any = true;
  }
  if (any) ServiceThreadOccurrences(kOccurAnyThreadList);
}
