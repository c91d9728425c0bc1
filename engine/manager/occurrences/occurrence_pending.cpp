// Pending lists: where fired handlers wait for their thread. Each thread
// slot has a list; an alias makes several slots share one; a waker is
// called whenever a handler is queued on a list. Servicing a list runs its
// handlers' callbacks, the last queued first.
#include <thread>

#include "exec/queues/queues_lock.h"
#include "manager/occurrences/occurrence_internal.h"

namespace {
// A callback that services lists again nests the servicing; past this
// depth a nested call leaves the handlers queued for the levels below,
// whose loops run them, so a handler that fires itself again from its
// own callback loops instead of recursing without limit.
constexpr int32 kMaxServiceNesting = 4;
thread_local int32 tServiceDepth = 0;

bool IsList(int32 list) { return list >= 0 && list < kOccLists; }
bool IsSlot(int32 slot) { return slot >= 0 && slot < kThMaxThreads; }

int32 EndOfChain(int32 slot) {
  for (int32 steps = 0; gOcc.threadMap[slot] != slot && steps < kThMaxThreads; ++steps) slot = gOcc.threadMap[slot];
  return slot;
}

bool ListEmpty(int32 list) { return __atomic_load_n(&gOcc.pending[list], __ATOMIC_ACQUIRE) == nullptr; }
}  // namespace

void ServiceThreadOccurrences(int32 list) {
  if (!IsList(list) || ListEmpty(list) || tServiceDepth >= kMaxServiceNesting) return;
  ++tServiceDepth;
  QueuePathAcquire(gOcc.occMutex);
  while (OccLink *node = OccLinkPopFront(&gOcc.pending[list])) {
    const OccurHdlr h = node->cookie;
    OccHdlrRecord *r = OccFindHdlr(h);
    if (!r) continue;
    OccDropTimeout(r);
    r->queued = 0;
    r->armed = 0;
    if (OccRecord *o = OccFind(r->occurrence)) {
      if (!OccHasFlag(r, kHdlrCounting))
        r->generationSeen = o->generation;
      else if (!OccHasFlag(r, kHdlrTimedOut))
        r->generationSeen = OccNextGeneration(r->generationSeen);
    }
    const OccurHdlrProc callback = r->callback;
    void *const argument = r->argument;
    QueuePathRelease(gOcc.occMutex);
    OccRunCallback(h, callback, argument);
    QueuePathAcquire(gOcc.occMutex);
  }
  QueuePathRelease(gOcc.occMutex);
  --tServiceDepth;
}

Bool32 OccurPendingFor(int32 list) { return OccPendingPeek(list); }

MgErr ServiceOccurrences(int32 list) {
  if (!OccPendingPeek(list)) return kErrNone;
  OccurDrainInterruptQueue();
  ServiceThreadOccurrences(list);
  return kErrNone;
}

MgErr ServiceMyOccurrences(void) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrNone;
  int32 list;
  {
    ThMutexLock hold(gOcc.occMutex);
    list = OccCallerList();
  }
  return ServiceOccurrences(list);
}

MgErr OccurAliasThread(int32 slot, int32 target) {
  if (!IsSlot(slot) || !IsSlot(target) || !__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrArg;
  ThMutexLock hold(gOcc.occMutex);
  // A slot aliased to itself gets its own list back (following the chain
  // would keep an earlier alias, which a thread that later takes the slot
  // would inherit).
  gOcc.threadMap[slot] = target == slot ? slot : EndOfChain(target);
  return kErrNone;
}

MgErr OccurSetThreadWaker(int32 slot, OccurWakerProc waker, void *argument) {
  if (!IsSlot(slot) || !__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrArg;
  int32 list;
  {
    ThMutexLock hold(gOcc.occMutex);
    list = EndOfChain(slot);
    gOcc.wakers[list] = {waker, argument};
  }
  // A firing that took the waker before the change calls it after the
  // lock's release: the caller may free what the old waker signals once
  // this returns.
  while (__atomic_load_n(&gOcc.wakerCalls[list], __ATOMIC_ACQUIRE) != 0) std::this_thread::yield();
  return kErrNone;
}
