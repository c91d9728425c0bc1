// The pool of request records of procedures posted to the main thread.
//
// 32 slots, filled with cleared records at start-up, under one lock. Two
// cursors remember the slot taken last and the slot filled last (both 0 at
// start). Taking scans forward from the slot filled last, wrapping, for a
// filled slot; when every slot is empty a new cleared record is made.
// Releasing scans backwards from the slot taken last, wrapping, for an
// empty slot; when none is empty the record is disposed. So the pool never
// holds more than 32 records however many requests were outstanding.
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/thread.h"
#include "zr/ui_proc_post.h"

namespace {
constexpr int32 kPoolSlots = 32;

struct RequestPool {
  ThMutex *lock = nullptr;
  UIProcRequest *slots[kPoolSlots] = {};
  int32 lastTaken = 0;
  int32 lastFilled = 0;
};
RequestPool gPool;

UIProcRequest *NewRequest() { return reinterpret_cast<UIProcRequest *>(DSNewPClr(sizeof(UIProcRequest))); }
void DisposeRequest(UIProcRequest *request) { (void)DSDisposePtr(reinterpret_cast<UPtr>(request)); }
}  // namespace

MgErr InitUIProcRequests(void) {
  if (gPool.lock) return kErrNone;
  if (ThMutexCreate(&gPool.lock, "uiProcRequests") != kErrNone) return kErrMemFull;
  for (UIProcRequest *&slot : gPool.slots) {
    slot = NewRequest();
    if (!slot) {
      FinishUIProcRequests();
      return kErrMemFull;
    }
  }
  gPool.lastTaken = gPool.lastFilled = 0;
  return kErrNone;
}

void FinishUIProcRequests(void) {
  for (UIProcRequest *&slot : gPool.slots) {
    if (slot) DisposeRequest(slot);
    slot = nullptr;
  }
  if (gPool.lock) ThMutexDestroy(gPool.lock);
  gPool.lock = nullptr;
}

UIProcRequest *TakeUIProcRequest(void) {
  if (gPool.lock) {
    ThMutexLock hold(gPool.lock);
    for (int32 n = 0; n < kPoolSlots; ++n) {
      const int32 i = (gPool.lastFilled + n) % kPoolSlots;
      if (UIProcRequest *request = gPool.slots[i]) {
        gPool.slots[i] = nullptr;
        gPool.lastTaken = i;
        *request = UIProcRequest{};
        return request;
      }
    }
  }
  return NewRequest();
}

void ReleaseUIProcRequest(UIProcRequest *request) {
  if (!request) return;
  if (gPool.lock) {
    ThMutexLock hold(gPool.lock);
    for (int32 n = 0; n < kPoolSlots; ++n) {
      const int32 i = (gPool.lastTaken - n + kPoolSlots) % kPoolSlots;
      if (!gPool.slots[i]) {
        gPool.slots[i] = request;
        gPool.lastFilled = i;
        return;
      }
    }
  }
  DisposeRequest(request);
}

int32 UIProcRequestsPooled(void) {
  if (!gPool.lock) return 0;
  ThMutexLock hold(gPool.lock);
  int32 n = 0;
  for (const UIProcRequest *slot : gPool.slots) n += slot != nullptr;
  return n;
}
