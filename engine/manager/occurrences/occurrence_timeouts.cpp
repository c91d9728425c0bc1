// Handler time-outs: the handlers' deadlines in a deadline heap, so that
// arming and taking off a time-out cost O(log n) in the number armed.
// Handlers with the same deadline time out in the order they were armed.
#include "manager/occurrences/occurrence_internal.h"
#include "zr/debug.h"
#include "zr/time.h"

MgErr OccReserveTimeout(void) {
  ThMutexLock hold(gOcc.timeoutMutex);
  return OccHeapReserve(&gOcc.timeouts);
}

void OccReleaseTimeout(void) {
  ThMutexLock hold(gOcc.timeoutMutex);
  OccHeapRelease(&gOcc.timeouts);
}

bool OccArmTimeout(OccHdlrRecord *r, uInt32 deadline) {
  ThMutexLock hold(gOcc.timeoutMutex);
  OccHeapSet(&gOcc.timeouts, &r->timeout, deadline, OccHeapNextOrder(&gOcc.timeouts));
  return r->timeout.position == 1;
}

void OccDropTimeout(OccHdlrRecord *r) {
  if (!r->timeout.position) return;
  ThMutexLock hold(gOcc.timeoutMutex);
  OccHeapRemove(&gOcc.timeouts, &r->timeout);
}

uInt32 OccEarliestTimeout(void) {
  const OccDeadline *first = OccHeapFirst(gOcc.timeouts);
  return first ? first->deadline : 0;
}

// Takes due time-outs off the heap one at a time and queues each handler
// as timed out; the occurrence lock is held across each removal and its
// queueing, so a handler that is disarmed and armed again meanwhile is not
// timed out by its old deadline.
void OccurProcessTimeouts(void) {
  bool any = false;
  for (;;) {
    OccWakes wakes;
    ThMutexLock hold(gOcc.occMutex);
    OccurHdlr due = 0;
    {
      ThMutexLock timeouts(gOcc.timeoutMutex);
      const OccDeadline *first = OccHeapFirst(gOcc.timeouts);
      if (first && MillisecCmp(first->deadline, MilliSecs()) <= 0) {
        OccHeapSlot *slot = first->slot;
        due = slot->cookie;
        OccHeapRemove(&gOcc.timeouts, slot);
      }
    }
    if (!due) break;
    if (OccFireHdlr(due, true, wakes) != kErrNone)
      DPrintf("Bad occhandler in the time-out heap");
    else
      any = true;
  }
  if (any) ServiceThreadOccurrences(kOccurAnyThreadList);
}
