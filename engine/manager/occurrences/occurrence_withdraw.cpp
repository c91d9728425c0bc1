// Withdrawing a handler: its wait cancelled, as CancelOnOccur does, and a
// callback that a firing already queued for it taken back off its thread's
// list, so that the callback never runs for a firing that came before the
// withdrawal.
#include "manager/occurrences/occurrence_internal.h"

MgErr WithdrawOnOccur(OccurHdlr h) {
  if (!__atomic_load_n(&gOcc.up, __ATOMIC_ACQUIRE)) return kErrArg;
  ThMutexLock hold(gOcc.occMutex);
  OccHdlrRecord *r = OccFindHdlr(h);
  if (!r) return kErrArg;
  if (OccRecord *o = OccFind(r->occurrence)) r->generationSeen = o->generation;
  r->armed = 0;
  OccDropTimeout(r);
  if (r->queued) {
    OccRemovePending(r);
    r->queued = 0;
  }
  return kErrNone;
}
