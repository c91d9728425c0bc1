// Occurrence handlers: binding, arming, disarming and disposal.
//
// A handler's generation seen is the occurrence generation it has
// consumed. Arming compares it with the occurrence's generation: when they
// differ, the handler missed a firing while it was disarmed and its
// callback runs at once instead of waiting. A counting handler consumes one
// firing per run, any other handler all of them at once.
#include "exec/queues/queues_lock.h"
#include "manager/occurrences/occurrence_internal.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/time.h"

namespace {
constexpr int32 kBoundGeneration = 2;

// Takes the handler out of its occurrence's handler list. Occurrence lock
// held.
void Unbind(OccHdlrRecord *r) {
  if (OccRecord *o = OccFind(r->occurrence))
    if (OccLinkIsOnList(&o->handlers, &r->occLink)) OccLinkUnlink(&o->handlers, &r->occLink);
  r->occLink.next = r->occLink.prev = nullptr;
  r->occurrence = 0;
}

OccurHdlr NewOccurHdlr(Occurrence occ, OccurHdlrProc callback, void *argument, uInt32 flags, bool anyThread) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return 0;
  OccHdlrRecord *r = reinterpret_cast<OccHdlrRecord *>(AZNewPClr(sizeof(OccHdlrRecord)));
  if (!r) return 0;
  if (!callback && !occ) DWarn("Setting NULL callback proc");  // binding warns otherwise
  r->callback = callback;
  r->argument = argument;
  r->flags = flags;
  r->anyThread = anyThread;
  r->threadList = anyThread ? kOccurAnyThreadList : 0;
  OccurHdlr h = 0;
  {
    ThMutexLock hold(gOcc.occMutex);
    if (OccReserveTimeout() == kErrNone) {
      h = MCNewCookie(gOcc.hdlrJar, &r);
      if (!h) OccReleaseTimeout();
    }
    r->occLink.cookie = r->pendingLink.cookie = r->timeout.cookie = h;
  }
  if (!h) {
    AZDisposePtr(reinterpret_cast<UPtr>(r));
    return 0;
  }
  if (occ && BindOccurHdlr(h, occ, callback, argument) != kErrNone) {
    DeallocOccurHdlr(h);
    return 0;
  }
  return h;
}
}  // namespace

int32 OccCallerList(void) {
  ThThread *t = ThThreadGetCurrent();
  if (!t) return kOccurAnyThreadList;
  int32 list = ThThreadGetIndex(t);
  if (list < 0 || list >= kThMaxThreads) return kOccurAnyThreadList;
  for (int32 steps = 0; gOcc.threadMap[list] != list && steps < kThMaxThreads; ++steps) list = gOcc.threadMap[list];
  return list;
}

OccurHdlr AllocOccurHdlr(Occurrence occ, OccurHdlrProc callback, void *argument) {
  return NewOccurHdlr(occ, callback, argument, 0, false);
}

OccurHdlr AllocCountingOccurHdlr(Occurrence occ, OccurHdlrProc callback, void *argument) {
  return NewOccurHdlr(occ, callback, argument, kHdlrCounting, false);
}

OccurHdlr AllocOccurHdlrAnyThread(Occurrence occ, OccurHdlrProc callback, void *argument) {
  return NewOccurHdlr(occ, callback, argument, 0, true);
}

MgErr BindOccurHdlr(OccurHdlr h, Occurrence occ, OccurHdlrProc callback, void *argument) {
  if (!h || !__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrArg;
  ThMutexLock hold(gOcc.occMutex);
  OccHdlrRecord *r = OccFindHdlr(h);
  if (!r) return kErrArg;
  OccDropTimeout(r);
  if (r->occurrence && r->occurrence != occ) Unbind(r);
  OccRecord *o = OccFind(occ);
  if (o && r->occurrence == occ && OccLinkIsOnList(&o->handlers, &r->occLink)) {
    if (!callback && r->callback && (r->armed || r->queued))
      DWarn("ARMED AND DANGEROUS! This occurrence is about to fire with a NULL callback proc!");
    r->callback = callback;
    r->argument = argument;
    return kErrNone;
  }
  if (!callback) DWarn("Setting NULL callback proc");
  r->callback = callback;
  r->argument = argument;
  if (o) {
    if (!OccLinkIsClean(r->occLink, h)) DWarn("bogus handler list in BindOccurHdlr()");
    OccLinkPushFront(&o->handlers, &r->occLink);
    if (r->occurrence != occ) {
      r->occurrence = occ;
      r->generationSeen = kBoundGeneration;
    }
  }
  return kErrNone;
}

MgErr DeallocOccurHdlr(OccurHdlr h) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrArg;
  OccHdlrRecord *r;
  {
    ThMutexLock hold(gOcc.occMutex);
    r = OccFindHdlr(h);
    if (!r) return kErrArg;
    OccDropTimeout(r);
    Unbind(r);
    if (r->queued) OccRemovePending(r);
    MCDisposeCookie(gOcc.hdlrJar, h, nullptr);
    OccReleaseTimeout();
  }
  AZDisposePtr(reinterpret_cast<UPtr>(r));
  return kErrNone;
}

namespace {
// Arms the handler as OnOccurrenceWithTimeout does; with rebind, first
// gives it newArgument as BindOccurHdlr does for its own occurrence.
MgErr Arm(OccurHdlr h, int32 ignorePast, int32 timeout, bool rebind, void *newArgument) {
  if (!h || !__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrArg;
  QueuePathAcquire(gOcc.occMutex);
  OccHdlrRecord *r = OccFindHdlr(h);
  if (r && rebind && r->argument != newArgument) {
    OccDropTimeout(r);
    r->argument = newArgument;
  }
  if (!r || r->queued) {
    QueuePathRelease(gOcc.occMutex);
    return r ? kErrNone : kErrArg;
  }
  OccRecord *o = OccFind(r->occurrence);
  if (!o) {
    OccSetFlag(r, kHdlrTimedOut);
    const OccurHdlrProc callback = r->callback;
    void *const argument = r->argument;
    QueuePathRelease(gOcc.occMutex);
    OccRunArmingCallback(h, callback, argument);
    return kErrOccurGone;
  }
  // This run, whatever starts it, does not come from a time-out.
  OccClearFlag(r, kHdlrTimedOut);
  r->threadList = r->anyThread ? kOccurAnyThreadList : OccCallerList();
  if (ignorePast) r->generationSeen = o->generation;
  if (r->generationSeen != o->generation) {
    OccSetFlag(r, kHdlrMissedFiring);
    r->generationSeen = OccHasFlag(r, kHdlrCounting) ? OccNextGeneration(r->generationSeen) : o->generation;
    r->armed = 0;
    OccDropTimeout(r);
    const OccurHdlrProc callback = r->callback;
    void *const argument = r->argument;
    QueuePathRelease(gOcc.occMutex);
    OccRunArmingCallback(h, callback, argument);
    return kErrNone;
  }
  r->armed = 1;
  OccClearFlag(r, kHdlrMissedFiring);
  bool earliest = false;
  if (timeout >= 0) {
    // Arming again replaces an earlier time-out.
    uInt32 deadline = MilliSecs() + uInt32(timeout);
    if (deadline == 0) deadline = 1;
    earliest = OccArmTimeout(r, deadline);
  }
  QueuePathRelease(gOcc.occMutex);
  if (earliest) OccurTimerRearm();
  return kErrNone;
}
}  // namespace

MgErr OnOccurrence(OccurHdlr h, int32 ignorePast) { return Arm(h, ignorePast, -1, false, nullptr); }

MgErr OnOccurrenceWithTimeout(OccurHdlr h, int32 ignorePast, int32 timeout) {
  return Arm(h, ignorePast, timeout, false, nullptr);
}

MgErr OnOccurrenceWithArgument(OccurHdlr h, void *argument) { return Arm(h, 1, -1, true, argument); }

namespace {
// Disarms the handler: the firings so far consumed, its time-out dropped
// and, when asked, a callback that a firing already queued for it taken
// back off its thread's list, so that it never runs for a firing that came
// before.
MgErr Disarm(OccurHdlr h, bool takeBackQueued) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrArg;
  QueuePathLock hold(gOcc.occMutex);
  OccHdlrRecord *r = OccFindHdlr(h);
  if (!r) return kErrArg;
  if (OccRecord *o = OccFind(r->occurrence)) r->generationSeen = o->generation;
  r->armed = 0;
  OccDropTimeout(r);
  if (takeBackQueued && r->queued) {
    OccRemovePending(r);
    r->queued = 0;
  }
  return kErrNone;
}
}  // namespace

MgErr CancelOnOccur(OccurHdlr h) { return Disarm(h, false); }

MgErr WithdrawOnOccur(OccurHdlr h) { return Disarm(h, true); }

MgErr OccurFireHandlerTimeout(OccurHdlr h) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrArg;
  OccWakes wakes;
  ThMutexLock hold(gOcc.occMutex);
  return OccFireHdlr(h, true, wakes);
}

namespace {
Bool32 HasFlag(OccurHdlr h, uInt32 bit) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return false;
  ThMutexLock hold(gOcc.occMutex);
  OccHdlrRecord *r = OccFindHdlr(h);
  return r && OccHasFlag(r, bit);
}
}  // namespace

Bool32 HandlerTimedOut(OccurHdlr h) { return HasFlag(h, kHdlrTimedOut); }
Bool32 HandlerMissedFiring(OccurHdlr h) { return HasFlag(h, kHdlrMissedFiring); }
