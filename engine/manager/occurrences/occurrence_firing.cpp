// Occurrences and their firing: a firing raises the occurrence's
// generation and queues every armed handler bound to it on the pending
// list its arming chose, waking that list's thread once the occurrence
// lock is released. Only handlers of the firing thread's own list (2048)
// run inside Occur.
#include "exec/queues/queues_lock.h"
#include "manager/occurrences/occurrence_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"

namespace {
constexpr int32 kFirstGeneration = 2;

void CallWaker(const OccWaker &waker) {
  if (waker.proc) waker.proc(waker.argument);
}
}  // namespace

void OccWakes::Add(int32 list) {
  for (int32 i = 0; i < count_; ++i)
    if (lists_[i] == list) return;
  const OccWaker &waker = gOcc.wakers[list];
  if (!waker.proc) return;
  if (count_ == kMost) return CallWaker(waker);
  __atomic_add_fetch(&gOcc.wakerCalls[list], 1, __ATOMIC_ACQ_REL);
  lists_[count_] = list;
  wakers_[count_++] = waker;
}

OccWakes::~OccWakes() {
  for (int32 i = 0; i < count_; ++i) {
    CallWaker(wakers_[i]);
    __atomic_sub_fetch(&gOcc.wakerCalls[lists_[i]], 1, __ATOMIC_ACQ_REL);
  }
}

MgErr OccFireHdlr(OccurHdlr h, bool fromTimeout, OccWakes &wakes) {
  OccHdlrRecord *r = OccFindHdlr(h);
  if (!r) return kErrArg;
  if (!r->occurrence || !r->armed || r->queued) return kErrNone;
  r->armed = 0;
  r->queued = 1;
  OccDropTimeout(r);
  if (fromTimeout) OccSetFlag(r, kHdlrTimedOut);
  if (!OccLinkIsClean(r->pendingLink, h)) DWarn("bogus handler list in _FireOccurHdlr()");
  OccLinkPushFront(&gOcc.pending[r->threadList], &r->pendingLink);
  wakes.Add(r->threadList);
  return kErrNone;
}

MgErr OccFireOccurrence(Occurrence occ, bool fromTimeout, OccWakes &wakes) {
  OccRecord *o = OccFind(occ);
  if (!o) return kErrArg;
  o->generation = OccNextGeneration(o->generation);
  MgErr first = kErrNone;
  for (OccLink *node = o->handlers; node; node = node->next) {
    const MgErr err = OccFireHdlr(node->cookie, fromTimeout, wakes);
    if (err && !first) first = err;
  }
  return first;
}

void OccRemovePending(OccHdlrRecord *r) {
  OccLink **head = &gOcc.pending[r->threadList];
  if (OccLinkIsOnList(head, &r->pendingLink)) OccLinkUnlink(head, &r->pendingLink);
}

void OccRunCallback(OccurHdlr h, OccurHdlrProc callback, void *argument) {
  if (!callback) {
    DWarn("NULL callback for occurrence handler %x; skipped call", unsigned(h));
    return;
  }
  callback(argument);
}

namespace {
struct ArmingRun {
  OccurHdlr h;
  OccurHdlrProc callback;
  void *argument;
};
// Runs asked for while an arming run is in progress on this thread. A
// small ring: when it is full, the run happens nested after all.
constexpr int32 kDeferredRuns = 64;
thread_local bool tArmingRunActive = false;
thread_local ArmingRun tDeferred[kDeferredRuns];
thread_local int32 tDeferredHead = 0;
thread_local int32 tDeferredCount = 0;
}  // namespace

void OccRunArmingCallback(OccurHdlr h, OccurHdlrProc callback, void *argument) {
  if (tArmingRunActive && tDeferredCount < kDeferredRuns) {
    tDeferred[(tDeferredHead + tDeferredCount++) % kDeferredRuns] = {h, callback, argument};
    return;
  }
  const bool outermost = !tArmingRunActive;
  tArmingRunActive = true;
  OccRunCallback(h, callback, argument);
  if (!outermost) return;
  while (tDeferredCount > 0) {
    const ArmingRun run = tDeferred[tDeferredHead];
    tDeferredHead = (tDeferredHead + 1) % kDeferredRuns;
    --tDeferredCount;
    OccRunCallback(run.h, run.callback, run.argument);
  }
  tArmingRunActive = false;
}

Occurrence AllocOccur(void) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return 0;
  OccRecord *o = reinterpret_cast<OccRecord *>(AZNewPClr(sizeof(OccRecord)));
  if (!o) return 0;
  o->generation = kFirstGeneration;
  // Room in the timed heap is reserved first, so that setting a time
  // never needs memory.
  ThMutexLock timer(gOcc.timerMutex);
  if (OccHeapReserve(&gOcc.timed) != kErrNone) {
    AZDisposePtr(reinterpret_cast<UPtr>(o));
    return 0;
  }
  ThMutexLock hold(gOcc.occMutex);
  const Occurrence occ = MCNewCookie(gOcc.occJar, &o);
  if (!occ) {
    OccHeapRelease(&gOcc.timed);
    AZDisposePtr(reinterpret_cast<UPtr>(o));
    return 0;
  }
  o->timed.cookie = occ;
  return occ;
}

MgErr DeallocOccur(Occurrence occ) {
  OccRecord *o = nullptr;
  OccWakes wakes;
  {
    // Both locks, so that nobody finds the record between its removal from
    // the timed heap and the disposal of its cookie.
    ThMutexLock timer(gOcc.timerMutex);
    QueuePathLock hold(gOcc.occMutex);
    o = OccFind(occ);
    if (!o) return kErrArg;
    OccHeapRemove(&gOcc.timed, &o->timed);
    OccHeapRelease(&gOcc.timed);
    for (OccLink *node = o->handlers; node; node = node->next) (void)OccFireHdlr(node->cookie, true, wakes);
    for (OccLink *node = o->handlers, *next; node; node = next) {
      next = node->next;
      node->next = node->prev = nullptr;
      if (OccHdlrRecord *r = OccFindHdlr(node->cookie)) r->occurrence = 0;
    }
    MCDisposeCookie(gOcc.occJar, occ, nullptr);
  }
  AZDisposePtr(reinterpret_cast<UPtr>(o));
  return kErrNone;
}

MgErr Occur(Occurrence occ) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrArg;
  MgErr err;
  {
    OccWakes wakes;
    ThMutexLock hold(gOcc.occMutex);
    err = OccFireOccurrence(occ, false, wakes);
  }
  ServiceThreadOccurrences(kOccurAnyThreadList);
  return err;
}

Bool32 OccurIsLive(Occurrence occ) {
  return __atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE) && MCIsACookie(gOcc.occJar, occ) ? 1 : 0;
}

MgErr OccurIfAlive(Occurrence occ) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE) || !MCIsACookie(gOcc.occJar, occ)) return kErrArg;
  return Occur(occ);
}
